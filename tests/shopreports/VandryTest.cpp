// The Vandry work tables and yearly shop table over a real data folder: the month shift of the
// return rates and the ID lists of the settings as tables of cases; the work tables' flags,
// periods and indexes; the year January to October 2019 of two shops with its empty months,
// return rates, categories, time cards, material use, last year's rows, 平均 and 年計; a range
// of one month, an inverted range, and the graph's points.
#include "shopreports/vandry/VesmarAnalyzeForVandry1.h"
#include "shopreports/vandry/VesmarAnalyzeForVandryDm.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"
#include "shopreports/MonthSheetFixture.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrinter.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QValueAxis>

#include <utility>

namespace vesmar::test {
namespace {

TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day); }

TEST(VandryMonths, ShiftMonthAndIDListsOfTheSettings) {
  TempFolder folder;
  WriteInstallation(folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
  LoadInstallationSettings(folder.Path());
  const struct {
    int Year, Month, Back, OutYear, OutMonth;
  } shifts[] = {{2024, 3, 4, 2023, 11}, {2024, 3, 0, 2024, 3}, {2024, 3, -1, 2024, 4},
                {2024, 1, 1, 2023, 12}, {2024, 12, 12, 2023, 12}};
  for (const auto& s : shifts) {
    Environment->Salary.DecMonthsForReturnRate = s.Back;
    int y = 0, m = 0;
    ShiftMonthForReturnRate(s.Year, s.Month, y, m);
    EXPECT_EQ(y, s.OutYear) << s.Year << "/" << s.Month << " back " << s.Back;
    EXPECT_EQ(m, s.OutMonth) << s.Year << "/" << s.Month << " back " << s.Back;
  }
  int y = 0, m = 0;
  EXPECT_THROW(ShiftMonthForReturnRate(2024, 13, y, m), EConvertError);
  EXPECT_THROW(ShiftMonthForReturnRate(2024, 0, y, m), EConvertError);
  CloseInstallationSettings();
  // Without settings the shift is the default four months.
  ASSERT_EQ(Environment, nullptr);
  ShiftMonthForReturnRate(2024, 3, y, m);
  EXPECT_EQ(y * 100 + m, 202311);

  const struct {
    const char* Setting;
    QList<int> Ids;
    const char* In;
    const char* NotIn;
  } lists[] = {{"3,7", {3, 7}, "(S IN (3,7))", "(S NOT IN (3,7))"},
               {" 2 , 12 ", {2, 12}, "(S IN (2,12))", "(S NOT IN (2,12))"},
               {"4,x,1) OR (1=1", {4}, "(S IN (4))", "(S NOT IN (4))"},
               {"", {}, "(1=0)", "(1=1)"},
               {",,", {}, "(1=0)", "(1=1)"}};
  for (const auto& l : lists) {
    const QList<int> ids = SheetIDList(QString::fromUtf8(l.Setting));
    EXPECT_EQ(ids, l.Ids) << l.Setting;
    EXPECT_EQ(SheetIDCondition(QStringLiteral("S"), ids), QString::fromUtf8(l.In)) << l.Setting;
    EXPECT_EQ(SheetIDCondition(QStringLiteral("S"), ids, true), QString::fromUtf8(l.NotIn)) << l.Setting;
  }
}

// Shop 1 (2019 unless said): January S1 new (two perm lines), S2 new and introduced (colour),
// S3 returning (colour 12 and perm), S6 a claim, S7 the shop customer, S8 retail only; S4 in
// February and S5 in March (the returns of S3 and S1), nothing in April, S9 in May, S11 in June
// (S2's return after 137 days), S10 in October and S12 in October 2018, S13 in December 2017.
// Shop 2: slip 1 in January with a perm line. Time cards in January and April, stock
// movements in January and April.
class VandrySheet : public MonthSheetFixture {
 protected:
  void SetUp() override {
    MonthSheetFixture::SetUp();
    for (int c = 101; c <= 108; ++c) AddCustomer(1, c);
    AddCustomer(2, 201);
    AddSlip({1, 1, Day(2019, 1, 10), 101, 1, 10000, 2000});
    AddSlip({1, 2, Day(2019, 1, 15), 102, 1, 10000, 0, 1, false, false, 1, 1});
    AddSlip({1, 3, Day(2019, 1, 20), 103, 2, 8000});
    AddSlip({1, 6, Day(2019, 1, 25), 104, 2, 0, 0, 1, true});
    AddSlip({1, 7, Day(2019, 1, 26), 105, 1, 4000, 0, 1, false, true});
    AddSlip({1, 8, Day(2019, 1, 28), 106, 3, 0, 3000, 0});
    AddSlip({1, 4, Day(2019, 2, 10), 103, 2, 6000});
    AddSlip({1, 5, Day(2019, 3, 1), 101, 2, 7000});
    AddSlip({1, 9, Day(2019, 5, 10), 107, 2, 5000});
    AddSlip({1, 11, Day(2019, 6, 1), 102, 2, 9000});
    AddSlip({1, 10, Day(2019, 10, 10), 108, 3, 10000});
    AddSlip({1, 12, Day(2018, 10, 10), 108, 3, 10000});
    AddSlip({1, 13, Day(2017, 12, 31), 108, 3, 10000});
    AddSlip({2, 1, Day(2019, 1, 12), 201, 1, 50000});
    AddTechLine(1, 1, 1, Day(2019, 1, 10), 3);
    AddTechLine(1, 1, 2, Day(2019, 1, 10), 3);
    AddTechLine(1, 2, 1, Day(2019, 1, 15), 2);
    AddTechLine(1, 3, 1, Day(2019, 1, 20), 12);
    AddTechLine(1, 3, 2, Day(2019, 1, 20), 3);
    AddTechLine(2, 1, 1, Day(2019, 1, 12), 3);
    AddTechLine(1, 12, 1, Day(2018, 10, 10), 3);
    for (int staff : {1, 2, 3}) AddTimeCard(1, staff, Day(2019, 1, 10));
    AddTimeCard(1, 1, Day(2019, 1, 11));
    AddTimeCard(1, 7, Day(2019, 1, 11));
    AddTimeCard(1, 4, Day(2019, 1, 10), 1);
    AddTimeCard(2, 9, Day(2019, 1, 10));
    AddTimeCard(1, 1, Day(2019, 4, 5));
    AddStock(1, 1, Day(2019, 1, 15), 3200);
    AddStock(1, 2, Day(2019, 1, 16), 999, 1);
    AddStock(1, 3, Day(2019, 1, 17), 777, 0, true);
    AddStock(1, 4, Day(2019, 4, 3), 1500);
    AddStock(1, 5, Day(2018, 12, 31), 400);
    Environment->Original_16.Category_Straight.clear();
    Environment->Original_16.OmitStaffID = QStringLiteral("3,7");
  }

  // The page on shop 1, without tax, for January to October 2019.
  TFormAnalyzeForVandry1* Open() {
    TFormAnalyzeForVandry1* page = Keep(GetFormAnalyzeForVandry1());
    page->SetShop(ShopList->FindByID(1));
    page->SetTaxType(1);
    page->SetTransitionTerm(Day(2019, 1, 1), Day(2019, 10, 1));
    return page;
  }
};

TEST_F(VandrySheet, WorkTablesKeepTheirFlagsPeriodsAndIndexes) {
  Exec(QStringLiteral("UPDATE Slip_R SET NamedStaffID = 5 WHERE ShopID = 1 AND SlipID = 3"));
  TDModuleAnalyzeForVandry* dm = GetDModuleAnalyzeForVandry();
  dm->MakeShopYearTables(Day(2019, 1, 1), Day(2019, 10, 1));
  // January 2018 to October 2019: all but S13, both shops.
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Vandry1Pre_1\"")).toInt(), 13);
  const struct {
    int Slip;
    QVariantList Flags;  // Tech, New, Ret, Fix, NotShopCustomer, NotClaim, Y, M, NamedCnt
  } slips[] = {{1, {1, 1, 0, 0, 1, 1, 2019, 1, 0}},  {3, {1, 0, 1, 0, 1, 1, 2019, 1, 1}},
               {6, {1, 0, 1, 0, 1, 0, 2019, 1, 0}},  {7, {1, 1, 0, 0, 0, 1, 2019, 1, 0}},
               {8, {0, 0, 0, 1, 1, 1, 2019, 1, 0}},  {12, {1, 0, 0, 1, 1, 1, 2018, 10, 0}}};
  for (const auto& s : slips) {
    const auto rows = Db().SelectRows(
        QStringLiteral("SELECT Tech, New, Ret, Fix, NotShopCustomer, NotClaim, Y, M, NamedCnt FROM temp.\"~Vandry1Pre_1\" "
                       "WHERE ShopID = 1 AND SlipID = ?"),
        {s.Slip});
    ASSERT_EQ(rows.size(), 1u) << s.Slip;
    for (int i = 0; i < s.Flags.size(); ++i) EXPECT_EQ(rows[0][i].toInt(), s.Flags[i].toInt()) << s.Slip << " field " << i;
  }
  // The technique lines and stock movements of the range only; of those only the movements of
  // kind 0 that count in the totals.
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Vandry1Pre_2\"")).toInt(), 6);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT GROUP_CONCAT(StockID) FROM temp.\"~Vandry1Pre_St\"")).toString(),
            QStringLiteral("1,4"));

  // Two approach lines of one menu and two lines of one work on a slip are kept.
  for (int i = 0; i < 2; ++i) {
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, StaffID, ApCount, \"Date\") "
                        "VALUES (1, 1, 0, 5, 1, 1, ?)"),
         {Day(2019, 1, 10)});
    Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, Point, \"Date\") VALUES (1, 1, 3, 1, 1, ?)"),
         {Day(2019, 1, 10)});
  }
  dm->MakeWorkTable(TVandrySheet::Staff, TVandryWorkTable::Approach, Day(2019, 1, 1), Day(2019, 1, 31));
  dm->MakeWorkTable(TVandrySheet::Staff, TVandryWorkTable::Work, Day(2019, 1, 10), Day(2019, 1, 10));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Vandry3Pre_AP\" WHERE M = 1")).toInt(), 2);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Vandry3Pre_W\"")).toInt(), 2);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master WHERE type = 'index' AND "
                                            "tbl_name IN ('~Vandry3Pre_AP', '~Vandry3Pre_W')"))
                .toInt(),
            2);
  // The slips, lines and movements are keyed (a repeated key fails the copy), the approach
  // and work lines only indexed.
  for (const auto& [table, unique] : {std::pair{"~Vandry1Pre_1", 1}, std::pair{"~Vandry1Pre_2", 1},
                                      std::pair{"~Vandry1Pre_St", 1}, std::pair{"~Vandry3Pre_AP", 0},
                                      std::pair{"~Vandry3Pre_W", 0}}) {
    const auto indexes = Db().SelectRows(QStringLiteral("PRAGMA temp.index_list('%1')").arg(QString::fromLatin1(table)));
    ASSERT_EQ(indexes.size(), 1u) << table;
    EXPECT_EQ(indexes[0][2].toInt(), unique) << table;
  }
  // Another sheet's build leaves the yearly table's slips alone.
  dm->MakeWorkTable(TVandrySheet::Period, TVandryWorkTable::Slips, Day(2019, 5, 1), Day(2019, 5, 31));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Vandry2Pre_1\"")).toInt(), 1);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Vandry1Pre_1\"")).toInt(), 13);
}

