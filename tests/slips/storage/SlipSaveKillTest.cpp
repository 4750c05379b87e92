// A program killed (SIGKILL) in the middle of a settled save: this test program started again
// in its child role saves slips into its parent's folder and kills itself at a given statement
// of its third save. Afterwards the file is whole, the slips it was told were saved are there
// with every part, and nothing of the interrupted save is half there.
#include "SlipStorageFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/TextLiterals.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QCoreApplication>
#include <QProcess>

#include <sqlite3.h>

#include <csignal>
#include <cstdio>

namespace vesmar::test {
namespace {

struct SlipKillMasters {
  explicit SlipKillMasters(TSlipStorageFolder& f) {
    Shop = f.AddShop(1, U("銀座店"));
    f.AddCustomerType(2, U("再来"));
    Staff = f.AddStaff(3, U("山田"), U("花子"));
    f.AddVisitType(1, U("カット"));
    for (int i = 0; i < 3; ++i) Techs.push_back(f.AddMenu(101 + i, U("カット"), "5000", 0));
    Goods = f.AddMenu(201, U("シャンプー剤"), "2000", 1);
  }
  std::unique_ptr<TVesmarSlip> NewSlip() const {
    auto slip = TVesmarSlip::New();
    slip->Shop = Shop;
    auto customer = TCustomer::New();
    customer->SetID(25);
    customer->Shop = Shop;
    slip->SetCustomer(std::move(customer));
    slip->SetDate(EncodeDate(2024, 5, 10));
    TVesmarSlipVisitType* vt = slip->VisitTypes()->GetItem(0);
    vt->SetEnabled(true);
    vt->SetStaff(Staff);
    for (TVesmarMenuItem* menu : Techs) slip->Techs()->GetItem(slip->Techs()->AddMenu(menu))->Staffs[0] = Staff;
    slip->Items()->GetItem(slip->Items()->AddMenu(Goods))->Count = 2;
    return slip;
  }
  TShop* Shop = nullptr;
  TStaff* Staff = nullptr;
  std::vector<TVesmarMenuItem*> Techs;
  TVesmarMenuItem* Goods = nullptr;
};

// The child role: two saves, then a third that kills the program at statement
// VESMAR_SLIPKILL_AT of its connection; "saved <id>" after each save that returned.
TEST(SlipSaveKillChild, SavesAndDiesInTheThird) {
  const QString folder = qEnvironmentVariable("VESMAR_SLIPKILL_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of SlipSaveKill";
  TSlipStorageFolder f(QString(), folder);
  SlipKillMasters m(f);
  static int statements = 0;
  for (int i = 0; i < 3; ++i) {
    if (i == 2) {
      static const int at = qEnvironmentVariableIntValue("VESMAR_SLIPKILL_AT");
      sqlite3_trace_v2(
          f.Session().Handle(), SQLITE_TRACE_STMT,
          [](unsigned, void*, void*, void*) {
            if (++statements == at) ::raise(SIGKILL);
            return 0;
          },
          nullptr);
    }
    auto slip = m.NewSlip();
    const int id = GetDModuleSlip()->SaveSlip(slip.get(), false);
    ASSERT_GT(id, 0) << GetDModuleSlip()->LastSaveError.toStdString();
    std::printf("saved %d\n", id);
    std::fflush(stdout);
  }
  std::printf("statements %d\n", statements);
}

// The statements of the third save, run whole first: the kills fall on its first, second,
// a quarter, half, three quarters, the one before the last and the last (its COMMIT).
TEST(SlipSaveKill, AKilledSaveLeavesNothingHalfWritten) {
  std::vector<int> points = {100000};
  for (size_t k = 0; k < points.size(); ++k) {
    const int at = points[k];
    SCOPED_TRACE(at);
    TSlipStorageFolder f;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESMAR_SLIPKILL_CHILD"), f.Path());
    env.insert(QStringLiteral("VESMAR_SLIPKILL_AT"), QString::number(at));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SlipSaveKillChild.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitStatus() == QProcess::CrashExit, at < 100000) << "killed, or ran to its end";
    QList<int> saved;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
      if (line.startsWith("saved ")) saved << line.mid(6).toInt();
      if (line.startsWith("statements ") && points.size() == 1) {
        const int n = line.mid(11).toInt();
        ASSERT_GT(n, 8);
        points.insert(points.end(), {1, 2, n / 4, n / 2, 3 * n / 4, n - 1, n});
      }
    }
    EXPECT_EQ(saved.size(), at < 100000 ? 2 : 3);
    EXPECT_EQ(f.Value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    for (int id : saved) {
      EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Slip WHERE ShopID = 1 AND SlipID = ?"), {id}).toInt(), 1) << id;
      EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Slip_T WHERE ShopID = 1 AND SlipID = ?"), {id}).toInt(), 3) << id;
      EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Slip_I WHERE ShopID = 1 AND SlipID = ?"), {id}).toInt(), 1) << id;
    }
    // Every slip there is whole: its header row, its visit, its three lines and its goods.
    EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Slip")).toInt(), saved.size());
    for (const char* part : {"Slip_R", "Slip_V", "Slip_I"})
      EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(DISTINCT SlipID) FROM %1").arg(QLatin1String(part))).toInt(), saved.size())
          << part;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Slip_T")).toInt(), 3 * saved.size());
  }
}

}  // namespace
}  // namespace vesmar::test
