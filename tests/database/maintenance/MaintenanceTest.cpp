// The start-up maintenance on real data folders: a temporary program folder with its own
// Vesmar_J.ini, the SQLite database read back with the sqlite3 program, Db_Check.log read
// back with iconv and the settings with crudini.

#include "database/DModuleMaintenance.h"
#include "database/DatabaseStatistics.h"
#include "platform/rtl/TextLiterals.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"
#include "database/TableCatalogue.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"
#include "ui/controls/XvWaitDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

using vesmar::test::FixedClock;
using vesmar::test::ReadBytes;
using vesmar::test::RunProgram;
using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;


class MaintenanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(FDir.Path()).mkpath(QStringLiteral("Database"));
    QDir(FDir.Path()).mkpath(QStringLiteral("Locks"));
    const QString ini =
        QStringLiteral(
            "[General]\r\nCompanyID=0\r\nShopID=1\r\n[Database]\r\nDatabaseDir=%1/Database\r\n"
            "LockFileDir=%1/Locks\r\nTempDir=%1/Temp\r\nLogDir=%1/Logs/Check\r\n")
            .arg(FDir.Path());
    WriteBytes(FDir.File(QStringLiteral("Vesmar_J.ini")), ini.toUtf8());
    FinalizeEnvironments();
    InitializeEnvironments({}, FDir.Path());
    FSession = TDbSession::ForFolder(Data());
  }
  void TearDown() override {
    FSession.reset();
    TDbSession::ReleaseThreadSessions();
    FinalizeEnvironments();
  }

  QString Data() const { return FDir.File(QStringLiteral("Database")); }
  QString LogFile() const { return FDir.File(QStringLiteral("Logs/Check/Db_Check.log")); }

  QStringList Sqlite(const QString& sql) const {
    const auto result =
        RunProgram(QStringLiteral("sqlite3"),
                   {QStringLiteral("-batch"), QStringLiteral("-cmd"), QStringLiteral(".timeout 20000"), QStringLiteral("-noheader"), QStringLiteral("-separator"),
                    QStringLiteral("|"), Data() + u'/' + QLatin1String(TDbSession::DatabaseFileName), sql});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.constData();
    return QString::fromUtf8(result.Out).split(u'\n', Qt::SkipEmptyParts);
  }
  QString One(const QString& sql) const {
    const QStringList rows = Sqlite(sql);
    return rows.isEmpty() ? QString() : rows.first();
  }
  QStringList Fields(const QString& table) const {
    QStringList names;
    for (const QString& row : Sqlite(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table)))
      names << row.section(u'|', 1, 1);
    return names;
  }
  // Db_Check.log as iconv reads it from CP932, and its raw bytes.
  QStringList LogFileLines() const {
    const auto result =
        RunProgram(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"),
                                             QStringLiteral("-t"), QStringLiteral("UTF-8"), LogFile()});
    EXPECT_EQ(result.ExitCode, 0) << result.Err.constData();
    QString text = QString::fromUtf8(result.Out);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    text.chop(2);
    return text.split(QStringLiteral("\r\n"));
  }
  QString Setting(const char* section, const char* key) const {
    const auto result = RunProgram(QStringLiteral("crudini"),
                                   {QStringLiteral("--get"), FDir.File(QStringLiteral("Vesmar_J.ini")),
                                    QLatin1String(section), QLatin1String(key)});
    return result.ExitCode == 0 ? QString::fromUtf8(result.Out).trimmed() : QStringLiteral("<none>");
  }

  void Create(const char* table, TTableShape shape = TTableShape::AsCreated) {
    TDModuleNew::CreateCatalogueTable(*FSession, *TTableCatalogue::FindTable(U(table)), shape);
  }
  // The table in its current shape without the given fields.
  void CreateWithout(const char* table, const std::set<QString>& omitted) {
    FSession->ExecNative(QStringLiteral("DROP TABLE IF EXISTS ") +
                         TDbSession::QuoteIdent(TDbSession::StripTableName(U(table))));
    FSession->SchemaChanged();
    const TCatalogueTable& t = *TTableCatalogue::FindTable(U(table));
    TTable creator;
    creator.SetDatabaseName(Data());
    creator.SetTableName(U(table));
    for (const TCatalogueField* f : TTableCatalogue::Fields(t))
      if (!omitted.count(U(f->Name)))
        creator.FieldDefs().AddParadox(U(f->Name), TTableCatalogue::TypeLetters(*f));
    creator.IndexDefs().Add(QString(), U(t.Primary), ixPrimary | ixUnique);
    creator.CreateTable();
    FSession->SchemaChanged();
  }

  TempFolder FDir;
  std::shared_ptr<TDbSession> FSession;
};

