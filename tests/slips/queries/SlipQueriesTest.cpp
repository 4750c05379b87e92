// The period and maintenance queries over the settled slips.
#include "slips/storage/SlipStorageFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "platform/rtl/Formats.h"

#include <QFile>

namespace vesmar::test {
namespace {

// Every test runs against its own storage folder and shop 1. Rows go in as raw SQL through the
// folder's session, and the routines under test read them through the module that GetDModuleSlip
// returns. Results are then checked from return values, from the tables or from the files written.
class SlipQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fixed at noon on 10 March 2026. The visit statistics depend on this day: slips from April to
    // July 2025 fall both in last year and in the most recent year.
    TVesmarClock::SetFixedNow(EncodeDate(2026, 3, 10) + 0.5);
    Shop = f.AddShop(1, QStringLiteral("銀座店"));
  }
  void TearDown() override {
    // The data modules are reset here, while the folder member still exists, because members are
    // destroyed only after TearDown.
    ResetDataModules();
    TVesmarClock::ClearFixedNow();
  }
  void Exec(const QString& sql, const QVariantList& params = {}) { f.Session().ExecNative(sql, params); }
  // One slip is a row in each of three tables under the same ShopID and SlipID. Tax type and rate
  // go only to Slip, the claim flag only to Slip_R. Slip_V gets a single visit of type 1 and no
  // CustomerKey, so tests check its CustomerID instead. The key is shop and customer joined by a
  // hyphen, so customer 7 becomes 1-7.
  void AddSlip(int slipID, TDateTime date, int customerID, int taxType = 1, double rate = 0.08, bool claim = false) {
    Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, TaxType, TaxRate, "
                        "CustomerKey, IsShopCustomer) VALUES (1, ?, ?, 1, ?, ?, ?, ?, 0)"),
         {slipID, date, customerID, taxType, rate, QStringLiteral("1-%1").arg(customerID)});
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, IsClaim, "
                        "CustomerKey, IsShopCustomer) VALUES (1, ?, ?, 1, ?, ?, ?, 0)"),
         {slipID, date, customerID, claim ? 1 : 0, QStringLiteral("1-%1").arg(customerID)});
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "IsShopCustomer) VALUES (1, ?, 1, ?, 1, ?, 0)"),
         {slipID, date, customerID});
  }
  // Builds only the object in memory. No Customer row is inserted, so the routines have to work
  // from the ID and the shop alone.
  std::unique_ptr<TCustomer> Customer(int id) {
    auto c = TCustomer::New();
    c->SetID(id);
    c->Shop = Shop;
    return c;
  }
  TSlipStorageFolder f;
  TShop* Shop = nullptr;
};

// January has 30 slips of type 1 against 10 of type 2, so mode 0 must give the majority, 1, while
// modes 1 and 2 give 1 and 2. February is a 20 to 20 tie, which mode 0 settles with the tax type
// the settings hold for the period's start.
TEST_F(SlipQueriesTest, TaxTypeOfPeriodByMode) {
  int id = 1;
  for (int i = 0; i < 30; ++i) AddSlip(id++, EncodeDate(2026, 1, 10), 5, 1);
  for (int i = 0; i < 10; ++i) AddSlip(id++, EncodeDate(2026, 1, 11), 5, 2);
  for (int i = 0; i < 20; ++i) AddSlip(id++, EncodeDate(2026, 2, 10), 5, 1);
  for (int i = 0; i < 20; ++i) AddSlip(id++, EncodeDate(2026, 2, 11), 5, 2);
  TDModuleSlip& m = *GetDModuleSlip();
  // Taken from the settings instead of written as a literal, so the tie case follows whatever type
  // is configured for that day.
  const uint8_t inForce = static_cast<uint8_t>(Environment->GetTaxTypeOfDate(EncodeDate(2026, 2, 1)));
  struct Row {
    TDateTime Start, End;
    uint8_t Mode, Expected;
  };
  const Row rows[] = {
      {EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), 0, 1}, {EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), 1, 1},
      {EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), 2, 2}, {EncodeDate(2026, 2, 1), EncodeDate(2026, 2, 28), 0, inForce},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Mode);
    // 9 is no tax type used here, so an output that was never set fails the comparison.
    uint8_t type = 9;
    double rate = 0;
    EXPECT_TRUE(GetTaxTypeOfPeriod(m, 1, 1, r.Start, r.End, r.Mode, type, rate));
    EXPECT_EQ(type, r.Expected);
    EXPECT_DOUBLE_EQ(rate, 0.08);
  }
}

