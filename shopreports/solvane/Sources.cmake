# Solvane: the staff results sheet and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES solvane/VesmarAnalyzeForSolvaneDm.cpp solvane/VesmarAnalyzeForSolvaneFm.cpp)
