#pragma once
// TItemTotalConfigDlg "入出庫集計表設定": the [ItemTotal] settings of the inventory totals: which
// in and out kinds count in the counts and money of the totals, which kinds get a column of
// their own (with "入出庫種別の詳細を表示する"), the total line and the stock at the period's
// end. OK writes them and saves the section; Cancel changes nothing.

#include "ui/controls/CustomSmallDlg.h"

#include "core/settings/EnvironmentRecords.h"

class QCheckBox;
class QGroupBox;
class QListWidget;

class TItemTotalConfigDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TItemTotalConfigDlg(QWidget* parent = nullptr);

  bool Execute();
  // The ticked kinds of a list as a set, and the ticks from a set.
  static TIntSet CheckedKinds(const QListWidget* list);
  static void CheckKinds(QListWidget* list, const TIntSet& kinds);

  QListWidget* CLBoxCountInKinds = nullptr;
  QListWidget* CLBoxCountOutKinds = nullptr;
  QListWidget* CLBoxPriceInKinds = nullptr;
  QListWidget* CLBoxPriceOutKinds = nullptr;
  QGroupBox* GroupShowDetail = nullptr;
  QListWidget* CLBoxVisibleInKinds = nullptr;
  QListWidget* CLBoxVisibleOutKinds = nullptr;
  QCheckBox* CBoxShowTotal = nullptr;
  QCheckBox* CBoxStockAtEndDate = nullptr;
};

TItemTotalConfigDlg* ItemTotalConfigDlg();
