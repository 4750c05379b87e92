/*
 * Implements the records in which the analyses collect their figures and conditions. A total
 * record is fetched by ID with FindOrAdd, its customer-type details are filled, and
 * SumCustomerTypes then derives the group's totals from them. Create builds the inner lists that
 * Assign, Clear and the lookups rely on, so it has to run first. The two program-wide lists are
 * made and freed by one static object at the end.
 */
#include "reports/VesmarAnalyzes.h"

#include "platform/rtl/Formats.h"

#include <QStringList>

#include <cmath>

// ---- sales totals -------------------------------------------------------------------------

void TSalesDetail::Assign(const TNumberedObject* source) {
  // A source of another class leaves the totals as they are; only the base part runs for it.
  if (auto* s = dynamic_cast<const TSalesDetail*>(source)) {
    TechSales = s->TechSales;
    ItemSales = s->ItemSales;
    TotalSales = s->TotalSales;
    CustomerCount = s->CustomerCount;
    TaxRate = s->TaxRate;
    TaxType = s->TaxType;
  }
  TNumberedObject::Assign(source);
}

// The check keeps an empty group from dividing by zero.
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

TTotalDetail::~TTotalDetail() = default;  // each customer type frees its own detail

void TTotalDetail::Create() {
  TSalesDetail::Create();
  FCustomerTypes = std::make_unique<TCustomerTypeList>(true);
  if (CustomerTypeList)
    for (TCustomerType* master : *CustomerTypeList) {
      // The master's entry is copied, so later changes to the master do not reach this record. The
      // detail is set after the copy, which gives each type a detail of its own, and the ownership
      // flag makes the type free it. Without a master list CustomerTypes stays empty.
      auto type = TCustomerType::New();
      type->Assign(master);
      type->SetRelativeObject(TSalesDetail::New().release());
      type->OwnsRelativeObject = true;
      FCustomerTypes->AddItem(type.release(), false);
    }
  FExtraItems = std::make_unique<TNumberedList>(true);
}

void TTotalDetail::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TTotalDetail*>(source)) {
    TechCount = s->TechCount;
    GroupCustomerCount = s->GroupCustomerCount;
    // Details are matched by customer type ID, not by position, because the two records may have
    // been made from different states of the master. A type missing in the source keeps its
    // present figures here, and one found only in the source is passed over.
    for (TCustomerType* type : *FCustomerTypes)
      if (TSalesDetail* from = s->GetCustomerTypeDetail(type->ID()))
        static_cast<TSalesDetail*>(type->RelativeObject())->Assign(from);
  }
  TSalesDetail::Assign(source);
}

Currency TTotalDetail::GetAverageTechSales() const {
  return TechCount < 1 ? Currency() : TechSales / static_cast<double>(TechCount);
}

Currency TTotalDetail::GetAverageSales() const {
  return GroupCustomerCount < 1 ? Currency() : TotalSales / static_cast<double>(GroupCustomerCount);
}

void TTotalDetail::Clear() {
  TechCount = 0;
  GroupCustomerCount = 0;
  // The cast needs no check for null because Create gave every type a TSalesDetail. Only the
  // figures are reset; the types themselves stay in the list.
  for (TCustomerType* type : *FCustomerTypes) static_cast<TSalesDetail*>(type->RelativeObject())->Clear();
  FExtraItems->Clear();
  TSalesDetail::Clear();
}

TSalesDetail* TTotalDetail::GetCustomerTypeDetail(int customerTypeID) const {
  TCustomerType* type = FCustomerTypes->FindByID(customerTypeID);
  return type ? static_cast<TSalesDetail*>(type->RelativeObject()) : nullptr;
}

int TTotalDetail::GetCustomerTypeCount(int customerTypeID) const {
  const TSalesDetail* detail = GetCustomerTypeDetail(customerTypeID);
  return detail ? detail->CustomerCount : 0;
}

