/*
 * Runs SQL against the SQLite session of a folder and presents a result as a data set held
 * entirely in memory. Opening translates the text, binds the parameters, steps the statement to
 * its end and copies the rows, so moving about afterwards reads only that copy. A result with a
 * live table also keeps each row's rowid, parallel to the rows, and posting, refreshing and
 * deleting use it to find the row in the database. Those edits change the database first and the
 * copy second, so an error thrown by the database leaves the copy as it was.
 */
#include "platform/db/DbQuery.h"

#include "platform/db/SqlTranslator.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>

// ---- parameters ---------------------------------------------------------------------------

TParam* TParams::FindParam(const QString& name) {
  for (auto& p : FItems)
    if (p->Name().compare(name, Qt::CaseInsensitive) == 0) return p.get();
  return nullptr;
}

TParam& TParams::ParamByName(const QString& name) {
  if (TParam* p = FindParam(name)) return *p;
  throw EDatabaseError(QStringLiteral("パラメータ '%1' が見つかりません").arg(name));
}

// Parameters whose name survives, compared without case, move over as the same heap objects, so
// their values and pointers to them stay good. Those no longer named are destroyed with the old
// list.
void TParams::Rebuild(const QStringList& names) {
  std::vector<std::unique_ptr<TParam>> items;
  for (const QString& n : names) {
    bool moved = false;
    // An entry already moved out is null here, hence the test of old before its name is read.
    for (auto& old : FItems)
      if (old && old->Name().compare(n, Qt::CaseInsensitive) == 0) {
        items.push_back(std::move(old));
        moved = true;
        break;
      }
    if (!moved) items.push_back(std::make_unique<TParam>(n));
  }
  FItems = std::move(items);
}

// Collects the :name parameters in order of first appearance, upper-cased and without repeats:
// "A=:id OR B=:x OR C=:ID" gives ID, X. A colon inside quotes, or one followed by a digit as in
// 12:30, starts no name.
QStringList SqlParamNames(const QString& sql) {
  QStringList names;
  const int n = static_cast<int>(sql.size());
  int i = 0;
  while (i < n) {
    const QChar c = sql[i];
    if (c == u'\'' || c == u'"') {
      ++i;
      while (i < n) {
        if (sql[i] == c) {
          // A doubled quote stands for one quote character within the literal, so the literal goes
          // on: 'it''s :x' is passed over whole.
          if (i + 1 < n && sql[i + 1] == c) {
            i += 2;
            continue;
          }
          break;
        }
        ++i;
      }
      ++i;
      continue;
    }
    if (c == u':' && i + 1 < n &&
        (sql[i + 1].isLetter() || sql[i + 1] == u'_' || sql[i + 1].unicode() >= 0x80)) {
      int j = i + 1;
      while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j].unicode() >= 0x80)) ++j;
      const QString name = sql.mid(i + 1, j - i - 1).toUpper();
      if (!names.contains(name)) names << name;
      i = j;
      continue;
    }
    ++i;
  }
  return names;
}

// ---- query --------------------------------------------------------------------------------

TQuery::TQuery() {
  // A result belongs to the text that produced it, so a change of the lines closes an open query.
  FSQL.OnChange = [this](TStringList&) {
    if (Active()) Close();
  };
}

QString TQuery::Text() const {
  QStringList lines;
  for (int i = 0; i < FSQL.Count(); ++i) lines << FSQL[i];
  return lines.join(QStringLiteral("\r\n"));
}

// Lines end at CR LF, LF or CR. Split by hand: a regular expression made for every call was
// compiled anew each time (a tenth of a settled save's own work).
void TQuery::SetSQLText(const QString& text) {
  FSQL.Clear();
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    FSQL.Add(text.mid(start, i - start));
    // CR LF counts as one line end; without this step "a\r\nb" would give an empty line between a
    // and b.
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // The rest after the last line end is added even when empty, so empty text gives one empty line
  // and "a\n" gives two lines.
  FSQL.Add(text.mid(start));
}

// Parameters are rebuilt only when the text differs from the one last scanned. While there are
// none the scan is repeated on each call.
void TQuery::SyncParams() {
  const QString text = Text();
  if (text == FParamsText && FParams.Count() > 0) return;
  FParamsText = text;
  FParams.Rebuild(SqlParamNames(text));
}

TParams& TQuery::Params() {
  SyncParams();
  return FParams;
}

void TQuery::SetDatabaseName(const QString& folder) {
  if (folder == FDatabaseName) return;
  TDataSet::SetDatabaseName(folder);
  // The session belongs to the old folder; the next call of Session() fetches the one for the new
  // folder.
  FSession.reset();
}

