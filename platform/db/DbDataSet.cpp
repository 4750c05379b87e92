/*
 * Keeps the cursor, the edit state and the field list of a dataset, while the Do methods fetch,
 * move and store the actual records. The current record lives in FBuffer, one value per field,
 * which the Do methods fill and the filter, Locate and field access read. Moves first call
 * CheckBrowse, which posts an unfinished edit, and then set FHasRecord, FEof and FBof from the
 * outcome. Edit and Insert keep a copy for Cancel, and Post hands the buffer to DoPost. Opening
 * may put off the first read; FPositionPending marks that until a position is needed.
 */
#include "platform/db/DbDataSet.h"

#include "platform/rtl/SysUtils.h"

namespace {
// One null for the whole run, so that functions returning a reference have something lasting to
// refer to.
const QVariant& NullVariant() {
  static const QVariant v;
  return v;
}
}  // namespace

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() = default;

QString TDataSet::DisplayName() const {
  const QString n = ObjectNameForMessages();
  return n.isEmpty() ? ClassName() : n;
}

void TDataSet::SetDatabaseName(const QString& folder) {
  if (folder == FDatabaseName) return;
  if (Active()) Close();
  FDatabaseName = folder;
}

void TDataSet::CheckActive() const {
  if (!Active())
    throw EDatabaseError(QStringLiteral("データセット %1 が開かれていません").arg(DisplayName()));
}

// Moving away from a record being edited saves it. When Post throws, the move does not take place
// and the dataset stays in its edit state.
void TDataSet::CheckBrowse() {
  CheckActive();
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) Post();
}

// With no record both ends are true at once. The buffer still has one null per field, so reading a
// field gives null.
void TDataSet::SetEmptyPosition() {
  FPositionPending = false;
  FHasRecord = false;
  FEof = true;
  FBof = true;
  FBuffer.assign(FFields.size(), QVariant());
}

void TDataSet::SetPositioned() {
  FPositionPending = false;
  FHasRecord = true;
  FEof = false;
  FBof = false;
}

// ---- open and close -----------------------------------------------------------------------

void TDataSet::Open() {
  if (Active()) return;
  DoOpen();
  // Set before the first read, because First goes through CheckActive.
  FState = TDataSetState::dsBrowse;
  FBuffer.assign(FFields.size(), QVariant());
  FHasRecord = false;
  FEof = FBof = true;
  if (DefersFirstRead()) {
    FPositionPending = true;
    return;
  }
  // A failed first read, or a filter that throws, leaves the dataset closed and not half open; the
  // caller still gets the error.
  try {
    First();
  } catch (...) {
    FState = TDataSetState::dsInactive;
    DoClose();
    throw;
  }
}

void TDataSet::ReadFirstRecord() {
  FPositionPending = false;
  First();
}

void TDataSet::Close() {
  if (!Active()) return;
  // Closing drops unposted changes, unlike moving, which posts them.
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) Cancel();
  DoClose();
  FState = TDataSetState::dsInactive;
  FPositionPending = false;
  FHasRecord = false;
  FEof = FBof = true;
  FBuffer.clear();
  FOldBuffer.clear();
}

// The dataset owns the field, and the reference stays good as more fields are added, since the
// list holds pointers. Of names that differ only in case the first wins: after "Name" and "NAME",
// both spellings lead to index 0, and the second field is reached only by Fields(1).
TField& TDataSet::AddField(const QString& name, TFieldType type, int size) {
  const int index = static_cast<int>(FFields.size());
  FFields.push_back(std::make_unique<TField>(this, index, name, type, size));
  const QString key = name.toUpper();
  if (!FFieldIndex.contains(key)) FFieldIndex.insert(key, index);
  // The spelling leads to the field the case-blind lookup gives (the first of that name).
  if (!FFieldExact.contains(name)) FFieldExact.insert(name, FFieldIndex.value(key));
  FLiteralIndex.clear();  // a name missing before may be there now
  return *FFields.back();
}

// The three lookups hold positions in FFields, so they must be emptied along with it.
void TDataSet::ClearFields() {
  FFields.clear();
  FFieldIndex.clear();
  FFieldExact.clear();
  FLiteralIndex.clear();
}

TField& TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) RaiseListIndexError(index);
  return *FFields[static_cast<size_t>(index)];
}

TField* TDataSet::FindField(const QString& name) const {
  // Callers mostly spell the name as the field does: found without upper-casing it.
  if (auto exact = FFieldExact.constFind(name); exact != FFieldExact.cend())
    return FFields[static_cast<size_t>(exact.value())].get();
  auto it = FFieldIndex.find(name.toUpper());
  if (it == FFieldIndex.end()) return nullptr;
  return FFields[static_cast<size_t>(it.value())].get();
}

