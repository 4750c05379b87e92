#pragma once
// The ranking pages. All four cover every shop at once (the shop selector hidden) and lay
// out tables of the ranking data module (backoffice/ranking) in owner-drawn string grids with
// a panel of the shown columns (PanelField: "表示する項目", its check lists kept in [Ranking]
// DisplayCols_*), sorting by a press on a header, print and CSV.
//
// Rankings of a period (every load rebuilds the module's work tables):
//   TFormRankingShop "店舗ランキング"       two sheets: 全般 ("~Ranking_Shop.db", with the
//                                           row 全店合計) and 技術客比率 ("~Ranking_Tech.db");
//                                           both grids print on one page;
//   TFormRankingStaff "スタッフランキング"  一覧で表示 ("~Ranking_Staff.db") and 項目別に表示
//                                           (per offered column the staff ordered by it).
//   A press on a header sorts that grid again from the built table: the ID and the master
//   orders (column 1) ascending, every other column descending. Sort columns reach SQL only
//   as columns of the table (OpenRanking checks them against the table and quotes them).
//   The shop-report menu's "ランキング" opens a second staff page of its own
//   (GetFormRankingStaffForReports), whose technique sales are the staff members' shares of
//   the menu lines ("Slip_MS.db", every visit type) for its own builds only: the analysis
//   menu's page keeps [Ranking] StaffTechSalesType, whichever page was opened first.
//   Both staff pages say under the list what their figures count (LabelBasis): one visit type
//   ([Ranking] VisitType_Staff) for the slip figures, every visit type for the introductions,
//   the daily values and the shares, and that the shares are 0 while no distribution rate is
//   set, and how they count claims (StaffVisitCountBasis: the period page by visit row, the
//   monthly page by slip). The monthly staff ranking says the visit type of the rows it
//   rebuilds itself (RankingMaster); rows built elsewhere carry no visit type, so it says
//   nothing of them.
//
// Rankings of one month (TFormRankingShopGlobal, TFormRankingStaffGlobal): the stored
// date-wise tables "Ranking_Shop.db" / "Ranking_Staff.db" summed per shop (staff member) over
// the month, with a statement made from the table's own columns, each folded as its table's
// column list says (database/RankingColumns.h: money and counts summed, rates averaged, a
// staff member's spend per customer averaged, texts their largest value; a column the list
// does not know by its type) and shown whole or with one decimal as the list says; ranks by
// position, the chosen column descending. Money shows in the page's tax
// display, each row converted from its own tax type and rate. With [Ranking] RankingMaster the
// month's rows are rebuilt before each load.
//
// The [Ranking] section is written when a page is left and when it is destroyed.

#include "backoffice/ranking/RankingStaffFigures.h"
#include "platform/db/DbField.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include <QString>
#include <QStringList>

#include <vector>

struct TRankingColumnDef;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPainter;
class QTabWidget;
class TDModuleRanking;
class TQuery;
class TStringGrid;

// A column a ranking grid offers: its field, data type and place in the table.
struct TRankingGridColumn {
  QString Name;
  TFieldType Type = TFieldType::ftUnknown;
  int Position = 0;
};

// What the four pages share: the field panel and its buttons beside the page's sheets, the
// colours and the [Ranking] write.
class TFormRankingBase : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormRankingBase(QWidget* parent = nullptr);
  ~TFormRankingBase() override;

  void FormDeactivate() override;
  void InitControls() override;

  TXvButton* ButtonSelectFields = nullptr;  // "項目選択"
  QWidget* PanelField = nullptr;            // width 0 closed, 160 open
  TXvButton* ButtonCloseFields1 = nullptr;  // "閉じる >>"
  QTabWidget* PageMain = nullptr;
  QLabel* LabelBasis = nullptr;  // under the sheets: what the figures count

  bool FieldPanelOpen() const;
  void SetFieldPanelOpen(bool open);

 protected:
  // A check list of the panel (shown while its sheet is active).
  QListWidget* AddFieldList(const char* name);
  void ShowFieldList(QListWidget* list);
  // A grid of the ranking look: owner-drawn, column sizing, one fixed row, default column
  // width 48.
  TStringGrid* AddRankingGrid(QWidget* sheet, const char* name, int rowHeight);
  // The offered columns of a table (hidden ones and those of skip left out), in table order.
  std::vector<TRankingGridColumn> TableColumns(const QString& table, const QStringList& skip) const;
  // The comma list of the checked items' numbers.
  static QString CheckedList(const QListWidget* list);
  // Whether the number stands in a comma list (an empty list holds every number).
  static bool ListHolds(const QString& list, int number);
  // Widths: the default or the widest text + 16 for a checked column, -1 for the others
  // (also beyond the list when hideBeyond); columns from first.
  static void FitColumns(TStringGrid* grid, const QListWidget* list, int firstCol, int firstItem, bool hideBeyond);
  // Screen cells: header centred (the sort column navy with white text), the fixed columns
  // on their colour, the current row on its colour; left with a blank or right with a blank.
  static void PaintRankingCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect,
                               bool sortColumn, bool leftAligned, bool fixedColumn, const QString& text);
  // "  2024年4月", "  2024年4月1日" or "  <start>～<end>" by the term mode.
  QString PeriodText() const;
  // What the staff figures of a build on [Ranking] VisitType_Staff count: the one visit type
  // ("来店種別「…」の来店のみです（<allTypes>はすべての来店種別）。", after lead), the main visit
  // types of the customer types with UsePrimaryVisitType, else nothing (every visit type).
  static QString VisitTypeBasis(const QString& lead, const QString& allTypes);
  // The tax display's name in brackets ("[外税]"), empty without a display.
  QString TaxModeText() const;
  // Removes the first "_" of a staff column's name for its header.
  static QString HeaderText(const QString& name);
  bool FLoaded = false;  // once LoadData ran (the settings are written only then)

 private:
  int FPanelWidth = 0;
};

