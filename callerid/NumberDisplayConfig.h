#pragma once
// The caller-ID monitor's settings: one record, kept in Vesmar_N.ini beside the program.
//
// [PortSetting] Device is this system's own key: a device path (/dev/ttyUSB0) used in place
// of the port number's /dev/ttyS(n-1) when it is not empty. It belongs to the port group.

#include "platform/rtl/Colors.h"

#include <QPoint>
#include <QString>

#include <cstdint>

struct TNumberDisplayConfig {
  uint8_t AdapterType = 0;  // 0 "USBCID3-JP", other "アロハ"
  uint8_t ActionType = 1;   // 0 show here, 1 send to the main program, 2 run a command
  QString TargetClassName = QStringLiteral("TFormVesmarMain");
  QString CommandName;
  TColor BackColor = static_cast<TColor>(0x00FDE6B5);
  int FontSize = 12;
  TColor FontColor = static_cast<TColor>(0);
  QString FontName;
  QString LogFileName;
  QString LogViewer = QStringLiteral("notepad.exe");
  bool StoreLastState = false;
  bool AnimateEnabled = true;
  int AnimateTime = 300;
  QString PhoneBookFileName;
  int PortNo = 1;
  QString PortDevice;
  int BitRate = 38400;
  int CharSize = 8;
  uint8_t ParityBits = 0;
  uint8_t StopBit = 0;
  uint8_t FlowCtrl = 5;
  int BufLenTrans = 4096;
  int BufLenReceive = 4096;
};

// Change flags of the settings dialog.
enum : uint8_t {
  ndcAdapter = 1,
  ndcPort = 2,
  ndcDisplay = 4,
  ndcAction = 8,
  ndcLog = 16,
  ndcWindow = 32,
};

// The groups of a that differ from b.
uint8_t NumberDisplayChangeFlags(const TNumberDisplayConfig& a, const TNumberDisplayConfig& b);

// The defaults that depend on the program: log file programDir/Logs/<program>.log, phone
// book programDir/phonebook.txt, font "ＭＳ ゴシック".
TNumberDisplayConfig DefaultNumberDisplayConfig(const QString& programDir, const QString& programBaseName);

// Reads every field (the defaults where a key is missing or a colour cannot be read).
void LoadNumberDisplayConfig(const QString& iniFileName, TNumberDisplayConfig& config,
                             const TNumberDisplayConfig& defaults);
// Writes [LastState] and every field. Raises EInOutError when the file cannot be written.
void SaveNumberDisplayConfig(const QString& iniFileName, const TNumberDisplayConfig& config, QPoint position);
// [LastState] Left/Top, each defaulting to the given point.
QPoint LoadNumberDisplayLastState(const QString& iniFileName, QPoint fallback);
