/*
 * Sends mail from one shared dialog: a mail composed on screen, a test mail, or a campaign run
 * over a customer list. A composed mail goes from ButtonOKClick, which checks the input, through
 * the non-interactive branch of SendMail to MakeMessage, DoSend and FileSentCopy. A campaign goes
 * from ExecuteBulkSend to SendBulkMails, which uses one connection for the whole run. Both paths
 * take account data from Environment->SendMail at the time of sending. Transfers block the main
 * thread, so events are pumped by hand; FRunning and FAbort decide what input is let in and when a
 * run stops.
 */
#include "mail/campaigns/VesmarSendMailDlg.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "core/support/VesmarUtils.h"
#include "core/support/XvUtils.h"
#include "database/exchange/VesmarCommunicateLog.h"
#include "mail/campaigns/CampaignDialogs.h"
#include "mail/campaigns/FixedWordGalleryEditorFm.h"
#include "mail/campaigns/VesmarActionDM.h"
#include "mail/campaigns/VesmarActions.h"
#include "mail/campaigns/VesmarMailAddressDlg.h"
#include "mail/transport/VesmarMailDm.h"
#include "mail/campaigns/VesmarMailConfigFm.h"
#include "mail/transport/VesmarMailUtils.h"
#include "platform/net/Pop3Client.h"
#include "platform/net/SmtpClient.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/VesmarDialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString SendMailCRLF = QStringLiteral("\r\n");

// The addresses of a list typed with ";" or "," between them (a name in double quotes may
// hold a comma).
QStringList SendMailAddresses(const QString& list) {
  TStringList l;
  l.SetCommaText(MailListToCommaText(list));
  QStringList out;
  // Blank pieces are dropped, so text made up of separators alone yields an empty list, which the
  // callers report as a missing recipient.
  for (int i = 0; i < l.Count(); ++i)
    if (!l[i].trimmed().isEmpty()) out << l[i].trimmed();
  return out;
}

// An address the envelope may carry: the program's own check, and nothing that could
// change the SMTP command (blanks, control characters, angle brackets).
bool SendMailAddressOk(const QString& address) {
  bool mobile = false;
  if (!CheckMailAddress(address, mobile)) return false;
  for (const QChar c : address)
    if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == u'<' || c == u'>') return false;
  return true;
}

// Body + line break + signature (when on), then one blank.
QString SendMailSignedBody(const QString& body, const TSendMailEnv& env) {
  // With the signature "S" switched on, the body "Hi" becomes "Hi", a line break, "S" and a blank;
  // with it off, "Hi" and a blank.
  QString out = body;
  if (env.EnabledSignature) out += SendMailCRLF + env.Signature;
  return out + u' ';
}

// Keeps the screen painted while a transfer blocks the main thread.
void SendMailProcessEvents() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// What the staff are told of a mail the server did not take (the engine's text goes to the
// error log).
QString SendMailFailureText(const ENetError& e) {
  // Logged before the cases are told apart, so the technical text is kept whichever message the
  // staff get to see.
  AddErrorLogLine(QStringLiteral(" [Mail] メールの送信 (curl %1): ").arg(e.CurlCode) + e.Message());
  // Refused means the server answered, so its reply code is shown. Unknown means the mail may have
  // arrived, and the text asks the staff to check before sending again. What is left is a timeout
  // or a lost connection, where sending again is the advice.
  if (const auto* s = dynamic_cast<const ESmtpSendError*>(&e)) {
    if (s->Outcome == ESmtpSendError::Refused)
      return QStringLiteral("送信メールサーバがメールを受け付けませんでした（応答 %1）。\r\n宛先のメールアドレスを確かめてください。")
          .arg(s->ReplyCode);
    if (s->Outcome == ESmtpSendError::Unknown)
      return QStringLiteral("送信メールサーバの応答がないまま接続が切れました。メールは届いている場合があります。\r\n"
                            "宛先に届いたかを確かめてから、必要ならもう一度送信してください。");
    if (s->CurlCode == 28 /* CURLE_OPERATION_TIMEDOUT */) return MailServerErrorText(28, TMailServerKind::Smtp, QString());
    return QStringLiteral("送信メールサーバとの接続が切れたため、メールを送信できませんでした。\r\nもう一度送信してください。");
  }
  return e.Message();  // the program's own check of an address
}

}  // namespace

// Returns the message for the first setting found missing, or an empty string when sending can be
// tried. A value of blanks counts as missing, since both values are trimmed before use. The single
// send, the test mail and the campaign run all ask here before they touch the network.
QString MissingSendMailSetting(const TSendMailEnv& env) {
  if (env.SMTPServer.trimmed().isEmpty())
    return QStringLiteral("送信メールサーバが設定されていません。\r\n"
                          "「メール環境設定」（「送信設定」ボタン）の「接続」タブで、送信メールサーバのサーバ名を入力してください。");
  if (env.FromAddress.trimmed().isEmpty())
    return QStringLiteral("送信元アドレスが設定されていません。\r\n"
                          "「メール環境設定」（「送信設定」ボタン）の「一般」タブで、送信元アドレスを入力してください。");
  return {};
}

