// The salary menu: the access lock asked only with both settings on, at each entry, a refusal
// shown on the message page; "月データ確認" only for the chain; each page opened with the menu
// as its back page, and a button without its page disabled.
#include "salary/SalaryTestFolder.h"

#include "salary/pages/VesmarSalaryMenuFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSecureUtils.h"
#include "ui/pages/FormMessage.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

class TStandInPage : public TFormCustomChild {
 public:
  using TFormCustomChild::TFormCustomChild;
};

struct SalaryMenuTest : ::testing::Test {
  explicit SalaryMenuTest(const QString& ini = QString()) : Folder(ini) {}
  void TearDown() override {
    delete Menu;
    delete StandIn;
    SetSalaryMenuPage(QStringLiteral("TFormSalaryLedger"), {});
  }
  TFormSalaryMenu* MakeMenu() {
    delete Menu;
    Menu = CreateChildPage<TFormSalaryMenu>();
    return Menu;
  }
  void Lock(bool enabled, bool lockSalary) {
    Environment->AccessControl.Enabled = enabled;
    Environment->AccessControl.LockSalary = lockSalary;
    Environment->AccessControl.HashedPassword = HashPasswordText(QStringLiteral("himitsu"));
  }

  TSalaryTestFolder Folder;
  TScriptedDialogs Dialogs;
  TFormSalaryMenu* Menu = nullptr;
  TStandInPage* StandIn = nullptr;
};

