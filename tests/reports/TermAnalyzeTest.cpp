// The period-analysis base page on the offscreen platform over a real data folder: a page
// derived from it counts its loads and hooks. Stepping, the pickers, the period menu and the
// month range; the shop selector by role; the tax display with the period's tax lookup over
// Slip.db (installed as the shell installs it), its hint and the amounts; the title, the
// display type kept under the page's name, the print to PDF and the export; the creation
// order and the wait dialog of a slow page.
#include "reports/VesmarCustomTermAnalyzeFm.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "support/Installation.h"
#include "support/TestSupport.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvWaitDialog.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace vesmar::test {
namespace {

// Drives a period-analysis page through a small derived page that counts its loads and shop
// changes and samples the wait dialog while a load runs. The fixture builds a temporary
// installation with a slip database, three shops, a fixed clock and scripted dialogs; all of this
// is global state, which TearDown takes down again. A test constructs the page, may set its flags,
// and then calls Init, which runs the hooks and the first loads. After that it calls the page's
// handlers directly with the button or picker as sender, and compares dates, titles and the load
// count.
class TTermTestPage : public TFormCustomTermAnalyze {
 public:
  // A loadedMode of 0 leaves the mode alone in Loaded. For initMode 0 is a real mode, so -1 means
  // that InitControls sets none.
  explicit TTermTestPage(uint8_t loadedMode = 0, int initMode = -1)
      : FLoadedMode(loadedMode), FInitMode(initMode) {
    // The object name is the key under which the page's display type is kept in the settings, so
    // it must match the FormTermTest entries that the tests write and read.
    setObjectName(QStringLiteral("FormTermTest"));
    Grid = new TStringGrid(ClientArea);
    Grid->SetColCount(2);
    Grid->SetRowCount(2);
    Grid->SetCells(0, 0, QStringLiteral("店舗"));
    Grid->SetCells(1, 0, QStringLiteral("技術売上"));
    Grid->SetCells(0, 1, QStringLiteral("本店"));
    Grid->SetCells(1, 1, QStringLiteral("12,345"));
    Grid->SetDefaultColWidth(200);  // the printed page is as wide as the grid: room for the title
    Tabs = new QTabWidget(ClientArea);
    Tabs->addTab(new QWidget, QStringLiteral("一覧"));
  }
  // The flags are copied before the base call, because the shop is chosen inside it. The mode is
  // set after it, on controls that have been initialised.
  void InitControls() override {
    ++InitCalls;
    AllowAllShops = WantAllShops;
    AllShopsFirst = WantAllShopsFirst;
    TFormCustomTermAnalyze::InitControls();
    if (FInitMode >= 0) SetTermMode(static_cast<uint8_t>(FInitMode));
  }
  void LoadData() override {
    TFormCustomTermAnalyze::LoadData();
    ++Loads;
    // Moves the fixed clock instead of sleeping. A TDateTime counts days and a day has 86400
    // seconds, so 1.5 seconds add about 0.0000174. The clock must move before the statement
    // starts, so that a callback during the statement already sees the time as passed.
    if (LoadSeconds > 0) {
      // The load's time passes, then a statement of some length runs in it.
      TVesmarClock::SetFixedNow(Now() + LoadSeconds / 86400.0);
      // The recursive query counts to 100000 without reading a table, so it runs for a while
      // whatever the database holds.
      TDbSession::ForFolder(Environment->DatabaseDir)
          ->SelectValue(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 100000) "
                                       "SELECT COUNT(*) FROM c"));
    }
    // Sampled inside the load, since the dialog is closed again by the time SetTerm returns to the
    // test.
    WaitDuringLoad = WaitDialogShown();
    // The window itself: shown, with the running bar of the animation mode.
    WaitWindowDuringLoad = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* form = dynamic_cast<TXvWaitDlgForm*>(w); form && form->isVisible() && !form->Animate->isHidden())
        WaitWindowDuringLoad = true;
  }
  // The reload goes through RunLoadData, which leads back to LoadData above, so each real change
  // of shop adds one to Loads as well as to ShopChanges.
  void ShopChanged() override {
    TFormCustomTermAnalyze::ShopChanged();
    ++ShopChanges;
    RunLoadData();
  }
  void PrintReport(TVesmarCustomPrintDlg* Sender, TVesmarPrintParam* Param) override {
    PrintedOrientation = Param->Orientation;
    PrintGridReport(&Sender->Printer().Printer(), Param, Title(), Grid);
  }
  // Keeps only the name and writes no file, so the tests can check which path the save dialog's
  // answer turned into.
  void ExportCSV(const QString& fileName) override { Exported = fileName; }
  bool WriteGrid(const QString& fileName) { return ExportGridFile(Grid, fileName); }

  // Must be set between construction and Init, because InitControls copies them;
  // ShopSelectorByRole does so.
  bool WantAllShops = true;  // as a page sets the flags in its InitControls
  bool WantAllShopsFirst = false;
  int InitCalls = 0;
  int Loads = 0;
  int ShopChanges = 0;
  bool WaitDuringLoad = false;
  bool WaitWindowDuringLoad = false;
  double LoadSeconds = 0;
  // Stays -1 until PrintReport has run, so a print that never reached the page is told apart from
  // a real orientation.
  int PrintedOrientation = -1;
  QString Exported;
  // Both widgets are children of ClientArea, which deletes them; these are plain pointers for the
  // tests.
  TStringGrid* Grid = nullptr;
  QTabWidget* Tabs = nullptr;

 protected:
  // Sets the mode at a different moment from InitControls, so the tests can cover pages that
  // choose their mode in either hook.
  void Loaded() override {
    TFormCustomTermAnalyze::Loaded();
    if (FLoadedMode) SetTermMode(FLoadedMode);
  }

 private:
  uint8_t FLoadedMode;
  int FInitMode;
};

