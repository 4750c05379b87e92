/*
 * Takes bytes from a caller-ID adapter on a serial port and, for each number found, shows it,
 * sends it to another program or starts a command with it. Bytes go from CommX1Receive into
 * FReceiveBuffer and through ParseAdapterFrames, which calls back HandleNumber, WriteLog and
 * SendAdapterByte on this form. The form lives beside its tray icon: closing hides it unless
 * FExitAllowed is set. FormCreate has to follow the constructor; it makes the tray icon and loads
 * FConfig before the phone book, the logs and the port, which depend on it.
 */
#include "callerid/TelNumberDisplayFm.h"

#include "callerid/NumberDisplayConfigFm.h"
#include "callerid/NumberDisplayLogViewerFm.h"
#include "callerid/NumberDisplayPlace.h"
#include "callerid/XvTaskTray.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/sys/CopyDataChannel.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/controls/ScreenArea.h"
#include "ui/controls/VesmarDialogs.h"
#include "VesmarVersion.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSessionManager>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocalSocket>
#include <QMenu>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr qint64 kTelRepeatMs = 3000;
constexpr int kTelSlideInMs = 500;
const QString kTelMainWindowClass = QStringLiteral("TFormVesmarMain");

QString TelTrayText(const QString& state) { return U("ナンバーディスプレイ") + QStringLiteral("\r\n") + state; }

// The log viewer splits lines at blanks and takes the third word as the kind, so text has to begin
// with the kind and a blank: "電話着信 123" gives date, time, kind and number.
QString TelLogLine(const QDateTime& at, const QString& text) {
  return at.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u' ' + text;
}

// Opens a file for appending, making it and its folder when missing; null when it cannot.
// The log names callers: a new file never gives others rights, nor does a folder made for it.
std::unique_ptr<QFile> TelOpenAppend(const QString& fileName) {
  if (fileName.isEmpty()) return nullptr;
  CreateSharedFolders(QFileInfo(fileName).absolutePath());
  auto file = std::make_unique<QFile>(fileName);
  // Asked before the open, because opening for append creates the file and the answer would then
  // be the same for old and new ones.
  const bool isNew = !file->exists();
  if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) return nullptr;
  if (isNew) ApplySharedFileMode(file->handle(), QFileInfo(fileName).absolutePath(), TSharedFileKind::CustomerData);
  return file;
}

// A null file means that no log is open; the line is dropped without an error. The flush puts each
// line in the file at once, so another reader finds it there.
void TelAppend(QFile* file, const QString& text) {
  if (!file) return;
  file->write(ToCp932(text + QStringLiteral("\r\n")));
  file->flush();
}

}  // namespace

bool NumberDisplayDebugSwitch(const QStringList& arguments) {
  // Item 0 is the program itself, so the search starts at 1. Just the two-character forms count:
  // "-d" or "/D", but not "-debug".
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    if (a.size() == 2 && (a.at(0) == u'-' || a.at(0) == u'/') && a.at(1).toUpper() == u'D') return true;
  }
  return false;
}

TFormTelNumberDisplay::TFormTelNumberDisplay(const TNumberDisplayStart& start, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), FStart(start) {
  setObjectName(QStringLiteral("FormTelNumberDisplay"));
  setWindowTitle(U("ナンバーディスプレイ"));
  resize(180, 129);
  // Sorted together with dupIgnore keeps a line that is added twice as one entry.
  FPhoneBook.Sorted = true;
  FPhoneBook.Duplicates = TStringList::dupIgnore;
  TickCount = [] {
    static QElapsedTimer clock = [] {
      QElapsedTimer t;
      t.start();
      return t;
    }();
    // Like a tick count since the system started: never near 0 when the first call comes.
    return clock.elapsed() + kTelRepeatMs + 1;
  };
  Now = [] { return QDateTime::currentDateTime(); };
  BuildControls();
  CommX1 = new TCommX(this);
  CommX1->OnReceive = [this](TCustomCommX* sender, int size) { CommX1Receive(sender, size); };
  // The end of the desktop session lets the window close (and the program end).
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(gui, &QGuiApplication::commitDataRequest, this, [this] { FExitAllowed = true; });
}

