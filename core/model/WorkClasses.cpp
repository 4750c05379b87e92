#include "core/model/WorkClasses.h"

#include "core/model/ShopClasses.h"

namespace {
int WorkSign(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
}  // namespace

// ---- works --------------------------------------------------------------------------------

void TVesmarWork::Create() {
  TNumberedObject::Create();
  Price = Currency();
  Minutes = 0;
  Point = 1.0f;
  Category = nullptr;
  VisitType = nullptr;
  SetSortIndex(ID());
}

void TVesmarWork::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarWork*>(source)) {
    Price = s->Price;
    Minutes = s->Minutes;
    Point = s->Point;
    Category = s->Category;
    VisitType = s->VisitType;
  }
  TNumberedObject::Assign(source);
}

QString GetWorkUnitName(int unit) {
  switch (unit) {
    case 0:
      return QStringLiteral("ポイント");
    case 1:
      return QStringLiteral("金額");
    case 2:
      return QStringLiteral("時間");
    default:
      return QString();
  }
}

std::unique_ptr<TVesmarStaffWork> TVesmarStaffWork::NewFromWork(const TVesmarWork* work) {
  std::unique_ptr<TVesmarStaffWork> staffWork(new TVesmarStaffWork());
  staffWork->CreateFromWork(work);
  return staffWork;
}

void TVesmarStaffWork::CreateFromWork(const TVesmarWork* work) {
  Create();
  Assign(work);
}

void TVesmarStaffWork::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarStaffWork*>(source)) Staff = s->Staff;
  TVesmarWork::Assign(source);
}

void TVesmarWorkList::Sort() {
  TNumberedList::Sort([](const TNumberedObject* a, const TNumberedObject* b) {
    if (int c = WorkSign(int64_t{a->SortIndex()} - b->SortIndex())) return c;
    return WorkSign(int64_t{a->ID()} - b->ID());
  });
}

TVesmarStaffWorkList::TVesmarStaffWorkList(const TVesmarWorkList* works) : TTypedNumberedList(true) {
  if (works)
    for (TVesmarWork* work : *works) AddItem(TVesmarStaffWork::NewFromWork(work).release(), false);
}

void TVesmarStaffWorkList::ClearStaff() {
  for (TVesmarStaffWork* work : *this) work->Staff = nullptr;
}

std::unique_ptr<TVesmarWorkCategory> TVesmarWorkCategory::NewForCategory(TVesmarCategory* category) {
  std::unique_ptr<TVesmarWorkCategory> entry(new TVesmarWorkCategory());
  entry->CreateForCategory(category);
  return entry;
}

TVesmarWorkCategory::~TVesmarWorkCategory() = default;

void TVesmarWorkCategory::Create() {
  TNumberedObject::Create();
  Category = nullptr;
  FWorks = std::make_unique<TVesmarWorkList>(false);
}

void TVesmarWorkCategory::CreateForCategory(TVesmarCategory* category) {
  Create();
  Category = category;
  if (category) {
    SetID(category->ID());
    SetCaption(category->GetCaption());
  } else {
    SetCaption(QStringLiteral("未分類"));
  }
}

int TVesmarWorkCategoryList::BuildCategories(const TVesmarCategoryList* categories) {
  Clear();
  DefaultCategory = nullptr;
  int made = 0;
  if (categories)
    for (TVesmarCategory* category : *categories) {
      AddItem(TVesmarWorkCategory::NewForCategory(category).release(), false);
      ++made;
    }
  DefaultCategory = static_cast<TVesmarWorkCategory*>(
      AddItem(TVesmarWorkCategory::NewForCategory(UnclassifiedTechCategory).release(), false));
  return made;
}

int TVesmarWorkCategoryList::AssignWorks(const TVesmarWorkList* works) {
  int placed = 0;
  if (!works) return 0;
  for (TVesmarWork* work : *works) {
    if (work->Category) {
      for (TVesmarWorkCategory* entry : *this)
        if (entry->ID() == work->Category->ID()) {
          entry->Works()->Add(work);
          ++placed;
          break;
        }
    } else if (DefaultCategory) {
      DefaultCategory->Works()->Add(work);
    }
  }
  return placed;
}

int TVesmarWorkCategoryList::Build(const TVesmarCategoryList* categories, const TVesmarWorkList* works) {
  BuildCategories(categories);
  return AssignWorks(works);
}

TVesmarWorkGroup::~TVesmarWorkGroup() = default;

void TVesmarWorkGroup::Create() {
  TNumberedObject::Create();
  FWorks = std::make_unique<TVesmarWorkList>(false);
}

void TVesmarWorkGroup::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarWorkGroup*>(source); s && s != this)
    FWorks->AssignRefs(s->FWorks.get());
  TNumberedObject::Assign(source);
}

TVesmarWorkGroup* TVesmarWorkGroupList::FindGroupOfWork(int workID) const {
  for (TVesmarWorkGroup* group : *this)
    if (group->Works()->FindByID(workID)) return group;
  return nullptr;
}

