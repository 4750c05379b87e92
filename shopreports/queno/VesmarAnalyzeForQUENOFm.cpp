/*
 * Shows a monthly shop result table that sets each month of the chosen range beside the same month
 * a year earlier. LoadTransitionData has BuildMonths read the figures per shop into caches, then
 * lays out the captions and lets FillMonths add up the shops in range, convert the tax and write
 * the cells as text. The caches hold every shop, so another shop or tax display needs no new read
 * of the slips; a new range or category setting does. Drawing, printing and CSV export work from
 * the finished grid text. Row numbers are fixed and shared by the caption table, BlockStartRows
 * and FillMonths.
 */
#include "shopreports/queno/VesmarAnalyzeForQUENOFm.h"

#include "analyses/data/VesmarReturnRateDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "shopreports/queno/VesmarAnalyzeForQUENODm.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace {

// Sizes both the caption table and the grid, so the two have the same number of rows.
constexpr int kQuenoRows = 37;
// The days within which a later visit counts as the three-month return.
constexpr int kQuenoReturnSpan = 90;

// Column 1 of a row: a fixed caption, or the year of last year's or this year's month.
enum class TQuenoYearCaption { Fixed, Last, This };
// Block goes into column 0 and is empty on the later rows of a block. Caption is shown in column 1
// only when Year is Fixed; otherwise the year replaces it.
struct TQuenoRowCaption {
  const char* Block;
  TQuenoYearCaption Year;
  const char* Caption;
};
// The position in this table is the grid row that FillMonths writes to by number, for example 3
// for "昨対" and 14 for "3ヶ月再来". Adding or moving an entry means changing those numbers,
// BlockStartRows and kQuenoRows with it.
const TQuenoRowCaption kQuenoCaptions[kQuenoRows] = {
    {"", TQuenoYearCaption::Fixed, "年"},
    {"売上", TQuenoYearCaption::Last, ""},      {"", TQuenoYearCaption::This, ""},
    {"", TQuenoYearCaption::Fixed, "昨対"},     {"", TQuenoYearCaption::Fixed, "目標"},
    {"", TQuenoYearCaption::Fixed, "率"},       {"店販", TQuenoYearCaption::Last, ""},
    {"", TQuenoYearCaption::This, ""},          {"総売上", TQuenoYearCaption::Last, ""},
    {"", TQuenoYearCaption::This, ""},          {"動員", TQuenoYearCaption::Last, ""},
    {"", TQuenoYearCaption::This, ""},          {"新客", TQuenoYearCaption::Last, ""},
    {"", TQuenoYearCaption::This, ""},          {"3ヶ月再来", TQuenoYearCaption::Fixed, ""},
    {"リーフ新客", TQuenoYearCaption::Last, ""}, {"", TQuenoYearCaption::This, ""},
    {"配布", TQuenoYearCaption::Last, ""},      {"", TQuenoYearCaption::This, ""},
    {"客単価", TQuenoYearCaption::Last, ""},    {"", TQuenoYearCaption::This, ""},
    {"パーマ", TQuenoYearCaption::Last, ""},    {"", TQuenoYearCaption::This, ""},
    {"カラー", TQuenoYearCaption::Last, ""},    {"", TQuenoYearCaption::This, ""},
    {"SP", TQuenoYearCaption::Last, ""},        {"", TQuenoYearCaption::This, ""},
    {"ノビコ", TQuenoYearCaption::Last, ""},    {"", TQuenoYearCaption::This, ""},
    {"ｴｸｽﾃﾝｼｮﾝ", TQuenoYearCaption::Last, ""},  {"", TQuenoYearCaption::This, ""},
    {"スタッフ数", TQuenoYearCaption::Last, ""}, {"", TQuenoYearCaption::This, ""},
    {"一人売上", TQuenoYearCaption::Last, ""},  {"", TQuenoYearCaption::This, ""},
    {"一人動員", TQuenoYearCaption::Last, ""},  {"", TQuenoYearCaption::This, ""}};

// One month's figures of the totals query, as stored (not yet converted).
using TQuenoTotals = TFormAnalyzeForQUENO::TTotals;
using TStaffDay = TFormAnalyzeForQUENO::TStaffDay;
using TQuenoMonth = std::pair<int, int>;             // year, month
using TQuenoCategory = std::tuple<int, int, int>;    // year, month, category

