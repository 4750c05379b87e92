// The counter road through the pages on a real data folder: a card read checks the
// customer in, the next read of the same card settles the visit in the slip editor, and the
// settlement leaves one settled slip, no in-shop rows and the point-ledger row of the new
// settled number; another PC's reception page follows. Also: a cancelled settlement keeps
// what was typed, a settled customer's card only selects the row, a deletion takes the
// ledger rows with it.
#include "../../slips/settle/SettleMasters.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "cards/panel/VesmarFrameCardSystemIntf.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"
#include "frontdesk/front/FormFront.h"
#include "frontdesk/front/VesmarCustomerActionDlg.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "frontdesk/reservebook/VesmarReserveFm.h"
#include "platform/sys/DirMontr.h"
#include "slips/editor/FormSlip.h"
#include "slips/editor/SlipEditorLines.h"
#include "slips/editor/VesmarSlipEditorCheapFm.h"
#include "slips/settle/PayDlg.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <cmath>

namespace vesmar::test {
namespace {

const TDateTime kRoadToday = EncodeDate(2026, 12, 15);
const QString kRoadIni = F("[CardSystem]\r\nEnabled=1\r\nSystemType=4\r\nRate=0.01\r\n[Database]\r\nDataShared=1\r\n"
                           "[LockFile]\r\nCheckInterval=50\r\n");

// A card panel whose card reads the test makes; it records what the page asks of it.
class RoadCardPanel : public QWidget, public IFrameCardSystem {
 public:
  TCardReadEvent GetOnCardRead() const override { return FOnCardRead; }
  void SetOnCardRead(TCardReadEvent event) override { FOnCardRead = std::move(event); }
  TCustomerEnteredEvent GetOnCustomerEntered() const override { return {}; }
  void SetOnCustomerEntered(TCustomerEnteredEvent) override {}
  void EjectCard(bool track) override { Calls << (track ? F("eject") : F("eject-untracked")); }
  bool ClearCard() override {
    Calls << F("clear");
    return true;
  }
  bool SetSlip(TVesmarSlip* slip) override {
    if (!slip) return false;
    Calls << F("slip %1").arg(slip->ID());
    Handed << F("%1 lines%2").arg(slip->Techs()->Count()).arg(slip->SummaryLoaded ? F(", header only") : QString());
    return true;
  }
  bool IsBlankCard() override { return Blank; }
  void CloseDevice() override {}
  QWidget* PanelWidget() override { return this; }

  // A card of the customer is read.
  void Read(int customerID) {
    Card = TVesmarCardData::New();
    GetDModuleCard()->LoadCustomer(1, customerID, Card.get());
    ASSERT_TRUE(bool(FOnCardRead));
    FOnCardRead(this, Card.get());
  }

  QStringList Calls;
  QStringList Handed;  // what each slip handed over held
  bool Blank = false;
  std::unique_ptr<TVesmarCardData> Card;

 private:
  TCardReadEvent FOnCardRead;
};

struct RoadWorld {
  explicit RoadWorld(const QString& existing = QString(), const QString& moreIni = QString())
      : Clock(kRoadToday + 10.0 / 24), Folder(kRoadIni + moreIni, existing), Masters(Folder) {
    InitCardDataSettings();
    Folder.Session().ExecNative(F("INSERT OR IGNORE INTO Customer (ShopID, CustomerID, FamilyName, FirstName) "
                                  "VALUES (1, 25, ?, ?), (1, 0, ?, '')"),
                                {U("鈴木"), U("一郎"), U("店舗客")});
    InShopSlipList->Clear();
    DoneSlipList->Clear();
    FrontNeedsReload = true;
    KnownInShopSerial = KnownDoneSerial = KnownReserveSerial = 0;
    Page = std::make_unique<TFormFront>();
    Page->Init();
    ShowPage(Page.get(), nullptr);
    Page->SetCardSystem(&Panel);
  }
  ~RoadWorld() {
    Page.reset();
    FreeSlipEditors();
    FreeCheapSlipEditor();
    InShopSlipList->Clear();
    DoneSlipList->Clear();
    CardDataSettings() = TCardDataSettings();
  }
  int Count(const char* sql) const { return Folder.Value(QString::fromLatin1(sql)).toInt(); }

