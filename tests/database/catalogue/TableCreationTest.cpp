// Creating the missing tables of a data folder: a real SQLite database in a temporary
// folder, read back with the sqlite3 program.

#include "database/DModuleNew.h"
#include "platform/rtl/TextLiterals.h"

#include "CatalogueExpectations.h"
#include "support/TestSupport.h"

#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using vesmar::test::RunProgram;
using vesmar::test::TempFolder;


// Runs statements with the sqlite3 program on the folder's database; rows as lines of
// "|"-separated values.
QStringList Sqlite(const QString& folder, const QString& sql) {
  // The timeout is in milliseconds: the program waits up to 20 seconds for a lock held by the
  // test's own session before it gives up.
  const auto result =
      RunProgram(QStringLiteral("sqlite3"),
                 {QStringLiteral("-batch"), QStringLiteral("-cmd"), QStringLiteral(".timeout 20000"), QStringLiteral("-noheader"), QStringLiteral("-separator"),
                  QStringLiteral("|"), folder + u'/' + QLatin1String(TDbSession::DatabaseFileName), sql});
  // A fatal assertion cannot be used in a function that returns a value, so a failed run is
  // recorded here and the caller goes on with whatever was printed.
  EXPECT_EQ(result.ExitCode, 0) << result.Err.constData();
  // Skipping empty parts drops the piece after the last newline. A row made of one empty value
  // would disappear too, so the queries here select values that print something.
  return QString::fromUtf8(result.Out).split(u'\n', Qt::SkipEmptyParts);
}

// The field lists of every table of the database as the expectation list writes them:
// "ShopID S, Memo A200"; the primary index from the key columns in key order.
struct TStoredTable {
  // One "Name Letters" entry for each column, in column order.
  QStringList Fields;
  // Position in the primary key to column name. The map sorts by position, so its values come out
  // in key order even when the columns stand in another order in the table.
  QMap<int, QString> Key;
};

// Turns a declared SQL type back into the catalogue's type letters by way of the field type and
// the size parsed from the declaration, so stored columns can be compared with the expected text.
QString Letters(const QString& declared) {
  int size = 0;
  const TFieldType type = FieldTypeFromDeclared(declared, &size);
  QString letters = FieldTypeToParadox(type, size);
  return letters;
}

// Reads the schema with the separate sqlite3 program instead of the session under test. Tables are
// keyed by lower-case name, and the query's order by cid keeps the fields in their stored order.
QHash<QString, TStoredTable> StoredTables(const QString& folder) {
  QHash<QString, TStoredTable> tables;
  for (const QString& line :
       Sqlite(folder, QStringLiteral("SELECT m.name, p.name, p.type, p.pk FROM sqlite_master m "
                                     "JOIN pragma_table_info(m.name) p WHERE m.type = 'table' "
                                     "ORDER BY m.name, p.cid;"))) {
    const QStringList cols = line.split(u'|');
    TStoredTable& table = tables[cols[0].toLower()];
    table.Fields << cols[1] + u' ' + Letters(cols[2]);
    // pk is 0 for a column outside the primary key and otherwise its place in the key, counted
    // from 1. Columns A and B with pk 2 and 1 give the key "B;A".
    if (cols[3].toInt() > 0) table.Key.insert(cols[3].toInt(), cols[1]);
  }
  return tables;
}

