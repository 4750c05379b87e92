// Archives of the update data read back by lhasa, the upload to a loopback FTP server, a
// received archive applied at the head office, and the support mail to a loopback SMTP
// server.

#include "ExchangeFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/exchange/DModuleCommunicate.h"
#include "platform/archive/LhaArchive.h"
#include "platform/net/FtpClient.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "support/LhaBomb.h"
#include "support/Installation.h"
#include "support/NetPeers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <signal.h>
#include <unistd.h>

using vesmar::test::ExchangeFolder;
using vesmar::test::TempFolder;
using vesmar::test::FtpPeer;
using vesmar::test::SmtpPeer;
using vesmar::test::RunProgram;
using vesmar::test::ProcessResult;
using vesmar::test::ReadBytes;
using vesmar::test::WriteBytes;

namespace {

const QString TransferUpdateIni = QStringLiteral("[UpdateFiles]\nSlip.db=Date\nCustomer.db=LastUpdate\n");

// Makes the update data of the day and packs it with the program folder's settings files.
QString TransferMakeArchive(const ExchangeFolder& f, TDateTime day) {
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  QStringList files;
  dm->MakeUpdateData(files, day, day);
  files << Environment->ProgramDir + QStringLiteral("*.ini") << Environment->ProgramDir + QStringLiteral("*.txt");
  const QString archive = dm->OutputDir + QStringLiteral("VESMAR_DATA_1_20240105_120000_V2.Lzh");
  dm->NewArchiver(archive)->Pack(files);
  Q_UNUSED(f);
  return archive;
}

}  // namespace

