// The team score chart offscreen on a real data folder. May 2024 at shop 3 (本店): the team
// target 動員 300, 技術売上 3,000,000, 客単価 10,000, 店販 300,000, 紹介 30, colour 30 %,
// perm 20 %, treatment 10 %. Up to the 10th 120 technique slips on seven dates (the 1st to the
// 7th; 10,000 each, every tenth with colour, every twentieth introduced); on the 15th 200 more;
// shop 4 has one slip on the 2nd.

#include "scores/team/GVXTestFolder.h"

#include "analyses/pages/VesmarChartFm.h"
#include "reports/VesmarChartGeometry.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXChartFm.h"
#include "scores/team/VesmarGVXDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// Drives the team score chart form against a temporary data folder and checks its grid, the radii
// of its octagons, the recorded picture and the printed page. The fixture stores a target and
// slips before a form exists, and Show then builds the form and loads May, so every test starts
// from the same figures. Grid and picture are fed by the same target and slips, which lets one set
// of numbers be checked as cell text, as distances and as pixels. Tests that change the stored
// data rely on the fixture being built anew for each test.
TDateTime Gm(int day) { return EncodeDate(2024, 5, day); }

class GVXChart : public ::testing::Test {
 protected:
  GVXChart() {
    // A dialog that no test has scripted counts as a failure, and its text goes into the message.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    F.Folder.AddShop(3, QStringLiteral("本店"));
    F.Folder.AddShop(4, QStringLiteral("支店"));
    // The shop must be added before it can be looked up here; the form's title later names it.
    CurrentShop = ShopList->FindByID(3);
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
    TGVXTarget target;
    target.CustomerCount = 300;
    target.TechSales = Currency(3000000);
    target.SalesPerCustomer = Currency(10000);
    target.ItemSales = Currency(300000);
    target.Front()->IntroduceCount = 30;
    // The rates are whole percentages of the customers: 30 of 300 customers gives 90 for the month
    // and 30 for the first third.
    target.Education()->ColorRate = 30;
    target.Education()->PermRate = 20;
    target.Education()->TreatmentRate = 10;
    EXPECT_TRUE(GetDModuleGVX()->SaveTarget(2024, 5, 3, &target));
    int id = 0;
    // All 321 slips go in between one BEGIN and COMMIT rather than each being committed alone.
    F.Folder.Exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < 120; ++i) {
      ++id;
      // i % 7 spreads the slips over seven dates, 18 on the 1st and 17 on each of the others. Of i
      // = 0 to 119, twelve are divisible by 10 (colour) and six by 20 (introduced), the counts the
      // grid and radii checks expect.
      F.Slip(3, id, Gm(1 + i % 7), {{"TechCount", 1}, {"TechSalesWithoutTax", 10000}, {"TotalSalesWithoutTax", 10000},
                                    {"LargeTechCategory_02", i % 10 == 0 ? 1 : 0},
                                    {"IntroducedStaffID", i % 20 == 0 ? 5 : 0}});
    }
    // These fall after the 10th, so the first checkpoint stays at 120 while the later two reach
    // 320 on eight dates.
    for (int i = 0; i < 200; ++i)
      F.Slip(3, ++id, Gm(15), {{"TechCount", 1}, {"TechSalesWithoutTax", 10000}, {"TotalSalesWithoutTax", 10000}});
    // Slip numbers start again at 1 for the other shop. This slip shows up only when all shops are
    // added together, as 121 instead of 120.
    F.Slip(4, 1, Gm(2), {{"TechCount", 1}, {"TechSalesWithoutTax", 5000}, {"TotalSalesWithoutTax", 5000}});
    F.Folder.Exec(QStringLiteral("COMMIT"));
  }
  // The form goes first, while the folder, dialogs and clock it may still use are alive.
  ~GVXChart() override { Page.reset(); }

  // The fixture keeps ownership; the returned pointer is valid until Page is replaced or reset, so
  // a second call invalidates the first pointer.
  TFormGVXChart* Show() {
    Page = std::make_unique<TFormGVXChart>();
    Page->Init();
    Page->SetMonth(2024, 5);
    return Page.get();
  }
  // Replays the recorded picture at its own size. Magenta marks whatever the picture leaves
  // unpainted, so a white or black pixel in a check was really drawn by it.
  QImage Rendered() const {
    QImage image(kChartPictureWidth, kChartPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    p.drawPicture(0, 0, Page->ChartMetafile);
    return image;
  }
  // Accepts the colour anywhere in the 3 by 3 pixels around the point, since a thin outline may
  // land one pixel off through rounding.
  static bool Near(const QImage& image, QPoint at, const QColor& colour) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (image.pixelColor(at + QPoint(dx, dy)) == colour) return true;
    return false;
  }

  // The clock stands in June 2024, so May is a finished month and July is still to come.
  FixedClock Clock{EncodeDateTime(2024, 6, 3, 9, 30, 0, 0)};
  TGVXTestFolder F;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TFormGVXChart> Page;
};

}  // namespace

