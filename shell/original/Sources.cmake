# Sources of shell/original: the shop-report menu (paths relative to shell/).
list(APPEND VESMAR_SHELL_SOURCES
  original/FormOriginalMenu.cpp
)
