// The slip editor's customer panel, work process, "その他" and "施術詳細" tabs on a real folder.
#include "../settle/SettleMasters.h"

#include "core/model/ABCVisitClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"
#include "frontdesk/front/SlipEditorFrontServices.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "platform/rtl/Formats.h"
#include "slips/editor/FormSlip.h"
#include "slips/editor/SlipEditorCustomer.h"
#include "slips/editor/SlipEditorOther.h"
#include "slips/storage/SlipEditorServices.h"
#include "slips/editor/SlipEditorWorks.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"

#include <QAction>
#include <QMenu>

namespace vesmar::test {
namespace {

// Exercises the customer panel, work process, next visit, memo and treatment detail parts of the
// slip editor against a real data folder. A test fills the global masters and settings, makes a
// slip, installs service fakes where it needs them and then calls Bind, because binding already
// reads all of these. It then calls the tab's handlers directly and checks the slip, the controls
// and, for saves, the tables. Dialogs are answered from a queue, so an answer is pushed before the
// call that opens the dialog. The masters, services and editors are shared between tests, and the
// destructor resets them.
struct SlipTabsWorld {
  explicit SlipTabsWorld(const QString& ini = QString()) : Folder(ini), Masters(Folder) {}
  // The editors are freed first, while the lists and services they use still exist. The services
  // are then reset because their functions can capture objects of the finished test, such as the
  // reservation book. The lists are global and may be null, hence the checks.
  ~SlipTabsWorld() {
    FreeSlipEditors();
    SetSlipEditorServices({});
    if (WorkCategoryList) WorkCategoryList->Clear();
    if (WorkList) WorkList->Clear();
    if (CustomerRankList) CustomerRankList->Clear();
  }
  TSlipEditor* Bind(TVesmarSlip* slip) {
    Editor = SlipEditor();
    Editor->SetSlip(slip);
    return Editor;
  }
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
  TSlipEditor* Editor = nullptr;
};

// Works of one menu category: `count` works with IDs from firstID.
void SlipTabsAddWorks(TVesmarCategory* category, int firstID, int count) {
  auto wc = TVesmarWorkCategory::NewForCategory(category);
  for (int i = 0; i < count; ++i) {
    auto work = TVesmarWork::NewWithID(firstID + i, QStringLiteral("作業%1").arg(firstID + i));
    work->Category = category;
    work->VisitType = category->VisitType;
    // The same work goes into two lists. The category's list has to come first, because after
    // release() the pointer held by work is null.
    wc->Works()->AddItem(work.get(), false);
    WorkList->AddItem(work.release(), false);
  }
  WorkCategoryList->AddItem(wc.release(), false);
}

TEST(SlipTabsWorkProcess, LayoutThreeWrapsWorksAndHidesCategoriesWithoutLines) {
  SlipTabsWorld w;
  // Categories and works have to be in place before NewSlip: the fresh slip is expected to hold a
  // line for all 7 + 2 of them.
  TVesmarCategory* perm = w.Masters.AddCategory(13, U("パーマ"), w.Masters.Cut);
  SlipTabsAddWorks(w.Masters.CutMenu->Category(), 1, 7);
  SlipTabsAddWorks(perm, 11, 2);
  Environment->WorkProcessInputType = 3;
  Environment->WorkProcess.Enabled = true;
  // Three work columns plus the category caption in column 0 make the four grid columns checked
  // below.
  Environment->WorkProcess.MaxColumns = 3;
  Environment->Slip.ShowAllWork = false;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  ASSERT_EQ(slip->Works()->Count(), 9);
  TSlipEditor* ed = w.Bind(slip.get());
  TSlipWorkTabs* works = ed->Works();
  works->CBoxShowAllWork->setChecked(false);
  works->ShowWorkProcess();
  TStringGrid* g = works->GridWorkProcess;
  // Seven works of カット in three row pairs: 3 + 3 + 1; パーマ has no line on the slip.
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_EQ(g->ColCount(), 4);
  // A pair consists of a name row and the staff row under it. Counting from 0, work i sits in
  // column i % 3 + 1 and row (i / 3) * 2: 作業4 has i = 3 and lands on column 1, row 2, while 作業7
  // has i = 6 and lands on column 1, row 4.
  EXPECT_EQ(g->Cells(0, 0), U("カット"));
  EXPECT_EQ(g->Cells(3, 0), U("作業3"));
  EXPECT_EQ(g->Cells(1, 2), U("作業4"));
  EXPECT_EQ(g->Cells(1, 4), U("作業7"));
  EXPECT_TRUE(g->Cells(2, 4).isEmpty());
  // Row 5 is the staff row of the third pair, and it leads to the same work as the name above it.
  EXPECT_EQ(works->CellWork(1, 5), slip->Works()->FindByID(7));

  works->CBoxShowAllWork->setChecked(true);
  // Two works of パーマ need one more pair, so 6 rows become 8 and the new caption stands in row 6.
  // The handler also keeps the choice in the environment.
  works->CBoxShowAllWorkClick();
  EXPECT_EQ(g->RowCount(), 8);
  EXPECT_EQ(g->Cells(0, 6), U("パーマ"));
  EXPECT_TRUE(Environment->Slip.ShowAllWork);

  // Typed staff IDs: 3 is 花子, 0 clears, 4 is not active (text stays, no staff).
  struct Row {
    QString Text;
    TStaff* Staff;
    QString Cell;
  };
  const Row rows[] = {{F("3"), w.Masters.Hanako, F("3")}, {F("0"), nullptr, QString()}, {F("4"), nullptr, F("4")}};
  auto* first = static_cast<TVesmarStaffWork*>(slip->Works()->FindByID(1));
  ASSERT_NE(first, nullptr);
  for (const Row& row : rows) {
    // The cell gets the text before the handler runs, as typing would leave it. Unlike the menu
    // staff grid, this one keeps the text of an ID it can't match.
    g->SetCells(1, 1, row.Text);
    works->SetStaffByID(1, 1, row.Text);
    EXPECT_EQ(first->Staff, row.Staff) << row.Text.toStdString();
    EXPECT_EQ(g->Cells(1, 1), row.Cell) << row.Text.toStdString();
  }
  // A click on a work cell lands on its staff cell, Enter wraps to the next row.
  int col = 2, row = 0;
  works->SelectTarget(col, row);
  EXPECT_EQ(row, 1);
  col = 3;
  works->NextCell(col, row);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 2);
}

TEST(SlipTabsWorkProcess, AVisitTypeWithoutWorksShowsTheNote) {
  SlipTabsWorld w;
  SlipTabsAddWorks(w.Masters.CutMenu->Category(), 1, 2);
  // Input type 1 fills GridWorkProcess1 instead of the grid used by type 3.
  Environment->WorkProcessInputType = 1;
  Environment->WorkProcess.Enabled = true;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  TSlipEditor* ed = w.Bind(slip.get());
  TSlipWorkTabs* works = ed->Works();
  works->ShowWorkProcess();
  // The second visit type has no works, since only the category of the cut menu got some. The tab
  // is drawn again by hand after the index changes.
  works->TabVisitTypes->setCurrentIndex(1);  // カラー
  works->ShowWorkProcess();
  EXPECT_TRUE(works->GridWorkProcess1->isHidden());
  EXPECT_FALSE(works->LabelNoWork->isHidden());
  EXPECT_EQ(works->LabelNoWork->text(), U("作業項目は登録されていません"));
  works->TabVisitTypes->setCurrentIndex(0);
  works->ShowWorkProcess();
  EXPECT_FALSE(works->GridWorkProcess1->isHidden());
  // Type 1: the first entry clears, another sets by name.
  const auto entries = works->StaffEntries(w.Masters.Cut);
  ASSERT_EQ(entries.front(), nullptr);
  works->StaffChosen(works->GridWorkProcess1, 1, 1, int(entries.size()) - 1);
  EXPECT_EQ(static_cast<TVesmarStaffWork*>(slip->Works()->FindByID(1))->Staff, entries.back());
  works->StaffChosen(works->GridWorkProcess1, 1, 1, 0);
  EXPECT_EQ(static_cast<TVesmarStaffWork*>(slip->Works()->FindByID(1))->Staff, nullptr);
}

TEST(SlipTabsVisitFigures, RankTable) {
  struct Row {
    int Sales, Visits;
    const char* Letter;
  };
  // Both figures count. Sales of 100,000 give A with 6 visits but S with 7. Sales of 29,999 with 7
  // visits reach B, and so do 30,000 with only 2, while 20,000 with 2 stay at C.
  const Row rows[] = {{120000, 12, "S"}, {20000, 2, "C"}, {29999, 7, "B"}, {30000, 2, "B"},
                      {69999, 12, "A"}, {99999, 1, "A"}, {100000, 6, "A"}, {100000, 7, "S"}};
  for (const Row& r : rows)
    EXPECT_EQ(ABCRankLetter(Currency(r.Sales), r.Visits), QString::fromLatin1(r.Letter)) << r.Sales << " " << r.Visits;
}

TEST(SlipTabsVisitFigures, FiguresSetTheRankAndTheNextDateFromTheCycle) {
  SlipTabsWorld w(F("[ABC]\nEnabled=1\nAutoApplyNextDate=1\nAutoApplyCustomerRank=1\n"));
  // The letter can only become a customer rank if the list holds one with that caption. Starting
  // from an empty list, the IDs run from 1 for S to 4 for C.
  for (const char* letter : {"S", "A", "B", "C"})
    CustomerRankList->AddItem(TNumberedObject::NewWithID(CustomerRankList->Count() + 1, QString::fromLatin1(letter)).release(), false);
  struct Row {
    int Visits;
    int Sales;
    double Span;  // days between first and last visit of the term
    const char* Rank;
    double NextAfter;  // 0: no next date from the figures
  };
  // The cycle is the span divided by the gaps between visits: 330 / 11 = 30 days and 45 / 1 = 45
  // days. A single visit has no gap, so no date is proposed.
  const Row rows[] = {{12, 120000, 330, "S", 30}, {2, 20000, 45, "C", 45}, {1, 8000, 0, "C", 0}};
  for (const Row& row : rows) {
    TSlipEditorServices services;
    // The row is captured by value, so the installed function does not depend on the loop
    // variable.
    services.CalcVisitFigures = [row](int, int, int, TABCVisitParam* f) {
      f->VisitCount = row.Visits;
      f->TotalSales = Currency(row.Sales);
      f->LastDate = Date() - 1;
      f->FirstDate = f->LastDate - row.Span;
      f->FirstVisitDate = f->FirstDate;
      return true;
    };
    SetSlipEditorServices(services);
    auto slip = w.Masters.NewSlip(w.Folder, Date());
    // Cleared so that a date found after Bind can only have come from the figures.
    slip->VisitTypes()->GetItem(0)->NextDate = 0;
    TSlipEditor* ed = w.Bind(slip.get());
    EXPECT_EQ(slip->Customer()->Rank ? slip->Customer()->Rank->GetCaption() : QString(), QString::fromLatin1(row.Rank))
        << row.Visits;
    EXPECT_EQ(ed->CustomerPanel()->ABCResult(), int(row.NextAfter)) << row.Visits;
    const TDateTime next = slip->VisitTypes()->GetItem(0)->NextDate;
    // The slip's date may carry a time of day, which floor removes before the days are added. In
    // the other case the value has to stay near zero, far below the day number of a present-day
    // date.
    if (row.NextAfter > 0)
      EXPECT_EQ(next, std::floor(slip->Date) + row.NextAfter) << row.Visits;
    else
      EXPECT_LT(next, 30.0) << row.Visits;
    // The count is padded to eight places, so 12 is preceded by six spaces.
    EXPECT_EQ(ed->CustomerPanel()->ABCParams()->Strings(0), U("来店回数：") + QString::number(row.Visits).rightJustified(8));
  }
}

TEST(SlipTabsCustomer, TheSameIDKeepsPrepaidLinesAnUnknownIDIsRefusedAnotherRemovesThem) {
  SlipTabsWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  // Customer 27 is added to the table so that the last switch can find it. 99 is left out on
  // purpose.
  w.Folder.Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName) VALUES (1, 27, ?, ?)"),
                                {U("田中"), U("花")});
  // The slip now has its cut line and one prepaid line. The count falls to 1 when only the prepaid
  // line is removed.
  slip->Techs()->AddMenu(w.Masters.Dose);
  TSlipEditor* ed = w.Bind(slip.get());
  TSlipCustomerPanel* panel = ed->CustomerPanel();
  ASSERT_EQ(slip->Techs()->Count(), 2);

  // Entering the ID the slip already has is no change of customer, so there is no message and the
  // prepaid line stays.
  panel->EBoxCustomerID->setText(F("25"));
  panel->EBoxCustomerIDEnter();
  EXPECT_EQ(slip->Techs()->Count(), 2);
  EXPECT_EQ(w.Dialogs.Log().size(), 0);

  w.Dialogs.Push(TDialogAnswer::Message(mrOk));
  // An unknown ID leaves customer and lines alone, names the ID in a message and puts 25 back into
  // the box.
  panel->EBoxCustomerID->setText(F("99"));
  panel->EBoxCustomerIDEnter();
  EXPECT_EQ(slip->Customer()->ID(), 25);
  EXPECT_EQ(slip->Techs()->Count(), 2);
  EXPECT_TRUE(w.Dialogs.Last().Text.contains(F("99"))) << w.Dialogs.Last().Text.toStdString();
  EXPECT_EQ(panel->EBoxCustomerID->text(), F("25"));

  w.Dialogs.Push(TDialogAnswer::Message(mrOk));
  // A real change goes through with one message, because a prepaid line belongs to the customer
  // who is leaving.
  panel->EBoxCustomerID->setText(F("27"));
  panel->EBoxCustomerIDEnter();
  EXPECT_EQ(slip->Customer()->ID(), 27);
  EXPECT_EQ(slip->Techs()->Count(), 1);
  EXPECT_EQ(w.Dialogs.Last().Text, U("顧客が変更されたため、プリペイドメニューは削除されました"));
  EXPECT_EQ(panel->LabelName->text(), U("田中 花"));
}

