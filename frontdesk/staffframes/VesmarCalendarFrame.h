#pragma once
// TFrameCalendar ("カレンダー"): the tool frame with a month calendar and its year and month
// selectors; the calendar starts on today.

#include "ui/controls/FrameTool.h"
#include "ui/controls/XvButton.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/dates/XvCalendar.h"

#include <QComboBox>

class TFrameCalendar : public TFrameTool {
  Q_OBJECT
 public:
  explicit TFrameCalendar(QWidget* parent = nullptr);

  TXvSpinEdit* SBoxYear = nullptr;
  QComboBox* ComboMonth = nullptr;
  TXvButton* ButtonPrevMonth = nullptr;  // "<", Tag -1, hidden
  TXvButton* ButtonNextMonth = nullptr;  // ">", Tag 1, hidden
  TXvCalendar* Calendar = nullptr;

  int Year() const { return FYear; }
  int Month() const { return FMonth; }
  void SetYear(int year);
  void SetMonth(int month);
  void ComboMonthChange();
  void ButtonPrevMonthClick(int tag);

 private:
  int FYear = 0;
  int FMonth = 0;
  bool FSetting = false;
};
