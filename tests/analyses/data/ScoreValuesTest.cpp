// The score-sheet values of a period over a data folder made by the start-up maintenance.
// May 2024 (shop 1 unless said):
//   s1 5/02 new, staff 1 named 1, female, 5,000 + 1,000 retail, category 2, next date,
//      introduced (type 1) by staff 2
//   s2 5/02 repeat, staff 1, male, 4,000, category 3 once and category 5 twice
//   s3 5/03 fixed, staff 2 named 2, sex code 2, 3,000, category 4, introduction type 0
//   s4 5/04 claim without sales, staff 1, female
//   s5 5/05 claim with 2,000, repeat, staff 1, female
//   s6 5/06 shop 2, new, staff 1, female, 6,000
// The return rates: a fixture of its own (the month of March 2024 against February and April).
#include "analyses/data/VesmarAnalyzeDm.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "scores/model/VesmarScores.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace vesmar::test {
namespace {

TDateTime SvD(int month, int day) { return EncodeDate(2024, month, day); }

struct TSvSlip {
  int Shop, Slip;
  TDateTime Date;
  int Customer, Type, Staff;
  QVariant Named = {};
  QVariant Sex = 1;
  double Tech = 5000, Item = 0;
  bool Claim = false;
  std::map<int, int> Categories = {};  // large category -> lines
  QVariant NextDate = {};
  QVariant IntroducedType = {}, IntroducedStaff = {};
};

class ScoreValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Customer.db", "Cycle.db", "D_Visit.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    Score = TVesmarScore::NewForOwner(sotShop);
  }
  void TearDown() override {
    Score.reset();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }

  TDbSession& Db() { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& values = {}) { Db().ExecNative(sql, values); }

  void AddSlip(const TSvSlip& s) {
    const double total = s.Tech + s.Item;
    Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, TaxType, TaxRate) "
                        "VALUES (?, ?, ?, 1, ?, 1, 0.1)"),
         {s.Shop, s.Slip, s.Date, s.Customer});
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, CustomerTypeID, "
                        "StaffID, NamedStaffID, IsShopCustomer, IsClaim, Sexuality, TechCount, ItemCount, "
                        "TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, TotalSalesWithTax, TaxType, "
                        "TaxRate, NextDate, IntroducedType, IntroducedStaffID, Status) "
                        "VALUES (?, ?, ?, 1, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, 1, 0.1, ?, ?, ?, 3)"),
         {s.Shop, s.Slip, s.Date, s.Customer, s.Type, s.Staff, s.Named, s.Claim ? 1 : 0, s.Sex, s.Tech > 0 ? 1 : 0,
          s.Item > 0 ? 1 : 0, s.Tech, s.Item, total, total * 1.1, s.NextDate, s.IntroducedType, s.IntroducedStaff});
    for (const auto& [category, lines] : s.Categories)
      Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_%1=? WHERE ShopID=? AND SlipID=?")
               .arg(category, 2, 10, QLatin1Char('0')),
           {lines, s.Shop, s.Slip});
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "CustomerTypeID, StaffID, NamedStaffID, IsShopCustomer, IsClaim, TechCount, "
                        "TechSalesWithoutTax, ItemSalesWithoutTax, Status) VALUES (?, ?, 1, ?, 1, ?, ?, ?, ?, 0, ?, "
                        "?, ?, ?, 3)"),
         {s.Shop, s.Slip, s.Date, s.Customer, s.Type, s.Staff, s.Named, s.Claim ? 1 : 0, s.Tech > 0 ? 1 : 0, s.Tech,
          s.Item});
  }
  void AddMaySlips() {
    AddSlip({1, 1, SvD(5, 2), 1, 1, 1, 1, 1, 5000, 1000, false, {{2, 1}}, SvD(6, 2), 1, 2});
    AddSlip({1, 2, SvD(5, 2), 2, 2, 1, {}, 0, 4000, 0, false, {{3, 1}, {5, 2}}});
    AddSlip({1, 3, SvD(5, 3), 3, 3, 2, 2, 2, 3000, 0, false, {{4, 1}}, {}, 0});
    AddSlip({1, 4, SvD(5, 4), 4, 2, 1, {}, 1, 0, 0, true});
    AddSlip({1, 5, SvD(5, 5), 5, 2, 1, {}, 1, 2000, 0, true});
    AddSlip({2, 6, SvD(5, 6), 6, 1, 1, {}, 1, 6000});
  }
  double Value(const char16_t* caption) const {
    const TVesmarGeneralItem* item = Score->Items()->FindByCaption(QString::fromUtf16(caption));
    return item ? item->GetAsFloat() : -1;
  }
  void ExpectValues(const std::map<std::u16string, double>& expected, const char* what) const {
    for (const auto& [caption, value] : expected)
      EXPECT_DOUBLE_EQ(Value(caption.c_str()), value) << what << ": " << QString::fromStdU16String(caption).toStdString();
  }

  TempFolder Folder;
  std::unique_ptr<TVesmarScore> Score;
};