TEST_F(VandrySheet, TheYearOfOneShop) {
  TFormAnalyzeForVandry1* page = Open();
  TStringGrid* g = page->GridData;
  EXPECT_EQ(page->Title(), QStringLiteral("店舗成績 2019年1月～2019年10月の店1[税別]"));
  ASSERT_EQ(g->ColCount(), 13);
  ASSERT_EQ(g->RowCount(), 34);
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("2019年"));
  EXPECT_EQ(g->Cells(0, 33), QStringLiteral("前年総客数"));
  EXPECT_EQ(RowCells(g, 0), (QStringList{"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "平均", "年計"}));
  EXPECT_EQ(g->ColWidths(0), 100);
  EXPECT_EQ(g->ColWidths(1), 64);
  EXPECT_EQ(g->font().pixelSize(), 12);

  // January: customers with technique without the claim, new without the shop customer.
  const struct {
    int Row;
    const char* Text;
  } january[] = {{1, "37,000"}, {2, "32,000"}, {3, "5,000"},  {4, "4"},      {5, "8,000"},  {6, "2.7"},
                 {7, "21,333"}, {8, "1"},      {9, "1"},      {10, "2"},     {11, "-"},     {14, "-"},
                 {15, "2"},     {16, "2"},     {17, ""},      {18, ""},      {19, "3,200"}, {20, "50.0%"},
                 {21, "50.0%"}, {22, "50.0%"}, {23, "0.0%"},  {24, "0.0%"},  {25, "10.0%"}, {26, ""},
                 {30, ""},      {33, ""}};
  for (const auto& c : january) EXPECT_EQ(g->Cells(1, c.Row), QString::fromUtf8(c.Text)) << "January row " << c.Row;

  // April has no slip: only its time cards, category shares and material use.
  EXPECT_FALSE(page->MonthHasSlips(4));
  EXPECT_TRUE(page->MonthHasSlips(1));
  for (int row = 1; row <= 33; ++row) {
    QString expected;
    if (row == 6) expected = QStringLiteral("0.0");
    if (row == 7) expected = QStringLiteral("0");
    if (row >= 21 && row <= 24) expected = QStringLiteral("-");
    if (row == 19) expected = QStringLiteral("1,500");
    EXPECT_EQ(g->Cells(4, row), expected) << "April row " << row;
  }
  EXPECT_EQ(g->Cells(7, 6), QStringLiteral("-")) << "July has no time card";
  EXPECT_EQ(g->Cells(7, 7), QStringLiteral("-"));

  // May shows the return rates of January's visits: S1 back after 50 days, S2 after 137 (too
  // late), S3 after 21, S8 never; the claim and the shop customer are no visits.
  EXPECT_EQ(RowCells(g, 11).mid(4, 1), QStringList{"50.0%"});
  EXPECT_EQ(g->Cells(5, 12), QStringLiteral("100.0%"));
  EXPECT_EQ(g->Cells(5, 13), QStringLiteral("0.0%"));
  EXPECT_EQ(g->Cells(5, 14), QStringLiteral("50.0%"));
  // February shows October 2018: one regular visit, not back within 120 days.
  EXPECT_EQ(g->Cells(2, 11), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(2, 13), QStringLiteral("0.0%"));
  EXPECT_EQ(g->Cells(2, 14), QStringLiteral("0.0%"));

  // October against October 2018.
  const struct {
    int Row;
    const char* Text;
  } october[] = {{26, "100.0%"}, {27, "100.0%"}, {28, "-"}, {29, "100.0%"}, {30, "10,000"}, {31, "10,000"}, {32, "0"}, {33, "1"}};
  for (const auto& c : october) EXPECT_EQ(g->Cells(10, c.Row), QString::fromUtf8(c.Text)) << "October row " << c.Row;

  // 平均 over the months with slips (six) or a value above 0 (April's material use).
  const struct {
    int Row;
    const char* Average;
    const char* Total;
  } sums[] = {{1, "12,333", "74,000"}, {5, "7,500", ""},    {6, "0", "3"},     {11, "8.3%", ""},
              {19, "671", "4,700"},   {21, "8.3%", ""},    {33, "0", "1"},    {4, "2", "9"}};
  for (const auto& s : sums) {
    EXPECT_EQ(g->Cells(11, s.Row), QString::fromUtf8(s.Average)) << "平均 row " << s.Row;
    EXPECT_EQ(g->Cells(12, s.Row), QString::fromUtf8(s.Total)) << "年計 row " << s.Row;
  }

  // Everyone counts on the time cards without OmitStaffID.
  Environment->Original_16.OmitStaffID.clear();
  page->RefreshPage();
  EXPECT_EQ(g->Cells(1, 6), QStringLiteral("1.6"));
  EXPECT_EQ(g->Cells(1, 7), QStringLiteral("12,800"));

  // With tax each month converts at its own rate: 10 % in October 2019, 8 % a year before.
  page->SetTaxType(2);
  EXPECT_EQ(g->Cells(10, 1), QStringLiteral("11,000"));
  EXPECT_EQ(g->Cells(10, 30), QStringLiteral("10,800"));
  EXPECT_EQ(g->Cells(10, 26), QStringLiteral("101.9%"));
  EXPECT_EQ(page->Title(), QStringLiteral("店舗成績 2019年1月～2019年10月の店1[税込]"));
}

TEST_F(VandrySheet, AllShopsCountEachShopsSlipsApart) {
  TFormAnalyzeForVandry1* page = Keep(GetFormAnalyzeForVandry1());
  page->SetShop(nullptr);
  page->SetTaxType(1);
  page->SetTransitionTerm(Day(2019, 1, 1), Day(2019, 1, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(page->Title(), QStringLiteral("店舗成績 2019年1月～2019年1月の全店合計[税別]"));
  // One month: the captions, the month, 平均 and 年計.
  ASSERT_EQ(g->ColCount(), 4);
  EXPECT_EQ(RowCells(g, 0), (QStringList{"1月", "平均", "年計"}));
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("87,000"));
  EXPECT_EQ(g->Cells(1, 4), QStringLiteral("5"));
  // Slip 1 of shop 2 is another slip than slip 1 of shop 1.
  EXPECT_EQ(g->Cells(1, 15), QStringLiteral("3"));
  EXPECT_EQ(g->Cells(1, 21), QStringLiteral("60.0%"));
  EXPECT_EQ(RowCells(g, 15), (QStringList{"3", "3", "3"}));

  // An inverted range: the captions alone, nothing to draw.
  page->SetTransitionTerm(Day(2019, 10, 1), Day(2019, 1, 1));
  EXPECT_EQ(g->ColCount(), 2);
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("総売上"));
  for (int row = 0; row <= 33; ++row) EXPECT_TRUE(g->Cells(1, row).isEmpty()) << row;
  EXPECT_EQ(page->ComboGraphItem->count(), 33);
  for (QAbstractSeries* s : page->Chart()->series())
    EXPECT_EQ(static_cast<QLineSeries*>(s)->count(), 0);
}

TEST_F(VandrySheet, TheGraphDrawsOneRowOverTheMonths) {
  TFormAnalyzeForVandry1* page = Open();
  ASSERT_EQ(page->ComboGraphItem->count(), 33);
  EXPECT_EQ(page->ComboGraphItem->currentText(), QStringLiteral("総売上"));
  ASSERT_EQ(page->Chart()->series().size(), 1);
  auto* line = qobject_cast<QLineSeries*>(page->Chart()->series().first());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(page->Chart()->title(), QStringLiteral("総売上"));
  const QList<qreal> sales{37000, 6000, 7000, 0, 5000, 9000, 0, 0, 0, 10000};
  ASSERT_EQ(line->count(), 10) << "one point per month, no 平均 or 年計";
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(line->at(i).y(), sales[i]) << i;
  // Each point stands over its month's caption.
  ASSERT_EQ(line->attachedAxes().size(), 2);
  auto* months = qobject_cast<QBarCategoryAxis*>(line->attachedAxes().value(0));
  ASSERT_NE(months, nullptr);
  EXPECT_NE(qobject_cast<QValueAxis*>(line->attachedAxes().value(1)), nullptr);
  EXPECT_EQ(months->categories(), (QStringList{"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月"}));
  // A row without any value still gets a scale to draw on.
  page->ComboGraphItem->setCurrentIndex(16);
  EXPECT_EQ(page->Chart()->title(), QStringLiteral("ストレート数"));
  auto* values = qobject_cast<QValueAxis*>(page->Chart()->axes(Qt::Vertical).value(0));
  ASSERT_NE(values, nullptr);
  EXPECT_GT(values->max(), values->min());

  // パーマ比率: "-" is drawn as 0; the bar chart holds the same values.
  page->ComboGraphItem->setCurrentIndex(20);
  line = qobject_cast<QLineSeries*>(page->Chart()->series().first());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(page->Chart()->title(), QStringLiteral("パーマ比率"));
  EXPECT_DOUBLE_EQ(line->at(0).y(), 50);
  EXPECT_DOUBLE_EQ(line->at(3).y(), 0);
  page->RadioGraphType->SetItemIndex(1);
  ASSERT_EQ(page->Chart()->series().size(), 1);
  auto* bars = qobject_cast<QBarSeries*>(page->Chart()->series().first());
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->barSets().size(), 1);
  EXPECT_EQ(bars->barSets().first()->label(), QStringLiteral("パーマ比率"));
  EXPECT_EQ(bars->attachedAxes().size(), 2);
  EXPECT_EQ(bars->barSets().first()->count(), 10);
  EXPECT_DOUBLE_EQ(bars->barSets().first()->at(0), 50);
  // A new fill starts again on 総売上.
  page->RefreshPage();
  EXPECT_EQ(page->ComboGraphItem->currentIndex(), 0);
}

// A visit counts as returned when the next visit came within DaysOfReturnRate days and no
// later than the end of the range: S1 (new, 10 January) is back on 1 March, S2 (new) after
// 137 days on 1 June, S3 (returning) on 10 February, S8 (regular) never.
TEST_F(VandrySheet, AReturnCountsWithinItsDaysAndTheRange) {
  TFormAnalyzeForVandry1* page = Keep(GetFormAnalyzeForVandry1());
  page->SetShop(ShopList->FindByID(1));
  page->SetTaxType(1);
  const struct {
    int Back, Days, LastMonth, Col;
    const char *New, *Returning, *All;
  } cases[] = {{1, 120, 2, 2, "0.0%", "100.0%", "25.0%"},
               {1, 120, 3, 2, "50.0%", "100.0%", "50.0%"},
               {4, 140, 6, 5, "100.0%", "100.0%", "75.0%"}};
  for (const auto& c : cases) {
    Environment->Salary.DecMonthsForReturnRate = c.Back;
    Environment->Salary.DaysOfReturnRate = c.Days;
    page->SetTransitionTerm(Day(2019, 1, 1), Day(2019, c.LastMonth, 1));
    const TStringGrid* g = page->GridData;
    EXPECT_EQ(g->Cells(c.Col, 11), QString::fromUtf8(c.New)) << "to month " << c.LastMonth;
    EXPECT_EQ(g->Cells(c.Col, 12), QString::fromUtf8(c.Returning)) << "to month " << c.LastMonth;
    EXPECT_EQ(g->Cells(c.Col, 13), QStringLiteral("0.0%")) << "to month " << c.LastMonth;
    EXPECT_EQ(g->Cells(c.Col, 14), QString::fromUtf8(c.All)) << "to month " << c.LastMonth;
  }
}

// The work tables are rebuilt when the range is set again, not on a reload of the page.
// August: a new customer's claim is no new customer; an introduced customer's slip of goods
// alone is no introduction and no technique customer, so no price per customer.
TEST_F(VandrySheet, AClaimAndGoodsAloneCountNoCustomer) {
  AddCustomer(1, 109);
  AddCustomer(1, 110);
  AddSlip({1, 50, Day(2019, 8, 5), 109, 1, 0, 0, 1, true});
  AddSlip({1, 51, Day(2019, 8, 6), 110, 2, 0, 1000, 0, false, false, 1, 1});
  TFormAnalyzeForVandry1* page = Open();
  TStringGrid* g = page->GridData;
  EXPECT_EQ((QStringList{g->Cells(8, 3), g->Cells(8, 4), g->Cells(8, 5), g->Cells(8, 8), g->Cells(8, 9), g->Cells(8, 10)}),
            (QStringList{"1,000", "0", "-", "0", "0", "0"}));
}

TEST_F(VandrySheet, AReloadReadsTheTablesOfTheRange) {
  TFormAnalyzeForVandry1* page = Open();
  AddSlip({1, 40, Day(2019, 7, 3), 101, 2, 7000});
  page->RefreshPage();
  EXPECT_EQ(page->GridData->Cells(7, 2), QString());
  page->SetTransitionTerm(Day(2019, 1, 1), Day(2019, 10, 1));
  EXPECT_EQ(page->GridData->Cells(7, 2), QStringLiteral("7,000"));
}

// A reload after a change of the database counts the return entered since (the rates are as
// fresh as before), while the slips' figures stay those of the range's build until the range
// is set again; a shop change reads the build of every shop.
TEST_F(VandrySheet, AReloadCountsAReturnEnteredSinceAndKeepsTheRangesSlips) {
  Environment->Salary.DecMonthsForReturnRate = 1;
  Environment->Salary.DaysOfReturnRate = 120;
  TFormAnalyzeForVandry1* page = Open();
  TStringGrid* g = page->GridData;
  // February shows January's visits: S8 (regular) has not come again.
  EXPECT_EQ(g->Cells(2, 13), QStringLiteral("0.0%"));
  EXPECT_EQ(g->Cells(2, 2), QStringLiteral("6,000"));
  AddSlip({1, 41, Day(2019, 2, 20), 106, 3, 4000});
  page->SetShop(nullptr);
  EXPECT_EQ(g->Cells(2, 13), QStringLiteral("100.0%"));
  EXPECT_EQ(g->Cells(2, 2), QStringLiteral("6,000"));
  // Of both shops: shop 2's January slip (new) has not come again beside S1 (back) and S2
  // (back after more than 120 days).
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("87,000"));
  EXPECT_EQ(g->Cells(2, 11), QStringLiteral("33.3%"));
  page->SetShop(ShopList->FindByID(1));
  EXPECT_EQ(g->Cells(2, 11), QStringLiteral("50.0%"));
  page->SetTransitionTerm(Day(2019, 1, 1), Day(2019, 10, 1));
  EXPECT_EQ(g->Cells(2, 2), QStringLiteral("10,000"));
}

