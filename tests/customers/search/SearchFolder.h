#pragma once
// A data folder for the customer search: the slip and customer tables with the stored
// results, reservations and direct-mail tables; shops 1 and 2 (1 current), visit types 1
// and 2, customer types 1 and 2, staff 3 and 5, technique category 7; today 2026-03-10.
// Rows are written with small helpers in the tables' own columns.

#include "slips/storage/SlipStorageFolder.h"

#include "customers/data/VesmarCustomerDm.h"

#include <QVariant>

namespace vesmar::test {

struct SearchSlip {
  int ShopID, SlipID;
  TDateTime Date;
  int CustomerShopID, CustomerID;
  int VisitTypeID = 1;
  int StaffID = 3;
  QVariant NamedStaffID = QVariant();
  bool IsClaim = false;
  int TaxType = 2;
  double TaxRate = 0.08;
  double TechSales = 1000;
  double ItemSales = 0;
  int CustomerTypeID = 1;
};

class TSearchFolder : public TSlipStorageFolder {
 public:
  TSearchFolder();
  ~TSearchFolder();
  void Exec(const QString& sql, const QVariantList& params = {}) const { Session().ExecNative(sql, params); }
  // A customer row (Sexuality 1, no birthday) with an optional introducer and memo.
  void AddCustomer(int shopID, int id, int introducedShop = 0, int introducedID = 0, const QString& memo = QString(),
                   int sexuality = 1) const;
  // Slip, Slip_R and Slip_V rows of one visit.
  void AddSlip(const SearchSlip& s) const;
  TDModuleCustomer* Module() const { return GetDModuleCustomer(); }

  TShop* Shop1 = nullptr;
  TShop* Shop2 = nullptr;
  TVisitType* Cut = nullptr;
  TVisitType* Color = nullptr;
  TStaff* Staff3 = nullptr;
  TStaff* Staff5 = nullptr;
  TVesmarCategory* Category7 = nullptr;
};

const TDateTime SearchToday = EncodeDate(2026, 3, 10);

}  // namespace vesmar::test
