// The salary ledger of one staff member over a month range: total rows matched by RowID
// across salary systems, a month without a slip, the sum column, a member without slips and
// an inverted range; the amounts as the sum reads them; colours on screen and on paper, the
// printout and the CSV file.
#include "salary/ledger/VesmarSalaryLedgerFm.h"

#include "salary/ledger/LedgerPagesFixture.h"
#include "ui/printing/CellPaint.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTest>

namespace vesmar::test {
namespace {

class SalaryLedgerPage : public LedgerPagesFixture {
 protected:
  // Staff 2: January under system 1; nothing in February; March under system 2, whose
  // gross total shares RowID 10 with system 1's under another caption; April outside the
  // range. Staff 1 has a January slip of his own.
  void StoreSlips() {
    StoreSlip(2024, 1, 2, QStringLiteral("1"),
              {{"基本給", srAmount, scPayment, 250000, 1},
               {"総支給額", srTotal, scPayment, 300000, 10},
               {"控除計", srTotal, scDeduction, 45000, 11}});
    StoreSlip(2024, 3, 2, QStringLiteral("2"),
              {{"手当計", srTotal, scPayment, 5000, 12},
               {"支給合計", srTotal, scPayment, 123456, 10},
               {"控除計", srTotal, scDeduction, -1000, 11}});
    StoreSlip(2024, 4, 2, QStringLiteral("2"), {{"総支給額", srTotal, scPayment, 777, 10}});
    StoreSlip(2024, 1, 1, QStringLiteral("1"), {{"総支給額", srTotal, scPayment, 999999, 10}});
  }
  TFormSalaryLedger* Open(int staffID, TDateTime first, TDateTime last) {
    TFormSalaryLedger* page = Keep(GetFormSalaryLedger());
    page->SetStaff(Folder.Staff(staffID));
    page->SetTransitionTerm(first, last);
    return page;
  }
};

TEST_F(SalaryLedgerPage, TotalRowsByRowIDMonthByMonthWithTheirSum) {
  StoreSlips();
  TFormSalaryLedger* page = Open(2, EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Text(page->Caption()), "給与台帳");
  EXPECT_EQ(Text(page->Title()), "給与台帳 担当 2 2024年1月～2024年3月");
  EXPECT_EQ(Lines(Row(g, 0)), Lines({"2024年", "1月", "2月", "3月", "合計"}));
  // Rows in the order first met, the amounts with the totals; RowID 10 keeps January's caption.
  EXPECT_EQ(Lines(Row(g, 1)), Lines({"基本給", "250,000", "", "", "250,000"}));
  EXPECT_EQ(Lines(Row(g, 2)), Lines({"総支給額", "300,000", "", "123,456", "423,456"}));
  EXPECT_EQ(Lines(Row(g, 3)), Lines({"控除計", "45,000", "", "-1,000", "44,000"}));
  EXPECT_EQ(Lines(Row(g, 4)), Lines({"手当計", "", "", "5,000", "5,000"}));
  ASSERT_EQ(g->RowCount(), 5);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->FixedCols(), 0);
  EXPECT_EQ(g->ColWidths(0), 100);
  EXPECT_EQ(g->ColWidths(2), 72);
  EXPECT_EQ(g->ColWidths(4), 72);
  // Each month's slip is the object of its heading; the empty month has none.
  ASSERT_NE(g->Objects(1, 0), nullptr);
  EXPECT_EQ(static_cast<TQaSalarySlip*>(g->Objects(1, 0))->ID, QStringLiteral("202401"));
  EXPECT_EQ(g->Objects(2, 0), nullptr);

  // The staff selector names members only and stays enabled; no visit type, no tax display.
  EXPECT_FALSE(page->PanelStaff->isHidden());
  EXPECT_TRUE(page->ComboStaff->isEnabled());
  for (int i = 0; i < page->ComboStaff->count(); ++i)
    EXPECT_NE(page->ComboStaff->itemText(i), QStringLiteral("店全体")) << i;
  EXPECT_TRUE(page->PanelVisitType->isHidden());
  EXPECT_TRUE(page->PanelTax->isHidden());
  EXPECT_FALSE(ReadBytes(Folder.Path() + QStringLiteral("/Vesmar_J.ini")).contains("FormSalaryLedger"))
      << "hiding the tax display stores nothing";
  EXPECT_EQ(page->PageMain->currentWidget(), page->SheetTransition);
  EXPECT_FALSE(page->PageMain->isTabVisible(page->PageMain->indexOf(page->SheetTotal)));
  // One sheet each: no tab bar that looks like a choice.
  EXPECT_FALSE(page->PageMain->tabBar()->isVisibleTo(page));
  EXPECT_FALSE(page->PageSalaryLedger->tabBar()->isVisibleTo(page));