// Builds three pages in a stack, the composer, the progress page and the campaign confirmation,
// and code alone switches between them. Texts and button states left by an earlier use are not
// dealt with here but in PrepareDialog.
TSendMailDlg::TSendMailDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("SendMailDlg"));
  setWindowTitle(QStringLiteral("メール送信"));
  SetHeaderText(QStringLiteral("メールの送信を行います"));
  resize(620, 520);

  auto* body = new QWidget;
  auto* outer = new QVBoxLayout(body);
  PageControl = new QStackedWidget(body);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  outer->addWidget(PageControl);

  // ---- the composer
  SheetMailEdit = new QWidget;
  SheetMailEdit->setObjectName(QStringLiteral("SheetMailEdit"));
  auto* grid = new QGridLayout(SheetMailEdit);
  auto button = [](QWidget* parent, const char* name, const QString& caption, const QString& hint) {
    auto* b = new TXvButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->setToolTip(hint);
    b->setMinimumSize(64, 25);
    return b;
  };
  grid->addWidget(new QLabel(QStringLiteral("宛先："), SheetMailEdit), 0, 0);
  EBoxTo = new QLineEdit(SheetMailEdit);
  EBoxTo->setObjectName(QStringLiteral("EBoxTo"));
  ApplyImeMode(EBoxTo, imClose);
  grid->addWidget(EBoxTo, 0, 1);
  auto* addressButtons = new QHBoxLayout;
  ButtonAddressBook = button(SheetMailEdit, "ButtonAddressBook", QStringLiteral("選択"), QStringLiteral("アドレスを選択します"));
  ButtonRegAddress = button(SheetMailEdit, "ButtonRegAddress", QStringLiteral("登録"), QStringLiteral("アドレスを登録します"));
  ButtonEditAddress = button(SheetMailEdit, "ButtonEditAddress", QStringLiteral("管理"),
                             QStringLiteral("登録されているアドレスの編集や削除を行います"));
  for (TXvButton* b : {ButtonAddressBook, ButtonRegAddress, ButtonEditAddress}) addressButtons->addWidget(b);
  grid->addLayout(addressButtons, 0, 2);
  grid->addWidget(new QLabel(QStringLiteral("件名："), SheetMailEdit), 1, 0);
  EBoxSubject = new QLineEdit(SheetMailEdit);
  EBoxSubject->setObjectName(QStringLiteral("EBoxSubject"));
  grid->addWidget(EBoxSubject, 1, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("本文："), SheetMailEdit), 2, 0, Qt::AlignTop);
  MemoBody = new QPlainTextEdit(SheetMailEdit);
  MemoBody->setObjectName(QStringLiteral("MemoBody"));
  MemoBody->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoBody->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid->addWidget(MemoBody, 2, 1, 1, 2);
  WBBody = new QTextBrowser(SheetMailEdit);
  WBBody->setObjectName(QStringLiteral("WBBody"));
  WBBody->setMinimumHeight(225);
  // A click on a link in the shown HTML would otherwise make the browser widget leave the mail for
  // the link's target.
  WBBody->setOpenLinks(false);
  WBBody->hide();
  grid->addWidget(WBBody, 3, 1, 1, 2);
  ButtonFixedWord = button(SheetMailEdit, "ButtonFixedWord", QStringLiteral("定型文"), QStringLiteral("定型文を挿入します"));
  grid->addWidget(ButtonFixedWord, 4, 1, Qt::AlignLeft);
  PopupFixedWord = new QMenu(this);
  PopupFixedWord->setObjectName(QStringLiteral("PopupFixedWord"));
  grid->setRowStretch(2, 1);
  grid->setRowStretch(3, 1);
  PageControl->addWidget(SheetMailEdit);

  // ---- the progress page
  SheetProgress = new QWidget;
  SheetProgress->setObjectName(QStringLiteral("SheetProgress"));
  auto* progress = new QVBoxLayout(SheetProgress);
  LabelWait = new QLabel(QStringLiteral("メールを送信しています\nしばらくお待ちください"), SheetProgress);
  LabelWait->setObjectName(QStringLiteral("LabelWait"));
  LabelWait->setAlignment(Qt::AlignCenter);
  progress->addWidget(LabelWait);
  // The bar and label pointers are passed by reference, so one lambda builds both panels and fills
  // the matching members.
  auto panel = [this](const char* name, QProgressBar*& bar, const char* barName, QLabel*& label, const char* labelName) {
    auto* p = new QWidget(SheetProgress);
    p->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(p);
    bar = new QProgressBar(p);
    bar->setObjectName(QString::fromLatin1(barName));
    bar->setRange(0, 10);
    bar->setValue(0);
    label = new QLabel(p);
    label->setObjectName(QString::fromLatin1(labelName));
    l->addWidget(bar);
    l->addWidget(label);
    return p;
  };
  PanelSendMail = panel("PanelSendMail", GaugeSend, "GaugeSend", LabelSendStatus, "LabelSendStatus");
  PanelSendCustomers = panel("PanelSendCustomers", PBarCustomers, "PBarCustomers", LabelCustomerStatus, "LabelCustomerStatus");
  progress->addWidget(PanelSendMail);
  progress->addWidget(PanelSendCustomers);
  ButtonAbort = new TXvButton(PanelSendCustomers);
  ButtonAbort->setObjectName(QStringLiteral("ButtonAbort"));
  ButtonAbort->SetCaption(QStringLiteral("中止"));
  ButtonAbort->setToolTip(QStringLiteral("送信を中止します（送信中のメールは最後まで待ちません）"));
  ButtonAbort->setMinimumSize(83, 25);
  ButtonAbort->hide();
  PanelSendCustomers->layout()->addWidget(ButtonAbort);
  // The click merely raises the flag. SendBulkMails looks at it between mails and the SMTP client
  // asks for it through OnCheckAbort.
  ButtonAbort->OnClick = [this](QObject*) { FAbort = true; };
  LabelResult = new QLabel(SheetProgress);
  LabelResult->setObjectName(QStringLiteral("LabelResult"));
  LabelResult->setWordWrap(true);
  LabelResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
  progress->addWidget(LabelResult, 1, Qt::AlignTop);
  PageControl->addWidget(SheetProgress);

  // ---- the confirmation page of a campaign
  SheetConfirm = new QWidget;
  SheetConfirm->setObjectName(QStringLiteral("SheetConfirm"));
  auto* confirm = new QVBoxLayout(SheetConfirm);
  LabelConfirm = new QLabel(QStringLiteral("選択した顧客にメールを送信します\n\nよろしければ、「送信」を押してください"), SheetConfirm);
  LabelConfirm->setObjectName(QStringLiteral("LabelConfirm"));
  LabelConfirm->setAlignment(Qt::AlignCenter);
  confirm->addWidget(LabelConfirm);
  PageControl->addWidget(SheetConfirm);
  SetBodyWidget(body);

  ButtonConfig = new TXvButton(PanelDialogBottom);
  ButtonConfig->setObjectName(QStringLiteral("ButtonConfig"));
  ButtonConfig->SetCaption(QStringLiteral("送信設定"));
  ButtonConfig->setGeometry(12, 4, 83, 25);
  ButtonOK->SetCaption(QStringLiteral("送信"));
  // Without a modal result the button does not close the dialog: ButtonOKClick runs, and a failed
  // check leaves the composer open. After a successful send it is the close button that returns
  // mrOk.
  ButtonOK->SetModalResult(mrNone);
  ButtonCancel->SetCaption(QStringLiteral("閉じる"));

  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ButtonConfig->OnClick = [this](QObject*) { ButtonConfigClick(); };
  ButtonAddressBook->OnClick = [this](QObject*) { ButtonAddressBookClick(); };
  ButtonRegAddress->OnClick = [this](QObject*) { ButtonRegAddressClick(); };
  ButtonEditAddress->OnClick = [this](QObject*) { ButtonEditAddressClick(); };
  ButtonFixedWord->OnClick = [this](QObject*) { ButtonFixedWordClick(); };

  // Environment is tested here, so the dialog can be created before the settings exist; the log
  // directory is then taken as empty.
  FLog = std::make_unique<TLogFile>(IncludeTrailingPathDelimiter(Environment ? Environment->LogDir : QString()) +
                                    QStringLiteral("SMTP.log"));
  FLog->Kind = TSharedFileKind::CustomerData;
  if (Environment) FLog->MaxSize = Environment->SendMail.MaxLogSize;
}

