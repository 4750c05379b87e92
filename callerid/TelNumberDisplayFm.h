#pragma once
// The caller-ID monitor's one window: it owns the serial port, the tray icon, the settings
// (Vesmar_N.ini), the phone book and the logs, and hands each caller's number on: to the
// main program's window (the copy-data channel of the program folder, dwData 0x8042), to a
// command (started with the number as its one argument, never through a shell), or to its
// own display with the phone book's name.
//
// The main program's window is the Vesmar_J of the same program folder and user; its
// window class is "TFormVesmarMain", so the target class name of the settings selects it;
// another class name finds no window and nothing is sent.

#include "callerid/CommX.h"
#include "callerid/NumberDisplayConfig.h"
#include "callerid/NumberDisplayProtocol.h"
#include "platform/rtl/StringList.h"

#include <QFile>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class TFormNumberDisplayConfig;
class TXvTaskTray;

// Where the window finds its files and how it was started.
struct TNumberDisplayStart {
  QString ProgramDir;       // the program folder
  QString ProgramBaseName;  // "Vesmar_N"
  QString IniFileName;      // the program's path with ".ini"
  bool Debug = false;       // the switch "D" after "-" or "/"
  bool OpenPortAtStart = true;
};

// The debug switch of the command line.
bool NumberDisplayDebugSwitch(const QStringList& arguments);

class TFormTelNumberDisplay : public QWidget, public INumberDisplaySink {
  Q_OBJECT
 public:
  explicit TFormTelNumberDisplay(const TNumberDisplayStart& start, QWidget* parent = nullptr);
  ~TFormTelNumberDisplay() override;

  // The second phase of creation: settings, display, phone book, logs and the port. A port
  // that cannot be opened is told once; the program goes on without it.
  void FormCreate();

  void HandleNumber(const QString& number) override;
  void WriteLog(const QString& text) override;
  void SendAdapterByte(uint8_t value) override;

  void OpenPort();
  void ClosePort();
  void LoadSettings();
  void SaveSettings();
  void ApplyDisplaySettings();
  void ShowNumber(const QString& number = QString(), bool hasNumber = false);
  void LoadPhoneBook();
  void SavePhoneBook();
  void ClearPhoneBook(bool save);
  void OpenLogs();
  void CloseLogs();
  void WriteReceiveLog(const QString& text);
  void CommX1Receive(TCustomCommX* sender, int receiveSize);
  void ProcessReceived();
  void ButtonRegisterClick();
  void popConfigClick();
  void popViewLogClick();
  void popExitClick();
  void SimulateCall(const QString& number);  // the debug menu's call, without its 3 s wait
  // The name of the phone book's line for a number (case-insensitive); false when none.
  bool FindPhoneBookName(const QString& number, QString& name) const;
  // The text of a window found for the target class name; empty when none.
  QString FindTargetWindow() const;

  TNumberDisplayConfig& Config() { return FConfig; }
  const TStringList& PhoneBook() const { return FPhoneBook; }
  const QByteArray& ReceiveBuffer() const { return FReceiveBuffer; }
  const QString& CurrentNumber() const { return FCurrentNumber; }
  const QString& LastPortError() const { return FLastPortError; }
  void SetConfigDialog(TFormNumberDisplayConfig* dialog) { FConfigDialog = dialog; }

  // The millisecond tick count (monotonic; tests set their own).
  std::function<qint64()> TickCount;
  // The current time of the log lines (tests set their own).
  std::function<QDateTime()> Now;

  TCommX* CommX1 = nullptr;
  TXvTaskTray* TaskTray = nullptr;
  QLabel* LabelTelNo = nullptr;
  QLabel* ImageIcon_true = nullptr;
  QLabel* ImageIcon_false = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonRegister = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* popShow = nullptr;
  QAction* popConfig = nullptr;
  QAction* popViewLog = nullptr;
  QAction* popPhoneBook = nullptr;
  QAction* popAbout = nullptr;
  QAction* popExit = nullptr;
  QMenu* popDebug = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void BuildControls();
  void SetPortIcon(bool open);
  void SendNumberMessage(const QString& number);
  void RunCommand(const QString& number);
  void SlideIn();
  void UpdatePhoneBookMenu();
  void popAboutClick();
  void DebugCallClick();
  void CheckWindowClassClick();

  TNumberDisplayStart FStart;
  TNumberDisplayConfig FConfig;
  TNumberDisplayConfig FDefaults;
  QByteArray FReceiveBuffer;
  QString FCurrentNumber;
  QString FLastPortError;
  bool FExitAllowed = false;
  TStringList FPhoneBook;
  std::unique_ptr<QFile> FLogFile;
  std::unique_ptr<QFile> FReceiveLogFile;
  qint64 FLastNumberTick = 0;
  TFormNumberDisplayConfig* FConfigDialog = nullptr;
};
