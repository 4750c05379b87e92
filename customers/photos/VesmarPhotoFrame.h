#pragma once
// TPhotoFrame: the thumbnail of one customer photo with its shooting date and a button that
// shows the photo at its real size in the photo editor's view mode (a double click on the
// picture does the same).

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class TPhotoFile;

class TPhotoFrame : public QWidget {
 public:
  explicit TPhotoFrame(QWidget* parent = nullptr);

  // Shows the photo, or an empty frame for none.
  void SetPhotoFile(const TPhotoFile* photo);
  void ButtonViewPhotoClick();
  // The file shown; empty for none.
  const QString& PhotoFileName() const { return FFileName; }

  QLabel* ImagePhoto = nullptr;
  QLabel* LabelPhotoInfo = nullptr;
  QPushButton* ButtonViewPhoto = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowThumbnail();

  QString FFileName;
  QImage FPicture;
};
