// The slip conversions of the utility module on a small slip fixture: the tax rate and the
// tax input method of stored slips, and the visit cycles with the next planned dates.

#include "database/utility/DModuleUtility.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// Gives each test an empty installation of its own: SetUp writes the ini file into Temp, loads it
// so that Environment points there, creates the five slip tables and fetches the module. A test
// then stores rows through Exec or AddSlip, calls the module and reads the tables back with Value
// or Db(). Both sides find the data by Environment->DatabaseDir, so nothing here may run before
// the settings are loaded or after FinalizeEnvironments.
class UtilityConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Temp.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Temp.Path());
    // The pair {7, 1} repeats the CompanyID and ShopID written to the ini file above; keep the two
    // in step.
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db", "Slip_I.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    Module = GetDModuleUtility();
  }
  void TearDown() override {
    // Undoes SetUp from the top down: the module goes first, then the thread's sessions, and the
    // environment last because Db() still reads its folder. All of this happens before the
    // fixture's destructor removes Temp, so the sessions are released while the folder still
    // exists.
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  TDbSession& Db() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& params = {}) const { Db().ExecNative(sql, params); }
  QVariant Value(const QString& sql, const QVariantList& params = {}) const { return Db().SelectValue(sql, params); }
  // A slip with its reference row, one visit row, one technique and one retail line.
  void AddSlip(int shopID, int slipID, TDateTime date, int taxType, double rate, double price) const {
    // The technique and the retail line carry the same price, so the reference row totals twice
    // that: a price of 1000 gives TotalSalesWithoutTax 2000. Tests that check totals rely on this.
    Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", TaxType, TaxRate) VALUES (?,?,?,?,?)"),
         {shopID, slipID, date, taxType, rate});
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TaxType, TaxRate, TechSalesWithoutTax, "
                        "ItemSalesWithoutTax, TotalSalesWithoutTax) VALUES (?,?,?,?,?,?,?,?)"),
         {shopID, slipID, date, taxType, rate, price, price, 2 * price});
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", TechSalesWithoutTax, "
                        "ItemSalesWithoutTax) VALUES (?,?,1,?,?,?)"),
         {shopID, slipID, date, price, price});
    Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", Price, Off, SalesWithoutTax) "
                        "VALUES (?,?,0,?,?,0,?)"),
         {shopID, slipID, date, price, price});
    Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, \"Date\", Price, TotalPrice, Off, SalesWithoutTax) "
                        "VALUES (?,?,0,?,?,?,0,?)"),
         {shopID, slipID, date, price, price, price});
  }
  // Looks a line up by slip number alone, which is enough as long as a test does not use the same
  // number in two shops; AddSlip stores one technique line a slip.
  double LinePrice(int slipID) const {
    return Value(QStringLiteral("SELECT Price FROM Slip_T WHERE SlipID=?"), {slipID}).toDouble();
  }

  TempFolder Temp;
  TDModuleUtility* Module = nullptr;
};

