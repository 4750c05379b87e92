# Melrin: the staff totals, the personal result table and the yearly table (their builds live
# in original/).
list(APPEND VESMAR_SHOPREPORT_SOURCES melrin/VesmarAnalyzeForMelrin_StaffTotalFm.cpp
     melrin/VesmarAnalyzeForMelrin_StaffDailyFm.cpp melrin/VesmarAnalyzeForMelrin_YearTotalFm.cpp)
