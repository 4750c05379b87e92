// The last-visit work tables: the rebuild from a fixture of visit-type rows, the update by
// today's slips, and the visit controller's lookups over them.
#include "slips/storage/SlipStorageFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "customers/data/CustomerLookup.h"
#include "customers/data/DModuleLastVisit.h"
#include "customers/data/VesmarCustomerDm.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <vector>

namespace vesmar::test {
namespace {

const TDateTime LastVisitToday = EncodeDate(2026, 3, 10);
const TDateTime LastVisitD1 = EncodeDate(2026, 1, 5);
const TDateTime LastVisitD2 = EncodeDate(2026, 2, 10);
const TDateTime LastVisitD3 = EncodeDate(2026, 3, 1);

struct LastVisitSlipV {
  int ShopID, SlipID, VisitTypeID;
  TDateTime Date;
  int CustomerShopID, CustomerID;
  QVariant StaffID;
  QVariant IsClaim;
};

void LastVisitInsert(TSlipStorageFolder& f, const LastVisitSlipV& r) {
  f.Session().ExecNative(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, Status, \"Date\", "
                                        "CustomerShopID, CustomerID, StaffID, IsClaim, CustomerKey) "
                                        "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, 'stale')"),
                         {r.ShopID, r.SlipID, r.VisitTypeID, r.Date, r.CustomerShopID, r.CustomerID, r.StaffID, r.IsClaim});
}

// Masters and the fixture of visits:
//   10: a plain visit, then a claim as its latest visit          -> no rows
//   11: one slip with two visit types                            -> both rows
//   12: shop 1 earlier, shop 2 later (staff no longer listed)    -> per shop; over all: shop 2
//   13: a visit whose claim flag is blank                        -> counts as a visit
//    0: the shop customer                                        -> never
class LastVisitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Shop1 = f.AddShop(1, QStringLiteral("銀座店"));
    Shop2 = f.AddShop(2, QStringLiteral("新宿店"));
    Cut = f.AddVisitType(1, QStringLiteral("カット"));
    Color = f.AddVisitType(2, QStringLiteral("カラー"));
    Hanako = f.AddStaff(3, QStringLiteral("山田"), QStringLiteral("花子"));
    Jiro = f.AddStaff(4, QStringLiteral("佐藤"), QStringLiteral("次郎"));
    const std::vector<LastVisitSlipV> rows = {
        {1, 1, 1, LastVisitD1, 1, 10, 3, 0},         {1, 2, 1, LastVisitD2, 1, 10, 3, 1},
        {1, 3, 1, LastVisitD2, 1, 11, 3, 0},         {1, 3, 2, LastVisitD2, 1, 11, 4, 0},
        {1, 4, 1, LastVisitD1, 1, 12, 3, 0},         {2, 1, 1, LastVisitD3, 1, 12, 99, 0},
        {1, 6, 1, LastVisitD2, 1, 13, 4, QVariant()}, {1, 5, 1, LastVisitD3, 1, 0, 3, 0},
    };
    for (const auto& r : rows) LastVisitInsert(f, r);
    f.Session().ExecNative(QStringLiteral(
        "INSERT INTO Slip_R (ShopID, SlipID, CustomerKey) VALUES (1, 3, '1-11'), (1, 7, '1-11')"));
    f.Session().ExecNative(QStringLiteral(
        "INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, ApCount, ApSales, \"Date\") VALUES "
        "(1, 3, 0, 1, 3000, ?), (1, 3, 0, 2, 1000, ?), (1, 3, 1, 1, 500, ?), (1, 7, 0, 1, 9999, ?)"),
        {LastVisitD2, LastVisitD2, LastVisitD2, EncodeDate(2025, 3, 9)});
  }
  void TearDown() override { ResetDataModules(); }

  std::unique_ptr<TCustomer> Customer(int id) {
    auto c = TCustomer::New();
    c->SetID(id);
    c->Shop = Shop1;
    c->LastDate = 5;  // "unchanged" marker
    return c;
  }
  // ShopID, SlipID, VisitTypeID, CustomerID and StaffID of a work table, in key order.
  std::vector<std::vector<int>> Rows(const QString& table) {
    std::vector<std::vector<int>> rows;
    for (const auto& r : f.Session().SelectRows(
             QStringLiteral("SELECT ShopID, SlipID, VisitTypeID, CustomerID, StaffID FROM \"%1\" "
                            "ORDER BY ShopID, SlipID, VisitTypeID")
                 .arg(table)))
      rows.push_back({r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt(), r[4].toInt()});
    return rows;
  }
  std::unique_ptr<TVesmarSlip> TodaysSlip(int slipID, int customerID, TStaff* staff, bool claim) {
    auto slip = TVesmarSlip::New();
    slip->SetID(slipID);
    slip->Shop = Shop1;
    slip->SetCustomer(Customer(customerID));
    slip->SetDate(LastVisitToday);
    TVesmarSlipVisitType* cut = slip->VisitTypes()->GetItem(0);
    cut->SetEnabled(true);
    cut->SetStaff(staff);
    cut->IsClaim = claim;
    return slip;
  }

  FixedClock Clock{LastVisitToday + 0.5};
  TSlipStorageFolder f;
  TShop* Shop1 = nullptr;
  TShop* Shop2 = nullptr;
  TVisitType* Cut = nullptr;
  TVisitType* Color = nullptr;
  TStaff* Hanako = nullptr;
  TStaff* Jiro = nullptr;
};

