#include "shopreports/vandry/VesmarAnalyzeForVandry1.h"

#include "analyses/base/VesmarAnalyzeBaseTools.h"
#include "analyses/base/VesmarCustomTermAnalyzeFm.h"
#include "analyses/data/VesmarReturnRateDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "shopreports/common/VesmarOriginalSheet.h"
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
#include <QSignalBlocker>
#include <QRadioButton>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

namespace {

constexpr int kVandryRows = 33;

const char* const kVandryCaptions[kVandryRows] = {
    "総売上",         "技術売上",       "店販売上",       "総客数",       "客単価",         "ワンスタ平均人数",
    "ワンスタ平均売上", "動員新規数",     "紹介新規数",     "総新規数",     "新規再来率",     "再来固定率",
    "固定再来率",     "総再来率",       "パーマ数",       "カラー数",     "ストレート数",   "トリートメント数",
    "使用材料額",     "総新規率",       "パーマ比率",     "カラー比率",   "ストレート比率", "トリートメント比率",
    "使用材料比率",   "総売上前年比",   "技術売上前年比", "店販売上前年比", "総客数前年比",   "前年総売上",
    "前年技術売上",   "前年店販売上",   "前年総客数"};

// One month of the slips table, amounts as stored.
struct TVandryMonth {
  int TechCnt = 0;
  int NewCnt = 0;
  int IntroCnt = 0;
  Currency TechSales, ItemSales, TotalSales;
};

struct TVandryStock {
  Currency OutPrice;
};

int VandryMonthKey(int year, int month) { return year * 100 + month; }

QString VandryYen(double value) { return FormatFloat(QStringLiteral(",0"), value); }
QString VandryPercent(double value) { return FormatFloat(QStringLiteral("0.0%"), value); }
// part / whole × 100, or "-" when whole is 0 or less.
QString VandryShare(double part, double whole) { return whole > 0 ? VandryPercent(part / whole * 100) : QStringLiteral("-"); }

QString VandryCaption(const char* text) { return QString::fromUtf8(text); }

// Runs the statement over the page's shop range and hands each row to take.
void VandryReadRows(TQuery& q, const QString& sql, int startShopID, int endShopID,
              const std::function<void(TQuery&)>& bind, const std::function<void(TQuery&)>& take) {
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  TParams& p = q.Params();
  if (TParam* s = p.FindParam(QStringLiteral("STARTSHOPID"))) s->SetAsInteger(startShopID);
  if (TParam* e = p.FindParam(QStringLiteral("ENDSHOPID"))) e->SetAsInteger(endShopID);
  if (bind) bind(q);
  q.Open();
  for (; !q.Eof(); q.Next()) take(q);
}

int VandryInt(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsInteger(); }
Currency VandryCurrency(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsCurrency(); }

}  // namespace

bool VandryPercentRow(int row) { return (row >= 11 && row <= 14) || (row >= 20 && row <= 29); }

bool VandryTotalRow(int row) {
  return (row >= 1 && row <= 4) || row == 6 || (row >= 8 && row <= 10) || (row >= 15 && row <= 19) ||
         (row >= 30 && row <= 33);
}

double CellTextToValue(const QString& text) {
  if (text == QStringLiteral("-")) return 0;
  QString plain = text;
  plain.remove(u'%').remove(u',');
  bool ok = false;
  const double value = plain.trimmed().toDouble(&ok);
  return ok ? value : 0;
}

