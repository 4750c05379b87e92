// The Ostavia visit-count band sheet over a real data folder: what falls into which band at
// the period's end, new and introduced customers, free visits and the anonymous customer, the
// rows of a shop, the rates of the third tab in single precision, the band table.
#include "shopreports/ostavia/VesmarAnalyzeForOstaviaDm.h"
#include "shopreports/ostavia/VesmarAnalyzeForOstaviaFm.h"

#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/ChainSheetFixture.h"
#include "ui/controls/StringGrid.h"

#include <QImage>
#include <QPainter>
#include <QTabBar>
#include <QTest>

namespace vesmar::test {
namespace ostavia {

TDateTime Day(int month, int day) { return EncodeDate(2024, month, day); }

class OstaviaSheet : public ChainSheetFixture {
 protected:
  void SetUp() override {
    ChainSheetFixture::SetUp();
    AddStaff(1, 1, QStringLiteral("担当"), QStringLiteral("一"));
    AddStaff(2, 1, QStringLiteral("担当"), QStringLiteral("二"));
    AddStaff(3, 2, QStringLiteral("担当"), QStringLiteral("三"));
    AddStaff(4, 1, QStringLiteral("担当"), QStringLiteral("四"));
    int slip = 1;
    const auto visit = [&](int shop, TDateTime date, int customer, int staff, QVariant named, QVariant last,
                           int tech, int item = 0, bool claim = false) {
      TSlip s;
      s.Shop = shop, s.Slip = slip++, s.Date = date, s.Customer = customer, s.Staff = staff, s.Named = named;
      s.LastStaff = last, s.Tech = tech, s.Item = item, s.Claim = claim, s.ShopCustomer = customer == 0;
      AddSlip(s);
    };
    const QVariant none;
    // 100: three slips up to the end, two of them in March with the same staff member asked for.
    visit(1, Day(1, 10), 100, 1, none, none, 1000);
    visit(1, Day(3, 5), 100, 1, 1, 1, 5000);
    visit(1, Day(3, 20), 100, 1, 1, 1, 6000);
    visit(1, Day(3, 14), 100, 1, none, 1, 9000, 0, true);  // a claim: no line, no count
    visit(1, Day(4, 5), 100, 1, 1, 1, 4000);               // after the period
    // 101: a first visit, asked for staff 2.
    visit(1, Day(3, 6), 101, 2, 2, none, 4000);
    // 102: the second visit, with another staff member than the first: free.
    visit(1, Day(2, 1), 102, 1, none, none, 1000);
    visit(1, Day(3, 7), 102, 2, 2, 1, 3000);
    // The anonymous customer: free, and asked for the one who served last time: no band.
    visit(1, Day(3, 8), 0, 2, none, none, 2000);
    visit(1, Day(3, 9), 0, 2, 2, 2, 1000);
    // 103 introduced, a first visit; 104 introduced, a first visit with retail only.
    visit(1, Day(3, 10), 103, 1, none, none, 8000);
    visit(1, Day(3, 11), 104, 4, none, none, 0, 3000);
    AddCustomer(1, 103, QStringLiteral("紹介"), QVariant(), 1);
    AddCustomer(1, 104, QStringLiteral("紹介"), QVariant(), 2);
    AddCustomer(1, 101, QStringLiteral("普通"));
    // 105: the second visit with the same staff member: band 2.
    visit(1, Day(2, 2), 105, 2, none, none, 1000);
    visit(1, Day(3, 12), 105, 2, 2, 2, 10000);
    // Staff 1 at shop 2: a first visit there.
    visit(2, Day(3, 13), 200, 1, none, none, 7000);
    AddApproach(1, 2, 0, 1, 1, 1, 1, 500, Day(3, 5));
    AddApproach(1, 2, 1, 1, 1, 1, 2, 1200, Day(3, 5));
    AddApproach(1, 2, 1, 1, 1, 1, 1, 800, Day(4, 5));  // after the period
  }