// An installation with Slip.db, three shops (the first disabled), the clock in May 2024 and
// the period tax lookup of the slips installed, counting its calls.
class TermAnalyzeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 0.4 of a day is 9:36. With a time of day on the clock, the expected dates at 0:00 also show
    // that the time is dropped from "today".
    TVesmarClock::SetFixedNow(EncodeDate(2024, 5, 15) + 0.4);  // a Wednesday
    SetRemoteSessionProbe([] { return false; });
    // The file must exist before the settings are loaded, and the settings must be loaded before
    // the database is created, since the folder comes from Environment.
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=2\nTaxType=1\nTaxRate=0.08\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 2});
    creator.CreateTableIfMissing(QStringLiteral("Slip.db"));
    const char* names[] = {"閉店", "本店", "支店"};
    // Shop 1 is disabled, so the selectors in these tests list only shops 2 and 3. The list takes
    // over each released shop and holds it until TearDown clears it.
    for (int id = 1; id <= 3; ++id) {
      auto shop = TShop::NewWithID(id, QString::fromUtf8(names[id - 1]));
      shop->SetEnabled(id != 1);
      ShopList->AddItem(shop.release(), false);
    }
    CurrentShop = ShopList->FindByID(2);
    // Both roles at once are the default; a test that depends on the role sets its own before it
    // makes the page.
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
    // The lookup captures the fixture to count its calls, so TearDown has to uninstall it before
    // the fixture goes away.
    SetPeriodTaxLookup([this](int s, int e, TDateTime a, TDateTime b, uint8_t mode, uint8_t& type, double& rate) {
      ++Lookups;
      return GetTaxTypeOfPeriod(*GetDModuleSlip(), s, e, a, b, mode, type, rate);
    });
    // The print dialogs are shared between pages, so any left from an earlier test are dropped
    // here.
    FreePrintDlgs();
    // A dialog that no test has scripted an answer for fails the test and names itself.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  }
  // The order matters: the page goes first, as it uses the shops, the lookup and the environment.
  // CurrentShop points into ShopList and is cleared before the list is emptied, and database
  // sessions are released before the environment is finalised.
  void TearDown() override {
    Page.reset();
    FreePrintDlgs();
    SetPeriodTaxLookup({});
    CurrentShop = nullptr;
    ShopList->Clear();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    SetRemoteSessionProbe(nullptr);
    TVesmarClock::ClearFixedNow();
  }
  // Init is a separate call because a base constructor cannot reach the overrides of a derived
  // class. The fixture owns the page: a second Make frees the first one, and pointers from the
  // earlier call must not be used any more.
  TTermTestPage* Make(uint8_t loadedMode = 0, int initMode = -1) {
    Page = std::make_unique<TTermTestPage>(loadedMode, initMode);
    Page->Init();
    return Page.get();
  }
  void AddSlip(int shop, int id, TDateTime date, int taxType, double rate) {
    TDbSession::ForFolder(Environment->DatabaseDir)
        ->ExecNative(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", TaxType, TaxRate) VALUES (?, ?, ?, ?, ?)"),
                     {shop, id, date, taxType, rate});
  }
  QString Hint() const { return ControlHint(Page->LabelTaxTypeCaption); }
  // Matches the whole caption and gives null when there is none. Building the menu again replaces
  // its entries, so the tests look an item up just before they trigger it.
  QAction* MenuItem(const QString& caption) const {
    for (QAction* a : Page->PopupMonth->actions())
      if (a->text() == caption) return a;
    return nullptr;
  }
  // Opens the settings file anew, so it sees what was really written. "?" marks a missing key,
  // which a stored "0" could not be mistaken for.
  QString Ini(const QString& section, const QString& key) const {
    return Environment->CreateIniFile()->ReadString(section, key, QStringLiteral("?"));
  }

  TempFolder Folder;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TTermTestPage> Page;
  int Lookups = 0;
};

TEST_F(TermAnalyzeTest, CreationReachesTheDerivedHooksAndLoadsTheCurrentMonth) {
  TTermTestPage* p = Make(0, 1);
  EXPECT_EQ(p->InitCalls, 1);
  EXPECT_EQ(p->StartDate, EncodeDate(2024, 5, 1));
  EXPECT_EQ(p->EndDate, EndOfTheDay(EncodeDate(2024, 5, 31)));
  // Spells out the end of a whole month: the last millisecond of its last day. The picker checked
  // below shows the day alone.
  EXPECT_EQ(p->EndDate, EncodeDate(2024, 5, 31) + EncodeTime(23, 59, 59, 999));
  EXPECT_EQ(p->DBoxStartDate->Date(), EncodeDate(2024, 5, 1));
  EXPECT_EQ(p->DBoxEndDate->Date(), EncodeDate(2024, 5, 31));
  EXPECT_EQ(p->DBoxStartDate->Text(), QStringLiteral("2024/05/01(水)"));  // the day with its weekday
  EXPECT_EQ(p->ShopChanges, 1) << "SetShop inside InitControls";
  EXPECT_EQ(p->Loads, 2) << "once from ShopChanged, once from SetTerm";
  EXPECT_EQ(p->Shop, CurrentShop);
  EXPECT_EQ(p->ButtonMonthDirect->Caption(), QStringLiteral("2024年5月"));
  EXPECT_EQ(p->Title(), QStringLiteral("  2024年5月の本店[外税]"));
  EXPECT_FALSE(p->Initializing);
  EXPECT_EQ(p->PrintOrientation, 1);
  EXPECT_FALSE(p->ButtonPreview->isVisibleTo(p));
  EXPECT_EQ(p->Tabs->tabBar()->cursor().shape(), Qt::PointingHandCursor) << "the tab painter installed";
  EXPECT_TRUE(p->ClientArea->isAncestorOf(p->Grid));
  EXPECT_FALSE(p->ClientArea->isAncestorOf(p->PanelTerm)) << "the page's area lies below the bands";

  // A page that asks for the month range in Loaded starts with the current year.
  TTermTestPage* range = Make(3);
  // The page behind p has been freed by the second Make, so only range is used from here on.
  EXPECT_EQ(range->StartDate, EncodeDate(2024, 1, 1));
  EXPECT_EQ(range->EndDate, EndOfTheDay(EncodeDate(2024, 12, 31)));
  // The month-range mode swaps the two bands: the date pickers' panel is hidden and the panel with
  // the two month buttons shown.
  EXPECT_FALSE(range->PanelTerm->isVisibleTo(range));
  EXPECT_TRUE(range->PanelTermMonthRange->isVisibleTo(range));
  EXPECT_EQ(range->ButtonStartMonth->Caption(), QStringLiteral("2024年1月"));
  EXPECT_EQ(range->ButtonEndMonth->Caption(), QStringLiteral("2024年12月"));
}

