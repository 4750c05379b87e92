#pragma once
// TFormCustomerCategorize "顧客区分別集計表": the customers of one month of one shop in a table
// of the shop's visit-count bands (rows, the twelve months ending with the month) against its
// spending bands (columns, the same twelve months), for this month (当月), the month before
// (前月) and the same month a year ago (昨年); the new customers of each month in a block "N"
// of their own (only its 合計). Tabs: 客数 (customers), 売上 (their sales of the month, as
// entered), 商品 (customers who bought goods). 合計 sums a row's band cells, 比率 is the row's
// share of all customers of its month (empty when that month has none).
//
// Always one shop: the selector offers no "全店合計". A cell's customers go to the customer
// search-result page (客数 tab only); "評価を保存" stores every repeat and fixed customer's
// current bands through the customer module (on a PC of the shop shown or with the all-shops
// role only: the page's rule for its shop); "回数設定" / "金額設定" edit the shop's bands with
// the range editor and lay the table out again without building the work tables anew.
//
// The work tables ("~cust_list_" and "~cust_cate_" + "cur", "lm", "ly") are built when the
// period or the shop changes, inside the load; a tab change only counts again.

#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <memory>

class QTabBar;
class TCustomerSearchResult;
class TNumberedList;
class TNumberedObject;
class TStringGrid;

class TFormCustomerCategorize : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormCustomerCategorize(QWidget* parent = nullptr);
  ~TFormCustomerCategorize() override;

  // ---- hooks ----
  void InitControls() override;
  void TermChanged() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // ---- operations ----
  void SetupGrid();
  void CountCategories(const QString& suffix);
  // The customers and their month's sales per count band and spending band of the shop
  // (:SHOPID) in the month's tables; goods: only those who bought goods in the twelve months.
  static QString CategoryCountSQL(const QString& suffix, bool goods);
  void FillTotals();
  qint64 CountMonthTotal(const QString& suffix);
  int FindSalesColumn(int salesID) const;
  int FindCountRow(int countID, const QString& suffix) const;
  // "cur", "lm" or "ly" of a data row.
  static QString RowSuffix(int row);
  bool IsNewCustomerRow(int row) const;

  // The current cell as a customer list: false (with the message shown) when it holds none.
  struct TCategoryCell {
    QString Suffix;
    int CountID = 0;
    int SalesID = 0;  // 0 for 合計
    QString Description;
    bool NewCustomers = false;
  };
  bool GetSelectedCategoryCell(TCategoryCell& cell);
  std::unique_ptr<TCustomerSearchResult> BuildCustomerList(const TCategoryCell& cell);

  TNumberedList* CountRanges() const { return FCountRanges.get(); }
  TNumberedList* SalesRanges() const { return FSalesRanges.get(); }
  int TotalCol() const { return FTotalCol; }
  bool TablesMade() const { return FTablesMade; }
  int ShopID() const;

  TAnalyzeCellStyle CellStyle(int col, int row, bool screen) const;

  // ---- handlers ----
  void FormCreate() override;
  void TabsDataChange();
  void ButtonCustomerListClick();
  // Whether this PC may store the evaluation of the shop shown (評価を保存).
  bool CanStoreEvaluation() const;
  void ButtonApplyCategoryClick();
  void ButtonCountCategoryConfigClick(int tag);

  // ---- controls ----
  TXvButton* ButtonCustomerList = nullptr;
  TXvButton* ButtonApplyCategory = nullptr;
  TXvButton* ButtonCountCategoryConfig = nullptr;
  TXvButton* ButtonSalesCategoryConfig = nullptr;
  QTabBar* TabsData = nullptr;
  TStringGrid* GridData = nullptr;

 private:
  void MakeTables();
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  QString CountBandText(const TNumberedObject* band) const;
  QString SalesBandText(const TNumberedObject* band) const;
  TDateTime MonthOfSuffix(const QString& suffix) const;

  std::unique_ptr<TNumberedList> FCountRanges;
  std::unique_ptr<TNumberedList> FSalesRanges;
  int FTotalCol = 2;
  bool FTablesWanted = true;
  bool FTablesMade = false;
};

TFormCustomerCategorize* GetFormCustomerCategorize();
