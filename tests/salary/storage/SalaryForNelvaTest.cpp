// The chain's allowance add-on: the bands of its measures, the table lookups at their
// edges, the strict and non-strict achievement tests, which items are added, and the switch.
#include "SalaryDataFolder.h"

#include "salary/storage/VesmarNelvaArrayViewerFm.h"
#include "salary/storage/VesmarSalaryForNelva.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "scores/model/QaScoreClasses.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Names that are not listed stay absent from the score, which the tests of missing items rely on.
std::unique_ptr<TQaScore> ScoreWith(std::initializer_list<std::pair<const char*, long double>> values) {
  auto score = std::make_unique<TQaScore>();
  for (const auto& [name, value] : values) score->Items()->SetValue(QString::fromUtf8(name), true, value);
  return score;
}

// The fallback is -1, so a missing item cannot pass for an expected allowance of 0.
long double ValueOf(const TQaScore& score, const char* name) {
  return score.Items()->GetValue(QString::fromUtf8(name), false, -1);
}

TEST(SalaryForNelvaTest, BandsOfTheMeasures) {
  // Every value goes through all three functions, so the percentages also check the lowest
  // productivity band and the large amounts the top rate bands. The pairs sit on either side of an
  // edge: 69.94 is still in return band 1 while 69.95 already counts as 70.0, and 449,999.5 counts
  // as 450,000 where 449,999.4 does not.
  const struct {
    long double Value;
    int Return, NewReturn, Productivity;
  } rows[] = {
      {34.94L, 1, 1, 1},       {35.0L, 1, 2, 1},       {69.94L, 1, 7, 1},     {69.95L, 2, 7, 1},
      {75.0L, 3, 7, 1},        {94.94L, 6, 7, 1},      {95.0L, 7, 7, 1},      {449999.4L, 7, 7, 1},
      {449999.5L, 7, 7, 2},    {519999.9L, 7, 7, 4},   {699999.0L, 7, 7, 7},  {700000.0L, 7, 7, 8},
      {800000.0L, 7, 7, 9},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ReturnRateBand(r.Value), r.Return) << static_cast<double>(r.Value);
    EXPECT_EQ(NewReturnRateBand(r.Value), r.NewReturn) << static_cast<double>(r.Value);
    EXPECT_EQ(NelvaProductivityBand(r.Value), r.Productivity) << static_cast<double>(r.Value);
  }
  // Band and coefficient step at different counts, so each needs its own expectation. From 6 to 7
  // introductions the band stays 4 while the coefficient rises from 0.6 to 0.8; from 7 to 8 only
  // the band rises. Band 5 is the last, but the coefficient climbs on to 1.4 at 15.
  const struct {
    long double Introduced;
    int Band;
    long double Coefficient;
  } intro[] = {{0, 1, 0}, {0.5L, 1, 0}, {2.5L, 2, 0}, {3.5L, 3, 0.6L}, {5, 3, 0.6L}, {6, 4, 0.6L},
               {7, 4, 0.8L}, {8, 5, 0.8L}, {10, 5, 1.0L}, {11, 5, 1.1L}, {12, 5, 1.1L}, {14, 5, 1.3L}, {15, 5, 1.4L}};
  for (const auto& r : intro) {
    auto score = ScoreWith({{"紹介客数", r.Introduced}});
    EXPECT_EQ(NelvaIntroductionBand(score.get()), r.Band) << static_cast<double>(r.Introduced);
    EXPECT_DOUBLE_EQ(NelvaIntroductionCoefficient(score.get()), r.Coefficient) << static_cast<double>(r.Introduced);
  }
  // The first edge lies half a yen below 20,000, so 19,999.5 is already in band 2; 34,999 and
  // 35,000 are the last and first amounts of bands 3 and 4.
  const struct {
    long double Ap;
    int Band;
  } ap[] = {{19999.4L, 1}, {19999.5L, 2}, {30000, 3}, {34999, 3}, {35000, 4}, {40000, 5}};
  for (const auto& r : ap)
    EXPECT_EQ(NelvaApBand(ScoreWith({{"店販AP金額", r.Ap}}).get()), r.Band) << static_cast<double>(r.Ap);
}

