// The transition base page and the month editor on the offscreen platform. A page derived from
// the base counts the loads of its two sheets and the months picked from its own month button
// (Tag 99): what loads when (nothing while created, the sheet in front when shown, the other
// on a switch, a reload for the tax display), the staff selector and the title, the stepping
// of both terms and the routing of the month menu by the button that opened it.
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"  // EndOfTheDay
#include "reports/VesmarCustomTransitionFm.h"
#include "reports/XvMonthEdit.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "support/Installation.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/dates/XvDatePicker.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vesmar::test {
namespace {

class TTransitionTestPage : public TFormCustomTransition {
 public:
  TTransitionTestPage() {
    setObjectName(QStringLiteral("FormTransitionTest"));
    ButtonOwnMonth = new TXvButton(TransitionArea);
    ButtonOwnMonth->setObjectName(QStringLiteral("ButtonOwnMonth"));
    ButtonOwnMonth->Tag = 99;
    ButtonOwnMonth->OnClick = [this](QObject* sender) { ButtonStartMonthClick(sender); };
  }
  void InitControls() override {
    TFormCustomTransition::InitControls();
    PanelStaff->setVisible(true);
  }
  void LoadTotalData() override { ++TotalLoads; }
  void LoadTransitionData() override { ++TransitionLoads; }
  void MonthPicked(TDateTime firstDay) override { Picked = firstDay; }
  void ExportCSV(const QString& fileName) override { Exported = fileName; }
  int Loads() const { return TotalLoads + TransitionLoads; }

  TXvButton* ButtonOwnMonth = nullptr;
  int TotalLoads = 0;
  int TransitionLoads = 0;
  TDateTime Picked = 0;
  QString Exported;
};

TStaff* AddStaff(TShop* shop, int id, const char* family, const char* first) {
  auto staff = TStaff::NewWithID(id, QString());
  staff->FamilyName = QString::fromUtf8(family);
  staff->FirstName = QString::fromUtf8(first);
  TStaff* s = staff.get();
  AllStaffList->AddItem(staff.release(), false);
  s->SetShop(shop);
  return s;
}

// Two shops (本店 with two staff members, 大店 with forty), two visit types, the clock in May 2024.
class TransitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TVesmarClock::SetFixedNow(EncodeDate(2024, 5, 15) + 0.4);
    SetRemoteSessionProbe([] { return false; });
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=2\nTaxType=1\nTaxRate=0.1\n"));
    LoadInstallationSettings(Folder.Path());
    auto main = TShop::NewWithID(2, QStringLiteral("本店"));
    auto large = TShop::NewWithID(3, QStringLiteral("大店"));
    Main = main.get();
    Large = large.get();
    ShopList->AddItem(main.release(), false);
    ShopList->AddItem(large.release(), false);
    Hanako = AddStaff(Main, 1, "山田", "花子");
    AddStaff(Main, 2, "佐藤", "一郎")->Active = false;  // retired: still offered for past figures
    for (int id = 10; id < 50; ++id) AddStaff(Large, id, "大店", "スタッフ");
    VisitTypeList->AddItem(TVisitType::NewWithID(1, QStringLiteral("美容")).release(), false);
    VisitTypeList->AddItem(TVisitType::NewWithID(2, QStringLiteral("エステ")).release(), false);
    CurrentShop = Main;
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
  }
  void TearDown() override {
    Page.reset();
    CurrentShop = nullptr;
    for (TStaff* s : *AllStaffList) s->SetShop(nullptr);
    AllStaffList->Clear();
    ShopList->Clear();
    VisitTypeList->Clear();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    SetRemoteSessionProbe(nullptr);
    TVesmarClock::ClearFixedNow();
  }
  TTransitionTestPage* Make() {
    Page = std::make_unique<TTransitionTestPage>();
    Page->Init();
    return Page.get();
  }
  TTransitionTestPage* MakeShown() {
    TTransitionTestPage* p = Make();
    ShowPage(p, nullptr);
    return p;
  }
  static void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  }
  // A day picked in the picker's calendar.
  void Pick(TDateTimePicker* box, TDateTime date) {
    box->SetDate(date);
    box->OnChange(box);
  }
  static QAction* MenuItem(TFormCustomTransition* p, const QString& caption) {
    for (QAction* a : p->PopupMonth->actions())
      if (a->text() == caption) return a;
    return nullptr;
  }

  TempFolder Folder;
  TScriptedDialogs Dialogs;
  TShop* Main = nullptr;
  TShop* Large = nullptr;
  TStaff* Hanako = nullptr;
  std::unique_ptr<TTransitionTestPage> Page;
};