// Used for counts as well as amounts: whole numbers with thousands separators and no currency
// sign.
QString QuenoYen(double value) { return FormatFloat(QStringLiteral(",0"), value); }
// The part is multiplied by 100 here because the percent sign in the format is only text: 45 of 60
// gives "75.0%". The callers check that whole is above zero first.
QString QuenoPercent(double part, double whole) { return FormatFloat(QStringLiteral("0.0%"), part / whole * 100); }
int QuenoInt(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsInteger(); }
Currency QuenoCurrency(TQuery& q, const char* field) { return q.FieldByName(QString::fromLatin1(field)).AsCurrency(); }

// The era year of the date by the core's eras (the Western year before the first era).
int QuenoEraYear(TDateTime date) { return GetEraYear(GetEraOfDate(date), date); }

// Runs one SELECT and hands each row to take. The parameters are bound after the text is set,
// since they come from that text, and bind may be empty for a query without any. An error passes
// to the caller, possibly after some rows were taken.
void QuenoReadRows(TQuery& q, const QString& sql, const std::function<void(TQuery&)>& bind,
                   const std::function<void(TQuery&)>& take) {
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(sql);
  if (bind) bind(q);
  q.Open();
  for (; !q.Eof(); q.Next()) take(q);
}

}  // namespace

TFormAnalyzeForQUENO::TFormAnalyzeForQUENO(QWidget* parent) : TFormCustomTransition(parent) {
  setObjectName(QStringLiteral("FormAnalyzeForQUENO"));
  SetCaption(QStringLiteral("集計表"));
  GridData = MakeSheetGrid(TransitionArea, "GridData");
  QFont font(QStringLiteral("ＭＳ ゴシック"));
  font.setPixelSize(12);
  GridData->setFont(font);
  GridData->SetRowCount(kQuenoRows);
  // Two caption columns plus one for figures, the least the sheet ever has; loading widens it to
  // the number of months.
  GridData->SetColCount(3);
  GridData->SetFixedRows(1);
  GridData->SetFixedCols(2);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    GridDataDrawCell(canvas, col, row, rect);
  };
  GridData->OnSelectCell = [this](QObject*, int col, int row, bool& canSelect) {
    GridDataSelectCell(col, row, canSelect);
  };
  GridData->OnTopLeftChanged = [this](QObject*) { GridDataTopLeftChanged(); };
  AttachSheetMouseSelection(GridData);
}

// True for the first row of each block, which is each row with a non-empty Block in
// kQuenoCaptions. Screen and print use it to place the coloured bands and to join the caption
// cells below a block's first row.
bool TFormAnalyzeForQUENO::BlockStartRows(int row) {
  switch (row) {
    case 1: case 6: case 8: case 10: case 12: case 14: case 15: case 17: case 19:
    case 21: case 23: case 25: case 27: case 29: case 31: case 33: case 35:
      return true;
    default:
      return false;
  }
}

void TFormAnalyzeForQUENO::InitControls() {
  TFormCustomTransition::InitControls();
  ShowTransitionSheetOnly();
}

void TFormAnalyzeForQUENO::UpdateTitle() {
  // A null Shop stands for all shops, as it does in GetMonthTarget.
  SetTitle(QStringLiteral("店舗成績 ") + AnalyzeMonthText(TransitionStartMonth) + QStringLiteral("～") +
           AnalyzeMonthText(TransitionEndMonth) + QStringLiteral("の") +
           (Shop ? Shop->GetCaption() : QStringLiteral("全店合計")) + QStringLiteral("[") + GetTaxTypeName(TaxType, 1) +
           QStringLiteral("]"));
}

// The range's build holds every shop: a shop change only reloads (the return counts are read
// again when the database changed).
void TFormAnalyzeForQUENO::ShopChanged() { TFormCustomTransition::ShopChanged(); }

void TFormAnalyzeForQUENO::TransitionTermChanged() {
  // Set before the base class is called, so that a load started from there already reads the new
  // range.
  FNeedsPreTables = true;
  TFormCustomTransition::TransitionTermChanged();
}

// Gives the month whose visits are judged for returns in the column of the given month. With 3
// months back, February 2024 gives November 2023. BuildMonths shifts its visit range by the same
// setting, so the months asked for here lie inside the range it loaded.
void TFormAnalyzeForQUENO::ShiftMonthForReturnRate(int year, int month, int& outYear, int& outMonth) {
  const int back = Environment ? Environment->Original_15.DecMonthsForReturnRate : 3;
  const TDateTime shifted = IncMonth(EncodeDate(year, month, 1), -back);
  outYear = YearOf(shifted);
  outMonth = MonthOf(shifted);
}

