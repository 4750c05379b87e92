// Table datasets, the in-memory dataset and batch moves on a real data folder.
#include "DbFixture.h"

#include "platform/db/BatchMove.h"
#include "platform/db/MemDataSet.h"
#include "platform/rtl/Cp932.h"

#include <sqlite3.h>

#include <cstring>

namespace vesmar::test {
namespace {

void MakeStaff(const QString& folder, int rows) {
  TTable t(QStringLiteral("Staff.db"));
  t.SetDatabaseName(folder);
  t.FieldDefs().AddParadox(QStringLiteral("ShopID"), QStringLiteral("S"));
  t.FieldDefs().AddParadox(QStringLiteral("StaffID"), QStringLiteral("I"));
  t.FieldDefs().AddParadox(QStringLiteral("Name"), QStringLiteral("A8"));
  t.FieldDefs().AddParadox(QStringLiteral("Salary"), QStringLiteral("$"));
  t.FieldDefs().AddParadox(QStringLiteral("Joined"), QStringLiteral("D"));
  t.FieldDefs().AddParadox(QStringLiteral("Active"), QStringLiteral("L"));
  t.FieldDefs().AddParadox(QStringLiteral("Memo"), QStringLiteral("M"));
  t.FieldDefs().AddParadox(QStringLiteral("Photo"), QStringLiteral("G"));
  t.FieldDefs().AddParadox(QStringLiteral("Rate"), QStringLiteral("N"));
  t.IndexDefs().Add(QString(), QStringLiteral("ShopID;StaffID"), ixPrimary);
  t.IndexDefs().Add(QStringLiteral("ByName"), QStringLiteral("Name"), ixCaseInsensitive);
  t.CreateTable();
  TDbTransaction tx(t.Session());
  t.Open();
  // Added in reverse so that key order differs from the order of adding.
  for (int i = rows; i >= 1; --i) {
    t.Append();
    t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(1 + i % 3);
    t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(i);
    t.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("S%1").arg(i, 3, 10, QLatin1Char('0')));
    t.FieldByName(QStringLiteral("Salary")).SetAsCurrency(Currency(1000 + i));
    t.FieldByName(QStringLiteral("Joined")).SetAsDateTime(EncodeDate(2020, 1, 1) + i);
    t.FieldByName(QStringLiteral("Active")).SetAsBoolean(i % 2 == 0);
    t.Post();
  }
  tx.Commit();
}

TEST(TableDataSet, WalksInKeyOrderBothWaysAcrossChunks) {
  DbFolder db;
  MakeStaff(db.Path(), 1500);
  TTable t(QStringLiteral("STAFF.DB"));
  t.SetDatabaseName(db.Path());
  t.Open();
  EXPECT_EQ(t.RecordCount(), 1500);
  int n = 0, lastShop = -1, lastStaff = -1;
  for (t.First(); !t.Eof(); t.Next()) {
    const int shop = t.FieldByName(QStringLiteral("ShopID")).AsInteger();
    const int staff = t.FieldByName(QStringLiteral("StaffID")).AsInteger();
    ASSERT_TRUE(shop > lastShop || (shop == lastShop && staff > lastStaff)) << shop << "/" << staff;
    lastShop = shop;
    lastStaff = staff;
    ++n;
  }
  EXPECT_EQ(n, 1500);
  n = 0;
  for (t.Last(); !t.Bof(); t.Prior()) ++n;
  EXPECT_EQ(n, 1500);
  t.Last();
  EXPECT_EQ(t.FieldByName(QStringLiteral("ShopID")).AsInteger(), 3);
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 1499);
  t.Next();
  EXPECT_TRUE(t.Eof());
  // A secondary index by name.
  t.SetIndexName(QStringLiteral("ByName"));
  t.First();
  EXPECT_EQ(t.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("S001"));
  EXPECT_EQ(t.GetIndexNames(), QStringList{QStringLiteral("ByName")});
}

// Rows whose index key is null sort first and are walked like the others, both ways and
// across the chunks the table reads.
TEST(TableDataSet, WalksRowsWithNullKeysAcrossChunks) {
  DbFolder db;
  MakeStaff(db.Path(), 300);
  db.Session().ExecNative(QStringLiteral("UPDATE Staff SET Name = NULL WHERE StaffID % 3 = 0"));
  TTable t(QStringLiteral("Staff.db"));
  t.SetDatabaseName(db.Path());
  // A closed table refuses to move.
  EXPECT_THROW(t.First(), EDatabaseError);
  EXPECT_THROW(t.Next(), EDatabaseError);
  t.SetIndexName(QStringLiteral("ByName"));
  t.Open();
  int n = 0, nulls = 0;
  QString last;
  for (t.First(); !t.Eof(); t.Next()) {
    const TField& name = t.FieldByName(QStringLiteral("Name"));
    if (name.IsNull()) {
      ASSERT_TRUE(last.isEmpty()) << "a null after " << last.toStdString();
      ++nulls;
    } else {
      ASSERT_GT(name.AsString(), last);
      last = name.AsString();
    }
    ++n;
  }
  EXPECT_EQ(n, 300);
  EXPECT_EQ(nulls, 100);
  n = nulls = 0;
  for (t.Last(); !t.Bof(); t.Prior()) {
    if (t.FieldByName(QStringLiteral("Name")).IsNull()) ++nulls;
    ++n;
  }
  EXPECT_EQ(n, 300);
  EXPECT_EQ(nulls, 100);
}

TEST(TableDataSet, FindsRangesLocatesAndFilters) {
  DbFolder db;
  MakeStaff(db.Path(), 30);
  TTable t(QStringLiteral("Staff.db"));
  t.SetDatabaseName(db.Path());
  t.Open();
  EXPECT_TRUE(t.FindKey({2, 10}));
  EXPECT_EQ(t.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("S010"));
  t.Next();
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 13);
  EXPECT_FALSE(t.FindKey({2, 11}));
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 13);  // unchanged
  EXPECT_TRUE(t.FindKey({3}));                                          // partial key: first row of the shop
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 2);
  t.FindNearest({2, 11});
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 13);
  t.SetRange({2}, {2});
  EXPECT_EQ(t.RecordCount(), 10);
  t.Last();
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 28);
  t.CancelRange();
  EXPECT_EQ(t.RecordCount(), 30);
  EXPECT_TRUE(t.Locate(QStringLiteral("Name;Active"), {QStringLiteral("S020"), true}));
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 20);
  EXPECT_TRUE(t.Locate(QStringLiteral("Name"), QStringLiteral("s02"), loCaseInsensitive | loPartialKey));
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 21);  // first in key order (shop 1)
  EXPECT_FALSE(t.Locate(QStringLiteral("Name"), QStringLiteral("S099")));
  t.Filter = QStringLiteral("Active = true AND ShopID=1");
  t.SetFiltered(true);
  EXPECT_EQ(t.RecordCount(), 5);
  t.SetFiltered(false);
  t.Filter.clear();
  t.OnFilterRecord = [](TDataSet& ds) {
    return ds.FieldByName(QStringLiteral("StaffID")).AsInteger() % 10 == 0;
  };
  t.SetFiltered(true);
  QStringList ids;
  for (t.First(); !t.Eof(); t.Next()) ids << t.FieldByName(QStringLiteral("StaffID")).AsString();
  EXPECT_EQ(ids.join(u','), QStringLiteral("30,10,20"));
  EXPECT_EQ(t.RecordCount(), 3);
}

