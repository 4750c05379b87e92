// The campaign list page offscreen on a real data folder with the clock set: the purpose
// wizards' searches against seeded customers and visits, the wizards' and "新規作成"'s
// campaigns, the years and months, the grid, editing and deleting.
#include "CampaignFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/search/VesmarSearch.h"
#include "mail/campaigns/VesmarActionListFm.h"
#include "mail/campaigns/VesmarDMActionEditorFm.h"
#include "mail/campaigns/VesmarDmPurposeDlgFm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvWaitDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QTabBar>

#include <functional>
#include <set>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// What the editor was opened on.
struct TEditorSeen {
  // Adds up over every run that records into the same object, while the other fields are
  // overwritten by each run.
  int Opened = 0;
  QString Caption, Memo;
  std::set<QString> Keys;
  // A subset of Keys: an unticked recipient is still in the campaign, so it appears in both sets.
  std::set<QString> Unticked;  // recipients the selection rules left out
};

// Counts the wait window's appearances.
class TShowCounter : public QObject {
 public:
  int Shows = 0;
  // Passes the event on through the base class, which returns false, so counting does not swallow
  // the Show event.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) ++Shows;
    return QObject::eventFilter(watched, event);
  }
};

// Seeds data through F, sets the clock and the roles, scripts the dialogs, then builds the page
// and clicks. Answers have to be pushed before the click that opens the dialogs, in the order in
// which they open.
class ActionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A dialog with no pushed answer fails the test, so tests need no separate check that an
    // unwanted dialog stayed away.
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted: " << q.toStdString(); };
    Environment->DM.DMDesignFilePath = F.Customers().File(QStringLiteral("DM"));
    Environment->DM.NeedPurpose = false;
    // Roles and clock are process-wide, so they are set for each test here and undone in TearDown.
    // A test that wants the head office overwrites the role before it calls NewPage.
    Environment->ApplicationKinds = TIntSet{akFront};
    // Visit() writes these IDs into its slips: 2 unless told otherwise, and 1 for the visits the
    // new customers' wizard has to find.
    for (const auto& [id, caption] : {std::pair{1, "新規"}, std::pair{2, "再来"}, std::pair{3, "固定"}})
      CustomerTypeList->Add(TCustomerType::NewWithID(id, QString::fromUtf8(caption)).release());
    // Makes March 2026 the month a new page starts on. Tests that store campaigns in that month
    // find them without calling SelectMonth.
    SetToday(EncodeDate(2026, 3, 15));
  }
  // The page goes first, then the loader is waited for and pending events are run while the hooks,
  // clock and roles are still in place. The hooks must be emptied because a test may have set one
  // that captures its own local variables by reference.
  void TearDown() override {
    Page.reset();
    WaitForPastDMLoader();
    QCoreApplication::processEvents();
    GetDMActionEditor()->hide();
    DMActionEditorHooks() = {};
    TVesmarClock::ClearFixedNow();
    Environment->ApplicationKinds = TIntSet{};
  }
  // Adds ten o'clock, so that "now" is not midnight and date limits are tested against a time with
  // a fraction of a day.
  static void SetToday(TDateTime day) { TVesmarClock::SetFixedNow(day + EncodeTime(10, 0, 0, 0)); }
  // Builds the page under the current clock and roles and loads it, so both must be set before the
  // call. The previous page is destroyed here, after the new one is created, and pointers to it
  // become invalid.
  TFormActionList* NewPage() {
    Page.reset(CreateChildPage<TFormActionList>());
    Page->RefreshPage();
    return Page.get();
  }

  // A customer of the shop with a birthday (0: none).
  void Customer(int shopID, int id, TDateTime birthday = 0) {
    F.AddCustomer(shopID, id, QStringLiteral("客%1").arg(id));
    // Compares with exactly 0, so a birthday whose TDateTime value is negative is still written.
    if (birthday != 0)
      F.Exec(QStringLiteral("UPDATE Customer SET Birthday = ? WHERE ShopID = ? AND CustomerID = ?"),
             {birthday, shopID, id});
  }
  // A settled slip of the customer at the shop: its summary row and its visit row.
  void Visit(int shopID, int customerShopID, int customerID, TDateTime date, int customerType = 2, bool claim = false) {
    // One counter serves both shops, so no two slips in a test share a number. It starts again at
    // 1 in the next test, because each test gets a fresh fixture.
    const int slip = ++FSlips;
    // shopID is the shop visited and customerShopID the one the customer belongs to: Visit(2, 1,
    // 7, ...) is customer 1-7 seen at shop 2. The customer number 0 marks the slip as
    // IsShopCustomer. The bound values follow the column list, not the parameter order.
    F.Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, CustomerKey, "
                          "IsShopCustomer, IsClaim, CustomerTypeID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {shopID, slip, date, customerShopID, customerID, QStringLiteral("%1-%2").arg(customerShopID).arg(customerID),
            customerID == 0 ? 1 : 0, claim ? 1 : 0, customerType});
    // Uses the same slip number, customer, date and claim flag as the row above, so the two
    // records agree. The customer type is not passed on and stands in Slip_R alone.
    F.AddVisit(shopID, slip, customerShopID, customerID, date, claim);
  }

  // The next editor run records what it was opened on and closes with the result.
  void ExpectEditor(TEditorSeen& seen, int result, const std::function<void(TDMActionEditor&)>& drive = {}) {
    // Captures seen by reference, so it must outlive the editor run; result and drive are copied.
    // The returned value is the dialog's result, whatever drive did in the form.
    Dialogs.Push(TDialogAnswer::FormDriven([&seen, result, drive](QDialog& form) {
      auto& d = static_cast<TDMActionEditor&>(form);
      WaitForPastDMLoader();
      // Runs events until the editor has loaded its data. The limit of 200 rounds keeps a load
      // that does not finish from hanging the test; the recording then goes on with what is there.
      for (int i = 0; i < 200 && d.Loading(); ++i) QCoreApplication::processEvents();
      ++seen.Opened;
      // Everything is recorded before drive runs, so seen shows the state the editor was opened in
      // and not the changes made by drive.
      seen.Caption = d.WorkCopy()->GetCaption();
      seen.Memo = d.WorkCopy()->Memo;
      // Several runs may share one seen; without clearing, recipients of an earlier run would stay
      // in the sets.
      seen.Keys.clear();
      seen.Unticked.clear();
      for (TCustomer* c : *d.WorkCopy()->Customers()) {
        seen.Keys.insert(c->GetCustomerKey());
        if (!c->GetEnabled()) seen.Unticked.insert(c->GetCustomerKey());
      }
      if (drive) drive(d);
      return result;
    }));
  }
  // Counts the campaigns of every shop and month, whatever the page currently lists.
  int StoredCampaigns() const { return F.Value(QStringLiteral("SELECT COUNT(*) FROM Act_DM")).toInt(); }
  // A stored campaign of the shop.
  int Store(int shopID, TDateTime date, const QString& caption, int outputCount = 0) {
    // Saves through the data module and not through the page, so an open page does not show the
    // campaign until it reloads. Callers check that the returned value is above 0 to be sure it
    // was stored.
    auto a = TDMAction::New();
    a->Shop = ShopList->FindByID(shopID);
    a->SetDate(date);
    a->SetCaption(caption);
    a->OutputCount = outputCount;
    return GetDModuleAction()->SaveDMAction(a.get());
  }
  // Starts at row 1, below the header. An empty list still has one blank data row, so it gives a
  // list with one empty string and not an empty list.
  QStringList GridColumn(int col) const {
    QStringList out;
    for (int r = 1; r < Page->GridDM->RowCount(); ++r) out << Page->GridDM->Cells(col, r);
    return out;
  }
  void SelectMonth(int year, int month) {
    // The year is looked up by item data, not by its text. A year that is not in the combo gives
    // index -1 and clears the selection, so a campaign of that year has to be stored before the
    // page loads.
    Page->ComboYearDM->setCurrentIndex(Page->ComboYearDM->findData(year));
    // The tabs count from 0: July is tab 6.
    Page->TabsMonthDM->setCurrentIndex(month - 1);
  }

  // Declared before Page and so destroyed after it, which keeps the data folder in place for as
  // long as a page can exist.
  TCampaignFolder F;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TFormActionList> Page;
  int FSlips = 0;
};

