/*
 * Keeps a number in FValue and draws the edit line from it, so the text is a result and not where
 * typing lands. Typed characters go from keyPressEvent through HandleChar to the typing methods,
 * which change FValue and the digit counters, then call Render. Values from code or paste go
 * through SetRawValue, which applies the limits and recounts the digits. Render builds the text;
 * ShowText writes it and fires OnChange. The counters, FPointTyped and FMinusPending hold what a
 * number cannot express, such as a trailing point or lone minus, and must change together with
 * FValue.
 */
#include "ui/controls/NValEdit.h"

#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/WidthMap.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <cmath>

std::function<void()> TNValEditBase::BeepHook;

namespace {

// The decimals are optional, so no trailing zeros appear and the length of the formatted text can
// serve as a digit count.
const QString kDigitPattern = QStringLiteral("0.##############");

// The sign of the exponent belongs to the prefix: "1.0e" with 3 gives 1000, "5.0e-" with 3 gives
// 0.005.
long double PowerOfTen(const QString& prefix, int exponent) {
  long double v = 0;
  TryStrToFloat(prefix + QString::number(exponent), v);
  return v;
}

// "%-*.*f": the value with the given decimals, no separators, read back as a number.
long double Denoise(long double v, int decimals) {
  long double r = 0;
  TryStrToFloat(FloatToStrFixed(v, decimals, false), r);
  return r;
}

bool IsYenOrDollar(QChar c) { return c == u'$' || c == u'\\' || c == QChar(0x00A5); }

}  // namespace

TNValEditBase::TNValEditBase(QWidget* parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText | Qt::ImhPreferLatin);
  setDragEnabled(false);
  setAcceptDrops(false);
  ApplyShownColor(FFontColor);
}

// Has to be called from the concrete class: SetRawValue uses the pure virtual limits, which cannot
// be reached while the base constructor runs. FLoading is cleared first because Render returns at
// once while it is set, and OnChange is set aside so that the initial text is not reported as a
// change.
void TNValEditBase::Loaded() {
  FDigitCount = 0;
  FDecimalCount = 0;
  FPointTyped = false;
  FMinusPending = false;
  FFromMouse = false;
  FDoubleClicked = false;
  FTextReady = false;
  FLoading = false;
  TNotifyEvent change;
  std::swap(change, OnChange);
  SetRawValue(FValue);
  std::swap(change, OnChange);
  FSavedValue = FValue;
}

void TNValEditBase::Beep() {
  if (BeepHook)
    BeepHook();
  else
    QApplication::beep();
}

// ---- properties ----------------------------------------------------------------------

void TNValEditBase::SetMaxDigits(int value) {
  // A refused value is dropped silently. MaxDigits must stay above FixDecimal so that at least one
  // integer digit remains.
  if (value < 1 || value > MaxDigitsLimit() || value <= FFixDecimal) return;
  FMaxDigits = value;
  const QString s = FormatFloat(kDigitPattern, std::fabs(FValue));
  const int p = s.indexOf(u'.');
  const int integerDigits = p < 0 ? s.size() : p;
  const int decimals = std::max(p < 0 ? 0 : int(s.size()) - p - 1, FFixDecimal);
  // The value is set again only when it no longer fits; fixed decimals count in full, so 12 with
  // FixDecimal 2 needs four digits.
  if (integerDigits + decimals > value) SetRawValue(FValue);
}

void TNValEditBase::SetPrmtNegative(bool value) {
  FPrmtNegative = value;
  if (!value && FValue < 0) SetRawValue(-FValue);
}

void TNValEditBase::SetFixDecimal(int value) {
  // -1 stands for free decimals; choosing it leaves the value and its text as they are.
  FFixDecimal = std::clamp(value, -1, FixDecimalLimit());
  if (FFixDecimal < 0) return;
  // Cut, not round: keep the first n decimals of the digits as they are.
  QString s = FormatFloat(kDigitPattern, std::fabs(FValue));
  const int p = s.indexOf(u'.');
  // With FixDecimal 2, 1.239 has its point at index 1, so the first 1 + 1 + 2 = 4 characters,
  // 1.23, are kept. The digits come from the absolute value; the sign is put back below.
  if (p >= 0) s = FFixDecimal == 0 ? s.left(p) : s.left(p + 1 + FFixDecimal);
  long double cut = 0;
  TryStrToFloat(s, cut);
  SetRawValue(FValue < 0 ? -cut : cut);
}

