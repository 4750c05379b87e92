// The tax-change notice (its texts and buttons by the day, the roles, the tax type and who keeps
// the menu prices; what closing it stores; when it shows) and the demo-data maker (its gate,
// the confirmation, the backup before a change and the wait dialog).

#include "shell/taxnotice/FormDemoData.h"
#include "shell/taxnotice/FormTaxInformation.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "database/utility/DModuleUtility.h"
#include "platform/db/DbSession.h"
#include "platform/db/TableFile.h"
#include "platform/inifile/IniFiles.h"
#include "support/Installation.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/controls/XvSecureUtils.h"
#include "ui/controls/XvWaitDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// An installation with the roles asked for, the tables the demo operations use and a
// scripted dialog service that fails the test on an unscripted question.
class TTaxNoticeFolder {
 public:
  // The settings file must exist before LoadInstallationSettings reads it. Both roles and the tax
  // type are written as numbers; type 2 gives the tax-inclusive notice (内税) and type 1 the
  // exclusive one (外税).
  explicit TTaxNoticeFolder(bool front, bool admin, int taxType = 2) {
    WriteInstallation(FTemp.Path(), QStringLiteral("[ApplicationKind]\nFRONT=%1\nADMIN=%2\n"
                                                   "[General]\nCompanyID=7\nShopID=1\n[NewTaxInfo]\nTaxType=%3\n")
                                        .arg(front ? 1 : 0)
                                        .arg(admin ? 1 : 0)
                                        .arg(taxType));
    LoadInstallationSettings(FTemp.Path());
    // The pair 7, 1 repeats the CompanyID and ShopID written above. The settings are loaded first
    // because DatabaseDir comes from Environment.
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Customer.db", "Slip.db", "Slip_R.db", "D_Shop.db", "D_Visit.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    // ADD_FAILURE does not stop the test, so the later checks still run and the log shows the
    // question's text.
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted dialog: " << q.toStdString(); };
  }
  // Undoes the global state in turn: forms, hook, data modules, sessions, environment. Tests that
  // loop over rows build one folder per row, so anything left here would leak into the next row.
  ~TTaxNoticeFolder() {
    FreeFormTaxInformation();
    FreeFormDemoData();
    // An empty function disconnects the re-pricing. Without this the row that expects it
    // unconnected would inherit the hook of the row before.
    SetTaxNoticeMenuAdjust({});
    ResetDataModules();
    // FTemp is destroyed after this body has run, so the sessions are released while the database
    // folder still exists.
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  TTaxNoticeFolder(const TTaxNoticeFolder&) = delete;
  TTaxNoticeFolder& operator=(const TTaxNoticeFolder&) = delete;

  // Looked up at each call instead of being kept, so no pointer outlives ReleaseThreadSessions.
  TDbSession& Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  QString Ini(const QString& section, const QString& key) const {
    return TIniFile(Environment->EnvironmentFileName).ReadString(section, key, QStringLiteral("<none>"));
  }
  // The list is also empty when the Backup folder itself does not exist, which is the state before
  // the first backup.
  QStringList BackupFolders() const {
    return QDir(QDir(Environment->DatabaseDir).filePath(QStringLiteral("Backup")))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  }

  // Answers are pushed before the action that asks for them, because the dialog is answered inside
  // that call.
  TScriptedDialogs Dialogs;

 private:
  TempFolder FTemp;
};

// The rows cross the two limits of the calendar: the button turns on between 28 and 29 September,
// and the label changes from 8% to 10% on 1 October.
TEST(TaxNoticeTexts, FollowTheDayRolesTaxTypeAndMenuKeeping) {
  struct Row {
    const char* Name;
    int Year, Month, Day;
    bool Front, Admin;
    int TaxType;
    // Copied to UseAllMenu of the technique and the item menus. ItemAll alone leaves a shop its
    // button, while TechAll alone is enough to give the head office one.
    bool TechAll, ItemAll, Hooked;
    const char* Label;
    std::vector<const char*> Phrases;  // in the explanation, in this order
    // RunEnabled is compared only in rows where RunShown is true.
    bool RunShown, RunEnabled, BoxShown;
  };
  const Row rows[] = {
      {"exclusive tax: nothing to do", 2019, 9, 1, true, false, 1, false, false, true, "現在の設定：外税 ( 8% )",
       {"現在外税のメニューを使用しておられますので", "自動的に10%の消費税で計算されます。"}, false, false, true},
      {"shop before the 29th: the button waits", 2019, 9, 28, true, false, 2, false, false, true,
       "現在の設定：内税 ( 8% )", {"現在内税のメニュー", "以下のボタンから実行できます。", "※ボタンは9月29日以降に有効になります"},
       true, false, false},
      {"shop from the 29th", 2019, 9, 29, true, false, 2, false, true, true, "現在の設定：内税 ( 8% )",
       {"9月の最終営業日終了後か10月1日の営業前に実行してください。"}, true, true, false},
      {"shop from the 29th, re-pricing not connected", 2019, 9, 29, true, false, 2, false, false, false,
       "現在の設定：内税 ( 8% )", {"※ボタンは9月29日以降に有効になります"}, true, false, false},
      {"shop whose menus the head office keeps", 2019, 9, 29, true, false, 2, true, true, true, "現在の設定：内税 ( 8% )",
       {"メニュー料金の管理は本部で行う設定になっています。", "本部または管理者にご連絡ください"}, false, false, true},
      {"head office keeping the technique menus, any day", 2019, 9, 1, false, true, 2, true, false, true,
       "現在の設定：内税 ( 8% )", {"マスター送信し、店舗で受信してください。", "本部での変更はいつでも可能ですが、"}, true, true,
       false},
      {"head office, menus kept by the shops", 2019, 9, 1, false, true, 2, false, false, true, "現在の設定：内税 ( 8% )",
       {"それぞれの店舗でメニュー料金変更処理を行ってください。"}, false, false, true},
      {"both roles, shop-kept menus, before the 29th", 2019, 9, 1, true, true, 2, false, false, true,
       "現在の設定：内税 ( 8% )", {"※ボタンは9月29日以降に有効になります", "メニュー料金は店舗で管理しておりますので、"},
       true, false, true},
      {"the change day itself", 2019, 10, 1, true, false, 1, false, false, true, "現在の設定：外税 ( 10% )", {}, false,
       false, true},
  };
  for (const Row& r : rows) {
    TTaxNoticeFolder folder(r.Front, r.Admin, r.TaxType);
    // The fraction is a time of day, 0.4 being 09:36, so the day limits are tested with a time
    // part as in real use.
    FixedClock clock(EncodeDate(r.Year, r.Month, r.Day) + 0.4);
    // The menu flags and the hook are set before the form is built, since the checks read the form
    // straight after its construction.
    Environment->TechMenu.UseAllMenu = r.TechAll;
    Environment->ItemMenu.UseAllMenu = r.ItemAll;
    // An empty lambda is enough: the notice looks at whether something is connected, not at what
    // it does.
    if (r.Hooked) SetTaxNoticeMenuAdjust([] {});
    TFormTaxInformation form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("消費税率変更に関して")) << r.Name;
    EXPECT_EQ(form.LabelCurrentInfo->text(), QString::fromUtf8(r.Label)) << r.Name;
    EXPECT_EQ(form.LabelCurrentInfo->palette().color(QPalette::WindowText), r.TaxType == 1 ? QColor(Qt::blue) : QColor(Qt::red))
        << r.Name;
    // Each search starts at the last hit, so phrases that occur in the wrong order fail as well as
    // missing ones.
    qsizetype at = 0;
    for (const char* phrase : r.Phrases) {
      const qsizetype found = form.InfoText().indexOf(QString::fromUtf8(phrase), at);
      EXPECT_GE(found, 0) << r.Name << ": " << phrase;
      // A miss returns -1; the maximum keeps the old position, so the remaining phrases are still
      // searched from the last hit.
      at = std::max<qsizetype>(at, found);
    }
    // The notice text has CRLF line ends, but toPlainText gives LF. The replacement works on a
    // copy because replace changes its string in place.
    EXPECT_EQ(form.MBoxInfo->toPlainText(), QString(form.InfoText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
        << r.Name;
    // The form is never shown here, so isVisible would be false for every child; isHidden tells
    // whether the button itself was hidden.
    EXPECT_EQ(!form.ButtonRun->isHidden(), r.RunShown) << r.Name;
    if (r.RunShown) {
      EXPECT_EQ(form.ButtonRun->isEnabled(), r.RunEnabled) << r.Name;
    }
    EXPECT_EQ(!form.CBoxNeverShowDialog->isHidden(), r.BoxShown) << r.Name;
    // The hint depends on the hook alone. On 28 September with the hook set, the button is off and
    // the hint is still empty.
    EXPECT_EQ(form.ButtonRun->toolTip().isEmpty(), r.Hooked) << r.Name << ": the hint says why it is off";
  }
}

// The third row has a button but no box, so closing writes no key at all. On 1 October "1" is
// stored although the box is not checked, which keeps the notice from returning.
TEST(TaxNoticeClose, StoresTheChoiceOnlyWhereItWasOffered) {
  struct Row {
    const char* Name;
    int Month, Day, TaxType;
    bool Check;
    const char* Stored;
  };
  const Row rows[] = {
      {"exclusive, box checked", 9, 1, 1, true, "1"},
      {"exclusive, box left", 9, 1, 1, false, "0"},
      {"shop button without the box", 9, 1, 2, false, "<none>"},
      {"on the change day always", 10, 1, 2, false, "1"},
  };
  for (const Row& r : rows) {
    TTaxNoticeFolder folder(true, false, r.TaxType);
    FixedClock clock(EncodeDate(2019, r.Month, r.Day));
    TFormTaxInformation form;
    // Shown first, so that the last check proves that the click closed it.
    form.show();
    form.CBoxNeverShowDialog->setChecked(r.Check);
    form.ButtonClose->Click();
    EXPECT_EQ(folder.Ini(QStringLiteral("TaxInfo"), QStringLiteral("NoDialog")), QString::fromUtf8(r.Stored)) << r.Name;
    EXPECT_FALSE(form.isVisible()) << r.Name;
  }
}

// The day, the stored setting and the memory of this run each can hold the notice back; the rows
// vary the first two and the last check covers the third.
TEST(TaxNoticeShow, OnlyUntilTheChangeDayOnceARunAndNotWhenSwitchedOff) {
  struct Row {
    const char* Name;
    int Month, Day;
    const char* NoDialog;  // nullptr: not in the file
    bool Shown;
  };
  const Row rows[] = {
      {"before the change", 9, 30, nullptr, true},
      {"the change day", 10, 1, "0", true},
      {"the day after", 10, 2, nullptr, false},
      {"switched off", 9, 1, "1", false},
      {"an unreadable value counts as 0", 9, 1, "x", true},
  };
  for (const Row& r : rows) {
    TTaxNoticeFolder folder(true, false);
    // Noon, so the row for 1 October also proves that the whole change day counts and not just its
    // first moment.
    FixedClock clock(EncodeDate(2019, r.Month, r.Day) + 0.5);
    // The installation's file has no TaxInfo section, so a nullptr row really runs without the
    // key.
    if (r.NoDialog)
      Environment->WriteString(QStringLiteral("TaxInfo"), QStringLiteral("NoDialog"), QString::fromLatin1(r.NoDialog));
    // The test does not delete the form; the folder's destructor frees it. Later rows can show the
    // notice again because the installation is torn down and rebuilt between them.
    TFormTaxInformation* form = ShowTaxNoticeIfDue();
    EXPECT_EQ(form != nullptr, r.Shown) << r.Name;
    if (!form) continue;
    EXPECT_TRUE(form->isVisible()) << r.Name;
    EXPECT_FALSE(form->isModal()) << r.Name;
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << r.Name;
    form->ButtonClose->Click();
    // On 30 September closing this shop's notice has no box to store, so it is the run's memory
    // that stops the second call. On 1 October the stored "1" would stop it too.
    EXPECT_EQ(ShowTaxNoticeIfDue(), nullptr) << r.Name << ": once a run";
  }
}

TEST(TaxNoticeShow, TheRunButtonOpensTheRePricingAndCloses) {
  TTaxNoticeFolder folder(true, false);
  FixedClock clock(EncodeDate(2019, 9, 30));
  int runs = 0;
  // Connected before the notice opens, because the button is enabled only with a hook, even on 30
  // September.
  SetTaxNoticeMenuAdjust([&runs] { ++runs; });
  TFormTaxInformation* form = ShowTaxNoticeIfDue();
  // ASSERT rather than EXPECT, since the following lines dereference the form.
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->ButtonRun->isEnabled());
  form->ButtonRun->Click();
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(form->isVisible());
}

TEST(TaxNoticeDemoData, OpensOnlyForMasterAdministrationAndThePassword) {
  {
    TTaxNoticeFolder folder(true, false);
    folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
    ShowDemoDataMaker();
    EXPECT_EQ(folder.Dialogs.Log().size(), 1);
    EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("マスター管理を行うPC"))) << "refused, and why";
  }
  {
    // A block of its own: the first installation is torn down before this one loads, as both use
    // the global Environment.
    TTaxNoticeFolder folder(true, true);
    Environment->AccessControl.Enabled = true;
    // The settings hold the hash, while the scripted prompt below types the plain text.
    Environment->AccessControl.HashedPassword = HashPasswordText(QStringLiteral("kanri"));
    folder.Dialogs.Push(TDialogAnswer::Form(mrCancel));  // the password prompt cancelled
    ShowDemoDataMaker();
    // Nothing pending means the cancel was used up; a log of one means that no second dialog
    // followed it.
    EXPECT_EQ(folder.Dialogs.Pending(), 0);
    EXPECT_EQ(folder.Dialogs.Log().size(), 1) << "the maker did not open";

    folder.Dialogs.Push(TDialogAnswer::Form(mrOk, {{QStringLiteral("EditPassword"), QStringLiteral("kanri")}}));
    // Answers are taken in the order pushed, so the prompt gets the first and the maker the
    // second.
    folder.Dialogs.Push(TDialogAnswer::Form(mrOk));  // the maker, closed with OK
    ShowDemoDataMaker();
    EXPECT_EQ(folder.Dialogs.Pending(), 0);
    // The log runs from the folder's start: the cancelled prompt, the accepted prompt and the
    // maker make 3.
    EXPECT_EQ(folder.Dialogs.Log().size(), 3);
    EXPECT_TRUE(GetFormDemoData()->ButtonCancel->isHidden()) << "OK closes, no Cancel";
  }
}

