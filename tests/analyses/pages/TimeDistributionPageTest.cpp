// Visits by weekday and time slot (the module and its page), offscreen over a data folder.
// May 2024 at shop 1 (5/6 and 5/13 are Mondays):
//   S1 Mon 5/06 10:35-11:10, staff 1, 5,000
//   S2 Mon 5/06 10:35-11:00, staff 2, 3,000
//   S3 Mon 5/13 09:00, no out-time, staff 1, 2,000
//   S4 Wed 5/08 no in-time, staff 1, 1,000 (alone that day)
//   S5 Tue 5/07 12:00-12:20, staff 2 on the slip, staff 1 serving visit type 1, 4,000
#include "analyses/data/VesmarTimeDistributionDm.h"
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarAnalyzePie.h"
#include "analyses/pages/VesmarTimeDistributionFm.h"

#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrinter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPieSeries>
#include <QCoreApplication>
#include <QPainter>
#include <QImage>
#include <QPrinter>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

TDateTime TdD(int day) { return EncodeDate(2024, 5, day); }
// Returned as a QVariant so that a time and an absent one (an empty QVariant, bound as NULL) go
// through the same parameter of Add.
QVariant TdT(int h, int n) { return EncodeTime(h, n, 0, 0); }

// SetUp writes the five slips, then a test asks the module directly through Slots or works the
// page that Show builds. Both read the same folder, so the figures of the module tests explain
// those of the sheets.
class TimeDistribution : public ::testing::Test {
 protected:
  void SetUp() override {
    // A dialog no test has scripted becomes a failure that carries its text.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    TShop* shop = F.AddShop(1, QStringLiteral("本店"));
    TVisitType* hair = F.AddVisitType(1, QStringLiteral("ヘア"));
    F.AddStaff(1, QStringLiteral("山田"), QStringLiteral("花子"), shop, {hair});
    F.AddStaff(2, QStringLiteral("佐藤"), QStringLiteral("次郎"), shop, {hair});
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
    F.AddCustomer(1, 1, QStringLiteral("青木"), 1);
    Add(1, 6, 2, 1, 5000, TdT(10, 35), TdT(11, 10));
    Add(2, 6, 2, 2, 3000, TdT(10, 35), TdT(11, 0));
    Add(3, 13, 2, 1, 2000, TdT(9, 0), QVariant());
    Add(4, 8, 2, 1, 1000, QVariant(), QVariant());
    Add(5, 7, 2, 2, 4000, TdT(12, 0), TdT(12, 20));
    // Only the visit-type row changes hands; the slip itself keeps staff 2. S5 is thus the one
    // slip on which a filter by slip staff and one by visit-type staff disagree.
    F.Exec(QStringLiteral("UPDATE Slip_V SET StaffID=1 WHERE SlipID=5"));
  }
  void TearDown() override { Page.reset(); }
  // AddSlip writes the slip first and the UPDATE then sets its times, an empty QVariant leaving
  // NULL. The UPDATE looks for the slip number alone, so a number must not be used at two shops
  // here.
  void Add(int slip, int day, int type, int staff, double sales, const QVariant& in, const QVariant& out) {
    TPageSlip s{1, slip, TdD(day), 1, 1};
    s.CustomerTypeID = type;
    s.StaffID = staff;
    s.TechSales = sales;
    F.AddSlip(s);
    F.Exec(QStringLiteral("UPDATE Slip_R SET InTime=?, OutTime=? WHERE SlipID=?"), {in, out, slip});
  }
  // Per slot "hhnn=slips/days" of the slots with slips.
  static std::map<int, QString> Slots(int interval, const QSet<int>& days = {1, 2, 3, 4, 5, 6, 7}, int staff = 0) {
    TDModuleTimeDistribution* dm = GetDModuleTimeDistribution();
    // The slot list is built before the distribution is read and with the same interval, so the
    // slots and the rounding of the times share one step.
    dm->MakeTimeList(interval, EncodeTime(9, 0, 0, 0), EncodeTime(23, 0, 0, 0));
    const auto line = dm->GetTimeDistribution(1, 1, TdD(1), EndOfTheDay(TdD(31)), interval, days, staff);
    std::map<int, QString> out;
    // Value is the number of slips in the slot and Value2 the number of business days. Slots
    // without slips are left out, so an empty map means that nobody was counted.
    for (const TValueTableElement* e : *line->Elements())
      if (e->Key && e->Value > 0) out[e->Key->ID()] = QStringLiteral("%1/%2").arg(e->Value).arg(e->Value2);
    return out;
  }
  // Returns a bare pointer into Page, which owns the form until TearDown or the next Show. Init
  // comes before SetTerm, which loads May up to the last moment of 5/31.
  TFormTimeDistribution* Show() {
    Page = std::make_unique<TFormTimeDistribution>();
    Page->Init();
    Page->SetTerm(TdD(1), EndOfTheDay(TdD(31)));
    return Page.get();
  }

