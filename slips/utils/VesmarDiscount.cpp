/*
 * Turns a percentage rule into discounts on slip lines, and moves that rule to and from its text
 * form. A rule is a bit mask of line kinds, a rate and two category lists that point at entries of
 * the global lists. Saving writes only the category IDs and loading looks them up again, so the
 * global lists must be filled before a rule is loaded. ApplyToSlip then matches slip lines to the
 * chosen categories by ID.
 */
#include "slips/utils/VesmarDiscount.h"

#include "core/model/TaxRules.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/TextLiterals.h"

#include <QRegularExpression>

#include <cmath>

namespace {

TVesmarDiscountList DiscountGlobalList;

QString DiscountClassHeader() { return F("[TVesmarDiscount]"); }

// A missing, blank or non-integer value gives the fallback.
int DiscountIntValue(const TStringList& lines, const QString& name, int fallback) {
  bool ok = false;
  const int value = lines.Values(name).trimmed().toInt(&ok);
  return ok ? value : fallback;
}

QString DiscountIDs(const TVesmarCategoryList* list) {
  QString text;
  for (int i = 0; i < list->Count(); ++i) text += QString::number(list->GetItem(i)->ID()) + u',';
  return text;
}

// Only IDs that the master list has are kept; the rest are dropped without notice, so the next
// save no longer writes them. Commas and white space both separate and empty pieces are skipped,
// so "3,5,12," gives three lookups.
void DiscountReadIDs(const QString& text, TVesmarCategoryList* target, const TVesmarCategoryList* master) {
  target->Clear();
  static const QRegularExpression separators(F("[,\\s]+"));
  for (const QString& piece : text.split(separators, Qt::SkipEmptyParts)) {
    bool ok = false;
    const int id = piece.toInt(&ok);
    TVesmarCategory* category = master ? master->FindByID(ok ? id : -1) : nullptr;
    if (category) target->AddItem(category, false);
  }
}

int DiscountEnabledCount(const TVesmarCategoryList* list) { return list ? list->GetEnabledCount() : 0; }

// The shortcut compares enabled counts, not members: with 4 enabled in the master and 4 enabled
// among the chosen it writes 全て, with 3 it lists captions. That listing takes in disabled entries
// too.
QString DiscountPart(const QString& head, const TVesmarCategoryList* chosen, const TVesmarCategoryList* master) {
  QString text = head;
  if (DiscountEnabledCount(chosen) == DiscountEnabledCount(master)) return text + U("全て");
  for (int i = 0; i < chosen->Count(); ++i) text += chosen->GetItem(i)->GetCaption() + u' ';
  return text;
}

}  // namespace

TVesmarDiscountList* const DiscountList = &DiscountGlobalList;

// Both lists are made here and used unchecked elsewhere, so Create must run before a rule is
// copied, saved, loaded or applied.
void TVesmarDiscount::Create() {
  FTechCategories = std::make_unique<TVesmarCategoryList>(false);
  FItemCategories = std::make_unique<TVesmarCategoryList>(false);
  TNumberedObject::Create();
  ApplyTo = ApplyTech | ApplyItem;
  DiscountRate = 0;
  if (TechCategoryList) FTechCategories->AssignRefs(TechCategoryList);
  if (ItemCategoryList) FItemCategories->AssignRefs(ItemCategoryList);
}

void TVesmarDiscount::Assign(const TNumberedObject* source) {
  if (auto* other = dynamic_cast<const TVesmarDiscount*>(source)) {
    ApplyTo = other->ApplyTo;
    DiscountRate = other->DiscountRate;
    FTechCategories->AssignRefs(other->TechCategories());
    FItemCategories->AssignRefs(other->ItemCategories());
  }
  TNumberedObject::Assign(source);
}

QString TVesmarDiscount::GetDescription() const {
  QString text;
  if (ApplyTo & ApplyTech) text += DiscountPart(U("[技術]"), FTechCategories.get(), TechCategoryList);
  if (ApplyTo & ApplyItem) text += DiscountPart(U("[商品]"), FItemCategories.get(), ItemCategoryList);
  return text;
}

bool TVesmarDiscount::SaveToStrings(TStringList* strings) const {
  strings->Clear();
  strings->Add(DiscountClassHeader());
  strings->Add(F("ApplyTech=") + ((ApplyTo & ApplyTech) ? u'1' : u'0'));
  strings->Add(F("ApplyItem=") + ((ApplyTo & ApplyItem) ? u'1' : u'0'));
  strings->Add(F("DiscountRate=") + QString::number(DiscountRate));
  strings->Add(F("TechCategories=") + DiscountIDs(FTechCategories.get()));
  strings->Add(F("ItemCategories=") + DiscountIDs(FItemCategories.get()));
  return true;
}

bool TVesmarDiscount::LoadFromStrings(const TStringList* strings) {
  TStringList lines;
  ReadSectionLines(strings, DiscountClassHeader(), &lines);
  ApplyTo = 0;
  // Only the low byte decides: 1 and -1 switch the kind on, 256 leaves it off.
  if ((DiscountIntValue(lines, F("ApplyTech"), 0) & 0xFF) != 0) ApplyTo |= ApplyTech;
  if ((DiscountIntValue(lines, F("ApplyItem"), 0) & 0xFF) != 0) ApplyTo |= ApplyItem;
  DiscountRate = DiscountIntValue(lines, F("DiscountRate"), 0);
  DiscountReadIDs(lines.Values(F("TechCategories")), FTechCategories.get(), TechCategoryList);
  DiscountReadIDs(lines.Values(F("ItemCategories")), FItemCategories.get(), ItemCategoryList);
  return true;
}

bool TVesmarDiscount::HasTargets() const {
  if (ApplyTo == 0) return false;
  if (ApplyTo & ApplyTech) return FTechCategories->Count() > 0;
  return FItemCategories->Count() > 0;
}

// Lines passed over, whether for their kind, a missing category or one not chosen, keep the Off
// they had and add nothing to the sum.
Currency TVesmarDiscount::ApplyToSlip(TVesmarSlip* slip) const {
  Currency sum;
  if (!slip) return sum;
  for (int kind = 0; kind < 2; ++kind) {
    if (!(ApplyTo & (kind == 0 ? ApplyTech : ApplyItem))) continue;
    const TVesmarSlipItemList* lines = kind == 0 ? slip->Techs() : slip->Items();
    const TVesmarCategoryList* categories = kind == 0 ? FTechCategories.get() : FItemCategories.get();
    for (int i = 0; i < lines->Count(); ++i) {
      TVesmarSlipItem* line = lines->GetItem(i);
      if (!line->Category() || !categories->FindByID(line->Category()->ID())) continue;
      // Rate 15 on 1,250 yen: raw 12500000 x 15 / 100 = 1875000, or 187.5 yen, so a discount can
      // hold a fraction of a yen. Multiplying in long double keeps the product from overflowing
      // int64_t.
      const Currency amount = line->GetAmount();
      // amount x rate / 100 in 1/10000 yen, halves to even.
      line->Off = Currency::FromRaw(static_cast<int64_t>(
          std::nearbyintl(static_cast<long double>(amount.Raw()) * DiscountRate / 100.0L)));
      sum += line->Off;
    }
  }
  return sum;
}
