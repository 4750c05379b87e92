/*
 * Answers questions about the session from the environment of the process. The constructor asks
 * IsRemoteSession once, and RemoteSession then steers Refresh, which reads the names again but not
 * that flag. QueryInfo can also be asked directly, and then it answers outside a remote session as
 * well.
 */
#include "platform/sys/XvWTSUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// A variable that holds only blanks counts as unset, since the callers test for an empty text.
QString Env(const char* name) { return qEnvironmentVariable(name).trimmed(); }

// "client-address client-port server-address server-port" → the client address.
QString FirstField(const QString& s) { return s.section(u' ', 0, 0, QString::SectionSkipEmpty); }

}  // namespace

bool IsRemoteSession() {
  const QString forced = Env("VESMAR_REMOTE_SESSION");
  // A text other than "0" forces a remote session, even "no".
  if (!forced.isEmpty()) return forced != u"0";
  return !Env("SSH_CONNECTION").isEmpty() || !Env("SSH_CLIENT").isEmpty() || !Env("XRDP_SESSION").isEmpty() ||
         !Env("VNCDESKTOP").isEmpty();
}

TXvWTSInfo::TXvWTSInfo() {
  RemoteSession = IsRemoteSession();
  Refresh();
}

void TXvWTSInfo::ClearValues() {
  ClientName.clear();
  UserName.clear();
  DomainName.clear();
  WinStationName.clear();
}

void TXvWTSInfo::Refresh() {
  ClearValues();
  if (!RemoteSession) return;
  UserName = QueryInfo(5);
  DomainName = QueryInfo(7);
  ClientName = QueryInfo(10);
  WinStationName = QueryInfo(6);
}

QString TXvWTSInfo::QueryInfo(int infoClass) const {
  switch (infoClass) {
    case 0:   // initial program
    case 3:   // OEM identifier
    case 11:  // client directory
      return QString();
    case 1:
      return QCoreApplication::instance() ? QCoreApplication::applicationName() : QString();
    case 2:
      return QDir::currentPath();
    case 5: {
      const QString user = Env("USER");
      return user.isEmpty() ? Env("LOGNAME") : user;
    }
    case 6: {
      // The first match wins: with both XRDP_SESSION and SSH_CONNECTION set the name begins with
      // "xrdp:". VESMAR_REMOTE_SESSION is not looked at here, so a session forced by it alone is
      // named "console".
      if (!Env("XRDP_SESSION").isEmpty()) return QStringLiteral("xrdp:") + Env("DISPLAY");
      if (!Env("VNCDESKTOP").isEmpty()) return QStringLiteral("vnc:") + Env("VNCDESKTOP");
      if (!Env("SSH_CONNECTION").isEmpty() || !Env("SSH_CLIENT").isEmpty())
        return QStringLiteral("ssh:") + Env("SSH_TTY");
      return QStringLiteral("console");
    }
    case 7:
      return QSysInfo::machineHostName();
    case 10: {
      QString client = Env("VESMAR_REMOTE_CLIENT");
      if (client.isEmpty()) client = FirstField(Env("SSH_CONNECTION"));
      if (client.isEmpty()) client = FirstField(Env("SSH_CLIENT"));
      if (client.isEmpty()) client = Env("REMOTEHOST");
      return client;
    }
    case 4:
#ifdef Q_OS_UNIX
      return QString::number(static_cast<long long>(::getsid(0)));
#else
      return QStringLiteral("0");
#endif
    case 8:  // connection state: active
    case 9:
    case 12:
    case 13:
      return QStringLiteral("0");
    case 14:
    case 15:
    case 16:
      return QStringLiteral("Not Supported");
    default:
      return QString();
  }
}

TXvWTSInfo& WTSInfo() {
  // Made on the first call and kept until the program ends, so a later change of the environment
  // does not alter RemoteSession.
  static TXvWTSInfo info;
  return info;
}
