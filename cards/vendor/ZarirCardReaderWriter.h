#pragma once
// The vendor-library card reader/writer (magnetic data and a rewritable print area).
//
//   ICardReaderWriter         what the vendor-library card panels use of a reader/writer
//   TZarirCardReaderWriter    the reader/writer over the maker's library (ICrwLibrary)
//   TZarirWaitForCardThread   waits for a card on a worker thread
//
// The reader/writer lives on the main thread and is held by std::shared_ptr. The wait for a
// card polls the library on its own thread (with a short pause between polls) and reports on
// the main thread: WaitCompleted (status 3, the magnetic data read, OnReadCard) or
// WaitCancelled (status 1, OnWaitCancelled). A wait that cannot start, or whose function
// handle the library no longer knows, is reported too: status back to 1, OnWaitCancelled,
// and WaitError() holds the message. Status changes made on another thread are delivered
// on the main thread.
//
// Every refusal of the library and every device error raises ECardReaderWriterError with the
// maker's wording. A library function that never finishes raises after 30 seconds instead
// of hanging the counter.
//
// Magnetic data on the card: the vendor tag (8 characters, the serial card's tag), the
// version "01", then the payload (MSData). Reading accepts the tag in any letter case.

#include "cards/vendor/CrwLibrary.h"
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

VESMAR_DECLARE_EXCEPTION(ECardReaderWriterError, Exception)

class ICardReaderWriter {
 public:
  using TNotifyEvent = std::function<void(ICardReaderWriter* Sender)>;
  virtual ~ICardReaderWriter() = default;

  virtual bool GetActive() const = 0;
  virtual void SetActive(bool value) = 0;
  virtual uint8_t GetStatus() const = 0;
  virtual void SetStatus(uint8_t value) = 0;
  virtual QString GetMSData() const = 0;
  virtual void SetMSData(const QString& value) = 0;
  virtual QStringList GetPrintLines() const = 0;
  virtual void SetPrintLines(const QStringList& lines) = 0;
  virtual TNotifyEvent GetOnReadCard() const = 0;
  virtual void SetOnReadCard(TNotifyEvent event) = 0;
  virtual TNotifyEvent GetOnWaitCancelled() const = 0;
  virtual void SetOnWaitCancelled(TNotifyEvent event) = 0;
  virtual TNotifyEvent GetOnStatusChange() const = 0;
  virtual void SetOnStatusChange(TNotifyEvent event) = 0;
  virtual void WaitCompleted() = 0;
  virtual void WaitCancelled() = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void ReadMSData() = 0;
  virtual void WriteMSData() = 0;
  virtual void Print() = 0;
  virtual void WaitForCard() = 0;
  virtual void CancelWait() = 0;
  virtual void CardOut() = 0;
  virtual void Reserved() = 0;  // does nothing
  virtual void EraseMSData() = 0;
  virtual void ErasePrint() = 0;
  virtual void ClearCard() = 0;
  virtual QString GetPrintModeText() const = 0;
  virtual QString GetDeviceName() const = 0;
  virtual void SetDeviceNameFromSettings(const QStringList& nameValueLines) = 0;
  virtual void SetPrintOption(const QString& name, const QString& value) = 0;
};

// 0 "停止中", 1 "動作中", 2 "カード待機中", 3 "カード挿入中".
QString CardReaderWriterStatusText(uint8_t status);

class TZarirCardReaderWriter;

class TZarirWaitForCardThread {
 public:
  TZarirWaitForCardThread(TZarirCardReaderWriter* reader, std::shared_ptr<ICrwLibrary> library, uint32_t handle);
  ~TZarirWaitForCardThread();  // joins
  void Start();
  // From the main thread: the wait ends without a card; the report is delivered at once.
  void Cancel();
  void Join();
  bool Cancelled() const { return FCancelled; }
  bool Failed() const { return FFailed; }
  bool Running() const { return FRunning; }

 private:
  void Execute();

  TZarirCardReaderWriter* FReader;
  std::shared_ptr<ICrwLibrary> FLibrary;
  uint32_t FHandle;
  std::atomic<bool> FCancelled{false};
  std::atomic<bool> FFailed{false};
  std::atomic<bool> FRunning{false};
  std::atomic<bool> FReported{false};
  std::thread FThread;
};