// A text snapshot of the whole schema. Two equal snapshots mean that no table or index was added,
// dropped or redefined between them; rows are not covered.
QString Schema(const QString& folder) {
  return Sqlite(folder, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name;"))
      .join(u'\n');
}

// Gives each test its own temporary folder and log. The module under test writes to the folder,
// Lines collects its messages, and Session opens the same folder for preparing and inspecting
// data.
class TableCreationTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the sessions are released while the folder still
  // exists and do not outlive it.
  void TearDown() override { TDbSession::ReleaseThreadSessions(); }

  // One start's worth of creation: the base tables, the thirteen groups and the two
  // campaign tables; gives whether anything was created.
  bool RunStart(TDModuleNew::TSettings settings = {1, 3}) {
    // The second setting is the shop number: with the default of 3 the sales and count ranges are
    // stored for shop 3. The first is the company, which selects the captions of Regular_Tech.
    TDModuleNew module(
        Folder.Path(), [this](const QString& text) { Lines << text; }, settings);
    // The base tables come first because group 8 fills Staff_Shop from the base staff table. The
    // results are joined with |= so that a true from one step does not keep the next from running,
    // as || would.
    bool changed = module.CreateBaseTables();
    changed |= module.CreateAllTableGroups();
    changed |= module.CreateCampaignTable(QStringLiteral("DM_List.db"));
    changed |= module.CreateCampaignTable(QStringLiteral("DM_Mail.db"));
    return changed;
  }
  std::shared_ptr<TDbSession> Session() { return TDbSession::ForFolder(Folder.Path()); }
  // Removes a table behind the module's back, to play a folder in which it went missing.
  void Drop(const QString& table) {
    Session()->ExecNative(QStringLiteral("DROP TABLE ") + Session()->TableIdent(table));
  }

  TempFolder Folder;
  // The module's log lines in the order they were reported; tests clear it to look at one start
  // alone.
  QStringList Lines;
};

// Compares the database with the expectation list in both directions: each listed table has its
// exact fields and key, and no stored table is outside the list.
TEST_F(TableCreationTest, EmptyFolderGetsEveryTableInItsExactShape) {
  EXPECT_TRUE(RunStart());
  const auto stored = StoredTables(Folder.Path());
  QSet<QString> expected;
  for (const TExpectedTable& row : ExpectedTables()) {
    SCOPED_TRACE(row.Name);
    const QString key = TDbSession::StripTableName(U(row.Name)).toLower();
    expected.insert(key);
    ASSERT_TRUE(stored.contains(key));
    const TStoredTable& table = stored[key];
    // memo and graphic sizes live in the record only; the schema keeps the type
    QStringList want;
    // Cuts an M or G field after its type letter: for "Memo M200" the last space is at 4, left(6)
    // gives "Memo M". Other fields, such as "Memo A200", keep their size.
    for (const QString& field : U(row.Fields).split(QStringLiteral(", "))) {
      QString f = field;
      if (f.contains(QLatin1String(" M")) || f.contains(QLatin1String(" G")))
        f = f.left(f.lastIndexOf(u' ') + 2);
      want << f;
    }
    EXPECT_EQ(table.Fields.join(QStringLiteral(", ")), want.join(QStringLiteral(", ")));
    // The key columns joined in key order must equal the expected primary index, so the right
    // columns in the wrong order fail as well.
    EXPECT_EQ(table.Key.values().join(u';'), U(row.Primary));
  }
  // nothing else: the tables no start-up creates are absent
  for (const QString& name : stored.keys()) EXPECT_TRUE(expected.contains(name)) << name.toStdString();
  for (const char* absent : {"Slip_Prepaid", "Target_Shop", "Target_Staff", "Cust_DM"})
    EXPECT_FALSE(stored.contains(U(absent).toLower())) << absent;
  // the file names as created keep their spelling
  EXPECT_TRUE(stored.contains(QStringLiteral("maker")));
  // This table is catalogued without ".db", so its name has to work in the session as it stands.
  EXPECT_TRUE(Session()->TableExists(QStringLiteral("Con_Mail_Pub")));
}

