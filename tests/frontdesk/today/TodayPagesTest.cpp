// The today pages and the tool frames on a real data folder, driven on the offscreen
// platform with scripted dialogs: the register check, clock-out of several cards with one
// time, help staff, the head office's receive grid and total rows, the receive button, the
// calendar's selectors.
#include "frontdesk/today/VesmarTodayFm.h"
#include "frontdesk/today/VesmarTodayOfficeFm.h"

#include "frontdesk/today/TodayTestFolder.h"
#include "frontdesk/cashbook/DModuleCost.h"

#include "core/model/ShopDailyClasses.h"
#include "frontdesk/staffframes/VesmarCalendarFrame.h"
#include "frontdesk/staffframes/VesmarStaffsFrame.h"
#include "frontdesk/staffplan/VesmarTimeCardDlg.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "frontdesk/staffplan/VesmarTimeDlgFm.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/StaffDlg.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vesmar::test {
namespace {

// The page tests' "today". The fixture sets the clock to 12:00 on it, and slips and cards are
// dated relative to it.
const TDateTime kTodayPageDay = EncodeDate(2026, 12, 15);

// Puts the process-wide state of the today pages into a known condition for one test and clears it
// afterwards. A test first stores its rows through Folder, then scripts the expected dialogs, and
// opens or refreshes the page so that it reads them.
class TTodayPageFixture {
 public:
  // moreIni is extra ini text for the folder. It has to be given here because the switches must be
  // in place before a page is built.
  explicit TTodayPageFixture(const QString& moreIni = QString())
      : Clock(kTodayPageDay + EncodeTime(12, 0, 0, 0)), Folder(moreIni) {
    // Both lists are global and would otherwise still hold entries from an earlier test.
    TodayTimeCards->Clear();
    WorkingStaffs->Clear();
    // A dialog that no test step has announced counts as a failure and names its text, instead of
    // passing unnoticed.
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted: " << q.toStdString(); };
  }
  ~TTodayPageFixture() {
    FreeStaffDlg();  // it keeps the shop chosen last, which ends with the folder
    // The destructor's body runs before the members are destroyed, so the global lists let go of
    // their cards and staff while the folder still exists.
    TodayTimeCards->Clear();
    WorkingStaffs->Clear();
  }
  // The page reads the database while it is set up, so rows the test wants to see at once must be
  // stored before this call.
  std::unique_ptr<TFormVesmarToday> NewTodayPage() {
    auto page = std::make_unique<TFormVesmarToday>();
    page->Init();
    ShowPage(page.get(), nullptr);
    return page;
  }
  // Adds a staff member of the shop and stores a card with just an in time. The card object ends
  // with the function; the page gets its own from the database.
  TStaff* ClockedIn(int id, const QString& name, int hour) {
    TStaff* staff = Folder.AddStaff(id, name, QStringLiteral("スタッフ"));
    auto card = TTimeCard::NewCard(staff, kTodayPageDay);
    card->SetInTime(EncodeTime(hour, 0, 0, 0));
    EXPECT_TRUE(GetDModuleToday()->SaveTimeCard(card.get()));
    return staff;
  }

