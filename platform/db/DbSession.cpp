#include "platform/db/DbSession.h"

#include "platform/db/DbFunctions.h"
#include "platform/db/SqlTranslator.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

#include <sqlite3.h>

#include <map>

namespace {

QString& DefaultFolderRef() {
  static QString folder;
  return folder;
}
QMutex& DefaultFolderMutex() {
  static QMutex m;
  return m;
}

using SessionMap = std::map<QString, std::shared_ptr<TDbSession>>;
SessionMap& ThreadSessions() {
  thread_local SessionMap sessions;
  return sessions;
}

QString Utf8Message(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(); }

QString ShortStatement(const QString& sql) {
  QString s = sql.simplified();
  if (s.size() > 300) s = s.left(300) + QStringLiteral("...");
  return s;
}

}  // namespace

// ---- thread sessions --------------------------------------------------------------------

QString TDbSession::NormalizeFolder(const QString& folder) {
  QString f = NormalizePath(folder);
  if (f.isEmpty()) return f;
  f = QDir::cleanPath(QFileInfo(f).absoluteFilePath());
  return f;
}

std::shared_ptr<TDbSession> TDbSession::ForFolder(const QString& folder) {
  QString f = folder.isEmpty() ? DefaultFolder() : folder;
  if (f.isEmpty()) throw EDatabaseError(QStringLiteral("データフォルダが設定されていません"));
  f = NormalizeFolder(f);
  auto& sessions = ThreadSessions();
  auto it = sessions.find(f);
  if (it != sessions.end()) return it->second;
  auto session = std::shared_ptr<TDbSession>(new TDbSession(f, QDir(f).filePath(DatabaseFileName), true));
  sessions.emplace(f, session);
  return session;
}

void TDbSession::SetDefaultFolder(const QString& folder) {
  QMutexLocker lock(&DefaultFolderMutex());
  DefaultFolderRef() = folder;
}

QString TDbSession::DefaultFolder() {
  QMutexLocker lock(&DefaultFolderMutex());
  return DefaultFolderRef();
}

void TDbSession::ReleaseThreadSessions() { ThreadSessions().clear(); }

TDbSession::TDbSession(const QString& folder)
    : TDbSession(NormalizeFolder(folder), QDir(NormalizeFolder(folder)).filePath(DatabaseFileName), true) {}

TDbSession::TDbSession(const QString& folder, const QString& fileName, bool create)
    : FFolder(folder), FFileName(fileName) {
  OpenConnection(create);
}

std::shared_ptr<TDbSession> TDbSession::OpenFile(const QString& fileName, bool create) {
  const QString abs = QFileInfo(fileName).absoluteFilePath();
  return std::shared_ptr<TDbSession>(new TDbSession(QFileInfo(abs).absolutePath(), abs, create));
}

