/*
 * Keeps a shop's weekday opening times and holiday rules, and derives from them the record of a
 * single day: closed or not, hours, staff counts and sales weight. A day is built in a fixed
 * order: shop and date, then Reset with the defaults, then Recalculate, which replaces them with
 * the shop's settings. Holiday rules travel as comma-separated lines, and a day tests that same
 * text to see whether it is closed. Day lists repeat this over a range of dates and work out one
 * day's share of the sales weight.
 */
#include "core/model/ShopDailyClasses.h"

#include "core/dates/DateUtilsFromCalEx.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/model/ValueTables.h"
#include "platform/rtl/Formats.h"

namespace {

const char16_t* const kWeekdayNames[7] = {u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

// Weekdays count from 1 for Sunday. A number out of range gives a question mark, whereas
// GetRuleText throws for it.
QString WeekdayName(int weekday) {
  if (weekday < 1 || weekday > 7) return QStringLiteral("？");
  return QString::fromUtf16(kWeekdayNames[weekday - 1]);
}

// The caption as the seventh field of a rule line: quoted as in comma text when it holds a
// character that would end or split the field.
QString CaptionField(const QString& caption) {
  for (QChar c : caption)
    if (c.unicode() <= ' ' || c == u'"' || c == u',') return AnsiQuotedStr(caption, u'"');
  return caption;
}

// Keeps the stored day and takes just the clock time: a stored 09:00 given 10:30 of another day
// becomes 10:30 on the stored day.
TDateTime ReplaceTime(TDateTime stored, TDateTime time) {
  return ComposeDateTime(DateOf(stored), TimeOf(time));
}

int FieldNumber(const QString& field, int defaultValue) { return StrToIntDef(Trim(field), defaultValue); }

}  // namespace

// ---- open terms ---------------------------------------------------------------------------

void TShopOpenTerm::Create() {
  TNumberedObject::Create();
  IsOpen = true;
  CloseTime = 0;
  OpenTime = 0;
}

void TShopOpenTerm::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TShopOpenTerm*>(source)) {
    IsOpen = s->IsOpen;
    CloseTime = s->CloseTime;
    OpenTime = s->OpenTime;
  }
  TNumberedObject::Assign(source);
}

void TShopOpenTerm::SetOpenTime(TDateTime time) { OpenTime = ReplaceTime(OpenTime, time); }

void TShopOpenTerm::SetCloseTime(TDateTime time) { CloseTime = ReplaceTime(CloseTime, time); }

QString TShopOpenTerm::GetDescription() const {
  return GetCaption() + u' ' + FormatDateTime(QStringLiteral("hh:nn"), OpenTime) + QStringLiteral(" ～ ") +
         FormatDateTime(QStringLiteral("hh:nn"), CloseTime);
}

// ---- holiday rules ------------------------------------------------------------------------

void TShopHolidayItem::Create() {
  TNumberedObject::Create();
  // The defaults mean every Monday (Kind 0, Weekday 2). The other values are unused by that kind
  // but valid, so changing Kind alone to 1, 2 or 3 still gives a rule GetRuleText accepts.
  Weekday = 2;
  Week = 1;
  Day = 1;
  Month = 1;
  Kind = 0;
  FCaption = QStringLiteral("定休日");
}

void TShopHolidayItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TShopHolidayItem*>(source)) {
    Kind = s->Kind;
    Weekday = s->Weekday;
    Week = s->Week;
    Day = s->Day;
    Month = s->Month;
  }
  TNumberedObject::Assign(source);
}