// The check lines of a table ("○T を確認しています", "T は最新です" ...), from its first check
// on (before it, the base tables were looked for).
QStringList ChecksOf(const QStringList& lines, const QString& table) {
  QStringList out;
  bool checking = false;
  for (const QString& line : lines) {
    const QString text = line.mid(line.indexOf(u']') + 1);
    QString rest = text.startsWith(u'○') || text.startsWith(u'◎') ? text.mid(1) : text;
    if (!rest.startsWith(table)) continue;
    rest = rest.mid(table.size());
    checking = checking || rest == U("を確認しています");
    if (checking && (rest == U("を確認しています") || rest == U("を再構築しています") ||
                     rest == U("を変更しました") || rest == U("は最新です") || rest == U("を作成しています")))
      out << text;
  }
  return out;
}

TEST_F(MaintenanceTest, EmptyFolderIsBuiltAndASecondStartChangesNothing) {
  FixedClock clock(EncodeDate(2024, 5, 1) + 10 / 24.0);
  ASSERT_FALSE(QFileInfo::exists(FDir.File(QStringLiteral("Logs/Check"))));
  TStringList list;
  list.Add(QStringLiteral("old line"));
  QStringList texts;
  EXPECT_TRUE(RunDatabaseMaintenance(&list, [&](QObject*, const QString& text) { texts << text; }));

  EXPECT_EQ(Fields(QStringLiteral("Reserved")).size(), 24);
  for (const char* t : {"Staff_PW", "DM_List", "DM_Mail", "Customer_Relation", "Cate_Count", "Customer"})
    EXPECT_FALSE(Fields(U(t)).isEmpty()) << t;
  EXPECT_EQ(One("SELECT COUNT(*) FROM Relation"), "5");
  EXPECT_EQ(One("SELECT FamilyName FROM Customer WHERE ShopID = 1 AND CustomerID = 0"), U("店顧客"));

  // the log file: CP932, CR LF, the time in brackets before each text, the same lines as
  // the list, and the texts the caller saw as they were written
  const QStringList lines = LogFileLines();
  EXPECT_EQ(lines, list.ToQStringList());
  ASSERT_EQ(lines.size(), texts.size());
  const QString stamp = QStringLiteral("[2024/05/01 10:00:00]");
  for (int i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], stamp + texts[i]) << i;
  EXPECT_EQ(texts.first(), U("データを最新の状態に保守しています…"));
  for (const char* text :
       {"○Reserved.dbを追加します", "○Reserved.dbを追加しました", "◎Reserved.dbは最新です",
        "○Relation.dbにデータを追加しました", "○DM_List.dbを作成しています", "○DM_List.dbを変更しました",
        "○店顧客を追加しました", "○消費税8%用メニューの確認中", "○Reserved.dbを確認しています",
        "Reserved.dbを変更しました"})
    EXPECT_TRUE(texts.contains(U(text))) << text;
  EXPECT_TRUE(ReadBytes(LogFile()).contains(ToCp932(U("○店顧客を追加しました\r\n"))));
  EXPECT_EQ(Setting("Maintenance", "Customer_CustomerKey_Setted"), "1");
  EXPECT_EQ(Setting("Maintenance", "NextMemoIntroChecked"), "1");

  // the second start, without a log list: no change, and the file holds only its lines
  const QStringList dumpBefore = Sqlite(QStringLiteral(".schema"));
  FixedClock later(EncodeDate(2024, 5, 2) + 9 / 24.0);
  EXPECT_FALSE(RunDatabaseMaintenance(nullptr, nullptr));
  EXPECT_EQ(Sqlite(QStringLiteral(".schema")), dumpBefore);
  const QStringList second = LogFileLines();
  bool sawShop = false;
  for (const QString& line : second) {
    EXPECT_TRUE(line.startsWith(QStringLiteral("[2024/05/02 09:00:00]"))) << line.toStdString();
    EXPECT_FALSE(line.contains(U("を追加しました")) || line.contains(U("を変更しました")) ||
                 line.contains(U("を再構築")))
        << line.toStdString();
    sawShop = sawShop || line.endsWith(U("Shop.dbは最新です"));
  }
  EXPECT_TRUE(sawShop);
  EXPECT_TRUE(second.contains(U("[2024/05/02 09:00:00]◎店顧客は登録されています")));
  EXPECT_TRUE(second.contains(U("[2024/05/02 09:00:00]○伝票顧客関連のデータを確認しています(1/1)")));

  // A start on an up-to-date folder writes nothing (so it never waits for the damage check):
  // the file's change counter stays as it was, with in-shop rows and a menu taken in before.
  FSession->ExecNative(QStringLiteral("INSERT INTO _Slip (ShopID, SlipID, CustomerID) VALUES (1, 7, 10)"));
  FSession->ExecNative(QStringLiteral("INSERT INTO Menu_T (TechID, Status, Price) VALUES (90, 0, 3000)"));
  RunDatabaseMaintenance(nullptr, nullptr);
  auto changeCounter = [&] {
    QFile f(QDir(Data()).filePath(QLatin1String(TDbSession::DatabaseFileName)));
    return f.open(QIODevice::ReadOnly) ? f.read(28).mid(24) : QByteArray();
  };
  const QByteArray counter = changeCounter();
  ASSERT_EQ(counter.size(), 4);
  RunDatabaseMaintenance(nullptr, nullptr);
  EXPECT_EQ(changeCounter(), counter) << "an up-to-date start wrote into the database";
}