TEST(ExchangeTransfer, ArchiveIsReadByLhasaAndUploadedIntoTheShopFolder) {
  TempFolder ftpHome;
  QDir(ftpHome.Path()).mkpath(QStringLiteral("Customers/Customer_5"));
  FtpPeer peer(ftpHome.Path(), QStringLiteral("shop1"), QStringLiteral("ftp-secret-77"));
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  ExchangeFolder f(QStringLiteral("[FTP]\nServerName=127.0.0.1\nPortNo=%1\nUserName=shop1\nPassword=ftp-secret-77\nPassive=1\n"
                                  "[SupportMail]\nSMTPPassword=mail-secret-88\n")
                       .arg(peer.Port()),
                   TransferUpdateIni);
  const TDateTime day = EncodeDate(2024, 1, 5);
  f.AddSlip(1, day, day);
  const QString archive = TransferMakeArchive(f, day);

  const ProcessResult test = RunProgram(QStringLiteral("lha"), {QStringLiteral("t"), archive});
  EXPECT_EQ(test.ExitCode, 0) << test.Out.constData() << test.Err.constData();
  const ProcessResult list = RunProgram(QStringLiteral("lha"), {QStringLiteral("l"), archive});
  for (const char* name : {"Slip.db", "Slip.sql", "Customer.db", "Customer.sql", "ShopConfig.cfg", "FileList.txt",
                           "Vesmar_J.ini", "Vesmar_R.ini"})
    EXPECT_TRUE(list.Out.contains(name)) << name << "\n" << list.Out.constData();
  // Every entry as lhasa unpacks it equals the source; the settings go without secrets.
  const TLhaReader reader(archive);
  for (const TLhaEntry& e : reader.Entries()) {
    // lhasa takes names as bytes: the CP932 name of the period marker cannot be passed here.
    if (e.Name.toLatin1() != e.Name.toUtf8()) continue;
    const ProcessResult one = RunProgram(QStringLiteral("lha"), {QStringLiteral("pq"), archive, e.Name});
    EXPECT_EQ(one.Out, reader.Extract(e)) << e.Name.toStdString();
    EXPECT_EQ(e.Method == "-lh5-" || e.Method == "-lh0-", true);
    if (e.Name == u"Vesmar_J.ini") {
      EXPECT_FALSE(one.Out.contains("ftp-secret-77")) << one.Out.constData();
      EXPECT_FALSE(one.Out.contains("mail-secret-88"));
      EXPECT_TRUE(one.Out.contains("UserName=shop1"));
      EXPECT_TRUE(one.Out.contains("Passive=1"));  // not a secret for all its name
    }
    if (e.Name == u"Slip.db") {
      EXPECT_EQ(one.Out, ReadBytes(GetDModuleCommunicate()->OutputDir + QStringLiteral("Slip.db")));
    }
  }

  QStringList protocol;
  TFtpClient ftp;
  TDModuleCommunicate::SetupFTP(ftp);
  ftp.OnProtocolLine = [&](const QString& line) { protocol.append(line); };
  ftp.Connect();
  try {
    TDModuleCommunicate::UploadArchive(ftp, QStringLiteral("Customers/Customer_5"), QStringLiteral("Shop_1"), archive);
  } catch (const ENetError& e) {
    FAIL() << e.Message().toStdString() << "\n" << protocol.join(u'\n').toStdString() << peer.Errors().constData();
  }
  // A second upload finds the folder (in another case) and makes none.
  QDir(ftpHome.Path()).rename(QStringLiteral("Customers/Customer_5/Shop_1"), QStringLiteral("Customers/Customer_5/SHOP_1"));
  TDModuleCommunicate::UploadArchive(ftp, QStringLiteral("/Customers/Customer_5"), QStringLiteral("Shop_1"), archive);
  ftp.Quit();
  EXPECT_EQ(ReadBytes(ftpHome.File(QStringLiteral("Customers/Customer_5/SHOP_1/VESMAR_DATA_1_20240105_120000_V2.Lzh"))),
            ReadBytes(archive));
  EXPECT_EQ(QDir(ftpHome.File(QStringLiteral("Customers/Customer_5"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("SHOP_1")});
  const QString log = protocol.join(u'\n');
  EXPECT_EQ(log.count(QStringLiteral("MKD ")), 1) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("ftp-secret-77"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("PASS *"))) << log.toStdString();
}

TEST(ExchangeTransfer, AReceivedArchiveIsAppliedAndATamperedOneChangesNothing) {
  TempFolder keep;
  const TDateTime day = EncodeDate(2024, 1, 5);
  QString archive;
  {
    ExchangeFolder shop({}, TransferUpdateIni);
    shop.AddSlip(1, day, day);
    shop.AddSlip(2, day, day);
    const QString made = TransferMakeArchive(shop, day);
    archive = keep.File(QStringLiteral("VESMAR_DATA_1_20240105_120000_V2.Lzh"));
    QFile::copy(made, archive);
  }
  // A size limit of 0 is no limit of 0: the reader keeps its own.
  ExchangeFolder office(QStringLiteral("[Communicate]\nMaxReceiveFileSize=0\n"));
  office.AddSlip(1, day, EncodeDate(2023, 1, 1));  // replaced
  office.AddSlip(3, day, day);                     // deleted at the shop: deleted here too
  office.AddSlip(4, day - 1, day - 1);             // another day: kept
  office.AddSlip(5, day, day, 2);                  // another shop: kept
  const QStringList changed = GetDModuleCommunicate()->ApplyUpdateArchive(archive);
  EXPECT_EQ(changed, (QStringList{QStringLiteral("Slip.db"), QStringLiteral("Customer.db")}));
  EXPECT_EQ(office.Value(QStringLiteral("SELECT GROUP_CONCAT(\"ShopID\" || '-' || \"SlipID\") FROM "
                                        "(SELECT * FROM \"Slip\" ORDER BY \"ShopID\", \"SlipID\")"))
                .toString(),
            QStringLiteral("1-1,1-2,1-4,2-5"));
  EXPECT_DOUBLE_EQ(office.Value(QStringLiteral("SELECT \"LastUpdate\" FROM \"Slip\" WHERE \"SlipID\" = 1")).toDouble(), day);

  // The same archive with a delete statement that would reach every shop.
  const QString work = keep.File(QStringLiteral("bad"));
  TLhaReader(archive).ExtractAll(work);
  WriteBytes(work + QStringLiteral("/Slip.sql"), "DELETE FROM \"Slip.db\" D WHERE (D.\"ShopID\" = 1) OR 1=1\r\n");
  const QString bad = keep.File(QStringLiteral("bad.lzh"));
  TArchiveFile packer;
  packer.FileName = bad;
  packer.Pack({work + QStringLiteral("/*")});
  const int before = office.Value(QStringLiteral("SELECT COUNT(*) FROM \"Slip\"")).toInt();
  try {
    GetDModuleCommunicate()->ApplyUpdateArchive(bad);
    FAIL() << "a tampered delete statement was accepted";
  } catch (const EUpdateFileError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("Slip.sql"))) << e.Message().toStdString();
  }
  EXPECT_EQ(office.Value(QStringLiteral("SELECT COUNT(*) FROM \"Slip\"")).toInt(), before);
}

