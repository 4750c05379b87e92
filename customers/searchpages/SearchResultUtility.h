#pragma once
// The screens around the stored search results: the save dialog that names a result, the
// management page "検索結果の管理" over the stored and the open results, the dialog that
// combines two results by a set operation, and the choice of the fields that make a
// customer record count as incomplete.

#include "ui/controls/CustomSmallDlg.h"
#include "ui/pages/FormCustomChild.h"

#include <QString>

#include <memory>
#include <set>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class TStringGrid;
class TCustomerSearchResult;
class TCustomerSearchResultList;

class TSearchResultSaveDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSearchResultSaveDlg(QWidget* parent = nullptr);
  // True on OK: caption, memo and StoreResult then went back into the result.
  bool Execute(TCustomerSearchResult* result, const QString& header = QString());

  QLineEdit* EditCaption = nullptr;
  QPlainTextEdit* MemoResult = nullptr;
  QCheckBox* CheckStoreResult = nullptr;
};
TSearchResultSaveDlg* GetSearchResultSaveDlg();

// The combination of two results' customers: 0 A AND B, 1 A OR B, 2 A - B, 3 B - A; the
// new list (copies) is sorted by ID. The caption the new result takes.
void CombineSearchResults(const TCustomerSearchResult* a, const TCustomerSearchResult* b, int method,
                          TCustomerSearchResult* into);
QString CombinedResultCaption(const QString& a, const QString& b, int method);

class TCustomerListUtilityDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCustomerListUtilityDlg(QWidget* parent = nullptr);
  ~TCustomerListUtilityDlg() override;
  void SetResults(TCustomerSearchResultList* results);
  bool Execute();
  TCustomerSearchResult* NewResult() const { return FNewResult.get(); }

  QComboBox* ComboA = nullptr;
  QComboBox* ComboB = nullptr;
  QLabel* LabelCountA = nullptr;
  QLabel* LabelCountB = nullptr;
  QListWidget* ListA = nullptr;
  QListWidget* ListB = nullptr;
  QListWidget* ListMethods = nullptr;
  QLabel* LabelNew = nullptr;
  QListWidget* ListNew = nullptr;

  void ChooseResult(bool isA, int index);
  void ChooseMethod(int method);
  void ButtonOKClick();

 private:
  void ResetNewResult();
  TCustomerSearchResult* Chosen(bool isA) const;
  TCustomerSearchResultList* FSourceResults = nullptr;
  std::unique_ptr<TCustomerSearchResult> FNewResult;
  std::unique_ptr<TCustomerSearchResult> FLoadedA, FLoadedB;
  int FMethod = -1;
};
TCustomerListUtilityDlg* GetCustomerListUtilityDlg();

class TCustomerCompleteParamsSelectDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCustomerCompleteParamsSelectDlg(QWidget* parent = nullptr);
  bool Execute(std::set<int>& params);
  QListWidget* ListParams = nullptr;
  std::set<int> Params;
  void ButtonOKClick();
};
TCustomerCompleteParamsSelectDlg* GetCustomerCompleteParamsSelectDlg();

class TFormSearchResultUtility : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSearchResultUtility(QWidget* parent = nullptr);
  ~TFormSearchResultUtility() override;

  void RefreshPage() override;
  // The page buttons, on the selected row's result.
  bool NewSearchClick();
  bool EditResultClick();
  bool DeleteResultClick();
  bool OpenResultClick();
  bool CombineClick();

  TCustomerSearchResult* SelectedResult() const;
  void SelectRow(int row);

  TCustomerSearchResultList* StoredResults() const { return FStoredResults.get(); }
  TCustomerSearchResultList* AllResults() const { return FAllResults.get(); }
  TCustomerSearchResultList* OpenResults = nullptr;  // the result page's

  TStringGrid* GridResults = nullptr;
  TXvButton* ButtonNewSearch = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDelete = nullptr;
  TXvButton* ButtonOpen = nullptr;
  TXvButton* ButtonCombine = nullptr;

 private:
  void FillGrid();
  void ShowResultPage(TCustomerSearchResult* result);
  std::unique_ptr<TCustomerSearchResultList> FStoredResults;
  std::unique_ptr<TCustomerSearchResultList> FAllResults;
};
TFormSearchResultUtility* GetFormSearchResultUtility();
