// The staff page: its views, header sorting, the personal number masked without the role
// (also in CSV), hidden columns left out of CSV, adding and restoring members.
#include "StaffPagesFixture.h"

#include "platform/rtl/Cp932.h"
#include "platform/inifile/IniFiles.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>

namespace vesmar::test {
namespace {

// Drives the single staff page over a seeded data folder and compares its grid with the members
// that folder holds, and where a test needs it also the exported CSV, the ini file, the master
// lists in memory and the Staff table. Each test builds a TStaffPagesFolder before showing the
// page, because the folder loads the master records the page lists and frees the page again in its
// destructor. Answers to dialogs are queued before the click that opens them.
TFormStaffAdmin* StaffAdminShown() {
  TFormStaffAdmin* page = GetFormStaffAdmin();
  ShowPage(page, nullptr);
  return page;
}

// The save dialog is answered with the given path, so the export runs without a user. The bytes
// are decoded from CP932 before any Japanese header text is compared. A file that cannot be opened
// gives an empty string.
QString StaffAdminCsv(TFormStaffAdmin* page, const QString& file) {
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return FromCp932(f.readAll());
}

TEST(StaffAdminViews, TabsListTheirMembers) {
  TStaffPagesFolder folder;
  TFormStaffAdmin* page = StaffAdminShown();
  ASSERT_EQ(page->TabsMain->count(), 2);
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 0), QStringList({"1", "2", "3"}));
  EXPECT_EQ(page->ButtonDelete->Caption(), QStringLiteral("スタッフ削除"));
  page->TabsMain->setCurrentIndex(1);
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 0), QStringList({"4"}));
  EXPECT_EQ(page->ButtonDelete->Caption(), QStringLiteral("スタッフ復活"));

  // Grouping by shop makes one tab per shop, the disabled one included, and returns to the first
  // tab. Member 4 also belongs to shop 1 but is deleted, so only 1 and 2 are listed.
  page->RadioShop->setChecked(true);
  ASSERT_EQ(page->TabsMain->count(), 3);
  EXPECT_EQ(page->TabsMain->currentIndex(), 0);
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 0), QStringList({"1", "2"}));
  page->TabsMain->setCurrentIndex(2);  // the disabled shop has nobody: one empty row
  // Two rows are the header and one blank line, so an empty list still has a row 1 to read.
  EXPECT_EQ(page->GridStaff->RowCount(), 2);
  EXPECT_EQ(page->GridStaff->Cells(0, 1), QString());

  page->RadioVisitType->setChecked(true);
  page->TabsMain->setCurrentIndex(1);  // ネイル
  // Only member 1 is seeded with visit type 2 in Staff_V.
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 0), QStringList({"1"}));
}

TEST(StaffAdminSort, HeaderClicksAlternateAndColumnZeroKeepsTheStandardOrder) {
  TStaffPagesFolder folder;
  TFormStaffAdmin* page = StaffAdminShown();
  page->SortByColumn(2);  // kana: さとう, すずき, やまだ
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 0), QStringList({"3", "2", "1"}));
  page->SortByColumn(2);
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 0), QStringList({"1", "2", "3"}));
  // Members 2 and 3 are seeded with Sexuality 0 and member 1 with 1, so this click has to move
  // member 2 to the top of the 1, 2, 3 order left by the second kana click.
  page->SortByColumn(3);  // sex after two clicks is descending now: 女 first
  EXPECT_EQ(page->GridStaff->Cells(0, 1), QStringLiteral("2"));
  page->SortByColumn(0);
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 0), QStringList({"1", "2", "3"}));
  // A second click on column 0 must not reverse the rows, unlike the kana column above.
  page->SortByColumn(0);
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 0), QStringList({"1", "2", "3"}));
}

TEST(StaffAdminPersonalNumber, MaskedWithoutTheRoleOnScreenAndInCsv) {
  struct Row {
    const char* Name;
    bool Admin;
    const char* Shown;
  };
  for (const Row& row : {Row{"head office", true, "123456789012"}, Row{"front desk", false, "******"}}) {
    SCOPED_TRACE(row.Name);
    // The folder is rebuilt for each row, so the page is created anew under that role and keeps
    // nothing from the previous pass.
    TStaffPagesFolder folder(StaffPagesIni(!row.Admin, row.Admin));
    TFormStaffAdmin* page = StaffAdminShown();
    EXPECT_EQ(page->GridStaff->Cells(13, 1), QString::fromUtf8(row.Shown));
    EXPECT_EQ(page->ButtonAdd->isEnabled(), row.Admin);
    EXPECT_EQ(!page->LabelReadOnly->isHidden(), !row.Admin);
    // Lines of the field list have the same index as the grid columns, so item 13 stands for the
    // personal number. Without the role it is both unchecked and disabled, which keeps the user
    // from switching the column on.
    QListWidgetItem* line = page->CLBoxField->item(13);
    EXPECT_EQ(line->checkState() == Qt::Checked, row.Admin);
    EXPECT_EQ(static_cast<bool>(line->flags() & Qt::ItemIsEnabled), row.Admin);
    const QString csv = StaffAdminCsv(page, folder.F.File(QStringLiteral("staff.csv")));
    EXPECT_EQ(csv.contains(QStringLiteral("123456789012")), row.Admin);
    EXPECT_EQ(csv.contains(QStringLiteral("999988887777")), row.Admin);
    // The header is checked as well as the numbers of members 1 and 3: without the role the whole
    // column is left out of the CSV, not just masked as on screen.
    EXPECT_EQ(csv.contains(QStringLiteral("マイナンバー")), row.Admin);
  }
}

