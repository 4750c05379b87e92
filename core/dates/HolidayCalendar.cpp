/*
 * Turns comma-separated rule lines into day items and answers which kinds and names a date has. A
 * change to either string list runs its OnChange hook, which parses both lists again and then
 * notifies through OnChanged. Queries match the items and the computed equinox days first, then
 * derive substitute and citizens' holidays from the neighbouring days through IsRuleHoliday. That
 * function leaves derived days out, so the derivations cannot call each other in a circle.
 * DecodeDayRule uses none of this state and resolves a single line for one year.
 */
#include "core/dates/HolidayCalendar.h"

#include "core/dates/Julius.h"

namespace {

const int32_t kFurikaeLawStart = 2441785;  // 1973-04-12
const int32_t kKokuminLawStart = 2446427;  // 1985-12-27
const int32_t kLaw2007 = 2454102;          // 2007-01-01

int FieldInt(const QString& field) { return StrToInt(field); }

uint8_t FieldByte(const QString& field) { return static_cast<uint8_t>(FieldInt(field)); }

// Year limits of the 5- and 6-field forms by their mode text.
void SetYearsByMode(TBinaryDayListItem& item, const QString& yearText, const QString& mode) {
  // Mode 0 means that year alone, 1 up to and including it, 2 from it on; other text sets no
  // limit. YearModeAllows applies the same meanings to the raw text, so the two must change
  // together.
  if (mode == u"0") {
    item.FirstYear = item.LastYear = FieldInt(yearText);
  } else if (mode == u"1") {
    item.LastYear = FieldInt(yearText);
  } else if (mode == u"2") {
    item.FirstYear = FieldInt(yearText);
  }
}

bool YearModeAllows(int32_t year, const QString& yearText, const QString& mode) {
  if (mode == u"0") return year == FieldInt(yearText);
  if (mode == u"1") return year <= FieldInt(yearText);
  if (mode == u"2") return year >= FieldInt(yearText);
  return true;
}

void DecodeJd(int32_t jd, int32_t& y, uint8_t& m, uint8_t& d) { JuliusDayToDate(jd, y, m, d); }

}  // namespace

bool TBinaryDayListItem::Matches(int32_t year, uint8_t month, uint8_t day) const {
  const bool hasFirst = FirstYear != NotSet;
  const bool hasLast = LastYear != NotSet;
  if (hasFirst && hasLast) {
    // With first year 2010 and last year 2005, the years 2006 to 2009 are refused while 2005 and
    // 2010 still pass.
    if (LastYear >= FirstYear) {
      if (year < FirstYear || year > LastYear) return false;
    } else if (year < FirstYear && year > LastYear) {
      return false;  // a range that wraps: only the years between are left out
    }
  } else if (hasLast) {
    if (year > LastYear) return false;
  } else if (hasFirst) {
    if (year < FirstYear) return false;
  }
  if (Month != 0 && Month != month) return false;
  if (Day != 0 && Day != day) return false;
  // Without a weekday the test ends here, so WeekNo has an effect only together with DayOfWeek.
  if (DayOfWeek == 0) return true;
  if (JuliusDayOfWeek(DateToJuliusDay(year, month, day)) != DayOfWeek) return false;
  if (WeekNo == 0) return true;
  // Weeks are counted in sevens from the 1st, not as calendar rows: days 8 to 14 give 1 and so
  // match WeekNo 2.
  return (day - 1) / 7 == WeekNo - 1;
}

QStringList SplitDayRuleLine(const QString& line) {
  TStringList fields;
  fields.SetCommaText(line);
  return fields.ToQStringList();
}

std::unique_ptr<TBinaryDayListItem> ParseDayRuleLine(const QString& line) {
  const QStringList f = SplitDayRuleLine(line);
  // RebuildDayLists skips lines that give null, so an item's position need not equal its line's
  // position.
  if (f.size() < 3 || f.size() > 7) return nullptr;
  auto item = std::make_unique<TBinaryDayListItem>();
  switch (f.size()) {
    case 3:
      item->Month = FieldByte(f[0]);
      item->Day = FieldByte(f[1]);
      item->Name = f[2];
      break;
    case 4:
      item->Month = FieldByte(f[0]);
      item->WeekNo = FieldByte(f[1]);
      item->DayOfWeek = FieldByte(f[2]);
      item->Name = f[3];
      break;
    case 5:
      item->Month = FieldByte(f[2]);
      item->Day = FieldByte(f[3]);
      item->Name = f[4];
      SetYearsByMode(*item, f[0], f[1]);
      break;
    case 6:
      item->Month = FieldByte(f[2]);
      item->WeekNo = FieldByte(f[3]);
      item->DayOfWeek = FieldByte(f[4]);
      item->Name = f[5];
      SetYearsByMode(*item, f[0], f[1]);
      break;
    default:
      // Empty fields are not converted and leave the member at its initial value. Weekday comes
      // before week here, the reverse of the 4- and 6-field forms.
      if (!f[0].isEmpty()) item->FirstYear = FieldInt(f[0]);
      if (!f[1].isEmpty()) item->LastYear = FieldInt(f[1]);
      if (!f[2].isEmpty()) item->Month = FieldByte(f[2]);
      if (!f[3].isEmpty()) item->Day = FieldByte(f[3]);
      if (!f[4].isEmpty()) item->DayOfWeek = FieldByte(f[4]);
      if (!f[5].isEmpty()) item->WeekNo = FieldByte(f[5]);
      item->Name = f[6];
      break;
  }
  return item;
}

