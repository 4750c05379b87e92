// The work tables of the moved cartes and of the customer categorisation, and the shops'
// count and spending bands, over a data folder made by the start-up maintenance (its default
// bands belong to shop 1).
#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/pages/AnalysisPageFolder.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include "core/model/NumberedObjects.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// The band tables as the start-up maintenance makes them, with the default bands of the PC's
// shop (1).
void SeedDefaultBands(TAnalysisPageFolder& f) {
  for (const char* t : {"Cate_Count", "Cate_Sales"}) f.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
  f.Session().SchemaChanged();
  TDModuleNew(Environment->DatabaseDir, [](const QString&) {}, {7, 1}).CreateTableGroup13();
}

class MoveCarteTables : public ::testing::Test {
 protected:
  void SetUp() override {
    F.AddShop(1, QStringLiteral("本店"));
    F.AddShop(2, QStringLiteral("駅前店"));
    SeedDefaultBands(F);
  }
  void Visit(int customer, TDateTime date, int type = 2, double sales = 5000, int shop = 1) {
    TPageSlip s{shop, ++FSlip, date, 1, customer};
    s.CustomerTypeID = type;
    s.TechSales = sales;
    s.Sexuality = customer % 2;
    F.AddSlip(s);
  }
  // "YM/LastYM/Moved" of a customer's rows in a table, by date.
  QStringList Rows(const QString& table, int customer) {
    QStringList out;
    for (const auto& r : F.Session().SelectRows(
             QStringLiteral("SELECT YM, LastYM, Moved FROM temp.\"%1\" WHERE CustomerKey=? ORDER BY \"Date\"").arg(table),
             {QStringLiteral("1-%1").arg(customer)}))
      out << QStringLiteral("%1/%2/%3").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt());
    return out;
  }
  QStringList Keys(const QString& table) {
    QStringList out;
    for (const auto& r : F.Session().SelectRows(QStringLiteral("SELECT CustomerKey FROM temp.\"%1\" ORDER BY 1").arg(table)))
      out << r[0].toString();
    return out;
  }
  QStringList Bands(const char* table, int shop) {
    QStringList out;
    for (const auto& r : F.Session().SelectRows(
             QStringLiteral("SELECT CategoryID, Caption, MinValue, MaxValue FROM %1 WHERE ShopID=? ORDER BY CategoryID")
                 .arg(QLatin1String(table)),
             {shop}))
      out << QStringLiteral("%1 %2 %3-%4").arg(r[0].toInt()).arg(r[1].toString()).arg(r[2].toInt()).arg(r[3].toInt());
    return out;
  }

  TAnalysisPageFolder F;
  int FSlip = 0;
};

TEST_F(MoveCarteTables, TheRangesOneMonthAndOneYearBack) {
  // 31 March one month back is 29 February (2024 is a leap year), one year back 31 March 2023.
  for (TDateTime d : {D(2024, 3, 31), D(2024, 2, 28), D(2024, 2, 29), D(2024, 3, 1), D(2023, 3, 31), D(2023, 3, 30)})
    Visit(1, d);
  GetDModuleAnalyze()->MakeMovedCarteTables(0, 9999, D(2024, 3, 31), EndOfTheDay(D(2024, 3, 31)));
  EXPECT_EQ(Rows(QStringLiteral("~mvcarte_cur"), 1), QStringList{QStringLiteral("202403/202403/0")});
  EXPECT_EQ(Rows(QStringLiteral("~mvcarte_lm"), 1), QStringList{QStringLiteral("202402/202402/0")});
  EXPECT_EQ(Rows(QStringLiteral("~mvcarte_ly"), 1), QStringList{QStringLiteral("202303/202303/0")});
}

