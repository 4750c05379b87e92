// The customer administration hub and the mail-address check wizard; the wizard reads a
// real POP3 mailbox (dovecot on loopback) holding delivery-failure reports.
#include "../search/SearchFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "customers/admin/FormCustomerAdmin.h"
#include "customers/admin/MailAddressCheckWizard.h"
#include "customers/data/DModuleLastVisit.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/SearchCustomerDlg.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>

#include <QGuiApplication>

namespace vesmar::test {
namespace {

// The windows under test are reached through global getters, not held by the fixture. TearDown
// deletes them so that marks, tabs and pages from one test do not show up in the next.
class CustomerAdminTest : public ::testing::Test {
 protected:
  // A dialog that no queued answer covers is reported as a failure with its text. ADD_FAILURE does
  // not stop the test, so the checks after it still run.
  void SetUp() override { dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); }; }
  void TearDown() override {
    // The hook is a static member and would outlive the wizard, so a lambda set by one test has to
    // be cleared before the next.
    TMailAddressCheckWizard::OnCollectBounces = nullptr;
    // The windows go here, in the body of TearDown, while the data folder f still exists; the
    // fixture's members are destroyed later.
    delete GetMailAddressCheckWizard();
    delete GetFormCustomerAdmin();
    delete GetFormCustomerSearchResult();
    delete SearchCustomerDlg();
  }
  // Writes straight to the table, past the wizard, so it can also play another PC changing a
  // customer. Both columns are set on every call: a QVariant() stores NULL and wipes what was
  // there.
  void SetMail(int id, const QVariant& email1, const QVariant& email2) {
    f.Exec(QStringLiteral("UPDATE Customer SET Email1 = ?, Email2 = ? WHERE ShopID = 1 AND CustomerID = ?"), {email1, email2, id});
  }
  // A column name cannot be a bound parameter, so it is pasted into the statement; pass fixed
  // column names here. The QVariant result lets a caller tell NULL from an empty string.
  QVariant Mail(int id, const char* column) {
    return f.Value(QStringLiteral("SELECT %1 FROM Customer WHERE ShopID = 1 AND CustomerID = ?").arg(QString::fromLatin1(column)), {id});
  }
  TSearchFolder f;
  TScriptedDialogs dialogs;
};

