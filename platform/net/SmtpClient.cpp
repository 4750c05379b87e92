#include "platform/net/SmtpClient.h"

#include "platform/net/jconvert.h"
#include "platform/rtl/Cp932.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>

#include <curl/curl.h>

#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace {

// A header value or an envelope address never carries a control character.
QByteArray SmtpClientHeaderSafe(QByteArray value) {
  for (char& c : value)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return value;
}

// Text from other sources may carry the JIS X 0208 code points of a few marks where Windows
// text has its own (〜 for ～ ...); both are written as the one JIS character.
QString SmtpClientWindowsForms(const QString& text) {
  QString s = text;
  for (QChar& c : s) {
    switch (c.unicode()) {
      case 0x301C: c = QChar(0xFF5E); break;  // 〜 → ～
      case 0x2016: c = QChar(0x2225); break;  // ‖ → ∥
      case 0x2212: c = QChar(0xFF0D); break;  // − → －
      case 0x00A2: c = QChar(0xFFE0); break;  // ¢ → ￠
      case 0x00A3: c = QChar(0xFFE1); break;  // £ → ￡
      case 0x00AC: c = QChar(0xFFE2); break;  // ¬ → ￢
      default: break;
    }
  }
  return s;
}

QByteArray SmtpClientLines(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(u'\r', u'\n');
  QByteArray out = ToIso2022Jp(t);
  out.replace("\n", "\r\n");
  // A line of one "." would end the DATA; libcurl doubles leading dots itself.
  return out;
}

QByteArray SmtpClientBase64Lines(const QByteArray& data) {
  const QByteArray b = data.toBase64();
  QByteArray out;
  for (qsizetype i = 0; i < b.size(); i += 76) out += b.mid(i, 76) + "\r\n";
  return out;
}

QByteArray SmtpClientAddressList(const QStringList& list) {
  QByteArray out;
  for (const QString& a : list) {
    if (a.trimmed().isEmpty()) continue;
    if (!out.isEmpty()) out += ", ";
    out += SmtpClientHeaderSafe(a.trimmed().toUtf8());
  }
  return out;
}

struct SmtpClientSource {
  QByteArray Data;
  qsizetype Pos = 0;
};

size_t SmtpClientRead(char* buffer, size_t size, size_t count, void* user) {
  auto* src = static_cast<SmtpClientSource*>(user);
  const qsizetype n = std::min<qsizetype>(static_cast<qsizetype>(size * count), src->Data.size() - src->Pos);
  if (n <= 0) return 0;
  std::memcpy(buffer, src->Data.constData() + src->Pos, static_cast<size_t>(n));
  src->Pos += n;
  return static_cast<size_t>(n);
}

QString& SmtpClientTrusted() {
  static QString file;
  return file;
}

// The address as the envelope takes it; raises when it cannot be one.
QByteArray SmtpClientEnvelopeAddress(const QString& address) {
  const QString a = address.trimmed();
  bool bad = a.isEmpty();
  for (const QChar c : a)
    if (c.unicode() < 0x21 || c.unicode() == 0x7F || c == u'<' || c == u'>') bad = true;
  if (bad) throw ENetError(QStringLiteral("メールアドレスが正しくありません：%1").arg(QString::fromUtf8(SmtpClientHeaderSafe(a.toUtf8()))), CURLE_SEND_ERROR);
  return '<' + a.toUtf8() + '>';
}

size_t SmtpClientDiscard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

