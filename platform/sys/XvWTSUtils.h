#pragma once
// Remote-session information: whether the program runs in a remote session, and the names
// of that session. The UI switches to plain colours, start-up skips the single-instance
// check and the settings switch devices off when RemoteSession is set.
//
// This platform has no terminal-services interface, so the session's environment tells:
//   VESMAR_REMOTE_SESSION=1 / 0   overrides everything (tests, unusual set-ups)
//   SSH_CONNECTION, SSH_CLIENT    a session over ssh (X forwarding or a remote shell)
//   XRDP_SESSION                  a desktop served by xrdp
//   VNCDESKTOP                    a desktop served by a VNC server
// The names come from the same environment: UserName from USER/LOGNAME, DomainName the
// host name, ClientName the client address of SSH_CONNECTION/SSH_CLIENT or REMOTEHOST
// (VESMAR_REMOTE_CLIENT overrides it), WinStationName the kind of session and the display
// or terminal ("xrdp:10.0", "ssh:/dev/pts/3", "vnc:...").
// Nothing raises: what cannot be found is empty.

#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cstdint>

// True when the session's environment reports a remote session.
bool IsRemoteSession();

class TXvWTSInfo : public TObject {
 public:
  TXvWTSInfo();  // RemoteSession := IsRemoteSession, then Refresh

  QString ClientName;
  QString UserName;
  QString DomainName;
  uintptr_t ServerHandle = 0;  // always the server the program runs on
  bool RemoteSession = false;
  QString WinStationName;

  // Re-reads the four names; they stay empty outside a remote session.
  void Refresh();
  void ClearValues();
  // One value of the current session by the terminal-services class numbers: text classes
  // 0, 1, 2, 3, 5, 6, 7, 10, 11; numbers 4, 8, 9, 12, 13 as decimal text; 14 to 16 give
  // "Not Supported"; other classes an empty text.
  QString QueryInfo(int infoClass) const;
};

// The program's one instance, made on first use (before the settings load).
TXvWTSInfo& WTSInfo();