void TDbSession::OpenConnection(bool create) {
  if (!QFileInfo(FFolder).isDir())
    throw EDatabaseError(QStringLiteral("データフォルダ %1 が見つかりません").arg(FFolder),
                         TDbErrorKind::Other);
  if (!create && !QFileInfo::exists(FFileName))
    throw EDatabaseError(QStringLiteral("テーブルファイル %1 が見つかりません").arg(FFileName),
                         TDbErrorKind::UnknownTable);
  const QByteArray path = QFile::encodeName(FFileName);
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (create) flags |= SQLITE_OPEN_CREATE;
  int rc = sqlite3_open_v2(path.constData(), &FDb, flags, nullptr);
  if (rc != SQLITE_OK) {
    const QString msg = Utf8Message(FDb);
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    throw EDatabaseError(QStringLiteral("データベース %1 を開けません: %2").arg(FFileName, msg),
                         TDbErrorKind::Other, rc);
  }
  sqlite3_extended_result_codes(FDb, 1);
  sqlite3_busy_timeout(FDb, FBusyTimeoutMs);
  RegisterDbFunctions(FDb);
  // The first statements read the file header: a damaged file is reported here, before
  // anything is written to it.
  try {
    const QString mode = SelectValue(QStringLiteral("PRAGMA journal_mode=DELETE")).toString();
    if (mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
      throw EDatabaseError(QStringLiteral("データベース %1 の記録方式を設定できません").arg(FFileName));
    SelectValue(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    ExecNative(QStringLiteral("PRAGMA case_sensitive_like=ON"));
    ExecNative(QStringLiteral("PRAGMA foreign_keys=OFF"));
    ExecNative(QStringLiteral("PRAGMA synchronous=FULL"));
  } catch (...) {
    for (const auto& e : std::as_const(FStatements)) sqlite3_finalize(e.Stmt);
    FStatements.clear();
    sqlite3_close_v2(FDb);
    FDb = nullptr;
    throw;
  }
}

TDbSession::~TDbSession() {
  for (const auto& e : std::as_const(FStatements)) sqlite3_finalize(e.Stmt);
  FStatements.clear();
  if (FDb) {
    if (FDepth > 0) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(FDb);
  }
}

void TDbSession::SetBusyTimeout(int ms) {
  FBusyTimeoutMs = ms;
  sqlite3_busy_timeout(FDb, ms);
}

// ---- errors -------------------------------------------------------------------------------

void TDbSession::RaiseError(int rc, const QString& context, const QString& table) {
  const int primary = rc & 0xFF;
  const QString msg = Utf8Message(FDb);
  const QString where = table.isEmpty() ? QString() : QStringLiteral("テーブル %1: ").arg(table);
  const QString stmt = context.isEmpty() ? QString() : QStringLiteral("\n(%1)").arg(ShortStatement(context));
  if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
    throw EDatabaseError(QStringLiteral("%1キーが重複しています。%2").arg(where, stmt),
                         TDbErrorKind::KeyViolation, rc);
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    throw EDatabaseError(
        QStringLiteral("%1データベースは他のパソコンで使用中です。しばらくしてからやり直してください。%2")
            .arg(where, stmt),
        TDbErrorKind::Locked, rc);
  if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
    throw EDatabaseError(QStringLiteral("データベースファイル %1 が壊れています (%2)").arg(FFileName, msg),
                         TDbErrorKind::Corrupt, rc);
  if (msg.startsWith(QLatin1String("no such table:")))
    throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません%2").arg(msg.mid(14).trimmed(), stmt),
                         TDbErrorKind::UnknownTable, rc);
  if (msg.startsWith(QLatin1String("no such column:")))
    throw EDatabaseError(
        QStringLiteral("%1フィールド %2 が見つかりません%3").arg(where, msg.mid(15).trimmed(), stmt),
        TDbErrorKind::UnknownField, rc);
  if (msg.contains(QLatin1String("syntax error")) || msg.contains(QLatin1String("incomplete input")) ||
      msg.startsWith(QLatin1String("no such function")) || msg.contains(QLatin1String("unrecognized token")))
    throw EDatabaseError(QStringLiteral("SQL文を解釈できません: %1%2").arg(msg, stmt), TDbErrorKind::Syntax,
                         rc);
  if (primary == SQLITE_CONSTRAINT)
    throw EDatabaseError(QStringLiteral("%1値が制約に反しています: %2%3").arg(where, msg, stmt),
                         TDbErrorKind::Other, rc);
  throw EDatabaseError(QStringLiteral("%1データベースエラー: %2%3").arg(where, msg, stmt),
                       TDbErrorKind::Other, rc);
}

// ---- statements ---------------------------------------------------------------------------

sqlite3_stmt* TDbSession::PrepareOwn(const QString& sql) {
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(FDb, utf8.constData(), static_cast<int>(utf8.size()), 0, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    RaiseError(rc, sql);
  }
  if (!stmt) throw EDatabaseError(QStringLiteral("SQL文が空です"), TDbErrorKind::Syntax);
  return stmt;
}

sqlite3_stmt* TDbSession::Prepare(const QString& sql) {
  auto it = FStatements.find(sql);
  if (it != FStatements.end()) {
    it->LastUse = ++FUseCounter;
    sqlite3_reset(it->Stmt);
    sqlite3_clear_bindings(it->Stmt);
    return it->Stmt;
  }
  const QByteArray utf8 = sql.toUtf8();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(FDb, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                              &stmt, nullptr);
  if (rc != SQLITE_OK) {
    if (stmt) sqlite3_finalize(stmt);
    RaiseError(rc, sql);
  }
  if (!stmt) throw EDatabaseError(QStringLiteral("SQL文が空です"), TDbErrorKind::Syntax);
  if (FStatements.size() > 1000) {
    // Statements built with changing texts would grow the cache without end: the ones not
    // used lately and not running go.
    for (auto e = FStatements.begin(); e != FStatements.end();) {
      if (e->LastUse + 200 < FUseCounter && !sqlite3_stmt_busy(e->Stmt)) {
        sqlite3_finalize(e->Stmt);
        e = FStatements.erase(e);
      } else {
        ++e;
      }
    }
  }
  FStatements.insert(sql, TCachedStatement{stmt, ++FUseCounter});
  return stmt;
}

void TDbSession::Finalize(const QString& sql) {
  auto it = FStatements.find(sql);
  if (it == FStatements.end()) return;
  sqlite3_finalize(it->Stmt);
  FStatements.erase(it);
}

void TDbSession::Bind(sqlite3_stmt* stmt, int index, const QVariant& value) {
  if (!value.isValid() || value.isNull()) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  switch (value.typeId()) {
    case QMetaType::Bool:
      sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
      return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      sqlite3_bind_int64(stmt, index, value.toLongLong());
      return;
    case QMetaType::Double:
    case QMetaType::Float:
      sqlite3_bind_double(stmt, index, value.toDouble());
      return;
    case QMetaType::QByteArray: {
      const QByteArray b = value.toByteArray();
      sqlite3_bind_blob(stmt, index, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      return;
    }
    default: {
      const QByteArray u = value.toString().toUtf8();
      sqlite3_bind_text(stmt, index, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
      return;
    }
  }
}

QVariant TDbSession::ColumnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                        sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB:
      return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                 sqlite3_column_bytes(stmt, column)));
    default:
      return QVariant();
  }
}

