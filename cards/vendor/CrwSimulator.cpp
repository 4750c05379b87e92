/*
 * Plays the device by keeping its state in memory: where the card is, its magnetic text, its
 * printed face and a table of started functions. Most device operations go through Start, which
 * logs the call, applies a set refusal, checks the handle and enters the function in the table;
 * the operation then changes the card state if no error was set. Callers learn of completion by
 * polling CRWResultFunction. Writing and printing take two stages, first filling a pending text or
 * line buffer, then transferring it to the card. One mutex guards this state, and the public
 * methods take it themselves.
 */
#include "cards/vendor/CrwSimulator.h"

#include "platform/rtl/Cp932.h"

#include <cstring>

// The new card arrives with an empty face, and running waits end with result 0. The pending text
// and the print buffer are left alone, as they belong to the device and not to the card.
void TCrwSimulator::InsertCard(const QByteArray& magneticText) {
  std::lock_guard lock(FMutex);
  FPlace = TCardPlace::Inside;
  FCard = magneticText;
  FFace.clear();
  for (auto& [id, f] : FFunctions)
    if (f.Wait && !f.Finished) f.Finished = true, f.Result = 0;
}

// Only the place changes, so CardData and CardFace still show the last card's contents after it is
// taken.
void TCrwSimulator::TakeCard() {
  std::lock_guard lock(FMutex);
  FPlace = TCardPlace::None;
}

// The next poll of such a wait returns 0, for finished, and the cancellation shows only in the
// result word. Without a running wait this does nothing.
void TCrwSimulator::CancelWaitOnDevice() {
  std::lock_guard lock(FMutex);
  for (auto& [id, f] : FFunctions)
    if (f.Wait && !f.Finished) f.Finished = true, f.Result = CrwCode::Cancelled;
}

// The device stays open and numbering goes on, so a forgotten function number is not given out
// again.
void TCrwSimulator::ForgetFunctions() {
  std::lock_guard lock(FMutex);
  FFunctions.clear();
}

TCrwSimulator::TCardPlace TCrwSimulator::CardPlace() const {
  std::lock_guard lock(FMutex);
  return FPlace;
}

QByteArray TCrwSimulator::CardData() const {
  std::lock_guard lock(FMutex);
  return FCard;
}

QList<TCrwSimulator::TPrinted> TCrwSimulator::CardFace() const {
  std::lock_guard lock(FMutex);
  return FFace;
}

int TCrwSimulator::EraseCount() const {
  std::lock_guard lock(FMutex);
  return FErases;
}

QStringList TCrwSimulator::Calls() const {
  std::lock_guard lock(FMutex);
  return FCalls;
}

// Refused calls count too, since the name is logged before the refusal is looked up. CRWDLLVersion
// and CRWResultFunction are not logged.
int TCrwSimulator::CallCount(const QString& function) const {
  std::lock_guard lock(FMutex);
  return static_cast<int>(FCalls.count(function));
}

TCrwCommState TCrwSimulator::CommState() const {
  std::lock_guard lock(FMutex);
  return FComm;
}

bool TCrwSimulator::WaitRunning() const {
  std::lock_guard lock(FMutex);
  for (const auto& [id, f] : FFunctions)
    if (f.Wait && !f.Finished) return true;
  return false;
}

// A refusal holds until cleared with 0. The two line-settings calls report success as non-zero, so
// for them any refusal code comes out as 0.
void TCrwSimulator::Refuse(const QString& function, int32_t code) {
  std::lock_guard lock(FMutex);
  if (code == 0)
    FRefusals.remove(function);
  else
    FRefusals[function] = code;
}

// Takes effect through Start: the call is still accepted with 0, and the error arrives in err.
void TCrwSimulator::DeviceError(const QString& function, int32_t error) {
  std::lock_guard lock(FMutex);
  if (error == 0)
    FErrors.remove(function);
  else
    FErrors[function] = error;
}