void TNValEditBase::SetLeadingChar(QChar value) {
  // A space means no leading character, so control characters switch it off.
  FLeadingChar = value.unicode() < 0x20 ? QChar(u' ') : value;
  if (parentWidget()) SetRawValue(FValue);
}

void TNValEditBase::SetPutAComma(bool value) {
  FPutAComma = value;
  SetRawValue(FValue);
}

void TNValEditBase::SetZeroDisplay(bool value) {
  FZeroDisplay = value;
  Render();
}

void TNValEditBase::SetMinusColor(TColor value) {
  FMinusColor = value;
  Render();
}

// A minus typed before any digit leaves FValue at negative zero, which does not compare below
// zero; FMinusPending covers that case.
bool TNValEditBase::ShowingNegative() const { return FValue < 0 || FMinusPending; }

void TNValEditBase::ApplyShownColor(TColor color) {
  FColorGuard = true;
  FShownColor = color;
  QPalette pal = palette();
  pal.setColor(QPalette::Text, ToQColor(color));
  setPalette(pal);
  FColorGuard = false;
}

void TNValEditBase::SetFontColor(TColor value) {
  FFontColor = value;
  // Equal colours count as no separate minus colour, so both follow the font colour. Once they
  // differ, a new font colour leaves FMinusColor alone.
  if (FMinusColor == FPlusColor) {
    FMinusColor = value;
    FPlusColor = value;
    ApplyShownColor(value);
  } else if (ShowingNegative()) {
    FPlusColor = value;
    ApplyShownColor(FMinusColor);
  } else {
    FPlusColor = value;
    ApplyShownColor(value);
  }
}

// ---- value and rendering -------------------------------------------------------------

void TNValEditBase::ComputeLimits(long double& max, long double& min) const {
  // With 9 digits and free decimals the range is 5e-9 to 999999999. With 2 fixed decimals, max is
  // 10000000 - 0.01 = 9999999.99 and min is 0.005, half a unit of the last decimal.
  const int m = FMaxDigits;
  const int f = FFixDecimal;
  if (f < 0) {
    max = PowerOfTen(QStringLiteral("1.0e"), m) - 1;
    min = PowerOfTen(QStringLiteral("5.0e-"), m);
  } else {
    max = PowerOfTen(QStringLiteral("1.0e"), m - f) - PowerOfTen(QStringLiteral("1.0e-"), f);
    min = PowerOfTen(QStringLiteral("5.0e-"), f + 1);
  }
  min = std::max(min, ZeroThresholdFloor());
}

void TNValEditBase::SetRawValue(long double v) {
  v = StoreRounding(v);
  long double max = 0, min = 0;
  ComputeLimits(max, min);
  FMinusPending = false;
  long double a = std::fabs(v);
  // When negatives are not permitted the sign is dropped and the size kept: -5 is stored as 5.
  if (v < 0 && FPrmtNegative) FMinusPending = true;
  // min is above zero, so zero itself also leaves here. Render(0) then resets FDigitCount, as no
  // point is set.
  if (a < min) {
    FDecimalCount = 0;
    FPointTyped = false;
    FValue = FMinusPending ? -a : a;
    Render(0);  // the small value stays stored but shows as zero
    return;
  }
  // Too large a value is capped at the limit, not refused.
  if (a >= max) a = max;
  const int m = FMaxDigits;
  const int f = FFixDecimal;
  QString s = FormatFloat(kDigitPattern, a);
  int p = s.indexOf(u'.');
  // The allowance is MaxDigits plus one character for the point. With MaxDigits 4 and free
  // decimals, 120.05 is cut to 120.0 and formatted again as 120, giving three digits and no
  // decimals. The cut text sets only the counters; FValue below is taken from a.
  if (p >= 0 && s.size() > m + 1) {
    long double shortened = 0;
    TryStrToFloat(s.left(m + 1), shortened);
    s = FormatFloat(kDigitPattern, shortened);
    p = s.indexOf(u'.');
  }
  if (p < 0) {
    FDecimalCount = f >= 0 ? f : 0;
    FDigitCount = s.size() + FDecimalCount;
  } else {
    FDecimalCount = f >= 0 ? f : int(s.size()) - p - 1;
    FDigitCount = p + FDecimalCount;
  }
  // Lets typing go on where the shown number ends: after 1.5 is set with free decimals, the digit
  // 2 makes 1.52.
  FPointTyped = FDecimalCount > 0;
  FValue = StoreRounding(FMinusPending ? -a : a);
  Render();
}