TEST_F(MoveCarteTables, MovedMarksTheVisitsBeforeTheMonthOfTheLastOne) {
  Visit(1, D(2024, 3, 3));
  Visit(1, D(2024, 4, 20));
  Visit(3, D(2024, 3, 5));
  Visit(3, D(2024, 3, 25));
  // Left out: a claim, the shop customer, a visit outside the shop bounds.
  Visit(5, D(2024, 3, 10));
  F.Exec(QStringLiteral("UPDATE Slip_R SET IsClaim=1 WHERE CustomerID=5"));
  Visit(7, D(2024, 3, 10));
  F.Exec(QStringLiteral("UPDATE Slip_R SET IsShopCustomer=1 WHERE CustomerID=7"));
  Visit(9, D(2024, 3, 10), 2, 5000, 2);
  GetDModuleAnalyze()->MakeMovedCarteTables(1, 1, D(2024, 3, 1), EndOfTheDay(D(2024, 4, 30)));
  EXPECT_EQ(Rows(QStringLiteral("~mvcarte_cur"), 1),
            (QStringList{QStringLiteral("202403/202404/1"), QStringLiteral("202404/202404/0")}));
  EXPECT_EQ(Rows(QStringLiteral("~mvcarte_cur"), 3),
            (QStringList{QStringLiteral("202403/202403/0"), QStringLiteral("202403/202403/0")}));
  EXPECT_EQ(Keys(QStringLiteral("~mvcarte_cur")),
            (QStringList{QStringLiteral("1-1"), QStringLiteral("1-1"), QStringLiteral("1-3"), QStringLiteral("1-3")}));
  // The other columns as the page and the customer lists read them.
  const auto row = F.Session().SelectRows(QStringLiteral(
      "SELECT Y, M, Sexuality, StaffID, NamedStaffID IS NULL, LastDate, CustomerNo FROM temp.\"~mvcarte_cur\" ORDER BY "
      "\"Date\""));
  ASSERT_FALSE(row.empty());
  EXPECT_EQ(row[0][0].toInt(), 2024);
  EXPECT_EQ(row[0][1].toInt(), 3);
  EXPECT_EQ(row[0][2].toInt(), 1);
  EXPECT_EQ(row[0][3].toInt(), 1);
  EXPECT_EQ(row[0][4].toInt(), 1);
  EXPECT_DOUBLE_EQ(row[0][5].toDouble(), D(2024, 4, 20));
  EXPECT_EQ(row[0][6].toLongLong(), 10000000001LL) << "shop 1, customer 1";
}

// The three ranges overlap; each takes its customer's last visit within its own days: a later
// visit outside the range does not move the range's own last month.
TEST_F(MoveCarteTables, EachRangeTakesTheLastVisitWithinItsOwnDays) {
  Visit(1, D(2024, 2, 10));
  Visit(1, D(2024, 3, 10));
  Visit(3, D(2023, 3, 20));
  Visit(3, D(2023, 4, 2));
  Visit(5, D(2024, 1, 31));
  GetDModuleAnalyze()->MakeMovedCarteTables(1, 1, D(2024, 2, 1), EndOfTheDay(D(2024, 3, 31)));
  EXPECT_EQ(Rows(QStringLiteral("~mvcarte_cur"), 1), (QStringList{QStringLiteral("202402/202403/1"), QStringLiteral("202403/202403/0")}));
  // One month back (1 January to 29 February): February is the last month there.
  EXPECT_EQ(Rows(QStringLiteral("~mvcarte_lm"), 1), QStringList{QStringLiteral("202402/202402/0")});
  EXPECT_EQ(Rows(QStringLiteral("~mvcarte_lm"), 5), QStringList{QStringLiteral("202401/202401/0")});
  EXPECT_TRUE(Rows(QStringLiteral("~mvcarte_cur"), 5).isEmpty());
  // One year back (1 February to 31 March 2023): 2 April is past it.
  EXPECT_EQ(Rows(QStringLiteral("~mvcarte_ly"), 3), QStringList{QStringLiteral("202303/202303/0")});
  EXPECT_TRUE(Rows(QStringLiteral("~mvcarte_ly"), 1).isEmpty());
  for (const char* t : {"~mvcarte_tmp", "~mvcarte_visits"})
    EXPECT_FALSE(F.Session().TableExists(QLatin1String(t))) << t << " is dropped after the build";
}

