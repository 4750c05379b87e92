// The analysis menu on the offscreen platform: which groups and buttons show for the PC's
// roles, the shops' prepaid setting and the two switches, how the groups stack, and what the
// buttons open: pages registered by button name (with the menu as the page to return to), the
// monthly rankings under UseGlobalRanking, the attribute page with the button's Tag, and a
// disabled button with its hint while nothing is registered.
#include "analyses/pages/VesmarAnalyzeFm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <QScrollArea>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace vesmar::test {
namespace {

// Runs the menu obtained from GetFormAnalyze against global state: Environment, CurrentShop,
// ShopList and the table of page openers. A test changes that state, calls ShowPage so the menu
// takes it in, and then reads visibility, geometry, enabled state or the page that a click made
// active. Pages come from Register, which keeps them in the fixture and notes their keys, so that
// TearDown can take the openers out again before the pages are destroyed. Shops 2 and 3 exist in
// each test, but CurrentShop is set only by the test that needs it.
class AnalyzeMenuTest : public ::testing::Test {
 protected:
  // The order matters: the ini file has to be on disk before LoadInstallationSettings reads the
  // folder, and the menu is fetched last, when settings and shops are in place.
  void SetUp() override {
    SetRemoteSessionProbe([] { return false; });
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=2\n"));
    LoadInstallationSettings(Folder.Path());
    for (int id : {2, 3}) {
      auto shop = TShop::NewWithID(id, QStringLiteral("店%1").arg(id));
      // The plain pointer is kept before release() hands the shop to ShopList, so a test can still
      // change its prepaid setting. The list owns the shop; the array must not be used after
      // ShopList is cleared.
      Shops[id] = shop.get();
      ShopList->AddItem(shop.release(), false);
    }
    Menu = GetFormAnalyze();
  }
  void TearDown() override {
    // An empty opener replaces the lambda that holds a plain page pointer. The registrations are
    // global, while the pages die with the fixture right after TearDown, so a key left out here
    // would point to a destroyed page in the next test.
    for (const QString& key : Registered) SetAnalyzePageOpener(key, {});
    SetAnalyzeAttributePage({});
    // CurrentShop points into ShopList, so it is set to null before the list is cleared.
    CurrentShop = nullptr;
    ShopList->Clear();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    SetRemoteSessionProbe(nullptr);
  }
  TFormCustomChild* Register(const QString& key) {
    // The vector holds owning pointers, so when it grows only those pointers move. The page
    // addresses given to callers and captured by the openers stay valid until the fixture is
    // destroyed.
    Pages.push_back(std::make_unique<TFormCustomChild>());
    TFormCustomChild* page = Pages.back().get();
    page->setObjectName(key + QStringLiteral("Page"));
    page->Init();
    SetAnalyzePage(key, [page] { return page; });
    Registered << key;
    return page;
  }
  TXvButton* B(const char* name) const { return Menu->Button(QString::fromLatin1(name)); }
  // isVisibleTo asks whether the widget would show if the menu did, so the answer depends on the
  // hidden state between the two and not on the menu being on screen.
  bool Shown(QWidget* w) const { return w->isVisibleTo(Menu); }

