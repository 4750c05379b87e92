#pragma once
// TFormMoveCarte "移動カルテ集計表": one month on the period base and the twelve months before
// it. Each month column counts the customers who came then (カルテ数), those of them who came
// again in a later month of the range (移動数) and those whose last visit lies in that month
// (残り), for all customers, by sex and free or named. A summary counts the cartes by the month
// of their customer's last visit: 稼動 within the last four months, 現役 five or six months
// back, 離店客 seven to twelve, 失客 exactly thirteen, 総カルテ the twelve months, for this
// month, last month and the same month a year ago. The staff selector narrows the month grid
// only. A cell of the month grid lists its customers on the customer search-result page.
//
// The work tables ("~mvcarte_cur", "_lm", "_ly" of the analysis module) are built when the
// period or the shop changes, inside the load (so the wait dialog shows when it is slow); a
// change of staff only counts again. A build that fails is reported once and leaves the grids
// without figures.

#include "reports/VesmarAnalyzeGridCells.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QStringList>

#include <array>
#include <map>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QTabWidget;
class TCustomerSearchResult;
class TStringGrid;

class TFormMoveCarte : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormMoveCarte(QWidget* parent = nullptr);
  ~TFormMoveCarte() override;

  // ---- hooks ----
  void InitControls() override;
  void TermChanged() override;
  void LoadData() override;
  void ShopChanged() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  // ---- operations ----
  void FillStaffSelector();
  // The three rows of a block from firstRow: カルテ数, 移動数 and 残り of every month column.
  void AddCarteBlock(const QString& caption, int firstRow, const QString& condition);
  // Of "~mvcarte_cur" with the condition, per month (year * 100 + month): the distinct
  // customers (カルテ数) and those of them who came again in a later month (移動数). One
  // statement: a customer's visits of one month are all moved or all not.
  static std::map<int, std::pair<qint64, qint64>> CountCartesByMonth(const QString& condition);
  // Of a table, per month: the distinct customers whose last visit fell in it. A customer has
  // one such month, so the customers of a span of months are the sum of its months.
  static std::map<int, qint64> CountLastVisitMonths(const QString& table);
  // The customers of those counts whose last visit fell in the months fromYM..toYM.
  static qint64 CountRemainingCartes(const std::map<int, qint64>& lastVisitMonths, int fromYM, int toYM);
  // The statements of the two counts.
  static QString CarteCountSQL(const QString& condition);
  static QString RemainingCartesSQL(const QString& table);
  // year * 100 + month moved by n months.
  static int ShiftYearMonth(int value, int n);
  TColor GetBandColor(int col) const;
  // The customers of the current cell of the month grid; nil for a cell that holds none.
  std::unique_ptr<TCustomerSearchResult> BuildCustomerList();
  // The stored condition of a data row of the month grid (empty outside them).
  QString RowCondition(int row) const;
  bool TablesMade() const { return FTablesMade; }

  TAnalyzeCellStyle DataCellStyle(int col, int row, bool screen) const;
  TAnalyzeCellStyle SummaryCellStyle(int col, int row, bool screen) const;

  // ---- handlers ----
  void FormCreate() override;
  void ComboStaffChange();
  void ButtonCustomerListClick();
  void GridSummaryMouseDown(int x, int y);
  void GridDataMouseDown(int x, int y);

  // ---- controls ----
  TXvButton* ButtonCustomerList = nullptr;
  QWidget* PanelMoveOption = nullptr;
  QLabel* LabelStaff = nullptr;
  QComboBox* ComboStaff = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* SheetTotal = nullptr;
  TStringGrid* GridSummary = nullptr;
  TStringGrid* GridData = nullptr;

  // Caption columns and 総カルテ, 稼動, 現役, 離店客, 失客.
  std::array<TColor, 6> MoveCarteBandColors{};

 private:
  void MakeTables();
  std::vector<QString> FRowConditions;  // by row of GridData
  bool FTablesWanted = true;
  bool FTablesMade = false;
};

TFormMoveCarte* GetFormMoveCarte();
