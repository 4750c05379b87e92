# Tamsel: the staff sales split (the build lives in original/).
list(APPEND VESMAR_SHOPREPORT_SOURCES tamsel/VesmarAnalyzeForTamselFm.cpp)