// Each case becomes one Slip_R row whose Tax starts at 0, so a recomputed row shows at once. The
// new rate is passed as a whole percentage: 8 stands for 0.08.
TEST_F(UtilityConversion, TaxRateRecomputesTheReferenceRows) {
  const TDateTime start = EncodeDate(2026, 4, 1), end = EncodeDate(2026, 4, 30);
  struct Row {
    const char* Name;
    int TaxType;
    // Stored before the call. Exclusive cases start from WithoutTax and inclusive ones from
    // WithTax; the other amount is 0, or 5555 as a marker where the row must stay as it is.
    double Rate, WithoutTax, WithTax;
    TDateTime Date;
    double Tax, TotalWithTax;  // expected
    // The two differ for a row already at the new rate: it is walked and reported but not written,
    // so it counts for the progress and not for the result.
    bool InPeriod, Changed;
  };
  // Exclusive tax is the net amount times 0.08 with the fraction dropped: 10007 gives 800.56, so
  // 800 and a total of 10807. Inclusive tax is taken out of the gross amount and keeps four
  // decimals: 10000 × 0.08 / 1.08 = 740.7407. The period covers whole days, so end + 0.9 is still
  // inside while start - 0.1 and end + 1 are outside.
  const Row rows[] = {
      {"exclusive: 800.08 cut to whole yen", 1, 0.10, 10001, 0, start, 800, 10801, true, true},
      {"exclusive: 800.56 cut, not rounded", 1, 0.10, 10007, 0, start, 800, 10807, true, true},
      {"exclusive: exactly 800.5 cut", 1, 0.10, 10006.25, 0, start, 800, 10806.25, true, true},
      {"exclusive refund: -800.08 cut toward zero", 1, 0.10, -10001, 0, start, -800, -10801, true, true},
      {"no tax type: as exclusive", 0, 0.10, 10001, 0, start, 800, 10801, true, true},
      {"a rate near 0.08 is another rate", 1, 0.0800001, 10001, 0, start, 800, 10801, true, true},
      {"inclusive 10,800: exactly 800", 2, 0.10, 0, 10800, start + 3, 800, 10800, true, true},
      {"inclusive 10,000: four decimals", 2, 0.05, 0, 10000, end + 0.9, 740.7407, 10000, true, true},
      {"inclusive 10,003: 740.96296 to the nearest", 2, 0.05, 0, 10003, end, 740.963, 10003, true, true},
      {"already at the rate: untouched", 1, 0.08, 5000, 5555, start, 0, 5555, true, false},
      {"the day before the period, late", 1, 0.10, 5000, 5555, start - 0.1, 0, 5555, false, false},
      {"the day after the period", 1, 0.10, 5000, 5555, end + 1, 0, 5555, false, false},
  };
  int id = 1, inPeriod = 0, changed = 0;
  for (const Row& r : rows) {
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TaxType, TaxRate, TotalSalesWithoutTax, "
                        "TotalSalesWithTax, Tax) VALUES (1,?,?,?,?,?,?,0)"),
         {id++, r.Date, r.TaxType, r.Rate, r.WithoutTax, r.WithTax});
    inPeriod += r.InPeriod;
    changed += r.Changed;
  }
  // Of these two headers the first has another rate and the second already has 0.08, so one is
  // changed though both are reported.
  Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", TaxRate) VALUES (1,1,?,0.1),(1,2,?,0.08)"), {start, start});
  int progress = 0;
  Module->OnProgress = [&](TObject*, int, int, const QString&) { ++progress; };
  // Nine of the twelve reference rows change, which with the one header makes 10.
  EXPECT_EQ(Module->ChangeTaxRate(8, start, end), 1 + changed) << "one slip header and the reference rows";
  // Starts the numbering again, since the rows were stored under 1, 2, 3 and so on in the order of
  // the table.
  id = 1;
  for (const Row& r : rows) {
    const auto v = Db().SelectRows(QStringLiteral("SELECT Tax, TotalSalesWithTax FROM Slip_R WHERE SlipID=?"), {id++});
    EXPECT_NEAR(v[0][0].toDouble(), r.Tax, 1e-9) << r.Name;
    EXPECT_NEAR(v[0][1].toDouble(), r.TotalWithTax, 1e-9) << r.Name;
  }
  // Two headers and the ten reference rows inside the period make 12 reports.
  EXPECT_EQ(progress, 2 + inPeriod) << "every row of the period reports";
  // A header without a rate gets one, also the rate 0 (which its empty value reads as).
  Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", TaxRate) VALUES (1,9,?,NULL)"), {start});
  Module->ChangeTaxRate(0, start, end);
  const auto rate = Db().SelectRows(QStringLiteral("SELECT TaxRate FROM Slip WHERE SlipID=9"));
  ASSERT_EQ(rate.size(), 1u);
  // The null check has to stand beside the value check: an empty QVariant also converts to 0.0, so
  // the comparison below would pass on a header that was never written.
  EXPECT_FALSE(rate[0][0].isNull());
  EXPECT_EQ(rate[0][0].toDouble(), 0.0);
}

