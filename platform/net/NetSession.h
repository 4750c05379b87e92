#pragma once
// The common ground of the program's network clients (HTTP now; SMTP, POP3 and FTP later):
// one libcurl easy handle per session, the time-outs, the protocols a session may speak,
// and the error raised when a transfer fails before any reply.
//
// A session belongs to the thread that uses it: make one per request or per worker, never
// share one between threads. libcurl's global set-up runs once, on the first session.
//
// Proxies: by default libcurl's own environment rules apply (http_proxy, https_proxy,
// no_proxy); NoProxy adds hosts that never go through a proxy ("*" for none at all).
// Redirects are not followed, so a reply is always the one of the address asked for.

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>

#include <functional>

// A transfer that failed before a reply: no connection, time-out, refused protocol.
// CurlCode is libcurl's result code (CURLcode); Detail is libcurl's own text of the failure
// (and what the server answered last), for the error log: a client whose message says what
// happened in Japanese keeps it out of the message.
class ENetError : public Exception {
 public:
  ENetError(QString message, int curlCode, QString detail = {})
      : Exception(std::move(message)), CurlCode(curlCode), Detail(std::move(detail)) {}
  int CurlCode = 0;
  QString Detail;
};

struct TNetTimeouts {
  int ConnectMs = 10000;  // connection set-up, name look-up included
  int TotalMs = 30000;    // the whole transfer; 0 means no limit
  // The longest wait for one answer of the server, and for any byte of a transfer that has
  // stalled (mail protocols); 0 leaves libcurl's own. Whole seconds (libcurl counts so).
  int AnswerSeconds = 0;
};

class TNetSession : public TObject {
 public:
  TNetSession();
  ~TNetSession() override;
  TNetSession(const TNetSession&) = delete;
  TNetSession& operator=(const TNetSession&) = delete;

  TNetTimeouts Timeouts;
  QString NoProxy;
  // Receives libcurl's protocol trace (one text per call) when set; a client that logs it
  // must mask secrets itself.
  std::function<void(const QString& text)> OnTrace;

  // Connects to host:port and closes again. True with the peer's numeric address in
  // peerAddress when the connection was made; false with libcurl's result code in
  // curlCode otherwise. Never raises. Stands in for a reachability (echo) check.
  bool ProbeTcp(const QString& host, int port, QString& peerAddress, int& curlCode);

 protected:
  // The easy handle, reset to this session's common options (time-outs, proxy rule,
  // trace, no signals). protocols: libcurl's list such as "http,https".
  void* Prepare(const char* protocols);
  // Runs the transfer of the prepared handle; raises ENetError with the address on failure.
  void Perform(const QString& address);
  // libcurl's text of the failure rc of the last transfer.
  QString ErrorDetail(int rc) const;
  // The last transfer's connected peer address ("" when none).
  QString PeerAddress() const;
  void* Handle() const { return FHandle; }
  // Closes the connection the handle keeps (a protocol's good-bye is sent) and starts a
  // fresh handle.
  void CloseConnection();

 private:
  void* FHandle = nullptr;  // CURL*
  char FErrorBuffer[256] = {};
};

// Initialises libcurl once for the process (thread-safe); every session calls it.
void EnsureNetInitialized();
