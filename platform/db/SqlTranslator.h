#pragma once
// Translates the original's local SQL into SQLite's, so the statements of the data modules
// run as they are written. What it rewrites:
//   - table names in double quotes or bare, with ".db"/".DB", "~", "_" and "__" prefixes,
//     Japanese names and any case, to the real table ("~" names in the temporary schema);
//     a quoted name with a folder in front reads that data folder's database (attached)
//   - double-quoted texts that name no table, column or alias become string literals
//   - 'mm/dd/yyyy' and 'm/d/yyyy' literals (optionally with a time) become day serials
//   - "+" with a text operand concatenates (a null operand counts as empty text)
//   - "/" divides in floating point (x/0 gives null, so SUM(x/x) counts the non-zero x)
//   - CAST(x AS BOOLEAN) gives 0/1; CAST AS CHAR(n)/VARCHAR(n) gives the text cut to n;
//     CAST AS DATE/TIME/TIMESTAMP/INTEGER/SMALLINT/FLOAT/MONEY
//   - EXTRACT(YEAR|MONTH|DAY|HOUR|MINUTE|SECOND FROM x), SUBSTRING(x FROM n [FOR m]),
//     TRIM([LEADING|TRAILING|BOTH] [c] FROM x)
//   - DELETE and UPDATE with an alias (DELETE FROM "T" D ..., UPDATE "T" D SET D.x=...)
//   - several ADD/DROP clauses in one ALTER TABLE (one statement each, run together),
//     with the dialect's types (SMALLINT, MONEY, BOOLEAN, CHAR(n), BLOB(n,5) ...)
//   - CREATE TABLE column types likewise; text columns get the CP932 collation
//   - ":Name" parameters, matched without case, to numbered ones
//   - ORDER BY of a UNION with qualified names
// TRUE/FALSE, LIKE (case-sensitive on every connection), COUNT(DISTINCT), HAVING, joins,
// IN/NOT IN and INSERT ... SELECT run as SQLite has them.

#include "platform/db/DbField.h"

#include <QString>
#include <QStringList>

#include <vector>

class TDbSession;

struct TSqlTranslation {
  std::vector<QString> Statements;  // SQLite statements, run in order in one transaction
  QStringList ParamNames;           // upper-case names; ?N is ParamNames[N-1]
  bool IsSelect = false;
  bool ChangesSchema = false;  // CREATE, ALTER, DROP
  // Live result: the one table a simple SELECT reads; its rowid is the first column
  // "__vz_rowid" of the statement.
  QString LiveTable;
  // Per result column of a SELECT, the type of the column it takes over (a bare column,
  // or SUM/MIN/MAX of one), or of an expression from its operands' types (money x number
  // is money, COUNT an integer, "/" of integers a float); ftUnknown where it cannot tell.
  std::vector<TFieldDef> ColumnHints;
  // Per result column of a SELECT whose hint is ftUnknown: true when its expression is text
  // (a concatenation, a CAST to a character type, a text function), so that a copy that
  // finds no value to tell the type from makes a text column, not a number column.
  std::vector<bool> TextColumns;
};

class TSqlTranslator {
 public:
  explicit TSqlTranslator(TDbSession& session) : FSession(session) {}
  // live: add the rowid of the single table of a simple SELECT (RequestLive).
  TSqlTranslation Translate(const QString& sql, bool live = false);
  // A filter condition over one table (Filter of a table dataset).
  QString TranslateCondition(const QString& condition, const QString& table);

 private:
  TDbSession& FSession;
};

// Maps a column type of the dialect ("SMALLINT", "CHAR(20)", "BLOB(200,5)", "MONEY") to
// the declared type and collation clause used in the schema.
QString DialectTypeToColumnType(const QString& dialectType);