TEST_F(LastVisitTest, RebuildKeepsTheLatestNonClaimVisit) {
  TDModuleLastVisit* m = GetDModuleLastVisit();
  ASSERT_TRUE(m->VisitController()->Ready);
  EXPECT_EQ(Rows(QStringLiteral("~CustomerLastVisit")),
            (std::vector<std::vector<int>>{
                {1, 3, 1, 11, 3}, {1, 3, 2, 11, 4}, {1, 4, 1, 12, 3}, {1, 6, 1, 13, 4}, {2, 1, 1, 12, 99}}));
  EXPECT_EQ(Rows(QStringLiteral("~CustomerLastVisit_All")),
            (std::vector<std::vector<int>>{{1, 3, 1, 11, 3}, {1, 3, 2, 11, 4}, {1, 6, 1, 13, 4}, {2, 1, 1, 12, 99}}));
  // Both tables have the same columns, of the same types.
  const auto shopColumns = f.Session().Columns(QStringLiteral("~CustomerLastVisit"));
  const auto allColumns = f.Session().Columns(QStringLiteral("~CustomerLastVisit_All"));
  ASSERT_EQ(shopColumns.size(), allColumns.size());
  for (size_t i = 0; i < shopColumns.size(); ++i) {
    EXPECT_EQ(allColumns[i].Name, shopColumns[i].Name);
    EXPECT_EQ(allColumns[i].DataType, shopColumns[i].DataType) << shopColumns[i].Name.toStdString();
    EXPECT_EQ(allColumns[i].Size, shopColumns[i].Size) << shopColumns[i].Name.toStdString();
  }
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerKey FROM \"~CustomerLastVisit\" WHERE CustomerID = 12 AND ShopID = 2"))
                .toString(),
            QStringLiteral("1-12"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM \"~CustomerLastVisit_0\"")).toInt(), 6);
  EXPECT_DOUBLE_EQ(
      f.Value(QStringLiteral("SELECT LastDate FROM \"~CustomerLastVisit_1\" WHERE CustomerID = 10")).toDouble(),
      LastVisitD2);
  // Approaches of the last year only.
  const auto ap = f.Session().SelectRows(QStringLiteral(
      "SELECT CustomerKey, ItemType, ApCount, ApSales, LastApDate FROM \"~Customer_Ap\" ORDER BY ItemType"));
  ASSERT_EQ(ap.size(), 2u);
  EXPECT_EQ(ap[0][0].toString(), QStringLiteral("1-11"));
  EXPECT_EQ(ap[0][2].toInt(), 3);
  EXPECT_DOUBLE_EQ(ap[0][3].toDouble(), 4000);
  EXPECT_DOUBLE_EQ(ap[0][4].toDouble(), LastVisitD2);
  EXPECT_EQ(ap[1][2].toInt(), 1);
  EXPECT_EQ(m->TableCustomerLastVisit->TableName(), QStringLiteral("~CustomerLastVisit_All.db"));
}

TEST_F(LastVisitTest, FillLastVisitTakesTheFirstRowInKeyOrder) {
  TCustomerVisitController* c = GetCustomerVisitController();
  c->BeginLookup();
  struct Row {
    const char* Name;
    int CustomerID;
    TVisitType* VisitType;
    TStaff* Staff;
    TDateTime Date;
    TShop* Shop;
  };
  const std::vector<Row> rows = {
      {"two visit types: the lower", 11, nullptr, Hanako, LastVisitD2, Shop1},
      {"the given visit type", 11, Color, Jiro, LastVisitD2, Shop1},
      {"latest at another shop, staff not listed", 12, nullptr, nullptr, LastVisitD3, Shop2},
      {"latest visit a claim: unchanged", 10, nullptr, nullptr, 5, nullptr},
      {"blank claim flag counts as a visit", 13, nullptr, Jiro, LastVisitD2, Shop1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    auto customer = Customer(row.CustomerID);
    c->FillLastVisit(customer.get(), row.VisitType, false);
    EXPECT_EQ(customer->LastVisitStaff, row.Staff);
    EXPECT_DOUBLE_EQ(customer->LastDate, row.Date);
    EXPECT_EQ(customer->LastShop, row.Shop);
  }
  c->Shop = Shop1;
  auto twelve = Customer(12);
  c->FillLastVisit(twelve.get(), nullptr, true);  // its latest visit was at shop 2
  EXPECT_DOUBLE_EQ(twelve->LastDate, 5);
  c->EndLookup();
}

// The fill of a whole search gives each customer what FillLastVisit gives it, in the short
// list (one statement per customer) and in the long one (one walk of the table); the
// customers a search finds carry it, unless [SearchCustomer] EnabledLastVisit is off.
TEST_F(LastVisitTest, EveryCustomerOfASearchCarriesItsLastVisit) {
  TCustomerVisitController* c = GetCustomerVisitController();
  struct Want {
    int CustomerID;
    TStaff* Staff;
    TDateTime Date;
    TShop* Shop;
  };
  const std::vector<Want> wants = {
      {11, Hanako, LastVisitD2, Shop1}, {12, nullptr, LastVisitD3, Shop2}, {10, nullptr, 5, nullptr}, {13, Jiro, LastVisitD2, Shop1}};
  for (int padding : {0, 250}) {
    std::vector<std::unique_ptr<TCustomer>> owned;
    QList<TCustomer*> list;
    for (int i = 0; i < padding; ++i) {
      owned.push_back(Customer(1000 + i));
      list.append(owned.back().get());
    }
    for (const Want& w : wants) {
      owned.push_back(Customer(w.CustomerID));
      list.append(owned.back().get());
    }
    c->FillLastVisits(list);
    for (size_t i = 0; i < wants.size(); ++i) {
      const TCustomer* customer = list[padding + static_cast<int>(i)];
      SCOPED_TRACE(std::to_string(padding) + " more: customer " + std::to_string(wants[i].CustomerID));
      EXPECT_EQ(customer->LastVisitStaff, wants[i].Staff);
      EXPECT_DOUBLE_EQ(customer->LastDate, wants[i].Date);
      EXPECT_EQ(customer->LastShop, wants[i].Shop);
    }
    EXPECT_DOUBLE_EQ(list.first()->LastDate, padding ? 5 : LastVisitD2) << "a customer without visits is unchanged";
  }

  f.Session().ExecNative(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, CustomerKey) VALUES "
                                        "(1, 11, 'A', '1-11'), (1, 12, 'B', '1-12')"));
  for (bool enabled : {true, false}) {
    Environment->SearchCustomer.EnabledLastVisit = enabled;
    TCustomerList found(true);
    ASSERT_EQ(GetDModuleCustomer()->SearchCustomers(
                  {QStringLiteral("SELECT C.* FROM \"Customer.db\" C WHERE C.CustomerID IN (11, 12) ORDER BY C.CustomerID")},
                  &found),
              2);
    EXPECT_DOUBLE_EQ(found.GetItem(0)->LastDate, enabled ? LastVisitD2 : 0) << enabled;
    EXPECT_EQ(found.GetItem(0)->LastVisitStaff, enabled ? Hanako : nullptr) << enabled;
    EXPECT_DOUBLE_EQ(found.GetItem(1)->LastDate, enabled ? LastVisitD3 : 0) << enabled;
  }
  Environment->SearchCustomer.EnabledLastVisit = true;
}

