// Month calendars, the drop-down calendar of calendar columns, the time editor and the date
// picker.
#include "ui/controls/JrelStringGrid.h"
#include "ui/dates/JrelInplaceCalender.h"
#include "ui/dates/XvCalendar.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/dates/XvTimeEditor.h"

#include "platform/rtl/SysUtils.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using vesmar::test::FixedClock;

TEST(XvCalendar, MonthLayout) {
  struct Row {
    const char* Name;
    int Year, Month;
    TXvDayOfWeek Start;
    // Offset is the day number that the first cell below the header would have, 1 or less. A
    // cell's day is Offset + column + 7 * (row - 1). For June 2024, -5 + 0 + 7 * 5 = 30 puts the
    // last day in column 0 of row 6.
    int Offset, Length;
    int LastCol, LastRow;  // where the last day of the month lies
  };
  const std::vector<Row> rows = {
      {"1st on a Sunday", 2023, 10, dwSunday, 1, 31, 2, 5},
      {"1st on a Saturday", 2024, 6, dwSunday, -5, 30, 0, 6},
      {"31 days from a Saturday use six rows", 2023, 7, dwSunday, -5, 31, 1, 6},
      {"leap February", 2024, 2, dwSunday, -3, 29, 4, 5},
      {"week from Monday", 2024, 3, dwMonday, -3, 31, 6, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TXvCalendar cal;
    cal.SetStartDayOfWeek(row.Start);
    cal.SetDate(EncodeDate(row.Year, row.Month, 10));
    EXPECT_EQ(cal.DayOffset(), row.Offset);
    EXPECT_EQ(cal.MonthLength(), row.Length);
    EXPECT_EQ(cal.GetCellCaption(row.LastCol, row.LastRow), IntToStr(row.Length));
    // Solves the same sum for day 1 in row 1: an offset of -5 gives column 6, a Saturday in a week
    // from Sunday.
    const int firstCol = 1 - row.Offset;
    EXPECT_EQ(cal.GetCellCaption(firstCol, 1), "1");
    // When the 1st opens the row, there is no blank cell before it to check.
    if (firstCol > 0) {
      EXPECT_EQ(cal.GetCellCaption(firstCol - 1, 1), "");
    }
    EXPECT_EQ(cal.GetCellCaption(0, 0), GetWeekdayName(int(row.Start)));
    // Day 10 stays selected after the layout. With an offset of -5 it is 15 cells in: column 15 %
    // 7 = 1, row 15 / 7 + 1 = 3.
    EXPECT_EQ(cal.Col(), (10 - row.Offset) % 7);
    EXPECT_EQ(cal.Row(), (10 - row.Offset) / 7 + 1);
  }
}

TEST(XvCalendar, ChangeNotifications) {
  TXvCalendar cal;
  // Set before the handler is attached, so that the counts begin at a known day in March.
  cal.SetDate(EncodeDate(2024, 3, 5));
  int changes = 0;
  cal.OnChange = [&](QObject*) { ++changes; };
  cal.SetDate(EncodeDate(2024, 3, 20));
  EXPECT_EQ(changes, 1);
  cal.SetDate(EncodeDate(2024, 3, 20));
  EXPECT_EQ(changes, 1);
  cal.SetDate(EncodeDate(2024, 4, 2));  // another month: laid out, no notification
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(cal.Month(), 4);
  cal.SetDay(30);
  EXPECT_EQ(changes, 2);
  cal.SetDay(31);  // 31 April: ignored
  EXPECT_EQ(cal.Day(), 30);
  // Moves to a month with 30 days or more, so that the next step fails because of February and not
  // because of April.
  cal.SetDate(EncodeDate(2024, 1, 30));
  cal.SetMonth(2);  // 30 February: ignored
  EXPECT_EQ(cal.Month(), 1);
  cal.SetYear(2025);
  EXPECT_EQ(cal.Date(), EncodeDate(2025, 1, 30));
  // Compares addresses: the selected cell must use the shared Selected entry itself, not a copy
  // with equal values.
  EXPECT_EQ(&cal.GetCellParam(cal.Col(), cal.Row()), &cal.CellParams().Selected);
}

TEST(XvCalendar, ClicksAndKeys) {
  TXvCalendar cal;
  cal.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&cal));
  cal.SetDate(EncodeDate(2024, 6, 12));  // 1 June 2024 is a Saturday
  int changes = 0;
  cal.OnChange = [&](QObject*) { ++changes; };
  // Cell positions are relative to the viewport, so clicks go there, while keys go to the calendar
  // itself.
  auto centre = [&](int col, int row) { return cal.CellRect(col, row).center(); };
  QTest::mouseClick(cal.viewport(), Qt::LeftButton, {}, centre(0, 1));  // blank cell before the 1st
  EXPECT_EQ(cal.Day(), 12);
  // Saturday of the first row is the 1st. Down then adds a week and gives the 8th; each of the two
  // moves notifies once.
  QTest::mouseClick(cal.viewport(), Qt::LeftButton, {}, centre(6, 1));
  EXPECT_EQ(cal.Day(), 1);
  QTest::keyClick(&cal, Qt::Key_Down);
  EXPECT_EQ(cal.Day(), 8);
  EXPECT_EQ(changes, 2);
  cal.SetReadOnly(true);
  // This cell holds the 12th (-5 + 3 + 7 * 2), so without read-only the click would have changed
  // the day.
  QTest::mouseClick(cal.viewport(), Qt::LeftButton, {}, centre(3, 3));
  QTest::keyClick(&cal, Qt::Key_Right);
  EXPECT_EQ(cal.Day(), 8);
  EXPECT_EQ(changes, 2);
}

