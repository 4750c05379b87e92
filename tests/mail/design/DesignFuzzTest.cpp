// Design files from a seeded random generator fed to the reader: each reads (and then draws,
// writes and reads back) or is refused with the reader's own error, leaving the page as it
// was; nothing crashes, no other exception escapes, and memory stays bounded.
//
// VESMAR_FUZZ_SEED and VESMAR_FUZZ_COUNT give another seed or more files (the default run
// takes a few seconds).
#include "DesignFixture.h"

#include "mail/design/XvVCLUtils.h"

#include <QPainter>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

class TDesignGenerator {
 public:
  explicit TDesignGenerator(quint32 seed) : FRandom(seed) {}

  QString Next() {
    QStringList lines = Page();
    const int mutations = Pick(0, 6);
    for (int i = 0; i < mutations; ++i) Mutate(lines);
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  }

 private:
  int Pick(int low, int high) { return static_cast<int>(FRandom.bounded(low, high + 1)); }
  bool Chance(int percent) { return Pick(1, 100) <= percent; }

  QString Number() {
    static const qint64 extremes[] = {0, 1, -1, 2147483647, -2147483647 - 1, 99999999999LL, 1000000, -1000000, 65536};
    if (Chance(25)) return QString::number(extremes[Pick(0, 8)]);
    return QString::number(Pick(-20000, 40000));
  }
  QString Text() {
    QString out;
    const int pieces = Pick(0, 4);
    for (int i = 0; i < pieces; ++i) {
      switch (Pick(0, 4)) {
        case 0: out += QStringLiteral("'") + QString(Pick(0, 70), QChar(u'あ' + Pick(0, 80))) + u'\''; break;
        case 1: out += QStringLiteral("#%1").arg(Pick(0, 300)); break;
        case 2: out += QStringLiteral("'it''s'"); break;
        case 3: out += QStringLiteral("'") + QString(Pick(0, 200), QChar(u'A' + Pick(0, 25))) + u'\''; break;
        default: out += QStringLiteral("#13#10"); break;
      }
      if (i + 1 < pieces && Chance(30)) out += QStringLiteral(" +\r\n      ");
    }
    return out.isEmpty() ? QStringLiteral("''") : out;
  }
  QString Blob() {
    QString hex;
    const int bytes = Chance(20) ? Pick(0, 4000) : Pick(0, 80);
    for (int i = 0; i < bytes; ++i) hex += QStringLiteral("%1").arg(Pick(0, 255), 2, 16, QChar(u'0')).toUpper();
    // Sometimes a BMP header claiming some size (often a huge one).
    if (Chance(40)) {
      QByteArray bmp("BM");
      bmp.resize(54, '\0');
      const qint32 w = Chance(50) ? Pick(1, 64) : Pick(1, 200000), h = Chance(50) ? Pick(1, 64) : -Pick(1, 200000);
      std::memcpy(bmp.data() + 18, &w, 4);
      std::memcpy(bmp.data() + 22, &h, 4);
      bmp[26] = 1;
      bmp[28] = static_cast<char>(Chance(50) ? 24 : 1);
      QByteArray data;
      if (Chance(50)) data += "\x07TBitmap";
      const quint32 n = static_cast<quint32>(bmp.size());
      data += QByteArray(reinterpret_cast<const char*>(&n), 4) + bmp;
      hex = QString::fromLatin1(data.toHex().toUpper()) + hex;
    }
    return u'{' + hex + u'}';
  }
  QString Value(const QString& name) {
    if (name.endsWith(u"Data")) return Blob();
    if (name == u"Text" || name == u"Font.Name") return Text();
    if (name == u"Font.Style") return Chance(50) ? QStringLiteral("[fsBold, fsItalic]") : QStringLiteral("[]");
    static const char* const idents[] = {"True",     "False",      "mtHorz",      "ssRoundRect", "dpoLandscape",
                                         "taCenter", "clWhite",    "clSilver",    "btPattern",   "psDot",
                                         "bsClear",  "pmXor",      "Nonsense",    "crSizeNS",    "SHIFTJIS_CHARSET"};
    if (Chance(30)) return QString::fromLatin1(idents[Pick(0, 14)]);
    return Number();
  }
  QStringList Item(int indent) {
    static const char* const kinds[] = {"TXvDrawTextItem", "TXvDrawPictureItem", "TXvDrawShapeItem"};
    static const char* const props[] = {"Left",        "Top",         "Width",      "Height",     "MMLeft",     "MMTop",
                                        "MMWidth",     "MMHeight",    "Transparent", "RotateAngle", "Mirror",    "Color",
                                        "Font.Height", "Font.Name",   "Font.Style", "Font.Color", "Locked",     "AutoSize",
                                        "Text",        "Alignment",   "Proportional", "Stretch",   "Picture.Data", "ShapeStyle",
                                        "BrushType",   "Pen.Width",   "Pen.Style",  "Pen.Color",  "Pen.Mode",   "Brush.Style",
                                        "RoundWidth",  "RoundHeight", "Pattern.Data", "Cursor"};
    const QString in(indent * 2, u' ');
    QStringList lines{in + QStringLiteral("object ") + QString::fromLatin1(kinds[Pick(0, 2)])};
    const int count = Pick(0, 12);
    for (int i = 0; i < count; ++i) {
      const QString name = QString::fromLatin1(props[Pick(0, 33)]);
      lines << in + QStringLiteral("  ") + name + QStringLiteral(" = ") + Value(name);
    }
    lines << in + QStringLiteral("end");
    return lines;
  }
  QStringList Page() {
    QStringList lines{QStringLiteral("object TXvDrawPanel"), QStringLiteral("  MMWidth = ") + (Chance(80) ? QStringLiteral("10000") : Number()),
                      QStringLiteral("  MMHeight = ") + (Chance(80) ? QStringLiteral("14800") : Number())};
    if (Chance(30)) lines << QStringLiteral("  Orientation = dpoLandscape");
    const int items = Chance(5) ? Pick(900, 1100) : Pick(0, 8);
    for (int i = 0; i < items; ++i) lines += Item(1);
    lines << QStringLiteral("end");
    return lines;
  }
  void Mutate(QStringList& lines) {
    if (lines.isEmpty()) return;
    const int at = Pick(0, static_cast<int>(lines.size()) - 1);
    switch (Pick(0, 6)) {
      case 0: lines.removeAt(at); break;
      case 1: lines.insert(at, lines.value(Pick(0, static_cast<int>(lines.size()) - 1))); break;
      case 2: {  // objects nested inside one another, often very deep
        const int depth = Chance(20) ? Pick(10000, 30000) : Pick(1, 20);
        QStringList nest;
        for (int i = 0; i < depth; ++i) nest << QStringLiteral("object TXvDrawShapeItem");
        for (int i = 0; i < depth; ++i) nest << QStringLiteral("end");
        for (int i = 0; i < nest.size(); ++i) lines.insert(at + i, nest[i]);
        break;
      }
      case 3: lines[at] = lines[at].left(Pick(0, static_cast<int>(lines[at].size()))); break;
      case 4: lines[at] += QString(QChar(static_cast<char16_t>(Pick(0, 0x3000)))); break;
      case 5: lines.insert(at, QStringLiteral("  Font.Height = ") + Number()); break;
      default: {
        const QStringList item = Item(1);
        for (int i = 0; i < item.size(); ++i) lines.insert(at + i, item[i]);
        break;
      }
    }
  }

