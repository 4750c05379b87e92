#include "core/model/VesmarDiscounts.h"

#include "core/model/VesmarSlipClasses.h"

#include <cmath>

#include "platform/rtl/SysUtils.h"

TVesmarDiscountList* DiscountList = nullptr;

namespace {

struct DiscountsGlobalLists {
  DiscountsGlobalLists() { DiscountList = new TVesmarDiscountList(true); }
  ~DiscountsGlobalLists() {
    delete DiscountList;
    DiscountList = nullptr;
  }
};

DiscountsGlobalLists gDiscountsGlobalLists;

const QString kDiscountsHeader = QStringLiteral("[TVesmarDiscount]");

void DiscountsChooseAll(TVesmarCategoryList* target, const TVesmarCategoryList* source) {
  target->Clear();
  if (!source) return;
  for (TVesmarCategory* c : *source) target->AddItem(c, false);
}

int DiscountsEnabledCount(const TVesmarCategoryList* list) {
  int n = 0;
  if (list)
    for (const TVesmarCategory* c : *list) n += c->GetEnabled() ? 1 : 0;
  return n;
}

QString DiscountsPart(const QString& head, const TVesmarCategoryList* chosen, const TVesmarCategoryList* all) {
  QString text = head;
  if (DiscountsEnabledCount(chosen) == DiscountsEnabledCount(all)) return text + QStringLiteral("全て");
  for (const TVesmarCategory* c : *chosen) text += c->GetCaption() + u' ';
  return text;
}

QString DiscountsIDs(const TVesmarCategoryList* list) {
  QString text;
  for (const TVesmarCategory* c : *list) text += IntToStr(c->ID()) + u',';
  return text;
}

void DiscountsReadIDs(const QString& text, TVesmarCategoryList* target, const TVesmarCategoryList* source) {
  target->Clear();
  QString piece;
  auto take = [&] {
    if (piece.isEmpty()) return;
    int id = -1;
    if (!TryStrToInt(piece, id)) id = -1;
    if (source)
      if (TVesmarCategory* c = source->FindByID(id)) target->AddItem(c, false);
    piece.clear();
  };
  for (QChar ch : text) {
    if (ch == u',' || ch == u' ' || ch == u'\t')
      take();
    else
      piece += ch;
  }
  take();
}

int DiscountsInt(const TStringList& lines, const QString& name) {
  int n = 0;
  return TryStrToInt(Trim(lines.Values(name)), n) ? n : 0;
}

}  // namespace

void TVesmarDiscount::Create() {
  TNumberedObject::Create();
  FTechCategories = std::make_unique<TVesmarCategoryList>(false);
  FItemCategories = std::make_unique<TVesmarCategoryList>(false);
  ApplyTo = akTech | akItem;
  DiscountRate = 0;
  DiscountsChooseAll(FTechCategories.get(), TechCategoryList);
  DiscountsChooseAll(FItemCategories.get(), ItemCategoryList);
}

void TVesmarDiscount::Assign(const TNumberedObject* source) {
  if (const auto* s = dynamic_cast<const TVesmarDiscount*>(source); s && s != this) {
    ApplyTo = s->ApplyTo;
    DiscountRate = s->DiscountRate;
    ShopID = s->ShopID;
    DiscountsChooseAll(FTechCategories.get(), s->TechCategories());
    DiscountsChooseAll(FItemCategories.get(), s->ItemCategories());
  }
  TNumberedObject::Assign(source);
}

QString TVesmarDiscount::GetDescription() const {
  QString text;
  if (AppliesTo(akTech)) text += DiscountsPart(QStringLiteral("[技術]"), FTechCategories.get(), TechCategoryList);
  if (AppliesTo(akItem)) text += DiscountsPart(QStringLiteral("[商品]"), FItemCategories.get(), ItemCategoryList);
  return text;
}

bool TVesmarDiscount::SaveToStrings(TStringList* strings) const {
  strings->Clear();
  strings->Add(kDiscountsHeader);
  strings->Add(QStringLiteral("ApplyTech=") + (AppliesTo(akTech) ? u'1' : u'0'));
  strings->Add(QStringLiteral("ApplyItem=") + (AppliesTo(akItem) ? u'1' : u'0'));
  strings->Add(QStringLiteral("DiscountRate=") + IntToStr(DiscountRate));
  strings->Add(QStringLiteral("TechCategories=") + DiscountsIDs(FTechCategories.get()));
  strings->Add(QStringLiteral("ItemCategories=") + DiscountsIDs(FItemCategories.get()));
  return true;
}

bool TVesmarDiscount::LoadFromStrings(const TStringList* strings) {
  // The lines of the class's section: after its header up to the next line with "[".
  TStringList lines;
  bool in = false;
  for (int i = 0; strings && i < strings->Count(); ++i) {
    const QString& line = strings->Strings(i);
    if (!in) {
      in = Trim(line) == kDiscountsHeader;
      continue;
    }
    if (line.contains(u'[')) break;
    lines.Add(line);
  }
  ApplyTo = 0;
  if (DiscountsInt(lines, QStringLiteral("ApplyTech")) & 0xFF) ApplyTo |= akTech;
  if (DiscountsInt(lines, QStringLiteral("ApplyItem")) & 0xFF) ApplyTo |= akItem;
  DiscountRate = DiscountsInt(lines, QStringLiteral("DiscountRate"));
  DiscountsReadIDs(lines.Values(QStringLiteral("TechCategories")), FTechCategories.get(), TechCategoryList);
  DiscountsReadIDs(lines.Values(QStringLiteral("ItemCategories")), FItemCategories.get(), ItemCategoryList);
  return true;
}

bool TVesmarDiscount::HasTargets() const {
  if (ApplyTo == 0) return false;
  if (AppliesTo(akTech)) return FTechCategories->Count() > 0;
  return FItemCategories->Count() > 0;
}

Currency TVesmarDiscount::ApplyToSlip(TVesmarSlip* slip) const {
  Currency sum;
  if (!slip) return sum;
  for (int kind = 0; kind < 2; ++kind) {
    if (!(ApplyTo & (kind == 0 ? akTech : akItem))) continue;
    const TVesmarSlipItemList* lines = kind == 0 ? slip->Techs() : slip->Items();
    const TVesmarCategoryList* categories = kind == 0 ? FTechCategories.get() : FItemCategories.get();
    for (int i = 0; i < lines->Count(); ++i) {
      TVesmarSlipItem* line = lines->GetItem(i);
      if (!line->Category() || !categories->FindByID(line->Category()->ID())) continue;
      const Currency amount = line->GetAmount();
      // amount x rate / 100 in 1/10000 yen, halves to even.
      line->Off = Currency::FromRaw(static_cast<int64_t>(
          std::nearbyintl(static_cast<long double>(amount.Raw()) * DiscountRate / 100.0L)));
      sum += line->Off;
    }
  }
  return sum;
}