TEST(JrelInplaceCalender, MonthFromMonday) {
  TJrelInplaceCalender cal;
  cal.SetDate(EncodeDate(2024, 3, 5));
  EXPECT_EQ(cal.StartWeek(), Mon);
  // 1 March 2024 is a Friday, column 4 in a week from Monday, so the offset is 1 - 4 = -3. From
  // Sunday it is column 5 and the offset -4.
  EXPECT_EQ(cal.MonthOffset(), -3);
  EXPECT_EQ(cal.GetCellText(4, 1), "1");
  EXPECT_EQ(cal.GetCellText(3, 1), "");
  const QString names[] = {"月", "火", "水", "木", "金", "土", "日"};
  for (int c = 0; c < 7; ++c) EXPECT_EQ(cal.GetCellText(c, 0), names[c]);
  cal.SetStartWeek(Sun);
  EXPECT_EQ(cal.MonthOffset(), -4);
}

TEST(JrelInplaceCalender, ShiftsAndNotifications) {
  struct Row {
    const char* Name;
    // A pointer to the shifting method, so that all four can share one loop body.
    void (TJrelInplaceCalender::*Op)();
    TDateTime From, To;
    int Changes;
  };
  // A shift by a year notifies twice and one by a month once. Each of them cuts a day that the
  // target month lacks: 29 February goes to the 28th, 31 January to the 29th.
  const std::vector<Row> rows = {
      {"next year from 29 February", &TJrelInplaceCalender::NextYear, EncodeDate(2024, 2, 29),
       EncodeDate(2025, 2, 28), 2},
      {"previous year", &TJrelInplaceCalender::PrevYear, EncodeDate(2024, 2, 29), EncodeDate(2023, 2, 28), 2},
      {"next month cut to its end", &TJrelInplaceCalender::NextMonth, EncodeDate(2024, 1, 31),
       EncodeDate(2024, 2, 29), 1},
      {"previous month over the year", &TJrelInplaceCalender::PrevMonth, EncodeDate(2024, 1, 15),
       EncodeDate(2023, 12, 15), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TJrelInplaceCalender cal;
    cal.SetDate(row.From);
    int changes = 0;
    cal.OnChange = [&](QObject*) { ++changes; };
    (cal.*row.Op)();
    EXPECT_EQ(cal.Date(), row.To);
    EXPECT_EQ(changes, row.Changes);
  }
  TJrelInplaceCalender cal;
  cal.SetDate(EncodeDate(2024, 2, 29));
  // SetYear does not cut the day as NextYear does: it throws for 29 February 2023 and keeps the
  // old date. SetDay is different again and ignores a bad day silently.
  EXPECT_THROW(cal.SetYear(2023), EConvertError);
  EXPECT_EQ(cal.Date(), EncodeDate(2024, 2, 29));
  cal.SetDay(30);  // beyond the month: ignored
  EXPECT_EQ(cal.Day(), 29);
}

namespace {

// A shown grid whose column 1 has the calendar button, with the editor open on cell (1, 1). Style
// and format are set before ShowEditor, so the editor opens with them. The window's top can be
// chosen, which decides how much room the drop-down has below.
struct CalendarGrid {
  TJrelStringGrid Grid;
  CalendarGrid(TJrelDateFormat format, int windowTop = 40) {
    Grid.SetRowCount(4);
    Grid.resize(400, 120);
    Grid.move(20, windowTop);
    Grid.GridColumns().Items(1)->SetButtonStyle(cbsCalendar);
    Grid.GridColumns().Items(1)->DateFormat = format;
    Grid.show();
    QApplication::setActiveWindow(&Grid);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&Grid));
    Grid.setFocus();
    Grid.SetCol(1);
    Grid.SetRow(1);
    Grid.ShowEditor();
  }
  TInplaceEdit3D* Editor() { return Grid.Editor(); }
  // The drop button is a region inside the editor, not a widget of its own, so the click goes to
  // the editor at that region's centre. Clicking again while the calendar is open closes it.
  void ClickButton() { QTest::mouseClick(Editor(), Qt::LeftButton, {}, Editor()->ButtonRect().center()); }
};

}  // namespace