// The port is closed while the members that CommX1Receive uses still exist. This also covers an
// end that did not pass through closeEvent.
TFormTelNumberDisplay::~TFormTelNumberDisplay() {
  FCurrentNumber.clear();
  ClosePort();
  CloseLogs();
}

void TFormTelNumberDisplay::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout();
  ImageIcon_true = new QLabel(this);
  ImageIcon_true->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(16, 16));
  ImageIcon_false = new QLabel(this);
  ImageIcon_false->setPixmap(style()->standardIcon(QStyle::SP_DialogNoButton).pixmap(16, 16));
  LabelTelNo = new QLabel(this);
  LabelTelNo->setObjectName(QStringLiteral("LabelTelNo"));
  LabelTelNo->setAlignment(Qt::AlignCenter);
  LabelTelNo->setWordWrap(true);
  top->addWidget(ImageIcon_true, 0, Qt::AlignTop);
  top->addWidget(ImageIcon_false, 0, Qt::AlignTop);
  top->addWidget(LabelTelNo, 1);
  layout->addLayout(top, 1);
  auto* buttons = new QHBoxLayout();
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonRegister = new QPushButton(U("登録"), this);
  ButtonRegister->setObjectName(QStringLiteral("ButtonRegister"));
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonRegister);
  layout->addLayout(buttons);
  // The OK button merely closes, and closeEvent turns that into hiding.
  connect(ButtonOK, &QPushButton::clicked, this, &QWidget::close);
  connect(ButtonRegister, &QPushButton::clicked, this, [this] { ButtonRegisterClick(); });

  PopupMenu1 = new QMenu(this);
  popShow = PopupMenu1->addAction(U("表示"), this, [this] { ShowNumber(); });
  popConfig = PopupMenu1->addAction(U("設定..."), this, [this] { popConfigClick(); });
  PopupMenu1->addSeparator();
  popViewLog = PopupMenu1->addAction(U("ログ表示..."), this, [this] { popViewLogClick(); });
  popPhoneBook = PopupMenu1->addAction(U("電話帳編集..."));
  PopupMenu1->addSeparator();
  popAbout = PopupMenu1->addAction(U("バージョン情報"), this, [this] { popAboutClick(); });
  PopupMenu1->addSeparator();
  popExit = PopupMenu1->addAction(U("終了"), this, [this] { popExitClick(); });
  popDebug = PopupMenu1->addMenu(U("デバッグ"));
  popDebug->addAction(U("電話着信時"), this, [this] { DebugCallClick(); });
  popDebug->addAction(U("ウィンドウクラス"), this, [this] { CheckWindowClassClick(); });
  popDebug->menuAction()->setVisible(false);
  // Checked each time the menu opens, since the phone book file can appear or vanish while the
  // program runs.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { UpdatePhoneBookMenu(); });
  SetPortIcon(true);
}

void TFormTelNumberDisplay::FormCreate() {
  popDebug->menuAction()->setVisible(FStart.Debug);
  TaskTray = new TXvTaskTray(this);
  TaskTray->SetText(U("ナンバーディスプレイ"));
  TaskTray->SetShowTaskBar(false);
  TaskTray->SetPopupMenu(PopupMenu1);
  // OnClick below opens the menu itself, whichever button is reported.
  TaskTray->AutoPopup = false;
  TaskTray->MainForm = this;
  TaskTray->OnClick = [this](TTrayButton) { PopupMenu1->popup(QCursor::pos()); };
  TaskTray->OnDblClick = [this] { ShowNumber(); };
  TaskTray->SetIcon(ImageIcon_true->pixmap(Qt::ReturnByValue));
  TaskTray->Loaded();
  FExitAllowed = false;
  FCurrentNumber.clear();
  LoadSettings();
  ApplyDisplaySettings();
  LoadPhoneBook();
  OpenLogs();
  if (FStart.OpenPortAtStart) {
    // A port that does not open is reported and the program goes on, so the user can still reach
    // the settings from the menu.
    try {
      OpenPort();
    } catch (const Exception& error) {
      ShowError(error.Message());
    }
  }
}

