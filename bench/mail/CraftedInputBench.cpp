// Crafted input that must stay cheap:
//   (a) XML store documents of N nested elements (a salary slip or score file as a crafted
//       one may hold them): Qt's DOM reading them as they are (what the store did before it
//       refused deep nesting), beside the store's own load, which refuses them first;
//   (b) a post-card design of 999 text items at the largest font the reader accepts (refused
//       now), and the most of those items the reader takes: the file read, the page drawn into
//       its picture (campaign thumbnail, preview), and the picture painted as the template
//       gallery's preview paints it.
// Each figure is the best of a few runs inside this process.
//
//   bench_crafted_input [--dom-max N]   (the DOM is timed up to N levels, 50,000 by default:
//                                         it grows with the square of the nesting)

#include "mail/design/XvDrawClasses.h"
#include "mail/design/XvVCLUtils.h"
#include "scores/model/QaXMLClasses.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

class TBenchXmlProbe : public TQaXMLReaderWriter {
 public:
  bool WriteObject() override { return false; }
  bool ReadObject() override {
    if (Element.isNull()) Element = Document.documentElement();
    if (Element.isNull()) return false;
    Text = ReadString(Element, QStringLiteral("Text"), Text);
    return true;
  }
  QString Text;
};

QString BenchNested(int depth) {
  QString t = QStringLiteral("<?xml version=\"1.0\" encoding=\"shift_jis\"?><Probe><Text>x</Text>");
  t.reserve(depth * 7 + 64);
  for (int i = 1; i < depth; ++i) t += QStringLiteral("<a>");
  for (int i = 1; i < depth; ++i) t += QStringLiteral("</a>");
  return t + QStringLiteral("</Probe>");
}

double BenchBestMs(int runs, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    work();
    best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  return best;
}

