/*
 * Shows one photo as a thumbnail that follows the size of its label. SetPhotoFile reads the
 * picture once and keeps it at full size; ShowThumbnail scales from that copy, both then and after
 * each resize, so repeated resizing does not blur it. The button and a double click on the picture
 * both end in ButtonViewPhotoClick, which opens the file by name.
 */
#include "customers/photos/VesmarPhotoFrame.h"
#include "customers/photos/PhotoFrameEntry.h"

#include "customers/photos/FormGraphicFileEditor.h"
#include "customers/photos/VesmarPhotos.h"
#include "platform/rtl/Formats.h"

#include <QEvent>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TPhotoFrame::TPhotoFrame(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PhotoFrame"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(2, 2, 2, 2);
  ImagePhoto = new QLabel(this);
  ImagePhoto->setObjectName(QStringLiteral("ImagePhoto"));
  ImagePhoto->setAlignment(Qt::AlignCenter);
  // Without a minimum of its own, a QLabel asks for at least its pixmap's size, and the frame
  // could not shrink below the last thumbnail.
  ImagePhoto->setMinimumSize(80, 60);
  // QLabel has no double click signal, so eventFilter watches for the event.
  ImagePhoto->installEventFilter(this);
  v->addWidget(ImagePhoto, 1);
  auto* row = new QHBoxLayout();
  LabelPhotoInfo = new QLabel(this);
  LabelPhotoInfo->setObjectName(QStringLiteral("LabelPhotoInfo"));
  ButtonViewPhoto = new QPushButton(QStringLiteral("拡大表示"), this);
  ButtonViewPhoto->setObjectName(QStringLiteral("ButtonViewPhoto"));
  ButtonViewPhoto->setToolTip(QStringLiteral("写真を実際の大きさで表示します"));
  row->addWidget(LabelPhotoInfo, 1);
  row->addWidget(ButtonViewPhoto);
  v->addLayout(row);
  connect(ButtonViewPhoto, &QPushButton::clicked, this, [this] { ButtonViewPhotoClick(); });
  ButtonViewPhoto->setEnabled(false);
}

void TPhotoFrame::SetPhotoFile(const TPhotoFile* photo) {
  ButtonViewPhoto->setEnabled(false);
  if (!photo) {
    FFileName.clear();
    FPicture = QImage();
    ImagePhoto->clear();
    LabelPhotoInfo->setText(QStringLiteral("写真はありません"));
    return;
  }
  FFileName = photo->FileName();
  QImageReader reader(FFileName);
  // Turns the picture by the orientation stored in the file, as cameras write it.
  reader.setAutoTransform(true);
  // A row whose file is gone still shows its date; the picture stays empty.
  FPicture = FFileName.isEmpty() ? QImage() : reader.read();
  ShowThumbnail();
  LabelPhotoInfo->setText(QStringLiteral("撮影日：") +
                          FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""), photo->PhotoDate));
  ButtonViewPhoto->setEnabled(true);
}

void TPhotoFrame::ShowThumbnail() {
  if (FPicture.isNull()) {
    ImagePhoto->clear();
    return;
  }
  // Bounded by the picture's own size, so small pictures are not enlarged: in a 200 x 200 label a
  // 4000 x 2000 picture becomes 200 x 100, while a 40 x 30 one stays as it is.
  const QSize room = ImagePhoto->size().boundedTo(FPicture.size());
  ImagePhoto->setPixmap(QPixmap::fromImage(FPicture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TPhotoFrame::ButtonViewPhotoClick() {
  // A double click arrives here without passing the button, so its enabled state is tested again.
  if (FFileName.isEmpty() || !ButtonViewPhoto->isEnabled()) return;
  ShowPhotoFile(FFileName);
}

bool TPhotoFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ImagePhoto && event->type() == QEvent::MouseButtonDblClick) {
    ButtonViewPhotoClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TPhotoFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ShowThumbnail();
}

TPhotoFrame* AddPhotoThumbnail(QBoxLayout* layout, const TPhotoFile* photo, const QSize& pictureSize) {
  auto* frame = new TPhotoFrame(layout->parentWidget());
  // The size must be fixed before the photo is set, because ShowThumbnail scales to the label's
  // current size.
  frame->ImagePhoto->setFixedSize(pictureSize);
  frame->SetPhotoFile(photo);
  layout->addWidget(frame);
  return frame;
}
