// The score chart: the radar's geometry as pure functions, and the page with its item dialog,
// offscreen over a data folder. May 2024 at shop 1 (no slip up to the 10th):
//   5/12 staff 1 5,000   5/15 staff 2 4,000   5/25 staff 1 6,000   5/28 staff 1 3,000
// Targets of May: shop 1 技術売上 30,000, 総客数 8, 客単価 5,000 (an average item), 店販売上 0,
// entered; staff 1 技術売上 9,000, entered; staff 2 none.
#include "analyses/pages/AnalysisPageFolder.h"
#include "database/DModuleUpgrade.h"
#include "analyses/pages/VesmarChartFm.h"
#include "reports/VesmarChartGeometry.h"
#include "analyses/pages/VesmarChartScoreItemSelectDlg.h"

#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "platform/inifile/IniFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <cmath>

namespace vesmar::test {
namespace {

// ---- the geometry ------------------------------------------------------------------------------

TEST(ScoreChartGeometry, APointIsTheAchievedShareOfTheTargetCutAtTheRing) {
  const struct {
    double Achieved, Target;
    int Radius;
  } cases[] = {
      {15000, 30000, 200}, {30000, 30000, 400}, {45000, 30000, 400},  // beyond the target: on the ring
      {1, 3, 133},         {0, 30000, 0},       {5000, 0, 0},         // no target: the centre
      {5000, -10, 0},      {-200, 1000, 0},     {1, 800, 0},          // 0.5 rounds to the even 0
      {3, 800, 2},                                                    // 1.5 rounds to 2
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChartPointRadius(c.Achieved, c.Target), c.Radius) << c.Achieved << " of " << c.Target;
}

TEST(ScoreChartGeometry, TheTargetOfACheckpoint) {
  EXPECT_DOUBLE_EQ(ChartTargetFactor(ccDay10, false), 1.0 / 3);
  EXPECT_DOUBLE_EQ(ChartTargetFactor(ccDay20, false), 2.0 / 3);
  EXPECT_DOUBLE_EQ(ChartTargetFactor(ccMonthEnd, false), 1);
  for (int checkpoint : {int(ccDay10), int(ccDay20), int(ccMonthEnd)})
    EXPECT_DOUBLE_EQ(ChartTargetFactor(checkpoint, true), 1) << "an average item, checkpoint " << checkpoint;
}

TEST(ScoreChartGeometry, EightAxesCounterClockwiseFromTheTop) {
  EXPECT_EQ(ChartDiagonal(400), 283);
  EXPECT_EQ(ChartDiagonal(100), 71);
  EXPECT_EQ(ChartDiagonal(0), 0);
  const QPoint expected[] = {{650, 100}, {367, 217}, {250, 500}, {367, 783},
                             {650, 900}, {933, 783}, {1050, 500}, {933, 217}};
  for (int axis = 0; axis < 8; ++axis) EXPECT_EQ(ChartAxisPoint(axis, 400), expected[axis]) << "axis " << axis;
  EXPECT_EQ(ChartAxisPoint(3, 10), QPoint(643, 507)) << "±Round(10 ÷ √2) = 7";
  EXPECT_EQ(ChartAxisPoint(8, 400), QPoint(650, 500)) << "no ninth axis";
  const QPolygon octagon = ChartOctagon({100, 0, 200, 0, 0, 0, 0, 0});
  ASSERT_EQ(octagon.size(), 9);
  EXPECT_EQ(octagon.first(), octagon.last()) << "closed";
  EXPECT_EQ(octagon[0], QPoint(650, 400));
  EXPECT_EQ(octagon[1], QPoint(650, 500)) << "an axis without value at the centre";
  EXPECT_EQ(octagon[2], QPoint(450, 500));
}

// ---- the page ----------------------------------------------------------------------------------

TDateTime ScD(int day) { return EncodeDate(2024, 5, day); }

class ScoreChart : public ::testing::Test {
 protected:
  void SetUp() override {
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Target.db", "D_Visit.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    // The target table with the fields later versions added (shop, tax type and rate).
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {1, 0});
    upgrade.RunAllUpgradeSteps();
    TShop* shop = F.AddShop(1, QStringLiteral("本店"));
    TVisitType* hair = F.AddVisitType(1, QStringLiteral("ヘア"));
    F.AddStaff(1, QStringLiteral("山田"), QStringLiteral("花子"), shop, {hair});
    F.AddStaff(2, QStringLiteral("佐藤"), QStringLiteral("次郎"), shop, {hair});
    F.AddStaff(3, QStringLiteral("鈴木"), QStringLiteral("三郎"), shop, {hair})->SetEnabled(false);
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
    Environment->Chart.SelectedScores = QStringLiteral("11,12,15,16,999");
    const struct {
      int Day;
      double Sales;
      int Staff;
    } slips[] = {{12, 5000, 1}, {15, 4000, 2}, {25, 6000, 1}, {28, 3000, 1}};
    int id = 0;
    for (const auto& s : slips) {
      ++id;
      TPageSlip slip{1, id, ScD(s.Day), 1, id};
      slip.TechSales = s.Sales;
      slip.StaffID = s.Staff;
      F.AddSlip(slip);
    }
    SaveTarget(sotShop, 1, {{u"技術売上", 30000}, {u"総客数", 8}, {u"客単価", 5000}});
    SaveTarget(sotStaff, 1, {{u"技術売上", 9000}});
  }
  void TearDown() override {
    Page.reset();
    SetChartMonthlyDataListPage({});
  }
  static void SaveTarget(uint8_t ownerType, int ownerID, std::initializer_list<std::pair<const char16_t*, double>> values) {
    auto target = TVesmarScore::NewForOwner(ownerType);
    target->InitItems();
    for (const auto& [caption, value] : values) target->SetFloat(QString::fromUtf16(caption), value);
    target->Status = sisDone;
    ASSERT_TRUE(GetDModuleMonthly()->SaveTarget(ownerID, 2024, 5, target.get()));
  }
  TFormChart* Show() {
    Page = std::make_unique<TFormChart>();
    Page->Init();
    Page->SetMonth(2024, 5);
    return Page.get();
  }
  void ChooseStaff(int index) {
    Page->ComboStaff->setCurrentIndex(index);
    Page->ComboStaffChange();
  }
  QImage Rendered() const {
    QImage image(kChartPictureWidth, kChartPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter p(&image);
    p.drawPicture(0, 0, Page->ChartMetafile);
    return image;
  }
  static QColor Colour(TColor c) { return ToQColor(c); }
  // Whether a pixel of the 3 × 3 square around the point has the colour.
  static bool Near(const QImage& image, QPoint at, const QColor& colour) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (image.pixelColor(at + QPoint(dx, dy)) == colour) return true;
    return false;
  }
  static int NonWhite(const QImage& image, const QRect& area) {
    int n = 0;
    for (int x = area.left(); x <= area.right(); ++x)
      for (int y = area.top(); y <= area.bottom(); ++y) n += image.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    return n;
  }