// Goes from exclusive (1) to inclusive (2) and back, with slip 2 as the untaxed control. The
// second argument decides whether the amounts are converted along with the type.
TEST_F(UtilityConversion, TaxTypeConvertsTheLinesBothWaysAndSkipsUntaxedSlips) {
  const TDateTime day = EncodeDate(2026, 4, 10);
  AddSlip(1, 2, day, 0, 0.08, 1000);  // no tax: left whole (its rows first, so no row number is a key)
  AddSlip(1, 1, day, 1, 0.08, 1000);
  int progress = 0;
  Module->OnProgress = [&](TObject*, int, int, const QString&) { ++progress; };
  Module->ChangeTaxType(2, true, day, day);
  // Two Slip_R rows, then the visit, technique and retail rows of slip 1, then two Slip headers.
  // The three rows of the untaxed slip 2 send no report.
  EXPECT_EQ(progress, 2 + 3 + 2) << "every reference row and header; of the lines only those converted";
  EXPECT_NEAR(LinePrice(1), 1080, 1e-9);
  EXPECT_NEAR(Value(QStringLiteral("SELECT TotalPrice FROM Slip_I WHERE SlipID=1")).toDouble(), 1080, 1e-9);
  // The total is converted in the same column: 2000 × 1.08 = 2160.
  EXPECT_NEAR(Value(QStringLiteral("SELECT TotalSalesWithoutTax FROM Slip_R WHERE SlipID=1")).toDouble(), 2160, 1e-9);
  EXPECT_EQ(Value(QStringLiteral("SELECT TaxType FROM Slip WHERE SlipID=1")).toInt(), 2);
  EXPECT_EQ(Value(QStringLiteral("SELECT TaxType FROM Slip_R WHERE SlipID=1")).toInt(), 2);
  EXPECT_NEAR(LinePrice(2), 1000, 1e-9);
  EXPECT_EQ(Value(QStringLiteral("SELECT TaxType FROM Slip WHERE SlipID=2")).toInt(), 0);
  EXPECT_EQ(Value(QStringLiteral("SELECT TaxType FROM Slip_R WHERE SlipID=2")).toInt(), 0);

  EXPECT_EQ(Module->ChangeTaxType(2, true, day, day), 0) << "the slips already have the type";
  // The way back divides by the same factor, 1080 / 1.08 = 1000, so a round trip must restore the
  // starting prices.
  Module->ChangeTaxType(1, true, day, day);
  EXPECT_NEAR(LinePrice(1), 1000, 1e-9);
  EXPECT_NEAR(Value(QStringLiteral("SELECT TechSalesWithoutTax FROM Slip_V WHERE SlipID=1")).toDouble(), 1000, 1e-9);

  // Without the amounts only the types change.
  EXPECT_EQ(Module->ChangeTaxType(2, false, day, day), 2);
  EXPECT_EQ(Value(QStringLiteral("SELECT TaxType FROM Slip_R WHERE SlipID=1")).toInt(), 2);
  EXPECT_NEAR(Value(QStringLiteral("SELECT TotalSalesWithoutTax FROM Slip_R WHERE SlipID=1")).toDouble(), 2000, 1e-9);
  EXPECT_NEAR(LinePrice(1), 1000, 1e-9);
}