// ---------------------------------------------------------------- the wizards' searches

TEST_F(ActionListTest, WizardsSelectTheirCustomersByTheDate) {
  const auto day = [](int y, int m, int d) { return EncodeDate(y, m, d); };
  // Birthdays; the default visit period is the last three months to today.
  Customer(1, 1, day(1990, 4, 10)), Visit(1, 1, 1, day(2025, 12, 15));  // first day of the period
  Customer(1, 2, day(1985, 4, 30)), Visit(1, 1, 2, day(2025, 12, 14));  // the day before it
  Customer(1, 3, day(1990, 5, 1)), Visit(1, 1, 3, day(2026, 3, 15));    // May
  // Last seen on 20 October: too early for the birthday run of 15 March, but inside the three
  // months before 15 December, where the January birthday is wanted.
  Customer(1, 4, day(1992, 1, 5)), Visit(1, 1, 4, day(2025, 10, 20));
  Customer(1, 5, day(1799, 1, 20)), Visit(1, 1, 5, day(2025, 10, 1));   // kept for an unknown year: counts
  Customer(1, 6, day(1900, 1, 10)), Visit(1, 1, 6, day(2025, 10, 21));  // not set
  Customer(1, 7, day(1991, 4, 3)), Visit(2, 1, 7, day(2026, 2, 1));     // seen at the other shop only
  Customer(2, 8, day(1991, 4, 3)), Visit(2, 2, 8, day(2026, 2, 1));     // the other shop's customer
  Customer(1, 0, day(1980, 4, 1)), Visit(1, 1, 0, day(2026, 2, 1));     // the walk-in record
  Customer(1, 9, day(1993, 4, 20)), Visit(1, 1, 9, day(2026, 3, 1));    // found, refuses letters
  // The search still returns this customer; the refusal shows in the editor, where the recipient
  // is listed unticked.
  F.Exec(QStringLiteral("UPDATE Customer SET DisabledLetterDM = 1 WHERE CustomerID = 9"));
  // Lapsed: last seen in November.
  Customer(1, 10), Visit(1, 1, 10, day(2025, 11, 1));
  // The visit on 30 November lies in the lapsed month, but the one in January is later, so this
  // customer has not lapsed.
  Customer(1, 11), Visit(1, 1, 11, day(2025, 11, 30)), Visit(1, 1, 11, day(2026, 1, 10));
  Customer(1, 12), Visit(1, 1, 12, day(2025, 10, 31));
  // One day after November, as customer 12 is one day before it. Together they fix both ends of
  // the lapsed month.
  Customer(1, 13), Visit(1, 1, 13, day(2025, 12, 1));
  // The claim in January does not count as a visit, so November stays the last one and the
  // customer is found, unlike customer 11.
  Customer(1, 14), Visit(1, 1, 14, day(2025, 11, 30)), Visit(1, 1, 14, day(2026, 1, 5), 2, true);  // a later claim
  // Coming of age (no visits needed).
  Customer(1, 20, day(2006, 4, 2)), Customer(1, 21, day(2007, 4, 1));
  // Both lie one day outside the range, which runs from 2 April 2006 to 1 April 2007. Those born
  // in it turn 20 between 2 April 2026 and 1 April 2027.
  Customer(1, 22, day(2006, 4, 1)), Customer(1, 23, day(2007, 4, 2));
  // The year's campaign.
  Customer(1, 30), Visit(1, 1, 30, day(2025, 5, 1));
  // The year's campaign of 10 May 2026 reaches back to 1 May 2025, the first of the month, so 30
  // April is just too early. At the other end today counts and 11 May does not.
  Customer(1, 31), Visit(1, 1, 31, day(2025, 4, 30));
  Customer(1, 32), Visit(1, 1, 32, day(2026, 5, 10));
  Customer(1, 33), Visit(1, 1, 33, day(2026, 5, 11));
  // New customers of March: the visit's customer type decides.
  Customer(1, 40), Visit(1, 1, 40, day(2026, 3, 5), 1);
  // Visited in March as well, but with type 2, so the type alone keeps this customer out.
  Customer(1, 41), Visit(1, 1, 41, day(2026, 3, 6), 2);
  Customer(1, 42), Visit(1, 1, 42, day(2026, 2, 28), 1);
  // The last day of March still counts.
  Customer(1, 43), Visit(1, 1, 43, day(2026, 3, 31), 1);

  struct Row {
    const char* Name;
    TDateTime Today;
    // A pointer to member, because each row runs on a page of its own and the button can be picked
    // only once that page exists.
    TXvButton* TFormActionList::*Button;
    // All rows share the customers seeded above, so a search may rightly find others too. The
    // campaign row also finds 1-1, seen in December 2025, and ignores it because it is not a
    // probe.
    std::set<QString> Probes;  // the customers the row looks at
    std::set<QString> Found;   // those of them it finds
    const char* Title;
    const char* Remark;
  };
  // The birthday wizard looks for the month after today's: 15 March gives April, 15 December gives
  // January. Customers must also have visited in the last three months, so 1-1 (15 December) is
  // found and 1-2 (14 December) is not, and 1-20, born in April, fails for having no visit.
  const Row rows[] = {
      {"birthday 15 March", day(2026, 3, 15), &TFormActionList::ButtonBirthdayDM,
       {"1-1", "1-2", "1-3", "1-4", "1-7", "2-8", "1-0", "1-9", "1-20", "1-21"}, {"1-1", "1-9"}, "お誕生日DM",
       "4月生まれのお客様"},
      {"birthday 15 December", day(2025, 12, 15), &TFormActionList::ButtonBirthdayDM, {"1-1", "1-4", "1-5", "1-6"},
       {"1-4", "1-5"}, "お誕生日DM", "1月生まれのお客様"},
      {"lapsed 15 March", day(2026, 3, 15), &TFormActionList::ButtonLost,
       {"1-10", "1-11", "1-12", "1-13", "1-14", "1-1"}, {"1-10", "1-14"}, "ごぶさたDM", "2025年11月が最終来店のお客様"},
      {"coming of age May", day(2026, 5, 20), &TFormActionList::ButtonAdult, {"1-20", "1-21", "1-22", "1-23", "1-10"},
       {"1-20", "1-21"}, "成人式DM", "2027年度に成人式を迎えるお客様"},
      {"campaign 10 May", day(2026, 5, 10), &TFormActionList::ButtonCampaign, {"1-30", "1-31", "1-32", "1-33", "1-7"},
       {"1-30", "1-32"}, "キャンペーンDM", "最近1年間に来られたお客様"},
      {"new customers March", day(2026, 3, 31), &TFormActionList::ButtonNewCustomer,
       {"1-40", "1-41", "1-42", "1-43", "1-3"}, {"1-40", "1-43"}, "新規客お礼DM", "2026年3月に新規で来られたお客様"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Has to come before NewPage, which loads the page under this date.
    SetToday(row.Today);
    TFormActionList* page = NewPage();
    TShowCounter shows;
    // Installed before the click, so the first appearance is counted. Qt drops the filter by
    // itself when shows is destroyed at the end of the round.
    page->XvWaitDialog1->Form()->installEventFilter(&shows);
    TEditorSeen seen;
    bool waitGone = false;
    // Looks at the wait window from inside the editor run. After the click returns, a window that
    // had closed late could no longer be told from one that closed in time.
    ExpectEditor(seen, mrCancel, [&](TDMActionEditor&) { waitGone = !page->XvWaitDialog1->Showing(); });
    (page->*row.Button)->Click();
    ASSERT_EQ(seen.Opened, 1);
    std::set<QString> found;
    // Keeps the found customers that the row asks about; the rest of the seeded customers are left
    // out of the comparison.
    for (const QString& key : seen.Keys)
      if (row.Probes.count(key)) found.insert(key);
    EXPECT_EQ(found, row.Found);
    EXPECT_EQ(seen.Caption, QString::fromUtf8(row.Title));
    EXPECT_EQ(seen.Memo, QString::fromUtf8(row.Remark));
    // Uses the full result and not the probes: wherever 1-9 is found, it must be the one unticked
    // recipient.
    EXPECT_EQ(seen.Unticked, seen.Keys.count("1-9") ? std::set<QString>{"1-9"} : std::set<QString>{})
        << "the selection rules ran";
    EXPECT_EQ(shows.Shows, 1) << "the search runs under the wait window";
    EXPECT_TRUE(waitGone) << "the wait window is gone before the editor opens";
  }
  EXPECT_EQ(StoredCampaigns(), 0) << "a cancelled editor stores nothing";
}

// The head office's wizard reaches the customers and visits of every shop.
TEST_F(ActionListTest, TheHeadOfficeWizardSearchesEveryShop) {
  // The role decides which shop the page starts on, so it is set before the page is built.
  Environment->ApplicationKinds = TIntSet{akOffice};
  // Customer 1-1 belongs to shop 1 and was seen at shop 2. The same case is left out for shop 1's
  // own wizard, as 1-7 shows above.
  Customer(1, 1, EncodeDate(1990, 4, 10)), Visit(2, 1, 1, EncodeDate(2026, 2, 1));
  Customer(2, 2, EncodeDate(1991, 4, 11)), Visit(2, 2, 2, EncodeDate(2026, 2, 2));
  TFormActionList* page = NewPage();
  EXPECT_EQ(page->Shop(), nullptr);
  TEditorSeen seen;
  ExpectEditor(seen, mrCancel);
  page->ButtonBirthdayDM->Click();
  EXPECT_EQ(seen.Keys, (std::set<QString>{"1-1", "2-2"}));
}

// "DM作成": the search dialog starts on the page's shop; its search makes "新しいDM".
TEST_F(ActionListTest, TheSearchDialogCampaignStartsOnThePagesShop) {
  Customer(1, 1), Visit(1, 1, 1, EncodeDate(2026, 2, 1));
  Customer(1, 2), Visit(1, 1, 2, EncodeDate(2025, 11, 1));  // before the default three months
  // Read by the hook through its reference, so changing it later turns the second search from
  // cancelled into confirmed.
  bool answer = false;
  TShop* shop = nullptr;
  // Starts as an address that is no shop and is not dereferenced, so the check below passes only
  // if the hook really wrote the value.
  TShop* visited = reinterpret_cast<TShop*>(1);
  // Runs in place of the search dialog: it notes the shops the option starts with, changes
  // nothing, and returns whether to go on with the search.
  DMActionEditorHooks().EditSearchOption = [&](TCustomerSearchOption* option) {
    shop = option->Shop;
    visited = option->VisitedShop;
    return answer;
  };
  TFormActionList* page = NewPage();
  ASSERT_TRUE(page->ButtonActionList->isEnabled());
  page->ButtonActionListClick();  // cancelled: no editor (an unscripted one would fail)
  EXPECT_EQ(shop, CurrentShop);
  EXPECT_EQ(visited, CurrentShop);
  answer = true;
  TEditorSeen seen;
  // No drive is given: closing with mrOk is enough for the page to store the campaign.
  ExpectEditor(seen, mrOk);
  page->ButtonActionListClick();
  EXPECT_EQ(seen.Caption, QStringLiteral("新しいDM"));
  EXPECT_EQ(seen.Memo, QString());
  EXPECT_EQ(seen.Keys, std::set<QString>{"1-1"});
  EXPECT_EQ(StoredCampaigns(), 1);
}

// A search that cannot run is told once; no editor opens and the wait window is gone.
TEST_F(ActionListTest, AFailedSearchIsToldAndOpensNoEditor) {
  TFormActionList* page = NewPage();
  // Dropped after the page has loaded, so the failure falls in the search that the click starts.
  F.Exec(QStringLiteral("DROP TABLE Slip_R"));
  // A single answer is pushed: a second message would be unscripted and fail, and Pending() shows
  // that this one was used.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonCampaign->Click();
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("お客様を検索できませんでした。"))) << Dialogs.Last().Text.toStdString();
  EXPECT_FALSE(page->XvWaitDialog1->Showing());
  EXPECT_EQ(StoredCampaigns(), 0);
}

