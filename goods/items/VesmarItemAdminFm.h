#pragma once
// TFormItemAdmin "商品管理": the retail items of a shop (or of all shops) by category or by
// supplier, with prices, use marks, stock count and stock value on a chosen date; items are
// added, copied, edited, deleted and restored, changed in bulk (the marked rows), reordered
// and renumbered; stock entry, orders and the item list print start here.
//
// The list holds the items as the page's shop sees them (ItemList, copies); what is stored
// follows the page's shop: a shop page stores the master row where the master changes (full
// edits, a category, the bulk changes with the master-administration role) and the shop row
// only for the PC's own shop, whose view the program's retail-item list is (its item is then
// updated too); an all-shops page stores the master row and then the shop row. A store that
// fails is told and changes nothing more; the list then shows what is stored.
//
// The mark of rows: a click marks its row (Ctrl keeps the others, Shift marks from the last
// clicked row on); with more than one row marked, "商品の編集" and "商品の削除" open the bulk
// menus. "上へ"/"下へ" move an item within the stored order only while the list shows that
// order. The settings of [ItemAdmin] (view, deleted items, stock value, date panel, memo,
// warning count) are written at each change. The stock reloads at the next activation after
// another page changed it (StockChanged).

#include "ui/pages/FormCustomChild.h"

#include "platform/rtl/DateUtils.h"

#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPainter;
class QRadioButton;
class QTabBar;
class TDateTimePicker;
class TShop;
class TStringGrid;
class TSupplier;
class TVesmarCategory;
class TVesmarMenuItem;
class TVesmarMenuList;
class TVesmarStockHistoryList;

// The sort key of the page (0: the stored order), its direction and the last clicked row,
// shared by all its uses.
extern int ItemAdminSortKey;
extern bool ItemAdminDescending;
extern int ItemAdminLastRow;

class TFormItemAdmin : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormItemAdmin(QWidget* parent = nullptr);
  ~TFormItemAdmin() override;

  void RefreshPage() override;
  void UpdatePage() override;
  void FormActivate() override;

  void SetShop(TShop* shop);
  void ReloadStock();
  void SetDate(TDateTime date);
  // 0 by category, 1 by supplier (stored in [ItemAdmin]).
  void SetView(int view);
  int View() const { return FView; }
  void FillTabs();
  void TabsMainChange();
  void FillGrid();
  void SortItems();
  void HeadingClick(int col);
  // A click on a data row with the keyboard's modifiers.
  void GridItemMouseDown(int row, Qt::KeyboardModifiers modifiers);
  void SelectRow(int row);
  TVesmarMenuItem* RowItem(int row) const;
  TVesmarMenuItem* CurrentItem() const;
  int RowOfItem(int id) const;
  TVesmarCategory* CurrentCategory() const;
  TSupplier* CurrentSupplier() const;
  // The stock count of a row has reached the item's warning count (drawn red).
  bool StockWarned(int row) const;
  // The column of the category view's data a grid column shows (-1: 分類).
  int DataColumn(int col) const;

  void ButtonItemAddClick();
  void ButtonItemCopyClick();
  void ButtonItemInfoClick();
  void ButtonItemDelClick();
  void popRangeCategoryClick(int tag);
  void ButtonUpDownClick(int direction);
  void popResetSortIndexClick();
  void StockEntryClick(int mode);
  void ButtonOrderClick();
  void ButtonOrderListClick();
  void ButtonPrintClick();
  void popShowMenuSelectClick();
  void ButtonDisplayItemsClick();
  void ButtonShowEnabledClick();
  void UpdateUpDownButtons();

  // ---- state ----
  TVesmarStockHistoryList* StockList() const { return FStockList.get(); }
  TVesmarMenuList* ItemList() const { return FItemList.get(); }
  TVesmarMenuList* Marked() const { return FMarked.get(); }
  TShop* Shop = nullptr;
  int ShopFrom = 0;
  int ShopTo = 9999;
  QString ShopCaption;
  TDateTime Date = 0;
  int ForSaleCol = 3;
  int ForInnerCol = 4;
  QMenu* LastPopup = nullptr;  // the menu shown last (tests read it)

  // ---- controls ----
  QRadioButton* RadioVisitType = nullptr;
  QRadioButton* RadioSupplier = nullptr;
  QCheckBox* CBoxShowDeleted = nullptr;
  QCheckBox* CBoxShowTotalCost = nullptr;
  QCheckBox* CBoxEnabledDate = nullptr;
  QCheckBox* CBoxShowMemo = nullptr;
  QCheckBox* CBoxShowWarning = nullptr;
  QTabBar* TabsMain = nullptr;
  QTabBar* TabsCategory = nullptr;
  TStringGrid* GridItem = nullptr;
  QWidget* PanelEx = nullptr;
  QWidget* PanelOffice = nullptr;
  QComboBox* ComboShop = nullptr;
  QWidget* PanelDate = nullptr;
  TDateTimePicker* DBoxDate = nullptr;
  TXvButton* ButtonPrev = nullptr;
  TXvButton* ButtonNext = nullptr;
  TXvButton* ButtonEditStock = nullptr;
  QMenu* PopupStock = nullptr;
  TXvButton* ButtonOrder = nullptr;
  TXvButton* ButtonOrderList = nullptr;
  TXvButton* ButtonItemInfo = nullptr;
  TXvButton* ButtonItemAdd = nullptr;
  TXvButton* ButtonItemDel = nullptr;
  TXvButton* ButtonItemCopy = nullptr;
  TXvButton* ButtonPrint = nullptr;
  TXvButton* ButtonUpdown = nullptr;
  TXvButton* ButtonUp = nullptr;
  TXvButton* ButtonDown = nullptr;
  TXvButton* ButtonDisplayItems = nullptr;  // diagnostics, hidden
  TXvButton* ButtonShowEnabled = nullptr;   // diagnostics, hidden
  QMenu* PopupRangeEdit = nullptr;
  QMenu* PopupRangeDel = nullptr;
  QMenu* PopupItems = nullptr;

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReloadItems();
  void AttachStock();
  void AddItem(std::unique_ptr<TVesmarMenuItem> item);
  // Stores an edited item of the list as the page's shop asks; true when all of it was
  // stored (a failure is told).
  bool StoreEdit(TVesmarMenuItem* item, bool master, TVesmarCategory* moveTo);
  void SyncGlobal(TVesmarMenuItem* item, TVesmarCategory* moveTo);
  bool PageOfCurrentShop() const;
  void ShowPopup(QMenu* menu, QWidget* under);
  void StoreSettings();
  void DrawCell(QPainter& p, int col, int row, const QRect& rect);
  void WriteRow(int row, TVesmarMenuItem* item, const QString& categoryCaption);

  std::unique_ptr<TVesmarStockHistoryList> FStockList;
  std::unique_ptr<TVesmarMenuList> FItemList;
  std::unique_ptr<TVesmarMenuList> FMarked;
  int FView = 0;
  bool FFilling = false;
  int FKeepID = -1;  // the current item across a reload of the page's copies
};

TFormItemAdmin* GetFormItemAdmin();