TEST_F(TermAnalyzeTest, SteppingByMonthAndByDay) {
  // Tag 1 steps forward and 0 back. An end on its month's last day goes to the end of the target
  // month's last day: 31 January becomes 29 February 23:59:59.999. Any other end keeps its day and
  // time: 14 February becomes 14 March at 0:00. A start on 31 March has no counterpart in February
  // and falls to the 29th.
  struct Row {
    TDateTime Start, End;
    int Tag;
    TDateTime WantStart, WantEnd;
  } rows[] = {
      {EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 1), EndOfTheDay(EncodeDate(2024, 2, 29))},
      {EncodeDate(2024, 1, 15), EncodeDate(2024, 2, 14), 1, EncodeDate(2024, 2, 15), EncodeDate(2024, 3, 14)},
      {EncodeDate(2024, 3, 31), EncodeDate(2024, 3, 31), 0, EncodeDate(2024, 2, 29), EndOfTheDay(EncodeDate(2024, 2, 29))},
      {EncodeDate(2024, 1, 31) + 0.25, EncodeDate(2024, 2, 10) + 0.5, 1, EncodeDate(2024, 2, 29) + 0.25,
       EncodeDate(2024, 3, 10) + 0.5},  // a day beyond the month falls to its end; times kept
      {EncodeDate(2023, 12, 1), EndOfTheDay(EncodeDate(2023, 12, 31)), 1, EncodeDate(2024, 1, 1),
       EndOfTheDay(EncodeDate(2024, 1, 31))},
  };
  TTermTestPage* p = Make();
  for (const Row& r : rows) {
    p->SetTerm(r.Start, r.End);
    // One handler serves both buttons and takes the direction from the sender, whatever its own
    // name says.
    p->ButtonPrevMonthClick(r.Tag == 1 ? p->ButtonNextMonth : p->ButtonPrevMonth);
    EXPECT_EQ(p->StartDate, r.WantStart) << FormatDateTime(QStringLiteral("yyyy/mm/dd"), r.Start).toStdString();
    EXPECT_EQ(p->EndDate, r.WantEnd) << FormatDateTime(QStringLiteral("yyyy/mm/dd"), r.End).toStdString();
  }
  EXPECT_EQ(p->ButtonPrevMonth->Caption(), QStringLiteral("1ヶ月戻る"));
  EXPECT_EQ(p->ButtonNextMonth->Caption(), QStringLiteral("1ヶ月進む"));

  // In mode 2 the same two buttons step by one day, with other captions, and there is no month to
  // choose directly.
  p->SetTermMode(2);
  EXPECT_EQ(p->ButtonPrevMonth->Caption(), QStringLiteral("前の日"));
  EXPECT_FALSE(p->ButtonMonthDirect->isVisibleTo(p));
  p->SetStartDate(EncodeDate(2024, 3, 1));
  p->ButtonPrevMonthClick(p->ButtonPrevMonth);
  EXPECT_EQ(p->StartDate, EncodeDate(2024, 2, 29));
  EXPECT_EQ(p->EndDate, EncodeDate(2024, 2, 29)) << "in one-day mode the end follows";
  p->ButtonPrevMonthClick(p->ButtonNextMonth);
  EXPECT_EQ(p->StartDate, EncodeDate(2024, 3, 1));
}