// The wizard's settings themselves, where a boundary of the month matters.
TEST(ActionWizardSearch, MonthsAndRangesAcrossTheYear) {
  struct Row {
    const char* Name;
    TActionWizard Wizard;
    TDateTime Today;
    TDateTime Start, End;
  };
  const auto day = [](int y, int m, int d) { return EncodeDate(y, m, d); };
  // Lost takes the whole month four months back: 31 January gives September, which has no 31st,
  // and 30 June 2024 gives a February of 29 days. NewCustomer runs to the end of the month, past
  // today. Campaign starts on the first of the month, so 29 February 2024 needs no such day in
  // 2023.
  const Row rows[] = {
      {"lapsed 31 January: September", TActionWizard::Lost, day(2026, 1, 31), day(2025, 9, 1), day(2025, 9, 30)},
      {"lapsed 30 June: February", TActionWizard::Lost, day(2024, 6, 30), day(2024, 2, 1), day(2024, 2, 29)},
      {"new customers 1 February", TActionWizard::NewCustomer, day(2026, 2, 1), day(2026, 2, 1), day(2026, 2, 28)},
      {"campaign 29 February", TActionWizard::Campaign, day(2024, 2, 29), day(2023, 2, 1), day(2024, 2, 29)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    auto option = TCustomerSearchOption::New();
    // Adds 18 hours to the date. The expected limits are whole days, so the time of day must not
    // reach StartDate or EndDate.
    ActionWizardSearch(row.Wizard, option.get(), nullptr, row.Today + 0.75);
    EXPECT_TRUE(option->EnabledDate);
    EXPECT_EQ(option->StartDate, row.Start);
    EXPECT_EQ(option->EndDate, row.End);
    // IsLost is expected for NewCustomer as well as for Lost; of the three wizards in the table,
    // Campaign alone leaves it off.
    EXPECT_EQ(option->IsLost, row.Wizard != TActionWizard::Campaign);
  }
  auto option = TCustomerSearchOption::New();
  // The month after December must wrap round to 1 and not become 13.
  const TActionWizardPlan plan = ActionWizardSearch(TActionWizard::Birthday, option.get(), nullptr, day(2026, 12, 31));
  EXPECT_EQ(option->BirthDayInfo.SearchType, 2);
  EXPECT_EQ(option->BirthDayInfo.Month, 1);
  EXPECT_EQ(plan.Remark, QStringLiteral("1月生まれのお客様"));
}

// ---------------------------------------------------------------- new campaigns

TEST_F(ActionListTest, AWizardThatFindsNobodyOpensTheEditorAndIsListedAfterTheNextReload) {
  TFormActionList* page = NewPage();
  TEditorSeen seen;
  ExpectEditor(seen, mrOk);
  // No customers are seeded, so the search is empty. That is not an error: the editor still opens
  // and the campaign can be stored without recipients.
  page->ButtonAdult->Click();
  ASSERT_EQ(seen.Opened, 1);
  EXPECT_TRUE(seen.Keys.empty());
  EXPECT_EQ(StoredCampaigns(), 1);
  EXPECT_EQ(page->Actions()->Count(), 0) << "not listed before the next reload";
  page->RefreshPage();
  ASSERT_EQ(page->Actions()->Count(), 1);
  EXPECT_EQ(page->GridDM->Cells(1, 1), QStringLiteral("成人式DM"));
  EXPECT_EQ(page->GridDM->Cells(9, 1), QStringLiteral("2027年度に成人式を迎えるお客様"));
}

TEST_F(ActionListTest, ANewCampaignIsListedAtOnceWhateverItsDateAndACancelledOneNot) {
  TFormActionList* page = NewPage();
  TEditorSeen seen;
  ExpectEditor(seen, mrCancel);
  page->ButtonAdd->Click();
  EXPECT_EQ(page->Actions()->Count(), 0);
  EXPECT_EQ(StoredCampaigns(), 0);

  ExpectEditor(seen, mrOk, [](TDMActionEditor& d) {
    d.WorkCopy()->SetCaption(QStringLiteral("夏のご案内"));
    // July lies outside the month shown, which is March, so the row can only come from the page
    // adding the new campaign itself.
    d.WorkCopy()->Date = EncodeDate(2026, 7, 1);
    d.ButtonOK->Click();
  });
  page->ButtonAdd->Click();
  ASSERT_EQ(page->Actions()->Count(), 1);
  EXPECT_EQ(page->GridDM->Cells(1, 1), QStringLiteral("夏のご案内"));
  EXPECT_EQ(page->GridDM->Cells(0, 1), QStringLiteral("2026年07月01日"));
  EXPECT_EQ(page->CurrentAction(), page->Actions()->GetItem(0));
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Caption FROM Act_DM")).toString(), QStringLiteral("夏のご案内"));
  // Reloading reads the selected month again, and the July campaign drops out of the list while it
  // stays stored.
  page->RefreshPage();
  EXPECT_EQ(page->Actions()->Count(), 0) << "March lists March's campaigns";

  // Registered (and so stored) before the editor, which is then cancelled: the registration
  // stays stored and is listed at once.
  Environment->DM.NeedPurpose = true;
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TDMPurposeDlg&>(form);
    d.ComboStaffs->setCurrentIndex(0);
    d.EBoxPurpose->setText(QStringLiteral("来店促進"));
    d.ButtonOK->Click();
    // If the form refused OK, its result is still mrNone. Returning mrCancel then ends the dialog,
    // and the checks below fail.
    return d.ModalResult() == mrNone ? int(mrCancel) : d.ModalResult();
  }));
  Dialogs.Push(TDialogAnswer::Message(mrYes));  // the registration's last question
  // Starts at -1, so an editor that did not open cannot be mistaken for one that saw no campaigns.
  int storedWhileOpen = -1;
  ExpectEditor(seen, mrCancel, [&](TDMActionEditor&) { storedWhileOpen = StoredCampaigns(); });
  page->ButtonAdd->Click();
  // The July campaign and the registration, which is already stored while the editor is still
  // open.
  EXPECT_EQ(storedWhileOpen, 2);
  EXPECT_EQ(StoredCampaigns(), 2);
  ASSERT_EQ(page->Actions()->Count(), 1);
  EXPECT_EQ(page->GridDM->Cells(8, 1), QStringLiteral("来店促進"));
}

