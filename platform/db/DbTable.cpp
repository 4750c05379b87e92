/*
 * Walks and edits one SQLite table record by record, as a cursor over a small window of rows.
 * Opening resolves the real table name, columns, order and filter but reads no row; moves and
 * finds then fetch chunks by key values, so no statement stays open between calls. FChunk, FPos
 * and the buffer together are the current position. Column i has the same index in FCols, the
 * fields and the buffer, but is at i + 1 in a chunk row, whose first value is the rowid. The table
 * operations at the end close an open table where its structure changes.
 */
#include "platform/db/DbTable.h"

#include "platform/db/DbFunctions.h"
#include "platform/db/SqlTranslator.h"
#include "platform/rtl/SysUtils.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>

namespace {
// Rows per fetch. A jump to either end reads 64 and the moves that run past a chunk read 512, so a
// long walk needs few statements. After a find that loaded a single row, the next move outside it
// reads 64 first.
constexpr int kFirstFetch = 64;
constexpr int kNextFetch = 512;

bool IsNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }
}  // namespace

// Gives the statement as text and runs nothing. Text columns carry the CP932 collation in their
// declaration, so comparisons, ORDER BY and indexes on them follow it without naming it. The table
// must stay an ordinary rowid table: the cursor, the bookmarks and the updates find their rows by
// rowid.
QString BuildCreateTableSql(const QString& qualifiedName, const TFieldDefs& defs,
                            const QStringList& primaryKey) {
  QStringList cols;
  for (const TFieldDef& d : defs) {
    if (d.DataType == TFieldType::ftUnknown)
      throw EDatabaseError(QStringLiteral("フィールド %1 の型が決まっていません").arg(d.Name));
    QString c = TDbSession::QuoteIdent(d.Name) + u' ' + FieldTypeToDeclared(d.DataType, d.Size);
    if (IsTextFieldType(d.DataType)) c += QStringLiteral(" COLLATE ") + QLatin1String(Cp932CollationName);
    if (d.Required) c += QStringLiteral(" NOT NULL");
    cols << c;
  }
  if (!primaryKey.isEmpty()) {
    QStringList pk;
    for (const QString& f : primaryKey) {
      const int i = defs.IndexOf(f);
      if (i < 0)
        throw EDatabaseError(QStringLiteral("索引のフィールド %1 がありません").arg(f),
                             TDbErrorKind::UnknownField);
      // The key takes the spelling of the field definition, not the one the caller gave.
      pk << TDbSession::QuoteIdent(defs[i].Name);
    }
    cols << QStringLiteral("PRIMARY KEY (%1)").arg(pk.join(u','));
  }
  return QStringLiteral("CREATE TABLE %1 (%2)").arg(qualifiedName, cols.join(u','));
}

// ---- names and session --------------------------------------------------------------------

void TTable::SetTableName(const QString& name) {
  // The session is kept, since only the table changes. The fields of the old table stay until
  // DoOpen sees that the real name differs.
  if (name == FTableName) return;
  if (Active()) Close();
  FTableName = name;
}

void TTable::SetTableFileName(const QString& fileName) {
  if (Active()) Close();
  FTableFileName = fileName;
  // The held session belongs to the former file or folder; the next use opens the right one
  // through EnsureSession.
  FSession.reset();
  if (FTableName.isEmpty()) FTableName = TDbSession::StripTableName(QFileInfo(fileName).fileName());
}

void TTable::SetDatabaseName(const QString& folder) {
  if (folder == FDatabaseName) return;
  TDataSet::SetDatabaseName(folder);
  FSession.reset();
}

// An index name and a list of index fields exclude each other: setting one clears the other. An
// open table takes the new order at once and goes to its first record, because the chunk was read
// in the old order.
void TTable::SetIndexName(const QString& name) {
  FIndexName = name;
  FIndexFieldNames.clear();
  if (Active()) {
    ResolveOrder();
    First();
  }
}

void TTable::SetIndexFieldNames(const QString& names) {
  FIndexFieldNames = names;
  FIndexName.clear();
  if (Active()) {
    ResolveOrder();
    First();
  }
}

QString TTable::ObjectNameForMessages() const { return FTableName.isEmpty() ? Name : FTableName; }

// Opens the session on first use and keeps it until the file or folder changes. A table file wins
// over the folder, and it is created when it does not exist.
std::shared_ptr<TDbSession> TTable::EnsureSession() {
  if (!FSession) {
    if (!FTableFileName.isEmpty())
      FSession = TDbSession::OpenFile(FTableFileName, true);
    else
      FSession = TDbSession::ForFolder(FDatabaseName);
  }
  return FSession;
}

std::shared_ptr<TDbSession> TTable::Session() { return EnsureSession(); }

QString TTable::RealTableName() {
  auto s = EnsureSession();
  QString real = s->ResolveTableName(FTableName);
  if (real.isEmpty() && !FTableFileName.isEmpty()) {
    // A table file holds one table; its name inside may differ in case or be another.
    const QStringList names = s->TableNames(true);
    if (names.size() == 1) real = names.first();
  }
  return real;
}

QString TTable::Ident() {
  const QString real = RealTableName();
  if (real.isEmpty())
    throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません").arg(FTableName),
                         TDbErrorKind::UnknownTable);
  return EnsureSession()->TableIdent(real);
}

bool TTable::Exists() {
  // Asked before the session is opened, because opening a table file would create it and leave an
  // empty file behind a mere question.
  if (!FTableFileName.isEmpty() && !QFileInfo::exists(FTableFileName)) return false;
  return !RealTableName().isEmpty();
}

// SQLite's index names are unique in a whole schema, not per table, so the table's name goes in
// front: index "Date" of "Slip" is stored as "Slip$Date". Code that reads the names back cuts at
// the first "$"; a name without one is taken whole, as indexOf gives -1 and mid starts at 0.
QString TTable::IndexSqlName(const QString& indexName) const {
  return TDbSession::StripTableName(FTableName) + u'$' + indexName;
}

// ---- open and the order -------------------------------------------------------------------

