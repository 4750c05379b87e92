// The A5 and the post-card receipts printed to PDF and read back with pdftotext.
#include "SettleMasters.h"

#include "core/settings/VesmarEnvironments.h"
#include "slips/settle/PayDlg.h"
#include "slips/settle/ReceiptForms.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

namespace vesmar::test {
namespace {

class ReceiptFormsFixture : public ::testing::Test {
 protected:
  ReceiptFormsFixture() : Masters(Folder) {
    QPrinter& printer = VesmarPrinterDevice();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Pdf);
  }
  ~ReceiptFormsFixture() override { VesmarPrinterDevice().setOutputFileName(QString()); }

  std::unique_ptr<TVesmarSlip> Slip() {
    auto slip = Masters.NewSlip(Folder, EncodeDate(2024, 6, 12));
    slip->SetID(57);
    slip->Techs()->GetItem(0)->Off = Currency(500);
    slip->Items()->GetItem(slip->Items()->AddMenu(Masters.Goods))->Count = 2;
    slip->ReceivedMoney = Currency(10000);
    slip->SetCashSales(slip->GetSales(3));
    slip->SlipStaff = Masters.Jiro;
    return slip;
  }
  QString PdfText() const {
    const ProcessResult r = RunProgram(F("pdftotext"), {Pdf, F("-")});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    // pdftotext gives the full-width blank as a plain one.
    return QString::fromUtf8(r.Out).replace(QChar(0x3000), u' ');
  }

