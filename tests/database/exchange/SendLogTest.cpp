// The send log: numbering per shop, reading a month back, the day lookup, and two
// processes appending at the same moment.

#include "ExchangeFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/exchange/DModuleCommunicate.h"
#include "platform/rtl/Formats.h"
#include "support/Installation.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <set>

using vesmar::test::ExchangeFolder;
using vesmar::test::LoadInstallationSettings;

namespace {

// Checks how AddSendLog numbers records, how LoadLogs and FindLogItem pick them by date, and that
// numbering holds when two processes append at once. The database tests work in an ExchangeFolder
// through the shared data module, while the day lookup uses only a list in memory. For the
// concurrent case the test program starts itself twice with a filter for the child test and hands
// over the folder in an environment variable. SendLogTestItem supplies records of shop 1, where a
// date of 0 means no date.
TVesmarSendLogItem SendLogTestItem(int status, TDateTime start, TDateTime end, const QString& file) {
  TVesmarSendLogItem item;
  item.ShopID = 1;
  item.Status = status;
  item.Kind = 1;
  item.StartDate = start;
  item.EndDate = end;
  item.FileName = file;
  item.Detail = {QStringLiteral("更新データの抽出 (2024/01/05 12:00:00)"), QStringLiteral("\t○ Slip.db")};
  return item;
}

}  // namespace

TEST(ExchangeSendLog, NumbersPerShopAndReadsBothMonthsOfAPeriod) {
  ExchangeFolder f;
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  // The period crosses a month end, so the loads for January and for February must both return
  // this record.
  TVesmarSendLogItem a = SendLogTestItem(0, EncodeDate(2024, 1, 28), EncodeDate(2024, 2, 3), QStringLiteral("a.Lzh"));
  EXPECT_EQ(dm->AddSendLog(a), 1);
  TVesmarSendLogItem b = SendLogTestItem(1, 0, 0, QStringLiteral("b.Lzh"));
  EXPECT_EQ(dm->AddSendLog(b), 2);
  TVesmarSendLogItem other = SendLogTestItem(0, 0, 0, QStringLiteral("c.Lzh"));
  other.ShopID = 2;
  // Shop 2 starts again at 1, so a LogID identifies a record only together with its ShopID.
  EXPECT_EQ(dm->AddSendLog(other), 1);
  // A second write of an item with its ID changes that row.
  b.Status = 0;
  // Works because the first call left the number 2 in b; the row count of 3 below shows that no
  // new row was added.
  EXPECT_EQ(dm->AddSendLog(b), 2);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM \"Log_Send\"")).toInt(), 3);
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT \"StartDate\" FROM \"Log_Send\" WHERE \"LogID\" = 2 AND \"ShopID\" = 1")).isNull());

  // Subtracting 1 from the first of the next month gives the month's last day: 31 January, then 29
  // February 2024.
  for (int month : {1, 2}) {
    TVesmarCommunicateLogItemList list;
    dm->LoadLogs(true, 1, false, list, EncodeDate(2024, month, 1), EncodeDate(2024, month + 1, 1) - 1);
    ASSERT_EQ(list.Count(), 1) << month;
    EXPECT_EQ(list.GetItem(0)->FileName, QStringLiteral("a.Lzh"));
    EXPECT_EQ(list.GetItem(0)->Detail, a.Detail);
    EXPECT_EQ(list.GetItem(0)->GetCaption(), QStringLiteral("送信ログ ") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), Date()));
  }
  // No table: nothing written, no error.
  f.Exec(QStringLiteral("DROP TABLE \"Log_Send\""));
  f.Session().SchemaChanged();
  TVesmarSendLogItem c = SendLogTestItem(0, 0, 0, QStringLiteral("d.Lzh"));
  // Numbers start at 1, so 0 is free to mean that nothing was written.
  EXPECT_EQ(dm->AddSendLog(c), 0);
}

TEST(ExchangeSendLog, FindLogItemTakesTheLastCompletedMatch) {
  TVesmarCommunicateLogItemList list;
  auto add = [&](int status, TDateTime start, TDateTime end, const char* name) {
    auto item = std::make_unique<TVesmarSendLogItem>(SendLogTestItem(status, start, end, QString::fromLatin1(name)));
    list.Add(std::move(item));
  };
  add(0, EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 10), "first");
  add(0, EncodeDate(2024, 1, 5), EncodeDate(2024, 1, 6), "second");
  add(1, EncodeDate(2024, 1, 5), EncodeDate(2024, 1, 20), "failed");
  // Noon on 5 January lies in all three periods: "failed" drops out by its status, and "second"
  // wins over "first" as the later entry. 15 January lies only in the failed period.
  struct Row {
    TDateTime Day;
    bool OnlyCompleted;
    const char* Expected;
  } rows[] = {
      {EncodeDate(2024, 1, 5) + 0.5, true, "second"},
      {EncodeDate(2024, 1, 2), true, "first"},
      {EncodeDate(2024, 1, 15), true, nullptr},
      {EncodeDate(2024, 1, 15), false, "failed"},
  };
  for (const Row& r : rows) {
    TVesmarSendLogItem* found = list.FindLogItem(false, r.OnlyCompleted, r.Day);
    EXPECT_EQ(found ? found->FileName.toStdString() : std::string("none"), r.Expected ? r.Expected : "none");
  }
  EXPECT_EQ(MailListToCommaText(QStringLiteral("a;b")), QStringLiteral("a,b"));
}

// Run as a child process by the test below: appends records to the folder it is given.
TEST(ExchangeSendLogChild, AppendsRecords) {
  const QString dir = qEnvironmentVariable("VESMAR_EXCHANGE_CHILD_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs only as a child of ExchangeSendLog.TwoProcessesNeverShareALogID";
  LoadInstallationSettings(dir);
  for (int i = 0; i < 25; ++i) {
    TVesmarSendLogItem item = SendLogTestItem(0, 0, 0, QStringLiteral("child.Lzh"));
    ASSERT_GT(GetDModuleCommunicate()->AddSendLog(item), 0);
  }
  // Taken down in reverse order of set-up: data modules, then this thread's sessions, then the
  // settings.
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  FinalizeEnvironments();
}

TEST(ExchangeSendLog, TwoProcessesNeverShareALogID) {
  ExchangeFolder f;
  QProcess children[2];
  for (QProcess& p : children) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESMAR_EXCHANGE_CHILD_DIR"), f.Path());
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ExchangeSendLogChild.*")});
  }
  // Waiting starts only after both children are running, otherwise they would append one after the
  // other.
  for (QProcess& p : children) {
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData();
  }
  // Makes the counts below come from a newly opened session.
  TDbSession::ReleaseThreadSessions();
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM \"Log_Send\"")).toInt(), 50);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(DISTINCT \"LogID\") FROM \"Log_Send\"")).toInt(), 50);
  // With 50 rows and 50 distinct numbers, a maximum of 50 means 1 to 50 without a gap.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT MAX(\"LogID\") FROM \"Log_Send\"")).toInt(), 50);
}
