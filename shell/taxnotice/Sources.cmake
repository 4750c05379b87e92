# Sources of shell/taxnotice: the tax-change notice shown after the first page and the
# demo-data maker of the status-bar menu (paths relative to shell/).
list(APPEND VESMAR_SHELL_SOURCES
  taxnotice/FormTaxInformation.cpp
  taxnotice/FormDemoData.cpp
  taxnotice/TaxNoticeHooks.cpp
)
