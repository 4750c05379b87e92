/*
 * Edits one cash book entry on a private copy, FItem. Execute copies the caller's entry in,
 * FillControls shows it, and the handlers connected in the constructor write each change of a
 * control straight into FItem. Only when the dialog closes with mrOk is FItem copied back, so
 * cancelling needs no undo. FFilling is set while code fills the controls, so that the signals
 * this causes are not taken for input. The dialog itself saves nothing to the database; that is
 * left to its caller.
 */
#include "backoffice/cost/VesmarCostDlg.h"

#include "frontdesk/cashbook/DModuleCost.h"
#include "frontdesk/cashbook/VesmarCostClasses.h"
#include "backoffice/cost/VesmarMoneyDlg.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/HistoryComboBox.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/dates/XvTimeEditor.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// would otherwise be visible in this file only.
const QString CostMemoHistoryKey = QStringLiteral("Software\\RiZavore\\Vesmar_J\\History");

namespace {

const QString kCostNoChoice = QStringLiteral("（指定なし）");

QLabel* CostDlgLabel(QWidget* parent, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

// The line whose object is the record (no line added when missing).
void SelectCostDlgObject(QComboBox* combo, const void* record) {
  int found = -1;
  for (int i = 1; i < combo->count() && record; ++i)
    if (combo->itemData(i).value<void*>() == record) found = i;
  combo->setCurrentIndex(found);
}

}  // namespace

TCostDlg::TCostDlg(QWidget* parent) : TCustomSmallDlg(parent), FItem(TCostItem::New()) {
  setObjectName(QStringLiteral("CostDlg"));
  setWindowTitle(QStringLiteral("経費管理"));
  auto* body = new QWidget;
  auto* outer = new QVBoxLayout(body);
  GroupCost = new QGroupBox(QStringLiteral("経費入力"), body);
  GroupCost->setObjectName(QStringLiteral("GroupCost"));
  outer->addWidget(GroupCost);
  auto* grid = new QGridLayout(GroupCost);

  ComboCostKind = new QComboBox(GroupCost);
  ComboCostKind->setObjectName(QStringLiteral("ComboCostKind"));
  ComboCostKind->setMaxVisibleItems(20);
  grid->addWidget(CostDlgLabel(GroupCost, QStringLiteral("項目：")), 0, 0);
  grid->addWidget(ComboCostKind, 0, 1, 1, 2);

  auto* direction = new QHBoxLayout;
  RadioIn = new QRadioButton(QStringLiteral("入金"), GroupCost);
  RadioIn->setObjectName(QStringLiteral("RadioIn"));
  // The tag is the CostType value itself: the click handler further down copies it into FItem, 1
  // for money in and -1 for money out.
  RadioIn->setProperty("Tag", 1);
  RadioOut = new QRadioButton(QStringLiteral("出金"), GroupCost);
  RadioOut->setObjectName(QStringLiteral("RadioOut"));
  RadioOut->setProperty("Tag", -1);
  LabelMorningMoney = new QLabel(QStringLiteral("朝釣銭"), GroupCost);
  LabelMorningMoney->setObjectName(QStringLiteral("LabelMorningMoney"));
  ButtonYesterdayMoney = new TXvButton(GroupCost);
  ButtonYesterdayMoney->setObjectName(QStringLiteral("ButtonYesterdayMoney"));
  ButtonYesterdayMoney->SetCaption(QStringLiteral("前日のレジ金を繰越"));
  ButtonYesterdayMoney->setMinimumWidth(150);
  for (QWidget* w : {static_cast<QWidget*>(RadioIn), static_cast<QWidget*>(RadioOut),
                     static_cast<QWidget*>(LabelMorningMoney), static_cast<QWidget*>(ButtonYesterdayMoney)})
    direction->addWidget(w);
  direction->addStretch();
  grid->addLayout(direction, 1, 1, 1, 2);

  EBoxPrice = new TNValEditC(GroupCost);
  EBoxPrice->setObjectName(QStringLiteral("EBoxPrice"));
  EBoxPrice->SetPutAComma(true);
  // The amount is entered without a sign; the direction is held apart from it in CostType.
  EBoxPrice->SetPrmtNegative(false);
  EBoxPrice->SetMaxDigits(10);
  EBoxPrice->SetEnterNext(true);
  ButtonBrowse = new TXvButton(GroupCost);
  ButtonBrowse->setObjectName(QStringLiteral("ButtonBrowse"));
  ButtonBrowse->SetCaption(QStringLiteral("貨幣で入力"));
  ButtonBrowse->setMinimumWidth(100);
  grid->addWidget(CostDlgLabel(GroupCost, QStringLiteral("金額：")), 2, 0);
  grid->addWidget(EBoxPrice, 2, 1);
  grid->addWidget(ButtonBrowse, 2, 2);

  ComboMemo = new THistoryComboBox(GroupCost);
  ComboMemo->setObjectName(QStringLiteral("ComboMemo"));
  ComboMemo->SetMaxHistory(20);
  ComboMemo->SetSaveKey(CostMemoHistoryKey);
  ComboMemo->setMaxVisibleItems(99);
  ComboMemo->setMinimumWidth(260);
  grid->addWidget(CostDlgLabel(GroupCost, QStringLiteral("摘要：")), 3, 0);
  grid->addWidget(ComboMemo, 3, 1, 1, 2);

  ComboStaff = new QComboBox(GroupCost);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  ComboStaff->setMaxVisibleItems(20);
  grid->addWidget(CostDlgLabel(GroupCost, QStringLiteral("担当者：")), 4, 0);
  grid->addWidget(ComboStaff, 4, 1, 1, 2);

  auto* when = new QHBoxLayout;
  DBoxDate = new TDateTimePicker(GroupCost);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  DBoxDate->SetFormat(QStringLiteral("yyyy'年'MM'月'dd'日（'ddd'）'"));
  TBoxTime = new TXvTimeEditor(GroupCost);
  TBoxTime->setObjectName(QStringLiteral("TBoxTime"));
  TBoxTime->SetHourFormat(QStringLiteral("0\"時\""));
  TBoxTime->SetMinuteFormat(QStringLiteral("0\"分\""));
  TBoxTime->SetMinuteInterval(1);
  when->addWidget(DBoxDate);
  when->addWidget(TBoxTime);
  when->addStretch();
  grid->addWidget(CostDlgLabel(GroupCost, QStringLiteral("日時：")), 5, 0);
  grid->addLayout(when, 5, 1, 1, 2);

  LabelInfo = new QLabel(GroupCost);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  grid->addWidget(LabelInfo, 6, 1, 1, 2);
  LabelID = new QLabel(GroupCost);
  LabelID->setObjectName(QStringLiteral("LabelID"));
  LabelID->hide();
  grid->setColumnStretch(1, 1);
  outer->addStretch();
  SetBodyWidget(body);
  resize(460, 400);

  // Each control writes into the working copy as it changes.
  connect(ComboCostKind, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FFilling || index < 0) return;
    FItem->CostKind = static_cast<TNumberedObject*>(ComboCostKind->itemData(index).value<void*>());
  });
  connect(ComboStaff, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FFilling || index < 0) return;
    FItem->Staff = static_cast<TStaff*>(ComboStaff->itemData(index).value<void*>());
  });
  // QRadioButton emits clicked for user actions but not for setChecked, so FillControls can set
  // the buttons without a check of FFilling here.
  for (QRadioButton* radio : {RadioIn, RadioOut})
    connect(radio, &QRadioButton::clicked, this,
            [this, radio] { FItem->CostType = static_cast<int8_t>(radio->property("Tag").toInt()); });
  EBoxPrice->OnChange = [this](QObject*) {
    if (!FFilling) FItem->Price = EBoxPrice->Value();
  };
  connect(ComboMemo, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (!FFilling) FItem->Memo = text;
  });
  DBoxDate->OnChange = [this](QObject*) { FItem->Date = DBoxDate->Date(); };
  TBoxTime->OnTimeChange = [this](QObject*) { FItem->Time = TBoxTime->Time(); };
  ButtonBrowse->OnClick = [this](QObject*) { ButtonBrowseClick(); };
  ButtonYesterdayMoney->OnClick = [this](QObject*) { ButtonYesterdayMoneyClick(); };
  // Enter moves the focus on from these controls through eventFilter; the amount box has its own
  // SetEnterNext for that.
  for (QWidget* w : {static_cast<QWidget*>(ComboCostKind), static_cast<QWidget*>(RadioIn),
                     static_cast<QWidget*>(RadioOut), static_cast<QWidget*>(ComboStaff)})
    w->installEventFilter(this);
}

