// Sessions on real data folders: transactions, two processes, table files, bad input.
#include "DbFixture.h"

#include "platform/db/TableFile.h"

#include <QCoreApplication>
#include <QProcess>

#include <atomic>
#include <map>
#include <chrono>
#include <thread>

#include <sys/stat.h>

namespace vesmar::test {
namespace {

// The name goes between double quotes, so names such as ~Work can be passed. The result is text,
// so callers compare it with "0" or "3" and not with a number.
QString Count(TDbSession& s, const QString& table) {
  return QueryText(s, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
}

TEST(DbTransaction, AFailedRewriteLeavesTheRowsAsTheyWere) {
  DbFolder db;
  db.Fill();
  // The whole table is taken as one text, so the check after the failed save covers every field
  // and not only the number of rows.
  const QString before =
      QueryText(db.Session(), QStringLiteral("SELECT * FROM \"Slip_T.db\" ORDER BY \"No\""));
  try {
    // Declared inside the try block, so that when the save throws, the stack unwinds through this
    // object and it rolls back before the handler runs. Declared outside, the transaction would
    // still be open when the rows are compared.
    TDbTransaction tx(db.Session());
    TQuery del;
    // The query and the table below find their connection by the folder's path. It has to be the
    // one tx was opened on, or their changes would not be undone with it.
    del.SetDatabaseName(db.Path());
    del.SetSQLText(QStringLiteral("DELETE FROM \"Slip_T.db\" T WHERE T.ShopID=:SHOPID AND T.SlipID=:SLIPID"));
    del.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(1);
    del.ParamByName(QStringLiteral("SLIPID")).SetAsInteger(2);
    del.ExecSQL();
    EXPECT_EQ(del.RowsAffected(), 2);
    TTable t(QStringLiteral("Slip_T.db"));
    t.SetDatabaseName(db.Path());
    t.Open();
    // The delete has made room, so numbers 1 and 2 go in. The second 2 then meets the key and Post
    // throws. At that moment two deletes and two inserts are pending, and the rollback has to undo
    // all four.
    for (int no : {1, 2, 2}) {  // the third line repeats a key: the save fails half-way
      t.Append();
      t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(1);
      t.FieldByName(QStringLiteral("SlipID")).SetAsInteger(2);
      t.FieldByName(QStringLiteral("No")).SetAsInteger(no);
      t.FieldByName(QStringLiteral("Count")).SetAsInteger(9);
      t.Post();
    }
    tx.Commit();
    ADD_FAILURE() << "the save did not fail";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Kind(), TDbErrorKind::KeyViolation);
  }
  EXPECT_EQ(QueryText(db.Session(), QStringLiteral("SELECT * FROM \"Slip_T.db\" ORDER BY \"No\"")), before);
  EXPECT_FALSE(db.Session().InTransaction());
  // Nesting: an inner unit rolled back keeps the outer one's work.
  {
    TDbTransaction outer(db.Session());
    db.Session().ExecSql(QStringLiteral("DELETE FROM \"Target.db\""));
    {
      // This one goes out of scope without a Commit, so only the Customer delete is undone: its
      // three rows are back, while the Target delete made before it is committed with the outer
      // transaction.
      TDbTransaction inner(db.Session());
      db.Session().ExecSql(QStringLiteral("DELETE FROM \"Customer.db\""));
    }
    outer.Commit();
  }
  EXPECT_EQ(Count(db.Session(), QStringLiteral("Target")), QStringLiteral("0"));
  EXPECT_EQ(Count(db.Session(), QStringLiteral("Customer")), QStringLiteral("3"));
}

// Inner transactions that join the outer one make no savepoint; a joined inner rollback
// fails the whole outer transaction, and the connection goes on as before afterwards.
TEST(DbTransaction, JoinedInnerTransactionsStandOrFallWithTheOuterOne) {
  DbFolder db;
  db.Fill();
  TDbSession& s = db.Session();
  // The setting belongs to the session and stays on for every transaction below until it is
  // switched off again near the end of the test.
  s.SetInnerTransactionsJoin(true);
  {
    TDbTransaction outer(s);
    s.ExecSql(QStringLiteral("DELETE FROM \"Target.db\""));
    TDbTransaction inner(s);
    EXPECT_EQ(s.TransactionDepth(), 2);
    // Releasing a savepoint by name succeeds only if it exists, so the error shows that the inner
    // transaction made none. The failed statement must not spoil the open transaction either: the
    // delete after it and both commits have to go through.
    EXPECT_THROW(s.ExecNative(QStringLiteral("RELEASE vz_sp1")), EDatabaseError);  // none was made
    s.ExecSql(QStringLiteral("DELETE FROM \"Customer.db\" WHERE CustomerID=10"));
    inner.Commit();
    outer.Commit();
  }
  EXPECT_EQ(Count(s, QStringLiteral("Target")), QStringLiteral("0"));
  EXPECT_EQ(Count(s, QStringLiteral("Customer")), QStringLiteral("2"));
  try {
    // A joined inner commit comes first and a joined inner rollback second. The commit must not
    // hide the later rollback, so the outer transaction is lost all the same.
    TDbTransaction outer(s);
    s.ExecSql(QStringLiteral("DELETE FROM \"Customer.db\" WHERE CustomerID=11"));
    { TDbTransaction committed(s); committed.Commit(); }
    {
      TDbTransaction inner(s);
      s.ExecSql(QStringLiteral("DELETE FROM \"Customer.db\""));
    }  // rolled back: its delete cannot be undone alone
    // Still inside the outer transaction the inner delete remains visible, because without a
    // savepoint there is nothing to go back to. The count is 0 here and 2 again after the outer
    // transaction has failed.
    EXPECT_EQ(Count(s, QStringLiteral("Customer")), QStringLiteral("0"));
    // This commit has to throw. Passing quietly, it would make permanent a delete whose own
    // transaction was rolled back.
    outer.Commit();
    ADD_FAILURE() << "the outer transaction was committed";
  } catch (const EDatabaseError&) {
  }
  EXPECT_FALSE(s.InTransaction());
  EXPECT_EQ(Count(s, QStringLiteral("Customer")), QStringLiteral("2"));
  // The next transaction commits; with the joining off, inner savepoints are back.
  {
    // The mark left by the failed inner rollback must end with its transaction. If it stayed on
    // the session, this commit would be refused too. It takes the rows from 2 to 1.
    TDbTransaction outer(s);
    s.ExecSql(QStringLiteral("DELETE FROM \"Customer.db\" WHERE CustomerID=11"));
    outer.Commit();
  }
  EXPECT_EQ(Count(s, QStringLiteral("Customer")), QStringLiteral("1"));
  s.SetInnerTransactionsJoin(false);
  {
    TDbTransaction outer(s);
    s.ExecSql(QStringLiteral("DELETE FROM \"Target.db\""));
    {
      // With the joining off, the same steps that failed above now work: the inner rollback brings
      // back the one remaining customer, and the outer commit still succeeds.
      TDbTransaction inner(s);
      s.ExecSql(QStringLiteral("DELETE FROM \"Customer.db\""));
    }
    outer.Commit();
  }
  EXPECT_EQ(Count(s, QStringLiteral("Customer")), QStringLiteral("1"));
}

TEST(DbSessionTest, WorkTablesBelongToTheirConnection) {
  DbFolder db;
  db.Fill();
  // A second connection to the same folder. Tables whose name starts with "~" are seen only by the
  // connection that made them, while Slip_R is shared, whatever the case of its name or extension.
  TDbSession other(db.Path());
  EXPECT_TRUE(db.Session().TableExists(QStringLiteral("~Work.db")));
  EXPECT_FALSE(other.TableExists(QStringLiteral("~Work.db")));
  EXPECT_TRUE(other.TableExists(QStringLiteral("slip_r.DB")));
  // The same work table name is free on this connection, even with other fields. The new table is
  // empty, and the first connection still counts its own 2 rows.
  other.ExecSql(QStringLiteral("CREATE TABLE \"~Work.db\" (X INTEGER)"));
  EXPECT_EQ(Count(other, QStringLiteral("~Work")), QStringLiteral("0"));
  EXPECT_EQ(Count(db.Session(), QStringLiteral("~Work")), QStringLiteral("2"));
  // In this mode SQLite keeps a rollback journal beside the database during a write and deletes it
  // at the end, instead of using a write-ahead log.
  EXPECT_EQ(db.Session().SelectValue(QStringLiteral("PRAGMA journal_mode")).toString(),
            QStringLiteral("delete"));
}

// The writer run by the two-process test: 150 numbered rows, each number read and
// written in one transaction, so a lost update would repeat a number.
TEST(DbChild, DISABLED_Writer) {
  // GoogleTest skips names that start with DISABLED_, so an ordinary run passes this over. The
  // parent test starts it in a process of its own and hands over the folder and the writer's
  // number through the environment.
  const QString folder = qEnvironmentVariable("VESMAR_DB_CHILD_FOLDER");
  const int id = qEnvironmentVariableIntValue("VESMAR_DB_CHILD_ID");
  // Started by hand with disabled tests switched on, there is no folder, and the test stops here
  // before it opens anything.
  ASSERT_FALSE(folder.isEmpty());
  auto s = TDbSession::ForFolder(folder);
  // The parent made this work table on its own connection, so another process must not find it.
  ASSERT_FALSE(s->TableExists(QStringLiteral("~Parent.db")));
  for (int i = 0; i < 150; ++i) {
    // Opened before the maximum is read, not just before the write. If both writers could read 41
    // first, both would try to insert 42.
    TDbTransaction tx(*s);
    TQuery q;
    q.SetDatabaseName(folder);
    q.SetSQLText(QStringLiteral("SELECT MAX(N) AS M FROM \"Turns.db\""));
    q.Open();
    // In an empty table MAX gives NULL, which has to read as 0 so that the first number is 1. The
    // parent checks this through MIN(N).
    const int next = q.FieldByName(QStringLiteral("M")).AsInteger() + 1;
    q.Close();
    TTable t(QStringLiteral("Turns.db"));
    t.SetDatabaseName(folder);
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("N")).SetAsInteger(next);
    t.FieldByName(QStringLiteral("Writer")).SetAsInteger(id);
    t.Post();
    tx.Commit();
  }
}

TEST(DbSessionTest, TwoProcessesWriteInTurnsWithoutLosingARow) {
  DbFolder db;
  // N is the primary key, so a repeated number is refused and makes that child's test fail instead
  // of slipping in as a second row.
  db.Session().ExecSql(
      QStringLiteral("CREATE TABLE \"Turns.db\" (N INTEGER, Writer SMALLINT, PRIMARY KEY (N))"));
  db.Session().ExecSql(QStringLiteral("CREATE TABLE \"~Parent.db\" (X INTEGER)"));
  // Both processes are started before either is waited for. Waiting inside the start loop would
  // run them one after the other, and they would never compete for the file.
  std::vector<std::unique_ptr<QProcess>> children;
  for (int id = 1; id <= 2; ++id) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESMAR_DB_CHILD_FOLDER"), db.Path());
    env.insert(QStringLiteral("VESMAR_DB_CHILD_ID"), QString::number(id));
    p->setProcessEnvironment(env);
    // The child is this same test program, limited by the filter to the writer. Without the extra
    // flag GoogleTest would skip it and exit with 0, and only the row count would show it.
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_also_run_disabled_tests"),
              QStringLiteral("--gtest_filter=DbChild.DISABLED_Writer")});
    children.push_back(std::move(p));
  }
  for (auto& p : children) {
    // A failed assertion leaves the test here, and the QProcess destructors then kill any child
    // still running.
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
  }
  // Two writers of 150 rows give 300. With N unique, 300 rows running from 1 to 300 leave no gap
  // and no repeat, and the last figure shows that both processes took part.
  EXPECT_EQ(
      QueryText(db.Session(),
                QStringLiteral("SELECT COUNT(*), MIN(N), MAX(N), COUNT(DISTINCT Writer) FROM \"Turns.db\"")),
      QStringLiteral("300|1|300|2"));
}

