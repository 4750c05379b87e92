/*
 * Paints string grids, diagram lines and labels through a QPainter, and keeps the geometry that
 * places them. Both grid painters lay down a white ground and the grid lines first, then take each
 * cell through the same steps: reset the description, let the caller's hook change it, apply
 * merges, draw the text. TGridCanvas computes cell rectangles from stored widths and heights and
 * passes them to the free drawing routines for pictures and connecting lines. The width of a dot
 * is state shared by the file, set by PaintGrid and read when multi-line text is placed.
 */
#include "ui/printing/CellPaint.h"

#include "ui/controls/StringGrid.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygon>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {
// Shared by all drawing, as the grid painter sets it before it draws.
int GDotWidth = 2;

// Matters for negative space: -5 over 2 gives -2, so text larger than its cell is shifted by the
// truncated half.
int TruncDiv(int a, int b) { return a / b; }  // C++ division already rounds toward zero
}  // namespace

void TCellParam::Reset() {
  // Rect is not reset here; the grid painters assign it for every cell straight after this call.
  Text.clear();
  HorzAlign = 0;
  Color = clWhite;
  Merge = 0;
  VertAlign = 1;
  Font = QFont();
  Skip = false;
  MarginX = 2;
  MarginY = 2;
  Width = 0;
  Height = 0;
  WordWrap = false;
  BrushStyle = Qt::SolidPattern;
}

QRect TCellParam::ExpandRect(int dLeft, int dTop, int dRight, int dBottom) {
  // Changes the stored Rect as well as returning it, so repeated calls add up.
  Rect = GrowRect(Rect, dLeft, dTop, dRight, dBottom);
  return Rect;
}

int CellDotWidth() { return GDotWidth; }

QFont ScreenPixelFont(const QFont& font) {
  // A font already sized in pixels comes back unchanged, so passing one through twice does no
  // harm.
  if (font.pixelSize() > 0) return font;
  QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
  QFont result(font);
  // Points are 1/72 inch: 9 points at 96 dpi become 12 pixels. The floor of 1 is there because Qt
  // rejects a pixel size of zero or less.
  result.setPixelSize(std::max(1, static_cast<int>(Round(font.pointSizeF() * dpi / 72.0))));
  return result;
}

void DrawCellText(QPainter& canvas, TCellParam& param) {
  // Tests the cell's own Width and Height, not Rect, so a hidden cell draws nothing even when a
  // merge has given it a visible rectangle.
  if (param.Width < 1 || param.Height < 1) return;
  const bool multiLine = param.HasLineBreak();
  int hFlag = param.HorzAlign == 1 ? Qt::AlignHCenter : param.HorzAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
  int vFlag = param.VertAlign == 1 ? Qt::AlignVCenter : param.VertAlign == 2 ? Qt::AlignBottom : Qt::AlignTop;
  int flags = hFlag | vFlag;
  if (!multiLine && !param.WordWrap) flags |= Qt::TextSingleLine;
  if (param.WordWrap) flags |= Qt::TextWordWrap;

  canvas.save();
  canvas.fillRect(param.Rect, QBrush(ToQColor(param.Color), param.BrushStyle));
  canvas.setFont(ScreenPixelFont(param.Font));
  // The original's texts break lines with CR LF; Qt breaks on LF alone.
  QString text = param.Text;
  // The pair has to be replaced first; otherwise its CR would become a second line break. A lone
  // CR still counts as a break.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');

  QRect t = param.Rect;
  // Here the alignment flags place the text inside the margins. Multi-line text that is centred
  // vertically or set at the bottom is instead measured as a block and moved into place below,
  // where the margins play no part.
  if (!multiLine || param.VertAlign == 0) {
    t = GrowRect(t, -param.MarginX, -param.MarginY, -param.MarginX, -param.MarginY);
  } else {
    int measureFlags = Qt::AlignLeft | Qt::AlignTop | (param.WordWrap ? Qt::TextWordWrap : 0);
    QRect m = canvas.boundingRect(param.Rect, measureFlags, text);
    m.moveTopLeft(param.Rect.topLeft());
    // A block of 40 x 30 in a cell of 100 x 60, centred both ways, moves by 30 and 15. Left and
    // right alignment keep one dot width from the edge. Free space is negative when the text is
    // larger than the cell; the clip below then trims it.
    int freeW = param.Rect.width() - m.width();
    int freeH = param.Rect.height() - m.height();
    int dx = param.HorzAlign == 1 ? TruncDiv(freeW, 2) : param.HorzAlign == 2 ? freeW - GDotWidth : GDotWidth;
    int dy = param.VertAlign == 1 ? TruncDiv(freeH, 2) : freeH;
    t = m.translated(dx, dy);
  }
  // Intersecting keeps a clip the caller has already set, and the restore below brings that one
  // back alone.
  canvas.setClipRect(param.Rect, Qt::IntersectClip);
  canvas.drawText(t, flags, text);
  canvas.restore();
}

