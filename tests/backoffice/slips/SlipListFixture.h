#pragma once
// The slip list's tests: the settlement masters (shop 1 "銀座店" and shop 2 "青山店", visit
// kinds カット and カラー, staff 花子 (3) and 次郎 (4)), today fixed at 2024-05-10, the PC's
// roles given, a fresh list page on the offscreen platform.

#include "../../slips/settle/SettleMasters.h"

#include "backoffice/slips/VesmarSlipListFm.h"
#include "core/settings/VesmarEnvironments.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace vesmar::test {

inline const TDateTime SlipListToday = EncodeDate(2024, 5, 10);

class SlipListFixture : public ::testing::Test {
 protected:
  SlipListFixture() : Clock(SlipListToday + 0.5), Masters(Folder) {
    Folder.AddShop(2, U("青山店"));
    Dialogs.OnUnscripted = [](const QString& q) {
      ADD_FAILURE() << "unscripted dialog: " << q.toStdString();
    };
  }
  ~SlipListFixture() override { delete Page; }
  void Open(std::initializer_list<int> roles) {
    Environment->ApplicationKinds = TIntSet();
    for (int role : roles) Environment->ApplicationKinds.Include(role);
    Page = CreateChildPage<TFormSlipList>();
  }
  // A settled slip of customer 25 on the day; the staff of カット (nil: カット not ticked).
  int Store(TDateTime day, TStaff* cutStaff = nullptr) {
    auto slip = Masters.NewSlip(Folder, day);
    TVesmarSlipVisitType* cut = slip->VisitTypes()->GetItem(0);
    if (cutStaff)
      cut->SetStaff(cutStaff);
    else
      cut->SetEnabled(false);
    return GetDModuleSlip()->SaveSlip(slip.get(), false);
  }
  // A settled goods slip of customer 25 on the day, of the tax type given at 10 %.
  int StoreTaxed(TDateTime day, uint8_t taxType) {
    auto slip = Masters.NewSlip(Folder, day);
    slip->TaxType = taxType;
    slip->TaxRate = 0.10;
    slip->Items()->AddMenu(Masters.Goods);
    return GetDModuleSlip()->SaveSlip(slip.get(), false);
  }

  FixedClock Clock;
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
  TFormSlipList* Page = nullptr;
};

}  // namespace vesmar::test