  // Members are built in this order and destroyed in reverse: the clock is fixed before the folder
  // is set up and stays fixed until the folder is gone.
  FixedClock Clock;
  TTodayTestFolder Folder;
  TScriptedDialogs Dialogs;
};

// Expected register money is cash sales plus the cash book's balance: 5500 + (1000 - 500) = 6000.
// The 3300 paid by card and the other shop's 9999 stay out of it.
TEST(TodayPageRegister, StatusTextsFollowTheDifference) {
  TTodayPageFixture f;
  f.Folder.AddSlip({1, 1, kTodayPageDay, 5000, 0, 5000, 500, 5500, 5500, 0, 1, 0});
  f.Folder.AddSlip({1, 2, kTodayPageDay, 3000, 0, 3000, 300, 3300, 0, 3300, 1, 0});
  f.Folder.AddCost(1, 1, kTodayPageDay, 1, 1000);
  f.Folder.AddCost(1, 2, kTodayPageDay, -1, 500);
  f.Folder.AddCost(2, 1, kTodayPageDay, 1, 9999);  // another shop
  auto page = f.NewTodayPage();
  EXPECT_EQ(page->LabelCashSales->text(), QStringLiteral("5,500"));
  EXPECT_EQ(page->LabelCostBalance->text(), QStringLiteral("500"));
  EXPECT_EQ(page->LabelRegisterCalc->text(), QStringLiteral("6,000"));
  EXPECT_TRUE(page->LabelRegisterStatus->isHidden()) << "no count yet";
  EXPECT_TRUE(page->LabelRegisterReal->text().isEmpty());

  // Counted notes and coins as thousands and hundreds: 6 x 1000 + 5 x 100 = 6500 is 500 above the
  // computed 6000, and 5 x 1000 + 5 x 100 = 5500 is 500 below.
  struct {
    int thousands, hundreds;
    const char* status;
  } rows[] = {{6, 0, "レジ金は一致しています"}, {6, 5, "+500 円の誤差があります"}, {5, 5, "-500 円の誤差があります"}};
  for (const auto& r : rows) {
    f.Folder.SetMoneyCount(1, kTodayPageDay, r.thousands, r.hundreds);
    // The count is written straight to the database, so the open page has to be told to read it
    // again.
    page->RefreshRegister();
    EXPECT_EQ(page->LabelRegisterStatus->text(), QString::fromUtf8(r.status));
    EXPECT_FALSE(page->LabelRegisterStatus->isHidden()) << r.status;
  }
  // Card and cash slips: the totals grid got the day's figures.
  EXPECT_EQ(page->Result()->CustomerCount, 2);
  EXPECT_EQ(page->Result()->CardCount, 1);
  EXPECT_EQ(page->Result()->CashSalesWithTax, Currency(5500));
}

TEST(TodayPageShopData, ClosedDayOpenDayAndNoWeather) {
  TTodayPageFixture f;
  auto page = f.NewTodayPage();
  // No test step has saved the day before this point, so the row must come from opening the page.
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT Enabled FROM D_Shop")).toInt(), 1) << "opening the page records the day";
  EXPECT_EQ(page->LabelWeather->text(), QStringLiteral("（未設定）"));
  // The shared record of today that the page shows. The test changes it in memory and calls
  // RefreshShopData to redraw the labels.
  TShopDailyData* day = TodayShopData();
  day->SetClosed(true);
  page->RefreshShopData();
  EXPECT_EQ(page->LabelStatus->text(), QStringLiteral("定休日"));
  EXPECT_EQ(page->LabelOpenTime->text(), QStringLiteral("-"));
  day->SetClosed(false);
  // An opening time of 0 means "no time" to the label, so it shows "-" even on an open day, while
  // the closing time next to it is formatted normally.
  day->OpenTime = 0;
  day->CloseTime = EncodeTime(19, 30, 0, 0);
  page->RefreshShopData();
  EXPECT_EQ(page->LabelStatus->text(), QStringLiteral("営業日"));
  EXPECT_EQ(page->LabelOpenTime->text(), QStringLiteral("-"));
  EXPECT_EQ(page->LabelCloseTime->text(), QStringLiteral("19時30分"));
}

TEST(TodayPageTimeCards, SelectedCardsClockOutWithOneTime) {
  // Selecting several rows is off unless this ini switch is set; the selection mode checked below
  // depends on it.
  TTodayPageFixture f(QStringLiteral("[TimeCard]\nAllowMultiSelect=1\n"));
  f.ClockedIn(3, QStringLiteral("佐藤"), 9);
  f.ClockedIn(4, QStringLiteral("鈴木"), 10);
  f.ClockedIn(5, QStringLiteral("高橋"), 11);
  f.Folder.AddStaff(6, QStringLiteral("田中"), QStringLiteral("スタッフ"));
  auto page = f.NewTodayPage();
  // The list has a row for each member of the shop, also for the fourth one, who has no card yet
  // and shows "-". WorkingStaffs counts the three who are in.
  ASSERT_EQ(page->ListVTimeCards->topLevelItemCount(), 4);
  EXPECT_EQ(WorkingStaffs->Count(), 3);
  EXPECT_EQ(page->ListVTimeCards->topLevelItem(0)->text(1), QStringLiteral("09時00分"));
  EXPECT_EQ(page->ListVTimeCards->topLevelItem(3)->text(1), QStringLiteral("-"));
  EXPECT_EQ(page->ListVTimeCards->selectionMode(), QAbstractItemView::ExtendedSelection);
  // Row 3 stays unselected: that member has not come in and so has nothing to clock out.
  for (int i = 0; i < 3; ++i) page->ListVTimeCards->topLevelItem(i)->setSelected(true);
  EXPECT_TRUE(page->ButtonStaffOut->isEnabled());

  // Stands in for the user in the time dialog. The script is used up in order, so the cast is
  // valid because the time dialog is the first dialog the click opens.
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TTimeDialog&>(form);
    EXPECT_EQ(dlg.LabelMsg->text(), QStringLiteral("選択したスタッフ全ての退出処理を行います\r\nよろしいですか？"));
    dlg.SBoxHour->setValue(18);
    dlg.SBoxMinute->setValue(30);
    return static_cast<int>(mrOk);
  }));
  page->ButtonStaffOut->Click();
  // One answer was scripted for three cards and none is left over: the time is asked once and
  // applied to all selected cards.
  EXPECT_EQ(f.Dialogs.Pending(), 0);
  // 18:30 is 18.5 / 24 = 0.77083 of a day. A narrow range is compared instead of an exact value,
  // since the fraction is stored as a floating-point number.
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT COUNT(*) FROM D_Staff WHERE OutTime IS NOT NULL AND OutTime > 0.77 "
                                          "AND OutTime < 0.7709"))
                .toInt(),
            3)
      << "18:30 as out time of the three";
  EXPECT_EQ(WorkingStaffs->Count(), 0) << "each left the shop";
  EXPECT_EQ(page->ListVTimeCards->topLevelItem(0)->text(2), QStringLiteral("18時30分"));
  EXPECT_EQ(page->ListVTimeCards->topLevelItem(0)->data(0, Qt::UserRole + 1).toInt(), 1) << "the not-in-shop icon";
}

