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
  bool Ended = false;
  int Slices = 0;
  qint64 Pages = 0;
};
PageCheckRun PageCheckWalk(const QString& file, int leaves = 0, const std::function<void()>& between = {},
                           int maxFindings = 20) {
  PageCheckRun run;
  PageCheckDb db(file);
  const int fd = PageCheckFd(file);
  TDbPageCheck walk(maxFindings);
  // A walk in slices of one leaf needs about one slice a page: many more is a walk that reads
  // the same leaves again and again.
  const qint64 guard = 4 * (::lseek(fd, 0, SEEK_END) / 512) + 100;
  // The writes between the slices change no schema: its trees keep their roots.
  const std::vector<TDbPageCheck::TTree> trees = db.Trees();
  for (qint64 slice = 0; slice < guard; ++slice) {
    unsigned char header[100];
    EXPECT_EQ(::pread(fd, header, 100, 0), 100);
    if (!walk.ReadHeader(header, ::lseek(fd, 0, SEEK_END))) break;
    const uint32_t size = walk.PageSize();
    int n = 0;
    ++run.Slices;
    const bool ended = walk.Slice(
        trees,
        [&](uint32_t pgno, unsigned char* buffer) { return ::pread(fd, buffer, size, off_t(pgno - 1) * size) == size; },
        [&] { return leaves > 0 && ++n >= leaves; });
    walk.Keep();
    if (ended) break;
    if (between) between();
  }
  ::close(fd);
  run.Ended = walk.Ended();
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
    EXPECT_TRUE(run.Ended);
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
  EXPECT_TRUE(sliced.Ended);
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

// The leaves of a tree in the order of its keys (the engine's statistics name each page by
// its path from the root).
std::vector<uint32_t> PageCheckLeaves(const QString& file, const char* tree) {
  PageCheckDb db(file);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db.Db, "SELECT pageno FROM dbstat WHERE name = ? AND pagetype = 'leaf' ORDER BY path", -1, &s, nullptr);
  sqlite3_bind_text(s, 1, tree, -1, SQLITE_STATIC);
  std::vector<uint32_t> leaves;
  while (sqlite3_step(s) == SQLITE_ROW) leaves.push_back(static_cast<uint32_t>(sqlite3_column_int64(s, 0)));
  sqlite3_finalize(s);
  return leaves;
}

uint32_t PageCheckRoot(const QString& file, const char* tree) {
  PageCheckDb db(file);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db.Db, "SELECT rootpage FROM sqlite_master WHERE name = ?", -1, &s, nullptr);
  sqlite3_bind_text(s, 1, tree, -1, SQLITE_STATIC);
  const uint32_t root = sqlite3_step(s) == SQLITE_ROW ? static_cast<uint32_t>(sqlite3_column_int64(s, 0)) : 0;
  sqlite3_finalize(s);
  return root;
}