  TFormAnalyzeForOstavia* Open(int shop) {
    TFormAnalyzeForOstavia* page = Keep(GetFormAnalyzeForOstavia());
    page->SetShop(shop ? ShopList->FindByID(shop) : nullptr);
    page->SetTerm(Day(3, 1), Day(3, 31));
    return page;
  }
  static QStringList Row(const TStringGrid* grid, int row) { return grid->Rows(row); }
  static QStringList Names(const TStringGrid* grid) {
    QStringList names;
    for (int r = 1; r < grid->RowCount(); ++r) names << grid->Cells(0, r);
    return names;
  }
};

TEST_F(OstaviaSheet, SalesAndCountsByBand) {
  TFormAnalyzeForOstavia* page = Open(1);
  TStringGrid* grid = page->GridData;
  EXPECT_EQ(grid->Rows(0), (QStringList{"スタッフ名", "技術", "店販", "新規客", "2回目", "3回目", "4回目", "5回～",
                                        "紹介客", "フリー", "技術AP", "店販AP"}));
  EXPECT_EQ(Names(grid), (QStringList{"担当 一", "担当 二", "担当 四"}));
  // Staff 1: band 3 holds both March visits of 100 (three slips at the end); 103 is
  // introduced; the first visit at shop 2 is new although shop 1 is shown.
  EXPECT_EQ(Row(grid, 1), (QStringList{"担当 一", "26,000", "", "7,000", "", "11,000", "", "", "8,000", "", "500", "1,200"}));
  // Staff 2: 101 new though asked for; 105 in band 2; 102 (another staff member last time) and
  // the anonymous customer free; the anonymous customer asking for the last one in no band.
  EXPECT_EQ(Row(grid, 2), (QStringList{"担当 二", "20,000", "", "4,000", "10,000", "", "", "", "", "5,000", "", ""}));
  EXPECT_EQ(Row(grid, 3), (QStringList{"担当 四", "", "3,000", "", "", "", "", "", "", "", "", ""}));
  page->TabsMain->setCurrentIndex(1);
  EXPECT_EQ(Row(grid, 1), (QStringList{"担当 一", "4", "", "1", "", "2", "", "", "1", "", "1", "2"}));
  EXPECT_EQ(Row(grid, 2), (QStringList{"担当 二", "5", "", "1", "1", "", "", "", "", "2", "", ""}));
  // An introduced first visit with retail only is no technique customer: 新規客 stays empty (0).
  EXPECT_EQ(Row(grid, 3), (QStringList{"担当 四", "", "1", "", "", "", "", "", "", "", "", ""}));
  // All shops: staff 3 of shop 2 joins with an empty row.
  page->SetShop(nullptr);
  EXPECT_EQ(Names(grid), (QStringList{"担当 一", "担当 二", "担当 三", "担当 四"}));
  EXPECT_EQ(Row(grid, 3), (QStringList{"担当 三", "", "", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(Row(grid, 1)[1], QStringLiteral("4"));
}

TEST_F(OstaviaSheet, TheRatesTabInSinglePrecision) {
  TFormAnalyzeForOstavia* page = Open(1);
  page->TabsMain->setCurrentIndex(2);
  TStringGrid* grid = page->GridData;
  EXPECT_EQ(grid->Cells(1, 0), QStringLiteral("合計"));
  EXPECT_EQ(grid->ColWidths(10), -1);
  EXPECT_EQ(grid->ColWidths(11), -1);
  // Retail approach 1,200 × 0.10, new 7,000 × 0.08, band 3 11,000 × 0.11, introduced 8,000 × 0.12.
  EXPECT_EQ(Row(grid, 1), (QStringList{"担当 一", "2,850", "120", "560", "", "1,210", "", "", "960", "", "", ""}));
  // 10,000 at 0.11 is 1,100; free 5,000 × 0.08.
  EXPECT_EQ(Row(grid, 2), (QStringList{"担当 二", "1,820", "", "320", "1,100", "", "", "", "", "400", "", ""}));
  // A rate of the settings; one that cannot be read gives the default.
  std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  ini->WriteString(QStringLiteral("Original_4"), QStringLiteral("RateOfCounts_2"), QStringLiteral("0.2"));
  ini->WriteString(QStringLiteral("Original_4"), QStringLiteral("RateOfFree"), QStringLiteral("x"));
  page->TabsMain->setCurrentIndex(0);
  page->TabsMain->setCurrentIndex(2);
  EXPECT_EQ(Row(grid, 2), (QStringList{"担当 二", "2,720", "", "320", "2,000", "", "", "", "", "400", "", ""}));
  // Single precision: 0.11 is 0.10999999940..., so 50 yen give 5, not 5.5 rounded to 6.
  const TOstaviaRates rates = TFormAnalyzeForOstavia::ReadRates();
  EXPECT_EQ(rates.Counts[3], 0.11f);
  EXPECT_EQ(Round(50.0 * static_cast<double>(rates.Counts[3])), 5);
  EXPECT_EQ(rates.Free, 0.08f);
}

TEST_F(OstaviaSheet, TheBandTableAndTheCounts) {
  TDModuleAnalyzeForOstavia* dm = GetDModuleAnalyzeForOstavia();
  const auto rows = Db().SelectRows(QStringLiteral(
      "SELECT CountID, Caption, Status, MinCount, MaxCount FROM temp.\"~Cnt_def\" ORDER BY CountID"));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1][1].toString(), QStringLiteral("2回目"));
  EXPECT_EQ(rows[4][1].toString(), QStringLiteral("5回目以上"));
  EXPECT_EQ(rows[4][3].toInt(), 5);
  EXPECT_EQ(rows[4][4].toInt(), 9999);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT pk FROM pragma_table_info('~Cnt_def', 'temp') WHERE name = 'CountID'"))
                .toInt(),
            1)
      << "the bands are keyed on CountID";
  // A band table changed by hand is kept and used.
  Exec(QStringLiteral("UPDATE temp.\"~Cnt_def\" SET MinCount = 2, MaxCount = 3 WHERE CountID = 2"));
  dm->EnsureCountDefTable();
  dm->MakeWorkTables(Day(3, 1), Day(3, 31));
  std::map<int, TOstaviaStaffFigures> figures = dm->LoadFigures(Day(3, 1), Day(3, 31));
  EXPECT_EQ(figures[1].Bands[2].Count, 2) << "100's count 3 now in band 2";
  EXPECT_EQ(figures[1].Bands[3].Count, 2);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT CNT FROM temp.\"~c_cnt\" WHERE CustomerID = 100")).toInt(), 3);
  EXPECT_TRUE(Db().SelectValue(QStringLiteral("SELECT CNT FROM temp.\"~v_c\" WHERE CustomerID = 0")).isNull());
  // A first visit on the period's last day is new; five visits asked for the same staff member
  // are band 5.
  Exec(QStringLiteral("UPDATE temp.\"~Cnt_def\" SET MinCount = 2, MaxCount = 2 WHERE CountID = 2"));
  TSlip last;
  last.Slip = 500, last.Date = Day(3, 31), last.Customer = 106, last.Staff = 4, last.Tech = 1000;
  AddSlip(last);
  for (int k = 0; k < 5; ++k) {
    TSlip regular;
    regular.Slip = 510 + k, regular.Date = Day(1 + k / 2, 3 + k), regular.Customer = 107, regular.Staff = 2;
    regular.Tech = 2000, regular.Named = 2, regular.LastStaff = 2;
    if (k == 4) regular.Date = Day(3, 25);
    AddSlip(regular);
  }
  dm->MakeWorkTables(Day(3, 1), Day(3, 31));
  figures = dm->LoadFigures(Day(3, 1), Day(3, 31));
  EXPECT_EQ(figures[4].New.Count, 1);
  EXPECT_EQ(figures[2].Bands[5].Count, 1);
  EXPECT_EQ(figures[2].Bands[5].Sales, Currency(2000));
  // A customer whose count is taken at the period's end: the end of February knows one slip.
  dm->MakeWorkTables(Day(2, 1), Day(2, 29));
  figures = dm->LoadFigures(Day(2, 1), Day(2, 29));
  EXPECT_EQ(figures[1].New.Count, 1);
  EXPECT_FALSE(figures[1].Free.Found);
}

