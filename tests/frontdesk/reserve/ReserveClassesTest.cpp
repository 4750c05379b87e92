// The reservation model: time slots, times without seconds, minutes from menus, captions,
// and the two roads from a reservation to a slip.
#include "frontdesk/reserve/VesmarReserveClasses.h"

#include "ReserveTestFolder.h"

#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/DateUtils.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Checks the reservation model without its dialog: the list of time slots, the minutes spread over
// visit types, and the slip made from a reservation. The slot test works on the shared list
// ReserveTimes, which BuildReserveTimes fills anew on each call and the test empties at the end.
// The other tests use a fixture with a cut and a nail visit type, each with its own menus and
// staff member. They set up a TReserveItem and then either let it work out minutes or apply it to
// a slip, by its visit types (staff book) or by its staff member (group book).
TEST(ReserveClassesTimes, SlotsOfTheBooks) {
  struct Row {
    const char* Name;
    int Span, StartH, StartM, EndH, EndM, WantCount, LastH, LastM;
  };
  // The end time itself is no slot: 9:00 to 21:00 by 10 gives 12 * 6 = 72 slots, the last at
  // 20:50. A span of 25 runs on across the hour: 9:00, 9:25, 9:50, 10:15, 10:40. When the start is
  // not before the end, or the span is 0, the start remains as the single slot.
  const Row rows[] = {
      {"9:00-21:00 by 10", 10, 9, 0, 21, 0, 72, 20, 50},
      {"start equals end", 10, 9, 0, 9, 0, 1, 9, 0},
      {"start after end", 15, 12, 0, 9, 0, 1, 12, 0},
      {"span not dividing the hour", 25, 9, 0, 11, 0, 5, 10, 40},
      {"no span gives the first slot", 0, 9, 0, 21, 0, 1, 9, 0},
  };
  for (const Row& r : rows) {
    const int n = BuildReserveTimes(r.Span, EncodeTime(r.StartH, r.StartM, 0, 0), EncodeTime(r.EndH, r.EndM, 0, 0));
    EXPECT_EQ(n, r.WantCount) << r.Name;
    ASSERT_EQ(ReserveTimes->Count(), r.WantCount) << r.Name;
    // A slot's ID is the hour times 100 plus the minute, so 20:50 has the ID 2050.
    EXPECT_EQ(ReserveTimes->Last()->ID(), r.LastH * 100 + r.LastM) << r.Name;
  }
  BuildReserveTimes(10, EncodeTime(9, 0, 0, 0), EncodeTime(10, 0, 0, 0));
  EXPECT_EQ(ReserveTimes->GetItem(0)->GetCaption(), QStringLiteral("09時00分"));
  // The slot on the full hour names the hour, while the one ten minutes later shows its minutes
  // alone.
  EXPECT_EQ(ReserveTimes->GetItem(1)->GetCaption(), QStringLiteral("10分"));
  EXPECT_EQ(ReserveTimes->Span, 10);
  ReserveTimes->Clear();
}

// Two visit types with known minutes. The cut has the menus of 40, 10 and 60 minutes, because the
// colour category belongs to it too; the nail has the one of 90. Each staff member serves one
// visit type. The pointers refer to records made through F, which is declared first and so exists
// before they are set.
class ReserveClassesTest : public ::testing::Test {
 protected:
  ReserveClassesTest() {
    Cut = F.AddVisitType(1, QStringLiteral("カット"));
    Nail = F.AddVisitType(2, QStringLiteral("ネイル"));
    CutCategory = F.AddCategory(11, QStringLiteral("カット"), Cut);
    ColorCategory = F.AddCategory(12, QStringLiteral("カラー"), Cut);
    NailCategory = F.AddCategory(21, QStringLiteral("ジェル"), Nail);
    MenuCut = F.AddMenu(101, QStringLiteral("カット"), CutCategory, 40);
    MenuShampoo = F.AddMenu(102, QStringLiteral("シャンプー"), CutCategory, 10);
    MenuColor = F.AddMenu(103, QStringLiteral("カラー"), ColorCategory, 60);
    MenuGel = F.AddMenu(201, QStringLiteral("ジェル"), NailCategory, 90);
    Stylist = F.AddStaff(3, QStringLiteral("佐藤"), QStringLiteral("一郎"), Cut);
    Nailist = F.AddStaff(4, QStringLiteral("鈴木"), QStringLiteral("二葉"), Nail);
  }
  TReserveTestFolder F;
  TVisitType* Cut;
  TVisitType* Nail;
  TVesmarCategory* CutCategory;
  TVesmarCategory* ColorCategory;
  TVesmarCategory* NailCategory;
  TVesmarMenuItem* MenuCut;
  TVesmarMenuItem* MenuShampoo;
  TVesmarMenuItem* MenuColor;
  TVesmarMenuItem* MenuGel;
  TStaff* Stylist;
  TStaff* Nailist;
};

