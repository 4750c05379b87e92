// The rankings of a period over a real data folder: the shop table (empty periods, disabled
// shops, the tax conversion, per-staff sales, return rates of the reference month, claims,
// the step log), the technique mix of the analysis items, the staff table (named and
// introduced customers, the main visit type, daily items, staff-menu shares, work sales,
// staff unknown to the master) and the pages' ordered read.
#include "RankingFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "backoffice/ranking/RankingRows.h"
#include "backoffice/ranking/RankingStaffFigures.h"
#include "platform/db/DbError.h"
#include "reports/VesmarReturnRateDm.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

class RankingPeriod : public ::testing::Test {
 protected:
  RankingPeriod() : Clock(EncodeDateTime(2024, 6, 1, 10, 0, 0, 0)) {}
  TRankingFolder::TRow Shop(int id) {
    return F.Rows(QStringLiteral("~Ranking_Shop.db"))[QString::number(id)];
  }

  FixedClock Clock;
  TRankingFolder F;
};

// ---- the shop table ----------------------------------------------------------------------

// A row per key (a repeated key is refused and left out), texts cut to their column, a text
// no step wrote stays empty (not an empty text).
TEST_F(RankingPeriod, RowsAreWrittenOncePerKeyAndEmptyTextsStayEmpty) {
  TRankingColumns columns;
  columns.Add(QStringLiteral("ID"), QStringLiteral("I"));
  columns.Add(QStringLiteral("Caption"), QStringLiteral("A4"));
  columns.Add(QStringLiteral("Sales"), QStringLiteral("$"));
  TTable table;
  table.SetDatabaseName(Environment->DatabaseDir);
  table.SetTableName(QStringLiteral("~RankingRows.db"));
  columns.Define(table, QStringLiteral("ID"));
  table.CreateTable();
  const TRankingValues first{1, QStringLiteral("ABCDEFG"), 100.5}, again{1, QStringLiteral("X"), 1.0},
      empty{2, QVariant(), QVariant()};
  EXPECT_EQ(InsertRankingRows(F.Session(), QStringLiteral("~RankingRows.db"), columns, {&first, &again, &empty}), 2);
  const auto value = [this](const char* sql) { return F.Session().SelectValue(QString::fromLatin1(sql), {}); };
  EXPECT_EQ(value("SELECT Caption FROM \"~RankingRows\" WHERE ID = 1").toString(), QStringLiteral("ABCD"));
  EXPECT_DOUBLE_EQ(value("SELECT Sales FROM \"~RankingRows\" WHERE ID = 1").toDouble(), 100.5);
  EXPECT_EQ(value("SELECT Caption IS NULL FROM \"~RankingRows\" WHERE ID = 2").toInt(), 1);
}

TEST_F(RankingPeriod, AnEmptyPeriodGivesEveryEnabledShopARowWithEmptyFigures) {
  F.AddStaffing(2, D(2024, 5, 3), false, {{1, 2}});
  F.AddSlip({.Shop = 3, .Date = D(2024, 5, 3), .Tech = 5000});  // the disabled shop
  F.Ranking()->BuildShopData(1, 1, May1, May31);
  const auto rows = F.Rows(QStringLiteral("~Ranking_Shop.db"));
  ASSERT_EQ(rows.size(), 2u) << "the disabled shop has no row";
  EXPECT_EQ(F.Columns(QStringLiteral("~Ranking_Shop.db")).size(), 32);
  for (const char* shop : {"1", "2"}) {
    SCOPED_TRACE(shop);
    const auto& row = rows.at(QString::fromLatin1(shop));
    for (const char* column :
         {"技術売上", "店販売上", "総売上", "総客数", "新規客数", "店舗客数", "指名客数", "紹介客数",
          "技術客数", "客単価", "技術AP件数", "店販AP売上", "新規再来率", "スタッフ数"})
      EXPECT_EQ(row.value(QString::fromUtf8(column)), QString()) << column << " stays empty, not 0";
  }
  EXPECT_EQ(rows.at("1").value("店舗名"), QStringLiteral("本店"));
  EXPECT_EQ(rows.at("1").value("ShopSortIndex"), "20");
  EXPECT_EQ(rows.at("1").value("一人売上(技)"), QString()) << "no staffing";
  // Staffing without sales: the empty sales count as 0 in the division.
  EXPECT_EQ(rows.at("2").value("一人売上(技)"), "0");
  EXPECT_EQ(rows.at("2").value("一人売上(総)"), "0");
}

