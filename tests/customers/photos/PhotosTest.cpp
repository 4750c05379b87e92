// Customer photos: file names, copies, rows and their order, and rows whose names would
// lead outside the photo folder.
#include "../data/CustomerFolder.h"

#include "customers/photos/VesmarPhotoDm.h"
#include "customers/photos/VesmarPhotos.h"
#include "platform/rtl/DateUtils.h"

#include <QDir>
#include <QFile>

namespace vesmar::test {
namespace {

// The photo module must resolve to this same path: a file under it gets a row from SavePhoto,
// while one in the camera folder gets -1.
QString PhotosFolder(TCustomerFolder& f) { return f.File(QStringLiteral("Photo")); }

// The default bytes are no real image; these tests depend on which files exist and what they are
// called, not on their content.
void PhotosTouch(const QString& file, const QByteArray& bytes = "picture") { WriteBytes(file, bytes); }

TEST(PhotosNames, PhotoFilesAndUniqueNames) {
  // Case does not matter, and only the last extension counts, so "a.jpg.txt" fails although it
  // contains ".jpg".
  const std::pair<const char*, bool> rows[] = {{"a.jpg", true},  {"a.JPEG", true}, {"a.Gif", true},
                                               {"a.bmp", true},  {"a.png", false}, {"a", false},
                                               {"a.jpg.txt", false}};
  for (const auto& [name, ok] : rows) EXPECT_EQ(IsPhotoFile(QString::fromLatin1(name)), ok) << name;

  TempFolder t;
  // The source's own folder is dropped and its name, with the case of its extension, follows the
  // shop and customer numbers: 12, 345 and DSC0001.JPG give 12-345_DSC0001.JPG.
  EXPECT_EQ(BuildPhotoFileName(12, 345, t.Path(), QStringLiteral("/cam/DSC0001.JPG")),
            t.File(QStringLiteral("12-345_DSC0001.JPG")));
  PhotosTouch(t.File(QStringLiteral("12-345_DSC0001.JPG")));
  PhotosTouch(t.File(QStringLiteral("12-345_DSC0001_1.JPG")));
  // With the plain name and _1 both on disk, the counter moves on to _2, placed before the
  // extension. The trailing slash on the folder must not change the resulting path.
  EXPECT_EQ(BuildPhotoFileName(12, 345, t.Path() + u'/', QStringLiteral("DSC0001.JPG")),
            t.File(QStringLiteral("12-345_DSC0001_2.JPG")));
}

TEST(PhotosRows, SameSourceTwiceOrderAndFolderName) {
  FixedClock clock(EncodeDateTime(2026, 3, 2, 10, 0, 0, 0));
  TCustomerFolder f;
  auto customer = CustomerFolderCustomer(1, 345, QStringLiteral("山田"));
  TempFolder camera;
  PhotosTouch(camera.File(QStringLiteral("DSC0001.JPG")));
  TDModulePhoto* m = GetDModulePhoto();

  // The order of these two calls matters: the first copy must already be in the photo folder for
  // the second to get the suffix _1.
  std::unique_ptr<TPhotoFile> first(CreatePhotoFromFile(customer.get(), PhotosFolder(f), camera.File(QStringLiteral("DSC0001.JPG"))));
  std::unique_ptr<TPhotoFile> second(CreatePhotoFromFile(customer.get(), PhotosFolder(f), camera.File(QStringLiteral("DSC0001.JPG"))));
  EXPECT_EQ(ExtractFileName(first->FileName()), QStringLiteral("1-345_DSC0001.JPG"));
  EXPECT_EQ(ExtractFileName(second->FileName()), QStringLiteral("1-345_DSC0001_1.JPG"));
  // ID 0 marks a photo that has no row yet; SavePhoto assigns the number, which is how the later
  // save of the same object finds its row.
  EXPECT_EQ(first->ID(), 0);
  // The dates are chosen so that sorting by full time would put photo 1 before photo 2, while
  // sorting by day leaves the number to decide.
  first->PhotoDate = EncodeDateTime(2026, 2, 1, 9, 0, 0, 0);
  second->PhotoDate = EncodeDateTime(2026, 2, 1, 8, 0, 0, 0);  // same day, earlier hour
  first->Memo = QStringLiteral("カット後");
  EXPECT_EQ(m->SavePhoto(customer.get(), first.get()), 1);
  EXPECT_EQ(m->SavePhoto(customer.get(), second.get()), 2);
  // A photo in a sub-folder of the photo folder keeps its folder.
  QDir(PhotosFolder(f)).mkpath(QStringLiteral("2024"));
  PhotosTouch(PhotosFolder(f) + QStringLiteral("/2024/old.jpg"));
  auto older = TPhotoFile::New();
  older->SetFileName(PhotosFolder(f) + QStringLiteral("/2024/old.jpg"));
  older->PhotoDate = EncodeDate(2024, 5, 5);
  EXPECT_EQ(m->SavePhoto(customer.get(), older.get()), 3);
  // FolderName is relative to the photo folder and ends in a slash; it is empty for a file lying
  // directly in that folder.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FolderName FROM Customer_Photo WHERE No = 3")).toString(), QStringLiteral("2024/"));
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT FolderName FROM Customer_Photo WHERE No = 1")).toString().isEmpty());
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FileName FROM Customer_Photo WHERE No = 2")).toString(),
            QStringLiteral("1-345_DSC0001_1.JPG"));
  // Saving again edits the row of its number.
  first->Memo = QStringLiteral("仕上がり");
  EXPECT_EQ(m->SavePhoto(customer.get(), first.get()), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Photo")).toInt(), 3);
  // A file outside the photo folder is not listed.
  auto outside = TPhotoFile::New();
  outside->SetFileName(camera.File(QStringLiteral("DSC0001.JPG")));
  EXPECT_EQ(m->SavePhoto(customer.get(), outside.get()), -1);

  // The file of photo 2 went missing: the row still loads with its stored date.
  QFile::remove(second->FileName());
  TPhotoFileList list;
  EXPECT_EQ(m->LoadPhotoFiles(customer.get(), &list), 3);
  // Newest day first, then the number descending, which gives 2, 1, 3.
  EXPECT_EQ(list.GetItem(0)->ID(), 2);  // same day: the higher number first
  EXPECT_EQ(list.GetItem(1)->ID(), 1);
  EXPECT_EQ(list.GetItem(2)->ID(), 3);
  // The hour survives in the row even though the order ignores it.
  EXPECT_EQ(list.GetItem(0)->PhotoDate, EncodeDateTime(2026, 2, 1, 8, 0, 0, 0));
  EXPECT_EQ(list.GetItem(1)->Memo, QStringLiteral("仕上がり"));
  EXPECT_EQ(QDir::cleanPath(list.GetItem(2)->FileName()), QDir::cleanPath(PhotosFolder(f) + QStringLiteral("/2024/old.jpg")));
  // The key is "$$" plus the bare file name, without its folder.
  EXPECT_EQ(GetPhotoTempKey(list.GetItem(1)), QStringLiteral("$$1-345_DSC0001.JPG"));

  EXPECT_EQ(m->DeletePhoto(customer.get(), list.GetItem(1)), 0);
  EXPECT_FALSE(QFile::exists(first->FileName()));
  // The list still holds the item after its row is gone, so a repeated delete reaches the module
  // and gets -1 for a number without a row.
  EXPECT_EQ(m->DeletePhoto(customer.get(), list.GetItem(1)), -1);
  EXPECT_EQ(m->DeleteCustomerPhotos(customer.get()), 1);  // photo 3's file; photo 2's was gone
  // Photo 2's row goes too, although it had no file to count.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Photo")).toInt(), 0);
}

// The rows are written by SQL because SavePhoto gives no row to a file outside the photo folder.
TEST(PhotosRows, RowsLeadingOutsideThePhotoFolderAreRefused) {
  TCustomerFolder f;
  auto customer = CustomerFolderCustomer(1, 7, QStringLiteral("山田"));
  const QString victim = f.File(QStringLiteral("victim.jpg"));  // beside the photo folder
  PhotosTouch(victim);
  PhotosTouch(PhotosFolder(f) + QStringLiteral("/ok.jpg"));
  // The link's name looks harmless and lies inside the folder, so row 7 is refused only if the
  // check follows the link to its target.
  QFile::link(victim, PhotosFolder(f) + QStringLiteral("/link.jpg"));
  // Rows 2 to 5 climb out through either column and with either kind of slash; in row 5, "a" goes
  // down one level and the two ".." go up two, ending beside the photo folder.
  struct Row {
    int No;
    const char* Folder;
    const char* File;
  } rows[] = {{1, "", "ok.jpg"},          {2, "..", "victim.jpg"},   {3, "", "../victim.jpg"},
              {4, "", "..\\victim.jpg"}, {5, "a\\..\\..", "victim.jpg"}, {6, "/", "ok.jpg"},
              {7, "", "link.jpg"}};
  // Row 8 names the victim's own folder in full, which would reach the file if an absolute
  // FolderName were taken as it stands.
  const QString absolute = f.Path();
  for (const Row& r : rows)
    f.Exec(QStringLiteral("INSERT INTO Customer_Photo (ShopID, CustomerID, No, FolderName, FileName, PhotoDate) "
                          "VALUES (1, 7, ?, ?, ?, 46000)"),
           {r.No, QString::fromLatin1(r.Folder), QString::fromLatin1(r.File)});
  f.Exec(QStringLiteral("INSERT INTO Customer_Photo (ShopID, CustomerID, No, FolderName, FileName, PhotoDate) "
                        "VALUES (1, 7, 8, ?, 'victim.jpg', 46000)"),
         {absolute});
  TPhotoFileList list;
  // The six refused rows are left out without an exception, so one bad row does not keep the good
  // ones from loading.
  EXPECT_EQ(GetDModulePhoto()->LoadPhotoFiles(customer.get(), &list), 2);  // ok.jpg twice ("/" is the folder)
  for (int i = 0; i < list.Count(); ++i)
    EXPECT_TRUE(list.GetItem(i)->FileName().endsWith(QStringLiteral("/ok.jpg"))) << list.GetItem(i)->FileName().toStdString();

  auto escaping = TPhotoFile::New();
  // The number alone is enough for DeletePhoto to find the row; -3 is distinct from 0 for a full
  // delete and -1 for no row.
  escaping->SetID(2);
  EXPECT_EQ(GetDModulePhoto()->DeletePhoto(customer.get(), escaping.get()), -3);  // the row goes, the file stays
  EXPECT_TRUE(QFile::exists(victim));
  EXPECT_EQ(GetDModulePhoto()->DeleteCustomerPhotos(customer.get()), 1);  // ok.jpg once; the second row shares it
  EXPECT_TRUE(QFile::exists(victim));
  EXPECT_FALSE(QFile::exists(PhotosFolder(f) + QStringLiteral("/ok.jpg")));
  // Refused rows are deleted as well, so none is left behind that can be neither listed nor
  // removed.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Photo")).toInt(), 0);
}

}  // namespace
}  // namespace vesmar::test
