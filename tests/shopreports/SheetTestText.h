#pragma once
// Texts and rows of texts compared as std::string, so that a failing expectation shows them
// readably; a grid cell as its painter draws it.
#include <QString>
#include <QStringList>

#include <string>

namespace vesmar::test {

inline std::string Text(const QString& text) { return text.toStdString(); }
inline std::string Lines(const QStringList& rows) { return '\n' + rows.join(u'\n').toStdString(); }

}  // namespace vesmar::test

#include "platform/rtl/Colors.h"
#include "ui/controls/StringGrid.h"

#include "platform/rtl/Cp932.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QButtonGroup>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <map>

namespace vesmar::test {

// A cell as the grid's painter draws it into a rectangle of 120 x 18: its background as
// "$BBGGRR" and where its text lies ("L", "C", "R", "-" for none), e.g. "FFB9B9 C".
inline QString PaintedCell(TStringGrid* grid, int col, int row) {
  QImage image(120, 18, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    grid->OnDrawCell(grid, painter, col, row, QRect(0, 0, 120, 18), TGridDrawState{});
  }
  const QRgb back = image.pixel(1, 1);
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) != back) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  const int middle = (first + last) / 2;
  const char* where = first < 0 ? "-" : middle < 40 ? "L" : middle > 80 ? "R" : "C";
  const TColor color = static_cast<TColor>(qBlue(back)) << 16 | static_cast<TColor>(qGreen(back)) << 8 | qRed(back);
  return QString::number(color, 16).toUpper().rightJustified(6, u'0') + u' ' + QLatin1String(where);
}

// The page printed in colour through its print dialog into a PDF: the page's text, and how
// many pixels of each of the colours (at 40 dpi) the page shows.
struct TPrintedSheet {
  QString Text;
  std::map<TColor, int> Pixels;
};
inline TPrintedSheet PrintSheet(TFormCustomTermAnalyze* page, TScriptedDialogs& dialogs, const QString& pdf,
                                std::initializer_list<TColor> colours) {
  TPrintedSheet printed;
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    dlg.ColorGroup->button(1)->click();  // "カラー"
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  page->ButtonPrintClick();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  printed.Text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  const QString png = pdf + QStringLiteral("-page");
  RunProgram(QStringLiteral("pdftoppm"),
             {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-singlefile"), pdf, png});
  const QImage image(png + QStringLiteral(".png"));
  for (const TColor c : colours) printed.Pixels[c] = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = image.pixel(x, y) & 0xFFFFFF;
      for (const TColor c : colours)
        if (px == (ToQColor(c).rgb() & 0xFFFFFF)) ++printed.Pixels[c];
    }
  return printed;
}

// The page exported through its export button into file: the lines of the CSV (CP932, CR LF).
inline QStringList ExportedLines(TFormCustomTermAnalyze* page, TScriptedDialogs& dialogs, const QString& file) {
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  return FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

}  // namespace vesmar::test
