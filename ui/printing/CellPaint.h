#pragma once
// Cell painting on any canvas (printer page, recorded picture, image): the cell description
// TCellParam, the text painter DrawCellText and the string-grid painters PaintGrid and
// PaintGridAtOrigin, plus small rectangle helpers and a hit-test list of rectangles.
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
  bool HasLineBreak() const { return Text.contains(u'\r'); }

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
