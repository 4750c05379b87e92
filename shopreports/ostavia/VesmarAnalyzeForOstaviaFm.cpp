/*
 * Fills one grid, a row per staff member, with sales, counts or rated sales according to the
 * chosen tab. LoadData, ShopChanged and a tab change all end in FillGrid, which makes the work
 * tables if Built is false, lays out the rows through InitGrid and then writes the figures that
 * the data module returns per staff ID. Built is the state that links these steps: only a new load
 * clears it for good, so shop and tab changes reuse the tables. Each row carries its TStaff
 * pointer in column 0, and FillGrid finds the row's figures through it.
 */
#include "shopreports/ostavia/VesmarAnalyzeForOstaviaFm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/ostavia/VesmarAnalyzeForOstaviaDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The index is the grid column, so the order has to match the columns array in FillGrid.
const char* const kOstaviaHeaders[12] = {"スタッフ名", "技術", "店販", "新規客", "2回目", "3回目",
                                         "4回目", "5回～", "紹介客", "フリー", "技術AP", "店販AP"};

// The ",#" format leaves a zero blank, so a figure that was found but is 0 looks the same as an
// absent one; 1234567 shows as 1,234,567.
QString OstaviaFigureText(double value) { return FormatFloat(QStringLiteral(",#"), value); }

float OstaviaReadRate(TCustomIniFile& ini, const char* key, float defaultValue) {
  bool ok = false;
  const double value = ini.ReadString(QStringLiteral("Original_4"), QString::fromLatin1(key), QString()).trimmed().toDouble(&ok);
  return ok ? static_cast<float>(value) : defaultValue;
}

}  // namespace

TFormAnalyzeForOstavia::TFormAnalyzeForOstavia(QWidget* parent)
    : TFormCustomTermAnalyze(parent), FStaffList(std::make_unique<TStaffList>(false)) {
  setObjectName(QStringLiteral("FormAnalyzeForOstavia"));
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(0);
  TabsMain = new QTabBar(ClientArea);
  TabsMain->setObjectName(QStringLiteral("TabsMain"));
  for (const char* caption : {"技術売上", "客数", "比率計算結果"}) TabsMain->addTab(QString::fromUtf8(caption));
  TabsMain->setCurrentIndex(0);
  TabsMain->setCursor(Qt::PointingHandCursor);
  layout->addWidget(TabsMain);
  GridData = MakeSheetGrid(ClientArea, "GridData");
  GridData->SetOptions(GridData->Options() | goRangeSelect);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  AttachSheetMouseSelection(GridData);
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  // Connected only after the tabs are added and the first is selected; those steps can emit
  // currentChanged too and would fill the grid in the middle of construction.
  connect(TabsMain, &QTabBar::currentChanged, this, [this](int) { TabsMainChange(); });
}

TFormAnalyzeForOstavia::~TFormAnalyzeForOstavia() = default;

// Built is cleared before the base class runs, so a load started from there would not rely on
// older work tables.
void TFormAnalyzeForOstavia::FormCreate() {
  Built = false;
  TFormCustomTermAnalyze::FormCreate();
}

void TFormAnalyzeForOstavia::InitControls() {
  TFormCustomTermAnalyze::InitControls();
  // LoadData and ShopChanged do no work of their own while this flag is set, so setting the term
  // mode and tax type triggers no fill. The former value returns at the end of the scope.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  SetTermMode(0);
  SetTaxType(0);
}

void TFormAnalyzeForOstavia::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  Built = false;  // the grid makes the work tables again, under its wait dialog
  FillGrid();
}

// Built stays as it is: the work tables are made from the dates alone and serve whichever shop is
// chosen. Only the rows have to be laid out again.
void TFormAnalyzeForOstavia::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  if (!Initializing) FillGrid();
}

void TFormAnalyzeForOstavia::MakeWorkTables() {
  TAnalyzeWaitCursor cursor;
  // Cleared first and set only after the build returns, so a build that ends in an exception is
  // repeated by the next FillGrid.
  Built = false;
  GetDModuleAnalyzeForOstavia()->MakeWorkTables(StartDate, EndDate);
  Built = true;
}