// Defined here, where TCostItem is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
TCostDlg::~TCostDlg() = default;

void TCostDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("経費項目の入力"));
  // With mrNone the button does not close the dialog by itself; ButtonOKClick decides, and calls
  // done only once a category is chosen.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  ComboMemo->LoadHistory();
}

void TCostDlg::FormShow() {
  TCustomSmallDlg::FormShow();
  EBoxPrice->setFocus();
}

bool TCostDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      focusNextChild();
      // Returning true consumes the key, so that Enter does not also reach the dialog and press
      // its default button.
      return true;
    }
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

void TCostDlg::FillControls() {
  // Needed from the first clear on: an empty QComboBox selects its first added line, which would
  // write the null no-choice pointer into FItem->CostKind before that field is shown.
  FFilling = true;
  ComboCostKind->clear();
  ComboCostKind->addItem(kCostNoChoice, QVariant::fromValue<void*>(nullptr));
  if (CostKindList)
    for (TNumberedObject* kind : *CostKindList)
      ComboCostKind->addItem(kind->GetCaption(), QVariant::fromValue<void*>(kind));
  ComboStaff->clear();
  ComboStaff->addItem(kCostNoChoice, QVariant::fromValue<void*>(nullptr));
  if (WorkingStaffs)
    for (TStaff* staff : *WorkingStaffs)
      ComboStaff->addItem(staff->GetFullName(), QVariant::fromValue<void*>(staff));

  // Decided once per fill; picking another category later does not switch between the radio
  // buttons and the carry-over button. For a morning float CostType stays as the entry brought it.
  const bool morning = FItem->IsMorningMoney();
  LabelMorningMoney->setVisible(morning);
  ButtonYesterdayMoney->setVisible(morning);
  RadioIn->setVisible(!morning);
  RadioOut->setVisible(!morning);
  if (!morning) (FItem->CostType == 1 ? RadioIn : RadioOut)->setChecked(true);

  EBoxPrice->SetValue(FItem->Price);
  ComboMemo->SetText(FItem->Memo);
  SelectCostDlgObject(ComboCostKind, FItem->CostKind);
  SelectCostDlgObject(ComboStaff, FItem->Staff);
  LabelID->setText(QString::number(FItem->ID()));
  DBoxDate->SetDate(FItem->Date);
  TBoxTime->SetTime(FItem->Time);
  LabelInfo->clear();
  FFilling = false;
}

