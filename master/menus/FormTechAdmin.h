#pragma once
// TFormTechAdmin "技術メニュー管理": the technique menus per visit type and category (two
// rows of tabs over one grid), added, edited, copied, deleted and restored through the menu
// editor and saved at once; put in order with "上へ" and "下へ" while the grid shows the
// stored order. It leads to the set menus, the menu list per shop and the list print.
//
// A save that fails takes its change back in memory (a new menu leaves the lists again, an
// edited one gets its previous values, a reorder its previous places) and says so, so the
// lists never show what the data folder does not hold.

#include "ui/pages/FormCustomChild.h"

#include "core/model/MenuClasses.h"

class QCheckBox;
class QComboBox;
class QTabBar;
class TShop;
class TStringGrid;

class TFormTechAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormTechAdmin(QWidget* parent = nullptr);

  void RefreshPage() override;
  void UpdatePage() override;

  void InitTechGrid();
  void FillVisitTypeTabs();
  void FillCategoryTabs();
  void FillTechGrid();
  void SortTechMenus(int column);
  void UpdateUpDownButtons();
  // The category of the selected tab (nil without one).
  TVesmarCategory* SelectedCategory() const;
  // The menu of the grid's current row (nil when the row holds none).
  TVesmarMenuItem* CurrentMenu() const;
  TShop* SelectedShop() const { return FShop; }
  int SortColumn() const { return FSortColumn; }
  bool Descending() const { return FDescending; }
  // The colour a data or header cell is painted in.
  TColor CellColor(int col, int row) const;

  void ButtonAddClick();
  void ButtonEditClick();
  void ButtonDeleteClick();
  void ButtonCopyClick();
  void ButtonUpDownClick(int tag);
  void ButtonSetMenuClick();
  void ButtonShopListClick();
  void ButtonPrintClick();
  void GridTechMouseDown(int x, int y);
  void ComboShopChange();

  TXvButton* ButtonAdd = nullptr;
  TXvButton* ButtonEdit = nullptr;
  TXvButton* ButtonDelete = nullptr;
  TXvButton* ButtonSetMenu = nullptr;
  TXvButton* ButtonUp = nullptr;
  TXvButton* ButtonDown = nullptr;
  TXvButton* ButtonCopy = nullptr;
  TXvButton* ButtonShopList = nullptr;
  TXvButton* ButtonPrint = nullptr;
  QCheckBox* CBoxShowDeleted = nullptr;
  QWidget* PanelShop = nullptr;
  QComboBox* ComboShop = nullptr;
  QTabBar* TabVisitType = nullptr;
  QTabBar* TabCategory = nullptr;
  TStringGrid* GridTech = nullptr;

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Adds a new menu through the editor (a copy of source, or a blank one).
  void AddMenu(const TVesmarMenuItem* source);
  void DrawTechCell(QPainter& canvas, int col, int row, const QRect& rect);
  void GridMouseMove(int x, int y);
  void SelectRow(int row);

  TShop* FShop = nullptr;
  int FSortColumn = 0;
  bool FDescending = false;
  bool FFilling = false;
};

TFormTechAdmin* GetFormTechAdmin();
