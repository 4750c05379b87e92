# Sources of shell/services, relative to the shell folder.
list(APPEND VESMAR_SHELL_SOURCES
  services/CheckOnline.cpp
  services/CompanionPrograms.cpp
  services/CleanupFiles.cpp
  services/CleanupDlg.cpp
  services/MobileImport.cpp
)
