#pragma once
// The gallery's files and their thumbnails: TGalleryFileInfo (one file or folder with its kind
// and display name), its owning list, the table of thumbnail makers by extension and the
// picture thumbnail maker.
//
// Thumbnails are drawn into a QImage, so a worker thread may make them; the windows that show
// them take the images in the main thread.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

enum TGalleryFileKind : unsigned char { gfkOther = 0, gfkText = 1, gfkPicture = 2 };

class TGalleryFileInfo {
 public:
  TGalleryFileInfo() = default;
  explicit TGalleryFileInfo(const QString& fileName) { SetFileName(fileName); }

  const QString& FileName() const { return FFileName; }
  // Sets the file and works out the kind and the display name from it.
  void SetFileName(const QString& value);
  TGalleryFileKind FileKind() const { return FFileKind; }
  // The file name without folder and without the first occurrence of its extension (any case).
  const QString& DisplayName() const { return FDisplayName; }
  int ThumbIndex = -1;  // the thumbnail's index in the image list; -1 until made
  QString Hint;

 private:
  QString FFileName;
  TGalleryFileKind FFileKind = gfkOther;
  QString FDisplayName;
};

class TGalleryFileInfoList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TGalleryFileInfo* Items(int index) const { return FItems[static_cast<size_t>(index)].get(); }
  TGalleryFileInfo* Add(const QString& fileName);
  int IndexOf(const TGalleryFileInfo* info) const;
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TGalleryFileInfo>> FItems;
};

// A thumbnail maker draws the file into the painter's device of width x height; false when it
// cannot.
using TThumbMaker = std::function<bool(const QString& fileName, QPainter& canvas, int width, int height)>;

// Adds the extension (".png"; kept in upper case) with its maker to the table.
void RegisterThumbMaker(const QString& extension, TThumbMaker maker);
// The maker of the file's extension, or an empty function.
TThumbMaker FindThumbMaker(const QString& fileName);
// Sizes the image (24 bits per pixel) and runs the maker of the file's extension on it; false
// when there is none or it fails (its errors are swallowed).
bool MakeThumbnail(const QString& fileName, int width, int height, QImage& image);
// The picture thumbnail maker: white background, the picture centred at its own size when it
// fits, else scaled to the box's width or height (the longer side), as PictureThumbRect says.
bool DrawPictureThumb(const QString& fileName, QPainter& canvas, int width, int height);
// Where a picture of pw x ph goes in a box of width x height.
QRect PictureThumbRect(int pw, int ph, int width, int height);

// The upper-case file mask of every picture format Qt's image readers read ("*.BMP;*.JPG;...").
const QString& GraphicMask();
// Whether the file's upper-case extension occurs in the mask (a mask "*.DPD" for templates).
bool ExtensionInMask(const QString& fileName, const QString& mask);