// Remembers misses too, as -1, so asking again for an absent field costs no second search. The
// name is read as Latin-1.
TField* TDataSet::FindFieldByLiteral(const char* name) const {
  if (auto it = FLiteralIndex.constFind(name); it != FLiteralIndex.cend())
    return it.value() < 0 ? nullptr : FFields[static_cast<size_t>(it.value())].get();
  TField* f = FindField(QString::fromLatin1(name));
  FLiteralIndex.insert(name, f ? f->Index() : -1);
  return f;
}

TField& TDataSet::FieldByName(const QString& name) const {
  TField* f = FindField(name);
  if (!f)
    throw EDatabaseError(QStringLiteral("%1: フィールド '%2' が見つかりません").arg(DisplayName(), name),
                         TDbErrorKind::UnknownField);
  return *f;
}

QStringList TDataSet::FieldNames() const {
  QStringList names;
  for (const auto& f : FFields) names << f->FieldName();
  return names;
}

// The reference leads into the buffer and holds only until the record changes. An index out of
// range gives null here, where Fields throws.
const QVariant& TDataSet::CurrentValue(int index) const {
  SettlePosition();
  if (index < 0 || static_cast<size_t>(index) >= FBuffer.size()) return NullVariant();
  return FBuffer[static_cast<size_t>(index)];
}

// Only an edit has old values, those copied by Edit. During an insert this gives the new record's
// current value.
const QVariant& TDataSet::OldValueOf(int index) const {
  if (FState == TDataSetState::dsEdit) {
    if (index < 0 || static_cast<size_t>(index) >= FOldBuffer.size()) return NullVariant();
    return FOldBuffer[static_cast<size_t>(index)];
  }
  return CurrentValue(index);
}

// Changes the buffer alone; nothing is stored before Post. Setting an equal value still counts as
// a modification.
void TDataSet::SetCurrentValue(int index, const QVariant& value) {
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
    throw EDatabaseError(QStringLiteral("データセット %1 は編集モードではありません").arg(DisplayName()),
                         TDbErrorKind::NotEditing);
  if (index < 0 || static_cast<size_t>(index) >= FBuffer.size()) RaiseListIndexError(index);
  FBuffer[static_cast<size_t>(index)] = value;
  FModified = true;
}

// ---- navigation ---------------------------------------------------------------------------

bool TDataSet::PassesFilter() {
  // The handler reads the fields of this dataset, so the record to be judged must already be in
  // FBuffer.
  if (!FFiltered || !OnFilterRecord) return true;
  return OnFilterRecord(*this);
}

bool TDataSet::FirstPassing() {
  if (!DoFirst()) return false;
  while (!PassesFilter())
    if (!DoNext()) return false;
  return true;
}

bool TDataSet::LastPassing() {
  if (!DoLast()) return false;
  while (!PassesFilter())
    if (!DoPrior()) return false;
  return true;
}

bool TDataSet::StepNext() { return Step(true); }

bool TDataSet::StepPrior() { return Step(false); }

// One record on in the walk's direction, skipping records the filter refuses; when none is
// left the dataset stays on the record it was on.
bool TDataSet::Step(bool forward) {
  // Only a filter can make the walk leave the starting record and then find nothing, so only then
  // are the bookmark and the buffer saved. With records 1 to 5 and a filter passing up to 3, a
  // step on from 3 reads 4 and 5, fails and goes back to 3.
  const bool filtering = FFiltered && OnFilterRecord;
  QVariant mark;
  std::vector<QVariant> saved;
  if (filtering) {
    mark = DoBookmark();
    saved = FBuffer;
  }
  while (forward ? DoNext() : DoPrior()) {
    if (PassesFilter()) return true;
  }
  if (filtering) {
    DoGotoBookmark(mark);
    FBuffer = saved;
  }
  return false;
}

void TDataSet::First() {
  CheckBrowse();
  // Cleared before the walk, as a filter reading a field comes through CurrentValue, which settles
  // a pending position first.
  FPositionPending = false;
  if (FirstPassing()) {
    FHasRecord = true;
    FBof = true;
    FEof = false;
  } else {
    SetEmptyPosition();
  }
}

void TDataSet::Last() {
  CheckBrowse();
  FPositionPending = false;
  if (LastPassing()) {
    FHasRecord = true;
    // Last sets the end flag at once, while Next sets it only when a step fails.
    FEof = true;
    FBof = false;
  } else {
    SetEmptyPosition();
  }
}

void TDataSet::Next() {
  CheckBrowse();
  SettlePosition();
  if (!FHasRecord) {
    FEof = true;
    return;
  }
  // FEof turns true only when no further record is found, and the last one stays current. Over
  // three records the third Next sets it, so a loop until FEof sees each record once.
  if (StepNext()) {
    FEof = false;
    FBof = false;
  } else {
    FEof = true;
  }
}

