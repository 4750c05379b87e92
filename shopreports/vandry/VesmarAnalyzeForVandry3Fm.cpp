/*
 * Builds one staff member's monthly table and draws any one of its columns as a chart. A load
 * clears the grid, has the data module build or extend the staff work tables, reads them into maps
 * keyed by month, and writes one row per month with average rows between. The return rates come
 * from a separate statement on the slips themselves. The grid then serves as the store for
 * everything after it: averages, chart, print and CSV all start from its cells. A change of month
 * range raises FNeedsStaffTables, which makes the next fill rebuild the work tables instead of
 * adding to them.
 */
#include "shopreports/vandry/VesmarAnalyzeForVandry3Fm.h"

#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/vandry/VandryGraphTab.h"
#include "shopreports/vandry/VesmarAnalyzeForVandryDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// Visits and the returns among them for one year, month and customer type. The sheet adds these up
// before dividing, so a rate over several types is weighted by visits.
struct TVandry3Returns {
  int Visits = 0;
  int Returns = 0;
};

// The staff member's visits of the months firstMonth to lastMonth by year, month and customer
// type (a visit without one under INT_MIN), with those whose customer came again: a visit is a
// visit type on a slip that is no claim and not the shop customer's; its next visit is the
// customer's first later day of the same visit type, on any slip of any shop, claims too; it
// returned within spanDays days of the visit (any later visit when spanDays is 0 or less).
// visitTypeID 0 counts every visit type.
std::map<std::tuple<int, int, int>, TVandry3Returns> Vandry3StaffReturns(int staffID, TDateTime firstMonth,
                                                                          TDateTime lastMonth, int visitTypeID,
                                                                          int spanDays) {
  // The statement goes straight to the database folder's session and not to the sheet's work
  // tables, since a next visit may lie after the range, in another shop or with another staff
  // member.
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment ? Environment->DatabaseDir : QString());
  const auto rows = session->SelectRows(
      QStringLiteral(
          "SELECT Y, M, T, COUNT(*), SUM(CASE WHEN NextDate IS NOT NULL AND (?5<=0 OR CAST(NextDate-D AS INTEGER)<=?5) "
          "THEN 1 ELSE 0 END) FROM (SELECT vz_year(V.\"Date\") AS Y, vz_month(V.\"Date\") AS M, V.CustomerTypeID AS T, "
          "V.\"Date\" AS D, (SELECT MIN(N.\"Date\") FROM Slip_V N WHERE N.CustomerShopID=V.CustomerShopID AND "
          "N.CustomerID=V.CustomerID AND N.VisitTypeID=V.VisitTypeID AND N.\"Date\">V.\"Date\") AS NextDate "
          "FROM Slip_V V WHERE V.StaffID=?1 AND V.\"Date\" BETWEEN ?2 AND ?3 AND (V.IsClaim IS NULL OR V.IsClaim=0) AND "
          "V.IsShopCustomer=0 AND (?4<=0 OR V.VisitTypeID=?4)) GROUP BY 1, 2, 3"),
      {staffID, DateOf(StartOfTheMonth(firstMonth)), EndOfTheMonth(lastMonth) + EncodeTime(23, 59, 59, 999), visitTypeID,
       spanDays});
  std::map<std::tuple<int, int, int>, TVandry3Returns> counts;
  for (const auto& row : rows) {
    // INT_MIN for a missing customer type sorts before every real type, so it keeps those visits
    // in the total and also serves the caller as the lower end of a month's entries.
    TVandry3Returns& c = counts[{row[0].toInt(), row[1].toInt(), row[2].isNull() ? INT_MIN : row[2].toInt()}];
    c.Visits = row[3].toInt();
    c.Returns = row[4].toInt();
  }
  return counts;
}

// The colour of the two average rows (the same on every session).
constexpr TColor clVandryAverageRow = 0xA5FFFF;

// The columns while the sheet is filled; リーフ戻り数 is removed at the end.
enum { v3Named = 1, v3NamedSales, v3MainSales, v3Retail, v3Leaf, v3Intro, v3RateAll, v3RateNew, v3RateRet,
       v3RateFix, v3Work, v3Count };