// The first search of a run builds the last-visit tables itself: its customers carry the
// approach notices of those tables as a later search's do (a technique and a goods notice of
// customer 11's slip within the year; the one of a year and a day ago is left out), with a
// handful of customers (one statement each) and with many (the shop's memos read once).
TEST_F(LastVisitTest, TheFirstSearchOfARunCarriesTheApproachNotices) {
  f.Session().ExecNative(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, CustomerKey) VALUES "
                                        "(1, 11, 'A', '1-11')"));
  for (int padding : {0, 70}) {
    // A run begins: no data module yet, and no approach table left by the one before.
    ResetDataModules();
    if (f.Session().TableExists(QStringLiteral("~Customer_Ap")))
      f.Session().ExecNative(QStringLiteral("DROP TABLE ") + f.Session().TableIdent(QStringLiteral("~Customer_Ap")));
    for (int i = 0; i < padding; ++i)
      f.Session().ExecNative(QStringLiteral("INSERT OR IGNORE INTO Customer (ShopID, CustomerID, FamilyName, CustomerKey) "
                                            "VALUES (1, ?, 'P', ?)"),
                             {2000 + i, QStringLiteral("1-%1").arg(2000 + i)});
    for (int search = 0; search < 2; ++search) {
      SCOPED_TRACE(std::to_string(padding) + " more, search " + std::to_string(search));
      TCustomerList found(true);
      ASSERT_EQ(GetDModuleCustomer()->SearchCustomers(
                    {QStringLiteral("SELECT C.* FROM \"Customer.db\" C WHERE C.CustomerID = 11 OR C.CustomerID >= 2000 "
                                    "ORDER BY C.CustomerID")},
                    &found),
                1 + padding);
      QStringList keys;
      const TCustomerNextMemoList* memos = found.GetItem(0)->NextMemos();
      for (int i = 0; i < memos->Count(); ++i) keys << memos->GetItem(i)->SpecialKey;
      EXPECT_EQ(keys, (QStringList{QStringLiteral("APPROACH_0"), QStringLiteral("APPROACH_1")}));
    }
  }
}

TEST_F(LastVisitTest, FillLastVisitTextsKeepsTheLatestVisitPerType) {
  TCustomerVisitController* c = GetCustomerVisitController();
  c->BeginLookup();
  auto eleven = Customer(11);
  c->FillLastVisitTexts(eleven.get());
  EXPECT_EQ(eleven->LastStaffs()->Text(), QStringLiteral("1=山田 花子 2026/2/10\r\n2=佐藤 次郎 2026/2/10\r\n"));
  auto twelve = Customer(12);
  twelve->LastStaffs()->Add(QStringLiteral("old"));
  c->FillLastVisitTexts(twelve.get());
  EXPECT_EQ(twelve->LastStaffs()->Text(), QStringLiteral("1=2026/3/1\r\n"));
  Environment->Slip.ShowElapsedDays = true;
  c->FillLastVisitTexts(twelve.get());
  EXPECT_EQ(twelve->LastStaffs()->Text(), QStringLiteral("1=2026/3/1（9日前）\r\n"));
  c->EndLookup();
}

