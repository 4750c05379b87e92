#pragma once
// TFormStockListPrint "入出庫履歴印刷": the stock history as shown on the page, A4 portrait:
// the title "商品入出庫履歴" with the day of output, the headings 日付, ID, カテゴリ, 商品名,
// 入庫数, 入庫種別, 出庫数, 出庫種別, 備考, and every row of the page's grid below its heading
// (a day written only where it differs from the row above, with a rule above it); "- n -" at
// the foot when the report has more than one page.

#include "ui/printing/LRPreview.h"

#include <QStringList>

class TStringGrid;

class TFormStockListPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int RowsPerPage = 50;

  explicit TFormStockListPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  // The rows are taken from the grid now (its data rows; the empty row of an empty list
  // prints as one empty row).
  void SetGrid(TStringGrid* grid);
  int RowCount() const { return static_cast<int>(FRows.size()); }
  int CountPages() const;
  QString FooterText(int pageNo) const;

  void MakePages() override;
  void Preview() override;
  void Print() override;

 private:
  void DrawPage(QPainter& p, int pageNo);
  std::vector<QStringList> FRows;
};

TFormStockListPrint* GetFormStockListPrint();
