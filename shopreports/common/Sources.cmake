# The frame of the result sheets: grids, painters, print colours, result sets, work tables.
list(APPEND VESMAR_SHOPREPORT_SOURCES common/VesmarOriginalSheet.cpp)
list(APPEND VESMAR_SHOPREPORT_SOURCES common/SheetMonthFigures.cpp)
