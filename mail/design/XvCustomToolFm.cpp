#include "mail/design/XvCustomToolFm.h"

#include "ui/controls/VesmarDialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

TColorSwatch::TColorSwatch(int tag, QWidget* parent) : QFrame(parent), FTag(tag) {
  setToolTip(QStringLiteral("クリックして変更"));
  setFixedSize(40, 20);
  setCursor(Qt::PointingHandCursor);
}

void TColorSwatch::SetColor(TColor value) {
  FColor = value;
  update();
}

void TColorSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ToQColor(FColor));
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorSwatch::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  TColor color = FColor;
  if (!Dialogs().SelectColor(QStringLiteral("色の選択"), color)) return;
  SetColor(color);
  if (OnColorChosen) OnColorChosen(*this, color);
}

TFormCustomTool::TFormCustomTool(const QString& title, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  PanelTitle = new QWidget(this);
  PanelTitle->setObjectName(QStringLiteral("PanelTitle"));
  PanelTitle->setFixedHeight(TitleHeight);
  PanelTitle->setAutoFillBackground(true);
  QPalette pal = PanelTitle->palette();
  pal.setColor(QPalette::Window, ToQColor(clSilver));
  PanelTitle->setPalette(pal);
  auto* bar = new QHBoxLayout(PanelTitle);
  bar->setContentsMargins(4, 0, 2, 0);
  LabelTitle = new QLabel(PanelTitle);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  LabelTitle->setAlignment(Qt::AlignCenter);
  bar->addWidget(LabelTitle, 1);
  ButtonExpand = new QToolButton(PanelTitle);
  ButtonExpand->setObjectName(QStringLiteral("ButtonExpand"));
  ButtonExpand->setAutoRaise(true);
  ButtonClose = new QToolButton(PanelTitle);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->setAutoRaise(true);
  ButtonClose->setText(QStringLiteral("×"));
  bar->addWidget(ButtonExpand);
  bar->addWidget(ButtonClose);
  layout->addWidget(PanelTitle);
  Body = new QWidget(this);
  Body->setObjectName(QStringLiteral("Body"));
  layout->addWidget(Body, 1);
  connect(ButtonExpand, &QToolButton::clicked, this, [this] { SetExpanded(!FExpanded); });
  connect(ButtonClose, &QToolButton::clicked, this, &QWidget::hide);
  SetTitle(title);
  FExpanded = false;
  SetExpanded(true);
}

void TFormCustomTool::SetTitle(const QString& text) {
  FTitle = text;
  setWindowTitle(QString());
  LabelTitle->setText(text);
}

void TFormCustomTool::SetExpanded(bool value) {
  if (value == FExpanded) return;
  FExpanded = value;
  if (!value) {
    FKeptMinimum = minimumHeight();
    FKeptMaximum = maximumHeight();
    Body->hide();
    setFixedHeight(TitleHeight);
    ButtonExpand->setArrowType(Qt::DownArrow);
    ButtonExpand->setToolTip(QStringLiteral("このツールを開きます"));
  } else {
    setMinimumHeight(FKeptMinimum);
    setMaximumHeight(FKeptMaximum);
    Body->show();
    ButtonExpand->setArrowType(Qt::UpArrow);
    ButtonExpand->setToolTip(QStringLiteral("このツールをたたみます"));
  }
}

void TFormCustomTool::SetIniFile(TCustomIniFile* iniFile) {
  FIniFile = iniFile;
  if (iniFile) LoadSettings();
}
