/*
 * Holds the master lists that customer records refer to and the lookups on them. One static object
 * creates the lists and the fallback age band at program start and frees them at exit; the global
 * pointers give access in between. Age and type lookups depend on list order, and the caption
 * routines map fixed kind numbers to display texts.
 */
#include "core/model/CustomerMasters.h"

#include <algorithm>
#include <array>

// ---- records ---------------------------------------------------------------------------------

void TGeneration::Create() {
  TNumberedObject::Create();
  MinAge = 0;
  MaxAge = 0;
}

void TGeneration::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TGeneration*>(source)) {
    MinAge = s->MinAge;
    MaxAge = s->MaxAge;
  }
  TNumberedObject::Assign(source);
}

void TDeadMailAddress::Create() {
  TNumberedObject::Create();
  MailNo = 0;
  Date = 0;
}

void TDeadMailAddress::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TDeadMailAddress*>(source)) {
    MailNo = s->MailNo;
    Date = s->Date;
  }
  TNumberedObject::Assign(source);
}

// ---- lists -----------------------------------------------------------------------------------

TGeneration* TGenerationList::FindByIDOrUnknown(int id, bool useDefault) const {
  if (TGeneration* found = FindByID(id)) return found;
  return useDefault ? UnknownGeneration : nullptr;
}

// List order decides when bands overlap: with 20-29 before 25-34, age 27 gives 20-29. An age in a
// gap gives the fallback band, which is not an entry of the list.
TGeneration* TGenerationList::FindByAge(int age) const {
  for (TGeneration* g : *this)
    if (g->ContainsAge(age)) return g;
  return UnknownGeneration;
}

void TCycle::Create() {
  TNumberedObject::Create();
  MinDays = 0;
  MaxDays = 0;
}

void TCycle::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TCycle*>(source)) {
    MinDays = s->MinDays;
    MaxDays = s->MaxDays;
  }
  TNumberedObject::Assign(source);
}

TNumberedObject* TCustomerRankList::FindByCaption(const QString& text) const {
  for (TNumberedObject* rank : *this)
    if (rank->GetCaption() == text) return rank;
  return nullptr;
}

// With types A, B, C: A gives B, and C gives C because the index is capped at 2. Not found is
// index -1, which starts at A.
TCustomerType* NextCustomerType(const TCustomerType* type) {
  if (!CustomerTypeList || CustomerTypeList->IsEmpty()) return nullptr;
  const int index = type ? CustomerTypeList->IndexOf(type) : -1;
  if (index < 0) return CustomerTypeList->GetItem(0);
  return CustomerTypeList->GetItem(std::min(index + 1, CustomerTypeList->Count() - 1));
}

// ---- captions --------------------------------------------------------------------------------

void GetTransitionAttributeCaption(int kind, QString& caption) {
  // The order of the table is the kind number, so entries must not be moved. Kind 9 has no text,
  // and 10 is handled apart because it lies outside the table.
  static const char16_t* const kNames[] = {u"地区",     u"職業",     u"来店動機", u"年代",        u"技術分類",
                                           u"商品分類", u"郵便番号", u"天気",     u"新規来店動機"};
  if (kind >= 0 && kind <= 8)
    caption = QString::fromUtf16(kNames[kind]);
  else if (kind == 10)
    caption = QStringLiteral("単価");
}

// Starts from an empty text, so a kind without a caption returns an empty string.
QString GetTransitionAttributeCaption(int kind) {
  QString caption;
  GetTransitionAttributeCaption(kind, caption);
  return caption;
}

void GetCustomerFieldCaption(int kind, QString& caption) {
  static const char16_t* const kNames[] = {u"名前", u"ふりがな", u"誕生日",        u"郵便番号",
                                           u"住所", u"電話番号", u"メールアドレス"};
  // The bound must follow the table size; 6 is the last index of its seven entries.
  if (kind >= 0 && kind <= 6) caption = QString::fromUtf16(kNames[kind]);
}

QString GetCustomerFieldCaption(int kind) {
  QString caption;
  GetCustomerFieldCaption(kind, caption);
  return caption;
}

// ---- globals ---------------------------------------------------------------------------------

TCustomerTypeList* CustomerTypeList = nullptr;
TNumberedList* AreaList = nullptr;
TNumberedList* JobList = nullptr;
TNumberedList* ReasonList = nullptr;
TNumberedList* HairStyleList = nullptr;
TNumberedList* PermaStyleList = nullptr;
TNumberedList* ColorStyleList = nullptr;
TGenerationList* GenerationList = nullptr;
TCustomerRankList* CustomerRankList = nullptr;
TNumberedList* ABCGenerationList = nullptr;
TNumberedList* RegularTechList = nullptr;
TNumberedList* SalesRangeList = nullptr;
TNumberedList* CountCategoryList = nullptr;
TNumberedList* SalesCategoryList = nullptr;
TNumberedList* DMTypeList = nullptr;
TNumberedList* CostKindList = nullptr;
TGeneration* UnknownGeneration = nullptr;

namespace {

// Owns the global lists through its lifetime. The pointers are set back to nil after deletion,
// which NextCustomerType tests for.
struct CustomerMasterLists {
  CustomerMasterLists() {
    CustomerTypeList = new TCustomerTypeList(true);
    for (TNumberedList** list : Plain()) *list = new TNumberedList(true);
    GenerationList = new TGenerationList(true);
    CustomerRankList = new TCustomerRankList(true);
    // release() hands the object to the raw global pointer, so the destructor has to delete it.
    UnknownGeneration = TGeneration::NewWithID(0, QStringLiteral("不明")).release();
  }
  ~CustomerMasterLists() {
    delete CustomerTypeList;
    CustomerTypeList = nullptr;
    for (TNumberedList** list : Plain()) {
      delete *list;
      *list = nullptr;
    }
    delete GenerationList;
    GenerationList = nullptr;
    delete CustomerRankList;
    CustomerRankList = nullptr;
    delete UnknownGeneration;
    UnknownGeneration = nullptr;
  }
  // Creation, deletion and clearing all loop over this table, so a further plain list needs only
  // its pointer, its entry here and the raised array size. It holds addresses of the pointers,
  // which lets the constructor set them.
  static const std::array<TNumberedList**, 13>& Plain() {
    static const std::array<TNumberedList**, 13> lists = {
        &AreaList,          &JobList,           &ReasonList,      &HairStyleList,  &PermaStyleList,
        &ColorStyleList,    &ABCGenerationList, &RegularTechList, &SalesRangeList, &CountCategoryList,
        &SalesCategoryList, &DMTypeList,        &CostKindList};
    return lists;
  }
};

// The pointers above are constant-initialized to nil before this constructor runs. Static
// initializers in other source files cannot rely on the lists existing yet.
CustomerMasterLists gCustomerMasterLists;

}  // namespace

// The list objects remain, so the global pointers stay valid. The lists own their entries, so
// references that customers keep to them must not be used afterwards.
void ClearCustomerMasterLists() {
  CustomerTypeList->Clear();
  for (TNumberedList** list : CustomerMasterLists::Plain()) (*list)->Clear();
  GenerationList->Clear();
  CustomerRankList->Clear();
}
