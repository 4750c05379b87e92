#pragma once
// FTP over libcurl: log in, change folder, list names, make a folder, store a file, quit.
//
// One control connection serves every step of a session: libcurl keeps it open between the
// calls of one client. Folders are paths relative to the login folder, or absolute when
// they begin with "/". TLS (explicit FTPS, "AUTH TLS") is a setting, off by default so that
// the servers in use keep working; when on, the whole session is encrypted and certificates
// are checked against the system's store.
//
// The protocol log (OnProtocolLine) gets every command sent and every reply received, one
// line each; the password of the PASS command is never in it (it shows as asterisks).
//
// Errors (ENetError) say in Japanese what went wrong and what to do; libcurl's text and the
// server's last answer are in the error's Detail, for the error log. A store cut off
// half-way (the line or the server dropped) says so, and the part the server kept is deleted
// on a new connection, so that no half archive stays under the archive's name.

#include "platform/net/NetSession.h"

#include <QString>
#include <QStringList>

#include <functional>

struct TFtpAccount {
  QString Host;
  int Port = 21;
  QString UserName;
  QString Password;
  bool Passive = false;  // false: active mode (PORT/EPRT), as the installed servers expect
  bool UseTls = false;   // explicit FTPS ("AUTH TLS") for login and data
};

class TFtpClient : public TNetSession {
 public:
  TFtpClient() = default;
  ~TFtpClient() override;
  TFtpAccount Account;
  std::function<void(const QString& line)> OnProtocolLine;
  // Progress of a store: bytes sent so far and the file's size.
  std::function<void(qint64 done, qint64 total)> OnProgress;

  // Connects and logs in (the login folder becomes the current folder).
  void Connect();
  bool Connected() const { return FConnected; }
  // Changes the current folder: relative to the current one, or absolute with a leading "/".
  void ChangeDir(const QString& folder);
  QString CurrentDir() const { return FDir; }
  // The names in the current folder (NLST).
  QStringList List();
  // Makes a folder under the current one.
  void MakeDir(const QString& name);
  // Stores a local file under remoteName in the current folder.
  void Store(const QString& localFile, const QString& remoteName);
  // Sends QUIT and closes the connection; never raises.
  void Quit();

 private:
  QByteArray Url(const QString& dir, const QString& name = {}) const;
  void* PrepareFtp();
  void Run(const QString& what);
  // After a store that was cut off: deletes the part the server kept, on a connection of
  // its own; true when the server confirmed it.
  bool DeletePartial(const QString& remoteName);
  friend struct TFtpClientTrace;

  bool FConnected = false;
  QString FLastReply;  // the server's last answer of the current step
  QString FDir;  // "" = the login folder; "/..." absolute; else relative to the login folder
};

// The text of a protocol line as the log keeps it: line ends dropped, the password masked.
QString FtpProtocolLogText(const QString& raw);