// Page pgno of a file of 4,096-byte pages, read and written whole.
QByteArray PageCheckReadPage(const QString& file, uint32_t pgno) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  f.seek(qint64(pgno - 1) * 4096);
  return f.read(4096);
}
void PageCheckWritePage(const QString& file, uint32_t pgno, const QByteArray& page) {
  PageCheckPatch(file, qint64(pgno - 1) * 4096, page);
}
int PageCheckGet2(const QByteArray& page, int at) {
  return (static_cast<unsigned char>(page[at]) << 8) | static_cast<unsigned char>(page[at + 1]);
}
void PageCheckPut2(QByteArray& page, int at, int value) {
  page[at] = static_cast<char>(value >> 8);
  page[at + 1] = static_cast<char>(value & 0xFF);
}
// The length of the engine's variable-length integer at page[at], and its value.
int PageCheckVarintAt(const QByteArray& page, int at, uint64_t& value) {
  value = 0;
  for (int i = 0; i < 9; ++i) {
    const auto b = static_cast<unsigned char>(page[at + i]);
    if (i == 8) {
      value = (value << 8) | b;
      return 9;
    }
    value = (value << 7) | (b & 0x7F);
    if (!(b & 0x80)) return i + 1;
  }
  return 9;
}
// Where the row number of a table leaf's cell i begins (after the payload's size).
int PageCheckRowidAt(const QByteArray& leaf, int cell) {
  const int pc = PageCheckGet2(leaf, 8 + 2 * cell);
  uint64_t payload = 0;
  return pc + PageCheckVarintAt(leaf, pc, payload);
}
// Cell i of a leaf (not page 1) made a free block of `size` bytes: its pointer leaves the
// array and it heads the page's list of free blocks, which was empty.
void PageCheckFreeCell(const QString& file, uint32_t pgno, int cell, int size) {
  QByteArray page = PageCheckReadPage(file, pgno);
  ASSERT_EQ(PageCheckGet2(page, 1), 0) << "the page has free blocks already";
  const int n = PageCheckGet2(page, 3);
  const int pc = PageCheckGet2(page, 8 + 2 * cell);
  page.remove(8 + 2 * cell, 2);
  page.insert(8 + 2 * (n - 1), QByteArray(2, '\0'));
  PageCheckPut2(page, 3, n - 1);
  PageCheckPut2(page, 1, pc);
  PageCheckPut2(page, pc, 0);
  PageCheckPut2(page, pc + 2, size);
  PageCheckWritePage(file, pgno, page);
}

// A small file for shapes made by hand: One (rows of one NULL field: the smallest cells),
// Rows (a tree of two levels), Wide (rows of one overflow page each, in one leaf).
void PageCheckMakeSmall(const QString& file, int pageSize = 4096, int reserved = 0) {
  PageCheckDb db(file);
  db.Exec(QStringLiteral("PRAGMA page_size=%1").arg(pageSize).toUtf8().constData());
  if (reserved > 0) {
    ASSERT_EQ(sqlite3_file_control(db.Db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved), SQLITE_OK);
  }
  db.Exec("PRAGMA journal_mode=DELETE");
  db.Exec("CREATE TABLE One (X)");
  db.Exec("INSERT INTO One VALUES (NULL), (NULL)");
  db.Exec("CREATE TABLE Rows (ID INTEGER PRIMARY KEY, T TEXT)");
  db.Exec("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) "
          "INSERT INTO Rows SELECT i, printf('%030d', i) FROM c");
  db.Exec("CREATE TABLE Wide (ID INTEGER PRIMARY KEY, T TEXT)");
  db.Exec("INSERT INTO Wide SELECT ID, replace(hex(zeroblob(2500)), '0', 'w') FROM Rows WHERE ID <= 3");
  ASSERT_EQ(db.QuickCheck(), QStringLiteral("ok"));
}

// Files of shapes the engine seldom writes, at the edges of what it allows, pass the walk as
// they pass the engine's own check; a step past each edge is damage to both.
namespace {
// The record of the first row on a leaf of Rows: the page, the page's bytes and where the
// record's header begins (its size, NULL for the row number, the text's type).
struct RowsRecord {
  uint32_t Page;
  QByteArray Leaf;
  int Header;
};
RowsRecord FirstRowsRecord(const QString& f) {
  RowsRecord r{PageCheckLeaves(f, "Rows").at(5), {}, 0};
  r.Leaf = PageCheckReadPage(f, r.Page);
  const int rowid = PageCheckRowidAt(r.Leaf, 0);
  uint64_t n = 0;
  r.Header = rowid + PageCheckVarintAt(r.Leaf, rowid, n);
  return r;
}
}  // namespace