// Writes two empty fields, then month, day, weekday, week and caption. Kind itself is not written;
// ParseRuleText works it out from the filled fields, so a kind must fill just its own. Kind 1 with
// Weekday 3, Week 2 and caption X gives ",,,,3,2,X".
QString TShopHolidayItem::GetRuleText() const {
  const QString caption = CaptionField(GetCaption());
  switch (Kind) {
    case 0:
    case 1:
      if (Weekday < 1 || Weekday > 7)
        throw EArgumentError(Format(QStringLiteral("%dは曜日ではありません"), {Weekday}));
      if (Kind == 0) return Format(QStringLiteral(",,,,%d,,%s"), {Weekday, caption});
      // A week below 1 would be read back as the weekly rule of Kind 0.
      if (Week < 1) throw EArgumentError(QStringLiteral("第何週かを指定してください"));
      return Format(QStringLiteral(",,,,%d,%d,%s"), {Weekday, Week, caption});
    case 2:
      if (Day < 1 || Day > 31)
        throw EArgumentError(Format(QStringLiteral("%dは有効な日ではありません"), {Day}));
      // Month 0 marks the day as monthly; a month from 1 to 12 would turn it into a yearly date on
      // reading.
      return Format(QStringLiteral(",,%d,%d,,,%s"), {0, Day, caption});
    case 3: {
      TDateTime probe;
      // 2000 is a leap year, so 29 February passes while 30 February is refused.
      if (!TryEncodeDate(2000, Month, Day, probe))
        throw EArgumentError(Format(QStringLiteral("%d月%d日は日付ではありません"), {Month, Day}));
      return Format(QStringLiteral(",,%d,%d,,,%s"), {Month, Day, caption});
    }
    default:
      return QString();
  }
}

void TShopHolidayItem::ParseRuleText(const QString& line) {
  // Six numeric fields (no quotes in them), then the caption: quoted in lines written now,
  // the raw rest of the line in the older form.
  QStringList fields;
  int p = 0;
  for (int i = 0; i < 6; ++i) {
    // Cuts at the first six commas, so commas in an older unquoted caption remain part of it. A
    // line with fewer throws before any field of the rule has changed.
    const int comma = line.indexOf(u',', p);
    if (comma < 0) throw EConvertError(Format(QStringLiteral("%sは正常な情報ではありません"), {line}));
    fields.append(line.mid(p, comma - p));
    p = comma + 1;
  }
  QString caption = line.mid(p);
  if (TrimLeft(caption).startsWith(u'"')) {
    TStringList parts;
    parts.SetCommaText(caption);
    caption = parts.Count() > 0 ? parts[0] : QString();
  }
  Month = FieldNumber(fields[2], 0);
  Day = FieldNumber(fields[3], 0);
  Weekday = FieldNumber(fields[4], 1);
  Week = FieldNumber(fields[5], 0);
  SetCaption(caption);
  // The most specific match wins: month 12 with day 31 gives Kind 3, month 0 with day 31 gives
  // Kind 2, and without a valid day the week decides between Kind 1 and Kind 0.
  if (Month >= 1 && Month <= 12 && Day >= 1 && Day <= 31)
    Kind = 3;
  else if (Day >= 1 && Day <= 31)
    Kind = 2;
  else if (Week < 1)
    Kind = 0;
  else
    Kind = 1;
}

QString TShopHolidayItem::GetDescription() const {
  QString rule;
  switch (Kind) {
    case 0:
      rule = QStringLiteral("毎週") + WeekdayName(Weekday) + QStringLiteral("曜日");
      break;
    case 1:
      rule = u'第' + IntToStr(Week) + WeekdayName(Weekday) + QStringLiteral("曜日");
      break;
    case 2:
      rule = QStringLiteral("毎月") + IntToStr(Day) + u'日';
      break;
    case 3:
      rule = IntToStr(Month) + u'月' + IntToStr(Day) + u'日';
      break;
    default:
      break;
  }
  return rule + GetCaption();
}

void TShopHolidayList::SaveToStrings(TStringList* lines) const {
  if (!lines) return;
  lines->Clear();
  for (TShopHolidayItem* rule : *this) lines->Add(rule->GetRuleText());
}

void TShopHolidayList::LoadFromStrings(const TStringList* lines) {
  // Parsing goes into a temporary list first, so a line that throws leaves the current rules
  // whole. Extract then hands the rules over without freeing them. Nil lines empty the list.
  TShopHolidayList parsed(true);
  if (lines) {
    for (int i = 0; i < lines->Count(); ++i) {
      auto rule = TShopHolidayItem::New();
      rule->ParseRuleText(lines->Strings(i));
      parsed.AddItem(rule.release(), false);
    }
  }
  Clear();
  while (!parsed.IsEmpty()) AddItem(parsed.Extract(parsed.First()), false);
}

QString TShopHolidayList::GetRulesText() const {
  TStringList lines;
  SaveToStrings(&lines);
  return lines.Text();
}

void TShopHolidayList::SetRulesText(const QString& text) {
  TStringList lines;
  lines.SetText(text);
  LoadFromStrings(&lines);
}

// ---- shop result --------------------------------------------------------------------------

