// The staff editor: the birthday controls (not set, era switch, month change), the display
// shop of the current shop locked, the read-only ID, the management panel by role.
#include "StaffPagesFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

namespace vesmar::test {
namespace {

QListWidgetItem* StaffEditorLine(QListWidget* box, const QString& caption) {
  for (int i = 0; i < box->count(); ++i)
    if (box->item(i)->text() == caption) return box->item(i);
  return nullptr;
}

TEST(StaffEditorBirthday, ControlsFollowTheDate) {
  TStaffPagesFolder folder;
  TStaffEditor* editor = GetStaffEditor();
  TStaff* staff = folder.Staff(2);  // birthday not set

  editor->LoadStaff(staff);
  EXPECT_EQ(editor->ComboYearType->currentText(), QStringLiteral("西暦"));
  EXPECT_EQ(editor->SBoxYear->value(), 1899);
  EXPECT_EQ(editor->ComboMonth->currentText(), QStringLiteral("12月"));
  EXPECT_EQ(editor->ComboDay->currentText(), QStringLiteral("30日"));

  // 昭和 for a 1970 birthday shows 45 and keeps the date.
  staff->Birthday = EncodeDate(1970, 5, 12);
  editor->LoadStaff(staff);
  editor->ComboYearType->setCurrentIndex(3);
  EXPECT_EQ(editor->SBoxYear->value(), 45);
  EXPECT_EQ(editor->Staff()->Birthday, EncodeDate(1970, 5, 12));
  editor->SBoxYear->setValue(46);  // 昭和46 is 1971
  EXPECT_EQ(editor->Staff()->Birthday, EncodeDate(1971, 5, 12));

  // January 31st moved to February of a common year becomes the 28th.
  staff->Birthday = EncodeDate(2023, 1, 31);
  editor->LoadStaff(staff);
  editor->ComboMonth->setCurrentIndex(1);
  EXPECT_EQ(editor->ComboDay->count(), 28);
  EXPECT_EQ(editor->ComboDay->currentText(), QStringLiteral("28日"));
  EXPECT_EQ(editor->Staff()->Birthday, EncodeDate(2023, 2, 28));
  // The record itself is untouched until OK.
  EXPECT_EQ(staff->Birthday, EncodeDate(2023, 1, 31));
}

TEST(StaffEditorShops, CurrentShopLineIsCheckedAndLocked) {
  TStaffPagesFolder folder;
  TStaffEditor* editor = GetStaffEditor();
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    QListWidgetItem* own = StaffEditorLine(editor->CLBoxDisplayShops, QStringLiteral("本店"));
    EXPECT_EQ(own->checkState(), Qt::Checked);
    EXPECT_FALSE(own->flags() & Qt::ItemIsEnabled);
    // Another shop chosen: the old line is freed and unchecked, the new one locked. The
    // list is filled anew, so both lines are looked up again.
    editor->ComboShop->setCurrentIndex(editor->ComboShop->findText(QStringLiteral("駅前店")));
    Q_EMIT editor->ComboShop->activated(editor->ComboShop->currentIndex());
    own = StaffEditorLine(editor->CLBoxDisplayShops, QStringLiteral("本店"));
    QListWidgetItem* next = StaffEditorLine(editor->CLBoxDisplayShops, QStringLiteral("駅前店"));
    EXPECT_EQ(own->checkState(), Qt::Unchecked);
    EXPECT_TRUE(own->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(next->checkState(), Qt::Checked);
    EXPECT_FALSE(next->flags() & Qt::ItemIsEnabled);
    // A saved member's ID cannot be changed.
    EXPECT_TRUE(editor->EBoxStaffID->isReadOnly());
    return static_cast<int>(mrOk);
  }));
  TStaff* staff = folder.Staff(1);
  ASSERT_TRUE(editor->Execute(staff, staff->Shop()));
  EXPECT_TRUE(editor->ShopChanged());
  EXPECT_EQ(editor->Shop(), folder.Shop(2));
  EXPECT_EQ(editor->Staff()->WorkShops()->Count(), 1);
  EXPECT_EQ(editor->Staff()->WorkShops()->First(), folder.Shop(2));
}

TEST(StaffEditorRoles, ManagementPanelOnlyWithTheRoleButValuesKept) {
  struct Row {
    const char* Name;
    bool Admin;
  };
  for (const Row& row : {Row{"head office", true}, Row{"front desk", false}}) {
    SCOPED_TRACE(row.Name);
    TStaffPagesFolder folder(StaffPagesIni(!row.Admin, row.Admin));
    TStaffEditor* editor = GetStaffEditor();
    editor->LoadStaff(folder.Staff(1));
    EXPECT_EQ(!editor->PanelManagement->isHidden(), row.Admin);
    EXPECT_EQ(editor->Staff()->MyNumber, QStringLiteral("123456789012"));
    editor->SetReadOnly(!row.Admin);
    EXPECT_EQ(editor->PanelGeneral->isEnabled(), row.Admin);
    EXPECT_EQ(editor->ButtonOK->isEnabled(), row.Admin);
  }
}

}  // namespace
}  // namespace vesmar::test
