// The Pelmora work-sales sheet over a real data folder: category sales shared by work points,
// categories nobody shares (no work line, or points adding up to 0) going to the main staff
// member, one work twice on a slip, the master's points and their drop-out, free and
// nominated sales, lent and unknown staff, the total row and the tax display.
#include "shopreports/pelmora/VesmarAnalyzeForPelmoraDm.h"
#include "shopreports/pelmora/VesmarAnalyzeForPelmoraWorkFm.h"

#include "shopreports/ShopReportFixture.h"
#include "shopreports/SheetTestText.h"
#include "master/works/FormWorkList.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/printing/CellPaint.h"

#include <QTest>

namespace vesmar::test {
namespace {

TDateTime Day(int month, int day) { return EncodeDate(2024, month, day); }

class PelmoraSheet : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_T.db", "Slip_W.db", "Work.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    // 1, 2 and 3 of shop 1, 7 of shop 2.
    for (const auto& [id, shop] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 1}, std::pair{7, 2}}) {
      AddMasterStaff(id, QStringLiteral("担当"), QString::number(id));
      AllStaffList->FindByID(id)->SetShop(ShopList->FindByID(shop));
    }
    const TDateTime d = Day(3, 5);
    // Slip 1, category 10: 3,000 shared 2 : 1 by 1 and 2.
    Tech(1, 1, 10, 1, 2000, d);
    Tech(1, 1, 10, 2, 1000, d);
    Work(1, 1, 100, 10, 1, 2, d);
    Work(1, 1, 101, 10, 2, 1, d);
    // Slip 2, category 20: no work line; the smallest StaffID (2) takes it.
    Tech(1, 2, 20, 3, 500, d);
    Tech(1, 2, 20, 2, 700, d);
    // Slip 3, category 10: work of no points; the main staff member 1 takes it.
    Tech(1, 3, 10, 1, 900, d);
    Work(1, 3, 102, 10, 2, 0, d);
    // Slip 4: one work twice, by 1 and by 2.
    Tech(1, 4, 10, 1, 600, d);
    Work(1, 4, 100, 10, 1, 1, d);
    Work(1, 4, 100, 10, 2, 1, d);
    // Slip 5: work of a category without technique drops out; slip 6 at shop 2; slip 7 later.
    Work(1, 5, 103, 30, 3, 1, d);
    Tech(2, 6, 10, 7, 5000, d);
    Tech(1, 7, 10, 1, 8888, Day(4, 1));
    // Visits: free 5,000 by 1, 4,000 by 1 naming 2, free 800 by 7 (lent from shop 2), 100 by
    // 99 whom the staff list does not know.
    Visit(1, 1, 0, 5000, d);
    Visit(1, 1, 2, 4000, d);
    Visit(1, 7, 0, 800, d);
    Visit(1, 99, 0, 100, d);
    Visit(2, 7, 0, 700, d);
  }
  void Tech(int shop, int slip, int category, int staff, int sales, TDateTime date) {
    Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, CategoryID, StaffID, SalesWithoutTax, \"Date\") "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
         {shop, slip, ++FLine, category, staff, sales, date});
  }
  void Work(int shop, int slip, int work, int category, int staff, int point, TDateTime date) {
    Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, CategoryID, StaffID, Point, Price, \"Date\") "
                        "VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
         {shop, slip, work, category, staff, point, date});
  }
  void Visit(int shop, int staff, int named, int sales, TDateTime date) {
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, StaffID, "
                        "NamedStaffID, TechSalesWithoutTax, IsClaim, IsShopCustomer) VALUES (?, ?, 1, ?, 1, 1, ?, ?, ?, 0, 0)"),
         {shop, ++FLine, date, staff, named ? QVariant(named) : QVariant(), sales});
  }
  TFormAnalyzeForPelmoraWork* Open() {
    TFormAnalyzeForPelmoraWork* page = Keep(GetFormAnalyzeForPelmoraWork());
    page->SetTaxType(1);
    page->SetShop(ShopList->FindByID(1));
    page->SetTerm(Day(3, 1), Day(3, 31));
    return page;
  }
  static QStringList Rows(const TStringGrid* grid) {
    QStringList rows;
    for (int r = 0; r < grid->RowCount(); ++r) rows << grid->Rows(r).join(u'|');
    return rows;
  }
  // StaffID|WorkID|StaffSales of the shares, in slip and work order.
  QStringList Shares() {
    QStringList rows;
    for (const auto& r : Db().SelectRows(QStringLiteral("SELECT SlipID, StaffID, WorkID, StaffSales FROM "
                                                        "temp.\"~Slip_StaffWorkSales_Pm\" ORDER BY SlipID, WorkID, StaffID")))
      rows << QStringLiteral("%1:%2|%3|%4").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(r[3].toDouble());
    return rows;
  }
  int FLine = 0;
};

