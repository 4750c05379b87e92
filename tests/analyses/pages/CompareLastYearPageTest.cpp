// The compare-with-last-year page over a real data folder (offscreen): the ratio colours and
// the totals column as a table of cases; the table of April 2023 to March 2024 with its graph,
// tax display, sex filter and analysis items; the shop list of a month, the item panel, the
// CSV and the print of the graph.
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarCompareLastYearFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QValueAxis>
#include <QImage>
#include <QLineSeries>
#include <QListWidget>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Returns the texts of one row from the first column to the last, so a comparison with a literal
// list also fails on a missing or an extra column.
QStringList Row(const TStringGrid* grid, int row) {
  QStringList texts;
  for (int c = 0; c < grid->ColCount(); ++c) texts << grid->Cells(c, row);
  return texts;
}

// TColor holds blue in its high byte and red in its low one, the reverse of the usual RRGGBB
// notation.
constexpr TColor kBlue = 0xFF0000, kRed = 0x0000FF;

// A page of its own for each test: the page keeps its loaded months, which belong to the
// folder of the test.
struct TPageScope {
  // Each test declares its scope after the folder. Locals are destroyed in reverse order, so the
  // page goes first, while the folder it was loaded from still exists.
  TFormCompareLastYear* Page = GetFormCompareLastYear();
  ~TPageScope() { delete Page; }
};