// A band the sheet does not show (added by hand beyond band 5) takes no figure of another
// column: here its lines would otherwise pass for introduced customers of staff 5.
TEST_F(OstaviaSheet, ABandBeyondTheFifthIsLeftOut) {
  AddStaff(5, 1, QStringLiteral("担当"), QStringLiteral("五"));
  for (int k = 0; k < 6; ++k) {
    TSlip s;
    s.Slip = 600 + k, s.Date = k < 5 ? Day(1, 3 + k) : Day(3, 20), s.Customer = 108, s.Staff = 5, s.Tech = 3000;
    s.Named = 5, s.LastStaff = 5;
    AddSlip(s);
  }
  TDModuleAnalyzeForOstavia* dm = GetDModuleAnalyzeForOstavia();
  Exec(QStringLiteral("UPDATE temp.\"~Cnt_def\" SET MaxCount = 5 WHERE CountID = 5"));
  Exec(QStringLiteral("INSERT INTO temp.\"~Cnt_def\" (CountID, Caption, Status, MinCount, MaxCount) "
                      "VALUES (6, '6回目以上', 0, 6, 9999)"));
  dm->MakeWorkTables(Day(3, 1), Day(3, 31));
  std::map<int, TOstaviaStaffFigures> figures = dm->LoadFigures(Day(3, 1), Day(3, 31));
  EXPECT_TRUE(figures[5].Tech.Found);
  EXPECT_FALSE(figures[5].Bands[5].Found);
  EXPECT_FALSE(figures[5].Introduced.Found);
  EXPECT_FALSE(figures[5].New.Found);
}

