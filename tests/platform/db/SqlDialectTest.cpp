// The original dialect's idioms against a small fixture, each with the value the original
// gives.
#include "DbFixture.h"

#include "platform/rtl/DateUtils.h"

namespace vesmar::test {
namespace {

// One case of the idiom table. Exec and Select must point to text, since the loop reads Exec's
// first character to see if there is a statement to run. Expected is a QString and not a plain
// literal because some rows build it from Num() or the computed age. A null field reads NULL
// there, which keeps it apart from empty text.
struct IdiomRow {
  const char* Name;
  const char* Exec;    // run first through ExecSQL (may be empty)
  const char* Select;  // then this query
  QString Expected;    // rows ";", fields "|"
  TDateTime End = 0;   // the query's :END, when it has one
};

// Writes a computed number the way the expected texts need it. Dates come out of the queries as
// day numbers, so the "date + n" row expects Num(EncodeDate(2020, 1, 16)) for 15 January plus 1,
// and the average of 5 over 3 slips is Num(5.0 / 3.0) without digits typed by hand.
QString Num(double v) { return FloatToStr(v); }

// Runs the whole table against one filled database, so the order of the rows matters: what an Exec
// changes stays for the rows below it. "~Work.db" starts with two rows, the DELETE leaves ID 2,
// the UPDATE sets its Caption to z, and the INSERT adds SlipID+100 for slips 1 and 2, hence
// 2+101+102 = 205. The sales of shop 2 are likewise 1500 in the join rows and 0 after their
// UPDATE. A new row that writes belongs below the rows that read the old values.
TEST(SqlDialect, IdiomsGiveTheOriginalsResults) {
  DbFolder db;
  db.Fill();
  // The same sum as the age idiom in the table, done in C++: 12658 days lie between the two dates,
  // 12658/365 is 34.68, and the cast drops the fraction to give 34. It has to truncate as CAST AS
  // INT does; rounding would give 35.
  const int age = static_cast<int>((EncodeDate(2020, 1, 15) - EncodeDate(1985, 5, 20)) / 365);
  // Many rows rest on two rules: division by zero gives null, and SUM skips nulls. So SUM(x/x)
  // counts the slips whose x is neither 0 nor null, and the cycle row is 76 days / 2 = 38. CAST AS
  // BOOLEAN turns each non-zero number into 1, a negative one too: in the four-level flag type 1
  // goes 0, 0, -1, 1, 1 and type 3 goes 2, 1, 0, 0, 0. The customer key 2*10000000000+12 needs 64
  // bits.
  const IdiomRow rows[] = {
      {"quoted .db name, alias, quoted Date, mm/dd/yyyy", "",
       "SELECT COUNT(*) FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN '01/01/2020' AND '02/28/2020'", "2"},
      {"unpadded m/d/yyyy literal", "", "SELECT COUNT(*) FROM \"Slip_R.db\" R WHERE R.\"Date\" > '2/1/2020'",
       "2"},
      {"literal with a time at the end of the day", "",
       "SELECT COUNT(*) FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN '03/01/2020' AND '03/31/2020 23:59:59'",
       "1"},
      {".DB in capitals, other case", "", "SELECT COUNT(*) FROM \"SLIP_R.DB\"", "3"},
      {"bare table name", "", "SELECT COUNT(*) FROM slip_r", "3"},
      {"~ work table, other case", "", "SELECT COUNT(*) FROM \"~WORK.db\" W", "2"},
      {"_ prefix", "", "SELECT S.SlipID FROM \"_Slip.db\" S", "7"},
      {"__ prefix", "", "SELECT COUNT(*) FROM \"__Tmp.db\"", "0"},
      {"Japanese column and bare Japanese alias", "",
       "SELECT MAX(D.\"総売上\") AS 最高 FROM \"~Ranking_Shop.db\" D", "4000"},
      {"reserved words No, Count, Time quoted", "",
       "SELECT SUM(T.\"Count\"*T.\"No\"), MAX(T.\"Time\") FROM \"Slip_T.db\" T", "4|0.75"},
      {"reserved words Year, Month quoted", "", "SELECT G.\"Year\"*100+G.\"Month\" FROM \"Target.db\" G",
       "202003"},
      {"double-quoted string literal and + on strings", "",
       "SELECT C.FamilyName+\" \"+C.FirstName AS N FROM \"Customer.db\" C WHERE C.CustomerID=10",
       "山田 花子"},
      {"+ with an empty (null) text", "",
       "SELECT C.FamilyName+\" \"+C.FirstName FROM \"Customer.db\" C WHERE C.CustomerID=11", "佐藤 "},
      {"+ on numbers stays addition", "", "SELECT R.ShopID+R.SlipID FROM \"Slip_R.db\" R WHERE R.ShopID=2",
       "3"},
      {"customer key from CAST AS CHAR(n), no blanks", "",
       "SELECT CAST(C.ShopID AS CHAR(10))+'-'+CAST(C.CustomerID AS CHAR(20)) FROM \"Customer.db\" C WHERE "
       "C.CustomerID=10",
       "1-10"},
      {"COUNT(DISTINCT CAST AS VARCHAR + '_' + ...)", "",
       "SELECT COUNT( DISTINCT (CAST(R.ShopID AS VARCHAR(5))+'_'+CAST(R.SlipID AS VARCHAR(10)) )) FROM "
       "\"Slip_R.db\" R",
       "3"},
      {"date - date in days", "", "SELECT MAX(R.\"Date\")-MIN(R.\"Date\") FROM \"Slip_R.db\" R", "76"},
      {"date + n", "", "SELECT R.\"Date\"+1 FROM \"Slip_R.db\" R WHERE R.ShopID=1 AND R.SlipID=1",
       Num(EncodeDate(2020, 1, 16))},
      {"EXTRACT YEAR and MONTH", "",
       "SELECT EXTRACT(YEAR FROM R.\"Date\")*100+EXTRACT(MONTH FROM R.\"Date\") FROM \"Slip_R.db\" R WHERE "
       "R.ShopID=2",
       "202003"},
      {"EXTRACT DAY, lower case extract", "",
       "SELECT Extract(MONTH FROM C.BirthDay)*100+EXTRACT(DAY FROM C.Birthday) FROM \"Customer.db\" C WHERE "
       "C.CustomerID=10",
       "520"},
      {"birthdays kept without a year and the no-birthday date", "",
       "SELECT COUNT(*) FROM \"Customer.db\" C WHERE ( ( C.Birthday<'1/1/1801') OR ( C.Birthday > "
       "'1/15/1900' ) )",
       "2"},
      {"SUBSTRING FROM FOR", "",
       "SELECT SUBSTRING(C.KanaFamilyName FROM 2 FOR 2) FROM \"Customer.db\" C WHERE C.CustomerID=10",
       "マダ"},
      {"SUBSTRING FROM only", "",
       "SELECT SUBSTRING(C.Email1 FROM 3) FROM \"Customer.db\" C WHERE C.CustomerID=10", "x.jp"},
      {"TRIM", "",
       "SELECT TRIM('  ab  '), TRIM(LEADING 'x' FROM 'xxab'), TRIM(TRAILING FROM 'ab  ') FROM \"Target.db\"",
       "ab|ab|ab"},
      {"UPPER for caseless match", "",
       "SELECT COUNT(*) FROM \"Customer.db\" C WHERE UPPER(C.Email1)='B@X.JP'", "1"},
      {"CAST AS BOOLEAN gives 0/1", "",
       "SELECT SUM(CAST(CAST(TechCount AS BOOLEAN) AS INT)) FROM \"Slip_R.db\"", "2"},
      {"CAST(type-1 AS BOOLEAN) flags", "",
       "SELECT SUM(CAST(CAST(R.CustomerTypeID-1 AS BOOLEAN) AS INTEGER)), SUM(1-CAST(CAST(R.CustomerTypeID-3 "
       "AS BOOLEAN) "
       "AS SMALLINT)) FROM \"Slip_R.db\" R",
       "2|1"},
      {"CAST boolean AS INT", "", "SELECT SUM(CAST(R.IsClaim AS INT)) FROM \"Slip_R.db\" R", "1"},
      {"CAST AS INTEGER truncates", "", "SELECT CAST(2.7 AS INTEGER), CAST(-2.7 AS INT) FROM \"Target.db\"",
       "2|-2"},
      {"CAST((date - birthday)/365 AS INT) gives the age", "",
       "SELECT CAST((R.\"Date\" - C.Birthday)/365 AS INT) FROM \"Slip_R.db\" R, \"Customer.db\" C WHERE "
       "R.ShopID=1 AND "
       "R.SlipID=1 AND C.CustomerID=10",
       QString::number(age)},
      {"CAST AS DATE of a literal", "", "SELECT CAST('03/31/2020' AS DATE) FROM \"Target.db\"",
       Num(EncodeDate(2020, 3, 31))},
      {"integer / integer is not truncated", "", "SELECT 7/2, SUM(R.TechCount)/COUNT(*) FROM \"Slip_R.db\" R",
       QStringLiteral("3.5|") + Num(5.0 / 3.0)},
      {"x/0 gives null", "", "SELECT MAX(R.TechCount/0) FROM \"Slip_R.db\" R", "NULL"},
      {"a tally of small integers: counts per value, null for none, others not counted", "",
       "SELECT vz_tally_at(B, 0), vz_tally_at(B, 1), vz_tally_at(B, 2), vz_tally_at(B, 3), vz_tally_at(B, 4), "
       "vz_tally_at(B, -1) FROM (SELECT vz_tally(V, 4) AS B FROM (SELECT 0 AS V UNION ALL SELECT 1 UNION ALL SELECT 1 "
       "UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT -1 UNION ALL SELECT NULL UNION ALL SELECT 2.5))",
       "1|2|NULL|1|NULL|NULL"},
      {"a tally over no row", "", "SELECT vz_tally_at(vz_tally(R.TechCount, 4), 0) FROM \"Slip_R.db\" R WHERE 1=0",
       "NULL"},
      {"SUM(x/x) counts the non-zero rows", "", "SELECT SUM(R.TechCount/R.TechCount) FROM \"Slip_R.db\" R",
       "2"},
      {"cycle: (MAX-MIN)/SUM(x/x)", "",
       "SELECT (MAX(R.\"Date\")-MIN(R.\"Date\"))/SUM(R.TechCount/R.TechCount) FROM \"Slip_R.db\" R", "38"},
      {"boolean literals", "",
       "SELECT COUNT(*) FROM \"Slip_R.db\" R WHERE R.IsClaim=false UNION ALL SELECT COUNT(*) FROM "
       "\"Slip_R.db\" R WHERE "
       "R.IsClaim=TRUE",
       "2;1"},
      {"IS NULL OR = false", "",
       "SELECT COUNT(*) FROM \"Slip_R.db\" R WHERE (R.IsClaim IS NULL OR R.IsClaim=false)", "2"},
      {"DELETE with an alias", "DELETE FROM \"~Work.db\" W WHERE W.ID=1", "SELECT COUNT(*) FROM \"~Work.db\"",
       "1"},
      {"UPDATE with an alias and SET A.col", "UPDATE \"~Work.db\" W SET W.\"Caption\"='z' WHERE W.ID=2",
       "SELECT Caption FROM \"~Work.db\"", "z"},
      {"several ADD clauses in one ALTER TABLE",
       "ALTER TABLE \"~Work.db\" ADD Extra1 SMALLINT, ADD Extra2 CHAR(5), ADD Extra3 MONEY",
       "SELECT COUNT(*) FROM \"~Work.db\" WHERE Extra1 IS NULL AND Extra2 IS NULL AND Extra3 IS NULL", "1"},
      {"INSERT ... SELECT",
       "INSERT INTO \"~Work.db\" (ID, Caption) SELECT R.SlipID+100, 'x' FROM \"Slip_R.db\" R WHERE "
       "R.ShopID=1",
       "SELECT SUM(ID) FROM \"~Work.db\"", "205"},
      {"LIKE is case-sensitive", "",
       "SELECT COUNT(*) FROM \"Customer.db\" C WHERE C.Email1 LIKE 'b%' UNION ALL SELECT COUNT(*) FROM "
       "\"Customer.db\" C "
       "WHERE C.Email1 LIKE 'B%'",
       "0;1"},
      {"LIKE over a concatenation", "",
       "SELECT COUNT(*) FROM \"Customer.db\" C WHERE C.FamilyName + C.FirstName LIKE '%田花%'", "1"},
      {"COUNT(DISTINCT)", "", "SELECT COUNT(DISTINCT R.CustomerShopID) FROM \"Slip_R.db\" R", "2"},
      {"GROUP BY with HAVING", "",
       "SELECT R.CustomerShopID,COUNT(R.SlipID) AS CNT FROM \"Slip_R.db\" R GROUP BY R.CustomerShopID HAVING "
       "COUNT(R.SlipID)>1",
       "1|2"},
      {"UNION with ORDER BY", "",
       "SELECT R.ShopID, R.SlipID FROM \"Slip_R.db\" R WHERE R.ShopID=1 UNION SELECT C.ShopID, C.CustomerID "
       "FROM "
       "\"Customer.db\" C WHERE C.ShopID=2 ORDER BY ShopID, SlipID",
       "1|1;1|2;2|12"},
      {"LEFT OUTER JOIN with an extra ON condition", "",
       "SELECT R.SlipID, C.FamilyName FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C ON "
       "(R.CustomerShopID=C.ShopID "
       "AND R.CustomerID=C.CustomerID AND C.ShopID=1) ORDER BY R.ShopID, R.SlipID",
       "1|山田;2|佐藤;1|NULL"},
      {"nested LEFT OUTER JOINs in parentheses", "",
       "SELECT COUNT(*) FROM ( (\"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C ON "
       "(R.CustomerShopID=C.ShopID AND "
       "R.CustomerID=C.CustomerID)) LEFT OUTER JOIN \"~Ranking_Shop.db\" K ON (R.ShopID=K.ShopID) )",
       "3"},
      {"comma-joined table after a bracketed ON", "",
       "SELECT R.SlipID, C.FamilyName, G.\"Month\" FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C ON "
       "(R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID), \"Target.db\" G WHERE R.ShopID=2",
       "1|abc|3"},
      {"comma-joined table after an ON without brackets", "",
       "SELECT R.SlipID, C.FamilyName, G.\"Month\" FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C ON "
       "R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID, \"Target.db\" G WHERE R.ShopID=2",
       "1|abc|3"},
      {"several joins, then a comma-joined table", "",
       "SELECT K.\"総売上\", G.\"Year\" FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C ON "
       "(R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID) LEFT OUTER JOIN \"~Ranking_Shop.db\" K ON "
       "R.ShopID=K.ShopID, \"Target.db\" G WHERE R.ShopID=2",
       "1500|2020"},
      {"sub-select inside ON, then a comma-joined table", "",
       "SELECT R.SlipID, C.FamilyName, G.\"Month\" FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C ON "
       "(R.CustomerID=C.CustomerID AND C.ShopID IN (SELECT S.ShopID FROM \"_Slip.db\" S WHERE S.SlipID=7)), "
       "\"Target.db\" G WHERE R.ShopID=1 ORDER BY R.SlipID",
       "1|山田|3;2|佐藤|3"},
      {"comma-joined tables before a join keep working", "",
       "SELECT COUNT(*) FROM \"Target.db\" G, \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C ON "
       "(R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID) WHERE C.FamilyName=\"佐藤\"",
       "1"},
      {"IN sub-select", "",
       "SELECT COUNT(*) FROM \"Customer.db\" C WHERE C.CustomerID IN (SELECT R.CustomerID FROM \"Slip_R.db\" "
       "R WHERE "
       "R.IsClaim=false)",
       "2"},
      {"NOT IN sub-select", "",
       "SELECT C.CustomerID FROM \"Customer.db\" C WHERE C.CustomerID NOT IN (SELECT R.CustomerID FROM "
       "\"Slip_R.db\" R "
       "WHERE R.IsClaim=false)",
       "12"},
      {"SELECT DISTINCT(x)", "", "SELECT DISTINCT(R.ShopID) FROM \"Slip_R.db\" R ORDER BY R.ShopID", "1;2"},
      {"MAX( x) with a blank, implicit join", "",
       "SELECT MAX( T.\"No\") FROM \"Slip_R.db\" R, \"Slip_T.db\" T WHERE R.ShopID=T.ShopID AND "
       "R.SlipID=T.SlipID",
       "2"},
      {"64-bit arithmetic", "", "SELECT MAX(C.ShopID*10000000000+C.CustomerID) FROM \"Customer.db\" C",
       "20000000012"},
      {"negative type counts: SUM(CAST(CAST(type-1 AS BOOLEAN) AS INT)-1)", "",
       "SELECT SUM(CAST(CAST(R.CustomerTypeID-1 AS BOOLEAN) AS INT)-1) AS NewCNT FROM \"Slip_R.db\" R", "-1"},
      {"month move flag from EXTRACT inside CAST AS BOOLEAN", "",
       "SELECT CAST(CAST((EXTRACT(YEAR FROM M1.\"Date\")*100 + EXTRACT(MONTH FROM "
       "M1.\"Date\"))-(EXTRACT(YEAR FROM "
       "R.\"Date\")*100 + EXTRACT(MONTH FROM R.\"Date\")) AS BOOLEAN) AS INT) AS Moved FROM \"Slip_R.db\" R, "
       "\"Slip_R.db\" M1 WHERE R.ShopID=1 AND M1.ShopID=1 ORDER BY R.SlipID, M1.SlipID",
       "0;1;1;0"},
      {"UPDATE of a Japanese column through an alias",
       "UPDATE \"~Ranking_Shop.db\" D SET D.\"総売上\"=0 WHERE D.ShopID=2",
       "SELECT SUM(\"総売上\") FROM \"~ranking_shop.DB\"", "4000"},
      {"ranking join: C.*, R.* over mixed-case work tables", "",
       "SELECT C.*,R.*,K.\"総売上\" FROM ( (\"~RANKING_shop.db\" K LEFT OUTER JOIN \"Slip_R.db\" R ON "
       "(K.ShopID=R.ShopID)) "
       "LEFT OUTER JOIN \"Customer.db\" C ON (R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID) ) "
       "WHERE "
       "R.SlipID=2",
       "1|11|佐藤|NULL|サトウ|" + Num(EncodeDate(1800, 7, 7)) + "|B@x.jp|1|2|" +
           Num(EncodeDate(2020, 2, 10)) + "|1|11|3|3000|0|2|4000"},
      {"a typeset minus outside quotes, kept inside", "",
       "SELECT MAX(R.\"Date\") \u2212 MIN(R.\"Date\"), '\u2212' FROM \"Slip_R.db\" R", "76|\u2212"},
      {"four-level type flag: 1 for the type, 0 for the others", "",
       "SELECT CAST(CAST(CAST(CAST(V.CustomerTypeID-1 AS BOOLEAN) AS INTEGER)-1 AS BOOLEAN) AS INTEGER) FROM "
       "\"Slip_V.db\" V ORDER BY V.ShopID, V.SlipID",
       "1;0;0"},
      {"four-level flag over NamedStaffID-NamedStaffID: 1 when named, null when not", "",
       "SELECT CAST(CAST(CAST(CAST(V.NamedStaffID-V.NamedStaffID AS BOOLEAN) AS INTEGER)-1 AS BOOLEAN) AS "
       "INTEGER) FROM \"Slip_V.db\" V ORDER BY V.ShopID, V.SlipID",
       "1;NULL;1"},
      {"CAST(x/x AS INTEGER) with x 2, 0 and null", "",
       "SELECT CAST(V.TechCount/V.TechCount AS INTEGER) FROM \"Slip_V.db\" V ORDER BY V.ShopID, V.SlipID",
       "1;NULL;NULL"},
      {"SUM(x/x*money) takes only the rows where x is not 0 or null", "",
       "SELECT SUM(V.TechCount/V.TechCount*V.TechSalesWithoutTax), SUM(CAST(V.TechCount/V.TechCount AS "
       "INTEGER)) FROM \"Slip_V.db\" V",
       "1000|1"},
      {"MIN(EXTRACT(YEAR ...)) and MONTH, grouped", "",
       "SELECT V.ShopID, MIN(EXTRACT(YEAR FROM V.\"Date\")) AS Y, MIN(EXTRACT(MONTH FROM V.\"Date\")) AS M FROM "
       "\"Slip_V.db\" V GROUP BY V.ShopID",
       "1|2020|1;2|2020|3"},
      {"R2.D-R1.\"Date\" BETWEEN the band's columns", "",
       "SELECT C.CycleID, COUNT(*) FROM \"Slip_V.db\" R1, \"Slip_V.db\" R2, \"Cycle.db\" C WHERE R1.ShopID=1 AND "
       "R2.ShopID=1 AND R2.D-R1.\"Date\" BETWEEN C.MinDays AND C.MaxDays GROUP BY C.CycleID",
       "1|2;2|1"},
      {"V.\"Date\" BETWEEN R.\"Date\"+1 AND :END", "",
       "SELECT COUNT(*) FROM \"Slip_R.db\" R, \"Slip_V.db\" V WHERE V.\"Date\" BETWEEN R.\"Date\"+1 AND :END",
       "1", EncodeDate(2020, 2, 10)},
      {"a 64-bit customer key IN a sub-select", "",
       "SELECT COUNT(*) FROM \"Customer.db\" C WHERE C.ShopID*10000000000+C.CustomerID IN (SELECT "
       "R.CustomerShopID*10000000000+R.CustomerID FROM \"Slip_R.db\" R WHERE R.IsClaim=false)",
       "2"},
      {"literal with milliseconds at the end of the day", "",
       "SELECT COUNT(*) FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN '03/31/2020' AND '03/31/2020 23:59:59.999'",
       "1"},
      {"text order is CP932 byte order", "",
       "SELECT C.KanaFamilyName FROM \"Customer.db\" C ORDER BY C.KanaFamilyName", "アイ;サトウ;ヤマダ"},
  };
  // Each row has its own try block and trace name, so an idiom that fails is reported and the loop
  // goes on. A failed Exec also skips the Select of its row, and rows further down that build on
  // its change may then fail as well.
  for (const IdiomRow& row : rows) {
    SCOPED_TRACE(row.Name);
    try {
      // An empty literal has the terminating zero as its first character, so rows that only read
      // skip this block.
      if (row.Exec[0]) {
        // The query lives only in this block, so it is gone before the Select of the same row
        // opens.
        TQuery q;
        q.SetDatabaseName(db.Path());
        q.SetSQLText(QString::fromUtf8(row.Exec));
        q.ExecSQL();
      }
      QString got;
      // Zero stands for "no parameter", which works because the one :END in the table is a date in
      // 2020. A row with :END needs a TQuery to bind it; the others go through the shorter path
      // below.
      if (row.End > 0) {
        TQuery q;
        q.SetDatabaseName(db.Path());
        q.SetSQLText(QString::fromUtf8(row.Select));
        q.ParamByName(QStringLiteral("END")).SetAsDateTime(row.End);
        q.Open();
        // Joins the rows as Expected writes them, with a semicolon before each row but the first.
        // Only the first field is read, so a row with End set must select a single column, as the
        // COUNT(*) that uses it does.
        for (; !q.Eof(); q.Next()) got += (got.isEmpty() ? QString() : QStringLiteral(";")) + FieldText(q.Fields(0));
      } else {
        // Runs on the fixture's own session, while Exec went through a TQuery opened by database
        // name. A change made by Exec must therefore be visible to both.
        got = QueryText(db.Session(), QString::fromUtf8(row.Select));
      }
      // Compared as std::string, so GoogleTest prints both sides of a mismatch as text, Japanese
      // included.
      EXPECT_EQ(got.toStdString(), row.Expected.toStdString()) << row.Name;
    } catch (const Exception& e) {
      // Turns an exception from either statement into a failure of this row; left uncaught, it
      // would end the test and leave the rest of the table unchecked.
      ADD_FAILURE() << row.Name << ": " << e.what();
    }
  }
}

// Covers three sides of binding: names that differ only in case are one parameter, a bound value
// is never read as SQL, and a parameter left without a value stops Open with an error.
TEST(SqlDialect, ParametersAreBoundByNameWithoutCase) {
  DbFolder db;
  db.Fill();
  TQuery q;
  q.SetDatabaseName(db.Path());
  q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"Slip_R.db\" R"));
  // The text has four markers but three parameters, since :SHOPID and :ShopId fold into one. A
  // value set once has to reach both places.
  q.SQL().Add(
      QStringLiteral("WHERE R.ShopID=:SHOPID AND R.\"Date\" BETWEEN :START AND :End AND R.ShopID=:ShopId"));
  // An assert and not an expect: with another count the lookups by name below would say little.
  ASSERT_EQ(q.Params().Count(), 3);
  // The third spelling of the same name, matching neither marker letter for letter.
  q.ParamByName(QStringLiteral("shopid")).SetAsInteger(1);
  q.ParamByName(QStringLiteral("START")).SetAsDateTime(EncodeDate(2020, 1, 1));
  // The last millisecond of the month, so a slip dated 31 January with a time of day would still
  // be in range. Of the two slips of shop 1, the one of 15 January counts and the one of 10
  // February does not, which gives 1.
  q.ParamByName(QStringLiteral("END")).SetAsDateTime(EncodeDateTime(2020, 1, 31, 23, 59, 59, 999));
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("CNT")).AsInteger(), 1);
  // A value that looks like SQL stays a value.
  TQuery s;
  s.SetDatabaseName(db.Path());
  s.SetSQLText(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"Customer.db\" C WHERE C.FamilyName=:NAME"));
  // Pasted into the text, this value would close the quote and add a condition that is true for
  // each customer. Bound, it is just a name nobody has, so the count is 0.
  s.ParamByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("x' OR '1'='1"));
  s.Open();
  EXPECT_EQ(s.FieldByName(QStringLiteral("CNT")).AsInteger(), 0);
  // A parameter without a value is an error naming it.
  TQuery u;
  u.SetDatabaseName(db.Path());
  u.SetSQLText(QStringLiteral("SELECT * FROM \"Customer.db\" WHERE ShopID=:SHOPID"));
  try {
    // The error is due at Open and no earlier: SetSQLText stands outside the try block, so an
    // exception there would fail the test.
    u.Open();
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& e) {
    // The message must hold the parameter's name, so that the query at fault can be told from it.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("SHOPID"))) << e.what();
  }
}

