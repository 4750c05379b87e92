/*
 * Carries small framed messages over a local socket whose name both sides compute from the program
 * folder and the user. SendCopyData connects, writes one frame and blocks until four answer bytes
 * arrive. On the receiving side Listen claims the name, AcceptConnections gives an accepted socket
 * a buffer in FBuffers and an idle timer, and ReadFrames cuts complete frames from the buffer,
 * answers them and emits a signal. An entry in FBuffers means the connection is still in use; Drop
 * and Close remove it, and ReadFrames looks it up again after a signal.
 */
#include "platform/sys/CopyDataChannel.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QtEndian>

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace {

constexpr char kMark[] = "VCDM";
constexpr int kHeaderSize = 4 + 4 + 8 + 4;
constexpr int kIdleMs = 10000;

QString UserKey() {
#if defined(Q_OS_UNIX)
  return QString::number(static_cast<qulonglong>(getuid()));
#else
  return qEnvironmentVariable("USERNAME");
#endif
}

// True when the peer runs as the same user, or when the system does not say.
bool PeerIsSameUser(QLocalSocket* socket) {
#if defined(Q_OS_LINUX)
  struct ucred cred {};
  socklen_t len = sizeof(cred);
  // On Linux a failed query counts as a foreign peer, so the connection is refused.
  if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
    return false;
  return cred.uid == getuid();
#else
  Q_UNUSED(socket);
  return true;
#endif
}

QByteArray Frame(uint32_t dwData, uint64_t sender, const QByteArray& data) {
  QByteArray f(kHeaderSize, '\0');
  // The mark is at offset 0, the kind at 4, the sender at 8, the length at 16 and the data from
  // 20. ReadFrames reads the same offsets, so both must change together.
  memcpy(f.data(), kMark, 4);
  qToLittleEndian<quint32>(dwData, f.data() + 4);
  qToLittleEndian<quint64>(sender, f.data() + 8);
  qToLittleEndian<quint32>(static_cast<quint32>(data.size()), f.data() + 16);
  return f + data;
}

}  // namespace

QString CopyDataServerName(const QString& programDir) {
  // Resolving links gives both sides one name even when they reach the folder by different paths.
  // The result is empty for a folder that does not exist, and then the cleaned absolute path is
  // used.
  QString folder = QFileInfo(programDir).canonicalFilePath();
  if (folder.isEmpty()) folder = QDir::cleanPath(QDir(programDir).absolutePath());
  const QByteArray key = (folder + u'\n' + UserKey()).toUtf8();
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24);
  return QStringLiteral("vesmar-copydata-") + QString::fromLatin1(hash);
}

QString CopyDataRefusedText(uint32_t dwData) { return QStringLiteral("Received:") + QString::number(dwData); }

bool SendCopyData(const QString& programDir, uint32_t dwData, uint64_t sender, const QByteArray& data,
                  int timeoutMs, uint32_t* result) {
  if (data.size() > static_cast<qsizetype>(MaxCopyDataSize)) return false;
  QLocalSocket socket;
  socket.connectToServer(CopyDataServerName(programDir));
  if (!socket.waitForConnected(timeoutMs)) return false;
  const QByteArray frame = Frame(dwData, sender, data);
  if (socket.write(frame) != frame.size()) return false;
  // timeoutMs limits each single wait, so the whole call can take several times as long.
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
  QByteArray answer;
  // The answer may arrive in pieces. A timeout here returns false although the receiver may
  // already have handled the message, so sending it again can deliver it twice.
  while (answer.size() < 4) {
    if (!socket.bytesAvailable() && !socket.waitForReadyRead(timeoutMs)) return false;
    answer += socket.read(4 - answer.size());
  }
  if (result) *result = qFromLittleEndian<quint32>(answer.constData());
  socket.disconnectFromServer();
  return true;
}

bool SendCallerNumber(const QString& programDir, uint64_t sender, const QString& number, int timeoutMs) {
  QByteArray bytes = ToCp932(number);
  // The NUL counts toward MaxCopyDataSize, which leaves 4095 bytes for the number itself.
  bytes.append('\0');
  return SendCopyData(programDir, CopyDataCallerNumber, sender, bytes, timeoutMs);
}

TCopyDataReceiver::TCopyDataReceiver(QObject* parent) : QObject(parent) {}

TCopyDataReceiver::~TCopyDataReceiver() { Close(); }

