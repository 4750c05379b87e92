#include "platform/sys/VesmarInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>

namespace {

constexpr int kConnectMs = 2000;
const QByteArray kShowRequest = QByteArrayLiteral("SHOW\n");

}  // namespace

TVesmarInstance::TVesmarInstance(QObject* parent) : QObject(parent) {}

TVesmarInstance::~TVesmarInstance() { Release(); }

QString TVesmarInstance::InstanceName(const QString& programPath) {
  QString name = programPath;
  name.replace(u'\\', u'/');
  return name;
}

QString TVesmarInstance::ServerName(const QString& instanceName, const QString& prefix) {
  const QByteArray hash = QCryptographicHash::hash(instanceName.toUtf8(), QCryptographicHash::Sha1).toHex();
  return prefix + u'-' + QString::fromLatin1(hash.left(16));
}

bool TVesmarInstance::AskRunningToShow(const QString& serverName) {
  QLocalSocket socket;
  socket.connectToServer(serverName);
  if (!socket.waitForConnected(kConnectMs)) return false;
  socket.write(kShowRequest);
  socket.waitForBytesWritten(kConnectMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kConnectMs);
  return true;
}

bool TVesmarInstance::Acquire(const QString& programPath, const QString& prefix) {
  Release();
  FServerName = ServerName(InstanceName(programPath), prefix);
  auto lock = std::make_unique<QLockFile>(QDir::temp().filePath(FServerName + QStringLiteral(".lock")));
  lock->setStaleLockTime(0);  // a live owner keeps its lock however long it runs
  if (!lock->tryLock(0)) {
    // Another instance holds the name; a dead owner's lock would have been taken over.
    AskRunningToShow(FServerName);
    return false;
  }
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
    QPointer<QLocalSocket> guard(socket);
    connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
      if (!guard) return;
      // Only the one request is understood; anything else is dropped.
      while (guard->canReadLine()) {
        const QByteArray line = guard->readLine(64);
        if (line == kShowRequest && OnBringToFront) OnBringToFront();
      }
      if (guard->bytesAvailable() > 64) guard->abort();
    });
  }
}