// The chosen helper is already in WorkingStaffs, so the path ends after the staff dialog with a
// message, and no card is written.
TEST(TodayPageTimeCards, HelpStaffAlreadyInTheShopGetsOnlyTheMessage) {
  TTodayPageFixture f;
  TStaff* staff = f.ClockedIn(3, QStringLiteral("佐藤"), 9);
  auto page = f.NewTodayPage();
  ASSERT_NE(WorkingStaffs->FindByID(3), nullptr);
  f.Dialogs.Push(TDialogAnswer::FormDriven([staff](QDialog& form) {
    auto& dlg = static_cast<TStaffDlg&>(form);
    dlg.SelectedStaff = staff;
    return static_cast<int>(mrOk);
  }));
  // Queued after the staff dialog because the answers are taken in the order in which they were
  // pushed.
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonHelpStaff->Click();
  EXPECT_EQ(f.Dialogs.Last().Text, staff->GetFullName() + QStringLiteral(" はすでに登録されています"));
  EXPECT_EQ(f.Dialogs.Pending(), 0) << "no time-card dialog";
  // Still the one row from clocking in; a second entry of the same person would have made it 2.
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT COUNT(*) FROM D_Staff")).toInt(), 1);
}

TEST(TodayPageTimeCards, FingerprintSwitchDisablesTheButtons) {
  TTodayPageFixture f(QStringLiteral("[FingerAuth]\nEnabled=1\n"));
  f.ClockedIn(3, QStringLiteral("佐藤"), 9);
  auto page = f.NewTodayPage();
  // A selected clocked-in member would normally enable the clock-out button, so the disabled state
  // below comes from the ini switch and not from an empty selection.
  page->ListVTimeCards->topLevelItem(0)->setSelected(true);
  EXPECT_FALSE(page->ButtonStaffIn->isEnabled());
  EXPECT_FALSE(page->ButtonStaffOut->isEnabled());
  EXPECT_FALSE(page->ButtonHelpStaff->isEnabled());
  page->ListVTimeCardsDblClick();  // no dialog is scripted: nothing may open
  // The double click is another way to the time-card dialog, so the switch has to block it as well
  // as the buttons.
  EXPECT_TRUE(f.Dialogs.Log().isEmpty());
}

