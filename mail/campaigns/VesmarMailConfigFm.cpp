/*
 * Builds the mail settings dialog in code and moves values between its controls and FEnv, a
 * working copy of the mail settings. ExecuteWith puts the caller's record into FEnv; Execute fills
 * the controls, shows the dialog and, on OK, reads them back into FEnv, which ExecuteWith then
 * hands out. After Cancel the caller's record is untouched, because the copying back comes after
 * the OK test. The shared Environment->SendMail is replaced in two places: lastingly in
 * EditSendMailSettings, which also saves it, and for the length of one test mail in
 * ButtonTestClick.
 */
#include "mail/campaigns/VesmarMailConfigFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/XvUtils.h"
#include "mail/campaigns/CampaignDialogs.h"
#include "mail/campaigns/VesmarSendMailDlg.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/CheckGroupBox.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The free mail provider whose accounts need a setting on the provider's side before a
// mail program may sign in, and the page that says how.
const QString MailConfigProviderDomain = QStringLiteral("GMAIL.COM");
const QString MailConfigProviderHelp = QStringLiteral("https://support.google.com/mail/answer/7126229");

// Item data role holding the mobile flag that CheckMailAddress reports. LoadControls and
// ButtonAddBCCClick both fill it, so stored and newly typed rows carry the same data.
constexpr int MailConfigMobileRole = Qt::UserRole + 1;

// QSpinBox clamps setValue to its range, so a stored value above the maximum is shown, and stored
// again on OK, as the maximum: a port of 70000 becomes 65535. The lower end is 0 because the two
// fields on the details page use 0 for "no restriction".
QSpinBox* MailConfigSpin(QWidget* parent, const char* name, int maximum) {
  auto* s = new QSpinBox(parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(0, maximum);
  s->setMinimumWidth(80);
  return s;
}

QLineEdit* MailConfigEdit(QWidget* parent, const char* name, TImeMode ime) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  ApplyImeMode(e, ime);
  return e;
}

QLabel* MailConfigBand(QWidget* parent, const QString& text) {
  auto* l = new QLabel(text, parent);
  l->setStyleSheet(QStringLiteral("background: #3a6ea5; color: white; padding: 3px;"));
  return l;
}

}  // namespace

