# Cobalto: the return rates of one visit reason (the build lives in original/).
list(APPEND VESMAR_SHOPREPORT_SOURCES cobalto/VesmarAnalyzeForCobaltoFm.cpp)