TEST_F(PelmoraSheet, WorkSalesFreeAndNominatedPerStaffMember) {
  TFormAnalyzeForPelmoraWork* page = Open();
  EXPECT_EQ(page->PrintOrientation, 0) << "portrait";
  EXPECT_FALSE(page->ButtonWorkList->isVisibleTo(page)) << "points from the slips";
  const QStringList csv = ExportedLines(page, Dialogs, Folder.File(QStringLiteral("pelmora.csv")));
  ASSERT_EQ(csv.size(), 6);
  EXPECT_EQ(Text(csv[5]), ",合計,\"5,700\",\"5,800\",\"4,000\"");
  EXPECT_EQ(Lines(Rows(page->GridData)),
            Lines({QStringLiteral("ID|名前|作業売上|フリー売上|指名売上"), QStringLiteral("1|担当 1|3,200|5,000|"),
                   QStringLiteral("2|担当 2|2,500||4,000"), QStringLiteral("3|担当 3|||"),
                   QStringLiteral("7|担当 7||800|"), QStringLiteral("|合計|5,700|5,800|4,000")}));
  EXPECT_EQ(Lines(Shares()), Lines({QStringLiteral("1:1|100|2000"), QStringLiteral("1:2|101|1000"),
                                    QStringLiteral("2:2|30020|1200"), QStringLiteral("3:1|30010|900"),
                                    QStringLiteral("4:1|100|300"), QStringLiteral("4:2|100|300")}));
  // The shares keep their index by slip and work, not a unique one: slip 4 has work 100 twice.
  EXPECT_EQ(Text(Db().SelectValue(QStringLiteral("SELECT sql FROM temp.sqlite_master WHERE type = 'index' "
                                                 "AND tbl_name = '~Slip_StaffWorkSales_Pm'"))
                     .toString()
                     .section(u'(', 1)),
            "\"ShopID\",\"SlipID\",\"WorkID\")");

  page->SetTaxType(2);
  EXPECT_EQ(Text(page->GridData->Rows(1).join(u'|')), Text(QStringLiteral("1|担当 1|3,520|5,500|")));
  // Every shop: shop 2's slip goes whole to 7, its visit joins 7's free sales.
  page->SetTaxType(1);
  page->SetShop(nullptr);
  EXPECT_EQ(Text(page->GridData->Rows(4).join(u'|')), Text(QStringLiteral("7|担当 7|5,000|1,500|")));
}

TEST_F(PelmoraSheet, NoDataGivesTheStaffRowsAndATotalOfZero) {
  TFormAnalyzeForPelmoraWork* page = Open();
  page->SetTerm(Day(5, 1), Day(5, 31));
  EXPECT_EQ(Lines(Rows(page->GridData)),
            Lines({QStringLiteral("ID|名前|作業売上|フリー売上|指名売上"), QStringLiteral("1|担当 1|||"),
                   QStringLiteral("2|担当 2|||"), QStringLiteral("3|担当 3|||"), QStringLiteral("|合計|0|0|0")}));
}

// A shop without staff after all shops: no staff row is left of the earlier load, so a member
// lent to that shop gets his own row.
TEST_F(PelmoraSheet, AShopWithoutStaffAfterAllShops) {
  Visit(3, 1, 0, 900, Day(3, 9));
  TFormAnalyzeForPelmoraWork* page = Open();
  page->SetShop(nullptr);
  page->SetShop(ShopList->FindByID(3));
  EXPECT_EQ(Lines(Rows(page->GridData)),
            Lines({QStringLiteral("ID|名前|作業売上|フリー売上|指名売上"), QStringLiteral("||||"),
                   QStringLiteral("1|担当 1||900|"), QStringLiteral("|合計|0|900|0")}));
}

