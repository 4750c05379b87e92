#pragma once
// TXvButton: the push button of every form, an owner-painted panel with a glyph, a caption,
// hover colours and frame, sounds on hover and click, a modal result for its form, Enter/Esc
// like a standard default/cancel button, a drop-down menu and child buttons sharing its
// area. TXvPanel: the matching panel with a painted frame, a placed caption and an optional
// hover highlight. TXvModalForm: the modal form that buttons give their modal result to.
//
// Colours are $00BBGGRR numbers (platform/rtl/Colors.h) turned into QColor when painting.
// Sounds: there is no sound back-end in the stack (no Qt Multimedia); the sound file names
// are kept and handed to Dialogs().PlaySoundFile, which stays silent.
// Enter and Esc: one application event filter routes them on every window that holds
// TXvButtons: Enter (no Shift, Ctrl or Alt) clicks the focused TXvButton, or else the
// window's Default one; Esc clicks the Cancel one. Multi-line text editors keep their Enter.
// Accelerator characters ("&") are underlined but do not click the button.

#include "platform/rtl/Colors.h"
#include "ui/controls/ImeMode.h"

#include <QDialog>
#include <QFont>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

enum TXvButtonType { btDefault, btFlat, btHotTrack };
enum TXvTextLayout { tlTop, tlCenter, tlBottom };
enum TXvButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TXvChildButtonLayout { cblVert, cblHorz, cblTileVert, cblTileHorz };
enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TBorderStyle { bsNone, bsSingle };

// A font with its colour, as the original's fonts carry one.
struct TXvButtonFont {
  QFont Font;
  TColor Color = clWindowText;
};

using TNotifyEvent = std::function<void(QObject* sender)>;
using TXvButtonChildButtonClickEvent = std::function<void(QObject* sender, int AIndex)>;

// The program-wide default sound files copied by every new button (filled at start-up from
// [GUI] WavDir + EnterWaveFileName / ClickWaveFileName).
extern QString DefaultEnterSoundFile;
extern QString DefaultClickSoundFile;
// [GUI] WavDir with a trailing delimiter, then the two file names.
void SetDefaultButtonSounds(const QString& wavDir, const QString& enterFile, const QString& clickFile);

// A modal form with the original's ModalResult: a click on a button with a modal result
// sets it, and the form closes after the click unless the handler set it back to mrNone.
class TXvModalForm : public QDialog {
 public:
  explicit TXvModalForm(QWidget* parent = nullptr);
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int value) { FModalResult = value; }
  // Shows the form through the dialog service; gives the modal result (closing = mrCancel).
  virtual int ShowModal();
  void done(int r) override;
  void reject() override;

 protected:
  // A form larger than the screen's work area is made to fit it (ScreenArea.h).
  void showEvent(QShowEvent* event) override;

 private:
  int FModalResult = 0;
};

class TXvButton;

// Owns its buttons: clearing or destroying the list frees them.
class TXvButtonList {
 public:
  TXvButtonList() = default;
  ~TXvButtonList() { Clear(); }
  TXvButtonList(const TXvButtonList&) = delete;
  TXvButtonList& operator=(const TXvButtonList&) = delete;
  void Add(TXvButton* button) { FItems.emplace_back(button); }
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  TXvButton* operator[](int index) const { return FItems[static_cast<size_t>(index)]; }
  // Takes a button out without freeing it.
  void Extract(TXvButton* button);

 private:
  std::vector<QPointer<TXvButton>> FItems;
};

// The shared drawing of the standard panel frame (outer bevel, border in the colour, inner
// bevel); gives the rectangle left inside.
QRect DrawPanelFrame(class QPainter& p, QRect r, TBevelCut outer, TBevelCut inner, int bevelWidth,
                     int borderWidth, TColor color);

class TXvButton : public QWidget {
  Q_OBJECT
 public:
  explicit TXvButton(QWidget* parent = nullptr);
  ~TXvButton() override;

