#pragma once
// TItemTotalPrintDlg "商品入出庫集計表印刷": the options of the printed item in/out totals: the
// grouping (分類なし, 商品カテゴリ別, 仕入先別) with the groups to print, a memo line (the page
// passes its title) and the printer. "印刷実行" prints at once; "印刷プレビュー" and
// "エクスポート" (CSV) leave the dialog open. The report is TFormItemTotalPrint's.

#include "goods/common/GoodsPageTools.h"
#include "ui/controls/CustomSmallDlg.h"

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class TVesmarStockHistoryList;

class TItemTotalPrintDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TItemTotalPrintDlg(QWidget* parent = nullptr);

  void SetMemo(const QString& text);
  // Shows the dialog over the totals (not owned); on OK prints them, True.
  bool Execute(TVesmarStockHistoryList* source);
  // 0 分類なし, 1 商品カテゴリ別, 2 仕入先別.
  int GroupingKind() const;
  void SetGrouping(int grouping);
  void FillGroups();
  // Hands grouping, ticked groups, totals and memo to the report and lets it build its rows.
  void ApplyOptions();
  void ButtonPreviewClick();
  void ButtonExportClick();

  TVesmarStockHistoryList* Source = nullptr;
  QString Memo;
  TGoodsGroupingBox Grouping;

  QLabel* LabelInfo = nullptr;
  QGroupBox* GroupCategoryType = nullptr;
  QRadioButton* RadioNone = nullptr;
  QRadioButton* RadioCategory = nullptr;
  QRadioButton* RadioSupplier = nullptr;
  QLabel* LabelGroups = nullptr;
  QListWidget* CLBoxCategory = nullptr;
  QLineEdit* EBoxMemo = nullptr;
  QComboBox* ComboPrinter = nullptr;
  TXvButton* ButtonPrinterSetup = nullptr;
  TXvButton* ButtonPreview = nullptr;
  TXvButton* ButtonExport = nullptr;
};

TItemTotalPrintDlg* ItemTotalPrintDlg();
