/*
 * Runs the point-card panel around one record, FCardData: a card read, a slip or a typed customer
 * number fills it, and the run button sends it to the card, the ledger and the printer.
 * ShowFigures copies the record into the boxes; the box handlers copy edits back and recompute the
 * figures that depend on them. FUpdating is raised while code fills controls, so that handlers and
 * the message-list save can tell a program change from a user's. The message list is kept in the
 * INI file, and its checked lines enter the record just before a preview or a write.
 */
#include "cards/vendor/ZarirCardSystemFrame.h"

#include "cards/data/DModuleCard.h"
#include "cards/layouts/CardLayouts.h"
#include "cards/vendor/ZarirCardSystemConfigDlg.h"
#include "core/model/CustomerClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

namespace {

// The parent owns the box. setValue clamps to the range, so 100000000 would show as 99999999.
QSpinBox* ZarirPanelSpin(QWidget* parent, const QString& name, int low) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(low, 99999999);
  return box;
}

TXvButton* ZarirPanelButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new TXvButton(parent);
  button->setObjectName(name);
  button->SetCaption(caption);
  return button;
}

// Read from the settings at each call. Without an Environment it gives 0, which matches neither of
// the layouts treated specially here, 1 and 6.
int ZarirCardDataType() { return Environment ? Environment->CardSystem.CardDataType : 0; }
bool ZarirPerSalesMode() { return Environment && Environment->CardSystem.PointRateType != 0; }

// Blocks the calling thread. WriteSequence calls it three times from a button click, so the window
// stands still for at least 300 ms during a write.
void ZarirPause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// Built afresh for the current date at each call, so a panel left open past midnight shows the new
// day at the next ClearFigures.
QString ZarirMorventToday() {
  TStringList lines;
  TCardDataForMorvent::BuildBenefitLines(&lines, Date());
  return lines.Text().trimmed();
}

}  // namespace

