// The campaign editor offscreen on a real data folder, its modal questions and dialogs
// scripted: registration, the medium, phrases and templates, the deselection rules, adding
// customers, the send limits and a send against a loopback SMTP server, the past-campaign
// loader, results, printing, export, unlock and the design files.
#include "CampaignFolder.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "core/support/DModuleCustom.h"
#include "core/support/DModuleSecure.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customers/search/VesmarSearch.h"
#include "database/DModuleNew.h"
#include "mail/campaigns/VesmarDMActionEditorFm.h"
#include "customers/data/DModuleLastVisit.h"
#include "mail/campaigns/VesmarDMListDlg.h"
#include "mail/campaigns/VesmarDmPurposeDlgFm.h"
#include "mail/campaigns/VesmarMailTemplateGalleryDlg.h"
#include "mail/design/XvDrawClasses.h"
#include "mail/design/XvDrawEditorFm.h"
#include "mail/design/XvDrawTemplateGalleryFm.h"
#include "mail/campaigns/VesmarSendMailDlg.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "support/NetPeers.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSecureUtils.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QStackedWidget>
#include <QTest>
#include <QTextCursor>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vesmar::test {
namespace {

// The send settings and the SMTP peer are both given this pair. The user name is also the sender's
// address.
const QString SmUser = QStringLiteral("shop@salon.example");
const QString SmPassword = QStringLiteral("smtp-pw-77");

// Scripts the next form to open. Answers are taken in the order they were pushed, so a test pushes
// them in the order the dialogs will appear, and a driver may push further answers for dialogs
// that its own clicks open.
template <class T>
void DriveEditorForm(TScriptedDialogs& dialogs, std::function<void(T&)> drive) {
  dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& form) {
    // The cast is unchecked: T has to be the form that really opens at this point of the script.
    auto& d = static_cast<T&>(form);
    drive(d);
    // A driver that sets no modal result counts as Cancel. That also covers a failed ASSERT inside
    // a driver, which returns from the lambda alone, before the closing click is reached.
    return d.ModalResult() == mrNone ? int(mrCancel) : d.ModalResult();
  }));
}

// Lets the past-campaign loader end and its end reach the dialog.
void SettleLoader(TDMActionEditor& d) {
  WaitForPastDMLoader();
  // The loader's thread has ended by now, but the dialog learns of it through the event loop. The
  // 200 rounds are a cap: a loader that never reports back leads to a failed expectation in the
  // test, not to an endless wait.
  for (int i = 0; i < 200 && d.Loading(); ++i) QCoreApplication::processEvents();
}

// The scripted service never shows a form: shown here where its cells' places matter.
void ShowOnCustomerPage(TDMActionEditor& d) {
  d.show();
  d.PageMain->setCurrentWidget(d.SheetCustomers);
  // Lets the show and the page change take effect before a test asks for cell rectangles or grabs
  // the grid.
  QCoreApplication::processEvents();
}

// A hidden page stays in the tab widget and keeps its index, so indexOf alone does not tell
// whether the user can see it.
bool TabShown(QTabWidget* tabs, QWidget* page) { return tabs->isTabVisible(tabs->indexOf(page)); }

// The common ground of the editor tests. A test fills Campaign, scripts the dialogs and opens the
// editor through Run. The editor works on a copy, WorkCopy(), so checks inside the driver read
// that copy, while checks after Run read what came back to Campaign. The editor, Environment, the
// hooks and the clock outlive a single test, which is why SetUp sets them and TearDown clears up
// after them.
class DMEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A dialog that no answer was pushed for fails the test and names its question.
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted: " << q.toStdString(); };
    Environment->DM.DMDesignFilePath = F.Customers().File(QStringLiteral("DM"));
    Environment->DM.NeedPurpose = false;
    Environment->SendMail = TSendMailEnv();
    Environment->Security.HideCustomerAccess = false;
    Environment->Security.CustomerAccessUnlocked = false;
    // Time stands still at 09:50:00 unless a test moves it. Update stamps, the pause between mail
    // runs, ages and the names of design files all follow from it, so they can be compared
    // exactly.
    TVesmarClock::SetFixedNow(EncodeDateTime(2024, 6, 3, 9, 50, 0, 0));
    Campaign = TDMAction::New();
    Campaign->SetCaption(QStringLiteral("夏のご案内"));
  }
  void TearDown() override {
    // The loader reads from the data folder, which goes with F after this method. Waiting here,
    // then running the events, keeps a late loader from working on a folder that is gone or
    // reporting into the next test.
    WaitForPastDMLoader();
    QCoreApplication::processEvents();
    // The editor lives for the run: what a test left on it goes.
    GetDMActionEditor()->CBoxShowAll->setChecked(false);
    GetDMActionEditor()->hide();
    // A hook may hold references to a test's local variables, as the print hook of the telephone
    // test does, so none may outlive its test.
    DMActionEditorHooks() = {};
    TVesmarClock::ClearFixedNow();
  }
  // A recipient copy: selected, with the fixture's address and telephone.
  TCustomer* Add(int shopID, int id, const QString& family = QStringLiteral("山田")) {
    auto c = F.Customer(shopID, id, family);
    c->SetEnabled(true);
    // After release() the record belongs to the campaign's list, and the pointer is for setting
    // further fields before Run. Once the editor is open it works on its own copy, and changes
    // made through this pointer no longer show there.
    return static_cast<TCustomer*>(Campaign->Customers()->AddItem(c.release(), false));
  }
  // Opens the editor once and returns what Execute returns. The driver starts after the
  // past-campaign loader has settled, so a test that wants to see the loading itself has to call
  // DriveEditorForm and Execute directly.
  bool Run(std::function<void(TDMActionEditor&)> drive, bool rules = false) {
    DriveEditorForm<TDMActionEditor>(Dialogs, [drive](TDMActionEditor& d) {
      SettleLoader(d);
      drive(d);
    });
    return GetDMActionEditor()->Execute(Campaign.get(), rules);
  }
  // Gives the keys of the ticked recipients in list order, so comparisons depend on the order in
  // which they were added.
  QStringList Selected(const TDMActionEditor& d) const {
    QStringList out;
    for (TCustomer* c : *d.WorkCopy()->Customers())
      if (c->GetEnabled()) out << c->GetCustomerKey();
    return out;
  }

  // Declared first, so it is built before the members below and destroyed after them. Campaign can
  // point to the staff and content types that F provides, and has to go before they do.
  TCampaignFolder F;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TDMAction> Campaign;
};

// ---------------------------------------------------------------- life and general page