TFormAnalyzeForVandry1::TFormAnalyzeForVandry1(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForVandry1"));
  SetCaption(QStringLiteral("年間集計"));
  auto* area = new QVBoxLayout(TransitionArea);
  area->setContentsMargins(0, 0, 0, 0);
  PageSub = new QTabWidget(TransitionArea);
  PageSub->setObjectName(QStringLiteral("PageSub"));
  area->addWidget(PageSub);

  SheetGrid = new QWidget(PageSub);
  SheetGrid->setObjectName(QStringLiteral("SheetGrid"));
  PageSub->addTab(SheetGrid, QStringLiteral("　一覧表　"));
  GridData = MakeSheetGrid(SheetGrid, "GridData");
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(12);
  GridData->setFont(font);
  GridData->SetRowCount(kVandryRows + 1);
  GridData->SetColCount(2);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(1);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  // Selecting a cell by the keyboard repaints only what the grid repaints itself.
  GridData->OnSelectCell = [](QObject*, int, int, bool&) {};
  GridData->OnTopLeftChanged = [this](QObject*) { GridData->InvalidateGrid(); };
  AttachSheetMouseSelection(GridData);

  const TVandryGraphTab graph = AddVandryGraphTab(PageSub, [this] { ComboGraphItemChange(); });
  SheetGraph = graph.SheetGraph;
  PanelGraphTool = graph.PanelGraphTool;
  Label6 = graph.Label6;
  ComboGraphItem = graph.ComboGraphItem;
  RadioGraphType = graph.RadioGraphType;
  ChartData = graph.ChartData;
}

QChart* TFormAnalyzeForVandry1::Chart() const { return ChartData->chart(); }

bool TFormAnalyzeForVandry1::MonthHasSlips(int col) const {
  return col >= 0 && col < static_cast<int>(FMonthHasSlips.size()) && FMonthHasSlips[col];
}

void TFormAnalyzeForVandry1::InitControls() {
  TFormCustomTransition::InitControls();
  ShowTransitionSheetOnly();
  PageSub->setCurrentWidget(SheetGrid);
}

