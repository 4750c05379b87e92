/*
 * Holds the attendance rules: shift and attendance names, rounding and totalling of work time, and
 * the cards, plans and days built on them. Times are fractions of a day (9:00 is 0.375), and a
 * card's in and out times are whole minutes without a date. The card's time setters also refresh
 * its enabled flag, and presence and work time are derived on demand from shift, attendance and
 * the two times. Settings are read at each call, so a changed setting alters results for existing
 * cards too.
 */
#include "frontdesk/staffplan/VesmarTimeCards.h"

#include "core/model/ShopClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/settings/TimeCardEnvs.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"

#include <cmath>

namespace {

// One millisecond as a fraction of a day: the tolerance of time comparisons.
constexpr double TimeCardsOneMs = 1.0 / 86400000.0;

// The fallback is built once and makes shift 0 a work shift, so new cards, which start with shift
// 0, still count as work without an environment.
const TTimeCardEnv& TimeCardsEnv() {
  static const TTimeCardEnv defaults = [] {
    TTimeCardEnv e;
    e.WorkDayShift.Include(0);
    return e;
  }();
  return (Environment && Environment->TimeCard) ? *Environment->TimeCard : defaults;
}

const char16_t* const TimeCardsLongNames[8] = {u"通常出勤", u"遅刻", u"早退",   u"公休",
                                               u"社用外出", u"欠勤", u"ヘルプ", u"研修"};
const char16_t* const TimeCardsShortNames[8] = {u"通常", u"遅刻", u"早退", u"公休",
                                                u"外出", u"欠勤", u"Help", u"研修"};

QString TimeCardsDateText(TDateTime date) {
  return FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""), date);
}

}  // namespace

// The list is a function static, built when this pointer is initialised. It must not be deleted
// through the pointer.
TTimeCardList* TodayTimeCards = [] {
  static TTimeCardList list(true);
  return &list;
}();

QString GetShiftCaption(int shift) { return TimeCardsEnv().GetCaption(shift); }
QString GetShiftMark(int shift) { return TimeCardsEnv().GetMark(shift); }

QString AttendanceLongName(int kind) {
  // A number outside 0 to 7 gives an empty text instead of reading past the table.
  return kind >= 0 && kind < 8 ? QString::fromUtf16(TimeCardsLongNames[kind]) : QString();
}
QString AttendanceShortName(int kind) {
  return kind >= 0 && kind < 8 ? QString::fromUtf16(TimeCardsShortNames[kind]) : QString();
}

int FillShiftCaptions(TStringList* strings) {
  strings->Clear();
  // The object slot carries the shift number cast to a pointer. It is not an object and must not
  // be dereferenced or freed.
  for (int i = 0; i < 8; ++i) strings->AddObject(GetShiftCaption(i), reinterpret_cast<TObject*>(static_cast<intptr_t>(i)));
  return strings->Count();
}

int FillAttendanceNames(TStringList* strings) {
  strings->Clear();
  for (int i = 0; i < 8; ++i)
    strings->AddObject(AttendanceLongName(i), reinterpret_cast<TObject*>(static_cast<intptr_t>(i)));
  return strings->Count();
}

bool IsWorkShiftNumber(int shift) { return shift >= 0 && shift <= 7 && TimeCardsEnv().WorkDayShift.Contains(shift); }

// Drops the date as well as the seconds: 18:00:59 on whatever day gives 1080 / 1440 = 0.75.
TDateTime TruncTimeToMinute(TDateTime value) {
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(TimeOf(value), h, m, s, ms);
  return (h * 60 + m) / 1440.0;
}

int MinuteOfDay(TDateTime value) {
  int h = 0, m = 0, s = 0, ms = 0;
  DecodeTime(TimeOf(value), h, m, s, ms);
  return h * 60 + m;
}

// Type 1 rounds up, type 2 down, and other types or a step outside 1 to 60 leave the value alone.
// With step 15, 9:07 becomes 9:15 or 9:00. The test looks at the minute within the hour, so each
// full hour fits: with step 25, 9:55 goes up to 10:00. At most 59 moves are needed, which the 61
// rounds cover.
TDateTime RoundTimeToStep(int roundType, int stepMinutes, TDateTime value) {
  if (roundType == 0 || stepMinutes < 1 || stepMinutes > 60) return value;
  if (roundType != 1 && roundType != 2) return value;
  TDateTime current = value;
  for (int i = 0; i < 61; ++i) {
    if (MinuteOf(current) % stepMinutes == 0) return current;
    // One minute on or off, kept on whole minutes of the day fraction.
    const double minutes = std::round(current * 1440.0 * 1000.0) / 1000.0;
    current = (minutes + (roundType == 1 ? 1 : -1)) / 1440.0;
  }
  return value;
}

