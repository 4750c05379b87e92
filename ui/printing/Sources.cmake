# Sources of ui/printing, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
  printing/CellPaint.cpp
  printing/VesmarPrinter.cpp
  printing/VesmarGridPrinter.cpp
  printing/PrintFonts.cpp
  printing/LRPreview.cpp
  printing/LRItems.cpp
  printing/VesmarPrintDlg.cpp
)
