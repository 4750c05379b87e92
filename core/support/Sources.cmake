# Sources of core/support, relative to the library folder.
list(APPEND VESMAR_CORE_SOURCES
  support/XvUtils.cpp
  support/LogFile.cpp
  support/SharedLockFile.cpp
  support/DModuleCustom.cpp
  support/DModuleSecure.cpp
  support/VesmarUtils.cpp
  support/CsvCells.cpp
  support/StoreChanges.cpp
  support/ModifiedDates.cpp
)
