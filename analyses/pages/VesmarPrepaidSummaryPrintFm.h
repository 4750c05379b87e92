#pragma once
// TFormPrepaidSummaryPrint "プリペイド一覧印刷プレビュー": the printed list of the prepaid-card
// summary: A4 portrait, the list's title centred on top, the captions of the grid's first
// seven columns, then 50 rows a page, each the seven cells of the next grid row (from row 1),
// left- or right-aligned by the mask, with a line below; the page number "- n -" centred in
// the footer when the list takes two pages or more. A list without rows prints one empty page.

#include "ui/printing/LRPreview.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class TStringGrid;

class TFormPrepaidSummaryPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int RowsPerPage = 50;
  static constexpr int ColumnCount = 7;

  explicit TFormPrepaidSummaryPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  // The grid to print; its header row (columns 0 to 6) becomes the captions.
  void SetGrid(TStringGrid* grid);
  // Pages the grid's rows take (at least one).
  int PagesNeeded() const;

  void Preview() override;
  void Print() override;
  void MakePages() override;

  QString Title;
  uint32_t RightAligned = 0;  // bit k: column k right-aligned
  int RowIndex = 1;           // the next grid row to place
  TStringGrid* Grid() const { return FGrid; }
  const QStringList& Captions() const { return FCaptions; }

 private:
  // One page from RowIndex on; RowIndex moves past the rows placed.
  void DrawPage(QPainter& canvas, int pageNo, int pageCount);
  bool RowsLeft() const;
  TStringGrid* FGrid = nullptr;
  QStringList FCaptions;
};

TFormPrepaidSummaryPrint* GetFormPrepaidSummaryPrint();
