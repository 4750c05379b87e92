// The menu re-pricing for the tax change: which tables a PC converts by its roles, the backup
// of the menu tables before the change, only this shop's rows of the shop tables, whole-yen
// rounding by the fraction type, all or nothing, and no second conversion of a table.

#include "shell/options/MenuAdjustDlg.h"

#include "OptionFolder.h"
#include "platform/db/TableFile.h"
#include "platform/rtl/DateUtils.h"
#include "shell/options/FormOption.h"
#include "shell/options/MenuAdjustEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// The expected masks of the table choice and of PendingTables are written in these bits, so their
// positions must match the ones the dialog's own functions return.
constexpr unsigned MenuAdjustTestT = 1u << 0, MenuAdjustTestI = 1u << 1, MenuAdjustTestTS = 1u << 2,
                   MenuAdjustTestIS = 1u << 3;

// An installation on 2019-09-20 (8 % in force) with tax-inclusive input and menu rows of
// two shops in every menu table.
class MenuAdjustFixture : public ::testing::Test {
 protected:
  // The backup folder name 20190920_140509 and the conversion time shown in the memo are both
  // derived from this instant, so changing it means changing those expectations too.
  void SetUp() override { TVesmarClock::SetFixedNow(EncodeDateTime(2019, 9, 20, 14, 5, 9, 0)); }
  void TearDown() override {
    // The dialog goes before the folder, because the folder's destructor releases the database
    // sessions and finalizes Environment.
    FreeMenuAdjustDialog();
    Folder.reset();
    TVesmarClock::ClearFixedNow();
  }
  TMenuAdjustDialog* Open(bool front, bool admin, bool techAll, bool itemAll, int taxType = 2) {
    // The folder comes first because its constructor loads Environment, which the lines below then
    // change. Its INI file has FRONT=1 in any case, so a PC without the front role is made by
    // excluding the kind afterwards, while the admin role goes in through the INI.
    Folder = std::make_unique<TOptionFolder>(QString(), admin);
    if (!front) Environment->ApplicationKinds.Exclude(akFront);
    Environment->TechMenu.UseAllMenu = techAll;
    Environment->ItemMenu.UseAllMenu = itemAll;
    Environment->NewTaxInfo.TaxType = static_cast<uint8_t>(taxType);
    TDbSession& db = Folder->Session();
    // 1080 is 1000 plus 8 % and converts exactly to 1100. 1000 gives 1018.51..., which shows how
    // the fraction is treated.
    db.ExecNative(QStringLiteral("INSERT INTO Menu_T (TechID, Caption, Price) VALUES (1, 'カット', 1080), (2, 'カラー', 1000)"));
    db.ExecNative(QStringLiteral("INSERT INTO Menu_I (ItemID, Caption, Price, Cost) VALUES (1, 'シャンプー', 1080, 540)"));
    // Both shops start with equal prices, so after a run a difference between the rows can only
    // come from the shop filter.
    db.ExecNative(QStringLiteral("INSERT INTO Menu_TS (ShopID, TechID, Price) VALUES (1, 1, 1080), (2, 1, 1080)"));
    db.ExecNative(QStringLiteral("INSERT INTO Menu_IS (ShopID, ItemID, Price, Cost) VALUES (1, 1, 1080, 540), "
                                 "(2, 1, 1080, 540)"));
    TMenuAdjustDialog* dlg = GetMenuAdjustDialog();
    // Changed is cleared and Prepare called by hand because the dialog is not shown through its
    // normal opening here. A later true therefore comes from the run itself.
    dlg->Changed = false;
    dlg->Prepare();
    return dlg;
  }
  double Value(const QString& sql) const { return Folder->Session().SelectValue(sql).toDouble(); }
  // Clicks the run button and answers its warning with Yes and what follows with OK.
  void Run(TMenuAdjustDialog* dlg, int answers = 1) {
    // The answers are queued before the click, since the messages open inside it and take them in
    // order: first the warning, then the closing message. A question beyond the queue fails the
    // test through OnUnscripted.
    Folder->Dialogs.Push(TDialogAnswer::Message(mrYes));
    for (int i = 0; i < answers; ++i) Folder->Dialogs.Push(TDialogAnswer::Message(mrOk));
    dlg->ButtonExecute->Click();
  }
  QString Memo(const TMenuAdjustDialog* dlg) const { return dlg->MBoxInfo->toPlainText(); }

  std::unique_ptr<TOptionFolder> Folder;
};