TEST_F(SlipQueriesTest, TaxRateAcrossTheRateChange) {
  AddSlip(1, EncodeDate(2019, 9, 30), 5, 1, 0.08);
  AddSlip(2, EncodeDate(2019, 10, 1), 5, 1, 0.10);
  uint8_t type = 0;
  double rate = 0;
  // The period holds one slip at 0.08 and one at 0.10, and a single rate has to come back: 0.10.
  GetTaxTypeOfPeriod(*GetDModuleSlip(), 1, 1, EncodeDate(2019, 9, 1), EncodeDate(2019, 10, 31), 0, type, rate);
  EXPECT_DOUBLE_EQ(rate, 0.10);
  // November has no slips, so the rate must come from the consumption tax table for that date.
  GetTaxTypeOfPeriod(*GetDModuleSlip(), 1, 1, EncodeDate(2019, 11, 1), EncodeDate(2019, 11, 30), 0, type, rate);
  EXPECT_DOUBLE_EQ(rate, GetConsumptionTaxRate(EncodeDate(2019, 11, 1)));
}

// Every day of a period as the period routine gives it for that day alone, from one statement:
// majorities of either type, a tie, the two rates, and a day without slips left out.
TEST_F(SlipQueriesTest, TaxTypesOfDaysAsEachDayAlone) {
  int id = 1;
  // The 29th has three slips of type 1 against one of type 2, the 30th is a tie, and 1 October has
  // two of type 2 with different rates. The slip of 3 October has type 0, so neither type 1 nor
  // type 2 is present that day.
  for (int i = 0; i < 3; ++i) AddSlip(id++, EncodeDate(2019, 9, 29), 5, 1, 0.08);
  AddSlip(id++, EncodeDate(2019, 9, 29), 5, 2, 0.08);
  AddSlip(id++, EncodeDate(2019, 9, 30), 5, 2, 0.08);
  AddSlip(id++, EncodeDate(2019, 9, 30), 5, 1, 0.08);
  AddSlip(id++, EncodeDate(2019, 10, 1), 5, 2, 0.10);
  AddSlip(id++, EncodeDate(2019, 10, 1), 5, 2, 0.08);
  AddSlip(id++, EncodeDate(2019, 10, 3), 5, 0, 0.10);
  TDModuleSlip& m = *GetDModuleSlip();
  for (uint8_t mode : {0, 1, 2}) {
    SCOPED_TRACE(mode);
    QHash<int, TDayTaxType> days;
    // The range starts on the 28th, a day before the first slip, to show that an empty day at the
    // edge gets no entry either.
    GetTaxTypesOfDays(m, 1, 1, EncodeDate(2019, 9, 28), EncodeDate(2019, 10, 3), mode, days);
    EXPECT_EQ(days.size(), 4) << "the 28th and the 2nd have no slips";
    for (TDateTime d = EncodeDate(2019, 9, 29); d <= EncodeDate(2019, 10, 3); d += 1) {
      // An empty day is absent from the map, whereas the period routine falls back to a default
      // for it, so the two can't be compared on this day.
      if (SameDate(d, EncodeDate(2019, 10, 2))) continue;
      uint8_t type = 9;
      double rate = 0;
      GetTaxTypeOfPeriod(m, 1, 1, d, d, mode, type, rate);
      // The map is keyed by the whole day number, hence the cast of the date.
      const TDayTaxType day = days.value(static_cast<int>(d));
      EXPECT_EQ(day.TaxType, type) << FormatDateTime(QStringLiteral("yyyy/mm/dd"), d).toStdString();
      EXPECT_DOUBLE_EQ(day.TaxRate, rate);
    }
  }
  // The loop only proves that both routines agree. These fixed values also catch the case where
  // both are wrong in the same way.
  QHash<int, TDayTaxType> days;
  GetTaxTypesOfDays(m, 1, 1, EncodeDate(2019, 9, 29), EncodeDate(2019, 10, 1), 0, days);
  EXPECT_EQ(days.value(static_cast<int>(EncodeDate(2019, 9, 29))).TaxType, 1);
  EXPECT_EQ(days.value(static_cast<int>(EncodeDate(2019, 10, 1))).TaxType, 2);
  EXPECT_DOUBLE_EQ(days.value(static_cast<int>(EncodeDate(2019, 10, 1))).TaxRate, 0.10);
}