int TDbSession::Step(sqlite3_stmt* stmt, const QString& context) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return rc;
  sqlite3_reset(stmt);
  RaiseError(rc, context);
}

int TDbSession::ExecNative(const QString& sql, const QVariantList& params) {
  sqlite3_stmt* stmt = Prepare(sql);
  for (int i = 0; i < params.size(); ++i) Bind(stmt, i + 1, params[i]);
  try {
    while (Step(stmt, sql) == SQLITE_ROW) {
    }
  } catch (...) {
    sqlite3_reset(stmt);
    throw;
  }
  sqlite3_reset(stmt);
  return sqlite3_changes(FDb);
}

QVariant TDbSession::SelectValue(const QString& sql, const QVariantList& params) {
  sqlite3_stmt* stmt = Prepare(sql);
  for (int i = 0; i < params.size(); ++i) Bind(stmt, i + 1, params[i]);
  QVariant result;
  try {
    if (Step(stmt, sql) == SQLITE_ROW && sqlite3_column_count(stmt) > 0) result = ColumnValue(stmt, 0);
  } catch (...) {
    sqlite3_reset(stmt);
    throw;
  }
  sqlite3_reset(stmt);
  return result;
}

std::vector<std::vector<QVariant>> TDbSession::SelectRows(const QString& sql, const QVariantList& params) {
  sqlite3_stmt* stmt = Prepare(sql);
  for (int i = 0; i < params.size(); ++i) Bind(stmt, i + 1, params[i]);
  std::vector<std::vector<QVariant>> rows;
  try {
    const int n = sqlite3_column_count(stmt);
    while (Step(stmt, sql) == SQLITE_ROW) {
      std::vector<QVariant> row(static_cast<size_t>(n));
      for (int c = 0; c < n; ++c) row[static_cast<size_t>(c)] = ColumnValue(stmt, c);
      rows.push_back(std::move(row));
    }
  } catch (...) {
    sqlite3_reset(stmt);
    throw;
  }
  sqlite3_reset(stmt);
  return rows;
}

