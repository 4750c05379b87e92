/*
 * Implements the menu master data: records that refer to each other by plain pointers, and the
 * global lists that own them. A menu or claim kind joins its category through SetCategory, which
 * stores the reference and lists the record there, while Assign copies the reference alone. Once
 * the lists are filled, LinkPrepaidDoses resolves dose IDs into pointers and LinkCategories sorts
 * the categories into their visit types. A menu's destructor reaches into its category, so
 * teardown and ClearMenuMasterLists both remove menus before categories.
 */
#include "core/model/MenuClasses.h"

#include "core/model/TaxRules.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QStringList>

#include <climits>

// ---- suppliers -----------------------------------------------------------------------------

void TSupplier::Assign(const TNumberedObject* source) {
  // A null source or a record of another class fails the cast; the supplier's own fields then stay
  // as they are and only the base Assign runs.
  if (auto* s = dynamic_cast<const TSupplier*>(source)) {
    CompanyName = s->CompanyName;
    KanaCompanyName = s->KanaCompanyName;
    Person1 = s->Person1;
    Person2 = s->Person2;
    Memo = s->Memo;
  }
  THasAddressObject::Assign(source);
}

// ---- menus and retail items ----------------------------------------------------------------

std::unique_ptr<TVesmarMenuItem> TVesmarMenuItem::NewWithKind(int itemType) {
  std::unique_ptr<TVesmarMenuItem> item(new TVesmarMenuItem());
  item->CreateWithKind(itemType);
  return item;
}

// Leaving the category here keeps its Menus free of a pointer to a destroyed menu. FCategory must
// therefore be null or point to a living category, which the destructor of TVesmarCategory ensures
// for the menus listed in it.
TVesmarMenuItem::~TVesmarMenuItem() { SetCategory(nullptr); }

void TVesmarMenuItem::CreateWithKind(int itemType) {
  Create();
  // Matters when an existing menu is set up again: it leaves its old category's list. Remove
  // searches by pointer, so it does not matter that Create has already reset the ID to 0.
  SetCategory(nullptr);
  ItemType = static_cast<uint8_t>(itemType);
  Price = Currency();
  Cost = Currency();
  Supplier = nullptr;
  ForSale = true;
  ForInner = false;
  WarningCount = 0;
  Minutes = 0;
  Memo.clear();
  Barcode.clear();
  PrepaidItemType = 0;
  PrepaidMax = 0;
  PrepaidStyle = 0;
  PrepaidDose = nullptr;
  // -1 stands for no dose; LinkPrepaidDoses looks up only IDs above 0.
  PrepaidDoseID = -1;
  PrepaidRefID = -1;
  PrepaidFinished = false;
  PrepaidUsedCount = 0;
  PrepaidDate = 0;
  Status = false;
}

// Copies a menu without listing it anywhere new; SetCategory is the call that lists it. If both
// menus already share a category, this one stays in that category's Menus. A source of another
// class, or the menu itself, skips the menu fields.
void TVesmarMenuItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarMenuItem*>(source); s && s != this) {
    ItemType = s->ItemType;
    Price = s->Price;
    // The category reference only: the copy does not join the category's Menus. A menu that
    // is listed in another category leaves that list, so no list keeps a stale entry.
    if (FCategory && FCategory != s->FCategory) FCategory->Menus()->Remove(this);
    FCategory = s->FCategory;
    Cost = s->Cost;
    Supplier = s->Supplier;
    ForSale = s->ForSale;
    ForInner = s->ForInner;
    WarningCount = s->WarningCount;
    Minutes = s->Minutes;
    Memo = s->Memo;
    Barcode = s->Barcode;
    PrepaidItemType = s->PrepaidItemType;
    PrepaidMax = s->PrepaidMax;
    PrepaidStyle = s->PrepaidStyle;
    PrepaidDose = s->PrepaidDose;
    PrepaidDoseID = s->PrepaidDoseID;
    PrepaidRefID = s->PrepaidRefID;
    PrepaidFinished = s->PrepaidFinished;
    PrepaidUsedCount = s->PrepaidUsedCount;
    PrepaidDate = s->PrepaidDate;
    Status = s->Status;
  }
  TNumberedObject::Assign(source);
}

