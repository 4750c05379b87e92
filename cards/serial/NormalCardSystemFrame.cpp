#include "cards/serial/NormalCardSystemFrame.h"

#include "cards/data/DModuleCard.h"
#include "cards/layouts/CardLayouts.h"
#include "core/model/CustomerClasses.h"
#include "core/settings/EnvironmentPaths.h"
#include "core/settings/VesmarEnvironments.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QSpinBox>
#include <QTimer>

namespace {

QSpinBox* NormalPanelSpin(QWidget* parent, int low) {
  auto* box = new QSpinBox(parent);
  box->setRange(low, 99999999);
  return box;
}

}  // namespace

TFrameNormalCardSystem::TFrameNormalCardSystem(QWidget* parent)
    : TSerialCardPanel(parent), FCardData(CreateSerialPanelCardData(Environment ? Environment->CardSystem.CardDataType : 0)) {
  setWindowTitle(QStringLiteral("カードシステム"));
  resize(180, 272);
  auto* grid = new QGridLayout(this);
  LabelMsg = new QLabel(this);
  LabelCustomer = new QLabel(this);
  LabelCurrentPoint = new QLabel(this);
  VBoxCustomerID = NormalPanelSpin(this, 0);
  VBoxUsePoint = NormalPanelSpin(this, -99999999);
  VBoxAddPoint = NormalPanelSpin(this, -99999999);
  VBoxSales = NormalPanelSpin(this, -99999999);
  VBoxTotalPoint = NormalPanelSpin(this, -99999999);
  MemoMsg = new QPlainTextEdit(this);
  ButtonReset = new QPushButton(QStringLiteral("リセット"), this);
  ButtonRun = new QPushButton(QStringLiteral("書込み"), this);
  int row = 0;
  grid->addWidget(LabelCustomer, row++, 0, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("現在ポイント"), this), row, 0);
  grid->addWidget(LabelCurrentPoint, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("売上"), this), row, 0);
  grid->addWidget(VBoxSales, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("使用ポイント"), this), row, 0);
  grid->addWidget(VBoxUsePoint, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("追加ポイント"), this), row, 0);
  grid->addWidget(VBoxAddPoint, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("合計ポイント"), this), row, 0);
  grid->addWidget(VBoxTotalPoint, row++, 1);
  grid->addWidget(VBoxCustomerID, row++, 0, 1, 2);
  grid->addWidget(MemoMsg, row++, 0, 1, 2);
  grid->addWidget(ButtonReset, row, 0);
  grid->addWidget(ButtonRun, row++, 1);
  grid->addWidget(LabelMsg, row++, 0, 1, 2);

  connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
  connect(ButtonRun, &QPushButton::clicked, this, [this] { ButtonRunClick(); });
  connect(VBoxUsePoint, &QSpinBox::valueChanged, this, [this](int v) {
    if (FShowing) return;
    FCardData->UsePoint = v;
    UpdateTotal();
  });
  connect(VBoxAddPoint, &QSpinBox::valueChanged, this, [this](int v) {
    if (FShowing) return;
    FCardData->AddPoint = v;
    UpdateTotal();
  });
  connect(VBoxTotalPoint, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FShowing) FCardData->TotalPoint = v;
  });
  connect(VBoxSales, &QSpinBox::valueChanged, this, [this](int v) {
    if (FShowing) return;
    FCardData->Sales = v;
    FCardData->CalcAddPoint();
    VBoxAddPoint->setValue(FCardData->AddPoint);
  });
  connect(MemoMsg, &QPlainTextEdit::textChanged, this, [this] {
    if (!FShowing) FCardData->Messages()->SetText(MemoMsg->toPlainText());
  });

  FReceiveTimer = new QTimer(this);
  FReceiveTimer->setInterval(100);
  connect(FReceiveTimer, &QTimer::timeout, this, [this] { ReceiveTimerTick(); });
  FPollTimer = new QTimer(this);
  FPollTimer->setInterval(150);
  connect(FPollTimer, &QTimer::timeout, this, [this] { PollTimerTick(); });

  FRecv.OnAck = [this] { SendByte(CardCtl::ENQ); };
  FRecv.OnNak = [this] { HandleNak(); };
  FRecv.OnResponse = [this](const TCardResponse& response) { HandleResponse(response); };
  FRecv.OnFrameError = [this](const QString& message) {
    SetMessage(message);
    SetControlsEnabled(true);
  };
  Start();
}