TEST(SalaryForNelvaTest, PayAndAllowancesFromTheTables) {
  // Each row names the function it tests, so one loop covers all the tables. In the 84 % row
  // 1,680,000 is divided by 2,000,000, and 11.5 staff count as 12. In the row below a million a
  // shop, 1,999,999 for two shops misses 2,000,000 by one, so the sales of 3,000,000 earn nothing.
  const struct {
    const char* Name;
    // The lists' backing arrays live as long as rows does, because the braces initialise these
    // members directly; the loop below therefore reads the rows by reference.
    std::initializer_list<std::pair<const char*, long double>> Values;
    long double (*Compute)(const TQaScore*);
    long double Expected;
  } rows[] = {
      {"3.2 staff: column 5 or less", {{"店舗スタッフ数", 3.2L}, {"店舗総生産性", 449999.5L}}, NelvaCaptainAllowance, 14000},
      {"13.0 staff: last column", {{"店舗スタッフ数", 13.0L}, {"店舗総生産性", 449999.5L}}, NelvaCaptainAllowance, 70000},
      {"5.01 staff: column 6", {{"店舗スタッフ数", 5.01L}, {"店舗総生産性", 800000}}, NelvaCaptainAllowance, 112000},
      {"deputy", {{"店舗スタッフ数", 20}, {"店舗総生産性", 575000}}, NelvaDeputyAllowance, 34000},
      {"several shops", {{"店長店舗スタッフ数", 7}, {"店長店舗総生産性", 510000}}, NelvaMultiCaptainAllowance, 42000},
      {"assistant", {{"店販AP金額", 36000}, {"紹介客数", 6}}, NelvaAssistantAllowance, 9100},
      {"stylist base just below 300000", {{"指名客売上", 299999.99L}}, NelvaStylistBasePay, 30000},
      {"stylist base top", {{"指名客売上", 3100000}}, NelvaStylistBasePay, 310000},
      {"retail lowest", {{"店販売上", 20999}}, NelvaRetailPay, 8000},
      {"retail top", {{"店販売上", 217000}}, NelvaRetailPay, 124000},
      // 総再来率 75.0 is band 3; with few new customers it meets 固定再来率 90.0 (band 6).
      {"few new customers", {{"総再来率", 75}, {"新規再来率母数", 9}, {"新規再来率", 58}, {"固定再来率", 90}},
       NelvaReturnCoefficient, 0.8L},
      {"enough new customers", {{"総再来率", 75}, {"新規再来率母数", 10}, {"新規再来率", 58}, {"固定再来率", 90}},
       NelvaReturnCoefficient, 1.3L},
      {"executive at exactly the target", {{"店長店舗数", 1}, {"店長店舗目標入力数", 1}, {"店長店舗目標総売上", 1000000},
                                           {"店長店舗総売上", 1000000}}, NelvaExecutiveAllowance, 96000},
      {"executive below a million a shop", {{"店長店舗数", 2}, {"店長店舗目標入力数", 2}, {"店長店舗目標総売上", 1999999},
                                            {"店長店舗総売上", 3000000}}, NelvaExecutiveAllowance, 0},
      {"executive, 12 staff, 84 %", {{"店長店舗数", 1}, {"店長店舗目標入力数", 1}, {"店長店舗目標総売上", 2000000},
                                     {"店長店舗総売上", 1680000}, {"店長店舗スタッフ数", 11.5L}}, NelvaExecutiveAllowance, 27000},
      {"manager of 3, targets for 2", {{"管理店舗数", 3}, {"管理店舗目標入力数", 2}, {"管理店舗目標総売上", 9000000},
                                       {"管理店舗総売上", 9000000}}, NelvaManagerAllowance, 0},
      {"manager of 1 counts as 2", {{"管理店舗数", 1}, {"管理店舗目標入力数", 1}, {"管理店舗目標総売上", 3000000},
                                    {"管理店舗総売上", 3000000}}, NelvaManagerAllowance, 0},
      {"manager of 4 at 100 %", {{"管理店舗数", 4}, {"管理店舗目標入力数", 4}, {"管理店舗目標総売上", 4000000},
                                 {"管理店舗総売上", 4000000}}, NelvaManagerAllowance, 54000},
  };
  for (const auto& r : rows) {
    // A fresh score for each row keeps one row's items from feeding the next computation.
    auto score = std::make_unique<TQaScore>();
    for (const auto& [name, value] : r.Values) score->Items()->SetValue(QString::fromUtf8(name), true, value);
    EXPECT_DOUBLE_EQ(r.Compute(score.get()), r.Expected) << r.Name;
  }
}

