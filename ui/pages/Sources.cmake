# Sources of ui/pages: the base of every page shown inside the main window, and the message
# page. It lives below the business folders so that their pages can derive from it.
list(APPEND VESMAR_UI_SOURCES
  pages/FormCustomChild.cpp
  pages/FormMessage.cpp
  pages/PageToolButton.cpp
)
