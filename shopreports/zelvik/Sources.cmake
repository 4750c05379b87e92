# Zelvik: the per-staff result sheet and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES zelvik/VesmarAnalyzeForZelvikDm.cpp zelvik/VesmarAnalyzeForZelvikFm.cpp)
