# Sources of ui/controls, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
  controls/NValEdit.cpp
  controls/NValEditC.cpp
  controls/StringGrid.cpp
  controls/JrelStringGrid.cpp
)
