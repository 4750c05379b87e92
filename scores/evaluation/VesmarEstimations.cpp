/*
 * Holds the data of staff evaluation: a document owns its categories, a category owns its items,
 * and an item points back to its category. The same class serves as template and as sheet;
 * CreateFromTemplate copies the template first and then sets what belongs to the sheet. The flat
 * list of all items only refers to items owned by the categories, so Create and Assign empty it
 * before touching them, and GetAllEstimations rebuilds it. Free helpers read value-list lines and
 * compute row heights and month keys.
 */
#include "scores/evaluation/VesmarEstimations.h"

#include "core/model/ShopClasses.h"

#include <QRegularExpression>

// ---- TEstimation ----------------------------------------------------------------------------

void TEstimation::Create() {
  TNumberedObject::Create();
  Value = 0;
  Category = nullptr;
}

void TEstimation::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TEstimation*>(source)) {
    Value = s->Value;
    // Still the source's category; adding the item to another category's list sets it anew through
    // OnNotify.
    Category = s->Category;
  }
  TNumberedObject::Assign(source);
}

// ---- TEstimationCategory ------------------------------------------------------------------

TEstimationCategory::~TEstimationCategory() { delete FItems; }

void TEstimationCategory::Create() {
  TNumberedObject::Create();
  // The list and its handler are made once; a repeated Create only empties it. Before the first
  // Create the list is null, so Assign can't be used yet.
  if (!FItems) {
    FItems = new TEstimationList(true);
    FItems->OnNotify = [this](TObject*, TNumberedObject* item, TListNotification action) {
      if (action != lnAdded) return;
      if (auto* e = dynamic_cast<TEstimation*>(item)) e->Category = this;
    };
  }
  FItems->Clear();
}

void TEstimationCategory::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TEstimationCategory*>(source); s && s != this) FItems->AssignItems(s->FItems);
  TNumberedObject::Assign(source);
}

void TEstimationCategory::AssignHeader(const TNumberedObject* source) { TNumberedObject::Assign(source); }

// ---- TEstimateDocument --------------------------------------------------------------------

TEstimateDocument::~TEstimateDocument() {
  // The referring list goes first, while the items it points to still exist.
  delete FAllEstimations;
  delete FCategories;
}

void TEstimateDocument::Create() {
  TNumberedObject::Create();
  if (!FCategories) FCategories = new TEstimationCategoryList(true);
  if (!FAllEstimations) FAllEstimations = new TEstimationList(false);
  FAllEstimations->Clear();
  FCategories->Clear();
  ValueList = DefaultEstimateValueList();
  Date = Now();
  Memo.clear();
  // 0 means no bound is set: LowestValue then gives 1 and HighestValue 32767.
  MinValue = MaxValue = 0;
  ValueType = evtList;
  Writer = Target = nullptr;
  Template = nullptr;
  Shop = CurrentShop;
}

void TEstimateDocument::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TEstimateDocument*>(source); s && s != this) {
    Writer = s->Writer;
    Target = s->Target;
    Date = s->Date;
    Memo = s->Memo;
    MaxValue = s->MaxValue;
    MinValue = s->MinValue;
    ValueType = s->ValueType;
    // Its pointers lead into the categories replaced on the next line. It stays empty until
    // GetAllEstimations is called.
    FAllEstimations->Clear();
    FCategories->AssignItems(s->FCategories);
    ValueList = s->ValueList;
    Template = s->Template;
    Shop = s->Shop;
  }
  TNumberedObject::Assign(source);
}

QString TEstimateDocument::GetDescription() const {
  return QString::number(FCategories->Count()) + QStringLiteral("つの分類に") +
         QString::number(GetEstimationCount()) + QStringLiteral("つの評価項目") + QStringLiteral("\r\n") + Memo;
}

