// The damage check's walk over a database file's pages (TDbPageCheck), on real files of the
// engine: what an intact file gives, what each kind of damage gives, and a walk in slices that
// goes on after writes between them, where it stopped.
#include "DbFixture.h"

#include "platform/db/DbFunctions.h"
#include "platform/db/DbPageCheck.h"

#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <random>

namespace vesmar::test {
namespace {

// The engine's own connection on a file, with the layer's collation.
struct PageCheckDb {
  explicit PageCheckDb(const QString& file) {
    sqlite3_open_v2(QFile::encodeName(file).constData(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    RegisterDbFunctions(Db);
  }
  ~PageCheckDb() { sqlite3_close_v2(Db); }
  void Exec(const char* sql) const { ASSERT_EQ(sqlite3_exec(Db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Db) << sql; }
  QString QuickCheck() const {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(Db, "PRAGMA quick_check", -1, &s, nullptr);
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    if (rc != SQLITE_DONE) lines << QString::fromUtf8(sqlite3_errmsg(Db));
    sqlite3_finalize(s);
    return lines.join(u';');
  }
  std::vector<TDbPageCheck::TTree> Trees() const {
    std::vector<TDbPageCheck::TTree> trees;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(Db, "SELECT name, rootpage, type FROM sqlite_master WHERE rootpage > 0", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      TDbPageCheck::TTree t;
      t.Name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
      t.Root = static_cast<uint32_t>(sqlite3_column_int64(s, 1));
      trees.push_back(t);
    }
    sqlite3_finalize(s);
    for (TDbPageCheck::TTree& t : trees) {
      const QByteArray sql = QStringLiteral("PRAGMA index_xinfo(\"%1\")").arg(t.Name).toUtf8();
      sqlite3_prepare_v2(Db, sql.constData(), -1, &s, nullptr);
      while (sqlite3_step(s) == SQLITE_ROW) {
        t.Descending.push_back(sqlite3_column_int(s, 3) != 0);
        t.Collations.push_back(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(s, 4))));
      }
      sqlite3_finalize(s);
    }
    return trees;
  }
  sqlite3* Db = nullptr;
};

// A file of a few hundred pages: a table with text rows, long rows in overflow pages, an index
// on a text column in the layer's collation, a descending index of two fields, and free pages.
void PageCheckMake(const QString& file, int pageSize = 4096) {
  PageCheckDb db(file);
  db.Exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize).toUtf8().constData());
  db.Exec("PRAGMA journal_mode=DELETE");
  db.Exec("CREATE TABLE Lines (ID INTEGER, Caption CHAR(80) COLLATE CP932, Memo TEXT, PRIMARY KEY (ID))");
  db.Exec("CREATE TABLE Pairs (ShopID SMALLINT, SlipID INTEGER, Price MONEY, PRIMARY KEY (ShopID, SlipID))");
  db.Exec("CREATE INDEX \"Lines$ByCaption\" ON Lines (Caption)");
  db.Exec("CREATE INDEX \"Pairs$ByPrice\" ON Pairs (Price DESC, SlipID)");
  db.Exec("CREATE TABLE Gone (X TEXT)");
  db.Exec("CREATE TABLE Zeta (ID INTEGER PRIMARY KEY, T TEXT)");
  db.Exec("BEGIN");
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db.Db, "INSERT INTO Lines VALUES (?, ?, ?)", -1, &s, nullptr);
  for (int i = 0; i < 6000; ++i) {
    const QByteArray caption = QStringLiteral("明細 %1 カット カラー").arg((i * 7919) % 6000).toUtf8();
    const QByteArray memo = i % 50 == 0 ? QByteArray(9000 + i, 'm') : QByteArray();
    sqlite3_bind_int(s, 1, i);
    sqlite3_bind_text(s, 2, caption.constData(), caption.size(), SQLITE_TRANSIENT);
    if (memo.isEmpty()) sqlite3_bind_null(s, 3); else sqlite3_bind_text(s, 3, memo.constData(), memo.size(), SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  sqlite3_prepare_v2(db.Db, "INSERT INTO Pairs VALUES (?, ?, ?)", -1, &s, nullptr);
  for (int i = 0; i < 4000; ++i) {
    sqlite3_bind_int(s, 1, 1 + i % 4);
    sqlite3_bind_int(s, 2, i);
    sqlite3_bind_double(s, 3, (i * 37) % 900 + 0.5);
    sqlite3_step(s);
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  db.Exec("INSERT INTO Gone SELECT Caption FROM Lines");
  db.Exec("INSERT INTO Zeta (T) SELECT Caption FROM Lines");
  // Rows at the edges of what a leaf keeps in itself: a payload of exactly the most a table
  // leaf holds (4,061 bytes of 4,096-byte pages: a 4-byte record header and 4,057 bytes of text),
  // one byte more, and one whose part kept in the leaf is exactly that most.
  if (pageSize == 4096)
    for (int text : {4057, 4058, 8149}) {
      const QByteArray sql = QStringLiteral("INSERT INTO Zeta (T) VALUES ('%1')").arg(QString(text, u'z')).toUtf8();
      db.Exec(sql.constData());
    }
  db.Exec("COMMIT");
  db.Exec("DELETE FROM Gone");  // its pages go to the free list
  ASSERT_EQ(db.QuickCheck(), QStringLiteral("ok"));
}

int PageCheckFd(const QString& file) { return ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC); }

// The walk run to its end; slices of `leaves` leaves each (0: one slice), with between() run
// after each slice (writes of another connection).
struct PageCheckRun {
  QStringList Findings;
  bool Steady = false;
  int Slices = 0;
  qint64 Pages = 0;
};
PageCheckRun PageCheckWalk(const QString& file, int leaves = 0, const std::function<void()>& between = {}) {
  PageCheckRun run;
  PageCheckDb db(file);
  const int fd = PageCheckFd(file);
  TDbPageCheck walk;
  for (int guard = 0; guard < 100000; ++guard) {
    unsigned char header[100];
    EXPECT_EQ(::pread(fd, header, 100, 0), 100);
    if (!walk.ReadHeader(header, ::lseek(fd, 0, SEEK_END))) break;
    const uint32_t size = walk.PageSize();
    int n = 0;
    ++run.Slices;
    const bool ended = walk.Slice(
        db.Trees(),
        [&](uint32_t pgno, unsigned char* buffer) { return ::pread(fd, buffer, size, off_t(pgno - 1) * size) == size; },
        [&] { return leaves > 0 && ++n >= leaves; });
    walk.Keep();
    if (ended) break;
    if (between) between();
  }
  ::close(fd);
  run.Findings = walk.Findings();
  run.Steady = walk.Steady();
  run.Pages = walk.PagesRead();
  return run;
}

qint64 PageCheckPageCount(const QString& file) {
  PageCheckDb db(file);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db.Db, "PRAGMA page_count", -1, &s, nullptr);
  sqlite3_step(s);
  const qint64 n = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return n;
}

void PageCheckPatch(const QString& file, qint64 offset, const QByteArray& bytes) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.seek(offset);
  f.write(bytes);
}

