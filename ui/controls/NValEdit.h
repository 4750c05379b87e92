#pragma once
// Number-entry fields. The field holds a number, not a text: digits are typed like on a
// calculator, the value is shown right-aligned with thousands separators, an optional leading
// character (a currency sign), a minus sign in its own colour and a fixed or free number of
// decimals within a maximum number of digits.
//
// TNValEditBase holds everything both fields share and works on an 80-bit value; TNValEdit
// (floating value, rates and fractions) and TNValEditC (NValEditC.h, money held as Currency)
// only differ in their limits and in how a text becomes a number.
//
// Platform notes:
// - Right alignment is QLineEdit's own alignment.
// - The input method is switched off for the field (WA_InputMethodEnabled off and the
//   number-only hints), which is how "closed whenever the field gets the focus" reads on
//   Linux: an input method cannot be opened in the field at all; a running composition is
//   reset when the field gets the focus.
// - Refused keys beep through QApplication::beep (BeepHook replaces it in tests).
// - Enter and Esc: without EnterNext the field leaves Enter to the window (its default
//   button) and, after restoring the saved value on Esc, passes Esc on as well, so a dialog's
//   cancel button still answers; with EnterNext the field keeps both keys.

#include "platform/rtl/Colors.h"

#include <QLineEdit>

#include <functional>

class QMenu;

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

class TNValEditBase : public QLineEdit {
  Q_OBJECT

 public:
  explicit TNValEditBase(QWidget* parent = nullptr);

  int MaxDigits() const { return FMaxDigits; }
  void SetMaxDigits(int value);
  bool PrmtNegative() const { return FPrmtNegative; }
  void SetPrmtNegative(bool value);
  int FixDecimal() const { return FFixDecimal; }
  void SetFixDecimal(int value);
  bool DelAllClear() const { return FDelAllClear; }
  void SetDelAllClear(bool value) { FDelAllClear = value; }
  QChar LeadingChar() const { return FLeadingChar; }
  void SetLeadingChar(QChar value);
  bool ZeroDisplay() const { return FZeroDisplay; }
  void SetZeroDisplay(bool value);
  bool PutAComma() const { return FPutAComma; }
  void SetPutAComma(bool value);
  bool EnterNext() const { return FEnterNext; }
  void SetEnterNext(bool value) { FEnterNext = value; }
  bool ArrowNext() const { return FArrowNext; }
  void SetArrowNext(bool value) { FArrowNext = value; }
  TColor MinusColor() const { return FMinusColor; }
  void SetMinusColor(TColor value);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool value) { FAutoSelect = value; }
  bool ReadOnly() const { return isReadOnly(); }
  void SetReadOnly(bool value) { setReadOnly(value); }

  // The font colour as set from outside; while a negative value shows, the field keeps
  // MinusColor on screen and remembers this one for values that are not negative.
  TColor FontColor() const { return FFontColor; }
  void SetFontColor(TColor value);
  // The colour actually on screen.
  TColor ShownColor() const { return FShownColor; }

  // The displayed text. Text written from outside is read as a number and shown as the field
  // would show that number.
  QString Text() const { return text(); }
  void SetText(const QString& value);
  void setText(const QString& value) { SetText(value); }

  // Clipboard operations (the keys Ctrl+V, Ctrl+X, Ctrl+Z and the context menu use them).
  void PasteFromClipboard();
  void CutToClipboard();
  void ClearSelection();
  void UndoEdit();

  TNotifyEvent OnChange, OnClick, OnDblClick, OnEnter, OnExit;
  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;

  // Replaces the beep of refused keys (tests count them); empty means QApplication::beep.
  static std::function<void()> BeepHook;

 protected:
  long double RawValue() const { return FValue; }
  long double RawSavedValue() const { return FSavedValue; }
  // The writer of the value: applies sign, limits and decimals and renders the text.
  void SetRawValue(long double v);
  // Run by each concrete class at the end of its constructor: renders the initial value.
  void Loaded();

  // What the two fields differ in.
  virtual int MaxDigitsLimit() const = 0;    // highest accepted MaxDigits
  virtual int FixDecimalLimit() const = 0;   // highest accepted FixDecimal
  virtual int FreeDecimalLimit() const = 0;  // decimals typed with free decimals, -1 no limit
  virtual long double ZeroThresholdFloor() const = 0;
  virtual long double StoreRounding(long double v) const = 0;  // every stored value goes through it
  virtual bool ConvertNumber(const QString& text, long double& value) const = 0;

  // Text to number as paste, undo and outside text read it: 0 for anything not a number.
  long double TextToNumber(const QString& text) const;

  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void ComputeLimits(long double& max, long double& min) const;
  void Render();
  void Render(long double r);
  void ShowText(const QString& text);
  void ClearValue();
  void Beep();
  void HandleChar(QChar ch);
  void TypeMinus();
  void TypePoint();
  void TypeDigit(int d);
  void KeyBackspace();
  void KeyDelete();
  bool ShowingNegative() const;
  void ApplyShownColor(TColor color);

  int FMaxDigits = 9;
  bool FPrmtNegative = true;
  int FFixDecimal = -1;
  bool FDelAllClear = false;
  QChar FLeadingChar = u' ';
  bool FZeroDisplay = false;
  long double FValue = 0;
  bool FPutAComma = true;
  bool FEnterNext = false;
  bool FArrowNext = false;
  TColor FMinusColor = clWindowText;
  bool FAutoSelect = true;

  int FDigitCount = 0;
  int FDecimalCount = 0;
  bool FPointTyped = false;
  bool FMinusPending = false;
  long double FSavedValue = 0;
  bool FFromMouse = false;
  bool FDoubleClicked = false;
  bool FTextReady = false;
  TColor FPlusColor = clWindowText;
  bool FColorGuard = false;
  TColor FFontColor = clWindowText;
  TColor FShownColor = clWindowText;
  bool FLoading = true;
  bool FWholeSelectedAtPress = false;
};

// The field with a floating value: rates and other fractional quantities.
class TNValEdit : public TNValEditBase {
  Q_OBJECT

 public:
  explicit TNValEdit(QWidget* parent = nullptr);

  long double Value() const { return RawValue(); }
  void SetValue(long double value) { SetRawValue(value); }

 protected:
  int MaxDigitsLimit() const override { return 15; }
  int FixDecimalLimit() const override { return MaxDigits() - 1; }
  int FreeDecimalLimit() const override { return -1; }
  long double ZeroThresholdFloor() const override { return 0; }
  long double StoreRounding(long double v) const override { return v; }
  bool ConvertNumber(const QString& text, long double& value) const override;
};
