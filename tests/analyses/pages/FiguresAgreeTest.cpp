// Pages that show the same figure of one month: either the same number, or the title of the
// page that counts otherwise names what it leaves out or takes in. One fixture day of shop 1
// (with a slip of two visit types, a slip of shop 2's customer and a claim slip with sales)
// and a slip of shop 2; each pair of pages side by side.
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarChartFm.h"
#include "analyses/pages/VesmarCompareLastYearFm.h"
#include "analyses/pages/VesmarTotalOfYearFm.h"
#include "analyses/pages/VesmarTransitionOfCustomerFm.h"
#include "analyses/pages/VesmarTransitionOfTotalFm.h"
#include "backoffice/dailylist/FormDailyTotalList.h"
#include "database/DModuleUpgrade.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vesmar::test {
namespace {

const TDateTime kAgreeDay = EncodeDate(2024, 5, 10);

int AgreeRowOf(const TStringGrid* grid, const QString& caption, int col = 0) {
  for (int r = 1; r < grid->RowCount(); ++r)
    if (grid->Cells(col, r) == caption) return r;
  return -1;
}
int AgreeColOf(const TStringGrid* grid, const QString& caption) {
  for (int c = 0; c < grid->ColCount(); ++c)
    if (grid->Cells(c, 0) == caption) return c;
  return -1;
}

class FiguresAgree : public ::testing::Test {
 protected:
  void SetUp() override {
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    SetPeriodTaxLookup([](int s, int e, TDateTime a, TDateTime b, uint8_t mode, uint8_t& type, double& rate) {
      return GetTaxTypeOfPeriod(*GetDModuleSlip(), s, e, a, b, mode, type, rate);
    });
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Target.db", "D_Visit.db", "Cost.db", "Coin_Cnt.db", "Cost_Office.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    TDModuleUpgrade(Environment->DatabaseDir, [](const QString&) {}, {1, 0}).RunAllUpgradeSteps();
    Shop1 = F.AddShop(1, QStringLiteral("本店"));
    F.AddShop(2, QStringLiteral("支店"));
    TVisitType* hair = F.AddVisitType(1, QStringLiteral("ヘア"));
    F.AddVisitType(2, QStringLiteral("ネイル"));
    F.AddStaff(1, QStringLiteral("山田"), QStringLiteral("花子"), Shop1, {hair});
    TechCategoryList->AddItem(TVesmarCategory::NewWithID(10, QStringLiteral("カット")).release(), false);
    for (auto [id, caption, low, high] : {std::tuple{1, "～4999", 0, 4999}, std::tuple{2, "5000～", 5000, 999999}}) {
      F.Exec(QStringLiteral("INSERT INTO SalesRange (SalesRangeID, Caption, Status, MinSales, MaxSales) "
                            "VALUES (?, ?, 0, ?, ?)"),
             {id, QString::fromUtf8(caption), low, high});
      TAnalysisPageFolder::AddListItem(SalesRangeList, id, QString::fromUtf8(caption));
    }
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
    Environment->Chart.SelectedScores = QStringLiteral("11,12,15");
    // Shop 1: slip 1 of two visit types (6,000 + 2,000 and 1,000 of goods), slip 2 of shop
    // 2's customer (4,000), slip 3 a claim with 1,500 of sales. Shop 2: slip 1 (3,000).
    F.AddSlip({.ShopID = 1, .SlipID = 1, .Date = kAgreeDay, .CustomerShopID = 1, .CustomerID = 1, .VisitTypes = {1, 2},
               .TechSales = 8000, .ItemSales = 1000, .TypeSales = {6000, 2000}});
    F.AddSlip({.ShopID = 1, .SlipID = 2, .Date = kAgreeDay, .CustomerShopID = 2, .CustomerID = 5, .TechSales = 4000});
    F.AddSlip({.ShopID = 1, .SlipID = 3, .Date = kAgreeDay, .CustomerShopID = 1, .CustomerID = 1, .TechSales = 1500,
               .IsClaim = true});
    F.AddSlip({.ShopID = 2, .SlipID = 1, .Date = kAgreeDay, .CustomerShopID = 2, .CustomerID = 5, .TechSales = 3000});
    F.AddLine(false, 1, 1, 1, kAgreeDay, 1, 10, 6000);
    F.AddLine(false, 1, 2, 1, kAgreeDay, 1, 10, 4000);
    F.AddLine(false, 1, 3, 1, kAgreeDay, 1, 10, 1500);
    F.AddLine(false, 2, 1, 1, kAgreeDay, 1, 10, 3000);
  }
  void TearDown() override {
    Customer.reset();
    Chart.reset();
    delete GetFormTransitionOfTotal();
    delete GetFormTotalOfYear();
    delete GetFormDailyTotalList();
    delete GetFormCompareLastYear();
    SetPeriodTaxLookup({});
  }

