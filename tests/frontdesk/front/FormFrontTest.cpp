// The reception page on a real data folder: its two lists, their sort keys, the totals
// captions, the customer attributes, check-in, the drawing, hover and focus of the lists, and
// the lock-folder watch against a second process that settles slips on the same folder.
#include "frontdesk/front/FormFront.h"
#include "slips/storage/SlipStorageFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/QaBaseObjects.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "customers/data/VesmarCustomerDm.h"
#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TextLiterals.h"
#include "platform/sys/DirMontr.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/XvButton.h"
#include "ui/controls/StringGrid.h"
#include "platform/rtl/StringList.h"
#include "slips/editor/SlipEditorEntry.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

namespace vesmar::test {
namespace {

const TDateTime kFrontToday = EncodeDate(2024, 6, 3);

// Shop 1 with two visit types, staff 3, 4 and 6, a cut menu; customer 25 of shop 1 and
// customer 31 of shop 2 in Customer.db; the walk-in customer row of shop 1.
struct FrontFixture {
  explicit FrontFixture(const QString& ini = QString(), const QString& existing = QString())
      : Clock(kFrontToday + 0.5), Folder(ini, existing) {
    Shop = Folder.AddShop(1, U("銀座店"));
    Other = Folder.AddShop(2, U("渋谷店"));
    Folder.AddCustomerType(1, U("新規"));
    Hanako = Folder.AddStaff(3, U("山田"), U("花子"));
    Jiro = Folder.AddStaff(4, U("佐藤"), U("次郎"));
    Saburo = Folder.AddStaff(6, U("鈴木"), U("三郎"));
    Cut = Folder.AddVisitType(1, U("カット"));
    Folder.AddVisitType(2, U("カラー"));
    CutMenu = Folder.AddMenu(101, U("カット"), "5000", 0);
    if (existing.isEmpty()) {
      Folder.Session().ExecNative(F("INSERT OR IGNORE INTO Customer (ShopID, CustomerID, FamilyName, FirstName, "
                                    "KanaFamilyName, KanaFirstName) VALUES (1, 25, ?, ?, ?, ?), (2, 31, ?, ?, ?, ?), "
                                    "(1, 0, ?, '', '', '')"),
                                  {U("鈴木"), U("一郎"), U("スズキ"), U("イチロウ"), U("青木"), U("花"), U("アオキ"),
                                   U("ハナ"), U("店舗客")});
    }
    InShopSlipList->Clear();
    DoneSlipList->Clear();
    FrontNeedsReload = true;
    KnownInShopSerial = KnownDoneSerial = KnownReserveSerial = 0;
  }
  ~FrontFixture() {
    InShopSlipList->Clear();
    DoneSlipList->Clear();
  }

  // A slip of today for a customer of the given shop (0: the walk-in customer), the cut
  // served by the staff member (nil: none).
  std::unique_ptr<TVesmarSlip> NewSlip(int customerID, TShop* customerShop, TStaff* staff, int hour) {
    auto slip = TVesmarSlip::New();
    slip->Shop = Shop;
    slip->SetDate(kFrontToday);
    if (customerID > 0) {
      auto c = TCustomer::New();
      c->SetID(customerID);
      c->Shop = customerShop;
      c->FamilyName = customerID == 25 ? U("鈴木") : U("青木");
      c->FirstName = customerID == 25 ? U("一郎") : U("花");
      c->KanaFamilyName = customerID == 25 ? U("スズキ") : U("アオキ");
      slip->SetCustomer(std::move(c));
    }
    slip->InTime = kFrontToday + hour / 24.0;
    slip->OutTime = slip->InTime + 1.0 / 24;
    TVesmarSlipVisitType* cut = slip->VisitTypes()->GetItem(0);
    cut->SetEnabled(true);
    cut->SetStaff(staff);
    slip->Techs()->AddMenu(CutMenu);
    slip->SetCashSales(slip->GetSales(3));
    return slip;
  }
  int Save(std::unique_ptr<TVesmarSlip> slip, bool inShop) {
    const int id = GetDModuleSlip()->SaveSlip(slip.get(), inShop);
    EXPECT_GT(id, 0) << GetDModuleSlip()->LastSaveError.toStdString();
    return id;
  }

