/*
 * Runs a point card: FCardData holds the customer's figures, the boxes edit it, and ShowFigures
 * copies it back to the boxes. The figures come from a slip (SetSlip), a typed customer number or
 * a card that was read. ButtonRunClick writes the card record, and only when the device confirms
 * it does WriteDone append the point history and send the face to print. FPending carries the step
 * from the command to its answer, and FShowing has to be set while code fills the boxes, or their
 * handlers would write into FCardData.
 */
#include "cards/serial/NormalCardSystemFrame.h"

#include "cards/data/DModuleCard.h"
#include "cards/layouts/CardLayouts.h"
#include "core/model/CustomerClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One opener shared by all panels, kept in a function-local static so that it exists at the first
// call, whatever the order in which other globals are set up. It is empty until
// SetCardOptionsOpener fills it.
std::function<void()>& NormalPanelOptionsOpener() {
  static std::function<void()> opener;
  return opener;
}

QSpinBox* NormalPanelSpin(QWidget* parent, const QString& name, int low) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(low, 99999999);
  return box;
}

TXvButton* NormalPanelButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new TXvButton(parent);
  button->setObjectName(name);
  button->SetCaption(caption);
  return button;
}

}  // namespace

void SetCardOptionsOpener(std::function<void()> opener) { NormalPanelOptionsOpener() = std::move(opener); }
bool HasCardOptionsOpener() { return static_cast<bool>(NormalPanelOptionsOpener()); }

