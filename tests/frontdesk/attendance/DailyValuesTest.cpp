// Staff daily values on a real data folder: one row per value with the field of its data
// type, a second save updating it, group numbering and sums, the entry dialog with its
// all-or-nothing save and the StaffDaily lock on a shared data folder.
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "frontdesk/attendance/VesmarStaffDailyDlg.h"

#include "frontdesk/attendance/AttendanceTestFolder.h"

#include "core/support/SharedLockFile.h"
#include "ui/controls/VesmarDialogs.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Fixture with one staff member and one report item of each data type, with IDs 1 to 4 in the
// order they are added. A dialog that was not scripted fails the test.
class DailyValuesTest : public ::testing::Test {
 protected:
  // The ini text reaches the folder before the staff and items are added, which lets the shared
  // fixture below switch settings.
  explicit DailyValuesTest(const QString& ini = QString()) : F(ini) {
    Staff = F.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    Count = F.AddItem(1, QStringLiteral("指名数"), vtInteger);
    Rate = F.AddItem(2, QStringLiteral("再来率"), vtFloat);
    Note = F.AddItem(3, QStringLiteral("所感"), vtString);
    Flag = F.AddItem(4, QStringLiteral("朝礼参加"), vtBoolean);
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  }
  // Counts the whole table, which works because each test has its own folder with one staff
  // member's values.
  int Rows() const { return F.Value(QStringLiteral("SELECT COUNT(*) FROM D_Staff_V")).toInt(); }
  // Runs the dialog; Type is called while it shows, then OK or Cancel is clicked.
  bool Run(const std::function<void(TStaffDailyDlg&)>& type, bool ok = true, bool messageAfter = false) {
    // The callback runs inside Execute, while the dialog is modal, so it must be pushed first. It
    // captures by reference, which holds because Execute returns before Run does.
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TStaffDailyDlg&>(form);
      if (type) type(dlg);
      (ok ? dlg.ButtonOK : dlg.ButtonCancel)->Click();
      return dlg.ModalResult();
    }));
    // For a save that fails: the error message comes up after OK, so its answer is queued behind
    // the dialog's.
    if (messageAfter) Dialogs.Push(TDialogAnswer::Message(mrOk));
    // True only when the dialog ended with OK and its values could be saved; Cancel and a failed
    // save both give false.
    return GetStaffDailyDlg()->Execute(Staff, Day);
  }
  // Enters text in the value column of an item's row as the grid's editor would, so the dialog
  // sees it as typed input.
  static void Type(TStaffDailyDlg& dlg, int itemID, const QString& text) {
    const int row = dlg.FindItemRow(itemID);
    // Row 0 is the header, so a result of 0 or less means the item is not listed. ASSERT leaves
    // only this function; the script goes on to click its button.
    ASSERT_GT(row, 0);
    static_cast<TCustomGrid*>(dlg.GridValues)->SetEditText(1, row, text);
  }
  // Declared before Dialogs and so destroyed after it. The folder also clears the global item
  // lists when it ends, so the item pointers below must not outlive it.
  TAttendanceTestFolder F;
  TScriptedDialogs Dialogs;
  TStaff* Staff = nullptr;
  TVesmarValueItem *Count = nullptr, *Rate = nullptr, *Note = nullptr, *Flag = nullptr;
  const TDateTime Day = EncodeDate(2024, 3, 4);
};