  FixedClock Clock;
  TSlipStorageFolder Folder;
  TShop *Shop = nullptr, *Other = nullptr;
  TStaff *Hanako = nullptr, *Jiro = nullptr, *Saburo = nullptr;
  TVisitType* Cut = nullptr;
  TVesmarMenuItem* CutMenu = nullptr;
  TScriptedDialogs Dialogs;
};

QStringList FrontRow(const TStringGrid* grid, int row) {
  QStringList cells;
  for (int col = 0; col < grid->ColCount(); ++col) cells << grid->Cells(col, row);
  return cells;
}

QList<int> FrontListIDs(const TVesmarSlipList* list) {
  QList<int> ids;
  for (TVesmarSlip* slip : *list) ids << slip->ID();
  return ids;
}

// A fresh page each test: the accessor's page lives for the program's run.
std::unique_ptr<TFormFront> NewFrontPage() {
  auto page = std::make_unique<TFormFront>();
  page->Init();
  return page;
}

TEST(FormFrontLists, ColumnsCellsAndTheShopColumn) {
  FrontFixture f;
  f.Save(f.NewSlip(25, f.Shop, f.Hanako, 10), false);  // settled 1
  f.Save(f.NewSlip(0, nullptr, nullptr, 11), false);   // settled 2, walk-in without staff
  auto waiting = f.NewSlip(25, f.Shop, f.Jiro, 12);
  waiting->SetStatus(1);
  f.Save(std::move(waiting), true);

  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  TStringGrid* in = page->GridInShop;
  EXPECT_EQ(FrontRow(in, 0), (QStringList{QString(), U("顧客店舗"), U("顧客ID"), U("顧客名"), QString(), U("来店時刻"),
                                          U("状態"), U("カット"), U("カラー"), QString()}));
  EXPECT_EQ(FrontRow(in, 1), (QStringList{F("1"), QString(), F("25"), U("鈴木 一郎"), QString(), U("12時00分"),
                                          U("施術待ち"), U("佐藤 次郎"), QString(), U("カット ")}));
  EXPECT_EQ(in->ColWidths(1), -1);  // no row names another shop

  TStringGrid* done = page->GridDone;
  ASSERT_EQ(done->RowCount(), 3);
  EXPECT_EQ(done->Cells(1, 0), U("伝票No"));
  EXPECT_EQ(FrontRow(done, 1).mid(0, 7),
            (QStringList{F("1"), F("1"), QString(), F("25"), U("鈴木 一郎"), U("山田 花子"), QString()}));
  EXPECT_EQ(done->Cells(3, 2), QString());  // the walk-in customer has no number
  EXPECT_EQ(done->Cells(5, 2), QString());
  EXPECT_EQ(done->ColWidths(2), -1);

  // A customer of another shop shows the shop column; a slip without customer reads "??".
  f.Save(f.NewSlip(31, f.Other, f.Saburo, 13), false);
  FrontNeedsReload = true;
  ShowPage(page.get(), nullptr);
  ASSERT_EQ(done->RowCount(), 4);
  EXPECT_EQ(done->Cells(2, 3), U("渋谷店"));
  EXPECT_GT(done->ColWidths(2), 0);
  DoneSlipList->GetItem(0)->SetCustomer(nullptr);
  page->RefreshDone();
  EXPECT_EQ(done->Cells(3, 1), F("??"));

  // The buttons of the slip editor are connected to it.
  EXPECT_TRUE(page->ButtonAddInShop->isEnabled());
  EXPECT_TRUE(page->ButtonEdit->isEnabled());
}

TEST(FormFrontLists, WithoutInShopListTheSettledListIsActive) {
  FrontFixture f(F("[Front]\r\nShowInShop=0\r\nShowReserve=0\r\n"));
  auto page = NewFrontPage();
  EXPECT_TRUE(page->PanelInShop->isHidden());
  EXPECT_TRUE(page->ButtonAddDone->isHidden());
  EXPECT_TRUE(page->ButtonSep1->isHidden());
  EXPECT_TRUE(page->ButtonReserve->isHidden());
  EXPECT_EQ(page->ButtonAddInShop->Caption(), U("精算"));
  EXPECT_EQ(page->Caption(), U("受付"));
  EXPECT_EQ(page->FActiveGrid, page->GridDone);
  EXPECT_EQ(page->ButtonDel->Caption(), U("伝票削除"));
}

TEST(FormFrontLists, AnUnsharedFolderReloadsOnlyWhenMarkedStale) {
  FrontFixture f;
  f.Save(f.NewSlip(25, f.Shop, f.Hanako, 10), false);
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  ASSERT_EQ(DoneSlipList->Count(), 1);
  f.Save(f.NewSlip(0, nullptr, nullptr, 11), false);
  ShowPage(page.get(), nullptr);
  EXPECT_EQ(DoneSlipList->Count(), 1);
  FrontNeedsReload = true;
  ShowPage(page.get(), nullptr);
  EXPECT_EQ(DoneSlipList->Count(), 2);
  EXPECT_FALSE(FrontNeedsReload);
}

// Sorting: visit-type columns put the higher staff ID first and slips without staff last;
// the other keys ascend.
TEST(FormFrontSort, KeysOfBothLists) {
  FrontFixture f;
  // Customer 31 belongs to the other shop; the walk-in customer is the shop's own.
  auto add = [&](TVesmarSlipList* list, int id, int customer, TStaff* staff, int hour, int status) {
    auto slip = f.NewSlip(customer, customer == 31 ? f.Other : f.Shop, staff, hour);
    slip->SetID(id);
    slip->SetStatus(status);
    list->AddItem(slip.release(), false);
    return list->GetItem(list->Count() - 1);
  };
  add(InShopSlipList, 11, 25, f.Jiro, 9, 2);
  add(InShopSlipList, 12, 0, nullptr, 8, 1);
  add(InShopSlipList, 13, 31, f.Saburo, 10, 0);
  add(InShopSlipList, 14, 25, f.Hanako, 11, 4);
  TVesmarSlip* big = add(DoneSlipList, 21, 31, nullptr, 12, 3);
  TVesmarSlip* late = add(DoneSlipList, 22, 25, f.Hanako, 9, 3);
  add(DoneSlipList, 23, 0, f.Saburo, 10, 3);
  big->Techs()->GetItem(0)->Count = 2;  // 10,000 yen, paid by card
  big->SetCashSales(Currency());
  big->SetCardSales(big->GetSales(3));
  late->OutTime = kFrontToday + 23.0 / 24;  // came first, left last

  auto page = NewFrontPage();
  struct Row {
    const char* Name;
    bool InShop;
    int Column;
    QList<int> Order;
  };
  const Row rows[] = {
      {"in-shop staff of the cut, higher first", true, 7, {13, 11, 14, 12}},
      {"in-shop in time", true, 5, {12, 11, 13, 14}},
      {"in-shop customer ID", true, 2, {12, 11, 14, 13}},
      {"in-shop status", true, 6, {13, 12, 11, 14}},
      {"in-shop customer's shop", true, 1, {11, 12, 14, 13}},
      {"in-shop kana name", true, 3, {12, 13, 11, 14}},
      {"settled staff of the cut, higher first", false, 5, {23, 22, 21}},
      {"settled slip number", false, 1, {21, 22, 23}},
      {"settled customer's shop", false, 2, {22, 23, 21}},
      {"settled customer ID", false, 3, {23, 22, 21}},
      {"settled technique sales", false, 7, {22, 23, 21}},
      {"settled sales without tax", false, 9, {22, 23, 21}},
      {"settled tax", false, 10, {22, 23, 21}},
      {"settled total with tax", false, 11, {22, 23, 21}},
      {"settled pay method", false, 12, {21, 22, 23}},
      {"settled in time", false, 13, {22, 23, 21}},
      {"settled out time", false, 14, {23, 21, 22}},
  };
  for (const Row& r : rows) {
    // Ties keep no order: only the rows whose keys differ are compared.
    if (r.InShop) {
      page->SortInShop(r.Column);
      QList<int> ids = FrontListIDs(InShopSlipList);
      if (r.Column == 1) std::sort(ids.begin(), ids.begin() + 3);      // three customers of shop 1
      if (r.Column == 2) std::sort(ids.begin() + 1, ids.begin() + 3);  // two slips of customer 25
      if (r.Column == 3) std::sort(ids.begin() + 2, ids.end());        // both スズキ
      EXPECT_EQ(ids, r.Order) << r.Name;
      EXPECT_EQ(page->GridInShop->Cells(0, 1), F("1")) << r.Name;
      EXPECT_EQ(page->GridInShop->Objects(0, 1), InShopSlipList->GetItem(0)) << r.Name;
    } else {
      page->SortDone(r.Column);
      QList<int> ids = FrontListIDs(DoneSlipList);
      if (r.Column == 2 || (r.Column >= 7 && r.Column <= 11)) std::sort(ids.begin(), ids.begin() + 2);  // shop 1; 5,000 yen
      if (r.Column == 12) std::sort(ids.begin() + 1, ids.end());                     // both paid cash
      EXPECT_EQ(ids, r.Order) << r.Name;
      EXPECT_EQ(page->GridDone->Objects(0, 3), DoneSlipList->GetItem(2)) << r.Name;
    }
  }
  EXPECT_EQ(InShopSortColumn, 3);
  EXPECT_EQ(DoneSortColumn, 14);
}

// The totals: counts, sums and the captions by today's tax type.
TEST(FormFrontTotals, CaptionsFollowTodaysTaxType) {
  struct Row {
    const char* TaxType;
    QString Tech, Entry;
    QString SubTotal, Tax, Total;  // two cuts of 5,000 yen at 10 %
  };
  // With tax included each slip's sales without tax are 5,000 less its tax 455: 小計 and
  // 消費税 add up to the total (the day's 10,000 / 1.1 would be 9,091).
  const Row rows[] = {{"2", U("技術売上(込)"), U("（内税入力）"), F("9,090"), F("910"), F("10,000")},
                      {"1", U("技術売上(抜)"), U("（外税入力）"), F("10,000"), F("1,000"), F("11,000")}};
  for (const Row& r : rows) {
    FrontFixture f(F("[NewTaxInfo]\r\nTaxType=") + F(r.TaxType) + F("\r\n"));
    f.Save(f.NewSlip(25, f.Shop, f.Hanako, 10), false);
    f.Save(f.NewSlip(0, nullptr, nullptr, 11), false);
    auto page = NewFrontPage();
    ShowPage(page.get(), nullptr);
    EXPECT_EQ(page->LabelTechCaption->text(), r.Tech) << r.TaxType;
    EXPECT_EQ(page->LabelItemCaption->text(), r.Tech == U("技術売上(込)") ? U("店販売上(込)") : U("店販売上(抜)"));
    EXPECT_EQ(page->LabelTaxEntry->text(), r.Entry);
    EXPECT_EQ(page->LabelCount->text(), U("2 人 "));
    EXPECT_TRUE(page->LabelTechSales->text().contains(F("10,000"))) << page->LabelTechSales->text().toStdString();
    EXPECT_TRUE(page->LabelSubTotal->text().contains(r.SubTotal)) << page->LabelSubTotal->text().toStdString();
    EXPECT_TRUE(page->LabelTax->text().contains(r.Tax)) << page->LabelTax->text().toStdString();
    EXPECT_TRUE(page->LabelTotal->text().contains(r.Total)) << page->LabelTotal->text().toStdString();
    EXPECT_EQ(page->LabelTaxCaption->text(), U("消 費 税"));
  }
}

TEST(FormFrontTotals, CustomerAttributesInTheNameColumn) {
  FrontFixture f(F("[Front]\r\nCustomerParamToCaption=1\r\n"));
  auto twenties = TGeneration::NewWithID(2, U("20代"));
  TGeneration* generation = twenties.get();
  GenerationList->AddItem(twenties.release(), false);
  auto vip = TNumberedObject::NewWithID(5, U("VIP"));
  TNumberedObject* rank = vip.get();
  CustomerRankList->AddItem(vip.release(), false);

  auto walkIn = f.NewSlip(0, nullptr, nullptr, 10);
  walkIn->Customer()->Sexuality = 1;
  walkIn->Generation = generation;
  walkIn->SetID(1);
  auto regular = f.NewSlip(25, f.Shop, f.Hanako, 11);
  regular->CustomerRank = rank;
  regular->SetID(2);
  DoneSlipList->AddItem(walkIn.release(), false);
  DoneSlipList->AddItem(regular.release(), false);
  FrontNeedsReload = false;
  auto page = NewFrontPage();
  page->RefreshDone();
  EXPECT_EQ(page->GridDone->Cells(4, 1), U("女性 20代 "));
  EXPECT_EQ(page->GridDone->Cells(4, 2), U("鈴木 一郎[VIP]"));
  // A sort refills the grid with plain names.
  page->SortDone(1);
  EXPECT_EQ(page->GridDone->Cells(4, 2), U("鈴木 一郎"));
  DoneSlipList->Clear();
  CustomerRankList->Clear();
  GenerationList->Clear();
}

// Check-in through the customer search: a new in-shop slip with status 1, stored, listed.
TEST(FormFrontCheckIn, SearchChoosesACustomerWhoIsCheckedIn) {
  FrontFixture f;
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  EXPECT_FALSE(page->ButtonSearchCustomer->isEnabled());
  page->OnSearchCustomer = [&](TCustomer* c) {
    EXPECT_TRUE(page->FBusy);
    c->SetID(25);
    c->Shop = f.Shop;
    return int(fsaCheckIn);
  };
  page->UpdateHookButtons();
  ASSERT_TRUE(page->ButtonSearchCustomer->isEnabled());
  page->ButtonSearchCustomer->Click();
  EXPECT_FALSE(page->FBusy);
  ASSERT_EQ(InShopSlipList->Count(), 1);
  EXPECT_EQ(page->GridInShop->Cells(3, 1), U("鈴木 一郎"));
  EXPECT_EQ(page->GridInShop->Cells(6, 1), U("施術待ち"));
  EXPECT_EQ(f.Folder.Value(F("SELECT Status || '/' || CustomerID FROM _Slip")).toString(), F("1/25"));
  // The arrival is stored with its day, and the change log says so.
  EXPECT_DOUBLE_EQ(f.Folder.Value(F("SELECT InTime FROM _Slip")).toDouble(), kFrontToday + 0.5);
  EXPECT_TRUE(f.Folder.Value(F("SELECT Dest FROM Slip_Log")).toString().contains(F("InTime=2024/06/03 12:00")));
  // This PC's own save: recorded as known, so the watch reloads nothing.
  EXPECT_EQ(KnownInShopSerial, SharedLockFile->GetInShopSerial());
}

// A check-in from another page (the caller-ID pop-up, the reservation list): the new in-shop
// slip takes the customer's generation and rank.
TEST(FormFrontCheckIn, TheNewSlipTakesTheCustomersGenerationAndRank) {
  FrontFixture f;
  auto twenties = TGeneration::NewWithID(2, U("20代"));
  auto vip = TNumberedObject::NewWithID(5, U("VIP"));
  auto customer = TCustomer::New();
  customer->SetID(25);
  customer->Shop = f.Shop;
  customer->FamilyName = U("鈴木");
  customer->Generation = twenties.get();
  customer->Rank = vip.get();
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  ASSERT_TRUE(page->CheckInCustomer(customer.get()));
  ASSERT_EQ(InShopSlipList->Count(), 1);
  const TVesmarSlip* slip = InShopSlipList->GetItem(0);
  EXPECT_EQ(slip->Generation, twenties.get());
  EXPECT_EQ(slip->CustomerRank, vip.get());
  EXPECT_EQ(slip->Status(), 1);
  InShopSlipList->Clear();
}

// A customer booked for today is checked in by her reservation, whichever road checks her
// in: the booked staff without 指名 stands over her previous visit's nominated staff, and the
// reservation is marked visited. Only an open reservation of today counts: a visited one and
// one of tomorrow leave the previous visit's staff as the default.
TEST(FormFrontCheckIn, ABookedCustomerComesByHerReservation) {
  FrontFixture f;
  {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"Reserved.db", "Resev_Mn.db", "Resev_V.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {1, 0});
    upgrade.RunAllUpgradeSteps();
  }
  auto previous = f.NewSlip(25, f.Shop, f.Saburo, 10);
  previous->SetDate(kFrontToday - 20);
  previous->VisitTypes()->GetItem(0)->SetNominated(true);
  f.Save(std::move(previous), false);
  auto customer = TCustomer::New();
  ASSERT_TRUE(GetDModuleCustomer()->LoadCustomer(1, 25, customer.get()));
  auto reserve = [&](TDateTime day, int hour, TStaff* staff, int status) {
    auto r = TReserveItem::New();
    r->Date = day;
    r->SetTime(EncodeTime(hour, 0, 0, 0));
    r->AssignCustomer(customer.get());
    r->Status = static_cast<uint8_t>(status);
    TVesmarSlipVisitType* cut = r->VisitTypes()->GetItem(0);
    cut->SetEnabled(true);
    cut->SetStaff(staff);
    cut->Minutes = 30;
    r->CalcMinutes();
    const int id = GetDModuleReserve()->SaveReserve(r.get());
    EXPECT_GT(id, 0) << GetDModuleReserve()->LastError.toStdString();
    return id;
  };
  reserve(kFrontToday, 11, f.Jiro, 1);
  const int open = reserve(kFrontToday, 15, f.Hanako, 0);
  const int tomorrow = reserve(kFrontToday + 1, 11, f.Jiro, 0);
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  auto statusOf = [&](int id) {
    return f.Folder.Value(F("SELECT Status FROM Reserved WHERE ReservedID = ?"), {id}).toInt();
  };
  ASSERT_TRUE(page->CheckInCustomer(customer.get()));
  const TVesmarSlipVisitType* cut = InShopSlipList->GetItem(InShopSlipList->Count() - 1)->VisitTypes()->GetItem(0);
  EXPECT_TRUE(cut->GetEnabled());
  EXPECT_EQ(cut->Staff, f.Hanako) << "the booked staff";
  EXPECT_EQ(cut->NamedStaff, nullptr) << "booked without 指名";
  EXPECT_EQ(InShopSlipList->GetItem(InShopSlipList->Count() - 1)->ReserveID, open);
  EXPECT_EQ(statusOf(open), 1);
  EXPECT_EQ(statusOf(tomorrow), 0);

  ASSERT_TRUE(page->CheckInCustomer(customer.get()));
  cut = InShopSlipList->GetItem(InShopSlipList->Count() - 1)->VisitTypes()->GetItem(0);
  EXPECT_EQ(cut->Staff, f.Saburo) << "no open reservation of today: the previous visit's staff";
  EXPECT_EQ(cut->NamedStaff, f.Saburo);
  EXPECT_EQ(InShopSlipList->GetItem(InShopSlipList->Count() - 1)->ReserveID, 0);
  EXPECT_EQ(statusOf(tomorrow), 0);
  InShopSlipList->Clear();
}

// Selecting a slip loads its customer's previous visits for the customer panel without
// handing their staff over to the slip on screen.
TEST(FormFrontSelect, LastSlipsAreLoadedForDisplayOnly) {
  FrontFixture f;
  // Customer 1, the lowest number a registered customer has.
  f.Folder.Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName, KanaFamilyName, "
                                  "KanaFirstName) VALUES (1, 1, ?, ?, ?, ?)"),
                                {U("鈴木"), U("一郎"), U("スズキ"), U("イチロウ")});
  auto earlier = f.NewSlip(1, f.Shop, f.Saburo, 10);
  earlier->SetDate(kFrontToday - 20);
  f.Save(std::move(earlier), false);
  auto waiting = f.NewSlip(1, f.Shop, f.Jiro, 12);
  waiting->SetStatus(1);
  f.Save(std::move(waiting), true);
  auto walkIn = f.NewSlip(0, nullptr, f.Jiro, 13);
  walkIn->SetStatus(1);
  f.Save(std::move(walkIn), true);
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  TVesmarSlip* selected = nullptr;
  page->FOnInShopSelect = [&](QObject*, TVesmarSlip* slip) { selected = slip; };
  const QRect cell = page->GridInShop->CellRect(3, 1);
  ASSERT_FALSE(cell.isEmpty());
  QTest::mouseClick(page->GridInShop->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected, InShopSlipList->GetItem(0));
  ASSERT_EQ(selected->Customer()->ID(), 1);
  EXPECT_TRUE(selected->LastLoaded);
  EXPECT_TRUE(selected->HistoryLoaded);
  const TVesmarSlipVisitType* cut = selected->VisitTypes()->GetItem(0);
  ASSERT_NE(cut->PreviousSlip(), nullptr);
  EXPECT_EQ(cut->Staff, f.Jiro);  // not the previous visit's staff
  EXPECT_TRUE(TakeOverPreviousVisit);

