/*
 * Builds the frame of a modal dialog, keeps its strips and buttons in place as the size changes,
 * and leads its life through overridable steps. The constructor makes the controls; Init then
 * aligns them in Loaded, recolouring them in a remote session, and sets the starting state in
 * FormCreate. ShowModal calls FormShow before the window appears, and showEvent grows the window
 * to its body before calling FormActivate. Closing goes through done, which asks FormCloseQuery.
 */
#include "ui/controls/CustomSmallDlg.h"

#include "ui/controls/ScreenArea.h"

#include "platform/sys/XvWTSUtils.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QRadioButton>

namespace {

constexpr int HeaderHeight = 41;
constexpr int BottomHeight = 33;
// The distance from the button's right edge to the dialog's at the designed width: 472 - 254 - 83
// = 135 for OK, 39 for Cancel. PlaceStrips keeps it at other widths.
constexpr int ButtonRightMarginOK = 472 - 254 - 83;  // anchored top and right
constexpr int ButtonRightMarginCancel = 472 - 350 - 83;

QFont DialogFont() {
  QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
  font.setPixelSize(12);
  return font;
}

void StyleDialogButton(TXvButton* b, const QFont& formFont) {
  b->SetButtonType(btHotTrack);
  b->setCursor(Qt::PointingHandCursor);
  b->SetShowRect(true);
  b->SetColor(0xFFE6E6);
  b->SetFocusColor(0xFFB9B9);
  b->SetRectColor(0xFF5753);
  b->SetFocusRectColor(0x3EBBFF);
  b->SetDisabledColor(clSilver);
  b->SetDisabledFont({formFont, clGray});
  b->SetFocusFont({formFont, clWindowText});
  b->SetFont({formFont, clWindowText});
  b->SetLayout(tlCenter);
  b->SetButtonLayout(blGlyphTop);
  b->SetGlyphMargin(3);
  b->SetTransparent(true);
  b->SetMultiLine(false);
  b->SetChildButtonLayout(cblVert);
}

}  // namespace

