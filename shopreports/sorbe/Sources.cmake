# Sorbe: today's No.1 bulletin, its settings dialog and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES sorbe/VesmarNo1OfTodayDm.cpp sorbe/VesmarNo1OfTodayFm.cpp
     sorbe/VesmarNo1OfTodayConfigFm.cpp)
