// The Vandry shop period table and personal yearly table over a real data folder: the month's
// work tables (the month and the same month a year before), the 19 rows of the shop sheet with
// empty months, months without technique customers, categories, material use and the return
// rates of an earlier month; the staff tab's rows in the order of the passes with its return
// rates and daily values; the personal table's month rows, half-year averages, future months,
// captions-only cases and graph points.
#include "shopreports/vandry/VesmarAnalyzeForVandry2Fm.h"
#include "shopreports/vandry/VesmarAnalyzeForVandry3Fm.h"
#include "shopreports/vandry/VesmarAnalyzeForVandryDm.h"

#include "core/model/VesmarValueItems.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "shopreports/MonthSheetFixture.h"
#include "shopreports/SheetTestText.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/printing/CellPaint.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QLineSeries>
#include <QTabWidget>
#include <QTest>
#include <QValueAxis>

namespace vesmar::test {
namespace {

TDateTime On(int year, int month, int day) { return EncodeDate(year, month, day); }

// Shop 1, March 2024 against March 2023 (the clock stands in April 2024):
//   S1 new (101), technique 10,000 and retail 2,000, two perm lines, nominated staff 5;
//   S2 new (102), introduced by staff 6, technique 6,000, a colour line (2);
//   S3 returning (103), technique 8,000 by staff 2, nominated staff 2, a colour line (12);
//   S4 a claim of staff 2 without technique, nominating staff 2;
//   S5 the shop customer, new, technique 4,000;
//   March 2023: S10 regular 5,000 with a perm line, S11 new 5,000.
// Visits for the return rates (DecMonthsForReturnRate 4: November 2023): 103 (returning) on
// 10 November, back with S3 on 5 March; 104 (new) on 12 November, never back; 106 of customer
// type 0 on 14 November, back in December. September 2023: 105 (regular) back in October.
// Time cards in March 2024: staff 1 and 2 on the 1st, staff 1 on the 2nd; stock 2,800.
class VandryPeriod : public MonthSheetFixture {
 protected:
  void SetUp() override {
    MonthSheetFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    ASSERT_TRUE(creator.CreateTableIfMissing(QStringLiteral("D_Staff_V.db")));
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {3, 0});
    upgrade.RunAllUpgradeSteps();  // the values' ShopID
    for (int c = 101; c <= 112; ++c) AddCustomer(1, c);
    AddSlip({1, 1, On(2024, 3, 4), 101, 1, 10000, 2000});
    AddSlip({1, 2, On(2024, 3, 5), 102, 1, 6000, 0, 1, false, false, 1, 1});
    AddSlip({1, 3, On(2024, 3, 5), 103, 2, 8000});
    AddSlip({1, 4, On(2024, 3, 6), 103, 2, 0, 0, 0, true});
    AddSlip({1, 5, On(2024, 3, 7), 0, 1, 4000, 0, 1, false, true});
    AddSlip({1, 10, On(2023, 3, 8), 108, 3, 5000});
    AddSlip({1, 11, On(2023, 3, 9), 109, 1, 5000});
    AddSlip({1, 20, On(2023, 11, 10), 103, 2, 3000});
    AddSlip({1, 21, On(2023, 11, 12), 104, 1, 3000});
    AddSlip({1, 22, On(2023, 11, 14), 106, 0, 3000});
    AddSlip({1, 23, On(2023, 12, 14), 106, 0, 3000});
    AddSlip({1, 24, On(2023, 9, 1), 105, 3, 3000});
    AddSlip({1, 25, On(2023, 10, 1), 105, 3, 3000});
    AddSlip({1, 26, On(2022, 11, 15), 110, 1, 3000});  // a year before: not back
    Exec(QStringLiteral("UPDATE Slip_R SET NamedStaffID = 5 WHERE SlipID = 1"));
    Exec(QStringLiteral("UPDATE Slip_R SET IntroducedStaffID = 6 WHERE SlipID = 2"));
    Exec(QStringLiteral("UPDATE Slip_R SET StaffID = 2, NamedStaffID = 2 WHERE SlipID IN (3, 4)"));
    AddTechLine(1, 1, 1, On(2024, 3, 4), 3);
    AddTechLine(1, 1, 2, On(2024, 3, 4), 3);
    AddTechLine(1, 2, 1, On(2024, 3, 5), 2);
    AddTechLine(1, 3, 1, On(2024, 3, 5), 12);
    AddTechLine(1, 10, 1, On(2023, 3, 8), 3);
    AddTimeCard(1, 1, On(2024, 3, 1));
    AddTimeCard(1, 2, On(2024, 3, 1));
    AddTimeCard(1, 1, On(2024, 3, 2));
    AddTimeCard(1, 3, On(2024, 3, 2), 1);  // another shift: not on duty
    AddStock(1, 1, On(2024, 3, 10), 2800);
    Environment->Original_16.Category_Straight = QStringLiteral("4");
    for (const auto& [id, family] : {std::pair{1, "山田"}, std::pair{2, "佐藤"}, std::pair{4, "鈴木"},
                                     std::pair{5, "高橋"}, std::pair{6, "田中"}, std::pair{7, "伊藤"},
                                     std::pair{8, "渡辺"}})
      AddMasterStaff(id, QString::fromUtf8(family), QStringLiteral("花子"));
  }
  void TearDown() override {
    MonthSheetFixture::TearDown();  // the pages first: they point into the lists below
    ValueItems->Clear();
    Items.clear();
  }

  // The page on shop 1, without tax, for the month.
  TFormAnalyzeForVandry2* Open(int year = 2024, int month = 3) {
    TFormAnalyzeForVandry2* page = Keep(GetFormAnalyzeForVandry2());
    page->SetShop(ShopList->FindByID(1));
    page->SetTaxType(1);
    page->SetMonth(year, month);
    return page;
  }
  void AddValueItem(int id, const char* caption) {
    Items.push_back(TVesmarValueItem::NewWithID(id, QString::fromUtf8(caption)));
    ValueItems->AddItem(Items.back().get(), false);
  }
  std::vector<std::unique_ptr<TVesmarValueItem>> Items;