// A folder whose customers lack the last visit the settled saves keep: the start takes it
// from each customer's latest settled slip (with its shop), and the first slip's day as an
// empty register date, once; a stored last visit later than every slip stays.
TEST_F(MaintenanceTest, CustomersWithoutTheirLastVisitAreRepairedOnce) {
  FixedClock clock(EncodeDate(2026, 4, 1) + 10 / 24.0);
  RunDatabaseMaintenance(nullptr, nullptr);
  ASSERT_EQ(Setting("Maintenance", "Customer_VisitDates_Setted"), "1") << "an empty folder has nothing to repair";
  EXPECT_TRUE(LogFileLines().contains(U("[2026/04/01 10:00:00]◎Customer.dbの最終来店日は最新です")));
  WriteBytes(FDir.File(QStringLiteral("Vesmar_J.ini")),
             ReadBytes(FDir.File(QStringLiteral("Vesmar_J.ini"))).replace("Customer_VisitDates_Setted=1", ""));
  FinalizeEnvironments();
  InitializeEnvironments({}, FDir.Path());
  const int d0 = static_cast<int>(EncodeDate(2025, 12, 1)), d1 = static_cast<int>(EncodeDate(2026, 1, 10)), d2 = static_cast<int>(EncodeDate(2026, 2, 10)),
            d3 = static_cast<int>(EncodeDate(2026, 3, 10));
  FSession->ExecNative(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, LastDate, RegisterDate) "
                                      "VALUES (1, 10, 'A', NULL, NULL), (1, 11, 'B', ?, ?), (1, 12, 'C', ?, ?), "
                                      "(1, 13, 'D', NULL, NULL), (1, 14, 'E', NULL, 30), (1, 15, 'F', NULL, 31), "
                                      "(2, 10, 'G', NULL, NULL), (1, 1, 'H', NULL, NULL)"),
                       {d3, d0, d1, d1});
  FSession->ExecNative(QStringLiteral("UPDATE Customer SET RegisterDate = NULL WHERE CustomerID = 0"));
  FSession->ExecNative(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID) VALUES "
                                      "(1, 1, ?, 1, 10), (2, 1, ?, 1, 10), (1, 2, ?, 1, 11), (1, 3, ?, 1, 12), "
                                      "(1, 4, ?, 1, 14), (1, 5, ?, 1, 15), (1, 6, ?, 2, 10), (1, 7, ?, 1, 1), "
                                      "(1, 8, ?, 1, 0)"),
                       {d1, d2, d2, d2, d1, d1, d3, d1, d3});
  RunDatabaseMaintenance(nullptr, nullptr);
  EXPECT_EQ(Sqlite(QStringLiteral("SELECT ShopID, CustomerID, LastDate, LastShopID, RegisterDate FROM Customer WHERE "
                                  "CustomerID > 0 ORDER BY ShopID, CustomerID")),
            QStringList({QStringLiteral("1|1|%1|1|%1").arg(d1), QStringLiteral("1|10|%1|2|%2").arg(d2).arg(d1),
                         QStringLiteral("1|11|%1||%2").arg(d3).arg(d0),
                         QStringLiteral("1|12|%1|1|%2").arg(d2).arg(d1), QStringLiteral("1|13|||"),
                         QStringLiteral("1|14|%1|1|%1").arg(d1), QStringLiteral("1|15|%1|1|31").arg(d1),
                         QStringLiteral("2|10|%1|1|%1").arg(d3)}));
  EXPECT_TRUE(LogFileLines().contains(U("[2026/04/01 10:00:00]○Customer.dbの最終来店日を設定しました（6件）")));
  EXPECT_EQ(One(QStringLiteral("SELECT COALESCE(LastDate, 'none') || COALESCE(RegisterDate, 'none') FROM Customer WHERE "
                               "ShopID = 1 AND CustomerID = 0")),
            QStringLiteral("nonenone"))
      << "the walk-in customer's slips are no visits of a customer";
  EXPECT_EQ(Setting("Maintenance", "Customer_VisitDates_Setted"), "1");

  // Once: a later start leaves a date that went missing again alone.
  FSession->ExecNative(QStringLiteral("UPDATE Customer SET LastDate = NULL WHERE ShopID = 1 AND CustomerID = 10"));
  RunDatabaseMaintenance(nullptr, nullptr);
  EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE ShopID = 1 AND CustomerID = 10 AND LastDate IS NULL")),
            QStringLiteral("1"));
  for (const QString& line : LogFileLines()) EXPECT_FALSE(line.contains(U("最終来店日"))) << line.toStdString();
}

