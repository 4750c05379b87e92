/*
 * Runs the course-card panel, where a card belongs to one of three courses: 0 due, 1 colors, 2
 * quillon. A card read, a slip or a typed customer number fills the record FCardData; ShowFigures
 * then shows it with the panel that fits the course. Edits go straight into the record, and
 * ShowTotal recomputes the total after them. FUpdating marks values set by code, so the spin-box
 * handlers skip them. The run button writes the magnetic data with the course number, stores the
 * course card, prints and ejects.
 */
#include "cards/vendor/ZarirCardSystemFrameForQuillon.h"

#include "cards/data/DModuleCard.h"
#include "cards/layouts/CardLayouts.h"
#include "cards/vendor/CardForQuillonInitDateDlg.h"
#include "cards/vendor/ZarirCardSystemConfigDlg.h"
#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// One picker for the whole program, created empty at the first call; being a local static, it does
// not depend on the start-up order of other files.
std::function<std::unique_ptr<TCustomer>()>& QuillonPairPicker() {
  static std::function<std::unique_ptr<TCustomer>()> picker;
  return picker;
}

QSpinBox* QuillonPanelSpin(QWidget* parent, const QString& name, int low) {
  auto* box = new QSpinBox(parent);
  box->setObjectName(name);
  box->setRange(low, 99999999);
  return box;
}

TXvButton* QuillonPanelButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* button = new TXvButton(parent);
  button->setObjectName(name);
  button->SetCaption(caption);
  return button;
}

}  // namespace

bool HasQuillonPairCustomerPicker() { return static_cast<bool>(QuillonPairPicker()); }

// Replaces the former picker. Passing an empty function removes it, after which
// HasQuillonPairCustomerPicker gives false and the browse button does nothing.
void SetQuillonPairCustomerPicker(std::function<std::unique_ptr<TCustomer>()> picker) {
  QuillonPairPicker() = std::move(picker);
}

