// Colour lists, series colours, stacked bars, fixed phrases and private fonts.
#include "core/support/VesmarUtils.h"

#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using vesmar::test::ReadBytes;
using vesmar::test::RunProgram;
using vesmar::test::TestPython;
using vesmar::test::TempFolder;
using vesmar::test::WriteBytes;

// The cast to unsigned keeps a colour whose top bit is set at eight digits, and a failed
// comparison then shows hex: 0x4D4D4D prints as "$004d4d4d".
QString Hex(TColor c) { return QStringLiteral("$%1").arg(static_cast<uint32_t>(c), 8, 16, QLatin1Char('0')); }

QStringList ColorNames(const TVesmarColorList& list) {
  QStringList names;
  for (TColor c : list.Items()) names.append(ColorToString(c));
  return names;
}

// Group bits combine with |, and the list keeps one order whatever the mask: standard, extra,
// system. The counts add up: 16 + 4 = 20, 16 + 31 = 47, and 51 for all three.
TEST(ColorList, GroupsGiveTheirRanges) {
  struct Row {
    const char* Name;
    uint8_t Groups;
    int Count;
    TColor First, Last;
  };
  const Row rows[] = {
      {"standard", cgStandard, 16, clBlack, clWhite},
      {"all", cgAll, 51, clBlack, clWindowText},
      {"none", 0, 0, 0, 0},
      {"extra", cgExtra, 4, clMoneyGreen, clMedGray},
      {"system", cgSystem, 31, clActiveBorder, clWindowText},
      {"standard+extra", cgStandard | cgExtra, 20, clBlack, clMedGray},
      {"standard+system", cgStandard | cgSystem, 47, clBlack, clWindowText},
  };
  for (const Row& r : rows) {
    TVesmarColorList list(r.Groups);
    ASSERT_EQ(list.Count(), r.Count) << r.Name;
    // An empty list has no first or last item to look up, so the zero colours in that row are
    // never compared.
    if (r.Count == 0) continue;
    EXPECT_EQ(Hex(list.GetColor(0)), Hex(r.First)) << r.Name;
    EXPECT_EQ(Hex(list.GetColor(r.Count - 1)), Hex(r.Last)) << r.Name;
    EXPECT_EQ(list.IndexOf(clNone), -1) << r.Name;
  }
  // The full list in the table's order around the group borders.
  TVesmarColorList all;
  // Standard takes indexes 0 to 15, extra 16 to 19 and system 20 to 50. A colour inserted into the
  // table moves every index after it.
  EXPECT_EQ(all[15], clWhite);
  EXPECT_EQ(all[16], clMoneyGreen);
  EXPECT_EQ(all[19], clMedGray);
  EXPECT_EQ(all[20], clActiveBorder);
  EXPECT_EQ(all[29], clDefault);
  EXPECT_EQ(all[48], clWindow);
  // The valid range is 0 to 50, so these two are the nearest indexes outside it. Both throw
  // instead of returning some colour.
  EXPECT_THROW(all.GetColor(51), EListError);
  EXPECT_THROW(all.GetColor(-1), EListError);
}

// Rotation moves colours from the front to the back until the wanted one leads, so the cyclic
// order survives. Here clRed stands at index 8 of 14: the eight colours from clMaroon to clSilver
// go behind clAqua.
TEST(ColorList, RotateToColor) {
  TVesmarColorList list(cgStandard);
  list.RemoveColor(clWhite);
  list.RemoveColor(clBlack);
  list.RemoveColor(clBlack);  // not there any more: nothing happens
  ASSERT_EQ(list.Count(), 14);
  const QStringList before = ColorNames(list);
  list.RotateToColor(clNone);
  EXPECT_EQ(ColorNames(list), before);
  list.RotateToColor(clCream);  // not in the list: a full turn
  EXPECT_EQ(ColorNames(list), before);
  list.RotateToColor(clRed);
  EXPECT_EQ(ColorNames(list).join(u' '),
            QStringLiteral("clRed clLime clYellow clBlue clFuchsia clAqua clMaroon clGreen clOlive clNavy "
                           "clPurple clTeal clGray clSilver"));
  // With no items there is nothing to turn, and the call must still come back.
  TVesmarColorList empty(0);
  empty.RotateToColor(clRed);
  EXPECT_EQ(empty.Count(), 0);
}