TEST(SlipTabsCustomer, TheShopCustomerReadsReferralAndDisablesTheFigures) {
  SlipTabsWorld w(F("[ABC]\nEnabled=1\n"));
  auto slip = w.Masters.NewSlip(w.Folder, Date(), 0);
  slip->AssignCustomer(ShopCustomer);
  TSlipEditor* ed = w.Bind(slip.get());
  TSlipCustomerPanel* panel = ed->CustomerPanel();
  EXPECT_EQ(panel->ButtonDetail->Caption(), U("紹介"));
  // The button is off although the ini turns the figures on: the shop customer overrides the
  // setting.
  EXPECT_FALSE(panel->ButtonABC->isEnabled());
  EXPECT_TRUE(panel->CBoxShopCustomer->isChecked());
}

// "前回" is the customer's visit before this slip, as the slip's row keeps it: a slip read
// back from the tables (a check-in being settled) shows that day, never the day it is read;
// the walk-in customer has no visits of its own.
TEST(SlipTabsCustomer, TheLastVisitLineShowsTheVisitBeforeThisSlip) {
  // The clock stands at noon, so the slip's date, its check-in and the later opening are under the
  // test's control.
  FixedClock clock(EncodeDate(2026, 12, 15) + 0.5);
  SlipTabsWorld w;
  auto checkedIn = w.Masters.NewSlip(w.Folder, Date());
  // Set before the save, because the slip is read back into a new object and can know this day
  // only from its row.
  checkedIn->Customer()->LastDate = EncodeDate(2026, 11, 1);
  checkedIn->SetStatus(1);
  ASSERT_GT(GetDModuleSlip()->SaveSlip(checkedIn.get(), true), 0);
  auto read = TVesmarSlip::New();
  ASSERT_TRUE(GetDModuleSlip()->LoadSlip(1, checkedIn->ID(), read.get(), true, AllSlipLoadParts));
  auto walkIn = w.Masters.NewSlip(w.Folder, Date(), 0);
  walkIn->AssignCustomer(ShopCustomer);
  // 0.01 of a day is a little over 14 minutes. A panel that took the day of reading would show 15
  // December instead of 1 November.
  TVesmarClock::SetFixedNow(EncodeDate(2026, 12, 15) + 0.51);  // the editor opens a little later
  TSlipCustomerPanel* panel = w.Bind(read.get())->CustomerPanel();
  EXPECT_EQ(panel->LabelLastVisit->text(), U("前回 2026年11月1日 日曜日"));
  panel = w.Bind(walkIn.get())->CustomerPanel();
  EXPECT_EQ(panel->LabelLastVisit->text(), QString());
}