struct TSmtpClientAccess {
  static int Trace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* t = static_cast<TSmtpClient::TTrace*>(user);
    if (!t->Client || !t->Client->OnProtocolLine) return 0;
    if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    const QByteArray text(data, static_cast<qsizetype>(size));
    for (QByteArray line : text.split('\n')) {
      while (line.endsWith('\r')) line.chop(1);
      if (line.isEmpty()) continue;
      if (type == CURLINFO_HEADER_OUT) {
        // AUTH LOGIN sends the user name and the password alone on their lines, or after
        // the mechanism.
        for (const QByteArray& secret : t->Secrets) {
          if (secret.isEmpty()) continue;
          if (line == secret)
            line = "****";
          else if (line.endsWith(' ' + secret))
            line = line.left(line.size() - secret.size()) + "****";
        }
        if (line.startsWith("AUTH PLAIN ")) line = "AUTH PLAIN ****";
      }
      t->Client->OnProtocolLine(QString::fromLatin1(line));
    }
    return 0;
  }
  static int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) {
    auto* client = static_cast<TSmtpClient*>(user);
    if (client->OnWork) client->OnWork(static_cast<qint64>(ulnow));
    return client->OnCheckAbort && client->OnCheckAbort() ? 1 : 0;
  }
};

namespace {
}  // namespace

QByteArray ToIso2022Jp(const QString& text) { return SjisToJis(ToCp932(SmtpClientWindowsForms(text))); }

QString FromIso2022Jp(const QByteArray& bytes) { return FromCp932(JisToSjis(bytes)); }

namespace {

// An encoded word of RFC 2047 may be 75 characters long: 16 for "=?ISO-2022-JP?B?" and 2 for
// "?=" leave 57 for the Base64 of at most 42 JIS bytes.
constexpr qsizetype SmtpClientWordBase64 = 57;

QByteArray SmtpClientWord(const QByteArray& sjis) { return "=?ISO-2022-JP?B?" + EncodeBase64(SjisToJis(sjis)) + "?="; }

}  // namespace

QByteArray EncodeMailHeader(const QString& text) {
  // A line break or another control character in a header value would start a header of its
  // own: each becomes a blank.
  QString clean = text;
  bool ascii = true;
  for (QChar& c : clean) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
    if (c.unicode() >= 0x80) ascii = false;
  }
  if (ascii) return clean.toLatin1();
  // The whole value in encoded words: readers drop the blanks between two words and set one
  // between a word and plain text, so words that carried only the Japanese runs would lose
  // or gain blanks. Each word holds complete characters (a voiced mark stays with its
  // katakana) and is at most 75 characters long; the words are folded one a line.
  const QByteArray sjis = ToCp932(SmtpClientWindowsForms(clean));
  auto next = [&sjis](qsizetype at) {
    at += IsCp932LeadByte(static_cast<unsigned char>(sjis[at])) ? 2 : 1;
    while (at < sjis.size() && (static_cast<unsigned char>(sjis[at]) == 0xDE || static_cast<unsigned char>(sjis[at]) == 0xDF)) ++at;
    return std::min(at, sjis.size());
  };
  QByteArray out;
  for (qsizetype i = 0; i < sjis.size();) {
    qsizetype take = next(i);
    while (take < sjis.size()) {
      const qsizetype more = next(take);
      if (EncodeBase64(SjisToJis(sjis.mid(i, more - i))).size() > SmtpClientWordBase64) break;
      take = more;
    }
    if (!out.isEmpty()) out += "\r\n ";
    out += SmtpClientWord(sjis.mid(i, take - i));
    i = take;
  }
  return out;
}

bool TMailMessage::AttachFile(const QString& path, const QString& shownName) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  Attachments.append({shownName.isEmpty() ? QFileInfo(path).fileName() : shownName, f.readAll()});
  return true;
}