TEST(TableFileTest, RoundTripReadByTheSqliteShell) {
  // The exported file is read by a program that knows nothing of this library, so the test fails,
  // rather than skips, where the sqlite3 shell is not installed.
  ASSERT_TRUE(HasProgram(QStringLiteral("sqlite3")));
  DbFolder db;
  db.Fill();
  TempFolder out;
  // Secondary indexes go with the file, each unique or not.
  db.Session().ExecSql(QStringLiteral("CREATE INDEX \"Customer$ByName\" ON \"Customer.db\" (FamilyName)"));
  db.Session().ExecSql(
      QStringLiteral("CREATE UNIQUE INDEX \"Customer$ByShopName\" ON \"Customer.db\" (ShopID, FamilyName, CustomerID)"));
  // Asked for as "customer.db", the file is named after the table's own spelling, Customer.db, and
  // inside it the table is called Customer.
  const QString file = TTableFile::Export(db.Session(), QStringLiteral("customer.db"), out.Path());
  EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("Customer.db"));
  const ProcessResult r = RunProgram(
      QStringLiteral("sqlite3"),
      {file,
       QStringLiteral("SELECT count(*), sum(CustomerID), group_concat(FamilyName, ',') FROM Customer")});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  EXPECT_EQ(QString::fromUtf8(r.Out).trimmed(), QStringLiteral("3|33|山田,佐藤,abc"));
  const ProcessResult schema =
      RunProgram(QStringLiteral("sqlite3"), {file, QStringLiteral(".schema Customer")});
  // The declared type has to be kept in the file's schema, because SQLite itself stores any text
  // without regard to the size.
  EXPECT_TRUE(schema.Out.contains("CHAR(20)")) << schema.Out.toStdString();
  EXPECT_EQ(TTableFile::List(out.Path(), QStringLiteral("Cust*")), QStringList{file});
  // A file written again keeps the mode it was given, not the one a new file takes.
  const auto modeOf = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    return st.st_mode & 0777;
  };
  // Picks a mode the file does not have at the moment: 0640 if it is 0600, otherwise 0600. Without
  // a real change, the check after the second export could pass even if the mode were reset.
  const mode_t given = modeOf() == 0600 ? 0640 : 0600;
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), given), 0);
  TTableFile::Export(db.Session(), QStringLiteral("customer.db"), out.Path());
  EXPECT_EQ(modeOf(), given);
  EXPECT_TRUE(TTableFile::IsTableFile(file));
  // Back into another data folder: the same rows, fields and key.
  DbFolder other;
  EXPECT_EQ(TTableFile::Import(other.Session(), file), QStringLiteral("Customer"));
  const QString sql = QStringLiteral("SELECT * FROM \"Customer.db\" ORDER BY ShopID, CustomerID");
  EXPECT_EQ(QueryText(other.Session(), sql), QueryText(db.Session(), sql));
  TTable t(QStringLiteral("Customer"));
  t.SetDatabaseName(other.Path());
  t.Open();
  // The order of the key fields counts as well as their names: ShopID comes first, then
  // CustomerID.
  EXPECT_EQ(t.KeyFieldNames(), (QStringList{QStringLiteral("ShopID"), QStringLiteral("CustomerID")}));
  // SQLite has no date type of its own, so the field can come back as a date only if the column's
  // declaration went through export and import unchanged.
  EXPECT_EQ(t.FieldByName(QStringLiteral("Birthday")).DataType(), TFieldType::ftDate);
  t.Close();
  // The indexes in the file as written and in the folder it went into.
  const auto indexesOf = [](TDbSession& s) {
    QStringList indexes;
    for (const TDbIndexInfo& i : s.Indexes(QStringLiteral("Customer")))
      if (!i.Primary)
        indexes << QStringLiteral("%1(%2)%3").arg(i.Name, i.Fields.join(u','), i.Unique ? QStringLiteral(" unique") : QString());
    indexes.sort();
    return indexes;
  };
  const QStringList indexes{QStringLiteral("Customer$ByName(FamilyName)"),
                            QStringLiteral("Customer$ByShopName(ShopID,FamilyName,CustomerID) unique")};
  EXPECT_EQ(indexesOf(other.Session()), indexes);
  // The session opened on the file is a temporary. It lives until the end of this statement, long
  // enough for indexesOf, which returns plain strings.
  EXPECT_EQ(indexesOf(*TDbSession::OpenFile(file, false)), indexes);
  // A family of tables, and a table file used directly as a table.
  db.Session().ExecSql(QStringLiteral("CREATE TABLE \"Menu_T.db\" (TechID INTEGER, PRIMARY KEY (TechID))"));
  db.Session().ExecSql(QStringLiteral("CREATE TABLE \"Menu_I.db\" (ItemID INTEGER)"));
  // The folder already holds Customer.db, so the 2 files listed next also show that the pattern
  // keeps other tables out.
  EXPECT_EQ(TTableFile::ExportFamily(db.Session(), QStringLiteral("Menu_*"), out.Path()).size(), 2);
  EXPECT_EQ(TTableFile::List(out.Path(), QStringLiteral("Menu_*")).size(), 2);
  TTable direct;
  // No database name is set here: the path of the file alone is enough to open the table in it.
  direct.SetTableFileName(file);
  direct.Open();
  EXPECT_EQ(direct.RecordCount(), 3);
}

