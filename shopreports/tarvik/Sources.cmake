# Tarvik: the monthly staff sheet and its data module with the stored monthly table.
list(APPEND VESMAR_SHOPREPORT_SOURCES tarvik/VesmarAnalyzeForTarvikDm.cpp tarvik/VesmarAnalyzeForTarvikFm.cpp)
