#include "platform/db/TableFile.h"

#include "platform/db/DbFunctions.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

namespace {

// Field definitions and index definitions of a table in a schema of the session.
struct TableShape {
  TFieldDefs Defs;
  // In key order, which may differ from the column order.
  QStringList PrimaryKey;
  std::vector<TDbIndexInfo> Indexes;  // secondary
};

TableShape ShapeOf(TDbSession& s, const QString& schema, const QString& real) {
  TableShape shape;
  std::vector<std::pair<int, QString>> pk;
  for (const auto& row :
       s.SelectRows(QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, TDbSession::QuoteIdent(real)))) {
    int size = 0;
    TFieldType t = FieldTypeFromDeclared(row[2].toString(), &size);
    // A declared type that maps to nothing becomes a float field, so the copy still has a type to
    // declare.
    if (t == TFieldType::ftUnknown) t = TFieldType::ftFloat;
    shape.Defs.Add(row[1].toString(), t, size, row[3].toLongLong() != 0);
    if (row[5].toLongLong() > 0) pk.emplace_back(static_cast<int>(row[5].toLongLong()), row[1].toString());
  }
  std::sort(pk.begin(), pk.end());
  for (const auto& p : pk) shape.PrimaryKey << p.second;
  for (const auto& row :
       s.SelectRows(QStringLiteral("PRAGMA %1.index_list(%2)").arg(schema, TDbSession::QuoteIdent(real)))) {
    // The index behind the primary key comes into being with CREATE TABLE, so listing it here
    // would build it twice. An index made by a UNIQUE constraint is kept and returns as a unique
    // index.
    if (row[3].toString() == QLatin1String("pk")) continue;
    TDbIndexInfo info;
    info.Name = row[1].toString();
    info.Unique = row[2].toLongLong() != 0;
    for (const auto& col : s.SelectRows(
             QStringLiteral("PRAGMA %1.index_info(%2)").arg(schema, TDbSession::QuoteIdent(info.Name))))
      info.Fields << col[2].toString();
    shape.Indexes.push_back(info);
  }
  return shape;
}

// Builds the empty table and its indexes; the callers copy the rows afterwards. The schema goes
// into the SQL unquoted, so it must be a plain identifier.
void CreateShape(TDbSession& s, const QString& schema, const QString& name, const TableShape& shape) {
  s.ExecNative(
      BuildCreateTableSql(schema + u'.' + TDbSession::QuoteIdent(name), shape.Defs, shape.PrimaryKey));
  for (const auto& idx : shape.Indexes) {
    QStringList cols;
    for (const QString& f : idx.Fields) cols << TDbSession::QuoteIdent(f);
    // Drops the old table's prefix so the index follows the new table name: Old$ByDate copied to
    // New becomes New$ByDate. Without a "$" indexOf gives -1, and the whole name is kept.
    const QString shortName = idx.Name.mid(idx.Name.indexOf(u'$') + 1);
    // SQLite wants the schema in front of the index name; the table after ON stands without one
    // and is looked up in that same schema.
    s.ExecNative(QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
                     .arg(idx.Unique ? QStringLiteral("UNIQUE ") : QString(), schema,
                          TDbSession::QuoteIdent(name + u'$' + shortName), TDbSession::QuoteIdent(name),
                          cols.join(u',')));
  }
}

// The same list serves the INSERT and the SELECT, so values are matched by column name and not by
// position.
QString ColumnList(const TableShape& shape) {
  QStringList names;
  for (const TFieldDef& d : shape.Defs) names << TDbSession::QuoteIdent(d.Name);
  return names.join(u',');
}

// Holds a database file attached under a schema name for the length of a scope. If the constructor
// throws, the destructor does not run, so nothing is detached that was not attached.
class Attachment {
 public:
  Attachment(TDbSession& s, const QString& file, const QString& schema) : FSession(s), FSchema(schema) {
    // Refused up front, because SQLite does not let go of an attached database while a transaction
    // is open.
    if (s.InTransaction())
      throw EDatabaseError(QStringLiteral("トランザクション中はテーブルファイルを扱えません (%1)").arg(file));
    // The file name is bound as a parameter, so quotes in a path need no escaping.
    s.ExecNative(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema), {file});
  }
  ~Attachment() {
    // The destructor may run while another exception is on its way; a second one leaving it would
    // end the program.
    try {
      FSession.ExecNative(QStringLiteral("DETACH DATABASE %1").arg(FSchema));
    } catch (...) {
    }
  }

 private:
  TDbSession& FSession;
  QString FSchema;
};

}  // namespace

