#pragma once
// TCrwSimulator: a card reader/writer with a rewritable print area, played in the process
// behind the library interface. Every function but the wait for a card finishes at once; the
// wait finishes when a card is put in (InsertCard), and with the result word 1223 when the
// device cancels it (CancelWaitOnDevice). Function handles are counted from 1; a handle the
// simulator does not know gives 6. Refusals and device errors are set per function name.
//
// Ejecting moves the card to the slot; it stays there (each further eject succeeds) until it
// is taken (TakeCard); an eject without a card is a device error.
//
// Thread-safe: the wait for a card is polled from a worker thread.

#include "cards/vendor/CrwLibrary.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <map>
#include <mutex>

class TCrwSimulator : public ICrwLibrary {
 public:
  struct TPrinted {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Style = 0;
    QString Text;
  };
  enum class TCardPlace { None, Inside, AtSlot };
  static constexpr int32_t NoCardError = 31;

  // ---- the device as the tests see it ----
  void InsertCard(const QByteArray& magneticText);
  void TakeCard();
  void CancelWaitOnDevice();
  // The library forgets every function handle it gave out (polls then give 6).
  void ForgetFunctions();
  TCardPlace CardPlace() const;
  QByteArray CardData() const;           // the magnetic text on the card
  QList<TPrinted> CardFace() const;      // the lines printed on the card
  int EraseCount() const;
  QStringList Calls() const;             // the functions called, in order
  int CallCount(const QString& function) const;
  TCrwCommState CommState() const;
  bool WaitRunning() const;              // a wait for a card is in progress
  // A call of the function returns code (0 clears); a device error e after its wait.
  void Refuse(const QString& function, int32_t code);
  void DeviceError(const QString& function, int32_t error);
  bool OpenFails = false;

  // ---- ICrwLibrary ----
  uint32_t CRWDLLVersion() override;
  uint32_t CRWOpenDevice(const QByteArray& deviceName) override;
  int32_t CRWGetCommDCBState(uint32_t handle, TCrwCommState& state) override;
  int32_t CRWSetCommDCBState(uint32_t handle, const TCrwCommState& state) override;
  int32_t CRWInitial(uint32_t handle, int32_t& err, int32_t& func, int32_t mode) override;
  int32_t CRWResultFunction(uint32_t handle, int32_t func, int32_t& result) override;
  int32_t CRWCloseFunction(uint32_t handle, int32_t func) override;
  int32_t CRWWaitForCard(uint32_t handle, int32_t& err, int32_t& func) override;
  int32_t CRWGetMSData(uint32_t handle, int32_t& err, int32_t& func, int32_t& track, int32_t& size,
                       char* buffer) override;
  int32_t CRWSetMSData(uint32_t handle, int32_t& err, int32_t& func, int32_t track, const QByteArray& data) override;
  int32_t CRWWriteMSData(uint32_t handle, int32_t& err, int32_t& func, int32_t& result) override;
  int32_t CRWPrintBufferClear(uint32_t handle, int32_t& err, int32_t& func) override;
  int32_t CRWPrintData(uint32_t handle, int32_t& err, int32_t& func, int32_t x, int32_t y, int32_t style,
                       const QByteArray& line) override;
  int32_t CRWPrint(uint32_t handle, int32_t& err, int32_t& func, int32_t& result) override;
  int32_t CRWErasePrint(uint32_t handle, int32_t& err, int32_t& func) override;
  int32_t CRWCardOut(uint32_t handle, int32_t& err, int32_t& func, int32_t mode) override;
  int32_t CRWGetPrintMode(uint32_t handle, int32_t& err, int32_t& func, TCrwPrintMode& mode) override;
  int32_t CRWSetPrintMode(uint32_t handle, int32_t& err, int32_t& func, const TCrwPrintMode& mode) override;
  void CRWCloseDevice(uint32_t handle) override;

 private:
  struct TFunction {
    bool Wait = false;
    bool Finished = true;
    int32_t Result = 0;
  };
  // Starts a function: the refusal code, or 0 with func and err set.
  int32_t Start(const char* name, uint32_t handle, int32_t& err, int32_t& func, bool wait = false);

  mutable std::mutex FMutex;
  uint32_t FHandle = 0;
  int32_t FNextFunction = 1;
  std::map<int32_t, TFunction> FFunctions;
  TCardPlace FPlace = TCardPlace::None;
  QByteArray FCard;
  QByteArray FPendingData;
  QList<TPrinted> FBuffer;
  QList<TPrinted> FFace;
  int FErases = 0;
  QStringList FCalls;
  QMap<QString, int32_t> FRefusals;
  QMap<QString, int32_t> FErrors;
  TCrwCommState FComm;
  TCrwPrintMode FMode;
};