TEST(CompareLastYearPage, RatioCellsTotalsAndTheirColours) {
  TAnalysisPageFolder f;
  TPageScope scope;
  TFormCompareLastYear* page = scope.Page;
  TStringGrid* g = page->GridData;
  // Each case is one month (column 2) and the totals over it (column 3). With 5 against 0 there is
  // nothing to divide by: both ratio cells show "-", but the month's cell stays black while the
  // totals cell is blue.
  const struct {
    const char* Name;
    QString This, Last;
    QString Ratio;
    bool Mark;
    TColor Color;
    QString TotalRatio;  // of the totals column over this one month
    TColor TotalColor;
  } rows[] = {
      {"90 against 120", "90", "120", "75.0%", false, kRed, "75.0%", kRed},
      {"120 against 120", "120", "120", "100.0%", true, kBlue, "100.0%", kBlue},
      {"5 against 0", "5", "0", "-", false, clBlack, "-", kBlue},
      {"money with separators", "1,500", "1,000", "150.0%", true, kBlue, "150.0%", kBlue},
      // The totals of a figure row are whole numbers: 13 against 25.
      {"shares", "12.5%", "25.0%", "50.0%", false, kRed, "52.0%", kRed},
  };
  for (const auto& r : rows) {
    // The grid is reused for each case. 40 rows are the header and 13 groups of three: this year,
    // last year and their ratio.
    g->SetRowCount(40);
    g->SetColCount(4);
    for (int row = 1; row < 40; ++row)
      for (int c = 2; c < 4; ++c) {
        g->SetCells(c, row, QString());
        // Objects are cleared along with the texts, so that nothing the previous case attached to
        // a cell can decide the mark or colour of this one.
        g->SetObjects(c, row, nullptr);
      }
    g->SetCells(2, 1, r.This);
    g->SetCells(2, 2, r.Last);
    // The arguments are column, then row. The ratio in row 3 comes from the two rows above it: 90
    // over 120 gives 75.0%.
    page->SetRatioCell(g, 2, 3);
    EXPECT_EQ(g->Cells(2, 3), r.Ratio) << r.Name;
    EXPECT_EQ(TFormCompareLastYear::CellMark(g, 2, 3), r.Mark) << r.Name;
    EXPECT_EQ(TFormCompareLastYear::CellFontColor(g, 2, 3), r.Color) << r.Name;
    // The totals column is 3 and the months are the columns from 2 up to it. Its ratio is worked
    // out from the totals, not copied from the month: 12.5% and 25.0% total to 13 and 25, hence
    // 52.0% beside the month's 50.0%.
    page->SetTotalColumn(3);
    EXPECT_EQ(g->Cells(3, 3), r.TotalRatio) << r.Name;
    EXPECT_EQ(TFormCompareLastYear::CellFontColor(g, 3, 3), r.TotalColor) << r.Name;
    EXPECT_EQ(TFormCompareLastYear::CellFontColor(g, 2, 1), clBlack) << r.Name << ": a figure row";
  }

  // 客単価 of the totals column: the mean of the months above 0; the counts add up; a share
  // row's mean keeps its percent sign.
  g->SetRowCount(43);
  // Columns 2 to 4 are months and 5 is the totals. Row 37 is an average, row 16 a count, and rows
  // 40 and 41 belong to the first group after the 13 fixed ones, where the shares stand.
  g->SetColCount(6);
  const QString averages[] = {"1,000", "0", "3,000"}, counts[] = {"2", "-", "5"}, shares[] = {"10.0%", "", "30.0%"};
  for (int c = 2; c < 5; ++c) {
    g->SetCells(c, 37, averages[c - 2]);
    g->SetCells(c, 16, counts[c - 2]);
    g->SetCells(c, 40, shares[c - 2]);
    g->SetCells(c, 41, QString());
  }
  // The average is (1,000 + 3,000) / 2 = 2,000; taking in the month of 0 would give 1,333. The
  // count treats "-" as 0, so 2 + 5 = 7. The share is (10 + 30) / 2 = 20.0%, with the empty month
  // left out.
  page->SetTotalColumn(5);
  EXPECT_EQ(g->Cells(5, 37), QStringLiteral("2,000"));
  EXPECT_EQ(g->Cells(5, 16), QStringLiteral("7"));
  EXPECT_EQ(g->Cells(5, 40), QStringLiteral("20.0%"));
  EXPECT_EQ(g->Cells(5, 41), QStringLiteral("-")) << "no month with a share";

  // The cells' backgrounds by group parity (on paper), and the selected cell on screen.
  g->SetRowCount(8);
  g->SetColCount(4);
  // The three rows of a group share their colours and the groups alternate: rows 1 and 3 look
  // alike, 4 and 6 take the other set, and row 7 is back to the first.
  const struct {
    int Row;
    TColor Caption, Label, Figure;
  } looks[] = {{1, clGridRowLabel, clGridHighlight, clGridPaleYellow}, {3, clGridRowLabel, clGridHighlight, clGridPaleYellow},
               {4, clGridHeaderGreen, clGridFixedGreen, clWhite},      {6, clGridHeaderGreen, clGridFixedGreen, clWhite},
               {7, clGridRowLabel, clGridHighlight, clGridPaleYellow}};
  for (const auto& l : looks) {
    EXPECT_EQ(TFormCompareLastYear::CellBackground(g, 0, l.Row), l.Caption) << l.Row;
    EXPECT_EQ(TFormCompareLastYear::CellBackground(g, 1, l.Row), l.Label) << l.Row;
    EXPECT_EQ(TFormCompareLastYear::CellBackground(g, 2, l.Row), l.Figure) << l.Row;
  }
  // Row 0 is the header and belongs to no group.
  EXPECT_EQ(TFormCompareLastYear::CellBackground(g, 2, 0), clGridHeaderLight);
  // The grid needs a size before it is grabbed, or the cells probed below would not be in the
  // image.
  g->resize(400, 200);
  g->SetCol(2);
  g->SetRow(1);
  const QImage shown = g->grab().toImage();
  const auto pixel = [&](int col, int row) {
    // CellRect counts from the viewport while the image shows the whole widget with its frame, so
    // the point has to be mapped. Three pixels in from the corner keeps it off the cell's border.
    const QRect r = g->CellRect(col, row);
    return shown.pixelColor(g->viewport()->mapTo(g, r.topLeft() + QPoint(3, 3)));
  };
  EXPECT_EQ(pixel(2, 1), ToQColor(clGridCurrentRow)) << "the selected cell";
  // The highlight covers the selected cell alone: its neighbour in the same row keeps the colour
  // of its group.
  EXPECT_EQ(pixel(3, 1), ToQColor(clGridPaleYellow));
  EXPECT_EQ(pixel(3, 4), ToQColor(clWhite));

  // Grid texts are read back as numbers, so whatever a cell may show must parse: thousands
  // separators, a percent sign, a yen sign as backslash or as U+00A5, and surrounding spaces. "-"
  // and an empty text count as 0, which is how a month without data enters the sums.
  const struct {
    QString Text;
    double Value;
  } numbers[] = {{"1,234", 1234}, {"12.5%", 12.5}, {"\\1,000", 1000}, {QString(QChar(0x00A5)) + "2,000", 2000},
                 {" 7 ", 7},      {"-", 0},        {"", 0}};
  for (const auto& n : numbers) EXPECT_DOUBLE_EQ(TFormCompareLastYear::CellToFloat(n.Text), n.Value) << n.Text.toStdString();
}

