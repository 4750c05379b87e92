#include "ui/printing/VesmarGridPrinter.h"

#include "ui/controls/StringGrid.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

TGridParam* TGridParamList::AddGrid(const QString& caption, TStringGrid* grid, const TGridCellDrawEvent& onDrawCell,
                                    const TGridDrawEvent& onDraw, intptr_t tag) {
  auto item = std::make_unique<TGridParam>();
  item->Caption = caption;
  item->Grid = grid;
  item->OnDrawCell = onDrawCell;
  item->OnDraw = onDraw;
  item->Tag = tag;
  GetGridExtent(grid, item->Width, item->Height);
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

TGridParam* TGridParamList::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[static_cast<size_t>(index)].get();
}

void GetGridExtent(TStringGrid* grid, int& width, int& height) {
  width = height = 0;
  if (!grid) return;
  const int lw = grid->GridLineWidth();
  for (int c = 0; c < grid->ColCount(); ++c)
    if (grid->ColWidths(c) > 0) width += grid->ColWidths(c) + lw;
  for (int r = 0; r < grid->RowCount(); ++r)
    if (grid->RowHeights(r) > 0) height += grid->RowHeights(r) + lw;
  width += lw;
  height += lw;
}

TVesmarGridPrinter::TVesmarGridPrinter(QPrinter* printer) : TVesmarPrinter(printer) {}

void TVesmarGridPrinter::ResetLayout() {
  TVesmarPrinter::ResetLayout();
  Grid = nullptr;
  GridWidth = GridHeight = 0;
  GridList.Clear();
}

void TVesmarGridPrinter::SetGrid(TStringGrid* grid) {
  Grid = grid;
  if (grid) {
    int w = 0, h = 0;
    GetGridExtent(grid, w, h);
    ContentWidth = ContentHeight = 0;
    GridWidth = w;
    GridHeight = h;
    SetContentSize(w + MarginLeft + MarginRight, TitleHeight + h + MarginTop + MarginBottom);
  } else {
    SetGridWidth(0);
    SetGridHeight(0);
    FitToPaper();
  }
}

void TVesmarGridPrinter::SetGridWidth(int w) {
  GridWidth = w;
  SetContentWidth(w + MarginLeft + MarginRight);
}

void TVesmarGridPrinter::SetGridHeight(int h) {
  GridHeight = h;
  SetContentHeight(TitleHeight + h + MarginTop + MarginBottom);
}

void TVesmarGridPrinter::AutoSize(int extraWidth) {
  int totalW = 0, totalH = 0;
  for (int i = 0; i < GridList.Count(); ++i) {
    int w = 0, h = 0;
    GetGridExtent(GridList.Items(i)->Grid, w, h);
    w += extraWidth;
    if (SideBySide) {
      totalW += w + Spacing;
      totalH = std::max(totalH, h);
    } else {
      totalW = std::max(totalW, w);
      totalH += h + TitleHeight;
    }
  }
  totalH += TitleHeight;
  SetContentSize(MarginLeft + totalW + MarginRight, MarginTop + totalH + MarginBottom);
}

QRect TVesmarGridPrinter::FooterRect(int lineHeight) const {
  // One text line right below the grids (in list mode that is below their trailing spacing).
  const int top = RectBottom(GridsRect);
  return MakeRect(MarginLeft, top, ContentWidth - MarginRight, top + lineHeight);
}

void TVesmarGridPrinter::DrawPage(QPainter& canvas) {
  TVesmarPrinter::DrawPage(canvas);
  canvas.setFont(ScreenPixelFont(TitleFont));
  if (GridList.Count() == 0) {
    if (Grid) PaintGrid(Grid, canvas, MarginLeft, MarginTop + TitleHeight, OnDrawCell);
    GridsRect = MakeRect(MarginLeft, MarginTop + TitleHeight, MarginLeft + GridWidth, MarginTop + TitleHeight + GridHeight);
  } else {
    int y = MarginTop + TitleHeight, x = MarginLeft, maxX = 0, maxY = 0;
    for (int i = 0; i < GridList.Count(); ++i) {
      TGridParam* item = GridList.Items(i);
      QFont captionFont = canvas.font();
      captionFont.setBold(false);
      canvas.setFont(captionFont);
      const int lineH = QFontMetrics(captionFont).height();
      QString caption = item->Caption;
      caption.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
      const int lines = caption.isEmpty() ? 0 : static_cast<int>(caption.count(u'\n')) + 1;
      canvas.setPen(Qt::black);
      DrawTextLines(canvas, MakeRect(x, y, ContentWidth - MarginRight, y + lineH * lines), item->Caption);
      y += lineH * lines + lineH;
      PaintGrid(item->Grid, canvas, x, y, item->OnDrawCell);
      y += item->Height;
      if (item->OnDraw) item->OnDraw(item, canvas, x, y);
      x += item->Width;
      if (SideBySide) {
        maxY = std::max(maxY, y);
        y = MarginTop + TitleHeight;
        x += Spacing;
      } else {
        maxX = std::max(maxX, x);
        y += Spacing;
        x = MarginLeft;
      }
    }
    GridsRect = SideBySide ? MakeRect(MarginLeft, MarginTop + TitleHeight, x, maxY)
                           : MakeRect(MarginLeft, MarginTop + TitleHeight, maxX, y);
  }
  if (ShowFooter && !FooterText.isEmpty()) {
    const int lineH = QFontMetrics(canvas.font()).height();
    canvas.setPen(Qt::black);
    canvas.drawText(FooterRect(lineH), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FooterText);
  }
  if (OnDrawPage) OnDrawPage(this, canvas);
}
