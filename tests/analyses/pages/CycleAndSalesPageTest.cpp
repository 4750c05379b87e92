// Visit cycle against spend (the module and its page), offscreen over a data folder. May 2024
// at shop 1, technique sales as entered without tax (10 %):
//   c1 5/01 5,000 and 5/31 3,000 (staff 2): cycle 30, spend 4,000
//   c2 5/01, 5/11, 5/21 1,500 each (staff 1): cycle 10, spend 1,500
//   c3 5/10 only: never plotted
//   c4 5/01, 5/26 2,500 each (staff 1): cycle 25, spend 2,500
//   c5 5/02, 5/12 9,000 each (staff 1), and a claim slip of staff 2 on 5/30: cycle 10, 9,000
//   c6 5/03, 5/13 on shop-customer slips: left out
//   c7 5/03, 5/28 4,700 each (staff 2): cycle 25, spend 4,700
// Means 4,340 yen and 20 days; every value lies in its valid range.
#include "analyses/data/VesmarCustomerAnalyzeDm.h"
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarCycleAndSalesFm.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include "core/model/ShopClasses.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "platform/db/DbTable.h"
#include "ui/controls/VesmarDialogs.h"

#include <QChart>
#include <QLabel>
#include <QScatterSeries>

#include <gtest/gtest.h>

#include <cmath>

namespace vesmar::test {
namespace {

// A day of May 2024. Adding days to the result may lead past the month: CsD(31) + 5 is 5 June.
TDateTime CsD(int day) { return EncodeDate(2024, 5, day); }

// The fixture holds the slips listed at the top. The statement tests call the data module
// directly, the page tests go through Show(), and further slips may be added in a test before the
// tables are built.
class CycleAndSales : public ::testing::Test {
 protected:
  void SetUp() override {
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    TShop* shop = F.AddShop(1, QStringLiteral("本店"));
    TVisitType* hair = F.AddVisitType(1, QStringLiteral("ヘア"));
    // This staff member is kept in a field because the page's staff filter takes the object. Staff
    // 2 appears by number only.
    Staff1 = F.AddStaff(1, QStringLiteral("山田"), QStringLiteral("花子"), shop, {hair});
    F.AddStaff(2, QStringLiteral("佐藤"), QStringLiteral("次郎"), shop, {hair});
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
    for (int c = 1; c <= 7; ++c) F.AddCustomer(1, c, QStringLiteral("客%1").arg(c), 1);
    Add(1, 1, 5000, 2);
    Add(1, 31, 3000, 2);
    for (int day : {1, 11, 21}) Add(2, day, 1500, 1);
    // A single visit has no interval to the next one, so it gives no cycle.
    Add(3, 10, 4000, 1);
    for (int day : {1, 26}) Add(4, day, 2500, 1);
    for (int day : {2, 12}) Add(5, day, 9000, 1);
    // The claim has a later date and another staff member than c5's real visits. Counting it by
    // mistake would change the cycle, the spend and the staff member of the last visit.
    Add(5, 30, 500, 2, true);
    for (int day : {3, 13}) Add(6, day, 7000, 1);
    // The flag is set in both slip tables, so c6 is left out whichever of them a figure is read
    // from.
    F.Exec(QStringLiteral("UPDATE Slip_R SET IsShopCustomer=1 WHERE CustomerID=6"));
    F.Exec(QStringLiteral("UPDATE Slip_V SET IsShopCustomer=1 WHERE CustomerID=6"));
    for (int day : {3, 28}) Add(7, day, 4700, 2);
  }
  // Both forms go before the fixture's members, so the folder still exists while they are
  // destroyed. The result form comes from a global getter and would otherwise stay alive with its
  // results into the next test.
  void TearDown() override {
    Page.reset();
    delete GetFormCustomerSearchResult();
  }
  // Slip numbers run on from FSlip. Slips built by hand in the tests must take their number from
  // it too, or they would collide.
  void Add(int customer, int day, double sales, int staff, bool claim = false) {
    TPageSlip s{1, ++FSlip, CsD(day), 1, customer};
    s.TechSales = sales;
    s.StaffID = staff;
    s.IsClaim = claim;
    F.AddSlip(s);
  }
  // Makes a fresh page and drops the one before. The term ends at the end of 31 May, so slips of
  // the last day count at whatever time they were made.
  TFormCycleAndSales* Show(uint8_t taxType = 1) {
    Page = std::make_unique<TFormCycleAndSales>();
    Page->Init();
    Page->SetTaxType(taxType);
    Page->SetTotalTerm(CsD(1), EndOfTheDay(CsD(31)));
    return Page.get();
  }
  // Points as cycle/spend texts, sorted as text, so the comparison does not depend on the order in
  // which the page plots them.
  static QStringList Points(const QScatterSeries* s) {
    QStringList out;
    for (const QPointF& p : s->points()) out << QStringLiteral("%1/%2").arg(p.x()).arg(p.y());
    out.sort();
    return out;
  }
  // Chooses the area directly, without a mouse press, and reads the customers back from the result
  // form. Without a selected result the list is empty. The sort is by text, which suits the
  // one-digit numbers used here.
  QStringList AreaList(int area) {
    Page->SelectedArea = area;
    Page->ShowAreaCustomers();
    QStringList ids;
    if (TCustomerSearchResult* r = GetFormCustomerSearchResult()->SelectedResult())
      for (const TCustomer* c : *r->Customers()) ids << QString::number(c->ID());
    ids.sort();
    return ids;
  }