namespace {
struct TGridGeometry {
  std::vector<int> Cols, Rows;
};

TGridGeometry ReadGeometry(TStringGrid* grid) {
  TGridGeometry g;
  for (int c = 0; c < grid->ColCount(); ++c) g.Cols.push_back(grid->ColWidths(c));
  for (int r = 0; r < grid->RowCount(); ++r) g.Rows.push_back(grid->RowHeights(r));
  return g;
}

// Applies the merge directions to Param, each step using the rectangle the previous one left.
void ApplyMerge(TStringGrid* grid, const TGridGeometry& g, int c, int r, TCellParam& p) {
  // Works on the four edges and writes Rect once at the end. Param's Width and Height stay those
  // of the unmerged cell.
  int l = p.Rect.x(), t = p.Rect.y(), rt = RectRight(p.Rect), b = RectBottom(p.Rect);
  const int cols = static_cast<int>(g.Cols.size()), rows = static_cast<int>(g.Rows.size());
  // Each direction that applies replaces the text with that neighbour's, so the last of left, top,
  // right, bottom wins: cmLeft with cmTop shows the text from above. A direction pointing outside
  // the grid is ignored.
  if ((p.Merge & cmLeft) && c >= 1) {
    l -= std::max(0, g.Cols[c - 1]);
    p.Text = grid->Cells(c - 1, r);
  }
  if ((p.Merge & cmTop) && r >= 1) {
    t -= std::max(0, g.Rows[r - 1]);
    p.Text = grid->Cells(c, r - 1);
  }
  if ((p.Merge & cmRight) && c < cols - 1) {
    rt += std::max(0, g.Cols[c + 1]);
    p.Text = grid->Cells(c + 1, r);
  }
  if ((p.Merge & cmBottom) && r < rows - 1) {
    b += std::max(0, g.Rows[r + 1]);
    p.Text = grid->Cells(c, r + 1);
  }
  p.Rect = MakeRect(l, t, rt, b);
}
}  // namespace

int PaintGrid(TStringGrid* grid, QPainter& canvas, int x0, int y0, const TGridCellDrawEvent& onDrawCell) {
  // Without a grid the start position comes back, so a caller placing things below it can go on
  // from there.
  if (!grid) return y0;
  // Taken from the canvas font as it is on entry, before any cell sets its own. The value stays in
  // force for later DrawCellText calls, including those of PaintGridAtOrigin, which does not set
  // it.
  GDotWidth = QFontMetrics(canvas.font()).horizontalAdvance(u'.');
  canvas.save();
  canvas.setPen(QPen(Qt::black, 1));
  const TGridGeometry g = ReadGeometry(grid);
  const int lw = grid->GridLineWidth();
  // Hidden columns and rows take no space at all, not even a line. Widths 50, 0 and 30 with a line
  // width of 1 give 51 + 31 = 82, with vertical lines at 0, 51, 51 and 82. The cell loop has to
  // advance by the same rule to stay on these lines.
  int w = 0, h = 0;
  for (int cw : g.Cols)
    if (cw > 0) w += cw + lw;
  for (int rh : g.Rows)
    if (rh > 0) h += rh + lw;
  canvas.fillRect(MakeRect(x0, y0, x0 + w, y0 + h), Qt::white);
  int x = x0;
  for (size_t c = 0; c <= g.Cols.size(); ++c) {
    canvas.drawLine(x, y0, x, y0 + h);
    if (c < g.Cols.size() && g.Cols[c] > 0) x += g.Cols[c] + lw;
  }
  int y = y0;
  for (size_t r = 0; r <= g.Rows.size(); ++r) {
    canvas.drawLine(x0, y, x0 + w, y);
    if (r < g.Rows.size() && g.Rows[r] > 0) y += g.Rows[r] + lw;
  }
  canvas.setBrush(Qt::NoBrush);
  TCellParam param;
  x = x0;
  // Cells are painted column by column, top to bottom. A merged rectangle therefore covers
  // neighbours already painted, while those that come later paint over it unless they are skipped.
  for (int c = 0; c < static_cast<int>(g.Cols.size()); ++c) {
    y = y0;
    for (int r = 0; r < static_cast<int>(g.Rows.size()); ++r) {
      // One description serves all cells, so without this a hook's colour or merge would carry
      // over to the next cell.
      param.Reset();
      param.Width = g.Cols[c];
      param.Height = g.Rows[r];
      const int cw = std::max(0, param.Width), rh = std::max(0, param.Height);
      param.Rect = MakeRect(x + lw, y + lw, x + lw + cw, y + lw + rh);
      param.Text = grid->Cells(c, r);
      // Runs before the merge because the hook is what sets Merge; a text it sets is replaced
      // where a merge applies. The hook may also draw the cell itself and set Skip.
      if (onDrawCell) onDrawCell(grid, canvas, c, r, param);
      ApplyMerge(grid, g, c, r, param);
      if (!param.Skip) DrawCellText(canvas, param);
      if (g.Rows[r] > 0) y += g.Rows[r] + lw;
    }
    if (g.Cols[c] > 0) x += g.Cols[c] + lw;
  }
  canvas.restore();
  // The y just below the last row, y0 + h. A grid without columns gives the same value, left over
  // from drawing the horizontal lines.
  return y;
}

