/*
 * Fills the global master lists before each test and empties them after it, with `shop` as the raw
 * pointer to the one shop. Objects are released into the lists as they are made, so tests work
 * with plain pointers that must not be used after TearDown.
 */
#pragma once
// A small master: two visit types (1 hair, 2 esthetic) handled by the current shop, one
// shop open 10:00-19:00 with Mondays as its regular holiday, three staff members.
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"

#include <gtest/gtest.h>

class ShopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    VisitTypeList->AddItem(TVisitType::NewWithID(1, QStringLiteral("ヘア")).release(), false);
    VisitTypeList->AddItem(TVisitType::NewWithID(2, QStringLiteral("エステ")).release(), false);
    ShopVisitTypeList->AssignRefs(VisitTypeList);
    shop =
        static_cast<TShop*>(ShopList->AddItem(TShop::NewWithID(1, QStringLiteral("本店")).release(), false));
    for (int dow = 1; dow <= 7; ++dow) {
      shop->OpenTerms()->GetByDayOfWeek(dow)->SetOpenTime(EncodeTime(10, 0, 0, 0));
      shop->OpenTerms()->GetByDayOfWeek(dow)->SetCloseTime(EncodeTime(19, 0, 0, 0));
    }
    // The fifth field is the weekday, counted from Sunday as 1, so 2 closes every Monday.
    shop->Holidays()->SetRulesText(QStringLiteral(",,,,2,,定休日\r\n"));
    CurrentShop = shop;
  }
  void TearDown() override {
    // Cleared first, so that it does not outlive the shop it points to.
    CurrentShop = nullptr;
    ActiveStaffList->Clear();
    ShopStaffList->Clear();
    ShopList->Clear();
    AllStaffList->Clear();
    ShopVisitTypeList->Clear();
    VisitTypeList->Clear();
  }
  TStaff* AddStaff(int id, const QString& family, bool active, std::initializer_list<int> visitTypes) {
    auto staff = TStaff::NewWithID(id, QString());
    staff->FamilyName = family;
    staff->Active = active;
    for (int v : visitTypes) staff->VisitTypes()->Add(VisitTypeList->FindByID(v));
    TStaff* s = staff.get();
    AllStaffList->AddItem(staff.release(), false);
    // Active is already set when the member joins, so an inactive one ends up in StaffList but not
    // in ActiveStaffList.
    s->SetShop(shop);
    return s;
  }
  TShop* shop = nullptr;
};