  // Declared first and thus destroyed last, after the clock, the dialogs and the page that work
  // with it.
  TAnalysisPageFolder F;
  // Today lies after May, so the whole period is in the past.
  FixedClock Clock{EncodeDate(2024, 6, 10) + 0.4};
  TScriptedDialogs Dialogs;
  TStaff* Staff1 = nullptr;
  std::unique_ptr<TFormCycleAndSales> Page;
  int FSlip = 0;
};

TEST(CycleAndSalesStatistics, MeansDeviationsAndTheCorrectedMean) {
  // The squared distances from the mean 19 add up to 9 × 81 + 6,561 = 7,290. Divided by 9 that is
  // 810, whose root is 28.4605. The bounds are 19 ± 56.9: the lower one is negative and becomes 0,
  // the upper one is 75.9 and shuts out the 100.
  const std::vector<double> values = {10, 10, 10, 10, 10, 10, 10, 10, 10, 100};
  const TMeasureStats s = ComputeMeasureStats(values);
  EXPECT_DOUBLE_EQ(s.Mean, 19);
  EXPECT_NEAR(s.Deviation, 28.4605, 1e-4) << "divisor n - 1";
  EXPECT_EQ(s.Low, 0) << "raised to 0";
  EXPECT_NEAR(s.High, 19 + 2 * 28.4605, 1e-3);
  EXPECT_DOUBLE_EQ(s.Corrected, 10);
  EXPECT_EQ(s.CorrectedCount, 9) << "100 lies outside";
  EXPECT_EQ(s.Largest, 100);
  // Both bounds two deviations from the mean: 40 and 60 lie outside.
  const TMeasureStats tight = ComputeMeasureStats({40, 50, 50, 50, 50, 50, 50, 50, 50, 60});
  EXPECT_NEAR(tight.Low, 50 - 2 * std::sqrt(200.0 / 9), 1e-9);
  EXPECT_EQ(tight.CorrectedCount, 8);
  EXPECT_DOUBLE_EQ(tight.Corrected, 50);
  // With one value the divisor n - 1 would be 0; the deviation is then defined as 0. Both bounds
  // fall on the value itself.
  const TMeasureStats one = ComputeMeasureStats({5});
  EXPECT_EQ(one.Deviation, 0);
  EXPECT_EQ(one.Corrected, 5) << "the bounds are included";
  EXPECT_EQ(ComputeMeasureStats({}).Corrected, 0);
  // A negative spend alone (a refund) lies below the low bound raised to 0: nothing counts.
  const TMeasureStats refund = ComputeMeasureStats({-500});
  EXPECT_EQ(refund.CorrectedCount, 0);
  EXPECT_EQ(refund.Corrected, 0);
  // Both ends of the range belong to it, so 2 and 3 count. With nothing in the range the mean is
  // 0, not a division by zero.
  EXPECT_DOUBLE_EQ(MeanWithin({1, 2, 3, 10}, 2, 3), 2.5);
  EXPECT_EQ(MeanWithin({1}, 2, 3), 0);
  EXPECT_EQ(MeanWithin({1, 2}, 2, 3), 2) << "one value in the range is its own mean";
  // A half goes to the even multiple: 1.5 and 2.5 thousands both become 2,000, 3.5 becomes 4,000,
  // and 25 days become 20 but 26 become 30.
  const struct {
    double Value;
    int Width, Bucket;
  } buckets[] = {{1500, 1000, 2000}, {2500, 1000, 2000}, {3500, 1000, 4000}, {25, 10, 20}, {26, 10, 30}, {4, 10, 0}};
  for (const auto& b : buckets) EXPECT_EQ(HistogramBucket(b.Value, b.Width), b.Bucket) << b.Value;
}

TEST_F(CycleAndSales, TheWorkTablesLeaveOutClaimsAndShopCustomers) {
  TDModuleCustomerAnalyze* dm = GetDModuleCustomerAnalyze();
  Add(7, 28, 100, 1);  // a second slip of c7's last day, by another staff member
  // The last argument is the visit type and 0 means no restriction. In MakeCyclePreTable the staff
  // member comes before it, with 0 meaning the same.
  dm->MakeLastVisitTables(1, 1, CsD(1), EndOfTheDay(CsD(31)), 0);
  dm->MakeCyclePreTable(1, 1, CsD(1), EndOfTheDay(CsD(31)), 0, 0);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM \"~customer_lv_1\" WHERE CustomerID=7")).toInt(), 2)
      << "both slips of the last day, under an index that takes them";
  EXPECT_EQ(F.Value(QStringLiteral("SELECT StaffID FROM \"~customer_lv_1\" WHERE CustomerID=5")).toInt(), 1)
      << "the claim slip is no last visit";
  // Span and count are packed into one number: 10 × 10 + 2 = 102. With the claim of 30 May it
  // would be 28 days over three visits, 283.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Span*10+CNT FROM \"~cycle_sales_pre\" WHERE CustomerID=5")).toDouble(), 102)
      << "span 10 over two visits";
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM \"~cycle_sales_pre\"")).toInt(), 5) << "c1, c2, c4, c5, c7";
  // c7 now has one slip of staff 1 and c3 has one as well; neither gets in, as two visits are
  // needed.
  dm->MakeCyclePreTable(1, 1, CsD(1), EndOfTheDay(CsD(31)), 1, 0);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM \"~cycle_sales_pre\"")).toInt(), 3)
      << "staff 1's slips: c2, c4, c5";
  // By visit type only that type's visits count: c3's colour visit is no second hair visit.
  TPageSlip colour{1, ++FSlip, CsD(20), 1, 3};
  colour.VisitTypes = {2};
  F.AddSlip(colour);
  dm->MakeCyclePreTable(1, 1, CsD(1), EndOfTheDay(CsD(31)), 0, 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM \"~cycle_sales_pre\"")).toInt(), 5) << "hair visits";
  dm->MakeCyclePreTable(1, 1, CsD(1), EndOfTheDay(CsD(31)), 1, 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM \"~cycle_sales_pre\"")).toInt(), 3)
      << "staff 1's hair visits: both conditions hold";
  // Without a visit type the colour visit counts, so c3 has visits on the 10th and the 20th and
  // becomes the sixth customer.
  dm->MakeCyclePreTable(1, 1, CsD(1), EndOfTheDay(CsD(31)), 0, 0);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM \"~cycle_sales_pre\"")).toInt(), 6) << "every visit: c3 too";

  // By visit type the period holds as well: a hair visit after its end is no last visit.
  TPageSlip later{1, ++FSlip, CsD(31) + 5, 1, 7};
  later.TechSales = 100;
  later.StaffID = 3;
  F.AddSlip(later);
  dm->MakeLastVisitTables(1, 1, CsD(1), EndOfTheDay(CsD(31)), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT MAX(StaffID) || ':' || COUNT(*) FROM \"~customer_lv_1\" WHERE CustomerID=7")).toString(),
            QStringLiteral("2:2"))
      << "the two hair visits of c7's last day in the period";

  // A failed build leaves no table of the last one to be read.
  F.Exec(QStringLiteral("ALTER TABLE Slip_R RENAME TO Slip_R_gone"));
  EXPECT_ANY_THROW(dm->MakeCyclePreTable(1, 1, CsD(1), EndOfTheDay(CsD(31)), 0, 0));
  F.Exec(QStringLiteral("ALTER TABLE Slip_R_gone RENAME TO Slip_R"));
  TTable table(QStringLiteral("~cycle_sales_pre.db"));
  table.SetDatabaseName(Environment->DatabaseDir);
  EXPECT_FALSE(table.Exists());
}