TSendMailDlg::~TSendMailDlg() = default;

QString TSendMailDlg::GetLogFileName() const { return FLog->FileName; }

void TSendMailDlg::SetLogFileName(const QString& fileName) { FLog->SetFileName(fileName); }

// Any value other than 1 counts as plain text. In HTML mode the body is displayed but not
// editable, and the fixed phrases are hidden because they are inserted into MemoBody.
// PrepareDialog does not reset the mode, so whoever sets 1 has to set 0 again.
void TSendMailDlg::SetBodyMode(int mode) {
  FBodyMode = mode == 1 ? 1 : 0;
  WBBody->setVisible(FBodyMode == 1);
  MemoBody->setVisible(FBodyMode == 0);
  ButtonFixedWord->setVisible(FBodyMode == 0);
}

// Undoes what the last use left behind, including a hidden send button and a close button that
// returns mrOk. It also clears the campaign state, without which ButtonOKClick would take the bulk
// branch for an ordinary mail. The address book is read again, so it holds what is stored now.
// Callers set their own values after this call.
void TSendMailDlg::PrepareDialog() {
  FBulk = false;
  FAction = nullptr;
  FCustomers = nullptr;
  EBoxTo->clear();
  EBoxSubject->clear();
  MemoBody->clear();
  FHtmlBody.clear();
  ButtonOK->SetCaption(QStringLiteral("送信"));
  if (GetDModuleAction()) GetDModuleAction()->LoadMailAddresses(MailAddresses);
  ButtonOK->SetModalResult(mrNone);
  ButtonCancel->SetModalResult(mrCancel);
  ButtonOK->show();
  ButtonOK->setEnabled(true);
  GaugeSend->setValue(0);
  LabelResult->clear();
}

// ---------------------------------------------------------------- interactive use

bool TSendMailDlg::SendMail(QString& to, QString& subject, bool interactive, QString& body) {
  // One method serves both halves of a send. With interactive set it shows the composer; the send
  // button there calls it again with the flag off, and that call does the transfer.
  if (!interactive) {
    QString sent = body;
    const TMailMessage m = MakeMessage(to, subject, sent, true, FBodyMode == 1 ? "text/html" : "text/plain");
    // The caller gets back the text as sent, with the signature, and the filed copy uses the same
    // text. ButtonOKClick passes a local copy, so a second attempt does not sign the text twice.
    body = sent;
    if (!DoSend(m)) return false;
    // A copy that cannot be filed does not make the send a failure, since the mail has already
    // gone out. The note is added to the success message and the result stays true.
    if (!FileSentCopy(to, subject, body))
      ShowResult(true, LabelResult->text() + SendMailCRLF + QStringLiteral("（送信済みメールの保存に失敗しました）"));
    return true;
  }
  PrepareDialog();
  EBoxTo->setText(to);
  EBoxSubject->setText(subject);
  if (FBodyMode == 1) {
    // Shown straight from memory: no copy of the order sheet is left in the temporary folder.
    FHtmlBody = body;
    WBBody->setHtml(body);
  } else {
    MemoBody->setPlainText(body);
  }
  PageControl->setCurrentWidget(SheetMailEdit);
  ButtonOK->SetCaption(QStringLiteral("送信"));
  // After a successful send ButtonOKClick makes the close button return mrOk, so true here means
  // that a mail went out, not merely that the dialog was closed. The caller then gets the fields
  // as they were typed, without the signature.
  if (ShowModal() != mrOk) return false;
  to = EBoxTo->text();
  subject = EBoxSubject->text();
  body = FBodyMode == 1 ? FHtmlBody : MemoBody->toPlainText();
  return true;
}

bool TSendMailDlg::ComposeNew() {
  QString to, subject, body;
  return SendMail(to, subject, true, body);
}

// The address works both ways: it fills the recipient field, and after a successful send it holds
// what the field contained then.
bool TSendMailDlg::ComposeTo(QString& to) {
  QString subject, body;
  return SendMail(to, subject, true, body);
}

bool TSendMailDlg::SendSupportRequest() {
  QString to = Environment->RiZavore.SupportMail;
  QString subject = QStringLiteral("問合せ");
  QString body;
  return SendMail(to, subject, true, body);
}

// The button has two meanings. On the confirmation page of a campaign it starts the run; in the
// composer it checks the input from cheap to costly, asks for confirmation and sends. A check that
// fails returns with the composer still open and its text intact.
void TSendMailDlg::ButtonOKClick() {
  if (FBulk) {
    // The count is collected for ExecuteBulkSend to return. If the run ends with an exception, the
    // lines below are skipped and the send button stays visible.
    FBulkAccepted += SendBulkMails(FAction, FCustomers);
    ButtonOK->hide();
    ButtonCancel->SetModalResult(mrOk);
    return;
  }
  // Sending is possible from the composer alone, so a click while the progress page is shown does
  // nothing.
  if (PageControl->currentWidget() != SheetMailEdit) return;
  const QString subject = EBoxSubject->text();
  // The limit counts bytes in code page 932, where a full-width character takes two: 18 kanji make
  // 36 and pass, 19 make 38 and are refused. A campaign run shortens the subject instead.
  if (Cp932Length(subject) > 36) {
    ShowWarning(QStringLiteral("件名の文字数を短くしてください") + SendMailCRLF + QStringLiteral("件名：") + subject);
    return;
  }
  const QStringList to = SendMailAddresses(EBoxTo->text());
  if (to.isEmpty()) {
    ShowWarning(QStringLiteral("宛先のメールアドレスを入力してください"));
    return;
  }
  // One bad address refuses the whole mail before anything is sent, and the message names it. The
  // BCC addresses are not looked at here; CheckRecipients covers them on the finished message.
  for (const QString& a : to)
    if (!SendMailAddressOk(a)) {
      ShowWarning(QStringLiteral("宛先のメールアドレスが正しくありません") + SendMailCRLF + a + SendMailCRLF +
                  QStringLiteral("アドレスを確認して、もう一度送信してください"));
      return;
    }
  if (const QString missing = MissingSendMailSetting(Environment->SendMail); !missing.isEmpty()) {
    ShowWarning(missing);
    return;
  }
  if (Dialogs().MessageDlg(QStringLiteral("メールを送信します。よろしいですか？"), TMsgDlgType::mtInformation, mbYes | mbCancel) !=
      mrYes)
    return;
  // SendMail writes into its arguments, so it gets local copies and the fields on the screen keep
  // what was typed.
  QString toText = EBoxTo->text(), subjectText = subject;
  QString body = FBodyMode == 1 ? FHtmlBody : MemoBody->toPlainText();
  if (SendMail(toText, subjectText, false, body)) {
    ButtonOK->hide();
    ButtonCancel->SetModalResult(mrOk);
  }
}

