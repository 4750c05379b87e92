/*
 * Lets the staff pick a registration date on a calendar while the label beside it shows the
 * resulting end of validity. One dialog is shared by all callers, and Execute sets its term and
 * date anew on each call.
 */
#include "cards/vendor/CardForQuillonInitDateDlg.h"

#include "platform/rtl/Formats.h"
#include "ui/dates/DateLocale.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCalendarWidget>
#include <QPointer>
#include "ui/controls/VesmarDialogs.h"

namespace {
QPointer<TInitDateDlg> InitDateDlgInstance;
}  // namespace

TInitDateDlg::TInitDateDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("InitDateDlg"));
  setWindowTitle(QStringLiteral("登録日の変更"));
  resize(460, 300);
  Calendar = new QCalendarWidget(this);
  UseJapaneseDates(Calendar);
  Calendar->setObjectName(QStringLiteral("Calendar"));
  Calendar->setGeometry(8, 48, 250, 190);
  LabelNote = new QLabel(QStringLiteral("左のカレンダーからカードの\r\n登録日を選択してください。\r\n登録日を指定すると使用期限は\r\n"
                                        "自動的に設定されます。\r\n\r\nカレンダー下部の赤丸をクリック\r\nすると今日になります。"),
                         this);
  LabelNote->setGeometry(266, 48, 190, 140);
  LabelLimit = new QLabel(this);
  LabelLimit->setObjectName(QStringLiteral("LabelLimit"));
  LabelLimit->setGeometry(266, 200, 190, 20);
  connect(Calendar, &QCalendarWidget::selectionChanged, this, [this] { CalendarClick(); });
}

void TInitDateDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("カードの登録日の変更"));
}

// Any term other than 1 counts as 6 months, and floor drops the time of day. Term 1 from
// 2024-04-01 gives 2025-04-01 less a day, 2025-03-31.
TDateTime TInitDateDlg::EndDate(int term, TDateTime initDate) {
  return IncMonth(std::floor(initDate), term == 1 ? 12 : 6) - 1;
}

void TInitDateDlg::CalendarClick() {
  LabelLimit->setText(QStringLiteral("使用期限：") +
                      FormatDateTime(QStringLiteral("yyyy/mm/dd"), EndDate(FTerm, FromQDate(Calendar->selectedDate()))));
}

bool TInitDateDlg::Execute(int term, TDateTime& date) {
  FTerm = term;
  Calendar->setSelectedDate(ToQDate(date));
  // The calendar signals only a changed date, so the label is refreshed here for the case where
  // just the term differs. On cancel the caller's date stays untouched.
  CalendarClick();
  if (ShowModal() != mrOk) return false;
  date = FromQDate(Calendar->selectedDate());
  return true;
}

TInitDateDlg* InitDateDlg() {
  // The QPointer turns null if the dialog is deleted, and the next call then creates a new one.
  if (!InitDateDlgInstance) InitDateDlgInstance = TCustomSmallDlg::Create<TInitDateDlg>(nullptr);
  return InitDateDlgInstance;
}
