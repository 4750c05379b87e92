/*
 * Lets the user choose where card information comes from and answers customer-name and slip
 * queries from that source: the local data module, the data module with a given database path, or
 * a TCP server that takes one text line and returns one. The form's controls hold the working
 * values, so queries use what they show even before it is saved. Mode and database path also go
 * straight into the loaded settings, while OK stores all five values and writes them to the
 * settings file. One shared form serves all callers.
 */
#include "cards/panel/VesmarCardSystemClientFm.h"

#include "cards/data/DModuleCard.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/StringList.h"
#include "ui/controls/VesmarDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace {

// The QPointer turns null when the form is destroyed, whoever deletes it, so the next
// FormCardClient call makes a new one instead of returning a dangling pointer.
QPointer<TFormCardClient> CardClientInstance;

int CardClientShopID() { return Environment ? Environment->ShopID : 0; }

QString CardClientEmptyOnError(const QString& reply) {
  // Only a reply that is exactly the word, in any letter case, becomes empty: "ERROR" gives an
  // empty string, but "error 5" is returned as it is.
  return reply.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0 ? QString() : reply;
}

}  // namespace

TFormCardClient::TFormCardClient(QWidget* parent) : TXvModalForm(parent) {
  setObjectName(QStringLiteral("FormCardClient"));
  setWindowTitle(QStringLiteral("カードシステムクライアント"));
  auto* layout = new QVBoxLayout(this);

  auto* modeBox = new QGroupBox(QStringLiteral("情報の取得方法"), this);
  auto* modeLayout = new QHBoxLayout(modeBox);
  GroupMode = new QButtonGroup(this);
  int id = 0;
  // The button ids 0, 1 and 2 follow this order and serve as both the InfoMode number and the page
  // index in PanelModes. Reordering the captions or the pages alone would show the wrong settings
  // for a mode.
  for (const QString& caption : {QStringLiteral("ローカル"), QStringLiteral("共有データベース"), QStringLiteral("情報サーバ")}) {
    auto* radio = new QRadioButton(caption, modeBox);
    GroupMode->addButton(radio, id++);
    modeLayout->addWidget(radio);
  }
  layout->addWidget(modeBox);

  PanelModes = new QStackedWidget(this);
  PanelModes->addWidget(new QLabel(QStringLiteral("追加の設定はありません"), PanelModes));

  auto* dbPanel = new QWidget(PanelModes);
  auto* dbLayout = new QHBoxLayout(dbPanel);
  dbLayout->addWidget(new QLabel(QStringLiteral("情報データベースへのパス"), dbPanel));
  EditDatabase = new QLineEdit(dbPanel);
  dbLayout->addWidget(EditDatabase);
  auto* browse = new TXvButton(dbPanel);
  browse->SetCaption(QStringLiteral("参照..."));
  dbLayout->addWidget(browse);
  PanelModes->addWidget(dbPanel);

  auto* serverPanel = new QWidget(PanelModes);
  auto* serverLayout = new QFormLayout(serverPanel);
  EditAddress = new QLineEdit(serverPanel);
  EditPort = new QSpinBox(serverPanel);
  // A spin box clamps what it is given, so a stored port of 0 shows as 1, and OK then writes 1
  // back.
  EditPort->setRange(1, 65535);
  EditTimeout = new QSpinBox(serverPanel);
  EditTimeout->setRange(1, 600000);
  serverLayout->addRow(QStringLiteral("サーバアドレス："), EditAddress);
  serverLayout->addRow(QStringLiteral("ポート番号："), EditPort);
  serverLayout->addRow(QStringLiteral("タイムアウト[ms]："), EditTimeout);
  auto* testBox = new QGroupBox(QStringLiteral("コマンド確認"), serverPanel);
  auto* testLayout = new QVBoxLayout(testBox);
  auto* testRow = new QHBoxLayout;
  ComboCommand = new QComboBox(testBox);
  ComboCommand->setEditable(true);
  ComboCommand->addItems({QStringLiteral("VER"), QStringLiteral("DATE"), QStringLiteral("DATETIME"), QStringLiteral("CONFIG"),
                          QStringLiteral("CUSTOMERNAME"), QStringLiteral("SLIPINFO"), QStringLiteral("SLIPLIST")});
  ButtonSend = new TXvButton(testBox);
  ButtonSend->SetCaption(QStringLiteral("送信"));
  testRow->addWidget(ComboCommand, 1);
  testRow->addWidget(ButtonSend);
  testLayout->addLayout(testRow);
  MemoReply = new QPlainTextEdit(testBox);
  MemoReply->setReadOnly(true);
  testLayout->addWidget(MemoReply);
  serverLayout->addRow(testBox);
  PanelModes->addWidget(serverPanel);
  layout->addWidget(PanelModes);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ButtonDetail = new TXvButton(this);
  ButtonDetail->SetCaption(QStringLiteral("詳細"));
  ButtonOK = new TXvButton(this);
  ButtonOK->SetCaption(QStringLiteral("OK"));
  buttons->addWidget(ButtonDetail);
  buttons->addWidget(ButtonOK);
  layout->addLayout(buttons);

  if (Environment) {
    const TCardSystemEnv& env = Environment->CardSystem;
    EditDatabase->setText(env.InfoDatabase);
    EditAddress->setText(env.InfoServerAddress);
    EditPort->setValue(env.InfoServerPort);
    EditTimeout->setValue(env.InfoServerTimeout);
    SetInfoMode(env.InfoMode);
  } else {
    EditAddress->setText(QStringLiteral("localhost"));
    EditPort->setValue(6666);
    EditTimeout->setValue(3000);
    SetInfoMode(0);
  }

  // idClicked comes only from a user's click, so the setChecked call inside SetInfoMode does not
  // run this handler again.
  connect(GroupMode, &QButtonGroup::idClicked, this, [this](int mode) { SetInfoMode(mode); });
  connect(EditDatabase, &QLineEdit::textEdited, this, [this] { EditDatabaseChange(); });
  browse->OnClick = [this](QObject*) { ButtonBrowseClick(); };
  ButtonSend->OnClick = [this](QObject*) { ButtonSendClick(); };
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

// checkedId is -1 while no button is checked; that counts as mode 0, the local source.
int TFormCardClient::InfoMode() const { return GroupMode->checkedId() < 0 ? 0 : GroupMode->checkedId(); }

void TFormCardClient::SetInfoMode(int mode) {
  // An unknown mode falls back to local. Since the corrected value is stored below, a setting of 5
  // becomes 0 in the loaded settings as soon as the form is built.
  if (mode < 0 || mode > 2) mode = 0;
  if (QAbstractButton* b = GroupMode->button(mode)) b->setChecked(true);
  PanelModes->setCurrentIndex(mode);
  if (Environment) Environment->CardSystem.InfoMode = static_cast<uint8_t>(mode);
}

void TFormCardClient::EditDatabaseChange() {
  if (Environment) Environment->CardSystem.InfoDatabase = EditDatabase->text();
}

void TFormCardClient::ButtonBrowseClick() {
  QString folder = EditDatabase->text();
  if (Dialogs().SelectFolder(QStringLiteral("情報データベース"), folder)) {
    EditDatabase->setText(folder);
    // textEdited is not emitted for setText, so the chosen folder has to be passed to the settings
    // by hand.
    EditDatabaseChange();
  }
}

// Opens a new connection for each command and blocks the caller until a full line arrives,
// throwing ECardClientError when connecting or waiting fails. The timeout applies to each of the
// two phases separately: with 3000 ms, a call can take about 6 seconds before it gives up.
QString TFormCardClient::SendCommand(const QString& command) {
  const QString host = EditAddress->text().trimmed();
  const int port = EditPort->value();
  const int timeout = EditTimeout->value();
  QTcpSocket socket;
  socket.connectToHost(host, static_cast<quint16>(port));
  if (!socket.waitForConnected(timeout))
    throw ECardClientError(QStringLiteral("カード情報サーバ（%1:%2）に接続できません。\nサーバの設定と起動を確認してください。")
                               .arg(host)
                               .arg(port));
  socket.write(command.toUtf8() + "\r\n");
  socket.flush();
  QByteArray line;
  QElapsedTimer clock;
  clock.start();
  while (!socket.canReadLine()) {
    // A reply may arrive in several pieces, so each wait gets only what remains of the one time
    // budget. With a timeout of 3000 and 1200 ms gone, the next wait lasts at most 1800 ms.
    const qint64 left = timeout - clock.elapsed();
    if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left))) {
      // The line may have been completed just as the time ran out or the server closed the
      // connection, so the buffer is checked once more before failing.
      if (socket.canReadLine()) break;
      socket.abort();
      throw ECardClientError(QStringLiteral("カード情報サーバ（%1:%2）から応答がありません。\nサーバの状態を確認してください。")
                                 .arg(host)
                                 .arg(port));
    }
  }
  line = socket.readLine();
  socket.disconnectFromHost();
  // The line feed must go first, because the carriage return is last only after that: "OK\r\n"
  // becomes "OK\r", then "OK".
  if (line.endsWith('\n')) line.chop(1);
  if (line.endsWith('\r')) line.chop(1);
  return QString::fromUtf8(line);
}

