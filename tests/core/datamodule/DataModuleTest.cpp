// The data-module base and the staff passwords on a real data folder.
#include "core/support/DModuleCustom.h"
#include "core/support/DModuleSecure.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "support/TestSupport.h"

#include <thread>

namespace vesmar::test {
namespace {

class TPlainComponent : public TObject {
 public:
  QString DatabaseName = QStringLiteral("untouched");
};

class TDModuleSample : public TDModuleCustom {
 public:
  TDModuleSample()
      : TableTool(AddComponent<TTable>(QStringLiteral("TableTool"))),
        Other(AddComponent<TPlainComponent>(QStringLiteral("Other"))),
        QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))) {}
  TTable& TableTool;
  TPlainComponent& Other;
  TQuery& QueryTool;
};

class TDModuleFailing : public TDModuleCustom {
 public:
  static inline int Attempts = 0;
  void DataModuleCreate() override {
    TDModuleCustom::DataModuleCreate();
    if (++Attempts == 1) throw Exception(QStringLiteral("一時領域の取得に失敗しました"));
  }
};

struct ProviderScope {
  explicit ProviderScope(TDataFolderSettings s) {
    TDModuleCustom::SetDataFolderSettingsProvider([s] { return s; });
  }
  ~ProviderScope() {
    TDModuleCustom::SetDataFolderSettingsProvider({});
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
  }
};

TEST(DModuleCustom, PointsItsDatasetsAtTheDataFolder) {
  TempFolder a, b;
  {
    ProviderScope scope({a.Path(), false});
    auto* m = GetDataModuleInstance<TDModuleSample>();
    EXPECT_EQ(m->TableTool.DatabaseName(), a.Path());
    EXPECT_EQ(m->QueryTool.DatabaseName(), a.Path());
    EXPECT_EQ(m->Other.DatabaseName, QStringLiteral("untouched"));
    EXPECT_EQ(m->DataFolder, a.Path());
    EXPECT_EQ(GetSessionDirsText(), QStringLiteral("Session.NetFileDir = \r\nSession.PrivateDir = "));
    m->SetDatabaseDir(b.Path());
    EXPECT_EQ(m->TableTool.DatabaseName(), b.Path());
    EXPECT_EQ(m->QueryTool.DatabaseName(), b.Path());
    EXPECT_EQ(m->DataFolder, b.Path());
    EXPECT_EQ(GetDataModuleInstance<TDModuleSample>(), m);
    EXPECT_EQ(m->FindComponent(QStringLiteral("tabletool")), &m->TableTool);
  }
  {
    ProviderScope scope({a.Path(), true});
    GetDataModuleInstance<TDModuleSample>();
    EXPECT_EQ(GetSessionDirsText(), QStringLiteral("Session.NetFileDir = ") + a.Path() +
                                        QStringLiteral("\r\nSession.PrivateDir = ") + GetSessionTempFolder());
  }
}

TEST(DModuleCustom, AFailedCreationIsTriedAgainAndModulesShareOneConnection) {
  TempFolder a;
  ProviderScope scope({a.Path(), false});
  TDModuleFailing::Attempts = 0;
  EXPECT_THROW(GetDataModuleInstance<TDModuleFailing>(), Exception);
  auto* m = GetDataModuleInstance<TDModuleFailing>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(TDModuleFailing::Attempts, 2);
  auto* sample = GetDataModuleInstance<TDModuleSample>();
  EXPECT_EQ(m->Session().get(), sample->Session().get());
  // One transaction spans the modules: work of both is undone together.
  sample->Session()->ExecSql(QStringLiteral("CREATE TABLE \"Shared.db\" (ID INTEGER)"));
  {
    TDbTransaction tx(*m->Session());
    sample->QueryTool.SetSQLText(QStringLiteral("INSERT INTO \"Shared.db\" VALUES (1)"));
    sample->QueryTool.ExecSQL();
  }
  sample->TableTool.SetTableName(QStringLiteral("shared.DB"));
  sample->TableTool.Open();
  EXPECT_EQ(sample->TableTool.RecordCount(), 0);
  sample->TableTool.Close();
  ResetDataModules();
  EXPECT_NE(GetDataModuleInstance<TDModuleSample>(), nullptr);
}

