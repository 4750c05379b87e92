/*
 * Binds the vendor's reader/writer library at run time and hands it out behind ICrwLibrary.
 * CrwLibrary first asks a provider if one is set; otherwise it returns the instance still in use
 * or has LoadCrwLibrary build a new one. Loading resolves each needed function by name into a
 * pointer, and an object missing even one of them is never handed out. After that every interface
 * call is a thin forward that turns C++ references and byte arrays into the raw pointers and
 * lengths of the C functions. Return codes and out-parameters come back untranslated.
 */
#include "cards/vendor/CrwLibrary.h"

#include <QLibrary>

#if defined(_WIN32) && !defined(_WIN64)
// On 32-bit Windows a __stdcall function removes its own arguments from the stack, so a pointer
// type without this marking would unbalance the stack at each call. 64-bit Windows has a single
// convention for such functions, and there the macro is empty.
#define CRW_CALL __stdcall
#else
#define CRW_CALL
#endif

namespace {

using CrwFnVersion = uint32_t(CRW_CALL*)();
using CrwFnOpen = uint32_t(CRW_CALL*)(const char*);
using CrwFnDcb = int32_t(CRW_CALL*)(uint32_t, TCrwCommState*);
using CrwFnInitial = int32_t(CRW_CALL*)(uint32_t, int32_t*, int32_t*, int32_t);
using CrwFnResult = int32_t(CRW_CALL*)(uint32_t, int32_t, int32_t*);
using CrwFnCloseFunction = int32_t(CRW_CALL*)(uint32_t, int32_t);
using CrwFnErrFunc = int32_t(CRW_CALL*)(uint32_t, int32_t*, int32_t*);
using CrwFnGetMS = int32_t(CRW_CALL*)(uint32_t, int32_t*, int32_t*, int32_t*, int32_t**, char*);
using CrwFnSetMS = int32_t(CRW_CALL*)(uint32_t, int32_t*, int32_t*, int32_t, int32_t, const char*);
using CrwFnErrFuncResult = int32_t(CRW_CALL*)(uint32_t, int32_t*, int32_t*, int32_t*);
using CrwFnPrintData = int32_t(CRW_CALL*)(uint32_t, int32_t*, int32_t*, int32_t, int32_t, int32_t, const char*);
using CrwFnCardOut = int32_t(CRW_CALL*)(uint32_t, int32_t*, int32_t*, int32_t);
using CrwFnGetMode = int32_t(CRW_CALL*)(uint32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                                        int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);
using CrwFnSetMode = int32_t(CRW_CALL*)(uint32_t, int32_t*, int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t,
                                        int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
using CrwFnCloseDevice = void(CRW_CALL*)(uint32_t);

// Usable only after Load has returned true: the forwarding methods call their pointers without a
// null check. LoadCrwLibrary keeps this rule by dropping an object whose Load failed.
class TCrwDllLibrary : public ICrwLibrary {
 public:
  // Fails in two distinct ways with different texts: the library cannot be loaded at all, or it
  // loads but lacks a function. error may be null, and it is left untouched on success.
  bool Load(QString* error) {
    FLibrary.setFileName(CrwLibraryName());
    if (!FLibrary.load()) {
      if (error)
        *error = QStringLiteral("カードリーダライタのライブラリ（%1）がインストールされていません。\n"
                                "カードリーダライタのドライバをインストールしてから、プログラムを起動しなおしてください。")
                     .arg(CrwLibraryName());
      return false;
    }
    bool ok = true;
    // A missing name clears ok but does not stop the run, so the remaining pointers are still
    // looked up and the verdict is given once at the end.
    auto resolve = [&](auto& fn, const char* name) {
      // The target type comes from the member passed in, so nothing checks it against the real
      // function. A wrong member type or a name paired with the wrong member compiles and goes
      // astray only when called.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(FLibrary.resolve(name));
      if (!fn) ok = false;
    };
    resolve(FVersion, "CRWDLLVersion");
    resolve(FOpen, "CRWOpenDevice");
    resolve(FGetDcb, "CRWGetCommDCBState");
    resolve(FSetDcb, "CRWSetCommDCBState");
    resolve(FInitial, "CRWInitial");
    resolve(FResult, "CRWResultFunction");
    resolve(FCloseFunction, "CRWCloseFunction");
    resolve(FWait, "CRWWaitForCard");
    resolve(FGetMS, "CRWGetMSData");
    resolve(FSetMS, "CRWSetMSData");
    resolve(FWriteMS, "CRWWriteMSData");
    resolve(FBufferClear, "CRWPrintBufferClear");
    resolve(FPrintData, "CRWPrintData");
    resolve(FPrint, "CRWPrint");
    resolve(FErase, "CRWErasePrint");
    resolve(FCardOut, "CRWCardOut");
    resolve(FGetMode, "CRWGetPrintMode");
    resolve(FSetMode, "CRWSetPrintMode");
    resolve(FCloseDevice, "CRWCloseDevice");
    if (!ok && error)
      *error = QStringLiteral("カードリーダライタのライブラリ（%1）が古いか壊れています。\nドライバをインストールしなおしてください。")
                   .arg(CrwLibraryName());
    return ok;
  }

  uint32_t CRWDLLVersion() override { return FVersion(); }
  uint32_t CRWOpenDevice(const QByteArray& deviceName) override { return FOpen(deviceName.constData()); }
  int32_t CRWGetCommDCBState(uint32_t h, TCrwCommState& state) override { return FGetDcb(h, &state); }
  int32_t CRWSetCommDCBState(uint32_t h, const TCrwCommState& state) override {
    // The C function takes a non-const pointer, so it gets a copy and the caller's record stays
    // unchanged whatever the library does with it.
    TCrwCommState copy = state;
    return FSetDcb(h, &copy);
  }
  int32_t CRWInitial(uint32_t h, int32_t& err, int32_t& func, int32_t mode) override { return FInitial(h, &err, &func, mode); }
  int32_t CRWResultFunction(uint32_t h, int32_t func, int32_t& result) override { return FResult(h, func, &result); }
  int32_t CRWCloseFunction(uint32_t h, int32_t func) override { return FCloseFunction(h, func); }
  int32_t CRWWaitForCard(uint32_t h, int32_t& err, int32_t& func) override { return FWait(h, &err, &func); }
  int32_t CRWGetMSData(uint32_t h, int32_t& err, int32_t& func, int32_t& track, int32_t& size, char* buffer) override {
    // The library expects the address of a pointer to the size, not the size's own address.
    // Whatever it writes through that pointer lands in the caller's size.
    int32_t* sizePointer = &size;
    return FGetMS(h, &err, &func, &track, &sizePointer, buffer);
  }
  int32_t CRWSetMSData(uint32_t h, int32_t& err, int32_t& func, int32_t track, const QByteArray& data) override {
    // The length is passed on its own and leaves out the terminating zero: a text of 20 bytes is
    // sent as 20.
    return FSetMS(h, &err, &func, track, static_cast<int32_t>(data.size()), data.constData());
  }
  int32_t CRWWriteMSData(uint32_t h, int32_t& err, int32_t& func, int32_t& result) override {
    return FWriteMS(h, &err, &func, &result);
  }
  int32_t CRWPrintBufferClear(uint32_t h, int32_t& err, int32_t& func) override { return FBufferClear(h, &err, &func); }
  int32_t CRWPrintData(uint32_t h, int32_t& err, int32_t& func, int32_t x, int32_t y, int32_t style,
                       const QByteArray& line) override {
    // No length goes along here, unlike CRWSetMSData, so the line's end is marked by the
    // terminating zero that constData supplies.
    return FPrintData(h, &err, &func, x, y, style, line.constData());
  }
  int32_t CRWPrint(uint32_t h, int32_t& err, int32_t& func, int32_t& result) override { return FPrint(h, &err, &func, &result); }
  int32_t CRWErasePrint(uint32_t h, int32_t& err, int32_t& func) override { return FErase(h, &err, &func); }
  int32_t CRWCardOut(uint32_t h, int32_t& err, int32_t& func, int32_t mode) override { return FCardOut(h, &err, &func, mode); }
  int32_t CRWGetPrintMode(uint32_t h, int32_t& err, int32_t& func, TCrwPrintMode& m) override {
    int32_t* v = m.Values;
    // The twelve out-pointers follow the order of Values, so the index is the link between a
    // setting and its argument position.
    return FGetMode(h, &err, &func, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11]);
  }
  int32_t CRWSetPrintMode(uint32_t h, int32_t& err, int32_t& func, const TCrwPrintMode& m) override {
    const int32_t* v = m.Values;
    // Eleven values are sent against twelve read: Values[11], the read-only head width, has no
    // argument in the set function.
    return FSetMode(h, &err, &func, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10]);
  }
  void CRWCloseDevice(uint32_t h) override { FCloseDevice(h); }