// Both tables have ShopID and CustomerID, so the joined result would hold each name twice. The
// first keeps its name and the second gets the suffix _1: ShopID is the customer's and ShopID_1
// the slip's. The test also checks that columns keep their declared types through the join and the
// grouping.
TEST(SqlDialect, DuplicateColumnNamesAndTypesOfResults) {
  DbFolder db;
  db.Fill();
  TQuery q;
  q.SetDatabaseName(db.Path());
  // Grouping by the slip's shop and number makes one group of each slip, so there are three rows
  // and Sales is the amount of a single slip.
  q.SetSQLText(
      QStringLiteral("SELECT C.*, R.*, SUM(R.TechSalesWithoutTax) AS Sales, COUNT(*) AS CNT FROM "
                     "\"Customer.db\" C, \"Slip_R.db\" R "
                     "WHERE C.ShopID=R.CustomerShopID AND C.CustomerID=R.CustomerID GROUP BY R.ShopID, "
                     "R.SlipID ORDER BY R.ShopID, R.SlipID"));
  q.Open();
  // Asserted first, because Locate below searches by this generated name.
  ASSERT_NE(q.FindField(QStringLiteral("ShopID_1")), nullptr);
  ASSERT_NE(q.FindField(QStringLiteral("CustomerID_1")), nullptr);
  // Goes to shop 2, slip 1, the last in the ORDER BY; the value checks below are about this row.
  q.Last();
  EXPECT_EQ(q.FieldByName(QStringLiteral("ShopID")).AsInteger(), 2);  // the customer's, first occurrence
  EXPECT_EQ(q.FieldByName(QStringLiteral("FamilyName")).DataType(), TFieldType::ftString);
  // The declared length of the column and not that of the value: the name in this row, abc, has
  // three characters.
  EXPECT_EQ(q.FieldByName(QStringLiteral("FamilyName")).Size(), 20);
  EXPECT_EQ(q.FieldByName(QStringLiteral("Date")).DataType(), TFieldType::ftDate);
  EXPECT_EQ(q.FieldByName(QStringLiteral("Sales")).DataType(), TFieldType::ftCurrency);
  EXPECT_EQ(q.FieldByName(QStringLiteral("CNT")).DataType(), TFieldType::ftInteger);
  EXPECT_EQ(q.FieldByName(QStringLiteral("Sales")).AsCurrency(), Currency(1500));
  EXPECT_EQ(q.RecordCount(), 3);
  // The field names are parted by a semicolon and the values follow in the same order. Searching
  // by ShopID_1 looks for the slip's shop, so 1 and 2 find slip 2 of shop 1, whose customer is 佐藤.
  // The cursor moves there from the last row.
  EXPECT_TRUE(q.Locate(QStringLiteral("ShopID_1;SlipID"), {1, 2}));
  EXPECT_EQ(q.FieldByName(QStringLiteral("FamilyName")).AsString(), QStringLiteral("佐藤"));
}

