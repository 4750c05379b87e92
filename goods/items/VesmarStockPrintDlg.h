#pragma once
// TStockPrintDlg "商品在庫一覧印刷": the options of the printed stock list of retail items:
// the grouping (分類なし, 商品カテゴリ別, 仕入先別) with the groups to print, the columns and
// items (店販商品, 在庫商品, 在庫がある商品のみ, the day of output, the stock value, the stock
// date) and the printer. The item administration sets the stock date and the shop before
// each use; "印刷実行" prints at once, "印刷プレビュー" and "エクスポート" leave the dialog open.
// The list itself is TFormItemListPrint's.

#include "ui/controls/CustomSmallDlg.h"

#include "platform/rtl/DateUtils.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QGroupBox;
class TShop;

class TStockPrintDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TStockPrintDlg(QWidget* parent = nullptr);

  bool Execute();
  // 0 分類なし, 1 商品カテゴリ別, 2 仕入先別.
  int Grouping() const;
  void SetGrouping(int grouping);
  // The group list of the grouping, every entry ticked.
  void FillGroups();
  void CheckAll(bool checked);
  // The option bits of the check boxes (bit 128 always set).
  uint8_t OptionFlags() const;
  // Hands grouping, ticked groups, options, stock date and shop to the list print and lets
  // it build its list.
  void ApplyOptions();
  void ButtonPreviewClick();
  void ButtonExportClick();
  void ComboPrinterChange();
  void ButtonPrinterSetupClick();

  TDateTime StockDate = 0;
  TShop* Shop = nullptr;

  QLabel* LabelInfo = nullptr;
  QGroupBox* GroupCategoryType = nullptr;
  QRadioButton* RadioNone = nullptr;
  QRadioButton* RadioCategory = nullptr;
  QRadioButton* RadioSupplier = nullptr;
  QLabel* LabelGroups = nullptr;
  QListWidget* CLBoxCategory = nullptr;
  TXvButton* ButtonCheckAll = nullptr;
  TXvButton* ButtonUncheckAll = nullptr;
  QCheckBox* CBoxPrintSales = nullptr;
  QCheckBox* CBoxPrintStore = nullptr;
  QCheckBox* CBoxExistOnly = nullptr;
  QCheckBox* CBoxPrintDate = nullptr;
  QCheckBox* CBoxPrintTotalCost = nullptr;
  QCheckBox* CBoxPrintStockDate = nullptr;
  QCheckBox* CBoxPageByCategory = nullptr;  // hidden
  QComboBox* ComboPrinter = nullptr;
  TXvButton* ButtonPrinterSetup = nullptr;
  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonExport = nullptr;

 private:
  void FillPrinters();
};

TStockPrintDlg* StockPrintDlg();
