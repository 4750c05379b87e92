// Windows on a counter PC's screen: 1366×768 with a 40-pixel panel leaves a work area of
// 1366×728, and a window manager's title bar and border count against it. A form larger than
// that is made to fit and keeps its buttons in sight; a button in a layout keeps the room
// its caption needs; date controls speak Japanese.

#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/XvButton.h"
#include "ui/dates/DateLocale.h"
#include "ui/dates/XvDatePicker.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QRect ScreenFitArea(0, 0, 1366, 728);

class ScreenFit : public ::testing::Test {
 protected:
  void SetUp() override { SetScreenWorkArea(ScreenFitArea); }
  void TearDown() override { SetScreenWorkArea({}); }
};

// The window's frame as a window manager draws it: a title bar above, a border around.
QRect ScreenFitFrame(const QWidget& w) {
  return WindowFrameRect(&w);
}

TEST_F(ScreenFit, ALargeWindowIsMadeToFitTheWorkAreaWithItsTitleBar) {
  struct Row {
    const char* name;
    QRect placed;
  } rows[] = {
      {"larger than the area", QRect(0, 0, 1400, 800)},
      {"below the panel", QRect(1200, 600, 300, 250)},
      {"above the screen", QRect(100, -50, 400, 300)},
      {"right of the screen only", QRect(1200, 100, 400, 300)},
      {"left of the screen only", QRect(-80, 100, 400, 300)},
      {"fits already", QRect(200, 100, 800, 500)},
  };
  for (const Row& row : rows) {
    QWidget w;
    w.setGeometry(row.placed);
    FitWindowToScreen(&w);
    EXPECT_TRUE(ScreenFitArea.contains(ScreenFitFrame(w))) << row.name;
    EXPECT_EQ(w.size(), row.placed.size().boundedTo(ScreenClientLimit(&w))) << row.name;
  }
}

// A form placed for 1000×800 keeps its parts' places in a scroll area; its OK button stays
// inside the window once the window fits a 728-pixel-high screen.
TEST_F(ScreenFit, AFixedFormScrollsAndKeepsItsButtonsInSight) {
  QWidget form;
  form.resize(1000, 800);
  auto* field = new QLabel(QStringLiteral("明細"), &form);
  field->setGeometry(8, 700, 100, 20);
  auto* ok = new TXvButton(&form);
  ok->SetCaption(QStringLiteral("清算"));
  ok->setGeometry(800, 764, 90, 28);
  QScrollArea* body = ArrangeFixedForm(&form, {}, {ok});
  form.show();
  FitWindowToScreen(&form);
  QCoreApplication::processEvents();
  EXPECT_LE(form.height(), ScreenClientLimit(&form).height());
  EXPECT_EQ(field->parentWidget(), body->widget());
  EXPECT_EQ(field->geometry(), QRect(8, 700, 100, 20));  // its place in the body
  const QRect okInWindow(ok->mapTo(&form, QPoint(0, 0)), ok->size());
  EXPECT_TRUE(form.rect().contains(okInWindow)) << okInWindow.y() << " in " << form.height();
}

// A small dialog's body between its header and buttons scrolls instead of squeezing its rows.
TEST_F(ScreenFit, ASmallDialogsBodyScrollsInsteadOfSqueezing) {
  auto* dlg = TCustomSmallDlg::Create<TCustomSmallDlg>();
  auto* body = new QWidget;
  auto* rows = new QVBoxLayout(body);
  QList<QLabel*> labels;
  for (int i = 0; i < 60; ++i) rows->addWidget(labels.emplace_back(new QLabel(QStringLiteral("条件 %1").arg(i))));
  dlg->SetBodyWidget(body);
  dlg->resize(600, 900);
  dlg->show();
  FitWindowToScreen(dlg);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ScreenFitArea.contains(ScreenFitFrame(*dlg)));
  for (QLabel* l : labels) EXPECT_GE(l->height(), l->fontMetrics().height()) << l->text().toStdString();
  EXPECT_TRUE(dlg->rect().contains(QRect(dlg->ButtonOK->mapTo(dlg, QPoint(0, 0)), dlg->ButtonOK->size())));
  delete dlg;
}

TEST(XvButtonRoom, ALaidOutButtonKeepsTheRoomOfItsCaption) {
  QWidget row;
  auto* layout = new QHBoxLayout(&row);
  QList<TXvButton*> buttons;
  for (const char* caption : {"新規", "検索", "顧客IDで開く", "データ管理 へ戻る"}) {
    auto* b = new TXvButton(&row);
    b->SetCaption(QString::fromUtf8(caption));
    layout->addWidget(b);
    buttons << b;
  }
  row.resize(10, 40);  // far too narrow: the layout gives each at least its minimum
  row.show();
  QCoreApplication::processEvents();
  for (TXvButton* b : buttons) {
    const int text = QFontMetrics(b->Font().Font).horizontalAdvance(b->Caption());
    EXPECT_GE(b->width(), text) << b->Caption().toStdString();
  }
}

TEST(JapaneseDates, DateControlsShowJapaneseNames) {
  QDateEdit edit(QDate(2026, 12, 16));
  UseJapaneseDates(&edit);
  edit.setDisplayFormat(QStringLiteral("yyyy年M月d日 dddd"));
  EXPECT_EQ(edit.text(), QStringLiteral("2026年12月16日 水曜日"));
  TXvDatePicker picker;
  EXPECT_TRUE(picker.Caption().isEmpty());  // no object name as a caption
  EXPECT_TRUE(picker.LabelCaption->isHidden());
  picker.SetBaseDate(0);
  picker.SetDate(EncodeDate(2026, 12, 16));
  EXPECT_EQ(picker.DTPicker->Text(), QStringLiteral("2026年12月16日（水）"));
}

}  // namespace

TEST(CalendarDefaults, EveryCalendarShowsNoWeekNumbersAndJapaneseNames) {
  InstallCalendarDefaults();
  const auto installed = QCoreApplication::instance()->children().size();
  InstallCalendarDefaults();  // once is enough: a second call adds nothing
  EXPECT_EQ(QCoreApplication::instance()->children().size(), installed);
  {
    QLineEdit typed;  // the program's other controls still get their events
    typed.show();
    QTest::keyClicks(&typed, QStringLiteral("abc"));
    EXPECT_EQ(typed.text(), QStringLiteral("abc"));
  }
  // The pop-up Qt makes for a date box, and a calendar of a form.
  QDateEdit box;
  UseJapaneseDates(&box);
  box.setCalendarPopup(true);
  QCalendarWidget* popup = box.calendarWidget();
  ASSERT_NE(popup, nullptr);
  QCalendarWidget own;
  for (QCalendarWidget* calendar : {popup, &own}) {
    calendar->show();
    EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
    EXPECT_EQ(calendar->locale().language(), QLocale::Japanese);
  }
  QCalendarWidget direct;
  UseJapaneseDates(&direct);
  EXPECT_EQ(direct.verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader) << "before any polish";
}