// Reads the stored indexes as "table|field;field" lines in lower case and looks for a selection of
// them. The order of the fields matters: "Date;ShopID" and "ShopID;Date" are different indexes.
TEST_F(TableCreationTest, SecondaryIndexesAreCreated) {
  RunStart();
  QSet<QString> indexes;
  // Indexes that SQLite makes by itself for a primary key have no SQL text, so the NULL test
  // leaves them out. The inner query sorts by seqno so that group_concat joins the fields in index
  // order.
  const QString sql = QStringLiteral(
      "SELECT tbl, group_concat(field, ';') FROM (SELECT m.tbl_name AS tbl, m.name AS idx, i.name AS field "
      "FROM sqlite_master m JOIN pragma_index_info(m.name) i WHERE m.type = 'index' AND m.sql IS NOT NULL "
      "ORDER BY m.name, i.seqno) GROUP BY idx;");
  for (const QString& line : Sqlite(Folder.Path(), sql)) indexes.insert(line.toLower());
  struct TCase {
    const char* Table;
    const char* Fields;
  };
  const TCase cases[] = {
      {"Customer", "CustomerKey"},
      {"Customer", "Tel1ID"},
      {"Customer", "ShopID;CustomerID"},
      {"Slip", "CustomerKey"},
      {"Slip_R", "CustomerKey"},
      {"Slip_R", "Date;ShopID"},
      {"Slip_R", "CustomerShopID;CustomerID"},
      {"Slip_V", "StaffID;Date"},
      {"Slip_T", "Date;ShopID"},
      {"Slip_Ap", "ShopID;SlipID"},
      {"Slip_Ms", "Date;ShopID"},
      {"Reserved", "ShopID;Date"},
      {"Cust_Pt", "StaffID;NippouID"},
      {"Stock", "ShopID;ItemID;Date"},
  };
  for (const TCase& c : cases)
    EXPECT_TRUE(indexes.contains((U(c.Table) + u'|' + U(c.Fields)).toLower())) << c.Table << " " << c.Fields;
  // the in-shop copies hold only today's slips and get none
  for (const QString& entry : indexes) EXPECT_FALSE(entry.startsWith(u'_')) << entry.toStdString();
}