// The caller must already hold FMutex; it is not recursive, so locking here would deadlock. On a
// refusal or a wrong handle, func and err keep their former values and nothing enters the table.
int32_t TCrwSimulator::Start(const char* name, uint32_t handle, int32_t& err, int32_t& func, bool wait) {
  const QString function = QString::fromLatin1(name);
  FCalls << function;
  if (FRefusals.contains(function)) return FRefusals.value(function);
  // FHandle is 0 while the device is closed, so without the zero test a handle of 0 would pass as
  // a match.
  if (handle == 0 || handle != FHandle) return 1;  // no such device
  func = FNextFunction++;
  err = FErrors.value(function, 0);
  TFunction f;
  f.Wait = wait;
  // Everything but a wait is finished from the start, with result 0, so its first poll succeeds.
  f.Finished = !wait;
  FFunctions[func] = f;
  return 0;
}

uint32_t TCrwSimulator::CRWDLLVersion() { return 0x0102; }

uint32_t TCrwSimulator::CRWOpenDevice(const QByteArray&) {
  std::lock_guard lock(FMutex);
  FCalls << QStringLiteral("CRWOpenDevice");
  if (OpenFails) return 0;
  FHandle = 1;
  return FHandle;
}

int32_t TCrwSimulator::CRWGetCommDCBState(uint32_t handle, TCrwCommState& state) {
  std::lock_guard lock(FMutex);
  FCalls << QStringLiteral("CRWGetCommDCBState");
  if (handle != FHandle || FRefusals.contains(QStringLiteral("CRWGetCommDCBState"))) return 0;
  state = FComm;
  return 1;
}

int32_t TCrwSimulator::CRWSetCommDCBState(uint32_t handle, const TCrwCommState& state) {
  std::lock_guard lock(FMutex);
  FCalls << QStringLiteral("CRWSetCommDCBState");
  if (handle != FHandle || FRefusals.contains(QStringLiteral("CRWSetCommDCBState"))) return 0;
  FComm = state;
  return 1;
}

int32_t TCrwSimulator::CRWInitial(uint32_t handle, int32_t& err, int32_t& func, int32_t) {
  std::lock_guard lock(FMutex);
  return Start("CRWInitial", handle, err, func);
}

// A finished ordinary function is removed by the poll that reports it: the first poll returns 0, a
// second returns 6. A wait stays in the table and can be polled again until it is closed or the
// table is cleared. While a function runs, result is not touched.
int32_t TCrwSimulator::CRWResultFunction(uint32_t handle, int32_t func, int32_t& result) {
  std::lock_guard lock(FMutex);
  if (handle != FHandle) return CrwCode::UnknownFunction;
  const auto it = FFunctions.find(func);
  if (it == FFunctions.end()) return CrwCode::UnknownFunction;
  if (!it->second.Finished) return 1;  // still running
  result = it->second.Result;
  if (!it->second.Wait) FFunctions.erase(it);
  return 0;
}

int32_t TCrwSimulator::CRWCloseFunction(uint32_t handle, int32_t func) {
  std::lock_guard lock(FMutex);
  FCalls << QStringLiteral("CRWCloseFunction");
  if (handle != FHandle) return CrwCode::UnknownFunction;
  return FFunctions.erase(func) > 0 ? 0 : CrwCode::UnknownFunction;
}

int32_t TCrwSimulator::CRWWaitForCard(uint32_t handle, int32_t& err, int32_t& func) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWWaitForCard", handle, err, func, true);
  // A card already inside ends the wait at once. One at the slot does not count, so the wait then
  // runs until InsertCard or a cancel.
  if (refused == 0 && FPlace == TCardPlace::Inside) FFunctions[func].Finished = true;
  return refused;
}

int32_t TCrwSimulator::CRWGetMSData(uint32_t handle, int32_t& err, int32_t& func, int32_t&, int32_t& size, char* buffer) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWGetMSData", handle, err, func);
  if (refused != 0) return refused;
  // An error set through DeviceError takes precedence; the missing card is reported only when err
  // is still 0.
  if (FPlace != TCardPlace::Inside && err == 0) err = NoCardError;
  // One byte is kept for the terminating zero, so a size of 128 gives at most 127 bytes of text.
  // On an error the buffer receives an empty string.
  const QByteArray data = err == 0 ? FCard.left(size - 1) : QByteArray();
  std::memcpy(buffer, data.constData(), static_cast<size_t>(data.size()));
  buffer[data.size()] = '\0';
  return 0;
}

