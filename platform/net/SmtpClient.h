#pragma once
// SMTP over libcurl, and the Japanese mail it sends.
//
// TMailMessage builds the message text the way Japanese mail programs expect it: subject,
// names and attachment names as "=?ISO-2022-JP?B?...?=" words, the body in ISO-2022-JP
// (7 bit), attachments in base64 inside multipart/mixed. TSmtpClient hands one message to a
// server: optional AUTH LOGIN (or PLAIN), STARTTLS as a setting that is off by default so
// the servers in use keep working, one RCPT per recipient. The protocol log never holds the
// password, in plain or in base64.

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
  bool UseTls = false;  // STARTTLS, required when on
};

class TSmtpClient : public TNetSession {
 public:
  TSmtpAccount Account;
  std::function<void(const QString& line)> OnProtocolLine;

  // Sends the message to To, Cc and Bcc; raises ENetError when the server refuses it.
  void Send(const TMailMessage& message);
};