// One number per month, so that query rows and grid rows can meet in a map: March 2024 is 202403.
int V3MonthKey(int year, int month) { return year * 100 + month; }

// Slip count and technique sales of one month, used alike for the main-staff, nominated and
// introducer figures.
struct TVandry3StaffMonth {
  int Cnt = 0;
  Currency TechSales;
};

}  // namespace

TFormAnalyzeForVandry3::TFormAnalyzeForVandry3(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForVandry3"));
  SetCaption(QStringLiteral("個人集計表"));
  auto* area = new QVBoxLayout(TransitionArea);
  area->setContentsMargins(0, 0, 0, 0);
  PageSub = new QTabWidget(TransitionArea);
  PageSub->setObjectName(QStringLiteral("PageSub"));
  area->addWidget(PageSub);

  SheetGrid = new QWidget(PageSub);
  SheetGrid->setObjectName(QStringLiteral("SheetGrid"));
  PageSub->addTab(SheetGrid, QStringLiteral("　一覧表　"));
  GridData = MakeSheetGrid(SheetGrid, "GridData");
  GridData->SetColCount(v3Count);
  GridData->SetRowCount(2);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  // Scrolling repaints the whole grid, not just the part that came into view.
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  AttachSheetMouseSelection(GridData);

  // The helper creates the graph tab's controls and receives the redraw as a callback; the fields
  // below only keep pointers to what it made.
  const TVandryGraphTab graph = AddVandryGraphTab(PageSub, [this] { ComboGraphItemChange(); });
  SheetGraph = graph.SheetGraph;
  PanelGraphTool = graph.PanelGraphTool;
  Label6 = graph.Label6;
  ComboGraphItem = graph.ComboGraphItem;
  RadioGraphType = graph.RadioGraphType;
  ChartData = graph.ChartData;
}

QChart* TFormAnalyzeForVandry3::Chart() const { return ChartData->chart(); }

// Rows outside the flags count as ordinary rows. This matters because painting may ask before the
// first load, when the flags are empty, and the grid can have more rows than flags while it is
// being filled.
bool TFormAnalyzeForVandry3::SummaryRow(int row) const {
  return row >= 0 && row < static_cast<int>(FSummaryRows.size()) && FSummaryRows[row];
}

void TFormAnalyzeForVandry3::InitControls() {
  // Staff members only: the first of them is chosen.
  AllowAllStaff = false;
  // AllowAllStaff is set before this call so that the base page already finds it off when it sets
  // up its controls.
  TFormCustomTransition::InitControls();
  ShowTransitionSheetOnly();
  PageSub->setCurrentWidget(SheetGrid);
  PanelStaff->show();
}

void TFormAnalyzeForVandry3::UpdateTitle() {
  SetTitle(QStringLiteral("個人成績 ") + AnalyzeMonthText(TransitionStartMonth) + QStringLiteral("～") +
           AnalyzeMonthText(TransitionEndMonth) + QStringLiteral("の") +
           (Staff ? Staff->GetFullName() : QStringLiteral("？？")) + u'[' + GetTaxTypeName(TaxType, 1) + u']');
}

void TFormAnalyzeForVandry3::TransitionTermChanged() {
  // Raised before the base call, so that a load started from there already rebuilds the tables for
  // the new range.
  FNeedsStaffTables = true;
  TFormCustomTransition::TransitionTermChanged();
}

void TFormAnalyzeForVandry3::LoadTransitionData() {
  TAnalyzeSlowLoadWait wait(1.0);
  TAnalyzeWaitCursor cursor;
  TStringGrid* g = GridData;
  // The old cells are emptied first because a load without a staff member or with a reversed range
  // writes no month rows, and the former member's figures would stay on the sheet.
  for (int c = 0; c < g->ColCount(); ++c)
    for (int r = 0; r < g->RowCount(); ++r) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  // The previous fill moved one column away and cut it off. The full count and fresh captions
  // bring the columns back in line with the v3 constants, which the filling code uses as column
  // numbers.
  g->SetColCount(v3Count);
  g->SetDefaultColWidth(80);
  const char* const captions[] = {"指名数",     "指名売上",   "主担当売上", "店販売上",   "リーフ戻り数", "紹介数",
                                  "総再来率",   "新規再来率", "再来固定率", "固定再来率", "作業量"};
  // The caption list must keep the order of the v3 constants; it starts at column 1, hence the
  // index c - 1.
  for (int c = v3Named; c < v3Count; ++c) g->SetCells(c, 0, QString::fromUtf8(captions[c - 1]));
  FSummaryRows.assign(g->RowCount(), false);
  if (Staff && StartOfTheMonth(TransitionStartMonth) <= StartOfTheMonth(TransitionEndMonth)) FillMonths();
  // Comes last because the selection list takes its entries from the final column captions, and
  // drawing reads the finished rows.
  FillGraphItems();
}

