# Druvan: the staff score table over the salary scores (no data module of its own).
list(APPEND VESMAR_SHOPREPORT_SOURCES druvan/VesmarAnalyzeForDruvanFm.cpp)
