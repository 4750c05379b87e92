#pragma once
// Named score values: free lists of named numbers where the fixed score catalogue is too
// rigid (a staff member's month for the salary formulas, national and area averages, the
// own-shop figures of the partner organisation's reports, the shop reports' result sheets).
// A TQaScoreItem is one number with an ID text, a caption (its name), a format and a kind;
// a TQaScore is one named set of them; a TQaScoreList holds several sets.
//
// Lookups by name never fail: a missing name gives the caller's default or is added on
// request. Names are compared as score captions are (SameScoreCaption: CP932 bytes, ASCII
// letters without case).
//
// Ownership: a TQaScoreItemList frees its items only when it owns them. CopyFrom makes the
// target take over the source's ownership: an owning source gives independent copies, a
// referring source gives a referring target that shares the same items, so no item is ever
// freed twice.

#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

enum TQaScoreKind : uint8_t { qskNumber = 0, qskMoney = 1, qskOneDecimal = 2 };

class TQaScoreItem : public TObject {
 public:
  TQaScoreItem() = default;
  // ID empty, Format empty, Visible true, Kind 0.
  static std::unique_ptr<TQaScoreItem> CreateValue(const QString& caption, long double value);
  static std::unique_ptr<TQaScoreItem> CreateWithID(const QString& id, const QString& caption, long double value);
  static std::unique_ptr<TQaScoreItem> CreateWithFormat(const QString& id, const QString& caption,
                                                        const QString& format, long double value);
  // The value 0 and the kind.
  static std::unique_ptr<TQaScoreItem> CreateOfKind(const QString& caption, uint8_t kind);

  // Format, or by kind: 0 ",0.#", 1 ",0", 2 "0.0", other kinds an empty text.
  QString GetFormat() const;
  // The value in the given pattern, or in the item's own Format field when the pattern is
  // empty (not GetFormat): an item without a format then shows the general number form.
  QString FormatValue(const QString& format) const;
  bool IsMoney() const { return Kind == qskMoney; }
  // From another item: ID, Caption, Value, Visible, Kind and, as Format, its GetFormat.
  // Any other source raises EAssignError.
  virtual void Assign(const TObject* source);

  QString ID;
  QString Caption;
  long double Value = 0;
  QString Format;
  bool Visible = true;
  uint8_t Kind = qskNumber;
};

// A list of objects that frees them only when it owns them.
template <class T>
class TQaObjectList : public TObject {
 public:
  explicit TQaObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
  ~TQaObjectList() override { Clear(); }
  TQaObjectList(const TQaObjectList&) = delete;
  TQaObjectList& operator=(const TQaObjectList&) = delete;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool value) { FOwnsObjects = value; }
  int Count() const { return static_cast<int>(FItems.size()); }
  // EListError outside 0..Count-1.
  T* GetItem(int index) const {
    if (index < 0 || index >= Count()) RaiseListIndexError(index);
    return FItems[index];
  }
  // Appends the object (an owning list takes it over).
  int Add(T* item) {
    FItems.append(item);
    return Count() - 1;
  }
  void Delete(int index) {
    T* item = GetItem(index);
    FItems.removeAt(index);
    if (FOwnsObjects) delete item;
  }
  // Empties the list, freeing the objects only when it owns them.
  void Clear() {
    while (!FItems.isEmpty()) Delete(Count() - 1);
  }

  T* const* begin() const { return FItems.constData(); }
  T* const* end() const { return FItems.constData() + FItems.size(); }

 protected:
  QList<T*> FItems;
  bool FOwnsObjects = true;
};

class TQaScoreItemList : public TQaObjectList<TQaScoreItem> {
 public:
  using TQaObjectList::TQaObjectList;

  // The first item whose caption is the name; nil when none.
  TQaScoreItem* FindByName(const QString& name) const;
  // The item's value; when missing the default, appended first as a new item when asked.
  long double GetValue(const QString& name, bool addIfMissing, long double defaultValue);
  // Sets the item's value (true); when missing appends a new item when asked (true), else false.
  bool SetValue(const QString& name, bool addIfMissing, long double value);
  // The item's FormatValue with an empty pattern; empty when missing.
  QString GetText(const QString& name) const;
  // Clears this list, takes the source's ownership flag, then copies (owning source) or
  // shares (referring source) the source's items in order.
  void CopyFrom(const TQaScoreItemList* source);
};

class TQaScore : public TObject {
 public:
  TQaScore();
  ~TQaScore() override;
  TQaScore(const TQaScore&) = delete;
  TQaScore& operator=(const TQaScore&) = delete;
  // From another set: ID, Caption, Memo and Items.CopyFrom; any other source raises EAssignError.
  virtual void Assign(const TObject* source);

  TQaScoreItemList* Items() const { return FItems.get(); }

  QString ID;
  QString Caption;
  QString Memo;

 private:
  std::unique_ptr<TQaScoreItemList> FItems;
};

class TQaScoreList : public TQaObjectList<TQaScore> {
 public:
  using TQaObjectList::TQaObjectList;
  // The first set whose ID is the text, compared as names are; nil when none.
  TQaScore* FindByID(const QString& id) const;
};