std::shared_ptr<TDbSession> TQuery::Session() {
  if (!FSession) FSession = TDbSession::ForFolder(FDatabaseName);
  return FSession;
}

QString TQuery::ObjectNameForMessages() const { return Name.isEmpty() ? QStringLiteral("Query") : Name; }

// Gives the values in the order of the names passed in, which is the order the numbered
// placeholders refer to. A parameter that is missing or was never given a value throws, before
// either caller has prepared a statement.
QVariantList TQuery::BoundValues(const QStringList& names) {
  SyncParams();
  QVariantList values;
  for (const QString& n : names) {
    TParam* p = FParams.FindParam(n);
    if (!p || !p->Bound())
      throw EDatabaseError(
          QStringLiteral("%1: パラメータ '%2' に値が設定されていません").arg(ObjectNameForMessages(), n));
    values << p->Value();
  }
  return values;
}

void TQuery::ExecSQL() {
  if (Active()) Close();
  auto s = Session();
  TSqlTranslator tr(*s);
  const TSqlTranslation t = tr.Translate(Text());
  const QVariantList values = BoundValues(t.ParamNames);
  FRowsAffected = 0;
  // The translated statements run as one unit: Commit is reached only when every one of them has
  // finished without throwing.
  TDbTransaction tx(*s, s->WritesOf(t.Statements));
  for (const QString& stmtText : t.Statements) {
    sqlite3_stmt* stmt = s->Prepare(stmtText);
    const int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= n; ++i) {
      const char* pname = sqlite3_bind_parameter_name(stmt, i);
      int idx = i;
      // A placeholder such as ?3 takes the third value whichever statement it stands in, since all
      // statements share one value list. A slot without a number takes the value at its own
      // position.
      if (pname && pname[0] == '?') idx = QByteArray(pname + 1).toInt();
      if (idx >= 1 && idx <= values.size()) TDbSession::Bind(stmt, i, values[idx - 1]);
    }
    try {
      // Rows a statement returns are dropped; stepping on to the end is what completes it.
      while (s->Step(stmt, stmtText) == SQLITE_ROW) {
      }
    } catch (...) {
      // The statement must not be left halfway through its run when the error leaves this method.
      sqlite3_reset(stmt);
      throw;
    }
    sqlite3_reset(stmt);
    if (!t.IsSelect) FRowsAffected += sqlite3_changes(s->Handle());
    if (t.ChangesSchema) s->Finalize(stmtText);
  }
  tx.Commit();
  if (t.ChangesSchema) s->SchemaChanged();
}

