# Planning Tulu: the staff results sheet, its data module and the data-packet writer.
list(APPEND VESMAR_SHOPREPORT_SOURCES tulu/VesmarAnalyzeForTuluDm.cpp tulu/VesmarAnalyzeForTuluFm.cpp)
