/*
 * Keeps the photo rows of a customer in step with the picture files under the photo folder. A row
 * holds a folder relative to that folder and a file name: SavePhoto splits a file's path into the
 * two, and PhotoPathOfRow joins them again for loading and deleting, giving an empty path for
 * names it refuses. The deleting methods collect the paths from the rows first, commit the rows'
 * deletion and only then touch the files, so a failed transaction leaves the pictures in place.
 * Photo numbers count per shop and customer.
 */
#include "customers/photos/VesmarPhotoDm.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/CustomerDmSupport.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/photos/VesmarPhotos.h"
#include "platform/rtl/TextLiterals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using vesmar::customers::F;

namespace {

// Both sides of a path comparison go through here. cleanPath also drops the trailing delimiter
// that PhotoFolder adds, and SavePhoto relies on that when it cuts the root off by its length.
QString PhotoDmClean(const QString& path) { return QDir::cleanPath(NormalizePath(path)); }

}  // namespace

TDModulePhoto::TDModulePhoto()
    : TableCustomer_Photo(AddComponent<TTable>(F("TableCustomer_Photo"))), QueryTool(AddComponent<TQuery>(F("QueryTool"))) {
  TableCustomer_Photo.SetTableName(F("Customer_Photo.db"));
}

TDModulePhoto* GetDModulePhoto() { return GetDataModuleInstance<TDModulePhoto>(); }

QString TDModulePhoto::PhotoFolder() {
  return IncludeTrailingPathDelimiter(NormalizePath(Environment ? Environment->PhotoDir : QString()));
}

// Names are checked first as text, then as the joined path, and last on disk. With the root
// "/photos", the folder "a\b" and the file "1-7_x.jpg" give "/photos/a/b/1-7_x.jpg".
QString TDModulePhoto::PhotoPathOfRow(const QString& folderName, const QString& fileName) {
  const QString root = PhotoDmClean(PhotoFolder());
  // With no usable root, the join below would start at "/" or at the working directory.
  if (root.isEmpty() || root == QLatin1String(".")) return {};
  if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\') || fileName == QLatin1String(".") ||
      fileName == QLatin1String(".."))
    return {};
  QString folder = NormalizePath(folderName);
  // Stored folders are relative (the writer drops a leading delimiter): one that starts at
  // the root names a place elsewhere; a folder of delimiters alone is the photo folder.
  if (folder.count(u'/') == folder.size()) folder.clear();
  // The colon test catches drive prefixes such as "C:/x", which isAbsolutePath takes as relative
  // on systems without drive letters.
  if (QDir::isAbsolutePath(folder) || folder.contains(u':')) return {};
  // This has to come before cleaning: cleanPath would fold "a/../b" into "b" and hide the climb.
  for (const QString& part : folder.split(u'/', Qt::SkipEmptyParts))
    if (part == QLatin1String("..")) return {};
  const QString path = PhotoDmClean(root + u'/' + folder + u'/' + fileName);
  if (!IsPathInside(path, root)) return {};
  // A link inside the folder may still point elsewhere.
  const QFileInfo info(path);
  // Only an existing file has a canonical path, so for a missing one the text checks decide and
  // the row still yields its path. The root is resolved as well, because the photo folder may
  // itself be reached through a link.
  if (info.exists()) {
    const QString real = info.canonicalFilePath();
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    if (real.isEmpty() || realRoot.isEmpty() || !IsPathInside(real, realRoot)) return {};
  }
  return path;
}

int TDModulePhoto::LoadPhotoFiles(const TCustomer* customer, TPhotoFileList* list) {
  list->Clear();
  auto s = Session();
  for (const auto& r : s->SelectRows(
           QStringLiteral("SELECT \"No\", \"FolderName\", \"FileName\", \"PhotoDate\", \"Memo\" FROM %1 "
                          "WHERE \"ShopID\" = ? AND \"CustomerID\" = ?")
               .arg(s->TableIdent(F("Customer_Photo.db"))),
           {CustomerShopID(customer), customer->ID()})) {
    const QString path = PhotoPathOfRow(r[1].toString(), r[2].toString());
    if (path.isEmpty()) {
      AddErrorLogLine(QStringLiteral(" 写真の読み込み: 写真フォルダの外を指す行を読み飛ばしました (%1-%2 No %3)")
                          .arg(CustomerShopID(customer))
                          .arg(customer->ID())
                          .arg(r[0].toInt()));
      continue;
    }
    auto photo = TPhotoFile::New();
    // SetFileName replaces PhotoDate with the file's modification date, so the stored date must be
    // assigned after it.
    photo->SetFileName(path);
    photo->PhotoDate = r[3].toDouble();
    photo->Memo = r[4].toString();
    photo->SetID(r[0].toInt());
    list->AddItem(photo.release(), false);
  }
  // The query asks for no order; the list gets its order here.
  list->SortPhotos();
  return list->Count();
}

