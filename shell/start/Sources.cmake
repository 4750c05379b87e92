# Sources of shell/start: program start, splash, single instance, page base, main window,
# system information and the browser page; the page base is in ui/pages (paths relative to shell/).
list(APPEND VESMAR_SHELL_SOURCES
  start/XvWinInfo.cpp
  start/VesmarApplication.cpp
  start/FormBrowser.cpp
  start/FormVesmarMain.cpp
  start/FormVesmarMainButtons.cpp
  start/FormVesmarMainClose.cpp
  start/FormVesmarMainTools.cpp
  start/FormVesmarMainFront.cpp
  start/FormVesmarMainToday.cpp
  start/FormVesmarMainReserve.cpp
  start/FormVesmarMainCustomer.cpp
  start/CustomizeMainButtonDlg.cpp
  start/FormSplash.cpp
  start/VesmarStart.cpp
  start/MasterHooks.cpp
  start/AnalysisHooks.cpp
  start/GoodsHooks.cpp
  start/TeamHooks.cpp
)
