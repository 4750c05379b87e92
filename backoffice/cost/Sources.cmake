# The cash book: its records and the cost data module (the today pages use them).
list(APPEND VESMAR_BACKOFFICE_DATA_SOURCES cost/VesmarCostClasses.cpp cost/DModuleCost.cpp)
# The cash book's dialogs (the money count, one entry) and its page.
list(APPEND VESMAR_BACKOFFICE_SOURCES cost/VesmarMoneyDlg.cpp cost/VesmarCostDlg.cpp cost/VesmarCostListFm.cpp)
