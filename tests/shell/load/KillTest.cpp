// Programs killed (SIGKILL) at fixed statements of a save on a small generated salon: this test
// program started again in its child role, its connection's statements counted. After each
// kill the engine's integrity check passes and nothing is half written: the month's targets
// are one whole sheet (the last confirmed or the killed one); a salary month recalculated
// (its scores collected and stored, every member's slip made again) leaves each member's
// slip whole, the one of before or the new one, and the new one where it was confirmed; an
// evaluation sheet saved again is the last confirmed or the killed one, whole; and the start's
// upgrade (an index and the statistics made again) leaves the index whole or absent, and the
// next start ends it.

#include "shell/layout/SalonStart.h"
#include "support/TestSupport.h"

#include "database/DModuleMaintenance.h"
#include "database/DatabaseStatistics.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbFunctions.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "scores/evaluation/VesmarEstimateDm.h"
#include "scores/evaluation/VesmarEstimations.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"

#include <QCoreApplication>
#include <QProcess>

#include <sqlite3.h>

#include <csignal>
#include <map>
#include <set>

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

// The base salaries of the two recalculations of a salary round: the first confirmed, the
// second killed.
const Currency kKillBases[] = {Currency(211111), Currency(222222)};

// Last month's salary as the project page holds it: the project read with its slips.
std::unique_ptr<TVesmarSalaryProject> KillSalaryMonth() {
  auto project = std::make_unique<TVesmarSalaryProject>();
  project->Year = 2026;
  project->Month = 11;
  project->SetScoreTerm();
  GetDModuleSalary()->LoadProject(project.get());
  return project;
}

// Each stored slip's base salary by staff member, as text ("-" for a slip without the row).
std::map<int, QString> KillStoredBases() {
  auto project = KillSalaryMonth();
  std::map<int, QString> bases;
  for (int i = 0; i < project->Slips()->Count(); ++i) {
    const TQaSalarySlip* slip = project->Slips()->GetItem(i);
    const TQaSalaryRow* row = slip->Rows()->FindByCaption(QStringLiteral("基本給"));
    bases[slip->ID.toInt()] = row ? CurrToStr(row->Value) + QStringLiteral("/%1").arg(slip->Rows()->Count()) : QStringLiteral("-");
  }
  return bases;
}

// The evaluation template of the generated salon, with its catalogue.
struct TKillEvaluation {
  TKillEvaluation() {
    GetDModuleEstimate()->LoadCategories(&Catalogue);
    GetDModuleEstimate()->LoadEstimations(&Catalogue);
    GetDModuleEstimate()->LoadTemplates(&Templates, &Catalogue);
    Template = Templates.Count() > 0 ? Templates.GetItem(0) : nullptr;
  }
  TEstimationCategoryList Catalogue{true};
  TEstimateDocumentList Templates{true};
  TEstimateDocument* Template = nullptr;
};