// The fixed correction applies from FixBase minutes on and may be negative, hence the floor at 0.
// With FixBase 360 and FixedMinutes -60, 480 becomes 420 while 350 stays 350.
int ApplyFixedMinutes(int minutes) {
  const TTimeCardEnv& env = TimeCardsEnv();
  if (env.FixType == 1 && minutes >= env.FixBase) minutes += env.FixedMinutes;
  return minutes < 0 ? 0 : minutes;
}

// The same rule for a day fraction. The threshold is compared in whole minutes, so a tiny
// floating-point remainder in the fraction does not matter much.
TDateTime ApplyFixedMinutesToTime(TDateTime duration) {
  const TTimeCardEnv& env = TimeCardsEnv();
  if (env.FixType == 1 && MinuteOfDay(duration) >= env.FixBase) duration += env.FixedMinutes / 1440.0;
  return duration < 0 ? 0 : duration;
}

namespace {
// The sign is dropped. Cutting to four decimals and then rounding absorbs floating-point error:
// 449.99996 is cut to 449.9999 and gives 450.
int TimeCardsWholeMinutes(TDateTime duration) {
  const double scaled = std::trunc(std::fabs(duration) * 1440.0 * 10000.0) / 10000.0;
  return static_cast<int>(std::nearbyint(scaled));
}
}  // namespace

// Hours are not wrapped at 24, so totals can be shown: 485 minutes give 8:05 and 1500 give 25:00.
QString FormatDurationHM(TDateTime duration) {
  const int m = TimeCardsWholeMinutes(duration);
  return QString::number(m / 60) + u':' + FormatFloat(QStringLiteral("00"), static_cast<double>(m % 60));
}

// No separator is added here; it has to be part of one of the two formats.
QString FormatMinutesHM(int minutes, const QString& hourFormat, const QString& minuteFormat) {
  return FormatFloat(hourFormat, static_cast<double>(minutes / 60)) + FormatFloat(minuteFormat, static_cast<double>(minutes % 60));
}

double DurationToHours(TDateTime duration) { return TimeCardsWholeMinutes(duration) / 60.0; }

// The ID is year * 10000 + month * 100 + day, so the time of day has no influence and later dates
// get larger IDs. 0 means the text was not a number.
int DateToID(TDateTime date) {
  bool ok = false;
  const int id = FormatDateTime(QStringLiteral("yyyymmdd"), date).toInt(&ok);
  return ok ? id : 0;
}

// ---- TTimeCard ----

std::unique_ptr<TTimeCard> TTimeCard::NewCard(TStaff* staff, TDateTime date) {
  auto card = New();
  card->CreateCard(staff, date);
  return card;
}

void TTimeCard::Create() {
  TNumberedObject::Create();
  Date = 0;
  Staff = nullptr;
  Shop = CurrentShop;
  Attendance = 0;
  Memo.clear();
  Clear();
}

void TTimeCard::CreateCard(TStaff* staff, TDateTime date) {
  Staff = staff;
  Date = date;
  // The current shop comes first; the staff member's own shop is used only when there is no
  // current one.
  Shop = CurrentShop ? CurrentShop : (staff ? staff->Shop() : nullptr);
  Clear();
}

// Staff, Date, Shop and Memo are kept; only the attendance data goes back to its defaults.
void TTimeCard::Clear() {
  FInTime = 0;
  FOutTime = 0;
  FShift = 0;
  Attendance = 0;
  FEnabled = false;
  BlunkMinutes = TimeCardsEnv().DefaultBlankMinutes;
}

void TTimeCard::SetInTime(TDateTime value) {
  FInTime = TruncTimeToMinute(value);
  UpdateEnabled();
}

void TTimeCard::SetOutTime(TDateTime value) {
  FOutTime = TruncTimeToMinute(value);
  UpdateEnabled();
}

