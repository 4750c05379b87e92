# Sources of core/dates, relative to the library folder.
list(APPEND VESMAR_CORE_SOURCES
)
