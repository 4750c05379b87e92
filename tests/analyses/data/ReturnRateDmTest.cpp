// The return-rate module and the return-rate page's counting routines over a data folder made
// by the start-up maintenance. One fixture of five customers whose spans are chosen on purpose
// (period March to May 2024, bands 1-30, 31-60 and 61-90 days):
//   c1 (female, born 1994-03-11): 3/10 (free, staff 1), 3/11 twice (staff 1 named 2; staff 2
//      free), 5/20, 6/05 (after the end date)
//   c2 (male, born 1980-01-01): 3/05 (new, staff 2), 4/20, 9/01 (134 days later)
//   c3 (sex code 2): 3/05, 3/06
//   c4 (female, no birthday): 4/01, 4/15 (fixed customer)
//   c5 (female, shop 2): 3/12 with visit types 1 and 2 (both staff 1), 3/20 with type 1 only
#include "reports/VesmarReturnRateDm.h"
#include "analyses/data/VesmarReturnRateSheets.h"
#include "reports/VesmarAnalyzes.h"

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "support/Installation.h"
#include "support/TestSupport.h"
#include "ui/controls/StringGrid.h"

#include <QDir>

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace vesmar::test {
namespace {

TDateTime D(int month, int day) { return EncodeDate(2024, month, day); }

struct TSlipRow {
  int Shop, Slip;
  TDateTime Date;
  int Customer, Type, Staff;
  QVariant Named;
  std::vector<int> VisitTypes = {1};
  int Cat3 = 0, Cat4 = 0, Cat5 = 0;
  QVariant Reason = {}, Generation = {};
};

class ReturnRateDmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Customer.db", "Cycle.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    Exec(QStringLiteral("DELETE FROM Cycle"));
    const int bands[][3] = {{1, 1, 30}, {2, 31, 60}, {3, 61, 90}};
    for (const auto& b : bands) {
      Exec(QStringLiteral(
               "INSERT INTO Cycle (CycleID, Caption, Status, MinDays, MaxDays) VALUES (?, ?, 0, ?, ?)"),
           {b[0], QStringLiteral("%1ヶ月").arg(b[0]), b[1], b[2]});
      auto cycle = TCycle::NewWithID(b[0], QStringLiteral("%1ヶ月").arg(b[0]));
      cycle->MinDays = b[1];
      cycle->MaxDays = b[2];
      CycleList->Add(std::move(cycle));
    }
    for (int id = 1; id <= 3; ++id)
      CustomerTypeList->Add(TCustomerType::NewWithID(id, QString::fromUtf8(id == 1   ? "新規"
                                                                           : id == 2 ? "再来"
                                                                                     : "固定")));
    ReasonList->Add(TNumberedObject::NewWithID(1, QStringLiteral("紹介")));
    ReasonList->Add(TNumberedObject::NewWithID(2, QStringLiteral("チラシ")));
    VisitType = TVisitType::NewWithID(1, QStringLiteral("ヘア"));
    for (int id = 1; id <= 2; ++id) {
      auto staff = TStaff::NewWithID(id, QString());
      staff->FamilyName = QStringLiteral("担当%1").arg(id);
      Staff.push_back(std::move(staff));
    }
    for (int id : {3, 4, 5, 6})
      TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(id, QStringLiteral("大%1").arg(id)));

    AddCustomer(1, 1, 1, EncodeDate(1994, 3, 11), 1);
    AddCustomer(1, 2, 0, EncodeDate(1980, 1, 1), 2);
    AddCustomer(1, 3, 2, QVariant(), 0);
    AddCustomer(1, 4, 1, QVariant(), 0);
    AddCustomer(2, 5, 1, EncodeDate(1970, 6, 1), 3);
    const QVariant none;
    AddSlip({1, 1, D(3, 10), 1, 2, 1, none, {1}, 2, 0, 1, 1, 3});
    AddSlip({1, 2, D(3, 11), 1, 2, 1, 2, {1}, 1, 1, 0, 1});
    AddSlip({1, 3, D(3, 11), 1, 2, 2, none, {1}, 0, 0, 0, 1});
    AddSlip({1, 4, D(5, 20), 1, 2, 1, none, {1}, 0, 0, 0, 1});
    AddSlip({1, 5, D(6, 5), 1, 2, 1, none});
    AddSlip({1, 6, D(3, 5), 2, 1, 2, none, {1}, 0, 0, 2, 2, 4});
    AddSlip({1, 7, D(4, 20), 2, 2, 2, none, {1}, 0, 0, 0, 2});
    AddSlip({1, 14, D(9, 1), 2, 2, 2, none});
    AddSlip({1, 8, D(3, 5), 3, 2, 1, none, {1}, 2});
    AddSlip({1, 9, D(3, 6), 3, 2, 1, none, {1}, 1});
    AddSlip({1, 10, D(4, 1), 4, 3, 1, none});
    AddSlip({1, 11, D(4, 15), 4, 3, 1, none});
    AddSlip({2, 12, D(3, 12), 5, 2, 1, none, {1, 2}});
    AddSlip({2, 13, D(3, 20), 5, 2, 1, none, {1}});
  }
  void TearDown() override {
    LargeCategoryAnalyzeItemList->Clear();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    CycleList->Clear();
    CustomerTypeList->Clear();
    ReasonList->Clear();
    JobList->Clear();
    TechLargeCategoryList->Clear();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }

  TDbSession& Db() { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& values = {}) { Db().ExecNative(sql, values); }
  QVariant Value(const QString& sql) { return Db().SelectValue(sql); }

  void AddCustomer(int shop, int id, int sex, const QVariant& birthday, int blood) {
    Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, Sexuality, Birthday, BloodType) VALUES "
                        "(?, ?, ?, ?, ?)"),
         {shop, id, sex, birthday, blood});
    FSex[id] = sex;
  }
  // The slip's sex code is the customer's; c3's slips carry none.
  void AddSlip(const TSlipRow& s) {
    const int customerShop = s.Customer == 5 ? 2 : 1;
    const QVariant sex = FSex[s.Customer] == 2 ? QVariant() : QVariant(FSex[s.Customer]);
    Exec(QStringLiteral(
             "INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, CustomerTypeID, "
             "StaffID, NamedStaffID, IsClaim, IsShopCustomer, Sexuality, TechCount, ReasonID, GenerationID, "
             "LargeTechCategory_03, LargeTechCategory_04, LargeTechCategory_05) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 1, ?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.Date, customerShop, s.Customer, s.Type, s.Staff, s.Named, sex, s.Reason,
          s.Generation, s.Cat3, s.Cat4, s.Cat5});
    for (int vt : s.VisitTypes)
      Exec(QStringLiteral(
               "INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
               "CustomerTypeID, StaffID, NamedStaffID, IsClaim, IsShopCustomer, TechCount) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 1)"),
           {s.Shop, s.Slip, vt, s.Date, customerShop, s.Customer, s.Type, s.Staff, s.Named});
  }

  // The rows of a returned query as key -> (visits, returns), a null return count as 0.
  std::map<int, std::pair<int, int>> Rows(TQuery& query) {
    std::map<int, std::pair<int, int>> out;
    query.Open();
    for (; !query.Eof(); query.Next())
      out[query.Fields(0).IsNull() ? -1 : query.Fields(0).AsInteger()] = {
          query.FieldByName(QStringLiteral("CustomerCount")).AsInteger(),
          query.FieldByName(QStringLiteral("ReturnCount")).AsInteger()};
    query.Close();
    return out;
  }

  TReturnRateSheets Sheets(const TCycle* cycle = nullptr) {
    TReturnRateSheets s;
    s.StartDate = D(3, 1);
    s.EndDate = D(5, 31);
    s.ShowWait = false;
    s.Cycle = cycle ? cycle : CycleList->GetItem(CycleList->Count() - 1);
    return s;
  }

  // Column c's count and rate texts of a row.
  static std::string Pair(const TStringGrid& grid, int col, int row) {
    return (grid.Cells(col, row) + u'|' + grid.Cells(col + 1, row)).toStdString();
  }

  TempFolder Folder;
  std::unique_ptr<TVisitType> VisitType;
  std::vector<std::unique_ptr<TStaff>> Staff;
  std::map<int, int> FSex;
};

