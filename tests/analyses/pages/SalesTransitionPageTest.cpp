// The sales transition page over a real data folder: the month table of January to March
// 2024 (distinct slips, named visit-type lines, converted sales and the average spend), the
// axis maxima with their floors, the staff filter, a reversed range, the work table built only
// for a new month range, and the table printed.
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarTransitionOfTotalFm.h"

#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QLegendMarker>
#include <QCoreApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

QStringList GridRow(const TStringGrid* grid, int row) {
  QStringList texts;
  for (int c = 0; c < grid->ColCount(); ++c) texts << grid->Cells(c, row);
  return texts;
}

TEST(SalesTransitionPage, MonthTableAxesStaffFilterAndRange) {
  TAnalysisPageFolder f;
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  TShop* shop = f.AddShop(1, QStringLiteral("本店"));
  TVisitType* hair = f.AddVisitType(1, QStringLiteral("ヘア"));
  TVisitType* nail = f.AddVisitType(2, QStringLiteral("ネイル"));
  f.AddStaff(1, QStringLiteral("山田"), QStringLiteral("花子"), shop, {hair, nail});
  TStaff* sato = f.AddStaff(2, QStringLiteral("佐藤"), QStringLiteral("一郎"), shop, {hair});
  Environment->ApplicationKinds = TIntSet{akOffice};
  // January: a slip with two named lines (ヘア 3,000 + goods 1,000, ネイル 2,000) and a free
  // one of 佐藤 (4,000); February nothing; March one slip of 700,000.
  f.AddSlip({.ShopID = 1, .SlipID = 1, .Date = EncodeDate(2024, 1, 10), .CustomerShopID = 1, .CustomerID = 1,
             .NamedStaffID = 1, .VisitTypes = {1, 2}, .TechSales = 5000, .ItemSales = 1000, .TypeSales = {3000, 2000}});
  f.AddSlip({.ShopID = 1, .SlipID = 2, .Date = EncodeDate(2024, 1, 11), .CustomerShopID = 1, .CustomerID = 2,
             .StaffID = 2, .TechSales = 4000});
  f.AddSlip({.ShopID = 1, .SlipID = 3, .Date = EncodeDate(2024, 3, 5), .CustomerShopID = 1, .CustomerID = 3,
             .TechSales = 700000});

  TFormTransitionOfTotal* page = GetFormTransitionOfTotal();
  int builds = 0;
  auto build = page->BuildWorkTable;
  page->BuildWorkTable = [&builds, build](TDateTime a, TDateTime b) {
    ++builds;
    build(a, b);
  };
  page->SetShop(nullptr);
  page->SetTaxType(1);
  page->SetTransitionTerm(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1));
  const TStringGrid* g = page->GridData;
  EXPECT_EQ(page->PageMain->currentWidget(), page->SheetTransition);
  // The period sheet is the last tab and hidden; the staff selector shows.
  EXPECT_EQ(page->PageMain->indexOf(page->SheetTotal), page->PageMain->count() - 1);
  EXPECT_FALSE(page->PageMain->isTabVisible(page->PageMain->indexOf(page->SheetTotal)));
  EXPECT_FALSE(page->PanelStaff->isHidden());
  EXPECT_EQ(g->FixedCols(), 1);
  // The legend names the two point series, not the lines joining their points.
  page->show();
  QCoreApplication::processEvents();
  QStringList legend;
  for (QLegendMarker* marker : page->Chart()->legend()->markers())
    if (marker->isVisible()) legend << marker->label();
  EXPECT_EQ(legend, (QStringList{"技術売上", "店販売上", "総客数", "指名客数"}));
  page->hide();
  EXPECT_EQ(GridRow(g, 0), (QStringList{"2024年", "1月", "2月", "3月"}));
  EXPECT_EQ(GridRow(g, 1), (QStringList{"総客数", "2", "0", "1"}));
  EXPECT_EQ(GridRow(g, 2), (QStringList{"指名客数", "2", "0", "0"})) << "each named line counts";
  EXPECT_EQ(GridRow(g, 3), (QStringList{"技術売上", "9,000", "0", "700,000"}));
  EXPECT_EQ(GridRow(g, 4), (QStringList{"店販売上", "1,000", "0", "0"}));
  EXPECT_EQ(GridRow(g, 5), (QStringList{"総売上", "10,000", "0", "700,000"}));
  EXPECT_EQ(GridRow(g, 6), (QStringList{"客単価", "5,000", "-", "700,000"})) << "over the distinct slips";
  EXPECT_DOUBLE_EQ(page->LeftAxisMax(), 910000);
  EXPECT_DOUBLE_EQ(page->RightAxisMax(), 200);
  const int built = builds;

  EXPECT_EQ(built, 0) << "the first load of every shop and member sums the rows without the copy";

  // A staff member: that member's lines, from the work table built now; going back to every
  // member groups the same table.
  page->SetStaff(sato);
  EXPECT_EQ(GridRow(g, 1), (QStringList{"総客数", "1", "0", "0"}));
  EXPECT_EQ(GridRow(g, 5), (QStringList{"総売上", "4,000", "0", "0"}));
  EXPECT_DOUBLE_EQ(page->LeftAxisMax(), 500000) << "the floor";
  EXPECT_EQ(builds, built + 1);
  page->SetStaff(nullptr);
  EXPECT_EQ(GridRow(g, 5), (QStringList{"総売上", "10,000", "0", "700,000"}));
  EXPECT_EQ(builds, built + 1);

  // The print holds the table.
  const QString printed = PrintedPdfText(dialogs, f.File(QStringLiteral("sales.pdf")), [page] { page->ButtonPrintClick(); });
  EXPECT_TRUE(printed.contains(QStringLiteral("700,000"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("金額")) && printed.contains(QStringLiteral("人数"))) << "the chart's axes below the table" << printed.toStdString();

  // One month: its column alone.
  page->SetTransitionTerm(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1));
  EXPECT_EQ(GridRow(g, 0), (QStringList{"2024年", "3月"}));
  EXPECT_EQ(GridRow(g, 1), (QStringList{"総客数", "1"}));
  // A reversed range: the captions and two columns; a new range builds the table again once
  // a load with a shop, member or visit type reads it.
  page->SetTransitionTerm(EncodeDate(2024, 3, 1), EncodeDate(2024, 1, 1));
  EXPECT_EQ(builds, built + 1);
  EXPECT_EQ(g->ColCount(), 2);
  EXPECT_EQ(GridRow(g, 0), (QStringList{"", ""}));
  EXPECT_EQ(GridRow(g, 6), (QStringList{"客単価", ""}));
  EXPECT_DOUBLE_EQ(page->LeftAxisMax(), 500000);
  EXPECT_DOUBLE_EQ(page->RightAxisMax(), 200);
  page->SetStaff(sato);
  EXPECT_EQ(builds, built + 2);
  delete page;
}