QString TFormCardClient::GetCustomerName(int customerID) {
  switch (InfoMode()) {
    case 1: return GetDModuleCard()->GetCustomerName(CardClientShopID(), customerID, EditDatabase->text());
    case 2: return CardClientEmptyOnError(SendCommand(QStringLiteral("CUSTOMERNAME ") + QString::number(customerID)));
    default: return GetDModuleCard()->GetCustomerName(CardClientShopID(), customerID);
  }
}

// All modes return a single string. The data module's text of several lines is packed into comma
// text here, while the server's reply is passed on as received, apart from the error word.
QString TFormCardClient::GetSlipInfo(int slipID) {
  QString lines;
  switch (InfoMode()) {
    case 1: lines = GetDModuleCard()->BuildSlipStampText(CardClientShopID(), slipID, EditDatabase->text()); break;
    case 2: return CardClientEmptyOnError(SendCommand(QStringLiteral("SLIPINFO ") + QString::number(slipID)));
    default: lines = GetDModuleCard()->BuildSlipStampText(CardClientShopID(), slipID); break;
  }
  if (lines.isEmpty()) return QString();
  TStringList list;
  list.SetText(lines);
  return list.CommaText();
}

void TFormCardClient::ButtonSendClick() {
  const QString command = ComboCommand->currentText();
  // Sends to the address shown in the fields, so a server can be tried out before saving. If
  // SendCommand throws, nothing is added to the memo.
  const QString reply = SendCommand(command);
  MemoReply->appendPlainText(command + QStringLiteral(" = ") + reply);
}

