#pragma once
// TFormItemTotal2Print "商品集計印刷": any grid of the inventory totals copied onto report
// pages: one printed column per grid column, the widths scaled to the printable width, one
// line per grid row from row 2 on (row 1 holds the captions), 34 lines a page in landscape
// and 54 in portrait. A row without row object (category and total rows) reads as one field
// from column 1 on; "- n -" at the foot when there are two pages or more.

#include "ui/printing/LRPreview.h"

#include <QStringList>

#include <vector>

class TStringGrid;

class TFormItemTotal2Print : public TFormLRPreview {
  Q_OBJECT
 public:
  explicit TFormItemTotal2Print(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  // Copies the grid's captions, widths and rows and builds the layout.
  void SetGrid(TStringGrid* grid);
  // Landscape (34 lines a page) or portrait (54); a change builds the layout again.
  void SetOrientation(bool landscape);
  // The printed column widths: the grid's widths times the scale, rounded.
  void BuildLayout();
  int LinesPerPage() const { return Landscape ? 34 : 54; }
  int CountPages() const;
  QString DateLine() const;
  QString FooterText(int pageNo) const;

  void MakePages() override;
  void Preview() override;
  void Print() override;

  bool Landscape = true;
  QString Title = QStringLiteral("商品集計印刷");
  double Scale = 1;
  std::vector<int> Widths;  // printed
  QStringList Captions;

 private:
  struct TRowCopy {
    QStringList Cells;
    bool HasObject = false;
  };
  void DrawPage(QPainter& p, int pageNo);
  std::vector<int> FGridWidths;
  std::vector<TRowCopy> FRows;
};

TFormItemTotal2Print* GetFormItemTotal2Print();
