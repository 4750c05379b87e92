// The sales slip: creation values, payments, status, edit lock, completion sections, set
// menus, approaches, the customer copy, the reservation it owns and its text dump.

#include "ModelFixture.h"

#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "platform/rtl/Formats.h"

#include <gtest/gtest.h>

// The front desk's reservation record as far as the slip knows it: a numbered record whose
// destruction frees its own parts. This stand-in counts how often one is freed.
class TReserveItem : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TReserveItem)
 public:
  // Counting in the destructor catches both ways a record can go: being replaced by another and
  // being freed together with its slip.
  ~TReserveItem() override { ++Freed; }
  // One counter is shared by all records and nothing here resets it, so a test that reads it must
  // set it to zero first.
  static int Freed;
  std::unique_ptr<TNumberedObject> Part = TNumberedObject::New();
};
int TReserveItem::Freed = 0;

namespace vesmar::test {
namespace {

class SlipTest : public ModelTest {
 protected:
  // The base SetUp has to run first, because it empties the master lists that the calls below
  // fill. Order matters further down too: the first shop becomes CurrentShop, and the first
  // customer type is the one slips fall back to. The facial category gets the second visit type
  // and no large category, which later tests rely on as the case where no staff or no large
  // category is found.
  void SetUp() override {
    ModelTest::SetUp();
    AddShop(1, QStringLiteral("本店"));
    Beauty = AddVisitType(1, QStringLiteral("美容"));
    Esthe = AddVisitType(2, QStringLiteral("エステ"));
    NewType = AddCustomerType(1, QStringLiteral("新規"));
    Repeat = AddCustomerType(2, QStringLiteral("再来"));
    Fixed = AddCustomerType(3, QStringLiteral("固定"));
    CutLarge = AddLargeCategory(1, QStringLiteral("カット系"));
    ColorLarge = AddLargeCategory(2, QStringLiteral("カラー系"));
    CutCategory = AddCategory(11, QStringLiteral("カット"), Beauty, CutLarge);
    FaceCategory = AddCategory(12, QStringLiteral("フェイシャル"), Esthe);
    GoodsCategory = AddCategory(21, QStringLiteral("ヘアケア"), Beauty, nullptr, 1);
    Cut = AddMenu(100, QStringLiteral("カット"), 3000, CutCategory);
    Facial = AddMenu(101, QStringLiteral("フェイシャル"), 5000, FaceCategory);
    Shampoo = AddMenu(200, QStringLiteral("シャンプー"), 1500, GoodsCategory, 1);
    Sato = AddStaff(1, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    Suzuki = AddStaff(2, QStringLiteral("鈴木"), QStringLiteral("花子"));
  }

  // The line keeps the price of its menu, so the amounts expected later follow from the masters:
  // 3000, 5000 and 1500. The list goes on owning the line.
  TVesmarSlipItem* AddLine(TVesmarSlipItemList* lines, TVesmarMenuItem* menu, int count = 1) {
    TVesmarSlipItem* line = lines->GetItem(lines->AddMenu(menu));
    line->Count = count;
    return line;
  }

  TVisitType *Beauty = nullptr, *Esthe = nullptr;
  TCustomerType *NewType = nullptr, *Repeat = nullptr, *Fixed = nullptr;
  TVesmarLargeCategory *CutLarge = nullptr, *ColorLarge = nullptr;
  TVesmarCategory *CutCategory = nullptr, *FaceCategory = nullptr, *GoodsCategory = nullptr;
  TVesmarMenuItem *Cut = nullptr, *Facial = nullptr, *Shampoo = nullptr;
  TStaff *Sato = nullptr, *Suzuki = nullptr;
};

TEST_F(SlipTest, NewSlip) {
  // The date, the in-time and the tax rate of a new slip all come from the clock, so it is fixed
  // before the slip is made.
  FixedClock clock(EncodeDateTime(2024, 5, 10, 14, 30, 15, 0));
  auto slip = TVesmarSlip::New();
  EXPECT_EQ(slip->ID(), -1);
  EXPECT_TRUE(slip->AutoCalc);
  EXPECT_EQ(slip->Status(), 0);
  EXPECT_EQ(slip->Date, EncodeDate(2024, 5, 10));
  // The time is compared as text to the second, because a time is a fraction of a day and may
  // differ in its last bits.
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss"), slip->InTime), QStringLiteral("14:30:15"));
  ASSERT_NE(slip->Customer(), nullptr);
  EXPECT_TRUE(slip->Customer()->IsShopCustomer());
  EXPECT_EQ(slip->Customer()->FamilyName, QStringLiteral("店舗客"));
  // The copy lets a slip change its customer's caption without touching the shared shop customer.
  EXPECT_NE(slip->Customer(), ShopCustomer);  // its own copy
  EXPECT_EQ(slip->GetCaption(), QStringLiteral("新規伝票 店舗客"));
  EXPECT_EQ(slip->Shop, CurrentShop);
  EXPECT_EQ(slip->TaxRate, 0.10);
  EXPECT_EQ(slip->TaxType, 1);
  EXPECT_EQ(slip->PayMethod, 0);
  // Two visit types in the shop: none enabled; the first gets the shop customer's type.
  ASSERT_EQ(slip->VisitTypes()->Count(), 2);
  EXPECT_FALSE(slip->VisitTypes()->GetItem(0)->GetEnabled());
  EXPECT_FALSE(slip->VisitTypes()->GetItem(1)->GetEnabled());
  EXPECT_EQ(slip->VisitTypes()->GetItem(0)->CustomerType, NewType);
  EXPECT_EQ(slip->VisitTypes()->GetItem(0)->Slip, slip.get());
  EXPECT_EQ(slip->Techs()->Slip, slip.get());

  // One visit type: enabled at creation; [Slip] CustomerTypeOfShopCustomer picks its type.
  ShopVisitTypeList->Remove(Esthe);
  Environment->Slip.CustomerTypeOfShopCustomer = 2;
  auto single = TVesmarSlip::New();
  ASSERT_EQ(single->VisitTypes()->Count(), 1);
  EXPECT_TRUE(single->VisitTypes()->GetItem(0)->GetEnabled());
  EXPECT_EQ(single->VisitTypes()->GetItem(0)->CustomerType, Repeat);
  Environment->Slip.CustomerTypeOfShopCustomer = 9;
  // No customer type has number 9, and the result is then null instead of falling back to the
  // first type. The temporary slip lives until the end of the statement, so its visit type can
  // still be read here.
  EXPECT_EQ(TVesmarSlip::New()->VisitTypes()->GetItem(0)->CustomerType, nullptr);
}

TEST_F(SlipTest, SetDateTakesTheTaxOfThatDay) {
  auto slip = TVesmarSlip::New();
  Environment->OldTaxInfo.TaxType = 2;  // before 2014-04-01 prices included tax
  Environment->NewTaxInfo.TaxType = 1;
  const struct {
    TDateTime date;
    int taxType;
    double rate;
  } rows[] = {{EncodeDate(2000, 1, 1), 2, 0.05},
              {EncodeDate(2014, 3, 31), 2, 0.05},
              {EncodeDate(2014, 4, 1), 1, 0.08},
              {EncodeDate(2019, 10, 1), 1, 0.10}};
  for (const auto& r : rows) {
    // The rows sit on both sides of the change: 2014-03-31 still gives the old tax type and 5%,
    // the next day gives the new type and 8%. On 2019-10-01 only the rate moves, to 10%.
    slip->SetDate(r.date);
    EXPECT_EQ(slip->Date, r.date);
    EXPECT_EQ(slip->TaxType, r.taxType) << DateToStr(r.date).toStdString();
    EXPECT_EQ(slip->TaxRate, r.rate) << DateToStr(r.date).toStdString();
  }
  // A stored slip keeps its own values when the settings change later.
  Environment->NewTaxInfo.TaxType = 2;
  // SetDate copies the type into the slip, so a later change of the setting has no effect until a
  // date is set again.
  EXPECT_EQ(slip->TaxType, 1);
}

// The total is the price plus 8% tax cut to yen, 5734 + 458 = 6192. With adjusting on, pay method
// 0 clears the card and puts the total less the voucher into cash, 6192 - 1000 = 5192. Method 1
// leaves the cash and puts the rest on the card, 6192 - 2000 = 4192. On a total that is not
// negative the adjusted amount stops at zero, while a refund may make it negative: -1080 - 500 =
// -1580.
TEST_F(SlipTest, CheckPayment) {
  const struct {
    const char* name;
    const char* total;  // one technique line; tax excluded 8%, truncated
    int payMethod;
    const char* gift;
    const char* cash;
    const char* card;
    bool adjust;
    bool result;
    const char* cashAfter;
    const char* cardAfter;
    bool second;
  } rows[] = {
      {"cash takes the rest after the voucher", "5734", 0, "1000", "0", "0", true, false, "5192", "0", true},
      {"without adjust nothing changes", "5734", 0, "1000", "0", "0", false, false, "0", "0", false},
      {"balanced", "5734", 0, "0", "6192", "0", true, true, "6192", "0", true},
      {"cash clears the card", "5734", 0, "0", "100", "200", true, false, "6192", "0", true},
      {"card takes the rest after cash", "5734", 1, "0", "2000", "0", true, false, "2000", "4192", true},
      // Payments that already exceed the total are not pushed below zero.
      {"voucher above the total", "5734", 0, "7000", "0", "0", true, false, "0", "0", false},
      {"cash above the total", "5734", 1, "0", "7000", "100", true, false, "7000", "0", false},
      {"refund paid back in cash", "-1000", 0, "0", "0", "0", true, false, "-1080", "0", true},
      {"refund rest on the card", "-1000", 1, "0", "500", "0", true, false, "500", "-1580", true},
      {"voucher on a slip of 0", "0", 0, "100", "0", "0", true, false, "0", "0", false},
  };
  for (const auto& r : rows) {
    auto slip = TVesmarSlip::New();
    // The tax is set by hand because a new slip takes the type and rate of the day the test runs.
    slip->TaxType = 1;
    slip->TaxRate = 0.08;
    AddLine(slip->Techs(), Cut)->Price = Yen(r.total);
    slip->SetPayMethod(r.payMethod);
    slip->SetSpecialOff(Yen(r.gift));
    slip->SetCashSales(Yen(r.cash));
    slip->SetCardSales(Yen(r.card));
    // The result tells whether the payments matched before any adjusting, so it is false even when
    // the call itself has just balanced them.
    EXPECT_EQ(slip->CheckPayment(r.adjust), r.result) << r.name;
    EXPECT_EQ(slip->GetCashSales(), Yen(r.cashAfter)) << r.name;
    EXPECT_EQ(slip->GetCardSales(), Yen(r.cardAfter)) << r.name;
    // The second call changes nothing and shows whether the first one left the slip balanced. It
    // stays false where voucher or cash alone exceed the total, since those amounts are not
    // reduced.
    EXPECT_EQ(slip->CheckPayment(false), r.second) << r.name;
  }
}

TEST_F(SlipTest, PayMethodTextsAndNames) {
  const struct {
    const char *cash, *card, *gift, *text;
  } rows[] = {
      {"1000", "500", "500", "現/カ/券"},
      {"1000", "0", "0", "現金"},
      {"0", "800", "0", "カード"},
      {"0", "0", "500", "商品券"},
      {"0", "0", "0", ""},
      {"1000", "0", "1", "現金/券"},
      {"-100", "0", "0", ""},
  };
  // One slip serves all rows, which works because every row sets all three amounts. Only amounts
  // above zero are named, so -100 in cash gives an empty text. A method on its own gets its full
  // name, while all three together are cut to one character each.
  auto slip = TVesmarSlip::New();
  for (const auto& r : rows) {
    slip->SetCashSales(Yen(r.cash));
    slip->SetCardSales(Yen(r.card));
    slip->SetSpecialOff(Yen(r.gift));
    EXPECT_EQ(slip->GetPayMethodText(), QString::fromUtf8(r.text)) << r.text;
  }
  Environment->Slip.GiftCaption = QStringLiteral("ギフト券");
  slip->SetCashSales(0);
  // Only the voucher may be left for the configured caption to appear alone. The card is already
  // zero from the last row, so a new last row must keep it so.
  slip->SetSpecialOff(500);
  EXPECT_EQ(slip->GetPayMethodText(), QStringLiteral("ギフト券"));

  slip->ReceivedMoney = 10000;
  slip->SetCashSales(6192);
  // The change is the money received less the cash part, 10000 - 6192.
  EXPECT_EQ(slip->GetChange(), Yen("3808"));

  EXPECT_EQ(GetPayMethodName(0, true), QStringLiteral("現金"));
  EXPECT_EQ(GetPayMethodName(1, true), QStringLiteral("クレジットカード"));
  EXPECT_EQ(GetPayMethodName(1, false), QStringLiteral("カード"));
  EXPECT_EQ(GetPayMethodName(2, true), QString());
  TStringList names;
  // The old entry shows that the list is emptied before it is filled.
  names.Add(QStringLiteral("old"));
  EXPECT_EQ(FillPayMethodNames(&names), 2);
  EXPECT_EQ(names.Text(), QStringLiteral("現金\r\nクレジットカード\r\n"));
  // The object slot of each name carries the pay method number cast to a pointer, so it must be
  // read back as an integer and never followed.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(names.Objects(1)), 1);

  const char* status[] = {"来店処理中", "施術待ち", "施術中", "清算済", "編集中", "完了"};
  for (int s = 0; s <= 5; ++s) EXPECT_EQ(GetSlipStatusName(s), QString::fromUtf8(status[s]));
  // Numbers outside 0 to 5 give a question mark, so an unknown status still has a text to show.
  EXPECT_EQ(GetSlipStatusName(6), QStringLiteral("？"));
  EXPECT_EQ(GetSlipStatusName(-1), QStringLiteral("？"));
}

TEST_F(SlipTest, StatusChangesAndTimes) {
  FixedClock clock(EncodeDateTime(2024, 5, 10, 10, 0, 0, 0));
  auto slip = TVesmarSlip::New();
  slip->InTime = EncodeTime(9, 40, 0, 0);
  int calls = 0;
  slip->OnStatusChange = [&calls, &slip](TObject* sender) {
    EXPECT_EQ(sender, slip.get());
    ++calls;
  };
  // The event fires only when the status really changes, so the second identical call must leave
  // the counter at 1.
  slip->SetStatus(1);
  slip->SetStatus(1);  // unchanged: no event
  EXPECT_EQ(calls, 1);
  {
    FixedClock later(EncodeDateTime(2024, 5, 10, 10, 15, 0, 0));
    slip->SetStatus(2);
  }
  EXPECT_EQ(calls, 2);
  // Entering status 2 stamps both times with the present moment, so the treatment begins with a
  // length of zero.
  EXPECT_EQ(slip->StartTime, EncodeDateTime(2024, 5, 10, 10, 15, 0, 0));
  EXPECT_EQ(slip->EndTime, slip->StartTime);
  slip->OutTime = EncodeTime(11, 0, 0, 0);
  // Waiting runs from 9:40 to 10:15, service from 10:15 to 11:00, and the stay from 9:40 to 11:00.
  // StartTime carries a date while InTime and OutTime are bare times here, so only hours and
  // minutes are compared.
  EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn"), slip->GetWaitingTime()), QStringLiteral("0:35"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn"), slip->GetServiceTime()), QStringLiteral("0:45"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn"), slip->GetStayTime()), QStringLiteral("1:20"));
  slip->SetStatus(3);
  EXPECT_EQ(slip->StartTime, EncodeDateTime(2024, 5, 10, 10, 15, 0, 0));  // only status 2 sets it
}

// Status is checked first: slips waiting or in treatment are not locked whatever the settings or
// the stored flag say. Lock type 1 then answers with the stored flag, 2 applies the time rule, 3
// locks once the slip is settled, and the other types tried lock nothing. Under the time rule 0
// locks once the slip's day is over, 1 counts hours from the start of that day, 2 counts days, and
// 3 waits for a clock time on the following day.
TEST_F(SlipTest, EditLock) {
  const TDateTime now = EncodeDateTime(2024, 5, 10, 13, 0, 0, 0);
  const TDateTime today = EncodeDate(2024, 5, 10), yesterday = EncodeDate(2024, 5, 9);
  const struct {
    const char* name;
    int lockType, timeLockType, hours, days;
    // The lock time is a fraction of a day, so 0.5 is 12:00 and 14.0 / 24 is 14:00. With the clock
    // at 13:00 the first has passed and the second has not.
    TDateTime lockTime, date;
    int status;
    bool stored, expected;
  } rows[] = {
      {"in treatment never locked", 3, 0, 24, 1, 0.5, yesterday, 2, true, false},
      {"waiting never locked", 2, 0, 24, 1, 0.5, yesterday, 1, true, false},
      {"lock type 0", 0, 0, 24, 1, 0.5, yesterday, 3, true, false},
      {"unknown lock type", 9, 0, 24, 1, 0.5, yesterday, 3, true, false},
      {"stored lock on", 1, 0, 24, 1, 0.5, today, 3, true, true},
      {"stored lock off", 1, 0, 24, 1, 0.5, yesterday, 5, false, false},
      {"by day: yesterday", 2, 0, 24, 1, 0.5, yesterday, 3, false, true},
      {"by day: today", 2, 0, 24, 1, 0.5, today, 3, false, false},
      {"24 hours from yesterday", 2, 1, 24, 1, 0.5, yesterday, 3, false, true},
      {"37 hours: from this hour", 2, 1, 37, 1, 0.5, yesterday, 3, false, true},
      {"38 hours: not yet", 2, 1, 38, 1, 0.5, yesterday, 4, false, false},
      {"1 day from yesterday", 2, 2, 24, 1, 0.5, yesterday, 3, false, true},
      {"1 day from today", 2, 2, 24, 1, 0.5, today, 3, false, false},
      {"2 days from yesterday", 2, 2, 24, 2, 0.5, yesterday, 3, false, false},
      {"next day 12:00", 2, 3, 24, 1, 0.5, yesterday, 3, false, true},
      {"next day 14:00", 2, 3, 24, 1, 14.0 / 24, yesterday, 3, false, false},
      {"next day from today", 2, 3, 24, 1, 0.5, today, 3, false, false},
      {"unknown time lock", 2, 7, 24, 1, 0.5, yesterday, 3, true, false},
      {"once sent: settled", 3, 0, 24, 1, 0.5, today, 3, false, true},
      {"once sent: finished", 3, 0, 24, 1, 0.5, today, 5, false, true},
  };
  FixedClock clock(now);
  for (const auto& r : rows) {
    Environment->Slip.LockType = static_cast<uint8_t>(r.lockType);
    Environment->Slip.TimeLockType = static_cast<uint8_t>(r.timeLockType);
    Environment->Slip.LockHours = r.hours;
    Environment->Slip.LockDays = r.days;
    Environment->Slip.LockTime = r.lockTime;
    auto slip = TVesmarSlip::New();
    slip->SetDate(r.date);
    slip->SetStatus(r.status);
    slip->IsLocked = r.stored;
    // With false the answer is only worked out, and with true it is also written to IsLocked. The
    // order of the four checks matters, because after the second call the stored value is gone.
    EXPECT_EQ(slip->UpdateLocked(false), r.expected) << r.name;
    EXPECT_EQ(slip->IsLocked, r.stored) << r.name;
    EXPECT_EQ(slip->UpdateLocked(true), r.expected) << r.name;
    EXPECT_EQ(slip->IsLocked, r.expected) << r.name;
  }
  // To the millisecond: 37 hours from yesterday's start lock at 13:00, not at 12:59:59.999.
  Environment->Slip.LockType = 2;
  Environment->Slip.TimeLockType = 1;
  Environment->Slip.LockHours = 37;
  // 37 hours are 37/24 of a day, which has no exact binary form, so a plain comparison could miss
  // the limit by a hair. The two moments are one millisecond apart to pin down that the limit
  // itself already locks.
  for (const auto& [at, locked] : {std::pair{EncodeDateTime(2024, 5, 10, 12, 59, 59, 999), false},
                                   std::pair{EncodeDateTime(2024, 5, 10, 13, 0, 0, 0), true}}) {
    FixedClock moment(at);
    auto slip = TVesmarSlip::New();
    slip->SetDate(yesterday);
    slip->SetStatus(3);
    EXPECT_EQ(slip->UpdateLocked(false), locked) << FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), at).toStdString();
  }
}

