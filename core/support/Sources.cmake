# Sources of core/support, relative to the library folder.
list(APPEND VESMAR_CORE_SOURCES
  support/XvUtils.cpp
)
