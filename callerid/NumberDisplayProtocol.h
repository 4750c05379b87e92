#pragma once
// The frames of the two caller-ID adapters, turned into callers' numbers.
//
//   type 0 "USBCID3-JP": text lines between "[FSKSTART]" and "[FSKEND]"; a line
//           "[CID:" number ":" flag ":" ... gives the number unless the flag is "e";
//   type 1 "アロハ": STX payload ETX; a payload (ETX included) of 29 characters or more is
//           answered with ACK and gives its digits from the 10th on, a shorter one with NAK.
//
// The receive buffer holds the line's bytes one character per byte. A parser takes from it
// only what it handled: up to the last "[FSKEND]" (type 0) or the first ETX (type 1), so the
// start of a following frame that came in the same read is kept. Bytes that never complete
// a frame (noise, another adapter) cannot fill memory: beyond MaxReceiveBuffer the oldest
// bytes are dropped with one error line in the log.

#include <QByteArray>
#include <QString>

#include <cstdint>

class INumberDisplaySink {
 public:
  virtual ~INumberDisplaySink() = default;
  virtual void HandleNumber(const QString& number) = 0;
  virtual void WriteLog(const QString& text) = 0;
  virtual void SendAdapterByte(uint8_t value) = 0;
};

inline constexpr uint8_t AdapterSTX = 0x02;
inline constexpr uint8_t AdapterETX = 0x03;
inline constexpr uint8_t AdapterACK = 0x06;
inline constexpr uint8_t AdapterNAK = 0x15;
inline constexpr int MaxReceiveBuffer = 8192;

// Appends received bytes; drops the oldest beyond MaxReceiveBuffer (logged).
void AppendReceived(QByteArray& buffer, const QByteArray& bytes, INumberDisplaySink& sink);
// Adapter type 0; true when a frame was handled.
bool ParseFskFrame(QByteArray& buffer, INumberDisplaySink& sink);
// Adapter type 1; true when a frame was handled.
bool ParseStxFrame(QByteArray& buffer, INumberDisplaySink& sink);
// The parser of the adapter type (0: type 0, any other value: type 1).
void ParseAdapterFrames(int adapterType, QByteArray& buffer, INumberDisplaySink& sink);
// The frame of a simulated call (debug menu): "[FSKSTART]" CR "[CID:" number "::0009]" CR "[FSKEND]".
QByteArray SimulatedFskFrame(const QString& number);