TEST_F(SlipTest, CompletionSections) {
  auto work = TVesmarWork::NewWithID(5, QStringLiteral("ブロー"));
  // The work must be in the list before the slip is made, because the new slip is expected to have
  // one entry of its own for it in the check of section 4.
  WorkList->AddItem(work.release(), false);
  FixedClock clock(EncodeDateTime(2024, 5, 10, 10, 0, 0, 0));
  auto slip = TVesmarSlip::New();
  TVesmarSlipVisitType* beauty = slip->VisitTypes()->GetItem(0);
  TVesmarSlipVisitType* esthe = slip->VisitTypes()->GetItem(1);

  EXPECT_TRUE(slip->IsSectionCompleted(0));
  // Asking also records the answer in CompletedSections, so the query is not free of side effects.
  EXPECT_TRUE(slip->CompletedSections[0]);
  // Section 1 needs at least one enabled visit type and a staff member on each enabled one.
  // Enabling the second type therefore opens the section again until it too has its staff.
  EXPECT_FALSE(slip->IsSectionCompleted(1));  // no visit type enabled
  beauty->SetEnabled(true);
  EXPECT_FALSE(slip->IsSectionCompleted(1));
  beauty->SetStaff(Sato);
  EXPECT_TRUE(slip->IsSectionCompleted(1));
  esthe->SetEnabled(true);
  EXPECT_FALSE(slip->IsSectionCompleted(1));
  esthe->SetStaff(Suzuki);
  EXPECT_TRUE(slip->IsSectionCompleted(1));

  // Section 2 asks for a sales line. A goods line is enough here, and further down a technique
  // line does the same.
  EXPECT_FALSE(slip->IsSectionCompleted(2));
  AddLine(slip->Items(), Shampoo);
  EXPECT_TRUE(slip->IsSectionCompleted(2));

  TVesmarApproachItem* approach = slip->Approaches()->AddMenuItem(Cut);
  EXPECT_FALSE(slip->IsSectionCompleted(3));
  // An approach with no staff member keeps section 3 open, and the same holds for works and
  // section 4 below.
  approach->Staff = Sato;
  EXPECT_TRUE(slip->IsSectionCompleted(3));

  ASSERT_EQ(slip->Works()->Count(), 1);
  EXPECT_FALSE(slip->IsSectionCompleted(4));
  slip->Works()->GetItem(0)->Staff = Suzuki;
  EXPECT_TRUE(slip->IsSectionCompleted(4));

  beauty->NextDate = EncodeDate(2024, 6, 10);
  // Each enabled visit type needs a next date strictly later than the slip's day, so the tenth
  // fails against a slip of the tenth and the eleventh passes.
  esthe->NextDate = EncodeDate(2024, 5, 10);  // not after the slip date
  EXPECT_FALSE(slip->IsSectionCompleted(5));
  esthe->NextDate = EncodeDate(2024, 5, 11);
  EXPECT_TRUE(slip->IsSectionCompleted(5));
  // Section numbers past 5 answer false instead of reading beyond the stored sections.
  EXPECT_FALSE(slip->IsSectionCompleted(6));

  slip->AssignCustomer(nullptr);
  EXPECT_FALSE(slip->IsSectionCompleted(0));
  // Only the section just asked about is written anew. The others keep the true answers recorded
  // earlier in this test.
  for (int s = 0; s <= 5; ++s) EXPECT_EQ(slip->CompletedSections[static_cast<size_t>(s)], s != 0) << s;

  // A summary-loaded slip answers from the stored sections.
  slip->SummaryLoaded = true;
  // The stored values contradict the slip on purpose: section 0 is true without a customer, and
  // sections 1 and 2 are false despite the staff and the line. That shows the lines are not
  // consulted.
  slip->CompletedSections = {true, false, false, false, false, true};
  EXPECT_TRUE(slip->IsSectionCompleted(0));
  EXPECT_FALSE(slip->IsSectionCompleted(1));
  EXPECT_FALSE(slip->IsSectionCompleted(2));
  EXPECT_TRUE(slip->IsSectionCompleted(5));
  // ... and a claim slip counts sections 2, 3 and 4 as done either way.
  beauty->IsClaim = true;
  EXPECT_TRUE(slip->IsSectionCompleted(2));
  EXPECT_TRUE(slip->IsSectionCompleted(3));
  EXPECT_TRUE(slip->IsSectionCompleted(4));
  EXPECT_FALSE(slip->IsSectionCompleted(1));

  auto claim = TVesmarSlip::New();
  // One claim among the visit types makes the whole slip a claim, even though this one is the
  // second and is not enabled.
  claim->VisitTypes()->GetItem(1)->IsClaim = true;
  for (int s = 2; s <= 4; ++s) EXPECT_TRUE(claim->IsSectionCompleted(s)) << s;
  EXPECT_TRUE(claim->IsClaim());

  // IsCompleted: the stored flag, or with [Slip] CompletedType 2 the chosen sections.
  auto fresh = TVesmarSlip::New();
  EXPECT_FALSE(fresh->IsCompleted());
  fresh->SetCompleted(true);
  EXPECT_TRUE(fresh->IsCompleted());
  fresh->SetCompleted(false);
  Environment->Slip.CompletedType = 2;
  Environment->Slip.CompletedCheckSections.Clear();
  // The stored flag is false at this point and no longer counts. With no section chosen there is
  // nothing left to fail, so the slip is completed.
  EXPECT_TRUE(fresh->IsCompleted());
  Environment->Slip.CompletedCheckSections = TIntSet{0, 2};
  // The customer section is met, as a new slip has the shop customer, but section 2 lacks a line
  // until the technique is added below.
  EXPECT_FALSE(fresh->IsCompleted());
  AddLine(fresh->Techs(), Cut);
  EXPECT_TRUE(fresh->IsCompleted());
  Environment->Slip.CompletedCheckSections = TIntSet{5};  // no next date: not completed
  EXPECT_FALSE(fresh->IsCompleted());
}