// Call this after the details are filled. The old totals are dropped first, so a repeated call
// does not count twice. Details with 3 customers and 9,000 and with 2 customers and 5,000 give
// GroupCustomerCount 5 and TotalSales 14,000. TotalSales is added from the details' own totals,
// not worked out from technique and item sales, and the inherited CustomerCount is not touched.
void TTotalDetail::SumCustomerTypes() {
  GroupCustomerCount = 0;
  TechSales = Currency();
  ItemSales = Currency();
  TotalSales = Currency();
  for (TCustomerType* type : *FCustomerTypes) {
    const auto* detail = static_cast<const TSalesDetail*>(type->RelativeObject());
    GroupCustomerCount += detail->CustomerCount;
    TechSales += detail->TechSales;
    ItemSales += detail->ItemSales;
    TotalSales += detail->TotalSales;
  }
}

TTotalDetail* TTotalDetailList::FindOrAdd(int id) {
  if (TTotalDetail* found = FindByID(id)) return found;
  auto item = TTotalDetail::New();
  // The ID is set before the record joins the list, so the next call with the same ID finds it.
  // Passing false adds the record itself, not a copy.
  item->SetID(id);
  return static_cast<TTotalDetail*>(AddItem(item.release(), false));
}

// ---- analysis items -----------------------------------------------------------------------

// A list being destroyed gives no notices, so the change handler never sees a half-gone item.
TLargeCategoryAnalyzeItem::~TLargeCategoryAnalyzeItem() = default;

void TLargeCategoryAnalyzeItem::Create() {
  TNumberedObject::Create();
  FID = -1;
  FCategories = std::make_unique<TVesmarLargeCategoryList>(false);
  // Only the target list has the handler, so excluded categories never influence VisitType.
  FCategories->OnChange = [this](TObject*) { UpdateVisitType(); };
  FOmitCategories = std::make_unique<TVesmarLargeCategoryList>(false);
  IsDouble = false;
  IsOr = false;
  VisitType = nullptr;
  AddTotal = true;
}

void TLargeCategoryAnalyzeItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TLargeCategoryAnalyzeItem*>(source)) {
    IsDouble = s->IsDouble;
    IsOr = s->IsOr;
    FCategories->Clear();
    // Both lists refer to the same category objects as the source's, which must therefore outlive
    // this item.
    for (TVesmarLargeCategory* category : *s->Categories()) FCategories->AddItem(category, false);
    FOmitCategories->Clear();
    for (TVesmarLargeCategory* category : *s->OmitCategories()) FOmitCategories->AddItem(category, false);
    // After the categories, whose change handler would otherwise put the first one's.
    VisitType = s->VisitType;
    AddTotal = s->AddTotal;
  }
  TNumberedObject::Assign(source);
}

// An existing visit type is kept until the list is empty: with a second category added, the first
// one's type stays, and removing one of several does not choose anew.
void TLargeCategoryAnalyzeItem::UpdateVisitType() {
  if (FCategories->IsEmpty())
    VisitType = nullptr;
  else if (!VisitType)
    VisitType = FCategories->First()->VisitType;
}

QString TLargeCategoryAnalyzeItem::GetConditionText() const {
  QString text;
  if (!FCategories->IsEmpty()) {
    if (IsDouble) {
      text = FCategories->First()->GetCaption() + QStringLiteral("（2つ以上）");
    } else {
      QStringList captions;
      for (TVesmarLargeCategory* category : *FCategories) captions << category->GetCaption();
      text = captions.join(QStringLiteral("＆"));
    }
  }
  // Each excluded caption is followed by a blank, the last one too. Without target categories the
  // text consists of this part alone and begins with its blank.
  if (!FOmitCategories->IsEmpty()) {
    text += QStringLiteral(" （除外：");
    for (TVesmarLargeCategory* category : *FOmitCategories) text += category->GetCaption() + u' ';
    text += QStringLiteral("）");
  }
  return text;
}

