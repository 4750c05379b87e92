#pragma once
// The time-card settings: [TimeCard] with the switches and the rounding of clock times, and
// [TimeCard_ShiftCaptions] / [TimeCard_ShiftMarks], which rename the eight shift kinds and
// their one-character marks (key = shift number 0-7). The settings object owns one
// TTimeCardEnv (Environment->TimeCard), filled by the load; nothing here is saved by the
// program. The keys of [TimeCard] are in the key table TEnvironmentTables::TimeCard().

#include "core/settings/EnvironmentRecords.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cstdint>

class TTimeCardEnv : public TObject {
 public:
  // The two lists empty, all switches off, numbers 0, WorkDayShift empty.
  TTimeCardEnv() = default;

  // The caption of a shift: the line of ShiftCaptions whose key is the shift's decimal
  // number; when that is empty and the shift is below 8, the built-in caption; else empty.
  QString GetCaption(int shift) const;
  // The same with ShiftMarks and the built-in marks.
  QString GetMark(int shift) const;
  // False when both round types are 0; otherwise true when TimeRoundMinutes is 1 or more.
  bool HasTimeRounding() const;
  // "出勤時刻:切上げ 退出時刻:切捨て 間隔:15分毎", or "切上げ/切捨てはありません".
  QString GetTimeRoundText() const;

  TStringList ShiftMarks;     // all lines of [TimeCard_ShiftMarks]
  TStringList ShiftCaptions;  // all lines of [TimeCard_ShiftCaptions]
  bool Enabled = false;
  bool AllowEdit = false;
  uint8_t InTimeRoundType = 0;   // 0 none, 1 up, 2 down
  uint8_t OutTimeRoundType = 0;  // same values
  int TimeRoundMinutes = 0;
  TIntSet WorkDayShift;  // shift kinds 0-7 that count as working days
  uint8_t FixType = 0;
  int FixBase = 0;
  int FixedMinutes = 0;
  int DefaultBlankMinutes = 0;
  bool EnabledStaffPassword = false;
  bool AllowMultiSelect = false;
};

// 1 "切上げ", 2 "切捨て", any other "そのまま".
QString GetTimeRoundTypeName(int roundType);