// Modules are made on the main thread only: a worker asking for one not made yet is refused
// (nothing is registered, the main thread then makes it as usual); one made before is handed
// to the worker as it is.
TEST(DModuleCustom, AWorkerUsesAModuleMadeBeforeAndNeverMakesOne) {
  TempFolder a;
  ProviderScope scope({a.Path(), false});
  QString refused;
  TDModuleSample* made = nullptr;
  std::thread([&] {
    try {
      made = GetDataModuleInstance<TDModuleSample>();
    } catch (const Exception& e) {
      refused = e.Message();
    }
  }).join();
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(refused, QStringLiteral("データモジュールはメインスレッドでしか作成できません"));
  auto* m = GetDataModuleInstance<TDModuleSample>();
  ASSERT_NE(m, nullptr);
  std::thread([&] { made = GetDataModuleInstance<TDModuleSample>(); }).join();
  EXPECT_EQ(made, m);
}

class StaffPasswords : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = std::make_unique<ProviderScope>(TDataFolderSettings{folder.Path(), false});
    TTable t(QStringLiteral("Staff_PW.db"));
    t.SetDatabaseName(folder.Path());
    TDModuleSecure::DefineStaffPWTable(t);
    t.CreateTable();
  }
  void TearDown() override { scope.reset(); }
  // The shell writes as another PC's program would: it waits for a lock this program holds
  // (the background damage check reads the file after a write) instead of failing at once.
  QString Shell(const QString& sql) {
    const ProcessResult r = RunProgram(QStringLiteral("sqlite3"), {QStringLiteral("-cmd"), QStringLiteral(".timeout 20000"),
                                                                   folder.File(QStringLiteral("Vesmar.sqlite")), sql});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    return QString::fromUtf8(r.Out).trimmed();
  }
  TempFolder folder;
  std::unique_ptr<ProviderScope> scope;
};

TEST_F(StaffPasswords, CheckAndSave) {
  TDModuleSecure* m = GetDModuleSecure();
  // No row.
  EXPECT_FALSE(m->CheckStaffPassword(5, 1, 0, QStringLiteral("x"), false));
  EXPECT_FALSE(m->CheckStaffPassword(5, 1, 0, QString(), false));
  EXPECT_TRUE(m->CheckStaffPassword(5, 1, 0, QString(), true));
  EXPECT_FALSE(m->CheckStaffPassword(5, 1, 0, QStringLiteral("x"), true));
  // An older plain row: case-sensitive, then kept as a digest only.
  Shell(QStringLiteral("INSERT INTO Staff_PW VALUES (5,1,0,1,0,'abc',NULL)"));
  EXPECT_FALSE(m->CheckStaffPassword(5, 1, 0, QStringLiteral("ABC"), false));
  EXPECT_EQ(Shell(QStringLiteral("SELECT PasswordType, Password FROM Staff_PW")), QStringLiteral("0|abc"));
  EXPECT_TRUE(m->CheckStaffPassword(5, 1, 0, QStringLiteral("abc"), false));
  EXPECT_EQ(
      Shell(QStringLiteral("SELECT PasswordType, Password LIKE '100000:%', length(Salt) FROM Staff_PW")),
      QStringLiteral("1|1|20"));
  EXPECT_TRUE(m->CheckStaffPassword(5, 1, 0, QStringLiteral("abc"), false));
  EXPECT_FALSE(m->CheckStaffPassword(5, 1, 0, QStringLiteral("abd"), false));
  // Saving replaces the row; one row per staff, shop and kind.
  EXPECT_TRUE(m->SaveStaffPassword(5, 1, 0, QStringLiteral("新しいPW")));
  EXPECT_TRUE(m->SaveStaffPassword(6, 1, 0, QStringLiteral("other")));
  EXPECT_EQ(Shell(QStringLiteral("SELECT COUNT(*), SUM(PasswordType), SUM(Enabled) FROM Staff_PW")),
            QStringLiteral("2|2|2"));
  EXPECT_TRUE(m->CheckStaffPassword(5, 1, 0, QStringLiteral("新しいPW"), false));
  EXPECT_FALSE(m->CheckStaffPassword(5, 1, 0, QStringLiteral("abc"), false));
  EXPECT_FALSE(m->CheckStaffPassword(5, 2, 0, QStringLiteral("新しいPW"), false));
  EXPECT_EQ(Shell(QStringLiteral(
                "SELECT COUNT(*) FROM Staff_PW WHERE Password LIKE '%新しいPW%' OR Password LIKE 'other'")),
            QStringLiteral("0"));
  // Same password, different salts.
  EXPECT_EQ(Shell(QStringLiteral("SELECT COUNT(DISTINCT Salt COLLATE BINARY) FROM Staff_PW")),
            QStringLiteral("2"));
  // A type the program does not know refuses every entry.
  Shell(QStringLiteral("UPDATE Staff_PW SET PasswordType=7, Password='other' WHERE StaffID=6"));
  EXPECT_FALSE(m->CheckStaffPassword(6, 1, 0, QStringLiteral("other"), false));
  EXPECT_FALSE(m->TableStaff_PW.Active());
}

