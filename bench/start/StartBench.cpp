// The start of Vesmar_J, from the program's start to its main window shown (its "ready"
// trace), on three installations: an empty one (the first start makes the tables), the small
// demo folder of scripts/run.sh and a large folder (100,000 customers, about 1,000,000
// settled slip lines over three years), both made by the salon data generator. Each start
// is ended by SIGTERM; the median of the runs is printed.
//
// Then, in this process on the same folders, the start-up maintenance on a folder that is up
// to date (every probe answers "は最新です"), as a whole and step by step, and the creation of
// the master, customer and slip data modules: the steps whose cost differs between the small
// and the large folder are the ones that grow with the rows. The last start's Db_Check.log
// is checked to hold no change. The data layer's damage check (PRAGMA quick_check over the
// whole file) runs in the background from the open of the file and the first write waits for
// it; an up-to-date maintenance writes nothing (its steps' transactions end without the
// commit's exclusive lock), so it waits for none. The check is timed on its own, on a
// connection of its own, and printed beside the start.
//
// Last, on the largest folder: what a cashier meets in the quick customer search (the
// dialog's search, with the last visits of the customers found) while the last-visit tables
// are built in the background after the window is up, against the same searches once the
// tables are there.
//
//   bench_start <Vesmar_J> [--runs N] [--root DIR] [--large DIR] [--no-large]
//     --root DIR   where the folders are made (kept; a generated folder is reused)
//     --large DIR  the large folder (generated there when it holds no data)
//     --no-large   the empty and small folders only

#include "bench/gen/VesmarGenData.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "customers/data/DModuleLastVisit.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/quicksearch/EasySearchCustomerDlg.h"
#include "database/DModuleMaintenance.h"
#include "database/DModuleNew.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbFunctions.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

QString StartBenchEmptyIni(const QString& dir) {
  return QStringLiteral(
             "[Database]\r\nDatabaseDir=%1/Database\r\nLockFileDir=%1/Database/Locks\r\nTempDir=%1/Temp\r\n"
             "LabelDir=%1/Labels\r\nLogDir=%1/Logs\r\nPhotoDir=%1/Photo\r\n")
      .arg(dir);
}

double StartBenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

// One start up to "ready", in milliseconds; -1 when it did not get there.
double StartBenchRun(const QString& program, const QString& dir) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("VESMAR_STARTUP_TRACE"), QStringLiteral("1"));
  env.insert(QStringLiteral("VESMAR_REMOTE_SESSION"), QStringLiteral("1"));
  QDir().mkpath(dir + QStringLiteral("/tmp"));
  env.insert(QStringLiteral("TMPDIR"), dir + QStringLiteral("/tmp"));
  p.setProcessEnvironment(env);
  QElapsedTimer t;
  t.start();
  p.start(program, {QStringLiteral("/INI=") + dir + QStringLiteral("/Vesmar_J.ini")});
  QByteArray out;
  while (!out.contains("ready\n")) {
    if (!p.waitForReadyRead(600000)) {
      std::fprintf(stderr, "%s: no \"ready\" (%s)\n%s\n", qPrintable(program), out.constData(),
                   p.readAllStandardError().constData());
      return -1;
    }
    out += p.readAllStandardOutput();
  }
  const double ms = t.nsecsElapsed() / 1e6;
  p.terminate();
  if (!p.waitForFinished(60000)) p.kill();
  p.waitForFinished(10000);
  return ms;
}

// The damage check of the folder's database as the background check runs it (a read-only
// connection with the layer's collation), in milliseconds; -1 when it did not end well.
double StartBenchDamageCheckMs(const QString& dir) {
  const QByteArray path = QFile::encodeName(dir + QStringLiteral("/Database/Vesmar.sqlite"));
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return -1;
  }
  RegisterDbFunctions(db);
  QElapsedTimer t;
  t.start();
  const int rc = sqlite3_exec(db, "PRAGMA main.quick_check(20)", nullptr, nullptr, nullptr);
  const double ms = t.nsecsElapsed() / 1e6;
  sqlite3_close_v2(db);
  return rc == SQLITE_OK ? ms : -1;
}