// ---- the "F" chain and its results -----------------------------------------------------------

TEST_F(ReturnRateDmTest, ReturnRateByStaffFollowsMonthsSpanShopAndCustomerType) {
  using TRows = std::map<int, std::pair<int, int>>;
  const struct {
    const char* Name;
    int Month, MonthsBack, MaxSpan, Shop, CustomerType;
    TRows Expected;
  } cases[] = {
      {"March alone (MonthsBack 0)", 3, 0, 0, 0, 0, {{1, {7, 4}}, {2, {2, 2}}}},
      {"March alone (MonthsBack 1)", 3, 1, 0, 0, 0, {{1, {7, 4}}, {2, {2, 2}}}},
      // The next visit has no end date: 5/20 returns on 6/05, 4/20 on 9/01.
      {"March to May", 5, 3, 0, 0, 0, {{1, {10, 6}}, {2, {3, 3}}}},
      {"April to June (March left out)", 6, 3, 0, 0, 0, {{1, {4, 2}}, {2, {1, 1}}}},
      {"within 120 days", 5, 3, 120, 0, 0, {{1, {10, 6}}, {2, {3, 2}}}},
      {"within 60 days", 5, 3, 60, 0, 0, {{1, {10, 5}}, {2, {3, 1}}}},
      {"shop 2 only", 3, 0, 0, 2, 0, {{1, {3, 1}}}},
      {"shop 1 only", 3, 0, 0, 1, 0, {{1, {4, 3}}, {2, {2, 2}}}},
      {"new customers", 3, 0, 0, 0, 1, {{2, {1, 1}}}},
  };
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  for (const auto& c : cases) {
    TQuery& q = dm->GetReturnRateByStaff(2024, c.Month, c.CustomerType, c.MaxSpan, 0, c.Shop, c.MonthsBack);
    EXPECT_FALSE(q.Active()) << c.Name;
    EXPECT_EQ(Rows(q), c.Expected) << c.Name;
  }
}

TEST_F(ReturnRateDmTest, CustomerTypeReasonAndGenerationResults) {
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  using TRows = std::map<int, std::pair<int, int>>;
  // Every visit type row of March: c3's visits count (no sex filter here), c5's type 2 too.
  EXPECT_EQ(Rows(dm->GetReturnRateByCustomerType(2024, 3, 0, 0, 0)), (TRows{{1, {1, 1}}, {2, {8, 5}}}));
  EXPECT_EQ(Rows(dm->GetReturnRateByCustomerType(2024, 3, 0, 2, 0)), (TRows{{2, {1, 0}}}));
  EXPECT_EQ(Rows(dm->GetReturnRateByCustomerTypeOfStaff(2024, 3, 30, 2, 0, 0)),
            (TRows{{1, {1, 0}}, {2, {1, 0}}}));
  // Visits without reason keep their returns (key -1 here).
  EXPECT_EQ(Rows(dm->GetReturnRateByReason(2024, 3, 0, 0, 0)),
            (TRows{{-1, {5, 2}}, {1, {3, 3}}, {2, {1, 1}}}));
  // Category 5 reads LargeTechCategory_05: slips 1 (generation 3) and 6 (generation 4).
  // Category 0 reads LargeTechCategory_00, set on slip 1 alone.
  Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_00=1 WHERE ShopID=1 AND SlipID=1"));
  dm->PrepareReturnBaseTables(2024, 3);
  EXPECT_EQ(Rows(dm->GetReturnRateByGeneration(0, 0, 5)), (TRows{{3, {1, 1}}, {4, {1, 1}}}));
  EXPECT_EQ(Rows(dm->GetReturnRateByGeneration(0, 2, 5)), TRows{});
  EXPECT_EQ(Rows(dm->GetReturnRateByGeneration(0, 0, 0)), (TRows{{3, {1, 1}}}));
  // The span limit: a return on its last day counts, one a day later does not (generation
  // 3 came back after 1 day, 4 after 46).
  EXPECT_EQ(Rows(dm->GetReturnRateByGeneration(46, 0, 5)), (TRows{{3, {1, 1}}, {4, {1, 1}}}));
  EXPECT_EQ(Rows(dm->GetReturnRateByGeneration(45, 0, 5)), (TRows{{3, {1, 1}}, {4, {1, 0}}}));
  EXPECT_EQ(Rows(dm->GetReturnRateByGeneration(1, 1, 5)), (TRows{{3, {1, 1}}, {4, {1, 0}}}));
}

// The return rates of one visit type read that type's visits alone, of the month alone, and
// their next visits of that type: c5's visit of type 2 on 3/12 comes back on 4/10 (type 2
// only), which is no visit of March. The same within a span of months.
TEST_F(ReturnRateDmTest, ReturnRatesOfOneVisitTypeCountThatTypesVisitsOfTheMonth) {
  AddSlip({2, 24, D(4, 10), 5, 2, 1, QVariant(), {2}});
  using TRows = std::map<int, std::pair<int, int>>;
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  const auto results = [&] {
    std::map<int, TRows> out;
    dm->ReadReturnRatesByStaff(2024, 3, {0, 3}, 0, 2, 0, 0, [&](int type, TQuery& q) {
      TRows& rows = out[type];
      for (; !q.Eof(); q.Next())
        rows[q.FieldByName(QStringLiteral("StaffID")).AsInteger()] = {
            q.FieldByName(QStringLiteral("CustomerCount")).AsInteger(),
            q.FieldByName(QStringLiteral("ReturnCount")).AsInteger()};
    });
    return out;
  };
  const std::map<int, TRows> expected{{0, {{1, {1, 1}}}}, {3, {}}};
  EXPECT_EQ(results(), expected);
  TDModuleReturnRate::TMonthSpan span(dm, D(3, 1), D(4, 30));
  EXPECT_EQ(results(), expected);
}

