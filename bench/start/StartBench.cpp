// The start of Vesmar_J on a large data folder against an empty one: makes two
// installations, lets the program make the tables of each (a first start), fills one with
// N customers and 10 N slip lines (default 100,000 and 1,000,000, with a slip per four
// lines and a prepaid record per ten customers), then times further starts of the real
// program up to its "ready" trace, each ended by SIGTERM, and prints the medians.
//
//   bench_start <Vesmar_J> [customers] [runs] [folder]   (folder kept when given)

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QString StartBenchIni(const QString& dir) {
  return QStringLiteral(
             "[Database]\r\nDatabaseDir=%1/Data\r\nLockFileDir=%1/Data/Locks\r\nTempDir=%1/Temp\r\n"
             "LabelDir=%1/Labels\r\nLogDir=%1/Logs\r\nPhotoDir=%1/Photo\r\n")
      .arg(dir);
}

// One start up to "ready", in milliseconds; -1 when it did not get there.
qint64 StartBenchRun(const QString& program, const QString& dir) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("VESMAR_STARTUP_TRACE"), QStringLiteral("1"));
  env.insert(QStringLiteral("VESMAR_REMOTE_SESSION"), QStringLiteral("1"));
  env.insert(QStringLiteral("TMPDIR"), dir + QStringLiteral("/tmp"));
  p.setProcessEnvironment(env);
  QElapsedTimer t;
  t.start();
  p.start(program, {QStringLiteral("/INI=") + dir + QStringLiteral("/Vesmar_J.ini")});
  QByteArray out;
  while (!out.contains("ready\n")) {
    if (!p.waitForReadyRead(600000)) return -1;
    out += p.readAllStandardOutput();
  }
  const qint64 ms = t.elapsed();
  p.terminate();
  if (!p.waitForFinished(60000)) p.kill();
  p.waitForFinished(10000);
  return ms;
}

bool StartBenchExec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
  sqlite3_free(error);
  return false;
}

// The text columns' collation; the generated texts are ASCII, whose CP932 bytes are their
// UTF-8 bytes, so plain byte order is the program's order for them.
int StartBenchCompare(void*, int n1, const void* a, int n2, const void* b) {
  const int c = std::memcmp(a, b, static_cast<size_t>(std::min(n1, n2)));
  return c != 0 ? c : n1 - n2;
}

bool StartBenchFill(const QString& file, int customers) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return false;
  sqlite3_create_collation(db, "CP932", SQLITE_UTF8, nullptr, StartBenchCompare);
  bool ok = StartBenchExec(db, "BEGIN");
  auto insert = [&](const char* sql, int count, auto bind) {
    sqlite3_stmt* st = nullptr;
    if (!ok || sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
      ok = false;
      return;
    }
    for (int i = 1; i <= count && ok; ++i) {
      bind(st, i);
      if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        ok = false;
      }
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  };
  insert("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, CustomerKey, RegisterDate) "
         "VALUES (1, ?1, 'Family', 'First', '1-' || ?1, 40000 + ?1 % 5000)",
         customers, [](sqlite3_stmt* st, int i) { sqlite3_bind_int(st, 1, i); });
  const int lines = customers * 10;
  insert("INSERT INTO Slip (ShopID, SlipID, Date, CustomerID, CustomerShopID, CustomerKey) VALUES "
         "(1, ?1, 40000 + ?1 % 5000, ?2, 1, '1-' || ?2)",
         lines / 4, [customers](sqlite3_stmt* st, int i) {
           sqlite3_bind_int(st, 1, i);
           sqlite3_bind_int(st, 2, 1 + i % customers);
         });
  insert("INSERT INTO Slip_T (ShopID, SlipID, No, TechID, Price, Date) VALUES (1, ?1, ?2, ?3, 3000, "
         "40000 + ?1 % 5000)",
         lines, [](sqlite3_stmt* st, int i) {
           sqlite3_bind_int(st, 1, 1 + (i - 1) / 4);
           sqlite3_bind_int(st, 2, 1 + (i - 1) % 4);
           sqlite3_bind_int(st, 3, 1 + i % 50);
         });
  insert("INSERT INTO Menu_Prepaid (PrepaidID, ItemType) VALUES (?1, 1)", 10,
         [](sqlite3_stmt* st, int i) { sqlite3_bind_int(st, 1, i); });
  insert("INSERT INTO Prepaid (ShopID, PrepaidNo, PrepaidID, ItemType) VALUES (1, ?1, 1 + ?1 % 10, 1)",
         customers / 10, [](sqlite3_stmt* st, int i) { sqlite3_bind_int(st, 1, i); });
  ok = ok && StartBenchExec(db, "COMMIT");
  sqlite3_close(db);
  return ok;
}

qint64 StartBenchMedian(std::vector<qint64> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "bench_start <Vesmar_J> [customers] [runs] [folder]\n");
    return 2;
  }
  const QString program = args[1];
  const int customers = args.size() > 2 ? args[2].toInt() : 100000;
  const int runs = args.size() > 3 ? args[3].toInt() : 3;
  QTemporaryDir temp;
  const QString root = args.size() > 4 ? args[4] : temp.path();
  std::vector<qint64> times[2];
  const char* names[2] = {"empty", "large"};
  for (int k = 0; k < 2; ++k) {
    const QString dir = root + u'/' + QLatin1String(names[k]);
    const bool made = QFile::exists(dir + QStringLiteral("/Data/Vesmar.sqlite"));
    QDir().mkpath(dir + QStringLiteral("/tmp"));
    QDir().mkpath(dir + QStringLiteral("/Data"));
    QFile ini(dir + QStringLiteral("/Vesmar_J.ini"));
    if (!ini.open(QIODevice::WriteOnly) || ini.write(StartBenchIni(dir).toUtf8()) < 0) return 1;
    ini.close();
    if (!made) {
      const qint64 first = StartBenchRun(program, dir);
      std::printf("%s: first start (tables made) %lld ms\n", names[k], static_cast<long long>(first));
      if (k == 1) {
        QElapsedTimer t;
        t.start();
        if (!StartBenchFill(dir + QStringLiteral("/Data/Vesmar.sqlite"), customers)) return 1;
        std::printf("large: %d customers, %d slip lines written in %lld ms\n", customers, customers * 10,
                    static_cast<long long>(t.elapsed()));
      }
    }
    for (int r = 0; r < runs; ++r) times[k].push_back(StartBenchRun(program, dir));
    const qint64 size = QFileInfo(dir + QStringLiteral("/Data/Vesmar.sqlite")).size();
    std::printf("%s: start to ready, median of %d: %lld ms (database %lld MB)\n", names[k], runs,
                static_cast<long long>(StartBenchMedian(times[k])), static_cast<long long>(size >> 20));
    std::fflush(stdout);
  }
  return 0;
}