  // Declared first, hence destroyed last: the data folder outlives the clock, the dialogs and the
  // page.
  TAnalysisPageFolder F;
  // 0.4 of a day is 09:36, so "now" is the morning of 2024-06-10, after the period under test.
  FixedClock Clock{EncodeDate(2024, 6, 10) + 0.4};
  TScriptedDialogs Dialogs;
  std::unique_ptr<TFormTimeDistribution> Page;
};

TEST_F(TimeDistribution, SlotsFromTheRoundedInAndOutTimes) {
  // Three business days: 5/06, 5/07 and 5/13 (no out-time, yet a day); 5/08 holds only the
  // slip without in-time, which counts nowhere.
  const struct {
    int Interval;
    std::map<int, QString> Expected;
  } cases[] = {
      {30, {{1030, "2/3"}, {1100, "1/3"}, {1200, "1/3"}}},  // S2 leaves at 11:00: not in 11:00
      {60, {{1000, "2/3"}, {1100, "1/3"}, {1200, "1/3"}}},
      {20, {{1020, "2/3"}, {1040, "2/3"}, {1100, "1/3"}, {1200, "1/3"}}},
  };
  // At 20 minutes 10:35 rounds down to 10:20. S1 then fills 10:20, 10:40 and 11:00, while S2,
  // leaving at 11:00, fills only the first two. S5 leaves at 12:20 and stays in the 12:00 slot
  // alone.
  for (const auto& c : cases) EXPECT_EQ(Slots(c.Interval), c.Expected) << c.Interval << " minutes";
  // The weekday filter cuts the days as well as the slips: 5/06 and 5/13 remain, so the divisor
  // falls from 3 to 2 and Tuesday's 12:00 slot goes.
  EXPECT_EQ(Slots(30, {2}), (std::map<int, QString>{{1030, "2/2"}, {1100, "1/2"}})) << "Mondays only";
  // An empty weekday set selects nothing; it does not stand for the whole week.
  EXPECT_TRUE(Slots(30, {}).empty());
  // A step of 0: one slot at the opening, the times taken as they are (nobody is in at 9:00).
  EXPECT_TRUE(Slots(0).empty());
}

TEST_F(TimeDistribution, TheSlotListStepsFromOpeningToClosing) {
  TDModuleTimeDistribution* dm = GetDModuleTimeDistribution();
  dm->MakeTimeList(45, EncodeTime(9, 0, 0, 0), EncodeTime(10, 30, 0, 0));
  ASSERT_EQ(TimeList->Count(), 3) << "10:30 falls on the step and is a slot";
  // A slot's ID is its time read as the number hhnn, so 9:45 is 945.
  EXPECT_EQ(TimeList->GetItem(1)->ID(), 945);
  EXPECT_EQ(TimeList->GetItem(2)->ID(), 1030);
  // A step of 0 cannot advance, so the list ends after the opening slot.
  dm->MakeTimeList(0, EncodeTime(9, 0, 0, 0), EncodeTime(10, 30, 0, 0));
  EXPECT_EQ(TimeList->Count(), 1);
  // Weekday numbers run from 1 for Sunday to 7 for Saturday. Starting at 3 gives 3, 4, 5, 6, 7, 1,
  // 2.
  dm->MakeWeekList(3);
  ASSERT_EQ(WeekList->Count(), 7);
  EXPECT_EQ(WeekList->GetItem(0)->GetCaption(), QStringLiteral("火"));
  EXPECT_EQ(WeekList->GetItem(6)->ID(), 2) << "wraps after Saturday";
  dm->MakeWeekList(7);
  EXPECT_EQ(WeekList->GetItem(0)->ID(), 7) << "Saturday first";
  EXPECT_EQ(WeekList->GetItem(1)->ID(), 1);
  // The nearest numbers on either side of the valid 1 to 7: the list falls back to a default
  // start, while the name stays empty.
  for (int outside : {0, 8}) {
    dm->MakeWeekList(outside);
    EXPECT_EQ(WeekList->GetItem(0)->ID(), 1) << outside << ": Sunday first";
    EXPECT_EQ(WeekdayLongName(outside), QString()) << outside;
  }
  EXPECT_EQ(WeekdayLongName(1), QStringLiteral("日曜日"));
  EXPECT_EQ(WeekdayLongName(7), QStringLiteral("土曜日"));
}