  TSlipStorageFolder Folder;
  SettleMasters Masters;
  const QString Pdf = Folder.File(F("receipt.pdf"));
};

TEST_F(ReceiptFormsFixture, A5Receipt) {
  Environment->ReceiptForDORVEL.PrintSubTotal = true;
  Environment->ReceiptForDORVEL.PrintAdvice = true;
  Environment->ReceiptForDORVEL.Footer = U("銀座店 03-1111-2222");
  auto slip = Slip();
  TFormReceiptForDorvel* form = ReceiptForDorvelForm();
  form->SetSlip(slip.get());
  form->Print();
  const QString text = PdfText();
  for (const char* want :
       {"フォルテ満足保証", "2024年06月12日（水）", "鈴木 一郎 様 本日はご来店誠にありがとうございました。",
        "本日の担当は山田 花子 でした。", "本日の明細", "ヘアメニュー", "お買い上げ商品", "カット", "5,000",
        "4,000", "8,500", "お支払い金額", "10,000", "レジ担当：佐藤 次郎", "No.0000000057",
        "お手入れアドバイス", "フィニッシュ", "またのお越しをお待ちしております", "銀座店 03-1111-2222"})
    EXPECT_TRUE(text.contains(U(want).replace(QChar(0x3000), u' '))) << want << "\n" << text.toStdString();
  // The rows: the technical group with its sub-totals, the retail group, then the totals.
  const auto& rows = form->Rows;
  ASSERT_GE(rows.size(), 10u);
  EXPECT_EQ(rows[0].Category, U("ヘアメニュー"));
  EXPECT_EQ(rows[0].Amount, F("5,000"));  // the unit price
  EXPECT_EQ(rows[1].Caption, U("小計"));
  EXPECT_EQ(rows[2].Amount, F("500"));
  EXPECT_EQ(rows[3].Amount, F("4,500"));
  EXPECT_TRUE(rows[3].Rule);
  EXPECT_EQ(rows[4].Category, U("お買い上げ商品"));

  // A first visit type without staff leaves the fourth message line empty.
  slip->VisitTypes()->GetItem(0)->SetStaff(nullptr);
  form->SetSlip(slip.get());
  EXPECT_TRUE(form->MessageLines.value(3).isEmpty());
  EXPECT_EQ(form->MessageLines.size(), 4);
}

TEST_F(ReceiptFormsFixture, PostCardReceipt) {
  TReceiptEnv& env = Environment->Receipt;
  env.Title = U("領　収　証");
  env.HeaderText = U("#顧客名#様本日はご来店誠にありがとうございました。<BR>本日の担当は#担当者#でした。");
  env.FooterText = U("またのご来店をお待ちしております。");
  auto slip = Slip();
  TFormReceiptLetterSize* form = ReceiptLetterSizeForm();
  form->SetSlip(slip.get());
  form->Print();
  const QString text = PdfText();
  for (const char* want : {"領　収　証", "鈴木 一郎様本日はご来店誠にありがとうございました。",
                           "本日の担当は山田 花子でした。", "本日の明細", "摘要", "定価", "値引", "定価計",
                           "9,000", "値引計", "お支払合計", "お預かり", "またのご来店をお待ちしております。"})
    EXPECT_TRUE(text.contains(U(want).replace(QChar(0x3000), u' '))) << want << "\n" << text.toStdString();

  // Only totals and the shop customer.
  env.TotalOffOnly = true;
  slip->AssignCustomer(ShopCustomer);
  form->SetSlip(slip.get());
  EXPECT_TRUE(form->HeaderText.startsWith(U("上様")));
  EXPECT_EQ(form->ColumnCaptions.size(), 3);
  EXPECT_EQ(form->Rows[0].Amount, F("5,000"));  // the unit price, no list price
  EXPECT_TRUE(form->Rows[0].ListPrice.isEmpty());
}

// With no printer installed the pay dialog asks once whether to show the receipt; the
// preview shows the receipt of the slip and saves it as PDF. No error is shown either way.
TEST_F(ReceiptFormsFixture, WithoutAPrinterTheReceiptIsPreviewedAndSavedAsPdf) {
  VesmarPrinterDevice().setOutputFileName(QString());  // as Qt leaves it when no printer is installed
  PrinterNamesSource() = [] { return QStringList(); };
  struct Row {
    const char* Name;
    uint8_t ReceiptType;
    int Answer;
    const char* Form;  // the preview shown, nullptr none
    const char* Want;  // a text of the saved PDF
  } rows[] = {
      {"roll receipt", 1, mrYes, "TFormPreview", "[000000025]"},
      {"A5 receipt", 3, mrYes, "TFormReceiptForDorvel", "本日の明細"},
      {"post-card receipt, preview declined", 4, mrNo, nullptr, nullptr},
  };
  auto slip = Slip();
  TPayDlg* dlg = PayDlg();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    QFile::remove(Pdf);
    Environment->Slip.ReceiptType = row.ReceiptType;
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::Message(row.Answer));
    if (row.Form)
      dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
        if (auto* single = qobject_cast<TFormPreview*>(&form))
          single->SavePictureToFile(Pdf);
        else
          static_cast<TFormLRPreview&>(form).SavePagesToPdf(Pdf);
        return int(mrOk);
      }));
    dlg->SetSlip(slip.get());
    dlg->PrintReceipt();
    EXPECT_EQ(dialogs.Pending(), 0);
    ASSERT_GE(dialogs.Log().size(), 1);
    EXPECT_EQ(dialogs.Log().at(0).Type, TMsgDlgType::mtConfirmation);
    EXPECT_TRUE(dialogs.Log().at(0).Text.contains(U("プリンタがありません")));
    if (!row.Form) {
      EXPECT_EQ(dialogs.Log().size(), 1);
      EXPECT_FALSE(QFile::exists(Pdf));
      continue;
    }
    EXPECT_EQ(dialogs.Log().at(1).Text, F(row.Form));
    const QString text = PdfText();
    EXPECT_TRUE(text.contains(U(row.Want))) << text.toStdString();
    EXPECT_TRUE(text.contains(U("鈴木 一郎"))) << text.toStdString();
  }
  PrinterNamesSource() = [] { return QPrinterInfo::availablePrinterNames(); };
}

}  // namespace
}  // namespace vesmar::test