  // A click on a header cell sorts (by the in time: the walk-in second); the walk-in's row
  // reaches the panel with nothing loaded.
  const QRect header = page->GridInShop->CellRect(5, 0);
  QTest::mouseClick(page->GridInShop->viewport(), Qt::LeftButton, {}, header.center());
  EXPECT_EQ(InShopSortColumn, 5);
  QTest::mouseClick(page->GridInShop->viewport(), Qt::LeftButton, {}, page->GridInShop->CellRect(3, 2).center());
  ASSERT_EQ(selected->Customer()->ID(), 0);
  EXPECT_FALSE(selected->LastLoaded);
  EXPECT_FALSE(selected->HistoryLoaded);
}

// A settled row of customer 1: its customer's previous visits loaded for the panel (the staff
// on the slip kept) and the settled list made the active one (a press on its header sorts it); a walk-in's row, pressed on its number,
// is selected and reaches the panel with nothing loaded; without the customer panel a click
// selects the row and tells nobody.
TEST(FormFrontSelect, ASettledRowLoadsItsCustomersVisitsAndAWalkInNone) {
  FrontFixture f;
  f.Folder.Session().ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName) VALUES (1, 1, ?, ?)"),
                                {U("鈴木"), U("一郎")});
  auto earlier = f.NewSlip(1, f.Shop, f.Saburo, 10);
  earlier->SetDate(kFrontToday - 20);
  f.Save(std::move(earlier), false);
  f.Save(f.NewSlip(1, f.Shop, f.Jiro, 12), false);
  f.Save(f.NewSlip(0, f.Shop, f.Jiro, 13), false);
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  ASSERT_EQ(DoneSlipList->Count(), 2);
  QList<TVesmarSlip*> selected;
  page->FOnDoneSelect = [&](QObject*, TVesmarSlip* slip) { selected << slip; };
  auto rowOf = [&](int customerID) {
    for (int row = 1; row < page->GridDone->RowCount(); ++row)
      if (TVesmarSlip* slip = TFormFront::RowSlip(page->GridDone, row); slip && slip->Customer() &&
                                                                     slip->Customer()->ID() == customerID)
        return row;
    return -1;
  };
  auto click = [&](int row, int col = 3) {
    QTest::mouseClick(page->GridDone->viewport(), Qt::LeftButton, {}, page->GridDone->CellRect(col, row).center());
  };
  ASSERT_EQ(page->FActiveGrid, page->GridInShop);
  click(rowOf(1));
  EXPECT_EQ(page->FActiveGrid, page->GridDone) << "the buttons act on the settled list";
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0]->Customer()->ID(), 1);
  EXPECT_TRUE(selected[0]->LastLoaded);
  EXPECT_TRUE(selected[0]->HistoryLoaded);
  const TVesmarSlipVisitType* cut = selected[0]->VisitTypes()->GetItem(0);
  ASSERT_NE(cut->PreviousSlip(), nullptr);
  EXPECT_EQ(cut->Staff, f.Jiro);
  EXPECT_TRUE(TakeOverPreviousVisit);
  EXPECT_EQ(page->GridDone->Row(), rowOf(1));

  click(rowOf(0), 0);  // on the number cell
  EXPECT_EQ(page->GridDone->Row(), rowOf(0));
  ASSERT_EQ(selected.size(), 2);
  EXPECT_EQ(selected[1]->Customer()->ID(), 0);
  EXPECT_FALSE(selected[1]->LastLoaded);
  EXPECT_FALSE(selected[1]->HistoryLoaded);

  ASSERT_TRUE(Environment->EnabledCustomerInfo);
  Environment->EnabledCustomerInfo = false;
  click(rowOf(1));
  Environment->EnabledCustomerInfo = true;
  EXPECT_EQ(selected.size(), 2) << "no customer panel, nobody told";
  EXPECT_EQ(page->GridDone->Row(), rowOf(1));

  // A press on a settled header sorts that list.
  DoneSortColumn = -1;
  QTest::mouseClick(page->GridDone->viewport(), Qt::LeftButton, {}, page->GridDone->CellRect(1, 0).center());
  EXPECT_EQ(DoneSortColumn, 1);
}

