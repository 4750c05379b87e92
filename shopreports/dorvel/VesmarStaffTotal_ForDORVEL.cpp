/*
 * Builds, shows, prints and exports a grid of staff rows with two groups of sales columns and
 * three of return rates, each holding three months and their average. LoadData drives a load:
 * InitGrid lays out captions and staff rows, the month fills write their own columns, and
 * FillAverages closes the groups. The grid is the shared state: column 0 keeps the staff pointer
 * of a row, and month cells keep a whole number beside their text for the averages. InitGrid
 * therefore has to come first and FillAverages last. Screen and print take their colours from one
 * style function.
 */
#include "shopreports/dorvel/VesmarStaffTotal_ForDORVEL.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "reports/VesmarReturnRateDm.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarOriginalSheet.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

namespace {

// Two staff columns plus five groups of four: 2 + 5 * 4 = 22, so the last average stands in column
// 21.
constexpr int kDorvelCols = 22;
constexpr int kDorvelFirstRow = 2;
// The first column of each group of three months and its average; sales groups are 0 and 1.
constexpr int kDorvelGroupCols[5] = {2, 6, 10, 14, 18};
// The averages drawn in the key colour (column 21 stays white like the months).
bool DorvelKeyColumn(int col) { return col == 5 || col == 9 || col == 13 || col == 17; }

// The number sits in the cell's object pointer itself, which must not be dereferenced. A cell
// without an object reads as 0, so a month without data adds nothing to a sum.
intptr_t DorvelCellNumber(const TStringGrid* grid, int col, int row) {
  return reinterpret_cast<intptr_t>(grid->Objects(col, row));
}
void SetDorvelCellNumber(TStringGrid* grid, int col, int row, intptr_t value) {
  grid->SetObjects(col, row, reinterpret_cast<void*>(value));
}
// Column 0 holds real TStaff pointers, unlike the month cells. The result is null for the blank
// row that remains when there is no active staff, so callers test it before use.
TStaff* DorvelRowStaff(const TStringGrid* grid, int row) { return static_cast<TStaff*>(grid->Objects(0, row)); }

QString DorvelMonthCaption(int year, int month, int back) {
  // Counting back from the first of the month crosses the year by itself: January with back 2
  // gives 11月.
  const TDateTime m = IncMonth(EncodeDate(year, month, 1), -back);
  return QString::number(MonthOf(m)) + QStringLiteral("月");
}

// The sheet's whole numbers: nearest, halves to the even number.
int64_t DorvelRoundHalfEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

}  // namespace

TFormStaffTotal_ForDorvel::TFormStaffTotal_ForDorvel(QWidget* parent) : TFormCustomTermAnalyze(parent) {
  setObjectName(QStringLiteral("FormStaffTotal_ForDorvel"));
  SetCaption(QStringLiteral("スタッフ別集計表"));
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(4, 4, 4, 4);
  GridData = new TStringGrid(ClientArea);
  GridData->setObjectName(QStringLiteral("GridData"));
  GridData->SetDefaultRowHeight(18);
  GridData->SetDefaultDrawing(false);
  GridData->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                       goThumbTracking);
  layout->addWidget(GridData);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    GridDataMouseDown(x, y);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
}

void TFormStaffTotal_ForDorvel::InitControls() {
  AllowAllShops = true;
  AllShopsFirst = true;
  TFormCustomTermAnalyze::InitControls();
  // While this flag is set, LoadData stops after its base part, so a load started by the setters
  // below would not touch the grid. The old value returns when the method ends.
  const QScopedValueRollback<bool> initializing(Initializing, true);
  SetTermMode(1);
  SetTaxType(2);
  // The figures always cover every shop.
  PanelOffice->hide();
  PrintOrientation = 1;
}

