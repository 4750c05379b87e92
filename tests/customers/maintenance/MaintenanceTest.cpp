// Bulk maintenance of the customer table: birthdays and their log, mail addresses and
// their logs, address codes, age bands, telephone keys and referral notices.
#include "../data/CustomerFolder.h"

#include "customers/postal/PostNoDm.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <filesystem>

namespace vesmar::test {
namespace {

// Each OldN/NewN pair is one domain change, and the two carrier names turn up in the rule text
// that GetMailAddressRules gives. The two mail tests hand this text to their folder; the others do
// without it.
const QString MaintenanceCarrierIni = QStringLiteral(
    "[MailDomainChange]\nOldCarrier=旧キャリア\nNewCarrier=新キャリア\nOld1=old.ne.jp\nNew1=new.ne.jp\n"
    "Old2=mail.old.jp\nNew2=mail.new.jp\n");

// The folder with its module made and no customer rows (the walk-in row removed).
void MaintenanceEmpty(TCustomerFolder& f) {
  f.Module();
  // The totals in the logs count the whole table, so a leftover row would turn the 10 of the
  // birthday test or the 4 of the mail test into another number.
  f.Exec(QStringLiteral("DELETE FROM Customer"));
}

// All rows go into shop 1 under one name, which the expected CONVERT lines of the birthday log
// repeat. An empty address is stored as NULL, not as an empty text, and a null birthday stays
// NULL.
void MaintenanceAdd(TCustomerFolder& f, int id, const QVariant& birthday, const QString& email1 = {},
                    const QString& email2 = {}) {
  f.Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, Birthday, Email1, Email2) "
                        "VALUES (1, ?, '山田', '花子', ?, ?, ?)"),
         {id, birthday, email1.isEmpty() ? QVariant() : email1, email2.isEmpty() ? QVariant() : email2});
}