// Fills the grid from the work tables in three passes: read all figures into maps, write the month
// rows, then compute the averages from the written cells. The caller guarantees a staff member and
// a first month not after the last.
void TFormAnalyzeForVandry3::FillMonths() {
  TDModuleAnalyzeForVandry* dm = GetDModuleAnalyzeForVandry();
  const TSalaryEnv& salary = Environment->Salary;
  TStringGrid* g = GridData;
  const TDateTime first = StartOfTheMonth(TransitionStartMonth);
  const TDateTime last = StartOfTheMonth(TransitionEndMonth);
  // Months after the current one get their caption only.
  const TDateTime lastFilled = std::min(StartOfTheMonth(Date()), last);
  // The tables follow the range; a member asked for later over the same range has his rows
  // added to them.
  if (FNeedsStaffTables || !dm->StaffYearTablesMade()) {
    dm->MakeStaffYearTables(first, last, Staff->ID());
    // Lowered only after the build has succeeded. If it throws, the flag stays up and the next
    // load builds the tables again.
    FNeedsStaffTables = false;
  } else {
    // Does nothing when the member's rows are already in the tables, so switching back to an
    // earlier member costs no copy.
    dm->AddStaffToYearTables(Staff->ID());
  }
  g->SetCells(0, 0, QString::number(YearOf(first)) + QStringLiteral("年"));

  // The member's slips as main staff, nominated and introducer, retail and work, by month.
  const int staffID = Staff->ID();
  // Runs one grouped statement for the member and hands each result row to the callback with its
  // month key. Months without rows never reach the maps, which is why their cells stay empty
  // instead of showing 0.
  const auto read = [staffID](TQuery& q, const QString& sql, const std::function<void(TQuery&, int key)>& take) {
    TDataSetCloser closer(q);
    q.Close();
    q.SetSQLText(sql);
    q.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staffID);
    q.Open();
    for (; !q.Eof(); q.Next())
      take(q, V3MonthKey(q.FieldByName(QStringLiteral("Y")).AsInteger(), q.FieldByName(QStringLiteral("M")).AsInteger()));
  };
  const QString slips = u'"' + VandryWorkTableName(TVandrySheet::Staff, TVandryWorkTable::Slips) + u'"';
  // The slip table mixes the slips of several members in three roles, so each figure filters on
  // its own staff field. A slip on which the member is both main staff and nominated counts in
  // both figures.
  const auto slipSql = [&](const char* field) {
    return QStringLiteral("SELECT Y, M, COUNT(*) AS TechCnt, SUM(TechSalesWithoutTax) AS TechSales, "
                          "SUM(ItemSalesWithoutTax) AS ItemSales, SUM(TotalSalesWithoutTax) AS TotalSales "
                          "FROM %1 WHERE %2=:STAFFID GROUP BY Y, M")
        .arg(slips, QString::fromLatin1(field));
  };
  std::map<int, TVandry3StaffMonth> mainStaff, named, introduced;
  // Plain assignment is enough, since GROUP BY Y, M yields one row per month. The map is held by
  // reference, which is sound because read finishes with the callback before it returns.
  const auto takeSlips = [](std::map<int, TVandry3StaffMonth>& into) {
    return [&into](TQuery& q, int key) {
      into[key] = {q.FieldByName(QStringLiteral("TechCnt")).AsInteger(), q.FieldByName(QStringLiteral("TechSales")).AsCurrency()};
    };
  };
  read(dm->QueryTotal, slipSql("StaffID"), takeSlips(mainStaff));
  read(dm->QueryNamed, slipSql("NamedStaffID"), takeSlips(named));
  read(dm->QueryIntro, slipSql("IntroducedStaffID"), takeSlips(introduced));
  std::map<int, Currency> retail;
  read(dm->QueryAP,
       QStringLiteral("SELECT Y, M, SUM(ApCount) AS ApCnt, SUM(ApSales) AS ApSales FROM \"%1\" "
                      "WHERE StaffID=:STAFFID AND ItemType=1 GROUP BY Y, M")
           .arg(VandryWorkTableName(TVandrySheet::Staff, TVandryWorkTable::Approach)),
       [&](TQuery& q, int key) { retail[key] = q.FieldByName(QStringLiteral("ApSales")).AsCurrency(); });
  std::map<int, double> work;
  read(dm->QueryWork,
       QStringLiteral("SELECT Y, M, SUM(Point) AS TotalPoint, SUM(Price) AS TotalPrice, SUM(Minutes) AS TotalMinutes "
                      "FROM \"%1\" WHERE StaffID=:STAFFID GROUP BY Y, M")
           .arg(VandryWorkTableName(TVandrySheet::Staff, TVandryWorkTable::Work)),
       [&](TQuery& q, int key) { work[key] = q.FieldByName(QStringLiteral("TotalPoint")).AsFloat(); });

  // The return rates of all filled months: the member's visits of their visit months with
  // each one's next visit, in one statement.
  int fy = 0, fm = 0, ly = 0, lm = 0;
  // Both ends of the range are moved to their visit months. With a shift of three months, the rows
  // January to June 2024 need the visits of October 2023 to March 2024.
  ShiftMonthForReturnRate(YearOf(first), MonthOf(first), fy, fm);
  ShiftMonthForReturnRate(YearOf(lastFilled), MonthOf(lastFilled), ly, lm);
  std::map<std::tuple<int, int, int>, TVandry3Returns> returns;
  // If the whole range lies in the future, lastFilled is before first; there is nothing to ask for
  // and the map stays empty.
  if (lastFilled >= first)
    returns = Vandry3StaffReturns(staffID, EncodeDate(fy, fm, 1), EncodeDate(ly, lm, 1), salary.VisitTypeOfReturnRate,
                                  salary.DaysOfReturnRate);

  // Converts an amount from the tax type and rate of its month to the display type TaxType and
  // formats it as a whole number.
  const auto money = [&](Currency amount, uint8_t type, double rate) {
    return FormatFloat(QStringLiteral(",0"), PriceForTaxMode(type, TaxType, amount, rate).ToDouble());
  };
  // Row layout: months in rows 1 to 6, the first average in row 7, further months from row 8, and
  // the second average directly after the last month. A range of 12 months ends with its average
  // in row 14.
  int row = 1;
  int firstHalfRow = -1, secondHalfRow = -1;
  int firstHalfMonths = 0, secondHalfMonths = 0;
  for (TDateTime month = first; month <= last; month = IncMonth(month, 1)) {
    const int y = YearOf(month), m = MonthOf(month), key = V3MonthKey(y, m);
    if (g->RowCount() <= row) g->SetRowCount(row + 1);
    g->SetCells(0, row, QString::number(m) + QStringLiteral("月"));
    if (month <= lastFilled) {
      // Counts the divisor of each half's average. firstHalfRow is still -1 during the first six
      // months. For January to December seen in August, the halves count 6 and 2 months, so the
      // second average divides by 2.
      ++(firstHalfRow < 0 ? firstHalfMonths : secondHalfMonths);
      uint8_t taxType = 0;
      double taxRate = 0;
      LookUpPeriodTax(0, 9999, month, EndOfTheDay(EndOfTheMonth(month)), 0, taxType, taxRate);
      if (const auto it = named.find(key); it != named.end()) {
        g->SetCells(v3Named, row, FormatFloat(QStringLiteral(",0"), double(it->second.Cnt)));
        g->SetCells(v3NamedSales, row, money(it->second.TechSales, taxType, taxRate));
      }
      if (const auto it = mainStaff.find(key); it != mainStaff.end())
        g->SetCells(v3MainSales, row, money(it->second.TechSales, taxType, taxRate));
      if (const auto it = retail.find(key); it != retail.end()) g->SetCells(v3Retail, row, money(it->second, taxType, taxRate));
      if (const auto it = introduced.find(key); it != introduced.end())
        g->SetCells(v3Intro, row, FormatFloat(QStringLiteral(",0"), double(it->second.Cnt)));
      if (const auto it = work.find(key); it != work.end()) g->SetCells(v3Work, row, FormatFloat(QStringLiteral(",0.0"), it->second));
      int ry = 0, rm = 0;
      ShiftMonthForReturnRate(y, m, ry, rm);
      // Type 0 adds up every entry of the visit month, including visits without a customer type or
      // with one outside 1 to 3, so it can exceed the sum of the other three. The type is also the
      // offset from v3RateAll, so the four rate columns must stay consecutive.
      for (int type = 0; type <= 3; ++type) {
        TVandry3Returns r;
        for (auto it = returns.lower_bound({ry, rm, INT_MIN}); it != returns.end() && std::get<0>(it->first) == ry &&
                                                                std::get<1>(it->first) == rm;
             ++it)
          if (type == 0 || std::get<2>(it->first) == type) {
            r.Visits += it->second.Visits;
            r.Returns += it->second.Returns;
          }
        // Without visits there is no rate: the cell stays empty and the division by zero is
        // avoided. Otherwise 12 returns of 30 visits give 40.0%.
        if (r.Visits == 0) continue;
        g->SetCells(v3RateAll + type, row, FormatFloat(QStringLiteral("0.0%"), double(r.Returns) / r.Visits * 100));
      }
    }
    ++row;
    // True once, after the sixth month. Row 7 takes the average caption and the months go on in
    // row 8. A range of fewer than six months never gets here and has no average rows.
    if (row == 7) {
      if (g->RowCount() <= row) g->SetRowCount(row + 1);
      g->SetCells(0, row, QStringLiteral("上半平均"));
      firstHalfRow = row;
      row = 8;
    }
  }
  // All months after the sixth belong to this half, however many there are. With exactly six
  // months the row still appears, but without figures, as its month count is 0.
  if (firstHalfRow > 0) {
    if (g->RowCount() <= row) g->SetRowCount(row + 1);
    g->SetCells(0, row, QStringLiteral("下半平均"));
    secondHalfRow = row;
    ++row;
  }
  // Cuts off the rows left from a longer earlier range, and keeps at least one row below the fixed
  // caption row.
  g->SetRowCount(std::max(row, 2));
  g->SetFixedRows(1);
  // Sized after the final row count is known and before the averages, which set their flags by
  // index.
  FSummaryRows.assign(g->RowCount(), false);

  // The averages of the filled months of each half.
  const auto average = [&](int averageRow, int fromRow, int toRow, int months) {
    FSummaryRows[averageRow] = true;
    if (months == 0) return;
    for (int c = v3Named; c < v3Count; ++c) {
      // The sum comes from the cells, so the average rests on the rounded figures as shown. A rate
      // is averaged as a plain mean of the months: 40.0% and 50.0% give 45.0%, however many visits
      // each month had.
      const double value = SumGridColumn(g, c, fromRow, toRow) / months;
      const bool rate = c >= v3RateAll && c <= v3RateFix;
      const bool count = c == v3Named || c == v3Leaf || c == v3Intro || c == v3Work;
      g->SetCells(c, averageRow, FormatFloat(rate ? QStringLiteral("0.0%") : count ? QStringLiteral(",0.0") : QStringLiteral(",0"), value));
    }
  };
  if (firstHalfRow > 0) average(firstHalfRow, 1, 6, firstHalfMonths);
  // Future months lie within these rows too, but their cells are empty and they are not in the
  // month count.
  if (secondHalfRow > 0) average(secondHalfRow, firstHalfRow + 1, secondHalfRow - 1, secondHalfMonths);

  // リーフ戻り数 has no figure of its own here.
  MoveGridColumnToEnd(g, v3Leaf);
  // The moved column is now the last one and drops out here. From this point the columns behind it
  // have shifted left by one, so the v3 constants no longer match the grid; anything that uses
  // them has to run earlier.
  g->SetColCount(v3Count - 1);
}