void TFormStaffTotal_ForDorvel::LoadData() {
  TFormCustomTermAnalyze::LoadData();
  if (Initializing) return;
  TAnalyzeWaitCursor cursor;
  const int year = YearOf(EndDate), month = MonthOf(EndDate);
  // Must precede the fills: they find their staff through column 0, and they leave some cells
  // unwritten, which have to be empty by then.
  InitGrid(year, month);
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->QueryTool.Close();
  // The text is set once per load; FillSales then only changes the parameters and reopens the
  // query for each of the three months.
  dm->QueryTool.SetSQLText(QStringLiteral(
      "SELECT V.StaffID, SUM(V.TechSalesWithoutTax) AS TechSales, SUM(V.ItemSalesWithoutTax) AS ItemSales "
      "FROM \"Slip_V.db\" V WHERE V.\"Date\" BETWEEN :START AND :END GROUP BY V.StaffID"));
  dm->QueryTool2.Close();
  dm->QueryTool2.SetSQLText(QStringLiteral(
      "SELECT A.StaffID, SUM(A.ApSales) AS ApSales FROM \"Slip_AP.db\" A "
      "WHERE A.ItemType = 1 AND A.\"Date\" BETWEEN :START AND :END GROUP BY A.StaffID"));
  // The chosen month (back 0) takes the right-hand month column of a group: technique sales go to
  // columns 4, 3, 2 and retail sales to 8, 7, 6 for back 0, 1, 2.
  for (int back = 0; back < 3; ++back) {
    const TDateTime first = IncMonth(EncodeDate(year, month, 1), -back);
    // The upper bound is the last moment of the month, so BETWEEN also takes in slips with a time
    // on the last day.
    const TDateTime last = EndOfTheDay(EndOfTheMonth(first));
    FillTechSales(4 - back, first, last);
    FillItemSales(8 - back, first, last);
    FillReturnRates(YearOf(first), MonthOf(first), back);
  }
  FillAverages();
}

void TFormStaffTotal_ForDorvel::ShopChanged() {
  TFormCustomTermAnalyze::ShopChanged();
  RunLoadData();
}

void TFormStaffTotal_ForDorvel::InitGrid(int year, int month) {
  TStringGrid* g = GridData;
  // Clears texts and objects at the old size, before the counts change, so that no staff pointer
  // or number of the previous load is read again.
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  g->SetColCount(kDorvelCols);
  const int staffCount = ActiveStaffList ? ActiveStaffList->Count() : 0;
  // At least one body row stays below the two fixed caption rows, even without staff; its column 0
  // holds no pointer and the fills skip it.
  g->SetRowCount(std::max(staffCount + kDorvelFirstRow, kDorvelFirstRow + 1));
  g->SetFixedCols(2);
  g->SetFixedRows(2);
  g->SetDefaultColWidth(72);
  // The ID column is hidden but needed, as its cells carry the staff pointers.
  g->SetColWidths(0, -1);
  g->SetColWidths(1, 100);
  g->SetCells(0, 0, QStringLiteral("ID"));
  g->SetCells(1, 0, QStringLiteral("スタッフ名"));
  const char* groups[5] = {"技術売上", "商品売上", "新規再来率", "固定再来率", "総再来率"};
  for (int i = 0; i < 5; ++i) {
    const int c = kDorvelGroupCols[i];
    g->SetCells(c, 0, QString::fromUtf8(groups[i]));
    // k runs left to right while the months run back, so k = 0 takes the oldest. For March the
    // captions are 1月, 2月, 3月.
    for (int k = 0; k < 3; ++k) g->SetCells(c + k, 1, DorvelMonthCaption(year, month, 2 - k));
    g->SetCells(c + 3, 1, QStringLiteral("平均"));
  }
  for (int i = 0; i < staffCount; ++i) {
    TStaff* staff = ActiveStaffList->GetItem(i);
    g->SetCells(0, kDorvelFirstRow + i, QString::number(staff->ID()));
    g->SetCells(1, kDorvelFirstRow + i, staff->GetFullName());
    // The grid only borrows the pointer; the staff object has to live as long as the row is used.
    g->SetObjects(0, kDorvelFirstRow + i, staff);
  }
}

