/*
 * Builds photo records around copies of picture files and puts them in display order.
 * CreatePhotoFromFile and CopyPhoto work alike: BuildPhotoFileName picks a free name in the target
 * folder, PhotosCopyFile makes the copy or raises, and the new record then gets the file name and,
 * after it, the date. That order matters because SetFileName overwrites the date.
 */
#include "customers/photos/VesmarPhotos.h"

#include "core/model/CustomerClasses.h"
#include "customers/data/VesmarCustomerDm.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextLiterals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

void TPhotoFile::Create() {
  TNumberedObject::Create();
  FFileName.clear();
  PhotoDate = Now();
  Memo.clear();
}

// A source of another class hands over only what the base class copies.
void TPhotoFile::Assign(const TNumberedObject* source) {
  if (auto* s = dynamic_cast<const TPhotoFile*>(source)) {
    FFileName = s->FFileName;
    PhotoDate = s->PhotoDate;
    Memo = s->Memo;
  }
  TNumberedObject::Assign(source);
}

void TPhotoFile::SetFileName(const QString& fileName) {
  FFileName = fileName;
  const QFileInfo info(fileName);
  if (info.exists()) PhotoDate = FromQDateTime(info.lastModified());
}

// The whole part of PhotoDate is the day, and the time of day is ignored: number 5 taken at 8:00
// comes before number 3 taken at 9:00 on the same day.
void TPhotoFileList::SortPhotos() {
  Sort([](const TNumberedObject* a, const TNumberedObject* b) {
    const auto* pa = static_cast<const TPhotoFile*>(a);
    const auto* pb = static_cast<const TPhotoFile*>(b);
    const int da = static_cast<int>(std::floor(pa->PhotoDate));
    const int db = static_cast<int>(std::floor(pb->PhotoDate));
    if (da != db) return db < da ? -1 : 1;
    return pb->ID() < pa->ID() ? -1 : (pb->ID() > pa->ID() ? 1 : 0);
  });
}

bool IsPhotoFile(const QString& fileName) {
  const QString ext = ExtractFileExt(fileName).toUpper();
  return ext == QLatin1String(".BMP") || ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG") ||
         ext == QLatin1String(".GIF");
}

// When "a.jpg" and "a_1.jpg" exist, "a.jpg" becomes "a_2.jpg"; a name not in use stays unchanged.
void MakeUniqueFileName(QString& fileName) {
  if (!QFile::exists(fileName)) return;
  const QString folder = ExtractFilePath(fileName);
  const QString ext = ExtractFileExt(fileName);
  const QString name = ExtractFileName(fileName);
  const QString base = name.left(name.size() - ext.size());
  for (int n = 1;; ++n) {
    const QString candidate = folder + base + u'_' + QString::number(n) + ext;
    if (!QFile::exists(candidate)) {
      fileName = candidate;
      return;
    }
  }
}

// Shop 1, customer 7 and "a.jpg" give "1-7_a.jpg". The source name is taken whole, so copying that
// photo to customer 8 gives "1-8_1-7_a.jpg".
QString BuildPhotoFileName(int shopID, int customerID, const QString& folder, const QString& sourceFile) {
  QString name = IncludeTrailingPathDelimiter(folder) + QStringLiteral("%1-%2_").arg(shopID).arg(customerID) +
                 ExtractFileName(NormalizePath(sourceFile));
  MakeUniqueFileName(name);
  return name;
}

namespace {

void PhotosCopyFile(const QString& source, const QString& target) {
  // QFile::copy fails on an existing target instead of replacing it.
  QFile::remove(target);  // copying may overwrite, as the system copy does
  if (!QFile::copy(source, target))
    throw Exception(U("写真ファイル %1 を %2 へコピーできませんでした。").arg(source, target));
  // The copy takes the source's mode; a photo is the customer's: the photo folder's group, never others.
  ApplySharedFileMode(target, TSharedFileKind::CustomerData);
}

}  // namespace

// The caller owns the returned photo. If the copy raises, the record is freed on the way out.
TPhotoFile* CreatePhotoFromFile(const TCustomer* customer, const QString& folder, const QString& sourceFile) {
  auto photo = TPhotoFile::New();
  const QString target = BuildPhotoFileName(CustomerShopID(customer), customer->ID(), folder, sourceFile);
  PhotosCopyFile(sourceFile, target);
  photo->SetFileName(target);
  // The copy has a modification date of its own, so the date is read from the source.
  photo->PhotoDate = FromQDateTime(QFileInfo(sourceFile).lastModified());
  return photo.release();
}

TPhotoFile* CopyPhoto(const TCustomer* customer, const QString& folder, const TPhotoFile* source) {
  auto photo = TPhotoFile::New();
  const QString target = BuildPhotoFileName(CustomerShopID(customer), customer->ID(), folder, source->FileName());
  PhotosCopyFile(source->FileName(), target);
  photo->SetFileName(target);
  // Replaces the date SetFileName took from the new file, so the copy keeps its place by day.
  photo->PhotoDate = source->PhotoDate;
  photo->Memo = source->Memo;
  return photo.release();
}

QString GetPhotoTempKey(const TPhotoFile* photo) {
  return QStringLiteral("$$") + ExtractFileName(NormalizePath(photo->FileName()));
}