// Shop 1, technique sales as entered without tax (10 %):
//   April 2023  30,000 × 3 (two female, one male; two with category 2)
//   April 2022  30,000 × 4 (all female; one with category 2)
//   June 2023   a claim slip of 1,500 only
//   29 February 2024  10,000;  1 and 28 February 2023  8,000 and 2,000
TEST(CompareLastYearPage, TheTableOfAYearWithItsGraph) {
  TAnalysisPageFolder f;
  f.AddShop(1, QStringLiteral("本店"));
  f.AddVisitType(1, QStringLiteral("ヘア"));
  Environment->ApplicationKinds = TIntSet{akOffice};
  int slip = 0;
  // The slip number doubles as the customer number, so each slip is a different customer. Only
  // type 1 gets a named staff member; the other types leave that field null.
  const auto add = [&](TDateTime date, double tech, int sex, bool claim = false, bool category2 = false, int type = 2,
                       double item = 0) {
    ++slip;
    f.AddSlip({.ShopID = 1, .SlipID = slip, .Date = date, .CustomerShopID = 1, .CustomerID = slip, .CustomerTypeID = type,
               .NamedStaffID = type == 1 ? QVariant(1) : QVariant(), .TechSales = tech, .ItemSales = item, .Sexuality = sex,
               .IsClaim = claim});
    // The category flag is written straight into the slip's row. The item shares below are the
    // share of a month's customers that have it.
    if (category2) f.Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_02=1 WHERE SlipID=?"), {slip});
  };
  // April 2023: a new customer (named), a repeat one introduced by a customer (with 1,000
  // retail) and a fixed one.
  add(EncodeDate(2023, 4, 3), 30000, 1, false, true, 1);
  add(EncodeDate(2023, 4, 4), 30000, 1, false, true, 2, 1000);
  // This relies on slip still holding the number of the slip just added, so it must stay directly
  // after that call.
  f.Exec(QStringLiteral("UPDATE Slip_R SET IntroducedType=2 WHERE SlipID=?"), {slip});
  add(EncodeDate(2023, 4, 5), 30000, 0, false, false, 3);
  for (int d = 1; d <= 5; ++d) add(EncodeDate(2023, 5, d), 1000, 1);
  for (int d = 1; d <= 4; ++d) add(EncodeDate(2022, 4, d), 30000, 1, false, d == 1);
  // A claim counts as sales but not as a customer: June shows 1,500 in row 19, yet 0 customers in
  // row 16 and 0 as the average in row 37.
  add(EncodeDate(2023, 6, 1), 1500, 1, true);
  add(EncodeDate(2024, 2, 29), 10000, 1);
  // These slips lie on the first and last day of the month, so both ends of February 2023 must be
  // included to reach 10,000. The 29 February of 2024 has no counterpart day and is compared
  // through its month.
  add(EncodeDate(2023, 2, 1), 8000, 1);
  add(EncodeDate(2023, 2, 28), 2000, 1);

  TPageScope scope;
  TFormCompareLastYear* page = scope.Page;
  // isVisibleTo asks whether the panel would show if the page did. The page itself is not shown
  // here, so isVisible would be false for each of them.
  EXPECT_FALSE(page->PanelVisitType->isVisibleTo(page));
  EXPECT_TRUE(page->PanelSexuality->isVisibleTo(page));
  EXPECT_TRUE(page->PanelStaff->isVisibleTo(page));
  TVesmarLargeCategoryList categories(true);
  for (int id : {2, 14}) categories.Add(TVesmarLargeCategory::NewWithID(id, QStringLiteral("分類%1").arg(id)));
  // One item with a single category and one with two. They go into the shared item list before the
  // page is given its term, as each item adds a group of three rows to the table.
  for (const auto& [id, caption, targets] : {std::tuple{1, "カット", std::vector<int>{2}}, std::tuple{2, "2と14", std::vector<int>{2, 14}}}) {
    auto item = TLargeCategoryAnalyzeItem::NewWithID(id, QString::fromUtf8(caption));
    for (int c : targets) item->Categories()->Add(categories.FindByID(c));
    LargeCategoryAnalyzeItemList->Add(std::move(item));
  }
  // No shop means the total over the shops, which the title words as 全店合計. Tax type 1 displays
  // amounts without tax and 2 with it.
  page->SetShop(nullptr);
  page->SetTaxType(1);
  // Both ends are given as the first day of a month, and the last month is included: the header
  // runs up to 3月.
  page->SetTransitionTerm(EncodeDate(2023, 4, 1), EncodeDate(2024, 3, 1));
  const TStringGrid* g = page->GridData;
  ASSERT_TRUE(g->isVisibleTo(page));
  EXPECT_EQ(Row(g, 0), (QStringList{"2023年", "", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月", "1月",
                                    "2月", "3月", "合計"}));
  // One header row and 15 groups of three: the 13 fixed ones and the two analysis items.
  EXPECT_EQ(g->RowCount(), 46);
  // The totals cover the months not picked out here as well: 3 + 5 in May + 0 + 1 make 9
  // customers. Their ratio again comes from the totals, 106,500 / 130,000 = 81.9%. The average
  // 13,667 is (30,000 + 1,000 + 10,000) / 3, without June's 0. Row 42 divides the shares as
  // displayed: 66.7 / 25.0 = 266.8%, where 2/3 over 1/4 would give 266.7%.
  const struct {
    int Row;
    QStringList Cells;  // columns 0 and 1, April, June, February, the totals
  } rows[] = {
      {16, {"総客数", "今年", "3", "0", "1", "9"}},
      {17, {"", "昨年", "4", "-", "2", "6"}},
      {18, {"", "比率", "75.0%", "-", "50.0%", "150.0%"}},
      {19, {"技術売上", "今年", "90,000", "1,500", "10,000", "106,500"}},
      {20, {"", "昨年", "120,000", "-", "10,000", "130,000"}},
      {21, {"", "比率", "75.0%", "-", "100.0%", "81.9%"}},
      {37, {"客単価", "今年", "30,000", "0", "10,000", "13,667"}},
      {40, {"カット比率", "今年", "66.7%", "", "", "66.7%"}},
      {41, {"", "昨年", "25.0%", "", "", "25.0%"}},
      {42, {"", "比率", "266.8%", "", "-", "266.8%"}},
      // Category 14 has no column: it is left out, and "2と14" counts as カット does.
      {43, {"2と14比率", "今年", "66.7%", "", "", "66.7%"}},
      {44, {"", "昨年", "25.0%", "", "", "25.0%"}},
  };
  for (const auto& r : rows) {
    // Month columns start at 2 with April, so June is 4, February 12 and the totals 14.
    const QStringList cells{g->Cells(0, r.Row), g->Cells(1, r.Row), g->Cells(2, r.Row), g->Cells(4, r.Row),
                            g->Cells(12, r.Row), g->Cells(14, r.Row)};
    EXPECT_EQ(cells, r.Cells) << "row " << r.Row;
  }
  EXPECT_EQ(page->Title(), QStringLiteral("昨年対比 2023年4月～2024年3月の全店合計[外税]"));

  // The graph: series of both years, points by month number.
  EXPECT_EQ(page->Series1->name(), QStringLiteral("総客数(2023年)"));
  EXPECT_EQ(page->Series2->name(), QStringLiteral("総客数(2022年)"));
  EXPECT_EQ(page->Series3->label(), QStringLiteral("技術売上(2023年)"));
  EXPECT_EQ(page->Series4->label(), QStringLiteral("技術売上(2022年)"));
  // The graph runs in calendar order, unlike the table, which starts with April. The index of a
  // point is its month less one.
  ASSERT_EQ(page->ChartMonths(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_DOUBLE_EQ(page->Series1->at(3).y(), 3) << "April is the fourth point";
  EXPECT_DOUBLE_EQ(page->Series2->at(3).y(), 4);
  EXPECT_DOUBLE_EQ(page->Series3->at(1), 10000) << "February";
  EXPECT_DOUBLE_EQ(page->Series4->at(3), 120000);
  // The bar sets are gathered over the chart's series in order, so the comparison fails on a
  // missing set, a third one or swapped years.
  QList<QBarSet*> bars;
  for (QAbstractSeries* s : page->Chart()->series())
    if (auto* b = qobject_cast<QBarSeries*>(s)) bars << b->barSets();
  EXPECT_EQ(bars, (QList<QBarSet*>{page->Series3, page->Series4})) << "both years' sales as bars";
  // The same data is loaded a second time on purpose: axes or series left over from the first load
  // would raise the counts below above 3.
  page->LoadData();
  EXPECT_EQ(page->Chart()->axes().size(), 3) << "the axes of a load replace those of the last";
  for (QAbstractAxis* axis : page->Chart()->axes(Qt::Vertical)) {
    auto* values = qobject_cast<QValueAxis*>(axis);
    ASSERT_NE(values, nullptr);
    // Customers are measured on the right axis and sales on the left. The largest figures are the
    // 5 customers of May 2023 and the 120,000 of April 2022, so neither may be cut off.
    const bool right = axis->alignment() == Qt::AlignRight;
    EXPECT_GE(values->max(), right ? 5 : 120000) << "over both years' figures";
    EXPECT_EQ(values->min(), 0);
  }
  EXPECT_EQ(page->Chart()->series().size(), 3);

  // With tax: the exclusive amounts with 10 % added, the counts as they are; the female
  // customers only.
  page->SetTaxType(2);
  QStringList april;
  // Steps of three from row 1 pick this year's row of each of the 13 fixed groups. The average is
  // 99,000 / 3 = 33,000 and leaves out the retail sale; 100,100 / 3 would be 33,367.
  for (int r = 1; r <= 37; r += 3) april << g->Cells(2, r);
  EXPECT_EQ(april, (QStringList{"1", "1", "1", "1", "1", "3", "99,000", "1,100", "33,000", "33,000", "33,000", "100,100",
                                "33,000"}));
  page->ComboSexuality->setCurrentIndex(1);
  // Setting the index in code does not emit activated, which Qt reserves for a choice by the user.
  // The handler is therefore called directly here, and for the shop below the signal is emitted by
  // hand.
  page->ComboSexualityChange();
  // Two of the three customers of April 2023 are female, as are all four of April 2022.
  EXPECT_EQ(g->Cells(2, 16), QStringLiteral("2"));
  EXPECT_EQ(g->Cells(2, 17), QStringLiteral("4"));
  EXPECT_EQ(page->Title(), QStringLiteral("昨年対比 2023年4月～2024年3月の全店合計(女性)[内税]"));
  // The entry is looked up by its text, so the test does not depend on what else the list holds or
  // in which order.
  const int shopEntry = page->ComboShop->findText(QStringLiteral("本店"));
  ASSERT_GE(shopEntry, 0);
  page->ComboShop->setCurrentIndex(shopEntry);
  Q_EMIT page->ComboShop->activated(shopEntry);
  EXPECT_NE(page->Shop, nullptr);
  EXPECT_EQ(page->Title(), QStringLiteral("昨年対比 2023年4月～2024年3月の本店(女性)[内税]"));
}

// Every fixed group with and without tax: the amounts take the 10 %, the counts stay as they
// are. Ten slips of each customer type in April 2023, all named and introduced by a staff
// member, 1,000 technique and 100 retail each.
TEST(CompareLastYearPage, TaxDisplayConvertsTheAmountsOnly) {
  TAnalysisPageFolder f;
  f.AddShop(1, QStringLiteral("本店"));
  f.AddVisitType(1, QStringLiteral("ヘア"));
  Environment->ApplicationKinds = TIntSet{akOffice};
  int slip = 0;
  for (int type = 1; type <= 3; ++type)
    for (int i = 0; i < 10; ++i) {
      ++slip;
      // Type and staff member are chosen so that the fixed groups all get a figure. With customer
      // numbers equal to slip numbers, the 30 slips are 30 customers.
      f.AddSlip({.ShopID = 1, .SlipID = slip, .Date = EncodeDate(2023, 4, 1 + i), .CustomerShopID = 1, .CustomerID = slip,
                 .CustomerTypeID = type, .NamedStaffID = 1, .TechSales = 1000, .ItemSales = 100});
    }
  // There is no WHERE: every slip counts as introduced, so that group must show 30 as well.
  f.Exec(QStringLiteral("UPDATE Slip_R SET IntroducedType=1"));

  TPageScope scope;
  TFormCompareLastYear* page = scope.Page;
  page->SetShop(nullptr);
  page->SetTaxType(1);
  page->SetTransitionTerm(EncodeDate(2023, 4, 1), EncodeDate(2024, 3, 1));
  const TStringGrid* g = page->GridData;
  // Group sales are technique only: 10 new customers at 1,000 give 10,000 without their retail.
  // 総売上 adds both, 30,000 + 3,000 = 33,000, or 36,300 with tax. 客単価 is 30,000 / 30.
  const struct {
    int Row;
    const char* Caption;
    QString Without, With;
  } rows[] = {
      {1, "新規客数", "10", "10"},           {4, "再来客数", "10", "10"},         {7, "固定客数", "10", "10"},
      {10, "指名客数", "30", "30"},          {13, "紹介客数", "30", "30"},        {16, "総客数", "30", "30"},
      {19, "技術売上", "30,000", "33,000"},  {22, "店販売上", "3,000", "3,300"},  {25, "新規客売上", "10,000", "11,000"},
      {28, "指名客売上", "30,000", "33,000"}, {31, "紹介客売上", "30,000", "33,000"}, {34, "総売上", "33,000", "36,300"},
      {37, "客単価", "1,000", "1,100"},
  };
  for (const bool withTax : {false, true}) {
    page->SetTaxType(withTax ? 2 : 1);
    for (const auto& r : rows) {
      // The caption is checked along with the figure, so a shifted group is reported as such and
      // not as a wrong amount.
      EXPECT_EQ(g->Cells(0, r.Row), QString::fromUtf8(r.Caption)) << r.Row;
      EXPECT_EQ(g->Cells(2, r.Row), withTax ? r.With : r.Without) << r.Caption << (withTax ? " with tax" : " without tax");
    }
  }
}

// Shops 1 本店, 2 駅前店 and the disabled 3 閉店; today is 10 May 2024.
TEST(CompareLastYearPage, ShopListItemPanelCsvAndPrint) {
  TAnalysisPageFolder f;
  TScriptedDialogs dialogs;
  // A dialog the test did not announce is reported as a failure with its text.
  dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  // A fraction of 0.4 is 9:36 in the morning. The date is fixed because the shop sheet takes its
  // first month from today: 10 May 2024 gives April 2024.
  FixedClock clock{EncodeDate(2024, 5, 10) + 0.4};
  f.AddShop(1, QStringLiteral("本店"));
  f.AddShop(2, QStringLiteral("駅前店"));
  // The disabled shop has a slip in April 2023, so its missing column below is due to the flag and
  // not to a lack of data.
  f.AddShop(3, QStringLiteral("閉店"))->SetEnabled(false);
  f.AddVisitType(1, QStringLiteral("ヘア"));
  Environment->ApplicationKinds = TIntSet{akOffice};
  int slip = 0;
  const auto add = [&](int shop, TDateTime date, double tech) {
    ++slip;
    f.AddSlip({.ShopID = shop, .SlipID = slip, .Date = date, .CustomerShopID = shop, .CustomerID = slip, .TechSales = tech});
  };
  add(1, EncodeDate(2024, 4, 2), 5000);
  add(1, EncodeDate(2024, 4, 3), 5000);
  add(2, EncodeDate(2024, 4, 3), 7000);
  add(1, EncodeDate(2023, 4, 3), 5000);
  add(3, EncodeDate(2023, 4, 3), 3000);
  add(1, EncodeDate(2023, 10, 3), 4000);
  add(2, EncodeDate(2022, 10, 3), 6000);

  TPageScope scope;
  TFormCompareLastYear* page = scope.Page;
  page->SetShop(nullptr);
  page->SetTaxType(1);
  page->SetTransitionTerm(EncodeDate(2023, 4, 1), EncodeDate(2024, 3, 1));
  EXPECT_DOUBLE_EQ(page->LoadedStartMonth, EncodeDate(2023, 4, 1));

  // The shop sheet opened for the first time: last month against the same month a year before.
  page->PageCompareLastYear->setCurrentWidget(page->SheetShop);
  ASSERT_TRUE(page->ShopListFilled());
  TStringGrid* shop = page->GridShop;
  EXPECT_TRUE(shop->isVisibleTo(page));
  EXPECT_EQ(Row(shop, 0), (QStringList{"2024年04月", "", "本店", "駅前店"})) << "no column for a disabled shop";
  // Shop 2 has one customer in April 2024 and none a year before, so last year and the ratio both
  // show "-" for it, while shop 1 has 2 against 1.
  EXPECT_EQ(Row(shop, 16), (QStringList{"総客数", "今年", "2", "1"}));
  EXPECT_EQ(Row(shop, 17), (QStringList{"", "昨年", "1", "-"}));
  EXPECT_EQ(Row(shop, 18), (QStringList{"", "比率", "200.0%", "-"}));
  EXPECT_EQ(page->ButtonMonth->Caption(), QStringLiteral("2024年04月"));
  EXPECT_EQ(page->Title(), QStringLiteral("昨年対比 店舗一覧 2024年4月[外税]"));
  EXPECT_DOUBLE_EQ(page->LoadedStartMonth, EncodeDate(2024, 4, 1)) << "outside the loaded months: built for the month";
  // The shop list has a column for each shop and covers one month, so the choice of office and
  // staff is disabled and the month button takes the place of the term.
  EXPECT_FALSE(page->PanelOffice->isEnabled());
  EXPECT_FALSE(page->PanelStaff->isEnabled());
  EXPECT_TRUE(page->PanelMonth->isVisibleTo(page));
  EXPECT_FALSE(page->PanelTransitionTerm->isVisibleTo(page));

  // A month inside the loaded months reuses the work tables; one outside builds them anew.
  page->SetTransitionTerm(EncodeDate(2023, 4, 1), EncodeDate(2024, 3, 1));
  page->MonthPicked(EncodeDate(2023, 10, 1));
  // The start month staying at April 2023 is the evidence that nothing was rebuilt; a rebuild for
  // the month would have moved it to October.
  EXPECT_DOUBLE_EQ(page->LoadedStartMonth, EncodeDate(2023, 4, 1));
  EXPECT_EQ(Row(shop, 16), (QStringList{"総客数", "今年", "1", "-"}));
  EXPECT_EQ(Row(shop, 17), (QStringList{"", "昨年", "-", "1"}));
  page->MonthPicked(EncodeDate(2024, 4, 1));
  EXPECT_DOUBLE_EQ(page->LoadedStartMonth, EncodeDate(2024, 4, 1));
  FOUND(ShopList->FindByID(2))->SetEnabled(false);
  // Picking the month already shown is still a refresh: the columns follow the shops enabled at
  // that moment.
  page->MonthPicked(EncodeDate(2024, 4, 1));
  EXPECT_EQ(Row(shop, 0), (QStringList{"2024年04月", "", "本店"}));
  // The shop is enabled again because the printed shop list at the end is searched for its name.
  FOUND(ShopList->FindByID(2))->SetEnabled(true);
  page->MonthPicked(EncodeDate(2024, 4, 1));

  // Back on the shop sheet after the table: the month chosen there stays.
  page->MonthPicked(EncodeDate(2023, 10, 1));
  page->PageCompareLastYear->setCurrentWidget(page->SheetData);
  page->PageCompareLastYear->setCurrentWidget(page->SheetShop);
  EXPECT_EQ(page->ButtonMonth->Caption(), QStringLiteral("2023年10月"));
  page->MonthPicked(EncodeDate(2024, 4, 1));

  // The item panel: 総客数 hidden in both grids and the other groups stored.
  page->PageCompareLastYear->setCurrentWidget(page->SheetData);
  page->ButtonSelectFieldsClick();
  EXPECT_EQ(page->FieldsPanelCurrentWidth(), TFormCompareLastYear::FieldsPanelWidth);
  // One entry for each fixed group, in table order. Entry i covers the rows from 3i + 1, so entry
  // 5 is rows 16 to 18.
  ASSERT_EQ(page->CLBox1->count(), 13);
  EXPECT_EQ(page->CLBox1->item(5)->text(), QStringLiteral("総客数"));
  // Clearing the check mark takes effect at once, on the grids and in the stored setting, without
  // a confirming step.
  page->CLBox1->item(5)->setCheckState(Qt::Unchecked);
  // Rows 15 and 19 are the neighbours of the hidden group and must keep their height of 18. A
  // height of -1 marks a hidden row.
  for (TStringGrid* grid : {page->GridData, shop})
    for (int r : {15, 16, 17, 18, 19}) EXPECT_EQ(grid->RowHeights(r), r >= 16 && r <= 18 ? -1 : 18) << r;
  // A group is stored by the number of its first row, so the list is 1, 4, 7 and so on with 16
  // missing.
  const QString stored = QStringLiteral("1,4,7,10,13,19,22,25,28,31,34,37");
  EXPECT_EQ(Environment->CompareLastYear.VisibleFields, stored);
  EXPECT_EQ(TIniFile(Environment->EnvironmentFileName).ReadString(QStringLiteral("CompareLastYear"), QStringLiteral("VisibleFields"), QString()),
            stored);
  page->LoadData();
  EXPECT_EQ(page->CLBox1->item(5)->checkState(), Qt::Unchecked) << "kept at the next load";
  EXPECT_EQ(page->GridData->RowHeights(16), -1);
  // The setting is written after each change, so clearing the entries one by one ends in an empty
  // list. The rows are hidden for the moment, but the next load takes an empty list to mean that
  // no choice was made.
  for (int i = 0; i < page->CLBox1->count(); ++i) page->CLBox1->item(i)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(Environment->CompareLastYear.VisibleFields, QString());
  EXPECT_EQ(page->GridData->RowHeights(1), -1);
  page->LoadData();
  EXPECT_EQ(page->CLBox1->item(0)->checkState(), Qt::Checked) << "an empty list shows every group";
  EXPECT_EQ(page->GridData->RowHeights(16), 18);
  page->ButtonCloseFields1Click();
  EXPECT_EQ(page->FieldsPanelCurrentWidth(), 0);

  // The CSV of the table (also with the graph in front).
  page->PageCompareLastYear->setCurrentWidget(page->SheetGraph);
  const QString file = f.File(QStringLiteral("compare.csv"));
  page->ExportCSV(file);
  // The file is in code page 932 with CRLF line ends, so it is decoded before it is split.
  const QStringList lines = FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"));
  // Fewer lines would make the accesses below run past the end of the list, hence the assertion.
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("2023年,,4月,5月,6月,7月,8月,9月,10月,11月,12月,1月,2月,3月,合計"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("新規客数,今年,"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral(",昨年,"))) << lines[2].toStdString();

  // The graph printed alone, stretched over the page, with the title at its top.
  const QString pdf = f.File(QStringLiteral("graph.pdf"));
  // Printing is redirected to a PDF and its text returned. The title must be found exactly once.
  const QString printed = PrintedPdfText(dialogs, pdf, [page] { page->ButtonPrintClick(); });
  EXPECT_EQ(printed.count(QStringLiteral("昨年対比 2023年4月～2024年3月の全店合計[外税]")), 1) << printed.toStdString();
  EXPECT_FALSE(printed.contains(QStringLiteral("新規客数"))) << "no table on the graph's page";
  // The PDF's text says nothing about the size of the chart, so the page is rendered with
  // pdftoppm, which must be installed. 20 dpi is enough to measure the extent, and with
  // -singlefile the output is graph.png without a page number.
  RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, f.File(QStringLiteral("graph"))});
  const QImage image(f.File(QStringLiteral("graph.png")));
  ASSERT_FALSE(image.isNull());
  // The bounds start crossed over, so a page without dark pixels gives a negative width and fails.
  int left = image.width(), right = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 200) left = std::min(left, x), right = std::max(right, x);
  EXPECT_GT(right - left, image.width() * 7 / 10) << "the chart spans the page";

  // The shop list printed with its columns.
  page->PageCompareLastYear->setCurrentWidget(page->SheetShop);
  // The print button follows the sheet in front: here it prints the shop list, above it printed
  // the graph.
  const QString shops = PrintedPdfText(dialogs, f.File(QStringLiteral("shops.pdf")), [page] { page->ButtonPrintClick(); });
  EXPECT_TRUE(shops.contains(QStringLiteral("駅前店"))) << shops.toStdString();
}

}  // namespace
}  // namespace vesmar::test
