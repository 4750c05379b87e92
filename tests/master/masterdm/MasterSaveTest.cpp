// The savers of the master data module on a real data folder: new IDs, all-or-nothing
// saves of shops and staff, and the single-table savers.
#include "MasterFolder.h"

#include "platform/rtl/DateUtils.h"

#include <vector>

namespace vesmar::test {
namespace {

// GetNewStaffID takes the largest ID inside the configured range and adds one; IDs outside the
// range do not count. With a range of 100 to 200 and the IDs 5, 150 and 300 the answer is 150 + 1
// = 151. With none inside, it is the range's first ID.
TEST(MasterSave, NewStaffIDs) {
  struct Row {
    const char* Name;
    const char* Settings;
    std::vector<int> IDs;
    // -1 means that no ID is left. 0 is a valid answer, given for an empty table with the default
    // range, so a caller has to test for a negative value, not for zero.
    int Expected;
  } rows[] = {
      {"empty table, default range", "", {}, 0},
      {"after the largest", "", {1, 2, 7}, 8},
      {"largest within the range", "[StaffAdmin]\nMinStaffID=100\nMaxStaffID=200\n", {5, 150, 300}, 151},
      {"none within the range", "[StaffAdmin]\nMinStaffID=100\nMaxStaffID=200\n", {5, 300}, 100},
      {"the range's last ID taken: not checked against the setting",
       "[StaffAdmin]\nMaxStaffID=10\n",
       {10},
       11},
      // StaffID is a 16-bit column: 32768 could never be saved.
      {"the column's last ID free", "", {32766}, 32767},
      {"the column's last ID taken", "", {32767}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Each case gets a folder of its own, so the rows of one case cannot raise the largest ID of
    // the next.
    TMasterFolder f(IniText(false, 1, QString::fromUtf8(row.Settings)));
    for (int id : row.IDs)
      f.Exec(QStringLiteral("INSERT INTO Staff (StaffID, FamilyName) VALUES (?, '試験')"), {id});
    EXPECT_EQ(f.Master()->GetNewStaffID(), row.Expected);
  }
}

// The steps build on each other: member 1 is saved with links, then without, and then a second
// member collides with an ID taken in between. SaveStaff gives the ID it saved under, while the
// narrower savers called here give 0 on success.
TEST(MasterSave, StaffSaveWritesItsLinksAndTakesNewIDsInItsTransaction) {
  TMasterFolder f(IniText(false, 1));
  // Shops and visit types must be stored before f.Master() loads, because the FindByID calls below
  // look in the loaded lists and rows added later stay unseen there.
  f.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (1, '本店'), (2, '駅前店')"));
  f.Exec(QStringLiteral(
      "INSERT INTO V_Type (VisitTypeID, Caption, Status) VALUES (1, 'ヘア', 0), (2, 'ネイル', 0)"));
  TDModuleMaster* m = f.Master();

  // A member with ID 0 in an empty table gets 1 (the saver's own rule).
  auto hanako = TStaff::New();
  hanako->SetID(0);
  hanako->FamilyName = QStringLiteral("山田");
  // The home shop goes into Staff.ShopID, the lists below into link tables: Staff_V, Staff_Shop,
  // Staff_Manager and Staff_Captain. Home shop 1 and work shop 2 differ, so the check on
  // Staff_Shop would notice if the home shop were written there.
  hanako->SetShop(ShopList->FindByID(1));
  hanako->VisitTypes()->Add(VisitTypeList->FindByID(2));
  hanako->WorkShops()->Add(ShopList->FindByID(2));
  hanako->ManagedShops()->Add(ShopList->FindByID(1));
  hanako->CaptainShops()->Add(ShopList->FindByID(2));
  // The new ID is also put into the record. The next save of the same object relies on this: it
  // edits row 1 and returns 1 again instead of adding a member.
  EXPECT_EQ(m->SaveStaff(hanako.get()), 1);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Staff_Captain WHERE StaffID = 1")), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT ShopID FROM Staff WHERE StaffID = 1")).toInt(), 1);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Staff_V WHERE StaffID = 1 AND VisitTypeID = 2")),
            1);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Staff_Shop WHERE StaffID = 1 AND ShopID = 2")), 1);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Staff_Manager WHERE StaffID = 1")), 1);

  // No shop: ShopID and CompanyID cleared; an empty shop list leaves no link rows.
  hanako->SetShop(nullptr);
  hanako->WorkShops()->Clear();
  hanako->ManagedShops()->Clear();
  hanako->CaptainShops()->Clear();
  EXPECT_EQ(m->SaveStaffDisplayShops(hanako.get()), 0);
  EXPECT_EQ(m->SaveStaff(hanako.get()), 1);
  // The column becomes NULL and not 0, which is also how the load finds a member without a home
  // shop.
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT ShopID FROM Staff WHERE StaffID = 1")).isNull());
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT CompanyID FROM Staff WHERE StaffID = 1")).isNull());
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Staff_Shop WHERE StaffID = 1")), 0);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Staff_Manager WHERE StaffID = 1")), 0);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Staff_Captain WHERE StaffID = 1")), 0);

  // The staff editor's proposal was taken meanwhile by another PC: a new member never
  // overwrites that one, it gets the next free ID.
  const int proposal = m->GetNewStaffID();
  // An ASSERT, because the next insert uses the literal ID 2. With another proposal there would be
  // no collision and the rest would prove nothing.
  ASSERT_EQ(proposal, 2);
  f.Exec(QStringLiteral("INSERT INTO Staff (StaffID, FamilyName) VALUES (2, '他端末')"));
  auto jiro = TStaff::New();
  jiro->SetID(proposal);
  jiro->FamilyName = QStringLiteral("鈴木");
  // The second argument marks the member as new. Without it an ID that has a row means "edit that
  // row", as in Hanako's second save, and the other PC's member 2 would be overwritten. With it
  // the saver moves on to 3.
  EXPECT_EQ(m->SaveStaff(jiro.get(), true), 3);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Staff WHERE StaffID = 2")).toString(),
            QStringLiteral("他端末"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Staff WHERE StaffID = 3")).toString(),
            QStringLiteral("鈴木"));

  // Sort index alone; a member without a row is not an error.
  jiro->SetSortIndex(4);
  EXPECT_EQ(m->SaveStaffSortIndex(jiro.get()), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT SortIndex FROM Staff WHERE StaffID = 3")).toInt(), 4);
  // No row has ID 77, so the update changes nothing and the result is still 0. A caller cannot
  // tell from it whether a row was written.
  jiro->SetID(77);
  EXPECT_EQ(m->SaveStaffSortIndex(jiro.get()), 0);
}