// The start's upgrade of the chain sheets' visit-type targets runs through its hook once: a
// failure is logged with "●" and tried again at the next start, the months written are
// logged, the flag is written, and a later start asks nothing.
TEST_F(MaintenanceTest, TheVisitTypeTargetsBecomeMonthlyTargetsOnce) {
  FixedClock clock(EncodeDate(2026, 4, 1) + 10 / 24.0);
  int calls = 0, months = 3;
  bool fail = true;
  MaintenanceHooks().CopyVisitTypeTargets = [&] {
    ++calls;
    if (fail) throw std::runtime_error("refused");
    return months;
  };
  struct TRun {
    bool Fail;
    int Calls;
    const char* Flag;
    const char* Line;  // nullptr: no line of the upgrade
  };
  const TRun runs[] = {{true, 1, "<none>", "●来店種別の店舗目標を店舗目標にできませんでした"},
                       {false, 2, "1", "○来店種別の店舗目標 3 か月分を店舗目標にしました"},
                       {false, 2, "1", nullptr}};
  for (const TRun& run : runs) {
    fail = run.Fail;
    RunDatabaseMaintenance(nullptr, nullptr);
    EXPECT_EQ(calls, run.Calls);
    EXPECT_EQ(Setting("Maintenance", "VisitTypeTargets_Copied"), QString::fromLatin1(run.Flag));
    const QStringList lines = LogFileLines().filter(U("来店種別の店舗目標"));
    EXPECT_EQ(lines, run.Line ? QStringList{U("[2026/04/01 10:00:00]") + U(run.Line)} : QStringList());
  }
  // A folder without such targets: nothing to say, and done.
  WriteBytes(FDir.File(QStringLiteral("Vesmar_J.ini")),
             ReadBytes(FDir.File(QStringLiteral("Vesmar_J.ini"))).replace("VisitTypeTargets_Copied=1", ""));
  months = 0;
  RunDatabaseMaintenance(nullptr, nullptr);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Setting("Maintenance", "VisitTypeTargets_Copied"), QStringLiteral("1"));
  EXPECT_TRUE(LogFileLines().filter(U("来店種別の店舗目標")).isEmpty());
  MaintenanceHooks().CopyVisitTypeTargets = {};
}

// An older data folder: the tables with their first fields and a few rows.
class OldFolderTest : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    for (const char* t :
         {"Customer.db", "Slip.db", "_Slip.db", "Slip_R.db", "_Slip_R.db", "Slip_V.db", "_Slip_V.db",
          "Staff.db", "D_Shop.db", "D_Staff.db", "Reserved.db", "Act_DM.db", "Cust_DM.db"})
      Create(t);
    auto x = [&](const char* sql, const QVariantList& p = {}) { FSession->ExecNative(U(sql), p); };
    x("INSERT INTO Customer (ShopID, CustomerID, FamilyName, IntroducedType, IntroducedShopID, "
      "IntroducedCustomerID) VALUES (1, 10, 'A', 2, 1, 11), (1, 11, 'B', 0, NULL, NULL)");
    x("INSERT INTO Slip_R (ShopID, SlipID, Date, CustomerID, PayMethod, TotalSalesWithTax) VALUES "
      "(1, 1, ?, 10, 1, 5000)",
      {EncodeDate(2010, 5, 1)});
    x("INSERT INTO Slip (ShopID, SlipID, Date, CustomerID) VALUES (1, 1, ?, 10)", {EncodeDate(2010, 5, 1)});
    x("INSERT INTO Staff (StaffID, ShopID) VALUES (1, 1), (2, 1)");
    // campaigns 1 (e-mail), 2 (telephone) and 3 (post) of shop 1; shop 2 has its own campaign 1
    x("INSERT INTO Act_DM (ShopID, ActionID, Date, MediaType) VALUES (1, 1, ?, 2), (1, 2, ?, 3), (1, 3, ?, "
      "1), "
      "(2, 1, ?, 1)",
      {EncodeDate(2009, 1, 1), EncodeDate(2009, 2, 1), EncodeDate(2009, 3, 1), EncodeDate(2009, 4, 1)});
    x("INSERT INTO Cust_DM (ShopID, ActionID, CustomerID, Email1, Email2, Tel1, PostNo1, PostNo2, Address1, "
      "Address2) VALUES (1, 1, 10, '  ', 'b@example.jp', '03', '100', '0001', 'Tokyo', '1-2'), "
      "(1, 2, 10, NULL, NULL, '03-1111', NULL, NULL, NULL, NULL), "
      "(1, 3, 11, NULL, NULL, NULL, '100', '0001', 'Tokyo', '1-2'), "
      "(2, 1, 12, NULL, NULL, NULL, '200', '0002', 'Osaka', '3'), (1, 9, 13, 'x', NULL, NULL, NULL, NULL, "
      "NULL, NULL), (1, 3, 14, NULL, NULL, NULL, '100', '0002', 'Tokyo', ?)",
      {QString(115, u'x')});
    FSession->SchemaChanged();
  }
};

