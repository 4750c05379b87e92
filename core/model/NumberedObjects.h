#pragma once
// Numbered records and their lists: the base of every business record (shop, staff member,
// menu, slip, customer ...) and of every collection of them.
//
// Creating a record of a class
// ----------------------------
// The original creates records through virtual constructors, so a list can make a new
// record of an item's own class and copy the item into it. C++ constructors cannot do that,
// so a record is made in two phases:
//   1. the C++ constructor, which calls nothing virtual (it only gives the members their
//      zero values; the base already leaves the values of Create);
//   2. the virtual hook Create(), which sets the defaults and makes the owned parts.
//      Every override calls the inherited Create() first, then sets its own fields.
// Each record class puts VESMAR_NUMBERED_CLASS(TClass) at the top of its body. The macro
// gives the class
//   static std::unique_ptr<TClass> New();                        // construct + Create()
//   static std::unique_ptr<TClass> NewWithID(int, QString);      // construct + CreateWithID()
//   TClass* NewInstance() const override;                        // a new record of the most
//                                                                // derived class, Create() run
// so that TNumberedList::AddItem(item, true) makes a record of the item's own class, runs
// its Create() and then its Assign(item). AddItem raises EAssignError when a class forgot
// the macro (the copy would otherwise silently lose the derived part).
//
//   class TMenu : public TNumberedObject {
//     VESMAR_NUMBERED_CLASS(TMenu)
//   public:
//     void Create() override { TNumberedObject::Create(); Price = 0; ... }
//     void Assign(const TNumberedObject* source) override {
//       if (auto* s = dynamic_cast<const TMenu*>(source)) { Price = s->Price; ... }
//       TNumberedObject::Assign(source);
//     }
//     Currency Price;
//   };
//
// Fields of a record are public members named as the table columns. The base fields that
// have virtual accessors (ID, Caption, Enabled, SortIndex, RelativeObject) are read and
// written through them: ID(), SetID(), GetCaption(), SetCaption(), GetEnabled(),
// SetEnabled(), SortIndex(), SetSortIndex(), RelativeObject(), SetRelativeObject(); the
// stored values are the protected FID, FCaption ... for overrides. The plain fields Tag,
// Data, SortToggled and OwnsRelativeObject are public members.
//
// Lists
// -----
// A TNumberedList either owns its records (it deletes a record when it is deleted from the
// list, on Clear and when the list is destroyed) or only refers to records owned elsewhere.
// Every insertion or removal runs Notify(item, action): first an owning list deletes the
// item when the action is lnDeleted, then Changed() (OnChange), then DoItemNotify()
// (OnNotify). A deletion notice therefore carries only the item's identity: the record may
// already be gone. Clear deletes from the last entry to the first, each with its notice.
// Destroying a list frees its owned records without notices (no handler runs while the
// list is half destroyed).
// TTypedNumberedList<T> gives a derived list typed accessors and range-for.
//
// Finding by number. A list of more than a few records keeps an index by ID, so FindByID
// and Add (which refuses a second record of an ID) do not walk the list. The index is
// built at the first lookup, kept up to date by appends and dropped by every other change
// of the list; a record that sits in an indexed list and changes its ID (SetID, Assign,
// Create) drops the indexes too, so a lookup never misses a record under its current ID.
// The answer is the one a walk gives: the record of that ID with the lowest index.

#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The factory members of a class made in two phases (construct, then the virtual Create):
// New() and NewInstance(). Usable in any hierarchy whose root declares
// "virtual TRoot* NewInstance() const" and "virtual void Create()".
#define VESMAR_CREATABLE_CLASS(TClass)            \
 public:                                          \
  static std::unique_ptr<TClass> New() {          \
    std::unique_ptr<TClass> object(new TClass()); \
    object->Create();                             \
    return object;                                \
  }                                               \
  TClass* NewInstance() const override {          \
    TClass* object = new TClass();                \
    try {                                         \
      object->Create();                           \
    } catch (...) {                               \
      delete object;                              \
      throw;                                      \
    }                                             \
    return object;                                \
  }                                               \
                                                  \
 private:

// VESMAR_CREATABLE_CLASS plus NewWithID() for numbered records.
#define VESMAR_NUMBERED_CLASS(TClass)                                        \
  VESMAR_CREATABLE_CLASS(TClass)                                             \
 public:                                                                     \
  static std::unique_ptr<TClass> NewWithID(int id, const QString& caption) { \
    std::unique_ptr<TClass> object(new TClass());                            \
    object->CreateWithID(id, caption);                                       \
    return object;                                                           \
  }                                                                          \
                                                                             \
 private:

