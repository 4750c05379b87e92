#pragma once
// TItemInfoDlg "商品": one retail item shown and changed on a working copy, handed back only
// on OK (the caller saves): ID, name, category, price (with the price tools), cost, supplier,
// the two use flags, in use, warning count, memo, barcode and prepaid kind; the tab
// "入出庫履歴" lists the item's movements in one shop and writes them as CSV.
//
// Modes: 1 a shop's own values (price, warning count and the three switches; cost and
// supplier too with [ItemMenu] InputSupplierAtShop; those labels blue), 2 everything. The
// item's ID can be typed only for an item not stored yet (not in the retail-item list), and
// OK refuses an ID that another item holds, in the list or in the stored items, with a
// message; a stored item's ID is the key of its shop rows, stock rows and slip lines, so it
// is never changed here. A changed category is only recorded (CategoryChanged, Category):
// the caller moves the item after OK.
//
// The price tools work on the copy's price: add or take out the consumption tax of today
// (cut to the yen by [General] FractionType), add or subtract a typed amount, or take off a
// discount through the slips' discount dialog.

#include "ui/controls/CustomSmallDlg.h"

#include <QString>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTreeWidget;
class TBarImage;
class TNValEdit;
class TNValEditC;
class TShop;
class TVesmarCategory;
class TVesmarMenuItem;
class TVesmarStockHistory;
class TVesmarStockHistoryList;
class TXvSpinEdit;

// A yen amount cut to whole yen by the fraction type (0 down, 1 nearest with halves to
// even, 2 up).
double CutPrice(double value);
// The icon of a movement in the history list: 3 from a slip, 4 an order receipt, 2 in and
// out, 0 in, 1 out.
int StockHistoryIconIndex(const TVesmarStockHistory* movement);
// True when another retail item holds the ID: one of the retail-item list other than except,
// or a stored master row.
bool ItemIDInUse(int id, const TVesmarMenuItem* except);

class TItemInfoDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TItemInfoDlg(QWidget* parent = nullptr);
  ~TItemInfoDlg() override;

  bool Execute(TVesmarMenuItem* item, uint8_t mode);
  void SetMode(uint8_t mode);
  void SetItem(TVesmarMenuItem* item);
  void ShowItem();
  bool CategoryChanged() const { return OldCategory != Category; }
  // The ID may be typed (an item not stored yet, in mode 2).
  bool IDEditable() const { return FIDEditable && Mode == 2; }
  // The tool of the tag on the price (1 add tax, 2 take it out, 3 add an amount, 4 subtract
  // one, 9 a discount); raises for a typed amount that is no number.
  void PriceToolClick(int tag);
  void ButtonResetBarcodeClick();
  void ButtonHistoryExportClick();
  // Writes the history list as the export does (CP932, CR LF, no heading); 0, or an error code.
  int ExportHistory(const QString& fileName) const;
  // The ID check of OK; false (with the message shown) keeps the dialog open.
  bool CheckID();

  TVesmarMenuItem* Item() const { return FItem.get(); }
  TVesmarStockHistoryList* History() const { return FHistory.get(); }
  uint8_t Mode = 1;
  TVesmarCategory* OldCategory = nullptr;
  TVesmarCategory* Category = nullptr;
  TShop* Shop = nullptr;  // whose movements the history shows; nil: the current shop

  QTabWidget* PageInfo = nullptr;
  QWidget* SheetInfo = nullptr;
  QWidget* SheetHistory = nullptr;
  TNValEdit* EBoxID = nullptr;
  QComboBox* ComboCategory = nullptr;
  QLineEdit* EBoxCaption = nullptr;
  QLabel* LabelPrice = nullptr;
  TNValEditC* EBoxPrice = nullptr;
  TXvButton* ButtonPriceTool = nullptr;
  QMenu* PopupPriceTool = nullptr;
  QLabel* LabelCost = nullptr;
  TNValEditC* EBoxCost = nullptr;
  QLabel* LabelSupplier = nullptr;
  QComboBox* ComboSupplier = nullptr;
  TXvSpinEdit* SBoxWarningCount = nullptr;
  QLineEdit* EBoxMemo = nullptr;
  QComboBox* ComboPrepaid = nullptr;
  QCheckBox* CBoxForSale = nullptr;
  QCheckBox* CBoxForInner = nullptr;
  QLabel* LabelApply = nullptr;
  QCheckBox* CBoxEnabled = nullptr;
  QLabel* LabelBarcode = nullptr;
  QLineEdit* EBoxBarcode = nullptr;
  TXvButton* ButtonResetBarcode = nullptr;
  TBarImage* BarImage = nullptr;
  QLineEdit* EBoxStock = nullptr;
  QLabel* LabelWarningMsg = nullptr;
  QLabel* LabelAllowEdit = nullptr;
  QTreeWidget* ListVHistory = nullptr;
  TXvButton* ButtonHistoryExport = nullptr;

 protected:
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EBoxIDChange(int tag);
  void EBoxBarcodeChange();
  void FillHistory();
  QList<QWidget*> EnterOrder() const;
  void EnterPressed(QWidget* control);

  std::unique_ptr<TVesmarMenuItem> FItem;
  std::unique_ptr<TVesmarStockHistoryList> FHistory;
  bool FShowing = false;
  bool FIDEditable = false;
};

TItemInfoDlg* GetItemInfoDlg();