// The record object is made once, here, from the layout type. PrepareStart and LoadPointsForSlip
// later ask for its class with dynamic_cast instead of testing the type number again.
TFrameZarirCardSystem::TFrameZarirCardSystem(QWidget* parent)
    : TZarirCardFrameBase(parent, 2), FCardData(CreateVendorPanelCardData(ZarirCardDataType())) {
  setObjectName(QStringLiteral("FrameZarirCardSystem"));
  setFixedHeight(250);
  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(2, 2, 2, 2);
  LabelCustomer = new QLabel(body);
  LabelCurrentPoint = new QLabel(body);
  LabelOperater = new QLabel(body);
  VBoxCustomerID = ZarirPanelSpin(body, QStringLiteral("VBoxCustomerID"), 0);
  // Points and sales may be negative, unlike the customer number, which starts at 0.
  VBoxUsePoint = ZarirPanelSpin(body, QStringLiteral("VBoxUsePoint"), -99999999);
  VBoxAddPoint = ZarirPanelSpin(body, QStringLiteral("VBoxAddPoint"), -99999999);
  VBoxSales = ZarirPanelSpin(body, QStringLiteral("VBoxSales"), -99999999);
  // A floating-point box, because it shows either PerSales or Rate: a rate of 0.05 appears as
  // 0.050 and would be lost in a whole-number box.
  VBoxPerSales = new QDoubleSpinBox(body);
  VBoxPerSales->setObjectName(QStringLiteral("VBoxPerSales"));
  VBoxPerSales->setRange(0, 99999999);
  VBoxPerSales->setDecimals(3);
  VBoxTotalPoint = ZarirPanelSpin(body, QStringLiteral("VBoxTotalPoint"), -99999999);
  ButtonEject = ZarirPanelButton(body, QStringLiteral("ButtonEject"), QStringLiteral("取出"));
  ButtonRun = ZarirPanelButton(body, QStringLiteral("ButtonRun"), QStringLiteral("書込み"));
  ButtonOption = ZarirPanelButton(body, QStringLiteral("ButtonOption"), QStringLiteral("操作"));
  CLBoxMessage = new QListWidget(body);
  CLBoxMessage->setObjectName(QStringLiteral("CLBoxMessage"));
  PanelForMorvent = new QWidget(body);
  LabelOffInfo = new QLabel(PanelForMorvent);
  (new QVBoxLayout(PanelForMorvent))->addWidget(LabelOffInfo);

  // row moves on in the last addWidget of a grid line, so a widget added to an existing line must
  // come before the call holding row++.
  int row = 0;
  grid->addWidget(VBoxCustomerID, row, 0);
  grid->addWidget(LabelCustomer, row++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("現在ポイント"), body), row, 0);
  grid->addWidget(LabelCurrentPoint, row++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("売上"), body), row, 0);
  grid->addWidget(VBoxSales, row, 1);
  grid->addWidget(LabelOperater, row, 2);
  grid->addWidget(VBoxPerSales, row++, 3);
  grid->addWidget(new QLabel(QStringLiteral("使用ポイント"), body), row, 0);
  grid->addWidget(VBoxUsePoint, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("追加ポイント"), body), row, 0);
  grid->addWidget(VBoxAddPoint, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("合計ポイント"), body), row, 0);
  grid->addWidget(VBoxTotalPoint, row++, 1);
  grid->addWidget(CLBoxMessage, row++, 0, 1, 4);
  grid->addWidget(PanelForMorvent, row++, 0, 1, 4);
  grid->addWidget(ButtonEject, row, 0);
  grid->addWidget(ButtonRun, row, 1);
  grid->addWidget(ButtonOption, row++, 2, 1, 2);
  // LabelPower and LabelMsg come from the base class; adding them to the grid makes them children
  // of body.
  grid->addWidget(LabelPower, row, 0);
  grid->addWidget(LabelMsg, row++, 1, 1, 3);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 20, 0, 0);
  outer->addWidget(body);

  PopupCard = new QMenu(this);
  PopupCard->addAction(QStringLiteral("リセット"), this, [this] { MenuResetClick(); });
  PopupCard->addAction(QStringLiteral("データ保存"), this, [this] { MenuSaveDataClick(); });
  PopupCard->addSeparator();
  PopupCard->addAction(QStringLiteral("クリア"), this, [this] { MenuClearClick(); });
  PopupCard->addAction(QStringLiteral("印刷プレビュー"), this, [this] { ShowMessage(MenuPreviewClick()); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  PopupCard->addSeparator();
  PopupCard->addAction(QStringLiteral("カードオプション..."), this, [this] { MenuCardOptionClick(); });
  PopupCard->addAction(QStringLiteral("カードライタ情報"), this, [this] { ShowMessage(MenuWriterInfoClick()); });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupCard->popup(mapToGlobal(at)); });

  PopupMessage = new QMenu(this);
  PopupMessage->addAction(QStringLiteral("追加"), this, [this] { MessageAddClick(); });
  PopupMessage->addAction(QStringLiteral("削除"), this, [this] { MessageDeleteClick(); });
  PopupMessage->addAction(QStringLiteral("編集"), this, [this] { MessageEditClick(); });
  PopupMessage->addSeparator();
  PopupMessage->addAction(QStringLiteral("上へ"), this, [this] { MessageUpClick(); });
  PopupMessage->addAction(QStringLiteral("下へ"), this, [this] { MessageDownClick(); });
  PopupMessage->addSeparator();
  PopupMessage->addAction(QStringLiteral("使用する"), this, [this] { MessageUseClick(); });
  connect(PopupMessage, &QMenu::aboutToShow, this, [this] { SaveMessages(); });
  CLBoxMessage->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scrolling widget Qt gives the menu position in viewport coordinates, so it is mapped
  // through the viewport and not through the list itself.
  connect(CLBoxMessage, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMessage->popup(CLBoxMessage->viewport()->mapToGlobal(at)); });
  connect(CLBoxMessage, &QListWidget::itemDoubleClicked, this, [this] { MessageEditClick(); });
  // A click on a check box arrives here and is saved at once. Changes made by code raise the same
  // signal and are held off by FUpdating; the menu handlers then save once themselves.
  connect(CLBoxMessage, &QListWidget::itemChanged, this, [this] {
    if (!FUpdating) SaveMessages();
  });

  ButtonEject->OnClick = [this](QObject*) { ButtonEjectClick(); };
  ButtonRun->OnClick = [this](QObject*) { ButtonRunClick(); };
  ButtonOption->OnClick = [this](QObject*) {
    PopupCard->popup(ButtonOption->mapToGlobal(QPoint(0, ButtonOption->height())));
  };
  connect(VBoxUsePoint, &QSpinBox::valueChanged, this, [this] { VBoxUsePointChange(); });
  connect(VBoxAddPoint, &QSpinBox::valueChanged, this, [this] { VBoxAddPointChange(); });
  connect(VBoxTotalPoint, &QSpinBox::valueChanged, this, [this] { VBoxTotalPointChange(); });
  connect(VBoxSales, &QSpinBox::valueChanged, this, [this] { VBoxSalesChange(); });
  connect(VBoxPerSales, &QDoubleSpinBox::valueChanged, this, [this] { VBoxPerSalesChange(); });
  VBoxCustomerID->installEventFilter(this);
}

