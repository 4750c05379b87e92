// The printed ranking: the print dialog's column choice and its limit, the figures report
// read back from PDF, and the page's print in both modes behind the function password.
#include "ListsFolder.h"

#include "core/model/CustomerExInfoClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customerlists/CustomerListPrint.h"
#include "customerlists/CustomerRanking.h"
#include "customerlists/CustomerRankingPrint.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSecureUtils.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>

namespace vesmar::test {
namespace {

// Page 0 reads the whole document, a positive page only that one. The -layout switch keeps the
// cells of a printed row on one text line, which the patterns matching a label and its figures
// together rely on; "-" sends the text to standard output.
QString RankPrintPdfText(const QString& pdf, int page = 0) {
  QStringList args{QStringLiteral("-layout")};
  if (page > 0) args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
  args << pdf << QStringLiteral("-");
  return QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), args).Out);
}

// Gives -1 when pdfinfo prints no "Pages:" line, for instance when no PDF was written, so an
// expected page count fails as a plain mismatch.
int RankPrintPdfPages(const QString& pdf) {
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                        .match(QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {pdf}).Out));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The list index equals the column number, the same number the comma-separated PrintCols strings
// use.
QStringList RankPrintTitles() {
  QStringList titles;
  for (int c = 0; c < TFormCustomerRanking::ColCount; ++c) titles << TFormCustomerRanking::ColumnTitle(c);
  return titles;
}

// A print grid of the ranking's 27 columns: the titles and n rows, row r holding rank r,
// customer r, "客r" and "c<column>-<r>" in every other column.
void RankPrintFillGrid(TStringGrid& grid, int n) {
  // One row more than n, because row 0 holds the titles. Filling the same grid again with a
  // smaller n also drops the old rows: going from 41 to 1 leaves two rows.
  grid.SetColCount(TFormCustomerRanking::ColCount);
  grid.SetRowCount(n + 1);
  const QStringList titles = RankPrintTitles();
  for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, 0, titles[c]);
  for (int r = 1; r <= n; ++r) {
    grid.SetCells(0, r, QString::number(r));
    grid.SetCells(1, r, QString::number(r));
    grid.SetCells(2, r, QStringLiteral("客%1").arg(r));
    // The text names both its column and its row, so a search in the PDF shows which columns were
    // printed. "c25-1" is also found inside "c25-10", which is harmless for checking that a column
    // is present or absent.
    for (int c = 3; c < grid.ColCount(); ++c) grid.SetCells(c, r, QStringLiteral("c%1-%2").arg(c).arg(r));
  }
}

// The folder is read from Environment->LogDir at each call, so a test must point that at its own
// temporary folder first, or the counts would include foreign logs.
QStringList RankPrintLogFiles() {
  return QDir(Environment->LogDir)
      .entryList({QStringLiteral("CustomerRankingListPrint_*.log")}, QDir::Files, QDir::Name);
}