// The log read back through iconv, so the file is checked as CP932 by another decoder.
QStringList MaintenanceLogLines(TCustomerFolder& f, const QString& name) {
  const QString file = f.File(QStringLiteral("Logs/") + name);
  const ProcessResult r = RunProgram(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP932"),
                                                               QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
  // These checks are EXPECT because gtest's fatal ASSERT needs a function returning void. If iconv
  // gives nothing, the rest still runs: the empty text splits into one empty piece, which is
  // removed, and the caller compares with an empty list.
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  namespace fs = std::filesystem;
  // The comparison is exact: any further bit, even read for the group, fails it.
  EXPECT_EQ(fs::status(file.toStdString()).permissions(), fs::perms::owner_read | fs::perms::owner_write)
      << "the log names customers: owner-only";
  const QString text = QString::fromUtf8(r.Out);
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
  // The final line break leaves one empty piece after it, which is dropped. A report that closes
  // with a blank line still keeps one empty string, hence the QString() at the end of each
  // expected report.
  QStringList lines = text.split(QStringLiteral("\r\n"));
  lines.removeLast();
  return lines;
}

// This is the time of the FixedClock in the tests that compare logs; change both together.
QString MaintenanceStamp() { return QStringLiteral("2026年03月02日 10:00:00"); }

TEST(MaintenanceBirthday, RuleTableAndTheLogAppendedTwice) {
  // The rules compare birthdays with today, so the clock is held at 2 March 2026; rows 15 and 16
  // lie on either side of that limit.
  FixedClock clock(EncodeDateTime(2026, 3, 2, 10, 0, 0, 0));
  TCustomerFolder f;
  MaintenanceEmpty(f);
  struct Row {
    int Id;
    // A QVariant lets a row hold NULL, a date or a bare day number.
    QVariant Stored;
    TDateTime Expected;
  };
  // Two stored values have a special meaning: the year 1800 says that only month and day are
  // known, and day number 16 says that there is no birthday. Day 0 is 1899-12-30, so 16 is
  // 1900-01-15. Row 14 is the day after it and stays, while row 21, day 2, lies before it and
  // becomes 16.
  const Row rows[] = {
      {12, EncodeDate(2190, 5, 3), EncodeDate(1800, 5, 3)},   // future: year unknown
      {13, QVariant(), 16},                                   // empty: no birthday
      {14, EncodeDate(1900, 1, 16), EncodeDate(1900, 1, 16)},  // kept
      {15, EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 1)},    // yesterday: kept
      {16, EncodeDate(2026, 3, 2), EncodeDate(1800, 3, 2)},    // today
      {17, EncodeDate(1800, 7, 7), EncodeDate(1800, 7, 7)},    // year unknown already
      {18, 16.0, 16},                                         // no birthday already
      {19, EncodeDate(1899, 1, 1), EncodeDate(1800, 1, 1)},    // before 1899-12-30
      {20, EncodeDate(2028, 2, 29), EncodeDate(1800, 2, 28)},  // no 29 February in 1800
      {21, 2.0, 16},                                          // 1900-01-01
  };
  for (const Row& r : rows) MaintenanceAdd(f, r.Id, r.Stored);
  f.Module()->RegulateBirthday();
  for (const Row& r : rows)
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Birthday FROM Customer WHERE CustomerID = ?"), {r.Id}).toDouble(),
              r.Expected)
        << r.Id;
  // Rows 14, 15, 17 and 18 already hold their final value and get no CONVERT line. The NULL of row
  // 13 is printed as day 0, 1899/12/30. The closing counts describe the table after the run: no
  // birthday for 13, 18 and 21, year unknown for 12, 16, 17, 19 and 20.
  const QStringList report = {
      QStringLiteral("-----------------------------------"),
      QStringLiteral("チェック開始：総数 10 ") + MaintenanceStamp(),
      QStringLiteral("CONVERT : [    12] 山田 花子 : 2190/05/03 >> 1800/05/03"),
      QStringLiteral("CONVERT : [    13] 山田 花子 : 1899/12/30 >> 1900/01/15"),
      QStringLiteral("CONVERT : [    16] 山田 花子 : 2026/03/02 >> 1800/03/02"),
      QStringLiteral("CONVERT : [    19] 山田 花子 : 1899/01/01 >> 1800/01/01"),
      QStringLiteral("CONVERT : [    20] 山田 花子 : 2028/02/29 >> 1800/02/28"),
      QStringLiteral("CONVERT : [    21] 山田 花子 : 1900/01/01 >> 1900/01/15"),
      QStringLiteral("調整処理は終了しました"),
      QStringLiteral("未入力件数：3"),
      QStringLiteral("年の未入力：5"),
      QString(),
  };
  // The two heading lines stand once at the top of the file; later reports follow without them.
  QStringList expected = {QStringLiteral("VESMAR RegulateBirthday Log"), QStringLiteral("誕生日のチェック・調整処理のログ")};
  expected += report;
  EXPECT_EQ(MaintenanceLogLines(f, QStringLiteral("VESMAR_RegulateBirthday.log")), expected);

  // A second run finds nothing to change and appends its report below the first.
  f.Module()->RegulateBirthday();
  // The counts are again 3 and 5 although nothing was converted, since they include rows that were
  // already right.
  expected += {QStringLiteral("-----------------------------------"),
               QStringLiteral("チェック開始：総数 10 ") + MaintenanceStamp(), QStringLiteral("調整処理は終了しました"),
               QStringLiteral("未入力件数：3"), QStringLiteral("年の未入力：5"), QString()};
  EXPECT_EQ(MaintenanceLogLines(f, QStringLiteral("VESMAR_RegulateBirthday.log")), expected);
}

