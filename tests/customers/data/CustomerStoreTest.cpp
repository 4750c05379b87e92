// Customers stored and read back whole: the round trip of the record, the introducer's
// follow-up rows, all-or-nothing saves, new customers that never overwrite, archiving and
// deleting, and the walk-in customer of each shop.
#include "CustomerFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "platform/rtl/DateUtils.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace vesmar::test {
namespace {

// Follows a customer record through its life in the store: saved and read back, renumbered when
// its number is taken, archived and deleted. Each test works in temporary folders, calls the data
// module, and then looks at the tables with SQL, so that a wrong write can't hide behind an
// equally wrong read. SaveCustomer returns the number it stored under, or -1 on failure; its third
// argument marks a new customer, whose number may move. One save can reach relations, notices,
// techniques, categories and first-visit slips, and several tests use SQLite triggers to break it
// midway. This helper reads a count as an int.
int CustomerStoreCount(TCustomerFolder& f, const QString& sql, const QVariantList& params = {}) {
  return f.Value(sql, params).toInt();
}

TEST(CustomerStoreRoundTrip, FieldCasesReadBackAsSaved) {
  // The age band depends on today's date, so today is fixed.
  FixedClock clock(EncodeDateTime(2026, 12, 15, 10, 0, 0, 0));
  // Each case is a pair of steps around a save: set changes the customer beforehand, and check
  // sees the loaded copy together with the folder, so it can also look at the raw columns. The SQL
  // in the rows can name customer 5 because the loop stores every case under that number.
  struct Row {
    const char* name;
    std::function<void(TCustomer&)> set;
    const char* afterSave;  // SQL run on the stored row before loading, or nullptr
    std::function<void(const TCustomer&, TCustomerFolder&)> check;
  };
  const Row rows[] = {
      {"no birthday (16)", [](TCustomer& c) { c.SetBirthday(TCustomer::NoBirthday); }, nullptr,
       [](const TCustomer& c, TCustomerFolder& f) {
         // No birthday is a real value in the column, 16, and not NULL.
         EXPECT_EQ(c.Birthday, TCustomer::NoBirthday);
         EXPECT_FALSE(c.HasBirthday());
         EXPECT_EQ(f.Value(QStringLiteral("SELECT Birthday FROM Customer WHERE CustomerID = 5")).toDouble(), 16.0);
       }},
      {"birthday with the year unknown (1800)",
       [](TCustomer& c) {
         // The birthday goes in first, because marking the year as unknown replaces the year and
         // keeps month and day: 3 May 1985 becomes 3 May 1800, which is shown without a year.
         c.SetBirthday(EncodeDate(1985, 5, 3));
         c.SetBirthYearUnknown(true);
       },
       nullptr,
       [](const TCustomer& c, TCustomerFolder&) {
         EXPECT_EQ(YearOf(c.Birthday), 1800);
         EXPECT_TRUE(c.HasNoBirthYear());
         EXPECT_EQ(c.GetBirthdayText(QString()), QStringLiteral("05月03日"));
       }},
      {"empty birthday field", [](TCustomer& c) { c.SetBirthday(EncodeDate(1980, 1, 2)); },
       "UPDATE Customer SET Birthday = NULL WHERE CustomerID = 5",
       [](const TCustomer& c, TCustomerFolder&) { EXPECT_EQ(c.Birthday, TCustomer::NoBirthday); }},
      {"real birthday and its age band", [](TCustomer& c) { c.SetBirthday(EncodeDate(1980, 1, 2)); }, nullptr,
       [](const TCustomer& c, TCustomerFolder&) {
         EXPECT_EQ(c.Birthday, EncodeDate(1980, 1, 2));
         ASSERT_NE(c.Generation, nullptr);
         // Born on 2 January 1980, the customer is 46 on the fixed day, which falls in band 4.
         EXPECT_EQ(c.Generation->ID(), 4);
       }},
      {"null master IDs", [](TCustomer& c) { c.Area = nullptr; }, nullptr,
       [](const TCustomer& c, TCustomerFolder& f) {
         EXPECT_EQ(c.Area, nullptr);
         // A missing master entry is stored as NULL and not as 0. JobID was not set by the case at
         // all and ends up the same way.
         EXPECT_TRUE(f.Value(QStringLiteral("SELECT AreaID FROM Customer WHERE CustomerID = 5")).isNull());
         EXPECT_TRUE(f.Value(QStringLiteral("SELECT JobID FROM Customer WHERE CustomerID = 5")).isNull());
       }},
      {"a master ID", [](TCustomer& c) { c.Area = AreaList->FindByID(3); }, nullptr,
       [](const TCustomer& c, TCustomerFolder&) {
         ASSERT_NE(c.Area, nullptr);
         EXPECT_EQ(c.Area->ID(), 3);
       }},
      {"an age band no master has gives 不明", [](TCustomer&) {},
       "UPDATE Customer SET GenerationID = 99 WHERE CustomerID = 5",
       [](const TCustomer& c, TCustomerFolder&) {
         // An unknown age band gives a placeholder object and not a null pointer, unlike Area,
         // which stays null when it is empty.
         ASSERT_NE(c.Generation, nullptr);
         EXPECT_EQ(c.Generation->GetCaption(), QStringLiteral("不明"));
       }},
      {"customer key and telephone digits",
       [](TCustomer& c) {
         // One number with full-width digits and hyphens, one with a space and brackets. Both are
         // kept as typed for display.
         c.Address()->Tel1 = QStringLiteral("０３-1234-5678");
         c.Address()->Tel2 = QStringLiteral("090 (1111) 2222");
       },
       nullptr,
       [](const TCustomer& c, TCustomerFolder& f) {
         EXPECT_EQ(c.Address()->Tel1, QStringLiteral("０３-1234-5678"));
         EXPECT_EQ(f.Value(QStringLiteral("SELECT CustomerKey FROM Customer WHERE CustomerID = 5")).toString(),
                   QStringLiteral("1-5"));
         // The search column holds plain digits: full-width digits become ordinary ones and the
         // separators are dropped.
         EXPECT_EQ(f.Value(QStringLiteral("SELECT Tel1ID FROM Customer WHERE CustomerID = 5")).toString(),
                   QStringLiteral("0312345678"));
         EXPECT_EQ(f.Value(QStringLiteral("SELECT Tel2ID FROM Customer WHERE CustomerID = 5")).toString(),
                   QStringLiteral("09011112222"));
       }},
      {"names are trimmed on reading, memo and flags kept",
       [](TCustomer& c) {
         c.FamilyName = QStringLiteral(" 山田 ");
         c.Memo = QStringLiteral("カラー剤に注意\r\n二行目");
         c.Married = true;
         c.DisabledEmailDM = true;
         c.Sexuality = 1;
       },
       nullptr,
       [](const TCustomer& c, TCustomerFolder&) {
         EXPECT_EQ(c.FamilyName, QStringLiteral("山田"));
         // The line break inside the memo has to survive as it is.
         EXPECT_EQ(c.Memo, QStringLiteral("カラー剤に注意\r\n二行目"));
         EXPECT_TRUE(c.Married);
         EXPECT_TRUE(c.DisabledEmailDM);
         // The flag next to the one that was set, checked so that the two columns can't be
         // exchanged unnoticed.
         EXPECT_FALSE(c.DisabledLetterDM);
         EXPECT_EQ(c.Sexuality, 1);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new folder for each case, so an edited row can't reach the next one.
    TCustomerFolder f;
    auto c = CustomerFolderCustomer(1, 5, QStringLiteral("山田"));
    row.set(*c);
    ASSERT_EQ(f.Module()->SaveCustomer(c.get(), false, true), 5);
    // Puts the row into a state the case could not reach by saving, such as an empty birthday
    // field.
    if (row.afterSave) f.Exec(QString::fromUtf8(row.afterSave));
    auto loaded = TCustomer::New();
    ASSERT_TRUE(f.Module()->LoadCustomer(1, 5, loaded.get()));
    EXPECT_EQ(loaded->ID(), 5);
    ASSERT_NE(loaded->Shop, nullptr);
    EXPECT_EQ(loaded->Shop->ID(), 1);
    row.check(*loaded, f);
  }
}

TEST(CustomerStoreRoundTrip, MissingRowLeavesTheCustomerUntouched) {
  TCustomerFolder f;
  auto c = CustomerFolderCustomer(1, 8, QStringLiteral("田中"));
  // No customer 8 was saved, so the load fails and must leave the name already in the object
  // alone.
  EXPECT_FALSE(f.Module()->LoadCustomer(1, 8, c.get()));
  EXPECT_EQ(c->FamilyName, QStringLiteral("田中"));
  // The variant that creates the object reports a missing row with a null pointer.
  EXPECT_EQ(f.Module()->GetCustomer(1, 8, nullptr, false), nullptr);
}

TEST(CustomerStoreIntroducer, WritesTwoRelationsAndOneNoticeNotDuplicatedOnResave) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto introducer = CustomerFolderCustomer(1, 1, QStringLiteral("佐藤"), QStringLiteral("一郎"));
  ASSERT_EQ(m->SaveCustomer(introducer.get(), false, true), 1);
  auto c = CustomerFolderCustomer(1, 2, QStringLiteral("山田"), QStringLiteral("花子"));
  // Type 2 goes with an introduction by another customer. The introducer is referred to by a plain
  // pointer, so it has to live as long as c is used.
  c->IntroducedType = 2;
  c->IntroducedCustomer = introducer.get();
  // Kind 9 gives the relation its caption 友人, checked below.
  c->IntroducedRelationID = 9;
  // The first pass saves a new customer and the second edits it. Both must leave the same rows, so
  // the follow-up rows are updated rather than added again.
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    ASSERT_EQ(m->SaveCustomer(c.get(), false, save == 1), 2);
    // One row for each direction, told apart by their memos: the new customer was introduced, the
    // other one did the introducing.
    EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer_Relation")), 2);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Memo FROM Customer_Relation WHERE CustomerID = 2 AND DestCustomerID = 1"))
                  .toString(),
              QStringLiteral("紹介された"));
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Memo FROM Customer_Relation WHERE CustomerID = 1 AND DestCustomerID = 2"))
                  .toString(),
              QStringLiteral("紹介した"));
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption FROM Customer_Relation WHERE CustomerID = 2")).toString(),
              QStringLiteral("友人"));
    EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer_Next")), 1);
    // The notice belongs to the introducer, customer 1, while its key names the introduced
    // customer 1-2. That key is what lets the second save find it again.
    EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer_Next WHERE ShopID = 1 AND "
                                                   "CustomerID = 1 AND SpecialKey = 'INTRO_1-2' AND ImageIndex = 7")),
              1);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT Caption FROM Customer_Next")).toString(),
              QStringLiteral("山田 花子 様を紹介"));
  }
  auto loaded = TCustomer::New();
  // The full load also reads the introducer, which is needed for the name below.
  ASSERT_TRUE(m->LoadCustomer(1, 2, loaded.get()));
  EXPECT_EQ(loaded->IntroducedType, 2);
  ASSERT_NE(loaded->IntroducedCustomer, nullptr);
  EXPECT_EQ(loaded->IntroducedCustomer->FamilyName, QStringLiteral("佐藤"));
  EXPECT_EQ(loaded->IntroducedRelationID, 9);
  // Read by number, the introducer's own introducer is never read.
  std::unique_ptr<TCustomer> quick(m->GetCustomer(1, 2, nullptr, false));
  ASSERT_NE(quick, nullptr);
  EXPECT_EQ(quick->IntroducedCustomer, nullptr);
  // The introducer lists the customers it introduced.
  TCustomerList introduced(true);
  // The same link seen from the other side: customer 2 names customer 1 as introducer.
  EXPECT_EQ(m->GetIntroducedCustomers(1, 1, &introduced), 1);
}