TEST_F(TransitionTest, LoadsOnlyTheSheetInFrontAndNothingWhileCreated) {
  TTransitionTestPage* p = Make();
  EXPECT_EQ(p->Loads(), 0) << "the terms, the shop and the tax display are set while created";
  EXPECT_EQ(p->TotalStartDate, EncodeDate(2024, 5, 1));
  EXPECT_EQ(p->TotalEndDate, EndOfTheDay(EncodeDate(2024, 5, 31)));
  EXPECT_EQ(p->TransitionStartMonth, EncodeDate(2024, 1, 1));
  EXPECT_EQ(p->TransitionEndMonth, EndOfTheDay(EncodeDate(2024, 12, 31)));
  EXPECT_EQ(p->DBoxEndDate->Date(), EncodeDate(2024, 5, 31));
  EXPECT_EQ(p->ButtonEndMonth->Caption(), QStringLiteral("2024年12月"));
  EXPECT_EQ(p->PageMain->currentWidget(), p->SheetTotal);

  ShowPage(p, nullptr);
  EXPECT_EQ(p->TotalLoads, 1);
  EXPECT_EQ(p->TransitionLoads, 0);
  EXPECT_EQ(p->Title(), QStringLiteral("集計 2024年5月1日～2024年5月31日の本店（全ての来店種別）[外税]"));

  // The other sheet as staff choose it: a click on its tab (the tab painter lets it through).
  QTabBar* tabs = p->PageMain->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(p->PageMain->indexOf(p->SheetTransition)).center());
  ASSERT_EQ(p->PageMain->currentWidget(), p->SheetTransition);
  EXPECT_EQ(p->TotalLoads, 1);
  EXPECT_EQ(p->TransitionLoads, 1);
  EXPECT_EQ(p->Title(), QStringLiteral("推移 2024年1月～2024年12月の本店（全ての来店種別）[外税]"));

  // Choosing the inclusive display reloads the sheet in front once and is kept for the page.
  Choose(p->ComboTaxType, 1);
  EXPECT_EQ(p->TaxType, 2);
  EXPECT_EQ(p->TransitionLoads, 2);
  EXPECT_EQ(p->TotalLoads, 1);
  EXPECT_TRUE(p->Title().endsWith(QStringLiteral("[内税]")));
  EXPECT_EQ(Environment->CreateIniFile()->ReadString(QStringLiteral("TotalTaxType"), QStringLiteral("FormTransitionTest"),
                                                     QString()),
            QStringLiteral("2"));
  Choose(p->ComboTaxType, 1);
  EXPECT_EQ(p->TransitionLoads, 2) << "the same display again loads nothing";

  // Export: the title proposes the file name; a cancelled dialog writes nothing.
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, Folder.File(QStringLiteral("out"))));
  p->ButtonExport->Click();
  EXPECT_EQ(Dialogs.Last().Value, QStringLiteral("推移 2024年1月～2024年12月の本店（全ての来店種別）[内税].csv"));
  EXPECT_EQ(p->Exported, Folder.File(QStringLiteral("out.csv")));
  p->Exported.clear();
  Dialogs.Push(TDialogAnswer::Cancelled(TDialogKind::SaveFile));
  p->ButtonExport->Click();
  EXPECT_TRUE(p->Exported.isEmpty());

  Choose(p->ComboTaxType, 0);
  EXPECT_EQ(p->TaxType, 1);
  EXPECT_TRUE(p->Title().endsWith(QStringLiteral("[外税]")));
  Choose(p->ComboTaxType, 1);
  EXPECT_EQ(Make()->TaxType, 2) << "a new page reads the display kept under its name";

  p = Make();
  p->SetTaxType(0);
  EXPECT_TRUE(p->PanelTax->isHidden());
}

