#pragma once
// TTargetEditorForCarnow "店舗目標": the targets of this PC's shop for one month, a tab per
// visit type (technique sales and retail sales without tax, customers), and the shop's
// planned business days of the month. The visit types' targets add up to the shop's monthly
// target, the one that the monthly target list ("目標入力") edits: a save makes that target
// their sum, and a line under the fields says so. The shop is taken once, when the dialog is
// made.
//
// A change of tab or month and OK ask first whether to save a changed target (Yes saves, No
// drops the change, Cancel stays); the close box asks nothing and keeps nothing. A save
// replaces the visit type's target and the shop-month row; when either cannot be written,
// the staff are told once and the changes stay in the fields (nothing is marked saved).

#include "ui/controls/CustomSmallDlg.h"

#include "platform/rtl/DateUtils.h"

#include <memory>

class QGroupBox;
class QLabel;
class QMenu;
class QAction;
class QTabBar;
class TNValEdit;
class TNValEditC;
class TTargetForCarnow;
class TManthlyShopParamForCarnow;

class TTargetEditorForCarnow : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TTargetEditorForCarnow(QWidget* parent = nullptr);
  ~TTargetEditorForCarnow() override;

  QTabBar* TabsVisitType = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  TNValEditC* VBoxTechSalesWithoutTax = nullptr;
  TNValEditC* VBoxItemSalesWithoutTax = nullptr;
  QLabel* LabelTotalSalesWithoutTax = nullptr;
  TNValEdit* VBoxCustomerCount = nullptr;
  QLabel* LabelSalesPerCustomer = nullptr;
  QLabel* LabelStore = nullptr;  // the visit types' targets add up to the shop's monthly target
  QGroupBox* GroupBox2 = nullptr;
  TNValEdit* VBoxOpenDays = nullptr;
  // Beside 営業日数 while the month has no stored days: the number shown is the calendar's.
  QLabel* LabelOpenDaysSource = nullptr;
  TXvButton* ButtonMonthDirect = nullptr;
  QMenu* PopupMonth = nullptr;

  int ShopID = 0;
  int Year = 0;
  int Month = 0;

  // Another month than the one shown: it becomes the dialog's month, shown on the month
  // button as a pick from the month menu shows it, and its values are read.
  void SetMonth(int year, int month);
  // Shows the dialog; true when anything was saved while it was open.
  bool Execute();

  void LoadValues();
  // Saves the tab's target and the shop month; false without a shop or a tab, or when a write
  // failed (then the staff were told).
  bool SaveValues();
  // Asks about a changed target: true to go on (saved or dropped), false to stay.
  bool ConfirmSave();
  bool Modified() const;
  int VisitTypeIDOfTab(int index) const;

  void BuildMonthPopup(int year);
  void PopupMonthItemClick(QAction* item);
  void ButtonOKClick();

 protected:
  void FormCreate() override;

 private:
  void UpdateLabels();
  void MarkUnchanged();
  void TabChanged(int index);
  std::unique_ptr<TTargetForCarnow> FTarget;
  std::unique_ptr<TManthlyShopParamForCarnow> FShopMonth;
  bool FModified[4] = {false, false, false, false};
  bool FLoading = false;
  bool FSaved = false;
  // The month has no stored 営業日数: VBoxOpenDays holds the calendar's count, stored by OK.
  bool FDaysProposed = false;
  int FTabIndex = -1;
  bool FTabGuard = false;
};

TTargetEditorForCarnow* GetTargetEditorForCarnow();