TEST_F(ReserveClassesTest, NewReservationAndItsTime) {
  FixedClock clock(EncodeDate(2026, 12, 15) + EncodeTime(10, 5, 37, 0));
  auto r = TReserveItem::New();
  EXPECT_EQ(r->VisitTypes()->Count(), 2);
  EXPECT_EQ(r->Customer()->ID(), 0);
  EXPECT_EQ(r->SourceSlipID, -1);
  EXPECT_EQ(SecondOf(r->Time()), 37) << "the constructor keeps the seconds";
  // Setting the time to its own value changes nothing but the seconds: 10:05:37 becomes 10:05:00.
  r->SetTime(r->Time());
  EXPECT_EQ(SecondOf(r->Time()), 0);
  EXPECT_EQ(MinuteOf(r->Time()), 5);
  EXPECT_EQ(GetReserveStatusCaption(1), QStringLiteral("来店済"));
  EXPECT_TRUE(GetReserveStatusCaption(2).isEmpty());
}

TEST_F(ReserveClassesTest, MinutesAndCategories) {
  auto r = TReserveItem::New();
  // Adding menus fills the minutes of their visit types, enabled or not: 40 + 60 + 10 = 110 for
  // the cut and 90 for the nail, 200 together. CalcMinutes counts the enabled ones, hence 0 at
  // first and 90 once the nail is on.
  for (TVesmarMenuItem* m : {MenuCut, MenuColor, MenuShampoo, MenuGel}) r->Menus()->AddItem(m, false);
  EXPECT_EQ(r->SumMenuMinutes(), 200);
  EXPECT_EQ(FOUND(r->VisitTypes()->FindByID(1))->Minutes, 110);
  EXPECT_EQ(FOUND(r->VisitTypes()->FindByID(2))->Minutes, 90);
  EXPECT_EQ(r->CalcMinutes(), 0) << "no visit type enabled yet";
  FOUND(r->VisitTypes()->FindByID(2))->SetEnabled(true);
  EXPECT_EQ(r->CalcMinutes(), 90);
  // The shampoo comes after the colour but shares the category of the cut, so カット is not written a
  // second time.
  EXPECT_EQ(r->GetCategoriesText(), QStringLiteral("カット カラー ジェル")) << "each category once, menu order";
  EXPECT_EQ(r->GetFirstVisitType()->ID(), 2);
  // Switches the visit types off and sets their minutes to 0; the entries stay in the list and can
  // still be found by ID.
  r->ClearVisitTypes();
  EXPECT_EQ(r->GetFirstVisitType()->ID(), 1) << "none enabled: the first";
  EXPECT_EQ(FOUND(r->VisitTypes()->FindByID(2))->Minutes, 0);
}

// The total typed (or stored) goes into the visit types so that CalcMinutes gives it back:
// the one enabled takes it, the first enabled takes what the others leave (never below 0),
// and with none enabled nothing changes in a shop of two visit types.
TEST_F(ReserveClassesTest, TotalMinutesGoIntoTheVisitTypes) {
  struct Row {
    const char* Name;
    bool CutOn, NailOn;
    int CutBefore, NailBefore, Total;
    int CutAfter, NailAfter;
  };
  // With both enabled the cut, being first, takes total minus nail: 100 - 40 = 60. For a total of
  // 60 against 90 it would be -30 and stops at 0, so the two then add up to 90, more than the
  // total.
  const Row rows[] = {
      {"one enabled takes the total", true, false, 0, 30, 60, 60, 30},
      {"the other enabled one keeps its minutes", false, true, 20, 0, 45, 20, 45},
      {"two enabled: the first takes the rest", true, true, 0, 40, 100, 60, 40},
      {"two enabled: never below 0", true, true, 10, 90, 60, 0, 90},
      {"none enabled: unchanged", false, false, 5, 7, 60, 5, 7},
  };
  for (const Row& row : rows) {
    auto r = TReserveItem::New();
    TVesmarSlipVisitType* cut = r->VisitTypes()->FindByID(1);
    ASSERT_NE(cut, nullptr);
    TVesmarSlipVisitType* nail = r->VisitTypes()->FindByID(2);
    ASSERT_NE(nail, nullptr);
    cut->SetEnabled(row.CutOn);
    nail->SetEnabled(row.NailOn);
    cut->Minutes = row.CutBefore;
    nail->Minutes = row.NailBefore;
    r->Minutes = row.Total;
    r->PutMinutesIntoVisitTypes();
    EXPECT_EQ(cut->Minutes, row.CutAfter) << row.Name;
    EXPECT_EQ(nail->Minutes, row.NailAfter) << row.Name;
  }
}