// Returns true only after OK, and item is untouched until then. The memo joins the history at the
// same point, so cancelled texts are not remembered.
bool TCostDlg::Execute(TCostItem* item) {
  FItem->Assign(item);
  FillControls();
  if (ShowModal() != mrOk) return false;
  item->Assign(FItem.get());
  ComboMemo->AddHistory();
  return true;
}

void TCostDlg::ButtonBrowseClick() {
  TMoneyDlg* money = GetMoneyDlg();
  // The value is read back from the box, so FItem holds what the box accepted rather than the raw
  // total.
  if (money->Execute()) EBoxPrice->SetValue(money->GetTotal()), FItem->Price = EBoxPrice->Value();
}

// Carries over the register money of the last earlier day with entries, counted back from the date
// set in the dialog, not from today. Cash sales of 50,000 and a balance of -8,000 give 42,000.
// With sales of 5,000 the result would be -3,000, so a message appears and amount and memo stay as
// they were. Without a current shop nothing happens.
void TCostDlg::ButtonYesterdayMoneyClick() {
  if (!CurrentShop) return;
  const int shopID = CurrentShop->ID();
  TDModuleCost* dm = GetDModuleCost();
  const TDateTime lastDay = dm->GetLastCostDateBefore(shopID, shopID, FItem->Date);
  if (lastDay == 0) {
    // The shop's first day with entries: nothing to carry over.
    EBoxPrice->SetValue(Currency());
    FItem->Price = Currency();
    LabelInfo->setText(QStringLiteral("これより前の入出金がないため繰越金は0円です"));
    return;
  }
  const Currency amount = dm->GetCashSalesOfDay(shopID, shopID, lastDay) + dm->GetCostBalanceOfDay(shopID, shopID, lastDay);
  if (amount < Currency()) {
    ShowMessage(FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), lastDay) +
                QStringLiteral("のレジ金がマイナスのため繰越できません。金額を直接入力してください"));
    return;
  }
  EBoxPrice->SetValue(amount);
  FItem->Price = EBoxPrice->Value();
  // The memo handler is muted while the box is set, and FItem->Memo is then assigned directly.
  FFilling = true;
  ComboMemo->SetText(QStringLiteral("繰越金"));
  FFilling = false;
  FItem->Memo = QStringLiteral("繰越金");
  LabelInfo->setText(FormatDateTime(QStringLiteral("yyyy\"年\"m\"月\"d\"日\""), lastDay) + QStringLiteral("からの繰越金"));
}

void TCostDlg::ButtonOKClick() {
  // The category is the only field checked: an amount of 0 or an entry without a staff member
  // passes.
  if (!FItem->CostKind) {
    ShowMessage(QStringLiteral("項目を選択してください"));
    return;
  }
  done(mrOk);
}

TCostDlg* GetCostDlg() {
  // QPointer turns null when the dialog is destroyed, so the next call creates a new one instead
  // of returning a dangling pointer.
  static QPointer<TCostDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TCostDlg>();
  return dlg;
}