TEST_F(ScoreValuesTest, TheShopSheetOfAPeriod) {
  AddMaySlips();
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->LoadShopScoreValues(1, 1, SvD(5, 1), SvD(5, 31), Score.get());
  // s4 (a claim without sales) is nowhere; s5 (a claim with sales) counts; s6 is of shop 2.
  // Male is every code but female's 1: s3's code 2 with s2's 0.
  ExpectValues({{u"総客数", 4},        {u"客数", 4},          {u"技術売上", 14000},   {u"店販売上", 1000},
                {u"総売上", 15000},    {u"新規客数", 1},      {u"再来客数", 2},       {u"固定客数", 1},
                {u"新規客売上", 6000}, {u"再来客売上", 6000}, {u"固定客売上", 3000},  {u"女性客数", 2},
                {u"女性客売上", 8000}, {u"男性客数", 2},      {u"男性客売上", 7000},  {u"指名客数", 2},
                {u"指名客売上", 9000}, {u"紹介客数", 1},      {u"紹介客売上", 6000},  {u"次回予約数", 1},
                {u"カラー客数", 1},    {u"パーマ客数", 1},    {u"トリートメント客数", 1}},
               "shop 1");
  EXPECT_EQ(Score->DayCount, 3) << "the claim day 5/04 is no business day";
  EXPECT_EQ(FOUND(Score->Items()->FindByCaption(QStringLiteral("総客数")))->ValueType(), svtFloat);
  dm->LoadShopScoreValues(0, 9999, SvD(5, 1), SvD(5, 31), Score.get());
  ExpectValues({{u"総客数", 5}, {u"技術売上", 20000}, {u"新規客数", 2}, {u"女性客数", 3}}, "all shops");
  EXPECT_EQ(Score->DayCount, 4);
  // A period without slips: counts and sales 0, no business day.
  dm->LoadShopScoreValues(0, 9999, SvD(6, 1), SvD(6, 30), Score.get());
  ExpectValues({{u"総客数", 0}, {u"客数", 0}, {u"技術売上", 0}, {u"総売上", 0}, {u"女性客数", 0}, {u"スタッフ数", 0}},
               "June");
  EXPECT_EQ(Score->DayCount, 0);
}

TEST_F(ScoreValuesTest, TheStaffSheetOfAPeriodOverEveryShop) {
  AddMaySlips();
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->LoadStaffScoreValues(1, Score.get(), SvD(5, 1), SvD(5, 31));
  EXPECT_EQ(Score->OwnerType, sotStaff);
  // Sales by customer type and by sex are technique sales here.
  ExpectValues({{u"総客数", 4},         {u"客数", 4},           {u"技術売上", 17000},  {u"店販売上", 1000},
                {u"総売上", 18000},     {u"新規客数", 2},       {u"再来客数", 2},      {u"固定客数", 0},
                {u"新規客売上", 11000}, {u"再来客売上", 6000},  {u"女性客数", 3},      {u"女性客売上", 13000},
                {u"男性客数", 1},       {u"男性客売上", 4000},  {u"指名客数", 1},      {u"指名客売上", 5000},
                {u"紹介客数", 0},       {u"次回予約数", 1},     {u"カラー客数", 1},    {u"パーマ客数", 1},
                {u"スタッフ数", 0}},
               "staff 1");
  EXPECT_EQ(Score->DayCount, 3) << "5/02, 5/05 and 5/06 of shop 2";
  EXPECT_EQ(FOUND(Score->Items()->FindByCaption(QStringLiteral("総客数")))->ValueType(), svtInteger);
  EXPECT_EQ(FOUND(Score->Items()->FindByCaption(QStringLiteral("技術売上")))->ValueType(), svtCurrency);
  // Further customer types (4, and 0) count in the totals and set no type's items; a named
  // staff member 0 is nobody.
  AddSlip({1, 7, SvD(5, 7), 7, 4, 2, {}, 1, 1000});
  AddSlip({1, 8, SvD(5, 7), 8, 0, 2, 0, 0, 500});
  dm->LoadStaffScoreValues(2, Score.get(), SvD(5, 1), SvD(5, 31));
  ExpectValues({{u"総客数", 3}, {u"固定客数", 1}, {u"固定客売上", 3000}, {u"新規客数", 0}, {u"再来客数", 0},
                {u"新規客売上", 0}, {u"再来客売上", 0},
                {u"女性客数", 1}, {u"男性客数", 2}, {u"技術売上", 4500}, {u"紹介客数", 1}, {u"紹介客売上", 5000},
                {u"指名客数", 1}},
               "staff 2, who introduced s1");
  dm->LoadStaffScoreValues(1, Score.get(), SvD(5, 4), SvD(5, 4));
  ExpectValues({{u"総客数", 0}, {u"技術売上", 0}}, "the claim without sales alone");
  EXPECT_EQ(Score->DayCount, 0);
}

