#pragma once
// TFormSlipListForVantroPrint "伝票一覧": the printed Vantro slip list. It prints the rows of
// the list page's grid as the page shows them (the totals row like a slip row, the 消費税
// column also when the page hides it): a title line, the heading row, 50 rows a page (the
// last page filled up with empty rows) and "- n -" at the foot when there are several pages.

#include "ui/printing/LRPreview.h"

#include <QRect>
#include <QString>
#include <QStringList>

class TStringGrid;

class TFormSlipListForVantroPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int RowsPerPage = 50;
  static constexpr int ColumnCount = 12;

  explicit TFormSlipListForVantroPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  void SetTitle(const QString& title) { FTitle = title; }
  const QString& ReportTitle() const { return FTitle; }
  // The grid whose rows from row 1 are printed (none: nothing but empty rows).
  void SetSourceGrid(TStringGrid* grid);
  int LastRow() const { return FLastRow; }
  int CountPages() const;
  // The twelve texts of the next panel row (empty past the last grid row); advances the row.
  QStringList NextPanelTexts();
  // "- n -" when the report has two pages or more, else empty.
  QString FooterText(int pageNo) const;

  // Alignment of a row cell of the grid column: the numbers right, 性別 centred, the rest left.
  static Qt::Alignment ColumnAlignment(int col);
  // The page width in units for a printable area: 794, or wider on a landscape sheet so that
  // the page keeps the area's aspect (1123 units high).
  static int PageWidthFor(const QRect& printableArea);

  void Preview() override;
  void Print() override;
  void MakePages() override;

 private:
  void DrawPage(QPainter& canvas, int pageNo);
  QString FTitle;
  TStringGrid* FGrid = nullptr;
  int FNextRow = 0;
  int FLastRow = 0;
};

TFormSlipListForVantroPrint* GetFormSlipListForVantroPrint();
