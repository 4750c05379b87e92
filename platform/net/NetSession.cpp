#include "platform/net/NetSession.h"

#include <curl/curl.h>

#include <mutex>

void EnsureNetInitialized() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

int TraceCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* session = static_cast<TNetSession*>(user);
  if (!session->OnTrace) return 0;
  // Headers and informational texts only; bodies stay out of the trace.
  if (type == CURLINFO_TEXT || type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT)
    session->OnTrace(QString::fromLatin1(data, static_cast<qsizetype>(size)).trimmed());
  return 0;
}

}  // namespace

TNetSession::TNetSession() {
  EnsureNetInitialized();
  FHandle = curl_easy_init();
  if (!FHandle) throw ENetError(QStringLiteral("通信の準備ができませんでした。"), CURLE_FAILED_INIT);
}

TNetSession::~TNetSession() { curl_easy_cleanup(static_cast<CURL*>(FHandle)); }

void TNetSession::CloseConnection() {
  curl_easy_cleanup(static_cast<CURL*>(FHandle));
  FHandle = curl_easy_init();
  if (!FHandle) throw ENetError(QStringLiteral("通信の準備ができませんでした。"), CURLE_FAILED_INIT);
}

void* TNetSession::Prepare(const char* protocols) {
  CURL* h = static_cast<CURL*>(FHandle);
  curl_easy_reset(h);
  FErrorBuffer[0] = 0;
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, FErrorBuffer);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(Timeouts.ConnectMs));
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(Timeouts.TotalMs));
  if (Timeouts.AnswerSeconds > 0) {
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(Timeouts.AnswerSeconds));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(Timeouts.AnswerSeconds));
  }
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  if (!NoProxy.isEmpty()) curl_easy_setopt(h, CURLOPT_NOPROXY, NoProxy.toUtf8().constData());
  if (OnTrace) {
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, TraceCallback);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  }
  return h;
}

QString TNetSession::ErrorDetail(int rc) const {
  const QString general = QString::fromLatin1(curl_easy_strerror(static_cast<CURLcode>(rc)));
  // libcurl 7.88 reads the peer address of the listening socket of an active FTP data
  // connection before it has one (its address family still unset) and notes the failure of
  // inet_ntop there; the note changes nothing, but as the first text of the transfer it fills
  // the error buffer, which keeps only the first, and would stand for whatever fails later.
  const QString buffered = QString::fromLocal8Bit(FErrorBuffer);
  if (buffered.isEmpty() || buffered.startsWith(QLatin1String("sa_addr inet_ntop() failed"))) return general;
  return buffered;
}

void TNetSession::Perform(const QString& address) {
  const CURLcode rc = curl_easy_perform(static_cast<CURL*>(FHandle));
  if (rc == CURLE_OK) return;
  // Not every failure is one to connect (a transfer cut, a time-out, a refusal): the clients
  // say which in their own words.
  const QString detail = ErrorDetail(rc);
  throw ENetError(QStringLiteral("%1 との通信に失敗しました: %2").arg(address, detail), static_cast<int>(rc), detail);
}

QString TNetSession::PeerAddress() const {
  char* ip = nullptr;
  if (curl_easy_getinfo(static_cast<CURL*>(FHandle), CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip)
    return QString::fromLatin1(ip);
  return {};
}

bool TNetSession::ProbeTcp(const QString& host, int port, QString& peerAddress, int& curlCode) {
  peerAddress.clear();
  // A scheme that only makes the connection: libcurl resolves, connects and stops there.
  CURL* h = static_cast<CURL*>(Prepare("http"));
  QString bracketed = host.contains(u':') ? u'[' + host + u']' : host;
  const QByteArray url = QStringLiteral("http://%1:%2/").arg(bracketed).arg(port).toUtf8();
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  const CURLcode rc = curl_easy_perform(h);
  curlCode = static_cast<int>(rc);
  if (rc != CURLE_OK) return false;
  peerAddress = PeerAddress();
  return true;
}