TFrameNormalCardSystem::~TFrameNormalCardSystem() {
  FOnCardRead = nullptr;
  FOnCustomerEntered = nullptr;
  CloseDevice();
}

void TFrameNormalCardSystem::Start() {
  CardDataSettings().PrintWidth = 26;
  FReceiveTimer->stop();
  FPollTimer->stop();
  SetMessage(QString());
  CloseDevice();
  FActive = true;
  const TCardSystemEnv* env = Environment ? &Environment->CardSystem : nullptr;
  if (!env || !env->Enabled || env->SystemType != 0) {
    ClearFigures();
    setEnabled(false);
    hide();
    return;
  }
  setEnabled(true);
  FPort = new QSerialPort(this);
  FPort->setPortName(SerialPortDeviceName(env->PortName.isEmpty() ? QStringLiteral("COM1") : env->PortName));
  connect(FPort, &QSerialPort::readyRead, this, [this] {
    FBuffers[FCurrent] += FJoiner.CompleteSjisChunk(FPort->readAll());
  });
  if (!FPort->open(QIODevice::ReadWrite)) {
    ClearFigures();
    SetControlsEnabled(false);
    ButtonReset->setEnabled(false);
    SetMessage(QStringLiteral("カードリーダーのポートを開けません。接続と[CardSystem] PortNameの設定を確認してください。"));
    show();
    return;
  }
  FBuffers[0].clear();
  FBuffers[1].clear();
  FCurrent = 0;
  FReceiveTimer->start();
  SendInit();
  ClearFigures();
  show();
}

void TFrameNormalCardSystem::CloseDevice() {
  FActive = false;
  FSlip = nullptr;
  FReceiveTimer->stop();
  FPollTimer->stop();
  if (FPort) {
    FPort->disconnect(this);
    FPort->close();
    FPort->deleteLater();
    FPort = nullptr;
  }
}

void TFrameNormalCardSystem::SetMessage(const QString& text) {
  FMessage = text;
  LabelMsg->setText(text);
}

void TFrameNormalCardSystem::SetHasCard(bool value) {
  FHasCard = value;
  if (value) SetMessage(QStringLiteral("カードあり"));
}

void TFrameNormalCardSystem::SetControlsEnabled(bool on) {
  for (QWidget* w : {static_cast<QWidget*>(VBoxCustomerID), static_cast<QWidget*>(VBoxAddPoint),
                     static_cast<QWidget*>(VBoxSales), static_cast<QWidget*>(VBoxTotalPoint),
                     static_cast<QWidget*>(MemoMsg), static_cast<QWidget*>(ButtonRun)})
    w->setEnabled(on);
}

void TFrameNormalCardSystem::SendByte(uint8_t b) {
  if (FPort && FPort->isOpen()) FPort->write(QByteArray(1, static_cast<char>(b)));
}

void TFrameNormalCardSystem::Send() {
  SetControlsEnabled(false);
  if (FPort && FPort->isOpen()) FPort->write(FRW.Buffer.Bytes());
}

void TFrameNormalCardSystem::SendInit() {
  FRW.InitCommand(true, true);
  Send();
}

void TFrameNormalCardSystem::SendRead() {
  FPending = CardCmd::Read;
  FRW.ReadCommand();
  Send();
}

void TFrameNormalCardSystem::ButtonResetClick() { SendInit(); }

void TFrameNormalCardSystem::EjectCard(bool track) {
  if (track) FPending = CardCmd::Eject;
  FRW.EjectCommand();
  Send();
}

bool TFrameNormalCardSystem::ClearCard() {
  FPending = 0xBB;
  FRW.WriteCommand(QString());
  Send();
  return true;
}

void TFrameNormalCardSystem::CleaningRun() {
  FSecondPass = 0;
  FPending = CardCmd::Cleaning;
  FRW.CleaningCommand();
  Send();
}

bool TFrameNormalCardSystem::SetSlip(TVesmarSlip* slip) {
  if (!slip) return false;
  FSlip = slip;
  FCardData->SetSlip(slip);
  GetDModuleCard()->LoadPointsOfSlip(slip, FCardData.get());
  ShowFigures();
  return true;
}