TEST_F(GVXChart, TargetsResultsAndDifferencesAtTheThreeCheckpoints) {
  TFormGVXChart* p = Show();
  EXPECT_EQ(p->TermMode, 1);
  EXPECT_FALSE(p->LabelTargetHint->isVisibleTo(p)) << "the month has its target";
  EXPECT_TRUE(p->Title().startsWith(QStringLiteral("成績チャート図   2024年5月"))) << p->Title().toStdString();
  EXPECT_TRUE(p->Title().contains(QStringLiteral("本店")));
  TStringGrid* g = p->GridData;
  // One header row and four rows (target, result, difference, daily average) for each of three
  // checkpoints.
  ASSERT_EQ(g->RowCount(), 13);
  ASSERT_EQ(g->ColCount(), 9);
  EXPECT_EQ(g->Rows(0), (QStringList{"", "動員", "技術売上", "客単価", "店販", "紹介", "カラー", "パーマ", "トリートメント"}));
  // 120 customers on seven dates against a third of 300; 20 ÷ 7 shows 3.
  const QStringList day10[] = {
      {"10日までの目標", "100", "1,000,000", "10,000", "100,000", "10", "30 ( 30.0% )", "20 ( 20.0% )", "10 ( 10.0% )"},
      {"10日までの実数", "120", "1,200,000", "10,000", "0", "6", "12 ( 10.0% )", "0 ( 0.0% )", "0 ( 0.0% )"},
      {"10日までの差", "20", "200,000", "0", "-100,000", "-4", "-18", "-20", "-10"},
      {"10日までの差の1日平均", "3", "28,571", "-", "-14,286", "-1", "-3", "-3", "-1"},
  };
  // Relies on the four rows of a checkpoint following each other in the enum. The daily row
  // divides by dates with slips, not calendar days: -100,000 ÷ 7 = -14,286.
  for (int r = 0; r < 4; ++r) EXPECT_EQ(g->Rows(TFormGVXChart::RowTarget10 + r), day10[r]) << r;
  EXPECT_EQ(p->SlipDays(0), 7);
  // 客単価 keeps the whole target at every checkpoint; the 20th and the end count 320.
  for (int r : {int(TFormGVXChart::RowTarget20), int(TFormGVXChart::RowTargetEnd)})
    EXPECT_EQ(g->Cells(TFormGVXChart::ColSalesPerCustomer, r), QStringLiteral("10,000")) << r;
  EXPECT_EQ(g->Cells(TFormGVXChart::ColCustomer, TFormGVXChart::RowTarget20), QStringLiteral("200"));
  EXPECT_EQ(g->Cells(TFormGVXChart::ColCustomer, TFormGVXChart::RowActual20), QStringLiteral("320"));
  // The difference is 320 - 200 = 120, over the eight dates up to the 20th.
  EXPECT_EQ(g->Cells(TFormGVXChart::ColCustomer, TFormGVXChart::RowDaily20), QStringLiteral("15")) << "120 ÷ 8";
  EXPECT_EQ(g->Cells(TFormGVXChart::ColSalesPerCustomer, TFormGVXChart::RowDailyEnd), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(TFormGVXChart::ColCustomer, TFormGVXChart::RowTargetEnd), QStringLiteral("300"));

  // The points: the 10th's customers 160 from the centre, the end's on the outer ring (320 of
  // 300); the whole month's target for every checkpoint.
  const std::array<int, 8> ten = p->ChartRadii(0);
  // 120 of 300 on a radius of 400 gives 160. Measured against the checkpoint's own third of 100,
  // it would already sit on the outer ring.
  EXPECT_EQ(ten[0], 160);
  EXPECT_EQ(ten[1], 160) << "1,200,000 of 3,000,000";
  EXPECT_EQ(ten[2], 400) << "客単価 10,000 of 10,000";
  EXPECT_EQ(ten[3], 0);
  EXPECT_EQ(ten[4], 80) << "紹介 6 of 30";
  EXPECT_EQ(ten[5], 0) << "treatment";
  // The radii run in another order than the grid columns: treatment is at 5 and colour at 7. 12 ÷
  // 90 × 400 = 53.3, cut to 53.
  EXPECT_EQ(ten[7], 53) << "colour 12 of 90";
  // 320 ÷ 300 × 400 would be 427; the radius is held at 400.
  EXPECT_EQ(p->ChartRadii(2)[0], 400);

  // A month without slips: zero results, no per-day row.
  p->SetMonth(2024, 7);
  EXPECT_EQ(g->Cells(TFormGVXChart::ColCustomer, TFormGVXChart::RowActual10), QStringLiteral("0"));
  EXPECT_EQ(g->Cells(TFormGVXChart::ColCustomer, TFormGVXChart::RowTarget10), QStringLiteral("0")) << "no target stored";
  // No target: the line above the sheets says where the team targets are entered; with one, none.
  EXPECT_TRUE(p->LabelTargetHint->isVisibleTo(p));
  EXPECT_TRUE(p->LabelTargetHint->text().contains(QStringLiteral("「四班集計」（月報）の「目標入力」")))
      << p->LabelTargetHint->text().toStdString();
  EXPECT_TRUE(p->LabelTargetHint->text().startsWith(QStringLiteral("2024年7月のチームの目標が入力されていない")));
  // With no slip dates there is nothing to divide by, so the cells stay empty, even the 客単価 one
  // that otherwise shows a dash.
  for (int c = 1; c < 9; ++c) EXPECT_EQ(g->Cells(c, TFormGVXChart::RowDaily10), QString()) << c;
  EXPECT_EQ(p->ChartRadii(2), (std::array<int, 8>{}));
  // No fourth checkpoint, none before the first.
  p->SetMonth(2024, 5);
  // Makes sure the chart has radii again, so the zeros below come from the index and not from an
  // empty month.
  ASSERT_NE(p->ChartRadii(2), (std::array<int, 8>{}));
  EXPECT_EQ(p->ChartRadii(3), (std::array<int, 8>{}));
  EXPECT_EQ(p->ChartRadii(-1), (std::array<int, 8>{}));
}