// Each shop's period sum converted once, by the type more of its slips have (the setting's
// when exclusive and inclusive slips are as many) and the highest rate among them.
TEST_F(RankingPeriod, SalesAreConvertedByTheShopsTaxTypeAndTheMode) {
  F.AddShop(5, QStringLiteral("東店"));
  F.AddSlip({.Shop = 1, .Date = D(2024, 5, 2), .Tech = 5000, .Rate = 0.08});
  F.AddSlip({.Shop = 1, .Date = D(2024, 5, 3), .Tech = 5000});
  F.AddSlip({.Shop = 2, .Date = D(2024, 5, 3), .Tech = 11000, .TaxType = 2});
  // Half of each type (the slip without tax does not vote).
  F.AddSlip({.Shop = 5, .Date = D(2024, 5, 2), .Tech = 5000});
  F.AddSlip({.Shop = 5, .Date = D(2024, 5, 3), .Tech = 5500, .TaxType = 2});
  F.AddSlip({.Shop = 5, .Date = D(2024, 5, 4), .Tech = 0, .TaxType = 0});
  // Shop 6 at 8 % only (a slip without a tax type does not lend its rate); shop 7 has one
  // slip without tax at the rate 0, which it keeps.
  F.AddShop(6, QStringLiteral("西店"));
  F.AddShop(7, QStringLiteral("北店"));
  F.AddSlip({.Shop = 6, .Date = D(2024, 5, 2), .Tech = 10000, .Rate = 0.08});
  const int untyped = F.AddSlip({.Shop = 6, .Date = D(2024, 5, 3), .Rate = 0.2});
  F.Exec(QStringLiteral("UPDATE Slip_R SET TaxType=NULL WHERE ShopID=6 AND SlipID=?"), {untyped});
  F.AddSlip({.Shop = 7, .Date = D(2024, 5, 2), .Tech = 1000, .TaxType = 0, .Rate = 0});
  struct Row {
    const char* Name;
    int Setting;  // [General] TaxType
    int Mode;
    const char* Shop1;  // exclusive: 5,000 + 5,000 at 8 % and 10 %
    const char* Shop2;  // inclusive: 11,000
    const char* Shop5;  // 5,000 exclusive + 5,500 inclusive
    const char* Shop6;  // exclusive: 10,000 at 8 %
    const char* Shop7;  // the setting's type at 0 %: 1,000
  };
  const Row rows[] = {
      {"with tax", 1, 2, "11000", "11000", "11550", "10800", "1000"},
      {"without tax", 1, 1, "10000", "10000", "10500", "10000", "1000"},
      {"no display", 1, 0, "10000", "10000", "10500", "10000", "1000"},
      {"equal split by the inclusive setting", 2, 1, "10000", "10000", "9545", "10000", "1000"},
      {"equal split by the inclusive setting, with tax", 2, 2, "11000", "11000", "10500", "10800", "1000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Environment->TaxType = static_cast<uint8_t>(row.Setting);
    F.Ranking()->BuildShopData(1, static_cast<uint8_t>(row.Mode), May1, May31);
    auto shops = F.Rows(QStringLiteral("~Ranking_Shop.db"));
    EXPECT_EQ(shops["1"]["技術売上"], QString::fromLatin1(row.Shop1));
    EXPECT_EQ(shops["1"]["総売上"], QString::fromLatin1(row.Shop1));
    EXPECT_EQ(shops["2"]["技術売上"], QString::fromLatin1(row.Shop2));
    EXPECT_EQ(shops["5"]["技術売上"], QString::fromLatin1(row.Shop5));
    EXPECT_EQ(shops["6"]["技術売上"], QString::fromLatin1(row.Shop6));
    EXPECT_EQ(shops["7"]["技術売上"], QString::fromLatin1(row.Shop7));
  }
  double rate = 0;
  uint8_t type = 0;
  ASSERT_TRUE(F.Ranking()->TaxInfoList()->GetTaxInfo(1, type, rate));
  EXPECT_EQ(type, 1);
  EXPECT_DOUBLE_EQ(rate, 0.1) << "the highest rate of the period";
  ASSERT_TRUE(F.Ranking()->TaxInfoList()->GetTaxInfo(3, type, rate))
      << "every shop of the list, enabled or not";
  EXPECT_EQ(type, 2) << "no slips: the setting's type";
  EXPECT_DOUBLE_EQ(rate, 0.1) << "no slips: today's rate";
  ASSERT_TRUE(F.Ranking()->TaxInfoList()->GetTaxInfo(7, type, rate));
  EXPECT_DOUBLE_EQ(rate, 0) << "a rate found in the slips is kept, also 0";
}

// Every measure of one shop: claims count in the sales only; named visits are those with a
// named staff member above 0; technique customers divide the technique sales to four
// decimals; approaches by item type.
TEST_F(RankingPeriod, TheShopMeasuresOfAPeriod) {
  const TDateTime day = D(2024, 5, 10);
  F.AddSlip({.Date = day, .Tech = 4000, .Item = 1000, .Type = 1, .Staff = 4, .Named = 4, .Intro = 1});
  F.AddSlip({.Date = day, .Tech = 3000, .Type = 2, .Staff = 4, .Named = 0});
  F.AddSlip({.Date = day, .Tech = 3000, .Type = 3, .Staff = 5});
  F.AddSlip({.Date = day, .Item = 700, .Type = 2, .ShopCustomer = true});
  F.AddSlip({.Date = day, .Tech = 2000, .Type = 1, .Staff = 4, .Named = 4, .Claim = true, .Intro = 1});
  F.AddSlip({.Date = D(2024, 6, 1), .Tech = 9000, .Type = 1});  // after the period
  F.AddSlip({.Date = day, .Item = 100, .Type = 0});             // no customer type: only its sales and count
  F.AddApproach(1, day, 4, 0, 2, 3000);
  F.AddApproach(1, day, 4, 1, 1, 500);
  F.AddApproach(1, day, 4, 2, 9, 9999);  // neither kind
  F.Ranking()->BuildShopData(1, 0, May1, May31);
  const auto row = Shop(1);
  const std::pair<const char*, const char*> expected[] = {
      {"技術売上", "12000"},  {"店販売上", "1800"},    {"総売上", "13800"},
      {"総客数", "5"},  // the claim is no customer
      {"新規客数", "1"},      {"新規売上", "4000"},    {"再来客数", "1"},
      {"再来売上", "3000"},   {"固定客数", "1"},       {"固定売上", "3000"},
      {"店舗客数", "1"},      {"店舗客売上", "0"},     {"指名客数", "1"},
      {"指名売上", "4000"},   {"紹介客数", "1"},       {"紹介売上", "4000"},
      {"技術客数", "3"},      {"客単価", "3333.3333"}, {"技術AP件数", "2"},
      {"技術AP売上", "3000"}, {"店販AP件数", "1"},     {"店販AP売上", "500"},
  };
  for (const auto& [column, value] : expected)
    EXPECT_EQ(row.value(QString::fromUtf8(column)), QString::fromLatin1(value)) << column;
  EXPECT_EQ(Shop(2).value("総客数"), QString()) << "a shop without slips";
}

// Per-staff sales divide by the average staff of the non-holiday days (of the visit type, or
// of all visit types for 0), to four decimals.
TEST_F(RankingPeriod, PerStaffSalesDivideByTheAverageStaffOfWorkingDays) {
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 10000, .Item = 1000});
  F.AddStaffing(1, D(2024, 5, 2), false, {{1, 2}, {2, 4}});
  F.AddStaffing(1, D(2024, 5, 3), false, {{1, 3}});
  F.AddStaffing(1, D(2024, 5, 5), true, {{1, 10}});  // a holiday does not count
  F.AddSlip({.Shop = 2, .Date = D(2024, 5, 2), .Tech = 5000});
  F.AddStaffing(2, D(2024, 5, 2), false, {{1, 0}});  // nobody: nothing to divide by
  struct Row {
    int VisitType;
    const char* Tech;
    const char* Total;
  };
  for (const Row& row : {Row{1, "4000", "4400"}, Row{0, "3333.3333", "3666.6667"}}) {
    SCOPED_TRACE(row.VisitType);
    F.Ranking()->BuildShopData(row.VisitType, 0, May1, May31);
    EXPECT_EQ(Shop(1).value("一人売上(技)"), QString::fromLatin1(row.Tech));
    EXPECT_EQ(Shop(1).value("一人売上(総)"), QString::fromLatin1(row.Total));
    EXPECT_EQ(Shop(1).value("スタッフ数"), QString()) << "the average is not stored";
    EXPECT_EQ(Shop(2).value("一人売上(技)"), QString());
  }
}

