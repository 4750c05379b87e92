# Sources of ui/barcode, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
)
