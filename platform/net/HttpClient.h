#pragma once
// HTTP and HTTPS requests (GET and POST) over libcurl.
//
// The address is sent as given: the caller encodes it (libcurl only refuses addresses that
// are not well formed). Any status the server answers with is a reply, also 404 or 500;
// only a failure before a reply (no connection, time-out, a scheme other than http or
// https) raises ENetError. TLS certificates are checked against the system's store.

#include "platform/net/NetSession.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct THttpReply {
  int StatusCode = 0;         // 200, 404 ...
  QString StatusLine;         // the reply's status line as sent, e.g. "HTTP/1.1 404 Not Found"
  QList<QByteArray> Headers;  // the header lines of the final reply, without line ends
  QByteArray Body;
  bool IsSuccess() const { return StatusCode >= 200 && StatusCode <= 299; }
};

class THttpClient : public TNetSession {
 public:
  // Largest body kept; a longer reply fails with ENetError (a status check needs little).
  qsizetype MaxBodySize = 16 * 1024 * 1024;

  THttpReply Get(const QByteArray& address);
  THttpReply Post(const QByteArray& address, const QByteArray& body,
                  const QByteArray& contentType = "application/x-www-form-urlencoded");

 private:
  THttpReply Run(const QByteArray& address, const QByteArray* body, const QByteArray& contentType);
};
