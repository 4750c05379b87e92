/*
 * Fills a sheet of monthly shop figures, closes it with an average and a year total, and draws one
 * chosen row as a graph. A load clears the grid, reads slips, category counts, stock and time
 * cards of all shops into maps by shop and month, sums the page's shop range into month columns,
 * then adds the closing columns and redraws. Those last two steps parse the cell texts, so they
 * must follow the filling and depend on its number formats. The maps are reused until the month
 * range or the settings behind them change.
 */
#include "shopreports/vandry/VesmarAnalyzeForVandry1.h"

#include "analyses/data/VesmarReturnRateDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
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
#include <QSignalBlocker>
#include <QRadioButton>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <array>
#include <set>
#include <functional>
#include <map>
#include <tuple>

namespace {

// Figure rows below the heading, so the grid has 34 rows. Row numbers are written out in
// FillMonths and in the two row tests below, so inserting a row means shifting them there too.
constexpr int kVandryRows = 33;

// Index r - 1 holds the caption of grid row r: 客単価 at index 4 is row 5.
const char* const kVandryCaptions[kVandryRows] = {
    "総売上",         "技術売上",       "店販売上",       "総客数",       "客単価",         "ワンスタ平均人数",
    "ワンスタ平均売上", "動員新規数",     "紹介新規数",     "総新規数",     "新規再来率",     "再来固定率",
    "固定再来率",     "総再来率",       "パーマ数",       "カラー数",     "ストレート数",   "トリートメント数",
    "使用材料額",     "総新規率",       "パーマ比率",     "カラー比率",   "ストレート比率", "トリートメント比率",
    "使用材料比率",   "総売上前年比",   "技術売上前年比", "店販売上前年比", "総客数前年比",   "前年総売上",
    "前年技術売上",   "前年店販売上",   "前年総客数"};

using TVandryMonth = TFormAnalyzeForVandry1::TMonthSlips;
using TVandryStaffDay = TFormAnalyzeForVandry1::TStaffDay;

// Gives 202403 for March 2024, so the keys sort in time order.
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
  // Looked up with FindParam because a statement may lack the shop parameters; those in
  // BuildMonths do, pass 0, 0 and so read every shop.
  if (TParam* s = p.FindParam(QStringLiteral("STARTSHOPID"))) s->SetAsInteger(startShopID);
  if (TParam* e = p.FindParam(QStringLiteral("ENDSHOPID"))) e->SetAsInteger(endShopID);
  if (bind) bind(q);
  q.Open();
  for (; !q.Eof(); q.Next()) take(q);
}

int VandryInt(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsInteger(); }
Currency VandryCurrency(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsCurrency(); }

}  // namespace

// Rows 11 to 14 hold the return rates, 20 to 29 the shares and the comparisons with the year
// before. Their cells carry one decimal and a percent sign, and AddAverageColumns formats their
// averages the same way.
bool VandryPercentRow(int row) { return (row >= 11 && row <= 14) || (row >= 20 && row <= 29); }

// Rows that get a year total; the others, such as the spend per customer in row 5 or a rate, leave
// that cell empty. Row 6 is included although its cells have a decimal.
bool VandryTotalRow(int row) {
  return (row >= 1 && row <= 4) || row == 6 || (row >= 8 && row <= 10) || (row >= 15 && row <= 19) ||
         (row >= 30 && row <= 33);
}

// Rounds half away from zero in whole numbers: 7 / 2 becomes (14 + 2) / 4 = 4, 4 / 3 becomes (8 +
// 3) / 6 = 1, and -7 / 2 gives -4. The sign is taken off first because integer division cuts
// towards zero. A denominator of 0 or less gives 0.
qint64 VandryRoundedQuotient(qint64 numerator, qint64 denominator) {
  if (denominator <= 0) return 0;
  const qint64 half = (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
  return numerator < 0 ? -half : half;
}

// Turns a formatted cell back into a number: "1,234" gives 1234 and "45.6%" gives 45.6, not 0.456.
// A dash, an empty cell or other text gives 0, so callers cannot tell a missing figure from a
// zero.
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

  // The callback uses ComboGraphItem and ChartData, which are set below; that works because the
  // tab reports no change while it is being built.
  const TVandryGraphTab graph = AddVandryGraphTab(PageSub, [this] { ComboGraphItemChange(); });
  SheetGraph = graph.SheetGraph;
  PanelGraphTool = graph.PanelGraphTool;
  Label6 = graph.Label6;
  ComboGraphItem = graph.ComboGraphItem;
  RadioGraphType = graph.RadioGraphType;
  ChartData = graph.ChartData;
}