namespace TTableFile {

QString FileNameFor(const QString& folder, const QString& table) {
  return QDir(NormalizePath(folder)).filePath(TDbSession::StripTableName(table) + QStringLiteral(".db"));
}

// Builds the copy under a temporary name beside the target and swaps it in once the rows are
// committed and the file is detached.
QString Export(TDbSession& session, const QString& table, const QString& folder) {
  const QString real = session.ResolveTableName(table);
  if (real.isEmpty())
    throw EDatabaseError(QStringLiteral("テーブル %1 が見つかりません").arg(table),
                         TDbErrorKind::UnknownTable);
  if (!QFileInfo(folder).isDir())
    throw EInOutError(QStringLiteral("フォルダ %1 が見つかりません").arg(folder));
  const QString target = FileNameFor(folder, real);
  const QString temp = target + QStringLiteral(".tmp");
  // A file left by an interrupted export would still hold its table, and CREATE TABLE would then
  // fail.
  QFile::remove(temp);
  // Made by us rather than by SQLite, so it takes the folder's group and no rights for
  // others (backup and archive folders may be shared).
  TDbSession::CreateSharedFile(temp);
  const QString schema = real.startsWith(u'~') ? QStringLiteral("temp") : QStringLiteral("main");
  const TableShape shape = ShapeOf(session, schema, real);
  {
    // Declared before the transaction so that it is destroyed after it. The inner block ends both
    // before the file is renamed, when the connection no longer has it open.
    Attachment att(session, temp, QStringLiteral("vz_export"));
    TDbTransaction tx(session);
    CreateShape(session, QStringLiteral("vz_export"), real, shape);
    // The three-argument form of arg fills all markers in one pass, so a "%" in a table or column
    // name is not taken for a marker.
    session.ExecNative(QStringLiteral("INSERT INTO vz_export.%1 (%2) SELECT %2 FROM %3.%1")
                           .arg(TDbSession::QuoteIdent(real), ColumnList(shape), schema));
    tx.Commit();
  }
  // A file replaced keeps its mode and group.
  if (QFileInfo::exists(target)) TDbSession::CopyModeAndGroup(target, temp);
  // QFile::rename does not overwrite an existing file, so the old one has to go first.
  QFile::remove(target);
  if (!QFile::rename(temp, target)) {
    QFile::remove(temp);
    throw EInOutError(QStringLiteral("テーブルファイル %1 を書き込めません").arg(target));
  }
  return target;
}

// Checks the file completely before the first change to the database, then replaces the table in
// one transaction.
QString Import(TDbSession& session, const QString& fileName, const QString& tableName) {
  // Tested first because ATTACH can create a missing file instead of failing.
  if (!QFileInfo::exists(fileName))
    throw EDatabaseError(QStringLiteral("テーブルファイル %1 が見つかりません").arg(fileName),
                         TDbErrorKind::UnknownTable);
  Attachment att(session, fileName, QStringLiteral("vz_import"));
  // Leaves out SQLite's internal tables such as sqlite_sequence. "_" is a wildcard in LIKE, hence
  // the escape.
  const auto tables =
      session.SelectRows(QStringLiteral("SELECT name FROM vz_import.sqlite_master WHERE type='table' AND "
                                        "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
  if (tables.size() != 1)
    throw EDatabaseError(QStringLiteral("%1 はテーブルファイルではありません").arg(fileName),
                         TDbErrorKind::Corrupt);
  const QString inFile = tables[0][0].toString();
  // An intact file gives the single value "ok"; otherwise the first finding goes into the message.
  const QString check = session.SelectValue(QStringLiteral("PRAGMA vz_import.quick_check")).toString();
  if (check != QLatin1String("ok"))
    throw EDatabaseError(QStringLiteral("テーブルファイル %1 が壊れています (%2)").arg(fileName, check),
                         TDbErrorKind::Corrupt);
  const TableShape shape = ShapeOf(session, QStringLiteral("vz_import"), inFile);
  // With a tableName given, the table and its index prefixes take that name, whatever the file
  // calls them.
  const QString name = tableName.isEmpty() ? inFile : TDbSession::StripTableName(tableName);
  const QString schema = name.startsWith(u'~') ? QStringLiteral("temp") : QStringLiteral("main");
  {
    TDbTransaction tx(session);
    // The old table is dropped in the same transaction that fills the new one, so a failed copy
    // does not cost the old rows.
    const QString existing = session.ResolveTableName(name);
    if (!existing.isEmpty()) session.ExecNative(QStringLiteral("DROP TABLE ") + session.TableIdent(existing));
    CreateShape(session, schema, name, shape);
    session.ExecNative(
        QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM vz_import.%4")
            .arg(schema, TDbSession::QuoteIdent(name), ColumnList(shape), TDbSession::QuoteIdent(inFile)));
    tx.Commit();
  }
  session.SchemaChanged();
  return name;
}

// Matches file names only and opens nothing, so a listed file need not hold a table; IsTableFile
// tells that.
QStringList List(const QString& folder, const QString& mask) {
  QStringList out;
  const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask + QStringLiteral(".db")),
                              QRegularExpression::CaseInsensitiveOption);
  for (const QFileInfo& fi : QDir(NormalizePath(folder)).entryInfoList(QDir::Files, QDir::Name)) {
    // Also passes over an export's temporary "X.db.tmp".
    if (!fi.fileName().endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) continue;
    if (!re.match(fi.fileName()).hasMatch()) continue;
    out << fi.absoluteFilePath();
  }
  return out;
}

// Each table goes through an Export with its own transaction. An exception from one ends the loop,
// and the files written before it stay.
QStringList ExportFamily(TDbSession& session, const QString& mask, const QString& folder) {
  const QRegularExpression re(
      QRegularExpression::wildcardToRegularExpression(TDbSession::StripTableName(mask)),
      QRegularExpression::CaseInsensitiveOption);
  QStringList files;
  for (const QString& t : session.TableNames(false))
    if (re.match(t).hasMatch()) files << Export(session, t, folder);
  return files;
}

namespace {

// The tables of the file and, when asked, the quick check's findings, on a read-only
// connection of its own; false with the engine's words when the file cannot be read.
bool ReadTableFile(const QString& fileName, bool check, int& tables, QStringList& findings, QString& error) {
  // SQLite usually hands back a handle even when opening fails, so the failure path closes it too.
  // It stays null only when no handle could be allocated.
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  // Captures by reference, so it reports rc as it stands at the call. The message is copied before
  // the close, which frees it.
  const auto fail = [&] {
    error = QStringLiteral("%1 (%2)").arg(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("open")).arg(rc);
    sqlite3_close_v2(db);
    return false;
  };
  if (rc != SQLITE_OK) return fail();
  // A fresh connection does not have the program's own SQL functions, so they are registered
  // before the first statement is prepared.
  RegisterDbFunctions(db);
  sqlite3_stmt* stmt = nullptr;
  // Opening does not yet read the file, so a file that is not a database is usually found out
  // here.
  rc = sqlite3_prepare_v2(db,
                          "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                          -1, &stmt, nullptr);
  if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) tables = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  // COUNT(*) yields one row, so SQLITE_ROW is the success code; a failed prepare or step leaves
  // something else in rc.
  if (rc != SQLITE_ROW) return fail();
  if (check) {
    // Stops after 20 findings, which bounds the time and the text for a badly damaged file.
    rc = sqlite3_prepare_v2(db, "PRAGMA main.quick_check(20)", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        if (line != QLatin1String("ok")) findings << line;
      }
    }
    sqlite3_finalize(stmt);
    // The loop ends with SQLITE_DONE when the check ran through. A failed prepare skips the loop
    // and is caught by the same test.
    if (rc != SQLITE_DONE) return fail();
  }
  sqlite3_close_v2(db);
  return true;
}

}  // namespace

// Any failure to read counts as "no table file" and raises nothing; the quick check is not run.
bool IsTableFile(const QString& fileName) {
  int tables = 0;
  QStringList findings;
  QString error;
  return QFileInfo(fileName).isFile() && ReadTableFile(fileName, false, tables, findings, error) && tables == 1;
}

// The tests run from the coarsest to the finest, and the first that fails gives the reason. An
// empty reason means the file passed.
bool CheckTableFile(const QString& fileName, QString* detail) {
  int tables = 0;
  QStringList findings;
  QString error;
  QString why;
  if (!QFileInfo(fileName).isFile())
    why = QStringLiteral("no such file");
  else if (!ReadTableFile(fileName, true, tables, findings, error))
    why = error;
  else if (!findings.isEmpty())
    why = QStringLiteral("quick_check: ") + findings.join(QStringLiteral("; "));
  else if (tables != 1)
    why = QStringLiteral("%1 tables").arg(tables);
  // Written on success as well, so no text of an earlier call remains in the caller's string.
  if (detail) *detail = why.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(fileName, why);
  return why.isEmpty();
}

}  // namespace TTableFile