TEST_F(MoveCarteTables, TheMonthsCustomersAndTheirTwelveMonths) {
  // 1: repeat, five visits from May 2023 on (the first before the window), 6,000 yen each.
  for (TDateTime d : {D(2023, 5, 31), D(2023, 6, 1), D(2023, 12, 10), D(2024, 3, 3), D(2024, 5, 20)}) Visit(1, d, 2, 6000);
  // 2: a claim slip with sales in May, a normal visit in April.
  Visit(2, D(2024, 4, 2));
  Visit(2, D(2024, 5, 3), 3, 800);
  F.Exec(QStringLiteral("UPDATE Slip_R SET IsClaim=1 WHERE CustomerID=2 AND TotalSalesWithoutTax=800"));
  // 3: new in May; 4: a claim without sales only; 6: the shop customer.
  Visit(3, D(2024, 5, 8), 1);
  Visit(4, D(2024, 5, 9), 2, 0);
  F.Exec(QStringLiteral("UPDATE Slip_R SET IsClaim=1 WHERE CustomerID=4"));
  Visit(6, D(2024, 5, 9));
  F.Exec(QStringLiteral("UPDATE Slip_R SET IsShopCustomer=1 WHERE CustomerID=6"));
  F.Exec(QStringLiteral("UPDATE Slip_R SET ItemCount=2 WHERE CustomerID=1 AND \"Date\"=?"), {D(2024, 3, 3)});
  // One of them with sex 0: the row takes the highest of the slips.
  F.Exec(QStringLiteral("UPDATE Slip_R SET Sexuality=0 WHERE CustomerID=1 AND \"Date\"=?"), {D(2023, 12, 10)});
  // 5: a claim of 1 yen only, still one of the month's customers.
  Visit(5, D(2024, 5, 10), 2, 1);
  F.Exec(QStringLiteral("UPDATE Slip_R SET IsClaim=1 WHERE CustomerID=5"));
  // 8: new on the 1st and a repeat on the month's last day: a repeat customer of the month.
  Visit(8, D(2024, 5, 1), 1);
  Visit(8, D(2024, 5, 31));

  GetDModuleAnalyze()->MakeCustomerCategoryTables(QStringLiteral("cur"), 0, 9999, 2024, 5);
  EXPECT_EQ(Keys(QStringLiteral("~cust_list_cur")),
            (QStringList{QStringLiteral("1-1"), QStringLiteral("1-2"), QStringLiteral("1-3"), QStringLiteral("1-5"),
                         QStringLiteral("1-6"), QStringLiteral("1-8")}));
  const auto list = F.Session().SelectRows(QStringLiteral(
      "SELECT CustomerKey, CustomerType, CNT, TotalSales, IsShopCustomer FROM temp.\"~cust_list_cur\" ORDER BY 1"));
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[1][1].toInt(), 3) << "the highest customer type of the month";
  EXPECT_DOUBLE_EQ(list[1][3].toDouble(), 800) << "the claim slip with sales counts in the month";
  EXPECT_EQ(list[2][1].toInt(), 1);
  EXPECT_EQ(list[4][4].toInt(), 1);
  EXPECT_EQ(list[5][1].toInt(), 2);
  // Twelve months June 2023 to May 2024, claims left out; new customers and the shop customer
  // have no row.
  EXPECT_EQ(Keys(QStringLiteral("~cust_cate_cur")),
            (QStringList{QStringLiteral("1-1"), QStringLiteral("1-2"), QStringLiteral("1-8")}));
  const auto cate = F.Session().SelectRows(QStringLiteral(
      "SELECT CNT, TotalSales, ItemCount, MinDate, MaxDate, Sexuality FROM temp.\"~cust_cate_cur\" ORDER BY CustomerKey"));
  EXPECT_EQ(cate[0][0].toInt(), 4);
  EXPECT_EQ(cate[0][5].toInt(), 1);
  EXPECT_DOUBLE_EQ(cate[0][1].toDouble(), 24000);
  EXPECT_EQ(cate[0][2].toInt(), 2);
  EXPECT_DOUBLE_EQ(cate[0][3].toDouble(), D(2023, 6, 1));
  EXPECT_DOUBLE_EQ(cate[0][4].toDouble(), D(2024, 5, 20));
  EXPECT_EQ(cate[1][0].toInt(), 1) << "the claim is not one of the twelve months' visits";
  EXPECT_DOUBLE_EQ(cate[1][1].toDouble(), 5000);
}

TEST_F(MoveCarteTables, AFailedCopyLeavesNoTableOfAnEarlierRun) {
  Visit(1, D(2024, 5, 3));
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->MakeMovedCarteTables(0, 9999, D(2024, 5, 1), EndOfTheDay(D(2024, 5, 31)));
  dm->MakeCustomerCategoryTables(QStringLiteral("lm"), 0, 9999, 2024, 5);
  ASSERT_TRUE(F.Session().TableExists(QStringLiteral("~mvcarte_cur")));
  ASSERT_TRUE(F.Session().TableExists(QStringLiteral("~cust_list_lm")));
  F.Exec(QStringLiteral("ALTER TABLE Slip_R RENAME TO Slip_R_away"));
  F.Session().SchemaChanged();
  EXPECT_THROW(dm->MakeMovedCarteTables(0, 9999, D(2024, 5, 1), EndOfTheDay(D(2024, 5, 31))), EDatabaseError);
  EXPECT_THROW(dm->MakeCustomerCategoryTables(QStringLiteral("lm"), 0, 9999, 2024, 5), EDatabaseError);
  for (const char* t : {"~mvcarte_cur", "~mvcarte_lm", "~mvcarte_ly", "~mvcarte_tmp", "~mvcarte_visits", "~cust_list_lm",
                        "~cust_cate_lm"})
    EXPECT_FALSE(F.Session().TableExists(QLatin1String(t))) << t;
}

