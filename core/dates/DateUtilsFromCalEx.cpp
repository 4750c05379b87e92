/*
 * Tells whether a date is a holiday, either under the built-in national rules or under rule lines
 * the caller passes. The TDateTime is split into year, month and day, and a THolidayCalendar
 * returns the day's kind bits for them. The national calendar is filled once, on first use. The
 * other calendar is one shared instance whose rules are replaced at each call, so its answer holds
 * only for the rules just given.
 */
#include "core/dates/DateUtilsFromCalEx.h"

#include "core/dates/Julius.h"

namespace {

void SplitDate(TDateTime date, int32_t& y, uint8_t& m, uint8_t& d) {
  int yy, mm, dd;
  DecodeDate(date, yy, mm, dd);
  y = yy;
  m = static_cast<uint8_t>(mm);
  d = static_cast<uint8_t>(dd);
}

}  // namespace

// The law on national holidays (国民の祝日に関する法律) as amended up to 2018, with the
// one-off holidays of the imperial ceremonies and the moves for the Tokyo games of 2020 and
// 2021. Equinox days, substitute holidays and the citizens' holiday (5/4 up to 2006, the
// September days between 敬老の日 and 秋分の日, 2019-04-30 and 2019-05-02) are automatic.
const QStringList& NationalHolidayRules() {
  // The fields are first year, last year, month, day, weekday (1 is Sunday), week and name.
  // "2000,,1,,2,2" is thus the second Monday of January from 2000 on, 14 January in 2019. When a
  // holiday moves, one year range ends before the next begins; overlapping ranges would make both
  // days holidays.
  static const QStringList rules = {
      QStringLiteral("1949,,1,1,,,元旦"),
      QStringLiteral("1949,1999,1,15,,,成人の日"),
      QStringLiteral("2000,,1,,2,2,成人の日"),
      QStringLiteral("1967,,2,11,,,建国の日"),
      QStringLiteral("2020,,2,23,,,天皇誕生日"),
      QStringLiteral("1949,1988,4,29,,,天皇誕生日"),
      QStringLiteral("1989,2006,4,29,,,みどりの日"),
      QStringLiteral("2007,,4,29,,,昭和の日"),
      QStringLiteral("1949,,5,3,,,憲法記念日"),
      QStringLiteral("2007,,5,4,,,みどりの日"),
      QStringLiteral("1949,,5,5,,,こどもの日"),
      QStringLiteral("1996,2002,7,20,,,海の日"),
      QStringLiteral("2003,2019,7,,2,3,海の日"),
      QStringLiteral("2020,2020,7,23,,,海の日"),
      QStringLiteral("2021,2021,7,22,,,海の日"),
      QStringLiteral("2022,,7,,2,3,海の日"),
      QStringLiteral("2016,2019,8,11,,,山の日"),
      QStringLiteral("2020,2020,8,10,,,山の日"),
      QStringLiteral("2021,2021,8,8,,,山の日"),
      QStringLiteral("2022,,8,11,,,山の日"),
      QStringLiteral("1966,2002,9,15,,,敬老の日"),
      QStringLiteral("2003,,9,,2,3,敬老の日"),
      QStringLiteral("1966,1999,10,10,,,体育の日"),
      QStringLiteral("2000,2019,10,,2,2,体育の日"),
      QStringLiteral("2020,2020,7,24,,,スポーツの日"),
      QStringLiteral("2021,2021,7,23,,,スポーツの日"),
      QStringLiteral("2022,,10,,2,2,スポーツの日"),
      QStringLiteral("1948,,11,3,,,文化の日"),
      QStringLiteral("1948,,11,23,,,勤労感謝の日"),
      QStringLiteral("1989,2018,12,23,,,天皇誕生日"),
      QStringLiteral("1959,1959,4,10,,,皇太子明仁親王の結婚の儀"),
      QStringLiteral("1989,1989,2,24,,,昭和天皇の大喪の礼"),
      QStringLiteral("1990,1990,11,12,,,即位礼正殿の儀"),
      QStringLiteral("1993,1993,6,9,,,皇太子徳仁親王の結婚の儀"),
      QStringLiteral("2019,2019,5,1,,,天皇の即位の日"),
      QStringLiteral("2019,2019,10,22,,,即位礼正殿の儀"),
  };
  return rules;
}

THolidayCalendar& NationalHolidayCalendar() {
  // The object is not deleted, so it stays usable while other statics are destroyed at exit. The
  // automatic flags are read at query time, not while rules are parsed.
  static THolidayCalendar* calendar = [] {
    auto* c = new THolidayCalendar();
    c->SetAutoFurikae(true);
    c->SetAutoEquinox(true);
    c->SetAutoKokumin(true);
    c->SetHolidayList(TStringList(NationalHolidayRules()));
    return c;
  }();
  return *calendar;
}

THolidayCalendar& ListedHolidayCalendar() {
  // All three automatic kinds are off, so dkHoliday can come only from a listed rule.
  static THolidayCalendar* calendar = [] {
    auto* c = new THolidayCalendar();
    c->SetAutoFurikae(false);
    c->SetAutoEquinox(false);
    c->SetAutoKokumin(false);
    return c;
  }();
  return *calendar;
}

bool IsNationalHoliday(TDateTime date) {
  int32_t y;
  uint8_t m, d;
  SplitDate(date, y, m, d);
  return NationalHolidayCalendar().GetDayKind(y, m, d) != 0;
}

bool IsListedHoliday(const TStringList& rules, TDateTime date) {
  THolidayCalendar& calendar = ListedHolidayCalendar();
  calendar.SetHolidayList(rules);
  int32_t y;
  uint8_t m, d;
  SplitDate(date, y, m, d);
  // The mask is needed because GetDayKind sets the Saturday and Sunday bits whatever the flags
  // are: an unlisted Sunday is non-zero but gives false here.
  return (calendar.GetDayKind(y, m, d) & dkHoliday) != 0;
}

bool IsListedHolidayText(const QString& rulesText, TDateTime date) {
  TStringList lines;
  lines.SetText(rulesText);
  return IsListedHoliday(lines, date);
}
