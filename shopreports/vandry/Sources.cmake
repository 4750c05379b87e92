# Vandry: the data module the chain's sheets share, the yearly shop table, the shop period
# table and the personal yearly table.
list(APPEND VESMAR_SHOPREPORT_SOURCES vandry/VesmarAnalyzeForVandryDm.cpp vandry/VesmarAnalyzeForVandry1.cpp
     vandry/VesmarAnalyzeForVandry2Fm.cpp vandry/VesmarAnalyzeForVandry3Fm.cpp vandry/VandryGraphTab.cpp)
