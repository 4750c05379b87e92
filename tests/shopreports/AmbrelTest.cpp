// The Ambrel sales trend over a real data folder: monthly slips of two years in two shops, a
// month without slips, claims, nominations of staff 0, a staff member's visit rows with two
// visit types; the work table's rebuilds, the chart's series and the printed chart.
#include "shopreports/ambrel/VesmarAnalyzeForAmbrelFm.h"

#include "reports/VesmarOriginalSheet.h"
#include "shopreports/LaterSheetFixture.h"
#include "shopreports/SheetTestText.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>

namespace vesmar::test {
namespace {

// The slips of SetUp take their numbers from one counter: shop 1 uses 1 to 14 (fifteen months less
// one) and shop 2 gets 15 to 18. The work table test expects these numbers, so adding a slip in
// SetUp shifts them.
class Ambrel : public LaterSheetFixture {
 protected:
  // The staff rows go in before LoadMasters, so that the lists it loads can find staff 4 by ID.
  void SetUp() override {
    LaterSheetFixture::SetUp();
    AddStaffRow(4, 1, 0, QStringLiteral("山田"), QStringLiteral("花子"));
    AddStaffRow(5, 2, 0, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    LoadMasters();
    // Shop 1: technique sales of 1,000 every month from January 2023 to March 2024 but
    // February 2024.
    for (TDateTime m = Day(2023, 1, 1); m <= Day(2024, 3, 1); m = IncMonth(m, 1))
      if (m != Day(2024, 2, 1)) Slip(1, Day(YearOf(m), MonthOf(m), 15), 2, 1000, 0, 1, {});
    // Shop 2 in March 2024: a new customer; a claim (sales, no count) nominating staff 3;
    // retail only, nominated by staff 0; a regular customer with two techniques.
    Slip(2, Day(2024, 3, 2), 1, 1000, 0, 1, {});
    // The claim's 500 shows up in the sales items but must not appear in any count.
    Slip(2, Day(2024, 3, 3), 2, 500, 0, 1, 3, true);
    // The last argument is a nomination of staff 0, which is a value; the {} of other slips is
    // null and means no nomination.
    Slip(2, Day(2024, 3, 4), 2, 0, 2000, 0, 0);
    Slip(2, Day(2024, 3, 5), 3, 3000, 400, 2, 5);
  }
  // Writes one Slip_R row, always for staff 4. The total is derived from the two sales figures, so
  // a test cannot give a total that contradicts them.
  void Slip(int shop, TDateTime date, int type, double tech, double item, int techCount, QVariant named,
            bool claim = false) {
    Insert("Slip_R", {{"ShopID", shop},
                      {"SlipID", ++FSlip},
                      {"Date", date},
                      {"StaffID", 4},
                      {"CustomerTypeID", type},
                      {"NamedStaffID", named},
                      {"TechSalesWithoutTax", tech},
                      {"ItemSalesWithoutTax", item},
                      {"TotalSalesWithoutTax", tech + item},
                      {"TechCount", techCount},
                      {"IsClaim", claim ? 1 : 0}});
  }
  // Writes one Slip_V row, where a slip may have several rows, one per visit type. It carries
  // neither a total nor a technique count, so the work table has to derive both from the sales.
  void VisitRow(int shop, int slip, int visitType, TDateTime date, int staff, double tech, double item, QVariant named) {
    Insert("Slip_V", {{"ShopID", shop},
                      {"SlipID", slip},
                      {"VisitTypeID", visitType},
                      {"Date", date},
                      {"StaffID", staff},
                      {"CustomerTypeID", 2},
                      {"NamedStaffID", named},
                      {"TechSalesWithoutTax", tech},
                      {"ItemSalesWithoutTax", item},
                      {"IsClaim", 0}});
  }
  // Sets the page's choices in a fixed order: the staff member is cleared before the shop is set,
  // because choosing staff clears the shop. Shop 0 becomes a null shop, meaning all shops. The
  // page is handed to Keep only once, however often a test calls this.
  TFormAnalyzeForAmbrel* Open(int shop, TDateTime first, TDateTime last, int item = 0) {
    TFormAnalyzeForAmbrel* page = GetFormAnalyzeForAmbrel();
    if (Pages.empty()) Keep(page);
    page->ComboTotalType->setCurrentIndex(item);
    page->SetStaff(nullptr);
    page->SetShop(shop ? ShopList->FindByID(shop) : nullptr);
    page->SetTransitionTerm(first, last);
    return page;
  }
  static QString Row(const TStringGrid* grid, int row) { return grid->Rows(row).join(u'|'); }
  // Incremented before use, so the first slip is number 1; shared by both shops.
  int FSlip = 0;
};

TEST_F(Ambrel, TheTrendRowsOfAMonthRange) {
  // January 2024 sums February 2023 to January 2024: 12 × 1,000. February drops to 11,000, so its
  // error is -1,000, its growth 11,000 / 12,000 = 91.7% and its average 11,000 / 12 = 917. The
  // half-year ratio of January is 12,000 / 7,000 = 171.4%, 7,000 being the total at July 2023.
  TFormAnalyzeForAmbrel* page = Open(1, Day(2024, 1, 1), Day(2024, 3, 1));
  EXPECT_TRUE(page->PanelVisitType->isHidden());
  EXPECT_FALSE(page->PanelStaff->isHidden());
  EXPECT_EQ(page->BuiltShopID(), 1);
  // -1 stands for no choice, both for the shop and for the staff member.
  EXPECT_EQ(page->BuiltStaffID(), -1);
  EXPECT_EQ(Text(page->Title()), Text(QStringLiteral("売上趨勢表[技術売上] 2024年1月～2024年3月の店1")));
  // January's totals reach back into 2023; February has no slips and its total adds the
  // other eleven months; the half-year ratio compares with the total six months earlier.
  EXPECT_EQ(Lines(Rows(page->GridData)),
            Lines({QStringLiteral("月|2024年1月|2月|3月"), QStringLiteral("当月実績|1,000|0|1,000"),
                   QStringLiteral("12ヶ月合計|12,000|11,000|11,000"), QStringLiteral("趨勢誤差|0|-1,000|0"),
                   QStringLiteral("趨勢伸率|100.0%|91.7%|100.0%"), QStringLiteral("12ヶ月平均|1,000|917|917"),
                   QStringLiteral("半期UP率|171.4%|137.5%|122.2%")}));
  // One point a month on each line, labelled with its heading.
  ASSERT_EQ(page->Series1->count(), 3);
  ASSERT_EQ(page->Series2->count(), 3);
  // The x value is the month's position counted from 1, not a date, so February is 2 here. The
  // headings come separately from PointLabels.
  EXPECT_EQ(page->Series1->at(1), QPointF(2, 0));
  EXPECT_EQ(page->Series2->at(2), QPointF(3, 11000));
  EXPECT_EQ(page->PointLabels(), (QStringList{QStringLiteral("2024年1月"), QStringLiteral("2月"), QStringLiteral("3月")}));
  EXPECT_EQ(Text(page->Chart1->chart()->title()), Text(QStringLiteral("売上趨勢 技術売上")));
  EXPECT_EQ(page->GridData->DefaultColWidth(), 70);
  EXPECT_EQ(page->ComboTotalType->maxVisibleItems(), 99);
  // Print colours: the heading row, the label column, the figures.
  struct TCase {
    int Col, Row;
    TColor Color;
    int Align;
  };
  const TCase cases[] = {{0, 0, clSheetHeader, 1}, {2, 0, clSheetHeader, 1}, {0, 3, clSheetNameCol, 0},
                         {2, 3, clWhite, 2}};
  QImage image(4, 4, QImage::Format_RGB32);
  // The painter is there because the call needs one; nothing drawn on the small image is compared.
  QPainter painter(&image);
  for (const TCase& c : cases) {
    // A fresh parameter for each cell, so a value left unset cannot be hidden by the cell before.
    TCellParam param;
    page->GetPrintCellParam(page->GridData, painter, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Color) << c.Col << "," << c.Row;
    EXPECT_EQ(param.HorzAlign, c.Align) << c.Col << "," << c.Row;
  }
}

// There are no slips before January 2023. January's growth would divide by a total of 0, and both
// half-year ratios compare with totals of 2022, so these show a dash. February has 2,000 / 1,000 =
// 200.0%. The average still divides by 12: 1,000 / 12 = 83.
TEST_F(Ambrel, RatiosShowADashWithoutAComparisonTotal) {
  TFormAnalyzeForAmbrel* page = Open(1, Day(2023, 1, 1), Day(2023, 2, 1));
  EXPECT_EQ(Lines(Rows(page->GridData)),
            Lines({QStringLiteral("月|2023年1月|2月"), QStringLiteral("当月実績|1,000|1,000"),
                   QStringLiteral("12ヶ月合計|1,000|2,000"), QStringLiteral("趨勢誤差|1,000|1,000"),
                   QStringLiteral("趨勢伸率|-|200.0%"), QStringLiteral("12ヶ月平均|83|167"),
                   QStringLiteral("半期UP率|-|-")}));
  // A count: a comparison total of 1 is above 0.
  page->ComboTotalType->setCurrentIndex(3);
  // One slip a month gives totals of 1 and 2, hence 2 / 1 = 200.0%.
  EXPECT_EQ(Text(Row(page->GridData, 4)), Text(QStringLiteral("趨勢伸率|-|200.0%")));
}

// Technique sales are 1,000 + 500 + 3,000 = 4,500 with the claim's 500 in. The slip count is 3
// without the claim, and 2 of those have techniques; the slip with two techniques counts once. Two
// nominations remain, by staff 0 and staff 5, as the third belongs to the claim.
TEST_F(Ambrel, EachItemSumsItsField) {
  // Sales take the claim in, every count leaves it out; a nomination of staff 0 counts.
  const char* const expected[] = {"4,500", "2,400", "6,900", "3", "2", "1", "1", "1", "2"};
  TFormAnalyzeForAmbrel* page = Open(2, Day(2024, 3, 1), Day(2024, 3, 1));
  for (int item = 0; item < 9; ++item) {
    page->ComboTotalType->setCurrentIndex(item);
    EXPECT_EQ(Text(page->GridData->Cells(1, 1)), expected[item]) << Text(page->ComboTotalType->itemText(item));
    EXPECT_TRUE(page->Title().startsWith(QStringLiteral("売上趨勢表[") + page->ComboTotalType->itemText(item) + u']'));
  }
  // Open also sets the item back to 0, so this is technique sales again: 1,000 of shop 1 and 4,500
  // of shop 2.
  Open(0, Day(2024, 3, 1), Day(2024, 3, 1));
  EXPECT_EQ(Text(page->GridData->Cells(1, 1)), "5,500") << "all shops";
}

TEST_F(Ambrel, AnotherItemReadsTheWorkTableAndAnotherChoiceRebuildsIt) {
  TFormAnalyzeForAmbrel* page = Open(1, Day(2024, 3, 1), Day(2024, 3, 1));
  // Inserted after the page has built its work table, so the figure tells whether a later step
  // read the old table or rebuilt it.
  Slip(1, Day(2024, 3, 20), 2, 7000, 0, 1, {});
  page->ComboTotalType->setCurrentIndex(2);
  EXPECT_EQ(Text(page->GridData->Cells(1, 1)), "1,000") << "not rebuilt for another item";
  page->SetTransitionTerm(Day(2024, 2, 1), Day(2024, 3, 1));
  // March is now the second month of the range and moves to column 2: 1,000 + 7,000.
  EXPECT_EQ(Text(page->GridData->Cells(2, 1)), "8,000") << "a new range rebuilds";
  // A further slip gives the shop change its own visible effect; without it an old table could not
  // be told from a new one for shop 1.
  Slip(1, Day(2024, 3, 21), 2, 100, 0, 1, {});
  page->SetShop(nullptr);
  EXPECT_EQ(Text(page->GridData->Cells(2, 1)), "15,000") << "a shop change rebuilds: 8,100 of shop 1 and 6,900 of shop 2";
  EXPECT_EQ(page->BuiltShopID(), -1);
}

TEST_F(Ambrel, AStaffMembersVisitRowsOfEveryShop) {
  // Slip 500 of shop 1 holds two visit types; staff 5's row of shop 2 is not staff 4's.
  VisitRow(1, 500, 1, Day(2024, 3, 8), 4, 2000, 0, {});
  // The same slip again under another visit type. Both rows count, so the figure for visits is 3
  // with the row of shop 2.
  VisitRow(1, 500, 2, Day(2024, 3, 8), 4, 0, 800, {});
  // Slip number 500 again, but in shop 2: slip numbers are unique only within a shop.
  VisitRow(2, 500, 1, Day(2024, 3, 9), 4, 1000, 0, 0);
  // Nominating staff 4 does not make this row theirs; it belongs to staff 5, and 9,999 would stand
  // out in any sum.
  VisitRow(2, 501, 1, Day(2024, 3, 9), 5, 9999, 0, 4);
  TFormAnalyzeForAmbrel* page = Open(1, Day(2024, 3, 1), Day(2024, 3, 1));
  // The page was opened for shop 1, yet the result has to include shop 2's row. SetUp's Slip_R
  // slips also carry staff 4 but do not add to the sums, because a staff member's figures come
  // from Slip_V.
  page->SetStaff(AllStaffList->FindByID(4));
  EXPECT_EQ(page->BuiltStaffID(), 4);
  EXPECT_EQ(page->BuiltShopID(), -1) << "a staff member clears the shop";
  EXPECT_TRUE(page->Title().endsWith(QStringLiteral("の山田 花子"))) << Text(page->Title());
  // 2,000 + 1,000 of techniques and 800 of retail make 3,800. Two of the three rows have technique
  // sales, and one has a nomination, that of staff 0.
  const char* const expected[] = {"3,000", "800", "3,800", "3", "2", "0", "3", "0", "1"};
  for (int item = 0; item < 9; ++item) {
    page->ComboTotalType->setCurrentIndex(item);
    EXPECT_EQ(Text(page->GridData->Cells(1, 1)), expected[item]) << Text(page->ComboTotalType->itemText(item));
  }
}

// The rows of the work table, ordered by shop, slip and visit type.
QStringList MonthlyWorkRows() {
  // This table object belongs to the shared data module, so the closer gives it back closed when
  // the function returns.
  TTable& table = GetDModuleOriginal()->TableTool;
  TDataSetCloser closer(table);
  // Closed before the name is changed, in case an earlier use left it open on another table.
  table.Close();
  table.SetTableName(QStringLiteral("~slip_for_monthly_total.db"));
  table.Open();
  QStringList rows;
  for (table.First(); !table.Eof(); table.Next()) {
    QStringList row;
    for (const char* name : {"ShopID", "SlipID", "VisitTypeID", "YM", "StaffID", "IsNew", "IsRet", "IsFix", "IsNamed",
                             "IsShopCustomer", "IsTech", "IsClaim", "IsNotClaim", "TotalSalesWithoutTax"}) {
      const TField& f = table.FieldByName(QString::fromLatin1(name));
      // Null is written as a dash, to keep it apart from a stored 0.
      row << (f.IsNull() ? QStringLiteral("-") : QString::number(f.AsFloat()));
    }
    rows << row.join(u'|');
  }
  // A text sort, not a numeric one. It gives slip order here because the slip numbers within a
  // shop have equal length; slip 9 would come after slip 15.
  rows.sort();
  return rows;
}

TEST_F(Ambrel, TheWorkTableOfAShopAllShopsOrAStaffMember) {
  // Written directly rather than with Slip, which has no argument for IsShopCustomer.
  Insert("Slip_R", {{"ShopID", 2}, {"SlipID", 90}, {"Date", Day(2024, 3, 6)}, {"StaffID", 4}, {"CustomerTypeID", 2},
                    {"TechSalesWithoutTax", 100}, {"TotalSalesWithoutTax", 100}, {"TechCount", 1}, {"IsClaim", 0},
                    {"IsShopCustomer", 1}});
  TDModuleOriginal* dm = GetDModuleOriginal();
  // YM is the year times 100 plus the month, 202403. IsNamed is null without a nomination and 1
  // for staff 0, and IsTech is null for slip 17, which has no technique.
  dm->BuildMonthlySlipTable(2, -1, Day(2024, 3, 1), Day(2024, 3, 31));
  // ShopID|SlipID|VisitTypeID|YM|StaffID|IsNew|IsRet|IsFix|IsNamed|IsShopCustomer|IsTech|IsClaim|IsNotClaim|Total
  EXPECT_EQ(Lines(MonthlyWorkRows()), Lines({QStringLiteral("2|15|0|202403|4|1|0|0|-|0|1|0|1|1000"),
                                            QStringLiteral("2|16|0|202403|4|0|1|0|1|0|1|1|0|500"),
                                            QStringLiteral("2|17|0|202403|4|0|1|0|1|0|-|0|1|2000"),
                                            QStringLiteral("2|18|0|202403|4|0|0|1|1|0|1|0|1|3400"),
                                            QStringLiteral("2|90|0|202403|4|0|1|0|-|1|1|0|1|100")}));
  // Shop 0 or staff 0 is no choice: every shop's slips of the days.
  for (const auto& [shop, staff] : {std::pair{0, -1}, std::pair{-1, 0}, std::pair{-1, -1}}) {
    dm->BuildMonthlySlipTable(shop, staff, Day(2024, 3, 1), Day(2024, 3, 31));
    // Six rows are shop 1's one slip of March and the five of shop 2, slip 90 included.
    EXPECT_EQ(MonthlyWorkRows().size(), 6) << shop << " " << staff;
  }
  // Staff 1's visit rows of every shop in the days: one per visit type.
  VisitRow(1, 600, 1, Day(2024, 3, 8), 1, 2000, 0, {});
  VisitRow(1, 600, 2, Day(2024, 3, 8), 1, 0, 800, {});
  // One day before the range, so it must be left out although the staff member matches.
  VisitRow(2, 601, 1, Day(2024, 2, 29), 1, 1000, 0, 0);
  // Names staff 1 but belongs to staff 5, so it stays out as well.
  VisitRow(2, 602, 1, Day(2024, 3, 9), 5, 9999, 0, 1);
  // The shop is no choice here and the staff member decides. The totals 2000 and 800 are derived
  // from technique plus retail sales, as the visit rows hold no total.
  dm->BuildMonthlySlipTable(-1, 1, Day(2024, 3, 1), Day(2024, 3, 31));
  EXPECT_EQ(Lines(MonthlyWorkRows()), Lines({QStringLiteral("1|600|1|202403|1|0|1|0|-|0|1|0|1|2000"),
                                            QStringLiteral("1|600|2|202403|1|0|1|0|-|0|-|0|1|800")}));
}

TEST_F(Ambrel, ThePrintedPageDrawsTheChartUnderTheGrid) {
  TFormAnalyzeForAmbrel* page = Open(1, Day(2023, 7, 1), Day(2024, 3, 1));
  EXPECT_EQ(Text(Row(page->GridData, 0)), Text(QStringLiteral("月|2023年7月|8月|9月|10月|11月|12月|2024年1月|2月|3月")))
      << "the year at the first month and where it changes";
  const QString pdf = Folder.Path() + QStringLiteral("/ambrel.pdf");
  // The printer device is shared, so the file name and the format are set back after printing;
  // otherwise later printing would still go to this file.
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  // Runs against the real print dialog instead of giving a ready answer, so that the colour choice
  // passes through the dialog's own controls.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    // Colour has to be chosen before OK, because the checks at the end look for red and green
    // pixels.
    dlg.ColorGroup->button(1)->click();  // "カラー"
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  page->ButtonPrintClick();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  EXPECT_TRUE(text.contains(QStringLiteral("12ヶ月合計"))) << Text(text);
  // With -singlefile the tool adds just ".png" to the given name and no page number, which is the
  // name loaded below. 40 dots per inch keep the pixel loops short.
  RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                         QStringLiteral("-singlefile"), pdf, pdf + QStringLiteral("-page")});
  const QImage image(pdf + QStringLiteral("-page.png"));
  ASSERT_FALSE(image.isNull());
  // The grid's lowest row of the name column, then the lines' pixels below it.
  const QRgb nameCol = ToQColor(clSheetNameCol).rgb() & 0xFFFFFF;
  // Rows are scanned downwards, so the last match is the lowest. The value stays at -1 if the
  // colour is not on the page, and the assertion then stops the test.
  int gridBottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == nameCol) gridBottom = y;
  ASSERT_GT(gridBottom, 0);
  int red = 0, green = 0;
  // Starting below the grid keeps its own colours out of the counts, so what is found there must
  // be the chart.
  for (int y = gridBottom + 1; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor px(image.pixel(x, y));
      // Ranges instead of exact colours, since the low resolution blends the lines with their
      // background. Black and grey text fits neither test, as one channel has to stand out from
      // the other two.
      if (px.red() > 180 && px.green() < 90 && px.blue() < 90) ++red;
      if (px.green() > 90 && px.red() < 80 && px.blue() < 80) ++green;
    }
  // More than ten pixels are asked for, so that a few stray ones do not pass for a line.
  EXPECT_GT(red, 10) << "当月実績";
  EXPECT_GT(green, 10) << "12ヶ月合計";
}

}  // namespace
}  // namespace vesmar::test
