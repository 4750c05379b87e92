// The direct-mail parts that the start connects to other folders' pages: the phrase editor
// of the customer editor and the campaigns of a customer on its DM page.
#include "../../mail/campaigns/CampaignFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "customers/admin/MailAddressCheckWizard.h"
#include "customers/editor/CustomerEditorSupport.h"
#include "mail/transport/VesmarMailUtils.h"
#include "shell/start/MasterHooks.h"
#include "ui/controls/VesmarDialogs.h"

namespace vesmar::test {
namespace {

TEST(MailHooksAtStart, PhraseEditorAndTheCustomersCampaigns) {
  TCampaignFolder f;
  CustomerEditorHooks() = {};
  InstallMasterHooks();
  ASSERT_TRUE(static_cast<bool>(CustomerEditorHooks().EditFixedWords));
  ASSERT_TRUE(static_cast<bool>(CustomerEditorHooks().LoadDMRows));
  // The mail-address check reads the bounces through the mail part's reader.
  auto* const* reader = TMailAddressCheckWizard::OnCollectBounces.target<QStringList (*)()>();
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(*reader, &CollectBouncedAddresses);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  CustomerEditorHooks().EditFixedWords(QStringLiteral("顧客メモ"));
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("TFixedWordGalleryEditor"));

  auto a = TDMAction::New();
  a->SetCaption(QStringLiteral("秋のご案内"));
  a->Date = EncodeDate(2024, 9, 1);
  a->Status = 2;
  a->MediaType = dmLetter;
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
  EXPECT_TRUE(CustomerEditorHooks().LoadDMRows(f.Customer(2, 10).get()).isEmpty());
  CustomerEditorHooks() = {};
}

}  // namespace
}  // namespace vesmar::test