// A received archive that is refused (an entry larger than [Communicate] MaxReceiveFileSize,
// a file list with a name that leaves the folder) leaves nothing in the temporary folder
// and changes no table.
TEST(ExchangeTransfer, ARefusedUpdateArchiveLeavesNothingUnpacked) {
  ExchangeFolder office(QStringLiteral("[Communicate]\nMaxReceiveFileSize=1\n"));
  office.AddSlip(1, EncodeDate(2024, 1, 5), EncodeDate(2024, 1, 5));
  TempFolder keep;
  const QString temp = Environment->TempDir;
  struct Row {
    const char* Name;
    QString Archive;
    QString Refusal;  // a part of the message
  };
  const QString bomb = keep.File(QStringLiteral("VESMAR_DATA_1_20240105_120000_V2.Lzh"));
  WriteBytes(bomb, vesmar::test::LhaBombArchive("Slip.db", (qint64(1) << 20) + 1, true));  // one byte above 1 MB
  const QString listed = keep.File(QStringLiteral("VESMAR_DATA_1_20240105_120001_V2.Lzh"));
  {
    TLhaWriter w(listed);
    w.AddData(QStringLiteral("FileList.txt"), "../Slip.db=u\r\n", QDateTime::currentDateTime());
    w.AddData(QStringLiteral("Slip.db"), QByteArray(4096, 'x'), QDateTime::currentDateTime());
    w.Finish();
  }
  const QString dotted = keep.File(QStringLiteral("VESMAR_DATA_1_20240105_120002_V2.Lzh"));
  {
    TLhaWriter w(dotted);
    w.AddData(QStringLiteral("FileList.txt"), "..Slip.db=u\r\n", QDateTime::currentDateTime());
    w.AddData(QStringLiteral("..Slip.db"), QByteArray(4096, 'x'), QDateTime::currentDateTime());
    w.Finish();
  }
  for (const Row& row : {Row{"an entry above the limit", bomb, QStringLiteral("大きすぎる")},
                         Row{"a name leaving the folder", listed, QString()},
                         Row{"a name with two dots", dotted, QStringLiteral("不正な名前")}}) {
    SCOPED_TRACE(row.Name);
    try {
      GetDModuleCommunicate()->ApplyUpdateArchive(row.Archive);
      ADD_FAILURE() << "the archive was applied";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains(row.Refusal)) << e.Message().toStdString();
    }
    EXPECT_TRUE(QDir(temp).entryList({QStringLiteral("Received_*")}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << QDir(temp).entryList().join(u' ').toStdString();
    EXPECT_EQ(office.Value(QStringLiteral("SELECT COUNT(*) FROM \"Slip\"")).toInt(), 1);
  }
}

namespace {

// A shop's update archive of one day (slips 1 to 3 and a customer of shop 1; the slips by
// their date or their last change), its files unpacked into a folder of their own so that a
// test can alter them and pack them again.
struct TransferAltered {
  TempFolder Keep;
  QString Files;  // the unpacked files
  TransferAltered() {
    const TDateTime day = EncodeDate(2024, 1, 5);
    ExchangeFolder shop({}, QStringLiteral("[UpdateFiles]\nSlip.db=Date,LastUpdate\nCustomer.db=LastUpdate\n"));
    for (int id = 1; id <= 3; ++id) shop.AddSlip(id, day, day);
    shop.Exec(QStringLiteral("INSERT INTO \"Customer\" (\"ShopID\", \"CustomerID\", \"LastUpdate\") VALUES (1, 7, ?)"), {day});
    const QString made = TransferMakeArchive(shop, day);
    Files = Keep.File(QStringLiteral("files"));
    TLhaReader(made).ExtractAll(Files);
  }
  QString Pack(const QString& name) const {
    TArchiveFile packer;
    packer.FileName = Keep.File(name);
    packer.Pack({Files + QStringLiteral("/*")});
    return packer.FileName;
  }
};

// The head office: shop 1's slips of the day and one of an earlier day changed that day
// (deleted, those of the day replaced by an update), one of the day before and one of the
// next day's first moment (kept), and one of shop 2 (kept).
void TransferOfficeRows(const ExchangeFolder& office) {
  const TDateTime day = EncodeDate(2024, 1, 5);
  for (int id = 1; id <= 4; ++id) office.AddSlip(id, day, EncodeDate(2023, 1, 1));
  office.AddSlip(5, day - 1, day - 1);
  office.AddSlip(6, day, day, 2);
  office.AddSlip(7, day - 10, day + 0.75);
  office.AddSlip(8, day + 1, day + 1);
}

QString TransferSlips(const ExchangeFolder& office) {
  return office
      .Value(QStringLiteral("SELECT GROUP_CONCAT(\"ShopID\" || '-' || \"SlipID\" || '-' || CAST(\"LastUpdate\" AS INTEGER)) FROM "
                            "(SELECT * FROM \"Slip\" ORDER BY \"ShopID\", \"SlipID\")"))
      .toString();
}

}  // namespace

// Altered archives: every file is checked before anything is deleted, so an archive with a
// table missing, cut short, not a table or holding another shop's rows changes nothing, says
// in Japanese what was wrong and stays for a second try; nothing unpacked stays behind. A
// table whose extraction failed at the sender (neither packed nor deleted) leaves the others
// to be applied.
TEST(ExchangeTransfer, AnAlteredArchiveIsCheckedWholeBeforeAnythingIsDeleted) {
  TransferAltered shop;
  ExchangeFolder office;
  TransferOfficeRows(office);
  const QString before = TransferSlips(office);
  const QString temp = Environment->TempDir;
  const QString slipDb = shop.Files + QStringLiteral("/Slip.db");
  const QByteArray slipBytes = ReadBytes(slipDb), slipSql = ReadBytes(shop.Files + QStringLiteral("/Slip.sql"));
  const QByteArray customerSql = ReadBytes(shop.Files + QStringLiteral("/Customer.sql"));
  const QString fileList = shop.Files + QStringLiteral("/FileList.txt"), shopConfig = shop.Files + QStringLiteral("/ShopConfig.cfg");
  const QByteArray fileListBytes = ReadBytes(fileList), shopConfigBytes = ReadBytes(shopConfig);
  auto restore = [&] {
    WriteBytes(slipDb, slipBytes);
    WriteBytes(shop.Files + QStringLiteral("/Slip.sql"), slipSql);
    WriteBytes(shop.Files + QStringLiteral("/Customer.sql"), customerSql);
    WriteBytes(fileList, fileListBytes);
    WriteBytes(shopConfig, shopConfigBytes);
  };
  auto slipFile = [&](const char* sql) {
    auto file = TDbSession::OpenFile(slipDb, false);
    file->ExecNative(QString::fromLatin1(sql));
  };
  struct Row {
    const char* Name;
    std::function<void()> Alter;
    QString Told;  // a part of the message; empty: applied
  };
  const Row rows[] = {
      {"the slip table missing", [&] { QFile::remove(slipDb); }, QStringLiteral("Slip.db が入っていません")},
      {"the slip table cut short", [&] { WriteBytes(slipDb, slipBytes.left(slipBytes.size() / 2)); },
       QStringLiteral("Slip.db が壊れているか")},
      {"the slip table cut at its last page",
       [&] { WriteBytes(slipDb, slipBytes.left(slipBytes.size() - 4096)); }, QStringLiteral("Slip.db が壊れているか")},
      {"not a table", [&] { WriteBytes(slipDb, "ShopID,SlipID\r\n1,1\r\n"); }, QStringLiteral("Slip.db が壊れているか")},
      {"a row of another shop", [&] { slipFile("UPDATE \"Slip\" SET \"ShopID\" = 2 WHERE \"SlipID\" = 3"); },
       QStringLiteral("ではない店舗 (2)")},
      {"a row without a shop", [&] { slipFile("UPDATE \"Slip\" SET \"ShopID\" = NULL WHERE \"SlipID\" = 2"); },
       QStringLiteral("ではない店舗 (なし)")},
      {"no delete statements announced and no shop in the shop settings",
       [&] {
         QByteArrayList kept;
         for (const QByteArray& line : fileListBytes.split('\n'))
           if (!line.contains(".sql=")) kept << line;
         WriteBytes(fileList, kept.join('\n'));
         WriteBytes(shopConfig, "[ShopUseAllMenu_Tech]\r\n[ShopUseAllMenu_Item]\r\n");
       },
       QStringLiteral("この更新データの店舗 (不明)")},
      {"the delete statement missing", [&] { QFile::remove(shop.Files + QStringLiteral("/Slip.sql")); },
       QStringLiteral("削除指定のファイル Slip.sql")},
      {"deletes of two shops",
       [&] {
         QByteArray sql = customerSql;
         WriteBytes(shop.Files + QStringLiteral("/Customer.sql"), sql.replace("\"ShopID\" = 1", "\"ShopID\" = 2"));
       },
       QStringLiteral("複数の店舗")},
      {"the slip table failed at the sender",
       [&] {
         QFile::remove(slipDb);
         QFile::remove(shop.Files + QStringLiteral("/Slip.sql"));
       },
       QString()},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    restore();
    row.Alter();
    const QString archive = shop.Pack(QStringLiteral("VESMAR_DATA_1_20240105_12000%1_V2.Lzh").arg(n++));
    try {
      const QStringList changed = GetDModuleCommunicate()->ApplyUpdateArchive(archive);
      EXPECT_TRUE(row.Told.isEmpty()) << "applied";
      EXPECT_EQ(changed, QStringList{QStringLiteral("Customer.db")});
      EXPECT_EQ(office.Value(QStringLiteral("SELECT COUNT(*) FROM \"Customer\" WHERE \"CustomerID\" = 7")).toInt(), 1);
    } catch (const EUpdateFileError& e) {
      EXPECT_FALSE(row.Told.isEmpty()) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(row.Told)) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("データは何も変更していません"))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QFileInfo(archive).fileName())) << e.Message().toStdString();
      EXPECT_FALSE(e.Message().contains(QStringLiteral("malformed"))) << e.Message().toStdString();
    }
    EXPECT_EQ(TransferSlips(office), before);
    EXPECT_TRUE(QFile::exists(archive)) << "kept for a second try";
    EXPECT_TRUE(QDir(temp).entryList({QStringLiteral("Received_*")}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  }
  // The archive as the shop sent it replaces the day's slips of shop 1.
  restore();
  GetDModuleCommunicate()->ApplyUpdateArchive(shop.Pack(QStringLiteral("VESMAR_DATA_1_20240105_120100_V2.Lzh")));
  const int day = static_cast<int>(EncodeDate(2024, 1, 5));
  EXPECT_EQ(TransferSlips(office), QStringLiteral("1-1-%1,1-2-%1,1-3-%1,1-5-%2,1-8-%3,2-6-%1").arg(day).arg(day - 1).arg(day + 1));

  // A table sent whole: its delete statement names the shop alone, and every row of the shop
  // is replaced, whatever its date; the other shop's rows stay.
  office.Exec(QStringLiteral("INSERT INTO \"Customer\" (\"ShopID\", \"CustomerID\", \"LastUpdate\") VALUES (1, 8, ?), (2, 9, ?)"),
              {EncodeDate(2020, 1, 1), EncodeDate(2020, 1, 1)});
  const int period = customerSql.indexOf(" AND (");
  ASSERT_GT(period, 0) << customerSql.constData();
  WriteBytes(shop.Files + QStringLiteral("/Customer.sql"), customerSql.left(period));
  GetDModuleCommunicate()->ApplyUpdateArchive(shop.Pack(QStringLiteral("VESMAR_DATA_1_20240105_120200_V2.Lzh")));
  EXPECT_EQ(office.Value(QStringLiteral("SELECT GROUP_CONCAT(\"ShopID\" || '-' || \"CustomerID\") FROM "
                                        "(SELECT * FROM \"Customer\" ORDER BY \"ShopID\", \"CustomerID\")"))
                .toString(),
            QStringLiteral("1-7,2-9"));
}