TEST(MaintenanceMail, NormalizeReplaceAndRename) {
  TCustomerFolder f(MaintenanceCarrierIni);
  const std::pair<const char*, const char*> normalized[] = {
      {"ｙａｍａｄａ＠ｅｘａｍｐｌｅ．ｊｐ", "yamada@example.jp"},
      {"a,b@example,co,jp", "a,b@example.co.jp"},  // a comma before the "@" stays
      {"yamada", ""},
      {"yamada@", ""},
      {"", ""},
  };
  for (const auto& [in, out] : normalized)
    EXPECT_EQ(NormalizeMailAddress(QString::fromUtf8(in)).toStdString(), out) << in;

  struct Row {
    const char* In;
    bool Replaced;
    const char* Out;
  } rows[] = {
      {"taro@old.ne.jp", true, "taro@new.ne.jp"},
      {"old.ne.jp.fan@old.ne.jp", true, "old.ne.jp.fan@new.ne.jp"},  // the local part stays
      {"old.ne.jp@example.jp", false, "old.ne.jp@example.jp"},
      {"taro@OLD.ne.jp", false, "taro@OLD.ne.jp"},  // found only as written
      {"taro", false, "taro"},
  };
  for (const Row& r : rows) {
    // ReplaceMailDomain changes its argument in place and returns whether it did, so each row
    // starts from a fresh string and both results are checked.
    QString a = QString::fromLatin1(r.In);
    EXPECT_EQ(ReplaceMailDomain(a, QStringLiteral("old.ne.jp"), QStringLiteral("new.ne.jp")), r.Replaced) << r.In;
    EXPECT_EQ(a.toStdString(), r.Out) << r.In;
  }
  // No domains are passed here; the expected address follows from the second pair of the ini text.
  // An address outside the pairs comes back unchanged.
  EXPECT_EQ(RenameCarrierDomains(QStringLiteral("x@mail.old.jp")), QStringLiteral("x@mail.new.jp"));
  EXPECT_EQ(RenameCarrierDomains(QStringLiteral("x@example.jp")), QStringLiteral("x@example.jp"));

  QStringList rules;
  f.Module()->GetMailAddressRules(rules);
  EXPECT_EQ(rules, (QStringList{QStringLiteral("調整内容："), QStringLiteral("　○全角がある場合は半角にする"),
                                QStringLiteral("　○@以降にカンマがある場合はドットに変更"),
                                QStringLiteral("　○@以降がない場合は削除"),
                                QStringLiteral("　○旧キャリアから新キャリアへの変更"),
                                QStringLiteral("    old.ne.jp=new.ne.jp"), QStringLiteral("    mail.old.jp=mail.new.jp")}));
}