// The kind of card data is chosen here from the settings and kept for the panel's lifetime; Start
// does not create it again, so a changed CardDataType needs a new panel.
TFrameNormalCardSystem::TFrameNormalCardSystem(QWidget* parent)
    : TSerialCardFrame(parent, 150),
      FCardData(CreateSerialPanelCardData(Environment ? Environment->CardSystem.CardDataType : 0)) {
  setObjectName(QStringLiteral("FrameNormalCardSystem"));
  setFixedSize(180, 272);
  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(2, 2, 2, 2);
  LabelCustomer = new QLabel(body);
  LabelCurrentPoint = new QLabel(body);
  VBoxCustomerID = NormalPanelSpin(body, QStringLiteral("VBoxCustomerID"), 0);
  VBoxCustomerID->setGroupSeparatorShown(false);
  VBoxUsePoint = NormalPanelSpin(body, QStringLiteral("VBoxUsePoint"), -99999999);
  VBoxAddPoint = NormalPanelSpin(body, QStringLiteral("VBoxAddPoint"), -99999999);
  VBoxSales = NormalPanelSpin(body, QStringLiteral("VBoxSales"), -99999999);
  VBoxSales->setGroupSeparatorShown(true);
  VBoxRate = new QDoubleSpinBox(body);
  VBoxRate->setObjectName(QStringLiteral("VBoxRate"));
  VBoxRate->setDecimals(3);
  VBoxRate->setRange(0, 100);
  VBoxTotalPoint = NormalPanelSpin(body, QStringLiteral("VBoxTotalPoint"), -99999999);
  MemoMsg = new QPlainTextEdit(body);
  ButtonReset = NormalPanelButton(body, QStringLiteral("ButtonReset"), QStringLiteral("リセット"));
  ButtonRun = NormalPanelButton(body, QStringLiteral("ButtonRun"), QStringLiteral("書込み"));
  ButtonOption = NormalPanelButton(body, QStringLiteral("ButtonOption"), QStringLiteral("操作"));
  int row = 0;
  grid->addWidget(VBoxCustomerID, row, 0);
  grid->addWidget(LabelCustomer, row++, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("現在ポイント"), body), row, 0);
  grid->addWidget(LabelCurrentPoint, row++, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("売上"), body), row, 0);
  grid->addWidget(VBoxSales, row, 1);
  grid->addWidget(new QLabel(QStringLiteral("×率"), body), row, 2);
  grid->addWidget(VBoxRate, row++, 3);
  grid->addWidget(new QLabel(QStringLiteral("使用ポイント"), body), row, 0);
  grid->addWidget(VBoxUsePoint, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("追加ポイント"), body), row, 0);
  grid->addWidget(VBoxAddPoint, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("合計ポイント"), body), row, 0);
  grid->addWidget(VBoxTotalPoint, row++, 1);
  grid->addWidget(MemoMsg, row++, 0, 1, 4);
  grid->addWidget(ButtonReset, row, 0);
  grid->addWidget(ButtonRun, row, 1);
  grid->addWidget(ButtonOption, row++, 2, 1, 2);
  grid->addWidget(LabelStatusIcon, row, 0);
  grid->addWidget(LabelMsg, row++, 1, 1, 3);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 20, 0, 0);
  outer->addWidget(body);

  PopupCard = new QMenu(this);
  PopupCard->addAction(QStringLiteral("リセット"), this, [this] { ButtonResetClick(); });
  PopupCard->addAction(QStringLiteral("取り出し"), this, [this] { MenuEjectClick(); });
  PopupCard->addSeparator();
  PopupCard->addAction(QStringLiteral("クリア"), this, [this] { MenuClearClick(); });
  QAction* preview = PopupCard->addAction(QStringLiteral("印刷プレビュー"), this, [this] { ShowMessage(MenuPreviewClick()); });
  preview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  PopupCard->addSeparator();
  PopupCard->addAction(QStringLiteral("クリーニング"), this, [this] { MenuCleaningClick(); })->setObjectName(QStringLiteral("MenuCleaning"));
  QMenu* special = PopupCard->addMenu(QStringLiteral("特殊"));
  special->addAction(QStringLiteral("ポートを閉じる"), this, [this] { MenuClosePortClick(); });
  special->addAction(QStringLiteral("ポートを開きなおす"), this, [this] { MenuReopenPortClick(); });
  special->addAction(QStringLiteral("データ保存"), this, [this] { MenuSaveDataClick(); });
  PopupCard->addSeparator();
  PopupCard->addAction(QStringLiteral("カードオプション..."), this, [this] { MenuCardOptionClick(); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupCard->popup(mapToGlobal(at)); });

  ButtonReset->OnClick = [this](QObject*) { ButtonResetClick(); };
  ButtonRun->OnClick = [this](QObject*) { ButtonRunClick(); };
  ButtonOption->OnClick = [this](QObject*) {
    PopupCard->popup(ButtonOption->mapToGlobal(QPoint(0, ButtonOption->height())));
  };
  // The handlers of used and added points store the value and then recompute the total, so the
  // total follows each step of the spin box.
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
  // A total typed by hand goes into the data as it is and holds until the next change of used or
  // added points computes it anew.
  connect(VBoxTotalPoint, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FShowing) FCardData->TotalPoint = v;
  });
  // Sales and rate do not touch the total directly. Setting VBoxAddPoint emits its valueChanged,
  // and that handler updates the total; when the added points stay the same no signal comes, and
  // none is needed.
  connect(VBoxSales, &QSpinBox::valueChanged, this, [this](int v) {
    if (FShowing) return;
    FCardData->Sales = v;
    FCardData->CalcAddPoint();
    VBoxAddPoint->setValue(FCardData->AddPoint);
  });
  connect(VBoxRate, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    if (FShowing) return;
    FCardData->Rate = static_cast<float>(v);
    FCardData->CalcAddPoint();
    VBoxAddPoint->setValue(FCardData->AddPoint);
  });
  connect(MemoMsg, &QPlainTextEdit::textChanged, this, [this] {
    if (!FShowing) FCardData->Messages()->SetText(MemoMsg->toPlainText());
  });
  // Lets eventFilter see the Return key in the customer box.
  VBoxCustomerID->installEventFilter(this);
}

// Listeners are cleared first, so closing the port cannot call into a page that is going away.
// Within a destructor the virtual CloseDevice is this class's version, which also forgets the
// slip.
TFrameNormalCardSystem::~TFrameNormalCardSystem() {
  FOnCardRead = nullptr;
  FOnCustomerEntered = nullptr;
  CloseDevice();
}

void TFrameNormalCardSystem::Loaded() {
  TSerialCardFrame::Loaded();
  Start();
}

// In Qt a disabled parent disables its children, so the widgets that contain the option button
// have to be left out along with the button itself. The title bar, what lies on it and the resize
// button stay usable too.
void TFrameNormalCardSystem::DisableAllButOption() {
  for (QWidget* w : findChildren<QWidget*>())
    if (w != ButtonOption && w != PanelTitle && w != ButtonResize && !PanelTitle->isAncestorOf(w) &&
        !w->isAncestorOf(ButtonOption))
      w->setEnabled(false);
}