  // The cells of a grid column from row 1.
  static QStringList ColumnCells(const TStringGrid* grid, int col) {
    QStringList cells;
    for (int r = 1; r < grid->RowCount(); ++r) cells << grid->Cells(col, r);
    return cells;
  }
};

TEST_F(VandryPeriod, WorkTablesHoldTheMonthAndTheSameMonthAYearBefore) {
  TDModuleAnalyzeForVandry* dm = GetDModuleAnalyzeForVandry();
  dm->BuildMonthTables(2024, 3);
  const auto ids = [&](const char* table) {
    return Db().SelectValue(QStringLiteral("SELECT GROUP_CONCAT((Y * 100 + M) || ':' || ShopID || '/' || %1, ' ') FROM "
                                           "(SELECT * FROM temp.\"%2\" ORDER BY Y, M, ShopID, %1)")
                                .arg(QString::fromLatin1(table).endsWith(QLatin1String("St")) ? QStringLiteral("StockID")
                                                                                               : QStringLiteral("SlipID"),
                                     QString::fromLatin1(table)))
        .toString();
  };
  EXPECT_EQ(Text(ids("~Vandry2Pre_1")), "202303:1/10 202303:1/11 202403:1/1 202403:1/2 202403:1/3 202403:1/4 202403:1/5");
  EXPECT_EQ(Text(ids("~Vandry2Pre_2")), "202303:1/10 202403:1/1 202403:1/1 202403:1/2 202403:1/3");
  AddStock(1, 2, On(2023, 3, 31), 100);
  AddStock(1, 3, On(2023, 4, 1), 100);
  AddStock(1, 4, On(2024, 2, 29), 100);
  dm->BuildMonthTables(2024, 3);
  EXPECT_EQ(Text(ids("~Vandry2Pre_St")), "202303:1/2 202403:1/1");
  // An append runs its own table's selection, whatever ran before it.
  dm->MakeWorkTable(TVandrySheet::Period, TVandryWorkTable::Slips, On(2023, 11, 1), On(2023, 11, 30), true);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT GROUP_CONCAT(SlipID) FROM (SELECT SlipID FROM temp.\"~Vandry2Pre_1\" "
                                            "WHERE M = 11 ORDER BY SlipID)"))
                .toString(),
            QStringLiteral("20,21,22"));
  // Each table keeps its key: a second build starts again.
  const auto indexes = Db().SelectRows(QStringLiteral("PRAGMA temp.index_list('~Vandry2Pre_1')"));
  ASSERT_EQ(indexes.size(), 1u);
  EXPECT_EQ(indexes[0][2].toInt(), 1);
}

TEST_F(VandryPeriod, TheShopSheetOfAMonthBesideLastYear) {
  TFormAnalyzeForVandry2* page = Open();
  TStringGrid* g = page->GridShop;
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年3月の店1[外税]"));
  ASSERT_EQ(g->ColCount(), 4);
  ASSERT_EQ(g->RowCount(), 20);
  EXPECT_EQ(RowCells(g, 0), (QStringList{"今月", "前年対比", "前年同月"}));
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("2024年03月"));
  EXPECT_EQ(g->ColWidths(0), 132);
  EXPECT_EQ(g->ColWidths(1), 100);
  EXPECT_EQ(page->PageMain->tabText(0), QStringLiteral("　店舗集計　"));
  EXPECT_EQ(page->PageMain->tabText(1), QStringLiteral("　スタッフ成績　"));

  const struct {
    int Row;
    const char *Caption, *Month, *Ratio, *LastYear;
  } rows[] = {
      {1, "総売上", "30,000", "300.0%", "10,000"},
      {2, "技術売上", "28,000", "280.0%", "10,000"},
      {3, "店販売上", "2,000", "-", "0"},
      // The claim is no technique customer, the shop customer is.
      {4, "総客数", "4", "200.0%", "2"},
      {5, "客単価", "7,000", "140.0%", "5,000"},
      // 1.5 staff members a day (the other shift not counted); none on duty a year before.
      {6, "ワンスタ平均人数", "2.7", "-", "-"},
      {7, "ワンスタ平均売上", "18,667", "-", "-"},
      // New customers without the shop customer.
      {8, "動員新規数", "1", "100.0%", "1"},
      {9, "紹介新規数", "1", "-", "0"},
      {10, "総新規数/新規率", "2　（50.0%）", "200.0%", "1　（50.0%）"},
      // November 2023: 104 not back, 103 back after 116 days, 106 (type 0) counts nowhere.
      // November 2022: 110 (new) not back, so no ratio.
      {11, "新規再来率(4ヶ月)", "0.0%", "-", "0.0%"},
      {12, "再来固定率(4ヶ月)", "100.0%", "-", "-"},
      {13, "固定再来率(4ヶ月)", "-", "-", "-"},
      {14, "総再来率(4ヶ月)", "50.0%", "-", "0.0%"},
      {15, "パーマ客数/比率", "1　（25.0%）", "50.0%", "1　（50.0%）"},
      {16, "カラー客数/比率", "2　（50.0%）", "-", "　（0.0%）"},
      {17, "ストレート客数/比率", "　（0.0%）", "-", "　（0.0%）"},
      {18, "トリートメント客数/比率", "　（0.0%）", "-", "　（0.0%）"},
      // No material a year before: the ratio stays empty.
      {19, "使用材料額/比率", "2,800　（10.0%）", "", ""},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Text(g->Cells(0, r.Row)), r.Caption) << r.Row;
    EXPECT_EQ(Text(g->Cells(1, r.Row)), r.Month) << r.Caption;
    EXPECT_EQ(Text(g->Cells(2, r.Row)), r.Ratio) << r.Caption;
    EXPECT_EQ(Text(g->Cells(3, r.Row)), r.LastYear) << r.Caption;
  }

  // Six months back: September 2023 (105 back in October), and the captions say so.
  Environment->Salary.DecMonthsForReturnRate = 6;
  page->RunLoadData();
  EXPECT_EQ(g->Cells(0, 11), QStringLiteral("新規再来率(6ヶ月)"));
  EXPECT_EQ(g->Cells(0, 14), QStringLiteral("総再来率(6ヶ月)"));
  EXPECT_EQ((QStringList{g->Cells(1, 11), g->Cells(1, 12), g->Cells(1, 13), g->Cells(1, 14)}),
            (QStringList{"-", "-", "100.0%", "100.0%"}));

  // One month back: 111's February visit came back in April, after the sheet's month, which
  // is no return yet; 112's came back within March.
  AddSlip({1, 60, On(2024, 2, 20), 111, 1, 3000});
  AddSlip({1, 61, On(2024, 4, 2), 111, 2, 3000});
  AddSlip({1, 62, On(2024, 2, 21), 112, 1, 3000});
  AddSlip({1, 63, On(2024, 3, 30), 112, 2, 3000});
  Environment->Salary.DecMonthsForReturnRate = 1;
  page->RunLoadData();
  EXPECT_EQ(g->Cells(0, 11), QStringLiteral("新規再来率(1ヶ月)"));
  EXPECT_EQ(g->Cells(1, 11), QStringLiteral("50.0%"));
  Exec(QStringLiteral("DELETE FROM Slip_R WHERE SlipID >= 60"));
  Exec(QStringLiteral("DELETE FROM Slip_V WHERE SlipID >= 60"));

  // OmitStaffID leaves staff member 2 out: one a day.
  Environment->Salary.DecMonthsForReturnRate = 4;
  Environment->Original_16.OmitStaffID = QStringLiteral("2, x");
  page->RunLoadData();
  EXPECT_EQ(g->Cells(1, 6), QStringLiteral("4.0"));
  EXPECT_EQ(g->Cells(1, 7), QStringLiteral("28,000"));

  // With tax each year converts at its own entry: both months were entered without tax at 10 %.
  page->SetTaxType(2);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("33,000"));
  EXPECT_EQ(g->Cells(3, 1), QStringLiteral("11,000"));
  EXPECT_EQ(g->Cells(1, 19), QStringLiteral("3,080　（10.0%）"));
}

