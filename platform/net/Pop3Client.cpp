#include "platform/net/Pop3Client.h"

#include <QFile>
#include <QRegularExpression>

#include <curl/curl.h>

namespace {

int Pop3ClientTrace(CURL*, curl_infotype type, char* data, size_t size, void* user);

}  // namespace

struct TPop3ClientAccess {
  static void ReplyLine(TPop3Client* client, const QByteArray& line) { client->FReplyLines.append(line); }
};

namespace {

int Pop3ClientTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* client = static_cast<TPop3Client*>(user);
  if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
  const QByteArray raw(data, static_cast<qsizetype>(size));
  if (type == CURLINFO_HEADER_IN)
    for (QByteArray line : raw.split('\n')) {
      while (line.endsWith('\r')) line.chop(1);
      if (!line.isEmpty()) TPop3ClientAccess::ReplyLine(client, line);
    }
  if (!client->OnProtocolLine) return 0;
  const QString text = QString::fromLatin1(raw);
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

}  // namespace

// A reply gathered up to its bound; a reply beyond it stops the transfer.
struct TPop3Collector {
  QByteArray* Out = nullptr;
  qint64 Max = 0;
  bool Exceeded = false;
};

namespace {

size_t Pop3ClientCollect(char* data, size_t size, size_t count, void* user) {
  auto* c = static_cast<TPop3Collector*>(user);
  const qint64 n = static_cast<qint64>(size * count);
  if (c->Max > 0 && c->Out->size() + n > c->Max) {
    c->Exceeded = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  c->Out->append(data, static_cast<qsizetype>(n));
  return size * count;
}

QString& Pop3ClientTrusted() {
  static QString file;
  return file;
}

size_t Pop3ClientDiscard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

void SetPop3TrustedCertificates(const QString& caFile) { Pop3ClientTrusted() = caFile; }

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
  QByteArray url = (Account.ImplicitTls ? "pop3s://" : "pop3://") + host.toUtf8() + ':' + QByteArray::number(Account.Port) + '/';
  if (number > 0) url += QByteArray::number(number);
  return url;
}

void* TPop3Client::PreparePop3() {
  CURL* h = static_cast<CURL*>(Prepare("pop3,pop3s"));
  curl_easy_setopt(h, CURLOPT_USERNAME, Account.UserName.toUtf8().constData());
  curl_easy_setopt(h, CURLOPT_PASSWORD, Account.Password.toUtf8().constData());
  curl_easy_setopt(h, CURLOPT_USE_SSL,
                   static_cast<long>(Account.UseTls || Account.ImplicitTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
  const QString caFile = Account.CaFile.isEmpty() ? Pop3ClientTrusted() : Account.CaFile;
  if (!caFile.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, QFile::encodeName(caFile).constData());
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, Pop3ClientTrace);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Pop3ClientDiscard);
  return h;
}

void TPop3Client::Run(const QString& what) {
  FReplyLines.clear();
  try {
    Perform(QStringLiteral("%1:%2").arg(Account.Host).arg(Account.Port));
  } catch (const ENetError& e) {
    FConnected = false;
    throw ENetError(QStringLiteral("%1に失敗しました。\n%2").arg(what, e.Message()), e.CurlCode);
  }
}

void TPop3Client::RunCollecting(const QString& what, TPop3Collector& collector) {
  CURL* h = static_cast<CURL*>(Handle());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Pop3ClientCollect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &collector);
  try {
    Run(what);
  } catch (const ENetError&) {
    if (!collector.Exceeded) throw;
    *collector.Out = QByteArray();
    // The rest of the reply is still on its way: the next command opens another connection.
    CloseConnection();
    throw ENetError(QStringLiteral("%1に失敗しました。\n%2 バイトを超えたため、受け取りをやめました。").arg(what).arg(collector.Max),
                    CURLE_FILESIZE_EXCEEDED);
  }
  FConnected = true;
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
  TPop3Collector collector{&listing, MaxReplyBytes};
  RunCollecting(QStringLiteral("メールの一覧の取得"), collector);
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

QByteArray TPop3Client::Collect(const QByteArray& request, int number, const QString& what) {
  CURL* h = static_cast<CURL*>(PreparePop3());
  const QByteArray url = Url();
  QByteArray reply;
  const QByteArray command = number > 0 ? request + ' ' + QByteArray::number(number) : request;
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, command.constData());
  TPop3Collector collector{&reply, MaxReplyBytes};
  RunCollecting(what, collector);
  return reply;
}

void TPop3Client::Stat(int& count, qint64& size) {
  CURL* h = static_cast<CURL*>(PreparePop3());
  const QByteArray url = Url();
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "STAT");
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  Run(QStringLiteral("メールの件数の取得"));
  FConnected = true;
  // "+OK count size", the last reply of the command.
  count = 0;
  size = 0;
  for (qsizetype i = FReplyLines.size() - 1; i >= 0; --i) {
    const QList<QByteArray> parts = FReplyLines[i].simplified().split(' ');
    bool okCount = false, okSize = false;
    if (parts.size() >= 3 && parts[0] == "+OK") {
      const int c = parts[1].toInt(&okCount);
      const qint64 s = parts[2].toLongLong(&okSize);
      if (okCount && okSize) {
        count = c;
        size = s;
        return;
      }
    }
  }
  throw ENetError(QStringLiteral("メールの件数を読み取れませんでした。"), CURLE_WEIRD_SERVER_REPLY);
}

QList<TPop3UniqueID> TPop3Client::UniqueIDs() {
  const QByteArray listing = Collect("UIDL", 0, QStringLiteral("メールの識別子の取得"));
  QList<TPop3UniqueID> ids;
  for (const QByteArray& raw : listing.split('\n')) {
    const QList<QByteArray> parts = raw.simplified().split(' ');
    if (parts.size() < 2) continue;
    bool ok = false;
    TPop3UniqueID id;
    id.Number = parts[0].toInt(&ok);
    id.UID = QString::fromLatin1(parts[1]);
    if (ok && id.Number > 0) ids << id;
  }
  return ids;
}

QByteArray TPop3Client::Top(int number, int lines) {
  return Collect("TOP " + QByteArray::number(number) + ' ' + QByteArray::number(std::max(0, lines)), 0,
                 QStringLiteral("メール %1 のヘッダーの受信").arg(number));
}

QByteArray TPop3Client::Retrieve(int number) { return Retrieve(number, -1); }

QByteArray TPop3Client::Retrieve(int number, qint64 listSize) {
  if (MaxReplyBytes > 0 && listSize > MaxReplyBytes)
    throw ENetError(QStringLiteral("メール %1 は %2 バイトあり、受け取れる大きさ（%3 バイト）を超えています。")
                        .arg(number)
                        .arg(listSize)
                        .arg(MaxReplyBytes),
                    CURLE_FILESIZE_EXCEEDED);
  CURL* h = static_cast<CURL*>(PreparePop3());
  const QByteArray url = Url(number);
  QByteArray message;
  if (listSize > 0) message.reserve(static_cast<qsizetype>(listSize) + 64);
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  TPop3Collector collector{&message, MaxReplyBytes};
  RunCollecting(QStringLiteral("メール %1 の受信").arg(number), collector);
  if (listSize >= 0 && (message.size() < listSize || !message.endsWith("\r\n"))) {
    const qint64 got = message.size();
    message = QByteArray();
    // The connection is gone with the rest of the message; the next command opens another.
    CloseConnection();
    throw ENetError(QStringLiteral("メール %1 の受信が途中で切れました（%2 / %3 バイト）。").arg(number).arg(got).arg(listSize),
                    CURLE_PARTIAL_FILE);
  }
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