TEST_F(StaffPasswords, DigestIsStandardPbkdf2) {
  ASSERT_TRUE(HasProgram(TestPython()));
  const QString digest =
      TDModuleSecure::DigestPassword(QStringLiteral("パス word"), QStringLiteral("c2FsdHNhbHRzYWx0"), 1000);
  const ProcessResult r = RunProgram(
      TestPython(),
      {QStringLiteral("-c"),
       QStringLiteral("import hashlib;print('1000:'+hashlib.pbkdf2_hmac('sha256','パス word'.encode(),"
                      "b'c2FsdHNhbHRzYWx0',1000,32).hex())")});
  EXPECT_EQ(QString::fromUtf8(r.Out).trimmed(), digest);
  EXPECT_EQ(TDModuleSecure::NewSalt().size(), 20);
}

// The stored forms of the digests: each checks its own password and nothing else, and a
// value altered anywhere (its length, its salt, its marks, its iteration count) checks nothing.
TEST(StoredDigests, EachFormChecksItsPasswordOnlyAndAlteredValuesNothing) {
  const QString salt = QStringLiteral("c2FsdHNhbHRzYWx0");
  const QString staff = TDModuleSecure::DigestPassword(QStringLiteral("pw-1"), salt, 1000);
  EXPECT_TRUE(TDModuleSecure::DigestMatches(QStringLiteral("pw-1"), salt, staff));
  EXPECT_FALSE(TDModuleSecure::DigestMatches(QStringLiteral("pw-2"), salt, staff));
  // No iterations: the digest of one round under the count 0.
  const QString none = QStringLiteral("0") + TDModuleSecure::DigestPassword(QStringLiteral("pw-1"), salt, 1).mid(1);
  EXPECT_FALSE(TDModuleSecure::DigestMatches(QStringLiteral("pw-1"), salt, none));

  const QString campaign = CampaignPasswordDigest(QStringLiteral("dm-pw"));
  ASSERT_EQ(campaign.size(), 38);
  EXPECT_TRUE(IsCampaignPasswordDigest(campaign));
  EXPECT_TRUE(CampaignPasswordMatches(QStringLiteral("dm-pw"), campaign));
  EXPECT_FALSE(CampaignPasswordMatches(QStringLiteral("dm-pX"), campaign));
  EXPECT_EQ(CampaignPasswordDigest(campaign), campaign) << "a digest is not digested again";
  QString moved = campaign;
  moved[15] = u'x';
  for (const QString& altered : {campaign.left(37), campaign + u'A', moved}) {
    EXPECT_FALSE(IsCampaignPasswordDigest(altered)) << altered.toStdString();
    EXPECT_FALSE(CampaignPasswordMatches(QStringLiteral("dm-pw"), altered)) << altered.toStdString();
  }

  const QString md5 = AccessPasswordMd5(QStringLiteral("Kanri-1"));
  const QString access = AccessPasswordDigest(QStringLiteral("Kanri-1"));
  const QString salted = SaltedAccessPasswordMd5(md5);
  // A digest under an empty salt: what a value with its salt cut out would hold.
  const QString unsalted = QStringLiteral("PBKDF2::") + TDModuleSecure::DigestPassword(QStringLiteral("Kanri-1"), QString());
  struct Row {
    const char* Name;
    QString Stored;
    bool Right;  // "Kanri-1" checks
  };
  for (const Row& row : {Row{"an unsalted MD5 of older files", md5, true}, Row{"the same in lower case", md5.toLower(), true},
                         Row{"the salted digest", access, true}, Row{"the salted MD5", salted, true},
                         Row{"a digest without its salt", unsalted, false}, Row{"nothing", QString(), false}}) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(AccessPasswordMatches(QStringLiteral("Kanri-1"), row.Stored), row.Right);
    EXPECT_FALSE(AccessPasswordMatches(QStringLiteral("Kanri-2"), row.Stored));
  }
}

}  // namespace
}  // namespace vesmar::test