// The front role takes a shop table (TS, IS) where that menu is kept per shop, and the admin role
// takes a master table (T, I) where it is managed centrally. With both roles, central treatments
// and per-shop items give T and IS. A role whose menus are all kept the other way gets 0.
TEST(MenuAdjustTables, ChosenByRolesAndCentralManagement) {
  struct Row {
    const char* Name;
    bool Front, Admin, TechAll, ItemAll;
    unsigned Expected;
  } rows[] = {
      {"front desk, per shop", true, false, false, false, MenuAdjustTestTS | MenuAdjustTestIS},
      {"front desk, both central", true, false, true, true, 0},
      {"admin, both central", false, true, true, true, MenuAdjustTestT | MenuAdjustTestI},
      {"admin, both per shop", false, true, false, false, 0},
      {"both roles, tech central, items per shop", true, true, true, false, MenuAdjustTestT | MenuAdjustTestIS},
      {"both roles, items central", true, true, false, true, MenuAdjustTestI | MenuAdjustTestTS},
      {"no role", false, false, true, false, 0},
  };
  for (const Row& r : rows)
    EXPECT_EQ(MenuAdjustTablesFor(r.Front, r.Admin, r.TechAll, r.ItemAll), r.Expected) << r.Name;
}

TEST_F(MenuAdjustFixture, MemoAndRunButtonFollowTheTaxTypeAndTables) {
  TMenuAdjustDialog* dlg = Open(true, true, true, false);
  EXPECT_EQ(Memo(dlg), QStringLiteral("====== 現在の税入力設定 ======\n\n■税入力設定：内税 8 %\n"
                                      "■技術メニューの料金を本部で管理する\n■商品メニューの料金を店舗で管理する\n\n"
                                      "以下の変更を行います\n・マスターの技術メニュー料金\n・店舗での商品メニュー料金"));
  EXPECT_TRUE(dlg->ButtonExecute->isEnabled());
  EXPECT_TRUE(dlg->ButtonOK->isHidden());

  // The same dialog is prepared again after the settings change, so Prepare has to rebuild both
  // the memo and the button state from Environment. Type 1 is tax-exclusive input, where prices
  // need no conversion.
  Environment->NewTaxInfo.TaxType = 1;
  dlg->Prepare();
  EXPECT_TRUE(Memo(dlg).endsWith(QStringLiteral("税別入力のため料金変更の必要はありません\n10月1日以降は消費税10%で計算されます")));
  EXPECT_FALSE(dlg->ButtonExecute->isEnabled());

  Environment->NewTaxInfo.TaxType = 2;
  // Only the front role is left and both menus are now central, so the table mask is 0 and the
  // memo ends with the refusal instead of a list of changes.
  Environment->ApplicationKinds.Exclude(akAdmin);
  Environment->ItemMenu.UseAllMenu = true;
  dlg->Prepare();
  EXPECT_TRUE(Memo(dlg).endsWith(QStringLiteral("\n\nここでのメニューの変更はできません")));
  EXPECT_FALSE(dlg->ButtonExecute->isEnabled());
}

