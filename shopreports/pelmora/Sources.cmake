# Pelmora: the work-sales sheet and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES pelmora/VesmarAnalyzeForPelmoraDm.cpp pelmora/VesmarAnalyzeForPelmoraWorkFm.cpp)