// ---------------------------------------------------------------- building and sending

TMailMessage TSendMailDlg::MakeMessage(const QString& to, const QString& subject, QString& body, bool withBcc,
                                       const QString& contentType) const {
  // Builds the message from the settings in force now. The body argument is changed in place to
  // the signed text, so a caller that files or records the mail afterwards uses the text that was
  // sent.
  const TSendMailEnv& env = Environment->SendMail;
  TMailMessage m;
  m.Subject = subject;  // ISO-2022-JP B words; control characters become blanks
  m.To = SendMailAddresses(to);
  // BCC needs both the caller's consent and the setting. A campaign run asks for it with its first
  // mail alone, so the BCC addresses do not receive one copy for each customer.
  if (withBcc && env.EnabledBCC) m.Bcc = SendMailAddresses(env.BCC);
  m.FromName = env.FromName;
  m.FromAddress = env.FromAddress.trimmed();
  body = SendMailSignedBody(body, env);
  m.Body = body;
  m.ContentType = contentType.toLatin1();
  m.Mailer = QStringLiteral("VESMAR");
  m.WithMessageID = false;
  m.Date = QDateTime::currentDateTime();
  return m;
}

// Two failures are told apart through bad: it is empty when there is no recipient at all, and
// otherwise holds the first address that fails the check. The To list is searched before the BCC
// list.
bool TSendMailDlg::CheckRecipients(const TMailMessage& message, QString& bad) {
  if (message.To.isEmpty()) {
    bad.clear();
    return false;
  }
  for (const QStringList* list : {&message.To, &message.Bcc})
    for (const QString& a : *list)
      if (!SendMailAddressOk(a)) {
        bad = a;
        return false;
      }
  return true;
}

// Switches to the progress page and shows one of its two panels. It paints at once, because the
// connection that follows blocks the main thread and the page would otherwise appear late.
void TSendMailDlg::ShowProgressPage(bool bulk) {
  PanelSendMail->setVisible(!bulk);
  PanelSendCustomers->setVisible(bulk);
  if (bulk) LabelCustomerStatus->clear();
  PageControl->setCurrentWidget(SheetProgress);
  LabelResult->clear();
  LabelSendStatus->clear();
  KeepPainting();
}

// repaint draws this widget immediately; the event round then handles what else is pending,
// without letting user input in.
void TSendMailDlg::KeepPainting() {
  repaint();
  SendMailProcessEvents();
}

void TSendMailDlg::ShowResult(bool ok, const QString& text) {
  LabelResult->setStyleSheet(ok ? QStringLiteral("color: blue;") : QStringLiteral("color: red;"));
  LabelResult->setText(text);
}

// Fills the client from the settings and hooks the progress display to it. The callbacks hold this
// dialog's pointer, so the client must not outlive the dialog; both callers keep it as a local
// variable.
void TSendMailDlg::SetupConnection(TSmtpClient& smtp) {
  const TSendMailEnv& env = Environment->SendMail;
  smtp.Account.Host = env.SMTPServer.trimmed();
  smtp.Account.Port = env.SMTPPortNo;
  smtp.Account.UserName = env.SMTPUserName;
  smtp.Account.Password = env.SMTPPassword;
  // With TLS the server is always asked to authenticate.
  smtp.Account.Auth = env.EnabledSMTPAuth || env.SMTPUseSSL ? TSmtpAccount::TAuth::Login : TSmtpAccount::TAuth::None;
  smtp.Account.ImplicitTls = env.SMTPUseSSL;
  // UseTls is read straight from the settings store, is off when the key is absent, and is
  // considered only when SSL from the first byte is off, so the two modes are not requested
  // together.
  smtp.Account.UseTls =
      !env.SMTPUseSSL && Environment->ReadString(QStringLiteral("SendMail"), QStringLiteral("UseTLS"), QStringLiteral("0")) == u"1";
  smtp.Timeouts = MailTimeouts();
  // A size of zero or less falls back to 2097152, that is 2 * 1024 * 1024 bytes.
  FLog->MaxSize = env.MaxLogSize > 0 ? env.MaxLogSize : 2097152;
  // The log is kept only for plain connections.
  if (env.EnabledLog && !env.SMTPUseSSL)
    smtp.OnProtocolLine = [this](const QString& line) { IdLogLogItem(line); };
  // The progress bar counts in int, so a larger size is capped at INT_MAX, and a size below 1
  // gives a nominal range of 10. A range of 0 to 0 would turn the bar into a busy indicator.
  smtp.OnWorkBegin = [this](qint64 size) {
    GaugeSend->setRange(0, size < 1 ? 10 : static_cast<int>(std::min<qint64>(size, INT_MAX)));
    GaugeSend->setValue(0);
    LabelSendStatus->setText(QStringLiteral("送信開始"));
    ProcessRunEvents();
  };
  smtp.OnWork = [this](qint64 sent) {
    // Capped at the maximum because QProgressBar ignores a value outside its range, and the bar
    // would stand still.
    GaugeSend->setValue(static_cast<int>(std::min<qint64>(sent, GaugeSend->maximum())));
    ProcessRunEvents();
  };
  smtp.OnWorkEnd = [this] {
    GaugeSend->setValue(GaugeSend->maximum());
    LabelSendStatus->setText(QStringLiteral("送信終了"));
    ProcessRunEvents();
  };
  smtp.OnCheckAbort = [this] { return FAbort; };
}