  TAnalysisPageFolder F;
  FixedClock Clock{EncodeDate(2024, 6, 10) + 0.4};
  TScriptedDialogs Dialogs;
  std::unique_ptr<TFormChart> Page;
};

// The difference rows and their means per business day, the rows a target of 0 leaves empty.
TEST(ScoreChartRows, TheDifferenceRows) {
  for (int row = TFormChart::RowTarget10; row < TFormChart::RowCount; ++row) {
    const bool difference = row == TFormChart::RowDiff10 || row == TFormChart::RowDaily10 ||
                            row == TFormChart::RowDiff20 || row == TFormChart::RowDaily20 ||
                            row == TFormChart::RowDiffEnd || row == TFormChart::RowDailyEnd;
    EXPECT_EQ(TFormChart::IsDifferenceRow(row), difference) << row;
  }
}

// A target entered on 目標入力 while the chart waits behind it is read when the chart is shown
// again.
TEST_F(ScoreChart, ATargetEnteredElsewhereIsReadWhenTheChartIsShownAgain) {
  TFormChart* p = Show();
  EXPECT_EQ(p->GridData->Cells(1, TFormChart::RowTargetEnd), QStringLiteral("30,000"));
  SaveTarget(sotShop, 1, {{u"技術売上", 60000}, {u"総客数", 8}, {u"客単価", 5000}});
  EXPECT_EQ(p->GridData->Cells(1, TFormChart::RowTargetEnd), QStringLiteral("30,000"));
  ShowPage(p, nullptr);
  EXPECT_EQ(p->GridData->Cells(1, TFormChart::RowTargetEnd), QStringLiteral("60,000"));
  EXPECT_EQ(MonthOf(p->StartDate), 5);
  p->hide();
}

TEST_F(ScoreChart, TargetsAgainstTheAchievedFiguresAtTheThreeCheckpoints) {
  TFormChart* p = Show();
  EXPECT_EQ(p->TermMode, 1) << "one month at a time";
  EXPECT_EQ(p->Title(), QStringLiteral("成績チャート図  2024年5月 本店（売上のあるクレーム含む）"));
  TStringGrid* g = p->GridData;
  ASSERT_EQ(g->RowCount(), 13);
  ASSERT_EQ(g->ColCount(), 6);
  // 999 is no catalogue item: a column without caption and values. 店販売上 has the target 0:
  // no differences. No slip up to the 10th: no mean per business day there.
  const QStringList expected[] = {
      {"", "技術売上", "店販売上", "総客数", "客単価", ""},
      {"10日までの目標", "10,000", "0", "3", "5,000", ""},
      {"10日までの実数", "0", "0", "0", "0", ""},
      {"10日までの差", "-10,000", "", "-3", "-5,000", ""},
      {"10日までの差の1日平均", "", "", "", "", ""},
      {"20日までの目標", "20,000", "0", "5", "5,000", ""},
      {"20日までの実数", "9,000", "0", "2", "4,500", ""},
      {"20日までの差", "-11,000", "", "-3", "-500", ""},
      {"20日までの差の1日平均", "-5,500", "", "-2", "-250", ""},
      {"末日までの目標", "30,000", "0", "8", "5,000", ""},
      {"末日までの実数", "18,000", "0", "4", "4,500", ""},
      {"末日までの差", "-12,000", "", "-4", "-500", ""},
      {"末日までの差の1日平均", "-3,000", "", "-1", "-125", ""},
  };
  for (int r = 0; r < 13; ++r) EXPECT_EQ(g->Rows(r), expected[r]) << "row " << r;
  EXPECT_EQ(p->TargetScore->OwnerType, sotShop);
  for (int r = 1; r < 13; ++r) EXPECT_EQ(TFormChart::IsTargetRow(r), r == 1 || r == 5 || r == 9) << r;
  // The chart's points from the grid: 技術売上 240 at the month's end, 120 at the 20th.
  EXPECT_EQ(p->ChartRadii(TFormChart::RowActualEnd), (std::array<int, 8>{240, 0, 200, 360, 0, 0, 0, 0}));
  EXPECT_EQ(p->ChartRadii(TFormChart::RowActual20), (std::array<int, 8>{120, 0, 100, 360, 0, 0, 0, 0}));
  EXPECT_EQ(p->ChartRadii(TFormChart::RowActual10), (std::array<int, 8>{}));
}

TEST_F(ScoreChart, AStaffMemberHasTheTargetsOfOwnerKindOne) {
  TFormChart* p = Show();
  QStringList entries;
  for (int i = 0; i < p->ComboStaff->count(); ++i) entries << p->ComboStaff->itemText(i);
  EXPECT_EQ(entries, (QStringList{"店全体", "山田 花子", "佐藤 次郎", "鈴木 三郎"})) << "disabled staff too";
  ChooseStaff(1);
  EXPECT_EQ(p->Title(), QStringLiteral("成績チャート図  2024年5月 山田 花子（売上のあるクレーム含む）"));
  EXPECT_EQ(p->TargetScore->OwnerType, sotStaff);
  TStringGrid* g = p->GridData;
  EXPECT_EQ(g->Cells(1, TFormChart::RowTargetEnd), QStringLiteral("9,000"));
  EXPECT_EQ(g->Cells(1, TFormChart::RowActualEnd), QStringLiteral("14,000")) << "staff 1's visits";
  EXPECT_EQ(g->Cells(1, TFormChart::RowDiffEnd), QStringLiteral("5,000"));
  EXPECT_EQ(p->ChartRadii(TFormChart::RowActualEnd)[0], 400) << "beyond the target: on the ring";
  // Staff 2 has no target: "-" in the target rows, no differences, every point at the centre.
  ChooseStaff(2);
  for (int r : {int(TFormChart::RowTarget10), int(TFormChart::RowTarget20), int(TFormChart::RowTargetEnd)})
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(g->Cells(c, r), QStringLiteral("-")) << c << "/" << r;
  EXPECT_EQ(g->Cells(1, TFormChart::RowActualEnd), QStringLiteral("4,000"));
  EXPECT_EQ(g->Cells(1, TFormChart::RowDiffEnd), QString());
  EXPECT_EQ(p->ChartRadii(TFormChart::RowActualEnd), (std::array<int, 8>{}));
  // All shops: no targets of a shop, the figures of every shop.
  ChooseStaff(0);
  p->SetShop(nullptr);
  EXPECT_EQ(p->ComboStaff->itemText(0), QStringLiteral("全体"));
  EXPECT_EQ(p->Title(), QStringLiteral("成績チャート図  2024年5月 全店合計（売上のあるクレーム含む）"));
  EXPECT_EQ(g->Cells(1, TFormChart::RowTargetEnd), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(1, TFormChart::RowActualEnd), QStringLiteral("18,000"));
}

// The return rates of the month ReturnMonths back are read once and show at each checkpoint.
TEST_F(ScoreChart, TheReturnRatesShowAtEveryCheckpoint) {
  TPageSlip again{1, 5, ScD(30), 1, 1};
  F.AddSlip(again);
  Environment->Chart.ReturnMonths = 0;
  Environment->Chart.SelectedScores = QStringLiteral("64,15");
  TFormChart* p = Show();
  for (int r : {int(TFormChart::RowActual10), int(TFormChart::RowActual20), int(TFormChart::RowActualEnd)})
    EXPECT_EQ(p->GridData->Cells(1, r), QStringLiteral("20.0")) << "one of May's five visits came back, row " << r;
  EXPECT_EQ(p->GridData->Cells(2, TFormChart::RowActualEnd), QStringLiteral("5"));
  EXPECT_EQ(p->GridData->Cells(2, TFormChart::RowActual10), QStringLiteral("0"));
}

TEST_F(ScoreChart, MoreThanEightItemsGoIntoTheGridAndTheFirstEightIntoTheChart) {
  Environment->Chart.SelectedScores = QStringLiteral("11,12,13,14,15,16,21,22,23,24");
  TFormChart* p = Show();
  EXPECT_EQ(p->GridData->ColCount(), 11);
  EXPECT_EQ(p->GridData->Cells(10, 0), QStringLiteral("紹介客数"));
  const QImage ten = Rendered();
  Environment->Chart.SelectedScores = QStringLiteral("11,12,13,14,15,16,21,22");
  p->RunLoadData();
  EXPECT_EQ(p->GridData->ColCount(), 9);
  EXPECT_TRUE(Rendered() == ten) << "the ninth and tenth items draw nothing";
}

TEST_F(ScoreChart, ThePictureShowsTheRingsAndTheOctagonsFilledOrOutlined) {
  TFormChart* p = Show();
  const QColor end = Colour(0xFFC78E), twenty = Colour(0xBBFDC7), grey = Colour(0x808080);
  // The month's end polygon reaches (450, 500) on the left and (395, 755) down-left; the 20th's
  // (550, 500) and the same down-left point.
  QImage image = Rendered();
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(470, 520), end);
  EXPECT_EQ(image.pixelColor(600, 520), twenty) << "the 20th over the month's end";
  EXPECT_EQ(image.pixelColor(650, 280), QColor(Qt::black)) << "the axis over the polygons";
  // The four rings on the empty up-right side: between the top and the up-right vertex.
  for (int radius : {100, 200, 300, 400}) {
    const int d = ChartDiagonal(radius);
    const QPoint middle(650 + d / 2, 500 - (radius + d) / 2);
    EXPECT_TRUE(Near(image, middle, grey)) << "ring " << radius;
  }
  EXPECT_EQ(image.pixelColor(650 + 40, 500 - 150), QColor(Qt::white)) << "between the rings";
  // The horizontal axis on both sides, past the polygons.
  for (int x : {650 - 300, 650 + 300}) EXPECT_TRUE(Near(image, QPoint(x, 500), QColor(Qt::black))) << "axis at " << x;
  // The four diagonal axes, black over polygons and empty sides alike, between the rings'
  // corners (71 and 141, 212 and 283 px out along a diagonal).
  for (int t : {110, 250})
    for (const QPoint& dir : {QPoint(1, -1), QPoint(-1, -1), QPoint(-1, 1), QPoint(1, 1)})
      EXPECT_TRUE(Near(image, QPoint(650, 500) + dir * t, QColor(Qt::black))) << "diagonal " << dir.x() << "," << dir.y() << " at " << t;