TEST_F(OldFolderTest, OneStartUpgradesEverything) {
  FixedClock clock(EncodeDate(2024, 5, 1));
  TStringList list;
  EXPECT_TRUE(RunDatabaseMaintenance(&list, nullptr));
  const QStringList lines = list.ToQStringList();
  for (const char* t : {"Customer.db", "Slip.db", "_Slip_R.db", "Slip_V.db", "Staff.db", "D_Staff.db",
                        "Reserved.db", "Act_DM.db"}) {
    QStringList expected;
    for (const auto* f : TTableCatalogue::Fields(*TTableCatalogue::FindTable(U(t)))) expected << U(f->Name);
    EXPECT_EQ(Fields(TDbSession::StripTableName(U(t))), expected) << t;
  }
  // the lines of the steps that check their table in their own way, and of step 2
  struct TRow {
    const char* Table;
    QStringList Lines;
  } rows[] = {
      {"Staff.db",
       {U("○Staff.dbを確認しています"), U("○Staff.dbを再構築しています"), U("○Staff.dbを変更しました"),
        U("○Staff.dbを確認しています"), U("Staff.dbを変更しました")}},
      {"D_Staff.db",
       {U("○D_Staff.dbを確認しています"), U("○D_Staff.dbを再構築しています"), U("○D_Staff.dbを変更しました"),
        U("○D_Staff.dbを確認しています"), U("D_Staff.dbを変更しました")}},
      {"DM_List.db",
       {U("○DM_List.dbを確認しています"), U("○DM_List.dbを作成しています"), U("○DM_List.dbを変更しました"),
        U("○DM_List.dbを確認しています"), U("DM_List.dbを変更しました")}},
  };
  for (const TRow& row : rows) {
    QStringList got = ChecksOf(lines, U(row.Table));
    EXPECT_EQ(got.mid(0, row.Lines.size()).join(u'/').toStdString(), row.Lines.join(u'/').toStdString())
        << row.Table;
  }
  const QStringList customer = ChecksOf(lines, U("Customer.db"));
  EXPECT_EQ(customer.mid(0, 5).join(u'/').toStdString(),
            (QStringList{U("○Customer.dbを確認しています"), U("○Customer.dbを再構築しています"),
                         U("○Customer.dbを再構築しています"), U("○Customer.dbを再構築しています"),
                         U("○Customer.dbを変更しました")})
                .join(u'/')
                .toStdString());
  // the old campaign lists of this shop, with the address of each medium
  EXPECT_EQ(Sqlite("SELECT ShopID, ActionID, CustomerID, Status, Selected, MediaType, ToAddress, "
                   "CustomerKey FROM DM_List ORDER BY ShopID, ActionID, CustomerID"),
            (QStringList{"1|1|10|1|1|2|b@example.jp|1-10", "1|2|10|1|1|3|03-1111|1-10",
                         "1|3|11|1|1|1|100-0001 Tokyo 1-2|1-11",
                         // a post address of 130 bytes is cut to the list's 120
                         QStringLiteral("1|3|14|1|1|1|100-0002 Tokyo %1|1-14").arg(QString(105, u'x'))}));
  EXPECT_EQ(One("SELECT Date FROM DM_List WHERE ActionID = 2"), QString::number(EncodeDate(2009, 2, 1)));
  // fills, the relation conversion and the checks ran in the same start
  EXPECT_EQ(One("SELECT CardSales, CashSales FROM Slip_R"), "5000|0");
  EXPECT_EQ(One("SELECT COUNT(*) FROM Customer_Relation"), "2");
  EXPECT_EQ(One("SELECT COUNT(*) FROM Staff_Shop"), "2");
  EXPECT_TRUE(lines.last().endsWith(U("○消費税8%用メニューの確認中"))) << lines.last().toStdString();
}