  // 売上推移: shop 1, May, without tax conversion.
  TFormTransitionOfTotal* SalesTransition() {
    TFormTransitionOfTotal* page = GetFormTransitionOfTotal();
    page->SetShop(Shop1);
    page->SetTaxType(1);
    page->SetTransitionTerm(EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 1));
    return page;
  }
  // 年間集計: shop 1, May.
  TFormTotalOfYear* YearTotals() {
    TFormTotalOfYear* page = GetFormTotalOfYear();
    page->SetShop(Shop1);
    page->SetTaxType(1);
    page->SetMonth(2024, 5, false, page->ButtonStartMonth);
    page->SetMonth(2024, 5, true, page->ButtonEndMonth);
    return page;
  }
  // 日集計一覧: shop 1, the fixture day (its only row).
  TFormDailyTotalList* DailyList() {
    TFormDailyTotalList* page = GetFormDailyTotalList();
    page->SetShop(Shop1);
    page->SetPeriod(kAgreeDay, kAgreeDay);
    return page;
  }
  // 成績チャート図: shop 1, May.
  TFormChart* ScoreChart() {
    Chart = std::make_unique<TFormChart>();
    Chart->Init();
    Chart->SetShop(Shop1);
    Chart->SetMonth(2024, 5);
    return Chart.get();
  }
  // A breakdown of the 項目別 menu: shop 1, May, the totals sheet.
  TFormTransitionOfCustomer* Breakdown(uint8_t kind) {
    if (!Customer) {
      Customer = std::make_unique<TFormTransitionOfCustomer>();
      Customer->Init();
    }
    Customer->ShowWithType(nullptr, kind);
    Customer->SetShop(Shop1);
    Customer->SetTotalTerm(EncodeDate(2024, 5, 1), EndOfTheDay(EncodeDate(2024, 5, 31)));
    return Customer.get();
  }

  TAnalysisPageFolder F;
  FixedClock Clock{EncodeDate(2024, 6, 10) + 0.4};
  TScriptedDialogs Dialogs;
  TShop* Shop1 = nullptr;
  std::unique_ptr<TFormChart> Chart;
  std::unique_ptr<TFormTransitionOfCustomer> Customer;
};

// 売上推移 against 年間集計 and 日集計一覧: the transition leaves the claim's 1,500 out and
// says so; the other two take it in, as the shop's sales. The customers agree (the claim is
// no customer on either page); the slip of two visit types is one customer, the slip of shop
// 2's customer is shop 1's.
TEST_F(FiguresAgree, TheSalesTransitionLeavesClaimsOutAndSaysSo) {
  TFormTransitionOfTotal* transition = SalesTransition();
  const TStringGrid* t = transition->GridData;
  EXPECT_EQ(t->Cells(1, AgreeRowOf(t, QStringLiteral("技術売上"))), QStringLiteral("12,000"));
  EXPECT_EQ(t->Cells(1, AgreeRowOf(t, QStringLiteral("総客数"))), QStringLiteral("2"));
  EXPECT_TRUE(transition->Title().endsWith(QStringLiteral("（クレーム除く）"))) << transition->Title().toStdString();

  TFormTotalOfYear* year = YearTotals();
  const TStringGrid* y = year->GridTotal;
  EXPECT_EQ(y->Cells(AgreeColOf(y, QStringLiteral("技術売上")), AgreeRowOf(y, QStringLiteral("2024年5月"))),
            QStringLiteral("13,500"));
  EXPECT_FALSE(year->Title().contains(QStringLiteral("クレーム")));

  TFormDailyTotalList* daily = DailyList();
  EXPECT_EQ(daily->GridData->Cells(dlcTechSales, 1), QStringLiteral("13,500"));
  EXPECT_EQ(daily->GridData->Cells(dlcCustomers, 1), QStringLiteral("2"));

  // 昨年対比: this year's May, as 年間集計 and 日集計一覧 give it.
  TFormCompareLastYear* compare = GetFormCompareLastYear();
  compare->SetShop(Shop1);
  compare->SetTaxType(1);
  compare->SetTransitionTerm(EncodeDate(2023, 6, 1), EncodeDate(2024, 5, 1));
  const TStringGrid* c = compare->GridData;
  const int may = AgreeColOf(c, QStringLiteral("5月"));
  const int tech = AgreeRowOf(c, QStringLiteral("技術売上"));
  const int customers = AgreeRowOf(c, QStringLiteral("総客数"));
  ASSERT_GT(may, 0);
  ASSERT_GT(tech, 0);
  ASSERT_GT(customers, 0);
  EXPECT_EQ(c->Cells(1, tech), QStringLiteral("今年"));
  EXPECT_EQ(c->Cells(may, tech), QStringLiteral("13,500"));
  EXPECT_EQ(c->Cells(may, customers), QStringLiteral("2"));
}

