# Sources of core/settings, relative to the library folder.
list(APPEND VESMAR_CORE_SOURCES
)