// ---- head office ----

std::unique_ptr<TFormVesmarTodayOffice> NewOfficePage() {
  // The office counterpart of NewTodayPage: it needs the same stored rows beforehand, and the
  // caller owns the page.
  auto page = std::make_unique<TFormVesmarTodayOffice>();
  page->Init();
  ShowPage(page.get(), nullptr);
  return page;
}

// The limit lies between the two shops: 8 days of silence is too long, 7 days is still in order.
TEST(TodayOfficeRecv, ShopsSilentForMoreThanAWeekAreRed) {
  TTodayPageFixture f;
  f.Folder.AddShop(2, QStringLiteral("支店"));
  f.Folder.AddShop(3, QStringLiteral("三号店"));
  f.Folder.AddSlip({1, 1, kTodayPageDay - 8});
  f.Folder.AddSlip({2, 1, kTodayPageDay - 7});
  f.Folder.AddSlip({2, 2, kTodayPageDay + 3});  // a future slip does not count
  auto page = NewOfficePage();
  // One header row and three shops, so grid row n is shop n in this test.
  EXPECT_EQ(page->GridRecv->RowCount(), 4);
  EXPECT_EQ(page->GridRecv->Cells(2, 1), QStringLiteral("2026年12月07日（月）"));
  EXPECT_FALSE(page->ShopUpToDate(1)) << "8 days";
  EXPECT_TRUE(page->ShopUpToDate(2)) << "7 days";
  EXPECT_EQ(page->GridRecv->Cells(2, 3), QStringLiteral("-"));
  // With no last date there is nothing to measure, so this shop is not marked. The warning checked
  // next is due to shop 1 alone.
  EXPECT_TRUE(page->ShopUpToDate(3)) << "a shop without slips";
  EXPECT_FALSE(page->LabelRecvWarning->isHidden());
}