// Runs the prepared query for one month and looks up each row's staff ID in the result, so the
// grid keeps the staff list's order whatever order the query returns.
void TFormStaffTotal_ForDorvel::FillSales(TQuery& query, const QString& field, int col, TDateTime first,
                                          TDateTime last) {
  TDataSetCloser closer(query);
  query.Close();
  SetSheetRangeParams(query, 0, 9999, first, last);
  query.Open();
  for (int r = kDorvelFirstRow; r < GridData->RowCount(); ++r) {
    const TStaff* staff = DorvelRowStaff(GridData, r);
    if (!staff) continue;
    if (query.Locate(QStringLiteral("StaffID"), staff->ID())) {
      // Rounded to whole yen before use, so that the text and the stored number agree and the
      // average is taken from the amounts on display.
      const Currency amount = RoundCurrencyToYen(ToDisplayAmount(query.FieldByName(field).AsCurrency()));
      GridData->SetCells(col, r, FormatCurr(QStringLiteral(",0"), amount));
      // Currency counts in ten-thousandths: 1,234 yen has the raw value 12,340,000, which gives
      // 1234 here.
      SetDorvelCellNumber(GridData, col, r, static_cast<intptr_t>(amount.Raw() / 10000));
    } else {
      // The object stays null from InitGrid and counts as 0. FillAverages blanks this text again
      // if the whole group adds up to 0.
      GridData->SetCells(col, r, QStringLiteral("0"));
    }
  }
}

void TFormStaffTotal_ForDorvel::FillTechSales(int col, TDateTime first, TDateTime last) {
  FillSales(GetDModuleAnalyze()->QueryTool, QStringLiteral("TechSales"), col, first, last);
}

void TFormStaffTotal_ForDorvel::FillItemSales(int col, TDateTime first, TDateTime last) {
  FillSales(GetDModuleAnalyze()->QueryTool2, QStringLiteral("ApSales"), col, first, last);
}

void TFormStaffTotal_ForDorvel::FillReturnRates(int year, int month, int back) {
  const TTotalForDorvelEnv& env = Environment->TotalForDorvel;
  // The rate is read for an earlier month but shown under the caption of the given one: with a
  // setting of 2, the January column holds the rate of the November before.
  const TDateTime d = IncMonth(EncodeDate(year, month, 1), -env.DecMonthsForReturnRate);
  // Customer types 1, 3 and every type, over one gathering of the month's visits.
  GetDModuleReturnRate()->ReadReturnRatesByStaff(
      static_cast<uint16_t>(YearOf(d)), static_cast<uint16_t>(MonthOf(d)), {1, 3, 0}, env.ReturnRateSpan, 1, 0, 1,
      [&](int customerType, TQuery& q) {
        // Columns 12, 16 and 20 are the chosen month's places in the three rate groups; back moves
        // left from there.
        const int col = (customerType == 1 ? 12 : customerType == 3 ? 16 : 20) - back;
        for (int r = kDorvelFirstRow; r < GridData->RowCount(); ++r) {
          const TStaff* staff = DorvelRowStaff(GridData, r);
          if (!staff || !q.Locate(QStringLiteral("StaffID"), staff->ID())) continue;
          const int customers = q.FieldByName(QStringLiteral("CustomerCount")).AsInteger();
          // Avoids a division by zero; the cell stays empty and its stored count stays 0.
          if (customers <= 0) continue;
          const int returns = q.FieldByName(QStringLiteral("ReturnCount")).AsInteger();
          GridData->SetCells(col, r, FormatFloat(QStringLiteral("0.0"), double(returns) / customers * 100));
          // The customer count, not the rate, is stored, because FillAverages needs it as the
          // weight of this month.
          SetDorvelCellNumber(GridData, col, r, customers);
        }
      });
}

