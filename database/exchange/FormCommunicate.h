#pragma once
// TFormCommunicate: the page "データ送受信". For one month it shows on which days the update
// data was sent (a completed send marks every day of its period, in each month the period
// touches) and which files the receiver took in; from it the PC sends data or master data
// and starts the receiver program, which ends this program.
//
// [Receive] LastDate is written as yyyy-mm-dd, so that a change of the PC's date format
// never reads as "no receive".

#include "database/exchange/VesmarCommunicateLog.h"
#include "ui/pages/FormCustomChild.h"

#include <functional>

class QCheckBox;
class QPlainTextEdit;
class QTableWidget;
class QTabWidget;
class QMenu;

class TFormCommunicate : public TFormCustomChild {
  Q_OBJECT
 public:
  explicit TFormCommunicate(QWidget* parent = nullptr);

  int Year = 0;
  int Month = 0;
  TVesmarCommunicateLogItemList SendLogs;
  TVesmarCommunicateLogItemList RecvLogs;

  TXvButton* ButtonRecv = nullptr;
  TXvButton* ButtonSend = nullptr;
  TXvButton* ButtonSendMail = nullptr;
  TXvButton* ButtonSendMaster = nullptr;
  TXvButton* ButtonCommunicateConfig = nullptr;
  TXvButton* ButtonPrevMonth = nullptr;
  TXvButton* ButtonNextMonth = nullptr;
  TXvButton* ButtonMonthDirect = nullptr;
  QCheckBox* CBoxShowDetail = nullptr;
  QTabWidget* PageMain = nullptr;
  QTableWidget* GridSendShop = nullptr;
  QTableWidget* GridRecvShop = nullptr;
  QPlainTextEdit* MemoDetail = nullptr;
  QWidget* PanelDetail = nullptr;
  QMenu* PopupMonth = nullptr;

  void RefreshPage() override;
  void RefreshMonth();
  void MoveMonth(int delta);
  void ShowMonth(int year, int month);
  void ButtonRecvClick();
  void ApplyDetail();

  // The kind of a received file by its name.
  static QString ReceivedFileKind(const QString& fileName);

  // Started instead of the receiver in tests; gives whether it started.
  std::function<bool(const QString& program, const QStringList& arguments)> StartProgram;
  // Ends the program after the receiver started (the main window's quick exit).
  std::function<void()> OnQuitForReceive;
  // Opens the send-mail dialog on its compose page (set by the mail subsystem).
  std::function<void()> OnSendMail;
};

TFormCommunicate* GetFormCommunicate();
