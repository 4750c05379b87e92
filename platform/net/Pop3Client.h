#pragma once
// POP3 over libcurl: log in, count and list the messages, fetch one, mark one for deletion,
// quit.
//
// One connection serves every step of a session: libcurl keeps it open between the calls
// of one client, so deletions marked with Delete take effect at Quit (the server removes
// them only when the session ends in good order). Message numbers are the server's, from 1.
// TLS is a setting, off by default so that the servers in use keep working: STLS on the
// plain port (UseTls), or TLS from the first byte (ImplicitTls, POP3S on port 995). Either
// way the whole session is encrypted, and the server's certificate and host name are
// checked against the system's store (or CaFile, where a test keeps its own authority).
//
// The protocol log (OnProtocolLine) gets every command sent and every reply line received,
// not the message bodies; the password (PASS, AUTH PLAIN/LOGIN data) is never in it.

#include "platform/net/NetSession.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct TPop3Account {
  QString Host;
  int Port = 110;
  QString UserName;
  QString Password;
  bool UseTls = false;       // STLS, required when on
  bool ImplicitTls = false;  // TLS from the first byte (pop3s)
  QString CaFile;            // certificates to trust in place of the system's (empty: system)
};

struct TPop3UniqueID {
  int Number = 0;
  QString UID;  // the server's unique ID of the message (UIDL)
};

struct TPop3MessageInfo {
  int Number = 0;
  qint64 Size = 0;
};

struct TPop3Collector;

class TPop3Client : public TNetSession {
 public:
  TPop3Client() = default;
  ~TPop3Client() override;

  TPop3Account Account;
  std::function<void(const QString& line)> OnProtocolLine;
  // The most bytes one reply (a message, a header, a listing) may bring: a larger one is not
  // taken (Retrieve refuses a listed size above it before it asks; every reply stops at it)
  // and raises ENetError with CURLE_FILESIZE_EXCEEDED. 0: no bound.
  qint64 MaxReplyBytes = kPop3DefaultMaxReplyBytes;
  static constexpr qint64 kPop3DefaultMaxReplyBytes = 64LL * 1024 * 1024;

  // Connects and logs in; raises ENetError when the server or the login refuses.
  void Connect();
  bool Connected() const { return FConnected; }
  // The messages in the mailbox (LIST), in the server's order.
  QList<TPop3MessageInfo> List();
  // The number of messages and their total size (STAT).
  void Stat(int& count, qint64& size);
  // The unique IDs of the messages (UIDL), in the server's order.
  QList<TPop3UniqueID> UniqueIDs();
  // The whole message (RETR), as the server sent it (CR LF line ends, dot-stuffing undone).
  QByteArray Retrieve(int number);
  // The same for a message of the size LIST gave: libcurl takes a connection that ends in
  // the middle of a message for its end, so a message is whole only with at least that many
  // bytes and the line break that precedes the end line ("." alone). A cut one raises
  // ENetError with CURLE_PARTIAL_FILE; the buffer is taken at its full size at once (a size
  // above MaxReplyBytes is refused first).
  QByteArray Retrieve(int number, qint64 listSize);
  // The header of a message and the first lines of its body (TOP number lines).
  QByteArray Top(int number, int lines = 0);
  // Marks the message for deletion (DELE); the server removes it at Quit.
  void Delete(int number);
  // Sends QUIT and closes the connection; never raises.
  void Quit();

 private:
  void* PreparePop3();
  QByteArray Url(int number = 0) const;
  void Run(const QString& what);
  QByteArray Collect(const QByteArray& request, int number, const QString& what);
  void RunCollecting(const QString& what, TPop3Collector& collector);
  bool FConnected = false;
  QList<QByteArray> FReplyLines;  // the server's reply lines of the last command
  friend struct TPop3ClientAccess;
};

// The certificates every POP3 client trusts when its account names none, in place of the
// system's store (a test's own authority); empty: the system's.
void SetPop3TrustedCertificates(const QString& caFile);

// The text of a protocol line as the log keeps it: line ends dropped, secrets masked.
QString Pop3ProtocolLogText(const QString& raw);