// Creates the widgets first and wires them last, since the handlers are attached through the
// member pointers filled on the way. No setting is read here: LoadControls does that on each
// Execute, so one instance can be opened again and again with different values.
TMailConfigDlg::TMailConfigDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("MailConfigDlg"));
  setWindowTitle(QStringLiteral("メール環境設定"));
  SetHeaderText(QStringLiteral("メール送信に関する環境設定"));
  resize(560, 600);
  OnOpenUrl = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };

  auto* body = new QWidget;
  auto* outer = new QVBoxLayout(body);
  PageControl = new QTabWidget(body);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  outer->addWidget(PageControl);

  // ---- 一般
  auto* general = new QWidget;
  auto* g = new QVBoxLayout(general);
  g->addWidget(MailConfigBand(general, QStringLiteral("メールの送信者情報などを設定します")));
  auto* sender = new QFormLayout;
  EBoxFromName = MailConfigEdit(general, "EBoxFromName", imHira);
  EBoxFromAddress = MailConfigEdit(general, "EBoxFromAddress", imClose);
  sender->addRow(QStringLiteral("送信者名 ："), EBoxFromName);
  sender->addRow(QStringLiteral("送信元アドレス ："), EBoxFromAddress);
  g->addLayout(sender);
  CGroupSignature = new TCheckGroupBox(QStringLiteral("送信時に署名を追加する"), general);
  CGroupSignature->setObjectName(QStringLiteral("CGroupSignature"));
  auto* sig = new QVBoxLayout(CGroupSignature);
  sig->setContentsMargins(8, 24, 8, 8);
  sig->addWidget(new QLabel(QStringLiteral("署名"), CGroupSignature));
  MemoSignature = new QPlainTextEdit(CGroupSignature);
  MemoSignature->setObjectName(QStringLiteral("MemoSignature"));
  MemoSignature->setMinimumHeight(70);
  sig->addWidget(MemoSignature);
  g->addWidget(CGroupSignature);
  CGroupBCC = new TCheckGroupBox(QStringLiteral("メッセージのコピーを以下のアドレスにも送信する"), general);
  CGroupBCC->setObjectName(QStringLiteral("CGroupBCC"));
  auto* bcc = new QHBoxLayout(CGroupBCC);
  bcc->setContentsMargins(8, 24, 8, 8);
  LBoxBCC = new QListWidget(CGroupBCC);
  LBoxBCC->setObjectName(QStringLiteral("LBoxBCC"));
  LBoxBCC->setMinimumHeight(70);
  bcc->addWidget(LBoxBCC, 1);
  auto* bccButtons = new QVBoxLayout;
  ButtonAddBCC = new TXvButton(CGroupBCC);
  ButtonAddBCC->setObjectName(QStringLiteral("ButtonAddBCC"));
  ButtonAddBCC->SetCaption(QStringLiteral("追加"));
  ButtonDelBCC = new TXvButton(CGroupBCC);
  ButtonDelBCC->setObjectName(QStringLiteral("ButtonDelBCC"));
  ButtonDelBCC->SetCaption(QStringLiteral("削除"));
  for (TXvButton* b : {ButtonAddBCC, ButtonDelBCC}) {
    b->setMinimumSize(64, 25);
    bccButtons->addWidget(b);
  }
  bccButtons->addStretch();
  bcc->addLayout(bccButtons);
  g->addWidget(CGroupBCC);
  g->addStretch();
  // Each page scrolls inside its tab when the window is lower than the page.
  PageControl->addTab(ScrollingPage(general), QStringLiteral("一般"));

  // ---- 接続
  auto* connection = new QWidget;
  auto* c = new QVBoxLayout(connection);
  c->addWidget(MailConfigBand(connection, QStringLiteral("メール送信時の通信設定を行います")));
  auto* out = new QGroupBox(QStringLiteral("送信メールサーバ"), connection);
  auto* o = new QVBoxLayout(out);
  auto* outForm = new QFormLayout;
  EBoxSMTPServer = MailConfigEdit(out, "EBoxSMTPServer", imClose);
  outForm->addRow(QStringLiteral("サーバ名 ："), EBoxSMTPServer);
  auto* smtpPort = new QHBoxLayout;
  SBoxSMTPPortNo = MailConfigSpin(out, "SBoxSMTPPortNo", 65535);
  CBoxSMTPUseSSL = new QCheckBox(QStringLiteral("SSL接続"), out);
  CBoxSMTPUseSSL->setObjectName(QStringLiteral("CBoxSMTPUseSSL"));
  smtpPort->addWidget(SBoxSMTPPortNo);
  smtpPort->addWidget(CBoxSMTPUseSSL);
  smtpPort->addStretch();
  outForm->addRow(QStringLiteral("ポート番号 ："), smtpPort);
  o->addLayout(outForm);
  CGroupAuth = new TCheckGroupBox(QStringLiteral("このサーバは認証が必要"), out);
  CGroupAuth->setObjectName(QStringLiteral("CGroupAuth"));
  auto* auth = new QFormLayout(CGroupAuth);
  auth->setContentsMargins(8, 24, 8, 8);
  EBoxSMTPUserName = MailConfigEdit(CGroupAuth, "EBoxSMTPUserName", imClose);
  // The echo mode is not set here. LoadControls masks this field and the POP password on each
  // opening, before their texts are put in.
  EBoxSMTPPassword = MailConfigEdit(CGroupAuth, "EBoxSMTPPassword", imClose);
  auth->addRow(QStringLiteral("ユーザー名 ："), EBoxSMTPUserName);
  auth->addRow(QStringLiteral("パスワード ："), EBoxSMTPPassword);
  o->addWidget(CGroupAuth);
  CBoxPopBeforeSMTP = new QCheckBox(QStringLiteral("送信前に受信をする（POP Before SMTP）"), out);
  CBoxPopBeforeSMTP->setObjectName(QStringLiteral("CBoxPopBeforeSMTP"));
  CBoxLog = new QCheckBox(QStringLiteral("詳細なログを取得する"), out);
  CBoxLog->setObjectName(QStringLiteral("CBoxLog"));
  o->addWidget(CBoxPopBeforeSMTP);
  o->addWidget(CBoxLog);
  c->addWidget(out);
  auto* in = new QGroupBox(QStringLiteral("受信メールサーバ"), connection);
  auto* inForm = new QFormLayout(in);
  EBoxPopServer = MailConfigEdit(in, "EBoxPopServer", imClose);
  inForm->addRow(QStringLiteral("受信サーバ ："), EBoxPopServer);
  auto* popPort = new QHBoxLayout;
  SBoxPOPPortNo = MailConfigSpin(in, "SBoxPOPPortNo", 65535);
  CBoxPOPUseSSL = new QCheckBox(QStringLiteral("SSL接続"), in);
  CBoxPOPUseSSL->setObjectName(QStringLiteral("CBoxPOPUseSSL"));
  popPort->addWidget(SBoxPOPPortNo);
  popPort->addWidget(CBoxPOPUseSSL);
  popPort->addStretch();
  inForm->addRow(QStringLiteral("ポート番号 ："), popPort);
  EBoxPOPUserName = MailConfigEdit(in, "EBoxPOPUserName", imClose);
  EBoxPOPPassword = MailConfigEdit(in, "EBoxPOPPassword", imClose);
  inForm->addRow(QStringLiteral("ユーザー名 ："), EBoxPOPUserName);
  inForm->addRow(QStringLiteral("パスワード ："), EBoxPOPPassword);
  c->addWidget(in);
  CBoxShowPassword = new QCheckBox(QStringLiteral("パスワードを表示する"), connection);
  CBoxShowPassword->setObjectName(QStringLiteral("CBoxShowPassword"));
  c->addWidget(CBoxShowPassword);
  CBoxUseMapi = new QCheckBox(QStringLiteral("デフォルトのメールクライアントで受信確認する"), connection);
  CBoxUseMapi->setObjectName(QStringLiteral("CBoxUseMapi"));
  c->addWidget(CBoxUseMapi);
  c->addStretch();
  PageControl->addTab(ScrollingPage(connection), QStringLiteral("接続"));

  // ---- 詳細
  auto* detail = new QWidget;
  auto* d = new QVBoxLayout(detail);
  d->addWidget(MailConfigBand(detail, QStringLiteral("メール送受信の詳細設定")));
  auto* limit = new QHBoxLayout;
  limit->addWidget(new QLabel(QStringLiteral("一度に送ることのできるメール件数 ："), detail));
  SBoxLimitCount = MailConfigSpin(detail, "SBoxLimitCount", 999999);
  limit->addWidget(SBoxLimitCount);
  limit->addWidget(new QLabel(QStringLiteral("件( 0の場合は無制限 )"), detail));
  limit->addStretch();
  d->addLayout(limit);
  auto* span = new QHBoxLayout;
  span->addWidget(new QLabel(QStringLiteral("前回のメール送信から"), detail));
  SBoxNeedSpan = MailConfigSpin(detail, "SBoxNeedSpan", 99999);
  span->addWidget(SBoxNeedSpan);
  span->addWidget(new QLabel(QStringLiteral("分以上空ける必要がある"), detail));
  span->addStretch();
  d->addLayout(span);
  d->addWidget(new QLabel(QStringLiteral("（必要ない場合は0を入力）"), detail));
  d->addStretch();
  PageControl->addTab(ScrollingPage(detail), QStringLiteral("詳細"));
  SetBodyWidget(body);

  ButtonTest = new TXvButton(PanelDialogBottom);
  ButtonTest->setObjectName(QStringLiteral("ButtonTest"));
  ButtonTest->SetCaption(QStringLiteral("テスト送信"));
  ButtonTest->setGeometry(12, 4, 83, 25);

  ButtonAddBCC->OnClick = [this](QObject*) { ButtonAddBCCClick(); };
  ButtonDelBCC->OnClick = [this](QObject*) { ButtonDelBCCClick(); };
  ButtonTest->OnClick = [this](QObject*) { ButtonTestClick(); };
  // clicked is emitted for the user's action and not for setChecked, unlike toggled. LoadControls
  // can therefore set the two SSL boxes without the stored port numbers being overwritten by 465
  // or 995.
  connect(CBoxSMTPUseSSL, &QCheckBox::clicked, this, [this] { CBoxSMTPUseSSLClick(); });
  connect(CBoxPOPUseSSL, &QCheckBox::clicked, this, [this] { CBoxPOPUseSSLClick(); });
  // One box governs both password fields. toggled is used here so that a change made by code, as
  // in LoadControls, switches the echo mode as well.
  connect(CBoxShowPassword, &QCheckBox::toggled, this, [this](bool show) {
    for (QLineEdit* e : {EBoxSMTPPassword, EBoxPOPPassword}) e->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
  });
}

