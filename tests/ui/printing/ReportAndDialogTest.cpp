/*
 * Checks the report preview and the print dialog by having them write real PDF files and reading
 * those back with pdfinfo and pdftotext. A small report class lays out and prints numbered lines,
 * and both passes share one running item index that each pass resets first. The dialog fixture
 * puts a fresh printer, log file, fixed clock and password lock around each test, and queues
 * scripted answers before a dialog runs, because the answers are used up in order. Dialog log
 * entries are read by position: in a scripted run entry 0 is the print dialog itself and entry 1
 * the first question or message it raised. Several tests swap process-wide settings, such as the
 * printer name source, the screen work area or the access control, and put them back before they
 * end.
 */
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSecureUtils.h"
#include "ui/printing/LRPreview.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// The caller owns the printer, and a dialog or form built on its raw pointer must be gone before
// it is. The PDF format makes the tests independent of installed printers.
std::unique_ptr<QPrinter> ReportPdfPrinter(const QString& fileName) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(fileName);
  return printer;
}

// A report of ItemCount lines, ten to a page.
class TFormTestReport : public TFormLRPreview {
 public:
  using TFormLRPreview::TFormLRPreview;
  // Counts the pages by really drawing them: 25 items end after 10, 20 and 25, so LayoutPage runs
  // three times. The loop tests at its foot, so a report with no items still lays out one page.
  void MakePages() override {
    LightRep1.BeginLayout();
    ItemIndex = 0;
    do {
      LightRep1.LayoutPage([this](QPainter& p) { DrawLines(p); });
    } while (ItemIndex < ItemCount);
    LightRep1.EndLayout();
  }
  // The index has to go back to 0 here, because the layout pass left it at ItemCount and nothing
  // would be drawn otherwise.
  void Print() override {
    TFormLRPreview::Print();
    LightRep1.BeginPrint();
    ItemIndex = 0;
    for (;;) {
      LightRep1.PrintPage([this](QPainter& p) { DrawLines(p); });
      // The end test stands between drawing and NewPage, so no blank sheet follows the last one:
      // 20 items print two pages, not three.
      if (ItemIndex >= ItemCount) break;
      LightRep1.NewPage();
      ++CurrentPage;
    }
    LightRep1.EndPrint();
  }

 private:
  // Draws at most ten lines, at heights 60 to 330, and leaves ItemIndex on the first item not yet
  // drawn. The next call carries on from there, so this is what moves both loops forward; a pass
  // that draws nothing would never finish them.
  void DrawLines(QPainter& p) {
    for (int i = 0; i < 10 && ItemIndex < ItemCount; ++i, ++ItemIndex)
      p.drawText(40, 60 + i * 30, QStringLiteral("顧客%1").arg(ItemIndex + 1));
  }
};

}  // namespace