int TDbSession::ExecSql(const QString& sql, const QVariantList& params) {
  TSqlTranslator translator(*this);
  const TSqlTranslation t = translator.Translate(sql);
  int changes = 0;
  TDbTransaction tx(*this);
  for (const QString& s : t.Statements) {
    sqlite3_stmt* stmt = Prepare(s);
    const int n = sqlite3_bind_parameter_count(stmt);
    for (int i = 0; i < n && i < params.size(); ++i) Bind(stmt, i + 1, params[i]);
    try {
      while (Step(stmt, s) == SQLITE_ROW) {
      }
    } catch (...) {
      sqlite3_reset(stmt);
      throw;
    }
    sqlite3_reset(stmt);
    changes += sqlite3_changes(FDb);
    if (t.ChangesSchema) Finalize(s);
  }
  tx.Commit();
  if (t.ChangesSchema) SchemaChanged();
  return changes;
}

// ---- catalogue ----------------------------------------------------------------------------

QString TDbSession::StripTableName(const QString& name) {
  QString n = name.trimmed();
  if (n.size() >= 2 && n.startsWith(u'"') && n.endsWith(u'"')) n = n.mid(1, n.size() - 2);
  const int slash = std::max(n.lastIndexOf(u'/'), n.lastIndexOf(u'\\'));
  if (slash >= 0) n = n.mid(slash + 1);
  if (n.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) n.chop(3);
  return n;
}

bool TDbSession::IsWorkTableName(const QString& name) { return StripTableName(name).startsWith(u'~'); }

QString TDbSession::QuoteIdent(const QString& name) {
  QString n = name;
  n.replace(u'"', QLatin1String("\"\""));
  return u'"' + n + u'"';
}

void TDbSession::CheckSchemaVersion() {
  const int64_t mainVersion = SelectValue(QStringLiteral("PRAGMA main.schema_version")).toLongLong();
  const int64_t tempVersion = SelectValue(QStringLiteral("PRAGMA temp.schema_version")).toLongLong();
  if (mainVersion != FSchemaVersion || tempVersion != FTempSchemaVersion) {
    FSchemaVersion = mainVersion;
    FTempSchemaVersion = tempVersion;
    FTableNamesLoaded = false;
    FColumns.clear();
  }
}

void TDbSession::SchemaChanged() {
  FTableNamesLoaded = false;
  FColumns.clear();
  FSchemaVersion = -1;
}

QString TDbSession::ResolveTableName(const QString& name) {
  CheckSchemaVersion();
  if (!FTableNamesLoaded) {
    FTableNames.clear();
    for (const auto& row : SelectRows(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type='table' "
                                                     "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
      FTableNames.insert(row[0].toString().toUpper(), row[0].toString());
    for (const auto& row :
         SelectRows(QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type='table'")))
      FTableNames.insert(row[0].toString().toUpper(), row[0].toString());
    FTableNamesLoaded = true;
  }
  const QString stripped = StripTableName(name);
  return FTableNames.value(stripped.toUpper());
}

QStringList TDbSession::TableNames(bool withWorkTables) {
  ResolveTableName(QString());
  QStringList names;
  for (const QString& n : std::as_const(FTableNames))
    if (withWorkTables || !n.startsWith(u'~')) names << n;
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return CompareText(a, b) < 0; });
  return names;
}

QString TDbSession::TableIdent(const QString& name) {
  const QString real = ResolveTableName(name);
  if (real.isEmpty())
    throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません").arg(name),
                         TDbErrorKind::UnknownTable);
  return (real.startsWith(u'~') ? QStringLiteral("temp.") : QStringLiteral("main.")) + QuoteIdent(real);
}

const std::vector<TDbColumnInfo>& TDbSession::Columns(const QString& table) {
  static const std::vector<TDbColumnInfo> none;
  const QString real = ResolveTableName(table);
  if (real.isEmpty()) return none;
  const QString key = real.toUpper();
  auto it = FColumns.find(key);
  if (it != FColumns.end()) return it.value();
  std::vector<TDbColumnInfo> cols;
  const QString schema = real.startsWith(u'~') ? QStringLiteral("temp") : QStringLiteral("main");
  for (const auto& row :
       SelectRows(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, QuoteIdent(real)))) {
    TDbColumnInfo c;
    c.Name = row[1].toString();
    c.Declared = row[2].toString();
    c.DataType = FieldTypeFromDeclared(c.Declared, &c.Size);
    c.NotNull = row[3].toLongLong() != 0;
    c.PrimaryKeyOrder = static_cast<int>(row[5].toLongLong());
    cols.push_back(c);
  }
  return FColumns.insert(key, cols).value();
}

