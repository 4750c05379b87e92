#pragma once
// The per-user key store that stands in for the current user's registry keys: a key path
// ("Software\RiZavore\Vesmar_J\History") holds named values, each a list of texts. The
// store is one INI file of the user (UTF-8, owner-only):
//   $VESMAR_USER_KEYS when set, else <the user's config folder>/Vesmar/UserKeys.ini.
// Every call opens the file, so two programs of one user see each other's writes. A file
// that cannot be read gives empty values; a failed write is reported by the result only.

#include <QString>
#include <QStringList>

// The store's file (tests set their own; empty restores the default).
QString UserKeyStoreFile();
void SetUserKeyStoreFile(const QString& fileName);

// The texts of a value of a key; empty when the key or the value is missing.
QStringList ReadUserKeyStrings(const QString& key, const QString& name);
// Replaces the value; false when the file could not be written.
bool WriteUserKeyStrings(const QString& key, const QString& name, const QStringList& values);