// The ID must be final before this call, because Add compares IDs and refuses a second record with
// the same one. FCategory is set even when Add refuses; a later Remove then finds nothing and
// changes nothing.
void TVesmarMenuItem::SetCategory(TVesmarCategory* category) {
  if (FCategory) FCategory->Menus()->Remove(this);
  FCategory = category;
  if (FCategory) {
    FCategory->Menus()->Add(this);
    FCategory->Menus()->SortBySortIndex(false);
  }
}

// Digits at even positions from the left, counted from 0, weigh 1 and those at odd positions weigh
// 3. For 200000000123 the sum is 2 + 1*3 + 2 + 3*3 = 16, so the check digit is 10 - 6 = 4.
int JanCheckDigit(const QString& twelveDigits) {
  if (twelveDigits.size() != 12) return -1;
  int sum = 0;
  for (int i = 0; i < 12; ++i) {
    const QChar c = twelveDigits[i];
    // Only the ASCII digits pass; full-width digits give -1 too.
    if (c < u'0' || c > u'9') return -1;
    sum += (c.unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
  }
  // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
  return (10 - sum % 10) % 10;
}

// ID 123 of a technical menu gives 200000000123 and, with check digit 4, the barcode
// 2000000001234. The largest 32-bit ID has ten digits, so the padded text has exactly twelve
// characters for any ID from 0 up.
QString TVesmarMenuItem::MakeBarcode() {
  Barcode.clear();
  // Barcode is already empty here, so a negative ID leaves no old code behind.
  if (FID < 0) return Barcode;
  const QString twelve = (ItemType == 1 ? QStringLiteral("21") : QStringLiteral("20")) +
                         QStringLiteral("%1").arg(FID, 10, 10, QLatin1Char('0'));
  const int check = JanCheckDigit(twelve);
  if (check >= 0) Barcode = twelve + QChar(u'0' + check);
  return Barcode;
}

// Walks in list order and looks at disabled menus as well. An empty code matches the first menu
// whose Barcode is empty.
TVesmarMenuItem* TVesmarMenuList::FindByBarcode(const QString& code) const {
  for (TVesmarMenuItem* item : *this)
    if (SameText(item->Barcode, code)) return item;
  return nullptr;
}

void TVesmarMenuList::SortByCategory(bool descending) {
  Sort([descending](const TNumberedObject* x, const TNumberedObject* y) {
    auto* a = static_cast<const TVesmarMenuItem*>(x);
    auto* b = static_cast<const TVesmarMenuItem*>(y);
    // INT_MAX puts menus without a category behind the others, or in front of them when
    // descending.
    auto key = [](const TVesmarMenuItem* m) { return m->Category() ? m->Category()->ID() : INT_MAX; };
    // Subtracting two comparisons gives -1, 0 or 1 and cannot overflow, as subtracting the IDs
    // themselves could.
    int c = (key(a) > key(b)) - (key(a) < key(b));
    if (c == 0) c = (a->SortIndex() > b->SortIndex()) - (a->SortIndex() < b->SortIndex());
    // The sort underneath is not stable, so the ID settles ties and makes the order repeatable.
    if (c == 0) c = (a->ID() > b->ID()) - (a->ID() < b->ID());
    return descending ? -c : c;
  });
}

// Call it once the list holds both courses and doses, since each dose is looked up in this same
// list. Menus with a PrepaidDoseID of 0 or less keep the PrepaidDose they have.
void TVesmarMenuList::LinkPrepaidDoses() {
  for (TVesmarMenuItem* item : *this)
    if (item->PrepaidDoseID > 0) item->PrepaidDose = FindByID(item->PrepaidDoseID);
}

// Compares IDs rather than pointers, so a copy of the dose menu finds its course too. It relies on
// PrepaidDose, which LinkPrepaidDoses fills; the first matching course wins.
TVesmarMenuItem* TVesmarMenuList::FindPrepaidForDose(const TVesmarMenuItem* dose) const {
  if (!dose || dose->PrepaidItemType != 2) return nullptr;
  for (TVesmarMenuItem* item : *this)
    if (item->PrepaidItemType == 1 && item->PrepaidDose && item->PrepaidDose->ID() == dose->ID()) return item;
  return nullptr;
}

// Each menu entry carries a plain pointer to its menu, so the strings must not be used after those
// menus are freed. A null object tells the first entry from a real menu.
void TVesmarMenuList::FillPrepaidStrings(int prepaidType, TStringList* strings,
                                         const QString& firstEntry) const {
  strings->Clear();
  if (!firstEntry.isEmpty()) strings->AddObject(firstEntry, nullptr);
  for (TVesmarMenuItem* item : *this)
    if (item->GetEnabled() && item->PrepaidItemType == prepaidType)
      strings->AddObject(item->GetCaption(), item);
}

// ---- claim kinds ---------------------------------------------------------------------------

void TVesmarClaimItem::Assign(const TNumberedObject* source) {
  // Copies the category reference alone; the copy does not appear in the category's Claims until
  // SetCategory is called.
  if (auto* s = dynamic_cast<const TVesmarClaimItem*>(source)) {
    Memo = s->Memo;
    FCategory = s->FCategory;
    Checked = s->Checked;
  }
  TNumberedObject::Assign(source);
}

void TVesmarClaimItem::SetCategory(TVesmarCategory* category) {
  FCategory = category;
  if (FCategory) FCategory->Claims()->Add(this);
}

// Goes through AddItem without its own copying, which skips the ID check of Add. The released copy
// has no other owner, so the list should be an owning one.
int TVesmarClaimItemList::AddCopy(const TVesmarClaimItem* claim) {
  auto copy = TVesmarClaimItem::New();
  copy->Assign(claim);
  AddItem(copy.release(), false);
  return Count() - 1;
}

// ---- categories ------------------------------------------------------------------------------

void TVesmarLargeCategory::CreateWithVisitType(TVisitType* visitType) {
  Create();
  // Must follow Create, because the override in TVesmarCategory resets VisitType to null.
  VisitType = visitType;
}

void TVesmarLargeCategory::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarLargeCategory*>(source)) {
    VisitType = s->VisitType;
    ItemType = s->ItemType;
  }
  TNumberedObject::Assign(source);
}