void TNValEditBase::Render() { Render(FValue); }

// r is passed apart from FValue so that a value under the display threshold can be drawn as zero
// without being lost.
void TNValEditBase::Render(long double r) {
  if (FLoading) return;
  if (FMinusColor != FPlusColor) ApplyShownColor(r < 0 || FMinusPending ? FMinusColor : FPlusColor);
  QString text;
  // A plain zero uses up no digits, so leading zeros do not count against MaxDigits.
  if (r == 0 && !FPointTyped) {
    FDigitCount = 0;
    FDecimalCount = 0;
    text = FZeroDisplay ? QStringLiteral("0") : QString();
  } else {
    // Negative zero is replaced by plain zero here; its minus comes from FMinusPending below.
    text = FloatToStrFixed(r == 0 ? 0.0L : r, FDecimalCount, FPutAComma);
    // With no decimals yet the formatted number has no point, so a point just typed is added by
    // hand: 12 shows as "12.".
    if (FPointTyped && FDecimalCount == 0 && FDigitCount < FMaxDigits) text += u'.';
  }
  text = Trim(text);
  if (FMinusPending && !text.contains(u'-')) text.prepend(u'-');
  // The leading character goes in front of the minus and is left out when the field shows nothing.
  // TextToNumber relies on this order and strips it before looking for a sign.
  if (FLeadingChar != u' ' && !(r == 0 && !FZeroDisplay && !FMinusPending && !FPointTyped)) {
    // The yen sign of the Japanese code page is the backslash byte; show it as the yen sign.
    text.prepend(FLeadingChar == u'\\' ? QChar(0x00A5) : FLeadingChar);
  }
  ShowText(text);
}

void TNValEditBase::ShowText(const QString& text) {
  FTextReady = false;
  const bool changed = text != QLineEdit::text();
  if (changed) QLineEdit::setText(text);
  FTextReady = true;
  setCursorPosition(text.size());
  if (changed) {
    // QLineEdit::setText clears the modified flag, so it is set again. A new value that gives the
    // same text fires no OnChange.
    setModified(true);
    if (OnChange) OnChange(this);
  }
}

// Does not touch the text; the caller has to render.
void TNValEditBase::ClearValue() {
  FValue = 0;
  FDigitCount = 0;
  FDecimalCount = 0;
  FPointTyped = false;
  FMinusPending = false;
}

long double TNValEditBase::TextToNumber(const QString& text) const {
  QString s = ToHalfWidth(text);
  if (!s.isEmpty()) {
    // With a leading character set, only that one is removed, the backslash also matching the yen
    // sign. Without one, a dollar, yen or backslash is removed.
    if (FLeadingChar != u' ') {
      if (s[0] == FLeadingChar || (FLeadingChar == u'\\' && IsYenOrDollar(s[0]) && s[0] != u'$'))
        s.remove(0, 1);
    } else if (IsYenOrDollar(s[0])) {
      s.remove(0, 1);
    }
  }
  const int point = s.indexOf(u'.');
  const int integerEnd = point < 0 ? int(s.size()) : point;
  const int signLength = !s.isEmpty() && (s[0] == u'+' || s[0] == u'-') ? 1 : 0;
  int commas = 0;
  for (int i = int(s.size()) - 1; i >= 0; --i) {
    const QChar c = s[i];
    const bool allowed = c == u'+' || c == u'-' || c == u'.' || c == u',' || (c >= u'0' && c <= u'9');
    if (!allowed) return 0;
    if (c == u',') {
      // In "1,234,567" the integer part ends at 9 and the commas stand 8 and 4 before it.
      // "1234,567" passes this test too and fails at the count below, where (8 - 0 - 1 - 1) / 3 =
      // 2 groups are expected and one comma was found.
      if (i >= integerEnd || i == 0 || (integerEnd - i) % 4 != 0) return 0;
      ++commas;
    }
  }
  // Groups of three: checked only when the text has separators, so "1234" stays 1234; the
  // sign is not counted as an integer digit, so "-123,456" reads as it is shown.
  if (commas > 0 && commas != (integerEnd - signLength - commas - 1) / 3) return 0;
  const QString plain = s.left(integerEnd).remove(u',') + s.mid(integerEnd);
  long double v = 0;
  // The character test accepts signs and points at any position, so a text like "1-2" is left to
  // ConvertNumber to judge.
  if (!ConvertNumber(plain, v)) return 0;
  return v;
}