// A team target entered on 月報 (目標入力) while the chart waits is read when it is shown again.
TEST_F(GVXChart, ATeamTargetEnteredElsewhereIsReadWhenTheChartIsShownAgain) {
  TFormGVXChart* p = Show();
  TStringGrid* g = p->GridData;
  EXPECT_EQ(g->Cells(TFormGVXChart::ColCustomer, TFormGVXChart::RowTargetEnd), QStringLiteral("300"));
  TGVXTarget target;
  target.CustomerCount = 600;
  // Saving again for the same month and shop replaces the fixture's target of 300.
  ASSERT_TRUE(GetDModuleGVX()->SaveTarget(2024, 5, 3, &target));
  ShowPage(p, nullptr);
  EXPECT_EQ(g->Cells(TFormGVXChart::ColCustomer, TFormGVXChart::RowTargetEnd), QStringLiteral("600"));
  p->hide();
}

TEST_F(GVXChart, FilledOrOutlinedWithoutReadingAgainAndTheTwoViews) {
  TFormGVXChart* p = Show();
  // Created fitted, the picture below the tool bar; the grid shows its 13 rows unscrolled.
  EXPECT_TRUE(p->ImageChart->Fit());
  EXPECT_TRUE(p->ScrollBox1->widgetResizable());
  p->resize(1000, 700);
  p->show();
  p->PageMain->setCurrentWidget(p->SheetChart);
  // The layout gets its final sizes only once the pending show and resize events have run.
  QCoreApplication::processEvents();
  EXPECT_GE(p->ScrollBox1->geometry().top(), p->PanelChartTool->geometry().bottom());
  EXPECT_GT(p->ScrollBox1->height(), 300);
  EXPECT_GE(p->GridData->height(), TFormGVXChart::RowCount * (p->GridData->DefaultRowHeight() + 1));
  p->hide();
  EXPECT_EQ(GetFormGVXChart(), GetFormGVXChart());
  EXPECT_TRUE(GetFormGVXChart());
  const QColor ten = ToQColor(0xC9FEFE);
  QImage image = Rendered();
  // The centre is at (650, 500), so this point lies 80 above it, well within the upward radius of
  // 160.
  EXPECT_EQ(image.pixelColor(640, 420), ten) << "inside the 10th's octagon, filled";
  EXPECT_EQ(image.pixelColor(650, 250), QColor(Qt::black)) << "the axis over the octagons";
  // Outlined: the data are not read again (the slips are gone, the picture keeps them).
  F.Folder.Exec(QStringLiteral("DELETE FROM Slip_R"));
  p->CBoxFill->click();
  image = Rendered();
  EXPECT_EQ(image.pixelColor(640, 420), QColor(Qt::white)) << "outlined only";
  EXPECT_TRUE(Near(image, QPoint(650, 340), ten)) << "the 10th's up point 160 from the centre";
  EXPECT_EQ(p->GridData->Cells(1, TFormGVXChart::RowActual10), QStringLiteral("120"));

  p->ButtonChartNormal->Click();
  EXPECT_FALSE(p->ImageChart->Fit());
  EXPECT_FALSE(p->ScrollBox1->widgetResizable());
  EXPECT_EQ(p->ImageChart->PictureRect(), QRect(8, 8, 1300, 1000));
  p->ButtonChartFit->Click();
  EXPECT_TRUE(p->ImageChart->Fit());
  EXPECT_TRUE(p->ScrollBox1->widgetResizable());
}