// The edges of the rebuild: customer 1 is a customer like any other (only 0 is the shop
// customer); an approach on the first day of the year back counts, one the day before not;
// each approach goes to the customer of its own slip; the latest approach date is kept.
TEST_F(LastVisitTest, RebuildOnItsEdges) {
  LastVisitInsert(f, {1, 8, 1, LastVisitD2, 1, 1, 3, 0});
  f.Session().ExecNative(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, CustomerKey) VALUES (1, 8, '1-1'), (1, 9, '1-2')"));
  const TDateTime yearBack = EncodeDate(2025, 3, 10);
  f.Session().ExecNative(
      QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, ApCount, ApSales, \"Date\") VALUES "
                     "(1, 8, 0, 1, 100, ?), (1, 8, 0, 1, 200, ?), (1, 8, 1, 1, 50, ?), (1, 8, 1, 1, 70, ?), "
                     "(1, 9, 0, 5, 777, ?)"),
      {yearBack, yearBack - 1, LastVisitD3, LastVisitD1, LastVisitD2});
  GetDModuleLastVisit();
  for (const char* table : {"~CustomerLastVisit", "~CustomerLastVisit_All"}) {
    const auto rows = Rows(QLatin1String(table));
    EXPECT_EQ(std::count(rows.begin(), rows.end(), std::vector<int>{1, 8, 1, 1, 3}), 1) << table;
  }
  const auto ap = f.Session().SelectRows(QStringLiteral(
      "SELECT CustomerKey, ItemType, ApCount, ApSales, LastApDate FROM \"~Customer_Ap\" "
      "WHERE CustomerKey IN ('1-1', '1-2') ORDER BY CustomerKey, ItemType"));
  ASSERT_EQ(ap.size(), 3u);
  EXPECT_EQ(ap[0][2].toInt(), 1);  // 1-1, techniques: the day a year back, not the day before
  EXPECT_DOUBLE_EQ(ap[0][3].toDouble(), 100);
  EXPECT_DOUBLE_EQ(ap[0][4].toDouble(), yearBack);
  EXPECT_DOUBLE_EQ(ap[1][4].toDouble(), LastVisitD3);  // 1-1, goods: the later of two
  EXPECT_EQ(ap[2][0].toString(), QStringLiteral("1-2"));
  EXPECT_EQ(ap[2][2].toInt(), 5);
}

// A slip of today at 15:00 is today's: written, and over all shops it stands beside the
// customer's other visit of the same day.
TEST_F(LastVisitTest, ASlipAtAnHourOfTodayJoinsThatDaysVisits) {
  TDModuleLastVisit* m = GetDModuleLastVisit();
  auto morning = TodaysSlip(9, 11, Jiro, false);
  EXPECT_EQ(m->UpdateLastVisit(morning.get()), 1);
  auto afternoon = TodaysSlip(10, 11, Hanako, false);
  afternoon->SetDate(LastVisitToday + 0.625);
  EXPECT_EQ(m->UpdateLastVisit(afternoon.get()), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM \"~CustomerLastVisit_All\" WHERE CustomerID = 11 AND "
                                   "SlipID IN (9, 10)"))
                .toInt(),
            2);
}

// Over all shops, today's slip stays out only while the customer has a later visit: another
// customer's, the same number of another customer shop's and the slip's own row count not.
TEST_F(LastVisitTest, WhichLaterVisitKeepsTodaysSlipOutOfAllShops) {
  struct Row {
    const char* Name;
    int ShopID, SlipID, CustomerShopID, CustomerID;
    double DaysAfter;
    bool WantWritten;
  } rows[] = {
      {"the customer in another shop tomorrow", 2, 20, 1, 11, 1, false},
      {"a later slip of the same shop", 1, 23, 1, 11, 2, false},
      {"another shop's slip of the same number, later", 2, 9, 1, 11, 2, false},
      {"the same number of another customer shop, later", 1, 21, 2, 11, 5, true},
      {"another customer of the shop, later", 1, 22, 1, 12, 5, true},
      {"the slip's own row, dated later", 1, 9, 1, 11, 3, true},
  };
  TDModuleLastVisit* m = GetDModuleLastVisit();
  for (const Row& row : rows) {
    f.Session().ExecNative(QStringLiteral("DELETE FROM \"~CustomerLastVisit_All\" WHERE SlipID IN (9, 20, 21, 22, 23)"));
    f.Session().ExecNative(QStringLiteral("INSERT INTO \"~CustomerLastVisit_All\" (ShopID, SlipID, VisitTypeID, \"Date\", "
                                          "CustomerShopID, CustomerID, IsClaim) VALUES (?, ?, 1, ?, ?, ?, 0)"),
                           {row.ShopID, row.SlipID, LastVisitToday + row.DaysAfter, row.CustomerShopID, row.CustomerID});
    auto slip = TodaysSlip(9, 11, Jiro, false);
    m->UpdateLastVisit(slip.get());
    EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM \"~CustomerLastVisit_All\" WHERE ShopID = 1 AND SlipID = 9 "
                                     "AND \"Date\" = ?"),
                      {LastVisitToday})
                  .toInt(),
              row.WantWritten ? 1 : 0)
        << row.Name;
  }
}

