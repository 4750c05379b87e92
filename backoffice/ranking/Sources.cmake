# The ranking data module: the period rankings of shops, technique mix and staff, and the
# date-wise shop and staff tables (above the front desk's daily values and the analyses' work
# tables and return rates).
list(APPEND VESMAR_BACKOFFICE_SOURCES ranking/VesmarRankingDm.cpp ranking/VesmarRankingDmTech.cpp
     ranking/VesmarRankingDmStaff.cpp ranking/VesmarRankingDmGlobal.cpp)
