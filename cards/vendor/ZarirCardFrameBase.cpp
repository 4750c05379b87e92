/*
 * Runs the common life of a card panel: opening the reader, waiting for a card, following its
 * status, ejecting and closing. Start decides whether this panel is the configured one, binds the
 * reader's events, then opens the device and begins the wait. EjectCard hands the reader to a
 * worker thread that repeats the eject until it fails, after which the wait for the next card
 * begins again on the panel's thread. The worker must be stopped and joined before the device is
 * closed or another watch starts. Derived panels supply the look, the figures, the buttons and the
 * card-read step.
 */
#include "cards/vendor/ZarirCardFrameBase.h"

#include "cards/data/VesmarCardData.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"

#include <QApplication>
#include <QPointer>

#include <chrono>

// 1200 pauses of 100 ms make 120 seconds; the time spent inside CardOut comes on top.
int TEjectCheckThread::MaxTries = 1200;
int TEjectCheckThread::PauseMs = 100;

TEjectCheckThread::TEjectCheckThread(std::shared_ptr<ICardReaderWriter> reader) : FReader(std::move(reader)) {}

// The join is needed because destroying a joinable std::thread ends the program. It can block for
// a running CardOut plus one pause.
TEjectCheckThread::~TEjectCheckThread() {
  Stop();
  if (FThread.joinable()) FThread.join();
}

void TEjectCheckThread::Stop() { FState->Stop = true; }