// ---------------------------------------------------------------- years, months and the grid

TEST_F(ActionListTest, WithoutCampaignsTheYearListHoldsTheCurrentYearOnly) {
  TFormActionList* page = NewPage();
  ASSERT_EQ(page->ComboYearDM->count(), 1);
  EXPECT_EQ(page->ComboYearDM->itemText(0), QStringLiteral("2026年"));
  EXPECT_EQ(page->SelectedYear(), 2026);
  ASSERT_EQ(page->TabsMonthDM->count(), 12);
  EXPECT_EQ(page->TabsMonthDM->tabText(11), QStringLiteral("12月"));
  EXPECT_EQ(page->SelectedMonth(), 3);
  // The header and a blank row. RowCount therefore cannot tell an empty list from one with a
  // single campaign; CurrentAction() being null can.
  EXPECT_EQ(page->GridDM->RowCount(), 2) << "one empty data row";
  EXPECT_EQ(page->CurrentAction(), nullptr);
  EXPECT_EQ(page->PageMain->currentWidget(), page->SheetDM);
}

TEST_F(ActionListTest, TheMonthListsItsCampaignsNewestFirstUpToItsLastDay) {
  // Late in the evening of the last day: a search that stopped at midnight at the start of 31 July
  // would miss it.
  ASSERT_GT(Store(1, EncodeDate(2023, 7, 31) + EncodeTime(22, 30, 0, 0), QStringLiteral("月末"), 1234), 0);
  ASSERT_GT(Store(1, EncodeDate(2023, 7, 5), QStringLiteral("五日 A")), 0);
  // Has the same date as A; of two equal dates, the one stored later is expected first.
  ASSERT_GT(Store(1, EncodeDate(2023, 7, 5), QStringLiteral("五日 B"), 1), 0);
  ASSERT_GT(Store(1, EncodeDate(2023, 8, 1), QStringLiteral("八月")), 0);
  ASSERT_GT(Store(1, EncodeDate(2023, 6, 30), QStringLiteral("六月")), 0);
  ASSERT_GT(Store(2, EncodeDate(2023, 7, 20), QStringLiteral("二号店")), 0);
  ASSERT_GT(Store(2, EncodeDate(2024, 1, 2), QStringLiteral("二号店の年始")), 0);
  ASSERT_GT(Store(1, EncodeDate(2024, 1, 31), QStringLiteral("一月末")), 0);
  TFormActionList* page = NewPage();
  QStringList years;
  for (int i = 0; i < page->ComboYearDM->count(); ++i) years << page->ComboYearDM->itemText(i);
  // The years that have campaigns, plus the current one even though it has none. 2025 has none
  // either and is left out.
  EXPECT_EQ(years, (QStringList{"2023年", "2024年", "2026年"}));
  EXPECT_EQ(page->SelectedYear(), 2026);
  SelectMonth(2023, 7);
  EXPECT_EQ(GridColumn(1), (QStringList{"月末", "五日 B", "五日 A"}));
  EXPECT_EQ(GridColumn(0), (QStringList{"2023年07月31日", "2023年07月05日", "2023年07月05日"}));
  // The output count is shown with a thousands separator, and 0 as an empty cell.
  EXPECT_EQ(GridColumn(5), (QStringList{"1,234", "1", ""}));
  EXPECT_EQ(page->GridDM->Cells(2, 1), QStringLiteral("実施前"));
  EXPECT_EQ(page->GridDM->Cells(4, 1), QStringLiteral("ハガキ"));
  SelectMonth(2024, 1);
  EXPECT_EQ(GridColumn(1), QStringList{"一月末"});
  SelectMonth(2023, 7);
  // A campaign stored meanwhile appears on the refresh.
  ASSERT_GT(Store(1, EncodeDate(2023, 7, 10), QStringLiteral("あとから")), 0);
  // The refresh keeps July 2023 selected and does not go back to the current month.
  page->RefreshPage();
  EXPECT_EQ(GridColumn(1), (QStringList{"月末", "あとから", "五日 B", "五日 A"}));
}