// A visit whose customer is not its slip's: its next visit is its own customer's, whatever
// customer the slips name. Slip 30 (4/05, staff 2) is c2's slip with a visit of c4: c4 comes
// back on 4/15 (10 days), c2 only on 4/20 (15). Slip 31 (4/02, staff 1) is c4's slip with a
// visit of customer 6, who never comes again, where c4 does on 4/15 (13 days). Within 13 days:
// staff 1's 4/01 (back on 4/05) returns, his 4/15 and slip 31 do not; staff 2's slip 30
// does, his 4/20 does not.
TEST_F(ReturnRateDmTest, TheNextVisitIsThatOfTheVisitsOwnCustomer) {
  const auto add = [&](int slip, TDateTime date, int slipCustomer, int visitCustomer, int staff) {
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, CustomerTypeID, "
                        "StaffID, IsClaim, IsShopCustomer, TechCount) VALUES (1, ?, ?, 1, ?, 2, ?, 0, 0, 1)"),
         {slip, date, slipCustomer, staff});
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "CustomerTypeID, StaffID, IsClaim, IsShopCustomer, TechCount) VALUES (1, ?, 1, ?, 1, ?, 2, ?, 0, 0, 1)"),
         {slip, date, visitCustomer, staff});
  };
  add(30, D(4, 5), 2, 4, 2);
  add(31, D(4, 2), 4, 6, 1);
  using TRows = std::map<int, std::pair<int, int>>;
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  EXPECT_EQ(Rows(dm->GetReturnRateByStaff(2024, 4, 0, 13, 0, 0, 0)), (TRows{{1, {3, 1}}, {2, {2, 1}}}));
  // The same through a span of months.
  TDModuleReturnRate::TMonthSpan span(dm, D(3, 1), D(5, 31));
  EXPECT_EQ(Rows(dm->GetReturnRateByStaff(2024, 4, 0, 13, 0, 0, 0)), (TRows{{1, {3, 1}}, {2, {2, 1}}}));
}

// Rows written before the claim flag existed have it empty: no claim, as a flag of 0, in the
// chains' visits and in the technique sheet's slips.
TEST_F(ReturnRateDmTest, AnEmptyClaimFlagIsNoClaim) {
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  using TRows = std::map<int, std::pair<int, int>>;
  const auto results = [&] {
    std::vector<TRows> out;
    out.push_back(Rows(dm->GetReturnRateByStaff(2024, 5, 0, 0, 0, 0, 3)));
    out.push_back(Rows(dm->GetReturnRateByCustomerType(2024, 3, 0, 0, 0)));
    out.push_back(Rows(dm->GetReturnRateByReason(2024, 3, 0, 0, 0)));
    return out;
  };
  const auto workRows = [&] {
    TReturnRateSheets sheets = Sheets();
    sheets.BuildWorkTables(nullptr);
    sheets.BuildTechWorkTables(nullptr);
    return std::pair{Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_01\"")).toInt(),
                     Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_Tech_01\"")).toInt()};
  };
  const std::vector<TRows> counted = results();
  const std::pair<int, int> rows = workRows();
  Exec(QStringLiteral("UPDATE Slip_R SET IsClaim=NULL"));
  Exec(QStringLiteral("UPDATE Slip_V SET IsClaim=NULL"));
  EXPECT_EQ(results(), counted);
  EXPECT_EQ(workRows(), rows);
  EXPECT_GT(rows.first, 0);
  EXPECT_GT(rows.second, 0);
  // A flagged claim leaves the visits.
  Exec(QStringLiteral("UPDATE Slip_V SET IsClaim=1 WHERE ShopID=1 AND SlipID=1"));
  EXPECT_NE(results()[1], counted[1]);
}

TEST_F(ReturnRateDmTest, StaffTablesOfThreeCustomerTypesAndTheirTrace) {
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  QString sql1, sql2, sql3;
  FixedClock clock(EncodeDateTime(2024, 6, 1, 9, 30, 5, 0));
  dm->GetSQL_ReturnByStaff_CustomerTypes(2024, 3, 0, 0, 0, sql1, sql2, sql3);
  using TRows = std::map<int, std::pair<int, int>>;
  const std::pair<QString, TRows> expected[] = {
      {sql1, {{2, {1, 1}}}}, {sql2, {{1, {7, 4}}, {2, {1, 1}}}}, {sql3, {}}};
  for (const auto& [sql, rows] : expected) {
    dm->QueryTool.Close();
    dm->QueryTool.SetSQLText(sql);
    EXPECT_EQ(Rows(dm->QueryTool), rows) << sql.toStdString();
  }
  const QString trace = FromCp932(
      ReadBytes(Folder.File(QStringLiteral("Logs/ReturnByStaff_CustomerTypes_20240601_093005.txt"))));
  EXPECT_TRUE(trace.startsWith(QStringLiteral(
      "GetSQL_ReturnByStaff_CustomerTypes Year=2024 Month=3 Days=0 VisitTypeID=0 ShopID=0\r\n")));
  EXPECT_EQ(trace.count(QStringLiteral("get_returnsql function CustomerTypeID=")), 3);
  EXPECT_EQ(trace.count(QString(44, u'=') + QStringLiteral("\r\n")), 3);

  // A log folder that cannot be written: the statements still come, the error log says why.
  Environment->LogDir = Folder.File(QStringLiteral("missing/folder"));
  sql1.clear();
  dm->GetSQL_ReturnByStaff_CustomerTypes(2024, 3, 0, 0, 0, sql1, sql2, sql3);
  EXPECT_FALSE(sql1.isEmpty());
  const auto written = [&] {
    ErrorLog->Flush();
    return FromCp932(ReadBytes(ErrorLog->FileName)).count(QStringLiteral("再来率の記録を書けませんでした"));
  };
  EXPECT_EQ(written(), 1);
  // No log folder at all: nothing is written anywhere else either.
  Environment->LogDir.clear();
  dm->GetSQL_ReturnByStaff_CustomerTypes(2024, 3, 0, 0, 0, sql1, sql2, sql3);
  EXPECT_EQ(written(), 2);
  EXPECT_TRUE(QDir().entryList({QStringLiteral("ReturnByStaff_*")}).isEmpty());
}

