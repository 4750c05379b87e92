// The key tables themselves, the stored passwords, device and program names, the name
// tables and the tax rate by date.

#include "SettingsTestSupport.h"

#include "core/settings/EnvironmentKeys.h"
#include "core/settings/EnvironmentPaths.h"
#include "core/settings/EnvironmentSecrets.h"
#include "core/support/XvUtils.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"

#include <QDir>
#include <QFile>

namespace vesmar::test {
namespace {

TEST(SettingsTables, EveryDefaultConvertsAndEveryKindFitsItsField) {
  // The check returns its findings as texts, which are printed on failure so that the faulty table
  // entry can be found.
  const QStringList problems = CheckEnvironmentTables();
  EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
  int keys = 0, secrets = 0;
  ForEachEnvironmentKey([&](const QString& section, const QString& key, TKeyKind, unsigned flags) {
    ++keys;
    if (flags & kfSecret) {
      ++secrets;
      // The flag in the key table and the lookup by name must agree, since code that asks
      // IsSecretKey does not see the flag.
      EXPECT_TRUE(IsSecretKey(section, key)) << section.toStdString() << "." << key.toStdString();
    }
  });
  // These are lower bounds, so adding keys does not break the test, while a table that drops out
  // of the walk does.
  EXPECT_GT(keys, 300);
  EXPECT_GE(secrets, 5);
  EXPECT_GT(KnownEnvironmentSections().size(), 110);
}

// Passwords whose scrambled bytes contain each kind of byte an INI line cannot carry.
QStringList HardPasswords() {
  QStringList found;
  const char* wanted[] = {"\r", "\n", "=", "\0", "\"", " ", "~X"};
  for (const char* w : wanted) {
    // The NUL entry reads as an empty C string, and a search for an empty array succeeds
    // everywhere. It is therefore built as an array of one zero byte.
    const QByteArray target = w[0] ? QByteArray(w) : QByteArray(1, '\0');
    // Tries the printable characters in the middle of the password until the scrambled bytes
    // contain the wanted ones. A kind with no match adds nothing, which is why the caller asks for
    // 5 of the 7.
    for (int c = 0x21; c < 0x7F; ++c) {
      const QString pw = QStringLiteral("ab") + QChar(c) + QStringLiteral("cd");
      if (ScrambleString(pw, PasswordScrambleKey).contains(target)) {
        found << pw;
        break;
      }
    }
  }
  return found;
}

TEST(SettingsSecrets, EveryPasswordSurvivesTheIniLine) {
  TempFolder dir;
  const QString file = dir.File("p.ini");
  QStringList passwords = HardPasswords();
  EXPECT_GE(passwords.size(), 5);
  // Adds the cases that do not depend on the scrambling: empty, one character, double-byte text, a
  // trailing blank, the marker character itself and surrounding quotes.
  passwords << ""
            << "a" << QStringLiteral("店長の鍵") << QStringLiteral("pass word ") << "@x@"
            << "\"q\"";
  for (const TScrambleForm form : {TScrambleForm::Slip, TScrambleForm::Mail})
    for (const QString& pw : passwords) {
      const QString stored = EncodeStoredPassword(pw, form);
      TIniFile(file).WriteString("S", "K", stored);
      // The value is written and read through separate objects. The default "?" makes a lost key
      // show up as a wrong password instead of an empty one.
      const QString back = TIniFile(file).ReadString("S", "K", "?");
      EXPECT_EQ(DecodeStoredPassword(back, form), pw)
          << pw.toStdString() << " stored as " << stored.toStdString();
      // An empty text is contained in any string, so this check would fail for the empty password.
      if (!pw.isEmpty()) {
        EXPECT_FALSE(stored.contains(pw)) << pw.toStdString();
      }
    }
  // An empty password is stored as nothing at all, without markers, so it stays recognisable as
  // not set.
  EXPECT_EQ(EncodeStoredPassword("", TScrambleForm::Mail), "");
}

TEST(SettingsSecrets, OldRawFormsStillRead) {
  // What earlier versions wrote: the raw scrambled text with its markers.
  QString pw;
  // Takes the first candidate whose scrambled bytes may stand raw on an INI line. Which one that
  // is depends on the scramble key, so a changed key may need other candidates, and the assertion
  // below stops the test if none fits.
  for (const char* candidate : {"secret", "abc", "pass", "hello", "xyz1"})
    if (IsRawStorable(ScrambleString(QString::fromLatin1(candidate), PasswordScrambleKey))) {
      pw = QString::fromLatin1(candidate);
      break;
    }
  ASSERT_FALSE(pw.isEmpty());
  // The scrambled bytes are read as CP932 because the settings hold text.
  const QString raw = FromCp932(ScrambleString(pw, PasswordScrambleKey));
  EXPECT_EQ(EncodeStoredPassword(pw, TScrambleForm::Slip), raw + "@");  // unchanged where it is safe
  EXPECT_EQ(DecodeStoredPassword(raw + "@", TScrambleForm::Slip), pw);
  // The slip form has the marker at the end, the mail form at both ends.
  EXPECT_EQ(DecodeStoredPassword("@" + raw + "@", TScrambleForm::Mail), pw);
  bool plain = false;
  // A mail password without the markers is taken as it stands, and the flag tells the caller that
  // it was not scrambled.
  EXPECT_EQ(DecodeStoredPassword("plainpw", TScrambleForm::Mail, &plain), "plainpw");
  EXPECT_TRUE(plain);
  // The mask has a fixed length, so it does not show how long the password is. An empty one stays
  // empty.
  EXPECT_EQ(MaskSecret("abc"), "********");
  EXPECT_EQ(MaskSecret(""), "");
}

// Which scrambled bytes stand raw on an INI line (the form older versions and other readers
// know), and which stored texts read as the marked hex form.
TEST(SettingsSecrets, RawWhereAnIniLineKeepsTheBytesElseHex) {
  struct Raw {
    QByteArray Bytes;
    bool Storable;
  };
  // Blanks and quotes are fine inside the text but not at either end, where reading the line could
  // strip them. Also refused are "=", control bytes, 0x7F, a leading "~X", which would read as the
  // hex form, and 0x81 alone, a CP932 lead byte without its second byte. The split literals keep
  // the "b" from being read as another hex digit.
  for (const Raw& r : {Raw{"ab", true}, Raw{"a b", true}, Raw{"a\"b", true}, Raw{"a'b", true}, Raw{"", true},
                       Raw{" ab", false}, Raw{"ab ", false}, Raw{"\"ab", false}, Raw{"ab'", false},
                       Raw{"a=b", false}, Raw{"a\x1F" "b", false}, Raw{"a\x7F" "b", false}, Raw{"~Xab", false},
                       Raw{"\x81", false}})
    EXPECT_EQ(IsRawStorable(r.Bytes), r.Storable) << r.Bytes.toHex().toStdString();

  // The hex form in either case; a text that only looks like it (digits of odd number, bytes
  // that could stand raw) is an older raw value.
  const QByteArray bytes("\x1a\x0f\xaf\x05", 4);
  struct Stored {
    QString Text;
    QByteArray Scrambled;
  };
  // The end marker comes off first. "~X6162" would decode to "ab", which can stand raw and so
  // would not have been written as hex. It is therefore unscrambled as the literal text.
  for (const Stored& st : {Stored{QStringLiteral("~X1A0FAF05@"), bytes}, Stored{QStringLiteral("~X1a0faf05@"), bytes},
                           Stored{QStringLiteral("~X0@"), QByteArray("~X0")},
                           Stored{QStringLiteral("~X6162@"), QByteArray("~X6162")}})
    EXPECT_EQ(DecodeStoredPassword(st.Text, TScrambleForm::Slip), UnscrambleString(st.Scrambled, PasswordScrambleKey))
        << st.Text.toStdString();
}

// A byte key takes 0 to 255; a value outside keeps the key's default.
TEST(SettingsTables, AByteKeyTakesZeroTo255) {
  struct Row {
    const char* Text;
    bool Taken;
    int Value;
  } rows[] = {{"-1", false, 0}, {"0", true, 0}, {"1", true, 1}, {"254", true, 254}, {"255", true, 255}, {"256", false, 0}};
  for (const Row& r : rows) {
    TKeyValue v;
    ASSERT_EQ(DecodeKeyText(TKeyKind::Byte, QString::fromLatin1(r.Text), 0, v), r.Taken) << r.Text;
    // In the refused rows Value is a filler, so it is compared just when decoding succeeded.
    if (r.Taken) EXPECT_EQ(std::get<uint8_t>(v), r.Value) << r.Text;
  }
}

TEST(SettingsPaths, SerialPortNames) {
  // COM ports count from 1 and the device files from 0, so COM12 becomes ttyS11. Case, outer
  // blanks and the "\\.\" prefix do not matter. COM0 has no counterpart and, like other texts,
  // comes back unchanged.
  struct Row {
    const char* In;
    const char* Out;
  } rows[] = {{"COM1", "/dev/ttyS0"},
              {"com3", "/dev/ttyS2"},
              {" COM12 ", "/dev/ttyS11"},
              {"\\\\.\\COM10", "/dev/ttyS9"},
              {"/dev/ttyUSB0", "/dev/ttyUSB0"},
              {"COM0", "COM0"},
              {"COMX", "COMX"}};
  for (const Row& r : rows) EXPECT_EQ(SerialPortDeviceName(r.In), r.Out) << r.In;
}

TEST(SettingsPaths, ProgramsOnlyInsideTheProgramFolder) {
  TempFolder root;
  QDir(root.Path()).mkpath("prog/tools");
  const QString prog = root.File("prog");
  auto makeExe = [](const QString& f) {
    WriteBytes(f, "#!/bin/sh\n");
    QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
  };
  makeExe(prog + "/draweropen");
  makeExe(prog + "/tools/send");
  // This one is executable too, so its refusal can come from its place alone.
  makeExe(root.File("outside"));
  // Programs behind names that begin with a drive letter, so only the drive rule refuses them.
  QDir(prog).mkpath("C:/Windows");
  makeExe(prog + "/C:/Windows/calc");
  makeExe(prog + "/C:/Windows/calc.exe");
  makeExe(prog + "/D:");
  WriteBytes(prog + "/notexec", "x");
  // The link lies inside the folder but leads out of it, so the resolver has to judge the target
  // and not the path of the link.
  QFile::link(root.File("outside"), prog + "/link");
  // Results are compared as canonical paths, since the temporary folder may itself be reached
  // through a link.
  const QString canon = QDir(prog).canonicalPath();
  struct Row {
    const char* Name;
    QString Setting;
    QString Expected;  // empty: refused
  } rows[] = {
      {"windows name", "draweropen.exe", canon + "/draweropen"},
      {"sub folder", "tools\\send", canon + "/tools/send"},
      {"absolute inside", canon + "/draweropen", canon + "/draweropen"},
      {"dot dot", "../outside", ""},
      {"absolute outside", root.File("outside"), ""},
      {"link leading out", "link", ""},
      {"drive letter", "C:\\Windows\\calc.exe", ""},
      {"drive only", "D:", ""},
      {"not executable", "notexec", ""},
      {"missing", "none.exe", ""},
      {"empty", "", ""},
  };
  for (const Row& r : rows) {
    QString error;
    EXPECT_EQ(ResolveProgramInFolder(r.Setting, prog, &error), r.Expected) << r.Name;
    // The error text must be set exactly when the program is refused, so a caller can rely on
    // either sign.
    EXPECT_EQ(error.isEmpty(), !r.Expected.isEmpty()) << r.Name;
  }
  // Quotes join words into one argument and are dropped. The semicolon has no shell meaning here
  // and stays part of its argument.
  EXPECT_EQ(SplitProgramArguments(QStringLiteral("-a \"b c\" ;rm")), (QStringList{"-a", "b c", ";rm"}));
}

TEST(SettingsNames, TablesAndTexts) {
  // Numbers without a name give an empty text, also in a gap such as role 4 below the valid 6. The
  // list conversions drop entries they do not know and sort the rest: "9,3,x,10" comes back as
  // "3,9".
  struct Row {
    QString Got, Expected;
  } rows[] = {
      {GetRoundTypeName(0), ""},
      {GetRoundTypeName(6), QStringLiteral("100円未満切り上げ")},
      {GetRoundTypeName(7), ""},
      {GetFractionTypeName(1), QStringLiteral("四捨五入")},
      {GetHistoryLimitName(4), QStringLiteral("過去1年分まで")},
      {GetRoleName(6), QStringLiteral("POSレジ機能")},
      {GetRoleName(4), ""},
      {GetScoreItemName(14), QStringLiteral("トリートメント客")},
      {GetScoreItemName(18), ""},
      {StockOutKindsToText({0, 5, 6}), "0,5"},
      {SummaryParamsToText(TextToSummaryParams("20,31")), ""},
      {SlipLoadSectionsToText(TextToSlipLoadSections("9,3,x,10")), "3,9"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.Got, r.Expected);
  TSlipEnv slip;
  slip.LockType = 2;
  slip.TimeLockType = 3;
  slip.LockTime = EncodeTime(9, 5, 0, 0);
  EXPECT_EQ(GetSlipLockText(slip), QStringLiteral("翌日の09時05分を過ぎていると編集禁止にします"));
  // LockTime is still set from above but no longer appears, because this lock type goes by the
  // hours elapsed.
  slip.TimeLockType = 1;
  slip.LockHours = 24;
  EXPECT_EQ(GetSlipLockText(slip), QStringLiteral("24時間以上経過していると編集禁止にします"));
  TAccessControlEnv ac;
  EXPECT_EQ(GetAccessControlSummary(ac), QStringLiteral("機能制限は無効になっています。"));
  // The summary lists the locked functions once the switch is on; while it is off, a single
  // sentence says so.
  ac.Enabled = ac.LockSalary = true;
  EXPECT_EQ(GetAccessControlSummary(ac),
            QStringLiteral("機能制限が有効になっています。\r\n\r\n＜制限される機能＞\r\n・給与計算\r\n"));
}

TEST(SettingsTax, ConsumptionTaxRateByDate) {
  // The rows sit on the last day of one rate and the first day of the next, at 23:59, so a late
  // hour must not pull in the following day's rate. A date before 1900 gives 10%, while 1 January
  // 1900 gives 0.
  struct Row {
    int Y, M, D;
    double Rate;
  } rows[] = {{1899, 12, 31, 0.10}, {1900, 1, 1, 0},     {1988, 12, 31, 0},   {1989, 1, 1, 0.03},
              {1997, 3, 31, 0.03},  {1997, 4, 1, 0.05},  {2014, 3, 31, 0.05}, {2014, 4, 1, 0.08},
              {2019, 9, 30, 0.08},  {2019, 10, 1, 0.10}, {2030, 1, 1, 0.10}};
  for (const Row& r : rows)
    EXPECT_DOUBLE_EQ(GetConsumptionTaxRate(EncodeDateTime(r.Y, r.M, r.D, 23, 59, 0, 0)), r.Rate)
        << r.Y << r.M << r.D;
}

}  // namespace
}  // namespace vesmar::test
