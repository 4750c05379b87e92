#pragma once
// One running program per user and installation folder (Vesmar_J, and the caller-ID
// monitor Vesmar_N under a name prefix of its own), as a Windows mutex of the session is.
//
// The instance's name is the full path of the running program with every "\" replaced by
// "/", so two installation folders run side by side. A lock file holds the name (QLockFile:
// a lock whose process has died is taken over, a live one never is); a local server of the
// same name receives the request of a second start to bring the main window to the front.
// Both lie in a folder of the user's own below the temporary folder ("vesmar-<uid>", made
// owner-only and refused when it belongs to someone else), so users who share the
// temporary folder never see each other's instances. The socket name is a readable prefix
// and a hash of the instance name, since a path is no valid socket name.
//
// A second start connects to the running one, sends "SHOW" and ends; when the running one
// has no main window yet (it is still starting) the request is dropped. A start that is
// refused for another reason (the user's folder cannot be made or is not the user's, the
// lock cannot be written, the running one does not answer) says why in RefusalText. In a
// remote session no single-instance check is made (each session runs its own program).

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class TVesmarInstance : public QObject {
  Q_OBJECT
 public:
  explicit TVesmarInstance(QObject* parent = nullptr);
  ~TVesmarInstance() override;

  // The instance name of a program path ("\" replaced by "/").
  static QString InstanceName(const QString& programPath);
  // The socket and lock name made from the user and the instance name: prefix + "-" + 16
  // hex digits.
  static QString ServerName(const QString& instanceName, const QString& prefix = QStringLiteral("Vesmar_J"));

  // True when this process is now the one instance of the path; false when another one
  // runs (it has been asked to come to the front: RefusalText is empty) or the check could
  // not be made (RefusalText says why, for the staff).
  bool Acquire(const QString& programPath, const QString& prefix = QStringLiteral("Vesmar_J"));
  const QString& RefusalText() const { return FRefusal; }
  // The folder of this user's locks and sockets below the temporary folder.
  static QString UserFolder();
  // Gives the name up (after the message loop).
  void Release();
  bool Acquired() const { return FLock != nullptr; }
  const QString& Name() const { return FServerName; }

  // Called on the first instance when a second start asks for the main window.
  std::function<void()> OnBringToFront;

 private:
  static bool AskRunningToShow(const QString& serverName);
  void NewConnection();

  QString FServerName;
  QString FRefusal;
  std::unique_ptr<QLockFile> FLock;
  std::unique_ptr<QLocalServer> FServer;
};
