# The cash book's dialogs (the money count, one entry) and its page, over the cash book data
# of frontdesk/cashbook.
list(APPEND VESMAR_BACKOFFICE_SOURCES cost/VesmarMoneyDlg.cpp cost/VesmarCostDlg.cpp cost/VesmarCostListFm.cpp)
