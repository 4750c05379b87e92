#pragma once
// TFormGraphicFileEditor: the photo editor. It shows one picture file at its real size and,
// in edit mode (Execute), lets the staff select a rectangle, crop to it, zoom, turn, mirror,
// lighten, darken, raise the contrast, invert, grey, tint sepia, sharpen, soften and emboss
// the picture, undo the last step and save the result over the same file in the format of
// its extension (".jpg"/".jpeg" JPEG, ".gif" GIF, anything else a 24-bit BMP). View mode
// (ShowPicture) hides the tool bars: only scrolling and closing.
//
// A file that cannot be read is reported and the window is not opened, so the picture of an
// earlier file is never shown or saved under that earlier name. The picture is encoded in
// full before the file is opened, and the file is rewritten in place, so it keeps its
// owner, group and mode.
//
// The selection rectangle (Selector) lies on the picture's own panel in the scroll box, so
// its position is already in picture coordinates whatever the scroll position.

#include "customers/photos/VesmarGraphicUtils.h"
#include "ui/controls/XvButton.h"

#include <QImage>
#include <QString>

class QLabel;
class QMenu;
class QScrollArea;
class QStatusBar;
class QToolBar;
class QToolButton;
class TTrackBox;

class TFormGraphicFileEditor : public TXvModalForm {
 public:
  explicit TFormGraphicFileEditor(QWidget* parent = nullptr);
  ~TFormGraphicFileEditor() override;

  // Edit mode; true when the picture was saved to the file during this run.
  bool Execute(const QString& fileName);
  // View mode.
  void ShowPicture(const QString& fileName);

  // False (nothing changed) when the file cannot be read.
  bool LoadFile(const QString& fileName);
  // Writes the picture in the format of the name's extension; raises when it cannot.
  void SaveFile(const QString& fileName);
  void RefreshPicture(bool resetView);
  void SetSelecting(bool on);
  // The pixels the commands work on (right and bottom included); false when the selection
  // lies wholly outside the picture.
  bool GetEditRect(TPicRect& rect) const;
  // Asks whether a changed picture is saved; false keeps the window open.
  bool FormCloseQuery();

  // The commands of the tool bars.
  void ButtonFitSelectedClick();
  void Zoom(int percent);
  void Rotate(int angle);
  void Mirror(TMirrorType mirror);
  void ColorEffect(TColorEffect effect);
  void PictureFilter(TPictureFilter filter);
  void ButtonUndoClick();
  void AngleInputClick();

  // 0 BMP, 1 JPEG, 2 GIF by the extension of a file name.
  static int FormatOfFileName(const QString& fileName);

  const QImage& Picture() const { return FPicture; }
  const QString& FileName() const { return FFileName; }
  int Format() const { return FFormat; }
  bool Selecting() const { return FSelecting; }
  bool CanUndo() const { return FCanUndo; }
  bool Modified() const { return FModified; }
  bool Saved() const { return FSaved; }

  QScrollArea* SCBoxPic = nullptr;
  QWidget* PanelPic = nullptr;
  QLabel* ImgPic = nullptr;
  TTrackBox* Selector = nullptr;
  QWidget* CoolBarImage = nullptr;
  QToolBar* ToolBarTransform = nullptr;
  QToolBar* ToolBarEffect = nullptr;
  QToolBar* ToolBarFile = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanels[3] = {nullptr, nullptr, nullptr};
  QMenu* PopupMenuZoom = nullptr;
  QMenu* PopupMenuRotate = nullptr;
  QToolButton* ButtonIsSelecting = nullptr;
  QToolButton* ButtonFitSelected = nullptr;
  QToolButton* ButtonZoom = nullptr;
  QToolButton* ButtonTurnLeft = nullptr;
  QToolButton* ButtonTurnRight = nullptr;
  QToolButton* ButtonRotate = nullptr;
  QToolButton* ButtonMirrorHorz = nullptr;
  QToolButton* ButtonMirrorVert = nullptr;
  QToolButton* ButtonUndo = nullptr;
  QToolButton* ButtonBrightness = nullptr;
  QToolButton* ButtonDark = nullptr;
  QToolButton* ButtonContrast = nullptr;
  QToolButton* ButtonNega = nullptr;
  QToolButton* ButtonGray = nullptr;
  QToolButton* ButtonSepia = nullptr;
  QToolButton* ButtonSharp = nullptr;
  QToolButton* ButtonSoft = nullptr;
  QToolButton* ButtonEmboss = nullptr;

  // Every way of closing passes FormCloseQuery.
  void done(int r) override;

 private:
  void SaveUndo();
  void SelectorTrackChange();
  void ReplacePicture(const QImage& picture);

  QImage FPicture;
  QImage FUndoPicture;
  QString FFileName;
  int FFormat = 0;
  bool FSelecting = false;
  bool FCanUndo = false;
  bool FModified = false;
  bool FSaved = false;
};

// The one editor of the run, made on first use.
TFormGraphicFileEditor* GetFormGraphicFileEditor();
// The editor on a photo file; true when the picture was saved.
bool EditPhotoFile(const QString& fileName);
// The photo at its real size, nothing to edit.
void ShowPhotoFile(const QString& fileName);