THolidayCalendar::THolidayCalendar() { HookLists(); }

THolidayCalendar::~THolidayCalendar() {
  // The hooks capture this, so they are detached before the members are destroyed.
  FHolidayList.OnChange = nullptr;
  FSpecialDayList.OnChange = nullptr;
}

void THolidayCalendar::HookLists() {
  auto rebuild = [this](TStringList&) {
    // The items are rebuilt before the notification, so a listener that queries the calendar sees
    // the new rules.
    RebuildDayLists();
    Changed();
  };
  FHolidayList.OnChange = rebuild;
  FSpecialDayList.OnChange = rebuild;
}

void THolidayCalendar::SetHolidayList(const TStringList& lines) { FHolidayList.Assign(lines); }

void THolidayCalendar::SetSpecialDayList(const TStringList& lines) { FSpecialDayList.Assign(lines); }

void THolidayCalendar::SetAutoEquinox(bool value) {
  if (value == FAutoEquinox) return;
  // Queries read the flag directly, so the parsed items stay valid and only listeners need to be
  // told.
  FAutoEquinox = value;
  Changed();
}

void THolidayCalendar::SetAutoFurikae(bool value) {
  if (value == FAutoFurikae) return;
  FAutoFurikae = value;
  Changed();
}

void THolidayCalendar::SetAutoKokumin(bool value) {
  if (value == FAutoKokumin) return;
  FAutoKokumin = value;
  Changed();
}

void THolidayCalendar::Changed() {
  if (OnChanged) OnChanged();
}

void THolidayCalendar::RebuildDayLists() {
  auto build = [](const TStringList& lines, std::vector<std::unique_ptr<TBinaryDayListItem>>& items) {
    items.clear();
    for (int i = 0; i < lines.Count(); ++i)
      if (auto item = ParseDayRuleLine(lines[i])) items.push_back(std::move(item));
  };
  build(FHolidayList, FHolidayItems);
  build(FSpecialDayList, FSpecialItems);
}

bool THolidayCalendar::IsRuleHoliday(int32_t jd) const {
  int32_t y;
  uint8_t m, d;
  DecodeJd(jd, y, m, d);
  for (const auto& item : FHolidayItems)
    if (item->Matches(y, m, d)) return true;
  // Switching the equinoxes off also removes days that depend on them: under the national rules
  // 2015-09-22 no longer lies between two holidays.
  return FAutoEquinox && (IsVernalEquinoxDay(y, m, d) || IsAutumnalEquinoxDay(y, m, d));
}

bool THolidayCalendar::IsSubstituteDay(int32_t jd) const {
  if (jd < kFurikaeLawStart || IsRuleHoliday(jd)) return false;
  // Before 2007 only the Monday right after a Sunday holiday qualifies. From 2007 the walk may
  // cross several days: under the national rules 2009-05-06 passes 5/5 and 5/4 and reaches Sunday
  // 5/3.
  if (jd < kLaw2007) return JuliusDayOfWeek(jd) == 2 && IsRuleHoliday(jd - 1);
  // The first day after a Sunday holiday that is not a holiday itself: walk back over the
  // run of holidays before this day (a week at most reaches a Sunday).
  for (int32_t k = jd - 1; k >= jd - 7 && IsRuleHoliday(k); --k)
    if (JuliusDayOfWeek(k) == 1) return true;
  return false;
}

bool THolidayCalendar::IsKokuminDay(int32_t jd) const {
  if (jd < kKokuminLawStart || IsRuleHoliday(jd)) return false;
  // Both neighbours must be rule holidays, as for 2019-04-30 between 4/29 and 5/1.
  if (!IsRuleHoliday(jd - 1) || !IsRuleHoliday(jd + 1)) return false;
  if (jd < kLaw2007) {
    if (JuliusDayOfWeek(jd) == 1) return false;
    // A Monday such as 1998-05-04, after a Sunday holiday, is already a substitute day and must
    // not count twice.
    if (FAutoFurikae && IsSubstituteDay(jd)) return false;
  }
  return true;
}

