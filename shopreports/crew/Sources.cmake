# The crew ranking: its table (a build of the shared module of original/), the staff MVP sheet
# and its settings dialog.
list(APPEND VESMAR_SHOPREPORT_SOURCES crew/VesmarOriginalDmCrew.cpp crew/VesmarRankingCrewFm.cpp
     crew/VesmarRankingCrewConfigDlg.cpp)