// Edits and deletes made through a result opened with RequestLive must reach the table itself. The
// second half shows the limit: an aggregate has no table row to write to, so the request is not
// granted although Open succeeds.
TEST(SqlDialect, LiveQueryResultsWriteThrough) {
  DbFolder db;
  db.Fill();
  TQuery q;
  q.SetDatabaseName(db.Path());
  q.RequestLive = true;
  q.SetSQLText(QStringLiteral("SELECT R.* FROM \"Slip_R.db\" R WHERE R.\"Date\" BETWEEN :START AND :END"));
  q.ParamByName(QStringLiteral("START")).SetAsDate(EncodeDate(2020, 1, 1));
  q.ParamByName(QStringLiteral("END")).SetAsDate(EncodeDate(2020, 12, 31));
  q.Open();
  // Asserted before the loop, since each Edit and Post below depends on the result being live.
  ASSERT_TRUE(q.CanModify());
  int n = 0;
  for (; !q.Eof(); q.Next()) {
    q.Edit();
    // CustomerTypeID is not part of the WHERE clause, so the edited row stays in the result and
    // the loop meets each slip once.
    q.FieldByName(QStringLiteral("CustomerTypeID")).SetAsInteger(9);
    q.Post();
    ++n;
  }
  EXPECT_EQ(n, 3);
  // Read back through the fixture's session and not through q, so the sum shows what the table
  // holds: 3 slips times 9 is 27.
  EXPECT_EQ(QueryText(db.Session(), QStringLiteral("SELECT SUM(CustomerTypeID) FROM \"Slip_R.db\"")),
            QStringLiteral("27"));
  // The loop ended past the last row, so the cursor must return to a row before Delete has one to
  // remove.
  q.First();
  q.Delete();
  EXPECT_EQ(QueryText(db.Session(), QStringLiteral("SELECT COUNT(*) FROM \"Slip_R.db\"")),
            QStringLiteral("2"));
  TQuery agg;
  agg.SetDatabaseName(db.Path());
  agg.RequestLive = true;
  agg.SetSQLText(QStringLiteral("SELECT COUNT(*) AS N FROM \"Slip_R.db\""));
  agg.Open();
  EXPECT_FALSE(agg.CanModify());
  // Edit and the assignment stand outside EXPECT_THROW, so both must pass even on a result that
  // cannot be modified. The refusal comes at Post.
  agg.Edit();
  agg.FieldByName(QStringLiteral("N")).SetAsInteger(1);
  EXPECT_THROW(agg.Post(), EDatabaseError);
}

