// The Grenna monthly shop result table over a real data folder: January to May 2024 of two
// shops with nominations, technique lines of the four category groups, customer types and
// return rates; a month without slips, the missing nomination, category and customer-type
// rows, category settings with entries that are no number, an unknown return cycle, the tax
// display, all shops, a range across a new year, a one-month and an inverted range; the
// band colours on screen and on paper.
#include "shopreports/grenna/VesmarAnalyzeForGrennaDm.h"
#include "shopreports/grenna/VesmarAnalyzeForGrennaFm.h"

#include "shopreports/MonthSheetFixture.h"
#include "shopreports/MonthTableSupport.h"
#include "ui/printing/CellPaint.h"

#include <QCoreApplication>
#include <QTest>

namespace vesmar::test {
namespace {

TDateTime GDay(int year, int month, int day) { return EncodeDate(year, month, day); }

// Shop 1 in January 2024: slip 1 a new customer (101) nominated, with a perm line (4) and a
// treatment line (7); slip 2 a returning customer (102) with two colour lines (2 and 3); slip
// 3 a new customer (103) with a straight-perm line (6) and goods; slip 4 a claim; slip 5 the
// shop customer. 101 comes back on 15 February (36 days), 102 on 25 April (105 days); 106, a
// fixed customer, comes in May. Nothing in March. Shop 2: one new customer in January. Return
// cycle 4: 60 days.
class GrennaSheet : public MonthSheetFixture {
 protected:
  void SetUp() override {
    MonthSheetFixture::SetUp();
    for (int c = 101; c <= 106; ++c) AddCustomer(1, c);
    AddCustomer(2, 201);
    Exec(QStringLiteral("INSERT INTO Cycle (CycleID, Caption, Status, MinDays, MaxDays) VALUES (4, '2ヶ月', 0, 0, 60)"));
    AddSlip({1, 1, GDay(2024, 1, 10), 101, 1, 20000});
    AddSlip({1, 2, GDay(2024, 1, 11), 102, 2, 10000});
    AddSlip({1, 3, GDay(2024, 1, 12), 103, 1, 30000, 5000});
    AddSlip({1, 4, GDay(2024, 1, 13), 104, 2, 9999, 0, 1, true});
    AddSlip({1, 5, GDay(2024, 1, 14), 105, 2, 1000, 0, 1, false, true});
    AddSlip({1, 6, GDay(2024, 2, 15), 101, 2, 5000});
    AddSlip({1, 8, GDay(2024, 4, 25), 102, 2, 5000});
    AddSlip({1, 7, GDay(2024, 5, 5), 106, 3, 4000});
    AddSlip({2, 1, GDay(2024, 1, 10), 201, 1, 40000});
    Exec(QStringLiteral("UPDATE Slip_R SET NamedStaffID = 2 WHERE ShopID = 1 AND SlipID = 1"));
    AddTechLine(1, 1, 1, GDay(2024, 1, 10), 4, 8000);
    AddTechLine(1, 1, 2, GDay(2024, 1, 10), 7, 2000);
    AddTechLine(1, 2, 1, GDay(2024, 1, 11), 2, 6000);
    AddTechLine(1, 2, 2, GDay(2024, 1, 11), 3, 4000);
    AddTechLine(1, 3, 1, GDay(2024, 1, 12), 6, 3000);
  }
  TFormAnalyzeForGrenna* Open(TShop* shop, uint8_t tax, TDateTime first, TDateTime last) {
    TFormAnalyzeForGrenna* page = Keep(GetFormAnalyzeForGrenna());
    page->SetShop(shop);
    page->SetTaxType(tax);
    page->SetTransitionTerm(first, last);
    return page;
  }
  static QStringList Column(const TStringGrid* g, int col) {
    QStringList cells;
    for (int row = 1; row < g->RowCount(); ++row) cells << g->Cells(col, row);
    return cells;
  }
};

TEST_F(GrennaSheet, FiveMonthsOfOneShop) {
  // Entries that are no whole number are dropped from the category lists.
  Environment->Original_12.Category_Perm = QStringLiteral("4, x,5");
  Environment->Original_12.Category_Treatment = QStringLiteral("7,1) OR (1=1");
  TFormAnalyzeForGrenna* page = Open(ShopList->FindByID(1), 1, GDay(2024, 1, 1), GDay(2024, 5, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Text(page->Title()), "店舗成績 2024年1月～2024年5月の店1[税別]");
  ASSERT_EQ(g->ColCount(), 6);
  ASSERT_EQ(g->RowCount(), 36);
  EXPECT_EQ(Text(g->Cells(0, 0)), "2024年");
  EXPECT_EQ(Lines(RowCells(g, 0)), Lines({"1月", "2月", "3月", "4月", "5月"}));
  EXPECT_EQ(g->ColWidths(0), 100);
  EXPECT_EQ(g->ColWidths(1), 72);

  // Row captions and January, row by row.
  EXPECT_EQ(Lines(Column(g, 0)),
            Lines({"技術売上", "店販売上", "客数", "客単価", "指名売上", "指名数", "指名客単価", "P売上", "客数",
                   "客単価", "ストP売上", "客数", "客単価", "K売上", "客数", "客単価", "T売上", "客数", "客単価",
                   "新規再来率", "新規客数", "新規客売上", "客単価", "再来固定率", "再来客数", "再来客売上", "客単価",
                   "固定再来率", "固定客数", "固定客売上", "客単価", "総再来率", "総客数", "総客売上", "客単価"}));
  EXPECT_EQ(Lines(Column(g, 1)),
            Lines({"61,000", "5,000", "4", "15,250", "20,000", "1", "20,000", "8,000", "1", "8,000", "3,000", "1",
                   "3,000", "10,000", "1", "10,000", "2,000", "1", "2,000", "-", "2", "50,000", "25,000", "-", "2",
                   "11,000", "5,500", "-", "", "", "", "-", "4", "61,000", "15,250"}));
  // February: no nomination ("0", "0", "-"), no category (empty, empty, "-"), no new
  // customer (all empty).
  EXPECT_EQ(Lines(Column(g, 2).mid(0, 22)),
            Lines({"5,000", "0", "1", "5,000", "0", "0", "-", "", "", "-", "", "", "-", "", "", "-", "", "", "-", "-",
                   "", ""}));
  // March has no slip: its heading only, the return rates included.
  EXPECT_EQ(Column(g, 3).join(QString()), QString());
  // May shows January's return rates: 101 back within 60 days, 103 not; 102 after 105 days;
  // no fixed customer; the shop customer is no visit.
  EXPECT_EQ(Text(g->Cells(5, 20)), "50.0%");
  EXPECT_EQ(Text(g->Cells(5, 24)), "0.0%");
  EXPECT_EQ(Text(g->Cells(5, 28)), "-");
  EXPECT_EQ(Text(g->Cells(5, 32)), "33.3%");
  EXPECT_EQ(Text(g->Cells(5, 29)), "1");
  // The totals at the foot repeat the rows at the head.
  for (int c = 1; c < g->ColCount(); ++c)
    for (const auto& [top, foot] : {std::pair{1, 34}, std::pair{3, 33}, std::pair{4, 35}})
      EXPECT_EQ(Text(g->Cells(c, top)), Text(g->Cells(c, foot))) << "column " << c << " row " << top;

  // A cycle the master does not hold: no return counts.
  Environment->Umbrio.ReturnCycleID = 99;
  page->RefreshPage();
  EXPECT_EQ(Lines({g->Cells(5, 20), g->Cells(5, 24), g->Cells(5, 28), g->Cells(5, 32)}),
            Lines({"0.0%", "0.0%", "-", "0.0%"}));

  // With tax the amounts rise by the month's 10 %; the counts stay.
  page->SetTaxType(2);
  EXPECT_EQ(Text(page->Title()), "店舗成績 2024年1月～2024年5月の店1[税込]");
  EXPECT_EQ(Lines({g->Cells(1, 1), g->Cells(1, 3), g->Cells(1, 4), g->Cells(1, 5), g->Cells(1, 8)}),
            Lines({"67,100", "4", "16,775", "22,000", "8,800"}));
}

TEST_F(GrennaSheet, AllShopsAndTheShapesOfTheRange) {
  TFormAnalyzeForGrenna* page = Open(nullptr, 1, GDay(2023, 12, 1), GDay(2024, 1, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Text(page->Title()), "店舗成績 2023年12月～2024年1月の全店合計[税別]");
  // Across a new year the year of the first month only.
  EXPECT_EQ(Text(g->Cells(0, 0)), "2023年");
  EXPECT_EQ(Lines(RowCells(g, 0)), Lines({"12月", "1月"}));
  EXPECT_EQ(Text(g->Cells(2, 1)), "101,000");
  EXPECT_EQ(Text(g->Cells(2, 21)), "3");

  // New slips show when the range is set again, not on a reload.
  AddSlip({2, 2, GDay(2024, 1, 20), 201, 2, 7000});
  page->RefreshPage();
  EXPECT_EQ(Text(g->Cells(2, 1)), "101,000");
  page->SetTransitionTerm(GDay(2023, 12, 1), GDay(2024, 1, 1));
  EXPECT_EQ(Text(g->Cells(2, 1)), "108,000");

  page->SetTransitionTerm(GDay(2024, 1, 1), GDay(2024, 1, 1));
  EXPECT_EQ(g->ColCount(), 2);
  EXPECT_EQ(Text(g->Cells(1, 0)), "1月");

  // An inverted range: the captions alone, the columns kept, no year.
  page->SetTransitionTerm(GDay(2024, 1, 1), GDay(2024, 3, 1));
  page->SetTransitionTerm(GDay(2024, 3, 1), GDay(2024, 1, 1));
  ASSERT_EQ(g->ColCount(), 4);
  EXPECT_EQ(Text(g->Cells(0, 0)), "");
  EXPECT_EQ(Text(g->Cells(0, 35)), "客単価");
  for (int c = 1; c < g->ColCount(); ++c) EXPECT_EQ(Column(g, c).join(QString()) + g->Cells(c, 0), QString()) << c;
}

// June 2024: a technique slip nominated by staff 1 and a goods-only slip; July: goods alone,
// so no customer, no price per customer and no nomination.
TEST_F(GrennaSheet, GoodsAloneAndTheFirstStaffNominated) {
  AddSlip({1, 40, GDay(2024, 6, 3), 106, 3, 8000});
  AddSlip({1, 41, GDay(2024, 6, 4), 105, 2, 0, 3000, 0});
  AddSlip({1, 42, GDay(2024, 7, 8), 104, 2, 0, 2000, 0});
  Exec(QStringLiteral("UPDATE Slip_R SET NamedStaffID = 1 WHERE ShopID = 1 AND SlipID IN (40, 41)"));
  TFormAnalyzeForGrenna* page = Open(ShopList->FindByID(1), 1, GDay(2024, 6, 1), GDay(2024, 7, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Lines(Column(g, 1).mid(0, 7)), Lines({"8,000", "3,000", "1", "8,000", "8,000", "1", "8,000"}));
  EXPECT_EQ(Lines(Column(g, 2).mid(0, 7)), Lines({"0", "2,000", "0", "-", "0", "0", "-"}));
}

// The CSV file holds the sheet; a file that cannot be written says so once.
TEST_F(GrennaSheet, TheCsvFile) {
  TFormAnalyzeForGrenna* page = Open(ShopList->FindByID(1), 1, GDay(2024, 1, 1), GDay(2024, 2, 1));
  const QString file = Folder.File(QStringLiteral("grenna.csv"));
  page->ExportCSV(file);
  const QStringList lines = FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 36);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("技術売上,\"61,000\",\"5,000\""))) << Text(lines[1]);
  EXPECT_EQ(Dialogs.Log().size(), 0);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ExportCSV(Folder.File(QStringLiteral("missing/grenna.csv")));
  ASSERT_EQ(Dialogs.Log().size(), 1);
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("CSVファイルを書き込めませんでした。"))) << Text(Dialogs.Last().Text);
}