// The fields of the last opening are kept while the table is the same one of the same
// connection and the catalogue has not changed since: a data module that opens its tables
// for every save builds them once.
void TTable::DoOpen() {
  auto s = EnsureSession();
  const QString real = RealTableName();
  if (real.isEmpty())
    throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません").arg(FTableName),
                         TDbErrorKind::UnknownTable);
  // The generation differs between connections as well, so this one comparison also notices that
  // the table was given another session.
  const bool same = FieldCount() > 0 && FFieldsGeneration == s->CatalogueGeneration() && real == FReal;
  if (!same) {
    ClearFields();
    FReal = real;
    FIdent = (real.startsWith(u'~') ? QStringLiteral("temp.") : QStringLiteral("main.")) +
             TDbSession::QuoteIdent(real);
    // Copied into the table, because the session's reference holds only until the next catalogue
    // call.
    FCols = s->ColumnsOfResolved(FReal);
    QStringList sel{QStringLiteral("rowid")};
    FHasAutoInc = false;
    FQuotedCols.clear();
    // The kept INSERT and UPDATE texts name columns by position in the old FCols, so they must go
    // whenever the columns are read again.
    FWriteSql.clear();
    for (const auto& c : FCols) {
      AddField(c.Name, c.DataType, c.Size).Required = c.NotNull;
      FQuotedCols << TDbSession::QuoteIdent(c.Name);
      sel << FQuotedCols.back();
      FHasAutoInc = FHasAutoInc || c.DataType == TFieldType::ftAutoInc;
    }
    FSelect = sel.join(u',');
    // Stored after the columns were read, so that it is the generation they belong to.
    FFieldsGeneration = s->CatalogueGeneration();
  }
  // The order and the filter are worked out on every opening, even when the fields are kept: the
  // index name, the field list or the filter text may have been set while the table was closed.
  ResolveOrder();
  DoFilterChanged();
  FChunk.clear();
  FPos = -1;
  FRowInBuffer = false;
}

void TTable::DoClose() {
  FChunk.clear();
  FPos = -1;
  FRowInBuffer = false;
}

// Fills FOrder with field positions from the index fields, else from the named index, else from
// the primary key. Without any of these FOrder stays empty and the rowid alone gives the order. A
// name that is not found raises an error.
void TTable::ResolveOrder() {
  FOrder.clear();
  QStringList names;
  if (!FIndexFieldNames.isEmpty()) {
    names = SplitFieldNames(FIndexFieldNames);
  } else if (!FIndexName.isEmpty()) {
    bool found = false;
    for (const auto& idx : EnsureSession()->Indexes(FReal)) {
      const QString shortName = idx.Name.mid(idx.Name.indexOf(u'$') + 1);
      if (shortName.compare(FIndexName, Qt::CaseInsensitive) == 0 ||
          idx.Name.compare(FIndexName, Qt::CaseInsensitive) == 0) {
        names = idx.Fields;
        found = true;
        break;
      }
    }
    if (!found)
      throw EDatabaseError(
          QStringLiteral("テーブル %1: 索引 %2 が見つかりません").arg(FTableName, FIndexName));
  } else {
    std::vector<std::pair<int, QString>> pk;
    for (const auto& c : FCols)
      if (c.PrimaryKeyOrder > 0) pk.emplace_back(c.PrimaryKeyOrder, c.Name);
    // The columns come in table order, which need not be key order; sorting by the position in the
    // key puts them right.
    std::sort(pk.begin(), pk.end());
    for (const auto& p : pk) names << p.second;
  }
  for (const QString& n : names) {
    TField* f = FindField(n);
    if (!f)
      throw EDatabaseError(QStringLiteral("テーブル %1: フィールド %2 が見つかりません").arg(FTableName, n),
                           TDbErrorKind::UnknownField);
    FOrder.push_back(f->Index());
  }
}

QStringList TTable::KeyFieldNames() {
  QStringList names;
  for (int i : FOrder) names << Fields(i).FieldName();
  return names;
}

// The rowid comes last to make the order total: rows with equal keys still have one fixed
// sequence, and KeyCondition can continue from exactly one of them. DESC applies to a single term
// in SQL, so it is repeated on each.
QString TTable::OrderBy(bool descending) const {
  QStringList parts;
  const QString dir = descending ? QStringLiteral(" DESC") : QString();
  for (int i : FOrder) parts << TDbSession::QuoteIdent(FCols[static_cast<size_t>(i)].Name) + dir;
  parts << QStringLiteral("rowid") + dir;
  return QStringLiteral(" ORDER BY ") + parts.join(u',');
}

// Brings a value given by a caller to the form the key column stores, so that the comparison is
// made between like types and equally cut texts.
QVariant TTable::KeyValue(int orderPos, const QVariant& v) const {
  const auto& c = FCols[static_cast<size_t>(FOrder[static_cast<size_t>(orderPos)])];
  return CanonicalFieldValue(c.DataType, c.Size, v, c.Name);
}

// Builds the condition that the range and the filter text put on every fetch and count. The
// placeholders stand in the order start, end, and params is filled in that same order; the filter
// text adds no values. Callers append their own conditions and values behind these.
QString TTable::BaseWhere(QVariantList& params) const {
  QStringList conds;
  if (FRanged) {
    // Start and end may name fewer fields than the order has, and not equally many. In the order
    // Date, No, a start of (D1, 5) and an end of (D2) give (Date,No)>=(?,?) AND Date<=?, so all
    // numbers of the last day are inside. Values beyond the order's fields are ignored.
    const int n =
        static_cast<int>(std::min<size_t>(FOrder.size(), std::max(FRangeStart.size(), FRangeEnd.size())));
    QStringList cols;
    for (int i = 0; i < n; ++i)
      cols << TDbSession::QuoteIdent(FCols[static_cast<size_t>(FOrder[static_cast<size_t>(i)])].Name);
    auto bound = [&](const QVariantList& values, const QString& op) {
      const int m = static_cast<int>(std::min<qsizetype>(values.size(), n));
      if (m == 0) return;
      QStringList marks;
      for (int i = 0; i < m; ++i) {
        marks << QStringLiteral("?");
        params << KeyValue(i, values[i]);
      }
      if (m == 1)
        conds << cols[0] + op + marks[0];
      else
        conds << QStringLiteral("(%1)%2(%3)").arg(cols.mid(0, m).join(u','), op, marks.join(u','));
    };
    bound(FRangeStart, QStringLiteral(">="));
    bound(FRangeEnd, QStringLiteral("<="));
  }
  if (Filtered() && !FFilterSql.isEmpty()) conds << u'(' + FFilterSql + u')';
  return conds.join(QStringLiteral(" AND "));
}