TEST_F(TransitionTest, StaffAndVisitTypeSelectorsAndTheTitle) {
  TTransitionTestPage* p = MakeShown();
  ASSERT_EQ(p->ComboStaff->count(), 3);
  EXPECT_EQ(p->ComboStaff->itemText(0), QStringLiteral("店全体"));
  EXPECT_EQ(p->ComboStaff->maxVisibleItems(), 3);
  EXPECT_EQ(p->Staff, nullptr);

  const int loads = p->Loads();
  Choose(p->ComboStaff, 1);
  EXPECT_EQ(p->Staff, Hanako);
  EXPECT_EQ(p->Loads(), loads + 1);
  EXPECT_EQ(p->Title(), QStringLiteral("集計 2024年5月1日～2024年5月31日の本店（山田 花子）（全ての来店種別）[外税]"));
  Choose(p->ComboStaff, 0);
  EXPECT_EQ(p->Staff, nullptr);
  EXPECT_EQ(p->Title(), QStringLiteral("集計 2024年5月1日～2024年5月31日の本店（全ての来店種別）[外税]"));

  Choose(p->ComboVisitType, 2);
  EXPECT_EQ(p->VisitType->ID(), 2);
  EXPECT_TRUE(p->Title().contains(QStringLiteral("本店（エステ）")));
  EXPECT_EQ(p->ComboVisitType->itemText(0), QStringLiteral("全て"));
  Choose(p->ComboVisitType, 0);
  EXPECT_EQ(p->VisitType, nullptr);
  EXPECT_TRUE(p->Title().contains(QStringLiteral("本店（全ての来店種別）")));
  Choose(p->ComboVisitType, 2);

  // A staff selector the page does not show changes nothing.
  p->PanelStaff->hide();
  Choose(p->ComboStaff, 1);
  EXPECT_EQ(p->Staff, nullptr);
  p->PanelStaff->show();

  // Forty staff members drop down in at most 32 rows; all shops offer every member under "全体".
  const int shopLoads = p->Loads();
  Choose(p->ComboShop, p->ComboShop->findText(QStringLiteral("大店")));
  EXPECT_EQ(p->Loads(), shopLoads + 1);
  EXPECT_EQ(p->StartShopID, 3);
  EXPECT_EQ(p->ComboStaff->count(), 41);
  EXPECT_EQ(p->ComboStaff->maxVisibleItems(), 32);
  Choose(p->ComboShop, p->ComboShop->findText(QStringLiteral("全店合計")));
  EXPECT_EQ(p->Shop, nullptr);
  EXPECT_EQ(p->StartShopID, 0);
  EXPECT_EQ(p->EndShopID, 9999);
  EXPECT_EQ(p->ComboStaff->itemText(0), QStringLiteral("全体"));
  EXPECT_EQ(p->ComboStaff->count(), 43);
  EXPECT_TRUE(p->Title().contains(QStringLiteral("の全店合計（エステ）")));

  // Another record of the same shop changes nothing.
  p->SetShop(Main);
  const int sameLoads = p->Loads();
  auto copy = TShop::NewWithID(2, QStringLiteral("本店"));
  p->SetShop(copy.get());
  EXPECT_EQ(p->Shop, Main);
  EXPECT_EQ(p->Loads(), sameLoads);
}

