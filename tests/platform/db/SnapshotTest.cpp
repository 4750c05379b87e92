// The consistent copy of a database while another connection writes: the copy is of one
// moment, starts again after a write and takes the rest in one step after a few starts;
// the copy is checked, and a damaged source is told by its findings.

#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbSnapshot.h"
#include "platform/db/TableFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <random>

#include <sys/stat.h>

namespace vesmar::test {
namespace {

// Lines whose revision always equals the one row of Counter: every write raises both in one
// transaction, so a copy of one moment has no line of another revision.
void SnapshotMakeFolder(const QString& folder) {
  TDbSession s(folder);
  s.ExecSql(QStringLiteral("CREATE TABLE \"Counter.db\" (N INTEGER)"));
  s.ExecSql(QStringLiteral("CREATE TABLE \"Lines.db\" (ID INTEGER, Rev INTEGER, Caption CHAR(80), PRIMARY KEY (ID))"));
  s.ExecSql(QStringLiteral("CREATE INDEX \"Lines$ByCaption\" ON \"Lines\" (Caption)"));
  TDbTransaction tx(s);
  s.ExecNative(QStringLiteral("INSERT INTO \"Counter\" VALUES (0)"));
  for (int i = 0; i < 20000; ++i)
    s.ExecNative(QStringLiteral("INSERT INTO \"Lines\" VALUES (?, 0, ?)"),
                 {i, QStringLiteral("明細 %1 カット カラー パーマ トリートメント").arg(i)});
  tx.Commit();
  TDbSession::WaitForBackgroundCheck(s.FileName());
}

void SnapshotWrite(TDbSession& s) {
  TDbTransaction tx(s);
  s.ExecNative(QStringLiteral("UPDATE \"Lines\" SET Rev = Rev + 1"));
  s.ExecNative(QStringLiteral("UPDATE \"Counter\" SET N = N + 1"));
  tx.Commit();
}

}  // namespace

TEST(DbSnapshot, ACopyTakenWhileAnotherConnectionWritesIsOfOneMoment) {
  TempFolder folder;
  SnapshotMakeFolder(folder.Path());
  const QString source = folder.File(QString::fromLatin1(TDbSession::DatabaseFileName));
  struct Row {
    int Writes;    // writes offered, one after each step while there are steps
    int Restarts;  // starts again
    bool Whole;
  };
  // The third start takes the rest in one step: no later write comes between its steps.
  for (const Row& row : {Row{0, 0, false}, Row{2, 2, false}, Row{3, 3, true}, Row{5, 3, true}}) {
    SCOPED_TRACE(row.Writes);
    TDbSession writer(folder.Path());
    TDbSnapshotOptions options;
    options.PagesPerStep = 8;
    int steps = 0, written = 0;
    options.OnStep = [&](int done, int total) {
      EXPECT_LE(done, total);
      ++steps;
      if (written < row.Writes) {
        SnapshotWrite(writer);
        ++written;
      }
    };
    const int before = writer.SelectValue(QStringLiteral("SELECT N FROM \"Counter\"")).toInt();
    const QString target = folder.File(QStringLiteral("copy-%1.sqlite").arg(row.Writes));
    const TDbSnapshotResult r = SnapshotDatabase(source, target, options);
    EXPECT_TRUE(r.Intact()) << r.Findings.join(u'\n').toStdString();
    EXPECT_EQ(r.Restarts, row.Restarts);
    EXPECT_EQ(r.WholeCopy, row.Whole);
    EXPECT_GT(steps, row.Restarts);
    auto copy = TDbSession::OpenFile(target, false);
    const int n = copy->SelectValue(QStringLiteral("SELECT N FROM \"Counter\"")).toInt();
    // Of the moment of its last start: every write offered before it, none after.
    EXPECT_EQ(n, before + written);
    EXPECT_EQ(copy->SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Lines\" WHERE Rev <> ?"), {n}).toInt(), 0);
    EXPECT_EQ(copy->SelectValue(QStringLiteral("SELECT COUNT(*) FROM \"Lines\"")).toInt(), 20000);
    EXPECT_EQ(copy->SelectValue(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
  }
}

// The copy is customer data: whatever the umask, others get nothing.
TEST(DbSnapshot, TheCopyIsCustomerDataAndADamagedSourceIsToldByItsFindings) {
  TempFolder folder;
  SnapshotMakeFolder(folder.Path());
  const QString source = folder.File(QString::fromLatin1(TDbSession::DatabaseFileName));
  const mode_t old = ::umask(0);
  const QString target = folder.File(QStringLiteral("copy.sqlite"));
  EXPECT_TRUE(SnapshotDatabase(source, target).Intact());
  ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0007, 0u);
  EXPECT_EQ(st.st_mode & 0020, 0u) << "no group write outside a shared folder";