TEST(MasterSave, ANewMemberInAnEmptyRangeStartingAtZero) {
  // The range's first ID is 0, which no member takes: the first one saved gets 1.
  TMasterFolder f(IniText(false, 1));
  auto first = TStaff::New();
  first->FamilyName = QStringLiteral("佐藤");
  // GetNewStaffID answers 0 for such a table, so the saver cannot simply use the range's first ID;
  // it has to step over 0 and also put the 1 into the record.
  EXPECT_EQ(f.Master()->SaveStaff(first.get(), true), 1);
  EXPECT_EQ(first->ID(), 1);
}

// The Staff row and its link rows form one transaction. SQLite's RAISE(ABORT) undoes only the
// statement that failed, so finding the old name and the old Staff_Shop row afterwards shows that
// the saver rolled back the rest itself.
TEST(MasterSave, StaffSaveThatFailsOnALinkTableWritesNothing) {
  TMasterFolder f(IniText(false, 1));
  f.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (1, '本店')"));
  f.Exec(QStringLiteral("INSERT INTO Staff (StaffID, FamilyName, Status) VALUES (5, '山田', 0)"));
  f.Exec(QStringLiteral("INSERT INTO Staff_Shop (StaffID, ShopID) VALUES (5, 1)"));
  TDModuleMaster* m = f.Master();
  f.Exec(
      QStringLiteral("CREATE TRIGGER FailCaptain BEFORE INSERT ON Staff_Captain "
                     "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
  TStaff* member = AllStaffList->FindByID(5);
  ASSERT_NE(member, nullptr);
  member->FamilyName = QStringLiteral("田中");
  member->WorkShops()->Clear();
  // This entry makes the save insert into Staff_Captain and so fires the trigger. With an empty
  // captain list nothing would be inserted there and the save would go through.
  member->CaptainShops()->Add(ShopList->FindByID(1));
  EXPECT_EQ(m->SaveStaff(member), -1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Staff WHERE StaffID = 5")).toString(),
            QStringLiteral("山田"));
  // The member's shop list was emptied above, so a save that had been kept would leave 0 rows
  // here.
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Staff_Shop WHERE StaffID = 5")), 1);

  // A new member whose save fails keeps no ID of a row that was rolled back.
  auto fresh = TStaff::New();
  fresh->SetID(0);
  fresh->CaptainShops()->Add(ShopList->FindByID(1));
  EXPECT_EQ(m->SaveStaff(fresh.get()), -1);
  EXPECT_EQ(fresh->ID(), 0);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Staff")), 1);
}

// Gives the shop tests a folder with one shop that has one visit type and one holiday rule.
// GoogleTest builds the fixture anew for each test, so changes to the tables or to the loaded shop
// do not carry over from one test to the next.
class ShopSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    F.Exec(QStringLiteral(
        "INSERT INTO V_Type (VisitTypeID, Caption, Status) VALUES (1, 'ヘア', 0), (2, 'ネイル', 0)"));
    F.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName, SortIndex) VALUES (1, '本店', 0)"));
    F.Exec(QStringLiteral("INSERT INTO Shop_V (ShopID, VisitTypeID) VALUES (1, 1)"));
    F.Exec(QStringLiteral("INSERT INTO Shop_Ex (ShopID, HolidayDefs) VALUES (1, ',,,,2,,定休日')"));
    // Loads the masters, so it has to follow the inserts. Shop then points at the record held by
    // ShopList: the tests do not own it, and their edits change the loaded master itself.
    M = F.Master();
    Shop = ShopList->FindByID(1);
  }
  int ShopVRows(int shop) {
    return F.Count(QStringLiteral("SELECT COUNT(*) FROM Shop_V WHERE ShopID = %1").arg(shop));
  }

  TMasterFolder F{IniText(false, 1)};
  // Noon, half a day past the date. The stored LastUpdate is compared with the bare date, which
  // shows that the saver drops the time of day.
  FixedClock Clock{EncodeDate(2026, 12, 15) + 0.5};
  TDModuleMaster* M = nullptr;
  TShop* Shop = nullptr;
};