TEST(CustomerStoreAllOrNothing, SaveFailingOnALaterTableLeavesNothingChanged) {
  struct Row {
    const char* name;
    // In SQLite, RAISE(ABORT) takes back only the failing statement. Rows written earlier in the
    // same save vanish only if the save itself rolls back its transaction, which is what the test
    // is after.
    const char* trigger;
  };
  const Row rows[] = {
      {"referral notice", "CREATE TRIGGER Fail BEFORE INSERT ON Customer_Next BEGIN SELECT RAISE(ABORT, 'disk full'); END"},
      {"relation", "CREATE TRIGGER Fail BEFORE INSERT ON Customer_Relation BEGIN SELECT RAISE(ABORT, 'x'); END"},
      {"regular technique", "CREATE TRIGGER Fail BEFORE INSERT ON Customer_Tech BEGIN SELECT RAISE(ABORT, 'x'); END"},
      {"category", "CREATE TRIGGER Fail BEFORE INSERT ON Customer_Category BEGIN SELECT RAISE(ABORT, 'x'); END"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TCustomerFolder f;
    TDModuleCustomer* m = f.Module();
    auto introducer = CustomerFolderCustomer(1, 1, QStringLiteral("佐藤"));
    ASSERT_EQ(m->SaveCustomer(introducer.get(), false, true), 1);
    auto c = CustomerFolderCustomer(1, 2, QStringLiteral("旧姓"));
    ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 2);
    // The trigger is set after the first saves, so they succeed and leave an old state to compare
    // with.
    f.Exec(QString::fromUtf8(row.trigger));
    // The changes together touch every table that has a trigger: the introducer brings a relation
    // and a notice, then come a technique and a category. Without one of them its trigger would
    // not fire and the save would succeed.
    c->FamilyName = QStringLiteral("新姓");
    c->IntroducedType = 2;
    c->IntroducedCustomer = introducer.get();
    c->RegularTechs()->Add(RegularTechList->FindByID(2));
    c->CountCategory = CountCategoryList->FindByID(1);
    EXPECT_EQ(m->SaveCustomer(c.get(), false), -1);
    // The customer's own row is back to the old name, although its update raised no error itself.
    EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 2")).toString(),
              QStringLiteral("旧姓"));
    EXPECT_TRUE(f.Value(QStringLiteral("SELECT IntroducedType FROM Customer WHERE CustomerID = 2")).toInt() == 0);
    // The tables before and after the failing one must be empty too, not only the one with the
    // trigger.
    for (const char* table : {"Customer_Relation", "Customer_Next", "Customer_Tech", "Customer_Category"})
      EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
    // A transaction left open would swallow the following saves.
    EXPECT_FALSE(f.Session().InTransaction());
  }
}