TEST(DbPageCheck, FilesAtTheEdgesOfWhatTheEngineAllows) {
  struct Case {
    const char* Name;
    int PageSize, Reserved;
    std::function<void(const QString& file)> Shape;
    const char* Says;  // "" for an intact file
  };
  const auto one = [](const QString& f) { return PageCheckRoot(f, "One"); };
  const std::vector<Case> cases = {
      {"the smallest cell at the very end of a page", 4096, 0, [](const QString&) {}, ""},
      {"a row that stores no fields",
       4096, 0,
       [&](const QString& f) {
         // A payload of one byte, the record's header alone; the cell keeps its four bytes.
         PageCheckPatch(f, qint64(one(f) - 1) * 4096 + 4092, PageCheckBytes({0x01, 0x01, 0x01, 0x00}));
       },
       "the record's header size is wrong"},
      {"a row whose fields leave a byte of its payload over", 4096, 0,
       [](const QString& f) {
         // A row of Rows: a header of three bytes (its size, NULL for the row number, a text
         // of 30 bytes), the text's type made that of 29 bytes.
         RowsRecord r = FirstRowsRecord(f);
         ASSERT_EQ(r.Leaf.mid(r.Header, 3), PageCheckBytes({3, 0, 13 + 2 * 30}));
         r.Leaf[r.Header + 2] = static_cast<char>(13 + 2 * 29);
         PageCheckWritePage(f, r.Page, r.Leaf);
       },
       "the record's fields take 29 bytes of 30"},
      {"a free block of four bytes at the very end of a page", 4096, 0,
       [&](const QString& f) { PageCheckFreeCell(f, one(f), 0, 4); }, ""},
      {"a free block at the start of the content area", 4096, 0,
       [&](const QString& f) { PageCheckFreeCell(f, one(f), 1, 4); }, ""},
      {"a page past the count in the header", 4096, 0,
       [](const QString& f) { PageCheckPatch(f, PageCheckPageCount(f) * 4096, QByteArray(4096, '\0')); }, ""},
      {"no page count in the header", 4096, 0, [](const QString& f) { PageCheckPatch(f, 28, QByteArray(4, '\0')); }, ""},
      {"512-byte pages with the most bytes reserved", 512, 32, [](const QString&) {}, ""},
      {"512-byte pages with one byte more reserved", 512, 32, [](const QString& f) { PageCheckPatch(f, 20, PageCheckBytes({33})); },
       "no valid page size"},
      {"a field's type cut at the end of the record's header", 4096, 0,
       [](const QString& f) {
         // The text's type of a row of Rows (its header's last byte) made to go on past it.
         RowsRecord r = FirstRowsRecord(f);
         r.Leaf[r.Header + 2] = static_cast<char>(0x80 | (13 + 2 * 30));
         PageCheckWritePage(f, r.Page, r.Leaf);
       },
       "the record's header is cut"},
      {"two rows of one number in a leaf", 4096, 0,
       [](const QString& f) {
         const uint32_t pgno = PageCheckLeaves(f, "Rows").at(5);
         QByteArray leaf = PageCheckReadPage(f, pgno);
         const int a = PageCheckRowidAt(leaf, 0), b = PageCheckRowidAt(leaf, 1);
         leaf.replace(b, 2, leaf.mid(a, 2));  // row numbers of two bytes each
         PageCheckWritePage(f, pgno, leaf);
       },
       "out of order"},
      {"a row of the number that bounds its leaf from below", 4096, 0,
       [](const QString& f) {
         // The root's second cell: the page of a leaf and its last row number (of two bytes);
         // the next leaf's first row gets that number.
         const uint32_t root = PageCheckRoot(f, "Rows");
         const QByteArray top = PageCheckReadPage(f, root);
         ASSERT_EQ(static_cast<unsigned char>(top[0]), 5) << "Rows is one leaf";
         const int cell0 = PageCheckGet2(top, 14), cell1 = PageCheckGet2(top, 16);
         uint64_t bound = 0;
         ASSERT_EQ(PageCheckVarintAt(top, cell0 + 4, bound), 2);
         const uint32_t child = (uint32_t(uint8_t(top[cell1])) << 24) | (uint32_t(uint8_t(top[cell1 + 1])) << 16) |
                                (uint32_t(uint8_t(top[cell1 + 2])) << 8) | uint8_t(top[cell1 + 3]);
         QByteArray leaf = PageCheckReadPage(f, child);
         leaf.replace(PageCheckRowidAt(leaf, 0), 2, top.mid(cell0 + 4, 2));
         PageCheckWritePage(f, child, leaf);
       },
       "out of order"},
      {"two rows that share one overflow page", 4096, 0,
       [](const QString& f) {
         const uint32_t pgno = PageCheckRoot(f, "Wide");
         QByteArray leaf = PageCheckReadPage(f, pgno);
         // Each cell ends with the number of its first overflow page.
         const auto cellEnd = [&](int i) { return i == 0 ? 4096 : PageCheckGet2(leaf, 8 + 2 * (i - 1)); };
         leaf.replace(cellEnd(1) - 4, 4, leaf.mid(cellEnd(0) - 4, 4));
         PageCheckWritePage(f, pgno, leaf);
       },
       "2nd reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const QString file = folder.File(QStringLiteral("a.sqlite"));
    PageCheckMakeSmall(file, c.PageSize, c.Reserved);
    c.Shape(file);
    const PageCheckRun run = PageCheckWalk(file);
    if (*c.Says == 0) {
      EXPECT_TRUE(run.Ended);
      EXPECT_EQ(PageCheckDb(file).QuickCheck(), QStringLiteral("ok"));
      EXPECT_TRUE(run.Findings.isEmpty()) << run.Findings.join(u'\n').toStdString();
      EXPECT_TRUE(run.Steady);
    } else {
      EXPECT_NE(PageCheckDb(file).QuickCheck(), QStringLiteral("ok")) << "the engine takes it for intact";
      EXPECT_TRUE(run.Findings.join(u'\n').contains(QLatin1String(c.Says))) << run.Findings.join(u'\n').toStdString();
    }
  }
}

// A file damaged all over: the walk gives up once it has found its count of findings, with
// most of the file unread.
TEST(DbPageCheck, AWalkEndsAtItsCountOfFindings) {
  TempFolder folder;
  const QString file = folder.File(QStringLiteral("a.sqlite"));
  PageCheckMake(file);
  for (int nth = 0; nth < 30; ++nth) {
    const qint64 at = (PageCheckPageOf(file, "Lines", "leaf", nth) - 1) * 4096;
    PageCheckPatch(file, at + 7, PageCheckBytes({0x7F}));
  }
  const PageCheckRun run = PageCheckWalk(file, 0, {}, 5);
  EXPECT_EQ(run.Findings.size(), 5) << run.Findings.join(u'\n').toStdString();
  EXPECT_LT(run.Pages, PageCheckPageCount(file) / 2);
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
    writer.Exec("PRAGMA synchronous=OFF");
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
    EXPECT_TRUE(run.Ended);
    EXPECT_FALSE(run.Steady) << "the file was written between the slices";
    EXPECT_LT(run.Pages, 2 * pages) << "the walk read the file again";
    if (damaged) {
      EXPECT_FALSE(run.Findings.isEmpty());
    } else {
      EXPECT_TRUE(run.Findings.isEmpty()) << run.Findings.join(u'\n').toStdString();
    }
  }
}