TEST_F(LastVisitTest, TodaysSlipUpdatesTheSameRowsAndTheSearchSeesIt) {
  TDModuleLastVisit* m = GetDModuleLastVisit();
  auto slip = TodaysSlip(9, 11, Jiro, false);
  EXPECT_EQ(m->UpdateLastVisit(slip.get()), 1);
  slip->VisitTypes()->GetItem(0)->SetStaff(Hanako);  // edited and saved again
  EXPECT_EQ(m->UpdateLastVisit(slip.get()), 1);
  const auto shopRows = Rows(QStringLiteral("~CustomerLastVisit"));
  EXPECT_EQ(std::count(shopRows.begin(), shopRows.end(), std::vector<int>{1, 9, 1, 11, 3}), 1);
  EXPECT_EQ(shopRows.size(), 6u);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerKey FROM \"~CustomerLastVisit\" WHERE SlipID = 9")).toString(),
            QStringLiteral("1-11"));
  // The status a rebuild copies from the stored visit rows of a settled slip.
  for (const char* table : {"~CustomerLastVisit", "~CustomerLastVisit_All"})
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Status FROM \"%1\" WHERE SlipID = 9").arg(QLatin1String(table)))
                  .toString(),
              QStringLiteral("0"))
        << table;
  // Over all shops the slip replaces the customer's earlier day.
  EXPECT_EQ(Rows(QStringLiteral("~CustomerLastVisit_All")),
            (std::vector<std::vector<int>>{{1, 6, 1, 13, 4}, {1, 9, 1, 11, 3}, {2, 1, 1, 12, 99}}));
  auto customer = Customer(11);
  GetCustomerVisitController()->FillLastVisit(customer.get(), nullptr, false);
  EXPECT_DOUBLE_EQ(customer->LastDate, LastVisitToday);
  EXPECT_EQ(customer->LastVisitStaff, Hanako);

  // A claim today: written to the per-shop table, and over all shops the customer's latest
  // visit is now a claim, as after a rebuild; the visit it replaces was as late as yesterday.
  f.Session().ExecNative(QStringLiteral("UPDATE \"~CustomerLastVisit_All\" SET \"Date\" = ? WHERE CustomerID = 13"),
                         {LastVisitToday - 1});
  auto claim = TodaysSlip(10, 13, Jiro, true);
  EXPECT_EQ(m->UpdateLastVisit(claim.get()), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT IsClaim FROM \"~CustomerLastVisit\" WHERE SlipID = 10")).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM \"~CustomerLastVisit_All\" WHERE CustomerID = 13")).toInt(), 0);
}

TEST_F(LastVisitTest, SlipsThatChangeNothing) {
  TDModuleLastVisit* m = GetDModuleLastVisit();
  const auto before = Rows(QStringLiteral("~CustomerLastVisit"));
  const auto beforeAll = Rows(QStringLiteral("~CustomerLastVisit_All"));
  auto yesterday = TodaysSlip(11, 12, Jiro, false);
  yesterday->SetDate(LastVisitToday - 1);
  EXPECT_EQ(m->UpdateLastVisit(yesterday.get()), 0);
  auto walkIn = TodaysSlip(12, 0, Jiro, false);
  EXPECT_EQ(m->UpdateLastVisit(walkIn.get()), 0);
  auto unmarked = TodaysSlip(13, 12, Jiro, false);
  unmarked->VisitTypes()->GetItem(0)->SetEnabled(false);
  EXPECT_EQ(m->UpdateLastVisit(unmarked.get()), 0);
  EXPECT_EQ(m->UpdateLastVisit(nullptr), 0);
  EXPECT_EQ(Rows(QStringLiteral("~CustomerLastVisit")), before);
  EXPECT_EQ(Rows(QStringLiteral("~CustomerLastVisit_All")), beforeAll);
}

// Every row of the five tables and their column types, as text.
QStringList LastVisitTablesText(TDbSession& s) {
  QStringList text;
  for (const char* table : {"~CustomerLastVisit_0", "~CustomerLastVisit_1", "~CustomerLastVisit",
                            "~CustomerLastVisit_All", "~Customer_Ap"}) {
    const QString name = QString::fromLatin1(table);
    QStringList columns;
    for (const TDbColumnInfo& c : s.Columns(name))
      columns << c.Name + u' ' + c.Declared + (c.PrimaryKeyOrder ? QStringLiteral(" key") : QString());
    text << name + u':' + columns.join(u',');
    for (const auto& index : s.SelectRows(
             QStringLiteral("SELECT name, sql FROM temp.sqlite_master WHERE type = 'index' AND tbl_name = ? AND "
                            "sql IS NOT NULL ORDER BY name"),
             {name}))
      text << QStringLiteral("index ") + index[0].toString() + u' ' + index[1].toString();
    for (const auto& row : s.SelectRows(QStringLiteral("SELECT * FROM temp.\"%1\" ORDER BY 1, 2, 3").arg(name))) {
      QStringList values;
      for (const QVariant& v : row) values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
      text << values.join(u'|');
    }
  }
  return text;
}

// The salon's work folder (Temp) when it is set, else the system's.
QString LastVisitScratchFolder() {
  return Environment && !Environment->TempDir.isEmpty() ? Environment->TempDir : QDir::tempPath();
}

QStringList LastVisitScratchFiles(const QString& folder = LastVisitScratchFolder()) {
  return QDir(folder).entryList({QStringLiteral("Vesmar_LastVisit_*_%1_*").arg(QCoreApplication::applicationPid())},
                                QDir::Files);
}

