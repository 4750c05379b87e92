# Dorvel: the three-month staff total (no data module of its own).
list(APPEND VESMAR_SHOPREPORT_SOURCES dorvel/VesmarStaffTotal_ForDORVEL.cpp)
