# Sources of core/model, relative to the library folder.
list(APPEND VESMAR_CORE_SOURCES
)