// Gives the condition for the rows that follow or precede the given row in the current order, and
// adds its values to params. It compares values only, so it works for a row that has just been
// deleted too.
QString TTable::KeyCondition(const Row& row, bool after, QVariantList& params) const {
  // The row's position in the order: its key values, then its rowid.
  std::vector<QString> cols;
  std::vector<QVariant> vals;
  for (int i : FOrder) {
    cols.push_back(TDbSession::QuoteIdent(FCols[static_cast<size_t>(i)].Name));
    vals.push_back(row[static_cast<size_t>(i) + 1]);
  }
  cols.push_back(QStringLiteral("rowid"));
  vals.push_back(row[0]);
  const bool anyNull = std::any_of(vals.begin(), vals.end(), IsNullValue);
  // A row value comparison leaves out every row with a null in a key column. Going forward
  // that is right (nulls sort first, before the row); going back those rows come before it,
  // so the way back is spelled out (unless the order is the rowid's alone, never null).
  if (!anyNull && (after || cols.size() == 1)) {
    QStringList marks;
    for (const auto& v : vals) {
      marks << QStringLiteral("?");
      params << v;
    }
    if (cols.size() == 1) return cols[0] + (after ? u'>' : u'<') + marks[0];
    QStringList names(cols.begin(), cols.end());
    return QStringLiteral("(%1)%2(%3)")
        .arg(names.join(u','), after ? QStringLiteral(">") : QStringLiteral("<"), marks.join(u','));
  }
  // Nulls sort first; spelled out term by term.
  QStringList terms;
  // Each term holds the earlier columns equal and moves on in the next one. Forward from A=2, B
  // null, rowid 7 this gives (A>2) OR (A=2 AND B IS NOT NULL) OR (A=2 AND B IS NULL AND rowid>7).
  // A null needs IS NULL here, since "=" with a null is never true.
  for (size_t i = 0; i < cols.size(); ++i) {
    QStringList parts;
    for (size_t j = 0; j < i; ++j) {
      if (IsNullValue(vals[j]))
        parts << cols[j] + QStringLiteral(" IS NULL");
      else {
        parts << cols[j] + QStringLiteral("=?");
        params << vals[j];
      }
    }
    if (after) {
      if (IsNullValue(vals[i]))
        parts << cols[i] + QStringLiteral(" IS NOT NULL");
      else {
        parts << cols[i] + QStringLiteral(">?");
        params << vals[i];
      }
    } else {
      if (IsNullValue(vals[i])) continue;  // nothing sorts before a null
      parts << QStringLiteral("(%1<? OR %1 IS NULL)").arg(cols[i]);
      params << vals[i];
    }
    terms << u'(' + parts.join(QStringLiteral(" AND ")) + u')';
  }
  if (terms.isEmpty()) return QStringLiteral("0");
  return u'(' + terms.join(QStringLiteral(" OR ")) + u')';
}

// The one place where the cursor's moves and finds read rows in order. A descending fetch takes
// the rows nearest the end or before the current one, then turns them round, so that a chunk is in
// ascending order whichever way it was read. FSelect puts the rowid first.
std::vector<TTable::Row> TTable::Fetch(const QString& extraWhere, const QVariantList& extraParams,
                                       bool descending, int limit) {
  QVariantList params;
  QString where = BaseWhere(params);
  if (!extraWhere.isEmpty()) {
    where = where.isEmpty() ? extraWhere : where + QStringLiteral(" AND ") + extraWhere;
    // Behind the range's values, as the extra condition stands behind the range's in the text.
    params << extraParams;
  }
  QString sql = QStringLiteral("SELECT %1 FROM %2").arg(FSelect, FIdent);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  sql += OrderBy(descending);
  sql += QStringLiteral(" LIMIT %1").arg(limit);
  auto rows = FSession->SelectRows(sql, params);
  if (descending) std::reverse(rows.begin(), rows.end());
  return rows;
}

// Makes rows the new window and fills the buffer from row pos, which must exist. The flag is
// dropped first: these rows carry their own values, and copying the buffer into one of them later
// would spoil it.
void TTable::SetChunk(std::vector<Row> rows, int pos) {
  FRowInBuffer = false;
  FChunk = std::move(rows);
  FPos = pos;
  LoadBuffer();
}

void TTable::LoadBuffer() {
  auto& buf = Buffer();
  const Row& row = FChunk[static_cast<size_t>(FPos)];
  buf.resize(FCols.size());
  for (size_t i = 0; i < FCols.size(); ++i) buf[i] = row[i + 1];
}

// Stands on the first row, in the table's order, that meets the condition as well as the range and
// the filter. When there is none, chunk and buffer stay as they were. The window is then one row,
// so the next move fetches its neighbours.
bool TTable::LoadSingle(const QString& where, const QVariantList& params) {
  auto rows = Fetch(where, params, false, 1);
  if (rows.empty()) return false;
  SetChunk(std::move(rows), 0);
  FFetchSize = kFirstFetch;
  return true;
}

// Reads the row by rowid alone, without range or filter: a record just inserted or refreshed stays
// current even when its values put it outside them.
bool TTable::ReloadByRowId(qint64 rowid) {
  auto rows = FSession->SelectRows(QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?").arg(FSelect, FIdent),
                                   {QVariant::fromValue<qint64>(rowid)});
  if (rows.empty()) return false;
  SetChunk(std::move(rows), 0);
  return true;
}

// ---- moves --------------------------------------------------------------------------------

bool TTable::DoFirst() {
  auto rows = Fetch(QString(), {}, false, kFirstFetch);
  if (rows.empty()) return false;
  FFetchSize = kNextFetch;
  SetChunk(std::move(rows), 0);
  return true;
}

// Reads the last 64 rows backwards. With 200 rows the chunk holds rows 137 to 200 and FPos is 63,
// so moving back through them needs no further statement.
bool TTable::DoLast() {
  auto rows = Fetch(QString(), {}, true, kFirstFetch);
  if (rows.empty()) return false;
  FFetchSize = kNextFetch;
  const int last = static_cast<int>(rows.size()) - 1;
  SetChunk(std::move(rows), last);
  return true;
}

