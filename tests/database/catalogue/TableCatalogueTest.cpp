// The table catalogue on its own: every table the start-up makes is listed with the exact
// shape it is created in, and the rows of the catalogue agree with each other.

#include "database/TableCatalogue.h"
#include "platform/rtl/TextLiterals.h"

#include "CatalogueExpectations.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

namespace {


// Checks the table catalogue in memory, without opening a database. Each created table is rendered
// as text by FieldList, in the "ShopID S, Memo A200" form the expectation list uses, so one string
// comparison covers names, order, types and sizes. The later tests cross-check the rows: links
// between a settled table and its in-shop copy, field and index names, twin tables, and field
// counts before and after the upgrade steps. Lookups go through FindTable, and names are collected
// as lower-case base names because the catalogue ignores case. The tests share no state and can
// run in any order.
QString FieldList(const TCatalogueTable& table, TTableShape shape) {
  QStringList parts;
  for (const TCatalogueField* f : TTableCatalogue::Fields(table, shape))
    parts << U(f->Name) + u' ' + TTableCatalogue::TypeLetters(*f);
  return parts.join(QStringLiteral(", "));
}

// Compares in both directions: each expected row must match a catalogue table, and each catalogue
// table must be in the list exactly when its origin is one the start-up creates.
TEST(TableCatalogueTest, EveryCreatedTableHasItsExpectedShape) {
  QSet<QString> expectedNames;
  for (const TExpectedTable& row : ExpectedTables()) {
    SCOPED_TRACE(row.Name);
    expectedNames.insert(TTableCatalogue::BaseName(U(row.Name)).toLower());
    const TCatalogueTable* table = TTableCatalogue::FindTable(U(row.Name));
    // The lines below dereference the table, so a missing one ends the whole test here and later
    // rows go unchecked.
    ASSERT_NE(table, nullptr);
    // FindTable ignores case, so the exact spelling needs its own comparison: "maker.db" would
    // find Maker.DB but fail here.
    EXPECT_EQ(U(table->Name), U(row.Name)) << "spelling of the file name";
    EXPECT_EQ(U(table->Primary), U(row.Primary));
    EXPECT_EQ(FieldList(*table, TTableCatalogue::CreationShape(*table)), U(row.Fields));
  }
  // and nothing the start-up creates is missing from the list
  for (const TCatalogueTable& table : TTableCatalogue::Tables()) {
    // DefinedOnly and Older tables give false, so listing one of them as expected fails just as
    // leaving out a created one does.
    const bool created = table.Origin == TTableOrigin::Created || table.Origin == TTableOrigin::Base ||
                         table.Origin == TTableOrigin::MaintenanceStep;
    EXPECT_EQ(created, expectedNames.contains(TTableCatalogue::BaseName(U(table.Name)).toLower()))
        << table.Name;
  }
}

TEST(TableCatalogueTest, RowsAgreeWithEachOther) {
  static const QString letters = QStringLiteral("ANS$DT@ILMBG+");
  QSet<QString> names;
  for (const TCatalogueTable& table : TTableCatalogue::Tables()) {
    SCOPED_TRACE(table.Name);
    EXPECT_FALSE(names.contains(TTableCatalogue::BaseName(U(table.Name)).toLower())) << "table listed twice";
    names.insert(TTableCatalogue::BaseName(U(table.Name)).toLower());
    // SameAs names the settled table whose fields the copy uses. The settled table must not have a
    // SameAs of its own, so following the link once is enough.
    if (table.SameAs) {
      const TCatalogueTable* settled = TTableCatalogue::FindTable(U(table.SameAs));
      ASSERT_NE(settled, nullptr);
      EXPECT_EQ(settled->SameAs, nullptr);
      EXPECT_EQ(U(table.Name), u'_' + U(settled->Name)) << "an in-shop copy is its settled table with \"_\"";
      EXPECT_EQ(U(table.Primary), U(settled->Primary));
      EXPECT_EQ(table.Origin, settled->Origin);
    }
    // Without a shape argument Fields gives the current fields, including those that later steps
    // add; for Reserved.db that is 24 instead of the 18 created.
    const auto fields = TTableCatalogue::Fields(table);
    ASSERT_FALSE(fields.empty());
    QSet<QString> fieldNames;
    // Fields present at creation have step 0. A field order with steps 0, 0, 11, 39 passes, while
    // 0, 39, 11 fails at the third step.
    int lastStep = 0;
    for (const TCatalogueField* f : fields) {
      SCOPED_TRACE(f->Name);
      EXPECT_FALSE(fieldNames.contains(U(f->Name).toLower())) << "field listed twice";
      fieldNames.insert(U(f->Name).toLower());
      EXPECT_TRUE(letters.contains(QChar::fromLatin1(f->Type)));
      // An A field needs a positive size. M, G and B may have a size or none, so they are left
      // unchecked, and the remaining letters must have size 0.
      if (f->Type == 'A') {
        EXPECT_GT(f->Size, 0);
      } else if (f->Type != 'M' && f->Type != 'G' && f->Type != 'B') {
        EXPECT_EQ(f->Size, 0);
      }
      // additions follow the created fields, in the order of the steps that add them
      EXPECT_GE(f->Step, lastStep);
      lastStep = f->Step;
    }
    // the primary index and every secondary index name fields of the created table
    const auto created = TTableCatalogue::Fields(table, TTableCatalogue::CreationShape(table));
    // Searches the creation shape, not the current one: a primary key has to exist when the table
    // is made, so a key field added by a later step must fail.
    auto hasCreated = [&](const QString& name) {
      return std::any_of(created.begin(), created.end(), [&](const TCatalogueField* f) {
        return name.compare(U(f->Name), Qt::CaseInsensitive) == 0;
      });
    };
    for (const QString& key : TTableCatalogue::PrimaryFields(table))
      EXPECT_TRUE(hasCreated(key)) << key.toStdString();
    // Index fields are looked up among the current fields, so an index may use a field that a
    // later step adds.
    for (const TCatalogueIndex* index : TTableCatalogue::Indexes(table))
      for (const QString& key : U(index->Fields).split(u';'))
        EXPECT_TRUE(fieldNames.contains(key.toLower())) << index->Name << " " << key.toStdString();
  }
  // The loop above reaches fields through their tables. Walking the raw field rows also finds a
  // row whose table name matches no table.
  for (const TCatalogueField& f : TTableCatalogue::AllFields()) {
    const TCatalogueTable* table = TTableCatalogue::FindTable(U(f.Table));
    ASSERT_NE(table, nullptr) << f.Table;
    EXPECT_EQ(table->SameAs, nullptr) << "an in-shop copy takes its fields from its settled table";
  }
  for (const TCatalogueIndex& index : TTableCatalogue::AllIndexes()) {
    const TCatalogueTable* table = TTableCatalogue::FindTable(U(index.Table));
    ASSERT_NE(table, nullptr) << index.Table;
    // Counts the raw index rows that resolve to this table and compares that with what Indexes
    // returns. With three rows for a table but two returned, one was left out, and the message
    // names the index being visited.
    EXPECT_EQ(TTableCatalogue::Indexes(*table).size(),
              static_cast<size_t>(std::count_if(
                  TTableCatalogue::AllIndexes().begin(), TTableCatalogue::AllIndexes().end(),
                  [&](const TCatalogueIndex& i) { return TTableCatalogue::FindTable(U(i.Table)) == table; })))
        << "an index names a field its table lacks: " << index.Table << " " << index.Name;
  }
}

// Tables whose shapes are tied to another's: a reader copies field by field between them.
TEST(TableCatalogueTest, TwinTablesKeepTheSameFields) {
  // TableFrom and OtherFrom are the numbers of leading fields to skip on each side before the
  // pairwise comparison starts.
  struct TCase {
    const char* Name;
    const char* Table;
    int TableFrom;
    const char* Other;
    int OtherFrom;
  };
  const TCase cases[] = {
      // the backup copy holds the customer table's fields after its own CustomerID, ShopID, No
      {"customer backup", "Customer_Backup.db", 3, "Customer.db", 2},
      {"settled and in-shop staff shares", "Slip_Ms.db", 0, "_Slip_Ms.db", 0},
      {"settled and in-shop treatment details", "Slip_TD.db", 0, "_Slip_TD.db", 0},
      {"shop and staff targets after their first field", "Target_Shop.db", 1, "Target_Staff.db", 1},
      {"in-shop slip header", "Slip.db", 0, "_Slip.db", 0},
      {"in-shop slip visit rows", "Slip_V.db", 0, "_Slip_V.db", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto a = TTableCatalogue::Fields(*TTableCatalogue::FindTable(U(c.Table)));
    const auto b = TTableCatalogue::Fields(*TTableCatalogue::FindTable(U(c.Other)));
    // Equal remainders are needed before indexing both lists. Customer.db has 65 fields and skips
    // 2, leaving 63, so the backup, which skips 3, must have 66.
    ASSERT_EQ(a.size() - c.TableFrom, b.size() - c.OtherFrom);
    for (size_t i = 0; i + c.TableFrom < a.size(); ++i) {
      const TCatalogueField* x = a[i + c.TableFrom];
      const TCatalogueField* y = b[i + c.OtherFrom];
      EXPECT_EQ(U(x->Name), U(y->Name));
      // The letters include the size, so a field widened in one twin alone fails here even though
      // its name and type still match.
      EXPECT_EQ(TTableCatalogue::TypeLetters(*x), TTableCatalogue::TypeLetters(*y)) << x->Name;
    }
  }
}

TEST(TableCatalogueTest, ShapesNamesAndOrigins) {
  // CreatedFields counts what a new table gets, CurrentFields what it has after the upgrade steps.
  // DM_List.db starts with 9 and ends with 12; where the two are equal, no field is added after
  // creation.
  struct TCase {
    const char* Name;
    int CreatedFields;
    int CurrentFields;
    TTableOrigin Origin;
  };
  const TCase cases[] = {
      {"Reserved.db", 18, 24, TTableOrigin::Created},
      {"DM_List.db", 9, 12, TTableOrigin::MaintenanceStep},
      {"DM_Mail.db", 7, 7, TTableOrigin::MaintenanceStep},
      {"Coin_Cnt.db", 18, 18, TTableOrigin::Created},
      {"Customer_Rank.db", 5, 5, TTableOrigin::Created},
      {"Slip_Prepaid.db", 22, 22, TTableOrigin::DefinedOnly},
      {"Target_Shop.db", 58, 58, TTableOrigin::DefinedOnly},
      {"Target_Staff.db", 58, 58, TTableOrigin::DefinedOnly},
      {"Cust_DM.db", 10, 10, TTableOrigin::Older},
      // a base table is made with the upgrade's additions already in place
      {"Customer.db", 65, 65, TTableOrigin::Base},
      {"_Slip_R.db", 90, 90, TTableOrigin::Base},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TCatalogueTable* table = TTableCatalogue::FindTable(U(c.Name));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Origin, c.Origin);
    EXPECT_EQ(TTableCatalogue::Fields(*table, TTableCatalogue::CreationShape(*table)).size(),
              static_cast<size_t>(c.CreatedFields));
    EXPECT_EQ(TTableCatalogue::Fields(*table).size(), static_cast<size_t>(c.CurrentFields));
  }
  // names are found without regard to case and with or without ".db"
  for (const char* spelling :
       {"Maker.DB", "maker.db", "MAKER", "Con_Mail_Pub", "con_mail_pub.db", "Slip_MS.db"})
    EXPECT_NE(TTableCatalogue::FindTable(U(spelling)), nullptr) << spelling;
  EXPECT_EQ(TTableCatalogue::FindTable(QStringLiteral("~Menu_T.db")), nullptr);
  // Compares pointers: both spellings must lead to the same catalogue row, not merely to equal
  // ones.
  EXPECT_EQ(TTableCatalogue::FindTable(QStringLiteral("Slip")),
            TTableCatalogue::FindTable(QStringLiteral("slip.DB")));
  // the fields a later step adds are numbered by that step, in the order they are added
  QStringList slipV;
  for (const TCatalogueField* f :
       TTableCatalogue::Fields(*TTableCatalogue::FindTable(QStringLiteral("Slip_V.db"))))
    if (f->Step) slipV << U(f->Name) + u'@' + QString::number(f->Step);
  EXPECT_EQ(slipV.join(u' '),
            QStringLiteral("TechPointOff@11 ItemPointOff@11 CustomerShopID@39 IsReserved@39 "
                           "ReserveID@39 TechCount@76 ItemCount@76 TaxType@76 TaxRate@76 "
                           "CustomerKey@76 Sexuality@76 ReasonID@76"));
  // the Japanese field names of the ranking tables are kept exactly
  const auto ranking =
      TTableCatalogue::Fields(*TTableCatalogue::FindTable(QStringLiteral("Ranking_Staff.db")));
  // Index 6 is the seventh field, so this pins the position as well as the spelling.
  EXPECT_EQ(U(ranking[6]->Name), U("担当者名"));
  EXPECT_EQ(U(ranking.back()->Name), U("備考"));
  // a memo without a size stays without one
  const auto log = TTableCatalogue::Fields(*TTableCatalogue::FindTable(QStringLiteral("Slip_Log.db")));
  EXPECT_EQ(TTableCatalogue::TypeLetters(*log[6]), QStringLiteral("M"));
}

}  // namespace
