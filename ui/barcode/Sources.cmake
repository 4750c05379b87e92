# Sources of ui/barcode, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
  barcode/BarcodeSymbols.cpp
  barcode/BarImage.cpp
  barcode/StoreBarcode.cpp
)

# The barcode image also puts SVG on the clipboard when Qt's Svg module is installed
# (Debian qt6-svg-dev); without it the clipboard gets the image only.
find_package(Qt6Svg QUIET)
if(Qt6Svg_FOUND)
  function(_vesmar_barcode_use_svg)
    if(TARGET vesmar_ui)
      target_link_libraries(vesmar_ui PUBLIC Qt6::Svg)
      target_compile_definitions(vesmar_ui PUBLIC VESMAR_HAVE_QT_SVG)
    endif()
  endfunction()
  cmake_language(DEFER CALL _vesmar_barcode_use_svg)
endif()