// ---- next visit ---------------------------------------------------------------------------------

struct SlipTabsReserveBook {
  // Stands in for the front desk and records what the editor asks of it. The functions hold this,
  // so the object must stay in place while they are installed, and DialogOK is read at the time of
  // the call, which lets a test change it between clicks.
  SlipTabsReserveBook() {
    TSlipEditorServices s;
    s.NewReserve = [this](TVesmarSlip* slip, TDateTime date) {
      auto r = TReserveItem::New();
      r->Date = date;
      r->AssignCustomer(slip->Customer());
      Proposed = date;
      TSlipNextReserve made;
      // The plain pointer is taken before the move, since r is empty afterwards.
      made.Item = r.get();
      made.Owner = std::move(r);
      return made;
    };
    s.EditReserve = [this](TReserveItem*) { return DialogOK; };
    s.ReserveDate = [](const TReserveItem* r) { return r->Date; };
    s.DescribeReserve = [](const TReserveItem* r) { return FormatDateTime(F("yyyy/mm/dd"), r->Date); };
    s.StoreReserve = [this](TReserveItem* r, int, int source) {
      // The entry is added before the ID is worked out, so the first stored reservation gets 71
      // and the second would get 72. The recorded source is the slip number passed by the save.
      Stored.push_back(source);
      r->SetID(70 + int(Stored.size()));
      return r->ID();
    };
    s.DeleteReserve = [this](TReserveItem* r) {
      Deleted.push_back(r->ID());
      return true;
    };
    SetSlipEditorServices(s);
  }
  TDateTime Proposed = 0;
  bool DialogOK = true;
  std::vector<int> Stored, Deleted;
};