QByteArray TMailMessage::Build() const {
  const QDateTime when = Date.isValid() ? Date : QDateTime::currentDateTime();
  QByteArray h;
  QByteArray from = SmtpClientHeaderSafe(FromAddress.trimmed().toUtf8());
  if (!FromName.isEmpty()) from = EncodeMailHeader(FromName) + " <" + from + ">";
  h += "From: " + from + "\r\n";
  h += "To: " + SmtpClientAddressList(To) + "\r\n";
  if (!SmtpClientAddressList(Cc).isEmpty()) h += "Cc: " + SmtpClientAddressList(Cc) + "\r\n";
  h += "Subject: " + EncodeMailHeader(Subject) + "\r\n";
  const int offset = when.offsetFromUtc();
  const QByteArray zone = QString::asprintf("%c%02d%02d", offset >= 0 ? '+' : '-', std::abs(offset) / 3600,
                                            std::abs(offset) % 3600 / 60)
                              .toLatin1();
  h += "Date: " + QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() + zone + "\r\n";
  if (WithMessageID) {
    const QByteArray domain = FromAddress.contains(u'@') ? SmtpClientHeaderSafe(FromAddress.section(u'@', 1).trimmed().toUtf8()).replace(' ', "")
                                                         : QByteArray("localhost");
    h += "Message-ID: <" + QByteArray::number(when.toMSecsSinceEpoch()) + '.' +
         QByteArray::number(QRandomGenerator::global()->generate()) + '@' + domain + ">\r\n";
  }
  if (!Mailer.isEmpty()) h += "X-Mailer: " + EncodeMailHeader(Mailer) + "\r\n";
  h += "MIME-Version: 1.0\r\n";
  const QByteArray textType = ContentType.isEmpty() ? QByteArray("text/plain") : SmtpClientHeaderSafe(ContentType);
  const QByteArray body = SmtpClientLines(Body);
  if (Attachments.isEmpty()) {
    h += "Content-Type: " + textType + "; charset=\"ISO-2022-JP\"\r\n";
    h += "Content-Transfer-Encoding: 7bit\r\n\r\n";
    return h + body + (body.endsWith("\r\n") ? "" : "\r\n");
  }
  const QByteArray boundary = "=_vesmar_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
  h += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  h += "This is a multi-part message in MIME format.\r\n";
  h += "--" + boundary + "\r\n";
  h += "Content-Type: " + textType + "; charset=\"ISO-2022-JP\"\r\n";
  h += "Content-Transfer-Encoding: 7bit\r\n\r\n";
  h += body + (body.endsWith("\r\n") ? "" : "\r\n");
  for (const TMailAttachment& a : Attachments) {
    const QByteArray name = EncodeMailHeader(a.Name);
    h += "--" + boundary + "\r\n";
    h += "Content-Type: " + a.ContentType + "; name=\"" + name + "\"\r\n";
    h += "Content-Transfer-Encoding: base64\r\n";
    h += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
    h += SmtpClientBase64Lines(a.Data);
  }
  h += "--" + boundary + "--\r\n";
  return h;
}

void SetSmtpTrustedCertificates(const QString& caFile) { SmtpClientTrusted() = caFile; }

TSmtpClient::~TSmtpClient() {
  // The good-bye goes out without a log line: whoever took the lines may be gone.
  FTrace.Client = nullptr;
  OnWork = nullptr;
  if (FConnected) Disconnect();
}

void* TSmtpClient::PrepareSmtp() {
  CURL* h = static_cast<CURL*>(Prepare("smtp,smtps"));
  const QString host = Account.Host.contains(u':') ? u'[' + Account.Host + u']' : Account.Host;
  const QByteArray url =
      (Account.ImplicitTls ? "smtps://" : "smtp://") + host.toUtf8() + ':' + QByteArray::number(Account.Port);
  curl_easy_setopt(h, CURLOPT_URL, url.constData());
  curl_easy_setopt(h, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(h, CURLOPT_USE_SSL,
                   static_cast<long>(Account.UseTls || Account.ImplicitTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
  const QString caFile = Account.CaFile.isEmpty() ? SmtpClientTrusted() : Account.CaFile;
  if (!caFile.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, QFile::encodeName(caFile).constData());
  FTrace.Client = this;
  FTrace.Secrets.clear();
  if (!Account.UserName.isEmpty() && Account.Auth != TSmtpAccount::TAuth::None) {
    curl_easy_setopt(h, CURLOPT_USERNAME, Account.UserName.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, Account.Password.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS,
                     Account.Auth == TSmtpAccount::TAuth::Login ? "AUTH=LOGIN" : "AUTH=PLAIN");
    FTrace.Secrets = {Account.Password.toUtf8().toBase64(), Account.UserName.toUtf8().toBase64()};
  }
  curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, TSmtpClientAccess::Trace);
  curl_easy_setopt(h, CURLOPT_DEBUGDATA, &FTrace);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, TSmtpClientAccess::Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  return h;
}

void TSmtpClient::Connect() {
  CURL* h = static_cast<CURL*>(PrepareSmtp());
  // A command without a message: libcurl greets, logs in and keeps the connection.
  curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "NOOP");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, SmtpClientDiscard);
  try {
    Perform(QStringLiteral("%1:%2").arg(Account.Host).arg(Account.Port));
  } catch (const ENetError&) {
    Disconnect();
    throw;
  }
  FConnected = true;
}