// The base class does its own part first. Going back to the first page keeps a reopened dialog
// from starting on the page that was used last.
void TMailConfigDlg::FormShow() {
  TCustomSmallDlg::FormShow();
  PageControl->setCurrentIndex(0);
}

// The whole record is copied in and out, so settings without a control on this dialog come back to
// the caller as they were.
bool TMailConfigDlg::ExecuteWith(TSendMailEnv& env) {
  FEnv = env;
  if (!Execute()) return false;
  env = FEnv;
  return true;
}

// Edits FEnv as it stands and returns true on OK. StoreControls runs after the OK test, so Cancel
// leaves FEnv alone as well. The provider hint has to follow StoreControls because it reads the
// sender address from FEnv; the answer given there does not change the result.
bool TMailConfigDlg::Execute() {
  LoadControls();
  PageControl->setCurrentIndex(0);
  if (ShowModal() != mrOk) return false;
  StoreControls();
  CheckProviderHint();
  return true;
}

// Puts FEnv into the controls. Each control has to be set on each call, even to an empty value,
// because the dialog still holds what was typed at its last opening, including entries that were
// cancelled.
void TMailConfigDlg::LoadControls() {
  // Masked always; the box shows them on request.
  CBoxShowPassword->setChecked(false);
  // Set directly as well, because setChecked(false) emits no toggled signal when the box was
  // already unchecked, and the handler would then not run.
  for (QLineEdit* e : {EBoxSMTPPassword, EBoxPOPPassword}) e->setEchoMode(QLineEdit::Password);
  EBoxFromName->setText(FEnv.FromName);
  EBoxFromAddress->setText(FEnv.FromAddress);
  CGroupSignature->SetChecked(FEnv.EnabledSignature);
  MemoSignature->setPlainText(FEnv.Signature);
  EBoxSMTPServer->setText(FEnv.SMTPServer);
  SBoxSMTPPortNo->setValue(FEnv.SMTPPortNo);
  CBoxSMTPUseSSL->setChecked(FEnv.SMTPUseSSL);
  CGroupAuth->SetChecked(FEnv.EnabledSMTPAuth);
  EBoxSMTPUserName->setText(FEnv.SMTPUserName);
  EBoxSMTPPassword->setText(FEnv.SMTPPassword);
  CBoxLog->setChecked(FEnv.EnabledLog);
  // The log is not available together with SMTP over SSL, the same rule CBoxSMTPUseSSLClick
  // applies. The box is disabled but keeps its check mark, so OK stores the user's choice
  // unchanged.
  CBoxLog->setEnabled(!FEnv.SMTPUseSSL);
  CBoxPopBeforeSMTP->setChecked(FEnv.PopBeforeSMTP);
  EBoxPopServer->setText(FEnv.PopServer);
  SBoxPOPPortNo->setValue(FEnv.PopPortNo);
  CBoxPOPUseSSL->setChecked(FEnv.PopUseSSL);
  EBoxPOPUserName->setText(FEnv.PopUserName);
  EBoxPOPPassword->setText(FEnv.PopPassword);
  // Without the clear, a second opening would append the stored addresses to the rows of the
  // first, and OK would store them twice.
  LBoxBCC->clear();
  TStringList bcc;
  bcc.SetCommaText(FEnv.BCC);
  for (int i = 0; i < bcc.Count(); ++i) {
    // A blank entry gets no row, so it also drops out of the setting at the next OK.
    if (bcc[i].trimmed().isEmpty()) continue;
    bool mobile = false;
    // Called for the mobile flag. The verdict is not used: a stored address that fails the check
    // still gets its row, where the user can see it and delete it.
    CheckMailAddress(bcc[i], mobile);
    auto* item = new QListWidgetItem(bcc[i], LBoxBCC);
    item->setData(MailConfigMobileRole, mobile);
  }
  CGroupBCC->SetChecked(FEnv.EnabledBCC);
  // No Simple MAPI here.
  CBoxUseMapi->setChecked(false);
  CBoxUseMapi->setEnabled(false);
  SBoxLimitCount->setValue(FEnv.LimitCount);
  SBoxNeedSpan->setValue(FEnv.NeedSpan);
}