void TSendMailDlg::IdLogLogItem(const QString& line) {
  // The mail client masks the AUTH exchange before a line reaches here.
  FLog->Add(line);
}

// Signs in to the mailbox and leaves again without fetching anything; the sign-in is what a server
// with this rule wants to see before it accepts mail. It therefore has to run before the SMTP
// connection is made. Returns true at once when the setting is off, and fills error when it
// returns false.
bool TSendMailDlg::PopBeforeSmtp(QString& error) const {
  const TSendMailEnv& env = Environment->SendMail;
  if (!env.PopBeforeSMTP) return true;
  // Without Simple MAPI the mailbox is always asked over POP3.
  TPop3Client pop;
  pop.Account.Host = env.PopServer.trimmed();
  pop.Account.Port = env.PopPortNo;
  pop.Account.UserName = env.PopUserName;
  pop.Account.Password = env.PopPassword;
  pop.Account.ImplicitTls = env.PopUseSSL;
  pop.Timeouts = MailTimeouts();
  try {
    pop.Connect();
    pop.Quit();
    return true;
  } catch (const ENetError& e) {
    AddErrorLogLine(QStringLiteral(" [Mail] POP before SMTP (curl %1): ").arg(e.CurlCode) + e.Message());
    error = MailServerErrorText(e.CurlCode, TMailServerKind::Pop3, pop.Account.Host);
    pop.Quit();
    return false;
  } catch (const std::exception& e) {
    error = ExceptionMessage(e);
    pop.Quit();
    return false;
  }
}

// Sends one message over a connection of its own. A failure is reported in two ways: missing
// settings, a bad address, a POP failure or a failed transfer are shown here and give false, while
// a failed connection to the SMTP server leaves as an exception that the caller has to expect.
bool TSendMailDlg::DoSend(const TMailMessage& message) {
  // Checked before the page is switched, so the composer stays in view when a setting is missing.
  if (const QString missing = MissingSendMailSetting(Environment->SendMail); !missing.isEmpty()) {
    ShowWarning(missing);  // nothing tried
    return false;
  }
  ShowProgressPage(false);
  QString bad;
  if (!CheckRecipients(message, bad)) {
    ShowResult(false, QStringLiteral("メールの送信に失敗しました") + SendMailCRLF + SendMailCRLF +
                          (bad.isEmpty() ? QStringLiteral("宛先がありません。") : QStringLiteral("メールアドレスが正しくありません：") + bad));
    return false;
  }
  TSmtpClient smtp;
  SetupConnection(smtp);
  AutoDialConnect();
  // The destructor undoes the dial-up connection and the wait cursor on each way out, exceptions
  // included, and flushes the log lines gathered so far, so a failed send leaves its log too. The
  // object is created right after AutoDialConnect, with the cursor set next; a return put in
  // between would restore a cursor that was never set.
  struct THangup {
    ~THangup() {
      QApplication::restoreOverrideCursor();
      AutoDialHangup();
      if (Log->Lines.Count() > 0) Log->Flush();
    }
    TLogFile* Log;
  } hangup{FLog.get()};
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString popError;
  if (!PopBeforeSmtp(popError)) {
    ShowResult(false, QStringLiteral("POP3 認証に失敗しました") + SendMailCRLF + SendMailCRLF + popError);
    return false;
  }
  // Connecting has its own try block because its error goes on to the caller, whereas an error
  // while sending becomes a text on the progress page.
  try {
    smtp.Connect();
  } catch (const ENetError& e) {
    RaiseMailServerError(e, TMailServerKind::Smtp, smtp.Account.Host);  // to the caller
  }
  bool sent = false;
  QString error;
  try {
    smtp.Send(message);
    sent = true;
  } catch (const ENetError& e) {
    error = SendMailFailureText(e);
  } catch (const std::exception& e) {
    error = ExceptionMessage(e);
  }
  // Reached after success and failure alike, because both handlers above end by filling error and
  // not by leaving the method.
  smtp.Disconnect();
  if (sent) {
    GaugeSend->setValue(GaugeSend->maximum());
    ShowResult(true, QStringLiteral("メールの送信が完了しました"));
  } else {
    ShowResult(false, QStringLiteral("メールの送信に失敗しました") + SendMailCRLF + SendMailCRLF + error);
  }
  return sent;
}

// Stores a copy of a sent mail in the sent folder and returns whether that worked. A campaign run
// passes the customer, so the copy can be tied to him; without one, or with an ID below 1, the
// copy keeps no customer data.
bool TSendMailDlg::FileSentCopy(const QString& to, const QString& subject, const QString& body, const TCustomer* customer) {
  TMail mail;
  if (customer && customer->ID() >= 1) {
    mail.Customer->Shop = customer->Shop;
    mail.Customer->SetID(customer->ID());
    mail.Customer->SetFullName(customer->GetFullName());
  }
  mail.FolderID = TDModuleMail::GetSendedFolderID();
  // Taken once, so the message ID and the time shown for the mail come from the same moment.
  const TDateTime now = Now();
  // Two mails of one millisecond (of this dialog, another one or another PC) never share
  // an ID: the mailbox gives the next free one.
  mail.MessageID = GetDModuleMail()->NewSentMailID(now);
  mail.ReceiveTime = now;
  mail.To = to;
  // The subject as the recipient reads it: a control character went out as a blank.
  mail.Subject = subject;
  for (QChar& c : mail.Subject)
    if (c.category() == QChar::Other_Control) c = u' ';
  mail.From = Environment->SendMail.FromAddress;
  TStringList lines;
  lines.SetText(body);
  for (int i = 0; i < lines.Count(); ++i) mail.Body << lines[i];
  return GetDModuleMail()->AddSentMail(&mail);
}