bool TTable::DoNext() {
  if (FPos < 0 || FChunk.empty()) return false;
  // Before anything else: loading the next row overwrites the buffer, which may hold the only copy
  // of a row just written, and KeyCondition needs that row's key values.
  TakeRowFromBuffer();
  if (FPos + 1 < static_cast<int>(FChunk.size())) {
    ++FPos;
    LoadBuffer();
    return true;
  }
  QVariantList params;
  const QString cond = KeyCondition(FChunk[static_cast<size_t>(FPos)], true, params);
  auto rows = Fetch(cond, params, false, FFetchSize);
  // At the end nothing is changed: the chunk and FPos still stand on the last row, and a later
  // call asks again and finds rows added since.
  if (rows.empty()) return false;
  FFetchSize = kNextFetch;
  SetChunk(std::move(rows), 0);
  return true;
}

bool TTable::DoPrior() {
  if (FPos < 0 || FChunk.empty()) return false;
  TakeRowFromBuffer();
  if (FPos > 0) {
    --FPos;
    LoadBuffer();
    return true;
  }
  QVariantList params;
  const QString cond = KeyCondition(FChunk[static_cast<size_t>(FPos)], false, params);
  auto rows = Fetch(cond, params, true, FFetchSize);
  if (rows.empty()) return false;
  FFetchSize = kNextFetch;
  const int last = static_cast<int>(rows.size()) - 1;
  SetChunk(std::move(rows), last);
  return true;
}

int TTable::DoRecordCount() {
  // A handler in the program cannot be asked from SQL, so the count is left to the base class.
  // Without one the engine counts what the range and the filter text let through.
  if (Filtered() && OnFilterRecord) return TDataSet::DoRecordCount();
  QVariantList params;
  const QString where = BaseWhere(params);
  QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(FIdent);
  if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
  return FSession->SelectValue(sql, params).toInt();
}

// A bookmark is the rowid. It survives changes of order and of the row's own values, but going to
// it still applies the range and the filter, so a row outside them is not found.
QVariant TTable::DoBookmark() {
  if (FPos < 0 || FChunk.empty()) return QVariant();
  return FChunk[static_cast<size_t>(FPos)][0];
}

bool TTable::DoGotoBookmark(const QVariant& bookmark) {
  if (!bookmark.isValid()) return false;
  QVariantList params{bookmark};
  return LoadSingle(QStringLiteral("rowid=?"), params);
}

void TTable::DoFilterChanged() {
  FFilterSql.clear();
  // Before the first opening there is neither a session nor a real name to translate against;
  // DoOpen calls this again once both exist. The text is translated whether or not filtering is
  // on, and BaseWhere decides about its use.
  if (!Filter.trimmed().isEmpty() && FSession && !FReal.isEmpty()) {
    TSqlTranslator tr(*FSession);
    FFilterSql = tr.TranslateCondition(Filter, FReal);
  }
}

// ---- finds --------------------------------------------------------------------------------

bool TTable::DoLocate(const std::vector<int>& fields, const QVariantList& values, unsigned options) {
  if (Filtered() && OnFilterRecord) return TDataSet::DoLocate(fields, values, options);
  QStringList conds;
  QVariantList params;
  for (size_t i = 0; i < fields.size(); ++i) {
    const auto& c = FCols[static_cast<size_t>(fields[i])];
    const QString col = TDbSession::QuoteIdent(c.Name);
    QVariant v = values[static_cast<int>(i)];
    // A partial text is left as the caller gave it; other values are converted to the column's
    // type and size first.
    if (!IsNullValue(v) && !(IsTextFieldType(c.DataType) && (options & loPartialKey)))
      v = CanonicalFieldValue(c.DataType, c.Size, v, c.Name);
    // An empty text is looked for as NULL, which is how the field layer stores it.
    if (IsNullValue(v) ||
        (v.typeId() == QMetaType::QString && v.toString().isEmpty() && IsTextFieldType(c.DataType))) {
      conds << col + QStringLiteral(" IS NULL");
      continue;
    }
    if (IsTextFieldType(c.DataType) && (options & (loPartialKey | loCaseInsensitive))) {
      const QString lhs = (options & loCaseInsensitive) ? QStringLiteral("lower(%1)").arg(col) : col;
      const QString rhs = (options & loCaseInsensitive) ? QStringLiteral("lower(?)") : QStringLiteral("?");
      if (options & loPartialKey) {
        // The start of the column is cut to the length of the value and compared: for "ab" the
        // test is substr(Name,1,2)='ab'. Unlike LIKE, this needs no escaping of "%" and "_". The
        // value stands twice in the text and is therefore bound twice.
        conds << QStringLiteral("substr(%1,1,length(?))=%2").arg(lhs, rhs);
        params << v << v;
      } else {
        conds << lhs + u'=' + rhs;
        params << v;
      }
      continue;
    }
    conds << col + QStringLiteral("=?");
    params << v;
  }
  return LoadSingle(conds.join(QStringLiteral(" AND ")), params);
}

bool TTable::FindKey(const QVariantList& values) {
  CheckBrowse();
  if (FOrder.empty())
    throw EDatabaseError(QStringLiteral("テーブル %1 には索引がありません").arg(FTableName));
  QStringList conds;
  QVariantList params;
  // Fewer values than key fields are enough: the first row, in order, that matches the leading
  // fields is taken.
  const int n = static_cast<int>(std::min<size_t>(FOrder.size(), values.size()));
  for (int i = 0; i < n; ++i) {
    const QString col =
        TDbSession::QuoteIdent(FCols[static_cast<size_t>(FOrder[static_cast<size_t>(i)])].Name);
    const QVariant v = KeyValue(i, values[i]);
    if (IsNullValue(v))
      conds << col + QStringLiteral(" IS NULL");
    else {
      conds << col + QStringLiteral("=?");
      params << v;
    }
  }
  // Position and buffer are kept because the filter can be tested only on a loaded row: a row that
  // PassesFilter refuses has already replaced them and must be undone.
  const QVariant mark = DoBookmark();
  const std::vector<QVariant> saved = Buffer();
  auto rows = Fetch(conds.join(QStringLiteral(" AND ")), params, false, 1);
  if (rows.empty()) {
    Buffer() = saved;
    return false;
  }
  SetChunk(std::move(rows), 0);
  FFetchSize = kFirstFetch;
  if (!PassesFilter()) {
    if (mark.isValid()) DoGotoBookmark(mark);
    Buffer() = saved;
    return false;
  }
  SetPositioned();
  return true;
}