// Defined here because the header only declares TVesmarCardData, and unique_ptr needs the complete
// type to delete it.
TFrameZarirCardSystem::~TFrameZarirCardSystem() = default;

// Disabling a widget in Qt also disables its children, so the ancestors of ButtonOption must stay
// enabled for the option menu to remain reachable. The title, the day panel and the message list
// stay usable too.
void TFrameZarirCardSystem::ApplyInactiveLook() {
  for (QWidget* w : findChildren<QWidget*>()) {
    const bool keep = w == ButtonOption || w == PanelTitle || PanelTitle->isAncestorOf(w) || w == PanelForMorvent ||
                      PanelForMorvent->isAncestorOf(w) || w == CLBoxMessage || CLBoxMessage->isAncestorOf(w) ||
                      w->isAncestorOf(ButtonOption);
    if (!keep) w->setEnabled(false);
  }
}

// The width set here is also what the message prompts halve: 24 columns are announced as 12
// full-width characters.
void TFrameZarirCardSystem::PrepareStart() {
  LoadMessages();
  if (dynamic_cast<TCardDataForTalqo*>(FCardData.get())) CardDataSettings().PrintWidth = 24;
}

// Enter in the customer box starts the lookup and is consumed. Typing alone loads nothing, so
// FCardData keeps its former customer until Enter is pressed.
bool TFrameZarirCardSystem::eventFilter(QObject* watched, QEvent* event) {
  if (watched == VBoxCustomerID && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      VBoxCustomerIDEnter();
      return true;
    }
  }
  return TZarirCardFrameBase::eventFilter(watched, event);
}

// ---- figures -------------------------------------------------------------------------------------

void TFrameZarirCardSystem::ShowFigures() {
  TVesmarCardData* c = FCardData.get();
  // Without the guard each setValue below would run its change handler and write half-shown
  // figures back into the record.
  FUpdating = true;
  VBoxCustomerID->setValue(c->CustomerID);
  LabelCustomer->setText(c->Customer()->GetFullName() + QStringLiteral(" 様"));
  LabelCurrentPoint->setText(QString::number(c->CurrentPoint) + CardDataSettings().PointUnitName);
  // The box takes whole numbers, so a fraction is dropped: 1234.5 shows as 1234. The record keeps
  // its own value.
  VBoxSales->setValue(static_cast<int>(c->Sales.ToDouble()));
  VBoxPerSales->setValue(ZarirPerSalesMode() ? c->PerSales.ToDouble() : c->Rate);
  VBoxUsePoint->setValue(c->UsePoint);
  VBoxAddPoint->setValue(c->AddPoint);
  // The total is recomputed from the record before it is shown, so a total stored earlier does not
  // survive a refresh.
  c->CalcTotalPoint();
  VBoxTotalPoint->setValue(c->TotalPoint);
  FUpdating = false;
}