TEST(DbErrors, BadInputGivesAClearErrorAndWritesNothing) {
  DbFolder db;
  db.Fill();
  // Mentions is a piece of the statement that must turn up in the message, so that a user can see
  // which name or part was wrong.
  struct Row {
    const char* Name;
    const char* Sql;
    TDbErrorKind Kind;
    const char* Mentions;
  };
  const Row rows[] = {
      {"unknown table", "SELECT * FROM \"NoSuch.db\" N", TDbErrorKind::UnknownTable, "NoSuch"},
      {"unknown field", "SELECT R.NoSuchField FROM \"Slip_R.db\" R", TDbErrorKind::UnknownField,
       "NoSuchField"},
      {"statement that cannot be read", "SELEKT * FROM \"Slip_R.db\"", TDbErrorKind::Syntax, "SELEKT"},
      {"unclosed quote", "SELECT * FROM \"Slip_R.db\" WHERE ShopID='1", TDbErrorKind::Syntax, "ShopID"},
      {"broken expression", "SELECT COUNT(* FROM \"Slip_R.db\"", TDbErrorKind::Syntax, "COUNT"},
      {"second ADD fails, first one undone",
       "ALTER TABLE \"Slip_R.db\" ADD NewOne SMALLINT, ADD ShopID SMALLINT", TDbErrorKind::Other, "ShopID"},
  };
  for (const Row& r : rows) {
    TQuery q;
    q.SetDatabaseName(db.Path());
    q.SetSQLText(QString::fromUtf8(r.Sql));
    try {
      // ALTER gives no rows and has to be executed; the others are opened like any query. Either
      // way the error must come from that call.
      if (QString::fromUtf8(r.Sql).startsWith(QLatin1String("ALTER")))
        q.ExecSQL();
      else
        q.Open();
      ADD_FAILURE() << r.Name << ": no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Kind(), r.Kind) << r.Name << ": " << e.what();
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(r.Mentions))) << r.Name << ": " << e.what();
    }
  }
  // The ALTER statement adds NewOne, which is possible, and then ShopID, which already exists.
  // Opening the table afresh shows that the first addition was taken back with the second.
  TTable t(QStringLiteral("Slip_R"));
  t.SetDatabaseName(db.Path());
  t.Open();
  EXPECT_EQ(t.FindField(QStringLiteral("NewOne")), nullptr);
  t.Close();
  TTable missing(QStringLiteral("Nothing.db"));
  missing.SetDatabaseName(db.Path());
  // Opening a table by name has to report the same kind of error as a query on an unknown table.
  try {
    missing.Open();
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Kind(), TDbErrorKind::UnknownTable);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Nothing.db")));
  }
}