TEST_F(DMEditorTest, RegistrationCancelledStoresNothingAndConfirmedStoresBeforeTheEditorOpens) {
  // One campaign goes through three openings: given up at the registration (ID 0, no row),
  // registered but cancelled in the editor (ID 1, one row), then opened again and confirmed (still
  // ID 1, still that row).
  Environment->DM.NeedPurpose = true;
  DriveEditorForm<TDMPurposeDlg>(Dialogs, [](TDMPurposeDlg& d) { d.ButtonCancel->Click(); });
  EXPECT_FALSE(GetDMActionEditor()->Execute(Campaign.get(), false));
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Act_DM")).toInt(), 0);
  EXPECT_EQ(Campaign->ID(), 0);

  DriveEditorForm<TDMPurposeDlg>(Dialogs, [this](TDMPurposeDlg& d) {
    d.ComboStaffs->setCurrentIndex(0);
    d.EBoxPurpose->setText(QStringLiteral("誕生月の来店促進"));
    d.ButtonOK->Click();
  });
  Dialogs.Push(TDialogAnswer::Message(mrYes));  // the registration's last question
  // The start value can't be a row count, so a driver that never ran is not taken for a result.
  int storedWhileOpen = -1;
  DriveEditorForm<TDMActionEditor>(Dialogs, [&](TDMActionEditor& d) {
    SettleLoader(d);
    storedWhileOpen = F.Value(QStringLiteral("SELECT COUNT(*) FROM Act_DM")).toInt();
    EXPECT_FALSE(d.ComboStaffs->isEnabled()) << "fixed by the registration";
    EXPECT_FALSE(d.EBoxPurpose->isEnabled());
    EXPECT_EQ(d.EBoxPurpose->text(), QStringLiteral("誕生月の来店促進"));
    EXPECT_TRUE(TabShown(d.PageMain, d.SheetResult)) << "a stored campaign has its result page";
    d.ButtonCancel->Click();
  });
  // False tells that the edits were cancelled. It says nothing about the registration, which has
  // already been written to Act_DM.
  EXPECT_FALSE(GetDMActionEditor()->Execute(Campaign.get(), false));
  EXPECT_EQ(storedWhileOpen, 1);
  // Cancelled after the registration: the registration stays stored under its number.
  EXPECT_EQ(Campaign->ID(), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Act_DM")).toInt(), 1);

  // Opened again, it is the stored campaign: no second registration, OK keeps its number.
  DriveEditorForm<TDMActionEditor>(Dialogs, [this](TDMActionEditor& d) {
    SettleLoader(d);
    EXPECT_EQ(d.EBoxPurpose->text(), QStringLiteral("誕生月の来店促進"));
    d.ButtonOK->Click();
  });
  EXPECT_TRUE(GetDMActionEditor()->Execute(Campaign.get(), false));
  EXPECT_EQ(Campaign->ID(), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Purpose FROM Act_DM")).toString(), QStringLiteral("誕生月の来店促進"));
}

TEST_F(DMEditorTest, TheMediumSwitchesPagesButtonsAndColumnsAndOkHandsBackTheEdits) {
  EXPECT_TRUE(Run([](TDMActionEditor& d) {
    // No medium was set on this new campaign, so the first block shows the post card layout that
    // the editor starts with.
    EXPECT_EQ(d.PageMain->currentWidget(), d.SheetGeneral);
    EXPECT_FALSE(TabShown(d.PageMain, d.SheetResult)) << "a new campaign has no result page";
    EXPECT_TRUE(TabShown(d.PageMain, d.SheetDesign));
    EXPECT_EQ(d.PageMain->indexOf(d.SheetDesign), 2);
    EXPECT_TRUE(d.GroupMailDetail->isHidden());
    EXPECT_EQ(d.ButtonDoAction->Caption(), QStringLiteral("ラベル印刷"));
    // A width of -1 stands for a hidden column. Each medium keeps the contact column it needs: the
    // address (7) for post cards, the mail address (9) for e-mail, the telephone (8) for calls.
    for (int col : {8, 9, 10, 13}) EXPECT_EQ(d.GridCustomers->ColWidths(col), -1) << "post cards hide " << col;
    EXPECT_EQ(d.GridCustomers->ColWidths(7), 200);
    EXPECT_EQ(d.GridCustomers->ColWidths(12), 80);

    d.MediaGroup->button(dmEmail)->click();
    EXPECT_FALSE(TabShown(d.PageMain, d.SheetDesign));
    // The hidden design page also moves from place 2 to the end, behind the pages that stay.
    EXPECT_EQ(d.PageMain->indexOf(d.SheetDesign), d.PageMain->count() - 1);
    EXPECT_FALSE(d.GroupMailDetail->isHidden());
    EXPECT_EQ(d.ButtonDoAction->Caption(), QStringLiteral("メール送信"));
    EXPECT_FALSE(d.ButtonPreview->isHidden());
    EXPECT_EQ(d.ButtonPreview->Caption(), QStringLiteral("内容確認"));
    for (int col : {6, 7, 8, 12}) EXPECT_EQ(d.GridCustomers->ColWidths(col), -1) << col;
    EXPECT_EQ(d.GridCustomers->ColWidths(9), 160);

    d.MediaGroup->button(dmTelephone)->click();
    EXPECT_EQ(d.ButtonDoAction->Caption(), QStringLiteral("一覧印刷"));
    for (int col : {6, 7, 9, 10}) EXPECT_EQ(d.GridCustomers->ColWidths(col), -1) << col;
    EXPECT_EQ(d.GridCustomers->ColWidths(8), 90);
    EXPECT_EQ(d.GridCustomers->ColWidths(13), 80);
    EXPECT_EQ(d.ButtonSelect->toolTip(), QStringLiteral("特定の条件で一括選択します"));
    EXPECT_FALSE(d.ButtonConfig->isEnabled());
    d.CBoxShowAll->setChecked(true);
    EXPECT_EQ(d.GridCustomers->ColWidths(6), 76) << "everything shown, the postal code whole";
    // Taken back because the editor object is used again by later tests and would open with all
    // its columns shown.
    d.CBoxShowAll->setChecked(false);

    d.EBoxTitle->setText(QString());
    // Sends real key events, which setText does not, so the title takes the route of a user's
    // typing.
    QTest::keyClicks(d.EBoxTitle, QStringLiteral("Autumn"));
    d.ButtonOK->Click();
  }));
  EXPECT_EQ(Campaign->MediaType, dmTelephone);
  EXPECT_EQ(Campaign->GetCaption(), QStringLiteral("Autumn"));
}

TEST_F(DMEditorTest, TheGeneralPageShowsTheCampaignAndOkStampsTheTime) {
  Campaign->DMType = DMTypeList->FindByID(2);
  Campaign->MainStaff = F.Staff;
  Campaign->Status = 2;
  Campaign->StartDate = EncodeDate(2024, 6, 10);
  Campaign->EndDate = EncodeDate(2024, 7, 10);
  EXPECT_TRUE(Run([](TDMActionEditor& d) {
    QStringList tabs;
    // Counts hidden pages as well. The result page is therefore listed here although this campaign
    // was never stored.
    for (int i = 0; i < d.PageMain->count(); ++i) tabs << d.PageMain->tabText(i);
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("一般"), QStringLiteral("顧客リスト"), QStringLiteral("デザイン"),
                                 QStringLiteral("結果")}));
    EXPECT_EQ(d.ComboActionType->currentText(), QStringLiteral("季節のご案内"));
    EXPECT_EQ(d.ComboStaffs->currentText(), QStringLiteral("佐藤 一郎"));
    EXPECT_TRUE(d.ComboStaffs->isEnabled()) << "no registration: free to change";
    EXPECT_TRUE(d.EBoxPurpose->isEnabled());
    EXPECT_TRUE(d.CBoxDone->isChecked());
    EXPECT_EQ(d.DBoxStartDate->Date(), EncodeDate(2024, 6, 10));
    EXPECT_EQ(d.DBoxEndDate->Date(), EncodeDate(2024, 7, 10));
    // The campaign came in with status 2, shown as a ticked box. Unticking goes straight to 0 and
    // does not stop at 1.
    d.CBoxDone->click();
    EXPECT_EQ(d.WorkCopy()->Status, 0);
    // Moved on while the editor is open. The update time must come out as 11:00, which shows that
    // it is taken at OK and not at 09:50, when the editor opened.
    TVesmarClock::SetFixedNow(EncodeDateTime(2024, 6, 3, 11, 0, 0, 0));
    d.ButtonOK->Click();
  }));
  EXPECT_EQ(Campaign->Status, 0);
  EXPECT_DOUBLE_EQ(Campaign->UpdateTime, EncodeDateTime(2024, 6, 3, 11, 0, 0, 0));
}

// ---------------------------------------------------------------- phrases and templates

TEST_F(DMEditorTest, PhrasesRefuseBlanksAndDuplicatesAndInsertAtTheCaret) {
  Campaign->MediaType = dmEmail;
  Run([this](TDMActionEditor& d) {
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("ご来店お待ちしております")));
    d.ButtonRegWord->Click();
    ASSERT_EQ(d.LBoxTemplateWord->count(), 1);
    // A full-width space between two ordinary ones. It counts as blank too, so the input is
    // answered with a message and nothing is added.
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral(" 　 ")));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonRegWord->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("文字を入力してください"));
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("ご来店お待ちしております")));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonRegWord->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("ご来店お待ちしております\r\n\r\nは既に登録されています"));
    EXPECT_EQ(d.LBoxTemplateWord->count(), 1);

    EXPECT_EQ(d.LBoxTemplateWord->currentRow(), 0) << "a new phrase is chosen";
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("またのご来店を")));
    d.ButtonEditWord->Click();
    EXPECT_EQ(d.LBoxTemplateWord->item(0)->text(), QStringLiteral("またのご来店を"));
    // Drops the selection but not the text of the list. Inserting goes by the chosen line, so the
    // click below must leave the body at "x".
    d.LBoxTemplateWord->clearSelection();
    d.MemoBody->setPlainText(QStringLiteral("x"));
    d.ButtonInsertWord->Click();
    EXPECT_EQ(d.MemoBody->toPlainText(), QStringLiteral("x")) << "nothing without a chosen line";
    d.LBoxTemplateWord->setCurrentRow(0);
    // Emitted by hand, as no mouse is involved. setPlainText has left the caret at the start, so
    // the phrase lands before the "x".
    Q_EMIT d.LBoxTemplateWord->itemDoubleClicked(d.LBoxTemplateWord->item(0));
    EXPECT_EQ(d.MemoBody->toPlainText(), QStringLiteral("またのご来店をx")) << "at the caret";
    d.MemoBody->setPlainText(QStringLiteral("様"));
    QTextCursor cursor = d.MemoBody->textCursor();
    cursor.setPosition(0);
    d.MemoBody->setTextCursor(cursor);
    d.LBoxReplaceWord->setCurrentRow(0);
    d.ButtonInsertReplaceWord->Click();
    EXPECT_EQ(d.MemoBody->toPlainText(), QStringLiteral("#顧客名#様"));
    // Full-width characters count as two: two "#" make 2, the three characters between them 6 and
    // the last one 2, which gives 10.
    EXPECT_EQ(d.LabelBodyInfo->text(), QStringLiteral("半角 10 文字"));
    d.ButtonCancel->Click();
  });
  TStringList words;
  LoadMailContentWords(&words);
  // The editor was closed with Cancel, yet the edited phrase is in the store. Phrases are saved as
  // they are changed and don't wait for the campaign's OK.
  EXPECT_EQ(words.ToQStringList(), QStringList{QStringLiteral("またのご来店を")});
  Run([](TDMActionEditor& d) {
    EXPECT_EQ(d.PageWords->currentWidget(), d.SheetTemplateWord) << "the phrases in front again";
    // Leaves the other page in front on purpose. The next opening has to bring the phrases forward
    // again, although it is the same editor object.
    d.PageWords->setCurrentWidget(d.SheetReplaceWord);
    d.ButtonCancel->Click();
  });
  Run([](TDMActionEditor& d) {
    EXPECT_EQ(d.PageWords->currentWidget(), d.SheetTemplateWord);
    d.ButtonCancel->Click();
  });
}