QChart* TFormAnalyzeForVandry1::Chart() const { return ChartData->chart(); }

// Indexed by grid column, where column 0 is the captions and stays false. The average and total
// columns lie past the end of the list and so answer false as well.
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

// The flag is set before the base handler runs, so that a load started from there already rebuilds
// the maps.
void TFormAnalyzeForVandry1::TransitionTermChanged() {
  FNeedsYearTables = true;
  TFormCustomTransition::TransitionTermChanged();
}

void TFormAnalyzeForVandry1::LoadTransitionData() {
  TAnalyzeSlowLoadWait wait(1.0);
  TAnalyzeWaitCursor cursor;
  // Emptied over the old size, so that no figure of an earlier, longer range is left behind in a
  // column.
  for (int c = 0; c < GridData->ColCount(); ++c)
    for (int r = 0; r < GridData->RowCount(); ++r) {
      GridData->SetCells(c, r, QString());
      GridData->SetObjects(c, r, nullptr);
    }
  GridData->SetRowCount(kVandryRows + 1);
  GridData->SetCells(0, 0, QString::number(YearOf(TransitionStartMonth)) + QStringLiteral("年"));
  for (int r = 1; r <= kVandryRows; ++r) GridData->SetCells(0, r, VandryCaption(kVandryCaptions[r - 1]));
  FMonthHasSlips.assign(1, false);
  // A start after the end runs no statement and leaves the maps and their flag alone. The month
  // list then has just its caption entry, from which DrawGraph sees that there are no months.
  if (StartOfTheMonth(TransitionStartMonth) > StartOfTheMonth(TransitionEndMonth)) {
    // Nothing to walk: the captions alone.
    GridData->SetColCount(2);
    FillGraphItems();
    return;
  }
  // The order counts: FillMonths sets the grid to the month columns, AddAverageColumns takes the
  // columns it finds as months and appends two, and the graph reads the finished cells.
  FillMonths();
  AddAverageColumns();
  FillGraphItems();
}