// Within a span of months every month's results and build steps are those of its own chain
// (next visits in the span's later month and beyond it, a month back from the span's first,
// months outside it); the chain is built once for the span, and its tables go with it.
TEST_F(ReturnRateDmTest, MonthsOfASpanGiveTheirOwnChainsResults) {
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  using TRows = std::map<int, std::pair<int, int>>;
  AddSlip({1, 21, D(5, 10), 4, 3, 1, QVariant()});  // c4's 4/15 comes back in May
  QStringList steps;
  dm->OnBuildStep = [&](const QString& caption, int step, int count) {
    steps << QStringLiteral("%1 %2/%3").arg(caption).arg(step).arg(count);
  };
  const auto results = [&](int month) {
    std::vector<TRows> out;
    steps.clear();
    out.push_back(Rows(dm->GetReturnRateByCustomerType(2024, month, 0, 0, 0)));
    out.push_back(Rows(dm->GetReturnRateByCustomerType(2024, month, 45, 1, 1)));
    out.push_back(Rows(dm->GetReturnRateByStaff(2024, month, 3, 60, 0, 0, 0)));
    out.push_back(Rows(dm->GetReturnRateByStaff(2024, month, 0, 0, 0, 0, 2)));
    QString sql[3];
    dm->GetSQL_ReturnByStaff_CustomerTypes(2024, static_cast<uint16_t>(month), 30, 0, 0, sql[0], sql[1], sql[2]);
    for (const QString& s : sql) {
      dm->QueryTool.Close();
      dm->QueryTool.SetSQLText(s);
      out.push_back(Rows(dm->QueryTool));
    }
    return std::pair{out, steps};
  };
  const int months[] = {3, 4, 5, 6, 9};
  std::map<int, std::pair<std::vector<TRows>, QStringList>> alone;
  for (int month : months) alone[month] = results(month);
  ASSERT_EQ(alone[4].first[0], (TRows{{2, {1, 1}}, {3, {2, 2}}}));
  ASSERT_EQ(alone[4].first[2], (TRows{{1, {2, 2}}}));
  {
    TDModuleReturnRate::TMonthSpan span(dm, D(4, 15), D(5, 1));
    for (int month : {5, 4, 3, 6, 9}) {
      const auto inSpan = results(month);
      EXPECT_EQ(inSpan.first, alone[month].first) << month;
      EXPECT_EQ(inSpan.second, alone[month].second) << month;
    }
    // Slips written meanwhile: the span's chain was built before them.
    AddSlip({1, 22, D(4, 30), 4, 3, 1, QVariant()});
    AddSlip({1, 23, D(5, 31), 1, 3, 1, QVariant()});
    for (int month : {4, 5}) {
      std::vector<TRows> now = results(month).first, before = alone[month].first;
      now.erase(now.begin() + 3);  // March and April: no month of the span's
      before.erase(before.begin() + 3);
      EXPECT_EQ(now, before) << month;
    }
    // A new span builds a new chain.
    dm->BeginMonthSpan(D(4, 1), D(5, 31));
    EXPECT_EQ(Rows(dm->GetReturnRateByCustomerType(2024, 4, 0, 0, 0)), (TRows{{2, {1, 1}}, {3, {3, 3}}}));
    EXPECT_EQ(Rows(dm->GetReturnRateByCustomerType(2024, 5, 0, 0, 0)), (TRows{{2, {1, 1}}, {3, {2, 1}}}));
  }
  dm->OnBuildStep = nullptr;
  EXPECT_FALSE(Db().TableExists(QStringLiteral("~Ret_03FS")));
  EXPECT_EQ(Rows(dm->GetReturnRateByCustomerType(2024, 5, 0, 0, 0)), (TRows{{2, {1, 1}}, {3, {2, 1}}}));
  // A span of one month is no span: its month is built as it always is.
  TDModuleReturnRate::TMonthSpan one(dm, D(4, 1), D(4, 30));
  EXPECT_EQ(Rows(dm->GetReturnRateByCustomerType(2024, 4, 0, 0, 0)), (TRows{{2, {1, 1}}, {3, {3, 3}}}));
  EXPECT_FALSE(Db().TableExists(QStringLiteral("~Ret_03FS")));
}

// ---- the period tables -----------------------------------------------------------------------

TEST_F(ReturnRateDmTest, PeriodTablesSpansAndVisitTypes) {
  TReturnRateSheets sheets = Sheets();
  QStringList steps;
  GetDModuleReturnRate()->OnBuildStep = [&](const QString& caption, int, int) { steps << caption; };
  sheets.BuildWorkTables(nullptr);
  EXPECT_EQ(steps.size(), 4);
  // Without filters a slip is one visit of visit type 0.
  EXPECT_EQ(
      Value(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT VisitTypeID) FROM temp.\"~Ret_01\"")).toString(),
      "0");
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_01\" WHERE SlipID=12")).toInt(), 1);
  const auto span = [&](int slip) {
    return Value(
        QStringLiteral("SELECT R2.D-R1.\"Date\" FROM temp.\"~Ret_01\" R1 LEFT JOIN temp.\"~Ret_02\" R2 "
                       "ON R1.ShopID=R2.ShopID AND R1.SlipID=R2.SlipID WHERE R1.SlipID=%1")
            .arg(slip));
  };
  EXPECT_EQ(span(1).toInt(), 1);   // back the next day
  EXPECT_EQ(span(2).toInt(), 70);  // the other slip of the same day is no return
  EXPECT_TRUE(span(4).isNull());   // 6/05 lies after the end date
  // Two slips on the return day give two return rows.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_03\" WHERE SlipID=1")).toInt(), 2);
  EXPECT_TRUE(sheets.WorkTablesCurrent());

  // With a staff filter: one visit per visit type served, each returning with its own type.
  TStaff* staff1 = Staff[0].get();
  sheets.BuildWorkTables(staff1);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_01\" WHERE SlipID=12")).toInt(), 2);
  EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(VisitTypeID) FROM temp.\"~Ret_02\" WHERE SlipID=12"))
                .toString(),
            "1");
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_01\" WHERE StaffID<>1")).toInt(), 0);
  TStringGrid grid;
  sheets.CountByCustomerType(&grid);
  for (int r = 1; r < grid.RowCount(); ++r) {
    if (ObjectInt(grid.Objects(1, r)) == 99) continue;
    int block = r;
    while (ObjectInt(grid.Objects(1, block)) != 99) --block;
    for (int c = 2; c < grid.ColCount(); c += 2)
      EXPECT_LE(TReturnRateSheets::GetCellCount(&grid, c, r),
                TReturnRateSheets::GetCellCount(&grid, c, block))
          << "row " << r << " col " << c;
  }
  // The tables stay until the filter changes.
  Exec(QStringLiteral("DELETE FROM temp.\"~Ret_01\""));
  sheets.BuildWorkTables(staff1);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_01\"")).toInt(), 0);
  sheets.InvalidateWorkTables();
  sheets.BuildWorkTables(staff1);
  EXPECT_GT(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_01\"")).toInt(), 0);
}

TEST_F(ReturnRateDmTest, NextVisitTablesNeedAVisitTypeAndTakeAgesInFullYears) {
  // A birthday below day 30 of the date count is none (the empty birthday is day 16); day 30
  // is a birthday like any other.
  const QVariant none;
  AddCustomer(1, 6, 1, TCustomer::NoBirthday, 0);
  AddCustomer(1, 7, 1, 29.0, 0);
  AddCustomer(1, 8, 1, 30.0, 0);
  AddSlip({1, 15, D(3, 15), 6, 2, 1, none});
  AddSlip({1, 16, D(3, 15), 7, 2, 1, none});
  AddSlip({1, 17, D(3, 15), 8, 2, 1, none});
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  EXPECT_THROW(dm->MakeNextVisitTables(0, 9999, D(3, 1), D(5, 31), nullptr, nullptr), EDatabaseError);
  dm->MakeNextVisitTables(0, 9999, D(3, 1), D(5, 31), nullptr, VisitType.get());
  const auto age = [&](int slip) {
    return Value(QStringLiteral("SELECT CAST(Age AS TEXT) || '/' || IFNULL(CAST(Age2 AS TEXT), 'null') FROM "
                                "temp.\"~Ret_01\" WHERE SlipID=%1")
                     .arg(slip))
        .toString();
  };
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_01\" WHERE SlipID=12")).toInt(), 1);
  EXPECT_EQ(age(1), "29/2");  // the day before his 30th birthday
  EXPECT_EQ(age(2), "30/3");  // on it
  EXPECT_EQ(age(6), "44/4");
  EXPECT_EQ(age(10), "");  // no birthday: no age, no band
  EXPECT_EQ(age(15), "");
  EXPECT_EQ(age(16), "");
  EXPECT_TRUE(age(17).startsWith(QStringLiteral("124/"))) << age(17).toStdString();  // born 29 January 1900
  EXPECT_TRUE(Value(QStringLiteral("SELECT Age2 FROM temp.\"~Ret_01\" WHERE SlipID=10")).isNull());
}