TEST_F(ReserveClassesTest, ToSlipByVisitTypesAndByStaff) {
  auto r = TReserveItem::New();
  r->Date = EncodeDate(2026, 12, 20);
  r->Customer()->SetID(-1);
  r->Customer()->FamilyName = QStringLiteral("田中");
  // Both menus go to the slip although just the nail is enabled below. A menu alone does not
  // enable its visit type there.
  r->Menus()->AddItem(MenuCut, false);
  r->Menus()->AddItem(MenuGel, false);
  r->Memo = QStringLiteral("前髪短め");
  TVesmarSlipVisitType* nail = r->VisitTypes()->FindByID(2);
  ASSERT_NE(nail, nullptr);
  nail->SetEnabled(true);
  nail->SetStaff(Nailist);
  // Comes after SetStaff, because nominating takes the staff member already set as NamedStaff.
  nail->SetNominated(true);

  auto slip = TVesmarSlip::New();
  r->ApplyToSlip(slip.get());
  EXPECT_DOUBLE_EQ(slip->Date, EncodeDate(2026, 12, 20));
  EXPECT_EQ(slip->Customer()->FamilyName, QStringLiteral("田中"));
  EXPECT_EQ(slip->Techs()->Count(), 2);
  EXPECT_EQ(slip->Memo, QStringLiteral("前髪短め"));
  EXPECT_FALSE(FOUND(slip->VisitTypes()->FindByID(1))->GetEnabled());
  EXPECT_TRUE(FOUND(slip->VisitTypes()->FindByID(2))->GetEnabled());
  EXPECT_EQ(FOUND(slip->VisitTypes()->FindByID(2))->Staff, Nailist);
  EXPECT_EQ(FOUND(slip->VisitTypes()->FindByID(2))->NamedStaff, Nailist);

  // The group book: the staff member on the first visit type he serves, nothing else.
  r->Staff = Stylist;
  r->NamedStaff = nullptr;
  auto byStaff = TVesmarSlip::New();
  // The stylist serves the cut, so the cut is enabled on the slip although the reservation itself
  // has the nail enabled. The menus come along as before.
  r->ApplyToSlipByStaff(byStaff.get());
  EXPECT_TRUE(FOUND(byStaff->VisitTypes()->FindByID(1))->GetEnabled());
  EXPECT_EQ(FOUND(byStaff->VisitTypes()->FindByID(1))->Staff, Stylist);
  EXPECT_FALSE(FOUND(byStaff->VisitTypes()->FindByID(1))->Nominated);
  EXPECT_FALSE(FOUND(byStaff->VisitTypes()->FindByID(2))->GetEnabled()) << "the reservation's visit types are not used";
  EXPECT_EQ(byStaff->Techs()->Count(), 2);

  // The receptionist serves no visit type. She and a missing staff member must give the same
  // result: nothing enabled and nobody assigned.
  TStaff* reception = F.AddStaff(9, QStringLiteral("受付"), QString());
  for (TStaff* s : {reception, static_cast<TStaff*>(nullptr)}) {
    r->Staff = s;
    auto none = TVesmarSlip::New();
    r->ApplyToSlipByStaff(none.get());
    for (TVesmarSlipVisitType* vt : *none->VisitTypes()) {
      EXPECT_FALSE(vt->GetEnabled());
      EXPECT_EQ(vt->Staff, nullptr);
    }
  }
}