TEST(DbPageCheck, AnIntactFileGivesNoFindingAndEveryPageIsAccountedFor) {
  // Files of the smallest and the largest pages pass as those of the usual size.
  for (const int pageSize : {512, 65536}) {
    SCOPED_TRACE(pageSize);
    TempFolder folder;
    const QString file = folder.File(QStringLiteral("a.sqlite"));
    PageCheckMake(file, pageSize);
    const PageCheckRun run = PageCheckWalk(file);
    EXPECT_TRUE(run.Findings.isEmpty()) << run.Findings.join(u'\n').toStdString();
    EXPECT_TRUE(run.Steady);
  }
  TempFolder folder;
  const QString file = folder.File(QStringLiteral("a.sqlite"));
  PageCheckMake(file);
  const PageCheckRun whole = PageCheckWalk(file);
  EXPECT_TRUE(whole.Findings.isEmpty()) << whole.Findings.join(u'\n').toStdString();
  EXPECT_TRUE(whole.Steady);
  // Every page but the free list's leaves (which it names, never reads) is read once.
  EXPECT_GT(whole.Pages, PageCheckPageCount(file) / 2);
  EXPECT_LE(whole.Pages, PageCheckPageCount(file));
  // In slices of one leaf each, on the unchanged file: the same, with the accounting.
  const PageCheckRun sliced = PageCheckWalk(file, 1);
  EXPECT_TRUE(sliced.Findings.isEmpty()) << sliced.Findings.join(u'\n').toStdString();
  EXPECT_TRUE(sliced.Steady);
  EXPECT_GT(sliced.Slices, 100);
}

// A page of the tree by its kind in the engine's own statistics ("leaf", "internal", "overflow").
uint32_t PageCheckPageOf(const QString& file, const char* tree, const char* kind, int nth) {
  PageCheckDb db(file);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db.Db, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = ? ORDER BY pageno LIMIT 1 OFFSET ?",
                     -1, &s, nullptr);
  sqlite3_bind_text(s, 1, tree, -1, SQLITE_STATIC);
  sqlite3_bind_text(s, 2, kind, -1, SQLITE_STATIC);
  sqlite3_bind_int(s, 3, nth);
  const uint32_t pgno = sqlite3_step(s) == SQLITE_ROW ? static_cast<uint32_t>(sqlite3_column_int64(s, 0)) : 0;
  sqlite3_finalize(s);
  return pgno;
}