// A customer in her first year is in the first age band of the period tables, not left out.
TEST_F(ReturnRateDmTest, PeriodTablesPutTheFirstYearInTheFirstAgeBand) {
  const QVariant newYear = D(1, 1);
  Exec(QStringLiteral("UPDATE Customer SET Birthday=? WHERE ShopID=1 AND CustomerID=3"), {newYear});
  TReturnRateSheets sheets = Sheets();
  sheets.BuildWorkTables(nullptr);
  EXPECT_EQ(Value(QStringLiteral("SELECT GROUP_CONCAT(CAST(Age AS TEXT) || '/' || IFNULL(CAST(Age2 AS TEXT), "
                                 "'null')) FROM temp.\"~Ret_01\" WHERE SlipID IN (8, 9)"))
                .toString(),
            "0/0,0/0");
}

// ---- the sheets ------------------------------------------------------------------------------

// A month cell is fixed when its last day plus the band's longest span falls before the
// period's end by date: on the end date it is not; the time of day of the end never counts.
TEST(ReturnRateFixedCells, LastDayPlusTheBandBeforeTheEnd) {
  const struct {
    int YearMonth, MaxDays;
    TDateTime End;
    bool Fixed;
  } rows[] = {
      {202403, 60, D(5, 31), true},                // 5/30
      {202403, 61, D(5, 31), false},               // 5/31, the end itself
      {202403, 62, D(5, 31), false},               // 6/01
      {202403, 60, D(5, 31) + 0.99, true},         // 5/30 against 5/31 late
      {202403, 61, D(5, 31) + 0.99, false},        // 5/31 against 5/31 late
      {202402, 91, D(5, 31), true},                // 2/29 (a leap year) + 91: 5/30
      {202402, 92, D(5, 31), false},               // 5/31
      {202312, 0, EncodeDate(2024, 1, 1), true},   // 12/31 before 1/1
      {202312, 0, EncodeDate(2023, 12, 31), false},
      {202403, INT_MAX, D(5, 31), false},          // no band: never fixed
  };
  for (const auto& row : rows) {
    TReturnRateSheets sheets;
    sheets.EndDate = row.End;
    EXPECT_EQ(sheets.IsFixed(row.YearMonth, row.MaxDays), row.Fixed)
        << row.YearMonth << " + " << row.MaxDays << " against " << row.End;
  }
}

// Month columns from the start month while a month's first day is not after the end: an end
// on a month's first day still has that month; an end before the start the start month alone.
// A count cell is read back with its thousands separator; a cell of no count is 0.
TEST(ReturnRateCells, CountsAreReadWithTheirSeparators) {
  TStringGrid grid;
  grid.SetColCount(4);
  grid.SetRowCount(1);
  grid.SetCells(0, 0, QStringLiteral("1,234"));
  grid.SetCells(1, 0, QStringLiteral("12"));
  grid.SetCells(3, 0, QStringLiteral("-"));
  EXPECT_EQ(TReturnRateSheets::GetCellCount(&grid, 0, 0), 1234);
  EXPECT_EQ(TReturnRateSheets::GetCellCount(&grid, 1, 0), 12);
  EXPECT_EQ(TReturnRateSheets::GetCellCount(&grid, 2, 0), 0);
  EXPECT_EQ(TReturnRateSheets::GetCellCount(&grid, 3, 0), 0);
}

TEST(ReturnRateMonthColumns, FromTheStartMonthUpToTheEnd) {
  const struct {
    TDateTime Start, End;
    int Months;
  } rows[] = {
      {EncodeDate(2024, 3, 15), EncodeDate(2024, 5, 1), 3},
      {EncodeDate(2024, 3, 15), EncodeDate(2024, 4, 30) + 0.99, 2},
      {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1), 1},
      {EncodeDate(2024, 3, 15), EncodeDate(2024, 2, 10), 1},
  };
  for (const auto& row : rows) {
    TReturnRateSheets sheets;
    sheets.StartDate = row.Start;
    sheets.EndDate = row.End;
    TStringGrid grid;
    grid.SetRowCount(2);
    sheets.SetupMonthColumns(&grid);
    EXPECT_EQ(grid.ColCount(), 2 + 2 * row.Months) << row.Start << " to " << row.End;
    EXPECT_EQ(ObjectInt(grid.Objects(2, 0)), YearOf(row.Start) * 100 + MonthOf(row.Start));
  }
}

// Fitting the first column scrolls the grid until its last column is whole in view, at every
// width of the grid, also where the last column would begin just right of the view.
TEST(ReturnRateMonthColumns, TheLastMonthIsScrolledIntoView) {
  TReturnRateSheets sheets;
  sheets.StartDate = EncodeDate(2024, 1, 1);
  sheets.EndDate = EncodeDate(2024, 4, 30);
  TStringGrid grid;
  grid.SetRowCount(2);
  sheets.SetupMonthColumns(&grid);
  grid.show();
  const int last = grid.ColCount() - 1;
  for (int width = 200; width <= 800; width += 3) {
    grid.resize(width, 120);
    grid.SetLeftCol(grid.FixedCols());
    sheets.FitFirstColumn(&grid);
    EXPECT_GT(grid.LeftCol() + grid.VisibleColCount(), last) << "width " << width;
  }
}

