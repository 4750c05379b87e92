# Grenna: the monthly shop result table and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES grenna/VesmarAnalyzeForGrennaDm.cpp grenna/VesmarAnalyzeForGrennaFm.cpp)