// Drawing: the sorted header column and the header captions, the selected row of the active
// list, the key, name and other-shop cells of both lists, a completed slip's number and a claim.
TEST(FormFrontSelect, CellColours) {
  FrontFixture f;
  auto add = [&](TVesmarSlipList* list, int id, int customer, TShop* shop) {
    auto slip = f.NewSlip(customer, shop, f.Hanako, 10 + id % 10);
    slip->SetID(id);
    list->AddItem(slip.release(), false);
    return list->GetItem(list->Count() - 1);
  };
  add(DoneSlipList, 1, 25, f.Shop);
  add(DoneSlipList, 2, 31, f.Other)->VisitTypes()->GetItem(0)->IsClaim = true;
  add(DoneSlipList, 3, 25, f.Shop)->Completed = true;
  add(InShopSlipList, 11, 25, f.Shop);
  add(InShopSlipList, 12, 31, f.Other);
  add(InShopSlipList, 13, 25, f.Shop);
  FrontNeedsReload = false;
  auto page = NewFrontPage();
  page->resize(900, 500);
  page->show();
  page->SetActiveGrid(page->GridInShop);
  page->RefreshInShop();
  page->SortDone(1);
  ASSERT_EQ(page->GridInShop->Row(), 1);
  QCoreApplication::processEvents();
  const QImage inShop = page->GridInShop->viewport()->grab().toImage();
  const QImage done = page->GridDone->viewport()->grab().toImage();
  auto colourAt = [&](bool inShopGrid, int col, int row) {
    const QRect r = (inShopGrid ? page->GridInShop : page->GridDone)->CellRect(col, row);
    return (inShopGrid ? inShop : done).pixelColor(r.right() - 2, r.top() + 2);
  };
  ASSERT_NE(Environment->Slip.CompletedColor, clGridHeaderGreen);
  struct Row {
    const char* Name;
    bool InShop;
    int Col, Cell;
    TColor Colour;
  };
  const Row rows[] = {
      {"sorted header", false, 1, 0, 0x800000},
      {"other header", false, 3, 0, clGridHeader},
      {"claim visit", false, 5, 2, 0x0000FF},
      {"served visit", false, 5, 1, clWhite},
      {"number", false, 0, 1, clGridHeaderGreen},
      {"completed slip's number", false, 0, 3, Environment->Slip.CompletedColor},
      {"slip number", false, 1, 1, clGridFixedGreen},
      {"other shop", false, 2, 2, clGridFixed},
      {"own shop", false, 2, 1, clGridFixedGreen},
      {"customer ID", false, 3, 1, clGridRowLabel},
      {"name", false, 4, 1, clGridRowLabel},
      {"in-shop selected row", true, 3, 1, clGridCurrentRow},
      {"in-shop number", true, 0, 2, clGridHeaderGreen},
      {"in-shop other shop", true, 1, 2, clGridFixed},
      {"in-shop own shop", true, 1, 3, clGridFixedGreen},
      {"in-shop customer ID", true, 2, 2, clGridFixedGreen},
      {"in-shop name", true, 3, 2, clGridRowLabel},
      {"in-shop in time", true, 5, 2, clWhite},
  };
  for (const Row& r : rows) EXPECT_EQ(colourAt(r.InShop, r.Col, r.Cell), ToQColor(r.Colour)) << r.Name;
  // The header captions white on the sorted column, black on the others; a completed slip's
  // number white.
  auto hasPixel = [&](int col, TColor colour, int row = 0) {
    const QRect r = page->GridDone->CellRect(col, row);
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (done.pixelColor(x, y) == ToQColor(colour)) return true;
    return false;
  };
  EXPECT_TRUE(hasPixel(1, clWhite)) << "sorted header caption";
  EXPECT_TRUE(hasPixel(3, clBlack)) << "other header caption";
  EXPECT_TRUE(hasPixel(0, clWhite, 3)) << "completed slip's number";
  DoneSlipList->Clear();
}