// The range's figures by shop and month, read once per range (and again when the settings
// they depend on change): the slips of the range and of the year before it, the slips with a
// line of each category set, the stock movements and the time cards of each shop's days.
void TFormAnalyzeForVandry1::BuildMonths(TDateTime first, TDateTime last) {
  TDModuleAnalyzeForVandry* dm = GetDModuleAnalyzeForVandry();
  const TOriginal_16Env& settings = Environment->Original_16;
  const QString categorySets[] = {settings.Category_Perm, settings.Category_Color, settings.Category_Straight,
                                  settings.Category_Treatment};
  // These settings are written into the statements below, so a change to one of them makes the
  // maps stale even when the range stays the same.
  const QString key = QStringList{categorySets[0], categorySets[1], categorySets[2], categorySets[3], settings.OmitStaffID}
                          .join(u'|');
  if (!FNeedsYearTables && key == FBuildKey) return;
  // Emptied first and set again at the end: if a statement throws in between, the empty key
  // matches no real one, which has at least four separators, and the next load reads again.
  FBuildKey.clear();
  FSlips.clear();
  FCategories.clear();
  FStocks.clear();
  FStaffDays.clear();
  const TDateTime end = EndOfTheDay(EndOfTheMonth(last));
  const auto bindRange = [&](TDateTime from) {
    return [from, end](TQuery& q) {
      q.ParamByName(QStringLiteral("START")).SetAsDateTime(from);
      q.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
    };
  };
  const QString ym = QStringLiteral("EXTRACT(YEAR FROM %1.\"Date\") AS Y, EXTRACT(MONTH FROM %1.\"Date\") AS M");
  const QString byShopMonth =
      QStringLiteral("GROUP BY %1.ShopID, EXTRACT(YEAR FROM %1.\"Date\"), EXTRACT(MONTH FROM %1.\"Date\")");
  const auto monthOf = [](TQuery& q) { return std::tuple{VandryInt(q, "ShopID"), VandryInt(q, "Y"), VandryInt(q, "M")}; };
  // Claims count in the amounts, not among the customers; an empty claim or shop-customer flag
  // counts as false.
  VandryReadRows(
      dm->QueryTotal,
      QStringLiteral("SELECT R.ShopID, %1, "
                     "SUM((CASE WHEN R.TechCount<>0 THEN 1 ELSE 0 END)*(CASE WHEN R.IsClaim=TRUE THEN 0 ELSE 1 END)) AS TechCnt, "
                     "SUM((CASE WHEN R.CustomerTypeID=1 THEN 1 ELSE 0 END)*(CASE WHEN R.IsShopCustomer=TRUE THEN 0 ELSE 1 END)"
                     "*(CASE WHEN R.IsClaim=TRUE THEN 0 ELSE 1 END)) AS NewCnt, "
                     "SUM(CASE WHEN R.IntroducedType<>0 THEN (CASE WHEN R.TechCount<>0 THEN 1 ELSE 0 END) ELSE 0 END) AS IntroCnt, "
                     "SUM(R.TechSalesWithoutTax) AS TechSales, SUM(R.ItemSalesWithoutTax) AS ItemSales, "
                     "SUM(R.TotalSalesWithoutTax) AS TotalSales FROM \"Slip_R.db\" R "
                     "WHERE R.\"Date\" BETWEEN :START AND :END %2")
          .arg(ym.arg(QStringLiteral("R")), byShopMonth.arg(QStringLiteral("R"))),
      0, 0, bindRange(IncMonth(first, -12)), [&](TQuery& q) {
        // The statement starts twelve months before the range, because rows 26 to 33 compare with
        // the same month of the year before: April to June 2024 reads from April 2023.
        TVandryMonth& m = FSlips[monthOf(q)];
        m.TechCnt = VandryInt(q, "TechCnt");
        m.NewCnt = VandryInt(q, "NewCnt");
        m.IntroCnt = VandryInt(q, "IntroCnt");
        m.TechSales = VandryCurrency(q, "TechSales");
        m.ItemSales = VandryCurrency(q, "ItemSales");
        m.TotalSales = VandryCurrency(q, "TotalSales");
      });
  // The slips with a line of each category set, in one pass over the lines; an empty set names
  // no category, so no slip counts for it. A slip is its shop and number, so the shops' counts
  // add up.
  QStringList counts;
  // Columns C0 to C3 follow the order of categorySets, on which rows 15 to 18 and 21 to 24 rely. A
  // slip with two colour lines counts once; one with a perm and a colour line counts once in each
  // set.
  for (const QString& set : categorySets)
    counts << QStringLiteral("COUNT(DISTINCT CASE WHEN %1 THEN T.SlipID END) AS C%2")
                  .arg(SheetIDCondition(QStringLiteral("T.CategoryID"), SheetIDList(set)))
                  .arg(counts.size());
  VandryReadRows(dm->QueryTech,
                 QStringLiteral("SELECT T.ShopID, %1, %2 FROM \"Slip_T.db\" T WHERE T.\"Date\" BETWEEN :START AND :END %3")
                     .arg(ym.arg(QStringLiteral("T")), counts.join(QStringLiteral(", ")), byShopMonth.arg(QStringLiteral("T"))),
                 0, 0, bindRange(first), [&](TQuery& q) {
                   std::array<int, 4>& c = FCategories[monthOf(q)];
                   for (int i = 0; i < 4; ++i) c[i] = q.FieldByName(QStringLiteral("C%1").arg(i)).AsInteger();
                 });
  // An empty IgnoreTotal is tested separately, since a comparison with NULL is never true and
  // would drop those movements.
  VandryReadRows(dm->QueryStock,
                 QStringLiteral("SELECT S.ShopID, %1, SUM(S.TotalOut) AS OutPrice FROM \"Stock.db\" S "
                                "WHERE S.\"Date\" BETWEEN :START AND :END AND (S.IgnoreTotal IS NULL OR S.IgnoreTotal=FALSE) "
                                "AND S.OutKind=0 %2")
                     .arg(ym.arg(QStringLiteral("S")), byShopMonth.arg(QStringLiteral("S"))),
                 0, 0, bindRange(first),
                 [&](TQuery& q) { FStocks[monthOf(q)] = VandryCurrency(q, "OutPrice"); });
  // Working staff members per day: the normal shift's time cards of each shop's day.
  VandryReadRows(dm->QueryStaff,
                 QStringLiteral("SELECT D.ShopID, D.\"Date\", COUNT(*) AS Cnt FROM \"D_Staff.db\" D "
                                "WHERE D.\"Date\" BETWEEN :START AND :END AND D.Shift=0 AND %1 GROUP BY D.ShopID, D.\"Date\"")
                     .arg(SheetIDCondition(QStringLiteral("D.StaffID"), SheetIDList(settings.OmitStaffID), true)),
                 0, 0, bindRange(first), [&](TQuery& q) {
                   // Days are kept apart instead of summed by month, so that FillMonths can count
                   // a day on which several shops worked just once.
                   const TDateTime day = DateOf(q.FieldByName(QStringLiteral("Date")).AsDateTime());
                   FStaffDays.push_back({VandryInt(q, "ShopID"), YearOf(day) * 100 + MonthOf(day), day, VandryInt(q, "Cnt")});
                 });
  FNeedsYearTables = false;
  FBuildKey = key;
}

