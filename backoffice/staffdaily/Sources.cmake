# Staff daily values: the item administration page with its item and group dialogs, the
# day entry page, the totals over a period.
list(APPEND VESMAR_BACKOFFICE_SOURCES staffdaily/VesmarStaffDailyAdminFm.cpp staffdaily/VesmarStaffDailyFm.cpp
     staffdaily/VesmarStaffDailyTotalFm.cpp)