// The slip has the previous visit handed over (its staff, nominated) before the reservation
// is applied: a booked staff member comes with the booked nomination, and only a visit type
// booked without staff keeps the previous visit's staff.
TEST_F(ReserveClassesTest, BookedStaffAndNominationStandOverThePreviousVisit) {
  TStaff* other = F.AddStaff(5, QStringLiteral("渡辺"), QStringLiteral("三奈"), Cut);
  struct Row {
    const char* Name;
    TStaff* Booked;
    bool BookedNamed;
    bool PreviousNamed;
    TStaff* WantStaff;
    TStaff* WantNamed;
  };
  // In the third row the booked and the previous staff member are the same person. The nomination
  // must still go, since it follows the booking whenever staff is booked.
  const Row rows[] = {
      {"booked without nomination", other, false, true, other, nullptr},
      {"booked with nomination", other, true, false, other, other},
      {"the previous staff booked without nomination", Stylist, false, true, Stylist, nullptr},
      {"no staff booked: the previous nominated visit", nullptr, false, true, Stylist, Stylist},
      {"no staff booked: the previous visit without nomination", nullptr, false, false, Stylist, nullptr},
  };
  for (const Row& row : rows) {
    auto r = TReserveItem::New();
    r->Date = EncodeDate(2026, 12, 20);
    TVesmarSlipVisitType* booked = FOUND(r->VisitTypes()->FindByID(1));
    booked->SetEnabled(true);
    if (row.Booked) booked->SetStaff(row.Booked);
    if (row.BookedNamed) booked->SetNominated(true);
    // Applies one reservation by both roads. The staff book comes first, before Staff and
    // NamedStaff, which the group book reads, are filled in.
    for (bool byStaff : {false, true}) {
      if (byStaff) {
        r->Staff = row.Booked;
        r->NamedStaff = row.BookedNamed ? row.Booked : nullptr;
      }
      // A new slip for each road, so that nothing the first one wrote can reach the second.
      auto slip = TVesmarSlip::New();
      TVesmarSlipVisitType* handedOver = FOUND(slip->VisitTypes()->FindByID(1));
      // Plays the part of the previous visit and must come before the reservation is applied, as
      // the test is about what the booking replaces.
      handedOver->SetStaff(Stylist);
      if (row.PreviousNamed) handedOver->SetNominated(true);
      if (byStaff)
        r->ApplyToSlipByStaff(slip.get());
      else
        r->ApplyToSlip(slip.get());
      const std::string what = std::string(row.Name) + (byStaff ? " (group book)" : " (staff book)");
      EXPECT_EQ(handedOver->Staff, row.WantStaff) << what;
      EXPECT_EQ(handedOver->NamedStaff, row.WantNamed) << what;
      // The flag and the pointer have to agree: Nominated is set exactly when NamedStaff is.
      EXPECT_EQ(handedOver->Nominated, row.WantNamed != nullptr) << what;
    }
  }
}

TEST_F(ReserveClassesTest, ListsGroupsAndPermissions) {
  TReserveItemList list(true);
  for (int m : {30, 0, 15}) {
    auto r = TReserveItem::New();
    // The ID is the minute plus 1, so the entries go in as 31, 1, 16 and must come out as 1, 16,
    // 31 after sorting.
    r->SetID(m + 1);
    r->SetTime(EncodeTime(10, m, 0, 0));
    list.Add(r.release());
  }
  list.SortByTime();
  EXPECT_EQ(list.GetItem(0)->ID(), 1);
  EXPECT_EQ(list.GetItem(2)->ID(), 31);

  auto group = TReserveGroup::NewWithID(1, QStringLiteral("Aチーム"));
  group->Staffs()->Add(Stylist);
  group->Staffs()->Add(Nailist);
  EXPECT_TRUE(group->HasStaff(Nailist));
  EXPECT_FALSE(group->HasStaff(nullptr));
  // A space follows every name, the last one included.
  EXPECT_EQ(group->GetStaffNames(), QStringLiteral("佐藤 一郎 鈴木 二葉 "));
  auto copy = TReserveGroup::New();
  // The copy takes over the caption as well as the staff list.
  copy->Assign(group.get());
  EXPECT_EQ(copy->Staffs()->Count(), 2);
  EXPECT_EQ(copy->GetCaption(), QStringLiteral("Aチーム"));

  TReservePermissionList permissions(true);
  auto p = TReservePermission::NewWithID(3, QString());
  p->Staff = Stylist;
  permissions.Add(p.release());
  EXPECT_NE(permissions.FindByStaff(Stylist), nullptr);
  // A staff member without a permission entry gives null, so a caller has to check the result.
  EXPECT_EQ(permissions.FindByStaff(Nailist), nullptr);
}

}  // namespace
}  // namespace vesmar::test
