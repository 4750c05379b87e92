// The Dorvel three-month staff total over a real data folder: the months and their captions,
// technique sales of every shop with claims, retail approach sales, the empty groups and the
// averages, the return rates of the months DecMonthsForReturnRate earlier weighted by their
// customers, the staff who left, and the tax display.
#include "shopreports/dorvel/VesmarStaffTotal_ForDORVEL.h"

#include "platform/rtl/Cp932.h"
#include "shopreports/ShopReportFixture.h"
#include "shopreports/SheetTestText.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"

#include <QTest>

#include <QComboBox>

namespace vesmar::test {
namespace {

TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day); }

class DorvelSheet : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    ASSERT_TRUE(creator.CreateTableIfMissing(QStringLiteral("Slip_Ap.db")));
    // 1, 2 and 3 are active (in this order), 4 left and has sales all the same.
    for (const auto& [id, first] : {std::pair{1, "一"}, std::pair{2, "二"}, std::pair{3, "三"}, std::pair{4, "四"}}) {
      AddMasterStaff(id, QStringLiteral("担当"), QString::fromUtf8(first));
      if (id != 4) ActiveStaffList->AddItem(AllStaffList->FindByID(id), false);
    }
    // Technique sales: 1 only in March; 3 in every month, a claim at shop 2 in February.
    Visit(1, Day(2024, 3, 10), 500, 1, 2, 1000);
    Visit(1, Day(2024, 3, 11), 501, 4, 2, 700);
    Visit(2, Day(2024, 1, 5), 502, 3, 2, 200);
    Visit(2, Day(2024, 2, 6), 503, 3, 2, 500, true);
    Visit(1, Day(2024, 3, 7), 504, 3, 2, 301);
    Visit(1, Day(2024, 4, 1), 504, 3, 2, 9000);  // after the period
    // Retail approach: only ItemType 1 counts.
    Approach(3, 1, Day(2024, 1, 20), 300);
    Approach(3, 0, Day(2024, 2, 20), 999);
    // Return rates of staff 1 (December is March's month, November February's): fixed
    // customers 2 of 4 in December and 1 of 6 in November, a new customer who came back in
    // December. The returns are served by staff 2 as returning customers (type 2).
    for (int c = 0; c < 4; ++c) Visit(1, Day(2023, 12, 2 + c), 600 + c, 1, 3, 0);
    for (int c = 0; c < 2; ++c) Visit(1, Day(2024, 1, 20 + c), 600 + c, 2, 2, 0);
    for (int c = 0; c < 6; ++c) Visit(1, Day(2023, 11, 2 + c), 610 + c, 1, 3, 0);
    Visit(1, Day(2024, 1, 25), 610, 2, 2, 0);
    Visit(1, Day(2023, 12, 10), 620, 1, 1, 0);
    Visit(1, Day(2024, 1, 26), 620, 2, 2, 0);
    // A return after more than 90 days does not count.
    Visit(1, Day(2024, 4, 1), 603, 2, 2, 0);
  }

  void Visit(int shop, TDateTime date, int customer, int staff, int type, int techSales, bool claim = false) {
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "StaffID, CustomerTypeID, IsClaim, IsShopCustomer, TechSalesWithoutTax, ItemSalesWithoutTax) "
                        "VALUES (?, ?, 1, ?, 1, ?, ?, ?, ?, 0, ?, 0)"),
         {shop, ++FSlip, date, customer, staff, type, claim ? 1 : 0, techSales});
  }
  void Approach(int staff, int itemType, TDateTime date, int sales) {
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, StaffID, ApCount, ApSales, \"Date\") "
                        "VALUES (1, ?, ?, ?, 1, ?, ?)"),
         {++FSlip, itemType, staff, sales, date});
  }

  TFormStaffTotal_ForDorvel* Open() {
    TFormStaffTotal_ForDorvel* page = Keep(GetFormStaffTotal_ForDorvel());
    EXPECT_EQ(GetFormStaffTotal_ForDorvel(), page);
    return page;
  }
  static QString Row(const TStringGrid* g, int row) { return g->Rows(row).join(u'|'); }

  int FSlip = 0;
};