// Months of shop 1 without slips, without technique customers, and with material but no
// technique sales a year before.
TEST_F(VandryPeriod, EmptyMonthsLeaveTheirCellsEmptyOrDashed) {
  AddTimeCard(1, 1, On(2024, 2, 3));
  AddStock(1, 5, On(2024, 2, 4), 500);
  AddStock(1, 6, On(2023, 2, 4), 300);
  AddSlip({1, 30, On(2024, 1, 9), 110, 1, 0, 3000, 0});  // retail only, a new customer
  AddSlip({1, 31, On(2023, 1, 9), 111, 2, 0, 1000, 0});
  AddTechLine(1, 31, 1, On(2023, 1, 9), 3);
  TFormAnalyzeForVandry2* page = Open(2024, 2);
  TStringGrid* g = page->GridShop;
  // February 2024: time cards and material, no slip this year or last. The rates are those
  // of October 2023 (105, regular, not back).
  for (int row = 1; row <= 19; ++row) {
    QStringList cells{QString(), QString(), QString()};  // columns 1, 2, 3
    if (row == 6) cells = QStringList{"0.0", "-", "-"};
    if (row == 7) cells = QStringList{"0", "-", "-"};
    if (row == 11 || row == 12) cells = QStringList{"-", "-", "-"};
    if (row == 13 || row == 14) cells = QStringList{"0.0%", "-", "-"};
    if (row >= 15 && row <= 18) cells = QStringList{"", "-", ""};
    if (row == 19) cells = QStringList{"500", "", "300"};
    EXPECT_EQ(Lines(RowCells(g, row)), Lines(cells)) << "February row " << row;
  }
  // January 2024: one retail slip, no technique customer; January 2023 a perm line on a
  // slip without technique count.
  page->SetMonth(2024, 1);
  EXPECT_EQ(g->Cells(1, 4), QStringLiteral("0"));
  EXPECT_EQ(g->Cells(1, 5), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(3, 5), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(2, 5), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(1, 10), QStringLiteral("1　（-）"));
  EXPECT_EQ(g->Cells(3, 10), QStringLiteral("0　（-）"));
  EXPECT_EQ(g->Cells(1, 6), QStringLiteral("-")) << "nobody on duty";
  EXPECT_EQ(g->Cells(1, 15), QString());
  EXPECT_EQ(g->Cells(3, 15), QStringLiteral("1"));
  EXPECT_EQ(g->Cells(2, 15), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(1, 3), QStringLiteral("3,000"));
  EXPECT_EQ(g->Cells(2, 3), QStringLiteral("300.0%"));
  // A technique customer this January, none the January before: no spend ratio.
  AddSlip({1, 32, On(2024, 1, 10), 112, 2, 5000});
  page->RunLoadData();
  EXPECT_EQ((QStringList{g->Cells(1, 5), g->Cells(2, 5), g->Cells(3, 5)}), (QStringList{"5,000", "-", "-"}));
}

// The spend per customer and its ratio where one side has no technique customer or no
// technique sales, and at one yen.
TEST_F(VandryPeriod, TheSpendRatioAtItsBoundaries) {
  AddSlip({1, 70, On(2023, 7, 3), 101, 2, 0});     // a technique customer without sales
  AddSlip({1, 71, On(2024, 7, 3), 101, 2, 1});
  AddSlip({1, 72, On(2023, 8, 3), 101, 2, 1});
  AddSlip({1, 73, On(2024, 8, 3), 101, 2, 2});
  AddSlip({1, 74, On(2023, 9, 3), 101, 2, 1000});
  AddSlip({1, 75, On(2024, 9, 3), 101, 2, 0, 500, 0});  // retail only
  AddSlip({1, 76, On(2023, 1, 3), 101, 2, 1000, 0, 1, true});  // technique sales on a claim only
  AddSlip({1, 77, On(2024, 1, 3), 101, 2, 1000});
  const struct {
    int Month;
    QStringList Cells;  // row 5: the month, the ratio, last year
  } months[] = {{7, {"1", "-", "0"}}, {8, {"2", "200.0%", "1"}}, {9, {"-", "-", "2,000"}}, {1, {"1,000", "-", "-"}}};  // September 2023 with 105 of the fixture
  TFormAnalyzeForVandry2* page = Open(2024, 7);
  for (const auto& m : months) {
    page->SetMonth(2024, m.Month);
    EXPECT_EQ(Lines(RowCells(page->GridShop, 5)), Lines(m.Cells)) << "month " << m.Month;
  }
}

TEST_F(VandryPeriod, AllShopsAndTheOtherShop) {
  AddCustomer(2, 201);
  AddSlip({2, 1, On(2024, 3, 4), 201, 1, 20000});
  AddTechLine(2, 1, 1, On(2024, 3, 4), 3);
  TFormAnalyzeForVandry2* page = Open();
  page->SetShop(nullptr);
  TStringGrid* g = page->GridShop;
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年3月の全店合計[外税]"));
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("50,000"));
  // Slip 1 of shop 2 is another slip than slip 1 of shop 1.
  EXPECT_EQ(g->Cells(1, 15), QStringLiteral("2　（40.0%）"));
  page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("20,000"));
  EXPECT_EQ(g->Cells(3, 1), QString());
  EXPECT_EQ(g->Cells(1, 6), QStringLiteral("-"));
}

