#pragma once
// A time of day entered as an hour and a minute chosen from two drop-down lists; the minute
// list is thinned to MinuteInterval and a minute between two entries shows the nearest one
// (halves to the even multiple) while Minute keeps the exact value.
// MinuteInterval must be 1 or more; a lower value is taken as 1.

#include "platform/rtl/DateUtils.h"

#include <QFrame>

#include <functional>

class QComboBox;

class TXvTimeEditor : public QFrame {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* Sender)>;

  explicit TXvTimeEditor(QWidget* parent = nullptr);

  QComboBox* ComboHour = nullptr;
  QComboBox* ComboMinute = nullptr;

  TDateTime Time() const;
  void SetTime(TDateTime value);
  int Hour() const { return FHour; }
  void SetHour(int value);
  int Minute() const { return FMinute; }
  void SetMinute(int value);
  int MinuteInterval() const { return FMinuteInterval; }
  void SetMinuteInterval(int value);
  QString MinuteFormat() const { return FMinuteFormat; }
  void SetMinuteFormat(const QString& value);
  QString HourFormat() const { return FHourFormat; }
  void SetHourFormat(const QString& value);
  bool DirectInput() const { return FDirectInput; }
  void SetDirectInput(bool value);
  int HourDropDownCount() const { return FHourDropDownCount; }
  void SetHourDropDownCount(int value);
  int MinuteDropDownCount() const { return FMinuteDropDownCount; }
  void SetMinuteDropDownCount(int value);

  TNotifyEvent OnTimeChange;

 private:
  void BuildLists();
  void ShowTime();
  void ComboHourChange(int index);
  void ComboMinuteChange(int index);
  void ComboTextEdited(QComboBox* combo, const QString& text);

  TDateTime FLastTime = 0;
  int FHour = 0;
  int FMinute = 0;
  int FMinuteInterval = 1;
  QString FMinuteFormat = QStringLiteral("0\"分\"");
  QString FHourFormat = QStringLiteral("0\"時\"");
  bool FDirectInput = false;
  int FHourDropDownCount = 10;
  int FMinuteDropDownCount = 16;
};
