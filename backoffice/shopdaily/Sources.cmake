# The shop daily total: the figures of the sales tab and the material cost rates (data), the
# page and its dialogs (pages, to come).
list(APPEND VESMAR_BACKOFFICE_DATA_SOURCES shopdaily/ShopDailySalesData.cpp shopdaily/ShopDailyMenuData.cpp)
list(APPEND VESMAR_BACKOFFICE_SOURCES shopdaily/MaterialCostRateDlg.cpp)