// The slip work table's flags, one row per slip that is no claim (an empty claim flag is
// none); the line table keeps every line of the range, claims too.
TEST_F(GrennaSheet, TheWorkTables) {
  AddSlip({1, 30, GDay(2024, 1, 31), 106, 3, 1000, 0, 0, false, false, 1, 0, {1, 2, 12}});
  Exec(QStringLiteral("UPDATE Slip_R SET IsClaim = NULL WHERE SlipID = 30"));
  AddTechLine(1, 4, 1, GDay(2024, 1, 13), 9);
  GetDModuleGrenna()->MakePreTables(GDay(2024, 1, 20), GDay(2024, 1, 5));
  const auto rows = Db().SelectRows(
      QStringLiteral("SELECT SlipID, Y, M, Tech, New, Ret, Fix, NotShopCustomer, LC_01, LC_02, LC_11, LC_12, NamedCnt "
                     "FROM temp.\"~GrennaPre_1\" WHERE ShopID = 1 ORDER BY SlipID"));
  const std::vector<std::vector<int>> expected{
      {1, 2024, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1}, {2, 2024, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0},
      {3, 2024, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0}, {5, 2024, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {30, 2024, 1, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0}};
  ASSERT_EQ(rows.size(), expected.size()) << "the claim is left out";
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t i = 0; i < expected[r].size(); ++i) EXPECT_EQ(rows[r][i].toInt(), expected[r][i]) << r << "," << i;
  EXPECT_EQ(Db().SelectRows(QStringLiteral("SELECT COUNT(*) FROM temp.\"~GrennaPre_2\"")).at(0).at(0).toInt(), 6);
  EXPECT_EQ(Text(WorkTableFields(Db(), "~GrennaPre_1")),
            "ShopID,SlipID,Date,Y,M,Tech,TechSalesWithoutTax,ItemSalesWithoutTax,Tax,TotalSalesWithoutTax,New,Ret,Fix,NotShopCustomer,LC_01,LC_02,LC_03,LC_04,LC_05,LC_06,LC_07,LC_08,LC_09,LC_10,LC_11,LC_12,CustomerTypeID,StaffID,NamedStaffID,NamedCnt");
  EXPECT_EQ(Text(WorkTableFields(Db(), "~GrennaPre_2")),
            "ShopID,SlipID,No,Date,Y,M,LargeCategoryID,CategoryID,VisitTypeID,TechID,Price,Off,SalesWithoutTax,Tax,SalesWithTax,StaffID");
}