// The first load after a change of the months sums the visit-type rows straight from the
// slips; a load with a shop reads the work table and going back to every shop groups that
// table. Both give the same months: two shops' slips of one number are two customers, a slip
// of two visit types one, claims none (a row whose claim flag is empty is no claim), a month's
// last evening still in the month.
TEST(SalesTransitionPage, TheFirstLoadSumsTheSlipsAsTheWorkTableDoes) {
  TAnalysisPageFolder f;
  TScriptedDialogs dialogs;
  dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  TShop* shop1 = f.AddShop(1, QStringLiteral("本店"));
  f.AddShop(2, QStringLiteral("支店"));
  TVisitType* hair = f.AddVisitType(1, QStringLiteral("ヘア"));
  TVisitType* nail = f.AddVisitType(2, QStringLiteral("ネイル"));
  f.AddStaff(1, QStringLiteral("山田"), QStringLiteral("花子"), shop1, {hair, nail});
  Environment->ApplicationKinds = TIntSet{akOffice};
  f.AddSlip({.ShopID = 1, .SlipID = 1, .Date = EncodeDate(2024, 1, 10), .CustomerShopID = 1, .CustomerID = 1,
             .NamedStaffID = 1, .VisitTypes = {1, 2}, .TechSales = 5000, .ItemSales = 1000, .TypeSales = {3000, 2000}});
  f.AddSlip({.ShopID = 2, .SlipID = 1, .Date = EncodeDate(2024, 1, 31), .CustomerShopID = 2, .CustomerID = 1,
             .TechSales = 4000});
  f.AddSlip({.ShopID = 1, .SlipID = 2, .Date = EncodeDate(2024, 2, 3), .CustomerShopID = 1, .CustomerID = 2,
             .TechSales = 8000, .IsClaim = true});
  f.AddSlip({.ShopID = 1, .SlipID = 3, .Date = EncodeDate(2024, 2, 4), .CustomerShopID = 1, .CustomerID = 3,
             .TechSales = 6000});
  f.AddSlip({.ShopID = 2, .SlipID = 4, .Date = EncodeDate(2024, 2, 5), .CustomerShopID = 2, .CustomerID = 4,
             .TechSales = 9000});
  f.Exec(QStringLiteral("UPDATE Slip_V SET IsClaim=NULL WHERE ShopID=2 AND SlipID=4"));
  f.Exec(QStringLiteral("UPDATE Slip_V SET \"Date\"=? WHERE ShopID=2 AND SlipID=1"), {EncodeDate(2024, 1, 31) + 0.9});

  TFormTransitionOfTotal* page = GetFormTransitionOfTotal();
  int builds = 0;
  auto build = page->BuildWorkTable;
  page->BuildWorkTable = [&builds, build](TDateTime a, TDateTime b) {
    ++builds;
    build(a, b);
  };
  page->SetShop(nullptr);
  page->SetTaxType(1);
  page->SetTransitionTerm(EncodeDate(2024, 1, 1), EncodeDate(2024, 2, 1));
  const TStringGrid* g = page->GridData;
  const auto table = [g] {
    QStringList rows;
    for (int r = 0; r <= 6; ++r) rows << GridRow(g, r).join(u'|');
    return rows;
  };
  const QStringList first = table();
  EXPECT_EQ(builds, 0);
  EXPECT_EQ(first, (QStringList{"2024年|1月|2月", "総客数|2|2", "指名客数|2|0", "技術売上|9,000|15,000",
                                "店販売上|1,000|0", "総売上|10,000|15,000", "客単価|5,000|7,500"}));
  page->SetShop(shop1);
  EXPECT_EQ(builds, 1);
  EXPECT_EQ(GridRow(g, 1), (QStringList{"総客数", "1", "1"}));
  page->SetVisitType(nail);
  EXPECT_EQ(GridRow(g, 3), (QStringList{"技術売上", "2,000", "0"})) << "the shop's ネイル rows alone";
  page->SetVisitType(nullptr);
  page->SetShop(nullptr);
  EXPECT_EQ(table(), first) << "the table's grouping gives the first load's months";
  EXPECT_EQ(builds, 1);
  delete page;
}

}  // namespace
}  // namespace vesmar::test