// Can be called again to restart the panel. The old port is closed before the settings are
// checked, so a panel that has been switched off does not keep it open.
void TFrameNormalCardSystem::Start() {
  CardDataSettings().PrintWidth = 26;
  StopPolling();
  SetMessage(QString());
  CloseDevice();
  FActive = true;
  // Undoes what DisableAllButOption did in an earlier start that failed; it has to come before the
  // checks below, which may disable everything again.
  for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(true);
  const TCardSystemEnv* env = Environment ? &Environment->CardSystem : nullptr;
  // This panel serves SystemType 0 only. With other settings, or with none, it is emptied and
  // hidden without trying the port.
  if (!env || !env->Enabled || env->SystemType != 0) {
    ClearFigures();
    DisableAllButOption();
    hide();
    return;
  }
  if (!OpenPort()) {
    ClearFigures();
    DisableAllButOption();
    SetMessage(QStringLiteral("カードリーダーのポートを開けません。接続と[CardSystem] PortNameの設定を確認してください。"));
    // DisableAllButOption has just greyed out this label as well; it is enabled again so that the
    // reason can be read.
    LabelMsg->setEnabled(true);
    show();
    return;
  }
  StartReceiveTimer();
  SendInit();
  ClearFigures();
  show();
}

// ProcessReadCard falls back on FSlip when a card gives nothing usable. Forgetting it here keeps
// an old slip from coming back after the port is reopened.
void TFrameNormalCardSystem::CloseDevice() {
  FSlip = nullptr;
  TSerialCardFrame::CloseDevice();
}

void TFrameNormalCardSystem::SetControlsEnabled(bool on) {
  for (QWidget* w : {static_cast<QWidget*>(VBoxCustomerID), static_cast<QWidget*>(VBoxAddPoint),
                     static_cast<QWidget*>(VBoxSales), static_cast<QWidget*>(VBoxRate),
                     static_cast<QWidget*>(VBoxTotalPoint), static_cast<QWidget*>(MemoMsg)})
    w->setEnabled(on);
  for (QAction* a : PopupCard->actions())
    if (a->objectName() == QStringLiteral("MenuCleaning")) a->setEnabled(on);
}

bool TFrameNormalCardSystem::eventFilter(QObject* watched, QEvent* event) {
  // Return or Enter looks the customer up; true consumes the key so that the spin box does not
  // handle it as well.
  if (watched == VBoxCustomerID && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      VBoxCustomerIDEnter();
      return true;
    }
  }
  return TSerialCardFrame::eventFilter(watched, event);
}

// A finished slip of the customer takes precedence, because it brings its own points. Without one
// the customer is read from the database, and the total only if the customer was found.
void TFrameNormalCardSystem::VBoxCustomerIDEnter() {
  const int id = VBoxCustomerID->value();
  TVesmarSlip* slip = DoneSlipList ? DoneSlipList->FindByCustomerID(id) : nullptr;
  if (slip) {
    SetSlip(slip);
  } else {
    const int shop = Environment ? Environment->ShopID : 0;
    if (GetDModuleCard()->LoadCustomer(shop, id, FCardData.get())) GetDModuleCard()->LoadTotalPoint(FCardData.get());
  }
  if (FOnCustomerEntered) FOnCustomerEntered(this, FCardData->Customer());
  // Comes after the listener, so the boxes show the data as the listener leaves it.
  ShowFigures();
}

void TFrameNormalCardSystem::ButtonResetClick() { SendInit(); }

// Writes an empty record and returns at once; WriteDone sees CardStep::Clear and prints the blank
// face. True means only that the erasure was started.
bool TFrameNormalCardSystem::ClearCard() {
  FPending = CardStep::Clear;
  FRW.WriteCommand(QString());
  Send();
  return true;
}

void TFrameNormalCardSystem::MenuClearClick() {
  if (ConfirmYesCancel(QStringLiteral("カード内容を消去します。よろしいですか？"))) ClearCard();
}

QString TFrameNormalCardSystem::MenuPreviewClick() {
  // The memo may hold the default message, which ClearFigures sets without passing it on to
  // FCardData, so it is copied before the lines are built.
  FCardData->Messages()->SetText(MemoMsg->toPlainText());
  const QString text = FCardData->BuildPrintLines();
  // The size is counted in CP932, where a kanji takes two bytes, so it can exceed the number of
  // characters. It is for information: a text above the stated limit is neither cut nor refused
  // here.
  return text + QStringLiteral("----------\r\nサイズ:") + QString::number(Cp932Length(text)) +
         QStringLiteral("\r\n(240以内)");
}

