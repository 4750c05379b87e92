/*
 * Builds a small set of tables with known rows in a test folder and turns query results into text
 * that a test can compare. The session is taken on construction, while the tables exist only once
 * Fill has run, which creates each one before inserting into it. Rows go in by three routes: SQL
 * on the session, a query with parameters, and a table object; the last two are pointed at the
 * database by the folder's path. Reading back goes through a query object or straight through the
 * session, and both ways format values alike.
 */
#include "DbFixture.h"

#include "platform/db/SqlTranslator.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace vesmar::test {

DbFolder::DbFolder() { FSession = TDbSession::ForFolder(FFolder.Path()); }

DbFolder::~DbFolder() {
  // The fixture's own reference goes first, then the sessions held for the thread. FFolder is
  // destroyed after this body, so the folder outlives both steps.
  FSession.reset();
  TDbSession::ReleaseThreadSessions();
}

void DbFolder::Fill() {
  TDbSession& s = *FSession;
  s.ExecSql(QStringLiteral(
      "CREATE TABLE \"Slip_R.db\" (ShopID SMALLINT, SlipID INTEGER, \"Date\" DATE, CustomerShopID SMALLINT, "
      "CustomerID INTEGER, TechCount SMALLINT, TechSalesWithoutTax MONEY, IsClaim BOOLEAN, CustomerTypeID "
      "SMALLINT, "
      "PRIMARY KEY (ShopID, SlipID))"));
  const QString ins = QStringLiteral("INSERT INTO \"Slip_R.db\" VALUES (:A,:B,:C,:D,:E,:F,:G,:H,:I)");
  TQuery q;
  q.SetDatabaseName(Path());
  q.SetSQLText(ins);
  struct R {
    int shop, slip;
    TDateTime date;
    int cshop, cust, tech;
    double sales;
    bool claim;
    int type;
  };
  // SlipID repeats between shops; only the pair (ShopID, SlipID) is unique. Each customer pair,
  // such as (2, 12), has its match in Customer below.
  const R rows[] = {{1, 1, EncodeDate(2020, 1, 15), 1, 10, 0, 0, false, 1},
                    {1, 2, EncodeDate(2020, 2, 10), 1, 11, 3, 3000, false, 2},
                    {2, 1, EncodeDate(2020, 3, 31), 2, 12, 2, 1500, true, 3}};
  // One query object serves every row, so each pass sets all nine parameters and nothing carries
  // over from the row before.
  for (const R& r : rows) {
    q.ParamByName(QStringLiteral("A")).SetAsInteger(r.shop);
    q.ParamByName(QStringLiteral("B")).SetAsInteger(r.slip);
    q.ParamByName(QStringLiteral("C")).SetAsDate(r.date);
    q.ParamByName(QStringLiteral("D")).SetAsInteger(r.cshop);
    q.ParamByName(QStringLiteral("E")).SetAsInteger(r.cust);
    q.ParamByName(QStringLiteral("F")).SetAsInteger(r.tech);
    q.ParamByName(QStringLiteral("G")).SetAsCurrency(Currency(r.sales));
    q.ParamByName(QStringLiteral("H")).SetAsBoolean(r.claim);
    q.ParamByName(QStringLiteral("I")).SetAsInteger(r.type);
    q.ExecSQL();
  }
  TTable c(QStringLiteral("Customer.db"));
  c.SetDatabaseName(Path());
  // The fields and the primary index must be defined before CreateTable, and the table opened
  // before Append.
  c.FieldDefs().AddParadox(QStringLiteral("ShopID"), QStringLiteral("S"));
  c.FieldDefs().AddParadox(QStringLiteral("CustomerID"), QStringLiteral("I"));
  c.FieldDefs().AddParadox(QStringLiteral("FamilyName"), QStringLiteral("A20"));
  c.FieldDefs().AddParadox(QStringLiteral("FirstName"), QStringLiteral("A20"));
  c.FieldDefs().AddParadox(QStringLiteral("KanaFamilyName"), QStringLiteral("A20"));
  c.FieldDefs().AddParadox(QStringLiteral("Birthday"), QStringLiteral("D"));
  c.FieldDefs().AddParadox(QStringLiteral("Email1"), QStringLiteral("A60"));
  c.IndexDefs().Add(QString(), QStringLiteral("ShopID;CustomerID"), ixPrimary);
  c.CreateTable();
  c.Open();
  struct C {
    int shop, cust;
    const char* fam;
    const char* first;
    const char* kana;
    TDateTime birth;
    const char* mail;
  };
  // A nullptr marks a field to leave unset. The last birthday is given as a plain day number, not
  // through EncodeDate.
  const C customers[] = {{1, 10, "山田", "花子", "ヤマダ", EncodeDate(1985, 5, 20), "a@x.jp"},
                         {1, 11, "佐藤", nullptr, "サトウ", EncodeDate(1800, 7, 7), "B@x.jp"},
                         {2, 12, "abc", "Def", "アイ", 16, nullptr}};
  for (const C& r : customers) {
    c.Append();
    c.FieldByName(QStringLiteral("ShopID")).SetAsInteger(r.shop);
    c.FieldByName(QStringLiteral("CustomerID")).SetAsInteger(r.cust);
    c.FieldByName(QStringLiteral("FamilyName")).SetAsString(QString::fromUtf8(r.fam));
    // Skipping the assignment leaves the field as Append made it, instead of storing a string
    // converted from nullptr.
    if (r.first) c.FieldByName(QStringLiteral("FirstName")).SetAsString(QString::fromUtf8(r.first));
    c.FieldByName(QStringLiteral("KanaFamilyName")).SetAsString(QString::fromUtf8(r.kana));
    c.FieldByName(QStringLiteral("Birthday")).SetAsDateTime(r.birth);
    if (r.mail) c.FieldByName(QStringLiteral("Email1")).SetAsString(QString::fromUtf8(r.mail));
    c.Post();
  }
  c.Close();
  s.ExecSql(QStringLiteral(
      "CREATE TABLE \"Slip_T.db\" (ShopID SMALLINT, SlipID INTEGER, \"No\" SMALLINT, "
      "\"Count\" SMALLINT, \"Time\" TIME, Price MONEY, PRIMARY KEY (ShopID, SlipID, \"No\"))"));
  // Both lines belong to slip (1, 2) and agree with its Slip_R row: the counts 2 + 1 give
  // TechCount 3, and 2 * 1000 + 1 * 1000 gives sales of 3000.
  s.ExecSql(QStringLiteral("INSERT INTO \"Slip_T.db\" VALUES (1, 2, 1, 2, 0.5, 1000)"));
  s.ExecSql(QStringLiteral("INSERT INTO \"Slip_T.db\" VALUES (1, 2, 2, 1, 0.75, 1000)"));
  s.ExecSql(
      QStringLiteral("CREATE TABLE \"Target.db\" (\"Year\" SMALLINT, \"Month\" SMALLINT, Amount MONEY)"));
  s.ExecSql(QStringLiteral("INSERT INTO \"Target.db\" VALUES (2020, 3, 500000)"));
  s.ExecSql(QStringLiteral("CREATE TABLE \"_Slip.db\" (ShopID SMALLINT, SlipID INTEGER)"));
  s.ExecSql(QStringLiteral("INSERT INTO \"_Slip.db\" VALUES (1, 7)"));
  s.ExecSql(QStringLiteral("CREATE TABLE \"__Tmp.db\" (ID INTEGER)"));
  s.ExecSql(QStringLiteral("CREATE TABLE \"~Work.db\" (ID INTEGER, Caption CHAR(10))"));
  s.ExecSql(QStringLiteral("INSERT INTO \"~Work.db\" VALUES (1, 'a')"));
  s.ExecSql(QStringLiteral("INSERT INTO \"~Work.db\" VALUES (2, 'b')"));
  // Visit rows with a named staff member or none, a count of 2, 0 or none, and the bands of
  // a visit cycle.
  s.ExecSql(QStringLiteral(
      "CREATE TABLE \"Slip_V.db\" (ShopID SMALLINT, SlipID INTEGER, \"Date\" DATE, D DATE, StaffID SMALLINT, "
      "NamedStaffID SMALLINT, CustomerTypeID SMALLINT, TechCount SMALLINT, TechSalesWithoutTax MONEY, "
      "PRIMARY KEY (ShopID, SlipID))"));
  // The staff member and the count are held as text so that NULL can be put into the SQL as a bare
  // keyword.
  const struct {
    int shop, slip;
    TDateTime date;
    const char* named;
    int type;
    const char* count;
    int sales;
  } visits[] = {{1, 1, EncodeDate(2020, 1, 15), "2", 1, "2", 1000},
                {1, 2, EncodeDate(2020, 2, 10), "NULL", 2, "0", 500},
                {2, 1, EncodeDate(2020, 3, 31), "3", 3, "NULL", 700}};
  // %1 fills both ShopID and StaffID, and %3 both dates. Each arg call takes the lowest markers
  // left, so the call order matters: the second visit ends in 1, NULL, 2, 0, 500.
  for (const auto& v : visits)
    s.ExecSql(QStringLiteral("INSERT INTO \"Slip_V.db\" VALUES (%1, %2, %3, %3, %1, %4, %5, %6, %7)")
                  .arg(v.shop)
                  .arg(v.slip)
                  .arg(FloatToStr(v.date), QString::fromUtf8(v.named))
                  .arg(v.type)
                  .arg(QString::fromUtf8(v.count))
                  .arg(v.sales));
  s.ExecSql(QStringLiteral("CREATE TABLE \"Cycle.db\" (CycleID SMALLINT, MinDays SMALLINT, MaxDays SMALLINT)"));
  // The bands meet without overlapping. The Slip_V dates lie 26 and 50 days apart, the two ends of
  // band 2.
  s.ExecSql(QStringLiteral("INSERT INTO \"Cycle.db\" VALUES (1, 0, 25)"));
  s.ExecSql(QStringLiteral("INSERT INTO \"Cycle.db\" VALUES (2, 26, 50)"));
  s.ExecSql(QStringLiteral("CREATE TABLE \"~Ranking_Shop.db\" (ShopID SMALLINT, \"総売上\" MONEY)"));
  // These totals are set by hand, not summed: shop 1 has 4000 here, but 3000 in Slip_R.
  s.ExecSql(QStringLiteral("INSERT INTO \"~Ranking_Shop.db\" VALUES (1, 4000)"));
  s.ExecSql(QStringLiteral("INSERT INTO \"~Ranking_Shop.db\" VALUES (2, 1500)"));
}