// Sends a short mail with the settings in Environment->SendMail, which ButtonTestClick has
// replaced by the values on its screen for this call. The sender's own address is offered as the
// recipient. In contrast to SendMail, no copy is filed.
bool TSendMailDlg::SendTestMail() {
  const TSendMailEnv& env = Environment->SendMail;
  if (const QString missing = MissingSendMailSetting(env); !missing.isEmpty()) {
    ShowWarning(missing);
    return false;
  }
  QString address = env.FromAddress;
  if (!Dialogs().InputQuery(QStringLiteral("テスト送信"), QStringLiteral("テストメールの送信先アドレスを指定してください"), address))
    return false;
  PrepareDialog();
  // In this format mm is the month and nn the minutes.
  QString body = QStringLiteral("これはテストメールです!") + SendMailCRLF + QStringLiteral("送信日時：") +
                 FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss"), Now());
  const TMailMessage m = MakeMessage(address, QStringLiteral("テストメール"), body, true, QStringLiteral("text/plain"));
  // Has to follow PrepareDialog, which shows the button again. There is nothing further to send
  // from this window.
  ButtonOK->hide();
  // The window is first shown without a modal loop, so that DoSend can run while its progress is
  // visible. It is then hidden and shown modally, which keeps the result on the screen until the
  // user closes it.
  show();
  bool sent = false;
  try {
    sent = DoSend(m);
  } catch (...) {
    // A failed connection arrives here as an exception. The window is hidden before it is passed
    // on, or it would stay open with nobody waiting for it.
    hide();
    throw;
  }
  hide();
  ShowModal();
  return sent;
}

// ---------------------------------------------------------------- the campaign send

int TSendMailDlg::ExecuteBulkSend(TDMAction* campaign, TCustomerList* customers) {
  // Comes first because it clears FBulk, FAction and FCustomers, which are set for this run below.
  PrepareDialog();
  PageControl->setCurrentWidget(SheetConfirm);
  FAction = campaign;
  FCustomers = customers;
  FBulk = true;
  FBulkAccepted = 0;
  // The run starts from the send button inside this modal loop. The count returned is therefore
  // right even when the dialog is closed without OK, and it is 0 when nothing was started.
  ShowModal();
  return FBulkAccepted;
}

