#pragma once
// The export package for the outside aggregation service Marzel: the records of one shop
// (slip summaries, slip lines, the staff list), the builder that writes them as three XML
// data packets plus control.ini into a work folder and packs those into one ".marzel" file.
//
// Package layout (all integers 32-bit signed little-endian):
//   VendorID, CompanyID, ShopID, format number 2, file count N (control.ini included),
//   then N entries: name length L, L bytes of the file name in CP932, the size before
//   compression, and the whole file as one zlib stream (level 9, window bits 15, memory
//   level 8). The compressed length is not stored: a reader inflates to the stream's end.
//
// The data packets are written in the client-dataset XML packet form (DATAPACKET with
// METADATA/FIELDS, PARAMS PRIMARY_KEY and ROWDATA); a row whose primary key repeats an
// earlier one is dropped from its packet, while control.ini counts every loaded record.

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"

#include <QString>

#include <memory>
#include <vector>

struct TMarzel_SlipData {
  TMarzel_SlipData(int vendorID, int companyID, int shopID);
  void Clear();
  QString GetCustomerKey() const;  // "%d-%d-%d-%d" vendor, company, customer shop, customer

  int VendorID = 0;
  int CompanyID = 0;
  int ShopID = 0;
  int SlipID = 0;
  TDateTime Date = MinDateTime;
  int Status = 0;
  int CustomerShopID = 0;
  int CustomerID = 0;
  int Sexuality = 0;
  int Age = 0;
  int CustomerType = 0;
  int TaxType = 2;
  int StaffID = 0;
  int IntroducedStaffID = 0;
  Currency TechSalesWithoutTax, TechSalesWithTax, ItemSalesWithoutTax, ItemSalesWithTax;
  Currency TotalSalesWithoutTax, TotalSalesWithTax, TotalTax;
  double TaxRate = 0.05;
  bool IsTechCustomer = false, IsItemCustomer = false, IsNamed = false, IsIntroduced = false;
  bool IsClaim = false, IsCut = false, IsColor = false, IsPerm = false, IsTreatment = false;
  bool IsStraight = false, IsFacial = false, IsRelaxation = false;
  TDateTime LastUpdate = 0;
};

struct TMarzel_SlipItemData {
  TMarzel_SlipItemData(int vendorID, int companyID, int shopID);
  void Clear();

  int VendorID = 0;
  int CompanyID = 0;
  int ShopID = 0;
  int SlipID = 0;
  int ItemNo = 0;
  int Status = 0;
  int ItemType = 0;
  int MenuID = 0;
  int LargeCategoryID = 0;
  int CategoryID = 0;
  int ItemCount = 1;
  int StaffID = 0;
  int ApproachStaffID = 0;
  TDateTime Date = MinDateTime;
  Currency UnitPrice, TotalPrice, Off, SalesWithoutTax, SalesWithTax;
  bool IsCut = false, IsColor = false, IsPerm = false, IsTreatment = false;
  bool IsStraight = false, IsFacial = false, IsRelaxation = false;
  TDateTime LastUpdate = 0;
};

struct TMarzel_Staff {
  TMarzel_Staff(int vendorID, int companyID);
  void Clear();

  int VendorID = 0;
  int CompanyID = 0;
  int StaffID = 0;
  int ShopID = 0;
  int Status = 0;
  int Sexuality = 0;
  int StaffKind = 0;
  int SortIndex = -1;
  QString Name;
  TDateTime LastUpdate = 0;
};

template <class T>
class TMarzel_OwningList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  T* Items(int index) const { return FItems[static_cast<size_t>(index)].get(); }
  T* Add(std::unique_ptr<T> item) {
    FItems.push_back(std::move(item));
    return FItems.back().get();
  }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<T>> FItems;
};

using TMarzel_SlipList = TMarzel_OwningList<TMarzel_SlipData>;
using TMarzel_SlipItemList = TMarzel_OwningList<TMarzel_SlipItemData>;
using TMarzel_StaffList = TMarzel_OwningList<TMarzel_Staff>;

enum TMarzelDataKind { mdkSlip = 1, mdkSlipItem = 2, mdkStaff = 4 };

class TMarzel_UpdateFileBuilder {
 public:
  TMarzel_UpdateFileBuilder(int vendorID, int companyID, int shopID);

  TMarzel_SlipData* AddSlip();
  TMarzel_SlipItemData* AddSlipItem();
  TMarzel_Staff* AddStaff();
  void Clear();
  // Writes the packets, control.ini and the package; raises on a file that cannot be
  // written (the work files then stay). fileName empty: a name from the IDs and the time.
  bool Build(const QString& fileName = QString());

  const int VendorID;
  const int CompanyID;
  const int ShopID;
  TMarzel_SlipList Slips;
  TMarzel_SlipItemList SlipItems;
  TMarzel_StaffList Staffs;
  QString WorkFolder;  // with or without a trailing delimiter
  bool AutoDeleteWorkFiles = true;
  QString PackageFileName;
  TStringList UpdateFileList;
  TStringList KeyFields;  // packet file name = key fields separated by ";"
  const int FormatVersion = 2;
  const int DataKinds = mdkSlip | mdkSlipItem | mdkStaff;
  const bool DeleteDateListBeforeUpdate;

  bool WriteSlipFile(const QString& fileName);
  bool WriteSlipItemFile(const QString& fileName);
  bool WriteStaffFile(const QString& fileName);
  bool WriteControlFile();
  void WritePackage();
  void DeleteWorkFiles();
};