QByteArray PageCheckBytes(std::initializer_list<int> bytes) {
  QByteArray b;
  for (int x : bytes) b.append(static_cast<char>(x));
  return b;
}

// Each kind of damage is found, and the engine's own quick check finds the file damaged too.
TEST(DbPageCheck, EachKindOfDamageIsFound) {
  struct Case {
    const char* Name;
    std::function<void(const QString& file)> Damage;
    const char* Says;
  };
  const qint64 page = 4096;
  const std::vector<Case> cases = {
      {"64 KB of garbage in the middle",
       [&](const QString& f) {
         std::mt19937 rng(7);
         QByteArray g(64 * 1024, '\0');
         for (char& c : g) c = static_cast<char>(rng() & 0xFF);
         PageCheckPatch(f, PageCheckPageCount(f) / 2 * page, g);
       },
       "On tree"},
      {"a leaf's count of fragments",
       [&](const QString& f) {
         const qint64 at = (PageCheckPageOf(f, "Lines", "leaf", 5) - 1) * page;
         QFile file(f);
         file.open(QIODevice::ReadOnly);
         file.seek(at + 7);
         const char frag = file.read(1).at(0);
         file.close();
         PageCheckPatch(f, at + 7, QByteArray(1, static_cast<char>(frag + 2)));
       },
       "Fragmentation"},
      {"a cell pointer past the page",
       [&](const QString& f) { PageCheckPatch(f, (PageCheckPageOf(f, "Lines$ByCaption", "leaf", 3) - 1) * page + 8, PageCheckBytes({0x0F, 0xFF})); },
       "out of range"},
      {"a row number out of order",
       [&](const QString& f) {
         // The first cell of a leaf of Pairs' table: its row number made larger than the last.
         const qint64 at = (PageCheckPageOf(f, "Pairs", "leaf", 4) - 1) * page;
         QFile file(f);
         file.open(QIODevice::ReadOnly);
         file.seek(at + 8);
         const QByteArray ptr = file.read(2);
         file.close();
         const int cell = (static_cast<unsigned char>(ptr[0]) << 8) | static_cast<unsigned char>(ptr[1]);
         PageCheckPatch(f, at + cell + 1, PageCheckBytes({0x7F}));  // a one-byte row number after a one-byte size
       },
       "out of order"},
      {"the free list's count in the header",
       [&](const QString& f) {
         QFile file(f);
         file.open(QIODevice::ReadOnly);
         file.seek(36);
         const QByteArray count = file.read(4);
         file.close();
         PageCheckPatch(f, 36, PageCheckBytes({count[0], count[1], count[2], static_cast<unsigned char>(count[3]) + 1}));
       },
       "Freelist"},
      {"a page that no tree uses",
       [&](const QString& f) {
         const qint64 pages = PageCheckPageCount(f);
         PageCheckPatch(f, pages * page, QByteArray(page, '\0'));
         QFile file(f);
         file.open(QIODevice::ReadOnly);
         file.seek(24);
         const QByteArray counter = file.read(4);
         file.close();
         // The count in the header holds with the change counter beside it.
         const uint32_t n = static_cast<uint32_t>(pages + 1);
         PageCheckPatch(f, 28, PageCheckBytes({int(n >> 24), int(n >> 16 & 0xFF), int(n >> 8 & 0xFF), int(n & 0xFF)}));
         PageCheckPatch(f, 92, counter);
       },
       "never used"},
      {"the file cut short",
       [&](const QString& f) { ASSERT_EQ(::truncate(QFile::encodeName(f).constData(), (PageCheckPageCount(f) - 20) * page), 0); },
       "age "},
      {"a child pointer to a page of another tree",
       [&](const QString& f) {
         const qint64 at = (PageCheckPageOf(f, "Lines", "internal", 0) - 1) * page;
         const uint32_t other = PageCheckPageOf(f, "Pairs", "leaf", 2);
         PageCheckPatch(f, at + 8, PageCheckBytes({int(other >> 24), int(other >> 16 & 0xFF), int(other >> 8 & 0xFF), int(other & 0xFF)}));
       },
       "On tree"},
      {"an overflow chain cut",
       [&](const QString& f) {
         // The first page of a chain of several.
         for (int nth = 0;; ++nth) {
           const uint32_t pgno = PageCheckPageOf(f, "Lines", "overflow", nth);
           ASSERT_NE(pgno, 0u);
           QFile file(f);
           file.open(QIODevice::ReadOnly);
           file.seek((pgno - 1) * page);
           if (file.read(4) != QByteArray(4, '\0')) {
             file.close();
             PageCheckPatch(f, (pgno - 1) * page, PageCheckBytes({0, 0, 0, 0}));
             return;
           }
         }
       },
       "missing from overflow list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const QString file = folder.File(QStringLiteral("a.sqlite"));
    PageCheckMake(file);
    c.Damage(file);
    const PageCheckRun run = PageCheckWalk(file);
    EXPECT_TRUE(run.Findings.join(u'\n').contains(QLatin1String(c.Says))) << run.Findings.join(u'\n').toStdString();
    EXPECT_NE(PageCheckDb(file).QuickCheck(), QStringLiteral("ok")) << "the engine takes it for intact";
  }
}

// Writes between the slices (rows added, changed and deleted across the trees, a page split
// now and then): the walk goes on where it stopped, never reads the file again from its start,
// and finds nothing in the intact file; damage in a part it had not reached yet is still found.
TEST(DbPageCheck, AWalkInSlicesGoesOnAfterTheWritesBetweenThem) {
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "damaged at its end" : "intact");
    TempFolder folder;
    const QString file = folder.File(QStringLiteral("a.sqlite"));
    PageCheckMake(file);
    const qint64 pages = PageCheckPageCount(file);
    if (damaged)
      PageCheckPatch(file, (PageCheckPageOf(file, "Zeta", "leaf", 2) - 1) * 4096 + 5, PageCheckBytes({0, 3}));
    PageCheckDb writer(file);
    int round = 0;
    const PageCheckRun run = PageCheckWalk(file, 3, [&] {
      ++round;
      const QByteArray sql =
          QStringLiteral("BEGIN; INSERT INTO Lines VALUES (%1, 'あ%1', NULL); UPDATE Pairs SET Price = Price + 1 WHERE SlipID "
                         "= %2; DELETE FROM Lines WHERE ID = %3; INSERT INTO Pairs VALUES (9, %1, %1); COMMIT;")
              .arg(100000 + round)
              .arg(round * 7 % 4000)
              .arg(round * 13 % 6000)
              .toUtf8();
      writer.Exec(sql.constData());
    });
    EXPECT_GT(run.Slices, 50);
    EXPECT_FALSE(run.Steady) << "the file was written between the slices";
    EXPECT_LT(run.Pages, 2 * pages) << "the walk read the file again";
    if (damaged)
      EXPECT_FALSE(run.Findings.isEmpty());
    else
      EXPECT_TRUE(run.Findings.isEmpty()) << run.Findings.join(u'\n').toStdString();
  }
}

