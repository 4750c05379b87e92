// Programs killed (SIGKILL) at fixed statements of a save on a small generated salon: this test
// program started again in its child role, its connection's statements counted. After each
// kill the engine's integrity check passes and nothing is half written: the month's targets
// are one whole sheet (the last confirmed or the killed one), and the start's upgrade (an
// index and the statistics made again) leaves the index whole or absent, and the next start
// ends it.

#include "shell/layout/SalonStart.h"
#include "support/TestSupport.h"

#include "database/DModuleMaintenance.h"
#include "database/DatabaseStatistics.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbFunctions.h"
#include "platform/rtl/Currency.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"

#include <QCoreApplication>
#include <QProcess>

#include <sqlite3.h>

#include <csignal>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

const TDateTime kKillNow = EncodeDateTime(2026, 12, 18, 15, 0, 0, 0);
const char* const kKillIndex = "Slip_T$ByDate";

int& KillStatements() {
  static int n = 0;
  return n;
}

// Counts the statements of the connection from now on; kills the program at the at-th.
void KillAtStatement(int at) {
  static int killAt = 0;
  killAt = at;
  KillStatements() = 0;
  sqlite3_trace_v2(
      TDbSession::ForFolder(Environment->DatabaseDir)->Handle(), SQLITE_TRACE_STMT,
      [](unsigned, void*, void*, void*) {
        if (++KillStatements() == killAt) ::raise(SIGKILL);
        return 0;
      },
      nullptr);
}

std::unique_ptr<TVesmarScore> KillSheet(int value) {
  auto sheet = TVesmarScore::NewForOwner(sotShop);
  sheet->InitItems();
  sheet->SetInteger(QStringLiteral("客数"), value);
  sheet->SetCurrency(QStringLiteral("総売上"), Currency(value));
  return sheet;
}

// The child role: VESMAR_KILL_KIND "target" (two target saves, then a third killed) or
// "upgrade" (the start's maintenance and statistics, killed); "statements <n>" when it ran
// to its end.
TEST(KillChild, DISABLED_Work) {
  const QString root = qEnvironmentVariable("VESMAR_KILL_FOLDER");
  ASSERT_FALSE(root.isEmpty());
  const int at = qEnvironmentVariableIntValue("VESMAR_KILL_AT");
  FixedClock clock(kKillNow);
  SetRemoteSessionProbe([] { return false; });
  LoadInstallationSettings(root);
  if (qEnvironmentVariable("VESMAR_KILL_KIND") == QLatin1String("target")) {
    GetDModuleMaster();
    for (int value : {11, 12, 13}) {
      if (value == 13) KillAtStatement(at);
      ASSERT_TRUE(GetDModuleMonthly()->SaveTarget(CurrentShop->ID(), 2026, 12, KillSheet(value).get()));
      std::printf("target %d\n", value);
      std::fflush(stdout);
    }
  } else {
    KillAtStatement(at);
    RunDatabaseMaintenance(nullptr, {});
    UpdateDatabaseStatistics(*TDbSession::ForFolder(Environment->DatabaseDir), 2000);
  }
  std::printf("statements %d\n", KillStatements());
  ResetDataModules();
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = Top.Path() + QStringLiteral("/salon");
    TGenDataOptions o = SalonStartOptions();
    o.Now = kKillNow;
    PrepareSalon(Root, o);
    Db = Top.Path() + QStringLiteral("/salon/Database/Vesmar.sqlite");
  }
  // Runs the child of the kind killed at statement `at`; gives its output.
  QByteArray Run(const char* kind, int at, bool* killed) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESMAR_KILL_FOLDER"), Root);
    env.insert(QStringLiteral("VESMAR_KILL_KIND"), QString::fromLatin1(kind));
    env.insert(QStringLiteral("VESMAR_KILL_AT"), QString::number(at));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=KillChild.*")});
    EXPECT_TRUE(p.waitForFinished(240000));
    *killed = p.exitStatus() == QProcess::CrashExit;
    return p.readAllStandardOutput();
  }
  // The kill points of a run of n statements: its first, second, a quarter, half, three
  // quarters, the one before the last and the last.
  static std::vector<int> Points(const QByteArray& out) {
    const int at = out.indexOf("statements ");
    const int n = at < 0 ? 0 : out.mid(at + 11).split('\n').first().toInt();
    EXPECT_GT(n, 8) << out.toStdString();
    return {1, 2, n / 4, n / 2, 3 * n / 4, n - 1, n};
  }
  QString Sql(const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Db).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    RegisterDbFunctions(db);
    sqlite3_stmt* s = nullptr;
    QString value;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return value;
  }
  TempFolder Top;
  QString Root, Db;
};

TEST_F(KillTest, AKilledTargetSaveLeavesOneWholeSheet) {
  bool killed = false;
  const std::vector<int> points = Points(Run("target", 1000000, &killed));
  for (int at : points) {
    SCOPED_TRACE(at);
    const QByteArray out = Run("target", at, &killed);
    EXPECT_TRUE(killed);
    EXPECT_TRUE(out.contains("target 12")) << out.toStdString();
    EXPECT_EQ(Sql("PRAGMA integrity_check"), QStringLiteral("ok"));
    // One sheet, the last confirmed or the killed one, whole: its two figures agree and
    // every item is there once.
    {
      FixedClock clock(kKillNow);
      LoadInstallationSettings(Root);
      GetDModuleMaster();
      auto sheet = KillSheet(0);
      GetDModuleMonthly()->LoadTarget(CurrentShop->ID(), 2026, 12, sheet.get());
      const int count = sheet->GetInteger(QStringLiteral("客数"));
      EXPECT_TRUE(count == 12 || count == 13) << count;
      EXPECT_EQ(sheet->GetCurrency(QStringLiteral("総売上")), Currency(count));
      CloseInstallationSettings();
    }
    EXPECT_EQ(Sql("SELECT COUNT(*) = COUNT(DISTINCT ItemID) FROM Target WHERE Year = 2026 AND Month = 12 AND OwnerType = 0"),
              QStringLiteral("1"));
  }
}

TEST_F(KillTest, AKilledUpgradeLeavesTheIndexWholeOrAbsentAndTheNextStartEndsIt) {
  const auto takeAway = [&] {
    Sql("DROP TABLE IF EXISTS sqlite_stat1");
    Sql(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(QLatin1String(kKillIndex)).toUtf8().constData());
  };
  // A first start makes what only a first start makes; the second's statements are those of
  // every round.
  bool killed = false;
  Run("upgrade", 1000000, &killed);
  takeAway();
  const std::vector<int> points = Points(Run("upgrade", 1000000, &killed));
  ASSERT_EQ(Sql("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Slip_T$ByDate'"), QStringLiteral("1"))
      << "the maintenance does not make the index";
  for (int at : points) {
    SCOPED_TRACE(at);
    takeAway();
    Run("upgrade", at, &killed);
    EXPECT_TRUE(killed);
    EXPECT_EQ(Sql("PRAGMA integrity_check"), QStringLiteral("ok"));
  }
  Run("upgrade", 1000000, &killed);
  EXPECT_FALSE(killed);
  EXPECT_EQ(Sql("PRAGMA integrity_check"), QStringLiteral("ok"));
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Slip_T$ByDate'"), QStringLiteral("1"));
  EXPECT_EQ(Sql("SELECT COUNT(*) > 0 FROM sqlite_stat1"), QStringLiteral("1"));
}

}  // namespace
}  // namespace vesmar::test
