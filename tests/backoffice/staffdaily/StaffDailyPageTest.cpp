// The day entry page on a real data folder: the current shop's staff or every active staff
// member, values of deleted items and of hidden staff left out, yes/no values as
// "TRUE"/"FALSE", and the value dialog opened read-only under another PC's lock with the
// page reloaded after it closes.
#include "backoffice/staffdaily/VesmarStaffDailyFm.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "frontdesk/attendance/VesmarStaffDailyDlg.h"

#include "frontdesk/attendance/AttendanceTestFolder.h"

#include "core/support/SharedLockFile.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QTest>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Staff 3 of the current shop, staff 5 of another shop (active, not in the shop's list);
// items 1 "指名数" (integer), 2 "朝礼" (yes/no), 3 "旧項目" (deleted). Stored on the day:
// staff 3 指名数 5, 朝礼 yes, 旧項目 9; staff 5 指名数 7.
class StaffDailyPageTest : public ::testing::Test {
 protected:
  explicit StaffDailyPageTest(const QString& ini = QString()) : F(ini) {
    Mine = F.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    Other = TStaff::NewWithID(5, QString()).release();
    Other->FamilyName = QStringLiteral("鈴木");
    Other->FirstName = QStringLiteral("花子");
    AllStaffList->AddItem(Other, false);
    for (TStaff* s : {Mine, Other}) ActiveStaffList->AddItem(s, false);
    Count = F.AddItem(1, QStringLiteral("指名数"), vtInteger);
    Flag = F.AddItem(2, QStringLiteral("朝礼"), vtBoolean);
    TVesmarValueItem* old = F.AddItem(3, QStringLiteral("旧項目"), vtInteger);
    Store(Mine, Count, QStringLiteral("5"));
    Store(Mine, Flag, QStringLiteral("1"));
    Store(Mine, old, QStringLiteral("9"));
    Store(Other, Count, QStringLiteral("7"));
    old->SetEnabled(false);
    ValueItems->Remove(old);
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); };
    Page = GetFormStaffDaily();
    Page->SetDate(Day);
  }
  ~StaffDailyPageTest() override {
    delete GetFormStaffDaily();
    ActiveStaffList->Clear();
  }
  void Store(TStaff* staff, TVesmarValueItem* item, const QString& text) {
    auto v = TStaffDailyValue::NewValue(staff, item);
    v->SetValueText(text);
    ASSERT_TRUE(GetDModuleDaily()->SaveStaffValue(v.get(), Day));
  }
  QStringList Row(int row) const {
    QStringList texts;
    for (int c = 0; c < Page->GridValues->ColCount(); ++c) texts << Page->GridValues->Cells(c, row);
    return texts;
  }

  TAttendanceTestFolder F;
  TScriptedDialogs Dialogs;
  TFormStaffDaily* Page = nullptr;
  TStaff *Mine = nullptr, *Other = nullptr;
  TVesmarValueItem *Count = nullptr, *Flag = nullptr;
  const TDateTime Day = EncodeDate(2024, 3, 4);
};

TEST_F(StaffDailyPageTest, ShopStaffOrAllAndTheValuesShown) {
  TJrelStringGrid* g = Page->GridValues;
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_EQ(Row(0), (QStringList{"ID", "スタッフ", "指名数", "朝礼"})) << "no column of the deleted item";
  EXPECT_EQ(Row(1), (QStringList{"3", "佐藤 一郎", "5", "TRUE"}));
  EXPECT_EQ(Page->Values()->Count(), 3) << "both staff members' values of the enabled items";
  EXPECT_EQ(g->GridColumns().Items(3)->ButtonStyle(), cbsCheckBox);
  EXPECT_EQ(g->GridColumns().Items(2)->DataType, dtInteger);

  Page->CBoxShowAll->click();
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(Row(2), (QStringList{"5", "鈴木 花子", "7", ""}));
  Page->CBoxShowAll->click();
  EXPECT_EQ(g->RowCount(), 2);

  // The next day has no values: the staff rows stay, their cells empty.
  Page->ButtonNext->Click();
  EXPECT_EQ(Page->ShownDate(), Day + 1);
  EXPECT_EQ(Row(1), (QStringList{"3", "佐藤 一郎", "", ""}));
  Page->ButtonPrev->Click();
  EXPECT_EQ(Row(1), (QStringList{"3", "佐藤 一郎", "5", "TRUE"}));

  // A stored FALSE.
  Store(Mine, Flag, QStringLiteral("0"));
  Page->RefreshPage();
  EXPECT_EQ(Row(1).last(), QStringLiteral("FALSE"));
}

class StaffDailyPageSharedTest : public StaffDailyPageTest {
 protected:
  StaffDailyPageSharedTest() : StaffDailyPageTest(QStringLiteral("[Database]\nDataShared=1\n")) {}
};

TEST_F(StaffDailyPageSharedTest, LockedDayOpensReadOnlyAndThePageReloads) {
  SharedLockFile->LockStaffDaily(3);
  Page->GridValues->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    auto& dlg = static_cast<TStaffDailyDlg&>(form);
    EXPECT_TRUE(dlg.ReadOnly());
    EXPECT_FALSE(dlg.ButtonOK->isEnabled());
    // Meanwhile the other PC stores a value: the page shows it after the dialog.
    Store(Mine, Count, QStringLiteral("8"));
    dlg.ButtonCancel->Click();
    return dlg.ModalResult();
  }));
  Page->ButtonEditStaffDaily->Click();
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_EQ(Row(1), (QStringList{"3", "佐藤 一郎", "8", "TRUE"}));
  SharedLockFile->UnlockStaffDaily(3);
}

}  // namespace
}  // namespace vesmar::test