// Empties the controls but leaves FCardData alone; CardReadStep clears the record itself
// beforehand. It also brings the day panel and the operator sign in line with the current
// settings.
void TFrameZarirCardSystem::ClearFigures() {
  FUpdating = true;
  for (QSpinBox* box : {VBoxCustomerID, VBoxUsePoint, VBoxAddPoint, VBoxSales, VBoxTotalPoint}) box->setValue(0);
  VBoxPerSales->setValue(0);
  LabelCustomer->clear();
  LabelCurrentPoint->clear();
  const bool morvent = ZarirCardDataType() == 6;
  PanelForMorvent->setVisible(morvent);
  if (morvent) LabelOffInfo->setText(ZarirMorventToday());
  LabelOperater->setText(ZarirPerSalesMode() ? QStringLiteral("／") : QStringLiteral("×"));
  FUpdating = false;
}

// The total is written under FUpdating. Otherwise VBoxTotalPointChange would run and derive
// AddPoint back from the total while the staff are editing used points.
void TFrameZarirCardSystem::VBoxUsePointChange() {
  if (FUpdating) return;
  FCardData->UsePoint = VBoxUsePoint->value();
  FCardData->CalcTotalPoint();
  FUpdating = true;
  VBoxTotalPoint->setValue(FCardData->TotalPoint);
  FUpdating = false;
}

void TFrameZarirCardSystem::VBoxAddPointChange() {
  if (FUpdating) return;
  FCardData->AddPoint = VBoxAddPoint->value();
  FCardData->CalcTotalPoint();
  FUpdating = true;
  VBoxTotalPoint->setValue(FCardData->TotalPoint);
  FUpdating = false;
}

// The reverse direction: a typed total is kept and the added points are derived from it, then
// shown without starting VBoxAddPointChange.
void TFrameZarirCardSystem::VBoxTotalPointChange() {
  if (FUpdating) return;
  FCardData->TotalPoint = VBoxTotalPoint->value();
  FCardData->CalcAddFromTotal();
  FUpdating = true;
  VBoxAddPoint->setValue(FCardData->AddPoint);
  FUpdating = false;
}

void TFrameZarirCardSystem::VBoxSalesChange() {
  if (FUpdating) return;
  FCardData->Sales = VBoxSales->value();
  FCardData->CalcAddPoint();
  // Set without FUpdating on purpose: the signal runs VBoxAddPointChange, which brings the total
  // up to date. Guarding this line would leave the old total on screen.
  VBoxAddPoint->setValue(FCardData->AddPoint);
}

// Edits count only with PointRateType 1; with other types the box merely displays. As in
// VBoxSalesChange, the total follows through the signal of VBoxAddPoint.
void TFrameZarirCardSystem::VBoxPerSalesChange() {
  if (FUpdating || !Environment || Environment->CardSystem.PointRateType != 1) return;
  FCardData->PerSales = Currency(VBoxPerSales->value());
  FCardData->CalcAddPoint();
  VBoxAddPoint->setValue(FCardData->AddPoint);
}

// Points are loaded only when the customer was found. The callback gets the customer before the
// figures are shown.
void TFrameZarirCardSystem::VBoxCustomerIDEnter() {
  const int id = VBoxCustomerID->value();
  TDModuleCard* module = GetDModuleCard();
  const int shop = Environment ? Environment->ShopID : 0;
  if (module->LoadCustomer(shop, id, FCardData.get())) module->LoadTotalPoint(FCardData.get());
  // Set after the loads and whether or not they succeeded, so the typed number is the one
  // WriteSequence puts on the card.
  FCardData->CompanyID = Environment ? Environment->CompanyID : 0;
  FCardData->ShopID = shop;
  FCardData->CustomerID = id;
  if (FOnCustomerEntered) FOnCustomerEntered(this, FCardData->Customer());
  ShowFigures();
}

// ---- slip and card ------------------------------------------------------------------------------

void TFrameZarirCardSystem::LoadPointsForSlip(TVesmarSlip* slip) {
  TDModuleCard* module = GetDModuleCard();
  const int type = ZarirCardDataType();
  if (type == 6) return;
  // Points recorded for this slip win; the customer's total is the fallback when the slip has
  // none.
  if (!module->LoadPointsOfSlip(slip, FCardData.get())) module->LoadTotalPoint(FCardData.get());
  if (type == 1) module->BuildLastStaffLines(FCardData.get());
  if (auto* vandry = dynamic_cast<TCardDataForVandry*>(FCardData.get()))
    module->BuildVisitHistory(vandry, vandry->HistoryLines(), 4);
}

