# The ranking data module: the period rankings of shops, technique mix and staff, and the
# date-wise shop and staff tables (above the front desk's daily values and the analyses' work
# tables and return rates), with the staff figures both staff builds count.
list(APPEND VESMAR_BACKOFFICE_SOURCES ranking/VesmarRankingDm.cpp ranking/VesmarRankingDmTech.cpp
     ranking/RankingStaffFigures.cpp ranking/VesmarRankingDmStaff.cpp ranking/VesmarRankingDmGlobal.cpp)
# The ranking pages of the analysis menu (the period rankings and the monthly ones), over the
# data module; the shell puts them on the menu at start.
list(APPEND VESMAR_BACKOFFICE_SOURCES ranking/VesmarRankingFm.cpp ranking/VesmarRankingGlobalFm.cpp)