TEST_F(ActionListTest, TheShopSelectorFollowsTheRolesAndReloadsOnAChange) {
  ASSERT_GT(Store(1, EncodeDate(2026, 3, 1), QStringLiteral("一号店")), 0);
  ASSERT_GT(Store(2, EncodeDate(2026, 3, 2), QStringLiteral("二号店")), 0);
  {
    TFormActionList* page = NewPage();  // the shop role only
    EXPECT_FALSE(page->ComboShop->isEnabled());
    EXPECT_TRUE(page->PanelOffice->isHidden());
    EXPECT_EQ(page->Shop(), CurrentShop);
    EXPECT_EQ(GridColumn(1), QStringList{"一号店"});
  }
  Environment->ApplicationKinds = TIntSet{akOffice};
  TFormActionList* page = NewPage();
  EXPECT_TRUE(page->ComboShop->isEnabled());
  EXPECT_FALSE(page->PanelOffice->isHidden());
  QStringList entries;
  for (int i = 0; i < page->ComboShop->count(); ++i) entries << page->ComboShop->itemText(i);
  // The head office comes first and stands for no shop, so in this list index 2 is shop 2.
  EXPECT_EQ(entries, (QStringList{"本部", "店1", "店2"}));
  EXPECT_EQ(page->Shop(), nullptr);
  // One blank row: with the head office selected, neither shop's campaign is listed.
  EXPECT_EQ(GridColumn(1), QStringList{""});
  // Changing the selection reloads the list by itself; RefreshPage is not called.
  page->ComboShop->setCurrentIndex(2);
  EXPECT_EQ(page->Shop(), ShopList->FindByID(2));
  EXPECT_EQ(GridColumn(1), QStringList{"二号店"});
}