TEST_F(OldFolderTest, AFailedStepEndsTheSequenceAndLeavesItsTables) {
  FixedClock clock(EncodeDate(2024, 5, 1));
  // the fill of step 4 is refused after its fields were added
  FSession->ExecNative("CREATE TRIGGER held BEFORE UPDATE ON Slip BEGIN SELECT RAISE(ABORT, 'held'); END");
  const QStringList slipFields = Fields(QStringLiteral("Slip_R"));
  const QStringList slipRows = Sqlite(QStringLiteral("SELECT * FROM Slip_R"));
  TStringList list;
  EXPECT_ANY_THROW(RunDatabaseMaintenance(&list, nullptr));
  EXPECT_EQ(Fields(QStringLiteral("Slip_R")), slipFields);
  EXPECT_EQ(Sqlite(QStringLiteral("SELECT * FROM Slip_R")), slipRows);
  EXPECT_TRUE(Fields(QStringLiteral("Customer")).contains(QStringLiteral("GenerationID")));  // step 1 kept
  EXPECT_TRUE(Fields(QStringLiteral("CostKind")).isEmpty());  // step 5 never ran
  ASSERT_GT(list.Count(), 0);
  EXPECT_TRUE(list[list.Count() - 1].contains(U("]●"))) << list[list.Count() - 1].toStdString();
  EXPECT_EQ(Setting("Maintenance", "Customer_CustomerKey_Setted"), "<none>");
  EXPECT_FALSE(QFileInfo::exists(LogFile()));
  // the next start does the step again, fill included
  FSession->ExecNative("DROP TRIGGER held");
  EXPECT_TRUE(RunDatabaseMaintenance(nullptr, nullptr));
  EXPECT_EQ(One("SELECT CardSales FROM Slip_R"), "5000");
  EXPECT_EQ(Setting("Maintenance", "Customer_CustomerKey_Setted"), "1");
}

// Steps whose change is only one part of what they do.
TEST_F(MaintenanceTest, StepsReportTheChangeTheirRuleNames) {
  struct TTableState {
    const char* Table;
    std::set<QString> Missing;
  };
  struct TRow {
    const char* Name;
    int Step;
    std::vector<TTableState> Tables;
    bool Reports;
  } rows[] = {
      {"11 both visit tables", 11, {{"Slip_V.db", {"TechPointOff"}}, {"_Slip_V.db", {"TechPointOff"}}}, true},
      {"11 settled only", 11, {{"Slip_V.db", {"TechPointOff"}}, {"_Slip_V.db", {}}}, false},
      {"11 in-shop only", 11, {{"Slip_V.db", {}}, {"_Slip_V.db", {"ItemPointOff"}}}, false},
      {"42 shop and tax", 42, {{"Target.db", {"ShopID", "TaxType", "TaxRate"}}}, true},
      {"42 shop only", 42, {{"Target.db", {"ShopID"}}}, false},
      {"42 tax only", 42, {{"Target.db", {"TaxType", "TaxRate"}}}, true},
      {"44 rank fields only", 44, {{"Customer.db", {"RankID", "iArea"}}}, false},
      {"44 ABC fields", 44, {{"Customer.db", {"ABCGenerationID", "AvgCycle"}}}, true},
      {"50 settled only", 50, {{"Slip_T.db", {"PrepaidID"}}, {"_Slip_T.db", {}}}, false},
      {"50 in-shop", 50, {{"Slip_T.db", {}}, {"_Slip_T.db", {"SetMenuID"}}}, true},
      {"51 settled only", 51, {{"Slip_I.db", {"PrepaidID"}}, {"_Slip_I.db", {}}}, false},
      {"51 in-shop", 51, {{"Slip_I.db", {"PrepaidID"}}, {"_Slip_I.db", {"PrepaidID"}}}, true},
      {"76 settled only", 76, {{"Slip_V.db", {"TechCount"}}, {"_Slip_V.db", {}}}, false},
      {"76 in-shop", 76, {{"Slip_V.db", {}}, {"_Slip_V.db", {"ReasonID"}}}, true},
      {"76 nothing missing", 76, {{"Slip_V.db", {}}, {"_Slip_V.db", {}}}, false},
  };
  for (const TRow& row : rows) {
    for (const TTableState& t : row.Tables) CreateWithout(t.Table, t.Missing);
    TDModuleMaintenance module;
    module.Init();
    EXPECT_EQ(module.RunStep(row.Step), row.Reports) << row.Name;
    for (const TTableState& t : row.Tables) {  // every field there, the added ones at the end
      QStringList expected;
      for (const auto* f : TTableCatalogue::Fields(*TTableCatalogue::FindTable(U(t.Table))))
        expected << U(f->Name);
      QStringList stored = Fields(TDbSession::StripTableName(U(t.Table)));
      for (const QString& name : t.Missing)
        EXPECT_EQ(stored.indexOf(name) >= stored.size() - int(t.Missing.size()), true)
            << row.Name << " " << name.toStdString();
      expected.sort();
      stored.sort();
      EXPECT_EQ(stored.join(u','), expected.join(u',')) << row.Name << " " << t.Table;
    }
    TDbSession::ReleaseThreadSessions();
    FSession = TDbSession::ForFolder(Data());
  }
}