  // 64 KB of noise in the middle of the file, its header as it was.
  TDbSession::ReleaseThreadSessions();
  {
    QFile f(source);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 mid = f.size() / 2 / 4096 * 4096;
    f.seek(mid);
    std::mt19937 rng(99);
    QByteArray noise(64 * 1024, '\0');
    for (char& c : noise) c = static_cast<char>(rng() & 0xFF);
    f.write(noise);
  }
  const TDbSnapshotResult damaged = SnapshotDatabase(source, target);
  EXPECT_FALSE(damaged.Intact());
  EXPECT_FALSE(damaged.Findings.join(u' ').contains(QStringLiteral("ok ")));

  // A source that cannot be read: refused in Japanese, no copy left.
  const QString missing = folder.File(QStringLiteral("none/Vesmar.sqlite"));
  try {
    SnapshotDatabase(missing, folder.File(QStringLiteral("copy2.sqlite")));
    ADD_FAILURE() << "a copy of nothing";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("写しを"))) << e.Message().toStdString();
    EXPECT_FALSE(e.Detail().isEmpty());
  }
  EXPECT_FALSE(QFile::exists(folder.File(QStringLiteral("copy2.sqlite"))));
  // A file that is no database: told as damage.
  const QString text = folder.File(QStringLiteral("text/Vesmar.sqlite"));
  QDir().mkpath(QFileInfo(text).absolutePath());
  WriteBytes(text, QByteArray(8192, 'x'));
  try {
    SnapshotDatabase(text, folder.File(QStringLiteral("copy3.sqlite")));
    ADD_FAILURE() << "a copy of no database";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Kind(), TDbErrorKind::Corrupt) << e.Detail().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("壊れている"))) << e.Message().toStdString();
  }
  EXPECT_FALSE(QFile::exists(folder.File(QStringLiteral("copy3.sqlite"))));
}

// A table file from outside is checked on a connection of its own: an intact one with one
// table passes; a file cut short, a file that is no database, one with two tables or none
// fails with the reason, and none of them counts as damage of the program's data.
TEST(DbSnapshot, ATableFileFromOutsideIsCheckedOnItsOwn) {
  TempFolder folder;
  SnapshotMakeFolder(folder.Path());
  const QString source = folder.File(QString::fromLatin1(TDbSession::DatabaseFileName));
  TDbSession s(folder.Path());
  const QString good = TTableFile::Export(s, QStringLiteral("Lines"), folder.Path());
  const QByteArray bytes = ReadBytes(good);
  ASSERT_GT(bytes.size(), 64 * 1024);
  QDir().mkpath(folder.File(QStringLiteral("in")));
  struct Row {
    const char* Name;
    QByteArray Bytes;
    bool Passes;
  };
  const Row rows[] = {
      {"intact", bytes, true},
      {"cut short", bytes.left(bytes.size() / 2), false},
      {"its last page cut", bytes.left(bytes.size() - 4096), false},
      {"no database", QByteArray("ShopID,SlipID\r\n1,1\r\n"), false},
      {"the database with two tables", ReadBytes(source), false},
      {"empty", QByteArray(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    const QString file = folder.File(QStringLiteral("in/Lines.db"));
    WriteBytes(file, row.Bytes);
    QString detail;
    EXPECT_EQ(TTableFile::CheckTableFile(file, &detail), row.Passes);
    EXPECT_EQ(detail.isEmpty(), row.Passes) << detail.toStdString();
    EXPECT_FALSE(TDbSession::KnownDamage(file));
  }
  EXPECT_FALSE(TTableFile::CheckTableFile(folder.File(QStringLiteral("in/none.db"))));
}

}  // namespace vesmar::test