TEST(TableDataSet, EditsPostsDeletesAndKeepsFieldTypes) {
  DbFolder db;
  MakeStaff(db.Path(), 3);
  TTable t(QStringLiteral("Staff"));
  t.SetDatabaseName(db.Path());
  t.Open();
  ASSERT_TRUE(t.FindKey({2, 1}));
  t.Edit();
  // Cut at 8 CP932 bytes on a character boundary: 4 double-byte characters fit, not 4.5.
  t.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("山田太郎さん"));
  t.FieldByName(QStringLiteral("Salary")).SetAsFloat(1234.56789);
  t.FieldByName(QStringLiteral("Memo")).SetAsString(QStringLiteral("長いメモ"));
  t.FieldByName(QStringLiteral("Photo")).SetAsBytes(QByteArray("\x89PNG\0\1", 6));
  t.FieldByName(QStringLiteral("Rate")).SetAsFloat(0.125);
  t.Post();
  EXPECT_EQ(t.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("山田太郎"));
  t.FieldByName(QStringLiteral("Salary")).DisplayFormat = QStringLiteral(",0.00");
  EXPECT_EQ(t.FieldByName(QStringLiteral("Salary")).AsCurrency(), Currency::FromRaw(12345679));
  EXPECT_EQ(t.FieldByName(QStringLiteral("Salary")).DisplayText(), QStringLiteral("1,234.57"));
  t.FieldByName(QStringLiteral("Joined")).DisplayFormat = QStringLiteral("yyyy/mm/dd");
  EXPECT_EQ(t.FieldByName(QStringLiteral("Joined")).DisplayText(), QStringLiteral("2020/01/02"));
  t.FieldByName(QStringLiteral("Active")).OnGetText = [](TField& f, QString& text, bool) {
    text = f.AsBoolean() ? QStringLiteral("在籍") : QStringLiteral("退職");
  };
  EXPECT_EQ(t.FieldByName(QStringLiteral("Active")).DisplayText(), QStringLiteral("退職"));
  EXPECT_EQ(t.FieldByName(QStringLiteral("Photo")).AsBytes(), QByteArray("\x89PNG\0\1", 6));
  struct TypeRow {
    const char* Field;
    TFieldType Type;
  };
  const TypeRow types[] = {{"ShopID", TFieldType::ftSmallint}, {"StaffID", TFieldType::ftInteger},
                           {"Name", TFieldType::ftString},     {"Salary", TFieldType::ftCurrency},
                           {"Joined", TFieldType::ftDate},     {"Active", TFieldType::ftBoolean},
                           {"Memo", TFieldType::ftMemo},       {"Photo", TFieldType::ftGraphic},
                           {"Rate", TFieldType::ftFloat}};
  for (const auto& r : types)
    EXPECT_EQ(t.FieldByName(QString::fromLatin1(r.Field)).DataType(), r.Type) << r.Field;
  // Setting a field outside Edit, a 16-bit value out of range, an unknown field.
  EXPECT_THROW(t.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("x")), EDatabaseError);
  t.Edit();
  EXPECT_THROW(t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(40000), EDatabaseError);
  t.Cancel();
  try {
    t.FieldByName(QStringLiteral("NoSuchField"));
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Kind(), TDbErrorKind::UnknownField);
    EXPECT_TRUE(e.Message().contains(QStringLiteral("NoSuchField")));
  }
  // A duplicate key is refused and the dataset stays in insert state for Cancel.
  t.Append();
  t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(2);
  t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(1);
  try {
    t.Post();
    ADD_FAILURE();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Kind(), TDbErrorKind::KeyViolation);
  }
  EXPECT_EQ(t.State(), TDataSetState::dsInsert);
  t.Cancel();
  EXPECT_EQ(t.RecordCount(), 3);
  // Delete moves to the next row; the last row deleted, to the one before it.
  t.First();
  t.Delete();
  EXPECT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 1);
  t.Last();
  t.Prior();
  const int beforeLast = t.FieldByName(QStringLiteral("StaffID")).AsInteger();
  t.Last();
  t.Delete();
  EXPECT_EQ(t.RecordCount(), 1);
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), beforeLast);
  // Empty text is a null field, as a blank Paradox field.
  t.Edit();
  t.FieldByName(QStringLiteral("Name")).SetAsString(QString());
  t.Post();
  EXPECT_TRUE(t.FieldByName(QStringLiteral("Name")).IsNull());
  t.Edit();
  t.FieldByName(QStringLiteral("Salary")).Clear();
  t.Post();
  EXPECT_TRUE(t.FieldByName(QStringLiteral("Salary")).IsNull());
  EXPECT_EQ(t.FieldByName(QStringLiteral("Salary")).AsCurrency(), Currency(0));
  // A delete while editing drops the edit with the row.
  t.Edit();
  t.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("ZZ"));
  t.Delete();
  EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(t.RecordCount(), 0);
}

// An opened table reads nothing until a record is needed: the first record is the one at
// that moment, and a failed find or locate leaves the table where an opening leaves it.
TEST(TableDataSet, OpeningReadsTheFirstRecordWhenItIsNeeded) {
  DbFolder db;
  MakeStaff(db.Path(), 3);
  TTable t(QStringLiteral("Staff"));
  t.SetDatabaseName(db.Path());
  t.Open();
  TDbSession other(db.Path());  // another PC adds a row that sorts first
  other.ExecNative(QStringLiteral("INSERT INTO Staff (ShopID, StaffID, Name) VALUES (0, 9, 'NEW')"));
  EXPECT_FALSE(t.FindKey({5, 5}));
  EXPECT_FALSE(t.Locate(QStringLiteral("Name"), QStringLiteral("nobody")));
  EXPECT_FALSE(t.Eof());
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 9);
  t.Next();
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 3);  // shop 1
  t.Close();

  // An append right after opening posts the new row and stands on it; Cancel of an insert
  // right after opening still gives the first record.
  t.Open();
  t.Append();
  t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(4);
  t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(1);
  t.Post();
  EXPECT_EQ(t.FieldByName(QStringLiteral("ShopID")).AsInteger(), 4);
  t.Next();
  EXPECT_TRUE(t.Eof());
  t.Close();
  t.Open();
  t.Insert();
  t.Cancel();
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 9);
  t.MoveBy(2);
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 1);  // shop 2
  t.Close();
  t.Open();
  t.Edit();  // edits the first record
  t.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("FIRST"));
  t.Post();
  EXPECT_EQ(other.SelectValue(QStringLiteral("SELECT Name FROM Staff WHERE StaffID = 9")).toString(),
            QStringLiteral("FIRST"));
  TTable empty(QStringLiteral("Staff"));
  empty.SetDatabaseName(db.Path());
  other.ExecNative(QStringLiteral("DELETE FROM Staff"));
  empty.Open();
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.RecordCount(), 0);
  EXPECT_THROW(empty.Delete(), EDatabaseError);
}

