// The code lists, works, set menus and the menu savers of the master data module on a real
// data folder: loaders with nulls and disabled rows, new IDs at their edges, round trips,
// and saves that fail on a later row leaving the tables as they were.
#include "MasterFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/VesmarDiscounts.h"
#include "core/model/VesmarTechStaffs.h"
#include "core/model/VesmarValueItems.h"
#include "core/model/WorkClasses.h"

#include <vector>

namespace vesmar::test {
namespace {

// Unlike IniText, this sets the two roles independently, so a test can have both or neither. It
// writes no OFFICE line and no [Office] section.
QString Roles(bool front, bool admin, int shopID, const QString& more = QString()) {
  return QStringLiteral(
             "[ApplicationKind]\nFRONT=%1\nADMIN=%2\n"
             "[General]\nCompanyID=7\nCompanyName=ヴェスマー美容室\nShopID=%3\n")
             .arg(front ? 1 : 0)
             .arg(admin ? 1 : 0)
             .arg(shopID) +
         more;
}

// Columns that the upgrade adds to tables made by an older version.
void AddSortIndex(const TMasterFolder& f, const char* table) {
  // Adds the column through the table layer, by its Paradox type (S, a short integer), and not by
  // an SQL statement. The tests call this before they insert rows that name SortIndex and before
  // the first Master(), since making the module loads the lists.
  TTable t(QString::fromLatin1(table));
  t.SetDatabaseName(f.DataFolder());
  TFieldDefs defs;
  defs.AddParadox(QStringLiteral("SortIndex"), QStringLiteral("S"));
  t.AddFields(defs);
}

// The trigger makes SQLite itself refuse the statement, so the saver meets a real database error
// part way through its work. Fail(f, "INSERT", "Menu_I") creates FailINSERTMenu_I, so the same
// pair can be set only once per folder. It stays in force until the trigger is dropped.
void Fail(const TMasterFolder& f, const char* event, const char* table) {
  f.Exec(QStringLiteral("CREATE TRIGGER Fail%1%2 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
             .arg(QString::fromLatin1(event), QString::fromLatin1(table)));
}

// A proposal is the largest stored ID below the limit plus one, or 1 if there is none. With a
// limit of 500 and the IDs 1, 2, 10, 500, 520, the 500 itself does not count, so 10 is the largest
// and 11 comes out.
TEST(MasterMenuSave, NewMenuAndItemIDs) {
  struct Row {
    const char* Name;
    const char* Settings;
    // Stored in Menu_T and Menu_I alike, so the tech and item proposals can be compared on the
    // same data.
    std::vector<int> IDs;
    int ExpectedTech;
    int ExpectedItem;
  } rows[] = {
      {"empty tables, no limit", "", {}, 1, 1},
      {"no limit: after the last", "", {1, 2, 10, 500, 520}, 521, 521},
      {"below the limit",
       "[TechMenu]\nMaxTechID=500\n[ItemMenu]\nMaxItemID=500\n",
       {1, 2, 10, 500, 520},
       11,
       11},
      {"nothing below the limit", "[TechMenu]\nMaxTechID=100\n[ItemMenu]\nMaxItemID=100\n", {100, 150}, 1, 1},
      // The largest ID below the limit is limit - 1: the limit itself comes out (not checked).
      {"limit - 1 taken", "[TechMenu]\nMaxTechID=100\n[ItemMenu]\nMaxItemID=100\n", {99}, 100, 100},
      {"a limit of 0 is no limit", "[TechMenu]\nMaxTechID=0\n[ItemMenu]\nMaxItemID=0\n", {3, 900}, 901, 901},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Each row gets a folder of its own, because the limits sit in the INI text and the IDs of one
    // row would change the proposal of the next.
    TMasterFolder f(IniText(false, 1, QString::fromUtf8(row.Settings)));
    for (int id : row.IDs) {
      f.Exec(QStringLiteral("INSERT INTO Menu_T (TechID, Caption, Status) VALUES (?, 'カット', 0)"), {id});
      f.Exec(QStringLiteral("INSERT INTO Menu_I (ItemID, Caption, Status) VALUES (?, 'シャンプー', 0)"),
             {id});
    }
    EXPECT_EQ(f.Master()->GetNewTechID(), row.ExpectedTech);
    EXPECT_EQ(f.Master()->GetNewItemID(), row.ExpectedItem);
  }
}

// Two editors (two PCs) take the same proposal before either saves: saving as new takes the
// ID again under the write lock, so the second menu gets the next ID instead of overwriting
// the first; a save that fails gives the record its old ID back.
TEST(MasterMenuSave, NewMenusTakeTheirIDInsideTheSave) {
  TMasterFolder f(Roles(false, true, 0));
  TDModuleMaster* m = f.Master();
  auto first = TVesmarMenuItem::NewWithKind(0);
  auto second = TVesmarMenuItem::NewWithKind(0);
  first->SetID(m->GetNewTechID());
  second->SetID(m->GetNewTechID());
  // Asking for an ID reserves nothing: on the empty table both editors are offered 1. Without this
  // clash the saves below would prove nothing.
  ASSERT_EQ(first->ID(), second->ID());
  first->SetCaption(QStringLiteral("カット"));
  second->SetCaption(QStringLiteral("カラー"));
  EXPECT_TRUE(m->SaveTechMenu(first.get(), true));
  EXPECT_TRUE(m->SaveTechMenu(second.get(), true));
  EXPECT_NE(first->ID(), second->ID());
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption FROM Menu_T WHERE TechID = ?"), {first->ID()}).toString(),
            QStringLiteral("カット"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption FROM Menu_T WHERE TechID = ?"), {second->ID()}).toString(),
            QStringLiteral("カラー"));

  // The same clash for item menus, whose IDs are counted in Menu_I. Both records are offered the
  // same ID, and two rows must be there afterwards.
  auto itemA = TVesmarMenuItem::NewWithKind(1);
  auto itemB = TVesmarMenuItem::NewWithKind(1);
  itemA->SetID(m->GetNewItemID());
  itemB->SetID(m->GetNewItemID());
  EXPECT_TRUE(m->SaveItemMenu(itemA.get(), true));
  EXPECT_TRUE(m->SaveItemMenu(itemB.get(), true));
  EXPECT_NE(itemA->ID(), itemB->ID());
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_I")), 2);

  Fail(f, "INSERT", "Menu_I");
  auto itemC = TVesmarMenuItem::NewWithKind(1);
  // 77 lies far from the ID that the save would take for a new row after the two stored ones, so
  // finding 77 on the record afterwards shows that the old ID was put back.
  itemC->SetID(77);
  EXPECT_FALSE(m->SaveItemMenu(itemC.get(), true));
  EXPECT_EQ(itemC->ID(), 77);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_I")), 2);
}

TEST(MasterMenuSave, TechMenuRowsFollowThePCsRoles) {
  struct Row {
    const char* Name;
    bool Front, Admin;
    bool Result;
    int MasterRows, ShopRows;
  } rows[] = {
      {"head office: master row only", false, true, true, 1, 0},
      {"shop PC: its shop row only", true, false, true, 0, 1},
      {"both roles: both rows", true, true, true, 1, 1},
      {"neither role: nothing", false, false, false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TMasterFolder f(Roles(row.Front, row.Admin, 1, QStringLiteral("[TechMenu]\nUseAllMenu=1\n")));
    // Shop 1 matches the ShopID of the INI text and has to be stored before the module loads. Shop
    // rows are written for CurrentShop, and the shop savers return false when there is none.
    f.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (1, '本店')"));
    TDModuleMaster* m = f.Master();
    auto menu = TVesmarMenuItem::NewWithKind(0);
    // Menu_T is empty in each case, so the proposal is 1, the TechID that the queries below look
    // for.
    menu->SetID(m->GetNewTechID());
    menu->SetCaption(QStringLiteral("カラー"));
    menu->Price = Currency(5000);
    menu->Minutes = 60;
    menu->SetSortIndex(-1);
    menu->PrepaidMax = 5;
    EXPECT_EQ(m->SaveTechMenu(menu.get()), row.Result);
    EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_T")), row.MasterRows);
    EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_TS WHERE ShopID = 1 AND TechID = 1")),
              row.ShopRows);
    if (row.MasterRows) {
      // A negative sort index becomes the ID, on the record too; no dose menu gives -1.
      EXPECT_EQ(f.Value(QStringLiteral("SELECT SortIndex FROM Menu_T WHERE TechID = 1")).toInt(), 1);
      EXPECT_EQ(f.Value(QStringLiteral("SELECT PrepaidDoseID FROM Menu_T WHERE TechID = 1")).toInt(), -1);
      EXPECT_EQ(f.Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 1")).toDouble(), 5000.0);
      EXPECT_EQ(f.Value(QStringLiteral("SELECT PrepaidMax FROM Menu_T WHERE TechID = 1")).toInt(), 5);
    }
    // With neither role the save writes nothing, and the test makes no claim about the sort index
    // left on the record.
    if (row.Result) {
      EXPECT_EQ(menu->SortIndex(), 1);
    }
  }
}

TEST(MasterMenuSave, BothRolesShopRowFailingTakesTheMasterRowBack) {
  TMasterFolder f(Roles(true, true, 1, QStringLiteral("[TechMenu]\nUseAllMenu=1\n")));
  f.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (1, '本店')"));
  f.Exec(QStringLiteral("INSERT INTO Menu_T (TechID, Caption, Status, Price) VALUES (3, 'カット', 0, 4000)"));
  TDModuleMaster* m = f.Master();
  // This is the record held by the global list, which is filled when Master() makes the module, so
  // the call above has to come first.
  TVesmarMenuItem* menu = TechMenuList->FindByID(3);
  ASSERT_NE(menu, nullptr);
  menu->SetCaption(QStringLiteral("カット(新)"));
  // Only the insert of the shop row is blocked; the update of Menu_T could go through. Finding the
  // old caption afterwards therefore shows that the two writes are undone together.
  Fail(f, "INSERT", "Menu_TS");
  EXPECT_FALSE(m->SaveTechMenu(menu));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption FROM Menu_T WHERE TechID = 3")).toString(),
            QStringLiteral("カット"));
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_TS")), 0);
}

TEST(MasterMenuSave, BothRolesWithoutShopMenuTableWriteTheMasterRow) {
  TMasterFolder f(Roles(true, true, 1, QStringLiteral("[TechMenu]\nUseAllMenu=1\n")));
  f.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (1, '本店')"));
  // A missing shop table is treated differently from a failing insert into it. The save again
  // returns false, since no shop row was written, but the master row stays instead of being taken
  // back.
  f.Exec(QStringLiteral("DROP TABLE Menu_TS"));
  TDModuleMaster* m = f.Master();
  auto menu = TVesmarMenuItem::NewWithKind(0);
  menu->SetID(1);
  menu->SetCaption(QStringLiteral("カット"));
  EXPECT_FALSE(m->SaveTechMenu(menu.get()));  // the shop row's result
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_T WHERE TechID = 1")), 1);
}

TEST(MasterMenuSave, BothRolesWithShopMenusKeepTheMasterValuesOfOtherShops) {
  // UseAllMenu=0 is what sets this case apart from the two before it: the shop has values of its
  // own, and a save on a PC with both roles must not carry them into the master row.
  TMasterFolder f(Roles(true, true, 1, QStringLiteral("[TechMenu]\nUseAllMenu=0\n")));
  f.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (1, '本店')"));
  f.Exec(
      QStringLiteral("INSERT INTO Menu_T (TechID, Caption, Status, Price, Minutes, SortIndex) VALUES (3, "
                     "'カット', 0, 4000, 45, 7)"));
  f.Exec(
      QStringLiteral("INSERT INTO Menu_TS (ShopID, TechID, Status, Price, Minutes, SortIndex) VALUES (1, 3, "
                     "0, 3500, 40, 2)"));
  TDModuleMaster* m = f.Master();
  TVesmarMenuItem* menu = TechMenuList->FindByID(3);
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->Price, Currency(3500));  // the shop's price laid over the master
  menu->Price = Currency(3800);
  menu->SetCaption(QStringLiteral("カット＋"));
  EXPECT_TRUE(m->SaveTechMenu(menu));
  // The record now holds shop 1's price of 3800, loaded as 3500 and then edited. Price, minutes
  // and sort index in Menu_T must still be 4000, 45 and 7 and not the shop's values.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 3")).toDouble(), 4000.0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Minutes FROM Menu_T WHERE TechID = 3")).toInt(), 45);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT SortIndex FROM Menu_T WHERE TechID = 3")).toInt(), 7);
  // The caption is not one of the values kept per shop here, so its edit does go to the master
  // row, while the new price goes to the shop row.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption FROM Menu_T WHERE TechID = 3")).toString(),
            QStringLiteral("カット＋"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Price FROM Menu_TS WHERE ShopID = 1 AND TechID = 3")).toDouble(),
            3800.0);
}

TEST(MasterMenuSave, ItemSupplierKeptInTheMasterClearedInTheShopRow) {
  // A front desk PC with ADMIN=0. SaveItemMenu still writes Menu_I here, whereas SaveTechMenu with
  // the front role alone writes just the shop row.
  TMasterFolder f(IniText(true, 1));
  f.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (1, '本店')"));
  f.Exec(QStringLiteral("INSERT INTO Supplier (SupplierID, CompanyName, Status) VALUES (4, '問屋', 0)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Menu_I (ItemID, Caption, Status, SupplierID) VALUES (2, 'トリートメント', 0, 4)"));
  f.Exec(QStringLiteral("INSERT INTO Menu_IS (ShopID, ItemID, Status, SupplierID) VALUES (1, 2, 0, 4)"));
  TDModuleMaster* m = f.Master();
  TVesmarMenuItem* item = ItemMenuList->FindByID(2);
  ASSERT_NE(item, nullptr);
  // The two savers read a null supplier differently. SaveItemMenu leaves the stored supplier 4
  // alone and still writes the new cost, while SaveShopItemMenu stores null in the shop row.
  item->Supplier = nullptr;
  item->Cost = Currency(1200);
  EXPECT_TRUE(m->SaveItemMenu(item));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT SupplierID FROM Menu_I WHERE ItemID = 2")).toInt(), 4);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Cost FROM Menu_I WHERE ItemID = 2")).toDouble(), 1200.0);
  EXPECT_TRUE(m->SaveShopItemMenu(item));
  EXPECT_TRUE(
      f.Value(QStringLiteral("SELECT SupplierID FROM Menu_IS WHERE ShopID = 1 AND ItemID = 2")).isNull());

  // The row of item 2 exists, so the saver edits it and an UPDATE trigger is needed; one on INSERT
  // would not fire for this save.
  Fail(f, "UPDATE", "Menu_I");
  item->SetCaption(QStringLiteral("失敗"));
  EXPECT_FALSE(m->SaveItemMenu(item));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption FROM Menu_I WHERE ItemID = 2")).toString(),
            QStringLiteral("トリートメント"));
}

