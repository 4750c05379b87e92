#pragma once
// The entry of the search result page for the pages of other folders (the analyses' customer
// lists): they hand it a result to show without knowing the page.

class QWidget;
class TCustomerSearchResult;

// Adds the result (the page owns it from then on) as the selected tab of the search result
// page and shows the page, with backPage as the page its "戻る" returns to.
void ShowCustomerSearchResult(TCustomerSearchResult* result, QWidget* backPage);