// A photo with number 0 gets the customer's highest number plus one: after 1, 2 and 5 comes 6, and
// the first photo gets 1. Any other number updates its row, or adds it again under the same number
// when the row is gone.
int TDModulePhoto::SavePhoto(const TCustomer* customer, TPhotoFile* photo) {
  const QString root = PhotoDmClean(PhotoFolder());
  const QString file = PhotoDmClean(photo->FileName());
  if (!IsPathInside(file, root)) return -1;  // only files of the photo folder are listed
  // For the root "/photos", the file "/photos/a/x.jpg" leaves "/a/" and is stored as "a/"; a file
  // directly in the root is stored with an empty folder. PhotoPathOfRow accepts the trailing
  // delimiter because it cleans the joined path.
  QString folder = ExtractFilePath(file).mid(root.size());
  while (folder.startsWith(u'/')) folder.remove(0, 1);
  const int shopID = CustomerShopID(customer);
  // The shop doing the writing, which may differ from the customer's shop in the key; 0 when
  // neither source is set.
  const int writer = CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0);
  TTable& t = TableCustomer_Photo;
  try {
    t.Close();
    t.Open();
    // Declared before the transaction, so it is destroyed after it, however the block is left.
    vesmar::customers::TCustomerCloseGuard close(t);
    TDbTransaction tx(*Session());
    int no = photo->ID();
    if (no == 0) {
      no = Session()
               ->SelectValue(QStringLiteral("SELECT IFNULL(MAX(\"No\"), 0) + 1 FROM %1 WHERE \"ShopID\" = ? AND "
                                            "\"CustomerID\" = ?")
                                 .arg(Session()->TableIdent(F("Customer_Photo.db"))),
                             {shopID, customer->ID()})
               .toInt();
    }
    if (t.FindKey({shopID, customer->ID(), no})) {
      t.Edit();
    } else {
      t.Append();
      t.FieldByName(F("ShopID")).SetAsInteger(shopID);
      t.FieldByName(F("CustomerID")).SetAsInteger(customer->ID());
      t.FieldByName(F("No")).SetAsInteger(no);
    }
    t.FieldByName(F("SlipShopID")).SetAsInteger(writer);
    t.FieldByName(F("SlipID")).SetAsInteger(0);
    t.FieldByName(F("Status")).SetAsInteger(0);
    t.FieldByName(F("FileName")).SetAsString(ExtractFileName(file));
    t.FieldByName(F("FolderName")).SetAsString(folder);
    t.FieldByName(F("Memo")).SetAsString(photo->Memo);
    t.FieldByName(F("PhotoDate")).SetAsDateTime(photo->PhotoDate);
    t.FieldByName(F("LastUpdate")).SetAsDateTime(Now());
    t.Post();
    tx.Commit();
    // Set only after the commit: a new photo whose save failed keeps number 0 and draws a fresh
    // number on the next try.
    photo->SetID(no);
    return no;
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("写真の保存"), e);
    return -1;
  }
}

// The names exist only in the row, so the path is worked out before the row goes. A result of -3
// comes after the commit: the row is already deleted, and a second call gives -1.
int TDModulePhoto::DeletePhoto(const TCustomer* customer, const TPhotoFile* photo) {
  auto s = Session();
  const QVariantList key{CustomerShopID(customer), customer->ID(), photo->ID()};
  QString path;
  try {
    TDbTransaction tx(*s);
    const auto rows = s->SelectRows(QStringLiteral("SELECT \"FolderName\", \"FileName\" FROM %1 WHERE \"ShopID\" = ? "
                                                   "AND \"CustomerID\" = ? AND \"No\" = ?")
                                        .arg(s->TableIdent(F("Customer_Photo.db"))),
                                    key);
    if (rows.empty()) return -1;
    path = PhotoPathOfRow(rows[0][0].toString(), rows[0][1].toString());
    s->ExecNative(QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ? AND \"CustomerID\" = ? AND \"No\" = ?")
                      .arg(s->TableIdent(F("Customer_Photo.db"))),
                  key);
    tx.Commit();
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(QStringLiteral("写真の削除"), e);
    return -2;
  }
  if (path.isEmpty()) return -3;  // a row naming a file outside the folder: the file stays
  // A file that is already missing counts as done.
  if (QFile::exists(path) && !QFile::remove(path)) return -3;
  return 0;
}

// Unlike DeletePhoto, this lets database exceptions pass to the caller; they arise before any file
// is removed.
int TDModulePhoto::DeleteCustomerPhotos(const TCustomer* customer) {
  auto s = Session();
  const QVariantList key{CustomerShopID(customer), customer->ID()};
  const QString table = s->TableIdent(F("Customer_Photo.db"));
  QStringList files;
  {
    TDbTransaction tx(*s);
    for (const auto& r : s->SelectRows(
             QStringLiteral("SELECT \"FolderName\", \"FileName\" FROM %1 WHERE \"ShopID\" = ? AND \"CustomerID\" = ?")
                 .arg(table),
             key)) {
      const QString path = PhotoPathOfRow(r[0].toString(), r[1].toString());
      if (!path.isEmpty()) files << path;
    }
    s->ExecNative(QStringLiteral("DELETE FROM %1 WHERE \"ShopID\" = ? AND \"CustomerID\" = ?").arg(table), key);
    tx.Commit();
  }
  int deleted = 0;
  // Missing files and failed removals are not counted, so the result can be lower than the number
  // of rows: five rows with one refused path and one missing file give 3.
  for (const QString& f : files)
    if (QFile::exists(f) && QFile::remove(f)) ++deleted;
  return deleted;
}
