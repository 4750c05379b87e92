/*
 * Sends a GET or POST through curl and returns the status, headers and body as one THttpReply. Get
 * and Post both end in Run, which lends the call-backs a TReceive on its stack; they fill the
 * reply piece by piece while Perform is working. A body beyond MaxBodySize stops the transfer and
 * raises an error of its own.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

namespace {

struct TReceive {
  THttpReply* Reply = nullptr;
  qsizetype Max = 0;
  bool TooLarge = false;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<TReceive*>(user);
  const size_t n = size * count;
  // Checked before appending: with Max 100 and 80 bytes held, 20 more fit, but 21 end the transfer
  // and leave the body at 80.
  if (r->Reply->Body.size() + static_cast<qsizetype>(n) > r->Max) {
    r->TooLarge = true;
    return 0;  // ends the transfer
  }
  r->Reply->Body.append(data, static_cast<qsizetype>(n));
  return n;
}

size_t WriteHeader(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<TReceive*>(user);
  const size_t n = size * count;
  QByteArray line(data, static_cast<qsizetype>(n));
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  if (line.startsWith("HTTP/")) {
    // A new status line starts a new reply (after "100 Continue" and the like).
    r->Reply->StatusLine = QString::fromLatin1(line);
    r->Reply->Headers.clear();
  } else if (!line.isEmpty()) {
    r->Reply->Headers.append(line);
  }
  return n;
}

}  // namespace

// The null body is what makes Run send a GET; an empty body passed to Post is still a POST.
THttpReply THttpClient::Get(const QByteArray& address) { return Run(address, nullptr, {}); }

THttpReply THttpClient::Post(const QByteArray& address, const QByteArray& body,
                             const QByteArray& contentType) {
  return Run(address, &body, contentType);
}

THttpReply THttpClient::Run(const QByteArray& address, const QByteArray* body,
                            const QByteArray& contentType) {
  THttpReply reply;
  TReceive receive{&reply, MaxBodySize, false};
  CURL* h = static_cast<CURL*>(Prepare("http,https"));
  curl_easy_setopt(h, CURLOPT_URL, address.constData());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &receive);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &receive);
  curl_slist* headers = nullptr;
  if (body) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    // curl keeps this pointer without copying, so the caller's body must live until Perform
    // returns. The explicit size lets a body contain NUL bytes.
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
    headers = curl_slist_append(headers, ("Content-Type: " + contentType).constData());
    headers = curl_slist_append(headers, "Expect:");  // no "100 Continue" round trip
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  }
  try {
    Perform(QString::fromLatin1(address));
  } catch (ENetError& e) {
    curl_slist_free_all(headers);
    // curl reports the stopped transfer as a plain write error; the flag reveals the real cause.
    if (receive.TooLarge)
      throw ENetError(QStringLiteral("%1 の応答が大きすぎます。").arg(QString::fromLatin1(address)),
                      e.CurlCode);
    throw;
  }
  curl_slist_free_all(headers);
  long code = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
  reply.StatusCode = static_cast<int>(code);
  return reply;
}
