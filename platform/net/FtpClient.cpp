/*
 * Runs an FTP session step by step over one curl handle. A public step takes the handle from
 * PrepareFtp, adds its own options and a URL built by Url, and performs it through Run, which
 * turns a failure into a Japanese message plus a technical detail. Connect comes first and puts
 * the session in the login folder; ChangeDir moves FDir, and List, MakeDir and Store work in
 * whatever folder FDir names. While curl works, the trace call-back feeds the protocol log and
 * keeps the last reply in FLastReply for error details. Quit and the clean-up after a broken store
 * bypass Run, because their failures must not raise.
 */
#include "platform/net/FtpClient.h"

#include <QFile>
#include <QUrl>

#include <algorithm>

#include <curl/curl.h>

struct TFtpClientTrace {
  // Static, so that curl can call it as a plain C function; the client arrives through
  // CURLOPT_DEBUGDATA. Commands and replies pass, while curl's own remarks and the transferred
  // data are dropped. The text has no closing NUL, so its length must come from size.
  static int Line(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* client = static_cast<TFtpClient*>(user);
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    const QString text = QString::fromLatin1(data, static_cast<qsizetype>(size));
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
      const QString shown = FtpProtocolLogText(line);
      if (shown.isEmpty()) continue;
      // Commands are logged but not kept here. When several reply lines arrive, the last non-empty
      // one remains.
      if (type == CURLINFO_HEADER_IN) client->FLastReply = shown;
      if (client->OnProtocolLine) client->OnProtocolLine(shown);
    }
    return 0;
  }
};

namespace {

// Gathers a listing that may arrive in several pieces. curl takes a returned count other than the
// one it passed as a failed write and ends the transfer.
size_t FtpClientCollect(char* data, size_t size, size_t count, void* user) {
  static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
  return size * count;
}

// Claims to have taken the data. Without a write function curl would print received data to
// standard output.
size_t FtpClientDiscard(char*, size_t size, size_t count, void*) { return size * count; }

// Feeds an upload from the open file. A return of 0 means end of file to curl, so a read error
// (-1) has to become the abort code; otherwise a half-read file would look like a finished one.
size_t FtpClientRead(char* buffer, size_t size, size_t count, void* user) {
  auto* f = static_cast<QFile*>(user);
  const qint64 n = f->read(buffer, static_cast<qint64>(size * count));
  return n < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(n);
}

// Passes on the upload counters and ignores the two download ones. A result other than 0 would
// make curl abort the transfer.
int FtpClientProgress(void* user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
  auto* client = static_cast<TFtpClient*>(user);
  if (client->OnProgress) client->OnProgress(static_cast<qint64>(ulnow), static_cast<qint64>(ultotal));
  return 0;
}

// Encodes the parts one at a time so that the slashes between them survive: "a b/c" becomes
// "a%20b/c/". Empty parts vanish, and the closing slash makes curl see a folder, not a file. An
// empty path stays empty.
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
  // The five characters "PASS " stay and the rest is starred: "PASS abc" (8 characters) becomes
  // "PASS ***". The command is matched in either case.
  if (line.startsWith(QStringLiteral("PASS "), Qt::CaseInsensitive))
    line = line.left(5) + QString(line.size() - 5, u'*');
  return line;
}

// After the port, folder "/a/b" with name "x.zip" gives "/%2Fa/b/x.zip", and folder "a" without a
// name gives "/a/". The name is encoded as one piece, so a slash in it becomes "%2F" too.
QByteArray TFtpClient::Url(const QString& dir, const QString& name) const {
  // A host with a colon is a literal IPv6 address; the brackets keep its colons apart from the one
  // before the port.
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
  // curl copies string options, so these temporaries may end with the statement. Lists and data
  // pointers are not copied and must outlive the transfer.
  curl_easy_setopt(h, CURLOPT_USERNAME, Account.UserName.toUtf8().constData());
  curl_easy_setopt(h, CURLOPT_PASSWORD, Account.Password.toUtf8().constData());
  // Sends the whole folder path in one CWD instead of one CWD per level.
  curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
  // CURLUSESSL_ALL makes the step fail when the server refuses TLS, rather than going on
  // unencrypted.
  curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(Account.UseTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
  if (Account.Passive) {
    // Null selects passive mode; "-" below selects active mode with the address curl finds by
    // itself.
    curl_easy_setopt(h, CURLOPT_FTPPORT, nullptr);
  } else {
    curl_easy_setopt(h, CURLOPT_FTPPORT, "-");
  }
  // The asterisk matches every host, so proxy settings from the environment have no effect on FTP.
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, TFtpClientTrace::Line);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, this);
  // curl calls the debug function only in verbose mode, so both the log and FLastReply depend on
  // this option.
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, FtpClientDiscard);
  return h;
}

