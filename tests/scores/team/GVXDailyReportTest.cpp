// The team daily report offscreen on a real data folder: May 2024 at shop 3 with three slips
// (the 2nd: technique 6,000 and goods 1,500 of a new customer; the 3rd: technique 3,000 and
// goods 1,000 of returning customers, one slip without technique), their technique lines (one
// of a category the master lacks), the visit rows of staff 5 山田 花子 and of staff 6 (not in
// the master) and staff 5's approaches. Also the advice files and the turning pies that the
// team pages share.

#include "scores/team/GVXTestFolder.h"

#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXDailyReportFm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "core/support/StoreChanges.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPieSeries>
#include <QPrinter>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// Builds a small data folder, opens the daily report page on it and compares the text of whole
// grid rows with figures worked out by hand from the inserted slips. The fixture fills the tables
// first, then Show creates the page and sets its period, and each test reads the grids, repaints
// cells, prints or changes the period again. The expected figures hang together, so one changed
// amount in the fixture shifts totals, shares and averages in several tests. The shop, the
// environment, the page hooks and the printer device are reached globally, not through the page.
// The last two tests need no data folder: they check the advice reader with a temporary file and
// the pie rotator with a bare series.
TDateTime Dm(int day) { return EncodeDate(2024, 5, day); }

// Members are destroyed in reverse order of declaration, so the page goes before the dialogs, the
// folder and the clock it was created under. Keep Page last.
class GVXDailyReport : public ::testing::Test {
 protected:
  GVXDailyReport() {
    // A dialog that no test scripted counts as a failure, so an unexpected message cannot pass
    // unnoticed.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    CurrentShop = F.Folder.AddShop(3, QStringLiteral("本店"));
    TStaff* hanako = F.Folder.AddStaff(5, QStringLiteral("山田"));
    hanako->FirstName = QStringLiteral("花子");
    Environment->ApplicationKinds = TIntSet{akFront, akGVX};
    // The three slips add up to technique 6,000 + 3,000 = 9,000, goods 1,500 + 1,000 = 2,500,
    // 11,500 together, tax 1,150 and 12,650 with tax. TechCount is 1, 1 and 0, which gives three
    // customers but two technique customers.
    F.Slip(3, 1, Dm(2), {{"TechCount", 1}, {"TechSalesWithoutTax", 6000}, {"ItemSalesWithoutTax", 1500},
                         {"TotalSalesWithoutTax", 7500}, {"Tax", 750}, {"TotalSalesWithTax", 8250}, {"CustomerTypeID", 1}});
    F.Slip(3, 2, Dm(3), {{"TechCount", 1}, {"TechSalesWithoutTax", 3000}, {"TotalSalesWithoutTax", 3000}, {"Tax", 300},
                         {"TotalSalesWithTax", 3300}, {"CustomerTypeID", 2}});
    F.Slip(3, 3, Dm(3), {{"TechCount", 0}, {"ItemSalesWithoutTax", 1000}, {"TotalSalesWithoutTax", 1000}, {"Tax", 100},
                         {"TotalSalesWithTax", 1100}, {"CustomerTypeID", 2}});
    // The lines add up to the slips' 9,000 of technique sales, with 500 of it in category 99. That
    // gap tells apart a share of all technique sales from a share of the listed categories.
    for (auto [slip, no, day, category, sales] :
         {std::tuple{1, 1, 2, 10, 6000}, {2, 1, 3, 11, 2500}, {2, 2, 3, 99, 500}})
      F.Insert("Slip_T", {{"ShopID", 3}, {"SlipID", slip}, {"No", no}, {"Date", Dm(day)}, {"CategoryID", category},
                          {"SalesWithoutTax", sales}});
    // Only slips 1 and 2 get a visit row. The 1,000 of goods on slip 3 therefore reaches the
    // summary but no staff row, and the staff total is 10,500 against 11,500.
    F.Insert("Slip_V", {{"ShopID", 3}, {"SlipID", 1}, {"Date", Dm(2)}, {"VisitTypeID", 1}, {"StaffID", 5},
                        {"TechSalesWithoutTax", 6000}, {"ItemSalesWithoutTax", 1500}, {"IsClaim", 0}});
    F.Insert("Slip_V", {{"ShopID", 3}, {"SlipID", 2}, {"Date", Dm(3)}, {"VisitTypeID", 1}, {"StaffID", 6},
                        {"TechSalesWithoutTax", 3000}, {"ItemSalesWithoutTax", 0}, {"IsClaim", 0}});
    // ItemType 0 is expected in the technique approach columns and ItemType 1 in the goods ones.
    F.Insert("Slip_Ap", {{"ShopID", 3}, {"Date", Dm(2)}, {"ItemType", 0}, {"StaffID", 5}, {"ApCount", 2}, {"ApSales", 4000}});
    F.Insert("Slip_Ap", {{"ShopID", 3}, {"Date", Dm(2)}, {"ItemType", 1}, {"StaffID", 5}, {"ApCount", 1}, {"ApSales", 1500}});
  }
  // The hooks outlive a test, and one test stores a lambda there that refers to its own local
  // variables. Emptying them keeps the next test from calling into variables that are gone.
  ~GVXDailyReport() override {
    Page.reset();
    GVXPageHooks() = {};
  }
  // Returns a page whose grids are already filled for the whole given month of 2024. The fixture
  // owns it: the pointer holds until the next call or the end of the test.
  TFormDailyReportForGVX* Show(int month = 5) {
    Page = std::make_unique<TFormDailyReportForGVX>();
    Page->Init();
    Page->SetShop(CurrentShop);
    Page->SetTerm(EncodeDate(2024, month, 1), EndOfTheMonth(EncodeDate(2024, month, 1)));
    return Page.get();
  }