// A row the database refuses stays as it was, is reported with "<table>の変換エラー", and
// the walk goes on: the next slip's row of the same table is still changed.
TEST_F(UtilityConversion, ARefusedRowIsReportedAndTheWalkGoesOn) {
  const TDateTime day = EncodeDate(2026, 4, 10);
  struct Row {
    const char* Table;
    bool TaxType;            // the input method change, else the rate change
    const char* Changed;     // the column the operation writes
    double Before, After;    // its value on slip 2 before and after
  };
  // Each case names the one table whose update is refused, and the rates and prices follow from
  // AddSlip: 0.08 becomes 0.10 with the rate change, and 1000 becomes 1080 with the type change.
  const Row rows[] = {
      {"Slip", false, "TaxRate", 0.08, 0.10},      {"Slip_R", false, "TaxRate", 0.08, 0.10},
      {"Slip_R", true, "TaxType", 1, 2},           {"Slip_T", true, "Price", 1000, 1080},
      {"Slip", true, "TaxType", 1, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.Table) + (r.TaxType ? " type" : " rate"));
    // All cases share one database, so the rows converted by the case before must go first, or the
    // same slip numbers would be stored twice.
    for (const char* t : {"Slip", "Slip_R", "Slip_V", "Slip_T", "Slip_I"}) Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    AddSlip(1, 1, day, 1, 0.08, 1000);
    AddSlip(1, 2, day, 1, 0.08, 1000);
    // The trigger aborts updates of slip 1 in this table only. Slip 2 and the other tables stay
    // writable, which separates a refused row from a failing table.
    Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON %1 WHEN OLD.SlipID = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
             .arg(QLatin1String(r.Table)));
    QStringList captions;
    Module->OnProgress = [&](TObject*, int, int, const QString& caption) { captions << caption; };
    if (r.TaxType)
      Module->ChangeTaxType(2, true, day, day);
    else
      Module->ChangeTaxRate(10, day, day);
    // The next case creates a trigger of the same name, so this one has to be gone by then.
    Exec(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_TRUE(captions.contains(QLatin1String(r.Table) + QStringLiteral(".dbの変換エラー"))) << captions.join(u' ').toStdString();
    const QString value = QStringLiteral("SELECT %1 FROM %2 WHERE SlipID = ?").arg(QLatin1String(r.Changed), QLatin1String(r.Table));
    EXPECT_NEAR(Value(value, {1}).toDouble(), r.Before, 1e-9) << "the refused row";
    EXPECT_NEAR(Value(value, {2}).toDouble(), r.After, 1e-9) << "the next row";
  }
}

// A missing table is treated differently from a refused row: the call throws. The steps before it
// are committed on their own and are not rolled back, so the checks also fix the order: Slip_R and
// Slip_V come before Slip_T, and the Slip headers after it.
TEST_F(UtilityConversion, AFailingStepKeepsItsTableAndTheEarlierStepsStayDone) {
  const TDateTime day = EncodeDate(2026, 4, 10);
  AddSlip(1, 1, day, 1, 0.08, 1000);
  Exec(QStringLiteral("DROP TABLE Slip_T"));
  Db().SchemaChanged();
  EXPECT_ANY_THROW(Module->ChangeTaxType(2, true, day, day));
  EXPECT_EQ(Value(QStringLiteral("SELECT TaxType FROM Slip_R WHERE SlipID=1")).toInt(), 2) << "committed before";
  EXPECT_NEAR(Value(QStringLiteral("SELECT TechSalesWithoutTax FROM Slip_V WHERE SlipID=1")).toDouble(), 1080, 1e-9);
  EXPECT_EQ(Value(QStringLiteral("SELECT TaxType FROM Slip WHERE SlipID=1")).toInt(), 1) << "never reached";
}