TEST_F(DMEditorTest, AStandardTemplateSavedBecomesANewUserTemplateAndIsThenOverwritten) {
  // A standard template with number 5, in a table apart from the user's own templates in Con_Mail.
  F.Exec(QStringLiteral("INSERT INTO Con_Mail_Pub (ShopID, ContentID, Caption, Body) VALUES (0, 5, '標準', 'b')"));
  Campaign->MediaType = dmEmail;
  Run([this](TDMActionEditor& d) {
    DriveEditorForm<TMailTemplateGalleryDlg>(Dialogs, [](TMailTemplateGalleryDlg& g) {
      g.GridMailSelectCell(0, 0);
      g.ButtonOK->Click();
    });
    d.ButtonLoadTemplateClick();
    EXPECT_EQ(d.EBoxSubject->text(), QStringLiteral("標準"));
    // The hand-written subject set after this must survive the cancelled picker. Without such a
    // change, a picker that wrongly loaded the same template again would go unnoticed.
    Dialogs.Push(TDialogAnswer::Form(mrCancel));  // a picker given up changes nothing
    d.EBoxSubject->setText(QStringLiteral("手書き"));
    d.ButtonLoadTemplateClick();
    EXPECT_EQ(d.WorkCopy()->MailContent()->GetCaption(), QStringLiteral("手書き"));
    d.EBoxSubject->setText(QStringLiteral("標準"));
    // The text taken from a standard template carries -1 and not its stored number 5. Saving
    // therefore makes a new row in Con_Mail and asks the plain question, not the one about
    // overwriting.
    EXPECT_EQ(d.WorkCopy()->MailContent()->ID(), -1);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    d.ButtonSaveTemplate->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("このメール内容「標準」を保存します。\r\n\r\nよろしいですか？"));
    const int id = d.WorkCopy()->MailContent()->ID();
    EXPECT_GE(id, 1);
    // Now the content has a number of its own, so the next save asks about overwriting and keeps
    // that number.
    d.EBoxSubject->setText(QStringLiteral("わたしの"));
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    d.ButtonSaveTemplate->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("このメール内容「わたしの」を上書き保存します。\r\n\r\nよろしいですか？"));
    EXPECT_EQ(d.WorkCopy()->MailContent()->ID(), id);
    d.ButtonCancel->Click();
  });
  // One row with the second caption shows that the first save was replaced and not joined by
  // another. The standard template's table still has its single row.
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT Caption FROM Con_Mail")), QStringList{QStringLiteral("わたしの")});
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Con_Mail_Pub")).toInt(), 1);
}

// ---------------------------------------------------------------- recipients

TEST_F(DMEditorTest, DeselectionRulesByMedium) {
  // 1-1 fine; 1-2 no valid mail; 1-3 refuses e-mail; 1-4 no telephone; 1-5 refuses letters;
  // 1-6 post number without address.
  struct Row {
    int Media;
    QStringList Selected;
  } rows[] = {
      {dmEmail, {QStringLiteral("1-1"), QStringLiteral("1-4"), QStringLiteral("1-5"), QStringLiteral("1-6")}},
      {dmTelephone, {QStringLiteral("1-1"), QStringLiteral("1-2"), QStringLiteral("1-6")}},
      {dmPostCard, {QStringLiteral("1-1"), QStringLiteral("1-2"), QStringLiteral("1-3"), QStringLiteral("1-4")}},
      {dmLetter, {QStringLiteral("1-1"), QStringLiteral("1-2"), QStringLiteral("1-3"), QStringLiteral("1-4")}},
  };
  // A telephone campaign drops those who refuse e-mail (1-3) or letters (1-5) as well as the one
  // without a number (1-4), while a missing address (1-6) doesn't matter. E-mail looks at the mail
  // address and its own refusal, and the two postal media at the address and the refusal of
  // letters.
  for (const Row& r : rows) {
    // The same campaign serves all four media, so each round starts with fresh, ticked recipients.
    Campaign->Customers()->Clear();
    for (int id = 1; id <= 6; ++id) Add(1, id)->Address()->Email1 = QStringLiteral("c%1@x.example").arg(id);
    TCustomerList& list = *Campaign->Customers();
    // GetItem counts from 0, so item 1 is customer 1-2, and so on up to item 5 for 1-6.
    list.GetItem(1)->Address()->Email1 = QStringLiteral("no-at-sign");
    list.GetItem(2)->DisabledEmailDM = true;
    list.GetItem(3)->Address()->Tel1 = QStringLiteral("  ");
    list.GetItem(4)->DisabledLetterDM = true;
    list.GetItem(5)->Address()->SetAddress1(QString());
    // With the first address part empty and this one blank, the customer has a post number but no
    // address. A space is not enough to count as one.
    list.GetItem(5)->Address()->SetAddress2(QStringLiteral(" "));
    Campaign->MediaType = static_cast<uint8_t>(r.Media);
    Run([&](TDMActionEditor& d) {
      // The rules have already run by the time the editor is open; no menu item was needed for
      // this first selection.
      EXPECT_EQ(Selected(d), r.Selected) << "medium " << r.Media;
      // A rule never ticks: everyone ticked again by hand, the menu's rules untick the same.
      d.SelectMenuClick(6);
      EXPECT_EQ(Selected(d).size(), 6);
      d.SelectMenuClick(0);
      d.SelectMenuClick(1);
      EXPECT_EQ(Selected(d), r.Selected) << "menu, medium " << r.Media;
      d.ButtonCancel->Click();
    });
  }
}

TEST_F(DMEditorTest, SelectionMenuRowItemsAndTheCountLine) {
  for (int id = 1; id <= 4; ++id) Add(1, id);
  Run([this](TDMActionEditor& d) {
    // Row 0 holds the titles, so grid row 2 is customer 1-2. Unticking from there upwards leaves
    // 1-3 and 1-4.
    d.GridCustomers->SetRow(2);
    d.SelectMenuClick(3);  // none from row 2 up
    EXPECT_EQ(Selected(d), (QStringList{QStringLiteral("1-3"), QStringLiteral("1-4")}));
    d.GridCustomers->SetRow(4);
    d.SelectMenuClick(5);  // none from row 4 down
    EXPECT_EQ(Selected(d), QStringList{QStringLiteral("1-3")});
    d.GridCustomers->SetRow(1);
    d.SelectMenuClick(4);  // all from row 1 down
    EXPECT_EQ(Selected(d).size(), 4);
    // Goes from four ticked recipients to three. The line of text, the row's status cell and
    // OutputCount all have to follow this one change.
    d.GridCustomersCheck(2, false);
    EXPECT_EQ(d.LabelCustomerCount->text(), QStringLiteral("4 人の顧客のうち3 人を選択中です"));
    EXPECT_EQ(d.GridCustomers->Cells(11, 2), QString()) << "no status for an unticked recipient not done";
    EXPECT_EQ(d.WorkCopy()->OutputCount, 3);
    d.ButtonCancel->Click();
  });
}

