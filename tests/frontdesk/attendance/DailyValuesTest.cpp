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

class DailyValuesTest : public ::testing::Test {
 protected:
  explicit DailyValuesTest(const QString& ini = QString()) : F(ini) {
    Staff = F.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    Count = F.AddItem(1, QStringLiteral("指名数"), vtInteger);
    Rate = F.AddItem(2, QStringLiteral("再来率"), vtFloat);
    Note = F.AddItem(3, QStringLiteral("所感"), vtString);
    Flag = F.AddItem(4, QStringLiteral("朝礼参加"), vtBoolean);
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  }
  int Rows() const { return F.Value(QStringLiteral("SELECT COUNT(*) FROM D_Staff_V")).toInt(); }
  // Runs the dialog; Type is called while it shows, then OK or Cancel is clicked.
  bool Run(const std::function<void(TStaffDailyDlg&)>& type, bool ok = true, bool messageAfter = false) {
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TStaffDailyDlg&>(form);
      if (type) type(dlg);
      (ok ? dlg.ButtonOK : dlg.ButtonCancel)->Click();
      return dlg.ModalResult();
    }));
    if (messageAfter) Dialogs.Push(TDialogAnswer::Message(mrOk));
    return GetStaffDailyDlg()->Execute(Staff, Day);
  }
  static void Type(TStaffDailyDlg& dlg, int itemID, const QString& text) {
    const int row = dlg.FindItemRow(itemID);
    ASSERT_GT(row, 0);
    static_cast<TCustomGrid*>(dlg.GridValues)->SetEditText(1, row, text);
  }
  TAttendanceTestFolder F;
  TScriptedDialogs Dialogs;
  TStaff* Staff = nullptr;
  TVesmarValueItem *Count = nullptr, *Rate = nullptr, *Note = nullptr, *Flag = nullptr;
  const TDateTime Day = EncodeDate(2024, 3, 4);
};

TEST_F(DailyValuesTest, ValuesStoredPerDataTypeAndUpdated) {
  TDModuleDaily* dm = GetDModuleDaily();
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
    const QString where = QStringLiteral(" FROM D_Staff_V WHERE ItemID=%1").arg(row.Item->ID());
    EXPECT_EQ(F.Value(QStringLiteral("SELECT ") + row.Column + where).toString(), row.Stored) << row.Column.toStdString();
    EXPECT_EQ(F.Value(QStringLiteral("SELECT ShopID") + where).toInt(), 1);
    // Only the field of the item's type is written.
    for (const QString& other : {QStringLiteral("Value_Integer"), QStringLiteral("Value_Float"),
                                 QStringLiteral("Value_String"), QStringLiteral("Value_Bool")})
      if (other != row.Column) {
        EXPECT_TRUE(F.Value(QStringLiteral("SELECT ") + other + where).isNull()) << other.toStdString();
      }
    EXPECT_EQ(value->GetValueText(), row.Shown);
  }
  auto flag = TStaffDailyValue::NewValue(Staff, Flag);
  flag->SetValueText(QStringLiteral("0"));
  EXPECT_EQ(flag->GetValueText(), QStringLiteral("FALSE"));
  ASSERT_TRUE(dm->SaveStaffValue(flag.get(), Day));
  EXPECT_EQ(Rows(), 4) << "a second save updates the row";
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Value_Bool FROM D_Staff_V WHERE ItemID=4")).toInt(), 0);

  TStaffDailyValueList list(true);
  dm->LoadStaffDayValues(Staff, &list, Day);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Find(3, 2)->FloatValue, 0.25);
  EXPECT_EQ(list.Find(3, 3)->StringValue, QStringLiteral("好調"));
  dm->LoadStaffDayValues(Staff, &list, Day + 1);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(DailyValuesTest, GroupsNumberedReplacedAndSummed) {
  TDModuleDaily* dm = GetDModuleDaily();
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

  group->Items()->Remove(Rate);
  ASSERT_TRUE(dm->SaveItemGroup(group.get()));
  TVesmarValueItemGroupList groups(true);
  dm->LoadItemGroups(&groups);
  ASSERT_EQ(groups.Count(), 2);
  EXPECT_EQ(groups.FindByID(1)->Items()->Count(), 2) << "the removed item's row is gone";
  EXPECT_FALSE(groups.FindByID(1)->HasItem(2));
  EXPECT_EQ(groups.FindByID(1)->GetCaption(), QStringLiteral("成績"));

  // Sums: the text item adds nothing; an item in two groups counts in both.
  for (int d = 0; d < 2; ++d) {
    for (TVesmarValueItem* item : {Count, Note}) {
      auto v = TStaffDailyValue::NewValue(Staff, item);
      v->SetValueText(item == Count ? QStringLiteral("5") : QStringLiteral("7"));
      ASSERT_TRUE(dm->SaveStaffValue(v.get(), Day + d));
    }
  }
  TValueLine line(&groups, false);
  dm->SumGroupValues(0, 10, &line, Day, Day + 1);
  EXPECT_EQ(line.GetValue(groups.FindByID(1)), 10.0);
  EXPECT_EQ(line.GetValue(groups.FindByID(2)), 10.0);
  TStaffDailyValueList sums(true);
  dm->SumStaffValues(0, 10, Day, Day + 1, &sums);
  EXPECT_EQ(sums.Find(3, 1)->IntegerValue, 10);
  dm->SumStaffValues(2, 10, Day, Day + 1, &sums);
  EXPECT_EQ(sums.Count(), 0) << "shops outside the range";
}