TCustomSmallDlg::TCustomSmallDlg(QWidget* parent) : TXvModalForm(parent) {
  setWindowTitle(QStringLiteral("CustomSmallDlg"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  const QFont font = DialogFont();
  setFont(font);
  resize(472, 473);

  PanelHeader = new TXvPanel(this);
  PanelHeader->setObjectName(QStringLiteral("PanelHeader"));
  PanelHeader->SetBevelOuter(bvNone);
  PanelHeader->SetColor(clWhite);
  PanelHeader->SetFont({font, clWindowText});
  PanelHeader->SetAlignment(taCenter);
  PanelHeader->SetLayout(tlCenter);
  PanelHeader->SetShowRect(true);
  PanelHeader->SetRectColor(clBlack);
  PanelHeader->SetFocusRectColor(clBlack);
  PanelHeader->SetFocusColor(clBlack);
  PanelHeader->SetRectLineWidth(1);
  PanelHeader->SetEnableFocus(false);

  PanelDialogBottom = new TXvPanel(this);
  PanelDialogBottom->setObjectName(QStringLiteral("PanelDialogBottom"));
  PanelDialogBottom->SetBevelOuter(bvNone);
  PanelDialogBottom->SetColor(FColor);

  LabelReadOnlyMsg = new QLabel(QStringLiteral("変更は禁止されています"), PanelDialogBottom);
  LabelReadOnlyMsg->setObjectName(QStringLiteral("LabelReadOnlyMsg"));
  QFont bold = font;
  bold.setBold(true);
  LabelReadOnlyMsg->setFont(bold);
  QPalette pal = LabelReadOnlyMsg->palette();
  pal.setColor(QPalette::WindowText, ToQColor(clRed));
  LabelReadOnlyMsg->setPalette(pal);
  LabelReadOnlyMsg->move(56, 13);
  LabelReadOnlyMsg->adjustSize();
  LabelReadOnlyMsg->hide();

  ButtonOK = new TXvButton(PanelDialogBottom);
  ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
  ButtonOK->setGeometry(254, 4, 83, 25);
  ButtonOK->SetCaption(QStringLiteral("OK"));
  ButtonOK->SetModalResult(mrOk);
  StyleDialogButton(ButtonOK, font);

  ButtonCancel = new TXvButton(PanelDialogBottom);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setGeometry(350, 4, 83, 25);
  ButtonCancel->SetCaption(QStringLiteral("キャンセル"));
  ButtonCancel->SetModalResult(mrCancel);
  // Escape is キャンセル wherever the focus is (a money box too, which would otherwise take
  // the key to restore its value).
  ButtonCancel->SetCancel(true);
  StyleDialogButton(ButtonCancel, font);
  setTabOrder(ButtonOK, ButtonCancel);

  // Qt holds back the resize event of a hidden widget until it is shown, so the strips are placed
  // here by hand. This comes last because PlaceStrips needs both panels and both buttons to exist.
  PlaceStrips();
}

// The base Loaded works on the controls that exist by then. Those a derived FormCreate adds get
// neither its plain colours nor its alignment in the bottom strip.
void TCustomSmallDlg::Init() {
  Loaded();
  FormCreate();
}

void TCustomSmallDlg::SetHeaderText(const QString& text) {
  FHeaderText = text;
  PanelHeader->SetCaption(text);
}

void TCustomSmallDlg::SetReadOnly(bool value) {
  FReadOnly = value;
  LabelReadOnlyMsg->setVisible(value);
  // Cancel stays enabled, so a read-only dialog can still be closed by its button.
  ButtonOK->setEnabled(!value);
}

void TCustomSmallDlg::ApplyPlainColors() {
  SetColor(clWhite);
  for (QObject* o : findChildren<QObject*>()) {
    if (auto* b = dynamic_cast<TXvButton*>(o)) {
      b->SetColor(clSilver);
      b->SetFocusColor(clBlue);
      b->FocusFont().Color = clWhite;
      b->SetRectColor(clBlue);
      b->SetFocusRectColor(clNavy);
    } else if (auto* panel = dynamic_cast<TXvPanel*>(o)) {
      panel->SetColor(clWhite);
    } else if (auto* radio = qobject_cast<QRadioButton*>(o)) {
      QPalette pal = radio->palette();
      pal.setColor(QPalette::Window, Qt::white);
      radio->setPalette(pal);
      radio->setAutoFillBackground(true);
    } else if (auto* frame = qobject_cast<QFrame*>(o); frame && !qobject_cast<QLabel*>(o) &&
                                                       frame->frameShape() != QFrame::NoFrame &&
                                                       frame->metaObject() == &QFrame::staticMetaObject) {
      // The shapes of the forms: plain frames drawn as boxes or lines.
      QPalette pal = frame->palette();
      // The meta-object test above admits QFrame itself and not Qt's subclasses: a QScrollArea has
      // a meta-object of its own and is passed over.
      pal.setColor(QPalette::Window, Qt::white);
      frame->setPalette(pal);
      frame->setAutoFillBackground(true);
    }
  }
}

void TCustomSmallDlg::Loaded() {
  if (WTSInfo().RemoteSession) ApplyPlainColors();
  // children() can list objects that are not widgets, such as a layout, hence the cast. The x is
  // kept and the y goes by type: LabelReadOnlyMsg, made at y 13, ends at 10.
  for (QObject* o : PanelDialogBottom->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) continue;
    w->move(w->x(), qobject_cast<QLabel*>(w) ? 10 : 4);
  }
  PanelDialogBottom->lower();
}

// Resets the mode, so a derived FormCreate that wants read-only must set it after calling this
// one.
void TCustomSmallDlg::FormCreate() { SetReadOnly(false); }

void TCustomSmallDlg::FormShow() {
  // The rows a list may show follow the entries present now; those added later are not counted. An
  // empty combo gets 1.
  for (QComboBox* combo : findChildren<QComboBox*>()) combo->setMaxVisibleItems(std::max(1, combo->count()));
}

int TCustomSmallDlg::ShowModal() {
  FormShow();
  FShowing = true;
  const int result = TXvModalForm::ShowModal();
  FShowing = false;
  return result;
}

void TCustomSmallDlg::done(int r) {
  // Stored before the query, so FormCloseQuery runs with the new result already in place. A
  // refusal puts back mrNone and skips the base done, which would close the dialog.
  SetModalResult(r);
  if (!FormCloseQuery()) {
    SetModalResult(mrNone);
    return;
  }
  TXvModalForm::done(r);
}

void TCustomSmallDlg::showEvent(QShowEvent* event) {
  // Growing comes first, so FormActivate meets the final size.
  GrowToShowBody();
  TXvModalForm::showEvent(event);
  FormActivate();
}

void TCustomSmallDlg::GrowToShowBody() {
  if (!FBodyScroll || !FBodyScroll->widget()) return;
  QWidget* body = FBodyScroll->widget();
  // Brings pending layout changes up to date; the size hint below could otherwise be an old one.
  if (body->layout()) body->layout()->activate();
  // The scroll area stretches a resizable body, so its current size does not tell its need and the
  // hints are asked instead. A body that offers no hints gives an invalid size, and the dialog
  // then stays as it is.
  const QSize need = FBodyScroll->widgetResizable() ? body->sizeHint().expandedTo(body->minimumSizeHint()) : body->size();
  if (!need.isValid()) return;
  const QSize limit = ScreenClientLimit(this);
  const int w = std::max(width(), std::min(limit.width(), need.width()));
  // The dialog never shrinks here. From 473 high, a body needing 600 asks for 600 + 41 + 33 = 674;
  // where the screen's limit is 640, the dialog stops at 640 and the body scrolls.
  const int h = std::max(height(), std::min(limit.height(), need.height() + HeaderHeight + BottomHeight));
  if (w != width() || h != height()) resize(w, h);
}

void TCustomSmallDlg::FormPaint(QPainter& p, const QRect& clip) {
  if (WTSInfo().RemoteSession) {
    p.fillRect(clip, ToQColor(FColor));
    return;
  }
  p.fillRect(clip, ToQColor(0xEAEAEA));
  const QColor stripe = ToQColor(0xF3F3F3);
  // The pattern repeats after 6 pixels: rows 0 to 3 are light, rows 4 and 5 keep the grey beneath.
  for (int y = 0; y <= height(); y += 6) p.fillRect(QRect(0, y, width(), 4), stripe);
}

void TCustomSmallDlg::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  FormPaint(p, event->rect());
}