// Collects the row owners from two sources: the active staff, then the staff IDs found on the
// period's visit and approach lines. The second step brings in people who are no longer active but
// still have figures. An ID that AllStaffList does not know gets no row, so its figures are not
// shown.
int TFormAnalyzeForOstavia::MakeStaffList(TStaffList* list) {
  list->Clear();
  if (TStaffList* members = Shop ? Shop->ActiveStaffList() : ActiveStaffList) list->AddRefsFrom(members);
  TQuery& q = GetDModuleAnalyzeForOstavia()->QueryTool;
  for (const char* table : {"Slip_V.db", "Slip_AP.db"}) {
    TDataSetCloser closer(q);
    q.Close();
    q.SetSQLText(QStringLiteral("SELECT DISTINCT X.StaffID FROM \"%1\" X WHERE (X.\"Date\" BETWEEN :START AND :END) "
                                "AND (X.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID)")
                     .arg(QLatin1String(table)));
    SetSheetRangeParams(q, StartShopID, EndShopID, StartDate, EndDate);
    q.Open();
    for (; !q.Eof(); q.Next())
      if (TStaff* staff = AllStaffList ? AllStaffList->FindByID(q.FieldByName(QStringLiteral("StaffID")).AsInteger())
                                       : nullptr)
        list->Add(staff);  // a staff member already listed is refused
  }
  // Sorted only now, because the IDs from the slips were appended behind the active staff.
  list->SortByID();
  return list->Count();
}

void TFormAnalyzeForOstavia::InitGrid() {
  TStringGrid* grid = GridData;
  // Old texts and TStaff pointers are removed before the size changes, so that no row keeps the
  // staff member of an earlier fill.
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  grid->SetColCount(12);
  const bool ratios = TabsMain->currentIndex() == 2;
  for (int c = 0; c < 12; ++c) grid->SetCells(c, 0, QString::fromUtf8(kOstaviaHeaders[c]));
  if (ratios) grid->SetCells(1, 0, QStringLiteral("合計"));
  grid->SetDefaultColWidth(64);
  grid->SetColWidths(0, 100);
  if (ratios) {
    // FillGrid writes nothing to the two approach columns on the ratio tab; the retail approach
    // sales move to column 2 there.
    grid->SetColWidths(10, -1);
    grid->SetColWidths(11, -1);
  }
  const int count = MakeStaffList(FStaffList.get());
  // At least one row remains below the header even with no staff: a count of 0 gives max(1, 2) = 2
  // rows. That row has no TStaff pointer, and FillGrid passes over it.
  grid->SetRowCount(std::max(count + 1, 2));
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < 12; ++c) {
      grid->SetCells(c, r, QString());
      grid->SetObjects(c, r, nullptr);
    }
  for (int i = 0; i < count; ++i) {
    TStaff* staff = FStaffList->GetItem(i);
    grid->SetCells(0, i + 1, staff->GetFullName());
    grid->SetObjects(0, i + 1, staff);
  }
  grid->SetFixedRows(1);
  grid->SetFixedCols(1);
}

TOstaviaRates TFormAnalyzeForOstavia::ReadRates() {
  TOstaviaRates rates;
  if (!Environment) return rates;
  std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  // The keys are numbered like rates.Counts, from 1 to 5; slot 0 is a filler that the loop does
  // not read.
  const char* keys[6] = {nullptr, "RateOfCounts_1", "RateOfCounts_2", "RateOfCounts_3", "RateOfCounts_4", "RateOfCounts_5"};
  for (int n = 1; n <= 5; ++n) rates.Counts[n] = OstaviaReadRate(*ini, keys[n], rates.Counts[n]);
  rates.Introduced = OstaviaReadRate(*ini, "RateOfIntroduced", rates.Introduced);
  rates.Item = OstaviaReadRate(*ini, "RateOfItem", rates.Item);
  rates.Free = OstaviaReadRate(*ini, "RateOfFree", rates.Free);
  return rates;
}