void TFormAnalyzeForVandry1::UpdateTitle() {
  SetTitle(QStringLiteral("店舗成績 ") + AnalyzeMonthText(TransitionStartMonth) + QStringLiteral("～") +
           AnalyzeMonthText(TransitionEndMonth) + QStringLiteral("の") +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")) + u'[' + GetTaxTypeName(TaxType, 1) + u']');
}

// The work tables hold every shop: a shop change only reloads (the return-rate tables are
// rebuilt by every fill).
void TFormAnalyzeForVandry1::ShopChanged() { TFormCustomTransition::ShopChanged(); }

void TFormAnalyzeForVandry1::TransitionTermChanged() {
  FNeedsYearTables = true;
  TFormCustomTransition::TransitionTermChanged();
}

void TFormAnalyzeForVandry1::LoadTransitionData() {
  TAnalyzeSlowLoadWait wait(1.0);
  TAnalyzeWaitCursor cursor;
  for (int c = 0; c < GridData->ColCount(); ++c)
    for (int r = 0; r < GridData->RowCount(); ++r) {
      GridData->SetCells(c, r, QString());
      GridData->SetObjects(c, r, nullptr);
    }
  GridData->SetRowCount(kVandryRows + 1);
  GridData->SetCells(0, 0, QString::number(YearOf(TransitionStartMonth)) + QStringLiteral("年"));
  for (int r = 1; r <= kVandryRows; ++r) GridData->SetCells(0, r, VandryCaption(kVandryCaptions[r - 1]));
  FMonthHasSlips.assign(1, false);
  if (StartOfTheMonth(TransitionStartMonth) > StartOfTheMonth(TransitionEndMonth)) {
    // Nothing to walk: the captions alone.
    GridData->SetColCount(2);
    FillGraphItems();
    return;
  }
  FillMonths();
  AddAverageColumns();
  FillGraphItems();
}

void TFormAnalyzeForVandry1::FillMonths() {
  TDModuleAnalyzeForVandry* dm = GetDModuleAnalyzeForVandry();
  const TDateTime first = StartOfTheMonth(TransitionStartMonth);
  const TDateTime last = StartOfTheMonth(TransitionEndMonth);
  if (FNeedsYearTables) {
    dm->MakeShopYearTables(first, last);
    FNeedsYearTables = false;
  }
  const bool rates = VisitTypeList && !VisitTypeList->IsEmpty();
  if (rates)
    GetDModuleReturnRate()->MakeNextVisitTables(
        StartShopID, EndShopID, IncMonth(first, -Environment->Salary.DecMonthsForReturnRate),
        EndOfTheDay(EndOfTheMonth(last)), nullptr, VisitTypeList->GetItem(0));

  const QString slips = QStringLiteral("\"") + VandryWorkTableName(TVandrySheet::Year, TVandryWorkTable::Slips) + u'"';
  const QString lines =
      QStringLiteral("\"") + VandryWorkTableName(TVandrySheet::Year, TVandryWorkTable::TechLines) + u'"';
  const QString stock = QStringLiteral("\"") + VandryWorkTableName(TVandrySheet::Year, TVandryWorkTable::Stock) + u'"';

  std::map<int, TVandryMonth> totals;
  VandryReadRows(dm->QueryTotal,
           QStringLiteral("SELECT Y, M, SUM(Tech*NotClaim) AS TechCnt, SUM(New*NotShopCustomer*NotClaim) AS NewCnt, "
                          "SUM(CASE WHEN IntroducedType<>0 THEN Tech ELSE 0 END) AS IntroCnt, "
                          "SUM(TechSalesWithoutTax) AS TechSales, SUM(ItemSalesWithoutTax) AS ItemSales, "
                          "SUM(TotalSalesWithoutTax) AS TotalSales FROM %1 "
                          "WHERE ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID GROUP BY Y, M")
               .arg(slips),
           StartShopID, EndShopID, {}, [&](TQuery& q) {
             TVandryMonth& m = totals[VandryMonthKey(VandryInt(q, "Y"), VandryInt(q, "M"))];
             m.TechCnt = VandryInt(q, "TechCnt");
             m.NewCnt = VandryInt(q, "NewCnt");
             m.IntroCnt = VandryInt(q, "IntroCnt");
             m.TechSales = VandryCurrency(q, "TechSales");
             m.ItemSales = VandryCurrency(q, "ItemSales");
             m.TotalSales = VandryCurrency(q, "TotalSales");
           });
  // Visits and returns by (year, month, customer type).
  std::map<std::tuple<int, int, int>, int> visits, returns;
  if (rates) {
    VandryReadRows(dm->QueryReturn,
             QStringLiteral("SELECT R1.Y, R1.M, R1.CustomerTypeID, COUNT(R1.CustomerID) AS CNT "
                            "FROM \"~Ret_01.db\" R1, \"~Ret_02.db\" R2 "
                            "WHERE R1.ShopID=R2.ShopID AND R1.SlipID=R2.SlipID AND R1.VisitTypeID=R2.VisitTypeID "
                            "AND (R2.D-R1.\"Date\") BETWEEN 0 AND :SPAN "
                            "GROUP BY R1.Y, R1.M, R1.CustomerTypeID"),
             StartShopID, EndShopID,
             [](TQuery& q) { q.ParamByName(QStringLiteral("SPAN")).SetAsInteger(Environment->Salary.DaysOfReturnRate); },
             [&](TQuery& q) { returns[{VandryInt(q, "Y"), VandryInt(q, "M"), VandryInt(q, "CustomerTypeID")}] = VandryInt(q, "CNT"); });
    VandryReadRows(dm->QueryCustomerTypeCount,
             QStringLiteral("SELECT Y, M, CustomerTypeID, COUNT(SlipID) AS CNT FROM \"~Ret_01.db\" "
                            "GROUP BY Y, M, CustomerTypeID"),
             StartShopID, EndShopID, {},
             [&](TQuery& q) { visits[{VandryInt(q, "Y"), VandryInt(q, "M"), VandryInt(q, "CustomerTypeID")}] = VandryInt(q, "CNT"); });
  }
  std::map<int, TVandryStock> stocks;
  VandryReadRows(dm->QueryStock,
           QStringLiteral("SELECT Y, M, SUM(OutCount) AS OutCount, SUM(TotalOut) AS OutPrice FROM %1 "
                          "WHERE ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID GROUP BY Y, M")
               .arg(stock),
           StartShopID, EndShopID, {},
           [&](TQuery& q) { stocks[VandryMonthKey(VandryInt(q, "Y"), VandryInt(q, "M"))].OutPrice = VandryCurrency(q, "OutPrice"); });
  // The slips with a line of each category set (a slip is its shop and number), by month, in
  // one pass over the lines; an empty set names no category, so no slip counts for it.
  const TOriginal_16Env& settings = Environment->Original_16;
  const QString categorySets[] = {settings.Category_Perm, settings.Category_Color, settings.Category_Straight,
                                  settings.Category_Treatment};
  std::map<int, int> categoryCounts[4];
  QStringList counts;
  for (const QString& set : categorySets)
    counts << QStringLiteral("COUNT(DISTINCT CASE WHEN %1 THEN ShopID*10000000000+SlipID END) AS C%2")
                  .arg(SheetIDCondition(QStringLiteral("CategoryID"), SheetIDList(set)))
                  .arg(counts.size());
  VandryReadRows(dm->QueryTech,
                 QStringLiteral("SELECT Y, M, %1 FROM %2 WHERE ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID GROUP BY Y, M")
                     .arg(counts.join(QStringLiteral(", ")), lines),
                 StartShopID, EndShopID, {}, [&](TQuery& q) {
                   for (int i = 0; i < 4; ++i) {
                     const int count = q.FieldByName(QStringLiteral("C%1").arg(i)).AsInteger();
                     // A month with lines of other categories only has no row for the set.
                     if (count > 0) categoryCounts[i][VandryMonthKey(VandryInt(q, "Y"), VandryInt(q, "M"))] = count;
                   }
                 });
  const QString omit = SheetIDCondition(QStringLiteral("D.StaffID"), SheetIDList(settings.OmitStaffID), true);
  const QString staffSql = QStringLiteral(
                               "SELECT COUNT(*) AS Cnt, COUNT(DISTINCT D.\"Date\") AS Days FROM \"D_Staff.db\" D "
                               "WHERE D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END "
                               "AND D.Shift=0 AND %1")
                               .arg(omit);

  // The tax type and rate the month's slips were entered in, asked once a month.
  std::map<int, std::pair<uint8_t, double>> taxes;
  const auto monthTax = [&](int year, int month) {
    const auto found = taxes.find(VandryMonthKey(year, month));
    if (found != taxes.end()) return found->second;
    uint8_t type = 0;
    double rate = 0;
    const TDateTime day = EncodeDate(year, month, 1);
    LookUpPeriodTax(StartShopID, EndShopID, day, EndOfTheDay(EndOfTheMonth(day)), 0, type, rate);
    return taxes[VandryMonthKey(year, month)] = {type, rate};
  };
  const auto convert = [&](Currency amount, std::pair<uint8_t, double> tax) {
    return PriceForTaxMode(tax.first, TaxType, amount, tax.second).ToDouble();
  };

  TStringGrid* g = GridData;
  int c = 1;
  for (TDateTime month = first; month <= last; month = IncMonth(month, 1), ++c) {
    const int y = YearOf(month), m = MonthOf(month);
    if (g->ColCount() <= c) g->SetColCount(c + 1);
    FMonthHasSlips.resize(c + 1, false);
    g->SetCells(c, 0, QString::number(m) + QStringLiteral("月"));
    const auto set = [&](int row, const QString& text) { g->SetCells(c, row, text); };

    int techCnt = 0;
    double techSales = 0;
    const auto total = totals.find(VandryMonthKey(y, m));
    const bool hasSlips = total != totals.end();
    if (hasSlips) {
      FMonthHasSlips[c] = true;
      const TVandryMonth& t = total->second;
      const auto tax = monthTax(y, m);
      const double totalSales = convert(t.TotalSales, tax);
      techSales = convert(t.TechSales, tax);
      const double itemSales = convert(t.ItemSales, tax);
      techCnt = t.TechCnt;
      set(1, VandryYen(totalSales));
      set(2, VandryYen(techSales));
      set(3, VandryYen(itemSales));
      set(4, VandryYen(techCnt));
      set(5, techCnt > 0 ? VandryYen(techSales / techCnt) : QStringLiteral("-"));
      set(8, VandryYen(t.NewCnt - t.IntroCnt));
      set(9, VandryYen(t.IntroCnt));
      set(10, VandryYen(t.NewCnt));
      set(20, VandryShare(t.NewCnt, techCnt));

      const auto prior = totals.find(VandryMonthKey(y - 1, m));
      if (prior != totals.end()) {
        const TVandryMonth& p = prior->second;
        const auto priorTax = monthTax(y - 1, m);
        const double priorTotal = convert(p.TotalSales, priorTax);
        const double priorTech = convert(p.TechSales, priorTax);
        const double priorItem = convert(p.ItemSales, priorTax);
        set(26, VandryShare(totalSales, priorTotal));
        set(27, VandryShare(techSales, priorTech));
        set(28, VandryShare(itemSales, priorItem));
        set(29, VandryShare(techCnt, p.TechCnt));
        set(30, VandryYen(priorTotal));
        set(31, VandryYen(priorTech));
        set(32, VandryYen(priorItem));
        set(33, VandryYen(p.TechCnt));
      }
    }

    // Working staff members per day.
    double staffCount = 0;
    VandryReadRows(dm->QueryStaff, staffSql, StartShopID, EndShopID,
             [&](TQuery& q) {
               q.ParamByName(QStringLiteral("START")).SetAsDateTime(month);
               q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndOfTheDay(EndOfTheMonth(month)));
             },
             [&](TQuery& q) {
               const int days = VandryInt(q, "Days");
               staffCount = days > 0 ? static_cast<double>(VandryInt(q, "Cnt")) / days : 0;
             });
    set(6, staffCount > 0 ? FormatFloat(QStringLiteral(",0.0"), techCnt / staffCount) : QStringLiteral("-"));
    set(7, staffCount > 0 ? VandryYen(techSales / staffCount) : QStringLiteral("-"));

    for (int i = 0; i < 4; ++i) {
      const auto found = categoryCounts[i].find(VandryMonthKey(y, m));
      const int count = found != categoryCounts[i].end() ? found->second : 0;
      if (found != categoryCounts[i].end()) set(15 + i, VandryYen(count));
      set(21 + i, VandryShare(count, techCnt));
    }

    if (hasSlips) {
      int sy = 0, sm = 0;
      ShiftMonthForReturnRate(y, m, sy, sm);
      int allVisits = 0, allReturns = 0;
      for (int type = 1; type <= 3; ++type) {
        const auto v = visits.find({sy, sm, type});
        const auto r = returns.find({sy, sm, type});
        const int vc = v != visits.end() ? v->second : 0;
        const int rc = r != returns.end() ? r->second : 0;
        allVisits += vc;
        allReturns += rc;
        set(10 + type, VandryShare(rc, vc));
      }
      set(14, VandryShare(allReturns, allVisits));
    }

    const auto out = stocks.find(VandryMonthKey(y, m));
    if (out != stocks.end()) {
      const double outPrice = convert(out->second.OutPrice, monthTax(y, m));
      set(19, VandryYen(outPrice));
      if (techSales > 0) set(25, VandryPercent(outPrice / techSales * 100));
    }
  }
  g->SetColCount(std::max(c, 2));
  g->SetDefaultColWidth(64);
  g->SetColWidths(0, 100);
}

