#pragma once
// SMTP over libcurl, and the Japanese mail it sends.
//
// TMailMessage builds the message text the way Japanese mail programs expect it: subject,
// names and attachment names as "=?ISO-2022-JP?B?...?=" words, the body in ISO-2022-JP
// (7 bit, text/plain or text/html), attachments in base64 inside multipart/mixed. No header
// value ever carries CR, LF or NUL, so text from outside cannot start a header of its own.
//
// TSmtpClient hands messages to a server: optional AUTH LOGIN (or PLAIN), one RCPT per
// recipient. TLS is a setting, off by default so the servers in use keep working: STARTTLS
// on the plain port (UseTls), or TLS from the first byte (ImplicitTls, SMTPS on port 465);
// either way the server's certificate and its name are verified, against the system's store
// or a CaFile of the test's own authority. Send alone opens a connection for one message
// and closes it; between Connect and Disconnect every Send goes over the one connection,
// which ends with one QUIT (a message the server refused makes libcurl close it; the next
// Send opens a fresh one). The progress events come while the transfer runs, so a window
// can keep itself painted from them. The protocol log never holds the password, in plain or
// in base64.

#include "platform/net/NetSession.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Text in ISO-2022-JP through CP932 and jconvert.h (always 7-bit; characters without a JIS
// form become "?"). The JIS X 0208 code points of a few marks (〜, −, ‖ ...) are taken as
// their Windows forms first, so both reach the one JIS character.
QByteArray ToIso2022Jp(const QString& text);
QString FromIso2022Jp(const QByteArray& bytes);
// A header value: ASCII as it stands, any other as ISO-2022-JP encoded words of at most 75
// characters, each complete in itself, one a line; control characters (CR, LF ...) become
// blanks, so a value never starts a header.
QByteArray EncodeMailHeader(const QString& text);

struct TMailAttachment {
  QString Name;       // the name the receiver sees
  QByteArray Data;
  QByteArray ContentType = "application/octet-stream";
};

struct TMailMessage {
  QString FromName;
  QString FromAddress;
  QStringList To;   // addresses
  QStringList Cc;
  QStringList Bcc;  // only in the envelope
  QString Subject;
  QString Body;     // lines separated by "\r\n" or "\n"
  QList<TMailAttachment> Attachments;
  QDateTime Date;   // now when not set
  QByteArray ContentType = "text/plain";  // of the text: "text/plain" or "text/html"
  QString Mailer;                         // X-Mailer when not empty
  bool WithMessageID = true;              // a Message-ID of our own

  // The whole message as sent after DATA (CR LF line ends).
  QByteArray Build() const;
  // Adds a file as an attachment under its own file name; false when it cannot be read.
  bool AttachFile(const QString& path, const QString& shownName = {});
};

struct TSmtpAccount {
  QString Host;
  int Port = 587;
  QString UserName;  // empty: no authentication
  QString Password;
  enum class TAuth { None, Login, Plain } Auth = TAuth::Login;
  bool UseTls = false;       // STARTTLS, required when on
  bool ImplicitTls = false;  // TLS from the first byte (smtps)
  QString CaFile = {};       // certificates to trust in place of the system's (empty: system)
};

// A message Send could not hand over, with what the server was left with: NotSent (the
// connection failed before the message's end was sent, so the server cannot have it),
// Refused (the server answered with an error: ReplyCode), Unknown (the whole message went
// out and the connection ended or timed out before the answer: the server may have kept it).
class ESmtpSendError : public ENetError {
 public:
  enum TOutcome { NotSent, Refused, Unknown };
  ESmtpSendError(QString message, int curlCode, int replyCode, TOutcome outcome)
      : ENetError(std::move(message), curlCode), ReplyCode(replyCode), Outcome(outcome) {}
  int ReplyCode = 0;
  TOutcome Outcome = NotSent;
};

class TSmtpClient : public TNetSession {
 public:
  TSmtpClient() = default;
  ~TSmtpClient() override;

  TSmtpAccount Account;
  std::function<void(const QString& line)> OnProtocolLine;
  // A transfer begins with the size of the message, goes on with the bytes sent so far
  // (also while connecting, with 0) and ends once the server took the message.
  std::function<void(qint64 size)> OnWorkBegin;
  std::function<void(qint64 sent)> OnWork;
  std::function<void()> OnWorkEnd;
  // Asked about once a second while a connection or transfer runs (also while it waits for
  // the server); true ends it at once (CURLE_ABORTED_BY_CALLBACK).
  std::function<bool()> OnCheckAbort;

  // Connects and logs in; the connection stays open for Send until Disconnect. Raises
  // ENetError when the server, the certificate or the login refuses.
  void Connect();
  bool Connected() const { return FConnected; }
  // Sends the message to To, Cc and Bcc; raises ESmtpSendError when the server refuses it or
  // the connection fails, ENetError when an address is not one (blank, control characters,
  // angle brackets).
  void Send(const TMailMessage& message);
  // Sends QUIT and closes the connection; never raises.
  void Disconnect();

 private:
  void* PrepareSmtp();
  struct TTrace {
    TSmtpClient* Client = nullptr;
    QList<QByteArray> Secrets;  // lines that never reach the log
  } FTrace;
  bool FConnected = false;
  friend struct TSmtpClientAccess;
};

// The certificates every SMTP client trusts when its account names none, in place of the
// system's store (a test's own authority); empty: the system's.
void SetSmtpTrustedCertificates(const QString& caFile);
