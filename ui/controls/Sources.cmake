# Sources of ui/controls, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
)