// Built in the background on a connection of its own, the tables are taken over by the
// module as a build of its own would make them; meanwhile they are in a file of this user
// alone, removed once taken over.
TEST_F(LastVisitTest, ABackgroundBuildGivesTheTablesOfABuildHere) {
  // In the salon's work folder, not the system's.
  TempFolder work;
  const QString savedTemp = Environment->TempDir;
  Environment->TempDir = work.File(QStringLiteral("Temp"));
  StartLastVisitBuildInBackground();
  WaitForLastVisitBuildInBackground();
  EXPECT_TRUE(LastVisitBuildPending());
  EXPECT_FALSE(f.Session().TableExists(QStringLiteral("~CustomerLastVisit")));  // not this connection's yet
  const QStringList files = LastVisitScratchFiles();
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(LastVisitScratchFiles(QDir::tempPath()).isEmpty());
  const QFile::Permissions mode = QFileInfo(QDir(LastVisitScratchFolder()).filePath(files[0])).permissions();
  EXPECT_TRUE(mode & QFile::ReadOwner);
  EXPECT_FALSE(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
  // A visit stored behind the build's back after it ended: in the tables only when the
  // module builds them itself, so its absence shows the build's tables were taken over.
  LastVisitInsert(f, {1, 30, 1, LastVisitD3, 1, 77, 3, 0});
  TDModuleLastVisit* m = GetDModuleLastVisit();
  EXPECT_FALSE(LastVisitBuildPending());
  EXPECT_TRUE(m->VisitController()->Ready);
  EXPECT_TRUE(LastVisitScratchFiles().isEmpty());
  Environment->TempDir = savedTemp;
  EXPECT_EQ(f.Session()
                .SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~CustomerLastVisit\" WHERE CustomerID = 77"))
                .toInt(),
            0);
  f.Session().ExecNative(QStringLiteral("DELETE FROM Slip_V WHERE ShopID = 1 AND SlipID = 30"));
  const QStringList taken = LastVisitTablesText(f.Session());
  ASSERT_EQ(m->BuildCustomerLastVisitData(), 0);
  EXPECT_EQ(taken, LastVisitTablesText(f.Session()));
  // A settled save finds the customer's rows of the all-shops table by index, not by a scan.
  const auto plan = f.Session().SelectRows(
      QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM temp.\"~CustomerLastVisit_All\" WHERE "
                     "CustomerShopID = 1 AND CustomerID = 11"));
  ASSERT_FALSE(plan.empty());
  EXPECT_TRUE(plan.back().back().toString().contains(QLatin1String("USING COVERING INDEX")) ||
              plan.back().back().toString().contains(QLatin1String("USING INDEX")))
      << plan.back().back().toString().toStdString();
  auto customer = Customer(11);
  GetCustomerVisitController()->FillLastVisit(customer.get(), nullptr, false);
  EXPECT_DOUBLE_EQ(customer->LastDate, LastVisitD2);
}

// A settled save of today while the build runs neither waits for it nor builds: its rows
// are written into the tables once they are taken over, whether the build read the slip or
// not (here it had ended before the save).
TEST_F(LastVisitTest, ASettlementDuringTheBackgroundBuildIsInTheTablesTakenOver) {
  StartLastVisitBuildInBackground();
  WaitForLastVisitBuildInBackground();
  auto slip = TodaysSlip(20, 12, Jiro, false);
  TDModuleSlip* slips = GetDModuleSlip();
  ASSERT_EQ(slips->SaveSlip(slip.get(), false), 20) << slips->LastSaveError.toStdString();
  EXPECT_TRUE(LastVisitBuildPending());
  EXPECT_FALSE(f.Session().TableExists(QStringLiteral("~CustomerLastVisit")));
  GetDModuleLastVisit();
  const auto shopRows = Rows(QStringLiteral("~CustomerLastVisit"));
  EXPECT_EQ(std::count(shopRows.begin(), shopRows.end(), std::vector<int>{1, 20, 1, 12, 4}), 1);
  EXPECT_EQ(Rows(QStringLiteral("~CustomerLastVisit_All")),
            (std::vector<std::vector<int>>{{1, 3, 1, 11, 3}, {1, 3, 2, 11, 4}, {1, 6, 1, 13, 4}, {1, 20, 1, 12, 4}}));
  // Once taken over, the next save writes its rows at once.
  auto next = TodaysSlip(21, 13, Hanako, false);
  ASSERT_EQ(slips->SaveSlip(next.get(), false), 21);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT StaffID FROM \"~CustomerLastVisit_All\" WHERE CustomerID = 13")).toInt(), 3);
}

// While a save holds it, the background build reads nothing (a reader would hold back the
// save's commit): its file stays empty however long the hold lasts; once the hold ends it
// builds, and its tables are those of a build here.
TEST_F(LastVisitTest, TheBackgroundBuildStepsAsideWhileASaveHoldsIt) {
  {
    const TLastVisitBuildHold hold;
    StartLastVisitBuildInBackground();
    const QStringList files = LastVisitScratchFiles();
    ASSERT_EQ(files.size(), 1);
    QThread::msleep(400);
    EXPECT_EQ(QFileInfo(QDir(LastVisitScratchFolder()).filePath(files[0])).size(), 0);
  }
  WaitForLastVisitBuildInBackground();
  TDModuleLastVisit* m = GetDModuleLastVisit();
  EXPECT_TRUE(m->VisitController()->Ready);
  const QStringList taken = LastVisitTablesText(f.Session());
  ASSERT_EQ(m->BuildCustomerLastVisitData(), 0);
  EXPECT_EQ(taken, LastVisitTablesText(f.Session()));
}