TEST(CustomerStoreNewCustomer, TakenNumberIsNeverWrittenOver) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto existing = CustomerFolderCustomer(1, 5, QStringLiteral("既存"));
  ASSERT_EQ(m->SaveCustomer(existing.get(), false, true), 5);
  // Number 6 is taken as well, so simply adding one to 5 would not be enough; the next free number
  // is 7.
  auto later = CustomerFolderCustomer(1, 6, QStringLiteral("既存六"));
  ASSERT_EQ(m->SaveCustomer(later.get(), false, true), 6);
  auto fresh = CustomerFolderCustomer(1, 5, QStringLiteral("新規"));
  EXPECT_EQ(m->SaveCustomer(fresh.get(), false, true), 7);
  // The customer object learns its new number, so later saves and links use the right row.
  EXPECT_EQ(fresh->ID(), 7);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 5")).toString(),
            QStringLiteral("既存"));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 7")).toString(),
            QStringLiteral("新規"));
  // Saving an existing customer (not new) edits its row.
  existing->FamilyName = QStringLiteral("変更");
  // Without the flag for a new customer a taken number is expected, and the row is edited in
  // place.
  EXPECT_EQ(m->SaveCustomer(existing.get(), false), 5);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 5")).toString(),
            QStringLiteral("変更"));
  // The condition leaves out the walk-in customer, which is stored under number 0.
  EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerID > 0")), 3);
}