TEST(TaxNoticeDemoData, AButtonAsksBacksUpAndRunsUnderTheWaitDialog) {
  TTaxNoticeFolder folder(false, true);
  folder.Session().ExecNative(QStringLiteral(
      "INSERT INTO Customer (ShopID, CustomerID, FamilyName, Tel1) VALUES (1, 1, '山田', '03-1234-5678')"));
  TFormDemoData* form = GetFormDemoData();
  int before = 0;
  // Installed before the run, so the form has to put it aside and restore it. The final count of 1
  // also shows that the run's own progress did not reach this handler.
  GetDModuleUtility()->OnProgress = [&before](TObject*, int, int, const QString&) { ++before; };

  folder.Dialogs.Push(TDialogAnswer::Message(mrNo));
  form->ButtonHideCustomer->Click();
  EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("データは元に戻せません")));
  EXPECT_TRUE(folder.BackupFolders().isEmpty()) << "No changes nothing";
  EXPECT_EQ(folder.Session().SelectValue(QStringLiteral("SELECT FamilyName FROM Customer")).toString(),
            QStringLiteral("山田"));

  // The same button again, now confirmed. The name keeps its first character and the phone number
  // loses its last four digits.
  folder.Dialogs.Push(TDialogAnswer::Message(mrYes));
  form->ButtonHideCustomer->Click();
  EXPECT_EQ(folder.Session().SelectValue(QStringLiteral("SELECT FamilyName FROM Customer")).toString(),
            QStringLiteral("山○"));
  EXPECT_EQ(folder.Session().SelectValue(QStringLiteral("SELECT Tel1 FROM Customer")).toString(),
            QStringLiteral("03-1234-****"));
  // The backup holds the customers as they were.
  const QStringList folders = folder.BackupFolders();
  // Exactly one folder, since the refused attempt made none; ASSERT protects the call of first()
  // below.
  ASSERT_EQ(folders.size(), 1);
  EXPECT_TRUE(folders.first().startsWith(QStringLiteral("Demo_"))) << folders.first().toStdString();
  const QString file = TTableFile::FileNameFor(form->LastBackupFolder(), QStringLiteral("Customer"));
  ASSERT_TRUE(TTableFile::IsTableFile(file));
  // The file is opened by its own path, so the unmasked name can only come from the backup and not
  // from the live table.
  EXPECT_EQ(TDbSession::OpenFile(file, false)->SelectValue(QStringLiteral("SELECT FamilyName FROM Customer")).toString(),
            QStringLiteral("山田"));
  EXPECT_TRUE(form->WaitDialog->Completed());
  // isVisibleTo asks about the button relative to its form, whether or not the form is on screen.
  EXPECT_TRUE(form->WaitDialog->Form()->ButtonClose->isVisibleTo(form->WaitDialog->Form()));
  EXPECT_TRUE(form->WaitDialog->Form()->LabelMsg->text().startsWith(QStringLiteral("処理は完了しました")));
  // Called directly to fire whichever handler is installed after the run.
  GetDModuleUtility()->DoProgress(1, 1, QString());
  EXPECT_EQ(before, 1) << "the module's progress handler is given back";
  form->WaitDialog->Form()->close();
}

