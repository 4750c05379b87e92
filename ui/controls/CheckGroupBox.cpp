#include "ui/controls/CheckGroupBox.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

TCheckGroupBox::TCheckGroupBox(QWidget* parent) : TCheckGroupBox(QString(), parent) {}

TCheckGroupBox::TCheckGroupBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {
  CheckBox = new TInnerCheckBox(this);
  CheckBox->setObjectName(QStringLiteral("CheckBox"));
  // Left 8; Qt clips children above the top edge, so the box sits at the top instead of -2.
  CheckBox->setGeometry(8, 0, 18, QFontMetrics(font()).height());
  connect(CheckBox, &QCheckBox::stateChanged, this, [this](int) { CheckBoxClick(); });
  FEffectEnabled = true;
  FChecked = CheckBox->isChecked();
  CheckAllArea = false;
  FShowCheckBox = true;
}

void TCheckGroupBox::SetChecked(bool value) {
  FChecked = value;
  CheckBox->setChecked(value);
  if (FEffectEnabled) SetChildrenEnabled(value);
}

void TCheckGroupBox::SetState(Qt::CheckState value) {
  CheckBox->setTristate(value == Qt::PartiallyChecked || CheckBox->isTristate());
  CheckBox->setCheckState(value);
}

void TCheckGroupBox::SetChildrenEnabledOf(QWidget* parent, bool value) {
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow()) continue;
    SetChildrenEnabledOf(w, value);
    w->setEnabled(value);
  }
}

void TCheckGroupBox::SetChildrenEnabled(bool value) {
  SetChildrenEnabledOf(this, value);
  CheckBox->setEnabled(true);
}

void TCheckGroupBox::SetEffectEnabled(bool value) {
  FEffectEnabled = value;
  SetChildrenEnabled(value ? FChecked : true);
}

void TCheckGroupBox::SetShowCheckBox(bool value) {
  FShowCheckBox = value;
  CheckBox->setVisible(value);
}

void TCheckGroupBox::CheckBoxClick() {
  SetChecked(CheckBox->checkState() == Qt::Checked);
  if (OnCheck && isEnabled()) OnCheck(this);
}

void TCheckGroupBox::showEvent(QShowEvent* event) {
  QGroupBox::showEvent(event);
  SetChecked(FChecked);  // the window was (re)created: re-apply the state
}

void TCheckGroupBox::mousePressEvent(QMouseEvent* event) {
  // The standard group box would start its own check handling; only the release counts.
  event->accept();
}

void TCheckGroupBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  if (FCaptionRect.contains(pos)) {
    SetChecked(!FChecked);
    return;
  }
  if (CheckAllArea) SetChecked(!FChecked);
  if (OnClick) OnClick(this);
}

void TCheckGroupBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QFontMetrics fm(font());
  const int h = fm.height();
  QRect r(0, h / 2 - 1, width(), height() - (h / 2 - 1));
  // 3-D look: a highlight frame one pixel down-right under a shadow frame.
  p.setPen(ToQColor(clBtnHighlight));
  p.drawRect(r.adjusted(1, 1, -1, -1));
  p.setPen(ToQColor(clBtnShadow));
  p.drawRect(r.adjusted(0, 0, -2, -2));
  const QString caption = title();
  if (!caption.isEmpty()) {
    const int x = CheckBox->width() + 8;
    QRect c(x, 0, fm.horizontalAdvance(caption), h);
    if (layoutDirection() == Qt::RightToLeft) c.moveRight(width() - 8);
    FCaptionRect = c;
    p.fillRect(c, palette().color(QPalette::Window));
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(c, Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter, caption);
  }
}