// Writes the controls into FEnv without validating them. Fields that have no control here, such as
// MaxLogSize, keep the value they had. The server name and sender address are stored as typed; the
// sending code trims them.
void TMailConfigDlg::StoreControls() {
  FEnv.FromName = EBoxFromName->text();
  FEnv.FromAddress = EBoxFromAddress->text();
  FEnv.EnabledSignature = CGroupSignature->Checked();
  // Line breaks end up as CR LF whatever they were. The first replace is needed because the second
  // adds a CR to each LF: "a\r\nb" becomes "a\nb" and then "a\r\nb" again, while without the first
  // step it would end with two CRs before the LF.
  FEnv.Signature = MemoSignature->toPlainText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
  FEnv.SMTPServer = EBoxSMTPServer->text();
  FEnv.SMTPPortNo = SBoxSMTPPortNo->value();
  FEnv.SMTPUseSSL = CBoxSMTPUseSSL->isChecked();
  FEnv.EnabledSMTPAuth = CGroupAuth->Checked();
  FEnv.SMTPUserName = EBoxSMTPUserName->text();
  FEnv.SMTPPassword = EBoxSMTPPassword->text();
  FEnv.EnabledLog = CBoxLog->isChecked();
  FEnv.PopBeforeSMTP = CBoxPopBeforeSMTP->isChecked();
  FEnv.PopServer = EBoxPopServer->text();
  FEnv.PopPortNo = SBoxPOPPortNo->value();
  FEnv.PopUseSSL = CBoxPOPUseSSL->isChecked();
  FEnv.PopUserName = EBoxPOPUserName->text();
  FEnv.PopPassword = EBoxPOPPassword->text();
  TStringList bcc;
  for (int i = 0; i < LBoxBCC->count(); ++i) bcc.Add(LBoxBCC->item(i)->text());
  // A checked group with an empty list is stored as off, so the flag being on means there is at
  // least one row.
  FEnv.EnabledBCC = CGroupBCC->Checked() && LBoxBCC->count() > 0;
  FEnv.BCC = bcc.CommaText();
  FEnv.UseMAPI = CBoxUseMapi->isChecked();
  FEnv.LimitCount = SBoxLimitCount->value();
  FEnv.NeedSpan = SBoxNeedSpan->value();
}

