#pragma once
// An installation for the options hub and its dialogs: program, data and lock folders, the
// main INI with the roles asked for, the master tables and the settings loaded from it, a
// scripted dialog service that fails the test on an unscripted question, and small recorder
// programs in the program folder.

#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "platform/inifile/IniFiles.h"
#include "support/Installation.h"
#include "support/MasterTables.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace vesmar::test {

class TOptionFolder {
 public:
  explicit TOptionFolder(const QString& moreIni = QString(), bool admin = true) {
    WriteInstallation(FTemp.Path(), QStringLiteral("[ApplicationKind]\nFRONT=1\nADMIN=%1\n"
                                                   "[General]\nCompanyID=7\nShopID=1\n")
                                            .arg(admin ? 1 : 0) +
                                        moreIni);
    LoadInstallationSettings(FTemp.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : kMasterTables) creator.CreateTableIfMissing(QString::fromLatin1(table));
    for (const char* table : {"SummaryMailLog.db", "Slip.db", "Slip_R.db", "Slip_Log.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted dialog: " << q.toStdString(); };
  }
  ~TOptionFolder() {
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }
  TOptionFolder(const TOptionFolder&) = delete;
  TOptionFolder& operator=(const TOptionFolder&) = delete;

  QString Path() const { return FTemp.Path(); }
  QString ProgramDir() const { return Environment->ProgramDir; }
  TDbSession& Session() const { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  // A value of the main INI file as the file holds it now.
  QString Ini(const QString& section, const QString& key) const {
    return TIniFile(Environment->EnvironmentFileName).ReadString(section, key, QStringLiteral("<none>"));
  }
  // A program in the program folder that writes its arguments, one a line, to "<name>.argv".
  void Recorder(const QString& name) const {
    const QString path = ProgramDir() + name;
    WriteBytes(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.argv.tmp\"\n"
                     "mv \"$0.argv.tmp\" \"$0.argv\"\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QStringList Recorded(const QString& name) const {
    const QString file = ProgramDir() + name + QStringLiteral(".argv");
    for (int i = 0; i < 500 && !QFile::exists(file); ++i) QTest::qWait(10);
    if (!QFile::exists(file)) return {QStringLiteral("<not started>")};
    QString text = QString::fromUtf8(ReadBytes(file));
    if (text.endsWith(u'\n')) text.chop(1);
    return text.split(u'\n');
  }

  TScriptedDialogs Dialogs;

 private:
  TempFolder FTemp;
};

}  // namespace vesmar::test
