#include "platform/db/BatchMove.h"

#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/db/SqlTranslator.h"
#include "platform/rtl/Cp932.h"

#include <sqlite3.h>

#include <QSet>

#include <exception>
#include <functional>

namespace {

// Rows of the source, one at a time, with its field definitions (known before the first
// row is given, types inferred from the first rows where the source cannot say).
class SourceReader {
 public:
  virtual ~SourceReader() = default;
  TFieldDefs Defs;
  virtual bool Next(std::vector<QVariant>& row) = 0;
};

// The values of a translated statement bound to its parameters ("?NNN" names the value's
// place; a plain "?" takes its own).
void BindNumbered(sqlite3_stmt* stmt, const QVariantList& params) {
  const int n = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= n; ++i) {
    const char* pname = sqlite3_bind_parameter_name(stmt, i);
    int idx = i;
    if (pname && pname[0] == '?') idx = QByteArray(pname + 1).toInt();
    if (idx >= 1 && idx <= params.size()) TDbSession::Bind(stmt, i, params[idx - 1]);
  }
}

class StatementReader : public SourceReader {
 public:
  // What becomes of a statement whose first rows were read ahead for their types.
  enum class TAhead {
    Reset,      // reset; it runs again and skips those rows (the destination must be dropped)
    KeepGoing,  // it goes on stepping
    ReadAll,    // all its rows are read now (it reads the destination, which is replaced)
  };
  // ClearWay is called before the first rows are read ahead, with the statement's text.
  StatementReader(std::shared_ptr<TDbSession> s, const QString& sql, const QVariantList& params,
                  const std::vector<TFieldDef>& hints, const std::vector<bool>& textColumns,
                  const std::function<TAhead(const QString&)>& clearWay)
      : FSession(std::move(s)), FSql(sql), FParams(params) {
    FStmt = FSession->PrepareOwn(sql);
    // The rows read ahead below can raise (an overflow in the statement): a reader that is
    // never made has no destructor, and a statement left unfinalized keeps its connection
    // from closing, so it is finalized here then.
    struct TFinalizeOnRaise {
      sqlite3_stmt*& Stmt;
      const int Raised = std::uncaught_exceptions();
      ~TFinalizeOnRaise() {
        if (std::uncaught_exceptions() > Raised) {
          sqlite3_finalize(Stmt);
          Stmt = nullptr;
        }
      }
    } finalizeOnRaise{FStmt};
    BindNumbered(FStmt, params);
    FCols = sqlite3_column_count(FStmt);
    std::vector<bool> known(static_cast<size_t>(FCols), false);
    QSet<QString> used;
    for (int c = 0; c < FCols; ++c) {
      QString base = QString::fromUtf8(sqlite3_column_name(FStmt, c));
      QString name = base;
      for (int k = 1; used.contains(name.toUpper()); ++k) name = base + QStringLiteral("_%1").arg(k);
      used.insert(name.toUpper());
      int size = 0;
      TFieldType type = TFieldType::ftUnknown;
      if (const char* decl = sqlite3_column_decltype(FStmt, c))
        type = FieldTypeFromDeclared(QString::fromUtf8(decl), &size);
      if (type == TFieldType::ftUnknown && hints.size() == static_cast<size_t>(FCols) &&
          hints[static_cast<size_t>(c)].DataType != TFieldType::ftUnknown) {
        type = hints[static_cast<size_t>(c)].DataType;
        size = hints[static_cast<size_t>(c)].Size;
      }
      if (type == TFieldType::ftAutoInc) type = TFieldType::ftInteger;
      Defs.Add(name, type, size);
      known[static_cast<size_t>(c)] = type != TFieldType::ftUnknown;
    }
    // Types the statement does not declare: from the values of the first rows.
    const bool anyUnknown = std::find(known.begin(), known.end(), false) != known.end();
    const TAhead ahead = clearWay ? clearWay(FSql) : TAhead::Reset;
    if (anyUnknown || ahead == TAhead::ReadAll) {
      std::vector<QVariant> row;
      while ((ahead == TAhead::ReadAll || FAhead.size() < 200) && StepRow(row)) FAhead.push_back(row);
      for (int c = 0; c < FCols; ++c) {
        if (known[static_cast<size_t>(c)]) continue;
        TFieldType type = TFieldType::ftInteger;
        int maxLen = 0;
        bool real = false, text = false, blob = false, any = false;
        for (const auto& r : FAhead) {
          const QVariant& v = r[static_cast<size_t>(c)];
          any = any || !v.isNull();
          if (v.typeId() == QMetaType::Double)
            real = true;
          else if (v.typeId() == QMetaType::QString) {
            text = true;
            maxLen = std::max(maxLen, Cp932Length(v.toString()));
          } else if (v.typeId() == QMetaType::QByteArray)
            blob = true;
        }
        // No value tells (no rows, or only nulls): a text expression makes a text column, so
        // that the rows written later (a key, a name) fit it.
        if (!any && textColumns.size() == static_cast<size_t>(FCols) &&
            textColumns[static_cast<size_t>(c)])
          text = true;
        int size = 0;
        if (text) {
          type = TFieldType::ftString;
          size = 255;
          if (maxLen > 255) type = TFieldType::ftMemo, size = 0;
        } else if (blob)
          type = TFieldType::ftBlob;
        else if (real)
          type = TFieldType::ftFloat;
        Defs[c].DataType = type;
        Defs[c].Size = size;
      }
      // No statement may be left stepping while the destination is dropped (DROP TABLE
      // refuses then): unless that was done already, the statement starts again and skips
      // the rows read ahead.
      if (ahead == TAhead::KeepGoing) return;
      const bool exhausted = FDone;
      sqlite3_reset(FStmt);
      FSkip = exhausted ? 0 : FAhead.size();
      FDone = exhausted;
    }
  }
  ~StatementReader() override { sqlite3_finalize(FStmt); }
  // Nothing was read ahead: the statement can run again as it stands (its values bound as
  // they are), inside an INSERT of the engine's own.
  bool Untouched() const { return !FDone && FAhead.empty() && FSkip == 0 && !FStepped; }
  const QString& Sql() const { return FSql; }
  const QVariantList& Params() const { return FParams; }
  // The rows read ahead are all given: the next rows can be read in place (StepInPlace).
  bool AheadGiven() const { return FAheadPos >= FAhead.size(); }
  // Steps to the next row (past the rows to skip) and leaves its values in the statement
  // (Stmt()); false at the end.
  bool StepInPlace() {
    FStepped = true;
    if (FDone) return false;
    for (; FSkip > 0; --FSkip)
      if (FSession->Step(FStmt, FSql) != SQLITE_ROW) {
        FDone = true;
        return false;
      }
    if (FSession->Step(FStmt, FSql) != SQLITE_ROW) {
      FDone = true;
      return false;
    }
    return true;
  }
  sqlite3_stmt* Stmt() const { return FStmt; }
  bool Next(std::vector<QVariant>& row) override {
    if (FAheadPos < FAhead.size()) {
      row = std::move(FAhead[FAheadPos++]);
      return true;
    }
    if (FAheadPos > 0 && !FAhead.empty()) {
      FAhead.clear();
      FAheadPos = 1;  // the rows read ahead are gone; FSkip steps past them
    }
    return StepRow(row);
  }