  FixedClock Clock{EncodeDateTime(2024, 6, 3, 9, 30, 0, 0)};
  TGVXTestFolder F;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TFormDailyReportForGVX> Page;
};

}  // namespace

TEST_F(GVXDailyReport, TheSummaryAndTheThreeTables) {
  TFormDailyReportForGVX* p = Show();
  EXPECT_EQ(p->TermMode, 0);
  EXPECT_EQ(p->PageMain->currentWidget(), p->SheetMenu);
  ASSERT_EQ(p->PageMain->count(), 3);
  EXPECT_EQ(p->PageMain->widget(2), p->SheetStaff);
  EXPECT_EQ(p->PageMain->tabText(2), u"個人別"_qs);
  EXPECT_FALSE(p->ButtonExport->isVisibleTo(p));
  TStringGrid* s = p->GridGeneral;
  // Money cells are compared with the output of the same Format call, so the test fixes the amount
  // and not the look of the currency. Cells takes the column first, then the row.
  EXPECT_EQ(s->Rows(0), (QStringList{"総客数", "3人", "技術売上", Format(u"%m"_qs, {Currency(9000)}), "店販売上",
                                     Format(u"%m"_qs, {Currency(2500)})}));
  EXPECT_EQ(s->Cells(1, 1), Format(u"%m"_qs, {Currency(11500)}));
  EXPECT_EQ(s->Cells(3, 1), Format(u"%m"_qs, {Currency(1150)}));
  EXPECT_EQ(s->Cells(5, 1), Format(u"%m"_qs, {Currency(12650)}));
  EXPECT_EQ(s->Cells(1, 2), u"2人"_qs);
  // Technique sales are divided by the technique customers, 9,000 ÷ 2 = 4,500; dividing by all
  // three customers would give 3,000.
  EXPECT_EQ(s->Cells(3, 2), Format(u"%m"_qs, {Currency(4500)}));
  // 11,500 ÷ 3 kept to four decimals before the money format.
  EXPECT_EQ(s->Cells(5, 2), Format(u"%m"_qs, {Currency::FromRaw(38333333)}));
  EXPECT_TRUE(s->Cells(1, 0).endsWith(u'人'));

  // Categories: the master's two and 合計; the unknown category 99 adds nothing.
  const QStringList menu[] = {{"分類名", "件数", "売上", "比率"},
                              {"カット", "1", "6,000", "66.7%"},
                              {"カラー", "1", "2,500", "27.8%"},
                              {"合計", "2", "8,500", ""}};
  // The shares divide by the 9,000 of all technique sales: 6,000 ÷ 9,000 = 66.7% and 2,500 ÷ 9,000
  // = 27.8%. Divided by the 8,500 of 合計, the first would be 70.6%. The row count is asserted first
  // because the loop reads rows by index.
  ASSERT_EQ(p->GridMenu->RowCount(), 4);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(p->GridMenu->Rows(r), menu[r]) << r;

  const QStringList types[] = {{"", "客数", "売上", "客数比率", "売上比率"},
                               {"新規", "1", "7,500", "33.3%", "65.2%"},
                               {"再来", "2", "4,000", "66.7%", "34.8%"},
                               {"固定", "0", "0", "0.0%", "0.0%"},
                               {"合計", "3", "11,500", "", ""}};
  // Slips 2 and 3 fall together in 再来, 3,000 + 1,000 = 4,000, and 4,000 ÷ 11,500 = 34.8%. A type
  // without customers shows 0.0% here because the totals it divides by are not zero.
  ASSERT_EQ(p->GridCustomer->RowCount(), 5);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(p->GridCustomer->Rows(r), types[r]) << r;

  const QStringList staff[] = {
      {"スタッフ名", "客数", "技術売上", "店販売上", "総売上", "客単価", "技術AP回数", "技術AP金額", "店販AP回数", "店販AP金額"},
      {"山田 花子", "1", "6,000", "1,500", "7,500", "7,500", "2", "4,000", "1", "1,500"},
      // Staff member 6 is missing from the master: the row keeps its empty name.
      {"", "1", "3,000", "0", "3,000", "3,000", "0", "0", "0", "0"},
      {"合計", "2", "9,000", "1,500", "10,500", "5,250", "2", "4,000", "1", "1,500"}};
  // The average in 合計 comes from the totals, 10,500 ÷ 2 = 5,250, and is not the sum of the
  // averages above it.
  ASSERT_EQ(p->GridStaff->RowCount(), 4);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(p->GridStaff->Rows(r), staff[r]) << r;

  // The table style: the header, the captions and the total row.
  const struct {
    TStringGrid* Grid;
    int Col, Row;
    TColor Back;
  } cells[] = {{p->GridMenu, 1, 0, clGridHeaderLight}, {p->GridMenu, 0, 1, clGridRowLabel},
               {p->GridMenu, 0, 3, clGridFixedGreen},  {p->GridMenu, 2, 3, clWhite},
               {p->GridGeneral, 0, 1, clGridFixed},    {p->GridGeneral, 1, 1, clWhite}};
  // Each cell is drawn through the grid's own handler onto a black image. Black is none of the
  // expected colours, so a handler that paints no background fails. The pixel near the corner
  // stands for the background.
  for (const auto& c : cells) {
    QImage image(60, 18, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    c.Grid->OnDrawCell(c.Grid, canvas, c.Col, c.Row, image.rect(), TGridDrawState());
    canvas.end();
    EXPECT_EQ(image.pixelColor(2, 2), ToQColor(c.Back)) << c.Grid->objectName().toStdString() << " " << c.Col << "," << c.Row;
  }
}

// Every sales figure without tax, whatever tax type each slip was entered in: June holds a
// slip entered with tax included at 10 % (technique 5,500 and goods 1,100 with the tax, 600
// of tax in 6,600) and one entered without (technique 3,000, tax 300). Without tax the first
// is 6,600 - 600 = 6,000: technique 5,500 / 1.1 = 5,000, goods 1,000; the lines and the visit
// rows alike.
TEST_F(GVXDailyReport, SalesWithoutTaxOfSlipsEnteredWithTaxIncluded) {
  const TDateTime day = EncodeDate(2024, 6, 3);
  // With TaxType 2 the columns named WithoutTax hold amounts that include the tax, which is why
  // both total columns read 6,600.
  F.Slip(3, 10, day, {{"TechCount", 1}, {"TechSalesWithoutTax", 5500}, {"ItemSalesWithoutTax", 1100},
                      {"TotalSalesWithoutTax", 6600}, {"Tax", 600}, {"TotalSalesWithTax", 6600}, {"CustomerTypeID", 1},
                      {"TaxType", 2}, {"TaxRate", 0.1}});
  F.Slip(3, 11, day, {{"TechCount", 1}, {"TechSalesWithoutTax", 3000}, {"TotalSalesWithoutTax", 3000}, {"Tax", 300},
                      {"TotalSalesWithTax", 3300}, {"CustomerTypeID", 2}, {"TaxType", 1}, {"TaxRate", 0.1}});
  // The technique lines carry no tax type, but SalesWithTax less Tax gives the net amount for both
  // ways of entry: 5,500 - 500 = 5,000 and 3,300 - 300 = 3,000.
  F.Insert("Slip_T", {{"ShopID", 3}, {"SlipID", 10}, {"No", 1}, {"Date", day}, {"CategoryID", 10},
                      {"SalesWithoutTax", 5500}, {"Tax", 500}, {"SalesWithTax", 5500}});
  F.Insert("Slip_T", {{"ShopID", 3}, {"SlipID", 11}, {"No", 1}, {"Date", day}, {"CategoryID", 11},
                      {"SalesWithoutTax", 3000}, {"Tax", 300}, {"SalesWithTax", 3300}});
  // The visit rows carry the tax type and rate but no tax amount, so the net figures follow from
  // the rate: 5,500 ÷ 1.1 = 5,000 and 1,100 ÷ 1.1 = 1,000.
  F.Insert("Slip_V", {{"ShopID", 3}, {"SlipID", 10}, {"Date", day}, {"VisitTypeID", 1}, {"StaffID", 5},
                      {"TechSalesWithoutTax", 5500}, {"ItemSalesWithoutTax", 1100}, {"IsClaim", 0}, {"TaxType", 2},
                      {"TaxRate", 0.1}});
  F.Insert("Slip_V", {{"ShopID", 3}, {"SlipID", 11}, {"Date", day}, {"VisitTypeID", 1}, {"StaffID", 5},
                      {"TechSalesWithoutTax", 3000}, {"ItemSalesWithoutTax", 0}, {"IsClaim", 0}, {"TaxType", 1},
                      {"TaxRate", 0.1}});
  TFormDailyReportForGVX* p = Show(6);
  TStringGrid* s = p->GridGeneral;
  const auto money = [](int yen) { return Format(u"%m"_qs, {Currency(yen)}); };
  EXPECT_EQ(s->Rows(0), (QStringList{"総客数", "2人", "技術売上", money(8000), "店販売上", money(1000)}));
  // Net 6,000 + 3,000 = 9,000 and tax 600 + 300 = 900 must add up to the 9,900 the two customers
  // paid. Taking 6,600 as net would break that sum.
  EXPECT_EQ(s->Rows(1), (QStringList{"小計（税抜）", money(9000), "消費税", money(900), "総売上（税込）", money(9900)}));
  EXPECT_EQ(s->Rows(2), (QStringList{"技術客数", "2人", "技術客単価", money(4000), "総客単価", money(4500)}));
  const QStringList menu[] = {{"分類名", "件数", "売上", "比率"},
                              {"カット", "1", "5,000", "62.5%"},
                              {"カラー", "1", "3,000", "37.5%"},
                              {"合計", "2", "8,000", ""}};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(p->GridMenu->Rows(r), menu[r]) << r;
  EXPECT_EQ(p->GridCustomer->Rows(1), (QStringList{"新規", "1", "6,000", "50.0%", "66.7%"}));
  EXPECT_EQ(p->GridCustomer->Rows(2), (QStringList{"再来", "1", "3,000", "50.0%", "33.3%"}));
  // Only the first six columns are compared; the approach columns after them have no data in June.
  EXPECT_EQ(p->GridStaff->Rows(1).mid(0, 6), (QStringList{"山田 花子", "2", "8,000", "1,000", "9,000", "4,500"}));
}

TEST_F(GVXDailyReport, APeriodWithoutSlipsAndTheSameStartDateAgain) {
  TFormDailyReportForGVX* p = Show(7);
  EXPECT_EQ(p->GridGeneral->Cells(1, 0), u"0人"_qs);
  // Without customers the average shows zero money, so the division by zero customers must not
  // take place.
  EXPECT_EQ(p->GridGeneral->Cells(5, 2), Format(u"%m"_qs, {Currency()}));
  // A category of the master keeps its row without sales but leaves its figures blank, while 合計
  // shows zeros.
  EXPECT_EQ(p->GridMenu->Rows(1), (QStringList{"カット", "", "", ""}));
  EXPECT_EQ(p->GridMenu->Rows(3), (QStringList{"合計", "0", "0", ""}));
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(p->GridCustomer->Cells(1, r), u"0"_qs) << r;
    // With a total of zero there is no share to work out, hence "-" and not the 0.0% of a type
    // that is merely empty.
    EXPECT_EQ(p->GridCustomer->Cells(3, r), u"-"_qs) << r;
    EXPECT_EQ(p->GridCustomer->Cells(4, r), u"-"_qs) << r;
  }
  ASSERT_EQ(p->GridStaff->RowCount(), 2);
  EXPECT_EQ(p->GridStaff->Cells(0, 1), u"合計"_qs);
  EXPECT_EQ(p->GridStaff->Cells(5, 1), u"0"_qs);

  // Opened from the front page with the same start date: no second load while no slip
  // changed since; shown again once one was saved (here or on another PC), it reads again.
  const int loads = p->LoadCount();
  p->SetStartDate(EncodeDate(2024, 7, 1));
  ShowPage(p, nullptr);
  EXPECT_EQ(p->LoadCount(), loads);
  F.Slip(3, 20, EncodeDate(2024, 7, 10), {{"TechCount", 1}, {"TechSalesWithoutTax", 1000}, {"TotalSalesWithoutTax", 1000},
                                          {"Tax", 100}, {"TotalSalesWithTax", 1100}, {"CustomerTypeID", 2}});
  MarkStoreChanged(QString::fromLatin1(kStoreSlips));  // as the slip module does after a save
  p->SetStartDate(EncodeDate(2024, 7, 1));
  // Setting an unchanged start date does not read, even with the slips marked as changed. The read
  // waits until the page is shown.
  EXPECT_EQ(p->LoadCount(), loads) << "the same start date";
  ShowPage(p, nullptr);
  EXPECT_EQ(p->LoadCount(), loads + 1);
  EXPECT_EQ(p->GridGeneral->Cells(1, 0), u"1人"_qs) << "the slip saved since";
  ShowPage(p, nullptr);
  EXPECT_EQ(p->LoadCount(), loads + 1) << "nothing changed since that read";
  // A different start date reads at once, without the page being shown again. The end of the
  // period stays where Show(7) put it, so the count is the three May slips and the July one.
  p->SetStartDate(Dm(2));
  EXPECT_EQ(p->LoadCount(), loads + 2);
  EXPECT_EQ(p->GridGeneral->Cells(1, 0), u"4人"_qs) << "from the 2nd of May to the end of July";
}