TEST_F(TermAnalyzeTest, LoadsOnlyWhenThePeriodOrTheShopChanges) {
  TTermTestPage* p = Make();
  // The expectations below increase this count as they compare, so each one asks for exactly one
  // more load and sets the new base for the next.
  int loads = p->Loads;
  // The same day picked again in a picker: no load; another day: one.
  p->DBoxStartDate->SetDate(EncodeDate(2024, 5, 1));
  p->DBoxStartDateCloseUp(p->DBoxStartDate);
  p->DBoxEndDate->SetDate(EncodeDate(2024, 5, 31));
  // Both pickers share this handler too; the sender tells which side of the period was picked.
  p->DBoxStartDateCloseUp(p->DBoxEndDate);
  EXPECT_EQ(p->Loads, loads) << "the same days (the end without its time) do not reload";
  p->DBoxEndDate->SetDate(EncodeDate(2024, 5, 20));
  p->DBoxStartDateCloseUp(p->DBoxEndDate);
  EXPECT_EQ(p->Loads, ++loads);
  EXPECT_EQ(p->EndDate, EncodeDate(2024, 5, 20)) << "a picked date carries no time";
  // SetTerm always reloads, unchanged or not; a 0 keeps its side.
  p->SetTerm(p->StartDate, p->EndDate);
  EXPECT_EQ(p->Loads, ++loads);
  p->SetTerm(0, EncodeDate(2024, 5, 25));
  EXPECT_EQ(p->Loads, ++loads);
  EXPECT_EQ(p->StartDate, EncodeDate(2024, 5, 1));
  // Another record of the same shop: nothing; another shop: ShopChanged and the IDs.
  auto twin = TShop::NewWithID(2, QStringLiteral("本店の写し"));
  // Shops are compared by ID, so the page keeps its pointer to the listed shop. That matters here,
  // as the twin dies with the test's scope while the page lives on.
  p->SetShop(twin.get());
  EXPECT_EQ(p->Loads, loads);
  EXPECT_EQ(p->Shop, CurrentShop);
  p->SetShop(ShopList->FindByID(3));
  EXPECT_EQ(p->Loads, ++loads);
  EXPECT_EQ(p->StartShopID, 3);
  EXPECT_EQ(p->EndShopID, 3);
  EXPECT_EQ(p->ComboShop->currentText(), QStringLiteral("支店"));
  // A null shop stands for all shops, and the ID range for the queries opens from one shop's
  // number to 0 through 9999.
  p->SetShop(nullptr);
  EXPECT_EQ(p->StartShopID, 0);
  EXPECT_EQ(p->EndShopID, 9999);
  EXPECT_EQ(p->Loads, ++loads);
  const int shopChanges = p->ShopChanges;
  p->SetShop(nullptr);
  EXPECT_EQ(p->Loads, loads) << "all shops chosen again is no change, as one shop chosen again is not";
  const int all = p->ComboShop->findText(QStringLiteral("全店合計"));
  ASSERT_GE(all, 0);
  // The index is found by its text, because the place of the all-shops entry depends on the page's
  // flags. The handler is then called by hand.
  p->ComboShop->setCurrentIndex(all);
  p->ComboShopChange();
  EXPECT_EQ(p->Loads, loads) << "nor from the selector";
  EXPECT_EQ(p->ShopChanges, shopChanges);

  // One-day mode: the start moves the end; the end is ignored and its picker hidden.
  p->SetTermMode(2);
  EXPECT_FALSE(p->DBoxEndDate->isVisibleTo(p));
  EXPECT_TRUE(p->DBoxStartDate->isVisibleTo(p));
  p->SetStartDate(EncodeDate(2024, 4, 3));
  EXPECT_EQ(p->EndDate, EncodeDate(2024, 4, 3));
  EXPECT_EQ(p->Loads, ++loads);
  p->SetEndDate(EncodeDate(2024, 4, 9));
  EXPECT_EQ(p->EndDate, EncodeDate(2024, 4, 3));
  EXPECT_EQ(p->Loads, loads);
  // 0.7 of a day is 16:48. The start is compared by its day alone, so a new time on the same day
  // is no change.
  p->SetStartDate(EncodeDate(2024, 4, 3) + 0.7);
  EXPECT_EQ(p->Loads, loads) << "the same day";
  EXPECT_EQ(p->Title(), QStringLiteral("  2024年4月3日の全店合計[外税]"));
}

TEST_F(TermAnalyzeTest, PeriodMenu) {
  TTermTestPage* p = Make();
  p->SetTerm(EncodeDate(2024, 3, 10), EncodeDate(2024, 3, 20));
  p->ButtonMonthDirectClick();
  EXPECT_EQ(p->PopupComponent(), p->ButtonMonthDirect);
  QList<QAction*> items = p->PopupMonth->actions();
  // 12 months, 2 year steps and 6 named periods make 20; the other two are the separator at index
  // 12 and the entry at index 15, which has tag 0.
  ASSERT_EQ(items.size(), 22);
  EXPECT_EQ(items[0]->text(), QStringLiteral("2024年1月"));
  EXPECT_EQ(TFormCustomTermAnalyze::MonthPopupHint(items[11]), QStringLiteral("2024/12/01"));
  EXPECT_TRUE(items[12]->isSeparator());
  // The tag tells the trigger what kind of entry was chosen: 0 a month, 1 a year step, 2 to 7 the
  // named periods from today to last month. The hint carries the value: the first day of the
  // month, or the year to build the menu for.
  const int tags[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 2, 3, 4, 5, 6, 7};
  for (int i = 0; i < items.size(); ++i) EXPECT_EQ(TFormCustomTermAnalyze::MonthPopupTag(items[i]), tags[i]) << i;
  EXPECT_EQ(TFormCustomTermAnalyze::MonthPopupHint(MenuItem(QStringLiteral("前の年"))), QStringLiteral("2023"));

  // "前の年" rebuilds the menu for 2023 and opens it again.
  MenuItem(QStringLiteral("前の年"))->trigger();
  EXPECT_EQ(p->PopupMonth->actions().value(0)->text(), QStringLiteral("2023年1月"));
  EXPECT_TRUE(p->PopupMonth->isVisible());
  EXPECT_EQ(TFormCustomTermAnalyze::MonthPopupHint(MenuItem(QStringLiteral("次の年"))), QStringLiteral("2024"));
  MenuItem(QStringLiteral("2023年2月"))->trigger();
  p->PopupMonth->hide();
  EXPECT_EQ(p->StartDate, EncodeDate(2023, 2, 1));
  EXPECT_EQ(p->EndDate, EndOfTheDay(EncodeDate(2023, 2, 28)));

  // The clock stands on Wednesday 15 May 2024, so this week is Monday the 13th to Sunday the 19th.
  // Single days end at 0:00, while weeks and months end at the last millisecond of their last day.
  struct Row {
    const char* Caption;
    TDateTime Start, End;
  } rows[] = {
      {"本日", EncodeDate(2024, 5, 15), EncodeDate(2024, 5, 15)},
      {"昨日", EncodeDate(2024, 5, 14), EncodeDate(2024, 5, 14)},
      {"今週", EncodeDate(2024, 5, 13), EndOfTheDay(EncodeDate(2024, 5, 19))},
      {"先週", EncodeDate(2024, 5, 6), EndOfTheDay(EncodeDate(2024, 5, 12))},
      {"今月", EncodeDate(2024, 5, 1), EndOfTheDay(EncodeDate(2024, 5, 31))},
      {"先月", EncodeDate(2024, 4, 1), EndOfTheDay(EncodeDate(2024, 4, 30))},
  };
  for (const Row& r : rows) {
    // The menu was left at another year and is built anew for each row; the named periods follow
    // the clock and not the year shown.
    p->BuildMonthPopup(2024);
    MenuItem(QString::fromUtf8(r.Caption))->trigger();
    EXPECT_EQ(p->StartDate, r.Start) << r.Caption;
    EXPECT_EQ(p->EndDate, r.End) << r.Caption;
  }
  // A Sunday belongs to the week that began the Monday before.
  TVesmarClock::SetFixedNow(EncodeDate(2024, 5, 19) + 0.4);
  p->BuildMonthPopup(2024);
  MenuItem(QStringLiteral("今週"))->trigger();
  EXPECT_EQ(p->StartDate, EncodeDate(2024, 5, 13));
  // A year hint that is no number gives 2002.
  p->BuildMonthPopup(2024);
  QAction* next = MenuItem(QStringLiteral("次の年"));
  // The year step reads its year from the action's status tip, so overwriting the tip is enough to
  // feed it a bad one.
  next->setStatusTip(QStringLiteral("x"));
  next->trigger();
  p->PopupMonth->hide();
  EXPECT_EQ(p->PopupMonth->actions().value(0)->text(), QStringLiteral("2002年1月"));
}

