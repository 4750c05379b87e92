/*
 * Lays a grid out as fixed ruled pages, in the same way for the preview and for the printer.
 * MakePages and Print each pass DrawPage to LightRep1 once per page, and the shared RowIndex
 * carries the place in the grid from one page to the next. SetGrid has to come first, and pages
 * must be drawn in rising order, because a page finds its rows only from where the page before
 * stopped.
 */
#include "analyses/pages/VesmarPrepaidSummaryPrintFm.h"

#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/CellPaint.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {

// The report's columns over its width of 720 units, and its bands.
constexpr int kPrepaidPrintWidths[TFormPrepaidSummaryPrint::ColumnCount] = {100, 120, 100, 100, 100, 100, 100};
// Must stay the sum of kPrepaidPrintWidths (100 + 120 + 5 * 100 = 720): title, caption rule and
// footer span this width, while the cells add up the single widths.
constexpr int kPrepaidPrintWidth = 720;
constexpr int kPrepaidTitleHeight = 40;
constexpr int kPrepaidCaptionHeight = 22;
constexpr int kPrepaidRowHeight = 18;
constexpr int kPrepaidFooterHeight = 24;

QFont PrepaidPrintFont(int pixels, bool bold = false) {
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace

TFormPrepaidSummaryPrint::TFormPrepaidSummaryPrint(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent) {
  setObjectName(QStringLiteral("FormPrepaidSummaryPrint"));
  setWindowTitle(QStringLiteral("プリペイド一覧印刷プレビュー"));
}

// Captions are copied here, but cell texts are read from the grid at drawing time, so the grid
// must outlive the printing, and changed headers need another SetGrid.
void TFormPrepaidSummaryPrint::SetGrid(TStringGrid* grid) {
  FGrid = grid;
  FCaptions.clear();
  for (int c = 0; c < ColumnCount; ++c) FCaptions << (grid && c < grid->ColCount() ? grid->Cells(c, 0) : QString());
}

bool TFormPrepaidSummaryPrint::RowsLeft() const { return FGrid && RowIndex < FGrid->RowCount(); }

// Rounds up over the rows below the header: 50 rows give 99 / 50 = 1 page, 51 give 100 / 50 = 2.
// No grid or no rows gives 0, raised to 1.
int TFormPrepaidSummaryPrint::PagesNeeded() const {
  const int rows = FGrid ? std::max(0, FGrid->RowCount() - 1) : 0;
  return std::max(1, (rows + RowsPerPage - 1) / RowsPerPage);
}

void TFormPrepaidSummaryPrint::DrawPage(QPainter& canvas, int pageNo, int pageCount) {
  const int left = (LightRep1.Width - kPrepaidPrintWidth) / 2;
  int y = LightRep1.MarginTop;
  canvas.setPen(Qt::black);
  canvas.setFont(PrepaidPrintFont(18, true));
  canvas.drawText(QRect(left, y, kPrepaidPrintWidth, kPrepaidTitleHeight), Qt::AlignCenter, Title);
  y += kPrepaidTitleHeight;

  canvas.setFont(PrepaidPrintFont(12, true));
  int x = left;
  for (int c = 0; c < ColumnCount; ++c) {
    const QRect r(x, y, kPrepaidPrintWidths[c], kPrepaidCaptionHeight);
    canvas.drawText(r, Qt::AlignCenter, FCaptions.value(c));
    x += kPrepaidPrintWidths[c];
  }
  y += kPrepaidCaptionHeight;
  canvas.drawLine(left, y, left + kPrepaidPrintWidth, y);

  canvas.setFont(PrepaidPrintFont(12));
  for (int i = 0; i < RowsPerPage; ++i, y += kPrepaidRowHeight) {
    const bool filled = RowsLeft();
    x = left;
    for (int c = 0; c < ColumnCount; ++c) {
      const QRect r(x, y, kPrepaidPrintWidths[c], kPrepaidRowHeight);
      if (filled && c < FGrid->ColCount()) {
        // Bit c of the mask belongs to column c: a mask of 0x44 right-aligns columns 2 and 6.
        const Qt::Alignment align = (RightAligned >> c) & 1u ? Qt::AlignRight : Qt::AlignLeft;
        canvas.drawText(r.adjusted(3, 0, -3, 0), align | Qt::AlignVCenter | Qt::TextSingleLine,
                        FGrid->Cells(c, RowIndex).trimmed());
      }
      // Drawn for unfilled rows too, so a short last page keeps all its 50 ruled lines and the
      // footer stays at the same height.
      canvas.drawLine(r.left(), RectBottom(r), RectRight(r), RectBottom(r));
      x += kPrepaidPrintWidths[c];
    }
    if (filled) ++RowIndex;
  }

  if (pageCount >= 2) {
    canvas.setFont(PrepaidPrintFont(12));
    canvas.drawText(QRect(left, y + 8, kPrepaidPrintWidth, kPrepaidFooterHeight), Qt::AlignCenter,
                    QStringLiteral("- %1 -").arg(pageNo));
  }
}

void TFormPrepaidSummaryPrint::MakePages() {
  TFormLRPreview::MakePages();
  // DrawPage leaves RowIndex behind the last row, so each run has to start again at row 1, the
  // first below the header; otherwise a second run would give empty pages.
  RowIndex = 1;
  const int pages = PagesNeeded();
  LightRep1.Title = Title;
  LightRep1.BeginLayout();
  for (int page = 1; page <= pages; ++page)
    LightRep1.LayoutPage([this, page, pages](QPainter& canvas) { DrawPage(canvas, page, pages); });
  LightRep1.EndLayout();
}

void TFormPrepaidSummaryPrint::Preview() {
  TFormLRPreview::Preview();
  RowIndex = 1;
  Dialogs().ExecForm(*this, QStringLiteral("TFormPrepaidSummaryPrint"));
}

void TFormPrepaidSummaryPrint::Print() {
  TFormLRPreview::Print();
  RowIndex = 1;
  const int pages = PagesNeeded();
  LightRep1.Title = Title;
  LightRep1.BeginPrint();
  for (int page = 1; page <= pages; ++page) {
    if (page > 1) LightRep1.NewPage();
    CurrentPage = page;
    LightRep1.PrintPage([this, page, pages](QPainter& canvas) { DrawPage(canvas, page, pages); });
  }
  LightRep1.EndPrint();
}

TFormPrepaidSummaryPrint* GetFormPrepaidSummaryPrint() {
  // The QPointer turns null when the form is deleted, so a later call builds a new one instead of
  // returning a dangling pointer.
  static QPointer<TFormPrepaidSummaryPrint> form;
  if (!form) {
    form = new TFormPrepaidSummaryPrint();
    form->Init();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