// The first and last pixel columns, counted from the cell's left edge, where something is
// drawn over the cell's fill (its colour at the top right corner), looking at the columns
// from `from` to before `to`; {-1, -1} where nothing is.
std::pair<int, int> FrontInk(const QImage& image, const QRect& cell, int from = 0, int to = 1 << 20) {
  const QColor fill = image.pixelColor(cell.right() - 1, cell.top() + 1);
  int first = -1, last = -1;
  for (int x = cell.left() + from; x <= std::min(cell.right(), cell.left() + to - 1); ++x)
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      if (image.pixelColor(x, y) != fill) {
        if (first < 0) first = x - cell.left();
        last = x - cell.left();
        break;
      }
  return {first, last};
}

// Where the texts sit: names and the technique captions from the left after a blank, a visit
// type's staff 36 (in-shop) or 32 (settled) pixels in, after the nomination mark and the
// customer type's picture right of it; the settled name 18 pixels in and its times from the
// left; the figures and the in-shop time against the right edge. The columns are widened so that either side shows.
TEST(FormFrontSelect, WhereEachCellsTextIsDrawn) {
  FrontFixture f;
  auto waiting = f.NewSlip(25, f.Shop, f.Jiro, 12);
  waiting->SetID(11);
  waiting->VisitTypes()->GetItem(0)->Nominated = true;
  InShopSlipList->AddItem(waiting.release(), false);
  auto settled = f.NewSlip(25, f.Shop, f.Hanako, 10);
  settled->SetID(1);
  settled->VisitTypes()->GetItem(0)->CustomerType = nullptr;  // no picture before the text
  DoneSlipList->AddItem(settled.release(), false);
  FrontNeedsReload = false;
  auto page = NewFrontPage();
  page->resize(1600, 500);
  page->show();
  page->RefreshInShop();
  page->RefreshDone();
  enum Place { Left, Right, From };
  struct Row {
    const char* Name;
    TStringGrid* Grid;
    int Col;
    Place Where;
    int Indent;                 // of From
    std::pair<int, int> Mark;   // what is drawn left of the indent
  };
  const std::pair<int, int> none{-1, -1};
  const Row rows[] = {
      {"in-shop name", page->GridInShop, 3, Left, 0, none},
      {"in-shop in time", page->GridInShop, 5, Right, 0, none},
      {"in-shop nominated cut staff", page->GridInShop, 7, From, 36, {1, 17 + 17}},  // the customer type's right of it
      {"in-shop technique captions", page->GridInShop, page->GridInShop->ColCount() - 1, Left, 0, none},
      {"settled slip number", page->GridDone, 1, Right, 0, none},
      {"settled name", page->GridDone, 4, From, 18, none},
      {"settled cut staff", page->GridDone, 5, From, 32, none},
      {"settled technique sales", page->GridDone, 7, Right, 0, none},
      {"settled in time", page->GridDone, 13, Left, 0, none},
  };
  const int wide = 150;
  for (const Row& r : rows) r.Grid->SetColWidths(r.Col, wide);
  QCoreApplication::processEvents();
  const QImage inShop = page->GridInShop->viewport()->grab().toImage();
  const QImage done = page->GridDone->viewport()->grab().toImage();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    const QRect cell = r.Grid->CellRect(r.Col, 1);
    ASSERT_EQ(cell.width(), wide);
    const QImage& image = r.Grid == page->GridInShop ? inShop : done;
    const auto [first, last] = FrontInk(image, cell, r.Indent);
    ASSERT_GE(first, 0) << "no text";
    if (r.Where == Right) {
      EXPECT_GT(first, wide / 2);
      EXPECT_GT(last, wide - 12);
    } else {
      EXPECT_GT(first, r.Indent);  // after the leading blank
      EXPECT_LT(first, r.Indent + 10);
      EXPECT_LT(last, wide / 2 + r.Indent);
      EXPECT_EQ(FrontInk(image, cell, 0, r.Indent), r.Mark);
    }
  }
  DoneSlipList->Clear();
}