TEST_F(SalaryMenuTest, ThePasswordIsAskedOnlyWithBothSettingsOn) {
  struct Row {
    bool Enabled, LockSalary, Asked;
  } rows[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  TFormSalaryMenu* menu = MakeMenu();
  for (const Row& r : rows) {
    Lock(r.Enabled, r.LockSalary);
    if (r.Asked) Dialogs.Push(TDialogAnswer::Form(mrOk, {{QStringLiteral("EditPassword"), QStringLiteral("himitsu")}}));
    const int before = Dialogs.Log().size();
    ShowPage(menu, nullptr);
    EXPECT_EQ(Dialogs.Log().size() - before, r.Asked ? 1 : 0) << r.Enabled << r.LockSalary;
    EXPECT_EQ(ActivePage(), menu) << r.Enabled << r.LockSalary;
    EXPECT_EQ(Dialogs.Pending(), 0);
  }
}

// Each entry asks again; Cancel shows the message page and the menu is not shown.
TEST_F(SalaryMenuTest, EachEntryAsksAgainAndCancelShowsTheMessage) {
  Lock(true, true);
  TFormSalaryMenu* menu = MakeMenu();
  Dialogs.Push(TDialogAnswer::Form(mrOk, {{QStringLiteral("EditPassword"), QStringLiteral("himitsu")}}));
  ShowPage(menu, nullptr);
  ASSERT_EQ(ActivePage(), menu);
  ShowPage(GetFormMessage(), nullptr);
  Dialogs.Push(TDialogAnswer::Form(mrCancel));
  ShowPage(menu, nullptr);
  EXPECT_EQ(Dialogs.Pending(), 0) << "the second entry asked again";
  EXPECT_EQ(ActivePage(), GetFormMessage());
  EXPECT_EQ(GetFormMessage()->LabelMessage->text(), QStringLiteral("給与計算は使用が制限されています"));
  // A wrong password, then Cancel on the warning, is a refusal too.
  Dialogs.Push(TDialogAnswer::Form(mrOk, {{QStringLiteral("EditPassword"), QStringLiteral("chigau")}}));
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  ShowPage(menu, nullptr);
  EXPECT_EQ(ActivePage(), GetFormMessage());
}

// A registered page opens with the menu as its back page and its Back returns to the menu; a
// button whose page is not registered is disabled and says so.
TEST_F(SalaryMenuTest, APageOpensWithTheMenuAsBackPage) {
  TFormSalaryMenu* menu = MakeMenu();
  StandIn = CreateChildPage<TStandInPage>();
  SetSalaryMenuPage(QStringLiteral("TFormSalaryLedger"), [this] { return static_cast<TFormCustomChild*>(StandIn); });
  ShowPage(menu, nullptr);
  EXPECT_EQ(menu->PageClassOf(menu->ButtonSalaryLedger), QStringLiteral("TFormSalaryLedger"));
  ASSERT_TRUE(menu->ButtonSalaryLedger->isEnabled());
  EXPECT_FALSE(menu->ButtonSalarySimulation->isEnabled());
  EXPECT_TRUE(menu->ButtonSalarySimulation->toolTip().contains(QStringLiteral("給与シミュレーションを行います")))
      << menu->ButtonSalarySimulation->toolTip().toStdString();
  menu->ButtonSalaryLedger->Click();
  EXPECT_EQ(ActivePage(), StandIn);
  EXPECT_EQ(StandIn->BackPage(), menu);
  StandIn->ButtonBack->Click();
  EXPECT_EQ(ActivePage(), menu);
  // Taken away again, the button waits once more, and its handler opens nothing.
  SetSalaryMenuPage(QStringLiteral("TFormSalaryLedger"), {});
  EXPECT_FALSE(menu->ButtonSalaryLedger->isEnabled());
  menu->ButtonSalaryLedgerClick();
  EXPECT_EQ(ActivePage(), menu);
}

// The buttons stand where the form puts them: "給与計算", "給与台帳", "給与設定" and
// "シミュレーション" in the left column from top to bottom, "明細一覧" and "月データ確認" beside the
// second and third.
TEST_F(SalaryMenuTest, TheButtonsStandInTheFormsPlaces) {
  Environment->Salary.ForNelva = true;
  TFormSalaryMenu* menu = MakeMenu();
  menu->resize(900, 700);
  menu->show();
  QCoreApplication::processEvents();
  auto at = [menu](TXvButton* b) { return b->mapTo(menu, QPoint(0, 0)); };
  const QPoint make = at(menu->ButtonMakeSlip), ledger = at(menu->ButtonSalaryLedger),
               config = at(menu->ButtonSalaryConfig), simulation = at(menu->ButtonSalarySimulation),
               list = at(menu->ButtonStaffSalaryList), check = at(menu->ButtonCheckMonthlyData);
  for (const QPoint& p : {ledger, config, simulation}) EXPECT_EQ(p.x(), make.x());
  EXPECT_LT(make.y(), ledger.y());
  EXPECT_LT(ledger.y(), config.y());
  EXPECT_LT(config.y(), simulation.y());
  EXPECT_GT(list.x(), make.x());
  EXPECT_EQ(check.x(), list.x());
  EXPECT_EQ(list.y(), ledger.y());
  EXPECT_EQ(check.y(), config.y());
  EXPECT_EQ(menu->ButtonMakeSlip->size(), QSize(75, 65));
  menu->hide();
}

struct SalaryMenuForNelvaTest : SalaryMenuTest {
  SalaryMenuForNelvaTest() : SalaryMenuTest(QStringLiteral("[Salary]\nForNelva=1\n")) {}
};

TEST_F(SalaryMenuTest, TheMonthlyCheckIsHiddenWithoutTheChainAddOn) {
  TFormSalaryMenu* menu = MakeMenu();
  ShowPage(menu, nullptr);
  EXPECT_FALSE(menu->ButtonCheckMonthlyData->isVisibleTo(menu));
  for (TXvButton* b : {menu->ButtonMakeSlip, menu->ButtonSalaryConfig, menu->ButtonSalarySimulation,
                       menu->ButtonSalaryLedger, menu->ButtonStaffSalaryList})
    EXPECT_TRUE(b->isVisibleTo(menu)) << b->objectName().toStdString();
}

TEST_F(SalaryMenuForNelvaTest, TheMonthlyCheckShowsForTheChain) {
  TFormSalaryMenu* menu = MakeMenu();
  ShowPage(menu, nullptr);
  EXPECT_TRUE(menu->ButtonCheckMonthlyData->isVisibleTo(menu));
}

}  // namespace
}  // namespace vesmar::test