// Expression columns take the type their operands declare, whatever the rows hold (an
// empty result included), so money keeps its format and AsCurrency.
TEST(SqlDialect, ExpressionColumnsTakeTheirOperandsTypes) {
  DbFolder db;
  db.Fill();
  // An expression over Slip_T and the type its column must report. The loop puts Expr into a full
  // query under the name X.
  struct Row {
    const char* Expr;
    TFieldType Type;
  };
  // The rules behind the list: money stays money under a minus sign, in sums, in products with a
  // number on either side, in CASE with a plain 0, and when divided by a count. Money divided by
  // money is a ratio and becomes a float. Counts and sums of integers stay integer, but an integer
  // division is a float, since 7/2 gives 3.5 in this dialect.
  const Row rows[] = {
      {"SUM(T.Price*T.\"Count\")", TFieldType::ftCurrency},
      {"T.Price*T.\"Count\"", TFieldType::ftCurrency},
      {"T.\"Count\"*T.Price", TFieldType::ftCurrency},
      {"T.Price*1.08", TFieldType::ftCurrency},
      {"-T.Price", TFieldType::ftCurrency},
      {"(T.Price+T.Price)*2", TFieldType::ftCurrency},
      {"SUM(T.Price)/COUNT(*)", TFieldType::ftCurrency},
      {"CASE WHEN T.\"No\"=1 THEN T.Price ELSE 0 END", TFieldType::ftCurrency},
      {"SUM(CASE WHEN T.\"No\"=1 THEN T.Price*T.\"Count\" ELSE 0 END)", TFieldType::ftCurrency},
      {"COUNT(*)", TFieldType::ftInteger},
      {"COUNT(*)*2", TFieldType::ftInteger},
      {"COUNT(DISTINCT T.SlipID)+1", TFieldType::ftInteger},
      {"T.\"Count\"+T.\"No\"", TFieldType::ftInteger},
      {"SUM(CASE WHEN T.\"No\"=1 THEN 1 ELSE 0 END)", TFieldType::ftInteger},
      {"T.\"Count\"/2", TFieldType::ftFloat},
      {"T.Price/T.Price", TFieldType::ftFloat},
  };
  // The second condition leaves no slip line, so a plain expression returns no row and a SUM
  // returns null. With no value to look at, the type can only come from the declared operands, and
  // it must be the same as in the first pass.
  for (const char* where : {"", " WHERE T.ShopID=99"}) {
    for (const Row& r : rows) {
      // Both texts go into one arg call, which fills the two places in a single pass; a percent
      // sign inside an expression would not be taken for a place marker.
      const QString sql =
          QStringLiteral("SELECT %1 AS X FROM \"Slip_T.db\" T%2").arg(QString::fromUtf8(r.Expr), QString::fromUtf8(where));
      SCOPED_TRACE(sql.toStdString());
      TQuery q;
      q.SetDatabaseName(db.Path());
      q.SetSQLText(sql);
      try {
        q.Open();
      } catch (const Exception& e) {
        ADD_FAILURE() << e.what();
        // Without an open result there is no column X to ask, so the next expression is tried.
        continue;
      }
      // Compares the names of the types, so a mismatch is reported in words and not as two enum
      // numbers.
      EXPECT_EQ(FieldTypeName(q.FieldByName(QStringLiteral("X")).DataType()).toStdString(),
                FieldTypeName(r.Type).toStdString());
    }
  }
  TQuery q;
  q.SetDatabaseName(db.Path());
  // The same money expression as in the list, now checked for its value and for how it is shown.
  q.SetSQLText(QStringLiteral("SELECT SUM(T.Price*T.\"Count\") AS Sales, COUNT(*) AS CNT FROM \"Slip_T.db\" T"));
  q.Open();
  TField& sales = q.FieldByName(QStringLiteral("Sales"));
  EXPECT_EQ(sales.AsCurrency(), Currency(3000));
  // The format groups thousands, so 3000 shows as 3,000. It acts on DisplayText, while AsCurrency
  // gives the bare amount.
  sales.DisplayFormat = QStringLiteral("#,##0");
  EXPECT_EQ(sales.DisplayText(), QStringLiteral("3,000"));
  EXPECT_EQ(q.FieldByName(QStringLiteral("CNT")).AsString(), QStringLiteral("2"));
}

