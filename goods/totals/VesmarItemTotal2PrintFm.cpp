/*
 * Prints a copy of the totals grid, with its columns stretched or shrunk to the width of the page.
 * SetGrid takes over texts and widths and SetOrientation swaps the page size; both end in
 * BuildLayout, so they may come in either order, but before the pages are produced. MakePages and
 * Print run the same DrawPage for page numbers from 1, one for the preview and one for the
 * printer. The page count depends on the orientation, since that sets the number of lines a page.
 */
#include "goods/totals/VesmarItemTotal2PrintFm.h"

#include "goods/common/GoodsPageTools.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <cmath>
#include <numeric>

namespace {

constexpr int ItemTotal2PrintLineHeight = 16;

}  // namespace

TFormItemTotal2Print::TFormItemTotal2Print(QPrinter* printer, QWidget* parent) : TFormLRPreview(printer, parent) {
  setObjectName(QStringLiteral("FormItemTotal2Print"));
  setWindowTitle(QStringLiteral("商品集計印刷"));
  // The size must be set here to fit the initial Landscape = true, because SetOrientation(true)
  // returns at once when nothing changes.
  LightRep1.Width = 1123;
  LightRep1.Height = 794;
}

void TFormItemTotal2Print::SetGrid(TStringGrid* grid) {
  FGridWidths.clear();
  Captions.clear();
  FRows.clear();
  if (grid) {
    for (int c = 0; c < grid->ColCount(); ++c) {
      // Negative widths are taken as 0, so that they do not reduce the sum from which the scale is
      // worked out.
      FGridWidths.push_back(std::max(0, grid->ColWidths(c)));
      Captions << (grid->RowCount() > 1 ? grid->Cells(c, 1) : QString());
    }
    for (int r = 2; r < grid->RowCount(); ++r) {
      TRowCopy row;
      for (int c = 0; c < grid->ColCount(); ++c) row.Cells << grid->Cells(c, r);
      // Only the fact that the row has an object is kept, not the pointer, so the copy does not
      // depend on the life of the page's item list.
      row.HasObject = grid->Objects(0, r) != nullptr;
      FRows.push_back(row);
    }
  }
  BuildLayout();
}

void TFormItemTotal2Print::SetOrientation(bool landscape) {
  if (landscape == Landscape) return;
  Landscape = landscape;
  LightRep1.Width = landscape ? 1123 : 794;
  LightRep1.Height = landscape ? 794 : 1123;
  BuildLayout();
}

void TFormItemTotal2Print::BuildLayout() {
  const int printable = LightRep1.Width - LightRep1.MarginLeft - LightRep1.MarginRight;
  const int sum = std::accumulate(FGridWidths.begin(), FGridWidths.end(), 0);
  // Without columns, or with all widths 0, the scale is 1, which avoids a division by zero. With a
  // printable width of 1000 and a sum of 800 it is 1.25, and a column of 72 becomes 90. Each width
  // is rounded on its own, so the printed total can miss the printable width by a few units.
  Scale = sum < 1 ? 1.0 : double(printable) / sum;
  Widths.clear();
  for (int w : FGridWidths) Widths.push_back(int(std::lround(w * Scale)));
}

int TFormItemTotal2Print::CountPages() const {
  const int n = int(FRows.size());
  // Rounds up: in landscape 34 rows fit on one page, and 35 rows give (35 + 33) / 34 = 2.
  return n <= 0 ? 1 : (n + LinesPerPage() - 1) / LinesPerPage();
}

QString TFormItemTotal2Print::DateLine() const {
  return QStringLiteral("出力:") + FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日(\"ddd\")\""), Now());
}

QString TFormItemTotal2Print::FooterText(int pageNo) const {
  return CountPages() >= 2 ? QStringLiteral("- %1 -").arg(pageNo) : QString();
}

