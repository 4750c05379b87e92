/*
 * Sums customers, named customers and sales by month into a table of six figures and a chart of
 * stacked sales bars with customer lines. A load reads from one of two sources: a direct query
 * while the range is new and no filter is set, otherwise the work table, which is built on first
 * need. Both deliver the same column names, so one loop collects the figures by year and month. A
 * second loop walks the months of the range, converts the amounts to the tax mode shown, and fills
 * grid and chart data side by side.
 */
#include "analyses/pages/VesmarTransitionOfTotalFm.h"

#include "analyses/data/VesmarTransitionDm.h"
#include "analyses/pages/VesmarTransitionSheet.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPointer>
#include <QScatterSeries>
#include <QSignalBlocker>
#include <QStackedBarSeries>
#include <QTabBar>
#include <QTabWidget>
#include <QValueAxis>

#include <algorithm>
#include <map>

namespace {

// The order is the row order of the grid: entry 0 is row 1. The month loop writes its figures by
// fixed row numbers, so a change here must be matched there.
const char* const kCaptions[] = {"総客数", "指名客数", "技術売上", "店販売上", "総売上", "客単価"};

// One month's figures as read from the query, before the sales are converted for the tax mode
// shown.
struct TMonthFigures {
  int Count = 0;
  int Named = 0;
  Currency Tech, Item, Total;
};

QString Whole(double value) { return FormatFloat(QStringLiteral(",0"), value); }

}  // namespace

TFormTransitionOfTotal::TFormTransitionOfTotal(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormTransitionOfTotal"));
  SetCaption(QStringLiteral("売上推移"));
  FSheet = MakeTransitionSheet(TransitionArea);
  Splitter1 = FSheet.Splitter;
  GridData = FSheet.Grid;
  ChartTransition = FSheet.Chart;
  GridData->OnClick = [this](QObject*) { GridData->InvalidateGrid(); };

  // Takes only the month range, so one table covers every shop, staff member and visit type, and a
  // change of filter needs no rebuild.
  BuildWorkTable = [](TDateTime first, TDateTime last) { GetDModuleTransition()->BuildSalesTransitionTable(first, last); };
}

TFormTransitionOfTotal::~TFormTransitionOfTotal() = default;

QChart* TFormTransitionOfTotal::Chart() const { return ChartTransition->chart(); }

void TFormTransitionOfTotal::InitControls() {
  TFormCustomTransition::InitControls();
  ShowTransitionSheetOnly();
  PanelStaff->setVisible(true);
}

// Only a change of the month range rebuilds the work table, and only once a load reads it:
// the load of every shop, staff member and visit type that follows the change sums the
// visit-type rows of the months in one pass (the same rows the table would hold: the slips
// joined to them are one per visit-type row, and the slip key tells the slips apart as the
// shop and slip numbers do), and the first load with a shop, staff member or visit type
// copies the table and groups it from then on, until the range changes again.
void TFormTransitionOfTotal::TransitionTermChanged() {
  // Set before the base class call, so that a load started from there does not read the table of
  // the earlier range.
  FNeedsBuild = true;
  TFormCustomTransition::TransitionTermChanged();
}

