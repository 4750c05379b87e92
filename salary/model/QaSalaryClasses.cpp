#include "salary/model/QaSalaryClasses.h"

#include "platform/rtl/Formats.h"

#include <QHash>

#include <cmath>

TCalculaterComponent* SalaryCalculator = nullptr;

// ---- class registry ---------------------------------------------------------------------

namespace {

QHash<QString, std::function<TObject*()>>& QaClassRegistry() {
  static QHash<QString, std::function<TObject*()>> registry{
      {QStringLiteral("TQaExpression"), [] { return static_cast<TObject*>(new TQaExpression()); }},
      {QStringLiteral("TQaRangeSelector"), [] { return static_cast<TObject*>(new TQaRangeSelector()); }},
      {QStringLiteral("TQaSimpleRangeSelector"), [] { return static_cast<TObject*>(new TQaSimpleRangeSelector()); }},
      {QStringLiteral("TQaSalaryExpression"), [] { return static_cast<TObject*>(new TQaSalaryExpression()); }},
      {QStringLiteral("TQaSalaryRow"), [] { return static_cast<TObject*>(new TQaSalaryRow()); }},
      {QStringLiteral("TQaSalarySlip"), [] { return static_cast<TObject*>(new TQaSalarySlip()); }},
  };
  return registry;
}

}  // namespace

TObject* CreateQaObject(const QString& className) {
  const auto it = QaClassRegistry().constFind(className);
  return it == QaClassRegistry().constEnd() ? nullptr : it.value()();
}

void RegisterQaClass(const QString& className, std::function<TObject*()> factory) {
  QaClassRegistry().insert(className, std::move(factory));
}

// ---- salary expression ------------------------------------------------------------------

TQaSalaryExpression::TQaSalaryExpression() : FExpression(std::make_unique<TQaExpression>()) {}
TQaSalaryExpression::~TQaSalaryExpression() = default;

void TQaSalaryExpression::SetSelector(const TQaRangeSelector* selector) {
  std::unique_ptr<TQaRangeSelector> copy;
  if (selector) {
    copy.reset(selector->NewInstance());
    copy->CopyFrom(selector);
  }
  FSelector = std::move(copy);
}

TQaExpression* TQaSalaryExpression::GetCurrentExpression() const {
  if (FSelector) return FSelector->SelectedRange()->Expression();
  return FExpression.get();
}

QString TQaSalaryExpression::GetCaption() const {
  if (FSelector) return FSelector->GetCaption();
  QString s;
  if (ThresholdOption != boOpen) s = QStringLiteral("下限");
  if (LimitOption != boOpen) s += QStringLiteral("上限");
  QString caption = FExpression->GetDisplayText();
  if (!s.isEmpty()) caption += QStringLiteral("(") + s + QStringLiteral("有)");
  return caption;
}

QString TQaSalaryExpression::GetDetailText() const {
  if (!FSelector) return GetCaption();
  const QString crlf = QStringLiteral("\r\n");
  QString text = FSelector->GetCaption() + crlf;
  if (const auto* simple = dynamic_cast<const TQaSimpleRangeSelector*>(FSelector.get())) {
    for (int i = 0; i < simple->Ranges()->Count(); ++i) {
      const TQaRangeNode* node = simple->Ranges()->GetItem(i);
      text += node->GetCaption() + QStringLiteral(" : ") + node->Expression()->GetDisplayText() + crlf;
    }
    text += QStringLiteral("x=") + FormatFloat(QStringLiteral(",0"), simple->Parameter()) + crlf;
  }
  return text;
}

void TQaSalaryExpression::Assign(const TQaSalaryExpression* source) {
  if (!source) RaiseAssignError(source, this);
  if (source == this) return;
  FExpression->Assign(source->Expression());
  SetSelector(source->Selector());
  Memo = source->Memo;
  ThresholdOption = source->ThresholdOption;
  LimitOption = source->LimitOption;
  Threshold = source->Threshold;
  Limit = source->Limit;
}

// ---- rows -------------------------------------------------------------------------------

QString GetSalaryRowTypeName(int type) {
  switch (type) {
    case srBlank: return QStringLiteral("空白行");
    case srHeading: return QStringLiteral("見出し");
    case srAmount: return QStringLiteral("金額行");
    case srTotal: return QStringLiteral("合計行");
    default: return QString();
  }
}

QString GetSalaryValueTypeName(int type) {
  switch (type) {
    case svManual: return QStringLiteral("手入力");
    case svAuto: return QStringLiteral("自動");
    default: return QString();
  }
}