void TFormAnalyzeForVandry1::AddAverageColumns() {
  TStringGrid* g = GridData;
  const int n = g->ColCount();
  g->SetColCount(n + 2);
  g->SetCells(n, 0, QStringLiteral("平均"));
  g->SetCells(n + 1, 0, QStringLiteral("年計"));
  for (int r = 1; r < g->RowCount(); ++r) {
    double sum = 0;
    int k = 0;
    for (int c = 1; c < n; ++c) {
      const double value = CellTextToValue(g->Cells(c, r));
      sum += value;
      if (value > 0 || MonthHasSlips(c)) ++k;
    }
    if (k == 0)
      g->SetCells(n, r, QStringLiteral("-"));
    else
      g->SetCells(n, r, VandryPercentRow(r) ? VandryPercent(sum / k) : VandryYen(sum / k));
    g->SetCells(n + 1, r, VandryTotalRow(r) ? VandryYen(sum) : QString());
  }
}

void TFormAnalyzeForVandry1::FillGraphItems() {
  {
    const QSignalBlocker block(ComboGraphItem);
    ComboGraphItem->clear();
    for (int r = 1; r < GridData->RowCount(); ++r) ComboGraphItem->addItem(GridData->Cells(0, r), r);
    if (ComboGraphItem->count() > 0) ComboGraphItem->setCurrentIndex(0);
  }
  if (ComboGraphItem->count() > 0) DrawGraph();
}

