#include "core/model/ValueTables.h"

// ---- TValueTableElement ------------------------------------------------------------------

void TValueTableElement::Create() {
  TNumberedObject::Create();
  Key = nullptr;
  Value = 0;
  Value2 = 0;
}

void TValueTableElement::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TValueTableElement*>(source)) {
    Key = s->Key;
    Value = s->Value;
    Value2 = s->Value2;
  }
  TNumberedObject::Assign(source);
}

// ---- TValueTable ---------------------------------------------------------------------------

TValueTable::TValueTable(TNumberedList* rows, TNumberedList* columns) : Columns(columns), Rows(rows) {
  FTotalRow = new TNumberedList(true);
  if (!rows || !columns) return;
  const int width = columns->Count() + 1;
  for (int r = 0; r < rows->Count(); ++r) {
    auto* row = new TNumberedList(true);
    FCells.append(row);
    // The elements all have ID 0, which Add would refuse after the first.
    for (int c = 0; c < width; ++c) row->AddItem(TValueTableElement::New().release(), false);
  }
  for (int c = 0; c < width; ++c) FTotalRow->AddItem(TValueTableElement::New().release(), false);
  FCells.append(FTotalRow);
  FTotalRowInCells = true;
}

TValueTable::~TValueTable() {
  for (TNumberedList* row : FCells) delete row;
  if (!FTotalRowInCells) delete FTotalRow;
}

int TValueTable::PositionOf(const TNumberedList* keys, const TNumberedObject* record) const {
  if (!keys || !record) return -1;
  if (MatchByObject) return keys->IndexOf(record);
  const TNumberedObject* found = keys->FindByID(record->ID());
  return found ? keys->IndexOf(found) : -1;
}

TValueTableElement* TValueTable::ElementAt(const TNumberedList* row, int index) {
  if (!row || index < 0 || index >= row->Count()) return nullptr;
  return static_cast<TValueTableElement*>(row->GetItem(index));
}

TValueTableElement* TValueTable::GetCell(const TNumberedObject* row, const TNumberedObject* column) const {
  if (row) {
    const int r = PositionOf(Rows, row);
    if (r < 0 || r >= FCells.size()) return nullptr;
    const TNumberedList* cells = FCells[r];
    if (!column) return ElementAt(cells, cells->Count() - 1);
    const int c = PositionOf(Columns, column);
    return c < 0 ? nullptr : ElementAt(cells, c);
  }
  if (column) {
    const int c = PositionOf(Columns, column);
    return c < 0 ? nullptr : ElementAt(FTotalRow, c);
  }
  return nullptr;
}

void TValueTable::ClearValues() {
  if (!Rows || !Columns) return;
  for (TNumberedObject* row : *Rows)
    for (TNumberedObject* column : *Columns)
      if (TValueTableElement* cell = GetCell(row, column)) cell->Clear();
}

// ---- TValueLine ------------------------------------------------------------------------------

TValueLine::TValueLine(TNumberedList* keys, bool ownsKeys)
    : Keys(keys),
      OwnsKeys(ownsKeys),
      FElements(std::make_unique<TTypedNumberedList<TValueTableElement>>(true)),
      FSpareElement(TValueTableElement::New()),
      FRecords(std::make_unique<TNumberedList>(false)) {
  if (keys)
    for (TNumberedObject* key : *keys) {
      auto element = TValueTableElement::New();
      element->Key = key;
      FElements->AddItem(element.release(), false);
    }
  auto total = TValueTableElement::New();
  total->Clear();
  FTotal = total.get();
  FElements->AddItem(total.release(), false);
  FSpareElement->Clear();
}

TValueLine::~TValueLine() {
  FRecords.reset();
  FOwnedRecords.reset();
  FSpareElement.reset();
  FElements.reset();
  if (OwnsKeys) delete Keys;
}

TValueTableElement* TValueLine::GetElement(const TNumberedObject* key) const {
  if (!key) return FTotal;
  const TNumberedObject* found = Keys ? Keys->FindByID(key->ID()) : nullptr;
  if (!found && FRecords->Count() > 0) found = FRecords->FindByID(key->ID());
  if (MatchByObject) {
    for (TValueTableElement* element : *FElements)
      if (element->Key == found) return element;
    return nullptr;
  }
  if (!found) return nullptr;
  for (TValueTableElement* element : *FElements)
    if (element->Key && element->Key->ID() == found->ID()) return element;
  return nullptr;
}

double TValueLine::GetValue(const TNumberedObject* key) const {
  const TValueTableElement* element = GetElement(key);
  return element ? element->Value : 0;
}

TValueTableElement* TValueLine::SetValue(const TNumberedObject* key, double value) {
  TValueTableElement* element = GetElement(key);
  if (element) element->Value = value;
  return element;
}

TValueTableElement* TValueLine::AddKey(TNumberedObject* key, bool owned) {
  if (!key) return nullptr;
  if ((Keys && Keys->FindByID(key->ID())) || FRecords->FindByID(key->ID())) {
    TValueTableElement* element = GetElement(key);
    if (owned && element && element->Key != key) delete key;
    return element;
  }
  if (owned) {
    if (!FOwnedRecords) FOwnedRecords = std::make_unique<TNumberedList>(true);
    FOwnedRecords->AddItem(key, false);
  }
  FRecords->AddItem(key, false);
  auto element = TValueTableElement::New();
  element->Key = key;
  TValueTableElement* raw = element.get();
  FElements->AddItem(element.release(), false);
  return raw;
}

void TValueLine::Clear() {
  for (TValueTableElement* element : *FElements) element->Clear();
  FSpareElement->Clear();
  Caption.clear();
}