// Reads the whole result before it defines the fields, because the type of an expression column
// may depend on the values seen in it.
void TQuery::DoOpen() {
  ClearFields();
  auto s = Session();
  TSqlTranslator tr(*s);
  TSqlTranslation t = tr.Translate(Text(), RequestLive);
  if (!t.IsSelect || t.Statements.size() != 1)
    throw EDatabaseError(QStringLiteral("%1: 結果を返さない文は ExecSQL で実行してください\n(%2)")
                             .arg(ObjectNameForMessages(), Text().simplified()));
  QString sql = t.Statements.front();
  if (Filtered() && !Filter.trimmed().isEmpty()) {
    const QString cond = TSqlTranslator(*s).TranslateCondition(Filter, QString());
    // The filter wraps the finished statement, so it can name the result's columns, and a leading
    // rowid column stays first.
    sql = QStringLiteral("SELECT * FROM (%1) WHERE %2").arg(sql, cond);
  }
  const QVariantList values = BoundValues(t.ParamNames);
  sqlite3_stmt* stmt = s->Prepare(sql);
  const int n = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= n; ++i) {
    const char* pname = sqlite3_bind_parameter_name(stmt, i);
    int idx = i;
    if (pname && pname[0] == '?') idx = QByteArray(pname + 1).toInt();
    if (idx >= 1 && idx <= values.size()) TDbSession::Bind(stmt, i, values[idx - 1]);
  }
  const int cols = sqlite3_column_count(stmt);
  // A live result carries the rowid as column 0, which is not a field: with 4 columns there are 3
  // fields, and field f is column f + 1.
  const int first = t.LiveTable.isEmpty() ? 0 : 1;
  const int fieldCount = cols - first;
  // Field types: declared types of plain columns, the translator's hints for expressions,
  // otherwise the kind of the values (watched while the rows are read).
  std::vector<TFieldType> types(static_cast<size_t>(fieldCount), TFieldType::ftUnknown);
  std::vector<int> sizes(static_cast<size_t>(fieldCount), 0);
  std::vector<TDbColumnStats> stats(static_cast<size_t>(fieldCount));
  std::vector<TDbColumnStats*> watched;
  for (int c = first; c < cols; ++c) {
    const size_t f = static_cast<size_t>(c - first);
    const char* decl = sqlite3_column_decltype(stmt, c);
    if (decl) types[f] = FieldTypeFromDeclared(QString::fromUtf8(decl), &sizes[f]);
    // Hints are matched by position, so they are used only when there is exactly one for each
    // field.
    if (types[f] == TFieldType::ftUnknown && t.ColumnHints.size() == static_cast<size_t>(fieldCount) &&
        t.ColumnHints[f].DataType != TFieldType::ftUnknown) {
      types[f] = t.ColumnHints[f].DataType;
      sizes[f] = t.ColumnHints[f].Size;
    }
    // Expression columns are watched even when their kind is known: an integer expression
    // may need 64 bits.
    if (!decl && (types[f] == TFieldType::ftUnknown || types[f] == TFieldType::ftInteger)) {
      // The list stays empty when no column needs watching; otherwise it has one entry per field,
      // null for those not watched.
      if (watched.empty()) watched.assign(static_cast<size_t>(fieldCount), nullptr);
      watched[f] = &stats[f];
    }
  }
  FRows.Reset(fieldCount);
  FRowIds.clear();
  try {
    while (s->Step(stmt, sql) == SQLITE_ROW) {
      FRows.AppendFromStatement(stmt, first, watched);
      if (first) FRowIds.push_back(sqlite3_column_int64(stmt, 0));
    }
  } catch (...) {
    sqlite3_reset(stmt);
    FRows.Reset(0);
    FRowIds.clear();
    throw;
  }
  QSet<QString> used;
  FLiveTable = t.LiveTable;
  FLiveColumns.clear();
  FLiveKeyFields.clear();
  const auto* liveCols = FLiveTable.isEmpty() ? nullptr : &s->Columns(FLiveTable);
  for (int c = first; c < cols; ++c) {
    const size_t f = static_cast<size_t>(c - first);
    QString base = QString::fromUtf8(sqlite3_column_name(stmt, c));
    QString name = base;
    // Field names must differ without regard to case: columns ID, id, ID become ID, id_1, ID_2.
    for (int k = 1; used.contains(name.toUpper()); ++k) name = base + QStringLiteral("_%1").arg(k);
    used.insert(name.toUpper());
    TFieldType type = types[f];
    int size = sizes[f];
    const TDbColumnStats& st = stats[f];
    if (type == TFieldType::ftInteger && st.Big) type = TFieldType::ftLargeint;
    if (type == TFieldType::ftUnknown) {
      // One text value decides the type, then a blob, then a real number, then an integer; a
      // column with none of these becomes an integer field. Text whose longest value takes 12
      // bytes in CP932 gives a string of size 12, and 300 bytes gives a memo.
      if (st.AnyText) {
        type = st.MaxCp932 > 255 ? TFieldType::ftMemo : TFieldType::ftString;
        size = st.MaxCp932 > 255 ? 0 : std::max(st.MaxCp932, 1);
      } else if (st.AnyBlob)
        type = TFieldType::ftBlob;
      else if (st.AnyReal)
        type = TFieldType::ftFloat;
      else if (st.AnyInt)
        type = st.Big ? TFieldType::ftLargeint : TFieldType::ftInteger;
      else
        type = TFieldType::ftInteger;
    }
    AddField(name, type, size);
    QString liveColumn;
    if (liveCols) {
      const char* origin = sqlite3_column_origin_name(stmt, c);
      const char* table = sqlite3_column_table_name(stmt, c);
      if (origin && table && QString::fromUtf8(table).compare(FLiveTable, Qt::CaseInsensitive) == 0)
        liveColumn = QString::fromUtf8(origin);
    }
    // An empty entry marks a field that does not come from the live table; posting and rereading
    // skip it. There is one entry per field, so the indexes agree.
    FLiveColumns.push_back(liveColumn);
  }
  if (liveCols) {
    // The primary key's fields, so a row is checked by its key as well as its number (a
    // number another PC's delete freed may have gone to a new row).
    for (const auto& col : *liveCols) {
      if (col.PrimaryKeyOrder <= 0) continue;
      for (size_t f = 0; f < FLiveColumns.size(); ++f)
        if (FLiveColumns[f].compare(col.Name, Qt::CaseInsensitive) == 0) {
          FLiveKeyFields.push_back(static_cast<int>(f));
          break;
        }
    }
  }
  // The column names and origins above are read from the statement, so it is released only now.
  sqlite3_reset(stmt);
  if (Filtered() && !Filter.trimmed().isEmpty()) s->Finalize(sql);
  FPos = -1;
}