// The row a post leaves the table on is the stored row: each value as reading it back gives
// it (a whole amount or day serial is stored as an integer, a cut text as cut).
TEST(TableDataSet, APostedRowIsWhatReadingItBackGives) {
  DbFolder db;
  MakeStaff(db.Path(), 1);
  struct TValueRow {
    const char* Field;
    QVariant Value;
  };
  const TValueRow rows[] = {{"Name", QStringLiteral("山田太郎さん")},
                            {"Salary", 2500.0},
                            {"Salary", 0.5},
                            {"Joined", EncodeDate(2024, 3, 1)},
                            {"Joined", 45000.25},
                            {"Active", true},
                            {"Memo", QStringLiteral("メモ")},
                            {"Photo", QByteArray("\x01\x02")},
                            {"Rate", 3.0},
                            {"Rate", 0.125},
                            {"Name", QVariant()},
                            {"StaffID", 7.0}};
  TTable t(QStringLiteral("Staff"));
  t.SetDatabaseName(db.Path());
  t.Open();
  int key = 100;
  for (const auto& r : rows) {
    for (bool inserting : {true, false}) {
      if (inserting) {
        t.Append();
        t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(9);
        t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(++key);
      } else {
        ASSERT_TRUE(t.FindKey({9, key}));
        t.Edit();
      }
      if (QByteArray(r.Field) != "StaffID" || !inserting)
        t.FieldByName(QString::fromLatin1(r.Field)).SetValue(r.Value);
      t.Post();
      if (QByteArray(r.Field) == "StaffID") key = t.FieldByName(QStringLiteral("StaffID")).AsInteger();
      TTable fresh(QStringLiteral("Staff"));
      fresh.SetDatabaseName(db.Path());
      fresh.Open();
      ASSERT_TRUE(fresh.FindKey({9, key})) << r.Field;
      for (int i = 0; i < t.FieldCount(); ++i) {
        const QVariant posted = t.Fields(i).Value(), read = fresh.Fields(i).Value();
        EXPECT_EQ(posted.typeId(), read.typeId()) << r.Field << (inserting ? " insert " : " edit ") << i;
        EXPECT_EQ(posted, read) << r.Field << (inserting ? " insert " : " edit ") << i;
      }
    }
  }
  // The walk goes on from the posted row, both ways.
  t.Append();
  t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(9);
  t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(50);
  t.Post();
  t.Next();
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 101);
  t.Prior();
  t.Prior();
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 7);
  // Deleting the row just posted stands on the one after it.
  t.Append();
  t.FieldByName(QStringLiteral("ShopID")).SetAsInteger(9);
  t.FieldByName(QStringLiteral("StaffID")).SetAsInteger(60);
  t.Post();
  t.Delete();
  EXPECT_EQ(t.FieldByName(QStringLiteral("StaffID")).AsInteger(), 101);
  EXPECT_FALSE(t.FindKey({9, 60}));
}

// A real given to an integer or numeric column is held as SQLite itself stores it: an integer
// when it is whole and strictly inside the 64-bit range, on each side of 2^51, 2^52 and 2^63;
// other values keep their type, but for a number in a real column.
TEST(TableDataSet, AWholeRealIsHeldAsTheEngineStoresIt) {
  sqlite3* engine = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &engine), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(engine, "CREATE TABLE t(i INTEGER, n NUMERIC)", nullptr, nullptr, nullptr), SQLITE_OK);
  const double values[] = {2251799813685247.0,  2251799813685248.0,  -2251799813685248.0, -2251799813685249.0,
                           4503599627370496.0,  4503599627370497.0,  9223372036854774784.0, 9223372036854775808.0,
                           -9223372036854774784.0, -9223372036854775808.0, 2.5, -0.5, 7.0, 0.0};
  for (const double v : values) {
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(engine, "INSERT INTO t VALUES (?1, ?1) RETURNING typeof(i), typeof(n)", -1, &insert,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_double(insert, 1, v);
    ASSERT_EQ(sqlite3_step(insert), SQLITE_ROW);
    for (const auto& [affinity, column] : {std::pair{'I', 0}, std::pair{'N', 1}}) {
      const bool stored = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(insert, column)), "integer") == 0;
      const QVariant held = StoredColumnValue(affinity, QVariant(v));
      EXPECT_EQ(held.typeId() == QMetaType::LongLong, stored) << qPrintable(QString::number(v, 'f', 1)) << " " << affinity;
      EXPECT_EQ(held.toDouble(), v);
    }
    sqlite3_finalize(insert);
  }
  sqlite3_close(engine);

  // Other values: an integer stays one, also in a real column where it becomes a real; a
  // float is a real; a text that is no number stays text.
  const struct {
    char Affinity;
    QVariant Given;
    int Held;
    double Value;
  } others[] = {{'I', QVariant(7), QMetaType::Int, 7},          {'N', QVariant(7), QMetaType::Int, 7},
                {'R', QVariant(7), QMetaType::Double, 7},       {'R', QVariant(2.5), QMetaType::Double, 2.5},
                {'I', QVariant(3.0f), QMetaType::LongLong, 3},  {'I', QVariant(2.5f), QMetaType::Float, 2.5},
                {'I', QVariant(QStringLiteral("abc")), QMetaType::QString, 0},
                {'R', QVariant(QStringLiteral("abc")), QMetaType::QString, 0}};
  for (const auto& o : others) {
    const QVariant held = StoredColumnValue(o.Affinity, o.Given);
    EXPECT_EQ(held.typeId(), o.Held) << o.Affinity << " " << qPrintable(o.Given.toString());
    if (o.Held != QMetaType::QString) EXPECT_EQ(held.toDouble(), o.Value) << o.Affinity;
    else EXPECT_EQ(held.toString(), o.Given.toString()) << o.Affinity;
  }
}