// A null slip is refused with false and leaves record and screen untouched. Layout 6 takes its
// data straight from the slip, with no points looked up; the others go through LoadPointsForSlip.
bool TFrameZarirCardSystem::SetSlip(TVesmarSlip* Slip) {
  if (!Slip) return false;
  FSlip = Slip;
  if (ZarirCardDataType() == 6) {
    FCardData->Clear();
    FCardData->SetSlip(Slip);
  } else {
    LoadPointsForSlip(Slip);
  }
  const TCustomer* customer = FCardData->Customer();
  FCardData->CompanyID = Environment ? Environment->CompanyID : 0;
  // The customer's own shop comes first, and the shop of the settings is used when there is no
  // customer or no shop on it.
  FCardData->ShopID = customer && customer->Shop ? customer->Shop->ID() : (Environment ? Environment->ShopID : 0);
  FCardData->CustomerID = customer ? customer->ID() : 0;
  ShowFigures();
  return true;
}

void TFrameZarirCardSystem::CardReadStep() {
  LabelMsg->setText(QStringLiteral("カードあり"));
  // Cleared before the payload is looked at, so a blank or foreign card cannot keep the previous
  // customer in the record.
  FCardData->Clear();
  const QString payload = FReader->GetMSData();
  if (payload.isEmpty()) {
    FBlank = true;
  } else {
    FBlank = false;
    const TPayload p = ParsePayload(payload);
    const int company = Environment ? Environment->CompanyID : 0;
    const int shop = Environment ? Environment->ShopID : 0;
    // Customer numbers count only within one company and shop. With settings of company 12 and
    // shop 3, a card of company 12 and shop 4 is not looked up: the figures are emptied, and the
    // card is not marked blank.
    if (p.CompanyID != company || p.ShopID != shop) {
      ClearFigures();
    } else {
      FCardData->CompanyID = p.CompanyID;
      FCardData->ShopID = p.ShopID;
      FCardData->CustomerID = p.CustomerID;
      if (p.CustomerID >= 1) {
        if (GetDModuleCard()->LoadCustomer(shop, p.CustomerID, FCardData.get())) {
          GetDModuleCard()->LoadTotalPoint(FCardData.get());
          ShowFigures();
        }
      } else {
        FBlank = true;
      }
    }
  }
  // Reported for every outcome, blank and foreign cards included, so the listener must check the
  // record's customer number.
  if (FOnCardRead) FOnCardRead(this, FCardData.get());
}

void TFrameZarirCardSystem::ButtonEjectClick() {
  ButtonRun->setEnabled(false);
  ButtonEject->setEnabled(false);
  EjectCard(true);
}

void TFrameZarirCardSystem::ButtonRunClick() {
  ButtonRun->setEnabled(false);
  ButtonEject->setEnabled(false);
  if (VBoxCustomerID->value() <= 0) return;
  FCardData->Messages()->Clear();
  for (const QString& line : CheckedMessages()) FCardData->Messages()->Add(line);
  // The box and the record can differ: a number typed without Enter passes the test above while
  // the record still has customer 0. That write is refused and the buttons are given back.
  if (FCardData->CustomerID < 1) {
    ShowMessage(QStringLiteral("データの書き込みができません。\r\n\r\nもう一度伝票を選択してください。"));
    ButtonRun->setEnabled(true);
    ButtonEject->setEnabled(true);
    return;
  }
  WriteSequence();
}