// Adds up the month's technique sales target for the one selected shop, or for each shop of
// ShopList when none is selected; with neither the result is 0. The score object is lent by the
// caller and reused from month to month.
double TFormAnalyzeForQUENO::GetMonthTarget(int year, int month, TVesmarScore* score) {
  // A target stored without its tax takes the tax the score object started with, never that
  // of the shop read before it.
  const uint8_t startType = score->TaxType;
  const double startRate = score->TaxRate;
  QList<int> shops;
  if (Shop)
    shops << Shop->ID();
  else if (ShopList)
    for (int i = 0; i < ShopList->Count(); ++i) shops << ShopList->GetItem(i)->ID();
  TDModuleMonthly* monthly = GetDModuleMonthly();
  double target = 0;
  for (int shopID : shops) {
    score->TaxType = startType;
    score->TaxRate = startRate;
    monthly->LoadTarget(shopID, year, month, score);
    // Converted per shop before adding, because the tax type and rate in the score can differ from
    // one target to the next.
    target += PriceForTaxMode(score->TaxType, TaxType, score->GetCurrency(QStringLiteral("技術売上")), score->TaxRate)
                  .ToDouble();
  }
  // Puts the starting tax back so that the next month's call begins from the same values and not
  // from those of the last shop read here.
  score->TaxType = startType;
  score->TaxRate = startRate;
  return target;
}