TEST_F(MenuAdjustFixture, ConvertsTheChosenTablesAfterTheBackup) {
  // Both roles with central treatments and per-shop items choose Menu_T and Menu_IS, one master
  // table and one shop table in a single run.
  TMenuAdjustDialog* dlg = Open(true, true, true, false);
  Run(dlg);
  ASSERT_TRUE(dlg->Changed);
  EXPECT_EQ(dlg->ProgressBar->maximum(), 3);
  EXPECT_EQ(dlg->ProgressBar->value(), 3);
  EXPECT_TRUE(Folder->Dialogs.Last().Text.startsWith(QStringLiteral("完了しました\r\n")));

  // Menu_T: every row, whole yen cut off (FractionType 0).
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 1")), 1100);
  // 1000 × 110 / 108 = 1018.51..., cut to 1018; rounding to the nearest yen would give 1019.
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 2")), 1018);
  // Menu_IS: this shop's price and cost; the second shop's row is untouched.
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_IS WHERE ShopID = 1")), 1100);
  // The cost is converted like the price: 540 × 110 / 108 = 550 exactly.
  EXPECT_EQ(Value(QStringLiteral("SELECT Cost FROM Menu_IS WHERE ShopID = 1")), 550);
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_IS WHERE ShopID = 2")), 1080);
  EXPECT_EQ(Value(QStringLiteral("SELECT Cost FROM Menu_IS WHERE ShopID = 2")), 540);
  // Tables not chosen stay as they were.
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_I")), 1080);
  // Two rows of 1080 make 2160, so the sum shows that neither shop's row was converted.
  EXPECT_EQ(Value(QStringLiteral("SELECT SUM(Price) FROM Menu_TS")), 2160);

  // The backup folder holds the menu tables as they were before the update.
  const QString folder = Environment->Backup.BackupDir + QStringLiteral("/Menu/20190920_140509");
  // The list is compared whole and in order. The backup covers the tables that are not converted
  // and Menu_Set as well, not just the two chosen ones.
  QStringList names;
  for (const QString& file : TTableFile::List(folder)) names << QFileInfo(file).fileName();
  EXPECT_EQ(names, (QStringList{"Menu_I.db", "Menu_IS.db", "Menu_Set.db", "Menu_T.db", "Menu_TS.db"}));
  auto backupT = TDbSession::OpenFile(TTableFile::FileNameFor(folder, QStringLiteral("Menu_T")), false);
  // A backup taken after the update would hold 1018 here.
  EXPECT_EQ(backupT->SelectValue(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 2")).toDouble(), 1000);
  auto backupIS = TDbSession::OpenFile(TTableFile::FileNameFor(folder, QStringLiteral("Menu_IS")), false);
  EXPECT_EQ(backupIS->SelectValue(QStringLiteral("SELECT SUM(Price) FROM Menu_IS")).toDouble(), 2160);

  // NoDialog is written by a successful run; the failed run further down leaves the key out of the
  // file.
  EXPECT_EQ(Folder->Ini(QStringLiteral("TaxInfo"), QStringLiteral("NoDialog")), QStringLiteral("1"));
  EXPECT_EQ(dlg->ButtonCancel->Caption(), QStringLiteral("閉じる"));
  EXPECT_FALSE(dlg->ButtonExecute->isEnabled());
}

TEST_F(MenuAdjustFixture, ASecondRunOfTheSameConversionIsRefused) {
  TMenuAdjustDialog* dlg = Open(true, true, true, false);
  Run(dlg);
  ASSERT_TRUE(dlg->Changed);

  // The next opening, on this PC or another one of the shop: nothing left to convert.
  FreeMenuAdjustDialog();
  // The clock moves on five days, so the time 2019/09/20 14:05 in the memo must come from the
  // stored record of the first run and not from the current time.
  TVesmarClock::SetFixedNow(EncodeDateTime(2019, 9, 25, 9, 0, 0, 0));
  dlg = GetMenuAdjustDialog();
  // Open is not used again, because it would build a new installation without the record of the
  // first conversion.
  dlg->Prepare();
  EXPECT_EQ(dlg->PendingTables(), 0u);
  EXPECT_FALSE(dlg->ButtonExecute->isEnabled());
  EXPECT_TRUE(Memo(dlg).contains(QStringLiteral("以下は変更済みのため、もう一度は変更しません\n"
                                                "・マスターの技術メニュー料金（2019/09/20 14:05 に変更）")));
  dlg->ButtonExecute->Click();  // refused without a question
  // A second pass would turn 1100 into 1100 × 110 / 108 = 1120.37, that is 1120.
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 1")), 1100);

  // A front-desk PC of the second shop still converts its own rows, once.
  Environment->ShopID = 2;
  Environment->ApplicationKinds.Exclude(akAdmin);
  Environment->TechMenu.UseAllMenu = false;
  dlg->Prepare();
  // Menu_IS is pending again although shop 1 has converted it, so the record of a shop table
  // counts for one shop and not for the table as a whole.
  EXPECT_EQ(dlg->PendingTables(), MenuAdjustTestTS | MenuAdjustTestIS);
  Run(dlg);
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_TS WHERE ShopID = 2")), 1100);
  // Shop 1 had its treatments managed centrally in the first run, so its Menu_TS row has not been
  // converted by either run.
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_TS WHERE ShopID = 1")), 1080);
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_IS WHERE ShopID = 1")), 1100) << "not converted twice";
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_IS WHERE ShopID = 2")), 1100);
}

// The prices separate the rounding rules: 1000 gives 1018.51..., 1080 gives exactly 1100 and 999
// gives exactly 1017.5, the half-yen case. Type 0 cuts these to 1018, 1100 and 1017, while types 1
// and 2 are both expected to give 1019, 1100 and 1018.
TEST_F(MenuAdjustFixture, RoundsToWholeYenByTheFractionType) {
  struct Row {
    int FractionType;
    double For1000, For1080, For999;
  } rows[] = {{0, 1018, 1100, 1017}, {1, 1019, 1100, 1018}, {2, 1019, 1100, 1018}};
  for (const Row& r : rows) {
    TMenuAdjustDialog* dlg = Open(false, true, true, true);
    // This has to follow Open, whose folder constructor reloads Environment. Prepare has already
    // run by then, so the run must use the fraction type in force when the button is clicked.
    Environment->FractionType = static_cast<uint8_t>(r.FractionType);
    Folder->Session().ExecNative(QStringLiteral("INSERT INTO Menu_T (TechID, Price) VALUES (3, 999), (4, NULL)"));
    Run(dlg);
    EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 2")), r.For1000) << r.FractionType;
    EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 1")), r.For1080) << r.FractionType;
    EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 3")), r.For999) << r.FractionType;
    // A menu row without a price keeps NULL. Value would return 0 for it and hide the difference.
    EXPECT_TRUE(Folder->Session().SelectValue(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 4")).isNull());
    EXPECT_EQ(Value(QStringLiteral("SELECT Cost FROM Menu_I")), 550) << r.FractionType;
    FreeMenuAdjustDialog();
    // The old folder must be gone before the next Open. Otherwise make_unique would build the new
    // one first, and the old destructor would then finalize the Environment just loaded.
    Folder.reset();
  }
}

TEST_F(MenuAdjustFixture, AFailedUpdateLeavesEveryTableAsItWas) {
  TMenuAdjustDialog* dlg = Open(true, true, true, false);
  // Menu_T is converted first; the update of Menu_IS then fails.
  Folder->Session().ExecNative(QStringLiteral(
      "CREATE TRIGGER menu_adjust_test BEFORE UPDATE ON Menu_IS BEGIN SELECT RAISE(ABORT, 'disk I/O'); END"));
  Run(dlg);
  EXPECT_FALSE(dlg->Changed);
  EXPECT_EQ(Folder->Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(Folder->Dialogs.Last().Text.contains(QStringLiteral("変更前のまま")));
  EXPECT_FALSE(Folder->Dialogs.Last().Text.contains(QStringLiteral("disk I/O"))) << "engine text goes to the log";
  // Menu_T had already been updated when Menu_IS failed, so 1080 here means that its update was
  // rolled back together with the other.
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 1")), 1080);
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_IS WHERE ShopID = 1")), 1080);
  EXPECT_EQ(Folder->Ini(QStringLiteral("TaxInfo"), QStringLiteral("NoDialog")), QStringLiteral("<none>"));
  EXPECT_TRUE(dlg->ButtonExecute->isEnabled()) << "may be run again once mended";

  // Mended, the same opening converts.
  Folder->Session().ExecNative(QStringLiteral("DROP TRIGGER menu_adjust_test"));
  // This run has no Prepare before it, so the failed run must leave the tables pending in the open
  // dialog and store no record of a conversion.
  Run(dlg);
  EXPECT_TRUE(dlg->Changed);
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_IS WHERE ShopID = 1")), 1100);
}

TEST_F(MenuAdjustFixture, AFailedBackupChangesNothing) {
  TMenuAdjustDialog* dlg = Open(true, true, true, false);
  // The backup folder's place is taken by a file.
  Environment->Backup.BackupDir = Folder->Path() + QStringLiteral("/taken");
  // With a plain file at that path, no Menu folder can be created below it and the backup fails
  // before a price is touched.
  WriteBytes(Environment->Backup.BackupDir, "x");
  Run(dlg);
  EXPECT_FALSE(dlg->Changed);
  EXPECT_TRUE(Folder->Dialogs.Last().Text.startsWith(QStringLiteral("バックアップに失敗しました")));
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 1")), 1080);
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_IS WHERE ShopID = 1")), 1080);
}

TEST_F(MenuAdjustFixture, TheOptionsHubRestartsAfterAConversion) {
  Open(true, true, true, false);
  TFormOption& page = *GetFormOption();
  int quits = 0;
  // The handler counts the requests to quit instead of ending the test process. It holds a
  // reference to the local counter, so the page is deleted before the test returns.
  page.OnQuitProgram = [&quits] { ++quits; };
  SetOptionCommand(QStringLiteral("ButtonForTaxChange"), ExecuteMenuAdjustFromOptions);

  // Closed without a run: no restart.
  Folder->Dialogs.Push(TDialogAnswer::Form(mrCancel));
  page.ButtonClick(QStringLiteral("ButtonForTaxChange"));
  EXPECT_EQ(quits, 0);

  // The form closes with mrCancel as in the first round, yet a restart is expected now. The
  // restart therefore depends on the conversion having been made and not on how the dialog was
  // closed.
  Folder->Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    static_cast<TMenuAdjustDialog&>(form).ButtonExecute->Click();
    return static_cast<int>(mrCancel);
  }));
  // These three answers go, in order, to the warning before the run, the completion message and
  // the restart notice.
  Folder->Dialogs.Push(TDialogAnswer::Message(mrYes));
  Folder->Dialogs.Push(TDialogAnswer::Message(mrOk));
  Folder->Dialogs.Push(TDialogAnswer::Message(mrOk));
  page.ButtonClick(QStringLiteral("ButtonForTaxChange"));
  EXPECT_EQ(Folder->Dialogs.Last().Text, QStringLiteral("変更を反映するにはVESMARの再起動が必要です"));
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(Value(QStringLiteral("SELECT Price FROM Menu_T WHERE TechID = 1")), 1100);
  // The command was registered outside the page, so it is cleared here to keep it from reaching
  // later tests.
  SetOptionCommand(QStringLiteral("ButtonForTaxChange"), {});
  delete &page;
}

}  // namespace
