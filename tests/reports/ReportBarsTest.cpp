// The bands that report pages without a base page build: tool buttons, period band, day band
// and the month menu with its year steps.

#include "reports/VesmarReportBars.h"
#include "reports/VesmarOriginalSheet.h"

#include "platform/rtl/DateUtils.h"
#include "ui/controls/XvButton.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/pages/FormCustomChild.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vesmar::test {
namespace {

// Calls the builders of the print and export buttons, the period band, the day band and the month
// menu on bare widgets, then reads back names, captions, hints, tags and what the callbacks
// received. No page or installation is set up: each test makes its own parent widget, and the
// tests share only this helper. It finds a menu entry by its exact text and gives null when there
// is none. A year step replaces the menu's entries, so entries are looked up again after each step
// and no pointer is kept.
QAction* ReportBarsAction(QMenu* menu, const QString& text) {
  for (QAction* a : menu->actions())
    if (a->text() == text) return a;
  return nullptr;
}

TEST(ReportBars, ToolButtonsRunPrintAndExportInTheirOrder) {
  struct TRow {
    const char* Name;
    bool WithExport;
    QString PrintHint;
    QString ShownHint;
  };
  // An empty print hint makes the builder fall back to this text, so the first row passes none and
  // expects it.
  const QString standard = QStringLiteral("表示している情報を印刷します");
  for (const TRow& row : {TRow{"print and export", true, QString(), standard},
                          TRow{"print alone, own hint", false, QStringLiteral("伝票を印刷します"),
                               QStringLiteral("伝票を印刷します")}}) {
    SCOPED_TRACE(row.Name);
    auto toolBar = std::make_unique<QWidget>();
    int prints = 0, exports = 0;
    // The null export function is what leaves the export button out; the second row then expects a
    // null member and no child of that name either.
    const TReportToolButtons tools = MakeReportToolButtons(
        toolBar.get(), 200, [&] { ++prints; }, row.WithExport ? std::function<void()>([&] { ++exports; }) : nullptr,
        row.PrintHint);
    ASSERT_TRUE(tools.Preview && tools.Print);
    EXPECT_TRUE(tools.Preview->isHidden()) << "the print dialog previews";
    EXPECT_EQ(tools.Print->Caption(), QStringLiteral("印刷実行"));
    EXPECT_EQ(ControlHint(tools.Print), row.ShownHint);
    // Help contexts count up from the number passed in: 200 for preview, 201 for print, 202 for
    // export.
    EXPECT_EQ(HelpContextOf(tools.Preview), 200);
    EXPECT_EQ(HelpContextOf(tools.Print), 201);
    // The hidden preview button is still wired to the print callback, so one click on each button
    // makes two prints.
    tools.Preview->Click();
    tools.Print->Click();
    EXPECT_EQ(prints, 2);
    if (row.WithExport) {
      ASSERT_TRUE(tools.Export);
      EXPECT_EQ(tools.Export->Caption(), QStringLiteral("エクスポート"));
      EXPECT_EQ(HelpContextOf(tools.Export), 202) << "after print";
      tools.Export->Click();
      EXPECT_EQ(exports, 1);
      EXPECT_EQ(prints, 2);
    } else {
      EXPECT_EQ(tools.Export, nullptr);
      EXPECT_EQ(toolBar->findChild<TXvButton*>(QStringLiteral("ButtonExport")), nullptr);
    }
  }
}

TEST(ReportBars, PeriodAndDayBandsCarryTheirNamesTagsAndCaptions) {
  QWidget parent;
  // The flag decides whether the month button is made: true here, while the band built with false
  // below has a null MonthDirect.
  const TReportPeriodBar full = MakeReportPeriodBar(&parent, "PanelTerm", true);
  EXPECT_EQ(full.Panel->objectName(), QStringLiteral("PanelTerm"));
  EXPECT_EQ(full.LabelStart->text(), QStringLiteral("集計期間　開始日"));
  EXPECT_EQ(full.LabelEnd->text(), QStringLiteral("～　終了日"));
  EXPECT_EQ(full.StartDate->objectName(), QStringLiteral("DBoxStartDate"));
  EXPECT_EQ(full.EndDate->objectName(), QStringLiteral("DBoxEndDate"));
  EXPECT_EQ(full.PrevMonth->Tag, 0);
  EXPECT_EQ(full.NextMonth->Tag, 1);
  EXPECT_EQ(full.PrevMonth->Caption(), QStringLiteral("1ヶ月戻る"));
  EXPECT_EQ(full.NextMonth->Caption(), QStringLiteral("1ヶ月進む"));
  ASSERT_TRUE(full.MonthDirect);
  EXPECT_EQ(full.MonthDirect->Caption(), QStringLiteral("月を指定"));

  const TReportPeriodBar free = MakeReportPeriodBar(&parent, "PanelAny", false, QStringLiteral("開始日"));
  EXPECT_EQ(free.LabelStart->text(), QStringLiteral("開始日"));
  EXPECT_EQ(free.MonthDirect, nullptr);

  const TReportDayBar plain = MakeReportDayBar(&parent, "Panel1");
  EXPECT_EQ(plain.Date->objectName(), QStringLiteral("DBoxDate"));
  EXPECT_EQ(plain.Prev->objectName(), QStringLiteral("ButtonPrev"));
  EXPECT_EQ(plain.Prev->Caption(), QStringLiteral("前の日"));
  EXPECT_EQ(plain.Prev->Tag, 0);
  EXPECT_EQ(plain.Next->Caption(), QStringLiteral("次の日"));
  EXPECT_EQ(plain.Next->Tag, 1);
  // Only the previous button's texts are replaced; the next button must keep its default hint,
  // which the last check reads.
  TReportDayButtons named;
  named.PrevName = "ButtonPrevDay";
  named.PrevCaption = QStringLiteral("1日前");
  named.PrevHint = QStringLiteral("集計期間を1日分戻します");
  const TReportDayBar own = MakeReportDayBar(&parent, "PanelTerm", named);
  EXPECT_EQ(own.Prev->objectName(), QStringLiteral("ButtonPrevDay"));
  EXPECT_EQ(own.Prev->Caption(), QStringLiteral("1日前"));
  EXPECT_EQ(ControlHint(own.Prev), QStringLiteral("集計期間を1日分戻します"));
  EXPECT_EQ(ControlHint(own.Next), QStringLiteral("次の日を表示します"));
}

TEST(ReportBars, TheMonthMenuStepsYearsAndGivesTheFirstDay) {
  QWidget page;
  auto* button = new TXvButton(&page);
  auto* menu = new QMenu(&page);
  QList<TDateTime> chosen;
  PopupReportMonthMenu(menu, button, 2024, &page, [&](TDateTime first) { chosen.append(first); });
  // 12 months + 1 separator + 2 year steps = 15.
  ASSERT_EQ(menu->actions().size(), 15) << "twelve months, a separator and the two years";
  ReportBarsAction(menu, QStringLiteral("2024年4月"))->trigger();
  ReportBarsAction(menu, QStringLiteral("次の年"))->trigger();
  ASSERT_TRUE(ReportBarsAction(menu, QStringLiteral("2025年1月"))) << "the menu again for the next year";
  EXPECT_FALSE(ReportBarsAction(menu, QStringLiteral("2024年1月")));
  EXPECT_TRUE(menu->isVisible()) << "shown again under the button";
  // From 2025 two steps back pass through 2024 to 2023. Each lookup works on the menu that the
  // step before has just rebuilt.
  ReportBarsAction(menu, QStringLiteral("2025年12月"))->trigger();
  ReportBarsAction(menu, QStringLiteral("前の年"))->trigger();
  ReportBarsAction(menu, QStringLiteral("前の年"))->trigger();
  ReportBarsAction(menu, QStringLiteral("2023年1月"))->trigger();
  menu->hide();
  // Six entries were triggered, three of them year steps, so three dates remain, in the order
  // chosen.
  EXPECT_EQ(chosen, (QList<TDateTime>{EncodeDate(2024, 4, 1), EncodeDate(2025, 12, 1), EncodeDate(2023, 1, 1)}))
      << "a year entry chooses no month";
}

// A period moved by whole months: an end on a month's last day stays on the last day.
TEST(ReportBars, PeriodsStepByMonthsKeepingAMonthsEnd) {
  // 31 March is its month's last day, so one month back gives 29 February 2024. 29 April is not
  // the last day of April, so it becomes 29 May and not the 31st.
  struct Row {
    TDateTime Start, End;
    int Months;
    TDateTime NewStart, NewEnd;
  } rows[] = {
      {EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30), 1, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31)},
      {EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
      {EncodeDate(2024, 1, 15), EncodeDate(2024, 2, 14), 1, EncodeDate(2024, 2, 15), EncodeDate(2024, 3, 14)},
      {EncodeDate(2024, 4, 10), EncodeDate(2024, 4, 29), 1, EncodeDate(2024, 5, 10), EncodeDate(2024, 5, 29)},
  };
  for (const Row& r : rows) {
    // The function changes both dates in place, so it works on copies and the row stays intact for
    // the messages.
    TDateTime start = r.Start, end = r.End;
    ShiftSheetTermByMonths(start, end, r.Months);
    EXPECT_EQ(start, r.NewStart) << r.Start;
    EXPECT_EQ(end, r.NewEnd) << r.End;
  }
  // Empty and non-numeric parts are dropped, blanks around a number are ignored, and the order is
  // kept.
  EXPECT_EQ(SheetIDList(QStringLiteral("3, 1,,x,12")), (QList<int>{3, 1, 12}));
}

}  // namespace
}  // namespace vesmar::test