TEST_F(TransitionTest, ShopSelectorByRole) {
  Environment->ApplicationKinds = TIntSet{akFront};
  TTransitionTestPage* p = Make();
  EXPECT_TRUE(p->PanelOffice->isHidden());
  EXPECT_EQ(p->Shop, Main);
  const int loads = p->Loads();
  p->ComboShopChange();  // a shop PC cannot change the shop
  EXPECT_EQ(p->Shop, Main);
  EXPECT_EQ(p->Loads(), loads);

  Environment->ApplicationKinds = TIntSet{akOffice};
  CurrentShop = Large;
  p = Make();
  EXPECT_FALSE(p->PanelOffice->isHidden());
  EXPECT_EQ(p->Shop, Main) << "a head-office PC starts with the first shop";
  EXPECT_EQ(p->ComboShop->itemText(p->ComboShop->count() - 1), QStringLiteral("全店合計"));
}

TEST_F(TransitionTest, SteppingBothTerms) {
  struct Row {
    const char* Name;
    TDateTime Start, End;
    int Tag;
    TDateTime WantStart, WantEnd;
  } rows[] = {
      {"a month end stays a month end", EncodeDate(2024, 1, 1), EndOfTheDay(EncodeDate(2024, 1, 31)), 1,
       EncodeDate(2024, 2, 1), EndOfTheDay(EncodeDate(2024, 2, 29))},
      {"back from March 31 into February", EncodeDate(2024, 3, 31), EndOfTheDay(EncodeDate(2024, 3, 31)), 0,
       EncodeDate(2024, 2, 29), EndOfTheDay(EncodeDate(2024, 2, 29))},
      {"mid-month days are kept", EncodeDate(2024, 1, 15), EncodeDate(2024, 2, 14) + 0.5, 1, EncodeDate(2024, 2, 15),
       EncodeDate(2024, 3, 14) + 0.5},
      {"a February end moves to the end of January", EncodeDate(2024, 2, 10), EncodeDate(2024, 2, 29), 0,
       EncodeDate(2024, 1, 10), EncodeDate(2024, 1, 31)},
  };
  TTransitionTestPage* p = MakeShown();
  for (const Row& r : rows) {
    p->SetTotalTerm(r.Start, r.End);
    const int loads = p->TotalLoads;
    (r.Tag ? p->ButtonNextMonth : p->ButtonPrevMonth)->Click();
    EXPECT_EQ(p->TotalStartDate, r.WantStart) << r.Name;
    EXPECT_EQ(p->TotalEndDate, r.WantEnd) << r.Name;
    EXPECT_EQ(p->DBoxStartDate->Date(), DateOf(r.WantStart)) << r.Name;
    EXPECT_EQ(p->TotalLoads, loads + 1) << r.Name;
  }

  // A day picked in either picker: another day reloads once, the same day not at all.
  p->SetTotalTerm(EncodeDate(2024, 5, 1), EndOfTheDay(EncodeDate(2024, 5, 31)));
  int loads = p->TotalLoads;
  Pick(p->DBoxEndDate, EncodeDate(2024, 5, 31));
  Pick(p->DBoxStartDate, EncodeDate(2024, 5, 1));
  EXPECT_EQ(p->TotalLoads, loads);
  Pick(p->DBoxEndDate, EncodeDate(2024, 5, 20));
  EXPECT_EQ(p->TotalEndDate, EncodeDate(2024, 5, 20));
  EXPECT_EQ(p->TotalLoads, loads + 1);
  Pick(p->DBoxStartDate, EncodeDate(2024, 5, 10));
  EXPECT_EQ(p->TotalStartDate, EncodeDate(2024, 5, 10));
  EXPECT_EQ(p->TotalLoads, loads + 2);

  p->PageMain->setCurrentWidget(p->SheetTransition);
  p->SetTransitionTerm(EncodeDate(2024, 4, 20), EncodeDate(2025, 3, 3));
  EXPECT_EQ(p->TransitionStartMonth, EncodeDate(2024, 4, 1));
  EXPECT_EQ(p->TransitionEndMonth, EndOfTheDay(EncodeDate(2025, 3, 31)));
  p->ButtonNextYear->Click();
  EXPECT_EQ(p->TransitionStartMonth, EncodeDate(2025, 4, 1));
  EXPECT_EQ(p->TransitionEndMonth, EndOfTheDay(EncodeDate(2026, 3, 31)));
  EXPECT_EQ(p->Title(), QStringLiteral("推移 2025年4月～2026年3月の本店（全ての来店種別）[外税]"));
  p->SetTransitionTerm(EncodeDate(2023, 3, 1), EncodeDate(2024, 2, 29));
  p->ButtonPrevYear->Click();
  EXPECT_EQ(p->TransitionEndMonth, EndOfTheDay(EncodeDate(2023, 2, 28))) << "February of a year without a 29th";

  // Any day of the months already set changes nothing and loads nothing.
  loads = p->TransitionLoads;
  p->SetTransitionEndMonth(EncodeDate(2023, 2, 1));
  p->SetTransitionEndMonth(EncodeDate(2023, 2, 28) + 0.2);
  p->SetTransitionStartMonth(EncodeDate(2022, 3, 31));
  EXPECT_EQ(p->TransitionLoads, loads);
  EXPECT_EQ(p->TransitionEndMonth, EndOfTheDay(EncodeDate(2023, 2, 28)));
  p->SetTransitionEndMonth(EncodeDate(2023, 6, 10));
  EXPECT_EQ(p->TransitionLoads, loads + 1);
  EXPECT_EQ(p->TransitionEndMonth, EndOfTheDay(EncodeDate(2023, 6, 30)));
  EXPECT_EQ(p->ButtonEndMonth->Caption(), QStringLiteral("2023年6月"));
}