// The fields of a table are made once and kept while its columns stay as they were.
TEST(TableDataSet, FieldsAreKeptUntilTheColumnsChange) {
  DbFolder db;
  MakeStaff(db.Path(), 2);
  TTable t(QStringLiteral("Staff"));
  t.SetDatabaseName(db.Path());
  t.Open();
  TField* name = &t.FieldByName(QStringLiteral("Name"));
  EXPECT_EQ(t.FindFieldByLiteral("Name"), name);
  EXPECT_EQ(t.FindFieldByLiteral("Extra"), nullptr);
  t.Close();
  t.Open();
  EXPECT_EQ(&t.FieldByName(QStringLiteral("Name")), name);
  EXPECT_EQ(name->AsString(), QStringLiteral("S001"));  // shop 2 comes first
  t.Close();
  TFieldDefs more;
  more.AddParadox(QStringLiteral("Extra"), QStringLiteral("S"));
  {
    TTable other(QStringLiteral("Staff"));
    other.SetDatabaseName(db.Path());
    other.AddFields(more);
  }
  t.Open();
  ASSERT_NE(t.FindField(QStringLiteral("Extra")), nullptr);
  EXPECT_EQ(t.FindFieldByLiteral("Extra"), t.FindField(QStringLiteral("Extra")));  // not the old answer
  EXPECT_EQ(t.FieldByName(QStringLiteral("Name")).AsString(), QStringLiteral("S001"));
  // A table of this connection made by a statement of its own, inside a transaction, is
  // found at once.
  TDbTransaction tx(db.Session());
  EXPECT_FALSE(db.Session().TableExists(QStringLiteral("~Made")));
  db.Session().ExecNative(QStringLiteral("CREATE TEMP TABLE \"~Made\" (A INTEGER)"));
  EXPECT_TRUE(db.Session().TableExists(QStringLiteral("~Made")));
  db.Session().ExecNative(QStringLiteral("DROP TABLE temp.\"~Made\""));
  EXPECT_FALSE(db.Session().TableExists(QStringLiteral("~Made")));
  tx.Commit();
}

TEST(TableDataSet, TableOperations) {
  DbFolder db;
  MakeStaff(db.Path(), 5);
  TTable t(QStringLiteral("Staff.db"));
  t.SetDatabaseName(db.Path());
  EXPECT_TRUE(t.Exists());
  TFieldDefs more;
  more.AddParadox(QStringLiteral("Name"), QStringLiteral("A8"));
  more.AddParadox(QStringLiteral("BaseSalary"), QStringLiteral("$"));
  more.AddParadox(QStringLiteral("Note"), QStringLiteral("A40"));
  EXPECT_EQ(t.AddFields(more), 2);
  t.Open();
  EXPECT_EQ(t.RecordCount(), 5);
  EXPECT_EQ(t.FieldByName(QStringLiteral("BaseSalary")).DataType(), TFieldType::ftCurrency);
  t.Close();
  t.RenameTable(QStringLiteral("Staff_Old.db"));
  EXPECT_FALSE(db.Session().TableExists(QStringLiteral("Staff")));
  EXPECT_TRUE(db.Session().TableExists(QStringLiteral("staff_old.DB")));
  EXPECT_EQ(t.GetIndexNames(), QStringList{QStringLiteral("ByName")});
  t.EmptyTable();
  t.Open();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_TRUE(t.Eof() && t.Bof());
  t.Close();
  t.PackTable();
  QString report;
  EXPECT_TRUE(t.CheckIntegrity(&report)) << report.toStdString();
  t.DeleteTable();
  EXPECT_FALSE(t.Exists());
  // A primary index added to a work table after a copy; a duplicate key makes it fail.
  db.Session().ExecSql(QStringLiteral("CREATE TABLE \"~Tran.db\" (ID INTEGER, V CHAR(4))"));
  db.Session().ExecSql(QStringLiteral("INSERT INTO \"~Tran.db\" VALUES (2,'b')"));
  db.Session().ExecSql(QStringLiteral("INSERT INTO \"~Tran.db\" VALUES (1,'a')"));
  TTable w(QStringLiteral("~Tran.db"));
  w.SetDatabaseName(db.Path());
  w.AddIndex(QString(), QStringLiteral("ID"), ixPrimary);
  w.Open();
  EXPECT_EQ(w.FieldByName(QStringLiteral("V")).AsString(), QStringLiteral("a"));
  w.Close();
  db.Session().ExecSql(QStringLiteral("CREATE TABLE \"~Dup.db\" (ID INTEGER)"));
  db.Session().ExecSql(QStringLiteral("INSERT INTO \"~Dup.db\" VALUES (1)"));
  db.Session().ExecSql(QStringLiteral("INSERT INTO \"~Dup.db\" VALUES (1)"));
  TTable d(QStringLiteral("~Dup.db"));
  d.SetDatabaseName(db.Path());
  EXPECT_THROW(d.AddIndex(QString(), QStringLiteral("ID"), ixPrimary), EDatabaseError);
  d.Open();
  EXPECT_EQ(d.RecordCount(), 2);  // the table is as it was
}

TEST(MemDataSet, FieldsAtRunTimeAndAUniqueIndexOnId) {
  TMemDataSet m;
  m.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
  m.AddFieldDef(QStringLiteral("Caption"), TFieldType::ftString, 10);
  m.AddIndex(QStringLiteral("Primary"), QStringLiteral("ID"), ixPrimary | ixUnique);
  m.CreateDataSet();
  for (int id : {3, 1, 2}) {
    m.Append();
    m.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
    m.FieldByName(QStringLiteral("Caption")).SetAsString(QStringLiteral("c%1").arg(id));
    m.Post();
  }
  m.Append();
  m.FieldByName(QStringLiteral("ID")).SetAsInteger(2);
  EXPECT_THROW(m.Post(), EDatabaseError);
  m.Cancel();
  QStringList order;
  for (m.First(); !m.Eof(); m.Next()) order << m.FieldByName(QStringLiteral("ID")).AsString();
  EXPECT_EQ(order.join(u','), QStringLiteral("1,2,3"));
  EXPECT_TRUE(m.FindKey({2}));
  EXPECT_EQ(m.FieldByName(QStringLiteral("Caption")).AsString(), QStringLiteral("c2"));
  m.AddFieldDef(QStringLiteral("カット"), TFieldType::ftFloat);
  m.CreateDataSet();
  EXPECT_EQ(m.RecordCount(), 3);
  ASSERT_TRUE(m.Locate(QStringLiteral("ID"), 3));
  EXPECT_TRUE(m.FieldByName(QStringLiteral("カット")).IsNull());
  m.Edit();
  m.FieldByName(QStringLiteral("カット")).SetAsFloat(1.5);
  m.Post();
  EXPECT_EQ(m.FieldByName(QStringLiteral("カット")).AsFloat(), 1.5);
  // Without an index rows keep the order of adding.
  TMemDataSet plain;
  plain.AddFieldDef(QStringLiteral("ID"), TFieldType::ftInteger);
  plain.CreateDataSet();
  for (int id : {3, 1, 2}) {
    plain.Append();
    plain.FieldByName(QStringLiteral("ID")).SetAsInteger(id);
    plain.Post();
  }
  order.clear();
  for (plain.First(); !plain.Eof(); plain.Next()) order << plain.FieldByName(QStringLiteral("ID")).AsString();
  EXPECT_EQ(order.join(u','), QStringLiteral("3,1,2"));
}

