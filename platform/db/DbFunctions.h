#pragma once
// The CP932 collation and the SQL functions the translated dialect calls. Registered on
// every connection by the session.

#include <QByteArrayView>
#include <QString>

struct sqlite3;

// Name of the collation on every text column.
inline constexpr const char* Cp932CollationName = "CP932";

void RegisterDbFunctions(sqlite3* db);

// Byte-order comparison of the CP932 forms of two UTF-8 texts (the collation's rule).
int CompareCp932Utf8(QByteArrayView a, QByteArrayView b);
int CompareCp932(const QString& a, const QString& b);

// Reads a date literal of the dialect: "m/d/yyyy" or "mm/dd/yyyy", optionally followed by
// a time "h:nn[:ss[.zzz]]"; gives false for any other text.
bool ParseSqlDateLiteral(const QString& text, double& serial);