TEST_F(ShopSaveTest, SavesTheShopWithItsVisitTypesAndExtraData) {
  Shop->SetCaption(QStringLiteral("本店改"));
  // Visit type 2 is put before 1 on purpose: the primary visit type then comes out as 2, which
  // shows that the first in list order is taken and not the smallest ID.
  Shop->VisitTypes()->Clear();
  Shop->VisitTypes()->Add(VisitTypeList->FindByID(2));
  Shop->VisitTypes()->Add(VisitTypeList->FindByID(1));
  // Days count from 1 for Sunday, so this ends up in SUN_Open. Times are stored as a fraction of a
  // day: 9:30 is 9.5 / 24, about 0.396.
  Shop->OpenTerms()->GetByDayOfWeek(1)->SetOpenTime(EncodeTime(9, 30, 0, 0));
  EXPECT_EQ(M->SaveShop(Shop), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT ShopName FROM Shop WHERE ShopID = 1")).toString(),
            QStringLiteral("本店改"));
  // Null columns loaded as -1 are written back as -1; sort index 0 was loaded as the ID.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Parking FROM Shop WHERE ShopID = 1")).toInt(), -1);
  EXPECT_DOUBLE_EQ(F.Value(QStringLiteral("SELECT FloorSpace FROM Shop WHERE ShopID = 1")).toDouble(), -1.0);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT SortIndex FROM Shop WHERE ShopID = 1")).toInt(), 1);
  // The primary visit type is the shop's first when none is set.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT PrimaryVisitTypeID FROM Shop WHERE ShopID = 1")).toInt(), 2);
  EXPECT_EQ(ShopVRows(1), 2);
  // SetUp stored the rule without a line end. The saver writes the text out again from the loaded
  // rules, which adds the \r\n.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT HolidayDefs FROM Shop_Ex WHERE ShopID = 1")).toString(),
            QStringLiteral(",,,,2,,定休日\r\n"));
  EXPECT_DOUBLE_EQ(F.Value(QStringLiteral("SELECT SUN_Open FROM Shop_Ex WHERE ShopID = 1")).toDouble(),
                   EncodeTime(9, 30, 0, 0));
  EXPECT_DOUBLE_EQ(F.Value(QStringLiteral("SELECT LastUpdate FROM Shop_Ex WHERE ShopID = 1")).toDouble(),
                   EncodeDate(2026, 12, 15));

  // A new shop (ID 0) gets the last ID + 1; without visit types: no Shop_V row, a
  // cleared primary visit type.
  auto fresh = TShop::New();
  fresh->SetID(0);
  fresh->SetCaption(QStringLiteral("新店"));
  fresh->VisitTypes()->Clear();
  EXPECT_EQ(M->SaveShop(fresh.get()), 2);
  EXPECT_EQ(fresh->ID(), 2);
  EXPECT_EQ(ShopVRows(2), 0);
  EXPECT_TRUE(F.Value(QStringLiteral("SELECT PrimaryVisitTypeID FROM Shop WHERE ShopID = 2")).isNull());
  // The new shop gets its Shop_Ex row although no holidays or opening hours were set on it here.
  EXPECT_EQ(F.Count(QStringLiteral("SELECT COUNT(*) FROM Shop_Ex WHERE ShopID = 2")), 1);

  fresh->SetSortIndex(1);
  EXPECT_EQ(M->SaveShopSortIndex(fresh.get()), 0);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT SortIndex FROM Shop WHERE ShopID = 2")).toInt(), 1);
}

