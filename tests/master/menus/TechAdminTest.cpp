// The technique menu page on a real data folder: header sorting, reordering only in the
// stored order, delete and restore, the editor's mode by roles, adding and copying, and two
// PCs adding menus at the same moment.
#include "MenuPagesFixture.h"

#include "core/model/ShopClasses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <vector>
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"

namespace vesmar::test {
namespace {

// Drives the technique menu page with real clicks and scripted dialogs, and compares the grid with
// the Menu_T rows and the loaded menu lists. The page is a single instance, opened here at a fixed
// size so that the clicked cells are on screen, and it has to be deleted before its data folder
// goes. The concurrency test starts this same test program twice as child processes, which run
// only the child test on the parent's folder. Parent and children keep in step through files: each
// child writes a ready file, then both wait for the go file.
TFormTechAdmin* TechAdminOpen() {
  TFormTechAdmin* page = GetFormTechAdmin();
  ShowPage(page, nullptr);
  page->resize(900, 600);
  return page;
}

// Clicking a header sorts by that column, a second click on it reverses the order, and column 0
// brings back the stored order. Moving rows is accepted only in that order, because a move
// rewrites SortIndex.
TEST(TechAdminPage, HeaderSortsAlternateAndReorderingNeedsTheStoredOrder) {
  TMenuPagesFolder folder;
  TFormTechAdmin* page = TechAdminOpen();
  TStringGrid* grid = page->GridTech;
  EXPECT_EQ(page->TabVisitType->count(), 1);
  EXPECT_EQ(page->TabCategory->count(), 2) << "the disabled category gets no tab";
  EXPECT_EQ(MenuPagesColumn(grid, 0), (QStringList{"1", "2"}));
  EXPECT_EQ(grid->Cells(2, 1), QStringLiteral("5,000"));
  EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("60分"));

  MenuPagesClickCell(grid, 1, 0);
  EXPECT_EQ(MenuPagesColumn(grid, 1), (QStringList{"カット", "ロング"}));
  EXPECT_EQ(page->CellColor(1, 0), static_cast<TColor>(0x800000)) << "the sorted column's header";
  MenuPagesClickCell(grid, 1, 0);
  EXPECT_EQ(MenuPagesColumn(grid, 1), (QStringList{"ロング", "カット"}));
  MenuPagesClickCell(grid, 2, 0);  // price, descending flag now clear again
  EXPECT_EQ(MenuPagesColumn(grid, 2), (QStringList{"4,000", "5,000"}));

  // Sorted by another column: only the message.
  {
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::Message(mrOk));
    MenuPagesClickCell(grid, 1, 1);
    // The handler is called directly, so the refusal is tested in the handler itself, whatever
    // state the button is in. SortIndex must stay as seeded.
    page->ButtonUpDownClick(1);
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("表示順序の変更はID順にしてから行ってください"));
    EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT SortIndex FROM Menu_T WHERE TechID = 1")).toInt(), 1);
  }
  MenuPagesClickCell(grid, 0, 0);
  EXPECT_EQ(MenuPagesColumn(grid, 0), (QStringList{"1", "2"})) << "column 0 is the stored order";
  MenuPagesClickCell(grid, 0, 1);
  // Menu 1 is the first row, so there is nothing above to swap with. After the move down it is the
  // last of two rows and the buttons change over.
  EXPECT_FALSE(page->ButtonUp->isEnabled());
  EXPECT_TRUE(page->ButtonDown->isEnabled());
  QTest::mouseClick(page->ButtonDown, Qt::LeftButton);
  EXPECT_EQ(MenuPagesColumn(grid, 0), (QStringList{"2", "1"}));
  EXPECT_EQ(grid->Row(), 2) << "the moved row stays current";
  EXPECT_TRUE(page->ButtonUp->isEnabled());
  EXPECT_FALSE(page->ButtonDown->isEnabled());
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT SortIndex FROM Menu_T WHERE TechID = 1")).toInt(), 2);
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT SortIndex FROM Menu_T WHERE TechID = 2")).toInt(), 1);
  // The loaded list must be reordered as well as the table, or other users of the list would keep
  // the old order.
  EXPECT_LT(TechMenuList->IndexOf(TechMenuList->FindByID(2)),
            TechMenuList->IndexOf(TechMenuList->FindByID(1)));
}