// The walk finds its place again by the order of the index's own keys: its collations, its
// descending fields, the order of the kinds of value, keys equal in all but the row number and
// keys that differ only past what the page keeps of them. A wrong order makes a walk in slices
// skip leaves (no page accounting, damage there never found) or read the same leaves again
// without end. Each index is walked in slices of one leaf on the unchanged file, with rows added
// and deleted all over it between the slices, and with a damaged leaf late in it while rows
// are added at its start.
TEST(DbPageCheck, AWalkInSlicesFindsItsPlaceInAnIndexOfEachOrder) {
  struct Case {
    const char* Name;
    const char* Column;  // the declaration of V
    const char* Index;   // the index's fields
    const char* Value;   // V of row i
    const char* First;   // a V that sorts before every other
    int Rows;
    int PathPages;  // pages read again from the root in each slice, at most
  };
  const std::vector<Case> cases = {
      {"NOCASE: groups of one letter in either case (A and Z among them), each over several leaves",
       "V TEXT COLLATE NOCASE", "V",
       "char(CASE i / 600 WHEN 0 THEN 65 WHEN 1 THEN 90 WHEN 2 THEN 77 WHEN 3 THEN 66 ELSE 89 END + (i % 3 = 0) * 32) || "
       "printf('%040d', 0)",
       "'0' || i", 3000, 3},
      {"RTRIM: groups of one text with spaces at its end, one of spaces only, after a text that ends in a space",
       "V TEXT COLLATE RTRIM", "W, V",
       "CASE WHEN i < 250 THEN '' ELSE printf('r%03d', i / 250) END || substr('   ', 1, i * 7 % 4) || printf('%.40c', ' ')",
       "char(1) || i", 3000, 3},
      {"CP932: half-width kana, hiragana, katakana, kanji and latin letters", "V TEXT COLLATE CP932", "V",
       "CASE i * 7 % 5 WHEN 0 THEN 'A' WHEN 1 THEN 'ｶ' WHEN 2 THEN 'か' WHEN 3 THEN 'カ' ELSE '漢' END || printf('%030d', i % 97)",
       "char(1) || i", 3000, 3},
      {"descending numbers", "V INTEGER", "V DESC, W", "i * 37 % 1000", "100000 + i", 3000, 3},
      {"nulls, whole and real numbers of one value, 8-byte numbers, texts and blobs in one field", "V", "V, W",
       "CASE i % 6 WHEN 0 THEN NULL WHEN 1 THEN i / 6 % 7 WHEN 2 THEN (i / 6 % 7) * 1.0 WHEN 3 THEN (1 << 50) + i % 5 "
       "WHEN 4 THEN printf('t%d', i % 7) ELSE CAST(substr(printf('b%d', i % 7), 1, i % 3) AS BLOB) END",
       "NULL", 6000, 3},
      {"long keys that differ only past what the page keeps", "V TEXT", "V",
       "replace(hex(zeroblob(600)), '0', 'x') || printf('%05d', i * 17 % 400)", "'0' || i", 400, 24},
  };
  // W: 30 bytes that end in a space (before V in an index of both).
  const QString pad = QStringLiteral("'%1 '").arg(QString(29, u'0'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const QString file = folder.File(QStringLiteral("a.sqlite"));
    {
      PageCheckDb db(file);
      db.Exec("PRAGMA journal_mode=DELETE");
      db.Exec(QStringLiteral("CREATE TABLE K (ID INTEGER PRIMARY KEY, %1, W TEXT)").arg(QLatin1String(c.Column)).toUtf8().constData());
      db.Exec(QStringLiteral("CREATE INDEX \"K$ByV\" ON K (%1)").arg(QLatin1String(c.Index)).toUtf8().constData());
      // (Joined, not formatted: the values hold printf's own % signs.)
      db.Exec((QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < %1) ").arg(c.Rows - 1) +
               QStringLiteral("INSERT INTO K (V, W) SELECT ") + QLatin1String(c.Value) + QStringLiteral(", ") + pad + QStringLiteral(" FROM c"))
                  .toUtf8()
                  .constData());
    }
    const std::vector<uint32_t> leaves = PageCheckLeaves(file, "K$ByV");
    ASSERT_GE(leaves.size(), 20u) << "the index is too small to show its order";
    const QString copy = folder.File(QStringLiteral("b.sqlite")), damaged = folder.File(QStringLiteral("c.sqlite"));
    ASSERT_TRUE(QFile::copy(file, copy));
    ASSERT_TRUE(QFile::copy(file, damaged));

    // The unchanged file: every page accounted for, the path from the root read again per slice.
    const PageCheckRun whole = PageCheckWalk(file);
    const PageCheckRun sliced = PageCheckWalk(file, 1);
    EXPECT_TRUE(sliced.Ended);
    EXPECT_TRUE(sliced.Steady);
    EXPECT_TRUE(sliced.Findings.isEmpty()) << sliced.Findings.join(u'\n').toStdString();
    EXPECT_LE(sliced.Pages, whole.Pages + qint64(sliced.Slices) * c.PathPages);

    // Rows added and deleted all over the index between the slices.
    {
      PageCheckDb writer(copy);
      writer.Exec("PRAGMA synchronous=OFF");  // the walk's matter, not the writes' safety
      int round = 0;
      const qint64 pages = PageCheckPageCount(copy);
      const PageCheckRun run = PageCheckWalk(copy, 1, [&] {
        ++round;
        const QString row = QStringLiteral("INSERT INTO K (V, W) SELECT ") + QLatin1String(c.Value) + QStringLiteral(", ") + pad + QStringLiteral(" FROM (SELECT %1 AS i); ");
        writer.Exec((QStringLiteral("BEGIN; ") + row.arg(round * 7919 % c.Rows) + row.arg(round * 104729 % c.Rows) +
                     QStringLiteral("DELETE FROM K WHERE ID = %1; COMMIT").arg(round * 13 % c.Rows + 1))
                        .toUtf8()
                        .constData());
      });
      EXPECT_TRUE(run.Ended);
      EXPECT_FALSE(run.Steady);
      EXPECT_TRUE(run.Findings.isEmpty()) << run.Findings.join(u'\n').toStdString();
      EXPECT_LE(run.Pages, pages + qint64(run.Slices) * c.PathPages) << "the walk read the index again";
      EXPECT_EQ(writer.QuickCheck(), QStringLiteral("ok"));
    }

    // A leaf three quarters into the index damaged; rows added at its start meanwhile.
    {
      const qint64 at = qint64(leaves[leaves.size() * 3 / 4] - 1) * 4096;
      QFile f(damaged);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      f.seek(at + 7);
      const char frag = f.read(1).at(0);
      f.close();
      PageCheckPatch(damaged, at + 7, QByteArray(1, static_cast<char>(frag + 2)));
      PageCheckDb writer(damaged);
      writer.Exec("PRAGMA synchronous=OFF");
      int round = 0;
      const PageCheckRun run = PageCheckWalk(damaged, 1, [&] {
        ++round;
        writer.Exec((QStringLiteral("INSERT INTO K (V, W) SELECT ") + QLatin1String(c.First) + QStringLiteral(", ") + pad +
                     QStringLiteral(" FROM (SELECT %1 AS i)").arg(round))
                        .toUtf8()
                        .constData());
      });
      EXPECT_TRUE(run.Ended);
      EXPECT_TRUE(run.Findings.join(u'\n').contains(QLatin1String("Fragmentation"))) << run.Findings.join(u'\n').toStdString();
    }
  }
}