// The order matters: magnetic data, ledger row, print, eject. An error raised by WriteMSData
// leaves the method before the row is stored or anything is printed. A failed ledger row only
// shows a message, because the card is already written, and printing goes on.
void TFrameZarirCardSystem::WriteSequence() {
  TZarirWaitCursor wait;
  const int company = Environment ? Environment->CompanyID : 0;
  const int shop = Environment ? Environment->ShopID : 0;
  // Company and shop come from the settings, not from FCardData, whose shop may be the customer's.
  // CardReadStep compares with the settings, so another shop number here would make the card
  // foreign at its next reading.
  FReader->SetMSData(BuildPayload(company, shop, FCardData->CustomerID));
  ZarirPause();
  FReader->WriteMSData();
  // The card holds the new record: now the ledger row.
  if (!GetDModuleCard()->AppendPointHistory(FCardData.get()))
    LabelMsg->setText(QStringLiteral("ポイント履歴を保存できませんでした。カードは書き込まれています。"));
  if (Environment) {
    FReader->SetPrintOption(QStringLiteral("PrintStyle"), QString::number(Environment->CardSystem.PrintStyle));
    FReader->SetPrintOption(QStringLiteral("PrintX"), QString::number(Environment->CardSystem.PrintX));
    FReader->SetPrintOption(QStringLiteral("PrintY"), QString::number(Environment->CardSystem.PrintY));
  }
  // Fills PrintLines, which the loop below reads; the checked messages must already be in the
  // record, as ButtonRunClick sees to.
  FCardData->BuildPrintLines();
  QStringList lines;
  for (int i = 0; i < FCardData->PrintLines()->Count(); ++i) lines << FCardData->PrintLines()->Strings(i);
  FReader->SetPrintLines(lines);
  ZarirPause();
  FReader->Print();
  ZarirPause();
  EjectCard(true);
  SaveMessages();
}

// ---- menus ---------------------------------------------------------------------------------------

void TFrameZarirCardSystem::MenuResetClick() {
  CloseDevice();
  Start();
}

// Stores the ledger row alone, without touching the card: the way to repeat the step when
// WriteSequence reported that it failed.
void TFrameZarirCardSystem::MenuSaveDataClick() {
  if (!GetDModuleCard()->AppendPointHistory(FCardData.get()))
    ShowError(QStringLiteral("ポイント履歴を保存できませんでした。もう一度保存してください。"));
}

void TFrameZarirCardSystem::MenuClearClick() {
  if (ConfirmYesCancel(QStringLiteral("カードの内容を消去します。\r\nよろしいですか？"))) ClearCard();
}

// Takes the checked messages into the record as a write does, but sends nothing to the device. The
// size is counted in CP932, where a full-width character takes 2 bytes: "ポイント12" is 4 x 2 + 2 =
// 10. The size line itself is not counted.
QString TFrameZarirCardSystem::MenuPreviewClick() {
  FCardData->Messages()->Clear();
  for (const QString& line : CheckedMessages()) FCardData->Messages()->Add(line);
  const QString text = FCardData->BuildPrintLines();
  return text + QStringLiteral("\r\nデータサイズ=") + QString::number(Cp932Length(text)) + QStringLiteral(" Byte");
}

// Cancel leaves the device running as it is. After OK it is closed and started again under the
// saved settings.
void TFrameZarirCardSystem::MenuCardOptionClick() {
  if (!ZarirConfigDlg()->Execute()) return;
  CloseDevice();
  Start();
}

QString TFrameZarirCardSystem::MenuWriterInfoClick() { return FReader->GetPrintModeText(); }

// ---- message list ---------------------------------------------------------------------------------

QStringList TFrameZarirCardSystem::CheckedMessages() const {
  // List order is kept, so moving a line up or down also moves it among the record's messages.
  QStringList lines;
  for (int i = 0; i < CLBoxMessage->count(); ++i)
    if (CLBoxMessage->item(i)->checkState() == Qt::Checked) lines << CLBoxMessage->item(i)->text();
  return lines;
}

void TFrameZarirCardSystem::LoadMessages() {
  // Each item added raises itemChanged. Unguarded, SaveMessages would erase the section and store
  // the half-filled list while it is still being read.
  FUpdating = true;
  CLBoxMessage->clear();
  auto add = [this](const QString& text, bool used) {
    auto* item = new QListWidgetItem(text, CLBoxMessage);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(used ? Qt::Checked : Qt::Unchecked);
  };
  if (Environment) {
    std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
    const QString section = QStringLiteral("CardMessageList");
    // The presence of "Count" tells the two forms apart. Numbering starts at 1; a missing text
    // reads as empty and a missing check as unchecked.
    if (ini->ValueExists(section, QStringLiteral("Count"))) {
      const int count = ini->ReadInteger(section, QStringLiteral("Count"), 0);
      for (int i = 1; i <= count; ++i)
        add(ini->ReadString(section, QStringLiteral("Line%1").arg(i), QString()),
            ini->ReadBool(section, QStringLiteral("Used%1").arg(i), false));
    } else {
      TStringList keys;
      ini->ReadSection(section, keys);
      for (int i = 0; i < keys.Count(); ++i) add(keys.Strings(i), ini->ReadBool(section, keys.Strings(i), false));
    }
  }
  FUpdating = false;
}

