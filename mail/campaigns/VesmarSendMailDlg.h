#pragma once
// TSendMailDlg "メール送信": the one place where the program sends e-mail. Three pages: the
// composer, the progress page and the confirmation page of a campaign send.
//
// A message goes out in ISO-2022-JP (subject and sender's name as B words, the body 7 bit,
// text/plain or, in HTML mode, text/html) with "X-Mailer: VESMAR" and no Message-ID of our
// own, over the settings of [SendMail] read at each send: TLS from the first byte when
// SMTPUseSSL is on (the certificate and its name verified; AUTH LOGIN then always), STARTTLS
// on the plain port when [SendMail] UseTLS is 1 (off by default, as the data exchange has
// it), POP before SMTP over POP3 (TLS from the first byte when PopUseSSL is on; there is no
// Simple MAPI here, so UseMAPI changes nothing). The window keeps painting while the
// client works: its progress events let the event loop paint (input stays blocked, the
// dialog is modal anyway).
//
// Safety: no header value carries CR, LF or NUL (the mail client makes them blanks), and
// every recipient passes CheckMailAddress (and holds no blank or control character) before
// it reaches RCPT; a recipient that does not is reported and nothing is sent to it.
//
// SMTP.log in the log folder: written only with EnabledLog on and SMTPUseSSL off, kept
// within MaxLogSize, the credentials of AUTH masked; it names customers' addresses, so it
// never gives rights to others.
//
// A send without a server or a sender says so (and names the settings tab) before trying.
// A POP-before-SMTP failure ends the send with "POP3 認証に失敗しました" and its cause on the
// progress page. A failed connection to the SMTP server raises ENetError to the caller with
// the cause in Japanese (not reached, login refused, certificate refused, no answer); a
// refused message is shown as "メールの送信に失敗しました" with the cause and gives false.
// libcurl's own texts go to the error log only.
//
// The campaign send keeps each recipient's result in DM_List the moment it is known: 3 (not
// known) while its mail is under way, then 1 sent, 2 refused, or 3 when the connection ended
// after the whole mail and before the answer (the server may have kept it). A campaign not
// stored yet is stored first. A run skips those sent and asks before mailing those not known;
// a connection that ends or a server that does not answer within one wait ends the run, and
// so does "中止" (or Escape) on the progress page; the rest stay for the next run.
//
// Every interactively or programmatically sent mail is filed in the mailbox's sent folder
// ("SENDED") under "SEND_" + yyyymmdd_hhnnsszzz; a mail of a millisecond whose ID the
// shop's mailbox holds already gets "_1", "_2" ..., so no copy replaces another. Campaign mails and the test mail
// are not filed.

#include "ui/controls/CustomSmallDlg.h"

#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QTextBrowser;
class TCustomer;
class TCustomerList;
class TDMAction;
class TLogFile;
class TSmtpClient;
struct TMailMessage;
struct TSendMailEnv;

class TSendMailDlg : public TCustomSmallDlg {
  Q_OBJECT
 public:
  explicit TSendMailDlg(QWidget* parent = nullptr);
  ~TSendMailDlg() override;

  // Interactive: the composer with the three texts, shown modally; true when a mail was
  // sent, and then the texts hold what the composer held. Not interactive: sends at once;
  // body comes back with the signature (when on) and one blank appended.
  bool SendMail(QString& to, QString& subject, bool interactive, QString& body);
  bool ComposeNew();
  bool ComposeTo(QString& to);
  // To the support address of RiZavore.ini, subject "問合せ".
  bool SendSupportRequest();
  // Asks for the address (proposal: FromAddress) and sends a test mail; not filed.
  bool SendTestMail();
  // 0 text (memo), 1 HTML (shown read-only in a browser view, from memory).
  void SetBodyMode(int mode);
  int BodyMode() const { return FBodyMode; }
  QString GetLogFileName() const;
  void SetLogFileName(const QString& fileName);

  // The campaign send: the confirmation page, then on 送信 one mail per customer of the
  // list over one connection; each customer's Tag becomes 1 (sent, Memo = the send record)
  // or 2 (failed). Gives the number of mails the server accepted while the dialog was open.
  int ExecuteBulkSend(TDMAction* campaign, TCustomerList* customers);
  // The run itself; gives the number of mails the server accepted in this run.
  int SendBulkMails(TDMAction* campaign, TCustomerList* customers);