void TFrameNormalCardSystem::MenuCleaningClick() {
  if (Dialogs().MessageDlg(QStringLiteral("カードリーダのクリーニングを行います。\r\nクリーニングカードを準備して、OKボタンを押してください。\r\n"
                                          "クリーニングはカードを裏返しにして2回行ってください。"),
                           TMsgDlgType::mtConfirmation, mbOK | mbCancel) == mrOk)
    CleaningRun();
}

// Kept apart from the question, so the run can be started without a dialog. The counter and the
// pending step are set before the command is sent, since its answer is handled by them.
void TFrameNormalCardSystem::CleaningRun() {
  FSecondPass = 0;
  FPending = CardCmd::Cleaning;
  FRW.CleaningCommand();
  Send();
}

void TFrameNormalCardSystem::MenuReopenPortClick() {
  CloseDevice();
  Start();
}

void TFrameNormalCardSystem::MenuSaveDataClick() {
  const TVesmarCardData* c = FCardData.get();
  // Each arg() fills the lowest marker number still present, so the calls have to follow the order
  // of the numbers. Qt reads two-digit markers as one, so %10 is the slip and not %1 followed by a
  // zero.
  const QString text = QStringLiteral("CompanyID=%1\r\nShopID=%2\r\nCustomerID=%3\r\nCustomerName=%4\r\n\r\n"
                                      "CurrentPoint=%5\r\nUsePoint=%6\r\nAddPoint=%7\r\nTotalPoint=%8\r\n\r\n"
                                      "No=%9\r\nSlipID=%10\r\n")
                           .arg(c->CompanyID)
                           .arg(c->ShopID)
                           .arg(c->CustomerID)
                           .arg(c->CustomerName)
                           .arg(c->CurrentPoint)
                           .arg(c->UsePoint)
                           .arg(c->AddPoint)
                           .arg(c->TotalPoint)
                           .arg(c->HistoryNo)
                           .arg(c->SlipID);
  if (!ConfirmYesNo(text + QStringLiteral("保存しますか？"))) return;
  QElapsedTimer timer;
  timer.start();
  // The same call WriteDone makes after a write, here without a card: each confirmed save appends
  // to the point history.
  if (!GetDModuleCard()->AppendPointHistory(FCardData.get())) {
    ShowError(QStringLiteral("ポイント履歴を保存できませんでした。もう一度保存してください。"));
    return;
  }
  ShowMessage(QStringLiteral("Saved ... ") + FormatFloat(QStringLiteral(",0[ms]"), static_cast<double>(timer.elapsed())));
}

// Without a registered opener the menu entry does nothing.
void TFrameNormalCardSystem::MenuCardOptionClick() {
  if (NormalPanelOptionsOpener()) NormalPanelOptionsOpener()();
}

// A null slip is refused and leaves the panel unchanged. The panel keeps the pointer without
// owning it, so the slip has to stay alive until another one is set or the device is closed.
bool TFrameNormalCardSystem::SetSlip(TVesmarSlip* Slip) {
  if (!Slip) return false;
  FSlip = Slip;
  // Points found for the slip itself are used as they are; the customer's total is loaded only
  // when there are none.
  if (!GetDModuleCard()->LoadPointsOfSlip(Slip, FCardData.get())) GetDModuleCard()->LoadTotalPoint(FCardData.get());
  ShowFigures();
  return true;
}

// Only starts the cycle: nothing is stored until the device confirms the write. After ClearFigures
// the customer box is 0, so an emptied panel cannot write a card.
void TFrameNormalCardSystem::ButtonRunClick() {
  if (VBoxCustomerID->value() <= 0) return;
  FPending = CardStep::WriteThenPrint;
  // Taken from the memo at this moment, because a default message put there by ClearFigures has
  // not reached FCardData and would be lacking on the printed face.
  FCardData->Messages()->SetText(MemoMsg->toPlainText());
  const int company = Environment ? Environment->CompanyID : 0;
  const int shop = Environment ? Environment->ShopID : 0;
  FRW.WriteCommand(BuildSerialCardRecord(company, shop, FCardData->CustomerID, Date()));
  Send();
}