// A batch move in copy mode from a statement of a folder (the destination's unless given)
// into a table of the destination's folder.
struct TStatementCopy {
  TQuery Query;
  TTable Dest;
  TBatchMove Move;
  TStatementCopy(const QString& folder, const QString& table, const QString& sourceFolder = QString()) : Dest(table) {
    Query.SetDatabaseName(sourceFolder.isEmpty() ? folder : sourceFolder);
    Dest.SetDatabaseName(folder);
    Move.Source = &Query;
    Move.Destination = &Dest;
    Move.Mode = TBatchMode::batCopy;
  }
};

TEST(BatchMove, CopyAppendAndDeleteModes) {
  DbFolder db;
  db.Fill();
  TStatementCopy copy(db.Path(), QStringLiteral("~c_rank.db"));
  auto& [q, dest, bm] = copy;
  q.SetSQLText(QStringLiteral(
      "SELECT R.CustomerShopID, R.CustomerID, COUNT(R.SlipID) AS CNT, SUM(R.TechSalesWithoutTax) AS Sales, "
      "MAX(R.\"Date\") AS MaxDate, SUM(R.TechCount)/2 AS Half\r\nFROM \"Slip_R.db\" R WHERE "
      "R.ShopID>=:SHOPID\r\n"
      "GROUP BY R.CustomerShopID, R.CustomerID"));
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(1);
  EXPECT_EQ(bm.Execute(), 3);
  dest.Open();
  EXPECT_EQ(dest.FieldByName(QStringLiteral("CustomerShopID")).DataType(), TFieldType::ftSmallint);
  EXPECT_EQ(dest.FieldByName(QStringLiteral("CNT")).DataType(), TFieldType::ftInteger);
  EXPECT_EQ(dest.FieldByName(QStringLiteral("Sales")).DataType(), TFieldType::ftCurrency);
  EXPECT_EQ(dest.FieldByName(QStringLiteral("MaxDate")).DataType(), TFieldType::ftDate);
  EXPECT_EQ(dest.FieldByName(QStringLiteral("Half")).DataType(), TFieldType::ftFloat);
  dest.Close();
  // Copy again replaces; append adds; with a primary key, delete mode removes matches.
  EXPECT_EQ(bm.Execute(), 3);
  bm.Mode = TBatchMode::batAppend;
  EXPECT_EQ(bm.Execute(), 3);
  dest.Open();
  EXPECT_EQ(dest.RecordCount(), 6);
  dest.Close();
  bm.Mode = TBatchMode::batCopy;
  bm.Execute();
  dest.AddIndex(QString(), QStringLiteral("CustomerShopID;CustomerID"), ixPrimary);
  bm.Mode = TBatchMode::batAppend;
  EXPECT_THROW(bm.Execute(), EDatabaseError);  // every row repeats a key
  dest.Open();
  EXPECT_EQ(dest.RecordCount(), 3);  // nothing half-written
  dest.Close();
  TQuery one;
  one.SetDatabaseName(db.Path());
  one.SetSQLText(QStringLiteral("SELECT CustomerShopID, CustomerID FROM \"Slip_R.db\" WHERE ShopID=2"));
  bm.Source = &one;
  bm.Mode = TBatchMode::batDelete;
  EXPECT_EQ(bm.Execute(), 1);
  dest.Open();
  EXPECT_EQ(dest.RecordCount(), 2);
}

// Update and append-update find their rows by the destination's primary key: a row of the
// source without a match is left alone by an update (no repeated key), added by an
// append-update; a delete without a match removes nothing and refuses nothing.
TEST(BatchMove, UpdateModesFindTheirRowsByThePrimaryKey) {
  DbFolder db;
  TDbSession& s = db.Session();
  s.ExecNative(QStringLiteral("CREATE TABLE \"Src\" (N INTEGER, V TEXT)"));
  s.ExecNative(QStringLiteral("INSERT INTO \"Src\" VALUES (2, 'new'), (3, 'new'), (4, 'new'), (5, 'new')"));
  TTable dest(QStringLiteral("Dest.db"));
  dest.SetDatabaseName(db.Path());
  dest.FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger, 0);
  dest.FieldDefs().Add(QStringLiteral("V"), TFieldType::ftString, 10);
  dest.IndexDefs().Add(QString(), QStringLiteral("N"), ixPrimary);
  dest.CreateTable();
  s.ExecNative(QStringLiteral("INSERT INTO \"Dest\" VALUES (1, 'old'), (2, 'old'), (3, 'old')"));
  TQuery q;
  q.SetDatabaseName(db.Path());
  q.SetSQLText(QStringLiteral("SELECT N, V FROM \"Src\" ORDER BY N"));
  TBatchMove bm;
  bm.Source = &q;
  bm.Destination = &dest;
  const auto rows = [&] { return QueryText(s, QStringLiteral("SELECT N, V FROM \"Dest\" ORDER BY N")); };
  const struct {
    TBatchMode Mode;
    int Moved;
    const char* Rows;
  } steps[] = {{TBatchMode::batUpdate, 2, "1|old;2|new;3|new"},
               {TBatchMode::batAppendUpdate, 4, "1|old;2|new;3|new;4|new;5|new"},
               {TBatchMode::batDelete, 4, "1|old"},
               {TBatchMode::batDelete, 0, "1|old"}};
  for (const auto& step : steps) {
    bm.Mode = step.Mode;
    EXPECT_EQ(bm.Execute(), step.Moved) << static_cast<int>(step.Mode);
    EXPECT_EQ(bm.KeyViolCount(), 0) << static_cast<int>(step.Mode);
    EXPECT_EQ(rows(), QLatin1String(step.Rows)) << static_cast<int>(step.Mode);
  }
}