// Each trigger breaks the save at a different table, and afterwards Shop, Shop_V and Shop_Ex must
// all hold their old values. -1 reports the failure.
TEST_F(ShopSaveTest, ASaveThatFailsOnALaterTableRollsTheWholeSaveBack) {
  struct Row {
    const char* Name;
    const char* Trigger;
  } rows[] = {
      {"visit types", "CREATE TRIGGER Fail BEFORE INSERT ON Shop_V BEGIN SELECT RAISE(ABORT, 'x'); END"},
      {"extra data", "CREATE TRIGGER Fail BEFORE UPDATE ON Shop_Ex BEGIN SELECT RAISE(ABORT, 'x'); END"},
  };
  // Both cases share one folder, so the triggers are dropped at the end of each pass. A trigger
  // left on Shop_V would stop the second case before it proved anything about Shop_Ex.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    F.Exec(QString::fromLatin1(row.Trigger));
    Shop->SetCaption(QStringLiteral("失敗するはず"));
    // The shop now has both visit types in memory, so a save that had been kept would leave two
    // Shop_V rows instead of the one checked below.
    Shop->VisitTypes()->AssignRefs(VisitTypeList);
    EXPECT_EQ(M->SaveShop(Shop), -1);
    EXPECT_EQ(F.Value(QStringLiteral("SELECT ShopName FROM Shop WHERE ShopID = 1")).toString(),
              QStringLiteral("本店"));
    EXPECT_EQ(ShopVRows(1), 1);
    EXPECT_EQ(F.Value(QStringLiteral("SELECT VisitTypeID FROM Shop_V WHERE ShopID = 1")).toInt(), 1);
    // SetUp leaves LastUpdate null, so a date here could only come from the failed save.
    EXPECT_TRUE(F.Value(QStringLiteral("SELECT LastUpdate FROM Shop_Ex WHERE ShopID = 1")).isNull());

    // A new shop that fails takes no ID with it.
    auto fresh = TShop::New();
    fresh->SetID(0);
    fresh->VisitTypes()->AssignRefs(VisitTypeList);
    fresh->Holidays()->SetRulesText(QStringLiteral(",,,,3,,定休日"));
    // Shop 1 already has a Shop_Ex row, which is updated; a new shop has none and gets an insert.
    // The BEFORE UPDATE trigger does not fire for that, so this case needs a second one.
    if (QByteArray(row.Name) == "extra data")
      F.Exec(QStringLiteral(
          "CREATE TRIGGER FailNew BEFORE INSERT ON Shop_Ex BEGIN SELECT RAISE(ABORT, 'x'); END"));
    EXPECT_EQ(M->SaveShop(fresh.get()), -1);
    EXPECT_EQ(fresh->ID(), 0);
    EXPECT_EQ(F.Count(QStringLiteral("SELECT COUNT(*) FROM Shop")), 1);
    F.Exec(QStringLiteral("DROP TRIGGER IF EXISTS Fail"));
    F.Exec(QStringLiteral("DROP TRIGGER IF EXISTS FailNew"));
  }
  // Without Shop_Ex the shop and its visit types are still saved.
  F.Exec(QStringLiteral("DROP TABLE Shop_Ex"));
  EXPECT_EQ(M->SaveShop(Shop), 1);
  // Called alone, the extra saver reports the missing table as -1, while SaveShop above accepts it
  // and still returns the shop's ID.
  EXPECT_EQ(M->SaveShopExtra(Shop), -1);
  // Two rows, because the loop left both visit types in the record: a rollback restores the tables
  // but not the object in memory.
  EXPECT_EQ(ShopVRows(1), 2);
}