// Works only from what the fills left in the grid, so all three months have to be in place before
// it runs.
void TFormStaffTotal_ForDorvel::FillAverages() {
  TStringGrid* g = GridData;
  for (int r = kDorvelFirstRow; r < g->RowCount(); ++r) {
    if (!DorvelRowStaff(g, r)) continue;
    for (int i = 0; i < 2; ++i) {
      const int c = kDorvelGroupCols[i];
      const intptr_t sum = DorvelCellNumber(g, c, r) + DorvelCellNumber(g, c + 1, r) + DorvelCellNumber(g, c + 2, r);
      if (sum != 0) {
        // For 1,000 + 2,000 + 2,000 the sum 5,000 / 3 = 1,666.67 is shown as 1,667.
        g->SetCells(c + 3, r, FormatFloat(QStringLiteral(",0"), double(DorvelRoundHalfEven(double(sum) / 3))));
      } else {
        // Removes the "0" texts that FillSales wrote; the average cell was never filled and stays
        // empty.
        for (int k = 0; k < 3; ++k) g->SetCells(c + k, r, QString());
      }
    }
    for (int i = 2; i < 5; ++i) {
      const int c = kDorvelGroupCols[i];
      intptr_t customers = 0;
      int64_t returns = 0;
      for (int k = 0; k < 3; ++k) {
        const intptr_t count = DorvelCellNumber(g, c + k, r);
        customers += count;
        returns += DorvelRoundHalfEven(double(count) * g->Cells(c + k, r).toDouble() / 100);
      }
      if (customers < 1) {
        for (int k = 0; k < 3; ++k) g->SetCells(c + k, r, QString());
      } else {
        // Weighted by customers: 40 at 25.0 and 20 at 50.0 give (10 + 10) / 60, shown as 33.3, not
        // the plain mean of 37.5.
        g->SetCells(c + 3, r, FormatFloat(QStringLiteral("0.0"), double(returns) / double(customers) * 100));
      }
    }
  }
}

namespace {

// Colour and alignment of a cell, the current row left out.
void DorvelCellStyle(int col, int row, TColor& background, int& alignment) {
  if (row == 0) {
    background = clSheetHeader;
    alignment = 1;
  } else if (row == 1) {
    background = clSheetAltBand;
    alignment = 1;
  } else {
    background = col <= 1 ? clSheetNameCol : DorvelKeyColumn(col) ? clSheetFirstCol : clWhite;
    alignment = col == 1 ? 0 : 2;
  }
}

}  // namespace

void TFormStaffTotal_ForDorvel::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  TColor background = clWhite;
  int alignment = 2;
  DorvelCellStyle(col, row, background, alignment);
  QRect r = rect;
  // An empty caption cell joins the group caption to its left.
  if (row == 0 && GridData->Cells(col, row).isEmpty()) r.adjust(-2, 0, 0, 0);
  // Set after the style so that the current row overrides the column colours; the caption rows are
  // never highlighted.
  if (row >= kDorvelFirstRow && row == GridData->Row()) background = clSheetSelected;
  DrawSheetCell(canvas, r, GridData->Cells(col, row), background, alignment);
}

void TFormStaffTotal_ForDorvel::GridDataMouseDown(int x, int y) {
  int col = 0, row = 0;
  // The row test keeps a press on the captions from making them the current row.
  if (GridData->MouseToCell(x, y, col, row) && row >= kDorvelFirstRow && row < GridData->RowCount()) GridData->SetRow(row);
  // The highlight spans a whole row, so both the row left and the row entered need repainting.
  GridData->InvalidateGrid();
}

// Uses the screen's style without the highlight of the current row, which has no place on paper.
void TFormStaffTotal_ForDorvel::GridDataPrintCell(int col, int row, TCellParam& param) {
  TColor background = clWhite;
  int alignment = 2;
  DorvelCellStyle(col, row, background, alignment);
  if (row == 0 && param.Text.isEmpty()) param.ExpandRect(2, 0, 0, 0);
  param.Color = background;
  param.HorzAlign = static_cast<unsigned char>(alignment);
}

void TFormStaffTotal_ForDorvel::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData,
                  [this](TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
                    GridDataPrintCell(col, row, param);
                  });
}

void TFormStaffTotal_ForDorvel::ExportCSV(const QString& fileName) { ExportGridFile(GridData, fileName); }

TFormStaffTotal_ForDorvel* GetFormStaffTotal_ForDorvel() {
  // QPointer turns null when the page is destroyed, so the next call makes a new page instead of
  // returning a dangling pointer.
  static QPointer<TFormStaffTotal_ForDorvel> page;
  if (!page) page = CreateChildPage<TFormStaffTotal_ForDorvel>();
  return page;
}