TEST(CustomerRankingPrintDlg, FixedColumnsPrintTypeAndTheEightColumnLimit) {
  TListsFolder f;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  std::unique_ptr<TCustomerRankingPrintDlg> dlg(TCustomSmallDlg::Create<TCustomerRankingPrintDlg>(&printer));
  dlg->SetFieldItems(RankPrintTitles());
  dlg->SetFixedCount(3);
  dlg->SetTotalEnabled(true);
  dlg->SetPrintType(0);
  // Unsorted input with a gap and a non-number: "x" is dropped, the rest is sorted, and the fixed
  // columns 0 to 2 are added although only 1 was named, which gives 0,1,2,4,5.
  dlg->SetPrintCols(QStringLiteral("5,4,1,x"));
  EXPECT_EQ(dlg->GetPrintCols(), QStringLiteral("0,1,2,4,5")) << "the fixed columns are always printed";
  EXPECT_FALSE(dlg->CLBoxFields->item(2)->flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(dlg->CLBoxFields->item(3)->flags() & Qt::ItemIsEnabled);
  EXPECT_FALSE(dlg->GroupData->isEnabled()) << "the columns matter for the figures only";
  dlg->ApplyParam();
  EXPECT_EQ(dlg->RadioPrintData->text(), QStringLiteral("選択項目を印刷"));
  dlg->RadioPrintData->click();
  EXPECT_EQ(dlg->PrintType(), 1);
  EXPECT_TRUE(dlg->GroupData->isEnabled());
  EXPECT_TRUE(dlg->CBoxPrintTotal->isEnabled());

  int prints = 0;
  // Counting the callback shows whether the dialog let a print through without producing any
  // output.
  dlg->OnPrint = [&](TVesmarCustomPrintDlg*, TVesmarPrintParam*) { ++prints; };
  // The limit counts only the columns after the three fixed ones, so 3 to 11 is nine, one too
  // many.
  dlg->SetPrintCols(QStringLiteral("3,4,5,6,7,8,9,10,11"));  // nine figure columns
  {
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::Message(mrOk));
    dlg->ButtonOKClick();
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("印刷する項目は8個以上選択できません"));
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(dlg->ModalResult(), mrNone) << "the dialog stays open";
  }
  // The nine columns are still checked here, so the accepted press shows that the limit is skipped
  // for print type 0.
  dlg->RadioPrintAddress->click();
  dlg->ButtonOKClick();
  EXPECT_EQ(prints, 1) << "the address list has no column limit";
  EXPECT_EQ(dlg->RankingParam()->PrintType, 0);

  // Clears the result of the accepted press, so that the next one starts from an undecided dialog.
  dlg->SetModalResult(mrNone);
  dlg->RadioPrintData->click();
  // Unchecking item 11 leaves 3 to 10, exactly eight. With the three fixed columns the parameter
  // then lists eleven numbers.
  dlg->CLBoxFields->item(11)->setCheckState(Qt::Unchecked);
  dlg->CBoxPrintTotal->setChecked(true);
  dlg->ButtonOKClick();
  EXPECT_EQ(prints, 2) << "eight columns print";
  EXPECT_EQ(dlg->RankingParam()->PrintType, 1);
  EXPECT_TRUE(dlg->RankingParam()->ShowTotal);
  EXPECT_EQ(dlg->RankingParam()->PrintCols, QStringLiteral("0,1,2,3,4,5,6,7,8,9,10"));
}

