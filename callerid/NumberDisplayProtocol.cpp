/*
 * Cuts adapter frames out of a growing byte buffer and reports numbers, replies and errors through
 * an INumberDisplaySink. The caller adds bytes with AppendReceived and then calls
 * ParseAdapterFrames, which picks the parser by adapter type. The parsers erase what they consumed
 * from the caller's buffer, and that buffer is the sole state carried from one read to the next.
 */
#include "callerid/NumberDisplayProtocol.h"

#include "platform/rtl/StringList.h"
#include "platform/rtl/TextLiterals.h"

#include <QStringList>

namespace {

const QByteArray kProtoFskStart = QByteArrayLiteral("[FSKSTART]");
const QByteArray kProtoFskEnd = QByteArrayLiteral("[FSKEND]");
const QByteArray kProtoCid = QByteArrayLiteral("[CID:");
constexpr int kProtoStxMinPayload = 29;
constexpr int kProtoStxDroppedDigits = 9;

// The bytes as text, one character per byte.
QString ProtoText(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// Lines ending at CR, LF or CR LF.
QList<QByteArray> ProtoLines(const QByteArray& text) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text.at(i);
    if (c != '\r' && c != '\n') continue;
    lines.append(text.mid(start, i - start));
    if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

}  // namespace

void AppendReceived(QByteArray& buffer, const QByteArray& bytes, INumberDisplaySink& sink) {
  buffer.append(bytes);
  if (buffer.size() <= MaxReceiveBuffer) return;
  // Cuts down to half the limit, not just to the limit, so that the next byte does not log again:
  // 8200 bytes lose 4104 and keep 4096.
  const qsizetype dropped = buffer.size() - MaxReceiveBuffer / 2;
  buffer.remove(0, dropped);
  sink.WriteLog(U("エラー 受信データにフレームの区切りがないため") + QString::number(dropped) +
                U("バイトを破棄しました"));
}

bool ParseFskFrame(QByteArray& buffer, INumberDisplaySink& sink) {
  if (buffer.isEmpty() || !buffer.contains(kProtoFskStart) || !buffer.contains(kProtoFskEnd)) return false;
  // Searching for the last end mark lets one call handle several frames that came together.
  const qsizetype end = buffer.lastIndexOf(kProtoFskEnd) + kProtoFskEnd.size();
  const QByteArray frame = buffer.left(end);
  buffer.remove(0, end);
  for (const QByteArray& line : ProtoLines(frame)) {
    if (!line.contains(kProtoCid)) continue;
    TStringList fields;
    fields.Delimiter = u':';
    fields.SetDelimitedText(ProtoText(line));
    // "[CID:123::0009]" splits into "[CID", "123", an empty flag and "0009]"; with fewer than four
    // fields the line is skipped.
    if (fields.Count() <= 3) continue;
    if (fields[2] != QStringLiteral("e"))
      sink.HandleNumber(fields[1]);
    else
      sink.WriteLog(U("エラー 電話番号受信エラー:") + fields[1] + ProtoText(line));
  }
  return true;
}

bool ParseStxFrame(QByteArray& buffer, INumberDisplaySink& sink) {
  const qsizetype stx = buffer.indexOf(static_cast<char>(AdapterSTX));
  const qsizetype etx = buffer.indexOf(static_cast<char>(AdapterETX));
  if (stx < 0 || etx < 0) return false;
  // The payload runs from after the STX up to and with the ETX (empty when the ETX is first).
  const QByteArray payload = etx > stx ? buffer.mid(stx + 1, etx - stx) : QByteArray();
  // Each handled frame removes at least the ETX, so the loop in ParseAdapterFrames comes to an
  // end. An ETX ahead of the STX is removed too and answered with NAK.
  buffer.remove(0, etx + 1);
  if (payload.size() < kProtoStxMinPayload) {
    sink.SendAdapterByte(AdapterNAK);
    return true;
  }
  QString digits;
  for (const char c : payload)
    if (c >= '0' && c <= '9') digits.append(QLatin1Char(c));
  // Acknowledged before the number is handled, so the adapter's reply does not wait for the sink's
  // action.
  sink.SendAdapterByte(AdapterACK);
  // Twenty digits leave the last eleven; nine or fewer leave an empty number, which is still
  // passed on.
  sink.HandleNumber(digits.mid(kProtoStxDroppedDigits));
  return true;
}

void ParseAdapterFrames(int adapterType, QByteArray& buffer, INumberDisplaySink& sink) {
  if (adapterType != 0) {
    while (ParseStxFrame(buffer, sink)) {
    }
  } else {
    ParseFskFrame(buffer, sink);
  }
}

QByteArray SimulatedFskFrame(const QString& number) {
  return kProtoFskStart + '\r' + kProtoCid + number.toLatin1() + QByteArrayLiteral("::0009]") + '\r' + kProtoFskEnd;
}
