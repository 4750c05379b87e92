/*
 * Takes or corrects the payment of one slip in a modal dialog that is kept and used again. Execute
 * resets the state of the last run, SetSlip fills the boxes from the slip, and UpdateAmounts keeps
 * gift, card, cash and change in step while the user types. OK writes the boxes back to the slip,
 * then opens the drawer, prints the receipt and calls OnPaid. A new payment may stay on screen for
 * a countdown, and from then on it can no longer be cancelled. FUpdating marks changes made by the
 * code, so that their signals do not reach the slip.
 */
#include "slips/settle/PayDlg.h"
#include "slips/settle/PaymentEntry.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "slips/settle/CashDrawer.h"
#include "slips/settle/ReceiptForms.h"
#include "slips/settle/RollReceipt.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString PayDlgMoney(Currency value) { return Format(QStringLiteral("%m"), {value}); }

QLabel* PayDlgValueLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

QLineEdit* PayDlgAmountEdit(QWidget* parent, const QString& name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  edit->setAlignment(Qt::AlignRight);
  return edit;
}

// Null without an Environment, so callers test the result and fall back to defaults of their own.
const TSlipEnv* PayDlgSlipEnv() { return Environment ? &Environment->Slip : nullptr; }

}  // namespace

TPayDlg::TPayDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PayDlg"));
  setWindowTitle(QStringLiteral("料金の精算"));
  setWindowFlags(windowFlags() | Qt::Tool);
  setMinimumSize(424, 540);
  auto* layout = new QVBoxLayout(this);

  LabelCustomer = new QLabel(this);
  QFont big = LabelCustomer->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  LabelCustomer->setFont(big);
  layout->addWidget(LabelCustomer);

  auto* totals = new QGridLayout;
  totals->addWidget(new QLabel(QStringLiteral("料金小計"), this), 0, 0);
  LabelSubTotal = PayDlgValueLabel(this);
  totals->addWidget(LabelSubTotal, 0, 1);
  LabelTaxCaption = new QLabel(this);
  totals->addWidget(LabelTaxCaption, 1, 0);
  LabelTax = PayDlgValueLabel(this);
  totals->addWidget(LabelTax, 1, 1);
  totals->addWidget(new QLabel(QStringLiteral("お支払い総額"), this), 2, 0);
  LabelTotal = PayDlgValueLabel(this);
  LabelTotal->setFont(big);
  totals->addWidget(LabelTotal, 2, 1);
  totals->addWidget(new QLabel(QStringLiteral("お支払方法"), this), 3, 0);
  ComboPayMethod = new QComboBox(this);
  // The entries stand in the order of their pay method numbers, because StorePayment saves the
  // current index itself and UpdateAmounts takes index 1 as card.
  ComboPayMethod->addItem(GetPayMethodName(0, true), 0);
  ComboPayMethod->addItem(GetPayMethodName(1, true), 1);
  totals->addWidget(ComboPayMethod, 3, 1);
  layout->addLayout(totals);

  PanelGift = new QFrame(this);
  PanelGift->setFrameShape(QFrame::StyledPanel);
  auto* gift = new QGridLayout(PanelGift);
  LabelGiftCaption = new QLabel(PanelGift);
  gift->addWidget(LabelGiftCaption, 0, 0);
  EditGift = PayDlgAmountEdit(PanelGift, QStringLiteral("EditGift"));
  gift->addWidget(EditGift, 0, 1);
  gift->addWidget(new QLabel(QStringLiteral("残額"), PanelGift), 1, 0);
  LabelAmountDue = PayDlgValueLabel(PanelGift);
  gift->addWidget(LabelAmountDue, 1, 1);
  layout->addWidget(PanelGift);

  PanelCard = new QFrame(this);
  PanelCard->setFrameShape(QFrame::StyledPanel);
  auto* card = new QGridLayout(PanelCard);
  card->addWidget(new QLabel(QStringLiteral("カード支払"), PanelCard), 0, 0);
  EditCard = PayDlgAmountEdit(PanelCard, QStringLiteral("EditCard"));
  card->addWidget(EditCard, 0, 1);
  card->addWidget(new QLabel(QStringLiteral("現金支払"), PanelCard), 1, 0);
  EditCash = PayDlgAmountEdit(PanelCard, QStringLiteral("EditCash"));
  card->addWidget(EditCash, 1, 1);
  layout->addWidget(PanelCard);

  PanelPayment = new QFrame(this);
  PanelPayment->setFrameShape(QFrame::StyledPanel);
  auto* payment = new QGridLayout(PanelPayment);
  payment->addWidget(new QLabel(QStringLiteral("お預り金額"), PanelPayment), 0, 0);
  EditReceived = PayDlgAmountEdit(PanelPayment, QStringLiteral("EditReceived"));
  payment->addWidget(EditReceived, 0, 1);
  payment->addWidget(new QLabel(QStringLiteral("おつり"), PanelPayment), 1, 0);
  LabelChange = PayDlgValueLabel(PanelPayment);
  LabelChange->setFont(big);
  payment->addWidget(LabelChange, 1, 1);
  payment->addWidget(new QLabel(QStringLiteral("レジ担当者"), PanelPayment), 2, 0);
  ComboStaff = new QComboBox(PanelPayment);
  payment->addWidget(ComboStaff, 2, 1);
  layout->addWidget(PanelPayment);
  // Why OK waits: the staff read what to type instead of a grey button.
  LabelOKHint = new QLabel(this);
  LabelOKHint->setObjectName(QStringLiteral("LabelOKHint"));
  LabelOKHint->setWordWrap(true);
  LabelOKHint->setStyleSheet(QStringLiteral("color: #C00000;"));
  layout->addWidget(LabelOKHint);

  LabelCountDown = new QLabel(this);
  LabelCountDown->setStyleSheet(QStringLiteral("color: #ff0000; font-weight: bold;"));
  layout->addWidget(LabelCountDown);
  CheckPrintReceipt = new QCheckBox(QStringLiteral("レシートを印刷する"), this);
  CheckOffWithTax = new QCheckBox(QStringLiteral("値引き額を税込みで印字"), this);
  layout->addStretch();
  layout->addWidget(CheckPrintReceipt);
  layout->addWidget(CheckOffWithTax);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  ButtonOK = new QPushButton(QStringLiteral("OK"), this);
  ButtonCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  for (QPushButton* b : {ButtonOK, ButtonCancel}) {
    // Without auto-default, Enter does not press whichever button Qt would choose; eventFilter
    // decides what the key does in the amount boxes.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);

  TimerCountDown = new QTimer(this);
  // One tick a second, so Count in TimerCountDownTimer is the number of seconds gone by.
  TimerCountDown->setInterval(1000);

  for (QLineEdit* edit : {EditGift, EditCard, EditCash, EditReceived}) {
    edit->installEventFilter(this);
    // textEdited fires for typing only, not for setText. UpdateAmounts can therefore rewrite the
    // other boxes without being called again for each of them.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { UpdateAmounts(edit); });
  }
  // currentIndexChanged also fires when the code fills or sets a combo box, which is why both
  // handlers end up testing FUpdating.
  connect(ComboPayMethod, &QComboBox::currentIndexChanged, this, [this] { ComboPayMethodChange(); });
  connect(ComboStaff, &QComboBox::currentIndexChanged, this, [this] { ComboStaffChange(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(TimerCountDown, &QTimer::timeout, this, [this] { TimerCountDownTimer(); });
}

TPayDlg::~TPayDlg() = default;

// Strips thousands commas and the yen sign in its full-width, half-width and backslash forms, so
// "¥1,200" reads as 1200. An empty box counts as 0 and succeeds; false means that the rest is not
// a number.
bool TPayDlg::ReadAmount(const QLineEdit* edit, Currency& value) {
  QString text = edit->text();
  text.remove(u',').remove(QChar(0xFFE5)).remove(u'\\').remove(QChar(0x00A5));
  text = text.trimmed();
  if (text.isEmpty()) {
    value = 0;
    return true;
  }
  return TryStrToCurr(text, value);
}

void TPayDlg::WriteAmount(QLineEdit* edit, Currency value) {
  edit->setText(FormatCurr(QStringLiteral(",0"), value));
}

// Enter walks through the amount boxes like Tab, and in the received box it confirms the payment
// if OK is enabled. Returning true consumes the key, so the dialog does not handle it a second
// time.
bool TPayDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == EditReceived) {
        if (ButtonOK->isEnabled()) ButtonOKClick();
      } else {
        focusNextChild();
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TPayDlg::SetCancelEnabled(bool value) { ButtonCancel->setEnabled(value); }

void TPayDlg::SetSlip(TVesmarSlip* slip) {
  Slip = slip;
  // Clearing and refilling ComboStaff fires ComboStaffChange. Without this flag that would set the
  // slip's SlipStaff to null before it is read further down.
  FUpdating = true;
  ComboStaff->clear();
  ComboStaff->addItem(QStringLiteral("（指定なし）"), 0);
  if (ShopStaffList)
    for (int i = 0; i < ShopStaffList->Count(); ++i) {
      TStaff* staff = ShopStaffList->GetItem(i);
      ComboStaff->addItem(staff->GetFullName(), staff->ID());
    }
  const TCustomer* customer = slip->Customer();
  LabelCustomer->setText(!customer || customer->IsShopCustomer()
                             ? QStringLiteral("上様")
                             : customer->GetFullName() + QStringLiteral(" 様"));
  // The slip's sales (kind 1): with the tax included, the price with its tax.
  LabelSubTotal->setText(PayDlgMoney(slip->GetSales(1)));
  switch (slip->TaxType) {
    case 1:
      LabelTaxCaption->setText(QStringLiteral("消費税"));
      LabelTax->setText(PayDlgMoney(slip->GetSales(2)));
      break;
    // Included tax stands in brackets: it is already part of the subtotal above and adds nothing
    // to the total.
    case 2:
      LabelTaxCaption->setText(QStringLiteral("（消費税）"));
      LabelTax->setText(u'（' + PayDlgMoney(slip->GetSales(2)) + u'）');
      break;
    default:
      LabelTaxCaption->clear();
      LabelTax->clear();
      break;
  }
  LabelTotal->setText(PayDlgMoney(slip->GetSales(3)));
  ComboPayMethod->setCurrentIndex(slip->PayMethod == 1 ? 1 : 0);
  // Set here as well as in ComboPayMethodChange, because no signal comes when the index stays the
  // same as for the slip before.
  PanelCard->setVisible(ComboPayMethod->currentIndex() == 1);
  TotalWithTax = slip->GetSales(3);
  // The gift part comes off first; card and cash share what is left. A total of 5,400 with 400 in
  // gift vouchers leaves 5,000 due.
  AmountDue = TotalWithTax - slip->GetSpecialOff();
  WriteAmount(EditReceived, slip->ReceivedMoney);
  LabelChange->clear();
  ButtonOK->setText(QStringLiteral("OK"));
  LabelCountDown->clear();
  WriteAmount(EditCard, slip->GetCardSales());
  WriteAmount(EditCash, slip->GetCashSales());
  WriteAmount(EditGift, slip->GetSpecialOff());
  // A staff member missing from the shop's list gives -1 and shows as the first entry. The slip
  // keeps its own value until the user picks another, since FUpdating blocks the handler.
  const int staffIndex = slip->SlipStaff ? ComboStaff->findData(slip->SlipStaff->ID()) : 0;
  ComboStaff->setCurrentIndex(staffIndex > 0 ? staffIndex : 0);
  const TSlipEnv* env = PayDlgSlipEnv();
  const QString giftCaption =
      env && !env->GiftCaption.isEmpty() ? env->GiftCaption : QStringLiteral("商品券");
  LabelGiftCaption->setText(giftCaption + QStringLiteral("支払"));
  // A slip that already carries a gift amount shows the panel even with the setting off; otherwise
  // the difference between total and amount due would have no visible cause.
  PanelGift->setVisible((env && env->EnabledGift) || slip->GetSpecialOff() > Currency(0));
  FUpdating = false;
  // Runs after the flag is cleared, as UpdateAmounts returns at once while it is set.
  UpdateAmounts(nullptr);
}

// Recomputes the split after a change. The box the user typed in is left alone and a counterpart
// takes the difference; null means no box was edited, and the split is set afresh. Nothing is
// stored in the slip here.
void TPayDlg::UpdateAmounts(QLineEdit* changed) {
  if (FUpdating || !Slip) return;
  Currency gift, cash, card, received;
  // A text that is not a number leaves the other figures as they are; OK waits until every
  // box holds a number, so a mistyped box is never stored as 0.
  if (!ReadAmount(EditGift, gift) || !ReadAmount(EditCash, cash) || !ReadAmount(EditCard, card) ||
      !ReadAmount(EditReceived, received)) {
    LabelChange->clear();
    ButtonOK->setEnabled(false);
    LabelOKHint->setText(QStringLiteral("金額の欄に数字でない文字があります。金額は数字で入力してください。"));
    return;
  }
  FUpdating = true;
  AmountDue = TotalWithTax - gift;
  LabelAmountDue->setText(FormatCurr(QStringLiteral(",0"), AmountDue));
  const bool cardMethod = ComboPayMethod->currentIndex() == 1;
  if (!changed) {
    // A correction starts from the split stored in the slip. A new payment puts the whole amount
    // due on the chosen method, so switching the method discards a split typed before.
    if (EditPayment) {
      cash = Slip->GetCashSales();
      card = Slip->GetCardSales();
    } else if (cardMethod) {
      card = AmountDue;
      cash = 0;
    } else {
      cash = AmountDue;
      card = 0;
    }
    WriteAmount(EditCash, cash);
    WriteAmount(EditCard, card);
  } else if (changed == EditCash) {
    // With 9,000 due, typing 2,000 as cash sets the card box to 7,000; the branch below does the
    // same the other way round.
    card = AmountDue - cash;
    WriteAmount(EditCard, card);
  } else if (changed == EditCard) {
    cash = AmountDue - card;
    WriteAmount(EditCash, cash);
  } else if (changed == EditGift) {
    // A new gift amount is balanced by the card when paying by card, and by cash otherwise. With
    // 10,000 in total and 2,000 in cash, a gift of 1,000 makes the card 7,000 and the cash stays
    // 2,000. When paying in cash with no card part, the cash becomes 9,000.
    if (cardMethod) {
      card = AmountDue - cash;
      WriteAmount(EditCard, card);
    }
    cash = AmountDue - card;
    WriteAmount(EditCash, cash);
  }
  Currency change;
  // With nothing to pay in cash there is no money to receive, so the received box is locked and
  // its content does not hold OK back.
  if (cardMethod && cash <= Currency(0)) {
    EditReceived->setEnabled(false);
    change = 0;
  } else {
    EditReceived->setEnabled(true);
    // Change is counted against the cash part only. For 5,000 in cash, 10,000 received gives 5,000
    // back; 3,000 received gives -2,000, which disables OK and puts the missing 2,000 in the hint.
    change = received - cash;
  }
  LabelChange->setText(change >= Currency(0) ? PayDlgMoney(change) : QString());
  ButtonOK->setEnabled(change >= Currency(0));
  LabelOKHint->setText(change >= Currency(0)
                           ? QString()
                           : QStringLiteral("お預り金額が現金のお支払より %1 円足りません。お預り金額を入力してください。")
                                 .arg(FormatCurr(QStringLiteral(",0"), Currency(0) - change)));
  FUpdating = false;
}

void TPayDlg::ComboPayMethodChange() {
  PanelCard->setVisible(ComboPayMethod->currentIndex() == 1);
  UpdateAmounts(nullptr);
}

void TPayDlg::ComboStaffChange() {
  if (FUpdating || !Slip) return;
  const int id = ComboStaff->currentData().toInt();
  // The full staff list is searched first. The shop's list is the fallback, since the combo box
  // was filled from it. The choice goes into the slip at once, not with OK.
  Slip->SlipStaff = id > 0 && AllStaffList ? AllStaffList->FindByID(id) : nullptr;
  if (id > 0 && !Slip->SlipStaff && ShopStaffList) Slip->SlipStaff = ShopStaffList->FindByID(id);
}

// The results of ReadAmount are not tested here: ButtonOKClick comes this far only with OK
// enabled, and UpdateAmounts disables it while a box does not hold a number.
void TPayDlg::StorePayment() {
  Currency gift, cash, card, received;
  ReadAmount(EditGift, gift);
  ReadAmount(EditCash, cash);
  ReadAmount(EditCard, card);
  ReadAmount(EditReceived, received);
  Slip->SetPayMethod(ComboPayMethod->currentIndex());
  Slip->SetSpecialOff(gift);
  Slip->SetCashSales(cash);
  Slip->SetCardSales(card);
  Slip->ReceivedMoney = received;
}

void TPayDlg::ButtonOKClick() {
  // While the countdown runs the payment is already stored, so a second press only closes the
  // dialog. Going on would open the drawer and print again.
  if (TimerCountDown->isActive()) {
    TimerCountDown->stop();
    accept();
    return;
  }
  if (!Slip || !ButtonOK->isEnabled()) return;
  StorePayment();
  bool closeNow = true;
  // Only a new payment sets Paid and may wait. A correction closes straight after the steps below
  // and stays cancellable until then.
  if (!EditPayment) {
    Paid = true;
    ButtonCancel->setEnabled(false);
    if (WaitSec > 0) {
      closeNow = false;
      LabelCountDown->setText(QString::number(WaitSec) + QStringLiteral("秒後に閉じます"));
      Count = 0;
      TimerCountDown->start();
      ButtonOK->setText(QStringLiteral("すぐ閉じる"));
    }
  }
  // The test for Environment matters, because the member OpenCashDrawer uses it without checking.
  if (Environment && Environment->CashDrawer.Enabled) OpenCashDrawer();
  if (!CheckPrintReceipt->isHidden() && CheckPrintReceipt->isChecked()) PrintReceipt();
  if (OnPaid) OnPaid(this);
  if (closeNow) accept();
}

// With WaitSec 5 the label starts at 5, shows 4 after the first tick, and the dialog closes on the
// fifth.
void TPayDlg::TimerCountDownTimer() {
  ++Count;
  if (Count >= WaitSec) {
    TimerCountDown->stop();
    accept();
  }
  LabelCountDown->setText(QString::number(WaitSec - Count) + QStringLiteral("秒後に閉じます"));
}

// Escape and the window's close button arrive here too, not just Cancel. Once Paid is set they
// must give Accepted, or the caller would take a finished payment for a cancelled one.
void TPayDlg::reject() {
  // A payment that has been taken closes with OK.
  if (Paid) {
    TimerCountDown->stop();
    accept();
    return;
  }
  QDialog::reject();
}

// A drawer that does not open is logged and shown but not passed on, as the payment is already in
// the slip and the receipt must still follow.
void TPayDlg::OpenCashDrawer() {
  try {
    ::OpenCashDrawer(Environment->CashDrawer, Environment->ProgramDir, OnDrawerPortOpened);
  } catch (const ECashDrawerError& e) {
    AddErrorLogLine(QStringLiteral(" [TPayDlg.OpenCashDrawer] ") + e.Detail());
    ShowError(e.Message());
  }
}

bool TPayDlg::AskReceiptPreview() {
  return Dialogs().MessageDlg(QStringLiteral("レシートを印刷できるプリンタがありません。\r\n\r\n"
                                             "レシートのプレビューを表示しますか？\r\n"
                                             "（プレビューからPDFファイルに保存できます）"),
                              TMsgDlgType::mtConfirmation, mbYes | mbNo) == mrYes;
}

// Types 3 and 4 have forms of their own; other values go to the roll receipt. Without a usable
// printer each route offers a preview instead. Errors end here, so OnPaid and the closing of the
// dialog still follow in ButtonOKClick.
void TPayDlg::PrintReceipt() {
  const int type = Environment ? Environment->Slip.ReceiptType : 0;
  // The countdown waits while a preview is open.
  const bool counting = TimerCountDown->isActive();
  // Otherwise a tick could accept the dialog underneath an open preview. Count is kept, so the
  // countdown goes on from the second it had reached.
  TimerCountDown->stop();
  try {
    TFormLRPreview* form = nullptr;
    QString formName;
    if (type == 3) {
      TFormReceiptForDorvel* dorvel = ReceiptForDorvelForm();
      dorvel->SetSlip(Slip);
      form = dorvel;
      formName = QStringLiteral("TFormReceiptForDorvel");
    } else if (type == 4) {
      // Type 4 can only have come from Environment, so the pointer is set here.
      Environment->Receipt.OffWithTax = CheckOffWithTax->isChecked();
      TFormReceiptLetterSize* letter = ReceiptLetterSizeForm();
      letter->SetSlip(Slip);
      form = letter;
      formName = QStringLiteral("TFormReceiptLetterSize");
    }
    if (form && PrinterAvailable(*form->LightRep1.Printer())) {
      form->Print();
    } else if (form) {
      if (AskReceiptPreview()) {
        form->Preview();
        Dialogs().ExecForm(*form, formName);
      }
    } else {
      const bool wide = Environment && Environment->Slip.ReceiptIsWide;
      if (!PrintRollReceipt(Slip, wide) && AskReceiptPreview()) {
        TFormPreview* preview = FormPreview();
        preview->SetTitle(QStringLiteral("レシート"));
        preview->SetMetafile(RollReceiptPicture(Slip, wide));
        preview->Execute();
        // An empty picture replaces the receipt, so the preview form does not hold on to it after
        // closing.
        preview->SetMetafile(QPicture());
      }
    }
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TPayDlg.PrintReceipt] ") + QString::fromUtf8(e.what()));
    ShowError(QStringLiteral("レシートを印刷できませんでした。\r\nプリンタの電源と用紙を確認してください。"));
  }
  if (counting) TimerCountDown->start();
}

// Brings back the last size and place within limits: at least 424 wide, and at least 570 high
// unless the screen is lower. A stored position below 1 means centred, so a width of 424 on a 1920
// wide area gives left 748. A position beyond the area goes back to 0.
void TPayDlg::RestoreBounds() {
  const TPayDialogEnv bounds = Environment ? Environment->PayDialog : TPayDialogEnv();
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const int w = std::max(bounds.Last_Width, 424);
  const int h = std::min(std::max(bounds.Last_Height, 570), area.height());
  int left = bounds.Last_Left < 1 ? (area.width() - w) / 2 : bounds.Last_Left;
  if (left > area.width() || left < 0) left = 0;
  int top = bounds.Last_Top < 1 ? (area.height() - h) / 2 : bounds.Last_Top;
  if (top > area.height() || top < 0) top = 0;
  setGeometry(left, top, w, h);
}

void TPayDlg::StoreBounds() {
  if (!Environment) return;
  // A failure to save the bounds is only logged, so it cannot cost the caller the result of the
  // payment.
  try {
    SavePayDialogEnv(x(), y(), width(), height());
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TPayDlg.SavePayDialogEnv] ") + QString::fromUtf8(e.what()));
  }
}

// Shows the dialog for one slip and returns true when the payment was confirmed. The instance is
// shared between calls, so what the last run left behind is reset first. EditPayment has to be set
// before SetSlip, which uses it through UpdateAmounts to choose the first split.
bool TPayDlg::Execute(TVesmarSlip* slip, bool editPayment) {
  EditPayment = editPayment;
  TotalWithTax = 0;
  Paid = false;
  Count = 0;
  TimerCountDown->stop();
  const TSlipEnv* env = PayDlgSlipEnv();
  WaitSec = env ? env->PayDialogWaitSec : 0;
  CheckPrintReceipt->setHidden(!env || env->ReceiptType == 0);
  // Ticked for a new payment, but not for a correction, where another receipt is printed only on
  // request.
  CheckPrintReceipt->setChecked(!editPayment);
  const bool offWithTax = Environment && Environment->CompanyID == 190;
  CheckOffWithTax->setHidden(!offWithTax);
  if (!offWithTax) CheckOffWithTax->setChecked(false);
  SetSlip(slip);
  SetCancelEnabled(true);
  RestoreBounds();
  const int result = Dialogs().ExecForm(*this, QStringLiteral("TPayDlg"));
  TimerCountDown->stop();
  // Paid counts even if the dialog ended without Accepted, because the slip already holds the
  // payment.
  const bool ok = result == QDialog::Accepted || Paid;
  if (ok) slip->OutTime = Now();
  StoreBounds();
  // The callback belongs to this run only; kept, it would fire for the next slip.
  OnPaid = nullptr;
  return ok;
}

TPayDlg* PayDlg() {
  // QPointer turns null if the dialog is deleted elsewhere, and the next call then makes a new one
  // instead of returning a dangling pointer.
  static QPointer<TPayDlg> instance;
  if (!instance) instance = new TPayDlg(nullptr);
  return instance;
}

bool PayNewSlipInDialog(TVesmarSlip* slip, const std::function<void()>& onPaid) {
  TPayDlg* dlg = PayDlg();
  // Capturing onPaid by reference is sound because Execute is modal and clears OnPaid before it
  // returns. The callback runs while the dialog is still open, ahead of any countdown ticks.
  dlg->OnPaid = [&onPaid](TPayDlg* sender) {
    if (sender) sender->SetCancelEnabled(false);
    if (onPaid) onPaid();
  };
  const bool paid = dlg->Execute(slip, false);
  dlg->OnPaid = nullptr;
  return paid;
}