// Three shops cover the cell rules: tax added on top, tax included, and no slips but a cash book.
// Tax mode 2 shows sales with tax, mode 1 without, each slip converted at its own type and rate.
TEST(TodayOfficeGrids, DayGridPerShopTaxAndSignedTotals) {
  TTodayPageFixture f;
  f.Folder.AddShop(2, QStringLiteral("支店"));
  f.Folder.AddShop(3, QStringLiteral("三号店"));
  // Shop 1 exclusive at 10%, shop 2 inclusive at 8%.
  f.Folder.AddSlip({1, 1, kTodayPageDay, 10000, 0, 10000, 1000, 11000, 11000, 0, 1, 0, 1, 0.1});
  f.Folder.AddSlip({2, 1, kTodayPageDay, 10800, 0, 10800, 800, 10800, 0, 10800, 1, 0, 2, 0.08});
  f.Folder.SetMoneyCount(1, kTodayPageDay, 11, 5);  // 11,500 against 11,000 cash: +500
  f.Folder.SetMoneyCount(2, kTodayPageDay, 0, 0);   // all zero: no count
  f.Folder.AddCost(3, 1, kTodayPageDay, 1, 1200);
  f.Folder.SetMoneyCount(3, kTodayPageDay, 0, 3);   // 300 against 1,200: -900
  auto page = NewOfficePage();
  page->SetTaxMode(2);
  TStringGrid* g = page->GridToday;
  // The header, three shops and the total row at index 4.
  ASSERT_EQ(g->RowCount(), 5);
  EXPECT_EQ(g->Cells(2, 1), QStringLiteral("11,000")) << "exclusive shop with tax";
  EXPECT_EQ(g->Cells(2, 2), QStringLiteral("10,800")) << "inclusive shop keeps its own rate";
  EXPECT_EQ(g->Cells(10, 1), QStringLiteral("+500"));
  EXPECT_EQ(g->Cells(9, 2), QStringLiteral("-")) << "no count";
  EXPECT_EQ(g->Cells(1, 3), QStringLiteral("-")) << "a shop without slips";
  EXPECT_EQ(g->Cells(7, 3), QStringLiteral("1,200")) << "still its cash book";
  EXPECT_EQ(g->Cells(10, 3), QStringLiteral("-900"));
  // 500 - 900 = -400; the uncounted shop 2 shows "-" and adds 0. Adding amounts without their
  // signs would give 1,400.
  EXPECT_EQ(g->Cells(10, 4), QStringLiteral("-400")) << "signed differences added";
  EXPECT_EQ(g->Cells(0, 4), QStringLiteral("合計"));
  EXPECT_EQ(g->Cells(1, 4), QStringLiteral("2"));
  page->SetTaxMode(1);
  // 10,800 / 1.08 = 10,000. Together with the exclusive shop's 10,000 the total below is 20,000.
  EXPECT_EQ(g->Cells(2, 2), QStringLiteral("10,000"));
  EXPECT_EQ(g->Cells(4, 4), QStringLiteral("20,000"));

  // The total row adds signed cells; "-", "±" and text count 0.
  TStringGrid grid;
  grid.SetColCount(3);
  // A header and four data rows; AddTotalRow appends its own row, which is why the sums are read
  // from row 5.
  grid.SetRowCount(5);
  const QStringList cells{QStringLiteral("+500"), QStringLiteral("-1,200"), QStringLiteral("±0"), QStringLiteral("-")};
  for (int r = 0; r < 4; ++r) {
    grid.SetCells(1, r + 1, cells[r]);
    grid.SetCells(2, r + 1, QStringLiteral("¥1,000"));
  }
  TFormVesmarTodayOffice::AddTotalRow(&grid, false);
  // 500 - 1200 + 0 + 0 = -700. In the second column the currency sign and the thousands comma must
  // be skipped to get 4 x 1000.
  EXPECT_EQ(grid.Cells(1, 5), QStringLiteral("-700"));
  EXPECT_EQ(grid.Cells(2, 5), QStringLiteral("4,000"));
}

// The cash of a claim slip lies in the register: the head office's cash sales and computed
// register money take it as the cash book does, also on a day of claim slips alone; the
// customers and sales leave the claim out.
TEST(TodayOfficeGrids, CashSalesAndRegisterMoneyOfClaimSlipsAreTheCashBooks) {
  // Shop 1 has an ordinary slip and a claim slip, shop 2 a claim slip alone. The counted money is
  // chosen to equal the cash of all slips, so leaving a claim out would show as a difference of
  // +2,200 or +1,100.
  TTodayPageFixture f;
  f.Folder.AddShop(2, QStringLiteral("支店"));
  f.Folder.AddSlip({1, 1, kTodayPageDay, 10000, 0, 10000, 1000, 11000, 11000, 0, 1, 0});
  f.Folder.AddSlip({.Shop = 1, .SlipID = 2, .Date = kTodayPageDay, .Tech = 2000, .Total = 2000, .Tax = 200,
                    .TotalWithTax = 2200, .Cash = 2200, .TechCount = 1, .Claim = true});
  f.Folder.AddSlip({.Shop = 2, .SlipID = 1, .Date = kTodayPageDay, .Tech = 1000, .Total = 1000, .Tax = 100,
                    .TotalWithTax = 1100, .Cash = 1100, .TechCount = 1, .Claim = true});
  f.Folder.SetMoneyCount(1, kTodayPageDay, 13, 2);  // 13,200: the two slips' cash
  f.Folder.SetMoneyCount(2, kTodayPageDay, 1, 1);   // 1,100: the claim's cash
  auto page = NewOfficePage();
  TStringGrid* g = page->GridToday;
  // Checks the cash book's own figure first, 11,000 + 2,200 = 13,200, because the grid is compared
  // with that same amount below.
  ASSERT_EQ(GetDModuleCost()->GetCashSalesOfDay(1, 1, kTodayPageDay), Currency(13200));
  EXPECT_EQ(g->Cells(0, 1), QStringLiteral("本店"));
  EXPECT_EQ(g->Cells(0, 2), QStringLiteral("支店")) << "a shop without customers keeps its name";
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("1")) << "the claim is no customer";
  EXPECT_EQ(g->Cells(5, 1), QStringLiteral("13,200"));
  EXPECT_EQ(g->Cells(10, 1), QStringLiteral("±0"));
  // Columns 1 to 6 are the customer and sales columns, the cash sales cell among them. The claim's
  // 1,100 still counts in the register difference of column 10.
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(g->Cells(c, 2), QStringLiteral("-")) << "claims alone: no customers, no sales";
  EXPECT_EQ(g->Cells(10, 2), QStringLiteral("±0")) << "but the claim's cash is in the register";
}

