// The small print dialog on a PDF printer: the printer, paper and orientation shown and made
// effective at once, the page set-up refreshing them, and "印刷実行" closing only after the
// print went through.
#include "salary/SalaryTestFolder.h"

#include "salary/pages/CustomPrintDlgFm.h"

#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrinter.h"

#include <QComboBox>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

struct CustomPrintDlgTest : ::testing::Test {
  CustomPrintDlgTest() {
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Out.File(QStringLiteral("out.pdf")));
    Printer.setPageSize(QPageSize(QPageSize::A4));
    Printer.setPageOrientation(QPageLayout::Portrait);
    Dlg.reset(TCustomSmallDlg::Create<TCustomPrintDlg>(&Printer));
  }
  TSalaryTestFolder Folder;
  TScriptedDialogs Dialogs;
  TempFolder Out;
  QPrinter Printer{QPrinter::HighResolution};
  std::unique_ptr<TCustomPrintDlg> Dlg;
};

TEST_F(CustomPrintDlgTest, ThePrinterPaperAndOrientationAreShownAndMadeEffective) {
  Dlg->FillPrinterControls();
  ASSERT_GT(Dlg->ComboPrinter->count(), 0);
  // The PDF file output ends the list (the printers of the PC before it) and is chosen.
  EXPECT_EQ(Dlg->ComboPrinter->itemText(Dlg->ComboPrinter->count() - 1), PdfPrinterName());
  EXPECT_EQ(Dlg->ComboPrinter->currentIndex(), Dlg->ComboPrinter->count() - 1);
  EXPECT_EQ(Dlg->ComboPaper->currentText(), QPageSize(QPageSize::A4).name());
  EXPECT_TRUE(Dlg->RadioPortrait->isChecked());
  Dlg->RadioLandScape->click();
  EXPECT_EQ(Printer.pageLayout().orientation(), QPageLayout::Landscape);
  Dlg->RadioPortrait->click();
  EXPECT_EQ(Printer.pageLayout().orientation(), QPageLayout::Portrait);
  const int a5 = Dlg->ComboPaper->findText(QPageSize(QPageSize::A5).name());
  ASSERT_GE(a5, 0);
  Dlg->ComboPaper->setCurrentIndex(a5);
  Dlg->ComboPaperChange();
  EXPECT_TRUE(Printer.pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A5)));
  // A printer turned behind the dialog's back shows so when the controls are filled again.
  Printer.setPageOrientation(QPageLayout::Landscape);
  Dlg->FillPrinterControls();
  EXPECT_TRUE(Dlg->RadioLandScape->isChecked());
  EXPECT_FALSE(Dlg->RadioPortrait->isChecked());
}

// "詳細..." shows the page set-up; after OK the controls show what it chose, after Cancel
// they are left.
TEST_F(CustomPrintDlgTest, ThePageSetUpRefreshesTheControlsOnOK) {
  Dlg->FillPrinterControls();
  for (int result : {int(mrCancel), int(mrOk)}) {
    Dialogs.Push(TDialogAnswer::FormDriven([this, result](QDialog&) {
      Printer.setPageOrientation(QPageLayout::Landscape);
      return result;
    }));
    Dlg->ButtonPrinterSetting->click();
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("QPageSetupDialog"));
    EXPECT_EQ(Dlg->RadioLandScape->isChecked(), result == mrOk) << result;
    Printer.setPageOrientation(QPageLayout::Portrait);
  }
}

// "印刷実行" prints and closes with OK; a print the printer refuses says why and the dialog
// stays open; the preview leaves it open.
TEST_F(CustomPrintDlgTest, PrintClosesOnlyAfterThePrintWentThrough) {
  int prints = 0, previews = 0;
  Dlg->OnPrint = [&prints](TCustomPrintDlg*) { ++prints; };
  Dlg->OnPreview = [&previews](TCustomPrintDlg*) { ++previews; };
  Dlg->ButtonPreview->click();
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(prints, 0);
  EXPECT_EQ(Dlg->ModalResult(), mrNone);
  Dlg->ButtonOK->Click();
  EXPECT_EQ(prints, 1);
  EXPECT_EQ(Dlg->ModalResult(), mrOk);
  Dlg->SetModalResult(mrNone);
  Dlg->OnPrint = [](TCustomPrintDlg*) { throw EPrinterError(QStringLiteral("プリンタが印刷を受け付けませんでした。")); };
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Dlg->ButtonOK->Click();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("プリンタが印刷を受け付けませんでした。"));
  EXPECT_NE(Dlg->ModalResult(), mrOk);
}

}  // namespace
}  // namespace vesmar::test