TEST_F(SlipQueriesTest, VisitStatisticsCountsAndCycles) {
  AddSlip(1, EncodeDate(2025, 4, 1), 7);
  AddSlip(2, EncodeDate(2025, 5, 16), 7);
  AddSlip(3, EncodeDate(2025, 7, 1), 7);  // three visits over 91 days
  AddSlip(4, EncodeDate(2025, 8, 1), 7, 1, 0.08, true);  // a claim does not count
  AddSlip(5, EncodeDate(2026, 1, 20), 8);
  TStringList lines;
  auto seven = Customer(7);
  // The mask sets ten bits but eight lines come back, so the result counts lines written, not bits
  // asked for. The cycle is the span divided by the gaps between visits: 1 April to 1 July is 91
  // days, and three visits leave two gaps, giving 45.5. The claim of 1 August changes neither the
  // count nor the last visit date.
  EXPECT_EQ(GetVisitStatistics(*GetDModuleSlip(), seven.get(), 0x3FF, &lines), 8);
  EXPECT_EQ(lines.ToQStringList(),
            QStringList({QStringLiteral("昨年の来店回数：3回"), QStringLiteral("昨年の来店周期：45.5日"),
                         QStringLiteral("最近1年の来店回数：3回"), QStringLiteral("最近1年の来店周期：45.5日"),
                         QStringLiteral("初回来店日：2025年04月01日"), QStringLiteral("最終来店日：2025年07月01日"),
                         QStringLiteral("総来店回数：3回"), QStringLiteral("総来店周期：45.5日")}));
  lines.Clear();
  auto eight = Customer(8);
  // Two bits are asked for but one line is returned: a single visit leaves no gap from which to
  // work out a cycle.
  EXPECT_EQ(GetVisitStatistics(*GetDModuleSlip(), eight.get(), 1 << 4 | 1 << 5, &lines), 1);
  EXPECT_EQ(lines[0], QStringLiteral("最近1年の来店回数：1回"));
}

TEST_F(SlipQueriesTest, MovingSlipsToTheWalkInCustomerInOneTransaction) {
  AddSlip(1, EncodeDate(2026, 1, 5), 7);
  AddSlip(2, EncodeDate(2026, 2, 5), 8);
  // Slip 2 belongs to customer 8 but names 7 as introducer. With the Customer and prepaid rows
  // below, this checks that a move also redirects references to the old customer, not just that
  // customer's own slips.
  Exec(QStringLiteral("UPDATE Slip SET IntroducedShopID=1, IntroducedCustomerID=7 WHERE SlipID=2"));
  Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, CustomerKey, IntroducedShopID, IntroducedCustomerID) "
                      "VALUES (1, 9, '1-9', 1, 7)"));
  Exec(QStringLiteral("INSERT INTO Customer_Prepaid (ShopID, PrepaidID, \"No\", SlipID, CustomerShopID, CustomerID, "
                      "CustomerKey) VALUES (1, 1, 1, 1, 1, 7, '1-7')"));
  auto from = Customer(7);
  auto walkIn = Customer(0);
  ASSERT_TRUE(MoveSlipsToCustomer(*GetDModuleSlip(), from.get(), walkIn.get()));
  // The key is rebuilt for customer 0, and IsShopCustomer turns from 0 to 1 because the target is
  // the walk-in customer.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerKey || ':' || IsShopCustomer FROM Slip_R WHERE SlipID=1")).toString(),
            QStringLiteral("1-0:1"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerID FROM Slip_V WHERE SlipID=1")).toInt(), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT IntroducedCustomerID FROM Slip WHERE SlipID=2")).toInt(), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT IntroducedCustomerID FROM Customer WHERE CustomerID=9")).toInt(), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerKey FROM Customer_Prepaid")).toString(), QStringLiteral("1-0"));

  // A failure half-way leaves every table as it was.
  auto eight = Customer(8);
  auto nine = Customer(9);
  // Without this table the move can't finish, so anything it had already changed in the other
  // tables must be rolled back.
  f.Session().ExecNative(QStringLiteral("DROP TABLE Slip_V"));
  EXPECT_ANY_THROW(MoveSlipsToCustomer(*GetDModuleSlip(), eight.get(), nine.get()));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerID FROM Slip_R WHERE SlipID=2")).toInt(), 8);
}