  TempFolder Folder;
  // Indexed by shop id, so entries 0 and 1 stay null and an id above 3 would need a larger array.
  TShop* Shops[4] = {};
  TFormAnalyze* Menu = nullptr;
  QStringList Registered;
  std::vector<std::unique_ptr<TFormCustomChild>> Pages;
};

TEST_F(AnalyzeMenuTest, GroupsAndButtonsFollowRolesShopsAndSwitches) {
  // Each row sets all the inputs, so no row depends on what the one before it left behind. For
  // prepaid, head office needs just one shop in the list that uses it, even without a current
  // shop; a shop PC looks at its own shop alone. With shop 3 on prepaid and shop 2 current,
  // akOffice therefore sees the button and akFront does not.
  struct Row {
    const char* Name;
    TIntSet Roles;
    bool Prepaid2, Prepaid3;
    int Current;  // the PC's shop, 0 none
    bool MoveCarte, Categorize;
    bool WantGVX, WantPrepaid;
  } rows[] = {
      {"shop PC without partner role", TIntSet{akFront}, false, false, 2, true, true, false, false},
      {"partner role shows its group first", TIntSet{akFront, akGVX}, false, false, 2, true, true, true, false},
      {"head office, another shop uses prepaid", TIntSet{akOffice}, false, true, 2, true, true, false, true},
      {"head office, no shop uses prepaid", TIntSet{akOffice}, false, false, 2, true, true, false, false},
      {"head office without a current shop", TIntSet{akOffice}, false, true, 0, true, true, false, true},
      {"shop PC, only another shop uses prepaid", TIntSet{akFront}, false, true, 2, true, true, false, false},
      {"shop PC whose own shop uses prepaid", TIntSet{akFront}, true, false, 2, true, true, false, true},
      {"no current shop, prepaid shops exist", TIntSet{akFront}, true, true, 0, true, true, false, false},
      {"moved cartes switched off", TIntSet{akFront}, false, false, 2, false, true, false, false},
      {"categorisation switched off", TIntSet{akFront}, false, false, 2, true, false, false, false},
  };
  for (const Row& r : rows) {
    Environment->ApplicationKinds = r.Roles;
    Shops[2]->EnabledPrepaid = r.Prepaid2;
    Shops[3]->EnabledPrepaid = r.Prepaid3;
    CurrentShop = r.Current ? Shops[r.Current] : nullptr;
    Environment->MoveCarte.Enabled = r.MoveCarte;
    Environment->CustomerCategorize.Enabled = r.Categorize;
    ShowPage(Menu, nullptr);

    EXPECT_EQ(Shown(Menu->PanelGVX), r.WantGVX) << r.Name;
    EXPECT_EQ(Shown(Menu->ButtonPrepaidTotal), r.WantPrepaid) << r.Name;
    EXPECT_EQ(Shown(Menu->ButtonMoveCarte), r.MoveCarte) << r.Name;
    EXPECT_EQ(Shown(Menu->ButtonCustomerCategorize), r.Categorize) << r.Name;
    EXPECT_TRUE(Shown(B("ButtonReturnRate"))) << r.Name;

    // The visible groups stack from Top 4 in their order, 4 pixels apart, at Left 8.
    std::vector<TXvPanel*> order{Menu->PanelShopTotal, Menu->PanelCustomer, Menu->PanelRanking,
                                 Menu->PanelCategorize, Menu->PanelStaff};
    // The partner group goes in front, so the five others are expected further down by its height
    // and the gap.
    if (r.WantGVX) order.insert(order.begin(), Menu->PanelGVX);
    int top = 4;
    for (TXvPanel* panel : order) {
      EXPECT_TRUE(Shown(panel)) << r.Name << ": " << panel->objectName().toStdString();
      EXPECT_EQ(panel->x(), 8) << r.Name;
      EXPECT_EQ(panel->y(), top) << r.Name << ": " << panel->objectName().toStdString();
      // The next position comes from the real height, so the test fixes the gaps and not the panel
      // sizes. A first panel 100 pixels high would put the second at 4 + 100 + 4 = 108.
      top = panel->y() + panel->height() + 4;
      // The scroll box reaches past every group, so none is cut.
      EXPECT_GE(Menu->ScrollBox1->widget()->width(), panel->x() + panel->width()) << r.Name;
      EXPECT_GE(Menu->ScrollBox1->widget()->height(), panel->y() + panel->height()) << r.Name;
    }
  }
}

TEST_F(AnalyzeMenuTest, ButtonsOpenTheirRegisteredPages) {
  Environment->ApplicationKinds = TIntSet{akFront};
  TXvButton* year = B("ButtonTotalOfYear");
  ShowPage(Menu, nullptr);
  EXPECT_FALSE(year->isEnabled()) << "nothing registered yet";
  EXPECT_TRUE(ControlHint(year).contains(QStringLiteral("年間集計"))) << ControlHint(year).toStdString();
  EXPECT_TRUE(ControlHint(year).contains(QStringLiteral("使用できません"))) << ControlHint(year).toStdString();

  TFormCustomChild* yearPage = Register(QStringLiteral("ButtonTotalOfYear"));
  // No ShowPage comes between the registration and this check, so the registration itself must
  // refresh the button.
  EXPECT_TRUE(year->isEnabled()) << "the menu follows a registration at once";
  year->Click();
  EXPECT_EQ(ActivePage(), yearPage);
  EXPECT_EQ(yearPage->BackPage(), Menu);

  // The rankings: the period pages, or the monthly pages under UseGlobalRanking.
  struct Row {
    bool Global;
    const char* Button;
    const char* Key;
  } rows[] = {
      {false, "ButtonRankingShop", "ButtonRankingShop"},
      {false, "ButtonRankingStaff", "ButtonRankingStaff"},
      {true, "ButtonRankingShop", "ButtonRankingShopGlobal"},
      {true, "ButtonRankingStaff", "ButtonRankingStaffGlobal"},
  };
  std::map<QString, TFormCustomChild*> pages;
  // All four keys are registered before the first click. A button that ignored the switch would
  // then open the wrong page and be caught by the comparison.
  for (const Row& r : rows) pages[QString::fromLatin1(r.Key)] = Register(QString::fromLatin1(r.Key));
  for (const Row& r : rows) {
    Environment->Ranking.UseGlobalRanking = r.Global;
    ShowPage(Menu, nullptr);
    B(r.Button)->Click();
    EXPECT_EQ(ActivePage(), pages[QString::fromLatin1(r.Key)]) << r.Button << (r.Global ? " global" : "");
  }
  // A monthly ranking not registered leaves its button disabled under the switch.
  SetAnalyzePageOpener(QStringLiteral("ButtonRankingShopGlobal"), {});
  Environment->Ranking.UseGlobalRanking = true;
  ShowPage(Menu, nullptr);
  EXPECT_FALSE(Menu->ButtonRankingShop->isEnabled());
  // The period page's opener was never removed, so turning the switch back is enough to enable the
  // same button.
  Environment->Ranking.UseGlobalRanking = false;
  ShowPage(Menu, nullptr);
  EXPECT_TRUE(Menu->ButtonRankingShop->isEnabled());
}

TEST_F(AnalyzeMenuTest, AttributeButtonsHandTheirTagAndTheWeekButtonOpensItsOwnPage) {
  Environment->ApplicationKinds = TIntSet{akFront};
  std::vector<std::pair<TFormCustomChild*, int>> calls;
  // The opener refers to a local vector, so it must not be called once the test body has ended;
  // TearDown replaces it.
  SetAnalyzeAttributePage([&calls](TFormCustomChild* menu, uint8_t kind) { calls.emplace_back(menu, kind); });
  ShowPage(Menu, nullptr);
  // The attribute page is already set at this point, yet it does not enable this button.
  EXPECT_FALSE(B("ButtonWeek")->isEnabled()) << "the time distribution is a page of its own";
  TFormCustomChild* week = Register(QStringLiteral("ButtonWeek"));

  struct Row {
    const char* Button;
    const char* Caption;
    int Kind;
  } rows[] = {
      {"ButtonByArea", "地区別", 0},        {"ButtonByJob", "職業別", 1},         {"ButtonByReason", "来店動機別", 2},
      {"ButtonByGeneration", "年代別", 3}, {"ButtonTechCategory", "技術分類別", 4}, {"ButtonItemCategory", "商品分類別", 5},
      {"ButtonByPostNo", "郵便番号別", 6}, {"ButtonWeather", "天気別", 7},       {"ButtonNewReason", "新規動機別", 8},
      {"ButtonBySex", "男女別", 9},        {"ButtonByAvgSales", "単価別", 10},
  };
  for (const Row& r : rows) {
    // Emptied for each button, so a size of 1 below means exactly one call from this click.
    calls.clear();
    ASSERT_NE(B(r.Button), nullptr) << r.Button;
    EXPECT_EQ(B(r.Button)->Caption(), QString::fromUtf8(r.Caption));
    EXPECT_TRUE(B(r.Button)->isEnabled()) << r.Button;
    B(r.Button)->Click();
    ASSERT_EQ(calls.size(), 1u) << r.Button;
    EXPECT_EQ(calls[0].first, Menu) << r.Button;
    EXPECT_EQ(calls[0].second, r.Kind) << r.Button;
  }
  calls.clear();
  // The Tag equals the kind of ButtonByGeneration. A week button wired like the others would open
  // the attribute page as kind 3, so the checks below want no call and a page of its own.
  EXPECT_EQ(B("ButtonWeek")->Tag, 3);
  B("ButtonWeek")->Click();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(ActivePage(), week);
  EXPECT_EQ(week->BackPage(), Menu);
}

TEST_F(AnalyzeMenuTest, TextsOfThePage) {
  EXPECT_EQ(Menu->Caption(), QStringLiteral("集計と分析"));
  EXPECT_EQ(Menu->LabelInfo->text(),
            QStringLiteral("各データの集計を行います\n表示したいデータを下の一覧から選択してください"));
  EXPECT_EQ(Menu->ButtonDailyListStaff->Caption(), QStringLiteral("スタッフ\n日集計一覧"));
  // findChildren searches all levels below a panel, so a button nested in a further widget is
  // measured too.
  for (TXvPanel* panel : Menu->Panels())
    for (TXvButton* b : panel->findChildren<TXvButton*>()) {
      EXPECT_EQ(b->size(), QSize(75, 65)) << b->objectName().toStdString();
    }
}

}  // namespace
}  // namespace vesmar::test
