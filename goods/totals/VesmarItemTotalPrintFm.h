#pragma once
// TFormItemTotalPrint "入出庫集計印刷": the printed item in/out totals "商品入出庫集計表" (A4
// portrait, 40 lines a page): title, memo and day of output; a line per item with its counts
// and money and, by grouping, its category and supplier (none), its supplier (by category) or
// its category (by supplier); a heading line before each group; the total on the last page;
// "- n -" at the foot when there are two pages or more. The CSV holds the same rows without
// headings (CP932, CR LF).
//
// Rows: the totals in item-ID order (grouping 0), or by the ID of the item's category or
// supplier (items without one first), and then only the items of a ticked group (an item
// without category or supplier, or one no longer in the item list, is printed only under
// grouping 0).

#include "ui/printing/LRPreview.h"

#include "platform/rtl/StringList.h"

#include <QStringList>

#include <memory>
#include <vector>

class TNumberedObject;
class TVesmarStockHistory;
class TVesmarStockHistoryList;

class TFormItemTotalPrint : public TFormLRPreview {
  Q_OBJECT
 public:
  static constexpr int LinesPerPage = 40;

  explicit TFormItemTotalPrint(QPrinter* printer = nullptr, QWidget* parent = nullptr);
  ~TFormItemTotalPrint() override;

  // One printed line: a group heading (Caption) or a row of Rows (nil: an empty line).
  struct TLine {
    bool Heading = false;
    QString Caption;
    const TVesmarStockHistory* Row = nullptr;
  };

  void BuildRows();
  std::vector<std::vector<TLine>> LayOutPages() const;
  // The cells of a row: ID, name, in count, in money, out count, out money, the last column.
  QStringList RowCells(const TVesmarStockHistory* row) const;
  // The group ID of a row under the grouping (0 without one).
  int GroupID(const TVesmarStockHistory* row) const;
  QString OutputDateLine() const;
  // 0, or 1 when the file cannot be written.
  int ExportCsv(const QString& fileName);

  void MakePages() override;
  void Preview() override;
  void Print() override;

  int Grouping = 1;
  TStringList Groups;  // the groups to print, each with its record (not owned)
  TVesmarStockHistoryList* Source = nullptr;
  QString Memo;
  TVesmarStockHistoryList* Rows() const { return FRows.get(); }
  const TNumberedObject* CurrentGroup = nullptr;

 private:
  void DrawPage(QPainter& p, const std::vector<TLine>& lines, int pageNo, int pageCount);
  std::unique_ptr<TVesmarStockHistoryList> FRows;
};

TFormItemTotalPrint* FormItemTotalPrint();