QString GetSalaryCalcTypeName(int type) {
  switch (type) {
    case scPayment: return QStringLiteral("支給");
    case scDeduction: return QStringLiteral("控除");
    case scIgnored: return QStringLiteral("無視");
    default: return QString();
  }
}

TQaSalaryRow::TQaSalaryRow() : FExpression(std::make_unique<TQaSalaryExpression>()) {}
TQaSalaryRow::~TQaSalaryRow() = default;

void TQaSalaryRow::Assign(const TQaSalaryRow* source) {
  if (!source) RaiseAssignError(source, this);
  if (source == this) return;
  RowID = source->RowID;
  RowType = source->RowType;
  ValueType = source->ValueType;
  Memo = source->Memo;
  Caption = source->Caption;
  Explanation = source->Explanation;
  Value = source->Value;
  Visible = source->Visible;
  CalcType = source->CalcType;
  TotalValueType = source->TotalValueType;
  AddOtherTotal = source->AddOtherTotal;
  AutoMemo = source->AutoMemo;
  TotalRows = source->TotalRows;
  FExpression->Assign(source->Expression());
}

void TQaSalaryRow::Calculate() {
  const Currency before = Value;
  if (RowType == srAmount && ValueType == svAuto)
    CalculateAmount();
  else if (RowType == srTotal)
    CalculateTotal();
  if (Value != before && OnChange) OnChange(this);
}

