#include "shell/services/CheckOnline.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "platform/net/HttpClient.h"
#include "platform/rtl/Cp932.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDeadlineTimer>
#include <QNetworkInterface>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

bool UpdateStarted = false;

namespace {

const char kHex[] = "0123456789ABCDEF";

void AppendEscaped(QByteArray& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

// Running checks, so that the shut-down can give its last report a moment.
std::mutex gRunningMutex;
std::condition_variable gRunningChanged;
int gRunning = 0;
// Requests go out one after another in the order they were made: a report started by the
// timer and the close's "status=2" right after it must reach the server in that order, or
// the head office would see a closed shop as online.
std::uint64_t gNextTicket = 0;
std::uint64_t gTurn = 0;

}  // namespace

QByteArray EncodeOnlineAddress(const QString& address) {
  QByteArray out;
  for (char ch : address.toUtf8()) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 || c == ' ' || c == '*' || c == '#' || c == '%' || c == '<' || c == '>')
      AppendEscaped(out, c);
    else
      out += ch;
  }
  return out;
}

QByteArray EncodeQueryValue(const QString& value) {
  QByteArray out;
  for (char ch : value.toUtf8()) {
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved)
      out += ch;
    else
      AppendEscaped(out, c);
  }
  return out;
}

bool IsHTTPAddress(const QString& address) {
  return address.size() >= 4 && address.left(4).toUpper() == QStringLiteral("HTTP");
}

QString AdapterAddressOfFirstInterface() {
  // The PC's network adapters: the loopback interface is not one.
  QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
  all.removeIf([](const QNetworkInterface& i) { return i.flags().testFlag(QNetworkInterface::IsLoopBack); });
  if (all.isEmpty()) return {};
  std::stable_sort(all.begin(), all.end(), [](const QNetworkInterface& a, const QNetworkInterface& b) {
    return a.index() < b.index();
  });
  QString mac = all.first().hardwareAddress().toLower();
  mac.replace(u':', u'-');
  // A loopback interface reports zeros: it has no physical address.
  if (QString(mac).remove(u'0').remove(u'-').isEmpty()) return {};
  return mac;
}