TEST(DropDownCalendar, OpeningAndClosingOnAnEmptyCellFillsInToday) {
  FixedClock clock(EncodeDate(2024, 3, 5) + 0.4);
  struct Row {
    TJrelDateFormat Format;
    QString EmptyText, Today;
  };
  const std::vector<Row> rows = {{dtShort, "  /  /  ", "2024/03/05"},
                                 {dtLong, "    年  月  日", "2024年3月5日"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Today.toStdString());
    CalendarGrid g(row.Format);
    EXPECT_EQ(g.Editor()->EditText(), row.EmptyText);
    EXPECT_EQ(g.Grid.Cells(1, 1), "");  // an untouched mask stores as empty text
    g.ClickButton();
    ASSERT_TRUE(g.Editor()->CalendarShown());
    const TJrelCalendarParts& parts = g.Editor()->CalendarParts();
    EXPECT_EQ(parts.Popup->size(), QSize(160, 140));
    EXPECT_EQ(parts.TitleLabel->text(), "2024年3月");
    // The status bar gives the year of the era: Reiwa 1 is 2019, so 2024 is Reiwa 6.
    EXPECT_EQ(parts.StatusBar->Caption(), "今日: 令和 6/3/5");
    // Closing by the button accepts the date shown. Nothing was picked, so that is the clock's
    // today, without its time of day.
    g.ClickButton();
    EXPECT_FALSE(g.Editor()->CalendarShown());
    EXPECT_EQ(g.Grid.Cells(1, 1), row.Today);
    EXPECT_EQ(g.Editor()->text(), row.Today);
  }
}

TEST(DropDownCalendar, PickingADay) {
  FixedClock clock(EncodeDate(2024, 3, 5));
  CalendarGrid g(dtLong);
  g.Grid.SetCells(1, 2, "2023年12月24日");
  g.Grid.SetRow(2);
  g.Grid.ShowEditor();
  // Opening the editor reads the cell's text back into a date, which is where the calendar starts.
  EXPECT_EQ(g.Editor()->Date, EncodeDate(2023, 12, 24));
  g.ClickButton();
  const TJrelCalendarParts parts = g.Editor()->CalendarParts();
  ASSERT_TRUE(parts.Calendar);
  TJrelInplaceCalender* cal = parts.Calendar;
  // Goes from 24 December 2023 to 24 January 2024; the cell is not written until the calendar
  // closes.
  parts.NextMonthButton->click();
  EXPECT_EQ(parts.TitleLabel->text(), "2024年1月");
  int col = -1, row = -1;
  // Looks the 15th up by its text, so the test does not depend on the first day of the week. Row 0
  // has the weekday names and is skipped.
  for (int r = 1; r < 7 && col < 0; ++r)
    for (int c = 0; c < 7; ++c)
      if (cal->GetCellText(c, r) == "15") {
        col = c;
        row = r;
      }
  ASSERT_GE(col, 0);
  // A blank cell after the 31st neither selects nor closes.
  QTest::mouseClick(cal->viewport(), Qt::LeftButton, {}, cal->CellRect(6, 6).center());
  EXPECT_TRUE(g.Editor()->CalendarShown());
  // Still the 24th carried over from December, so the blank cell changed nothing.
  EXPECT_EQ(cal->Day(), 24);
  QTest::mouseClick(cal->viewport(), Qt::LeftButton, {}, cal->CellRect(col, row).center());
  EXPECT_FALSE(g.Editor()->CalendarShown());
  EXPECT_EQ(g.Grid.Cells(1, 2), "2024年1月15日");
}