TEST_F(SlipQueriesTest, MovingTheSlipsOfASelection) {
  AddSlip(1, EncodeDate(2026, 1, 5), 7);
  AddSlip(2, EncodeDate(2026, 2, 5), 8);
  auto target = Customer(3);
  // The selection is a query that yields customer keys, with its named parameter passed
  // separately. Slip 2 leads to key 1-8, so that customer's slip moves to 3 while the slip of
  // customer 7 stays.
  ASSERT_TRUE(MoveSlipsOfSelection(*GetDModuleSlip(),
                                   {QStringLiteral("SELECT R.CustomerKey FROM \"Slip_R.db\" R WHERE R.SlipID=:PICK")},
                                   {{QStringLiteral("PICK"), 2}}, target.get()));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerKey FROM Slip WHERE SlipID=2")).toString(), QStringLiteral("1-3"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerID FROM Slip_V WHERE SlipID=2")).toInt(), 3);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerID FROM Slip_R WHERE SlipID=1")).toInt(), 7);
}

TEST_F(SlipQueriesTest, DeletingTheSlipsOfACustomerLeavesTheOthers) {
  AddSlip(1, EncodeDate(2026, 1, 5), 7);
  AddSlip(2, EncodeDate(2026, 2, 5), 8);
  AddSlip(3, EncodeDate(2026, 2, 9), 7);
  auto seven = Customer(7);
  // The result counts slips, not rows: two slips are six rows over the three tables.
  EXPECT_EQ(DeleteSlipsOfCustomer(*GetDModuleSlip(), seven.get()), 2);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Slip")).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE CustomerID=7")).toInt(), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Slip_V WHERE CustomerID=7")).toInt(), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerID FROM Slip_R")).toInt(), 8);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Slip_Log")).toInt(), 0) << "no change-log rows";
  // With nothing left to delete the call returns 0 and does not fail, so it can be repeated.
  EXPECT_EQ(DeleteSlipsOfCustomer(*GetDModuleSlip(), seven.get()), 0);
}

