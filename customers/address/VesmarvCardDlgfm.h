#pragma once
// TvCardDlg "vCardデータ": what a vCard file holds, in a grid that lets the user send each
// telephone number and mail address to the customer's first or second field (or nowhere).
// Step 0 imports into a customer the caller has; step 1 first lets the user choose the
// customer: found by the quick search's word, or newly registered in the new-customer dialog
// of the customer editor's part, which the program connects at start
// (SetvCardNewCustomerDialog; until then "新規顧客登録" is disabled).
//
// Not yet: the tabs of the customers in the shop now and settled today (the slip lists of
// the front desk are not built), and the main window's watched-folder import.

#include "customers/address/vCardImportEntry.h"
#include "customers/address/vCardUtils.h"
#include "ui/controls/CustomSmallDlg.h"

#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QTreeWidget;
class TCustomer;
class TCustomerList;


class TvCardDlg : public TCustomSmallDlg {
 public:
  // Kinds of the grid's rows (the first cell's data).
  enum { vkName = 0, vkReading = 1, vkTel = 2, vkMail = 3 };

  explicit TvCardDlg(QWidget* parent = nullptr);
  ~TvCardDlg() override;

  void SetStep(int step);
  int Step() const { return FStep; }
  void SetMessage(const QString& text);
  // Loads the file (raising when it cannot be read or is no card) and runs the dialog.
  bool ExecuteFile(const QString& fileName);
  // Runs the dialog on a card already read (tests and the folder import).
  bool ExecuteCard();

  TvCard& Card() { return FCard; }
  const TvCardImportData& ImportData() const { return FImportData; }
  TCustomer* TargetCustomer() const { return FTarget; }
  bool TargetIsNew() const { return FTargetIsNew; }
  bool OpenCustomer() const;
  TCustomer* NewCustomer() const { return FNewCustomer.get(); }

  QStackedWidget* PageControl = nullptr;
  QWidget* SheetSearchCustomer = nullptr;
  QWidget* SheetGrid = nullptr;
  QLabel* LabelMessage = nullptr;
  QTableWidget* GridParamToSelectedCustomer = nullptr;
  QMenu* PopupTel = nullptr;
  QMenu* PopupMail = nullptr;
  QCheckBox* CBoxOpenCustomer = nullptr;
  QTabWidget* TabCustomer = nullptr;
  QLineEdit* EBoxSearchWord_Auto = nullptr;
  TXvButton* ButtonSearch = nullptr;
  QTreeWidget* ListSearch = nullptr;
  TXvButton* ButtonNewCustomer = nullptr;
  QLabel* LabelNewCustomer = nullptr;

  // The target of the selected row (0 none, 1 first field, 2 second); N1Click for
  // telephone rows, N2Click for mail rows.
  void N1Click(int target);
  void N2Click(int target);
  void ButtonSearchClick();
  void ButtonNewCustomerClick();
  void ButtonOKClick();
  // Column 3 of a row: its target.
  int RowTarget(int row) const;
  int RowKind(int row) const;

 protected:
  void FormCreate() override;

 private:
  void BuildGrid();
  void AddRow(const QString& caption, const QString& value, int kind, int target);
  void SetRowTarget(int row, int target);
  TCustomer* CurrentTarget(bool& isNew);

  TvCard FCard;
  TvCardImportData FImportData;
  std::unique_ptr<TCustomerList> FSearchList;
  std::unique_ptr<TCustomer> FNewCustomer;
  TCustomer* FTarget = nullptr;
  bool FTargetIsNew = false;
  int FStep = 0;
  bool FFirstPressDone = false;
};

TvCardDlg* GetvCardDlg();

// The new-customer dialog "新規顧客登録" on a copy of the card's customer; true on OK, the typed
// details then in the customer.
void SetvCardNewCustomerDialog(std::function<bool(TCustomer* customer)> dialog);
bool HasvCardNewCustomerDialog();
