#pragma once
// TVesmarGridPrinter: the page printer for string grids. One grid (SetGrid), or several
// with captions, stacked or side by side (AddGrid, then AutoSize), below the page title and
// stretched to the paper as one page. Cells are drawn by PaintGrid with the caller's hooks.

#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrinter.h"

#include <QRect>

#include <cstdint>
#include <memory>
#include <vector>

class TGridParam;
using TGridDrawEvent = std::function<void(TGridParam* Sender, QPainter& Canvas, int& X, int& Y)>;

class TGridParam : public TObject {
 public:
  QString Caption;
  TGridCellDrawEvent OnDrawCell;
  TStringGrid* Grid = nullptr;
  int Width = 0;
  int Height = 0;
  TGridDrawEvent OnDraw;
  intptr_t Tag = 0;
};

class TGridParamList : public TObject {
 public:
  TGridParam* AddGrid(const QString& caption, TStringGrid* grid, const TGridCellDrawEvent& onDrawCell = {},
                      const TGridDrawEvent& onDraw = {}, intptr_t tag = 0);
  TGridParam* Items(int index) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TGridParam>> FItems;
};

// Width and height of a string grid as printed; hidden columns and rows take no room.
void GetGridExtent(TStringGrid* grid, int& width, int& height);

class TVesmarGridPrinter : public TVesmarPrinter {
 public:
  explicit TVesmarGridPrinter(QPrinter* printer = nullptr);

  void ResetLayout() override;
  void SetGrid(TStringGrid* grid);
  void SetGridWidth(int w);
  void SetGridHeight(int h);
  TGridParam* AddGrid(const QString& caption, TStringGrid* grid, const TGridCellDrawEvent& onDrawCell = {},
                      const TGridDrawEvent& onDraw = {}, intptr_t tag = 0) {
    return GridList.AddGrid(caption, grid, onDrawCell, onDraw, tag);
  }
  void AutoSize(int extraWidth = 0);
  void DrawPage(QPainter& canvas) override;
  // Where the footer line goes below the grids.
  QRect FooterRect(int lineHeight) const;

  TStringGrid* Grid = nullptr;
  int GridWidth = 0;
  int GridHeight = 0;
  TGridCellDrawEvent OnDrawCell;
  TGridParamList GridList;
  int Spacing = 24;
  bool SideBySide = false;
  QRect GridsRect;
};