// Checks that one button deletes or restores depending on the selected row, and that only Status
// changes: 1 for deleted, 0 for in use.
TEST(TechAdminPage, DeleteAndRestoreFollowTheRow) {
  TMenuPagesFolder folder;
  TFormTechAdmin* page = TechAdminOpen();
  TStringGrid* grid = page->GridTech;
  QTest::mouseClick(page->CBoxShowDeleted, Qt::LeftButton);
  ASSERT_EQ(MenuPagesColumn(grid, 0), (QStringList{"1", "2", "3"}));
  MenuPagesClickCell(grid, 1, 3);
  EXPECT_EQ(page->ButtonDelete->Caption(), QStringLiteral("技術の復元"));
  MenuPagesClickCell(grid, 1, 1);
  EXPECT_EQ(page->ButtonDelete->Caption(), QStringLiteral("技術の削除"));
  {
    TScriptedDialogs dialogs;
    // Cancel comes first, to show that nothing is written without a Yes.
    dialogs.Push(TDialogAnswer::Message(mrCancel));
    page->ButtonDeleteClick();
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("「ロング」を削除します。よろしいですか？"));
    EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Status FROM Menu_T WHERE TechID = 1")).toInt(), 0);
    dialogs.Push(TDialogAnswer::Message(mrYes));
    page->ButtonDeleteClick();
    EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Status FROM Menu_T WHERE TechID = 1")).toInt(), 1);
    // Menu 3 is still in row 3, because the menu just deleted stays visible while the box is
    // checked.
    MenuPagesClickCell(grid, 1, 3);
    dialogs.Push(TDialogAnswer::Message(mrYes));
    page->ButtonDeleteClick();
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("「ショート」を復元します。よろしいですか？"));
    EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Status FROM Menu_T WHERE TechID = 3")).toInt(), 0);
  }
  QTest::mouseClick(page->CBoxShowDeleted, Qt::LeftButton);
  EXPECT_EQ(MenuPagesColumn(grid, 0), (QStringList{"2", "3"})) << "the deleted menu is hidden";
  EXPECT_EQ(FOUND(TechMenuList->FindByID(1))->GetEnabled(), false) << "and stays in the list";
}

// Editing gives mode 2 only with the office role and no single shop chosen; the other rows give
// mode 1. Adding gives mode 2 whatever shop is chosen.
TEST(TechAdminPage, TheEditorModeFollowsRolesAndTheChosenShop) {
  struct Row {
    const char* Name;
    const char* Roles;
    int ShopIndex;  // -1: keep the selector as it starts
    int EditMode;
  };
  const Row rows[] = {
      {"all shops, all-shops selected", "FRONT=0\nADMIN=1\nOFFICE=1", -1, 2},
      {"all shops, a shop chosen", "FRONT=0\nADMIN=1\nOFFICE=1", 0, 1},
      {"front desk with the master role", "FRONT=1\nADMIN=1\nOFFICE=0", -1, 1},
      {"front desk only", "FRONT=1\nADMIN=0\nOFFICE=0", -1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Each pass needs its own folder, since the roles come from its ini text. The destructor at
    // the end of the pass also frees the page, so the next pass builds it under the new roles.
    TMenuPagesFolder folder(QStringLiteral("[ApplicationKind]\n") + QString::fromLatin1(row.Roles) +
                            QStringLiteral("\n[General]\nCompanyID=7\nShopID=1\n"));
    TFormTechAdmin* page = TechAdminOpen();
    EXPECT_EQ(page->ButtonAdd->isEnabled(), Environment->HasRole(akAdmin));
    EXPECT_EQ(!page->PanelShop->isHidden(), Environment->HasRole(akOffice));
    EXPECT_EQ(!page->ButtonShopList->isHidden(), Environment->HasRole(akOffice));
    if (row.ShopIndex >= 0) {
      page->ComboShop->setCurrentIndex(row.ShopIndex);
      // Called by hand, so the test does not depend on setCurrentIndex to run the page's handler.
      page->ComboShopChange();
    }
    // No row expects -1, so a dialog that never opens fails the comparison below.
    int mode = -1;
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      mode = GetTechInfoDlg()->EditMode();
      return int(mrCancel);
    }));
    MenuPagesClickCell(page->GridTech, 1, 1, true);  // a double-click edits
    EXPECT_EQ(mode, row.EditMode);
    if (Environment->HasRole(akAdmin)) {
      dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
        mode = GetTechInfoDlg()->EditMode();
        return int(mrCancel);
      }));
      page->ButtonAddClick();
      EXPECT_EQ(mode, 2) << "adding is a full edit";
    }
    // In the first row mode is already 2 before the add, so only this check shows that the second
    // dialog really opened.
    EXPECT_EQ(dialogs.Pending(), 0);
  }
}