TEST_F(DailyValuesTest, DialogSavesAllOrNothing) {
  // Nothing typed: OK writes nothing.
  EXPECT_TRUE(Run([](TStaffDailyDlg& dlg) {
    EXPECT_EQ(dlg.GridValues->RowCount(), 5);
    EXPECT_EQ(dlg.GridValues->Cells(1, 1), QString());
    EXPECT_EQ(dlg.HeaderText(), QStringLiteral("2024年3月4日 佐藤 一郎 の成績を入力してください"));
  }));
  EXPECT_EQ(Rows(), 0);
  // One item typed: one row; a second OK updates it.
  EXPECT_TRUE(Run([](TStaffDailyDlg& dlg) { Type(dlg, 1, QStringLiteral("3")); }));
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
  EXPECT_FALSE(Run(
      [](TStaffDailyDlg& dlg) {
        Type(dlg, 1, QStringLiteral("9"));
        Type(dlg, 3, QStringLiteral("メモ"));
        Type(dlg, 4, QStringLiteral("1"));
      },
      true, true));
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Value_Integer FROM D_Staff_V")).toInt(), 4) << "rolled back";
}

class DailyValuesSharedTest : public DailyValuesTest {
 protected:
  DailyValuesSharedTest() : DailyValuesTest(QStringLiteral("[Database]\nDataShared=1\n")) {}
};

TEST_F(DailyValuesSharedTest, LockMakesASecondDialogReadOnly) {
  EXPECT_TRUE(Run([](TStaffDailyDlg& dlg) {
    EXPECT_TRUE(SharedLockFile->IsStaffDailyLocked(3)) << "held while open";
    EXPECT_FALSE(dlg.ReadOnly());
    Type(dlg, 1, QStringLiteral("2"));
  }));
  EXPECT_FALSE(SharedLockFile->IsStaffDailyLocked(3)) << "released after OK";
  EXPECT_EQ(Rows(), 1);

  // Another PC has the staff member's values open (any day): read-only, nothing saved.
  SharedLockFile->LockStaffDaily(3);
  EXPECT_FALSE(Run([](TStaffDailyDlg& dlg) {
    EXPECT_TRUE(dlg.ReadOnly());
    EXPECT_FALSE(dlg.LabelReadOnly->isHidden());
    EXPECT_FALSE(dlg.ButtonOK->isEnabled());
    EXPECT_FALSE(dlg.GridValues->Options() & goEditing);
  }, false));
  EXPECT_TRUE(SharedLockFile->IsStaffDailyLocked(3)) << "the other PC's lock stays";
  SharedLockFile->UnlockStaffDaily(3);
  EXPECT_FALSE(Run([](TStaffDailyDlg& dlg) { EXPECT_FALSE(dlg.ReadOnly()); }, false));
  EXPECT_FALSE(SharedLockFile->IsStaffDailyLocked(3)) << "released after Cancel";
}

}  // namespace
}  // namespace vesmar::test