std::unique_ptr<TVesmarCategory> TVesmarCategory::NewWithVisitType(TVisitType* visitType) {
  std::unique_ptr<TVesmarCategory> category(new TVesmarCategory());
  category->CreateWithVisitType(visitType);
  return category;
}

// Resets the fields inherited from the large category as well, since that class has no Create of
// its own. Both lists are made non-owning: the master lists free the records, and a second owner
// would free them twice.
void TVesmarCategory::Create() {
  TVesmarLargeCategory::Create();
  VisitType = nullptr;
  ItemType = 0;
  LargeCategory = nullptr;
  FMenus = std::make_unique<TVesmarMenuList>(false);
  FClaims = std::make_unique<TVesmarClaimItemList>(false);
}

TVesmarCategory::~TVesmarCategory() {
  // Menus still listed here lose their category instead of keeping a dangling reference.
  if (FMenus) {
    FMenus->OnChange = nullptr;
    FMenus->OnNotify = nullptr;
    // FCategory is written directly because SetCategory would remove the menu from the very list
    // being walked. The comparison leaves alone a menu that already refers to another category.
    for (TVesmarMenuItem* menu : *FMenus)
      if (menu->FCategory == this) menu->FCategory = nullptr;
  }
}

// The flag makes the first ID count whatever its sign: IDs -5 and -3 give -3, not 0.
int TVesmarLargeCategoryList::GetMaxID() const {
  int maxId = 0;
  bool any = false;
  for (TVesmarLargeCategory* c : *this) {
    if (!any || c->ID() > maxId) maxId = c->ID();
    any = true;
  }
  return maxId;
}

// ---- visit types -----------------------------------------------------------------------------

void TVisitType::Create() {
  TNumberedObject::Create();
  FItemCategories = std::make_unique<TVesmarCategoryList>(false);
  FTechCategories = std::make_unique<TVesmarCategoryList>(false);
  FDisabledTechMenus = std::make_unique<TVesmarMenuList>(false);
  FDisabledItems = std::make_unique<TVesmarMenuList>(false);
}