// 成績チャート図 against 日集計一覧: the chart's customers take a claim slip that carries
// sales (3), the day list leaves every claim out (2); the chart's title says so.
TEST_F(FiguresAgree, TheScoreChartCountsClaimsWithSalesAndSaysSo) {
  TFormChart* chart = ScoreChart();
  const TStringGrid* g = chart->GridData;
  EXPECT_EQ(g->Cells(AgreeColOf(g, QStringLiteral("総客数")), TFormChart::RowActualEnd), QStringLiteral("3"));
  EXPECT_EQ(g->Cells(AgreeColOf(g, QStringLiteral("技術売上")), TFormChart::RowActualEnd), QStringLiteral("13,500"));
  EXPECT_TRUE(chart->Title().endsWith(QStringLiteral("（売上のあるクレーム含む）"))) << chart->Title().toStdString();
  EXPECT_EQ(DailyList()->GridData->Cells(dlcCustomers, 1), QStringLiteral("2"));
}

// 技術分類別 against 日集計一覧: the category lines count the claim slip's line (3 customers
// of カット, 11,500), the day list does not; the breakdown's title says it takes claims in.
// A breakdown by a slip's field leaves the claim out, and says that instead.
TEST_F(FiguresAgree, TheTechniqueCategoriesTakeClaimsInAndSaySo) {
  TFormTransitionOfCustomer* p = Breakdown(4);
  const TStringGrid* g = p->GridTotal;
  const int cut = AgreeRowOf(g, QStringLiteral("カット"));
  ASSERT_GT(cut, 0);
  EXPECT_EQ(g->Cells(1, cut), QStringLiteral("3"));
  EXPECT_EQ(g->Cells(2, cut), QStringLiteral("11,500"));
  EXPECT_TRUE(p->Title().endsWith(QStringLiteral("（クレーム含む）"))) << p->Title().toStdString();
  p->PageMain->setCurrentWidget(p->SheetTransition);
  p->SetTransitionTerm(EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 1));
  EXPECT_TRUE(p->Title().endsWith(QStringLiteral("（クレーム含む）"))) << "the months of category lines too";
  p->PageMain->setCurrentWidget(p->SheetTotal);

  p = Breakdown(9);
  EXPECT_EQ(p->GridTotal->Cells(1, AgreeRowOf(p->GridTotal, QStringLiteral("合計"))), QStringLiteral("2"));
  EXPECT_TRUE(p->Title().endsWith(QStringLiteral("（クレーム除く）"))) << p->Title().toStdString();
  EXPECT_EQ(DailyList()->GridData->Cells(dlcCustomers, 1), QStringLiteral("2"));
}

// The spend bands: the period's grand total takes the claim slip (its 1,500 falls in the
// lowest band), the months leave it out; each sheet's title says which.
TEST_F(FiguresAgree, TheSpendBandsTwoGrandTotalsSayWhichTakesClaims) {
  TFormTransitionOfCustomer* p = Breakdown(10);
  const TStringGrid* g = p->GridTotal;
  EXPECT_EQ(g->Cells(1, AgreeRowOf(g, QStringLiteral("合計"))), QStringLiteral("3"));
  EXPECT_TRUE(p->Title().endsWith(QStringLiteral("（クレーム含む）"))) << p->Title().toStdString();
  p->PageMain->setCurrentWidget(p->SheetTransition);
  p->SetTransitionTerm(EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 1));
  const TStringGrid* months = p->GridTransition;
  int total = 0;
  for (const char* band : {"～4999", "5000～"}) {
    const int row = AgreeRowOf(months, QString::fromUtf8(band));
    ASSERT_GT(row, 0) << band;
    total += months->Cells(1, row).toInt();
  }
  EXPECT_EQ(total, 2) << "the months leave the claim out";
  EXPECT_TRUE(p->Title().endsWith(QStringLiteral("（クレーム除く）"))) << p->Title().toStdString();
  p->PageMain->setCurrentWidget(p->SheetTotal);
}

}  // namespace
}  // namespace vesmar::test
