#pragma once
// TInitDateDlg ("登録日の変更"): changes the registration date of a course card. The end of
// validity shown is the registration date plus 12 months (term 1) or 6 months (term 0),
// minus one day; a month without the day takes its last day (2024-03-31 + 6 months is
// 2024-09-30, so the card ends on 2024-09-29).

#include "platform/rtl/DateUtils.h"
#include "ui/controls/CustomSmallDlg.h"

class QCalendarWidget;

class TInitDateDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TInitDateDlg(QWidget* parent = nullptr);

  // Shows the term's validity for the date; true on OK, with the date chosen in date.
  bool Execute(int term, TDateTime& date);
  static TDateTime EndDate(int term, TDateTime initDate);

  void CalendarClick();

  QCalendarWidget* Calendar = nullptr;
  QLabel* LabelNote = nullptr;
  QLabel* LabelLimit = nullptr;

 protected:
  void FormCreate() override;

 private:
  int FTerm = 0;
};

TInitDateDlg* InitDateDlg();