 private:
  // Destroying a QLibrary does not unload the library, so dropping the last user of this object
  // leaves the module in the process.
  QLibrary FLibrary;
  CrwFnVersion FVersion = nullptr;
  CrwFnOpen FOpen = nullptr;
  // Reading and writing the line settings share one pointer type, because both C functions take a
  // plain pointer to the record.
  CrwFnDcb FGetDcb = nullptr;
  CrwFnDcb FSetDcb = nullptr;
  CrwFnInitial FInitial = nullptr;
  CrwFnResult FResult = nullptr;
  CrwFnCloseFunction FCloseFunction = nullptr;
  CrwFnErrFunc FWait = nullptr;
  CrwFnGetMS FGetMS = nullptr;
  CrwFnSetMS FSetMS = nullptr;
  CrwFnErrFuncResult FWriteMS = nullptr;
  CrwFnErrFunc FBufferClear = nullptr;
  CrwFnPrintData FPrintData = nullptr;
  CrwFnErrFuncResult FPrint = nullptr;
  CrwFnErrFunc FErase = nullptr;
  CrwFnCardOut FCardOut = nullptr;
  CrwFnGetMode FGetMode = nullptr;
  CrwFnSetMode FSetMode = nullptr;
  CrwFnCloseDevice FCloseDevice = nullptr;
};

