# Nelva / TikiBreeze: the point data module, the point editor and the point sheet.
list(APPEND VESMAR_SHOPREPORT_SOURCES nelva/VesmarNelvaDm.cpp nelva/VesmarTikiBreezePointEditor.cpp
     nelva/VesmarTikiBreezeFm.cpp)