// Cost holds the regular price of a member and Price its price within the set. The line shows the
// higher of the two and takes the difference off, so its net is the set price: 5000 - 1000 = 4000.
// Where the set price is higher, 3000 against 4000, the line shows 4000 with no discount instead
// of a negative one.
TEST_F(SlipTest, SetMenuLinesNetTheSetPrice) {
  auto set = TVesmarSetMenu::NewWithID(7, QStringLiteral("カット＋ケア"));
  const struct {
    TVesmarMenuItem* master;
    const char *regular, *inSet, *price, *off;
  } members[] = {{Cut, "5000", "4000", "5000", "1000"},
                 {Facial, "3000", "4000", "4000", "0"},
                 {Shampoo, "1500", "1500", "1500", "0"}};
  for (const auto& m : members) {
    TVesmarMenuItem* member = static_cast<TVesmarMenuItem*>(set->Menus()->AddItem(m.master, true));
    member->Cost = Yen(m.regular);
    member->Price = Yen(m.inSet);
  }
  auto slip = TVesmarSlip::New();
  EXPECT_EQ(slip->AddSetMenu(set.get()), 3);
  ASSERT_EQ(slip->Techs()->Count(), 2);
  ASSERT_EQ(slip->Items()->Count(), 1);
  // The lines are gathered in the order of the members table, two techniques and then the item, so
  // one index serves both. Adding a goods member before a technique would break that match.
  TVesmarSlipItem* lines[] = {slip->Techs()->GetItem(0), slip->Techs()->GetItem(1),
                              slip->Items()->GetItem(0)};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i]->Price, Yen(members[i].price)) << i;
    EXPECT_EQ(lines[i]->Off, Yen(members[i].off)) << i;
    EXPECT_EQ(lines[i]->GetNetAmount(), Yen(members[i].inSet)) << i;
    EXPECT_EQ(lines[i]->SetMenu, set.get()) << i;
    EXPECT_EQ(lines[i]->ID(), members[i].master->ID()) << i;
  }
  // No set means no lines and a count of 0.
  EXPECT_EQ(slip->AddSetMenu(nullptr), 0);
}

