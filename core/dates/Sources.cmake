# Sources of core/dates, relative to the library folder.
list(APPEND VESMAR_CORE_SOURCES
  dates/Julius.cpp
  dates/JuliusOldCalendar.cpp
  dates/HolidayCalendar.cpp
  dates/DateUtilsFromCalEx.cpp
)