TEST_F(CustomerAdminTest, WizardDeletesEachBouncedAddressOnceFromItsOwnField) {
  for (int id = 1; id <= 4; ++id) f.AddCustomer(1, id);
  SetMail(1, QStringLiteral("keep@mail.example"), QStringLiteral("gone@mail.example"));  // bounced in Email2
  SetMail(2, QStringLiteral("UPPER@MAIL.EXAMPLE"), QVariant());                            // upper case in Email1
  SetMail(3, QStringLiteral("moved@mail.example"), QVariant());  // corrected by another PC before processing
  SetMail(4, QStringLiteral("fix@mail.example"), QVariant());    // corrected in the grid
  // The reader's addresses in mailbox order, one bounced twice.
  TMailAddressCheckWizard::OnCollectBounces = [] {
    // Five reports make four entries because gone@ comes twice. upper@ has to match customer 2,
    // who is stored in capitals, so the comparison must ignore case.
    return QStringList{QStringLiteral("gone@mail.example"), QStringLiteral("upper@mail.example"),
                       QStringLiteral("gone@mail.example"), QStringLiteral("moved@mail.example"),
                       QStringLiteral("fix@mail.example")};
  };

  TMailAddressCheckWizard* w = GetMailAddressCheckWizard();
  w->ShowSheet(w->SheetSelect);
  EXPECT_TRUE(w->RadioCheckErrorMail->isChecked());
  // Entering the error-mail sheet is what calls the hook, so OnCollectBounces must be set before
  // this click.
  w->ButtonNextClick();
  ASSERT_EQ(w->Pages->currentWidget(), w->SheetErrorMail);
  ASSERT_EQ(w->Customers()->Count(), 4);
  EXPECT_TRUE(w->LabelMailInfo->text().startsWith(QStringLiteral("4件のエラーメールが見つかりました。")));
  // Tag holds the mail column that bounced, 1 for Email1 and 2 for Email2. Customer 1 must get 2,
  // or the good keep@ address would be the one deleted.
  struct Entry {
    int id, field;
  } expected[] = {{1, 2}, {2, 1}, {3, 1}, {4, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(w->Customers()->GetItem(i)->ID(), expected[i].id);
    EXPECT_EQ(w->Customers()->GetItem(i)->Tag, expected[i].field);
  }
  // Cells takes the column first, then the row. Row 0 is the title row, so list item 0 is in row 1
  // and customer 4, item 3, is in row 4.
  EXPECT_EQ(w->GridMail->Cells(5, 1), QStringLiteral("削除します"));
  w->CorrectAddress(4, QStringLiteral("fix@mail.example"));  // the same text: nothing changes
  EXPECT_TRUE(w->Customers()->GetItem(3)->GetEnabled());
  w->CorrectAddress(4, QStringLiteral("fixed@mail.example"));
  EXPECT_EQ(w->GridMail->Cells(5, 4), QStringLiteral("修正しました"));
  // The wizard still holds moved@ for customer 3. Deleting must compare with what is stored now,
  // otherwise new@ would be lost.
  SetMail(3, QStringLiteral("new@mail.example"), QVariant());

  // The confirmation opens inside ButtonNextClick, so its answer has to be queued first.
  dialogs.Push(TDialogAnswer::Message(mrYes));
  w->ButtonNextClick();
  ASSERT_EQ(w->Pages->currentWidget(), w->SheetDone);
  EXPECT_EQ(Mail(1, "Email1").toString(), QStringLiteral("keep@mail.example"));
  // The bounced column becomes NULL, while Email1 of the same customer keeps its address.
  EXPECT_TRUE(Mail(1, "Email2").isNull());
  EXPECT_TRUE(Mail(2, "Email1").isNull());
  EXPECT_EQ(Mail(3, "Email1").toString(), QStringLiteral("new@mail.example"));
  EXPECT_EQ(Mail(4, "Email1").toString(), QStringLiteral("fixed@mail.example"));
  const QVariant deadRows = f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_DeadAddress"));
  // Two rows for the two addresses removed, from customers 1 and 2. The second report of gone@
  // adds no row, nor do the addresses changed for customers 3 and 4.
  EXPECT_EQ(deadRows.toInt(), 2);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Email FROM Customer_DeadAddress WHERE CustomerID = 1")).toString(),
            QStringLiteral("gone@mail.example"));
  EXPECT_EQ(w->ResultLines().size(), 3);
}

TEST_F(CustomerAdminTest, WizardWithoutAReaderOrWithAnUnreadableMailboxSaysSo) {
  TMailAddressCheckWizard* w = GetMailAddressCheckWizard();
  TMailAddressCheckWizard::OnCollectBounces = nullptr;
  w->ShowSheet(w->SheetErrorMail);
  EXPECT_EQ(w->Pages->currentWidget(), w->SheetError);
  EXPECT_EQ(w->MemoError->toPlainText(), QStringLiteral("エラーメールを読み取る機能が組み込まれていません。"));
  // The return type is spelled out because a lambda that only throws would be deduced as void and
  // would not fit the hook.
  TMailAddressCheckWizard::OnCollectBounces = []() -> QStringList { throw Exception(QStringLiteral("接続できません")); };
  w->ShowSheet(w->SheetErrorMail);
  EXPECT_EQ(w->Pages->currentWidget(), w->SheetError);
  // The memo opens with the wizard's own sentence and ends with the text of the exception, so the
  // reader's reason reaches the user.
  EXPECT_TRUE(w->MemoError->toPlainText().startsWith(QStringLiteral("エラーメールを読み取れませんでした。")));
  EXPECT_TRUE(w->MemoError->toPlainText().endsWith(QStringLiteral("接続できません")));
}