// The average has a different divisor in the shop rows and in the total row, so the slips are
// chosen to make the two differ: shop 1 has one slip with technique and one without.
TEST(TodayOfficeGrids, MonthGridAverageAndDayButtons) {
  TTodayPageFixture f;
  f.Folder.AddShop(2, QStringLiteral("支店"));
  const TDateTime first = EncodeDate(2026, 12, 1);
  f.Folder.AddSlip({1, 1, first, 6000, 0, 6000, 0, 6000, 6000, 0, 2, 0, 1, 0.1});
  f.Folder.AddSlip({1, 2, first + 1, 0, 3000, 3000, 0, 3000, 3000, 0, 0, 1, 1, 0.1});
  f.Folder.AddSlip({2, 1, first + 2, 4000, 0, 4000, 0, 4000, 4000, 0, 3, 0, 1, 0.1});
  auto page = NewOfficePage();
  TStringGrid* g = page->GridTotal;
  ASSERT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Cells(5, 1), QStringLiteral("6,000")) << "tech sales per tech customer";
  // (6000 + 4000) / 3 customers = 3,333. Dividing by the two technique customers, as the shop rows
  // do, would give 5,000.
  EXPECT_EQ(g->Cells(5, 3), QStringLiteral("3,333")) << "total tech sales / total customers";
  EXPECT_EQ(page->LabelThisMonth->text(), QStringLiteral("今月の売上（2026年12月）"));

  page->ButtonTodayClick(0);
  EXPECT_EQ(page->ShownDate(), kTodayPageDay) << "today on today changes nothing";
  // 15 December plus 17 days is 1 January: the step crosses both month and year, and the month
  // heading and month grid have to follow the shown day.
  for (int i = 0; i < 17; ++i) page->ButtonNextDay->Click();
  EXPECT_EQ(page->ShownDate(), EncodeDate(2027, 1, 1));
  EXPECT_EQ(page->LabelThisMonth->text(), QStringLiteral("今月の売上（2027年1月）"));
  // The December slips are out of the new month, so the shop keeps its row with a count of 0.
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("0"));
}

// Quitting without a running receiver would leave the office with neither program, so the page may
// quit only after the start was reported as successful.
TEST(TodayOfficeRecv, ReceiveQuitsOnlyWhenTheReceiverStarted) {
  TTodayPageFixture f(QStringLiteral("[Communicate]\nEnabledReceive=1\n"));
  auto page = NewOfficePage();
  int quits = 0;
  bool starts = false;
  // Replaces the real program start. It captures starts by reference, so the test can switch the
  // outcome between the two clicks.
  page->OnStartReceiver = [&] { return starts; };
  page->OnQuitProgram = [&] { ++quits; };
  // Refreshes the page once the hooks are in place, before the state of the button is checked.
  page->RefreshPage();
  ASSERT_TRUE(page->ButtonRecv->isEnabled());
  page->ButtonRecv->Click();
  EXPECT_EQ(quits, 0);
  starts = true;
  page->ButtonRecv->Click();
  EXPECT_EQ(quits, 1);
}