// The valid Slip.db entry stands before the bad one. Working entry by entry would shift Slip
// before the error, so the unchanged date proves that the whole list is checked first.
TEST(TaxNoticeDemoData, ABadSettingsFileStopsTheDateShiftBeforeAnyChange) {
  TTaxNoticeFolder folder(false, true);
  FixedClock clock(EncodeDate(2024, 6, 10));
  WriteBytes(Environment->ProgramDir + QStringLiteral("Vesmar_R.ini"), "[UpdateFiles]\r\nSlip.db=Date\r\nNoSuch.db=Date\r\n");
  folder.Session().ExecNative(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\") VALUES (1, 1, ?)"),
                              {EncodeDate(2024, 5, 1)});
  // The only answer scripted is for the error message; a confirmation question would show up as a
  // second entry in the log.
  folder.Dialogs.Push(TDialogAnswer::Message(mrOk));
  GetFormDemoData()->ButtonChangeDate->Click();
  EXPECT_TRUE(folder.Dialogs.Last().Text.contains(QStringLiteral("NoSuch.db"))) << "the error names the entry";
  EXPECT_EQ(folder.Dialogs.Log().size(), 1) << "not even asked";
  EXPECT_DOUBLE_EQ(folder.Session().SelectValue(QStringLiteral("SELECT \"Date\" FROM Slip")).toDouble(),
                   EncodeDate(2024, 5, 1));
}

}  // namespace