TEST_F(CustomerAdminTest, WizardWithoutBouncesAndUnmarkedRows) {
  f.AddCustomer(1, 1);
  SetMail(1, QStringLiteral("a@mail.example"), QVariant());
  TMailAddressCheckWizard* w = GetMailAddressCheckWizard();
  TMailAddressCheckWizard::OnCollectBounces = [] { return QStringList(); };
  w->ShowSheet(w->SheetErrorMail);
  EXPECT_EQ(w->LabelMailInfo->text(), QStringLiteral("エラーメールは見つかりませんでした"));
  // An empty list still leaves two rows, the titles and one blank row.
  EXPECT_EQ(w->GridMail->RowCount(), 2);
  EXPECT_FALSE(w->ButtonNext->isEnabled());
  TMailAddressCheckWizard::OnCollectBounces = [] { return QStringList{QStringLiteral("a@mail.example")}; };
  // Showing the sheet again collects afresh, so the new hook takes effect on the same wizard.
  w->ShowSheet(w->SheetErrorMail);
  EXPECT_TRUE(w->ButtonNext->isEnabled());
  // Row 1 is the only entry. With its mark off, column 0 reads 0 and nothing is left to process,
  // so Next is disabled again.
  w->ToggleMark(1);
  EXPECT_FALSE(w->ButtonNext->isEnabled());
  EXPECT_EQ(w->GridMail->Cells(0, 1), QStringLiteral("0"));
}

TEST_F(CustomerAdminTest, RivoloExportGoldenFile) {
  Environment->Rivolo.Enabled = true;
  f.AddCustomer(1, 1);
  f.AddCustomer(1, 2);
  // The quotes and the comma in Address2 force the CSV writer to escape the field.
  f.Exec(QStringLiteral("UPDATE Customer SET FamilyName = '山田', FirstName = '花子', KanaFamilyName = 'やまだ', "
                        "KanaFirstName = 'はなこ', PostNo1 = '100', PostNo2 = '0001', Address1 = '東京都千代田区1-1', "
                        "Address2 = '\"ハイツ\",101', Tel1 = '03-1234-5678', Email1 = 'hanako@mail.example', "
                        "Sexuality = 1 WHERE CustomerID = 1"));
  // The circled digit exists in code page 932 but not in the basic JIS X 0208 set, so a plainer
  // encoding would lose it.
  f.Exec(QStringLiteral("UPDATE Customer SET FamilyName = '佐藤', FirstName = '①', Sexuality = 0 WHERE CustomerID = 2"));
  f.AddSlip({1, 1, EncodeDate(2026, 3, 1), 1, 1});
  f.AddSlip({1, 2, EncodeDate(2026, 2, 1), 1, 2});
  ASSERT_EQ(GetDModuleLastVisit()->BuildCustomerLastVisitData(), 0);
  TFormCustomerAdmin* hub = GetFormCustomerAdmin();
  hub->UpdatePage();
  // isHidden() asks about the button itself; isVisible() would also depend on the hub window being
  // shown.
  EXPECT_FALSE(hub->Button(QStringLiteral("ButtonExportRivolo"))->isHidden());
  const QString file = f.File(QStringLiteral("rivolo.csv"));
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TSearchCustomerDlg&>(form);
    d.GroupVisitDate->setChecked(false);
    // Qt emits clicked for user action, not for setChecked, so the test sends the signal itself.
    d.GroupVisitDate->clicked(false);
    return int(mrOk);
  }));
  // Answers are used in the order they are queued: search conditions, file name, closing message.
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  dialogs.Push(TDialogAnswer::Message(mrOk));
  hub->ButtonClick(QStringLiteral("ButtonExportRivolo"));
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("出力しました"));
  const QByteArray golden = ReadBytes(qEnvironmentVariable("VESMAR_SOURCE_DIR") +
                                      QStringLiteral("/tests/customers/searchpages/golden/rivolo_export.csv"));
  // Without this check a missing golden file and an empty export would compare as equal.
  ASSERT_FALSE(golden.isEmpty());
  // The bytes are code page 932, so a mismatch is printed in hex.
  EXPECT_EQ(ReadBytes(file), golden) << ReadBytes(file).toHex().constData();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // With the customer information hidden and locked the contact details leave masked.
  Environment->Security.HideCustomerAccess = true;
  Environment->Security.CustomerAccessUnlocked = false;
  // Removing the earlier export makes sure the bytes read below come from the masked run.
  QFile::remove(file);
  ASSERT_EQ(GetDModuleCustomer()->ExportCustomerCSV(file), 2);
  const QString masked = FromCp932(ReadBytes(file));
  EXPECT_TRUE(masked.contains(QStringLiteral("*****"))) << masked.toStdString();
  // 1000001 is PostNo1 and PostNo2 joined, 100 and 0001. The name is not masked, as the check
  // after the loop shows.
  for (const char* hidden : {"03-1234-5678", "hanako@mail.example", "1000001", "千代田区"})
    EXPECT_FALSE(masked.contains(QString::fromUtf8(hidden))) << hidden;
  EXPECT_TRUE(masked.contains(QStringLiteral("山田 花子")));
  Environment->Security.HideCustomerAccess = false;

  // The file names customers: written anew under umask 000 it still gives others nothing.
  QFile::remove(file);
  {
    // The inner block restores the umask right after the export. With a mask of 0 the system
    // strips nothing, so the tight permissions must come from the export itself.
    ScopedUmask mask(0);
    ASSERT_EQ(GetDModuleCustomer()->ExportCustomerCSV(file), 2);
  }
  EXPECT_EQ(QFile::permissions(file) & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther), QFile::Permissions());

  Environment->Rivolo.Enabled = false;
  hub->UpdatePage();
  EXPECT_TRUE(hub->Button(QStringLiteral("ButtonExportRivolo"))->isHidden());
}