class TNumberedObject : public TObject {
 public:
  static std::unique_ptr<TNumberedObject> New();
  static std::unique_ptr<TNumberedObject> NewWithID(int id, const QString& caption);
  // A new record of this object's most derived class with its Create() run; the caller owns it.
  virtual TNumberedObject* NewInstance() const;

  ~TNumberedObject() override;
  TNumberedObject(const TNumberedObject&) = delete;
  TNumberedObject& operator=(const TNumberedObject&) = delete;

  // Phase 2 of construction: the defaults of the record. Overrides call the inherited first.
  virtual void Create();
  // Create(), then SetID(id) and SetCaption(caption) through the virtual setters.
  virtual void CreateWithID(int id, const QString& caption);

  int ID() const { return FID; }
  virtual void SetID(int value);
  virtual QString GetCaption() const;
  virtual void SetCaption(const QString& value);
  virtual bool GetEnabled() const;
  virtual void SetEnabled(bool value);
  // Multi-line description; the base gives GetCaption().
  virtual QString GetDescription() const;
  TObject* RelativeObject() const { return FRelativeObject; }
  // Stores the reference only: a previous object is not freed, OwnsRelativeObject unchanged.
  virtual void SetRelativeObject(TObject* value);
  int SortIndex() const { return FSortIndex; }
  // Setting the value it already has only inverts SortToggled.
  virtual void SetSortIndex(int value);

  // Copies ID (directly), GetCaption(), GetEnabled(), the RelativeObject reference, Tag,
  // SortIndex and Data from the source. The copy never owns the related object. A nil
  // source changes nothing. Overrides copy their own fields, then call the inherited one.
  virtual void Assign(const TNumberedObject* source);
  // "ID=..\r\nCaption=..\r\nEnabled=True\r\nTag=..\r\nRelativeObject=<class or nil>".
  virtual QString GetDumpText() const;

  int Tag = 0;
  bool SortToggled = false;
  bool OwnsRelativeObject = false;  // when true the record deletes RelativeObject
  // A free word for the caller: a number or a pointer (pointer-sized on this platform).
  std::uintptr_t Data = 0;

 protected:
  TNumberedObject() = default;

  int FID = 0;
  TObject* FRelativeObject = nullptr;
  int FSortIndex = -1;
  QString FCaption;
  bool FEnabled = true;
  // Every change of FID goes through here: a record that has been in a list's index by ID
  // makes the indexes build again.
  void ChangeID(int value);

 private:
  friend class TNumberedList;
  bool FIndexed = false;  // has been in a list's index by ID (never reset)
};

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

class TNumberedList : public TObject {
 public:
  using TChangeEvent = std::function<void(TObject* sender)>;
  using TItemNotifyEvent =
      std::function<void(TObject* sender, TNumberedObject* item, TListNotification action)>;