// The next-visit memos of an in-shop customer: one icon for each visible memo that has a
// picture (the first picture too), side by side in column 4; the viewer follows the selected
// customer, a press on those icons shows it, a row without customer tells it nothing.
TEST(FormFrontSelect, NextMemoIconsAndTheViewer) {
  FrontFixture f;
  auto waiting = f.NewSlip(25, f.Shop, f.Jiro, 12);
  waiting->SetID(11);
  for (auto [visible, image] : {std::pair{true, 0}, std::pair{false, 1}, std::pair{true, -1}, std::pair{true, 1}}) {
    auto memo = TCustomerNextMemo::New();
    memo->Visible = visible;
    memo->ImageIndex = image;
    waiting->Customer()->NextMemos()->Add(memo.release());
  }
  InShopSlipList->AddItem(waiting.release(), false);
  FrontNeedsReload = false;
  auto page = NewFrontPage();
  page->resize(1200, 500);
  page->show();
  page->RefreshInShop();
  page->GridInShop->SetColWidths(4, 60);
  QCoreApplication::processEvents();
  const QImage image = page->GridInShop->viewport()->grab().toImage();
  const int icon = FormUtility()->ImageListCustomerNextMemo->Width();
  EXPECT_EQ(FrontInk(image, page->GridInShop->CellRect(4, 1)), std::make_pair(1, 2 * icon)) << "two icons from x 1";

  TCustomer* customer = InShopSlipList->GetItem(0)->Customer();
  QList<std::pair<TCustomer*, bool>> told;
  page->OnShowNextMemos = [&](TCustomer* c, bool show) { told.append({c, show}); };
  auto click = [&](int col) {
    QTest::mouseClick(page->GridInShop->viewport(), Qt::LeftButton, {}, page->GridInShop->CellRect(col, 1).center());
  };
  click(3);
  EXPECT_EQ(told, (QList<std::pair<TCustomer*, bool>>{{customer, false}}));
  click(4);
  EXPECT_EQ(told, (QList<std::pair<TCustomer*, bool>>{{customer, false}, {customer, false}, {customer, true}}));
  told.clear();
  page->SelectInShop(nullptr);
  auto anonymous = TVesmarSlip::New();
  anonymous->SetCustomer(nullptr);
  page->SelectInShop(anonymous.get());
  EXPECT_TRUE(told.isEmpty());
}

// A load of the previous visits that fails (the visit table cannot be read): the take-over
// switch of the slip model is on again for the next slips; the error goes up from the in-shop
// selection, and a press on a settled row writes it to the error log and goes on.
TEST(FormFrontSelect, AFailedLoadOfThePreviousVisitsPutsTheTakeOverBack) {
  FrontFixture f;
  auto waiting = f.NewSlip(25, f.Shop, f.Jiro, 12);
  waiting->SetStatus(1);
  f.Save(std::move(waiting), true);
  f.Save(f.NewSlip(25, f.Shop, f.Jiro, 10), false);
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  ASSERT_EQ(InShopSlipList->Count(), 1);
  ASSERT_EQ(DoneSlipList->Count(), 1);
  page->FOnInShopSelect = page->FOnDoneSelect = [](QObject*, TVesmarSlip*) {};
  f.Folder.Session().ExecNative(F("ALTER TABLE Slip_V RENAME TO Slip_V_Away"));
  EXPECT_ANY_THROW(page->SelectInShop(InShopSlipList->GetItem(0)));
  EXPECT_TRUE(TakeOverPreviousVisit) << "in-shop";
  QTest::mouseClick(page->GridDone->viewport(), Qt::LeftButton, {}, page->GridDone->CellRect(3, 1).center());
  EXPECT_TRUE(TakeOverPreviousVisit) << "settled";
  const QString log = FromCp932(ReadBytes(IncludeTrailingPathDelimiter(Environment->LogDir) + F("VESMAR_Error.log")));
  EXPECT_TRUE(log.contains(F(" [TFormFront.SelectDone]"))) << log.toStdString();
  f.Folder.Session().ExecNative(F("ALTER TABLE Slip_V_Away RENAME TO Slip_V"));
}