// The staff tab: main staff 1 and 2, nominated only 5, introducer only 6, retail only 7 (8's
// approach line is no retail), work points only of 9 (not in the staff master); 3 only in
// the return rates and 4 only in the daily values.
TEST_F(VandryPeriod, TheStaffTabRowsInTheOrderOfThePasses) {
  AddValueItem(11, "チラシ");
  AddValueItem(12, "電話");
  Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, StaffID, ApCount, ApSales, \"Date\") "
                      "VALUES (1, 1, 1, 5, 7, 2, 3000, ?), (1, 1, 0, 6, 8, 1, 500, ?), (2, 9, 1, 5, 7, 1, 900, ?), "
                      "(1, 2, 1, 7, 0, 1, 800, ?)"),
       {On(2024, 3, 4), On(2024, 3, 4), On(2024, 3, 4), On(2024, 3, 5)});
  Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, Point, Price, Minutes, \"Date\") "
                      "VALUES (1, 2, 1, 9, 2.5, 100, 10, ?), (1, 2, 2, 9, 1, 100, 10, ?), (1, 2, 3, 0, 4, 100, 10, ?)"),
       {On(2024, 3, 5), On(2024, 3, 5), On(2024, 3, 5)});
  Exec(QStringLiteral("INSERT INTO D_Staff_V (ShopID, StaffID, ItemID, \"Date\", Value_Integer) "
                      "VALUES (1, 1, 11, ?, 3), (1, 1, 11, ?, 4), (1, 4, 11, ?, 9)"),
       {On(2024, 3, 4), On(2024, 3, 5), On(2024, 3, 5)});
  // 3 served 112 in November in another shop: the rates count every shop.
  AddCustomer(2, 112);
  AddSlip({2, 40, On(2023, 11, 20), 112, 1, 3000});
  Exec(QStringLiteral("UPDATE Slip_V SET StaffID = 3 WHERE ShopID = 2 AND SlipID = 40"));
  Exec(QStringLiteral("UPDATE Slip_V SET StaffID = 2 WHERE ShopID = 1 AND SlipID = 21"));
  // 7 served 107 in shop 1 in November, who did not come back.
  AddSlip({1, 41, On(2023, 11, 21), 107, 1, 3000});
  Exec(QStringLiteral("UPDATE Slip_V SET StaffID = 7 WHERE ShopID = 1 AND SlipID = 41"));
  TFormAnalyzeForVandry2* page = Open();
  TStringGrid* g = page->GridStaff;
  ASSERT_EQ(g->ColCount(), 13);
  EXPECT_EQ(RowCells(g, 0), (QStringList{"紹介数", "総再来率", "新規再来率", "再来固定率", "固定再来率", "指名客数",
                                         "指名売上", "主担売上", "店販売上", "作業量", "チラシ", "電話"}));
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("スタッフ名"));
  EXPECT_EQ(page->FindItemColumn(12), 12);
  EXPECT_EQ(g->Objects(12, 0), Items[1].get());
  EXPECT_EQ(page->FindItemColumn(13), -1);
  ASSERT_EQ(g->RowCount(), 7) << "no row for staff ID 0 (no nomination, introducer, seller or worker)";
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(ColumnCells(g, 0),
            (QStringList{"山田 花子", "佐藤 花子", "高橋 花子", "田中 花子", "伊藤 花子", "不明(9)"}));
  EXPECT_EQ(page->FindStaffRow(7), 5);
  EXPECT_EQ(page->FindStaffRow(3), -1);
  EXPECT_EQ(page->FindStaffRow(4), -1);
  const struct {
    int Row;
    QStringList Cells;
  } rows[] = {
      // 1: November's 103 back (type 2), 104 now served by 2; no regular customer in November.
      {1, {"", "100.0%", "", "100.0%", "", "", "", "20,000", "", "", "7", ""}},
      // 2: main staff of S3 and the claim S4, nominated by both (every slip counts).
      {2, {"", "0.0%", "0.0%", "", "", "2", "8,000", "8,000", "", "", "", ""}},
      {3, {"", "", "", "", "", "1", "10,000", "", "", "", "", ""}},
      {4, {"1", "", "", "", "", "", "", "", "", "", "", ""}},
      {5, {"", "0.0%", "0.0%", "", "", "", "", "", "3,000", "", "", ""}},
      {6, {"", "", "", "", "", "", "", "", "", "3.5", "", ""}},
  };
  for (const auto& r : rows) EXPECT_EQ(Lines(RowCells(g, r.Row)), Lines(r.Cells)) << "row " << r.Row;
  EXPECT_EQ(g->Objects(11, 1), page->StaffValues()->Find(1, 11));
  // Column widths fit their texts, at least 40.
  EXPECT_GE(g->ColWidths(1), 40);
  EXPECT_GT(g->ColWidths(8), g->ColWidths(1));
  EXPECT_EQ(g->ColWidths(0), 100);

  // Shop 2's page: 7's retail there, with the rates of every shop; 3 still has no row.
  page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(ColumnCells(g, 0), (QStringList{"伊藤 花子"}));
  EXPECT_EQ(g->Cells(9, 1), QStringLiteral("900"));
  EXPECT_EQ(g->Cells(2, 1), QStringLiteral("0.0%"));
}

TEST_F(VandryPeriod, AStaffTabWithoutMainStaffSlips) {
  AddValueItem(11, "チラシ");
  TFormAnalyzeForVandry2* page = Open(2024, 2);
  TStringGrid* g = page->GridStaff;
  EXPECT_EQ(g->RowCount(), 1);
  EXPECT_EQ(g->ColCount(), 12) << "a column for the item without values";
  EXPECT_EQ(g->Cells(11, 0), QStringLiteral("チラシ"));
  Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, Point, \"Date\") VALUES (1, 50, 1, 2, 1, ?)"),
       {On(2024, 2, 5)});
  page->RunLoadData();
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("佐藤 花子"));
  EXPECT_EQ(g->Cells(10, 1), QStringLiteral("1.0"));
}

// The painter and the print colours of both grids; both grids printed one below the other;
// the CSV of the tab in front.
TEST_F(VandryPeriod, ColoursPrintAndCsv) {
  TFormAnalyzeForVandry2* page = Open();
  TStringGrid* g = page->GridShop;
  g->SetRow(3);
  const struct {
    int Col, Row;
    const char *Screen;
    TColor Print;
    int Align;
  } cells[] = {{0, 0, "FF9A9A C", 0xFF9A9A, 1}, {2, 0, "FF9A9A C", 0xFF9A9A, 1}, {0, 1, "80F5F9 L", 0x80F5F9, 0},
               {1, 1, "FFFFFF R", clWhite, 2},  {0, 3, "3EBBFF L", 0x80F5F9, 0}, {1, 3, "3EBBFF R", clWhite, 2}};
  for (const auto& c : cells) {
    EXPECT_EQ(Text(PaintedCell(g, c.Col, c.Row)), c.Screen) << c.Col << "," << c.Row;
    TCellParam param;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    TFormAnalyzeForVandry2::PrintCellParam(g, canvas, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Print) << c.Col << "," << c.Row;
    EXPECT_EQ(param.HorzAlign, c.Align) << c.Col << "," << c.Row;
  }
  EXPECT_EQ(Text(PaintedCell(page->GridStaff, 0, 2)), "80F5F9 L");
  // A click on a row makes it the current row, on either grid.
  page->resize(1200, 700);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  for (QWidget* sheet : {page->SheetShop, page->SheetStaff}) {
    page->PageMain->setCurrentWidget(sheet);
    auto* grid = sheet == page->SheetShop ? page->GridShop : page->GridStaff;
    grid->SetTopRow(1);
    QCoreApplication::processEvents();
    TPaintRecorder recorder;
    grid->viewport()->installEventFilter(&recorder);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 2).center());
    QCoreApplication::processEvents();
    grid->viewport()->removeEventFilter(&recorder);
    EXPECT_EQ(grid->Row(), 2) << Text(grid->objectName());
    EXPECT_TRUE(recorder.Painted.contains(grid->CellRect(3, 4))) << "the whole grid repainted";
  }
  page->PageMain->setCurrentWidget(page->SheetShop);
  page->hide();

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  const TPrintedSheet printed = PrintSheet(page, Dialogs, Folder.File(QStringLiteral("vandry2.pdf")), {0xFF9A9A});
  for (const char* text : {"2024年3月の店1", "店舗集計", "スタッフ成績", "総新規数/新規率", "18,667"})
    EXPECT_TRUE(printed.Text.contains(QString::fromUtf8(text))) << text << Text(printed.Text);
  EXPECT_LT(printed.Text.indexOf(QStringLiteral("使用材料額")), printed.Text.indexOf(QStringLiteral("スタッフ名")));

  QStringList lines = ExportedLines(page, Dialogs, Folder.File(QStringLiteral("shop.csv")));
  ASSERT_EQ(lines.size(), 20);
  EXPECT_EQ(Text(lines[1]), "総売上,\"30,000\",300.0%,\"10,000\"");
  page->PageMain->setCurrentWidget(page->SheetStaff);
  lines = ExportedLines(page, Dialogs, Folder.File(QStringLiteral("staff.csv")));
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("スタッフ名,紹介数"))) << Text(lines[0]);
}

