#include "salary/model/QaSalaryClasses.h"

#include "platform/rtl/Formats.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// The row captions a formula may name: one entry per caption (letter case aside), written as
// the first row has it and standing for the last row that has it, longest first.
struct TSalaryRowName {
  QString Caption;
  const TQaSalaryRow* Row;
};

QList<TSalaryRowName> SalaryRowNames(const TQaSalaryRowList* rows) {
  QList<TSalaryRowName> names;
  for (int i = 0; i < rows->Count(); ++i) {
    const TQaSalaryRow* row = rows->GetItem(i);
    if (row->RowType != srAmount && row->RowType != srTotal) continue;
    if (row->Caption.isEmpty()) continue;
    bool found = false;
    for (TSalaryRowName& entry : names)
      if (AnsiSameText(entry.Caption, row->Caption)) {
        entry.Row = row;
        found = true;
        break;
      }
    if (!found) names.append({row->Caption, row});
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const TSalaryRowName& a, const TSalaryRowName& b) { return a.Caption.size() > b.Caption.size(); });
  return names;
}

}  // namespace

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

  for (const TSalaryRowName& entry : SalaryRowNames(FOwner->Rows())) {
    const QString before = text;
    text.replace(entry.Caption, FormatCurr(QStringLiteral("0"), entry.Row->Value));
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

namespace {

// The formulas an automatic amount row may use: its own, or every range's of its selector.
QList<const TQaExpression*> SalaryRowFormulas(const TQaSalaryRow* row) {
  QList<const TQaExpression*> formulas;
  const TQaRangeSelector* selector = row->Expression()->Selector();
  if (!selector) {
    formulas.append(row->Expression()->Expression());
    return formulas;
  }
  formulas.append(selector->DefaultRange()->Expression());
  if (const auto* simple = dynamic_cast<const TQaSimpleRangeSelector*>(selector))
    for (int i = 0; i < simple->Ranges()->Count(); ++i) formulas.append(simple->Ranges()->GetItem(i)->Expression());
  return formulas;
}

}  // namespace

QStringList TQaSalarySlip::FindRowCycle(const TQaScoreItemList* scoreNames) const {
  const TQaSalaryRowList* rows = FRows.get();
  const int n = rows->Count();
  // Score names go into a formula first, longest first, as in the calculation.
  QStringList scores;
  for (const TQaScoreItemList* list : {static_cast<const TQaScoreItemList*>(FScore->Items()), scoreNames})
    if (list)
      for (const TQaScoreItem* item : *list)
        if (!item->Caption.isEmpty() && !scores.contains(item->Caption)) scores.append(item->Caption);
  std::stable_sort(scores.begin(), scores.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
  const QList<TSalaryRowName> names = SalaryRowNames(rows);

  // The rows each row reads.
  std::vector<std::vector<int>> reads(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const TQaSalaryRow* row = rows->GetItem(i);
    std::vector<int>& out = reads[static_cast<size_t>(i)];
    auto add = [&out](int index) {
      if (index >= 0 && std::find(out.begin(), out.end(), index) == out.end()) out.push_back(index);
    };
    if (row->RowType == srAmount && row->ValueType == svAuto) {
      for (const TQaExpression* formula : SalaryRowFormulas(row)) {
        QString text = formula->GetCalcString();
        for (const QString& score : scores) text.replace(score, QStringLiteral("0"));
        for (const TSalaryRowName& entry : names) {
          const QString before = text;
          text.replace(entry.Caption, QStringLiteral("0"));
          if (text != before) add(rows->IndexOf(entry.Row));
        }
      }
    } else if (row->RowType == srTotal) {
      if (row->TotalValueType == 1) {
        for (int k = i - 1; k >= 0; --k) {
          const TQaSalaryRow* above = rows->GetItem(k);
          if (above->RowType == srAmount) {
            add(k);
          } else if (above->RowType == srTotal) {
            if (row->AddOtherTotal) add(k);
            break;
          }
        }
      } else {
        for (const QString& entry : row->TotalRows) {
          const TQaSalaryRow* listed = rows->FindByRowID(StrToIntDef(entry, 0));
          if (listed && listed != row && listed->CalcType != scIgnored) add(rows->IndexOf(listed));
        }
      }
    }
  }

  // Depth-first over the reads; a row met again while it is on the path closes a loop.
  std::vector<int> state(static_cast<size_t>(n), 0);  // 0 not seen, 1 on the path, 2 done
  for (int start = 0; start < n; ++start) {
    if (state[static_cast<size_t>(start)] != 0) continue;
    std::vector<std::pair<int, size_t>> path{{start, 0}};
    state[static_cast<size_t>(start)] = 1;
    while (!path.empty()) {
      auto& [at, next] = path.back();
      const std::vector<int>& out = reads[static_cast<size_t>(at)];
      if (next == out.size()) {
        state[static_cast<size_t>(at)] = 2;
        path.pop_back();
        continue;
      }
      const int to = out[next++];
      if (state[static_cast<size_t>(to)] == 1) {
        QStringList cycle;
        size_t from = 0;
        while (path[from].first != to) ++from;
        for (size_t k = from; k < path.size(); ++k) cycle.append(rows->GetItem(path[k].first)->Caption);
        cycle.append(rows->GetItem(to)->Caption);
        return cycle;
      }
      if (state[static_cast<size_t>(to)] == 0) {
        state[static_cast<size_t>(to)] = 1;
        path.push_back({to, 0});
      }
    }
  }
  return {};
}

QString SalaryRowCycleMessage(const QStringList& cycle) {
  QStringList named;
  for (const QString& caption : cycle) named.append(QStringLiteral("「") + caption + QStringLiteral("」"));
  return QStringLiteral("給与項目の計算が循環しています：") + named.join(QStringLiteral("→")) +
         QStringLiteral("\r\nこのままでは再計算のたびに金額が変わります。計算式か合計する項目を直してください。");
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
