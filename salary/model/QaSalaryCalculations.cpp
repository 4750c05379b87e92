#include "salary/model/QaSalaryCalculations.h"

#include "salary/model/MathsParser.h"

#include "platform/rtl/Formats.h"
#include "platform/rtl/WidthMap.h"

#include <vector>

QString GetSymbolKindName(int kind) {
  switch (kind) {
    case csNumber: return QStringLiteral("数値");
    case csOperator: return QStringLiteral("演算子");
    case csVariable: return QStringLiteral("変数");
    case csResult: return QStringLiteral("計算結果");
    case csFunction: return QStringLiteral("関数");
    default: return QString();
  }
}

const TStringList& OperatorDisplayMap() {
  static const TStringList map(QStringList{QStringLiteral("/=÷"), QStringLiteral("*=×"), QStringLiteral("-=－"),
                                           QStringLiteral("+=＋"), QStringLiteral("(=（"), QStringLiteral(")=）")});
  return map;
}

TStringList& SalaryVariableNames() {
  static TStringList names;
  return names;
}

// ---- symbols ----------------------------------------------------------------------------

std::unique_ptr<TQaCalcSymbol> TQaCalcSymbol::CreateFromText(const QString& text) {
  uint8_t kind = csVariable;
  if (OperatorDisplayMap().IndexOfName(text) >= 0 && !text.isEmpty())
    kind = csOperator;
  else if (StrToIntDef(text, 2147483647) != 2147483647)
    kind = csNumber;
  return Create(text, kind);
}

std::unique_ptr<TQaCalcSymbol> TQaCalcSymbol::Create(const QString& text, uint8_t kind) {
  auto symbol = std::make_unique<TQaCalcSymbol>();
  symbol->Clear();
  symbol->SetText(text);
  symbol->Kind = kind;
  return symbol;
}

void TQaCalcSymbol::Clear() {
  Kind = csNumber;
  FText.clear();
  Value = 0;
  AuxValue = 0;
}

void TQaCalcSymbol::SetText(const QString& text) {
  FText = text;
  if (Kind == csNumber) Value = StrToFloatDef(text, 0);
}

void TQaCalcSymbol::Assign(const TQaCalcSymbol* source) {
  if (!source) RaiseAssignError(source, this);
  Value = source->Value;
  Kind = source->Kind;
  FText = source->FText;
  AuxValue = source->AuxValue;
}

QString TQaCalcSymbol::GetDisplayText() const {
  const TStringList& map = OperatorDisplayMap();
  if (!FText.isEmpty() && map.IndexOfName(FText) >= 0) {
    const QString shown = map.Values(FText);
    if (!shown.isEmpty()) return shown;
  }
  return ToFullWidth(FText);
}

TQaCalcSymbol* TQaCalcSymbolList::GetItem(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index];
}

int TQaCalcSymbolList::Add(TQaCalcSymbol* symbol) {
  FItems.append(symbol);
  return Count() - 1;
}

void TQaCalcSymbolList::Insert(int index, TQaCalcSymbol* symbol) {
  if (index < 0 || index > Count()) RaiseListIndexError(index);
  FItems.insert(index, symbol);
}

void TQaCalcSymbolList::Exchange(int a, int b) {
  GetItem(a), GetItem(b);
  FItems.swapItemsAt(a, b);
}

void TQaCalcSymbolList::Delete(int index) {
  TQaCalcSymbol* symbol = GetItem(index);
  FItems.removeAt(index);
  if (FOwnsObjects) delete symbol;
}

void TQaCalcSymbolList::Clear() {
  while (!FItems.isEmpty()) Delete(Count() - 1);
}

void TQaCalcSymbolList::Assign(const TQaCalcSymbolList* source) {
  if (source == this) return;
  Clear();
  if (!source) return;
  for (TQaCalcSymbol* s : source->FItems) {
    if (FOwnsObjects) {
      auto copy = std::make_unique<TQaCalcSymbol>();
      copy->Assign(s);
      Add(std::move(copy));
    } else {
      Add(s);
    }
  }
}

