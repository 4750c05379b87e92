# Vandry: the data module the chain's sheets share and the yearly shop table.
list(APPEND VESMAR_SHOPREPORT_SOURCES vandry/VesmarAnalyzeForVandryDm.cpp vandry/VesmarAnalyzeForVandry1.cpp)