void TFormTelNumberDisplay::SetPortIcon(bool open) {
  ImageIcon_true->setVisible(open);
  ImageIcon_false->setVisible(!open);
  // The constructor calls this through BuildControls before FormCreate has made the tray icon,
  // hence the test.
  if (TaskTray) TaskTray->SetIcon((open ? ImageIcon_true : ImageIcon_false)->pixmap(Qt::ReturnByValue));
}

void TFormTelNumberDisplay::LoadSettings() {
  FDefaults = DefaultNumberDisplayConfig(FStart.ProgramDir, FStart.ProgramBaseName);
  const QPoint corner = TaskbarCornerPosition(size());
  const TIniFile ini(FStart.IniFileName);
  // Read on its own ahead of the other settings, because the window is placed before
  // LoadNumberDisplayConfig runs.
  FConfig.StoreLastState = ini.ReadBool(QStringLiteral("NumberDisplay"), F("StoreLastState"), false);
  move(FConfig.StoreLastState ? corner : LoadNumberDisplayLastState(FStart.IniFileName, corner));
  LoadNumberDisplayConfig(FStart.IniFileName, FConfig, FDefaults);
}

// When saving fails the user is told, and the settings in FConfig stay in force for this run.
void TFormTelNumberDisplay::SaveSettings() {
  try {
    SaveNumberDisplayConfig(FStart.IniFileName, FConfig, pos());
  } catch (const Exception& error) {
    ShowError(U("設定を保存できませんでした。設定ファイルに書き込めるか確かめてください。\n") + FStart.IniFileName);
  }
}

void TFormTelNumberDisplay::ApplyDisplaySettings() {
  QPalette p = palette();
  p.setColor(QPalette::Window, ToQColor(FConfig.BackColor));
  setPalette(p);
  setAutoFillBackground(true);
  QFont font(FConfig.FontName);
  // Qt refuses point sizes of 0 or less, so such a setting is raised to 1.
  font.setPointSize(std::max(1, FConfig.FontSize));
  LabelTelNo->setFont(font);
  QPalette lp = LabelTelNo->palette();
  lp.setColor(QPalette::WindowText, ToQColor(FConfig.FontColor));
  LabelTelNo->setPalette(lp);
}

// Also serves to reopen the port after a change of settings: the old connection is closed before
// the new values are set. On failure the label, the tray text and the icon show the error and the
// exception goes on, so callers must catch it, as FormCreate and popConfigClick do.
void TFormTelNumberDisplay::OpenPort() {
  FCurrentNumber.clear();
  // Half a frame from the earlier connection must not be joined to the first bytes of the new one.
  FReceiveBuffer.clear();
  ClosePort();
  const QString port = QStringLiteral("(COM") + QString::number(FConfig.PortNo) + u')';
  try {
    CommX1->SetPortNo(FConfig.PortNo);
    CommX1->SetDevicePath(FConfig.PortDevice);
    CommX1->SetBitRate(FConfig.BitRate);
    CommX1->SetCharSize(FConfig.CharSize);
    CommX1->SetParityBit(static_cast<TCommParityBits>(FConfig.ParityBits));
    CommX1->SetStopBit(static_cast<TCommStopBits>(FConfig.StopBit));
    CommX1->SetFlowCtrl(static_cast<TCommFlowCtrls>(FConfig.FlowCtrl));
    CommX1->SetBufLenTrans(FConfig.BufLenTrans);
    CommX1->SetBufLenReceive(FConfig.BufLenReceive);
    CommX1->Open();
  } catch (const Exception& error) {
    FLastPortError = U("エラー:") + QStringLiteral("\r\n") + error.Message();
    LabelTelNo->setText(FLastPortError);
    if (TaskTray) TaskTray->SetText(TelTrayText(U("ポート接続エラー") + port));
    SetPortIcon(false);
    throw;
  }
  LabelTelNo->setText(U("待機中..."));
  SetPortIcon(true);
  if (TaskTray) TaskTray->SetText(TelTrayText(U("待機中") + port));
}

void TFormTelNumberDisplay::ClosePort() { CommX1->Close(); }

