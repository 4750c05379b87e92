# Sources of ui/help, relative to the library folder.
list(APPEND VESMAR_UI_SOURCES
  help/ApplicationHelp.cpp
  help/HelpBook.cpp
  help/HelpViewer.cpp
  help/HtmlHelpApi.cpp
  help/HTMLHelp.cpp
)
