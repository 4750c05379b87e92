# What the back office's pages share: the month buttons and the month menu of the day-range
# pages.
list(APPEND VESMAR_BACKOFFICE_SOURCES common/PeriodMonthSteps.cpp)