// Goes to the first row whose key is not below the values, or to the last row when there is none:
// with keys 10, 20 and 30, the value 15 finds 20 and 35 ends on 30.
void TTable::FindNearest(const QVariantList& values) {
  CheckBrowse();
  const int n = static_cast<int>(std::min<size_t>(FOrder.size(), values.size()));
  QStringList cols, marks;
  QVariantList params;
  for (int i = 0; i < n; ++i) {
    cols << TDbSession::QuoteIdent(FCols[static_cast<size_t>(FOrder[static_cast<size_t>(i)])].Name);
    marks << QStringLiteral("?");
    params << KeyValue(i, values[i]);
  }
  const QString cond = n == 1 ? cols[0] + QStringLiteral(">=?")
                              : QStringLiteral("(%1)>=(%2)").arg(cols.join(u','), marks.join(u','));
  if (n > 0 && LoadSingle(cond, params)) {
    SetPositioned();
    return;
  }
  Last();
}

// The values are kept as given and converted at each query against the order of that moment. The
// range therefore follows a later change of index, where the same values apply to other fields.
void TTable::SetRange(const QVariantList& startValues, const QVariantList& endValues) {
  CheckBrowse();
  FRangeStart = startValues;
  FRangeEnd = endValues;
  FRanged = true;
  First();
}

void TTable::CancelRange() {
  FRanged = false;
  FRangeStart.clear();
  FRangeEnd.clear();
  if (Active()) First();
}

// ---- writes -------------------------------------------------------------------------------

void TTable::DoRefreshCurrent() {
  if (FPos < 0) return;
  const qint64 rowid = FChunk[static_cast<size_t>(FPos)][0].toLongLong();
  if (!ReloadByRowId(rowid))
    throw EDatabaseError(
        QStringLiteral("テーブル %1: レコードは他のパソコンで削除されました").arg(FTableName));
}

void TTable::DoPost(bool inserting) {
  if (ReadOnly)
    throw EDatabaseError(QStringLiteral("テーブル %1 は読み取り専用です").arg(FTableName),
                         TDbErrorKind::ReadOnly);
  auto& buf = Buffer();
  if (inserting) {
    // A new record starts empty and every value comes through its field, which makes it
    // canonical for the column (type, text size): nothing to convert again.
    // The statement depends on which fields are set: made once per set of fields.
    QByteArray shape(static_cast<qsizetype>(FCols.size()) + 1, 'n');
    // One letter per column after the kind of statement: with No an unset autoincrement, Name set
    // and Memo empty the shape is "Iavn". "I" and "U" keep inserts and updates apart in the same
    // cache.
    shape[0] = 'I';
    QVariantList params;
    params.reserve(static_cast<qsizetype>(FCols.size()));
    for (size_t i = 0; i < FCols.size(); ++i) {
      if (IsNullValue(buf[i])) {
        if (FCols[i].DataType == TFieldType::ftAutoInc) shape[static_cast<qsizetype>(i) + 1] = 'a';
        // An empty field is left out of the statement, so the engine gives the column its default.
        continue;
      }
      shape[static_cast<qsizetype>(i) + 1] = 'v';
      params << buf[i];
    }
    QString& sql = FWriteSql[shape];
    if (sql.isEmpty()) {
      QStringList cols, vals;
      for (size_t i = 0; i < FCols.size(); ++i) {
        const char kind = shape[static_cast<qsizetype>(i) + 1];
        if (kind == 'n') continue;
        const QString& col = FQuotedCols[static_cast<qsizetype>(i)];
        cols << col;
        // The next number is worked out inside the INSERT itself, so no other PC can take it
        // between the reading and the writing. An empty table gives 1, a highest value of 41 gives
        // 42.
        vals << (kind == 'a' ? QStringLiteral("(SELECT COALESCE(MAX(%1),0)+1 FROM %2)").arg(col, FIdent)
                             : QStringLiteral("?"));
      }
      sql = cols.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(FIdent)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(FIdent, cols.join(u','), vals.join(u','));
    }
    try {
      FSession->ExecNative(sql, params);
    } catch (EDatabaseError& e) {
      if (e.Kind() == TDbErrorKind::KeyViolation)
        throw EDatabaseError(QStringLiteral("テーブル %1: キーが重複しています。").arg(FTableName), e.Kind(),
                             e.EngineCode());
      throw;
    }
    // This is the last insert of the whole connection, which other tables share, so it must be
    // read before anything else is inserted.
    const qint64 rowid = sqlite3_last_insert_rowid(FSession->Handle());
    // An autoincrement value is the engine's: the row is read back. Otherwise the row is
    // what was written, as SQLite stores it.
    if (FHasAutoInc)
      ReloadByRowId(rowid);
    else
      StandOnWrittenRow(rowid);
    return;
  }
  // An edited record holds what was read: values of other programs (a text longer than
  // its field) are made canonical before they are compared and written.
  for (size_t i = 0; i < FCols.size(); ++i)
    if (!IsNullValue(buf[i]))
      buf[i] = CanonicalFieldValue(FCols[i].DataType, FCols[i].Size, buf[i], FCols[i].Name);
  const qint64 rowid = FChunk[static_cast<size_t>(FPos)][0].toLongLong();
  QByteArray shape(static_cast<qsizetype>(FCols.size()) + 1, 'n');
  shape[0] = 'U';
  QVariantList params;
  bool any = false;
  for (size_t i = 0; i < FCols.size(); ++i) {
    const QVariant& old = OldValueOf(static_cast<int>(i));
    // Only the fields that changed are written, so a change another PC made to a different field
    // of the row survives. The second test is needed because a null can compare equal to an empty
    // value, and that change must be written too.
    if (buf[i] == old && IsNullValue(buf[i]) == IsNullValue(old)) continue;
    shape[static_cast<qsizetype>(i) + 1] = 'v';
    params << buf[i];
    any = true;
  }
  if (any) {
    QString& sql = FWriteSql[shape];
    if (sql.isEmpty()) {
      QStringList sets;
      for (size_t i = 0; i < FCols.size(); ++i)
        if (shape[static_cast<qsizetype>(i) + 1] == 'v') sets << FQuotedCols[static_cast<qsizetype>(i)] + QStringLiteral("=?");
      sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(FIdent, sets.join(u','));
    }
    // The rowid belongs to the last placeholder, behind the changed values: a new Name alone has
    // the shape "Unvn" and the parameters name, rowid.
    params << QVariant::fromValue<qint64>(rowid);
    int changed = 0;
    try {
      changed = FSession->ExecNative(sql, params);
    } catch (EDatabaseError& e) {
      if (e.Kind() == TDbErrorKind::KeyViolation)
        throw EDatabaseError(QStringLiteral("テーブル %1: キーが重複しています。").arg(FTableName), e.Kind(),
                             e.EngineCode());
      throw;
    }
    // SQLite counts a matched row even when its values stay the same, so zero means that the rowid
    // is gone.
    if (changed == 0)
      throw EDatabaseError(
          QStringLiteral("テーブル %1: レコードは他のパソコンで削除されました").arg(FTableName));
  }
  // The row was read again just before the edit (DoRefreshCurrent): with the changes
  // written it is the buffer.
  StandOnWrittenRow(rowid);
}