void TDataSet::Prior() {
  CheckBrowse();
  SettlePosition();
  if (!FHasRecord) {
    FBof = true;
    return;
  }
  if (StepPrior()) {
    FBof = false;
    FEof = false;
  } else {
    FBof = true;
  }
}

void TDataSet::MoveBy(int distance) {
  // Settled first, because FEof and FBof are both true while the first read is pending and neither
  // loop would run. From record 2 of 4, a distance of 5 ends after three calls of Next, on record
  // 4 with FEof set.
  SettlePosition();
  for (; distance > 0 && !FEof; --distance) Next();
  for (; distance < 0 && !FBof; ++distance) Prior();
}

int TDataSet::RecordCount() {
  CheckActive();
  SettlePosition();
  return DoRecordCount();
}

// Counts by walking all records that pass the filter, so its cost grows with the dataset. It uses
// FirstPassing and StepNext instead of First and Next, which leaves FEof and FBof as they were,
// and then returns to the record and its buffer.
int TDataSet::DoRecordCount() {
  if (!FHasRecord) return 0;
  const QVariant mark = DoBookmark();
  const std::vector<QVariant> saved = FBuffer;
  int n = 0;
  if (FirstPassing()) {
    n = 1;
    while (StepNext()) ++n;
  }
  DoGotoBookmark(mark);
  FBuffer = saved;
  return n;
}

void TDataSet::Refresh() {
  CheckBrowse();
  if (FPositionPending || !FHasRecord) {
    First();
    return;
  }
  // Goes to the same record again by its bookmark. When that record is gone, or the filter no
  // longer passes it, the first one becomes current.
  const QVariant mark = DoBookmark();
  if (DoGotoBookmark(mark) && PassesFilter()) {
    FHasRecord = true;
    return;
  }
  First();
}

QVariant TDataSet::GetBookmark() {
  CheckActive();
  SettlePosition();
  if (!FHasRecord) return QVariant();
  return DoBookmark();
}

// The filter is not asked, so a bookmark can lead to a record it would refuse. On failure the
// flags are left unchanged.
bool TDataSet::GotoBookmark(const QVariant& bookmark) {
  CheckBrowse();
  if (!bookmark.isValid()) return false;
  if (!DoGotoBookmark(bookmark)) return false;
  FPositionPending = false;
  FHasRecord = true;
  FEof = FBof = false;
  return true;
}

void TDataSet::SetFiltered(bool value) {
  // An unfinished edit is posted before the filter changes. Afterwards the dataset stands on the
  // first passing record, even when the value is the same as before.
  if (Active()) CheckBrowse();
  FFiltered = value;
  DoFilterChanged();
  if (Active()) First();
}

// ---- locate -------------------------------------------------------------------------------

