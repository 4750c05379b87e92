# Ostavia: the visit-count band sheet and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES ostavia/VesmarAnalyzeForOstaviaDm.cpp ostavia/VesmarAnalyzeForOstaviaFm.cpp)