TEST_F(TermAnalyzeTest, MonthRangeSetsOneSideAndStepsByYears) {
  TTermTestPage* p = Make(3);
  // The sender decides which side of the range a choice sets. For the end button the tags are 10
  // higher than in the plain menu: a month has 10 instead of 0, last month 17 instead of 7.
  p->ButtonStartMonthClick(p->ButtonEndMonth);
  EXPECT_EQ(p->PopupComponent(), p->ButtonEndMonth);
  EXPECT_EQ(TFormCustomTermAnalyze::MonthPopupTag(p->PopupMonth->actions().value(0)), 10);
  EXPECT_EQ(TFormCustomTermAnalyze::MonthPopupTag(MenuItem(QStringLiteral("先月"))), 17);
  MenuItem(QStringLiteral("先月"))->trigger();
  p->PopupMonth->hide();
  EXPECT_EQ(p->StartDate, EncodeDate(2024, 1, 1)) << "only the end changes";
  EXPECT_EQ(p->EndDate, EndOfTheDay(EncodeDate(2024, 4, 30)));
  EXPECT_EQ(p->ButtonEndMonth->Caption(), QStringLiteral("2024年4月"));

  p->ButtonStartMonthClick(p->ButtonStartMonth);
  MenuItem(QStringLiteral("2024年3月"))->trigger();
  p->PopupMonth->hide();
  EXPECT_EQ(p->StartDate, EncodeDate(2024, 3, 1));
  EXPECT_EQ(p->EndDate, EndOfTheDay(EncodeDate(2024, 4, 30)));
  // "前の年" from a side button reopens under that button.
  p->ButtonStartMonthClick(p->ButtonStartMonth);
  MenuItem(QStringLiteral("前の年"))->trigger();
  EXPECT_EQ(p->PopupComponent(), p->ButtonStartMonth);
  EXPECT_EQ(p->PopupMonth->actions().value(0)->text(), QStringLiteral("2023年1月"));
  MenuItem(QStringLiteral("2023年11月"))->trigger();
  p->PopupMonth->hide();
  EXPECT_EQ(p->StartDate, EncodeDate(2023, 11, 1));

  // A step by years moves both sides and drops the end's time: 30 April 2024 23:59:59.999 becomes
  // 30 April 2025 0:00. Stepping by months keeps the end of the day instead.
  p->ButtonPrevYearClick(p->ButtonNextYear);
  EXPECT_EQ(p->StartDate, EncodeDate(2024, 11, 1));
  EXPECT_EQ(p->EndDate, EncodeDate(2025, 4, 30)) << "the month's last day at 0:00";
  p->ButtonPrevYearClick(p->ButtonPrevYear);
  EXPECT_EQ(p->StartDate, EncodeDate(2023, 11, 1));
  // The arguments are year and month of the start, then of the end. The same month twice gives 1
  // to 29 February 2024.
  p->SetMonthRange(2024, 2, 2024, 2);
  EXPECT_EQ(p->EndDate, EncodeDate(2024, 2, 29));
  p->SetTermMode(0);
  const int loads = p->Loads;
  p->SetMonthRange(2020, 1, 2020, 3);
  EXPECT_EQ(p->Loads, loads) << "outside the month-range mode nothing happens";
  EXPECT_EQ(p->StartDate, EncodeDate(2024, 2, 1));
}

