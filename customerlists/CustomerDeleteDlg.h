#pragma once
// TCustomerDeleteDlg "顧客の削除": deletes one customer after asking what becomes of the
// customer's settled slips (to the shop customer, to a chosen customer, deleted with the
// customer, or left alone); the deletion itself is DeleteCustomerWithSlips
// (CustomerDeletion.h), one transaction.
//
// TCustomerMaintenanceDlg "顧客データメンテナンス": the bulk deletion of the customers without
// any history, or without a visit since a date; their slips go to the shop customer and
// the deleted rows into a backup table (DeleteCustomersOfSelection).

#include "ui/controls/CustomSmallDlg.h"

#include "platform/rtl/DateUtils.h"

#include <QStringList>

#include <memory>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class TCustomer;
class TCustomerList;
class TStringGrid;
class TVesmarSlipList;
class TXvDatePicker;

class TCustomerDeleteDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCustomerDeleteDlg(QWidget* parent = nullptr);
  ~TCustomerDeleteDlg() override;

  // True when the customer was deleted (the caller removes it from its list).
  bool Execute(TCustomer* customer);
  // The steps of Execute, for the callers that drive the dialog themselves.
  void Reset(TCustomer* customer);
  // The confirmation and the deletion of OK; true when the customer was deleted.
  bool ButtonOKClick();
  void ButtonBrowseCustomerClick();
  // Takes the customer as the target of method 1 (refuses the customer being deleted).
  bool SetTarget(const TCustomer* target);
  void ButtonShowSlipListClick();
  void ButtonBackClick();
  int Method() const;
  void SetMethod(int method);

  QStackedWidget* Pages = nullptr;
  QWidget* SheetNoSlip = nullptr;
  QWidget* SheetSlipParam = nullptr;
  QWidget* SheetSlip = nullptr;
  QWidget* SheetMsg = nullptr;
  QLabel* LabelCustomerID = nullptr;
  QLabel* LabelCustomerName = nullptr;
  QLabel* LabelSlipCount = nullptr;
  QLabel* LabelSlipCount2 = nullptr;
  QLabel* LabelMsg = nullptr;
  QLabel* LabelConvertCustomer = nullptr;
  QRadioButton* RadioSlipMethod[4] = {};
  QButtonGroup* GroupMethod = nullptr;
  QGroupBox* GroupConvert = nullptr;
  TXvButton* ButtonBrowseCustomer = nullptr;
  TXvButton* ButtonShowSlipList = nullptr;
  TXvButton* ButtonBack = nullptr;
  TStringGrid* GridSlip = nullptr;

 private:
  void UpdateTargetLabel();
  TCustomer* FCustomer = nullptr;
  std::unique_ptr<TVesmarSlipList> FSlips;
  std::unique_ptr<TCustomer> FTarget;
};

TCustomerDeleteDlg* GetCustomerDeleteDlg();

class TCustomerMaintenanceDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TCustomerMaintenanceDlg(QWidget* parent = nullptr);
  ~TCustomerMaintenanceDlg() override;

  bool Execute();
  void Reset();
  // "次へ >>": the search on the first page, the deletion on the confirmation page, closing
  // on the result page.
  void ButtonOKClick();
  void ButtonBackClick();

  TCustomerList* Customers() const { return FCustomers.get(); }
  const QStringList& SearchSQL() const { return FSearchSQL; }
  const QString& BackupTable() const { return FBackupTable; }
  bool Finished() const { return FFinished; }

  QStackedWidget* Pages = nullptr;
  QWidget* SheetStart = nullptr;
  QWidget* SheetConfirm = nullptr;
  QWidget* SheetResult = nullptr;
  QRadioButton* RadioAll = nullptr;
  QRadioButton* RadioTerm = nullptr;
  QGroupBox* GroupTerm = nullptr;
  TXvDatePicker* DBoxStart = nullptr;
  QTreeWidget* ListVCustomer = nullptr;
  QLabel* PanelConfirm = nullptr;
  QLabel* LabelRes = nullptr;
  TXvButton* ButtonBack = nullptr;

 private:
  void Search();
  void Delete();
  std::unique_ptr<TCustomerList> FCustomers;
  QStringList FSearchSQL;
  QString FBackupTable;
  bool FFinished = false;
};

TCustomerMaintenanceDlg* GetCustomerMaintenanceDlg();