  // Unlabelled axes: no label right of the ring (axis 7 has no item) nor below (999 has no
  // caption); the label of 総客数 on the left.
  EXPECT_EQ(NonWhite(image, QRect(1055, 480, 140, 40)), 0);
  EXPECT_EQ(NonWhite(image, QRect(600, 905, 100, 30)), 0);
  EXPECT_GT(NonWhite(image, QRect(150, 480, 98, 40)), 20);

  p->CBoxFill->click();
  image = Rendered();
  EXPECT_EQ(image.pixelColor(470, 520), QColor(Qt::white)) << "outlined only";
  EXPECT_EQ(image.pixelColor(600, 520), QColor(Qt::white));
  EXPECT_EQ(image.pixelColor(500, 500), end) << "the month's end outline over the axis";
  EXPECT_EQ(image.pixelColor(600, 500), twenty);
  for (int radius : {100, 200, 300, 400}) {
    const int d = ChartDiagonal(radius);
    EXPECT_TRUE(Near(image, QPoint(650 + d / 2, 500 - (radius + d) / 2), grey)) << "ring " << radius;
  }
}

// The grid's cells: the header row, the row labels (green on target rows), white values with
// the differences in red below 0 and in blue above.
TEST_F(ScoreChart, TheGridCellsTakeTheirRowsLook) {
  TFormChart* p = Show();
  TStringGrid* g = p->GridData;
  g->SetRow(TFormChart::RowTarget10);
  const struct {
    int Col, Row;
    TColor Back;
  } cells[] = {{1, 0, clGridHeaderLight},
               {0, TFormChart::RowTarget20, clGridFixedGreen},
               {0, TFormChart::RowActual20, clGridRowLabel},
               {0, TFormChart::RowDiffEnd, clGridRowLabel},
               {1, TFormChart::RowTarget20, clGridFixedGreen},
               {1, TFormChart::RowActual20, clWhite},
               {2, TFormChart::RowDiffEnd, clWhite}};
  for (const auto& c : cells) {
    QImage image(80, 18, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    p->GridDataDrawCell(canvas, c.Col, c.Row, image.rect());
    canvas.end();
    EXPECT_EQ(image.pixelColor(40, 1).rgb(), ToQColor(c.Back).rgb()) << c.Col << "," << c.Row;
  }
  // A negative difference in red: "-12,000" at the month's end.
  QImage image(120, 18, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter canvas(&image);
  p->GridDataDrawCell(canvas, 1, TFormChart::RowDiffEnd, image.rect());
  canvas.end();
  int red = 0;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) {
      const QColor c = image.pixelColor(x, y);
      red += c.red() > 150 && c.green() < 100 && c.blue() < 100 ? 1 : 0;
    }
  EXPECT_GT(red, 5);
}

TEST_F(ScoreChart, TheChartFitsTheSheetOrShowsAtItsOwnSize) {
  TFormChart* p = Show();
  EXPECT_TRUE(p->ImageChart->Fit());
  EXPECT_TRUE(p->ScrollBoxChart->widgetResizable());
  p->ButtonChartNormal->Click();
  EXPECT_FALSE(p->ImageChart->Fit());
  EXPECT_FALSE(p->ScrollBoxChart->widgetResizable());
  EXPECT_EQ(p->ImageChart->size(), QSize(1316, 1016));
  EXPECT_EQ(p->ImageChart->PictureRect(), QRect(8, 8, 1300, 1000));
  p->ButtonChartFit->Click();
  EXPECT_TRUE(p->ImageChart->Fit());
  p->ImageChart->resize(650, 800);
  EXPECT_EQ(p->ImageChart->PictureRect(), QRect(0, 150, 650, 500)) << "proportional, centred";
}

TEST_F(ScoreChart, ThePrintHoldsTheTitleAndTheGrid) {
  TFormChart* p = Show();
  EXPECT_EQ(p->PrintOrientation, 0);
  const QString text = PrintedPdfText(Dialogs, F.File(QStringLiteral("chart.pdf")), [p] { p->ButtonPrint->Click(); });
  for (const char* expected : {"成績チャート図", "2024年5月", "本店", "末日までの実数", "18,000", "-5,500", "技術売上"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  const QString info = QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {F.File(QStringLiteral("chart.pdf"))}).Out);
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("595 x 842"))) << "portrait A4\n" << info.toStdString();
  // The chart centred across the sheet above the grid: the radar's vertical axis (the column
  // with the most drawn pixels) in the middle of the sheet; its labels at their screen size,
  // so that little of the band is ink (labels sized for the printer's resolution cover it).
  RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), F.File(QStringLiteral("chart.pdf")),
                                          F.File(QStringLiteral("chart"))});
  const QImage sheet(F.File(QStringLiteral("chart.png")));
  ASSERT_FALSE(sheet.isNull());
  int axis = -1, longest = 0, ink = 0;
  for (int x = 0; x < sheet.width(); ++x) {
    int drawn = 0;
    for (int y = sheet.height() / 8; y < sheet.height() * 5 / 8; ++y) drawn += sheet.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    ink += drawn;
    if (drawn > longest) {
      longest = drawn;
      axis = x;
    }
  }
  EXPECT_NEAR(axis, sheet.width() / 2, sheet.width() * 0.03);
  EXPECT_GT(longest, sheet.height() / 4) << "the axis spans the chart";
  EXPECT_LT(ink, 2000) << "the chart's labels at their screen size";
}