// A new customer's number stored meanwhile moves her to the next free number of the same
// range: the plain numbers end at 99,999 and each kana row's block of 10,000 at its end, so a
// full range refuses the save (nothing written, her number as it was) rather than spill over.
TEST(CustomerStoreNewCustomer, ATakenNumberMovesWithinItsRange) {
  struct Row {
    int Taken, Got;
  };
  // 99999 is the last plain number and 109999 the last of its block, so both saves are refused.
  // 100000 and 110000 are the first of their blocks and move up by one.
  for (const Row& row : {Row{99999, -1}, Row{100000, 100001}, Row{109999, -1}, Row{110000, 110001}}) {
    SCOPED_TRACE(row.Taken);
    TCustomerFolder f;
    TDModuleCustomer* m = f.Module();
    auto existing = CustomerFolderCustomer(1, row.Taken, QStringLiteral("既存"));
    ASSERT_EQ(m->SaveCustomer(existing.get(), false, true), row.Taken);
    auto fresh = CustomerFolderCustomer(1, row.Taken, QStringLiteral("新規"));
    EXPECT_EQ(m->SaveCustomer(fresh.get(), false, true), row.Got);
    // After a refused save the customer keeps the number it came with.
    EXPECT_EQ(fresh->ID(), row.Got > 0 ? row.Got : row.Taken);
    // Counted by name, because the number to look for differs from case to case.
    EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer WHERE FamilyName = '新規'")),
              row.Got > 0 ? 1 : 0);
  }
  // A save that fails after the move gives the customer her number back.
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto existing = CustomerFolderCustomer(1, 5, QStringLiteral("既存"));
  ASSERT_EQ(m->SaveCustomer(existing.get(), false, true), 5);
  f.Exec(QStringLiteral("CREATE TRIGGER Fail BEFORE INSERT ON Customer_Tech BEGIN SELECT RAISE(ABORT, 'x'); END"));
  auto fresh = CustomerFolderCustomer(1, 5, QStringLiteral("新規"));
  // The technique makes the save reach the table with the trigger, which comes after the number
  // has been changed.
  fresh->RegularTechs()->Add(RegularTechList->FindByID(2));
  EXPECT_EQ(m->SaveCustomer(fresh.get(), false, true), -1);
  // The number had to move because 5 is taken, and the failure must undo that in the object as
  // well as in the database. Otherwise the customer would carry a number that was not stored.
  EXPECT_EQ(fresh->ID(), 5);
}