  // Another member: his own slip only.
  page->SetStaff(Folder.Staff(1));
  EXPECT_EQ(Lines(Row(g, 1)), Lines({"総支給額", "999,999", "", "", "999,999"}));
  EXPECT_EQ(Text(page->Title()), "給与台帳 担当 1 2024年1月～2024年3月");
}

TEST_F(SalaryLedgerPage, NoSlipsAndAnInvertedRange) {
  StoreSlips();
  // A member without slips: the heading row, one empty row, "合計" after the months.
  TFormSalaryLedger* page = Open(3, EncodeDate(2024, 1, 1), EncodeDate(2024, 2, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Lines(Row(g, 0)), Lines({"2024年", "1月", "2月", "合計"}));
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_EQ(Row(g, 1).join(QString()), QString());

  // A range across a new year shows the first year; the last month is included.
  page->SetStaff(Folder.Staff(2));
  page->SetTransitionTerm(EncodeDate(2023, 12, 1), EncodeDate(2024, 4, 1));
  EXPECT_EQ(Lines(Row(g, 0)), Lines({"2023年", "12月", "1月", "2月", "3月", "4月", "合計"}));
  EXPECT_EQ(Lines(Row(g, 2)), Lines({"総支給額", "", "300,000", "", "123,456", "777", "424,233"}));

  // One month: its column and "合計".
  page->SetTransitionTerm(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1));
  EXPECT_EQ(Lines(Row(g, 0)), Lines({"2024年", "3月", "合計"}));
  EXPECT_EQ(Lines(Row(g, 1)), Lines({"手当計", "5,000", "5,000"}));

  // A start after the end: an empty grid without a fixed row.
  page->SetTransitionTerm(EncodeDate(2024, 3, 1), EncodeDate(2024, 1, 1));
  EXPECT_EQ(g->RowCount(), 1);
  EXPECT_EQ(g->FixedRows(), 0);
  EXPECT_EQ(Row(g, 0).join(QString()), QString());
}

// A total row without a number (RowID 0, as a row added to a slip alone) gets a row of its own;
// the heading row keeps its months.
TEST_F(SalaryLedgerPage, ATotalRowWithoutANumberKeepsTheHeading) {
  StoreSlip(2024, 1, 3, QStringLiteral("1"), {{"臨時手当計", srTotal, scPayment, 8000, 0}});
  TFormSalaryLedger* page = Open(3, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Lines(Row(g, 0)), Lines({"2024年", "1月", "合計"}));
  EXPECT_EQ(Lines(Row(g, 1)), Lines({"臨時手当計", "8,000", "8,000"}));
}

// The program has not made the shared salary objects yet: the page's load makes them.
TEST_F(SalaryLedgerPage, MakesTheSharedSalaryObjectsWhenMissing) {
  StoreSlips();
  ResetDataModules();
  FinalizeSalaryGlobals();
  ASSERT_EQ(SalaryStaffs, nullptr);
  TFormSalaryLedger* page = Open(2, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 1));
  EXPECT_NE(SalaryStaffs, nullptr);
  EXPECT_EQ(Lines(Row(page->GridData, 2)), Lines({"総支給額", "300,000", "300,000"}));
}

TEST(SalaryLedgerAmount, TheShownTextAsWholeYen) {
  const struct {
    const char* Text;
    long long Yen;
  } cases[] = {{"123,456", 123456}, {"\u00A51,000", 1000}, {"\uFFE5-2,500", -2500}, {"0", 0}, {"", 0},
               {"12.5", 0},         {"abc", 0},           {"1,2,3", 123},
               // The largest whole yen a fixed-point amount holds, and one more.
               {"922,337,203,685,477", 922337203685477}, {"922,337,203,685,478", 0},
               {"-922,337,203,685,477", -922337203685477}, {"-922,337,203,685,478", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseLedgerAmount(QString::fromUtf8(c.Text)), Currency(c.Yen)) << c.Text;
}

TEST_F(SalaryLedgerPage, ColoursOnScreenAndOnPaperThePrintoutAndTheFile) {
  StoreSlips();
  TFormSalaryLedger* page = Open(2, EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1));
  TStringGrid* g = page->GridData;
  g->SetRow(2);
  const struct {
    int Col, Row;
    const char* Painted;
    TColor Printed;
    int Align;
  } cells[] = {{0, 0, "FF9A9A C", 0xFF9A9A, 1}, {3, 0, "FF9A9A C", 0xFF9A9A, 1}, {0, 1, "BCFCDE L", 0xBCFCDE, 0},
               {1, 1, "FFFFFF R", clWhite, 2},  {4, 3, "FFFFFF R", clWhite, 2},  {0, 2, "3EBBFF L", 0xBCFCDE, 0},
               {1, 2, "3EBBFF R", clWhite, 2}};
  for (const auto& c : cells) {
    EXPECT_EQ(Text(PaintedCell(g, c.Col, c.Row)), c.Painted) << c.Col << "," << c.Row;
    TCellParam param;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    TFormSalaryLedger::PrintCellFormat(g, canvas, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Printed) << c.Col << "," << c.Row;
    EXPECT_EQ(param.HorzAlign, c.Align) << c.Col << "," << c.Row;
  }

  // A click on a data row makes it current.
  page->resize(1000, 600);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(2, 3).center());
  EXPECT_EQ(g->Row(), 3);

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  const TPrintedSheet printed =
      PrintTransitionSheet(page, Dialogs, Folder.Path() + QStringLiteral("/ledger.pdf"), {0xFF9A9A, 0xBCFCDE, 0x3EBBFF});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("給与台帳 担当 2 2024年1月")) &&
              printed.Text.contains(QStringLiteral("2024年3月")) &&
              printed.Text.contains(QStringLiteral("手当計")) && printed.Text.contains(QStringLiteral("423,456")))
      << Text(printed.Text);
  EXPECT_GT(printed.Pixels.at(0xFF9A9A), 0);
  EXPECT_GT(printed.Pixels.at(0xBCFCDE), 0);
  EXPECT_EQ(printed.Pixels.at(0x3EBBFF), 0) << "no current row on paper";

  const QString file = Folder.Path() + QStringLiteral("/ledger.csv");
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  EXPECT_EQ(Lines(FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)),
            Lines({"2024年,1月,2月,3月,合計", "基本給,\"250,000\",,,\"250,000\"",
                   "総支給額,\"300,000\",,\"123,456\",\"423,456\"",
                   "控除計,\"45,000\",,\"-1,000\",\"44,000\"", "手当計,,,\"5,000\",\"5,000\""}));
}

}  // namespace
}  // namespace vesmar::test