TEST_F(TermAnalyzeTest, ShopSelectorByRole) {
  // Without the office role the selector is filled but disabled, and the page starts on a single
  // shop. With it the page starts on the selector's first entry, which is all shops when that
  // entry is listed first.
  struct Row {
    TIntSet Roles;
    bool AllowAll, AllFirst;
    int Shop;  // 0: all shops
    bool Office, Enabled;
    QStringList Entries;
  } rows[] = {
      {TIntSet{akFront}, true, false, 2, false, false, {QStringLiteral("本店"), QStringLiteral("支店"), QStringLiteral("全店合計")}},
      {TIntSet{akOffice}, true, false, 2, true, true, {QStringLiteral("本店"), QStringLiteral("支店"), QStringLiteral("全店合計")}},
      {TIntSet{akOffice}, true, true, 0, true, true, {QStringLiteral("全店合計"), QStringLiteral("本店"), QStringLiteral("支店")}},
      {TIntSet{}, false, false, 2, false, false, {QStringLiteral("本店"), QStringLiteral("支店")}},
  };
  for (const Row& r : rows) {
    Environment->ApplicationKinds = r.Roles;
    // Built by hand and not through Make, because the flags have to be set between the constructor
    // and Init.
    Page = std::make_unique<TTermTestPage>();
    Page->WantAllShops = r.AllowAll;
    Page->WantAllShopsFirst = r.AllFirst;
    Page->Init();
    TTermTestPage* p = Page.get();
    QStringList entries;
    for (int i = 0; i < p->ComboShop->count(); ++i) entries << p->ComboShop->itemText(i);
    SCOPED_TRACE(entries.join(u' ').toStdString());
    EXPECT_EQ(entries, r.Entries);
    EXPECT_EQ(p->Shop ? p->Shop->ID() : 0, r.Shop);
    EXPECT_EQ(p->PanelOffice->isVisibleTo(p), r.Office);
    EXPECT_EQ(p->ComboShop->isEnabled(), r.Enabled);
    EXPECT_EQ(p->ComboShop->maxVisibleItems(), 20);
  }
  // This PC at the branch: the shop role analyses the branch; without it, the first enabled
  // shop (本店), not the PC's own.
  CurrentShop = ShopList->FindByID(3);
  // Until now the PC's own shop and the first enabled shop were both shop 2. With the PC at shop 3
  // they differ, so the rows can tell which of the two each role picks.
  struct Current {
    TIntSet Roles;
    int Shop;
    const char* Entry;
  } current[] = {{TIntSet{akFront}, 3, "支店"}, {TIntSet{}, 2, "本店"}, {TIntSet{akOffice}, 2, "本店"}};
  for (const Current& c : current) {
    Environment->ApplicationKinds = c.Roles;
    TTermTestPage* p = Make();
    ASSERT_NE(p->Shop, nullptr) << c.Entry;
    EXPECT_EQ(p->Shop->ID(), c.Shop) << c.Entry;
    EXPECT_EQ(p->ComboShop->currentText(), QString::fromUtf8(c.Entry));
    EXPECT_EQ(p->StartShopID, c.Shop);
  }
  CurrentShop = ShopList->FindByID(2);
  // The selector changes the shop only on a PC with the all-shops role.
  Environment->ApplicationKinds = TIntSet{akOffice};
  TTermTestPage* p = Make();
  // Index 2 is the all-shops entry, so the shop becomes null. The role is then taken away on the
  // same page: the handler checks it at each call, and choosing index 1 leaves the shop null.
  p->ComboShop->setCurrentIndex(2);
  p->ComboShopChange();
  EXPECT_EQ(p->Shop, nullptr);
  Environment->ApplicationKinds = TIntSet{};
  p->ComboShop->setCurrentIndex(1);
  p->ComboShopChange();
  EXPECT_EQ(p->Shop, nullptr);
}

