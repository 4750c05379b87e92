/*
 * Names, copies, sorts and mirrors the links between two customers. A link only points at its two
 * customers, and its caption is worked out afresh on each call from the kind, the sexes and, for
 * siblings, the ages, until a typed caption takes over. The kind number ties the parts together:
 * it indexes the name table, selects the caption and is turned round when a reverse link is made.
 */
#include "customers/data/CustomerRelation.h"

#include "core/model/TaxRules.h"

namespace {

// The position is the kind number, so the order has to agree with the cases of GetCaption and
// GetReverseRelationType.
const char* const kCustomerRelationTypeNames[] = {
    "(未入力)", "夫婦", "親", "子供", "兄弟姉妹", "祖父母", "孫", "その他家族", "親戚", "友人", "知人", "恋人", "その他",
};
constexpr int kCustomerRelationTypeCount = 13;

// Female (1) gives the first text, anything else the second.
QString CustomerRelationBySex(const TCustomer* c, const char* female, const char* male) {
  return QString::fromUtf8(c->Sexuality == 1 ? female : male);
}

}  // namespace

std::unique_ptr<TCustomerRelation> TCustomerRelation::NewFor(TCustomer* owner, uint8_t relationType,
                                                             TCustomer* related) {
  auto r = New();
  r->Owner = owner;
  r->RelationType = relationType;
  r->Related = related;
  return r;
}

void TCustomerRelation::Create() {
  TNumberedObject::Create();
  Owner = nullptr;
  Related = nullptr;
  RelationType = 0;
  FAutoCaption = true;
  Memo.clear();
}

void TCustomerRelation::Assign(const TNumberedObject* source) {
  // A source of another class hands over only its numbered fields; assigning a link to itself
  // skips this copy.
  if (auto* s = dynamic_cast<const TCustomerRelation*>(source); s && s != this) {
    Related = s->Related;
    Owner = s->Owner;
    RelationType = s->RelationType;
    FAutoCaption = s->FAutoCaption;
    Memo = s->Memo;
  }
  TNumberedObject::Assign(source);
}

QString TCustomerRelation::GetCaption() const {
  if (!Owner || !Related) return QString();
  if (!FAutoCaption) return TNumberedObject::GetCaption();
  switch (RelationType) {
    case 1:
      // The one kind that reads the owner's sex: a female owner (1) has a husband as related
      // customer.
      return QString::fromUtf8(Owner->Sexuality == 1 ? "夫" : "妻");
    case 2:
      return CustomerRelationBySex(Related, "母親", "父親");
    case 3:
      return CustomerRelationBySex(Related, "娘", "息子");
    case 4: {
      const int ownerAge = Owner->GetAge();
      const int relatedAge = Related->GetAge();
      // A negative age counts as unknown, and one unknown age is enough for the undecided text.
      // With equal ages, such as 30 and 30, the related customer is named as the younger one.
      if (ownerAge < 0 || relatedAge < 0) return CustomerRelationBySex(Related, "姉/妹", "兄/弟");
      if (relatedAge > ownerAge) return CustomerRelationBySex(Related, "姉", "兄");
      return CustomerRelationBySex(Related, "妹", "弟");
    }
    case 5:
      return CustomerRelationBySex(Related, "祖母", "祖父");
    case 6:
      return QStringLiteral("孫");
    case 7:
      return QStringLiteral("家族");
    case 8:
      return QStringLiteral("親戚");
    case 9:
      return QStringLiteral("友人");
    case 10:
      return QStringLiteral("知人");
    case 11:
      return CustomerRelationBySex(Related, "彼女", "彼氏");
    case 12:
      return QStringLiteral("その他");
    default:
      return QString();
  }
}

void TCustomerRelation::SetAutoCaption(bool value) {
  // Must come before the flag changes, because GetCaption computes the text only while
  // FAutoCaption is still true.
  if (FAutoCaption && !value) SetCaption(GetCaption());
  FAutoCaption = value;
}

std::unique_ptr<TCustomerRelation> TCustomerRelation::CreateReverse() const {
  // If B is the parent (2) of A, the result is owned by B and names A as child (3).
  return NewFor(Related, static_cast<uint8_t>(GetReverseRelationType(RelationType)), Owner);
}

bool TCustomerRelationList::ContainsRelated(const TCustomer* customer) const {
  if (!customer) return false;
  for (TCustomerRelation* r : *this)
    if (r->Related && r->Related->IsSameCustomer(customer)) return true;
  return false;
}

void TCustomerRelationList::SortByRelatedID(bool descending) {
  Sort([descending](const TNumberedObject* a, const TNumberedObject* b) {
    const auto* ra = static_cast<const TCustomerRelation*>(a);
    const auto* rb = static_cast<const TCustomerRelation*>(b);
    // A link without a related customer sorts as number 0. Only the number is compared, not the
    // shop.
    const int ia = ra->Related ? ra->Related->ID() : 0;
    const int ib = rb->Related ? rb->Related->ID() : 0;
    const int d = ia < ib ? -1 : (ia > ib ? 1 : 0);
    return descending ? -d : d;
  });
}

void GetRelationTypeName(int kind, QString& name) {
  if (kind >= 0 && kind < kCustomerRelationTypeCount) name = QString::fromUtf8(kCustomerRelationTypeNames[kind]);
}

QString GetRelationTypeName(int kind) {
  QString name;
  GetRelationTypeName(kind, name);
  return name;
}

int GetRelationTypeList(TStringList* strings) {
  strings->Clear();
  for (int k = 0; k < kCustomerRelationTypeCount; ++k)
    strings->AddObject(QString::fromUtf8(kCustomerRelationTypeNames[k]), ListNumberObject(k));
  return strings->Count();
}

int GetReverseRelationType(int kind) {
  switch (kind) {
    case 2:
      return 3;
    case 3:
      return 2;
    case 5:
      return 6;
    case 6:
      return 5;
    default:
      return kind;
  }
}