// The lines of the last maintenance log that report a change (anything but a probe and
// "は最新です"), and how many lines it has.
void StartBenchCheckLog(const QString& dir, const char* name) {
  QFile file(dir + QStringLiteral("/Logs/Db_Check.log"));
  if (!file.open(QIODevice::ReadOnly)) {
    std::printf("%s: no Db_Check.log\n", name);
    return;
  }
  const QStringList lines = FromCp932(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  int upToDate = 0;
  QStringList changes;
  for (const QString& line : lines) {
    if (line.endsWith(QStringLiteral("は最新です")))
      ++upToDate;
    else if (line.contains(QStringLiteral("を変更しました")) || line.contains(QStringLiteral("を追加しました")) ||
             line.contains(QStringLiteral("●")))
      changes << line;
  }
  std::printf("%s: Db_Check.log %d lines, %d \"は最新です\", %d changes\n", name, static_cast<int>(lines.size()), upToDate,
              static_cast<int>(changes.size()));
  for (const QString& line : changes.mid(0, 5)) std::printf("    %s\n", line.toUtf8().constData());
}

struct TStartBenchSteps {
  double Whole = 0;                // RunDatabaseMaintenance, median
  std::map<int, double> Steps;     // step (0: the base tables) -> ms
  double Master = 0, Customer = 0, LastVisit = 0, Slip = 0;
  double DamageCheck = 0;  // the quick check a connection runs before its first write
};

// The maintenance and the module creation in this process, on the folder.
TStartBenchSteps StartBenchInProcess(const QString& dir) {
  TStartBenchSteps r;
  SetRemoteSessionProbe([] { return false; });
  InitializeEnvironments({QStringLiteral("/INI=") + dir + QStringLiteral("/Vesmar_J.ini")});
  InstallDataFolderSettings();
  InitShopCustomer();
  std::vector<double> whole;
  for (int i = 0; i < 3; ++i) {
    TDbSession::ReleaseThreadSessions();
    TDbSession::ForgetCheckedFiles();
    QElapsedTimer t;
    t.start();
    RunDatabaseMaintenance(nullptr, {});
    whole.push_back(t.nsecsElapsed() / 1e6);
  }
  r.Whole = StartBenchMedian(whole);
  r.DamageCheck = StartBenchDamageCheckMs(dir);
  {
    TDbSession::ReleaseThreadSessions();
    TDModuleMaintenance m;
    m.Init();
    QElapsedTimer t;
    t.start();
    m.DModuleNew()->CreateBaseTables();
    r.Steps[0] = t.nsecsElapsed() / 1e6;
    for (int step = 1; step <= 83; ++step) {
      t.start();
      m.RunStep(step);
      r.Steps[step] = t.nsecsElapsed() / 1e6;
    }
  }
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  QElapsedTimer t;
  t.start();
  GetDModuleMaster();
  r.Master = t.nsecsElapsed() / 1e6;
  t.start();
  GetDModuleCustomer();
  r.Customer = t.nsecsElapsed() / 1e6;
  t.start();
  GetDModuleLastVisit();  // made once a run: it builds the last-visit work tables
  r.LastVisit = t.nsecsElapsed() / 1e6;
  t.start();
  GetDModuleSlip();
  r.Slip = t.nsecsElapsed() / 1e6;
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
  SetRemoteSessionProbe(nullptr);
  return r;
}

// The quick search while the last-visit build runs: each word searched over and over until
// the build ends, the slowest and the median time of each; then each word once more with the
// tables taken over.
void StartBenchSearchDuringBuild(const QString& dir, const char* name) {
  SetRemoteSessionProbe([] { return false; });
  InitializeEnvironments({QStringLiteral("/INI=") + dir + QStringLiteral("/Vesmar_J.ini")});
  InstallDataFolderSettings();
  InitShopCustomer();
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  GetDModuleMaster();
  GetDModuleCustomer();
  // Words a cashier types: a family name's reading (many customers), a whole name, a
  // customer number, the end of a telephone number.
  const auto first = TDbSession::ForFolder(Environment->DatabaseDir)
                         ->SelectRows(QStringLiteral("SELECT KanaFamilyName, KanaFirstName, CustomerID, Tel1 FROM "
                                                     "Customer WHERE CustomerID = 5000 AND ShopID = 1"));
  QStringList words;
  if (!first.empty()) {
    words << first[0][0].toString() << first[0][0].toString() + u' ' + first[0][1].toString()
          << first[0][2].toString() << first[0][3].toString().right(4);
  }
  {
    TEasySearchCustomerDlg dlg;
    std::map<QString, std::vector<double>> during;
    QElapsedTimer build;
    build.start();
    StartLastVisitBuildInBackground();
    while (LastVisitBuildRunning()) {
      for (const QString& word : words) {
        dlg.EBoxSearchWord_Auto->setText(word);
        QElapsedTimer t;
        t.start();
        dlg.ButtonSearchClick();
        during[word].push_back(t.nsecsElapsed() / 1e6);
      }
    }
    const double buildMs = build.nsecsElapsed() / 1e6;
    QElapsedTimer takeOver;
    takeOver.start();
    GetDModuleLastVisit();
    std::printf("%s: the last-visit build in the background %.0f ms (taken over in %.0f ms); quick searches "
                "during it, slowest / median (searches), and once the tables are there:\n",
                name, buildMs, takeOver.nsecsElapsed() / 1e6);
    for (const QString& word : words) {
      dlg.EBoxSearchWord_Auto->setText(word);
      QElapsedTimer t;
      t.start();
      dlg.ButtonSearchClick();
      const double after = t.nsecsElapsed() / 1e6;
      std::vector<double>& v = during[word];
      std::printf("  \"%s\" (%d customers): during %.0f / %.0f ms (%d), after %.0f ms\n", word.toUtf8().constData(),
                  dlg.Customers()->Count(), v.empty() ? -1 : *std::max_element(v.begin(), v.end()),
                  StartBenchMedian(v), static_cast<int>(v.size()), after);
    }
    std::fflush(stdout);
  }
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
  SetRemoteSessionProbe(nullptr);
}

bool StartBenchHasData(const QString& dir) {
  return QFile::exists(dir + QStringLiteral("/Database/Vesmar.sqlite"));
}

// Generates the folder unless it holds data; false when that failed.
bool StartBenchGenerate(const QString& dir, const TGenDataOptions& options, const char* name) {
  if (StartBenchHasData(dir)) return true;
  try {
    const TGenDataReport r = GenerateSalonFolder(dir, options);
    std::printf("%s: generated %d customers, %d slips with %d lines, %lld rows in %.1f s (%.0f rows/s, %.0f slips/s)\n",
                name, r.Customers, r.Slips, r.SlipLines, static_cast<long long>(r.Rows), r.TotalSeconds,
                r.Rows / std::max(0.001, r.TotalSeconds), r.Slips / std::max(0.001, r.SlipSeconds));
    std::fflush(stdout);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "bench_start <Vesmar_J> [--runs N] [--root DIR] [--large DIR] [--no-large]\n");
    return 2;
  }
  const QString program = args[1];
  int runs = 5;
  QString root, large;
  bool withLarge = true;
  for (int i = 2; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
      runs = args[++i].toInt();
    else if (args[i] == QLatin1String("--root") && i + 1 < args.size())
      root = args[++i];
    else if (args[i] == QLatin1String("--large") && i + 1 < args.size())
      large = args[++i];
    else if (args[i] == QLatin1String("--no-large"))
      withLarge = false;
  }
  QTemporaryDir temp;
  if (root.isEmpty()) root = temp.path();

  struct TFolder {
    const char* Name;
    QString Dir;
    std::vector<double> Starts;
    TStartBenchSteps Steps;
  };
  std::vector<TFolder> folders{{"empty", root + QStringLiteral("/empty"), {}, {}},
                               {"small", root + QStringLiteral("/small"), {}, {}}};
  if (withLarge) folders.push_back({"large", large.isEmpty() ? root + QStringLiteral("/large") : large, {}, {}});

  // The empty installation: its first start makes the tables.
  {
    const QString dir = folders[0].Dir;
    const bool made = StartBenchHasData(dir);
    QDir().mkpath(dir + QStringLiteral("/Database/Locks"));
    QFile ini(dir + QStringLiteral("/Vesmar_J.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(StartBenchEmptyIni(dir).toUtf8()) < 0) return 1;
    ini.close();
    if (!made) std::printf("empty: first start (tables made) %.0f ms\n", StartBenchRun(program, dir));
  }
  if (!StartBenchGenerate(folders[1].Dir, SmallDemoOptions(), "small")) return 1;
  if (withLarge && !StartBenchGenerate(folders[2].Dir, LargeFolderOptions(), "large")) return 1;

  for (TFolder& f : folders) {
    for (int r = 0; r < runs; ++r) f.Starts.push_back(StartBenchRun(program, f.Dir));
    const qint64 size = QFileInfo(f.Dir + QStringLiteral("/Database/Vesmar.sqlite")).size();
    const double check = StartBenchDamageCheckMs(f.Dir);
    std::printf("%s: start to main window, median of %d: %.0f ms (min %.0f; database %lld MB); the damage check "
                "in the background: %.0f ms\n",
                f.Name, runs, StartBenchMedian(f.Starts), *std::min_element(f.Starts.begin(), f.Starts.end()),
                static_cast<long long>(size >> 20), check);
    StartBenchCheckLog(f.Dir, f.Name);
    std::fflush(stdout);
  }
  for (TFolder& f : folders) {
    f.Steps = StartBenchInProcess(f.Dir);
    std::printf("%s: maintenance on an up-to-date folder %.0f ms (the damage check, PRAGMA quick_check, in the "
                "background: %.0f ms); data modules: master %.0f ms, customer %.0f ms, last visits %.0f ms, "
                "slip %.0f ms\n",
                f.Name, f.Steps.Whole, f.Steps.DamageCheck, f.Steps.Master, f.Steps.Customer, f.Steps.LastVisit,
                f.Steps.Slip);
    std::fflush(stdout);
  }
  // The steps that cost most on the largest folder, beside their cost on the others.
  const TFolder& last = folders.back();
  StartBenchSearchDuringBuild(last.Dir, last.Name);
  std::vector<std::pair<double, int>> order;
  for (const auto& [step, ms] : last.Steps.Steps) order.emplace_back(ms, step);
  std::sort(order.rbegin(), order.rend());
  std::printf("maintenance steps, costliest on %s first (ms):\n  step", last.Name);
  for (const TFolder& f : folders) std::printf("  %8s", f.Name);
  std::printf("\n");
  for (size_t i = 0; i < std::min<size_t>(12, order.size()); ++i) {
    const int step = order[i].second;
    std::printf("  %4d", step);
    for (const TFolder& f : folders) std::printf("  %8.1f", f.Steps.Steps.at(step));
    std::printf("\n");
  }
  return 0;
}
