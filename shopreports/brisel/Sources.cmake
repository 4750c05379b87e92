# Brisel: the ten-day sales report and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES brisel/VesmarAnalyzeForBriselDm.cpp brisel/VesmarAnalyzeForBriselFm.cpp)
