#pragma once
// TFormCustomerRanking "顧客ランキング": the customers of one shop ranked by one figure of
// their visits in a period. The user sorts by a column header (a second click on the same
// header reverses the order; another header starts largest first), filters the shown rows
// by last staff member and customer rank (the rank numbers follow the shown rows), sets
// customer ranks, hands a range of the ranking to a direct-mail campaign, a stored search
// result, the printed address list or the CSV and table-file exports.
//
// A new run ("集計実行") keeps the order the user chose: only a header click changes the
// direction. The exports hold only the rows of the chosen range, with the columns shown
// and the hidden customer information masked as in the grid (CustomerMask.h); both ask
// for the function password first. Sorting by a masked column still orders by the real
// values.
//
// TRankingSelectDlg "顧客の選択" chooses the range: all, the first N, down to the current
// row, or the ranks from–to.
//
// Printing ("印刷") runs the ranking's print dialog (CustomerRankingPrint.h): the address
// list of the chosen range with the sort figure as its value column, or the figures
// report of the chosen columns with rank numbers and, when asked, a total row. The print
// type, the total and the columns chosen are kept in [CustomerRanking].

#include "ui/controls/CustomSmallDlg.h"
#include "ui/pages/FormCustomChild.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QRadioButton;
class QSpinBox;
class TCustomer;
class TCustomerList;
class TCustomerRankingItem;
class TCustomerRankingItemList;
class TNumberedObject;
class TShop;
class TStaff;
class TStringGrid;
class TVesmarCustomPrintDlg;
class TVesmarPrintParam;
class TXvDatePicker;

// The comparison of two ranking rows for the column, with the tie-break (technique sales
// for column 3, the visit count for the others, then the customer key), ascending.
int CompareRankingItems(const TCustomerRankingItem* a, const TCustomerRankingItem* b, int column);

class TRankingSelectDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TRankingSelectDlg(QWidget* parent = nullptr);
  bool Execute();
  void SetMode(int mode);
  int Mode() const { return FMode; }
  int GetFirstRank() const;
  int GetLastRank() const;  // -1: all
  void RadioAllSelectClick(int tag);

  QRadioButton* Radios[4] = {};
  QWidget* PanelTop = nullptr;
  QWidget* PanelAny = nullptr;
  QSpinBox* SBoxCount = nullptr;
  QSpinBox* SBoxStart = nullptr;
  QSpinBox* SBoxEnd = nullptr;

 private:
  int FMode = 0;
};

TRankingSelectDlg* GetRankingSelectDlg();

class TFormCustomerRanking : public TFormCustomChild {
  Q_OBJECT
 public:
  static constexpr int ColCount = 27;

  explicit TFormCustomerRanking(QWidget* parent = nullptr);
  ~TFormCustomerRanking() override;

  void FormCreate() override;
  bool CanShowPage() override { return true; }

  // Commands and handlers.
  void ButtonRunClick();
  void SortByColumn(int column);  // a header click
  void ShowRanking();
  void ComboVisitTypeChange();
  void ComboTaxTypeChange();
  void ButtonEditCustomerClick();
  void ButtonDMClick();
  void ButtonPreviewClick();
  void ButtonPrintClick();
  // The print dialog's preview and print: the address list (print type 0) or the figures
  // report (1) of the chosen range; then the dialog's choice is stored.
  void PrintRanking(TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param);
  // GridForPrint: the title row and the rows of the chosen range, and the total row.
  void CopyToPrintGrid(bool showTotal);
  void ButtonExportClick();
  void ButtonSaveAsSearchResultClick();
  void ButtonClearCustomerRankClick();
  void ApplyCustomerRankOnce(int rankID);
  void ApplyCustomerRank(int rankID);
  void CLBox1ClickCheck(int index);

  // The range dialog's choice into FSelected, FRangeStart and FRangeEnd; false on cancel.
  bool SelectCustomers();
  // The same for a given mode without the dialog.
  void SelectRange(int mode, int first, int last);
  // Exports the rows of the range: CSV, or a table file for a name ending ".db"; false when
  // nothing was written.
  bool ExportRange(const QString& fileName);
  // The print grid of the figures report: the title row and the range's rows, with the
  // total row when asked.
  QList<QStringList> PrintRows(bool withTotal) const;

  QString CellText(const TCustomerRankingItem* item, int column) const;
  QString GetSortTitle() const;
  static QString ColumnTitle(int column);
  static bool IsMoneyColumn(int column);
  static bool IsTextColumn(int column);
  // "（来店種別:... スタッフ:...）" after the count on both reports.
  QString ConditionText() const;

  TCustomerRankingItemList* AllItems() const { return FAllItems.get(); }
  const QList<TCustomerRankingItem*>& ShownItems() const { return FShownItems; }
  TCustomerList* Selected() const { return FSelected.get(); }
  int RangeStart() const { return FRangeStart; }
  int RangeEnd() const { return FRangeEnd; }

  // Sort state, shared by all pages of the kind.
  static int SortColumn;
  static int PrevSortColumn;
  static bool SortDescending;

  TXvDatePicker* DBoxStartDate = nullptr;
  TXvDatePicker* DBoxEndDate = nullptr;
  QComboBox* ComboVisitType = nullptr;
  QComboBox* ComboStaff = nullptr;
  QComboBox* ComboTaxType = nullptr;
  QComboBox* ComboCustomerRank = nullptr;
  QComboBox* ComboShop = nullptr;
  QWidget* PanelOffice = nullptr;
  TXvButton* ButtonRun = nullptr;
  TXvButton* ButtonClearCustomerRank = nullptr;
  TXvButton* ButtonEditCustomer = nullptr;
  TXvButton* ButtonDM = nullptr;
  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonSelectFields = nullptr;
  TXvButton* ButtonExport = nullptr;
  TXvButton* ButtonSaveAsSearchResult = nullptr;
  QLabel* LabelResult = nullptr;
  QLabel* LabelSort = nullptr;
  TStringGrid* GridRanking = nullptr;
  TStringGrid* GridForPrint = nullptr;  // hidden: the rows of the figures report
  QListWidget* CLBox1 = nullptr;
  QMenu* PopupTool = nullptr;
  QMenu* popApplyCustomerRankOnce = nullptr;
  QMenu* popApplyCustomerRank = nullptr;

  TShop* FShop = nullptr;
  int FTaxDisplayType = 2;
  int FStoredTaxType = 2;
  double FTaxRate = 0;

 private:
  void InitGrid();
  void FillStaffCombo();
  void StoreGridCols();
  void ApplyGridCols();
  void FillRow(int row, TCustomerRankingItem* item);
  TCustomerRankingItem* CurrentItem() const;
  void SortItems();

  std::unique_ptr<TCustomerRankingItemList> FAllItems;
  QList<TCustomerRankingItem*> FShownItems;
  std::unique_ptr<TCustomerList> FSelected;
  int FRangeStart = -1;
  int FRangeEnd = -1;
  int FRangeMode = 0;
  int FColWidths[ColCount] = {};
};

TFormCustomerRanking* GetFormCustomerRanking();