// A walk handed over by its place (another program's check that ended before it was done)
// goes on from there: the two read about the file once between them, damage before the place
// is the first walk's to find and damage after it the second's. A place that names no tree is
// none: the walk starts from the beginning and accounts for every page.
TEST(DbPageCheck, AWalkGoesOnFromThePlaceAnotherOneStoppedAt) {
  TempFolder folder;
  const QString file = folder.File(QStringLiteral("a.sqlite"));
  PageCheckMake(file);
  const std::vector<uint32_t> lines = PageCheckLeaves(file, "Lines");
  ASSERT_GT(lines.size(), 45u);
  for (const uint32_t leaf : {lines[1], lines[lines.size() - 2]}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(qint64(leaf - 1) * 4096 + 7);
    const char frag = f.read(1).at(0);
    f.close();
    PageCheckPatch(file, qint64(leaf - 1) * 4096 + 7, QByteArray(1, static_cast<char>(frag + 2)));
  }
  const auto says = [](const TDbPageCheck& walk, uint32_t pgno) {
    return walk.Findings().join(u'\n').contains(QStringLiteral("on page %1").arg(pgno));
  };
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
  EXPECT_TRUE(place.startsWith(QStringLiteral("Lines\tr"))) << place.toStdString();
  EXPECT_TRUE(says(first, lines[1])) << first.Findings().join(u'\n').toStdString();
  TDbPageCheck second;
  second.SetPlace(place);
  ASSERT_TRUE(second.ReadHeader(header, ::lseek(fd, 0, SEEK_END)));
  EXPECT_TRUE(second.Slice(db.Trees(), read, [] { return false; }));
  EXPECT_EQ(second.Findings().size(), 1) << second.Findings().join(u'\n').toStdString();
  EXPECT_TRUE(says(second, lines[lines.size() - 2])) << second.Findings().join(u'\n').toStdString();
  EXPECT_FALSE(second.Steady()) << "the pages before the place were another walk's";
  const PageCheckRun whole = PageCheckWalk(file);
  EXPECT_LT(second.PagesRead(), whole.Pages);
  EXPECT_LE(first.PagesRead() + second.PagesRead(), whole.Pages + 20) << "read twice";

  // The same inside an index: a place of key bytes. Damage two thirds into the index is the
  // second walk's to find, and the two read the index about once between them.
  const std::vector<uint32_t> byCaption = PageCheckLeaves(file, "Lines$ByCaption");
  ASSERT_GT(byCaption.size(), 10u);
  const uint32_t late = byCaption[byCaption.size() * 2 / 3];
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(qint64(late - 1) * 4096 + 7);
    const char frag = f.read(1).at(0);
    f.close();
    PageCheckPatch(file, qint64(late - 1) * 4096 + 7, QByteArray(1, static_cast<char>(frag + 2)));
  }
  TDbPageCheck third;
  ASSERT_TRUE(third.ReadHeader(header, ::lseek(fd, 0, SEEK_END)));
  n = 0;
  const int stopAt = static_cast<int>(lines.size() + byCaption.size() / 2);
  EXPECT_FALSE(third.Slice(db.Trees(), read, [&] { return ++n >= stopAt; }));
  third.Keep();
  const QString inIndex = third.Place();
  EXPECT_TRUE(inIndex.startsWith(QStringLiteral("Lines$ByCaption\tk"))) << inIndex.toStdString();
  EXPECT_FALSE(says(third, late));
  TDbPageCheck fourth;
  fourth.SetPlace(inIndex);
  ASSERT_TRUE(fourth.ReadHeader(header, ::lseek(fd, 0, SEEK_END)));
  EXPECT_TRUE(fourth.Slice(db.Trees(), read, [] { return false; }));
  EXPECT_TRUE(says(fourth, late)) << fourth.Findings().join(u'\n').toStdString();
  EXPECT_LE(third.PagesRead() + fourth.PagesRead(), PageCheckWalk(file).Pages + 3)
      << "read twice: " << byCaption.size() << " leaves, " << third.PagesRead() << " + " << fourth.PagesRead();

  TDbPageCheck nameless;
  nameless.SetPlace(QStringLiteral("\tr5"));
  ASSERT_TRUE(nameless.ReadHeader(header, ::lseek(fd, 0, SEEK_END)));
  EXPECT_TRUE(nameless.Slice(db.Trees(), read, [] { return false; }));
  EXPECT_TRUE(nameless.Steady());
  EXPECT_EQ(nameless.Findings().size(), 3) << nameless.Findings().join(u'\n').toStdString();
  ::close(fd);
}

}  // namespace
}  // namespace vesmar::test