void TFormAnalyzeForQUENO::LoadTransitionData() {
  TAnalyzeSlowLoadWait wait(1.0);
  TAnalyzeWaitCursor cursor;
  const TDateTime first = StartOfTheMonth(TransitionStartMonth);
  const TDateTime last = StartOfTheMonth(TransitionEndMonth);
  // With the start month after the end month nothing is read or filled: the sheet keeps its
  // captions and one blank column.
  const bool inverted = first > last;
  // The builds come first, so that one that fails leaves the grid as it was.
  if (!inverted) BuildMonths(first, last);
  TStringGrid* g = GridData;
  // Clears the whole grid at its present size, because FillMonths skips cells that have no figure
  // and an old value would otherwise stay there.
  for (int c = 0; c < g->ColCount(); ++c)
    for (int r = 0; r < g->RowCount(); ++r) {
      g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  g->SetRowCount(kQuenoRows);
  g->SetFixedRows(1);
  // Both year captions come from the first month of the range, also when the range runs on into
  // the next calendar year.
  const QString lastYear = QString::number(QuenoEraYear(IncMonth(first, -12)));
  const QString thisYear = QString::number(QuenoEraYear(first));
  for (int r = 0; r < kQuenoRows; ++r) {
    const TQuenoRowCaption& caption = kQuenoCaptions[r];
    g->SetCells(0, r, QString::fromUtf8(caption.Block));
    g->SetCells(1, r, caption.Year == TQuenoYearCaption::Last   ? lastYear
                      : caption.Year == TQuenoYearCaption::This ? thisYear
                                                                : QString::fromUtf8(caption.Caption));
  }
  int months = 0;
  // Counts both end months: November 2023 to February 2024 is 12 + 2 - 11 + 1 = 4.
  if (!inverted) months = (YearOf(last) - YearOf(first)) * 12 + MonthOf(last) - MonthOf(first) + 1;
  // The grid only grows here, so that the cells exist before FillMonths writes to them. Surplus
  // columns go after the fill, where the minimum of 3 keeps one column beside the two fixed ones.
  if (g->ColCount() < months + 2) g->SetColCount(months + 2);
  if (!inverted) FillMonths();
  g->SetColCount(std::max(months + 2, 3));
  g->SetFixedCols(2);
}

// The slips that are no claim, the technique lines of the three categories and the time
// cards of the range and the year before it, by shop and month (the cards by shop and day),
// read when the range or a category setting changes; the return counts when the database
// changed. A category counts its slips by shop and number, so the shops' counts add up.
void TFormAnalyzeForQUENO::BuildMonths(TDateTime first, TDateTime last) {
  TDModuleQUENO* dm = GetDModuleQUENO();
  const int categories[3] = {Environment->Original_15.CategoryID_Perm, Environment->Original_15.CategoryID_Color,
                             Environment->Original_15.CategoryID_Straight};
  // The category IDs are part of the key because the technique query filters by them: cached
  // counts are of no use once a setting names another category.
  const QString key = QStringLiteral("%1|%2|%3").arg(categories[0]).arg(categories[1]).arg(categories[2]);
  const auto bindRange = [&](TQuery& q) {
    // Starts twelve months early for the comparison rows: April to June 2024 reads from 1 April
    // 2023 to the end of 30 June 2024.
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(StartOfTheMonth(IncMonth(first, -12)));
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndOfTheDay(EndOfTheMonth(last)));
  };
  if (FNeedsPreTables || key != FBuildKey) {
    // Emptied before the caches are touched. If one of the reads below fails, the empty key
    // matches no real key, which has at least its two separators, so the next load builds again
    // instead of using half-filled caches.
    FBuildKey.clear();
    FTotals.clear();
    FTech.clear();
    FStaffDays.clear();
    // The two CASE factors of NewCount multiply to 1 only for a slip of customer type 1 that is
    // not marked as a shop customer; an empty mark counts as not marked. TechCount counts slips
    // with technique lines, not the lines.
    QuenoReadRows(
        dm->QueryTotal,
        QStringLiteral(
            "SELECT R.ShopID, EXTRACT(YEAR FROM R.\"Date\") AS Y, EXTRACT(MONTH FROM R.\"Date\") AS M, "
            "SUM(CASE WHEN R.TechCount<>0 THEN 1 ELSE 0 END) AS TechCount, "
            "SUM(CASE WHEN R.CustomerTypeID=1 THEN 1 ELSE 0 END*CASE WHEN R.IsShopCustomer=TRUE THEN 0 ELSE 1 END) AS NewCount, "
            "SUM(R.TechSalesWithoutTax) AS TechSales, SUM(R.ItemSalesWithoutTax) AS ItemSales, "
            "SUM(R.TotalSalesWithoutTax) AS TotalSales FROM \"Slip_R.db\" R "
            "WHERE R.\"Date\" BETWEEN :START AND :END AND (R.IsClaim IS NULL OR R.IsClaim=FALSE) "
            "GROUP BY R.ShopID, EXTRACT(YEAR FROM R.\"Date\"), EXTRACT(MONTH FROM R.\"Date\")"),
        bindRange, [&](TQuery& r) {
          // The query groups by the same three values as this key, so each row fills its own entry
          // and plain assignment is enough.
          TQuenoTotals& t = FTotals[{QuenoInt(r, "ShopID"), QuenoInt(r, "Y"), QuenoInt(r, "M")}];
          t.TechCount = QuenoInt(r, "TechCount");
          t.NewCount = QuenoInt(r, "NewCount");
          t.TechSales = QuenoCurrency(r, "TechSales");
          t.ItemSales = QuenoCurrency(r, "ItemSales");
          t.TotalSales = QuenoCurrency(r, "TotalSales");
        });
    // Slips are counted once per category: two lines of one category on a slip add 1, while lines
    // of two categories add 1 to each.
    QuenoReadRows(dm->QueryTech,
                  QStringLiteral("SELECT T.ShopID, EXTRACT(YEAR FROM T.\"Date\") AS Y, EXTRACT(MONTH FROM T.\"Date\") AS M, "
                                 "T.CategoryID, COUNT(DISTINCT T.SlipID) AS CNT FROM \"Slip_T.db\" T "
                                 "WHERE T.\"Date\" BETWEEN :START AND :END AND T.CategoryID IN (%1, %2, %3) "
                                 "GROUP BY T.ShopID, EXTRACT(YEAR FROM T.\"Date\"), EXTRACT(MONTH FROM T.\"Date\"), T.CategoryID")
                      .arg(categories[0])
                      .arg(categories[1])
                      .arg(categories[2]),
                  bindRange, [&](TQuery& r) {
                    FTech[{QuenoInt(r, "ShopID"), QuenoInt(r, "Y"), QuenoInt(r, "M"), QuenoInt(r, "CategoryID")}] =
                        QuenoInt(r, "CNT");
                  });
    QuenoReadRows(dm->QueryStaff,
                  QStringLiteral("SELECT D.ShopID, D.\"Date\", COUNT(D.StaffID) AS N FROM \"D_Staff.db\" D "
                                 "WHERE D.\"Date\" BETWEEN :START AND :END AND D.Shift=0 GROUP BY D.ShopID, D.\"Date\""),
                  bindRange, [&](TQuery& r) {
                    // The time is dropped so that cards of one day fall on one day value when
                    // FillMonths counts the days. The month key is year times 100 plus month, so
                    // March 2024 becomes 202403.
                    const TDateTime day = DateOf(r.FieldByName(QStringLiteral("Date")).AsDateTime());
                    FStaffDays.push_back({QuenoInt(r, "ShopID"), YearOf(day) * 100 + MonthOf(day), day, QuenoInt(r, "N")});
                  });
    // Marked as built only after the three reads have succeeded.
    FNeedsPreTables = false;
    FBuildKey = key;
  }
  // Outside the block above, so the return counts are brought up to date on each load, even when
  // the other caches are kept. Without a visit type there is nothing to ask for, and FillMonths
  // tests the same condition.
  if (VisitTypeList && !VisitTypeList->IsEmpty()) {
    const int back = Environment->Original_15.DecMonthsForReturnRate;
    // Visits are taken from the shifted months, but returns are looked for up to the end of the
    // unshifted range. With 3 months back, a sheet for April to June takes the visits of January
    // to March and watches until the end of June.
    const TDateTime visitsFrom = IncMonth(first, -back), visitsTo = IncMonth(last, -back);
    const TDateTime end = EndOfTheDay(EndOfTheMonth(last));
    const int visitType = VisitTypeList->GetItem(0)->ID();
    FReturns.Update(visitsFrom, visitsTo, end, visitType, kQuenoReturnSpan);
  }
}