// ---- expressions ------------------------------------------------------------------------

TQaExpression::TQaExpression() : FSymbols(std::make_unique<TQaCalcSymbolList>()) {}
TQaExpression::~TQaExpression() = default;

QString TQaExpression::GetDisplayText() const {
  QString text;
  for (int i = 0; i < FSymbols->Count(); ++i) text += FSymbols->GetItem(i)->GetDisplayText();
  return text;
}

QString TQaExpression::GetCalcString() const {
  QString text;
  for (int i = 0; i < FSymbols->Count(); ++i) text += FSymbols->GetItem(i)->Text();
  return text.isEmpty() ? QStringLiteral("0") : text;
}

void TQaExpression::Assign(const TQaExpression* source) {
  if (!source) RaiseAssignError(source, this);
  FSymbols->Assign(source->Symbols());
}

// ---- range nodes ------------------------------------------------------------------------

TQaRangeNode::TQaRangeNode() : FExpression(std::make_unique<TQaExpression>()) {}
TQaRangeNode::~TQaRangeNode() = default;

void TQaRangeNode::SetMin(double value) {
  FMin = value;
  if (FMinOption == boOpen) FMinOption = boInclusive;
}

void TQaRangeNode::SetMax(double value) {
  FMax = value;
  if (FMaxOption == boOpen) FMaxOption = boStrict;
}

void TQaRangeNode::SetMinOption(uint8_t option) {
  FMinOption = option;
  if (option == boOpen) FMin = 0;
}

void TQaRangeNode::SetMaxOption(uint8_t option) {
  FMaxOption = option;
  if (option == boOpen) FMax = 0;
}

bool TQaRangeNode::Contains(double x) const {
  bool lower = true, upper = true;
  if (FMinOption == boStrict) lower = FMin < x;
  else if (FMinOption == boInclusive) lower = FMin <= x;
  if (FMaxOption == boStrict) upper = x < FMax;
  else if (FMaxOption == boInclusive) upper = x <= FMax;
  return lower && upper;
}

QString TQaRangeNode::GetAsString() const {
  QString a, b;
  if (FMinOption == boStrict) a = QStringLiteral(">") + FloatToStr(FMin);
  else if (FMinOption == boInclusive) a = QStringLiteral(">=") + FloatToStr(FMin);
  if (FMaxOption == boStrict) b = QStringLiteral("<") + FloatToStr(FMax);
  else if (FMaxOption == boInclusive) b = QStringLiteral("<=") + FloatToStr(FMax);
  if (!a.isEmpty() && !b.isEmpty()) return a + QStringLiteral(",") + b;
  return a.isEmpty() ? b : a;
}

QString TQaRangeNode::GetCaption() const {
  QString a, b;
  if (FMinOption == boStrict) a = FloatToStr(FMin) + QStringLiteral(" <");
  else if (FMinOption == boInclusive) a = FloatToStr(FMin) + QStringLiteral(" <=");
  if (FMaxOption == boStrict) b = QStringLiteral("< ") + FloatToStr(FMax);
  else if (FMaxOption == boInclusive) b = QStringLiteral("<= ") + FloatToStr(FMax);
  if (!a.isEmpty() && !b.isEmpty()) return a + QStringLiteral(" x ") + b;
  if (!a.isEmpty()) return a + QStringLiteral(" x ");
  if (!b.isEmpty()) return QStringLiteral(" x ") + b;
  return QString();
}

void TQaRangeNode::Assign(const TQaRangeNode* source) {
  if (!source) RaiseAssignError(source, this);
  if (source == this) return;
  FMin = source->FMin;
  FMax = source->FMax;
  FMinOption = source->FMinOption;
  FMaxOption = source->FMaxOption;
  FExpression->Assign(source->Expression());
}

// ---- range node lists -------------------------------------------------------------------

TQaRangeNode* TQaRangeNodeList::GetItem(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index];
}