// 平均 and 年計 round a half away from zero on the shown digits: nine months of 13.6% and one
// of 14.1% average 13.65% (a binary sum falls just below it), 13.64% stays 13.6%; the
// one-decimal staff row totals 2.5 as 3, the whole counts average 1.5 as 2 and 1.4 as 1; a
// negative row counts only the six months with slips: -33 / 6 gives -6.
TEST_F(VandrySheet, AveragesAndTotalsRoundTheShownDigits) {
  TFormAnalyzeForVandry1* page = Open();
  TStringGrid* g = page->GridData;
  const struct {
    int Row;
    const char* Last;  // the tenth month's value, the others as below
    const char* Others;
    const char* Average;
    const char* Total;
  } rows[] = {{21, "14.1%", "13.6%", "13.7%", ""},  {22, "14.0%", "13.6%", "13.6%", ""},
              {6, "0.7", "0.2", "0", "3"},           {4, "6", "1", "2", "15"},
              {9, "5", "1", "1", "14"},              {8, "-24", "-1", "-6", "-33"}};
  g->SetColCount(11);  // the ten months, without 平均 and 年計
  for (const auto& r : rows)
    for (int c = 1; c <= 10; ++c) g->SetCells(c, r.Row, QString::fromUtf8(c == 10 ? r.Last : r.Others));
  page->AddAverageColumns();
  for (const auto& r : rows) {
    EXPECT_EQ(g->Cells(11, r.Row), QString::fromUtf8(r.Average)) << r.Row;
    EXPECT_EQ(g->Cells(12, r.Row), QString::fromUtf8(r.Total)) << r.Row;
  }
}