// The function-local static is built on first use, so a provider can be set even during static
// initialisation. Returning a reference lets the setter and CrwLibrary work on the same slot.
std::function<std::shared_ptr<ICrwLibrary>(QString*)>& CrwLibraryProviderSlot() {
  static std::function<std::shared_ptr<ICrwLibrary>(QString*)> provider;
  return provider;
}

}  // namespace

#undef CRW_CALL

QString CrwLibraryName() { return QStringLiteral("POSCRW"); }

std::shared_ptr<ICrwLibrary> LoadCrwLibrary(QString* error) {
  auto library = std::make_shared<TCrwDllLibrary>();
  if (!library->Load(error)) return nullptr;
  return library;
}

// Takes effect at the next CrwLibrary call; pointers already handed out keep their old
// implementation.
void SetCrwLibraryProvider(std::function<std::shared_ptr<ICrwLibrary>(QString* error)> provider) {
  CrwLibraryProviderSlot() = std::move(provider);
}

// A provider is asked anew on each call and its result is not kept here, so sharing one instance
// is up to the provider.
std::shared_ptr<ICrwLibrary> CrwLibrary(QString* error) {
  if (CrwLibraryProviderSlot()) return CrwLibraryProviderSlot()(error);
  // A weak pointer lets all current users share one instance without keeping it alive. Once the
  // last user lets go, the next call loads again; after a failed load it stays empty, so the next
  // call retries.
  static std::weak_ptr<ICrwLibrary> loaded;
  if (auto kept = loaded.lock()) return kept;
  auto library = LoadCrwLibrary(error);
  loaded = library;
  return library;
}