// The delete covers Shop, Shop_V and Shop_Ex in one transaction. The trigger fires per deleted
// row, so it depends on the Shop_Ex row that SetUp stored.
TEST_F(ShopSaveTest, DeleteRemovesTheShopsRowsTogetherOrNone) {
  F.Exec(QStringLiteral("CREATE TRIGGER Fail BEFORE DELETE ON Shop_Ex BEGIN SELECT RAISE(ABORT, 'x'); END"));
  EXPECT_FALSE(M->DeleteShop(Shop));
  EXPECT_EQ(F.Count(QStringLiteral("SELECT COUNT(*) FROM Shop")), 1);
  EXPECT_EQ(ShopVRows(1), 1);
  EXPECT_EQ(F.Count(QStringLiteral("SELECT COUNT(*) FROM Shop_Ex")), 1);
  F.Exec(QStringLiteral("DROP TRIGGER Fail"));
  // Only the table rows go. The record stays usable, and the calls below pass it again.
  EXPECT_TRUE(M->DeleteShop(Shop));
  EXPECT_EQ(F.Count(QStringLiteral("SELECT COUNT(*) FROM Shop")), 0);
  EXPECT_EQ(ShopVRows(1), 0);
  EXPECT_EQ(F.Count(QStringLiteral("SELECT COUNT(*) FROM Shop_Ex")), 0);
  // false stands both for a failed delete and for a shop without a row, so the result alone does
  // not tell the two apart.
  EXPECT_FALSE(M->DeleteShop(Shop));  // no row
  EXPECT_EQ(M->DeleteShopExtra(Shop), 0);
}