// The buffer is the row now, as SQLite stores it; the chunk holds its rowid, and its values
// are taken from the buffer only when a move needs them (most writers close the table).
void TTable::StandOnWrittenRow(qint64 rowid) {
  auto& buf = Buffer();
  for (size_t i = 0; i < FCols.size(); ++i) {
    QVariant& v = buf[i];
    // Only a real that the column keeps as an integer, or a number it keeps as a real,
    // changes: most values are taken as they are.
    const int type = v.typeId();
    const char affinity = FCols[i].Affinity;
    // A 3.0 in a numeric column is read back as the integer 3, and a 5 in a real column as 5.0.
    // Converting here keeps the buffer equal to what a fresh read would give, so a later
    // comparison sees no false change.
    if (((affinity == 'I' || affinity == 'N') && (type == QMetaType::Double || type == QMetaType::Float)) ||
        (affinity == 'R' && type != QMetaType::Double && type != QMetaType::QString &&
         type != QMetaType::QByteArray && !IsNullValue(v)))
      v = StoredColumnValue(affinity, v);
  }
  // The former neighbours are dropped, since a changed key may have moved the row to another place
  // in the order. The next move fetches around the new key.
  if (FChunk.size() != 1) {
    FChunk.clear();
    FChunk.emplace_back();
  }
  Row& row = FChunk.front();
  row.resize(1);
  row[0] = QVariant::fromValue<qint64>(rowid);
  FPos = 0;
  FRowInBuffer = true;
}

// The values of the row written last, from the buffer (which holds them while the table
// browses), before a move or a deletion compares with them.
void TTable::TakeRowFromBuffer() {
  if (!FRowInBuffer) return;
  // Cleared so that the copy is made once; from here on the chunk row is complete.
  FRowInBuffer = false;
  if (FPos < 0 || FChunk.empty()) return;
  const auto& buf = Buffer();
  Row& row = FChunk[static_cast<size_t>(FPos)];
  row.resize(FCols.size() + 1);
  for (size_t i = 0; i < FCols.size(); ++i) row[i + 1] = i < buf.size() ? buf[i] : QVariant();
}

bool TTable::DoDelete() {
  if (ReadOnly)
    throw EDatabaseError(QStringLiteral("テーブル %1 は読み取り専用です").arg(FTableName),
                         TDbErrorKind::ReadOnly);
  TakeRowFromBuffer();
  // A copy, because SetChunk replaces the chunk while the row's values are still needed to find
  // its neighbours.
  const Row row = FChunk[static_cast<size_t>(FPos)];
  FSession->ExecNative(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(FIdent), {row[0]});
  QVariantList params;
  QString cond = KeyCondition(row, true, params);
  // After a deletion the cursor stands on the following row, else on the one before. When neither
  // exists the position is emptied and false tells the caller that there is no record left.
  auto rows = Fetch(cond, params, false, kFirstFetch);
  if (!rows.empty()) {
    SetChunk(std::move(rows), 0);
    return true;
  }
  params.clear();
  cond = KeyCondition(row, false, params);
  rows = Fetch(cond, params, true, kFirstFetch);
  if (!rows.empty()) {
    const int last = static_cast<int>(rows.size()) - 1;
    SetChunk(std::move(rows), last);
    return true;
  }
  FChunk.clear();
  FPos = -1;
  FRowInBuffer = false;
  return false;
}

// ---- table operations ---------------------------------------------------------------------

void TTable::CreateTable() {
  // Makes the table and its indexes from the definitions, replacing a table of that name with its
  // data. It is one transaction: when an index cannot be made, the old table is still there. A
  // work table goes to the temporary schema and does not take the data file's write lock.
  if (Active()) Close();
  auto s = EnsureSession();
  if (FieldDefs().Count() == 0)
    throw EDatabaseError(QStringLiteral("テーブル %1 のフィールドが定義されていません").arg(FTableName));
  const QString name = TDbSession::StripTableName(FTableName);
  const bool work = TDbSession::IsWorkTableName(name);
  const QString qualified =
      (work ? QStringLiteral("temp.") : QStringLiteral("main.")) + TDbSession::QuoteIdent(name);
  QStringList pk;
  if (const TIndexDef* p = FIndexDefs.Primary()) pk = SplitFieldNames(p->Fields);
  TDbTransaction tx(*s, work ? TDbSession::TWrites::WorkTablesOnly : TDbSession::TWrites::DataFile);
  const QString existing = s->ResolveTableName(name);
  if (!existing.isEmpty()) s->ExecNative(QStringLiteral("DROP TABLE ") + s->TableIdent(existing));
  s->ExecNative(BuildCreateTableSql(qualified, FieldDefs(), pk));
  // The catalogue still describes the dropped table and must not be used for the new one.
  s->SchemaChanged();
  for (const TIndexDef& d : FIndexDefs) {
    if (d.Options & ixPrimary) continue;
    QStringList cols;
    for (const QString& f : SplitFieldNames(d.Fields)) {
      const int i = FieldDefs().IndexOf(f);
      if (i < 0)
        throw EDatabaseError(QStringLiteral("索引のフィールド %1 がありません").arg(f),
                             TDbErrorKind::UnknownField);
      cols << TDbSession::QuoteIdent(FieldDefs()[i].Name) +
                  ((d.Options & ixDescending) ? QStringLiteral(" DESC") : QString());
    }
    // SQLite wants the schema in front of the index name; the table after ON is named without one
    // and is looked up in the index's schema.
    s->ExecNative(QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
                      .arg((d.Options & ixUnique) ? QStringLiteral("UNIQUE ") : QString(),
                           work ? QStringLiteral("temp.") : QStringLiteral("main."),
                           TDbSession::QuoteIdent(IndexSqlName(d.Name)), TDbSession::QuoteIdent(name),
                           cols.join(u',')));
  }
  tx.Commit();
  s->SchemaChanged();
}