TFrameZarirCardSystemForQuillon::TFrameZarirCardSystemForQuillon(QWidget* parent)
    : TZarirCardFrameBase(parent, 3), FCardData(NewCardData<TCardDataForQuillon>()) {
  setObjectName(QStringLiteral("FrameZarirCardSystemForQuillon"));
  setFixedHeight(265);
  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(2, 2, 2, 2);
  LabelCustomer = new QLabel(body);
  LabelCurrentPoint = new QLabel(body);
  VBoxCustomerID = QuillonPanelSpin(body, QStringLiteral("VBoxCustomerID"), 0);
  VBoxUsePoint = QuillonPanelSpin(body, QStringLiteral("VBoxUsePoint"), -99999999);
  VBoxAddPoint = QuillonPanelSpin(body, QStringLiteral("VBoxAddPoint"), -99999999);
  VBoxSales = QuillonPanelSpin(body, QStringLiteral("VBoxSales"), -99999999);
  VBoxPerSales = QuillonPanelSpin(body, QStringLiteral("VBoxPerSales"), 0);
  VBoxTotalPoint = QuillonPanelSpin(body, QStringLiteral("VBoxTotalPoint"), -99999999);
  CBoxReservePoint = new QCheckBox(QStringLiteral("予約ポイント"), body);
  VBoxReservePoint = QuillonPanelSpin(body, QStringLiteral("VBoxReservePoint"), -99999999);
  // Radio buttons exclude each other among those with the same parent. These three share body and
  // the two terms below share PanelColors, so choosing a term does not clear the course.
  RadioDue = new QRadioButton(QStringLiteral("due"), body);
  RadioColors = new QRadioButton(QStringLiteral("colors"), body);
  RadioQuillon = new QRadioButton(QStringLiteral("quillon"), body);
  PanelDue = new QWidget(body);
  PanelDue->setObjectName(QStringLiteral("PanelDue"));
  auto* due = new QGridLayout(PanelDue);
  CBoxIsPair = new QCheckBox(QStringLiteral("ペアで来店"), PanelDue);
  ButtonBrowsePairCustomer = QuillonPanelButton(PanelDue, QStringLiteral("ButtonBrowsePairCustomer"), QStringLiteral("参照..."));
  LabelPairCustomer = new QLabel(PanelDue);
  due->addWidget(CBoxIsPair, 0, 0);
  due->addWidget(ButtonBrowsePairCustomer, 0, 1);
  due->addWidget(LabelPairCustomer, 1, 0, 1, 2);
  PanelColors = new QWidget(body);
  PanelColors->setObjectName(QStringLiteral("PanelColors"));
  auto* colors = new QGridLayout(PanelColors);
  RadioHalf = new QRadioButton(QStringLiteral("6ヶ月"), PanelColors);
  RadioYear = new QRadioButton(QStringLiteral("1年"), PanelColors);
  LabelLimit = new QLabel(PanelColors);
  VBoxColorUsedCount = QuillonPanelSpin(PanelColors, QStringLiteral("VBoxColorUsedCount"), 0);
  LabelCount = new QLabel(PanelColors);
  ButtonChangeLimit = QuillonPanelButton(PanelColors, QStringLiteral("ButtonChangeLimit"), QStringLiteral("登録日変更"));
  CBoxIsNew = new QCheckBox(QStringLiteral("新規作成"), PanelColors);
  // Hidden and left out of the grid; CardReadStep still sets it to tell whether the card was
  // blank.
  CBoxIsNew->hide();
  colors->addWidget(RadioHalf, 0, 0);
  colors->addWidget(RadioYear, 0, 1);
  colors->addWidget(ButtonChangeLimit, 0, 2);
  colors->addWidget(LabelLimit, 1, 0, 1, 3);
  colors->addWidget(new QLabel(QStringLiteral("使用回数"), PanelColors), 2, 0);
  colors->addWidget(VBoxColorUsedCount, 2, 1);
  colors->addWidget(LabelCount, 2, 2);
  ButtonEject = QuillonPanelButton(body, QStringLiteral("ButtonEject"), QStringLiteral("取出"));
  ButtonRun = QuillonPanelButton(body, QStringLiteral("ButtonRun"), QStringLiteral("書込み"));
  ButtonOption = QuillonPanelButton(body, QStringLiteral("ButtonOption"), QStringLiteral("操作"));

  int row = 0;
  grid->addWidget(VBoxCustomerID, row, 0);
  grid->addWidget(LabelCustomer, row++, 1, 1, 3);
  grid->addWidget(RadioDue, row, 0);
  grid->addWidget(RadioColors, row, 1);
  grid->addWidget(RadioQuillon, row++, 2);
  // Both panels occupy the same grid cells. ShowFigures shows at most one of them: due for course
  // 0, colors for course 1, none for course 2.
  grid->addWidget(PanelDue, row, 0, 1, 4);
  grid->addWidget(PanelColors, row++, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("現在ポイント"), body), row, 0);
  grid->addWidget(LabelCurrentPoint, row++, 1, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("売上"), body), row, 0);
  grid->addWidget(VBoxSales, row, 1);
  grid->addWidget(new QLabel(QStringLiteral("/"), body), row, 2);
  grid->addWidget(VBoxPerSales, row++, 3);
  grid->addWidget(new QLabel(QStringLiteral("使用ポイント"), body), row, 0);
  grid->addWidget(VBoxUsePoint, row, 1);
  grid->addWidget(CBoxReservePoint, row, 2);
  grid->addWidget(VBoxReservePoint, row++, 3);
  grid->addWidget(new QLabel(QStringLiteral("売上ポイント"), body), row, 0);
  grid->addWidget(VBoxAddPoint, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("合計ポイント"), body), row, 0);
  grid->addWidget(VBoxTotalPoint, row++, 1);
  grid->addWidget(ButtonEject, row, 0);
  grid->addWidget(ButtonRun, row, 1);
  grid->addWidget(ButtonOption, row++, 2, 1, 2);
  grid->addWidget(LabelPower, row, 0);
  grid->addWidget(LabelMsg, row++, 1, 1, 3);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 20, 0, 0);
  outer->addWidget(body);

  PopupCard = new QMenu(this);
  PopupCard->addAction(QStringLiteral("リセット"), this, [this] { MenuResetClick(); });
  PopupCard->addSeparator();
  PopupCard->addAction(QStringLiteral("クリア"), this, [this] { MenuClearClick(); });
  PopupCard->addAction(QStringLiteral("印刷プレビュー"), this, [this] { ShowMessage(MenuPreviewClick()); })
      ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  PopupCard->addSeparator();
  // Cancel leaves the device as it is; after OK it is closed and started again under the saved
  // settings.
  PopupCard->addAction(QStringLiteral("カードオプション..."), this, [this] {
    if (!ZarirConfigDlg()->Execute()) return;
    CloseDevice();
    Start();
  });
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { PopupCard->popup(mapToGlobal(at)); });

  ButtonEject->OnClick = [this](QObject*) { EjectCard(true); };
  ButtonRun->OnClick = [this](QObject*) { ButtonRunClick(); };
  ButtonOption->OnClick = [this](QObject*) {
    PopupCard->popup(ButtonOption->mapToGlobal(QPoint(0, ButtonOption->height())));
  };
  ButtonBrowsePairCustomer->OnClick = [this](QObject*) { ButtonBrowsePairCustomerClick(); };
  ButtonChangeLimit->OnClick = [this](QObject*) { ButtonChangeLimitClick(); };
  // clicked comes from the user, not from setChecked. ShowFigures can therefore set these buttons
  // without calling CourseClick again, which would loop.
  connect(RadioDue, &QRadioButton::clicked, this, [this] { CourseClick(0); });
  connect(RadioColors, &QRadioButton::clicked, this, [this] { CourseClick(1); });
  connect(RadioQuillon, &QRadioButton::clicked, this, [this] { CourseClick(2); });
  connect(RadioHalf, &QRadioButton::clicked, this, [this] { TermClick(0); });
  connect(RadioYear, &QRadioButton::clicked, this, [this] { TermClick(1); });
  connect(CBoxReservePoint, &QCheckBox::clicked, this, [this] { CBoxReservePointClick(); });
  connect(CBoxIsPair, &QCheckBox::clicked, this, [this] { CBoxIsPairClick(); });
  connect(VBoxUsePoint, &QSpinBox::valueChanged, this, [this](int v) {
    if (FUpdating) return;
    FCardData->UsePoint = v;
    ShowTotal();
  });
  connect(VBoxAddPoint, &QSpinBox::valueChanged, this, [this](int v) {
    if (FUpdating) return;
    FCardData->AddPoint = v;
    ShowTotal();
  });
  // A typed total is just stored. AddPoint is not derived from it, and the next ShowTotal computes
  // the total anew from the record.
  connect(VBoxTotalPoint, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FUpdating) FCardData->TotalPoint = v;
  });
  connect(VBoxSales, &QSpinBox::valueChanged, this, [this](int v) {
    if (FUpdating) return;
    FCardData->Sales = v;
    FCardData->CalcAddPoint();
    // Not guarded by FUpdating: the signal runs the VBoxAddPoint handler, which refreshes the
    // total through ShowTotal.
    VBoxAddPoint->setValue(FCardData->AddPoint);
  });
  connect(VBoxPerSales, &QSpinBox::valueChanged, this, [this](int v) {
    if (FUpdating) return;
    FCardData->PerSales = v;
    // The rate must follow the new PerSales before the points are computed, or CalcAddPoint would
    // work with the former rate.
    FCardData->UpdateRate();
    FCardData->CalcAddPoint();
    VBoxAddPoint->setValue(FCardData->AddPoint);
  });
  connect(VBoxReservePoint, &QSpinBox::valueChanged, this, [this](int v) {
    if (FUpdating) return;
    FCardData->ReservePoint = v;
    ShowTotal();
  });
  connect(VBoxColorUsedCount, &QSpinBox::valueChanged, this, [this](int v) {
    if (!FUpdating) FCardData->ColorUsedCount = v;
  });
  VBoxCustomerID->installEventFilter(this);
}

