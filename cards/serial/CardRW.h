#pragma once
// The protocol of the serial magnetic card reader/writer with its thermal print area.
//
//   TByteList / TCharList  byte lists with a change hook
//   TCardRW                builds the host's command frames (Buffer is sent byte by byte)
//   TCardResponse          one response frame of the device and its fields
//   TCardRecv              cuts the incoming byte stream into responses
//   TSjisChunkJoiner       keeps a trailing CP932 lead byte of a received chunk for the next
//
// Frame (both directions): STX, LEN (= frame length - 2, counts itself through ETX), command,
// three status bytes (00h from the host; card state, result and execution state as ASCII
// digits from the device), data, ETX, BCC (XOR of LEN through ETX). ACK 06h / NAK 15h come from
// the device outside a frame, ENQ 05h from the host.
//
// The receiver checks what a device frame must hold: a LEN byte of 6 or more, ETX in its place
// and the BCC. A frame that fails is reported through OnFrameError with a Japanese message and
// dropped; Abort() ends a frame that stopped half-way (the panels call it when the line stays
// silent inside a frame).
//
// Magnetic record of this system's serial cards (41 characters): vendor tag (8), record
// version "01", date of writing "yyyy/mm/dd", company ID (5 digits), shop ID (5 digits),
// customer ID (10 digits), "@".

#include "platform/rtl/DateUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace CardCtl {
constexpr uint8_t STX = 0x02;
constexpr uint8_t ETX = 0x03;
constexpr uint8_t ENQ = 0x05;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t NAK = 0x15;
}  // namespace CardCtl

namespace CardCmd {
constexpr uint8_t Init = 0x10;
constexpr uint8_t Status = 0x20;
constexpr uint8_t Read = 0x33;
constexpr uint8_t Cancel = 0x40;
constexpr uint8_t Write = 0x53;
constexpr uint8_t PrintSetting = 0x78;
constexpr uint8_t ExternalChar = 0x7A;
constexpr uint8_t Print = 0x7C;
constexpr uint8_t BarcodePrint = 0x7E;
constexpr uint8_t Eject = 0x80;
constexpr uint8_t Cleaning = 0xA0;
constexpr uint8_t SetClock = 0xE1;
constexpr uint8_t GetClock = 0xF1;
}  // namespace CardCmd

// Bytes of a write record and of a print page, and the sizes of the frames they give.
constexpr int kCardRecordBytes = 69;
constexpr int kCardPageBytes = 246;

class TByteList {
 public:
  virtual ~TByteList() = default;
  void Add(uint8_t b);
  uint8_t Get(int index) const;  // 0 outside the list
  void Put(int index, uint8_t b);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  QByteArray Bytes() const;

 protected:
  virtual void Changed() {}

 private:
  std::vector<uint8_t> FItems;
};

class TCharList : public TByteList {
 public:
  void AddChar(char c) { Add(static_cast<uint8_t>(c)); }
  void AddBytes(const QByteArray& bytes);
};

class TCardRW {
 public:
  TCardRW() = default;

  void BeginFrame(uint8_t command);
  void EndFrame();

  void InitCommand(bool first, bool second);
  void ReadCommand();
  void WriteCommand(const QString& record);
  void EjectCommand();
  void CleaningCommand();
  void PrintCommand(const QString& text);
  void BuildPrintPage();

  static QString CommandName(uint8_t code);
  static QString CardStateText(int value);
  static QString ResultText(int value);
  static QString ExecStateText(int value);

  TByteList Buffer;
  uint8_t LastCommand = 0;
  bool MorePages = false;
  int PageCount = 0;
  QStringList Pages;  // "<first line number>=<page text with CR line ends>"
  int PageIndex = 0;

 private:
  void AddBytes(const QByteArray& bytes);
};

class TCardResponse : public TByteList {
 public:
  uint8_t GetCommand() const;
  int GetCardState() const;
  int GetResult() const;
  int GetExecState() const;
  QString GetReadData() const;
  TDateTime GetClock() const;
  QString GetDescription() const;
};

class TCardRecv : public TCharList {
 public:
  int ReceiveText(const QByteArray& text);
  void ReceiveChar(uint8_t b);
  // Ends a frame that stopped half-way; true when the receiver was inside one (and
  // OnFrameError has been told).
  bool Abort();

  TCardResponse Response;
  bool Receiving = false;
  bool WaitLength = false;
  int ExpectedLength = 0;

  std::function<void()> OnAck;
  std::function<void()> OnNak;
  std::function<void(const TCardResponse&)> OnResponse;
  std::function<void(uint8_t, bool)> OnReceiveChar;
  std::function<void(const QString&)> OnFrameError;

 private:
  void FrameError(const QString& message);
};

// A received chunk without its trailing CP932 lead byte, which goes in front of the next
// chunk. Flush hands over a kept byte when no further chunk comes (a frame's last byte can
// have the value of a lead byte).
class TSjisChunkJoiner {
 public:
  QByteArray CompleteSjisChunk(const QByteArray& chunk);
  QByteArray Flush();
  bool Pending() const { return !FKept.isEmpty(); }

 private:
  QByteArray FKept;
};

QString CrLfToCr(const QString& text);

// The serial card record and its check.
QString SerialCardVendorTag();  // 8 characters
QString BuildSerialCardRecord(int companyID, int shopID, int customerID, TDateTime date);
struct TSerialCardRecord {
  bool Valid = false;  // tag and version match
  int CompanyID = 0;
  int ShopID = 0;
  int CustomerID = 0;
};
TSerialCardRecord ParseSerialCardRecord(const QString& readData);