int TQaRangeNodeList::Add(TQaRangeNode* node) {
  FItems.append(node);
  if (AutoSort) Sort();
  return IndexOf(node);
}

void TQaRangeNodeList::Delete(int index) {
  TQaRangeNode* node = GetItem(index);
  FItems.removeAt(index);
  delete node;
  if (AutoSort) Sort();
}

void TQaRangeNodeList::Clear() {
  qDeleteAll(FItems);
  FItems.clear();
}

namespace {

// The lower bounds' difference rounded half to even: bounds within 0.5 count as equal. The
// sign is taken of the 64-bit rounding, so bounds further apart than the 32-bit range still
// sort by their value.
int QaRangeCompare(const TQaRangeNode* a, const TQaRangeNode* b) {
  const int64_t d = Round(a->Min() - b->Min());
  return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

}  // namespace

void TQaRangeNodeList::Sort() {
  // Insertion sort: stable, and sound with a comparison that is not transitive in its ties.
  for (int i = 1; i < FItems.size(); ++i) {
    TQaRangeNode* node = FItems[i];
    int j = i;
    while (j > 0 && QaRangeCompare(FItems[j - 1], node) > 0) {
      FItems[j] = FItems[j - 1];
      --j;
    }
    FItems[j] = node;
  }
}

// ---- selectors --------------------------------------------------------------------------

TQaRangeSelector::TQaRangeSelector() : FDefaultRange(std::make_unique<TQaRangeNode>()) {
  FSelectedRange = FDefaultRange.get();
}

TQaRangeSelector::~TQaRangeSelector() = default;

TQaRangeSelector* TQaRangeSelector::NewInstance() const { return new TQaRangeSelector(); }

QString TQaRangeSelector::GetCaption() const { return QStringLiteral("値により分岐"); }

void TQaRangeSelector::Select() { throw EAbstractError(QStringLiteral("抽象メソッドが呼び出されました。")); }

void TQaRangeSelector::CopyFrom(const TQaRangeSelector* source) {
  if (!source || source == this) return;
  FDefaultRange->Assign(source->DefaultRange());
  TQaRangeNode* copied = nullptr;
  if (source->SelectedRange() != source->DefaultRange()) copied = CopiedRange(source->SelectedRange());
  FSelectedRange = copied ? copied : FDefaultRange.get();
}

TQaSimpleRangeSelector::TQaSimpleRangeSelector() : FRanges(std::make_unique<TQaRangeNodeList>()) {}
TQaSimpleRangeSelector::~TQaSimpleRangeSelector() = default;

TQaRangeSelector* TQaSimpleRangeSelector::NewInstance() const { return new TQaSimpleRangeSelector(); }

QString TQaSimpleRangeSelector::GetCaption() const {
  if (ParamName.isEmpty()) return TQaRangeSelector::GetCaption();
  return QStringLiteral("「") + ParamName + QStringLiteral("」について場合わけ");
}

void TQaSimpleRangeSelector::Select() {
  for (int i = 0; i < FRanges->Count(); ++i) {
    TQaRangeNode* node = FRanges->GetItem(i);
    if (node->Contains(FParameter)) {
      FSelectedRange = node;
      return;
    }
  }
  FSelectedRange = FDefaultRange.get();
}

TQaRangeNode* TQaSimpleRangeSelector::SelectedRange() const {
  if (FSelectedRange != FDefaultRange.get() && FRanges->IndexOf(FSelectedRange) < 0) return FDefaultRange.get();
  return FSelectedRange;
}

void TQaSimpleRangeSelector::ClearRanges() {
  FSelectedRange = FDefaultRange.get();
  FRanges->Clear();
}

void TQaSimpleRangeSelector::SetParameter(double value) {
  FParameter = value;
  Select();
}

void TQaSimpleRangeSelector::CopyFrom(const TQaRangeSelector* source) {
  if (!source || source == this) return;
  FCopyMap.clear();
  if (const auto* simple = dynamic_cast<const TQaSimpleRangeSelector*>(source)) {
    ClearRanges();
    for (int i = 0; i < simple->Ranges()->Count(); ++i) {
      const TQaRangeNode* from = simple->Ranges()->GetItem(i);
      auto* node = new TQaRangeNode();
      node->Assign(from);
      FRanges->Add(node);
      FCopyMap.append({from, node});
    }
    FParameter = simple->FParameter;
    ParamName = simple->ParamName;
  }
  TQaRangeSelector::CopyFrom(source);
  FCopyMap.clear();
}

TQaRangeNode* TQaSimpleRangeSelector::CopiedRange(const TQaRangeNode* sourceNode) const {
  for (const auto& pair : FCopyMap)
    if (pair.first == sourceNode) return pair.second;
  return nullptr;
}

// ---- the check of a formula ----------------------------------------------------------------

QString CheckFormula(const TQaExpression* expression, int* at) {
  const TQaCalcSymbolList* symbols = expression->Symbols();
  const int n = symbols->Count();
  const auto wrong = [at](int index, const QString& text) {
    if (at) *at = index;
    return text;
  };
  const auto named = [symbols](int index) {
    return QStringLiteral("%1番目の「%2」").arg(index + 1).arg(symbols->GetItem(index)->GetDisplayText());
  };
  if (at) *at = -1;
  if (n == 0) return wrong(0, QStringLiteral("計算式が空です。この項目は 0 になります。"));
  std::vector<int> open;  // the indexes of the brackets not closed yet
  bool operand = true;     // an operand (number, name, bracket) is what may come next
  for (int i = 0; i < n; ++i) {
    const TQaCalcSymbol* symbol = symbols->GetItem(i);
    const QString& text = symbol->Text();
    const bool isOperator = symbol->Kind == csOperator;
    if (!isOperator) {
      if (!operand) return wrong(i, named(i) + QStringLiteral("の前に演算子がありません。"));
      if (symbol->Kind == csNumber) {
        bool ok = false;
        text.toDouble(&ok);
        if (!ok) return wrong(i, named(i) + QStringLiteral("は数値として読めません。"));
      }
      operand = false;
    } else if (text == QStringLiteral("(")) {
      // ")(" multiplies; a bracket straight after a number or name does not.
      if (!operand && !(i > 0 && symbols->GetItem(i - 1)->Text() == QStringLiteral(")")))
        return wrong(i, named(i) + QStringLiteral("の前に演算子がありません。"));
      open.push_back(i);
      operand = true;
    } else if (text == QStringLiteral(")")) {
      if (open.empty()) return wrong(i, named(i) + QStringLiteral("に対応する「（」がありません。"));
      if (operand) {
        if (symbols->GetItem(i - 1)->Text() == QStringLiteral("("))
          return wrong(i, named(i) + QStringLiteral("の括弧の中が空です。"));
        return wrong(i, named(i) + QStringLiteral("の前に数値か項目がありません。"));
      }
      open.pop_back();
    } else if (text == QStringLiteral("-") && operand) {
      // A sign: "-3", "(-3", "2*-3".
    } else {
      if (operand) return wrong(i, named(i) + QStringLiteral("の前に数値か項目がありません。"));
      operand = true;
    }
  }
  if (operand) return wrong(n, QStringLiteral("式の終わりに数値か項目がありません。"));
  if (!open.empty()) return wrong(open.back(), named(open.back()) + QStringLiteral("が閉じられていません。"));

  // The order is sound: the text the calculator would get, names standing for a number.
  QString text;
  for (int i = 0; i < n; ++i) {
    const TQaCalcSymbol* symbol = symbols->GetItem(i);
    bool number = false;
    symbol->Text().toDouble(&number);
    text += symbol->Kind == csVariable && !number ? QStringLiteral("1") : symbol->Text();
  }
  TMathsParser parser;
  try {
    parser.SetExpression(text);
  } catch (const Exception& e) {
    return wrong(n, QStringLiteral("この式は計算できません：") + e.Message());
  }
  return QString();
}