void TTable::DeleteTable() {
  if (Active()) Close();
  auto s = EnsureSession();
  s->ExecNative(QStringLiteral("DROP TABLE ") + Ident());
  s->SchemaChanged();
}

void TTable::EmptyTable() {
  const bool wasActive = Active();
  if (wasActive) CheckBrowse();
  // Deletes every row, whatever range or filter is set; the table and its indexes remain.
  EnsureSession()->ExecNative(QStringLiteral("DELETE FROM ") + Ident());
  if (wasActive) First();
}

void TTable::RenameTable(const QString& newName) {
  if (Active()) Close();
  auto s = EnsureSession();
  const QString ident = Ident();
  const QString real = RealTableName();
  const QString target = TDbSession::StripTableName(newName);
  // The new name may not belong to another table. It is compared without regard to case, as the
  // catalogue finds names.
  if (!s->ResolveTableName(target).isEmpty() &&
      s->ResolveTableName(target).compare(real, Qt::CaseInsensitive) != 0)
    throw EDatabaseError(QStringLiteral("テーブル %1 は既にあります").arg(target));
  const QString schema = real.startsWith(u'~') ? QStringLiteral("temp") : QStringLiteral("main");
  TDbTransaction tx(*s);
  // Index names carry the table name; they are made again under the new one.
  const auto indexes = s->SelectRows(
      QStringLiteral(
          "SELECT name, sql FROM %1.sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL")
          .arg(schema),
      {real});
  for (const auto& idx : indexes)
    s->ExecNative(QStringLiteral("DROP INDEX %1.%2").arg(schema, TDbSession::QuoteIdent(idx[0].toString())));
  s->ExecNative(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(ident, TDbSession::QuoteIdent(target)));
  for (const auto& idx : indexes) {
    const QString oldName = idx[0].toString();
    const QString shortName = oldName.mid(oldName.indexOf(u'$') + 1);
    QString sql = idx[1].toString();
    // What follows the first bracket behind ON, the column list with any DESC, is taken over as it
    // stands; only the names in front are new. Renaming Slip to Order turns "Slip$Date" into
    // "Order$Date".
    const int on = sql.indexOf(QLatin1String(" ON "), 0, Qt::CaseInsensitive);
    const int paren = sql.indexOf(u'(', on);
    const bool unique = sql.startsWith(QLatin1String("CREATE UNIQUE"), Qt::CaseInsensitive);
    sql = QStringLiteral("CREATE %1INDEX %2.%3 ON %4 %5")
              .arg(unique ? QStringLiteral("UNIQUE ") : QString(), schema,
                   TDbSession::QuoteIdent(target + u'$' + shortName), TDbSession::QuoteIdent(target),
                   sql.mid(paren));
    s->ExecNative(sql);
  }
  tx.Commit();
  s->SchemaChanged();
  // Changed only after the commit, so a failed rename leaves this object on the old table.
  FTableName = newName;
}