// Exchanges the port together with the SSL choice. Checking sets 465. Unchecking goes back to the
// port FEnv held at opening, or to 587 when that was itself 465. Opened with 25, the field goes
// 25, 465, 25; opened with 465, unchecking gives 587. A port typed by hand in between is not
// remembered.
void TMailConfigDlg::CBoxSMTPUseSSLClick() {
  if (CBoxSMTPUseSSL->isChecked())
    SBoxSMTPPortNo->setValue(465);
  else
    SBoxSMTPPortNo->setValue(FEnv.SMTPPortNo == 465 ? 587 : FEnv.SMTPPortNo);
  CBoxLog->setEnabled(!CBoxSMTPUseSSL->isChecked());
}

// The same exchange for POP3: checking sets 995, and unchecking restores the port from opening, or
// 110 when that was 995. There is no log box to keep in step on this side.
void TMailConfigDlg::CBoxPOPUseSSLClick() {
  if (CBoxPOPUseSSL->isChecked())
    SBoxPOPPortNo->setValue(995);
  else
    SBoxPOPPortNo->setValue(FEnv.PopPortNo == 995 ? 110 : FEnv.PopPortNo);
}

// The typed text is trimmed before the check, so blanks around a pasted address do not count
// against it. Cancelling the input or failing the check leaves the list unchanged; an accepted
// address reaches FEnv when StoreControls next runs.
void TMailConfigDlg::ButtonAddBCCClick() {
  QString address;
  if (!Dialogs().InputQuery(QStringLiteral("メールアドレスの追加"), QStringLiteral("追加するメールアドレスを入力してください"), address))
    return;
  address = address.trimmed();
  bool mobile = false;
  if (!CheckMailAddress(address, mobile)) return;
  auto* item = new QListWidgetItem(address, LBoxBCC);
  item->setData(MailConfigMobileRole, mobile);
}