  // The controls, named as the forms name them.
  QStackedWidget* PageControl = nullptr;
  QWidget* SheetMailEdit = nullptr;
  QWidget* SheetProgress = nullptr;
  QWidget* SheetConfirm = nullptr;
  QLineEdit* EBoxTo = nullptr;
  QLineEdit* EBoxSubject = nullptr;
  QPlainTextEdit* MemoBody = nullptr;
  QTextBrowser* WBBody = nullptr;
  TXvButton* ButtonAddressBook = nullptr;
  TXvButton* ButtonRegAddress = nullptr;
  TXvButton* ButtonEditAddress = nullptr;
  TXvButton* ButtonFixedWord = nullptr;
  QMenu* PopupFixedWord = nullptr;
  QLabel* LabelWait = nullptr;
  QWidget* PanelSendMail = nullptr;
  QProgressBar* GaugeSend = nullptr;
  QLabel* LabelSendStatus = nullptr;
  QWidget* PanelSendCustomers = nullptr;
  QProgressBar* PBarCustomers = nullptr;
  QLabel* LabelCustomerStatus = nullptr;
  QLabel* LabelResult = nullptr;
  QLabel* LabelConfirm = nullptr;
  TXvButton* ButtonConfig = nullptr;
  TXvButton* ButtonAbort = nullptr;  // "中止" on the progress page while a campaign runs

  void ButtonOKClick();
  void ButtonConfigClick();
  void ButtonAddressBookClick();
  void ButtonRegAddressClick();
  void ButtonEditAddressClick();
  void ButtonFixedWordClick();
  // index 0: the phrase editor; others insert the phrase at the caret.
  void FixedWordItemClick(int index);

 private:
  void PrepareDialog();
  void ShowProgressPage(bool bulk);
  // The message of Algorithms 3 (steps 1 to 6); body gets the signature and the blank.
  TMailMessage MakeMessage(const QString& to, const QString& subject, QString& body, bool withBcc,
                           const QString& contentType) const;
  // Every recipient of the message sendable; else false with the first bad one.
  static bool CheckRecipients(const TMailMessage& message, QString& bad);
  bool DoSend(const TMailMessage& message);
  void SetupConnection(TSmtpClient& smtp);
  bool PopBeforeSmtp(QString& error) const;
  void ShowResult(bool ok, const QString& text);
  // A copy of a sent mail in the mailbox's sent folder ("送信済み"), linked to the customer
  // when one is given (else found by the address); false when it could not be stored.
  bool FileSentCopy(const QString& to, const QString& subject, const QString& body, const TCustomer* customer = nullptr);
  void IdLogLogItem(const QString& line);
  void KeepPainting();
  void ProcessRunEvents();
  void reject() override;

  std::unique_ptr<TLogFile> FLog;
  int FBodyMode = 0;
  QString FHtmlBody;  // the caller's HTML in HTML mode
  bool FBulk = false;
  TDMAction* FAction = nullptr;        // not owned
  TCustomerList* FCustomers = nullptr;  // not owned
  bool FRunning = false;  // a campaign run is on
  bool FAbort = false;    // 中止 was pressed
  int FBulkAccepted = 0;  // mails accepted since ExecuteBulkSend opened the dialog
};

TSendMailDlg* GetSendMailDlg();

// What a send needs before it tries: empty when the server and the sender are set, else the
// staff's message naming the tab of the mail settings where the value is entered.
QString MissingSendMailSetting(const TSendMailEnv& env);

// Shows the composer filled in with an HTML body (the staff may change the recipient and the
// subject, and send with its button), the SMTP session log written into logFile whatever
// [SendMail] EnabledLog says; afterwards EnabledLog and the log file name are as they were
// and the dialog is back in text mode. True when the mail was sent, the texts then as sent.
// The purchase orders of the goods part go out this way.
bool SendHtmlMailWithLog(QString& to, QString& subject, QString& body, const QString& logFile);