// Zeroes the figures; HasSlips, TaxType and TaxRate belong to whoever fills the record.
void TShopResult::Clear() {
  const bool hasSlips = HasSlips;
  const int taxType = TaxType;
  const double taxRate = TaxRate;
  *this = TShopResult();
  HasSlips = hasSlips;
  TaxType = taxType;
  TaxRate = taxRate;
}

void TShopResult::Assign(const TShopResult* source) {
  if (source) *this = *source;
}

Currency TShopResult::GetSalesPerCustomer() const {
  if (CustomerCount < 1) return Currency();
  return TotalSalesWithoutTax / static_cast<double>(CustomerCount);
}

// ---- shop days ----------------------------------------------------------------------------

std::unique_ptr<TShopDailyData> TShopDailyData::NewForShop(TShop* shop, TDateTime date) {
  std::unique_ptr<TShopDailyData> day(new TShopDailyData());
  day->CreateForShop(shop, date);
  return day;
}

TShopDailyData::~TShopDailyData() = default;

void TShopDailyData::Create() {
  TNumberedObject::Create();
  FResult = std::make_unique<TShopResult>();
}

// The order matters: Create makes the FResult that Reset clears, and Reset reads Date and, through
// Recalculate, Shop. If shop and CurrentShop are both nil, the defaults of Reset remain.
void TShopDailyData::CreateForShop(TShop* shop, TDateTime date) {
  Create();
  Shop = shop ? shop : CurrentShop;
  SetDate(date);
  Reset();
}

void TShopDailyData::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TShopDailyData*>(source)) {
    CloseTime = s->CloseTime;
    Date = s->Date;
    OpenTime = s->OpenTime;
    Shop = s->Shop;
    IsHoliday = s->IsHoliday;
    Closed = s->Closed;
    SalesWeight = s->SalesWeight;
    Weather = s->Weather;
    DayType = s->DayType;
    if (s->FStaffCounts) {
      // The copy gets its own counts over the same keys, filled by position. The loop stops at the
      // shorter line in case the key list has changed length since the source was built.
      FStaffCounts = std::make_unique<TValueLine>(s->FStaffCounts->Keys, false);
      FStaffCounts->MatchByObject = s->FStaffCounts->MatchByObject;
      const int n = std::min(FStaffCounts->Elements()->Count(), s->FStaffCounts->Elements()->Count());
      for (int i = 0; i < n; ++i)
        FStaffCounts->Elements()->GetItem(i)->Assign(s->FStaffCounts->Elements()->GetItem(i));
    } else {
      FStaffCounts.reset();
    }
    if (!FResult) FResult = std::make_unique<TShopResult>();
    FResult->Assign(s->FResult.get());
  }
  TNumberedObject::Assign(source);
}

// The ID is the date written as digits: 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 = 20240305.
// Values that depend on the date are not renewed here; Reset does that.
void TShopDailyData::SetDate(TDateTime date) {
  Date = date;
  int y, m, d;
  DecodeDate(date, y, m, d);
  SetID(y * 10000 + m * 100 + d);
}

void TShopDailyData::Reset() {
  // Remains when there is no shop or no term for the weekday; otherwise Recalculate replaces it
  // with the shop's opening time.
  OpenTime = RoundUpToTenMinutes(Now());
  SetEnabled(false);
  FStaffCounts = std::make_unique<TValueLine>(ShopVisitTypeList, false);
  FStaffCounts->MatchByObject = false;  // keys are matched by ID
  IsHoliday = IsNationalHoliday(Date);
  Closed = false;
  SalesWeight = 1.0;
  Weather = nullptr;
  {
    const int weekday = ::DayOfWeek(Date);
    DayType = IsHoliday || weekday == 1 || weekday == 7 ? 1 : 0;
  }
  FResult->Clear();
  Recalculate();
}