TEST(SlipTabsNextVisit, BookingProposesNextMonthAndStoresWithTheSettledNumber) {
  SlipTabsWorld w;
  SlipTabsReserveBook book;
  // 31 January has no counterpart in February, so the proposal falls back to the month's last day,
  // the 29th in the leap year 2024.
  auto slip = w.Masters.NewSlip(w.Folder, EncodeDate(2024, 1, 31));
  // With the second visit type on as well, the loop below shows that the date reaches more than
  // one type.
  slip->VisitTypes()->GetItem(1)->SetEnabled(true);
  TSlipEditor* ed = w.Bind(slip.get());
  TSlipOtherTabs* other = ed->Other();
  other->ShowElse();

  book.DialogOK = false;
  other->ButtonReserveClick();
  EXPECT_EQ(book.Proposed, EncodeDate(2024, 2, 29));
  EXPECT_EQ(slip->Reservation(), nullptr) << "a cancelled dialog keeps nothing";

  book.DialogOK = true;
  other->ButtonReserveClick();
  ASSERT_NE(slip->Reservation(), nullptr);
  EXPECT_TRUE(slip->ReservationToStore);
  for (TVesmarSlipVisitType* vt : *slip->VisitTypes()) EXPECT_EQ(vt->NextDate, EncodeDate(2024, 2, 29));
  EXPECT_FALSE(other->GroupReserveText->isHidden());
  EXPECT_EQ(other->LabelReserveText->text(), F("2024/02/29"));
  EXPECT_TRUE(book.Stored.empty()) << "nothing is stored before the slip";

  // An in-shop save keeps it waiting; the settled save stores it with the settled number.
  TDModuleSlip* dm = GetDModuleSlip();
  // The second argument marks an in-shop save. It gives no settled number, so the reservation has
  // to wait.
  ASSERT_GT(dm->SaveSlip(slip.get(), true), 0);
  EXPECT_TRUE(book.Stored.empty());
  // With ID -1 the slip is saved as a new settled one instead of over its in-shop number.
  slip->SetID(-1);
  const int settled = dm->SaveSlip(slip.get(), false);
  ASSERT_GT(settled, 0);
  ASSERT_EQ(book.Stored.size(), size_t(1));
  EXPECT_EQ(book.Stored[0], settled);
  EXPECT_FALSE(slip->ReservationToStore);
  EXPECT_EQ(slip->ReserveID, 71);
  // A slip can have several rows in Slip_V, and MAX reduces them to the single value to compare.
  EXPECT_EQ(w.Folder.Value(F("SELECT MAX(ReserveID) FROM Slip_V WHERE SlipID=?"), {settled}).toInt(), 71);
  // A second save stores nothing again.
  ASSERT_GT(dm->SaveSlip(slip.get(), false), 0);
  EXPECT_EQ(book.Stored.size(), size_t(1));

  // Deleting it takes it out of the book and clears every next-visit date, also typed ones.
  slip->VisitTypes()->GetItem(0)->NextDate = EncodeDate(2024, 3, 10);
  // The delete button asks first, so the answer must be waiting before the click.
  w.Dialogs.Push(TDialogAnswer::Message(mrYes));
  other->ButtonDeleteReserveClick();
  EXPECT_EQ(book.Deleted, std::vector<int>{71});
  EXPECT_EQ(slip->Reservation(), nullptr);
  EXPECT_EQ(slip->ReserveID, 0);
  for (TVesmarSlipVisitType* vt : *slip->VisitTypes()) EXPECT_EQ(vt->NextDate, 0.0);
  EXPECT_FALSE(other->LabelNoReserve->isHidden());
}