 private:
  // Rows to skip are left only once the rows read ahead are given (the statement was reset
  // after reading them), so stepping in place skips them.
  bool StepRow(std::vector<QVariant>& row) {
    if (!StepInPlace()) return false;
    row.resize(static_cast<size_t>(FCols));
    for (int c = 0; c < FCols; ++c) row[static_cast<size_t>(c)] = TDbSession::ColumnValue(FStmt, c);
    return true;
  }
  std::shared_ptr<TDbSession> FSession;
  QString FSql;
  QVariantList FParams;
  bool FStepped = false;
  sqlite3_stmt* FStmt = nullptr;
  int FCols = 0;
  bool FDone = false;
  std::vector<std::vector<QVariant>> FAhead;
  size_t FAheadPos = 0;
  size_t FSkip = 0;
};

class DataSetReader : public SourceReader {
 public:
  explicit DataSetReader(TDataSet& ds) : FDs(ds) {
    if (!FDs.Active()) FDs.Open();
    for (int i = 0; i < FDs.FieldCount(); ++i) {
      const TField& f = FDs.Fields(i);
      Defs.Add(f.FieldName(), f.DataType() == TFieldType::ftAutoInc ? TFieldType::ftInteger : f.DataType(),
               f.Size());
      if (Defs[i].DataType == TFieldType::ftUnknown) Defs[i].DataType = TFieldType::ftFloat;
    }
    FDs.First();
  }
  bool Next(std::vector<QVariant>& row) override {
    if (FDs.Eof()) return false;
    row.resize(static_cast<size_t>(FDs.FieldCount()));
    for (int i = 0; i < FDs.FieldCount(); ++i) row[static_cast<size_t>(i)] = FDs.Fields(i).Value();
    FDs.Next();
    return true;
  }