TEST_F(SlipTest, CustomerCopyNamesAndKeys) {
  FixedClock clock(EncodeDateTime(2024, 5, 10, 9, 5, 7, 0));
  auto slip = TVesmarSlip::New();
  // The shop customer: a free caption and the in-time in the key (fourteen digits).
  slip->SetCustomerCaption(QStringLiteral("飛び込みのお客様"));
  EXPECT_EQ(slip->GetCustomerName(), QStringLiteral("飛び込みのお客様"));
  // The shop customer has no number of its own to tell its slips apart, so the time 09:05:07
  // follows the date in the key.
  EXPECT_EQ(slip->GetDateCustomerKey(), QStringLiteral("20240510090507"));

  auto customer = TCustomer::NewWithID(123, QString());
  customer->FamilyName = QStringLiteral("山田");
  customer->FirstName = QStringLiteral("花子");
  slip->AssignCustomer(customer.get());
  EXPECT_NE(slip->Customer(), customer.get());
  EXPECT_EQ(slip->GetCustomerName(), QStringLiteral("山田 花子"));
  // A real customer's number follows the date without padding: 20240510 and 123. The length of the
  // key therefore varies with the number.
  EXPECT_EQ(slip->GetDateCustomerKey(), QStringLiteral("20240510123"));
  auto first = TCustomer::NewWithID(1, QString());
  slip->AssignCustomer(first.get());
  EXPECT_EQ(slip->GetDateCustomerKey(), QStringLiteral("202405101")) << "customer 1 is a customer like any other";
  slip->AssignCustomer(customer.get());
  // A slip whose number is still -1 is captioned as new. Once SetID gives it a number, that number
  // takes the place of the wording.
  EXPECT_EQ(slip->GetCaption(), QStringLiteral("新規伝票 山田 花子"));
  slip->SetID(58);
  EXPECT_EQ(slip->GetCaption(), QStringLiteral("伝票 No.58 山田 花子"));
  slip->SetCustomerCaption(QStringLiteral("x"));  // not the shop customer: ignored
  EXPECT_EQ(slip->GetCustomerName(), QStringLiteral("山田 花子"));

  slip->SetCustomer(nullptr);
  // Without a customer the caption ends after the number, with no trailing space, and the name is
  // empty.
  EXPECT_EQ(slip->GetCaption(), QStringLiteral("伝票 No.58"));
  EXPECT_EQ(slip->GetCustomerName(), QString());
}

