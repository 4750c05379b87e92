# Ambrel: the sales trend with its chart (the build lives in original/).
list(APPEND VESMAR_SHOPREPORT_SOURCES ambrel/VesmarAnalyzeForAmbrelFm.cpp)
