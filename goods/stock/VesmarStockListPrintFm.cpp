/*
 * Prints the stock history list as a fixed nine-column table of up to 50 rows a page. SetGrid
 * copies the grid's text into FRows, and the page count, the footer and the drawing work from that
 * copy alone, so the grid may change afterwards. MakePages lays the pages out for the preview and
 * Print sends them to the printer; both pass page numbers from 1 to DrawPage, so the two outputs
 * match. SetGrid has to run first, as without rows the report is one page with headings only.
 */
#include "goods/stock/VesmarStockListPrintFm.h"

#include "goods/common/GoodsPageTools.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

namespace {

// Widths, alignment flags and the headings in DrawPage share one column index, so a change of
// columns must touch all three and the nine cells copied in SetGrid. The widths add up to 722
// units and are not scaled to the page.
constexpr int StockPrintWidths[9] = {110, 36, 80, 140, 40, 66, 40, 66, 144};
constexpr bool StockPrintRight[9] = {false, true, false, false, true, false, true, false, false};
constexpr int StockPrintRowHeight = 18;

QFont StockPrintFont(int pixels, bool bold = false) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

}  // namespace

TFormStockListPrint::TFormStockListPrint(QPrinter* printer, QWidget* parent) : TFormLRPreview(printer, parent) {
  setObjectName(QStringLiteral("FormStockListPrint"));
  setWindowTitle(QStringLiteral("入出庫履歴印刷"));
}

void TFormStockListPrint::SetGrid(TStringGrid* grid) {
  FRows.clear();
  if (!grid) return;
  for (int r = 1; r < grid->RowCount(); ++r) {
    QStringList cells;
    // A grid with fewer than nine columns is padded with empty text, because DrawPage indexes nine
    // cells per row without a check.
    for (int c = 0; c < 9; ++c) cells << (c < grid->ColCount() ? grid->Cells(c, r) : QString());
    FRows.push_back(cells);
  }
}

int TFormStockListPrint::CountPages() const {
  const int n = RowCount();
  // Rounds up: 50 rows give 99 / 50 = 1 page, 51 rows give 100 / 50 = 2. No rows still count as
  // one page.
  return n <= 0 ? 1 : (n + RowsPerPage - 1) / RowsPerPage;
}

QString TFormStockListPrint::FooterText(int pageNo) const {
  return CountPages() > 1 ? QStringLiteral("- %1 -").arg(pageNo) : QString();
}

void TFormStockListPrint::DrawPage(QPainter& p, int pageNo) {
  const int left = LightRep1.MarginLeft;
  const int width = LightRep1.Width - LightRep1.MarginLeft - LightRep1.MarginRight;
  int y = LightRep1.MarginTop;
  p.setPen(Qt::black);
  p.setFont(StockPrintFont(16, true));
  p.drawText(QRect(left, y, width, 26), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("商品入出庫履歴"));
  p.setFont(StockPrintFont(11));
  p.drawText(QRect(left, y, width, 26), Qt::AlignRight | Qt::AlignVCenter,
             FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日（\"ddd\"）\""), Now()) + QStringLiteral("出力"));
  y += 32;
  const char* heads[9] = {"日付", "ID", "カテゴリ", "商品名", "入庫数", "入庫種別", "出庫数", "出庫種別", "備考"};
  p.setFont(StockPrintFont(11, true));
  int x = left;
  for (int c = 0; c < 9; ++c) {
    const QRect r(x, y, StockPrintWidths[c], StockPrintRowHeight);
    p.fillRect(r, QColor(0xE0, 0xE0, 0xE0));
    p.drawRect(r);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8(heads[c]));
    x += StockPrintWidths[c];
  }
  y += StockPrintRowHeight;
  p.setFont(StockPrintFont(10));
  // Pages count from 1, rows from 0: page 2 starts at row index 50.
  const int first = (pageNo - 1) * RowsPerPage;
  for (int i = 0; i < RowsPerPage && first + i < RowCount(); ++i, y += StockPrintRowHeight) {
    const int index = first + i;
    const QStringList& row = FRows[size_t(index)];
    // The comparison uses the previous row of the whole list, also across a page break, so a day
    // continued from the page before gets neither date nor rule. Index 0 is tested first, which
    // keeps index - 1 in range.
    const bool newDay = index == 0 || FRows[size_t(index - 1)][0] != row[0];
    if (newDay) p.drawLine(left, y, left + width, y);
    x = left;
    for (int c = 0; c < 9; ++c) {
      const QRect r(x + 2, y, StockPrintWidths[c] - 4, StockPrintRowHeight);
      const QString text = c == 0 && !newDay ? QString() : row[c];
      p.drawText(r, (StockPrintRight[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text);
      x += StockPrintWidths[c];
    }
  }
  const QString footer = FooterText(pageNo);
  if (!footer.isEmpty())
    p.drawText(QRect(left, LightRep1.Height - LightRep1.MarginBottom - 20, width, 20), Qt::AlignCenter, footer);
}

void TFormStockListPrint::MakePages() {
  LightRep1.Title = QStringLiteral("商品入出庫履歴");
  LightRep1.BeginLayout();
  for (int page = 1; page <= CountPages(); ++page)
    LightRep1.LayoutPage([this, page](QPainter& p) { DrawPage(p, page); });
  LightRep1.EndLayout();
}

void TFormStockListPrint::Preview() {
  TFormLRPreview::Preview();
  Dialogs().ExecForm(*this, QStringLiteral("TFormStockListPrint"));
}

void TFormStockListPrint::Print() {
  TFormLRPreview::Print();
  LightRep1.Title = QStringLiteral("商品入出庫履歴");
  LightRep1.BeginPrint();
  for (int page = 1; page <= CountPages(); ++page) {
    // The page break comes before each page but the first, so no blank sheet follows the last one.
    if (page > 1) LightRep1.NewPage();
    CurrentPage = page;
    LightRep1.PrintPage([this, page](QPainter& p) { DrawPage(p, page); });
  }
  LightRep1.EndPrint();
}

TFormStockListPrint* GetFormStockListPrint() {
  static QPointer<TFormStockListPrint> form;
  return GoodsPrintForm(form);
}
