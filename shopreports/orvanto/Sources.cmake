# Orvanto: the shop table page (its frame only).
list(APPEND VESMAR_SHOPREPORT_SOURCES orvanto/VesmarAnalyzeForOrvantoFm.cpp)