TEST_F(CustomerAdminTest, ConfirmationsAndTheSearchButton) {
  f.AddCustomer(1, 1);
  f.Exec(QStringLiteral("UPDATE Customer SET Tel1 = '03-1111', Tel1ID = 'x' WHERE CustomerID = 1"));
  TFormCustomerAdmin* hub = GetFormCustomerAdmin();
  for (const char* name : {"ButtonBarcodeReset", "ButtonResetGeneration", "ButtonRegulateBirthday", "ButtonResetNextMemo",
                           "ButtonResetTelID"}) {
    dialogs.Push(TDialogAnswer::Message(mrCancel));
    EXPECT_FALSE(hub->ConfirmAndRun(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(dialogs.Last().Text.endsWith(QStringLiteral("\r\n\r\nよろしいですか？"))) << name;
  }
  // The x put in beforehand would have changed had the cancelled telephone reset run anyway.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Tel1ID FROM Customer WHERE CustomerID = 1")).toString(), QStringLiteral("x"));
  // Without an opener the pages of other folders stay disabled.
  EXPECT_FALSE(hub->Button(QStringLiteral("ButtonCustomerRanking"))->isEnabled());
  int kind = -1;
  // An opener enables its button at the next UpdatePage. This one refers to the local variable
  // kind, so it is taken out again before the test returns.
  SetCustomerAdminOpener(QStringLiteral("ButtonCustomerNextTime"), [&kind](TFormCustomerAdmin*) { kind = 1; });
  hub->UpdatePage();
  hub->Button(QStringLiteral("ButtonCustomerNextTime"))->Click();
  EXPECT_EQ(kind, 1);
  SetCustomerAdminOpener(QStringLiteral("ButtonCustomerNextTime"), nullptr);

  // The search page with no open result starts a new search at once; cancelled, it stays empty.
  Environment->CustomerList.Enabled = true;
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  hub->ButtonSearchCustomerClick();
  EXPECT_EQ(GetFormCustomerSearchResult()->TabsMain->count(), 0);
  // An empty page alone would not prove that a dialog appeared; the used-up answer does.
  EXPECT_EQ(dialogs.Pending(), 0);
  auto open = TCustomerSearchResult::New();
  GetFormCustomerSearchResult()->AddResult(open.release());
  hub->ButtonSearchCustomerClick();  // a result is open: no dialog
  EXPECT_EQ(GetFormCustomerSearchResult()->TabsMain->count(), 1);
}

}  // namespace
}  // namespace vesmar::test