TEST_F(MoveCarteTables, BandsLoadInTheirOrderWithTheNewCustomersRecord) {
  TNumberedList counts(true), sales(true);
  GetDModuleAnalyze()->LoadCustomerCategoryRanges(1, &counts, &sales, 9999);
  ASSERT_EQ(counts.Count(), 7);
  EXPECT_EQ(counts.GetItem(0)->GetCaption(), QStringLiteral("S"));
  EXPECT_EQ(counts.GetItem(0)->Tag, 10);
  EXPECT_EQ(static_cast<int>(counts.GetItem(0)->Data), 9999);
  EXPECT_EQ(counts.GetItem(5)->GetCaption(), QStringLiteral("E"));
  TNumberedObject* extra = counts.GetItem(6);
  EXPECT_EQ(extra->ID(), 9999);
  EXPECT_EQ(extra->GetCaption(), QStringLiteral("N"));
  EXPECT_FALSE(extra->GetEnabled());
  EXPECT_EQ(extra->Tag, 0);
  EXPECT_EQ(sales.Count(), 10) << "no extra record among the spending bands";
  GetDModuleAnalyze()->LoadCustomerCategoryRanges(1, &counts, nullptr, 0);
  EXPECT_EQ(counts.Count(), 6);
  GetDModuleAnalyze()->LoadCustomerCategoryRanges(2, &counts, &sales, 9999);
  EXPECT_EQ(counts.Count(), 1) << "a shop without bands has only the new customers";
  EXPECT_EQ(sales.Count(), 0);
}

TEST_F(MoveCarteTables, SavingBandsReplacesTheShopsRowsInOneTransaction) {
  for (int id = 1; id <= 5; ++id)
    F.Exec(QStringLiteral("INSERT INTO Cate_Sales (ShopID, CategoryID, Caption, Status, MinValue, MaxValue) "
                          "VALUES (2, ?, ?, 0, ?, ?)"),
           {id, QStringLiteral("旧%1").arg(id), id * 100, id * 100 + 99});
  const QStringList shop1 = Bands("Cate_Sales", 1);
  TNumberedList list(true);
  for (const auto& [caption, lo, hi] : {std::tuple{"高", 50000, 99999999}, std::tuple{"中", 20000, 49999},
                                        std::tuple{"低", 0, 19999}}) {
    auto band = TNumberedObject::NewWithID(40 + lo, QString::fromUtf8(caption));
    band->Tag = lo;
    band->Data = static_cast<std::uintptr_t>(hi);
    list.Add(std::move(band));
  }
  EXPECT_EQ(GetDModuleAnalyze()->SaveCustomerCategoryRanges(QStringLiteral("Cate_Sales.db"), 2, &list), 3);
  EXPECT_EQ(Bands("Cate_Sales", 2), (QStringList{QStringLiteral("1 高 50000-99999999"), QStringLiteral("2 中 20000-49999"),
                                                 QStringLiteral("3 低 0-19999")}));
  EXPECT_EQ(Bands("Cate_Sales", 1), shop1) << "other shops' rows stay";
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Cate_Sales WHERE ShopID=2 AND Status IS NOT 0")).toInt(), 0);
  EXPECT_EQ(GetDModuleAnalyze()->SaveCustomerCategoryRanges(QStringLiteral("cate_sales.DB"), 2, nullptr), 0)
      << "no list, nothing written";
  EXPECT_EQ(Bands("Cate_Sales", 2).size(), 3);

  // A row that cannot be written: nothing of the save stays, the old bands are there.
  F.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Cate_Sales WHEN NEW.CategoryID=3 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  list.GetItem(0)->SetCaption(QStringLiteral("変更"));
  EXPECT_EQ(GetDModuleAnalyze()->SaveCustomerCategoryRanges(QStringLiteral("Cate_Sales.db"), 2, &list), 0);
  EXPECT_EQ(Bands("Cate_Sales", 2).value(0), QStringLiteral("1 高 50000-99999999"));
  EXPECT_EQ(Bands("Cate_Sales", 2).size(), 3);
  // Only the two band tables are written.
  EXPECT_THROW(GetDModuleAnalyze()->SaveCustomerCategoryRanges(QStringLiteral("Shop.db"), 2, &list), EArgumentError);
}

}  // namespace
}  // namespace vesmar::test