// A shop passed in is used for this calculation without becoming Shop. With no shop at all the
// values stay as they are. IsHoliday and DayType are not renewed.
void TShopDailyData::Recalculate(TShop* shop) {
  if (!shop) shop = Shop;
  if (!shop) return;
  Closed = IsListedHolidayText(shop->Holidays()->GetRulesText(), Date);
  if (FStaffCounts) {
    for (TNumberedObject* visitType : *shop->VisitTypes()) {
      int count = 0;
      // A member with two visit types is counted under both, so the counts can add up to more than
      // the active staff.
      for (TStaff* staff : *shop->ActiveStaffList())
        if (staff->HasVisitType(visitType)) ++count;
      FStaffCounts->SetValue(visitType, count);
    }
  }
  if (TShopOpenTerm* term = shop->OpenTerms()->GetByDayOfWeek(::DayOfWeek(Date))) {
    OpenTime = term->OpenTime;
    CloseTime = term->CloseTime;
  }
  // Reset takes IsHoliday from IsNationalHoliday, so an ordinary Sunday has DayType 1 yet gets the
  // normal weight.
  SalesWeight = IsHoliday ? shop->SalesWeightHoliday : shop->SalesWeightNormal;
}

void TShopDailyData::SetShop(TShop* shop) {
  if (shop == Shop) return;
  Shop = shop;
  Recalculate();
}

QString TShopDailyData::GetCaption() const {
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\" dddd"), Date) + QStringLiteral(" のお店");
}

QString TShopDailyData::GetOpenHoursText() const {
  if (Closed) return QStringLiteral("定休日");
  return QStringLiteral("営業 ") + FormatDateTime(QStringLiteral("hh:nn"), OpenTime) + u'～' +
         FormatDateTime(QStringLiteral("hh:nn"), CloseTime);
}

namespace {
QString TimeText(TDateTime time, const QString& defaultText) {
  // 00:00 counts as no time entered, the same reading as in GetOpenMinutes.
  if (HourOf(time) == 0 && MinuteOf(time) == 0) return defaultText;
  return FormatDateTime(QStringLiteral("hh\"時\"nn\"分\""), time);
}
}  // namespace

QString TShopDailyData::GetOpenTimeText(const QString& defaultText) const {
  return TimeText(OpenTime, defaultText);
}

QString TShopDailyData::GetCloseTimeText(const QString& defaultText) const {
  return TimeText(CloseTime, defaultText);
}

int TShopDailyData::GetOpenMinutes() const {
  const int openHour = HourOf(OpenTime), openMin = MinuteOf(OpenTime);
  int closeHour = HourOf(CloseTime);
  const int closeMin = MinuteOf(CloseTime);
  if ((openHour == 0 && openMin == 0) || (closeHour == 0 && closeMin == 0)) return 0;
  // A closing hour below the opening hour belongs to the next day: 18:00 to 02:00 is 26 * 60 - 18
  // * 60 = 480 minutes. Within the same hour nothing is added, so 10:30 to 10:00 gives -30,
  // returned as 0.
  if (closeHour < openHour) closeHour += 24;
  const int minutes = (closeHour * 60 + closeMin) - (openHour * 60 + openMin);
  return minutes > 0 ? minutes : 0;
}

// ---- day lists ----------------------------------------------------------------------------

int TShopDailyDataList::Build(TDateTime firstDate, TDateTime lastDate) {
  Clear();
  TDateTime date = DateOf(firstDate);
  // The test comes at the end, so at least one day is made even when lastDate lies before
  // firstDate. Both ends count: the 1st to the 3rd gives three days.
  do {
    AddItem(TShopDailyData::NewForShop(Shop, date).release(), false);
    date = IncDay(date);
  } while (CompareDate(date, lastDate) <= 0);
  FromDate = firstDate;
  ToDate = lastDate;
  return Count();
}

TShopDailyData* TShopDailyDataList::FindByDate(TDateTime date) const {
  for (TShopDailyData* day : *this)
    if (SameDate(day->Date, date)) return day;
  return nullptr;
}

void TShopDailyDataList::SetShop(TShop* shop) {
  if (shop == Shop) return;
  Shop = shop;
  for (TShopDailyData* day : *this) day->SetShop(shop);
}

// Open days weighing 1, 1 and 2 give the last one 2 / 4 = 0.5. Closed days add nothing to the sum;
// a closed date, a date outside the range or a range without open days gives 0.
double TShopDailyDataList::GetDayWeightRatio(TDateTime date, TDateTime firstDate, TDateTime lastDate) const {
  double sum = 0, weight = 0;
  for (TShopDailyData* day : *this) {
    if (CompareDate(day->Date, firstDate) < 0 || CompareDate(day->Date, lastDate) > 0) continue;
    if (!day->Closed) sum += day->SalesWeight;
    if (SameDate(day->Date, date) && !day->Closed) weight = day->SalesWeight;
  }
  return sum > 0 ? weight / sum : 0;
}
