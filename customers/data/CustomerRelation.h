#pragma once
// Links between customers (spouse, parent, child, sibling, friend ...): TCustomerRelation
// seen from its owner, its list, the thirteen relation kinds and the caption a link shows
// by kind and by the sexes and ages of the two customers. A link is stored with its
// reverse (owner and related customer swapped, the kind turned round), one row per
// direction; the customer data module stores them.

#include "core/model/CustomerClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <cstdint>
#include <memory>

class TCustomerRelation : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TCustomerRelation)
 public:
  static std::unique_ptr<TCustomerRelation> NewFor(TCustomer* owner, uint8_t relationType, TCustomer* related);

  void Create() override;
  // Related customer, owner, kind, automatic flag and memo, then the numbered fields.
  void Assign(const TNumberedObject* source) override;
  // The related customer named from the owner's side (see the kinds below); the typed
  // caption while the automatic caption is off; empty without owner or related customer.
  QString GetCaption() const override;
  // Switching the automatic caption off keeps the text shown: the computed caption
  // becomes the typed one.
  void SetAutoCaption(bool value);
  bool AutoCaption() const { return FAutoCaption; }
  // Owner and related customer swapped, the reverse kind, automatic caption, no memo.
  std::unique_ptr<TCustomerRelation> CreateReverse() const;

  TCustomer* Owner = nullptr;    // not owned
  TCustomer* Related = nullptr;  // not owned
  uint8_t RelationType = 0;
  QString Memo;

 private:
  bool FAutoCaption = true;
};

class TCustomerRelationList : public TTypedNumberedList<TCustomerRelation> {
 public:
  using TTypedNumberedList::TTypedNumberedList;
  bool ContainsRelated(const TCustomer* customer) const;
  void SortByRelatedID(bool descending);
};

// 0 "(未入力)" 1 "夫婦" 2 "親" 3 "子供" 4 "兄弟姉妹" 5 "祖父母" 6 "孫" 7 "その他家族" 8 "親戚"
// 9 "友人" 10 "知人" 11 "恋人" 12 "その他"; another kind leaves the text as it was.
void GetRelationTypeName(int kind, QString& name);
QString GetRelationTypeName(int kind);
// Clears the strings, adds the thirteen names with the kind as object; gives the count.
int GetRelationTypeList(TStringList* strings);
// 2 and 3 swap, 5 and 6 swap, the others map to themselves.
int GetReverseRelationType(int kind);