// Any write of the data file by another connection of the program holds the build as a save
// does (a reservation or a customer saved meanwhile would otherwise wait at its commit for the
// build's reads to end); once the write has ended the build goes on.
TEST_F(LastVisitTest, TheBackgroundBuildStepsAsideWhileAnyWriteOfTheFileIsUnderWay) {
  {
    TDbTransaction write(f.Session());
    f.Session().ExecNative(QStringLiteral("UPDATE Slip_V SET Status = Status WHERE SlipID < 0"));
    StartLastVisitBuildInBackground();
    const QStringList files = LastVisitScratchFiles();
    ASSERT_EQ(files.size(), 1);
    QThread::msleep(400);
    EXPECT_EQ(QFileInfo(QDir(LastVisitScratchFolder()).filePath(files[0])).size(), 0);
    write.Commit();
  }
  WaitForLastVisitBuildInBackground();
  // The build itself made the tables once the write had ended (the module takes them over).
  ASSERT_EQ(LastVisitScratchFiles().size(), 1);
  EXPECT_GT(QFileInfo(QDir(LastVisitScratchFolder()).filePath(LastVisitScratchFiles()[0])).size(), 0);
  TDModuleLastVisit* m = GetDModuleLastVisit();
  EXPECT_TRUE(m->VisitController()->Ready);
  const QStringList taken = LastVisitTablesText(f.Session());
  ASSERT_EQ(m->BuildCustomerLastVisitData(), 0);
  EXPECT_EQ(taken, LastVisitTablesText(f.Session()));
}

// So does a write by another program (another PC's save, here the sqlite3 shell): its commit
// would otherwise wait for the build's reads. Once it has ended the build makes its tables.
TEST_F(LastVisitTest, TheBackgroundBuildStepsAsideWhileAnotherProgramWritesTheFile) {
  if (!HasProgram(QStringLiteral("sqlite3"))) GTEST_SKIP() << "no sqlite3 shell";
  EXPECT_FALSE(f.Session().OtherProgramWrites());
  QProcess shell;
  shell.start(QStringLiteral("sqlite3"), {f.Session().FileName()});
  ASSERT_TRUE(shell.waitForStarted());
  shell.write("BEGIN IMMEDIATE;\nUPDATE Slip_V SET Status = Status WHERE SlipID < 0;\n");
  ASSERT_TRUE(shell.waitForBytesWritten());
  for (int i = 0; i < 500 && !f.Session().OtherProgramWrites(); ++i) QThread::msleep(10);
  ASSERT_TRUE(f.Session().OtherProgramWrites()) << "the shell's write reservation is not seen";
  StartLastVisitBuildInBackground();
  const QStringList files = LastVisitScratchFiles();
  ASSERT_EQ(files.size(), 1);
  QThread::msleep(400);
  EXPECT_EQ(QFileInfo(QDir(LastVisitScratchFolder()).filePath(files[0])).size(), 0);
  shell.write("COMMIT;\n");
  shell.closeWriteChannel();
  ASSERT_TRUE(shell.waitForFinished(30000));
  EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
  EXPECT_FALSE(f.Session().OtherProgramWrites());
  WaitForLastVisitBuildInBackground();
  ASSERT_EQ(LastVisitScratchFiles().size(), 1);
  EXPECT_GT(QFileInfo(QDir(LastVisitScratchFolder()).filePath(LastVisitScratchFiles()[0])).size(), 0);
  TDModuleLastVisit* m = GetDModuleLastVisit();
  EXPECT_TRUE(m->VisitController()->Ready);
  const QStringList taken = LastVisitTablesText(f.Session());
  ASSERT_EQ(m->BuildCustomerLastVisitData(), 0);
  EXPECT_EQ(taken, LastVisitTablesText(f.Session()));
}

// A take-over asked for inside such a write does not wait for the build it holds: the module
// builds by itself, and its tables are those of a build here.
TEST_F(LastVisitTest, ATakeOverInsideAWriteDoesNotWaitForTheBuildItHolds) {
  TDbTransaction write(f.Session());
  f.Session().ExecNative(QStringLiteral("UPDATE Slip_V SET Status = Status WHERE SlipID < 0"));
  StartLastVisitBuildInBackground();
  ASSERT_TRUE(LastVisitBuildPending());
  TDModuleLastVisit* m = GetDModuleLastVisit();
  EXPECT_TRUE(m->VisitController()->Ready);
  EXPECT_FALSE(LastVisitBuildPending());
  write.Commit();
  const QStringList taken = LastVisitTablesText(f.Session());
  ASSERT_EQ(m->BuildCustomerLastVisitData(), 0);
  EXPECT_EQ(taken, LastVisitTablesText(f.Session()));
}