TEST_F(GVXDailyReport, PrintsTheFourGridsAndOpensTheDailyList) {
  TFormDailyReportForGVX* p = Show();
  ASSERT_TRUE(HasProgram(u"pdftotext"_qs));
  TempFolder out;
  const QString pdf = out.File(u"daily.pdf"_qs);
  // The printer device is shared, so the file name and format set here are put back after
  // printing; otherwise later printing would still go to this PDF.
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  TVesmarPrintParam param;
  param.Orientation = 1;
  p->PrintReport(nullptr, &param);
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  const QString text = QString::fromUtf8(RunProgram(u"pdftotext"_qs, {pdf, u"-"_qs}).Out);
  int at = 0;
  // Each caption is searched from where the previous one was found, which checks the order of the
  // grids on paper as well as their presence. After a miss the position stays, so the captions
  // after it are still checked.
  for (const char* part : {"総客数", "メニュー別売上比率", "カット", "客数別売上", "新規", "個人別", "山田 花子"}) {
    const int found = text.indexOf(QString::fromUtf8(part), at);
    EXPECT_GE(found, at) << part << "\n" << text.toStdString();
    if (found >= 0) at = found;
  }

  EXPECT_FALSE(p->ButtonDailyList->isEnabled()) << "no daily list yet";
  TDateTime start = 0, end = 0;
  QWidget* backPage = nullptr;
  GVXPageHooks().ShowDailyTotalList = [&](QWidget* back, TDateTime s, TDateTime e) {
    backPage = back;
    start = s;
    end = e;
  };
  // The hook was set after the page was built, and the button takes up its new state on this
  // refresh.
  p->RefreshPage();
  ASSERT_TRUE(p->ButtonDailyList->isEnabled());
  p->ButtonDailyList->Click();
  EXPECT_EQ(backPage, p);
  EXPECT_EQ(start, Dm(1));
  // Compared by date only, since the end of the month carries a time of day and would not equal
  // midnight of the 31st.
  EXPECT_TRUE(SameDate(end, Dm(31)));
}