TEST_F(ScoreValuesTest, TheCategoryItemsFollowTheChartSettingsOnBothSheets) {
  AddMaySlips();
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  const struct {
    int Color;
    double Shop, Staff;  // カラー客数 of shop 1 and of staff 1
  } cases[] = {{2, 1, 1}, {5, 2, 2}, {3, 1, 1}, {9, 0, 0}, {0, 0, 0}};
  for (const auto& c : cases) {
    Environment->Chart.LargeCategoryID_Color = c.Color;
    dm->LoadShopScoreValues(1, 1, SvD(5, 1), SvD(5, 31), Score.get());
    EXPECT_DOUBLE_EQ(Value(u"カラー客数"), c.Shop) << "shop, category " << c.Color;
    EXPECT_DOUBLE_EQ(Value(u"総客数"), 4) << "the fill goes on, category " << c.Color;
    dm->LoadStaffScoreValues(1, Score.get(), SvD(5, 1), SvD(5, 31));
    EXPECT_DOUBLE_EQ(Value(u"カラー客数"), c.Staff) << "staff, category " << c.Color;
    EXPECT_DOUBLE_EQ(Value(u"次回予約数"), 1) << "the fill goes on, category " << c.Color;
  }
  Environment->Chart.LargeCategoryID_Treatment = 8;
  Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_08=3 WHERE SlipID=3"));
  dm->LoadShopScoreValues(1, 1, SvD(5, 1), SvD(5, 31), Score.get());
  EXPECT_DOUBLE_EQ(Value(u"トリートメント客数"), 3) << "the last column";
}

TEST_F(ScoreValuesTest, TheStaffCountOfTheDayRecords) {
  // Visit type 1 only; a day's staff is summed over the shops.
  const struct {
    int Shop;
    TDateTime Date;
    int VisitType;
    QVariant Staff;
  } days[] = {{1, SvD(5, 2), 1, 3}, {1, SvD(5, 3), 1, 5}, {2, SvD(5, 2), 1, 2},
              {1, SvD(5, 2), 2, 9}, {2, SvD(5, 3), 1, QVariant()}, {1, SvD(6, 1), 1, 7}};
  for (const auto& d : days)
    Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (?, ?, ?, ?)"),
         {d.Shop, d.Date, d.VisitType, d.Staff});
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->LoadShopScoreValues(1, 1, SvD(5, 1), SvD(5, 31), Score.get());
  EXPECT_DOUBLE_EQ(Value(u"スタッフ数"), 4);
  dm->LoadShopScoreValues(0, 9999, SvD(5, 1), SvD(5, 31), Score.get());
  EXPECT_DOUBLE_EQ(Value(u"スタッフ数"), 5) << "(3 + 2 + 5) over two days";
  dm->LoadShopScoreValues(2, 2, SvD(5, 3), SvD(5, 3), Score.get());
  EXPECT_DOUBLE_EQ(Value(u"スタッフ数"), 0) << "an empty staff count is no record";
}

