// The mail, data-exchange, salary, partner and chain sections: their load rules, the stored
// passwords, the start-up rewrites of the ranking upload and the optional menu entries.

#include "SettingsTestSupport.h"

#include "core/settings/EnvironmentSecrets.h"
#include "core/settings/EnvironmentSections.h"
#include "core/support/DModuleSecure.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/sys/UserKeyStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace vesmar::test {
namespace {

class SettingsSections : public SettingsTest {
 protected:
  // The section as python3's configparser reads the CP932 file: key -> value.
  QJsonObject SectionByPython(const QString& section) const {
    const QString script = QStringLiteral(
        "import configparser, json, sys\n"
        "p = configparser.ConfigParser(interpolation=None, strict=False, delimiters=('=',))\n"
        "p.optionxform = str\n"
        "p.read(sys.argv[1], encoding='cp932')\n"
        "print(json.dumps(dict(p[sys.argv[2]]) if p.has_section(sys.argv[2]) else {}))\n");
    const ProcessResult r =
        RunProgram(TestPython(), {QStringLiteral("-c"), script, IniFile(), section});
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    return QJsonDocument::fromJson(r.Out).object();
  }
};

TEST_F(SettingsSections, MailPasswordsReadInBothStoredFormsAndAreWrittenScrambled) {
  const QString scrambled = EncodeStoredPassword(QStringLiteral("smtp-秘密"), TScrambleForm::Mail);
  ASSERT_TRUE(scrambled.startsWith(u'@') && scrambled.endsWith(u'@'));
  struct Row {
    const char* Name;
    QString Stored;
    QString Expected;
  } rows[] = {
      {"scrambled between markers", scrambled, QStringLiteral("smtp-秘密")},
      {"plain text of a file written with EncPassword off", QStringLiteral("plain-pw"),
       QStringLiteral("plain-pw")},
      {"empty value", QString(), QString()},
  };
  for (const Row& r : rows) {
    WriteIniText(QStringLiteral("[SendMail]\nEncPassword=0\nSMTPPassword=%1\nPopPassword=%1\n"
                                "Signature=一行目<BR>二行目\n")
                     .arg(r.Stored));
    Start();
    EXPECT_EQ(Environment->SendMail.SMTPPassword, r.Expected) << r.Name;
    EXPECT_EQ(Environment->SendMail.PopPassword, r.Expected) << r.Name;
    EXPECT_EQ(Environment->SendMail.Signature, QStringLiteral("一行目\r\n二行目")) << r.Name;
    // whatever EncPassword holds, a save writes the scrambled form; empty stays empty
    SaveSendMailEnv(Environment->SendMail);
    const QString written = TIniFile(IniFile()).ReadString("SendMail", "SMTPPassword", "?");
    if (r.Expected.isEmpty()) {
      EXPECT_EQ(written, "") << r.Name;
    } else {
      EXPECT_TRUE(written.startsWith(u'@') && written.endsWith(u'@')) << r.Name;
      EXPECT_FALSE(written.contains(r.Expected)) << r.Name;
    }
    EXPECT_EQ(TIniFile(IniFile()).ReadString("SendMail", "Signature", ""),
              QStringLiteral("一行目<BR>二行目"));
    Start();
    EXPECT_EQ(Environment->SendMail.SMTPPassword, r.Expected) << r.Name << " after the save";
    TSendMailEnv onDemand;
    LoadSendMailEnv(onDemand);
    EXPECT_EQ(onDemand.PopPassword, r.Expected) << r.Name;
  }
  // the passwords are masked in the settings dialog unless the file asks otherwise
  EXPECT_TRUE(Environment->SendMail.HidePassword);
  EXPECT_EQ(Environment->SendMail.SMTPPortNo, 25);
  EXPECT_EQ(Environment->SendMail.PopPortNo, 110);
  EXPECT_EQ(Environment->SendMail.MaxLogSize, 2097152);
  // nothing of a password reaches the log, even a value that is no password form at all
  EXPECT_FALSE(ErrorLogText().contains("plain-pw"));
}

TEST_F(SettingsSections, LastMailRunIsKeptOnItsOwn) {
  WriteIniText(QStringLiteral("[SendMail]\nFromName=店\n"));
  Start();
  EXPECT_EQ(LoadSendMailLastTime(), 0);
  SaveSendMailLastTime(EncodeDateTime(2024, 5, 6, 7, 8, 9, 0));
  EXPECT_EQ(TIniFile(IniFile()).ReadString("SendMail", "LastTime", ""), "2024/05/06 7:08:09");
  EXPECT_EQ(DateTimeToStr(LoadSendMailLastTime()), "2024/05/06 7:08:09");
  // the record's save leaves the time alone
  SaveSendMailEnv(Environment->SendMail);
  EXPECT_EQ(TIniFile(IniFile()).ReadString("SendMail", "LastTime", ""), "2024/05/06 7:08:09");
}

TEST_F(SettingsSections, SummaryMailSetsAndDate) {
  const TIntSet defaults{0, 1, 2, 3, 4, 5, 9, 10, 11, 12, 13, 14};
  struct Row {
    const char* Name;
    const char* Lines;
    TIntSet Params;
    double LastSendDate;
  } rows[] = {
      {"missing", "", defaults, 0},
      {"empty", "Params=\nLastSendDate=\n", defaults, 0},
      {"not numbers", "Params=x,y\n", defaults, 0},
      {"high items", "Params=20,31,32\nLastSendDate=2013/02/30\n", {20, 31}, 0},
      {"items and a date", "Params=1,17\nLastSendDate=2013/02/28\n", {1, 17}, EncodeDate(2013, 2, 28)},
  };
  for (const Row& r : rows) {
    WriteIniText(QStringLiteral("[SummaryMail]\n") + QString::fromUtf8(r.Lines));
    Start();
    TSummaryMailEnv s;
    LoadSummaryMailEnv(s);
    EXPECT_EQ(s.Params, r.Params) << r.Name;
    EXPECT_EQ(s.MonthParams, defaults) << r.Name;
    EXPECT_EQ(s.LastSendDate, r.LastSendDate) << r.Name;
    EXPECT_EQ(s.TaxType, 1) << r.Name;
  }
  // only items up to 17 are written: {20, 31} is saved empty and reads back as the default
  TSummaryMailEnv s;
  LoadSummaryMailEnv(s);
  s.Params = {20, 31};
  s.LastSendDate = 0;
  SaveSummaryMailEnv(s);
  TIniFile ini(IniFile());
  EXPECT_EQ(ini.ReadString("SummaryMail", "Params", "?"), "");
  EXPECT_EQ(ini.ReadString("SummaryMail", "LastSendDate", "?"), "");
  LoadSummaryMailEnv(s);
  EXPECT_EQ(s.Params, defaults);
  s.LastSendDate = EncodeDate(2024, 1, 2);
  SaveSummaryMailEnv(s);
  EXPECT_EQ(ini.ReadString("SummaryMail", "LastSendDate", "?"), "2024/01/02");
}

TEST_F(SettingsSections, SavingTheFtpOptionsLeavesTheAccountUntouched) {
  const QByteArray account = ToCp932(
      QStringLiteral("[FTP]\r\nServerName=ftp.head-office.example\r\nPortNo=2121\r\nUserName=shop03\r\n"
                     "Password=\"pw with = and blanks \"\r\nPassive=0\r\n"));
  WriteIni(account + "[General]\r\nShopID=3\r\n");
  Start();
  TFTPEnv ftp = Environment->FTP;
  EXPECT_EQ(ftp.ServerName, "ftp.head-office.example");
  EXPECT_EQ(ftp.PortNo, 2121);
  EXPECT_EQ(ftp.Password, "pw with = and blanks ");
  EXPECT_EQ(ftp.Retries, 3);
  ftp.ServerName = QStringLiteral("elsewhere.example");
  ftp.PortNo = 21;
  ftp.UserName = QStringLiteral("other");
  ftp.Password = QStringLiteral("changed");
  ftp.Passive = true;
  ftp.TimeOut = 45;
  SaveFTPEnv(ftp);
  const QByteArray after = ReadBytes(IniFile());
  // the account lines are the same bytes, in the same place; the options follow them
  EXPECT_TRUE(after.startsWith(account.left(account.indexOf("Passive=")))) << after.toStdString();
  EXPECT_TRUE(after.contains("Passive=1\r\n"));
  EXPECT_TRUE(after.contains("TimeOut=45\r\n"));
  EXPECT_FALSE(after.contains("elsewhere"));
  EXPECT_FALSE(after.contains("changed"));
  EXPECT_TRUE(after.contains("[General]\r\nShopID=3\r\n"));
  // the [Marzel] account takes the passive mode of [FTP] unless it has its own
  Start();
  EXPECT_TRUE(Environment->Marzel.Passive);
  EXPECT_EQ(Environment->Marzel.IDChangeValue, 30000);
}

TEST_F(SettingsSections, DataExchangeDefaultsAndBackupRules) {
  TempFolder other;
  WriteBytes(other.File("a.ini"),
             ToCp932(QStringLiteral("[Backup]\r\nConfirmType=250\r\nLastBackupTime=2013/02/30 10:00:00\r\n"
                                    "[General]\r\nForceWorkDir=0\r\n")));
  Start({QStringLiteral("/INI=") + other.File("a.ini")});
  const QString otherDir = QFileInfo(other.Path()).canonicalFilePath();
  const TVesmarEnvironment& e = *Environment;
  EXPECT_EQ(e.Backup.ConfirmType, 130);
  EXPECT_EQ(e.Backup.LastBackupTime, 0);
  EXPECT_EQ(e.Backup.BackupDir, otherDir + "/Backup");
  EXPECT_EQ(e.ReceiptForDORVEL.RogoFileName, otherDir + "/rogo.bmp");
  EXPECT_EQ(e.Communicate.OnlineCheckInterval, 180);
  EXPECT_TRUE(e.Communicate.CheckURL.endsWith("/vesmar_chk.php"));
  EXPECT_EQ(e.FTP.UserName, "VesmarUser");
  EXPECT_EQ(e.FTP.Password, "");
  EXPECT_EQ(e.Support.Port, 9660);
  EXPECT_EQ(e.Support.SupportExe, Folder.Path() + "/TeamViewerQS_ja.exe");
  EXPECT_EQ(e.SupportMail.SMTPPort, 587);
  EXPECT_EQ(e.SupportMail.Subject, QStringLiteral("環境情報"));
  EXPECT_EQ(e.OnlineUpdate.UpdateTool, "vuvodidar.exe");
  EXPECT_EQ(e.ExtraDataSend.Folder, "Update");
  // The salon's folders lie beside its INI file, not beside the program.
  EXPECT_EQ(e.DM.DMDesignFilePath, otherDir + "/DM");
  EXPECT_EQ(e.GVXRanking.ExportDir, otherDir + "/upload");
  EXPECT_EQ(e.DatabaseDir, otherDir + "/Database");
  TIniFile(other.File("a.ini")).WriteString("Backup", "ConfirmType", "199");
  TBackupEnv b;
  LoadBackupEnv(b);
  EXPECT_EQ(b.ConfirmType, 199);
  b.LastBackupTime = EncodeDateTime(2024, 3, 4, 0, 0, 0, 0);
  SaveBackupEnv(b);
  EXPECT_EQ(TIniFile(other.File("a.ini")).ReadString("Backup", "LastBackupTime", ""), "2024/03/04");
}

// Folder and file names of the file are read against the file's own folder, whatever the
// working folder, and a name inside that folder is written relative to it; others stay as
// they are.
TEST_F(SettingsSections, NamesOfTheFileAreRelativeToItsFolder) {
  TempFolder salon;
  const QString dir = QFileInfo(salon.Path()).canonicalFilePath();
  const QString outside = QFileInfo(Folder.Path()).canonicalFilePath() + "/copies";
  WriteBytes(salon.File("a.ini"),
             ToCp932(QStringLiteral("[Database]\r\nDatabaseDir=data\\shop\r\nLogDir=../logs\r\n"
                                    "[Backup]\r\nBackupDir=Backup/\r\nCopyDir=%1\r\n")
                         .arg(outside)));
  QDir::setCurrent(QDir::rootPath());
  Start({QStringLiteral("/INI=") + salon.File("a.ini")});
  const TVesmarEnvironment& e = *Environment;
  struct Row {
    const char* Name;
    QString Got, Expected;
  } rows[] = {
      {"relative, with \\", e.DatabaseDir, dir + "/data/shop"},
      {"from the data folder", e.LockFileDir, dir + "/data/shop/Locks"},
      {"up one folder", e.LogDir, QFileInfo(dir).absolutePath() + "/logs"},
      {"not named", e.PhotoDir, dir + "/Photo"},
      {"trailing delimiter kept", e.Backup.BackupDir, dir + "/Backup/"},
      {"absolute", e.Backup.CopyDir, outside},
      {"the working folder", QDir::currentPath(), dir},
  };
  for (const Row& r : rows) EXPECT_EQ(r.Got, r.Expected) << r.Name;

  TBackupEnv b = e.Backup;
  b.BackupDir = dir + "/Backup/Shop1";
  b.CopyDir = dir + "/../elsewhere";
  SaveBackupEnv(b);
  TIniFile ini(salon.File("a.ini"));
  EXPECT_EQ(ini.ReadString("Backup", "BackupDir", ""), "Backup/Shop1");
  EXPECT_EQ(ini.ReadString("Backup", "CopyDir", ""), dir + "/../elsewhere");
  b.BackupDir = dir;
  b.CopyDir = dir + "x/sibling";  // a folder whose name only begins like the salon's
  SaveBackupEnv(b);
  EXPECT_EQ(ini.ReadString("Backup", "BackupDir", ""), ".");
  EXPECT_EQ(ini.ReadString("Backup", "CopyDir", ""), dir + "x/sibling");
  Start({QStringLiteral("/INI=") + salon.File("a.ini")});
  EXPECT_EQ(Environment->Backup.BackupDir, dir);
}

TEST_F(SettingsSections, RankingSectionIsWrittenWholeAtStart) {
  WriteIniText(
      QStringLiteral("[General]\nCompanyID=5\nShopID=7\n[Database]\nLogDir=%1/L\n").arg(Folder.Path()));
  Start();
  // the record in memory keeps what was loaded
  const TGVXRankingEnv& g = Environment->GVXRanking;
  EXPECT_EQ(g.AfterMethod, 2);
  EXPECT_EQ(g.CompanyID, 5);
  EXPECT_EQ(g.ShopID, 7);
  EXPECT_TRUE(g.UploadURL.endsWith("/upload.php"));
  EXPECT_EQ(g.ExportDir, Folder.Path() + "/upload");
  EXPECT_TRUE(QFileInfo(Folder.File("upload")).isDir());
  // the file holds the whole section as the send program must find it (read by python3)
  const QJsonObject s = SectionByPython("GVXRanking");
  struct Row {
    const char* Key;
    QString Expected;
  } rows[] = {
      {"Configured", "1"},
      {"VendorID", "1"},
      {"AfterMethod", "1"},
      {"CompanyID", "5"},
      {"ShopID", "7"},
      {"Enabled", "1"},
      {"LargeCategoryID_Perm", "3"},
      {"SendExeName", "gvx_send.exe"},
      {"DataVersion", "1"},
      {"DeleteDateListBeforeUpdate", "1"},
      {"VendorPass", ""},
      // names inside the INI file's folder are kept relative to it
      {"LogFileName", "L/ranking_send.log"},
      {"ExportDir", "upload"},
      {"MoveFolder", "upload_done"},
      {"UploadURL", g.UploadURL},
  };
  for (const Row& r : rows) EXPECT_EQ(s.value(r.Key).toString(), r.Expected) << r.Key;
  EXPECT_FALSE(s.contains("RankingURL"));  // not saved
  EXPECT_EQ(SectionByPython("GVXRanking_UploadURLList").value(g.UploadURL).toString(), "1");
}

TEST_F(SettingsSections, RankingRewritesKeepThePasswordAndFollowTheCompany) {
  struct Row {
    const char* Name;
    int Company;
    int Configured;
    bool UploadURLEmpty;
    bool WholeSection;
  } rows[] = {
      {"company 17 empties the address", 17, 1, true, true},
      {"company 215 too", 215, 0, true, true},
      {"company 18 keeps it", 18, 1, false, true},
      {"configured -3: only the reset keys", 18, -3, false, false},
  };
  for (const Row& r : rows) {
    WriteIniText(QStringLiteral("[General]\nCompanyID=%1\n[GVXRanking]\nConfigured=%2\n"
                                "UploadURL=https://up.example/x.php\nVendorPass=vp-1\nAfterMethod=3\n")
                     .arg(r.Company)
                     .arg(r.Configured));
    for (int start = 0; start < 2; ++start) {  // every start, not only the first
      Start();
      TIniFile ini(IniFile());
      EXPECT_EQ(Environment->GVXRanking.UploadURL.isEmpty(), r.UploadURLEmpty) << r.Name;
      EXPECT_EQ(ini.ReadString("GVXRanking", "UploadURL", "?"),
                r.UploadURLEmpty ? QString() : QStringLiteral("https://up.example/x.php"))
          << r.Name;
      // The password moves into the key store at the first start and stays there.
      EXPECT_EQ(ini.ReadString("GVXRanking", "VendorPass", "?"), QString()) << r.Name;
      EXPECT_FALSE(ReadBytes(IniFile()).contains("vp-1")) << r.Name;
      EXPECT_EQ(Environment->GVXRanking.VendorPass, QStringLiteral("vp-1")) << r.Name;
      EXPECT_EQ(ReadStoredVendorPass(IniFile()), QStringLiteral("vp-1")) << r.Name;
      EXPECT_EQ(ini.ReadString("GVXRanking", "AfterMethod", "?"), "1") << r.Name;
      EXPECT_EQ(Environment->GVXRanking.AfterMethod, start == 0 ? 3 : 1) << r.Name;
      EXPECT_EQ(ini.ValueExists("GVXRanking", "SendCount"), r.WholeSection) << r.Name;
      EXPECT_EQ(ini.ReadString("GVXRanking", "Configured", "?"),
                r.WholeSection ? QStringLiteral("1") : IntToStr(r.Configured))
          << r.Name;
    }
  }
  // the password of the send program never reaches the log
  EXPECT_FALSE(ErrorLogText().contains("vp-1"));

  // the save procedures of a settings dialog
  TGVXRankingEnv g = Environment->GVXRanking;
  g.SendCount = 12;
  g.AfterMethod = 4;
  g.RankingURL = QStringLiteral("https://not-saved.example/");
  SaveGVXRankingEnv(g);
  TIniFile ini(IniFile());
  EXPECT_EQ(ini.ReadString("GVXRanking", "SendCount", ""), "12");
  EXPECT_EQ(ini.ReadString("GVXRanking", "AfterMethod", ""), "4");
  EXPECT_EQ(ini.ReadString("GVXRanking", "Configured", ""), "1");
  EXPECT_FALSE(ini.ValueExists("GVXRanking", "RankingURL"));
  ResetGVXRankingEnv();
  EXPECT_EQ(ini.ReadString("GVXRanking", "AfterMethod", ""), "1");
  EXPECT_EQ(ini.ReadString("GVXRanking", "SendCount", ""), "12");
  EXPECT_EQ(ini.ReadString("GVXRanking", "VendorPass", "?"), QString());
  EXPECT_EQ(ReadStoredVendorPass(IniFile()), QStringLiteral("vp-1"));
}

// A ranking password the key store cannot take stays in the file and in use, and the start
// says so.
TEST_F(SettingsSections, ARankingPasswordTheKeyStoreRefusesStaysInTheFile) {
  WriteBytes(Folder.File(QStringLiteral("blocked")), "a file where the key store's folder would be");
  SetUserKeyStoreFile(Folder.File(QStringLiteral("blocked/UserKeys.ini")));
  struct TStoreBack {
    ~TStoreBack() { SetUserKeyStoreFile(QString()); }
  } back;
  WriteIniText(QStringLiteral("[General]\nCompanyID=18\n[GVXRanking]\nConfigured=1\nVendorPass=vp-7\n"));
  Start();
  EXPECT_EQ(TIniFile(IniFile()).ReadString(QStringLiteral("GVXRanking"), QStringLiteral("VendorPass"), QString()),
            QStringLiteral("vp-7"));
  EXPECT_EQ(Environment->GVXRanking.VendorPass, QStringLiteral("vp-7"));
  EXPECT_TRUE(Environment->LoadReport.Messages().join(u'\n').contains(QStringLiteral("ランキング送信のパスワードを保管できません")))
      << Environment->LoadReport.Messages().join(u'\n').toStdString();
}

// The access passwords of older files are rewritten once at the start: an unsalted MD5 digest
// becomes its salted form (which still checks the password), the customer data's digest the
// same string where the settings dialog had given it the restriction's, a plain password its
// salted digest (the key removed). A file already in today's forms is not written again.
TEST_F(SettingsSections, OlderAccessPasswordsAreSaltedOnceAtTheStart) {
  const QString md5 = AccessPasswordMd5(QStringLiteral("Kanri-1"));
  const QString other = AccessPasswordMd5(QStringLiteral("Kokyaku-2"));
  struct Row {
    const char* Name;
    QString Ini;
    QString Restriction, Customer;  // passwords that must check, empty: no digest
    bool Same;                      // both keys hold one string
  };
  const Row rows[] = {
      {"one MD5 digest for both", QStringLiteral("[AccessControl]\nHashedPassword=%1\n[Security]\nCustomerAccessPassword=%1\n").arg(md5),
       QStringLiteral("Kanri-1"), QStringLiteral("Kanri-1"), true},
      {"two MD5 digests, in lower case", QStringLiteral("[AccessControl]\nHashedPassword=%1\n[Security]\nCustomerAccessPassword=%2\n")
                                             .arg(md5.toLower(), other),
       QStringLiteral("Kanri-1"), QStringLiteral("Kokyaku-2"), false},
      {"a plain password of an older file", QStringLiteral("[AccessControl]\nPassword=Kanri-1\n"), QStringLiteral("Kanri-1"),
       QString(), false},
      {"digests of today", QStringLiteral("[AccessControl]\nHashedPassword=%1\n").arg(AccessPasswordDigest(QStringLiteral("Kanri-1"))),
       QStringLiteral("Kanri-1"), QString(), false},
      {"an MD5 digest of the restriction alone", QStringLiteral("[AccessControl]\nHashedPassword=%1\n").arg(md5),
       QStringLiteral("Kanri-1"), QString(), false},
      {"an MD5 digest of the customer data alone", QStringLiteral("[Security]\nCustomerAccessPassword=%1\n").arg(other), QString(),
       QStringLiteral("Kokyaku-2"), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    WriteIniText(r.Ini);
    Start();
    const QByteArray first = ReadBytes(IniFile());
    for (const char* plain : {"Kanri-1", "Kokyaku-2"}) EXPECT_FALSE(first.contains(plain)) << first.constData();
    EXPECT_FALSE(first.toUpper().contains(md5.toLatin1())) << first.constData();
    EXPECT_FALSE(first.toUpper().contains(other.toLatin1())) << first.constData();
    const TIniFile ini(IniFile());
    const QString hashed = ini.ReadString(QStringLiteral("AccessControl"), QStringLiteral("HashedPassword"), QString());
    const QString customer = ini.ReadString(QStringLiteral("Security"), QStringLiteral("CustomerAccessPassword"), QString());
    EXPECT_EQ(Environment->AccessControl.HashedPassword, hashed);
    EXPECT_EQ(Environment->Security.CustomerAccessPassword, customer);
    EXPECT_TRUE(Environment->AccessControl.Password.isEmpty());
    EXPECT_FALSE(ini.ValueExists(QStringLiteral("AccessControl"), QStringLiteral("Password")));
    if (r.Restriction.isEmpty()) {
      EXPECT_TRUE(hashed.isEmpty());
    } else {
      EXPECT_TRUE(AccessPasswordMatches(r.Restriction, hashed)) << hashed.toStdString();
      EXPECT_FALSE(AccessPasswordMatches(r.Restriction + u'!', hashed));
    }
    if (r.Customer.isEmpty()) {
      EXPECT_TRUE(customer.isEmpty());
    } else {
      EXPECT_TRUE(AccessPasswordMatches(r.Customer, customer)) << customer.toStdString();
    }
    EXPECT_EQ(hashed == customer, r.Same);
    // Once: the next start leaves the digests as they are.
    Start();
    EXPECT_EQ(TIniFile(IniFile()).ReadString(QStringLiteral("AccessControl"), QStringLiteral("HashedPassword"), QString()), hashed);
    EXPECT_EQ(TIniFile(IniFile()).ReadString(QStringLiteral("Security"), QStringLiteral("CustomerAccessPassword"), QString()),
              customer);
  }
}

// The ranking sender reads the password from the settings file it is given: an owner-only copy
// of the main file with the password, in the user's own folder; without a password, the main
// file itself.
TEST_F(SettingsSections, TheRankingSenderGetsAPrivateCopyWithThePassword) {
  WriteIniText(QStringLiteral("[GVXRanking]\nVendorPass=vp-9\nSendCount=2\n"));
  Start();
  ASSERT_EQ(Environment->GVXRanking.VendorPass, QStringLiteral("vp-9"));
  const QString copy = RankingSenderSettingsFile(IniFile(), Environment->GVXRanking.VendorPass);
  ASSERT_FALSE(copy.isEmpty());
  EXPECT_NE(QFileInfo(copy).absolutePath(), QFileInfo(IniFile()).absolutePath());
  EXPECT_EQ(QFile::permissions(copy) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther),
            QFileDevice::Permissions());
  const TIniFile given(copy);
  EXPECT_EQ(given.ReadString(QStringLiteral("GVXRanking"), QStringLiteral("VendorPass"), QString()), QStringLiteral("vp-9"));
  EXPECT_EQ(given.ReadString(QStringLiteral("GVXRanking"), QStringLiteral("SendCount"), QString()), QStringLiteral("2"));
  EXPECT_FALSE(ReadBytes(IniFile()).contains("vp-9"));
  // Written anew for each start of the sender.
  EXPECT_EQ(RankingSenderSettingsFile(IniFile(), QStringLiteral("vp-10")), copy);
  EXPECT_EQ(TIniFile(copy).ReadString(QStringLiteral("GVXRanking"), QStringLiteral("VendorPass"), QString()), QStringLiteral("vp-10"));
  EXPECT_EQ(RankingSenderSettingsFile(IniFile(), QString()), IniFile());
  QFile::remove(copy);
  // The key store names the password after the installation's file, the same in every
  // version, so that an update of the program finds what an earlier one stored.
  const QByteArray path = QFileInfo(IniFile()).absoluteFilePath().toUtf8();
  EXPECT_EQ(ReadUserKeyStrings(QStringLiteral("Software\\RiZavore\\Vesmar_J\\GVXRanking"),
                               QStringLiteral("VendorPass_") +
                                   QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24))),
            QStringList{QStringLiteral("vp-9")});
  // A settings file with nothing in it yet: the copy holds the password alone.
  const QString empty = QFileInfo(IniFile()).absolutePath() + QStringLiteral("/Empty.ini");
  WriteBytes(empty, QByteArray());
  const QString only = RankingSenderSettingsFile(empty, QStringLiteral("vp-e"));
  ASSERT_FALSE(only.isEmpty());
  EXPECT_EQ(TIniFile(only).ReadString(QStringLiteral("GVXRanking"), QStringLiteral("VendorPass"), QString()), QStringLiteral("vp-e"));
  QFile::remove(only);
}