TEST_F(TimeDistribution, OnlyTheChosenShopsAndPeriodCount) {
  // Staff 1's Monday slips 10:00-10:30 just outside: at shop 2 in May, at shop 1 on 6/03.
  F.AddShop(2, QStringLiteral("駅前店"));
  // 5/20 and 6/03 are Mondays too, so a weekday filter could not hide them; only the shop and the
  // period keep them out.
  const std::pair<int, TDateTime> outside[] = {{2, TdD(20)}, {1, EncodeDate(2024, 6, 3)}};
  for (const auto& [shop, date] : outside) {
    TPageSlip s{shop, 6, date, 1, 1};
    F.AddSlip(s);
    // Both slips are number 6, one at each shop, so the UPDATE needs the shop in its condition.
    F.Exec(QStringLiteral("UPDATE Slip_R SET InTime=?, OutTime=? WHERE ShopID=? AND SlipID=6"),
           {TdT(10, 0), TdT(10, 30), shop});
  }
  // If either slip slipped in, the 10:00 slot would hold 3 slips and the day count would rise to
  // 4.
  EXPECT_EQ(Slots(60), (std::map<int, QString>{{1000, "2/3"}, {1100, "1/3"}, {1200, "1/3"}}));
  EXPECT_EQ(Slots(60, {1, 2, 3, 4, 5, 6, 7}, 1),
            (std::map<int, QString>{{1000, "1/3"}, {1100, "1/3"}, {1200, "1/3"}}));
  // The week list is built first because the totals below are looked up by its own entries.
  GetDModuleTimeDistribution()->MakeWeekList(1);
  for (int staff : {0, 1}) {
    const auto week = GetDModuleTimeDistribution()->GetWeekTotal(1, 1, staff, TdD(1), EndOfTheDay(TdD(31)));
    // S1, S2 and S3 fall on Mondays; S2 belongs to staff 2, which leaves 2 for staff 1.
    EXPECT_EQ(week->GetElement(WeekList->FindByID(2))->Value, staff ? 2 : 3) << "Mondays of staff " << staff;
  }
}

TEST_F(TimeDistribution, TheStaffFilterReadsTheSlipForWeekdaysAndVisitTypeOneForSlots) {
  // The divisor follows the staff filter too: the only day with a slot visit of staff 2 is 5/06,
  // hence 1 and not 3.
  EXPECT_EQ(Slots(60, {1, 2, 3, 4, 5, 6, 7}, 2), (std::map<int, QString>{{1000, "1/1"}})) << "S2 only";
  EXPECT_EQ(Slots(60, {1, 2, 3, 4, 5, 6, 7}, 1),
            (std::map<int, QString>{{1000, "1/3"}, {1100, "1/3"}, {1200, "1/3"}}))
      << "S1, S3 and S5, whose visit type 1 staff 1 served";
  GetDModuleTimeDistribution()->MakeWeekList(1);
  const auto week = GetDModuleTimeDistribution()->GetWeekTotal(1, 1, 2, TdD(1), EndOfTheDay(TdD(31)));
  // The same S5 that the slots gave to staff 1 counts here for staff 2, since the weekday totals
  // read the staff of the slip.
  EXPECT_EQ(week->GetElement(WeekList->FindByID(3))->Value, 1) << "S5 on Tuesday by its slip's staff";
  EXPECT_EQ(week->GetElement(WeekList->FindByID(2))->Value, 1);
  const auto first = GetDModuleTimeDistribution()->GetWeekTotal(1, 1, 1, TdD(1), EndOfTheDay(TdD(31)));
  EXPECT_EQ(first->GetElement(WeekList->FindByID(2))->Value, 2) << "S1 and S3 on Mondays by staff 1";
  const auto all = GetDModuleTimeDistribution()->GetWeekTotal(1, 1, 0, TdD(1), EndOfTheDay(TdD(31)));
  EXPECT_EQ(all->GetElement(WeekList->FindByID(2))->Value, 3) << "staff 0: every member's Mondays";
}