void TQuery::DoClose() {
  FRows.Reset(0);
  FRowIds.clear();
  FRowIds.shrink_to_fit();
  FPos = -1;
}

// Makes pos the current row and fills the record buffer from the copy; pos must be a valid row
// index.
void TQuery::Load(int pos) {
  FPos = pos;
  Row& buf = Buffer();
  if (static_cast<int>(buf.size()) != FieldCount()) buf.resize(static_cast<size_t>(FieldCount()));
  FRows.Read(pos, buf);
}

bool TQuery::DoFirst() {
  if (FRows.Count() == 0) return false;
  Load(0);
  return true;
}

bool TQuery::DoLast() {
  if (FRows.Count() == 0) return false;
  Load(FRows.Count() - 1);
  return true;
}

bool TQuery::DoNext() {
  if (FPos < 0 || FPos + 1 >= FRows.Count()) return false;
  Load(FPos + 1);
  return true;
}

bool TQuery::DoPrior() {
  if (FPos <= 0) return false;
  Load(FPos - 1);
  return true;
}

int TQuery::DoRecordCount() {
  // A handler decides row by row, so the inherited count has to ask it. The filter text was
  // already applied in SQL and needs no such count.
  if (Filtered() && OnFilterRecord) return TDataSet::DoRecordCount();
  return FRows.Count();
}

// A bookmark is the row's number in the table for a live result (rows come and go), its
// position for any other (whose rows never change).
QVariant TQuery::DoBookmark() {
  if (FPos < 0) return QVariant();
  return QVariant::fromValue<qint64>(FLiveTable.isEmpty() ? FPos : FRowIds[static_cast<size_t>(FPos)]);
}

bool TQuery::DoGotoBookmark(const QVariant& bookmark) {
  const qint64 id = bookmark.toLongLong();
  if (FLiveTable.isEmpty()) {
    if (id < 0 || id >= FRows.Count()) return false;
    Load(static_cast<int>(id));
    return true;
  }
  // The rowid is searched for because deletions shift positions. When it is not found the current
  // row stays as it was.
  for (size_t i = 0; i < FRowIds.size(); ++i)
    if (FRowIds[i] == id) {
      Load(static_cast<int>(i));
      return true;
    }
  return false;
}

void TQuery::DoFilterChanged() {
  // A closed query picks up the filter when it is next opened.
  if (!Active()) return;
  // The filter runs in SQL over the statement's result: open again.
  Close();
  Open();
}

void TQuery::CheckLive() const {
  if (FLiveTable.isEmpty())
    throw EDatabaseError(
        QStringLiteral("%1: この問い合わせの結果は変更できません").arg(ObjectNameForMessages()),
        TDbErrorKind::ReadOnly);
}

void TQuery::RaiseRowGone() const {
  throw EDatabaseError(QStringLiteral("テーブル %1: レコードは他のパソコンで削除されました").arg(FLiveTable));
}

// Builds the condition that finds one row and appends its values to params, so values for
// placeholders earlier in the statement must already be there. For a key field ID it gives rowid=?
// AND "ID" IS ?, where IS also matches null with null.
QString TQuery::LiveRowCondition(int rowIndex, const Row& keyValues, QVariantList& params) {
  QString cond = QStringLiteral("rowid=?");
  params << QVariant::fromValue<qint64>(FRowIds[static_cast<size_t>(rowIndex)]);
  for (int f : FLiveKeyFields) {
    cond += QStringLiteral(" AND %1 IS ?").arg(TDbSession::QuoteIdent(FLiveColumns[static_cast<size_t>(f)]));
    params << keyValues[static_cast<size_t>(f)];
  }
  return cond;
}