TEST(MaintenanceMail, ResetAndDeleteWithTheirLogs) {
  FixedClock clock(EncodeDateTime(2026, 3, 2, 10, 0, 0, 0));
  TCustomerFolder f(MaintenanceCarrierIni);
  MaintenanceEmpty(f);
  MaintenanceAdd(f, 31, 16.0, QStringLiteral("ｔａｒｏ＠ｅｘａｍｐｌｅ．ｊｐ"));
  MaintenanceAdd(f, 32, 16.0, QStringLiteral("clean@example.jp"), QStringLiteral("hanako@old.ne.jp"));
  MaintenanceAdd(f, 33, 16.0, QStringLiteral("Clean@Example.jp"));
  MaintenanceAdd(f, 34, 16.0, QStringLiteral("broken"), QStringLiteral("x@y,jp"));
  QStringList lines;
  // The result counts customers, not addresses: 31, 32 and 34 make 3, although 34 has both
  // addresses changed and the log shows four CONVERT lines. The total of 4 in the log likewise
  // counts customers.
  EXPECT_EQ(f.Module()->ResetMailAddress(&lines), 3);
  const QStringList run = {
      QStringLiteral("-----------------------------------"),
      QStringLiteral("チェック開始：総数 4 ") + MaintenanceStamp(),
      QStringLiteral("CONVERT : ｔａｒｏ＠ｅｘａｍｐｌｅ．ｊｐ >> taro@example.jp"),
      QStringLiteral("CONVERT : hanako@old.ne.jp >> hanako@new.ne.jp"),
      QStringLiteral("CONVERT : broken >> "),
      QStringLiteral("CONVERT : x@y,jp >> x@y.jp"),
      QStringLiteral("調整処理は終了しました"),
      QStringLiteral("チェック件数：4"),
      QStringLiteral("変更件数　　：3"),
      QString(),
  };
  // The caller's list receives the report alone; the two headings are found only in the file.
  EXPECT_EQ(lines, run);
  EXPECT_EQ(MaintenanceLogLines(f, QStringLiteral("VESMAR_ResetMailAddress.log")),
            QStringList({QStringLiteral("VESMAR ResetMailAddress Log"), QStringLiteral("メールアドレスのチェック・調整処理のログ")}) +
                run);
  // A column name cannot be bound to a placeholder, so it is put into the SQL text, while the id
  // is bound.
  auto email = [&](int id, const char* field) {
    return f.Value(QStringLiteral("SELECT \"%1\" FROM Customer WHERE CustomerID = ?").arg(QString::fromLatin1(field)),
                   {id});
  };
  EXPECT_EQ(email(31, "Email1").toString(), QStringLiteral("taro@example.jp"));
  EXPECT_EQ(email(32, "Email2").toString(), QStringLiteral("hanako@new.ne.jp"));
  EXPECT_EQ(email(33, "Email1").toString(), QStringLiteral("Clean@Example.jp"));  // clean: not written
  // This holds for NULL as well as for an empty text.
  EXPECT_TRUE(email(34, "Email1").toString().isEmpty());
  EXPECT_EQ(email(34, "Email2").toString(), QStringLiteral("x@y.jp"));

  // Deleting ignores the letter case; the address is a value of the statement.
  f.Module()->DeleteMailAddress({QStringLiteral("CLEAN@example.JP"), QStringLiteral("x' OR '1'='1")}, &lines);
  // One given address clears the matching field of both customers 32 and 33, whatever their
  // capitals. The other address of 32 has to survive.
  EXPECT_TRUE(email(32, "Email1").toString().isEmpty());
  EXPECT_TRUE(email(33, "Email1").toString().isEmpty());
  EXPECT_EQ(email(31, "Email1").toString(), QStringLiteral("taro@example.jp"));
  EXPECT_EQ(email(32, "Email2").toString(), QStringLiteral("hanako@new.ne.jp"));
  // The log names the addresses as they were given, including one that no customer has. The list
  // still held the report of the reset, so this comparison also shows that it is replaced, not
  // extended.
  const QStringList deleted = {QStringLiteral("-----------------------------------"),
                               QStringLiteral("以下のアドレスを削除しました"), QStringLiteral("CLEAN@example.JP"),
                               QStringLiteral("x' OR '1'='1"), QString()};
  EXPECT_EQ(lines, deleted);
  EXPECT_EQ(MaintenanceLogLines(f, QStringLiteral("VESMAR_DeleteMailAddress.log")),
            QStringList({QStringLiteral("VESMAR DeleteMailAddress Log"), QStringLiteral("メールアドレスの削除ログ")}) +
                deleted);
}

