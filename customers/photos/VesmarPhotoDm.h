#pragma once
// The photo data module over Customer_Photo.db: the rows of a customer's photos (folder
// relative to the photo folder, file name, date, memo) and their picture files.
//
// Paths from the table never lead outside the photo folder: a row whose file name holds a
// separator or "..", or whose folder climbs out of the photo folder or is absolute, is not
// loaded and its file is never deleted; a photo whose file lies outside the folder is not
// stored. Picture files are deleted only once the rows' deletion is committed.
//
// FolderName is written with "/" between folders; a stored "\" (older rows) is read as one.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

#include <QString>

class TCustomer;
class TPhotoFile;
class TPhotoFileList;

class TDModulePhoto : public TDModuleCustom {
 public:
  TDModulePhoto();

  int LoadPhotoFiles(const TCustomer* customer, TPhotoFileList* list);
  // The photo's number, or -1 when it was not written.
  int SavePhoto(const TCustomer* customer, TPhotoFile* photo);
  // 0 done, -1 no such row, -2 the row could not be deleted, -3 the file could not be.
  int DeletePhoto(const TCustomer* customer, const TPhotoFile* photo);
  // The number of picture files deleted.
  int DeleteCustomerPhotos(const TCustomer* customer);

  // The photo folder with a trailing delimiter.
  static QString PhotoFolder();
  // The file of a row inside the photo folder; empty when the row's names would lead
  // outside it.
  static QString PhotoPathOfRow(const QString& folderName, const QString& fileName);

  TTable& TableCustomer_Photo;
  TQuery& QueryTool;
};

TDModulePhoto* GetDModulePhoto();