// The rows of a shop: its active staff, then whoever served a visit line or an approach of the
// period in it (known to the all-staff list), by staff ID.
TEST_F(OstaviaSheet, StaffWithLinesInTheShopJoinTheRows) {
  TSlip s;
  s.Slip = 700, s.Date = Day(3, 21), s.Customer = 109, s.Staff = 3, s.Tech = 2000;  // staff 3 of shop 2
  AddSlip(s);
  auto helper = TStaff::NewWithID(6, QString());
  helper->FamilyName = QStringLiteral("応援");
  helper->FirstName = QStringLiteral("六");
  AllStaffList->Add(std::move(helper));  // known, active nowhere
  AddApproach(1, 700, 1, 1, 1, 6, 1, 300, Day(3, 21));
  AddApproach(1, 700, 1, 1, 1, 77, 1, 300, Day(3, 21));  // unknown: no row
  TFormAnalyzeForOstavia* page = Open(1);
  EXPECT_EQ(Names(page->GridData), (QStringList{"担当 一", "担当 二", "担当 三", "担当 四", "応援 六"}));
  EXPECT_EQ(Row(page->GridData, 3)[1], QStringLiteral("2,000"));
  EXPECT_EQ(Row(page->GridData, 5)[11], QStringLiteral("300"));
}

// A click on a staff row (its name too) makes it the current row; the heading row is never
// current.
TEST_F(OstaviaSheet, AClickChoosesTheCurrentRow) {
  TFormAnalyzeForOstavia* page = Open(1);
  page->resize(1200, 600);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  TStringGrid* grid = page->GridData;
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 2).center());
  EXPECT_EQ(grid->Row(), 2);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 0).center());
  EXPECT_EQ(grid->Row(), 2);
  // The name column chooses the row too.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 3).center());
  EXPECT_EQ(grid->Row(), 3);
}

// The painted grid: the heading row centred on the header colour, the names on the label
// colour from the left, the figures on white from the right, the current row over them.
TEST_F(OstaviaSheet, TheGridsColoursAndAlignments) {
  TFormAnalyzeForOstavia* page = Open(1);
  page->resize(1300, 500);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  TStringGrid* grid = page->GridData;
  for (int c = 0; c < grid->ColCount(); ++c) grid->SetColWidths(c, 100);
  grid->SetRow(1);
  QCoreApplication::processEvents();
  QImage image(grid->viewport()->size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  grid->viewport()->render(&image);
  struct TCase {
    int Col, Row;
    TColor Background;
    int Alignment;  // 0 left, 1 centred, 2 right
  };
  const TCase cases[] = {{0, 0, 0xFF9A9A, 1}, {1, 0, 0xFF9A9A, 1}, {0, 2, 0x80F5F9, 0},
                         {1, 2, clWhite, 2},  {0, 1, 0x3EBBFF, 0}, {1, 1, 0x3EBBFF, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.Col << "," << c.Row);
    const QRect cell = grid->CellRect(c.Col, c.Row);
    const QRgb corner = image.pixel(cell.left() + 1, cell.top() + 1);
    EXPECT_EQ(static_cast<TColor>(qRed(corner) | (qGreen(corner) << 8) | (qBlue(corner) << 16)), c.Background);
    int first = -1, last = -1;
    for (int x = cell.left(); x <= cell.right(); ++x)
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 96) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    ASSERT_GE(first, 0) << "the text is drawn";
    const int mid = cell.left() + cell.width() / 2;
    const bool placed = c.Alignment == 0   ? last < mid && first - cell.left() >= 2
                        : c.Alignment == 1 ? first < mid && last > mid
                                           : first > mid && cell.right() - last >= 2;
    EXPECT_TRUE(placed) << "text from " << first - cell.left() << " to " << last - cell.left();
  }
  // The heading in bold, the figures not: each cell as the painter draws it in that font.
  const auto drawnIn = [&](int col, int row, bool bold, TColor background, int alignment) {
    const QRect cell = grid->CellRect(col, row);
    QImage reference(cell.size(), QImage::Format_RGB32);
    QPainter painter(&reference);
    QFont font = grid->viewport()->font();
    font.setBold(bold);
    painter.setFont(font);
    DrawSheetCell(painter, QRect(QPoint(0, 0), cell.size()), grid->Cells(col, row), background, alignment);
    painter.end();
    return image.copy(cell) == reference;
  };
  EXPECT_TRUE(drawnIn(1, 0, true, 0xFF9A9A, 1));
  EXPECT_FALSE(drawnIn(1, 0, false, 0xFF9A9A, 1));
  EXPECT_TRUE(drawnIn(1, 2, false, clWhite, 2));
}

TEST_F(OstaviaSheet, AnEmptyStaffListGivesOneEmptyRow) {
  TFormAnalyzeForOstavia* page = Open(3);
  EXPECT_EQ(page->GridData->RowCount(), 2);
  EXPECT_EQ(page->GridData->Rows(1).join(QString()), QString());
  EXPECT_EQ(page->GetExportFileName(), QStringLiteral("技術売上 ") + page->Title() + QStringLiteral(".csv"));
}

}  // namespace ostavia
}  // namespace vesmar::test
