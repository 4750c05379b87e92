/*
 * Shows a non-modal wait window with a gauge or a busy bar while the caller does its work. Start
 * fills in the form and shows it; the caller then reports each step through SetProgress, which
 * also pumps events so that the cancel button responds. A run ends through Finish or Abort, both
 * of which go through EndRun. The dialog owns the form and the background, and the form points
 * back to both, which fixes the order of destruction.
 */
#include "ui/controls/XvWaitDialog.h"
#include "platform/rtl/TextLiterals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>

namespace {


// Style sheets want "#rrggbb" while TColor keeps blue highest: 0xFF5753 becomes "#5357ff".
QString ColorName(TColor color) { return ToQColor(color).name(); }

}  // namespace

// ---------------------------------------------------------------- background

TXvBackground::TXvBackground() = default;

void TXvBackground::SetWindow(QWidget* window) {
  if (FWindow && FWindow != window) FWindow->update();  // the old window paints itself again
  FWindow = window;
  if (FWindow) FWindow->update();
}

void TXvBackground::Paint(QPainter& painter, int width, int height) {
  if (!FWindow) return;
  // The plain colour goes down first, so it shows between stripes, around a centred picture, or
  // alone when there is no picture.
  painter.fillRect(0, 0, width, height, ToQColor(Color));
  switch (BackgroundType) {
    case btNormal:
      break;
    case btStripe: {
      const int step = StripeWidth + StripeInterval;
      // A negative interval can cancel the width (4 and -4 give 0), and the loop would then never
      // advance. With 4 and 6 the stripes start at 0, 10, 20.
      if (StripeWidth <= 0 || step <= 0) break;
      for (int y = 0; y <= height; y += step)
        painter.fillRect(0, y, width, StripeWidth, ToQColor(StripeColor));
      break;
    }
    case btWallpaper: {
      if (FPicture.isNull()) break;
      switch (WallPaperType) {
        case wptCenter:
          // A picture larger than the window gets a negative offset and is cropped evenly: 400 in
          // 378 starts at -11.
          painter.drawImage((width - FPicture.width()) / 2, (height - FPicture.height()) / 2, FPicture);
          break;
        case wptStretch:
          painter.drawImage(QRect(0, 0, width, height), FPicture);
          break;
        case wptTile:
          for (int x = 0; x < width; x += FPicture.width())
            for (int y = 0; y < height; y += FPicture.height()) painter.drawImage(x, y, FPicture);
          break;
      }
      break;
    }
    case btOwnerDraw:
      if (OnPaint) OnPaint(FWindow);
      break;
  }
}

// ---------------------------------------------------------------- window

TXvWaitDlgForm::TXvWaitDlgForm(TXvWaitDialog* owner) : QDialog(nullptr), FOwner(owner) {
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
  // Keeps the focus in the window the user was working in.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setModal(false);
  setFixedSize(378, 177);
  setWindowTitle(TXvWaitDialog::DefaultCaption);

  ButtonAbort = new TXvButton(this);
  ButtonAbort->setObjectName(QStringLiteral("ButtonAbort"));
  ButtonAbort->SetCaption(U("キャンセル"));
  ButtonAbort->SetButtonType(btHotTrack);
  ButtonAbort->setGeometry(272, 144, 75, 25);

  Gauge = new QProgressBar(this);
  Gauge->setObjectName(QStringLiteral("Gauge"));
  Gauge->setGeometry(16, 88, 353, 17);

  LabelMsg = new QLabel(this);
  LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
  LabelMsg->setGeometry(0, 0, 378, 57);
  LabelMsg->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  LabelMsg->setAttribute(Qt::WA_TranslucentBackground);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(0, 57, 378, 12);

  Animate = new QProgressBar(this);
  Animate->setObjectName(QStringLiteral("Animate"));
  Animate->setGeometry(16, 69 + 12, 353, 50 - 24);
  Animate->setTextVisible(false);
  Animate->setRange(0, 1);  // inactive until the animation runs

  ButtonClose = new TXvButton(this);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->SetCaption(U("完了"));
  ButtonClose->SetButtonType(btHotTrack);
  ButtonClose->setGeometry(152, 144, 75, 25);
  ButtonClose->setVisible(false);

  ButtonAbort->OnClick = [this](QObject*) { FOwner->Abort(true); };
  ButtonClose->OnClick = [this](QObject*) { close(); };
}

void TXvWaitDlgForm::SetMessage(const QString& text) {
  QString shown = text;
  // Pairs go first; otherwise the next replacement would turn each "\r\n" into two line breaks.
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(u'\r', u'\n');
  LabelMsg->setText(shown);
}

void TXvWaitDlgForm::paintEvent(QPaintEvent* event) {
  // Once the background serves another window or none, the form falls back to the normal dialog
  // painting.
  if (FBackground && FBackground->Window() == this) {
    QPainter painter(this);
    FBackground->Paint(painter, width(), height());
    return;
  }
  QDialog::paintEvent(event);
}

void TXvWaitDlgForm::closeEvent(QCloseEvent* event) {
  // The window hides unless OnClose changes the action to caNone, which keeps it open.
  TXvWaitDialog::TCloseAction action = TXvWaitDialog::caHide;
  if (FOwner->OnClose) FOwner->OnClose(this, action);
  if (action == TXvWaitDialog::caNone)
    event->ignore();
  else
    event->accept();
}

// Sends Esc through closeEvent, so OnClose can refuse it too. closeEvent must not call QDialog's
// version, which calls reject() again.
void TXvWaitDlgForm::reject() { close(); }

// ---------------------------------------------------------------- component