TEST_F(SlipTest, CustomerTypesAndAttributes) {
  // The day and month must match the birthday set below, 10 June, for the birthday memo to appear.
  FixedClock clock(EncodeDateTime(2024, 6, 10, 9, 0, 0, 0));
  auto slip = TVesmarSlip::New();
  TVesmarSlipVisitType* beauty = slip->VisitTypes()->GetItem(0);
  TVesmarSlipVisitType* esthe = slip->VisitTypes()->GetItem(1);
  beauty->CustomerType = nullptr;
  EXPECT_EQ(slip->GetCustomerType(), NewType);  // none set: the first type
  esthe->CustomerType = Repeat;
  // The first visit type has no customer type, so the one of the second is used, although neither
  // is enabled.
  EXPECT_EQ(slip->GetCustomerType(), Repeat);
  // The result is returned and also stored in IsNewCustomer.
  EXPECT_FALSE(slip->UpdateIsNewCustomer());
  EXPECT_FALSE(slip->IsNewCustomer);
  esthe->CustomerType = NewType;
  EXPECT_TRUE(slip->UpdateIsNewCustomer());

  auto reason = TNumberedObject::NewWithID(3, QStringLiteral("紹介"));
  auto rank = TNumberedObject::NewWithID(4, QStringLiteral("ゴールド"));
  auto customer = TCustomer::NewWithID(9, QString());
  customer->Reason = reason.get();
  customer->Rank = rank.get();
  customer->Birthday = EncodeDate(1990, 6, 10);
  slip->AssignCustomer(customer.get());
  slip->TakeCustomerAttributes();
  EXPECT_EQ(slip->Reason, reason.get());
  // Reason and rank are passed on as pointers to the same records, which the test keeps owning.
  EXPECT_EQ(slip->CustomerRank, rank.get());
  EXPECT_EQ(slip->Customer()->NextMemos()->Count(), 1);  // birthday today

  slip->IsNewCustomer = false;
  slip->Reason = nullptr;
  slip->Customer()->NextMemos()->Clear();
  slip->IsLastSlip = true;
  // With IsNewCustomer off and IsLastSlip on, neither the reason nor the birthday memo comes back.
  // Both were cleared just above, so anything found here would be newly added.
  slip->TakeCustomerAttributes();
  EXPECT_EQ(slip->Reason, nullptr);
  EXPECT_EQ(slip->Customer()->NextMemos()->Count(), 0);
}