TEST(MasterMenuSave, ShopRowsNeedACurrentShop) {
  // A head-office PC has no shop of its own (the head office is not a row of shop.db).
  TMasterFolder f(IniText(false, 1));
  TDModuleMaster* m = f.Master();
  auto item = TVesmarMenuItem::NewWithKind(1);
  item->SetID(5);
  // Cleared after Master() so that loading the module cannot set a shop again before the savers
  // run.
  CurrentShop = nullptr;
  EXPECT_FALSE(m->SaveShopItemMenu(item.get()));
  // The same record serves for both savers, although it was made as an item: without a current
  // shop neither gets as far as writing a row.
  EXPECT_FALSE(m->SaveShopTechMenu(item.get()));
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_IS")), 0);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_TS")), 0);
}

TEST(MasterCodeLists, LoadersWithNullsDisabledRowsAndShops) {
  TMasterFolder f(IniText(true, 2));
  // The two columns must exist before the inserts below, which name SortIndex.
  AddSortIndex(f, "Area.db");
  AddSortIndex(f, "TD_Cate.db");
  f.Exec(
      QStringLiteral("INSERT INTO Area (AreaID, Caption, Status, SortIndex) VALUES "
                     "(1, '北区', 0, NULL), (2, '南区', 1, 1), (3, '東区', NULL, 0), (4, '西区', 0, 2)"));
  f.Exec(
      QStringLiteral("INSERT INTO c_type (CustomerTypeID, Caption, Status) VALUES (2, '再来', 0), (1, "
                     "'新規', 0), (3, '休眠', 1)"));
  // The PC belongs to shop 2. Row (3, 2) is another shop's and row (2, 3) is disabled, which
  // leaves only category 1 for the list.
  f.Exec(
      QStringLiteral("INSERT INTO Cate_Count (ShopID, CategoryID, Caption, Status) VALUES "
                     "(2, 1, '1回', 0), (3, 2, '他店', 0), (2, 3, '止め', 1)"));
  f.Exec(
      QStringLiteral("INSERT INTO Generation (GenerationID, Caption, Status, StartAge, EndAge) VALUES "
                     "(2, '20代', 0, 20, 29), (1, '10代', 0, 10, 19), (3, '廃止', 1, 0, 99)"));
  f.Exec(
      QStringLiteral("INSERT INTO TD_Cate (CategoryID, Caption, UseLiquid, UseWait, UseRod, UseMemo, "
                     "UseCutStyle, SortIndex, "
                     "DefCategoryOfLiquid) VALUES (1, 'パーマ', 1, 1, 1, 0, 0, NULL, 9), (2, 'カット', 0, 0, "
                     "0, 1, 1, 5, NULL)"));
  // The loader turns DefCategoryOfLiquid into a pointer to the category record, so category 9 has
  // to be there for the perm row to refer to it.
  f.Exec(QStringLiteral("INSERT INTO Cate_I (CategoryID, Caption, Status) VALUES (9, '薬剤', 0)"));
  f.Exec(
      QStringLiteral("INSERT INTO HeadPlace (ShopID, HeadPlaceID, Caption, Status) VALUES (1, 1, '前', 0), "
                     "(2, 2, '後', 1)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Cycle (CycleID, Caption, Status, MinDays, MaxDays) VALUES (1, '1か月', 0, 30, 59), "
      "(2, '旧', 1, 1, 2)"));
  // Making the module loads the global lists, so the rows above must be in place by now; rows
  // added later would not show in the lists checked below.
  f.Master();

  // Enabled rows only; a sort index of 0, less or null gives the ID (ties broken by ID).
  ASSERT_EQ(AreaList->Count(), 3);
  // Area 1 has no sort index and counts as 1, area 4 has 2, and area 3 has 0 and counts as 3,
  // which gives the order 1, 4, 3. Area 2 is disabled and missing.
  EXPECT_EQ(AreaList->GetItem(0)->ID(), 1);
  EXPECT_EQ(AreaList->GetItem(1)->ID(), 4);
  EXPECT_EQ(AreaList->GetItem(2)->ID(), 3);
  EXPECT_TRUE(AreaList->GetItem(2)->GetEnabled());  // a null status is enabled
  // Customer types: enabled rows in table (key) order.
  ASSERT_EQ(CustomerTypeList->Count(), 2);
  EXPECT_EQ(CustomerTypeList->GetItem(0)->ID(), 1);
  // Another shop's classification rows stay out.
  ASSERT_EQ(CountCategoryList->Count(), 1);
  EXPECT_EQ(CountCategoryList->GetItem(0)->GetCaption(), QStringLiteral("1回"));
  // The built-in band first, then the enabled bands in table order.
  ASSERT_EQ(GenerationList->Count(), 3);
  EXPECT_EQ(GenerationList->GetItem(0)->ID(), 0);
  EXPECT_EQ(GenerationList->GetItem(0)->GetCaption(), QStringLiteral("不明"));
  // The rows were inserted as 2, 1, 3 but come in key order after the built-in band: 0, 1, 2.
  // Position 2 is therefore band 2, whose EndAge of 29 is read into MaxAge.
  EXPECT_EQ(GenerationList->GetItem(2)->MaxAge, 29);
  // Treatment-detail lists hold every shop's rows, disabled ones too.
  EXPECT_EQ(HeadPlaceList->Count(), 2);
  ASSERT_EQ(TechDetailMaster->GetCategoryCount(), 2);
  TVesmarTechDetailCategory* perm = TechDetailMaster->FindCategoryByID(1);
  ASSERT_NE(perm, nullptr);
  EXPECT_EQ(perm->UseFlags, TVesmarTechDetailCategory::ufLiquid | TVesmarTechDetailCategory::ufWait |
                                TVesmarTechDetailCategory::ufRod);
  // The stored sort index is null, so the ID 1 takes its place, as in the area list.
  EXPECT_EQ(perm->SortIndex(), 1);
  ASSERT_NE(perm->DefCategoryOfLiquid, nullptr);
  EXPECT_EQ(perm->DefCategoryOfLiquid->ID(), 9);
  EXPECT_EQ(FOUND(TechDetailMaster->FindCategoryByID(2))->UseFlags,
            TVesmarTechDetailCategory::ufMemo | TVesmarTechDetailCategory::ufCutStyle);

  TNumberedList cycles;
  // This loader fills a list that the caller owns and returns the number of records loaded. Cycle
  // 2 is disabled and left out, hence 1.
  EXPECT_EQ(f.Master()->LoadCycleList(&cycles), 1);
  // The list hands out its records by their base type. The cast gives null if the loader made
  // plain records, which the assertion below would catch.
  auto* cycle = dynamic_cast<TCycle*>(cycles.GetItem(0));
  ASSERT_NE(cycle, nullptr);
  EXPECT_EQ(cycle->MinDays, 30);
  EXPECT_EQ(cycle->MaxDays, 59);

  // A shop filter on a table without ShopID loads nothing.
  TNumberedList none;
  EXPECT_EQ(
      f.Master()->LoadNumberedList(&none, QStringLiteral("Area.db"), 2, false, QStringLiteral("AreaID")), 0);
}

