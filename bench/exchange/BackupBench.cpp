// The backup of a salon's database as the send dialog makes it, and its restore: a consistent
// copy of the database (the engine's online backup, checked), packed into an LHA archive in
// chunks, then unpacked with the program's own reader and checked again. Prints the time and
// the peak memory of each step.
//
//   bench_backup DIR [--savers N] [--rounds R] [--as-file]
//
// DIR is an installation folder of one's own (a copy of a generated salon: the benchmark
// writes into it). With --savers, N processes of this program save into DIR's database (each
// save 20 slips' LastUpdate moved on and 20 rows added to a table of the benchmark's with an
// index, every 250 ms), alone for 30 s (the last 20 s counted) and then while the backups run:
// the longest save of each phase, and the saves refused because the database stayed busy,
// show what the backup holds up. --rounds takes R backups one after another, each restored
// and checked, and counts the intact ones. --as-file copies the database file as it stands,
// with no lock, as backups were once made: what such a copy holds while the shop saves.

#include "platform/archive/LhaArchive.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbSnapshot.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// The peak of the resident memory since the last reset, in MiB.
long BackupBenchPeakMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
  return -1;
}

void BackupBenchResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// A saver: until the stop file appears, settles a few slips in one transaction every 250 ms
// (three PCs at a busy counter): 20 random slips' LastUpdate moved on by a second and 20 new
// rows with their index in a table of its own, so that pages split and move as when slips
// and their lines are added. Writes the start (ms since the epoch) and the length of each
// save into its log, -1 for a save refused because the database stayed busy.
int BackupBenchSaver(const QString& database, const QString& stopFile, const QString& log, int seed) {
  auto session = TDbSession::ForFolder(database);
  session->ExecNative(QStringLiteral("CREATE TABLE IF NOT EXISTS \"BenchSaves\" (\"ID\" INTEGER PRIMARY KEY, "
                                     "\"Saver\" INTEGER, \"Memo\" TEXT)"));
  session->ExecNative(QStringLiteral("CREATE INDEX IF NOT EXISTS \"BenchSavesMemo\" ON \"BenchSaves\" (\"Memo\")"));
  const qint64 slips = session->SelectValue(QStringLiteral("SELECT MAX(rowid) FROM \"Slip\"")).toLongLong();
  std::mt19937_64 rng(static_cast<unsigned>(seed));
  QFile out(log);
  if (!out.open(QIODevice::WriteOnly)) return 2;
  const QDeadlineTimer deadline(1200000);
  while (!QFile::exists(stopFile) && !deadline.hasExpired()) {
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer t;
    t.start();
    qint64 took = -1;
    try {
      TDbTransaction tx(*session);
      for (int k = 0; k < 20; ++k) {
        session->ExecNative(QStringLiteral("UPDATE \"Slip\" SET \"LastUpdate\" = \"LastUpdate\" + 1.0 / 86400 WHERE rowid = ?"),
                            {static_cast<qint64>(rng() % static_cast<quint64>(slips)) + 1});
        session->ExecNative(QStringLiteral("INSERT INTO \"BenchSaves\" (\"Saver\", \"Memo\") VALUES (?, ?)"),
                            {seed, QStringLiteral("%1 ").arg(rng(), 20, 10, QLatin1Char('0')).repeated(12)});
      }
      tx.Commit();
      took = t.elapsed();
    } catch (const EDatabaseError&) {
    }
    out.write(QByteArray::number(start) + ' ' + QByteArray::number(took) + '\n');
    out.flush();
    QThread::msleep(250);
  }
  return 0;
}

struct BackupBenchSaveFigures {
  int Count = 0;
  int Refused = 0;  // the database stayed busy past the save's wait
  qint64 Longest = 0;
};

