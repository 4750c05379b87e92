// One shop's slips, lines and the staff of every shop loaded from a real data folder.
#include "database/aggregation/DModuleMarzel.h"

#include "MarzelTestSupport.h"

#include "core/model/ShopClasses.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// Seeds a temporary data folder with slips, technique and retail lines, customers, ranks and
// staff, has the data module load them into a package builder, and checks the loaded values. The
// first test loads shop 3 for May 2014, with rows outside that range to prove the filters, then
// builds the package and reads it back. The second provokes a load error, and the third drives the
// whole export under a fixed clock. The folder is set up before the data module is asked for
// anything, because the settings and rows under test live there.
const QString kMarzelExtractIni = QStringLiteral("[General]\nCompanyID=120\nShopID=3\n");

// Takes all three keys because SlipID and ItemNo alone can match both a technique line (type 0)
// and a retail line (type 1). Returns the first match in list order or null, so callers check the
// result before reading it.
TMarzel_SlipItemData* MarzelFindLine(TMarzel_UpdateFileBuilder& b, int slipID, int itemNo, int itemType) {
  for (int i = 0; i < b.SlipItems.Count(); ++i) {
    TMarzel_SlipItemData* s = b.SlipItems.Items(i);
    if (s->SlipID == slipID && s->ItemNo == itemNo && s->ItemType == itemType) return s;
  }
  return nullptr;
}

// Leaves what the first test counts for shop 3 in May 2014: two slips, five technique lines plus
// two retail lines, and three staff members. A row added here changes those totals and can shift
// the list indexes the test reads.
void MarzelSeedSlips(const TMarzelFolder& f) {
  // Dates are day numbers, so plain addition moves the day: +1 is 11 May, +40 is 19 June.
  const double may10 = EncodeDate(2014, 5, 10);
  // Slip 1: tax on top (type 1), a customer born 1990-06-15, cut and facial lines.
  f.Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, TaxType, TaxRate, "
                        "TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, Tax, TechCount, ItemCount, "
                        "NamedStaffID, IntroducedType, IntroducedStaffID, IsClaim, IsShopCustomer, CustomerTypeID, "
                        "LargeTechCategory_01, LargeTechCategory_10, LargeTechCategory_00, LargeTechCategory_03) "
                        "VALUES (3, 1, ?, 3, 5, 1, 0.08, 10000, 1001, 11001, 880, 2, 1, 4, 1, 0, 1, 0, 2, 1, 2, 1, 0)"),
         {may10});
  // Slip 2: stored with tax (type 2), the shop's anonymous customer without a birthday.
  f.Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, TaxType, TaxRate, "
                        "TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, Tax, IsShopCustomer, "
                        "CustomerTypeID, IntroducedType, IntroducedStaffID) "
                        "VALUES (3, 2, ?, 3, 6, 2, 0.08, 1000, 0, 10800, 800, 1, 3, 1, 8)"),
         {may10 + 1});
  // Outside the period, and another shop.
  f.Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TaxType) VALUES (3, 3, ?, 1)"), {may10 + 40});
  // Reuses SlipID 1 inside the period, so only a filter on ShopID keeps it apart from shop 3's
  // slip 1.
  f.Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TaxType) VALUES (4, 1, ?, 1)"), {may10});
  // On 10 May 2014 this customer has not yet had the June birthday, so the age is 23, not 24.
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, Birthday) VALUES (3, 5, ?)"),
         {EncodeDate(1990, 6, 15)});
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID) VALUES (3, 6)"));

  // The placeholders are SlipID, No, Date, TechID, Price, SalesWithoutTax and LargeCategoryID, in
  // that order; ShopID is fixed at 3 and Off at 0.
  const char* tech = "INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", TechID, Price, Off, SalesWithoutTax, "
                     "LargeCategoryID) VALUES (3, ?, ?, ?, ?, ?, 0, ?, ?)";
  f.Exec(QString::fromLatin1(tech), {1, 1, may10, 11, 5000, 5000, 0});     // no category: no flag
  f.Exec(QString::fromLatin1(tech), {1, 2, may10, 12, 3000, 3000, 3});     // perm
  f.Exec(QString::fromLatin1(tech), {1, 101, may10, 13, 100, 100, 1});     // shares ItemNo 101
  f.Exec(QString::fromLatin1(tech), {99, 1, may10, 14, 500, 500, 1});      // no Slip_R row
  f.Exec(QString::fromLatin1(tech), {2, 1, may10 + 1, 15, 1080, 1080, 0});  // type 2 slip
  // Both retail lines belong to slip 1. Their ItemIDs, 20000 and 19999, sit on either side of the
  // point where the loader starts to shift the number.
  const char* item = "INSERT INTO Slip_I (ShopID, SlipID, No, \"Date\", ItemID, Price, Count, TotalPrice, Off, "
                     "SalesWithoutTax, LargeCategoryID) VALUES (3, 1, ?, ?, ?, 500, 2, 1000, 0, 1000, 1)";
  f.Exec(QString::fromLatin1(item), {1, may10, 20000});
  f.Exec(QString::fromLatin1(item), {2, may10, 19999});

  // Rank 9 of the third staff member has no row here on purpose, to show what StaffKind becomes
  // when the rank is missing.
  f.Exec(QStringLiteral("INSERT INTO Rank (RankID, Caption, IsStylist) VALUES (1, 'スタイリスト', 1), (2, 'アシスタント', 0)"));
  f.Exec(QStringLiteral("INSERT INTO Staff (StaffID, ShopID, FamilyName, FirstName, Rank, SortIndex) VALUES "
                        "(1, 3, '山田', '花子', 1, 2), (2, 4, '佐藤', '一郎', 2, 1), (3, 3, '鈴木', '次郎', 9, 3)"));
}

}  // namespace