void PaintGridAtOrigin(TStringGrid* grid, QPainter& canvas, const TGridCellDrawEvent& onDrawCell) {
  if (!grid) return;
  canvas.save();
  const TGridGeometry g = ReadGeometry(grid);
  const int lw = grid->GridLineWidth();
  canvas.setPen(QPen(Qt::black, lw));
  // Unlike PaintGrid, a hidden column or row still takes one line width here: widths 50, 0 and 30
  // with a line width of 1 give 83, with lines at 0, 51, 52 and 83.
  int w = 0, h = 0;
  for (int cw : g.Cols) w += std::max(0, cw) + lw;
  for (int rh : g.Rows) h += std::max(0, rh) + lw;
  canvas.fillRect(MakeRect(0, 0, w, h), Qt::white);
  int x = 0;
  for (size_t c = 0; c <= g.Cols.size(); ++c) {
    canvas.drawLine(x, 0, x, h);
    if (c < g.Cols.size()) x += std::max(0, g.Cols[c]) + lw;
  }
  int y = 0;
  for (size_t r = 0; r <= g.Rows.size(); ++r) {
    canvas.drawLine(0, y, w, y);
    if (r < g.Rows.size()) y += std::max(0, g.Rows[r]) + lw;
  }
  canvas.setBrush(Qt::NoBrush);
  TCellParam param;
  x = 0;
  for (int c = 0; c < static_cast<int>(g.Cols.size()); ++c) {
    y = 0;
    for (int r = 0; r < static_cast<int>(g.Rows.size()); ++r) {
      param.Reset();
      param.Width = g.Cols[c];
      param.Height = g.Rows[r];
      const int cw = std::max(0, param.Width), rh = std::max(0, param.Height);
      param.Rect = MakeRect(x + lw, y + lw, x + cw, y + rh);
      param.Text = grid->Cells(c, r);
      if (onDrawCell) onDrawCell(grid, canvas, c, r, param);
      ApplyMerge(grid, g, c, r, param);
      DrawCellText(canvas, param);
      y += rh + lw;
    }
    x += std::max(0, g.Cols[c]) + lw;
  }
  canvas.restore();
}

QRect OffsetRectLimited(const QRect& r, int dx, int dy, bool limit) {
  int l = r.x() + dx, t = r.y() + dy, rt = RectRight(r) + dx, b = RectBottom(r) + dy;
  // The limit is the original right and bottom edge, so the rectangle shrinks instead of passing
  // them: 0..100 moved by 30 becomes 30..100, and moved by 120 it becomes empty at 100. Moves to
  // the left or up are not limited.
  if (limit) {
    l = std::min(l, RectRight(r));
    rt = std::min(rt, RectRight(r));
    t = std::min(t, RectBottom(r));
    b = std::min(b, RectBottom(r));
  }
  return MakeRect(l, t, rt, b);
}

