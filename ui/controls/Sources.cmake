# Sources of ui/controls, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
  controls/NValEdit.cpp
  controls/NValEditC.cpp
  controls/StringGrid.cpp
  controls/JrelStringGrid.cpp
)
list(APPEND VESMAR_UI_SOURCES
  controls/VesmarDialogs.cpp
  controls/FileDialogs.cpp
  controls/XvButton.cpp
  controls/CustomSmallDlg.cpp
  controls/FrameTool.cpp
  controls/CheckGroupBox.cpp
  controls/XvSpinEdit.cpp
  controls/XvSecureUtils.cpp
  controls/PasswordDlg.cpp
  controls/ScreenArea.cpp
)
list(APPEND VESMAR_UI_SOURCES
  controls/XvWaitDialog.cpp
  controls/HistoryComboBox.cpp
  controls/ColorBox.cpp
  controls/ColumnFit.cpp
  controls/BasisLine.cpp
)
