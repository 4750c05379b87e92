/*
 * Sorts gallery files into kinds by their extension and paints them as thumbnails of a given box.
 * MakeThumbnail looks up a maker in one table shared by the whole program, sizes the image and
 * lets the maker paint on it; the picture formats share DrawPictureThumb. A mutex guards the
 * table, so a worker thread can look up makers while another thread registers one. A file's kind
 * comes from GraphicMask and not from the table, so registering a maker does not make its files
 * pictures.
 */
#include "mail/design/XvGalleryUtils.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

struct TMakerEntry {
  QString Extension;  // upper case, with the point
  TThumbMaker Maker;
};

QMutex& TableLock() {
  static QMutex lock;
  return lock;
}

// Hold TableLock while using the returned reference, because an added entry can move the others in
// memory.
std::vector<TMakerEntry>& MakerTable() {
  static std::vector<TMakerEntry> table = [] {
    std::vector<TMakerEntry> t;
    for (const char* ext : {".bmp", ".jpg", ".jpeg", ".ico", ".wmf", ".emf", ".gif"})
      t.push_back({QString::fromLatin1(ext).toUpper(), DrawPictureThumb});
    // Every other format the image readers take gets its thumbnail too (PNG above all).
    for (const QByteArray& f : QImageReader::supportedImageFormats()) {
      const QString ext = QStringLiteral(".") + QString::fromLatin1(f).toUpper();
      // Qt's list repeats formats named above, such as bmp, so only extensions not yet in the
      // table are added.
      if (std::none_of(t.begin(), t.end(), [&](const TMakerEntry& e) { return e.Extension == ext; }))
        t.push_back({ext, DrawPictureThumb});
    }
    return t;
  }();
  return table;
}

// Looks at the bare file name, so a point in a folder name does not count: "a.b/photo.tar.gz"
// gives ".GZ" and "a.b/readme" gives an empty string.
QString UpperExtension(const QString& fileName) {
  const QString name = QFileInfo(fileName).fileName();
  const int dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot).toUpper();
}

}  // namespace

void TGalleryFileInfo::SetFileName(const QString& value) {
  FFileName = value;
  const QString ext = UpperExtension(value);
  if (ext == u".TXT")
    FFileKind = gfkText;
  else if (!ext.isEmpty() && ExtensionInMask(value, GraphicMask()))
    FFileKind = gfkPicture;
  else
    FFileKind = gfkOther;
  FDisplayName = QFileInfo(value).fileName();
  if (!ext.isEmpty()) {
    const int at = FDisplayName.indexOf(ext, 0, Qt::CaseInsensitive);
    if (at >= 0) FDisplayName.remove(at, ext.size());
  }
}

TGalleryFileInfo* TGalleryFileInfoList::Add(const QString& fileName) {
  FItems.push_back(std::make_unique<TGalleryFileInfo>(fileName));
  return FItems.back().get();
}

int TGalleryFileInfoList::IndexOf(const TGalleryFileInfo* info) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].get() == info) return static_cast<int>(i);
  return -1;
}

void RegisterThumbMaker(const QString& extension, TThumbMaker maker) {
  QMutexLocker lock(&TableLock());
  MakerTable().push_back({extension.toUpper(), std::move(maker)});
}

TThumbMaker FindThumbMaker(const QString& fileName) {
  const QString ext = UpperExtension(fileName);
  // The first match wins, so an entry appended for an extension already present does not replace
  // its maker. The maker is returned as a copy and runs after the lock is released, so a slow
  // picture does not block other lookups.
  QMutexLocker lock(&TableLock());
  for (const TMakerEntry& e : MakerTable())
    if (e.Extension == ext) return e.Maker;
  return {};
}

bool MakeThumbnail(const QString& fileName, int width, int height, QImage& image) {
  const TThumbMaker maker = FindThumbMaker(fileName);
  // Tested before the image is touched, so a file without a maker leaves the caller's image as it
  // was. A maker that fails later leaves it already replaced.
  if (!maker || width <= 0 || height <= 0) return false;
  try {
    image = QImage(width, height, QImage::Format_RGB888);
    QPainter canvas(&image);
    return maker(fileName, canvas, width, height);
  } catch (const std::exception&) {
    return false;
  }
}

QRect PictureThumbRect(int pw, int ph, int width, int height) {
  // A 32x16 picture in a 64x64 box lands at (16, 24) in its own size; small pictures are not
  // enlarged.
  if (pw <= width && ph <= height) return QRect((width - pw) / 2, (height - ph) / 2, pw, ph);
  if (ph <= pw) {
    // A 200x100 picture in a 64x64 box becomes 64x32 at y 16; the branch below mirrors this for
    // tall ones.
    const int dh = static_cast<int>(std::lround(static_cast<double>(ph) * width / pw));
    return QRect(0, (height - dh) / 2, width, dh);
  }
  const int dw = static_cast<int>(std::lround(static_cast<double>(pw) * height / ph));
  return QRect((width - dw) / 2, 0, dw, height);
}

bool DrawPictureThumb(const QString& fileName, QPainter& canvas, int width, int height) {
  // A new QImage has undefined pixels, so the whole box is filled first; transparent parts of a
  // picture then show white.
  canvas.fillRect(QRect(0, 0, width, height), Qt::white);
  QImageReader reader(fileName);
  // Asks for the size before decoding; a format that cannot tell it is refused along with the
  // oversized ones.
  const QSize size = reader.size();
  // Pictures are bounded before they are decoded: a gallery folder is outside input.
  if (!size.isValid() || size.width() > 20000 || size.height() > 20000) return false;
  const QImage picture = reader.read();
  if (picture.isNull()) return false;
  canvas.drawImage(PictureThumbRect(picture.width(), picture.height(), width, height), picture);
  return true;
}

const QString& GraphicMask() {
  static const QString mask = [] {
    QStringList parts;
    for (const QByteArray& f : QImageReader::supportedImageFormats()) parts << QStringLiteral("*.") + QString::fromLatin1(f).toUpper();
    return parts.join(u';');
  }();
  return mask;
}

bool ExtensionInMask(const QString& fileName, const QString& mask) {
  const QString ext = UpperExtension(fileName);
  if (ext.isEmpty()) return false;
  // Parts are compared whole, so "*.JPG" does not cover ".JPEG", and "*.*" is no wildcard here.
  for (const QString& part : mask.toUpper().split(u';', Qt::SkipEmptyParts))
    if (part.trimmed() == u'*' + ext) return true;
  return false;
}