// Staff and visit type narrow together, inside the period and shop: a hair visit of
// another staff member, or after the period, counts for neither table.
TEST_F(CycleAndSales, StaffAndVisitTypeNarrowInsideThePeriod) {
  TDModuleCustomerAnalyze* dm = GetDModuleCustomerAnalyze();
  // c1's visits in May are staff 2's, so this slip of staff 1 would show up in either table if the
  // end of the period were ignored once the other conditions are added.
  TPageSlip later{1, ++FSlip, EncodeDate(2024, 6, 5), 1, 1};
  later.StaffID = 1;
  F.AddSlip(later);
  dm->MakeCyclePreTable(1, 1, CsD(1), EndOfTheDay(CsD(31)), 1, 1);
  // The inner query sorts first, so that the joined text comes out in a fixed order.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT group_concat(CustomerID) FROM (SELECT CustomerID FROM "
                                   "\"~cycle_sales_pre\" ORDER BY CustomerID)"))
                .toString(),
            QStringLiteral("2,4,5"))
      << "staff 1's hair visits of May";
  dm->MakeLastVisitTables(1, 1, CsD(1), EndOfTheDay(CsD(31)), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT group_concat(StaffID) FROM \"~customer_lv_1\" WHERE CustomerID=1")).toString(),
            QStringLiteral("2"))
      << "c1's one last hair visit of May, not the one of June";
}