TEST_F(DMEditorTest, TitleClicksSortAndReverseTheSharedDirection) {
  // The direction is one static value for all titles and all openings. Without the reset, the
  // result of the first click would depend on the tests that ran before.
  TDMActionEditor::ResetSortDirection();
  // Numbers and names are chosen to sort differently. Number 10 must come before 2 when
  // descending, which a comparison as text would turn round to 2, 10, 1.
  Add(1, 2, QStringLiteral("a"));
  Add(1, 10, QStringLiteral("c"));
  Add(1, 1, QStringLiteral("b"));
  Run([](TDMActionEditor& d) {
    auto ids = [&d] {
      QStringList out;
      for (int r = 1; r < d.GridCustomers->RowCount(); ++r) out << d.GridCustomers->Cells(1, r);
      return out;
    };
    d.GridCustomersTitleClick(1);
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("1")})) << "first click descends";
    // Another title does not start afresh: the shared direction flips from descending to
    // ascending, so a, b, c puts the numbers in the order 2, 1, 10.
    d.GridCustomersTitleClick(2);
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("10")})) << "names ascending";
    d.GridCustomersTitleClick(4);  // one sex for all: the order stays
    // All three are equal in this column, so whichever direction is in force, the sort has to
    // leave equal rows in their order.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("10")}));
    d.GridCustomersTitleClick(4);
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("10")}));

    // The hand and the hint over the titles, the hand over a recipient's check box.
    ShowOnCustomerPage(d);
    const QRect title = d.GridCustomers->CellRect(2, 0);
    // The handler is called directly with a point in the grid's own coordinates. The cell
    // rectangles are meaningful because the form was shown first.
    d.GridCustomersMouseMove(title.center().x(), title.center().y());
    EXPECT_EQ(d.GridCustomers->viewport()->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(d.GridCustomers->toolTip(), QStringLiteral("ここをクリックすると、その項目について並べ変わります"));
    const QRect name = d.GridCustomers->CellRect(2, 1);
    d.GridCustomersMouseMove(name.center().x(), name.center().y());
    EXPECT_EQ(d.GridCustomers->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(d.GridCustomers->toolTip().isEmpty());
    const QRect check = d.GridCustomers->CellRect(0, 1);
    d.GridCustomersMouseMove(check.center().x(), check.center().y());
    EXPECT_EQ(d.GridCustomers->viewport()->cursor().shape(), Qt::PointingHandCursor);
    d.ButtonCancel->Click();
  });
}

TEST_F(DMEditorTest, RecipientRowsShowTheirCellsMaskedWhileHiddenAndGreyWhenUnticked) {
  TCustomer* a = Add(1, 4, QStringLiteral("山田"));
  // The fixed day is 3 June 2024 and the birthday is 4 June, so the 34th birthday is still a day
  // away and the age column reads 33.
  a->SetBirthday(EncodeDate(1990, 6, 4));
  a->Address()->Email1 = QStringLiteral("a@x.example");
  a->DisabledEmailDM = true;
  a->LastDate = EncodeDate(2024, 5, 1);
  a->LastVisitStaff = F.Staff;
  Add(1, 5)->SetEnabled(false);
  Campaign->MediaType = dmLetter;
  for (bool hidden : {false, true}) {
    Environment->Security.HideCustomerAccess = hidden;
    Run([hidden](TDMActionEditor& d) {
      // Brings in the columns that a letter campaign would hide, so that the whole row from 1 to
      // 17 can be compared.
      d.CBoxShowAll->setChecked(true);
      QStringList cells;
      for (int c = 1; c < 18; ++c) cells << d.GridCustomers->Cells(c, 1);
      const QString post = hidden ? QStringLiteral("***") : QStringLiteral("100-0001");
      const QString addr = hidden ? QStringLiteral("**********") : QStringLiteral("東京都 1-2");
      const QString mail = hidden ? QStringLiteral("**********") : QStringLiteral("a@x.example");
      EXPECT_EQ(cells, (QStringList{QStringLiteral("4"), QStringLiteral("山田 花子"), d.WorkCopy()->Customers()->GetItem(0)->GetKanaName(),
                                    d.WorkCopy()->Customers()->GetItem(0)->GetSexName(), QStringLiteral("33"), post, addr,
                                    QStringLiteral("03-0000-0000"), mail, QString(), QStringLiteral("未処理"), QString(),
                                    QStringLiteral("拒否"), QStringLiteral("2024/05/01"), QStringLiteral("佐藤 一郎"),
                                    QStringLiteral("1"), QStringLiteral("1-4")}))
          << "hidden " << hidden;
      // Unticked rows grey, the current row in the selection colour, others white.
      ShowOnCustomerPage(d);
      d.GridCustomers->SetRow(1);
      const QImage shot = d.GridCustomers->grab().toImage();
      auto at = [&](int row) {
        // Takes a point two pixels inside the corner of a cell, where no text should be. The grab
        // covers the whole grid widget, while the cell's rectangle is relative to the viewport, so
        // the viewport's position has to be added.
        const QRect r = d.GridCustomers->CellRect(3, row);
        return shot.pixelColor(r.topLeft() + QPoint(2, 2) + d.GridCustomers->viewport()->pos());
      };
      // Row 1 is the current row here, so the grey of the unticked recipient in row 2 is seen
      // without the selection colour over it.
      EXPECT_EQ(at(2), QColor(0xEA, 0xEA, 0xEA));
      EXPECT_EQ(at(1), d.palette().highlight().color());
      // Moves the selection away, because row 1 can show its plain white only when it is not the
      // current row.
      d.GridCustomers->SetRow(2);
      const QImage again = d.GridCustomers->grab().toImage();
      const QRect r1 = d.GridCustomers->CellRect(3, 1);
      EXPECT_EQ(again.pixelColor(r1.topLeft() + QPoint(2, 2) + d.GridCustomers->viewport()->pos()), QColor(Qt::white));
      d.ButtonCancel->Click();
    });
  }
  Environment->Security.HideCustomerAccess = false;
}

// Recipients taken from a list that does not carry the last visit (a day's reservations)
// show it all the same: the editor looks up those without one; a recipient that has one
// keeps it.
TEST_F(DMEditorTest, RecipientsWithoutTheirLastVisitShowItFromTheVisits) {
  F.AddVisit(1, 1, 1, 4, EncodeDate(2024, 5, 20));
  // AddVisit writes no staff member, so the one for customer 4 is set afterwards. Customer 5's
  // visit stays without one.
  F.Exec(QStringLiteral("UPDATE Slip_V SET StaffID = 11 WHERE CustomerID = 4"));
  F.AddVisit(1, 2, 1, 5, EncodeDate(2024, 5, 21));
  {
    // The fixture makes Slip_V but not these two visit tables, so they are added here, empty,
    // before the last-visit data is built.
    TDModuleNew creator(F.Customers().DataFolder(), [](const QString&) {}, {7, 1});
    for (const char* table : {"Slip_R.db", "Slip_Ap.db"}) creator.CreateTableIfMissing(QString::fromLatin1(table));
  }
  ASSERT_EQ(GetDModuleLastVisit()->BuildCustomerLastVisitData(), 0);
  Add(1, 4);
  // This recipient brings a date of 9 January, while the visits say 21 May. The older date must
  // stay, which shows that the editor fills gaps and doesn't overwrite.
  Add(1, 5)->LastDate = EncodeDate(2024, 1, 9);
  Add(1, 6);
  Run([](TDMActionEditor& d) {
    auto cells = [&](int row) { return QStringList{d.GridCustomers->Cells(14, row), d.GridCustomers->Cells(15, row)}; };
    EXPECT_EQ(cells(1), (QStringList{QStringLiteral("2024/05/20"), QStringLiteral("佐藤 一郎")}));
    EXPECT_EQ(cells(2), (QStringList{QStringLiteral("2024/01/09"), QString()}));
    EXPECT_EQ(cells(3), (QStringList{QString(), QString()})) << "no visit";
    d.ButtonCancel->Click();
  });
}

TEST_F(DMEditorTest, AddingTheSameSearchTwiceAddsNobodyButRunsTheRulesAgain) {
  F.AddCustomer(1, 7, QStringLiteral("新井"), QStringLiteral("n@x.example"));
  F.AddCustomer(2, 7, QStringLiteral("別店"), QStringLiteral("m@x.example"));
  Add(1, 1);
  // Stands in for the search dialog: the hook supplies a statement of its own and returns true to
  // go on with the search. Number 7 exists in both shops, so it finds two customers.
  DMActionEditorHooks().EditSearchOption = [](TCustomerSearchOption* option) {
    TStringList sql(QStringList{QStringLiteral("SELECT * FROM Customer WHERE CustomerID = 7")});
    option->SetSQL(&sql);
    option->HasOwnSQL = true;
    return true;
  };
  Run([this](TDMActionEditor& d) {
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    d.ButtonAddCustomers->Click();
    EXPECT_EQ(Dialogs.Last().Text,
              QStringLiteral("2人の顧客が見つかりました。\r\nリストに追加しますか？\r\n（重複は除外されます）"));
    EXPECT_EQ(Selected(d), (QStringList{QStringLiteral("1-1"), QStringLiteral("1-7"), QStringLiteral("2-7")}))
        << "the same number of two shops is two customers";
    // Customer 1-7 now refuses letters, and this campaign goes out as post cards. The second
    // adding finds the same two people and adds neither, yet 1-7 loses its tick because the rules
    // run over the whole list.
    d.WorkCopy()->Customers()->GetItem(1)->DisabledLetterDM = true;
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    d.ButtonAddCustomers->Click();
    EXPECT_EQ(d.WorkCopy()->Customers()->Count(), 3);
    EXPECT_EQ(Selected(d), (QStringList{QStringLiteral("1-1"), QStringLiteral("2-7")})) << "the rules ran over the list";
    d.ButtonCancel->Click();
  });
  DMActionEditorHooks().EditSearchOption = [](TCustomerSearchOption* option) {
    TStringList sql(QStringList{QStringLiteral("SELECT * FROM Customer WHERE CustomerID = 99")});
    option->SetSQL(&sql);
    option->HasOwnSQL = true;
    return true;
  };
  Run([this](TDMActionEditor& d) {
    // A search without a hit ends in a plain message. There is no question about adding, so a
    // single OK answer is enough.
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonAddCustomers->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("該当する顧客は見つかりませんでした"));
    d.ButtonCancel->Click();
  });
}