TEST_F(TransitionTest, TheMonthMenuGoesWhereItsButtonSays) {
  TTransitionTestPage* p = MakeShown();
  p->SetTransitionTerm(EncodeDate(2024, 4, 1), EncodeDate(2025, 3, 1));
  struct Row {
    const char* Name;
    TXvButton* Button;
    int MenuYear;
    TDateTime WantTotalStart, WantTransitionStart, WantTransitionEnd, WantPicked;
  };
  const TDateTime totalStart = p->TotalStartDate;
  const TDateTime start = p->TransitionStartMonth, end = p->TransitionEndMonth;
  const Row rows[] = {
      {"the totals month", p->ButtonMonthDirect, 2024, EncodeDate(2024, 7, 1), start, end, 0},
      {"the start month", p->ButtonStartMonth, 2024, totalStart, EncodeDate(2024, 7, 1), end, 0},
      {"the end month", p->ButtonEndMonth, 2025, totalStart, start, EndOfTheDay(EncodeDate(2025, 7, 31)), 0},
      {"the page's own button", p->ButtonOwnMonth, 2025, totalStart, start, end, EncodeDate(2025, 7, 1)},
  };
  for (const Row& r : rows) {
    p->SetTotalTerm(totalStart, EndOfTheDay(EndOfTheMonth(totalStart)));
    p->SetTransitionTerm(start, end);
    p->Picked = 0;
    r.Button->Click();
    EXPECT_EQ(p->PopupComponent(), r.Button) << r.Name;
    ASSERT_EQ(p->PopupMonth->actions().size(), 15) << r.Name << ": twelve months, a separator and two years";
    const QString july = QString::number(r.MenuYear) + QStringLiteral("年7月");
    ASSERT_NE(MenuItem(p, july), nullptr) << r.Name;
    MenuItem(p, july)->trigger();
    EXPECT_EQ(p->TotalStartDate, r.WantTotalStart) << r.Name;
    EXPECT_EQ(p->TransitionStartMonth, r.WantTransitionStart) << r.Name;
    EXPECT_EQ(p->TransitionEndMonth, r.WantTransitionEnd) << r.Name;
    EXPECT_EQ(p->Picked, r.WantPicked) << r.Name;
  }
  EXPECT_EQ(p->TotalEndDate, EndOfTheDay(EncodeDate(2024, 5, 31)));

  // "次の年" rebuilds the menu for the next year under the same button.
  p->ButtonStartMonth->Click();
  MenuItem(p, QStringLiteral("次の年"))->trigger();
  EXPECT_EQ(p->PopupComponent(), p->ButtonStartMonth);
  QCoreApplication::processEvents();
  ASSERT_NE(MenuItem(p, QStringLiteral("2025年1月")), nullptr);
  MenuItem(p, QStringLiteral("2025年1月"))->trigger();
  EXPECT_EQ(p->TransitionStartMonth, EncodeDate(2025, 1, 1));
  EXPECT_EQ(MenuItem(p, QStringLiteral("本日")), nullptr) << "no relative periods on this menu";
}

