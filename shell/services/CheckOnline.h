#pragma once
// The online status of this PC towards the vendor's support server, and the update check.
//
// At start the main window calls CheckOnline: one HTTP GET to [Communicate] CheckURL with
// the company, the shop, the program version, "cmd=confirm", the shop name and the adapter
// address. A reply with a status from 200 to 299 makes the PC online, its words are kept
// in Response and in "response_status.txt" in the program folder, and "confirm=found"
// with "newVersion=..." makes the update offer, which the status timer shows at its first
// tick. The status timer then reports "status=0" every [Communicate] OnlineCheckInterval
// seconds; closing, a failed start-up check and going offline report "status=2" and stop
// it. Nothing else about the PC goes out: the address above is the whole request (no
// agent name, no cookies, no body).
//
// Each request runs on its own worker thread (TCheckOnlineThread, freeing itself); the
// result reaches the owner on the main thread through a queued signal, so the online flag,
// the log and the window are touched by the main thread only, and a result that arrives
// after its owner was destroyed is dropped by Qt. A result that arrives while online mode
// is off (staff chose "オフライン" while the request was on its way) changes nothing: the PC
// stays offline, the status timer stays off and no update is offered. Only the start-up
// check's line still goes to the online log, since the request did go out and was answered.
//
// The shut-down stops the status timer and sends "status=2" on a worker like any report;
// after the message loop the program waits for that worker at most
// kLastStatusReportWaitMs (WaitForOnlineChecks), so a server that answers within that time
// still gets the report, and one that does not never holds the end up for longer.
//
// A request that fails before any reply (no connection, time-out) counts as unreachable
// like a reply outside 200-299: the PC shows offline and, after the start-up request, the
// line "× <address> = ???" is logged and status 2 is reported.
//
// Values in the query are percent-encoded in full (UTF-8, every byte other than letters,
// digits and "-._~"), so a shop name holding "&" or "=" cannot add or change parameters;
// the check address itself is encoded as it always was: blanks, "*", "#", "%", "<", ">"
// and every byte from 0x80 become "%XX", anything else stays.
//
// An address not beginning with "http" (any case) is a host name whose reachability is
// checked by a TCP connection ("host" or "host:port", port 80 by default) in place of an
// echo request.

#include "platform/rtl/StringList.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <functional>

class QTimer;
class TLogFile;

// Set when the update offer was accepted and the receiver was started; the shut-down then
// skips its reports and clean-up.
extern bool UpdateStarted;

// The check address encoding (see above) and the strict encoding of one query value.
QByteArray EncodeOnlineAddress(const QString& address);
QByteArray EncodeQueryValue(const QString& value);
// True when the first four characters, upper-cased, are "HTTP".
bool IsHTTPAddress(const QString& address);
// "00-1a-2b-..." of the first network adapter (by interface index, loopback left out);
// empty when that entry has no physical address.
QString AdapterAddressOfFirstInterface();
// True when the command line (program name excluded) holds the switch: "/" or "-"
// followed by the name in any letter case ("/OffLine", "-offline").
bool CommandLineHasSwitch(const QStringList& arguments, const QString& name);
// Waits up to timeoutMs (a value below 0 counts as 0) for every running check to end;
// true when none runs any more. Blocks the calling thread and delivers no result.
bool WaitForOnlineChecks(int timeoutMs);
// How long the program end waits for its last status report at most.
constexpr int kLastStatusReportWaitMs = 2000;

// One request: the address as given and its encoded form (the one sent).
struct TOnlineRequest {
  QString Target;
  QByteArray Encoded;
};

class TCheckOnlineThread : public QThread {
  Q_OBJECT
 public:
  // Starts at once (its request waits for the ones made before it) and deletes itself when done. Connect to Result before the event loop
  // runs again (the result is delivered queued).
  static TCheckOnlineThread* Create(const TOnlineRequest& request, int timeoutMs, QObject* receiver,
                                    std::function<void(const QString&, bool, const QString&)> onResult);

  bool IsHTTP = false;
  bool Reachable = false;
  QString ResultLine;

 Q_SIGNALS:
  void Result(const QString& address, bool reachable, const QString& resultLine);

 protected:
  void run() override;

 private:
  explicit TCheckOnlineThread(const TOnlineRequest& request, int timeoutMs);
  void CheckHTTP();
  void CheckHost();
  TOnlineRequest FRequest;
  int FTimeoutMs;
  std::uint64_t FTicket = 0;  // its place in the order of requests
};

// The result-line text of a reply: "○ <encoded> : <body lines>" for 2xx, "× <encoded> :
// <status line>" otherwise.
QString HTTPResultLine(const QByteArray& encodedAddress, int statusCode, const QString& statusLine,
                       const QByteArray& body);

// The cause of a failed check in the online log's words, by libcurl's result code: "名前を
//解決できません", "接続を拒否されました", "時間切れです", "証明書を確認できません", ...
QString OnlineFailureCause(int curlCode);

struct TOnlineSettings {
  QString CheckURL;  // installation data; empty: no request goes out
  int OnlineCheckInterval = 180;
  bool DisabledOnlineMode = false;
  int CompanyID = 0;
  int ShopID = 1;
  // [Communicate] CheckURL, OnlineCheckInterval, DisabledOnlineMode and the company and
  // shop of the settings object.
  static TOnlineSettings FromEnvironment();
};

class TOnlineStatus : public QObject {
  Q_OBJECT
 public:
  explicit TOnlineStatus(QObject* parent = nullptr);
  ~TOnlineStatus() override;

  TOnlineSettings Settings;
  QString ProgramVersion;   // the version text sent as "ver"
  QString ResponseDir;      // where "response_status.txt" is written: the installation's folder
  TLogFile* Log = nullptr;  // the online log; nullptr: none
  int TimeoutMs = 15000;
  // The current shop's caption; false when there is no current shop.
  std::function<bool(QString& caption)> CurrentShopCaption;
  std::function<QString()> AdapterAddress = AdapterAddressOfFirstInterface;
  // Starts the receiver for the accepted update; true when it started.
  std::function<bool()> StartUpdate;

  // Reads the settings object, "OffLine" on the command line switches online mode off (in
  // memory only).
  void LoadFromEnvironment(const QStringList& arguments);

  bool Online() const { return FOnline; }
  bool UpdateFound = false;
  QString NewVersion;
  TStringList Response;
  QTimer* TimerStatus = nullptr;

  QString GetShopName() const;
  TOnlineRequest StartupRequest() const;
  TOnlineRequest StatusRequest(int status) const;

  // The start-up request with the update check; always false (nothing to wait for).
  bool CheckOnline();
  void SendStatus(int status);
  void StartStatusTimer();
  void StopStatusReporting();
  void TimerStatusTimer();
  bool AskUpdate();
  // The status-bar command "オフライン": toggles online mode in memory.
  void ToggleOfflineMode();

  void CheckOnlineResult(const QString& address, bool reachable, const QString& resultLine);
  void StatusReportResult(const QString& address, bool reachable, const QString& resultLine);

 Q_SIGNALS:
  void OnlineChanged(bool online);  // repaint the status bar
  void CheckOnlineFinished(bool reachable);
  void StatusReportFinished(bool reachable);
  void QuitRequested();  // an update was started: end the message loop at once

 private:
  void SetOnline(bool online);
  TOnlineRequest BuildRequest(const QString& head, int status) const;
  bool FOnline = false;
};
