/*
 * Prints or previews the slip grid as a ruled table with a fixed number of rows to a page.
 * SetSourceGrid fixes how many rows there are, and FNextRow counts those already drawn. DrawPage
 * takes its rows through NextPanelTexts and so moves FNextRow on, which is what ends the page
 * loops of MakePages and Print. Each run must therefore set FNextRow to 0 first and draw its pages
 * once, in order.
 */
#include "shopreports/vantro/VesmarSlipListForVantroPrintFm.h"

#include "platform/rtl/Colors.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

// The report's bands in page units: 720 wide from the left edge at 37.
constexpr int kVantroPrintLeft = 37;
constexpr int kVantroPrintWidth = 720;
constexpr int kTitleHeight = 28;
constexpr int kTitleCellHeight = 25;
constexpr int kHeadingHeight = 20;
// Higher than the rows need: 50 rows of 19 take 950, which leaves 23 units free above the footer
// line.
constexpr int kGridPanelHeight = 973;
constexpr int kVantroPrintRowHeight = 19;
constexpr int kFooterHeight = 28;
constexpr int kPageWidth = 794;
constexpr int kPageHeight = 1123;
constexpr TColor kHeadingColor = 0x80FFFF;

// The widths must add up to kVantroPrintWidth, here 720, or the table no longer ends where the
// title and the footer line do.
constexpr int kVantroPrintWidths[TFormSlipListForVantroPrint::ColumnCount] = {33, 96, 36, 124, 56, 56,
                                                                         56, 56, 44, 44, 44, 75};
const char* const kVantroPrintHeadings[TFormSlipListForVantroPrint::ColumnCount] = {
    "", "顧客名", "性別", "技術項目", "技術売上", "店販売上", "消費税", "総売上", "担当", "指名", "種別", "次回予定"};

QFont VantroPrintFont(int pixelSize) {
  QFont f(QStringLiteral("ＭＳ Ｐゴシック"));
  f.setPixelSize(pixelSize);
  return f;
}

}  // namespace

TFormSlipListForVantroPrint::TFormSlipListForVantroPrint(QPrinter* printer, QWidget* parent)
    : TFormLRPreview(printer, parent) {
  setObjectName(QStringLiteral("FormSlipListForVantroPrint"));
  setWindowTitle(QStringLiteral("伝票一覧"));
  LightRep1.Width = kPageWidth;
  LightRep1.Height = kPageHeight;
}

Qt::Alignment TFormSlipListForVantroPrint::ColumnAlignment(int col) {
  if (col == 0 || (col >= 4 && col <= 7)) return Qt::AlignRight;
  if (col == 2) return Qt::AlignHCenter;
  return Qt::AlignLeft;
}

// Gives a landscape area a wider page at the same height: 2800 by 2000 makes 1123 * 2800 / 2000 =
// 1572.2, rounded to 1572. Portrait, square and empty areas keep the normal width.
int TFormSlipListForVantroPrint::PageWidthFor(const QRect& area) {
  if (area.height() > 0 && area.width() > area.height())
    return static_cast<int>(std::lround(double(kPageHeight) * area.width() / area.height()));
  return kPageWidth;
}

void TFormSlipListForVantroPrint::SetSourceGrid(TStringGrid* grid) {
  FGrid = grid;
  // The last row's index is also the number of rows to print, since row 0 is the heading: three
  // slips and a totals row make 5 grid rows and the value 4. It is taken once, so the grid must be
  // set again after a reload, and the grid must outlive the printing because just its pointer is
  // kept.
  FLastRow = grid ? grid->RowCount() - 1 : 0;
}

int TFormSlipListForVantroPrint::CountPages() const {
  // Rounds up: with 50 rows to a page, 50 rows give 99 / 50 = 1 page and 51 give 100 / 50 = 2. An
  // empty grid still counts as one page.
  return std::max(1, (FLastRow + RowsPerPage - 1) / RowsPerPage);
}

QStringList TFormSlipListForVantroPrint::NextPanelTexts() {
  QStringList texts(ColumnCount, QString());
  if (FGrid && FNextRow < FLastRow) {
    // FNextRow counts from 0 while the grid's first data row is 1. Once the rows are used up the
    // texts stay empty, so DrawPage still rules the rest of the panel.
    const int row = FNextRow + 1;
    for (int col = 0; col < ColumnCount; ++col) texts[col] = FGrid->Cells(col, row);
    ++FNextRow;
  }
  return texts;
}

QString TFormSlipListForVantroPrint::FooterText(int pageNo) const {
  // A list that fits on one page gets no page number.
  return CountPages() >= 2 ? QStringLiteral("- %1 -").arg(pageNo) : QString();
}