// With the master's points the line's own points do not count; the totals group by the
// master's category, and a line whose master category differs from its own takes no share
// (here 101 of slip 1: 100 takes the whole category, not 3/3 of it with 101 taking 1/3 more);
// slip 3's only line is of another master category, so its category goes to the main staff.
TEST_F(PelmoraSheet, PointsFromTheWorkMaster) {
  Environment->Original_7.WorkPointFromMaster = true;
  Exec(QStringLiteral("INSERT INTO Work (WorkID, CategoryID, Point) VALUES (100, 10, 3), (101, 10, 1), (102, 12, 2), "
                      "(103, 30, 1)"));
  Exec(QStringLiteral("UPDATE Work SET CategoryID = 11 WHERE WorkID = 101"));
  GetDModuleAnalyzeForPelmora()->BuildWorkSales(1, 1, Day(3, 1), Day(3, 31));
  EXPECT_EQ(Lines(Shares()), Lines({QStringLiteral("1:1|100|3000"), QStringLiteral("2:2|30020|1200"),
                                    QStringLiteral("3:1|30010|900"), QStringLiteral("4:1|100|300"),
                                    QStringLiteral("4:2|100|300")}));
  TFormAnalyzeForPelmoraWork* page = Open();
  EXPECT_TRUE(page->ButtonWorkList->isVisibleTo(page));
  Environment->Original_7.WorkPointFromMaster = false;
}

// "再集計" builds again from what the slips hold now; "作業項目" opens the work-items page with
// this sheet to go back to.
TEST_F(PelmoraSheet, ReloadAndTheWorkItems) {
  Environment->Original_7.WorkPointFromMaster = true;
  TFormAnalyzeForPelmoraWork* page = Open();
  Environment->Original_7.WorkPointFromMaster = false;
  Visit(1, 3, 0, 600, Day(3, 9));
  EXPECT_EQ(page->GridData->Cells(3, 3), QString());
  page->ButtonReload->Click();
  EXPECT_EQ(page->GridData->Cells(3, 3), QStringLiteral("600"));
  Keep(GetFormWorkList());
  page->ButtonWorkList->Click();
  EXPECT_EQ(ActivePage(), GetFormWorkList());
  EXPECT_EQ(GetFormWorkList()->BackPage(), page);
}

// The painter and the printout: heading row, the ID and name columns, the figures, the
// current row (never on paper); a click on a data row makes it current, one on the heading
// row does not.
TEST_F(PelmoraSheet, CellsOnScreenAndOnPaper) {
  TFormAnalyzeForPelmoraWork* page = Open();
  EXPECT_EQ(page->Caption(), QStringLiteral("作業売上集計表"));
  EXPECT_EQ(page->GridData->FixedRows(), 1);
  EXPECT_EQ(page->GridData->FixedCols(), 2);
  page->GridData->SetRow(1);
  const struct {
    int Col, Row;
    const char *Screen, *Paper;
  } cells[] = {{0, 0, "FFB9B9 C", "FFB9B9 1"}, {2, 0, "FFB9B9 C", "FFB9B9 1"}, {0, 2, "BCFCDE R", "BCFCDE 2"},
               {1, 2, "80F5F9 L", "80F5F9 0"}, {2, 2, "FFFFFF R", "FFFFFF 2"}, {1, 1, "3EBBFF L", "80F5F9 0"},
               {3, 1, "3EBBFF R", "FFFFFF 2"}};
  for (const auto& c : cells) {
    SCOPED_TRACE(testing::Message() << c.Col << "," << c.Row);
    EXPECT_EQ(Text(PaintedCell(page->GridData, c.Col, c.Row)), c.Screen);
    TCellParam param;
    page->GetPrintCellParam(c.Col, c.Row, param);
    EXPECT_EQ(Text(QString::number(param.Color, 16).toUpper().rightJustified(6, u'0') + u' ' +
                   QString::number(param.HorzAlign)),
              c.Paper);
  }
  page->resize(900, 600);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  TStringGrid* grid = page->GridData;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 3).center());
  EXPECT_EQ(grid->Row(), 3);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 0).center());
  EXPECT_EQ(grid->Row(), 3) << "the heading row is no data row";
}

TEST_F(PelmoraSheet, ThePrintedPageHasTheSheetsColoursAndNoSelection) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  TFormAnalyzeForPelmoraWork* page = Open();
  page->GridData->SetRow(2);
  const TPrintedSheet printed =
      PrintSheet(page, Dialogs, Folder.File(QStringLiteral("pelmora.pdf")), {0xFFB9B9, 0xBCFCDE, 0x80F5F9, 0x3EBBFF});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("2024年3月31日の店1")) && printed.Text.contains(QStringLiteral("合計")))
      << Text(printed.Text);
  EXPECT_GT(printed.Pixels.at(0xFFB9B9), 0) << "the heading row";
  EXPECT_GT(printed.Pixels.at(0xBCFCDE), 0) << "the ID column";
  EXPECT_GT(printed.Pixels.at(0x80F5F9), 0) << "the name column";
  EXPECT_EQ(printed.Pixels.at(0x3EBBFF), 0) << "no selection on paper";
}

}  // namespace
}  // namespace vesmar::test
