// The month's salary slip list: the further pay totals and deductions collected once per
// salary system, captions merged, a column as the sum of the rows of its caption, the
// done-only filter, staff without salary, a month without slips; reloads on showing; colours
// on screen and on paper, the printout and the CSV file.
#include "salary/ledger/VesmarStaffSalaryListFm.h"

#include "salary/ledger/LedgerPagesFixture.h"
#include "ui/printing/CellPaint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace vesmar::test {
namespace {

class StaffSalaryListPage : public LedgerPagesFixture {
 protected:
  // April 2024. System 1 (staff 1, 4 and the retired 9, whose slip has one more deduction),
  // system 2 (staff 3, with two "住民税" rows and its own case of "TAX"). Staff 4 draws no
  // salary; staff 2 has no slip.
  void StoreSlips() {
    StoreSlip(2024, 4, 1, QStringLiteral("1"),
              {{"基本給", srAmount, scPayment, 250000},
               {"時間外勤務手当合計", srTotal, scPayment, 20000},
               {"交通費", srAmount, scPayment, 10000},
               {"総支給額", srTotal, scPayment, 280000},
               {"健康保険", srAmount, scDeduction, 12000},
               {"所得税", srAmount, scDeduction, 5000},
               {"TAX", srAmount, scDeduction, 100},
               {"控除計", srTotal, scDeduction, 17100},
               {"差引支給額", srTotal, scPayment, 262900}});
    StoreSlip(2024, 4, 3, QStringLiteral("2"),
              {{"歩合計", srTotal, scPayment, 30000},
               {"交通費", srAmount, scPayment, 5000},
               {"総支給額", srTotal, scPayment, 235000},
               {"所得税", srAmount, scDeduction, 4000},
               {"tax", srAmount, scDeduction, 200},
               {"住民税", srAmount, scDeduction, 3000},
               {"住民税", srAmount, scDeduction, 1000},
               {"控除計", srTotal, scDeduction, 8200},
               {"差引支給額", srTotal, scPayment, 226800}});
    StoreSlip(2024, 4, 4, QStringLiteral("1"), {{"総支給額", srTotal, scPayment, 1}});
    StoreSlip(2024, 4, 9, QStringLiteral("1"),
              {{"総支給額", srTotal, scPayment, 90000}, {"罰金", srAmount, scDeduction, 999}});
    TSalaryStaff* four = SalaryStaffs->FindByID(4);
    ASSERT_NE(four, nullptr);
    four->SalaryEnabled = false;
    ASSERT_TRUE(Folder.Module()->SaveStaffDef(four));
  }
  TFormStaffSalaryList* Open(int year, int month) {
    TFormStaffSalaryList* page = Keep(GetFormStaffSalaryList());
    page->SetMonth(year, month);
    return page;
  }
};

TEST_F(StaffSalaryListPage, OneLinePerMemberWithTheSlipsColumns) {
  StoreSlips();
  Environment->ApplicationKinds = TIntSet{akOffice};  // the shop selector stays hidden all the same
  TFormStaffSalaryList* page = Open(2024, 4);
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Text(page->Caption()), "給与明細一覧");
  EXPECT_EQ(Text(page->Title()), "  2024年4月度給与明細書");
  EXPECT_EQ(Lines(Row(g, 0)), Lines({"ID", "氏名", "時間外勤務手当合計", "歩合計", "交通費", "総支給額", "健康保険", "所得税",
                                     "TAX", "住民税", "控除計", "差引支給額"}));
  EXPECT_EQ(Lines(Row(g, 1)), Lines({"1", "担当 1", "20,000", "0", "10,000", "280,000", "12,000", "5,000", "100", "0",
                                     "17,100", "262,900"}));
  // "tax" is no "TAX"; the two "住民税" rows add up.
  EXPECT_EQ(Lines(Row(g, 2)), Lines({"3", "担当 3", "0", "30,000", "5,000", "235,000", "0", "4,000", "0", "4,000",
                                     "8,200", "226,800"}));
  // The retired member's slip lists him; its extra deduction makes no column (system 1 was
  // read from the first of its slips).
  EXPECT_EQ(Lines(Row(g, 3, 0).mid(0, 6)), Lines({"9", "担当 9", "0", "0", "0", "90,000"}));
  ASSERT_EQ(g->RowCount(), 4) << "staff 2 has no slip, staff 4 draws no salary";
  EXPECT_EQ(static_cast<TSalaryStaff*>(g->Objects(0, 2))->ID(), 3);
  EXPECT_EQ(g->FixedCols(), 2);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->ColWidths(0), 32);
  EXPECT_EQ(g->ColWidths(1), 100);
  EXPECT_EQ(g->ColWidths(4), 64);
  // A column as wide as its heading and 4 pixels, at least 64.
  const int wide = QFontMetrics(g->font()).horizontalAdvance(QStringLiteral("時間外勤務手当合計")) + 4;
  ASSERT_GT(wide, 64);
  EXPECT_EQ(g->ColWidths(2), wide);
  EXPECT_TRUE(page->PanelOffice->isHidden());
  EXPECT_FALSE(page->ComboShop->isEnabled());
  EXPECT_TRUE(page->PanelTax->isHidden());

  // Unchecked: staff 2 too, with empty amounts; staff 4 never.
  page->CBoxDoneOnly->click();
  ASSERT_EQ(g->RowCount(), 5);
  EXPECT_EQ(Lines(Column(g, 0)), Lines({"1", "2", "3", "9"}));
  EXPECT_EQ(Row(g, 2, 2).join(QString()), QString());
  page->CBoxDoneOnly->click();
  EXPECT_EQ(Lines(Column(g, 0)), Lines({"1", "3", "9"}));
}