void TFormSlipListForVantroPrint::DrawPage(QPainter& p, int pageNo) {
  p.setPen(Qt::black);
  int y = LightRep1.MarginTop;
  // Title band.
  p.setFont(VantroPrintFont(13));
  p.drawText(QRect(kVantroPrintLeft, y, kVantroPrintWidth, kTitleCellHeight), Qt::AlignCenter | Qt::TextSingleLine, FTitle);
  y += kTitleHeight;
  // Heading band: lines above, below and right of each cell, the first also on the left.
  p.setFont(VantroPrintFont(11));
  int x = kVantroPrintLeft;
  for (int col = 0; col < ColumnCount; ++col) {
    const QRect r(x, y, kVantroPrintWidths[col], kHeadingHeight);
    p.fillRect(r, ToQColor(kHeadingColor));
    // QRect::right() is left + width - 1, hence the + 1: the first cell starts at 37, is 33 wide
    // and gets its right line at 70, exactly where the next cell begins.
    p.drawLine(r.left(), r.top(), r.right() + 1, r.top());
    p.drawLine(r.left(), r.top() + r.height(), r.right() + 1, r.top() + r.height());
    p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.top() + r.height());
    if (col == 0) p.drawLine(r.left(), r.top(), r.left(), r.top() + r.height());
    p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextSingleLine, QString::fromUtf8(kVantroPrintHeadings[col]));
    x += kVantroPrintWidths[col];
  }
  y += kHeadingHeight;
  // The grid panel: 50 rows, each cell with a line on its right (the first also on its left)
  // and a bottom line.
  p.setFont(VantroPrintFont(11));
  for (int panelRow = 0; panelRow < RowsPerPage; ++panelRow, y += kVantroPrintRowHeight) {
    const QStringList texts = NextPanelTexts();
    x = kVantroPrintLeft;
    for (int col = 0; col < ColumnCount; ++col) {
      const QRect r(x, y, kVantroPrintWidths[col], kVantroPrintRowHeight);
      if (col == 0) p.drawLine(r.left(), r.top(), r.left(), r.top() + r.height());
      p.drawLine(r.right() + 1, r.top(), r.right() + 1, r.top() + r.height());
      p.drawLine(r.left(), r.top() + r.height(), r.right() + 1, r.top() + r.height());
      p.drawText(r.adjusted(4, 0, -4, 0), ColumnAlignment(col) | Qt::AlignVCenter | Qt::TextSingleLine, texts[col]);
      x += kVantroPrintWidths[col];
    }
  }
  // Footer band at the foot of the page, a line above the page number.
  y = LightRep1.MarginTop + kTitleHeight + kHeadingHeight + kGridPanelHeight;
  p.drawLine(kVantroPrintLeft, y, kVantroPrintLeft + kVantroPrintWidth, y);
  const QString footer = FooterText(pageNo);
  if (!footer.isEmpty())
    p.drawText(QRect(kVantroPrintLeft, y, kVantroPrintWidth, kFooterHeight), Qt::AlignCenter | Qt::TextSingleLine, footer);
}

void TFormSlipListForVantroPrint::MakePages() {
  TFormLRPreview::MakePages();
  LightRep1.Width = kPageWidth;
  LightRep1.Height = kPageHeight;
  LightRep1.Title = FTitle;
  LightRep1.BeginLayout();
  FNextRow = 0;
  int pageNo = 0;
  // The body runs before the test, so an empty list still gets a page. The loop relies on
  // LayoutPage calling DrawPage before it returns, as only that moves FNextRow.
  do {
    ++pageNo;
    LightRep1.LayoutPage([this, pageNo](QPainter& p) { DrawPage(p, pageNo); });
  } while (FNextRow < FLastRow);
  LightRep1.EndLayout();
  ItemCount = FLastRow;
}

void TFormSlipListForVantroPrint::Preview() {
  TFormLRPreview::Preview();
  FNextRow = 0;
  LRPreviewControl1.ShowPage(0);
  Dialogs().ExecForm(*this, QStringLiteral("TFormSlipListForVantroPrint"));
}

void TFormSlipListForVantroPrint::Print() {
  TFormLRPreview::Print();
  // The page keeps the aspect of the printable area, so a landscape sheet shows the list
  // at its proportions instead of squeezed to the sheet's height.
  LightRep1.Height = kPageHeight;
  LightRep1.Width = kPageWidth;
  if (QPrinter* printer = LightRep1.Printer())
    LightRep1.Width = PageWidthFor(printer->pageLayout().paintRectPixels(printer->resolution()));
  LightRep1.Title = FTitle;
  LightRep1.BeginPrint();
  try {
    FNextRow = 0;
    CurrentPage = 1;
    // The first page is printed outside the loop, so NewPage is called only between pages and no
    // blank sheet follows the last one.
    LightRep1.PrintPage([this](QPainter& p) { DrawPage(p, CurrentPage); });
    while (FNextRow < FLastRow) {
      LightRep1.NewPage();
      ++CurrentPage;
      LightRep1.PrintPage([this](QPainter& p) { DrawPage(p, CurrentPage); });
    }
  } catch (...) {
    // A failure while drawing still ends the print job and restores the normal width before the
    // error goes on to the caller.
    LightRep1.EndPrint();
    LightRep1.Width = kPageWidth;
    throw;
  }
  LightRep1.EndPrint();
  LightRep1.Width = kPageWidth;
}

TFormSlipListForVantroPrint* GetFormSlipListForVantroPrint() {
  static QPointer<TFormSlipListForVantroPrint> form;
  if (!form) {
    form = new TFormSlipListForVantroPrint();
    form->Init();
    // The form has no parent to delete it, so it is released when the application quits; the
    // QPointer then becomes null.
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, form.data(), &QObject::deleteLater);
  }
  return form;
}