void TNValEditBase::SetText(const QString& value) {
  // Before the first render, or without a parent, the text is written as it is and FValue stays
  // unchanged.
  if (FTextReady && parentWidget()) {
    SetRawValue(TextToNumber(value));
    setCursorPosition(text().size());
  } else {
    QLineEdit::setText(value);
  }
}

// ---- clipboard -----------------------------------------------------------------------

void TNValEditBase::PasteFromClipboard() {
  const QString t = QApplication::clipboard()->text();
  // Replaces the whole number whatever the caret or selection; text that is no number gives 0.
  SetRawValue(t.isEmpty() ? 0 : TextToNumber(t));
}

void TNValEditBase::CutToClipboard() {
  QLineEdit::cut();
  // The whole value goes, even if only part of the text was selected.
  SetRawValue(0);
}

void TNValEditBase::ClearSelection() {
  QLineEdit::del();
  SetRawValue(0);
}

void TNValEditBase::UndoEdit() {
  QLineEdit::undo();
  SetRawValue(TextToNumber(QLineEdit::text()));
}

void TNValEditBase::contextMenuEvent(QContextMenuEvent* e) {
  // Replaces QLineEdit's own menu, whose actions would edit the text without changing FValue.
  QMenu menu(this);
  const bool ro = isReadOnly();
  const bool sel = hasSelectedText();
  menu.addAction(QStringLiteral("元に戻す(&U)"), this, [this] { UndoEdit(); })->setEnabled(!ro);
  menu.addSeparator();
  menu.addAction(QStringLiteral("切り取り(&T)"), this, [this] { CutToClipboard(); })->setEnabled(!ro && sel);
  menu.addAction(QStringLiteral("コピー(&C)"), this, [this] { copy(); })->setEnabled(sel);
  menu.addAction(QStringLiteral("貼り付け(&P)"), this, [this] { PasteFromClipboard(); })->setEnabled(!ro);
  menu.addAction(QStringLiteral("削除(&D)"), this, [this] { ClearSelection(); })->setEnabled(!ro && sel);
  menu.addSeparator();
  menu.addAction(QStringLiteral("すべて選択(&A)"), this, [this] { selectAll(); });
  menu.exec(e->globalPos());
}

// ---- keys ----------------------------------------------------------------------------

void TNValEditBase::keyPressEvent(QKeyEvent* e) {
  // The clipboard keys travel as their control characters, as the typed-character path
  // sees them.
  if (e->matches(QKeySequence::Copy)) return HandleChar(QChar(3));
  if (e->matches(QKeySequence::Paste)) return HandleChar(QChar(0x16));
  if (e->matches(QKeySequence::Cut)) return HandleChar(QChar(0x18));
  if (e->matches(QKeySequence::Undo)) return HandleChar(QChar(0x1A));
  const bool ro = isReadOnly();
  switch (e->key()) {
    case Qt::Key_Backspace:
      if (!ro) KeyBackspace();
      return;
    case Qt::Key_Delete:
      if (!ro) KeyDelete();
      return;
    case Qt::Key_Escape:
      // Goes back to the value the field had when it got the focus.
      if (!ro) SetRawValue(FSavedValue);
      if (!FEnterNext) e->ignore();
      return;
    case Qt::Key_Home:
      selectAll();
      return;
    // Swallowed because digits are added at the end, whatever the caret position.
    case Qt::Key_Left:
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (FEnterNext) {
        focusNextPrevChild(true);
        return;
      }
      break;
    case Qt::Key_Down:
      if (FArrowNext) {
        focusNextPrevChild(true);
        return;
      }
      break;
    case Qt::Key_Up:
      if (FArrowNext) {
        focusNextPrevChild(false);
        return;
      }
      break;
    default:
      break;
  }
  // Keys handled above do not reach OnKeyDown. A handler stops a key by setting it to 0; another
  // code has no effect, since the event itself is used from here on.
  int key = e->key();
  if (OnKeyDown) {
    OnKeyDown(this, key, e->modifiers());
    if (key == 0) return;
  }
  const QString t = e->text();
  if (!t.isEmpty() && t[0].isPrint() && !(e->modifiers() & Qt::ControlModifier)) return HandleChar(t[0]);
  if (!t.isEmpty() && !t[0].isPrint() && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter &&
      e->key() != Qt::Key_Tab) {
    HandleChar(t[0]);  // other control characters: seen by OnKeyPress, then ignored
    return;
  }
  QLineEdit::keyPressEvent(e);  // Right, End, Enter without EnterNext ...
}