TEST_F(TableCreationTest, FirstRowsOfTheCreatedTables) {
  // two staff members already in the base staff table become their shop assignments
  {
    // Staff_Shop is filled from the staff table when it is created, so the staff rows must be in
    // place before the full start. A module with no log and default settings makes just the base
    // tables for them.
    TDModuleNew base(Folder.Path(), {}, {});
    base.CreateBaseTables();
    Session()->ExecSql(U("INSERT INTO \"Staff.db\" (StaffID, ShopID, FamilyName) VALUES (5, 2, '山田')"));
    Session()->ExecSql(U("INSERT INTO \"Staff.db\" (StaffID, ShopID, FamilyName) VALUES (7, 3, '佐藤')"));
  }
  // The base tables exist by now, so this start leaves the two staff rows alone and creates the
  // rest.
  RunStart({1, 3});
  struct TCase {
    const char* Table;
    const char* Columns;
    QStringList Rows;
  };
  // Rows are written as sqlite3 prints them, with "|" between values. Two bars in a row stand for
  // a column that is NULL or empty, as Category is in "1||友人|0".
  const TCase cases[] = {
      {"CostKind",
       "CostKindID, Category, Caption, Status",
       {"1||朝釣銭|0", "2||仕入れ|0", "3||水道光熱費|0", "4||消耗品|0", "5||通信費|0", "6||事務費|0",
        "7||接待費|0", "8||交通費|0", "9||車両費|0", "10||修繕費|0", "11||雑費|0", "12||その他|0"}},
      {"D_Items",
       "ItemID, Category, Caption, Status, DataType",
       {"1||リーフ配布枚数|0|0", "2||リーフ新規回収数|0|0", "3||リーフ総回収数|0|0"}},
      {"Generation",
       "GenerationID, Category, Caption, Status, StartAge, EndAge",
       {"1||10歳以下|0|0|9", "2||10代|0|10|19", "3||20代|0|20|29", "4||30代|0|30|39", "5||40代|0|40|49",
        "6||50代|0|50|59", "7||60代以上|0|60|999"}},
      {"Relation",
       "RelationID, Category, Caption, Status",
       {"1||友人|0", "2||親|0", "3||兄弟|0", "4||配偶者|0", "5||親戚|0"}},
      {"Cate_Est",
       "CategoryID, Caption, Status",
       {"1|規律|0", "2|積極性|0", "3|協調性|0", "4|責任感|0", "5|意欲|0", "6|姿勢|0", "7|元気|0", "8|親切|0",
        "9|会話|0", "10|記憶|0"}},
      {"TD_Cate",
       "CategoryID, Caption, UseLiquid, UseWait, UseRod, UseMemo, UseCutStyle, DefCategoryOfLiquid",
       {"1|カット|0|0|0|1|1|0", "2|カラー|1|1|0|1|0|0", "3|パーマ|1|1|1|1|0|0"}},
      {"HeadPlace",
       "ShopID, HeadPlaceID, Caption, Status",
       {"0|1|F|0", "0|2|T|0", "0|3|S|0", "0|4|B|0", "0|5|N|0", "0|6|他|0", "0|7|全体|0"}},
      {"Staff_Shop", "StaffID, ShopID", {"5|2", "7|3"}},
      {"Customer_Rank",
       "CustomerRankID, Category, SortIndex, Status, Caption",
       {"1|0|-1|0|S", "2|0|-1|0|A", "3|0|-1|0|B", "4|0|-1|0|C", "5|0|-1|0|D"}},
      {"Generation_ABC",
       "GenerationID, SortIndex, Category, Caption, Status",
       {"1|-1|0|A|0", "2|-1|0|B|0", "3|-1|0|C|0", "4|-1|0|D|0", "5|-1|0|E|0", "6|-1|0|F|0", "7|-1|0|G|0",
        "8|-1|0|H|0", "9|-1|0|I|0"}},
      {"Regular_Tech",
       "TechID, SortIndex, Category, Caption, Status",
       {"1|-1|0|カット|0", "2|-1|0|パーマ|0", "3|-1|0|カラー|0", "4|-1|0|ストレート|0",
        "5|-1|0|トリートメント|0", "6|-1|0|その他|0"}},
      {"SalesRange",
       "SalesRangeID, Caption, Category, SortIndex, Status, MinSales, MaxSales",
       {"1|～2000円||0|0|0|2000", "2|～3000円||1|0|2000|3000", "3|～4000円||2|0|3000|4000",
        "4|～5000円||3|0|4000|5000", "5|～6000円||4|0|5000|6000", "6|～7000円||5|0|6000|7000",
        "7|～8000円||6|0|7000|8000", "8|～9000円||7|0|8000|9000", "9|～10000円||8|0|9000|10000",
        "10|～11000円||9|0|10000|11000", "11|～12000円||10|0|11000|12000", "12|～13000円||11|0|12000|13000",
        "13|～14000円||12|0|13000|14000", "14|～15000円||13|0|14000|15000",
        "15|15000円～||14|0|15000|9999999999"}},
      {"Cate_Sales",
       "ShopID, CategoryID, Caption, Status, MinValue, MaxValue",
       {"3|1|1|0|100000|99999999", "3|2|2|0|90000|99999", "3|3|3|0|80000|89999", "3|4|4|0|70000|79999",
        "3|5|5|0|60000|69999", "3|6|6|0|50000|59999", "3|7|7|0|40000|49999", "3|8|8|0|30000|39999",
        "3|9|9|0|20000|29999", "3|10|10|0|0|19999"}},
      {"Cate_Count",
       "ShopID, CategoryID, Caption, Status, MinValue, MaxValue",
       {"3|1|S|0|10|9999", "3|2|A|0|8|9", "3|3|B|0|6|7", "3|4|C|0|4|5", "3|5|D|0|2|3", "3|6|E|0|0|1"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Table);
    const QString sql = QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid;").arg(U(c.Columns), U(c.Table));
    // Compares all rows as one text in rowid order, so a missing, extra or misplaced row fails.
    // The conversion to std::string makes the Japanese text readable in the failure output.
    EXPECT_EQ(Sqlite(Folder.Path(), sql).join(u'\n').toStdString(), c.Rows.join(u'\n').toStdString());
    // The log line is matched by its start and by a phrase inside it. The start carries the
    // table's name, so a message about another table does not count.
    EXPECT_TRUE(std::any_of(Lines.begin(), Lines.end(), [&](const QString& line) {
      return line.startsWith(u'○' + U(c.Table) + QStringLiteral(".db")) &&
             line.contains(QStringLiteral("データを追加しました"));
    })) << "the first rows are logged";
  }
  // every other created table is empty
  for (const char* table : {"Cost", "Reserved", "Customer_Relation", "Maker", "Staff_PW", "Mail_Box"})
    EXPECT_EQ(Sqlite(Folder.Path(), QStringLiteral("SELECT count(*) FROM \"%1\";").arg(U(table))),
              QStringList{QStringLiteral("0")})
        << table;
}

TEST_F(TableCreationTest, CompanyAndShopDecideSomeFirstRows) {
  // Company 76 gets its own captions for the regular treatments, where the default start writes
  // カット, パーマ and so on. Shop 12 replaces the default 3 in the range tables.
  RunStart({76, 12});
  EXPECT_EQ(
      Sqlite(Folder.Path(), QStringLiteral("SELECT Caption FROM Regular_Tech ORDER BY TechID;")).join(u','),
      U("P:ﾊﾟｰﾏ,H:ﾍｱｶﾗｰ,ｽﾄP:ｽﾄﾚｰﾄﾊﾟｰﾏ,T:ﾄﾘｰﾄﾒﾝﾄ,E:ｴｽﾃ,ｸｰﾌﾟ:ｸｰﾌﾟ･3･D"));
  // the sales and count ranges belong to the shop of the PC that made them
  EXPECT_EQ(Sqlite(Folder.Path(), QStringLiteral("SELECT DISTINCT ShopID FROM Cate_Sales UNION ALL "
                                                 "SELECT DISTINCT ShopID FROM Cate_Count;")),
            (QStringList{QStringLiteral("12"), QStringLiteral("12")}));
}

TEST_F(TableCreationTest, LogLinesOfTheFirstStart) {
  RunStart();
  // Gives -1 when the line was never logged.
  const auto at = [&](const QString& line) { return Lines.indexOf(line); };
  // group 1 checks Reserved.db twice: created, then up to date
  const int added = at(U("○Reserved.dbを追加します"));
  // Without this stop a missing line would give -1, and the next check would compare the first
  // line of the log instead.
  ASSERT_GE(added, 0);
  EXPECT_EQ(Lines.value(added + 1), U("○Reserved.dbを追加しました"));
  EXPECT_EQ(Lines.value(added + 2), U("◎Reserved.dbは最新です"));
  // first rows are logged right after their table
  const int cost = at(U("○CostKind.dbを追加しました"));
  EXPECT_EQ(Lines.value(cost + 1), U("○CostKind.dbにデータを追加しました"));
  // names as the catalogue spells them
  EXPECT_GE(at(U("○Maker.DBを追加しました")), 0);
  EXPECT_GE(at(U("○Con_Mail_Pubを追加しました")), 0);
  // the campaign tables with their own texts
  const int dm = at(U("○DM_List.dbを確認しています"));
  ASSERT_GE(dm, 0);
  // Taking three lines from the first one checks that they follow each other directly, with no
  // other message between.
  EXPECT_EQ(Lines.mid(dm, 3), (QStringList{U("○DM_List.dbを確認しています"), U("○DM_List.dbを作成しています"),
                                           U("○DM_List.dbを変更しました")}));
}

// Runs the start again on a complete folder and checks four things: the return values, the log,
// the schema and the number of first rows.
TEST_F(TableCreationTest, SecondStartReportsNothingNewAndChangesNothing) {
  ASSERT_TRUE(RunStart());
  const QString before = Schema(Folder.Path());
  // After the first start these are 12 and 15. Writing the first rows again would raise them,
  // which the schema snapshot would not show.
  const QStringList rowsBefore =
      Sqlite(Folder.Path(), QStringLiteral("SELECT count(*) FROM CostKind UNION ALL "
                                           "SELECT count(*) FROM SalesRange;"));
  // Drops the first start's lines, which report creations and would fail the check on line endings
  // below.
  Lines.clear();
  TDModuleNew module(Folder.Path(), [this](const QString& text) { Lines << text; }, {1, 3});
  EXPECT_FALSE(module.CreateBaseTables());
  // Calls the groups one by one through member pointers, so each result is checked by itself
  // instead of the single combined one of CreateAllTableGroups.
  for (auto group :
       {&TDModuleNew::CreateTableGroup1, &TDModuleNew::CreateTableGroup2, &TDModuleNew::CreateTableGroup3,
        &TDModuleNew::CreateTableGroup4, &TDModuleNew::CreateTableGroup5, &TDModuleNew::CreateTableGroup6,
        &TDModuleNew::CreateTableGroup7, &TDModuleNew::CreateTableGroup8, &TDModuleNew::CreateTableGroup9,
        &TDModuleNew::CreateTableGroup10, &TDModuleNew::CreateTableGroup11, &TDModuleNew::CreateTableGroup12,
        &TDModuleNew::CreateTableGroup13})
    EXPECT_FALSE((module.*group)());
  EXPECT_FALSE(module.CreateCampaignTable(QStringLiteral("DM_List.db")));
  // With an empty log the loop below would pass without checking a line.
  ASSERT_FALSE(Lines.isEmpty());
  for (const QString& line : Lines)
    EXPECT_TRUE(line.endsWith(U("は最新です")) || line.endsWith(U("を確認しています"))) << line.toStdString();
  EXPECT_TRUE(Lines.contains(U("◎Staff_PW.dbは最新です")));
  EXPECT_EQ(Schema(Folder.Path()), before);
  EXPECT_EQ(Sqlite(Folder.Path(), QStringLiteral("SELECT count(*) FROM CostKind UNION ALL "
                                                 "SELECT count(*) FROM SalesRange;")),
            rowsBefore);
}

// Drops one table at a time from a complete folder and runs group 1, which must recreate that
// table alone. It then checks a base table and a table that is present but empty.
TEST_F(TableCreationTest, OnlyTheMissingTableIsCreated) {
  ASSERT_TRUE(RunStart());
  struct TCase {
    const char* Table;
    bool GroupOneReports;  // whether group 1 counts this table's creation as its change
    const char* Count;     // its rows afterwards
  };
  // Group 1 creates Cost.db but does not count it in its result, so false is expected although the
  // table comes back. Relation.db returns with its 5 first rows, the other two empty.
  const TCase cases[] = {{"Relation.db", true, "5"}, {"Cost.db", false, "0"}, {"Photo_S.db", true, "0"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Table);
    Drop(U(c.Table));
    Lines.clear();
    TDModuleNew module(Folder.Path(), [this](const QString& text) { Lines << text; }, {1, 3});
    EXPECT_EQ(module.CreateTableGroup1(), c.GroupOneReports);
    const QStringList created = Lines.filter(U("を追加しました"));
    // Taking the first entry of an empty list is not allowed, so the test stops here if nothing
    // was logged.
    ASSERT_FALSE(created.isEmpty());
    EXPECT_EQ(created.first(), u'○' + U(c.Table) + U("を追加しました"));
    // Relation.db matches the filter twice, once for the table and once for its first rows,
    // because both messages end in the filtered words. The other two tables have no first rows and
    // log one line.
    EXPECT_EQ(created.size(), U(c.Table) == U("Relation.db") ? 2 : 1) << created.join(u' ').toStdString();
    EXPECT_EQ(
        Sqlite(Folder.Path(),
               QStringLiteral("SELECT count(*) FROM \"%1\";").arg(TDbSession::StripTableName(U(c.Table)))),
        QStringList{U(c.Count)});
  }
  // a base table that went missing comes back in its current shape
  Drop(QStringLiteral("Slip_R.db"));
  TDModuleNew module(Folder.Path(), {}, {});
  EXPECT_TRUE(module.CreateBaseTables());
  // 90 is the current field count of Slip_R.db, so no upgrade step is needed after it is
  // recreated.
  EXPECT_EQ(Session()->Columns(QStringLiteral("Slip_R")).size(), 90u);
  // a table that exists but is empty stays empty: first rows go only into a new table
  Session()->ExecSql(QStringLiteral("DELETE FROM \"CostKind.db\""));
  // The emptied CostKind.db still exists, so the group finds nothing to create and reports no
  // change.
  EXPECT_FALSE(module.CreateTableGroup1());
  EXPECT_EQ(Sqlite(Folder.Path(), QStringLiteral("SELECT count(*) FROM CostKind;")),
            QStringList{QStringLiteral("0")});
}

TEST_F(TableCreationTest, FailedCreationIsLoggedAndTheOthersAreStillCreated) {
  // an index named like the table stops the engine from creating it
  {
    TDModuleNew base(Folder.Path(), {}, {});
    base.CreateBaseTables();
    // SQLite keeps tables and indexes in one namespace, so an index called "Cost" on some other
    // table makes creating the table Cost fail with a real engine error.
    Session()->ExecNative(QStringLiteral("CREATE TABLE Blocker (x INTEGER)"));
    Session()->ExecNative(QStringLiteral("CREATE INDEX \"Cost\" ON Blocker (x)"));
    Session()->SchemaChanged();
  }
  // Still true: the failure of one table is logged instead of thrown, and the other creations
  // count as changes.
  EXPECT_TRUE(RunStart());
  // This line is written before the attempt, so it is present even when the creation fails. The
  // line after it tells the outcome, with ● in place of ○ for an error.
  const int at = Lines.indexOf(U("○Cost.dbを追加します"));
  ASSERT_GE(at, 0);
  EXPECT_TRUE(Lines.value(at + 1).startsWith(U("●"))) << Lines.value(at + 1).toStdString();
  EXPECT_TRUE(Lines.value(at + 1).contains(QStringLiteral("Cost")))
      << "the mark is followed by the error's message";
  EXPECT_FALSE(Lines.contains(U("○Cost.dbを追加しました")));
  EXPECT_FALSE(Session()->TableExists(QStringLiteral("Cost.db")));
  // the group went on with its next tables, and so did the sequence
  EXPECT_TRUE(Session()->TableExists(QStringLiteral("CostKind.db")));
  // Relation.db belongs to the same group as Cost.db, while Staff_PW.db shows that the later part
  // of the start was reached too.
  EXPECT_TRUE(Session()->TableExists(QStringLiteral("Relation.db")));
  EXPECT_TRUE(Session()->TableExists(QStringLiteral("Staff_PW.db")));
  // once the obstacle is gone the next start creates it
  Session()->ExecNative(QStringLiteral("DROP INDEX \"Cost\""));
  Session()->SchemaChanged();
  Lines.clear();
  RunStart();
  EXPECT_TRUE(Lines.contains(U("○Cost.dbを追加しました")));
  EXPECT_TRUE(Session()->TableExists(QStringLiteral("Cost.db")));
}

// A lock held by a second connection must end as a logged failure with a false result, and must
// not prevent a later attempt from succeeding.
TEST_F(TableCreationTest, DatabaseHeldByAnotherPcIsAFailedCreation) {
  TDModuleNew module(Folder.Path(), [this](const QString& text) { Lines << text; }, {1, 3});
  // Shortens the wait for a lock to 200 milliseconds, so the refused creation fails quickly
  // instead of holding up the test.
  Session()->SetBusyTimeout(200);
  {
    // Constructed directly instead of through ForFolder, which gives a separate connection that
    // can stand for another PC.
    TDbSession otherPc(Folder.Path());
    // Takes the write lock at once, without writing anything, so the other connection cannot
    // create a table until the rollback.
    otherPc.ExecNative(QStringLiteral("BEGIN IMMEDIATE"));
    EXPECT_FALSE(module.CreateTableIfMissing(QStringLiteral("Cost.db")));
    otherPc.ExecNative(QStringLiteral("ROLLBACK"));
  }
  // One line announces the attempt and one reports the error; a third would mean that a repeat or
  // a success was logged as well.
  ASSERT_EQ(Lines.size(), 2);
  EXPECT_EQ(Lines[0], U("○Cost.dbを追加します"));
  EXPECT_TRUE(Lines[1].startsWith(U("●")));
  EXPECT_TRUE(module.CreateTableIfMissing(QStringLiteral("Cost.db"))) << "the next try creates it";
}

// A failure while filling a new table is handled differently from a failure to create one: it is
// thrown to the caller and the new table is removed. Left behind empty, the table would count as
// present and never get its first rows.
TEST_F(TableCreationTest, FirstRowsThatCannotBeWrittenTakeTheirTableBack) {
  // without the base staff table the staff assignments cannot be filled
  TDModuleNew module(Folder.Path(), [this](const QString& text) { Lines << text; }, {1, 3});
  EXPECT_THROW(module.CreateTableGroup8(), EDatabaseError);
  EXPECT_FALSE(Session()->TableExists(QStringLiteral("Staff_Shop.db")))
      << "the table goes with its rows, so the next start fills it";
  // Schedule_Staff.db was finished earlier in the same group, so taking back Staff_Shop.db must
  // not undo it.
  EXPECT_TRUE(Session()->TableExists(QStringLiteral("Schedule_Staff.db"))) << "tables before it stay";
  module.CreateBaseTables();
  Session()->ExecSql(QStringLiteral("INSERT INTO \"Staff.db\" (StaffID, ShopID) VALUES (4, 1)"));
  // The same module object is used again, so the exception must not have left it or its session in
  // a state that blocks the second try.
  EXPECT_TRUE(module.CreateTableGroup8());
  EXPECT_EQ(Sqlite(Folder.Path(), QStringLiteral("SELECT StaffID, ShopID FROM Staff_Shop;")),
            QStringList{QStringLiteral("4|1")});
}

// Follows the callback that converts customer relations: it runs when its table is created, not
// when the table is already there, and an exception from it undoes the creation.
TEST_F(TableCreationTest, RelationConversionRunsWithTheNewTable) {
  TDModuleNew module(Folder.Path(), {}, {});
  // Group 8 also fills Staff_Shop from the base staff table and would throw without it, so the
  // base tables are needed here too.
  module.CreateBaseTables();
  int calls = 0;
  module.OnCustomerRelationCreated = [&] {
    ++calls;
    // The callback must already find the new table, since a conversion has to write its rows into
    // it.
    EXPECT_TRUE(Session()->TableExists(QStringLiteral("Customer_Relation.db")));
  };
  module.CreateTableGroup8();
  // The table exists by now, so this call must leave the counter at 1.
  module.CreateTableGroup8();
  EXPECT_EQ(calls, 1) << "only in the call that created the table";
  // a failing conversion takes the table back with it
  Drop(QStringLiteral("Customer_Relation.db"));
  // The other tables of the group are still there, so the exception can come from this callback
  // alone.
  module.OnCustomerRelationCreated = [] { throw EDatabaseError(QStringLiteral("conversion failed")); };
  EXPECT_THROW(module.CreateTableGroup8(), EDatabaseError);
  // With the table gone, the next start creates it again and runs the conversion once more.
  EXPECT_FALSE(Session()->TableExists(QStringLiteral("Customer_Relation.db")));
}

}  // namespace
