#pragma once
// TFormSlipListForPosReg "伝票一覧": the register's list of the settled slips of the current
// shop on one day (salon slips included) with the day's customer counts and sales. A slip
// opens in the register by number; "伝票の追加" starts a new register slip; a deletion asks
// first and removes the slip from the settled tables.
//
// "小計" and "売上(税抜)" are the sales without tax of each slip whatever tax type it was
// entered in (a slip entered with tax included holds its sales with the tax:
// TVesmarSlip::GetSalesWithoutTax), so 小計 + 消費税 = 総売上 on every row; "客単価" is the
// day's sales without tax per slip.
//
// Sorting: a click on a header makes its column the sort column (shared by the page) and
// sorts the list ascending by it (CompareSlips); the summary does not change.

#include "platform/rtl/DateUtils.h"
#include "ui/pages/FormCustomChild.h"

#include <memory>

class QLabel;
class QPainter;
class TDateTimePicker;
class TStringGrid;
class TVesmarSlip;
class TVesmarSlipList;

class TFormSlipListForPosReg : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormSlipListForPosReg(QWidget* parent = nullptr);
  ~TFormSlipListForPosReg() override;

  void SetDate(TDateTime date);
  TDateTime ListDate() const { return FDate; }
  void LoadSlips();
  void ShowList();
  void ShowSummary();
  void InitSlipGrid();
  void FillGrid();
  void SortSlips(int column);
  // Negative when a comes first in the column's ascending order, 0 for equal keys.
  static int CompareSlips(const TVesmarSlip* a, const TVesmarSlip* b, int column);
  TVesmarSlipList* Slips() const { return FSlips.get(); }
  TVesmarSlip* RowSlip(int row) const;

  void ButtonAddSlipClick();
  void ButtonEditSlipClick();
  void ButtonDeleteSlipClick();
  void RefreshPage() override;

  TXvButton* ButtonAddSlip = nullptr;
  TXvButton* ButtonEditSlip = nullptr;
  TXvButton* ButtonDeleteSlip = nullptr;
  TXvButton* ButtonPrev = nullptr;
  TXvButton* ButtonNext = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  TStringGrid* GridSlip = nullptr;
  QLabel* LabelCount = nullptr;
  QLabel* LabelCashCount = nullptr;
  QLabel* LabelTotalSalesWithoutTax = nullptr;
  QLabel* LabelTax = nullptr;
  QLabel* LabelTotalSalesWithTax = nullptr;
  QLabel* LabelAvgSales = nullptr;
  QLabel* LabelCashSales = nullptr;
  QLabel* LabelCardSales = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DrawCell(QPainter& canvas, int col, int row, const QRect& rect);
  std::unique_ptr<TVesmarSlipList> FSlips;
  TDateTime FDate = 0;
};

// The sort column of the page (0 to 9, 0 at start).
extern int PosRegSlipSortColumn;

TFormSlipListForPosReg* GetFormSlipListForPosReg();