// A live result re-reads its row before an edit and checks it before the post: a row that
// another PC changed is edited as it now stands, one it deleted (or replaced under the
// same row number) is reported, never overwritten.
TEST(SqlDialect, LiveQueryRereadsTheRowBeforeEditAndPost) {
  // Two connections to one database play two PCs. Each of the three slips meets one conflict:
  // changed before the edit, deleted before the edit, and replaced between edit and post. The
  // ORDER BY fixes which slip is met when.
  DbFolder db;
  db.Fill();
  TDbSession other(db.Path());  // another PC
  TQuery q;
  q.SetDatabaseName(db.Path());
  q.RequestLive = true;
  q.SetSQLText(QStringLiteral("SELECT R.ShopID, R.SlipID, R.TechCount FROM \"Slip_R.db\" R ORDER BY R.ShopID, R.SlipID"));
  q.Open();
  ASSERT_TRUE(q.CanModify());
  // The value read at Open. The update below goes past q, which still holds this 0 until Edit
  // reads the row again.
  EXPECT_EQ(q.FieldByName(QStringLiteral("TechCount")).AsInteger(), 0);
  other.ExecSql(QStringLiteral("UPDATE \"Slip_R.db\" SET TechCount=5 WHERE ShopID=1 AND SlipID=1"));
  q.Edit();
  EXPECT_EQ(q.FieldByName(QStringLiteral("TechCount")).AsInteger(), 5);
  // Adds to the value just re-read: 5+1 = 6. Had Edit kept the row from Open, the result would be
  // 0+1 = 1 and the other PC's change would be lost.
  q.FieldByName(QStringLiteral("TechCount")).SetAsInteger(q.FieldByName(QStringLiteral("TechCount")).AsInteger() + 1);
  q.Post();
  EXPECT_EQ(QueryText(other, QStringLiteral("SELECT TechCount FROM \"Slip_R.db\" WHERE ShopID=1 AND SlipID=1")),
            QStringLiteral("6"));

  // Deleted before the edit.
  q.Next();
  // q has already moved to this slip, so it stands on a row it still holds but the table no longer
  // has.
  other.ExecSql(QStringLiteral("DELETE FROM \"Slip_R.db\" WHERE ShopID=1 AND SlipID=2"));
  try {
    q.Edit();
    ADD_FAILURE() << "edited a row another PC deleted";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("削除されました"))) << e.what();
  }
  // A refused Edit must not leave the dataset half in edit mode; the move to the last row below
  // starts from browse state.
  EXPECT_EQ(q.State(), TDataSetState::dsBrowse);

  // Replaced between the edit and the post: the last row's number goes to a new row.
  q.Last();
  // This Edit succeeds because slip 1 of shop 2 is still there, so the re-read at Edit cannot
  // catch what follows. Only the check at Post can.
  q.Edit();
  other.ExecSql(QStringLiteral("DELETE FROM \"Slip_R.db\" WHERE ShopID=2 AND SlipID=1"));
  // The new slip has another key and a TechCount of its own, 1, so a post that landed on it would
  // show as a 9 in the final comparison.
  other.ExecSql(QStringLiteral("INSERT INTO \"Slip_R.db\" (ShopID, SlipID, TechCount) VALUES (2, 5, 1)"));
  q.FieldByName(QStringLiteral("TechCount")).SetAsInteger(9);
  try {
    q.Post();
    ADD_FAILURE() << "posted over a row another PC replaced";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("削除されました"))) << e.what();
  }
  // Drops the refused 9 together with its edit before the table is compared.
  q.Cancel();
  // The final table shows that only the first edit got through: slip 1 of shop 1 has 6, slip 2
  // stays deleted, and the new slip 5 of shop 2 keeps its 1.
  EXPECT_EQ(QueryText(other, QStringLiteral("SELECT ShopID, SlipID, TechCount FROM \"Slip_R.db\" ORDER BY ShopID, SlipID")),
            QStringLiteral("1|1|6;2|5|1"));
}

}  // namespace
}  // namespace vesmar::test
