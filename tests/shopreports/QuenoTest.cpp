// The QUENO monthly shop result table over a real data folder: January to April of 2023 and
// 2024 in two shops, with technique lines of the perm and colour categories, new customers
// and the shop customer, returns within and after 90 days, targets and time cards; a month
// without slips in either year, all shops' targets, the era years of the year captions, a
// range across a new year, a one-month and an inverted range; the block colours on screen
// and on paper, and a click on a caption.
#include "shopreports/queno/VesmarAnalyzeForQUENODm.h"
#include "shopreports/queno/VesmarAnalyzeForQUENOFm.h"

#include "shopreports/MonthSheetFixture.h"
#include "shopreports/MonthTableSupport.h"
#include "ui/printing/CellPaint.h"

#include <QCoreApplication>
#include <QTest>

namespace vesmar::test {
namespace {

TDateTime QDay(int year, int month, int day) { return EncodeDate(year, month, day); }

// Shop 1, 10 January 2024: 40 technique slips of 10,000 (customers 1001 to 1040; 1001 to
// 1010 new, 1010 the shop customer; 12 with a perm line, 8 with a colour line; 1001 with
// 3,000 of goods) and one slip of goods only (2,000). 1001 to 1008 come back on 5 April (86
// days), 1011 on 20 April (101 days). 10 January 2023: 20 slips of 10,000 (three new), 5 with
// a perm line. Shop 2: 5 slips of 20,000 in January 2024. Time cards of the normal shift:
// five on two days of January 2024 (a sixth of another shift), four on one day of January
// 2023, one in February 2024. Targets of 技術売上: shop 1 500,000 in January and 100,000 in
// February 2024, shop 2 300,000 in January 2024. February has no slip in either year.
class QuenoSheet : public MonthSheetFixture {
 protected:
  void SetUp() override {
    MonthSheetFixture::SetUp();
    for (int i = 1; i <= 41; ++i) AddCustomer(1, 1000 + i);
    for (int i = 1; i <= 40; ++i) {
      AddSlip({1, i, QDay(2024, 1, 10), 1000 + i, i <= 10 ? 1 : 2, 10000, i == 1 ? 3000.0 : 0.0, 1, false, i == 10});
      if (i <= 12) AddTechLine(1, i, 1, QDay(2024, 1, 10), 4);
      if (i > 32) AddTechLine(1, i, 2, QDay(2024, 1, 10), 2);
    }
    AddSlip({1, 41, QDay(2024, 1, 10), 1041, 2, 0, 2000, 0});
    for (int i = 1; i <= 8; ++i) AddSlip({1, 100 + i, QDay(2024, 4, 5), 1000 + i, 2, 5000});
    AddSlip({1, 111, QDay(2024, 4, 20), 1011, 2, 5000});
    for (int i = 1; i <= 20; ++i) {
      AddSlip({1, 500 + i, QDay(2023, 1, 10), 3000 + i, i <= 3 ? 1 : 2, 10000});
      if (i <= 5) AddTechLine(1, 500 + i, 1, QDay(2023, 1, 10), 4);
    }
    for (int i = 1; i <= 5; ++i) AddSlip({2, i, QDay(2024, 1, 12), 2000 + i, 2, 20000});
    for (int staff : {1, 2, 3}) AddTimeCard(1, staff, QDay(2024, 1, 10));
    AddTimeCard(1, 4, QDay(2024, 1, 10), 1);
    for (int staff : {1, 2}) AddTimeCard(1, staff, QDay(2024, 1, 11));
    for (int staff : {1, 2, 3, 4}) AddTimeCard(1, staff, QDay(2023, 1, 10));
    AddTimeCard(1, 1, QDay(2024, 2, 1));
    SetTarget(1, 2024, 1, 500000);
    SetTarget(1, 2024, 2, 100000);
    SetTarget(2, 2024, 1, 300000);
  }
  void SetTarget(int shop, int year, int month, int tech) {
    Exec(QStringLiteral("INSERT INTO Target (\"Year\", \"Month\", OwnerType, OwnerID, ItemID, Status, DataType, "
                        "Value_Currency) VALUES (?, ?, 0, ?, 11, 2, 1, ?)"),
         {year, month, shop, tech});
  }
  TFormAnalyzeForQUENO* Open(TShop* shop, TDateTime first, TDateTime last) {
    TFormAnalyzeForQUENO* page = Keep(GetFormAnalyzeForQUENO());
    page->SetShop(shop);
    page->SetTaxType(1);
    page->SetTransitionTerm(first, last);
    return page;
  }
  static QStringList Column(const TStringGrid* g, int col) {
    QStringList cells;
    for (int row = 1; row < g->RowCount(); ++row) cells << g->Cells(col, row);
    return cells;
  }
};

TEST_F(QuenoSheet, FourMonthsOfOneShopBesideTheYearBefore) {
  TFormAnalyzeForQUENO* page = Open(ShopList->FindByID(1), QDay(2024, 1, 1), QDay(2024, 4, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Text(page->Title()), "店舗成績 2024年1月～2024年4月の店1[税別]");
  ASSERT_EQ(g->ColCount(), 6);
  ASSERT_EQ(g->RowCount(), 37);
  EXPECT_EQ(g->FixedCols(), 2);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(Lines({g->Cells(2, 0), g->Cells(3, 0), g->Cells(4, 0), g->Cells(5, 0)}), Lines({"1月", "2月", "3月", "4月"}));
  EXPECT_EQ(Lines(Column(g, 0)),
            Lines({"売上", "", "", "", "", "店販", "", "総売上", "", "動員", "", "新客", "", "3ヶ月再来", "リーフ新客", "",
                   "配布", "", "客単価", "", "パーマ", "", "カラー", "", "SP", "", "ノビコ", "", "ｴｸｽﾃﾝｼｮﾝ", "",
                   "スタッフ数", "", "一人売上", "", "一人動員", ""}));
  EXPECT_EQ(Text(g->Cells(1, 0)), "年");
  EXPECT_EQ(Lines(Column(g, 1).mid(0, 14)),
            Lines({"5", "6", "昨対", "目標", "率", "5", "6", "5", "6", "5", "6", "5", "6", ""}));

  EXPECT_EQ(Lines(Column(g, 2)),
            Lines({"200,000", "400,000", "200.0%", "500,000", "80.0%", "0", "5,000", "200,000", "405,000", "20", "40",
                   "3", "9", "-", "", "", "", "", "10,000", "10,000", "5(25.0%)", "12(30.0%)", "", "8(20.0%)", "",
                   "", "", "", "", "", "4", "2", "50,000", "200,000", "5", "20"}));
  // February: no slip in either year, a target and one staff member this year.
  EXPECT_EQ(Lines(Column(g, 3)),
            Lines({"", "", "-", "100,000", "0.0%", "", "", "", "", "", "", "", "", "-", "", "", "", "", "", "", "", "",
                   "", "", "", "", "", "", "", "", "0", "1", "", "0", "", "0"}));
  // March: no target.
  EXPECT_EQ(Lines({g->Cells(4, 4), g->Cells(4, 5)}), Lines({"0", ""}));
  // April shows the return of January's 40 visits (the shop customer is none) within 90
  // days: eight, not the one after 101 days. No slip a year before: "-".
  EXPECT_EQ(Text(g->Cells(5, 14)), "20.0%");
  EXPECT_EQ(Lines({g->Cells(5, 1), g->Cells(5, 2), g->Cells(5, 3)}), Lines({"", "45,000", "-"}));
  for (int c = 2; c < g->ColCount(); ++c)
    for (int row : {15, 16, 17, 18, 27, 28, 29, 30}) EXPECT_EQ(Text(g->Cells(c, row)), "") << c << "," << row;
}

// New slips show when the range is set again, not on a reload; without visit types there is
// no return.
TEST_F(QuenoSheet, WhatAReloadRebuilds) {
  TFormAnalyzeForQUENO* page = Open(ShopList->FindByID(1), QDay(2024, 1, 1), QDay(2024, 4, 1));
  TStringGrid* g = page->GridData;
  AddSlip({1, 200, QDay(2024, 3, 3), 1041, 2, 7000});
  page->RefreshPage();
  EXPECT_EQ(Text(g->Cells(4, 2)), "");
  page->SetTransitionTerm(QDay(2024, 1, 1), QDay(2024, 4, 1));
  EXPECT_EQ(Text(g->Cells(4, 2)), "7,000");
  VisitTypeList->Clear();
  page->RefreshPage();
  EXPECT_EQ(Text(g->Cells(5, 14)), "-");
}

// March 2024: a claim counts nothing, a slip with an empty claim flag counts; March 2023 holds
// a slip of goods alone: no customer, so no price per customer.
TEST_F(QuenoSheet, ClaimsAndGoodsAlone) {
  AddSlip({1, 210, QDay(2024, 3, 4), 1041, 2, 9000, 0, 1, true});
  AddSlip({1, 211, QDay(2024, 3, 5), 1040, 2, 7000});
  Exec(QStringLiteral("UPDATE Slip_R SET IsClaim = NULL WHERE SlipID = 211"));
  AddSlip({1, 212, QDay(2023, 3, 6), 1039, 2, 0, 1500, 0});
  TFormAnalyzeForQUENO* page = Open(ShopList->FindByID(1), QDay(2024, 1, 1), QDay(2024, 4, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Lines({g->Cells(4, 1), g->Cells(4, 2), g->Cells(4, 3), g->Cells(4, 10), g->Cells(4, 11), g->Cells(4, 19),
                   g->Cells(4, 20)}),
            Lines({"0", "7,000", "-", "0", "1", "", "7,000"}));
  EXPECT_EQ(Lines({g->Cells(4, 5), g->Cells(4, 6)}), Lines({"", "1,500"}));
}

// With all shops the target is the sum of every shop's; the figures take every shop.
TEST_F(QuenoSheet, AllShops) {
  TFormAnalyzeForQUENO* page = Open(nullptr, QDay(2024, 1, 1), QDay(2024, 2, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Text(page->Title()), "店舗成績 2024年1月～2024年2月の全店合計[税別]");
  EXPECT_EQ(Lines({g->Cells(2, 2), g->Cells(2, 4), g->Cells(2, 5), g->Cells(2, 11)}),
            Lines({"500,000", "800,000", "62.5%", "45"}));
  EXPECT_EQ(Text(g->Cells(3, 4)), "100,000");

  // A target stored with its tax is converted with that tax; the next shop's, stored
  // without, with the settings' tax (not the one read before it).
  Exec(QStringLiteral("UPDATE Target SET TaxType = 2, TaxRate = 0.1, Value_Currency = 550000 "
                      "WHERE OwnerID = 1 AND \"Month\" = 1"));
  page->RefreshPage();
  EXPECT_EQ(Text(g->Cells(2, 4)), "800,000");
  page->SetTaxType(2);
  EXPECT_EQ(Text(g->Cells(2, 4)), "880,000");
  EXPECT_EQ(Text(g->Cells(2, 2)), "550,000");
}

TEST_F(QuenoSheet, TheShapesOfTheRangeAndTheEraYears) {
  TFormAnalyzeForQUENO* page = Open(ShopList->FindByID(1), QDay(2024, 1, 1), QDay(2024, 1, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(g->ColCount(), 3) << "one month";
  EXPECT_EQ(Text(g->Cells(2, 2)), "400,000");

  // Across a new year the month numbers only; the years stay those of the first month.
  page->SetTransitionTerm(QDay(2023, 12, 1), QDay(2024, 1, 1));
  EXPECT_EQ(Lines({g->Cells(2, 0), g->Cells(3, 0)}), Lines({"12月", "1月"}));
  EXPECT_EQ(Lines({g->Cells(1, 1), g->Cells(1, 2)}), Lines({"4", "5"}));
  EXPECT_EQ(Lines({g->Cells(3, 1), g->Cells(3, 2)}), Lines({"200,000", "400,000"}));

  // An inverted range: the captions in three columns.
  page->SetTransitionTerm(QDay(2024, 4, 1), QDay(2024, 1, 1));
  ASSERT_EQ(g->ColCount(), 3);
  EXPECT_EQ(Text(g->Cells(0, 1)), "売上");
  EXPECT_EQ(Text(g->Cells(1, 3)), "昨対");
  EXPECT_EQ(Column(g, 2).join(QString()) + g->Cells(2, 0), QString());

  // The year captions are era years of the first month and of the same month a year earlier.
  const struct {
    TDateTime First;
    const char *Last, *This;
  } eras[] = {{QDay(2018, 1, 1), "29", "30"}, {QDay(2019, 1, 1), "30", "31"}, {QDay(2019, 6, 1), "30", "1"},
              {QDay(2020, 6, 1), "1", "2"},   {QDay(2024, 1, 1), "5", "6"}};
  for (const auto& e : eras) {
    page->SetTransitionTerm(e.First, e.First);
    EXPECT_EQ(Lines({g->Cells(1, 1), g->Cells(1, 2), g->Cells(1, 36)}), Lines({e.Last, e.This, e.This}))
        << YearOf(e.First) << "/" << MonthOf(e.First);
  }
}

// The slip work table: the range and the year before it, no claim (an empty claim flag is
// none), the large categories as flags.
TEST_F(QuenoSheet, TheWorkTables) {
  AddSlip({1, 300, QDay(2024, 1, 20), 1041, 2, 1000, 0, 1, true});
  AddSlip({1, 301, QDay(2024, 1, 21), 1041, 2, 1000, 0, 1, false, false, 1, 0, {1, 12}});
  Exec(QStringLiteral("UPDATE Slip_R SET IsClaim = NULL WHERE SlipID = 301"));
  GetDModuleQUENO()->MakePreTables(QDay(2023, 1, 15), QDay(2024, 1, 3));
  const auto rows = Db().SelectRows(QStringLiteral(
      "SELECT Y, COUNT(*), SUM(LC_01), SUM(LC_02), SUM(LC_12), SUM(NamedCnt) FROM temp.\"~QUENO_Pre_1\" GROUP BY Y"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Lines({rows[0][0].toString(), rows[0][1].toString(), rows[1][0].toString(), rows[1][1].toString()}),
            Lines({"2023", "20", "2024", "47"}));
  EXPECT_EQ(Lines({rows[1][2].toString(), rows[1][3].toString(), rows[1][4].toString(), rows[1][5].toString()}),
            Lines({"1", "0", "1", "0"}));
  EXPECT_EQ(Db().SelectRows(QStringLiteral("SELECT COUNT(*) FROM temp.\"~QUENO_Pre_2\"")).at(0).at(0).toInt(), 25);
  EXPECT_EQ(Text(WorkTableFields(Db(), "~QUENO_Pre_1")),
            "ShopID,SlipID,Date,Y,M,Tech,TechSalesWithoutTax,ItemSalesWithoutTax,Tax,TotalSalesWithoutTax,New,Ret,Fix,NotShopCustomer,LC_01,LC_02,LC_03,LC_04,LC_05,LC_06,LC_07,LC_08,LC_09,LC_10,LC_11,LC_12,CustomerTypeID,StaffID,NamedStaffID,NamedCnt");
  EXPECT_EQ(Text(WorkTableFields(Db(), "~QUENO_Pre_2")),
            "ShopID,SlipID,No,Date,Y,M,LargeCategoryID,CategoryID,VisitTypeID,TechID,Price,Off,SalesWithoutTax,Tax,SalesWithTax,StaffID");
}

// A build that fails leaves the grid as it was.
TEST_F(QuenoSheet, AFailedBuildKeepsTheGrid) {
  TFormAnalyzeForQUENO* page = Open(ShopList->FindByID(1), QDay(2024, 1, 1), QDay(2024, 1, 1));
  Exec(QStringLiteral("DROP TABLE Slip_T"));
  EXPECT_ANY_THROW(page->SetTransitionTerm(QDay(2024, 2, 1), QDay(2024, 3, 1)));
  EXPECT_EQ(page->GridData->ColCount(), 3);
  EXPECT_EQ(Text(page->GridData->Cells(2, 2)), "400,000");
}

// The blocks on screen and on paper; a click on a caption makes its row current.
TEST_F(QuenoSheet, TheBlocksOnScreenAndOnPaper) {
  TFormAnalyzeForQUENO* page = Open(ShopList->FindByID(1), QDay(2024, 1, 1), QDay(2024, 2, 1));
  TStringGrid* g = page->GridData;
  g->SetRow(1);
  const struct {
    int Col, Row;
    const char* Painted;
    TColor Printed;
  } cells[] = {{0, 0, "FF9A9A -", 0xFF9A9A}, {1, 0, "FF9A9A C", 0xFF9A9A}, {2, 0, "FF9A9A C", 0xFF9A9A},
               {0, 6, "BCFCDE L", 0xBCFCDE}, {1, 6, "80F5F9 L", 0x80F5F9}, {2, 6, "AFFAFA R", 0xAFFAFA},
               {0, 7, "BCFCDE -", 0xBCFCDE}, {1, 7, "BCFCDE L", 0xBCFCDE}, {2, 7, "FFFFFF R", clWhite},
               {1, 14, "80F5F9 -", 0x80F5F9}, {2, 15, "AFFAFA -", 0xAFFAFA}, {1, 16, "BCFCDE L", 0xBCFCDE},
               {2, 34, "FFFFFF R", clWhite}, {2, 35, "AFFAFA R", 0xAFFAFA}, {2, 36, "FFFFFF R", clWhite}};
  for (const auto& c : cells) {
    EXPECT_EQ(Text(PaintedCell(g, c.Col, c.Row)), c.Painted) << c.Col << "," << c.Row;
    TCellParam param;
    param.Rect = QRect(0, 20, 60, 18);
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    TFormAnalyzeForQUENO::GetPrintCellParam(g, canvas, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Printed) << c.Col << "," << c.Row;
    EXPECT_EQ(param.HorzAlign, c.Row == 0 ? 1 : c.Col <= 1 ? 0 : 2) << c.Col << "," << c.Row;
    const bool joined = c.Col == 0 && c.Row > 0 && !TFormAnalyzeForQUENO::BlockStartRows(c.Row);
    EXPECT_EQ(param.Rect, joined ? QRect(0, 18, 60, 20) : QRect(0, 20, 60, 18)) << c.Col << "," << c.Row;
  }

  QList<int> blockStarts;
  for (int row = 0; row < g->RowCount(); ++row)
    if (TFormAnalyzeForQUENO::BlockStartRows(row)) blockStarts << row;
  EXPECT_EQ(blockStarts, (QList<int>{1, 6, 8, 10, 12, 14, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33, 35}));

  page->resize(1000, 740);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  // On screen the caption cells of a block cover the grid line between them.
  const QImage shot = g->viewport()->grab().toImage();
  const auto lineAbove = [&](int col, int row) {
    const QRgb px = shot.pixel(g->CellRect(col, row).center().x(), g->CellRect(col, row).top() - 1);
    return QString::number(px & 0xFFFFFF, 16).toUpper().rightJustified(6, u'0').toStdString();
  };
  EXPECT_EQ(lineAbove(0, 7), "DEFCBC") << "inside the block of 店販";
  EXPECT_NE(lineAbove(0, 6), "DEFCBC") << "between two blocks";
  EXPECT_NE(lineAbove(1, 7), "DEFCBC") << "the year column keeps its lines";

  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(0, 8).center());
  EXPECT_EQ(g->Row(), 8);
  for (int col : {0, 1, 2}) EXPECT_EQ(Text(PaintedCell(g, col, 8)).substr(0, 6), "3EBBFF") << col;
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, 9).center());
  EXPECT_EQ(g->Row(), 9);
  // Moving the selection with the keyboard repaints the whole grid.
  TPaintRecorder recorder;
  g->viewport()->installEventFilter(&recorder);
  QCoreApplication::processEvents();
  recorder.Painted = QRegion();
  g->setFocus();
  QTest::keyClick(g->viewport(), Qt::Key_Down);
  QCoreApplication::processEvents();
  g->viewport()->removeEventFilter(&recorder);
  EXPECT_EQ(g->Row(), 10);
  EXPECT_TRUE(recorder.Painted.contains(g->CellRect(3, 30).center())) << "the whole grid repainted";

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  const TPrintedSheet printed = PrintTransitionSheet(page, Dialogs, Folder.File(QStringLiteral("queno.pdf")),
                                                     {0xFF9A9A, 0xBCFCDE, 0x80F5F9, 0xAFFAFA, 0x3EBBFF});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("2024年2月の店1[税別]")) && printed.Text.contains(QStringLiteral("一人動員")) &&
              printed.Text.contains(QStringLiteral("12(30.0%)")))
      << Text(printed.Text);
  for (const TColor c : {0xFF9A9A, 0xBCFCDE, 0x80F5F9, 0xAFFAFA})
    EXPECT_GT(printed.Pixels.at(c), 0) << QString::number(c, 16).toStdString();
  EXPECT_EQ(printed.Pixels.at(0x3EBBFF), 0) << "no current row on paper";

  const QString file = Folder.File(QStringLiteral("queno.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  const QStringList lines = FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 37);
  EXPECT_EQ(Text(lines[0]), ",年,1月,2月");
  EXPECT_EQ(Text(lines[22]), ",6,12(30.0%),");
}

}  // namespace
}  // namespace vesmar::test
