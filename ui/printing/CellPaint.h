#pragma once
// Cell painting on any canvas (printer page, recorded picture, image): the cell description
// TCellParam, the text painter DrawCellText and the string-grid painters PaintGrid and
// PaintGridAtOrigin, plus small rectangle helpers and a hit-test list of rectangles; the
// diagram routines (arrows, line ends, anchored labels, a stretched bitmap blit, a line drawn
// beside another) and the cell lattice TGridCanvas that the customer relation diagram draws on.
//
// Rectangles follow the original's (Left, Top, Right, Bottom) meaning with Right and Bottom
// excluded: a QRect here always has width = Right - Left (use RectRight/RectBottom, never
// QRect::right(), which is one less).

#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;
class TStringGrid;

inline int RectRight(const QRect& r) { return r.x() + r.width(); }
inline int RectBottom(const QRect& r) { return r.y() + r.height(); }
inline QRect MakeRect(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}

// Merge directions of a cell.
enum : unsigned char { cmLeft = 1, cmRight = 2, cmTop = 4, cmBottom = 8 };

class TCellParam : public TObject {
 public:
  TCellParam() { Reset(); }
  void Reset();
  QRect ExpandRect(int dLeft, int dTop, int dRight, int dBottom);
  // A text of lines: the original's CR LF, or Qt's LF (a grid shows either as lines).
  bool HasLineBreak() const { return Text.contains(u'\r') || Text.contains(u'\n'); }

  QString Text;
  unsigned char HorzAlign = 0;  // 0 left, 1 centre, 2 right
  TColor Color = clWhite;
  QFont Font;
  unsigned char Merge = 0;
  QRect Rect;
  unsigned char VertAlign = 1;  // 0 top, 1 middle, 2 bottom
  bool Skip = false;
  int MarginX = 2;
  int MarginY = 2;
  int Width = 0;
  bool WordWrap = false;
  int Height = 0;
  Qt::BrushStyle BrushStyle = Qt::SolidPattern;
};

using TGridCellDrawEvent =
    std::function<void(TStringGrid* Sender, QPainter& Canvas, int ACol, int ARow, TCellParam& Param)>;

// The font as a pixel-sized font at screen resolution. Pages are recorded in screen pixels
// and stretched onto the printer; a point-sized font would be sized again for the printer's
// resolution on the way, so everything drawn into a page uses pixel-sized fonts. Hooks that
// set their own fonts on a page canvas pass them through this.
QFont ScreenPixelFont(const QFont& font);

// The width of "." used to place multi-line texts; PaintGrid takes it from its canvas.
int CellDotWidth();
void DrawCellText(QPainter& canvas, TCellParam& param);
int PaintGrid(TStringGrid* grid, QPainter& canvas, int x, int y, const TGridCellDrawEvent& onDrawCell);
void PaintGridAtOrigin(TStringGrid* grid, QPainter& canvas, const TGridCellDrawEvent& onDrawCell);

QRect OffsetRectLimited(const QRect& r, int dx, int dy, bool limit);
QRect GrowRect(const QRect& r, int dLeft, int dTop, int dRight, int dBottom);
bool RectBorderPoint(const QRect& r, const QPoint& p, QPoint& q);
void SegmentQuarterPoints(const QPoint& p1, const QPoint& p2, QPoint& q1, QPoint& q3, QPoint& mid);
// A line beside P1-P2 at Distance, as A-B. A zero-length segment has no direction: A and B
// are then P1 and P2 themselves.
void OffsetSegment(const QPoint& p1, const QPoint& p2, int distance, QPoint& a, QPoint& b);

// The bitmap's pixels stretched into R, pixel for pixel without smoothing (lines are dropped
// or repeated), copied opaque; a negative width or height mirrors the picture as the
// device blit does. Works on every canvas, printers included.
void StretchDrawBitmap(QPainter& canvas, const QRect& r, const QImage& bitmap);