TEST_F(GVXChart, AllShopsLooksUpShopZeroAndShowsEveryShopsResults) {
  TFormGVXChart* p = Show();
  p->SetShop(nullptr);
  EXPECT_EQ(p->StartShopID, 0);
  TStringGrid* g = p->GridData;
  EXPECT_EQ(g->Cells(TFormGVXChart::ColCustomer, TFormGVXChart::RowTarget10), QStringLiteral("0"));
  EXPECT_EQ(g->Cells(TFormGVXChart::ColCustomer, TFormGVXChart::RowActual10), QStringLiteral("121"));
  // There are results but no target for shop 0 to measure them against, so every radius is zero.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p->ChartRadii(k), (std::array<int, 8>{})) << k;
}

TEST_F(GVXChart, TheGridCellsAndThePrintWithTheChartAbove) {
  TFormGVXChart* p = Show();
  const struct {
    int Col, Row;
    TColor Back;
  } cells[] = {{1, 0, clGridHeaderLight}, {0, TFormGVXChart::RowTarget20, clGridFixedGreen},
               {3, TFormGVXChart::RowTargetEnd, clGridFixedGreen}, {0, TFormGVXChart::RowDiff10, clGridRowLabel},
               {2, TFormGVXChart::RowActual20, clWhite}};
  for (const auto& c : cells) {
    QImage image(80, 18, QImage::Format_RGB32);
    // Black differs from all the expected backgrounds, so a cell left unpainted fails.
    image.fill(Qt::black);
    QPainter canvas(&image);
    p->GridDataDrawCell(canvas, c.Col, c.Row, image.rect());
    canvas.end();
    EXPECT_EQ(image.pixelColor(2, 2), ToQColor(c.Back)) << c.Col << "," << c.Row;
  }

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TempFolder out;
  const QString pdf = out.File(QStringLiteral("chart.pdf"));
  // The printer device is shared, so its format and file name are put back after printing. An
  // ASSERT in between would return early and leave later prints going to this file.
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  TVesmarPrintParam param;
  param.Orientation = 0;
  p->PrintReport(nullptr, &param);
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  // indexOf gives -1 for missing text, and the order in the extracted text stands in for the order
  // on the page.
  const int title = text.indexOf(QStringLiteral("成績チャート図"));
  const int legend = text.indexOf(QStringLiteral("末日までの集計"));
  const int grid = text.indexOf(QStringLiteral("10日までの目標"));
  EXPECT_GE(title, 0) << text.toStdString();
  EXPECT_GE(legend, 0);
  EXPECT_GT(grid, legend) << "the chart above the grid";
  EXPECT_TRUE(text.contains(QStringLiteral("1,200,000")));
}
