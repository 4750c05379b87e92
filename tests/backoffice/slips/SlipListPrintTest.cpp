// The printed slip list: lines per visit kind, 50 a page, the totals and the footers, read
// back from PDF.
#include "SlipListFixture.h"

#include "backoffice/slips/VesmarSlipListPrintFm.h"
#include "platform/rtl/DateUtils.h"

#include <QPrinter>
#include <QRegularExpression>

namespace vesmar::test {
namespace {

// Checks the printed slip list in two ways: by asking a TFormSlipListPrint for its line, total and
// footer texts, and by printing to a PDF that pdftotext and pdfinfo read back. The fixture holds
// the one slip list that the tests fill and hand over with SetSlipList. PrintPdf builds a second
// report of its own over that same list, so the slips must be in place before either is used.
QString SlipPrintPdfText(const QString& pdf, int page) {
  // The same number for -f and -l limits the text to one page, -layout keeps the cells of a row on
  // one line, and the closing dash sends the text to standard output.
  return QString::fromUtf8(RunProgram(F("pdftotext"), {F("-layout"), F("-f"), QString::number(page), F("-l"),
                                                       QString::number(page), pdf, F("-")})
                               .Out);
}

int SlipPrintPdfPages(const QString& pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression(F("Pages:\\s+(\\d+)")).match(QString::fromUtf8(RunProgram(F("pdfinfo"), {pdf}).Out));
  // Without a match the result is -1, which equals no real page count, so a failed pdfinfo run
  // fails the comparison.
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class SlipListPrintFixture : public SlipListFixture {
 protected:
  SlipListPrintFixture() : Slips(true) {}
  // n slips with both visit kinds (カット by 花子, カラー by nobody).
  void MakeSlips(int n) {
    for (int i = 0; i < n; ++i) {
      auto slip = Masters.NewSlip(Folder, SlipListToday);
      // These slips are not saved, so their numbers are set by hand, 1 to n.
      slip->SetID(i + 1);
      // The whole total with tax is paid in cash, which is why the payment cell reads 現金.
      slip->SetCashSales(slip->GetSales(3));
      // release() ends the smart pointer's ownership; from here on the slip is reached through the
      // list only.
      Slips.AddItem(slip.release(), false);
    }
  }
  // The file name is the same on each call, so a second print replaces the first; read the pages
  // back before printing again.
  QString PrintPdf() {
    const QString pdf = Tmp.File(F("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    TFormSlipListPrint report(&printer);
    report.Init();
    report.SetTitle(U("伝票一覧（2024年05月10日(金) 銀座店"));
    report.SetSlipList(&Slips);
    report.Print();
    return pdf;
  }
  TempFolder Tmp;
  TVesmarSlipList Slips;
};

TEST_F(SlipListPrintFixture, ThirtySlipsOfTwoKindsFillAPageAndTenLines) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  MakeSlips(30);
  TFormSlipListPrint report;
  report.SetSlipList(&Slips);
  ASSERT_EQ(report.Lines().size(), 60u);
  EXPECT_EQ(report.CountPages(), 2);
  // The slip's figures on its first line only; both lines name their kind.
  const QStringList first = report.LineTexts(0);
  const QStringList second = report.LineTexts(1);
  EXPECT_EQ(first.mid(0, 4), QStringList({F("1"), F("1"), F("25"), U("鈴木 一郎")}));
  EXPECT_EQ(first[10], U("カット"));
  EXPECT_EQ(first[12], U("山田 花子"));
  // 5,000 of technique and 0 of goods make 5,000 before tax; 500 of tax brings it to 5,500.
  EXPECT_EQ(first.mid(4, 6), QStringList({F("5,000"), F("0"), F("5,000"), F("500"), F("5,500"), U("現金")}));
  EXPECT_EQ(second.mid(0, 10), QStringList(10, QString()));
  EXPECT_EQ(second[10], U("カラー"));
  EXPECT_TRUE(second[12].isEmpty());
  // The line that ends a slip closes it.
  EXPECT_FALSE(report.Lines()[0].Last);
  EXPECT_TRUE(report.Lines()[1].Last);
  EXPECT_TRUE(report.LineTexts(60).join(QString()).isEmpty()) << "past the last slip";
  EXPECT_EQ(report.TotalTexts(1), QStringList({QString(), QString(), QString(), QString(), QString(),
                                               QString(), QString(), U("以下次ページ")}));
  // Thirty times the slip's figures: 5,000 gives 150,000, 500 gives 15,000 and 5,500 gives
  // 165,000.
  EXPECT_EQ(report.TotalTexts(2), QStringList({U("合計"), U("30件の伝票(技術客30件)"), F("150,000"), F("0"), F("150,000"),
                                               F("15,000"), F("165,000"), U("※技術・店販売上は外税")}));

  const QString pdf = PrintPdf();
  EXPECT_EQ(SlipPrintPdfPages(pdf), 2);
  const QString page1 = SlipPrintPdfText(pdf, 1);
  const QString page2 = SlipPrintPdfText(pdf, 2);
  EXPECT_TRUE(page1.contains(U("以下次ページ"))) << page1.toStdString();
  EXPECT_FALSE(page1.contains(U("件の伝票")));
  EXPECT_TRUE(page1.contains(QRegularExpression(F("-\\s*1\\s*-"))));
  // Each slip has one カラー line, so the count is the number of slips that end on the page.
  EXPECT_EQ(page1.count(U("カラー")), 25);
  EXPECT_EQ(page2.count(U("カラー")), 5);
  EXPECT_EQ(page1.count(U("鈴木")), 25) << "each page starts with its first line";
  EXPECT_EQ(page2.count(U("鈴木")), 5);
  EXPECT_TRUE(page2.contains(U("30件の伝票(技術客30件)"))) << page2.toStdString();
  EXPECT_TRUE(page2.contains(QRegularExpression(F("-\\s*2\\s*-"))));
  EXPECT_TRUE(page2.contains(U("伝票一覧（2024年05月10日(金) 銀座店")));
}

TEST_F(SlipListPrintFixture, OnePageHasNoFooterAndAnEmptyListPrintsItsTotals) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  MakeSlips(2);
  Slips.GetItem(1)->VisitTypes()->Clear();  // a slip without visit-kind entries still prints
  // A claim, and a designated staff member.
  Slips.GetItem(0)->VisitTypes()->GetItem(0)->IsClaim = true;
  Slips.GetItem(0)->VisitTypes()->GetItem(1)->SetStaff(Masters.Jiro);
  Slips.GetItem(0)->VisitTypes()->GetItem(1)->SetNominated(true);
  auto shopCustomer = Masters.NewSlip(Folder, SlipListToday, 0);  // the shop customer: no ID
  shopCustomer->SetID(3);
  Slips.AddItem(shopCustomer.release(), false);
  TFormSlipListPrint report;
  report.SetSlipList(&Slips);
  EXPECT_EQ(report.Lines().size(), 5u);
  EXPECT_EQ(report.LineTexts(0)[11], U("ク"));
  EXPECT_EQ(report.LineTexts(1)[11], U("指"));
  EXPECT_EQ(report.LineTexts(1)[12], U("佐藤 次郎"));
  EXPECT_EQ(report.LineTexts(2)[1], F("2"));
  EXPECT_TRUE(report.Lines()[2].First && report.Lines()[2].Last);
  EXPECT_EQ(report.LineTexts(3)[0], F("3"));
  EXPECT_TRUE(report.LineTexts(3)[2].isEmpty());
  EXPECT_EQ(report.FooterText(1), QString());
  QString pdf = PrintPdf();
  EXPECT_EQ(SlipPrintPdfPages(pdf), 1);
  EXPECT_FALSE(SlipPrintPdfText(pdf, 1).contains(QRegularExpression(F("-\\s*1\\s*-"))));

  Slips.Clear();
  report.SetSlipList(&Slips);
  EXPECT_TRUE(report.Lines().empty()) << "the list handed over again replaces the lines of the one before";
  EXPECT_EQ(report.CountPages(), 1);
  EXPECT_EQ(report.TotalTexts(1)[1], U("0件の伝票(技術客0件)"));
  EXPECT_EQ(TFormSlipListPrint().TotalTexts(1)[1], U("0件の伝票(技術客0件)")) << "no list handed over yet";
  pdf = PrintPdf();
  EXPECT_EQ(SlipPrintPdfPages(pdf), 1);
  EXPECT_TRUE(SlipPrintPdfText(pdf, 1).contains(U("0件の伝票(技術客0件)")));
}

// The tax note of the totals is that of the shop between the earliest and the latest listed
// slip: two exclusive slips on the first day outweigh one inclusive slip on the last, while
// two inclusive slips five days before stay outside.
TEST_F(SlipListPrintFixture, TheTaxNoteIsOfThePeriodOfTheListedSlips) {
  // ASSERT_GT returns from the lambda only, so a failed save is recorded but the test runs on.
  auto store = [this](TDateTime day, uint8_t taxType) { ASSERT_GT(StoreTaxed(day, taxType), 0); };
  store(SlipListToday, 1);
  store(SlipListToday, 1);
  store(SlipListToday + 1, 2);
  store(SlipListToday - 5, 2);
  store(SlipListToday - 5, 2);
  // With the settings at 0 the expected 外税 can come only from slips.
  Environment->NewTaxInfo.TaxType = 0;
  Environment->OldTaxInfo.TaxType = 0;
  // The listed slips are not saved and only span the period. Stored inside it are two of type 1
  // and one of type 2; counting the earlier day too would make it two against three.
  for (const TDateTime day : {SlipListToday, SlipListToday + 1}) Slips.AddItem(Masters.NewSlip(Folder, day).release(), false);
  TFormSlipListPrint report;
  report.SetSlipList(&Slips);
  EXPECT_EQ(report.TotalTexts(1)[7], U("※技術・店販売上は外税"));
}

}  // namespace
}  // namespace vesmar::test
