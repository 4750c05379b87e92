#pragma once
// Copy-data messages between the programs of one installation: the caller-ID monitor
// (Vesmar_N) hands each caller's number to the main window of Vesmar_J.
//
// The channel is a local socket named from the program folder and the user (two
// installations, or two users on one PC, never meet). The socket is made readable and
// writable by its owner only, and the receiver also checks the peer's user where the system
// tells it (Linux: SO_PEERCRED), so only programs of the same user are heard.
//
// One message on the wire (integers little-endian):
//   "VCDM"            4 bytes, the frame mark
//   dwData            uint32, the message's kind
//   sender            uint64, identifies the sending window/program (the pop-up per sender)
//   length            uint32, number of data bytes, at most MaxCopyDataSize
//   data              length bytes; a caller's number is a single-byte text ended by NUL
// The receiver answers every message with a uint32 result (0). A frame with another mark
// or a larger length ends the connection. Several messages may follow on one connection.
//
// Only dwData 0x8042 (a caller's number) is handed on; any other value is refused and
// reported through CopyDataRefused, which the main window shows as "Received:" and the
// decimal value.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>

class QLocalServer;
class QLocalSocket;

inline constexpr uint32_t CopyDataCallerNumber = 0x8042;
inline constexpr uint32_t MaxCopyDataSize = 4096;

// The socket name of the program folder's channel for the current user.
QString CopyDataServerName(const QString& programDir);
// "Received:" and the decimal value: the notice of a refused message.
QString CopyDataRefusedText(uint32_t dwData);

// Sends one message and waits for the answer; true when the receiver answered (result,
// when given, gets the answer). Never raises.
bool SendCopyData(const QString& programDir, uint32_t dwData, uint64_t sender, const QByteArray& data,
                  int timeoutMs = 3000, uint32_t* result = nullptr);
// The caller-ID monitor's message: dwData 0x8042 and the number as a NUL-ended text.
bool SendCallerNumber(const QString& programDir, uint64_t sender, const QString& number,
                      int timeoutMs = 3000);

class TCopyDataReceiver : public QObject {
  Q_OBJECT
 public:
  explicit TCopyDataReceiver(QObject* parent = nullptr);
  ~TCopyDataReceiver() override;

  // Starts listening on the program folder's channel. False with a Japanese reason when
  // the channel is in use by a running receiver or cannot be made. A socket file left by a
  // program that ended is replaced.
  bool Listen(const QString& programDir, QString* error = nullptr);
  void Close();
  bool IsListening() const;
  QString ServerName() const { return FName; }

 Q_SIGNALS:
  // A caller's number (dwData 0x8042): the sender's key (decimal text) and the number up to
  // the first NUL. This is the hand-off to the caller-ID pop-ups (ShowCallerNumber).
  void CallerNumberReceived(const QString& senderKey, const QString& number);
  void CopyDataRefused(uint32_t dwData);
  // A connection that broke the frame rules, or a peer of another user.
  void BadMessage(const QString& reason);

 private:
  void AcceptConnections();
  void ReadFrames(QLocalSocket* socket);
  void Drop(QLocalSocket* socket, const QString& reason);

  QLocalServer* FServer = nullptr;
  QString FName;
  QHash<QLocalSocket*, QByteArray> FBuffers;
};