TEST_F(ScoreChart, TheDialogRefusesANinthItemAndStoresTheChoice) {
  TFormChart* p = Show();
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TChartScoreItemSelectDlg&>(d);
    EXPECT_EQ(dlg.HeaderText(), QStringLiteral("成績項目の選択(8個まで)"));
    EXPECT_EQ(dlg.CheckBoxes.size(), 31);
    EXPECT_EQ(dlg.CheckedIDs(), QStringLiteral("11,12,15,16")) << "999 is not offered";
    EXPECT_EQ(dlg.LabelSelectionInfo->text(), QStringLiteral("4 個の項目を選択中です"));
    for (int i : {2, 3, 6, 7, 8}) dlg.CheckBoxes[i]->click();
    EXPECT_EQ(dlg.LabelSelectionInfo->text(), QStringLiteral("選択できるのは8個までです"));
    EXPECT_TRUE(dlg.LabelSelectionInfo->font().bold());
    dlg.ButtonOK->Click();
    EXPECT_EQ(dlg.ModalResult(), mrNone) << "stays open";
    dlg.CheckBoxes[0]->click();
    EXPECT_EQ(dlg.LabelSelectionInfo->text(), QStringLiteral("8 個の項目を選択中です"));
    EXPECT_FALSE(dlg.LabelSelectionInfo->font().bold());
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  p->ButtonSelectFields->Click();
  EXPECT_EQ(Dialogs.Pending(), 0);
  int refusals = 0;
  for (const TDialogQuestion& q : Dialogs.Log()) refusals += q.Text == QStringLiteral("選択できるのは8個までです") ? 1 : 0;
  EXPECT_EQ(refusals, 1) << "said once";
  // Stored in list order, written at once, and loaded again.
  EXPECT_EQ(Environment->Chart.SelectedScores, QStringLiteral("12,13,14,15,16,17,18,19"));
  TIniFile ini(F.File(QStringLiteral("Vesmar_J.ini")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Chart"), QStringLiteral("SelectedScores"), QString()),
            QStringLiteral("12,13,14,15,16,17,18,19"));
  EXPECT_EQ(p->GridData->ColCount(), 9);
  EXPECT_EQ(p->GridData->Cells(1, 0), QStringLiteral("店販売上"));
}

TEST_F(ScoreChart, TheTargetListWaitsForItsPage) {
  TFormChart* p = Show();
  EXPECT_FALSE(p->ButtonMonthlyDataList->isEnabled());
  EXPECT_TRUE(ControlHint(p->ButtonMonthlyDataList).contains(QStringLiteral("目標データ一覧の画面")));
  TFormCustomChild* back = nullptr;
  SetChartMonthlyDataListPage([&back](TFormCustomChild* page) { back = page; });
  p->RefreshPage();  // shown again
  EXPECT_TRUE(p->ButtonMonthlyDataList->isEnabled());
  p->ButtonMonthlyDataList->Click();
  EXPECT_EQ(back, p);
}

}  // namespace
}  // namespace vesmar::test
