// INI files: reads over CP932 fixtures, writes that keep every other line, read-back by
// crudini and python3 configparser, a second process writing in turn, failed writes.
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>

using namespace vesmar::test;

namespace {

QByteArray J(const QString& text) { return ToCp932(text); }

// Every line ends with CR LF; the garbage line holds bytes that are no CP932 text.
const QByteArray kGarbage = QByteArray("\xFF\xFE[\x80]=\x00\x01\x85\x40", 10);

QByteArray ReadFixture() {
  QByteArray b;
  auto line = [&](const QString& s) { b += J(s) + "\r\n"; };
  line(u"; 設定ファイル"_qs);
  line(u"Orphan=before any section"_qs);
  line(u"[General]"_qs);
  line(u"Name =  山田 花子  "_qs);
  line(u"Hex1=$1F"_qs);
  line(u"Hex2=0x10"_qs);
  line(u"Dec=-42"_qs);
  line(u"Bad=12abc"_qs);
  line(u"Empty="_qs);
  // Quotes keep the outer blanks that trimming would take, so this value is read with two blanks
  // on either side of the word. A pair is dropped when both ends carry the same quote; the
  // Mismatch and Lone values further down therefore stay as written.
  line(u"Quoted=\"  spaced  \""_qs);
  line(u"Single='abc'"_qs);
  line(u"Mismatch=\"abc'"_qs);
  line(u"Lone=\""_qs);
  line(u"Bool0=0"_qs);
  line(u"Bool5=5"_qs);
  line(u"BoolBad=yes"_qs);
  line(u"Float=3.25"_qs);
  line(u"FloatBad=3,25"_qs);
  line(u"Date=2024/02/29"_qs);
  line(u"DateBad=2024/02/30"_qs);
  line(u"Time=9:05:07"_qs);
  line(u"Stamp=2024/02/29 13:45:00"_qs);
  // Three spellings of one key, the last in the second General block: reads without case give the
  // first value, and the key list shows it once, as Dup.
  line(u"Dup=first"_qs);
  line(u"DUP=second"_qs);
  line(u"a line without equals"_qs);
  line(u"[Broken"_qs);
  line(u"Hidden=after broken header"_qs);
  // These bytes hold a bracket pair and an equals sign, yet the line is neither a section nor a
  // key: the expected key list goes from Hidden straight to Later.
  b += kGarbage + "\r\n";
  line(u"  [ general ]  ; the same section again"_qs);
  line(u"Later=from second block"_qs);
  line(u"dup=third"_qs);
  line(u"[評価ゾーン]"_qs);  // 評 and ゾ end with the byte of "]"
  line(u"丸=①②"_qs);
  // This is U+FF5E, which CP932 as used by Windows pairs with the bytes 81 60; tables that pair
  // them with U+301C would give another character here.
  line(u"波=～"_qs);
  line(u"カナ=ｶﾀｶﾅﾞ"_qs);
  // The bytes of 表 and ソ end with 0x5C, the backslash, and a real backslash stands between them: a
  // parser looking at single bytes for escapes would damage the value.
  line(u"表=表示\\ソ"_qs);
  return b;
}

struct ReadRow {
  const char* Name;
  std::function<QString(const TCustomIniFile&)> Read;
  QString Expected;
};

// Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
// values; 0.1 would come out as 0.10000000000000001, while 3.25 stays 3.25.
QString Num(double v) { return QString::number(v, 'g', 17); }
QString Flag(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

std::vector<ReadRow> ReadRows() {
  using I = const TCustomIniFile&;
  // The rows capture this local by value with [=]; by reference it would be gone once the list is
  // returned and the readers run in CheckRows.
  const QString G = QStringLiteral("General");
  return {
      {"trimmed value, key with blanks", [=](I f) { return f.ReadString(G, u"Name"_qs, {}); },
       u"山田 花子"_qs},
      {"section and key without case", [](I f) { return f.ReadString(u"gENERAL"_qs, u"NAME"_qs, {}); },
       u"山田 花子"_qs},
      {"hex with $", [=](I f) { return QString::number(f.ReadInteger(G, u"Hex1"_qs, 0)); }, u"31"_qs},
      {"hex with 0x", [=](I f) { return QString::number(f.ReadInteger(G, u"Hex2"_qs, 0)); }, u"16"_qs},
      {"negative decimal", [=](I f) { return QString::number(f.ReadInteger(G, u"Dec"_qs, 0)); }, u"-42"_qs},
      {"bad integer gives default", [=](I f) { return QString::number(f.ReadInteger(G, u"Bad"_qs, 7)); },
       u"7"_qs},
      {"empty value is a value", [=](I f) { return f.ReadString(G, u"Empty"_qs, u"x"_qs); }, QString()},
      {"empty integer gives default", [=](I f) { return QString::number(f.ReadInteger(G, u"Empty"_qs, 5)); },
       u"5"_qs},
      {"missing key gives default", [=](I f) { return f.ReadString(G, u"Nope"_qs, u"def"_qs); }, u"def"_qs},
      {"double quotes dropped", [=](I f) { return f.ReadString(G, u"Quoted"_qs, {}); }, u"  spaced  "_qs},
      {"single quotes dropped", [=](I f) { return f.ReadString(G, u"Single"_qs, {}); }, u"abc"_qs},
      {"unmatched quotes kept", [=](I f) { return f.ReadString(G, u"Mismatch"_qs, {}); }, u"\"abc'"_qs},
      {"lone quote kept", [=](I f) { return f.ReadString(G, u"Lone"_qs, {}); }, u"\""_qs},
      {"bool 0", [=](I f) { return Flag(f.ReadBool(G, u"Bool0"_qs, true)); }, u"false"_qs},
      {"bool 5", [=](I f) { return Flag(f.ReadBool(G, u"Bool5"_qs, false)); }, u"true"_qs},
      {"bool non-number default true", [=](I f) { return Flag(f.ReadBool(G, u"BoolBad"_qs, true)); },
       u"true"_qs},
      {"bool non-number default false", [=](I f) { return Flag(f.ReadBool(G, u"BoolBad"_qs, false)); },
       u"false"_qs},
      {"float", [=](I f) { return Num(f.ReadFloat(G, u"Float"_qs, 0)); }, u"3.25"_qs},
      {"bad float gives default", [=](I f) { return Num(f.ReadFloat(G, u"FloatBad"_qs, 1.5)); }, u"1.5"_qs},
      {"date", [=](I f) { return Num(f.ReadDate(G, u"Date"_qs, 0)); }, Num(EncodeDate(2024, 2, 29))},
      {"bad date gives default", [=](I f) { return Num(f.ReadDate(G, u"DateBad"_qs, 9)); }, u"9"_qs},
      {"time", [=](I f) { return Num(f.ReadTime(G, u"Time"_qs, 0)); }, Num(EncodeTime(9, 5, 7, 0))},
      {"date and time", [=](I f) { return Num(f.ReadDateTime(G, u"Stamp"_qs, 0)); },
       Num(EncodeDateTime(2024, 2, 29, 13, 45, 0, 0))},
      {"duplicate key: first wins", [=](I f) { return f.ReadString(G, u"dup"_qs, {}); }, u"first"_qs},
      {"key before any section is not read", [](I f) { return f.ReadString({}, u"Orphan"_qs, u"-"_qs); },
       u"-"_qs},
      {"line after a broken header stays in its section",
       [=](I f) { return f.ReadString(G, u"Hidden"_qs, {}); }, u"after broken header"_qs},
      {"a broken header is no section", [](I f) { return f.ReadString(u"Broken"_qs, u"Hidden"_qs, u"-"_qs); },
       u"-"_qs},
      {"second block of a section", [=](I f) { return f.ReadString(G, u"Later"_qs, {}); },
       u"from second block"_qs},
      {"circled digits", [](I f) { return f.ReadString(u"評価ゾーン"_qs, u"丸"_qs, {}); }, u"①②"_qs},
      {"wave dash", [](I f) { return f.ReadString(u"評価ゾーン"_qs, u"波"_qs, {}); }, u"～"_qs},
      {"half-width kana", [](I f) { return f.ReadString(u"評価ゾーン"_qs, u"カナ"_qs, {}); }, u"ｶﾀｶﾅﾞ"_qs},
      {"trail byte 0x5C", [](I f) { return f.ReadString(u"評価ゾーン"_qs, u"表"_qs, {}); }, u"表示\\ソ"_qs},
      {"value exists", [=](I f) { return Flag(f.ValueExists(G, u"empty"_qs)); }, u"true"_qs},
      {"value does not exist", [=](I f) { return Flag(f.ValueExists(G, u"Nope"_qs)); }, u"false"_qs},
      {"broken section does not exist", [](I f) { return Flag(f.SectionExists(u"Broken"_qs)); }, u"false"_qs},
      {"sections",
       [](I f) {
         TStringList l;
         f.ReadSections(l);
         return l.CommaText();
       },
       u"General,評価ゾーン"_qs},
      {"keys in file order, each once",
       [=](I f) {
         TStringList l;
         f.ReadSection(G, l);
         return l.CommaText();
       },
       u"Name,Hex1,Hex2,Dec,Bad,Empty,Quoted,Single,Mismatch,Lone,Bool0,Bool5,BoolBad,Float,FloatBad,Date,"
       u"DateBad,Time,Stamp,Dup,Hidden,Later"_qs},
      {"section values",
       [](I f) {
         TStringList l;
         f.ReadSectionValues(u"評価ゾーン"_qs, l);
         // Text closes each entry with CR LF, the last one included, whatever line ends the file
         // has; the same row therefore also holds for the LF copy of the fixture.
         return l.Text();
       },
       u"丸=①②\r\n波=～\r\nカナ=ｶﾀｶﾅﾞ\r\n表=表示\\ソ\r\n"_qs},
  };
}

// Takes the base class, so TIniFile and TMemIniFile must answer the same rows alike. EXPECT_EQ
// goes on after a mismatch, so one run shows the other failing rows too.
void CheckRows(const TCustomIniFile& ini, const char* variant) {
  for (const ReadRow& row : ReadRows())
    EXPECT_EQ(row.Read(ini).toStdString(), row.Expected.toStdString()) << variant << ": " << row.Name;
}

// The last line has no line end, y has blanks on both sides of its equals sign, and z follows a
// broken header, so it counts as a key of B.
QByteArray WriteFixture() {
  // LF line ends, a comment, a garbage line and a broken header.
  return J(u"; top comment\n[A]\nx=1\n; comment in A\n\n[B]\n"_qs) + kGarbage + "\n" +
         J(u"y = old \n[Broken\nz=2"_qs);
}

}  // namespace

TEST(IniFile, ReadsCrLfAndLfFiles) {
  TempFolder dir;
  const QByteArray crlf = ReadFixture();
  QByteArray lf = crlf;
  lf.replace("\r\n", "\n");
  WriteBytes(dir.File(u"crlf.ini"_qs), crlf);
  WriteBytes(dir.File(u"lf.ini"_qs), lf);
  CheckRows(TIniFile(dir.File(u"crlf.ini"_qs)), "TIniFile CR LF");
  CheckRows(TIniFile(dir.File(u"lf.ini"_qs)), "TIniFile LF");
  CheckRows(TMemIniFile(dir.File(u"crlf.ini"_qs)), "TMemIniFile");
}

TEST(IniFile, WritesKeepOtherLinesAndOrder) {
  TempFolder dir;
  const QString file = dir.File(u"w.ini"_qs);
  WriteBytes(file, WriteFixture());
  TIniFile ini(file);
  ini.WriteString(u"a"_qs, u"X"_qs, u"10"_qs);   // existing key: keeps its spelling
  ini.WriteString(u"A"_qs, u"new"_qs, u"n"_qs);  // new key: after the section's last key
  // The text up to and including the equals sign is kept and what stands behind it is replaced: "y
  // = old " becomes "y =新", without the old blanks.
  ini.WriteString(u"b"_qs, u"Y"_qs, u"新"_qs);
  ini.WriteString(u"C"_qs, u"k"_qs, u"v"_qs);  // new section at the end
  // z sits below the broken header, which opens no section, so it is found in B. Its line goes,
  // while the [Broken line stays where it was.
  ini.DeleteKey(u"B"_qs, u"Z"_qs);
  // After the writes the lines end with CR LF, though the fixture used LF. new=n stands before the
  // comment of A because it follows the last key, not the last line, and a blank line sets the
  // appended [C] apart.
  const QByteArray expected =
      J(u"; top comment\r\n[A]\r\nx=10\r\nnew=n\r\n; comment in A\r\n\r\n[B]\r\n"_qs) + kGarbage + "\r\n" +
      J(u"y =新\r\n[Broken\r\n\r\n[C]\r\nk=v\r\n"_qs);
  EXPECT_EQ(ReadBytes(file).toHex().toStdString(), expected.toHex().toStdString());

  // The section runs from its header to the next valid header, so the comment in A and the blank
  // line before [B] go with it; the comment above [A] stays.
  ini.EraseSection(u"a"_qs);
  EXPECT_EQ(ReadBytes(file), J(u"; top comment\r\n[B]\r\n"_qs) + kGarbage + "\r\n" +
                                 J(u"y =新\r\n[Broken\r\n\r\n[C]\r\nk=v\r\n"_qs));
  EXPECT_FALSE(ini.SectionExists(u"A"_qs));

  // Writing a value that is already there leaves the file alone.
  const QDateTime before = QFileInfo(file).lastModified();
  // K and k are the same key, so there is nothing to change; a rewrite would show in the
  // modification time taken just before.
  ini.WriteString(u"C"_qs, u"K"_qs, u"v"_qs);
  EXPECT_EQ(QFileInfo(file).lastModified(), before);
}

TEST(IniFile, MissingFileAndFolder) {
  TempFolder dir;
  const QString file = dir.File(u"new.ini"_qs);
  TIniFile ini(file);
  EXPECT_EQ(ini.ReadInteger(u"S"_qs, u"k"_qs, 3), 3);
  EXPECT_FALSE(ini.SectionExists(u"S"_qs));
  ini.DeleteKey(u"S"_qs, u"k"_qs);
  ini.EraseSection(u"S"_qs);
  EXPECT_FALSE(QFile::exists(file)) << "deleting from a missing file must not create it";
  // The first write creates the file. No blank line stands above [S] here, since nothing comes
  // before it. The second row below needs this file too, as it uses it in the place of a folder.
  ini.WriteInteger(u"S"_qs, u"k"_qs, 5);
  EXPECT_EQ(ReadBytes(file), QByteArray("[S]\r\nk=5\r\n"));

  struct Row {
    const char* Name;
    QString File;
  } rows[] = {
      {"missing folder", dir.File(u"missing/x.ini"_qs)},
      {"folder is a file", dir.File(u"new.ini/x.ini"_qs)},
      {"file is a folder", dir.Path()},
  };
  for (const Row& row : rows) {
    TIniFile bad(row.File);
    EXPECT_EQ(bad.ReadString(u"S"_qs, u"k"_qs, u"d"_qs), u"d"_qs) << row.Name;
    try {
      bad.WriteString(u"S"_qs, u"k"_qs, u"v"_qs);
      ADD_FAILURE() << row.Name << ": no error";
    } catch (const EInOutError& e) {
      EXPECT_TRUE(e.Message().contains(row.File)) << row.Name << ": " << e.what();
    }
  }
  EXPECT_FALSE(QFileInfo::exists(dir.File(u"missing"_qs))) << "the folder is not created";
}

TEST(IniFile, BadNamesAndValues) {
  TempFolder dir;
  TIniFile ini(dir.File(u"n.ini"_qs));
  struct Row {
    const char* Name;
    QString Section, Key;
  } rows[] = {
      {"key with =", u"S"_qs, u"a=b"_qs},    {"empty key", u"S"_qs, u"  "_qs},
      {"comment key", u"S"_qs, u";k"_qs},    {"section with ]", u"S]"_qs, u"k"_qs},
      {"empty section", QString(), u"k"_qs}, {"key with line break", u"S"_qs, u"a\nb"_qs},
  };
  // Such names could not be read back: a=b with the value v would give the line a=b=v, where the
  // end of the key can no longer be told. A key of two blanks counts as empty.
  for (const Row& row : rows)
    EXPECT_THROW(ini.WriteString(row.Section, row.Key, u"v"_qs), EArgumentError) << row.Name;
  // A value cannot add lines of its own.
  ini.WriteString(u"S"_qs, u"k"_qs, u"a\r\n[X]\r\nz=1"_qs);
  // CR and LF each turn into a blank, so the two line breaks become two blanks apiece, and [X] and
  // z=1 remain part of the value of k.
  EXPECT_EQ(ini.ReadString(u"S"_qs, u"k"_qs, {}), u"a  [X]  z=1"_qs);
  EXPECT_FALSE(ini.SectionExists(u"X"_qs));
}

TEST(IniFile, FailedWriteKeepsFileAndPermissions) {
  TempFolder dir;
  const QString file = dir.File(u"keep.ini"_qs);
  const QByteArray original = J(u"; 大事な設定\r\n[S]\r\nk=old\r\n"_qs);
  WriteBytes(file, original);
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                  QFileDevice::WriteGroup | QFileDevice::ReadOther);
  // Read back rather than built by hand: on Unix, Qt also reports the flags of the current user,
  // which were not among the ones set.
  const auto perms = QFile::permissions(file);

