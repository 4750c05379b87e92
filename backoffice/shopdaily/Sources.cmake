# The shop daily total: the figures of the sales tab and the material cost rates (data), the
# page with its tables and tabs, the rate dialog, the print and the shop day editor.
list(APPEND VESMAR_BACKOFFICE_DATA_SOURCES shopdaily/ShopDailySalesData.cpp shopdaily/ShopDailyMenuData.cpp)
list(APPEND VESMAR_BACKOFFICE_SOURCES shopdaily/MaterialCostRateDlg.cpp shopdaily/FormShopDailyTotal.cpp
     shopdaily/FormShopDailyTotalTables.cpp shopdaily/FormShopDailyTotalTabs.cpp shopdaily/DailyTotalPrint.cpp shopdaily/ShopDailyEditor.cpp)
