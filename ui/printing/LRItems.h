#pragma once
// The layout pieces of the multi-page reports (TLightRep): items drawn at a scale, the text
// item, and the panels that place them on a page.
//
// An item has its rectangle in layout units (screen pixels at 96 dpi, the unit of a report
// page). The report draws it with Draw(canvas, rect, scale, phase): rect is the item's
// rectangle placed on the page in layout units, scale the device pixels per layout unit of
// the canvas (1 on a recorded page, which the report stretches onto the printer). Phase 0 is
// the item's whole drawing; phase 1 its frame only (items that draw in two passes).
//
// TLRSubPanel holds items and is drawn at a position; TLRGridPanel fills a page with cells of
// one sub panel, cell after cell along a row (BeforePrint of the panel runs once per cell, so
// the cell's texts are set just before it is drawn); TLRLayoutPanel is one panel per page.

#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/ImeMode.h"    // TAlignment
#include "ui/controls/XvButton.h"   // TXvTextLayout

#include <QFont>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

enum TLRLineStyle { lsNone, lsSingle, lsHalf, lsDouble };

// The pen of a side line at a scale: widths trunc(1.2 s), trunc(s / 2), trunc(2 s) at run
// time (a width of 0 is Qt's cosmetic one-pixel pen); while designing the width is left at 1
// and the colour marks the style (grey, silver, black). False for lsNone.
bool LRLinePen(TLRLineStyle style, double scale, bool designing, TColor color, QPen& pen);

// Number texts ("+", "-", "." and digits only) formatted by a number format, any other text
// by an edit mask ("000-0000;0;_": the characters 0 9 # L l A a C c take one character of the
// text each, "\" makes the next one literal, the other characters are literals; with ";1" the
// text holds the literals too). An empty mask or text gives the text.
QString LRDisplayText(const QString& text, const QString& displayMask);

// The lines of a text (line breaks "\n") that fit a width and a height in the font: wrapped at
// the width when wrap is set, cut (with "…") when too long; lines beyond the height left out,
// the last one kept then ending in "…". At least one line.
QStringList LRFittedLines(const QString& text, const QFont& font, int width, int height, bool wrap);

class TCustomLRItem : public TObject {
 public:
  explicit TCustomLRItem(const QString& name = QString()) : Name(name) {}
  ~TCustomLRItem() override = default;

  void SetBounds(int left, int top, int width, int height);
  QRect BoundsRect() const { return QRect(Left, Top, Width, Height); }
  // The item's rectangle scaled: edges multiplied by scale and truncated.
  static QRect ScaleRect(const QRect& rect, double scale);

  virtual void Draw(QPainter& canvas, const QRect& rect, double scale, int phase) = 0;
  // The item as it shows on a layout on screen (its own coordinates, scale 1).
  virtual void Paint(QPainter& canvas) { Draw(canvas, QRect(0, 0, Width, Height), 1.0, 0); }

  QString Name;
  int Left = 0;
  int Top = 0;
  int Width = 64;
  int Height = 17;
  bool Visible = true;
  bool Designing = false;
};

// The plain text item: background, text and the four side lines.
class TLRItem : public TCustomLRItem {
 public:
  using TCustomLRItem::TCustomLRItem;
  void Draw(QPainter& canvas, const QRect& rect, double scale, int phase) override;
  QString DisplayText() const { return LRDisplayText(Text, DisplayMask); }

  QString Text;
  QString DisplayMask;
  QFont Font;  // pixel-sized (layout units)
  TColor FontColor = clBlack;
  TColor Color = clWhite;
  bool Transparent = false;
  TAlignment Alignment = taLeftJustify;
  TXvTextLayout Layout = tlTop;
  int HMargin = 0;
  int VMargin = 0;
  bool WordWrap = false;
  // The text held to the item's width and height (inside the margins): the lines beyond its
  // height left out, a line too long for its width cut, each cut marked with "…". The first
  // line always prints, however tall its font.
  bool ClipText = false;
  TColor LineColor = clBlack;
  TLRLineStyle LineTop = lsNone;
  TLRLineStyle LineLeft = lsNone;
  TLRLineStyle LineRight = lsNone;
  TLRLineStyle LineBottom = lsNone;

 protected:
  void DrawBackground(QPainter& canvas, const QRect& scaled) const;
  void DrawSides(QPainter& canvas, const QRect& scaled, double scale) const;
  void DrawText(QPainter& canvas, const QRect& rect, double scale) const;
};

class TLRSubPanel : public TObject {
 public:
  // Items are owned by the panel and drawn in the order they were added.
  template <class T>
  T* Add(const QString& name) {
    auto item = std::make_unique<T>(name);
    T* raw = item.get();
    FItems.push_back(std::move(item));
    return raw;
  }
  const std::vector<std::unique_ptr<TCustomLRItem>>& Items() const { return FItems; }
  // Draws the visible items with the panel's top-left corner at origin (layout units).
  void DrawAt(QPainter& canvas, const QPoint& origin, double scale = 1.0) const;

  int Width = 200;
  int Height = 100;
  // Nothing of an item is drawn outside the panel (the panels of a grid never draw into each
  // other).
  bool ClipToPanel = false;
  std::function<void(TLRSubPanel& panel)> BeforePrint;

 private:
  std::vector<std::unique_ptr<TCustomLRItem>> FItems;
};

class TLRGridPanel : public TObject {
 public:
  TLRGridPanel();
  // One page: BeforePrint of the grid, then each cell, row after row (a cell's width and
  // height the grid's divided by the counts): the sub panel's BeforePrint, then the panel.
  void DrawPage(QPainter& canvas, double scale = 1.0);
  QRect CellRect(int col, int row) const;

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  int ColCount = 1;
  int RowCount = 1;
  TLRSubPanel Panel;
  std::function<void(TLRGridPanel& grid)> BeforePrint;
};

class TLRLayoutPanel : public TObject {
 public:
  // One page: BeforePrint, then the panel at (Left, Top).
  void DrawPage(QPainter& canvas, double scale = 1.0);
  int Left = 0;
  int Top = 0;
  TLRSubPanel Panel;
  std::function<void(TLRLayoutPanel& layout)> BeforePrint;
};