  // The helper may write 200 bytes per file; the new text is larger, so the write fails.
  ProcessResult r = RunProgram(QStringLiteral(VESMAR_INI_HELPER),
                               {u"write-limited"_qs, u"200"_qs, file, u"S"_qs, u"k"_qs, QString(1000, u'x')});
  EXPECT_EQ(r.ExitCode, 3) << r.Err.toStdString();
  EXPECT_TRUE(r.Err.contains(file.toUtf8())) << r.Err.toStdString();
  EXPECT_EQ(ReadBytes(file), original);
  // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
  EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"keep.ini"_qs})
      << "no temporary file is left behind";

  // Without the limit the write goes through. A new file put in the place of the old one starts
  // with bits of its own, so the old bits have to be carried over.
  TIniFile(file).WriteString(u"S"_qs, u"k"_qs, u"new"_qs);
  EXPECT_EQ(QFile::permissions(file), perms) << "permission bits kept (rw-rw-r--)";
}

// A write that does not wait for the disk replaces the file all the same: the other lines,
// the permission bits, no temporary file left (with and without the wait).
TEST(IniFile, WriteWithoutSyncStillReplacesTheFileWhole) {
  for (const bool sync : {true, false}) {
    SCOPED_TRACE(sync ? "sync" : "no sync");
    TempFolder dir;
    const QString file = dir.File(u"Locks.ini"_qs);
    WriteBytes(file, J(u"; 残す\r\n[Done]\r\nSerial=7\r\n"_qs));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                    QFileDevice::WriteGroup);
    const auto perms = QFile::permissions(file);
    TIniFile ini(file);
    // Set before the write it is meant for; the contents, permission bits and folder listing
    // checked below must be the same for both settings.
    ini.SetSyncOnWrite(sync);
    ini.WriteInteger(u"Done"_qs, u"Serial"_qs, 8);
    EXPECT_EQ(ReadBytes(file), J(u"; 残す\r\n[Done]\r\nSerial=8\r\n"_qs));
    EXPECT_EQ(QFile::permissions(file), perms);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Locks.ini"_qs});
    // A missing folder still fails with the file's name, leaving nothing behind.
    TIniFile missing(dir.File(u"none/x.ini"_qs));
    missing.SetSyncOnWrite(sync);
    try {
      missing.WriteInteger(u"S"_qs, u"k"_qs, 1);
      ADD_FAILURE() << "a write into a missing folder succeeded";
    } catch (const EInOutError& e) {
      EXPECT_TRUE(e.Message().contains(u"x.ini"_qs)) << e.Message().toStdString();
    }
  }
}