TEST_F(MaintenanceTest, AddFieldsAndWorkTables) {
  Create("Order.db", TTableShape::AsCreated);
  Create("Slip_T.db", TTableShape::Current);
  FSession->ExecNative(
      "INSERT INTO Slip_T (ShopID, SlipID, No, TechID) VALUES (1, 1, 1, 5), (1, 1, 2, 6), "
      "(1, 2, 1, 5)");
  TDModuleMaintenance module;
  QStringList texts;
  module.OnLog = [&](QObject*, const QString& text) { texts << text; };
  module.Init();
  const QString alter = QStringLiteral(
      "ALTER TABLE \"Order.db\" ADD TaxType SMALLINT, ADD TaxRate FLOAT, ADD FractionType SMALLINT, "
      "ADD RoundType SMALLINT");
  EXPECT_TRUE(module.AddFields(QStringLiteral("Order.db"), QStringLiteral("TaxType"), alter));
  EXPECT_FALSE(module.AddFields(QStringLiteral("Order.db"), QStringLiteral("TaxType"), alter));
  EXPECT_EQ(texts, (QStringList{U("○Order.dbを確認しています"), U("Order.dbを変更しました"),
                                U("○Order.dbを確認しています"), U("Order.dbは最新です")}));
  EXPECT_EQ(Fields(QStringLiteral("Order")).mid(Fields(QStringLiteral("Order")).indexOf("TaxType")),
            (QStringList{"TaxType", "TaxRate", "FractionType", "RoundType"}));
  EXPECT_TRUE(module.WaitDialog->Running());  // shown before the change
  // a work table with its primary index, made again on a second call
  const QString sql = QStringLiteral(
      "SELECT ShopID, SlipID, COUNT(*) AS TechCount FROM \"Slip_T.db\" GROUP BY ShopID, SlipID");
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(
        module.CopyQueryToTable(QStringLiteral("~Slip_TechCount.db"), sql, QStringLiteral("ShopID;SlipID")));
  const auto rows =
      FSession->SelectRows(QStringLiteral("SELECT ShopID, SlipID, TechCount FROM %1 ORDER BY SlipID")
                               .arg(FSession->TableIdent(QStringLiteral("~Slip_TechCount"))));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][2].toInt(), 2);
  EXPECT_EQ(rows[1][2].toInt(), 1);
  EXPECT_ANY_THROW(FSession->ExecNative(QStringLiteral("INSERT INTO %1 (ShopID, SlipID) VALUES (1, 1)")
                                            .arg(FSession->TableIdent(QStringLiteral("~Slip_TechCount")))));
}

// The wait dialog appears only when something is done, shows its bar while rows are walked
// one by one and is closed at the end.
TEST_F(OldFolderTest, WaitDialogFollowsTheWork) {
  FixedClock clock(EncodeDate(2024, 5, 1));
  TDModuleMaintenance module;
  module.Init();
  int started = 0, finished = 0, progressShown = 0;
  module.WaitDialog->OnExecute = [&](TXvWaitDialog*, TXvWaitDlgForm*) { ++started; };
  QObject::connect(module.WaitDialog->Form()->Gauge, &QProgressBar::valueChanged, [&](int value) {
    if (value > 0 && module.WaitDialog->WaitType() == wtProgress) ++progressShown;
  });
  module.WaitDialog->OnCompleted = [&](TXvWaitDialog*) { ++finished; };
  EXPECT_TRUE(module.Execute());
  EXPECT_GE(started, 1);
  EXPECT_GE(progressShown, 1);  // the introducing staff of step 1 is set customer by customer
  EXPECT_GE(finished, 2);       // a walk reaching its last row, and the end of the sequence
  EXPECT_FALSE(module.WaitDialog->Showing());
  EXPECT_EQ(module.WaitDialog->WaitType(), wtAnimation);
  // an up-to-date folder shows no dialog at all
  started = 0;
  TDModuleMaintenance again;
  again.Init();
  again.WaitDialog->OnExecute = [&](TXvWaitDialog*, TXvWaitDlgForm*) { ++started; };
  EXPECT_FALSE(again.Execute());
  EXPECT_EQ(started, 0);
}

