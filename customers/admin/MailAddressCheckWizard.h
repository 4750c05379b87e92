#pragma once
// TMailAddressCheckWizard ("メールアドレスの保守"): keeps the customers' mail addresses
// usable for mail campaigns. Three jobs: the customers whose addresses came back as
// undeliverable mail, each address deleted or corrected one by one; a typed list of
// addresses deleted from every customer; the bulk correction of the customer data module.
//
// Bounces. The wizard reads the undeliverable-mail reports of the shop's POP3 mailbox
// ([SendMail] PopServer ...) with ReadBouncedAddresses: a report is a message from a mailer
// (MAILER-DAEMON, POSTMASTER, MAIL ADMINISTRATOR) with a delivery-status part whose
// Final-Recipient failed with a status of 5xx (or no status); one address per report, in
// mailbox order. OnCollectBounces replaces the reading (the mail subsystem, or a test).
//
// An address that bounced several times gives one entry per (shop, customer, field), so it
// is deleted once; a field is cleared only while it still holds the bounced address
// (another PC may have corrected it meanwhile).

#include "platform/net/Pop3Client.h"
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

// The failed address of every delivery-failure report in the mailbox, in mailbox order
// (lower case). Raises ENetError when the mailbox cannot be read.
QStringList ReadBouncedAddresses(const TPop3Account& account);
// The failed address of one message, empty when it is no delivery-failure report.
QString BouncedAddressOf(const QByteArray& message);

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