// A cycle is the days from the first to the last counted visit divided by the number of visits,
// and a next date less than 15 whole days after its visit is replaced by the visit date plus the
// cycle cut to whole days. Each customer number tests one rule or one exception to it.
TEST_F(UtilityConversion, VisitCyclesMoveNearNextDates) {
  // The clock is fixed because the window of counted visits depends on the current year: in 2026
  // it opens after 1 January 2025.
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.4);
  const TDateTime mar1 = EncodeDate(2026, 3, 1), may1 = EncodeDate(2026, 5, 1);
  int id = 0;
  // (shop, customer, date, techCount, claim, next date or 0 for none)
  auto visit = [&](int shop, int customer, TDateTime date, int techCount, bool claim, TDateTime next) {
    ++id;
    const QVariant nextValue = next > 0 ? QVariant(next) : QVariant();
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, CustomerShopID, CustomerID, \"Date\", TechCount, "
                        "IsClaim, NextDate) VALUES (?,?,1,?,?,?,?,?)"),
         {shop, id, customer, date, techCount, claim ? 1 : 0, nextValue});
    return id;
  };
  const int a1 = visit(1, 10, mar1, 1, false, mar1 + 100);
  const int aNear = visit(1, 10, may1, 1, false, may1);           // 61 days / 2 visits = 30.5 -> 30
  const int bNear = visit(1, 11, may1 + 1, 1, false, may1 + 10);  // 62 / 2 = 31, 10 days apart
  visit(1, 11, mar1, 1, false, mar1 + 50);
  const int aFar = visit(1, 12, may1, 1, false, may1 + 19);  // 30 days: 19 apart is not near
  visit(1, 12, mar1 + 1, 1, false, 0);
  // Customer number 1; 14.6 days apart are 14 whole days, less than 15.
  const int wholeDays = visit(1, 1, may1, 1, false, may1 + 14.6);
  visit(1, 1, mar1 + 1, 1, false, 0);
  const int aNone = visit(1, 13, may1, 1, false, 0);
  visit(1, 13, mar1 + 1, 1, false, 0);
  const int oneDay = visit(1, 14, mar1 + 2, 1, false, mar1 + 2);  // (2 days) / 2 visits = 1
  visit(1, 14, mar1, 1, false, mar1);
  const int noTech = visit(1, 15, may1, 0, false, may1);
  visit(1, 15, mar1, 0, false, mar1);
  const int claim = visit(1, 16, may1, 1, false, may1);
  visit(1, 16, mar1, 1, true, mar1);  // the claim visit does not count: one visit left
  const int otherShop = visit(2, 10, may1, 1, false, may1);
  const int anonymous = visit(1, 0, may1, 1, false, may1);
  visit(1, 0, mar1, 1, false, mar1);
  // The window starts after the 1st of January of last year.
  visit(1, 17, EncodeDate(2025, 1, 1), 1, false, 0);
  visit(1, 17, may1, 1, false, 0);
  visit(1, 18, EncodeDate(2025, 1, 2), 1, false, 0);
  visit(1, 18, may1, 1, false, 0);

  Module->BuildVisitCycles(0);
  Module->BuildVisitCycles(0);  // a second run makes the table anew
  // A temp table exists only on the connection that created it, so this query works because the
  // test and the module share one session. The value also shows that customer 10's visit in shop 2
  // was left out: with three visits it would be 61 / 3.
  EXPECT_NEAR(Value(QStringLiteral("SELECT Cycle FROM temp.\"~abc_cycle\" WHERE CustomerID=10")).toDouble(), 30.5, 1e-9);
  EXPECT_TRUE(Value(QStringLiteral("SELECT Cycle FROM temp.\"~abc_cycle\" WHERE CustomerID=15")).isNull());
  // Customer 17 loses the visit of 1 January, and a single visit gives no cycle; customer 18's
  // visit one day later still counts.
  EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(CustomerID) FROM temp.\"~abc_cycle\" WHERE CustomerID >= 17")).toString(),
            QStringLiteral("18"));
  // The starting values differ, so the comparison of position and max fails if no report arrives.
  int position = 0, max = -1;
  Module->OnProgress = [&](TObject*, int p, int m, const QString&) {
    position = p;
    max = m;
  };
  // The three changed slips are aNear, bNear and wholeDays.
  EXPECT_EQ(Module->UpdateNextDates(QStringLiteral("Slip_R.db"), mar1, may1 + 5), 3);
  EXPECT_EQ(position, max) << "every row reported";
  // Of the 23 visits, leaving out the two of January 2025, the one in shop 2 and the two of
  // customer 0 gives 18.
  EXPECT_EQ(max, 18);
  auto next = [&](int slip) { return Value(QStringLiteral("SELECT NextDate FROM Slip_R WHERE SlipID=?"), {slip}); };
  EXPECT_EQ(next(aNear).toDouble(), may1 + 30);
  EXPECT_EQ(next(bNear).toDouble(), may1 + 1 + 31);
  EXPECT_EQ(next(a1).toDouble(), mar1 + 100) << "100 days apart";
  EXPECT_EQ(next(aFar).toDouble(), may1 + 19);
  // The cycle is added to the visit date and not to the old next date, so the 0.6 of a day
  // disappears.
  EXPECT_EQ(next(wholeDays).toDouble(), may1 + 30);
  EXPECT_TRUE(next(aNone).isNull());
  EXPECT_EQ(next(oneDay).toDouble(), mar1 + 2) << "a cycle of 1 never changes anything";
  EXPECT_EQ(next(noTech).toDouble(), may1);
  EXPECT_EQ(next(claim).toDouble(), may1);
  EXPECT_EQ(next(otherShop).toDouble(), may1);
  EXPECT_EQ(next(anonymous).toDouble(), may1);
}

}  // namespace
