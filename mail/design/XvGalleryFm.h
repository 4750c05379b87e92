#pragma once
// The design editor's gallery ("部品一覧"): the tree of the gallery folders, the chosen folder's
// pictures as thumbnails (made by TMakeThumbThread) and its phrases; a double click or a drag
// onto the page adds one to the design. TFormPicturePreview shows one picture large with zoom;
// TPathListDlg edits the list of gallery folders.
//
// Settings: [GalleryPath] display name = folder (none: "素材集" = the program folder + "Gallery"),
// [Gallery] ThumbWidth, ThumbHeight (64 each).

#include "mail/design/XvCustomToolFm.h"
#include "mail/design/XvGalleryUtils.h"
#include "ui/controls/XvButton.h"

#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class TFormPicturePreview;
class TGalleryPictureModel;

// Makes the thumbnails of a list of files, in order, in its own thread; each made thumbnail and
// each step reach the gallery in the main thread (queued). Stop() asks it to end after the file
// in work; the gallery waits for it before it replaces its lists.
class TMakeThumbThread : public QThread {
  Q_OBJECT
 public:
  TMakeThumbThread(QStringList files, int thumbWidth, int thumbHeight, QObject* parent = nullptr);
  void Stop() { FStop = true; }
  int ThumbWidth() const { return FThumbWidth; }
  int ThumbHeight() const { return FThumbHeight; }

 Q_SIGNALS:
  void ThumbMade(int index, const QImage& thumb);
  void Progress(int index);

 protected:
  void run() override;

 private:
  QStringList FFiles;
  int FThumbWidth, FThumbHeight;
  std::atomic<bool> FStop{false};
};

class TFormGallery : public TFormCustomTool {
  Q_OBJECT
 public:
  explicit TFormGallery(QWidget* parent = nullptr);
  ~TFormGallery() override;

  void LoadSettings() override;
  void RefreshGallery();
  void ShowFolder(const QString& folder);
  // Stops a running worker and waits for it.
  void StopThread();

  const QList<QPair<QString, QString>>& Paths() const { return FPaths; }
  void SetPaths(const QList<QPair<QString, QString>>& paths) { FPaths = paths; }
  const TGalleryFileInfoList& GraphicFiles() const { return FGraphicFiles; }
  const TGalleryFileInfoList& TextFiles() const { return FTextFiles; }
  TGalleryFileInfo* SelectedInfo() const { return FSelectedInfo; }
  bool ThreadRunning() const { return FThreadRunning; }
  TMakeThumbThread* Thread() const { return FThread; }
  QSize ThumbSize() const { return {FThumbWidth, FThumbHeight}; }
  // The thumbnail of a picture entry (null until made).
  QImage Thumb(const TGalleryFileInfo* entry) const;
  TFormPicturePreview* PreviewForm();

  // The file chosen by a double click (the editor adds it to the design).
  std::function<void(TFormGallery&)> OnActivate;

  // Picks the picture or phrase row as the user does.
  void SelectPicture(int row);
  void SelectPhrase(int row);
  void ActivatePicture(int row);
  void ActivatePhrase(int row);
  // The folder dialog's result: the list stored in [GalleryPath] and the tree rebuilt.
  void StorePaths(const QList<QPair<QString, QString>>& paths);

  QTreeWidget* TVGallery = nullptr;
  QTabWidget* PageGallery = nullptr;
  QWidget* SheetGraphic = nullptr;
  QWidget* SheetText = nullptr;
  QListView* LVGraphic = nullptr;
  QTableWidget* GridWord = nullptr;
  QWidget* PanelStatus = nullptr;
  QProgressBar* PBar = nullptr;
  QToolButton* ButtonBrowsePath = nullptr;
  QMenu* PopupGallery = nullptr;
  QAction* popProperty = nullptr;

  // The MIME type of a gallery file dragged onto the page (its full path as UTF-8).
  static QString DragMimeType();

 private:
  void AddFolderNode(class QTreeWidgetItem* parent, const QString& caption, const QString& folder, int depth);
  void ThumbMade(quint64 generation, int index, const QImage& thumb);
  void ThreadEnded(quint64 generation);
  void BrowsePaths();

  QList<QPair<QString, QString>> FPaths;
  TGalleryFileInfoList FGraphicFiles;
  TGalleryFileInfoList FTextFiles;
  TGalleryFileInfoList FFolderInfos;
  TGalleryFileInfo* FSelectedInfo = nullptr;
  TMakeThumbThread* FThread = nullptr;
  quint64 FGeneration = 0;
  bool FThreadRunning = false;
  int FThumbWidth = 64, FThumbHeight = 64;
  std::vector<QImage> FThumbs;  // the image list
  TGalleryPictureModel* FModel = nullptr;
  TFormPicturePreview* FPreview = nullptr;
};

// "画像のプロパティ": one picture at a zoom, its band copied to the clipboard.
class TFormPicturePreview : public QWidget {
  Q_OBJECT
 public:
  explicit TFormPicturePreview(QWidget* parent = nullptr);
  void ShowInfo(const TGalleryFileInfo* entry);
  // The zoom list's percentage (100 when it cannot be read).
  int Percentage() const;
  void SetZoomIndex(int index);
  // The band drawn on the picture (in shown pixels, normalised), as the mouse draws it.
  void BeginBand(const QPoint& at);
  void MoveBand(const QPoint& to);
  void EndBand();
  QRect Band() const { return FBand; }
  // The band in the picture's own pixels.
  QRect BandInPicture() const;
  void CopyBand();
  const QImage& Picture() const { return FPicture; }

  QComboBox* ComboZoom = nullptr;
  QPushButton* ButtonZoomIn = nullptr;
  QPushButton* ButtonZoomOut = nullptr;
  QToolButton* ButtonStayOnTop = nullptr;
  QPushButton* ButtonEdit = nullptr;
  QPushButton* ButtonCopy = nullptr;
  QScrollArea* ScrollBox = nullptr;
  QLabel* ImagePicture = nullptr;
  QStatusBar* StatusBar = nullptr;
  QLabel* StatusKind = nullptr;
  QLabel* StatusSize = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyZoom();
  QString FFileName;
  QImage FPicture;
  QPoint FBandStart;
  QRect FBand;
  bool FBanding = false;
};

// "パスの追加と削除": the gallery folders as display name and path.
class TPathListDlg : public TXvModalForm {
  Q_OBJECT
 public:
  explicit TPathListDlg(QWidget* parent = nullptr);
  // Edits a copy of the list; true with the edited list on OK.
  bool Execute(QList<QPair<QString, QString>>& paths);
  QList<QPair<QString, QString>> Rows() const;
  void AddFolder();
  void BrowseCurrent();
  void DeleteCurrent();
  void MoveCurrent(int step);

  QTableWidget* Grid = nullptr;
  QPushButton* ButtonAdd = nullptr;
  QPushButton* ButtonDelete = nullptr;
  QPushButton* ButtonUp = nullptr;
  QPushButton* ButtonDown = nullptr;
  QPushButton* ButtonBrowse = nullptr;
  QPushButton* ButtonOK = nullptr;
  QPushButton* ButtonCancel = nullptr;

 private:
  void UpdateButtons();
};

TPathListDlg* GetPathListDlg();
