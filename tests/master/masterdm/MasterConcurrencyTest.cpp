// Two PCs adding staff members at the same moment: two real processes (this test program
// started again in its child role) on one data folder, released together by a file.
#include "MasterFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <memory>
#include <vector>

namespace vesmar::test {
namespace {

constexpr int kMembersPerProcess = 15;

bool WaitForFile(const QString& fileName, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!QFile::exists(fileName)) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(2);
  }
  return true;
}

// The child role: started by the test below with VESMAR_MASTER_CHILD naming the program
// folder. Each new member takes the staff editor's way (a proposed ID, then a save as a
// new member) or the saver's own (ID 0); the first proposal is taken before the release,
// so both processes hold the same one.
TEST(MasterChild, AddsStaffMembers) {
  const QString folder = qEnvironmentVariable("VESMAR_MASTER_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of MasterConcurrency";
  const QString name = qEnvironmentVariable("VESMAR_MASTER_NAME");
  const bool proposals = qEnvironmentVariable("VESMAR_MASTER_MODE") == QStringLiteral("proposal");
  TMasterFolder f(QString(), folder);
  TDModuleMaster* m = f.Master();
  int proposal = proposals ? m->GetNewStaffID() : 0;
  WriteBytes(folder + QStringLiteral("/ready-") + name, "1");
  ASSERT_TRUE(WaitForFile(folder + QStringLiteral("/go"), 60000));
  QByteArray ids;
  for (int i = 0; i < kMembersPerProcess; ++i) {
    auto staff = TStaff::New();
    staff->SetID(i == 0 ? proposal : (proposals ? m->GetNewStaffID() : 0));
    staff->FamilyName = name;
    staff->FirstName = QString::number(i);
    const int id = m->SaveStaff(staff.get(), proposals);
    ids += QByteArray::number(id) + '\n';
  }
  WriteBytes(folder + QStringLiteral("/ids-") + name, ids);
}

TEST(MasterConcurrency, TwoProcessesAddingStaffGetDifferentIDs) {
  for (const char* mode : {"proposal", "zero"}) {
    SCOPED_TRACE(mode);
    TMasterFolder f(IniText(false, 1));
    f.Exec(QStringLiteral("INSERT INTO Staff (StaffID, FamilyName) VALUES (1, '既存')"));
    std::vector<std::unique_ptr<QProcess>> children;
    for (const char* name : {"A", "B"}) {
      auto p = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("VESMAR_MASTER_CHILD"), f.Path());
      env.insert(QStringLiteral("VESMAR_MASTER_NAME"), QString::fromLatin1(name));
      env.insert(QStringLiteral("VESMAR_MASTER_MODE"), QString::fromLatin1(mode));
      p->setProcessEnvironment(env);
      p->setProcessChannelMode(QProcess::MergedChannels);
      p->start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=MasterChild.AddsStaffMembers")});
      ASSERT_TRUE(p->waitForStarted(30000));
      children.push_back(std::move(p));
    }
    ASSERT_TRUE(WaitForFile(f.File(QStringLiteral("ready-A")), 60000));
    ASSERT_TRUE(WaitForFile(f.File(QStringLiteral("ready-B")), 60000));
    WriteBytes(f.File(QStringLiteral("go")), "1");
    for (auto& p : children) {
      ASSERT_TRUE(p->waitForFinished(120000));
      EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    QSet<int> ids;
    for (const char* name : {"A", "B"}) {
      const QList<QByteArray> lines =
          ReadBytes(f.File(QStringLiteral("ids-") + QLatin1String(name))).split('\n');
      int count = 0;
      for (const QByteArray& line : lines) {
        if (line.isEmpty()) continue;
        EXPECT_GT(line.toInt(), 1) << name;
        ids.insert(line.toInt());
        ++count;
      }
      EXPECT_EQ(count, kMembersPerProcess) << name;
      EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Staff WHERE FamilyName = ?"),
                        {QString::fromLatin1(name)})
                    .toInt(),
                kMembersPerProcess)
          << name;
    }
    EXPECT_EQ(ids.size(), 2 * kMembersPerProcess);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Staff WHERE StaffID = 1")).toString(),
              QStringLiteral("既存"));
  }
}

}  // namespace
}  // namespace vesmar::test