TEST(MasterCodeLists, MissingGenerationTableLeavesTheBuiltInBand) {
  TMasterFolder f(IniText(false, 1));
  // Dropped before the first Master() call, so the loader meets the gap while the module is being
  // made.
  f.Exec(QStringLiteral("DROP TABLE Generation"));
  f.Master();
  // One absent code table does not stop the loading: the module still counts as loaded, and the
  // list keeps the band with ID 0 that needs no row.
  EXPECT_TRUE(f.Master()->Loaded());
  ASSERT_EQ(GenerationList->Count(), 1);
  EXPECT_EQ(GenerationList->GetItem(0)->ID(), 0);
}

TEST(MasterCodeLists, SimpleListLookupAndSaver) {
  TMasterFolder f(IniText(false, 1));
  f.Exec(QStringLiteral(
      "INSERT INTO Reason (ReasonID, Caption, Status) VALUES (5, '紹介', 1), (12, 'チラシ', 0)"));
  TDModuleMaster* m = f.Master();
  struct Row {
    const char* Name;
    int Kind, ID;
    const char* Caption;  // nullptr: none
  } rows[] = {
      {"kind 2 reads Reason", 2, 5, "紹介"},  {"kind 8 reads Reason too", 8, 12, "チラシ"},
      {"kind 6 has no table", 6, 5, nullptr}, {"no such row", 2, 99, nullptr},
      {"kind out of range", 11, 5, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // A kind without a table, a kind out of range and an ID without a row all end the same way,
    // with a null record and no exception.
    auto record = m->GetSimpleListItem(row.Kind, row.ID);
    if (!row.Caption) {
      EXPECT_EQ(record, nullptr);
      continue;
    }
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetCaption(), QString::fromUtf8(row.Caption));
  }
  // The single lookup does not filter by status, unlike the list loaders: reason 5 has Status 1
  // and is returned as a disabled record.
  EXPECT_FALSE(m->GetSimpleListItem(2, 5)->GetEnabled());

  // A new record (ID -1) after the last ID 12 gets 13; saved again it edits its row.
  auto fresh = TNumberedObject::NewWithID(-1, QStringLiteral("雑誌"));
  fresh->SetSortIndex(3);
  EXPECT_EQ(m->SaveNumberedListItem(fresh.get(), QStringLiteral("Reason.db"), QStringLiteral("ReasonID")),
            13);
  // The first save put 13 on the record in place of -1, so this one edits that row. Status is
  // stored the other way round from the flag: disabled becomes 1.
  fresh->SetEnabled(false);
  EXPECT_EQ(m->SaveNumberedListItem(fresh.get(), QStringLiteral("Reason.db"), QStringLiteral("ReasonID")),
            13);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Status FROM Reason WHERE ReasonID = 13")).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT SortIndex FROM Reason WHERE ReasonID = 13")).toInt(), 3);
  // c_type has no SortIndex: the saver leaves it out.
  auto type = TNumberedObject::NewWithID(-1, QStringLiteral("新規"));
  EXPECT_EQ(
      m->SaveNumberedListItem(type.get(), QStringLiteral("c_type.db"), QStringLiteral("CustomerTypeID")), 1);

  // A failed post: -1, and the record keeps the ID it had.
  Fail(f, "INSERT", "Reason");
  auto failing = TNumberedObject::NewWithID(-1, QStringLiteral("失敗"));
  EXPECT_EQ(m->SaveNumberedListItem(failing.get(), QStringLiteral("Reason.db"), QStringLiteral("ReasonID")),
            -1);
  // The caller can try again with the same record: since the ID is still -1, it counts as new the
  // next time.
  EXPECT_EQ(failing->ID(), -1);
  // The rows 5, 12 and 13; the failed record left none.
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Reason")), 3);
}

