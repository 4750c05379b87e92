# Sources of ui/dates, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
)