// The lists are non-owning, so replacing their contents frees no category. Assigning a visit type
// to itself must skip this step, as AssignRefs empties the target before it reads the source.
void TVisitType::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVisitType*>(source); s && s != this) {
    FTechCategories->AssignRefs(s->FTechCategories.get());
    FItemCategories->AssignRefs(s->FItemCategories.get());
  }
  TNumberedObject::Assign(source);
}

namespace {
// Shared by the technical and retail side. A category belongs to a visit type when its VisitType
// points to that very record, so a copy with the same ID does not match. Add skips a second
// category of the same ID, while the disabled menus are appended without such a check.
void Collect(const TVisitType* visitType, const TVesmarCategoryList* categories, TVesmarCategoryList* target,
             TVesmarMenuList* disabled) {
  // Emptied before the null test, so a null category list leaves an empty target.
  target->Clear();
  if (!categories) return;
  for (TVesmarCategory* category : *categories) {
    if (category->VisitType != visitType) continue;
    target->Add(category);
    for (TVesmarMenuItem* menu : *category->Menus())
      if (!menu->GetEnabled()) disabled->AddItem(menu, false);
  }
}
}  // namespace

void TVisitType::CollectTechCategories(const TVesmarCategoryList* categories) {
  Collect(this, categories, FTechCategories.get(), FDisabledTechMenus.get());
}

void TVisitType::CollectItemCategories(const TVesmarCategoryList* categories) {
  Collect(this, categories, FItemCategories.get(), FDisabledItems.get());
}

void TVisitTypeList::LinkCategories(const TVesmarCategoryList* techCategories,
                                    const TVesmarCategoryList* itemCategories) {
  if (!techCategories) techCategories = TechCategoryList;
  if (!itemCategories) itemCategories = ItemCategoryList;
  for (TVisitType* visitType : *this) {
    visitType->CollectTechCategories(techCategories);
    visitType->CollectItemCategories(itemCategories);
  }
  UnclassifiedTechCategory->VisitType = GetItem(0);
}

// ---- set menus -------------------------------------------------------------------------------

void TVesmarSetMenu::Create() {
  TNumberedObject::Create();
  FMenus = std::make_unique<TVesmarMenuList>(true);
}

// The member list is owning, so AssignItems makes a copy of each member. The two sets share no
// member, and a price changed in one set does not show in the other.
void TVesmarSetMenu::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarSetMenu*>(source); s && s != this)
    FMenus->AssignItems(s->FMenus.get());
  TNumberedObject::Assign(source);
}

// Adds the prices of the set's own member copies, disabled ones included; the master menus are not
// consulted.
Currency TVesmarSetMenu::GetPriceSum() const {
  Currency sum;
  for (TVesmarMenuItem* m : *FMenus) sum += m->Price;
  return sum;
}

Currency TVesmarSetMenu::GetCostSum() const {
  Currency sum;
  for (TVesmarMenuItem* m : *FMenus) sum += m->Cost;
  return sum;
}

QString TVesmarSetMenu::GetMenusText() const {
  QStringList captions;
  for (TVesmarMenuItem* m : *FMenus) captions << m->GetCaption();
  return captions.join(QStringLiteral("＋"));
}

QString TVesmarSetMenu::GetDescription() const {
  QString s = GetCaption() + QStringLiteral("\r\nID:") + IntToStr(FID) + QStringLiteral("\r\n--Menus--\r\n");
  for (TVesmarMenuItem* m : *FMenus)
    s += Format(QStringLiteral("[%d]%s %m >> %m"), {m->ID(), m->GetCaption(), m->Cost, m->Price}) +
         QStringLiteral("\r\n");
  return s;
}

// ---- prepaid kinds ---------------------------------------------------------------------------

QString GetPrepaidTypeName(int kind) {
  switch (kind) {
    case 1:
      return QStringLiteral("プリペイド(販売用)");
    case 2:
      return QStringLiteral("プリペイド(1回分)");
    default:
      return QStringLiteral("プリペイドではない");
  }
}

