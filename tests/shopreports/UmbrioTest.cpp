// The Umbrio monthly shop result table over a real data folder: January to May 2020 of shop 1
// with targets, sexes, customer types, technique categories and return rates; a month without
// slips, a month without targets, the tax display on targets (the month's own rate), all
// shops' targets, an unknown return cycle, a range across a new year and an inverted range;
// the print colours, the printed page and the CSV file.
#include "shopreports/umbrio/VesmarAnalyzeForUmbrioDm.h"
#include "shopreports/umbrio/VesmarAnalyzeOfUmbrio1Fm.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"
#include "shopreports/MonthSheetFixture.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTest>

#include <utility>

namespace vesmar::test {
namespace {

TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day); }

// Shop 1 in January 2020: U1 a new man (cut) back after 40 days, U2 a new woman (colour and
// perm) back after 100 days, U3 a returning customer of sex code 2 (treatment), U4 the
// anonymous customer buying goods, U6 the shop customer, U8 a claim; U5 in February, nothing
// in March, U7 in April, U9 in May. Shop 2: one slip in January. Return cycle 4: 60 days.
class UmbrioSheet : public MonthSheetFixture {
 protected:
  void SetUp() override {
    MonthSheetFixture::SetUp();
    for (int c = 101; c <= 106; ++c) AddCustomer(1, c);
    AddCustomer(2, 201);
    Exec(QStringLiteral("INSERT INTO Cycle (CycleID, Caption, Status, MinDays, MaxDays) VALUES (4, '2ヶ月', 0, 0, 60)"));
    AddSlip({1, 1, Day(2020, 1, 10), 101, 1, 20000, 0, 1, false, false, 0, 0, {1}});
    AddSlip({1, 2, Day(2020, 1, 11), 102, 1, 10000, 0, 1, false, false, 1, 0, {2, 3}});
    AddSlip({1, 3, Day(2020, 1, 12), 103, 2, 30000, 0, 1, false, false, 2, 0, {4}});
    AddSlip({1, 4, Day(2020, 1, 13), 0, 1, 0, 5000, 0, false, false, 1});
    AddSlip({1, 6, Day(2020, 1, 14), 104, 1, 1000, 0, 1, false, true, 0});
    AddSlip({1, 8, Day(2020, 1, 15), 105, 2, 9999, 0, 1, true});
    AddSlip({1, 5, Day(2020, 2, 19), 101, 2, 5000});
    AddSlip({1, 7, Day(2020, 4, 20), 102, 2, 5000});
    AddSlip({1, 9, Day(2020, 5, 5), 106, 2, 5000});
    AddSlip({2, 1, Day(2020, 1, 10), 201, 1, 40000});
    SetTarget(1, 2020, 1, 100000, 20000);
    SetTarget(2, 2020, 1, 50000, 0);
    SetTarget(1, 2020, 3, 80000, 0);
    SetTarget(1, 2018, 5, 100000, 0);
  }
  // A shop's stored target of the month: 技術売上 (item 11) and 店販売上 (item 12) as amounts.
  void SetTarget(int shop, int year, int month, int tech, int item) {
    for (const auto& [itemID, value] : {std::pair{11, tech}, std::pair{12, item}})
      Exec(QStringLiteral("INSERT INTO Target (\"Year\", \"Month\", OwnerType, OwnerID, ItemID, Status, DataType, "
                          "Value_Currency) VALUES (?, ?, 0, ?, ?, 2, 1, ?)"),
           {year, month, shop, itemID, value});
  }
  TFormAnalyzeOfUmbrio1* Open(TShop* shop, uint8_t tax, TDateTime first, TDateTime last) {
    TFormAnalyzeOfUmbrio1* page = Keep(GetFormAnalyzeOfUmbrio1());
    page->SetShop(shop);
    page->SetTaxType(tax);
    page->SetTransitionTerm(first, last);
    return page;
  }
};