void TFormTelNumberDisplay::CommX1Receive(TCustomCommX* sender, int receiveSize) {
  if (receiveSize <= 0) return;
  QByteArray block(receiveSize, '\0');
  const int got = sender->Read(block.data(), receiveSize);
  // The read may give fewer bytes than announced; only those really read are appended, not the
  // zero filling of the block.
  if (got > 0) AppendReceived(FReceiveBuffer, block.left(got), *this);
  ProcessReceived();
}

void TFormTelNumberDisplay::ProcessReceived() {
  // Logs the whole buffer, not just the new bytes, so the start of an unfinished frame appears
  // again with the next read.
  if (FStart.Debug) WriteReceiveLog(QString::fromLatin1(FReceiveBuffer));
  ParseAdapterFrames(FConfig.AdapterType, FReceiveBuffer, *this);
}

void TFormTelNumberDisplay::SendAdapterByte(uint8_t value) { CommX1->SendByte(value); }

// Reached from the parsers for each number they find, and so for simulated calls as well.
void TFormTelNumberDisplay::HandleNumber(const QString& number) {
  const qint64 now = TickCount();
  // Numbers within 3000 ms of the last handled one are dropped, whatever they are: after one at
  // tick 5000, tick 8000 is ignored and 8001 is taken. A dropped number does not extend the wait.
  if (now - FLastNumberTick <= kTelRepeatMs) return;
  // Set here first, because ShowNumber leaves the label alone for a number that is not in the
  // phone book.
  LabelTelNo->setText(number);
  // Kept for ButtonRegisterClick, which stores the name under this number.
  FCurrentNumber = number;
  switch (FConfig.ActionType) {
    case 1: SendNumberMessage(number); break;
    case 2: RunCommand(number); break;
    default: ShowNumber(number, true); break;
  }
  WriteLog(U("電話着信 ") + number);
  // The clock is read again, so time spent in the action does not use up the repeat interval.
  FLastNumberTick = TickCount();
}

void TFormTelNumberDisplay::SendNumberMessage(const QString& number) {
  if (FConfig.TargetClassName != kTelMainWindowClass) return;  // no window of that class here
  SendCallerNumber(FStart.ProgramDir, static_cast<uint64_t>(QCoreApplication::applicationPid()), number);
}

// Tests whether the other program listens by connecting to its channel and hanging up again. This
// can block the window for up to a second, and the title returned is a fixed text, not one read
// from the other side.
QString TFormTelNumberDisplay::FindTargetWindow() const {
  if (FConfig.TargetClassName != kTelMainWindowClass) return QString();
  QLocalSocket socket;
  socket.connectToServer(CopyDataServerName(FStart.ProgramDir));
  if (!socket.waitForConnected(1000)) return QString();
  socket.disconnectFromServer();
  return QStringLiteral("Vesmar_J");
}

void TFormTelNumberDisplay::RunCommand(const QString& number) {
  if (FConfig.CommandName.isEmpty()) return;
  // The number comes from the telephone line: it is one argument, never shell text.
  QProcess::startDetached(FConfig.CommandName, {number}, QString());
}

// Goes through the entries in order and takes the first match, ignoring case: with the line
// "123=ABC", number "123" gives the name "ABC".
bool TFormTelNumberDisplay::FindPhoneBookName(const QString& number, QString& name) const {
  for (int i = 0; i < FPhoneBook.Count(); ++i) {
    // The test for '=' passes over lines that hold no name, so that an empty number cannot match
    // one of them.
    if (FPhoneBook.Names(i).compare(number, Qt::CaseInsensitive) == 0 && FPhoneBook[i].contains(u'=')) {
      name = FPhoneBook.ValueFromIndex(i);
      return true;
    }
  }
  return false;
}

// Without a number the window shows the waiting text or the last port error. With one, registering
// is offered only when the number is neither withheld ("P") nor already in the phone book.
void TFormTelNumberDisplay::ShowNumber(const QString& number, bool hasNumber) {
  if (hasNumber) {
    QString name;
    if (number.trimmed() == QStringLiteral("P")) {
      LabelTelNo->setText(U("非通知"));
      ButtonRegister->setEnabled(false);
    } else if (FindPhoneBookName(number, name)) {
      LabelTelNo->setText(number + QStringLiteral("\r\n") + name);
      ButtonRegister->setEnabled(false);
    } else {
      ButtonRegister->setEnabled(true);
    }
  } else {
    LabelTelNo->setText(FLastPortError.isEmpty() ? U("待機中...") : FLastPortError);
    ButtonRegister->setEnabled(false);
  }
  SlideIn();
}

