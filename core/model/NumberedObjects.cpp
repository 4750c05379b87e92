/*
 * Provides the numbered record and the list of record pointers that the typed lists build on.
 * Changes in a list's membership end in Notify, which frees a deleted record if the list owns its
 * records and then calls OnChange and OnNotify. Small lists are searched by ID with a walk, larger
 * ones through an index built on demand. That index goes stale when the list calls DropIndex or
 * when ChangeID raises the shared epoch, so an ID must be written through ChangeID alone.
 */
#include "core/model/NumberedObjects.h"

#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <typeinfo>

namespace {
// Raised whenever a record that has been in a list's index by ID changes its ID: every
// index built before is stale then. Records of any thread may change.
std::atomic<uint64_t> NumberedIndexEpoch{1};
// Below this many records a walk is as fast as the index.
constexpr qsizetype NumberedIndexFrom = 16;
// Lookups by ID come from more than one thread at a time (the past-campaign loader reads the
// shop, staff and type lists the main thread reads too), and a lookup may build the index:
// an index is built, read and extended under this lock, so no lookup sees one half built.
QMutex& NumberedIndexMutex() {
  // Made on first use, so lists used while other static objects are being constructed find a ready
  // mutex.
  static QMutex mutex;
  return mutex;
}
}  // namespace

// ---- TNumberedObject -----------------------------------------------------------------

std::unique_ptr<TNumberedObject> TNumberedObject::New() {
  // Create runs after construction, because a virtual call inside a constructor would not reach an
  // override in a derived class.
  std::unique_ptr<TNumberedObject> object(new TNumberedObject());
  object->Create();
  return object;
}

std::unique_ptr<TNumberedObject> TNumberedObject::NewWithID(int id, const QString& caption) {
  std::unique_ptr<TNumberedObject> object(new TNumberedObject());
  object->CreateWithID(id, caption);
  return object;
}

// The caller owns the result. A derived class has to return its own type here, since AddItem
// refuses a copy whose type differs from the original.
TNumberedObject* TNumberedObject::NewInstance() const { return New().release(); }

TNumberedObject::~TNumberedObject() {
  if (OwnsRelativeObject && FRelativeObject) delete FRelativeObject;
}

// A record does not know which lists index it, so one change makes the indexes of all lists stale
// and each is rebuilt at its next lookup. Records that were never indexed skip this, which keeps
// filling in fresh records cheap.
void TNumberedObject::ChangeID(int value) {
  if (FIndexed && value != FID) NumberedIndexEpoch.fetch_add(1, std::memory_order_relaxed);
  FID = value;
}

void TNumberedObject::Create() {
  // Goes through ChangeID because the record may already stand in an index under its old ID.
  ChangeID(0);
  FRelativeObject = nullptr;
  Tag = 0;
  FSortIndex = -1;
  SortToggled = false;
  OwnsRelativeObject = false;
  Data = 0;
  FCaption.clear();
  FEnabled = true;
}

void TNumberedObject::CreateWithID(int id, const QString& caption) {
  Create();
  SetID(id);
  SetCaption(caption);
}

void TNumberedObject::SetID(int value) { ChangeID(value); }
QString TNumberedObject::GetCaption() const { return FCaption; }
void TNumberedObject::SetCaption(const QString& value) { FCaption = value; }
bool TNumberedObject::GetEnabled() const { return FEnabled; }
void TNumberedObject::SetEnabled(bool value) { FEnabled = value; }
QString TNumberedObject::GetDescription() const { return GetCaption(); }
void TNumberedObject::SetRelativeObject(TObject* value) { FRelativeObject = value; }

// Setting the same index again flips SortToggled, a different one clears it: on a new record the
// calls 3, 3, 3 give false, true, false.
void TNumberedObject::SetSortIndex(int value) {
  if (value == FSortIndex) {
    SortToggled = !SortToggled;
  } else {
    FSortIndex = value;
    SortToggled = false;
  }
}

void TNumberedObject::Assign(const TNumberedObject* source) {
  if (!source || source == this) return;
  ChangeID(source->FID);
  // Read through the virtual getters, so the copy stores the caption the source shows, which for a
  // class that overrides GetCaption need not be its FCaption.
  FCaption = source->GetCaption();
  FEnabled = source->GetEnabled();
  // A related object this record owned is freed before the reference is replaced.
  if (OwnsRelativeObject && FRelativeObject && FRelativeObject != source->FRelativeObject)
    delete FRelativeObject;
  FRelativeObject = source->FRelativeObject;
  Tag = source->Tag;
  // Written directly, since SetSortIndex would flip or clear SortToggled, which a copy leaves
  // alone.
  FSortIndex = source->FSortIndex;
  Data = source->Data;
  // Only one record frees a related object.
  OwnsRelativeObject = false;
}