TEST(CustomerRankingPrintReport, FortyOneRowsOnTwoPagesEightColumnsAndTheLog) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TListsFolder f;
  TempFolder tmp;
  Environment->LogDir = tmp.Path();
  Environment->CustomerListPrint.EnabledLog = true;
  TStringGrid grid;
  // With 40 lines a page, 41 is the smallest count that forces a second page.
  RankPrintFillGrid(grid, 41);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = tmp.File(QStringLiteral("figures.pdf"));
  printer.setOutputFileName(pdf);
  TFormCustomerRankingPrint report(&printer);
  report.Init();
  report.FTitle = QStringLiteral("顧客ランキング");
  report.FSubTitle = QStringLiteral("41人の顧客");
  report.SetGrid(&grid);
  // Ten figure columns listed out of order: the first eight in column order are printed.
  report.SetPrintCols(QStringLiteral("0,1,2,26,25,3,4,5,6,7,8,9"));
  // Sorted, the choice runs 3 to 9, then 25 and 26. The cut comes after the sort, so 25 takes the
  // eighth place and 26 is dropped although it was listed first.
  EXPECT_EQ(report.ValueColumns(), (QList<int>{3, 4, 5, 6, 7, 8, 9, 25}));
  EXPECT_EQ(report.HeadTexts().mid(0, 4), (QStringList{"順位", "顧客ID", "名前", "来店回数"}));
  EXPECT_EQ(report.HeadTexts().last(), QStringLiteral("メールアドレス"));

  struct Line {
    bool rankNo;
    int line;
    QStringList first;  // rank, ID, name, first value
  } lines[] = {
      {true, 0, {"1", "1", "客1", "c3-1"}},
      {true, 40, {"41", "41", "客41", "c3-41"}},
      {true, 41, {"", "", "", ""}},  // past the last row
      {false, 0, {"", "1", "1", "c3-1"}},
  };
  for (const Line& l : lines) {
    // With rank numbers off the first text is empty and the third holds 1 in place of 客1, while
    // the value columns keep their places.
    report.SetShowRankNo(l.rankNo);
    EXPECT_EQ(report.LineTexts(l.line).mid(0, 4), l.first) << l.line << " rank numbers " << l.rankNo;
  }
  // The last case left the rank numbers off; the printed page and its log are checked with them
  // on.
  report.SetShowRankNo(true);

  report.Print();
  // Fatal on purpose: the checks below read page 2 by its number.
  ASSERT_EQ(RankPrintPdfPages(pdf), 2);
  const QString page1 = RankPrintPdfText(pdf, 1), page2 = RankPrintPdfText(pdf, 2);
  EXPECT_TRUE(page1.contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-"))));
  EXPECT_TRUE(page2.contains(QRegularExpression(QStringLiteral("-\\s*2\\s*-"))));
  EXPECT_TRUE(page1.contains(QStringLiteral("客40"))) << "40 lines a page";
  EXPECT_FALSE(page1.contains(QStringLiteral("客41")));
  EXPECT_TRUE(page2.contains(QStringLiteral("客41")));
  EXPECT_TRUE(page1.contains(QStringLiteral("c25-1")));
  EXPECT_FALSE(page1.contains(QStringLiteral("c26-1"))) << "no ninth value column";
  EXPECT_FALSE(page1.contains(QStringLiteral("c10-1"))) << "columns not chosen";

  const QStringList& log = report.PrintLog();
  EXPECT_EQ(log.first(), QStringLiteral("========== 顧客ランキング印刷ログ =========="));
  // The log counts customers from 1, so index 41 is the last one, and 42 is the first index past
  // the end.
  EXPECT_TRUE(log.contains(QStringLiteral("   PrintPanel : CurrentIndex=41（41,客41）")));
  EXPECT_TRUE(log.contains(QStringLiteral("   PrintPanel : CurrentIndex=42（ CurrentIndex >= FCustomerListCount）")));
  // Each page advances the index by 40 whether or not rows are left: 1, then 41 after the first
  // page and 81 after the second. MaxCount 42 is the grid's row count, title row included.
  EXPECT_TRUE(log.contains(QStringLiteral("2 ページ目印刷終了（CurrentIndex=81 MaxCount=42）")));
  // One break for two pages: none follows the last page.
  EXPECT_EQ(log.count(QStringLiteral("改ページ")), 1);
  EXPECT_EQ(log.last(), QStringLiteral("印刷終了"));
  const QStringList files = RankPrintLogFiles();
  ASSERT_EQ(files.size(), 1);
  QFile file(tmp.File(files.first()));
  // Masks out the bits that must be clear. The group may read the log but not write it, and others
  // have no access.
  EXPECT_EQ(file.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::WriteGroup),
            QFileDevice::Permissions()) << "it names customers";
  EXPECT_TRUE(file.permissions() & QFileDevice::ReadGroup);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The file is CP932 with CRLF line ends, so it is decoded before it is compared with Unicode
  // text.
  EXPECT_TRUE(FromCp932(file.readAll()).contains(QStringLiteral("CurrentIndex=1（1,客1）\r\n")));
  file.close();
  // Emptying the folder lets the later log checks speak only for the prints that follow.
  QFile::remove(file.fileName());

  // One row: one page without a page number; the preview writes no log.
  RankPrintFillGrid(grid, 1);
  report.SetGrid(&grid);
  report.Print();
  ASSERT_EQ(RankPrintPdfPages(pdf), 1);
  EXPECT_FALSE(RankPrintPdfText(pdf).contains(QRegularExpression(QStringLiteral("-\\s*1\\s*-"))));
  // Removes the log of this one-row print, so that the empty list after the preview proves the
  // preview wrote none.
  QFile::remove(tmp.File(RankPrintLogFiles().value(0)));
  {
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::Form(mrOk));
    report.Preview();
    // For a scripted form the recorded text is the class name, which tells here that the report's
    // own preview opened.
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("TFormCustomerRankingPrint"));
  }
  EXPECT_TRUE(RankPrintLogFiles().isEmpty());
}

