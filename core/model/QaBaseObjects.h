#pragma once
// Keyed note objects: TQaBaseObject (a key text), TQaInformation (caption, text, dates and
// sub-items), TQaToDoItem (to-do state) and TCustomerNextMemo, the memo that reception shows
// at a customer's next visit. Memos that the system adds carry a fixed key made by the
// Make...MemoKey routines, so each is added once and found again.
//
// The classes are made in two phases like the numbered records (see NumberedObjects.h):
// construct, then the virtual Create(); each class has VESMAR_CREATABLE_CLASS, so a list
// copies an item through its own class.
//
// TQaBaseObjectList differs from TNumberedList in its notices: OnDelete runs before an
// owning list frees the item (the handler still sees the live item); OnAdd and OnExtract
// run after the change.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TQaBaseObject : public TObject {
 public:
  static std::unique_ptr<TQaBaseObject> New();
  virtual TQaBaseObject* NewInstance() const;
  ~TQaBaseObject() override = default;
  TQaBaseObject(const TQaBaseObject&) = delete;
  TQaBaseObject& operator=(const TQaBaseObject&) = delete;

  virtual void Create();
  // From another TQaBaseObject: SpecialKey. Any other source (nil included) raises EAssignError.
  virtual void Assign(const TObject* source);

  QString SpecialKey;

 protected:
  TQaBaseObject() = default;
  [[noreturn]] void AssignError(const TObject* source) const;
};

class TQaBaseObjectList : public TObject {
 public:
  using TItemEvent = std::function<void(TObject* sender, TQaBaseObject* item)>;

  TQaBaseObjectList() = default;  // owning
  explicit TQaBaseObjectList(bool ownsObjects) : FOwnsObjects(ownsObjects) {}
  ~TQaBaseObjectList() override;  // frees owned items without events
  TQaBaseObjectList(const TQaBaseObjectList&) = delete;
  TQaBaseObjectList& operator=(const TQaBaseObjectList&) = delete;

  bool OwnsObjects() const { return FOwnsObjects; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TQaBaseObject* GetItem(int index) const;  // EListError outside 0..Count-1
  int IndexOf(const TQaBaseObject* item) const;
  int Add(TQaBaseObject* item);
  void Insert(int index, TQaBaseObject* item);
  void Delete(int index);
  TQaBaseObject* Extract(TQaBaseObject* item);
  int Remove(TQaBaseObject* item);
  void Clear();  // deletes from the last entry to the first

  // The first item whose SpecialKey equals the key (case-sensitive); nil when none.
  TQaBaseObject* FindByKey(const QString& key) const;
  // Clears, then copies of the other list's items through their own class (owning list) or
  // the items themselves.
  void AssignItems(const TQaBaseObjectList* other);

  TQaBaseObject* const* begin() const { return FItems.constData(); }
  TQaBaseObject* const* end() const { return FItems.constData() + FItems.size(); }

  TItemEvent OnAdd;
  TItemEvent OnDelete;
  TItemEvent OnExtract;

 protected:
  virtual void Notify(TQaBaseObject* item, TListNotification action);
  virtual void DoAdded(TQaBaseObject* item);
  virtual void DoDeleted(TQaBaseObject* item);
  virtual void DoExtracted(TQaBaseObject* item);

 private:
  QList<TQaBaseObject*> FItems;
  bool FOwnsObjects = true;
};

class TQaInformation : public TQaBaseObject {
  VESMAR_CREATABLE_CLASS(TQaInformation)
 public:
  ~TQaInformation() override;
  // Dates now, owning Items.
  void Create() override;
  // Both texts and both dates, Items replaced by copies of the source's, then SpecialKey.
  void Assign(const TObject* source) override;
  virtual void SetCaption(const QString& value) { Caption = value; }

  TQaBaseObjectList* Items() const { return FItems.get(); }

  QString Caption;
  QString Text;
  TDateTime RegisterDate = 0;
  TDateTime UpdateDate = 0;
  TObject* Reference = nullptr;  // a further reference for the caller; not owned, not copied

 private:
  std::unique_ptr<TQaBaseObjectList> FItems;
};

class TQaToDoItem : public TQaInformation {
  VESMAR_CREATABLE_CLASS(TQaToDoItem)
 public:
  void Create() override;
  // The flags (the third from the source's GetSummedValue), the date, the group state,
  // the last flag and both numbers; then the note fields.
  void Assign(const TObject* source) override;
  // For a group: the sum of the sub-items' summed values in one byte (wraps at 256);
  // otherwise Flag3.
  uint8_t GetSummedValue() const;
  bool Group() const { return FGroup; }
  // Sets the group flag and its twin together.
  void SetGroup(bool value);

  uint8_t Flag1 = 0;
  uint8_t Flag2 = 0;
  uint8_t Flag3 = 0;
  uint8_t Flag4 = 0;
  uint8_t Flag5 = 0;
  TDateTime ToDoDate = 0;
  uint8_t Flag6 = 0;
  int Number1 = 0;
  int Number2 = 0;

 private:
  bool FGroup = false;
  uint8_t FGroupTwin = 0;
};

class TCustomerNextMemo : public TQaToDoItem {
  VESMAR_CREATABLE_CLASS(TCustomerNextMemo)
 public:
  void Create() override;
  void Assign(const TObject* source) override;

  // 0 nothing (stays shown), 1 hidden after it was shown, 2 moved to the special remarks and hidden.
  uint8_t MethodOnNextTime = 1;
  bool Visible = true;
  int No = -1;          // number within the customer; -1 not yet stored
  int ImageIndex = -1;  // icon in the memo image list; -1 none
};

class TCustomerNextMemoList : public TQaBaseObjectList {
 public:
  using TQaBaseObjectList::TQaBaseObjectList;
  TCustomerNextMemo* GetItem(int index) const {
    return static_cast<TCustomerNextMemo*>(TQaBaseObjectList::GetItem(index));
  }
  int GetVisibleCount() const;
};

// 0 "何もしない(ずっと表示)", 1 "非表示にする", 2 "特記事項に移して非表示にする"; else empty.
QString GetNextMemoMethodName(int method);

QString MakeIntroMemoKey(int shopId, int customerId);                             // "INTRO_1-25"
QString MakeBirthdayMemoKey(int number);                                          // "BIRTH_2024"
QString MakeComingOfAgeMemoKey();                                                 // "COMINGOFAGECEREMONY"
QString MakeMailInputMemoKey(uint8_t value);                                      // "MAILINPUT_3"
QString MakeDeadMailMemoKey(int shopId, int customerId, int mailNo, int fourth);  // "DEADMAIL_1-25-3-0"
QString MakeNoAddressMemoKey();                                                   // "NOADDRESS"
QString MakeNoTelMemoKey();                                                       // "NOTEL"
// True when the key contains "COMINGOFAGECEREMONY" or "BIRTH".
bool IsBirthdayMemoKey(const QString& key);