QRect GrowRect(const QRect& r, int dLeft, int dTop, int dRight, int dBottom) {
  // Positive amounts push an edge outward, negative ones pull it in. Nothing stops the edges from
  // crossing: a width of 3 shrunk by 2 on both sides becomes -1.
  return MakeRect(r.x() - dLeft, r.y() - dTop, RectRight(r) + dRight, RectBottom(r) + dBottom);
}

bool RectBorderPoint(const QRect& r, const QPoint& p, QPoint& q) {
  // A point inside gives false and leaves q untouched, which DrawConnection relies on. Points on
  // the right or bottom edge count as outside.
  if (p.x() >= r.x() && p.x() < RectRight(r) && p.y() >= r.y() && p.y() < RectBottom(r)) return false;
  const int cx = (r.x() + RectRight(r)) / 2, cy = (r.y() + RectBottom(r)) / 2;
  const int dx = p.x() - cx, dy = p.y() - cy, w = r.width(), h = r.height();
  const int left = r.x(), right = RectRight(r), top = r.y(), bottom = RectBottom(r);
  if (dx == 0) {
    q = QPoint(cx, dy >= 0 ? bottom : top);
  } else if (dy == 0) {
    q = QPoint(dx < 1 ? left : right, cy);
  } else if (dx == dy) {
    q = QPoint(dx < 1 ? left : right, dy >= 0 ? bottom : top);
  } else if (std::abs(dx) > std::abs(dy)) {
    // Zero dx and dy are handled above, so the division is defined; the cast to double keeps the
    // fraction. For the square 0,0 to 100,100 and the point 250,150, dx is 200 and dy 100, so off
    // is 25 and q is 100,75.
    int off = static_cast<int>(Round(w / 2.0 * std::abs(double(dy) / dx)));
    q = QPoint(dx < 1 ? left : right, dy < 1 ? cy - off : cy + off);
  } else {
    int off = static_cast<int>(Round(h / 2.0 / std::abs(double(dy) / dx)));
    q = QPoint(dx >= 1 ? cx + off : cx - off, dy >= 1 ? bottom : top);
  }
  return true;
}

void SegmentQuarterPoints(const QPoint& p1, const QPoint& p2, QPoint& q1, QPoint& q3, QPoint& mid) {
  // The step is truncated before it is multiplied: over a distance of 10 it is 2, so the quarter
  // points lie at 2 and 6, while the middle, computed separately, lies at 5.
  const int sx = (p2.x() - p1.x()) / 4, sy = (p2.y() - p1.y()) / 4;
  q1 = QPoint(p1.x() + sx, p1.y() + sy);
  q3 = QPoint(p1.x() + 3 * sx, p1.y() + 3 * sy);
  mid = QPoint(p1.x() + (p2.x() - p1.x()) / 2, p1.y() + (p2.y() - p1.y()) / 2);
}

void OffsetSegment(const QPoint& p1, const QPoint& p2, int distance, QPoint& a, QPoint& b) {
  // 64 bits are needed for the squares: a difference of 50000 already gives 2500000000, more than
  // an int holds.
  const int64_t dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
  const int64_t s = dx * dx + dy * dy;
  int ox = 0, oy = 0;
  if (s != 0) {
    // A horizontal line moves down by distance and a vertical one moves right. The squares drop
    // the sign, so swapping the end points does not change the side.
    ox = static_cast<int>(Round(static_cast<double>(distance * dy * dy) / static_cast<double>(s)));
    oy = static_cast<int>(Round(static_cast<double>(distance * dx * dx) / static_cast<double>(s)));
  }
  a = QPoint(p1.x() + ox, p1.y() + oy);
  b = QPoint(p2.x() + ox, p2.y() + oy);
}

void StretchDrawBitmap(QPainter& canvas, const QRect& r, const QImage& bitmap) {
  if (bitmap.isNull() || r.width() == 0 || r.height() == 0) return;
  // Device-independent bits carry no alpha: the blit copies every pixel as it is.
  QImage bits = bitmap.convertToFormat(QImage::Format_RGB32);
  // MakeRect keeps a negative size, which is how a caller asks for mirroring. A rectangle at x 100
  // with width -40 is drawn mirrored into 60..100, since the target below is put back in order.
  const bool mirrorX = r.width() < 0, mirrorY = r.height() < 0;
  if (mirrorX || mirrorY) bits = bits.mirrored(mirrorX, mirrorY);
  const QRect target = MakeRect(std::min(r.x(), RectRight(r)), std::min(r.y(), RectBottom(r)),
                                std::max(r.x(), RectRight(r)), std::max(r.y(), RectBottom(r)));
  canvas.save();  // the smoothing mode of the canvas comes back afterwards
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  canvas.drawImage(QRectF(target), bits, QRectF(bits.rect()));
  canvas.restore();
}

