/*
 * Turns cash book records into sums: counted coins and notes into a day's register money, and
 * entries with a positive price and a direction into signed amounts that simply add up. A monthly
 * statement owns two lists of such entries, fills them from the global category list when it is
 * created and adds them up later, so expenses come out negative and sales can be added to them.
 * Entries point to categories, staff and shops they do not own, so those must outlive them.
 */
#include "frontdesk/cashbook/VesmarCostClasses.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"

namespace {

struct TDenomination {
  int Value;
  const char16_t* Name;
};

const TDenomination kDenominations[11] = {
    {0, u""},           {1, u"１円玉"},          {5, u"５円玉"},          {10, u"１０円玉"},
    {50, u"５０円玉"},   {100, u"１００円玉"},     {500, u"５００円玉"},     {1000, u"１,０００円札"},
    {2000, u"２,０００円札"}, {5000, u"５,０００円札"}, {10000, u"１０,０００円札"}};

TNumberedObject& SentinelObject() {
  static const std::unique_ptr<TNumberedObject> sentinel = TNumberedObject::NewWithID(-1, QString());
  return *sentinel;
}

}  // namespace

// The record behind this pointer is a function-local static, built on the first call, so it exists
// as soon as the pointer has been initialised.
TNumberedObject* const CostCategorySentinel = &SentinelObject();

// ---- the money count ----

void ClearMoneyCount(TMoneyCount& counts) { counts.fill(0); }

// An index outside the table gives 0 instead of reading past the array; index 4 gives 50.
int GetDenominationValue(int index) { return index >= 1 && index <= 10 ? kDenominations[index].Value : 0; }

QString GetDenominationName(int index) {
  return index >= 1 && index <= 10 ? QString::fromUtf16(kDenominations[index].Name) : QString();
}

bool IsMoneyCountEmpty(const TMoneyCount& counts) {
  for (int32_t count : counts)
    if (count != 0) return false;
  return true;
}

Currency GetMoneyCountTotal(const TMoneyCount& counts) {
  int64_t total = 0;
  // The count is widened to 64 bits before the multiplication: 214,749 notes of 10,000 yen already
  // pass the 32-bit limit. Three such notes and two coins of 500 yen give 31,000.
  for (int i = 1; i <= 10; ++i) total += static_cast<int64_t>(counts[static_cast<size_t>(i)]) * GetDenominationValue(i);
  return Currency(static_cast<long long>(total));
}

// ---- categories ----

TNumberedObject* GetBuiltInCostCategory() {
  return CostKindList ? CostKindList->FindByID(OpeningFloatCostCategoryID) : nullptr;
}

// ---- one entry ----

void TCostItem::Create() {
  TNumberedObject::Create();
  Shop = CurrentShop;
  const TDateTime now = Now();
  Date = DateOf(now);
  Time = TimeOf(now);
  CostType = -1;
  CostKind = nullptr;
  Staff = nullptr;
  Price = Currency();
  Memo.clear();
}

void TCostItem::Assign(const TNumberedObject* source) {
  if (const auto* s = dynamic_cast<const TCostItem*>(source)) {
    Date = s->Date;
    Time = s->Time;
    CostType = s->CostType;
    CostKind = s->CostKind;
    Staff = s->Staff;
    Price = s->Price;
    Memo = s->Memo;
  }
  // Runs for a source of another class too, which then passes on its numbered part alone.
  TNumberedObject::Assign(source);
}

QString TCostItem::GetCaption() const {
  if (CostKind) return CostKind->GetCaption() + u' ';
  if (CostType == 1) return QStringLiteral("入金 ");
  if (CostType == -1) return QStringLiteral("出金 ");
  return QStringLiteral("（不明）");
}

QString TCostItem::GetDescription() const {
  return FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日 \""), Date) +
         Format(QStringLiteral("%m"), {GetSignedAmount()});
}

QString TCostItem::GetCategoryCaption() const { return CostKind ? CostKind->GetCaption() : QString(); }

bool TCostItem::IsMorningMoney() const { return CostKind && CostKind == GetBuiltInCostCategory(); }

// ---- lists ----

Currency TCostList::GetTotal() const {
  Currency total;
  // An expense of 800 yen has direction -1 and counts as -800; with an income of 1,000 the list
  // totals 200.
  for (TCostItem* item : *this) total += item->GetSignedAmount();
  return total;
}

void TCostList::SortByCategory() {
  auto key = [](const TNumberedObject* o) {
    const auto* item = static_cast<const TCostItem*>(o);
    return item->CostKind ? item->CostKind->ID() : 9999;
  };
  Sort([&](const TNumberedObject* a, const TNumberedObject* b) { return key(a) - key(b); });
}

TCostItem* TCostList::FindByCategoryID(int id) const {
  for (TCostItem* item : *this)
    if (item->CostKind && item->CostKind->ID() == id) return item;
  return nullptr;
}

void TCostList::CopyAmountsFrom(const TCostList* other) {
  if (!other) return;
  for (TCostItem* item : *this)
    if (TCostItem* found = other->FindByCategoryID(item->ID())) item->Assign(found);
}

// ---- the income statement ----

TIncomeStatement::~TIncomeStatement() {
  delete OfficeCosts;
  delete ShopCosts;
}

void TIncomeStatement::Create() {
  TNumberedObject::Create();
  // Existing lists are kept, so a second Create does not leak them; FillCostLists empties them
  // before filling.
  if (!OfficeCosts) OfficeCosts = new TCostList();
  if (!ShopCosts) ShopCosts = new TCostList();
  int day = 0;
  DecodeDate(::Date(), Year, Month, day);
  TotalSales = TechSales = ItemSales = Currency();
  TaxRate = GetConsumptionTaxRate(::Date());
  TaxType = static_cast<uint8_t>(Environment ? Environment->GetTaxTypeOfDate(::Date()) : 0);
  Memo.clear();
  FillCostLists();
}

std::unique_ptr<TIncomeStatement> TIncomeStatement::CreateFor(TShop* shop, int year, int month) {
  auto statement = New();
  statement->Shop = shop;
  statement->Year = year;
  statement->Month = month;
  // Create has put in today's tax values, which would be wrong for a month before a rate change,
  // so both are read again for the first of the month.
  const TDateTime first = EncodeDate(year, month, 1);
  statement->TaxRate = GetConsumptionTaxRate(first);
  statement->TaxType = static_cast<uint8_t>(Environment ? Environment->GetTaxTypeOfDate(first) : 0);
  return statement;
}

void TIncomeStatement::FillCostLists() {
  OfficeCosts->Clear();
  ShopCosts->Clear();
  if (!CostKindList) return;
  const TNumberedObject* morning = GetBuiltInCostCategory();
  for (TNumberedObject* category : *CostKindList) {
    if (category == morning) continue;
    for (TCostList* list : {OfficeCosts, ShopCosts}) {
      auto item = TCostItem::New();
      // The qualified call copies the numbered part alone. The entry then carries the category's
      // ID, by which CopyAmountsFrom finds its counterpart in another list.
      item->TNumberedObject::Assign(category);
      item->CostKind = category;
      item->CostType = -1;
      item->Price = Currency();
      list->AddItem(item.release(), false);
    }
  }
}

QString TIncomeStatement::GetCaption() const {
  QString caption = QStringLiteral("損益計算書");
  if (Shop) caption += u' ' + Shop->GetCaption();
  return caption + QStringLiteral(" %1年%2月").arg(Year).arg(Month);
}

Currency TIncomeStatement::GetTotal() const { return ShopCosts->GetTotal() + OfficeCosts->GetTotal(); }
