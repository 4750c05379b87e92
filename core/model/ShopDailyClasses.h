#pragma once
// Shop days: opening hours per weekday (TShopOpenTerm), regular-holiday rules
// (TShopHolidayItem), one day of a shop combined with the national calendar
// (TShopDailyData), the days of a range with target sharing by weight (TShopDailyDataList),
// and the figures of a shop for a day or a term (TShopResult).
//
// Holiday rules are stored as 7-field holiday rule lines (see core/dates/HolidayCalendar.h):
//   kind 0 every week        ,,,,<weekday>,,<caption>
//   kind 1 n-th weekday      ,,,,<weekday>,<week>,<caption>
//   kind 2 a day each month  ,,0,<day>,,,<caption>
//   kind 3 a date each year  ,,<month>,<day>,,,<caption>
// A caption holding a blank, a comma, a quote or a control character is written quoted as
// in comma text ("定休 日"), so the line keeps its seven fields; plain captions are written
// as they stand. Lines of the older unquoted form, whose caption may hold blanks, are still
// read: the caption is everything after the sixth comma.
#include "core/model/NumberedObjects.h"
#include "core/model/ValueTables.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <memory>

class TShop;

class TShopOpenTerm : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TShopOpenTerm)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  // Replace the time of day; the stored date part stays.
  void SetOpenTime(TDateTime time);
  void SetCloseTime(TDateTime time);
  // "MON 10:00 ～ 19:00"
  QString GetDescription() const override;

  bool IsOpen = true;
  TDateTime CloseTime = 0;
  TDateTime OpenTime = 0;
};

class TShopOpenTermList : public TTypedNumberedList<TShopOpenTerm> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // The term of a weekday, 1 = Sunday ... 7 = Saturday; nil when absent.
  TShopOpenTerm* GetByDayOfWeek(int dayOfWeek) const { return FindByID(dayOfWeek); }
};

class TShopHolidayItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TShopHolidayItem)
 public:
  void Create() override;
  void Assign(const TNumberedObject* source) override;
  // The rule line; raises for a weekday, week, day or date the kind cannot use.
  QString GetRuleText() const;
  // Reads a rule line; fewer than seven fields raise "%sは正常な情報ではありません".
  void ParseRuleText(const QString& line);
  // "毎週月曜日定休日", "第2月曜日定休日", "毎月15日定休日", "8月15日定休日"
  QString GetDescription() const override;

  int Weekday = 2;
  int Week = 1;
  int Day = 1;
  int Month = 1;
  uint8_t Kind = 0;  // 0 every week, 1 n-th weekday, 2 a day of every month, 3 a date of every year
};

class TShopHolidayList : public TTypedNumberedList<TShopHolidayItem> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  void SaveToStrings(TStringList* lines) const;
  // Replaces the rules by those of the lines. A bad line raises its error and leaves the
  // list as it was.
  void LoadFromStrings(const TStringList* lines);
  QString GetRulesText() const;  // one line per rule, each ended by CR LF
  void SetRulesText(const QString& text);
};

// Figures of one shop (or staff member) for a day or a term. The day results of the monthly
// targets module fill TechCustomerCount (technique customers), CustomerCount (customers:
// slips less claims), the three sales without tax, the approach sales (TechApSales 総AP売上,
// ItemApSales 商品AP売上), a staff member's distributed sales and HasData.
class TShopResult : public TObject {
 public:
  // Every figure zero and HasData off; HasSlips, TaxType and TaxRate stay.
  void Clear();
  void Assign(const TShopResult* source);
  // TotalSalesWithoutTax / CustomerCount; 0 when the count is below 1.
  Currency GetSalesPerCustomer() const;

  Currency ItemSalesWithoutTax;
  Currency TotalSalesWithTax;
  Currency Tax;
  Currency TechSalesWithoutTax;
  Currency TotalSalesWithoutTax;
  Currency CardSalesWithTax;
  Currency CashSalesWithTax;
  Currency TechSalesWithTax;
  Currency ItemSalesWithTax;
  Currency CardSalesWithoutTax;
  Currency CashSalesWithoutTax;
  int32_t CustomerCount = 0;
  int32_t TechCustomerCount = 0;
  int32_t ItemCustomerCount = 0;
  int32_t CardCount = 0;
  int32_t CashCount = 0;
  Currency TechApSales;
  Currency ItemApSales;
  Currency DistTechSales;
  Currency DistItemSales;
  Currency DistTotalSales;
  bool HasSlips = false;
  bool HasData = false;  // a results read stored the day's figures (Clear turns it off)
  int TaxType = 0;      // the tax type the figures are shown in (0, 1 or 2)
  double TaxRate = 0;   // the rate that converts between the figures with and without tax
};

class TShopDailyData : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TShopDailyData)
 public:
  // A day of the shop (nil: CurrentShop) on the date.
  static std::unique_ptr<TShopDailyData> NewForShop(TShop* shop, TDateTime date);
  ~TShopDailyData() override;
  void Create() override;
  // Create, then the shop (nil: CurrentShop), the date, a new result and Reset.
  virtual void CreateForShop(TShop* shop, TDateTime date);
  void Assign(const TNumberedObject* source) override;

  // Stores the date; ID becomes yyyymmdd.
  void SetDate(TDateTime date);
  // Opening time now (rounded up to ten minutes), disabled, zero staff counts over
  // ShopVisitTypeList, the national holiday flag, open, weight 1, cleared result; then
  // Recalculate.
  void Reset();
  // From the shop (nil: the day's own): Closed by its rules, staff counts per visit type,
  // opening and closing time of the weekday, the sales weight. Nothing without a shop.
  void Recalculate(TShop* shop = nullptr);
  void SetShop(TShop* shop);
  void SetClosed(bool value) { Closed = value; }

  // yyyy"年"m"月"d"日" dddd + " のお店"
  QString GetCaption() const override;
  QString GetOpenHoursText() const;  // "定休日" or "営業 10:00～19:00"
  QString GetOpenTimeText(const QString& defaultText) const;
  QString GetCloseTimeText(const QString& defaultText) const;
  // Minutes open; a closing hour below the opening hour counts on the next day.
  int GetOpenMinutes() const;

  TDateTime CloseTime = 0;
  TDateTime Date = 0;
  TDateTime OpenTime = 0;
  TShop* Shop = nullptr;
  TValueLine* StaffCounts() const { return FStaffCounts.get(); }
  bool IsHoliday = false;
  bool Closed = false;
  double SalesWeight = 1.0;
  // The day's weather (an entry of WeatherList, not owned; nil when none is set) and its
  // kind: 0 a weekday, 1 a Saturday, Sunday or public holiday (set by Reset).
  TNumberedObject* Weather = nullptr;
  uint8_t DayType = 0;
  TShopResult* Result() const { return FResult.get(); }

 private:
  std::unique_ptr<TValueLine> FStaffCounts;
  std::unique_ptr<TShopResult> FResult;
};

class TShopDailyDataList : public TTypedNumberedList<TShopDailyData> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  // One day per date from first to last (at least one); returns the count.
  int Build(TDateTime firstDate, TDateTime lastDate);
  TShopDailyData* FindByDate(TDateTime date) const;
  void SetShop(TShop* shop);
  // The date's share of the weights of the open days within the range; 0 for a closed day,
  // a date outside the range or a range without weight.
  double GetDayWeightRatio(TDateTime date, TDateTime firstDate, TDateTime lastDate) const;

  TShop* Shop = nullptr;
  TDateTime FromDate = 0;
  TDateTime ToDate = 0;
};
