#pragma once
// For the tests of the monthly shop tables: a month-range sheet printed into a PDF and the
// fields of a work table.
#include "shopreports/SheetTestText.h"

#include "platform/db/DbSession.h"
#include "reports/VesmarCustomTransitionFm.h"

namespace vesmar::test {

// The fields of a work table of the connection, in order, joined by commas.
inline QString WorkTableFields(TDbSession& db, const char* table) {
  QStringList names;
  for (const auto& row : db.SelectRows(QStringLiteral("PRAGMA temp.table_info(\"%1\")").arg(QLatin1String(table))))
    names << row.at(1).toString();
  return names.join(u',');
}

// A month-range sheet printed in colour through its print dialog into a PDF: the page's text
// and how many pixels of each of the colours (at 40 dpi) the page shows.
inline TPrintedSheet PrintTransitionSheet(TFormCustomTransition* page, TScriptedDialogs& dialogs, const QString& pdf,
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

}  // namespace vesmar::test