// A walk handed over by its place (another program's check that ended before it was done)
// goes on from there: the two read about the file once between them, and damage behind the
// place is the first walk's to find.
TEST(DbPageCheck, AWalkGoesOnFromThePlaceAnotherOneStoppedAt) {
  TempFolder folder;
  const QString file = folder.File(QStringLiteral("a.sqlite"));
  PageCheckMake(file);
  PageCheckDb db(file);
  const int fd = PageCheckFd(file);
  unsigned char header[100];
  ASSERT_EQ(::pread(fd, header, 100, 0), 100);
  const auto read = [&](uint32_t pgno, unsigned char* buffer) { return ::pread(fd, buffer, 4096, off_t(pgno - 1) * 4096) == 4096; };
  TDbPageCheck first;
  ASSERT_TRUE(first.ReadHeader(header, ::lseek(fd, 0, SEEK_END)));
  int n = 0;
  EXPECT_FALSE(first.Slice(db.Trees(), read, [&] { return ++n >= 40; }));
  first.Keep();
  const QString place = first.Place();
  EXPECT_TRUE(place.contains(u'\t')) << place.toStdString();
  TDbPageCheck second;
  second.SetPlace(place);
  ASSERT_TRUE(second.ReadHeader(header, ::lseek(fd, 0, SEEK_END)));
  EXPECT_TRUE(second.Slice(db.Trees(), read, [] { return false; }));
  EXPECT_TRUE(second.Findings().isEmpty()) << second.Findings().join(u'\n').toStdString();
  EXPECT_FALSE(second.Steady()) << "the pages before the place were another walk's";
  const PageCheckRun whole = PageCheckWalk(file);
  EXPECT_LT(second.PagesRead(), whole.Pages);
  EXPECT_LE(first.PagesRead() + second.PagesRead(), whole.Pages + 20) << "read twice";
  ::close(fd);
}

}  // namespace
}  // namespace vesmar::test
