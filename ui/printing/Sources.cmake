# Sources of ui/printing, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
)
