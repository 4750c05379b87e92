#include "database/DatabaseStatistics.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"

#include <QCoreApplication>
#include <QMutex>

#include <thread>

namespace {

// The tables whose statistics steer the searches, lists and totals.
const char* const StatisticsTables[] = {"Slip", "Slip_R", "Slip_V", "Slip_T", "Slip_I", "Slip_Ap", "Customer"};
// Below this many rows a guess is as good as a measure.
constexpr qint64 StatisticsSmallTable = 1000;
// Rows of each index read by the update at start (SQLite's own recommendation is some
// hundreds to a few thousand).
constexpr int StatisticsSample = 2000;

struct TStatisticsBackground {
  QMutex Mutex;
  std::thread Worker;
  QString Folder;
  TDbSession* Connection = nullptr;
  bool Running = false;
  bool Stopped = false;
  // Gives whether the update was still running.
  bool Stop() {
    bool running = false;
    {
      QMutexLocker lock(&Mutex);
      Stopped = true;
      running = Running;
      // A write waiting for the damage check, or for a busy file, ends too.
      if (Connection) Connection->Abandon();
    }
    if (Worker.joinable()) Worker.join();
    return running;
  }
  ~TStatisticsBackground() { Stop(); }
};

TStatisticsBackground& StatisticsBackground() {
  static TStatisticsBackground background;
  return background;
}

}  // namespace

bool DatabaseStatisticsNeeded(TDbSession& session) {
  const bool stat = session
                        .SelectValue(QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master WHERE type = 'table' AND "
                                                    "name = 'sqlite_stat1'"))
                        .toInt() > 0;
  for (const char* name : StatisticsTables) {
    const QString table = QString::fromLatin1(name);
    if (!session.TableExists(table)) continue;
    // The highest row number stands for the size: read from the end of the table, at once.
    const qint64 rows = session.SelectValue(QStringLiteral("SELECT MAX(rowid) FROM %1").arg(session.TableIdent(table)))
                            .toLongLong();
    if (rows < StatisticsSmallTable) continue;
    if (!stat) return true;
    // A sampled measure gives each index its own estimate of the rows, some far below the
    // count: the largest of them stands for the table.
    const QVariant measured = session.SelectValue(
        QStringLiteral("SELECT MAX(CAST(substr(stat, 1, instr(stat || ' ', ' ') - 1) AS INTEGER)) "
                       "FROM main.sqlite_stat1 WHERE tbl = ? COLLATE NOCASE"),
        {session.ResolveTableName(table)});
    if (measured.isNull() || rows > 2 * measured.toLongLong() + StatisticsSmallTable) return true;
  }
  return false;
}

bool UpdateTableStatistics(TDbSession& session, const QString& table) {
  const qint64 rows =
      session.SelectValue(QStringLiteral("SELECT MAX(rowid) FROM %1").arg(session.TableIdent(table))).toLongLong();
  if (rows < StatisticsSmallTable) return false;
  session.ExecNative(QStringLiteral("PRAGMA analysis_limit=%1").arg(StatisticsSample));
  try {
    session.ExecNative(QStringLiteral("ANALYZE %1").arg(session.TableIdent(table)));
  } catch (...) {
    session.ExecNative(QStringLiteral("PRAGMA analysis_limit=0"));
    throw;
  }
  session.ExecNative(QStringLiteral("PRAGMA analysis_limit=0"));
  return true;
}

void UpdateDatabaseStatistics(TDbSession& session, int sampleRows) {
  session.ExecNative(QStringLiteral("PRAGMA analysis_limit=%1").arg(sampleRows));
  session.ExecNative(QStringLiteral("ANALYZE main"));
  session.ExecNative(QStringLiteral("PRAGMA analysis_limit=0"));
}

void StartDatabaseStatisticsInBackground(const QString& folder) {
  TStatisticsBackground& bg = StatisticsBackground();
  const QString normalized = TDbSession::NormalizeFolder(folder);
  {
    QMutexLocker lock(&bg.Mutex);
    if (bg.Folder == normalized) return;
  }
  if (bg.Worker.joinable()) bg.Worker.join();
  QMutexLocker lock(&bg.Mutex);
  if (bg.Stopped) return;
  bg.Folder = normalized;
  bg.Running = true;
  bg.Worker = std::thread([normalized] {
    TStatisticsBackground& bg = StatisticsBackground();
    try {
      std::shared_ptr<TDbSession> session = TDbSession::ForFolder(normalized);
      {
        QMutexLocker lock(&bg.Mutex);
        bg.Connection = session.get();
        if (bg.Stopped) session->Abandon();
      }
      TDbSession::DelayBackgroundWorkForTests([&bg] {
        QMutexLocker lock(&bg.Mutex);
        return bg.Stopped;
      });
      UpdateDatabaseStatistics(*session, StatisticsSample);
    } catch (const std::exception& e) {
      // The error log belongs to the main thread; an update stopped at the end of the
      // program is no error.
      QMutexLocker lock(&bg.Mutex);
      const QString text = QStringLiteral(" [統計情報] ") + QString::fromUtf8(e.what());
      if (QCoreApplication* app = QCoreApplication::instance(); app && !bg.Stopped)
        QMetaObject::invokeMethod(app, [text] { AddErrorLogLine(text); }, Qt::QueuedConnection);
    }
    {
      QMutexLocker lock(&bg.Mutex);
      bg.Connection = nullptr;
    }
    TDbSession::ReleaseThreadSessions();
    QMutexLocker lock(&bg.Mutex);
    bg.Running = false;
  });
}

void WaitForDatabaseStatistics() {
  TStatisticsBackground& bg = StatisticsBackground();
  if (bg.Worker.joinable()) bg.Worker.join();
}

bool StopDatabaseStatistics() { return StatisticsBackground().Stop(); }