// ---------------------------------------------------------------- editing and deleting

TEST_F(ActionListTest, EditingLoadsTheRecipientsAndStoresTheChanges) {
  auto a = TDMAction::New();
  a->SetDate(EncodeDate(2026, 3, 3));
  a->SetCaption(QStringLiteral("春のご案内"));
  for (int id : {1, 2}) {
    F.AddCustomer(1, id, QStringLiteral("客"));
    a->Customers()->AddItem(F.Customer(1, id).release(), false);
  }
  ASSERT_GT(GetDModuleAction()->SaveDMAction(a.get()), 0);
  TFormActionList* page = NewPage();
  ASSERT_EQ(page->Actions()->Count(), 1);
  EXPECT_EQ(page->Actions()->GetItem(0)->Customers()->Count(), 0) << "the list reads no recipients";
  TEditorSeen seen;
  ExpectEditor(seen, mrOk, [](TDMActionEditor& d) {
    d.WorkCopy()->SetCaption(QStringLiteral("春のご案内（改）"));
    d.ButtonOK->Click();
  });
  // Calls the grid's handler directly, without mouse events. It acts on the current row, which is
  // the first campaign after loading.
  page->GridDM->OnDblClick(page->GridDM);
  EXPECT_EQ(seen.Keys, (std::set<QString>{"1-1", "1-2"}));
  EXPECT_EQ(page->GridDM->Cells(1, 1), QStringLiteral("春のご案内（改）"));
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Caption FROM Act_DM")).toString(), QStringLiteral("春のご案内（改）"));
  EXPECT_EQ(StoredCampaigns(), 1);

  // Another PC sends the campaign meanwhile: this page's copy is older, so its store is
  // refused and told, and the copy takes the statuses as stored.
  F.Exec(QStringLiteral("UPDATE DM_List SET Status = 1"));
  ExpectEditor(seen, mrOk, [](TDMActionEditor& d) {
    d.WorkCopy()->SetCaption(QStringLiteral("古い内容"));
    d.ButtonOK->Click();
  });
  // Pushed after the editor's entry, because the refusal is told once the editor's OK has been
  // clicked.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->GridDM->OnDblClick(page->GridDM);
  EXPECT_EQ(Dialogs.Last().Text, DMActionSentElsewhereText());
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Caption FROM Act_DM")).toString(), QStringLiteral("春のご案内（改）"));
  // Both recipients keep the status set by the other PC; the older copy did not write over it.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM DM_List WHERE Status = 1")).toInt(), 2);
  // The copy in the list was loaded without recipients at first. It now holds them, with the
  // stored status in Tag.
  for (const TCustomer* c : *page->Actions()->GetItem(0)->Customers()) EXPECT_EQ(c->Tag, dmDone);
}

