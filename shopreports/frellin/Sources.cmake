# Frellin: the staff return sheet and its data module.
list(APPEND VESMAR_SHOPREPORT_SOURCES frellin/VesmarAnalyzeForFrellinDm.cpp frellin/VesmarAnalyzeForFrellinFm.cpp)