// Call it once per object, since assigning over a joinable thread also ends the program. The
// worker holds its own copies of the reader and the state and does not use this.
void TEjectCheckThread::Start(QObject* context, std::function<void()> done) {
  FState->Running = true;
  QPointer<QObject> guard(context);
  FThread = std::thread([reader = FReader, state = FState, guard, done = std::move(done)] {
    for (int i = 0; i < MaxTries && !state->Stop; ++i) {
      try {
        reader->CardOut();
      } catch (const std::exception&) {
        // The exception is the normal way out. Running out of tries leaves the loop too, and both
        // lead to done.
        break;  // the card has been taken, or none is left
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
    }
    if (state->Stop || !guard) {
      state->Running = false;
      return;
    }
    // Running is cleared in the queued call, so the watch counts as running until the report is
    // delivered. Stop is tested again there because it may be set while the call is queued.
    QMetaObject::invokeMethod(
        guard.data(),
        [state, done] {
          state->Running = false;
          if (!state->Stop) done();
        },
        Qt::QueuedConnection);
  });
}

TZarirWaitCursor::TZarirWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TZarirWaitCursor::~TZarirWaitCursor() { QApplication::restoreOverrideCursor(); }

TZarirCardFrameBase::TZarirCardFrameBase(QWidget* parent, int ownSystemType)
    : TFrameTool(parent), FOwnSystemType(ownSystemType) {
  SetTitle(QStringLiteral("カードシステム"));
  SetCanClose(false);
  LabelMsg = new QLabel(this);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelMsg->setWordWrap(true);
  LabelPower = new QLabel(QStringLiteral("⏻"), this);
  LabelStatusIcon = new QLabel(QStringLiteral("●"), this);
  FReader = TZarirCardReaderWriter::Create(QString());
}

// Handlers go first, so that closing the device cannot call back into StateStep, which uses
// virtual methods of a derived part already destroyed. Exceptions are swallowed because one
// leaving a destructor would end the program.
TZarirCardFrameBase::~TZarirCardFrameBase() {
  FOnCardRead = nullptr;
  FOnCustomerEntered = nullptr;
  FEject.reset();
  if (FReader) {
    FReader->SetOnReadCard(nullptr);
    FReader->SetOnWaitCancelled(nullptr);
    FReader->SetOnStatusChange(nullptr);
  }
  try {
    CloseDevice();
  } catch (const std::exception&) {
  }
}

void TZarirCardFrameBase::Loaded() {
  TFrameTool::Loaded();
  Start();
}

void TZarirCardFrameBase::Start() {
  const TCardSystemEnv* env = Environment ? &Environment->CardSystem : nullptr;
  // Undoes an earlier inactive look, so a restart begins with all controls enabled.
  for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(true);
  if (!env || !env->Enabled || env->SystemType != FOwnSystemType) {
    FReader->SetOnReadCard(nullptr);
    FReader->SetOnWaitCancelled(nullptr);
    FReader->SetOnStatusChange(nullptr);
    ClearFigures();
    ApplyInactiveLook();
    LabelMsg->setText(QStringLiteral("現在使用できません"));
    hide();
    return;
  }
  TZarirWaitCursor wait;
  CardDataSettings().PrintWidth = 18;
  CardDataSettings().PointUnitName = QStringLiteral("P");
  try {
    // Bound before Open so that status changes during opening already reach the panel.
    FReader->SetOnStatusChange([this](ICardReaderWriter*) { StateStep(); });
    FReader->SetOnReadCard([this](ICardReaderWriter*) { CardReadStep(); });
    FReader->SetOnWaitCancelled([](ICardReaderWriter*) {});
    FBlank = false;
    PrepareStart();
    TStringList section;
    if (Environment) Environment->CreateIniFile()->ReadSectionValues(QStringLiteral("CardSystem"), section);
    QStringList lines;
    for (int i = 0; i < section.Count(); ++i) lines << section.Strings(i);
    FReader->SetDeviceNameFromSettings(lines);
    ClearFigures();
    show();
    FReader->Open();
    FReader->WaitForCard();
  } catch (const Exception& e) {
    // The panel stays shown, inactive, and says why; the counter goes on without cards.
    ClearFigures();
    ApplyInactiveLook();
    LabelMsg->setText(QStringLiteral("現在使用できません：") + e.Message());
    // Comes after ApplyInactiveLook, which may have switched the label off along with the rest.
    LabelMsg->setEnabled(true);
  }
}

void TZarirCardFrameBase::StateStep() {
  const uint8_t status = FReader->GetStatus();
  LabelMsg->setText(CardReaderWriterStatusText(status));
  if (status == 1) {
    // The cast is unchecked: FReader must remain the kind of object the constructor created.
    const QString error = static_cast<TZarirCardReaderWriter*>(FReader.get())->WaitError();
    if (!error.isEmpty()) LabelMsg->setText(error);
  }
  for (QWidget* w : CardButtons()) w->setEnabled(status == 3);
}

void TZarirCardFrameBase::EjectCard(bool) {
  // Joins any earlier watch first, so two workers never eject at the same time.
  FEject.reset();
  FEject = std::make_unique<TEjectCheckThread>(FReader);
  std::shared_ptr<ICardReaderWriter> reader = FReader;
  FEject->Start(this, [reader] {
    try {
      reader->WaitForCard();
    } catch (const std::exception&) {
    }
  });
  LabelMsg->setText(QStringLiteral("カードを取り出してください"));
  ClearFigures();
}

bool TZarirCardFrameBase::ClearCard() {
  TZarirWaitCursor wait;
  FReader->ClearCard();
  EjectCard(true);
  return true;
}

void TZarirCardFrameBase::CloseDevice() {
  TZarirWaitCursor wait;
  // The worker has to be finished before Close, or it could still be ejecting on a device being
  // closed.
  if (FEject) FEject->Stop();
  FEject.reset();
  if (FReader && FReader->GetStatus() != 0) FReader->Close();
}

// Fields sit at fixed offsets after ten date characters: "00012", "00003" and "0000004567" give
// company 12, shop 3 and customer 4567. A missing or non-numeric field becomes 0, and Rest
// includes the closing "@".
TZarirCardFrameBase::TPayload TZarirCardFrameBase::ParsePayload(const QString& payload) {
  TPayload p;
  p.CompanyID = payload.mid(10, 5).toInt();
  p.ShopID = payload.mid(15, 5).toInt();
  p.CustomerID = payload.mid(20, 10).toInt();
  p.Rest = payload.mid(30);
  return p;
}

// Padding sets a minimum width and does not cut, so IDs must fit 5, 5 and 10 digits for
// ParsePayload's offsets to hold.
QString TZarirCardFrameBase::BuildPayload(int companyID, int shopID, int customerID, const QString& tail) {
  return FormatDateTime(QStringLiteral("yyyy/mm/dd"), Date()) + QStringLiteral("%1").arg(companyID, 5, 10, QChar(u'0')) +
         QStringLiteral("%1").arg(shopID, 5, 10, QChar(u'0')) + QStringLiteral("%1").arg(customerID, 10, 10, QChar(u'0')) +
         tail + u'@';
}