  FixedClock Clock;
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
  RoadCardPanel Panel;
  std::unique_ptr<TFormFront> Page;
};

// The editor's modal use: fill the visit (cut by 花子, one cut line), check the point
// panel, then click the button.
TDialogAnswer RoadEditorDrive(RoadWorld& w, const char* closeWith, int* addedPoints = nullptr) {
  return TDialogAnswer::FormDriven([&w, closeWith, addedPoints](QDialog& form) {
    auto& ed = static_cast<TSlipEditor&>(form);
    ed.show();
    TVesmarSlip* slip = ed.Slip();
    EXPECT_EQ(slip->EditMemo, U("受付:来店中編集"));
    TVesmarSlipVisitType* cut = slip->VisitTypes()->GetItem(0);
    cut->SetEnabled(true);
    cut->SetStaff(w.Masters.Hanako);
    cut->CustomerType = w.Masters.Repeat;
    ed.Lines()->AddMenus(0, {w.Masters.CutMenu});
    ed.Lines()->RefreshLines();
    EXPECT_EQ(ed.Lines()->GridTech->Cells(1, 1), U("カット"));
    if (addedPoints) *addedPoints = ed.GetCardDataOfSlip()->AddPoint;
    QTest::mouseClick(ed.findChild<TXvButton*>(QString::fromLatin1(closeWith)), Qt::LeftButton);
    ed.hide();
    return ed.ModalResult() == mrNone ? int(mrCancel) : ed.ModalResult();
  });
}

TDialogAnswer RoadActionDrive(const char* button) {
  return TDialogAnswer::FormDriven([button](QDialog& form) {
    auto* b = form.findChild<TXvButton*>(QString::fromLatin1(button));
    EXPECT_NE(b, nullptr) << button;
    if (b) QTest::mouseClick(b, Qt::LeftButton);
    return static_cast<TXvModalForm&>(form).ModalResult();
  });
}

// The pay dialog: 10,000 yen received, OK, the countdown run out.
TDialogAnswer RoadPayDrive() {
  return TDialogAnswer::FormDriven([](QDialog&) {
    TPayDlg* dlg = PayDlg();
    dlg->EditReceived->selectAll();
    QTest::keyClicks(dlg->EditReceived, F("10000"));
    dlg->ButtonOK->click();
    for (int tick = 0; tick < 10 && dlg->result() != QDialog::Accepted; ++tick) dlg->TimerCountDownTimer();
    return dlg->result();
  });
}

// Check-in by card, then settlement by the same card. Gives the points the slip added.
int RunCounterRoad(RoadWorld& w) {
  w.Dialogs.Push(RoadActionDrive("ButtonCheckIn"));
  w.Panel.Read(25);
  EXPECT_EQ(InShopSlipList->Count(), 1);
  EXPECT_EQ(w.Panel.Calls.value(0), F("eject"));
  EXPECT_EQ(w.Count("SELECT COUNT(*) FROM _Slip"), 1);

  int added = -1;
  w.Dialogs.Push(RoadEditorDrive(w, "ButtonOK", &added));
  w.Dialogs.Push(RoadPayDrive());
  w.Panel.Read(25);  // in the shop: the settlement starts at once
  return added;
}

TEST(CounterRoad, CheckInSettleAndTheLedgerRowOfTheSettledNumber) {
  RoadWorld w;
  // Customer 25 has 40 points.
  auto earlier = TVesmarCardData::New();
  ASSERT_TRUE(GetDModuleCard()->LoadCustomer(1, 25, earlier.get()));
  earlier->SlipID = 900;
  earlier->AddPoint = earlier->TotalPoint = 40;
  ASSERT_TRUE(GetDModuleCard()->AppendPointHistory(earlier.get()));
  const int inShopSerial = SharedLockFile->GetInShopSerial();
  const int doneSerial = SharedLockFile->GetDoneSerial();

  const int added = RunCounterRoad(w);
  EXPECT_EQ(w.Folder.Value(F("SELECT ReceivedMoney FROM Slip")).toInt(), 10000);
  EXPECT_EQ(added, 50);  // 1 % of the cut
  EXPECT_EQ(w.Dialogs.Pending(), 0);
  ASSERT_EQ(DoneSlipList->Count(), 1);
  EXPECT_EQ(InShopSlipList->Count(), 0);
  const int settled = DoneSlipList->GetItem(0)->ID();
  EXPECT_GT(settled, 0);
  EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Slip"), 1);
  EXPECT_EQ(w.Count("SELECT COUNT(*) FROM _Slip") + w.Count("SELECT COUNT(*) FROM _Slip_T") +
                w.Count("SELECT COUNT(*) FROM _Slip_V"),
            0);
  EXPECT_EQ(w.Folder.Value(F("SELECT TotalPoint FROM Cust_Pt WHERE NippouID = ?"), {settled}).toInt(), 90);
  EXPECT_GT(SharedLockFile->GetInShopSerial(), inShopSerial);
  EXPECT_GT(SharedLockFile->GetDoneSerial(), doneSerial);
  EXPECT_EQ(w.Page->FActiveGrid, w.Page->GridDone);
  EXPECT_EQ(TFormFront::RowSlip(w.Page->GridDone, w.Page->GridDone->Row())->ID(), settled);

  // The settled customer's card only selects the row: no dialog, no editor.
  w.Page->SetActiveGrid(w.Page->GridInShop);
  w.Panel.Read(25);
  EXPECT_EQ(w.Page->FActiveGrid, w.Page->GridDone);
  EXPECT_EQ(w.Dialogs.Pending(), 0);
  EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Slip"), 1);

  // A click on the settled row hands the slip to the card panel.
  w.Panel.Calls.clear();
  const QRect cell = w.Page->GridDone->CellRect(1, 1);
  QTest::mouseClick(w.Page->GridDone->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(w.Panel.Calls, QStringList{F("slip %1").arg(settled)});

  // Deleting the settled slip takes its ledger row with it.
  w.Dialogs.Push(TDialogAnswer::Message(mrYes));
  w.Page->ButtonDelClick();
  EXPECT_EQ(DoneSlipList->Count(), 0);
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM Cust_Pt WHERE NippouID = ?"), {settled}).toInt(), 0);
  EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Cust_Pt"), 1);  // the earlier visit's row stays
}

// A card that names no customer is not the walk-in's: outside the card system's debug mode
// it does nothing, though a walk-in customer (number 0) waits in the shop.
TEST(CounterRoad, ACardWithoutACustomerLeavesTheWalkInAlone) {
  RoadWorld w;
  auto walkIn = w.Masters.NewSlip(w.Folder, kRoadToday, 0);
  walkIn->AssignCustomer(ShopCustomer);
  walkIn->SetStatus(1);
  ASSERT_GT(GetDModuleSlip()->SaveSlip(walkIn.get(), true), 0);
  FrontNeedsReload = true;
  ShowPage(w.Page.get(), nullptr);
  ASSERT_EQ(InShopSlipList->Count(), 1);
  ASSERT_EQ(InShopSlipList->GetItem(0)->Customer()->ID(), 0);
  w.Panel.Card = TVesmarCardData::New();
  w.Panel.Card->CustomerID = 0;
  w.Panel.GetOnCardRead()(&w.Panel, w.Panel.Card.get());
  EXPECT_EQ(w.Dialogs.Pending(), 0);
  EXPECT_TRUE(w.Panel.Calls.isEmpty()) << w.Panel.Calls.join(u',').toStdString();
  EXPECT_EQ(InShopSlipList->Count(), 1);
  EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Slip"), 0);
  EXPECT_FALSE(w.Page->FBusy);
}

TEST(CounterRoad, ACancelledSettlementStoresWhatWasTyped) {
  RoadWorld w;
  w.Dialogs.Push(RoadActionDrive("ButtonCheckIn"));
  w.Panel.Read(25);
  ASSERT_EQ(InShopSlipList->Count(), 1);
  w.Dialogs.Push(RoadEditorDrive(w, "ButtonCancel"));
  w.Page->SetActiveGrid(w.Page->GridInShop);
  w.Page->GridInShop->SetRow(1);
  w.Page->ButtonEditClick();
  EXPECT_EQ(w.Dialogs.Pending(), 0);
  EXPECT_EQ(InShopSlipList->Count(), 1);
  EXPECT_EQ(DoneSlipList->Count(), 0);
  EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Slip"), 0);
  EXPECT_EQ(w.Count("SELECT COUNT(*) FROM _Slip_T"), 1);  // the typed cut line
  EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Cust_Pt"), 0);
  EXPECT_FALSE(w.Page->FBusy);
}

// The lists hold slip headers; the card panel counts points by visit type from the lines, so
// a slip handed to it (a clicked row, or the selected settled row when a blank card is read)
// is loaded whole first while [CardSystem] VisitTypeForPoint names visit types.
TEST(CounterRoad, TheCardPanelGetsTheWholeSlipOfAListedRow) {
  RoadWorld w;
  auto settled = w.Masters.NewSlip(w.Folder, kRoadToday);
  ASSERT_GT(GetDModuleSlip()->SaveSlip(settled.get(), false), 0);
  auto waiting = w.Masters.NewSlip(w.Folder, kRoadToday);
  waiting->SetStatus(1);
  ASSERT_GT(GetDModuleSlip()->SaveSlip(waiting.get(), true), 0);
  auto click = [&](TStringGrid* grid) {  // on the name of the first row
    const QRect cell = grid->CellRect(grid == w.Page->GridDone ? 4 : 3, 1);
    ASSERT_FALSE(cell.isEmpty());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  };
  auto reload = [&] {
    FrontNeedsReload = true;
    ShowPage(w.Page.get(), nullptr);
    ASSERT_EQ(DoneSlipList->Count(), 1);
    ASSERT_EQ(InShopSlipList->Count(), 1);
    ASSERT_TRUE(DoneSlipList->GetItem(0)->SummaryLoaded);
    w.Panel.Handed.clear();
  };

  Environment->CardSystem.VisitTypeForPoint = F("1");
  reload();
  click(w.Page->GridDone);
  click(w.Page->GridInShop);  // the in-shop list too, with the panel of system type 4
  EXPECT_EQ(w.Panel.Handed, QStringList({F("1 lines"), F("1 lines")}));
  // Another panel gets the settled slips only.
  Environment->CardSystem.SystemType = 1;
  reload();
  w.Panel.Calls.clear();
  click(w.Page->GridInShop);
  click(w.Page->GridDone);
  EXPECT_EQ(w.Panel.Calls, QStringList{F("slip %1").arg(settled->ID())});
  Environment->CardSystem.SystemType = 4;

  reload();
  w.Page->SetActiveGrid(w.Page->GridDone);
  w.Page->GridDone->SetRow(1);
  w.Panel.Blank = true;
  w.Panel.Read(25);
  EXPECT_EQ(w.Panel.Handed, QStringList{F("1 lines")});
  w.Panel.Blank = false;

  // Points of every visit type: the header's stored totals are enough.
  Environment->CardSystem.VisitTypeForPoint.clear();
  reload();
  click(w.Page->GridDone);
  EXPECT_EQ(w.Panel.Handed, QStringList{F("0 lines, header only")});
}

// What an editor opened by a road was and saw.
struct TRoadEditorSeen {
  QString Editor;  // its class
  QString Memo;    // the slip's edit memo
};

// Drives whichever editor a road opens: the customer typed into the editor's ID box when the
// slip has none (typedID; 0: the walk-in customer stays), the cut of 花子 for a returning
// customer, one cut line when the slip has none; then OK ("精算" of the simplified editor).
TDialogAnswer RoadAnyEditorDrive(RoadWorld& w, TRoadEditorSeen& seen, int typedID = 25) {
  return TDialogAnswer::FormDriven([&w, &seen, typedID](QDialog& form) {
    form.show();
    seen.Editor = QString::fromLatin1(form.metaObject()->className());
    auto* cheap = qobject_cast<TCheapSlipEditor*>(&form);
    auto* full = qobject_cast<TSlipEditor*>(&form);
    EXPECT_TRUE(cheap || full) << seen.Editor.toStdString();
    if (!cheap && !full) return int(mrCancel);
    TVesmarSlip* slip = cheap ? cheap->Slip() : full->Slip();
    seen.Memo = slip->EditMemo;
    if (typedID > 0 && (!slip->Customer() || slip->Customer()->ID() <= 0)) {
      auto* box = form.findChild<QLineEdit*>(F("EBoxCustomerID"));
      EXPECT_NE(box, nullptr);
      if (box) {
        box->setText(QString::number(typedID));
        QTest::keyClick(box, Qt::Key_Return);
      }
      EXPECT_EQ(slip->Customer() ? slip->Customer()->ID() : 0, typedID) << seen.Memo.toStdString();
    }
    TVesmarSlipVisitType* cut = slip->VisitTypes()->GetItem(0);
    cut->SetEnabled(true);
    cut->SetStaff(w.Masters.Hanako);
    cut->CustomerType = w.Masters.Repeat;
    if (slip->Techs()->Count() == 0) {
      if (cheap) {
        slip->Techs()->AddMenu(w.Masters.CutMenu);
        cheap->ShowTechLines();
        cheap->ShowTotals();
      } else {
        full->Lines()->AddMenus(0, {w.Masters.CutMenu});
        full->Lines()->RefreshLines();
      }
    }
    QTest::mouseClick(form.findChild<TXvButton*>(F("ButtonOK")), Qt::LeftButton);
    form.hide();
    const int result = static_cast<TXvModalForm&>(form).ModalResult();
    return result == mrNone ? int(mrCancel) : result;
  });
}

// With [Front] UseCheapEditor every road of the page opens the simplified editor and writes its
// own text into the slip's edit memo, and stores what it gives back: the card road's "精算",
// "来店" with and without the in-shop list (a settled slip at once), "伝票追加", "清算" of an
// in-shop slip, "伝票編集" of a settled one. "詳細編集" opens the same slip in the full editor
// without a text, and the search's "伝票作成" keeps the full editor.
TEST(CounterRoad, TheSimplifiedEditorOnEveryRoad) {
  RoadWorld w(QString(), F("[Front]\r\nUseCheapEditor=1\r\n[Slip]\r\nEnabledPayDialog=0\r\n"));
  EXPECT_TRUE(w.Page->ButtonEditSlipDetail->isVisibleTo(w.Page.get()));
  EXPECT_TRUE(w.Page->popDoneDetail->isVisible());
  w.Page->OnSearchCustomer = [](TCustomer* customer) {
    customer->SetID(25);
    customer->Shop = ShopList->FindByID(1);
    return int(fsaNewSlip);
  };
  w.Page->UpdateHookButtons();
  const auto inGrid = [&](TStringGrid* grid) {
    w.Page->SetActiveGrid(grid);
    grid->SetRow(1);
  };
  // Each road pushes the editor's drive (edit) after the answers of its own questions.
  using TEdit = std::function<void()>;
  struct TCheapRoad {
    const char* Name;
    std::function<void(const TEdit& edit)> Go;
    const char* Editor;
    const char* Memo;
    int Settled, InShop;  // the lists afterwards
  };
  const TCheapRoad roads[] = {
      {"the card's 精算", [&](const TEdit& edit) {
         w.Dialogs.Push(RoadActionDrive("ButtonSettle"));
         edit();
         w.Panel.Read(25);
       }, "TCheapSlipEditor", "受付:伝票追加(簡易)", 1, 0},
      {"来店 with the in-shop list", [&](const TEdit& edit) {
         edit();
         w.Page->ButtonAddInShop->Click();
       }, "TCheapSlipEditor", "受付:追加(簡易)", 2, 0},
      {"精算 without the in-shop list", [&](const TEdit& edit) {
         Environment->Front.ShowInShop = false;
         edit();
         w.Page->ButtonAddInShop->Click();
         Environment->Front.ShowInShop = true;
       }, "TCheapSlipEditor", "受付:追加(簡易)", 3, 0},
      {"伝票追加", [&](const TEdit& edit) {
         edit();
         w.Page->ButtonAddDone->Click();
       }, "TCheapSlipEditor", "受付:伝票追加(簡易)", 4, 0},
      {"清算 of an in-shop slip", [&](const TEdit& edit) {
         ASSERT_TRUE(w.Page->CheckInCustomer(DoneSlipList->GetItem(0)->Customer()));
         inGrid(w.Page->GridInShop);
         edit();
         w.Page->ButtonEdit->Click();
       }, "TCheapSlipEditor", "受付:来店中編集(簡易)", 5, 0},
      {"伝票編集 of a settled slip", [&](const TEdit& edit) {
         inGrid(w.Page->GridDone);
         edit();
         w.Page->ButtonEdit->Click();
       }, "TCheapSlipEditor", "受付:精算済編集(簡易)", 5, 0},
      {"詳細編集", [&](const TEdit& edit) {
         inGrid(w.Page->GridDone);
         TFormFront::RowSlip(w.Page->GridDone, 1)->EditMemo.clear();
         edit();
         w.Page->ButtonEditSlipDetail->Click();
       }, "TSlipEditor", "", 5, 0},
      {"伝票作成 of the search", [&](const TEdit& edit) {
         edit();
         w.Page->ButtonSearchCustomer->Click();
       }, "TSlipEditor", "", 6, 0},
  };
  for (const TCheapRoad& road : roads) {
    TRoadEditorSeen seen;
    road.Go([&] { w.Dialogs.Push(RoadAnyEditorDrive(w, seen)); });
    EXPECT_EQ(w.Dialogs.Pending(), 0) << road.Name;
    EXPECT_EQ(seen.Editor, QString::fromLatin1(road.Editor)) << road.Name;
    EXPECT_EQ(seen.Memo, QString::fromUtf8(road.Memo)) << road.Name;
    EXPECT_EQ(DoneSlipList->Count(), road.Settled) << road.Name;
    EXPECT_EQ(InShopSlipList->Count(), road.InShop) << road.Name;
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Slip WHERE Status = 3"), road.Settled) << road.Name;
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM _Slip"), 0) << road.Name;
    EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Slip WHERE CustomerID = 25"), road.Settled) << road.Name;
    EXPECT_FALSE(w.Page->FBusy) << road.Name;
    // Each settled row shows its own slip (a correction rewrites its own row only).
    for (int row = 1; row < w.Page->GridDone->RowCount(); ++row)
      if (const TVesmarSlip* slip = TFormFront::RowSlip(w.Page->GridDone, row))
        EXPECT_EQ(w.Page->GridDone->Cells(1, row), QString::number(slip->ID())) << road.Name << " row " << row;
    // The simplified editor's roads record no points.
    if (seen.Editor == F("TCheapSlipEditor")) EXPECT_EQ(w.Count("SELECT COUNT(*) FROM Cust_Pt"), 0) << road.Name;
  }
}

// The previous visit on a new slip (Slip.LastDate, and Slip_V.LastDate of its visit type) is
// the same on every road that checks a customer in or writes her slip: the customer's latest
// settled visit before today, however the road found her (the quick search, which carries a
// last visit, the card, a reservation of today, the book's 来店, an ID typed into either editor,
// the card's 精算); the walk-in customer has none.
TEST(CounterRoad, EveryRoadGivesTheSlipTheSameVisitBefore) {
  RoadWorld w(QString(), F("[Slip]\r\nEnabledPayDialog=0\r\n"));
  {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"Reserved.db", "Resev_Mn.db", "Resev_V.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {1, 0});
    upgrade.RunAllUpgradeSteps();
  }
  const TDateTime before = kRoadToday - 14;
  // Two visits before today: the later one is the previous visit.
  auto earliest = w.Masters.NewSlip(w.Folder, kRoadToday - 40);
  ASSERT_GT(GetDModuleSlip()->SaveSlip(earliest.get(), false), 0);
  auto earlier = w.Masters.NewSlip(w.Folder, before);
  ASSERT_GT(GetDModuleSlip()->SaveSlip(earlier.get(), false), 0);
  // A claim visit later than that is no previous visit.
  auto claim = w.Masters.NewSlip(w.Folder, kRoadToday - 3);
  claim->VisitTypes()->GetItem(0)->IsClaim = true;
  ASSERT_GT(GetDModuleSlip()->SaveSlip(claim.get(), false), 0);
  const int visitType = earlier->VisitTypes()->GetItem(0)->ID();
  const auto customer = [] {
    auto c = TCustomer::New();
    EXPECT_TRUE(GetDModuleCustomer()->LoadCustomer(1, 25, c.get()));
    return c;
  };
  auto booked = TReserveItem::New();
  const auto book = [&] {
    booked = TReserveItem::New();
    booked->Date = kRoadToday;
    booked->SetTime(EncodeTime(15, 0, 0, 0));
    auto c = customer();
    booked->AssignCustomer(c.get());
    TVesmarSlipVisitType* cut = booked->VisitTypes()->GetItem(0);
    cut->SetEnabled(true);
    cut->SetStaff(w.Masters.Hanako);
    cut->Minutes = 30;
    booked->CalcMinutes();
    ASSERT_GT(GetDModuleReserve()->SaveReserve(booked.get()), 0);
  };
  TRoadEditorSeen seen;
  const auto edit = [&](int typedID) { w.Dialogs.Push(RoadAnyEditorDrive(w, seen, typedID)); };
  struct TVisitRoad {
    const char* Name;
    std::function<void()> Go;
    bool Walkin;
  };
  const TVisitRoad roads[] = {
      {"顧客検索 → 来店", [&] {
         w.Page->OnSearchCustomer = [&](TCustomer* c) {
           c->Assign(customer().get());
           c->LastDate = kRoadToday - 3;  // whatever last visit the search's list carried
           return int(fsaCheckIn);
         };
         w.Page->ButtonSearchCustomerClick();
       }, false},
      {"card → 来店 (and the caller's pop-up)", [&] {
         w.Dialogs.Push(RoadActionDrive("ButtonCheckIn"));
         w.Panel.Read(25);
       }, false},
      {"a reservation of today checked in", [&] {
         book();
         ASSERT_TRUE(w.Page->CheckInCustomer(customer().get()));
       }, false},
      {"the book's 来店", [&] {
         book();
         ASSERT_GT(SaveVisitSlipOfReserve(booked.get(), false), 0);
       }, false},
      {"来店 with an ID typed into the editor", [&] {
         edit(25);
         w.Page->ButtonAddInShop->Click();
       }, false},
      {"来店 with an ID typed into the simplified editor", [&] {
         Environment->Front.UseCheapEditor = true;
         edit(25);
         w.Page->ButtonAddInShop->Click();
         Environment->Front.UseCheapEditor = false;
       }, false},
      {"the card's 精算", [&] {
         w.Dialogs.Push(RoadActionDrive("ButtonSettle"));
         edit(25);
         w.Panel.Read(25);
       }, false},
      {"来店 of the walk-in customer", [&] {
         edit(0);
         w.Page->ButtonAddInShop->Click();
       }, true},
      {"the book's 来店 of a walk-in's reservation", [&] {
         auto walkIn = TReserveItem::New();
         walkIn->Date = kRoadToday;
         walkIn->AssignCustomer(ShopCustomer);
         ASSERT_GT(SaveVisitSlipOfReserve(walkIn.get(), false), 0);
         EXPECT_EQ(w.Count("SELECT CustomerID FROM _Slip WHERE SlipID = (SELECT MAX(SlipID) FROM _Slip)"), 0)
             << "the walk-in stays the walk-in";
       }, true},
  };
  for (const TVisitRoad& road : roads) {
    const int settledBefore = w.Count("SELECT MAX(SlipID) FROM Slip");
    const int inShopBefore = w.Count("SELECT COALESCE(MAX(SlipID), 0) FROM _Slip");
    road.Go();
    EXPECT_EQ(w.Dialogs.Pending(), 0) << road.Name;
    // The road's new slip: in the shop, or settled at once.
    const bool inShop = w.Count("SELECT COALESCE(MAX(SlipID), 0) FROM _Slip") > inShopBefore;
    const QString table = inShop ? F("_Slip") : F("Slip");
    const int slipID = w.Count(inShop ? "SELECT MAX(SlipID) FROM _Slip" : "SELECT MAX(SlipID) FROM Slip");
    ASSERT_TRUE(inShop || slipID > settledBefore) << road.Name;
    const QVariant last = w.Folder.Value(F("SELECT LastDate FROM %1 WHERE SlipID = ?").arg(table), {slipID});
    // A check-in without an editor stores no visit type yet.
    const bool typeRow =
        w.Folder.Value(F("SELECT COUNT(*) FROM %1_V WHERE SlipID = ? AND VisitTypeID = ?").arg(table), {slipID, visitType})
            .toInt() == 1;
    const QVariant lastOfType =
        w.Folder.Value(F("SELECT LastDate FROM %1_V WHERE SlipID = ? AND VisitTypeID = ?").arg(table), {slipID, visitType});
    if (road.Walkin) {
      EXPECT_TRUE(last.isNull()) << road.Name << ": " << last.toString().toStdString();
      EXPECT_TRUE(lastOfType.isNull()) << road.Name;
    } else {
      EXPECT_EQ(std::floor(last.toDouble()), before) << road.Name;
      if (typeRow) EXPECT_EQ(std::floor(lastOfType.toDouble()), before) << road.Name;
    }
    // Each road starts from empty lists, so a card finds nobody in them.
    InShopSlipList->Clear();
    DoneSlipList->Clear();
    w.Page->RefreshInShop();
    w.Page->RefreshDone();
  }
}

// The child role: the counter PC runs the road on the parent's folder.
TEST(CounterRoadOtherPC, RunsTheRoad) {
  const QString folder = qEnvironmentVariable("VESMAR_ROAD_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of CounterRoad.AnotherPCsPageFollows";
  RoadWorld w(folder);
  RunCounterRoad(w);
  ASSERT_EQ(DoneSlipList->Count(), 1);
}

TEST(CounterRoad, AnotherPCsPageFollows) {
  RoadWorld w;
  ASSERT_TRUE(w.Page->DMonitorLock->Active());
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(F("VESMAR_ROAD_CHILD"), w.Folder.Path());
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {F("--gtest_filter=CounterRoadOtherPC.RunsTheRoad")});
  ASSERT_TRUE(child.waitForFinished(120000));
  ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
  EXPECT_TRUE(WaitUntil([&] {
    TDirMonitor::PollAll();
    return DoneSlipList->Count() == 1 && InShopSlipList->Count() == 0;
  }));
  EXPECT_EQ(w.Page->GridDone->RowCount(), 2);
  EXPECT_EQ(w.Page->GridDone->Cells(4, 1), U("鈴木 一郎"));
}

}  // namespace
}  // namespace vesmar::test