TEST(SlipTabsNextVisit, TheFrontDeskStoresTheBookedReservationWithTheSettledNumberAndDeletesIt) {
  SlipTabsWorld w;
  // The reservation tables are created first and then upgraded, because the upgrade adds the
  // SourceSlipID column that this test queries.
  TDModuleNew creator(w.Folder.DataFolder(), [](const QString&) {}, {7, 1});
  for (const char* table : {"Reserved.db", "Resev_Mn.db", "Resev_V.db"}) creator.CreateTableIfMissing(QString::fromLatin1(table));
  TDModuleUpgrade(w.Folder.DataFolder(), [](const QString&) {}, {1, 0}).RunAllUpgradeSteps();  // SourceSlipID ...
  InstallSlipEditorFrontServices(nullptr);
  // Only the dialog is replaced, after the front desk has installed its functions. Creating,
  // describing, storing and deleting a reservation run for real.
  SlipEditorServices().EditReserve = [](TReserveItem*) { return true; };  // the dialog's OK
  auto slip = w.Masters.NewSlip(w.Folder, EncodeDate(2024, 1, 31));
  TSlipEditor* ed = w.Bind(slip.get());
  ed->Other()->ShowElse();
  ed->Other()->ButtonReserveClick();
  ASSERT_NE(slip->Reservation(), nullptr);
  EXPECT_EQ(slip->Reservation()->Customer()->ID(), 25);
  EXPECT_EQ(ed->Other()->LabelReserveText->text(), U("2024年02月29日(木)\r\nカット:山田 花子\r\n"));
  // Booking writes no row yet: the reservation lives with the slip until the settled save.
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM Reserved")).toInt(), 0);

  const int settled = GetDModuleSlip()->SaveSlip(slip.get(), false);
  ASSERT_GT(settled, 0);
  ASSERT_GT(slip->ReserveID, 0);
  EXPECT_EQ(w.Folder.Value(F("SELECT SourceSlipID FROM Reserved WHERE ReservedID=?"), {slip->ReserveID}).toInt(), settled);
  // One row, for the one visit type the description names.
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM Resev_V WHERE ReservedID=?"), {slip->ReserveID}).toInt(), 1);

  w.Dialogs.Push(TDialogAnswer::Message(mrYes));
  ed->Other()->ButtonDeleteReserveClick();
  // Deleting removes the visit-type rows along with the reservation, so no orphans stay in
  // Resev_V.
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM Reserved")).toInt(), 0);
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM Resev_V")).toInt(), 0);
}

