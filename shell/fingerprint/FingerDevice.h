#pragma once
// The fingerprint reader behind a small interface: open, close, start sampling (the reader
// then reports its progress as events: a code and a value), fetch the template of the
// slides just taken, compare two templates at a security level. Every call gives 0 on
// success, else the device's code.
//
// TFingerLibraryDevice drives the vendor's reader library, loaded by name ("SRexFSUx")
// from the library search path the first time a device is made; its entry points are
// looked up by name. The library reports by posting message 0x87D1 to the window it was
// given (code in lParam, value in wParam); on Windows a native event filter turns those
// messages into events. TFingerSimulator stands in for the reader in tests: its answers
// are set beforehand and its events are posted to the main thread as the reader's are.
//
// SetFingerDeviceFactory replaces how the dialog makes its device (tests install the
// simulator); without one the library device is made.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QLibrary;

constexpr int FingerTemplateSize = 1048;
constexpr unsigned FingerDeviceMessage = 0x87D1;

class IFingerDevice {
 public:
  using TEventSink = std::function<void(int code, int value)>;
  virtual ~IFingerDevice() = default;
  // False with the reason when the device layer itself is missing (the library).
  virtual bool Load(QString& error) = 0;
  virtual int Open() = 0;
  virtual int Close() = 0;
  // window: the native handle the library posts to; sink: where the events go.
  virtual int StartSampling(quintptr window, int count, int timeout, TEventSink sink) = 0;
  virtual int GetFingerInfo(QByteArray& record) = 0;  // record: FingerTemplateSize bytes
  virtual int CompFingerInfo(int securityLevel, const QByteArray& probe, const QByteArray& stored) = 0;
};

using TFingerDeviceFactory = std::function<std::unique_ptr<IFingerDevice>()>;
void SetFingerDeviceFactory(TFingerDeviceFactory factory);
std::unique_ptr<IFingerDevice> MakeFingerDevice();

class TFingerLibraryDevice : public IFingerDevice {
 public:
  TFingerLibraryDevice();
  ~TFingerLibraryDevice() override;
  bool Load(QString& error) override;
  int Open() override;
  int Close() override;
  int StartSampling(quintptr window, int count, int timeout, TEventSink sink) override;
  int GetFingerInfo(QByteArray& record) override;
  int CompFingerInfo(int securityLevel, const QByteArray& probe, const QByteArray& stored) override;

 private:
  struct TEntries;
  std::unique_ptr<TEntries> FEntries;
  TEventSink FSink;
};

class TFingerSimulator : public IFingerDevice {
 public:
  bool Load(QString& error) override;
  int Open() override;
  int Close() override;
  int StartSampling(quintptr window, int count, int timeout, TEventSink sink) override;
  int GetFingerInfo(QByteArray& record) override;
  // Equal records match (0); others give 1.
  int CompFingerInfo(int securityLevel, const QByteArray& probe, const QByteArray& stored) override;

  // Posts one reader event to the main thread (delivered by the event loop).
  void Post(int code, int value = 0);

  // Answers and records (shared with the test through a pointer kept before handing the
  // simulator to the dialog).
  bool Loadable = true;
  int OpenResult = 0;
  int CloseResult = 0;
  int StartResult = 0;
  int GetResult = 0;
  QByteArray NextTemplate;  // what GetFingerInfo gives
  int Opens = 0, Closes = 0, Starts = 0, Compares = 0;
  int LastCount = 0, LastTimeout = 0, LastSecurityLevel = 0;

 private:
  TEventSink FSink;
};