// Turns the cached figures into cell text. It first adds up the shops from StartShopID to
// EndShopID by month, then writes one column per month. The columns must exist and be cleared
// beforehand, as cells without a figure are left untouched.
void TFormAnalyzeForQUENO::FillMonths() {
  const TDateTime first = StartOfTheMonth(TransitionStartMonth);
  const TDateTime last = StartOfTheMonth(TransitionEndMonth);
  const bool rates = VisitTypeList && !VisitTypeList->IsEmpty();
  const auto inRange = [&](int shop) { return shop >= StartShopID && shop <= EndShopID; };
  std::map<TQuenoMonth, TQuenoTotals> totals;
  for (const auto& [k, v] : FTotals) {
    if (!inRange(std::get<0>(k))) continue;
    TQuenoTotals& t = totals[{std::get<1>(k), std::get<2>(k)}];
    t.TechCount += v.TechCount;
    t.NewCount += v.NewCount;
    t.TechSales += v.TechSales;
    t.ItemSales += v.ItemSales;
    t.TotalSales += v.TotalSales;
  }
  std::map<TQuenoCategory, int> tech;
  for (const auto& [k, v] : FTech) {
    const auto& [shop, y, m, category] = k;
    if (inRange(shop)) tech[{y, m, category}] += v;
  }
  // The staff on duty of a month: the time cards of the normal shift per day that has any,
  // truncated to a whole number; 0 for a month without them.
  std::map<int, std::pair<int, std::set<TDateTime>>> cards;
  // The pair holds the sum of cards and the set of distinct days. Two shops with 3 cards each on
  // the same day give 6 cards for one day, so the result is the staff of the shops together.
  for (const TStaffDay& d : FStaffDays) {
    if (!inRange(d.ShopID)) continue;
    auto& c = cards[d.MonthKey];
    c.first += d.Cards;
    c.second.insert(d.Day);
  }
  const auto staffCount = [&](TDateTime month) {
    const auto c = cards.find(YearOf(month) * 100 + MonthOf(month));
    if (c == cards.end() || c->second.second.empty()) return 0;
    // Integer division cuts the average: 45 cards over 10 days give 4. The per-head rows divide by
    // this whole number, not by 4.5.
    return c->second.first / static_cast<int>(c->second.second.size());
  };

  // One score object serves all months; GetMonthTarget restores its tax after each call.
  std::unique_ptr<TVesmarScore> score = TVesmarScore::NewForOwner(sotShop);
  const int categories[3] = {Environment->Original_15.CategoryID_Perm, Environment->Original_15.CategoryID_Color,
                             Environment->Original_15.CategoryID_Straight};

  TStringGrid* g = GridData;
  int c = 2;
  // Month and column advance together, starting at column 2 behind the two caption columns.
  // Starting from the first of a month keeps the step free of day clipping.
  for (TDateTime month = first; month <= last; month = IncMonth(month, 1), ++c) {
    const int y = YearOf(month), m = MonthOf(month);
    const auto set = [&](int row, const QString& text) { g->SetCells(c, row, text); };
    set(0, QString::number(m) + QStringLiteral("月"));

    // Of a pair of rows the first shows last year's month, the second this year's.
    struct TYearFigures {
      bool Found = false;
      TQuenoTotals Totals;
      double TechSales = 0, ItemSales = 0, TotalSales = 0;
      int Staff = 0;
    } years[2];
    for (int k = 0; k < 2; ++k) {
      const TDateTime day = IncMonth(month, k == 0 ? -12 : 0);
      TYearFigures& f = years[k];
      // Going back twelve months changes the year but not the month, so m fits both years.
      const auto found = totals.find({YearOf(day), m});
      uint8_t taxType = 0;
      double taxRate = 0;
      // Looked up separately for each of the two months, since the tax type and rate of the stored
      // amounts may differ between the years.
      LookUpPeriodTax(StartShopID, EndShopID, day, EndOfTheDay(EndOfTheMonth(day)), 0, taxType, taxRate);
      if (found != totals.end()) {
        f.Found = true;
        f.Totals = found->second;
        // Applied to the month's sum over the shops, not to single slips, so any rounding happens
        // once per total.
        const auto convert = [&](Currency a) { return PriceForTaxMode(taxType, TaxType, a, taxRate).ToDouble(); };
        f.TechSales = convert(f.Totals.TechSales);
        f.ItemSales = convert(f.Totals.ItemSales);
        f.TotalSales = convert(f.Totals.TotalSales);
      }
      // Set outside the test for totals: a month with time cards but no slips still shows its
      // staff.
      f.Staff = staffCount(day);
    }
    const TYearFigures& ly = years[0];
    const TYearFigures& ty = years[1];

    for (int k = 0; k < 2; ++k) {
      const TYearFigures& f = years[k];
      // The offset within a pair of rows: technique sales go to row 1 for last year and row 2 for
      // this year, total sales to rows 8 and 9.
      const int row = k;  // 0 last year, 1 this year
      if (f.Found) {
        set(1 + row, QuenoYen(f.TechSales));
        set(6 + row, QuenoYen(f.ItemSales));
        set(8 + row, QuenoYen(f.TotalSales));
        set(10 + row, QuenoYen(f.Totals.TechCount));
        set(12 + row, QuenoYen(f.Totals.NewCount));
        // The slip count is the divisor of the average and of the category shares, so those cells
        // stay blank when it is 0.
        if (f.Totals.TechCount > 0) {
          set(19 + row, QuenoYen(f.TechSales / f.Totals.TechCount));
          const int shopYear = k == 0 ? y - 1 : y;
          for (int i = 0; i < 3; ++i) {
            // The categories take rows 21, 23 and 25 plus the offset, so the second category of
            // this year lands in row 24. With 12 of 80 slips the cell reads "12(15.0%)"; a
            // category without slips leaves it blank.
            const auto cnt = tech.find({shopYear, m, categories[i]});
            if (cnt == tech.end()) continue;
            set(21 + 2 * i + row, QuenoYen(cnt->second) + QStringLiteral("(") +
                                      QuenoPercent(cnt->second, f.Totals.TechCount) + QStringLiteral(")"));
          }
        }
      }
      set(31 + row, QuenoYen(f.Staff));
      // Skipped without staff to avoid dividing by zero. The slip count is made a double first, so
      // that 251 slips for 4 people are rounded from 62.75 and not cut to 62 beforehand.
      if (f.Staff > 0) {
        set(33 + row, QuenoYen(f.TechSales / f.Staff));
        set(35 + row, QuenoYen(double(f.Totals.TechCount) / f.Staff));
      }
    }
    set(3, ly.TechSales > 0 ? QuenoPercent(ty.TechSales, ly.TechSales) : QStringLiteral("-"));
    // The target is already in the tax display, like the converted sales it is compared with.
    const double target = GetMonthTarget(y, m, score.get());
    set(4, QuenoYen(target));
    // Row 5 stays blank without a target, whereas rows 3 and 14 show "-" when they have nothing to
    // divide by. Sales of 900,000 against a target of 1,200,000 give "75.0%".
    if (target > 0) set(5, QuenoPercent(ty.TechSales, target));

    int sy = 0, sm = 0;
    ShiftMonthForReturnRate(y, m, sy, sm);
    // Asks for the shifted month, so with 3 months back the April column shows how many of
    // January's visits led to a return.
    const TSheetReturnCount returned = rates ? FReturns.Of(StartShopID, EndShopID, sy, sm, -1) : TSheetReturnCount{};
    const int vc = returned.Visits, rc = returned.Returns;
    set(14, vc > 0 ? QuenoPercent(rc, vc) : QStringLiteral("-"));
  }
}