// Base pay, its supplement and the assistant allowance are written even when the score lacks them.
// The achievement rates and the other allowances are written only over an item that is already
// there, so the 55 and the -1 below are stale values that must be replaced.
TEST(SalaryForNelvaTest, DerivedItemsAreAddedOnlyWhereTheyMayBe) {
  auto score = ScoreWith({{"店長店舗数", 1},
                          {"店長店舗目標入力数", 1},
                          {"店長店舗目標総売上", 1000000},
                          {"店長店舗総売上", 1000000},
                          {"店長店舗総売上達成率", 55},
                          {"幹部手当", -1},
                          {"指名客売上", 500000},
                          {"総再来率", 90},
                          {"固定再来率", 90},
                          {"店販売上", 70000},
                          {"紹介客数", 9}});
  ComputeNelvaDerivedItems(score.get());
  EXPECT_DOUBLE_EQ(ValueOf(*score, "店長店舗総売上達成率"), 0) << "strict: a target of exactly 1,000,000";
  EXPECT_DOUBLE_EQ(ValueOf(*score, "幹部手当"), 96000) << "accepts equality";
  // Named sales of 500,000 give a base of 40,000, and the return rates of 90 give the factor 1.3,
  // so 52,000 is expected.
  EXPECT_DOUBLE_EQ(ValueOf(*score, "スタイリスト本給"), 40000 * 1.3L);  // band 6
  // Retail sales of 70,000 give 22,000, scaled by 1.0 and not by the 1.3 of the base pay: the two
  // amounts have separate coefficients.
  EXPECT_DOUBLE_EQ(ValueOf(*score, "スタイリスト補助給"), 22000 * 1.0L);
  // The score has no AP amount, which counts as the lowest band rather than as an error.
  EXPECT_DOUBLE_EQ(ValueOf(*score, "アシスタント手当"), 4200);  // AP band 1, introduction band 5
  for (const char* missing : {"管理店舗総売上達成率", "店長手当", "店長手当(複数)", "マネージャ手当", "副店長手当"})
    EXPECT_EQ(score->Items()->FindByName(QString::fromUtf8(missing)), nullptr) << missing;

  // The counterpart of the strict case: 2,000,001 for two shops is one yen above a million each,
  // so the stale 0 is replaced by about 149.99993.
  auto rated = ScoreWith({{"管理店舗数", 2}, {"管理店舗目標入力数", 2}, {"管理店舗目標総売上", 2000001},
                          {"管理店舗総売上", 3000000}, {"管理店舗総売上達成率", 0}});
  ComputeNelvaDerivedItems(rated.get());
  EXPECT_NEAR(static_cast<double>(ValueOf(*rated, "管理店舗総売上達成率")), 3000000.0 / 2000001 * 100, 1e-9);
}

TEST(SalaryForNelvaTest, TheCollectionRunsTheAddOnOnlyWhenSwitchedOn) {
  // The folder is local to the loop body, so the first one is gone before the second loads its
  // settings.
  for (bool on : {false, true}) {
    TSalaryDataFolder folder(on ? QStringLiteral("ForNelva=1\n") : QString());
    TDModuleSalary* module = folder.Module();
    // The member is looked up only after Module() has made the data module.
    TSalaryStaff* member = ActiveSalaryStaff(2);
    ASSERT_NE(member, nullptr);
    member->BaseSalary = Currency(210000);
    TVesmarSalaryProject project;
    TSalaryDataFolder::SetMonth(project, 2024, 3);
    module->CollectStaffScores(&project, true);
    SCOPED_TRACE(on);
    EXPECT_EQ(TSalaryDataFolder::HasItem(project, 2, QStringLiteral("スタイリスト本給")), on);
    EXPECT_EQ(TSalaryDataFolder::HasItem(project, 2, QStringLiteral("アシスタント手当")), on);
    if (on) {
      EXPECT_DOUBLE_EQ(TSalaryDataFolder::Item(project, 2, QStringLiteral("基本給")), 210000);
      // The folder holds no slips, so the lowest base of 10,000 meets the factor 0.2, giving
      // 2,000.
      EXPECT_DOUBLE_EQ(TSalaryDataFolder::Item(project, 2, QStringLiteral("スタイリスト本給")), 10000 * 0.2L);
    }
  }
}

// A mistyped amount changes its row's sum, though two errors that cancel out within one row would
// go unnoticed.
TEST(SalaryForNelvaTest, TheTablesHoldThePublishedAmounts) {
  // Each row's sum of the published tables.
  const auto sums = [](const int32_t* values, int rows, int cols) {
    std::vector<int64_t> out;
    for (int r = 0; r < rows; ++r) {
      int64_t sum = 0;
      for (int c = 0; c < cols; ++c) sum += values[r * cols + c];
      out.push_back(sum);
    }
    return out;
  };
  EXPECT_EQ(sums(&NelvaAssistantTable[0][0], 5, 5), (std::vector<int64_t>{12600, 25000, 28200, 32900, 37600}));
  EXPECT_EQ(sums(&NelvaCaptainTable[0][0], 9, 9),
            (std::vector<int64_t>{0, 378000, 490000, 602000, 707000, 826000, 952000, 1078000, 1204000}));
  EXPECT_EQ(sums(&NelvaDeputyTable[0][0], 9, 9),
            (std::vector<int64_t>{0, 108000, 140000, 172000, 202000, 236000, 272000, 308000, 326000}));
  EXPECT_EQ(sums(&NelvaExecutiveTable[0][0], 8, 11),
            (std::vector<int64_t>{110000, 272000, 610000, 1056000, 1211000, 1421000, 1631000, 1841000}));
  EXPECT_EQ(sums(&NelvaManagerTable[0][0], 6, 5), (std::vector<int64_t>{0, 0, 182000, 270000, 370000, 470000}));
}