TEST_F(UmbrioSheet, FiveMonthsOfOneShop) {
  TFormAnalyzeOfUmbrio1* page = Open(ShopList->FindByID(1), 1, Day(2020, 1, 1), Day(2020, 5, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(page->Title(), QStringLiteral("店舗成績 2020年1月～2020年5月の店1"));
  ASSERT_EQ(g->ColCount(), 6);
  ASSERT_EQ(g->RowCount(), 32);
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("2020年"));
  EXPECT_EQ(g->Cells(0, 4), QString());
  EXPECT_EQ(g->Cells(0, 31), QStringLiteral("トリートメント率"));
  EXPECT_EQ(RowCells(g, 0), (QStringList{"1月", "2月", "3月", "4月", "5月"}));
  EXPECT_EQ(g->ColWidths(0), 100);
  EXPECT_EQ(g->ColWidths(1), 72);
  EXPECT_EQ(g->font().pixelSize(), 12);

  const struct {
    int Row;
    const char* Text;
  } january[] = {{1, "100,000"}, {2, "61,000"},  {3, "61.0%"},  {4, ""},       {5, "20,000"}, {6, "5,000"},
                 {7, "25.0%"},   {8, ""},        {9, "-"},      {10, "7.6%"},  {11, "5"},     {12, "51,000"},
                 {13, "15,000"}, {14, "3"},      {15, "1"},     {16, "0"},     {17, "-"},     {20, "-"},
                 {21, "15,250"}, {22, "1"},      {23, "25.0%"}, {24, "1"},     {25, "25.0%"}, {26, "1"},
                 {27, "25.0%"},  {28, "1"},      {29, "25.0%"}, {30, "1"},     {31, "25.0%"}};
  for (const auto& c : january) EXPECT_EQ(g->Cells(1, c.Row), QString::fromUtf8(c.Text)) << "January row " << c.Row;

  // February has slips, no targets.
  EXPECT_EQ(g->Cells(2, 1), QStringLiteral("0"));
  EXPECT_EQ(g->Cells(2, 5), QStringLiteral("0"));
  EXPECT_EQ(g->Cells(2, 3), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(2, 7), QStringLiteral("-"));
  // March has no slip: its heading and targets only.
  for (int row = 0; row <= 31; ++row) {
    const QString expected = row == 0 ? QStringLiteral("3月") : row == 1 ? QStringLiteral("80,000")
                                      : row == 5                        ? QStringLiteral("0")
                                                                        : QString();
    EXPECT_EQ(g->Cells(3, row), expected) << "March row " << row;
  }
  // May shows January's return rates: U1 back within 60 days, U2 not, U3 never; the shop
  // customer and the anonymous customer are no visits.
  EXPECT_EQ(g->Cells(5, 17), QStringLiteral("50.0%"));
  EXPECT_EQ(g->Cells(5, 18), QStringLiteral("0.0%"));
  EXPECT_EQ(g->Cells(5, 19), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(5, 20), QStringLiteral("33.3%"));

  // A cycle the master does not hold: no return counts.
  Environment->Umbrio.ReturnCycleID = 99;
  page->RefreshPage();
  EXPECT_EQ(RowCells(g, 17).last(), QStringLiteral("0.0%"));
  EXPECT_EQ(RowCells(g, 19).last(), QStringLiteral("-"));
  EXPECT_EQ(RowCells(g, 20).last(), QStringLiteral("0.0%"));

  // With tax the targets and sales rise by January's 10 %; the achievement stays.
  page->SetTaxType(2);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("110,000"));
  EXPECT_EQ(g->Cells(1, 5), QStringLiteral("22,000"));
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("67,100"));
  EXPECT_EQ(g->Cells(1, 3), QStringLiteral("61.0%"));
  EXPECT_EQ(g->Cells(1, 7), QStringLiteral("25.0%"));
  EXPECT_EQ(g->Cells(3, 1), QStringLiteral("88,000"));
  // May 2018 converts at that month's 8 %.
  page->SetTransitionTerm(Day(2018, 5, 1), Day(2018, 5, 1));
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("108,000"));
  EXPECT_EQ(g->ColCount(), 2);
}

TEST_F(UmbrioSheet, AllShopsNewYearAndAnInvertedRange) {
  TFormAnalyzeOfUmbrio1* page = Open(nullptr, 1, Day(2019, 12, 1), Day(2020, 1, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(page->Title(), QStringLiteral("店舗成績 2019年12月～2020年1月の全店合計"));
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("2019年"));
  EXPECT_EQ(RowCells(g, 0), (QStringList{"12月", "1月"}));
  // Every shop's targets and slips.
  EXPECT_EQ(g->Cells(2, 1), QStringLiteral("150,000"));
  EXPECT_EQ(g->Cells(2, 2), QStringLiteral("101,000"));
  EXPECT_EQ(g->Cells(2, 3), QStringLiteral("67.3%"));
  EXPECT_EQ(g->Cells(2, 11), QStringLiteral("6"));

  page->SetTransitionTerm(Day(2020, 5, 1), Day(2020, 1, 1));
  EXPECT_EQ(g->Cells(0, 0), QString());
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("技術売上目標"));
  for (int c = 1; c < g->ColCount(); ++c)
    for (int row = 0; row <= 31; ++row) EXPECT_TRUE(g->Cells(c, row).isEmpty()) << c << "," << row;
}