const QString TXvWaitDialog::DefaultCaption = QString::fromUtf8("しばらくお待ちください...");
const QString TXvWaitDialog::DefaultMsg =
    QString::fromUtf8("ただいま処理中です。\r\n\r\nしばらくお待ちください…");
const QString TXvWaitDialog::DefaultCompletedMsg =
    QString::fromUtf8("処理は完了しました\r\n\r\n「完了」を押してください");

TXvWaitDialog::TXvWaitDialog() : FBackground(std::make_unique<TXvBackground>()) {
  FForm = std::make_unique<TXvWaitDlgForm>(this);
}

// The background lets go first, while the form still exists, because SetWindow updates the old
// window. The form then drops its pointer before it is freed.
TXvWaitDialog::~TXvWaitDialog() {
  FBackground->SetWindow(nullptr);
  if (FForm) FForm->FBackground = nullptr;
  FForm.reset();
}

bool TXvWaitDialog::Showing() const { return FForm && FForm->isVisible(); }

void TXvWaitDialog::SetWaitType(TWaitType value) {
  FWaitType = value;
  // Preparing again in mid-run also puts the gauge back to 0 and clears the abort and completed
  // flags.
  if (FRunning) PrepareForm();
}

void TXvWaitDialog::PrepareForm() {
  TXvWaitDlgForm& form = *FForm;
  form.FBackground = FBackground.get();
  FBackground->SetWindow(&form);
  // Defaults are stored in the fields themselves, because SetProgress and Finish read these again
  // later.
  if (Caption.isEmpty()) Caption = DefaultCaption;
  if (Msg.isEmpty()) Msg = DefaultMsg;
  if (CompletedMsg.isEmpty()) CompletedMsg = DefaultCompletedMsg;
  FAborted = false;
  FCompleted = false;
  form.ButtonAbort->setVisible(AllowAbort);
  form.Animate->setVisible(FWaitType == wtAnimation);
  form.Gauge->setVisible(FWaitType == wtProgress);
  form.ButtonClose->setVisible(false);
  form.setWindowTitle(Caption);
  form.SetMessage(Msg);
  if (FWaitType == wtProgress) {
    form.Animate->setRange(0, 1);  // stopped
    form.Gauge->setRange(0, 100);
    form.Gauge->setValue(0);
  } else {
    // QProgressBar shows a moving busy bar when minimum and maximum are both 0.
    form.Animate->setRange(0, 0);  // running
  }
  form.Gauge->setTextVisible(GaugeShowText);
  form.Gauge->setStyleSheet(
      QStringLiteral("QProgressBar { background-color: %1; border: %2; text-align: center; } "
                     "QProgressBar::chunk { background-color: %3; }")
          .arg(ColorName(GaugeBackColor),
               GaugeBorderStyle == bsSingle ? QStringLiteral("1px solid #808080") : QStringLiteral("none"),
               ColorName(GaugeForeColor)));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // The area's own left and top are added because a screen need not start at 0,0. On 1920 x 1080
    // the form lands at 771,451.
    form.move(area.left() + (area.width() - form.width()) / 2,
              area.top() + (area.height() - form.height()) / 2);
  }
  form.repaint();
}

void TXvWaitDialog::Start() {
  PrepareForm();
  // The handler gets the prepared form while it is still hidden, before the run counts as running.
  if (OnExecute) OnExecute(this, FForm.get());
  FRunning = true;
  FForm->show();
  FForm->repaint();
}

void TXvWaitDialog::SetProgress(int maximum, int position, bool& aborted) {
  TXvWaitDlgForm& form = *FForm;
  form.Gauge->setRange(0, std::max(maximum, 0));
  // The maximum is raised to at least 0 because std::clamp needs ordered bounds; position 80 of 50
  // shows as 50.
  form.Gauge->setValue(std::clamp(position, 0, std::max(maximum, 0)));
  // Read before events are pumped, so a cancel click handled below is reported by the next call.
  aborted = FAborted;
  form.setWindowTitle(Caption);
  form.SetMessage(Msg);
  if (form.isVisible()) form.repaint();
  // Handlers run by processEvents may destroy this dialog together with its form; after that no
  // member may be touched.
  QPointer<TXvWaitDlgForm> alive(&form);
  QApplication::processEvents();
  if (!alive) return;
  // Compares the position as passed, not the clamped one: 100 of 100 finishes the run, 0 of 0 does
  // not.
  if (maximum >= 1 && position == maximum) Finish(true);
}

void TXvWaitDialog::Finish(bool completed) {
  FCompleted = completed;
  // Runs before CompletedAction and CompletedMsg are read, so the handler can still change both.
  if (OnCompleted) OnCompleted(this);
  TXvWaitDlgForm& form = *FForm;
  if (CompletedAction == caShowButton) {
    form.SetMessage(CompletedMsg);
    form.ButtonClose->setVisible(true);
    form.ButtonAbort->setVisible(false);
    form.Animate->setRange(0, 1);
    form.Animate->setVisible(false);
    if (form.isVisible()) form.repaint();
  } else {
    form.close();
  }
  EndRun();
}

// Only sets the flag and closes the window; the work itself stops when the caller acts on the
// aborted result of SetProgress. With false the flag is cleared and the run goes on, though
// OnAborted is still called.
void TXvWaitDialog::Abort(bool value) {
  FAborted = value;
  if (OnAborted) OnAborted(this);
  if (value) {
    FForm->close();
    EndRun();
  }
}

void TXvWaitDialog::Repaint() {
  if (Showing()) FForm->repaint();
}

// Reached after completion and after abort. With caShowButton, OnDone comes while the window is
// still open, and FRunning drops only once the handler returns.
void TXvWaitDialog::EndRun() {
  if (OnDone) OnDone(this);
  FRunning = false;
}