TEST_F(StaffSalaryListPage, AMonthWithoutSlipsAndAReloadOnShowing) {
  StoreSlips();
  // The program has not made the shared salary objects yet: the page's load makes them.
  ResetDataModules();
  FinalizeSalaryGlobals();
  TFormStaffSalaryList* page = Open(2024, 5);
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Lines(Row(g, 0)), Lines({"ID", "氏名", "交通費", "総支給額", "控除計", "差引支給額"}));
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_EQ(Row(g, 1).join(QString()), QString());
  page->CBoxDoneOnly->setChecked(false);
  EXPECT_EQ(Lines(Column(g, 0)), Lines({"1", "2", "3"})) << "the retired member has no slip in May";

  // A slip stored meanwhile shows when the page is shown again.
  StoreSlip(2024, 5, 2, QStringLiteral("1"), {{"総支給額", srTotal, scPayment, 1234}});
  page->RefreshPage();
  // Without a 控除計 row the deductions are its deduction rows (none); the net is gross less them.
  EXPECT_EQ(Lines(Row(g, 2)), Lines({"2", "担当 2", "0", "1,234", "0", "1,234"}));
}

// 差引支給額 is 総支給額 less 控除計 on every line: a system without a deduction total or a
// gross row gives the sums of its deduction or payment amount rows, and a slip whose own
// 差引支給額 says otherwise (an automatic total cannot subtract) has its cell marked.
TEST_F(StaffSalaryListPage, TheNetIsTheGrossLessTheDeductions) {
  // Staff 1: the slip's own net is 0 although gross is 352,412 and deductions are 0.
  StoreSlip(2024, 4, 1, QStringLiteral("1"),
            {{"基本給", srAmount, scPayment, 250000},
             {"歩合", srAmount, scPayment, 102412},
             {"総支給額", srTotal, scPayment, 352412},
             {"所得税", srAmount, scDeduction, 0},
             {"控除計", srTotal, scDeduction, 0},
             {"差引支給額", srTotal, scPayment, 0}});
  // Staff 2: no 控除計 and no 差引支給額 rows.
  StoreSlip(2024, 4, 2, QStringLiteral("2"),
            {{"総支給額", srTotal, scPayment, 352412}, {"所得税", srAmount, scDeduction, 10000}});
  // Staff 3: no 総支給額 row either; a total and an ignored row count for nothing.
  StoreSlip(2024, 4, 3, QStringLiteral("3"),
            {{"基本給", srAmount, scPayment, 200000},
             {"歩合", srAmount, scPayment, 50000},
             {"小計", srTotal, scPayment, 250000},
             {"調整", srAmount, scIgnored, 777},
             {"所得税", srAmount, scDeduction, 5000}});
  TFormStaffSalaryList* page = Open(2024, 4);
  TStringGrid* g = page->GridData;
  const QStringList header = Row(g, 0);
  const int gross = static_cast<int>(header.indexOf(QStringLiteral("総支給額")));
  const int deductions = static_cast<int>(header.size()) - 2, net = deductions + 1;
  ASSERT_EQ(header.at(net), QStringLiteral("差引支給額"));
  const struct {
    int Row;
    const char* Gross;
    const char* Deductions;
    const char* Net;
    bool Marked;
  } lines[] = {{1, "352,412", "0", "352,412", true}, {2, "352,412", "10,000", "342,412", false},
               {3, "250,000", "5,000", "245,000", false}};
  for (const auto& l : lines) {
    SCOPED_TRACE(l.Row);
    EXPECT_EQ(Text(g->Cells(gross, l.Row)), l.Gross);
    EXPECT_EQ(Text(g->Cells(deductions, l.Row)), l.Deductions);
    EXPECT_EQ(Text(g->Cells(net, l.Row)), l.Net);
    g->SetRow(l.Row == 1 ? 2 : 1);  // the current row has a colour of its own
    EXPECT_EQ(PaintedCell(g, net, l.Row).left(6) == QStringLiteral("B3B8FD"), l.Marked);
  }
  EXPECT_EQ(Text(page->LabelBasis->text()),
            "差引支給額は総支給額から控除計を引いた額です。総支給額・控除計の行がない明細は、支給・控除の金額行の合計で表しています。"
            "色の付いた差引支給額は明細の差引支給額と合いません（給与設定 → 給与システムで「差引支給額」の合計を確かめてください）。");

  // One yen off is off; the same figure is no mark, and the line says only what the net is.
  StoreSlip(2024, 4, 1, QStringLiteral("1"),
            {{"総支給額", srTotal, scPayment, 352412}, {"控除計", srTotal, scDeduction, 12}, {"差引支給額", srTotal, scPayment, 352399}});
  StoreSlip(2024, 4, 2, QStringLiteral("2"),
            {{"総支給額", srTotal, scPayment, 352412}, {"控除計", srTotal, scDeduction, 12}, {"差引支給額", srTotal, scPayment, 352400}});
  Folder.Exec(QStringLiteral("DELETE FROM Salary_Slip WHERE StaffID = 3"));
  page->RefreshPage();
  ASSERT_EQ(Lines(Row(g, 0)), Lines({"ID", "氏名", "交通費", "総支給額", "控除計", "差引支給額"}));
  EXPECT_EQ(Lines(Row(g, 1)), Lines({"1", "担当 1", "0", "352,412", "12", "352,400"}));
  EXPECT_EQ(Lines(Row(g, 2)), Lines({"2", "担当 2", "0", "352,412", "12", "352,400"}));
  g->SetRow(2);
  EXPECT_EQ(PaintedCell(g, 5, 1).left(6), QStringLiteral("B3B8FD"));
  g->SetRow(1);
  EXPECT_EQ(PaintedCell(g, 5, 2).left(6), QStringLiteral("FFFFFF"));
  Folder.Exec(QStringLiteral("DELETE FROM Salary_Slip WHERE StaffID = 1"));
  page->RefreshPage();
  EXPECT_EQ(Text(page->LabelBasis->text()), "差引支給額は総支給額から控除計を引いた額です。");
}

