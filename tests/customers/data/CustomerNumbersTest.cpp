// New customer numbers: highest plus one, kana blocks, reservations in Locks.ini, gap
// numbers, and two PCs registering at once (two real processes on one data folder).
#include "CustomerFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/KanaUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <vector>

namespace vesmar::test {
namespace {

const QString kCustomerNumbersShared = QStringLiteral("[Database]\nDataShared=1\n");

// Writes the rows directly, past SaveCustomer, so no reservation is made or released on the way.
void CustomerNumbersStore(TCustomerFolder& f, std::initializer_list<int> ids, int shopID = 1) {
  for (int id : ids)
    f.Exec(QStringLiteral("INSERT INTO Customer (CustomerID, ShopID, FamilyName) VALUES (?, ?, 'x')"), {id, shopID});
}

// The tens give the kana row counted from あ as 0, the ones the vowel from 1 to 5: が counts as か,
// row 1, vowel 1, so 11; ぞ is 25. Only the first character decides, and voiced marks do not
// matter. Katakana, a small っ, a digit, a Latin letter or no text gives 99, for no row.
TEST(CustomerNumbersKana, RowCodes) {
  struct Row {
    const char* text;
    int code;
  };
  const Row rows[] = {
      {"やまだ", 71}, {"がっこう", 11}, {"ぱく", 51}, {"ゐ", 72}, {"ゑ", 74}, {"を", 95}, {"ん", 96}, {"あかさ", 1},
      {"", 99},       {"ーあ", 99},     {"ｱ", 99},    {"1あ", 99}, {"Aあ", 99}, {"ヤマダ", 99}, {"っ", 99}, {"ぞう", 25},
  };
  for (const Row& row : rows) EXPECT_EQ(GetKanaRowCode(QString::fromUtf8(row.text)), row.code) << row.text;
}

// A kana block starts at the row code times 10000 plus 1: あ is 1 and gives 10001, か is 11 and
// gives 110001. Within the block the proposal is the highest number plus one, so 19999 leads to
// 20000. Every row gets a folder of its own, so stored numbers and reservations do not mix.
TEST(CustomerNumbersNew, ProposalsAsATable) {
  struct Row {
    const char* name;
    const char* ini;
    std::initializer_list<int> stored;
    std::initializer_list<int> reserved;
    const char* kana;  // nullptr: the highest-number method
    int expected;
  };
  const Row rows[] = {
      {"empty shop", "", {}, {}, nullptr, 1},
      {"customers 1 to 7", "", {1, 2, 3, 4, 5, 6, 7}, {}, nullptr, 8},
      {"8 reserved by another PC", "[Database]\nDataShared=1\n", {1, 2, 3, 4, 5, 6, 7}, {8}, nullptr, 9},
      {"reservations ignored without sharing", "", {1, 2, 3, 4, 5, 6, 7}, {8}, nullptr, 8},
      {"kana method gives 0 here", "[Customer]\nNewCustomerIDMethod=1\n", {1}, {}, nullptr, 0},
      {"あ block empty", "", {1, 2}, {}, "あべ", 10001},
      {"あ block 10001 to 10005", "", {10001, 10002, 10003, 10004, 10005}, {}, "あおき", 10006},
      {"か block empty", "", {10001}, {}, "かとう", 110001},
      {"い block", "", {10001}, {}, "いとう", 20001},
      {"a full block proposes the next block's first number", "", {19999}, {}, "あべ", 20000},
      {"no kana row", "", {}, {}, "ヤマダ", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TCustomerFolder f(QString::fromUtf8(row.ini));
    TDModuleCustomer* m = f.Module();
    CustomerNumbersStore(f, row.stored);
    // For the row that expects 8, shop 2 gets 9 and 10; a query that forgot the shop would answer
    // 11.
    CustomerNumbersStore(f, {row.expected + 1, row.expected + 2}, 2);  // another shop's numbers do not count
    for (int id : row.reserved) SharedLockFile->LockNewCustomer(id);
    const int got = row.kana ? m->GetNewCustomerIDByKana(QString::fromUtf8(row.kana), 1) : m->GetNewCustomerID(1);
    EXPECT_EQ(got, row.expected);
    // With sharing on, the proposal has itself been reserved, so that another PC is not offered it
    // too. A result of 0 means no number, and there is nothing to reserve.
    if (Environment->DataShared && got > 0) {
      EXPECT_TRUE(SharedLockFile->IsNewCustomerLocked(got));
    }
  }
}

TEST(CustomerNumbersNew, SaveReleasesTheReservation) {
  TCustomerFolder f(kCustomerNumbersShared);
  TDModuleCustomer* m = f.Module();
  const int id = m->GetNewCustomerID(1);
  ASSERT_EQ(id, 1);
  ASSERT_TRUE(SharedLockFile->IsNewCustomerLocked(1));
  auto c = CustomerFolderCustomer(1, id, QStringLiteral("山田"));
  // SaveCustomer returns the number it stored the customer under, here the proposed one.
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 1);
  EXPECT_FALSE(SharedLockFile->IsNewCustomerLocked(1));
  // A gap number the user picks is reserved, and refused while another PC holds it.
  EXPECT_TRUE(m->ReserveNewCustomerID(1, 4));
  // The second call comes from the same process and is refused all the same: an existing
  // reservation counts whoever made it.
  EXPECT_FALSE(m->ReserveNewCustomerID(1, 4));
  EXPECT_FALSE(m->ReserveNewCustomerID(1, 1));  // stored
  m->ReleaseNewCustomerID(4);
  EXPECT_FALSE(SharedLockFile->IsNewCustomerLocked(4));
}

TEST(CustomerNumbersGaps, GapListsAsATable) {
  struct Row {
    const char* name;
    int fromID, toID, maxCount;
    QStringList expected;
    bool result;
  };
  // With 0, 1, 2, 5 and 9 stored, the gaps are 3, 4, 6, 7 and 8; the list ends below the highest
  // number. A bound of 0 means no bound. A maximum of 0 still gives one number, as its row shows.
  const Row rows[] = {
      {"no bounds", 0, 0, 20, {"3", "4", "6", "7", "8"}, true},
      {"at most two", 0, 0, 2, {"3", "4"}, true},
      {"from 5", 5, 0, 20, {"6", "7", "8"}, true},
      {"up to 5", 0, 5, 20, {"3", "4"}, true},
      {"count 0 stops after the first", 0, 0, 0, {"3"}, true},
  };
  TCustomerFolder f;
  CustomerNumbersStore(f, {0, 1, 2, 5, 9});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The old entry must be gone afterwards: the call replaces the list and does not add to it.
    QStringList list{QStringLiteral("old")};
    EXPECT_EQ(f.Module()->FindBlankCustomerIDs(1, row.fromID, row.toID, row.maxCount, list), row.result);
    EXPECT_EQ(list, row.expected);
  }
  QStringList list;
  EXPECT_FALSE(f.Module()->FindBlankCustomerIDs(2, 0, 0, 20, list));  // an empty shop
  EXPECT_TRUE(list.isEmpty());
}

// ---- two PCs at once -------------------------------------------------------------------------

constexpr int kCustomerNumbersPerProcess = 50;

// Files are the signals between the processes: each child writes its ready file, and the parent
// answers with go. Returns false after the timeout, so a process that died cannot hang the test.
bool CustomerNumbersWaitForFile(const QString& fileName, int timeoutMs) {
  QElapsedTimer timer;
  timer.start();
  while (!QFile::exists(fileName)) {
    if (timer.elapsed() > timeoutMs) return false;
    QThread::msleep(2);
  }
  return true;
}

// The child role: the new-customer dialog's way, a proposed number, then a save as new.
TEST(CustomerNumbersChild, RegistersCustomers) {
  const QString folder = qEnvironmentVariable("VESMAR_CUSTOMER_CHILD");
  // In a normal run the variable is not set and this test skips itself; only the parent test below
  // starts it with a folder.
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of CustomerNumbersConcurrency";
  const QString name = qEnvironmentVariable("VESMAR_CUSTOMER_NAME");
  TCustomerFolder f(QString(), 1, folder);
  TDModuleCustomer* m = f.Module();
  // Taken before the ready signal. The parent waits for both children and neither saves before go,
  // so without sharing both hold the same first number and their first saves must collide.
  const int first = m->GetNewCustomerID(1);
  WriteBytes(folder + QStringLiteral("/ready-") + name, "1");
  ASSERT_TRUE(CustomerNumbersWaitForFile(folder + QStringLiteral("/go"), 60000));
  QByteArray ids;
  for (int i = 0; i < kCustomerNumbersPerProcess; ++i) {
    auto c = CustomerFolderCustomer(1, i == 0 ? first : m->GetNewCustomerID(1), name, QString::number(i));
    // Records what SaveCustomer returns and not the number that was proposed, because the two may
    // differ after a collision.
    ids += QByteArray::number(m->SaveCustomer(c.get(), false, true)) + '\n';
  }
  WriteBytes(folder + QStringLiteral("/ids-") + name, ids);
}

TEST(CustomerNumbersConcurrency, TwoProcessesGetDifferentNumbers) {
  // With sharing, reservations keep the proposals apart; without it, only the save can settle a
  // number taken twice. Both ways must give different numbers.
  for (const char* ini : {"[Database]\nDataShared=1\n", ""}) {
    SCOPED_TRACE(ini);
    TCustomerFolder f(QString::fromLatin1(ini));
    f.Module();  // the walk-in row exists before the children start
    std::vector<std::unique_ptr<QProcess>> children;
    for (const char* name : {"A", "B"}) {
      auto p = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("VESMAR_CUSTOMER_CHILD"), f.Path());
      env.insert(QStringLiteral("VESMAR_CUSTOMER_NAME"), QString::fromLatin1(name));
      p->setProcessEnvironment(env);
      p->setProcessChannelMode(QProcess::MergedChannels);
      // Starts this same test program again, limited to the child test; the environment variables
      // carry the folder and the name.
      p->start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=CustomerNumbersChild.RegistersCustomers")});
      ASSERT_TRUE(p->waitForStarted(30000));
      children.push_back(std::move(p));
    }
    ASSERT_TRUE(CustomerNumbersWaitForFile(f.File(QStringLiteral("ready-A")), 60000));
    ASSERT_TRUE(CustomerNumbersWaitForFile(f.File(QStringLiteral("ready-B")), 60000));
    // Written only when both children are ready, so that their saves overlap and do not run one
    // after the other.
    WriteBytes(f.File(QStringLiteral("go")), "1");
    for (auto& p : children) {
      ASSERT_TRUE(p->waitForFinished(240000));
      EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    }
    QSet<int> ids;
    for (const char* name : {"A", "B"}) {
      const QList<QByteArray> lines = ReadBytes(f.File(QStringLiteral("ids-") + QLatin1String(name))).split('\n');
      int count = 0;
      for (const QByteArray& line : lines) {
        // Each number is followed by a line end, so the split leaves an empty piece at the end
        // that is no customer.
        if (line.isEmpty()) continue;
        EXPECT_GT(line.toInt(), 0) << name;
        // The set swallows duplicates. Both children together must leave 2 times 50, so 100
        // entries; a number given out twice would make it 99.
        ids.insert(line.toInt());
        ++count;
      }
      EXPECT_EQ(count, kCustomerNumbersPerProcess) << name;
      // Every customer a process saved is there as it saved it: none was written over.
      EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE FamilyName = ?"),
                        {QString::fromLatin1(name)})
                    .toInt(),
                kCustomerNumbersPerProcess)
          << name;
    }
    EXPECT_EQ(ids.size(), 2 * kCustomerNumbersPerProcess);
    // The condition leaves out the row numbered 0, which no child has registered.
    EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerID > 0")).toInt(),
              2 * kCustomerNumbersPerProcess);
    if (Environment->DataShared) {
      // Every save has to release its reservation, or the numbers would stay blocked in the shared
      // file.
      for (int id : ids) EXPECT_FALSE(SharedLockFile->IsNewCustomerLocked(id)) << id;
    }
  }
}

}  // namespace
}  // namespace vesmar::test
