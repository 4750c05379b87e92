#pragma once
// TMenuSelectDlg "メニュー選択": the modal picker through which technical menus (kind 0),
// retail items (kind 1) and retail items used inside treatments (kind 2) are added to a
// slip, a reservation or a filter, with set menus on a second page when they are offered.
//
//   if (MenuSelectDlg()->Execute(0, nullptr, true))
//     for (TVesmarMenuItem* m : *MenuSelectDlg()->SelectedMenus) ...   // in picking order
//
// Each click on a menu toggles it in or out of the selection; a menu picked again goes to
// the end. Both selections are emptied at every Execute and never own their records.
//
// The shop's view of a retail item (its own Enabled) decides whether the item is offered;
// the master record itself is left as it is (the shop's flag never leaks into the global
// list for the rest of the run).
//
// TMenuDialogConfigDlg "メニューダイアログ表示設定" edits [MenuDialog] and the per-category
// visibility ([TechMenuDialogCategory] / [ItemMenuDialogCategory], key = category ID).

#include "core/model/MenuClasses.h"
#include "core/model/StockClasses.h"
#include "core/settings/EnvironmentRecords.h"
#include "ui/controls/CustomSmallDlg.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <memory>
#include <vector>

class TMenuSelectDlg : public TXvModalForm {
  Q_OBJECT
 public:
  explicit TMenuSelectDlg(QWidget* parent = nullptr);
  ~TMenuSelectDlg() override;

  bool Execute(int kind, TVesmarCategory* initialCategory, bool withSetMenus);

  uint8_t MenuKind = 0;
  std::unique_ptr<TVesmarMenuList> SelectedMenus;        // not owning
  std::unique_ptr<TVesmarSetMenuList> SelectedSetMenus;  // not owning
  std::unique_ptr<TVesmarMenuList> ShopItems;            // owning: the shop's view of the items
  std::unique_ptr<TVesmarStockHistoryList> StockList;    // owning

  bool IsMenuSelectable(const TVesmarMenuItem* menu) const;
  bool IsCategoryVisible(const TVesmarCategory* category) const;
  // Category visibility by its INI key (default true).
  bool CategoryShownInSettings(const TVesmarCategory* category) const;

  void ApplyVisitTypeStyle();
  void ShowGrid(int visitTypeID);
  void ShowListGrid(int visitTypeID);
  void ShowCardGrid(int visitTypeID);
  void FillListGrid();
  void FillSetMenuGrid();
  void SortMenus(int column);
  void SortSetMenus(int column);
  void ToggleMenu(TVesmarMenuItem* menu);
  void ToggleSetMenu(TVesmarSetMenu* setMenu);
  void RestoreBounds();
  void SetListColumns();

  // Handlers.
  void VisitTypeButtonClick(int visitTypeID);
  void TabVisitTypeChange(int index);
  void TabCategoryChange(int index);
  void GridListMouseDown(int x, int y);
  void GridCardMouseDown(int x, int y);
  void GridSetMenuMouseDown(int x, int y);
  void ButtonConfigClick();
  void ButtonOKClick();

  // The category shown in the list grid (nil without tabs).
  TVesmarCategory* CurrentCategory() const;

  QLabel* LabelVisitType = nullptr;
  QScrollArea* ScrollBoxVisitType = nullptr;
  QWidget* PanelVisitTypeButtons = nullptr;
  std::vector<TXvButton*> VisitTypeButtons;
  QTabBar* TabVisitType = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* PageNormal = nullptr;   // "  通常のメニュー  "
  QWidget* PageSetMenu = nullptr;  // "  セットメニュー  "
  QTabBar* TabCategory = nullptr;
  TStringGrid* GridList = nullptr;
  TStringGrid* GridCard = nullptr;
  TStringGrid* GridSetMenu = nullptr;
  TXvButton* ButtonConfig = nullptr;
  TXvButton* ButtonOK = nullptr;
  TXvButton* ButtonCancel = nullptr;

  // The sort state, shared by every use.
  static int ListSortColumn;
  static int SetSortColumn;
  static bool ListSortDesc;
  static bool SetSortDesc;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The remark and outline columns take what the grids' width leaves after the others.
  void FitLastColumns();
  void GridListDrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state);
  void GridCardDrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state);
  void GridSetMenuDrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state);
  TVesmarMenuList* MasterList() const;
  TVesmarCategoryList* CategoriesOf(const TVisitType* visitType) const;
  TVisitType* StartVisitType() const;
  void ApplyPlainColors();

  bool FWithSetMenus = false;
  int FCurrentVisitTypeID = -1;
};

class TMenuDialogConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TMenuDialogConfigDlg(QWidget* parent = nullptr);

  bool Execute(TMenuDialogEnv& settings);

  QGroupBox* RGroupVisitTypeStyle = nullptr;  // "来店種別の表示方法"
  QRadioButton* RadioTabs = nullptr;          // "タブ表示"
  QRadioButton* RadioButtons = nullptr;       // "ボタン表示"
  QRadioButton* RadioList = nullptr;          // "リスト形式"
  QRadioButton* RadioCard = nullptr;          // "カード形式"
  QSpinBox* EditCardCols = nullptr;           // "1行の表示数："
  QSpinBox* EditCardWidth = nullptr;          // "幅："
  QSpinBox* EditCardHeight = nullptr;         // "高さ："
  QSpinBox* EditFontSize = nullptr;           // "フォントサイズ："
  QListWidget* CLBoxTech = nullptr;           // "技術メニュー"
  QListWidget* CLBoxItem = nullptr;           // "商品メニュー"
  QCheckBox* CBoxInvisibleEmpty = nullptr;    // "空のカテゴリは表示しない"
  QCheckBox* CBoxShowOnSimple = nullptr;      // "来店種別が1つの場合でも表示する"
  QCheckBox* CBoxResetBounds = nullptr;       // "表示位置とサイズを初期化する"

  void RadioGridTypeClick();

 protected:
  void FormCreate() override;
};

TMenuSelectDlg* MenuSelectDlg();
TMenuDialogConfigDlg* MenuDialogConfigDlg();
void FreeMenuSelectDlgs();