  TNumberedList() = default;  // an owning list
  explicit TNumberedList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
  ~TNumberedList() override;
  TNumberedList(const TNumberedList&) = delete;
  TNumberedList& operator=(const TNumberedList&) = delete;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }

  // ---- the base list ----
  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.isEmpty(); }
  // Raises EListError for an index outside 0..Count-1.
  TNumberedObject* GetItem(int index) const;
  TNumberedObject* operator[](int index) const { return GetItem(index); }
  // Replaces an entry: the old one gets lnDeleted (an owning list frees it), the new lnAdded.
  void SetItem(int index, TNumberedObject* item);
  TNumberedObject* First() const { return GetItem(0); }
  TNumberedObject* Last() const { return GetItem(Count() - 1); }
  int IndexOf(const TNumberedObject* item) const;
  // Inserts the reference (an owning list takes it over); nil is accepted as in the base
  // list but gives no notice.
  void Insert(int index, TNumberedObject* item);
  // Removes the entry (lnDeleted: an owning list frees the record).
  void Delete(int index);
  // Removes the record from the list without freeing it (lnExtracted); nil when absent.
  TNumberedObject* Extract(TNumberedObject* item);
  // Delete of the record's entry; gives its former index or -1.
  int Remove(TNumberedObject* item);
  // Deletes every entry from the last to the first, each with its notice.
  void Clear();
  void Exchange(int a, int b);
  void Move(int from, int to);
  // Sorts with a comparison giving <0, 0, >0; not stable; no notices.
  void Sort(const std::function<int(const TNumberedObject*, const TNumberedObject*)>& compare);

  TNumberedObject* const* begin() const { return FItems.constData(); }
  TNumberedObject* const* end() const { return FItems.constData() + FItems.size(); }

  // ---- the numbered list ----
  // -1 without any change for nil or for an ID already present (the caller keeps a refused
  // record); else appends the reference, which an owning list then owns.
  int Add(TNumberedObject* item);
  // The same for a record the caller hands over to an owning list: taken over when added,
  // freed when refused. A list that does not own its records raises EArgumentError.
  int Add(std::unique_ptr<TNumberedObject> item);
  template <class T>
  int Add(std::unique_ptr<T> item) {
    return Add(std::unique_ptr<TNumberedObject>(std::move(item)));
  }
  TNumberedObject* FindByID(int id) const;
  int AddRefsFrom(const TNumberedList* other);
  void AssignRefs(const TNumberedList* other);
  int AddItemsFrom(const TNumberedList* other);
  void AssignItems(const TNumberedList* other);
  // Fills a pick list: captions with the records as objects, plus an optional extra entry
  // (no object) first or last.
  void FillStrings(TStringList* strings, const QString& extraCaption = QString(), bool extraFirst = true,
                   bool enabledOnly = false) const;
  int GetEnabledCount() const;
  TNumberedObject* GetEnabledItem(int n) const;
  QString GetIDCommaText() const;
  void RenumberSortIndex();

  // With asCopy a new record of the item's own class (Create, then Assign from the item) is
  // appended, else the item itself. No nil or duplicate check. Returns the appended record.
  virtual TNumberedObject* AddItem(TNumberedObject* item, bool asCopy);
  // Operations: 0 A and B, 1 A or B, 2 A less B, 3 B less A, other: a copy of A.
  virtual int CombineLists(const TNumberedList* listA, const TNumberedList* listB, int operation);
  virtual void SortByID(bool descending = false);
  virtual void SortBySortIndex(bool descending = false);
  virtual QString GetCaptionsText() const;

  TChangeEvent OnChange;
  TItemNotifyEvent OnNotify;

 protected:
  // (1) an owning list frees the item on lnDeleted, (2) Changed(), (3) DoItemNotify().
  virtual void Notify(TNumberedObject* item, TListNotification action);
  virtual void Changed();
  virtual void DoItemNotify(TNumberedObject* item, TListNotification action);
  // Appends without any check (the base list's Add).
  int AppendItem(TNumberedObject* item);

 private:
  void DropIndex() { FIndexBuilt = false; }
  void BuildIndex() const;

  QList<TNumberedObject*> FItems;
  bool FOwnsObjects = true;
  // The index by ID (first record of each ID), valid while FIndexBuilt and no indexed record
  // changed its ID since FIndexEpoch.
  mutable QHash<int, TNumberedObject*> FIndex;
  mutable uint64_t FIndexEpoch = 0;
  mutable bool FIndexBuilt = false;
};

// Typed accessors for a list of one record class T (T derives from TNumberedObject):
//   class TShopList : public TTypedNumberedList<TShop> { ... };
// The records must all be of class T (or derived); the accessors cast without checking.
template <class T, class TBase = TNumberedList>
class TTypedNumberedList : public TBase {
 public:
  using TBase::TBase;
  T* GetItem(int index) const { return static_cast<T*>(TBase::GetItem(index)); }
  T* operator[](int index) const { return GetItem(index); }
  T* FindByID(int id) const { return static_cast<T*>(TBase::FindByID(id)); }
  T* GetEnabledItem(int n) const { return static_cast<T*>(TBase::GetEnabledItem(n)); }
  T* First() const { return GetItem(0); }
  T* Last() const { return GetItem(this->Count() - 1); }

  class const_iterator {
   public:
    explicit const_iterator(TNumberedObject* const* p) : FP(p) {}
    T* operator*() const { return static_cast<T*>(*FP); }
    const_iterator& operator++() {
      ++FP;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return FP == o.FP; }
    bool operator!=(const const_iterator& o) const { return FP != o.FP; }

   private:
    TNumberedObject* const* FP;
  };
  const_iterator begin() const { return const_iterator(TBase::begin()); }
  const_iterator end() const { return const_iterator(TBase::end()); }
};