// The index modulo the count picks the colour, and each full lap ORs one more mask over it. With
// 14 colours, 17 is item 3 on lap one and 31 is item 3 on lap two, which carries both masks.
TEST(ColorList, SeriesColorsOverLaps) {
  TVesmarColorList list(cgStandard);
  list.RemoveColor(clWhite);
  list.RemoveColor(clBlack);
  const uint32_t item3 = static_cast<uint32_t>(list[3]);
  EXPECT_EQ(Hex(list.GetSeriesColor(3)), Hex(list[3]));
  EXPECT_EQ(Hex(list.GetSeriesColor(17)), Hex(TColor(item3 | 0x4D4D4D)));
  EXPECT_EQ(Hex(list.GetSeriesColor(31)), Hex(TColor(item3 | 0x4D4D4D | 0x6D6D6D)));
  // Index 13 is the last one without a mask; 14 is back at item 0 with the first mask.
  EXPECT_EQ(Hex(list.GetSeriesColor(13)), Hex(list[13]));
  EXPECT_EQ(Hex(list.GetSeriesColor(14)), Hex(TColor(static_cast<uint32_t>(list[0]) | 0x4D4D4D)));

  // On a one-colour black list every index is one more lap: the masks accumulate with the
  // high digits 4 6 8 A C E 1 3 5 7 9 B D F 2 4.
  TVesmarColorList black(0);
  black.AddColor(clBlack);
  const int digits[] = {4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15, 2, 4};
  uint32_t expected = 0;
  for (int lap = 1; lap <= 16; ++lap) {
    // The digit becomes the high half of a byte ending in D, repeated in all three channels: 4
    // gives 0x4D4D4D. ORed in turn, lap 2 gives 0x6D6D6D, lap 3 0xEDEDED and lap 7 0xFDFDFD, where
    // the value stays.
    const uint32_t b = static_cast<uint32_t>(digits[lap - 1] << 4 | 0xD);
    expected |= b | b << 8 | b << 16;
    EXPECT_EQ(Hex(black.GetSeriesColor(lap)), Hex(TColor(expected))) << "lap " << lap;
  }
  // An empty list has no colour to repeat and answers black for any index tried here.
  EXPECT_EQ(TVesmarColorList(0).GetSeriesColor(5), clBlack);
}

// The colour of each pixel row of column 0, as runs "count:$colour".
QString Column(const QImage& img) {
  QStringList runs;
  QRgb last = 0;
  int n = 0;
  for (int y = 0; y < img.height(); ++y) {
    // The mask drops the alpha byte, which Format_RGB32 reports as ff, so runs show six digits.
    const QRgb p = img.pixel(0, y) & 0xFFFFFF;
    // Without the test of n, a first pixel that is not black would close an empty run "0:000000",
    // because last starts at zero.
    if (n && p != last) {
      runs.append(QStringLiteral("%1:%2").arg(n).arg(last, 6, 16, QLatin1Char('0')));
      n = 0;
    }
    last = p;
    ++n;
  }
  // The loop closes a run only when the colour changes, so the bottom run is still open here.
  runs.append(QStringLiteral("%1:%2").arg(n).arg(last, 6, 16, QLatin1Char('0')));
  return runs.join(u' ');
}

// The bar is as high as Total / MaxTotal of the rectangle and stands on its lower edge; FullHeight
// or a MaxTotal of -1 gives it the whole height. Values share that height by Value / Total: 50 of
// 100 leaves 50 white rows on top, and thirds round to 33 and 67. Segments stack from the top of
// the bar, so what rounding leaves over stays white below them.
TEST(GraphData, DrawBar) {
  struct Row {
    const char* Name;
    int Total, MaxTotal;
    bool FullHeight;
    std::vector<int> Values;
    const char* Expected;  // runs from the top; ff0000 red segment 1, 0000ff blue segment 2
  };
  const Row rows[] = {
      {"half of the largest bar", 50, 100, false, {50}, "50:ffffff 50:ff0000"},
      {"full height", 50, 100, true, {50}, "100:ff0000"},
      {"largest bar", 100, 100, false, {60, 40}, "60:ff0000 40:0000ff"},
      {"no largest total", 50, -1, false, {25, 25}, "50:ff0000 50:0000ff"},
      {"total zero", 0, 100, false, {10}, "100:ffffff"},
      {"thirds", 3, 3, false, {1, 2}, "33:ff0000 67:0000ff"},
      // 100 / 8 = 12.5 rounds to 12 (ties to even) for both: 24 pixels, the rest white.
      {"halves to even", 8, 8, false, {1, 1}, "12:ff0000 12:0000ff 76:ffffff"},
  };
  for (const Row& r : rows) {
    QImage img(4, 100, QImage::Format_RGB32);
    // Black is neither background nor segment colour, so a row that DrawBar fails to paint shows
    // up as a run of 000000.
    img.fill(Qt::black);
    TGraphData bar;
    const TColor colors[] = {clRed, clBlue};
    // There are two colours, so a row may hold two values at most.
    for (size_t i = 0; i < r.Values.size(); ++i) bar.AddParam(colors[i], r.Values[i]);
    bar.Total = r.Total;
    bar.MaxTotal = r.MaxTotal;
    bar.FullHeight = r.FullHeight;
    {
      // The inner block ends the painter before the image is read.
      QPainter p(&img);
      bar.DrawBar(p, QRect(0, 0, 4, 100));
    }
    EXPECT_EQ(Column(img), QString::fromLatin1(r.Expected)) << r.Name;
  }
  // A new bar starts in the "no largest total" state, so it fills its rectangle unless MaxTotal is
  // set.
  TGraphData fresh;
  EXPECT_EQ(fresh.MaxTotal, -1);
  EXPECT_FALSE(fresh.FullHeight);
  EXPECT_EQ(fresh.ParamCount(), 0);
}