QString BenchDesign(int items, int fontHeight) {
  QString t = QStringLiteral("object TXvDrawPanel\r\n  MMWidth = 10000\r\n  MMHeight = 14800\r\n  Color = clWhite\r\n");
  for (int i = 0; i < items; ++i)
    t += QStringLiteral("  object TXvDrawTextItem\r\n    MMLeft = %1\r\n    MMTop = %2\r\n    Transparent = True\r\n"
                        "    RotateAngle = %3\r\n    Font.Height = -%4\r\n    Font.Name = 'IPAGothic'\r\n"
                        "    Text = '%5'\r\n  end\r\n")
             .arg(i % 7 * 100)
             .arg(i % 11 * 100)
             .arg(i % 3 == 0 ? 30 : 0)
             .arg(fontHeight)
             .arg(i % 2 ? QStringLiteral("WM") : QStringLiteral("あ"));
  return t + QStringLiteral("end\r\n");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int domMax = 50000;
  for (int i = 1; i + 1 < argc; ++i)
    if (QByteArray(argv[i]) == "--dom-max") domMax = QByteArray(argv[i + 1]).toInt();

  std::printf("(a) nested elements    Qt DOM as read before    store load now\n");
  for (int depth : {1000, 10000, 50000, 200000}) {
    const QString text = BenchNested(depth);
    QString dom = QStringLiteral("(not timed)");
    if (depth <= domMax)
      dom = QString::number(BenchBestMs(depth >= 50000 ? 1 : 3, [&] {
                              QDomDocument d;
                              d.setContent(text);
                            }) / 1000.0, 'f', 3) + QStringLiteral(" s");
    bool read = true;
    const double store = BenchBestMs(3, [&] {
      TBenchXmlProbe probe;
      read = probe.LoadFromXMLText(text);
    });
    std::printf("    %7d             %-20s     %.4f s (%s)\n", depth, dom.toUtf8().constData(), store / 1000.0,
                read ? "read" : "refused");
  }

  auto page = std::make_unique<TXvDrawPanel>();
  page->SetMMWidth(10000);
  page->SetMMHeight(14800);
  const int largest = kDesignMaxFontPixels;
  std::printf("(b) text items at Font.Height -%d (scale %.5f px per 1/100 mm)\n", largest, page->ScaleFactor());
  const QString crafted = BenchDesign(999, largest);
  try {
    QElapsedTimer t;
    t.start();
    TextToComponent(crafted, *page);
    std::printf("    999 items: read (%.3f s)\n", static_cast<double>(t.nsecsElapsed()) / 1e9);
  } catch (const EDesignFileError& e) {
    std::printf("    999 items: refused by the reader: %s\n", e.Message().toUtf8().constData());
  }
  // The most of those items the reader takes: the design it accepts that costs most to draw.
  int count = 999;
  while (count > 1) {
    try {
      TextToComponent(BenchDesign(count, largest), *page);
      break;
    } catch (const EDesignFileError&) {
      count = count * 9 / 10;
    }
  }
  while (count < 999) {
    try {
      TextToComponent(BenchDesign(count + 1, largest), *page);
      ++count;
    } catch (const EDesignFileError&) {
      break;
    }
  }
  const QString design = BenchDesign(count, largest);
  const double readMs = BenchBestMs(3, [&] { TextToComponent(design, *page); });
  std::printf("    %d items (the most the reader takes, %lld of %lld pixels): read %.3f s\n", count,
              static_cast<long long>(page->DrawPixels()), static_cast<long long>(kDesignMaxDrawPixels), readMs / 1000.0);
  // Each drawing on a page read afresh: nothing of an earlier drawing helps it.
  const auto fresh = [&](const std::function<void()>& work) {
    double best = 1e300;
    for (int i = 0; i < 3; ++i) {
      TextToComponent(design, *page);
      best = std::min(best, BenchBestMs(1, work));
    }
    return best;
  };
  const double drawMs = fresh([&] { page->DrawToMetafile(); });
  std::printf("    drawn into its picture (first drawing)  %.3f s\n", drawMs / 1000.0);
  const double againMs = BenchBestMs(3, [&] { page->DrawToMetafile(); });
  std::printf("    drawn again                             %.3f s\n", againMs / 1000.0);
  const double previewMs = fresh([&] {
    const QPicture& picture = page->DrawToMetafile();
    QPixmap pixmap(page->size().expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.drawPicture(0, 0, picture);
  });
  std::printf("    gallery preview (first drawing + paint) %.3f s\n", previewMs / 1000.0);

  // (c) Long texts at a small letter: few pixels, many characters (a file as large as the
  // reader takes).
  QString longText = QStringLiteral("object TXvDrawPanel\r\n  MMWidth = 10000\r\n  MMHeight = 14800\r\n");
  const QString line = QString(64, QChar(0x3042));
  for (int i = 0; i < 999; ++i) {
    longText += QStringLiteral("  object TXvDrawTextItem\r\n    Font.Height = -10\r\n    Text = \r\n");
    for (int k = 0; k < 468; ++k) longText += QStringLiteral("      '") + line + (k + 1 < 468 ? QStringLiteral("' +\r\n") : QStringLiteral("'\r\n"));
    longText += QStringLiteral("  end\r\n");
  }
  longText += QStringLiteral("end\r\n");
  std::printf("(c) 999 text items of %d characters at Font.Height -10 (%lld MB as CP932)\n", 468 * 64,
              static_cast<long long>(longText.size() * 2 / 1000000));
  try {
    QElapsedTimer t;
    t.start();
    TextToComponent(longText, *page);
    std::printf("    read %.3f s (%lld pixels)\n", static_cast<double>(t.nsecsElapsed()) / 1e9,
                static_cast<long long>(page->DrawPixels()));
    t.start();
    page->DrawToMetafile();
    std::printf("    drawn into its picture (first drawing)  %.3f s\n", static_cast<double>(t.nsecsElapsed()) / 1e9);
  } catch (const EDesignFileError& e) {
    std::printf("    refused by the reader: %s\n", e.Message().toUtf8().constData());
  }
  // The most characters the reader takes, a line of each item.
  QString most = QStringLiteral("object TXvDrawPanel\r\n  MMWidth = 10000\r\n  MMHeight = 14800\r\n");
  const int perItem = static_cast<int>(kDesignMaxTextChars / 100);
  for (int i = 0; i < 100; ++i)
    most += QStringLiteral("  object TXvDrawTextItem\r\n    Font.Height = -10\r\n    Text = '") + QString(perItem, QChar(0x3042)) +
            QStringLiteral("'\r\n  end\r\n");
  most += QStringLiteral("end\r\n");
  QElapsedTimer t;
  t.start();
  TextToComponent(most, *page);
  std::printf("    100 items of %d characters (the most the reader takes): read %.3f s (%lld pixels)\n", perItem,
              static_cast<double>(t.nsecsElapsed()) / 1e9, static_cast<long long>(page->DrawPixels()));
  t.start();
  page->DrawToMetafile();
  std::printf("    drawn into its picture (first drawing)  %.3f s\n", static_cast<double>(t.nsecsElapsed()) / 1e9);
  return 0;
}