 private:
  TDataSet& FDs;
};

std::unique_ptr<SourceReader> MakeReader(TDataSet& source,
                                         const std::function<StatementReader::TAhead(const QString&)>& clearWay) {
  if (auto* q = dynamic_cast<TQuery*>(&source); q && !q->Filtered()) {
    auto s = q->Session();
    TSqlTranslator tr(*s);
    const TSqlTranslation t = tr.Translate(q->Text());
    if (!t.IsSelect || t.Statements.size() != 1)
      throw EDatabaseError(QStringLiteral("%1: 結果を返さない文はコピーできません").arg(q->Name));
    QVariantList values;
    for (const QString& n : t.ParamNames) {
      TParam* p = q->Params().FindParam(n);
      if (!p || !p->Bound())
        throw EDatabaseError(QStringLiteral("%1: パラメータ '%2' に値が設定されていません").arg(q->Name, n));
      values << p->Value();
    }
    return std::make_unique<StatementReader>(s, t.Statements.front(), values, t.ColumnHints, t.TextColumns, clearWay);
  }
  return std::make_unique<DataSetReader>(source);
}

}  // namespace

int TBatchMove::Execute() {
  if (!Source || !Destination)
    throw EDatabaseError(QStringLiteral("バッチ移動の元または先が指定されていません"));
  FMovedCount = 0;
  FKeyViolCount = 0;
  if (Destination->Active()) Destination->Close();
  auto dest = Destination->Session();
  // Into a work table only this connection's own schema is written.
  TDbTransaction tx(*dest, TDbSession::IsWorkTableName(Destination->TableName())
                               ? TDbSession::TWrites::WorkTablesOnly
                               : TDbSession::TWrites::DataFile);
  // Its rows are stepped here, past the session: the check steps aside for them now.
  if (!TDbSession::IsWorkTableName(Destination->TableName())) dest->WriterBegin();
  // A copy over a statement whose column types must be read from its first rows: the old
  // destination is dropped (inside the transaction) before those rows are read, so that the
  // statement can go on stepping instead of running a second time. A statement that reads
  // the destination itself is read whole first (run again, it would read the new, empty
  // table). Other modes drop nothing, so their statement always goes on.
  using TAhead = StatementReader::TAhead;
  const auto clearWay = [&](const QString& sql) {
    if (Mode != TBatchMode::batCopy) return TAhead::KeepGoing;
    auto* q = dynamic_cast<TQuery*>(Source);
    if (!q || q->Session() != dest) return TAhead::Reset;
    const QString existing = dest->ResolveTableName(TDbSession::StripTableName(Destination->TableName()));
    if (existing.isEmpty()) return TAhead::KeepGoing;
    if (sql.contains(existing, Qt::CaseInsensitive)) return TAhead::ReadAll;
    dest->ExecNative(QStringLiteral("DROP TABLE ") + dest->TableIdent(existing));
    dest->SchemaChanged();
    return TAhead::KeepGoing;
  };
  auto reader = MakeReader(*Source, clearWay);
  if (Mode == TBatchMode::batCopy) {
    Destination->FieldDefs().Clear();
    for (const TFieldDef& d : reader->Defs) Destination->FieldDefs().Add(d.Name, d.DataType, d.Size);
    Destination->IndexDefs().Clear();
    if (!PrimaryIndexFields.isEmpty()) Destination->IndexDefs().Add(QString(), PrimaryIndexFields, ixPrimary);
    Destination->CreateTable();
  }
  const QString real = Destination->RealTableName();
  const QString ident = dest->TableIdent(real);
  const auto cols = dest->Columns(real);
  // Source field -> destination column.
  std::vector<int> map;
  for (const TFieldDef& d : reader->Defs) {
    int at = -1;
    for (size_t i = 0; i < cols.size(); ++i)
      if (cols[i].Name.compare(d.Name, Qt::CaseInsensitive) == 0) at = static_cast<int>(i);
    map.push_back(at);
  }
  QStringList pk;
  std::vector<std::pair<int, int>> pkCols;  // (order, column)
  for (size_t i = 0; i < cols.size(); ++i)
    if (cols[i].PrimaryKeyOrder > 0) pkCols.emplace_back(cols[i].PrimaryKeyOrder, static_cast<int>(i));
  std::sort(pkCols.begin(), pkCols.end());
  QStringList names, marks;
  std::vector<int> used;  // source indexes written
  for (size_t s = 0; s < map.size(); ++s) {
    if (map[s] < 0) continue;
    names << TDbSession::QuoteIdent(cols[static_cast<size_t>(map[s])].Name);
    marks << QStringLiteral("?");
    used.push_back(static_cast<int>(s));
  }
  if (names.isEmpty())
    throw EDatabaseError(QStringLiteral("テーブル %1 に移すフィールドがありません").arg(real));
  const bool needKey =
      Mode == TBatchMode::batUpdate || Mode == TBatchMode::batAppendUpdate || Mode == TBatchMode::batDelete;
  std::vector<int> keySource;  // source index per key column
  QStringList keyConds;
  if (needKey) {
    if (pkCols.empty()) throw EDatabaseError(QStringLiteral("テーブル %1 には主索引がありません").arg(real));
    for (const auto& [order, col] : pkCols) {
      (void)order;
      int src = -1;
      for (size_t s = 0; s < map.size(); ++s)
        if (map[s] == col) src = static_cast<int>(s);
      if (src < 0)
        throw EDatabaseError(
            QStringLiteral("キーのフィールド %1 が元にありません").arg(cols[static_cast<size_t>(col)].Name));
      keySource.push_back(src);
      keyConds << TDbSession::QuoteIdent(cols[static_cast<size_t>(col)].Name) + QStringLiteral(" IS ?");
    }
  }
  const QString insertSql =
      QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(ident, names.join(u','), marks.join(u','));
  QStringList sets;
  for (const QString& n : names) sets << n + QStringLiteral("=?");
  const QString updateSql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                .arg(ident, sets.join(u','), keyConds.join(QStringLiteral(" AND ")));
  const QString deleteSql =
      QStringLiteral("DELETE FROM %1 WHERE %2").arg(ident, keyConds.join(QStringLiteral(" AND ")));

  // A copy that makes its primary index with the table refuses a repeated key as adding the
  // index afterwards would: the move fails and the destination stays as it was.
  const bool keyedCopy = Mode == TBatchMode::batCopy && !PrimaryIndexFields.isEmpty();
  const auto keyedCopyFails = [&] {
    return EDatabaseError(QStringLiteral("テーブル %1: キーが重複しているため主索引を作成できません").arg(real),
                          TDbErrorKind::KeyViolation);
  };
  const auto step = [&](sqlite3_stmt* stmt, const QString& sql) -> int {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
        if (keyedCopy) throw keyedCopyFails();
        return -1;
      }
      dest->RaiseError(rc, sql, real);
    }
    return sqlite3_changes(dest->Handle());
  };
  auto run = [&](const QString& sql, const std::vector<QVariant>& values) -> int {
    // Stepped here rather than through the session (a repeated key is counted, not raised):
    // a file found damaged meanwhile refuses the write all the same.
    if (dest->WritesStopped()) dest->CheckForDamage();
    sqlite3_stmt* stmt = dest->Prepare(sql);
    for (size_t i = 0; i < values.size(); ++i) TDbSession::Bind(stmt, static_cast<int>(i) + 1, values[i]);
    return step(stmt, sql);
  };

  // A copy of a statement of the same connection into the new table it made: one INSERT of
  // the engine's own, the rows never leaving it (alpha fields cut as a dataset cuts them).
  if (Mode == TBatchMode::batCopy && RecordCount <= 0) {
    auto* statement = dynamic_cast<StatementReader*>(reader.get());
    auto* query = dynamic_cast<TQuery*>(Source);
    if (statement && statement->Untouched() && query && query->Session() == dest &&
        used.size() == static_cast<size_t>(reader->Defs.Count())) {
      QStringList sourceNames, exprs;
      for (size_t s = 0; s < used.size(); ++s) {
        const QString name = QStringLiteral("vz_c%1").arg(s);
        sourceNames << name;
        const auto& c = cols[static_cast<size_t>(map[static_cast<size_t>(used[s])])];
        exprs << (c.DataType == TFieldType::ftString && c.Size > 0 ? QStringLiteral("vz_cut(%1,%2)").arg(name).arg(c.Size)
                                                                   : name);
      }
      const QString sql = QStringLiteral("WITH vz_source(%1) AS (%2) INSERT INTO %3 (%4) SELECT %5 FROM vz_source")
                              .arg(sourceNames.join(u','), statement->Sql(), ident, names.join(u','), exprs.join(u','));
      sqlite3_stmt* stmt = dest->PrepareOwn(sql);
      try {
        BindNumbered(stmt, statement->Params());
        reader.reset();  // its statement is done with before the copy runs
        dest->Step(stmt, sql);
        FMovedCount = sqlite3_changes(dest->Handle());
      } catch (const EDatabaseError& e) {
        sqlite3_finalize(stmt);
        if (keyedCopy && e.Kind() == TDbErrorKind::KeyViolation) throw keyedCopyFails();
        throw;
      } catch (...) {
        sqlite3_finalize(stmt);
        throw;
      }
      sqlite3_finalize(stmt);
      tx.Commit();
      return FMovedCount;
    }
  }

  // Rows of a statement that are added as they stand go from its columns to the insert's
  // parameters directly; only a text that may be too long for its field is cut on the way
  // (a text of at most Size bytes in UTF-8 is no longer in CP932).
  auto* inPlace = dynamic_cast<StatementReader*>(reader.get());
  if (Mode != TBatchMode::batCopy && Mode != TBatchMode::batAppend) inPlace = nullptr;
  const auto insertInPlace = [&]() -> int {
    if (dest->WritesStopped()) dest->CheckForDamage();
    sqlite3_stmt* source = inPlace->Stmt();
    sqlite3_stmt* stmt = dest->Prepare(insertSql);
    for (size_t k = 0; k < used.size(); ++k) {
      const int s = used[k];
      const auto& c = cols[static_cast<size_t>(map[static_cast<size_t>(s)])];
      sqlite3_value* v = sqlite3_column_value(source, s);
      if (c.DataType == TFieldType::ftString && c.Size > 0 && sqlite3_value_type(v) == SQLITE_TEXT &&
          sqlite3_value_bytes(v) > c.Size)
        TDbSession::Bind(stmt, static_cast<int>(k) + 1,
                         CanonicalFieldValue(c.DataType, c.Size, TDbSession::ColumnValue(source, s), c.Name));
      else
        sqlite3_bind_value(stmt, static_cast<int>(k) + 1, v);
    }
    return step(stmt, insertSql);
  };

  std::vector<QVariant> row;
  std::vector<QVariant> values;
  while (RecordCount <= 0 || FMovedCount + FKeyViolCount < RecordCount) {
    int result = 0;
    if (inPlace && inPlace->AheadGiven()) {
      if (!inPlace->StepInPlace()) break;
      result = insertInPlace();
    } else {
      if (!reader->Next(row)) break;
      values.clear();
      for (int s : used) {
        const auto& c = cols[static_cast<size_t>(map[static_cast<size_t>(s)])];
        QVariant v = row[static_cast<size_t>(s)];
        if (c.DataType == TFieldType::ftString && v.typeId() == QMetaType::QString && c.Size > 0 &&
            v.toString().size() * 2 > c.Size)
          v = CanonicalFieldValue(c.DataType, c.Size, v, c.Name);
        values.push_back(v);
      }
      std::vector<QVariant> key;
      for (int s : keySource) key.push_back(row[static_cast<size_t>(s)]);
      switch (Mode) {
        case TBatchMode::batCopy:
        case TBatchMode::batAppend:
          result = run(insertSql, values);
          break;
        case TBatchMode::batUpdate: {
          std::vector<QVariant> v = values;
          v.insert(v.end(), key.begin(), key.end());
          result = run(updateSql, v);
          break;
        }
        case TBatchMode::batAppendUpdate: {
          std::vector<QVariant> v = values;
          v.insert(v.end(), key.begin(), key.end());
          result = run(updateSql, v);
          if (result == 0) result = run(insertSql, values);
          break;
        }
        case TBatchMode::batDelete:
          result = run(deleteSql, key);
          break;
      }
    }
    if (result < 0) {
      ++FKeyViolCount;
      if (AbortOnKeyViol)
        throw EDatabaseError(QStringLiteral("テーブル %1: キーが重複しています。").arg(real),
                             TDbErrorKind::KeyViolation);
      continue;
    }
    if (result > 0) ++FMovedCount;
  }
  tx.Commit();
  return FMovedCount;
}