// An error names the statement up to 300 characters; a longer one is cut there.
TEST(DbErrors, TheDetailHoldsTheStatementUpTo300Characters) {
  DbFolder db;
  // One below the limit, the limit itself and one above it, where a wrong comparison would show.
  for (const int size : {299, 300, 301}) {
    const QString head = QStringLiteral("SELECT * FROM NoSuch WHERE A = '");
    // The head has 32 characters. For size 300, 267 letters and the closing quote fill it up: 32 +
    // 267 + 1. The unknown table makes every one of them fail.
    const QString sql = head + QString(size - head.size() - 1, u'x') + u'\'';
    ASSERT_EQ(sql.size(), size);
    try {
      db.Session().ExecNative(sql);
      ADD_FAILURE() << size << ": no error";
    } catch (const EDatabaseError& e) {
      // Sizes 299 and 300 appear whole; 301 loses its last character and gets "..." in its place.
      // The statement stands in brackets at the very end of the message.
      const QString expected = size > 300 ? sql.left(300) + QStringLiteral("...") : sql;
      EXPECT_TRUE(e.Message().endsWith(u'(' + expected + u')')) << size << ": " << e.what();
    }
  }
}

// The engine's own tables (statistics, autoincrement counters) are no tables of the folder.
TEST(DbSessionTest, TheEnginesOwnTablesAreNotListed) {
  DbFolder db;
  // AUTOINCREMENT makes SQLite keep a table sqlite_sequence, and ANALYZE below adds sqlite_stat1.
  // Both must exist for the check on the prefix to mean something.
  db.Session().ExecSql(QStringLiteral("CREATE TABLE \"Counter.db\" (ID INTEGER PRIMARY KEY AUTOINCREMENT, N INTEGER)"));
  db.Session().ExecSql(QStringLiteral("INSERT INTO \"Counter.db\" (N) VALUES (1)"));
  db.Session().ExecNative(QStringLiteral("ANALYZE"));
  const QStringList names = db.Session().TableNames();
  EXPECT_TRUE(names.contains(QStringLiteral("Counter"))) << names.join(u',').toStdString();
  for (const QString& n : names) EXPECT_FALSE(n.startsWith(QLatin1String("sqlite_"))) << n.toStdString();
}