// ---- frames ----

TEST(TodayFrames, HelpStaffAddedThroughTheFrameAndCalendarSelectors) {
  // The helper belongs to branch 2 and the current shop is 1, so the stored shop and the icon can
  // show which of the two was used.
  TTodayPageFixture f;
  TShop* branch = f.Folder.AddShop(2, QStringLiteral("支店"));
  TStaff* helper = TStaff::NewWithID(9, QString()).release();
  helper->FamilyName = QStringLiteral("田中");
  helper->FirstName = QStringLiteral("三郎");
  helper->SetShop(branch);
  AllStaffList->AddItem(helper, false);

  TFrameStaffs frame;
  frame.Init();
  // Lets the owner of the frame choose a row's icon: image comes in with the frame's default and
  // is changed for staff of another shop alone.
  frame.OnGetStaffImageIndex = [](TFrameStaffs*, TStaff* staff, int& image) {
    if (staff->Shop() != CurrentShop) image = 7;
  };
  f.Dialogs.Push(TDialogAnswer::FormDriven([helper](QDialog& form) {
    static_cast<TStaffDlg&>(form).SelectedStaff = helper;
    return static_cast<int>(mrOk);
  }));
  // Second dialog of the same click. The script presses the dialog's real OK button, so its own
  // checks and saving run, and then passes on the result that the button set.
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TTimeCardDlg&>(form);
    dlg.ButtonOK->Click();
    return dlg.ModalResult();
  }));
  frame.ButtonHelpStaff->Click();
  ASSERT_NE(WorkingStaffs->FindByID(9), nullptr);
  EXPECT_EQ(TodayTimeCards->Count(), 1);
  // The card is filed under the shop where the helper works today, not under the home shop 2.
  EXPECT_EQ(f.Folder.Value(QStringLiteral("SELECT ShopID FROM D_Staff WHERE StaffID=9")).toInt(), 1);
  // The rows appear once the frame is told their number; the number is taken from WorkingStaffs,
  // which the frame lists.
  frame.SetRowCount(WorkingStaffs->Count());
  ASSERT_EQ(frame.ListVWorkingStaff->topLevelItemCount(), 1);
  EXPECT_EQ(frame.ListVWorkingStaff->topLevelItem(0)->text(0), QStringLiteral("9"));
  EXPECT_EQ(frame.ListVWorkingStaff->topLevelItem(0)->text(1), QStringLiteral("田中 三郎"));
  EXPECT_EQ(frame.ListVWorkingStaff->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 7);

  TFrameCalendar calendar;
  calendar.Init();
  EXPECT_EQ(calendar.Title(), QStringLiteral("カレンダー"));
  // The calendar starts in the month of the fixed clock, December 2026.
  EXPECT_EQ(calendar.Year(), 2026);
  EXPECT_EQ(calendar.Month(), 12);
  // The combo box counts from 0, so index 1 is February. The calendar must follow both selectors,
  // which are changed one after the other.
  calendar.ComboMonth->setCurrentIndex(1);
  calendar.SBoxYear->setValue(2030);
  EXPECT_EQ(calendar.Calendar->Year(), 2030);
  EXPECT_EQ(calendar.Calendar->Month(), 2);
  // Two steps back from February 2030 pass January and end in December 2029, so the year has to
  // change along with the month.
  calendar.ButtonPrevMonthClick(-1);
  calendar.ButtonPrevMonthClick(-1);
  EXPECT_EQ(calendar.Year(), 2029);
  EXPECT_EQ(calendar.Month(), 12);
  // The link also works the other way: stepping the calendar moves the selectors, with index 11
  // for December.
  EXPECT_EQ(calendar.ComboMonth->currentIndex(), 11);
  EXPECT_EQ(calendar.SBoxYear->value(), 2029);
}

}  // namespace
}  // namespace vesmar::test