// New menus take the next ID and the category of the open tab, and are saved only on OK. The seed
// ends at ID 4, so the add gets 5 and the copy gets 6.
TEST(TechAdminPage, AddAndCopySaveNewMenusWithTheirOwnIDs) {
  TMenuPagesFolder folder;
  TFormTechAdmin* page = TechAdminOpen();
  page->TabCategory->setCurrentIndex(1);  // カラー
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    TTechInfoDlg* dlg = GetTechInfoDlg();
    EXPECT_EQ(dlg->EBoxID->Value(), 5) << "the next ID is proposed";
    EXPECT_TRUE(dlg->EBoxID->isReadOnly());
    EXPECT_EQ(dlg->ComboCategory->currentText(), QStringLiteral("カラー"));
    MenuPagesType(dlg->EBoxCaption, QStringLiteral("フルカラー"));
    dlg->EBoxPrice->SetValue(Currency(7000));
    // SetValue is followed by OnChange by hand, so the dialog's change handler runs for a price
    // set in code as it would for typing.
    dlg->EBoxPrice->OnChange(dlg->EBoxPrice);
    return int(mrOk);
  }));
  page->ButtonAddClick();
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Caption FROM Menu_T WHERE TechID = 5")).toString(),
            QStringLiteral("フルカラー"));
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT CategoryID FROM Menu_T WHERE TechID = 5")).toInt(), 2);
  // The seeded SortIndex values end at 4, so 5 puts the new menu last.
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT SortIndex FROM Menu_T WHERE TechID = 5")).toInt(), 5);
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 5")).toInt(), 7000);
  EXPECT_EQ(MenuPagesColumn(page->GridTech, 1), (QStringList{"リタッチ", "フルカラー"}));

  // A copy: same values, the next ID; Cancel adds nothing.
  MenuPagesClickCell(page->GridTech, 1, 1);
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  page->ButtonCopyClick();
  // Four seeded menus and the one added above; the cancelled copy took no row.
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_T")), 5);
  dialogs.Push(TDialogAnswer::Form(mrOk));
  page->ButtonCopyClick();
  // Joining the columns compares them in one go. In SQL a NULL in one of them makes the whole text
  // NULL, so a value lost in copying fails too.
  EXPECT_EQ(folder.F
                .Value(QStringLiteral("SELECT Caption || '/' || Price || '/' || Minutes || '/' || CategoryID "
                                      "FROM Menu_T WHERE TechID = 6"))
                .toString(),
            QStringLiteral("リタッチ/3000/40/2"));
  // Six counts the disabled menu 3, which stays in both loaded lists.
  EXPECT_EQ(TechMenuList->Count(), 6);
  EXPECT_EQ(AllTechMenuList->Count(), 6);
  EXPECT_EQ(dialogs.Pending(), 0);
}

// ---- two PCs adding at once ----

// Waits until the file is there with its content.
bool TechAdminWaitFor(const QString& fileName, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  // The size is tested too, because a file exists for a moment before its content is written. The
  // files used here hold a single digit, so one that is not empty is complete.
  while (!QFile::exists(fileName) || QFileInfo(fileName).size() == 0) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(2);
  }
  return true;
}