namespace {

// Qt uses width 0 for a pen that is always one pixel wide, so it counts as 1 here.
int PenWidth(const QPainter& canvas) { return std::max(1, canvas.pen().width()); }

// The arrow head at Tip of the line coming from Base.
void DrawArrowHead(QPainter& canvas, const QPoint& base, const QPoint& tip, bool filled) {
  const double len = std::max(12, 4 * PenWidth(canvas));
  const double dx = tip.x() - base.x(), dy = tip.y() - base.y();
  // The line's direction turned by 30 degrees to either side (0.866 and 0.5 are its cosine and
  // sine). Each is scaled to len and taken back from the tip: for a line running right with a thin
  // pen, the strokes end 10 pixels back, 6 above and 6 below.
  const double u1x = 0.866 * dx - 0.5 * dy, u1y = 0.5 * dx + 0.866 * dy;
  const double u2x = static_cast<double>(Round(0.866 * dx + 0.5 * dy));
  const double u2y = static_cast<double>(Round(-0.5 * dx + 0.866 * dy));
  const double n1 = std::hypot(u1x, u1y), n2 = std::hypot(u2x, u2y);
  if (n1 == 0 || n2 == 0) return;  // no direction to point in
  const QPoint w1(tip.x() - static_cast<int>(Round(len * u1x / n1)),
                  tip.y() - static_cast<int>(Round(len * u1y / n1)));
  const QPoint w2(tip.x() - static_cast<int>(Round(len * u2x / n2)),
                  tip.y() - static_cast<int>(Round(len * u2y / n2)));
  if (filled) {
    canvas.drawPolygon(QPolygon({tip, w1, w2}));
  } else {
    canvas.drawLine(tip, w1);
    canvas.drawLine(tip, w2);
  }
}

void DrawLineEnd(QPainter& canvas, const QPoint& other, const QPoint& end, int style) {
  switch (style) {
    case leArrow:
      DrawArrowHead(canvas, other, end, false);
      break;
    case leFilledArrow:
      DrawArrowHead(canvas, other, end, true);
      break;
    case leCircle:
    case leFilledCircle: {
      const int radius = std::min(8, 2 * PenWidth(canvas));
      const QBrush saved = canvas.brush();
      QBrush brush = saved;
      // Only the style changes, so a filled circle is solid in the brush colour even when the
      // canvas brush is off. The filled arrow uses the brush as it stands and would then be just
      // an outline.
      brush.setStyle(style == leCircle ? Qt::NoBrush : Qt::SolidPattern);
      canvas.setBrush(brush);
      canvas.drawEllipse(end, radius, radius);
      canvas.setBrush(saved);
      break;
    }
    default:
      break;
  }
}

// The canvas's clip rectangle in its own coordinates (the whole device when nothing clips).
QRect CanvasClipRect(const QPainter& canvas) {
  // Qt already gives the clip in logical coordinates; the device size below has to be mapped back
  // through the inverse transform. At a scale of 2, a device 1000 pixels wide gives 500.
  if (canvas.hasClipping()) return canvas.clipBoundingRect().toAlignedRect();
  const QPaintDevice* device = canvas.device();
  QRect r = device ? QRect(0, 0, device->width(), device->height()) : QRect();
  if (r.isEmpty()) r = QRect(0, 0, 32767, 32767);  // a recorded picture has no size of its own yet
  return canvas.combinedTransform().inverted().mapRect(r);
}

}  // namespace

void DrawArrowLine(QPainter& canvas, const QPoint& from, const QPoint& to, bool filled) {
  canvas.drawLine(from, to);
  DrawArrowHead(canvas, from, to, filled);
}

void DrawLineEnds(QPainter& canvas, const QPoint& p1, const QPoint& p2, int startStyle, int endStyle) {
  canvas.drawLine(p1, p2);
  // The opposite end goes first because it gives the arrow its direction; that makes both heads
  // point outward.
  DrawLineEnd(canvas, p2, p1, startStyle);
  DrawLineEnd(canvas, p1, p2, endStyle);
}