// ---- rankings of a period ----------------------------------------------------------------

class TFormRankingShop : public TFormRankingBase {
  Q_OBJECT
 public:
  explicit TFormRankingShop(QWidget* parent = nullptr);
  ~TFormRankingShop() override;

  void FormCreate() override;
  void InitControls() override;
  void LoadData() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ButtonExportClick() override;
  void ExportCSV(const QString& fileName) override;

  void SetupGrid(bool tech);
  void LoadGeneralGrid();
  void LoadTechGrid();
  // A header press (row 0) sorts the grid by that column; a data row becomes current.
  void GridPress(bool tech, int col, int row);

  QWidget* SheetGeneral = nullptr;  // "全般"
  QWidget* SheetTech = nullptr;     // "技術客比率"
  TStringGrid* GridRanking = nullptr;
  TStringGrid* GridTech = nullptr;
  QListWidget* CLBoxField = nullptr;
  QListWidget* CLBoxFieldTech = nullptr;
  int SortCol = 2;
  int SortColTech = 2;
  QString TitleGeneral, TitleTech;            // patterns holding one "%s"
  QString PrintTitleGeneral, PrintTitleTech;  // the finished titles of the last fills

 private:
  void FieldChecked(bool tech);
  QString SortField(bool tech) const;
  std::vector<TRankingGridColumn> FColumns, FTechColumns;  // by grid column
};

class TFormRankingStaff : public TFormRankingBase {
  Q_OBJECT
 public:
  explicit TFormRankingStaff(QWidget* parent = nullptr);
  ~TFormRankingStaff() override;

  void InitControls() override;
  void LoadData() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void SetupGrid();
  void LoadListGrid();
  void LoadByItemGrid();
  void GridPress(int col, int row);
  TStringGrid* ActiveGrid() const;

  QWidget* SheetList = nullptr;           // "一覧で表示"
  QWidget* SheetRankingByItem = nullptr;  // "項目別に表示"
  TStringGrid* GridRanking = nullptr;
  TStringGrid* GridByItem = nullptr;
  QListWidget* CLBoxField = nullptr;
  int SortCol = 4;
  QString TitleStaff;
  // The technique-sales basis of this page's builds: -1 [Ranking] StaffTechSalesType, 2 the
  // staff members' shares of the menu lines (the shop-report menu's page).
  int TechSalesBasis = -1;
  // What this page's builds count: the settings' rules with the page's basis.
  TStaffFigureRules Rules() const;
  // The text of LabelBasis for the rules of this page.
  QString BasisText() const;

 private:
  QString CellText(const TQuery& q, const TRankingGridColumn& column) const;
  std::vector<TRankingGridColumn> FColumns;
};

TFormRankingShop* GetFormRankingShop();
TFormRankingStaff* GetFormRankingStaff();
// The shop-report menu's staff ranking: a second page, created on first use, whose technique
// sales are the shares of the menu lines (TechSalesBasis 2); the settings are not changed.
TFormRankingStaff* GetFormRankingStaffForReports();

// ---- rankings of one month ---------------------------------------------------------------

class TFormRankingGlobal : public TFormRankingBase {
  Q_OBJECT
 public:
  TFormRankingGlobal(QWidget* parent, bool staff);
  ~TFormRankingGlobal() override;

  void InitControls() override;
  void LoadData() override;
  void UpdateTitle() override;
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;
  void ExportCSV(const QString& fileName) override;

  void BuildRankingSQL();
  void LoadRankingGrid();
  // Closes the panel, fits the columns and keeps the shown columns' numbers.
  void ApplyFieldSelection();
  void GridPress(int col, int row);
  bool StaffPage() const { return FStaff; }

  TStringGrid* GridRanking = nullptr;
  QWidget* SheetList = nullptr;  // "一覧で表示"
  QListWidget* CLBoxField = nullptr;
  QString SortField = QStringLiteral("技術売上");
  QString RankingSQL;
  QString TitlePattern;

 private:
  QString Table() const;
  QString& DisplayCols() const;
  // The column of the table's list (RankingColumns.h), or nullptr for one it does not know.
  const TRankingColumnDef* ListedColumn(const QString& name) const;
  // "SUM(D.", "AVG(D." or "MAX(D.": as the list folds the column, else by its data type.
  QString Aggregate(const TRankingGridColumn& column) const;
  std::vector<TRankingGridColumn> FColumns;  // by grid column (0: the rank)
  bool FStaff = false;
};

class TFormRankingShopGlobal : public TFormRankingGlobal {
  Q_OBJECT
 public:
  explicit TFormRankingShopGlobal(QWidget* parent = nullptr) : TFormRankingGlobal(parent, false) {}
};

class TFormRankingStaffGlobal : public TFormRankingGlobal {
  Q_OBJECT
 public:
  explicit TFormRankingStaffGlobal(QWidget* parent = nullptr) : TFormRankingGlobal(parent, true) {}
};

TFormRankingShopGlobal* GetFormRankingShopGlobal();
TFormRankingStaffGlobal* GetFormRankingStaffGlobal();