int TEstimateDocument::GetEstimationCount() const {
  // Counted from the categories, because the flat list may be empty or out of date.
  int n = 0;
  for (TEstimationCategory* c : *FCategories) n += c->Items()->Count();
  return n;
}

TEstimation* TEstimateDocument::FindEstimation(int id) const {
  for (TEstimationCategory* c : *FCategories)
    if (TEstimation* e = c->Items()->FindByID(id)) return e;
  return nullptr;
}

TEstimationList* TEstimateDocument::GetAllEstimations() {
  // Rebuilt on each call, so items added or removed later don't show until the next one. The
  // document keeps ownership of the returned list.
  FAllEstimations->Clear();
  for (TEstimationCategory* c : *FCategories)
    for (TEstimation* e : *c->Items()) FAllEstimations->Insert(FAllEstimations->Count(), e);
  return FAllEstimations;
}

std::unique_ptr<TEstimateDocument> TEstimateDocument::CreateFromTemplate(TEstimateDocument* templ, TStaff* writer,
                                                                         TStaff* target) {
  auto sheet = New();
  sheet->Assign(templ);
  // Has to follow Assign, which has just copied the template's own writer, member, date, remark
  // and Template pointer. Shop, bounds and value list stay as copied.
  sheet->Writer = writer;
  sheet->Target = target;
  sheet->Date = Now();
  sheet->Memo.clear();
  sheet->Template = templ;
  return sheet;
}

// A minimum of 0, 1 or less gives 1, so 0 stays free for "not answered"; 40000 is cut to 32767.
int TEstimateDocument::LowestValue() const { return MinValue > 1 ? std::min(MinValue, EstimateValueLimit) : 1; }

int TEstimateDocument::HighestValue() const {
  return MaxValue > 0 ? std::min(MaxValue, EstimateValueLimit) : EstimateValueLimit;
}

// With MinValue 0 and MaxValue 10 the answers 1 to 10 pass, while 0 and 11 are refused.
bool TEstimateDocument::IsValueInRange(int value) const { return value >= LowestValue() && value <= HighestValue(); }

// ---- helpers --------------------------------------------------------------------------------

const QStringList& DefaultEstimateValueList() {
  static const QStringList list{QStringLiteral("非常に良い=5"), QStringLiteral("良い=4"), QStringLiteral("普通=3"),
                                QStringLiteral("やや悪い=2"), QStringLiteral("悪い=1")};
  return list;
}

QString ValueTypeToText(int valueType) {
  switch (valueType) {
    case evtList:
      return QStringLiteral("項目から選択");
    case evtNumber:
      return QStringLiteral("数字を直接入力");
    default:
      return QString();
  }
}

int EstimateLinePoints(const QString& line) {
  const int eq = line.indexOf(QLatin1Char('='));
  if (eq < 0) return 0;
  bool ok = false;
  // Everything after the first "=" must be a whole number: "良い=4" gives 4, "a=b=3" leaves "b=3"
  // and so gives 0.
  const int points = line.mid(eq + 1).trimmed().toInt(&ok);
  return ok ? points : 0;
}

QString EstimateLineLabel(const QString& line) {
  const int eq = line.indexOf(QLatin1Char('='));
  return eq < 0 ? line : line.left(eq);
}

int EstimateTextLines(const QString& text) {
  // CR LF stands first so that it counts as one break, not two. A closing break adds a line: "A"
  // with CR LF gives 2.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  return std::max<qsizetype>(1, text.split(breaks).size());
}

int EstimateRowHeight(int lines, int defaultHeight) {
  lines = std::max(1, lines);
  // Each line after the first adds 4 less than the default height: 3 lines at 20 give 60 - 8 = 52.
  return lines * defaultHeight - (lines - 1) * 4;
}

int EstimateMonthKey(TDateTime month) {
  if (month <= 0) return 0;
  // March 2024 gives 2024 * 100 + 3 = 202403, so keys sort by time.
  return YearOf(month) * 100 + MonthOf(month);
}
