#pragma once
// A program folder with its main INI file and a data folder holding the master tables, on
// which the settings unit and the master data module are started (and ended with it).

#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "support/TestSupport.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace vesmar::test {

class TMasterFolder {
 public:
  // Writes Vesmar_J.ini from the given lines (UTF-8 here, CP932 in the file), starts the
  // settings on the folder and creates the master tables in its data folder. With a
  // given path, that folder is used (a child process on its parent's folder) and nothing
  // is written or created.
  explicit TMasterFolder(const QString& iniText, const QString& existingFolder = QString());
  ~TMasterFolder();
  TMasterFolder(const TMasterFolder&) = delete;
  TMasterFolder& operator=(const TMasterFolder&) = delete;

  const QString& Path() const { return FPath; }
  QString File(const QString& name) const { return FPath + u'/' + name; }
  QString DataFolder() const { return Environment->DatabaseDir; }
  TDbSession& Session() const;
  // A statement in SQLite's own dialect on the data folder (tables named without ".db").
  void Exec(const QString& sql, const QVariantList& params = {}) const;
  QVariant Value(const QString& sql, const QVariantList& params = {}) const;
  int Count(const QString& sql) const { return Value(sql).toInt(); }
  // The module, made (and loaded) on first use.
  TDModuleMaster* Master() const { return GetDModuleMaster(); }

 private:
  std::unique_ptr<TempFolder> FTemp;
  QString FPath;
};

// An INI text for a PC with the given roles ("FRONT=1\nADMIN=0" ...) and further sections.
QString IniText(bool frontDesk, int shopID, const QString& more = QString());

}  // namespace vesmar::test
