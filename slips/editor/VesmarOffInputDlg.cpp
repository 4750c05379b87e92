/*
 * Runs a modal keypad dialog that returns a discount in yen, typed directly or worked out from a
 * percentage of a source amount. Typing in the box and presses on the keypad both end up in Value,
 * and the closing code picks the meaning: mrOk takes Value as yen, mrYes takes it as a rate that
 * Execute converts. Keys reach one shared handler from the box's event filter and from the dialog
 * itself. A single instance is built on first use and keeps its fields between runs, so callers
 * set the distribution choice before each Execute and read the result fields right after it.
 */
#include "slips/editor/VesmarOffInputDlg.h"
#include "slips/editor/SlipDialogsEntry.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Equals the eight digits the box accepts. The keypad computes on Value instead of typing into the
// box, so it has to test this bound itself.
constexpr int64_t OffInputMaxYen = 99999999;

// Integer division drops any fraction toward zero: 1,234.5 yen gives 1234.
int64_t OffInputWholeYen(Currency value) { return value.Raw() / Currency::Scale; }

}  // namespace

TOffInputDlg::TOffInputDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("OffInputDlg"));
  setWindowTitle(QStringLiteral("金額の入力"));
  resize(300, 330);

  LabelSourceCaption = new QLabel(QStringLiteral("元の金額："), this);
  LabelSourceCaption->setGeometry(16, 52, 70, 20);
  LabelSource = new QLabel(this);
  LabelSource->setObjectName(QStringLiteral("LabelSource"));
  LabelSource->setGeometry(90, 52, 190, 20);
  LabelSource->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  EditValue = new TNValEditC(this);
  EditValue->setObjectName(QStringLiteral("EditValue"));
  EditValue->setGeometry(16, 76, 264, 26);
  EditValue->SetMaxDigits(8);  // at most 99,999,999 yen
  EditValue->SetFixDecimal(0);
  EditValue->SetPrmtNegative(false);
  EditValue->SetZeroDisplay(true);
  // Value, not the box text, is what the keypad, the percent check and Execute read, so each edit
  // has to be copied into it.
  EditValue->OnChange = [this](QObject*) {
    Value = Currency(static_cast<long long>(OffInputWholeYen(EditValue->Value())));
  };
  EditValue->installEventFilter(this);

  // Keypad: rows 7-9, 4-6, 1-3, then 0 and 00; the right column holds OK (beside 4-6) and
  // Cancel (beside 0, 00) at the left edge of the percent button.
  const int left = 16, top = 110, w = 52, h = 36, gap = 4;
  const int rows[3][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int d = rows[r][c];
      auto* b = new TXvButton(this);
      b->setObjectName(QStringLiteral("Button%1").arg(d));
      b->SetCaption(QString::number(d));
      b->Tag = d;
      b->setGeometry(left + c * (w + gap), top + r * (h + gap), w, h);
      b->OnClick = [this, d](QObject*) { DigitButtonClick(d); };
      DigitButtons[static_cast<size_t>(d)] = b;
    }
  auto* zero = new TXvButton(this);
  zero->setObjectName(QStringLiteral("Button0"));
  zero->SetCaption(QStringLiteral("0"));
  zero->setGeometry(left, top + 3 * (h + gap), w, h);
  zero->OnClick = [this](QObject*) { DigitButtonClick(0); };
  DigitButtons[0] = zero;
  auto* zeros = new TXvButton(this);
  zeros->setObjectName(QStringLiteral("Button00"));
  zeros->SetCaption(QStringLiteral("00"));
  zeros->Tag = 10;
  zeros->setGeometry(left + w + gap, top + 3 * (h + gap), 2 * w + gap, h);
  zeros->OnClick = [this](QObject*) { DigitButtonClick(10); };
  DigitButtons[10] = zeros;

  const int col = left + 3 * (w + gap) + 8;
  ButtonYen = new TXvButton(this);
  ButtonYen->setObjectName(QStringLiteral("ButtonYen"));
  ButtonYen->SetCaption(QStringLiteral("円引き(+,-)"));
  ButtonYen->setGeometry(col, top, 96, h);
  ButtonYen->OnClick = [this](QObject*) { ButtonYenClick(); };
  ButtonPercent = new TXvButton(this);
  ButtonPercent->setObjectName(QStringLiteral("ButtonPercent"));
  ButtonPercent->SetCaption(QStringLiteral("％引き(E)"));
  ButtonPercent->setGeometry(col, top + 2 * (h + gap), 96, h);
  ButtonPercent->OnClick = [this](QObject*) { ButtonPercentClick(); };

  RGroupDivideType = new QGroupBox(QStringLiteral("分配方法"), this);
  RGroupDivideType->setObjectName(QStringLiteral("RGroupDivideType"));
  RGroupDivideType->setGeometry(16, top + 4 * (h + gap), 264, 40);
  RadioEqual = new QRadioButton(QStringLiteral("等分"), RGroupDivideType);
  RadioEqual->setGeometry(12, 16, 80, 20);
  RadioRatio = new QRadioButton(QStringLiteral("比率"), RGroupDivideType);
  RadioRatio->setGeometry(110, 16, 80, 20);
  // clicked is emitted for user clicks but not for setChecked, so Execute can preselect a radio
  // button without running this handler.
  connect(RadioEqual, &QRadioButton::clicked, this, [this] { RGroupDivideTypeClick(0); });
  connect(RadioRatio, &QRadioButton::clicked, this, [this] { RGroupDivideTypeClick(1); });
  RGroupDivideType->hide();
}

void TOffInputDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  DivideType = Environment ? Environment->OffInput.DivideType : 1;
  // The dialog's own bottom strip gives way to the keypad column.
  PanelDialogBottom->hide();
  // Qt hides a widget when its parent changes, hence the show() after each move out of the hidden
  // bottom strip.
  ButtonOK->setParent(this);
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonYenClick(); };
  ButtonOK->show();
  ButtonCancel->setParent(this);
  ButtonCancel->show();
  PlaceKeypadButtons();
}

// Repeats the constructor's layout numbers, so both must change together: the column starts at 16
// + 3 * 56 + 8 = 192, with OK at y 150 and Cancel at y 230.
void TOffInputDlg::PlaceKeypadButtons() {
  const int top = 110, h = 36, gap = 4;
  const int col = 16 + 3 * (52 + gap) + 8;
  ButtonOK->setGeometry(col, top + (h + gap), 96, h);
  ButtonCancel->setGeometry(col, top + 3 * (h + gap), 96, h);
}

void TOffInputDlg::resizeEvent(QResizeEvent* event) {
  TCustomSmallDlg::resizeEvent(event);
  // Runs after the base handler so that the keypad positions are the last ones set, and only once
  // ButtonOK is a direct child of the dialog.
  if (ButtonOK->parent() == this) PlaceKeypadButtons();
}

void TOffInputDlg::SetDivideTypeVisible(bool value) {
  FDivideTypeVisible = value;
  RGroupDivideType->setVisible(value);
}

// Returns true for either kind of result and false on cancel. A cancel does not restore Value or
// DivideType, so the fields count only after true. DivideType is stored in the settings for a yen
// result only.
bool TOffInputDlg::Execute(Currency source, Currency value) {
  SetHeaderText(QStringLiteral("値引き額を入力してください。"));
  Source = source;
  Value = Currency(static_cast<long long>(OffInputWholeYen(value)));
  OffRate = 0;
  LabelSource->setText(FormatCurr(QStringLiteral(",0"), Source));
  (DivideType == 0 ? RadioEqual : RadioRatio)->setChecked(true);
  RGroupDivideType->setVisible(FDivideTypeVisible);
  ShowValue();
  const int result = ShowModal();
  if (result == mrOk) {
    OffMode = 0;
    if (Environment) Environment->OffInput.DivideType = DivideType;
    SaveOffInputEnv(DivideType);
    return true;
  }
  if (result == mrYes) {
    OffMode = 1;
    // Value still holds the typed percentage here and is overwritten with yen below, so the rate
    // must be taken first.
    OffRate = static_cast<int>(OffInputWholeYen(Value));
    const int64_t raw = Source.Raw() * OffRate / 100;
    // Cuts the result to whole yen: 15% of 1,234 is 185.1, which becomes 185.
    Value = Currency::FromRaw(raw / Currency::Scale * Currency::Scale);
    return true;
  }
  return false;
}

void TOffInputDlg::ShowValue() { EditValue->SetValue(Value); }

