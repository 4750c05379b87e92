/*
 * Checks staff members and the shop they belong to: names, moves between shops, sort order, the
 * lists per visit type and the settings of the shop itself. Membership is kept on both sides, as
 * the member's shop and as the shop's staff lists, and SetShop keeps the two in step. The tests
 * therefore move a member and then look at the lists of both shops.
 */
#include "ShopFixture.h"
#include "support/TestSupport.h"

namespace {

class Staff : public ShopFixture {};

TEST_F(Staff, NamesAndShopMembership) {
  TStaff* yamada = AddStaff(1, QStringLiteral("山田"), true, {1});
  yamada->FirstName = QStringLiteral("花子");
  TStaff* sato = AddStaff(2, QStringLiteral("佐藤"), true, {});
  TStaff* away = AddStaff(3, QStringLiteral("鈴木"), false, {});
  EXPECT_EQ(yamada->GetFullName(), QStringLiteral("山田 花子"));
  EXPECT_EQ(yamada->GetCaption(), QStringLiteral("山田 花子"));
  // The blank between the names is written even when one is missing, so two empty kana names still
  // give a single blank.
  EXPECT_EQ(sato->GetFullName(), QStringLiteral("佐藤 "));
  EXPECT_EQ(sato->GetKanaFullName(), QStringLiteral(" "));
  EXPECT_FALSE(away->GetEnabled());
  EXPECT_EQ(shop->StaffList()->Count(), 3);
  EXPECT_EQ(shop->ActiveStaffList()->Count(), 2);  // the inactive member only in StaffList
  EXPECT_EQ(shop->ActiveStaffList()->FindByID(3), nullptr);

  auto branch = TShop::NewWithID(2, QStringLiteral("駅前 店"));
  // Moving takes the member out of both lists of the old shop and enters it in those of the new
  // one.
  yamada->SetShop(branch.get());
  EXPECT_EQ(shop->StaffList()->FindByID(1), nullptr);
  EXPECT_EQ(shop->ActiveStaffList()->FindByID(1), nullptr);
  EXPECT_EQ(branch->ActiveStaffList()->FindByID(1), yamada);
  yamada->SetShop(branch.get());
  EXPECT_EQ(branch->StaffList()->Count(), 1);  // not twice
  yamada->WorkShops()->Add(branch.get());
  yamada->WorkShops()->Add(shop);
  // The text leaves out the shop the member belongs to. While that is the branch only 本店 remains;
  // after the move back only the branch does, in quotes because its name holds a blank.
  EXPECT_EQ(yamada->GetWorkShopsText(), QStringLiteral("本店"));
  yamada->SetShop(shop);
  EXPECT_EQ(yamada->GetWorkShopsText(), QStringLiteral("\"駅前 店\""));
  // A null shop ends the membership without starting another. Members 2 and 3 stay, which is the
  // count of 2 further down.
  yamada->SetShop(nullptr);
  EXPECT_EQ(shop->StaffList()->FindByID(1), nullptr);

  auto copy = TStaff::New();
  copy->Assign(sato);
  EXPECT_EQ(copy->Shop(), shop);
  EXPECT_EQ(shop->StaffList()->Count(), 2);  // Assign does not join the shop
  EXPECT_EQ(copy->ID(), 2);
}

TEST_F(Staff, SortOrder) {
  auto rank1 = TNumberedObject::NewWithID(1, QStringLiteral("店長"));
  auto rank3 = TNumberedObject::NewWithID(3, QStringLiteral("スタイリスト"));
  struct Row {
    int id, sortIndex;
    TNumberedObject* rank;
  };
  const Row rows[] = {{10, 2, nullptr},     {11, 2, rank3.get()}, {12, 1, nullptr},
                      {13, 2, rank1.get()}, {9, 2, nullptr},      {14, 2, rank3.get()}};
  TStaffList list(false);
  for (const Row& r : rows) {
    TStaff* s = AddStaff(r.id, QString::number(r.id), true, {});
    s->SetSortIndex(r.sortIndex);
    s->Rank = r.rank;
    list.Add(s);
  }
  list.Sort();
  QStringList order;
  for (TStaff* s : list) order << QString::number(s->ID());
  // The sort index decides first, then the ID of the rank with unranked members last, then the
  // member's own ID. So 12 leads with index 1, 13 follows with rank 1, 11 and 14 share rank 3, and
  // 9 and 10 have no rank.
  EXPECT_EQ(order.join(u' '), QStringLiteral("12 13 11 14 9 10"));
}

TEST_F(Staff, ListsPerVisitType) {
  TVisitTypeStaffList lists(ShopVisitTypeList);
  EXPECT_EQ(lists.Entries()->Count(), 2);
  // ID 0 and a null visit type both stand for everyone, whereas an unknown ID such as 99 gives
  // null, so callers must tell the two cases apart.
  EXPECT_EQ(lists.GetStaffListByID(0), lists.AllStaff());
  EXPECT_EQ(lists.GetStaffList(nullptr), lists.AllStaff());
  TStaffList* hair = lists.GetStaffListByID(1);
  ASSERT_NE(hair, nullptr);
  EXPECT_EQ(lists.GetStaffList(VisitTypeList->FindByID(1)), hair);  // same list twice
  EXPECT_EQ(FOUND(lists.Entries()->FindByID(1))->GetCaption(), QStringLiteral("ヘア"));
  EXPECT_EQ(lists.GetStaffListByID(99), nullptr);  // no such visit type

  TStaff* everywhere = AddStaff(1, QStringLiteral("A"), true, {1, 2});
  // This flag outweighs the ID in the order: member 1 would otherwise lead the lists, but comes
  // last in them.
  everywhere->IsEverywhere = true;
  TStaff* b = AddStaff(5, QStringLiteral("B"), true, {1});
  TStaff* c = AddStaff(3, QStringLiteral("C"), true, {1});
  TStaff* none = AddStaff(4, QStringLiteral("D"), true, {});
  EXPECT_TRUE(lists.RegisterStaffByVisitType(everywhere));
  EXPECT_TRUE(lists.RegisterStaffByVisitType(b));
  EXPECT_TRUE(lists.RegisterStaffByVisitType(c));
  EXPECT_TRUE(lists.RegisterStaffByVisitType(c));  // offered again, not added twice
  // The result tells whether the member has a place under some visit type. D has none and gets
  // false, yet still appears in AllStaff as 4.
  EXPECT_FALSE(lists.RegisterStaffByVisitType(none));
  auto ids = [](const TStaffList* list) {
    QStringList out;
    for (TStaff* s : *list) out << QString::number(s->ID());
    return out.join(u' ');
  };
  EXPECT_EQ(ids(hair), QStringLiteral("3 5 1"));  // single-shop members first, by ID
  EXPECT_EQ(ids(lists.GetStaffListByID(2)), QStringLiteral("1"));
  EXPECT_EQ(ids(lists.AllStaff()), QStringLiteral("3 4 5 1"));
}

TEST_F(Staff, ShopVisitTypesAndCompany) {
  EXPECT_EQ(shop->VisitTypes()->Count(), 2);  // the references of ShopVisitTypeList
  EXPECT_FALSE(shop->HasSingleVisitType());
  EXPECT_TRUE(shop->HasVisitType(VisitTypeList->FindByID(2)));
  EXPECT_FALSE(shop->HasVisitType(nullptr));
  EXPECT_EQ(shop->GetPrimaryVisitType(), VisitTypeList->FindByID(1));  // -1: the first
  shop->PrimaryVisitTypeID = 2;
  EXPECT_EQ(shop->GetPrimaryVisitType(), VisitTypeList->FindByID(2));
  EXPECT_EQ(shop->OpenTerms()->Count(), 7);
  EXPECT_EQ(shop->OpenTerms()->GetByDayOfWeek(1)->GetCaption(), QStringLiteral("SUN"));
  EXPECT_EQ(shop->OpenTerms()->GetByDayOfWeek(7)->GetDescription(), QStringLiteral("SAT 10:00 ～ 19:00"));
  EXPECT_EQ(shop->FloorSpace, -1.0);
  EXPECT_EQ(shop->SalesWeightHoliday, 2.0);

  auto copy = TShop::New();
  copy->Assign(shop);
  EXPECT_EQ(copy->Holidays()->Count(), 1);
  EXPECT_NE(copy->Holidays()->First(), shop->Holidays()->First());  // copies of the rules
  EXPECT_EQ(copy->Holidays()->GetRulesText(), shop->Holidays()->GetRulesText());
  EXPECT_EQ(copy->GetCaption(), QStringLiteral("本店"));

  EXPECT_EQ(GetShopTypeName(0), QStringLiteral("美容"));
  EXPECT_EQ(GetShopTypeName(2), QStringLiteral("事務所"));
  // A number without a name gives 不明 instead of an error.
  EXPECT_EQ(GetShopTypeName(7), QStringLiteral("不明"));
  EXPECT_FALSE(ShopList->HasPrepaidShop());
  shop->EnabledPrepaid = true;
  EXPECT_TRUE(ShopList->HasPrepaidShop());

  ASSERT_NE(Company, nullptr);
  EXPECT_EQ(Company->Shops, ShopList);
  EXPECT_EQ(Company->AllStaff, AllStaffList);
  // The head shop is an object apart from the fixture's shop, which has ID 1.
  EXPECT_EQ(Company->HeadShop()->ID(), 0);
  EXPECT_EQ(Company->HeadShop()->Company, Company);
}

}  // namespace