std::vector<TDbIndexInfo> TDbSession::Indexes(const QString& table) {
  std::vector<TDbIndexInfo> result;
  const QString real = ResolveTableName(table);
  if (real.isEmpty()) return result;
  const QString schema = real.startsWith(u'~') ? QStringLiteral("temp") : QStringLiteral("main");
  for (const auto& row :
       SelectRows(QStringLiteral("PRAGMA %1.index_list(%2)").arg(schema, QuoteIdent(real)))) {
    TDbIndexInfo info;
    info.Name = row[1].toString();
    info.Unique = row[2].toLongLong() != 0;
    info.Primary = row[3].toString() == QLatin1String("pk");
    for (const auto& col :
         SelectRows(QStringLiteral("PRAGMA %1.index_info(%2)").arg(schema, QuoteIdent(info.Name))))
      info.Fields << col[2].toString();
    result.push_back(info);
  }
  return result;
}

QString TDbSession::FieldIdent(const QString& table, const QString& field) {
  const auto& cols = Columns(table);
  if (cols.empty() && ResolveTableName(table).isEmpty())
    throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません").arg(table),
                         TDbErrorKind::UnknownTable);
  for (const auto& c : cols)
    if (c.Name.compare(field, Qt::CaseInsensitive) == 0) return QuoteIdent(c.Name);
  throw EDatabaseError(QStringLiteral("テーブル %1: フィールド %2 が見つかりません").arg(table, field),
                       TDbErrorKind::UnknownField);
}

QString TDbSession::AttachFolder(const QString& folder) {
  const QString f = NormalizeFolder(folder);
  if (f == FFolder) return QStringLiteral("main");
  auto it = FAttached.find(f);
  if (it != FAttached.end()) return it.value();
  const QString file = QDir(f).filePath(DatabaseFileName);
  if (!QFileInfo::exists(file))
    throw EDatabaseError(QStringLiteral("データフォルダ %1 にデータベースがありません").arg(f),
                         TDbErrorKind::UnknownTable);
  const QString schema = QStringLiteral("vz_folder%1").arg(FAttached.size() + 1);
  ExecNative(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema), {file});
  FAttached.insert(f, schema);
  return schema;
}

// ---- transactions -------------------------------------------------------------------------

void TDbSession::StartTransaction() {
  if (FDepth == 0)
    ExecNative(QStringLiteral("BEGIN IMMEDIATE"));
  else
    ExecNative(QStringLiteral("SAVEPOINT vz_sp%1").arg(FDepth));
  ++FDepth;
}

void TDbSession::Commit() {
  if (FDepth <= 0) throw EDatabaseError(QStringLiteral("トランザクションが開始されていません"));
  if (FDepth == 1) {
    ExecNative(QStringLiteral("COMMIT"));
  } else {
    ExecNative(QStringLiteral("RELEASE vz_sp%1").arg(FDepth - 1));
  }
  --FDepth;
}

void TDbSession::Rollback() {
  if (FDepth <= 0) throw EDatabaseError(QStringLiteral("トランザクションが開始されていません"));
  --FDepth;
  // Statements of this connection must be reset before the rollback.
  for (const auto& e : std::as_const(FStatements)) sqlite3_reset(e.Stmt);
  if (FDepth == 0) {
    if (!sqlite3_get_autocommit(FDb)) sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
  } else {
    const QByteArray sp = QStringLiteral("ROLLBACK TO vz_sp%1; RELEASE vz_sp%1").arg(FDepth).toUtf8();
    sqlite3_exec(FDb, sp.constData(), nullptr, nullptr, nullptr);
  }
  SchemaChanged();
}

TDbTransaction::TDbTransaction(TDbSession& session) : FSession(session) { FSession.StartTransaction(); }

TDbTransaction::~TDbTransaction() {
  if (FOpen) {
    try {
      FSession.Rollback();
    } catch (...) {
    }
  }
}

void TDbTransaction::Commit() {
  if (!FOpen) return;
  FSession.Commit();
  FOpen = false;
}

void TDbTransaction::Rollback() {
  if (!FOpen) return;
  FOpen = false;
  FSession.Rollback();
}
