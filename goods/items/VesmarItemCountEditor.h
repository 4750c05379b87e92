#pragma once
// TItemCountEditor "商品数の設定": a count for any number of retail items, browsed by category
// or by supplier, or taken from the stock-in movements of one day ("この日の仕入れ数を読み込
// む"); the input of barcode label printing. The counts live in the Tag of each item of the
// retail-item list (0: not chosen); Execute sets them all to 0 first, and the callers read
// them after True. A count is a whole number 0 or more; anything else typed leaves it, and
// the cell shows it again when it is left. OK applies a count still being typed.

#include "ui/controls/CustomSmallDlg.h"

class QLabel;
class QRadioButton;
class QTabBar;
class TDateTimePicker;
class TJrelStringGrid;
class TVesmarMenuItem;

class TItemCountEditor : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TItemCountEditor(QWidget* parent = nullptr);

  bool Execute();
  // Builds the view of the radio buttons on its first tabs.
  void BuildView();
  void TabsMainChange();
  void TabsCategoryChange();
  void ShowTotal();
  void GridItemSetEditText(int col, int row, const QString& text);
  bool GridItemSelectCell(int col, int row);
  void ButtonApplyFromInClick();
  // The item of a grid row (nil for the empty row).
  TVesmarMenuItem* RowItem(int row) const;
  int EditCol() const { return FViewType == 0 ? 2 : 3; }
  int ViewType() const { return FViewType; }

  QLabel* LabelInfo = nullptr;
  QRadioButton* RadioVisitType = nullptr;
  QRadioButton* RadioSupplier = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  TXvButton* ButtonApplyFromIn = nullptr;
  QTabBar* TabsMain = nullptr;
  QTabBar* TabsCategory = nullptr;
  TJrelStringGrid* GridItem = nullptr;
  QLabel* LabelTotal = nullptr;

 protected:
  void FormShow() override;
  void FormActivate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillRows(const std::vector<std::pair<TVesmarMenuItem*, QString>>& rows);
  void ShowRow(int row);
  void DrawCell(class QPainter& p, int col, int row, const QRect& rect);
  int FViewType = 0;
  bool FFilling = false;
};

TItemCountEditor* GetItemCountEditor();