// ---- approaches ---------------------------------------------------------------------------

std::unique_ptr<TVesmarApproachItem> TVesmarApproachItem::NewForMenuItem(TVesmarMenuItem* menuItem) {
  std::unique_ptr<TVesmarApproachItem> item(new TVesmarApproachItem());
  item->CreateForMenuItem(menuItem);
  return item;
}

void TVesmarApproachItem::Create() {
  TNumberedObject::Create();
  MenuItem = nullptr;
  Staff = nullptr;
  ApSales = Currency();
  ApCount = 1;
}

void TVesmarApproachItem::CreateForMenuItem(TVesmarMenuItem* menuItem) {
  Create();
  MenuItem = menuItem;
  if (menuItem) ApSales = menuItem->Price;
}

void TVesmarApproachItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarApproachItem*>(source)) {
    MenuItem = s->MenuItem;
    Staff = s->Staff;
    ApSales = s->ApSales;
    ApCount = s->ApCount;
  }
  TNumberedObject::Assign(source);
}

QString TVesmarApproachItem::GetCaption() const {
  if (!MenuItem) return QString();
  if (MenuItem->ItemType == 1) return QStringLiteral("商品アプローチ");
  const TVesmarCategory* category = MenuItem->Category() ? MenuItem->Category() : UnclassifiedTechCategory;
  const QString caption = category ? category->GetCaption() : QStringLiteral("未分類");
  return caption + QStringLiteral("アプローチ");
}

TVesmarApproachItem* TVesmarApproachList::AddMenuItem(TVesmarMenuItem* menuItem) {
  return static_cast<TVesmarApproachItem*>(
      AddItem(TVesmarApproachItem::NewForMenuItem(menuItem).release(), false));
}

int TVesmarApproachList::AddMenuItems(const TVesmarSetMenu* setMenu) {
  if (!setMenu) return 0;
  int added = 0;
  for (TVesmarMenuItem* member : *setMenu->Menus()) {
    AddMenuItem(member);
    ++added;
  }
  return added;
}

TVesmarApproachItem* TVesmarApproachList::FindByMenuItem(const TVesmarMenuItem* menuItem) const {
  for (TVesmarApproachItem* item : *this)
    if (item->MenuItem == menuItem) return item;
  return nullptr;
}

TVesmarApproachItem* TVesmarApproachList::FindByMenu(int itemType, int menuID) const {
  for (TVesmarApproachItem* item : *this)
    if (item->MenuItem && item->MenuItem->ItemType == itemType && item->MenuItem->ID() == menuID) return item;
  return nullptr;
}

// ---- technique details --------------------------------------------------------------------

void TVesmarTechDetailItem::Create() {
  TNumberedObject::Create();
  Place = Style = Tool = nullptr;
  Staff = nullptr;
  Number = 0;
  Value = 0;
  Memo.clear();
}

void TVesmarTechDetailItem::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarTechDetailItem*>(source)) {
    Place = s->Place;
    Style = s->Style;
    Tool = s->Tool;
    Staff = s->Staff;
    Number = s->Number;
    Value = s->Value;
    Memo = s->Memo;
  }
  TNumberedObject::Assign(source);
}

TVesmarTechDetailCategory::~TVesmarTechDetailCategory() = default;

void TVesmarTechDetailCategory::Create() {
  TNumberedObject::Create();
  FWaits = std::make_unique<TVesmarTechDetailItemList>();
  FLiquids = std::make_unique<TVesmarTechDetailItemList>();
  FRods = std::make_unique<TVesmarTechDetailItemList>();
  FMemos = std::make_unique<TVesmarTechDetailItemList>();
  UseFlags = ufLiquid | ufWait | ufMemo;
  FStyles = std::make_unique<TVesmarTechDetailItemList>();
  DefCategoryOfLiquid = nullptr;
}

void TVesmarTechDetailCategory::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarTechDetailCategory*>(source); s && s != this) {
    FWaits->AssignItems(s->FWaits.get());
    FLiquids->AssignItems(s->FLiquids.get());
    FRods->AssignItems(s->FRods.get());
    FMemos->AssignItems(s->FMemos.get());
    FStyles->AssignItems(s->FStyles.get());
    UseFlags = s->UseFlags;
    DefCategoryOfLiquid = s->DefCategoryOfLiquid;
  }
  TNumberedObject::Assign(source);
}

namespace {
TVesmarTechDetailItem* AddTool(TVesmarTechDetailItemList* list, TNumberedObject* entry) {
  if (!entry) return nullptr;
  auto item = TVesmarTechDetailItem::New();
  item->Tool = entry;
  return static_cast<TVesmarTechDetailItem*>(list->AddItem(item.release(), false));
}
}  // namespace

