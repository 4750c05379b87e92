// The deletion wizard and the bulk deletion dialog, with scripted answers.
#include "ListsFolder.h"

#include "customerlists/CustomerDeleteDlg.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>

namespace vesmar::test {
namespace {

class CustomerDeleteDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.Add({1, 1, "山田", "花子", "やまだ"});
    f.Add({1, 2, "佐藤", "", "さとう"});
    f.Add({1, 3, "鈴木", "", "すずき"});
    f.AddSlip({1, 10, EncodeDate(2026, 3, 1), 1, 1});
    f.AddSlip({1, 11, EncodeDate(2023, 6, 1), 1, 3});
    dlg.reset(TCustomSmallDlg::Create<TCustomerDeleteDlg>());
  }
  std::unique_ptr<TCustomer> Load(int id) {
    auto c = TCustomer::New();
    f.Module()->LoadCustomer(1, id, c.get());
    return c;
  }
  int Customers(int id) const {
    return f.Count(QStringLiteral("Customer"), QStringLiteral("CustomerID=%1").arg(id));
  }
  TListsFolder f;
  TScriptedDialogs dialogs;
  std::unique_ptr<TCustomerDeleteDlg> dlg;
};

TEST_F(CustomerDeleteDlgTest, WizardQuestionsAndRefusals) {
  // Without slips: deleted after OK with no question (an unscripted one would raise).
  auto two = Load(2);
  dlg->Reset(two.get());
  EXPECT_EQ(dlg->Pages->currentWidget(), dlg->SheetNoSlip);
  EXPECT_TRUE(dlg->ButtonOKClick());
  EXPECT_EQ(Customers(2), 0);

  auto one = Load(1);
  dlg->Reset(one.get());
  EXPECT_EQ(dlg->Pages->currentWidget(), dlg->SheetSlipParam);
  EXPECT_EQ(dlg->LabelSlipCount->text(), QStringLiteral("1件の伝票が登録されています"));
  EXPECT_FALSE(dlg->GroupConvert->isVisibleTo(dlg.get()));
  // Method 1 with the shop customer still the target: refused, the dialog stays.
  dlg->SetMethod(1);
  EXPECT_TRUE(dlg->GroupConvert->isVisibleTo(dlg.get()));
  EXPECT_EQ(dlg->LabelConvertCustomer->text(), QStringLiteral("店顧客"));
  dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(dlg->ButtonOKClick());
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("変更後の顧客を指定してください"));
  // The customer itself as the target: refused.
  dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(dlg->SetTarget(one.get()));
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("本人を指定することは出来ません"));
  // Method 3 asks twice; Cancel to the second keeps everything.
  dlg->SetMethod(3);
  dialogs.Push(TDialogAnswer::Message(mrYes));
  dialogs.Push(TDialogAnswer::Message(mrCancel));
  EXPECT_FALSE(dlg->ButtonOKClick());
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("本当によろしいですか？"));
  EXPECT_EQ(Customers(1), 1);
  // Method 1 to customer 3 after Yes: the slip moves with it.
  auto three = Load(3);
  dlg->SetMethod(1);
  ASSERT_TRUE(dlg->SetTarget(three.get()));
  dialogs.Push(TDialogAnswer::Message(mrYes));
  EXPECT_TRUE(dlg->ButtonOKClick());
  EXPECT_TRUE(
      dialogs.Last().Text.startsWith(QStringLiteral("1件の伝票の顧客データを「銀座店 鈴木 」に変換し")))
      << dialogs.Last().Text.toStdString();
  EXPECT_EQ(Customers(1), 0);
  EXPECT_EQ(f.Count(QStringLiteral("Slip_R"), QStringLiteral("CustomerID=3")), 2);

  // No customer: only Cancel.
  dlg->Reset(nullptr);
  EXPECT_EQ(dlg->Pages->currentWidget(), dlg->SheetMsg);
  EXPECT_FALSE(dlg->ButtonOK->isEnabled());
}

TEST_F(CustomerDeleteDlgTest, BulkDeletionPages) {
  std::unique_ptr<TCustomerMaintenanceDlg> m(TCustomSmallDlg::Create<TCustomerMaintenanceDlg>());
  m->Reset();
  EXPECT_EQ(m->DBoxStart->Date(), EncodeDate(2024, 1, 1));
  m->ButtonOKClick();  // no history at all: 2
  EXPECT_EQ(m->Customers()->Count(), 1);
  EXPECT_EQ(m->PanelConfirm->text(), QStringLiteral("1人の顧客が見つかりました"));
  m->ButtonBackClick();
  m->RadioTerm->setChecked(true);  // not since 2024-01-01: 2 and 3
  m->ButtonOKClick();
  ASSERT_EQ(m->Customers()->Count(), 2);
  dialogs.Push(TDialogAnswer::Message(mrYes));
  m->ButtonOKClick();
  EXPECT_TRUE(m->Finished());
  EXPECT_EQ(m->LabelRes->text(),
            QStringLiteral("処理は全て完了しました\r\n\r\n2人の顧客データを削除しました"));
  EXPECT_EQ(f.Count(m->BackupTable()), 2);
  EXPECT_EQ(f.Count(QStringLiteral("Slip_R"), QStringLiteral("CustomerID=0")), 1);
  // Nothing left to find: OK stays off.
  m->Reset();
  m->RadioTerm->setChecked(true);
  m->ButtonOKClick();
  EXPECT_EQ(m->PanelConfirm->text(), QStringLiteral("該当する顧客は見つかりませんでした"));
  EXPECT_FALSE(m->ButtonOK->isEnabled());
}

}  // namespace
}  // namespace vesmar::test
