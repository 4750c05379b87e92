# The distributed staff sales of the Wupo panel and of panel 25 (one page, no data module).
list(APPEND VESMAR_SHOPREPORT_SOURCES distribution/VesmarDistributionTotalFm.cpp)