void TCustomSmallDlg::resizeEvent(QResizeEvent* event) {
  TXvModalForm::resizeEvent(event);
  PlaceStrips();
}

// The scroll area takes ownership of body. The dialog keeps its size here; GrowToShowBody adjusts
// it at the next show.
QScrollArea* TCustomSmallDlg::SetBodyWidget(QWidget* body) {
  FBodyScroll = new QScrollArea(this);
  FBodyScroll->setObjectName(QStringLiteral("ScrollBody"));
  FBodyScroll->setFrameShape(QFrame::NoFrame);
  FBodyScroll->setWidgetResizable(true);
  FBodyScroll->viewport()->setAutoFillBackground(false);
  body->setAutoFillBackground(false);
  FBodyScroll->setWidget(body);
  PlaceStrips();
  return FBodyScroll;
}

void TCustomSmallDlg::PlaceStrips() {
  PanelHeader->setGeometry(0, 0, width(), HeaderHeight);
  PanelDialogBottom->setGeometry(0, height() - BottomHeight, width(), BottomHeight);
  if (FBodyScroll) FBodyScroll->setGeometry(0, HeaderHeight, width(), height() - HeaderHeight - BottomHeight);
  // The y is read back, so the row set in Loaded stays. At width 600, OK goes to 600 - 135 - 83 =
  // 382 and Cancel to 600 - 39 - 83 = 478.
  ButtonOK->move(width() - ButtonRightMarginOK - ButtonOK->width(), ButtonOK->y());
  ButtonCancel->move(width() - ButtonRightMarginCancel - ButtonCancel->width(), ButtonCancel->y());
}