void TFormAnalyzeForVandry1::DrawGraph() {
  QChart* chart = Chart();
  ClearVandryGraph(chart);
  const int row = ComboGraphItem->currentIndex() >= 0 ? ComboGraphItem->currentData().toInt() : 0;
  if (row <= 0) return;
  chart->setTitle(GridData->Cells(0, row));
  // The month columns, without 平均 and 年計; a range without months has none.
  const int months = FMonthHasSlips.size() > 1 ? GridData->ColCount() - 3 : 0;
  QStringList labels;
  QList<qreal> values;
  for (int c = 1; c <= months; ++c) {
    labels << GridData->Cells(c, 0);
    values << CellTextToValue(GridData->Cells(c, row));
  }
  DrawVandryGraph(chart, labels, values, RadioGraphType->ItemIndex() != 0, GridData->Cells(0, row));
}

void TFormAnalyzeForVandry1::ComboGraphItemChange() { DrawGraph(); }

void TFormAnalyzeForVandry1::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const bool selected = row >= 1 && row == GridData->Row();
  TColor background = clWhite;
  int alignment = 2;
  if (row == 0) {
    background = clSheetTitle;
    alignment = 1;
  } else if (col == 0) {
    background = selected ? clSheetSelected : (row % 2 == 0 ? clSheetNameCol : clSheetFirstCol);
    alignment = 0;
  } else {
    background = selected ? clSheetSelected : (row % 2 == 0 ? clSheetBand : clWhite);
  }
  DrawSheetCell(canvas, rect, GridData->Cells(col, row), background, alignment);
}

void TFormAnalyzeForVandry1::GetPrintCellParam(TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
  if (row == 0) {
    param.Color = clSheetTitle;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = row % 2 == 0 ? clSheetNameCol : clSheetFirstCol;
  } else {
    if (row % 2 == 0) param.Color = clSheetBand;
    param.HorzAlign = 2;
  }
}

void TFormAnalyzeForVandry1::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  PrintGridReport(&Sender->Printer().Printer(), Param, Title(), GridData, GetPrintCellParam);
}

void TFormAnalyzeForVandry1::ExportCSV(const QString& fileName) {
  if (ExportGridToCsv(GridData, fileName) != 0) ShowCsvWriteError(fileName);
}

TFormAnalyzeForVandry1* GetFormAnalyzeForVandry1() {
  static QPointer<TFormAnalyzeForVandry1> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForVandry1>();
  return page;
}