// The band rows on screen and on paper; a click on a caption selects its row.
TEST_F(GrennaSheet, TheBandsOnScreenAndOnPaper) {
  TFormAnalyzeForGrenna* page = Open(ShopList->FindByID(1), 1, GDay(2024, 1, 1), GDay(2024, 2, 1));
  TStringGrid* g = page->GridData;
  const struct {
    int Col, Row;
    const char* Painted;
    TColor Printed;
  } cells[] = {{0, 0, "FF9A9A C", 0xFF9A9A}, {1, 0, "FF9A9A C", 0xFF9A9A}, {0, 4, "BCFCDE L", 0xBCFCDE},
               {1, 4, "FFFFFF R", clWhite},  {0, 5, "80F5F9 L", 0x80F5F9},  {1, 7, "AFFAFA R", 0xAFFAFA},
               {1, 8, "FFFFFF R", clWhite},  {0, 10, "BCFCDE L", 0xBCFCDE}, {1, 11, "AFFAFA R", 0xAFFAFA},
               {1, 13, "AFFAFA R", 0xAFFAFA}, {1, 14, "FFFFFF R", clWhite},  {1, 16, "FFFFFF R", clWhite},
               {1, 17, "AFFAFA R", 0xAFFAFA}, {1, 19, "AFFAFA R", 0xAFFAFA}, {1, 20, "FFFFFF R", clWhite},
               {1, 23, "FFFFFF R", clWhite}, {1, 24, "AFFAFA R", 0xAFFAFA}, {0, 27, "80F5F9 L", 0x80F5F9},
               {1, 31, "FFFFFF -", clWhite}, {1, 32, "AFFAFA R", 0xAFFAFA}, {0, 35, "80F5F9 L", 0x80F5F9}};
  g->SetRow(1);
  for (const auto& c : cells) {
    EXPECT_EQ(Text(PaintedCell(g, c.Col, c.Row)), c.Painted) << c.Col << "," << c.Row;
    TCellParam param;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    TFormAnalyzeForGrenna::GetPrintCellParam(g, canvas, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Printed) << c.Col << "," << c.Row;
    EXPECT_EQ(param.HorzAlign, c.Row == 0 ? 1 : c.Col == 0 ? 0 : 2) << c.Col << "," << c.Row;
  }

  page->resize(1000, 700);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(0, 6).center());
  EXPECT_EQ(g->Row(), 6);
  for (int col : {0, 1}) EXPECT_EQ(Text(PaintedCell(g, col, 6)).substr(0, 6), "3EBBFF") << col;
  EXPECT_EQ(Text(PaintedCell(g, 1, 0)), "FF9A9A C") << "the heading row keeps its colour";
  // Moving the selection with the keyboard repaints the whole grid, so the row left behind
  // loses its colour.
  TPaintRecorder recorder;
  g->viewport()->installEventFilter(&recorder);
  QCoreApplication::processEvents();
  recorder.Painted = QRegion();
  g->setFocus();
  QTest::keyClick(g->viewport(), Qt::Key_Down);
  QCoreApplication::processEvents();
  g->viewport()->removeEventFilter(&recorder);
  EXPECT_EQ(g->Row(), 7);
  EXPECT_TRUE(recorder.Painted.contains(g->CellRect(2, 20).center())) << "the whole grid repainted";

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  const TPrintedSheet printed = PrintTransitionSheet(page, Dialogs, Folder.File(QStringLiteral("grenna.pdf")),
                                                     {0xFF9A9A, 0xBCFCDE, 0x80F5F9, 0xAFFAFA, 0x3EBBFF});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("2024年2月の店1[税別]")) && printed.Text.contains(QStringLiteral("ストP売上")) &&
              printed.Text.contains(QStringLiteral("61,000")))
      << Text(printed.Text);
  for (const TColor c : {0xFF9A9A, 0xBCFCDE, 0x80F5F9, 0xAFFAFA})
    EXPECT_GT(printed.Pixels.at(c), 0) << QString::number(c, 16).toStdString();
  EXPECT_EQ(printed.Pixels.at(0x3EBBFF), 0) << "no current row on paper";
}

}  // namespace
}  // namespace vesmar::test