void TOffInputDlg::showEvent(QShowEvent* event) {
  TCustomSmallDlg::showEvent(event);
  // The amount takes the keys at once: its text selected, so the first digit replaces it.
  EditValue->setFocus(Qt::OtherFocusReason);
  EditValue->selectAll();
}

// Shifts the amount left and appends: 12 with tag 5 gives 125, and with tag 10 gives 1200. A press
// that would pass the limit is ignored whole, as with "00" on 1,000,000.
void TOffInputDlg::DigitButtonClick(int tag) {
  const int64_t yen = OffInputWholeYen(Value);
  int64_t next = yen;
  if (tag >= 1 && tag <= 9)
    next = yen * 10 + tag;
  else if (tag == 0)
    next = yen * 10;
  else if (tag == 10)
    next = yen * 100;
  if (next > OffInputMaxYen) return;  // no more digits than a yen amount holds
  Value = Currency(static_cast<long long>(next));
  ShowValue();
  // Back in the amount box, behind its last digit: typing goes on where the keypad left it.
  if (isVisible()) EditValue->setFocus(Qt::OtherFocusReason);
  // Without this, a selection left in the box would make the next typed digit replace the amount
  // instead of extending it.
  EditValue->deselect();
  EditValue->setCursorPosition(static_cast<int>(EditValue->text().size()));
}

void TOffInputDlg::ButtonYenClick() { done(mrOk); }

void TOffInputDlg::ButtonPercentClick() {
  // 100 itself passes and discounts the full source amount; 0 passes too and gives a zero
  // discount.
  if (OffInputWholeYen(Value) > 100) {
    ShowWarning(QStringLiteral("割引率は100％以下で入力してください"));
    return;
  }
  done(mrYes);
}

void TOffInputDlg::RGroupDivideTypeClick(int index) { DivideType = static_cast<uint8_t>(index); }

// Returns true when the key is used up, which stops the box or the dialog from handling it
// further.
bool TOffInputDlg::HandleKey(QKeyEvent* event) {
  const int key = event->key();
  const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    ButtonPercentClick();
  } else if (keypad && key == Qt::Key_Plus) {
    // While the distribution choice is visible the key is still swallowed, so no "+" reaches the
    // box.
    if (!FDivideTypeVisible) ButtonYenClick();
  } else if (key == Qt::Key_Escape) {
    done(mrCancel);
  } else {
    return false;  // digits, Backspace and the rest: the amount box's own
  }
  return true;
}

void TOffInputDlg::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event)) return;
  // The focus on a button: the digit keys and Backspace still edit the amount.
  const int key = event->key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    DigitButtonClick(key - Qt::Key_0);
  } else if (key == Qt::Key_Backspace) {
    // Integer division removes the last digit: 123 becomes 12, and 5 becomes 0.
    Value = Currency(static_cast<long long>(OffInputWholeYen(Value) / 10));
    ShowValue();
    EditValue->setFocus(Qt::OtherFocusReason);
    EditValue->deselect();
  }
}

// Sees the box's key presses before the box does, so Enter and Escape act on the dialog while the
// amount has the focus.
bool TOffInputDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EditValue && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event)))
    return true;
  return TCustomSmallDlg::eventFilter(watched, event);
}

namespace {
// The QPointer turns null when the dialog is destroyed by whichever route, so the next
// OffInputDlg() call builds a new one.
QPointer<TOffInputDlg>& OffInputDlgSlot() {
  static QPointer<TOffInputDlg> dialog;
  return dialog;
}
}  // namespace

TOffInputDlg* OffInputDlg() {
  QPointer<TOffInputDlg>& dialog = OffInputDlgSlot();
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TOffInputDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// Deleting a null pointer does nothing, so this may be called when no dialog was ever built.
void FreeOffInputDlg() { delete OffInputDlgSlot().data(); }

// Leaves input untouched when the dialog is cancelled.
bool InputSlipDiscount(Currency amount, Currency value, bool withDivideType, TSlipDiscountInput& input) {
  TOffInputDlg* dlg = OffInputDlg();
  dlg->SetDivideTypeVisible(withDivideType);
  if (!dlg->Execute(amount, value)) return false;
  input.Value = dlg->Value;
  input.OffMode = dlg->OffMode;
  input.OffRate = dlg->OffRate;
  input.DivideType = dlg->DivideType;
  return true;
}