TEST_F(SlipQueriesTest, DeletedSlipsFromTheChangeLog) {
  // The stored slips 10 and 14 bound the IDs examined for the period. That makes five candidates,
  // 10 to 14, which is the progress maximum and the number of callbacks expected below.
  AddSlip(10, EncodeDate(2026, 1, 5), 7);
  AddSlip(14, EncodeDate(2026, 1, 25), 7);
  const auto log = [&](int slipID, int no, const QString& dest) {
    Exec(QStringLiteral("INSERT INTO Slip_Log (ShopID, SlipID, \"No\", Status, Dest) VALUES (1, ?, ?, 3, ?)"),
         {slipID, no, dest});
  };
  // The dump names three staff members. The exported column must take the one from the first visit
  // section, not SlipStaff or the second section.
  const QString dump12 = QStringLiteral(
      "[Slip]\r\nID=12\r\nCustomer=1-7 山田 花子 様\r\nDate=2026/01/12\r\nTechSalesWithoutTax=4500\r\n"
      "ItemSalesWithoutTax=0\r\nTotalSalesWithoutTax=4500\r\nTax=360\r\nTotalSalesWithTax=4860\r\nSlipStaff=佐藤\r\n"
      "PayMethod=現金\r\n[VisitType-0]\r\nStaff=山田 花子\r\n[VisitType-1]\r\nStaff=佐藤 次郎\r\n");
  log(12, 1, QStringLiteral("[Slip]\r\nDate=2026/01/11\r\n"));
  // Row 1 of this slip is dated the 11th and this one the 12th, so the date in the export shows
  // which row was used.
  log(12, 2, dump12);                                         // the newest row of slip 12
  log(13, 1, QStringLiteral("[Slip]\r\nDate=2025/12/31\r\n"));  // dated outside the period
  log(11, 1, QStringLiteral("[Slip]\r\nDate=kein Datum\r\n"));  // not a date
  log(10, 1, dump12);                                         // still stored: not deleted
  log(20, 1, dump12);                                         // outside the ID range
  const QString file = f.File(QStringLiteral("deleted.csv"));
  int calls = 0;
  const int n = ExportDeletedSlips(*GetDModuleSlip(), 1, file, EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), true,
                                   [&](TObject*, const QString&, int, int max, const QString&) {
                                     ++calls;
                                     EXPECT_EQ(max, 5);
                                   });
  EXPECT_EQ(n, 1);
  EXPECT_EQ(calls, 5);
  TStringList lines;
  lines.LoadFromFile(file);
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[1], QStringLiteral("12,\"2026/01/12\",\"1-7 山田 花子 様\",\"山田 花子\",4500,0,4500,360,4860,現金"));
  // A staff name a spreadsheet would run, a quote in it, a negative amount (a number still).
  log(12, 3, QString(dump12).replace(QStringLiteral("Staff=山田 花子"), QStringLiteral("Staff==HYPERLINK(\"x\")"))
                             .replace(QStringLiteral("Tax=360"), QStringLiteral("Tax=-360")));
  // Row 3 is now the newest for slip 12, so it replaces row 2 in the export. No progress callback
  // is passed this time, as it is optional.
  EXPECT_EQ(ExportDeletedSlips(*GetDModuleSlip(), 1, file, EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), true), 1);
  lines.LoadFromFile(file);
  ASSERT_EQ(lines.Count(), 2);
  // The leading equals sign gets an apostrophe in front so that a spreadsheet takes it as text,
  // and the inner quotes are doubled as CSV requires. The tax of -360 also starts with a sign but
  // stays a bare number.
  EXPECT_EQ(lines[1], QStringLiteral("12,\"2026/01/12\",\"1-7 山田 花子 様\",\"'=HYPERLINK(\"\"x\"\")\",4500,0,4500,-360,4860,現金"));

  // No slip left in the period: only the header.
  EXPECT_EQ(ExportDeletedSlips(*GetDModuleSlip(), 1, file, EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 31), true), 0);
  lines.LoadFromFile(file);
  EXPECT_EQ(lines.Count(), 1);

  // The list names customers and their amounts: written anew under umask 000 it still gives
  // others nothing.
  ASSERT_TRUE(QFile::remove(file));
  {
    // A mask of 0 removes no permission bits, so the restriction has to come from the export
    // itself. The old file was removed first because rewriting an existing file would keep its
    // permissions.
    ScopedUmask mask(0);
    EXPECT_EQ(ExportDeletedSlips(*GetDModuleSlip(), 1, file, EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 31), true), 1);
  }
  EXPECT_EQ(QFile::permissions(file) & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), QFile::Permissions());
}

TEST_F(SlipQueriesTest, ModifiedDatesNeedAStoredSlip) {
  AddSlip(3, EncodeDate(2026, 2, 3), 7);
  // No slip 99 is stored, so the call returns false and adds no line; the file check below finds
  // only the two later ones.
  EXPECT_FALSE(AddModifiedDate(*GetDModuleSlip(), 1, 99, 0));
  // A date of 0 stands for the slip's own date, so this writes 2026/02/03, the same as the
  // explicit date in the next call. The repeated date is appended again, not merged.
  EXPECT_TRUE(AddModifiedDate(*GetDModuleSlip(), 1, 3, 0));
  EXPECT_TRUE(AddModifiedDate(*GetDModuleSlip(), 1, 3, EncodeDate(2026, 2, 3)));
  TStringList lines;
  lines.LoadFromFile(Environment->ProgramDir + QStringLiteral("Modified_Date.txt"));
  EXPECT_EQ(lines.ToQStringList(), QStringList({QStringLiteral("2026/02/03"), QStringLiteral("2026/02/03")}));
}

}  // namespace
}  // namespace vesmar::test
