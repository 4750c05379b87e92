/*
 * Builds and runs a panel that shows the points of one slip, lets the user adjust them and saves
 * them as a ledger row. SetSlip has the data module fill FCardData, and ShowFigures copies that
 * into the controls. An edit by hand goes the other way: the change handler stores the value in
 * FCardData, recalculates the figures that depend on it and writes them back. FShowing is true
 * while code writes to the controls, so that the change handlers ignore those writes.
 */
#include "cards/panel/VesmarPointSystemFrame.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "core/model/CustomerClasses.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace {

QLabel* PointFrameCaption(QWidget* parent, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

TNValEdit* PointFrameEdit(QWidget* parent, const QString& name, int decimals) {
  auto* edit = new TNValEdit(parent);
  edit->setObjectName(name);
  edit->SetFixDecimal(decimals);
  edit->SetZeroDisplay(true);
  return edit;
}

}  // namespace

TFramePointSystem::TFramePointSystem(QWidget* parent) : TFrameTool(parent), FCardData(TVesmarCardData::New()) {
  setObjectName(QStringLiteral("FramePointSystem"));
  SetTitle(QStringLiteral("ポイントシステム"));
  SetCanClose(false);
  setFixedHeight(250);

  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(4, 4, 4, 4);
  VBoxCustomerID = PointFrameEdit(body, QStringLiteral("VBoxCustomerID"), 0);
  VBoxCustomerID->SetPutAComma(false);
  LabelCustomer = new QLabel(body);
  LabelCustomer->setObjectName(QStringLiteral("LabelCustomer"));
  LabelCurrentPoint = new QLabel(body);
  LabelCurrentPoint->setObjectName(QStringLiteral("LabelCurrentPoint"));
  VBoxUsePoint = PointFrameEdit(body, QStringLiteral("VBoxUsePoint"), 0);
  VBoxAddPoint = PointFrameEdit(body, QStringLiteral("VBoxAddPoint"), 0);
  VBoxSales = new TNValEditC(body);
  VBoxSales->setObjectName(QStringLiteral("VBoxSales"));
  VBoxSales->SetZeroDisplay(true);
  LabelPerType = new QLabel(QStringLiteral("×率"), body);
  VBoxRate = PointFrameEdit(body, QStringLiteral("VBoxRate"), 2);
  VBoxTotalPoint = PointFrameEdit(body, QStringLiteral("VBoxTotalPoint"), 0);
  ButtonRun = new TXvButton(body);
  ButtonRun->setObjectName(QStringLiteral("ButtonRun"));
  ButtonRun->SetCaption(QStringLiteral("保存"));
  LabelMsg = new QLabel(body);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));

  // The row counter rises in the last addWidget call of each grid line, so a control added to a
  // line must come before the call that holds row++.
  int row = 0;
  grid->addWidget(VBoxCustomerID, row, 0);
  grid->addWidget(LabelCustomer, row++, 1, 1, 2);
  grid->addWidget(PointFrameCaption(body, QStringLiteral("現在ポイント")), row, 0);
  grid->addWidget(LabelCurrentPoint, row++, 1, 1, 2);
  grid->addWidget(PointFrameCaption(body, QStringLiteral("売上")), row, 0);
  grid->addWidget(VBoxSales, row, 1);
  grid->addWidget(LabelPerType, row, 2);
  grid->addWidget(VBoxRate, row++, 3);
  grid->addWidget(PointFrameCaption(body, QStringLiteral("使用ポイント")), row, 0);
  grid->addWidget(VBoxUsePoint, row++, 1);
  grid->addWidget(PointFrameCaption(body, QStringLiteral("追加ポイント")), row, 0);
  grid->addWidget(VBoxAddPoint, row++, 1);
  grid->addWidget(PointFrameCaption(body, QStringLiteral("合計ポイント")), row, 0);
  grid->addWidget(VBoxTotalPoint, row, 1);
  grid->addWidget(ButtonRun, row++, 2, 1, 2);
  grid->addWidget(LabelMsg, row, 0, 1, 4);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 20, 0, 0);
  outer->addWidget(body);

  ButtonRun->OnClick = [this](QObject*) { ButtonRunClick(); };
  VBoxUsePoint->OnChange = [this](QObject*) { VBoxUsePointChange(); };
  VBoxAddPoint->OnChange = [this](QObject*) { VBoxAddPointChange(); };
  VBoxSales->OnChange = [this](QObject*) { VBoxSalesChange(); };
  VBoxRate->OnChange = [this](QObject*) { VBoxRateChange(); };
  VBoxTotalPoint->OnChange = [this](QObject*) { VBoxTotalPointChange(); };
  // This has to come last: it writes to controls that must exist by now, and it raises FShowing
  // itself to keep the handlers connected above quiet.
  ClearFigures();
}

TFramePointSystem::~TFramePointSystem() = default;

