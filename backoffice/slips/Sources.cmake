# The slip list of a day and its print.
list(APPEND VESMAR_BACKOFFICE_SOURCES slips/VesmarSlipListFm.cpp slips/VesmarSlipListPrintFm.cpp)
