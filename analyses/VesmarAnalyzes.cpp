/*
 * Gives the sales records their averages and reset values, and builds the list of day records for
 * a date range. A day record's ID is derived from its date, so SetDate is what keeps date, date
 * parts and ID in step. The range list adds one record per day, each with the start's time of day,
 * and its comparisons go by whole days.
 */
#include "analyses/VesmarAnalyzes.h"

#include "platform/rtl/Formats.h"

#include <cmath>

// ---- sales totals -------------------------------------------------------------------------

Currency TSalesDetail::GetAverageTechSales() const {
  return CustomerCount < 1 ? Currency() : TechSales / static_cast<double>(CustomerCount);
}

Currency TSalesDetail::GetAverageSales() const {
  return CustomerCount < 1 ? Currency() : TotalSales / static_cast<double>(CustomerCount);
}

void TSalesDetail::Clear() {
  TechSales = Currency();
  ItemSales = Currency();
  TotalSales = Currency();
  CustomerCount = 0;
  TaxType = 1;
  TaxRate = 0.08;
}

Currency TTotalDetail::GetAverageTechSales() const {
  // Divides by the group's own counter, not by the inherited CustomerCount.
  return TechCount < 1 ? Currency() : TechSales / static_cast<double>(TechCount);
}

Currency TTotalDetail::GetAverageSales() const {
  return GroupCustomerCount < 1 ? Currency() : TotalSales / static_cast<double>(GroupCustomerCount);
}

void TTotalDetail::Clear() {
  TechCount = 0;
  GroupCustomerCount = 0;
  TSalesDetail::Clear();
}

TTotalDetail* TTotalDetailList::FindOrAdd(int id) {
  if (TTotalDetail* found = FindByID(id)) return found;
  auto item = TTotalDetail::New();
  item->SetID(id);
  // release() hands the new record over to the list, which owns it from here on.
  return static_cast<TTotalDetail*>(AddItem(item.release(), false));
}

// ---- day keys -----------------------------------------------------------------------------

std::unique_ptr<TDateItem> TDateItem::NewForDate(TDateTime date) {
  auto item = New();
  item->SetDate(date);
  return item;
}

void TDateItem::Create() {
  TNumberedObject::Create();
  DisplayFormat = QStringLiteral("yyyy/mm/dd");
}

void TDateItem::SetDate(TDateTime date) {
  Date = date;
  DecodeDate(date, Year, Month, Day);
  // 5 March 2024 gives 20240305, so the IDs sort in date order.
  SetID(Year * 10000 + Month * 100 + Day);
}

QString TDateItem::GetCaption() const { return FormatDateTime(DisplayFormat, Date); }

void TDateItemList::BuildRange(TDateTime start, TDateTime end) {
  Clear();
  StartDate = start;
  EndDate = end;
  int n = 0;
  // From 10.75 to 12.25 this adds 10.75, 11.75 and 12.75; comparing without floor would lose the
  // last day.
  do {
    AddItem(TDateItem::NewForDate(start + n).release(), false);
    ++n;
  } while (std::floor(start + n) <= std::floor(end));
}

TDateItem* TDateItemList::FindByDate(TDateTime date) const {
  for (TDateItem* item : *this)
    if (std::floor(item->Date) == std::floor(date)) return item;
  return nullptr;
}