QString TNumberedObject::GetDumpText() const {
  QString s = QStringLiteral("ID=") + IntToStr(FID) + QStringLiteral("\r\nCaption=") + GetCaption() +
              QStringLiteral("\r\nEnabled=") + (FEnabled ? QStringLiteral("True") : QStringLiteral("False")) +
              QStringLiteral("\r\nTag=") + IntToStr(Tag);
  // Calls into the related object, which must therefore still exist.
  s += QStringLiteral("\r\nRelativeObject=") +
       (FRelativeObject ? FRelativeObject->ClassName() : QStringLiteral("nil"));
  return s;
}

// ---- TNumberedList: the base list ------------------------------------------------------

TNumberedList::~TNumberedList() {
  // Handlers are cut off first, and the records are deleted directly rather than through Delete,
  // so nobody is notified during destruction.
  OnChange = nullptr;
  OnNotify = nullptr;
  if (FOwnsObjects)
    for (int i = Count() - 1; i >= 0; --i) delete FItems[i];
}

TNumberedObject* TNumberedList::GetItem(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index];
}

// Storing the same record again must do nothing: an owning list would otherwise free the record it
// keeps. The new record is in place before the old one is reported, and no check for a duplicate
// ID is made.
void TNumberedList::SetItem(int index, TNumberedObject* item) {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  TNumberedObject* old = FItems[index];
  if (old == item) return;
  DropIndex();
  FItems[index] = item;
  if (old) Notify(old, lnDeleted);
  if (item) Notify(item, lnAdded);
}

int TNumberedList::IndexOf(const TNumberedObject* item) const {
  return static_cast<int>(FItems.indexOf(const_cast<TNumberedObject*>(item)));
}

void TNumberedList::Insert(int index, TNumberedObject* item) {
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  // Appending can extend a built index, while an insertion further in may change which of two
  // equal IDs comes first and so needs DropIndex.
  if (index == Count()) {
    AppendItem(item);
    return;
  }
  DropIndex();
  FItems.insert(index, item);
  if (item) Notify(item, lnAdded);
}

// Accepts duplicate IDs and null. The first record of an ID keeps its index entry, which matches
// what a walk from the front would find.
int TNumberedList::AppendItem(TNumberedObject* item) {
  const int index = Count();
  FItems.append(item);
  if (FIndexBuilt && item) {
    QMutexLocker lock(&NumberedIndexMutex());
    item->FIndexed = true;
    if (!FIndex.contains(item->ID())) FIndex.insert(item->ID(), item);
  }
  if (item) Notify(item, lnAdded);
  return index;
}

// The record leaves FItems before Notify may free it, so neither its destructor nor a handler
// finds it in the list.
void TNumberedList::Delete(int index) {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  DropIndex();
  TNumberedObject* item = FItems.takeAt(index);
  if (item) Notify(item, lnDeleted);
}

// Reported as extracted, not deleted, so even an owning list does not free the record; the caller
// takes it over. Null or a record not listed gives null.
TNumberedObject* TNumberedList::Extract(TNumberedObject* item) {
  const int index = IndexOf(item);
  if (index < 0 || !item) return nullptr;
  DropIndex();
  FItems.removeAt(index);
  Notify(item, lnExtracted);
  return item;
}

