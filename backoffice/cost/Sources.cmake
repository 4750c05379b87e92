# The cash book: its records and the cost data module (the today pages use them).
list(APPEND VESMAR_BACKOFFICE_DATA_SOURCES cost/VesmarCostClasses.cpp cost/DModuleCost.cpp)