TEST(SlipTabsNextVisit, AReservationBookedInACancelledEditorIsDropped) {
  SlipTabsWorld w;
  SlipTabsReserveBook book;
  auto slip = w.Masters.NewSlip(w.Folder, EncodeDate(2024, 5, 10));
  slip->SetStatus(1);
  // This function runs while EditSlip has the window open. The booking is made there and the
  // window then ends with Cancel, so the reservation exists inside and must be gone afterwards.
  w.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    SlipEditor()->PageControl->setCurrentWidget(SlipEditor()->PageOther);
    SlipEditor()->Other()->ButtonReserveClick();
    EXPECT_NE(slip->Reservation(), nullptr);
    return int(mrCancel);
  }));
  EXPECT_FALSE(SlipEditor()->EditSlip(slip.get()));
  EXPECT_EQ(slip->Reservation(), nullptr);
  // Saving as a new settled slip proves that the dropped reservation isn't merely hidden: the save
  // finds nothing to store.
  slip->SetID(-1);
  ASSERT_GT(GetDModuleSlip()->SaveSlip(slip.get(), false), 0);
  EXPECT_TRUE(book.Stored.empty());
}

// The memo's phrase menu opens the phrase editor set at start on the slip memo's phrases;
// without one its entry is disabled.
TEST(SlipTabsOther, ThePhraseMenuOpensThePhraseEditorSetAtStart) {
  SlipTabsWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, EncodeDate(2024, 5, 10));
  TSlipOtherTabs* other = w.Bind(slip.get())->Other();
  // Opens the menu, hides it at once and returns its first entry. It is called again after the
  // editor function changes, because the entry's state is checked on a newly opened menu.
  auto entry = [&] {
    other->ButtonFixedWordClick();
    other->PopupFixedWord->hide();
    QAction* first = other->PopupFixedWord->actions().value(0);
    EXPECT_EQ(first ? first->text() : QString(), U("定型文の追加と削除..."));
    return first;
  };
  SetSlipFixedWordEditor({});
  EXPECT_FALSE(entry()->isEnabled());
  QStringList opened;
  // The function refers to the local list opened, so it is taken out again below before that list
  // goes away.
  SetSlipFixedWordEditor([&](const QString& caption) { opened << caption; });
  QAction* edit = entry();
  ASSERT_TRUE(edit->isEnabled());
  edit->trigger();
  SetSlipFixedWordEditor({});
  EXPECT_EQ(opened, QStringList{U("伝票メモ")});
}