void TTimeCard::SetShift(int shift) {
  FShift = static_cast<uint8_t>(shift);
  // A shift that is not a work shift enables the card at once, as it needs no in time. For a work
  // shift the flag waits for the time setters.
  if (!IsWorkShift()) UpdateEnabled();
}

bool TTimeCard::HasCameIn() const {
  // Attendance 3 and 5 count as absent whatever the times say. An in time of 0:00 means not set,
  // so 0:01 is the earliest that counts.
  return IsWorkShift() && Attendance != 3 && Attendance != 5 && TimeOf(FInTime) > TimeCardsOneMs;
}

// An out time equal to or before the in time, 0:00 included, leaves the person in the shop.
bool TTimeCard::IsInShop() const { return HasCameIn() && !(FOutTime > FInTime); }

// Both ends are rounded first, then come the fixed correction and the blank minutes. With step 15,
// in rounded up and out down, no correction and 60 blank minutes, 9:07 to 18:10 becomes 9:15 to
// 18:00, or 525 minutes, and ends as 465. Missing or reversed times give 0.
TDateTime TTimeCard::GetWorkTime() const {
  if (FOutTime <= 0 || FInTime <= 0 || FOutTime < FInTime) return 0;
  const TTimeCardEnv& env = TimeCardsEnv();
  const TDateTime out = RoundTimeToStep(env.OutTimeRoundType, env.TimeRoundMinutes, FOutTime);
  const TDateTime in = RoundTimeToStep(env.InTimeRoundType, env.TimeRoundMinutes, FInTime);
  TDateTime d = TruncTimeToMinute(out - in);
  d = ApplyFixedMinutesToTime(d);
  if (BlunkMinutes > 0) {
    d -= BlunkMinutes / 1440.0;
    if (d < 0) d = 0;
  }
  return d;
}

// Counts only the part inside the shop's hours. Open 10:00 to 20:00 without rounding, correction
// or blank minutes, a card of 9:30 to 18:00 gives 480. Only the card's own times are rounded, not
// the shop's. With no out time the difference is negative, which ApplyFixedMinutes turns into 0.
int TTimeCard::GetWorkMinutesForDay(const TShopDailyData* day) const {
  if (!day || day->Closed) return 0;
  const double oneSecond = 1.0 / 86400.0;
  // A time within the first second of the day is taken as not set.
  if (TimeOf(day->OpenTime) <= oneSecond || TimeOf(FInTime) <= oneSecond) return 0;
  const TTimeCardEnv& env = TimeCardsEnv();
  const TDateTime start = TimeOf(FInTime) > TimeOf(day->OpenTime) + TimeCardsOneMs
                              ? RoundTimeToStep(env.InTimeRoundType, env.TimeRoundMinutes, FInTime)
                              : day->OpenTime;
  const TDateTime end = TimeOf(FOutTime) > TimeOf(day->CloseTime) + TimeCardsOneMs
                            ? day->CloseTime
                            : RoundTimeToStep(env.OutTimeRoundType, env.TimeRoundMinutes, FOutTime);
  int m = MinuteOfDay(end) - MinuteOfDay(start);
  m = ApplyFixedMinutes(m);
  if (BlunkMinutes > 0 && BlunkMinutes < m) m -= BlunkMinutes;
  return m;
}

QString TTimeCard::GetAttendanceName(bool shortName) const {
  if (!IsWorkShift()) return QString();
  return shortName ? AttendanceShortName(Attendance) : AttendanceLongName(Attendance);
}

// A work shift enables the card only once the person has come in; other shifts are valid without
// times.
void TTimeCard::UpdateEnabled() { FEnabled = IsWorkShift() ? HasCameIn() : true; }

void TTimeCard::Assign(const TNumberedObject* source) {
  // A plan passes this cast too, which lets the dialog edit plans in a plain time card. The base
  // Assign below runs for other sources as well.
  if (auto* s = dynamic_cast<const TTimeCard*>(source)) {
    Shop = s->Shop;
    Staff = s->Staff;
    Date = s->Date;
    FInTime = s->FInTime;
    FOutTime = s->FOutTime;
    FShift = s->FShift;
    Attendance = s->Attendance;
    Memo = s->Memo;
    BlunkMinutes = s->BlunkMinutes;
  }
  TNumberedObject::Assign(source);
}