// ---- what the team pages share ---------------------------------------------------------------

TEST(GVXReportTools, AdviceByFixedKeyAndByChance) {
  TempFolder folder;
  const QString file = folder.File(u"Msg_Gathering.ini"_qs);
  // The file is written in code page 932, so the texts come back right only if the reader decodes
  // that encoding.
  WriteBytes(file, ToCp932(u"[Advice]\r\n201=客数は平均より少なめです。\r\n111=平均並みです。\r\n[Chance]\r\n0=一つ目\r\n1=二つ目\r\n2=三つ目\r\n[Empty]\r\n"_qs));
  EXPECT_EQ(GVXAdviceKey(2, 0, 1), u"201"_qs);
  EXPECT_EQ(ReadGVXAdvice(file, u"Advice"_qs, GVXAdviceKey(2, 0, 1)), u"客数は平均より少なめです。"_qs);
  EXPECT_EQ(ReadGVXAdvice(file, u"Advice"_qs, u"000"_qs), QString());
  QString key;
  int asked = -1;
  // The pick function receives the number of keys, 3, and its answer 2 selects the third text and
  // is handed back as the key.
  EXPECT_EQ(ReadGVXChanceAdvice(file, u"Chance"_qs, &key, [&](int n) { asked = n; return 2; }), u"三つ目"_qs);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(key, u"2"_qs);
  // A section without keys: key 0 and nothing; the pick is not asked.
  asked = -1;
  EXPECT_EQ(ReadGVXChanceAdvice(file, u"Empty"_qs, &key, [&](int n) { asked = n; return 0; }), QString());
  // The key still held "2" from the call before, so "0" shows that it is written even when there
  // is no text.
  EXPECT_EQ(key, u"0"_qs);
  EXPECT_EQ(asked, -1);
  // A missing file: empty texts, no message.
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  EXPECT_EQ(ReadGVXAdvice(folder.File(u"none.ini"_qs), u"Advice"_qs, u"201"_qs), QString());
  EXPECT_EQ(ReadGVXChanceAdvice(folder.File(u"none.ini"_qs), u"Chance"_qs, &key), QString());
  // At chance: one of the three.
  const QString any = ReadGVXChanceAdvice(file, u"Chance"_qs, &key);
  EXPECT_TRUE(QStringList({u"一つ目"_qs, u"二つ目"_qs, u"三つ目"_qs}).contains(any)) << any.toStdString();
}