// A text is cut to its own column's size in CP932 bytes; other columns, and a text column
// without a size, take it whole.
TEST(DbSessionTest, ATextIsFittedToItsColumn) {
  DbFolder db;
  db.Session().ExecSql(QStringLiteral("CREATE TABLE \"Fit.db\" (A CHAR(2), B CHAR(4), N INTEGER, M VARCHAR(3), T TEXT)"));
  // In CP932 each of these kanji takes two bytes. "山田太" is 6 bytes for a column of 3: the first
  // kanji fits, and the third byte would be half of the next, so only "山" is left. Field names
  // match in either case, and A and B differ in size so that one cannot borrow the other's.
  const struct {
    const char *Field, *Given, *Fitted;
  } cases[] = {{"B", "abcdef", "abcd"}, {"b", "abcd", "abcd"}, {"A", "abc", "ab"},
               {"M", "山田太", "山"},     {"N", "123456", "123456"}, {"T", "長い文章", "長い文章"}};
  for (const auto& c : cases)
    EXPECT_EQ(db.Session().FitTextToColumn(QStringLiteral("Fit"), QString::fromUtf8(c.Field), QString::fromUtf8(c.Given)).toString(),
              QString::fromUtf8(c.Fitted))
        << c.Field << " " << c.Given;
}