// Performs the prepared request. On failure it rethrows with the same curl code and a message made
// of the failed step (what), the server's reply code if there was one, and advice chosen by the
// curl code.
void TFtpClient::Run(const QString& what) {
  // Keeps an answer from an earlier step out of this step's error detail.
  FLastReply.clear();
  try {
    Perform(QStringLiteral("%1:%2").arg(Account.Host).arg(Account.Port));
  } catch (ENetError& e) {
    // Stays 0 when no reply came, for example when the connection was refused; the message then
    // leaves the code out.
    long code = 0;
    curl_easy_getinfo(static_cast<CURL*>(Handle()), CURLINFO_RESPONSE_CODE, &code);
    const QString server = QStringLiteral("FTP サーバー %1").arg(Account.Host);
    QString message = QStringLiteral("FTP の%1に失敗しました。").arg(what);
    if (code > 0) message += QStringLiteral("（サーバーの応答 %1）").arg(code);
    switch (e.CurlCode) {
      case CURLE_COULDNT_RESOLVE_HOST:
      case CURLE_COULDNT_CONNECT:
        message += QStringLiteral("\n%1 に接続できませんでした。通信設定のサーバー名とポート番号、ネットワークの接続を確かめてください。")
                       .arg(server);
        break;
      case CURLE_LOGIN_DENIED:
        message += QStringLiteral("\n%1 にユーザー名またはパスワードを拒否されました。通信設定のユーザー名とパスワードを確かめてください。")
                       .arg(server);
        break;
      case CURLE_OPERATION_TIMEDOUT:
        message += QStringLiteral("\n%1 が時間内に応答しませんでした。しばらくしてから、もう一度やり直してください。").arg(server);
        break;
      // These codes belong to active mode, where the server connects back to this PC, so the
      // advice is to turn passive mode on. The next group is the reverse: the passive reply was
      // unusable, so the advice is to turn it off.
      case CURLE_FTP_ACCEPT_FAILED:
      case CURLE_FTP_ACCEPT_TIMEOUT:
      case CURLE_FTP_PORT_FAILED:
        message += QStringLiteral("\n%1 からのデータの接続を受けられませんでした。通信設定で「パッシブ（Passive）モードで接続する」を選んで、"
                                  "もう一度やり直してください。")
                       .arg(server);
        break;
      case CURLE_FTP_WEIRD_PASV_REPLY:
      case CURLE_FTP_WEIRD_227_FORMAT:
      case CURLE_FTP_CANT_GET_HOST:
        message += QStringLiteral("\n%1 へのデータの接続ができませんでした。通信設定で「パッシブ（Passive）モードで接続する」を外して、"
                                  "もう一度やり直してください。")
                       .arg(server);
        break;
      case CURLE_USE_SSL_FAILED:
      case CURLE_SSL_CONNECT_ERROR:
      case CURLE_PEER_FAILED_VERIFICATION:
        message += QStringLiteral("\n%1 と暗号化した接続ができませんでした。サーバーが暗号化（FTPS）に対応しているか、証明書が正しいかを確かめてください。")
                       .arg(server);
        break;
      case CURLE_SEND_ERROR:
      case CURLE_RECV_ERROR:
      case CURLE_GOT_NOTHING:
      case CURLE_PARTIAL_FILE:
      case CURLE_UPLOAD_FAILED:
        message += QStringLiteral("\n%1 との接続が途中で切れました。ネットワークの接続を確かめて、もう一度やり直してください。").arg(server);
        break;
      // Other codes, such as a refused MKD, get no advice; the detail below still holds curl's
      // text and the last reply.
      default:
        break;
    }
    QString detail = QStringLiteral("%1:%2 curl %3: %4").arg(Account.Host).arg(Account.Port).arg(e.CurlCode).arg(e.Detail);
    if (!FLastReply.isEmpty()) detail += QStringLiteral(" / 最後の応答: ") + FLastReply;
    throw ENetError(message, e.CurlCode, detail);
  }
}

void TFtpClient::Connect() {
  CURL* h = static_cast<CURL*>(PrepareFtp());
  const QByteArray url = Url({});
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  // No transfer is wanted: curl logs in and goes to the folder in the URL, which is enough for
  // this step.
  curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  FDir.clear();
  Run(QStringLiteral("接続"));
  // Reached only when the login succeeded, since Run throws otherwise; Quit sends nothing while
  // this is false.
  FConnected = true;
}