// The child role: a PC that opens the editor for a new menu (so both PCs are shown the same
// proposed ID), waits for the release and saves.
TEST(TechAdminChild, AddsAMenu) {
  // Only the parent test sets this variable, so in a plain run of the program this test skips
  // itself.
  const QString folder = qEnvironmentVariable("VESMAR_TECHADMIN_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of TechAdminConcurrency";
  const QString name = qEnvironmentVariable("VESMAR_TECHADMIN_NAME");
  TMasterFolder f(QString(), folder);
  f.Master();
  TFormTechAdmin* page = TechAdminOpen();
  TScriptedDialogs dialogs;
  int proposed = 0;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    TTechInfoDlg* dlg = GetTechInfoDlg();
    proposed = static_cast<int>(dlg->EBoxID->Value());
    MenuPagesType(dlg->EBoxCaption, name);
    // Written from inside the open dialog: by now the ID has been proposed but nothing is saved,
    // which is the state both PCs must be in before the release.
    WriteBytes(folder + QStringLiteral("/ready-") + name, QByteArray::number(proposed));
    EXPECT_TRUE(TechAdminWaitFor(folder + QStringLiteral("/go"), 60000));
    return int(mrOk);
  }));
  page->ButtonAddClick();
  EXPECT_EQ(dialogs.Pending(), 0);
  // This test uses TMasterFolder directly, without the fixture that frees the pages, so the page
  // and dialog are deleted here while f still exists.
  delete page;
  delete GetTechInfoDlg();
}

// Both children are held with the editor open on the same proposed ID, then released together.
// Each must end up with its own row.
TEST(TechAdminConcurrency, TwoPCsAddingAMenuAtOnceKeepBoth) {
  TMenuPagesFolder folder;
  std::vector<std::unique_ptr<QProcess>> children;
  for (const char* name : {"A", "B"}) {
    auto p = std::make_unique<QProcess>();
    // Starts from the parent's environment, so the children keep its settings and gain only the
    // two variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESMAR_TECHADMIN_CHILD"), folder.F.Path());
    env.insert(QStringLiteral("VESMAR_TECHADMIN_NAME"), QString::fromLatin1(name));
    p->setProcessEnvironment(env);
    // With both channels merged, readAll() below puts the child's complete output into the failure
    // message.
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=TechAdminChild.AddsAMenu")});
    ASSERT_TRUE(p->waitForStarted(30000));
    children.push_back(std::move(p));
  }
  // Waiting for both ready files matters: if one child saved before the other opened its editor,
  // the second would be shown 6 and the clash would not be tested.
  ASSERT_TRUE(TechAdminWaitFor(folder.F.File(QStringLiteral("ready-A")), 60000));
  ASSERT_TRUE(TechAdminWaitFor(folder.F.File(QStringLiteral("ready-B")), 60000));
  EXPECT_EQ(ReadBytes(folder.F.File(QStringLiteral("ready-A"))), "5");
  EXPECT_EQ(ReadBytes(folder.F.File(QStringLiteral("ready-B"))), "5") << "both were shown the same ID";
  // The content must not be empty, since the waiting children ignore a file of size 0.
  WriteBytes(folder.F.File(QStringLiteral("go")), "1");
  for (auto& p : children) {
    ASSERT_TRUE(p->waitForFinished(120000));
    // A failed expectation in the child makes its exit code nonzero, which is how it reaches the
    // parent.
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
  }
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(*) FROM Menu_T WHERE Caption IN ('A', 'B')")), 2);
  // Counted by distinct ID, so it does not matter which PC got 5, only that the other one was
  // given a different ID.
  EXPECT_EQ(folder.F.Count(QStringLiteral("SELECT COUNT(DISTINCT TechID) FROM Menu_T WHERE TechID >= 5")), 2);
  // Checks that neither save overwrote an existing menu.
  EXPECT_EQ(folder.F.Value(QStringLiteral("SELECT Caption FROM Menu_T WHERE TechID = 1")).toString(),
            QStringLiteral("ロング"));
}

}  // namespace
}  // namespace vesmar::test