void TNValEditBase::keyReleaseEvent(QKeyEvent* e) {
  int key = e->key();
  if (OnKeyUp) OnKeyUp(this, key, e->modifiers());
  QLineEdit::keyReleaseEvent(e);
}

void TNValEditBase::HandleChar(QChar ch) {
  // The handler may change the character, and the changed one is acted on: turning a comma into a
  // point types a point. A null character cancels the key.
  if (OnKeyPress) {
    OnKeyPress(this, ch);
    if (ch.isNull()) return;
  }
  const bool ro = isReadOnly();
  switch (ch.unicode()) {
    case 3:
      copy();
      return;
    case 0x16:
      if (!ro) PasteFromClipboard();
      return;
    case 0x18:
      if (!ro) CutToClipboard();
      return;
    case 0x1A:
      if (!ro) UndoEdit();
      return;
    default:
      break;
  }
  // Copying works in a read-only field; typing stops here.
  if (ro) return;
  if (ch == u'-') return TypeMinus();
  if (ch == u'.') return TypePoint();
  if (ch >= u'0' && ch <= u'9') return TypeDigit(ch.unicode() - u'0');
}

void TNValEditBase::TypeMinus() {
  if (!FPrmtNegative) return Beep();
  // Over a selection the minus starts a new number, and FMinusPending keeps the lone "-" visible
  // while the value is zero.
  if (hasSelectedText()) ClearValue();
  FMinusPending = !FMinusPending;
  FValue = -FValue;
  Render();
}

void TNValEditBase::TypePoint() {
  if (FFixDecimal == 0) {
    FPointTyped = false;
    FDecimalCount = 0;
    return Beep();
  }
  if (hasSelectedText()) {
    // Unlike a digit, a point typed over a selection keeps a pending minus.
    const bool minus = FMinusPending;
    ClearValue();
    FMinusPending = minus;
  }
  if (FDigitCount < FMaxDigits) {
    // In an empty field the point shows as "0.", and that zero counts as a digit.
    if (FDigitCount == 0) FDigitCount = 1;
    if (FPointTyped)
      Beep();
    else
      FPointTyped = true;
    Render();
  } else {
    Beep();
  }
}

// Works on a copy of the value and tests the counters afterwards, so a refused digit restores them
// and beeps with FValue unchanged.
void TNValEditBase::TypeDigit(int d) {
  if (hasSelectedText()) {
    ClearValue();
    // Shows the cleared field first, so OnChange can run once for the clearing and again for the
    // digit.
    Render();
  }
  const int m = FMaxDigits;
  const int f = FFixDecimal;
  const int oldDigits = FDigitCount;
  const int oldDecimals = FDecimalCount;
  const bool negative = FValue < 0 || FMinusPending;
  long double v = FValue;
  const bool decimal = FPointTyped;
  if (!decimal) {
    // Drops a stored fraction that is not shown: with FixDecimal 2, 0.001 shows as zero, and
    // typing 5 gives 5.
    v = std::trunc(v);
    if (FDigitCount == 1 && v == 0) FDigitCount = 0;
    // Digits move a negative number away from zero: -12 and 3 give -120 - 3 = -123.
    v = negative ? v * 10 - d : v * 10 + d;
  } else {
    ++FDecimalCount;
    // For 1.2 and the digit 5 the decimal count becomes 2, so 5 / 100 is added, giving 1.25.
    const long double step = d / PowerOfTen(QStringLiteral("1.0e"), FDecimalCount);
    v = negative ? v - step : v + step;
  }
  if (decimal && FDecimalCount == 1 && FValue == 0)
    FDigitCount = 2;
  else
    FDigitCount += 1;
  if (FDigitCount > m) {
    FDigitCount = m;
    FDecimalCount = oldDecimals;
    return Beep();
  }
  if (!decimal) {
    // Fixed decimals reserve their places: with 9 digits and 2 decimals, the eighth integer digit
    // is refused.
    if (f >= 0 && FDigitCount > m - f) {
      FDigitCount = m - f;
      return Beep();
    }
  } else {
    const int limit = f >= 0 ? f : FreeDecimalLimit();
    if (limit >= 0 && FDecimalCount > limit) {
      FDecimalCount = f >= 0 ? f : oldDecimals;
      FDigitCount = oldDigits;
      return Beep();
    }
  }
  // Adding decimal steps in binary leaves tiny errors; reading the number back at its shown
  // decimals stops them building up.
  FValue = StoreRounding(Denoise(v, FDecimalCount));
  if (FValue == 0 && negative) FValue = -0.0L;
  Render();
}