// Hover: the header offers the sort, a row with a slip its selection, an empty row nothing.
TEST(FormFrontSelect, HoverHintsAndCursor) {
  FrontFixture f;
  InShopSlipList->AddItem(f.NewSlip(25, f.Shop, f.Jiro, 12).release(), false);
  FrontNeedsReload = false;
  auto page = NewFrontPage();
  page->resize(900, 500);
  page->show();
  page->RefreshInShop();
  page->RefreshDone();
  struct Row {
    const char* Name;
    TStringGrid* Grid;
    int Row;
    QString Hint;
    Qt::CursorShape Cursor;
  };
  const Row rows[] = {
      {"settled header", page->GridDone, 0, U("ここをクリックすると、その項目について並べ変わります"), Qt::PointingHandCursor},
      {"empty settled row", page->GridDone, 1, QString(), Qt::ArrowCursor},
      {"in-shop row", page->GridInShop, 1, U("クリックして選択し、処理を上のボタンから選んでください"), Qt::PointingHandCursor},
  };
  for (const Row& r : rows) {
    const QPointF at = r.Grid->CellRect(3, r.Row).center();
    QMouseEvent move(QEvent::MouseMove, at, r.Grid->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(r.Grid->viewport(), &move);
    EXPECT_EQ(ControlHint(r.Grid), r.Hint) << r.Name;
    EXPECT_EQ(r.Grid->viewport()->cursor().shape(), r.Cursor) << r.Name;
  }
}

// Entering a list makes it the active one; a press on a list's title gives that list the focus.
TEST(FormFrontSelect, FocusChoosesTheActiveList) {
  FrontFixture f;
  FrontNeedsReload = false;
  auto page = NewFrontPage();
  page->resize(900, 500);
  page->show();
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  ASSERT_EQ(page->FActiveGrid, page->GridInShop);
  QFocusEvent enter(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(page->GridDone, &enter);
  EXPECT_EQ(page->FActiveGrid, page->GridDone);
  EXPECT_EQ(page->ButtonDel->Caption(), U("伝票削除"));
  QTest::mousePress(page->LabelInShop, Qt::LeftButton);
  EXPECT_TRUE(page->GridInShop->hasFocus());
  EXPECT_EQ(page->FActiveGrid, page->GridInShop);
  QTest::mousePress(page->LabelDone, Qt::LeftButton);
  EXPECT_TRUE(page->GridDone->hasFocus());
  EXPECT_EQ(page->FActiveGrid, page->GridDone);
  // The pointer crossing the in-shop list does not choose it.
  QEvent crossing(QEvent::Enter);
  QCoreApplication::sendEvent(page->GridInShop, &crossing);
  EXPECT_EQ(page->FActiveGrid, page->GridDone);
}

// "施術中" in the in-shop menu switches the stored status between 1 and 2.
TEST(FormFrontSelect, WorkingSwitchIsStored) {
  FrontFixture f;
  auto waiting = f.NewSlip(25, f.Shop, f.Jiro, 12);
  waiting->SetStatus(1);
  const int id = f.Save(std::move(waiting), true);
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  page->GridInShop->SetRow(1);
  for (int expected : {2, 1}) {
    page->PopupInShopPopup();
    EXPECT_EQ(page->popInShopWorking->isChecked(), expected == 1);
    page->popInShopWorkingClick();
    EXPECT_EQ(f.Folder.Value(F("SELECT Status FROM _Slip WHERE SlipID = ?"), {id}).toInt(), expected);
    EXPECT_EQ(page->GridInShop->Cells(6, 1), GetSlipStatusName(expected));
  }
}

// ---- the lock-folder watch ----------------------------------------------------------------

const QString FrontSharedIni = F("[Database]\r\nDataShared=1\r\n[LockFile]\r\nCheckInterval=50\r\n");

// The child role: another PC settles one slip (walk-in, staff 6) on the parent's folder.
TEST(FormFrontOtherPC, SettlesOneSlip) {
  const QString folder = qEnvironmentVariable("VESMAR_FRONT_CHILD");
  if (folder.isEmpty()) GTEST_SKIP() << "the child role of FormFrontWatch";
  FrontFixture f(FrontSharedIni, folder);
  ASSERT_GT(f.Save(f.NewSlip(0, nullptr, f.Saburo, 14), false), 0);
}

void FrontRunOtherPC(const QString& folder) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(F("VESMAR_FRONT_CHILD"), folder);
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {F("--gtest_filter=FormFrontOtherPC.SettlesOneSlip")});
  ASSERT_TRUE(child.waitForFinished(120000));
  ASSERT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
}

TEST(FormFrontWatch, AnotherPCsSettlementReloadsTheSettledList) {
  FrontFixture f(FrontSharedIni);
  f.Save(f.NewSlip(25, f.Shop, f.Hanako, 10), false);
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  ASSERT_EQ(DoneSlipList->Count(), 1);
  ASSERT_TRUE(page->DMonitorLock->Active());
  FrontRunOtherPC(f.Folder.Path());
  EXPECT_TRUE(WaitUntil([&] {
    TDirMonitor::PollAll();
    return DoneSlipList->Count() == 2;
  }));
  EXPECT_EQ(page->GridDone->RowCount(), 3);
  EXPECT_EQ(page->GridDone->Cells(5, 2), U("鈴木 三郎"));
  EXPECT_EQ(KnownDoneSerial, SharedLockFile->GetDoneSerial());
  EXPECT_TRUE(page->LabelInShop->text().contains(U("最終更新時刻")));

  // Not the active page: no watch.
  page->FormDeactivate();
  EXPECT_FALSE(page->DMonitorLock->Active());
}

TEST(FormFrontWatch, WhileBusyTheChangeWaitsForTheEditorToClose) {
  FrontFixture f(FrontSharedIni);
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  const int known = KnownDoneSerial;
  page->FBusy = true;  // an editor opened by the page is showing
  FrontRunOtherPC(f.Folder.Path());
  page->DMonitorLockChange();
  EXPECT_EQ(DoneSlipList->Count(), 0);
  EXPECT_TRUE(page->FReloadPending);
  EXPECT_EQ(page->FPendingChanges, int(fpcDone));
  EXPECT_EQ(KnownDoneSerial, known);
  page->FBusy = false;  // the editor closed
  // Only the settled list changed: the in-shop list is not reloaded (its slip on screen stays).
  InShopSlipList->AddItem(f.NewSlip(25, f.Shop, f.Jiro, 12).release(), false);
  page->ApplyPendingReload();
  EXPECT_FALSE(page->FReloadPending);
  EXPECT_EQ(InShopSlipList->Count(), 1);
  EXPECT_EQ(DoneSlipList->Count(), 1);
  EXPECT_EQ(page->GridDone->RowCount(), 2);
}

TEST(FormFrontWatch, ThisPCsOwnSaveDoesNotReloadAndAResetCounterDoes) {
  FrontFixture f(FrontSharedIni);
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  f.Save(f.NewSlip(25, f.Shop, f.Hanako, 10), false);  // this PC, outside the page's lists
  page->DMonitorLockChange();
  EXPECT_EQ(DoneSlipList->Count(), 0);

  // Locks.ini replaced by one with a lower counter (cleared on another PC): a change too.
  TSharedLockFile other(SharedLockFile->FileName);
  other.SetDoneSerial(0);
  page->DMonitorLockChange();
  EXPECT_EQ(DoneSlipList->Count(), 1);
  EXPECT_EQ(KnownDoneSerial, 0);
  // A reservation made on another PC: its counter is followed, no list is reloaded.
  other.SetReserveSerial(KnownReserveSerial + 3);
  page->DMonitorLockChange();
  EXPECT_EQ(KnownReserveSerial, other.GetReserveSerial());
}