TEST_F(TermAnalyzeTest, TaxDisplayWithThePeriodsTaxType) {
  // Type 1 is tax added on top (外税) and type 2 tax included (内税). Shop 2 has two slips of type 1
  // and one of type 2 in May, and type 1 is expected; shop 3 has a single type 2 slip in April.
  AddSlip(2, 1, EncodeDate(2024, 5, 3), 1, 0.08);
  AddSlip(2, 2, EncodeDate(2024, 5, 4), 1, 0.08);
  AddSlip(2, 3, EncodeDate(2024, 5, 5), 2, 0.08);
  AddSlip(3, 1, EncodeDate(2024, 4, 5), 2, 0.08);
  TTermTestPage* p = Make(0, 1);
  ASSERT_EQ(p->ComboTaxType->count(), 2);
  EXPECT_EQ(p->ComboTaxType->itemText(0), QStringLiteral("税別表示"));
  EXPECT_EQ(p->ComboTaxType->itemText(1), QStringLiteral("内税表示"));
  // The index and the type are one apart: index 0 holds type 1 and index 1 holds type 2.
  EXPECT_EQ(ItemData(p->ComboTaxType, 1), 2);
  EXPECT_EQ(p->TaxType, 1) << "[General] TaxType without a remembered type";
  EXPECT_EQ(p->ComboTaxType->currentIndex(), 0);
  EXPECT_TRUE(p->PanelTax->isVisibleTo(p));
  EXPECT_EQ(p->PeriodTaxType, 1);
  EXPECT_EQ(p->PeriodTaxRate, 0.08);
  EXPECT_EQ(Hint(), QStringLiteral("この期間の入力は外税（8%）です"));

  // The shop's own period: inclusive in April at the branch.
  p->SetShop(ShopList->FindByID(3));
  p->SetTerm(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
  EXPECT_EQ(p->PeriodTaxType, 2);
  EXPECT_EQ(Hint(), QStringLiteral("この期間の入力は内税（8%）です"));

  // Tax is taken out by division and rounded to whole yen: 1080 / 1.08 = 1000, and 1 / 1.08 = 0.93
  // gives 1. Tax is added by multiplication and keeps its fraction: 1234 × 1.10 = 1357.4. Equal
  // types, or an entered type of 0, leave the amount as it is.
  struct Row {
    uint8_t Entered, Display;
    double Rate, Amount, Shown;
  } rows[] = {
      {2, 1, 0.08, 1080, 1000}, {2, 1, 0.08, 1, 1},    {1, 2, 0.08, 1000, 1080},    {1, 1, 0.08, 1000, 1000},
      {2, 2, 0.08, 1080, 1080}, {1, 2, 0.10, 1234, 1357.4}, {2, 1, 0.10, 1155, 1050}, {0, 2, 0.08, 500, 500},
      {2, 1, 0.08, 2, 2},  // 1.85... to whole yen
  };
  for (const Row& r : rows) {
    // The fields are set directly, without a reload or a lookup, so each row tests the conversion
    // alone. The raw values are compared for exact equality.
    p->PeriodTaxType = r.Entered;
    p->PeriodTaxRate = r.Rate;
    p->TaxType = r.Display;
    EXPECT_EQ(p->ToDisplayAmount(Currency(r.Amount)).Raw(), Currency(r.Shown).Raw())
        << int(r.Entered) << "→" << int(r.Display) << " " << r.Amount;
  }
}

TEST_F(TermAnalyzeTest, NoTaxDisplayHidesThePanelAndLooksNothingUp) {
  // SetUp has already loaded other settings, so the file is written and loaded again. The 0 kept
  // under the page's name takes precedence over the general TaxType of 1.
  WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=2\nTaxType=1\n[TotalTaxType]\nFormTermTest=0\n"));
  LoadInstallationSettings(Folder.Path());
  Environment->ApplicationKinds = TIntSet{akOffice};
  Lookups = 0;
  TTermTestPage* p = Make(0, 1);
  EXPECT_EQ(p->TaxType, 0);
  EXPECT_FALSE(p->PanelTax->isVisibleTo(p));
  EXPECT_EQ(Lookups, 0);
  EXPECT_EQ(Hint(), QStringLiteral("この期間の入力はなし（0%）です"));
  EXPECT_EQ(p->Title(), QStringLiteral("  2024年5月の本店"));
  p->ComboShop->setCurrentIndex(2);
  p->ComboShopChange();
  EXPECT_EQ(p->Title(), QStringLiteral("  2024年5月の全店合計"));

  // Choosing a display type looks the period up, reloads, and is kept under the page's name.
  const int loads = p->Loads;
  // The loads add up to three: this call, SetTerm(0, 0) and the change in the selector. Setting
  // type 2 again adds none. The lookup count stands at 1 after the first two, so reloading the
  // unchanged period does not look it up again.
  p->SetTaxType(1);
  EXPECT_EQ(p->Loads, loads + 1);
  EXPECT_TRUE(p->PanelTax->isVisibleTo(p));
  EXPECT_EQ(Ini(QStringLiteral("TotalTaxType"), QStringLiteral("FormTermTest")), QStringLiteral("1"));
  p->SetTerm(0, 0);
  EXPECT_EQ(Lookups, 1);
  EXPECT_EQ(p->Title(), QStringLiteral("  2024年5月の全店合計[外税]"));
  p->ComboTaxType->setCurrentIndex(1);
  p->ComboTaxTypeChange();
  EXPECT_EQ(p->TaxType, 2);
  EXPECT_EQ(p->Title(), QStringLiteral("  2024年5月の全店合計[内税]"));
  EXPECT_EQ(Ini(QStringLiteral("TotalTaxType"), QStringLiteral("FormTermTest")), QStringLiteral("2"));
  p->SetTaxType(2);
  EXPECT_EQ(p->Loads, loads + 3) << "the same type again: nothing";
  // Make frees the old page and builds a new one, which can know type 2 only from the settings
  // file.
  TTermTestPage* again = Make(0, 1);
  EXPECT_EQ(again->TaxType, 2) << "remembered";
  EXPECT_EQ(again->ComboTaxType->currentIndex(), 1);
  // The key is the page's own object name, so nothing may appear under the base page's name.
  EXPECT_EQ(Ini(QStringLiteral("TotalTaxType"), QStringLiteral("FormCustomTermAnalyze")), QStringLiteral("?"));
}

// A page that overrides no hook: all shops offered last, the current month, landscape.
class TPlainTermPage : public TFormCustomTermAnalyze {};

TEST_F(TermAnalyzeTest, APageWithTheDefaultHooksAndNoLookupInstalled) {
  Environment->ApplicationKinds = TIntSet{akOffice};
  auto plain = std::make_unique<TPlainTermPage>();
  plain->Init();
  ASSERT_EQ(plain->ComboShop->count(), 3);
  EXPECT_EQ(plain->ComboShop->itemText(2), QStringLiteral("全店合計"));
  EXPECT_EQ(plain->StartDate, EncodeDate(2024, 5, 1));
  EXPECT_EQ(plain->PrintOrientation, 1);
  plain.reset();

  // Without the slips' lookup: the settings' type of the start date and the legal rate,
  // reported as matching the settings only when it does.
  SetPeriodTaxLookup({});
  // Start values that no result below equals, so the checks show that both are written even when
  // the function returns false.
  uint8_t type = 9;
  double rate = 0;
  // False does not mean that nothing was found. For May 2024 the legal rate of 10% differs from
  // the 0.08 in the settings; for May 2017 it is 8%, which agrees, so the result is true.
  EXPECT_FALSE(LookUpPeriodTax(0, 9999, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), 0, type, rate));
  EXPECT_EQ(type, 1);
  EXPECT_DOUBLE_EQ(rate, 0.10);
  EXPECT_TRUE(LookUpPeriodTax(0, 9999, EncodeDate(2017, 5, 1), EncodeDate(2017, 5, 31), 0, type, rate));
  EXPECT_DOUBLE_EQ(rate, 0.08);
}