bool TDataSet::ValuesMatch(const QVariant& field, const QVariant& wanted, unsigned options) {
  const bool fieldNull = !field.isValid() || field.isNull();
  const bool wantedNull = !wanted.isValid() || wanted.isNull();
  // A null is wanted only by null or by an empty string. A null field does not match 0, and a
  // field holding an empty string does not match a wanted null.
  if (fieldNull || wantedNull) {
    if (wantedNull) return fieldNull;
    if (wanted.typeId() == QMetaType::QString && wanted.toString().isEmpty()) return fieldNull;
    return false;
  }
  const bool fieldText = field.typeId() == QMetaType::QString;
  const bool wantedText = wanted.typeId() == QMetaType::QString;
  // One text side is enough to compare as text: an integer field 12 matches "12", and with
  // loPartialKey also "1".
  if (fieldText || wantedText) {
    const QString a = field.typeId() == QMetaType::Double ? FloatToStr(field.toDouble()) : field.toString();
    const QString b =
        wanted.typeId() == QMetaType::Double ? FloatToStr(wanted.toDouble()) : wanted.toString();
    const Qt::CaseSensitivity cs = (options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (options & loPartialKey) return a.startsWith(b, cs);
    return a.compare(b, cs) == 0;
  }
  // Any number other than zero counts as true, so a field of 2 matches true, which a comparison
  // with 1 would miss.
  if (wanted.typeId() == QMetaType::Bool) return (field.toDouble() != 0) == wanted.toBool();
  return field.toDouble() == wanted.toDouble();
}

// Searches from the first record, not from the current one. The filter is asked only about records
// whose values match, which spares calls of its handler.
bool TDataSet::DoLocate(const std::vector<int>& fields, const QVariantList& values, unsigned options) {
  if (!DoFirst()) return false;
  do {
    bool match = true;
    for (size_t i = 0; i < fields.size() && match; ++i)
      match = ValuesMatch(FBuffer[static_cast<size_t>(fields[i])], values[static_cast<int>(i)], options);
    if (match && PassesFilter()) return true;
  } while (DoNext());
  return false;
}

bool TDataSet::Locate(const QString& keyFields, const QVariantList& values, unsigned options) {
  CheckBrowse();
  const QStringList names = SplitFieldNames(keyFields);
  if (names.size() != values.size())
    throw EDatabaseError(
        QStringLiteral("%1: 検索するフィールドと値の数が合いません (%2)").arg(DisplayName(), keyFields));
  // Names are resolved before anything moves, so an unknown field throws with the position
  // unchanged.
  std::vector<int> fields;
  for (const QString& n : names) fields.push_back(FieldByName(n).Index());
  // While the first read is pending there is no record to mark. A failed search then leaves
  // FPositionPending set, and the first read still comes later.
  const QVariant mark = FHasRecord ? DoBookmark() : QVariant();
  const std::vector<QVariant> saved = FBuffer;
  if (DoLocate(fields, values, options)) {
    FPositionPending = false;
    FHasRecord = true;
    FEof = FBof = false;
    return true;
  }
  if (mark.isValid()) {
    DoGotoBookmark(mark);
    FBuffer = saved;
  } else {
    FBuffer = saved;
  }
  return false;
}

// ---- writes -------------------------------------------------------------------------------

void TDataSet::DoInitRecord() { FBuffer.assign(FFields.size(), QVariant()); }

void TDataSet::Append() { Insert(); }

void TDataSet::Insert() {
  CheckBrowse();
  FSavedBuffer.swap(FBuffer);  // kept for Cancel; the new record is made empty below
  FSavedHasRecord = FHasRecord;
  DoInitRecord();
  // The state comes before OnNewRecord, since SetCurrentValue refuses values outside an edit or
  // insert. FModified is cleared before it too, so defaults set by the handler count as a change.
  FState = TDataSetState::dsInsert;
  FModified = false;
  if (OnNewRecord) OnNewRecord(*this);
}

void TDataSet::Edit() {
  CheckActive();
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return;
  SettlePosition();
  // Editing an empty dataset begins a new record.
  if (!FHasRecord) {
    Insert();
    return;
  }
  // Refreshed before the copy is taken, so that Cancel and OldValueOf go back to the values found
  // now, not those read when the cursor came here.
  DoRefreshCurrent();
  FOldBuffer = FBuffer;
  FState = TDataSetState::dsEdit;
  FModified = false;
}

void TDataSet::Post() {
  CheckActive();
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) return;
  // Runs before the check for required fields, so the handler can still fill them in.
  if (BeforePost) BeforePost(*this);
  for (const auto& f : FFields)
    if (f->Required && f->IsNull())
      throw EDatabaseError(
          QStringLiteral("%1: フィールド %2 には値が必要です").arg(DisplayName(), f->FieldName()));
  const bool inserting = FState == TDataSetState::dsInsert;
  // The state changes only after this returns. When it throws, the dataset is still editing with
  // its values, and the caller can correct them and post again or cancel.
  DoPost(inserting);
  FState = TDataSetState::dsBrowse;
  FPositionPending = false;
  FHasRecord = true;
  FEof = FBof = false;
  FModified = false;
  FOldBuffer.clear();
  if (AfterPost) AfterPost(*this);
}

// Works on the buffers alone. An insert gets back the record that was current before it, along
// with whether there was one.
void TDataSet::Cancel() {
  if (FState == TDataSetState::dsInsert) {
    FBuffer.swap(FSavedBuffer);
    FHasRecord = FSavedHasRecord;
  } else if (FState == TDataSetState::dsEdit) {
    FBuffer = FOldBuffer;
  } else {
    return;
  }
  FState = TDataSetState::dsBrowse;
  FModified = false;
  FOldBuffer.clear();
}

void TDataSet::Delete() {
  CheckActive();
  // A record being inserted is not stored yet, so deleting it only cancels the insert and the
  // earlier record is current again.
  if (FState == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (FState == TDataSetState::dsEdit) Cancel();
  SettlePosition();
  if (!FHasRecord)
    throw EDatabaseError(QStringLiteral("%1: 削除するレコードがありません").arg(DisplayName()));
  bool has = DoDelete();
  while (has && !PassesFilter()) has = DoNext();
  // No passing record follows the deleted one, so the last passing one is taken. If 3 is refused
  // and 2 is deleted from 1, 2, 3, the cursor ends on 1; only when nothing passes does the dataset
  // become empty.
  if (!has && FFiltered && OnFilterRecord) has = LastPassing();
  if (has) {
    FHasRecord = true;
    FEof = FBof = false;
  } else {
    SetEmptyPosition();
  }
}