// The rectangle covers columns 2 to 5 and rows 10 to 49. A value of 5 in a total of 10 takes 20 of
// the 40 rows: red in 10 to 29, white in 30 to 49. The last three probes lie one step outside and
// must keep the black fill.
TEST(GraphData, DrawsInsideItsRectangleOnly) {
  QImage img(10, 60, QImage::Format_RGB32);
  img.fill(Qt::black);
  TGraphData bar;
  bar.AddParam(clRed, 5);
  bar.Total = 10;
  bar.MaxTotal = 10;
  {
    QPainter p(&img);
    bar.DrawBar(p, QRect(2, 10, 4, 40));
  }
  EXPECT_EQ(img.pixel(2, 10) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(5, 29) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(img.pixel(5, 30) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(img.pixel(5, 49) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(img.pixel(5, 50) & 0xFFFFFF, 0u);
  EXPECT_EQ(img.pixel(1, 20) & 0xFFFFFF, 0u);
  EXPECT_EQ(img.pixel(6, 20) & 0xFFFFFF, 0u);
}

// Empty and repeated items are passed on as they are, so that dropping them is left to SaveWords.
TStringList List(const QStringList& items) {
  TStringList l;
  for (const QString& s : items) l.Add(s);
  return l;
}

// The keys of a section as python3's configparser reads the CP932 file (in file order).
QString PythonKeys(const QString& file, const QString& section) {
  const char* script =
      "import configparser, sys\n"
      "c = configparser.ConfigParser(interpolation=None)\n"
      "c.optionxform = str\n"
      "c.read(sys.argv[1], encoding='cp932')\n"
      "s = sys.argv[2]\n"
      "out = '|'.join(k + '=' + v for k, v in c[s].items()) if c.has_section(s) else '<none>'\n"
      "sys.stdout.buffer.write(out.encode('utf-8'))\n";
  const auto r = RunProgram(TestPython(),
                            {QStringLiteral("-c"), QString::fromLatin1(script), file, section});
  // Python ends with a non-zero code when the script raises, for instance on bytes that are not
  // CP932 or on a repeated key.
  EXPECT_EQ(r.ExitCode, 0) << r.Err.constData();
  return QString::fromUtf8(r.Out);
}

TEST(FixedWordGallery, SaveAndLoadWithAnotherReader) {
  TempFolder tmp;
  const QString file = tmp.File(QStringLiteral("FixedWord.ini"));
  TFixedWordGallery gallery(file);
  ASSERT_EQ(gallery.Categories().Count(), 4);
  EXPECT_EQ(gallery.Categories().Names(0), QStringLiteral("メール文章"));
  EXPECT_EQ(gallery.Categories().Values(QStringLiteral("次回来店メモ")), QStringLiteral("NextMemo"));

  TStringList words;
  words.Add(QStringLiteral("old"));
  // The list is emptied even when there is nothing to load: "old" must not survive.
  EXPECT_EQ(gallery.LoadWords(QStringLiteral("Slip"), words), 0);  // no file yet
  EXPECT_EQ(words.Count(), 0);

  EXPECT_EQ(gallery.SaveWords(QStringLiteral("Customer"), List({QStringLiteral("カラーの持ちが良い")})), 1);
  // Each phrase is trimmed and stored as a key with the value 0. Five go in and 4 are counted,
  // because the empty one is skipped. The file holds only 3, since SHAMPOO falls on the key
  // Shampoo, whose first spelling stays.
  EXPECT_EQ(
      gallery.SaveWords(QStringLiteral("Slip"),
                        List({QStringLiteral("  次回はカット  "), QStringLiteral("ポイント2倍"),
                              QStringLiteral(""), QStringLiteral("Shampoo"), QStringLiteral("SHAMPOO")})),
      4);
  EXPECT_EQ(PythonKeys(file, QStringLiteral("Slip")),
            QStringLiteral("次回はカット=0|ポイント2倍=0|Shampoo=0"));
  // Section names are matched without regard to case.
  EXPECT_EQ(gallery.LoadWords(QStringLiteral("slip"), words), 3);
  EXPECT_EQ(words.ToQStringList(), QStringList({QStringLiteral("次回はカット"), QStringLiteral("ポイント2倍"),
                                                QStringLiteral("Shampoo")}));
  EXPECT_TRUE(ReadBytes(file).contains(ToCp932(QStringLiteral("[Slip]\r\n"))));

  // Saving again replaces the section and leaves the others alone.
  EXPECT_EQ(gallery.SaveWords(QStringLiteral("Slip"), List({QStringLiteral("B"), QStringLiteral("A")})), 2);
  // B stays before A: phrases keep the order of the list and are not sorted.
  EXPECT_EQ(PythonKeys(file, QStringLiteral("Slip")), QStringLiteral("B=0|A=0"));
  EXPECT_EQ(PythonKeys(file, QStringLiteral("Customer")), QStringLiteral("カラーの持ちが良い=0"));

  // An empty list removes the section.
  EXPECT_EQ(gallery.SaveWords(QStringLiteral("Slip"), TStringList()), 0);
  // A new TIniFile and Python both look at the file itself, so the section is gone from disk and
  // not just from the gallery.
  EXPECT_FALSE(TIniFile(file).SectionExists(QStringLiteral("Slip")));
  EXPECT_EQ(gallery.LoadWords(QStringLiteral("Slip"), words), 0);
  EXPECT_EQ(PythonKeys(file, QStringLiteral("Slip")), QStringLiteral("<none>"));
}

TEST(FixedWordGallery, PhraseAKeyCannotHoldChangesNothing) {
  TempFolder tmp;
  const QString file = tmp.File(QStringLiteral("FixedWord.ini"));
  TFixedWordGallery gallery(file);
  gallery.SaveWords(QStringLiteral("Slip"), List({QStringLiteral("一"), QStringLiteral("二")}));
  const QByteArray before = ReadBytes(file);
  // An equals sign would split the key, a line break would end it, a bracket would start a section
  // and a semicolon a comment. The acceptable 三 comes first in the list, so unchanged bytes show
  // that all phrases are checked before anything is written.
  for (const QString& bad : {QStringLiteral("1+1=2"), QStringLiteral("二行\r\nの文"),
                             QStringLiteral("[見出し]"), QStringLiteral(";注")}) {
    try {
      gallery.SaveWords(QStringLiteral("Slip"), List({QStringLiteral("三"), bad}));
      ADD_FAILURE() << bad.toStdString() << " was accepted";
    } catch (const EArgumentError& e) {
      EXPECT_TRUE(e.Message().contains(bad)) << e.Message().toStdString();
    }
    EXPECT_EQ(ReadBytes(file), before) << bad.toStdString();
  }
}

// The folder "missing" does not exist and is not created. Saving reports that by an exception,
// while loading treats the absent file as an empty list.
TEST(FixedWordGallery, WriteRefusedReachesTheCaller) {
  TempFolder tmp;
  TFixedWordGallery gallery(tmp.File(QStringLiteral("missing/FixedWord.ini")));
  EXPECT_THROW(gallery.SaveWords(QStringLiteral("Slip"), List({QStringLiteral("a")})), EInOutError);
  TStringList words;
  EXPECT_EQ(gallery.LoadWords(QStringLiteral("Slip"), words), 0);
}

TEST(FixedWordGallery, GlobalOnTheProgramFolder) {
  SetFixedWordGalleryFile(QString());
  EXPECT_EQ(
      FixedWordGallery().FileName(),
      IncludeTrailingPathDelimiter(QCoreApplication::applicationDirPath()) + QStringLiteral("FixedWord.ini"));
  TempFolder tmp;
  SetFixedWordGalleryFile(tmp.File(QStringLiteral("FixedWord.ini")));
  EXPECT_EQ(FixedWordGallery().FileName(), tmp.File(QStringLiteral("FixedWord.ini")));
  // The file name is shared by the whole process; without this reset later tests would use a path
  // in this test's folder.
  SetFixedWordGalleryFile(QString());
}

TEST(AddFontFile, InstallsForThisProcessOnly) {
  TempFolder tmp;
  const QString font = tmp.File(QStringLiteral("PBbarcd.TTF"));
  // Needs the DejaVu font at this system path; without it the test stops here.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"), font));
  const int before = QFontDatabase::families().size();
  EXPECT_TRUE(AddFontFile(font));
  // The count may stay the same, since the family can already be installed on the system.
  EXPECT_GE(QFontDatabase::families().size(), before);
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));

  EXPECT_FALSE(AddFontFile(tmp.File(QStringLiteral("none.ttf"))));
  EXPECT_FALSE(AddFontFile(QString()));
  EXPECT_FALSE(AddFontFile(tmp.Path()));  // a folder
  const QString junk = tmp.File(QStringLiteral("junk.ttf"));
  WriteBytes(junk, QByteArray("not a font at all", 17));
  // The file exists and can be read, so here the refusal comes from its content.
  EXPECT_FALSE(AddFontFile(junk));
}

}  // namespace