// With FDir "a", the folder "b\c\" becomes "a/b/c", while "/x" replaces FDir altogether. A lone
// "/" is kept as the root.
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
  // Set after the server accepted the change, so a refused folder leaves the current one as it
  // was.
  FDir = target;
}

QStringList TFtpClient::List() {
  CURL* h = static_cast<CURL*>(PrepareFtp());
  const QByteArray url = Url(FDir);
  QByteArray listing;
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
  // Replaces the discarding function set by PrepareFtp. The listing is a local that curl fills
  // while Run is working.
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, FtpClientCollect);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &listing);
  Run(QStringLiteral("一覧の取得"));
  QStringList names;
  for (const QByteArray& line : listing.split('\n')) {
    QByteArray name = line.trimmed();
    // Some servers answer with paths: "dir/a.zip" is cut to "a.zip". Trimming has already removed
    // the CR of the line end.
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
  // A line break would end the MKD command and let the rest of the name go out as a second
  // command.
  if (name.contains(u'\r') || name.contains(u'\n'))
    throw ENetError(QStringLiteral("フォルダ名 %1 には使えない文字（改行）があります。").arg(name.simplified()), CURLE_URL_MALFORMAT);
  // Sent after the change into the current folder (there is no transfer to wait for).
  const QByteArray command = "MKD " + name.toUtf8();
  curl_slist* commands = curl_slist_append(nullptr, command.constData());
  curl_easy_setopt(h, CURLOPT_POSTQUOTE, commands);
  try {
    Run(QStringLiteral("フォルダ %1 の作成").arg(name));
  } catch (...) {
    // The handle outlives this call and holds just a pointer to the list, so the option is cleared
    // before the list is freed, here and on the normal way out.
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
  // Tells curl how many bytes to expect; the same figure reaches OnProgress as the total.
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(f.size()));
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, FtpClientProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  // Progress calls are off in curl by default; 0 turns them on.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  try {
    Run(QStringLiteral("ファイル %1 の送信").arg(remoteName));
  } catch (const ENetError& e) {
    // Bytes of the file had gone out when the store ended (the line dropped, the server went
    // away or refused the rest, which reaches the client as a reset too): the server keeps
    // what it received under the archive's name.
    const qint64 sent = f.pos(), total = f.size();
    // The position counts what curl has read from the file. At 0 nothing was sent, as after a
    // refused login, and Run's own message stands.
    if (sent <= 0) throw;
    f.close();
    // The new error keeps e.Detail from the store, because the trace overwrites FLastReply while
    // the deletion runs.
    const bool deleted = DeletePartial(remoteName);
    throw ENetError(QStringLiteral("ファイル %1 の送信が途中で切れました（%2 バイトのうち %3 バイトを送ったところで、サーバー %4 への送信が止まりました）。\n")
                            .arg(remoteName)
                            .arg(total)
                            .arg(sent)
                            .arg(Account.Host) +
                        (deleted ? QStringLiteral("サーバーに残った途中までのファイルは削除しました。")
                                 : QStringLiteral("サーバーに途中までのファイルが残っていることがあります（削除できませんでした）。")) +
                        QStringLiteral("ネットワークの接続を確かめて、もう一度送信してください。"),
                    e.CurlCode, e.Detail);
  }
}

// Calls curl directly and reports failure as false, so that a failed deletion does not hide the
// store's own error.
bool TFtpClient::DeletePartial(const QString& remoteName) {
  if (remoteName.contains(u'\r') || remoteName.contains(u'\n')) return false;  // no second command
  try {
    CloseConnection();  // the cut connection is of no more use
    CURL* h = static_cast<CURL*>(PrepareFtp());
    const QByteArray url = Url(FDir);
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    // A short try: the line may still be down.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(Timeouts.ConnectMs, 5000)));
    // Caps the whole attempt, login and DELE included, at 15 seconds.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, 15000L);
    const QByteArray command = "DELE " + remoteName.toUtf8();
    curl_slist* commands = curl_slist_append(nullptr, command.constData());
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, commands);
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_setopt(h, CURLOPT_POSTQUOTE, nullptr);
    curl_slist_free_all(commands);
    // curl reports an error when the server refuses a POSTQUOTE command, so OK means that DELE was
    // accepted.
    return rc == CURLE_OK;
  } catch (...) {
    return false;
  }
}

void TFtpClient::Quit() {
  if (!FConnected) return;
  // Cleared first, so a second call, such as the destructor's after an explicit Quit, returns at
  // once.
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
    // The result is ignored: the session is over whether or not the server answers.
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
  // Runs while this object still exists, as the trace call-back is given a pointer to it.
  Quit();
}