TEST_F(SettingsSections, OptionalMenuEntries) {
  struct Row {
    const char* Name;
    const char* Text;
    std::vector<int> On;
  } rows[] = {
      {"lines with the value 1 and a key from 1", "[OriginalMenus]\n3=1\n4=2\n0=1\nx=1\n256=1\n", {3}},
      {"company 58 with staff distribution",
       "[General]\nCompanyID=58\n[StaffDistribution]\nEnabled=1\n",
       {5, 7, 11}},
      {"company 20", "[General]\nCompanyID=20\n[OriginalMenus]\n9=01\n", {2, 4, 9}},
  };
  for (const Row& r : rows) {
    WriteIniText(QString::fromUtf8(r.Text));
    Start();
    std::vector<int> on;
    for (int m = 0; m < 300; ++m)
      if (Environment->OriginalMenus->IsEnabled(m)) on.push_back(m);
    EXPECT_EQ(on, r.On) << r.Name;
  }
}

TEST_F(SettingsSections, SalaryPartnerAndChainRules) {
  WriteIniText(QStringLiteral(
      "[General]\nCompanyID=11\n[Salary]\nForNelva=1\n[Original_Melrin]\nLargeCategoryID_Perma=9\n"
      "[ReceiptForDORVEL]\nFooter=a<BR>b\n[CardForMorvent]\nold=1\n[MarzelItemImport]\nIDChangeValue=$10\n"
      "[GVXRAnking]\nSendExData=0\n"));
  Start();
  const TVesmarEnvironment& e = *Environment;
  EXPECT_TRUE(e.Salary.ManualStaffCount);  // follows ForNelva when missing
  EXPECT_EQ(e.Salary.ScoreMonthDec, -1);
  EXPECT_EQ(e.Original_1.TotalSalesType, 0);  // company 11
  EXPECT_EQ(e.Original_Melrin.LargeCategoryID_Perma, 9);
  EXPECT_EQ(e.Original_Melrin.LargeCategoryID_Color, 2);  // keys of their own
  EXPECT_EQ(e.Original_Melrin.LargeCategoryID_Treatment, 4);
  EXPECT_EQ(e.Original_16.Category_Color, "2,12");
  EXPECT_DOUBLE_EQ(e.SalaryForVivelo.RateOfSpecialItemWithOff, 0.1);
  EXPECT_EQ(e.Zelvik.CardIDList, "701,1200,2701");
  EXPECT_EQ(e.TotalForDorvel.ReturnRateSpan, 90);
  EXPECT_EQ(e.ReceiptForDORVEL.Footer, "a\r\nb");
  EXPECT_EQ(e.ReceiptForDORVEL.Title, QStringLiteral("フォルテ満足保証"));
  EXPECT_EQ(e.Marzel.IDChangeValue, 16);
  EXPECT_EQ(e.Marzel.LargeCategoryID_Facial, 10);
  EXPECT_FALSE(e.GVXRanking.SendExData);  // the same section in another letter case
  EXPECT_EQ(e.GVX.CommentPath, Folder.Path() + "/Comments");
  EXPECT_EQ(e.CardForMorvent->Lines.Text(), "old=1\r\n");

  // the receipt of the chain switches the receipt type of the slips
  TReceiptForDorvelEnv receipt = e.ReceiptForDORVEL;
  receipt.Enabled = true;
  SaveReceiptForDorvelEnv(receipt);
  EXPECT_EQ(TIniFile(IniFile()).ReadString("Slip", "ReceiptType", ""), "3");
  receipt.Enabled = false;
  SaveReceiptForDorvelEnv(receipt);
  EXPECT_EQ(TIniFile(IniFile()).ReadString("Slip", "ReceiptType", ""), "0");

  // the card lines are written back as they are, and nothing else stays in the section
  Environment->CardForMorvent->Lines.Clear();
  Environment->CardForMorvent->Lines.Add("a=1");
  Environment->CardForMorvent->Lines.Add("b=2");
  Environment->CardForMorvent->Save();
  TStringList keys;
  TIniFile(IniFile()).ReadSectionValues("CardForMorvent", keys);
  EXPECT_EQ(keys.CommaText(), "a=1,b=2");
  // a line that cannot stand in the file: an error, and the stored lines stay
  Environment->CardForMorvent->Lines.Add("[c=3");
  EXPECT_THROW(Environment->CardForMorvent->Save(), Exception);
  TIniFile(IniFile()).ReadSectionValues("CardForMorvent", keys);
  EXPECT_EQ(keys.CommaText(), "a=1,b=2");
}

}  // namespace
}  // namespace vesmar::test