bool TCopyDataReceiver::Listen(const QString& programDir, QString* error) {
  // An earlier server of this object must go first, or the probe below would reach it and report
  // the name as taken.
  Close();
  FName = CopyDataServerName(programDir);
  {
    // A receiver that answers owns the name; only a dead socket file is replaced.
    QLocalSocket probe;
    probe.connectToServer(FName);
    if (probe.waitForConnected(500)) {
      probe.abort();
      if (error) *error = QStringLiteral("着信番号の受け取り口は他のプログラムが使用しています。");
      return false;
    }
  }
  QLocalServer::removeServer(FName);
  FServer = new QLocalServer(this);
  // The option takes effect when the socket is created, so it has to be set before listen.
  FServer->setSocketOptions(QLocalServer::UserAccessOption);
  connect(FServer, &QLocalServer::newConnection, this, &TCopyDataReceiver::AcceptConnections);
  if (!FServer->listen(FName)) {
    if (error)
      *error = QStringLiteral("着信番号の受け取り口を作成できませんでした: %1").arg(FServer->errorString());
    delete FServer;
    FServer = nullptr;
    return false;
  }
  if (error) error->clear();
  return true;
}

void TCopyDataReceiver::Close() {
  for (QLocalSocket* s : FBuffers.keys()) {
    // Disconnected first because abort can emit disconnected, which would run Drop on the table
    // being emptied here.
    s->disconnect(this);
    s->abort();
    s->deleteLater();
  }
  FBuffers.clear();
  if (FServer) {
    FServer->close();
    delete FServer;
    FServer = nullptr;
  }
}

bool TCopyDataReceiver::IsListening() const { return FServer && FServer->isListening(); }

void TCopyDataReceiver::AcceptConnections() {
  while (FServer && FServer->hasPendingConnections()) {
    QLocalSocket* socket = FServer->nextPendingConnection();
    if (!PeerIsSameUser(socket)) {
      Q_EMIT BadMessage(QStringLiteral("他のユーザーからの接続を拒否しました。"));
      socket->abort();
      socket->deleteLater();
      continue;
    }
    FBuffers.insert(socket, QByteArray());
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(kIdleMs);
    // The empty reason makes this a silent end: a peer that sends nothing for 10 seconds raises no
    // BadMessage.
    connect(idle, &QTimer::timeout, this, [this, socket] { Drop(socket, QString()); });
    idle->start();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, idle] {
      idle->start();
      ReadFrames(socket);
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Drop(socket, QString()); });
    // Bytes that came in before readyRead was connected may raise no further signal, so they are
    // read now.
    if (socket->bytesAvailable()) ReadFrames(socket);
  }
}

void TCopyDataReceiver::Drop(QLocalSocket* socket, const QString& reason) {
  // A timeout, a disconnect and a frame error can all lead here for one socket; the first call
  // does the work and later ones find no entry.
  if (!FBuffers.contains(socket)) return;
  FBuffers.remove(socket);
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
  if (!reason.isEmpty()) Q_EMIT BadMessage(reason);
}

void TCopyDataReceiver::ReadFrames(QLocalSocket* socket) {
  auto it = FBuffers.find(socket);
  if (it == FBuffers.end()) return;
  it.value() += socket->readAll();
  for (;;) {
    // A handler of the signals below may have closed this connection, or a new one may have been
    // added, which can move the entries of the hash. Neither the iterator nor the buffer reference
    // may be kept across a signal.
    it = FBuffers.find(socket);
    if (it == FBuffers.end()) return;
    QByteArray& buffer = it.value();
    if (buffer.size() < kHeaderSize) {
      if (buffer.size() >= 4 && !buffer.startsWith(kMark))
        return Drop(socket, QStringLiteral("着信番号の通知の形式が正しくありません。"));
      return;
    }
    if (!buffer.startsWith(kMark))
      return Drop(socket, QStringLiteral("着信番号の通知の形式が正しくありません。"));
    const uint32_t dwData = qFromLittleEndian<quint32>(buffer.constData() + 4);
    const uint64_t sender = qFromLittleEndian<quint64>(buffer.constData() + 8);
    const uint32_t length = qFromLittleEndian<quint32>(buffer.constData() + 16);
    // Checked before waiting for the data, so an oversized frame is never collected in the buffer.
    if (length > MaxCopyDataSize) return Drop(socket, QStringLiteral("着信番号の通知が長すぎます。"));
    // A number of 10 digits with its NUL has length 11 and makes a frame of 31 bytes. With 25 of
    // them in the buffer the method returns, and the next readyRead goes on from there.
    if (buffer.size() < kHeaderSize + static_cast<qsizetype>(length)) return;
    QByteArray data = buffer.mid(kHeaderSize, length);
    // The frame leaves the buffer before the signal: a handler that runs events can bring this
    // method back for the same socket, which would otherwise handle the frame twice.
    buffer.remove(0, kHeaderSize + length);
    QByteArray answer(4, '\0');
    // Refused kinds are answered with 0 as well, so the sender cannot tell them from accepted
    // ones.
    qToLittleEndian<quint32>(0, answer.data());
    socket->write(answer);
    if (dwData == CopyDataCallerNumber) {
      const qsizetype nul = data.indexOf('\0');
      if (nul >= 0) data.truncate(nul);
      // The signal may end in a dialog that runs events; the socket stays ours meanwhile.
      Q_EMIT CallerNumberReceived(QString::number(sender), FromCp932(data));
    } else {
      Q_EMIT CopyDataRefused(dwData);
    }
  }
}