// ---- the personal yearly table ----

// Staff member 1 in 2023: January S1 (new 101, nominated 1) and the claim S2 without
// technique (also nominating 1); 101 back on 1 February with staff 2; March an introduction,
// retail 2,000 (and an approach line that is no retail) and 1.5 work points; August S4 as main
// staff; June 4.5 work points. 2024: February two nominating slips; June one (after the clock).
class VandryPersonal : public MonthSheetFixture {
 protected:
  void SetUp() override {
    MonthSheetFixture::SetUp();
    for (int c = 101; c <= 106; ++c) AddCustomer(1, c);
    AddSlip({1, 1, On(2023, 1, 10), 101, 1, 10000});
    AddSlip({1, 2, On(2023, 1, 11), 102, 2, 0, 0, 0, true});
    AddSlip({1, 3, On(2023, 2, 1), 101, 2, 5000});
    AddSlip({1, 5, On(2023, 3, 3), 103, 1, 4000});
    AddSlip({1, 4, On(2023, 8, 3), 104, 2, 6000});
    AddSlip({1, 6, On(2024, 2, 3), 105, 2, 1000});
    AddSlip({1, 7, On(2024, 2, 4), 106, 2, 1000});
    AddSlip({1, 8, On(2024, 6, 4), 106, 2, 1000});
    Exec(QStringLiteral("UPDATE Slip_R SET NamedStaffID = 1 WHERE SlipID IN (1, 2, 6, 7, 8)"));
    Exec(QStringLiteral("UPDATE Slip_R SET StaffID = 2 WHERE SlipID IN (2, 3, 5, 6, 7, 8)"));
    Exec(QStringLiteral("UPDATE Slip_V SET StaffID = 2 WHERE SlipID IN (2, 3, 5, 6, 7, 8)"));
    Exec(QStringLiteral("UPDATE Slip_R SET IntroducedType = 1, IntroducedStaffID = 1 WHERE SlipID = 5"));
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, StaffID, ApCount, ApSales, \"Date\") "
                        "VALUES (1, 5, 1, 1, 1, 1, 2000, ?), (1, 5, 0, 2, 1, 1, 700, ?)"),
         {On(2023, 3, 3), On(2023, 3, 3)});
    Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, Point, Price, Minutes, \"Date\") "
                        "VALUES (1, 5, 1, 1, 1.5, 0, 0, ?), (1, 9, 1, 1, 4.5, 0, 0, ?)"),
         {On(2023, 3, 3), On(2023, 6, 20)});
    AddMasterStaff(1, QStringLiteral("山田"), QStringLiteral("一郎"));
    AddMasterStaff(2, QStringLiteral("佐藤"), QStringLiteral("二郎"));
    for (TStaff* staff : *AllStaffList) ShopList->FindByID(1)->StaffList()->AddItem(staff, false);
  }
  void TearDown() override {
    for (TShop* shop : *ShopList) shop->StaffList()->Clear();
    MonthSheetFixture::TearDown();
  }

  TFormAnalyzeForVandry3* Open(TDateTime first, TDateTime last) {
    TFormAnalyzeForVandry3* page = Keep(GetFormAnalyzeForVandry3());
    page->SetTaxType(1);
    page->SetTransitionTerm(first, last);
    return page;
  }
  static QStringList ColumnCells(const TStringGrid* grid, int col) {
    QStringList cells;
    for (int r = 0; r < grid->RowCount(); ++r) cells << grid->Cells(col, r);
    return cells;
  }
};