bool TLargeCategoryAnalyzeItem::IsSingleCategory() const {
  return !IsDouble && !IsOr && FCategories->Count() == 1 && FOmitCategories->IsEmpty();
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

void TDateItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TDateItem*>(source)) {
    Date = s->Date;
    DisplayFormat = s->DisplayFormat;
    Year = s->Year;
    Month = s->Month;
    Day = s->Day;
  }
  TNumberedObject::Assign(source);
}

// Change the day through this method: the ID and the year, month and day do not follow a direct
// write to Date. 1 April 2024 gives 2024 * 10000 + 4 * 100 + 1 = 20240401, so IDs sort in date
// order. The time of day stays in Date but has no part in the ID.
void TDateItem::SetDate(TDateTime date) {
  Date = date;
  DecodeDate(date, Year, Month, Day);
  SetID(Year >= 1 && Year <= 9999 ? Year * 10000 + Month * 100 + Day : 0);
}

// Built anew on each call, so a changed DisplayFormat shows at once.
QString TDateItem::GetCaption() const { return FormatDateTime(DisplayFormat, Date); }

void TDateItemList::BuildRange(TDateTime start, TDateTime end) {
  Clear();
  StartDate = start;
  EndDate = end;
  int n = 0;
  do {
    AddItem(TDateItem::NewForDate(start + n).release(), false);
    // Whole days are compared, so the times of day cannot cost the last day. From 45000.75 to
    // 45002.25 the third item is 45002.75, which is past the end as a number but on the same day,
    // and the list gets three items. The test comes after the first addition, so the start is
    // always in.
    ++n;
  } while (std::floor(start + n) <= std::floor(end));
}

// Compares whole days, so the time of day on either side does not matter; the first match is
// returned, or null when the day is not listed.
TDateItem* TDateItemList::FindByDate(TDateTime date) const {
  for (TDateItem* item : *this)
    if (std::floor(item->Date) == std::floor(date)) return item;
  return nullptr;
}

// ---- shop tax -----------------------------------------------------------------------------

void TShopTaxInfo::Create() {
  TNumberedObject::Create();
  TaxRate = 0;
  TaxType = 0;
}

void TShopTaxInfo::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TShopTaxInfo*>(source)) {
    TaxRate = s->TaxRate;
    TaxType = s->TaxType;
  }
  TNumberedObject::Assign(source);
}

bool TShopTaxInfoList::GetTaxInfo(int shopID, uint8_t& taxType, double& taxRate) const {
  // Both results are zeroed before the lookup so that a caller reusing its variables does not keep
  // the previous shop's tax. The return value tells an unlisted shop from a listed one with type
  // 0.
  taxType = 0;
  taxRate = 0;
  const TShopTaxInfo* info = FindByID(shopID);
  if (!info) return false;
  taxType = info->TaxType;
  taxRate = info->TaxRate;
  return true;
}

// ---- the program-wide lists ---------------------------------------------------------------

TLargeCategoryAnalyzeItemList* LargeCategoryAnalyzeItemList = nullptr;
TCycleList* CycleList = nullptr;

namespace {

// Ties the lifetime of both lists to a static object. The pointers go back to null after deletion,
// so code running later in the shutdown can test them.
struct AnalyzesProgramLists {
  AnalyzesProgramLists() {
    LargeCategoryAnalyzeItemList = new TLargeCategoryAnalyzeItemList(true);
    CycleList = new TCycleList(true);
  }
  ~AnalyzesProgramLists() {
    delete LargeCategoryAnalyzeItemList;
    LargeCategoryAnalyzeItemList = nullptr;
    delete CycleList;
    CycleList = nullptr;
  }
};

// The order of static construction across source files is not fixed, so another file's static
// constructor must not count on the lists being there yet.
AnalyzesProgramLists gAnalyzesProgramLists;

}  // namespace