TEST_F(TermAnalyzeTest, TitlesOfTheModes) {
  Environment->ApplicationKinds = TIntSet{akOffice};
  TTermTestPage* p = Make();
  p->SetShop(nullptr);
  // The period starts on the 7th, so it is no whole month and the title names both days.
  p->SetTerm(EncodeDate(2024, 5, 7), EncodeDate(2024, 5, 31));
  EXPECT_EQ(p->Title(), QStringLiteral("  2024年5月7日～2024年5月31日の全店合計[外税]"));
  p->SetTermMode(1);
  // The 0 keeps 31 May as the end, so the period is a whole month again and the title shortens to
  // it. The file name is the title, with its two leading blanks, plus ".csv".
  p->SetTerm(EncodeDate(2024, 5, 1), 0);
  EXPECT_EQ(p->Title(), QStringLiteral("  2024年5月の全店合計[外税]"));
  EXPECT_EQ(p->GetExportFileName(), QStringLiteral("  2024年5月の全店合計[外税].csv"));
}

TEST_F(TermAnalyzeTest, PrintToPdfAndExport) {
  // The test reads the printed page back as text with this tool and stops here when it is not
  // installed.
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TTermTestPage* p = Make(0, 1);
  const QString pdf = Folder.File(QStringLiteral("term.pdf"));
  // The printer device is shared by the whole program, so its output format and file name are set
  // back after the print.
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  // The answer has to be queued before the click, as the dialog is answered while ButtonPrintClick
  // runs. The callback checks what the page handed over and then presses OK itself.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    EXPECT_EQ(dlg.Param->JobTitle, QStringLiteral("  2024年5月の本店[外税]"));
    EXPECT_EQ(dlg.Param->Orientation, 1);
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  p->ButtonPrintClick();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  EXPECT_EQ(p->PrintedOrientation, 1);
  // A routine left there would point to a page that may be freed before the shared dialog prints
  // again.
  EXPECT_FALSE(NormalPrintDlg()->OnPrint) << "the page's routine is not left on the shared dialog";
  // The "-" makes pdftotext write to its standard output, where the test picks the text up.
  const ProcessResult text = RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  const QString printed = QString::fromUtf8(text.Out);
  EXPECT_TRUE(printed.contains(QStringLiteral("2024年5月の本店[外税]"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("技術売上")));
  EXPECT_TRUE(printed.contains(QStringLiteral("12,345")));

  // Export: the title proposed, ".csv" added to a name without one; cancelled: nothing.
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, Folder.File(QStringLiteral("out"))));
  p->ButtonExportClick();
  EXPECT_EQ(Dialogs.Last().Value, QStringLiteral("  2024年5月の本店[外税].csv"));
  EXPECT_EQ(p->Exported, Folder.File(QStringLiteral("out.csv")));
  p->Exported.clear();
  Dialogs.Push(TDialogAnswer::Cancelled(TDialogKind::SaveFile));
  p->ButtonExportClick();
  EXPECT_TRUE(p->Exported.isEmpty());
  // A shop name with a path separator does not propose a folder.
  FOUND(ShopList->FindByID(3))->SetCaption(QStringLiteral("A/B店"));
  p->SetShop(ShopList->FindByID(3));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, Folder.File(QStringLiteral("b.csv"))));
  p->ButtonExportClick();
  // The slash in the shop's name becomes its full-width form in the proposed file name, so it
  // cannot be read as a folder.
  EXPECT_EQ(Dialogs.Last().Value, QStringLiteral("  2024年5月のA／B店[外税].csv"));
  EXPECT_EQ(p->Exported, Folder.File(QStringLiteral("b.csv")));
  // The shared grid export: written, true; into a folder that is not there: false, told once.
  EXPECT_TRUE(p->WriteGrid(Folder.File(QStringLiteral("grid.csv"))));
  EXPECT_TRUE(QFile::exists(Folder.File(QStringLiteral("grid.csv"))));
  // The log's length is taken first, so the check counts only the messages of the failed write.
  // The queued answer closes that one message.
  const auto told = Dialogs.Log().size();
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(p->WriteGrid(Folder.File(QStringLiteral("none/grid.csv"))));
  EXPECT_EQ(Dialogs.Log().size(), told + 1);
}

// The wait dialog comes up on the slow load itself, once it has run past the threshold
// (the data layer calls back during a long statement), and is gone when it ends; a quick
// load after a slow one shows none.
TEST_F(TermAnalyzeTest, ASlowLoadShowsTheWaitDialogWhileItRuns) {
  TTermTestPage* p = Make();
  EXPECT_FALSE(p->WaitDuringLoad);
  p->LoadSeconds = 1.5;
  // Two zeros keep the period and still reload, which makes this the plainest way to run one load.
  p->SetTerm(0, 0);
  EXPECT_TRUE(p->WaitDuringLoad) << "shown during the slow load";
  EXPECT_TRUE(p->WaitWindowDuringLoad) << "its window on the screen";
  EXPECT_FALSE(p->WaitDialogShown()) << "closed after the load";
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_FALSE(dynamic_cast<TXvWaitDlgForm*>(w) && w->isVisible()) << "no wait window left";
  // The duration is measured on the fixed clock that LoadData moved, so it does not depend on how
  // fast the machine is.
  EXPECT_NEAR(p->LastLoadSeconds(), 1.5, 0.01);
  // The long statement still runs, but only 0.2 seconds pass on the clock, which is below the
  // threshold. A start time left over from the slow load would bring the dialog up here.
  p->LoadSeconds = 0.2;
  p->SetTerm(0, 0);
  EXPECT_FALSE(p->WaitDuringLoad) << "a quick load after a slow one";
  EXPECT_FALSE(p->WaitWindowDuringLoad);
}

}  // namespace
}  // namespace vesmar::test
