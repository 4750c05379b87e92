#pragma once
// TTimeDialog ("時刻の指定"): asks for a time of day in hours and minutes (the today page's
// in and out buttons). Time holds the chosen time of day after the dialog closed.

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/XvSpinEdit.h"

#include <QLabel>

class TTimeDialog : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TTimeDialog(QWidget* parent = nullptr);
  ~TTimeDialog() override;

  // A time of exactly 0 means now; true when closed with OK.
  bool Execute(const QString& headerText, const QString& caption, const QString& message, TDateTime time);
  void SetTime(TDateTime time);

  QLabel* LabelMsg = nullptr;
  QLabel* LabelOutMinute = nullptr;
  TXvSpinEdit* SBoxMinute = nullptr;
  QLabel* LabelOutHour = nullptr;
  TXvSpinEdit* SBoxHour = nullptr;
  TDateTime Time = 0;
};

// The one time-of-day dialog, made on first use; freed when the application ends.
TTimeDialog* GetTimeDialog();
