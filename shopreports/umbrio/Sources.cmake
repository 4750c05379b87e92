# Umbrio: the monthly shop result table and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES umbrio/VesmarAnalyzeForUmbrioDm.cpp umbrio/VesmarAnalyzeOfUmbrio1Fm.cpp)