// ---------------------------------------------------------------- e-mail output

class DMEditorSendTest : public DMEditorTest {
 protected:
  void SetUp() override {
    DMEditorTest::SetUp();
    // The folder handed to the SMTP peer; it has to be there before a test starts one.
    QDir().mkpath(Box);
    TSendMailEnv& env = Environment->SendMail;
    env.FromName = QStringLiteral("ヘアサロン銀座");
    env.FromAddress = SmUser;
    env.SMTPServer = QStringLiteral("127.0.0.1");
    env.EnabledSMTPAuth = true;
    env.SMTPUserName = SmUser;
    env.SMTPPassword = SmPassword;
    // No earlier run is on record, so the pause between runs can't get in the way unless a test
    // sets a time itself.
    SaveSendMailLastTime(0);
    Campaign->MediaType = dmEmail;
    // The subject takes the family name and the body the full name: for the default customer 山田様へ
    // and 山田 花子様. The tests below compare with these texts.
    Campaign->MailContent()->SetCaption(QStringLiteral("#顧客姓#様へ"));
    Campaign->MailContent()->Body()->Add(QStringLiteral("#顧客名#様"));
  }
  void AddMailed(int n) {
    for (int id = 1; id <= n; ++id) Add(1, id)->Address()->Email1 = QStringLiteral("c%1@x.example").arg(id);
  }
  // The send dialog is closed without sending.
  void CancelSendDialog() {
    DriveEditorForm<TSendMailDlg>(Dialogs, [](TSendMailDlg& s) { s.ButtonCancel->Click(); });
  }
  // F belongs to the base class and is therefore already built when this initializer runs.
  QString Box = F.Customers().File(QStringLiteral("box"));
};

TEST_F(DMEditorSendTest, TheCountLimitRefusesTheLimitAndAllowsOneLess) {
  // The limit is the first number refused and not the last one allowed: 100 recipients are turned
  // away and 99 go through.
  Environment->SendMail.LimitCount = 100;
  AddMailed(100);
  // Set inside the driver and checked after the editor has closed. If the driver stops early, they
  // stay false and the test fails.
  bool refusedShown = false, sendOpened = false;
  EXPECT_FALSE(Run([&](TDMActionEditor& d) {
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonDoAction->Click();
    refusedShown = Dialogs.Last().Text ==
                   QStringLiteral("100件以上のメールを同時に送ることはできません\r\n現在「100」人の顧客が選択されています。\r\n"
                                  "選択を少なくして、再度実行してください");
    // Unticks the last recipient, which leaves 99 and makes the same button open the send dialog.
    d.GridCustomersCheck(100, false);
    DriveEditorForm<TSendMailDlg>(Dialogs, [&](TSendMailDlg& s) {
      sendOpened = s.PageControl->currentWidget() == s.SheetConfirm;
      s.ButtonCancel->Click();
    });
    d.ButtonDoAction->Click();
    EXPECT_FALSE(d.OutputDone()) << "nothing was sent";
    d.ButtonCancel->Click();
  }));
  EXPECT_TRUE(refusedShown);
  EXPECT_TRUE(sendOpened);
  EXPECT_EQ(LoadSendMailLastTime(), 0) << "a run that sent nothing leaves LastTime";
}

TEST_F(DMEditorSendTest, ThePauseCountsFromTheLastRun) {
  Environment->SendMail.NeedSpan = 30;
  AddMailed(1);
  // That is 23 hours 50 minutes ago, well over the 30 minutes. A check that looked at the time of
  // day alone would put 10:00 in the future and refuse.
  SaveSendMailLastTime(EncodeDateTime(2024, 6, 2, 10, 0, 0, 0));  // yesterday 10:00, now 09:50
  Run([this](TDMActionEditor& d) {
    CancelSendDialog();
    d.ButtonDoAction->Click();
    // The scripted send dialog has been used up, so the editor did get as far as opening it.
    EXPECT_EQ(Dialogs.Pending(), 0) << "allowed: the send dialog opened";
    // 09:30 plus 30 minutes is 10:00, ten minutes after the fixed time, so the run is refused and
    // the message names 10:00 as the end of the pause.
    SaveSendMailLastTime(EncodeDateTime(2024, 6, 3, 9, 30, 0, 0));  // 20 minutes ago
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonDoAction->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("前回の送信から30分以上の時間を空ける必要があります。\r\n"
                                                  "前回送信時刻は「06月03日(月) 09時30分」です\r\n"
                                                  "「10時00分」まで送信できません"));
    d.ButtonCancel->Click();
  });
}

TEST_F(DMEditorSendTest, ARunStoresEachRecipientsStatusAndTextAndSetsLastTime) {
  // The peer takes mail for the first recipient and refuses the second, so one run gives both
  // outcomes.
  SmtpPeer peer(Box, SmUser, SmPassword, {QStringLiteral("refuse=c2@x.example")});
  ASSERT_GT(peer.Port(), 0);
  Environment->SendMail.SMTPPortNo = peer.Port();
  AddMailed(2);
  // Stored before the editor opens, so that the recipients have rows in DM_List whose status and
  // text can be read back after the run.
  ASSERT_GE(GetDModuleAction()->SaveDMAction(Campaign.get()), 1);
  EXPECT_TRUE(Run([this](TDMActionEditor& d) {
    DriveEditorForm<TSendMailDlg>(Dialogs, [](TSendMailDlg& s) {
      // OK does the sending while the dialog stays open; the click on Cancel afterwards just
      // closes it.
      s.ButtonOK->Click();
      s.ButtonCancel->Click();
    });
    d.ButtonDoAction->Click();
    EXPECT_TRUE(d.OutputDone());
    EXPECT_EQ(d.GridCustomers->Cells(11, 1), QStringLiteral("送信済み"));
    EXPECT_EQ(d.GridCustomers->Cells(11, 2), QStringLiteral("送信エラー"));
    TCustomer* first = d.WorkCopy()->Customers()->GetItem(0);
    d.GridCustomers->SetRow(1);
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonPreview->Click();
    // The record the mail keeps, as the staff read it: Japanese labels, the caption naming
    // the customer.
    const QString shown = Dialogs.Last().Text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("送信済み\r\n\r\n宛先：c1@x.example\r\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\r\n件名：山田様へ\r\n本文：\r\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\r\n差出人：")) && shown.contains(QStringLiteral("\r\n送信日時：")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Subject:")) || shown.contains(QStringLiteral("Body:")));
    EXPECT_EQ(Dialogs.Last().Caption, QStringLiteral("メールの内容確認（") + first->GetFullName() + u'）');
    d.ButtonCancel->Click();  // closing with Cancel after a run still hands it back
  }));
  // The tags match the numbers in DM_List: 1 for the mail that went out and 2 for the one refused.
  EXPECT_EQ(Campaign->Customers()->GetItem(0)->Tag, dmDone);
  EXPECT_EQ(Campaign->Customers()->GetItem(1)->Tag, dmFailed);
  // Sent: the campaign is under way, no longer "実施前".
  EXPECT_EQ(Campaign->Status, 1);
  EXPECT_EQ(GetActionStatusName(Campaign->Status), QStringLiteral("実施中"));
  // The stored record keeps its English labels. They are turned into Japanese when the record is
  // shown, which is why the preview above must not contain "Subject:".
  EXPECT_TRUE(Campaign->Customers()->GetItem(0)->ListValue.contains(QStringLiteral("Subject:山田様へ")));
  // The third column tells whether a text was stored: 1 for the sent mail, 0 for the refused one,
  // which has a status but no contents.
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT CustomerID, Status, Contents IS NOT NULL FROM DM_List ORDER BY CustomerID")),
            (QStringList{QStringLiteral("1|1|1"), QStringLiteral("2|2|0")}));
  // The clock is fixed, so the time of the run and the time of this check are the same.
  EXPECT_DOUBLE_EQ(LoadSendMailLastTime(), Now());
  EXPECT_DOUBLE_EQ(Campaign->OutputTime, Now());
}

TEST_F(DMEditorSendTest, ThePreviewOfAMailNotSentShowsTheExpandedText) {
  AddMailed(1);
  Run([this](TDMActionEditor& d) {
    d.GridCustomers->SetRow(1);
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonPreview->Click();
    // No sent text exists for this recipient yet, so the preview is made from the campaign's own
    // content, with #顧客姓# and #顧客名# replaced by the customer's names.
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("未送信\r\n\r\n件名：山田様へ\r\n\r\n本文：\r\n山田 花子様\r\n"));
    EXPECT_EQ(Dialogs.Last().Caption, QStringLiteral("メールの内容確認（山田 花子）"));
    d.ButtonCancel->Click();
  });
}