// The ranking of 4 customers (visits 3, 2, 2, 1; technique sales 3,000, 2,000, 6,000, 500)
// printed through the page onto the program's printer made a PDF file.
class RankingPrintPage : public ::testing::Test {
 protected:
  // Builds the data, redirects the shared printer to a PDF, and runs the ranking, in that order,
  // because the print command works on the ranking already on the page. A fatal failure here skips
  // the test body, but TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
    // Sales per slip, not per customer: customer 3 has two slips of 3,000, hence 6,000. Over all
    // customers this makes 8 visits and 11,500, the figures the total row must show.
    const int tech[] = {1000, 1000, 3000, 500};
    const int visits[] = {3, 2, 2, 1};
    // Runs on across customers so that slip numbers stay unique.
    int slip = 1;
    for (int id = 1; id <= 4; ++id) {
      f.Add({1, id, QStringLiteral("客%1").arg(id), "", "", "", QStringLiteral("03-%1").arg(id), "", "100", "0001",
             QStringLiteral("東京都%1").arg(id), QStringLiteral("c%1@x.jp").arg(id)});
      for (int v = 0; v < visits[id - 1]; ++v) {
        SearchSlip s{1, slip++, EncodeDate(2026, 2, v + 1), 1, id};
        s.TechSales = tech[id - 1];
        f.AddSlip(s);
      }
    }
    // Hidden and not unlocked: contact data such as the address must come out masked on paper.
    Environment->Security.HideCustomerAccess = true;
    Environment->Security.CustomerAccessUnlocked = false;
    Environment->LogDir = tmp.Path();
    Environment->CustomerListPrint.EnabledLog = true;
    pdf = tmp.File(QStringLiteral("ranking.pdf"));
    VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
    VesmarPrinterDevice().setOutputFileName(pdf);
    page = std::make_unique<TFormCustomerRanking>();
    page->Init();
    page->ComboTaxType->setCurrentIndex(1);
    page->DBoxStartDate->SetDate(EncodeDate(2026, 1, 1));
    page->ButtonRunClick();
    // The range dialog is reached through a global getter, so its mode is set here in case another
    // test left it at a narrower range.
    GetRankingSelectDlg()->SetMode(0);
  }
  // The printer device outlives the test; left alone, later prints would go to a PDF in a deleted
  // folder.
  void TearDown() override {
    VesmarPrinterDevice().setOutputFileName(QString());
    VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  }
  // Runs the print command: the range dialog answers OK, the print dialog is driven.
  void Print(TScriptedDialogs& dialogs, const std::function<void(TCustomerRankingPrintDlg&)>& drive) {
    // A dialog nobody scripted fails the test instead of waiting for an answer.
    dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unexpected " << q.toStdString(); };
    dialogs.Push(TDialogAnswer::Form(mrOk));
    // The answers are used in the order pushed, and the cast below depends on it: the range dialog
    // opens first, the print dialog second. The lambda keeps its own copy of drive and returns the
    // result that drive's button press left in the dialog.
    dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& d) {
      auto& dlg = static_cast<TCustomerRankingPrintDlg&>(d);
      drive(dlg);
      return dlg.ModalResult();
    }));
    page->ButtonPrintClick();
  }
  // Reads the ini file afresh rather than the settings in memory. The default "?" tells a key that
  // was never written from a stored "0" or an empty text.
  QString StoredRanking(const QString& key) const {
    return Environment->CreateIniFile()->ReadString(QStringLiteral("CustomerRanking"), key, QStringLiteral("?"));
  }
  // Members are destroyed in reverse order, so the page goes before the folders it works with.
  TListsFolder f;
  TempFolder tmp;
  QString pdf;
  std::unique_ptr<TFormCustomerRanking> page;
};