TEST(MaintenanceRows, AddressCodesAgeBandsTelKeysAndReferrals) {
  FixedClock clock(EncodeDateTime(2026, 3, 2, 10, 0, 0, 0));
  TCustomerFolder f;
  MaintenanceEmpty(f);
  // The sample file is looked up below VESMAR_SOURCE_DIR, so that variable must name the source
  // root when the test runs.
  GetDModulePostNo()->ImportPostNo(qEnvironmentVariable("VESMAR_SOURCE_DIR") +
                                       QStringLiteral("/tests/customers/postal/fixtures/KEN_ALL_SAMPLE.CSV"),
                                   false);
  // Number 42 exists in both shops, so a customer is identified by ShopID and CustomerID together.
  // The two bound dates belong to the first and the third row; the 16 of the second means no
  // birthday.
  f.Exec(QStringLiteral(
      "INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, Birthday, PostNo1, PostNo2, Address1, "
      "AddressBarcode, Tel1, Tel2) VALUES "
      "(1, 41, '山田', '花子', ?, '400', '0001', '甲府市本町三丁目1番', 'OLD', '03-1234-5678', NULL),"
      "(1, 42, '佐藤', '花子', 16, '12', NULL, '本町一丁目', 'KEEP', NULL, '(090) 1111 2222'),"
      "(2, 42, '鈴木', '花子', ?, NULL, NULL, NULL, NULL, NULL, NULL)"),
         {EncodeDate(1980, 1, 1), EncodeDate(1800, 5, 5)});
  TScriptedDialogs dialogs;
  // Only 41 is counted. Its code is the postal code 4000001 followed by 3-1, taken from 三丁目1番 with
  // the kanji numeral turned into a digit.
  EXPECT_EQ(f.Module()->ResetAddressBarcodes(), 1);
  auto value = [&](int shop, int id, const char* field) {
    return f.Value(QStringLiteral("SELECT \"%1\" FROM Customer WHERE ShopID = ? AND CustomerID = ?")
                       .arg(QString::fromLatin1(field)),
                   {shop, id});
  };
  EXPECT_EQ(value(1, 41, "AddressBarcode").toString(), QStringLiteral("40000013-1"));
  EXPECT_EQ(value(1, 42, "AddressBarcode").toString(), QStringLiteral("KEEP"));  // invalid postal code

  // The result covers all three customers, including the one whose band ends up NULL. An unknown
  // year and a missing birthday are kept apart: NULL for the first, the unknown band for the
  // second.
  EXPECT_EQ(f.Module()->UpdateGenerations(false), 3);
  EXPECT_EQ(value(1, 41, "GenerationID").toInt(), 4);  // 46 years: the 40s band
  EXPECT_EQ(value(1, 42, "GenerationID").toInt(), UnknownGeneration->ID());  // no birthday
  EXPECT_TRUE(value(2, 42, "GenerationID").isNull());                       // year unknown

  EXPECT_EQ(f.Module()->ResetTelIDs(false), 3);
  // The key keeps the digits alone and is compared as text, since a number would lose the leading
  // zero.
  EXPECT_EQ(value(1, 41, "Tel1ID").toString(), QStringLiteral("0312345678"));
  EXPECT_EQ(value(1, 42, "Tel2ID").toString(), QStringLiteral("09011112222"));

  // Customer 42 of shop 1 was introduced by 41 on two slips: one notice, of the last slip.
  f.Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, IntroducedShopID, "
                        "IntroducedCustomerID) VALUES (1, 100, ?, 1, 42, 1, 41), (1, 101, ?, 1, 42, 1, 41), "
                        "(1, 102, ?, 1, 41, 0, 0)"),
         {EncodeDate(2026, 1, 5), EncodeDate(2026, 2, 5), EncodeDate(2026, 2, 6)});
  // The result is 2 although one notice is left, in line with the two slips that name an
  // introducer.
  EXPECT_EQ(f.Module()->RebuildIntroductionMemos(), 2);
  const auto memos = f.Session().SelectRows(
      QStringLiteral("SELECT ShopID, CustomerID, Caption, SpecialKey, ImageIndex FROM Customer_Next"));
  // Fatal on purpose: the lines below index the first row, which an empty result does not have.
  ASSERT_EQ(memos.size(), 1u);
  // The notice belongs to the introducer, 41, while its caption and key name the introduced
  // customer. The key is made of shop and number, 1-42, so both slips lead to the same one.
  EXPECT_EQ(memos[0][1].toInt(), 41);
  EXPECT_EQ(memos[0][2].toString(), QStringLiteral("佐藤 花子 様を紹介"));
  EXPECT_EQ(memos[0][3].toString(), QStringLiteral("INTRO_1-42"));
  EXPECT_EQ(memos[0][4].toInt(), 7);
  EXPECT_EQ(dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
