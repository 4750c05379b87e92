# Vantro: the daily slip list page and its printed form.
list(APPEND VESMAR_SHOPREPORT_SOURCES vantro/VesmarSlipListForVantroFm.cpp vantro/VesmarSlipListForVantroPrintFm.cpp)
