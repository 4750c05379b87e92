# QUENO: the monthly shop result table against the year before, and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES queno/VesmarAnalyzeForQUENODm.cpp queno/VesmarAnalyzeForQUENOFm.cpp)