void TFormCardClient::ButtonOKClick() {
  if (Environment) {
    TCardSystemEnv& env = Environment->CardSystem;
    // Address, port and timeout reach the loaded settings only here; until then, edits to them
    // affect just this form's own commands.
    env.InfoServerAddress = EditAddress->text();
    env.InfoServerPort = EditPort->value();
    env.InfoServerTimeout = EditTimeout->value();
    env.InfoDatabase = EditDatabase->text();
    env.InfoMode = static_cast<uint8_t>(InfoMode());
    // Only the five keys of this form: the rest of the section stays as the file has it.
    const QString section = QStringLiteral("CardSystem");
    Environment->WriteString(section, QStringLiteral("InfoServerAddress"), env.InfoServerAddress);
    Environment->WriteString(section, QStringLiteral("InfoServerPort"), QString::number(env.InfoServerPort));
    Environment->WriteString(section, QStringLiteral("InfoServerTimeout"), QString::number(env.InfoServerTimeout));
    Environment->WriteString(section, QStringLiteral("InfoDatabase"), env.InfoDatabase);
    Environment->WriteString(section, QStringLiteral("InfoMode"), QString::number(env.InfoMode));
  }
  SetModalResult(mrOk);
  accept();
}

bool TFormCardClient::Execute() { return ShowModal() == mrOk; }

TFormCardClient* FormCardClient() {
  // The form has no parent widget, so nothing else deletes it automatically; FreeFormCardClient
  // does. Calling that before the form exists is harmless, as deleting a null pointer does
  // nothing.
  if (!CardClientInstance) CardClientInstance = new TFormCardClient(nullptr);
  return CardClientInstance;
}

void FreeFormCardClient() { delete CardClientInstance.data(); }
