#include "slips/settle/ReceiptTextChannel.h"

#include "ui/printing/VesmarPrinter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

void TRecordingTextChannel::SetFont(const QString& name, int size, bool bold) {
  FFont.FontName = name;
  FFont.Size = size;
  FFont.Bold = bold;
}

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

void TPrinterPageTextChannel::Close() {
  FPrinter->setPageOrientation(QPageLayout::Portrait);
  std::unique_ptr<QPainter> job = BeginPrinterJob(FPrinter, FTitle);
  const QRect area = FPrinter->pageLayout().paintRectPixels(FPrinter->resolution());
  int y = 0;
  for (const TReceiptTextLine& line : FLines) {
    QFont font(line.FontName);
    font.setPointSize(line.Size > 0 ? line.Size : 9);
    font.setBold(line.Bold);
    font.setStyleHint(QFont::TypeWriter);
    job->setFont(font);
    const QFontMetrics metrics(font, FPrinter);
    if (y + metrics.height() > area.height() && y > 0) {
      NewPrinterPage(job.get(), FPrinter);
      y = 0;
    }
    job->drawText(QPoint(0, y + metrics.ascent()), line.Text);
    y += metrics.height();
  }
  FLines.clear();
  EndPrinterJob(job, FPrinter);
}

TReceiptChannelFactory& RollReceiptChannelFactory() {
  static TReceiptChannelFactory factory = [] {
    return std::make_unique<TPrinterPageTextChannel>(&VesmarPrinterDevice(), QStringLiteral("レシート"));
  };
  return factory;
}