// Rows written before the claim flag existed have it empty: no claim, as a flag of 0.
TEST_F(CycleAndSales, AnEmptyClaimFlagIsNoClaim) {
  TDModuleCustomerAnalyze* dm = GetDModuleCustomerAnalyze();
  // Builds both tables without and with a visit type and returns four texts: last visits and
  // cycles for type 0, then the same for type 1. Comparing them before and after the change covers
  // each statement.
  const auto tables = [&] {
    QStringList out;
    for (int visitType : {0, 1}) {
      dm->MakeLastVisitTables(1, 1, CsD(1), EndOfTheDay(CsD(31)), visitType);
      dm->MakeCyclePreTable(1, 1, CsD(1), EndOfTheDay(CsD(31)), 0, visitType);
      out << F.Value(QStringLiteral("SELECT group_concat(CustomerID || ':' || StaffID) FROM (SELECT * FROM "
                                    "\"~customer_lv_1\" ORDER BY CustomerID, StaffID)"))
                 .toString()
          << F.Value(QStringLiteral("SELECT group_concat(CustomerID || ':' || CNT || ':' || Span) FROM (SELECT * FROM "
                                    "\"~cycle_sales_pre\" ORDER BY CustomerID)"))
                 .toString();
    }
    return out;
  };
  const QStringList counted = tables();
  // In SQL a comparison with NULL is not true, so a plain test for 0 would drop these rows. c5's
  // claim keeps its flag of 1 and must still be left out.
  F.Exec(QStringLiteral("UPDATE Slip_R SET IsClaim=NULL WHERE IsClaim=0"));
  F.Exec(QStringLiteral("UPDATE Slip_V SET IsClaim=NULL WHERE IsClaim=0"));
  EXPECT_EQ(tables(), counted);
  // Two empty results would be equal as well. This makes sure that there was something to compare,
  // with c5's last visit under staff 1 and not under the claim's staff 2.
  EXPECT_TRUE(counted[0].contains(u"5:1"_qs)) << counted[0].toStdString();
}