// ---------------------------------------------------------------- past campaigns

TEST_F(DMEditorTest, AnAbortedLoadEmptiesTheCacheAndTheNextUseLoadsAgain) {
  auto past = TDMAction::New();
  past->SetCaption(QStringLiteral("春"));
  past->SetDate(EncodeDate(2024, 4, 1));
  // Saving also puts the campaign into the cache. It is cleared below, or the editor would find
  // the list filled and have nothing to load.
  ASSERT_GE(GetDModuleAction()->SaveDMAction(past.get()), 1);
  {
    // The loader fills the cache from its own thread, so the cache is cleared under its lock.
    auto lock = DMActionCache->Lock();
    DMActionCache->Clear();
  }
  // Run would wait for the loader first. Here the driver must step in while the load is still
  // going on, so the form is scripted directly.
  DriveEditorForm<TDMActionEditor>(Dialogs, [](TDMActionEditor& d) {
    EXPECT_TRUE(d.Loading());
    EXPECT_FALSE(d.ButtonOmitDM->isEnabled());
    d.ButtonAbort->Click();
    SettleLoader(d);
    EXPECT_FALSE(d.Loading());
    EXPECT_FALSE(d.ButtonOmitDM->isEnabled());
    d.ButtonCancel->Click();
  });
  GetDMActionEditor()->Execute(Campaign.get(), false);
  // An aborted load leaves the cache empty and not partly filled, which is what makes the next
  // opening load again.
  EXPECT_EQ(DMActionCache->Count(), 0);
  DriveEditorForm<TDMActionEditor>(Dialogs, [](TDMActionEditor& d) {
    EXPECT_TRUE(d.Loading()) << "an emptied cache is loaded again";
    SettleLoader(d);
    EXPECT_TRUE(d.ButtonOmitDM->isEnabled());
    d.ButtonCancel->Click();
  });
  GetDMActionEditor()->Execute(Campaign.get(), false);
  ASSERT_EQ(DMActionCache->Count(), 1);
  EXPECT_EQ(DMActionCache->GetItem(0)->GetCaption(), QStringLiteral("春"));
}

// The loader reads through the campaign module made on the main thread: where the editor is
// the first to use the module (a data folder just opened), the past campaigns load all the same
// and the loader's thread makes no module of its own.
TEST_F(DMEditorTest, ThePastCampaignsLoadWhenTheEditorIsTheFirstToUseTheModule) {
  auto past = TDMAction::New();
  past->SetCaption(QStringLiteral("春"));
  past->SetDate(EncodeDate(2024, 4, 1));
  ASSERT_GE(GetDModuleAction()->SaveDMAction(past.get()), 1);
  ResetDataModules();  // the modules go, the stored campaign stays
  {
    auto lock = DMActionCache->Lock();
    DMActionCache->Clear();
  }
  Add(1, 1);
  Run([](TDMActionEditor& d) {
    // Run has already waited for the loader, so an enabled button means that the read ended and
    // the past campaigns can be chosen from.
    EXPECT_TRUE(d.ButtonOmitDM->isEnabled());
    d.ButtonCancel->Click();
  });
  ASSERT_EQ(DMActionCache->Count(), 1);
  EXPECT_EQ(DMActionCache->GetItem(0)->GetCaption(), QStringLiteral("春"));
}

// A past-campaign load that fails is told in the error log, written on the main thread once
// the dialog's events run; the editor works all the same.
TEST_F(DMEditorTest, AFailedPastCampaignLoadGoesToTheErrorLog) {
  // Without its table the read of past campaigns has to fail, while the recipients and the rest of
  // the editor don't depend on it.
  F.Exec(QStringLiteral("DROP TABLE Act_DM"));
  {
    auto lock = DMActionCache->Lock();
    DMActionCache->Clear();
  }
  Add(1, 1);
  Run([](TDMActionEditor& d) {
    EXPECT_FALSE(d.Loading());
    // No list of past campaigns to omit: the button stays off and nothing half-read is kept
    // for the next opening.
    EXPECT_FALSE(d.ButtonOmitDM->isEnabled());
    {
      auto lock = DMActionCache->Lock();
      EXPECT_EQ(DMActionCache->Count(), 0);
    }
    d.ButtonCancel->Click();
  });
  QCoreApplication::processEvents();
  ASSERT_NE(ErrorLog, nullptr);
  // Brings what is still buffered into the file before it is read. The log is in CP932, hence the
  // conversion.
  ErrorLog->Flush();
  const QString log = FromCp932(ReadBytes(ErrorLog->FileName));
  EXPECT_TRUE(log.contains(QStringLiteral("[DM] 過去のDMの読み込み: "))) << log.right(400).toStdString();
}

TEST_F(DMEditorTest, PastRecipientsAreUntickedByCustomerKey) {
  F.AddCustomer(1, 5, QStringLiteral("五"));
  auto past = TDMAction::New();
  past->SetCaption(QStringLiteral("春"));
  past->SetDate(EncodeDate(2024, 4, 1));
  auto c = F.Customer(1, 5);
  c->SetEnabled(true);
  past->Customers()->AddItem(c.release(), false);
  ASSERT_GE(GetDModuleAction()->SaveDMAction(past.get()), 1);  // the cache holds it now
  // Two customers with the same number 5, one from each shop. The past campaign went to the one of
  // shop 1, so a comparison by number alone would untick both.
  Add(1, 5);
  Add(2, 5);
  Run([this](TDMActionEditor& d) {
    ASSERT_TRUE(d.ButtonOmitDM->isEnabled());
    DriveEditorForm<TDMListDlg>(Dialogs, [](TDMListDlg& l) {
      // Ticks the single past campaign in the list. Row 0 is again the titles.
      l.ToggleRow(1);
      l.ButtonOK->Click();
    });
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    d.ButtonOmitDM->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("選択したDMを送っている顧客の選択を解除します。\r\n\r\n"
                                                  "選択したDMを送っている顧客：1人\r\n\r\nよろしいですか？"));
    EXPECT_EQ(Selected(d), QStringList{QStringLiteral("2-5")});
    d.ButtonCancel->Click();
  });
}

// ---------------------------------------------------------------- results

TEST_F(DMEditorTest, ResultsCountVisitorsOfThePeriod) {
  Add(1, 1);
  Add(1, 2);
  Campaign->StartDate = EncodeDate(2024, 5, 1);
  Campaign->EndDate = EncodeDate(2024, 5, 31);
  ASSERT_GE(GetDModuleAction()->SaveDMAction(Campaign.get()), 1);
  Campaign->StartDate = EncodeDate(2024, 5, 1);
  Campaign->EndDate = EncodeDate(2024, 5, 31);
  Run([this](TDMActionEditor& d) {
    // The page is there because the campaign was stored before the editor opened.
    ASSERT_TRUE(TabShown(d.PageMain, d.SheetResult));
    d.PageMain->setCurrentWidget(d.SheetResult);
    EXPECT_EQ(d.LabelResult->text(), QStringLiteral("　DMを出した 2人の顧客のうち 0人の顧客が来店しました　（戻り率：0.0%）"));
    // Added while the result page is already showing 0.0%. The count changes when the check button
    // is pressed: one of two recipients came within May, so 50.0%.
    F.AddVisit(1, 1, 1, 2, EncodeDate(2024, 5, 10));
    d.ButtonCheck->Click();
    EXPECT_EQ(d.LabelResult->text(), QStringLiteral("　DMを出した 2人の顧客のうち 1人の顧客が来店しました　（戻り率：50.0%）"));
    // Row 2 is customer 1-2, the one whose visit was added.
    EXPECT_EQ(d.GridResult->Cells(3, 2), QStringLiteral("2024年05月10日"));
    d.ResultGroup->button(4)->click();
    d.ButtonOK->Click();
  });
  EXPECT_EQ(Campaign->Result, 4);
}

// ---------------------------------------------------------------- printing, export, unlock

TEST_F(DMEditorTest, LabelsMarkRecipientsOnlyWhenPrinted) {
  QPrinter& printer = VesmarPrinterDevice();
  // Prints into a PDF in the test folder, so the test needs no printer and can look at the file
  // afterwards.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(F.Customers().File(QStringLiteral("labels.pdf")));
  Add(1, 1);
  Add(1, 2)->SetEnabled(false);
  EXPECT_TRUE(Run([this](TDMActionEditor& d) {
    // Differs from the campaign's stored caption, so the print dialog's header shows that the
    // title being edited is the one used.
    d.EBoxTitle->setText(QStringLiteral("秋のご案内"));
    DriveEditorForm<TCustomerPrintDlg>(Dialogs, [&](TCustomerPrintDlg& p) {
      // The print dialog says what it prints, not the editor's "DMの設定を行います".
      EXPECT_EQ(p.HeaderText(), QStringLiteral("宛名ラベルの印刷（秋のご案内）"));
      Dialogs.Push(TDialogAnswer::Form(mrCancel));  // the preview window
      p.ButtonPreviewClick();
      EXPECT_EQ(d.WorkCopy()->Customers()->GetItem(0)->Tag, 0) << "a preview marks nobody";
      EXPECT_FALSE(d.OutputDone());
      // The real print follows in the same dialog as the preview. From here on the ticked
      // recipient is marked done and the editor counts the output as made.
      p.ButtonOKClick();
    });
    d.ButtonDoAction->Click();
    EXPECT_TRUE(d.OutputDone());
    d.ButtonCancel->Click();
  }));
  EXPECT_EQ(Campaign->Customers()->GetItem(0)->Tag, dmDone);
  // The unticked recipient was not printed and so is not marked.
  EXPECT_EQ(Campaign->Customers()->GetItem(1)->Tag, dmNotDone);
  EXPECT_TRUE(QFileInfo(F.Customers().File(QStringLiteral("labels.pdf"))).size() > 0);
}