TEST(StaffAdminColumns, UncheckedColumnLeavesTheSettingAndTheCsv) {
  TStaffPagesFolder folder(StaffPagesIni(false, true, QStringLiteral("[FingerAuth]\nEnabled=1\n")));
  TFormStaffAdmin* page = StaffAdminShown();
  EXPECT_EQ(page->GridStaff->ColCount(), 16);
  EXPECT_EQ(page->CLBoxField->count(), 16);
  page->CLBoxField->item(8)->setCheckState(Qt::Unchecked);  // 住所
  // The setting is a comma-separated list of visible column indexes and changes as soon as the box
  // is unchecked. Splitting it compares whole entries.
  const QStringList setting = Environment->StaffAdmin.DisplayCols_Staff.split(u',');
  EXPECT_FALSE(setting.contains(QStringLiteral("8")));
  EXPECT_TRUE(setting.contains(QStringLiteral("13")));
  EXPECT_EQ(page->GridStaff->ColWidths(8), -1);
  const QString csv = StaffAdminCsv(page, folder.F.File(QStringLiteral("staff.csv")));
  const QString header = csv.section(QStringLiteral("\r\n"), 0, 0);
  EXPECT_FALSE(header.contains(QStringLiteral("住所")));
  EXPECT_TRUE(header.contains(QStringLiteral("電話番号1")));
  // One more than the number of commas gives the fields: 16 columns less the hidden address leaves
  // 15.
  EXPECT_EQ(header.count(u',') + 1, 15);
  delete page;  // the section is written when the page goes
  // A new TIniFile reads what was written to disk, not the copy held in Environment.
  const QString saved = TIniFile(EnvironmentFileName)
                            .ReadString(QStringLiteral("StaffAdmin"), QStringLiteral("DisplayCols_Staff"), QString());
  EXPECT_TRUE(saved.split(u',').contains(QStringLiteral("13")));
  EXPECT_FALSE(saved.split(u',').contains(QStringLiteral("8")));
}

TEST(StaffAdminChanges, AddSavesANewMemberAndRestoreBringsOneBack) {
  TStaffPagesFolder folder;
  TFormStaffAdmin* page = StaffAdminShown();
  TScriptedDialogs dialogs;
  // The callback runs while the editor is open and fills it in as a user would; its return value
  // closes the dialog as OK.
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog&) {
    TStaffEditor* editor = GetStaffEditor();
    editor->EBoxFamilyName->setText(QStringLiteral("高橋"));
    editor->EBoxFirstName->setText(QStringLiteral("四郎"));
    return static_cast<int>(mrOk);
  }));
  page->ButtonAddClick();
  TStaff* added = AllStaffList->Last();
  ASSERT_EQ(added->FamilyName, QStringLiteral("高橋"));
  // The deleted member 4 still occupies its ID, so the new one gets 5. The shop comes out as 1,
  // the ShopID in the ini text.
  EXPECT_EQ(added->ID(), 5);
  EXPECT_EQ(added->Shop(), folder.Shop(1));
  EXPECT_GE(folder.Shop(1)->ActiveStaffList()->IndexOf(added), 0);
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT FamilyName FROM Staff WHERE StaffID = 5")).toString(),
            QStringLiteral("高橋"));
  EXPECT_EQ(StaffPagesColumn(page->GridStaff, 0).size(), 4);

  page->TabsMain->setCurrentIndex(1);
  // Row 0 is the header, so row 1 is the deleted member 4. On this tab the delete button restores,
  // after a confirmation.
  page->SelectRow(1);
  dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDeleteClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("田中 三郎 を元に戻します。よろしいですか？"));
  TStaff* restored = folder.Staff(4);
  EXPECT_TRUE(restored->Active);
  EXPECT_GE(ActiveStaffList->IndexOf(restored), 0);
  EXPECT_GE(folder.Shop(1)->ActiveStaffList()->IndexOf(restored), 0);
  // The query returns the Status value itself, not a number of rows: 0 is active, 1 was the seeded
  // deleted state.
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT Status FROM Staff WHERE StaffID = 4")), 0);
  EXPECT_EQ(page->GridStaff->Cells(0, 1), QString());  // the deleted tab is empty now
}

}  // namespace
}  // namespace vesmar::test