// The return rates are those of the month ReturnMonths before the period's last month, per
// shop: the rate a fraction, the remark "[type]returns/customers " per customer type.
TEST_F(RankingPeriod, ReturnRatesComeFromTheReferenceMonthOfEachShop) {
  F.AddVisitors(1, D(2024, 1, 10), 1, 30, 0);
  F.AddVisitors(2, D(2024, 1, 12), 1, 40, 12);
  F.AddVisitors(1, D(2023, 12, 5), 2, 7, 0);
  F.AddVisitors(1, D(2023, 12, 6), 0, 3, 0);  // customers of no type: a remark, no rate
  F.AddVisitors(1, D(2024, 2, 20), 3, 5, 5);
  F.AddVisitors(2, D(2023, 12, 8), 3, 1, 0);  // a type of one customer: its rate
  F.AddVisitors(2, D(2023, 12, 9), 4, 1, 0);  // a type beyond the three: a remark, no rate
  struct Row {
    int Months;
    const char* Shop1;
    const char* Shop2;
  };
  const Row rows[] = {{4, "[1]0/30 ", "[1]12/40 "}, {5, "[0]0/3 [2]0/7 ", "[3]0/1 [4]0/1 "}, {3, "[3]5/5 ", "[3]0/12 "}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Months);
    Environment->Ranking.ReturnMonths = row.Months;
    const int builds = GetDModuleReturnRate()->ChainBuilds();
    F.Ranking()->BuildShopData(1, 0, May1, May31);
    EXPECT_EQ(GetDModuleReturnRate()->ChainBuilds(), builds + 1) << "the month's visits gathered once for both shops";
    EXPECT_EQ(Shop(1).value("備考"), QString::fromUtf8(row.Shop1));
    EXPECT_EQ(Shop(2).value("備考"), QString::fromUtf8(row.Shop2));
    if (row.Months == 4) {
      EXPECT_EQ(Shop(1).value("新規再来率"), "0") << "none of the 30 came back";
      EXPECT_EQ(Shop(2).value("新規再来率"), "0.3");
      EXPECT_EQ(Shop(2).value("備考"), QStringLiteral("[1]12/40 "));
    }
    // Each customer type has its own rate column; a type without customers has no rate.
    if (row.Months == 5) {
      EXPECT_EQ(Shop(2).value("固定再来率"), "0") << "one customer of the type, who did not come back";
      EXPECT_EQ(Shop(1).value("再来固定率"), "0");
      EXPECT_EQ(Shop(1).value("新規再来率"), QString());
      for (const char* column : {"固定再来率", "固定売上", "固定客数"})
        EXPECT_EQ(Shop(1).value(QString::fromUtf8(column)), QString()) << column;
    }
    if (row.Months == 3) {
      EXPECT_EQ(Shop(1).value("固定再来率"), "1");
      EXPECT_EQ(Shop(2).value("固定再来率"), "0");
      EXPECT_EQ(Shop(1).value("再来固定率"), QString());
    }
  }
}

// The step log: one line per step, its label and the milliseconds on the tick counter, CR LF.
TEST_F(RankingPeriod, TheShopLogTimesEveryStepInOrder) {
  F.Ranking()->BuildShopData(1, 0, May1, May31);
  const QStringList labels{"AddSalesData:",      "AddCustomerCountData:", "AddCustomerTypeData:",
                           "AddNamedData:",      "AddIntroduceData:",     "AddTechCountData:",
                           "AddReturnRateData:", "AddStaffData:",         "AddApData:"};
  QStringList expected;
  for (const QString& label : labels) expected << label + QStringLiteral("7");
  EXPECT_EQ(F.Log(QStringLiteral("BuildRanking_ShopData.log")), expected);
  EXPECT_TRUE(ReadBytes(Environment->LogDir + QStringLiteral("/BuildRanking_ShopData.log"))
                  .endsWith("AddApData:7\r\n"));
  // A log that cannot be written changes nothing of the build.
  Environment->LogDir = Environment->EnvironmentFileName;  // a file, no folder
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 4000});
  EXPECT_NO_THROW(F.Ranking()->BuildShopData(1, 0, May1, May31));
  EXPECT_EQ(Shop(1).value("技術売上"), "4000");
}

