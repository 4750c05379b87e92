// The backup of a salon's database as the send dialog makes it, and its restore: a consistent
// copy of the database (the engine's online backup, checked), packed into an LHA archive in
// chunks, then unpacked with the program's own reader and checked again. Prints the time and
// the peak memory of each step.
//
//   bench_backup DIR [--savers N]
//
// DIR is an installation folder of one's own (a copy of a generated salon: the benchmark
// writes into it). With --savers, N processes of this program save into DIR's database (each
// a transaction moving 20 slips' LastUpdate on by a second, every 250 ms), alone for 30 s (the last 20 s counted) and
// then while the backup runs: the longest save of each phase shows what the backup holds up.

#include "platform/archive/LhaArchive.h"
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

// A saver: until the stop file appears, moves 20 random slips' LastUpdate on by a second in
// one transaction every 250 ms (three PCs settling slips without pause); writes the start
// (ms since the epoch) and the length of each save into its log.
int BackupBenchSaver(const QString& database, const QString& stopFile, const QString& log, int seed) {
  auto session = TDbSession::ForFolder(database);
  const qint64 slips = session->SelectValue(QStringLiteral("SELECT MAX(rowid) FROM \"Slip\"")).toLongLong();
  std::mt19937_64 rng(static_cast<unsigned>(seed));
  QFile out(log);
  if (!out.open(QIODevice::WriteOnly)) return 2;
  const QDeadlineTimer deadline(600000);
  while (!QFile::exists(stopFile) && !deadline.hasExpired()) {
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    QElapsedTimer t;
    t.start();
    TDbTransaction tx(*session);
    for (int k = 0; k < 20; ++k)
      session->ExecNative(QStringLiteral("UPDATE \"Slip\" SET \"LastUpdate\" = \"LastUpdate\" + 1.0 / 86400 WHERE rowid = ?"),
                          {static_cast<qint64>(rng() % static_cast<quint64>(slips)) + 1});
    tx.Commit();
    out.write(QByteArray::number(start) + ' ' + QByteArray::number(t.elapsed()) + '\n');
    out.flush();
    QThread::msleep(250);
  }
  return 0;
}

// The number of saves that started in [from, to) and the longest of them, over every log.
std::pair<int, qint64> BackupBenchSaves(const QStringList& logs, qint64 from, qint64 to) {
  int count = 0;
  qint64 longest = 0;
  for (const QString& log : logs) {
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& line : f.readAll().split('\n')) {
      const QList<QByteArray> p = line.split(' ');
      if (p.size() != 2 || p[0].toLongLong() < from || p[0].toLongLong() >= to) continue;
      ++count;
      longest = std::max(longest, p[1].toLongLong());
    }
  }
  return {count, longest};
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 6 && args[1] == u"--saver") return BackupBenchSaver(args[2], args[3], args[4], args[5].toInt());
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: bench_backup DIR [--savers N]\n");
    return 2;
  }
  const QString dir = QFileInfo(args[1]).absoluteFilePath();
  const int savers = args.size() >= 4 && args[2] == u"--savers" ? args[3].toInt() : 0;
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
  QElapsedTimer t;
  BackupBenchResetPeak();
  t.start();
  const QString copy = backupDir + QStringLiteral("/.Vesmar.sqlite.snapshot-bench");
  TDbSnapshotOptions options;
  int steps = 0;
  qint64 copied = 0;
  options.OnStep = [&](int done, int) {
    ++steps;
    copied = t.elapsed();
  };
  const TDbSnapshotResult snapshot = SnapshotDatabase(live, copy, options);
  std::printf("copy and check: %.2f s (the copy %.2f s in %d steps), %d pages, %d starts again%s, %s, peak %ld MB\n",
              t.elapsed() / 1000.0, copied / 1000.0, steps, snapshot.Pages, snapshot.Restarts,
              snapshot.WholeCopy ? " (the rest in one step)" : "", snapshot.Intact() ? "intact" : "DAMAGED", BackupBenchPeakMb());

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
  const qint64 backupEnd = QDateTime::currentMSecsSinceEpoch();
  QFile(stopFile).open(QIODevice::WriteOnly);
  for (auto& p : children) p->waitForFinished(60000);
  QFile::remove(stopFile);
  if (savers) {
    const auto before = BackupBenchSaves(logs, alone + 10000, backupStart);
    const auto during = BackupBenchSaves(logs, backupStart, backupEnd);
    std::printf("saves of %d savers alone: %d, longest %lld ms; during the backup: %d, longest %lld ms\n", savers,
                before.first, static_cast<long long>(before.second), during.first, static_cast<long long>(during.second));
    for (const QString& log : logs) QFile::remove(log);
  }

  const QString restored = dir + QStringLiteral("/Restored");
  QDir(restored).removeRecursively();
  BackupBenchResetPeak();
  t.restart();
  const QStringList files = TLhaReader(packer.FileName).ExtractAll(restored);
  std::printf("restore with our reader: %.2f s, %lld files, peak %ld MB\n", t.elapsed() / 1000.0,
              static_cast<long long>(files.size()), BackupBenchPeakMb());
  t.restart();
  const QString restoredDb = restored + QStringLiteral("/Database/") + QLatin1String(TDbSession::DatabaseFileName);
  QString check;
  {
    auto session = TDbSession::OpenFile(restoredDb, false);
    check = session->SelectValue(QStringLiteral("PRAGMA quick_check")).toString();
  }
  const bool intact = check == u"ok";
  std::printf("restored database, quick check: %s (%.2f s)\n", qPrintable(check), t.elapsed() / 1000.0);
  QDir(restored).removeRecursively();
  QFile::remove(packer.FileName);
  TDbSession::ReleaseThreadSessions();
  return snapshot.Intact() && intact ? 0 : 1;
}