TEST(MarzelExtraction, SlipsLinesAndStaffOfOneShop) {
  TMarzelFolder f(kMarzelExtractIni);
  MarzelSeedSlips(f);
  TMarzel_UpdateFileBuilder b(1, 120, 3);
  const int loaded = GetDModuleMarzel()->LoadUpdateData(&b, EncodeDate(2014, 5, 1), EncodeDate(2014, 5, 31));
  // The counts are asserted, not just expected, since the checks below index straight into these
  // lists. The return value is their sum, 2 + 7 + 3 = 12.
  ASSERT_EQ(b.Slips.Count(), 2);
  ASSERT_EQ(b.SlipItems.Count(), 7);
  ASSERT_EQ(b.Staffs.Count(), 3);
  EXPECT_EQ(loaded, 12);

  struct SlipCase {
    int Index;
    int TaxType;
    Currency TechWithout, TechWith, TotalWithout, TotalWith;
    int Age, CustomerType;
    bool IsIntroduced, IsCut, IsFacial, IsStraight, IsPerm, IsItemCustomer;
  };
  // For tax type 2 the stored amounts already include tax, whatever the column name says, so the
  // loader divides where type 1 multiplies. Being introduced takes both a type and a staff member:
  // slip 1 has type 1 but staff 0, slip 2 has type 1 and staff 8. Slip 2's CustomerTypeID 3 comes
  // out as 0 because it is marked as the shop customer.
  const SlipCase slipCases[] = {
      // 1001 x 1.08 = 1081.08; 11001 x 1.08 = 11881.08
      {0, 1, Currency(10000), Currency(10800), Currency(11001), Currency(11881.08), 23, 2, false, true, true, true, false, true},
      // 1000 / 1.08 = 925.925925.. -> 925.9259; 10800 / 1.08 = 10000
      {1, 2, Currency(925.9259), Currency(1000), Currency(10000), Currency(10800), 0, 0, true, false, false, false, false, false},
  };
  for (const SlipCase& c : slipCases) {
    const TMarzel_SlipData* s = b.Slips.Items(c.Index);
    SCOPED_TRACE(testing::Message() << "slip " << s->SlipID);
    EXPECT_EQ(s->TaxType, c.TaxType);
    EXPECT_EQ(s->TechSalesWithoutTax, c.TechWithout);
    EXPECT_EQ(s->TechSalesWithTax, c.TechWith);
    EXPECT_EQ(s->TotalSalesWithoutTax, c.TotalWithout);
    EXPECT_EQ(s->TotalSalesWithTax, c.TotalWith);
    EXPECT_EQ(s->Age, c.Age);
    EXPECT_EQ(s->CustomerType, c.CustomerType);
    EXPECT_EQ(s->IsIntroduced, c.IsIntroduced);
    EXPECT_EQ(s->IsCut, c.IsCut);
    EXPECT_EQ(s->IsFacial, c.IsFacial);
    EXPECT_EQ(s->IsStraight, c.IsStraight);  // the straightening setting 0 reads LargeTechCategory_00
    EXPECT_EQ(s->IsPerm, c.IsPerm);  // slip 1 holds 0 perm lines, slip 2 none
    EXPECT_EQ(s->IsItemCustomer, c.IsItemCustomer);
  }
  EXPECT_EQ(b.Slips.Items(1)->TotalTax, Currency(800));
  // Slip 1 names staff member 4, which is what makes it a named slip.
  EXPECT_TRUE(b.Slips.Items(0)->IsNamed);
  EXPECT_TRUE(b.Slips.Items(0)->IsClaim);

  const TMarzel_SlipItemData* noCategory = MarzelFindLine(b, 1, 1, 0);
  ASSERT_TRUE(noCategory);
  // The straightening setting is 0 as well, yet a line with category 0 must not count as
  // straightening: on a line, 0 means no category, while on a slip it selects a field.
  EXPECT_FALSE(noCategory->IsCut || noCategory->IsStraight || noCategory->IsPerm);
  EXPECT_EQ(noCategory->SalesWithTax, Currency(5400));
  EXPECT_TRUE(FOUND(MarzelFindLine(b, 1, 2, 0))->IsPerm);
  // A line whose slip row is missing is still loaded. There is no tax type or rate to apply, so
  // both amounts stay at the stored 500.
  const TMarzel_SlipItemData* orphan = MarzelFindLine(b, 99, 1, 0);
  ASSERT_TRUE(orphan);
  EXPECT_EQ(orphan->SalesWithoutTax, Currency(500));
  EXPECT_EQ(orphan->SalesWithTax, Currency(500));
  // Lines follow the tax type of their slip: 1080 is stored with tax, and 1080 / 1.08 = 1000.
  EXPECT_EQ(FOUND(MarzelFindLine(b, 2, 1, 0))->SalesWithoutTax, Currency(1000));
  // Retail numbers are raised by 100 on loading, so No 1 is looked up as 101 and No 2 as 102.
  const TMarzel_SlipItemData* retail = MarzelFindLine(b, 1, 101, 1);
  ASSERT_TRUE(retail);
  // ItemID 20000 is moved up by 30000, while 19999 below keeps its number.
  EXPECT_EQ(retail->MenuID, 50000);
  EXPECT_EQ(retail->ItemCount, 2);
  EXPECT_EQ(retail->TotalPrice, Currency(1000));
  // The retail line has LargeCategoryID 1, but retail categories must not set technique flags.
  EXPECT_FALSE(retail->IsCut);
  EXPECT_EQ(FOUND(MarzelFindLine(b, 1, 102, 1))->MenuID, 19999);

  // SortIndex 1, 2, 3 gives staff 2, 1, 3. Kind 1 is the rank with IsStylist 0; a stylist gets 0.
  EXPECT_EQ(b.Staffs.Items(0)->Name, QStringLiteral("佐藤 一郎"));  // by SortIndex, every shop
  EXPECT_EQ(b.Staffs.Items(0)->StaffKind, 1);
  EXPECT_EQ(b.Staffs.Items(1)->StaffKind, 0);
  EXPECT_EQ(b.Staffs.Items(2)->StaffKind, 0);  // no rank row

  // The technique line 101 and the retail line 1 share ItemNo 101: the packet keeps the first.
  b.WorkFolder = f.File(QStringLiteral("work"));
  ASSERT_TRUE(b.Build());
  const QJsonObject p = MarzelReadPackage(f.Temp(), b.PackageFileName);
  // Counts the rows instead of stopping at the first, so a second row 101 would fail the test;
  // ItemType 0 shows that the technique line is the one kept.
  int rows101 = 0;
  for (const auto& row : MarzelEntry(p, QStringLiteral("Marzel_SlipItems.xml"))[QStringLiteral("rows")].toArray()) {
    const QJsonObject r = row.toObject();
    if (r[QStringLiteral("SlipID")].toString() == QStringLiteral("1") && r[QStringLiteral("ItemNo")].toString() == QStringLiteral("101")) {
      ++rows101;
      EXPECT_EQ(r[QStringLiteral("ItemType")].toString(), QStringLiteral("0"));
    }
  }
  EXPECT_EQ(rows101, 1);
  // The count in the control file is that of the loaded lines, so it stays 7 although one of the
  // two lines numbered 101 is left out of the rows.
  EXPECT_EQ(MarzelEntry(p, QStringLiteral("control.ini"))[QStringLiteral("ini")].toObject()[QStringLiteral("DataParams")]
                .toObject()[QStringLiteral("SlipItemCount")].toString(),
            QStringLiteral("7"));
}