void TFormAnalyzeForVandry3::FillGraphItems() {
  {
    // Clearing and refilling would otherwise fire the selection callback and draw from a
    // half-filled list. The chart is drawn once, below.
    const QSignalBlocker block(ComboGraphItem);
    ComboGraphItem->clear();
    // Each entry carries its grid column as data, so the chart finds the column without relying on
    // the list position.
    for (int c = 1; c < GridData->ColCount(); ++c) ComboGraphItem->addItem(GridData->Cells(c, 0), c);
    if (ComboGraphItem->count() > 0) ComboGraphItem->setCurrentIndex(0);
  }
  if (ComboGraphItem->count() > 0) DrawGraph();
}

void TFormAnalyzeForVandry3::DrawGraph() {
  QChart* chart = Chart();
  ClearVandryGraph(chart);
  // Column 0 holds the month captions and stands for no selection; the chart, already cleared,
  // then stays empty.
  const int col = ComboGraphItem->currentIndex() >= 0 ? ComboGraphItem->currentData().toInt() : 0;
  if (col <= 0) return;
  chart->setTitle(GridData->Cells(col, 0));
  // The month rows, not the averages; months without a figure (and future months) as 0.
  QStringList labels;
  QList<qreal> values;
  for (int r = 1; r < GridData->RowCount(); ++r) {
    // Rows without a caption are the emptied ones of a load that filled no months.
    if (SummaryRow(r) || GridData->Cells(0, r).isEmpty()) continue;
    labels << GridData->Cells(0, r);
    // The value is read back from the formatted text, so the chart plots the figures as rounded in
    // the table.
    values << StrToFloatLoose(GridData->Cells(col, r));
  }
  DrawVandryGraph(chart, labels, values, RadioGraphType->ItemIndex() != 0, GridData->Cells(col, 0));
}