// Approaches get their staff from the visit type of their menu. Only the first type is enabled and
// staffed, so the haircut and the shampoo can be linked while the facial, which belongs to the
// second, cannot.
TEST_F(SlipTest, ApproachesAndMainStaff) {
  auto slip = TVesmarSlip::New();
  TVesmarSlipVisitType* beauty = slip->VisitTypes()->GetItem(0);
  beauty->SetEnabled(true);
  beauty->SetStaff(Sato);
  TVesmarSlipItem* cut = AddLine(slip->Techs(), Cut);
  cut->Off = 300;
  TVesmarSlipItem* facial = AddLine(slip->Techs(), Facial);
  TVesmarSlipItem* shampoo = AddLine(slip->Items(), Shampoo, 2);
  TVesmarApproachItem* apCut = slip->Approaches()->AddMenuItem(Cut);
  TVesmarApproachItem* apFacial = slip->Approaches()->AddMenuItem(Facial);  // esthe: no staff
  TVesmarApproachItem* apShampoo = slip->Approaches()->AddMenuItem(Shampoo);

  // With true only approaches without staff are linked, and the return value counts those linked.
  // The sales are the net of the matching line, 3000 - 300 = 2700.
  EXPECT_EQ(slip->LinkTechApproaches(true), 1);
  EXPECT_EQ(apCut->Staff, Sato);
  EXPECT_EQ(apCut->ApSales, Yen("2700"));
  EXPECT_EQ(apFacial->Staff, nullptr);
  EXPECT_EQ(slip->LinkItemApproaches(true), 1);
  EXPECT_EQ(apShampoo->Staff, Sato);
  // Goods take over the units as well: two at 1500 make 3000 and a count of 2.
  EXPECT_EQ(apShampoo->ApSales, Yen("3000"));
  EXPECT_EQ(apShampoo->ApCount, 2);

  apCut->Staff = Suzuki;
  EXPECT_EQ(slip->LinkTechApproaches(true), 0);  // already linked ones are kept
  EXPECT_EQ(apCut->Staff, Suzuki);
  // With false an approach that already has staff is linked again, so the choice made by hand is
  // replaced by the visit type's staff.
  EXPECT_EQ(slip->LinkTechApproaches(false), 1);
  EXPECT_EQ(apCut->Staff, Sato);

  cut->Off = 0;
  shampoo->Count = 3;
  // This refreshes sales and counts from the lines for all three, including the facial that has no
  // staff and was skipped by the linking.
  EXPECT_EQ(slip->UpdateApproachSales(), 3);
  EXPECT_EQ(apCut->ApSales, Yen("3000"));
  EXPECT_EQ(apFacial->ApSales, Yen("5000"));
  EXPECT_EQ(apShampoo->ApCount, 3);

  const struct {
    int mode;
    bool tech, item;
  } modes[] = {{0, false, false}, {1, true, true}, {2, true, false}, {3, false, true}};
  for (const auto& m : modes) {
    // The staff slots are emptied for every mode, otherwise a name set by the previous mode would
    // pass for a result of this one.
    cut->ClearStaffs();
    facial->ClearStaffs();
    shampoo->ClearStaffs();
    Environment->StaffDistribution.ApplyMainStaffToFirst = static_cast<uint8_t>(m.mode);
    slip->ApplyMainStaffToLines();
    EXPECT_EQ(cut->Staffs[0], m.tech ? Sato : nullptr) << m.mode;
    EXPECT_EQ(facial->Staffs[0], nullptr) << m.mode;  // its visit type is not enabled
    EXPECT_EQ(shampoo->Staffs[0], m.item ? Sato : nullptr) << m.mode;
    // Only the first slot is filled, so a technique line has one staff member or none.
    EXPECT_EQ(cut->GetStaffCount(), m.tech ? 1 : 0) << m.mode;
  }
}