// Category 13 would need a matching count field in the slip table, which the load cannot find. The
// error has to reach the caller, and the query must be closed by then so that the data module can
// be used again.
TEST(MarzelExtraction, CategorySettingWithoutFieldRaises) {
  TMarzelFolder f(kMarzelExtractIni + QStringLiteral("[Marzel]\nLargeCategoryID_Cut=13\n"));
  MarzelSeedSlips(f);
  TMarzel_UpdateFileBuilder b(1, 120, 3);
  EXPECT_ANY_THROW(GetDModuleMarzel()->LoadSlips(&b, EncodeDate(2014, 5, 1), EncodeDate(2014, 5, 31)));
  EXPECT_FALSE(GetDModuleMarzel()->QuerySlip->Active());
}

// The export run: one package per shop in the temporary folder, each with that shop's slips
// from 1 April 2013 to today, both days included.
TEST(MarzelExtraction, TheExportRunSendsEveryShopFromApril2013ToToday) {
  TMarzelFolder f(kMarzelExtractIni);
  // The clock stands at 10:00, so the upper limit has a time part; the slip of 20 May still
  // belongs to the run and that of 21 May does not.
  FixedClock clock(EncodeDateTime(2014, 5, 20, 10, 0, 0, 0));
  Environment->TempDir = f.File(QStringLiteral("Temp"));
  // Slip 2's customer turns 23 the next day, slip 3's is 24 that day; slip 2 names an
  // introducing staff member without an introduction type.
  const struct {
    int Shop, Slip;
    TDateTime Date;
  } slips[] = {
      {3, 1, EncodeDate(2013, 3, 31)}, {3, 2, EncodeDate(2013, 4, 1)}, {3, 3, EncodeDate(2014, 5, 20)},
      {3, 4, EncodeDate(2014, 5, 21)}, {4, 1, EncodeDate(2014, 1, 1)},
  };
  // The slip number doubles as the CustomerID, and the customer's shop is 3 for both shops. Slip 1
  // of shop 4 therefore points to customer 1, who has no row, and gets age 0.
  for (const auto& s : slips)
    f.Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TaxType, CustomerShopID, CustomerID, "
                          "IntroducedType, IntroducedStaffID) VALUES (?, ?, ?, 1, 3, ?, 0, 8)"),
           {s.Shop, s.Slip, s.Date, s.Slip});
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, Birthday) VALUES (3, 2, ?), (3, 3, ?)"),
         {EncodeDate(1990, 4, 2), EncodeDate(1990, 5, 20)});
  // The list takes over each released shop, and its order decides the order of the packages.
  for (int id : {3, 4}) ShopList->Add(TShop::NewWithID(id, QStringLiteral("店%1").arg(id)).release());
  const QStringList packages = RunMarzelExport();
  // Cleared before the first assertion, because a failed ASSERT leaves the test and would hand the
  // shops on to the next one.
  ShopList->Clear();
  ASSERT_EQ(packages.size(), 2);
  // Slip 2 falls on the first day of the range, one day before a 23rd birthday, hence 22; slip 3
  // falls on the last day and on the 24th birthday itself.
  const struct {
    int Shop;
    QStringList SlipIDs, Ages;
    QString DateList;
  } expected[] = {{3, {"2", "3"}, {"22", "24"}, "2013/04/01,2014/05/20"}, {4, {"1"}, {"0"}, "2014/01/01"}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(testing::Message() << "shop " << expected[i].Shop);
    EXPECT_EQ(QFileInfo(packages[i]).absolutePath(), QFileInfo(f.File(QStringLiteral("Temp"))).absoluteFilePath());
    const QJsonObject p = MarzelReadPackage(f.Temp(), packages[i]);
    // Both packages carry company 120, while the shop number comes from the shop being exported
    // and not from ShopID=3 in the settings.
    EXPECT_EQ(p[QStringLiteral("header")].toArray()[1].toInt(), 120) << "the company of the settings";
    EXPECT_EQ(p[QStringLiteral("header")].toArray()[2].toInt(), expected[i].Shop);
    QStringList ids, ages;
    for (const auto& row : MarzelEntry(p, QStringLiteral("Marzel_Slip.xml"))[QStringLiteral("rows")].toArray()) {
      ids << row.toObject()[QStringLiteral("SlipID")].toString();
      ages << row.toObject()[QStringLiteral("Age")].toString();
      EXPECT_EQ(row.toObject()[QStringLiteral("IsIntroduced")].toString(), QStringLiteral("0"));
    }
    EXPECT_EQ(ids, expected[i].SlipIDs);
    EXPECT_EQ(ages, expected[i].Ages) << "full years on the slip's day";
    // DateList names the days that have slips, not the limits of the range.
    EXPECT_EQ(MarzelEntry(p, QStringLiteral("control.ini"))[QStringLiteral("ini")].toObject()[QStringLiteral("DataParams")]
                  .toObject()[QStringLiteral("DateList")].toString(),
              expected[i].DateList);
  }
}