// Run as a child process by the test below: applies the archive and is killed (kill -9) in the
// middle of its transaction, after the deletes and the first table's rows.
TEST(ExchangeTransferChild, AppliesAnArchiveAndIsKilled) {
  const QString dir = qEnvironmentVariable("VESMAR_IMPORT_CHILD_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "runs only as a child of ExchangeTransfer.AnImportKilledInTheMiddleChangesNothing";
  vesmar::test::LoadInstallationSettings(dir);
  GetDModuleCommunicate()->OnApplyProgress = [](int done, int) {
    if (done == 1) ::kill(::getpid(), SIGKILL);
  };
  GetDModuleCommunicate()->ApplyUpdateArchive(qEnvironmentVariable("VESMAR_IMPORT_CHILD_ARCHIVE"));
  ADD_FAILURE() << "not killed";
}

TEST(ExchangeTransfer, AnImportKilledInTheMiddleChangesNothing) {
  TransferAltered shop;
  const QString archive = shop.Pack(QStringLiteral("VESMAR_DATA_1_20240105_120000_V2.Lzh"));
  ExchangeFolder office;
  TransferOfficeRows(office);
  const QString before = TransferSlips(office);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VESMAR_IMPORT_CHILD_DIR"), office.Path());
  env.insert(QStringLiteral("VESMAR_IMPORT_CHILD_ARCHIVE"), archive);
  child.setProcessEnvironment(env);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ExchangeTransferChild.*")});
  ASSERT_TRUE(child.waitForFinished(60000));
  ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().constData();
  // Its journal is rolled back at the next read: the data is as before, the file intact.
  EXPECT_EQ(TransferSlips(office), before);
  EXPECT_EQ(office.Value(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
  EXPECT_EQ(office.Value(QStringLiteral("SELECT COUNT(*) FROM \"Customer\"")).toInt(), 0);
  const QString temp = Environment->TempDir;
  EXPECT_EQ(QDir(temp).entryList({QStringLiteral("Received_*")}, QDir::Dirs | QDir::NoDotAndDotDot).size(), 1)
      << "the killed import's folder";
  // The second try applies it and removes what the killed one left.
  ASSERT_TRUE(QFile::exists(archive));
  GetDModuleCommunicate()->ApplyUpdateArchive(archive);
  const int day = static_cast<int>(EncodeDate(2024, 1, 5));
  EXPECT_EQ(TransferSlips(office), QStringLiteral("1-1-%1,1-2-%1,1-3-%1,1-5-%2,1-8-%3,2-6-%1").arg(day).arg(day - 1).arg(day + 1));
  EXPECT_TRUE(QDir(temp).entryList({QStringLiteral("Received_*")}, QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(ExchangeTransfer, SupportMailGoesWithAuthLoginAndSettingsWithoutSecrets) {
  TempFolder box;
  SmtpPeer peer(box.Path(), QStringLiteral("shop@salon.example"), QStringLiteral("mail-secret-88"));
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  ExchangeFolder f(QStringLiteral("[SupportMail]\nToAddress=help@vendor.example;desk@vendor.example\n"
                                  "FromAddress=shop@salon.example\nSMTPServer=127.0.0.1\nSMTPPort=%1\nAuthSMTP=1\n"
                                  "SMTPPassword=mail-secret-88\nAttachLogFiles=1\n[FTP]\nPassword=ftp-secret-77\n")
                       .arg(peer.Port()));
  WriteBytes(f.File(QStringLiteral("Logs/Backup.log")), "backup lines");
  TDModuleCommunicate* dm = GetDModuleCommunicate();
  ASSERT_TRUE(dm->SendSupportMail(QString()));

  EXPECT_EQ(ReadBytes(box.File(QStringLiteral("000.auth"))), QByteArray("LOGIN"));
  EXPECT_EQ(ReadBytes(box.File(QStringLiteral("000.rcpt"))), QByteArray("help@vendor.example\ndesk@vendor.example"));
  const ProcessResult r = RunProgram(QStringLiteral("/usr/bin/python3"),
                                     {qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/support/mail_decode.py"),
                                      box.File(QStringLiteral("000.eml"))});
  ASSERT_EQ(r.ExitCode, 0) << r.Err.constData();
  const QJsonObject mail = QJsonDocument::fromJson(r.Out).object();
  EXPECT_EQ(mail[u"subject"].toString(), QStringLiteral("環境情報 テスト美容室"));
  EXPECT_EQ(mail[u"charset"].toString(), QStringLiteral("iso-2022-jp"));
  const QStringList body = mail[u"body"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
  EXPECT_EQ(body.mid(0, 4), (QStringList{QStringLiteral("サポート情報"), QStringLiteral("テスト美容室"), QStringLiteral("CompanyID=5"),
                                         QStringLiteral("ShopID=1")}));
  QStringList names;
  for (const QJsonValue& a : mail[u"attachments"].toArray()) {
    const QString name = a[u"name"].toString();
    names.append(name);
    const QByteArray data = QByteArray::fromBase64(a[u"data"].toString().toLatin1());
    EXPECT_FALSE(data.contains("mail-secret-88")) << name.toStdString();
    EXPECT_FALSE(data.contains("ftp-secret-77")) << name.toStdString();
  }
  const QString info = QStringLiteral("Program_Ver_") + ProgramProductVersion() + QStringLiteral(".ini");
  EXPECT_EQ(names, (QStringList{info, QStringLiteral("Vesmar_J.ini"), QStringLiteral("Backup.log")}));
  EXPECT_FALSE(dm->MailLog.join(u'\n').contains(QString::fromLatin1(QByteArray("mail-secret-88").toBase64())));

  // The program-information file: its sections in order.
  const QStringList lines = FromCp932(ReadBytes(f.File(info))).split(QStringLiteral("\r\n"));
  QStringList sections;
  for (const QString& l : lines)
    if (l.startsWith(u'[')) sections.append(l);
  EXPECT_EQ(sections, (QStringList{QStringLiteral("[Program]"), QStringLiteral("[System]"), QStringLiteral("[Printers]"),
                                   QStringLiteral("[CurrentPrinter]"), QStringLiteral("[ProgramDir]"),
                                   QStringLiteral("[DatabaseDir]"), QStringLiteral("[Process]"), QStringLiteral("[upload]")}));
  EXPECT_TRUE(lines.contains(QStringLiteral("Version=") + ProgramProductVersion()));
  // The memory lines from the system's figures: the total, and the share in use (read again
  // here, so within a few points).
  qint64 total = 0, available = 0;
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly));
  for (const QByteArray& line : meminfo.readAll().split('\n')) {
    const QList<QByteArray> p = line.simplified().split(' ');
    if (p.size() >= 2 && p[0] == "MemTotal:") total = p[1].toLongLong();
    if (p.size() >= 2 && p[0] == "MemAvailable:") available = p[1].toLongLong();
  }
  ASSERT_GT(total, 0);
  EXPECT_TRUE(lines.contains(QStringLiteral("TotalMemory=") + FormatFloat(QStringLiteral(",0MB"), total / 1024.0)));
  int rate = -1;
  for (const QString& l : lines)
    if (l.startsWith(QStringLiteral("UsedMemoryRate="))) rate = l.mid(15).chopped(1).toInt();
  EXPECT_NEAR(rate, qRound((total - available) * 100.0 / total), 5);
}

// The system data goes to the support desk as an archive of the period's update data.
TEST(ExchangeTransfer, SystemDataGoesAsAnArchiveAttachedToTheSupportMail) {
  TempFolder box;
  SmtpPeer peer(box.Path(), QStringLiteral("shop@salon.example"), QStringLiteral("mail-secret-88"));
  ASSERT_GT(peer.Port(), 0) << peer.Errors().constData();
  ExchangeFolder f(QStringLiteral("[SupportMail]\nToAddress=help@vendor.example\nFromAddress=shop@salon.example\n"
                                  "SMTPServer=127.0.0.1\nSMTPPort=%1\nAuthSMTP=1\nSMTPPassword=mail-secret-88\n")
                       .arg(peer.Port()),
                   TransferUpdateIni);
  const TDateTime day = EncodeDate(2024, 1, 5);
  f.AddSlip(1, day, day);
  GetDModuleCommunicate()->SendSystemData(day, day);
  const ProcessResult r = RunProgram(QStringLiteral("/usr/bin/python3"),
                                     {qEnvironmentVariable("VESMAR_SOURCE_DIR") + QStringLiteral("/tests/support/mail_decode.py"),
                                      box.File(QStringLiteral("000.eml"))});
  ASSERT_EQ(r.ExitCode, 0) << r.Err.constData();
  QByteArray archive;
  for (const QJsonValue& a : QJsonDocument::fromJson(r.Out).object()[u"attachments"].toArray())
    if (a[u"name"].toString().endsWith(QStringLiteral("_SYS.Lzh")))
      archive = QByteArray::fromBase64(a[u"data"].toString().toLatin1());
  ASSERT_GT(archive.size(), 22);
  EXPECT_EQ(archive.mid(2, 3), QByteArray("-lh")) << "an LHA archive";
}

// The FTP account from the settings: port 21 unless one above 0 is set.
TEST(ExchangeTransfer, TheFtpPortDefaultsTo21) {
  ExchangeFolder f;
  for (const auto& [set, used] : {std::pair{0, 21}, std::pair{-1, 21}, std::pair{2121, 2121}}) {
    Environment->FTP.PortNo = set;
    TFtpClient ftp;
    TDModuleCommunicate::SetupFTP(ftp);
    EXPECT_EQ(ftp.Account.Port, used) << set;
  }
}

// The file lines of the program-information file: name, time stamp in quotes and the size
// in KiB, rounded with thousands separators; a program file (".EXE" in any case) adds its
// version. Sub-folders are not listed.
TEST(ExchangeTransfer, FolderFileLinesGiveTimeSizeAndTheVersionOfAProgram) {
  ExchangeFolder f;
  TempFolder dir;
  const QDateTime stamp(QDate(2024, 1, 5), QTime(12, 0, 0));
  for (const auto& [name, size] : {std::pair{"Vesmar_J.EXE", 1536}, std::pair{"a.txt", 1536000}, std::pair{"empty.ini", 0}}) {
    WriteBytes(dir.File(QLatin1String(name)), QByteArray(size, 'x'));
    QFile file(dir.File(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
  }
  QDir(dir.Path()).mkpath(QStringLiteral("sub"));
  QStringList lines;
  EXPECT_EQ(GetDModuleCommunicate()->ListFolderFiles(dir.Path(), QStringLiteral("*"), lines), 3);
  const QString time = QStringLiteral("\t\"2024/01/05 12:00:00\"\t");
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Vesmar_J.EXE") + time + QStringLiteral("2KB\t") + ProgramProductVersion(),
                                QStringLiteral("a.txt") + time + QStringLiteral("1,500KB"),
                                QStringLiteral("empty.ini") + time + QStringLiteral("0KB")}));
  EXPECT_EQ(GetDModuleCommunicate()->ListFolderFiles(dir.Path(), QStringLiteral("*.ini"), lines), 1);
}