TEST(DropDownCalendar, PlacedAboveNearTheScreenBottom) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  struct Row {
    const char* Name;
    int Top;
    bool Above;
  };
  // The drop-down is 140 pixels high. With the window's top 100 above the screen's bottom it
  // cannot fit below the editor, so it opens above; from the top of the screen it opens below.
  const std::vector<Row> rows = {{"bottom", screen.bottom() - 100, true}, {"top", 10, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    CalendarGrid g(dtShort, row.Top);
    // Lets the window system settle the grid's position before the drop-down is placed by it.
    QApplication::processEvents();
    g.ClickButton();
    ASSERT_TRUE(g.Editor()->CalendarShown());
    const QRect popup = g.Editor()->CalendarParts().Popup->geometry();
    const QPoint editorTop = g.Editor()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(popup.left(), editorTop.x());
    // The drop-down touches the editor: its top is 140 above the editor's top, or exactly at its
    // lower edge.
    EXPECT_EQ(popup.top(), row.Above ? editorTop.y() - 140 : editorTop.y() + g.Editor()->height());
    // A press elsewhere closes it, taking its date.
    QTest::mouseClick(g.Grid.viewport(), Qt::LeftButton, {}, g.Grid.CellRect(3, 2).center());
    EXPECT_FALSE(g.Editor()->CalendarShown());
  }
}