TEST_F(SlipTest, LineCountsAndLargeCategories) {
  auto slip = TVesmarSlip::New();
  AddLine(slip->Techs(), Cut);
  AddLine(slip->Techs(), Cut);
  AddLine(slip->Techs(), Facial);  // a category without large category
  TVesmarSlipItem* loose = slip->Techs()->GetItem(slip->Techs()->AddMenu(Cut));
  loose->SetCategory(nullptr);  // a line without category is skipped
  // Four technique lines exist, but the facial has no large category and the last line no category
  // at all, which leaves the two haircuts.
  EXPECT_EQ(slip->CountTechsInLargeCategory(1), 2);
  EXPECT_EQ(slip->CountTechsInLargeCategory(2), 0);
  EXPECT_EQ(slip->CountItemsInLargeCategory(1), 0);
  slip->CountTechsByLargeCategory();
  EXPECT_EQ(slip->LargeCategoryCounts()->GetValue(CutLarge), 2);
  EXPECT_EQ(slip->LargeCategoryCounts()->GetValue(ColorLarge), 0);
  EXPECT_EQ(slip->LargeCategoryCounts()->Total()->Value, 1);

  EXPECT_TRUE(slip->HasTechs());
  // HasTechs stores the number of lines as it answers. The line without a category is left out of
  // the category counts but is included here.
  EXPECT_EQ(slip->TechCount, 4);
  EXPECT_FALSE(slip->HasItems());
  slip->SummaryLoaded = true;
  slip->TechCount = 0;
  slip->ItemCount = 2;
  // A summary-loaded slip answers from the stored counts, so the four technique lines still
  // present are ignored and two goods are reported without a single goods line.
  EXPECT_FALSE(slip->HasTechs());
  EXPECT_TRUE(slip->HasItems());
  slip->ItemCount = 0;
  EXPECT_FALSE(slip->HasItems());
  EXPECT_FALSE(TVesmarSlip::New()->HasTechs());
}