// Picks colour and alignment by area: month header, caption columns, figures. The selected row is
// highlighted across its full width, except in the header.
void TFormAnalyzeForQUENO::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const bool current = row > 0 && row == GridData->Row();
  const bool block = BlockStartRows(row);
  QRect fill = rect;
  TColor background = clWhite;
  int alignment = 2;
  if (row == 0) {
    background = clSheetTitle;
    alignment = 1;
  } else if (col <= 1) {
    alignment = 0;
    if (current) {
      background = clSheetSelected;
    } else if (col == 0) {
      background = clSheetFirstCol;
      // The caption cells of one block read as one cell: over the grid line above.
      if (!block) {
        // The fill starts 2 pixels above the cell to cover the line between them, and the clip is
        // widened to let it paint there. The text is still placed by the cell's own rectangle.
        fill.setTop(rect.top() - 2);
        canvas.setClipRect(fill);
      }
    } else {
      background = block ? clSheetNameCol : clSheetFirstCol;
    }
  } else {
    background = current ? clSheetSelected : block ? clSheetBand : clWhite;
  }
  canvas.fillRect(fill, ToQColor(background));
  DrawSheetCell(canvas, rect, GridData->Cells(col, row), background, alignment);
}

// The highlight spans a whole row, so repainting just the old and the new cell would leave the
// rest of both rows in the wrong colour.
void TFormAnalyzeForQUENO::GridDataSelectCell(int, int, bool&) { GridData->InvalidateGrid(); }

