// The direct-mail parts that the start connects to other folders' pages: the phrase editor
// of the customer editor and the campaigns of a customer on its DM page.
#include "../../mail/campaigns/CampaignFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "customers/admin/MailAddressCheckWizard.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "customerlists/CustomerListHooks.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "mail/campaigns/VesmarDMActionEditorFm.h"
#include "mail/transport/VesmarMailUtils.h"
#include "shell/start/MasterHooks.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrinter.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>

namespace vesmar::test {
namespace {

// Calls the callbacks that InstallMasterHooks puts into the hook sets of the customer editor, the
// customer lists and the campaign editor, and checks the dialogs they open and the rows they store
// or load. TCampaignFolder supplies the customers and the database. TScriptedDialogs holds answers
// that must be queued before the call that opens the dialog. The hook sets are shared by the whole
// process, so the tests empty them again at their end.
TEST(MailHooksAtStart, PhraseEditorAndTheCustomersCampaigns) {
  TCampaignFolder f;
  // Emptied first, so that a filled hook after the install proves that the install set it.
  CustomerEditorHooks() = {};
  InstallMasterHooks();
  ASSERT_TRUE(static_cast<bool>(CustomerEditorHooks().EditFixedWords));
  ASSERT_TRUE(static_cast<bool>(CustomerEditorHooks().LoadDMRows));
  // The mail-address check reads the bounces through the mail part's reader.
  auto* const* reader = TMailAddressCheckWizard::OnCollectBounces.target<QStringList (*)()>();
  // target() gives null when the hook is empty or holds something other than a plain function of
  // this type, so this is checked before the pointer is read.
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(*reader, &CollectBouncedAddresses);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  CustomerEditorHooks().EditFixedWords(QStringLiteral("顧客メモ"));
  // For a form, the log's text is the class name of the window that opened.
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("TFixedWordGalleryEditor"));