TEST_F(ReturnRateDmTest, CustomerTypeSheetCountsBandsCumulativelyWithFixedMarks) {
  TReturnRateSheets sheets = Sheets();
  sheets.BuildWorkTables(nullptr);
  TStringGrid grid;
  sheets.ShowTotal = true;
  sheets.CountByCustomerType(&grid);
  // Rows: 1-4 新規 (客数, three bands), 5-8 再来, 9-12 固定, 13-16 合計; columns 2, 4, 6 the
  // months, 8 the total pair.
  ASSERT_EQ(grid.RowCount(), 17);
  ASSERT_EQ(grid.ColCount(), 10);
  EXPECT_EQ(grid.Cells(2, 0), QStringLiteral("2024年\n3月"));
  EXPECT_EQ(grid.Cells(4, 0), QStringLiteral("\n4月"));
  EXPECT_EQ(ObjectInt(grid.Objects(6, 0)), 202405);
  EXPECT_EQ(grid.Cells(8, 0), QStringLiteral("\n合計"));
  const struct {
    int Row;
    const char* March;
    const char* April;
    const char* May;
    const char* Total;
  } rows[] = {
      {1, "1|", "0|", "0|", "1|"},
      {2, "0|0.0%", "0|-", "0|-", "0|0.0%"},
      {3, "1|100.0%", "0|-", "0|-", "1|100.0%"},
      // c3 (sex code 2) is never counted under 両方.
      {5, "5|", "1|", "1|", "7|"},
      {6, "2|40.0%", "0|0.0%", "0|0.0%", "2|28.6%"},
      {7, "2|40.0%", "0|0.0%", "0|0.0%", "2|28.6%"},
      {8, "4|80.0%", "0|0.0%", "0|0.0%", "4|57.1%"},
      {9, "0|", "2|", "0|", "2|"},
      {10, "0|-", "1|50.0%", "0|-", "1|50.0%"},
      {13, "6|", "3|", "1|", "10|"},
      {14, "2|33.3%", "1|33.3%", "0|0.0%", "3|30.0%"},
      {16, "5|83.3%", "1|33.3%", "0|0.0%", "6|60.0%"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(Pair(grid, 2, r.Row), r.March) << "row " << r.Row;
    EXPECT_EQ(Pair(grid, 4, r.Row), r.April) << "row " << r.Row;
    EXPECT_EQ(Pair(grid, 6, r.Row), r.May) << "row " << r.Row;
    EXPECT_EQ(Pair(grid, 8, r.Row), r.Total) << "row " << r.Row;
  }
  // Band rows never decrease within a block.
  for (int r = 1; r < grid.RowCount(); ++r) {
    if (ObjectInt(grid.Objects(1, r)) == 99 || ObjectInt(grid.Objects(1, r - 1)) == 99) continue;
    for (int c = 2; c < grid.ColCount(); c += 2)
      EXPECT_GE(TReturnRateSheets::GetCellCount(&grid, c, r),
                TReturnRateSheets::GetCellCount(&grid, c, r - 1));
  }
  // Fixed: March up to 60 days (5/30 before 5/31), April up to 30, May none; counts always.
  const struct {
    int Col, Row;
    bool Fixed;
  } marks[] = {{2, 6, true},   {3, 7, true},  {2, 8, false}, {4, 14, true}, {5, 15, false},
               {6, 14, false}, {6, 13, true}, {8, 16, true}, {9, 16, true}};
  for (const auto& m : marks)
    EXPECT_EQ(ObjectInt(grid.Objects(m.Col, m.Row)), m.Fixed ? 1 : 0) << m.Col << "," << m.Row;

  // Nominated and free customers part the total between them.
  sheets.ShowTotal = true;
  int byNamed[3] = {0, 0, 0};
  for (int choice : {1, 2}) {
    sheets.NamedChoice = choice;
    sheets.CountByCustomerType(&grid);
    byNamed[choice] = TReturnRateSheets::GetCellCount(&grid, 8, 13);
  }
  sheets.NamedChoice = 0;
  EXPECT_GT(byNamed[1], 0);
  EXPECT_GT(byNamed[2], 0);
  EXPECT_EQ(byNamed[1] + byNamed[2], 10);

  // 男性のみ: c2 alone.
  sheets.SexChoice = 0;
  sheets.ShowTotal = false;
  sheets.CountByCustomerType(&grid);
  EXPECT_EQ(grid.ColCount(), 8);
  EXPECT_EQ(grid.Cells(2, 13), "1");
  EXPECT_EQ(Pair(grid, 2, 15), "1|100.0%");
}

TEST_F(ReturnRateDmTest, AgeReasonAndBloodSheets) {
  TReturnRateSheets sheets = Sheets();
  sheets.BuildWorkTables(nullptr);
  TStringGrid grid;
  sheets.CountByAge(&grid);
  EXPECT_EQ(sheets.BlockCount, 7);
  EXPECT_EQ(ObjectInt(grid.Objects(2, 5)), 1);  // a count cell is always painted as fixed
  // Band b's rows are 1 + 2b and 2 + 2b; 不明 17-18, 合計 19-20.
  const struct {
    int Row;
    const char* March;
    const char* April;
  } ages[] = {{5, "1|", "0|"},  {6, "1|100.0%", "0|-"},  // 20代: c1 the day before his birthday
              {7, "2|", "0|"},  {8, "2|100.0%", "0|-"}, {9, "1|", "1|"},  {10, "1|100.0%", "0|0.0%"},
              {17, "0|", "2|"}, {18, "0|-", "1|50.0%"},  // no birthday
              {11, "2|", "0|"}, {12, "1|50.0%", "0|-"}, {19, "6|", "3|"}, {20, "5|83.3%", "1|33.3%"}};
  for (const auto& a : ages) {
    EXPECT_EQ(Pair(grid, 2, a.Row), a.March) << "row " << a.Row;
    EXPECT_EQ(Pair(grid, 4, a.Row), a.April) << "row " << a.Row;
  }
  EXPECT_EQ(grid.Cells(0, 5), QStringLiteral("20代"));
  // The heading row and the caption and total columns stay fixed when the grid scrolls.
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.FixedCols(), 2);

  // Reasons: 紹介 1-2, チラシ 3-4, 未指定 5-6, 合計 7-8.
  sheets.CountByReason(&grid);
  EXPECT_EQ(Pair(grid, 2, 2), "3|100.0%");
  EXPECT_EQ(Pair(grid, 2, 4), "1|100.0%");
  EXPECT_EQ(Pair(grid, 2, 6), "1|50.0%");
  TDModuleReturnRate* dm = GetDModuleReturnRate();
  TQuery* stored[] = {&dm->QueryReturnRateReason, &dm->QueryReasonCount, &dm->QueryCustomerCount,
                      &dm->QueryReturnTotal};
  QStringList before;
  for (TQuery* q : stored) before << q->SQL().Text();
  sheets.NewOnly = true;
  sheets.CountByReason(&grid);
  EXPECT_EQ(Pair(grid, 2, 2), "0|-");
  EXPECT_EQ(Pair(grid, 2, 4), "1|100.0%");
  EXPECT_EQ(Pair(grid, 2, 5), "0|");
  EXPECT_EQ(Pair(grid, 2, 8), "1|100.0%");
  // A failure inside the run puts the statements back too.
  Exec(QStringLiteral("DROP TABLE temp.\"~Ret_02\""));
  EXPECT_ANY_THROW(sheets.CountByReason(&grid));
  for (size_t i = 0; i < std::size(stored); ++i)
    EXPECT_EQ(stored[i]->SQL().Text(), before[static_cast<int>(i)]);
  for (TQuery* q : stored) EXPECT_FALSE(q->Active());
}

