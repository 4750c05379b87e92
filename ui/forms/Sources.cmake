# Sources of ui/forms, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
  forms/FormUtility.cpp
  forms/StaffDlg.cpp
  forms/ListDialog.cpp
  forms/FormUtilitySlips.cpp
  forms/SlipNameOrder.cpp
)
