# Kelvo: the staff result sheet and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES kelvo/VesmarAnalyzeForKelvoDm.cpp kelvo/VesmarAnalyzeForKelvoFm.cpp)
