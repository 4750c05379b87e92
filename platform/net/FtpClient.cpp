#include "platform/net/FtpClient.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

namespace {

int FtpClientTrace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
  auto* client = static_cast<TFtpClient*>(user);
  if (!client->OnProtocolLine) return 0;
  if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
  const QString text = QString::fromLatin1(data, static_cast<qsizetype>(size));
  const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
  for (const QString& line : lines) {
    const QString shown = FtpProtocolLogText(line);
    if (!shown.isEmpty()) client->OnProtocolLine(shown);
  }
  return 0;
}

size_t FtpClientCollect(char* data, size_t size, size_t count, void* user) {
  static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
  return size * count;
}

size_t FtpClientDiscard(char*, size_t size, size_t count, void*) { return size * count; }

size_t FtpClientRead(char* buffer, size_t size, size_t count, void* user) {
  auto* f = static_cast<QFile*>(user);
  const qint64 n = f->read(buffer, static_cast<qint64>(size * count));
  return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

int FtpClientProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
  auto* client = static_cast<TFtpClient*>(user);
  if (client->OnProgress) client->OnProgress(static_cast<qint64>(ulnow), static_cast<qint64>(ultotal));
  return 0;
}

QByteArray FtpClientEncodePath(const QString& path) {
  QByteArray out;
  const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
  for (const QString& p : parts) {
    out += QUrl::toPercentEncoding(p);
    out += '/';
  }
  return out;
}

}  // namespace

QString FtpProtocolLogText(const QString& raw) {
  QString line = raw;
  line.remove(QStringLiteral("<EOL>"));
  while (line.endsWith(u'\r') || line.endsWith(u'\n')) line.chop(1);
  if (line.startsWith(QStringLiteral("PASS "), Qt::CaseInsensitive))
    line = line.left(5) + QString(line.size() - 5, u'*');
  return line;
}

QByteArray TFtpClient::Url(const QString& dir, const QString& name) const {
  const QString host = Account.Host.contains(u':') ? u'[' + Account.Host + u']' : Account.Host;
  QByteArray url = "ftp://" + host.toUtf8() + ':' + QByteArray::number(Account.Port) + '/';
  // A leading "%2F" makes the path absolute on the server; otherwise it starts at the login folder.
  if (dir.startsWith(u'/')) url += "%2F";
  url += FtpClientEncodePath(dir);
  if (!name.isEmpty()) url += QUrl::toPercentEncoding(name);
  return url;
}

void* TFtpClient::PrepareFtp() {
  CURL* h = static_cast<CURL*>(Prepare("ftp,ftps"));
  curl_easy_setopt(h, CURLOPT_USERNAME, Account.UserName.toUtf8().constData());
  curl_easy_setopt(h, CURLOPT_PASSWORD, Account.Password.toUtf8().constData());
  curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(Account.UseTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
  if (Account.Passive) {
    curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr);
  } else {
    curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
  }
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, FtpClientTrace);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, FtpClientDiscard);
  return h;
}

void TFtpClient::Run(const QString& what) {
  try {
    Perform(QStringLiteral("%1:%2").arg(Account.Host).arg(Account.Port));
  } catch (ENetError& e) {
    long code = 0;
    curl_easy_getinfo(static_cast<CURL*>(Handle()), CURLINFO_RESPONSE_CODE, &code);
    QString message = QStringLiteral("FTP の%1に失敗しました。").arg(what);
    if (code > 0) message += QStringLiteral("（サーバーの応答 %1）").arg(code);
    message += u' ' + e.Message();
    throw ENetError(message, e.CurlCode);
  }
}

void TFtpClient::Connect() {
  CURL* h = static_cast<CURL*>(PrepareFtp());
  const QByteArray url = Url({});
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  FDir.clear();
  Run(QStringLiteral("接続"));
  FConnected = true;
}

void TFtpClient::ChangeDir(const QString& folder) {
  QString target = folder;
  target.replace(u'\\', u'/');
  if (!target.startsWith(u'/') && !FDir.isEmpty()) target = FDir + u'/' + target;
  while (target.endsWith(u'/') && target.size() > 1) target.chop(1);
  CURL* h = static_cast<CURL*>(PrepareFtp());
  const QByteArray url = Url(target);
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  Run(QStringLiteral("フォルダ %1 への移動").arg(folder));
  FDir = target;
}

QStringList TFtpClient::List() {
  CURL* h = static_cast<CURL*>(PrepareFtp());
  const QByteArray url = Url(FDir);
  QByteArray listing;
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, FtpClientCollect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &listing);
  Run(QStringLiteral("一覧の取得"));
  QStringList names;
  for (const QByteArray& line : listing.split('\n')) {
    QByteArray name = line.trimmed();
    const qsizetype slash = name.lastIndexOf('/');
    if (slash >= 0) name = name.mid(slash + 1);
    if (!name.isEmpty()) names.append(QString::fromUtf8(name));
  }
  return names;
}

void TFtpClient::MakeDir(const QString& name) {
  CURL* h = static_cast<CURL*>(PrepareFtp());
  const QByteArray url = Url(FDir);
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  // Sent after the change into the current folder (there is no transfer to wait for).
  const QByteArray command = "MKD " + name.toUtf8();
  curl_slist* commands = curl_slist_append(nullptr, command.constData());
  curl_easy_setopt(h, CURLOPT_POSTQUOTE, commands);
  try {
    Run(QStringLiteral("フォルダ %1 の作成").arg(name));
  } catch (...) {
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(commands);
    throw;
  }
  curl_easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
  curl_slist_free_all(commands);
}

void TFtpClient::Store(const QString& localFile, const QString& remoteName) {
  QFile f(localFile);
  if (!f.open(QIODevice::ReadOnly))
    throw ENetError(QStringLiteral("送信するファイル %1 を開けません。").arg(localFile), CURLE_READ_ERROR);
  CURL* h = static_cast<CURL*>(PrepareFtp());
  const QByteArray url = Url(FDir, remoteName);
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_READFUNCTION, FtpClientRead);
  curl_easy_setopt(h, CURLOPT_READDATA, &f);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(f.size()));
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, FtpClientProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  Run(QStringLiteral("ファイル %1 の送信").arg(remoteName));
}

void TFtpClient::Quit() {
  if (!FConnected) return;
  FConnected = false;
  // QUIT goes as the last command of an empty request on the open connection, so that it
  // shows in the protocol log; then the connection is dropped.
  try {
    CURL* h = static_cast<CURL*>(PrepareFtp());
    const QByteArray url = Url(FDir);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_slist* commands = curl_slist_append(nullptr, "QUIT");
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, commands);
    curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(commands);
    CloseConnection();
  } catch (...) {
  }
}

TFtpClient::~TFtpClient() {
  // The owner's call-backs may be gone already: the good-bye goes unlogged.
  OnProtocolLine = nullptr;
  OnProgress = nullptr;
  Quit();
}
