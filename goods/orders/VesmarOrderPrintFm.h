#pragma once
// TFormOrderPrint: one purchase order as an A4 portrait order sheet: "注　文　書", the
// recipient and the date in the Japanese era, the shop with its contact text (and the staff
// member), the total, 26 line rows a page (item, unit cost, count, amount, memo); the row
// after the last line holds the tax of a tax-excluded order (empty for a tax-included one);
// the page of that row carries "合　計" and the total, the pages before it "以下次ページ";
// "- n -" at the foot, except on a one-page order. The preview shows the sheet first; Print
// asks for the printer (AskPrintDialog of the preview base) and prints every page.

#include "ui/printing/LRPreview.h"

#include <QStringList>

class TOrder;

class TFormOrderPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int RowsPerPage = 26;

  explicit TFormOrderPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);

  void Preview(TOrder* order);
  void Print(TOrder* order);

  // Sets the order and the counters (the form caption, the job title).
  void Prepare(TOrder* order);
  int CountPages() const;
  // The five cells of a grid row (0-based over the whole order); advances nothing.
  QStringList RowTexts(int rowIndex) const;
  // "合　計" and the total on the last page, "以下次ページ" before it.
  QStringList TotalRowTexts(int pageNo) const;
  QString FooterText(int pageNo) const;
  QString ShopInfoText() const;

  void MakePages() override;
  void Preview() override;
  void Print() override;

  TOrder* Order = nullptr;  // not owned
  int LineIndex = 0;
  bool Finished = false;
  int PageNo = 1;
  int LastPage = 0;

 private:
  void DrawPage(QPainter& p, int pageNo);
};

TFormOrderPrint* GetFormOrderPrint();
