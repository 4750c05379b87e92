#pragma once
// TXvMonthEditor: a small frame for one calendar month: a spin edit for the year (SBoxYear),
// the label "年" and a drop-down list of the twelve months (ComboMonth). Pages read the month
// as its first day, its last day or a formatted text, and learn of every change through
// OnMonthChange (sender: the frame), which fires once for every change of either control and
// for every setting of Year or Month, also to the value it already has.
//
// The year box takes 1 to 9999, the years a date can have; a year set from code outside
// them makes FirstDate, EndDate and MonthString raise the invalid-date error.

#include "platform/rtl/DateUtils.h"

#include <QFrame>
#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class TXvSpinEdit;

class TXvMonthEditor : public QFrame {
  Q_OBJECT
 public:
  // The months "1月" to "12月" and the current month (SetFromDate).
  explicit TXvMonthEditor(QWidget* parent = nullptr);

  uint16_t Month() const { return FMonth; }
  uint16_t Year() const { return FYear; }
  void SetMonth(uint16_t month);
  void SetYear(uint16_t year);
  void SetFromDate(TDateTime date);
  // The first day of the month (0:00) and its last day (0:00).
  TDateTime FirstDate() const;
  TDateTime EndDate() const;
  // FirstDate in the date format.
  QString MonthString(const QString& format) const;

  std::function<void(QObject* Sender)> OnMonthChange;

  TXvSpinEdit* SBoxYear = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* ComboMonth = nullptr;

  void SBoxYearChange();
  void ComboMonthChange();

 private:
  void UpdateControls();
  uint16_t FMonth = 1;
  uint16_t FYear = 2002;
};