void TFormItemTotal2Print::DrawPage(QPainter& p, int pageNo) {
  const int left = LightRep1.MarginLeft;
  const int width = LightRep1.Width - LightRep1.MarginLeft - LightRep1.MarginRight;
  int y = LightRep1.MarginTop;
  p.setPen(Qt::black);
  p.setFont(GoodsPrintFont(15, true));
  p.drawText(QRect(left, y, width, 22), Qt::AlignLeft | Qt::AlignVCenter, Title);
  p.setFont(GoodsPrintFont(11));
  p.drawText(QRect(left, y, width, 22), Qt::AlignRight | Qt::AlignVCenter, DateLine());
  y += 28;
  const int columns = int(Widths.size());
  // The captions: light yellow ($80FFFF), lines on all sides.
  p.setFont(GoodsPrintFont(9, true));
  int x = left;
  for (int c = 0; c < columns; ++c) {
    const QRect r(x, y, Widths[size_t(c)], ItemTotal2PrintLineHeight + 4);
    p.fillRect(r, QColor(0xFF, 0xFF, 0x80));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    // Each cell draws its left edge and only the last one its right edge, so a line between two
    // neighbours is drawn once.
    if (c == columns - 1) p.drawLine(r.topRight(), r.bottomRight());
    p.drawText(r, Qt::AlignCenter, Captions.value(c));
    x += Widths[size_t(c)];
  }
  y += ItemTotal2PrintLineHeight + 4;
  const int first = (pageNo - 1) * LinesPerPage();
  // Runs over the full number of lines, not just the filled ones, so the last page is ruled to its
  // end: 40 rows in landscape leave 6 filled and 28 empty lines on page 2.
  for (int i = 0; i < LinesPerPage(); ++i, y += ItemTotal2PrintLineHeight) {
    const int index = first + i;
    const bool filled = index < int(FRows.size());
    const QStringList cells = filled ? FRows[size_t(index)].Cells : QStringList();
    // A row without object counts as a band, the total row included: its inner vertical lines are
    // left out and its cells are aligned left.
    const bool band = filled && !FRows[size_t(index)].HasObject;
    x = left;
    for (int c = 0; c < columns; ++c) {
      const QRect r(x, y, Widths[size_t(c)], ItemTotal2PrintLineHeight);
      if (!(band && c >= 1)) p.drawLine(r.topLeft(), r.bottomLeft());
      p.drawLine(r.bottomLeft(), r.bottomRight());
      if (i == 0) p.drawLine(r.topLeft(), r.topRight());
      if (c == columns - 1) p.drawLine(r.topRight(), r.bottomRight());
      if (filled) {
        p.setFont(GoodsPrintFont(c == 1 ? 9 : 10));
        const Qt::Alignment align = c == 1 || band ? Qt::AlignLeft : Qt::AlignRight;
        // A band's caption runs over the columns after it.
        const QRect text = band && c == 1 ? QRect(r.left() + 2, y, left + width - r.left() - 4, r.height())
                                          : r.adjusted(2, 0, -2, 0);
        p.drawText(text, align | Qt::AlignVCenter, cells.value(c));
      }
      x += Widths[size_t(c)];
    }
  }
  const QString footer = FooterText(pageNo);
  if (!footer.isEmpty()) {
    // The rows leave the font at 9 or 10 depending on the last cell drawn, so the footer sets its
    // own.
    p.setFont(GoodsPrintFont(10));
    p.drawText(QRect(left, LightRep1.Height - LightRep1.MarginBottom - 20, width, 20), Qt::AlignCenter, footer);
  }
}

void TFormItemTotal2Print::MakePages() {
  LightRep1.Title = Title;
  LightRep1.BeginLayout();
  for (int page = 1; page <= CountPages(); ++page)
    LightRep1.LayoutPage([this, page](QPainter& p) { DrawPage(p, page); });
  LightRep1.EndLayout();
}

void TFormItemTotal2Print::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormItemTotal2Print"));
}

void TFormItemTotal2Print::Print() {
  TFormLRPreview::Print();
  // The printer gets its orientation before BeginPrint, so the first page already has it. The
  // report may have no printer, hence the test.
  if (QPrinter* printer = LightRep1.Printer())
    printer->setPageOrientation(Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  LightRep1.Title = Title;
  LightRep1.BeginPrint();
  for (int page = 1; page <= CountPages(); ++page) {
    if (page > 1) LightRep1.NewPage();
    CurrentPage = page;
    LightRep1.PrintPage([this, page](QPainter& p) { DrawPage(p, page); });
  }
  LightRep1.EndPrint();
}

TFormItemTotal2Print* GetFormItemTotal2Print() {
  static QPointer<TFormItemTotal2Print> form;
  return GoodsPrintForm(form);
}