TEST_F(DorvelSheet, ThreeMonthsOfSalesWithTheirAverages) {
  SetTotalTaxType(QStringLiteral("FormStaffTotal_ForDorvel"), 1);
  TFormStaffTotal_ForDorvel* page = Open();
  EXPECT_EQ(page->TermMode, 1);
  EXPECT_EQ(page->TaxType, 2) << "with tax at first";
  EXPECT_EQ(GetTotalTaxType(QStringLiteral("FormStaffTotal_ForDorvel")), 1) << "the page's start stores nothing";
  EXPECT_TRUE(page->PanelOffice->isHidden()) << "the figures cover every shop";
  EXPECT_EQ(page->ComboShop->itemText(0), QStringLiteral("全店合計")) << "all shops first";
  page->SetTaxType(1);
  page->SetShop(ShopList->FindByID(2));  // the figures stay those of every shop
  page->SetMonth(2024, 3);
  const TStringGrid* g = page->GridData;
  ASSERT_EQ(g->ColCount(), 22);
  EXPECT_EQ(g->ColWidths(0), -1) << "the ID column is hidden";
  EXPECT_EQ(g->FixedRows(), 2);
  EXPECT_EQ(g->FixedCols(), 2);
  EXPECT_EQ(g->Rows(0).mid(0, 7).join(u'|'), QStringLiteral("ID|スタッフ名|技術売上||||商品売上"));
  EXPECT_EQ(g->Rows(1).mid(2, 4).join(u'|'), QStringLiteral("1月|2月|3月|平均"));
  EXPECT_EQ(g->Cells(18, 0), QStringLiteral("総再来率"));
  EXPECT_EQ(g->RowCount(), 5) << "the three active staff; 4 left";
  // Sales only in March: "0" for the others and a third of March; 3's claim counts.
  EXPECT_EQ(g->Rows(2).mid(0, 10).join(u'|'), QStringLiteral("1|担当 一|0|0|1,000|333||||"));
  EXPECT_EQ(g->Rows(3).mid(0, 10).join(u'|'), QStringLiteral("2|担当 二||||||||")) << "no sales: empty";
  EXPECT_EQ(g->Rows(4).mid(0, 10).join(u'|'), QStringLiteral("3|担当 三|200|500|301|334|300|0|0|100"));

  page->SetTaxType(2);
  EXPECT_EQ(g->Cells(4, 2), QStringLiteral("1,100")) << "with tax";
  EXPECT_EQ(g->Cells(5, 2), QStringLiteral("367"));

  // The export writes the grid under the page's title, the hidden ID column left out.
  const QString file = Folder.File(QStringLiteral("dorvel.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  EXPECT_EQ(Text(Dialogs.Last().Value), Text(page->Title() + QStringLiteral(".csv")));
  const QStringList lines = FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(Text(lines[2]), "\"担当 一\",0,0,\"1,100\",367,,,,,,,100.0,100.0,,16.7,50.0,30.0,,16.7,60.0,36.4");
}

TEST_F(DorvelSheet, ReturnRatesOfTheMonthsThreeMonthsEarlierWeighedByTheirCustomers) {
  TFormStaffTotal_ForDorvel* page = Open();
  page->SetTaxType(1);
  page->SetMonth(2024, 3);
  const TStringGrid* g = page->GridData;
  // 新規 (10-13), 固定 (14-17), 総 (18-21): January's months (October) empty; November 1 of 6,
  // December 2 of 4 fixed and 1 of 1 new; the averages 3 of 10 and 4 of 11.
  EXPECT_EQ(g->Rows(2).mid(10).join(u'|'),
            QStringLiteral("||100.0|100.0||16.7|50.0|30.0||16.7|60.0|36.4"));
  EXPECT_EQ(g->Rows(3).mid(10).join(u'|'), QStringLiteral("|||||||||||")) << "staff 2 had no customers";
  // One month later the columns move: March's rate becomes February's.
  page->SetMonth(2024, 4);
  EXPECT_EQ(g->Rows(1).mid(14, 4).join(u'|'), QStringLiteral("2月|3月|4月|平均"));
  EXPECT_EQ(g->Rows(2).mid(14, 4).join(u'|'), QStringLiteral("16.7|50.0||30.0"));
}

// The painter and the printout: the two heading rows, the label columns, the averages in the
// key colour but the last, the current row on screen only; an empty caption cell of the first
// row reaches 2 pixels to the left, so a group caption reads as one band.
TEST_F(DorvelSheet, CellsOnScreenAndOnPaper) {
  TFormStaffTotal_ForDorvel* page = Open();
  page->SetMonth(2024, 3);
  TStringGrid* grid = page->GridData;
  grid->SetRow(3);
  const struct {
    int Col, Row;
    const char *Screen, *Paper;
  } cells[] = {{2, 0, "FFB9B9 C", "FFB9B9 1"}, {3, 1, "FFD0D0 C", "FFD0D0 1"}, {1, 2, "80F5F9 L", "80F5F9 0"},
               {0, 2, "80F5F9 R", "80F5F9 2"}, {4, 2, "FFFFFF R", "FFFFFF 2"}, {5, 2, "BCFCDE R", "BCFCDE 2"},
               {9, 2, "BCFCDE -", "BCFCDE 2"}, {13, 2, "BCFCDE R", "BCFCDE 2"}, {17, 2, "BCFCDE R", "BCFCDE 2"},
               {21, 2, "FFFFFF R", "FFFFFF 2"}, {1, 3, "3EBBFF L", "80F5F9 0"}, {21, 3, "3EBBFF -", "FFFFFF 2"}};
  for (const auto& c : cells) {
    SCOPED_TRACE(testing::Message() << c.Col << "," << c.Row);
    EXPECT_EQ(Text(PaintedCell(grid, c.Col, c.Row)), c.Screen);
    TCellParam param;
    param.Text = grid->Cells(c.Col, c.Row);
    page->GridDataPrintCell(c.Col, c.Row, param);
    EXPECT_EQ(Text(QString::number(param.Color, 16).toUpper().rightJustified(6, u'0') + u' ' +
                   QString::number(param.HorzAlign)),
              c.Paper);
  }
  // An empty caption cell is widened to the left, a filled one is not; on paper likewise.
  for (const int col : {3, 2}) {
    QImage image(80, 18, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      grid->OnDrawCell(grid, painter, col, 0, QRect(10, 0, 60, 18), TGridDrawState{});
    }
    EXPECT_EQ(image.pixel(8, 5) == QColor(Qt::black).rgb(), col == 2) << col;
    TCellParam param;
    param.Text = grid->Cells(col, 0);
    param.Rect = QRect(10, 0, 60, 18);
    page->GridDataPrintCell(col, 0, param);
    EXPECT_EQ(param.Rect.left(), col == 3 ? 8 : 10) << col;
  }
  page->resize(900, 600);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 4).center());
  EXPECT_EQ(grid->Row(), 4);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
  EXPECT_EQ(grid->Row(), 4) << "the heading rows are no data rows";
  grid->SetTopRow(2);  // the first data row in sight
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 2).center());
  EXPECT_EQ(grid->Row(), 2) << "the first data row";
  EXPECT_FALSE(grid->DefaultDrawing()) << "the sheet paints every cell";
}