TEST_F(TimeDistribution, TheWeekdaySheetWithItsAveragesAndPie) {
  TFormTimeDistribution* p = Show();
  TStringGrid* g = p->GridWeek;
  // One header row, then two rows for each of the seven weekdays: the figures in the odd row, the
  // averages in the even row below.
  ASSERT_EQ(g->RowCount(), 15);
  EXPECT_EQ(g->Rows(0), (QStringList{"曜日", "日数", "客数", "売上"}));
  EXPECT_EQ(g->Rows(1), (QStringList{"日", "0", "0", "0"}));
  // With no days there is nothing to divide by, so the averages read "-" and not 0.
  EXPECT_EQ(g->Rows(2), (QStringList{"", "平均", "-", "-"}));
  // 5,000, 3,000 and 2,000 from S1 to S3 over the two Mondays 5/06 and 5/13.
  EXPECT_EQ(g->Rows(3), (QStringList{"月", "2", "3", "10,000"}));
  EXPECT_EQ(g->Rows(6), (QStringList{"", "平均", "1", "4,000"}));
  EXPECT_EQ(g->Rows(7), (QStringList{"水", "1", "1", "1,000"})) << "a slip without in-time is a weekday visit";
  // The series keeps a slice for each weekday, those without visits included.
  EXPECT_EQ(p->Pie->Series->count(), 7);
  EXPECT_EQ(p->Title().left(6), QStringLiteral("曜日別集計 "));
  // Changing the tab is enough to change the title; no new term is set.
  p->PageMain->setCurrentWidget(p->SheetTime);
  EXPECT_EQ(p->Title().left(7), QStringLiteral("時間帯別分布 "));
  EXPECT_TRUE(p->ButtonExport->isHidden());

  // An empty period: seven weekdays without days.
  p->SetTerm(EncodeDate(2024, 7, 1), EndOfTheDay(EncodeDate(2024, 7, 31)));
  for (int r = 1; r < 15; r += 2) {
    EXPECT_EQ(g->Cells(1, r), QStringLiteral("0")) << r;
    EXPECT_EQ(g->Cells(2, r + 1), QStringLiteral("-")) << r;
  }
}

