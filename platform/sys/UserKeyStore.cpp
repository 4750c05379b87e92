/*
 * Reads and writes lists of texts in an INI file, with the key path as the group and the name as
 * the entry. Both operations ask UserKeyStoreFile for the path at each call, so a changed override
 * or environment variable takes effect at once.
 */
#include "platform/sys/UserKeyStore.h"

#include "platform/rtl/SharedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QString& UserKeyStoreOverride() {
  static QString file;
  return file;
}

// Registry paths use backslashes; the INI groups of the store use slashes.
QString UserKeyGroup(const QString& key) {
  // "\Software\App" and "Software\App" both become "Software/App" and so reach the same group.
  QString group = key;
  group.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (group.startsWith(QLatin1Char('/'))) group.remove(0, 1);
  return group;
}

}  // namespace

QString UserKeyStoreFile() {
  // The override wins over the environment variable, which wins over the default path.
  if (!UserKeyStoreOverride().isEmpty()) return UserKeyStoreOverride();
  const QString env = qEnvironmentVariable("VESMAR_USER_KEYS");
  if (!env.isEmpty()) return env;
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Vesmar/UserKeys.ini");
}

void SetUserKeyStoreFile(const QString& fileName) { UserKeyStoreOverride() = fileName; }

QStringList ReadUserKeyStrings(const QString& key, const QString& name) {
  const QString file = UserKeyStoreFile();
  if (!QFileInfo::exists(file)) return {};
  QSettings store(file, QSettings::IniFormat);
  store.beginGroup(UserKeyGroup(key));
  // A missing value gives an empty list, and a value stored as a single text comes back as a list
  // of one.
  return store.value(name).toStringList();
}

bool WriteUserKeyStrings(const QString& key, const QString& name, const QStringList& values) {
  const QString file = UserKeyStoreFile();
  // The folders made for it give others nothing, whatever the umask.
  if (!CreateSharedFolders(QFileInfo(file).absolutePath())) return false;
  {
    QSettings store(file, QSettings::IniFormat);
    store.beginGroup(UserKeyGroup(key));
    store.setValue(name, values);
    store.endGroup();
    // sync writes the file now; without it, status would be asked before the write had been tried,
    // and a failure would go unreported.
    store.sync();
    if (store.status() != QSettings::NoError) return false;
  }
  // The user's own texts: nobody else reads them.
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return true;
}