void TSendMailDlg::ProcessRunEvents() {
  // During a campaign run the staff may press 中止 (the dialog is modal, its other buttons
  // are disabled); otherwise input waits until the send is over.
  QCoreApplication::processEvents(FRunning ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void TSendMailDlg::reject() {
  if (FRunning) {
    FAbort = true;  // Escape or the window's close button stop the run; the dialog stays
    return;
  }
  TCustomSmallDlg::reject();
}

// Mails the campaign to the customers one after another over a single connection and returns how
// many the server accepted. The state of each customer is in his Tag: dmDone is skipped, dmUnknown
// is sent again if the staff agree, and the others are tried. Before a mail goes out the customer
// is claimed, and afterwards the outcome is stored at once, so a run that breaks off can be
// continued by starting it again.
int TSendMailDlg::SendBulkMails(TDMAction* campaign, TCustomerList* customers) {
  const TSendMailEnv& env = Environment->SendMail;
  if (const QString missing = MissingSendMailSetting(env); !missing.isEmpty()) {
    ShowWarning(missing);  // nothing tried, nobody marked
    return 0;
  }
  const int n = customers ? customers->Count() : 0;
  // A run of a campaign sent before: those sent are skipped; those whose mail may have gone
  // out (the connection ended before the server's answer) only when the staff say so.
  int unknown = 0;
  for (int i = 0; i < n; ++i)
    if (customers->GetItem(i)->Tag == dmUnknown) ++unknown;
  // Asked once for the whole run, before anything is sent. When nobody is in doubt there is no
  // question and the value is false.
  const bool resendUnknown =
      unknown > 0 &&
      Dialogs().MessageDlg(QStringLiteral("前回の送信で、%1 人の顧客へのメールは届いたかどうか分かりません"
                                          "（サーバーの応答の前に接続が切れました）。\r\n"
                                          "この顧客にも、もう一度送信しますか？\r\n"
                                          "「いいえ」を選ぶと、この顧客には送信しません。")
                               .arg(unknown),
                           TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
  // Each result is stored the moment it is known; a campaign not stored yet is stored first
  // (and numbered), so that its results have their rows.
  TDModuleAction* store = campaign ? GetDModuleAction() : nullptr;
  // Up to here nothing is connected and nobody is marked, so giving up leaves no trace to clean
  // up.
  if (store && campaign->ID() <= 0 && store->SaveDMAction(campaign) < 0) {
    ShowWarning(QStringLiteral("送信の記録を保存できないため、送信しませんでした。\r\n"
                               "データフォルダに書き込めるかを確かめてから、もう一度送信してください。"));
    return 0;
  }
  // A result that cannot be stored is logged and the run goes on, as the mail itself cannot be
  // taken back. Without a campaign there is nothing to store.
  auto keep = [&](TCustomer* customer) {
    if (store && !store->SaveDMCustomerStatus(campaign, customer))
      AddErrorLogLine(QStringLiteral(" [Mail] 送信結果を保存できませんでした: ") + customer->Address()->GetEmail());
  };
  ShowProgressPage(true);
  int sent = 0, failed = 0, lost = 0, left = 0, elsewhere = 0, unfiled = 0;
  TSmtpClient smtp;
  SetupConnection(smtp);
  AutoDialConnect();
  // A stop pressed in an earlier run would otherwise end this one at its first customer.
  FAbort = false;
  // Ends the run on each way out: the early return after a POP failure, the exception of a failed
  // connection and the normal end. It is declared after the client it refers to, so it is
  // destroyed first and can still disconnect it. The disconnect comes before the hang-up, while
  // the line is still there.
  struct TRun {
    ~TRun() {
      Dlg->FRunning = false;
      Dlg->ButtonAbort->hide();
      for (QWidget* w : {static_cast<QWidget*>(Dlg->ButtonOK), static_cast<QWidget*>(Dlg->ButtonCancel),
                         static_cast<QWidget*>(Dlg->ButtonConfig)})
        w->setEnabled(true);
      Smtp.Disconnect();
      AutoDialHangup();
      if (Dlg->FLog->Lines.Count() > 0) Dlg->FLog->Flush();
    }
    TSendMailDlg* Dlg;
    TSmtpClient& Smtp;
  } run{this, smtp};
  QString popError;
  if (!PopBeforeSmtp(popError)) {
    ShowResult(false, QStringLiteral("POP3 認証に失敗しました") + SendMailCRLF + SendMailCRLF + popError);
    return 0;
  }
  // At least 1, because a range of 0 to 0 makes QProgressBar show a busy indicator.
  PBarCustomers->setRange(0, std::max(n, 1));
  PBarCustomers->setValue(0);
  // From here on ProcessRunEvents lets user input in, and closing the dialog means stopping the
  // run. The other buttons have to be disabled for that time: a second click on the send button
  // would start another run inside this one.
  FRunning = true;
  for (QWidget* w : {static_cast<QWidget*>(ButtonOK), static_cast<QWidget*>(ButtonCancel), static_cast<QWidget*>(ButtonConfig)})
    w->setEnabled(false);
  ButtonAbort->show();
  try {
    smtp.Connect();  // a failed connection ends the run with its exception, nobody marked
  } catch (const ENetError& e) {
    RaiseMailServerError(e, TMailServerKind::Smtp, smtp.Account.Host);
  }
  const TMailContent* content = campaign ? campaign->MailContent() : nullptr;
  QString stopped;  // why the run ended early
  bool first = true;
  for (int i = 0; i < n; ++i) {
    TCustomer* customer = customers->GetItem(i);
    // Customers marked dmFailed are not skipped, so starting the campaign again tries them once
    // more.
    if (customer->Tag == dmDone || (customer->Tag == dmUnknown && !resendUnknown)) continue;
    // After a stop the loop runs on without sending, to count those left out. If five customers
    // are listed and the stop is pressed during the second mail, the last three end up in left,
    // provided none of them was done before.
    if (!stopped.isEmpty() || FAbort) {
      if (stopped.isEmpty()) stopped = QStringLiteral("送信を中止しました。");
      ++left;
      continue;
    }
    // Each recipient is taken with its status as stored, under the database's write lock:
    // another PC's run of this campaign, or a run from a copy read before another PC's,
    // never mails a recipient twice. Until the server answers the mail may be there: a run
    // that ends after this (even by kill) leaves it to be asked about, never sent twice
    // unasked.
    if (store) {
      // A customer taken elsewhere is passed over and counted apart from the failures. A failed
      // claim stops the run, because a mail sent now would have no stored record.
      const TDMClaim claim = store->ClaimDMCustomer(campaign, customer, resendUnknown);
      if (claim == TDMClaim::Taken) {
        ++elsewhere;
        continue;
      }
      if (claim == TDMClaim::Failed) {
        stopped = QStringLiteral("送信の記録を保存できないため、送信を中止しました。");
        ++left;
        continue;
      }
    } else {
      // Without a campaign there is no stored status to claim, so the same mark is made in memory
      // alone.
      customer->Tag = dmUnknown;
    }
    // Expanded anew for each customer, since the result depends on his data. Without mail content,
    // both texts stay empty.
    QString subject = content ? ExpandMailText(content->GetCaption(), campaign, customer) : QString();
    QString body = content ? ExpandMailText(content->Body()->Text(), campaign, customer) : QString();
    const QString address = customer->Address()->GetEmail().trimmed();
    // At most 36 bytes, never half a character.
    if (Cp932Length(subject) > 36) subject = Cp932LeftBytes(subject, 36);
    // The number shown is the position in the list, which also counts those skipped: the first
    // mail may well read (4/10).
    LabelCustomerStatus->setText(QStringLiteral("送信中:") + QString::asprintf("(%d/%d):", i + 1, n) + address);
    KeepPainting();
    // This call also appends the signature to body. The record below and the filed copy are made
    // after it and so hold the text as sent.
    TMailMessage m = MakeMessage(address, subject, body, first, QStringLiteral("text/plain"));
    const QString record = QStringLiteral("To:") + address + SendMailCRLF + QStringLiteral("BCC:") + env.BCC + SendMailCRLF +
                           QStringLiteral("From:") + env.FromName + QStringLiteral(" <") + env.FromAddress + u'>' +
                           SendMailCRLF + QStringLiteral("Time:") + FormatDateTime(QStringLiteral("yyyy/mm/dd hh:nn:ss:zz"), Now()) +
                           SendMailCRLF + QStringLiteral("Subject:") + subject + SendMailCRLF + QStringLiteral("Body:") +
                           SendMailCRLF + body + SendMailCRLF + QStringLiteral("--------");
    QString bad;
    // A bad address costs this customer alone: he is marked as failed, the result is stored and
    // the connection is not used.
    if (!CheckRecipients(m, bad)) {
      customer->Tag = dmFailed;
      ++failed;
      keep(customer);
      continue;
    }
    // Cleared after the address check, so when the first customer is turned down here the BCC copy
    // goes with the next mail instead.
    first = false;
    try {
      smtp.Send(m);
      // Set once Send has returned without an exception, that is, when the server has taken the
      // mail. ListValue keeps the text of what was sent to this customer.
      customer->Tag = dmDone;
      customer->ListValue = record;
      ++sent;
      // Each campaign mail is filed in "送信済み" too, so the staff find it where every other
      // sent mail is (a copy that cannot be stored is only counted: the mail went out).
      if (!FileSentCopy(address, subject, body, customer)) ++unfiled;
      // The bar moves on with successes alone. A run that ends without failures fills it at the
      // end, since skipped customers do not move it.
      PBarCustomers->setValue(PBarCustomers->value() + 1);
    } catch (const ESmtpSendError& e) {
      AddErrorLogLine(QStringLiteral(" [Mail] DMメールの送信 %1 (curl %2): ").arg(address).arg(e.CurlCode) + e.Message());
      // A refusal concerns this mail, so the connection can still be used for the next one.
      // Otherwise the run ends: with Unknown the customer keeps the mark he had while the mail was
      // under way and is asked about next time, while in the remaining case he goes back to
      // dmNotDone and counts as left.
      if (e.Outcome == ESmtpSendError::Refused) {
        customer->Tag = dmFailed;  // the run goes on with the next customer
        ++failed;
      } else {
        // The connection is gone or the server stopped answering: one wait ends the run.
        if (e.Outcome == ESmtpSendError::Unknown) ++lost;
        else customer->Tag = dmNotDone, ++left;
        // FAbort is tested first, because a transfer broken off by the stop button also ends in
        // this handler and should not be reported as a fault of the connection. A text in stopped
        // makes the loop count the rest as left.
        stopped = FAbort ? QStringLiteral("送信を中止しました。")
                  : e.CurlCode == 28 /* CURLE_OPERATION_TIMEDOUT */
                      ? QStringLiteral("送信メールサーバが応答しないため、送信を中止しました。")
                      : QStringLiteral("送信メールサーバとの接続が切れたため、送信を中止しました。");
      }
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" [Mail] DMメールの送信 %1: ").arg(address) + ExceptionMessage(e));
      customer->Tag = dmFailed;
      ++failed;
    }
    // Needed for dmNotDone as well: the status stored by then has to be replaced, or a customer
    // who was not mailed would not be recorded as such.
    keep(customer);
    // Lets a click on the stop button arrive before the next customer is claimed.
    ProcessRunEvents();
  }
  // Writes counts with thousands separators, so 1234 reads 1,234.
  auto count = [](int value) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(value)); };
  // Those another PC sent (or is sending) were not mailed by this run.
  const QString others = elsewhere > 0 ? SendMailCRLF + QStringLiteral("他のパソコンで送信済み：") + count(elsewhere) : QString();
  // Three endings are told apart: stopped early, complete without a failure, and complete with
  // failures. The lines for doubtful mails and for those sent elsewhere appear when their count is
  // above 0.
  if (!stopped.isEmpty()) {
    QString text = stopped + SendMailCRLF + SendMailCRLF + QStringLiteral("成功：") + count(sent) + SendMailCRLF +
                   QStringLiteral("失敗：") + count(failed) + SendMailCRLF + QStringLiteral("未送信：") + count(left);
    if (lost > 0) text += SendMailCRLF + QStringLiteral("届いたか不明：") + count(lost);
    text += others;
    text += SendMailCRLF + SendMailCRLF + QStringLiteral("もう一度送信すると、まだ送信していない顧客にだけ送信します。");
    ShowResult(false, text);
  } else if (failed == 0) {
    PBarCustomers->setValue(PBarCustomers->maximum());
    ShowResult(true, QStringLiteral("メールの送信が完了しました") +
                         (others.isEmpty() ? QString() : SendMailCRLF + others));
  } else {
    ShowResult(false, QStringLiteral("いくつかのメール送信に失敗しました") + SendMailCRLF + SendMailCRLF + QStringLiteral("成功：") +
                          count(sent) + SendMailCRLF + QStringLiteral("失敗：") + count(failed) + others);
  }
  // Added to the text already on the page, so it has to come after the result. ShowResult sets the
  // colour again; the condition repeats the one above, so unfiled copies alone do not turn a
  // success red.
  if (unfiled > 0)
    ShowResult(stopped.isEmpty() && failed == 0,
               LabelResult->text() + SendMailCRLF + QStringLiteral("（%1 通は送信済みメールに保存できませんでした）").arg(count(unfiled)));
  return sent;
}

