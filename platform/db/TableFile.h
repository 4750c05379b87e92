#pragma once
// Table files: a single-table SQLite file named <Table>.db. They stand for the original's
// table files wherever a table leaves the data folder's database: a copy into another
// folder, an archive entry, the backup of a family of tables (Menu_*). A table file keeps
// the table's declared field types, primary key and indexes, so it comes back as it went.
// Writing goes to a temporary file renamed into place, so a failed export never leaves a
// half-written file under the table's name; an import replaces the table in one
// transaction, so a damaged file leaves the database as it was.

#include "platform/db/DbSession.h"

#include <QString>
#include <QStringList>

namespace TTableFile {

// <folder>/<Table>.db
QString FileNameFor(const QString& folder, const QString& table);
// Writes the table (of the data folder or a "~" work table) to <folder>/<Table>.db,
// replacing the file; gives the file name.
QString Export(TDbSession& session, const QString& table, const QString& folder);
// Reads a table file back into the database, replacing the table of the same name (or
// tableName when given); gives the table's name.
QString Import(TDbSession& session, const QString& fileName, const QString& tableName = QString());
// The table files of a folder whose table name matches the mask ("Menu_*", "*"), sorted.
QStringList List(const QString& folder, const QString& mask = QStringLiteral("*"));
// Exports every table whose name matches the mask; gives the files written.
QStringList ExportFamily(TDbSession& session, const QString& mask, const QString& folder);
// True when the file is an SQLite file holding exactly one table.
bool IsTableFile(const QString& fileName);
// True when the file is a table file that passes the engine's quick check; otherwise false
// with the reason (the engine's words, for the error log) in detail. Read on a connection
// of its own: a damaged file from outside is not reported as damage of the program's data.
bool CheckTableFile(const QString& fileName, QString* detail = nullptr);

}  // namespace TTableFile