// A copy of no rows (or only nulls) cannot take its types from values: a text expression
// still makes a text column that takes the keys written later, numbers stay numbers.
TEST(BatchMove, ACopyWithoutValuesKeepsTextExpressionsText) {
  DbFolder db;
  TDbSession& s = db.Session();
  s.ExecNative(QStringLiteral("CREATE TABLE \"Src\" (N INTEGER, M INTEGER)"));
  TStatementCopy copy(db.Path(), QStringLiteral("~copy_empty.db"));
  auto& [q, dest, bm] = copy;
  const QString select = QStringLiteral(
      "SELECT CAST(N AS VARCHAR(10)) + '-' + CAST(M AS VARCHAR(10)) AS K, CAST(N AS VARCHAR(10)) AS C, "
      "UPPER(NULL) AS U, N + M AS S, NULL AS Z FROM \"Src\"");
  for (const QString& where : {QString(), QStringLiteral(" WHERE N IS NULL")}) {
    if (!where.isEmpty()) s.ExecNative(QStringLiteral("INSERT INTO \"Src\" VALUES (NULL, NULL)"));
    q.SetSQLText(select + where);
    bm.Execute();
    dest.Open();
    for (const char* text : {"K", "C", "U"})
      EXPECT_EQ(dest.FieldByName(QLatin1String(text)).DataType(), TFieldType::ftString) << text << where.toStdString();
    EXPECT_EQ(dest.FieldByName(QStringLiteral("S")).DataType(), TFieldType::ftInteger);
    EXPECT_EQ(dest.FieldByName(QStringLiteral("Z")).DataType(), TFieldType::ftInteger);
    dest.Append();
    dest.FieldByName(QStringLiteral("K")).SetAsString(QStringLiteral("1-25"));
    dest.Post();
    dest.Close();
    EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~copy_empty\" WHERE K = '1-25'")).toInt(), 1);
  }
}

// A copy whose column types come from the first rows reads the statement once: rows in an
// order that differs from run to run still arrive each exactly once, over an existing
// destination; a copy whose statement reads the destination itself copies the old rows
// (it used to find the new, empty table).
TEST(BatchMove, CopyOfUndeclaredColumnsReadsTheStatementOnce) {
  DbFolder db;
  TDbSession& s = db.Session();
  s.ExecNative(QStringLiteral("CREATE TABLE \"Src\" (N INTEGER)"));
  {
    TDbTransaction tx(s);
    for (int i = 0; i < 1000; ++i) s.ExecNative(QStringLiteral("INSERT INTO \"Src\" VALUES (?)"), {i});
    tx.Commit();
  }
  TStatementCopy copy(db.Path(), QStringLiteral("~copy_once.db"));
  auto& [q, dest, bm] = copy;
  q.SetSQLText(QStringLiteral("SELECT N, N || '-' || N AS K, zeroblob(1) AS B FROM \"Src\" ORDER BY random()"));
  const auto distinctRows = [&] {
    return s.SelectValue(QStringLiteral("SELECT COUNT(DISTINCT N) FROM temp.\"~copy_once\"")).toInt();
  };
  for (int run = 0; run < 2; ++run) {  // the second copy replaces an existing destination
    EXPECT_EQ(bm.Execute(), 1000);
    EXPECT_EQ(distinctRows(), 1000);
  }
  dest.Open();
  EXPECT_EQ(dest.FieldByName(QStringLiteral("K")).DataType(), TFieldType::ftString);
  EXPECT_EQ(dest.FieldByName(QStringLiteral("B")).DataType(), TFieldType::ftBlob);
  dest.Close();

  // The statement reads the destination: the old rows are read before they are replaced.
  TQuery self;
  self.SetDatabaseName(db.Path());
  self.SetSQLText(QStringLiteral("SELECT N, K || '' AS K FROM \"~copy_once.db\" WHERE N < 300 ORDER BY random()"));
  bm.Source = &self;
  EXPECT_EQ(bm.Execute(), 300);
  EXPECT_EQ(distinctRows(), 300);
  // The same with declared columns only.
  self.SetSQLText(QStringLiteral("SELECT N FROM \"~copy_once.db\" WHERE N < 100"));
  EXPECT_EQ(bm.Execute(), 100);
  EXPECT_EQ(distinctRows(), 100);
}

// A copy within one connection runs in the engine, and still writes what a dataset would:
// a text longer than its alpha field is cut to the field's CP932 bytes on a character
// boundary, other values as they are; the translated statement of a query follows the
// tables it reads when they are made again with other types.
TEST(BatchMove, CopyInTheEngineCutsAlphaFieldsAndFollowsTheCatalogue) {
  DbFolder db;
  TDbSession& s = db.Session();
  TTable src(QStringLiteral("Src.db"));
  src.SetDatabaseName(db.Path());
  src.FieldDefs().AddParadox(QStringLiteral("Name"), QStringLiteral("A5"));
  src.FieldDefs().AddParadox(QStringLiteral("N"), QStringLiteral("I"));
  src.CreateTable();
  // Written past the dataset, as another program or an older version may have left them.
  s.ExecNative(QStringLiteral("INSERT INTO \"Src\" VALUES ('あいうえ', 1), ('abcdefg', 2), ('ab', 3), (NULL, 4)"));
  TStatementCopy copy(db.Path(), QStringLiteral("~cut.db"));
  auto& [q, dest, bm] = copy;
  q.SetSQLText(QStringLiteral("SELECT Name, N FROM \"Src.db\" ORDER BY N"));
  EXPECT_EQ(bm.Execute(), 4);
  EXPECT_EQ(QueryText(s, QStringLiteral("SELECT Name, N FROM temp.\"~cut\" ORDER BY N")),
            QStringLiteral("あい|1;abcde|2;ab|3;NULL|4"));

  TQuery sum;
  sum.SetDatabaseName(db.Path());
  const QString text = QStringLiteral("SELECT A + B AS X FROM \"Pair.db\"");
  auto run = [&] {
    sum.Close();
    sum.SetSQLText(text);
    sum.Open();
    const QString x = sum.FieldByName(QStringLiteral("X")).AsString();
    sum.Close();
    return x;
  };
  for (const char* type : {"I", "A4"}) {
    TTable pair(QStringLiteral("Pair.db"));
    pair.SetDatabaseName(db.Path());
    pair.FieldDefs().AddParadox(QStringLiteral("A"), QString::fromLatin1(type));
    pair.FieldDefs().AddParadox(QStringLiteral("B"), QString::fromLatin1(type));
    pair.CreateTable();
    s.ExecNative(QStringLiteral("INSERT INTO \"Pair\" VALUES (1, 2)"));
    EXPECT_EQ(run(), QLatin1String(type[0] == 'I' ? "3" : "12")) << type;
  }
}