void TFormAnalyzeForOstavia::FillGrid() {
  TAnalyzeWaitCursor cursor;
  // A build that runs longer than a second shows the wait dialog until it ends.
  TAnalyzeSlowLoadWait wait(1.0);
  // The work tables have to exist before LoadFigures reads them. InitGrid follows because the loop
  // below depends on the row pointers it sets.
  if (!Built) MakeWorkTables();
  InitGrid();
  const std::map<int, TOstaviaStaffFigures> figures = GetDModuleAnalyzeForOstavia()->LoadFigures(StartDate, EndDate);
  const int tab = TabsMain->currentIndex();
  const TOstaviaRates rates = tab == 2 ? ReadRates() : TOstaviaRates{};
  TStringGrid* grid = GridData;
  for (int r = 1; r < grid->RowCount(); ++r) {
    const auto* staff = static_cast<const TStaff*>(grid->Objects(0, r));
    if (!staff) continue;
    const auto found = figures.find(staff->ID());
    if (found == figures.end()) continue;
    const TOstaviaStaffFigures& f = found->second;
    // Indexed by grid column, with column 0 left to the name. The pointers refer into figures,
    // which has to outlive the loop.
    const TOstaviaFigure* columns[12] = {nullptr,     &f.Tech,     &f.Item,     &f.New,
                                         &f.Bands[2], &f.Bands[3], &f.Bands[4], &f.Bands[5],
                                         &f.Introduced, &f.Free,   &f.TechAp,   &f.ItemAp};
    if (tab == 2) {
      // Column 2 takes the retail approach sales; every product rounds to the yen.
      columns[2] = &f.ItemAp;
      // Also indexed by grid column, so columns 4 to 7 take the rates of bands 2 to 5.
      const float rate[10] = {0, 0, rates.Item, rates.Counts[1], rates.Counts[2], rates.Counts[3],
                              rates.Counts[4], rates.Counts[5], rates.Introduced, rates.Free};
      int64_t total = 0;
      for (int c = 2; c <= 9; ++c) {
        if (!columns[c]->Found) continue;
        // Each product is rounded before it is added, so column 1 equals the sum of the cells
        // shown. With the default rates, new sales of 12,345 give 987.6, so 988, and band 2 sales
        // of 10,005 give 1,100.55, so 1,101. The total is 2,089, where rounding only the sum of
        // 2,088.15 would give 2,088.
        const int64_t yen = Round(columns[c]->Sales.ToDouble() * static_cast<double>(rate[c]));
        total += yen;
        grid->SetCells(c, r, OstaviaFigureText(static_cast<double>(yen)));
      }
      grid->SetCells(1, r, OstaviaFigureText(static_cast<double>(total)));
      continue;
    }
    for (int c = 1; c <= 11; ++c) {
      if (!columns[c]->Found) continue;
      grid->SetCells(c, r, OstaviaFigureText(tab == 0 ? columns[c]->Sales.ToDouble() : double(columns[c]->Count)));
    }
  }
  grid->InvalidateGrid();
}

void TFormAnalyzeForOstavia::TabsMainChange() { FillGrid(); }

// The current tab's caption leads the title, since the three tabs print from the same grid. The
// cell colours are set again here without the highlight of the selected row.
void TFormAnalyzeForOstavia::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, TabsMain->tabText(TabsMain->currentIndex()) + u' ' + Title(),
                  GridData, [](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
                    if (row == 0) {
                      param.Color = clSheetTitle;
                      param.HorzAlign = 1;
                      param.Font.setBold(true);
                    } else if (col == 0) {
                      param.Color = clSheetNameCol;
                    } else {
                      param.HorzAlign = 2;
                    }
                  });
}

QString TFormAnalyzeForOstavia::GetExportFileName() {
  return TabsMain->tabText(TabsMain->currentIndex()) + u' ' + Title() + QStringLiteral(".csv");
}

void TFormAnalyzeForOstavia::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

void TFormAnalyzeForOstavia::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const bool current = row >= 1 && row == GridData->Row();
  QFont font = canvas.font();
  // Set for every cell, in both directions, so the header's bold type does not carry over to cells
  // painted after it.
  font.setBold(row == 0);
  canvas.setFont(font);
  if (row == 0)
    DrawSheetCell(canvas, rect, GridData->Cells(col, row), clSheetTitle, 1);
  else if (col == 0)
    DrawSheetCell(canvas, rect, GridData->Cells(col, row), current ? clSheetSelected : clSheetNameCol, 0);
  else
    DrawSheetCell(canvas, rect, GridData->Cells(col, row), current ? clSheetSelected : clWhite, 2);
}

TFormAnalyzeForOstavia* GetFormAnalyzeForOstavia() {
  // QPointer turns null when the page is destroyed, so the next call creates a new page instead of
  // returning a dangling pointer.
  static QPointer<TFormAnalyzeForOstavia> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForOstavia>();
  return page;
}
