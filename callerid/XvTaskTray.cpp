/*
 * Keeps one QSystemTrayIcon in step with stored settings and turns its activations into button
 * events. The setters for icon, text, enabled state and ShowTaskBar store their value first and
 * then call Notify, which applies the stored state to the tray. On the mouse side, the handler
 * connected in the constructor feeds down and up messages to MouseMessage, which tracks pressed
 * buttons and calls Click when a left or right press is completed. Click then decides between the
 * popup menu and OnClick.
 */
#include "callerid/XvTaskTray.h"

#include "platform/rtl/Cp932.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {
// Counted in CP932 bytes, not characters, so a tip of full-width characters holds only about half
// as many.
constexpr int kTrayTipBytes = 63;
}  // namespace

TXvTaskTray::TXvTaskTray(QObject* owner) : QObject(owner) {
  FTray = new QSystemTrayIcon(this);
  // The signal carries no position, so the cursor is read once and the down and up of a pair
  // report the same point.
  connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    const QPoint at = QCursor::pos();
    switch (reason) {
      case QSystemTrayIcon::Trigger:
        MouseMessage(TTrayMouseMessage::LButtonDown, at);
        MouseMessage(TTrayMouseMessage::LButtonUp, at);
        break;
      case QSystemTrayIcon::Context:
        MouseMessage(TTrayMouseMessage::RButtonDown, at);
        MouseMessage(TTrayMouseMessage::RButtonUp, at);
        break;
      case QSystemTrayIcon::DoubleClick: MouseMessage(TTrayMouseMessage::LButtonDblClk, at); break;
      case QSystemTrayIcon::MiddleClick:
        MouseMessage(TTrayMouseMessage::MButtonDown, at);
        MouseMessage(TTrayMouseMessage::MButtonUp, at);
        break;
      default: break;
    }
  });
}

// FTray is a child of this object and is deleted only by the QObject base destructor, so it can
// still be hidden here.
TXvTaskTray::~TXvTaskTray() { Notify(TNotify::Delete); }

void TXvTaskTray::Loaded() { Notify(TNotify::Add); }

QString TXvTaskTray::ShownText() const { return Cp932LeftBytes(FText, kTrayTipBytes); }

// Add and Modify both write icon and tip again; only Delete hides the icon. The tray is shown only
// when enabled and given a non-null icon, yet FAdded becomes true either way. An Add without an
// icon therefore shows nothing until SetIcon supplies one.
void TXvTaskTray::Notify(TNotify what) {
  if (what == TNotify::Modify && !FAdded) what = TNotify::Add;
  if (what == TNotify::Delete) {
    FTray->hide();
    FAdded = false;
    return;
  }
  FTray->setIcon(FIcon);
  FTray->setToolTip(ShownText());
  if (FEnabled && !FIcon.isNull()) FTray->show();
  FAdded = true;
}

void TXvTaskTray::SetIcon(const QIcon& icon) {
  FIcon = icon;
  Notify(TNotify::Modify);
}

void TXvTaskTray::SetText(const QString& text) {
  FText = text;
  Notify(TNotify::Modify);
}

void TXvTaskTray::SetEnabled(bool value) {
  // Stored before Notify, which reads FEnabled to decide whether to show the icon.
  FEnabled = value;
  Notify(value ? TNotify::Add : TNotify::Delete);
}

void TXvTaskTray::SetPopupMenu(QMenu* menu) {
  // The old menu's destroyed handler must go first, or deleting that menu later would clear the
  // pointer to the new one. The menu is not owned here.
  if (FPopupMenu) disconnect(FPopupMenu, &QObject::destroyed, this, nullptr);
  FPopupMenu = menu;
  if (menu) connect(menu, &QObject::destroyed, this, [this] { FPopupMenu = nullptr; });
}

void TXvTaskTray::SetShowTaskBar(bool value) {
  FShowTaskBar = value;
  Notify(TNotify::Modify);
}

void TXvTaskTray::MouseMessage(TTrayMouseMessage message, QPoint cursor) {
  switch (message) {
    case TTrayMouseMessage::MouseMove:
      if (OnMouseMove) OnMouseMove(cursor);
      break;
    case TTrayMouseMessage::LButtonDown:
      FLeftDown = true;
      if (OnMouseDown) OnMouseDown(TTrayButton::Left, TTrayShift::Left, cursor);
      break;
    case TTrayMouseMessage::LButtonUp:
      // A release without a recorded press fires OnMouseUp but no click. The flag is cleared
      // before Click, so one press gives at most one click.
      if (FLeftDown) {
        FLeftDown = false;
        Click(TTrayButton::Left, cursor);
      }
      if (OnMouseUp) OnMouseUp(TTrayButton::Left, cursor);
      break;
    case TTrayMouseMessage::LButtonDblClk:
      if (OnDblClick) OnDblClick();
      if (OnMouseDown) OnMouseDown(TTrayButton::Left, TTrayShift::Double, cursor);
      break;
    case TTrayMouseMessage::RButtonDown:
      FRightDown = true;
      if (OnMouseDown) OnMouseDown(TTrayButton::Right, TTrayShift::Right, cursor);
      break;
    case TTrayMouseMessage::RButtonUp:
      if (FRightDown) {
        FRightDown = false;
        Click(TTrayButton::Right, cursor);
      }
      if (OnMouseUp) OnMouseUp(TTrayButton::Right, cursor);
      break;
    case TTrayMouseMessage::RButtonDblClk:
      if (OnDblClick) OnDblClick();
      if (OnMouseDown) OnMouseDown(TTrayButton::Right, TTrayShift::Double, cursor);
      break;
    case TTrayMouseMessage::MButtonDown:
      if (OnMouseDown) OnMouseDown(TTrayButton::Middle, TTrayShift::Middle, cursor);
      break;
    case TTrayMouseMessage::MButtonUp:
      if (OnMouseUp) OnMouseUp(TTrayButton::Middle, cursor);
      break;
  }
}

void TXvTaskTray::Click(TTrayButton button, QPoint cursor) {
  if (FShowTaskBar && MainForm) MainForm->activateWindow();
  // With AutoPopup a right click ends here even when no menu is set, so OnClick does not fire for
  // it.
  if (button == TTrayButton::Right && AutoPopup) {
    if (FPopupMenu) FPopupMenu->popup(cursor);
    return;
  }
  if (OnClick) OnClick(button);
}