// While the background build is at work (held here by a save), the search at the counter
// does not wait for it: its controller reads the slips themselves, and every fill gives what
// the tables the build then makes give, for every customer of the fixture, visit type and
// shop restriction.
TEST_F(LastVisitTest, DuringTheBackgroundBuildTheSearchReadsTheSameVisitsFromTheSlips) {
  struct Filled {
    TStaff* Staff;
    TDateTime Date;
    TShop* Shop;
    QString Texts;
    bool operator==(const Filled&) const = default;
  };
  // Customer 1 is the first customer number, not the shop customer (0).
  LastVisitInsert(f, {1, 8, 1, LastVisitD2, 1, 1, 3, 0});
  const auto fillAll = [&](TCustomerVisitController* c) {
    std::vector<Filled> out;
    c->BeginLookup();
    for (int id : {0, 1, 10, 11, 12, 13, 99})
      for (TVisitType* type : {static_cast<TVisitType*>(nullptr), Cut, Color})
        for (TShop* shop : {static_cast<TShop*>(nullptr), Shop1, Shop2}) {
          auto customer = Customer(id);
          c->Shop = shop ? shop : Shop1;
          c->FillLastVisit(customer.get(), type, shop != nullptr);
          c->FillLastVisitTexts(customer.get());
          out.push_back({customer->LastVisitStaff, customer->LastDate, customer->LastShop,
                         customer->LastStaffs()->Text()});
        }
    c->EndLookup();
    return out;
  };
  std::vector<Filled> fromSlips;
  {
    const TLastVisitBuildHold hold;
    StartLastVisitBuildInBackground();
    ASSERT_TRUE(LastVisitBuildRunning());
    TCustomerVisitController* c = GetCustomerVisitController();
    ASSERT_TRUE(c->FromSlips) << "the search would wait for the build";
    fromSlips = fillAll(c);
  }
  WaitForLastVisitBuildInBackground();
  TCustomerVisitController* tables = GetCustomerVisitController();
  ASSERT_FALSE(tables->FromSlips);
  const std::vector<Filled> fromTables = fillAll(tables);
  ASSERT_EQ(fromSlips.size(), fromTables.size());
  for (size_t i = 0; i < fromSlips.size(); ++i) {
    EXPECT_EQ(fromSlips[i].Staff, fromTables[i].Staff) << i;
    EXPECT_DOUBLE_EQ(fromSlips[i].Date, fromTables[i].Date) << i;
    EXPECT_EQ(fromSlips[i].Shop, fromTables[i].Shop) << i;
    EXPECT_EQ(fromSlips[i].Texts, fromTables[i].Texts) << i;
  }
  // The fixture shows something: customers found and not found; customer 1 found (the
  // entries of one customer are 3 types × 3 shops, customer 1's first is the ninth).
  EXPECT_DOUBLE_EQ(fromSlips[9].Date, LastVisitD2);
  EXPECT_TRUE(std::any_of(fromSlips.begin(), fromSlips.end(), [](const Filled& f) { return f.Date > 30; }));
  EXPECT_TRUE(std::any_of(fromSlips.begin(), fromSlips.end(), [](const Filled& f) { return f.Date == 5; }));
}

TEST_F(LastVisitTest, FailedRebuildLeavesEveryCustomerUnchanged) {
  f.Session().ExecNative(QStringLiteral("DROP TABLE Slip_V"));
  f.Session().SchemaChanged();
  TDModuleLastVisit* m = GetDModuleLastVisit();
  TCustomerVisitController* c = m->VisitController();
  EXPECT_FALSE(c->Ready);
  EXPECT_EQ(m->BuildCustomerLastVisitData(), -1);
  c->BeginLookup();
  auto customer = Customer(11);
  customer->LastStaffs()->Add(QStringLiteral("kept"));
  c->FillLastVisit(customer.get(), nullptr, false);
  c->FillLastVisitTexts(customer.get());
  c->EndLookup();
  EXPECT_DOUBLE_EQ(customer->LastDate, 5);
  EXPECT_EQ(customer->LastStaffs()->Text(), QStringLiteral("kept\r\n"));
}

// A new salon: the work tables are built from an empty Slip_V, and the first settlement of
// the day still reaches them (the key column was once made a number column then, and every
// update of the day failed).
TEST(LastVisitNewSalon, TheFirstSettlementReachesTablesBuiltFromNoVisits) {
  FixedClock clock{LastVisitToday + 0.5};
  TSlipStorageFolder f;
  TShop* shop = f.AddShop(1, QStringLiteral("銀座店"));
  f.AddVisitType(1, QStringLiteral("カット"));
  TStaff* staff = f.AddStaff(3, QStringLiteral("山田"), QStringLiteral("花子"));
  TDModuleLastVisit* m = GetDModuleLastVisit();
  ASSERT_EQ(m->BuildCustomerLastVisitData(), 0);
  auto slip = TVesmarSlip::New();
  slip->SetID(1);
  slip->Shop = shop;
  auto customer = TCustomer::New();
  customer->SetID(25);
  customer->Shop = shop;
  slip->SetCustomer(std::move(customer));
  slip->SetDate(LastVisitToday);
  slip->VisitTypes()->GetItem(0)->SetEnabled(true);
  slip->VisitTypes()->GetItem(0)->SetStaff(staff);
  EXPECT_EQ(m->UpdateLastVisit(slip.get()), 1);
  for (const char* table : {"~CustomerLastVisit", "~CustomerLastVisit_All"})
    EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerKey FROM \"%1\" WHERE SlipID = 1").arg(QLatin1String(table)))
                  .toString(),
              QStringLiteral("1-25"))
        << table;
  ResetDataModules();
}

}  // namespace
}  // namespace vesmar::test
