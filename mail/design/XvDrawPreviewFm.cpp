/*
 * Shows a design page as a still picture in a window of its own and passes the print command on to
 * a callback. Execute draws the page once, so later edits show only after another call.
 */
#include "mail/design/XvDrawPreviewFm.h"

#include "mail/design/XvDrawClasses.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QVBoxLayout>

TFormXvDrawPreview::TFormXvDrawPreview(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormXvDrawPreview"));
  setWindowTitle(QStringLiteral("印刷プレビュー"));
  resize(740, 544);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  top->setContentsMargins(4, 4, 4, 4);
  ButtonClose = new QPushButton(QStringLiteral("閉じる"), this);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonPrint = new QPushButton(QStringLiteral("印刷実行"), this);
  ButtonPrint->setObjectName(QStringLiteral("ButtonPrint"));
  ButtonPrint->setEnabled(false);
  top->addWidget(ButtonClose);
  top->addWidget(ButtonPrint);
  top->addStretch(1);
  layout->addLayout(top);
  ScrollBox = new QScrollArea(this);
  ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
  auto* holder = new QWidget;
  ImagePreview = new QLabel(holder);
  ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
  ImagePreview->move(8, 8);
  ScrollBox->setWidget(holder);
  layout->addWidget(ScrollBox, 1);
  StatusBar = new QStatusBar(this);
  layout->addWidget(StatusBar);
  connect(ButtonClose, &QPushButton::clicked, this, &QWidget::hide);
  connect(ButtonPrint, &QPushButton::clicked, this, [this] {
    if (FOnPrint) FOnPrint();
  });
}

// The button state is taken from the member, because the parameter has been moved from by then.
void TFormXvDrawPreview::SetOnPrint(std::function<void()> print) {
  FOnPrint = std::move(print);
  ButtonPrint->setEnabled(static_cast<bool>(FOnPrint));
}

// A null page still opens the window, with an empty picture.
void TFormXvDrawPreview::Execute(TXvDrawPanel* page) {
  FPage = page;
  QPixmap pixmap;
  if (page) {
    const QPicture& picture = page->DrawToMetafile();
    // At least 1 x 1, since a painter can't work on an empty pixmap.
    pixmap = QPixmap(page->size().expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.drawPicture(0, 0, picture);
  }
  ImagePreview->setPixmap(pixmap);
  ImagePreview->resize(pixmap.size());
  // The holder has no layout and the scroll area doesn't resize it, so its size is set by hand:
  // the picture plus 8 pixels on each side, 600 x 800 giving 616 x 816.
  ImagePreview->parentWidget()->resize(pixmap.width() + 16, pixmap.height() + 16);
  show();
  raise();
}