QString FieldText(const TField& f) {
  const QVariant v = f.Value();
  if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
  // Doubles go through FloatToStr here and in QueryText's direct branch; change both together, or
  // the same value could read differently by connection.
  if (v.typeId() == QMetaType::Double) return FloatToStr(v.toDouble());
  return v.toString();
}

QString QueryText(TDbSession& session, const QString& sql) {
  // The query object below is given only a folder name, so it cannot be told to use this
  // particular session; one that is not the folder's shared session has to run the SQL itself.
  if (TDbSession::ForFolder(session.Folder()).get() != &session) {
    // A connection of its own (another PC): the translated statement run on it.
    TSqlTranslator tr(session);
    QStringList rows;
    // Only the first statement of the translation is run.
    for (const auto& row : session.SelectRows(tr.Translate(sql).Statements.front())) {
      QStringList cols;
      for (const QVariant& v : row)
        cols << (v.isNull()                        ? QStringLiteral("NULL")
                 : v.typeId() == QMetaType::Double ? FloatToStr(v.toDouble())
                                                   : v.toString());
      rows << cols.join(u'|');
    }
    return rows.join(u';');
  }
  TQuery q;
  q.SetDatabaseName(session.Folder());
  q.SetSQLText(sql);
  q.Open();
  QStringList rows;
  // An empty result gives an empty string. Selecting ID and Caption from ~Work in ID order gives
  // "1|a;2|b"; separators inside values are not escaped.
  for (; !q.Eof(); q.Next()) {
    QStringList cols;
    for (int i = 0; i < q.FieldCount(); ++i) cols << FieldText(q.Fields(i));
    rows << cols.join(u'|');
  }
  return rows.join(u';');
}

}  // namespace vesmar::test