TEST_F(StaffSalaryListPage, ColoursOnScreenAndOnPaperThePrintoutAndTheFile) {
  StoreSlips();
  TFormStaffSalaryList* page = Open(2024, 4);
  TStringGrid* g = page->GridData;
  g->SetRow(2);
  const struct {
    int Col, Row;
    const char* Painted;
    TColor Printed;
    int Align;
  } cells[] = {{0, 0, "FFB9B9 C", 0xFFB9B9, 1}, {5, 0, "FFB9B9 C", 0xFFB9B9, 1}, {0, 1, "BCFCDE R", 0xBCFCDE, 2},
               {1, 1, "80F5F9 L", 0x80F5F9, 0}, {5, 1, "FFFFFF R", clWhite, 2},  {0, 2, "3EBBFF R", 0xBCFCDE, 2},
               {1, 2, "3EBBFF L", 0x80F5F9, 0}, {5, 2, "3EBBFF R", clWhite, 2}};
  for (const auto& c : cells) {
    EXPECT_EQ(Text(PaintedCell(g, c.Col, c.Row)), c.Painted) << c.Col << "," << c.Row;
    TCellParam param;
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter canvas(&scratch);
    TFormStaffSalaryList::PrintCellFormat(g, canvas, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Printed) << c.Col << "," << c.Row;
    EXPECT_EQ(param.HorzAlign, c.Align) << c.Col << "," << c.Row;
  }

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  const TPrintedSheet printed =
      PrintSheet(page, Dialogs, Folder.Path() + QStringLiteral("/list.pdf"), {0xFFB9B9, 0xBCFCDE, 0x80F5F9});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("2024年4月度給与明細書")) &&
              printed.Text.contains(QStringLiteral("差引支給額")) && printed.Text.contains(QStringLiteral("262,900")))
      << Text(printed.Text);
  for (const TColor c : {0xFFB9B9, 0xBCFCDE, 0x80F5F9}) EXPECT_GT(printed.Pixels.at(c), 0) << c;

  const QStringList lines = ExportedLines(page, Dialogs, Folder.Path() + QStringLiteral("/list.csv"));
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(Text(lines.at(0)), "\"\"\"ID\"\"\",氏名,時間外勤務手当合計,歩合計,交通費,総支給額,健康保険,所得税,TAX,住民税,控除計,差引支給額");
  EXPECT_EQ(Text(lines.at(2)), "3,\"担当 3\",0,\"30,000\",\"5,000\",\"235,000\",0,\"4,000\",0,\"4,000\",\"8,200\",\"226,800\"");
}

}  // namespace
}  // namespace vesmar::test
