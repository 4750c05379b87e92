# Vivelo: the pay score table and the retail table, with their pay rules and terms.
list(APPEND VESMAR_SHOPREPORT_SOURCES vivelo/VesmarViveloPay.cpp vivelo/VesmarStaffTotalForViveloFm.cpp
     vivelo/VesmarItemTotalForViveloFm.cpp)
