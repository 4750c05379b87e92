# The data module the later chains' sheets share, one unit per sheet's build.
list(APPEND VESMAR_SHOPREPORT_SOURCES original/VesmarOriginalDm.cpp original/VesmarOriginalDmTamsel.cpp
     original/VesmarOriginalDmMelrinDaily.cpp original/VesmarOriginalDmYearTotal.cpp
     original/VesmarOriginalDmCobalto.cpp original/VesmarOriginalDmAmbrel.cpp)
