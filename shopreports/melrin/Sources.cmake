# Melrin: the staff totals and the yearly table (their builds live in original/).
list(APPEND VESMAR_SHOPREPORT_SOURCES melrin/VesmarAnalyzeForMelrin_StaffTotalFm.cpp
     melrin/VesmarAnalyzeForMelrin_YearTotalFm.cpp)