  TXvButtonType ButtonType() const { return FButtonType; }
  void SetButtonType(TXvButtonType value);
  bool ShowRect() const { return FShowRect; }
  void SetShowRect(bool value) { FShowRect = value, update(); }
  TColor RectColor() const { return FRectColor; }
  void SetRectColor(TColor value) { FRectColor = value, update(); }
  TColor FocusRectColor() const { return FFocusRectColor; }
  void SetFocusRectColor(TColor value) { FFocusRectColor = value, update(); }
  TColor FocusColor() const { return FFocusColor; }
  void SetFocusColor(TColor value) { FFocusColor = value, update(); }
  TXvButtonFont& FocusFont() { return FFocusFont; }
  void SetFocusFont(const TXvButtonFont& value) { FFocusFont = value, update(); }
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool value) { FMultiLine = value, update(); }
  TXvTextLayout Layout() const { return FLayout; }
  void SetLayout(TXvTextLayout value) { FLayout = value, update(); }
  const QPixmap& Glyph() const { return FGlyph; }
  void SetGlyph(const QPixmap& value);
  TXvButtonLayout ButtonLayout() const { return FButtonLayout; }
  void SetButtonLayout(TXvButtonLayout value) { FButtonLayout = value, update(); }
  int GlyphMargin() const { return FGlyphMargin; }
  void SetGlyphMargin(int value) { FGlyphMargin = value, update(); }
  // A gap: the button draws nothing (a tool bar's spacer between groups of buttons).
  bool Gap() const { return FGap; }
  void SetGap(bool value) { FGap = value, update(); }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  int ModalResult() const { return FModalResult; }
  void SetModalResult(int value) { FModalResult = value; }
  QString EnterSoundFile;
  QString ClickSoundFile;
  TColor DisabledColor() const { return FDisabledColor; }
  void SetDisabledColor(TColor value) { FDisabledColor = value, update(); }
  TXvButtonFont& DisabledFont() { return FDisabledFont; }
  void SetDisabledFont(const TXvButtonFont& value) { FDisabledFont = value, update(); }
  QMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(QMenu* menu) { FDropdownMenu = menu, update(); }
  TXvButtonList& ChildButtons() { return FChildButtons; }
  TXvChildButtonLayout ChildButtonLayout() const { return FChildButtonLayout; }
  void SetChildButtonLayout(TXvChildButtonLayout value);
  TXvButtonChildButtonClickEvent OnChildButtonClick;

  // From the panel and control bases.
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value) { FCaption = value, updateGeometry(), update(); }
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value, update(); }
  TXvButtonFont& Font() { return FFont; }
  void SetFont(const TXvButtonFont& value) { FFont = value, update(); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value) { FAlignment = value, update(); }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  bool Default() const { return FDefault; }
  void SetDefault(bool value) { FDefault = value; }
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  bool Hot() const { return FHot; }
  int Tag = 0;

  TNotifyEvent OnClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // The click action (sound, drop-down menu or modal result and OnClick); nothing on a
  // disabled button (or one inside a disabled parent).
  void Click();
  // Lays the child buttons out in this button's area.
  void ArrangeChildButtons();
  // Enter/Esc routing: true when the key clicked a button of the window.
  static bool HandleDialogKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers);

  // What the caption (and glyph) needs inside the frame, in the widest of the fonts the
  // button paints in; the size hint adds a little room around it. Layouts give a button
  // at least its minimum.
  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 Q_SIGNALS:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ChildButtonClick(QObject* sender);
  void ApplyGlyphMask();

  TXvButtonType FButtonType = btDefault;
  bool FShowRect = false;
  TColor FRectColor = 0xFF5753;
  TColor FFocusRectColor = 0x3EBBFF;
  TColor FFocusColor = 0xFFB9B9;
  TXvButtonFont FFocusFont;
  bool FMultiLine = false;
  TXvTextLayout FLayout = tlCenter;
  QPixmap FGlyph;
  TXvButtonLayout FButtonLayout = blGlyphLeft;
  int FGlyphMargin = 3;
  bool FTransparent = true;
  bool FGap = false;
  int FModalResult = 0;
  TColor FDisabledColor = clSilver;
  TXvButtonFont FDisabledFont;
  QPointer<QMenu> FDropdownMenu;
  TXvButtonList FChildButtons;
  TXvChildButtonLayout FChildButtonLayout = cblVert;
  QString FCaption;
  TColor FColor = 0xFFE6E6;
  TXvButtonFont FFont;
  TAlignment FAlignment = taCenter;
  TBorderStyle FBorderStyle = bsNone;
  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  bool FDefault = false;
  bool FCancel = false;
  bool FHot = false;
};

class TXvPanel : public QWidget {
  Q_OBJECT
 public:
  explicit TXvPanel(QWidget* parent = nullptr);

  bool EnableFocus() const { return FEnableFocus; }
  void SetEnableFocus(bool value) { FEnableFocus = value, update(); }
  bool ShowRect() const { return FShowRect; }
  void SetShowRect(bool value) { FShowRect = value, update(); }
  TColor RectColor() const { return FRectColor; }
  void SetRectColor(TColor value) { FRectColor = value, update(); }
  TColor FocusRectColor() const { return FFocusRectColor; }
  void SetFocusRectColor(TColor value) { FFocusRectColor = value, update(); }
  TColor FocusColor() const { return FFocusColor; }
  void SetFocusColor(TColor value) { FFocusColor = value, update(); }
  TXvButtonFont& FocusFont() { return FFocusFont; }
  void SetFocusFont(const TXvButtonFont& value) { FFocusFont = value, update(); }
  TXvTextLayout Layout() const { return FLayout; }
  void SetLayout(TXvTextLayout value) { FLayout = value, update(); }
  int RectLineWidth() const { return FRectLineWidth; }
  void SetRectLineWidth(int value) { FRectLineWidth = value, update(); }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value) { FCaption = value, update(); }
  TColor Color() const { return FColor; }
  void SetColor(TColor value) { FColor = value, update(); }
  TXvButtonFont& Font() { return FFont; }
  void SetFont(const TXvButtonFont& value) { FFont = value, update(); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value) { FAlignment = value, update(); }
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value) { FBevelOuter = value, update(); }
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut value) { FBevelInner = value, update(); }
  bool Hot() const { return FHot; }

  TNotifyEvent OnClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool FEnableFocus = false;
  bool FShowRect = false;
  TColor FRectColor = clBlack;
  TColor FFocusRectColor = clBlack;
  TColor FFocusColor = clBlack;
  TXvButtonFont FFocusFont;
  TXvTextLayout FLayout = tlCenter;
  int FRectLineWidth = 3;
  QString FCaption;
  TColor FColor = clBtnFace;
  TXvButtonFont FFont;
  TAlignment FAlignment = taCenter;
  TBevelCut FBevelOuter = bvRaised;
  TBevelCut FBevelInner = bvNone;
  bool FHot = false;
};