TEST_F(ReturnRateDmTest, BloodTypeAndStaffSheets) {
  TReturnRateSheets sheets = Sheets();
  sheets.ShowWait = true;  // the steps in the wait window, which closes at the end
  sheets.BuildWorkTables(nullptr);
  EXPECT_FALSE(GetDModuleReturnRate()->OnBuildStep);
  TStringGrid grid;
  // A 1-2, B 3-4, O 5-6, AB 7-8, （不明） (code 0) 9-10, 合計 11-12.
  sheets.CountByBloodType(&grid);
  EXPECT_EQ(sheets.BlockCount, 4);
  EXPECT_EQ(grid.Cells(0, 1), QStringLiteral("A型"));
  EXPECT_EQ(Pair(grid, 2, 2), "3|100.0%");
  EXPECT_EQ(Pair(grid, 2, 6), "1|50.0%");
  EXPECT_EQ(Pair(grid, 2, 9), "0|");
  EXPECT_EQ(Pair(grid, 4, 9), "2|");
  EXPECT_EQ(Pair(grid, 4, 10), "1|50.0%");
  EXPECT_EQ(Pair(grid, 2, 12), "5|83.3%");
  // Jobs: 会社員 (c2) 1-2, 不明 3-4 holds every other visit.
  JobList->Add(TNumberedObject::NewWithID(1, QStringLiteral("会社員")));
  Exec(QStringLiteral("UPDATE Customer SET JobID=1 WHERE CustomerID=2"));
  sheets.InvalidateWorkTables();
  sheets.BuildWorkTables(nullptr);
  sheets.CountByJob(&grid);
  EXPECT_EQ(sheets.BlockCount, 1);
  EXPECT_EQ(Pair(grid, 2, 2), "1|100.0%");
  EXPECT_EQ(Pair(grid, 2, 3), "5|");
  EXPECT_EQ(Pair(grid, 2, 4), "4|80.0%");
  EXPECT_EQ(grid.RowHeights(0), 32);
  EXPECT_EQ(grid.ColWidths(1), 40);
  // One block per staff entry, no unknown or total block; a staff member not listed is
  // counted nowhere.
  sheets.StaffEntries = {Staff[0].get()};
  sheets.CountByStaff(&grid);
  ASSERT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Objects(0, 1), Staff[0].get());
  EXPECT_EQ(Pair(grid, 2, 1), "4|");
  EXPECT_EQ(Pair(grid, 2, 2), "3|75.0%");
}

TEST_F(ReturnRateDmTest, NominatedStaffKindsAndTheCycleGraph) {
  TReturnRateSheets sheets = Sheets();
  sheets.BuildWorkTables(nullptr);
  TStringGrid grid;
  sheets.CountByNamed(&grid);
  // March: slip 2 named (back free on 5/20); free visits 1, 3, 6, 12 and 13. Visit 1 came back
  // on 3/11 twice: served by its own staff member who was named another, and by another.
  const char* march[] = {"1|",      "1|100.0%", "0|0.0%",  "0|0.0%",  "1|100.0%", "5|",
                         "4|80.0%", "0|0.0%",   "2|50.0%", "1|25.0%", "2|50.0%"};
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(Pair(grid, 2, 1 + i), march[i]) << grid.Cells(1, 1 + i).toStdString();
  EXPECT_EQ(grid.Cells(1, 10), QStringLiteral("次回別の担当者を指名"));
  EXPECT_EQ(grid.ColWidths(1), 132);
  EXPECT_EQ(sheets.BlockCount, 2);

  // Returns of 再来 (type 2), any sex: 1, 1, 8 days (bucket 0), 70 twice (bucket 7).
  sheets.CheckedCustomerTypes = {2};
  TCycleGraph graph = sheets.DrawCycleGraph();
  ASSERT_EQ(graph.Points.size(), 9u);
  EXPECT_EQ(graph.Points[0].Y, 3);
  EXPECT_EQ(graph.Points[7].Y, 2);
  EXPECT_EQ(graph.Points[7].Label, "70");
  EXPECT_EQ(graph.Points[8].Y, 0);
  EXPECT_DOUBLE_EQ(graph.AxisMaximum, 3.9);
  sheets.CheckedCustomerTypes.clear();
  graph = sheets.DrawCycleGraph();
  ASSERT_EQ(graph.Points.size(), 2u);
  EXPECT_EQ(graph.Points[0].Y + graph.Points[1].Y, 0);
  EXPECT_EQ(graph.AxisMaximum, 0);
}

// A visit is named when its nominated staff member's number is above 0: staff member 1 is,
// a stored 0 is not, on the month's visit (a free visit, its return among the free returns)
// as on the return (a named visit back with a 0 comes back free). Each March visit below
// comes back in April: the named ones with the same nomination, another or none; the free
// ones nominating the member who served them or another, or not nominated.
TEST_F(ReturnRateDmTest, NamedVisitsFromStaffMemberOneAndTheirReturns) {
  const QVariant none;
  const struct {
    int Customer, Staff;
    QVariant Named, NextNamed;
  } visits[] = {
      {11, 2, 1, 1}, {12, 1, 1, 2}, {13, 1, 1, none},  // named by number 1
      {20, 1, 1, 0},                                   // named, back with a stored 0
      {19, 1, 2, 2},                                   // named by number 2, the same again
      {14, 1, 0, 0}, {15, 1, 0, 2}, {16, 1, 0, none},  // a stored 0
      {17, 1, none, 1},                                // free, back to the one who served
      {18, 2, none, none},                             // free, back to another, not nominated
  };
  int slip = 50;
  for (const auto& v : visits) {
    AddCustomer(1, v.Customer, 1, QVariant(), 0);
    AddSlip({1, slip++, D(3, 20), v.Customer, 2, v.Staff, v.Named});
    AddSlip({1, slip++, D(4, 5), v.Customer, 2, 1, v.NextNamed});
  }
  TReturnRateSheets sheets = Sheets();
  sheets.BuildWorkTables(nullptr);
  TStringGrid grid;
  sheets.CountByNamed(&grid);
  // March with the fixture's own visits (one named visit back free; five free visits, four
  // back: none nominating, two to the same member free, one to another nominated, two to
  // another free): six named, back the same twice, another once, free three times; ten free
  // (all less the named), nine back.
  const char* march[] = {"6|",      "6|100.0%", "2|33.3%", "1|16.7%", "3|50.0%", "10|",
                         "9|90.0%", "1|11.1%",  "4|44.4%", "2|22.2%", "3|33.3%"};
  for (int i = 0; i < 11; ++i)
    EXPECT_EQ(Pair(grid, 2, 1 + i), march[i]) << grid.Cells(1, 1 + i).toStdString();
}

TEST_F(ReturnRateDmTest, LastDaysOfMonthAndPeriodAreIncluded) {
  AddSlip({1, 30, D(5, 31), 4, 3, 2, QVariant(), {1}, 1});
  using TRows = std::map<int, std::pair<int, int>>;
  EXPECT_EQ(Rows(GetDModuleReturnRate()->GetReturnRateByStaff(2024, 5, 3, 0, 0, 0, 0)), (TRows{{2, {1, 0}}}));
  TReturnRateSheets sheets = Sheets();
  sheets.BuildWorkTables(nullptr);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_01\" WHERE SlipID=30")).toInt(), 1);
  sheets.BuildTechWorkTables(nullptr);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_Tech_03\" WHERE SlipID=30")).toInt(), 1);
}

TEST_F(ReturnRateDmTest, LargeCategoryConditionCoversTheSlipColumns00To12) {
  TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(0, QStringLiteral("大0")));
  TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(12, QStringLiteral("大12")));
  TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(13, QStringLiteral("大13")));
  auto item = TLargeCategoryAnalyzeItem::New();
  for (int c : {0, 13}) item->Categories()->Add(TechLargeCategoryList->FindByID(c));
  for (int c : {12, 13}) item->OmitCategories()->Add(TechLargeCategoryList->FindByID(c));
  item->IsOr = true;
  // 13 has no column: never met as a target, always as an exclusion.
  EXPECT_EQ(TDModuleReturnRate::BuildLargeCategoryCondition(item.get()),
            QStringLiteral("((LargeTechCategory_00>=1) OR (1=0)) AND ((LargeTechCategory_12 IS NULL OR "
                           "LargeTechCategory_12<=0))"));
  EXPECT_EQ(TDModuleReturnRate::BuildLargeCategoryCondition(nullptr), QString());
  // Without "or" every target must be met.
  auto both = TLargeCategoryAnalyzeItem::New();
  for (int c : {0, 12}) both->Categories()->Add(TechLargeCategoryList->FindByID(c));
  EXPECT_EQ(TDModuleReturnRate::BuildLargeCategoryCondition(both.get()),
            QStringLiteral("((LargeTechCategory_00>=1) AND (LargeTechCategory_12>=1))"));
}