QRect DrawTextAnchored(QPainter& canvas, const QPoint& p, const QString& text, int anchor) {
  if (text.isEmpty()) return QRect();
  QString lines = text;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
  // Leaves room for the frame, which lies 2 pixels outside the text.
  const QRect area = GrowRect(CanvasClipRect(canvas), -2, -2, -2, -2);
  // Only the size of this result is used; the position comes from the anchor.
  const QRect measured = canvas.boundingRect(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, lines);
  const int w = measured.width(), h = measured.height();
  // The anchor places the text box, not the frame. With anchor 3, P at 100,100 and a text of 40 x
  // 10, the box spans 60..100 by 90..100 and the frame 58..102 by 88..102.
  int left = p.x() - w / 2, top = p.y() - h / 2;
  switch (anchor) {
    case 1:
      left = p.x();
      top = p.y();
      break;
    case 2:
      left = p.x() - w;
      top = p.y();
      break;
    case 3:
      left = p.x() - w;
      top = p.y() - h;
      break;
    case 4:
      left = p.x();
      top = p.y() - h;
      break;
    case 5:
      left = p.x() - w / 2;
      top = p.y();
      break;
    case 6:
      left = p.x() - w;
      top = p.y() - h / 2;
      break;
    case 7:
      left = p.x() - w / 2;
      top = p.y() - h;
      break;
    case 8:
      left = p.x();
      top = p.y() - h / 2;
      break;
    default:
      break;
  }
  const QRect box(left, top, w, h);
  const QRect frame = GrowRect(box, 2, 2, 2, 2);
  // Right and bottom are outside the frame, as everywhere in this kit.
  canvas.drawRect(frame.adjusted(0, 0, -1, -1));
  canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, lines);
  return frame;
}

// ---- the cell lattice --------------------------------------------------------------------

TGridCanvas::TGridCanvas(QPainter* canvas)
    : Canvas(canvas), FColWidths(MaxCells, 0), FRowHeights(MaxCells, 0) {
  // The counts must be set before the defaults, which fill only that many entries. The vectors
  // have their full length from the start, so a later change of count never resizes them.
  FColCount = 5;
  FRowCount = 5;
  SetDefaultColWidth(32);
  SetDefaultRowHeight(32);
  Margin = 8;
  LineWidth = 1;
}

void TGridCanvas::CheckIndex(int index) {
  // The bound is MaxCells, not the current count, so sizes beyond the count can be read and set.
  // The callers index their vectors right after this and rely on the error call not returning.
  if (index < 0 || index >= MaxCells) RaiseListIndexError(index);
}

void TGridCanvas::SetColCount(int value) {
  value = std::clamp(value, 0, MaxCells);
  // Sizes beyond a lowered count stay stored, so raising it again brings the former widths back.
  if (value != FColCount) FColCount = value;
}

void TGridCanvas::SetRowCount(int value) {
  value = std::clamp(value, 0, MaxCells);
  if (value != FRowCount) FRowCount = value;
}

int TGridCanvas::ColWidths(int index) const {
  CheckIndex(index);
  return FColWidths[static_cast<size_t>(index)];
}

void TGridCanvas::SetColWidths(int index, int value) {
  CheckIndex(index);
  FColWidths[static_cast<size_t>(index)] = value;
}

int TGridCanvas::RowHeights(int index) const {
  CheckIndex(index);
  return FRowHeights[static_cast<size_t>(index)];
}

void TGridCanvas::SetRowHeights(int index, int value) {
  CheckIndex(index);
  FRowHeights[static_cast<size_t>(index)] = value;
}

void TGridCanvas::SetDefaultColWidth(int value) {
  FDefaultColWidth = value;
  // Overwrites widths set one by one with SetColWidths.
  std::fill(FColWidths.begin(), FColWidths.begin() + FColCount, value);
}

void TGridCanvas::SetDefaultRowHeight(int value) {
  FDefaultRowHeight = value;
  std::fill(FRowHeights.begin(), FRowHeights.begin() + FRowCount, value);
}

int TGridCanvas::GetTotalWidth() const {
  // There is one line more than there are columns: five columns of 32 with a line width of 1 give
  // 1 + 5 * 33 = 166. Margin is not included.
  int total = LineWidth;
  for (int c = 0; c < FColCount; ++c) total += FColWidths[static_cast<size_t>(c)] + LineWidth;
  return total;
}

int TGridCanvas::GetTotalHeight() const {
  int total = LineWidth;
  for (int r = 0; r < FRowCount; ++r) total += FRowHeights[static_cast<size_t>(r)] + LineWidth;
  return total;
}