TEST(AnalyzeWaitCursor, TheHourglassShowsWhileTheGuardLives) {
  {
    TAnalyzeWaitCursor wait;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(MonthEditorTest, MonthsAndTheChangeEvent) {
  FixedClock clock(EncodeDate(2024, 5, 15));
  TXvMonthEditor editor;
  EXPECT_EQ(editor.Year(), 2024);
  EXPECT_EQ(editor.Month(), 5);
  EXPECT_EQ(editor.ComboMonth->currentText(), QStringLiteral("5月"));
  ASSERT_EQ(editor.ComboMonth->count(), 12);
  EXPECT_EQ(editor.ComboMonth->itemText(11), QStringLiteral("12月"));
  int changes = 0;
  editor.OnMonthChange = [&](QObject* sender) {
    EXPECT_EQ(sender, &editor);
    ++changes;
  };
  struct Row {
    int Year, Month;
    TDateTime First, End;
  } rows[] = {
      {2024, 2, EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29)},
      {2025, 1, EncodeDate(2025, 1, 1), EncodeDate(2025, 1, 31)},
      {2023, 2, EncodeDate(2023, 2, 1), EncodeDate(2023, 2, 28)},
      {2024, 12, EncodeDate(2024, 12, 1), EncodeDate(2024, 12, 31)},
      {9999, 12, EncodeDate(9999, 12, 1), EncodeDate(9999, 12, 31)},
  };
  for (const Row& r : rows) {
    editor.SetYear(static_cast<uint16_t>(r.Year));
    editor.SetMonth(static_cast<uint16_t>(r.Month));
    EXPECT_EQ(editor.FirstDate(), r.First) << r.Year << "/" << r.Month;
    EXPECT_EQ(editor.EndDate(), r.End) << r.Year << "/" << r.Month;
    EXPECT_EQ(editor.SBoxYear->Value(), r.Year);
    EXPECT_EQ(editor.ComboMonth->currentIndex(), r.Month - 1);
  }
  EXPECT_EQ(editor.MonthString(QStringLiteral("yyyy\"年\"m\"月\"")), QStringLiteral("9999年12月"));

  editor.SetMonth(2);
  changes = 0;
  editor.SetMonth(2);
  EXPECT_EQ(changes, 1) << "the month it already has";
  editor.ComboMonth->setCurrentIndex(6);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(editor.Month(), 7);
  editor.SBoxYear->SetValue(2030);
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(editor.Year(), 2030);
  editor.SetFromDate(EncodeDate(2021, 11, 3));
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(editor.ComboMonth->currentText(), QStringLiteral("11月"));
  editor.ComboMonth->setCurrentIndex(0);
  EXPECT_EQ(editor.Month(), 1) << "January chosen in the box";
  EXPECT_EQ(changes, 5);

  editor.SetYear(0);
  EXPECT_ANY_THROW(editor.FirstDate()) << "no such year";
}

}  // namespace
}  // namespace vesmar::test