TEST_F(SlipTest, LinesByStoredNumberCategoryAndCopy) {
  auto slip = TVesmarSlip::New();
  TVesmarSlipItemList* lines = slip->Techs();
  TVesmarSlipItem* first = AddLine(lines, Cut);
  TVesmarSlipItem* second = AddLine(lines, Cut, 3);
  TVesmarSlipItem* unstored = AddLine(lines, Cut);
  first->No = 0;  // stored lines are numbered from 0
  second->No = 1;
  EXPECT_EQ(lines->FindByNo(0), first);
  EXPECT_EQ(lines->FindByNo(1), second);
  EXPECT_EQ(lines->FindByNo(-1), nullptr);  // not the line that is not stored yet
  EXPECT_EQ(unstored->No, -1);
  EXPECT_EQ(lines->FindByNo(2), nullptr);

  EXPECT_TRUE(lines->HasCategory(CutCategory));
  EXPECT_FALSE(lines->HasCategory(FaceCategory));
  // A null category matches nothing instead of finding a line that has none.
  EXPECT_FALSE(lines->HasCategory(nullptr));

  second->Off = 250;
  second->Staffs[0] = Suzuki;
  unstored->Assign(second);
  EXPECT_EQ(unstored->Count, 3);
  EXPECT_EQ(unstored->Off, Currency(250));
  // Assign copies the stored number along with the content, so two lines of the list now carry
  // number 1. Code that copies a line to add a new one has to reset it.
  EXPECT_EQ(unstored->No, 1);
  EXPECT_EQ(unstored->Staffs[0], Suzuki);
}

TEST_F(SlipTest, LastVisitSlipAndFirstEnabledVisitType) {
  auto slip = TVesmarSlip::New();
  EXPECT_EQ(slip->GetFirstEnabledVisitType(), nullptr);
  slip->VisitTypes()->GetItem(1)->SetEnabled(true);
  EXPECT_EQ(slip->GetFirstEnabledVisitType(), slip->VisitTypes()->GetItem(1));
  EXPECT_EQ(slip->GetLastVisitSlip(), nullptr);
  auto older = TVesmarSlip::New();
  older->SetDate(EncodeDate(2023, 1, 5));
  auto newer = TVesmarSlip::New();
  newer->SetDate(EncodeDate(2023, 3, 5));
  // The slip is moved into the visit type below, which then owns it, so a plain pointer is kept
  // for the comparison.
  TVesmarSlip* newerRaw = newer.get();
  slip->VisitTypes()->GetItem(0)->SetPreviousSlip(std::move(older));
  slip->VisitTypes()->GetItem(1)->SetPreviousSlip(std::move(newer));
  // The later date wins whichever visit type holds it: March in the second against January in the
  // first.
  EXPECT_EQ(slip->GetLastVisitSlip(), newerRaw);
  // on a tie of dates the first visit type's slip
  auto tied = TVesmarSlip::New();
  tied->SetDate(EncodeDate(2023, 3, 5));
  TVesmarSlip* tiedRaw = tied.get();
  // This takes the place of the January slip. Both dates are now equal, and the order of the visit
  // types decides.
  slip->VisitTypes()->GetItem(0)->SetPreviousSlip(std::move(tied));
  EXPECT_EQ(slip->GetLastVisitSlip(), tiedRaw);
}

TEST_F(SlipTest, OwnsItsReservation) {
  // The counter is static, so it is reset here in case records were freed earlier in the same run.
  TReserveItem::Freed = 0;
  {
    auto slip = TVesmarSlip::New();
    EXPECT_EQ(slip->Reservation(), nullptr);
    auto first = TReserveItem::NewWithID(31, QStringLiteral("予約"));
    TReserveItem* raw = first.get();
    slip->SetReservation(std::move(first));
    EXPECT_EQ(slip->Reservation(), raw);
    slip->SetReservation(TReserveItem::NewWithID(32, QString()));  // the old one is freed
    // Setting a new reservation frees the one before it at once, so the first raw pointer must not
    // be used from here on.
    EXPECT_EQ(TReserveItem::Freed, 1);
    EXPECT_EQ(slip->Reservation()->ID(), 32);
  }
  EXPECT_EQ(TReserveItem::Freed, 2);  // freed with the slip
}

// The dump of a new slip, compared with the stored text (UTF-8 here; CR LF and tabs kept).
TEST_F(SlipTest, DumpOfANewSlip) {
  auto work = TVesmarWork::NewWithID(5, QStringLiteral("ブロー"));
  WorkList->AddItem(work.release(), false);
  // The date and times of the slip follow the clock, and without a fixed one the dump would differ
  // from the stored text on every run.
  FixedClock clock(EncodeDateTime(2024, 5, 10, 9, 5, 7, 0));
  auto slip = TVesmarSlip::New();
  const QString dump = slip->GetDumpText();
  const QString golden = QString::fromUtf8(ReadBytes(qEnvironmentVariable("VESMAR_SOURCE_DIR") +
                                                     QStringLiteral("/tests/core/slips/NewSlipDump.txt")));
  // An empty expected text ends the test here, so a missing or empty stored file is reported as
  // such instead of as a long difference.
  ASSERT_FALSE(golden.isEmpty()) << "golden text missing";
  if (dump != golden) WriteBytes(Folder.File(QStringLiteral("NewSlipDump.actual.txt")), dump.toUtf8());
  EXPECT_EQ(dump, golden) << dump.toStdString();
  // These checks stand on their own beside the stored text, so an updated text cannot hide a
  // change in how null references, the status and the pay method are written.
  EXPECT_TRUE(dump.contains(QStringLiteral("Reason=nil\r\nGeneration=nil\r\nCustomerRank=nil\r\n")));
  EXPECT_TRUE(dump.contains(QStringLiteral("\r\nStatus=来店処理中\r\n")));
  EXPECT_TRUE(dump.contains(QStringLiteral("\r\nPayMethod=現金\r\n")));
}

}  // namespace
}  // namespace vesmar::test