// The saves that started in [from, to), over every log.
BackupBenchSaveFigures BackupBenchSaves(const QStringList& logs, qint64 from, qint64 to) {
  BackupBenchSaveFigures figures;
  for (const QString& log : logs) {
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : f.readAll().split('\n')) {
      const QList<QByteArray> p = line.split(' ');
      if (p.size() != 2 || p[0].toLongLong() < from || p[0].toLongLong() >= to) continue;
      ++figures.Count;
      if (p[1].toLongLong() < 0) ++figures.Refused;
      figures.Longest = std::max(figures.Longest, p[1].toLongLong());
    }
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 6 && args[1] == u"--saver") return BackupBenchSaver(args[2], args[3], args[4], args[5].toInt());
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: bench_backup DIR [--savers N] [--rounds R] [--as-file]\n");
    return 2;
  }
  const auto option = [&](const char* name, int otherwise) {
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i > 0 && i + 1 < args.size() ? args[i + 1].toInt() : otherwise;
  };
  const QString dir = QFileInfo(args[1]).absoluteFilePath();
  const int savers = option("--savers", 0);
  const int rounds = std::max(1, option("--rounds", 1));
  const bool asFile = args.contains(QStringLiteral("--as-file"));
  const QString database = dir + QStringLiteral("/Database");
  const QString live = database + u'/' + QLatin1String(TDbSession::DatabaseFileName);
  const QString backupDir = dir + QStringLiteral("/Backup");
  QDir().mkpath(backupDir);
  const QString stopFile = dir + QStringLiteral("/stop-savers");
  QFile::remove(stopFile);
  std::vector<std::unique_ptr<QProcess>> children;
  QStringList logs;
  for (int i = 0; i < savers; ++i) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    logs << dir + QStringLiteral("/saver-%1.log").arg(i + 1);
    p->start(app.applicationFilePath(), {QStringLiteral("--saver"), database, stopFile, logs.last(), QString::number(i + 1)});
    p->waitForStarted();
    children.push_back(std::move(p));
  }
  // The savers alone first, for the saves' own time.
  const qint64 alone = QDateTime::currentMSecsSinceEpoch();
  if (savers) QThread::msleep(30000);
  const qint64 backupStart = QDateTime::currentMSecsSinceEpoch();
  std::printf("database %s: %.0f MB\n", qPrintable(live), QFileInfo(live).size() / 1e6);

  const QString copy = backupDir + QStringLiteral("/.Vesmar.sqlite.snapshot-bench");
  const QString restored = dir + QStringLiteral("/Restored");
  int intactCount = 0;
  bool copiesIntact = true;
  for (int round = 1; round <= rounds; ++round) {
    if (rounds > 1) std::printf("round %d of %d\n", round, rounds);
    QElapsedTimer t;
    BackupBenchResetPeak();
    t.start();
    if (asFile) {
      QFile::remove(copy);
      QFile::copy(live, copy);
      std::printf("the file copied as it stands: %.2f s\n", t.elapsed() / 1000.0);
    } else {
      TDbSnapshotOptions options;
      int steps = 0;
      qint64 copied = 0;
      options.OnStep = [&](int, int) {
        ++steps;
        copied = t.elapsed();
      };
      TDbSnapshotResult snapshot;
      try {
        snapshot = SnapshotDatabase(live, copy, options);
      } catch (const EDatabaseError& e) {
        std::printf("copy refused after %.2f s: %s\n", t.elapsed() / 1000.0, qPrintable(e.Message()));
        copiesIntact = false;
        continue;
      }
      copiesIntact = copiesIntact && snapshot.Intact();
      std::printf("copy and check: %.2f s (the copy %.2f s in %d steps), %d pages, %d starts again%s, %s, peak %ld MB\n",
                  t.elapsed() / 1000.0, copied / 1000.0, steps, snapshot.Pages, snapshot.Restarts,
                  snapshot.WholeCopy ? " (the rest in one step)" : "", snapshot.Intact() ? "intact" : "DAMAGED",
                  BackupBenchPeakMb());
    }

    BackupBenchResetPeak();
    t.restart();
    TArchiveFile packer;
    packer.FileName = backupDir + QStringLiteral("/VESMAR_BACKUP_bench.lzh");
    packer.BaseDir = dir;
    packer.StoreRelativePaths = true;
    packer.ReadFrom.insert(live, copy);
    packer.Pack({QStringLiteral("Database/*.sqlite")});
    QFile::remove(copy);
    std::printf("pack: %.2f s, archive %.0f MB, peak %ld MB\n", t.elapsed() / 1000.0, QFileInfo(packer.FileName).size() / 1e6,
                BackupBenchPeakMb());

    QDir(restored).removeRecursively();
    BackupBenchResetPeak();
    t.restart();
    const QStringList files = TLhaReader(packer.FileName).ExtractAll(restored);
    std::printf("restore with our reader: %.2f s, %lld files, peak %ld MB\n", t.elapsed() / 1000.0,
                static_cast<long long>(files.size()), BackupBenchPeakMb());
    t.restart();
    const QString restoredDb = restored + QStringLiteral("/Database/") + QLatin1String(TDbSession::DatabaseFileName);
    QString check;
    try {
      auto session = TDbSession::OpenFile(restoredDb, false);
      check = session->SelectValue(QStringLiteral("PRAGMA quick_check")).toString();
    } catch (const std::exception& e) {
      check = QString::fromUtf8(e.what());
    }
    if (check == u"ok") ++intactCount;
    std::printf("restored database, quick check: %s (%.2f s)\n", qPrintable(check.left(200)), t.elapsed() / 1000.0);
    QDir(restored).removeRecursively();
    QFile::remove(packer.FileName);
    TDbSession::ReleaseThreadSessions();
  }
  const qint64 backupEnd = QDateTime::currentMSecsSinceEpoch();
  QFile(stopFile).open(QIODevice::WriteOnly);
  for (auto& p : children) p->waitForFinished(60000);
  QFile::remove(stopFile);
  if (savers) {
    const auto before = BackupBenchSaves(logs, alone + 10000, backupStart);
    const auto during = BackupBenchSaves(logs, backupStart, backupEnd);
    std::printf("saves of %d savers alone: %d, longest %lld ms, %d refused as busy; during the backups: %d, longest %lld ms, "
                "%d refused as busy\n",
                savers, before.Count, static_cast<long long>(before.Longest), before.Refused, during.Count,
                static_cast<long long>(during.Longest), during.Refused);
    for (const QString& log : logs) QFile::remove(log);
  }
  std::printf("restored backups intact: %d of %d\n", intactCount, rounds);
  return copiesIntact && intactCount == rounds ? 0 : 1;
}
