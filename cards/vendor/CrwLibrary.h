#pragma once
// The card reader/writer maker's library behind a C++ interface.
//
// ICrwLibrary has one operation per library function this program calls, with the
// arguments the program passes; "err" and "func" are the out-parameters of the device's
// error code and of the handle of the library function started. A call returns 0 when the
// library accepted it, else an error code. CRWResultFunction returns 0 once the function
// has finished, 6 for an unknown function handle and other values while it runs; the
// result word 1223 means the wait for a card was cancelled. Texts go to the library as
// CP932 bytes.
//
// Two implementations: TCrwDllLibrary takes the real library by its name ("POSCRW") when it
// is installed (LoadCrwLibrary says clearly when it is not), and TCrwSimulator (CrwSimulator.h)
// plays a device in the process, for the tests and for a PC without the device.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The serial line settings record the library reads and writes (the Windows
// communications-settings layout).
struct TCrwCommState {
  uint32_t DCBlength = sizeof(TCrwCommState);
  uint32_t BaudRate = 0;
  uint32_t Flags = 0;
  uint16_t wReserved = 0;
  uint16_t XonLim = 0;
  uint16_t XoffLim = 0;
  uint8_t ByteSize = 0;
  uint8_t Parity = 0;    // 2 even
  uint8_t StopBits = 0;  // 0 one stop bit
  char XonChar = 0;
  char XoffChar = 0;
  char ErrorChar = 0;
  char EofChar = 0;
  char EvtChar = 0;
  uint16_t wReserved1 = 0;
};

// The print mode: kanji code, font, half-width and full-width character spacing, line
// spacing, print energy, erase energy, energy correction, position correction, start-point
// and end-point correction, head width (read only).
struct TCrwPrintMode {
  int32_t Values[12] = {};
};

namespace CrwCode {
constexpr int32_t Accepted = 0;
constexpr int32_t UnknownFunction = 6;
constexpr int32_t Cancelled = 1223;
}  // namespace CrwCode

class ICrwLibrary {
 public:
  virtual ~ICrwLibrary() = default;
  virtual uint32_t CRWDLLVersion() = 0;
  virtual uint32_t CRWOpenDevice(const QByteArray& deviceName) = 0;
  virtual int32_t CRWGetCommDCBState(uint32_t handle, TCrwCommState& state) = 0;  // non-zero on success
  virtual int32_t CRWSetCommDCBState(uint32_t handle, const TCrwCommState& state) = 0;
  virtual int32_t CRWInitial(uint32_t handle, int32_t& err, int32_t& func, int32_t mode) = 0;
  virtual int32_t CRWResultFunction(uint32_t handle, int32_t func, int32_t& result) = 0;
  virtual int32_t CRWCloseFunction(uint32_t handle, int32_t func) = 0;
  virtual int32_t CRWWaitForCard(uint32_t handle, int32_t& err, int32_t& func) = 0;
  // track holds 8; size the buffer's size (128); the data comes back NUL-terminated.
  virtual int32_t CRWGetMSData(uint32_t handle, int32_t& err, int32_t& func, int32_t& track, int32_t& size,
                               char* buffer) = 0;
  virtual int32_t CRWSetMSData(uint32_t handle, int32_t& err, int32_t& func, int32_t track, const QByteArray& data) = 0;
  virtual int32_t CRWWriteMSData(uint32_t handle, int32_t& err, int32_t& func, int32_t& result) = 0;
  virtual int32_t CRWPrintBufferClear(uint32_t handle, int32_t& err, int32_t& func) = 0;
  virtual int32_t CRWPrintData(uint32_t handle, int32_t& err, int32_t& func, int32_t x, int32_t y, int32_t style,
                               const QByteArray& line) = 0;
  virtual int32_t CRWPrint(uint32_t handle, int32_t& err, int32_t& func, int32_t& result) = 0;
  virtual int32_t CRWErasePrint(uint32_t handle, int32_t& err, int32_t& func) = 0;
  virtual int32_t CRWCardOut(uint32_t handle, int32_t& err, int32_t& func, int32_t mode) = 0;
  virtual int32_t CRWGetPrintMode(uint32_t handle, int32_t& err, int32_t& func, TCrwPrintMode& mode) = 0;
  virtual int32_t CRWSetPrintMode(uint32_t handle, int32_t& err, int32_t& func, const TCrwPrintMode& mode) = 0;
  virtual void CRWCloseDevice(uint32_t handle) = 0;
};

// The library's file name without suffix.
QString CrwLibraryName();
// The installed library, or nil with the reason in error (a Japanese text for the staff).
std::shared_ptr<ICrwLibrary> LoadCrwLibrary(QString* error = nullptr);

// What the reader/writers of this program use: the installed library unless a test or a
// demonstration set another (nil restores the default).
void SetCrwLibraryProvider(std::function<std::shared_ptr<ICrwLibrary>(QString* error)> provider);
std::shared_ptr<ICrwLibrary> CrwLibrary(QString* error = nullptr);