// Rows past the first ones read for the column types go from the statement to the insert as
// they stand: each row once, every kind of value kept, a text longer than its alpha field cut
// as a dataset cuts it; the row limit and the count of repeated keys hold on that way too.
TEST(BatchMove, RowsAfterTheFirstOnesAreWrittenAsTheFirstOnes) {
  DbFolder db;
  TDbSession& s = db.Session();
  TTable src(QStringLiteral("Src.db"));
  src.SetDatabaseName(db.Path());
  src.FieldDefs().AddParadox(QStringLiteral("Name"), QStringLiteral("A5"));
  src.FieldDefs().AddParadox(QStringLiteral("N"), QStringLiteral("I"));
  src.FieldDefs().AddParadox(QStringLiteral("Rate"), QStringLiteral("N"));
  src.FieldDefs().AddParadox(QStringLiteral("Photo"), QStringLiteral("B"));
  src.FieldDefs().AddParadox(QStringLiteral("Flag"), QStringLiteral("A1"));
  src.CreateTable();
  {
    TDbTransaction tx(s);
    const QStringList names{QStringLiteral("あいうえ"), QStringLiteral("abcdefg"), QStringLiteral("ab"), QString()};
    // Written past the dataset: a flag of two letters in its field of one, an empty text.
    for (int i = 1; i <= 600; ++i)
      s.ExecNative(QStringLiteral("INSERT INTO \"Src\" VALUES (?, ?, ?, ?, ?)"),
                   {names[i % 4].isEmpty() ? QVariant() : QVariant(names[i % 4]), i, i + 0.25,
                    i % 3 ? QVariant(QByteArray("\x01\x00\x02", 3)) : QVariant(),
                    i % 2 ? QStringLiteral("xy") : QStringLiteral("")});
    tx.Commit();
  }
  TStatementCopy copy(db.Path(), QStringLiteral("~inplace.db"));
  auto& [q, dest, bm] = copy;
  // K has no declared type: the first rows are read for it.
  q.SetSQLText(QStringLiteral("SELECT Name, N, Rate, Photo, Flag, N || '-' AS K, CAST(Name AS CHAR(3)) AS Short "
                              "FROM \"Src.db\" ORDER BY random()"));
  EXPECT_EQ(bm.Execute(), 600);
  EXPECT_EQ(QueryText(s, QStringLiteral("SELECT COUNT(DISTINCT N), SUM(Rate), SUM(length(Photo)), "
                                        "SUM(K = N || '-') FROM temp.\"~inplace\"")),
            QStringLiteral("600|180450|1200|600"));
  EXPECT_EQ(QueryText(s, QStringLiteral("SELECT Name, Short, COUNT(*) FROM temp.\"~inplace\" GROUP BY Name, Short "
                                        "ORDER BY Name")),
            QStringLiteral("NULL|NULL|150;ab|ab|150;abcde|abc|150;あい|あ|150"));
  EXPECT_EQ(QueryText(s, QStringLiteral("SELECT quote(Flag), COUNT(*) FROM temp.\"~inplace\" GROUP BY Flag ORDER BY Flag")),
            QStringLiteral("''|300;'x'|300"));
  dest.Open();
  EXPECT_EQ(dest.FieldByName(QStringLiteral("Short")).DataType(), TFieldType::ftString);
  EXPECT_EQ(dest.FieldByName(QStringLiteral("Short")).Size(), 3);  // the cast's size, not the 255 of a text
  EXPECT_EQ(dest.FieldByName(QStringLiteral("K")).DataType(), TFieldType::ftString);
  dest.Close();

  for (const int limit : {450, 1}) {
    bm.RecordCount = limit;
    EXPECT_EQ(bm.Execute(), limit);
  }
  bm.RecordCount = 0;
  EXPECT_EQ(bm.Execute(), 600);
  // Appended over a primary key that 300 of the rows repeat: counted, the others written.
  s.ExecNative(QStringLiteral("DELETE FROM temp.\"~inplace\" WHERE N > 300"));
  dest.AddIndex(QString(), QStringLiteral("N"), ixPrimary);
  bm.Mode = TBatchMode::batAppend;
  bm.AbortOnKeyViol = false;
  EXPECT_EQ(bm.Execute(), 300);
  EXPECT_EQ(bm.KeyViolCount(), 300);
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~inplace\"")).toInt(), 600);
  // The row limit counts the refused rows too.
  s.ExecNative(QStringLiteral("DELETE FROM temp.\"~inplace\" WHERE N > 300"));
  bm.RecordCount = 400;
  const int moved = bm.Execute();
  EXPECT_EQ(moved + bm.KeyViolCount(), 400);
  EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~inplace\"")).toInt(), 300 + moved);
}

// A statement of another data folder's connection runs again after its first rows were read
// for their types, and skips them: each row arrives once.
TEST(BatchMove, ACopyFromAnotherFoldersStatementSkipsTheRowsReadAhead) {
  DbFolder db, other;
  TDbSession& s = other.Session();
  s.ExecNative(QStringLiteral("CREATE TABLE \"Src\" (N INTEGER)"));
  {
    TDbTransaction tx(s);
    for (int i = 1; i <= 500; ++i) s.ExecNative(QStringLiteral("INSERT INTO \"Src\" VALUES (?)"), {i});
    tx.Commit();
  }
  TStatementCopy copy(db.Path(), QStringLiteral("Copied.db"), other.Path());
  auto& [q, dest, bm] = copy;
  q.SetSQLText(QStringLiteral("SELECT N, N || '-' AS K FROM \"Src\" ORDER BY N"));
  EXPECT_EQ(bm.Execute(), 500);
  EXPECT_EQ(QueryText(db.Session(), QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT N), MIN(N), MAX(N), SUM(K = N || '-') "
                                                   "FROM \"Copied\"")),
            QStringLiteral("500|500|1|500|500"));
}