// Seven items fit one page and 25 need three, which covers a preview with no next page as well as
// first, middle and last positions.
TEST(ReportPreview, PageButtonsAndStatusText) {
  struct TRow {
    const char* Name;
    int Items;
    int Pages;
  };
  for (const TRow& row : {TRow{"one page", 7, 1}, TRow{"three pages", 25, 3}}) {
    // A folder for each row keeps the second PDF from being mistaken for the first.
    TempFolder tmp;
    auto printer = ReportPdfPrinter(tmp.File(QStringLiteral("r.pdf")));
    TFormTestReport form(printer.get());
    form.Init();
    form.ItemCount = row.Items;
    form.Preview();
    EXPECT_EQ(form.PageCount, row.Pages) << row.Name;
    EXPECT_FALSE(form.ButtonPrior->isEnabled()) << row.Name;
    EXPECT_EQ(form.ButtonNext->isEnabled(), row.Pages > 1) << row.Name;
    EXPECT_EQ(form.StatusPanel1->text(), QStringLiteral("1ページ目／全%1ページ").arg(row.Pages)) << row.Name;
    form.ButtonPriorClick();  // on the first page: nothing changes
    EXPECT_EQ(form.StatusPanel1->text(), QStringLiteral("1ページ目／全%1ページ").arg(row.Pages)) << row.Name;
    // Starts at page 2 because Preview already stands on page 1; the one-page row skips the loop.
    // Next must go grey exactly when p reaches the last page.
    for (int p = 2; p <= row.Pages; ++p) {
      form.ButtonNext->click();
      EXPECT_EQ(form.StatusPanel1->text(), QStringLiteral("%1ページ目／全%2ページ").arg(p).arg(row.Pages)) << row.Name;
      EXPECT_TRUE(form.ButtonPrior->isEnabled()) << row.Name;
      EXPECT_EQ(form.ButtonNext->isEnabled(), p < row.Pages) << row.Name;
    }
    // Printing from the preview prints every page from the first record.
    form.AskPrintDialog = [](QPrinter&) { return true; };
    // The stub above accepts at once, so no modal print dialog waits for a user. The preview
    // stands on its last page here, so item 1 in the file shows that printing does not start from
    // the page on view.
    form.ButtonPrintClick();
    ProcessResult info = RunProgram(QStringLiteral("pdfinfo"), {tmp.File(QStringLiteral("r.pdf"))});
    // pdfinfo pads its columns, so runs of blanks are first reduced to one. The blank after the
    // number keeps "Pages: 1 " from matching a count such as 10.
    EXPECT_TRUE(QString::fromUtf8(info.Out).simplified().contains(QStringLiteral("Pages: %1 ").arg(row.Pages)))
        << info.Out.constData();
    ProcessResult text = RunProgram(QStringLiteral("pdftotext"), {tmp.File(QStringLiteral("r.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(QString::fromUtf8(text.Out).contains(QStringLiteral("顧客%1").arg(row.Items))) << row.Name;
    EXPECT_TRUE(QString::fromUtf8(text.Out).contains(QStringLiteral("顧客1"))) << row.Name;
  }
}

// With no title set, Init supplies the general preview title; a title set before Init is kept and
// also becomes the window caption.
TEST(ReportPreview, TitleAndCaption) {
  TFormTestReport a;
  a.Init();
  EXPECT_EQ(a.LightRep1.Title, QStringLiteral("印刷プレビュー"));
  TFormTestReport b;
  b.LightRep1.Title = QStringLiteral("顧客一覧");
  b.Init();
  EXPECT_EQ(b.windowTitle(), QStringLiteral("顧客一覧"));
}

namespace {

class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment is shared by the process, so one that already exists is borrowed and only
    // one made here is deleted later.
    if (!Environment) {
      Environment = new TVesmarEnvironment();
      FOwnEnvironment = true;
    }
    // Must be saved before the lines below overwrite it, since TearDown restores from this copy.
    FSaved = Environment->AccessControl;
    Environment->AccessControl.Enabled = true;
    Environment->AccessControl.LockNormalPrinting = true;
    Environment->AccessControl.LockCustomerPrinting = false;
    // The settings hold the hash, while the tests type the plain text, so the dialog's own
    // comparison is exercised.
    Environment->AccessControl.HashedPassword = HashPasswordText(QStringLiteral("himitsu"));
    Out = Tmp.File(QStringLiteral("out.pdf"));
    Printer = ReportPdfPrinter(Out);
    Dlg = TCustomSmallDlg::Create<TNormalPrintDlg>(Printer.get());
    Dlg->LogFileName = Tmp.File(QStringLiteral("NormalPrint.log"));
    Dlg->Param->JobTitle = QStringLiteral("売上日報");
    Dlg->Param->Orientation = 0;
    // Stands in for the program's print handler. The call is counted before the possible throw, so
    // a failed print still shows as one call, and the throw comes before any printing starts.
    Dlg->OnPrint = [this](TVesmarCustomPrintDlg*, TVesmarPrintParam* param) {
      ++Calls;
      if (Fail) throw EPrinterError(QStringLiteral("印刷に失敗しました。"));
      TVesmarPrinter printer(Printer.get());
      printer.Title = param->JobTitle;
      printer.SetOrientation(param->Orientation);
      printer.SetContentSize(400, 300);
      printer.Print(false);
    };
  }
  // The dialog goes first, while the printer it points to still exists. The settings are restored
  // before an environment made here is deleted, as they live inside it.
  void TearDown() override {
    delete Dlg;
    Environment->AccessControl = FSaved;
    if (FOwnEnvironment) {
      delete Environment;
      Environment = nullptr;
    }
  }
  QByteArray Log() const { return ReadBytes(Tmp.File(QStringLiteral("NormalPrint.log"))); }
  // Runs the dialog: the scripted form answer types the password and clicks a button.
  bool Run(const QString& password, std::vector<TDialogAnswer> after = {}, int clicks = 1) {
    // Queued ahead of the answers in "after", because the dialog itself is the first thing asked.
    // The lambda runs inside Execute below, while this frame and its captures are still alive.
    Dialogs.Push(TDialogAnswer::FormDriven([&, password, clicks](QDialog&) {
      Dlg->EBoxPassword->setText(password);
      // Clicking stops once a click is accepted, so a larger count cannot print again after a
      // success.
      for (int i = 0; i < clicks && Dlg->ModalResult() != mrOk; ++i) Dlg->ButtonOKClick();
      // Without an accepted click the script ends the dialog by cancelling. That is why the tests
      // read a false result as "the dialog stayed open".
      return Dlg->ModalResult() == mrOk ? int(mrOk) : int(mrCancel);
    }));
    for (TDialogAnswer& a : after) Dialogs.Push(std::move(a));
    return Dlg->Execute();
  }

  TempFolder Tmp;
  TScriptedDialogs Dialogs;
  QString Out;
  std::unique_ptr<QPrinter> Printer;
  TNormalPrintDlg* Dlg = nullptr;
  int Calls = 0;
  bool Fail = false;
  // The fraction is part of a day: 10.5 / 24 is 0.4375, which gives the 10:30:00 expected in the
  // log line.
  FixedClock Clock{EncodeDate(2026, 12, 15) + 10.5 / 24};

 private:
  TAccessControlEnv FSaved;
  bool FOwnEnvironment = false;
};

}  // namespace

// The refusal is a second dialog raised while the first is up, so its answer is queued too and its
// text is read from entry 1.
TEST_F(PrintDialogTest, WrongPasswordRunsNothingAndLogsNothing) {
  EXPECT_FALSE(Run(QStringLiteral("wrong"), {TDialogAnswer::Message(mrOk)}));  // the refusal message
  EXPECT_TRUE(Dlg->GroupSecurity->isVisibleTo(Dlg));
  EXPECT_EQ(Calls, 0);
  EXPECT_TRUE(Dialogs.Log()[1].Text.contains(QStringLiteral("入力されたパスワードが間違っています。")));
  EXPECT_TRUE(Log().isEmpty());
}

TEST_F(PrintDialogTest, RightPasswordPrintsAndLogsOneLine) {
  EXPECT_TRUE(Run(QStringLiteral("himitsu")));
  EXPECT_EQ(Calls, 1);
  EXPECT_FALSE(Dlg->Param->Preview);
  // The whole file is compared, so this also fixes the encoding, the CRLF ending and that one
  // print adds a single line.
  EXPECT_EQ(Log(), ToCp932(QStringLiteral("2026/12/15 10:30:00 売上日報\r\n")));
  ProcessResult info = RunProgram(QStringLiteral("pdfinfo"), {Out});
  EXPECT_TRUE(QString::fromUtf8(info.Out).simplified().contains(QStringLiteral("Pages: 1 "))) << info.Out.constData();
  EXPECT_TRUE(RunProgram(QStringLiteral("pdftotext"), {Out, QStringLiteral("-")}).Out.contains("売上日報"));
}

// The exception from the handler must end as a message and not escape Execute. The log line
// belongs to a print that succeeded, so none may be written here.
TEST_F(PrintDialogTest, FailedPrintIsReportedNotLoggedAndDialogStaysOpen) {
  Fail = true;
  EXPECT_FALSE(Run(QStringLiteral("himitsu"), {TDialogAnswer::Message(mrOk)}));  // the error message
  EXPECT_EQ(Calls, 1);
  EXPECT_TRUE(Dialogs.Log()[1].Text.contains(QStringLiteral("印刷に失敗しました。")));
  EXPECT_TRUE(Log().isEmpty());
}

TEST_F(PrintDialogTest, LockOffNeedsNoPasswordAndBinsAreNotSupportedOnPdf) {
  // Cleared after SetUp has already created the dialog, so the lock has to be read when the dialog
  // runs, not when it is built.
  Environment->AccessControl.LockNormalPrinting = false;
  EXPECT_TRUE(Run(QString()));
  EXPECT_FALSE(Dlg->GroupSecurity->isVisibleTo(Dlg));
  EXPECT_EQ(Calls, 1);
  EXPECT_THROW(Dlg->Printer().GetBinNames(), ENkPrinterNotSupported);
  EXPECT_FALSE(Dlg->ComboBin->isEnabled());
  EXPECT_EQ(Dlg->ComboBin->currentIndex(), -1);
  EXPECT_EQ(Dlg->ComboPrinterName->currentText(), PdfPrinterName());
}

// A PC without a printer: the dialog lists the PDF file output alone and stands on it; a
// print asks for the file (the job's title as the name offered), writes it, and asks again
// for the next print; a cancelled question prints nothing and says nothing; a file that
// cannot be written says which file and what to do.
TEST_F(PrintDialogTest, WithoutAPrinterThePrintGoesToAPdfFileAskedForEachPrint) {
  Environment->AccessControl.LockNormalPrinting = false;
  // Kept so the last line can put it back; the source is shared with the other tests in the
  // process.
  const auto saved = PrinterNamesSource();
  PrinterNamesSource() = [] { return QStringList(); };
  QPrinter device(QPrinter::HighResolution);
  device.setOutputFormat(QPrinter::PdfFormat);  // as Qt makes it on a PC without a printer
  Printer->setOutputFileName(QString());
  // Set again after the name is cleared, because QPrinter returns to its native format when given
  // an empty file name.
  Printer->setOutputFormat(QPrinter::PdfFormat);
  EXPECT_EQ(PrinterChoices(), QStringList{PdfPrinterName()});
  const QString first = Tmp.File(QStringLiteral("一枚目.pdf"));
  EXPECT_TRUE(Run(QString(), {TDialogAnswer::Choice(TDialogKind::SaveFile, first)}));
  EXPECT_EQ(Dlg->ComboPrinterName->count(), 1);
  EXPECT_EQ(Dlg->ComboPrinterName->currentText(), PdfPrinterName());
  const TDialogQuestion& asked = Dialogs.Log()[1];
  EXPECT_EQ(asked.Kind, TDialogKind::SaveFile);
  EXPECT_EQ(asked.Value, QStringLiteral("売上日報.pdf"));
  EXPECT_TRUE(RunProgram(QStringLiteral("pdftotext"), {first, QStringLiteral("-")}).Out.contains("売上日報"));
  // The chosen name must not stay on the printer, or the next print would overwrite the same file
  // without asking.
  EXPECT_TRUE(Printer->outputFileName().isEmpty()) << "the next print asks again";
  EXPECT_EQ(Printer->outputFormat(), QPrinter::PdfFormat);

  // Cancelled: no handler output, no message, no log line, the dialog stays open.
  const QByteArray logBefore = Log();
  EXPECT_FALSE(Run(QString(), {TDialogAnswer::Cancelled(TDialogKind::SaveFile)}));
  EXPECT_EQ(Log(), logBefore);
  // Two runs with two entries each: the print dialog and its file question. A message after the
  // cancel would make it five.
  EXPECT_EQ(Dialogs.Log().size(), 4);

  // A folder that does not exist: the message names the file and what to do.
  const QString lost = Tmp.File(QStringLiteral("無い/表.pdf"));
  // Two answers are needed after the dialog's own: the file choice, then the message about the
  // failed write.
  EXPECT_FALSE(Run(QString(), {TDialogAnswer::Choice(TDialogKind::SaveFile, lost), TDialogAnswer::Message(mrOk)}));
  const QString message = Dialogs.Log().back().Text;
  EXPECT_TRUE(message.contains(QDir::toNativeSeparators(lost))) << message.toStdString();
  EXPECT_TRUE(message.contains(QStringLiteral("保存先のフォルダーに書き込めるか"))) << message.toStdString();
  EXPECT_EQ(Log(), logBefore);
  PrinterNamesSource() = saved;
}

TEST(PrinterChoice, PrintersOfThePcThenThePdfFile) {
  const auto saved = PrinterNamesSource();
  PrinterNamesSource() = [] { return QStringList{QStringLiteral("受付のプリンタ")}; };
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  EXPECT_EQ(PrinterChoices(), (QStringList{QStringLiteral("受付のプリンタ"), PdfPrinterName()}));
  // The PDF entry follows the one named printer, so a printer set to PDF output stands at index 1.
  EXPECT_EQ(PrinterChoiceIndex(printer), 1);
  SelectPrinterChoice(printer, PdfPrinterName());
  EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
  // The causes a failed print names, each with what to do.
  printer.setOutputFileName(QStringLiteral("/tmp/x/表.pdf"));
  EXPECT_TRUE(PrinterFailureText(printer).contains(QStringLiteral("「/tmp/x/表.pdf」に書き込めませんでした")));
  printer.setOutputFileName(QString());
  PrinterNamesSource() = [] { return QStringList(); };
  QPrinter native(QPrinter::HighResolution);
  native.setOutputFormat(QPrinter::NativeFormat);
  // Qt may refuse the native format where it has no print support, so these checks run only if it
  // was really taken.
  if (native.outputFormat() == QPrinter::NativeFormat) {
    EXPECT_TRUE(PrinterFailureText(native).contains(QStringLiteral("このPCにはプリンタが設定されていません")));
    // With a printer now listed, the text must change from "none is set up" to naming the printer
    // that failed and offering the PDF output instead.
    PrinterNamesSource() = [] { return QStringList{QStringLiteral("受付のプリンタ")}; };
    native.setPrinterName(QStringLiteral("受付のプリンタ"));
    const QString text = PrinterFailureText(native);
    EXPECT_TRUE(text.contains(QStringLiteral("プリンタ「受付のプリンタ」で印刷できませんでした"))) << text.toStdString();
    EXPECT_TRUE(text.contains(PdfPrinterName())) << text.toStdString();
  }
  PrinterNamesSource() = saved;
}

TEST_F(PrintDialogTest, CapabilitiesAreAskedOfThePrinter) {
  // PDF output takes copies and colour.
  EXPECT_TRUE(Dlg->Printer().CanSetCopies());
  EXPECT_TRUE(Dlg->Printer().CanSetColor());
  // A native printer that is not there can do neither; the dialog reads the printer again
  // whatever the parameters held before.
  QPrinter native(QPrinter::HighResolution);
  native.setOutputFormat(QPrinter::NativeFormat);
  native.setPrinterName(QStringLiteral("VesmarNoSuchPrinter"));
  if (native.outputFormat() != QPrinter::NativeFormat) GTEST_SKIP() << "no native printing on this platform";
  TPrinterSettings settings(native);
  EXPECT_FALSE(settings.CanSetCopies());
  EXPECT_FALSE(settings.CanSetColor());
  auto* dlg = TCustomSmallDlg::Create<TNormalPrintDlg>(&native);
  // Both start as true, the opposite of what the printer answers, so the checks below pass only if
  // ApplyParam overwrites them.
  dlg->Param->CanSetColor = true;
  dlg->Param->CanSetCopies = true;
  dlg->ApplyParam();
  EXPECT_FALSE(dlg->Param->CanSetColor);
  EXPECT_FALSE(dlg->Param->CanSetCopies);
  EXPECT_FALSE(dlg->RadioColor->isEnabled());
  // Deleted here because this dialog points to the local printer, which goes at the end of the
  // test.
  delete dlg;
}

TEST_F(PrintDialogTest, CustomerDialogAndFunctionPassword) {
  Environment->AccessControl.LockCustomerPrinting = true;
  Dialogs.Push(TDialogAnswer::Input(QStringLiteral("nope")));
  Dialogs.Push(TDialogAnswer::Input(QStringLiteral("himitsu")));
  // One call takes both queued answers: the wrong one leads to a second question that carries the
  // error text, and the right one ends it.
  EXPECT_TRUE(AskFunctionPassword());
  EXPECT_EQ(Dialogs.Log()[0].Caption, QStringLiteral("機能制限"));
  EXPECT_TRUE(Dialogs.Log()[1].Text.contains(QStringLiteral("入力されたパスワードが間違っています。")));
  Dialogs.Push(TDialogAnswer::InputCancel());
  EXPECT_FALSE(AskFunctionPassword());
  Environment->AccessControl.LockCustomerPrinting = false;
  // No answer is queued for this call, as an open lock must succeed without asking.
  EXPECT_TRUE(AskFunctionPassword());
}

TEST(ReportPreview, OpensOnTheWholeScreen) {
  TFormTestReport form;
  form.Init();
  form.ItemCount = 3;
  form.Preview();
  const QRect area(0, 0, 1366, 728);  // a counter PC's screen less its panel
  // Set before show, since the window takes its place when it appears. The empty rectangle at the
  // end removes the override.
  SetScreenWorkArea(area);
  form.show();
  EXPECT_EQ(WindowFrameRect(&form), area) << "the whole work area: a landscape page can be read";
  form.hide();
  SetScreenWorkArea({});
}

TEST_F(PrintDialogTest, AfterThePreviewClosesEscapeIsTheDialogsCancel) {
  // The preview is a window of its own: shown, the keys go to it, closed, they come back.
  Dlg->OnPreview = [](TVesmarCustomPrintDlg*, TVesmarPrintParam*) {
    TFormTestReport preview;
    preview.Init();
    preview.ItemCount = 3;
    preview.Preview();
    preview.show();
    preview.activateWindow();
    (void)QTest::qWaitForWindowActive(&preview);  // the key goes to the preview either way
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible()) << "Escape closes the preview";
  };
  // The dialog is shown without Execute here, so no script types the password the fixture's lock
  // calls for.
  Dlg->EBoxPassword->setText(QStringLiteral("himitsu"));
  Dlg->show();
  Dlg->activateWindow();
  // An assertion that stops the test, because the focus checks below mean nothing if the dialog
  // never became active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(Dlg));
  Dlg->ButtonPreview->click();
  // The dialog takes the activation back once the preview's window is gone.
  EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == Dlg && QApplication::focusWidget(); }));
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->window(), Dlg);
  // Sent to the widget holding the focus, not to the dialog, so the key takes the way a user's key
  // press would.
  QTest::keyClick(focused, Qt::Key_Escape);
  EXPECT_FALSE(Dlg->isVisible());
  EXPECT_EQ(Dlg->ModalResult(), mrCancel);
  EXPECT_EQ(Calls, 0) << "nothing printed";
}