TEST_F(RankingPrintPage, FiguresWithTheTotalChosenInTheDialogAndTheChoiceKept) {
  // With the stored setting off, a total row on paper can only come from the box checked in the
  // dialog.
  ASSERT_FALSE(Environment->CustomerRanking.ShowTotal);
  TScriptedDialogs dialogs;
  Print(dialogs, [](TCustomerRankingPrintDlg& dlg) {
    EXPECT_EQ(dlg.CLBoxFields->count(), TFormCustomerRanking::ColCount);
    EXPECT_EQ(dlg.PrintType(), 0) << "the stored print type";
    dlg.RadioPrintData->click();
    dlg.SetPrintCols(QStringLiteral("3,4,23"));
    dlg.CBoxPrintTotal->setChecked(true);
    dlg.ButtonOKClick();
  });
  EXPECT_EQ(dialogs.Pending(), 0);
  ASSERT_EQ(RankPrintPdfPages(pdf), 1);
  const QString text = RankPrintPdfText(pdf);
  for (const char* s : {"顧客ランキング", "4人の顧客（来店種別:全て", "順位", "来店回数", "技術売上", "住所", "客3",
                        "6,000", "合計", "11,500"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s;
  // Visits 3+2+2+1 make 8; sales 3,000+2,000+6,000+500 make 11,500. Matching them in one pattern
  // shows that they stand in the total row.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("合計\\s+8\\s+11,500"))))
      << "the total of this print, though the stored setting had none";
  EXPECT_TRUE(text.contains(QStringLiteral("**********")));
  EXPECT_FALSE(text.contains(QStringLiteral("東京都"))) << "the address is hidden";
  EXPECT_FALSE(text.contains(QStringLiteral("c1@x.jp")));
  EXPECT_EQ(StoredRanking(QStringLiteral("PrintType")), QStringLiteral("1"));
  EXPECT_EQ(StoredRanking(QStringLiteral("ShowTotal")), QStringLiteral("1"));
  EXPECT_EQ(StoredRanking(QStringLiteral("PrintCols")), QStringLiteral("0,1,2,3,4,23"));
  EXPECT_EQ(RankPrintLogFiles().size(), 1);
  EXPECT_TRUE(QFile::exists(tmp.File(QStringLiteral("CustomerPrint.log")))) << "the print dialog's line";

  // The next print starts from the kept choice; a mode 3 range prints only its ranks.
  GetRankingSelectDlg()->SetMode(3);
  GetRankingSelectDlg()->SBoxStart->setValue(2);
  GetRankingSelectDlg()->SBoxEnd->setValue(3);
  TScriptedDialogs again;
  Print(again, [](TCustomerRankingPrintDlg& dlg) {
    EXPECT_EQ(dlg.PrintType(), 1);
    EXPECT_TRUE(dlg.GetShowTotal());
    EXPECT_EQ(dlg.GetPrintCols(), QStringLiteral("0,1,2,3,4,23"));
    dlg.CBoxPrintTotal->setChecked(false);
    dlg.ButtonOKClick();
  });
  const QString ranks = RankPrintPdfText(pdf);
  EXPECT_TRUE(ranks.contains(QStringLiteral("客3")));
  EXPECT_TRUE(ranks.contains(QStringLiteral("客2")));
  EXPECT_FALSE(ranks.contains(QStringLiteral("客1")));
  EXPECT_FALSE(ranks.contains(QStringLiteral("合計")));
  EXPECT_EQ(StoredRanking(QStringLiteral("ShowTotal")), QStringLiteral("0"));
}

TEST_F(RankingPrintPage, AddressListWithTheSortFigureAndThePassword) {
  TScriptedDialogs dialogs;
  Print(dialogs, [](TCustomerRankingPrintDlg& dlg) {
    dlg.RadioPrintAddress->click();
    dlg.ButtonOKClick();
  });
  const QString text = RankPrintPdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("顧客ID"))) << "the customer list report";
  // ID, name, phone, then 3 at the end of the line: the visits of customer 1, the figure the
  // ranking is sorted by.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("1\\s+客1.*03-1\\s+3\\n"))))
      << "the sort figure as the value column: " << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("東京都")));
  // The customer list report is a shared object; with the flag left on, an ordinary customer list
  // would print the value column too.
  EXPECT_FALSE(GetFormCustomerListPrint()->FShowListValue) << "the value column is switched off again";
  EXPECT_EQ(StoredRanking(QStringLiteral("PrintType")), QStringLiteral("0"));

  // Customer printing locked: a wrong password prints nothing, the right one prints.
  Environment->AccessControl.Enabled = true;
  Environment->AccessControl.LockCustomerPrinting = true;
  Environment->AccessControl.HashedPassword = HashPasswordText(QStringLiteral("secret"));
  // The file from the first print must go, since its existence is the proof of printing below.
  QFile::remove(pdf);
  TScriptedDialogs locked;
  locked.Push(TDialogAnswer::Form(mrOk));
  // Captures by reference because the drive pushes a further answer into this same script while
  // its dialog is running.
  locked.Push(TDialogAnswer::FormDriven([&](QDialog& d) {
    auto& dlg = static_cast<TCustomerRankingPrintDlg&>(d);
    // isVisibleTo asks whether the group would show along with its dialog, so the check holds even
    // if the dialog itself is not on screen.
    EXPECT_TRUE(dlg.GroupSecurity->isVisibleTo(&dlg));
    dlg.EBoxPassword->setText(QStringLiteral("wrong"));
    // Answers the message that the wrong password raises. The dialog stays usable afterwards, so
    // the second press can try the right one.
    locked.Push(TDialogAnswer::Message(mrOk));
    dlg.ButtonOKClick();
    EXPECT_FALSE(QFile::exists(pdf));
    dlg.EBoxPassword->setText(QStringLiteral("secret"));
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  page->ButtonPrintClick();
  EXPECT_TRUE(QFile::exists(pdf));
  // The preview asks for the password before anything is shown.
  TScriptedDialogs preview;
  preview.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unexpected " << q.toStdString(); };
  preview.Push(TDialogAnswer::Form(mrOk));
  // Cancels the password prompt. No answer is scripted for a preview form, so opening one would
  // fail the test, and the last dialog recorded must be the prompt.
  preview.Push(TDialogAnswer::InputCancel());
  page->ButtonPreviewClick();
  EXPECT_EQ(preview.Last().Caption, QStringLiteral("機能制限"));
}

}  // namespace
}  // namespace vesmar::test
