/*
 * Turns shift numbers and rounding settings of the time card into the texts shown for them, with
 * lines from the settings file going before the built-in ones.
 */
#include "core/settings/TimeCardEnvs.h"

namespace {

constexpr const char16_t* BuiltInCaptions[8] = {u"通常勤務",  u"公休",      u"定休日", u"社用外出",
                                                u"特別休暇1", u"特別休暇2", u"半休",   u"特別休暇3"};
constexpr const char16_t* BuiltInMarks[8] = {u"○", u"×", u"-", u"△", u"●", u"■", u"▲", u"◆"};

// Shared by captions and marks. With the line "3=外出", shift 3 gives "外出"; without it, the fourth
// built-in text. Shift 9 has no built-in text and is empty unless the file names it.
QString ShiftText(const TStringList& lines, int shift, const char16_t* const (&builtIn)[8]) {
  if (shift < 0 || shift > 255) return QString();
  const QString value = lines.Values(IntToStr(shift));
  if (!value.isEmpty()) return value;
  return shift < 8 ? QString::fromUtf16(builtIn[shift]) : QString();
}

}  // namespace

QString TTimeCardEnv::GetCaption(int shift) const { return ShiftText(ShiftCaptions, shift, BuiltInCaptions); }

QString TTimeCardEnv::GetMark(int shift) const { return ShiftText(ShiftMarks, shift, BuiltInMarks); }

bool TTimeCardEnv::HasTimeRounding() const {
  // One rounded side is enough: types 1 and 0 with 15 minutes give true, the same types with 0
  // minutes false.
  if (InTimeRoundType == 0 && OutTimeRoundType == 0) return false;
  return TimeRoundMinutes >= 1;
}

QString TTimeCardEnv::GetTimeRoundText() const {
  if (!HasTimeRounding()) return QStringLiteral("切上げ/切捨てはありません");
  return QStringLiteral("出勤時刻:") + GetTimeRoundTypeName(InTimeRoundType) + QStringLiteral(" ") +
         QStringLiteral("退出時刻:") + GetTimeRoundTypeName(OutTimeRoundType) + QStringLiteral(" ") +
         QStringLiteral("間隔:") + IntToStr(TimeRoundMinutes) + QStringLiteral("分毎");
}

QString GetTimeRoundTypeName(int roundType) {
  switch (roundType) {
    case 1:
      return QStringLiteral("切上げ");
    case 2:
      return QStringLiteral("切捨て");
    default:
      return QStringLiteral("そのまま");
  }
}