void TNValEditBase::KeyBackspace() {
  if (hasSelectedText()) {
    ClearValue();
    return Render();
  }
  // No digits are left, so this removes what else may show, such as a lone minus.
  if (FDigitCount < 1) {
    ClearValue();
    return Render();
  }
  // Removes the last digit through the text without separators: 12.34 becomes "12.3" with one
  // decimal.
  QString s = FloatToStrFixed(FValue, FDecimalCount, false);
  if (FValue == 0 && FMinusPending) s.prepend(u'-');
  s.chop(1);
  FDigitCount -= 1;
  if (FDecimalCount > 0) {
    FDecimalCount -= 1;
  } else {
    FPointTyped = false;
    FMinusPending = false;
  }
  long double v = 0;
  if (!s.isEmpty() && s != QStringLiteral("-")) {
    // After the last decimal goes, "12." is read as 12; FPointTyped stays set, so the point
    // remains on screen.
    if (s.endsWith(u'.')) s.chop(1);
    TryStrToFloat(s, v);
  }
  FValue = StoreRounding(v);
  Render();
}

void TNValEditBase::KeyDelete() {
  // Delete does not remove single digits: it clears the whole number, or does nothing.
  if (hasSelectedText() || FDelAllClear) {
    ClearValue();
    Render();
  }
}

// ---- focus and mouse -----------------------------------------------------------------

void TNValEditBase::focusInEvent(QFocusEvent* e) {
  FSavedValue = FValue;
  QGuiApplication::inputMethod()->reset();
  FFromMouse = e->reason() == Qt::MouseFocusReason;
  QLineEdit::focusInEvent(e);
  // After a mouse click the selection is left to mouseReleaseEvent, which would otherwise undo it.
  if (FAutoSelect && !FFromMouse)
    selectAll();
  else if (!FFromMouse)
    setCursorPosition(text().size());
  if (OnEnter) OnEnter(this);
}

void TNValEditBase::focusOutEvent(QFocusEvent* e) {
  FSavedValue = FValue;
  // Tidies unfinished typing before OnExit runs: "12." becomes "12", a lone minus disappears, and
  // with FixDecimal 2 a typed 12 becomes 12.00.
  SetRawValue(FValue);
  QLineEdit::focusOutEvent(e);
  FFromMouse = false;
  if (OnExit) OnExit(this);
}

void TNValEditBase::mousePressEvent(QMouseEvent* e) {
  // Must be read before QLineEdit handles the press, which drops the selection.
  FWholeSelectedAtPress = !text().isEmpty() && selectedText() == text();
  FDoubleClicked = false;
  QLineEdit::mousePressEvent(e);
}

void TNValEditBase::mouseReleaseEvent(QMouseEvent* e) {
  QLineEdit::mouseReleaseEvent(e);
  if (!FDoubleClicked && e->button() == Qt::LeftButton) {
    if (FWholeSelectedAtPress) {
      selectAll();
    } else {
      // A selection made by dragging is dropped and the caret returns to the end, where typing
      // takes effect.
      deselect();
      setCursorPosition(text().size());
    }
    if (OnClick) OnClick(this);
  }
  FDoubleClicked = false;
}

void TNValEditBase::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends this event in place of a second press, so the flag lasts until the release that
  // follows; that release then keeps the selection and skips OnClick.
  FDoubleClicked = true;
  QLineEdit::mouseDoubleClickEvent(e);
  if (OnDblClick) OnDblClick(this);
}

// ---- TNValEdit -----------------------------------------------------------------------

TNValEdit::TNValEdit(QWidget* parent) : TNValEditBase(parent) { Loaded(); }

bool TNValEdit::ConvertNumber(const QString& text, long double& value) const {
  return TryStrToFloat(text, value);
}