TEST_F(DailyValuesTest, ValuesStoredPerDataTypeAndUpdated) {
  TDModuleDaily* dm = GetDModuleDaily();
  // Column is the field of D_Staff_V that must hold the value, Stored its raw content, and Shown
  // the text given back. The two texts differ for the yes/no item: 1 is stored and TRUE is shown.
  struct TRow {
    TVesmarValueItem* Item;
    QString Typed, Column, Stored, Shown;
  };
  const TRow rows[] = {
      {Count, QStringLiteral("12"), QStringLiteral("Value_Integer"), QStringLiteral("12"), QStringLiteral("12")},
      {Rate, QStringLiteral("0.25"), QStringLiteral("Value_Float"), QStringLiteral("0.25"), QStringLiteral("0.25")},
      {Note, QStringLiteral("好調"), QStringLiteral("Value_String"), QStringLiteral("好調"), QStringLiteral("好調")},
      {Flag, QStringLiteral("1"), QStringLiteral("Value_Bool"), QStringLiteral("1"), QStringLiteral("TRUE")},
  };
  for (const TRow& row : rows) {
    auto value = TStaffDailyValue::NewValue(Staff, row.Item);
    value->SetValueText(row.Typed);
    ASSERT_TRUE(dm->SaveStaffValue(value.get(), Day)) << dm->LastError.toStdString();
    // ItemID alone finds the row, as there is only one staff member and one day in the table at
    // this point.
    const QString where = QStringLiteral(" FROM D_Staff_V WHERE ItemID=%1").arg(row.Item->ID());
    EXPECT_EQ(F.Value(QStringLiteral("SELECT ") + row.Column + where).toString(), row.Stored) << row.Column.toStdString();
    // The test does not pass a shop, so the save has to supply it.
    EXPECT_EQ(F.Value(QStringLiteral("SELECT ShopID") + where).toInt(), 1);
    // Only the field of the item's type is written.
    for (const QString& other : {QStringLiteral("Value_Integer"), QStringLiteral("Value_Float"),
                                 QStringLiteral("Value_String"), QStringLiteral("Value_Bool")})
      if (other != row.Column) {
        // Null and not 0: an unused field must stay distinct from a value of zero.
        EXPECT_TRUE(F.Value(QStringLiteral("SELECT ") + other + where).isNull()) << other.toStdString();
      }
    EXPECT_EQ(value->GetValueText(), row.Shown);
  }
  // A new object for the same staff, item and day. It carries nothing from the first save, so the
  // existing row must be found by these keys.
  auto flag = TStaffDailyValue::NewValue(Staff, Flag);
  flag->SetValueText(QStringLiteral("0"));
  EXPECT_EQ(flag->GetValueText(), QStringLiteral("FALSE"));
  ASSERT_TRUE(dm->SaveStaffValue(flag.get(), Day));
  EXPECT_EQ(Rows(), 4) << "a second save updates the row";
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Value_Bool FROM D_Staff_V WHERE ItemID=4")).toInt(), 0);

  TStaffDailyValueList list(true);
  dm->LoadStaffDayValues(Staff, &list, Day);
  ASSERT_EQ(list.Count(), 4);
  // Find takes the staff ID, then the item ID. 0.25 is exact in binary, so plain equality is
  // enough.
  EXPECT_EQ(FOUND(list.Find(3, 2))->FloatValue, 0.25);
  EXPECT_EQ(FOUND(list.Find(3, 3))->StringValue, QStringLiteral("好調"));
  // The list still holds four values from the load above; ending at 0 shows that loading empties
  // it first.
  dm->LoadStaffDayValues(Staff, &list, Day + 1);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(DailyValuesTest, GroupsNumberedReplacedAndSummed) {
  TDModuleDaily* dm = GetDModuleDaily();
  // The group starts without an ID of its own choosing; SaveItemGroup gives it one and writes it
  // back into the object.
  auto group = TVesmarValueItemGroup::New();
  group->SetCaption(QStringLiteral("成績"));
  for (TVesmarValueItem* item : {Count, Rate, Note}) group->Items()->AddItem(item, false);
  ASSERT_TRUE(dm->SaveItemGroup(group.get())) << dm->LastError.toStdString();
  EXPECT_EQ(group->ID(), 1) << "first group of an empty table";
  auto other = TVesmarValueItemGroup::New();
  other->SetCaption(QStringLiteral("指名"));
  other->Items()->AddItem(Count, false);
  ASSERT_TRUE(dm->SaveItemGroup(other.get()));
  EXPECT_EQ(other->ID(), 2);

  // Saving a group that already has an ID replaces its member rows, so a removed member must not
  // survive from the first save.
  group->Items()->Remove(Rate);
  ASSERT_TRUE(dm->SaveItemGroup(group.get()));
  TVesmarValueItemGroupList groups(true);
  dm->LoadItemGroups(&groups);
  ASSERT_EQ(groups.Count(), 2);
  // Count and Note are left of the three members.
  EXPECT_EQ(FOUND(groups.FindByID(1))->Items()->Count(), 2) << "the removed item's row is gone";
  EXPECT_FALSE(FOUND(groups.FindByID(1))->HasItem(2));
  EXPECT_EQ(FOUND(groups.FindByID(1))->GetCaption(), QStringLiteral("成績"));

  // Sums: the text item adds nothing; an item in two groups counts in both.
  for (int d = 0; d < 2; ++d) {
    for (TVesmarValueItem* item : {Count, Note}) {
      auto v = TStaffDailyValue::NewValue(Staff, item);
      // The text item gets "7", which looks like a number on purpose: if texts were added, group 1
      // would give 24 and not 10.
      v->SetValueText(item == Count ? QStringLiteral("5") : QStringLiteral("7"));
      ASSERT_TRUE(dm->SaveStaffValue(v.get(), Day + d));
    }
  }
  TValueLine line(&groups, false);
  // Shops 0 to 10 and both days inclusive. Count has 5 on each day, so each group that contains it
  // sums to 10.
  dm->SumGroupValues(0, 10, &line, Day, Day + 1);
  EXPECT_EQ(line.GetValue(groups.FindByID(1)), 10.0);
  EXPECT_EQ(line.GetValue(groups.FindByID(2)), 10.0);
  TStaffDailyValueList sums(true);
  dm->SumStaffValues(0, 10, Day, Day + 1, &sums);
  // The sum of a whole number item is kept in IntegerValue, the same field as a single day's
  // value.
  EXPECT_EQ(FOUND(sums.Find(3, 1))->IntegerValue, 10);
  // The values were stored for shop 1, so a range from 2 leaves nothing. The list is reused, so
  // its earlier sums must go as well.
  dm->SumStaffValues(2, 10, Day, Day + 1, &sums);
  EXPECT_EQ(sums.Count(), 0) << "shops outside the range";
}

// The text a value shows is the text it reads back; a text that is no number of the item's
// type gives 0, a yes/no item takes any integer but 0 and "TRUE"/"FALSE" in any case.
TEST_F(DailyValuesTest, ValueTextPerDataType) {
  struct TCase {
    TVesmarValueItem* Item;
    QString Typed, Shown;
  };
  // A fraction on a whole number item gives 0, not 12. Spaces around a number are ignored but kept
  // in a text. 256 must be TRUE although its low byte is 0, so the number may not be cut to a byte
  // before the test against 0. A word that is neither a number nor TRUE or FALSE gives FALSE.
  const TCase cases[] = {
      {Rate, QStringLiteral("12.5"), QStringLiteral("12.5")},
      {Count, QStringLiteral("12.5"), QStringLiteral("0")},
      {Count, QStringLiteral(" 42 "), QStringLiteral("42")},
      {Count, QStringLiteral("-7"), QStringLiteral("-7")},
      {Note, QStringLiteral(" 好調 "), QStringLiteral(" 好調 ")},
      {Flag, QStringLiteral("1"), QStringLiteral("TRUE")},
      {Flag, QStringLiteral("0"), QStringLiteral("FALSE")},
      {Flag, QStringLiteral("256"), QStringLiteral("TRUE")},
      {Flag, QStringLiteral("-1"), QStringLiteral("TRUE")},
      {Flag, QStringLiteral("TRUE"), QStringLiteral("TRUE")},
      {Flag, QStringLiteral("false"), QStringLiteral("FALSE")},
      {Flag, QStringLiteral("True"), QStringLiteral("TRUE")},
      {Flag, QStringLiteral("はい"), QStringLiteral("FALSE")},
  };
  for (const TCase& c : cases) {
    auto value = TStaffDailyValue::NewValue(Staff, c.Item);
    // Without this a SetValueText that left BoolValue alone could pass, because the value might
    // already be right.
    value->BoolValue = !c.Shown.startsWith(QStringLiteral("T"));  // the opposite of what is expected
    value->SetValueText(c.Typed);
    EXPECT_EQ(value->GetValueText(), c.Shown) << c.Typed.toStdString() << " on item " << c.Item->ID();
    // A fresh object, so the second result depends only on the shown text. This matters for the
    // yes/no item, whose TRUE and FALSE must be readable as input.
    auto again = TStaffDailyValue::NewValue(Staff, c.Item);
    again->SetValueText(value->GetValueText());
    EXPECT_EQ(again->GetValueText(), c.Shown) << "read back: " << c.Typed.toStdString();
  }
  auto rate = TStaffDailyValue::NewValue(Staff, Rate);
  rate->SetValueText(QStringLiteral("12.5"));
  EXPECT_EQ(rate->FloatValue, 12.5);
  // The other fields are filled too, although this item only uses FloatValue, so that Clear has to
  // reset the four of them and not just the one of its type.
  rate->IntegerValue = 3;
  rate->StringValue = QStringLiteral("x");
  rate->BoolValue = true;
  rate->Clear();
  EXPECT_EQ(rate->FloatValue, 0.0);
  EXPECT_EQ(rate->IntegerValue, 0);
  EXPECT_TRUE(rate->StringValue.isEmpty());
  EXPECT_FALSE(rate->BoolValue);
}

TEST_F(DailyValuesTest, GroupRecordsAndValueLookup) {
  auto group = TVesmarValueItemGroup::New();
  group->SetID(12);
  group->SetCaption(QStringLiteral("技術"));
  EXPECT_EQ(group->GetDescription(), QStringLiteral("12:技術"));
  // A new group counts as a whole number item until another type is set.
  EXPECT_EQ(group->DataType, vtInteger);
  group->Items()->AddItem(Rate, false);
  EXPECT_TRUE(group->Contains(Rate));
  EXPECT_FALSE(group->Contains(Count));
  // A null item is answered with false, so callers may ask without a check.
  EXPECT_FALSE(group->Contains(nullptr));
  // A separate object that shares only the ID with Rate.
  auto sameID = TVesmarValueItem::New();
  sameID->SetID(Rate->ID());
  EXPECT_TRUE(group->Contains(sameID.get())) << "members are matched by ID";

  TStaff* other = F.AddStaff(4, QStringLiteral("鈴木"), QStringLiteral("花子"));
  TStaffDailyValueList list(true);
  // Adds staff by staff, Count before the group, so the indexes are 0 and 1 for Staff and 2 and 3
  // for the other. A group is itself a value item, so it can be the key of a value as well.
  for (TStaff* s : {Staff, other})
    for (TVesmarValueItem* item : {Count, static_cast<TVesmarValueItem*>(group.get())})
      list.AddItem(TStaffDailyValue::NewValue(s, item).release(), false);
  // Both staff have a value for each of the two items, so a lookup that compared only the staff or
  // only the item would return a wrong index.
  EXPECT_EQ(list.FindByStaffAndItem(other, group.get()), list.GetItem(3));
  EXPECT_EQ(list.FindByStaffAndItem(other, Count), list.GetItem(2));
  // A pair that is not in the list and a null staff both give null, not a failure.
  EXPECT_EQ(list.FindByStaffAndItem(Staff, Rate), nullptr);
  EXPECT_EQ(list.FindByStaffAndItem(nullptr, Count), nullptr);
}

TEST_F(DailyValuesTest, GroupMembersOrderEmptyGroupAndDeletedMember) {
  TDModuleDaily* dm = GetDModuleDaily();
  auto first = TVesmarValueItemGroup::New();
  first->SetCaption(QStringLiteral("一"));
  first->Items()->AddItem(Count, false);
  ASSERT_TRUE(dm->SaveItemGroup(first.get()));
  auto group = TVesmarValueItemGroup::New();
  group->SetCaption(QStringLiteral("成績"));
  // Added as items 4, 1 and 2, so neither sorting by ID nor by caption of the items can produce
  // the expected order by chance of insertion.
  for (TVesmarValueItem* item : {Flag, Count, Rate}) group->Items()->AddItem(item, false);
  ASSERT_TRUE(dm->SaveItemGroup(group.get()));
  EXPECT_EQ(group->ID(), 2) << "the last group ID + 1";
  auto empty = TVesmarValueItemGroup::New();
  empty->SetCaption(QStringLiteral("空"));
  // Saving a group without members succeeds; it just leaves no member row from which a later load
  // could build it.
  ASSERT_TRUE(dm->SaveItemGroup(empty.get()));
  // The same state reached from the other side: a stored group loses its last member and is saved
  // again.
  first->Items()->Clear();
  ASSERT_TRUE(dm->SaveItemGroup(first.get()));

  TVesmarValueItemGroupList groups(true);
  dm->LoadItemGroups(&groups);
  ASSERT_EQ(groups.Count(), 1) << "groups without members are not kept";
  TVesmarValueItemGroup* loaded = groups.FindByID(2);
  ASSERT_NE(loaded, nullptr);
  ASSERT_EQ(loaded->Items()->Count(), 3);
  // Compares pointers: loading puts the registered items into the group and does not make copies.
  EXPECT_EQ(loaded->Items()->GetItem(0), Flag);
  EXPECT_EQ(loaded->Items()->GetItem(1), Count);
  EXPECT_EQ(loaded->Items()->GetItem(2), Rate);

  // A deleted item stays a member of the groups already loaded, not after the next load.
  Count->SetEnabled(false);
  // The item leaves only ValueItems. AddItem also put it in AllValueItems, and the pointer is
  // still used below.
  ValueItems->Remove(Count);
  EXPECT_TRUE(loaded->Contains(Count));
  // Loading fills the list anew, so the groups are looked up again from here on and the pointer in
  // loaded is no longer used.
  dm->LoadItemGroups(&groups);
  EXPECT_FALSE(FOUND(groups.FindByID(2))->Contains(Count));
  EXPECT_EQ(FOUND(groups.FindByID(2))->Items()->Count(), 2);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM D_Item_G WHERE GroupID=2")).toInt(), 3)
      << "the stored rows stay";
}

TEST_F(DailyValuesTest, DialogSavesAllOrNothing) {
  // Nothing typed: OK writes nothing.
  EXPECT_TRUE(Run([](TStaffDailyDlg& dlg) {
    // The header and the four items. An item without a stored value is listed with an empty cell.
    EXPECT_EQ(dlg.GridValues->RowCount(), 5);
    EXPECT_EQ(dlg.GridValues->Cells(1, 1), QString());
    EXPECT_EQ(dlg.HeaderText(), QStringLiteral("2024年3月4日 佐藤 一郎 の成績を入力してください"));
  }));
  EXPECT_EQ(Rows(), 0);
  // One item typed: one row; a second OK updates it.
  EXPECT_TRUE(Run([](TStaffDailyDlg& dlg) { Type(dlg, 1, QStringLiteral("3")); }));
  // The second dialog must first show the stored 3, which proves that it loads the day's values
  // before they are edited.
  EXPECT_TRUE(Run([](TStaffDailyDlg& dlg) {
    EXPECT_EQ(dlg.GridValues->Cells(1, dlg.FindItemRow(1)), QStringLiteral("3"));
    Type(dlg, 1, QStringLiteral("4"));
  }));
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Value_Integer FROM D_Staff_V")).toInt(), 4);
  // Cancel stores nothing.
  EXPECT_FALSE(Run([](TStaffDailyDlg& dlg) { Type(dlg, 3, QStringLiteral("メモ")); }, false));
  EXPECT_EQ(Rows(), 1);

  // A value that cannot be written: none of the dialog's values is stored, and it is said.
  F.Session().ExecNative(QStringLiteral(
      "CREATE TRIGGER daily_refuse BEFORE INSERT ON D_Staff_V WHEN NEW.ItemID=4 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The trigger refuses only a new row for item 4. Item 1 would be an update and item 3 a new row,
  // so both kinds of write have to be undone together with the refused one.
  EXPECT_FALSE(Run(
      [](TStaffDailyDlg& dlg) {
        Type(dlg, 1, QStringLiteral("9"));
        Type(dlg, 3, QStringLiteral("メモ"));
        Type(dlg, 4, QStringLiteral("1"));
      },
      true, true));
  // Nothing pending means that the error message was really shown and answered, and the next line
  // checks that it was the error kind.
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  // Still the one row of item 1: the new row for item 3 is gone. Its value is 4 and not the 9 just
  // typed.
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Value_Integer FROM D_Staff_V")).toInt(), 4) << "rolled back";
}

// The same items on a data folder marked as shared, where the dialog has to take the StaffDaily
// lock.
class DailyValuesSharedTest : public DailyValuesTest {
 protected:
  DailyValuesSharedTest() : DailyValuesTest(QStringLiteral("[Database]\nDataShared=1\n")) {}
};

TEST_F(DailyValuesSharedTest, LockMakesASecondDialogReadOnly) {
  EXPECT_TRUE(Run([](TStaffDailyDlg& dlg) {
    // Asked from inside the dialog's callback, the only moment at which the lock is expected to be
    // held by it.
    EXPECT_TRUE(SharedLockFile->IsStaffDailyLocked(3)) << "held while open";
    EXPECT_FALSE(dlg.ReadOnly());
    Type(dlg, 1, QStringLiteral("2"));
  }));
  // The lock has to end with the dialog, or the next one for this staff member would open
  // read-only.
  EXPECT_FALSE(SharedLockFile->IsStaffDailyLocked(3)) << "released after OK";
  EXPECT_EQ(Rows(), 1);

  // Another PC has the staff member's values open (any day): read-only, nothing saved.
  SharedLockFile->LockStaffDaily(3);
  // The test holds the lock itself in place of another PC. The run ends with Cancel because OK is
  // disabled.
  EXPECT_FALSE(Run([](TStaffDailyDlg& dlg) {
    EXPECT_TRUE(dlg.ReadOnly());
    EXPECT_FALSE(dlg.LabelReadOnly->isHidden());
    EXPECT_FALSE(dlg.ButtonOK->isEnabled());
    // goEditing is the grid option that opens the cell editor, so without it nothing can be typed
    // even though the values are shown.
    EXPECT_FALSE(dlg.GridValues->Options() & goEditing);
  }, false));
  // A dialog that did not get the lock must not release it on closing, or the other PC would lose
  // its protection while still editing.
  EXPECT_TRUE(SharedLockFile->IsStaffDailyLocked(3)) << "the other PC's lock stays";
  SharedLockFile->UnlockStaffDaily(3);
  // With the lock gone the same dialog is editable again, so the read-only state does not stick
  // from one run to the next.
  EXPECT_FALSE(Run([](TStaffDailyDlg& dlg) { EXPECT_FALSE(dlg.ReadOnly()); }, false));
  EXPECT_FALSE(SharedLockFile->IsStaffDailyLocked(3)) << "released after Cancel";
}

}  // namespace
}  // namespace vesmar::test