// Without visit types there are no return-rate tables: the rates read "-".
TEST_F(VandrySheet, NoVisitTypeNoReturnRates) {
  VisitTypeList->Clear();
  TFormAnalyzeForVandry1* page = Open();
  EXPECT_EQ(page->GridData->Cells(5, 11), QStringLiteral("-"));
  EXPECT_EQ(page->GridData->Cells(5, 1), QStringLiteral("5,000"));
}

// A month whose technique sales are one yen still has its material share.
TEST_F(VandrySheet, OneYenOfTechniqueHasItsMaterialShare) {
  AddSlip({1, 20, Day(2019, 7, 5), 101, 2, 1});
  AddStock(1, 6, Day(2019, 7, 6), 1);
  TFormAnalyzeForVandry1* page = Keep(GetFormAnalyzeForVandry1());
  page->SetShop(ShopList->FindByID(1));
  page->SetTaxType(1);
  page->SetTransitionTerm(Day(2019, 7, 1), Day(2019, 7, 1));
  EXPECT_EQ(page->GridData->Cells(1, 25), QStringLiteral("100.0%"));
}

// The screen colours by row parity and the selected row; the print colours without it; the
// printed page and the CSV file with 平均 and 年計.
TEST_F(VandrySheet, ColoursPrintAndCsv) {
  TFormAnalyzeForVandry1* page = Open();
  TStringGrid* g = page->GridData;
  g->resize(900, 500);
  g->SetRow(3);
  g->SetTopRow(1);
  const QImage shown = g->grab().toImage();
  const auto pixel = [&](int col, int row) {
    const QRect r = g->CellRect(col, row);
    return shown.pixelColor(g->viewport()->mapTo(g, r.topLeft() + QPoint(2, 2)));
  };
  const struct {
    int Col, Row;
    TColor Screen, Print;
    int Align;
  } cells[] = {{0, 0, 0xFF9A9A, 0xFF9A9A, 1}, {3, 0, 0xFF9A9A, 0xFF9A9A, 1}, {0, 1, 0xBCFCDE, 0xBCFCDE, 0},
               {0, 2, 0x80F5F9, 0x80F5F9, 0}, {1, 1, clWhite, clWhite, 2},       {1, 2, 0xAFFAFA, 0xAFFAFA, 2},
               {0, 3, 0x3EBBFF, 0xBCFCDE, 0}, {2, 3, 0x3EBBFF, clWhite, 2},      {2, 4, 0xAFFAFA, 0xAFFAFA, 2}};
  for (const auto& c : cells) {
    EXPECT_EQ(pixel(c.Col, c.Row), ToQColor(c.Screen)) << c.Col << "," << c.Row;
    TCellParam param;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    TFormAnalyzeForVandry1::GetPrintCellParam(g, canvas, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Print) << c.Col << "," << c.Row;
    EXPECT_EQ(param.HorzAlign, c.Align) << c.Col << "," << c.Row;
  }
  // The first row is selected as any other.
  g->SetRow(1);
  const QImage first = g->grab().toImage();
  EXPECT_EQ(first.pixelColor(g->viewport()->mapTo(g, g->CellRect(2, 1).topLeft() + QPoint(2, 2))), ToQColor(0x3EBBFF));

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  const QString pdf = Folder.File(QStringLiteral("vandry.pdf"));
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  page->ButtonPrintClick();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  EXPECT_TRUE(text.contains(QStringLiteral("2019年10月の店1"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("年計")) && text.contains(QStringLiteral("74,000"))) << text.toStdString();

  const QString file = Folder.File(QStringLiteral("vandry.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  EXPECT_EQ(Dialogs.Last().Value, page->Title() + QStringLiteral(".csv"));
  const QStringList lines = FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 34);
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("10月,平均,年計"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("総売上,\"37,000\""))) << lines[1].toStdString();
}

// Which rows average as a percentage and which have a 年計, on each side of every band's edge.
TEST(VandryCells, PercentAndTotalRows) {
  const std::set<int> percent{11, 12, 13, 14, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
  const std::set<int> total{1, 2, 3, 4, 6, 8, 9, 10, 15, 16, 17, 18, 19, 30, 31, 32, 33};
  for (int row = 0; row <= 34; ++row) {
    EXPECT_EQ(VandryPercentRow(row), percent.count(row) == 1) << "row " << row;
    EXPECT_EQ(VandryTotalRow(row), total.count(row) == 1) << "row " << row;
  }
}

TEST(VandryCells, RoundedQuotientAHalfAwayFromZero) {
  const struct {
    qint64 Numerator, Denominator, Quotient;
  } cases[] = {{5, 2, 3},   {2499, 1000, 2}, {2500, 1000, 3},  {2501, 1000, 3}, {-5, 2, -3},
               {-2499, 1000, -2}, {-2500, 1000, -3}, {0, 3, 0}, {7, 0, 0},     {7, -1, 0}, {6, 3, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(VandryRoundedQuotient(c.Numerator, c.Denominator), c.Quotient) << c.Numerator << "/" << c.Denominator;
}

TEST(VandryCells, TextToValue) {
  const struct {
    const char* Text;
    double Value;
  } cells[] = {{"1,234", 1234}, {"12.5%", 12.5}, {"-", 0}, {"", 0}, {"abc", 0}, {"0.0", 0}, {"-3", -3}};
  for (const auto& c : cells) EXPECT_DOUBLE_EQ(CellTextToValue(QString::fromUtf8(c.Text)), c.Value) << c.Text;
}

}  // namespace
}  // namespace vesmar::test