void TFrameNormalCardSystem::ProcessReadCard(const TCardResponse& response) {
  SetMessage(TCardRW::ResultText(response.GetResult()));
  SetHasCard(response.GetCardState() == 2);
  // A failed read does not wipe a slip that is being worked on: its figures are loaded again.
  if (response.GetResult() != 1) {
    if (FSlip) SetSlip(FSlip);
    return;
  }
  const int company = Environment ? Environment->CompanyID : 0;
  const int shop = Environment ? Environment->ShopID : 0;
  // Clears the previous customer before the record is checked, so no old points mix with the new
  // card. Company and shop are set again after that, because they belong to the data that is
  // stored later.
  FCardData->Clear();
  FCardData->CompanyID = company;
  FCardData->ShopID = shop;
  const TSerialCardRecord record = ParseSerialCardRecord(response.GetReadData());
  // Cards of another company or shop are treated like unreadable ones, as the customer number is
  // looked up within this shop. A remembered slip is then put back, since its figures were just
  // cleared.
  if (!record.Valid || record.CompanyID != company || record.ShopID != shop) {
    if (FSlip) SetSlip(FSlip);
    return;
  }
  if (GetDModuleCard()->LoadCustomer(shop, record.CustomerID, FCardData.get()))
    GetDModuleCard()->LoadTotalPoint(FCardData.get());
  ShowFigures();
  // The listener gets the panel's own object; it stays owned by the panel and changes with the
  // next read.
  if (FOnCardRead) FOnCardRead(this, FCardData.get());
}

void TFrameNormalCardSystem::WriteDone() {
  SetMessage(QStringLiteral("書き込み完了"));
  if (FPending == CardStep::WriteThenPrint) {
    // The device holds the card's new record: now the ledger row and the default message.
    if (!GetDModuleCard()->AppendPointHistory(FCardData.get()))
      SetMessage(QStringLiteral("ポイント履歴を保存できませんでした。カードは書き込まれています。"));
    // The message used for this card becomes the default and is saved, so the next ClearFigures
    // puts it into the memo.
    if (Environment) {
      Environment->CardSystem.DefaultMessage = MemoMsg->toPlainText();
      SaveCardSystemEnv(Environment->CardSystem);
    }
    FRW.PrintCommand(FCardData->BuildPrintLines());
    Send();
  } else if (FPending == CardStep::Clear) {
    // The blank face is 13 lines of one space each, joined by 12 line ends, and not an empty text.
    QStringList blanks;
    for (int i = 0; i < 13; ++i) blanks.append(QStringLiteral(" "));
    FRW.PrintCommand(blanks.join(QStringLiteral("\r\n")));
    Send();
  } else {
    SetControlsEnabled(true);
  }
}

void TFrameNormalCardSystem::UpdateTotal() {
  FCardData->CalcTotalPoint();
  // Without the flag the total's own handler would write the box value back, and a total beyond
  // the box's range would come back clamped. The flag is cleared at the end, so this must not be
  // called while a caller still relies on it.
  FShowing = true;
  VBoxTotalPoint->setValue(FCardData->TotalPoint);
  FShowing = false;
}

void TFrameNormalCardSystem::ShowFigures() {
  // The flag protects loaded points: setting the sales box would otherwise run CalcAddPoint and
  // overwrite AddPoint before it is shown below.
  FShowing = true;
  VBoxCustomerID->setValue(FCardData->CustomerID);
  LabelCustomer->setText(FCardData->Customer()->GetFullName() + QStringLiteral(" 様"));
  LabelCurrentPoint->setText(QString::number(FCardData->CurrentPoint) + CardDataSettings().PointUnitName);
  // The box shows whole numbers, so 1999.5 appears as 1999; FCardData keeps the exact amount
  // because the handler is held off.
  VBoxSales->setValue(static_cast<int>(FCardData->Sales.ToDouble()));
  VBoxRate->setValue(FCardData->Rate);
  VBoxUsePoint->setValue(FCardData->UsePoint);
  VBoxAddPoint->setValue(FCardData->AddPoint);
  FShowing = false;
  // Has to follow the release of FShowing, as UpdateTotal sets and clears the same flag.
  UpdateTotal();
}

// Empties the boxes only; FCardData keeps its values because FShowing holds the handlers off. The
// memo is not emptied but gets the default message of the settings.
void TFrameNormalCardSystem::ClearFigures() {
  FShowing = true;
  for (QSpinBox* box : {VBoxCustomerID, VBoxUsePoint, VBoxAddPoint, VBoxSales, VBoxTotalPoint}) box->setValue(0);
  VBoxRate->setValue(0);
  LabelCustomer->clear();
  LabelCurrentPoint->clear();
  MemoMsg->setPlainText(Environment ? Environment->CardSystem.DefaultMessage : QString());
  FShowing = false;
}