// The last visit's date and shop move together: a copy that still holds an earlier visit
// (read before the later one, or the copy on an older slip) leaves both as stored, one of the
// same day too; a copy without a visit leaves them; a later visit replaces both.
TEST(CustomerStoreRegisterDate, SetOnceFromTheLastVisitWhoseDateAndShopMoveTogether) {
  TCustomerFolder f;
  TShop* shop1 = ShopList->FindByID(1);
  TShop* shop2 = ShopList->FindByID(2);
  auto c = CustomerFolderCustomer(1, 3, QStringLiteral("山田"));
  // The first save has a last visit, so the registration date is taken from it and not from today.
  c->LastDate = EncodeDate(2026, 3, 1);
  c->LastShop = shop1;
  ASSERT_EQ(f.Module()->SaveCustomer(c.get(), false, true), 3);
  // Held is what the customer object carries into the save; Stored is what the row must contain
  // afterwards.
  struct Row {
    const char* Name;
    TDateTime Held;
    TShop* HeldShop;
    TDateTime Stored;
    int StoredShop;
  };
  // The cases share one customer and depend on their order: each starts from the row the previous
  // one left. The first stores 1 June at shop 2, the next three must not move it, and the last
  // replaces it with 2 June at shop 1. Adding 0.5 to a date means noon, so the third case is later
  // by the clock but still the same day.
  const Row rows[] = {
      {"a later visit at shop 2", EncodeDate(2026, 6, 1), shop2, EncodeDate(2026, 6, 1), 2},
      {"the day before, at shop 1", EncodeDate(2026, 5, 31), shop1, EncodeDate(2026, 6, 1), 2},
      {"the same day, at shop 1", EncodeDate(2026, 6, 1) + 0.5, shop1, EncodeDate(2026, 6, 1), 2},
      {"no visit, no shop", 0, nullptr, EncodeDate(2026, 6, 1), 2},
      {"the next day, at shop 1", EncodeDate(2026, 6, 2), shop1, EncodeDate(2026, 6, 2), 1},
  };
  for (const Row& row : rows) {
    c->LastDate = row.Held;
    c->LastShop = row.HeldShop;
    ASSERT_EQ(f.Module()->SaveCustomer(c.get(), false), 3) << row.Name;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT LastDate FROM Customer WHERE CustomerID = 3")).toDouble(), row.Stored)
        << row.Name;
    EXPECT_EQ(f.Value(QStringLiteral("SELECT LastShopID FROM Customer WHERE CustomerID = 3")).toInt(), row.StoredShop)
        << row.Name;
  }
  // The registration date is still the one from the first save after all these visits.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT RegisterDate FROM Customer WHERE CustomerID = 3")).toDouble(),
            EncodeDate(2026, 3, 1));
  // A stored date with an hour (as a tool may have written it) is that day: the next day's
  // visit replaces it.
  f.Exec(QStringLiteral("UPDATE Customer SET LastDate = ? WHERE CustomerID = 3"), {EncodeDate(2026, 6, 2) + 0.5});
  // One day later by the calendar, but only half a day after the stored value.
  c->LastDate = EncodeDate(2026, 6, 3);
  c->LastShop = shop2;
  ASSERT_EQ(f.Module()->SaveCustomer(c.get(), false), 3);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT LastDate FROM Customer WHERE CustomerID = 3")).toDouble(), EncodeDate(2026, 6, 3));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT LastShopID FROM Customer WHERE CustomerID = 3")).toInt(), 2);
}

// A customer registered before any visit (no last visit yet) is registered today; the
// date stays at later saves, and the last-visit column stays empty until a visit.
TEST(CustomerStoreRegisterDate, ANewCustomerWithoutVisitsIsRegisteredToday) {
  // The fraction is the time of day, 14:24. The registration date below is the bare day, without
  // it.
  FixedClock clock(EncodeDate(2026, 4, 10) + 0.6);
  TCustomerFolder f;
  auto c = CustomerFolderCustomer(1, 4, QStringLiteral("田中"));
  // A precondition: 0 means that there was no visit, so the date can't come from one.
  ASSERT_EQ(c->LastDate, 0.0);
  ASSERT_EQ(f.Module()->SaveCustomer(c.get(), false, true), 4);
  // Two days later, so a save that wrote the registration date again would show as 12 April.
  TVesmarClock::SetFixedNow(EncodeDate(2026, 4, 12) + 0.4);
  ASSERT_EQ(f.Module()->SaveCustomer(c.get(), false), 4);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT RegisterDate FROM Customer WHERE CustomerID = 4")).toDouble(),
            EncodeDate(2026, 4, 10));
  // Having no visit is stored as NULL and not as day 0.
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT LastDate FROM Customer WHERE CustomerID = 4")).isNull());
  // An archive copy is no registration: it keeps what the customer had.
  ASSERT_EQ(f.Module()->SaveCustomer(c.get(), true), 4);
  EXPECT_TRUE(f.Value(QStringLiteral("SELECT RegisterDate FROM Customer_Backup WHERE CustomerID = 4")).isNull());
}