// March 2024: staff 1 serves 40 new customers (10 back on 4/20, one more only after 144 days)
// and 2 fixed customers (one back); staff 2 serves 4 new customers (2 back). February: 5 new
// customers, all back within 10 days. April holds only the returns, none followed again.
TEST_F(ScoreValuesTest, TheReturnRatesOfTheMonthReturnMonthsBack) {
  int slip = 0;
  auto visit = [&](int customer, TDateTime date, int type, int staff) {
    AddSlip({1, ++slip, date, customer, type, staff});
  };
  for (int c = 1; c <= 40; ++c) {
    visit(c, SvD(3, 10), 1, 1);
    if (c <= 10) visit(c, SvD(4, 20), 2, 1);
  }
  visit(11, SvD(8, 1), 2, 1);
  for (int c = 41; c <= 44; ++c) {
    visit(c, SvD(3, 12), 1, 2);
    if (c <= 42) visit(c, SvD(4, 20), 2, 2);
  }
  visit(45, SvD(3, 15), 3, 1);
  visit(46, SvD(3, 15), 3, 1);
  visit(45, SvD(4, 15), 3, 1);
  for (int c = 50; c < 55; ++c) {
    visit(c, SvD(2, 10), 1, 1);
    visit(c, SvD(2, 20), 2, 1);
  }
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  const struct {
    int Months, Span;
    double ShopNew, ShopFixed, ShopAll, StaffNew;
  } cases[] = {
      {4, 120, 12.0 / 44 * 100, 50, 13.0 / 46 * 100, 25},  // March
      {3, 120, 0, 0, 0, 0},                               // April: only repeat visits, none back
      {4, 30, 0, 0, 0, 0},                                // March, but every return takes longer
      {5, 120, 100, 0, 50, 100},                          // February: its returns never came again
      {6, 120, 0, 0, 0, 0},                               // January: no visits, no rates
  };
  for (const auto& c : cases) {
    Environment->Chart.ReturnMonths = c.Months;
    Environment->Chart.ReturnRateSpan = c.Span;
    const std::string what = "ReturnMonths " + std::to_string(c.Months) + ", span " + std::to_string(c.Span);
    dm->LoadShopScoreValues(1, 1, SvD(7, 1), SvD(7, 15), Score.get());
    EXPECT_NEAR(Value(u"新規再来率"), c.ShopNew, 1e-9) << what;
    EXPECT_NEAR(Value(u"固定再来率"), c.ShopFixed, 1e-9) << what;
    EXPECT_NEAR(Value(u"総再来率"), c.ShopAll, 1e-9) << what;
    dm->LoadStaffScoreValues(1, Score.get(), SvD(7, 1), SvD(7, 15));
    EXPECT_NEAR(Value(u"新規再来率"), c.StaffNew, 1e-9) << what << ", staff 1";
  }
  Environment->Chart.ReturnMonths = 4;
  Environment->Chart.ReturnRateSpan = 120;
  dm->LoadStaffScoreValues(2, Score.get(), SvD(7, 1), SvD(7, 15));
  EXPECT_DOUBLE_EQ(Value(u"新規再来率"), 50) << "staff 2";
  EXPECT_DOUBLE_EQ(Value(u"再来固定率"), 0) << "no repeat visit in March: unset";
  // New customers the member served at another shop count too: two more, neither back.
  for (int c = 80; c <= 81; ++c) AddSlip({2, ++slip, SvD(3, 12), c, 1, 2});
  dm->LoadStaffScoreValues(2, Score.get(), SvD(7, 1), SvD(7, 15));
  EXPECT_NEAR(Value(u"新規再来率"), 2.0 / 6 * 100, 1e-9) << "staff 2 over both shops";
  // In March a visit of no customer type, which counts in the total rate alone, and the one
  // repeat customer, who is back: a rate of one customer.
  AddSlip({1, ++slip, SvD(3, 20), 90, 1, 3});
  for (const char* table : {"Slip_R", "Slip_V"})
    Exec(QStringLiteral("UPDATE %1 SET CustomerTypeID=NULL WHERE SlipID=?").arg(QLatin1String(table)), {slip});
  visit(91, SvD(3, 22), 2, 3);
  visit(91, SvD(4, 22), 2, 3);
  dm->LoadShopScoreValues(1, 1, SvD(7, 1), SvD(7, 15), Score.get());
  EXPECT_NEAR(Value(u"新規再来率"), 12.0 / 44 * 100, 1e-9);
  EXPECT_NEAR(Value(u"再来固定率"), 100, 1e-9);
  EXPECT_NEAR(Value(u"固定再来率"), 50, 1e-9);
  EXPECT_NEAR(Value(u"総再来率"), 14.0 / 48 * 100, 1e-9);
}

}  // namespace
}  // namespace vesmar::test