TEST(IniFile, ReadBackByOtherTools) {
  ASSERT_TRUE(HasProgram(u"crudini"_qs) && HasProgram(u"iconv"_qs) && HasProgram(TestPython()));
  TempFolder dir;
  const QString file = dir.File(u"peer.ini"_qs);
  WriteBytes(file, J(u"; comment\r\n[Other]\r\nKeep=1\r\n"_qs));
  TIniFile ini(file);
  const QString S = u"日本語"_qs;
  ini.WriteString(S, u"Circled"_qs, u"①⑳"_qs);
  ini.WriteString(S, u"Wave"_qs, u"10～20"_qs);
  ini.WriteString(S, u"Kana"_qs, u"ｻﾛﾝ ﾍﾞｽﾏｰ"_qs);
  ini.WriteString(S, u"Path"_qs, u"C:\\Vesmar\\データ"_qs);
  ini.WriteString(S, u"名前"_qs, u"髙橋 ソフト"_qs);
  ini.WriteInteger(S, u"Int"_qs, -5);
  ini.WriteBool(S, u"Bool"_qs, true);
  // Written in its short form, 0.1, not with seventeen digits as Num would give it. The bool goes
  // out as 1, and the hour of the stamp without a leading zero, 3:04:05.
  ini.WriteFloat(S, u"Float"_qs, 0.1);
  ini.WriteDate(S, u"Date"_qs, EncodeDate(2026, 1, 2));
  ini.WriteDateTime(S, u"Stamp"_qs, EncodeDateTime(2026, 1, 2, 3, 4, 5, 0));

  // iconv is a decoder of its own and stops with an error on bytes that are not valid CP932, so
  // exit code 0 already vouches for the encoding. crudini then gets the UTF-8 copy, while Python
  // reads the CP932 file itself.
  const ProcessResult utf8 = RunProgram(u"iconv"_qs, {u"-f"_qs, u"CP932"_qs, u"-t"_qs, u"UTF-8"_qs, file});
  ASSERT_EQ(utf8.ExitCode, 0) << utf8.Err.toStdString();
  const QString utf8File = dir.File(u"peer.utf8.ini"_qs);
  WriteBytes(utf8File, utf8.Out);

  // Each tool prints every value as "section\tkey\tvalue" lines.
  const ProcessResult c = RunProgram(u"crudini"_qs, {u"--get"_qs, u"--format=lines"_qs, utf8File});
  ASSERT_EQ(c.ExitCode, 0) << c.Err.toStdString();
  QStringList crudiniLines;
  for (const QString& l : QString::fromUtf8(c.Out).split(u'\n', Qt::SkipEmptyParts)) {
    // "[ section ] key = value"
    const int close = l.indexOf(u" ] "_qs), eq = l.indexOf(u" = "_qs, close);
    // For "[ Other ] Keep = 1", close is 7 and eq is 14: the section is the 5 characters from 2,
    // the key the 4 from 10, the value the rest from 17.
    crudiniLines << l.mid(2, close - 2) + u'\t' + l.mid(close + 3, eq - close - 3) + u'\t' + l.mid(eq + 3);
  }
  // optionxform = str stops configparser from lowering the keys, and interpolation=None leaves
  // percent signs alone. The output goes through the byte stream as UTF-8, so the locale of the
  // machine has no say in it.
  const char* script =
      "import configparser, sys\n"
      "c = configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform = str\n"
      "c.read(sys.argv[1], encoding='cp932')\n"
      "out = ''.join(s + '\\t' + k + '\\t' + v + '\\n' for s in c.sections() for k, v in c[s].items())\n"
      "sys.stdout.buffer.write(out.encode('utf-8'))\n";
  const ProcessResult p = RunProgram(TestPython(), {u"-c"_qs, QString::fromUtf8(script), file});
  ASSERT_EQ(p.ExitCode, 0) << p.Err.toStdString();
  const QStringList pythonLines = QString::fromUtf8(p.Out).split(u'\n', Qt::SkipEmptyParts);

  // Kept in file order: the lists are compared as whole texts, so a missing, extra or displaced
  // line fails too.
  struct Row {
    QString Section, Key, Expected;
  } rows[] = {
      {u"Other"_qs, u"Keep"_qs, u"1"_qs},
      {S, u"Circled"_qs, u"①⑳"_qs},
      {S, u"Wave"_qs, u"10～20"_qs},
      {S, u"Kana"_qs, u"ｻﾛﾝ ﾍﾞｽﾏｰ"_qs},
      {S, u"Path"_qs, u"C:\\Vesmar\\データ"_qs},
      {S, u"名前"_qs, u"髙橋 ソフト"_qs},
      {S, u"Int"_qs, u"-5"_qs},
      {S, u"Bool"_qs, u"1"_qs},
      {S, u"Float"_qs, u"0.1"_qs},
      {S, u"Date"_qs, u"2026/01/02"_qs},
      {S, u"Stamp"_qs, u"2026/01/02 3:04:05"_qs},
  };
  QStringList expected;
  for (const Row& row : rows) {
    expected << row.Section + u'\t' + row.Key + u'\t' + row.Expected;
    EXPECT_EQ(ini.ReadString(row.Section, row.Key, {}), row.Expected) << row.Key.toStdString();
  }
  EXPECT_EQ(crudiniLines.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << "crudini";
  EXPECT_EQ(pythonLines.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << "configparser";
}

TEST(IniFile, TwoProcessesWritingInTurn) {
  TempFolder dir;
  const QString file = dir.File(u"shared.ini"_qs);
  // Stays in use over the ten rounds, so a write based on the contents seen in an earlier round
  // would drop the Child key added since.
  TIniFile ini(file);
  for (int i = 0; i < 10; ++i) {
    ini.WriteString(u"Keys"_qs, QStringLiteral("Parent%1").arg(i), QStringLiteral("親%1").arg(i));
    // The child names the section in lower case and must still land in [Keys]. A failed child ends
    // the test, as the count below would mean nothing.
    const ProcessResult r = RunProgram(
        QStringLiteral(VESMAR_INI_HELPER),
        {u"write"_qs, file, u"keys"_qs, QStringLiteral("Child%1").arg(i), QStringLiteral("子%1").arg(i)});
    ASSERT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  }
  TStringList keys;
  ini.ReadSection(u"Keys"_qs, keys);
  EXPECT_EQ(keys.Count(), 20);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(ini.ReadString(u"Keys"_qs, QStringLiteral("Parent%1").arg(i), {}),
              QStringLiteral("親%1").arg(i));
    EXPECT_EQ(ini.ReadString(u"Keys"_qs, QStringLiteral("Child%1").arg(i), {}),
              QStringLiteral("子%1").arg(i));
  }
}

// Edits live in the object until UpdateFile, so for a while mem answers 2 for x while a TIniFile
// on the same path still reads 1.
TEST(MemIniFile, WritesReachTheFileOnlyOnUpdate) {
  TempFolder dir;
  const QString file = dir.File(u"mem.ini"_qs);
  WriteBytes(file, WriteFixture());
  TMemIniFile mem(file);
  mem.WriteString(u"A"_qs, u"x"_qs, u"2"_qs);
  mem.DeleteKey(u"B"_qs, u"y"_qs);
  EXPECT_EQ(mem.ReadString(u"A"_qs, u"X"_qs, {}), u"2"_qs);
  EXPECT_FALSE(mem.ValueExists(u"B"_qs, u"y"_qs));
  EXPECT_EQ(ReadBytes(file), WriteFixture()) << "nothing written before UpdateFile";
  EXPECT_EQ(TIniFile(file).ReadString(u"A"_qs, u"x"_qs, {}), u"1"_qs);
  EXPECT_TRUE(mem.Modified());
  mem.UpdateFile();
  EXPECT_EQ(ReadBytes(file), J(u"; top comment\r\n[A]\r\nx=2\r\n; comment in A\r\n\r\n[B]\r\n"_qs) +
                                 kGarbage + "\r\n" + J(u"[Broken\r\nz=2\r\n"_qs));
  // TMemIniFile reads in its constructor, so the error comes there, whereas a TIniFile on a folder
  // gave the default in an earlier test.
  EXPECT_THROW(TMemIniFile(dir.Path()), EInOutError) << "a folder cannot be read as a file";
}
