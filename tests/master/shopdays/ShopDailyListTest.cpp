// The shop daily list: a month of days under the two-level header, closed days, hours over
// midnight, another shop for the same month, and an edited day stored.
#include "../staff/StaffPagesFixture.h"

#include "core/model/ShopDailyClasses.h"

#include <QComboBox>

namespace vesmar::test {
namespace {

TEST(ShopDailyList, MonthUnderTheTwoLevelHeader) {
  TStaffPagesFolder folder(StaffPagesIni(true, true));
  auto monday = TShopHolidayItem::New();  // every Monday
  folder.Shop(1)->Holidays()->AddItem(monday.release(), false);
  int saved = 0;
  TShopDailyHooks hooks;
  hooks.LoadShopDays = [](TShopDailyDataList* days) {
    TShopDailyData* second = days->FindByDate(EncodeDate(2024, 1, 2));
    if (!second) return;  // another month
    second->SetEnabled(true);
    second->OpenTime = EncodeTime(22, 0, 0, 0);
    second->CloseTime = EncodeTime(2, 30, 0, 0);
    second->StaffCounts()->SetValue(VisitTypeList->FindByID(1), 3);
  };
  hooks.EditShopDay = [](TShopDailyData* day) {
    day->SalesWeight = 2.5;
    return true;
  };
  hooks.SaveShopDay = [&saved](TShopDailyData* day) {
    saved = static_cast<int>(day->ID());
    return true;
  };
  SetShopDailyHooks(hooks);
  TFormShopDailyList* page = GetFormShopDailyList();
  ShowPage(page, nullptr);
  page->SetMonth(2024, 1);
  TStringGrid* g = page->GridDaily;
  ASSERT_EQ(g->RowCount(), 33);  // two header rows and 31 days
  EXPECT_EQ(g->ColCount(), 9);
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("2024年1月"));
  EXPECT_EQ(g->Cells(7, 0), QStringLiteral("スタッフ数"));
  EXPECT_EQ(g->Rows(1).mid(1), QStringList({"状態", "開店時刻", "閉店時刻", "営業時間", "売上比率", "天気", "ヘア", "ネイル"}));
  EXPECT_EQ(g->Cells(0, 2), QStringLiteral("01日(月)"));
  EXPECT_EQ(g->Cells(0, 32), QStringLiteral("31日(水)"));
  // Monday the 1st is closed.
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("定休日"));
  EXPECT_EQ(g->Cells(7, 2), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(8, 2), QStringLiteral("-"));
  // The 2nd opens at 22:00 and closes at 02:30 the next day.
  EXPECT_EQ(g->Rows(3).mid(1), QStringList({"営業日", "22時00分", "02時30分", "4時間30分", "1.0", "（未設定）", "3.0人", "1.0人"}));

  g->SetRow(4);
  page->ButtonEditClick();
  EXPECT_EQ(saved, 20240103);
  EXPECT_TRUE(FOUND(page->Days()->FindByDate(EncodeDate(2024, 1, 3)))->GetEnabled());
  EXPECT_EQ(g->Cells(5, 4), QStringLiteral("2.5"));

  // Another shop: the same month with its own visit types.
  page->ComboShop->setCurrentIndex(page->ComboShop->findText(QStringLiteral("駅前店")));
  page->ComboShopChange();
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("2024年1月"));
  EXPECT_EQ(g->ColCount(), 8);
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("営業日"));
  EXPECT_EQ(page->Title(), QStringLiteral("2024年1月の駅前店"));
  EXPECT_EQ(page->ComboShop->findText(QStringLiteral("全店合計")), -1) << "one shop at a time";
  EXPECT_FALSE(page->PanelTax->isVisibleTo(page)) << "no amounts, no tax display";
  EXPECT_EQ(page->PrintOrientation, 0);

  // The period band's next month: February of the leap year, 29 days.
  page->ButtonPrevMonthClick(page->ButtonNextMonth);
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("2024年2月"));
  EXPECT_EQ(g->RowCount(), 31);
  EXPECT_EQ(g->Cells(0, 30), QStringLiteral("29日(木)"));
  EXPECT_EQ(page->Days()->Count(), 29);
  EXPECT_EQ(page->Title(), QStringLiteral("2024年2月の駅前店"));
}

// A day file that cannot be read: the month still shows, from the shop's own rules.
TEST(ShopDailyList, UnreadableDaysShowTheShopsRules) {
  TStaffPagesFolder folder(StaffPagesIni(true, true));
  TShopDailyHooks hooks;
  hooks.LoadShopDays = [](TShopDailyDataList*) { throw std::runtime_error("no such table: D_Shop"); };
  SetShopDailyHooks(hooks);
  TFormShopDailyList* page = GetFormShopDailyList();
  ShowPage(page, nullptr);
  page->SetMonth(2024, 1);
  EXPECT_EQ(page->GridDaily->RowCount(), 33);
  EXPECT_EQ(page->GridDaily->Cells(1, 3), QStringLiteral("営業日"));
  SetShopDailyHooks({});
}

TEST(ShopDailyList, EditNeedsTheFrontDeskRoleAndAnEditor) {
  struct Row {
    const char* Name;
    bool Front;
    bool Editor;
    bool Enabled;
  };
  const Row rows[] = {{"front desk with editor", true, true, true},
                      {"head office", false, true, false},
                      {"no editor", true, false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TStaffPagesFolder folder(StaffPagesIni(row.Front, true));
    TShopDailyHooks hooks;
    if (row.Editor) hooks.EditShopDay = [](TShopDailyData*) { return false; };
    SetShopDailyHooks(hooks);
    TFormShopDailyList* page = GetFormShopDailyList();
    ShowPage(page, nullptr);
    EXPECT_EQ(page->ButtonEdit->isEnabled(), row.Enabled);
  }
}

}  // namespace
}  // namespace vesmar::test