// Cancelling a visit removes the in-shop slip only once it is gone from the tables.
TEST(FormFrontCheckIn, CancelledVisitLeavesListAndTables) {
  FrontFixture f;
  auto waiting = f.NewSlip(25, f.Shop, f.Jiro, 12);
  waiting->SetStatus(1);
  f.Save(std::move(waiting), true);
  auto page = NewFrontPage();
  ShowPage(page.get(), nullptr);
  ASSERT_EQ(InShopSlipList->Count(), 1);
  page->GridInShop->SetRow(1);
  const int serial = SharedLockFile->GetInShopSerial();
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDel->Click();
  // The question names whose visit it is.
  EXPECT_EQ(f.Dialogs.Last().Text, U("鈴木 一郎 様の来店を取り消します。よろしいですか？"));
  EXPECT_EQ(InShopSlipList->Count(), 0);
  EXPECT_EQ(f.Folder.Value(F("SELECT COUNT(*) FROM _Slip")).toInt(), 0);
  EXPECT_EQ(SharedLockFile->GetInShopSerial(), serial + 1);
}


// An editor that only notes, while it is open, which slip it edits and which one the
// customer panel shows; closed with Cancel.
class TPanelWatchEditor : public TSlipEditorEntry {
 public:
  std::function<void(TVesmarSlip*)> OnEdit;
  bool EditSlip(TVesmarSlip* slip) override {
    if (OnEdit) OnEdit(slip);
    return false;
  }
  bool ShowSlip(TVesmarSlip*) override { return false; }
  void EditSlipList(TVesmarSlipList*) override {}
  bool IsReadOnly() const override { return false; }
  int InShopSlipID() const override { return -1; }
  TStringList* LoadLog() const override { return &Log; }
  bool PointPanelEnabled() const override { return false; }
  TVesmarCardData* GetCardDataOfSlip() const override { return nullptr; }
  mutable TStringList Log;
};

// The customer panel beside the counter shows the customer of the slip being edited, and
// the row chosen with the mouse or the keys: never the customer chosen before (a mix-up of
// one customer's notes beside another's slip).
TEST(FormFrontCustomerPanel, ThePanelShowsTheSlipBeingEditedNeverThePreviousOne) {
  FrontFixture f;
  for (const auto& [customer, hour] : {std::pair{25, 10}, std::pair{31, 11}}) {
    auto slip = f.NewSlip(customer, customer == 31 ? f.Other : f.Shop, f.Jiro, hour);
    slip->SetStatus(1);
    f.Save(std::move(slip), true);
  }
  auto page = NewFrontPage();
  TVesmarSlip* shown = nullptr;
  int shows = 0;
  page->FOnInShopSelect = [&](QObject*, TVesmarSlip* slip) {
    shown = slip;
    ++shows;
  };
  page->FOnDoneSelect = page->FOnInShopSelect;
  TPanelWatchEditor editor;
  page->OnGetSlipEditor = [&editor] { return &editor; };
  ShowPage(page.get(), nullptr);
  page->show();
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  TStringGrid* grid = page->GridInShop;
  ASSERT_EQ(grid->RowCount(), 3);
  const auto name = [](const TVesmarSlip* slip) { return slip && slip->Customer() ? slip->Customer()->GetFullName() : QString(); };

  // The mouse chooses 鈴木, the keys 青木: the panel follows both.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(3, 1).center());
  EXPECT_EQ(name(shown), U("鈴木 一郎"));
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(name(shown), U("青木 花")) << "the row chosen with the keys";

  // 清算 on the row chosen: while the editor is open the panel shows its slip.
  TVesmarSlip* edited = nullptr;
  TVesmarSlip* besideEditor = nullptr;
  editor.OnEdit = [&](TVesmarSlip* slip) {
    edited = slip;
    besideEditor = shown;
  };
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(name(shown), U("鈴木 一郎"));
  grid->SetRow(2);  // chosen without a key or a click: the panel still shows 鈴木
  page->ButtonEdit->Click();
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(besideEditor, edited);
  EXPECT_EQ(name(besideEditor), U("青木 花"));

  // 来店: a new slip in the editor; the panel shows that slip (no customer chosen yet), not
  // the row chosen before.
  page->ButtonAddInShop->Click();
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(besideEditor, edited);
  EXPECT_NE(name(besideEditor), U("青木 花"));
  EXPECT_NE(name(besideEditor), U("鈴木 一郎"));
  // After the editor the panel shows the row chosen, from the list as it is now.
  EXPECT_EQ(shown, TFormFront::RowSlip(grid, grid->Row()));
  EXPECT_GT(shows, 0);
}

// Beside the editor the panel is the one of the slip's own list: an in-shop slip by the
// in-shop panel wherever it stands in the list (the first one too), a settled slip by the
// settled panel whatever its number (number 1 too).
TEST(FormFrontCustomerPanel, TheEditedSlipIsShownByTheListItIsIn) {
  FrontFixture f;
  auto settled = f.NewSlip(25, f.Shop, f.Jiro, 9);
  ASSERT_EQ(f.Save(std::move(settled), false), 1);
  for (const auto& [customer, hour] : {std::pair{25, 10}, std::pair{31, 11}}) {
    auto slip = f.NewSlip(customer, customer == 31 ? f.Other : f.Shop, f.Jiro, hour);
    slip->SetStatus(1);
    f.Save(std::move(slip), true);
  }
  auto page = NewFrontPage();
  QString lastPanel;
  page->FOnInShopSelect = [&](QObject*, TVesmarSlip*) { lastPanel = QStringLiteral("in shop"); };
  page->FOnDoneSelect = [&](QObject*, TVesmarSlip*) { lastPanel = QStringLiteral("settled"); };
  TPanelWatchEditor editor;
  QString besideEditor;
  TVesmarSlip* edited = nullptr;
  editor.OnEdit = [&](TVesmarSlip* slip) {
    edited = slip;
    besideEditor = lastPanel;
  };
  page->OnGetSlipEditor = [&editor] { return &editor; };
  ShowPage(page.get(), nullptr);
  ASSERT_EQ(page->GridInShop->RowCount(), 3);
  ASSERT_EQ(page->GridDone->RowCount(), 2);
  for (int row = 1; row <= 2; ++row) {
    page->SetActiveGrid(page->GridInShop);
    page->GridInShop->SetRow(row);
    lastPanel.clear();
    edited = nullptr;
    page->ButtonEdit->Click();
    ASSERT_NE(edited, nullptr) << row;
    EXPECT_EQ(besideEditor, QStringLiteral("in shop")) << "in-shop row " << row << ", list index "
                                                      << InShopSlipList->IndexOf(edited);
  }
  page->SetActiveGrid(page->GridDone);
  page->GridDone->SetRow(1);
  lastPanel.clear();
  edited = nullptr;
  page->ButtonEdit->Click();
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->ID(), 1);
  EXPECT_EQ(besideEditor, QStringLiteral("settled"));
}

}  // namespace
}  // namespace vesmar::test