TEST_F(ReturnRateDmTest, OnlyTechnicalVisitsWithTheSetting) {
  // Slip 3 (c1's second slip of 3/11) has no technique line.
  Exec(QStringLiteral("UPDATE Slip_R SET TechCount=0 WHERE SlipID=3"));
  TReturnRateSheets sheets = Sheets();
  Environment->ReturnRate.OnlyTechCustomer = true;
  sheets.BuildWorkTables(nullptr);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_01\" WHERE SlipID=3")).toInt(), 0);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_03\" WHERE SlipID=1")).toInt(), 1);
  Environment->ReturnRate.OnlyTechCustomer = false;
  sheets.InvalidateWorkTables();
  sheets.BuildWorkTables(nullptr);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Ret_01\" WHERE SlipID=3")).toInt(), 1);
}

TEST_F(ReturnRateDmTest, CycleGraphCountsBucketsUpTo36) {
  // 362 days (bucket 36) is the last bucket counted; 416 days (bucket 41) is left out.
  AddCustomer(1, 6, 1, QVariant(), 0);
  AddCustomer(1, 7, 1, QVariant(), 0);
  AddSlip({1, 20, EncodeDate(2023, 3, 5), 6, 2, 1, QVariant()});
  AddSlip({1, 21, D(3, 1), 6, 2, 1, QVariant()});
  AddSlip({1, 22, EncodeDate(2023, 1, 10), 7, 2, 1, QVariant()});
  AddSlip({1, 23, D(3, 1), 7, 2, 1, QVariant()});
  TReturnRateSheets sheets = Sheets();
  sheets.StartDate = EncodeDate(2023, 1, 1);
  sheets.BuildWorkTables(nullptr);
  sheets.CheckedCustomerTypes = {2};
  const TCycleGraph graph = sheets.DrawCycleGraph();
  ASSERT_EQ(graph.Points.size(), 37u);
  EXPECT_EQ(graph.Points[36].Y, 1);
  EXPECT_EQ(graph.Points[36].Label, "360");
  EXPECT_EQ(graph.Points[0].Y, 3);
}

TEST_F(ReturnRateDmTest, TechniqueSheetCountsSlipsOfEachItem) {
  const auto item = [&](int id, std::initializer_list<int> categories, std::initializer_list<int> omitted,
                        bool isOr, bool isDouble) {
    auto it = TLargeCategoryAnalyzeItem::New();
    it->SetID(id);
    it->SetCaption(QStringLiteral("項目%1").arg(id));
    for (int c : categories) it->Categories()->Add(TechLargeCategoryList->FindByID(c));
    for (int c : omitted) it->OmitCategories()->Add(TechLargeCategoryList->FindByID(c));
    it->IsOr = isOr;
    it->IsDouble = isDouble;
    LargeCategoryAnalyzeItemList->Add(std::move(it));
  };
  item(1, {3}, {}, false, true);         // two or more of category 3: slips 1 and 8
  item(2, {3, 6}, {4, 5}, true, false);  // 3 or 6, neither 4 nor 5: slips 8 and 9
  item(3, {}, {}, false, false);         // no condition: not shown
  TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(0, QStringLiteral("大0")));
  item(4, {0}, {}, false, false);  // category 0 (the slip column LargeTechCategory_00): slip 1 only
  Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_00=1 WHERE ShopID=1 AND SlipID=1"));
  TReturnRateSheets sheets = Sheets();
  sheets.BuildTechWorkTables(nullptr);
  TStringGrid grid;
  sheets.CountByTechCategory(&grid);
  ASSERT_EQ(grid.RowCount(), 13);
  // Item 1: rows 1 (客数) to 4 (the bands); item 2: rows 5 to 8; item 4: rows 9 to 12.
  EXPECT_EQ(grid.Cells(2, TReturnRateSheets::FindTechRow(&grid, 4, 99)), "1");
  EXPECT_EQ(TReturnRateSheets::FindTechRow(&grid, 1, 99), 1);
  EXPECT_EQ(TReturnRateSheets::FindTechRow(&grid, 2, 3), 8);
  EXPECT_EQ(ObjectInt(grid.Objects(2, 1)), 1);  // a count row is fixed, its empty rate cell too
  EXPECT_EQ(ObjectInt(grid.Objects(3, 1)), 1);
  const int count1 = TReturnRateSheets::FindTechRow(&grid, 1, 99);
  const int count2 = TReturnRateSheets::FindTechRow(&grid, 2, 99);
  EXPECT_EQ(grid.Cells(2, count1), "2");  // slip 8 has no sex code and counts under 両方
  EXPECT_EQ(Pair(grid, 2, TReturnRateSheets::FindTechRow(&grid, 1, 1)), "2|100.0%");
  EXPECT_EQ(grid.Cells(2, count2), "2");
  EXPECT_EQ(Pair(grid, 2, TReturnRateSheets::FindTechRow(&grid, 2, 3)), "1|50.0%");
  EXPECT_EQ(TReturnRateSheets::FindTechRow(&grid, 3, 99), -1);
  EXPECT_EQ(grid.ColWidths(1), 64);
  // With a visit-type filter only the items of that visit type.
  LargeCategoryAnalyzeItemList->GetItem(0)->VisitType = VisitType.get();
  sheets.VisitType = VisitType.get();
  sheets.CountByTechCategory(&grid);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(TReturnRateSheets::FindTechRow(&grid, 2, 99), -1);
  sheets.VisitType = nullptr;
  sheets.SexChoice = 1;  // 女性のみ: slip 1 only
  sheets.BuildTechWorkTables(nullptr);
  sheets.CountByTechCategory(&grid);
  EXPECT_EQ(grid.Cells(2, TReturnRateSheets::FindTechRow(&grid, 1, 99)), "1");
  EXPECT_EQ(Pair(grid, 4, TReturnRateSheets::FindTechRow(&grid, 1, 1)), "0|");
  // A staff member's sheet counts the slips he served: slips 1 and 8 are staff 1's.
  sheets.SexChoice = Sheets().SexChoice;
  const struct {
    const TStaff* Member;
    const char* Count;
  } members[] = {{nullptr, "2"}, {Staff[0].get(), "2"}, {Staff[1].get(), "0"}};
  for (const auto& m : members) {
    sheets.BuildTechWorkTables(m.Member);
    sheets.CountByTechCategory(&grid);
    EXPECT_EQ(grid.Cells(2, TReturnRateSheets::FindTechRow(&grid, 1, 99)), m.Count) << (m.Member ? m.Member->ID() : 0);
  }
}

}  // namespace
}  // namespace vesmar::test