QString TQaSalaryRow::SubstitutedText(bool& rowsChanged) {
  rowsChanged = false;
  auto* simple = dynamic_cast<TQaSimpleRangeSelector*>(FExpression->Selector());
  if (simple && FOwner)
    simple->SetParameter(static_cast<double>(FOwner->Score()->Items()->GetValue(simple->ParamName, false, 0)));
  QString text = FExpression->GetCurrentExpression()->GetCalcString();
  if (!FOwner) return text;

  // Score names, longest first.
  QList<const TQaScoreItem*> items;
  for (const TQaScoreItem* item : *FOwner->Score()->Items())
    if (!item->Caption.isEmpty()) items.append(item);
  std::stable_sort(items.begin(), items.end(),
                   [](const TQaScoreItem* a, const TQaScoreItem* b) { return a->Caption.size() > b->Caption.size(); });
  for (const TQaScoreItem* item : items)
    text.replace(item->Caption, FormatFloat(QStringLiteral("0.#"), item->Value));

  // Row captions: one entry per caption (the later row's value), longest first.
  QList<QPair<QString, QString>> names;
  const TQaSalaryRowList* rows = FOwner->Rows();
  for (int i = 0; i < rows->Count(); ++i) {
    const TQaSalaryRow* row = rows->GetItem(i);
    if (row->RowType != srAmount && row->RowType != srTotal) continue;
    if (row->Caption.isEmpty()) continue;
    const QString value = FormatCurr(QStringLiteral("0"), row->Value);
    bool found = false;
    for (auto& entry : names)
      if (AnsiSameText(entry.first, row->Caption)) {
        entry.second = value;
        found = true;
        break;
      }
    if (!found) names.append({row->Caption, value});
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
  for (const auto& entry : names) {
    const QString before = text;
    text.replace(entry.first, entry.second);
    if (text != before) rowsChanged = true;
  }
  return text;
}

bool TQaSalaryRow::CalculateAmount() {
  bool rowsChanged = false;
  const QString text = SubstitutedText(rowsChanged);
  if (!SalaryCalculator) return Calculated;
  try {
    const double r = SalaryCalculator->Calculate(text);
    const long double raw = static_cast<long double>(r) * Currency::Scale;
    if (!std::isfinite(raw) || std::fabs(raw) >= 9.2e18L) throw EOverflow(QStringLiteral("金額が大きすぎます。"));
    int64_t value = Round(raw);
    if (CalcType == scDeduction) value -= value % Currency::Scale;
    const TQaSalaryExpression& e = *FExpression;
    if (e.Limit > 0) {
      const long double cap = static_cast<long double>(e.Limit) * Currency::Scale;
      if ((e.LimitOption == boStrict && value > cap) || (e.LimitOption == boInclusive && value >= cap)) {
        if (std::fabs(cap) >= 9.2e18L) throw EOverflow(QStringLiteral("上限が大きすぎます。"));
        value = Round(cap);
      }
    }
    if (e.Threshold > 0) {
      const long double cut = static_cast<long double>(e.Threshold) * Currency::Scale;
      if ((e.ThresholdOption == boStrict && value < cut) || (e.ThresholdOption == boInclusive && value <= cut))
        value = 0;
    }
    Value = Currency::FromRaw(value);
    Calculated = true;
    CalcText = text;
    if (AutoMemo) Memo = text;
  } catch (const std::exception&) {
    // A row that cannot be calculated keeps what it had; the pass goes on.
  }
  return Calculated;
}

bool TQaSalaryRow::CalculateTotal() {
  Calculated = false;
  Value = Currency();
  QString text;
  if (FOwner) {
    const TQaSalaryRowList* rows = FOwner->Rows();
    if (TotalValueType == 1) {
      for (int i = rows->IndexOf(this) - 1; i >= 0; --i) {
        const TQaSalaryRow* row = rows->GetItem(i);
        if (row->RowType == srAmount) {
          Value += row->Value;
          text += row->Caption + QStringLiteral("+");
        } else if (row->RowType == srTotal) {
          if (AddOtherTotal) {
            Value += row->Value;
            text += row->Caption + QStringLiteral("+");
          }
          break;
        }
      }
    } else {
      for (const QString& entry : TotalRows) {
        const TQaSalaryRow* row = rows->FindByRowID(StrToIntDef(entry, 0));
        if (!row || row == this) continue;
        if (row->CalcType == scPayment) {
          Value += row->Value;
          text += QStringLiteral("+") + row->Caption;
        } else if (row->CalcType == scDeduction) {
          Value -= row->Value;
          text += QStringLiteral("-") + row->Caption;
        }
      }
    }
    Calculated = true;
  }
  if (text.endsWith(u'+') || text.endsWith(u'-')) text.chop(1);
  if (text.startsWith(u'+') || text.startsWith(u'-')) text.remove(0, 1);
  CalcText = text;
  return Calculated;
}

bool TQaSalaryRow::CheckCalcText() {
  UsesRowValues = false;
  if (RowType != srAmount || ValueType != svAuto || !FOwner) return UsesRowValues;
  bool rowsChanged = false;
  SubstitutedText(rowsChanged);
  UsesRowValues = rowsChanged;
  return UsesRowValues;
}

QString TQaSalaryRow::GetDescription(bool detailed) {
  QString text;
  switch (RowType) {
    case srBlank: break;
    case srHeading: text = QStringLiteral("見出し行"); break;
    case srAmount:
      if (ValueType == svManual)
        text = QStringLiteral("金額を手入力");
      else
        text = detailed ? FExpression->GetDetailText() : FExpression->GetCaption();
      break;
    case srTotal:
      if (TotalValueType == 0) {
        if (FOwner) {
          QStringList captions;
          for (const QString& entry : TotalRows) {
            const TQaSalaryRow* row = FOwner->Rows()->FindByRowID(StrToIntDef(entry, 0));
            if (row && row != this) captions.append(row->Caption);
          }
          text = captions.join(u'+');
        }
      } else {
        text = QStringLiteral("合計を自動計算");
      }
      break;
    default: break;
  }
  Explanation = text;
  return text;
}

QString TQaSalaryRow::GetHint(bool detailed) {
  const QString crlf = QStringLiteral("\r\n");
  return Caption + crlf + GetDescription(detailed) + crlf + crlf + Memo;
}

void TQaSalaryRow::GetVariables(QStringList& list) const {
  list.clear();
  if (RowType != srAmount || ValueType != svAuto) return;
  if (const auto* simple = dynamic_cast<const TQaSimpleRangeSelector*>(FExpression->Selector())) {
    list.append(simple->ParamName);
    return;
  }
  const TQaCalcSymbolList* symbols = FExpression->GetCurrentExpression()->Symbols();
  for (int i = 0; i < symbols->Count(); ++i)
    if (symbols->GetItem(i)->Kind == csVariable) list.append(symbols->GetItem(i)->Text());
}

// ---- row list ---------------------------------------------------------------------------

TQaSalaryRow* TQaSalaryRowList::GetItem(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index];
}

void TQaSalaryRowList::Adopt(TQaSalaryRow* row) {
  row->SetOwner(FOwner);
  if (row->RowID > 0) return;
  int id = Count();
  while (FindByRowID(id)) ++id;
  row->RowID = id;
}

int TQaSalaryRowList::Add(TQaSalaryRow* row) {
  FItems.append(row);
  Adopt(row);
  return Count() - 1;
}

