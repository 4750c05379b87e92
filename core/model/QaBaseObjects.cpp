/*
 * Implements note records that copy themselves level by level, and the list that holds them,
 * either owning its items or only referring to them. Additions and removals in the list go through
 * Insert, Delete or Extract, which change the entries first and then call Notify for items that
 * are not nil. A record must have had Create() run before Assign, since Create makes the sub-item
 * list that Assign fills. Copying a record with sub-items recurses: its Assign calls AssignItems
 * on the sub-list, which calls Assign on each new copy. The key routines at the end build the
 * texts that FindByKey compares.
 */
#include "core/model/QaBaseObjects.h"

// ---- TQaBaseObject ---------------------------------------------------------------------------

std::unique_ptr<TQaBaseObject> TQaBaseObject::New() {
  std::unique_ptr<TQaBaseObject> object(new TQaBaseObject());
  object->Create();
  return object;
}

// Written by hand because the class macro declares NewInstance as an override, and this root class
// has nothing to override.
TQaBaseObject* TQaBaseObject::NewInstance() const { return New().release(); }

void TQaBaseObject::Create() { SpecialKey.clear(); }

void TQaBaseObject::AssignError(const TObject* source) const { RaiseAssignError(source, this); }

void TQaBaseObject::Assign(const TObject* source) {
  auto* s = dynamic_cast<const TQaBaseObject*>(source);
  // AssignError does not return, so s is not null below.
  if (!s) AssignError(source);
  SpecialKey = s->SpecialKey;
}

// ---- TQaBaseObjectList -----------------------------------------------------------------------

TQaBaseObjectList::~TQaBaseObjectList() {
  // Items are deleted directly rather than through Clear, and the handlers are dropped first, so
  // no event can run on a half-destroyed list.
  OnAdd = nullptr;
  OnDelete = nullptr;
  OnExtract = nullptr;
  if (FOwnsObjects)
    for (int i = Count() - 1; i >= 0; --i) delete FItems[i];
}

TQaBaseObject* TQaBaseObjectList::GetItem(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index];
}

int TQaBaseObjectList::IndexOf(const TQaBaseObject* item) const {
  return static_cast<int>(FItems.indexOf(const_cast<TQaBaseObject*>(item)));
}

int TQaBaseObjectList::Add(TQaBaseObject* item) {
  const int index = Count();
  Insert(index, item);
  return index;
}

void TQaBaseObjectList::Insert(int index, TQaBaseObject* item) {
  // An index equal to Count() is allowed and appends; Add relies on this.
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  FItems.insert(index, item);
  if (item) Notify(item, lnAdded);
}

void TQaBaseObjectList::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  // The entry leaves the list before the notice, so an OnDelete handler sees the reduced Count()
  // and IndexOf gives -1 for the item.
  TQaBaseObject* item = FItems.takeAt(index);
  if (item) Notify(item, lnDeleted);
}

TQaBaseObject* TQaBaseObjectList::Extract(TQaBaseObject* item) {
  const int index = IndexOf(item);
  if (index < 0 || !item) return nullptr;
  FItems.removeAt(index);
  Notify(item, lnExtracted);
  return item;
}

