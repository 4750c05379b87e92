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

  // A staff member: that member's lines; the work table is not built again.
  page->SetStaff(sato);
  EXPECT_EQ(GridRow(g, 1), (QStringList{"総客数", "1", "0", "0"}));
  EXPECT_EQ(GridRow(g, 5), (QStringList{"総売上", "4,000", "0", "0"}));
  EXPECT_DOUBLE_EQ(page->LeftAxisMax(), 500000) << "the floor";
  EXPECT_EQ(builds, built);
  page->SetStaff(nullptr);

  // The print holds the table.
  const QString printed = PrintedPdfText(dialogs, f.File(QStringLiteral("sales.pdf")), [page] { page->ButtonPrintClick(); });
  EXPECT_TRUE(printed.contains(QStringLiteral("700,000"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("金額")) && printed.contains(QStringLiteral("人数"))) << "the chart's axes below the table" << printed.toStdString();

  // One month: its column alone.
  page->SetTransitionTerm(EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 1));
  EXPECT_EQ(GridRow(g, 0), (QStringList{"2024年", "3月"}));
  EXPECT_EQ(GridRow(g, 1), (QStringList{"総客数", "1"}));
  // A reversed range: the captions and two columns; a new range builds the table again.
  page->SetTransitionTerm(EncodeDate(2024, 3, 1), EncodeDate(2024, 1, 1));
  EXPECT_EQ(builds, built + 2);
  EXPECT_EQ(g->ColCount(), 2);
  EXPECT_EQ(GridRow(g, 0), (QStringList{"", ""}));
  EXPECT_EQ(GridRow(g, 6), (QStringList{"客単価", ""}));
  EXPECT_DOUBLE_EQ(page->LeftAxisMax(), 500000);
  EXPECT_DOUBLE_EQ(page->RightAxisMax(), 200);
  delete page;
}

}  // namespace
}  // namespace vesmar::test
