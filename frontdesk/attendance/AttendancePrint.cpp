/*
 * Prints an attendance grid through the shared print dialog and holds the cell looks that the
 * attendance pages have in common. RunAttendanceGridPrint hangs one routine on the dialog for
 * print and preview, and that routine ends in PrintAttendanceGrid. The two cell helpers keep no
 * state and are called by the pages' own print and draw hooks.
 */
#include "frontdesk/attendance/AttendancePrint.h"

#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QPainter>

void PrintAttendanceGrid(QPrinter* printer, bool preview, const QString& title, TStringGrid* grid, int orientation,
                         const TGridCellDrawEvent& cellFormat, const TGridDrawEvent& afterDraw) {
  PrintGridReport(printer, preview, orientation, title, grid, cellFormat, afterDraw);
}

// Row 0 is tested first, so the corner cell gets the header look. On false p is untouched and the
// caller sets its own format.
bool FormatAttendancePrintHeader(int col, int row, TCellParam& p, bool rightColumn) {
  if (row == 0) {
    p.Color = 0xFF9A9A;
    p.HorzAlign = 1;
    p.Font.setBold(true);
    return true;
  }
  if (col != 0) return false;
  p.Color = 0x80F5F9;
  if (rightColumn) p.HorzAlign = 2;
  return true;
}

void RunAttendanceGridPrint(const QString& title, TStringGrid* grid, int orientation,
                            const TGridCellDrawEvent& cellFormat, const TGridDrawEvent& afterDraw) {
  TNormalPrintDlg* dlg = NormalPrintDlg();
  dlg->Param->Orientation = static_cast<unsigned char>(orientation);
  dlg->Param->JobTitle = title;
  // Print and preview share this routine; param->Preview tells them apart, and the orientation is
  // read back from the dialog's parameters.
  auto run = [=](TVesmarCustomPrintDlg* sender, TVesmarPrintParam* param) {
    PrintAttendanceGrid(&sender->Printer().Printer(), param->Preview, title, grid, param->Orientation, cellFormat,
                        afterDraw);
  };
  dlg->OnPrint = run;
  dlg->OnPreview = run;
  dlg->Execute();
  // The dialog outlives this call, and the hooks hold the grid pointer, so they are taken off
  // again.
  dlg->OnPrint = nullptr;
  dlg->OnPreview = nullptr;
}

void DrawAttendanceCell(QPainter& canvas, const QRect& rect, const QString& text, TColor background, int align,
                        bool bold, TColor textColor) {
  canvas.save();
  canvas.fillRect(rect, ToQColor(background));
  QFont f = canvas.font();
  f.setBold(bold);
  canvas.setFont(f);
  canvas.setPen(ToQColor(textColor));
  const Qt::Alignment h = align == 0 ? Qt::AlignLeft : align == 1 ? Qt::AlignHCenter : Qt::AlignRight;
  const QString shown = align == 0 ? u' ' + text : align == 2 ? text + u' ' : text;
  // TextSingleLine would turn a line break into a blank, so it is left out for text that contains
  // one, such as a two-line date header.
  const int flags = static_cast<int>(h | Qt::AlignVCenter) | (text.contains(u'\n') ? 0 : Qt::TextSingleLine);
  canvas.drawText(rect.adjusted(2, 0, -2, 0), flags, shown);
  canvas.restore();
}