bool CommandLineHasSwitch(const QStringList& arguments, const QString& name) {
  for (const QString& a : arguments) {
    if (a.size() < 2 || (a[0] != u'/' && a[0] != u'-')) continue;
    if (a.mid(1).compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

bool WaitForOnlineChecks(int timeoutMs) {
  std::unique_lock<std::mutex> lock(gRunningMutex);
  return gRunningChanged.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                  [] { return gRunning == 0; });
}

QString HTTPResultLine(const QByteArray& encodedAddress, int statusCode, const QString& statusLine,
                       const QByteArray& body) {
  const QString address = QString::fromLatin1(encodedAddress);
  if (statusCode < 200 || statusCode > 299)
    return QStringLiteral("× ") + address + QStringLiteral(" : ") + statusLine;
  // The reply is plain words; UTF-8 when it is valid UTF-8, else the PC's code page.
  QString text = QString::fromUtf8(body);
  if (text.contains(QChar::ReplacementCharacter)) text = FromCp932(body);
  TStringList lines;
  lines.SetText(text);
  lines.Delimiter = u' ';
  lines.QuoteChar = u'"';
  return QStringLiteral("○ ") + address + QStringLiteral(" : ") +
         (lines.IsEmpty() ? QString() : lines.DelimitedText());
}

QString OnlineFailureCause(int curlCode) {
  switch (curlCode) {
    case 1:   // unsupported protocol
    case 3:   // malformed address
      return QStringLiteral("アドレスが正しくありません");
    case 5:   // proxy name
    case 6:   // host name
      return QStringLiteral("名前を解決できません");
    case 7:
      return QStringLiteral("接続を拒否されました");
    case 28:
      return QStringLiteral("時間切れです");
    case 35:  // TLS handshake
    case 53:
    case 54:
    case 58:
    case 59:
    case 60:  // peer certificate
    case 77:
    case 80:
    case 83:
    case 90:
    case 91:
      return QStringLiteral("証明書または暗号化の確認に失敗しました");
    case 52:  // nothing received
    case 55:
    case 56:
      return QStringLiteral("応答がありません");
    default:
      return QStringLiteral("通信に失敗しました");
  }
}

// ---- the worker ----

TCheckOnlineThread::TCheckOnlineThread(const TOnlineRequest& request, int timeoutMs)
    : FRequest(request), FTimeoutMs(timeoutMs) {
  IsHTTP = IsHTTPAddress(request.Target);
}

TCheckOnlineThread* TCheckOnlineThread::Create(
    const TOnlineRequest& request, int timeoutMs, QObject* receiver,
    std::function<void(const QString&, bool, const QString&)> onResult) {
  auto* thread = new TCheckOnlineThread(request, timeoutMs);
  if (receiver && onResult)
    QObject::connect(thread, &TCheckOnlineThread::Result, receiver, std::move(onResult),
                     Qt::QueuedConnection);
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  {
    std::lock_guard<std::mutex> lock(gRunningMutex);
    ++gRunning;
    thread->FTicket = gNextTicket++;
  }
  thread->start();
  return thread;
}

void TCheckOnlineThread::run() {
  {
    std::unique_lock<std::mutex> lock(gRunningMutex);
    gRunningChanged.wait(lock, [this] { return gTurn == FTicket; });
  }
  try {
    if (IsHTTP)
      CheckHTTP();
    else
      CheckHost();
  } catch (...) {
    // Nothing may leave a worker thread; an unexpected error counts as unreachable.
    Reachable = false;
    ResultLine = QStringLiteral("× ") + FRequest.Target + QStringLiteral(" = 予期しないエラーです");
  }
  Q_EMIT Result(FRequest.Target, Reachable, ResultLine);
  std::lock_guard<std::mutex> lock(gRunningMutex);
  --gRunning;
  ++gTurn;
  gRunningChanged.notify_all();
}

void TCheckOnlineThread::CheckHTTP() {
  Reachable = false;
  ResultLine = QStringLiteral("× ") + FRequest.Target + QStringLiteral(" = 予期しないエラーです");
  THttpClient client;
  client.Timeouts.ConnectMs = std::min(FTimeoutMs, 10000);
  client.Timeouts.TotalMs = FTimeoutMs;
  client.MaxBodySize = 1024 * 1024;
  try {
    const THttpReply reply = client.Get(FRequest.Encoded);
    Reachable = reply.IsSuccess();
    ResultLine = HTTPResultLine(FRequest.Encoded, reply.StatusCode, reply.StatusLine, reply.Body);
  } catch (const ENetError& e) {
    // No reply at all: unreachable; the log names the cause, and libcurl's own words.
    ResultLine = QStringLiteral("× ") + FRequest.Target + QStringLiteral(" = ") + OnlineFailureCause(e.CurlCode) +
                 QStringLiteral("（") + e.Message() + QStringLiteral("）");
  }
}

void TCheckOnlineThread::CheckHost() {
  QString host = FRequest.Target.trimmed();
  int port = 80;
  const int colon = host.lastIndexOf(u':');
  if (colon > 0 && !host.contains(u']') && host.count(u':') == 1) {
    bool ok = false;
    const int p = host.mid(colon + 1).toInt(&ok);
    if (ok && p > 0 && p < 65536) {
      port = p;
      host = host.left(colon);
    }
  }
  TNetSession session;
  session.Timeouts.ConnectMs = std::min(FTimeoutMs, 10000);
  session.Timeouts.TotalMs = FTimeoutMs;
  QString peer;
  int code = 0;
  Reachable = !host.isEmpty() && session.ProbeTcp(host, port, peer, code);
  ResultLine = Reachable
                   ? QStringLiteral("○ ") + FRequest.Target + QStringLiteral(" = ") + peer
                   : QStringLiteral("× ") + FRequest.Target + QStringLiteral(" = ") + QString::number(code) +
                         QStringLiteral("（") + OnlineFailureCause(code) + QStringLiteral("）");
}

// ---- settings ----

TOnlineSettings TOnlineSettings::FromEnvironment() {
  TOnlineSettings s;
  if (!Environment) return s;
  s.CompanyID = Environment->CompanyID;
  s.ShopID = Environment->ShopID;
  s.CheckURL = Environment->Communicate.CheckURL;
  s.OnlineCheckInterval = Environment->Communicate.OnlineCheckInterval;
  s.DisabledOnlineMode = Environment->Communicate.DisabledOnlineMode;
  return s;
}

// ---- the status ----

TOnlineStatus::TOnlineStatus(QObject* parent) : QObject(parent) {
  TimerStatus = new QTimer(this);
  TimerStatus->setObjectName(QStringLiteral("TimerStatus"));
  connect(TimerStatus, &QTimer::timeout, this, &TOnlineStatus::TimerStatusTimer);
}

TOnlineStatus::~TOnlineStatus() = default;

void TOnlineStatus::LoadFromEnvironment(const QStringList& arguments) {
  Settings = TOnlineSettings::FromEnvironment();
  if (CommandLineHasSwitch(arguments, QStringLiteral("OffLine"))) Settings.DisabledOnlineMode = true;
  if (Environment) ResponseDir = Environment->InstallationDir;
  Log = OnlineLog;
}

QString TOnlineStatus::GetShopName() const {
  QString caption;
  if (CurrentShopCaption && CurrentShopCaption(caption)) return caption;
  if (Settings.ShopID == 0) return QStringLiteral("本社");
  return {};
}

TOnlineRequest TOnlineStatus::BuildRequest(const QString& head, int status) const {
  // head: the fixed part after "?", without the values that come from outside.
  const QString shop = GetShopName();
  const QString mac = AdapterAddress ? AdapterAddress() : QString();
  const QString fixed =
      QStringLiteral("?appType=0&companyID=%1&shopID=%2&ver=").arg(Settings.CompanyID).arg(Settings.ShopID);
  QString statusPart;
  if (status >= 0) statusPart = QStringLiteral("&status=%1").arg(status);
  TOnlineRequest r;
  r.Target =
      Settings.CheckURL + fixed + ProgramVersion + statusPart + head + shop + QStringLiteral("&mac=") + mac;
  r.Encoded = EncodeOnlineAddress(Settings.CheckURL) + fixed.toLatin1() + EncodeQueryValue(ProgramVersion) +
              statusPart.toLatin1() + head.toLatin1() + EncodeQueryValue(shop) + QByteArrayLiteral("&mac=") +
              EncodeQueryValue(mac);
  return r;
}

TOnlineRequest TOnlineStatus::StartupRequest() const {
  return BuildRequest(QStringLiteral("&app=VESMAR&cmd=confirm&shopName="), -1);
}

TOnlineRequest TOnlineStatus::StatusRequest(int status) const {
  return BuildRequest(QStringLiteral("&app=VESMAR&shopName="), status);
}

void TOnlineStatus::SetOnline(bool online) {
  FOnline = online;
  Q_EMIT OnlineChanged(online);
}

bool TOnlineStatus::CheckOnline() {
  if (Settings.DisabledOnlineMode || Settings.CheckURL.trimmed().isEmpty()) {
    SetOnline(false);
    return false;
  }
  const TOnlineRequest request = StartupRequest();
  TCheckOnlineThread::Create(request, TimeoutMs, this, [this](const QString& a, bool r, const QString& l) {
    CheckOnlineResult(a, r, l);
  });
  return false;
}

void TOnlineStatus::SendStatus(int status) {
  if (Settings.DisabledOnlineMode || Settings.CheckURL.trimmed().isEmpty()) {
    SetOnline(false);
    return;
  }
  TCheckOnlineThread::Create(
      StatusRequest(status), TimeoutMs, this,
      [this](const QString& a, bool r, const QString& l) { StatusReportResult(a, r, l); });
}

void TOnlineStatus::CheckOnlineResult(const QString& address, bool reachable, const QString& resultLine) {
  if (Log) Log->Add(resultLine);
  // Offline mode was switched on while the request was on its way: the answer must not
  // bring the PC back online, restart the reports or offer an update.
  if (Settings.DisabledOnlineMode) return;
  FOnline = reachable;
  if (reachable) {
    Response.Clear();
    QString text = resultLine;
    text.replace(u' ', QStringLiteral("\r\n"));
    Response.SetText(text);
    if (Response.Values(QStringLiteral("confirm")) == QStringLiteral("found")) {
      UpdateFound = true;
      NewVersion = Response.Values(QStringLiteral("newVersion"));
    }
    if (!ResponseDir.isEmpty()) {
      try {
        Response.SaveToFile(IncludeTrailingPathDelimiter(ResponseDir) + QStringLiteral("response_status.txt"));
      } catch (const EInOutError& e) {
        if (Log) Log->Add(QStringLiteral("× ") + e.Message());
      }
    }
    StartStatusTimer();
  } else {
    StopStatusReporting();
  }
  Q_EMIT OnlineChanged(FOnline);
  Q_EMIT CheckOnlineFinished(reachable);
}

void TOnlineStatus::StatusReportResult(const QString&, bool reachable, const QString&) {
  if (Settings.DisabledOnlineMode) return;  // as in CheckOnlineResult
  SetOnline(reachable);
  Q_EMIT StatusReportFinished(reachable);
}

void TOnlineStatus::StartStatusTimer() {
  TimerStatus->stop();
  // A value below one second would flood the server; the stored default is 180.
  TimerStatus->setInterval((Settings.OnlineCheckInterval > 0 ? Settings.OnlineCheckInterval : 180) * 1000);
  TimerStatusTimer();
  TimerStatus->start();
}

void TOnlineStatus::StopStatusReporting() {
  TimerStatus->stop();
  SendStatus(2);
}

void TOnlineStatus::TimerStatusTimer() {
  if (UpdateFound) {
    TimerStatus->stop();
    if (AskUpdate() && StartUpdate && StartUpdate()) {
      UpdateStarted = true;
      Q_EMIT QuitRequested();
    }
    TimerStatus->start();
    return;
  }
  SendStatus(0);
}

bool TOnlineStatus::AskUpdate() {
  const QString text = QStringLiteral("プログラムの更新が見つかりました\r\n\r\n新しいバージョン：") +
                       NewVersion + QStringLiteral("\r\n\r\n") +
                       QStringLiteral("今すぐに更新をおこないますか？");
  UpdateFound = false;
  return Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbNo) == mrYes;
}

void TOnlineStatus::ToggleOfflineMode() {
  Settings.DisabledOnlineMode = !Settings.DisabledOnlineMode;
  if (Settings.DisabledOnlineMode) {
    SetOnline(false);
    TimerStatus->stop();  // no report: requests are off in offline mode
  } else {
    CheckOnline();
  }
  Q_EMIT OnlineChanged(FOnline);
}
