/*
 * Drives a fingerprint reader through function pointers looked up in a vendor library at run time,
 * with a scripted simulator behind the same interface. Load has to succeed before Open and
 * StartSampling can reach the reader; a call whose entry point is still null answers -1. Progress
 * does not come back from StartSampling itself: the device keeps the caller's sink, and a single
 * application-wide message filter calls the sink of whichever device started last. Once sampling
 * is over the caller fetches the record and compares it with stored ones.
 */
#include "shell/fingerprint/FingerDevice.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QLibrary>
#include <QMetaObject>

#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#define VESMAR_FINGER_CALL __stdcall
#else
#define VESMAR_FINGER_CALL
#endif

namespace {

// Held in a function-local static, so it exists from the first use, whatever the initialisation
// order of other globals. An empty factory selects the library device.
TFingerDeviceFactory& FingerDeviceFactoryInstalled() {
  static TFingerDeviceFactory factory;
  return factory;
}

using TFingerVoidCall = int(VESMAR_FINGER_CALL*)();
using TFingerStartCall = int(VESMAR_FINGER_CALL*)(quintptr, unsigned char, unsigned char, int, int, int, int);
using TFingerInfoCall = int(VESMAR_FINGER_CALL*)(void*);
using TFingerCompCall = int(VESMAR_FINGER_CALL*)(unsigned char, const void*, const void*);

// Clamps before narrowing: 300 becomes 255 and -5 becomes 0, where a bare cast would wrap 300 to
// 44.
unsigned char FingerDeviceByte(int value) { return static_cast<unsigned char>(std::clamp(value, 0, 255)); }

#ifdef Q_OS_WIN
// The reader's posted messages, handed to the sink of the device that started sampling.
class TFingerMessageFilter : public QAbstractNativeEventFilter {
 public:
  // Points at the FSink member of a device, not at a copy, so the device has to withdraw it before
  // it dies.
  IFingerDevice::TEventSink* Sink = nullptr;
  bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
    const MSG* msg = static_cast<const MSG*>(message);
    // Without a sink the message passes on to normal handling; calling an empty std::function
    // would throw.
    if (msg->message != FingerDeviceMessage || !Sink || !*Sink) return false;
    (*Sink)(static_cast<int>(msg->lParam), static_cast<int>(msg->wParam));
    return true;
  }
};
// Creates and installs the filter on the first call, so the application object must exist by then.
// The filter is kept for the rest of the process.
TFingerMessageFilter& FingerMessageFilter() {
  static TFingerMessageFilter* filter = [] {
    auto* f = new TFingerMessageFilter;
    QCoreApplication::instance()->installNativeEventFilter(f);
    return f;
  }();
  return *filter;
}
#endif

}  // namespace

#undef VESMAR_FINGER_CALL

void SetFingerDeviceFactory(TFingerDeviceFactory factory) { FingerDeviceFactoryInstalled() = std::move(factory); }

std::unique_ptr<IFingerDevice> MakeFingerDevice() {
  if (FingerDeviceFactoryInstalled()) return FingerDeviceFactoryInstalled()();
  return std::make_unique<TFingerLibraryDevice>();
}

// ---- the vendor's library ---------------------------------------------------------------------

struct TFingerLibraryDevice::TEntries {
  QLibrary Library{QStringLiteral("SRexFSUx")};
  TFingerVoidCall OpenDevice = nullptr;
  TFingerVoidCall CloseDevice = nullptr;
  TFingerVoidCall StopSampling = nullptr;
  TFingerVoidCall Redraw = nullptr;
  TFingerStartCall StartSampling = nullptr;
  TFingerInfoCall GetFingerInfo = nullptr;
  TFingerCompCall CompFingerInfo = nullptr;
  TFingerVoidCall InitFSU2Device = nullptr;
};

TFingerLibraryDevice::TFingerLibraryDevice() : FEntries(std::make_unique<TEntries>()) {}

TFingerLibraryDevice::~TFingerLibraryDevice() {
#ifdef Q_OS_WIN
  // Compares addresses so that destroying an older device leaves the sink of a newer one in place.
  // Without the reset the filter would call through a dangling pointer.
  if (FingerMessageFilter().Sink == &FSink) FingerMessageFilter().Sink = nullptr;
#endif
}