// Gives the former index, or -1 when the record is not listed. An owning list frees the record.
int TNumberedList::Remove(TNumberedObject* item) {
  const int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

// Removes from the end, so nothing has to shift, and each record passes through Delete with its
// own notifications.
void TNumberedList::Clear() {
  while (!FItems.isEmpty()) Delete(Count() - 1);
}

void TNumberedList::Exchange(int a, int b) {
  if (a < 0 || a >= Count()) RaiseListIndexError(a);
  if (b < 0 || b >= Count()) RaiseListIndexError(b);
  DropIndex();
  FItems.swapItemsAt(a, b);
}

// The target is the position after the move: in A, B, C, D, moving 0 to 2 gives B, C, A, D. Order
// changes like this one send no notification.
void TNumberedList::Move(int from, int to) {
  if (from == to) return;
  if (from < 0 || from >= Count()) RaiseListIndexError(from);
  if (to < 0 || to >= Count()) RaiseListIndexError(to);
  DropIndex();
  FItems.move(from, to);
}

// The comparison must be consistent, as std::sort requires a strict weak ordering. Equal records
// may end in any order, so callers that need a fixed one add a tie-breaker such as the ID.
void TNumberedList::Sort(const std::function<int(const TNumberedObject*, const TNumberedObject*)>& compare) {
  DropIndex();
  std::sort(FItems.begin(), FItems.end(),
            [&compare](const TNumberedObject* a, const TNumberedObject* b) { return compare(a, b) < 0; });
}

// In an owning list a deleted record is already freed when the handlers run, so for lnDeleted they
// may treat the pointer as an identity only.
void TNumberedList::Notify(TNumberedObject* item, TListNotification action) {
  if (FOwnsObjects && action == lnDeleted) delete item;
  Changed();
  DoItemNotify(item, action);
}

void TNumberedList::Changed() {
  if (OnChange) OnChange(this);
}

void TNumberedList::DoItemNotify(TNumberedObject* item, TListNotification action) {
  if (OnNotify) OnNotify(this, item, action);
}

// ---- TNumberedList: the numbered list ------------------------------------------------------

int TNumberedList::Add(TNumberedObject* item) {
  // On -1 the list has not taken the record and the caller still has to look after it.
  if (!item || FindByID(item->ID())) return -1;
  return AppendItem(item);
}

// The list gets the bare pointer first and ownership is released only on success, so a refused
// record is freed with the argument. A non-owning list is rejected because nobody would free the
// record later.
int TNumberedList::Add(std::unique_ptr<TNumberedObject> item) {
  if (!FOwnsObjects)
    throw EArgumentError(QStringLiteral("Add: レコードを引き取れるのは所有するリストだけです"));
  const int index = Add(item.get());
  if (index >= 0) item.release();
  return index;
}

// The caller must hold the index mutex, as FindByID does.
void TNumberedList::BuildIndex() const {
  // The epoch is read first: an ID changed while the index is built makes it stale.
  FIndexEpoch = NumberedIndexEpoch.load(std::memory_order_relaxed);
  FIndex.clear();
  FIndex.reserve(FItems.size());
  for (TNumberedObject* item : FItems) {
    if (!item) continue;
    // From now on a changed ID of this record raises the epoch, see ChangeID.
    item->FIndexed = true;
    if (!FIndex.contains(item->ID())) FIndex.insert(item->ID(), item);
  }
  FIndexBuilt = true;
}

// Both ways give the first record with the ID, or null. A list of 15 records is walked without the
// lock, one of 16 uses the index.
TNumberedObject* TNumberedList::FindByID(int id) const {
  if (FItems.size() < NumberedIndexFrom) {
    for (TNumberedObject* item : FItems)
      if (item && item->ID() == id) return item;
    return nullptr;
  }
  QMutexLocker lock(&NumberedIndexMutex());
  if (!FIndexBuilt || FIndexEpoch != NumberedIndexEpoch.load(std::memory_order_relaxed)) BuildIndex();
  return FIndex.value(id, nullptr);
}

// Appends the same pointers without looking for duplicate IDs, and returns the number of entries
// taken over.
int TNumberedList::AddRefsFrom(const TNumberedList* other) {
  if (!other) return 0;
  // A snapshot, so adding a list to itself ends.
  const QList<TNumberedObject*> items = other->FItems;
  for (TNumberedObject* item : items) AppendItem(item);
  return static_cast<int>(items.size());
}

void TNumberedList::AssignRefs(const TNumberedList* other) {
  Clear();
  AddRefsFrom(other);
}

// An owning list takes copies, a non-owning one shares the pointers, so no record gets two owners.
// A null entry makes AddItem throw, and the records added before it stay.
int TNumberedList::AddItemsFrom(const TNumberedList* other) {
  if (!other) return 0;
  const QList<TNumberedObject*> items = other->FItems;
  for (TNumberedObject* item : items) AddItem(item, FOwnsObjects);
  return static_cast<int>(items.size());
}

void TNumberedList::AssignItems(const TNumberedList* other) {
  // Without this test Clear would empty the source, and free its records in an owning list, before
  // they are copied.
  if (other == this) return;
  Clear();
  AddItemsFrom(other);
}

// The extra entry has a null object, which tells it from a record. The other entries point to the
// records themselves, which must outlive their use in the strings.
void TNumberedList::FillStrings(TStringList* strings, const QString& extraCaption, bool extraFirst,
                                bool enabledOnly) const {
  if (!strings) return;
  strings->Clear();
  if (!extraCaption.isEmpty() && extraFirst) strings->AddObject(extraCaption, nullptr);
  for (TNumberedObject* item : FItems)
    if (!enabledOnly || item->GetEnabled()) strings->AddObject(item->GetCaption(), item);
  if (!extraCaption.isEmpty() && !extraFirst) strings->AddObject(extraCaption, nullptr);
}

int TNumberedList::GetEnabledCount() const {
  int n = 0;
  for (TNumberedObject* item : FItems)
    if (item->GetEnabled()) ++n;
  return n;
}

TNumberedObject* TNumberedList::GetEnabledItem(int n) const {
  if (n < 0) return nullptr;
  // The countdown runs for enabled records only, since the left side is tested first. With
  // enabled, disabled, enabled and n = 1, the first lowers n to 0 and the third is returned.
  for (TNumberedObject* item : FItems)
    if (item->GetEnabled() && n-- == 0) return item;
  return nullptr;
}

QString TNumberedList::GetIDCommaText() const {
  QStringList ids;
  for (TNumberedObject* item : FItems) ids << IntToStr(item->ID());
  return ids.join(u',');
}

// Uses SetSortIndex, so a record that already has its number gets SortToggled flipped.
void TNumberedList::RenumberSortIndex() {
  for (int p = 0; p < Count(); ++p) FItems[p]->SetSortIndex(p + 1);
}

// Does not check for a duplicate ID. With asCopy the result is the new record, not the one passed
// in, so later changes must be made to the returned pointer.
TNumberedObject* TNumberedList::AddItem(TNumberedObject* item, bool asCopy) {
  if (!item) throw EArgumentError(QStringLiteral("AddItem: 追加するレコードがありません"));
  if (!asCopy) {
    AppendItem(item);
    return item;
  }
  std::unique_ptr<TNumberedObject> copy(item->NewInstance());
  // Catches a class whose NewInstance gives a base record, which would lose the derived fields;
  // the unsuitable copy is freed as the exception leaves.
  if (typeid(*copy) != typeid(*item))
    throw EAssignError(item->ClassName() + QStringLiteral(" のコピーを作成できません (") + copy->ClassName() +
                       QStringLiteral(" が作成されました)"));
  copy->Assign(item);
  TNumberedObject* raw = copy.release();
  AppendItem(raw);
  return raw;
}

// Compares by ID. For A = 1, 2, 3 and B = 2, 3, 4, operation 0 gives 2, 3; 1 gives 1, 2, 3, 4; 2
// gives 1; 3 gives 4. Any other value leaves the contents of A, and a null list counts as empty.
int TNumberedList::CombineLists(const TNumberedList* listA, const TNumberedList* listB, int operation) {
  // Clear below would wipe a source that is also the result.
  if (listA == this || listB == this)
    throw EArgumentError(QStringLiteral("CombineLists: 結果のリストを元のリストにはできません"));
  Clear();
  const TNumberedList* seed = operation == 3 ? listB : listA;
  if (seed)
    for (TNumberedObject* item : *seed) AddItem(item, FOwnsObjects);
  auto inList = [](const TNumberedList* list, int id) { return list && list->FindByID(id) != nullptr; };
  switch (operation) {
    case 0:
      // Runs backwards, so a deletion does not move the entries still to be tested.
      for (int i = Count() - 1; i >= 0; --i)
        if (!inList(listB, FItems[i]->ID())) Delete(i);
      break;
    case 1:
      // The lookup sees the records added so far, so an ID that occurs twice in B is added once.
      if (listB)
        for (TNumberedObject* item : *listB)
          if (!FindByID(item->ID())) AddItem(item, FOwnsObjects);
      break;
    case 2:
      for (int i = Count() - 1; i >= 0; --i)
        if (inList(listB, FItems[i]->ID())) Delete(i);
      break;
    case 3:
      for (int i = Count() - 1; i >= 0; --i)
        if (inList(listA, FItems[i]->ID())) Delete(i);
      break;
    default:
      break;
  }
  return Count();
}

void TNumberedList::SortByID(bool descending) {
  Sort([descending](const TNumberedObject* a, const TNumberedObject* b) {
    const int c = (a->ID() > b->ID()) - (a->ID() < b->ID());
    return descending ? -c : c;
  });
}

// Equal sort indexes fall back to the ID, and descending reverses both.
void TNumberedList::SortBySortIndex(bool descending) {
  Sort([descending](const TNumberedObject* a, const TNumberedObject* b) {
    int c = (a->SortIndex() > b->SortIndex()) - (a->SortIndex() < b->SortIndex());
    if (c == 0) c = (a->ID() > b->ID()) - (a->ID() < b->ID());
    return descending ? -c : c;
  });
}

// Captions follow each other with no separator; an empty list gives an empty text.
QString TNumberedList::GetCaptionsText() const {
  QString s;
  for (TNumberedObject* item : FItems) s += item->GetCaption();
  return s;
}
