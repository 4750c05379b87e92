# The cash book's totals: the cost totals page, the income statement list and its editor.
list(APPEND VESMAR_BACKOFFICE_SOURCES costtotal/VesmarCostTotalFm.cpp costtotal/VesmarIncomeStatementEditor.cpp
     costtotal/VesmarIncomeStatementFm.cpp)