TEST_F(VandryPersonal, TwelveMonthsWithTheirHalfYearAverages) {
  TFormAnalyzeForVandry3* page = Open(On(2023, 1, 1), On(2023, 12, 1));
  TStringGrid* g = page->GridData;
  ASSERT_NE(page->Staff, nullptr) << "the first staff member is chosen";
  EXPECT_EQ(page->Staff->ID(), 1);
  EXPECT_EQ(page->ComboStaff->count(), 2) << "no whole-shop entry";
  EXPECT_FALSE(page->PanelStaff->isHidden());
  EXPECT_EQ(page->Title(), QStringLiteral("個人成績 2023年1月～2023年12月の山田 一郎[税別]"));
  ASSERT_EQ(g->RowCount(), 15);
  ASSERT_EQ(g->ColCount(), 11);
  EXPECT_EQ(Lines(ColumnCells(g, 0)),
            Lines({"2023年", "1月", "2月", "3月", "4月", "5月", "6月", "上半平均", "7月", "8月", "9月", "10月", "11月",
                   "12月", "下半平均"}));
  EXPECT_EQ(Lines(RowCells(g, 0)), Lines({"指名数", "指名売上", "主担当売上", "店販売上", "紹介数", "総再来率",
                                          "新規再来率", "再来固定率", "固定再来率", "作業量"}));
  EXPECT_TRUE(page->SummaryRow(7));
  EXPECT_TRUE(page->SummaryRow(14));
  EXPECT_FALSE(page->SummaryRow(6));
  const struct {
    int Row;
    QStringList Cells;
  } rows[] = {
      // The claim without technique counts as a nomination; its main staff is 2.
      {1, {"2", "10,000", "10,000", "", "", "", "", "", "", ""}},
      {2, {"", "", "", "", "", "", "", "", "", ""}},
      {3, {"", "", "", "2,000", "1", "", "", "", "", "1.5"}},
      // May: January's visits of staff member 1 (the claim is none): 101 back in 22 days.
      {5, {"", "", "", "", "", "100.0%", "100.0%", "", "", ""}},
      {6, {"", "", "", "", "", "", "", "", "", "4.5"}},
      {7, {"0.3", "1,667", "1,667", "333", "0.2", "16.7%", "16.7%", "0.0%", "0.0%", "1.0"}},
      {9, {"", "", "6,000", "", "", "", "", "", "", ""}},
      {14, {"0.0", "0", "1,000", "0", "0.0", "0.0%", "0.0%", "0.0%", "0.0%", "0.0"}},
  };
  for (const auto& r : rows) EXPECT_EQ(Lines(RowCells(g, r.Row)), Lines(r.Cells)) << "row " << r.Row;

  // The other staff member: the slips where 2 is the main staff (every slip of the month).
  page->SetStaff(AllStaffList->FindByID(2));
  EXPECT_EQ(page->Title(), QStringLiteral("個人成績 2023年1月～2023年12月の佐藤 二郎[税別]"));
  EXPECT_EQ(g->Cells(3, 2), QStringLiteral("5,000"));
  EXPECT_EQ(g->Cells(1, 1), QString());

  // With tax: each month as its slips of every shop were entered (here 8 % from July).
  page->SetStaff(AllStaffList->FindByID(1));
  QStringList asked;
  SetPeriodTaxLookup([&](int startShop, int endShop, TDateTime start, TDateTime end, uint8_t mode, uint8_t& type,
                         double& rate) {
    asked << QStringLiteral("%1-%2 %3 %4 %5")
                 .arg(startShop)
                 .arg(endShop)
                 .arg(FormatDateTime(QStringLiteral("yyyy/mm/dd"), start), FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn"), end))
                 .arg(mode);
    type = 1;
    rate = MonthOf(start) >= 7 ? 0.08 : 0.1;
    return true;
  });
  page->SetTaxType(2);
  SetPeriodTaxLookup({});
  EXPECT_EQ(g->Cells(2, 1), QStringLiteral("11,000"));
  EXPECT_EQ(g->Cells(4, 3), QStringLiteral("2,200"));
  EXPECT_EQ(g->Cells(3, 9), QStringLiteral("6,480"));
  ASSERT_EQ(asked.size(), 12);
  EXPECT_EQ(Text(asked[0]), "0-9999 2023/01/01 2023/01/31 23:59 0");
  EXPECT_EQ(Text(asked[11]), "0-9999 2023/12/01 2023/12/31 23:59 0");
}

TEST_F(VandryPersonal, ShortRangesFutureMonthsAndCaptionsOnly) {
  // Six months: both average rows, the second without a month of its own.
  TFormAnalyzeForVandry3* page = Open(On(2023, 1, 1), On(2023, 6, 1));
  TStringGrid* g = page->GridData;
  ASSERT_EQ(g->RowCount(), 9);
  EXPECT_EQ(g->Cells(0, 7), QStringLiteral("上半平均"));
  EXPECT_EQ(g->Cells(0, 8), QStringLiteral("下半平均"));
  EXPECT_EQ(g->Cells(1, 7), QStringLiteral("0.3"));
  EXPECT_EQ(Lines(RowCells(g, 8)), Lines(QStringList(10, QString())));
  EXPECT_TRUE(page->SummaryRow(8));

  // Three months: no average row.
  page->SetTransitionTerm(On(2023, 1, 1), On(2023, 3, 1));
  ASSERT_EQ(g->RowCount(), 4);
  EXPECT_FALSE(page->SummaryRow(3));

  // One month, the last one filled being also the first: its row alone, with the return rates
  // of January's visits.
  page->SetTransitionTerm(On(2023, 5, 1), On(2023, 5, 1));
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_EQ(Lines(ColumnCells(g, 0)), Lines({"2023年", "5月"}));
  EXPECT_EQ(Lines(RowCells(g, 1)), Lines({"", "", "", "", "", "100.0%", "100.0%", "", "", ""}));
  EXPECT_FALSE(page->SummaryRow(1));

  // 2024 to December: May on only captions; June's slip is not shown; the first half's
  // average over the four months to April, the second half in the future.
  page->SetTransitionTerm(On(2024, 1, 1), On(2024, 12, 1));
  ASSERT_EQ(g->RowCount(), 15);
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("2"));
  EXPECT_EQ(g->Cells(1, 6), QString());
  EXPECT_EQ(g->Cells(0, 6), QStringLiteral("6月"));
  EXPECT_EQ(g->Cells(1, 7), QStringLiteral("0.5"));
  EXPECT_EQ(g->Cells(2, 7), QStringLiteral("500"));
  EXPECT_EQ(Lines(RowCells(g, 14)), Lines(QStringList(10, QString())));
  // A range wholly in the future: 上半平均 keeps its caption only.
  page->SetTransitionTerm(On(2025, 1, 1), On(2025, 12, 1));
  EXPECT_EQ(g->Cells(0, 7), QStringLiteral("上半平均"));
  EXPECT_EQ(g->Cells(1, 7), QString());

  // An inverted range: the twelve captions (リーフ戻り数 among them), the rows emptied.
  page->SetTransitionTerm(On(2023, 12, 1), On(2023, 1, 1));
  EXPECT_EQ(g->ColCount(), 12);
  EXPECT_EQ(g->Cells(5, 0), QStringLiteral("リーフ戻り数"));
  EXPECT_EQ(g->RowCount(), 15) << "the row count stays";
  EXPECT_FALSE(page->SummaryRow(7)) << "no average row among the emptied rows";
  for (int r = 1; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) EXPECT_TRUE(g->Cells(c, r).isEmpty()) << c << "," << r;
  EXPECT_EQ(page->ComboGraphItem->count(), 11);

  // Shop 3 has no staff: no one chosen, the captions only, "？？" in the title.
  page->SetTransitionTerm(On(2023, 1, 1), On(2023, 12, 1));
  page->SetShop(ShopList->FindByID(3));
  EXPECT_EQ(page->Staff, nullptr);
  EXPECT_EQ(page->Title(), QStringLiteral("個人成績 2023年1月～2023年12月の？？[税別]"));
  EXPECT_EQ(g->ColCount(), 12);
  EXPECT_EQ(g->Cells(0, 0), QString());
  EXPECT_EQ(g->Cells(0, 1), QString());
}