TEST(CustomerStoreDelete, ArchivesWithNextNumberAndDeletesEverything) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto introducer = CustomerFolderCustomer(1, 1, QStringLiteral("佐藤"));
  ASSERT_EQ(m->SaveCustomer(introducer.get(), false, true), 1);
  auto c = CustomerFolderCustomer(1, 7, QStringLiteral("山田"));
  // The introducer makes the save write relations in both directions and a notice, so the deletion
  // has more to clear than the customer's own row.
  c->IntroducedType = 2;
  c->IntroducedCustomer = introducer.get();
  c->RegularTechs()->Add(RegularTechList->FindByID(2));
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 7);
  f.Exec(QStringLiteral("INSERT INTO Cust_Pt (ShopID, CustomerID, No) VALUES (1, 7, 1)"));
  QDir(f.File(QStringLiteral("Photo"))).mkpath(QStringLiteral("1-7"));
  WriteBytes(f.File(QStringLiteral("Photo/1-7/a.jpg")), "jpeg");
  WriteBytes(f.File(QStringLiteral("Photo/b.jpg")), "jpeg");
  WriteBytes(f.File(QStringLiteral("outside.txt")), "keep");
  // Three forms of a photo path: a folder with a trailing backslash, no folder at all, and a file
  // name that climbs out. From Photo/1-7 the last one leads up two levels to outside.txt.
  f.Exec(QStringLiteral("INSERT INTO Customer_Photo (ShopID, CustomerID, No, FolderName, FileName) VALUES "
                        "(1, 7, 1, '1-7\\', 'a.jpg'), (1, 7, 2, '', 'b.jpg'), (1, 7, 3, '1-7', '../../outside.txt')"));
  auto next = TCustomerNextMemo::New();
  next->SetCaption(QStringLiteral("次回はカラー"));
  ASSERT_EQ(m->SaveNextMemo(c.get(), next.get(), nullptr), 1);

  EXPECT_TRUE(m->DeleteCustomer(c.get()));
  EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerID = 7")), 0);
  // The first archive copy of a customer gets number 1.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT MAX(No) FROM Customer_Backup WHERE CustomerID = 7 AND ShopID = 1")).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer_Backup WHERE CustomerID = 7")).toString(),
            QStringLiteral("山田"));
  // The whole tables are counted, so the introducer's relation toward the deleted customer must be
  // gone too.
  for (const char* table : {"Customer_Relation", "Customer_Tech", "Cust_Pt", "Customer_Photo"})
    EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0) << table;
  // Limited to customer 7, because the notice about the introduction is filed under the
  // introducer, customer 1.
  EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer_Next WHERE CustomerID = 7")), 0);
  EXPECT_FALSE(QFile::exists(f.File(QStringLiteral("Photo/1-7/a.jpg"))));
  EXPECT_FALSE(QFile::exists(f.File(QStringLiteral("Photo/b.jpg"))));
  EXPECT_TRUE(QFile::exists(f.File(QStringLiteral("outside.txt"))));  // a path out of the photo folder is left

  // Each further archive copy takes the next number after the highest.
  for (const int no : {2, 3}) {
    // The customer's row is already gone, so the deletion reports false, yet the archive copy is
    // still written from the object and takes the next number.
    EXPECT_FALSE(m->DeleteCustomer(c.get()));
    EXPECT_EQ(f.Value(QStringLiteral("SELECT MAX(No) FROM Customer_Backup WHERE CustomerID = 7 AND ShopID = 1")).toInt(), no);
  }
  // No number was used twice: the three copies are 1, 2 and 3.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(DISTINCT No) FROM Customer_Backup WHERE CustomerID = 7 AND ShopID = 1")).toInt(), 3);
}