int32_t TCrwSimulator::CRWSetMSData(uint32_t handle, int32_t& err, int32_t& func, int32_t, const QByteArray& data) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWSetMSData", handle, err, func);
  // The card itself is unchanged until CRWWriteMSData, which needs a card inside.
  if (refused == 0) FPendingData = data;
  return refused;
}

int32_t TCrwSimulator::CRWWriteMSData(uint32_t handle, int32_t& err, int32_t& func, int32_t& result) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWWriteMSData", handle, err, func);
  if (refused != 0) return refused;
  if (FPlace != TCardPlace::Inside && err == 0) err = NoCardError;
  // A failed write is still an accepted call: it returns 0, with the failure in err and a result
  // of 2.
  result = err == 0 ? 0 : 2;
  if (err == 0) FCard = FPendingData;
  return 0;
}

int32_t TCrwSimulator::CRWPrintBufferClear(uint32_t handle, int32_t& err, int32_t& func) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWPrintBufferClear", handle, err, func);
  if (refused == 0) FBuffer.clear();
  return refused;
}

int32_t TCrwSimulator::CRWPrintData(uint32_t handle, int32_t& err, int32_t& func, int32_t x, int32_t y, int32_t style,
                                    const QByteArray& line) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWPrintData", handle, err, func);
  // Lines collect in call order, and no card is needed at this stage.
  if (refused == 0) FBuffer.append({x, y, style, FromCp932(line)});
  return refused;
}

int32_t TCrwSimulator::CRWPrint(uint32_t handle, int32_t& err, int32_t& func, int32_t& result) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWPrint", handle, err, func);
  if (refused != 0) return refused;
  if (FPlace != TCardPlace::Inside && err == 0) err = NoCardError;
  result = err == 0 ? 0 : 2;
  // The buffer replaces the whole face and is not emptied, so printing again without
  // CRWPrintBufferClear repeats the earlier lines.
  if (err == 0) FFace = FBuffer;
  return 0;
}

int32_t TCrwSimulator::CRWErasePrint(uint32_t handle, int32_t& err, int32_t& func) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWErasePrint", handle, err, func);
  if (refused == 0 && err == 0) {
    FFace.clear();
    ++FErases;
  }
  return refused;
}

// From Inside the card moves to AtSlot, and from AtSlot it stays there with err 0. With no card
// err becomes 31, although the call itself returns 0.
int32_t TCrwSimulator::CRWCardOut(uint32_t handle, int32_t& err, int32_t& func, int32_t) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWCardOut", handle, err, func);
  if (refused != 0) return refused;
  if (err == 0) {
    if (FPlace == TCardPlace::None)
      err = NoCardError;
    else
      FPlace = TCardPlace::AtSlot;
  }
  return 0;
}

int32_t TCrwSimulator::CRWGetPrintMode(uint32_t handle, int32_t& err, int32_t& func, TCrwPrintMode& mode) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWGetPrintMode", handle, err, func);
  if (refused == 0) mode = FMode;
  return refused;
}

int32_t TCrwSimulator::CRWSetPrintMode(uint32_t handle, int32_t& err, int32_t& func, const TCrwPrintMode& mode) {
  std::lock_guard lock(FMutex);
  const int32_t refused = Start("CRWSetPrintMode", handle, err, func);
  if (refused == 0)
    for (int i = 0; i < 11; ++i) FMode.Values[i] = mode.Values[i];
  return refused;
}

// A handle that does not match is logged and otherwise ignored. Closing drops all functions, but
// the card, buffers and print mode outlive it.
void TCrwSimulator::CRWCloseDevice(uint32_t handle) {
  std::lock_guard lock(FMutex);
  FCalls << QStringLiteral("CRWCloseDevice");
  if (handle == FHandle) {
    FHandle = 0;
    FFunctions.clear();
  }
}