bool TFingerLibraryDevice::Load(QString& error) {
  TEntries& e = *FEntries;
  if (!e.Library.isLoaded() && !e.Library.load()) {
    error = e.Library.errorString();
    return false;
  }
  auto entry = [&e](const char* name) { return e.Library.resolve(name); };
  e.OpenDevice = reinterpret_cast<TFingerVoidCall>(entry("SRexOpenDevice"));
  e.CloseDevice = reinterpret_cast<TFingerVoidCall>(entry("SRexCloseDevice"));
  e.StopSampling = reinterpret_cast<TFingerVoidCall>(entry("SRexStopSampling"));
  e.Redraw = reinterpret_cast<TFingerVoidCall>(entry("SRexRedraw"));
  e.StartSampling = reinterpret_cast<TFingerStartCall>(entry("SRexStartSampling"));
  e.GetFingerInfo = reinterpret_cast<TFingerInfoCall>(entry("SRexGetFingerInfo"));
  e.CompFingerInfo = reinterpret_cast<TFingerCompCall>(entry("SRexCompFingerInfo"));
  e.InitFSU2Device = reinterpret_cast<TFingerVoidCall>(entry("SRexInitFSU2Device"));
  // The other three entries may stay null and Load still succeeds.
  if (!e.OpenDevice || !e.CloseDevice || !e.StartSampling || !e.GetFingerInfo || !e.CompFingerInfo) {
    error = QStringLiteral("entry points missing");
    return false;
  }
  return true;
}

int TFingerLibraryDevice::Open() { return FEntries->OpenDevice ? FEntries->OpenDevice() : -1; }
int TFingerLibraryDevice::Close() { return FEntries->CloseDevice ? FEntries->CloseDevice() : -1; }

int TFingerLibraryDevice::StartSampling(quintptr window, int count, int timeout, TEventSink sink) {
  if (!FEntries->StartSampling) return -1;
  FSink = std::move(sink);
#ifdef Q_OS_WIN
  // Registered before the library starts, so the first posted message already finds its sink. A
  // second device that starts sampling takes the events over from the first.
  FingerMessageFilter().Sink = &FSink;
#endif
  return FEntries->StartSampling(window, FingerDeviceByte(count), FingerDeviceByte(timeout), 0, 0, 0, 0);
}

int TFingerLibraryDevice::GetFingerInfo(QByteArray& record) {
  if (!FEntries->GetFingerInfo) return -1;
  // The library receives a bare pointer with no length, so the buffer must have its full size
  // before the call.
  record.fill('\0', FingerTemplateSize);
  return FEntries->GetFingerInfo(record.data());
}

int TFingerLibraryDevice::CompFingerInfo(int securityLevel, const QByteArray& probe, const QByteArray& stored) {
  // The sizes are checked here because the library sees only pointers. A short record gives -1,
  // which is not the 0 of a match.
  if (!FEntries->CompFingerInfo || probe.size() < FingerTemplateSize || stored.size() < FingerTemplateSize) return -1;
  return FEntries->CompFingerInfo(FingerDeviceByte(securityLevel), probe.constData(), stored.constData());
}

// ---- the simulator ----------------------------------------------------------------------------

bool TFingerSimulator::Load(QString& error) {
  if (!Loadable) error = QStringLiteral("simulated: no library");
  return Loadable;
}

int TFingerSimulator::Open() {
  ++Opens;
  return OpenResult;
}

int TFingerSimulator::Close() {
  ++Closes;
  return CloseResult;
}

int TFingerSimulator::StartSampling(quintptr, int count, int timeout, TEventSink sink) {
  ++Starts;
  LastCount = count;
  LastTimeout = timeout;
  FSink = std::move(sink);
  return StartResult;
}

int TFingerSimulator::GetFingerInfo(QByteArray& record) {
  record = NextTemplate;
  // Pads a short NextTemplate with zeros or cuts a long one, so callers get the same record size
  // as from the library device.
  record.resize(FingerTemplateSize, '\0');
  return GetResult;
}

int TFingerSimulator::CompFingerInfo(int securityLevel, const QByteArray& probe, const QByteArray& stored) {
  ++Compares;
  LastSecurityLevel = securityLevel;
  return probe == stored ? 0 : 1;
}

void TFingerSimulator::Post(int code, int value) {
  // The sink is copied into the queued call, so a later StartSampling does not redirect an event
  // already posted. Before the first StartSampling the copy is empty and the event is dropped.
  TEventSink sink = FSink;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [sink, code, value] {
        if (sink) sink(code, value);
      },
      Qt::QueuedConnection);
}