TEST(MasterWorks, LoadSaveAndGroups) {
  TMasterFolder f(IniText(false, 1));
  f.Exec(
      QStringLiteral("INSERT INTO Work (WorkID, Caption, Status, Point, Price, Minutes, SortIndex) VALUES "
                     "(1, 'シャンプー', 0, 1.5, 500, 10, NULL), (2, 'ブロー', 0, 2, 800, 15, 0), (7, '廃止', "
                     "1, 1, 0, 0, 3)"));
  f.Exec(
      QStringLiteral("INSERT INTO Work_Gr (GroupID, WorkID, Caption, Status) VALUES "
                     "(1, 1, '基本', 0), (1, 7, '基本', 0), (1, 2, '基本', 0), (2, 1, '旧', 1)"));
  TDModuleMaster* m = f.Master();
  // A disabled work is not loaded; a null sort index gives the ID, 0 stays 0.
  ASSERT_EQ(WorkList->Count(), 2);
  EXPECT_EQ(FOUND(WorkList->FindByID(1))->SortIndex(), 1);
  EXPECT_EQ(FOUND(WorkList->FindByID(2))->SortIndex(), 0);
  // Work 2 keeps its sort index of 0 and so comes before work 1, which got 1 from its ID. In the
  // area list a 0 would have been replaced by the ID.
  EXPECT_EQ(WorkList->GetItem(0)->ID(), 2);
  EXPECT_FLOAT_EQ(FOUND(WorkList->FindByID(1))->Point, 1.5f);
  // The group row of the disabled work adds nothing; a disabled group is not loaded.
  ASSERT_EQ(WorkGroupList->Count(), 1);
  // Group 1 has rows for works 1, 7 and 2. Work 7 is disabled and not in WorkList, so two members
  // remain in memory while the table still holds three rows.
  EXPECT_EQ(WorkGroupList->GetItem(0)->Works()->Count(), 2);

  // A new work after the last ID 7 gets 8, also as its sort index.
  auto work = TVesmarWork::New();
  // For works and work groups an ID of 0 marks a new record, where SaveNumberedListItem is given
  // -1.
  work->SetID(0);
  work->SetCaption(QStringLiteral("カット補助"));
  work->Category = nullptr;
  // The disabled work 7 is not in the list but still counts for the next ID. Counting from the
  // loaded works, whose last ID is 2, would give 3 instead of 8.
  EXPECT_TRUE(m->SaveWork(work.get()));
  EXPECT_EQ(work->ID(), 8);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT SortIndex FROM Work WHERE WorkID = 8")).toInt(), 8);
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT CategoryID FROM Work WHERE WorkID = 8")).isNull());

  // A new group after the last group ID 2 gets 3.
  auto group = TVesmarWorkGroup::NewWithID(0, QStringLiteral("仕上げ"));
  group->Works()->AddItem(WorkList->FindByID(2), false);
  group->Works()->AddItem(work.get(), false);
  EXPECT_TRUE(m->SaveWorkGroup(group.get()));
  EXPECT_EQ(group->ID(), 3);
  // A group has no row of its own: it is stored as one row per work, with the caption repeated on
  // each, so two works give two rows.
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Work_Gr WHERE GroupID = 3 AND Caption = '仕上げ'")),
            2);

  // A save that fails on its second row leaves the stored group as it was.
  TVesmarWorkGroup* basic = WorkGroupList->FindByID(1);
  ASSERT_NE(basic, nullptr);
  basic->Works()->AddItem(work.get(), false);
  // The condition lets the rows of the other works through and stops only the one for work 8, so
  // the save breaks after it has begun to change the table.
  f.Exec(
      QStringLiteral("CREATE TRIGGER FailSecond BEFORE INSERT ON Work_Gr WHEN NEW.WorkID = 8 "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  EXPECT_FALSE(m->SaveWorkGroup(basic));
  // Three rows means that the row of the disabled work 7 is still there too. The group in memory
  // no longer has that work, so a rewrite left half done would show up in this count.
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Work_Gr WHERE GroupID = 1")), 3);
  f.Exec(QStringLiteral("DROP TRIGGER FailSecond"));

  // A group without works loses every row.
  basic->Works()->Clear();
  // Clearing also removes the stored row of work 7, which the group in memory never held: the old
  // rows are deleted by group and not by member.
  EXPECT_TRUE(m->SaveWorkGroup(basic));
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Work_Gr WHERE GroupID = 1")), 0);

  // A failing work post keeps the new record's old ID.
  Fail(f, "INSERT", "Work");
  auto failing = TVesmarWork::New();
  failing->SetID(0);
  EXPECT_FALSE(m->SaveWork(failing.get()));
  EXPECT_EQ(failing->ID(), 0);
}

TEST(MasterDailyItems, AllItemsAndTheEnabledOnesBySortIndex) {
  TMasterFolder f(IniText(false, 1));
  AddSortIndex(f, "D_Items.DB");
  f.Exec(QStringLiteral(
      "INSERT INTO D_Items (ItemID, Caption, DataType, Status, SortIndex) VALUES (1, '指名数', 0, 0, 3), "
      "(2, '店販率', 1, 0, 0), (3, '旧項目', 2, 1, 1), (4, '研修', 3, 0, NULL)"));
  TDModuleMaster* m = f.Master();
  ASSERT_EQ(AllValueItems->Count(), 4);
  EXPECT_FALSE(FOUND(AllValueItems->FindByID(3))->GetEnabled()) << "a deleted item stays in the whole list";
  // The stored number selects the type: 1 is read as vtFloat and 3 as vtBoolean.
  EXPECT_EQ(FOUND(AllValueItems->FindByID(2))->DataType, vtFloat);
  EXPECT_EQ(FOUND(AllValueItems->FindByID(4))->DataType, vtBoolean);
  std::vector<int> order;
  for (const TVesmarValueItem* item : *ValueItems) order.push_back(item->ID());
  // Item 2 has a sort index of 0 and counts as 2, item 1 has 3, and item 4 has none and counts as
  // 4. Item 3 is disabled, so it is missing here and found only in AllValueItems.
  EXPECT_EQ(order, (std::vector<int>{2, 1, 4})) << "sort index 0 or empty gives the ID";

  // A second load starts from empty lists.
  f.Exec(QStringLiteral("DELETE FROM D_Items WHERE ItemID = 1"));
  // The result counts the enabled items, 2 and 4. The whole list also keeps the disabled item 3
  // and so has three.
  EXPECT_EQ(m->LoadDailyItemList(), 2);
  EXPECT_EQ(AllValueItems->Count(), 3);
}

TEST(MasterDiscounts, EveryShopsDiscountsWithTheirCategories) {
  TMasterFolder f(IniText(false, 1));
  AddSortIndex(f, "Discount.db");
  // These are all the categories there are. The descriptions below depend on that, because a
  // discount naming each of them is described as applying to everything.
  f.Exec(QStringLiteral("INSERT INTO Cate_T (CategoryID, Caption, Status) VALUES (3, 'カット', 0), (5, 'カラー', 0)"));
  f.Exec(QStringLiteral("INSERT INTO Cate_I (CategoryID, Caption, Status) VALUES (1, 'ヘアケア', 0)"));
  f.Exec(QStringLiteral(
             "INSERT INTO Discount (ShopID, DiscountID, Status, Caption, DataType, Data, SortIndex) VALUES "
             "(1, 1, 0, '学割', 0, ?, 0), (2, 1, 1, '平日割', 0, ?, 4), (2, 2, 0, '壊れた', 0, 'xyz', 0)"),
         {QStringLiteral("[TVesmarDiscount]\r\nApplyTech=1\r\nApplyItem=0\r\nDiscountRate=15\r\n"
                         "TechCategories=3,99,\r\nItemCategories=\r\n"),
          QStringLiteral("[TVesmarDiscount]\r\nApplyTech=1\r\nApplyItem=1\r\nDiscountRate=10\r\n"
                         "TechCategories=3,5,\r\nItemCategories=1,\r\n")});
  f.Master();
  ASSERT_EQ(DiscountList->Count(), 3) << "all shops, all statuses";
  TVesmarDiscount* student = DiscountList->GetItem(0);
  EXPECT_EQ(student->GetCaption(), QStringLiteral("学割"));
  EXPECT_EQ(student->DiscountRate, 15);
  EXPECT_TRUE(student->AppliesTo(TVesmarDiscount::akTech));
  EXPECT_FALSE(student->AppliesTo(TVesmarDiscount::akItem));
  ASSERT_EQ(student->TechCategories()->Count(), 1) << "category 99 is gone";
  // The same pointer and not an equal copy: a discount refers to the records of the global
  // category list.
  EXPECT_EQ(student->TechCategories()->GetItem(0), TechCategoryList->FindByID(3));
  EXPECT_EQ(student->GetDescription(), QStringLiteral("[技術]カット "));
  // The list keeps the table order by shop and discount ID. By sort index this one, with 4, would
  // come after the next, whose 0 counts as 2.
  TVesmarDiscount* weekday = DiscountList->GetItem(1);
  EXPECT_FALSE(weekday->GetEnabled());
  EXPECT_EQ(weekday->SortIndex(), 4);
  // Its text names 3 and 5, the whole of Cate_T, and 1, the whole of Cate_I, so both parts read as
  // all and no captions are listed.
  EXPECT_EQ(weekday->GetDescription(), QStringLiteral("[技術]全て[商品]全て"));
  TVesmarDiscount* broken = DiscountList->GetItem(2);
  EXPECT_EQ(broken->ApplyTo, 0) << "a text without its header applies to nothing";
  EXPECT_FALSE(broken->HasTargets());
  EXPECT_EQ(broken->SortIndex(), 2);

  // The text form round trip.
  TStringList lines;
  student->SaveToStrings(&lines);
  // Category 99 was dropped on loading and is not written back. Each ID is followed by a comma,
  // the last one too, and an empty list still writes its key.
  EXPECT_EQ(lines.Text(), QStringLiteral("[TVesmarDiscount]\r\nApplyTech=1\r\nApplyItem=0\r\nDiscountRate=15\r\n"
                                         "TechCategories=3,\r\nItemCategories=\r\n"));
  auto copy = TVesmarDiscount::New();
  // A new discount starts out applying to everything, so the values checked after the load must
  // come from the text.
  EXPECT_EQ(copy->GetDescription(), QStringLiteral("[技術]全て[商品]全て"));
  copy->LoadFromStrings(&lines);
  EXPECT_EQ(copy->DiscountRate, 15);
  EXPECT_TRUE(copy->HasTargets());
}

TEST(MasterDistributions, RatesByStaffCountAndPosition) {
  TMasterFolder f(IniText(false, 1, QStringLiteral("[StaffDistribution]\nMaxStaffCount=3\n")));
  f.Exec(QStringLiteral("INSERT INTO Distribute_Def (StaffCount, No, Rate) VALUES (2, 1, 0.6), (2, 2, 0.4), "
                        "(5, 1, 1.0)"));
  f.Master();
  // MaxStaffCount=3 alone decides the size: one entry for each staff count from 1 to 3, with as
  // many rates as staff. The stored row for 5 staff has no entry to go into.
  ASSERT_EQ(DistributionList->Count(), 3);
  EXPECT_EQ(DistributionList->GetItem(2)->Rates()->Count(), 3);
  EXPECT_DOUBLE_EQ(GetShareRate(2, 1), 0.6);
  EXPECT_DOUBLE_EQ(FOUND(DistributionList->FindByID(2))->Rates()->GetTotalRate(), 1.0);
  EXPECT_EQ(GetShareRate(1, 1), 0.0) << "no row: the default rate";
  EXPECT_EQ(GetShareRate(5, 1), 0.0) << "above MaxStaffCount there is no distribution";
  // 1001 at a rate of 0.6 is 600.6. Currency counts in ten-thousandths, so the raw value is
  // 6006000, and the share is not rounded to a whole amount.
  EXPECT_EQ(GetShareAmount(2, 1, Currency(1001)), Currency::FromRaw(6006000));
  // The staff count was 2 already: even setting the same value throws the loaded rates away.
  FOUND(DistributionList->FindByID(2))->SetID(2);
  EXPECT_EQ(GetShareRate(2, 1), 0.0) << "setting the staff count anew resets its rates";
}

TEST(MasterSetMenus, LoadAndSave) {
  TMasterFolder f(IniText(false, 1));
  AddSortIndex(f, "Menu_Set.db");
  f.Exec(
      QStringLiteral("INSERT INTO Menu_T (TechID, Caption, Status, Price) VALUES (1, 'カット', 0, 4000), (2, "
                     "'カラー', 0, 6000)"));
  f.Exec(QStringLiteral("INSERT INTO Menu_I (ItemID, Caption, Status, Price) VALUES (1, 'オイル', 0, 2000)"));
  // Each member is a row numbered by No, with the caption repeated. Member 2 of set 4 names menu
  // 99, which does not exist.
  f.Exec(QStringLiteral(
      "INSERT INTO Menu_Set (SetMenuID, No, Status, Caption, ItemType, MenuID, Price, SortIndex) VALUES "
      "(4, 0, 0, 'カット＋カラー', 0, 1, 3500, 0), (4, 1, 0, 'カット＋カラー', 0, 2, 5000, 0), "
      "(4, 2, 0, 'カット＋カラー', 0, 99, 1000, 0), (5, 0, 1, 'セット', 1, 1, 1500, 1)"));
  TDModuleMaster* m = f.Master();
  ASSERT_EQ(SetMenuList->Count(), 2);
  EXPECT_EQ(SetMenuList->GetItem(0)->ID(), 5);  // sort index 1 before set 4's ID
  EXPECT_FALSE(SetMenuList->GetItem(0)->GetEnabled());
  TVesmarSetMenu* set = SetMenuList->FindByID(4);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Menus()->Count(), 2);  // the member of a deleted menu is left out
  // The first sum takes the menus' own prices, 4000 + 6000, and the second the prices within the
  // set, 3500 + 5000. The 1000 of the member left out is in neither.
  EXPECT_EQ(set->GetCostSum(), Currency(10000));
  EXPECT_EQ(set->GetPriceSum(), Currency(8500));
  // Menu ID 1 exists in both Menu_T and Menu_I; the item type of 1 is what makes this member the
  // item and not the tech menu.
  EXPECT_EQ(FOUND(SetMenuList->FindByID(5))->Menus()->GetItem(0)->ItemType, 1);

  // Three members saved with ID 4: exactly rows No 0, 1, 2.
  set->Menus()->AddItem(ItemMenuList->FindByID(1), true);
  EXPECT_EQ(m->SaveSetMenu(set), 4);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_Set WHERE SetMenuID = 4")), 3);
  // Together with the count of three, 0 + 1 + 2 = 3 shows that the numbering starts at 0 and has
  // no gap.
  EXPECT_EQ(f.Count(QStringLiteral("SELECT SUM(No) FROM Menu_Set WHERE SetMenuID = 4")), 3);
  // Row No 2 used to be the member of the missing menu, with type 0. Type 1 shows that the added
  // item has replaced it.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT ItemType FROM Menu_Set WHERE SetMenuID = 4 AND No = 2")).toInt(),
            1);

  // A new set gets the last ID + 1.
  auto fresh = TVesmarSetMenu::NewWithID(0, QStringLiteral("新セット"));
  fresh->Menus()->AddItem(TechMenuList->FindByID(2), true);
  // Set 5 is disabled but still counts as the last ID, so the new set gets 6.
  EXPECT_EQ(m->SaveSetMenu(fresh.get()), 6);

  // Failing on the last member row: the stored rows stay as they were.
  f.Exec(
      QStringLiteral("CREATE TRIGGER FailLast BEFORE INSERT ON Menu_Set WHEN NEW.No = 2 BEGIN SELECT "
                     "RAISE(ABORT, 'x'); END"));
  set->SetCaption(QStringLiteral("変更"));
  EXPECT_EQ(m->SaveSetMenu(set), -1);
  // The count looks for the old caption, so a row already rewritten with the new one would be
  // missed and the result would fall below three.
  EXPECT_EQ(f.Count(QStringLiteral(
                         "SELECT COUNT(*) FROM Menu_Set WHERE SetMenuID = 4 AND Caption = 'カット＋カラー'")),
            3);
}

}  // namespace
}  // namespace vesmar::test