void TSmtpClient::Disconnect() {
  FConnected = false;
  try {
    CloseConnection();
  } catch (...) {
  }
}

void TSmtpClient::Send(const TMailMessage& message) {
  const bool keep = FConnected;
  // Every address is checked before anything is sent.
  const QByteArray from = SmtpClientEnvelopeAddress(message.FromAddress);
  QList<QByteArray> recipients;
  for (const QStringList* list : {&message.To, &message.Cc, &message.Bcc})
    for (const QString& a : *list)
      if (!a.trimmed().isEmpty()) recipients.append(SmtpClientEnvelopeAddress(a));
  if (recipients.isEmpty()) throw ENetError(QStringLiteral("メールの宛先がありません。"), CURLE_SEND_ERROR);
  CURL* h = static_cast<CURL*>(PrepareSmtp());
  curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
  curl_slist* rcpt = nullptr;
  for (const QByteArray& r : recipients) rcpt = curl_slist_append(rcpt, r.constData());
  curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
  SmtpClientSource source{message.Build(), 0};
  curl_easy_setopt(h, CURLOPT_READFUNCTION, SmtpClientRead);
  curl_easy_setopt(h, CURLOPT_READDATA, &source);
  curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(source.Data.size()));
  if (OnWorkBegin) OnWorkBegin(source.Data.size());
  try {
    Perform(QStringLiteral("%1:%2").arg(Account.Host).arg(Account.Port));
  } catch (ENetError& e) {
    curl_slist_free_all(rcpt);
    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    QString text = QStringLiteral("メールを送信できませんでした。");
    if (code > 0) text += QStringLiteral("（サーバーの応答 %1）").arg(code);
    // The last answer was the go-ahead for the text (354) and all of it was handed over:
    // the end line may have reached the server, whose answer never came.
    ESmtpSendError::TOutcome outcome = ESmtpSendError::NotSent;
    if (code >= 400) outcome = ESmtpSendError::Refused;
    else if (code == 354 && source.Pos >= source.Data.size()) outcome = ESmtpSendError::Unknown;
    // A connection that failed in the middle is not used again, and its good-bye is not
    // waited for: a server that stopped answering would hold the closing as long again.
    if (outcome != ESmtpSendError::Refused) {
      curl_socket_t socket = CURL_SOCKET_BAD;
      if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD) {
#ifdef _WIN32
        ::shutdown(socket, SD_BOTH);
#else
        ::shutdown(socket, SHUT_RDWR);
#endif
      }
    }
    if (!keep || outcome != ESmtpSendError::Refused) Disconnect();
    throw ESmtpSendError(text + u' ' + e.Message(), e.CurlCode, static_cast<int>(code), outcome);
  }
  curl_slist_free_all(rcpt);
  if (OnWorkEnd) OnWorkEnd();
  // A single message ends its connection here (QUIT).
  if (!keep) Disconnect();
}