// ---------------------------------------------------------------- composer buttons

void TSendMailDlg::ButtonConfigClick() { EditSendMailSettings(); }

// The chosen address replaces what is in the recipient field and is not added to it. OK without a
// selected row leaves the field as it was.
void TSendMailDlg::ButtonAddressBookClick() {
  TMailAddressDlg* book = GetMailAddressDlg();
  book->SetHeaderText(QStringLiteral("送信先を選択してください"));
  if (!book->Execute(MailAddresses)) return;
  if (const TMailAddressItem* item = book->GetSelected()) EBoxTo->setText(item->MailAddress);
}

// Registers the typed address under a caption the user can change first. The entry belongs to the
// unique_ptr until it has been stored, so cancelling or a failed store frees it and leaves the
// list as it was; release then hands it to MailAddresses.
void TSendMailDlg::ButtonRegAddressClick() {
  if (EBoxTo->text().trimmed().isEmpty()) return;
  std::unique_ptr<TMailAddressItem> item = TMailAddressItem::New();
  item->SetCaption(QStringLiteral("新しい宛先"));
  item->MailAddress = EBoxTo->text().trimmed();
  if (!GetMailAddressItemDlg()->Execute(item.get())) return;
  if (GetDModuleAction()->SaveMailAddress(item.get()) <= 0) {
    ShowError(QStringLiteral("登録に失敗しました"));
    return;
  }
  MailAddresses->Add(item.release());
}

// The result is not needed: the address dialog stores its changes itself and updates the list it
// was given.
void TSendMailDlg::ButtonEditAddressClick() {
  TMailAddressDlg* book = GetMailAddressDlg();
  book->SetHeaderText(QStringLiteral("メールアドレスの管理"));
  book->Execute(MailAddresses);
}

// The menu is rebuilt on each click, so phrases added or deleted since then show up. Index 0
// stands for the editor, and the phrases are numbered from 1.
void TSendMailDlg::ButtonFixedWordClick() {
  PopupFixedWord->clear();
  PopupFixedWord->addAction(QStringLiteral("定型文の追加と削除..."), this, [this] { FixedWordItemClick(0); });
  PopupFixedWord->addSeparator();
  TStringList words;
  LoadMailContentWords(&words);
  for (int i = 0; i < words.Count(); ++i)
    PopupFixedWord->addAction(words[i], this, [this, i] { FixedWordItemClick(i + 1); });
  PopupFixedWord->popup(ButtonFixedWord->mapToGlobal(QPoint(0, ButtonFixedWord->height())));
}

void TSendMailDlg::FixedWordItemClick(int index) {
  if (index == 0) {
    GetFixedWordGalleryEditor()->Execute(QStringLiteral("メール文章"));
    return;
  }
  // The phrases are loaded again, because the list the menu was built from is gone by the time an
  // entry is picked. Index 3 inserts words[2] at the cursor; the bounds check covers a list that
  // has become shorter meanwhile.
  TStringList words;
  LoadMailContentWords(&words);
  if (index - 1 < words.Count()) MemoBody->insertPlainText(words[index - 1]);
}

TSendMailDlg* GetSendMailDlg() { return CampaignDialogInstance<TSendMailDlg>(); }

// Opens the composer with an HTML body and writes the log of this one mail to its own file. It
// borrows the shared dialog and the shared settings for that. As in other sends, an SSL connection
// produces no protocol lines.
bool SendHtmlMailWithLog(QString& to, QString& subject, QString& body, const QString& logFile) {
  TSendMailDlg* dlg = GetSendMailDlg();
  // Takes the old log switch and file name before they are changed below, and puts them back
  // however SendMail ends, exceptions included. The body mode goes back to plain text, which the
  // other uses of the dialog rely on.
  struct TRestore {
    TSendMailDlg* Dlg;
    bool EnabledLog;
    QString LogFile;
    ~TRestore() {
      if (Environment) Environment->SendMail.EnabledLog = EnabledLog;
      Dlg->SetLogFileName(LogFile);
      Dlg->SetBodyMode(0);
    }
  } restore{dlg, Environment && Environment->SendMail.EnabledLog, dlg->GetLogFileName()};
  // Set before SendMail, which picks the widget for the body by this mode.
  dlg->SetBodyMode(1);
  if (Environment) Environment->SendMail.EnabledLog = true;
  dlg->SetLogFileName(logFile);
  return dlg->SendMail(to, subject, true, body);
}