void TFrameNormalCardSystem::ButtonRunClick() {
  if (VBoxCustomerID->value() <= 0) return;
  FPending = 0xAA;
  FCardData->Messages()->SetText(MemoMsg->toPlainText());
  const int company = Environment ? Environment->CompanyID : 0;
  const int shop = Environment ? Environment->ShopID : 0;
  FRW.WriteCommand(BuildSerialCardRecord(company, shop, FCardData->CustomerID, Date()));
  Send();
}

void TFrameNormalCardSystem::ReceiveTimerTick() {
  if (!FActive) return;
  if (FBuffers[FCurrent].isEmpty()) {
    if (FJoiner.Pending()) FBuffers[FCurrent] = FJoiner.Flush();
    if (FBuffers[FCurrent].isEmpty()) {
      // A frame that stops half-way is dropped after a second of silence.
      if (FRecv.Receiving && ++FSilentTicks >= 10) {
        FSilentTicks = 0;
        FRecv.Abort();
      }
      return;
    }
  }
  FSilentTicks = 0;
  const int filled = FCurrent;
  FCurrent = 1 - FCurrent;
  const QByteArray bytes = FBuffers[filled];
  FBuffers[filled].clear();
  FRecv.ReceiveText(bytes);
}

void TFrameNormalCardSystem::PollTimerTick() {
  if (FActive) SendByte(CardCtl::ENQ);
}

void TFrameNormalCardSystem::HandleNak() {
  if (FRW.LastCommand == CardCmd::Write) {
    FPending = 0;
    SetMessage(QStringLiteral("カードへの書込みが受け付けられませんでした。カードを入れ直して、もう一度書込みしてください。"));
  } else {
    SetMessage(QStringLiteral("カードリーダーがコマンドを受け付けませんでした（") + TCardRW::CommandName(FRW.LastCommand) +
               QStringLiteral("）。リセットしてください。"));
  }
  FPollTimer->stop();
  SetControlsEnabled(true);
}

void TFrameNormalCardSystem::ErrorStep(const TCardResponse& response) {
  FPollTimer->stop();
  if (FRW.LastCommand == CardCmd::Write && FPending == 0xAA) FPending = 0;
  SetMessage(QStringLiteral("エラー:(") + response.GetDescription() + u')');
  QTimer::singleShot(1000, this, [this] {
    if (FActive) SendInit();
  });
}

void TFrameNormalCardSystem::HandleResponse(const TCardResponse& response) {
  if (response.GetCardState() == 3) {
    SetMessage(QStringLiteral("カード残留"));
    FHasCard = false;
    SendByte(CardCtl::ENQ);
    return;
  }
  const int exec = response.GetExecState();
  switch (FRW.LastCommand) {
    case CardCmd::Init:
      SendRead();
      break;
    case CardCmd::Read:
      if (exec == 1) {
        FPollTimer->stop();
        if (FPending == CardCmd::Read) ProcessReadCard(response);
        SetControlsEnabled(true);
      } else if (exec == 3) {
        SetMessage(QStringLiteral("コマンド実行中"));
        FPollTimer->start();
      } else if (exec == 4) {
        FHasCard = false;
        SetMessage(QStringLiteral("カードを挿入してください。"));
        FPollTimer->start();
      } else {
        ErrorStep(response);
      }
      break;
    case CardCmd::Write:
      if (exec == 1) {
        FPollTimer->stop();
        WriteDone();
        SetControlsEnabled(true);
      } else if (exec == 3) {
        FPollTimer->start();
      } else {
        ErrorStep(response);
      }
      break;
    case CardCmd::Print:
      if (exec == 1) {
        FPollTimer->stop();
        SetMessage(QStringLiteral("印字完了"));
        EjectCard(true);
      } else if (exec == 3) {
        FPollTimer->start();
        SetMessage(QStringLiteral("印字中"));
      }
      break;
    case CardCmd::Eject:
      if (exec == 1) {
        FPollTimer->stop();
        SetMessage(QStringLiteral("カード排出完了"));
        if (FPending == CardCmd::Cleaning) {
          FSecondPass = 1;
          FRW.CleaningCommand();
          Send();
        } else {
          SendRead();
        }
        SetControlsEnabled(true);
      } else if (exec == 3) {
        FPollTimer->start();
      }
      break;
    case CardCmd::Cleaning:
      if (exec == 1) {
        FPollTimer->stop();
        SetMessage(QStringLiteral("クリーニング終了"));
        EjectCard(FSecondPass == 1);
      } else if (exec == 3) {
        SetMessage(QStringLiteral("クリーニング中"));
        FPollTimer->start();
      } else if (exec == 4) {
        SetMessage(QStringLiteral("クリーニングカード挿入待ち"));
        FPollTimer->start();
      } else {
        ErrorStep(response);
      }
      break;
    case CardCmd::Cancel:
      if (exec == 1) {
        FPollTimer->stop();
        SetControlsEnabled(true);
      }
      break;
    default:
      break;
  }
}