void TFormAnalyzeForVandry1::FillMonths() {
  const TDateTime first = StartOfTheMonth(TransitionStartMonth);
  const TDateTime last = StartOfTheMonth(TransitionEndMonth);
  BuildMonths(first, last);
  const bool rates = VisitTypeList && !VisitTypeList->IsEmpty();
  const int back = Environment->Salary.DecMonthsForReturnRate;
  if (rates) {
    // The visits lie the set number of months before the columns, while the end date stays that of
    // the range: with 3 months, April to June takes the visits of January to March and hands over
    // the end of June.
    const TDateTime visitsFrom = IncMonth(first, -back), visitsTo = IncMonth(last, -back);
    const TDateTime end = EndOfTheDay(EndOfTheMonth(last));
    const int visitType = VisitTypeList->GetItem(0)->ID(), span = Environment->Salary.DaysOfReturnRate;
    FReturns.Update(visitsFrom, visitsTo, end, visitType, span);
  }

  // The shop range's sums of a month.
  const auto inRange = [&](int shop) { return shop >= StartShopID && shop <= EndShopID; };
  std::map<int, TVandryMonth> totals;
  // A month gets an entry here only if a shop of the range has slips in it; the lookups below take
  // the entry as the sign of a month with slips.
  for (const auto& [k, v] : FSlips) {
    const auto& [shop, year, month] = k;
    if (!inRange(shop)) continue;
    TVandryMonth& t = totals[VandryMonthKey(year, month)];
    t.TechCnt += v.TechCnt;
    t.NewCnt += v.NewCnt;
    t.IntroCnt += v.IntroCnt;
    t.TechSales += v.TechSales;
    t.ItemSales += v.ItemSales;
    t.TotalSales += v.TotalSales;
  }
  std::map<int, std::array<int, 4>> categoryCounts;
  for (const auto& [k, v] : FCategories) {
    if (!inRange(std::get<0>(k))) continue;
    std::array<int, 4>& c = categoryCounts.try_emplace(VandryMonthKey(std::get<1>(k), std::get<2>(k))).first->second;
    std::transform(c.begin(), c.end(), v.begin(), c.begin(), std::plus<>());
  }
  std::map<int, Currency> stocks;
  for (const auto& [k, v] : FStocks) {
    if (!inRange(std::get<0>(k))) continue;
    stocks[VandryMonthKey(std::get<1>(k), std::get<2>(k))] += v;
  }
  // Cards and days with cards by month.
  std::map<int, std::pair<int, std::set<TDateTime>>> cards;
  // Cards add up over the shops but a date counts once: 3 cards in one shop and 2 in another on
  // the same day make 5 cards on 1 day.
  for (const TVandryStaffDay& d : FStaffDays) {
    if (!inRange(d.ShopID)) continue;
    auto& c = cards[d.MonthKey];
    c.first += d.Cards;
    c.second.insert(d.Day);
  }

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
  // Converts a month's sum once and not slip by slip, from that month's tax type to the one the
  // page shows.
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

    // Both stay 0 in a month without slips, so if there are time cards rows 6 and 7 show a zero
    // there and not a dash.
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

      // Rows 26 to 33 stay empty when the month a year earlier has no slips. Its amounts are
      // converted with its own tax type and rate. The comparison is a plain ratio: 120 against 100
      // shows as 120.0%, not as 20 % growth.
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
    // Staff per day is cards over distinct days: 44 cards on 22 days give 2, and 90 customers then
    // make 45.0 in row 6.
    const auto card = cards.find(VandryMonthKey(y, m));
    if (card != cards.end() && !card->second.second.empty())
      staffCount = static_cast<double>(card->second.first) / static_cast<int>(card->second.second.size());
    set(6, staffCount > 0 ? FormatFloat(QStringLiteral(",0.0"), techCnt / staffCount) : QStringLiteral("-"));
    set(7, staffCount > 0 ? VandryYen(techSales / staffCount) : QStringLiteral("-"));

    const auto category = categoryCounts.find(VandryMonthKey(y, m));
    // The index i picks the category set: its count goes to row 15 + i, its share of the customers
    // to row 21 + i. With customers but no count, the first stays empty and the share reads 0.0%.
    for (int i = 0; i < 4; ++i) {
      const int count = category != categoryCounts.end() ? category->second[i] : 0;
      // A month with lines of other categories only shows no count for the set.
      if (count > 0) set(15 + i, VandryYen(count));
      set(21 + i, VandryShare(count, techCnt));
    }

    if (hasSlips) {
      int sy = 0, sm = 0;
      ShiftMonthForReturnRate(y, m, sy, sm);
      for (int type = 1; type <= 3; ++type) {
        const TSheetReturnCount r = rates ? FReturns.Of(StartShopID, EndShopID, sy, sm, type) : TSheetReturnCount{};
        set(10 + type, VandryShare(r.Returns, r.Visits));
      }
      // Type 0 fills row 14, the overall rate, from its own counts; it is not the mean of the
      // three rates above it.
      const TSheetReturnCount all = rates ? FReturns.Of(StartShopID, EndShopID, sy, sm, 0) : TSheetReturnCount{};
      set(14, VandryShare(all.Returns, all.Visits));
    }

    // Stands outside the slip test, so stock used in a month without slips still shows in row 19;
    // row 25 stays empty then, as there are no technique sales to divide by.
    const auto out = stocks.find(VandryMonthKey(y, m));
    if (out != stocks.end()) {
      const double outPrice = convert(out->second, monthTax(y, m));
      set(19, VandryYen(outPrice));
      if (techSales > 0) set(25, VandryPercent(outPrice / techSales * 100));
    }
  }
  // After the loop c is one past the last month's column, which is the column count: 12 months
  // give 13. This also cuts off columns left from a longer range.
  g->SetColCount(std::max(c, 2));
  g->SetDefaultColWidth(64);
  g->SetColWidths(0, 100);
}

