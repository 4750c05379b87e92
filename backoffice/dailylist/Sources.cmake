# The daily total list: the day rows with their subtotals and the technique-category tab.
list(APPEND VESMAR_BACKOFFICE_SOURCES dailylist/FormDailyTotalList.cpp dailylist/FormDailyTotalListTech.cpp)