// Row supplies the key values on entry and receives the current column values on success. Fields
// from outside the table keep what they held; false means no row matches both number and key.
bool TQuery::RereadLiveRow(int rowIndex, Row& row) {
  auto s = Session();
  QStringList names;
  std::vector<size_t> fields;
  for (size_t i = 0; i < FLiveColumns.size(); ++i) {
    if (FLiveColumns[i].isEmpty()) continue;
    names << TDbSession::QuoteIdent(FLiveColumns[i]);
    fields.push_back(i);
  }
  QVariantList params;
  const QString cond = LiveRowCondition(rowIndex, row, params);
  const auto rows = s->SelectRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                      .arg(names.isEmpty() ? QStringLiteral("1") : names.join(u','),
                                           s->TableIdent(FLiveTable), cond),
                                  params);
  if (rows.empty()) return false;
  for (size_t k = 0; k < fields.size(); ++k) row[fields[k]] = rows.front()[k];
  return true;
}

void TQuery::DoRefreshCurrent() {
  if (FLiveTable.isEmpty() || FPos < 0) return;
  // Works on a copy, so the buffer is untouched if the row turns out to be gone.
  Row row = Buffer();
  if (!RereadLiveRow(FPos, row)) RaiseRowGone();
  FRows.Replace(FPos, row);
  Buffer() = std::move(row);
}

void TQuery::DoPost(bool inserting) {
  CheckLive();
  auto s = Session();
  const QString ident = s->TableIdent(FLiveTable);
  const auto& cols = s->Columns(FLiveTable);
  auto columnType = [&](const QString& name) -> const TDbColumnInfo* {
    for (const auto& c : cols)
      if (c.Name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
  };
  Row row = Buffer();
  QStringList names, marks, sets;
  QVariantList params;
  for (size_t i = 0; i < FLiveColumns.size(); ++i) {
    if (FLiveColumns[i].isEmpty()) continue;
    const TDbColumnInfo* c = columnType(FLiveColumns[i]);
    if (!c) continue;
    // Values are brought to the column's own form first, so the comparison with the old value, the
    // database and the copy all use the same form.
    row[i] = CanonicalFieldValue(c->DataType, c->Size, row[i], c->Name);
    if (inserting) {
      // A null field is left out of the INSERT, which lets the column's default apply.
      if (row[i].isNull()) continue;
      names << TDbSession::QuoteIdent(c->Name);
      marks << QStringLiteral("?");
      params << row[i];
    } else {
      const QVariant& old = OldValueOf(static_cast<int>(i));
      // Only changed columns are written, so another PC's change to a different column of the row
      // survives. Nullness is compared separately because a null and an empty value may compare
      // equal.
      if (row[i] == old && row[i].isNull() == old.isNull()) continue;
      sets << TDbSession::QuoteIdent(c->Name) + QStringLiteral("=?");
      params << row[i];
    }
  }
  if (inserting) {
    s->ExecNative(names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(ident)
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(ident, names.join(u','), marks.join(u',')),
                  params);
    // The new row goes to the end of the copy, whatever the order of the query, and its rowid to
    // the end of FRowIds.
    const int at = FRows.Count();
    FRows.Insert(at, row);
    FRowIds.push_back(sqlite3_last_insert_rowid(s->Handle()));
    Load(at);
    return;
  }
  // The row as it was read before the edit: its number and its key.
  Row old(row.size());
  // The key must come from the values before the edit; an edited key field would not find the row.
  for (size_t i = 0; i < row.size(); ++i) old[i] = OldValueOf(static_cast<int>(i));
  // With nothing to write, the row is still looked up, so that posting to a deleted row fails here
  // just as an UPDATE does.
  if (sets.isEmpty()) {
    Row check = old;
    if (!RereadLiveRow(FPos, check)) RaiseRowGone();
  } else {
    const QString cond = LiveRowCondition(FPos, old, params);
    if (s->ExecNative(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(ident, sets.join(u','), cond), params) == 0)
      RaiseRowGone();
  }
  FRows.Replace(FPos, row);
  // Refills the buffer so that it shows the values in the form in which they were stored.
  Load(FPos);
}

bool TQuery::DoDelete() {
  CheckLive();
  auto s = Session();
  QVariantList params;
  const QString cond = LiveRowCondition(FPos, Buffer(), params);
  // A row another PC deleted meanwhile is gone either way; one that took its number is kept.
  s->ExecNative(QStringLiteral("DELETE FROM %1 WHERE %2").arg(s->TableIdent(FLiveTable), cond), params);
  // Rows and rowids are removed together; their indexes must keep matching.
  FRows.Erase(FPos);
  FRowIds.erase(FRowIds.begin() + FPos);
  if (FRows.Count() == 0) {
    FPos = -1;
    return false;
  }
  // The following row has moved into the freed position. Deleting the last of 3 rows, at index 2,
  // leaves 2 rows and loads index 1.
  Load(std::min(FPos, FRows.Count() - 1));
  return true;
}