TEST_F(DMEditorTest, TheExportKeepsMaskedCellsMaskedAndTheUnlockTakesTheSaltedPassword) {
  Environment->Security.HideCustomerAccess = true;
  Environment->Security.CustomerAccessPassword = MakeCustomerAccessDigest(QStringLiteral("open-77"));
  // Kept outside the single test, so attempts from elsewhere must not count here. It is reset once
  // more after the wrong password, so that the right one is judged on its own.
  TCustomerAccessThrottle::Reset();
  Add(1, 1)->Address()->Email1 = QStringLiteral("a@x.example");
  Add(1, 2)->SetEnabled(false);
  Campaign->MediaType = dmEmail;
  const QString csv = F.Customers().File(QStringLiteral("out.csv"));
  Run([&](TDMActionEditor& d) {
    EXPECT_FALSE(d.ButtonUnlock->isHidden());
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
    // Exported before the unlocking. The file must hold what the user was allowed to see at that
    // moment, so the address goes out as asterisks.
    d.ButtonExport->Click();
    Dialogs.Push(TDialogAnswer::Form(mrOk, {{QStringLiteral("EditPassword"), QStringLiteral("wrong")}}));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonUnlock->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("パスワードが無効です"));
    EXPECT_EQ(d.GridCustomers->Cells(9, 1), QStringLiteral("**********"));
    TCustomerAccessThrottle::Reset();
    Dialogs.Push(TDialogAnswer::Form(mrOk, {{QStringLiteral("EditPassword"), QStringLiteral("open-77")}}));
    d.ButtonUnlock->Click();
    EXPECT_EQ(d.GridCustomers->Cells(9, 1), QStringLiteral("a@x.example"));
    EXPECT_TRUE(d.ButtonUnlock->isHidden());
    d.ButtonCancel->Click();
  });
  const QStringList lines = FromCp932(ReadBytes(csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  // The unticked recipient is left out, so two lines remain.
  ASSERT_EQ(lines.size(), 2) << "the title and the one selected recipient";
  EXPECT_TRUE(lines[1].contains(QStringLiteral("**********")));
  EXPECT_FALSE(lines[1].contains(QStringLiteral("a@x.example")));
  EXPECT_FALSE(lines[1].contains(QStringLiteral("03-0000-0000"))) << "e-mail campaigns leave the telephone out";
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(",1,1-1"))) << lines[1].toStdString();
  // The unlocking is a setting of the whole program and would otherwise still hold after this
  // test.
  Environment->Security.CustomerAccessUnlocked = false;
}

// The recipient list written as CSV names customers, and the design folder is made for
// the shop's PCs: whatever the umask, the file is 0640 and the folder gives others nothing.
TEST_F(DMEditorTest, TheRecipientCsvAndTheDesignFolderGiveOthersNothingWhateverTheUmask) {
  Add(1, 1);
  const auto mode = [](const QString& path) {
    struct stat st {};
    // Compares permission and special bits without the file type. A path that can't be read gives
    // 0, which matches none of the expected modes.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
  };
  // With 0 the umask takes nothing away, so the usual defaults would be 0666 and 0777; with 022
  // they would be 0644 and 0755. The expected 0640 and 0750 come from neither, so the code has to
  // set the modes itself.
  for (const unsigned umask : {0u, 022u}) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << umask);
    ScopedUmask mask(umask);
    // The number is written in decimal, so the second round's 022 gives "recipients-18.csv". Each
    // round has a file and folder of its own.
    const QString csv = F.Customers().File(QStringLiteral("recipients-%1.csv").arg(umask));
    Run([&](TDMActionEditor& d) {
      Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
      d.ButtonExport->Click();
      d.ButtonCancel->Click();
    });
    ASSERT_TRUE(QFileInfo::exists(csv));
    EXPECT_EQ(mode(csv), 0640u);
    const QString folder = F.Customers().File(QStringLiteral("designs-%1/DM").arg(umask));
    Environment->DM.DMDesignFilePath = folder;
    // Asking for a new name also makes the folder. Two levels are missing here, and both have to
    // come out as 0750, not just the last one.
    EXPECT_TRUE(TDMActionEditor::NewDesignFileName().startsWith(folder + u'/'));
    EXPECT_EQ(mode(folder), 0750u);
    EXPECT_EQ(mode(QFileInfo(folder).absolutePath()), 0750u);
  }
}

// A recipient whose name a spreadsheet would run as a formula is exported as text.
TEST_F(DMEditorTest, TheExportWritesWhatASpreadsheetWouldRunAsText) {
  Add(1, 1, QStringLiteral("=HYPERLINK(\"http://x.example/\",\"予約\")"));
  Add(1, 2, QStringLiteral("@SUM(1+1)"));
  Campaign->MediaType = dmPostCard;
  const QString csv = F.Customers().File(QStringLiteral("names.csv"));
  Run([&](TDMActionEditor& d) {
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
    d.ButtonExport->Click();
    d.ButtonCancel->Click();
  });
  const QString text = FromCp932(ReadBytes(csv));
  // The name gets an apostrophe in front, and the cell is quoted with its inner quotes doubled,
  // because it contains quotes and a comma.
  EXPECT_TRUE(text.contains(QStringLiteral("\"'=HYPERLINK(\"\"http://x.example/\"\",\"\"予約\"\")"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\"'@SUM(1+1)"))) << text.toStdString();
  // Goes over the title line too. The split knows nothing of quoting, so the first name falls into
  // two pieces at its comma; the second piece starts with a doubled quote and passes the check.
  for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    for (const QString& cell : line.split(u','))
      EXPECT_FALSE(cell.startsWith(u'=') || cell.startsWith(u'@') || cell.startsWith(QStringLiteral("\"="))) << cell.toStdString();
}

TEST_F(DMEditorTest, TheTelephoneListPrintsTheSelectedRecipientsThroughTheCustomerPart) {
  Add(1, 1);
  Add(1, 2)->SetEnabled(false);
  Campaign->MediaType = dmTelephone;
  QStringList calls;
  // Takes the place of the customer part's list print and notes what it is given: title, subtitle,
  // number of customers and whether it is a preview. It refers to the local list, so it is removed
  // further down in the test.
  DMActionEditorHooks().PrintCustomerList = [&calls](TCustomerList* customers, const QString& title,
                                                     const QString& subTitle, bool preview) {
    calls << QStringLiteral("%1|%2|%3|%4").arg(title, subTitle).arg(customers->Count()).arg(preview);
  };
  EXPECT_TRUE(Run([this](TDMActionEditor& d) {
    ASSERT_TRUE(d.ButtonDoAction->isEnabled());
    DriveEditorForm<TCustomerPrintDlg>(Dialogs, [&d](TCustomerPrintDlg& p) {
      // The preview calls the same hook with the last argument set, and leaves the output not
      // done. The print after it makes the second call.
      p.ButtonPreviewClick();
      EXPECT_FALSE(d.OutputDone());
      p.ButtonOKClick();
    });
    d.ButtonDoAction->Click();
    EXPECT_TRUE(d.OutputDone());
    d.ButtonCancel->Click();
  }));
  // Both calls get one customer: the unticked recipient is left out before the list is handed
  // over.
  EXPECT_EQ(calls, (QStringList{QStringLiteral("顧客リスト|夏のご案内|1|1"), QStringLiteral("顧客リスト|夏のご案内|1|0")}));
  EXPECT_DOUBLE_EQ(Campaign->OutputTime, Now());
  // With nothing behind the hook a telephone campaign can't be printed, and the button says so.
  // Labels don't go through the hook, so changing to post cards enables it again.
  DMActionEditorHooks().PrintCustomerList = nullptr;
  Run([](TDMActionEditor& d) {
    EXPECT_FALSE(d.ButtonDoAction->isEnabled()) << "the list print is the customer part's";
    EXPECT_EQ(d.ButtonDoAction->toolTip(), QStringLiteral("顧客一覧の印刷はまだ組み込まれていません"));
    d.MediaGroup->button(dmPostCard)->click();
    EXPECT_TRUE(d.ButtonDoAction->isEnabled());
    EXPECT_TRUE(d.ButtonDoAction->toolTip().isEmpty());
    d.ButtonCancel->Click();
  });
}

