#pragma once
// One icon with a tip text in the system tray, its mouse actions turned into events.
//
// QSystemTrayIcon reports whole clicks; they are fed to MouseMessage as the button-down and
// button-up pairs the component's click rules are written for (left click, context click,
// double click, middle click). The tray's own context menu is never set: a right click
// pops PopupMenu up only with AutoPopup, otherwise it fires OnClick like a left click.

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

enum class TTrayMouseMessage { MouseMove, LButtonDown, LButtonUp, LButtonDblClk, RButtonDown, RButtonUp,
                               RButtonDblClk, MButtonDown, MButtonUp };
enum class TTrayButton { Left, Right, Middle };
enum class TTrayShift { None, Left, Right, Middle, Double };

class TXvTaskTray : public QObject {
  Q_OBJECT
 public:
  explicit TXvTaskTray(QObject* owner = nullptr);
  ~TXvTaskTray() override;

  const QIcon& Icon() const { return FIcon; }
  void SetIcon(const QIcon& icon);
  // The tip; up to 63 bytes are shown.
  const QString& Text() const { return FText; }
  QString ShownText() const;
  void SetText(const QString& text);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  QMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QMenu* menu);
  bool ShowTaskBar() const { return FShowTaskBar; }
  void SetShowTaskBar(bool value);
  bool AutoPopup = true;
  // The main form brought forward on a click when ShowTaskBar is set.
  QWidget* MainForm = nullptr;
  bool Added() const { return FAdded; }

  // One mouse message of the tray icon, with the cursor position at that moment.
  void MouseMessage(TTrayMouseMessage message, QPoint cursor);

  std::function<void(TTrayButton)> OnClick;
  std::function<void()> OnDblClick;
  std::function<void(QPoint)> OnMouseMove;
  std::function<void(TTrayButton, TTrayShift, QPoint)> OnMouseDown;
  std::function<void(TTrayButton, QPoint)> OnMouseUp;

  void Loaded();

 private:
  enum class TNotify { Add, Modify, Delete };
  void Notify(TNotify what);
  void Click(TTrayButton button, QPoint cursor);

  QSystemTrayIcon* FTray = nullptr;
  QIcon FIcon;
  QString FText;
  bool FEnabled = true;
  QMenu* FPopupMenu = nullptr;
  bool FShowTaskBar = false;
  bool FAdded = false;
  bool FLeftDown = false;
  bool FRightDown = false;
};
