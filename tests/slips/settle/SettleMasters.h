#pragma once
// Masters and slips of the settlement tests, on a TSlipStorageFolder: shop 1 "銀座店",
// visit types カット (1) and カラー (2), customer types 新規 and 再来, staff 山田 花子 (3,
// active) and 佐藤 次郎 (4, gone), a cut (101, category 11 of カット) at 5,000, a colour
// (102, category 12 of カラー) at 6,000, a course dose (103, prepaid) and goods (201) at
// 2,000.

#include "../storage/SlipStorageFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/TextLiterals.h"

namespace vesmar::test {

class SettleMasters {
 public:
  explicit SettleMasters(TSlipStorageFolder& f) {
    Shop = f.AddShop(1, U("銀座店"));
    Shop->Address()->SetAddress1(U("東京都中央区銀座1-1"));
    Shop->Address()->Tel1 = F("03-1111-2222");
    f.AddCustomerType(1, U("新規"));
    Repeat = f.AddCustomerType(2, U("再来"));
    Hanako = f.AddStaff(3, U("山田"), U("花子"));
    Jiro = f.AddStaff(4, U("佐藤"), U("次郎"));
    ActiveStaffList->AddItem(Hanako, false);
    ShopStaffList->AddItem(Hanako, false);
    ShopStaffList->AddItem(Jiro, false);
    Cut = f.AddVisitType(1, U("カット"));
    Color = f.AddVisitType(2, U("カラー"));
    CutMenu = f.AddMenu(101, U("カット"), "5000", 0);
    CutMenu->SetCategory(AddCategory(11, U("カット"), Cut));
    ColorMenu = f.AddMenu(102, U("カラー"), "6000", 0);
    ColorMenu->SetCategory(AddCategory(12, U("カラー"), Color));
    Dose = f.AddMenu(103, U("トリートメント"), "3000", 0);
    Dose->PrepaidItemType = 2;
    Goods = f.AddMenu(201, U("シャンプー剤"), "2000", 1);
  }
  ~SettleMasters() {
    ActiveStaffList->Clear();
    ShopStaffList->Clear();
  }

  TVesmarCategory* AddCategory(int id, const QString& caption, TVisitType* visitType) {
    auto category = TVesmarCategory::NewWithID(id, caption);
    category->VisitType = visitType;
    TVesmarCategory* raw = category.get();
    TechCategoryList->AddItem(category.release(), false);
    return raw;
  }

  // A slip of customer 25 (stored in Customer.db) with カット ticked (花子, 再来) and one cut.
  std::unique_ptr<TVesmarSlip> NewSlip(TSlipStorageFolder& f, TDateTime date, int customerID = 25) const {
    f.Session().ExecNative(F("INSERT OR IGNORE INTO Customer (ShopID, CustomerID, FamilyName, FirstName) "
                             "VALUES (1, 25, ?, ?)"),
                           {U("鈴木"), U("一郎")});
    auto slip = TVesmarSlip::New();
    slip->Shop = Shop;
    if (customerID > 0) {
      auto customer = TCustomer::New();
      customer->SetID(customerID);
      customer->Shop = Shop;
      customer->FamilyName = U("鈴木");
      customer->FirstName = U("一郎");
      slip->SetCustomer(std::move(customer));
    }
    slip->SetDate(date);
    slip->InTime = date + 10.0 / 24;
    slip->OutTime = date + 11.5 / 24;
    TVesmarSlipVisitType* cut = slip->VisitTypes()->GetItem(0);
    cut->SetEnabled(true);
    cut->CustomerType = Repeat;
    cut->SetStaff(Hanako);
    slip->Techs()->AddMenu(CutMenu);
    slip->Generation = UnknownGeneration;
    return slip;
  }

  TShop* Shop = nullptr;
  TCustomerType* Repeat = nullptr;
  TStaff *Hanako = nullptr, *Jiro = nullptr;
  TVisitType *Cut = nullptr, *Color = nullptr;
  TVesmarMenuItem *CutMenu = nullptr, *ColorMenu = nullptr, *Dose = nullptr, *Goods = nullptr;
};

}  // namespace vesmar::test