// A value against a constraint says so; a column another connection added is seen.
TEST(DbSessionTest, AConstraintAndAnotherConnectionsNewColumn) {
  DbFolder db;
  db.Session().ExecSql(QStringLiteral("CREATE TABLE \"Must.db\" (ID INTEGER NOT NULL, Caption CHAR(10))"));
  try {
    db.Session().ExecNative(QStringLiteral("INSERT INTO Must (ID) VALUES (NULL)"));
    ADD_FAILURE() << "a NULL went into a NOT NULL column";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("値が制約に反しています"))) << e.what();
  }
  // Reads the columns once before the change, so that a list remembered from here would be out of
  // date at the second check.
  EXPECT_EQ(db.Session().Columns(QStringLiteral("Must")).size(), 2u);
  {
    TDbSession other(db.Path());
    other.ExecNative(QStringLiteral("ALTER TABLE Must ADD COLUMN Extra INTEGER"));
  }
  EXPECT_EQ(db.Session().Columns(QStringLiteral("Must")).size(), 3u);
}

// An index says whether it is unique; a commit outside a transaction is refused.
TEST(DbSessionTest, IndexesAreUniqueOrNotAndACommitNeedsATransaction) {
  DbFolder db;
  db.Session().ExecNative(QStringLiteral("CREATE TABLE Ix (A INTEGER, B INTEGER)"));
  db.Session().ExecNative(QStringLiteral("CREATE UNIQUE INDEX \"Ix$ByA\" ON Ix (A)"));
  db.Session().ExecNative(QStringLiteral("CREATE INDEX \"Ix$ByB\" ON Ix (B)"));
  // Collected by name, so the order of the list does not matter, while a missing or additional
  // index still makes the maps differ.
  std::map<QString, bool> unique;
  for (const TDbIndexInfo& i : db.Session().Indexes(QStringLiteral("Ix"))) unique[i.Name] = i.Unique;
  EXPECT_EQ(unique, (std::map<QString, bool>{{QStringLiteral("Ix$ByA"), true}, {QStringLiteral("Ix$ByB"), false}}));
  try {
    db.Session().Commit();
    ADD_FAILURE() << "a commit without a transaction";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("トランザクションが開始されていません")) << e.what();
  }
}

// A table's name without its quotes, folder and ".db".
TEST(DbSessionTest, StripTableNameDropsQuotesFolderAndExtension) {
  // Only a pair of quotes is dropped: two quotes leave an empty name, but a single one stays as it
  // is. Both kinds of slash end a folder, so "a/b\c.DB" gives "c", and spaces around the name go
  // too.
  const struct {
    const char *Given, *Stripped;
  } cases[] = {{"\"Slip_R.db\"", "Slip_R"}, {"\"\"", ""},        {"\"", "\""},          {" Slip_R ", "Slip_R"},
               {"/Slip_R.db", "Slip_R"},     {"\\Slip_R", "Slip_R"}, {"a/b\\c.DB", "c"}};
  for (const auto& c : cases)
    EXPECT_EQ(TDbSession::StripTableName(QString::fromUtf8(c.Given)), QString::fromUtf8(c.Stripped)) << c.Given;
}

// The wait for a busy file: a millisecond a try for 200 tries, then 10 ms, until the time-out.
TEST(DbSessionTest, TheBusyWaitEndsOnceItsTimeOutIsSlept) {
  // For 250 ms, 204 tries have slept 200 + 4 * 10 = 240, so the wait goes on; 205 tries make 250
  // and end it. For 5000 ms, 679 tries are 4990 and 680 are 5000. With a time-out of 0 not even
  // the first wait takes place.
  const struct {
    int TimeoutMs, Count;
    bool GoesOn;
  } cases[] = {{200, 199, true}, {200, 200, false}, {250, 204, true}, {250, 205, false},
               {250, 206, false}, {1, 0, true},     {0, 0, false},    {5000, 679, true}, {5000, 680, false}};
  for (const auto& c : cases)
    EXPECT_EQ(TDbSession::BusyWaitGoesOn(c.TimeoutMs, c.Count), c.GoesOn) << c.TimeoutMs << " " << c.Count;
}

TEST(DbErrors, CorruptAndLockedDatabases) {
  TempFolder folder;
  const QByteArray garbage = QByteArray("this is not a database file").repeated(200);
  WriteBytes(folder.File(QString::fromLatin1(TDbSession::DatabaseFileName)), garbage);
  try {
    // The constructor itself has to throw, so no session on a damaged file ever exists.
    TDbSession s(folder.Path());
    ADD_FAILURE() << "opened a damaged file";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Kind(), TDbErrorKind::Corrupt);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("壊れています"))) << e.what();
  }
  // The refusal must leave the file byte for byte as it was, neither repaired nor replaced by an
  // empty database.
  EXPECT_EQ(ReadBytes(folder.File(QString::fromLatin1(TDbSession::DatabaseFileName))), garbage);

  DbFolder db;
  db.Fill();
  TDbSession other(db.Path());
  // Short, so that the refused write below fails after a fifth of a second instead of holding up
  // the test.
  other.SetBusyTimeout(200);
  {
    TDbTransaction hold(db.Session());
    db.Session().ExecSql(QStringLiteral("DELETE FROM \"Target.db\""));
    try {
      other.ExecSql(QStringLiteral("INSERT INTO \"Target.db\" VALUES (2021, 1, 1)"));
      ADD_FAILURE() << "wrote past a held lock";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Kind(), TDbErrorKind::Locked);
      EXPECT_TRUE(e.Message().contains(QStringLiteral("使用中"))) << e.what();
    }
  }
  // The holding transaction ended without a Commit, so its delete is undone. The one row is the
  // old one; the refused insert left nothing behind.
  EXPECT_EQ(QueryText(other, QStringLiteral("SELECT COUNT(*) FROM \"Target.db\"")), QStringLiteral("1"));
}

