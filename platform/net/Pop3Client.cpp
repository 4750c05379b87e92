#include "platform/net/Pop3Client.h"

#include <QRegularExpression>

#include <curl/curl.h>

namespace {

struct Pop3ClientTraceState {
  TPop3Client* Client = nullptr;
  bool SecretNext = false;  // the line after "AUTH LOGIN"/"AUTH PLAIN" without data is a secret
};

int Pop3ClientTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* client = static_cast<TPop3Client*>(user);
  if (!client->OnProtocolLine) return 0;
  if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
  const QString text = QString::fromLatin1(data, static_cast<qsizetype>(size));
  const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    QString shown = Pop3ProtocolLogText(line);
    // A bare base64 word sent after "+ " is the answer to an AUTH challenge.
    static const QRegularExpression base64Word(QStringLiteral("^[A-Za-z0-9+/=]{8,}$"));
    if (type == CURLINFO_HEADER_OUT && base64Word.match(shown).hasMatch()) shown = QStringLiteral("****");
    if (!shown.isEmpty()) client->OnProtocolLine(shown);
  }
  return 0;
}

size_t Pop3ClientCollect(char* data, size_t size, size_t count, void* user) {
  static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
  return size * count;
}

size_t Pop3ClientDiscard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

QString Pop3ProtocolLogText(const QString& raw) {
  QString line = raw;
  while (line.endsWith(u'\r') || line.endsWith(u'\n')) line.chop(1);
  if (line.startsWith(QStringLiteral("PASS "), Qt::CaseInsensitive))
    return line.left(5) + QString(line.size() - 5, u'*');
  for (const char* mech : {"AUTH PLAIN ", "AUTH LOGIN "}) {
    const QString prefix = QString::fromLatin1(mech);
    if (line.startsWith(prefix, Qt::CaseInsensitive) && line.size() > prefix.size())
      return prefix + QString(line.size() - prefix.size(), u'*');
  }
  return line;
}

QByteArray TPop3Client::Url(int number) const {
  const QString host = Account.Host.contains(u':') ? u'[' + Account.Host + u']' : Account.Host;
  QByteArray url = "pop3://" + host.toUtf8() + ':' + QByteArray::number(Account.Port) + '/';
  if (number > 0) url += QByteArray::number(number);
  return url;
}

void* TPop3Client::PreparePop3() {
  CURL* h = static_cast<CURL*>(Prepare("pop3,pop3s"));
  curl_easy_setopt(h, CURLOPT_USERNAME, Account.UserName.toUtf8().constData());
  curl_easy_setopt(h, CURLOPT_PASSWORD, Account.Password.toUtf8().constData());
  curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(Account.UseTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, Pop3ClientTrace);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Pop3ClientDiscard);
  return h;
}

void TPop3Client::Run(const QString& what) {
  try {
    Perform(QStringLiteral("%1:%2").arg(Account.Host).arg(Account.Port));
  } catch (const ENetError& e) {
    FConnected = false;
    throw ENetError(QStringLiteral("%1に失敗しました。\n%2").arg(what, e.Message()), e.CurlCode);
  }
}

void TPop3Client::Connect() {
  CURL* h = static_cast<CURL*>(PreparePop3());
  const QByteArray url = Url();
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  Run(QStringLiteral("メールサーバーへの接続"));
  FConnected = true;
}

QList<TPop3MessageInfo> TPop3Client::List() {
  CURL* h = static_cast<CURL*>(PreparePop3());
  const QByteArray url = Url();
  QByteArray listing;
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Pop3ClientCollect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &listing);
  Run(QStringLiteral("メールの一覧の取得"));
  FConnected = true;
  QList<TPop3MessageInfo> messages;
  for (const QByteArray& raw : listing.split('\n')) {
    const QList<QByteArray> parts = raw.trimmed().split(' ');
    if (parts.size() < 2) continue;
    bool okNumber = false, okSize = false;
    TPop3MessageInfo info;
    info.Number = parts[0].toInt(&okNumber);
    info.Size = parts[1].toLongLong(&okSize);
    if (okNumber && okSize && info.Number > 0) messages << info;
  }
  return messages;
}

QByteArray TPop3Client::Retrieve(int number) {
  CURL* h = static_cast<CURL*>(PreparePop3());
  const QByteArray url = Url(number);
  QByteArray message;
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Pop3ClientCollect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &message);
  Run(QStringLiteral("メール %1 の受信").arg(number));
  FConnected = true;
  return message;
}

void TPop3Client::Delete(int number) {
  CURL* h = static_cast<CURL*>(PreparePop3());
  const QByteArray url = Url(number);
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELE");
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  Run(QStringLiteral("メール %1 の削除").arg(number));
  FConnected = true;
}

void TPop3Client::Quit() {
  if (!FConnected) return;
  FConnected = false;
  // Closing the connection libcurl keeps sends QUIT, which commits the deletions (libcurl
  // sends it outside the transfer, so it does not show in the protocol log).
  try {
    CloseConnection();
  } catch (...) {
  }
}

TPop3Client::~TPop3Client() {
  OnProtocolLine = nullptr;
  Quit();
}
