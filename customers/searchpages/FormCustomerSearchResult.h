#pragma once
// TFormCustomerSearchResult: the page on which customer searches run and their results stay
// open side by side, one tab per result ("検索結果 1", "検索結果 2" ... for results without
// a caption). The grid shows the selected result with the columns chosen in
// [CustomerSearchResult] DisplayFields; a click on a title sorts by that column (again:
// the other way).
//
// Pages of other folders (the customer editor, the direct-mail campaign editor, the print
// dialog) are reached through the hooks below, which the main window installs; a button
// whose hook is not installed is disabled. The export writes the grid as CSV (the file
// chooser offers CSV only: the grid has no XML form).

#include "ui/pages/FormCustomChild.h"

#include <QStringList>

#include <functional>
#include <memory>

class QTabBar;
class QListWidget;
class TStringGrid;
class TCustomer;
class TCustomerSearchResult;
class TCustomerSearchResultList;

class TFormCustomerSearchResult : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormCustomerSearchResult(QWidget* parent = nullptr);
  ~TFormCustomerSearchResult() override;

  // The page owns the result from now on. When it is open already, or a result with the
  // same stored ID is, that tab is selected instead (and a second copy is freed).
  void AddResult(TCustomerSearchResult* result);
  bool NewSearch();
  bool RepeatSearch();
  void ShowResult();
  // The "×" button: closes the selected result.
  void CloseResult();
  // Takes a result out of the open ones (freeing it) and removes its tab.
  void RemoveResult(TCustomerSearchResult* result);
  // Save: a result never stored goes through the save dialog first.
  bool SaveResult();
  // The export after its access check, to the file chosen.
  void ExportResult();
  // Sorts the shown result by the grid column (the same column again reverses).
  void SortByColumn(int column);
  // Shows or hides a column and writes DisplayFields.
  void SetFieldVisible(int field, bool visible);
  TCustomerSearchResult* SelectedResult() const;
  TCustomerSearchResultList* OpenResults() const { return FOpenResults.get(); }

  bool CanShowPage() override;
  void RefreshPage() override;

  QTabBar* TabsMain = nullptr;
  TStringGrid* GridResult = nullptr;
  QListWidget* ListFields = nullptr;
  QWidget* PanelFields = nullptr;
  TXvButton* ButtonNewSearch = nullptr;
  TXvButton* ButtonRepeatSearch = nullptr;
  TXvButton* ButtonEditCustomer = nullptr;
  TXvButton* ButtonSave = nullptr;
  TXvButton* ButtonClose = nullptr;
  TXvButton* ButtonDM = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonFields = nullptr;
  TXvButton* ButtonUtility = nullptr;

  int ResultCounter = 1;

  // Hooks of the pages of other folders.
  static std::function<bool(TCustomer* customer)> OnEditCustomer;  // true on OK
  static std::function<void(TCustomerSearchResult* result)> OnCreateDM;
  static std::function<void(TCustomerSearchResult* result, TStringGrid* grid)> OnPrint;

 private:
  void RebuildTabs();
  void FillRow(int row, TCustomer* customer, bool extraCount, bool extraIntro);
  void EditCustomer();
  void ApplyDisplayFields();
  void UpdateButtons();
  bool RunSearchOf(TCustomerSearchResult* result);

  std::unique_ptr<TCustomerSearchResultList> FOpenResults;
  QList<int> FDisplayFields;
};

TFormCustomerSearchResult* GetFormCustomerSearchResult();
// The grid's column titles in order (the two extra columns included).
QStringList CustomerSearchResultTitles();