TDayKinds THolidayCalendar::GetDayKind(int32_t year, uint8_t month, uint8_t day) const {
  TDayKinds kinds = 0;
  for (const auto& item : FSpecialItems)
    if (item->Matches(year, month, day)) {
      kinds |= dkSpecial;
      break;
    }
  for (const auto& item : FHolidayItems)
    if (item->Matches(year, month, day)) {
      kinds |= dkHoliday;
      break;
    }
  const int32_t jd = DateToJuliusDay(year, month, day);
  const int w = JuliusDayOfWeek(jd) - 1;
  if (w == 0) kinds |= dkSunday;
  if (w == 6) kinds |= dkSaturday;
  if (FAutoEquinox && (IsVernalEquinoxDay(year, month, day) || IsAutumnalEquinoxDay(year, month, day)))
    kinds |= dkHoliday;
  // The order matters: a substitute day must not be a holiday already, and the citizens' holiday
  // test needs both earlier results.
  if (FAutoFurikae && !(kinds & dkHoliday) && IsSubstituteDay(jd)) kinds |= dkSubstitute;
  if (FAutoKokumin && !(kinds & (dkHoliday | dkSubstitute)) && IsKokuminDay(jd)) kinds |= dkHoliday;
  return kinds;
}

QString THolidayCalendar::GetDayNames(int32_t year, uint8_t month, uint8_t day) const {
  TStringList names;
  for (const auto& item : FSpecialItems)
    if (item->Matches(year, month, day)) names.Add(item->Name);
  bool listed = false;
  for (const auto& item : FHolidayItems)
    if (item->Matches(year, month, day)) {
      // Unlike GetDayKind, the loop goes on after a match, so a day named by several rules gets
      // all their names.
      names.Add(item->Name);
      listed = true;
    }
  bool equinox = false;
  if (FAutoEquinox) {
    if (IsVernalEquinoxDay(year, month, day)) {
      names.Add(QStringLiteral("春分の日"));
      equinox = true;
    }
    if (IsAutumnalEquinoxDay(year, month, day)) {
      names.Add(QStringLiteral("秋分の日"));
      equinox = true;
    }
  }
  const int32_t jd = DateToJuliusDay(year, month, day);
  const bool substitute = FAutoFurikae && !listed && !equinox && IsSubstituteDay(jd);
  if (substitute) names.Add(QStringLiteral("振替休日"));
  if (FAutoKokumin && !listed && !equinox && !substitute && IsKokuminDay(jd))
    names.Add(QStringLiteral("国民の休日"));
  return names.CommaText();
}

void THolidayCalendar::DecodeDayRule(const QString& line, int32_t year, uint8_t& month, uint8_t& day,
                                     QString& name) const {
  // month is input and output, so the wanted value is saved before it is overwritten; 0 accepts
  // any month. The impossible 13 and 32 remain when the line does not apply or has another field
  // count, 7-field lines included.
  const uint8_t wanted = month;
  month = 13;
  day = 32;
  name.clear();
  const QStringList f = SplitDayRuleLine(line);
  int monthField, weekField = -1, dowField = -1, dayField = -1, nameField;
  switch (f.size()) {
    case 3:
      monthField = 0, dayField = 1, nameField = 2;
      break;
    case 4:
      monthField = 0, weekField = 1, dowField = 2, nameField = 3;
      break;
    case 5:
      monthField = 2, dayField = 3, nameField = 4;
      break;
    case 6:
      monthField = 2, weekField = 3, dowField = 4, nameField = 5;
      break;
    default:
      return;
  }
  const int ruleMonth = FieldInt(f[monthField]);
  if (wanted != 0 && ruleMonth != wanted) return;
  if (f.size() >= 5 && !YearModeAllows(year, f[0], f[1])) return;
  month = static_cast<uint8_t>(ruleMonth);
  name = f[nameField];
  if (dayField >= 0) {
    day = FieldByte(f[dayField]);
  } else {
    const int dow = FieldInt(f[dowField]);
    const int weekNo = FieldInt(f[weekField]);
    const int first = JuliusDayOfWeek(DateToJuliusDay(year, month, 1));
    // The first part finds the first such weekday, the second adds whole weeks. For the second
    // Monday of January 2019, first is 3 (Tuesday): (2 + 7 - 3) % 7 + 1 = 7, plus 7 gives 14.
    day = static_cast<uint8_t>(((dow + 7 - first) % 7 + 1) + (weekNo - 1) * 7);
  }
}