TFrameZarirCardSystemForQuillon::~TFrameZarirCardSystemForQuillon() = default;

// Disabling a widget also disables its children, so the ancestors of ButtonOption are spared to
// keep the option menu reachable.
void TFrameZarirCardSystemForQuillon::ApplyInactiveLook() {
  for (QWidget* w : findChildren<QWidget*>()) {
    const bool keep = w == ButtonOption || w == PanelTitle || PanelTitle->isAncestorOf(w) || w->isAncestorOf(ButtonOption);
    if (!keep) w->setEnabled(false);
  }
  PanelDue->setEnabled(false);
  PanelColors->setEnabled(false);
  // setChecked does not raise clicked, so CBoxReservePointClick does not run and the record's
  // reserve flag is not changed here.
  CBoxReservePoint->setChecked(false);
}

// Enter in the customer box starts the lookup and goes no further. Typing alone leaves the record
// on its former customer.
bool TFrameZarirCardSystemForQuillon::eventFilter(QObject* watched, QEvent* event) {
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

void TFrameZarirCardSystemForQuillon::ShowTotal() {
  // Every change of used, added or reserve points ends here. FUpdating is a plain flag, not a
  // counter, and is lowered on return, so a caller cannot keep it raised across this call.
  FCardData->CalcTotalPoint();
  FUpdating = true;
  VBoxTotalPoint->setValue(FCardData->TotalPoint);
  FUpdating = false;
}

void TFrameZarirCardSystemForQuillon::ShowLimit() {
  // The expiry date is asked of the record at each call, so this must run again after a change of
  // term or registration date. A used count of 3 out of 10 reads as 3 in the box followed by
  // "回/10回".
  LabelLimit->setText(QStringLiteral("使用期限 ") + FormatDateTime(QStringLiteral("yyyy/mm/dd"), FCardData->GetExpiryDate()));
  FUpdating = true;
  VBoxColorUsedCount->setValue(FCardData->ColorUsedCount);
  FUpdating = false;
  LabelCount->setText(QStringLiteral("回/") + QString::number(FCardData->ColorTotalCount) + QStringLiteral("回"));
}

void TFrameZarirCardSystemForQuillon::ShowFigures() {
  TCardDataForQuillon* c = FCardData.get();
  // Keeps the spin-box handlers from writing back into the record while only part of it is shown.
  FUpdating = true;
  VBoxCustomerID->setValue(c->CustomerID);
  LabelCustomer->setText(c->Customer()->GetFullName() + QStringLiteral(" 様"));
  // Qt does not let the checked button of an exclusive group be unchecked directly. Going from due
  // to quillon, the false for RadioDue has no effect; setting RadioQuillon to true is what clears
  // it.
  RadioDue->setChecked(c->CardType == 0);
  RadioColors->setChecked(c->CardType == 1);
  RadioQuillon->setChecked(c->CardType == 2);
  PanelDue->setVisible(c->CardType == 0);
  PanelColors->setVisible(c->CardType == 1);
  LabelCurrentPoint->setText(QString::number(c->CurrentPoint) + CardDataSettings().PointUnitName);
  VBoxSales->setValue(static_cast<int>(c->Sales.ToDouble()));
  VBoxPerSales->setValue(static_cast<int>(c->PerSales.ToDouble()));
  VBoxUsePoint->setValue(c->UsePoint);
  VBoxAddPoint->setValue(c->AddPoint);
  CBoxReservePoint->setChecked(c->IsReserve);
  // Reserve points can be edited only while the reserve flag is set, the same rule
  // CBoxReservePointClick applies.
  VBoxReservePoint->setEnabled(c->IsReserve);
  VBoxReservePoint->setValue(c->ReservePoint);
  CBoxIsPair->setChecked(c->IsPair);
  RadioHalf->setChecked(c->ColorCustomerType == 0);
  RadioYear->setChecked(c->ColorCustomerType == 1);
  const TCustomer* pair = c->PairCustomer();
  // A pair customer counts only with a number above 0 and when it is not ShopCustomer; otherwise
  // the label says that none is chosen.
  const bool hasPair = pair && pair->ID() > 0 && !(ShopCustomer && pair->IsSameCustomer(ShopCustomer));
  LabelPairCustomer->setText(hasPair ? pair->GetFullName() + QStringLiteral(" 様(") + QString::number(pair->ID()) + u')'
                                     : QStringLiteral("(未指定)"));
  // Lowered before the two helpers, which raise and lower the flag themselves.
  FUpdating = false;
  ShowLimit();
  ShowTotal();
}

// Empties the controls, then selects course 2. CourseClick ends in ShowFigures, so what finally
// stands on screen comes from FCardData; CardReadStep clears the record before it calls this.
void TFrameZarirCardSystemForQuillon::ClearFigures() {
  FUpdating = true;
  for (QSpinBox* box : {VBoxCustomerID, VBoxUsePoint, VBoxAddPoint, VBoxSales, VBoxPerSales, VBoxTotalPoint, VBoxReservePoint})
    box->setValue(0);
  LabelCustomer->clear();
  LabelCurrentPoint->clear();
  CBoxReservePoint->setChecked(false);
  FUpdating = false;
  // The flag is dropped in the record too, because the ShowFigures run by CourseClick below would
  // otherwise check the box again.
  FCardData->SetReserve(false);
  VBoxReservePoint->setEnabled(false);
  CourseClick(2);
}

// The whole display is refreshed, since the course decides which panel is visible and SetCardType
// may alter other figures of the record.
void TFrameZarirCardSystemForQuillon::CourseClick(int course) {
  FCardData->SetCardType(static_cast<uint8_t>(course));
  ShowFigures();
}

void TFrameZarirCardSystemForQuillon::CBoxReservePointClick() {
  const bool on = CBoxReservePoint->isChecked();
  VBoxReservePoint->setEnabled(on);
  // The box is filled from the record afterwards, so it shows the value SetReserve left there, not
  // what was typed before.
  FCardData->SetReserve(on);
  FUpdating = true;
  VBoxReservePoint->setValue(FCardData->ReservePoint);
  FUpdating = false;
  ShowTotal();
}

// The added points are computed again with the new flag, and ShowFigures then brings them and the
// total to the screen.
void TFrameZarirCardSystemForQuillon::CBoxIsPairClick() {
  FCardData->IsPair = CBoxIsPair->isChecked();
  FCardData->CalcAddPoint();
  ShowFigures();
}

// Does nothing without a picker, and keeps the current pair when the picker returns null. The
// customer on the card is refused as their own pair.
void TFrameZarirCardSystemForQuillon::ButtonBrowsePairCustomerClick() {
  if (!QuillonPairPicker()) return;
  std::unique_ptr<TCustomer> chosen = QuillonPairPicker()();
  if (!chosen) return;
  if (chosen->IsSameCustomer(FCardData->Customer())) {
    ShowMessage(QStringLiteral("本人を指定することは出来ません"));
    return;
  }
  // chosen is destroyed when the method returns, so its pointer must not be kept; the record's own
  // pair customer takes it through Assign.
  FCardData->PairCustomer()->Assign(chosen.get());
  LabelPairCustomer->setText(chosen->GetFullName() + QStringLiteral(" 様(") + QString::number(chosen->ID()) + u')');
}

// term is 0 for six months and 1 for a year, the values ShowFigures tests. The expiry date depends
// on it, so the limit line is shown again.
void TFrameZarirCardSystemForQuillon::TermClick(int term) {
  FCardData->SetColorCustomerType(static_cast<uint8_t>(term));
  ShowLimit();
}

void TFrameZarirCardSystemForQuillon::ButtonChangeLimitClick() {
  // The dialog works on a local date, so a cancelled change leaves InitDate as it was.
  TDateTime date = FCardData->InitDate;
  if (!InitDateDlg()->Execute(FCardData->ColorCustomerType, date)) return;
  FCardData->InitDate = date;
  ShowLimit();
}

void TFrameZarirCardSystemForQuillon::VBoxCustomerIDEnter() {
  const int id = VBoxCustomerID->value();
  const int shop = Environment ? Environment->ShopID : 0;
  // The last course card is looked up only for a customer that was found.
  if (GetDModuleCard()->LoadCustomer(shop, id, FCardData.get())) GetDModuleCard()->LoadLastCourseCard(FCardData.get());
  // Set after the loads and whatever they gave, so the typed number is the one ButtonRunClick
  // writes to the card.
  FCardData->CompanyID = Environment ? Environment->CompanyID : 0;
  FCardData->ShopID = shop;
  FCardData->CustomerID = id;
  if (FOnCustomerEntered) FOnCustomerEntered(this, FCardData->Customer());
  ShowFigures();
}

// ---- slip and card ------------------------------------------------------------------------------

bool TFrameZarirCardSystemForQuillon::SetSlip(TVesmarSlip* Slip) {
  if (!Slip) return false;
  FSlip = Slip;
  // The course card stored for this slip comes first; the customer's last one is the fallback.
  if (!GetDModuleCard()->LoadCourseCardOfSlip(Slip, FCardData.get())) GetDModuleCard()->LoadLastCourseCard(FCardData.get());
  const TCustomer* customer = FCardData->Customer();
  FCardData->CompanyID = Environment ? Environment->CompanyID : 0;
  // The customer's own shop is preferred; the shop of the settings stands in when there is no
  // customer or no shop on it.
  FCardData->ShopID = customer && customer->Shop ? customer->Shop->ID() : (Environment ? Environment->ShopID : 0);
  FCardData->CustomerID = customer ? customer->ID() : 0;
  ShowFigures();
  return true;
}

void TFrameZarirCardSystemForQuillon::CardReadStep() {
  LabelMsg->setText(QStringLiteral("カードあり"));
  // Cleared before the payload is examined, so nothing of the previous card remains for a blank or
  // foreign one.
  FCardData->Clear();
  const QString payload = FReader->GetMSData();
  if (payload.isEmpty()) {
    FBlank = true;
  } else {
    FBlank = false;
    const TPayload p = ParsePayload(payload);
    // The course is the first two characters after the common fields: "01" gives 1. Text that is
    // not a number gives 0, the due course.
    const int course = p.Rest.left(2).toInt();
    const int company = Environment ? Environment->CompanyID : 0;
    const int shop = Environment ? Environment->ShopID : 0;
    // A card of another company or shop is not looked up, because its customer number has no
    // meaning here. It is not marked blank either.
    if (p.CompanyID != company || p.ShopID != shop) {
      ClearFigures();
    } else {
      FCardData->SetCardType(static_cast<uint8_t>(course));
      FCardData->CompanyID = p.CompanyID;
      FCardData->ShopID = p.ShopID;
      FCardData->CustomerID = p.CustomerID;
      if (p.CustomerID >= 1) {
        if (GetDModuleCard()->LoadCustomer(shop, p.CustomerID, FCardData.get())) {
          // Set again after LoadCustomer, so that the course read from the card is in the record
          // when the last course card is looked up, whatever the customer load did to it.
          FCardData->SetCardType(static_cast<uint8_t>(course));
          GetDModuleCard()->LoadLastCourseCard(FCardData.get());
        }
        ShowFigures();
      } else {
        FBlank = true;
      }
    }
  }
  // Reached by every outcome: checked for an empty payload or customer 0, unchecked for a foreign
  // card.
  CBoxIsNew->setChecked(FBlank);
  if (FOnCardRead) FOnCardRead(this, FCardData.get());
}

void TFrameZarirCardSystemForQuillon::ButtonRunClick() {
  if (VBoxCustomerID->value() <= 0) return;
  FCardData->Messages()->Clear();
  // The number in the box may have been typed without Enter. The record then still has customer 0
  // and must not be written.
  if (FCardData->CustomerID < 1) {
    ShowMessage(QStringLiteral("データの書き込みができません。\r\n\r\nもう一度伝票を選択してください。"));
    return;
  }
  TZarirWaitCursor wait;
  const int company = Environment ? Environment->CompanyID : 0;
  const int shop = Environment ? Environment->ShopID : 0;
  // The payload carries the company and shop of the settings, which CardReadStep compares with.
  // The course is padded to two digits, 2 becoming "02", because reading takes exactly two
  // characters.
  FReader->SetMSData(BuildPayload(company, shop, FCardData->CustomerID,
                                  QStringLiteral("%1").arg(FCardData->CardType, 2, 10, QChar(u'0'))));
  // Written before the course card is stored, so an error raised here leaves the method with no
  // row saved. If saving then fails, only a message appears and printing goes on, since the card
  // already holds its data.
  FReader->WriteMSData();
  // The card holds the new record: now the course-card row.
  if (!GetDModuleCard()->SaveCourseCard(FCardData.get()))
    LabelMsg->setText(QStringLiteral("コースカードの履歴を保存できませんでした。カードは書き込まれています。"));
  // Must run before the loop, which reads the PrintLines it fills.
  FCardData->BuildPrintLines();
  QStringList lines;
  for (int i = 0; i < FCardData->PrintLines()->Count(); ++i) lines << FCardData->PrintLines()->Strings(i);
  FReader->SetPrintLines(lines);
  FReader->Print();
  EjectCard(true);
}

void TFrameZarirCardSystemForQuillon::MenuResetClick() {
  CloseDevice();
  Start();
}

void TFrameZarirCardSystemForQuillon::MenuClearClick() {
  if (ConfirmYesCancel(QStringLiteral("カードの内容を消去します。\r\nよろしいですか？"))) ClearCard();
}

// Builds the same text a write would print, without using the device. Messages are emptied first,
// as in ButtonRunClick, because this panel has no message list.
QString TFrameZarirCardSystemForQuillon::MenuPreviewClick() {
  FCardData->Messages()->Clear();
  return FCardData->BuildPrintLines();
}
