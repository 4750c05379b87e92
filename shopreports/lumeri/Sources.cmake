# Lumeri: the staff point table (no data module of its own).
list(APPEND VESMAR_SHOPREPORT_SOURCES lumeri/VesmarAnalyzeForLumeriFm.cpp)