// The line From-To with an arrow head at To: a filled triangle in the current brush when
// Filled, else two strokes. The head is 4 pen widths long, at least 12 pixels; a line of no
// length has no direction and gets no head.
void DrawArrowLine(QPainter& canvas, const QPoint& from, const QPoint& to, bool filled);
// Line-end styles of DrawLineEnds and TGridCanvas::DrawConnection.
enum : int { leNone = 0, leArrow = 1, leFilledArrow = 2, leCircle = 3, leFilledCircle = 4 };
// The line P1-P2, then StartStyle at P1 and EndStyle at P2. Circles have a radius of twice
// the pen width, at most 8; a filled circle uses the current brush colour.
void DrawLineEnds(QPainter& canvas, const QPoint& p1, const QPoint& p2, int startStyle, int endStyle);
// A framed label placed at P by Anchor: 0 centred on P; 1 P is its top-left corner; 2 top-
// right; 3 bottom-right; 4 bottom-left; 5 top-centre; 6 right-middle; 7 bottom-centre;
// 8 left-middle (any other value centres it as 0 does). The text is measured within the
// canvas's clip rectangle less 2 pixels on every side; the frame, 2 pixels outside the text
// box, is drawn with the current pen and brush. Gives the frame; an empty text draws nothing
// and gives an empty rectangle.
QRect DrawTextAnchored(QPainter& canvas, const QPoint& p, const QString& text, int anchor);

// A fixed lattice of cells on a canvas (not owned): pictures in cells and lines between
// cells. At most 32767 columns and 32767 rows; widths and heights are kept for all of them.
class TGridCanvas : public TObject {
 public:
  static constexpr int MaxCells = 32767;

  explicit TGridCanvas(QPainter* canvas);

  QPainter* Canvas = nullptr;

  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  // Counts are kept within 0..32767. The widths are not touched: columns added later keep
  // width 0 until SetDefaultColWidth is called again.
  void SetColCount(int value);
  void SetRowCount(int value);
  int ColWidths(int index) const;
  void SetColWidths(int index, int value);
  int RowHeights(int index) const;
  void SetRowHeights(int index, int value);
  int DefaultColWidth() const { return FDefaultColWidth; }
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  // Sets the default and the width of every current column (rows likewise).
  void SetDefaultColWidth(int value);
  void SetDefaultRowHeight(int value);
  int LineWidth = 1;
  int Margin = 8;

  int GetTotalWidth() const;
  int GetTotalHeight() const;
  int GetFullWidth() const { return GetTotalWidth() + 2 * Margin; }
  int GetFullHeight() const { return GetTotalHeight() + 2 * Margin; }
  QRect CellRect(int aCol, int aRow) const;
  bool IsCellVisible(int aCol, int aRow) const;
  // Layout 0 at the cell's top-left corner, 1 centred, 2 stretched to the cell; without a
  // graphic the cell is filled with the canvas brush. Gives the cell's rectangle.
  QRect DrawCellPicture(int aCol, int aRow, const QImage* graphic, int layout);
  // A line from the centre of one cell to the centre of the other, or with ClipToCells from
  // border to border; StartStyle at the first cell, EndStyle at the second. Gives the point
  // at the second cell.
  QPoint DrawConnection(int fromCol, int fromRow, int toCol, int toRow, int startStyle, int endStyle,
                        bool clipToCells);

 private:
  static void CheckIndex(int index);
  int FColCount = 5;
  int FRowCount = 5;
  std::vector<int> FColWidths;
  std::vector<int> FRowHeights;
  int FDefaultColWidth = 32;
  int FDefaultRowHeight = 32;
};

class TObjectInRect : public TObject {
 public:
  QRect Rect;
  TObject* Obj = nullptr;
};

class TObjectInRectList : public TObject {
 public:
  TObjectInRect* AddObject(const QRect& r, TObject* obj);
  TObjectInRect* FindAt(int x, int y) const;
  TObjectInRect* Items(int index) const;
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  std::vector<std::unique_ptr<TObjectInRect>> FItems;
};