TEST(GVXReportTools, PiesTurnOnlyWhileCheckedAndActive) {
  QCheckBox box;
  TGVXPieRotator rotator(nullptr, &box);
  QPieSeries pie;
  pie.append(u"a"_qs, 1);
  rotator.AddSeries(&pie);
  EXPECT_EQ(rotator.Timer()->interval(), 100);
  rotator.Activate();
  EXPECT_FALSE(rotator.Running()) << "unchecked: never";
  box.click();
  EXPECT_TRUE(rotator.Running());
  // The rotator runs only when both conditions hold. Leaving the page stops it without clearing
  // the box, so coming back starts it again.
  rotator.Deactivate();
  EXPECT_FALSE(rotator.Running());
  rotator.Activate();
  EXPECT_TRUE(rotator.Running());
  box.click();
  EXPECT_FALSE(rotator.Running());
  pie.setPieStartAngle(359);
  // Called by hand while the timer is stopped, so the test does not wait. One step is one degree
  // and wraps from 359 to 0. The end angle has to follow at 360 degrees from the start, or the pie
  // would no longer be a full circle.
  rotator.Tick();
  EXPECT_DOUBLE_EQ(pie.pieStartAngle(), 0);
  EXPECT_DOUBLE_EQ(pie.pieEndAngle(), 360);
  rotator.Tick();
  EXPECT_DOUBLE_EQ(pie.pieStartAngle(), 1);
}