  auto a = TDMAction::New();
  a->SetCaption(QStringLiteral("秋のご案内"));
  a->Date = EncodeDate(2024, 9, 1);
  a->Status = 2;
  a->MediaType = dmLetter;
  // Only the type with ID 2 is set here; the loaded row must carry its name, 季節のご案内, as Kind.
  a->DMType = DMTypeList->FindByID(2);
  a->Memo = QStringLiteral("メモ");
  a->Customers()->AddItem(f.Customer(1, 10).get(), true);
  ASSERT_EQ(f.Module()->SaveDMAction(a.get()), 1);
  auto customer = f.Customer(1, 10);
  const QList<TCustomerDMRow> rows = CustomerEditorHooks().LoadDMRows(customer.get());
  ASSERT_EQ(rows.size(), 1);
  const TCustomerDMRow& r = rows.first();
  EXPECT_EQ(r.Date, EncodeDate(2024, 9, 1));
  EXPECT_EQ(r.Caption, QStringLiteral("秋のご案内"));
  EXPECT_EQ(r.State, 2);
  EXPECT_EQ(r.Kind, QStringLiteral("季節のご案内"));
  EXPECT_EQ(r.Medium, dmLetter);
  EXPECT_EQ(r.Memo, QStringLiteral("メモ"));
  EXPECT_EQ(r.ID, 1);
  // Customer 10 of shop 2 shares the number of the recipient in shop 1, so a lookup by number
  // alone would wrongly find the campaign.
  EXPECT_TRUE(CustomerEditorHooks().LoadDMRows(f.Customer(2, 10).get()).isEmpty());
  CustomerEditorHooks() = {};
}

// The pages that make campaigns store the campaign when the editor returns true, and only then.
TEST(MailHooksAtStart, CampaignsOfTheListsAreStoredWhenTheEditorConfirms) {
  TCampaignFolder f;
  CustomerEditorHooks() = {};
  CustomerListHooks() = {};
  InstallMasterHooks();
  ASSERT_TRUE(static_cast<bool>(CustomerListHooks().CreateDM));
  ASSERT_TRUE(static_cast<bool>(CustomerEditorHooks().EditDM));
  ASSERT_TRUE(static_cast<bool>(DMActionEditorHooks().EditSearchOption));
  TScriptedDialogs dialogs;
  f.AddCustomer(1, 10, QStringLiteral("山田"));
  f.AddCustomer(2, 10, QStringLiteral("別店"));
  TCustomerList customers(true);
  customers.AddItem(f.Customer(1, 10).get(), true);
  customers.AddItem(f.Customer(2, 10).get(), true);
  // Queues one answer for the campaign editor. The inner function runs later, when the form opens,
  // so it keeps its own copy of result. It waits for the loader before it reads the work copy, and
  // its return value becomes the dialog's result.
  auto close = [&dialogs](int result) {
    dialogs.Push(TDialogAnswer::FormDriven([result](QDialog& form) {
      WaitForPastDMLoader();
      auto& editor = static_cast<TDMActionEditor&>(form);
      EXPECT_EQ(editor.WorkCopy()->Customers()->Count(), 2);
      EXPECT_EQ(editor.WorkCopy()->ValueCaption, QStringLiteral("売上"));
      return result;
    }));
  };
  close(mrCancel);
  EXPECT_FALSE(CustomerListHooks().CreateDM(&customers, QStringLiteral("上位"), QStringLiteral("売上"), 1, f.Staff, true));
  // A cancelled editor must leave no campaign row behind.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Act_DM")).toInt(), 0);
  close(mrOk);
  EXPECT_TRUE(CustomerListHooks().CreateDM(&customers, QStringLiteral("上位"), QStringLiteral("売上"), 1, f.Staff, true));
  // The caption comes from the second argument of CreateDM and the main staff 11 from f.Staff.
  // ActionID is 1, so the cancelled attempt used up no number.
  EXPECT_EQ(f.Rows(QStringLiteral("SELECT ActionID, Caption, MainStaffID FROM Act_DM")),
            QStringList{QStringLiteral("1|上位|11")});
  // Both recipients have number 10, so a list keyed by number alone would hold one row instead of
  // 2.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM DM_List")).toInt(), 2) << "customers of two shops with one number";

  // The customer editor's DM page opens the stored campaign with its recipients.
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    WaitForPastDMLoader();
    auto& editor = static_cast<TDMActionEditor&>(form);
    EXPECT_EQ(editor.WorkCopy()->Customers()->Count(), 2);
    editor.EBoxMemo->setText(QStringLiteral("見直し"));
    // In Qt, setText does not emit textEdited, which stands for typing by the user, so the signal
    // is sent by hand.
    Q_EMIT editor.EBoxMemo->textEdited(editor.EBoxMemo->text());
    return int(mrOk);
  }));
  EXPECT_TRUE(CustomerEditorHooks().EditDM(1));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT Memo FROM Act_DM")).toString(), QStringLiteral("見直し"));
  // No campaign has ID 7, so a message is expected in place of the editor, and the hook returns
  // false.
  dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(CustomerEditorHooks().EditDM(7));
  EXPECT_TRUE(dialogs.Last().Text.startsWith(QStringLiteral("このDMは見つかりませんでした。")));

  // The search results hand their customers on.
  auto result = TCustomerSearchResult::New();
  result->Customers()->AddItem(f.Customer(1, 10).get(), true);
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    WaitForPastDMLoader();
    EXPECT_EQ(static_cast<TDMActionEditor&>(form).WorkCopy()->Customers()->Count(), 1);
    return int(mrCancel);
  }));
  TFormCustomerSearchResult::OnCreateDM(result.get());
  // Nothing left in the queue proves that the editor did open; otherwise the check inside the
  // scripted answer would never have run.
  EXPECT_EQ(dialogs.Pending(), 0);

  // The telephone list: the customer part's list form, previewed in its window or printed.
  QPrinter& printer = VesmarPrinterDevice();
  // The printer object is shared. Output to a PDF in the test's folder needs no real device, and
  // the file shows whether anything was printed.
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = f.Customers().File(QStringLiteral("list.pdf"));
  printer.setOutputFileName(pdf);
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  // With true as last argument the list opens in its preview window; cancelling that must write no
  // PDF.
  DMActionEditorHooks().PrintCustomerList(&customers, QStringLiteral("顧客リスト"), QStringLiteral("上位"), true);
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("TFormCustomerListPrint"));
  EXPECT_FALSE(QFileInfo::exists(pdf));
  // The log size is taken first, because printing directly must add no dialog to it.
  const int asked = dialogs.Log().size();
  DMActionEditorHooks().PrintCustomerList(&customers, QStringLiteral("顧客リスト"), QStringLiteral("上位"), false);
  EXPECT_EQ(dialogs.Log().size(), asked) << "printed without a window";
  EXPECT_TRUE(QFileInfo(pdf).size() > 0);
  // Waits for the loader once more before the hooks are emptied and the campaign folder is
  // destroyed.
  WaitForPastDMLoader();
  CustomerEditorHooks() = {};
  CustomerListHooks() = {};
  DMActionEditorHooks() = {};
}

}  // namespace
}  // namespace vesmar::test
