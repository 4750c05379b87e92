/*
 * Collects receipt lines with their fonts and draws them in one go. SetFont sets the font for the
 * lines that follow, WriteLine only stores, and nothing reaches the printer before Close. The
 * printer and the preview picture share one drawing routine, so both place lines by the same
 * rules.
 */
#include "slips/settle/ReceiptTextChannel.h"

#include "ui/printing/VesmarPrinter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <functional>

void TRecordingTextChannel::SetFont(const QString& name, int size, bool bold) {
  FFont.FontName = name;
  FFont.Size = size;
  FFont.Bold = bold;
}

// The current font serves as a template and is copied, so a later SetFont leaves stored lines
// unchanged.
void TRecordingTextChannel::WriteLine(const QString& text) {
  TReceiptTextLine line = FFont;
  line.Text = text;
  Lines.push_back(line);
}

TPrinterPageTextChannel::TPrinterPageTextChannel(QPrinter* printer, const QString& title)
    : FPrinter(printer), FTitle(title) {}

TPrinterPageTextChannel::~TPrinterPageTextChannel() = default;

void TPrinterPageTextChannel::SetFont(const QString& name, int size, bool bold) {
  FFont.FontName = name;
  FFont.Size = size;
  FFont.Bold = bold;
}

void TPrinterPageTextChannel::WriteLine(const QString& text) {
  TReceiptTextLine line = FFont;
  line.Text = text;
  FLines.push_back(line);
}

namespace {

// Draws the lines top to bottom, each in its own font measured on the device; newPage, when
// given, starts a new page before a line that would pass pageHeight. Gives the size drawn
// (widest line, height of the lines).
QSize DrawReceiptLines(QPainter& canvas, QPaintDevice* device, const std::vector<TReceiptTextLine>& lines,
                       int pageHeight, const std::function<void()>& newPage) {
  int y = 0, width = 0, height = 0;
  for (const TReceiptTextLine& line : lines) {
    QFont font(line.FontName);
    // A line written before any SetFont has size 0 and gets 9 points.
    font.setPointSize(line.Size > 0 ? line.Size : 9);
    font.setBold(line.Bold);
    font.setStyleHint(QFont::TypeWriter);
    canvas.setFont(font);
    // Measured on the target device, because the same point size has different pixel heights at
    // different resolutions.
    const QFontMetrics metrics(font, device);
    // With 30 pixel lines on a 100 pixel page, the fourth would end at 120 and moves on. The y > 0
    // test stops an oversized line from leaving an empty page.
    if (newPage && y + metrics.height() > pageHeight && y > 0) {
      newPage();
      y = 0;
    }
    // drawText takes the baseline, hence the ascent.
    canvas.drawText(QPoint(0, y + metrics.ascent()), line.Text);
    y += metrics.height();
    height += metrics.height();
    width = std::max(width, metrics.horizontalAdvance(line.Text));
  }
  return {width, height};
}

}  // namespace

void TPrinterPageTextChannel::Close() {
  FPrinter->setPageOrientation(QPageLayout::Portrait);
  std::unique_ptr<QPainter> job = BeginPrinterJob(FPrinter, FTitle);
  // Device pixels, the unit of the font metrics.
  const QRect area = FPrinter->pageLayout().paintRectPixels(FPrinter->resolution());
  DrawReceiptLines(*job, FPrinter, FLines, area.height(), [&] { NewPrinterPage(job.get(), FPrinter); });
  FLines.clear();
  EndPrinterJob(job, FPrinter);
}

bool TPrinterPageTextChannel::CanPrint() const { return PrinterAvailable(*FPrinter); }

QPicture ReceiptLinesPicture(const std::vector<TReceiptTextLine>& lines) {
  QPicture picture;
  QSize size;
  {
    // The inner scope ends the painting before the bounds are set.
    QPainter canvas(&picture);
    size = DrawReceiptLines(canvas, &picture, lines, 0, {});
  }
  // At least 1 x 1, even without lines.
  picture.setBoundingRect(QRect(QPoint(0, 0), size.expandedTo(QSize(1, 1))));
  return picture;
}

TReceiptChannelFactory& RollReceiptChannelFactory() {
  // Returned by reference, so assigning to it replaces the factory for later calls.
  static TReceiptChannelFactory factory = [] {
    return std::make_unique<TPrinterPageTextChannel>(&VesmarPrinterDevice(), QStringLiteral("レシート"));
  };
  return factory;
}