// Asks first and deletes the current row; without a current row it does nothing.
void TMailConfigDlg::ButtonDelBCCClick() {
  QListWidgetItem* item = LBoxBCC->currentItem();
  if (!item) return;
  const QString text = QStringLiteral("メールアドレス\r\n\r\n") + item->text() + QStringLiteral("\r\n\r\nを削除します。よろしいですか？");
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  // Deleting a QListWidgetItem also takes it out of its list widget, so no separate removal is
  // needed.
  delete item;
}

void TMailConfigDlg::ButtonTestClick() {
  // The screen's values for this one mail; the settings come back whatever happens.
  struct TKeep {
    // The restoring sits in a destructor because SendTestMail can also leave by an exception:
    // DoSend passes a failed connection to the mail server on to its caller.
    ~TKeep() { Environment->SendMail = Saved; }
    TSendMailEnv Saved;
  } keep{Environment->SendMail};
  // StoreControls writes into FEnv, so the copy from opening is set aside and put back right
  // after. Otherwise a test followed by Cancel would leave the screen's values in FEnv, and the
  // SSL boxes would fall back to a port that was only tried out.
  const TSendMailEnv working = FEnv;
  StoreControls();
  Environment->SendMail = FEnv;
  FEnv = working;
  // The sending code reads Environment->SendMail and knows nothing of this dialog, which is why
  // the values had to be swapped in there. Nothing is saved on this path.
  GetSendMailDlg()->SendTestMail();
}

void TMailConfigDlg::CheckProviderHint() {
  const QString address = FEnv.FromAddress.toUpper();
  if (!address.contains(u'@' + MailConfigProviderDomain)) return;
  const QString text = QStringLiteral("Gmailを利用する場合は、Gmail側で設定を変更する必要があります\r\n"
                                      "詳しくはGoogleサポートページを参照してください\r\n"
                                      "Googleのサポートページを表示しますか？");
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbNo) == mrYes && OnOpenUrl) OnOpenUrl(MailConfigProviderHelp);
}

TMailConfigDlg* GetMailConfigDlg() { return CampaignDialogInstance<TMailConfigDlg>(); }

// Works on a copy so that Cancel leaves the shared settings alone. On OK the shared record is
// replaced before it is saved; the sending code reads it at each send, so the new values count
// from the next mail on without a restart.
bool EditSendMailSettings() {
  TSendMailEnv env = Environment->SendMail;
  if (!GetMailConfigDlg()->ExecuteWith(env)) return false;
  Environment->SendMail = env;
  SaveSendMailEnv(Environment->SendMail);
  return true;
}
