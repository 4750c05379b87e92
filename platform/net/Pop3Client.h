#pragma once
// POP3 over libcurl: log in, count and list the messages, fetch one, mark one for deletion,
// quit.
//
// One connection serves every step of a session: libcurl keeps it open between the calls
// of one client, so deletions marked with Delete take effect at Quit (the server removes
// them only when the session ends in good order). Message numbers are the server's, from 1.
// TLS (STLS) is a setting, off by default so that the servers in use keep working; when on,
// the whole session is encrypted and certificates are checked against the system's store.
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
  bool UseTls = false;  // STLS, required when on
};

struct TPop3MessageInfo {
  int Number = 0;
  qint64 Size = 0;
};

class TPop3Client : public TNetSession {
 public:
  TPop3Client() = default;
  ~TPop3Client() override;

  TPop3Account Account;
  std::function<void(const QString& line)> OnProtocolLine;

  // Connects and logs in; raises ENetError when the server or the login refuses.
  void Connect();
  bool Connected() const { return FConnected; }
  // The messages in the mailbox (LIST), in the server's order.
  QList<TPop3MessageInfo> List();
  // The whole message (RETR), as the server sent it (CR LF line ends, dot-stuffing undone).
  QByteArray Retrieve(int number);
  // Marks the message for deletion (DELE); the server removes it at Quit.
  void Delete(int number);
  // Sends QUIT and closes the connection; never raises.
  void Quit();

 private:
  void* PreparePop3();
  QByteArray Url(int number = 0) const;
  void Run(const QString& what);
  bool FConnected = false;
};

// The text of a protocol line as the log keeps it: line ends dropped, secrets masked.
QString Pop3ProtocolLogText(const QString& raw);