TEST_F(ActionListTest, DeletingAsksRefusesWithNeedPurposeAndKeepsARowNotFound) {
  ASSERT_GT(Store(1, EncodeDate(2026, 3, 1), QStringLiteral("残す")), 0);
  ASSERT_GT(Store(1, EncodeDate(2026, 3, 2), QStringLiteral("消す")), 0);
  TFormActionList* page = NewPage();
  ASSERT_EQ(GridColumn(1), (QStringList{"消す", "残す"}));
  // The first data row is the newest campaign, "消す".
  page->GridDM->SetRow(1);

  // Switched on while the page is open, and it takes effect at the next click. One message is
  // scripted, so the refusal has to come without the question being asked first.
  Environment->DM.NeedPurpose = true;
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonDel->Click();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("DMの削除はできません"));
  EXPECT_EQ(GridColumn(1), (QStringList{"消す", "残す"}));
  EXPECT_EQ(StoredCampaigns(), 2);
  Environment->DM.NeedPurpose = false;

  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  page->ButtonDel->Click();
  EXPECT_EQ(Dialogs.Last().Text,
            QStringLiteral("選択されているイベント\r\n「消す」\r\nを削除します。\r\n\r\nよろしいですか？"));
  EXPECT_EQ(StoredCampaigns(), 2);

  Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDel->Click();
  EXPECT_EQ(GridColumn(1), QStringList{"残す"});
  EXPECT_EQ(StoredCampaigns(), 1);

  // Another PC deleted the other one meanwhile: the list stays as it was, without a message.
  F.Exec(QStringLiteral("DELETE FROM Act_DM"));
  // The number of dialogs shown so far, so that the check below counts just those of the next
  // click.
  const int asked = Dialogs.Log().size();
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  // No row is selected anew: after the deletion above, the remaining campaign is the current one.
  page->ButtonDel->Click();
  EXPECT_EQ(Dialogs.Log().size(), asked + 1) << "the question only";
  EXPECT_EQ(GridColumn(1), QStringList{"残す"});
}

}  // namespace
}  // namespace vesmar::test