void TFormTelNumberDisplay::SlideIn() {
  // The corner is the client area's; the title bar and the border of the window go above
  // it, so the window is brought inside the screen's work area first (its buttons stay
  // above the panel).
  FitWindowToScreen(this);
  // An open window is just brought to the front; the slide is for one coming out of hiding.
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  show();
  // Shown, the window has its frame: placed again, so that the frame is inside too.
  FitWindowToScreen(this);
  // Taken after the second fit, so the slide ends at the corrected place and not at the one from
  // before the frame was known.
  const QPoint target = pos();
  raise();
  activateWindow();
  auto* animation = new QPropertyAnimation(this, "pos", this);
  animation->setDuration(kTelSlideInMs);
  // Starts one window height below the target: with height 129 and target y 900 it rises from 1029
  // to 900 in half a second.
  animation->setStartValue(target + QPoint(0, height()));
  animation->setEndValue(target);
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TFormTelNumberDisplay::closeEvent(QCloseEvent* event) {
  if (FExitAllowed) {
    FCurrentNumber.clear();
    ClosePort();
    // Saves the phone book a last time; FConfig must still name the file it was loaded from.
    ClearPhoneBook(true);
    CloseLogs();
    event->accept();
    // Closing the last window does not end the program (RunVesmarN turns that off), so quit is
    // asked for here, once this event has been dealt with.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return;
  }
  event->ignore();
  hide();
}

void TFormTelNumberDisplay::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->popup(event->globalPos()); }

void TFormTelNumberDisplay::popExitClick() {
  // Must be set before close(), or closeEvent would only hide the window.
  FExitAllowed = true;
  close();
}

void TFormTelNumberDisplay::UpdatePhoneBookMenu() {
  popPhoneBook->setEnabled(FConfig.ActionType == 0 && QFileInfo::exists(FConfig.PhoneBookFileName));
}

void TFormTelNumberDisplay::popConfigClick() {
  if (!FConfigDialog) {
    FConfigDialog = new TFormNumberDisplayConfig(this);
  }
  // The dialog edits a copy, so cancelling leaves FConfig as it was.
  TNumberDisplayConfig edited = FConfig;
  if (!FConfigDialog->Execute(edited)) return;
  FConfig = edited;
  // Saved before the changes are applied, so the settings are kept even when the port then fails
  // to open.
  SaveSettings();
  const uint8_t flags = FConfigDialog->ChangeFlags();
  if (flags & ndcDisplay) ApplyDisplaySettings();
  if (flags & ndcLog) {
    // Closed and opened again because the log's path may have changed; done before the port, so
    // that what it receives goes to the new file.
    CloseLogs();
    OpenLogs();
  }
  if (flags & ndcAction) {
    // Cleared without saving: FConfig already names the new file, and saving now would write the
    // old entries over it.
    ClearPhoneBook(false);
    LoadPhoneBook();
  }
  if (flags & (ndcAdapter | ndcPort)) {
    try {
      OpenPort();
    } catch (const Exception& error) {
      ShowError(error.Message());
    }
  }
}

void TFormTelNumberDisplay::popViewLogClick() {
  // The log is let go while the viewer reads it and opened again afterwards; without the reopening
  // later calls would go unlogged.
  CloseLogs();
  GetLogViewer()->ShowLog(FConfig.LogFileName);
  OpenLogs();
}

void TFormTelNumberDisplay::popAboutClick() {
  const TIniFile vendor(QDir(FStart.ProgramDir).filePath(QStringLiteral("RiZavore.ini")));
  const QString text = U("ナンバーディスプレイ") + u'\n' + QStringLiteral(VESMAR_VERSION_TEXT) + QStringLiteral("\n\n") +
                       vendor.ReadString(QStringLiteral("VESMAR"), F("CompanyName"), QString());
  Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbOK, U("バージョン情報"));
}