void TQaSalaryRowList::Insert(int index, TQaSalaryRow* row) {
  FItems.insert(std::clamp(index, 0, Count()), row);
  Adopt(row);
}

void TQaSalaryRowList::Delete(int index) { delete Extract(index); }

TQaSalaryRow* TQaSalaryRowList::Extract(int index) {
  TQaSalaryRow* row = GetItem(index);
  FItems.removeAt(index);
  row->SetOwner(nullptr);
  return row;
}

void TQaSalaryRowList::Move(int from, int to) {
  GetItem(from);
  GetItem(to);
  FItems.move(from, to);
}

void TQaSalaryRowList::Clear() {
  qDeleteAll(FItems);
  FItems.clear();
}

TQaSalaryRow* TQaSalaryRowList::FindByRowID(int id) const {
  for (TQaSalaryRow* row : FItems)
    if (row->RowID == id) return row;
  return nullptr;
}

TQaSalaryRow* TQaSalaryRowList::FindByCaption(const QString& caption) const {
  for (TQaSalaryRow* row : FItems)
    if (SameText(row->Caption, caption)) return row;
  return nullptr;
}

// ---- slips ------------------------------------------------------------------------------

TQaSalarySlip::TQaSalarySlip()
    : FRows(std::make_unique<TQaSalaryRowList>(this)), FScore(std::make_unique<TQaScore>()) {
  CreateTime = Now();
  ModifiedTime = CreateTime;
  PayDate = Date();
}

TQaSalarySlip::~TQaSalarySlip() = default;

void TQaSalarySlip::Recalculate() {
  for (int i = 0; i < FRows->Count(); ++i) FRows->GetItem(i)->Calculate();
}

void TQaSalarySlip::Assign(const TQaSalarySlip* source) {
  if (!source) RaiseAssignError(source, this);
  if (source == this) return;
  ID = source->ID;
  Caption = source->Caption;
  Memo = source->Memo;
  CreateTime = source->CreateTime;
  ModifiedTime = source->ModifiedTime;
  PayDate = source->PayDate;
  EmployeeCode = source->EmployeeCode;
  EmployeeName = source->EmployeeName;
  SectionName = source->SectionName;
  TemplateID = source->TemplateID;
  TemplateName = source->TemplateName;
  Status = source->Status;
  CopyRows(source->Rows());
  FScore->Assign(source->Score());
}

void TQaSalarySlip::CopyRows(const TQaSalaryRowList* source) {
  if (source == FRows.get()) return;
  FRows->Clear();
  if (!source) return;
  for (int i = 0; i < source->Count(); ++i) {
    auto row = std::make_unique<TQaSalaryRow>();
    row->Assign(source->GetItem(i));
    FRows->Add(std::move(row));
  }
}

void TQaSalarySlip::ApplyTemplate(const TQaSalarySlip* templ) {
  if (!templ) return;
  CopyRows(templ->Rows());
  for (int i = 0; i < FRows->Count(); ++i) FRows->GetItem(i)->Value = Currency();
  TemplateID = templ->ID;
  TemplateName = templ->Caption;
}

void TQaSalarySlip::CopyManualValues(const TQaSalarySlip* source) {
  if (!source) return;
  for (int i = 0; i < FRows->Count(); ++i) {
    TQaSalaryRow* row = FRows->GetItem(i);
    if (row->RowType != srAmount || row->ValueType != svManual) continue;
    if (const TQaSalaryRow* from = source->Rows()->FindByCaption(row->Caption)) row->Value = from->Value;
  }
}

TQaSalarySlip* TQaSalarySlipList::GetItem(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index];
}

int TQaSalarySlipList::Add(TQaSalarySlip* slip) {
  FItems.append(slip);
  return Count() - 1;
}

void TQaSalarySlipList::Delete(int index) {
  TQaSalarySlip* slip = GetItem(index);
  FItems.removeAt(index);
  delete slip;
}

void TQaSalarySlipList::Clear() {
  qDeleteAll(FItems);
  FItems.clear();
}

TQaSalarySlip* TQaSalarySlipList::FindByID(const QString& id) const {
  for (TQaSalarySlip* slip : FItems)
    if (SameText(slip->ID, id)) return slip;
  return nullptr;
}

TQaSalaryProject::TQaSalaryProject()
    : FSlips(std::make_unique<TQaSalarySlipList>()), FScores(std::make_unique<TQaScoreList>()) {}
TQaSalaryProject::~TQaSalaryProject() = default;