// The planner's statistics: wanted once a large table has none or has more than doubled
// since they were taken (small tables never ask for them); the start-up maintenance takes
// them in the background and says so in its log.
TEST_F(MaintenanceTest, StatisticsAreTakenWhenMissingOrOld) {
  FixedClock clock(EncodeDate(2024, 5, 1));
  RunDatabaseMaintenance(nullptr, nullptr);
  EXPECT_FALSE(DatabaseStatisticsNeeded(*FSession));  // every table small
  auto fill = [&](int from, int to) {
    FSession->ExecNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                        "INSERT INTO Slip_R (ShopID, SlipID, CustomerShopID, CustomerID, \"Date\") "
                                        "SELECT 1, i, 1, i % 50, 45000 + i % 300 FROM n"),
                         {from, to});
  };
  fill(1, 999);
  EXPECT_FALSE(DatabaseStatisticsNeeded(*FSession));
  fill(1000, 1000);
  EXPECT_TRUE(DatabaseStatisticsNeeded(*FSession));  // 1,000 rows, no statistics

  TStringList list;
  RunDatabaseMaintenance(&list, nullptr);
  WaitForDatabaseStatistics();
  bool said = false;
  for (int i = 0; i < list.Count(); ++i) said = said || list[i].endsWith(U("○統計情報を更新します"));
  EXPECT_TRUE(said);
  FSession->SchemaChanged();
  EXPECT_EQ(One("SELECT stat FROM sqlite_stat1 WHERE tbl = 'Slip_R' AND idx IS NOT NULL LIMIT 1").section(u' ', 0, 0),
            "1000");
  EXPECT_FALSE(DatabaseStatisticsNeeded(*FSession));

  // Old once the table has grown past twice its measured rows and a small table's more.
  fill(1001, 3000);
  EXPECT_FALSE(DatabaseStatisticsNeeded(*FSession));
  fill(3001, 3001);
  EXPECT_TRUE(DatabaseStatisticsNeeded(*FSession));
  UpdateDatabaseStatistics(*FSession, 0);
  EXPECT_FALSE(DatabaseStatisticsNeeded(*FSession));
  EXPECT_EQ(One("SELECT stat FROM sqlite_stat1 WHERE tbl = 'Slip_R' AND idx IS NOT NULL LIMIT 1").section(u' ', 0, 0),
            "3001");
  // A sample's estimates differ from index to index: the table is judged by the largest.
  FSession->ExecNative(QStringLiteral("UPDATE sqlite_stat1 SET stat = '900 3' WHERE tbl = 'Slip_R' AND rowid IN "
                                      "(SELECT MIN(rowid) FROM sqlite_stat1 WHERE tbl = 'Slip_R')"));
  EXPECT_FALSE(DatabaseStatisticsNeeded(*FSession));
  FSession->ExecNative(QStringLiteral("UPDATE sqlite_stat1 SET stat = '900' WHERE tbl = 'Slip_R'"));
  EXPECT_TRUE(DatabaseStatisticsNeeded(*FSession));
}

// One table measured after an index was added to it: each of its indexes from a sample; a
// table below 1,000 rows is left to the planner's guess.
TEST_F(MaintenanceTest, OneTablesStatisticsFromASampleWhenItIsLargeEnough) {
  FixedClock clock(EncodeDate(2024, 5, 1));
  RunDatabaseMaintenance(nullptr, nullptr);
  WaitForDatabaseStatistics();
  const auto fill = [&](int from, int to) {
    FSession->ExecNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                        "INSERT INTO Slip_Ms (ShopID, SlipID, ItemType, No, StaffNo, StaffID, \"Date\") "
                                        "SELECT 1, i, 0, 1, 1, i % 8, 45000 + i % 300 FROM n"),
                         {from, to});
  };
  const auto measured = [&] {
    FSession->SchemaChanged();
    if (One("SELECT COUNT(*) FROM sqlite_master WHERE name = 'sqlite_stat1'") != "1") return QString();
    return One("SELECT group_concat(idx || '=' || stat, ' ') FROM sqlite_stat1 WHERE tbl = 'Slip_Ms'");
  };
  fill(1, 999);
  EXPECT_FALSE(UpdateTableStatistics(*FSession, U("Slip_Ms.db")));
  EXPECT_EQ(measured(), QString());
  fill(1000, 1000);
  EXPECT_TRUE(UpdateTableStatistics(*FSession, U("Slip_Ms.db")));
  const QString stats = measured();
  EXPECT_TRUE(stats.contains(U("Slip_Ms$ByStaff=1000 "))) << stats.toStdString();
  EXPECT_TRUE(stats.contains(U("Slip_Ms$ByDate=1000 "))) << stats.toStdString();
  EXPECT_EQ(FSession->SelectValue(QStringLiteral("PRAGMA analysis_limit")).toInt(), 0) << "the sample limit is given back";
}

}  // namespace