TEST(SlipTabsNextVisit, APickerBeforeTheSlipDateIsEmpty) {
  SlipTabsWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, EncodeDate(2024, 5, 10));
  // Nine days before the slip's date, so it can't be a next visit and the picker stays empty.
  slip->VisitTypes()->GetItem(0)->NextDate = EncodeDate(2024, 5, 1);
  TSlipEditor* ed = w.Bind(slip.get());
  ed->Other()->ShowElse();
  ASSERT_FALSE(ed->Other()->NextDatePickers.empty());
  TXvDatePicker* picker = ed->Other()->NextDatePickers[0];
  EXPECT_EQ(picker->objectName(), F("DBoxNext_0"));
  EXPECT_TRUE(picker->IsNull());
  slip->VisitTypes()->GetItem(0)->NextDate = EncodeDate(2024, 6, 1);
  // Showing the tab again must refill the picker already there, since the test keeps using the
  // pointer taken earlier.
  ed->Other()->ShowElse();
  EXPECT_FALSE(picker->IsNull());
  EXPECT_EQ(picker->Date(), EncodeDate(2024, 6, 1));
  EXPECT_EQ(ed->Other()->LabelStayTime->text(), U("滞在時間：01時間30分"));
}

// ---- treatment details --------------------------------------------------------------------------

