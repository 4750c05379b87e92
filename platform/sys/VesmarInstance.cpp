/*
 * Lets one instance per user, program path and prefix run, and has a second start bring the first
 * one to the front. The lock file decides who is first; the local socket merely carries the
 * request to show the window. Acquire prepares a private folder, tries the lock and then either
 * opens the server or calls AskRunningToShow, whose line NewConnection receives in the running
 * instance. When Acquire returns false, an empty FRefusal means the running instance was reached,
 * and a text gives the reason to show the user.
 */
#include "platform/sys/VesmarInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

constexpr int kConnectMs = 2000;
const QByteArray kShowRequest = QByteArrayLiteral("SHOW\n");

}  // namespace

TVesmarInstance::TVesmarInstance(QObject* parent) : QObject(parent) {}

TVesmarInstance::~TVesmarInstance() { Release(); }

QString TVesmarInstance::InstanceName(const QString& programPath) {
  QString name = programPath;
  name.replace(u'\\', u'/');
  // Only the separators are unified; letter case and links stay, so two spellings of one path
  // count as two instances.
  return name;
}

QString TVesmarInstance::UserFolder() {
#ifdef Q_OS_UNIX
  return QDir::temp().filePath(QStringLiteral("vesmar-%1").arg(::getuid()));
#else
  return QDir::temp().filePath(QStringLiteral("vesmar-") + qEnvironmentVariable("USERNAME"));
#endif
}

QString TVesmarInstance::ServerName(const QString& instanceName, const QString& prefix) {
#ifdef Q_OS_UNIX
  const QString user = QString::number(::getuid());
#else
  const QString user = qEnvironmentVariable("USERNAME");
#endif
  // The hash gives a name of fixed length that is valid as a file name, whatever the path
  // contains. Its first 16 hex digits are used for both the socket and the lock file.
  const QByteArray hash =
      QCryptographicHash::hash((user + u'\n' + instanceName).toUtf8(), QCryptographicHash::Sha1).toHex();
  return prefix + u'-' + QString::fromLatin1(hash.left(16));
}

bool TVesmarInstance::AskRunningToShow(const QString& serverName) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  // The result tells only whether a connection was made. The waits after it give the request time
  // to leave before the socket is destroyed, and their outcome is not reported.
  if (!socket.waitForConnected(kConnectMs)) return false;
  socket.write(kShowRequest);
  socket.waitForBytesWritten(kConnectMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectMs);
  return true;
}

bool TVesmarInstance::Acquire(const QString& programPath, const QString& prefix) {
  Release();
  FRefusal.clear();
  const QString folder = UserFolder();
  const QString shown = QDir::toNativeSeparators(folder);
#ifdef Q_OS_UNIX
  const QByteArray path = QFile::encodeName(folder);
  // An existing entry of that name is accepted for now; the check below decides whether it can be
  // used.
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    FRefusal = QStringLiteral("起動の確認に使うフォルダ %1 を作れないため、起動できません。一時フォルダ (%2) の空き容量と"
                              "書き込み権限を確かめてください。")
                   .arg(shown, QDir::toNativeSeparators(QDir::tempPath()));
    return false;
  }
  struct stat st {};
  // lstat does not follow links, so a link of that name is refused even when it leads to a folder
  // of this user.
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    FRefusal = QStringLiteral("起動の確認に使うフォルダ %1 が別のユーザーのものか、フォルダではないため、起動できません。"
                              "このフォルダを消してから、もう一度起動してください (分からないときは管理者にお尋ねください)。")
                   .arg(shown);
    return false;
  }
  // Any right for group or others is taken away: mode 0755 leaves 055 under the mask, so the
  // folder is set to 0700.
  if ((st.st_mode & 077) != 0) ::chmod(path.constData(), 0700);
#else
  QDir().mkpath(folder);
#endif
  const QString name = ServerName(InstanceName(programPath), prefix);
  // A socket's path has room for about 100 bytes: deeper, the name alone (it holds the
  // user, so users still do not meet).
  FServerName = QDir(folder).filePath(name);
  // A bare name is placed by QLocalServer in a folder of its own choice. A second start computes
  // the same length and makes the same choice, so both still meet.
  if (QFile::encodeName(FServerName).size() > 100) FServerName = name;
  auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(name + QStringLiteral(".lock")));
  lock->setStaleLockTime(0);  // a live owner keeps its lock however long it runs
  // Does not wait. LockFailedError means another holder; other errors mean the lock file itself
  // could not be made, which calls for a different message.
  if (!lock->tryLock(0)) {
    if (lock->error() != QLockFile::LockFailedError) {
      FRefusal = QStringLiteral("起動の確認に使うファイルを %1 に作れないため、起動できません。一時フォルダの空き容量と"
                                "書き込み権限を確かめてください。")
                     .arg(shown);
      return false;
    }
    // Another instance holds the name; a dead owner's lock would have been taken over.
    if (!AskRunningToShow(FServerName))
      FRefusal = QStringLiteral("このプログラムはすでに起動していますが、応答がありません。起動中の場合はしばらく待ってから、"
                                "画面が出ないときはパソコンを再起動してから、もう一度起動してください。");
    return false;
  }
  // Kept in the member because destroying a QLockFile releases it; the lock must last as long as
  // this instance runs.
  FLock = std::move(lock);
  // Holding the lock, any socket left of that name is a dead instance's.
  QLocalServer::removeServer(FServerName);
  FServer = std::make_unique<QLocalServer>();
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(FServer.get(), &QLocalServer::newConnection, this, &TVesmarInstance::NewConnection);
  FServer->listen(FServerName);  // without it the program still runs, only unreachable
  return true;
}

void TVesmarInstance::Release() {
  // The server closes before the lock is released. In the other order a new instance could already
  // have opened its socket under the same name, and closing here could remove it.
  if (FServer) {
    FServer->close();
    FServer.reset();
  }
  if (FLock) {
    FLock->unlock();
    FLock.reset();
  }
}

void TVesmarInstance::NewConnection() {
  while (QLocalSocket* socket = FServer ? FServer->nextPendingConnection() : nullptr) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // The socket deletes itself after disconnecting, so the handler keeps a guarded pointer and
    // tests it first.
    QPointer<QLocalSocket> guard(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
      if (!guard) return;
      // Only the one request is understood; anything else is dropped.
      while (guard->canReadLine()) {
        // The newline is part of the comparison, so "SHOW" must arrive as a complete line. A line
        // longer than 64 bytes is read in pieces, which do not match.
        const QByteArray line = guard->readLine(64);
        if (line == kShowRequest && OnBringToFront) OnBringToFront();
      }
      // What remains has no line end yet; more than 64 bytes of it cannot become the request, so
      // the connection is ended instead of collecting more.
      if (guard->bytesAvailable() > 64) guard->abort();
    });
  }
}