TEST_F(CycleAndSales, ThePlotHistogramsAndStatistics) {
  TFormCycleAndSales* p = Show();
  EXPECT_EQ(Points(p->Series1), (QStringList{"10/1500", "10/9000", "25/2500", "25/4700", "30/4000"}));
  // The mean spends 1,500 and 2,500 both round to 2,000, and 4,700 goes to 5,000. Buckets without
  // customers are not in the map.
  EXPECT_EQ(p->SalesBuckets(), (std::map<int, int>{{2000, 2}, {4000, 1}, {5000, 1}, {9000, 1}}));
  EXPECT_EQ(p->CycleBuckets(), (std::map<int, int>{{10, 2}, {20, 2}, {30, 1}})) << "25 days to 20";
  // (4,000 + 1,500 + 2,500 + 9,000 + 4,700) / 5 = 4,340. The deviation is 2,890, which puts the
  // upper bound at 4,340 + 2 × 2,890 = 10,120; no value is beyond it, so the corrected means equal
  // the plain ones.
  EXPECT_DOUBLE_EQ(p->ShopAvgSales, 4340);
  EXPECT_DOUBLE_EQ(p->ShopAvgCycle, 20);
  EXPECT_EQ(p->LabelAvgSales->text(), QStringLiteral("¥4,340"));
  EXPECT_EQ(p->LabelAvgCycle->text(), QStringLiteral("20.0日"));
  EXPECT_TRUE(p->PanelStaffData->isHidden());
  const QString text = p->StatisticsText();
  for (const char* line : {"データ数:5件\r\n", "通常の平均値\r\n\t単価:4,340\r\n\t間隔:20.0\r\n", "標準偏差\r\n\t単価:2,890\r\n",
                           "有効範囲\r\n\t単価:0～10,120\r\n",
                           "補正後の平均値\r\n\t単価:4,340（有効データ数:5）\r\n\t間隔:20.0（有効データ数:5）\r\n"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
  EXPECT_EQ(p->LabelShopAvg->toolTip(), text);

  // The staff member's customers are those whose last visit he served; the shop's averages stay.
  p->SetStaff(Staff1);
  // c5 is among them although its latest slip is staff 2's, because that slip is a claim. The
  // staff average is (1,500 + 9,000 + 2,500) / 3 = 4,333.
  EXPECT_EQ(Points(p->Series4), (QStringList{"10/1500", "10/9000", "25/2500"}));
  EXPECT_DOUBLE_EQ(p->ShopAvgSales, 4340);
  EXPECT_FALSE(p->PanelStaffData->isHidden());
  EXPECT_EQ(p->LabelAvgSales_Staff->text(), QStringLiteral("¥4,333"));

  // No repeat customers.
  p->SetTotalTerm(EncodeDate(2024, 7, 1), EndOfTheDay(EncodeDate(2024, 7, 31)));
  for (QLabel* l : {p->LabelAvgSales, p->LabelAvgCycle, p->LabelAvgSales_Staff, p->LabelAvgCycle_Staff})
    EXPECT_EQ(l->text(), QStringLiteral("-"));
  EXPECT_EQ(p->Series1->count(), 0);
  EXPECT_TRUE(p->StatisticsText().isEmpty());
}

TEST_F(CycleAndSales, EachAreaListsTheCustomersPlottedThere) {
  TFormCycleAndSales* p = Show();
  EXPECT_TRUE(p->Title().endsWith(QStringLiteral("（クレーム除く）"))) << "the figures leave claims out, as the title says";
  // Index 0 is a filler, so that areas 1 to 4 index the array directly. Areas 1 and 2 lie above
  // the average spend, 3 and 4 below it; 1 and 4 have the longer cycle.
  const QStringList expected[5] = {{}, {"7"}, {"5"}, {"2"}, {"1", "4"}};
  for (int area = 1; area <= 4; ++area) EXPECT_EQ(AreaList(area), expected[area]) << area;
  EXPECT_EQ(GetFormCustomerSearchResult()->SelectedResult()->GetCaption(), QStringLiteral("エリア④の顧客"));
  EXPECT_EQ(GetFormCustomerSearchResult()->SelectedResult()->Option()->GetSQL()->ToQStringList(), p->AreaSQL(4))
      << "the result's own statement, should it be run again";
  EXPECT_TRUE(GetFormCustomerSearchResult()->SelectedResult()->Memo.contains(QStringLiteral("日）より長い顧客")));
  p->SetStaff(Staff1);
  EXPECT_EQ(AreaList(4), (QStringList{"4"})) << "c1's last visit was staff 2's";
  EXPECT_TRUE(GetFormCustomerSearchResult()->SelectedResult()->Memo.endsWith(QStringLiteral("担当者：山田 花子")));

  // With tax: c7's 4,700 is 5,170 on the chart, above the average of 4,774.
  p->SetStaff(nullptr);
  p->SetTaxType(2);
  // The average rises with the tax as well, 4,340 × 1.1 = 4,774. If the area's statement compared
  // the 4,700 without tax with it, c7 would move from area 1 to area 4.
  EXPECT_DOUBLE_EQ(p->ShopAvgSales, 4774);
  EXPECT_EQ(AreaList(1), (QStringList{"7"}));
  EXPECT_EQ(AreaList(4), (QStringList{"1", "4"}));
}

TEST_F(CycleAndSales, APressOutsideTheAreasClearsTheSelection) {
  TFormCycleAndSales* p = Show();
  // The areas are rectangles on the drawn chart, so the page needs a size, must be shown and must
  // have its layout events handled before they are computed.
  p->resize(1200, 700);
  p->show();
  QCoreApplication::processEvents();
  p->ComputeAreas();
  ASSERT_TRUE(p->AreaRects[2].isValid());
  p->SelectAreaAt(p->AreaRects[2].center());
  EXPECT_EQ(p->SelectedArea, 2);
  // bottom() of a QRect is the last row inside it, so one more is the first point below the area.
  p->SelectAreaAt(QPoint(p->AreaRects[4].right(), p->AreaRects[4].bottom() + 1));
  EXPECT_EQ(p->SelectedArea, 0) << "on the bottom axis";
  // The widgets of the result form are counted before and after, since a new result would add some
  // of its own.
  const int before = GetFormCustomerSearchResult()->findChildren<QWidget*>().size();
  p->ShowAreaCustomers();
  EXPECT_EQ(GetFormCustomerSearchResult()->findChildren<QWidget*>().size(), before) << "顧客一覧 does nothing";
}

}  // namespace
}  // namespace vesmar::test
