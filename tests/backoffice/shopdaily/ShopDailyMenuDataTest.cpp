// The totals of the technique and retail tables over a real data folder: lines of two visit
// types, a menu and an item deleted from the master, two staff members, set menus on two
// shops' slips of one number.
#include "backoffice/shopdaily/ShopDailyMenuData.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

TDateTime Day(int day) { return EncodeDate(2024, 4, day); }
Currency Yen(long long v) { return Currency(v); }

class ShopDailyMenus : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_T.db", "Slip_I.db", "Menu_T.db", "Menu_I.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    Exec(QStringLiteral("DELETE FROM Menu_T"));
    Exec(QStringLiteral("DELETE FROM Menu_I"));
    // Menus 1, 2 of category 10, 3 of category 11; menu 9 was deleted. Items 1 (cost 400)
    // and 2 (cost 100) of category 20; item 9 was deleted.
    for (auto [id, category] : {std::pair{1, 10}, {2, 10}, {3, 11}})
      Exec(QStringLiteral("INSERT INTO Menu_T (TechID, CategoryID) VALUES (?, ?)"), {id, category});
    for (auto [id, cost] : {std::pair{1, 400}, {2, 100}})
      Exec(QStringLiteral("INSERT INTO Menu_I (ItemID, CategoryID, Cost) VALUES (?, 20, ?)"), {id, cost});
    int no = 0;
    const auto tech = [&](int shop, int slip, TDateTime date, int vt, int menu, int staff, long long sales,
                          QVariant set = {}) {
      Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", VisitTypeID, TechID, StaffID, "
                          "SalesWithoutTax, SetMenuID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {shop, slip, ++no, date, vt, menu, staff, sales, set});
    };
    const auto item = [&](int shop, int slip, TDateTime date, int vt, int id, int staff, int count, long long sales) {
      Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, \"Date\", VisitTypeID, ItemID, StaffID, "
                          "\"Count\", SalesWithoutTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {shop, slip, ++no, date, vt, id, staff, count, sales});
    };
    tech(1, 1, Day(1), 1, 1, 5, 3000, 7);
    tech(1, 1, Day(1), 1, 1, 5, 3000, 7);  // the same menu twice on one slip
    tech(1, 2, Day(1), 1, 3, 6, 2000, 7);
    tech(1, 2, Day(1), 1, 9, 6, 1000);     // menu gone
    tech(1, 3, Day(2), 2, 2, 5, 0);        // zero sales still count
    tech(2, 1, Day(1), 1, 2, 5, 4000, 7);  // shop 2, slip number 1 again
    tech(1, 4, Day(9), 1, 1, 5, 9999, 7);  // after the range
    item(1, 1, Day(1), 1, 1, 5, 3, 3000);
    item(1, 2, Day(1), 1, 2, 6, 1, 500);
    item(1, 2, Day(1), 1, 9, 6, 2, 800);   // item gone
  }
  void TearDown() override {
    CloseInstallationSettings();
  }
  void Exec(const QString& sql, const QVariantList& values = {}) {
    TDbSession::ForFolder(Environment->DatabaseDir)->ExecNative(sql, values);
  }
  static TShopDailyRange Range(int shop) {
    TShopDailyRange r;
    r.StartShopID = shop;
    r.EndShopID = shop ? shop : 9999;
    r.StartDate = Day(1);
    r.EndDate = Day(2);
    return r;
  }
  static std::string Text(const TMenuGroupTotals& totals) {
    std::string s;
    for (const TMenuGroupTotal& t : totals)
      s += std::to_string(t.ID) + ":" + std::to_string(t.Count) + "/" + CurrToStr(t.Sales).toStdString() + "/" +
           CurrToStr(t.Cost).toStdString() + " ";
    return s;
  }

  TempFolder Folder;
};

