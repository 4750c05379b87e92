/*
 * Shows a customer in a small modal dialog and gives back the code of the chosen action. The
 * constructor ties every button to ActionButtonClick, which stores the code in FAction and closes
 * the dialog; Execute then reads FAction once ShowModal returns. One instance is kept and used
 * again, so Execute must fill in everything shown for each customer.
 */
#include "frontdesk/front/VesmarCustomerActionDlg.h"

#include "core/model/CustomerClasses.h"
#include "ui/controls/VesmarDialogs.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>

namespace {

TXvButton* ActionDlgButton(QWidget* parent, const char* name, const QString& caption, int tag) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->Tag = tag;
  b->setFixedSize(96, 28);
  return b;
}

}  // namespace

TCustomerActionDlg::TCustomerActionDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("CustomerActionDlg"));
  setWindowTitle(QStringLiteral("顧客の操作選択"));
  SetHeaderText(QStringLiteral("処理を選択してください"));
  resize(420, 300);
  auto* body = new QWidget(this);
  body->setGeometry(8, 56, 404, 190);
  auto* grid = new QGridLayout(body);
  grid->addWidget(new QLabel(QStringLiteral("この顧客に対する処理を下から選択してください"), body), 0, 0, 1, 3);
  LabelCustomerID = new QLabel(body);
  LabelKana = new QLabel(body);
  LabelName = new QLabel(body);
  grid->addWidget(LabelCustomerID, 1, 0);
  grid->addWidget(LabelKana, 1, 1, 1, 2);
  grid->addWidget(LabelName, 2, 1, 1, 2);
  RGroupSex = new QGroupBox(QStringLiteral("性別"), body);
  auto* sex = new QHBoxLayout(RGroupSex);
  RadioMale = new QRadioButton(QStringLiteral("男"), RGroupSex);
  RadioFemale = new QRadioButton(QStringLiteral("女"), RGroupSex);
  sex->addWidget(RadioMale);
  sex->addWidget(RadioFemale);
  // The group only displays the value; being disabled, it takes no input.
  RGroupSex->setEnabled(false);
  grid->addWidget(RGroupSex, 2, 0);
  auto* buttons = new QHBoxLayout;
  ButtonCheckIn = ActionDlgButton(body, "ButtonCheckIn", QStringLiteral("来店"), caCheckIn);
  ButtonShowInfo = ActionDlgButton(body, "ButtonShowInfo", QStringLiteral("情報表示"), caShowInfo);
  ButtonEditInfo = ActionDlgButton(body, "ButtonEditInfo", QStringLiteral("情報編集"), caEditInfo);
  // The button is hidden but wired like the others, so its code works as soon as it is shown.
  ButtonEditInfo->hide();
  ButtonCardClear = ActionDlgButton(body, "ButtonCardClear", QStringLiteral("カードクリア"), caClearCard);
  ButtonSettle = ActionDlgButton(body, "ButtonSettle", QStringLiteral("精算"), caSettle);
  for (TXvButton* b : {ButtonCheckIn, ButtonShowInfo, ButtonEditInfo, ButtonCardClear, ButtonSettle}) {
    buttons->addWidget(b);
    // The code is copied into the handler, so a later change of Tag does not alter what the button
    // does.
    const int tag = b->Tag;
    b->OnClick = [this, tag](QObject*) { ActionButtonClick(tag); };
  }
  grid->addLayout(buttons, 3, 0, 1, 3);
  ButtonOK->SetCaption(QStringLiteral("予約に追加"));
  ButtonOK->Tag = caReserve;
  // With a modal result of 0 the inherited buttons do not close the dialog on their own; closing
  // goes through ActionButtonClick, which also records the code.
  ButtonOK->SetModalResult(0);
  ButtonOK->OnClick = [this](QObject*) { ActionButtonClick(caReserve); };
  ButtonCancel->Tag = caCancel;
  ButtonCancel->SetModalResult(0);
  ButtonCancel->OnClick = [this](QObject*) { ActionButtonClick(caCancel); };
}

void TCustomerActionDlg::SetCardClearVisible(bool value) { ButtonCardClear->setVisible(value); }

void TCustomerActionDlg::ActionButtonClick(int action) {
  // The code must be stored before done() ends the modal loop, because Execute returns it right
  // after.
  FAction = action;
  done(action == caCancel ? mrCancel : mrOk);
}

int TCustomerActionDlg::Execute(const TCustomer* customer) {
  // Reset because the dialog is reused: closing the window without a button gives caCancel and not
  // the choice made for the previous customer.
  FAction = caCancel;
  LabelCustomerID->setText(customer ? QString::number(customer->ID()) : QString());
  LabelKana->setText(customer ? customer->KanaFamilyName + QStringLiteral(" ") + customer->KanaFirstName : QString());
  LabelName->setText(customer ? customer->GetFullName() : QString());
  RadioMale->setChecked(customer && customer->Sexuality == 0);
  RadioFemale->setChecked(customer && customer->Sexuality == 1);
  ShowModal();
  return FAction;
}

TCustomerActionDlg* CustomerActionDlg() {
  // If the dialog has been destroyed, QPointer reads as null and the next call makes a new one.
  static QPointer<TCustomerActionDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TCustomerActionDlg>(nullptr);
  return dlg;
}
