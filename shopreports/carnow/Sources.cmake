# Carnow: the daily sales report with the shop targets, and the staff workload sheet.
list(APPEND VESMAR_SHOPREPORT_SOURCES carnow/VesmarAnalyzeForCarnowDm.cpp carnow/VesmarAnalyzeForCarnowWorkload.cpp
     carnow/VesmarTargetEditorForCarnowFm.cpp carnow/VesmarAnalyzeForCarnowFm.cpp
     carnow/VesmarAnalyzeForCarnowFm2.cpp)