// The child role: VESMAR_KILL_KIND "target" (two target saves, then a third killed),
// "salary" (last month recalculated twice, the second killed), "evaluation" (one sheet saved
// three times, the third killed) or "upgrade" (the start's maintenance and statistics,
// killed); "statements <n>" when it ran to its end.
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
  } else if (qEnvironmentVariable("VESMAR_KILL_KIND") == QLatin1String("salary")) {
    GetDModuleMaster();
    for (const Currency& base : kKillBases) {
      auto project = KillSalaryMonth();
      if (base == kKillBases[1]) KillAtStatement(at);
      // As 集計実行 and 給与明細を作り直す do: the scores collected and stored, then each
      // member's slip made again from his salary system.
      GetDModuleSalary()->CollectStaffScores(project.get(), true);
      ASSERT_TRUE(GetDModuleSalary()->SaveScores(project.get()));
      for (int i = 0; i < project->Staffs()->Count(); ++i) {
        TSalaryStaff* member = project->Staffs()->GetItem(i);
        if (!member->SalaryEnabled || !member->Template) continue;
        member->BaseSalary = base;
        const std::unique_ptr<TQaSalarySlip> slip = project->NewStaffSlip(member, member->Template, nullptr);
        ASSERT_TRUE(GetDModuleSalary()->SaveSlip(project.get(), slip.get()));
        std::printf("slip %d %s\n", member->ID(), qPrintable(CurrToStr(base)));
        std::fflush(stdout);
      }
    }
  } else if (qEnvironmentVariable("VESMAR_KILL_KIND") == QLatin1String("evaluation")) {
    GetDModuleMaster();
    TKillEvaluation e;
    ASSERT_NE(e.Template, nullptr);
    TStaff* writer = CurrentShop->StaffList()->GetItem(0);
    for (int value : {2, 3, 4}) {
      if (value == 4) KillAtStatement(at);
      auto sheet = TEstimateDocument::CreateFromTemplate(e.Template, writer, writer);
      sheet->SetID(202611);
      sheet->Shop = CurrentShop;
      sheet->Date = EncodeDate(2026, 11, 25);
      for (TEstimation* item : *sheet->GetAllEstimations()) item->Value = value;
      ASSERT_TRUE(GetDModuleEstimate()->SaveResult(sheet.get()));
      std::printf("evaluation %d\n", value);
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

TEST_F(KillTest, AKilledSalaryRecalculationLeavesEverySlipWhole) {
  bool killed = false;
  const std::vector<int> points = Points(Run("salary", 1000000, &killed));
  const auto stored = [&] {
    FixedClock clock(kKillNow);
    LoadInstallationSettings(Root);
    GetDModuleMaster();
    std::map<int, QString> bases = KillStoredBases();
    CloseInstallationSettings();
    return bases;
  };
  // The unkilled run's slips: every member's, with the second base and all the rows.
  const std::map<int, QString> whole = stored();
  ASSERT_FALSE(whole.empty());
  const QString rows = whole.begin()->second.section(u'/', 1);
  for (const auto& [staff, base] : whole) EXPECT_EQ(base, CurrToStr(kKillBases[1]) + u'/' + rows) << staff;
  for (int at : points) {
    SCOPED_TRACE(at);
    const QByteArray out = Run("salary", at, &killed);
    EXPECT_TRUE(killed);
    EXPECT_EQ(Sql("PRAGMA integrity_check"), QStringLiteral("ok"));
    std::set<int> confirmed;
    for (const QByteArray& line : out.split('\n'))
      if (line.startsWith("slip ") && line.endsWith(CurrToStr(kKillBases[1]).toLatin1())) confirmed.insert(line.split(' ')[1].toInt());
    // Each member's slip whole: the first run's or the killed run's, the latter where it was
    // confirmed; no member without his slip.
    const std::map<int, QString> now = stored();
    EXPECT_EQ(now.size(), whole.size());
    for (const auto& [staff, base] : now) {
      SCOPED_TRACE(staff);
      if (confirmed.count(staff)) EXPECT_EQ(base, CurrToStr(kKillBases[1]) + u'/' + rows);
      else EXPECT_TRUE(base == CurrToStr(kKillBases[0]) + u'/' + rows || base == CurrToStr(kKillBases[1]) + u'/' + rows) << base.toStdString();
    }
  }
}

TEST_F(KillTest, AKilledEvaluationSaveLeavesOneWholeSheet) {
  bool killed = false;
  const std::vector<int> points = Points(Run("evaluation", 1000000, &killed));
  for (int at : points) {
    SCOPED_TRACE(at);
    const QByteArray out = Run("evaluation", at, &killed);
    EXPECT_TRUE(killed);
    EXPECT_TRUE(out.contains("evaluation 3")) << out.toStdString();
    EXPECT_EQ(Sql("PRAGMA integrity_check"), QStringLiteral("ok"));
    // The writer's sheet about himself: every item answered, all with the confirmed value or
    // all with the killed one.
    FixedClock clock(kKillNow);
    LoadInstallationSettings(Root);
    GetDModuleMaster();
    {
      TKillEvaluation e;
      ASSERT_NE(e.Template, nullptr);
      TStaff* writer = CurrentShop->StaffList()->GetItem(0);
      TEstimateDocumentList sheets(true);
      GetDModuleEstimate()->LoadResults(CurrentShop, e.Template, &sheets, EncodeDate(2026, 11, 1));
      TEstimateDocument* sheet = nullptr;
      for (TEstimateDocument* d : sheets)
        if (d->Writer == writer && d->Target == writer) sheet = d;
      ASSERT_NE(sheet, nullptr);
      std::set<int> values;
      for (TEstimation* item : *sheet->GetAllEstimations()) values.insert(item->Value);
      EXPECT_TRUE(values == std::set<int>{3} || values == std::set<int>{4}) << *values.begin() << " of " << values.size();
    }
    CloseInstallationSettings();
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
