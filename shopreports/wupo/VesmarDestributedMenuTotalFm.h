#pragma once
// TFormDistributedMenuTotal: the distributed-menu totals page of the Wupo chain's panel, whose
// button ("商品販売") the shop-report menu does not show. So far the period frame alone (a free
// range of days, this month at first, the shop and tax selectors) with a staff selector
// PanelStaff / ComboStaff in the option band that holds no entries yet.

#include "reports/VesmarCustomTermAnalyzeFm.h"

class QComboBox;
class QLabel;

class TFormDistributedMenuTotal : public TFormCustomTermAnalyze {
  Q_OBJECT
 public:
  explicit TFormDistributedMenuTotal(QWidget* parent = nullptr);

  // No figures yet: the print says so instead of printing nothing without a word.
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override;

  QWidget* PanelStaff = nullptr;
  QLabel* LabelStaff = nullptr;
  QComboBox* ComboStaff = nullptr;
};

// The one page, made on first use.
TFormDistributedMenuTotal* GetFormDistributedMenuTotal();