class TZarirCardReaderWriter : public ICardReaderWriter, public std::enable_shared_from_this<TZarirCardReaderWriter> {
 public:
  // library nil: Open raises libraryError (the library is not installed).
  TZarirCardReaderWriter(const QString& deviceName, std::shared_ptr<ICrwLibrary> library,
                         const QString& libraryError = QString());
  ~TZarirCardReaderWriter() override;
  // With the installed library (or the one a test set, SetCrwLibraryProvider).
  static std::shared_ptr<TZarirCardReaderWriter> Create(const QString& deviceName);

  bool GetActive() const override { return FActive; }
  void SetActive(bool value) override;
  uint8_t GetStatus() const override { return FStatus; }
  void SetStatus(uint8_t value) override;
  QString GetMSData() const override { return FMSData; }
  void SetMSData(const QString& value) override { FMSData = value; }
  QStringList GetPrintLines() const override { return FPrintLines; }
  void SetPrintLines(const QStringList& lines) override { FPrintLines = lines; }
  TNotifyEvent GetOnReadCard() const override { return FOnReadCard; }
  void SetOnReadCard(TNotifyEvent event) override { FOnReadCard = std::move(event); }
  TNotifyEvent GetOnWaitCancelled() const override { return FOnWaitCancelled; }
  void SetOnWaitCancelled(TNotifyEvent event) override { FOnWaitCancelled = std::move(event); }
  TNotifyEvent GetOnStatusChange() const override { return FOnStatusChange; }
  void SetOnStatusChange(TNotifyEvent event) override { FOnStatusChange = std::move(event); }
  void WaitCompleted() override;
  void WaitCancelled() override;
  void Open() override;
  void Close() override;
  void ReadMSData() override;
  void WriteMSData() override;
  void Print() override;
  void WaitForCard() override;
  void CancelWait() override;
  void CardOut() override;
  void Reserved() override {}
  void EraseMSData() override;
  void ErasePrint() override;
  void ClearCard() override;
  QString GetPrintModeText() const override;
  QString GetDeviceName() const override { return FDeviceName; }
  void SetDeviceNameFromSettings(const QStringList& nameValueLines) override;
  void SetPrintOption(const QString& name, const QString& value) override;

  // The print mode as read at Open, and writing it (the settings dialog).
  const TCrwPrintMode& PrintMode() const { return FPrintMode; }
  void SetPrintMode(const TCrwPrintMode& mode);

  uint32_t DllVersion() const { return FDllVersion; }
  int PrintX() const { return FPrintX; }
  int PrintY() const { return FPrintY; }
  int PrintStyle() const { return FPrintStyle; }
  QString WaitError() const;

  // Called by the wait thread, from its own thread.
  void PostWaitEnd(bool cancelled, const QString& error);

 private:
  friend class TZarirWaitForCardThread;
  void RequireLibrary() const;
  void StoreMSData(const QByteArray& data);
  // Waits for the library function func; 6 raises the unknown-handle error.
  void WaitFunctionResult(int32_t func);
  void CheckDevice(int32_t err, const QString& text);

  std::shared_ptr<ICrwLibrary> FLibrary;
  QString FLibraryError;
  uint32_t FDeviceHandle = 0;
  QString FDeviceName;
  std::atomic<int32_t> FFunctionHandle{0};
  int32_t FCrwError = 0;
  int32_t FFunctionResult = 0;
  uint32_t FDllVersion = 0;
  bool FActive = false;
  std::atomic<uint8_t> FStatus{0};
  TNotifyEvent FOnReadCard;
  TNotifyEvent FOnWaitCancelled;
  TNotifyEvent FOnStatusChange;
  std::unique_ptr<TZarirWaitForCardThread> FWaitThread;
  QString FMSData;
  QStringList FPrintLines;
  int FPrintY = 0;
  int FPrintX = 4;
  int FPrintStyle = 1;
  TCrwPrintMode FPrintMode;
  mutable std::mutex FErrorMutex;
  QString FWaitError;
};