void FillPrepaidTypes(TStringList* strings) {
  strings->Clear();
  for (int kind = 0; kind <= 2; ++kind) strings->AddObject(GetPrepaidTypeName(kind), ListNumberObject(kind));
}

// ---- global master lists ---------------------------------------------------------------------

TSupplierList* SupplierList = nullptr;
TVesmarLargeCategoryList* TechLargeCategoryList = nullptr;
TVesmarLargeCategoryList* ItemLargeCategoryList = nullptr;
TVesmarCategoryList* TechCategoryList = nullptr;
TVesmarCategoryList* ItemCategoryList = nullptr;
TVesmarMenuList* AllTechMenuList = nullptr;
TVesmarMenuList* TechMenuList = nullptr;
TVesmarMenuList* ItemMenuList = nullptr;
TVesmarSetMenuList* SetMenuList = nullptr;
TVesmarClaimItemList* ClaimList = nullptr;
TVisitTypeList* VisitTypeList = nullptr;
TVisitTypeList* ShopVisitTypeList = nullptr;
TVesmarCategory* UnclassifiedTechCategory = nullptr;

namespace {

// The single static instance below makes the lists before main and frees them at exit. Static
// objects in other source files may be constructed earlier or destroyed later, and then find these
// pointers null.
struct MenuMasterLists {
  MenuMasterLists() {
    SupplierList = new TSupplierList(true);
    TechLargeCategoryList = new TVesmarLargeCategoryList(true);
    ItemLargeCategoryList = new TVesmarLargeCategoryList(true);
    TechCategoryList = new TVesmarCategoryList(true);
    ItemCategoryList = new TVesmarCategoryList(true);
    AllTechMenuList = new TVesmarMenuList(true);
    // Non-owning, because its menus belong to AllTechMenuList and must be freed once only.
    TechMenuList = new TVesmarMenuList(false);
    TechMenuList->Categories = TechCategoryList;
    ItemMenuList = new TVesmarMenuList(true);
    ItemMenuList->Categories = ItemCategoryList;
    SetMenuList = new TVesmarSetMenuList(true);
    ClaimList = new TVesmarClaimItemList(true);
    VisitTypeList = new TVisitTypeList(true);
    ShopVisitTypeList = new TVisitTypeList(false);
    UnclassifiedTechCategory = TVesmarCategory::NewWithID(0, QStringLiteral("未分類")).release();
  }
  // References go first, then the menus (which leave their categories), then the categories.
  ~MenuMasterLists() {
    auto free = [](auto*& p) {
      delete p;
      p = nullptr;
    };
    free(ShopVisitTypeList);
    free(TechMenuList);
    // Set members are copies that still hold a category reference, and their destructors use it,
    // so they too must go while the categories exist.
    free(SetMenuList);
    free(ItemMenuList);
    free(AllTechMenuList);
    free(UnclassifiedTechCategory);
    free(ClaimList);  // claim kinds refer to their categories
    free(TechCategoryList);
    free(ItemCategoryList);
    free(TechLargeCategoryList);
    free(ItemLargeCategoryList);
    // Visit types hold non-owning category lists, whose destruction does not touch the entries;
    // they can go after the categories.
    free(VisitTypeList);
    free(SupplierList);
  }
};

MenuMasterLists gMenuMasterLists;

}  // namespace

// Empties the lists but keeps the list objects, so the global pointers, the handlers and the
// Categories links stay usable for the next load. The order matches the teardown above.
void ClearMenuMasterLists() {
  ShopVisitTypeList->Clear();
  TechMenuList->Clear();
  SetMenuList->Clear();
  ItemMenuList->Clear();
  AllTechMenuList->Clear();
  UnclassifiedTechCategory->Menus()->Clear();
  // The unclassified category outlives this call, while its visit type is freed below;
  // LinkCategories sets the reference again.
  UnclassifiedTechCategory->VisitType = nullptr;
  ClaimList->Clear();
  TechCategoryList->Clear();
  ItemCategoryList->Clear();
  TechLargeCategoryList->Clear();
  ItemLargeCategoryList->Clear();
  VisitTypeList->Clear();
  SupplierList->Clear();
}