TEST_F(DMEditorTest, AnOlderUnsaltedPasswordUnlocksOnceAndIsStoredSalted) {
  Environment->Security.HideCustomerAccess = true;
  // The digest is in the older MD5 form without a salt. A successful unlock replaces it with the
  // PBKDF2 form, in memory and in the INI file, so later unlocks no longer meet the old one.
  Environment->Security.CustomerAccessPassword = AccessPasswordMd5(QStringLiteral("open-77"));
  TCustomerAccessThrottle::Reset();
  Add(1, 1);
  Run([this](TDMActionEditor& d) {
    Dialogs.Push(TDialogAnswer::Form(mrOk, {{QStringLiteral("EditPassword"), QStringLiteral("open-77")}}));
    d.ButtonUnlock->Click();
    EXPECT_TRUE(d.ButtonUnlock->isHidden());
    d.ButtonCancel->Click();
  });
  EXPECT_TRUE(Environment->Security.CustomerAccessPassword.startsWith(QStringLiteral("PBKDF2:")));
  // Reads the file afresh, so the comparison is with what was written to disk and not with the
  // value in memory.
  const TIniFile ini(Environment->EnvironmentFileName);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Security"), QStringLiteral("CustomerAccessPassword"), QString()),
            Environment->Security.CustomerAccessPassword)
      << "saved in the INI file";
  Environment->Security.CustomerAccessUnlocked = false;
  Environment->Security.HideCustomerAccess = false;
}

// ---------------------------------------------------------------- design files

TEST_F(DMEditorTest, DesignFilesNeverCollideAndStoredNamesStayInTheFolder) {
  const QString a = TDMActionEditor::NewDesignFileName();
  // The name counts as taken once a file bears it. The clock doesn't move, so the second call gets
  // the same time, 09:50:00.000 written as 095000000, and has to add "_1".
  WriteBytes(a, "x");
  const QString b = TDMActionEditor::NewDesignFileName();
  EXPECT_NE(a, b) << "the same millisecond";
  EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("20240603_095000000")));
  EXPECT_EQ(QFileInfo(b).fileName(), QStringLiteral("20240603_095000000_1.dpd"));
  const QString folder = TDMActionEditor::DesignFolder();
  // A stored name is accepted when it is a bare file name or a path directly in the design folder.
  // Parent steps with either kind of slash, other absolute paths, subfolders and an empty name
  // give an empty path.
  struct Row {
    QString Stored, Path;
  } rows[] = {
      {QStringLiteral("card.dpd"), folder + QStringLiteral("card.dpd")},
      {folder + QStringLiteral("card.dpd"), folder + QStringLiteral("card.dpd")},
      {QStringLiteral("../card.dpd"), QString()},
      {QStringLiteral("..\\..\\card.dpd"), QString()},
      {QStringLiteral("/etc/passwd"), QString()},
      {QStringLiteral("sub/card.dpd"), QString()},
      {QString(), QString()},
  };
  for (const Row& r : rows) EXPECT_EQ(TDMActionEditor::DesignFilePath(r.Stored), r.Path) << r.Stored.toStdString();

  Campaign->DesignFileName = QStringLiteral("../../elsewhere.dpd");
  Run([this](TDMActionEditor& d) {
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.XvButton1->Click();
    EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("フォルダの外")));
    // With the name gone the same button reports that there is no design, which keeps this case
    // apart from a name that leads out of the folder.
    d.WorkCopy()->DesignFileName.clear();
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.XvButton1->Click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("デザインがありません"));
    d.ButtonCancel->Click();
  });
}

TEST_F(DMEditorTest, ATemplateFromTheGalleryBecomesANewDesignFileWithItsPicture) {
  // The override holds for the whole program, so the test sets it back to 0 when it has finished
  // drawing.
  SetDrawScaleFactorOverride(0.0378);
  const QString templ = F.Customers().File(QStringLiteral("spring.dpd"));
  {
    // The page lives in this block alone. What the gallery picks up later is the saved file.
    TXvDrawPanel page;
    page.SetMMWidth(10000);
    page.SetMMHeight(14800);
    auto* shape = new TXvDrawShapeItem(&page);
    shape->SetBrush(QBrush(Qt::red));
    shape->SetMM(1, 1000);
    shape->SetMM(2, 1000);
    ASSERT_TRUE(page.SaveToFile(templ));
  }
  EXPECT_TRUE(Run([&](TDMActionEditor& d) {
    DriveEditorForm<TFormDrawTemplateGallery>(Dialogs, [&](TFormDrawTemplateGallery& g) {
      g.SelectExplorerPath(templ);
      g.SetModalResult(mrOk);
    });
    d.XvButton2->Click();
    d.ButtonOK->Click();
  }));
  SetDrawScaleFactorOverride(0);
  // The campaign keeps the file name without its folder, and the full path is put together with
  // DesignFolder() when it is needed.
  const QString stored = Campaign->DesignFileName;
  EXPECT_FALSE(stored.contains(u'/')) << "a base name";
  EXPECT_TRUE(stored.endsWith(QStringLiteral(".dpd")));
  EXPECT_TRUE(QFileInfo::exists(TDMActionEditor::DesignFolder() + stored));
  EXPECT_FALSE(Campaign->Picture.isNull());
  EXPECT_TRUE(QFileInfo::exists(templ)) << "the template itself is left as it was";
}

TEST_F(DMEditorTest, EditingADesignSavesItUnderItsNameAndTakesItsPicture) {
  SetDrawScaleFactorOverride(0.0378);
  Run([this](TDMActionEditor& d) {
    Dialogs.Push(TDialogAnswer::FormDriven([&d](QDialog&) {
      // Draws on the editor's page and then closes with Cancel. A page that was changed is saved
      // all the same, under a new name because the campaign had no design yet.
      auto* shape = new TXvDrawShapeItem(d.DrawEditor()->Page());
      shape->SetMM(1, 500);
      shape->show();
      return int(mrCancel);
    }));
    d.XvButton3->Click();
    const QString stored = d.WorkCopy()->DesignFileName;
    EXPECT_EQ(stored, QStringLiteral("20240603_095000000.dpd")) << "a new design takes a new file";
    EXPECT_TRUE(QFileInfo::exists(TDMActionEditor::DesignFolder() + stored));
    EXPECT_FALSE(d.WorkCopy()->Picture.isNull());
    // The title names the campaign, not the file.
    EXPECT_EQ(d.DrawEditor()->windowTitle(), QStringLiteral("デザインエディタ - ") + d.EBoxTitle->text().trimmed());
    // Closed again without a change (Escape): the file is not written again.
    const QString path = TDMActionEditor::DesignFolder() + stored;
    const QByteArray bytes = ReadBytes(path);
    const QDateTime written = QFileInfo(path).lastModified();
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      // Sets the file's time back by a minute. If the next closing wrote the file again, its time
      // would jump forward even when the bytes stayed the same, so the check below would see it.
      ASSERT_TRUE(f.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
    }
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog&) { return int(mrCancel); }));
    d.XvButton3->Click();
    EXPECT_EQ(QFileInfo(path).lastModified(), written.addSecs(-60));
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(d.WorkCopy()->DesignFileName, stored);
    // Saved elsewhere with Save As: kept in the design folder under a name of its own.
    const QString mine = F.Customers().File(QStringLiteral("mine.dpd"));
    // Saves to a path outside the design folder. The campaign can't refer to a file there, so the
    // design is stored in the folder too; the first name is taken at this fixed time, hence "_1".
    Dialogs.Push(TDialogAnswer::FormDriven([&d, &mine](QDialog&) {
      EXPECT_TRUE(d.DrawEditor()->SaveFile(mine));
      return int(mrCancel);
    }));
    d.XvButton3->Click();
    EXPECT_EQ(d.WorkCopy()->DesignFileName, QStringLiteral("20240603_095000000_1.dpd"));
    EXPECT_TRUE(QFileInfo::exists(TDMActionEditor::DesignFolder() + QStringLiteral("20240603_095000000_1.dpd")));
    d.ButtonCancel->Click();
  });
  SetDrawScaleFactorOverride(0);
}

TEST_F(DMEditorTest, ANewDesignClosedWithoutAChangeMakesNoFile) {
  Run([this](TDMActionEditor& d) {
    // Opened and closed without drawing anything. Unlike the changed page of the test before, this
    // leaves neither a name in the campaign nor a file in the folder.
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog&) { return int(mrCancel); }));
    d.XvButton3->Click();
    EXPECT_TRUE(d.WorkCopy()->DesignFileName.isEmpty());
    EXPECT_TRUE(QDir(TDMActionEditor::DesignFolder()).entryList({QStringLiteral("*.dpd")}, QDir::Files).isEmpty());
    d.ButtonCancel->Click();
  });
}

}  // namespace
}  // namespace vesmar::test