void TFormTransitionOfTotal::LoadTransitionData() {
  TAnalyzeWaitCursor cursor;
  QStringList parts;
  if (Shop) parts << QStringLiteral("T.ShopID=%1").arg(Shop->ID());
  if (Staff) parts << QStringLiteral("T.StaffID=%1").arg(Staff->ID());
  if (VisitType) parts << QStringLiteral("T.VisitTypeID=%1").arg(VisitType->ID());
  // A direct load leaves FNeedsBuild set, as no table was built. After a range change an
  // unfiltered load is therefore direct; choosing a staff member builds the table; removing that
  // filter again finds the flag cleared and groups the table without a WHERE clause.
  const bool direct = FNeedsBuild && parts.isEmpty();
  if (FNeedsBuild && !direct) {
    FNeedsBuild = false;
    BuildWorkTable(TransitionStartMonth, TransitionEndMonth);
  }
  ClearTransitionGrid(GridData);
  // One header row and the six figure rows, whether or not the query finds anything.
  GridData->SetRowCount(7);
  for (int r = 1; r <= 6; ++r) GridData->SetCells(0, r, QString::fromUtf8(kCaptions[r - 1]));
  QChart* chart = Chart();
  ResetTransitionChart(chart);

  const QString where = parts.isEmpty() ? QString() : QStringLiteral("WHERE ") + parts.join(QStringLiteral(" AND "));
  std::map<std::pair<int, int>, TMonthFigures> months;
  {
    TQuery& q = GetDModuleTransition()->QueryTotal;
    TDataSetCloser closer(q);
    q.Close();
    if (direct) {
      // This branch applies no filter text; it is reached only when no shop, staff member or visit
      // type is set.
      q.SetSQLText(TDModuleTransition::SalesTransitionMonthsSQL());
      q.ParamByName(QStringLiteral("START")).SetAsDateTime(StartOfTheMonth(TransitionStartMonth));
      q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndOfTheMonth(TransitionEndMonth) + EncodeTime(23, 59, 59, 999));
    } else {
      // A slip can have several visit-type rows, so customers are counted by distinct SlipKey: a
      // slip with three rows is one customer, while the sales of all three are summed.
      // COUNT(T.NamedStaffID) counts the rows in which that column is not null.
      q.SetSQLText(QStringLiteral("SELECT T.Y,T.M,COUNT(DISTINCT T.SlipKey) AS CNT,COUNT(T.NamedStaffID) AS NamedCnt,"
                                  "SUM(T.TechSalesWithoutTax) AS TechSales,SUM(T.ItemSalesWithoutTax) AS ItemSales,"
                                  "SUM(T.TechSalesWithoutTax+T.ItemSalesWithoutTax) AS TotalSales\r\n"
                                  "FROM \"~Tran_10.db\" T\r\n") +
                   where + QStringLiteral("\r\nGROUP BY T.Y,T.M"));
    }
    q.Open();
    for (; !q.Eof(); q.Next()) {
      // Keyed by year as well as month, so that the same month of two years in a long range stays
      // apart.
      TMonthFigures& f = months[{static_cast<int>(q.FieldByName(QStringLiteral("Y")).AsInteger()),
                                 static_cast<int>(q.FieldByName(QStringLiteral("M")).AsInteger())}];
      f.Count = static_cast<int>(q.FieldByName(QStringLiteral("CNT")).AsInteger());
      f.Named = static_cast<int>(q.FieldByName(QStringLiteral("NamedCnt")).AsInteger());
      f.Tech = q.FieldByName(QStringLiteral("TechSales")).AsCurrency();
      f.Item = q.FieldByName(QStringLiteral("ItemSales")).AsCurrency();
      f.Total = q.FieldByName(QStringLiteral("TotalSales")).AsCurrency();
    }
  }

  auto* techSet = new QBarSet(QStringLiteral("技術売上"));
  techSet->setColor(Qt::red);
  auto* itemSet = new QBarSet(QStringLiteral("店販売上"));
  itemSet->setColor(Qt::green);
  auto* bars = new QStackedBarSeries;
  // The series takes ownership of the sets on append, and the chart takes ownership of the series
  // at addSeries further down.
  bars->append(techSet);
  bars->append(itemSet);
  // A customer count is drawn as two series of one colour, square markers and a connecting line.
  // Only the marker series is named, as it alone appears in the legend.
  auto points = [](const QString& title, QColor color) {
    auto* s = new QScatterSeries;
    s->setName(title);
    s->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    s->setMarkerSize(8);
    s->setColor(color);
    return s;
  };
  auto line = [](QColor color) {
    auto* s = new QLineSeries;
    s->setColor(color);
    return s;
  };
  QScatterSeries* customers = points(QStringLiteral("総客数"), Qt::yellow);
  QLineSeries* customerLine = line(Qt::yellow);
  QScatterSeries* named = points(QStringLiteral("指名客数"), Qt::blue);
  QLineSeries* namedLine = line(Qt::blue);

  QStringList labels;
  double largestSales = 0, largestCount = 0;
  int c = 1;
  if (TransitionStartMonth <= TransitionEndMonth) {
    GridData->SetCells(0, 0, QString::number(YearOf(TransitionStartMonth)) + QStringLiteral("年"));
    for (TDateTime m = StartOfTheMonth(TransitionStartMonth); m <= TransitionEndMonth; m = IncMonth(m, 1), ++c) {
      if (GridData->ColCount() <= c) GridData->SetColCount(c + 1);
      const QString label = QString::number(MonthOf(m)) + QStringLiteral("月");
      GridData->SetCells(c, 0, label);
      labels << label;
      uint8_t taxType = 0;
      double taxRate = 0;
      // Tax type and rate are looked up anew for each month, because the rate can change within
      // the range and a month's sales must be converted with its own.
      LookUpPeriodTax(StartShopID, EndShopID, m, EndOfTheMonth(m), 0, taxType, taxRate);
      const auto found = months.find({YearOf(m), MonthOf(m)});
      // A month without rows still gets its column and chart values, with zero figures, so the
      // bars stay aligned with the month labels.
      const TMonthFigures f = found == months.end() ? TMonthFigures() : found->second;
      const Currency tech = PriceForTaxMode(taxType, TaxType, f.Tech, taxRate);
      const Currency item = PriceForTaxMode(taxType, TaxType, f.Item, taxRate);
      // Converted from the month's own total, not added up from the two converted parts.
      const Currency total = PriceForTaxMode(taxType, TaxType, f.Total, taxRate);
      GridData->SetCells(c, 1, Whole(f.Count));
      GridData->SetCells(c, 2, Whole(f.Named));
      GridData->SetCells(c, 3, Whole(tech.ToExtended()));
      GridData->SetCells(c, 4, Whole(item.ToExtended()));
      GridData->SetCells(c, 5, Whole(total.ToExtended()));
      // The average uses the converted total, so it follows the tax mode: 120,000 over 16
      // customers gives 7,500. Without customers a dash avoids the division by zero.
      GridData->SetCells(c, 6, f.Count > 0 ? Whole(total.ToExtended() / f.Count) : QStringLiteral("-"));
      techSet->append(tech.ToExtended());
      itemSet->append(item.ToExtended());
      // The category axis places its first month at x = 0 while the grid's first month is column
      // 1, hence c - 1.
      for (QXYSeries* s : std::initializer_list<QXYSeries*>{customers, customerLine}) s->append(c - 1, f.Count);
      for (QXYSeries* s : std::initializer_list<QXYSeries*>{named, namedLine}) s->append(c - 1, f.Named);
      largestSales = std::max(largestSales, static_cast<double>(total.ToExtended()));
      largestCount = std::max(largestCount, static_cast<double>(f.Count));
    }
  }
  // c ends one past the last month column. For an empty range it is still 1, and the minimum of 2
  // leaves an ordinary column beside the fixed one.
  GridData->SetColCount(std::max(c, 2));
  GridData->SetFixedCols(1);
  GridData->SetDefaultColWidth(72);
  GridData->SetColWidths(0, 80);
  WidenTransitionColumns(GridData, 72);
  SizeTransitionSheet(FSheet, (GridData->RowCount() + 1) * (kTransitionRowHeight + 1));

  const TMonthChartAxes axes = AddMonthChartAxes(chart, labels, QStringLiteral("金額"), QStringLiteral("人数"));
  QBarCategoryAxis* axisX = axes.Months;
  QValueAxis *left = axes.Left, *right = axes.Right;
  // A series has to be in the chart before an axis can be attached to it, so addSeries comes first
  // here and in the loop below. Sales are read on the left axis, customers on the right.
  chart->addSeries(bars);
  bars->attachAxis(axisX);
  bars->attachAxis(left);
  for (QXYSeries* s : std::initializer_list<QXYSeries*>{customers, customerLine, named, namedLine}) {
    chart->addSeries(s);
    s->attachAxis(axisX);
    s->attachAxis(right);
  }
  for (QXYSeries* s : std::initializer_list<QXYSeries*>{customerLine, namedLine})
    for (QLegendMarker* marker : chart->legend()->markers(s)) marker->setVisible(false);
  // 30 percent headroom with a floor, so small figures do not fill the whole height: top sales of
  // 300,000 give 390,000 and are raised to 500,000, while 1,000,000 gives 1,300,000. Likewise 100
  // customers give 130, raised to 200.
  FLeftMax = std::max(1.3 * largestSales, 500000.0);
  FRightMax = std::max(1.3 * largestCount, 200.0);
  left->setRange(0, FLeftMax);
  right->setRange(0, FRightMax);
  GridData->InvalidateGrid();
}

void TFormTransitionOfTotal::ExportCSV(const QString& fileName) { ExportTransitionGrid(GridData, fileName); }

void TFormTransitionOfTotal::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTransition::PrintReport(Sender, Param);
  auto cell = [](TStringGrid*, QPainter&, int col, int row, TCellParam& param) { TransitionPrintCell(col, row, param); };
  // Runs as a callback of PrintGridReport and draws the chart as wide as the printed table;
  // ChartBelowTableExtent is passed along with it for the space below the table.
  auto chart = [this](TGridParam* grid, QPainter& canvas, int& x, int& y) {
    DrawChartBelowTable(Chart(), canvas, x, y, grid->Width);
  };
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, cell, chart, ChartBelowTableExtent(GridData));
  ChartTransition->update();
}

TFormTransitionOfTotal* GetFormTransitionOfTotal() {
  static QPointer<TFormTransitionOfTotal> page;
  if (!page) page = CreateChildPage<TFormTransitionOfTotal>();
  return page;
}