// A deletion takes the rows of its own customer only: customer 8 of the same shop and
// customer 7 of another shop keep theirs in every table, and their archive numbers stay apart.
TEST(CustomerStoreDelete, TheNeighboursKeepTheirRows) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  // The first is deleted. The second shares its shop and the third its number, so a condition that
  // leaves out either half of the key hits a neighbour.
  const std::pair<int, int> keys[] = {{1, 7}, {1, 8}, {2, 7}};
  for (const auto& [shop, id] : keys) {
    auto c = CustomerFolderCustomer(shop, id, QStringLiteral("客%1-%2").arg(shop).arg(id));
    c->RegularTechs()->Add(RegularTechList->FindByID(2));
    ASSERT_EQ(m->SaveCustomer(c.get(), false, true), id);
    f.Exec(QStringLiteral("INSERT INTO Cust_Pt (ShopID, CustomerID, No) VALUES (%1, %2, 1)").arg(shop).arg(id));
    f.Exec(QStringLiteral("INSERT INTO Customer_Photo (ShopID, CustomerID, No, FolderName, FileName) VALUES "
                          "(%1, %2, 1, '', 'none%1-%2.jpg')").arg(shop).arg(id));
    QDir().mkpath(f.File(QStringLiteral("Photo")));
    WriteBytes(f.File(QStringLiteral("Photo/none%1-%2.jpg").arg(shop).arg(id)), "jpeg");
    f.Exec(QStringLiteral("INSERT INTO Customer_Next (ShopID, CustomerID, No, Caption) VALUES (%1, %2, 1, 'x')")
               .arg(shop).arg(id));
    // Each customer gets a relation to 9-9, which links it to none of the other two, so its row
    // must go or stay with its owner alone.
    f.Exec(QStringLiteral("INSERT INTO Customer_Relation (ShopID, CustomerID, DestCustomerShopID, DestCustomerID) "
                          "VALUES (%1, %2, 9, 9)").arg(shop).arg(id));
  }
  // The neighbours' relations with each other stay; customer 8's with customer 7 goes.
  f.Exec(QStringLiteral("INSERT INTO Customer_Relation (ShopID, CustomerID, DestCustomerShopID, DestCustomerID) "
                        "VALUES (1, 8, 2, 7), (2, 7, 1, 8), (1, 8, 1, 7)"));
  // The neighbours already have archive numbers 5 and 6. If the numbering looked at the shop alone
  // or the number alone, the first copy of customer 7 would get 6 or 7 instead of 1.
  f.Exec(QStringLiteral("INSERT INTO Customer_Backup (ShopID, CustomerID, No) VALUES (1, 8, 5), (2, 7, 6)"));
  // Built without a name: shop and number are enough to find the rows to delete.
  auto c = CustomerFolderCustomer(1, 7, QString());
  ASSERT_TRUE(m->DeleteCustomer(c.get()));
  // Counts the relations that point at a customer, whoever owns them. The one from customer 8 to
  // the deleted customer must go, while the two between the neighbours stay.
  const QString toward = QStringLiteral("SELECT COUNT(*) FROM Customer_Relation WHERE DestCustomerShopID = ? AND DestCustomerID = ?");
  EXPECT_EQ(f.Value(toward, {1, 7}).toInt(), 0);
  EXPECT_EQ(f.Value(toward, {2, 7}).toInt(), 1);
  EXPECT_EQ(f.Value(toward, {1, 8}).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT MAX(No) FROM Customer_Backup WHERE ShopID = 1 AND CustomerID = 7")).toInt(), 1)
      << "its own first archive copy";
  for (const char* table : {"Customer", "Customer_Tech", "Cust_Pt", "Customer_Photo", "Customer_Next", "Customer_Relation"}) {
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ShopID = ? AND CustomerID = ?").arg(QLatin1String(table));
    EXPECT_EQ(f.Value(sql, {1, 7}).toInt(), 0) << table;
    // The neighbours' rows are checked as well, because a deletion that emptied the table would
    // pass the line above.
    EXPECT_GT(f.Value(sql, {1, 8}).toInt(), 0) << table << " of customer 8 of the same shop";
    EXPECT_GT(f.Value(sql, {2, 7}).toInt(), 0) << table << " of customer 7 of another shop";
  }
  EXPECT_FALSE(QFile::exists(f.File(QStringLiteral("Photo/none1-7.jpg"))));
  // The photo files lie in one common folder, so only the rows tell which file belongs to whom.
  EXPECT_TRUE(QFile::exists(f.File(QStringLiteral("Photo/none1-8.jpg"))));
  EXPECT_TRUE(QFile::exists(f.File(QStringLiteral("Photo/none2-7.jpg"))));
}

TEST(CustomerStoreDelete, FailedArchiveCopyStopsTheDeletion) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto c = CustomerFolderCustomer(1, 7, QStringLiteral("山田"));
  c->RegularTechs()->Add(RegularTechList->FindByID(2));
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 7);
  f.Exec(QStringLiteral("CREATE TRIGGER Fail BEFORE INSERT ON Customer_Backup BEGIN SELECT RAISE(ABORT, 'x'); END"));
  // The archive copy comes first and the deletion depends on it, so a customer can't be removed
  // without one. After the failure the customer's row and its technique are both still there.
  EXPECT_FALSE(m->DeleteCustomer(c.get()));
  EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerID = 7")), 1);
  EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer_Tech")), 1);
}

TEST(CustomerStoreShopCustomer, EachShopGetsItsOwnWalkInRowOnce) {
  {
    TCustomerFolder f;
    // Only called for its effect: opening the data module adds the walk-in row of the current
    // shop.
    f.Module();
    EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerID = 0 AND ShopID = 1")), 1);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 0")).toString(),
              QStringLiteral("店舗客"));
    // Its record saved again (number 0) is a save like any other.
    auto walkIn = CustomerFolderCustomer(1, 0, QStringLiteral("来店客"));
    // The result is the stored number, which is 0 here, so success can't be tested with greater
    // than zero. A failure would be -1.
    EXPECT_EQ(f.Module()->SaveCustomer(walkIn.get(), false), 0);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT FamilyName FROM Customer WHERE CustomerID = 0 AND ShopID = 1")).toString(),
              QStringLiteral("来店客"));
    // A PC of shop 2 on the same data folder.
    ResetDataModules();
    // The shop has to change before the module is opened again, because opening decides whose
    // walk-in row is added.
    CurrentShop = ShopList->FindByID(2);
    f.Module();
    EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerID = 0 AND ShopID = 2")), 1);
    // A later start finds both.
    ResetDataModules();
    f.Module();
    // Still one row for each shop: the third opening found the row of the current shop and added
    // none.
    EXPECT_EQ(CustomerStoreCount(f, QStringLiteral("SELECT COUNT(*) FROM Customer WHERE CustomerID = 0")), 2);
  }
}