  QRandomGenerator FRandom;
};

long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

TEST(DesignFuzz, SeededDesignFilesReadOrAreRefusedAndNeverCrash) {
  const quint32 seed = qEnvironmentVariableIsSet("VESMAR_FUZZ_SEED") ? qEnvironmentVariableIntValue("VESMAR_FUZZ_SEED") : 154;
  const int count = qEnvironmentVariableIsSet("VESMAR_FUZZ_COUNT") ? qEnvironmentVariableIntValue("VESMAR_FUZZ_COUNT") : 300;
  TDesignGenerator generator(seed);
  auto page = NewDesignPage();
  int read = 0, refused = 0;
  for (int n = 0; n < count; ++n) {
    const QString text = generator.Next();
    auto* kept = new TXvDrawTextItem(page.get());
    kept->SetText(QStringLiteral("元"));
    page->SetModified(false);
    const int before = static_cast<int>(page->Items().size());
    try {
      TextToComponent(text, *page);
      ++read;
      // What was read draws, and what the page writes reads back.
      QImage out(page->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
      QPainter p(&out);
      p.drawPicture(0, 0, page->DrawToMetafile());
      p.end();
      page->grab();
      auto again = NewDesignPage();
      TextToComponent(ComponentToText(*page), *again);
      EXPECT_EQ(again->Items().size(), page->Items().size()) << "seed " << seed << " file " << n;
    } catch (const EDesignFileError&) {
      ++refused;
      EXPECT_EQ(page->Items().size(), before) << "seed " << seed << " file " << n << ": the page changed";
    } catch (const std::exception& e) {
      ADD_FAILURE() << "seed " << seed << " file " << n << ": " << e.what();
    }
    for (TXvDrawItem* item : page->Items()) delete item;
  }
  EXPECT_GT(read, 0);
  EXPECT_GT(refused, 0);
  EXPECT_LT(PeakMegabytes(), 2048) << "memory stays bounded";
}
