// Label layouts (the built-in one in the main INI file and the *.Label files of the label
// folder) and the time-card settings.

#include "SettingsTestSupport.h"

#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"

#include <QDir>

namespace vesmar::test {
namespace {

// Label files go into "Labels" below the test's temporary folder. No INI text in the first three
// tests names that folder, so they also show that the load finds it by default.
class SettingsLabels : public SettingsTest {
 protected:
  QString LabelDir() const { return Folder.File("Labels"); }
  // The folder is made on demand, so a test that writes no label also has no label folder. Texts
  // are given with "\n" and stored with CRLF line ends in CP932, the encoding that the Japanese
  // names and captions have to survive.
  void WriteLabel(const QString& name, const QString& text) const {
    QDir().mkpath(LabelDir());
    QString t = text;
    t.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    WriteBytes(LabelDir() + u'/' + name, ToCp932(t));
  }
  // Three layouts with their extension spelled in three ways, plus a .txt file with valid label
  // keys that must still not be listed. post.label carries the awkward values: a font text of
  // commas only, an empty font text and a margin that is no number.
  void WriteLayouts() const {
    WriteLabel("A4 24.Label", "[PrintLabel]\nColCount=4\nRowCount=6\nSummary=A4 の24面\n");
    WriteLabel("post.label",
               "[PrintLabel]\nDirectToPostCard=1\nFontCustomerName=\"ＭＳ 明朝\",14,clRed,1,0,0,0\n"
               "Address=,,\nFontPostNo=\nMarginTop=abc\n");
    WriteLabel("broken.LABEL", "this is no INI file\n\x01\x02\n");
    WriteLabel("notes.txt", "[PrintLabel]\nColCount=9\n");
  }
};

// The built-in layout is the fallback whenever the configured name matches no file of the folder,
// an empty name included.
TEST_F(SettingsLabels, FolderScanIgnoresCaseAndTheCurrentLayoutIsChosenByName) {
  WriteLayouts();
  struct Row {
    const char* Name;
    const char* Current;
    const char* Chosen;  // nullptr: the built-in layout
  } rows[] = {
      {"name in another case", "POST", "post"},
      {"name with a blank", "a4 24", "A4 24"},
      {"unknown name", "none", nullptr},
      {"no name", "", nullptr},
  };
  // The choice is made while loading, so each row writes its own INI file and starts again.
  for (const Row& r : rows) {
    // The Summary line is there to be overridden: the built-in layout keeps its fixed summary,
    // while ColCount is taken from this section.
    WriteIniText(QStringLiteral("[PrintLabel]\nCurrentLabelEnvName=%1\nColCount=2\nSummary=上書きされる\n")
                     .arg(QString::fromUtf8(r.Current)));
    Start();
    ASSERT_NE(PrintLabelEnvs, nullptr);
    // The names are the file names without extension, in sorted order. "A4 24" is quoted because
    // of its blank, and notes.txt is missing from the list.
    EXPECT_EQ(PrintLabelEnvs->CommaText(), "\"A4 24\",broken,post") << r.Name;
    const TPrintLabelEnv* chosen = Environment->GetPrintLabelEnv();
    if (r.Chosen) {
      EXPECT_EQ(chosen->Name, QString::fromUtf8(r.Chosen)) << r.Name;
      // A comparison of addresses: the chosen layout has to be the current one itself, not an
      // equal copy.
      EXPECT_EQ(chosen, Environment->CurrentPrintLabelEnv) << r.Name;
    } else {
      EXPECT_EQ(chosen, Environment->DefaultPrintLabelEnv.get()) << r.Name;
    }
    // The configured name is kept as written, even where it differs in case from the file ("POST"
    // for post) or matches nothing.
    EXPECT_EQ(Environment->CurrentLabelEnvName, QString::fromUtf8(r.Current)) << r.Name;
  }
  // the built-in layout: the main file's keys, its own name and summary
  const TPrintLabelEnv& builtIn = *Environment->DefaultPrintLabelEnv;
  EXPECT_EQ(builtIn.ColCount, 2);
  // The INI text has no RowCount, so this is the default, next to the ColCount of 2 that was read.
  EXPECT_EQ(builtIn.RowCount, 8);
  EXPECT_EQ(builtIn.Name, QStringLiteral("標準ラベル"));
  EXPECT_EQ(builtIn.Summary, QStringLiteral("標準に使用するラベル"));
  EXPECT_EQ(builtIn.FileName, IniFile());
}

TEST_F(SettingsLabels, LayoutValuesFontsAndDefaults) {
  WriteLayouts();
  Start();
  // Gives null both for an unknown name and for an entry of another type, so that the single
  // assertion below guards every later access.
  auto layout = [](const char* name) {
    const int i = PrintLabelEnvs->IndexOf(QString::fromUtf8(name));
    return i < 0 ? nullptr : dynamic_cast<TPrintLabelEnv*>(PrintLabelEnvs->Objects(i));
  };
  const TPrintLabelEnv* a4 = layout("A4 24");
  const TPrintLabelEnv* post = layout("post");
  const TPrintLabelEnv* broken = layout("broken");
  ASSERT_TRUE(a4 && post && broken);
  EXPECT_EQ(a4->ColCount, 4);
  EXPECT_EQ(a4->RowCount, 6);
  EXPECT_EQ(a4->Summary, QStringLiteral("A4 の24面"));
  EXPECT_EQ(a4->FileName, LabelDir() + "/A4 24.Label");
  EXPECT_TRUE(post->DirectToPostCard);
  EXPECT_EQ(post->MarginTop, 44);  // unreadable: the default
  // A font text holds family, size, colour and four flags. Here "14,clRed,1,0,0,0" gives 14
  // points, red and, from the first flag, bold.
  EXPECT_EQ(post->FontCustomerName.Font.family(), QStringLiteral("ＭＳ 明朝"));
  EXPECT_EQ(post->FontCustomerName.Font.pointSize(), 14);
  EXPECT_EQ(post->FontCustomerName.Color, clRed);
  EXPECT_TRUE(post->FontCustomerName.Font.bold());
  // an empty or nameless font text gives the default font
  for (const TLabelFont* f : {&post->FontAddress, &post->FontPostNo}) {
    EXPECT_EQ(f->Font.family(), QStringLiteral("ＭＳ Ｐゴシック"));
    EXPECT_EQ(f->Font.pointSize(), 9);
    EXPECT_EQ(f->Color, clWindowText);
  }
  // a file that is no INI file: every default
  struct Row {
    const char* Name;
    int Value;
    int Expected;
  } rows[] = {
      {"MarginLeft", broken->MarginLeft, 5},
      {"MarginBottom", broken->MarginBottom, 44},
      {"MarginTop_MM", broken->MarginTop_MM, 10},
      {"ColCount", broken->ColCount, 3},
      {"RowCount", broken->RowCount, 8},
      {"PrintCustomerID", broken->PrintCustomerID, 1},
      {"UseBarcodeFont", broken->UseBarcodeFont, 1},
      {"PrintRect", broken->PrintRect, 0},
      {"LabelMargin_V", broken->LabelMargin_V, 9},
      {"LabelMargin_H", broken->LabelMargin_H, 2},
      {"LabelMargin_V_MM", broken->LabelMargin_V_MM, 5},
      {"PostCardTopMargin", broken->PostCardTopMargin, 60},
      {"PostCardLeftMargin", broken->PostCardLeftMargin, 10},
      {"WrapAtSpace", broken->WrapAtSpace, 0},
      {"FontCustomerName size", broken->FontCustomerName.Font.pointSize(), 11},
  };
  for (const Row& r : rows) EXPECT_EQ(r.Value, r.Expected) << r.Name;
}

TEST_F(SettingsLabels, SaveAndAssign) {
  WriteLayouts();
  Start();
  auto* post = dynamic_cast<TPrintLabelEnv*>(PrintLabelEnvs->Objects(PrintLabelEnvs->IndexOf("post")));
  ASSERT_NE(post, nullptr);
  // a copy owns its fonts: changing them leaves the source alone
  TPrintLabelEnv copy;
  // Assign takes over Name and FileName as well. The save without a name further down therefore
  // goes to post.label.
  copy.Assign(post);
  EXPECT_EQ(copy.Name, "post");
  EXPECT_EQ(copy.FileName, post->FileName);
  EXPECT_EQ(copy.FontCustomerName, post->FontCustomerName);
  copy.FontCustomerName.Font.setPointSize(30);
  copy.FontCustomerName.Color = clBlue;
  EXPECT_EQ(post->FontCustomerName.Font.pointSize(), 14);
  EXPECT_EQ(post->FontCustomerName.Color, clRed);
  // Assigning null changes nothing: the size stays at the 30 set above.
  copy.Assign(nullptr);
  EXPECT_EQ(copy.FontCustomerName.Font.pointSize(), 30);

  // an empty name saves into the file the layout came from, every key in order
  copy.ColCount = 5;
  copy.WrapAtSpace = true;
  // This overwrites post.label on disk, while the post object in the list keeps its old values.
  EXPECT_TRUE(copy.SaveToFile());
  TIniFile file(post->FileName);
  EXPECT_EQ(file.ReadString("PrintLabel", "ColCount", ""), "5");
  // The changed size and colour are written together with the bold flag that came from the source.
  // The colour goes out by name.
  EXPECT_EQ(file.ReadString("PrintLabel", "FontCustomerName", ""),
            QStringLiteral("\"ＭＳ 明朝\",30,clBlue,1,0,0,0"));
  // Address was read from ",," and so became the default font; the save writes that default out in
  // full.
  EXPECT_EQ(file.ReadString("PrintLabel", "Address", ""),
            QStringLiteral("\"ＭＳ Ｐゴシック\",9,clWindowText,0,0,0,0"));
  // Name and FileName follow from the file itself ("post" from post.label), so they have no keys.
  EXPECT_FALSE(file.ValueExists("PrintLabel", "Name"));
  EXPECT_FALSE(file.ValueExists("PrintLabel", "FileName"));
  TStringList keys;
  // The first five keys stand in the order WriteLayouts gave them in post.label, and the remaining
  // ones follow.
  file.ReadSection("PrintLabel", keys);
  EXPECT_EQ(
      keys.CommaText(),
      "DirectToPostCard,FontCustomerName,Address,FontPostNo,MarginTop,MarginLeft,MarginRight,MarginBottom,"
      "MarginLeft_MM,MarginRight_MM,MarginTop_MM,MarginBottom_MM,ColCount,RowCount,PrintBarcode,PrintRect,"
      "PrintCustomerID,UseBarcodeFont,LabelMargin_V,LabelMargin_H,LabelMargin_V_MM,LabelMargin_H_MM,"
      "PrintState,Summary,PostCardTopMargin,PostCardLeftMargin,WrapAtSpace");
  // another name: that file, which the layout then belongs to
  EXPECT_TRUE(copy.SaveToFile(LabelDir() + "/copy.Label"));
  EXPECT_EQ(copy.FileName, LabelDir() + "/copy.Label");
  // A fresh object, so that the values compared below can only come from the file.
  TPrintLabelEnv back;
  back.LoadFromFile(copy.FileName);
  EXPECT_EQ(back.ColCount, 5);
  EXPECT_TRUE(back.WrapAtSpace);
  EXPECT_EQ(back.FontCustomerName, copy.FontCustomerName);
  // The folder is scanned again and the number of layouts returned: A4 24, broken, post and the
  // new copy make 4.
  EXPECT_EQ(LoadPrintLabelEnvs(), 4);
}

TEST_F(SettingsLabels, MissingLabelFolderGivesNoLayouts) {
  // A layout name is configured although its folder does not exist, so the fallback to the
  // built-in layout is tested too.
  WriteIniText(QStringLiteral("[Database]\nLabelDir=%1/none\n[PrintLabel]\nCurrentLabelEnvName=post\n")
                   .arg(Folder.Path()));
  Start();
  EXPECT_EQ(PrintLabelEnvs->Count(), 0);
  EXPECT_EQ(Environment->GetPrintLabelEnv(), Environment->DefaultPrintLabelEnv.get());
  // Loading must not create the missing label folder.
  EXPECT_FALSE(QDir(Folder.File("none")).exists());
}

class SettingsTimeCard : public SettingsTest {};

// Shifts 0 to 7 have built-in texts. A line in the INI file replaces one or adds a caption for a
// higher number, but an added caption brings no mark: shift 8 gets 研修 and an empty mark.
TEST_F(SettingsTimeCard, CaptionsAndMarks) {
  struct Row {
    const char* Name;
    const char* Lines;
    int Shift;
    QString Caption;
    QString Mark;
  } rows[] = {
      {"built in", "", 6, QStringLiteral("半休"), QStringLiteral("▲")},
      {"renamed", "[TimeCard_ShiftCaptions]\n6=午前休\n[TimeCard_ShiftMarks]\n6=午\n", 6,
       QStringLiteral("午前休"), QStringLiteral("午")},
      {"empty line gives the built-in one", "[TimeCard_ShiftCaptions]\n6=\n", 6, QStringLiteral("半休"),
       QStringLiteral("▲")},
      {"first and last built in", "", 0, QStringLiteral("通常勤務"), QStringLiteral("○")},
      {"last built in", "", 7, QStringLiteral("特別休暇3"), QStringLiteral("◆")},
      {"beyond the built-in ones", "", 8, QString(), QString()},
      {"beyond, but named", "[TimeCard_ShiftCaptions]\n8=研修\n", 8, QStringLiteral("研修"), QString()},
      {"negative", "", -1, QString(), QString()},
  };
  for (const Row& r : rows) {
    // Lines is the whole INI file here, so each row has to bring its own section headers.
    WriteIniText(QString::fromUtf8(r.Lines));
    Start();
    EXPECT_EQ(Environment->TimeCard->GetCaption(r.Shift), r.Caption) << r.Name;
    EXPECT_EQ(Environment->TimeCard->GetMark(r.Shift), r.Mark) << r.Name;
  }
}

// Rounding counts as on only with both a rounding type and a step above zero; a type with step 0
// or a step of 30 without a type leaves it off. In WorkDayShift, "0,1,9,x" gives {0, 1}, an empty
// value gives no work days, and a missing key gives {0}.
TEST_F(SettingsTimeCard, SwitchesWorkDaysAndRoundingTexts) {
  struct Row {
    const char* Name;
    const char* Lines;
    TIntSet WorkDays;
    bool Rounding;
    QString Text;
  } rows[] = {
      {"defaults", "", {0}, false, QStringLiteral("切上げ/切捨てはありません")},
      {"up and down every 15 minutes",
       "InTimeRoundType=1\nOutTimeRoundType=2\nTimeRoundMinutes=15\nWorkDayShift=0,1,9,x\n",
       {0, 1},
       true,
       QStringLiteral("出勤時刻:切上げ 退出時刻:切捨て 間隔:15分毎")},
      {"no step",
       "InTimeRoundType=1\nTimeRoundMinutes=0\nWorkDayShift=\n",
       {},
       false,
       QStringLiteral("切上げ/切捨てはありません")},
      {"only the way out",
       "OutTimeRoundType=1\nTimeRoundMinutes=$A\nWorkDayShift=3,7\n",
       {3, 7},
       true,
       QStringLiteral("出勤時刻:そのまま 退出時刻:切上げ 間隔:10分毎")},
      {"step without a type",
       "TimeRoundMinutes=30\n",
       {0},
       false,
       QStringLiteral("切上げ/切捨てはありません")},
  };
  for (const Row& r : rows) {
    // Lines is appended below the [TimeCard] header, so the rows hold bare keys. AllowEdit is left
    // out on purpose and must come out false.
    WriteIniText(QStringLiteral("[TimeCard]\nEnabled=1\nAllowMultiSelect=1\n") + QString::fromUtf8(r.Lines));
    Start();
    const TTimeCardEnv& t = *Environment->TimeCard;
    EXPECT_TRUE(t.Enabled) << r.Name;
    EXPECT_TRUE(t.AllowMultiSelect) << r.Name;
    EXPECT_FALSE(t.AllowEdit) << r.Name;
    EXPECT_EQ(t.WorkDayShift, r.WorkDays) << r.Name;
    EXPECT_EQ(t.HasTimeRounding(), r.Rounding) << r.Name;
    EXPECT_EQ(t.GetTimeRoundText(), r.Text) << r.Name;
  }
  // 1 and 2 name rounding up and down, as the rows above show; 0 and a number beyond them read as
  // "unchanged".
  EXPECT_EQ(GetTimeRoundTypeName(0), QStringLiteral("そのまま"));
  EXPECT_EQ(GetTimeRoundTypeName(3), QStringLiteral("そのまま"));
  // nothing of the time card is ever written
  EXPECT_FALSE(TIniFile(IniFile()).ValueExists("TimeCard", "AllowEdit"));
}

}  // namespace
}  // namespace vesmar::test