// The tilted view paints its slices only when something was counted; "グラフのみ" hides the
// grid and shows it again.
TEST_F(TimeDistribution, TheTiltedPieAndTheChartOnlyButton) {
  TFormTimeDistribution* p = Show();
  TTiltedPieView* view = p->Pie->Chart3D;
  // Paints a single slice into an image and returns one pixel, so the drawing can be checked
  // without a window on screen.
  const auto centre = [view](double value) {
    view->Slices = {{value, QStringLiteral("月"), clRed}};
    // A new QImage holds undefined pixels, so the white expected below has to be painted by Draw
    // itself.
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter canvas(&image);
    view->Draw(canvas, image.rect());
    // The painter has to finish before its image is read.
    canvas.end();
    return QColor(image.pixel(200, 135));  // the middle of the top ellipse
  };
  // A lone slice fills the whole ellipse, so the sampled point takes its colour; with the value 0
  // no slice is painted there.
  EXPECT_EQ(centre(5), QColor(Qt::red));
  EXPECT_EQ(centre(0), QColor(Qt::white));

  p->resize(1000, 600);
  // isVisible is true only once the window itself is shown, hence show and a round of the event
  // loop before the check.
  p->show();
  QCoreApplication::processEvents();
  ASSERT_TRUE(p->GridWeek->isVisible());
  p->ButtonGraphShowClick();
  EXPECT_TRUE(p->GridWeek->isHidden());
  // The caption names what the next click will do, not the present state.
  EXPECT_EQ(p->Pie->ButtonGraphShow->Caption(), QStringLiteral("表を表示"));
  p->ButtonGraphShowClick();
  EXPECT_FALSE(p->GridWeek->isHidden());
  EXPECT_EQ(p->Pie->ButtonGraphShow->Caption(), QStringLiteral("グラフのみ"));

  // "3D表示" of the menu shows the tilted view, and the menu's check follows it.
  EXPECT_FALSE(p->Pie->Tilted());
  p->Pie->pop3D->setChecked(true);
  p->Pie->MenuChosen(p->Pie->pop3D);
  EXPECT_TRUE(p->Pie->Tilted());
  // Changing the check alone leaves the view as it was. MenuShowing then sets the check from the
  // view, which is still tilted.
  p->Pie->pop3D->setChecked(false);
  p->Pie->MenuShowing();
  EXPECT_TRUE(p->Pie->pop3D->isChecked());
}

TEST_F(TimeDistribution, TheTimeSheetKeepsItsScaleUntilThePeriodChanges) {
  // Set before the page is built, which takes its first interval from here.
  Environment->ShopDaily.IntervalMinutes = 45;
  TFormTimeDistribution* p = Show();
  EXPECT_EQ(p->ComboInterval->currentIndex(), -1) << "45 is no entry";
  EXPECT_EQ(p->GetInterval(), 45);
  EXPECT_EQ(p->GridTime->Cells(3, 1), QStringLiteral("30")) << "9:00, 9:45, 10:30";
  p->ComboInterval->setCurrentIndex(p->ComboInterval->findData(30));
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it to
  // make the page reload.
  Q_EMIT p->ComboInterval->activated(p->ComboInterval->currentIndex());
  TStringGrid* g = p->GridTime;
  const int col1030 = 4;  // 9:00, 9:30, 10:00, 10:30
  EXPECT_EQ(g->Cells(col1030, 1), QStringLiteral("30"));
  EXPECT_EQ(g->Cells(col1030, 0), QString()) << "the hour only where it changes";
  EXPECT_EQ(g->Cells(3, 0), QStringLiteral("10"));
  // Row 2 holds the average per day: 2 slips over 3 business days is 0.67, shown as 0.7.
  EXPECT_EQ(g->Cells(col1030, 2), QStringLiteral("0.7"));
  EXPECT_EQ(p->BarScaleMax, 1);

  // The boxes start checked, so one click on each leaves no weekday chosen and the averages turn
  // blank.
  for (QCheckBox* box : p->CBoxWeek) box->click();
  for (int c = 1; c < g->ColCount(); ++c) EXPECT_EQ(g->Cells(c, 2), QString()) << c;
  EXPECT_EQ(p->BarScaleMax, 1) << "the scale stays while the weekdays vary";
  // The same dates again still count as a new period: the scale is worked out afresh, and with no
  // weekday chosen it is 0.
  p->SetTerm(TdD(1), EndOfTheDay(TdD(31)));
  EXPECT_EQ(p->BarScaleMax, 0);
}

TEST_F(TimeDistribution, TheWeekdaySheetPrintsStraightToThePrinter) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TFormTimeDistribution* p = Show();
  const QString pdf = F.File(QStringLiteral("week.pdf"));
  // The shared printer device is turned to a PDF file for this one print and put back right
  // afterwards, so that later tests find it as it was.
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  p->ButtonPrint->Click();  // no dialog: an unscripted one fails the test
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  // The "-" makes pdftotext write to its standard output, from which the text is read.
  const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  EXPECT_TRUE(text.contains(QStringLiteral("曜日別集計"))) << text.toStdString();
  // Monday's sales, which shows that the grid's figures and not just the title reached the paper.
  EXPECT_TRUE(text.contains(QStringLiteral("10,000"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("平均")));
}

}  // namespace
}  // namespace vesmar::test