void TFrameZarirCardSystem::SaveMessages() {
  if (!Environment) return;
  std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  const QString section = QStringLiteral("CardMessageList");
  // Erased first, or a list cut from 3 lines to 2 would leave Line3 and Used3 behind, as well as
  // keys of the older form.
  ini->EraseSection(section);
  ini->WriteInteger(section, QStringLiteral("Count"), CLBoxMessage->count());
  for (int i = 0; i < CLBoxMessage->count(); ++i) {
    ini->WriteString(section, QStringLiteral("Line%1").arg(i + 1), CLBoxMessage->item(i)->text());
    ini->WriteBool(section, QStringLiteral("Used%1").arg(i + 1), CLBoxMessage->item(i)->checkState() == Qt::Checked);
  }
  ini->UpdateFile();
}

// Cancel changes nothing. A new line goes to the end, already checked, and is saved once after the
// guard is lowered.
void TFrameZarirCardSystem::MessageAddClick() {
  QString text;
  const QString prompt = Format(QStringLiteral("新しい項目（1行全角%d文字まで）を入力してください"), {CardDataSettings().PrintWidth / 2});
  if (!Dialogs().InputQuery(QStringLiteral("メモの追加"), prompt, text)) return;
  FUpdating = true;
  auto* item = new QListWidgetItem(text, CLBoxMessage);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Checked);
  FUpdating = false;
  SaveMessages();
}

void TFrameZarirCardSystem::MessageEditClick() {
  QListWidgetItem* item = CLBoxMessage->currentItem();
  if (!item) return;
  QString text = item->text();
  const QString prompt = Format(QStringLiteral("変更する内容（1行全角%d文字まで）を入力してください"), {CardDataSettings().PrintWidth / 2});
  if (!Dialogs().InputQuery(QStringLiteral("メモの編集"), prompt, text)) return;
  FUpdating = true;
  item->setText(text);
  FUpdating = false;
  SaveMessages();
}

void TFrameZarirCardSystem::MessageDeleteClick() {
  const int row = CLBoxMessage->currentRow();
  if (row < 0) return;
  // takeItem hands the item over to the caller, so it must be deleted here.
  delete CLBoxMessage->takeItem(row);
  SaveMessages();
}

void TFrameZarirCardSystem::MessageUpClick() {
  const int row = CLBoxMessage->currentRow();
  // Covers both no selection (-1) and the first line.
  if (row <= 0) return;
  FUpdating = true;
  QListWidgetItem* item = CLBoxMessage->takeItem(row);
  CLBoxMessage->insertItem(row - 1, item);
  CLBoxMessage->setCurrentRow(row - 1);
  FUpdating = false;
  SaveMessages();
}

void TFrameZarirCardSystem::MessageDownClick() {
  const int row = CLBoxMessage->currentRow();
  if (row < 0 || row + 1 >= CLBoxMessage->count()) return;
  FUpdating = true;
  QListWidgetItem* item = CLBoxMessage->takeItem(row);
  // The index is counted after the removal: with A, B, C and row 0, taking A leaves B, C, and
  // inserting at 1 gives B, A, C. The same item goes back in, so its check is kept.
  CLBoxMessage->insertItem(row + 1, item);
  CLBoxMessage->setCurrentRow(row + 1);
  FUpdating = false;
  SaveMessages();
}

void TFrameZarirCardSystem::MessageUseClick() {
  QListWidgetItem* item = CLBoxMessage->currentItem();
  if (!item) return;
  FUpdating = true;
  item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  FUpdating = false;
  SaveMessages();
}
