#pragma once
// TLRItemR: the text item whose frame may have rounded corners (RoundSize 0-20 layout units,
// each corner by its flag) and diagonals. Without rounded corners and diagonals it draws as
// the plain text item. Phase 0 draws the frame (fill unless transparent, sides, arcs,
// diagonals) and then the text; phase 1 the frame only.

#include "ui/printing/LRItems.h"

class TLRItemR : public TLRItem {
 public:
  using TLRItem::TLRItem;

  // 0 to 20; else raises "RoundSize は 0-20 の範囲のみ許されています．" and keeps the value.
  void SetRoundSize(int value);
  int RoundSize() const { return FRoundSize; }

  bool RoundLeftTop = false;
  bool RoundLeftBottom = false;
  bool RoundRightTop = false;
  bool RoundRightBottom = false;
  TLRLineStyle DiagonalRisedLeft = lsNone;   // top-left to bottom-right
  TLRLineStyle DiagonalRisedRight = lsNone;  // bottom-left to top-right

  void Draw(QPainter& canvas, const QRect& rect, double scale, int phase) override;

 private:
  void DrawFrame(QPainter& canvas, const QRect& rect, double scale) const;
  int FRoundSize = 0;
};
