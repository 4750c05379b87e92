// Backups taken while other PCs save: each restored with our own reader and checked. Three
// processes keep saving, each transaction raising the revision of a few of its rows (spread
// over the whole file, some 30 MB) and its counter by as many; a backup holds the database of
// one moment, so every restored copy passes the quick check and each worker's revisions add
// up to its counter. (A copy of the file read while they save mixes pages of several moments.)

#include "ExchangeFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/exchange/SendDlg.h"
#include "platform/archive/LhaArchive.h"
#include "support/Installation.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using vesmar::test::ExchangeFolder;
using vesmar::test::LoadInstallationSettings;
using vesmar::test::TempFolder;
using vesmar::test::WaitUntil;

namespace {

constexpr int BackupLoadWorkers = 3;
constexpr int BackupLoadRows = 15000;
constexpr int BackupLoadRowsPerSave = 40;

QString BackupLoadStopFile(const QString& dir) { return dir + QStringLiteral("/stop-saving"); }

// Each worker's rows lie between the others', so its every save touches the whole table.
void BackupLoadMakeTables(const ExchangeFolder& f) {
  f.Exec(QStringLiteral("CREATE TABLE \"LoadCounter\" (\"Worker\" INTEGER PRIMARY KEY, \"N\" INTEGER)"));
  f.Exec(QStringLiteral("CREATE TABLE \"LoadLines\" (\"ID\" INTEGER PRIMARY KEY, \"Worker\" INTEGER, \"Rev\" INTEGER, "
                        "\"Memo\" TEXT)"));
  TDbTransaction tx(f.Session());
  for (int w = 0; w < BackupLoadWorkers; ++w) f.Exec(QStringLiteral("INSERT INTO \"LoadCounter\" VALUES (?, 0)"), {w});
  for (int i = 0; i < BackupLoadRows; ++i)
    f.Exec(QStringLiteral("INSERT INTO \"LoadLines\" VALUES (?, ?, 0, ?)"),
           {i, i % BackupLoadWorkers, QStringLiteral("施術メモ %1 ").arg(i).repeated(150)});
  tx.Commit();
}

}  // namespace

// Run as a child process by the test below: saves until the stop file appears.
TEST(ExchangeBackupLoadChild, SavesUntilTold) {
  const QString dir = qEnvironmentVariable("VESMAR_BACKUP_LOAD_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs only as a child of ExchangeBackupLoad.*";
  const int worker = qEnvironmentVariableIntValue("VESMAR_BACKUP_LOAD_WORKER");
  LoadInstallationSettings(dir);
  auto session = TDbSession::ForFolder(Environment->DatabaseDir);
  const QDeadlineTimer deadline(120000);
  std::mt19937 rng(static_cast<unsigned>(worker + 1));
  while (!QFile::exists(BackupLoadStopFile(dir)) && !deadline.hasExpired()) {
    TDbTransaction tx(*session);
    for (int k = 0; k < BackupLoadRowsPerSave; ++k) {
      const int id = static_cast<int>(rng() % (BackupLoadRows / BackupLoadWorkers)) * BackupLoadWorkers + worker;
      session->ExecNative(QStringLiteral("UPDATE \"LoadLines\" SET \"Rev\" = \"Rev\" + 1 WHERE \"ID\" = ?"), {id});
    }
    session->ExecNative(QStringLiteral("UPDATE \"LoadCounter\" SET \"N\" = \"N\" + ? WHERE \"Worker\" = ?"),
                        {BackupLoadRowsPerSave, worker});
    tx.Commit();
    // A PC's saves come one after another, not without a pause: the others' writes (the
    // backup's send log) get their turn too.
    QThread::msleep(5);
  }
  session.reset();
  TDbSession::ReleaseThreadSessions();
  FinalizeEnvironments();
}

TEST(ExchangeBackupLoad, BackupsTakenWhileProcessesSaveRestoreToOneMoment) {
  ExchangeFolder f(QStringLiteral("[Backup]\nSendPhoto=0\n"));
  Environment->Backup.BackupDir = f.File(QStringLiteral("Backup"));
  BackupLoadMakeTables(f);
  auto saves = [&] { return f.Value(QStringLiteral("SELECT SUM(\"N\") FROM \"LoadCounter\"")).toInt(); };
  std::unique_ptr<QProcess> workers[BackupLoadWorkers];
  for (int w = 0; w < BackupLoadWorkers; ++w) {
    workers[w] = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESMAR_BACKUP_LOAD_DIR"), f.Path());
    env.insert(QStringLiteral("VESMAR_BACKUP_LOAD_WORKER"), QString::number(w));
    workers[w]->setProcessEnvironment(env);
    workers[w]->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ExchangeBackupLoadChild.*")});
  }
  // Every worker saving before the first backup.
  EXPECT_TRUE(WaitUntil(
      [&] {
        return f.Value(QStringLiteral("SELECT COUNT(*) FROM \"LoadCounter\" WHERE \"N\" > 0")).toInt() == BackupLoadWorkers;
      },
      60000));
  TempFolder restored;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    const int before = saves();
    TScriptedDialogs dialogs;
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& dlg = static_cast<TSendDlg&>(form);
      dlg.CBoxSend->setChecked(false);
      dlg.ButtonOKClick();
      EXPECT_TRUE(dlg.LabelResult->text().contains(QStringLiteral("データベースを検査し、異常はありませんでした。")))
          << dlg.LabelResult->text().toStdString();
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    std::unique_ptr<TSendDlg> dlg(TCustomSmallDlg::Create<TSendDlg>());
    ASSERT_TRUE(dlg->ExecuteBackup());
    EXPECT_TRUE(dlg->BackupChecked);
    // Restored with the program's own reader into a folder of its own, then checked.
    const QString target = restored.File(QStringLiteral("run%1").arg(run));
    const QStringList files = TLhaReader(dlg->SendFileName).ExtractAll(target);
    const QString db = target + QStringLiteral("/Database/") + QLatin1String(TDbSession::DatabaseFileName);
    ASSERT_TRUE(files.contains(db)) << files.join(u' ').toStdString();
    {
      auto copy = TDbSession::OpenFile(db, false);
      EXPECT_EQ(copy->SelectValue(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
      EXPECT_EQ(copy->SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"LoadCounter\" C WHERE C.\"N\" <> "
                                                 "(SELECT SUM(\"Rev\") FROM \"LoadLines\" L WHERE L.\"Worker\" = C.\"Worker\")"))
                    .toInt(),
                0);
      EXPECT_EQ(copy->SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"LoadLines\"")).toInt(), BackupLoadRows);
      EXPECT_GE(copy->SelectValue(QStringLiteral("SELECT SUM(\"N\") FROM \"LoadCounter\"")).toInt(), before);
    }
    QDir(target).removeRecursively();
    QFile::remove(dlg->SendFileName);
  }
  EXPECT_GT(saves(), 0);
  vesmar::test::WriteBytes(BackupLoadStopFile(f.Path()), "stop");
  for (auto& w : workers) {
    EXPECT_TRUE(w->waitForFinished(60000));
    EXPECT_EQ(w->exitCode(), 0) << w->readAllStandardOutput().constData() << w->readAllStandardError().constData();
  }
  // The copies of the database went with the backups.
  EXPECT_TRUE(QDir(f.File(QStringLiteral("Backup"))).entryList({QStringLiteral(".Vesmar.sqlite.snapshot-*")},
                                                                QDir::Files | QDir::Hidden).isEmpty());
}