// The shown values are summed in units of their last digit (tenths on the rows with one
// decimal), so that an average or a total that lies on a half rounds away from zero as every
// figure of the sheet does, and not as a binary sum of decimals happens to fall.
void TFormAnalyzeForVandry1::AddAverageColumns() {
  TStringGrid* g = GridData;
  const int n = g->ColCount();
  g->SetColCount(n + 2);
  g->SetCells(n, 0, QStringLiteral("平均"));
  g->SetCells(n + 1, 0, QStringLiteral("年計"));
  for (int r = 1; r < g->RowCount(); ++r) {
    // Row 6 is summed in tenths like the percentages: 12.3 and 11.2 make 235 units. Its average is
    // 235 / 20, shown as 12, and its total 235 / 10, shown as 24.
    const int scale = VandryPercentRow(r) || r == 6 ? 10 : 1;
    qint64 units = 0;
    int k = 0;
    for (int c = 1; c < n; ++c) {
      const double value = CellTextToValue(g->Cells(c, r));
      units += std::llround(value * scale);
      // A month counts in the divisor if it has slips or a value above 0: 100, a dash in a month
      // with slips and an empty cell in a month without give 100 / 2 = 50.
      if (value > 0 || MonthHasSlips(c)) ++k;
    }
    if (k == 0)
      g->SetCells(n, r, QStringLiteral("-"));
    else if (VandryPercentRow(r))
      g->SetCells(n, r, VandryPercent(VandryRoundedQuotient(units, k) / 10.0));
    else
      g->SetCells(n, r, VandryYen(static_cast<double>(VandryRoundedQuotient(units, qint64(k) * scale))));
    g->SetCells(n + 1, r, VandryTotalRow(r) ? VandryYen(static_cast<double>(VandryRoundedQuotient(units, scale))) : QString());
  }
}

void TFormAnalyzeForVandry1::FillGraphItems() {
  {
    // Clearing and adding move the current index, which would redraw from a half-filled list, so
    // the signals are held back and one drawing is made below. Each load thereby returns to the
    // first item.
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
  // The item's data is its grid row, so 0 can stand for no choice; the chart then stays empty.
  const int row = ComboGraphItem->currentIndex() >= 0 ? ComboGraphItem->currentData().toInt() : 0;
  if (row <= 0) return;
  chart->setTitle(GridData->Cells(0, row));
  // The month columns, without 平均 and 年計; a range without months has none.
  const int months = FMonthHasSlips.size() > 1 ? GridData->ColCount() - 3 : 0;
  QStringList labels;
  QList<qreal> values;
  for (int c = 1; c <= months; ++c) {
    labels << GridData->Cells(c, 0);
    // Dashes and empty cells are drawn as 0 and not left out, which keeps the values in step with
    // the labels.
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

// Uses the banding of the screen without its marked row, so the selection does not show in print.
// Column 0 keeps the alignment that param comes with.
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
  // The pointer turns null when the page is destroyed, so the next call makes a new page instead
  // of returning a dangling pointer.
  static QPointer<TFormAnalyzeForVandry1> page;
  if (!page) page = CreateChildPage<TFormAnalyzeForVandry1>();
  return page;
}