TVesmarTechDetailItem* TVesmarTechDetailCategory::AddLiquid(TNumberedObject* entry) {
  return AddTool(FLiquids.get(), entry);
}
TVesmarTechDetailItem* TVesmarTechDetailCategory::AddWait(TNumberedObject* entry) {
  return AddTool(FWaits.get(), entry);
}
TVesmarTechDetailItem* TVesmarTechDetailCategory::AddRod(TNumberedObject* entry) {
  return AddTool(FRods.get(), entry);
}
TVesmarTechDetailItem* TVesmarTechDetailCategory::AddStyle(TNumberedObject* entry) {
  return AddTool(FStyles.get(), entry);
}

TVesmarTechDetailItem* TVesmarTechDetailCategory::AddMemo(TNumberedObject* entry) {
  TVesmarTechDetailItem* item = AddTool(FMemos.get(), entry);
  if (item) item->Memo = entry->GetCaption();
  return item;
}

TVesmarTechDetail::~TVesmarTechDetail() = default;

void TVesmarTechDetail::Create() {
  TNumberedObject::Create();
  FCaption = QStringLiteral("施術詳細");
  FCategories = std::make_unique<TTypedNumberedList<TVesmarTechDetailCategory>>(true);
}

void TVesmarTechDetail::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TVesmarTechDetail*>(source)) AssignCategories(s);
  TNumberedObject::Assign(source);
}

TVesmarTechDetailCategory* TVesmarTechDetail::GetCategory(int index) const {
  return FCategories->GetItem(index);
}

TVesmarTechDetailCategory* TVesmarTechDetail::AddCategory(TVesmarTechDetailCategory* category) {
  if (category) FCategories->AddItem(category, false);
  return category;
}

TVesmarTechDetailCategory* TVesmarTechDetail::FindCategoryByID(int id) const {
  return FCategories->FindByID(id);
}

int TVesmarTechDetail::GetCategoryCount() const { return FCategories->Count(); }

void TVesmarTechDetail::ClearCategories() { FCategories->Clear(); }

void TVesmarTechDetail::AssignCategories(const TVesmarTechDetail* other) {
  if (!other || other == this) return;
  FCategories->AssignItems(other->FCategories.get());
}

// ---- globals ------------------------------------------------------------------------------

TVesmarWorkList* WorkList = nullptr;
TVesmarWorkCategoryList* WorkCategoryList = nullptr;
TVesmarWorkGroupList* WorkGroupList = nullptr;
TVesmarWorkList* UngroupedWorkList = nullptr;
TVesmarTechDetail* TechDetailMaster = nullptr;
TNumberedList* HeadPlaceList = nullptr;
TNumberedList* StyleList = nullptr;
TNumberedList* RodList = nullptr;
TNumberedList* WaitList = nullptr;
TNumberedList* TechMemoList = nullptr;

namespace {

// Owners of the global lists; the lists that only refer to works go first.
struct TWorkGlobals {
  std::unique_ptr<TVesmarWorkList> Works = std::make_unique<TVesmarWorkList>(true);
  std::unique_ptr<TVesmarWorkCategoryList> Categories = std::make_unique<TVesmarWorkCategoryList>();
  std::unique_ptr<TVesmarWorkGroupList> Groups = std::make_unique<TVesmarWorkGroupList>(true);
  std::unique_ptr<TVesmarWorkList> Ungrouped = std::make_unique<TVesmarWorkList>(false);
  std::unique_ptr<TVesmarTechDetail> Detail = TVesmarTechDetail::New();
  std::unique_ptr<TNumberedList> HeadPlaces = std::make_unique<TNumberedList>(true);
  std::unique_ptr<TNumberedList> Styles = std::make_unique<TNumberedList>(true);
  std::unique_ptr<TNumberedList> Rods = std::make_unique<TNumberedList>(true);
  std::unique_ptr<TNumberedList> Waits = std::make_unique<TNumberedList>(true);
  std::unique_ptr<TNumberedList> Memos = std::make_unique<TNumberedList>(true);

  TWorkGlobals() {
    WorkList = Works.get();
    WorkCategoryList = Categories.get();
    WorkGroupList = Groups.get();
    UngroupedWorkList = Ungrouped.get();
    TechDetailMaster = Detail.get();
    HeadPlaceList = HeadPlaces.get();
    StyleList = Styles.get();
    RodList = Rods.get();
    WaitList = Waits.get();
    TechMemoList = Memos.get();
  }
  ~TWorkGlobals() {
    Detail.reset();
    Ungrouped.reset();
    Groups.reset();
    Categories.reset();
    Works.reset();
    WorkList = nullptr;
    WorkCategoryList = nullptr;
    WorkGroupList = nullptr;
    UngroupedWorkList = nullptr;
    TechDetailMaster = nullptr;
  }
};

TWorkGlobals WorkGlobals;

}  // namespace

int RebuildUngroupedWorks() {
  UngroupedWorkList->Clear();
  for (TVesmarWork* work : *WorkList)
    if (!WorkGroupList->FindGroupOfWork(work->ID())) UngroupedWorkList->AddItem(work, false);
  return UngroupedWorkList->Count();
}