TEST(XvTimeEditor, MinuteRounding) {
  struct Row {
    int Interval, Minute;
    QString Shown;  // empty: no item selected
  };
  // The box shows the nearest item. With an interval of 15, 7 goes to 0 and 8 to 15, while 53
  // would go to 60, which has no item, so nothing is selected. Halves go to the even multiple: 25
  // / 10 = 2.5 gives 20, and 35 / 10 = 3.5 gives 40. An interval of 0 behaves like 1.
  const std::vector<Row> rows = {
      {15, 7, "0分"},   {15, 8, "15分"},  {15, 53, ""},    {15, 45, "45分"},
      {10, 25, "20分"}, {10, 35, "40分"}, {1, 59, "59分"}, {0, 7, "7分"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(QStringLiteral("%1/%2").arg(row.Interval).arg(row.Minute).toStdString());
    TXvTimeEditor ed;
    ed.SetMinuteInterval(row.Interval);
    ed.SetTime(EncodeTime(9, row.Minute, 0, 0));
    EXPECT_EQ(ed.ComboMinute->currentText(), row.Shown);
    EXPECT_EQ(ed.ComboHour->currentText(), "9時");
    // Rounding affects the display alone: the editor keeps the exact minute, even when no item is
    // selected.
    EXPECT_EQ(ed.Minute(), row.Minute);
    EXPECT_EQ(ed.Time(), EncodeTime(9, row.Minute, 0, 0));
  }
  TXvTimeEditor ed;
  ed.SetMinuteInterval(15);
  QStringList items;
  for (int i = 0; i < ed.ComboMinute->count(); ++i) items << ed.ComboMinute->itemText(i);
  EXPECT_EQ(items, QStringList({"0分", "15分", "30分", "45分"}));
}

TEST(XvTimeEditor, ChangesNotify) {
  FixedClock clock(EncodeDate(2024, 3, 5) + EncodeTime(14, 37, 10, 0));
  TXvTimeEditor ed;
  // A new editor starts at the clock's hour and minute; 37 is kept because no interval has been
  // set.
  EXPECT_EQ(ed.Hour(), 14);
  EXPECT_EQ(ed.Minute(), 37);
  int changes = 0;
  ed.OnTimeChange = [&](QObject*) { ++changes; };
  ed.SetTime(EncodeTime(10, 0, 0, 0));
  EXPECT_EQ(changes, 1);
  ed.ComboHour->setCurrentIndex(ed.ComboHour->findText("18時"));  // the user's choice
  EXPECT_EQ(ed.Hour(), 18);
  EXPECT_EQ(changes, 2);
  // Has to come first: a combo box has a line edit only while it is editable, and the next line
  // would otherwise use a null pointer.
  ed.SetDirectInput(true);
  ed.ComboMinute->lineEdit()->clear();
  QTest::keyClicks(ed.ComboMinute->lineEdit(), "xx");  // names no item: ignored
  // The text stays as typed but the minute keeps the 0 set earlier, since no item matches.
  EXPECT_EQ(ed.Minute(), 0);
  EXPECT_EQ(ed.ComboMinute->currentText(), "xx");
}

TEST(XvDatePicker, EmptyStateAndShortcuts) {
  FixedClock clock(EncodeDate(2024, 3, 5) + 0.5);
  TXvDatePicker picker(nullptr, "DateEntry");
  // The picker counts as empty when its date equals the base date, which at the start is the
  // clock's today. Empty shows as a single space, not as an empty text.
  EXPECT_TRUE(picker.IsNull());
  EXPECT_EQ(picker.DTPicker->Text(), " ");
  EXPECT_TRUE(picker.Caption().isEmpty()) << "the control's name is no caption for the staff";
  int changes = 0;
  picker.OnDateChange = [&](QObject*) { ++changes; };
  picker.SetDate(EncodeDate(2024, 4, 1));
  EXPECT_FALSE(picker.IsNull());
  EXPECT_EQ(picker.DTPicker->Text(), "2024年04月01日（月）");
  EXPECT_EQ(changes, 1);
  // Choosing the base date itself makes the picker empty again, and this still notifies.
  picker.SetDate(EncodeDate(2024, 3, 5));
  EXPECT_TRUE(picker.IsNull());
  EXPECT_EQ(picker.DTPicker->Text(), " ");
  EXPECT_EQ(changes, 2);

  TStringList tools;
  // An entry is a caption, an equals sign and a number of days. The next two entries, one without
  // a caption and one with a negative number, also get menu items, but these leave the date alone
  // when triggered.
  tools.Add("1週間後=7");
  tools.Add("7");
  tools.Add("前日=-1");
  picker.SetToolList(tools);
  const QList<QAction*> items = picker.PopupTool->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "1週間後");
  changes = 0;
  items[0]->trigger();
  EXPECT_EQ(picker.Date(), EncodeDate(2024, 3, 12));
  // One menu choice raises two notifications, from 5 March to the 12th.
  EXPECT_EQ(changes, 2);
  items[1]->trigger();
  items[2]->trigger();
  EXPECT_EQ(picker.Date(), EncodeDate(2024, 3, 12));
  EXPECT_EQ(changes, 2);

  picker.ButtonClear->click();
  EXPECT_TRUE(picker.IsNull());
  // Clearing does not leave the date undefined: it goes back to the base date, and that is what
  // makes the picker empty.
  EXPECT_EQ(picker.Date(), EncodeDate(2024, 3, 5));
  picker.SetBaseDate(EncodeDate(2024, 1, 1));  // re-evaluated, no event
  // The date is still 5 March but the base is now 1 January, so the two differ and the picker is
  // no longer empty. The count of 3 includes the clearing and nothing for the new base.
  EXPECT_FALSE(picker.IsNull());
  EXPECT_EQ(changes, 3);
  picker.SetFormat("yyyy/mm/dd");
  // A new format redraws the text at once, without the date being set again.
  EXPECT_EQ(picker.DTPicker->Text(), "2024/03/05");
}