TEST(CustomerStoreFirstVisitSlip, CarriesTheAttributesAsLastSaved) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto introducer = CustomerFolderCustomer(1, 1, QStringLiteral("佐藤"));
  ASSERT_EQ(m->SaveCustomer(introducer.get(), false, true), 1);
  // Every slip starts with area 9, so a change is easy to see. Only slip 10 fits in all points:
  // shop 1, customer 5, first visit. Slip 11 is a later visit, 12 belongs to another customer and
  // 13 to another shop.
  for (const char* table : {"Slip", "Slip_R"})
    f.Exec(QStringLiteral("INSERT INTO %1 (ShopID, SlipID, CustomerID, IsNewCustomer, AreaID) VALUES "
                          "(1, 10, 5, 1, 9), (1, 11, 5, 0, 9), (1, 12, 6, 1, 9), (2, 13, 5, 1, 9)")
               .arg(QLatin1String(table)));
  auto c = CustomerFolderCustomer(1, 5, QStringLiteral("山田"));
  c->Area = AreaList->FindByID(3);
  c->IntroducedType = 2;
  c->IntroducedCustomer = introducer.get();
  c->IntroducedRelationID = 4;
  auto staff = TStaff::NewWithID(3, QString());  // who took the introduction
  c->IntroducedStaff = staff.get();
  // The slips are updated as part of saving the customer; no separate call is made for them.
  ASSERT_EQ(m->SaveCustomer(c.get(), false, true), 5);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT IntroducedCustomerID FROM Customer WHERE CustomerID = 5")).toInt(), 1);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT IntroducedStaffID FROM Customer WHERE CustomerID = 5")).toInt(), 3);
  // Both slip tables carry the attributes and have to agree.
  for (const char* table : {"Slip", "Slip_R"}) {
    SCOPED_TRACE(table);
    const QString t = QLatin1String(table);
    // The area has changed from 9 to the customer's 3, which shows that the slip was written at
    // all.
    EXPECT_EQ(f.Value(QStringLiteral("SELECT AreaID FROM %1 WHERE SlipID = 10").arg(t)).toInt(), 3);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT JobID FROM %1 WHERE SlipID = 10").arg(t)).toInt(), 0);  // 0, not empty
    EXPECT_EQ(f.Value(QStringLiteral("SELECT IntroducedCustomerID FROM %1 WHERE SlipID = 10").arg(t)).toInt(), 1);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT IntroducedRelationID FROM %1 WHERE SlipID = 10").arg(t)).toInt(), 4);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT IntroducedStaffID FROM %1 WHERE SlipID = 10").arg(t)).toInt(), 3);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT AreaID FROM %1 WHERE SlipID = 11").arg(t)).toInt(), 9);  // not the first visit
    // another customer's first visit, and that of customer 5 of another shop
    EXPECT_EQ(f.Value(QStringLiteral("SELECT AreaID FROM %1 WHERE SlipID = 12").arg(t)).toInt(), 9);
    EXPECT_EQ(f.Value(QStringLiteral("SELECT AreaID FROM %1 WHERE SlipID = 13").arg(t)).toInt(), 9);
  }
}

TEST(CustomerStoreSearch, OneEntryPerCustomerKey) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  for (int id : {1, 2}) {
    auto c = CustomerFolderCustomer(1, id, QStringLiteral("山田"));
    ASSERT_EQ(m->SaveCustomer(c.get(), false, true), id);
  }
  TCustomerList list(true);
  // The two parts of the query overlap: the first finds customers 1 and 2 and the second finds 1
  // again. UNION ALL keeps the repeat, so three rows must become two entries.
  const int n = m->SearchCustomers({QStringLiteral("SELECT C.* FROM \"Customer.db\" C WHERE C.CustomerID > 0"),
                                    QStringLiteral("UNION ALL SELECT C.* FROM \"Customer.db\" C WHERE C.CustomerID = 1")},
                                   &list);
  EXPECT_EQ(n, 2);
  // The flag belongs to the class and not to one call, so it has to be off again after the search,
  // or it would still apply to later reads.
  EXPECT_FALSE(TDModuleCustomer::LightRead);
}

}  // namespace
}  // namespace vesmar::test