// A write that meets another connection's transaction waits for its end within the busy
// time-out and then goes through; with no time-out it is refused at once.
TEST(DbErrors, WriteWaitsForAnotherTransactionToEnd) {
  DbFolder db;
  db.Fill();
  TDbSession other(db.Path());
  std::atomic<bool> holding{false};
  std::atomic<bool> refused{false};
  // The holder opens its own session inside the thread. The two flags set the order: the main
  // thread tries to write only once the delete holds the lock, and the holder lets go only after
  // that try was refused.
  std::thread holder([&] {
    TDbSession s(db.Path());
    TDbTransaction hold(s);
    s.ExecSql(QStringLiteral("DELETE FROM \"Target.db\""));
    holding = true;
    // Held until the write without a time-out was refused, however slow the machine, and a
    // little longer, so that the next write meets the lock and has to wait.
    while (!refused) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    hold.Commit();
  });
  while (!holding) std::this_thread::yield();
  other.SetBusyTimeout(0);
  // An EXPECT and not an ASSERT: leaving the test here would keep the holder waiting for refused,
  // and destroying a thread that was not joined ends the whole program.
  EXPECT_THROW(other.ExecSql(QStringLiteral("INSERT INTO \"Target.db\" VALUES (2020, 1, 1)")), EDatabaseError);
  refused = true;
  // Far longer than the 150 ms for which the lock is still held, so this insert waits and then
  // succeeds.
  other.SetBusyTimeout(10000);
  EXPECT_NO_THROW(other.ExecSql(QStringLiteral("INSERT INTO \"Target.db\" VALUES (2021, 1, 1)")));
  holder.join();
  // The single row is the one for 2021. The old row went with the holder's delete, and the refused
  // one for 2020 was never written.
  EXPECT_EQ(QueryText(other, QStringLiteral("SELECT COUNT(*) FROM \"Target.db\"")), QStringLiteral("1"))
      << "the insert came after the other connection's delete";
}

TEST(DbSessionTest, CatalogueChecksNamesFromSettings) {
  DbFolder db;
  db.Fill();
  // Names of tables and fields cannot be bound as SQL parameters. They are looked up instead, and
  // what goes into a statement is the quoted spelling of the catalogue. A text that matches no
  // table or field throws, as the two cases below show.
  EXPECT_EQ(db.Session().TableIdent(QStringLiteral("slip_r.DB")), QStringLiteral("main.\"Slip_R\""));
  EXPECT_EQ(db.Session().FieldIdent(QStringLiteral("Slip_R"), QStringLiteral("techcount")),
            QStringLiteral("\"TechCount\""));
  EXPECT_THROW(db.Session().FieldIdent(QStringLiteral("Slip_R"), QStringLiteral("x\" OR 1=1 --")),
               EDatabaseError);
  EXPECT_THROW(db.Session().TableIdent(QStringLiteral("Slip_R; DROP TABLE x")), EDatabaseError);
  EXPECT_TRUE(db.Session().TableNames().contains(QStringLiteral("Customer")));
  // The work table can be found by its name on its own connection, yet it is left out of the list
  // of the folder's tables.
  EXPECT_FALSE(db.Session().TableNames().contains(QStringLiteral("~Work")));
}

}  // namespace
}  // namespace vesmar::test

