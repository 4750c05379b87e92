#pragma once
// Customer photos: the photo record and its list, and the naming and copying of the picture
// files kept in the photo folder ([Database] PhotoDir). A photo's file is a copy named
// "<shop>-<customer>_<source name>", made unique with "_1", "_2" ... before the extension.

#include "core/model/NumberedObjects.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

class TCustomer;

class TPhotoFile : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TPhotoFile)
 public:
  // No file, the date now, no memo, number 0 (not stored yet).
  void Create() override;
  // File name, date and memo, then the base members.
  void Assign(const TNumberedObject* source) override;

  const QString& FileName() const { return FFileName; }
  // Also takes the file's modification date as the photo's date when the file exists.
  void SetFileName(const QString& fileName);

  TDateTime PhotoDate = 0;
  QString Memo;

 private:
  QString FFileName;
};

class TPhotoFileList : public TNumberedList {
 public:
  TPhotoFileList() : TNumberedList(true) {}
  TPhotoFile* GetItem(int index) const { return static_cast<TPhotoFile*>(TNumberedList::GetItem(index)); }
  // Newest day first; within one day the higher number first.
  void SortPhotos();
};

// ".BMP", ".JPG", ".JPEG" or ".GIF" in any letter case.
bool IsPhotoFile(const QString& fileName);
// The first of name, name_1, name_2 ... (before the extension) that no file holds yet.
void MakeUniqueFileName(QString& fileName);
QString BuildPhotoFileName(int shopID, int customerID, const QString& folder, const QString& sourceFile);
// A new photo (number 0) holding a copy of the source in the folder; its date is the
// source file's. Raises when the copy fails.
TPhotoFile* CreatePhotoFromFile(const TCustomer* customer, const QString& folder, const QString& sourceFile);
TPhotoFile* CopyPhoto(const TCustomer* customer, const QString& folder, const TPhotoFile* source);
// "$$" + the file's name without folder: the temporary copy the photo dialog edits.
QString GetPhotoTempKey(const TPhotoFile* photo);