void TFormAnalyzeForVandry3::ComboGraphItemChange() { DrawGraph(); }

// The selected row's colour takes precedence over that of an average row; the caption row is never
// shown as selected.
void TFormAnalyzeForVandry3::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const bool selected = row >= 1 && row == GridData->Row();
  const QString text = GridData->Cells(col, row);
  if (row == 0)
    DrawSheetCell(canvas, rect, text, clSheetTitle, 1);
  else if (col == 0)
    DrawSheetCell(canvas, rect, text, selected ? clSheetSelected : SummaryRow(row) ? clVandryAverageRow : clSheetNameCol, 0);
  else
    DrawSheetCell(canvas, rect, text, selected ? clSheetSelected : SummaryRow(row) ? clVandryAverageRow : clWhite, 2);
}

// Gives the printout the same colours and alignment as GridDataDrawCell, but without the
// selection. A change of the sheet's look has to be made in both.
void TFormAnalyzeForVandry3::GetPrintCellParam(TStringGrid*, QPainter&, int col, int row, TCellParam& param) const {
  if (row == 0) {
    param.Color = clSheetTitle;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = SummaryRow(row) ? clVandryAverageRow : clSheetNameCol;
  } else {
    if (SummaryRow(row)) param.Color = clVandryAverageRow;
    param.HorzAlign = 2;
  }
}

void TFormAnalyzeForVandry3::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  // Only the table is printed, whichever tab is in front.
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData,
                  [this](TStringGrid* grid, QPainter& canvas, int col, int row, TCellParam& param) {
                    GetPrintCellParam(grid, canvas, col, row, param);
                  });
}

void TFormAnalyzeForVandry3::ExportCSV(const QString& fileName) {
  if (ExportGridToCsv(GridData, fileName) != 0) ShowCsvWriteError(fileName);
}

TFormAnalyzeForVandry3* GetFormAnalyzeForVandry3() {
  // The QPointer turns null when the page is destroyed, so the next call creates a new one instead
  // of returning a dangling pointer.
  static QPointer<TFormAnalyzeForVandry3> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForVandry3>();
  return page;
}