namespace vesmar::test {
namespace {

TEST(DbSessionTest, StatementsReadAnotherDataFoldersTables) {
  DbFolder home, info;
  info.Fill();
  home.Session().ExecSql(QStringLiteral("CREATE TABLE \"Slip.db\" (ShopID SMALLINT, CustomerID INTEGER)"));
  home.Session().ExecSql(QStringLiteral("INSERT INTO \"Slip.db\" VALUES (1, 11)"));
  // The statement mixes dialects on purpose of the check: "+" joins texts, " " in double quotes is
  // a text, "KanaFamilyName" in the same quotes is a field, and a quoted path names a table of the
  // other folder.
  const QString sql =
      QStringLiteral(
          "SELECT C.FamilyName+\" \"+\"KanaFamilyName\" FROM \"Slip.db\" S, \"%1/Customer.db\" C "
          "WHERE S.ShopID=C.ShopID AND S.CustomerID=C.CustomerID")
          .arg(info.Path());
  EXPECT_EQ(QueryText(home.Session(), sql), QStringLiteral("佐藤 サトウ"));
  TempFolder empty;
  try {
    // The message has to name the folder that was searched, since the table's name alone would not
    // tell which of two folders lacks it.
    QueryText(home.Session(), QStringLiteral("SELECT * FROM \"%1/Customer.db\"").arg(empty.Path()));
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(empty.Path())) << e.what();
  }
}

TEST(DbSessionTest, OneConnectionPerThread) {
  DbFolder db;
  TDbSession* mine = TDbSession::ForFolder(db.Path()).get();
  // A slash at the end of the path must not lead to a second connection for the same folder and
  // thread.
  EXPECT_EQ(TDbSession::ForFolder(db.Path() + QStringLiteral("/")).get(), mine);
  TDbSession* theirs = nullptr;
  std::thread worker([&] {
    // Only the address is kept for the comparison. The worker releases its sessions before it
    // ends, so the pointer must not be followed afterwards.
    theirs = TDbSession::ForFolder(db.Path()).get();
    TDbSession::ReleaseThreadSessions();
  });
  worker.join();
  EXPECT_NE(theirs, mine);
}

TEST(DbSessionTest, TextOrderAndEqualityFollowCp932) {
  DbFolder db;
  db.Session().ExecSql(QStringLiteral("CREATE TABLE \"Names.db\" (Name CHAR(20), PRIMARY KEY (Name))"));
  // CP932 byte order: ASCII, then double-byte characters with lead bytes 0x81-0x9F
  // (hiragana 0x82.., katakana 0x83.., most kanji), then half-width kana 0xA1-0xDF.
  const QStringList names{QStringLiteral("漢字"), QStringLiteral("ｶﾅ"),  QStringLiteral("かな"),
                          QStringLiteral("カナ"), QStringLiteral("abc"), QStringLiteral("ABC"),
                          QStringLiteral("〜"),   QStringLiteral("～")};
  for (const QString& n : names)
    db.Session().ExecSql(QStringLiteral("INSERT INTO \"Names.db\" VALUES (?)"), {n});
  // The last two names are look-alikes, U+301C and U+FF5E. Eight rows show that the primary key
  // takes them as different texts. The next query leaves them out, so their order between each
  // other is not fixed here.
  EXPECT_EQ(QueryText(db.Session(), QStringLiteral("SELECT Name FROM \"Names.db\" ORDER BY Name"))
                .split(u';')
                .size(),
            8);
  EXPECT_EQ(QueryText(db.Session(),
                      QStringLiteral("SELECT Name FROM \"Names.db\" WHERE Name NOT LIKE '%〜%' AND Name NOT "
                                     "LIKE '%～%' ORDER BY Name")),
            QStringLiteral("ABC;abc;かな;カナ;漢字;ｶﾅ"));
  TTable t(QStringLiteral("Names"));
  t.SetDatabaseName(db.Path());
  t.Open();
  // The table is walked in the order of its key, so its first and last rows must agree with what
  // ORDER BY gave.
  EXPECT_EQ(t.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("ABC"));
  t.Last();
  EXPECT_EQ(t.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("ｶﾅ"));
}

TEST(DbSessionTest, AutoIncrementFieldsNumberNewRows) {
  DbFolder db;
  TTable t(QStringLiteral("Log_Send.db"));
  t.SetDatabaseName(db.Path());
  // The field type "+" becomes an auto-increment field and "M" takes the text. The fields and the
  // primary key have to be defined before CreateTable, which builds the table from them.
  t.FieldDefs().AddParadox(QStringLiteral("ID"), QStringLiteral("+"));
  t.FieldDefs().AddParadox(QStringLiteral("Detail"), QStringLiteral("M"));
  t.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary);
  t.CreateTable();
  t.Open();
  for (int i = 0; i < 3; ++i) {
    t.Append();
    t.FieldByName(QStringLiteral("Detail")).SetAsString(QStringLiteral("行%1").arg(i));
    t.Post();
  }
  // ID is never set in the loop. After the last Post the table still stands on the new row and
  // must already show the number given to it: 1, 2, then 3.
  EXPECT_EQ(t.FieldByName(QStringLiteral("ID")).AsInteger(), 3);
  EXPECT_EQ(t.FieldByName(QStringLiteral("ID")).DataType(), TFieldType::ftAutoInc);
  t.Last();
  // The loop counts from 0 while the numbers start at 1, so the row with ID 3 holds "行2".
  EXPECT_EQ(t.FieldByName(QStringLiteral("Detail")).AsString(), QStringLiteral("行2"));
}

}  // namespace
}  // namespace vesmar::test
