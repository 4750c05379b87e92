#pragma once
// TZarirCardFrameBase: what the two card panels on the vendor-library reader/writer share
// (the point-card panel and the course-card panel): the reader/writer held by its
// interface, the kept slip, the card events, the blank-card flag, and the eject watch.
//
// Eject watch (TEjectCheckThread): ejects the card and waits on a worker thread until it has
// been taken (the library's eject fails once the slot is empty), then the wait for the next
// card starts again on the main thread. The loop is bounded (two minutes) so a card left in
// the slot never keeps a thread for ever; the main thread does not touch the device while
// the watch runs.

#include "cards/panel/VesmarFrameCardSystemIntf.h"
#include "cards/vendor/ZarirCardReaderWriter.h"
#include "ui/controls/FrameTool.h"

#include <QLabel>

#include <atomic>
#include <memory>
#include <thread>

class TEjectCheckThread {
 public:
  explicit TEjectCheckThread(std::shared_ptr<ICardReaderWriter> reader);
  ~TEjectCheckThread();  // stops and joins
  // Runs the watch; done is called on the main thread (unless the watch was stopped).
  void Start(QObject* context, std::function<void()> done);
  void Stop();
  bool Running() const { return FState->Running; }

  static int MaxTries;   // 1200 tries
  static int PauseMs;    // 100 ms between tries

 private:
  // Shared with the report queued to the main thread, which may run after this object is gone.
  struct TState {
    std::atomic<bool> Stop{false};
    std::atomic<bool> Running{false};
  };
  std::shared_ptr<ICardReaderWriter> FReader;
  std::shared_ptr<TState> FState = std::make_shared<TState>();
  std::thread FThread;
};

class TZarirCardFrameBase : public TFrameTool, public IFrameCardSystem {
  Q_OBJECT
 public:
  TZarirCardFrameBase(QWidget* parent, int ownSystemType);
  ~TZarirCardFrameBase() override;

  // ---- IFrameCardSystem (the shared part) ----
  TCardReadEvent GetOnCardRead() const override { return FOnCardRead; }
  void SetOnCardRead(TCardReadEvent event) override { FOnCardRead = std::move(event); }
  TCustomerEnteredEvent GetOnCustomerEntered() const override { return FOnCustomerEntered; }
  void SetOnCustomerEntered(TCustomerEnteredEvent event) override { FOnCustomerEntered = std::move(event); }
  void EjectCard(bool Track) override;
  bool ClearCard() override;
  bool IsBlankCard() override { return FBlank; }
  void CloseDevice() override;
  QWidget* PanelWidget() override { return this; }

  // The start routine (at creation, "リセット", after the settings dialog).
  void Start();

  ICardReaderWriter* Reader() const { return FReader.get(); }
  bool EjectWatchRunning() const { return FEject && FEject->Running(); }

  QLabel* LabelMsg = nullptr;
  QLabel* LabelPower = nullptr;
  QLabel* LabelStatusIcon = nullptr;

 protected:
  void Loaded() override;
  // The inactive look (every control off but the ones the panel names) and the figures.
  virtual void ApplyInactiveLook() = 0;
  virtual void ClearFigures() = 0;
  // Steps of the start routine between binding the events and opening the device.
  virtual void PrepareStart() {}
  // The reader/writer's card-read event.
  virtual void CardReadStep() = 0;
  void StateStep();
  // Company, shop and customer of a 31-character payload (date, company, shop, customer, "@").
  struct TPayload {
    int CompanyID = 0;
    int ShopID = 0;
    int CustomerID = 0;
    QString Rest;  // what follows the customer ID
  };
  static TPayload ParsePayload(const QString& payload);
  static QString BuildPayload(int companyID, int shopID, int customerID, const QString& tail = QString());
  // The buttons the state step enables only while a card is inside.
  virtual QList<QWidget*> CardButtons() const = 0;

  std::shared_ptr<ICardReaderWriter> FReader;
  TVesmarSlip* FSlip = nullptr;  // not owned
  TCardReadEvent FOnCardRead;
  TCustomerEnteredEvent FOnCustomerEntered;
  bool FBlank = false;
  bool FUpdating = false;

 private:
  int FOwnSystemType;
  std::unique_ptr<TEjectCheckThread> FEject;
};

// The hourglass cursor for the scope.
class TZarirWaitCursor {
 public:
  TZarirWaitCursor();
  ~TZarirWaitCursor();
  TZarirWaitCursor(const TZarirWaitCursor&) = delete;
  TZarirWaitCursor& operator=(const TZarirWaitCursor&) = delete;
};
