// The staff passwords page: who is listed, a first password straight to the new-password
// prompt, a set one asked for first, and a first password refused without the role.
#include "StaffPagesFixture.h"

#include "core/support/DModuleSecure.h"
#include "database/DModuleNew.h"

#include <QComboBox>

namespace vesmar::test {
namespace {

// The password table is made by the start-up maintenance, not with the master tables.
void StaffPasswordTable(const TMasterFolder& f) {
  TDModuleNew creator(f.DataFolder(), [](const QString&) {}, {7, 2});
  creator.CreateTableIfMissing(QStringLiteral("Staff_PW.db"));
}

TDialogAnswer StaffPasswordEntry(const QString& text, bool twice) {
  QMap<QString, QString> texts{{QStringLiteral("EditPassword"), text}};
  if (twice) texts.insert(QStringLiteral("EditPasswordCheck"), text);
  return TDialogAnswer::Form(mrOk, texts);
}

TEST(StaffPasswordPage, FirstPasswordThenChangeAfterTheCurrentOne) {
  // Member 2's rank does not exist: not listed. Member 3 has a password under shop 2 only.
  TStaffPagesFolder folder(StaffPagesIni(true, true), [](const TMasterFolder& f) {
    StaffPasswordTable(f);
    f.Exec(QStringLiteral("UPDATE Staff SET Rank = 9 WHERE StaffID = 2"));
    f.Exec(QStringLiteral("UPDATE Staff SET ShopID = 1 WHERE StaffID = 3"));
  });
  GetDModuleSecure()->SaveStaffPassword(3, 2, 0, QStringLiteral("other"));
  TFormStaffPasswordAdmin* page = GetFormStaffPasswordAdmin();
  ShowPage(page, nullptr);
  EXPECT_EQ(page->ComboShop->currentText(), QStringLiteral("本店"));
  EXPECT_EQ(page->Title(), QStringLiteral("本店のスタッフ一覧"));
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 0), QStringList({"1", "3"}));
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 4), QStringList({"", ""}));
  EXPECT_TRUE(page->ButtonEdit->isEnabled());

  TScriptedDialogs dialogs;
  page->GridStaff->SetRow(1);
  dialogs.Push(StaffPasswordEntry(QStringLiteral("hana"), true));
  page->ButtonEditClick();
  ASSERT_EQ(dialogs.Log().size(), 1);
  EXPECT_EQ(dialogs.Log()[0].Caption, QStringLiteral("パスワードの設定"));
  EXPECT_EQ(page->GridStaff->Cells(4, 1), QStringLiteral("**********"));
  EXPECT_TRUE(GetDModuleSecure()->CheckStaffPassword(1, 1, 0, QStringLiteral("hana"), false));

  // Now the current password is asked first; a wrong one changes nothing.
  page->GridStaff->SetRow(1);
  dialogs.Push(StaffPasswordEntry(QStringLiteral("wrong"), false));
  dialogs.Push(TDialogAnswer::Message(mrCancel));
  page->ButtonEditClick();
  EXPECT_EQ(dialogs.Log()[1].Caption, QStringLiteral("パスワードの確認"));
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("パスワードが異なります"));
  EXPECT_TRUE(GetDModuleSecure()->CheckStaffPassword(1, 1, 0, QStringLiteral("hana"), false));

  page->GridStaff->SetRow(1);
  dialogs.Push(StaffPasswordEntry(QStringLiteral("hana"), false));
  dialogs.Push(StaffPasswordEntry(QStringLiteral("new"), true));
  page->ButtonEditClick();
  EXPECT_TRUE(GetDModuleSecure()->CheckStaffPassword(1, 1, 0, QStringLiteral("new"), false));
  EXPECT_EQ(dialogs.Pending(), 0);
}

TEST(StaffPasswordPage, FirstPasswordNeedsTheAdministrationRole) {
  TStaffPagesFolder folder(StaffPagesIni(true, false), StaffPasswordTable);
  TFormStaffPasswordAdmin* page = GetFormStaffPasswordAdmin();
  ShowPage(page, nullptr);
  TScriptedDialogs dialogs;
  page->GridStaff->SetRow(1);
  dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonEditClick();
  ASSERT_EQ(dialogs.Log().size(), 1);
  EXPECT_EQ(dialogs.Log()[0].Kind, TDialogKind::Message);
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Staff_PW")), 0);
}

}  // namespace
}  // namespace vesmar::test
