# Melrin: the staff totals (the build lives in original/).
list(APPEND VESMAR_SHOPREPORT_SOURCES melrin/VesmarAnalyzeForMelrin_StaffTotalFm.cpp)