// A copy told its primary index makes the table with it: the index is the table's primary
// one, and rows that repeat a key fail the copy as adding the index would, leaving the old
// table as it was; so whether the statement runs in the engine or its first rows are read
// for their types.
TEST(BatchMove, ACopyWithItsPrimaryIndexRefusesRepeatedKeys) {
  DbFolder db;
  TDbSession& s = db.Session();
  s.ExecNative(QStringLiteral("CREATE TABLE \"Src\" (A INTEGER, B INTEGER)"));
  s.ExecNative(QStringLiteral("CREATE TABLE \"Dup\" (A INTEGER, B INTEGER)"));
  {
    TDbTransaction tx(s);
    for (int i = 0; i < 500; ++i) {
      s.ExecNative(QStringLiteral("INSERT INTO \"Src\" VALUES (?, ?)"), {i % 5, i});
      s.ExecNative(QStringLiteral("INSERT INTO \"Dup\" VALUES (?, ?)"), {i % 5, i % 100});
    }
    tx.Commit();
  }
  for (const QString& extra : {QString(), QStringLiteral(", A || '' AS T")}) {
    SCOPED_TRACE(extra.toStdString());
    TStatementCopy copy(db.Path(), QStringLiteral("~keyed.db"));
    auto& [q, dest, bm] = copy;
    bm.PrimaryIndexFields = QStringLiteral("A;B");
    q.SetSQLText(QStringLiteral("SELECT A, B") + extra + QStringLiteral(" FROM \"Src\""));
    EXPECT_EQ(bm.Execute(), 500);
    std::vector<std::pair<int, QString>> pk;
    for (const auto& c : s.Columns(QStringLiteral("~keyed")))
      if (c.PrimaryKeyOrder > 0) pk.emplace_back(c.PrimaryKeyOrder, c.Name);
    EXPECT_EQ(pk, (std::vector<std::pair<int, QString>>{{1, QStringLiteral("A")}, {2, QStringLiteral("B")}}));
    dest.Open();
    ASSERT_TRUE(dest.FindKey({3, 8}));
    dest.Close();

    // The same rows appended: each repeats its key and is counted, as in any append.
    bm.Mode = TBatchMode::batAppend;
    bm.AbortOnKeyViol = false;
    EXPECT_EQ(bm.Execute(), 0);
    EXPECT_EQ(bm.KeyViolCount(), 500);
    bm.Mode = TBatchMode::batCopy;

    q.Close();
    q.SetSQLText(QStringLiteral("SELECT A, B") + extra + QStringLiteral(" FROM \"Dup\""));
    try {
      bm.Execute();
      ADD_FAILURE() << "a repeated key was copied";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(e.Kind(), TDbErrorKind::KeyViolation);
      EXPECT_TRUE(e.Message().contains(QStringLiteral("主索引"))) << e.Message().toStdString();
    }
    EXPECT_EQ(s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~keyed\" WHERE B >= 100")).toInt(), 400);
    // Another failure of the copy is told as itself.
    q.Close();
    q.SetSQLText(QStringLiteral("SELECT A, MIN(B) AS B, SUM(4611686018427387904) AS S") + extra +
                 QStringLiteral(" FROM \"Src\" GROUP BY A"));
    try {
      bm.Execute();
      ADD_FAILURE() << "an overflowing sum was copied";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Kind(), TDbErrorKind::KeyViolation);
      EXPECT_FALSE(e.Message().contains(QStringLiteral("主索引"))) << e.Message().toStdString();
    }
    s.ExecNative(QStringLiteral("DROP TABLE temp.\"~keyed\""));
    s.SchemaChanged();
  }
}

// A statement's text is held as lines: each CR LF, LF or CR ends one.
TEST(QueryDataSet, TheTextIsSplitAtEveryLineEnd) {
  struct TCase {
    QString Text;
    QStringList Lines;
  };
  const TCase cases[] = {{QStringLiteral("SELECT 1"), {QStringLiteral("SELECT 1")}},
                         {QString(), {QString()}},
                         {QStringLiteral("A\r\nB\nC\rD"), {"A", "B", "C", "D"}},
                         {QStringLiteral("A\n\r\nB\r\r"), {"A", "", "B", "", ""}},
                         {QStringLiteral("\r\n"), {"", ""}}};
  for (const TCase& c : cases) {
    TQuery q;
    q.SetSQLText(c.Text);
    EXPECT_EQ(q.SQL().ToQStringList(), c.Lines) << c.Text.toStdString();
  }
}

// A query's rows are held compactly: every value comes back as the engine gives it (edge
// values included), and the walk both ways, bookmarks, Locate and RecordCount work over
// many rows.
TEST(QueryDataSet, HoldsEveryValueAsTheEngineGivesIt) {
  DbFolder db;
  TDbSession& s = db.Session();
  s.ExecNative(QStringLiteral("CREATE TABLE \"Vals\" (N INTEGER, V, T TEXT)"));
  const QVariantList edge = {QVariant(),
                             QVariant::fromValue<qint64>(0),
                             QVariant::fromValue<qint64>(-1),
                             QVariant::fromValue<qint64>(INT64_MAX),
                             QVariant::fromValue<qint64>(INT64_MIN),
                             QVariant::fromValue<qint64>(int64_t(1) << 60),
                             QVariant(0.0),
                             QVariant(-0.0),
                             QVariant(45000.0),
                             QVariant(-3.0),
                             QVariant(0.1),
                             QVariant(9007199254740993.0 * 4),
                             QVariant(-1e300),
                             QVariant(QString()),
                             QVariant(QStringLiteral("カット・カラー ｶﾅ 〜")),
                             QVariant(QByteArray("\0\1\2", 3)),
                             QVariant(QByteArray())};
  TDbTransaction tx(s);
  for (int i = 0; i < 20000; ++i)
    s.ExecNative(QStringLiteral("INSERT INTO \"Vals\" VALUES (?, ?, ?)"),
                 {i, edge[i % edge.size()], i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("行%1").arg(i))});
  tx.Commit();
  const auto expected = s.SelectRows(QStringLiteral("SELECT N, V, T FROM \"Vals\" ORDER BY N"));
  TQuery q;
  q.SetDatabaseName(db.Path());
  q.SetSQLText(QStringLiteral("SELECT N, V, T FROM \"Vals\" ORDER BY N"));
  q.Open();
  ASSERT_EQ(q.RecordCount(), 20000);
  auto same = [](const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    if (a.typeId() != b.typeId()) return false;
    if (a.typeId() == QMetaType::Double)
      return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;  // -0.0 stays -0.0
    return a == b;
  };
  int row = 0;
  for (; !q.Eof(); q.Next(), ++row)
    for (int c = 0; c < 3; ++c)
      ASSERT_TRUE(same(q.Fields(c).Value(), expected[static_cast<size_t>(row)][static_cast<size_t>(c)]))
          << "row " << row << " column " << c << ": " << q.Fields(c).AsString().toStdString();
  EXPECT_EQ(row, 20000);
  int back = 0;
  for (q.Last(); !q.Bof(); q.Prior()) ++back;
  EXPECT_EQ(back, 20000);
  ASSERT_TRUE(q.Locate(QStringLiteral("N"), 12345));
  const QVariant mark = q.GetBookmark();
  q.First();
  ASSERT_TRUE(q.GotoBookmark(mark));
  EXPECT_EQ(q.FieldByName(QStringLiteral("N")).AsInteger(), 12345);
  EXPECT_EQ(q.FieldByName(QStringLiteral("T")).AsString(), QStringLiteral("行12345"));
  EXPECT_EQ(q.RecNo(), 12346);
}

}  // namespace
}  // namespace vesmar::test
