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

void TParams::Rebuild(const QStringList& names) {
  std::vector<std::unique_ptr<TParam>> items;
  for (const QString& n : names) {
    bool moved = false;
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
  FSQL.OnChange = [this](TStringList&) {
    if (Active()) Close();
  };
}

QString TQuery::Text() const {
  QStringList lines;
  for (int i = 0; i < FSQL.Count(); ++i) lines << FSQL[i];
  return lines.join(QStringLiteral("\r\n"));
}

void TQuery::SetSQLText(const QString& text) {
  FSQL.Clear();
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")))) FSQL.Add(line);
}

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
  FSession.reset();
}

std::shared_ptr<TDbSession> TQuery::Session() {
  if (!FSession) FSession = TDbSession::ForFolder(FDatabaseName);
  return FSession;
}

QString TQuery::ObjectNameForMessages() const { return Name.isEmpty() ? QStringLiteral("Query") : Name; }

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
  TDbTransaction tx(*s);
  for (const QString& stmtText : t.Statements) {
    sqlite3_stmt* stmt = s->Prepare(stmtText);
    const int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= n; ++i) {
      const char* pname = sqlite3_bind_parameter_name(stmt, i);
      int idx = i;
      if (pname && pname[0] == '?') idx = QByteArray(pname + 1).toInt();
      if (idx >= 1 && idx <= values.size()) TDbSession::Bind(stmt, i, values[idx - 1]);
    }
    try {
      while (s->Step(stmt, stmtText) == SQLITE_ROW) {
      }
    } catch (...) {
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

void TQuery::DoOpen() {
  auto s = Session();
  TSqlTranslator tr(*s);
  TSqlTranslation t = tr.Translate(Text(), RequestLive);
  if (!t.IsSelect || t.Statements.size() != 1)
    throw EDatabaseError(QStringLiteral("%1: 結果を返さない文は ExecSQL で実行してください\n(%2)")
                             .arg(ObjectNameForMessages(), Text().simplified()));
  QString sql = t.Statements.front();
  if (Filtered() && !Filter.trimmed().isEmpty()) {
    const QString cond = TSqlTranslator(*s).TranslateCondition(Filter, QString());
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
  const int first = t.LiveTable.isEmpty() ? 0 : 1;
  FRows.clear();
  FIds.clear();
  try {
    while (s->Step(stmt, sql) == SQLITE_ROW) {
      Row row(static_cast<size_t>(cols - first));
      for (int c = first; c < cols; ++c)
        row[static_cast<size_t>(c - first)] = TDbSession::ColumnValue(stmt, c);
      FIds.push_back(first ? sqlite3_column_int64(stmt, 0) : FNextId++);
      FRows.push_back(std::move(row));
    }
  } catch (...) {
    sqlite3_reset(stmt);
    FRows.clear();
    FIds.clear();
    throw;
  }
  // Field names and types: declared types of plain columns, the translator's hints for
  // aggregates, otherwise the kind of the values.
  QSet<QString> used;
  FLiveTable = t.LiveTable;
  FLiveColumns.clear();
  const auto* liveCols = FLiveTable.isEmpty() ? nullptr : &s->Columns(FLiveTable);
  for (int c = first; c < cols; ++c) {
    QString base = QString::fromUtf8(sqlite3_column_name(stmt, c));
    QString name = base;
    for (int k = 1; used.contains(name.toUpper()); ++k) name = base + QStringLiteral("_%1").arg(k);
    used.insert(name.toUpper());
    int size = 0;
    TFieldType type = TFieldType::ftUnknown;
    if (const char* decl = sqlite3_column_decltype(stmt, c))
      type = FieldTypeFromDeclared(QString::fromUtf8(decl), &size);
    const size_t hintIndex = static_cast<size_t>(c - first);
    if (type == TFieldType::ftUnknown && t.ColumnHints.size() == static_cast<size_t>(cols - first) &&
        t.ColumnHints[hintIndex].DataType != TFieldType::ftUnknown) {
      type = t.ColumnHints[hintIndex].DataType;
      size = t.ColumnHints[hintIndex].Size;
    }
    if (type == TFieldType::ftUnknown) {
      int maxLen = 0;
      bool anyReal = false, anyText = false, anyBlob = false, anyInt = false, big = false;
      for (const auto& row : FRows) {
        const QVariant& v = row[hintIndex];
        switch (v.typeId()) {
          case QMetaType::LongLong:
            anyInt = true;
            big = big || v.toLongLong() > INT32_MAX || v.toLongLong() < INT32_MIN;
            break;
          case QMetaType::Double:
            anyReal = true;
            break;
          case QMetaType::QString:
            anyText = true;
            maxLen = std::max(maxLen, Cp932Length(v.toString()));
            break;
          case QMetaType::QByteArray:
            anyBlob = true;
            break;
          default:
            break;
        }
      }
      if (anyText) {
        type = maxLen > 255 ? TFieldType::ftMemo : TFieldType::ftString;
        size = maxLen > 255 ? 0 : std::max(maxLen, 1);
      } else if (anyBlob)
        type = TFieldType::ftBlob;
      else if (anyReal)
        type = TFieldType::ftFloat;
      else if (anyInt)
        type = big ? TFieldType::ftLargeint : TFieldType::ftInteger;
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
    FLiveColumns.push_back(liveColumn);
  }
  sqlite3_reset(stmt);
  if (Filtered() && !Filter.trimmed().isEmpty()) s->Finalize(sql);
  FPos = -1;
}

void TQuery::DoFilterChanged() {
  if (!Active()) return;
  // The filter runs in SQL over the statement's result: open again.
  Close();
  Open();
}

void TQuery::WriteRow(bool inserting, int rowIndex, Row& row) {
  if (FLiveTable.isEmpty())
    throw EDatabaseError(
        QStringLiteral("%1: この問い合わせの結果は変更できません").arg(ObjectNameForMessages()),
        TDbErrorKind::ReadOnly);
  auto s = Session();
  const QString ident = s->TableIdent(FLiveTable);
  const auto& cols = s->Columns(FLiveTable);
  auto columnType = [&](const QString& name) -> const TDbColumnInfo* {
    for (const auto& c : cols)
      if (c.Name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
  };
  QStringList names, marks, sets;
  QVariantList params;
  for (size_t i = 0; i < FLiveColumns.size(); ++i) {
    if (FLiveColumns[i].isEmpty()) continue;
    const TDbColumnInfo* c = columnType(FLiveColumns[i]);
    if (!c) continue;
    row[i] = CanonicalFieldValue(c->DataType, c->Size, row[i], c->Name);
    if (inserting) {
      if (row[i].isNull()) continue;
      names << TDbSession::QuoteIdent(c->Name);
      marks << QStringLiteral("?");
      params << row[i];
    } else {
      const QVariant& old = OldValueOf(static_cast<int>(i));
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
    FPendingId = sqlite3_last_insert_rowid(s->Handle());
  } else if (!sets.isEmpty()) {
    params << QVariant::fromValue<qint64>(FIds[static_cast<size_t>(rowIndex)]);
    if (s->ExecNative(QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(ident, sets.join(u',')), params) ==
        0)
      throw EDatabaseError(
          QStringLiteral("テーブル %1: レコードは他のパソコンで削除されました").arg(FLiveTable));
  }
}

void TQuery::RemoveRow(int rowIndex) {
  if (FLiveTable.isEmpty())
    throw EDatabaseError(
        QStringLiteral("%1: この問い合わせの結果は変更できません").arg(ObjectNameForMessages()),
        TDbErrorKind::ReadOnly);
  auto s = Session();
  s->ExecNative(QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(s->TableIdent(FLiveTable)),
                {QVariant::fromValue<qint64>(FIds[static_cast<size_t>(rowIndex)])});
}

void TQuery::DoRefreshCurrent() {}