// Empties the controls only; FCardData and FSlip keep their contents. The customer number shows 0
// afterwards, which makes ButtonRunClick refuse to save until a slip is shown again.
void TFramePointSystem::ClearFigures() {
  FShowing = true;
  for (TNValEdit* edit : {VBoxCustomerID, VBoxUsePoint, VBoxAddPoint, VBoxRate, VBoxTotalPoint}) edit->SetValue(0);
  VBoxSales->SetValue(Currency());
  LabelCustomer->clear();
  LabelCurrentPoint->clear();
  LabelMsg->clear();
  FShowing = false;
}

void TFramePointSystem::ShowFigures() {
  TVesmarCardData* card = FCardData.get();
  // The total is recalculated before anything is shown, so a total typed by hand earlier is
  // replaced here.
  card->CalcTotalPoint();
  FShowing = true;
  VBoxCustomerID->SetValue(card->CustomerID);
  LabelCustomer->setText(card->Customer()->GetFullName() + QStringLiteral(" 様"));
  LabelCurrentPoint->setText(QString::number(card->CurrentPoint) + CardDataSettings().PointUnitName);
  VBoxSales->SetValue(card->Sales);
  VBoxRate->SetValue(card->Rate);
  VBoxUsePoint->SetValue(card->UsePoint);
  VBoxAddPoint->SetValue(card->AddPoint);
  VBoxTotalPoint->SetValue(card->TotalPoint);
  FShowing = false;
}

bool TFramePointSystem::SetSlip(TVesmarSlip* Slip) {
  if (!Slip) return false;
  // The pointer is kept without ownership, so whoever deletes the slip must make sure that Slip()
  // is not used afterwards.
  FSlip = Slip;
  // Clear and take the slip, then the slip's ledger row or, without one, the customer's
  // current total.
  if (!GetDModuleCard()->LoadPointsOfSlip(Slip, FCardData.get())) GetDModuleCard()->LoadTotalPoint(FCardData.get());
  ShowFigures();
  LabelMsg->setText(QStringLiteral("ポイント読込済み"));
  return true;
}

void TFramePointSystem::ButtonRunClick() {
  // With no customer number (0 or less) nothing reaches the ledger.
  if (VBoxCustomerID->Value() <= 0) {
    LabelMsg->setText(QStringLiteral("顧客IDが指定されていません"));
    return;
  }
  // FCardData is what gets saved, so an edited figure reaches the ledger only because its change
  // handler has copied it there.
  if (GetDModuleCard()->AppendPointHistory(FCardData.get()))
    LabelMsg->setText(QStringLiteral("保存しました"));
  else
    LabelMsg->setText(QStringLiteral("保存できませんでした"));
}

// Takes used points typed by hand and refreshes the total. The new total is written under
// FShowing, which keeps VBoxTotalPointChange from treating it as typed input.
void TFramePointSystem::VBoxUsePointChange() {
  if (FShowing) return;
  FCardData->UsePoint = static_cast<int>(VBoxUsePoint->Value());
  FCardData->CalcTotalPoint();
  FShowing = true;
  VBoxTotalPoint->SetValue(FCardData->TotalPoint);
  FShowing = false;
}

void TFramePointSystem::VBoxAddPointChange() {
  if (FShowing) return;
  FCardData->AddPoint = static_cast<int>(VBoxAddPoint->Value());
  FCardData->CalcTotalPoint();
  FShowing = true;
  VBoxTotalPoint->SetValue(FCardData->TotalPoint);
  FShowing = false;
}

// A changed sales amount gives new added points, and those give a new total. The first step is
// done here, the second by VBoxAddPointChange.
void TFramePointSystem::VBoxSalesChange() {
  if (FShowing) return;
  FCardData->Sales = VBoxSales->Value();
  FCardData->CalcAddPoint();
  FShowing = true;
  VBoxAddPoint->SetValue(FCardData->AddPoint);
  FShowing = false;
  // The write above was hidden from the handlers, so the total has to be refreshed by this direct
  // call. It must follow the reset of FShowing, or the handler would return at once and leave the
  // old total standing.
  VBoxAddPointChange();
}

void TFramePointSystem::VBoxRateChange() {
  if (FShowing) return;
  // The edit holds two decimals, and the rate is kept as a float. From here on the steps are those
  // of a changed sales amount.
  FCardData->Rate = static_cast<float>(VBoxRate->Value());
  FCardData->CalcAddPoint();
  FShowing = true;
  VBoxAddPoint->SetValue(FCardData->AddPoint);
  FShowing = false;
  VBoxAddPointChange();
}

void TFramePointSystem::VBoxTotalPointChange() {
  if (FShowing) return;
  // A typed total overrides the calculated one and leaves the used and added points as they are.
  // It lasts until the next CalcTotalPoint, so changing the sales, rate, used or added points
  // afterwards replaces it.
  FCardData->TotalPoint = static_cast<int>(VBoxTotalPoint->Value());
}