TEST_F(ShopDailyMenus, TotalsByVisitTypeCategoryMenuAndSetMenu) {
  struct Row {
    const char* name;
    TMenuGroupTotals got;
    const char* want;
  };
  const Row rows[] = {
      // the deleted menu and item count here
      {"technique by visit type", ComputeVisitTypeTotals(Range(1), TMenuKind::Tech, 0), "1:4/9000/0 2:1/0/0 "},
      {"retail by visit type", ComputeVisitTypeTotals(Range(1), TMenuKind::Item, 0), "1:6/4300/1300 "},
      // the menu table's own sums: a technique has no cost, an item its count times its cost
      {"technique by visit type and menu", SumByVisitType(ComputeVisitTypeMenuTotals(Range(1), TMenuKind::Tech, 0)),
       "1:4/9000/0 2:1/0/0 "},
      {"retail by visit type and item", SumByVisitType(ComputeVisitTypeMenuTotals(Range(1), TMenuKind::Item, 0)),
       "1:6/4300/1300 "},
      // but in no category
      {"technique by category", ComputeCategoryTotals(Range(1), TMenuKind::Tech, 0), "10:3/6000/0 11:1/2000/0 "},
      {"retail by category: 3 x 400 + 1 x 100", ComputeCategoryTotals(Range(1), TMenuKind::Item, 0),
       "20:4/3500/1300 "},
      {"technique by menu", ComputeMenuTotals(Range(1), TMenuKind::Tech, 0), "1:2/6000/0 2:1/0/0 3:1/2000/0 9:1/1000/0 "},
      {"retail by item", ComputeMenuTotals(Range(1), TMenuKind::Item, 0), "1:3/3000/0 2:1/500/0 9:2/800/0 "},
      // distinct slips: slip 1 of shops 1 and 2 are two
      {"set menus of all shops", ComputeSetMenuTotals(Range(0), 0), "0:2/1000/0 7:3/12000/0 "},
      {"set menus of shop 1", ComputeSetMenuTotals(Range(1), 0), "0:2/1000/0 7:2/8000/0 "},
      {"staff 5: technique by category", ComputeCategoryTotals(Range(1), TMenuKind::Tech, 5), "10:3/6000/0 "},
      {"staff 6: retail by visit type", ComputeVisitTypeTotals(Range(1), TMenuKind::Item, 6), "1:3/1300/100 "},
      {"staff 6: set menus", ComputeSetMenuTotals(Range(1), 6), "0:1/1000/0 7:1/2000/0 "},
      {"staff 5: items", ComputeMenuTotals(Range(1), TMenuKind::Item, 5), "1:3/3000/0 "},
  };
  for (const Row& row : rows) EXPECT_EQ(Text(row.got), row.want) << row.name;
  const TMenuGroupTotals totals = ComputeCategoryTotals(Range(1), TMenuKind::Tech, 0);
  ASSERT_NE(FindGroupTotal(totals, 11), nullptr);
  EXPECT_EQ(FOUND(FindGroupTotal(totals, 11))->Sales, Yen(2000));
  EXPECT_EQ(FindGroupTotal(totals, 12), nullptr);

  // The staff filter holds for the lowest staff ID too.
  Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", VisitTypeID, TechID, StaffID, SalesWithoutTax) "
                      "VALUES (1, 9, 1, ?, 2, 3, 1, 700)"),
       {Day(2)});
  EXPECT_EQ(Text(ComputeVisitTypeTotals(Range(1), TMenuKind::Tech, 1)), "2:1/700/0 ");
}

// A menu of the master without a category is known and sums in category 0; a deleted menu of
// the same visit type stays out of every category.
TEST_F(ShopDailyMenus, AMenuWithoutACategoryIsNotADeletedOne) {
  Exec(QStringLiteral("INSERT INTO Menu_T (TechID) VALUES (4)"));
  Exec(QStringLiteral("INSERT INTO Menu_I (ItemID, Cost) VALUES (4, 50)"));
  Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", VisitTypeID, TechID, StaffID, SalesWithoutTax) "
                      "VALUES (1, 5, 20, ?, 1, 4, 5, 500)"),
       {Day(2)});
  Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, \"Date\", VisitTypeID, ItemID, StaffID, \"Count\", "
                      "SalesWithoutTax) VALUES (1, 5, 21, ?, 1, 4, 5, 1, 300)"),
       {Day(2)});
  EXPECT_EQ(Text(ComputeCategoryTotals(Range(1), TMenuKind::Tech, 0)), "0:1/500/0 10:3/6000/0 11:1/2000/0 ");
  EXPECT_EQ(Text(ComputeCategoryTotals(Range(1), TMenuKind::Item, 0)), "0:1/300/50 20:4/3500/1300 ");
}

}  // namespace
}  // namespace vesmar::test