int TQaBaseObjectList::Remove(TQaBaseObject* item) {
  // A nil argument matches a nil entry, which is then removed without a notice; Extract leaves
  // such entries alone.
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void TQaBaseObjectList::Clear() {
  while (!FItems.isEmpty()) Delete(Count() - 1);
}

void TQaBaseObjectList::Notify(TQaBaseObject* item, TListNotification action) {
  switch (action) {
    case lnDeleted:
      DoDeleted(item);  // the item is still alive here
      if (FOwnsObjects) delete item;
      break;
    case lnAdded:
      DoAdded(item);
      break;
    case lnExtracted:
      DoExtracted(item);
      break;
  }
}

void TQaBaseObjectList::DoAdded(TQaBaseObject* item) {
  if (OnAdd) OnAdd(this, item);
}

void TQaBaseObjectList::DoDeleted(TQaBaseObject* item) {
  if (OnDelete) OnDelete(this, item);
}

void TQaBaseObjectList::DoExtracted(TQaBaseObject* item) {
  if (OnExtract) OnExtract(this, item);
}

TQaBaseObject* TQaBaseObjectList::FindByKey(const QString& key) const {
  for (TQaBaseObject* item : FItems)
    if (item && item->SpecialKey == key) return item;
  return nullptr;
}

void TQaBaseObjectList::AssignItems(const TQaBaseObjectList* other) {
  // Without this test, Clear would empty the very list that is to be copied.
  if (other == this) return;
  Clear();
  if (!other) return;
  for (TQaBaseObject* item : other->FItems) {
    // Nil entries are added as they are, so the copied items keep their positions.
    if (!FOwnsObjects || !item) {
      Add(item);
      continue;
    }
    // The unique_ptr frees the new record if its Assign raises; the list gets it only once it is
    // filled, so OnAdd sees a complete copy.
    std::unique_ptr<TQaBaseObject> copy(item->NewInstance());
    copy->Assign(item);
    Add(copy.release());
  }
}

// ---- TQaInformation --------------------------------------------------------------------------

TQaInformation::~TQaInformation() = default;

void TQaInformation::Create() {
  TQaBaseObject::Create();
  Caption.clear();
  Text.clear();
  RegisterDate = Now();
  UpdateDate = Now();
  // Running Create again replaces the list, which frees the earlier sub-items.
  FItems = std::make_unique<TQaBaseObjectList>(true);
  Reference = nullptr;
}

void TQaInformation::Assign(const TObject* source) {
  if (auto* s = dynamic_cast<const TQaInformation*>(source); s && s != this) {
    Caption = s->Caption;
    Text = s->Text;
    RegisterDate = s->RegisterDate;
    UpdateDate = s->UpdateDate;
    FItems->AssignItems(s->FItems.get());
  }
  // Runs last and raises for nil or a foreign class; the block above was skipped then, so the
  // record is unchanged. A plain TQaBaseObject source passes and gives only its key.
  TQaBaseObject::Assign(source);
}

// ---- TQaToDoItem -----------------------------------------------------------------------------

void TQaToDoItem::Create() {
  TQaInformation::Create();
  Flag1 = Flag2 = Flag3 = Flag4 = Flag5 = 0;
  ToDoDate = Now();
  FGroup = false;
  FGroupTwin = 0;
  Flag6 = 0;
  Number1 = 0;
  Number2 = 0;
}

uint8_t TQaToDoItem::GetSummedValue() const {
  // A group ignores its own Flag3. Sub-items of other classes add nothing, an empty group gives 0,
  // and 200 plus 100 gives 44 (300 - 256).
  if (!FGroupTwin) return Flag3;
  uint8_t sum = 0;
  for (TQaBaseObject* item : *Items())
    if (auto* todo = dynamic_cast<const TQaToDoItem*>(item))
      sum = static_cast<uint8_t>(sum + todo->GetSummedValue());
  return sum;
}

void TQaToDoItem::SetGroup(bool value) {
  FGroup = value;
  FGroupTwin = value ? 1 : 0;
}

void TQaToDoItem::Assign(const TObject* source) {
  if (auto* s = dynamic_cast<const TQaToDoItem*>(source); s && s != this) {
    Flag1 = s->Flag1;
    Flag2 = s->Flag2;
    // The copy of a group stores the sum here, while its own GetSummedValue still adds up the
    // copied sub-items.
    Flag3 = s->GetSummedValue();
    Flag4 = s->Flag4;
    Flag5 = s->Flag5;
    ToDoDate = s->ToDoDate;
    SetGroup(s->FGroup);
    Flag6 = s->Flag6;
    Number1 = s->Number1;
    Number2 = s->Number2;
  }
  TQaInformation::Assign(source);
}

// ---- TCustomerNextMemo -----------------------------------------------------------------------

void TCustomerNextMemo::Create() {
  TQaToDoItem::Create();
  MethodOnNextTime = 1;
  Visible = true;
  No = -1;
  ImageIndex = -1;
}

void TCustomerNextMemo::Assign(const TObject* source) {
  if (auto* s = dynamic_cast<const TCustomerNextMemo*>(source)) {
    MethodOnNextTime = s->MethodOnNextTime;
    Visible = s->Visible;
    No = s->No;
    ImageIndex = s->ImageIndex;
  }
  TQaToDoItem::Assign(source);
}

int TCustomerNextMemoList::GetVisibleCount() const {
  int n = 0;
  for (TQaBaseObject* item : *this)
    if (auto* memo = dynamic_cast<const TCustomerNextMemo*>(item); memo && memo->Visible) ++n;
  return n;
}

// ---- names and keys --------------------------------------------------------------------------

QString GetNextMemoMethodName(int method) {
  switch (method) {
    case 0:
      return QStringLiteral("何もしない(ずっと表示)");
    case 1:
      return QStringLiteral("非表示にする");
    case 2:
      return QStringLiteral("特記事項に移して非表示にする");
    default:
      return QString();
  }
}

QString MakeIntroMemoKey(int shopId, int customerId) {
  // The dash keeps the numbers apart: shop 1 with customer 25 gives "INTRO_1-25", shop 12 with
  // customer 5 gives "INTRO_12-5".
  return QStringLiteral("INTRO_") + IntToStr(shopId) + u'-' + IntToStr(customerId);
}

QString MakeBirthdayMemoKey(int number) { return QStringLiteral("BIRTH_") + IntToStr(number); }
QString MakeComingOfAgeMemoKey() { return QStringLiteral("COMINGOFAGECEREMONY"); }
QString MakeMailInputMemoKey(uint8_t value) { return QStringLiteral("MAILINPUT_") + IntToStr(value); }

QString MakeDeadMailMemoKey(int shopId, int customerId, int mailNo, int fourth) {
  return QStringLiteral("DEADMAIL_") + IntToStr(shopId) + u'-' + IntToStr(customerId) + u'-' +
         IntToStr(mailNo) + u'-' + IntToStr(fourth);
}

QString MakeNoAddressMemoKey() { return QStringLiteral("NOADDRESS"); }
QString MakeNoTelMemoKey() { return QStringLiteral("NOTEL"); }

bool IsBirthdayMemoKey(const QString& key) {
  // The coming-of-age key needs its own test because it does not contain "BIRTH".
  return key.contains(QLatin1String("COMINGOFAGECEREMONY")) || key.contains(QLatin1String("BIRTH"));
}