void TTable::AddIndex(const QString& name, const QString& fields, unsigned options) {
  const bool wasActive = Active();
  if (wasActive) Close();
  auto s = EnsureSession();
  const QString real = RealTableName();
  const QString ident = Ident();
  const auto& cols = s->Columns(real);
  QStringList list;
  // FieldIdent raises an error for an unknown field, so a wrong name is caught before anything is
  // changed.
  for (const QString& f : SplitFieldNames(fields)) list << s->FieldIdent(real, f);
  const bool work = real.startsWith(u'~');
  const QString schema = work ? QStringLiteral("temp.") : QStringLiteral("main.");
  if (options & ixPrimary) {
    // SQLite cannot add a primary key to a table: the table is made again with it. Rows
    // that repeat a key make this fail and leave the table as it was.
    TFieldDefs defs;
    // A column without a known type becomes a float, because BuildCreateTableSql refuses an
    // unknown type.
    for (const auto& c : cols)
      defs.Add(c.Name, c.DataType == TFieldType::ftUnknown ? TFieldType::ftFloat : c.DataType, c.Size);
    QStringList pk = SplitFieldNames(fields);
    const QString tmp = QStringLiteral("vz_rebuild_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    TDbTransaction tx(*s, work ? TDbSession::TWrites::WorkTablesOnly : TDbSession::TWrites::DataFile);
    // Read before the table is dropped, as dropping it takes its indexes and their texts along.
    const auto indexes = s->SelectRows(
        QStringLiteral(
            "SELECT sql FROM %1sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL")
            .arg(schema),
        {real});
    s->ExecNative(BuildCreateTableSql(schema + TDbSession::QuoteIdent(tmp), defs, pk));
    QStringList names;
    for (const auto& c : cols) names << TDbSession::QuoteIdent(c.Name);
    try {
      s->ExecNative(QStringLiteral("INSERT INTO %1%2 (%3) SELECT %3 FROM %4")
                        .arg(schema, TDbSession::QuoteIdent(tmp), names.join(u','), ident));
    } catch (EDatabaseError& e) {
      if (e.Kind() == TDbErrorKind::KeyViolation)
        throw EDatabaseError(
            QStringLiteral("テーブル %1: キーが重複しているため主索引を作成できません").arg(real),
            TDbErrorKind::KeyViolation, e.EngineCode());
      throw;
    }
    // The order matters: only the drop frees the table's name and its index names. After the
    // rename the saved index statements fit again word for word, since they name the table as
    // before.
    s->ExecNative(QStringLiteral("DROP TABLE ") + ident);
    s->ExecNative(QStringLiteral("ALTER TABLE %1%2 RENAME TO %3")
                      .arg(schema, TDbSession::QuoteIdent(tmp), TDbSession::QuoteIdent(real)));
    for (const auto& idx : indexes) s->ExecNative(idx[0].toString());
    tx.Commit();
  } else {
    s->ExecNative(QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
                      .arg((options & ixUnique) ? QStringLiteral("UNIQUE ") : QString(), schema,
                           TDbSession::QuoteIdent(TDbSession::StripTableName(real) + u'$' + name),
                           TDbSession::QuoteIdent(real), list.join(u',')));
  }
  s->SchemaChanged();
  if (wasActive) Open();
}

void TTable::DeleteIndex(const QString& name) {
  auto s = EnsureSession();
  const QString real = RealTableName();
  for (const auto& idx : s->Indexes(real)) {
    if (idx.Primary) continue;
    // Compared by the short name without the table in front. An open table that was ordered by
    // this index keeps its order, because FOrder holds field positions and not the index.
    if (idx.Name.mid(idx.Name.indexOf(u'$') + 1).compare(name, Qt::CaseInsensitive) == 0) {
      s->ExecNative(QStringLiteral("DROP INDEX %1.%2")
                        .arg(real.startsWith(u'~') ? QStringLiteral("temp") : QStringLiteral("main"),
                             TDbSession::QuoteIdent(idx.Name)));
      s->SchemaChanged();
      return;
    }
  }
  throw EDatabaseError(QStringLiteral("テーブル %1: 索引 %2 が見つかりません").arg(FTableName, name));
}

QStringList TTable::GetIndexNames() {
  QStringList names;
  for (const auto& idx : EnsureSession()->Indexes(RealTableName())) {
    if (idx.Primary) continue;
    names << idx.Name.mid(idx.Name.indexOf(u'$') + 1);
  }
  return names;
}

int TTable::AddFields(const TFieldDefs& defs) {
  const bool wasActive = Active();
  if (wasActive) Close();
  auto s = EnsureSession();
  const QString real = RealTableName();
  const QString ident = Ident();
  int added = 0;
  TDbTransaction tx(*s);
  for (const TFieldDef& d : defs) {
    bool exists = false;
    // The columns are asked for again for each definition, after SchemaChanged has dropped the old
    // list, so a field that stands twice in defs is added once. The result counts only what was
    // really added.
    for (const auto& c : s->Columns(real))
      exists = exists || c.Name.compare(d.Name, Qt::CaseInsensitive) == 0;
    if (exists) continue;
    QString col = TDbSession::QuoteIdent(d.Name) + u' ' + FieldTypeToDeclared(d.DataType, d.Size);
    if (IsTextFieldType(d.DataType)) col += QStringLiteral(" COLLATE ") + QLatin1String(Cp932CollationName);
    // The column is added without NOT NULL: SQLite accepts that on an added column only together
    // with a default that is not null.
    s->ExecNative(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(ident, col));
    s->SchemaChanged();
    ++added;
  }
  tx.Commit();
  s->SchemaChanged();
  if (wasActive) Open();
  return added;
}

void TTable::PackTable() {
  auto s = EnsureSession();
  // SQLite refuses VACUUM inside a transaction, and an open one may belong to other tables of the
  // same session.
  if (s->InTransaction())
    throw EDatabaseError(QStringLiteral("トランザクション中はテーブル %1 を圧縮できません").arg(FTableName));
  const bool wasActive = Active();
  if (wasActive) Close();
  // Called for its error alone: a missing table is reported instead of being passed over.
  Ident();
  // Packs the whole file and not just this table; for a work table there is nothing to do. VACUUM
  // may renumber the rowids of tables without an integer primary key, so bookmarks taken before
  // must not be used afterwards.
  if (!RealTableName().startsWith(u'~')) s->ExecNative(QStringLiteral("VACUUM"));
  if (wasActive) Open();
}

// Checks the whole database of the session, not only this table. A file in order gives exactly one
// row, "ok", which then is also the text of the report; report may be null.
bool TTable::CheckIntegrity(QString* report) {
  auto rows = EnsureSession()->SelectRows(QStringLiteral("PRAGMA integrity_check"));
  QStringList lines;
  for (const auto& r : rows) lines << r[0].toString();
  if (report) *report = lines.join(u'\n');
  return lines.size() == 1 && lines[0] == QLatin1String("ok");
}

void TTable::LoadDefinitions() {
  auto s = EnsureSession();
  const QString real = RealTableName();
  if (real.isEmpty())
    throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません").arg(FTableName),
                         TDbErrorKind::UnknownTable);
  // The reverse of CreateTable: the definitions are replaced by what the existing table has, so
  // that a table of the same build can be made from them. The error for a missing table comes
  // before this, so the old definitions are then kept.
  FieldDefs().Clear();
  FIndexDefs.Clear();
  std::vector<std::pair<int, QString>> pk;
  for (const auto& c : s->Columns(real)) {
    FieldDefs().Add(c.Name, c.DataType, c.Size, c.NotNull);
    if (c.PrimaryKeyOrder > 0) pk.emplace_back(c.PrimaryKeyOrder, c.Name);
  }
  std::sort(pk.begin(), pk.end());
  if (!pk.empty()) {
    QStringList names;
    for (const auto& p : pk) names << p.second;
    // The primary key becomes an index without a name, its fields in key order and joined by
    // semicolons. The loop below skips the engine's own index for it, or the key would be listed
    // twice.
    FIndexDefs.Add(QString(), names.join(u';'), ixPrimary | ixUnique);
  }
  for (const auto& idx : s->Indexes(real)) {
    if (idx.Primary) continue;
    FIndexDefs.Add(idx.Name.mid(idx.Name.indexOf(u'$') + 1), idx.Fields.join(u';'),
                   idx.Unique ? ixUnique : 0u);
  }
}