// The work tables follow the range; a reload for another staff member reads them again.
TEST_F(VandryPersonal, TablesAreBuiltWhenTheRangeChanges) {
  TFormAnalyzeForVandry3* page = Open(On(2023, 1, 1), On(2023, 12, 1));
  AddSlip({1, 30, On(2023, 4, 3), 103, 2, 7000});
  page->RefreshPage();
  EXPECT_EQ(page->GridData->Cells(3, 4), QString());
  page->SetTransitionTerm(On(2023, 1, 1), On(2023, 12, 1));
  EXPECT_EQ(page->GridData->Cells(3, 4), QStringLiteral("7,000"));
}

// The tables of a range hold the members asked for: another member over the same range gets his
// rows added, a slip of both members once (slips 6 and 7 nominate 1 and have 2 as their main
// staff member), and a new range starts with its member alone.
TEST_F(VandryPersonal, AMemberAskedLaterHasHisRowsAddedOnce) {
  Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, Point, Price, Minutes, \"Date\") "
                      "VALUES (1, 6, 1, 2, 2.5, 0, 0, ?)"),
       {On(2024, 2, 3)});
  TFormAnalyzeForVandry3* page = Open(On(2024, 1, 1), On(2024, 12, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("2"));
  EXPECT_EQ(g->Cells(3, 2), QString());
  const QString slips = QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT SlipID) FROM temp.\"~Vandry3Pre_1\"");
  EXPECT_EQ(Db().SelectRows(slips)[0][0].toInt(), 3) << "member 1's slips of 2024: 6, 7 and 8";
  page->SetStaff(AllStaffList->FindByID(2));
  EXPECT_EQ(g->Cells(3, 2), QStringLiteral("2,000")) << "slips 6 and 7, each once";
  EXPECT_EQ(g->Cells(10, 2), QStringLiteral("2.5"));
  EXPECT_EQ(g->Cells(1, 2), QString());
  page->SetStaff(AllStaffList->FindByID(1));
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("2"));
  EXPECT_EQ(g->Cells(10, 2), QString()) << "member 2's work line is not member 1's";
  const auto counts = Db().SelectRows(slips);
  EXPECT_EQ(counts[0][0].toInt(), counts[0][1].toInt()) << "no slip twice";
  page->SetTransitionTerm(On(2023, 1, 1), On(2023, 12, 1));
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("2"));
  EXPECT_EQ(Db().SelectRows(slips)[0][0].toInt(), 4) << "member 1's slips of 2023 alone: 1, 2, 4 and 5";
}

// The return rates of a month are those of the member's visits four months before, within the
// days of the salary settings (30 here): a visit is a slip that is no claim and not the shop
// customer's; its next visit is the customer's first later day, a claim too.
TEST_F(VandryPersonal, ReturnRatesOfTheVisitsFourMonthsBefore) {
  TSalaryEnv& salary = Environment->Salary;
  const TSalaryEnv saved = salary;
  salary.DaysOfReturnRate = 30;
  salary.VisitTypeOfReturnRate = 1;
  for (int c = 201; c <= 209; ++c) AddCustomer(1, c);
  int slip = 20;
  const auto visit = [&](int customer, TDateTime date, int type = 2, bool claim = false, bool shopCustomer = false) {
    TSlip s{1, ++slip, date, customer, type, 1000};
    s.Claim = claim;
    s.ShopCustomer = shopCustomer;
    AddSlip(s);
  };
  visit(201, On(2023, 4, 1));  // back in 30 days: returned
  visit(201, On(2023, 5, 1));
  visit(202, On(2023, 4, 1));  // 31 days: not
  visit(202, On(2023, 5, 2));
  visit(203, On(2023, 4, 2));  // two slips of one day, no later one: two visits, no return
  visit(203, On(2023, 4, 2));
  visit(204, On(2023, 4, 3));  // back on a claim: returned
  visit(204, On(2023, 4, 10), 2, true);
  visit(205, On(2023, 4, 4), 2, true);  // a claim is no visit
  visit(205, On(2023, 4, 20));
  visit(206, On(2023, 4, 4), 2, false, true);  // nor is the shop customer's slip
  visit(206, On(2023, 4, 20), 2, false, true);
  visit(207, On(2023, 4, 5), 1);  // a new customer back in 25 days
  visit(207, On(2023, 4, 30), 1);
  visit(208, On(2023, 4, 6), 3);  // a fixed one in 29 days
  visit(208, On(2023, 5, 5), 3);
  visit(209, On(2023, 4, 7));  // back in 24 days, and again long after: the first later day counts
  visit(209, On(2023, 5, 1));
  visit(209, On(2023, 10, 1));
  TFormAnalyzeForVandry3* page = Open(On(2023, 1, 1), On(2023, 12, 1));
  salary = saved;
  // August (row 9): April's visits, 5 returns of 10 (205's of 20 April and 207's of 30 April
  // are April's visits without a later one); 新規 1 of 2, 再来 3 of 7, 固定 1 of 1.
  EXPECT_EQ(Lines(RowCells(page->GridData, 9).mid(5, 4)), Lines({"50.0%", "50.0%", "42.9%", "100.0%"}));
}

// A span of 0 days counts any later visit as a return; a span of 1 day the next day's only.
TEST_F(VandryPersonal, ReturnRatesWithASpanOfNoneAndOfOneDay) {
  TSalaryEnv& salary = Environment->Salary;
  const TSalaryEnv saved = salary;
  for (int c = 301; c <= 303; ++c) AddCustomer(1, c);
  int slip = 40;
  const auto visit = [&](int customer, TDateTime date) { AddSlip(TSlip{1, ++slip, date, customer, 2, 1000}); };
  visit(301, On(2023, 4, 1));  // back after 244 days
  visit(301, On(2023, 12, 1));
  visit(302, On(2023, 4, 3));  // back the next day
  visit(302, On(2023, 4, 4));
  visit(303, On(2023, 4, 5));  // back two days on
  visit(303, On(2023, 4, 7));
  // August (row 9) shows April's five visits.
  const struct {
    int Span;
    const char* Rate;
  } cases[] = {{0, "60.0%"}, {1, "20.0%"}};
  TFormAnalyzeForVandry3* page = Open(On(2023, 1, 1), On(2023, 12, 1));
  for (const auto& c : cases) {
    salary.DaysOfReturnRate = c.Span;
    page->RefreshPage();
    EXPECT_EQ(page->GridData->Cells(6, 9), QString::fromUtf8(c.Rate)) << "span " << c.Span;
  }
  salary = saved;
}