TEST(SalaryForNelvaTest, EveryActiveMemberGetsAScoreWithTheItems) {
  TSalaryDataFolder folder(QStringLiteral("ForNelva=1\n"));
  // Called only to make the data module; the scores are then computed directly, without
  // CollectStaffScores.
  folder.Module();
  TVesmarSalaryProject project;
  ComputeNelvaScores(&project);
  // Four scores, because the retired member 9 gets none.
  ASSERT_EQ(project.Scores()->Count(), 4);
  for (int id : {1, 2, 3, 4}) {
    EXPECT_TRUE(TSalaryDataFolder::HasItem(project, id, QStringLiteral("スタイリスト本給"))) << id;
    // Item gives -2 for a missing item, so 0 shows that the allowance is present and pays nothing.
    EXPECT_DOUBLE_EQ(TSalaryDataFolder::Item(project, id, QStringLiteral("店長手当(複数)")), 0) << id;
  }
  // Items the score has are all written, the captain's of several shops among them.
  auto score = ScoreWith({{"店長店舗スタッフ数", 8}, {"店長店舗総生産性", 600000}, {"店長手当(複数)", -1},
                          {"店舗スタッフ数", 8}, {"店舗総生産性", 600000}, {"店長手当", -1}, {"副店長手当", -1},
                          {"マネージャ手当", -1}});
  ComputeNelvaDerivedItems(score.get());
  EXPECT_DOUBLE_EQ(ValueOf(*score, "店長手当(複数)"), 98000);  // band 7, eight staff
  EXPECT_DOUBLE_EQ(ValueOf(*score, "店長手当"), 98000);
  EXPECT_DOUBLE_EQ(ValueOf(*score, "副店長手当"), 28000);
  // Without any managed shop the result is 0, and it still replaces the -1 set beforehand.
  EXPECT_DOUBLE_EQ(ValueOf(*score, "マネージャ手当"), 0);
  for (const char* missing : {"店長店舗総売上達成率", "幹部手当"})
    EXPECT_EQ(score->Items()->FindByName(QString::fromUtf8(missing)), nullptr) << missing;
}

TEST(SalaryForNelvaTest, TheViewerShowsEachTableWithItsTitles) {
  TScriptedDialogs dialogs;
  TNelvaArrayViewer* viewer = GetNelvaArrayViewer();
  // Cols and Rows include one title column and one title row: the 8 by 11 executive table makes a
  // grid of 12 columns and 9 rows. Cell positions are given column first, the reverse of the
  // tables' own indexing.
  const struct {
    int Kind;
    const char* Caption;
    int Cols, Rows;
    int Col, Row;
    const char* Cell;
  } rows[] = {
      {0, "アシスタント手当", 6, 6, 5, 5, "11,200"},
      {1, "店長手当", 10, 10, 0, 9, "80万円以上"},  // all nine bands the calculation uses
      {1, "店長手当", 10, 10, 9, 9, "161,000"},
      {2, "幹部手当", 12, 9, 11, 8, "195,000"},
      {3, "マネージャ手当", 6, 7, 1, 3, "30,000"},
  };
  for (const auto& r : rows) {
    // The answer is queued before Execute, which takes it as the form's result. Kind 0 is
    // cancelled, so Execute returns false there, yet caption and grid must be filled all the same.
    dialogs.Push(TDialogAnswer::Form(r.Kind == 0 ? mrCancel : mrOk));
    EXPECT_EQ(viewer->Execute(r.Kind), r.Kind != 0);
    EXPECT_EQ(viewer->windowTitle(), QString::fromUtf8(r.Caption)) << r.Kind;
    EXPECT_EQ(viewer->GridData->ColCount(), r.Cols) << r.Kind;
    EXPECT_EQ(viewer->GridData->RowCount(), r.Rows) << r.Kind;
    EXPECT_EQ(viewer->GridData->Cells(r.Col, r.Row), QString::fromUtf8(r.Cell)) << r.Kind;
  }
}

}  // namespace
}  // namespace vesmar::test