// Caption cells in column 0 paint slightly above their own rectangle, so after scrolling the grid
// is redrawn as a whole.
void TFormAnalyzeForQUENO::GridDataTopLeftChanged() { GridData->InvalidateGrid(); }

void TFormAnalyzeForQUENO::PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) {
  TFormCustomTransition::PrintReport(Sender, Param);
  PrintGridReport(&Sender->Printer().Printer(), Param, Param->JobTitle, GridData, GetPrintCellParam);
}

// Print counterpart of GridDataDrawCell with the same bands and alignment but no highlight for the
// selected row. It is passed without an object and so cannot use the page's state; a colour
// changed in one of the two has to be changed in the other.
void TFormAnalyzeForQUENO::GetPrintCellParam(TStringGrid*, QPainter&, int col, int row, TCellParam& param) {
  const bool block = BlockStartRows(row);
  if (row == 0) {
    param.Color = clSheetTitle;
    param.HorzAlign = 1;
  } else if (col == 0) {
    param.Color = clSheetFirstCol;
    param.HorzAlign = 0;
    // Does for print what the raised fill does on screen: the captions of one block read as one
    // cell.
    if (!block) param.ExpandRect(0, 2, 0, 0);
  } else if (col == 1) {
    param.Color = block ? clSheetNameCol : clSheetFirstCol;
    param.HorzAlign = 0;
  } else {
    param.Color = block ? clSheetBand : clWhite;
    param.HorzAlign = 2;
  }
}

void TFormAnalyzeForQUENO::ExportCSV(const QString& fileName) {
  // Exports the grid as it stands, with the figures already formatted as text. A non-zero result
  // means the file was not written properly, and the user is told.
  if (ExportGridToCsv(GridData, fileName) != 0) ShowCsvWriteError(fileName);
}

TFormAnalyzeForQUENO* GetFormAnalyzeForQUENO() {
  static QPointer<TFormAnalyzeForQUENO> page;
  // The QPointer turns null when the page is destroyed, so a later call makes a new page instead
  // of returning a dangling pointer.
  if (!page) page = CreateChildPage<TFormAnalyzeForQUENO>();
  return page;
}
