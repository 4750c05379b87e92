# Wupo: the distributed-menu totals page (its frame only; the menu shows no button for it).
list(APPEND VESMAR_SHOPREPORT_SOURCES wupo/VesmarDestributedMenuTotalFm.cpp)
