#pragma once
// TXvWaitDialog: the small always-on-top window shown while a long operation runs on the
// main thread: a message, a progress bar or an animation, an optional cancel button and,
// when the work is done, either closing itself or a completion message with a "完了"
// button. The operation drives it: Start before the work, SetProgress inside its loop
// (which repaints the window and processes pending events, so the cancel button works),
// Finish at the end.
//
// The window is never modal: Start shows it and returns at once, so no caller (and no
// test) waits on it. Cancelling is cooperative: the button only sets the aborted flag,
// which the next SetProgress hands back.
//
// The system animations of the original have no counterpart: the animation mode shows a
// running indeterminate bar; the animation file and resource settings are kept for callers
// that set them, and ignored.

#include "platform/rtl/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/XvButton.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QPainter;
class QProgressBar;
class TXvWaitDialog;

enum TWaitType { wtProgress, wtAnimation };
enum TCompletedAction { caClose, caShowButton };
enum TXvBackgroundType { btNormal, btStripe, btWallpaper, btOwnerDraw };
enum TWallPaperType { wptCenter, wptStretch, wptTile };
enum TCommonAVI {
  aviNone,
  aviFindFolder,
  aviFindFile,
  aviFindComputer,
  aviCopyFiles,
  aviCopyFile,
  aviRecycleFile,
  aviEmptyRecycle,
  aviDeleteFile
};

// The background of the wait window: a plain colour, stripes, a wallpaper picture or the
// owner's own painting.
class TXvBackground : public TObject {
 public:
  TXvBackground();

  TXvBackgroundType BackgroundType = btNormal;
  TColor Color = 0xEAEAEA;
  TColor StripeColor = 0xF3F3F3;
  int StripeWidth = 4;
  int StripeInterval = 4;
  TWallPaperType WallPaperType = wptTile;
  TNotifyEvent OnPaint;  // btOwnerDraw: called with the window as sender

  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& picture) { FPicture = picture; }  // a copy is kept

  // The window it paints (none: Paint draws nothing).
  QWidget* Window() const { return FWindow; }
  void SetWindow(QWidget* window);
  // Paints the client area of the window (width x height) with the painter.
  void Paint(QPainter& painter, int width, int height);

 private:
  QImage FPicture;
  QWidget* FWindow = nullptr;
};

// The window of the wait dialog.
class TXvWaitDlgForm : public QDialog {
 public:
  explicit TXvWaitDlgForm(TXvWaitDialog* owner);

  TXvButton* ButtonAbort = nullptr;
  QProgressBar* Gauge = nullptr;
  QLabel* LabelMsg = nullptr;
  QProgressBar* Animate = nullptr;  // indeterminate bar in place of the system animation
  TXvButton* ButtonClose = nullptr;
  QLabel* Label1 = nullptr;

  // The message as shown (CR LF line breaks become line breaks of the label).
  void SetMessage(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;  // Esc closes the window like its close button

 private:
  friend class TXvWaitDialog;
  TXvWaitDialog* FOwner;
  TXvBackground* FBackground = nullptr;
};

class TXvWaitDialog : public TObject {
 public:
  // The close event's action: the window stays open only with caNone.
  enum TCloseAction { caNone, caHide, caFree, caMinimize };
  using TCloseEvent = std::function<void(QObject* Sender, TCloseAction& Action)>;
  using TExecuteEvent = std::function<void(TXvWaitDialog* Sender, TXvWaitDlgForm* AForm)>;
  using TDialogEvent = std::function<void(TXvWaitDialog* Sender)>;

  static const QString DefaultCaption;
  static const QString DefaultMsg;
  static const QString DefaultCompletedMsg;

  TXvWaitDialog();
  ~TXvWaitDialog() override;
  TXvWaitDialog(const TXvWaitDialog&) = delete;
  TXvWaitDialog& operator=(const TXvWaitDialog&) = delete;

  QString Caption = DefaultCaption;
  bool AllowAbort = false;
  TCommonAVI CommonAVI = aviNone;
  QString AnimateFileName;
  QString AnimateResName;
  int AnimateResID = 0;
  QString Msg = DefaultMsg;
  QString CompletedMsg = DefaultCompletedMsg;
  TCompletedAction CompletedAction = caClose;
  TDialogEvent OnCompleted;
  TCloseEvent OnClose;
  TDialogEvent OnAborted;
  TExecuteEvent OnExecute;
  TDialogEvent OnDone;
  TColor GaugeBackColor = 0xFFFFFF;
  TColor GaugeForeColor = 0xF8B1D8;
  bool GaugeShowText = true;
  TBorderStyle GaugeBorderStyle = bsSingle;

  TWaitType WaitType() const { return FWaitType; }
  void SetWaitType(TWaitType value);
  TXvBackground& Background() { return *FBackground; }
  TXvWaitDlgForm* Form() const { return FForm.get(); }

  bool Aborted() const { return FAborted; }
  bool Completed() const { return FCompleted; }
  bool Running() const { return FRunning; }
  bool Showing() const;

  // Shows the window (not modal) and returns; the caller goes on with its work.
  void Start();
  // Moves the bar, hands back whether the user cancelled, repaints and processes pending
  // events; the position reaching a maximum of at least 1 finishes the run.
  void SetProgress(int maximum, int position, bool& aborted);
  // Ends the run: closes the window, or shows the completion message and "完了".
  void Finish(bool completed);
  // The cancel button's action.
  void Abort(bool value);
  // Repaints the window at once when it is shown.
  void Repaint();

 private:
  void PrepareForm();
  void EndRun();

  TWaitType FWaitType = wtProgress;
  bool FAborted = false;
  bool FCompleted = false;
  bool FRunning = false;
  std::unique_ptr<TXvBackground> FBackground;
  std::unique_ptr<TXvWaitDlgForm> FForm;
};