QRect TGridCanvas::CellRect(int aCol, int aRow) const {
  CheckIndex(aCol);
  CheckIndex(aRow);
  // With the default sizes, column 0 spans 9..41 and column 1 spans 42..74.
  int left = Margin + LineWidth, top = Margin + LineWidth;
  for (int c = 0; c < aCol; ++c) left += FColWidths[static_cast<size_t>(c)] + LineWidth;
  for (int r = 0; r < aRow; ++r) top += FRowHeights[static_cast<size_t>(r)] + LineWidth;
  return MakeRect(left, top, left + FColWidths[static_cast<size_t>(aCol)],
                  top + FRowHeights[static_cast<size_t>(aRow)]);
}

bool TGridCanvas::IsCellVisible(int aCol, int aRow) const {
  // The range tests come first and guard the vector access, so an index outside the grid gives
  // false instead of an error.
  return aCol >= 0 && aCol < FColCount && aRow >= 0 && aRow < FRowCount &&
         FColWidths[static_cast<size_t>(aCol)] >= 1 && FRowHeights[static_cast<size_t>(aRow)] > 0;
}

QRect TGridCanvas::DrawCellPicture(int aCol, int aRow, const QImage* graphic, int layout) {
  const QRect r = CellRect(aCol, aRow);
  // The rectangle is returned even without a canvas, so the layout can be computed without
  // drawing.
  if (!Canvas) return r;
  if (!graphic || graphic->isNull()) {
    Canvas->fillRect(r, Canvas->brush());
    return r;
  }
  switch (layout) {
    case 0:
      Canvas->drawImage(r.topLeft(), *graphic);
      break;
    case 1:
      // A graphic larger than the cell sticks out on both sides, as nothing clips it here.
      Canvas->drawImage(
          QPoint(r.x() + (r.width() - graphic->width()) / 2, r.y() + (r.height() - graphic->height()) / 2),
          *graphic);
      break;
    case 2: {
      // The graphic is first drawn onto a bitmap of its own size (white where it is clear).
      QImage bitmap(graphic->size(), QImage::Format_RGB32);
      bitmap.fill(Qt::white);
      {
        // The inner block ends this painter before the bitmap is read below.
        QPainter p(&bitmap);
        p.drawImage(0, 0, *graphic);
      }
      StretchDrawBitmap(*Canvas, r, bitmap);
      break;
    }
    default:
      break;
  }
  return r;
}

QPoint TGridCanvas::DrawConnection(int fromCol, int fromRow, int toCol, int toRow, int startStyle,
                                   int endStyle, bool clipToCells) {
  const QRect r1 = CellRect(fromCol, fromRow), r2 = CellRect(toCol, toRow);
  const QPoint c1((r1.x() + RectRight(r1)) / 2, (r1.y() + RectBottom(r1)) / 2);
  const QPoint c2((r2.x() + RectRight(r2)) / 2, (r2.y() + RectBottom(r2)) / 2);
  // Starting from the centres is what makes the clipped case work when RectBorderPoint gives
  // false. Between cells 0,0 and 2,0 at default sizes, the line runs from 25 to 91 unclipped and
  // from 41 to 75 clipped.
  QPoint p1 = c1, p2 = c2;
  if (clipToCells) {
    RectBorderPoint(r1, c2, p1);  // leaves the centre where the other centre lies inside
    RectBorderPoint(r2, c1, p2);
  }
  if (Canvas) DrawLineEnds(*Canvas, p1, p2, startStyle, endStyle);
  return p2;
}

TObjectInRect* TObjectInRectList::AddObject(const QRect& r, TObject* obj) {
  // Each item is allocated on its own, so the returned pointer stays valid while the list grows.
  // The list owns the item but not obj.
  auto item = std::make_unique<TObjectInRect>();
  item->Rect = r;
  item->Obj = obj;
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

TObjectInRect* TObjectInRectList::FindAt(int x, int y) const {
  // Where rectangles overlap, the one added first wins. Right and bottom are excluded, so
  // rectangles that touch never both match, and an empty one is never found.
  for (const auto& item : FItems) {
    const QRect& r = item->Rect;
    if (x >= r.x() && x < RectRight(r) && y >= r.y() && y < RectBottom(r)) return item.get();
  }
  return nullptr;
}

TObjectInRect* TObjectInRectList::Items(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[static_cast<size_t>(index)].get();
}