void TFormTelNumberDisplay::DebugCallClick() {
  QString number = QStringLiteral("09012345678");
  if (!Dialogs().InputQuery(U("電話番号の入力"), U("電話番号を入力してください。OKを押して3秒後に処理します"), number))
    return;
  // The timer is tied to this form, so a call still pending when the form is destroyed is dropped.
  QTimer::singleShot(3000, this, [this, number] { SimulateCall(number); });
}

// Replaces whatever waits in the buffer and then takes the same path as received bytes, repeat
// interval included. The frame is of type 0, so that adapter type has to be set for it to be
// handled.
void TFormTelNumberDisplay::SimulateCall(const QString& number) {
  FReceiveBuffer = SimulatedFskFrame(number);
  ProcessReceived();
}

void TFormTelNumberDisplay::CheckWindowClassClick() {
  const QString title = FindTargetWindow();
  if (!title.isEmpty())
    ShowMessage(U("ウィンドウは見つかりました:") + QStringLiteral("\r\n") + title.left(254));
  else
    ShowMessage(U("ウィンドウが見つかりませんでした"));
}

void TFormTelNumberDisplay::ButtonRegisterClick() {
  if (FCurrentNumber.isEmpty()) return;
  QString name;
  if (!Dialogs().InputQuery(U("電話番号の登録"), U("この電話番号の名称を入力してください"), name)) return;
  // Stored as "number=name", the form that FindPhoneBookName looks up, and written to the file at
  // once.
  FPhoneBook.Add(FCurrentNumber + u'=' + name);
  SavePhoneBook();
  LabelTelNo->setText(LabelTelNo->text() + QStringLiteral("\r\n") + name);
}

void TFormTelNumberDisplay::LoadPhoneBook() {
  FPhoneBook.Clear();
  if (!QFileInfo::exists(FConfig.PhoneBookFileName)) return;
  try {
    TStringList lines;
    lines.LoadFromFile(FConfig.PhoneBookFileName);
    // Added one at a time, so that each line passes through the sorting and duplicate rules of
    // FPhoneBook.
    for (int i = 0; i < lines.Count(); ++i) FPhoneBook.Add(lines[i]);
  } catch (const Exception&) {
    // an unreadable phone book is left empty; the program goes on
  }
}

void TFormTelNumberDisplay::SavePhoneBook() {
  try {
    // Numbers and the names of callers: never readable by others.
    CreateSharedFolders(QFileInfo(FConfig.PhoneBookFileName).absolutePath());
    FPhoneBook.SaveToFile(FConfig.PhoneBookFileName, TSharedFileKind::CustomerData);
  } catch (const Exception&) {
  }
}

void TFormTelNumberDisplay::ClearPhoneBook(bool save) {
  if (save) SavePhoneBook();
  FPhoneBook.Clear();
}

// The receive log goes into the folder of the main log and is opened in debug mode only. A file
// that cannot be opened leaves a null pointer, and TelAppend then skips its lines.
void TFormTelNumberDisplay::OpenLogs() {
  FLogFile = TelOpenAppend(FConfig.LogFileName);
  if (FStart.Debug)
    FReceiveLogFile = TelOpenAppend(QFileInfo(FConfig.LogFileName).absoluteDir().filePath(
        QStringLiteral("NumberDisplay_Receive.log")));
}

void TFormTelNumberDisplay::CloseLogs() {
  FLogFile.reset();
  FReceiveLogFile.reset();
}

// The parsers write their errors through here too, as this form is their sink.
void TFormTelNumberDisplay::WriteLog(const QString& text) { TelAppend(FLogFile.get(), TelLogLine(Now(), text)); }

// Each entry is a heading with the time, the raw text and a line "---", which shows where the
// entry ends even when the text has line breaks of its own.
void TFormTelNumberDisplay::WriteReceiveLog(const QString& text) {
  if (!FStart.Debug) return;
  TelAppend(FReceiveLogFile.get(), U("電話着信[") + Now().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) + u']');
  TelAppend(FReceiveLogFile.get(), text);
  TelAppend(FReceiveLogFile.get(), QStringLiteral("---"));
}