// The visit type of the salary settings: 0 counts every type, any other that type alone. A
// visit's next one is of its own type: 403's later visit of type 1 is no return of its type-2
// visit.
TEST_F(VandryPersonal, ReturnRatesOfOneVisitTypeOrOfEvery) {
  TSalaryEnv& salary = Environment->Salary;
  const TSalaryEnv saved = salary;
  salary.DaysOfReturnRate = 0;
  for (int c = 401; c <= 403; ++c) AddCustomer(1, c);
  AddSlip({1, 41, On(2023, 4, 1), 401, 2, 1000});
  AddSlip({1, 42, On(2023, 12, 1), 401, 2, 1000});
  AddSlip({1, 43, On(2023, 4, 2), 402, 2, 1000});
  AddSlip({1, 44, On(2023, 12, 2), 402, 2, 1000});
  AddSlip({1, 45, On(2023, 4, 3), 403, 2, 1000});
  AddSlip({1, 46, On(2023, 12, 3), 403, 2, 1000});
  Exec(QStringLiteral("UPDATE Slip_V SET VisitTypeID = 2 WHERE SlipID IN (43, 44, 45)"));
  // August (row 9) shows April's visits: 401 (type 1, back), 402 (type 2, back), 403 (type 2).
  const struct {
    int VisitType;
    const char* Rate;
  } cases[] = {{0, "66.7%"}, {1, "100.0%"}, {2, "50.0%"}, {3, ""}};
  TFormAnalyzeForVandry3* page = Open(On(2023, 1, 1), On(2023, 12, 1));
  for (const auto& c : cases) {
    salary.VisitTypeOfReturnRate = c.VisitType;
    page->RefreshPage();
    EXPECT_EQ(page->GridData->Cells(6, 9), QString::fromUtf8(c.Rate)) << "visit type " << c.VisitType;
  }
  salary = saved;
}

// A range of more than twelve months keeps the same month of two years apart: January 2023
// shows the visits of September 2022 (back on a claim), January 2024 those of September 2023
// (not back).
TEST_F(VandryPersonal, FourteenMonthsKeepTheSameMonthOfTwoYearsApart) {
  for (int c = 501; c <= 502; ++c) AddCustomer(1, c);
  AddSlip({1, 51, On(2022, 9, 5), 501, 2, 1000});
  AddSlip({1, 52, On(2022, 9, 10), 501, 2, 0, 0, 0, true});
  AddSlip({1, 53, On(2023, 9, 5), 502, 2, 1000});
  TFormAnalyzeForVandry3* page = Open(On(2023, 1, 1), On(2024, 2, 1));
  TStringGrid* g = page->GridData;
  ASSERT_EQ(g->RowCount(), 17);
  EXPECT_EQ(Lines(ColumnCells(g, 0).mid(13)), Lines({"12月", "1月", "2月", "下半平均"}));
  EXPECT_EQ(g->Cells(6, 1), QStringLiteral("100.0%"));
  EXPECT_EQ(g->Cells(6, 14), QStringLiteral("0.0%"));
  EXPECT_EQ(g->Cells(1, 15), QStringLiteral("2")) << "February 2024's nominations";
}

TEST_F(VandryPersonal, TheGraphDrawsOneColumnOverTheMonths) {
  TFormAnalyzeForVandry3* page = Open(On(2023, 1, 1), On(2023, 12, 1));
  ASSERT_EQ(page->ComboGraphItem->count(), 10);
  EXPECT_EQ(page->ComboGraphItem->currentText(), QStringLiteral("指名数"));
  auto* line = qobject_cast<QLineSeries*>(page->Chart()->series().value(0));
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->count(), 12) << "the months without the averages";
  EXPECT_DOUBLE_EQ(line->at(0).y(), 2);
  EXPECT_DOUBLE_EQ(line->at(1).y(), 0);
  EXPECT_EQ(line->attachedAxes().size(), 2);

  // A rate is drawn as its number.
  page->GridData->SetCells(6, 8, QStringLiteral("45.3%"));
  page->ComboGraphItem->setCurrentIndex(5);
  EXPECT_EQ(page->Chart()->title(), QStringLiteral("総再来率"));
  line = qobject_cast<QLineSeries*>(page->Chart()->series().value(0));
  ASSERT_NE(line, nullptr);
  EXPECT_DOUBLE_EQ(line->at(4).y(), 100);
  EXPECT_DOUBLE_EQ(line->at(6).y(), 45.3) << "July, the row after 上半平均";
  // A column of zeros still gets a scale to draw on.
  page->ComboGraphItem->setCurrentIndex(8);
  auto* values = qobject_cast<QValueAxis*>(page->Chart()->axes(Qt::Vertical).value(0));
  ASSERT_NE(values, nullptr);
  EXPECT_GT(values->max(), values->min());
  page->ComboGraphItem->setCurrentIndex(5);
  page->RadioGraphType->SetItemIndex(1);
  auto* bars = qobject_cast<QBarSeries*>(page->Chart()->series().value(0));
  ASSERT_NE(bars, nullptr);
  EXPECT_EQ(bars->barSets().value(0)->count(), 12);
  EXPECT_DOUBLE_EQ(bars->barSets().value(0)->at(6), 45.3);
  page->RefreshPage();
  EXPECT_EQ(page->ComboGraphItem->currentIndex(), 0);
}

TEST_F(VandryPersonal, AverageRowColoursPrintAndCsv) {
  TFormAnalyzeForVandry3* page = Open(On(2023, 1, 1), On(2023, 12, 1));
  TStringGrid* g = page->GridData;
  g->SetRow(2);
  const struct {
    int Col, Row;
    const char* Screen;
    TColor Print;
    int Align;
  } cells[] = {{0, 0, "FF9A9A C", 0xFF9A9A, 1}, {0, 1, "80F5F9 L", 0x80F5F9, 0}, {1, 1, "FFFFFF R", clWhite, 2},
               {0, 7, "A5FFFF L", 0xA5FFFF, 0}, {1, 7, "A5FFFF R", 0xA5FFFF, 2}, {0, 2, "3EBBFF L", 0x80F5F9, 0},
               {1, 2, "3EBBFF -", clWhite, 2}};
  for (const auto& c : cells) {
    EXPECT_EQ(Text(PaintedCell(g, c.Col, c.Row)), c.Screen) << c.Col << "," << c.Row;
    TCellParam param;
    param.Color = clWhite;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    page->GetPrintCellParam(g, canvas, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Print) << c.Col << "," << c.Row;
    EXPECT_EQ(param.HorzAlign, c.Align) << c.Col << "," << c.Row;
  }
  // The first month row is selected like any other.
  g->SetRow(1);
  EXPECT_EQ(Text(PaintedCell(g, 0, 1)), "3EBBFF L");
  EXPECT_EQ(Text(PaintedCell(g, 1, 1)), "3EBBFF R");
  EXPECT_EQ(Text(PaintedCell(g, 0, 2)), "80F5F9 L");
  const QString file = Folder.File(QStringLiteral("vandry3.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  EXPECT_EQ(Dialogs.Last().Value, page->Title() + QStringLiteral(".csv"));
  const QStringList lines = FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(Text(lines[7]), "上半平均,0.3,\"1,667\",\"1,667\",333,0.2,16.7%,16.7%,0.0%,0.0%,1.0");
}

}  // namespace
}  // namespace vesmar::test
