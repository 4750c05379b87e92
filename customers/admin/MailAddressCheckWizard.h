#pragma once
// TMailAddressCheckWizard ("メールアドレスの保守"): keeps the customers' mail addresses
// usable for mail campaigns. Three jobs: the customers whose addresses came back as
// undeliverable mail, each address deleted or corrected one by one; a typed list of
// addresses deleted from every customer; the bulk correction of the customer data module.
//
// Bounces. The wizard asks OnCollectBounces (filled at start with the mail part's bounce
// reader over the shop's POP3 mailbox) for the failed addresses of the delivery-failure
// reports, one per report, in mailbox order. Without it, or when the mailbox cannot be read,
// the wizard says so and offers the other two jobs.
//
// An address that bounced several times gives one entry per (shop, customer, field), so it
// is deleted once; a field is cleared only while it still holds the bounced address
// (another PC may have corrected it meanwhile).

#include "ui/controls/XvButton.h"

#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;
class QStackedWidget;
class TStringGrid;
class TCustomerList;
class TCustomer;

class TMailAddressCheckWizard : public TXvModalForm {
  Q_OBJECT
 public:
  explicit TMailAddressCheckWizard(QWidget* parent = nullptr);
  ~TMailAddressCheckWizard() override;

  int Execute();

  static std::function<QStringList()> OnCollectBounces;

  QStackedWidget* Pages = nullptr;
  QWidget* SheetSelect = nullptr;
  QWidget* SheetErrorMail = nullptr;
  QWidget* SheetDel = nullptr;
  QWidget* SheetReset = nullptr;
  QWidget* SheetDone = nullptr;
  QWidget* SheetError = nullptr;
  QRadioButton* RadioCheckErrorMail = nullptr;
  QRadioButton* RadioDel = nullptr;
  QRadioButton* RadioReset = nullptr;
  QPlainTextEdit* MemoAddress = nullptr;
  QPlainTextEdit* MemoResetInfo = nullptr;
  QPlainTextEdit* MemoResult = nullptr;
  QPlainTextEdit* MemoError = nullptr;
  QLabel* LabelMailInfo = nullptr;
  QProgressBar* PBarMail = nullptr;
  TStringGrid* GridMail = nullptr;
  TXvButton* ButtonNext = nullptr;
  TXvButton* ButtonBack = nullptr;
  TXvButton* ButtonOK = nullptr;
  TXvButton* ButtonCancel = nullptr;

  TCustomerList* Customers() const { return FCustomers.get(); }
  QStringList ResultLines() const { return FResult; }

  void ButtonNextClick();
  void ButtonCancelClick();
  void ShowSheet(QWidget* sheet);
  // Grid editing: the deletion mark of a data row; a corrected address.
  void ToggleMark(int row);
  void CorrectAddress(int row, const QString& address);
  void EditAddressWithDialog(int row);

 private:
  void CheckErrorMails();
  void ProcessGrid();
  void FillGridRow(int row);
  void UpdateNext();
  void ShowDone(const QStringList& lines);
  void ShowError(const QString& text);

  std::unique_ptr<TCustomerList> FCustomers;
  QStringList FResult;
};

TMailAddressCheckWizard* GetMailAddressCheckWizard();