// A failing step ends the build with its error: what was gathered is in the table, the log
// stays the last build's.
TEST_F(RankingPeriod, AFailingStepKeepsTheRowsGatheredAndWritesNoLog) {
  F.AddSlip({.Date = D(2024, 5, 2), .Tech = 4000});
  F.Ranking()->BuildShopData(1, 0, May1, May31);
  const QByteArray log = ReadBytes(Environment->LogDir + QStringLiteral("/BuildRanking_ShopData.log"));
  F.Exec(QStringLiteral("ALTER TABLE Slip_Ap RENAME TO Slip_Ap_Away"));
  F.Tick = 1000;
  EXPECT_THROW(F.Ranking()->BuildShopData(1, 0, May1, May31), EDatabaseError);
  EXPECT_EQ(Shop(1).value("技術売上"), "4000");
  EXPECT_EQ(Shop(2).value("店舗名"), QStringLiteral("駅前店"));
  EXPECT_EQ(ReadBytes(Environment->LogDir + QStringLiteral("/BuildRanking_ShopData.log")), log);
}

// The pages read the table through the module, ordered by a column of the table only.
TEST_F(RankingPeriod, PagesReadTheTableOrderedByOneOfItsColumns) {
  F.AddSlip({.Shop = 1, .Date = D(2024, 5, 2), .Tech = 1000});
  F.AddSlip({.Shop = 2, .Date = D(2024, 5, 2), .Tech = 3000});
  F.Ranking()->BuildShopData(1, 0, May1, May31);
  TQuery& q = F.Ranking()->OpenRanking(QStringLiteral("~Ranking_Shop.db"), QStringLiteral("総売上"), true);
  QStringList order;
  for (; !q.Eof(); q.Next()) order << q.FieldByName(QStringLiteral("店舗名")).AsString();
  EXPECT_EQ(order, (QStringList{"駅前店", "本店"}));
  q.Close();
  TQuery& bySort =
      F.Ranking()->OpenRanking(QStringLiteral("~Ranking_Shop"), QStringLiteral("ShopSortIndex"), false);
  EXPECT_EQ(bySort.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
  bySort.Close();
  for (const char* column : {"総売上 DESC; DROP TABLE Slip_R", "R.ID", "無い列"})
    EXPECT_THROW(
        F.Ranking()->OpenRanking(QStringLiteral("~Ranking_Shop.db"), QString::fromUtf8(column), false),
        EDatabaseError)
        << column;
  EXPECT_THROW(F.Ranking()->OpenRanking(QStringLiteral("Slip_R.db"), QStringLiteral("ShopID"), false),
               EDatabaseError);
  EXPECT_TRUE(F.Session().TableExists(QStringLiteral("Slip_R")));
  const QStringList visible = F.Ranking()->VisibleColumns(QStringLiteral("~Ranking_Shop.db"));
  EXPECT_EQ(visible.size(), 29);
  for (const char* hidden : {"スタッフ数", "備考", "ShopSortIndex"})
    EXPECT_FALSE(visible.contains(QString::fromUtf8(hidden)));
}

// ---- the technique mix -------------------------------------------------------------------

class RankingTechRate : public RankingPeriod {
 protected:
  RankingTechRate() {
    for (int id : {3, 5, 7, 9})
      Categories.Add(TVesmarLargeCategory::NewWithID(id, QStringLiteral("大%1").arg(id)));
  }
  // A technique visit with one line per category given.
  void AddTechVisit(int shop, std::initializer_list<int> categories) {
    const int slip = F.AddSlip({.Shop = shop, .Date = D(2024, 5, 10), .Tech = 1000, .Staff = 4});
    int no = 0;
    for (int category : categories)
      F.Exec(QStringLiteral(
                 "INSERT INTO Slip_T (ShopID, SlipID, No, VisitTypeID, \"Date\", StaffID, CategoryID, "
                 "LargeCategoryID, SalesWithoutTax) VALUES (?, ?, ?, 1, ?, 4, ?, ?, 1000)"),
             {shop, slip, ++no, D(2024, 5, 10), category * 10, category});
  }
  TLargeCategoryAnalyzeItem* AddItem(int id, const QString& caption, std::initializer_list<int> targets,
                                     std::initializer_list<int> excluded = {}, bool isDouble = false,
                                     bool isOr = false) {
    auto item = TLargeCategoryAnalyzeItem::New();
    item->SetID(id);
    item->SetCaption(caption);
    for (int c : targets) item->Categories()->Add(Categories.FindByID(c));
    for (int c : excluded) item->OmitCategories()->Add(Categories.FindByID(c));
    item->IsDouble = isDouble;
    item->IsOr = isOr;
    TLargeCategoryAnalyzeItem* raw = item.get();
    LargeCategoryAnalyzeItemList->Add(std::move(item));
    return raw;
  }
  TVesmarLargeCategoryList Categories{true};
};

TEST_F(RankingTechRate, WithoutItemsTheTableHasTheShopsOnly) {
  F.Ranking()->BuildShopTechRate(May1, May31);
  EXPECT_EQ(F.Columns(QStringLiteral("~Ranking_Tech.db")), (QStringList{"ID", "店舗名", "ShopSortIndex"}));
  const auto rows = F.Rows(QStringLiteral("~Ranking_Tech.db"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows.at("3").value("店舗名"), QStringLiteral("旧店")) << "a disabled shop has its row here";
  EXPECT_EQ(F.Log(QStringLiteral("BuildRanking_ShopTechRate.log")),
            (QStringList{"CreateRanking_Tech.db:7", "BuildTechLargeCategoryPreData:7"}));
}

// The share of the shop's technique visits that meet each item, in percent; empty where none
// does. Items without targets get an empty column; empty and repeated captions get the
// item's ID in their column's name.
TEST_F(RankingTechRate, EachItemGivesTheShareOfTheShopsTechniqueVisits) {
  F.AddShop(5, QStringLiteral("東店"));
  TDbTransaction batch(F.Session());
  for (int k = 0; k < 10; ++k) AddTechVisit(1, {3});
  for (int k = 0; k < 30; ++k) AddTechVisit(1, {9});
  for (int k = 0; k < 4; ++k) AddTechVisit(2, {5});
  AddTechVisit(2, {5, 5});
  AddTechVisit(2, {5, 7});
  AddTechVisit(9, {3});  // a shop the master does not know
  AddTechVisit(5, {3});  // one technique visit, and it meets the item
  batch.Commit();
  AddItem(1, QStringLiteral("カット"), {3});
  AddItem(2, QStringLiteral("カラー"), {5}, {}, true);
  AddItem(3, QStringLiteral("なし"), {});
  AddItem(6, QStringLiteral("カット_4"), {9});
  AddItem(4, QStringLiteral("カット"), {7});
  AddItem(5, QString(), {3, 5}, {7}, false, true);
  F.Ranking()->BuildShopTechRate(May1, May31);
  EXPECT_EQ(F.Columns(QStringLiteral("~Ranking_Tech.db")),
            (QStringList{"ID", "店舗名", "カット", "カラー", "なし", "カット_4", "カット_4_2", "項目_5",
                         "ShopSortIndex"}));
  EXPECT_FALSE(F.Ranking()
                   ->VisibleColumns(QStringLiteral("~Ranking_Tech.db"))
                   .contains(QStringLiteral("ShopSortIndex")));
  const auto rows = F.Rows(QStringLiteral("~Ranking_Tech.db"));
  const std::tuple<const char*, const char*, const char*> expected[] = {
      {"カット", "25", ""},                  // 10 of 40; shop 2 has technique visits, none of them
      {"カラー", "", "16.666666666666664"},  // two lines at least: one of six
      {"なし", "", ""},                      // no target
      {"カット_4", "75", ""},
      {"カット_4_2", "", "16.666666666666664"},
      {"項目_5", "25", "83.33333333333334"},  // 3 or 5, without 7
  };
  for (const auto& [column, shop1, shop2] : expected) {
    EXPECT_EQ(rows.at("1").value(QString::fromUtf8(column)), QString::fromLatin1(shop1)) << column;
    EXPECT_EQ(rows.at("2").value(QString::fromUtf8(column)), QString::fromLatin1(shop2)) << column;
  }
  EXPECT_EQ(rows.at("5").value("カット"), "100");
  EXPECT_EQ(F.Ranking()->TechRateColumnName(LargeCategoryAnalyzeItemList->FindByID(5)),
            QStringLiteral("項目_5"));
  // The captions as the log has them, read back from CP932 by iconv.
  const ProcessResult log = RunProgram(
      QStringLiteral("iconv"),
      {QStringLiteral("-f"), QStringLiteral("CP932"), QStringLiteral("-t"), QStringLiteral("UTF-8"),
       Environment->LogDir + QStringLiteral("/BuildRanking_ShopTechRate.log")});
  ASSERT_EQ(log.ExitCode, 0) << log.Err.constData();
  EXPECT_EQ(QString::fromUtf8(log.Out),
            QStringLiteral(
                "CreateRanking_Tech.db:7\r\nBuildTechLargeCategoryPreData:7\r\nAddLargeCategory_カット:7\r\n"
                "AddLargeCategory_カラー:7\r\nAddLargeCategory_なし:7\r\nAddLargeCategory_カット_4:7\r\n"
                "AddLargeCategory_カット:7\r\n"
                "AddLargeCategory_:7\r\n"));
}

TEST_F(RankingTechRate, TheStatementOfAnItem) {
  const TLargeCategoryAnalyzeItem* example = AddItem(1, QStringLiteral("例"), {3, 5}, {7}, false, true);
  EXPECT_EQ(F.Ranking()->GetTechRateSQL(example),
            QStringLiteral("SELECT S.ShopID,COUNT(S.SlipID) AS CNT,SUM(S.Sales) AS Sales\r\n"
                           "FROM \"~Slip_TechLargeCategory.db\" S\r\n"
                           "WHERE ((Cate_003>=1) OR (Cate_005>=1)) AND ((Cate_007 IS NULL))\r\n"
                           "GROUP BY S.ShopID\r\n"));
  EXPECT_TRUE(F.Ranking()
                  ->GetTechRateSQL(AddItem(2, QStringLiteral("二つ"), {5}, {}, true))
                  .contains("WHERE ((Cate_005>=2))\r\n"));
  EXPECT_TRUE(F.Ranking()->GetTechRateSQL(AddItem(3, QStringLiteral("空"), {})).isEmpty());
}

// ---- the staff table ---------------------------------------------------------------------

class RankingStaff : public RankingPeriod {
 protected:
  RankingStaff() {
    F.AddStaffOf(4, 1, QStringLiteral("山田"), 3, QStringLiteral("主任"));
    F.AddStaffOf(5, 2, QStringLiteral("佐藤"), 1);
    F.AddStaffOf(7, 1, QStringLiteral("鈴木"), 2, QStringLiteral("店長"));
  }
  TRankingFolder::TRow Staff(int id) {
    return F.Rows(QStringLiteral("~Ranking_Staff.db"))[QString::number(id)];
  }
};

TEST_F(RankingStaff, TheStaffMeasuresOfAPeriod) {
  const TDateTime day = D(2024, 5, 10);
  F.AddSlip({.Date = day, .Tech = 3000, .Type = 1, .Staff = 4, .Named = 4, .IntroStaff = 7});
  F.AddSlip({.Date = day, .Tech = 2000, .Item = 500, .Type = 2, .Staff = 4, .Named = 0});
  F.AddSlip({.Date = day, .Tech = 800, .Staff = 4, .ShopCustomer = true});
  F.AddSlip({.Date = day, .Tech = 1000, .Type = 1, .Staff = 4, .Claim = true});
  F.AddSlip({.Date = day, .Item = 400, .Type = 2, .Staff = 4});  // retail only: no technique customer
  F.AddSlip({.Date = day, .Tech = 600, .Staff = 99});            // a staff member the master lacks
  F.AddSlip({.Date = day, .Tech = 50});                          // no staff member
  F.Exec(QStringLiteral("UPDATE Slip_V SET StaffID=0 WHERE TechSalesWithoutTax=50"));  // staff 0: no one
  F.AddStaffOf(8, 1, QStringLiteral("田中"), 4)->SetShop(nullptr);                     // no shop, no rank
  F.AddSlip({.Date = day, .Tech = 700, .Staff = 8});
  F.AddApproach(1, day, 4, 0, 2, 3000);
  F.AddApproach(1, day, 4, 1, 1, 500);
  F.AddWork(1, 1, day, 4, 1, 2.5, 0);
  F.AddWork(1, 2, day, 4, 2, 1.5, 0);
  TVesmarValueItem* count = F.AddItem(1, QStringLiteral("指名数"), vtInteger);
  F.AddItem(2, QStringLiteral("所感"), vtString);
  TVesmarValueItem* again = F.AddItem(3, QStringLiteral("指名数"), vtFloat);
  for (const auto& [item, text] : {std::pair{count, "3"}, std::pair{again, "1.5"}}) {
    auto v = TStaffDailyValue::NewValue(AllStaffList->FindByID(4), item);
    v->SetValueText(QString::fromLatin1(text));
    ASSERT_TRUE(GetDModuleDaily()->SaveStaffValue(v.get(), day));
  }
  auto note = TStaffDailyValue::NewValue(AllStaffList->FindByID(4), ValueItems->FindByID(2));
  note->SetValueText(QStringLiteral("よい"));
  ASSERT_TRUE(GetDModuleDaily()->SaveStaffValue(note.get(), day));

  F.Ranking()->BuildStaffData(1, QString(), May1, May31);
  const auto rows = F.Rows(QStringLiteral("~Ranking_Staff.db"));
  EXPECT_EQ(rows.size(), 4u) << "staff 4, 7, 8 and 99; a visit without staff gives no row";
  const QStringList columns = F.Columns(QStringLiteral("~Ranking_Staff.db"));
  EXPECT_EQ(columns.mid(28),
            (QStringList{"指名数_", "所感_", "指名数_3", "ShopSortIndex", "StaffSortIndex"}));
  EXPECT_EQ(columns[7], QStringLiteral("作業ポイント"));
  const auto four = rows.at("4");
  const std::pair<const char*, const char*> expected[] = {
      {"担当者名", "山田 花子"},
      {"店舗名", "本店"},
      {"ランク", "主任"},
      {"技術売上", "6800"},
      {"店販売上", "900"},
      {"総売上", "7700"},
      {"指名売上", "3000"},
      {"指名客数", "1"},  // the row named 0 is not named
      {"総客数", "4"},    // the claim is no customer
      {"新規客数", "1"},
      {"新規売上", "3000"},
      {"再来客数", "2"},
      {"再来売上", "2000"},
      {"店舗客数", "1"},
      {"店舗客売上", "800"},
      {"技術客数", "4"},
      {"客単価", "1700"},  // claims count; a row without technique does not
      {"技術AP件数", "2"},
      {"技術AP売上", "3000"},
      {"店販AP件数", "1"},
      {"店販AP売上", "500"},
      {"作業ポイント", "4"},
      {"紹介客数", ""},
      {"備考", ""},
      {"指名数_", "3"},
      {"所感_", ""},
      {"指名数_3", "1.5"},
      {"ShopSortIndex", "20"},
      {"StaffSortIndex", "3"},
  };
  for (const auto& [column, value] : expected)
    EXPECT_EQ(four.value(QString::fromUtf8(column)), QString::fromUtf8(value)) << column;
  // Introductions only: the master data, the sort indexes and the two measures.
  const auto seven = rows.at("7");
  for (const auto& [column, value] :
       {std::pair{"担当者名", "鈴木 花子"}, std::pair{"ランク", "店長"}, std::pair{"紹介客数", "1"},
        std::pair{"紹介売上", "3000"}, std::pair{"StaffSortIndex", "2"}, std::pair{"ShopSortIndex", "20"},
        std::pair{"技術売上", ""}, std::pair{"総客数", ""}, std::pair{"指名売上", ""},
        std::pair{"作業ポイント", ""}})
    EXPECT_EQ(seven.value(QString::fromUtf8(column)), QString::fromUtf8(value)) << column;
  const auto unknown = rows.at("99");
  for (const char* column : {"担当者名", "店舗名", "ランク", "ShopSortIndex", "StaffSortIndex"})
    EXPECT_EQ(unknown.value(QString::fromUtf8(column)), QString()) << column;
  EXPECT_EQ(unknown.value("技術売上"), "600");
  EXPECT_EQ(unknown.value("客単価"), "600") << "one technique customer";
  const auto noShop = rows.at("8");
  for (const auto& [column, value] :
       {std::pair{"担当者名", "田中 花子"}, std::pair{"店舗名", ""}, std::pair{"ランク", ""},
        std::pair{"StaffSortIndex", "4"}, std::pair{"ShopSortIndex", ""}})
    EXPECT_EQ(noShop.value(QString::fromUtf8(column)), QString::fromUtf8(value)) << column;
  // Integer daily items make integer columns, the others number columns.
  for (const TDbColumnInfo& c : F.Session().Columns(QStringLiteral("~Ranking_Staff.db")))
    if (c.Name.endsWith(u'_') || c.Name == QStringLiteral("指名数_3")) {
      EXPECT_EQ(c.DataType, c.Name == QStringLiteral("指名数_") ? TFieldType::ftInteger : TFieldType::ftFloat)
          << c.Name.toStdString();
    }
  EXPECT_EQ(F.Ranking()->DailyValueColumnName(again), QStringLiteral("指名数_3"));
  EXPECT_EQ(F.Log(QStringLiteral("BuildRanking_StaffData.log")),
            (QStringList{"AddSalesData:7", "AddCustomerTypeData:7", "AddIntroduceData:7",
                         "AddTechCountData:7", "AddApData:7", "AddWorkData:7", "AddDailyValueData:7"}));
}

// With every visit type and the main-visit-type setting, the customer types count each staff
// member's own main visit type only; the sales count every visit type.
TEST_F(RankingStaff, TheMainVisitTypeNarrowsTheCustomerTypesOnly) {
  const TDateTime day = D(2024, 5, 10);
  F.AddSlip({.Date = day, .Tech = 3000, .Type = 1, .Staff = 4});
  F.AddSlip({.Date = day, .Tech = 2000, .Type = 1, .Staff = 4, .VisitType = 2});
  struct Row {
    bool Primary;
    int VisitType;
    const char* New;
    const char* Sales;
  };
  for (const Row& row : {Row{true, 0, "1", "5000"}, Row{false, 0, "2", "5000"}, Row{true, 2, "1", "2000"}}) {
    SCOPED_TRACE(testing::Message() << row.Primary << " " << row.VisitType);
    Environment->Ranking.UsePrimaryVisitType = row.Primary;
    F.Ranking()->BuildStaffData(row.VisitType, QString(), May1, May31);
    EXPECT_EQ(Staff(4).value("新規客数"), QString::fromLatin1(row.New));
    EXPECT_EQ(Staff(4).value("技術売上"), QString::fromLatin1(row.Sales));
  }
  // A chosen visit type is counted as chosen, whatever a staff member's main one.
  F.AddSlip({.Date = day, .Tech = 1000, .Type = 1, .Staff = 4, .VisitType = 2});
  F.Exec(QStringLiteral("UPDATE Staff SET PrimaryVisitTypeID = 2 WHERE StaffID = 4"));
  Environment->Ranking.UsePrimaryVisitType = true;
  F.Ranking()->BuildStaffData(1, QString(), May1, May31);
  EXPECT_EQ(Staff(4).value("新規客数"), QStringLiteral("1"));
}

// A visit row named for anyone (above 0) is a named customer of its staff member, but only a
// row named for that staff member adds to the staff member's named sales; the shops count
// every named slip. The same in the period and in the date-wise tables.
TEST_F(RankingStaff, NamedRowsCountForTheirStaffAndSellForTheNamedOne) {
  const TDateTime day = D(2024, 5, 10);
  F.AddSlip({.Date = day, .Tech = 3000, .Staff = 4, .Named = 4});
  F.AddSlip({.Date = day, .Tech = 2000, .Staff = 4, .Named = 7});  // named for another
  F.AddSlip({.Date = day, .Tech = 1000, .Staff = 4, .Named = 0});
  F.AddSlip({.Date = day, .Tech = 500, .Staff = 7, .Named = 7});
  F.AddStaffOf(1, 1, QStringLiteral("高橋"));  // staff member 1 is a staff member like any other
  F.AddSlip({.Date = day, .Tech = 800, .Staff = 1, .Named = 1});
  F.Ranking()->BuildStaffData(0, QString(), May1, May31);
  F.Ranking()->BuildShopData(0, 0, May1, May31);
  F.Ranking()->BuildStaffRanking(0, 0, May1, May31);
  F.Ranking()->BuildShopRanking(0, 0, May1, May31);
  const auto daily = F.Rows(QStringLiteral("Ranking_Staff.db"));
  const auto shopDay = F.Rows(QStringLiteral("Ranking_Shop.db")).at(QStringLiteral("2024/05/10|1"));
  const auto count = [](const TRankingFolder::TRow& row) { return row.value("指名客数") + u'/' + row.value("指名売上"); };
  EXPECT_EQ(count(Staff(4)), "2/3000");
  EXPECT_EQ(count(Staff(7)), "1/500");
  EXPECT_EQ(count(daily.at(QStringLiteral("2024/05/10|1|4"))), "2/3000");
  EXPECT_EQ(count(daily.at(QStringLiteral("2024/05/10|1|7"))), "1/500");
  EXPECT_EQ(count(Staff(1)), "1/800");
  EXPECT_EQ(count(daily.at(QStringLiteral("2024/05/10|1|1"))), "1/800");
  EXPECT_EQ(count(Shop(1)), "4/6300");
  EXPECT_EQ(count(shopDay), "4/6300");
}

// A staff member whose visits of the period are all claims has their sales and no customer
// counts (not 0); one claim beside a visit counts the visit only. Introductions count within
// the period only, staff member 1 like any other.
TEST_F(RankingStaff, ClaimsOnlyGiveNoCustomersRetailOnlyNoSpendAndIntroductionsKeepToThePeriod) {
  const TDateTime day = D(2024, 5, 10);
  F.AddSlip({.Date = day, .Tech = 900, .Staff = 5, .Claim = true});
  F.AddSlip({.Date = day, .Tech = 400, .Staff = 7, .Claim = true});
  F.AddSlip({.Date = day, .Tech = 300, .Staff = 7});
  F.AddStaffOf(1, 1, QStringLiteral("高橋"));
  F.AddSlip({.Date = day, .Tech = 1000, .Type = 1, .Staff = 4, .IntroStaff = 1});
  F.AddSlip({.Date = day, .Item = 600, .Type = 2, .Staff = 1});  // retail only
  F.AddSlip({.Date = D(2024, 6, 1), .Tech = 2000, .Type = 1, .Staff = 4, .IntroStaff = 7});  // after the period
  F.Ranking()->BuildStaffData(0, QString(), May1, May31);
  const auto five = Staff(5), seven = Staff(7), one = Staff(1);
  EXPECT_EQ(five.value("技術売上"), "900");
  EXPECT_EQ(five.value("総客数"), "") << "claims only: no customer";
  EXPECT_EQ(five.value("指名客数"), "");
  EXPECT_EQ(seven.value("技術売上"), "700");
  EXPECT_EQ(seven.value("総客数"), "1");
  EXPECT_EQ(seven.value("紹介客数"), "") << "the introduction of June is after the period";
  EXPECT_EQ(one.value("紹介客数"), "1");
  EXPECT_EQ(one.value("紹介売上"), "1000");
  EXPECT_EQ(one.value("総客数") + u'/' + one.value("技術客数") + u'/' + one.value("客単価"), "1/0/")
      << "a customer without a technique customer has no spend per customer";
}

// Staff-menu shares replace the technique (or retail) sales; the total is the two added on
// every row, also for staff members without shares.
TEST_F(RankingStaff, StaffMenuSharesReplaceTheSalesAndTheTotalFollows) {
  const TDateTime day = D(2024, 5, 10);
  F.AddSlip({.Date = day, .Tech = 3000, .Item = 500, .Staff = 4});
  F.AddSlip({.Shop = 2, .Date = day, .Tech = 2000, .Item = 300, .Staff = 5});
  F.Exec(
      QStringLiteral(
          "INSERT INTO Slip_Ms (ShopID, SlipID, ItemType, No, StaffNo, StaffID, StaffSales, \"Date\") VALUES "
          "(1, 1, 0, 0, 0, 4, 1200, ?), (1, 1, 1, 0, 0, 4, 100, ?), (1, 1, 0, 1, 0, 7, 800, ?)"),
      {day, day, day});
  struct Row {
    int Tech, Item;
    const char* Four;  // 技術売上 / 店販売上 / 総売上
    const char* Five;
    const char* Seven;
  };
  // Staff member 7 has shares only: the row comes with the shares' step.
  const Row rows[] = {{2, 0, "1200/500/1700", "0/300/300", "800//800"},
                      {0, 2, "3000/100/3100", "2000/0/2000", "//0"},
                      {2, 2, "1200/100/1300", "0/0/0", "800//800"},
                      {0, 0, "3000/500/3500", "2000/300/2300", "//"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.Tech << row.Item);
    Environment->Ranking.StaffTechSalesType = static_cast<uint8_t>(row.Tech);
    Environment->Ranking.StaffItemSalesType = static_cast<uint8_t>(row.Item);
    F.Ranking()->BuildStaffData(0, QString(), May1, May31);
    for (const auto& [id, want] : {std::pair{4, row.Four}, std::pair{5, row.Five}, std::pair{7, row.Seven}}) {
      const auto r = Staff(id);
      EXPECT_EQ(r.value("技術売上") + u'/' + r.value("店販売上") + u'/' + r.value("総売上"),
                QString::fromLatin1(want))
          << id;
    }
  }
  // A build given its own rules (the slips' sales) takes them over the setting's shares.
  Environment->Ranking.StaffTechSalesType = 2;
  Environment->Ranking.StaffItemSalesType = 0;
  TStaffFigureRules rules = TStaffFigureRules::OfPeriodRanking(0);
  ASSERT_TRUE(rules.TechSalesShares);
  rules.TechSalesShares = false;
  F.Ranking()->BuildStaffData(rules, QString(), May1, May31);
  const auto four = Staff(4);
  EXPECT_EQ(four.value("技術売上") + u'/' + four.value("総売上"), "3000/3500");
}

// The shares are stored without tax: a shop whose slips of the period were entered with tax
// (type 2) gets them with tax, like the other amounts of the table; a shop entered without tax
// keeps them as they are. A staff member's shares of two shops add up.
TEST_F(RankingStaff, StaffMenuSharesTakeTheTaxTheShopsSlipsWereEnteredIn) {
  const TDateTime day = D(2024, 5, 10);
  F.AddSlip({.Date = day, .Tech = 1100, .Staff = 4, .TaxType = 2});
  F.AddSlip({.Shop = 2, .Date = day, .Tech = 2000, .Staff = 4, .TaxType = 1});
  F.Exec(QStringLiteral("INSERT INTO Slip_Ms (ShopID, SlipID, ItemType, No, StaffNo, StaffID, StaffSales, \"Date\") "
                        "VALUES (1, 1, 0, 0, 0, 4, 1000, ?), (2, 1, 0, 0, 0, 4, 2000, ?), (1, 1, 0, 1, 0, 5, 500, ?)"),
         {day, day, day});
  Environment->Ranking.StaffTechSalesType = 2;
  F.Ranking()->BuildStaffData(0, QString(), May1, May31);
  Environment->Ranking.StaffTechSalesType = 0;
  EXPECT_EQ(Staff(4).value("技術売上"), "3100") << "1,000 of shop 1 with its 10 %, and shop 2's 2,000";
  EXPECT_EQ(Staff(5).value("技術売上"), "550");
  EXPECT_EQ(Staff(5).value("総売上"), "550");
}

// Work sales share each slip's technique sales over its works, by points (RateType 0) or by
// price; the column replaces the work points.
TEST_F(RankingStaff, WorkSalesShareTheSlipsTechniqueSales) {
  const TDateTime day = D(2024, 5, 10);
  const int slip = F.AddSlip({.Date = day, .Tech = 10000, .Staff = 4});
  F.AddWork(1, slip, day, 4, 1, 1, 3000);
  F.AddWork(1, slip, day, 5, 2, 3, 1000);
  Environment->Ranking.UseWorkSales = true;
  for (const auto& [rateType, four, five] : {std::tuple{1, "7500", "2500"}, std::tuple{0, "2500", "7500"}}) {
    SCOPED_TRACE(rateType);
    Environment->WorkAnalyze.RateType = rateType;
    F.Ranking()->BuildStaffData(1, QString(), May1, May31);
    EXPECT_EQ(Staff(4).value("作業売上"), QString::fromLatin1(four));
    EXPECT_EQ(Staff(5).value("作業売上"), QString::fromLatin1(five));
  }
  EXPECT_FALSE(F.Columns(QStringLiteral("~Ranking_Staff.db")).contains(QStringLiteral("作業ポイント")));
  EXPECT_EQ(F.Log(QStringLiteral("BuildRanking_StaffData.log")).at(5), QStringLiteral("AddWorkSalesData:7"));
}

}  // namespace
}  // namespace vesmar::test
