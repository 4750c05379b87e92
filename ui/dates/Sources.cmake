# Sources of ui/dates, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
  dates/CalEx.cpp
  dates/DateLocale.cpp
  dates/XvTimeEditor.cpp
  dates/XvDatePicker.cpp
  dates/XvCalendar.cpp
  dates/JrelInplaceCalender.cpp
)
