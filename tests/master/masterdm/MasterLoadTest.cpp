// The start-up load of the master data module on a real data folder: the current shop,
// defaults of null columns, sort orders, staff links, visit types and the per-shop menus.
#include "MasterFolder.h"

#include "core/model/ShopDailyClasses.h"
#include "platform/db/DbError.h"

#include <vector>

namespace vesmar::test {
namespace {

void AddShops(const TMasterFolder& f) {
  f.Exec(
      QStringLiteral("INSERT INTO Shop (ShopID, ShopName, SortIndex, Status) VALUES "
                     "(1, '本店', 5, 0), (2, '駅前店', NULL, 0), (3, '北口店', -3, 1)"));
}

void AddVisitTypes(const TMasterFolder& f) {
  f.Exec(
      QStringLiteral("INSERT INTO V_Type (VisitTypeID, Caption, Status, SortIndex) VALUES "
                     "(1, 'ヘア', 0, 1), (2, 'ネイル', 0, 1), (3, 'エステ', 1, 0)"));
}

TEST(MasterLoad, LoadsOnceAndChoosesTheCurrentShop) {
  struct Row {
    const char* Name;
    bool FrontDesk;
    int ShopID;
    int Expected;  // the shop's ID, 0 the head office, -1 none
  } rows[] = {
      {"front desk, own shop", true, 2, 2},
      {"front desk, shop missing", true, 9, -1},
      {"head office PC", false, 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TMasterFolder f(IniText(row.FrontDesk, row.ShopID));
    AddShops(f);
    AddVisitTypes(f);
    f.Exec(
        QStringLiteral("INSERT INTO Menu_T (TechID, Caption, Price, Status) VALUES (1, 'カット', 4000, 0)"));
    TDModuleMaster* m = f.Master();
    ASSERT_TRUE(m->Loaded());
    ASSERT_EQ(ShopList->Count(), 3);
    // A second call neither makes nor loads anything: a shop added now stays unseen.
    f.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (4, '新店')"));
    EXPECT_EQ(GetDModuleMaster(), m);
    EXPECT_EQ(ShopList->Count(), 3);

    if (row.Expected < 0) {
      EXPECT_EQ(CurrentShop, nullptr);
      // Without a current shop the shop's own menu list is never applied.
      EXPECT_TRUE(FOUND(TechMenuList->FindByID(1))->GetEnabled());
    } else if (row.Expected == 0) {
      ASSERT_EQ(CurrentShop, Company->HeadShop());
      EXPECT_EQ(ShopList->FindByID(CurrentShop->ID()), nullptr);
      EXPECT_EQ(CurrentShop->GetCaption(), QStringLiteral("本部"));
      EXPECT_EQ(CurrentShop->TechMenus, TechMenuList);
    } else {
      ASSERT_NE(CurrentShop, nullptr);
      EXPECT_EQ(CurrentShop->ID(), row.Expected);
      EXPECT_EQ(CurrentShop->ItemMenus, ItemMenuList);
      EXPECT_EQ(TodayShopData()->Shop, CurrentShop);
    }
    EXPECT_EQ(Company->ID(), 7);
    EXPECT_EQ(Company->GetCaption(), QStringLiteral("ヴェスマー美容室"));
  }
}

TEST(MasterLoad, AMissingTableEndsTheLoadAndTheModuleStaysWithWhatItLoaded) {
  TMasterFolder f(IniText(false, 1));
  AddShops(f);
  AddVisitTypes(f);
  f.Exec(QStringLiteral("INSERT INTO Staff (StaffID, FamilyName) VALUES (1, '山田')"));
  f.Exec(QStringLiteral("DROP TABLE Rank"));
  EXPECT_THROW(GetDModuleMaster(), EDatabaseError);
  TDModuleMaster* m = GetDModuleMaster();  // made all the same, and not loaded again
  ASSERT_NE(m, nullptr);
  EXPECT_FALSE(m->Loaded());
  EXPECT_EQ(ShopList->Count(), 3);
  EXPECT_EQ(VisitTypeList->Count(), 3);
  EXPECT_EQ(AllStaffList->Count(), 0);  // the steps after the ranks never ran
}

TEST(MasterLoad, NullsLoadAsDefaultsAndSortIndexZeroGivesIDOrder) {
  TMasterFolder f(IniText(false, 1));
  AddShops(f);
  AddVisitTypes(f);
  f.Exec(QStringLiteral(
      "INSERT INTO Location (LocationID, Category, Caption, Status) VALUES (4, 0, '駅前', 0)"));
  f.Exec(
      QStringLiteral("UPDATE Shop SET LocationID = 4, FloorSpace = 52.5, Parking = 3, CutChairs = 6, "
                     "ShampooChairs = 2, SalesWeightNormal = 1.5, SalesWeightHoliday = 3, EnabledCredit = 0, "
                     "EnabledPrepaid = 1, PrimaryVisitTypeID = 2 WHERE ShopID = 1"));
  f.Exec(QStringLiteral("UPDATE Shop SET LocationID = 99 WHERE ShopID = 2"));
  f.Master();

  TShop* a = ShopList->FindByID(1);
  ASSERT_NE(a, nullptr);
  TShop* b = ShopList->FindByID(2);
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->Location, LocationList->FindByID(4));
  EXPECT_DOUBLE_EQ(a->FloorSpace, 52.5);
  EXPECT_EQ(a->Parking, 3);
  EXPECT_FALSE(a->EnabledCredit);
  EXPECT_TRUE(a->EnabledPrepaid);
  EXPECT_EQ(a->PrimaryVisitTypeID, 2);
  EXPECT_DOUBLE_EQ(a->SalesWeightHoliday, 3.0);
  // Null columns: the record's defaults, an unknown location none.
  EXPECT_EQ(b->Location, nullptr);
  EXPECT_DOUBLE_EQ(b->FloorSpace, -1.0);
  EXPECT_EQ(b->Parking, -1);
  EXPECT_EQ(b->CutChairs, -1);
  EXPECT_EQ(b->ShampooChairs, -1);
  EXPECT_DOUBLE_EQ(b->SalesWeightNormal, 1.0);
  EXPECT_DOUBLE_EQ(b->SalesWeightHoliday, 2.0);
  EXPECT_TRUE(b->EnabledCredit);
  EXPECT_FALSE(b->EnabledPrepaid);
  EXPECT_EQ(b->PrimaryVisitTypeID, -1);
  EXPECT_FALSE(FOUND(ShopList->FindByID(3))->GetEnabled());

  // Sort index null or 0 or below gives the ID: 2 (null), 3 (-3), then 1 (5).
  ASSERT_EQ(ShopList->Count(), 3);
  EXPECT_EQ(ShopList->GetItem(0)->ID(), 2);
  EXPECT_EQ(ShopList->GetItem(1)->ID(), 3);
  EXPECT_EQ(ShopList->GetItem(2)->ID(), 1);
  EXPECT_EQ(FOUND(ShopList->FindByID(3))->SortIndex(), 3);
  // Visit types keep their stored sort index (no ID fallback); equal ones keep ID order.
  ASSERT_EQ(VisitTypeList->Count(), 3);
  EXPECT_EQ(VisitTypeList->GetItem(0)->ID(), 3);
  EXPECT_EQ(VisitTypeList->GetItem(1)->ID(), 1);
  EXPECT_EQ(VisitTypeList->GetItem(2)->ID(), 2);
  EXPECT_FALSE(FOUND(VisitTypeList->FindByID(3))->GetEnabled());
  EXPECT_FALSE(Company->SingleVisitType);
}

TEST(MasterLoad, SingleVisitTypeCountsDisabledRows) {
  struct Row {
    const char* Name;
    const char* Rows;
    bool Expected;
  } rows[] = {
      {"one disabled row", "(1, 'ヘア', 1, 0)", true},
      {"one enabled, one disabled", "(1, 'ヘア', 0, 0), (2, 'ネイル', 1, 0)", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TMasterFolder f(IniText(false, 1));
    f.Exec(QStringLiteral("INSERT INTO V_Type (VisitTypeID, Caption, Status, SortIndex) VALUES ") +
           QString::fromUtf8(row.Rows));
    f.Master();
    EXPECT_EQ(Company->SingleVisitType, row.Expected);
  }
}

TEST(MasterLoad, ShopExtraAndShopVisitTypes) {
  TMasterFolder f(IniText(true, 1));
  AddShops(f);
  AddVisitTypes(f);
  f.Exec(QStringLiteral("INSERT INTO Shop_Ex (ShopID, HolidayDefs, MON_Open, MON_Close) VALUES "
                        "(1, ?, ?, ?), (2, NULL, NULL, NULL)"),
         {QStringLiteral(",,,,2,,定休日\r\n,,0,15,,,棚卸\r\n"), 10.0 / 24, 19.5 / 24});
  // Shop 1 offers nail only; shop 2 has no rows and so offers nothing.
  f.Exec(QStringLiteral("INSERT INTO Shop_V (ShopID, VisitTypeID) VALUES (1, 2), (3, 1), (3, 9)"));
  f.Master();
  TShop* one = ShopList->FindByID(1);
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->Holidays()->Count(), 2);
  EXPECT_EQ(one->Holidays()->GetItem(1)->Day, 15);
  EXPECT_DOUBLE_EQ(one->OpenTerms()->GetByDayOfWeek(2)->OpenTime, 10.0 / 24);
  EXPECT_DOUBLE_EQ(one->OpenTerms()->GetByDayOfWeek(2)->CloseTime, 19.5 / 24);
  EXPECT_EQ(FOUND(ShopList->FindByID(2))->Holidays()->Count(), 0);
  ASSERT_EQ(ShopVisitTypeList->Count(), 1);
  EXPECT_EQ(ShopVisitTypeList->GetItem(0)->ID(), 2);
  EXPECT_EQ(one->VisitTypes()->Count(), 1);
  EXPECT_EQ(FOUND(ShopList->FindByID(3))->VisitTypes()->Count(), 1);  // the unknown visit type 9 is ignored
  EXPECT_EQ(FOUND(ShopList->FindByID(2))->VisitTypes()->Count(), 0);
}

TEST(MasterLoad, MissingShopVTableMeansEveryVisitTypeEverywhere) {
  TMasterFolder f(IniText(true, 2));
  AddShops(f);
  AddVisitTypes(f);
  f.Exec(QStringLiteral("DROP TABLE Shop_V"));
  f.Exec(QStringLiteral("DROP TABLE Shop_Ex"));
  f.Master();
  EXPECT_EQ(ShopVisitTypeList->Count(), 3);
  EXPECT_EQ(FOUND(ShopList->FindByID(1))->VisitTypes()->Count(), 3);
  EXPECT_EQ(CurrentShop->VisitTypes()->Count(), 3);
  EXPECT_EQ(CurrentShop->Holidays()->Count(), 0);
}

TEST(MasterLoad, StaffWithRanksLinksAndPrimaryVisitTypes) {
  TMasterFolder f(IniText(true, 1));
  AddShops(f);
  AddVisitTypes(f);
  f.Exec(QStringLiteral("INSERT INTO Shop_V (ShopID, VisitTypeID) VALUES (1, 1)"));
  f.Exec(
      QStringLiteral("INSERT INTO Rank (RankID, Caption, Category, SortIndex) VALUES "
                     "(1, 'トップ', 3, 2), (2, 'ジュニア', 1, 0)"));
  // 10: enabled, shop 1, primary 2 (not a visit type of the current shop): its first
  // Staff_V row becomes primary. 11: disabled, shop 1, shown also in shop 2.
  // 12: enabled, no shop, unknown rank, shown in shop 2. 13: enabled, shop 2.
  f.Exec(
      QStringLiteral("INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName, Rank, SortIndex, "
                     "PrimaryVisitTypeID) "
                     "VALUES (10, 1, 0, '山田', '花子', 2, 0, 2), (11, 1, 1, '佐藤', '一郎', 1, 1, NULL), "
                     "(12, NULL, 0, '鈴木', '次郎', 7, 1, NULL), (13, 2, 0, '高橋', '三郎', 1, 1, 1)"));
  f.Exec(
      QStringLiteral("INSERT INTO Staff_V (StaffID, VisitTypeID) VALUES (10, 2), (10, 1), (11, 1), (99, 1), "
                     "(13, 8)"));
  f.Exec(QStringLiteral("INSERT INTO Staff_Shop (StaffID, ShopID) VALUES (11, 2), (12, 2), (12, 5)"));
  f.Exec(QStringLiteral("INSERT INTO Staff_Manager (StaffID, ShopID) VALUES (13, 2)"));
  f.Master();

  ASSERT_EQ(RankList->Count(), 2);
  EXPECT_EQ(RankList->GetItem(0)->ID(), 1);  // sort index 2 vs 0 -> ID 2
  EXPECT_EQ(FOUND(RankList->FindByID(1))->Tag, 3);
  ASSERT_EQ(AllStaffList->Count(), 4);
  EXPECT_EQ(AllStaffList->GetItem(0)->ID(), 10);  // table order
  ASSERT_EQ(ActiveStaffList->Count(), 3);
  // Staff order: sort index (10 -> its ID), then rank (none last), then ID.
  EXPECT_EQ(ActiveStaffList->GetItem(0)->ID(), 13);
  EXPECT_EQ(ActiveStaffList->GetItem(1)->ID(), 12);
  EXPECT_EQ(ActiveStaffList->GetItem(2)->ID(), 10);

  TStaff* hanako = AllStaffList->FindByID(10);
  ASSERT_NE(hanako, nullptr);
  EXPECT_EQ(hanako->PrimaryVisitType, VisitTypeList->FindByID(1));  // first Staff_V row in key order
  EXPECT_EQ(hanako->VisitTypes()->Count(), 2);
  EXPECT_EQ(hanako->Rank, RankList->FindByID(2));
  EXPECT_EQ(FOUND(AllStaffList->FindByID(13))->PrimaryVisitType, VisitTypeList->FindByID(1));
  EXPECT_EQ(FOUND(AllStaffList->FindByID(12))->Rank, nullptr);

  TShop* one = ShopList->FindByID(1);
  ASSERT_NE(one, nullptr);
  TShop* two = ShopList->FindByID(2);
  ASSERT_NE(two, nullptr);
  TStaff* ichiro = AllStaffList->FindByID(11);
  ASSERT_NE(ichiro, nullptr);
  EXPECT_EQ(one->StaffList()->Count(), 2);
  EXPECT_EQ(one->ActiveStaffList()->Count(), 1);  // the disabled member is not active there
  // The disabled member shown in shop 2 has the shop but is not its active staff.
  EXPECT_EQ(ichiro->WorkShops()->Count(), 1);
  EXPECT_EQ(two->ActiveStaffList()->FindByID(11), nullptr);
  EXPECT_NE(two->ActiveStaffList()->FindByID(12), nullptr);
  EXPECT_EQ(FOUND(AllStaffList->FindByID(12))->WorkShops()->Count(), 1);  // shop 5 does not exist
  EXPECT_EQ(FOUND(AllStaffList->FindByID(13))->ManagedShops()->GetItem(0), two);
  EXPECT_EQ(FOUND(two->ActiveStaffList()->FindByID(12))->ManagedShops()->Count(), 0);
  // The head office sees every member.
  EXPECT_EQ(Company->HeadShop()->StaffList()->Count(), 4);
  EXPECT_EQ(Company->HeadShop()->ActiveStaffList()->Count(), 3);
}

// Loads the masters of a folder with four staff members and gives the IDs of the shop's
// staff list. 10: enabled, shop 1. 11: disabled, shop 1, shown in shop 2. 12: enabled, no
// shop, shown in shop 2, no rank. 13: enabled, shop 2, ranked.
QList<int> ShopStaffAfterLoad(bool frontDesk, int shopID) {
  TMasterFolder f(IniText(frontDesk, shopID));
  AddShops(f);
  AddVisitTypes(f);
  f.Exec(QStringLiteral("INSERT INTO Rank (RankID, Caption, Category, SortIndex) VALUES (1, 'トップ', 3, 2)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName, Rank, SortIndex) VALUES "
      "(10, 1, 0, '山田', '花子', NULL, 0), (11, 1, 1, '佐藤', '一郎', 1, 1), "
      "(12, NULL, 0, '鈴木', '次郎', NULL, 1), (13, 2, 0, '高橋', '三郎', 1, 1)"));
  f.Exec(QStringLiteral("INSERT INTO Staff_Shop (StaffID, ShopID) VALUES (11, 2), (12, 2)"));
  f.Master()->LoadAllMasters();  // a second load refills the list, never adds to it
  QList<int> ids;
  for (TStaff* staff : *ShopStaffList) {
    ids << staff->ID();
    EXPECT_EQ(staff, AllStaffList->FindByID(staff->ID())) << "the master record itself, not a copy";
  }
  return ids;
}

// The shop's staff list is what the counter offers (the pay dialog's register staff, the
// reservation settings and book, the reservation dialog's taker): the active members of the
// PC's shop, home or shown there, in staff order; the head office gets every active member.
TEST(MasterLoad, TheShopStaffListHoldsTheActiveStaffOfThePCsShop) {
  EXPECT_EQ(ShopStaffAfterLoad(true, 1), QList<int>({10})) << "shop 1: its enabled member only";
  EXPECT_EQ(ShopStaffAfterLoad(true, 2), QList<int>({13, 12})) << "shop 2: its own member and the one shown there";
  EXPECT_EQ(ShopStaffAfterLoad(false, 1), QList<int>({13, 12, 10})) << "head office: every active member";
  EXPECT_EQ(ShopStaffAfterLoad(true, 9), QList<int>()) << "a shop the table does not hold";
}

TEST(MasterLoad, CategoriesAndClaimKinds) {
  TMasterFolder f(IniText(false, 1));
  AddVisitTypes(f);
  f.Exec(
      QStringLiteral("INSERT INTO Cate_LT (LargeCategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
                     "(1, 1, 'カット', 0, 0), (2, 1, 'カラー', 1, 0), (3, 9, 'その他', 0, 0)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Cate_T (CategoryID, VisitTypeID, LargeCategoryID, Caption, Status, SortIndex) "
      "VALUES (1, 1, 1, 'カット', 0, 2), (2, 1, 2, 'カラー', 0, 1), (3, 2, NULL, 'ネイル', 1, 0)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Cate_I (CategoryID, VisitTypeID, LargeCategoryID, Caption, Status, SortIndex) "
      "VALUES (1, 1, 1, 'シャンプー', 0, 0)"));
  f.Exec(
      QStringLiteral("INSERT INTO Claim (ClaimID, Caption, CategoryID, Status) VALUES "
                     "(1, '仕上がり', 1, 0), (2, '待ち時間', 1, 1), (3, '色', 2, 0)"));
  f.Exec(
      QStringLiteral("INSERT INTO Menu_T (TechID, Caption, CategoryID, Status) VALUES "
                     "(1, 'カット', 1, 0), (2, '旧カット', 1, 1)"));
  f.Master();
  ASSERT_EQ(TechLargeCategoryList->Count(), 2);  // the disabled one is not loaded
  EXPECT_EQ(FOUND(TechLargeCategoryList->FindByID(3))->VisitType, nullptr);
  TVesmarCategory* cut = TechCategoryList->FindByID(1);
  ASSERT_NE(cut, nullptr);
  TVesmarCategory* color = TechCategoryList->FindByID(2);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(cut->LargeCategory, TechLargeCategoryList->FindByID(1));
  EXPECT_EQ(color->LargeCategory, nullptr);  // its large category is disabled
  EXPECT_EQ(TechCategoryList->GetItem(0), color);
  EXPECT_FALSE(FOUND(TechCategoryList->FindByID(3))->GetEnabled());
  EXPECT_EQ(FOUND(ItemCategoryList->FindByID(1))->ItemType, 1);
  EXPECT_EQ(ItemLargeCategoryList->Count(), 0);
  EXPECT_EQ(FOUND(ItemCategoryList->FindByID(1))->LargeCategory, nullptr);
  ASSERT_EQ(ClaimList->Count(), 2);
  EXPECT_EQ(cut->Claims()->Count(), 1);  // the disabled claim kind is nowhere
  EXPECT_EQ(cut->Menus()->Count(), 2);
  // Every visit type collected its categories and their disabled menus.
  TVisitType* hair = VisitTypeList->FindByID(1);
  ASSERT_NE(hair, nullptr);
  EXPECT_EQ(hair->TechCategories()->Count(), 2);
  EXPECT_EQ(hair->ItemCategories()->Count(), 1);
  ASSERT_EQ(hair->DisabledTechMenus()->Count(), 1);
  EXPECT_EQ(hair->DisabledTechMenus()->GetItem(0)->ID(), 2);
}

// ---- the per-shop menus ---------------------------------------------------------------------

void AddMenus(const TMasterFolder& f) {
  f.Exec(
      QStringLiteral("INSERT INTO Supplier (SupplierID, CompanyName, Status) VALUES (1, '本部商事', 0), "
                     "(2, '駅前卸', 0)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Cate_I (CategoryID, VisitTypeID, Caption, Status) VALUES (1, 1, '物販', 0)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Menu_T (TechID, Caption, Price, Minutes, SortIndex, Status, Barcode) VALUES "
      "(1, 'カット', 4000, 60, 1, 0, NULL), (2, 'カラー', 6000, 90, 2, 0, '2000000000022'), "
      "(3, '廃止', 3000, 30, 3, 1, NULL), (4, 'パーマ', 8000, 120, 4, 0, NULL), (5, 'スパ', 3000, 30, 5, 0, "
      "NULL)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Menu_I (ItemID, Caption, Price, Cost, SupplierID, CategoryID, ForSale, ForInner, "
      "WarningCount, "
      "SortIndex, Status) VALUES "
      "(1, 'シャンプー', 2000, 800, 1, 1, 1, 0, 5, 1, 0), (2, 'ワックス', 1500, 600, 1, 1, 1, 1, 3, 2, 0), "
      "(3, '旧品', 900, 300, 1, 1, 1, 0, 0, 3, 1)"));
  // Shop 1's own rows: menu 1 at the shop price, minutes kept; menu 2 stopped; the
  // disabled master menu 3 listed as offered; menu 4 with a null status and price 0.
  // Menu 5 has no row. Shop 2 has a row for every menu.
  f.Exec(
      QStringLiteral("INSERT INTO Menu_TS (ShopID, TechID, SortIndex, Status, Price, Minutes) VALUES "
                     "(1, 1, 9, 0, 4500, NULL), (1, 2, 0, 1, NULL, NULL), (1, 3, 1, 0, NULL, NULL), "
                     "(1, 4, 0, NULL, 0, 100), (2, 1, 1, 0, 3800, 50), (2, 5, 1, 0, NULL, NULL)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Menu_IS (ShopID, ItemID, SortIndex, Status, Price, Cost, SupplierID, ForSale, "
      "ForInner, WarningCount) VALUES "
      "(1, 1, 0, 0, NULL, 700, 2, NULL, 1, NULL), (1, 2, 4, 0, 1400, 0, 0, 0, NULL, 2), "
      "(1, 3, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL)"));
}

struct MenuExpect {
  int ID;
  bool Enabled;
  int Price;
  int Minutes;   // technique menus; items: the cost
  int Supplier;  // items only; 0 none
  int Warning;   // items only
  int SortIndex;
};

TEST(MasterLoad, ShopMenuOverlay) {
  struct Row {
    const char* Name;
    bool FrontDesk;
    const char* More;  // INI sections
    std::vector<MenuExpect> Tech;
    std::vector<MenuExpect> Items;
  } rows[] = {
      {"front desk of shop 1",
       true,
       "",
       {{1, true, 4500, 60, 0, 0, 9},
        {2, false, 6000, 90, 0, 0, 2},
        {3, false, 3000, 30, 0, 0, 3},
        {4, true, 0, 100, 0, 0, 4},
        {5, false, 3000, 30, 0, 0, 5}},
       // Without the supplier switch the shop's cost and supplier are ignored; a null
       // warning count is 0.
       {{1, true, 2000, 800, 1, 0, 1}, {2, true, 1400, 600, 1, 2, 4}, {3, false, 900, 300, 1, 0, 3}}},
      {"front desk, cost and supplier at the shop",
       true,
       "[ItemMenu]\nInputSupplierAtShop=1\n",
       {},
       // A shop cost of 0 and supplier 0 keep the head office's.
       {{1, true, 2000, 700, 2, 0, 1}, {2, true, 1400, 600, 1, 2, 4}}},
      {"front desk, every menu",
       true,
       "[TechMenu]\nUseAllMenu=1\n[ItemMenu]\nUseAllMenu=1\n",
       {{1, true, 4000, 60, 0, 0, 1}, {2, true, 6000, 90, 0, 0, 2}, {3, false, 3000, 30, 0, 0, 3}},
       {{2, true, 1500, 600, 1, 3, 2}}},
      {"head office PC", false, "", {{2, true, 6000, 90, 0, 0, 2}, {5, true, 3000, 30, 0, 0, 5}}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TMasterFolder f(IniText(row.FrontDesk, 1, QString::fromUtf8(row.More)));
    AddShops(f);
    AddVisitTypes(f);
    AddMenus(f);
    f.Master();
    ASSERT_EQ(AllTechMenuList->Count(), 5);
    EXPECT_EQ(TechMenuList->GetItem(0), AllTechMenuList->GetItem(0));  // the same objects
    for (const MenuExpect& e : row.Tech) {
      SCOPED_TRACE(e.ID);
      TVesmarMenuItem* menu = TechMenuList->FindByID(e.ID);
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->GetEnabled(), e.Enabled);
      EXPECT_EQ(menu->Price, Currency(e.Price));
      EXPECT_EQ(menu->Minutes, e.Minutes);
      EXPECT_EQ(menu->SortIndex(), e.SortIndex);
    }
    for (const MenuExpect& e : row.Items) {
      SCOPED_TRACE(e.ID);
      TVesmarMenuItem* item = ItemMenuList->FindByID(e.ID);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->GetEnabled(), e.Enabled);
      EXPECT_EQ(item->Price, Currency(e.Price));
      EXPECT_EQ(item->Cost, Currency(e.Minutes));
      EXPECT_EQ(item->Supplier ? item->Supplier->ID() : 0, e.Supplier);
      EXPECT_EQ(item->WarningCount, e.Warning);
      EXPECT_EQ(item->SortIndex(), e.SortIndex);
    }
    // The master menu with Status 1 is marked as such wherever it is shown.
    EXPECT_TRUE(FOUND(TechMenuList->FindByID(3))->Status);
    EXPECT_FALSE(FOUND(TechMenuList->FindByID(1))->Status);
  }
}

TEST(MasterLoad, BarcodesAndPrepaidDoses) {
  TMasterFolder f(IniText(false, 1));
  AddVisitTypes(f);
  AddMenus(f);
  f.Exec(QStringLiteral(
      "UPDATE Menu_T SET PrepaidItemType = 1, PrepaidDoseID = 5, PrepaidMax = 6 WHERE TechID = 4"));
  f.Exec(QStringLiteral("UPDATE Menu_T SET Barcode = '   ' WHERE TechID = 5"));
  f.Master();
  EXPECT_EQ(FOUND(TechMenuList->FindByID(1))->Barcode, QStringLiteral("2000000000015"));
  EXPECT_EQ(FOUND(TechMenuList->FindByID(2))->Barcode, QStringLiteral("2000000000022"));
  EXPECT_EQ(FOUND(TechMenuList->FindByID(5))->Barcode, QStringLiteral("2000000000053"));
  EXPECT_EQ(FOUND(ItemMenuList->FindByID(1))->Barcode, QStringLiteral("2100000000012"));
  EXPECT_EQ(FOUND(TechMenuList->FindByID(4))->PrepaidDose, TechMenuList->FindByID(5));
  EXPECT_EQ(FOUND(TechMenuList->FindByID(4))->PrepaidMax, 6);
  EXPECT_EQ(FOUND(ItemMenuList->FindByID(1))->Supplier, SupplierList->FindByID(1));
  EXPECT_EQ(FOUND(ItemMenuList->FindByID(1))->Category(), ItemCategoryList->FindByID(1));
}

TEST(MasterLoad, ShopItemMenus) {
  struct Row {
    const char* Name;
    bool FrontDesk;
    const char* More;
    int Shop;  // 0: none
    int Count;
    std::vector<MenuExpect> Items;
  } rows[] = {
      {"head office, shop 1",
       false,
       "",
       1,
       2,
       // Master values where the shop's are null; master cost without the switch.
       {{1, true, 2000, 800, 1, 5, 1}, {2, true, 1400, 600, 1, 2, 4}}},
      {"head office, shop 1, cost at the shop",
       false,
       "[ItemMenu]\nInputSupplierAtShop=1\n",
       1,
       2,
       // Here a shop cost of 0 is a cost of 0, and supplier 0 is none.
       {{1, true, 2000, 700, 2, 5, 1}, {2, true, 1400, 0, 0, 2, 4}}},
      {"shop without rows", false, "", 2, 2, {{1, true, 2000, 800, 1, 5, 1}, {2, true, 1500, 600, 1, 3, 2}}},
      {"shop that uses every item",
       false,
       "[ShopUseAllMenu_Item]\n1=1\n",
       1,
       3,
       {{3, false, 900, 300, 1, 0, 3}}},
      {"no shop", false, "", 0, 3, {{3, false, 900, 300, 1, 0, 3}}},
      {"front desk, every item", true, "[ItemMenu]\nUseAllMenu=1\n", 2, 3, {{1, true, 2000, 800, 1, 5, 1}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TMasterFolder f(IniText(row.FrontDesk, 1, QString::fromUtf8(row.More)));
    AddVisitTypes(f);
    AddMenus(f);
    f.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (1, '本店'), (2, '駅前店')"));
    f.Master();
    TVesmarMenuList list(true);
    f.Master()->LoadShopItemMenus(row.Shop ? ShopList->FindByID(row.Shop) : nullptr, &list);
    ASSERT_EQ(list.Count(), row.Count);
    for (const MenuExpect& e : row.Items) {
      SCOPED_TRACE(e.ID);
      TVesmarMenuItem* item = list.FindByID(e.ID);
      ASSERT_NE(item, nullptr);
      EXPECT_NE(item, ItemMenuList->FindByID(e.ID));  // the caller's own records
      EXPECT_EQ(item->GetEnabled(), e.Enabled);
      EXPECT_EQ(item->Price, Currency(e.Price));
      EXPECT_EQ(item->Cost, Currency(e.Minutes));
      EXPECT_EQ(item->Supplier ? item->Supplier->ID() : 0, e.Supplier);
      EXPECT_EQ(item->WarningCount, e.Warning);
      EXPECT_EQ(item->SortIndex(), e.SortIndex);
      EXPECT_EQ(item->Category(), ItemCategoryList->FindByID(1));
    }
    // The copies do not stand in the master category's menu list.
    EXPECT_EQ(FOUND(ItemCategoryList->FindByID(1))->Menus()->Count(), 3);
  }
}

}  // namespace
}  // namespace vesmar::test