// The work table is rebuilt when the range is set again, not on a reload; the return-rate
// tables at every fill. Without visit types there are no rates.
TEST_F(UmbrioSheet, WhatAReloadRebuilds) {
  TFormAnalyzeOfUmbrio1* page = Open(ShopList->FindByID(1), 1, Day(2020, 1, 1), Day(2020, 5, 1));
  TStringGrid* g = page->GridData;
  AddSlip({1, 40, Day(2020, 3, 3), 101, 2, 7000});
  page->RefreshPage();
  EXPECT_EQ(g->Cells(3, 2), QString());
  page->SetTransitionTerm(Day(2020, 1, 1), Day(2020, 5, 1));
  EXPECT_EQ(g->Cells(3, 2), QStringLiteral("7,000"));
  VisitTypeList->Clear();
  page->RefreshPage();
  EXPECT_EQ(g->Cells(5, 17), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(5, 20), QStringLiteral("-"));

  // Moving the selection repaints the whole grid.
  page->resize(1000, 700);
  page->show();
  QCoreApplication::processEvents();
  TPaintRecorder recorder;
  g->viewport()->installEventFilter(&recorder);
  g->SetRow(1);
  QCoreApplication::processEvents();
  recorder.Painted = QRegion();
  g->setFocus();
  QTest::keyClick(g->viewport(), Qt::Key_Down);
  QCoreApplication::processEvents();
  EXPECT_EQ(g->Row(), 2);
  EXPECT_TRUE(recorder.Painted.contains(g->CellRect(4, 20).center())) << "the whole grid repainted";
  g->viewport()->removeEventFilter(&recorder);
}

// A first fill with an inverted range keeps the grid's two columns and the captions.
TEST_F(UmbrioSheet, AnInvertedFirstRange) {
  TFormAnalyzeOfUmbrio1* page = Keep(GetFormAnalyzeOfUmbrio1());
  page->SetTransitionTerm(Day(2020, 5, 1), Day(2020, 1, 1));
  EXPECT_EQ(page->GridData->ColCount(), 2);
  EXPECT_EQ(page->GridData->Cells(0, 2), QStringLiteral("技術売上"));
  EXPECT_EQ(page->GridData->Cells(1, 0), QString());
}

// The print colours of a month-range sheet; the printed page and the export write the grid
// as the other sheets do.
TEST_F(UmbrioSheet, ThePrintedPageAndTheCsvFileHoldTheGrid) {
  TFormAnalyzeOfUmbrio1* page = Open(ShopList->FindByID(1), 1, Day(2020, 1, 1), Day(2020, 2, 1));
  const struct {
    int Col, Row;
    TColor Color;
    int Align;
  } cells[] = {{0, 0, 0xFF9A9A, 1}, {2, 0, 0xFF9A9A, 1}, {0, 2, 0xBCFCDE, 0}, {1, 2, clWhite, 2}, {2, 3, clWhite, 2}};
  for (const auto& c : cells) {
    TCellParam param;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    TFormAnalyzeOfUmbrio1::GetPrintCellParam(page->GridData, canvas, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Color) << c.Col << "," << c.Row;
    EXPECT_EQ(param.HorzAlign, c.Align) << c.Col << "," << c.Row;
  }

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  const QString pdf = Folder.File(QStringLiteral("umbrio.pdf"));
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  page->ButtonPrintClick();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  EXPECT_TRUE(text.contains(QStringLiteral("2020年2月の店1"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("技術売上目標")) && text.contains(QStringLiteral("61,000"))) << text.toStdString();

  const QString file = Folder.File(QStringLiteral("umbrio.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  const QStringList lines = FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 32);
  EXPECT_EQ(lines[0], QStringLiteral("2020年,1月,2月"));
  EXPECT_EQ(lines[1], QStringLiteral("技術売上目標,\"100,000\",0"));
}

TEST_F(UmbrioSheet, TheWorkTableCountsEverySexOnce) {
  AddSlip({1, 30, Day(2020, 1, 31), 106, 3, 1000, 0, 1, false, false, 1, 0, {2}});
  GetDModuleUmbrio()->MakePreTable(Day(2020, 1, 20), Day(2020, 1, 5));
  const auto rows = Db().SelectRows(
      QStringLiteral("SELECT SlipID, Female, Male, New, Ret, Fix, NotShopCustomer, Cut, Color, Perm, Treatment, PandC "
                     "FROM temp.\"~UmbrioPre_1\" WHERE ShopID = 1 ORDER BY SlipID"));
  const std::vector<std::vector<int>> expected{
      {1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0}, {2, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1}, {3, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0},
      {4, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}, {6, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {30, 1, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0}};
  ASSERT_EQ(rows.size(), expected.size()) << "the claim is left out";
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t i = 0; i < expected[r].size(); ++i) EXPECT_EQ(rows[r][i].toInt(), expected[r][i]) << r << "," << i;
}

}  // namespace
}  // namespace vesmar::test