TEST_F(DorvelSheet, WithoutActiveStaffTheGridKeepsOneEmptyRow) {
  ActiveStaffList->Clear();
  TFormStaffTotal_ForDorvel* page = Open();
  page->SetMonth(2024, 3);
  EXPECT_EQ(page->GridData->RowCount(), 3);
  EXPECT_EQ(Text(page->GridData->Rows(2).join(QString())), "");
}

TEST_F(DorvelSheet, ThePrintedPageHasTheSheetsColoursAndNoSelection) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  TFormStaffTotal_ForDorvel* page = Open();
  page->SetMonth(2024, 3);
  page->GridData->SetRow(3);
  const TPrintedSheet printed = PrintSheet(page, Dialogs, Folder.File(QStringLiteral("dorvel.pdf")),
                                           {0xFFB9B9, 0xFFD0D0, 0xBCFCDE, 0x80F5F9, 0x3EBBFF});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("2024年3月")) && printed.Text.contains(QStringLiteral("固定再来率")))
      << Text(printed.Text);
  EXPECT_GT(printed.Pixels.at(0xFFB9B9), 0) << "the group captions";
  EXPECT_GT(printed.Pixels.at(0xFFD0D0), 0) << "the month captions";
  EXPECT_GT(printed.Pixels.at(0xBCFCDE), 0) << "the averages";
  EXPECT_GT(printed.Pixels.at(0x80F5F9), 0) << "the names";
  EXPECT_EQ(printed.Pixels.at(0x3EBBFF), 0) << "no selection on paper";
}

}  // namespace
}  // namespace vesmar::test