TEST(SlipTabsTechDetail, ItemsMoveWithinTheListAndBadAmountsAreIgnored) {
  SlipTabsWorld w;
  // Both categories have to be in the master before NewSlip, which copies them into the slip. The
  // flags decide which panels a category shows.
  auto master = TVesmarTechDetailCategory::NewWithID(5, U("カラー"));
  master->UseFlags = TVesmarTechDetailCategory::ufLiquid | TVesmarTechDetailCategory::ufWait;
  TechDetailMaster->AddCategory(master.release());
  auto empty = TVesmarTechDetailCategory::NewWithID(6, U("なし"));
  empty->UseFlags = 0;
  TechDetailMaster->AddCategory(empty.release());
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  // A new slip carries a copy of every master category.
  TVesmarTechDetailCategory* cat = slip->TechDetail()->FindCategoryByID(5);
  ASSERT_NE(cat, nullptr);
  TSlipEditor* ed = w.Bind(slip.get());
  TSlipOtherTabs* other = ed->Other();
  other->ShowTechDetailTabs();
  ASSERT_EQ(other->CurrentCategory(), cat);
  // Panel 2 edits the Waits list. Row 0 is the header, so grid row r shows item r - 1 and the
  // third entry appears in row 3.
  other->AddEntries(2, {w.Masters.CutMenu, w.Masters.ColorMenu, w.Masters.Goods});
  ASSERT_EQ(cat->Waits()->Count(), 3);
  TStringGrid* g = other->PanelGrid(2);
  EXPECT_EQ(g->Cells(0, 3), U("シャンプー剤"));

  g->SetRow(1);
  other->MoveItem(2, -1);  // already first
  EXPECT_EQ(cat->Waits()->GetItem(0)->Tool, w.Masters.CutMenu);
  // The item moves from index 0 to 1 and the selection follows it to row 2, so a further move
  // would act on the same item.
  other->MoveItem(2, 1);
  EXPECT_EQ(cat->Waits()->GetItem(1)->Tool, w.Masters.CutMenu);
  EXPECT_EQ(g->Row(), 2);
  g->SetRow(3);
  other->MoveItem(2, 1);  // already last
  EXPECT_EQ(cat->Waits()->Count(), 3);
  EXPECT_EQ(cat->Waits()->GetItem(2)->Tool, w.Masters.Goods);

  struct Row {
    QString Text;
    int Minutes;
  };
  // The order matters: "-5" and "abc" must leave the 1200 set by the first row. Zero is a valid
  // entry and not treated as missing.
  const Row rows[] = {{F("1,200"), 1200}, {F("-5"), 1200}, {F("abc"), 1200}, {F("0"), 0}};
  for (const Row& row : rows) {
    other->SetDetailCell(2, 1, 1, row.Text);
    EXPECT_EQ(cat->Waits()->GetItem(0)->Value, row.Minutes) << row.Text.toStdString();
  }
  // Delete acts on the selected row, so the row is set first.
  g->SetRow(2);
  other->ButtonDeleteClick(2);
  EXPECT_EQ(cat->Waits()->Count(), 2);

  // A category whose flags are 0 shows no panel.
  other->TabCategories->setCurrentIndex(1);
  for (QGroupBox* p : other->Panels) EXPECT_TRUE(p->isHidden());
}

}  // namespace
}  // namespace vesmar::test