// What marks a record as new differs by type: categories, large categories and visit types use -1,
// because 0 can be the ID of a stored row there, while a supplier with ID 0 is new.
TEST(MasterSave, NumberedRecordsCategoriesAndSuppliers) {
  TMasterFolder f(IniText(false, 1));
  f.Exec(QStringLiteral("INSERT INTO V_Type (VisitTypeID, Caption, Status) VALUES (1, 'ヘア', 0)"));
  f.Exec(QStringLiteral(
      "INSERT INTO Cate_LT (LargeCategoryID, VisitTypeID, Caption, Status) VALUES (3, 1, 'カット', 0)"));
  TDModuleMaster* m = f.Master();

  // A new category (ID -1) in an empty table gets 1.
  auto category = TVesmarCategory::NewWithVisitType(VisitTypeList->FindByID(1));
  category->SetID(-1);
  category->SetCaption(QStringLiteral("カット"));
  category->LargeCategory = TechLargeCategoryList->FindByID(3);
  // The second argument picks the table: false saves to Cate_T, true to Cate_I.
  EXPECT_EQ(m->SaveCategory(category.get(), false), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT LargeCategoryID FROM Cate_T WHERE CategoryID = 1")).toInt(), 3);
  // Having lost its large category, it keeps the stored one; disabled writes Status 1.
  category->LargeCategory = nullptr;
  category->SetEnabled(false);
  EXPECT_EQ(m->SaveCategory(category.get(), false), 1);
  // The load gives a category no large category when that one is disabled. Writing null for it
  // would wipe the stored link on the next save, so the saver leaves the column alone.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT LargeCategoryID FROM Cate_T WHERE CategoryID = 1")).toInt(), 3);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Status FROM Cate_T WHERE CategoryID = 1")).toInt(), 1);
  // The record has ID 1 from Cate_T, but Cate_I has no such row yet, so one is added under the
  // same ID. The two tables number their rows independently.
  EXPECT_EQ(m->SaveCategory(category.get(), true), 1);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Cate_I")), 1);

  auto large = TVesmarLargeCategory::New();
  large->SetID(-1);
  large->SetCaption(QStringLiteral("カラー"));
  // The largest stored ID is 3, so the new one is 3 + 1 = 4.
  EXPECT_EQ(m->SaveTechLargeCategory(large.get()), 4);
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT VisitTypeID FROM Cate_LT WHERE LargeCategoryID = 4")).isNull());

  auto visitType = TVisitType::NewWithID(-1, QStringLiteral("ネイル"));
  visitType->SetSortIndex(2);
  EXPECT_EQ(m->SaveVisitType(visitType.get()), 2);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT SortIndex FROM V_Type WHERE VisitTypeID = 2")).toInt(), 2);

  // A stored row of ID 0 is that row: saved again, it is edited in place, never added anew.
  f.Exec(QStringLiteral("INSERT INTO V_Type (VisitTypeID, Caption, Status) VALUES (0, '未設定', 0)"));
  f.Exec(QStringLiteral("INSERT INTO Cate_LT (LargeCategoryID, Caption, Status) VALUES (0, 'その他', 0)"));
  auto none = TVisitType::NewWithID(0, QStringLiteral("なし"));
  // 0 is the saved ID here and means success; only a negative result is a failure.
  EXPECT_EQ(m->SaveVisitType(none.get()), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption FROM V_Type WHERE VisitTypeID = 0")).toString(), QStringLiteral("なし"));
  // Visit types 1, 2 and 0. A fourth row would mean that ID 0 had been taken for a new record.
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM V_Type")), 3);
  auto other = TVesmarLargeCategory::New();
  other->SetID(0);
  other->SetCaption(QStringLiteral("その他の技術"));
  EXPECT_EQ(m->SaveTechLargeCategory(other.get()), 0);
  EXPECT_EQ(f.Count(QStringLiteral("SELECT COUNT(*) FROM Cate_LT")), 3);

  // A supplier with ID 0 is a new one; its second mail address is not stored.
  auto supplier = TSupplier::New();
  supplier->SetID(0);
  supplier->CompanyName = QStringLiteral("本部商事");
  supplier->Address()->Email1 = QStringLiteral("order@example.jp");
  supplier->Address()->Email2 = QStringLiteral("other@example.jp");
  supplier->SetEnabled(false);
  EXPECT_EQ(m->SaveSupplier(supplier.get()), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Email FROM Supplier WHERE SupplierID = 1")).toString(),
            QStringLiteral("order@example.jp"));
  // Status is the reverse of enabled: 1 is stored for a disabled record.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Status FROM Supplier WHERE SupplierID = 1")).toInt(), 1);
  // A post that the table refuses is reported as -1 and leaves the record's ID alone.
  f.Exec(QStringLiteral("CREATE TRIGGER Fail BEFORE INSERT ON Supplier BEGIN SELECT RAISE(ABORT, 'x'); END"));
  auto second = TSupplier::New();
  second->SetID(0);
  EXPECT_EQ(m->SaveSupplier(second.get()), -1);
  EXPECT_EQ(second->ID(), 0);
}

// Disabled suppliers stay in the loaded list, marked as not enabled, whereas disabled large
// categories and claim kinds are left out by the load.
TEST(MasterSave, DisabledSuppliersLoadAndSortBySortIndex) {
  TMasterFolder f(IniText(false, 1));
  f.Exec(
      QStringLiteral("INSERT INTO Supplier (SupplierID, CompanyName, Status, Email, SortIndex) VALUES "
                     "(1, 'A商事', 1, 'a@example.jp', 9), (2, 'B商事', 0, NULL, 0)"));
  f.Master();
  ASSERT_EQ(SupplierList->Count(), 2);
  // Supplier 2 comes first whether its sort index 0 is kept or replaced by its ID, since both 0
  // and 2 are below 9.
  EXPECT_EQ(SupplierList->GetItem(0)->ID(), 2);
  EXPECT_FALSE(FOUND(SupplierList->FindByID(1))->GetEnabled());
  EXPECT_EQ(FOUND(SupplierList->FindByID(1))->GetCaption(), QStringLiteral("A商事"));
  EXPECT_EQ(FOUND(SupplierList->FindByID(1))->Address()->Email1, QStringLiteral("a@example.jp"));
}

}  // namespace
}  // namespace vesmar::test