QString TTimeCard::DescriptionHead() const {
  QString text = Staff ? Staff->GetFullName() : QStringLiteral("不明なスタッフ");
  text += Shop ? QStringLiteral("（") + Shop->GetCaption() + QStringLiteral("）") : QStringLiteral("（不明な店舗）");
  text += u' ' + TimeCardsDateText(Date);
  return text;
}

QString TTimeCard::GetDescription() const {
  QString text = DescriptionHead();
  text += u' ' + GetShiftCaption(FShift) + u' ' + FormatDateTime(QStringLiteral("hh:nn"), FInTime) +
          QStringLiteral("～") + FormatDateTime(QStringLiteral("hh:nn"), FOutTime);
  text += u' ' + AttendanceLongName(Attendance);
  if (IsInShop()) text += QStringLiteral(" 現在在店中です");
  text += u' ' + Memo;
  return text;
}

std::unique_ptr<TStaffSchedule> TStaffSchedule::NewSchedule(TStaff* staff, TDateTime date) {
  auto plan = New();
  plan->CreateCard(staff, date);
  return plan;
}

QString TStaffSchedule::GetDescription() const {
  return DescriptionHead() + QStringLiteral("の予定：") + GetShiftCaption(FShift) + QStringLiteral("（") + Memo +
         QStringLiteral("）");
}

// ---- lists ----

TTimeCard* TTimeCardList::FindByDate(TDateTime date) const {
  for (TTimeCard* card : *this)
    if (std::floor(card->Date) == std::floor(date)) return card;
  return nullptr;
}

TDateTime TTimeCardList::GetTotalWorkTime() const {
  TDateTime total = 0;
  for (TTimeCard* card : *this)
    if (const TDateTime t = card->GetWorkTime(); t > 0) total += t;
  // The sum is in days and may exceed 1: five cards of 8 hours give about 1.67.
  return total;
}

int TTimeCardList::CountByAttendance(int kind, bool enabledOnly) const {
  int n = 0;
  for (TTimeCard* card : *this)
    if (card->Attendance == kind && (!enabledOnly || card->GetEnabled())) ++n;
  return n;
}

int TTimeCardList::CountByShift(int shift) const {
  int n = 0;
  for (TTimeCard* card : *this)
    if (card->Shift() == shift) ++n;
  return n;
}

int TTimeCardList::CountWorkedDays() const {
  int n = 0;
  for (TTimeCard* card : *this)
    if (card->GetEnabled() && (card->Shift() == 0 || card->Shift() == 3) &&
        (card->Attendance == 0 || card->Attendance == 2 || card->Attendance == 3))
      ++n;
  return n;
}

TStaffSchedule* TStaffScheduleList::FindByStaff(int staffID) const {
  // Staff members are compared by ID, so another object for the same person matches too; plans
  // without one are passed over.
  for (TStaffSchedule* plan : *this)
    if (plan->Staff && plan->Staff->ID() == staffID) return plan;
  return nullptr;
}

std::unique_ptr<TDailyStaffSchedule> TDailyStaffSchedule::NewDay(TDateTime date) {
  auto day = New();
  day->SetDate(date);
  return day;
}

void TDailyStaffSchedule::Create() {
  TNumberedObject::Create();
  FSchedules = std::make_unique<TStaffScheduleList>(true);
}

// The ID follows the date, and FindByDate searches by ID only. Assigning Date directly would leave
// the day to be found under its old date.
void TDailyStaffSchedule::SetDate(TDateTime date) {
  Date = date;
  SetID(DateToID(date));
}

TDailyStaffSchedule* TDailyStaffScheduleList::FindByDate(TDateTime date) const { return FindByID(DateToID(date)); }

void TDailyStaffScheduleList::BuildRange(const TStaffList* staffs, TDateTime first, TDateTime last) {
  Clear();
  TDateTime date = std::floor(first);
  // The body runs before the test, so there is at least one day even when last lies before first.
  // From the 1st to the 3rd it makes three.
  do {
    auto day = TDailyStaffSchedule::NewDay(date);
    if (staffs)
      for (TStaff* staff : *staffs) day->Schedules()->AddItem(TStaffSchedule::NewSchedule(staff, date).release(), false);
    Add(day.release());
    date += 1;
  } while (date <= std::floor(last));
}
