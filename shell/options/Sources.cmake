# Sources of shell/options: the options hub and its settings dialogs (paths relative to shell/).
list(APPEND VESMAR_SHELL_SOURCES
  options/FormOption.cpp
  options/SlipPasswordDlg.cpp
  options/DistributionListDlg.cpp
  options/SummaryMailConfigDlg.cpp
  options/ReceiptConfigDlg.cpp
  options/VersionHistory.cpp
  options/OptionConfigDlgs.cpp
  options/MenuAdjustDlg.cpp
  options/ConvWorkDlg.cpp
  options/SlipUtilityDlg.cpp
)