void TFrameNormalCardSystem::ProcessReadCard(const TCardResponse& response) {
  SetMessage(TCardRW::ResultText(response.GetResult()));
  SetHasCard(response.GetCardState() == 2);
  if (response.GetResult() != 1) {
    if (FSlip) SetSlip(FSlip);
    return;
  }
  const int company = Environment ? Environment->CompanyID : 0;
  const int shop = Environment ? Environment->ShopID : 0;
  FCardData->Clear();
  FCardData->CompanyID = company;
  FCardData->ShopID = shop;
  const TSerialCardRecord record = ParseSerialCardRecord(response.GetReadData());
  if (!record.Valid || record.CompanyID != company || record.ShopID != shop) {
    if (FSlip) SetSlip(FSlip);
    return;
  }
  if (GetDModuleCard()->LoadCustomer(shop, record.CustomerID, FCardData.get()))
    GetDModuleCard()->LoadTotalPoint(FCardData.get());
  ShowFigures();
  if (FOnCardRead) FOnCardRead(this, FCardData.get());
}

void TFrameNormalCardSystem::WriteDone() {
  SetMessage(QStringLiteral("書き込み完了"));
  if (FPending == 0xAA) {
    // The device holds the card's new record: now the ledger row and the default message.
    if (!GetDModuleCard()->AppendPointHistory(FCardData.get()))
      SetMessage(QStringLiteral("ポイント履歴を保存できませんでした。カードは書き込まれています。"));
    if (Environment) {
      Environment->CardSystem.DefaultMessage = MemoMsg->toPlainText();
      SaveCardSystemEnv(Environment->CardSystem);
    }
    FRW.PrintCommand(FCardData->BuildPrintLines());
    Send();
  } else if (FPending == 0xBB) {
    QStringList blanks;
    for (int i = 0; i < 13; ++i) blanks.append(QStringLiteral(" "));
    FRW.PrintCommand(blanks.join(QStringLiteral("\r\n")));
    Send();
  }
}

void TFrameNormalCardSystem::UpdateTotal() {
  FCardData->CalcTotalPoint();
  FShowing = true;
  VBoxTotalPoint->setValue(FCardData->TotalPoint);
  FShowing = false;
}

void TFrameNormalCardSystem::ShowFigures() {
  FShowing = true;
  VBoxCustomerID->setValue(FCardData->CustomerID);
  LabelCustomer->setText(FCardData->Customer()->GetFullName() + QStringLiteral(" 様"));
  LabelCurrentPoint->setText(QString::number(FCardData->CurrentPoint) + CardDataSettings().PointUnitName);
  VBoxSales->setValue(static_cast<int>(FCardData->Sales.ToDouble()));
  VBoxUsePoint->setValue(FCardData->UsePoint);
  VBoxAddPoint->setValue(FCardData->AddPoint);
  FShowing = false;
  UpdateTotal();
}

void TFrameNormalCardSystem::ClearFigures() {
  FShowing = true;
  for (QSpinBox* box : {VBoxCustomerID, VBoxUsePoint, VBoxAddPoint, VBoxSales, VBoxTotalPoint}) box->setValue(0);
  LabelCustomer->clear();
  LabelCurrentPoint->clear();
  MemoMsg->setPlainText(Environment ? Environment->CardSystem.DefaultMessage : QString());
  FShowing = false;
}
