// The monthly targets module on a real data folder: targets stored, replaced and read back,
// a save that fails keeps the stored month, and the day results of shops and staff members
// from seeded slip tables.

#include "scores/ScoresTestFolder.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"

#include "core/model/ShopDailyClasses.h"
#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"
#include "platform/db/DbError.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"

using namespace vesmar::test;

namespace {

// The tests save a sheet through the module, look at the stored rows with plain SQL through the
// folder, and load the month into a second sheet. Looking from both sides shows whether a wrong
// value comes from the writing or from the reading.
class MonthlyDm : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the fixed clock and the data folder exist when
  // the tables are made. Creation has to come before the upgrade steps, which then run over the
  // new tables. The empty callbacks drop the texts handed to them.
  MonthlyDm() {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 3});
    for (const char* table : {"Target.db", "Slip_R.db", "Slip_V.db", "Slip_Ap.db", "Slip_Ms.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {3, 0});
    upgrade.RunAllUpgradeSteps();
  }

  // A sheet has no items until InitItems has run. Each call gives a separate sheet with every
  // value at 0, so whatever a loaded sheet shows came from the table.
  std::unique_ptr<TVesmarScore> Sheet(uint8_t owner = sotShop) {
    auto score = TVesmarScore::NewForOwner(owner);
    score->InitItems();
    return score;
  }
  // The condition is pasted into the SQL as it stands, without the word WHERE. An empty one counts
  // the whole table.
  int TargetRows(const QString& where = QString()) const {
    return Folder.Value(QStringLiteral("SELECT COUNT(*) FROM Target") + (where.isEmpty() ? QString() : u" WHERE "_qs + where))
        .toInt();
  }

  // Members are built in the order they are declared. The clock comes first so that everything
  // after it already sees 20 May 2024.
  FixedClock Clock{EncodeDateTime(2024, 5, 20, 10, 0, 0, 0)};
  TScoresTestFolder Folder;
  TDModuleMonthly* Dm = GetDModuleMonthly();
};

}  // namespace

TEST_F(MonthlyDm, SaveAndLoadEachValueType) {
  auto score = Sheet(sotStaff);
  score->SetInteger(u"客数"_qs, 120);
  score->SetCurrency(u"総売上"_qs, Currency::FromRaw(12345678901));  // 1,234,567.8901
  score->SetFloat(u"スタッフ数"_qs, 2.5);
  score->SetFloat(u"カラー比率"_qs, 0.1234);
  TVesmarGeneralItem* flag = score->Items()->FindByID(93);
  ASSERT_NE(flag, nullptr);
  // The type is changed before the value is set: the integer 0 held by the item becomes false, and
  // the next line makes it true.
  flag->SetValueType(svtBoolean);
  flag->SetValue(TScoreVariant(true));
  TVesmarGeneralItem* day = score->Items()->FindByID(511);
  ASSERT_NE(day, nullptr);
  // The format matters for what gets stored: a date is kept as its display text, so the item's
  // format decides how it looks in the table and after loading.
  day->DisplayFormat = u"yyyy/mm/dd"_qs;
  day->SetValueType(svtDate);
  day->SetValue(TScoreVariant::FromDate(EncodeDate(2024, 5, 1)));
  score->Status = sisInputting;
  score->TaxType = 2;
  score->TaxRate = 0.08;
  ASSERT_TRUE(Dm->SaveTarget(12, 2024, 5, score.get()));
  // Items still at 0 are written as well, so a saved month has one row for each item of the sheet.
  EXPECT_EQ(TargetRows(), 67);

  // The rows as stored.
  const auto row = [&](int item, const char* column) {
    return Folder.Value(QStringLiteral("SELECT %1 FROM Target WHERE Year=2024 AND Month=5 AND OwnerType=1 AND "
                                       "OwnerID=12 AND ItemID=?")
                            .arg(QString::fromLatin1(column)),
                        {item});
  };
  // A number goes into the column of its own type and the other numeric columns stay NULL.
  // Value_String holds the display text in addition, whatever the type.
  EXPECT_EQ(row(14, "Value_Integer").toInt(), 120);
  EXPECT_TRUE(row(14, "Value_Currency").isNull());
  EXPECT_EQ(row(14, "Value_String").toString(), u"120"_qs);
  EXPECT_DOUBLE_EQ(row(13, "Value_Currency").toDouble(), 1234567.8901);
  // The text is rounded for display while Value_Currency keeps 1234567.8901, so the number cannot
  // be restored from the text. The same goes for the rate below: 0.1234 is stored next to the text
  // 12.3.
  EXPECT_EQ(row(13, "Value_String").toString(), u"1,234,568"_qs);
  EXPECT_EQ(row(51, "Value_String").toString(), u"12.3"_qs);
  // A boolean has no column of its own. The row records its type, but the value is there only as
  // the text -1.
  EXPECT_EQ(row(93, "DataType").toInt(), svtBoolean);
  EXPECT_TRUE(row(93, "Value_Integer").isNull());
  EXPECT_EQ(row(93, "Value_String").toString(), u"-1"_qs);
  EXPECT_EQ(row(14, "Status").toInt(), sisInputting);
  EXPECT_EQ(row(14, "ShopID").toInt(), 3) << "[General] ShopID";
  EXPECT_EQ(row(14, "TaxType").toInt(), 2);
  EXPECT_DOUBLE_EQ(row(14, "TaxRate").toDouble(), 0.08);
  // Only the day is stored: the clock stands at 10:00, yet the value equals the bare date.
  EXPECT_DOUBLE_EQ(row(14, "LastUpdate").toDouble(), EncodeDate(2024, 5, 20));

  auto read = Sheet(sotStaff);
  // The saved tax type is 2, so starting from 1 shows that the load overwrites the sheet's own
  // setting.
  read->TaxType = 1;
  Dm->LoadTarget(12, 2024, 5, read.get());
  EXPECT_EQ(read->Status, sisInputting);
  EXPECT_EQ(read->TaxType, 2);
  EXPECT_DOUBLE_EQ(read->TaxRate, 0.08);
  EXPECT_EQ(read->GetInteger(u"客数"_qs), 120);
  // The amount passes through a floating-point column and must still come back exact to the fourth
  // decimal.
  EXPECT_EQ(read->GetCurrency(u"総売上"_qs), Currency::FromRaw(12345678901));
  EXPECT_DOUBLE_EQ(FOUND(read->Items()->FindByID(18))->GetAsFloat(), 2.5);
  EXPECT_EQ(read->GetText(u"カラー比率"_qs), u"12.3"_qs);
  EXPECT_EQ(FOUND(read->Items()->FindByID(13))->ValueType(), svtCurrency);
  // A boolean and a date come back as string items holding their display texts.
  EXPECT_EQ(FOUND(read->Items()->FindByID(93))->ValueType(), svtString);
  EXPECT_EQ(FOUND(read->Items()->FindByID(93))->GetDisplayText(), u"-1"_qs);
  EXPECT_EQ(FOUND(read->Items()->FindByID(511))->ValueType(), svtString);
  EXPECT_EQ(FOUND(read->Items()->FindByID(511))->GetDisplayText(), u"2024/05/01"_qs);
  EXPECT_EQ(read->Items()->Count(), 67);

  // Another owner kind, ID or month is another target.
  auto other = Sheet(sotShop);
  // LoadTarget has no argument for the owner type and takes it from the sheet. The same ID and
  // month on a shop sheet therefore find nothing, and the sheet shows zeros.
  Dm->LoadTarget(12, 2024, 5, other.get());
  EXPECT_EQ(other->GetInteger(u"客数"_qs), 0);
  EXPECT_EQ(other->Status, sisNone);
}

TEST_F(MonthlyDm, NumbersKeepTheCatalogueTypeWhereverTheyWereStored) {
  auto score = Sheet();
  score->SetInteger(u"総売上"_qs, 5);           // a currency item made an integer item
  score->SetFloat(u"客数"_qs, 2.5);             // an integer item made a float item
  FOUND(score->Items()->FindByID(92))->SetAsString(u"見込み"_qs);
  ASSERT_TRUE(Dm->SaveTarget(3, 2024, 6, score.get()));
  EXPECT_EQ(Folder.Value(u"SELECT Value_Integer FROM Target WHERE ItemID=13"_qs).toInt(), 5);
  // A text item leaves the numeric columns NULL, even though the catalogue has item 92 as a
  // currency item.
  EXPECT_TRUE(Folder.Value(u"SELECT Value_Currency FROM Target WHERE ItemID=92"_qs).isNull());

  auto read = Sheet();
  Dm->LoadTarget(3, 2024, 6, read.get());
  // The stored type only tells which column to read. The number is then converted to the
  // catalogue's type, so the integer 5 is a currency again, and the 2.5 of the next item is
  // rounded to 2.
  EXPECT_EQ(FOUND(read->Items()->FindByID(13))->ValueType(), svtCurrency);
  EXPECT_EQ(read->GetCurrency(u"総売上"_qs), Currency(5));
  EXPECT_EQ(FOUND(read->Items()->FindByID(14))->ValueType(), svtInteger);
  EXPECT_EQ(read->GetInteger(u"客数"_qs), 2) << "half to even";
  // Only numbers are brought back to the catalogue's type. A stored text turns the currency item
  // into a string item.
  EXPECT_EQ(FOUND(read->Items()->FindByID(92))->ValueType(), svtString);
  EXPECT_EQ(read->GetText(u"作業売上"_qs), u"見込み"_qs);

  // Rows without DataType hold their value in the catalogue type's column.
  Folder.Exec(u"UPDATE Target SET DataType=NULL, Value_Currency=77 WHERE ItemID=13"_qs);
  Dm->LoadTarget(3, 2024, 6, read.get());
  EXPECT_EQ(read->GetCurrency(u"総売上"_qs), Currency(77));
  // A stored number the item cannot hold leaves it at 0.
  Folder.Exec(u"UPDATE Target SET DataType=2, Value_Float=1e12 WHERE ItemID=14"_qs);
  Dm->LoadTarget(3, 2024, 6, read.get());
  EXPECT_EQ(read->GetInteger(u"客数"_qs), 0);
}

TEST_F(MonthlyDm, AFailedSaveKeepsTheStoredMonth) {
  auto first = Sheet();
  first->SetInteger(u"客数"_qs, 80);
  first->Status = sisDone;
  ASSERT_TRUE(Dm->SaveTarget(3, 2024, 5, first.get()));

  // A second item with an ID already written: the key refuses it.
  auto duplicate = Sheet();
  // 99 is neither the stored 80 nor 0, so any trace of the refused save would show when the month
  // is read.
  duplicate->SetInteger(u"客数"_qs, 99);
  // The repeated item is appended at the end of the list, and SaveTarget deletes the stored month
  // before it writes. When the key refuses the row, the old rows are already gone, so the 80 can
  // only come back if the deletion and the inserts are undone together.
  duplicate->Items()->AddItem(14, u"客数"_qs, svtInteger, TScoreVariant(5));
  EXPECT_FALSE(Dm->SaveTarget(3, 2024, 5, duplicate.get()));
  // An owner ID beyond the 16-bit field.
  EXPECT_FALSE(Dm->SaveTarget(40000, 2024, 5, duplicate.get()));
  EXPECT_EQ(TargetRows(u"OwnerID=40000"_qs), 0);

  auto read = Sheet();
  Dm->LoadTarget(3, 2024, 5, read.get());
  EXPECT_EQ(read->GetInteger(u"客数"_qs), 80) << "the month as it was stored";
  EXPECT_EQ(read->Status, sisDone);
  EXPECT_EQ(TargetRows(), 67);

  // Saving again replaces the month: rows of items the sheet no longer has are gone.
  auto extra = Sheet();
  // The ID is not in the catalogue. SaveTarget writes whatever items the sheet has, so the month
  // grows to 68 rows.
  extra->Items()->AddItem(999, u"独自"_qs, svtInteger, TScoreVariant(1));
  ASSERT_TRUE(Dm->SaveTarget(3, 2024, 5, extra.get()));
  EXPECT_EQ(TargetRows(), 68);
  // The temporary sheet lives until the end of the full expression, so the pointer stays valid for
  // the whole call. It must not be kept beyond that.
  ASSERT_TRUE(Dm->SaveTarget(3, 2024, 5, Sheet().get()));
  EXPECT_EQ(TargetRows(), 67);
  EXPECT_EQ(TargetRows(u"ItemID=999"_qs), 0);
}

TEST_F(MonthlyDm, TextsAreCutTo100BytesAndOldRowsKeepTheSheetsTax) {
  auto score = Sheet();
  // Each of these characters takes two bytes in CP932, so the limit of 100 bytes leaves 50 of the
  // 60. A limit counted in characters would have let the whole text through.
  const QString text = QString(60, QChar(u'目'));  // 120 bytes
  FOUND(score->Items()->FindByID(92))->SetAsString(text);
  ASSERT_TRUE(Dm->SaveTarget(3, 2024, 5, score.get()));
  const QString stored = Folder.Value(u"SELECT Value_String FROM Target WHERE ItemID=92"_qs).toString();
  EXPECT_EQ(Cp932Length(stored), 100);
  EXPECT_EQ(stored, QString(50, QChar(u'目')));

  // A row written before the tax columns existed: the sheet keeps its tax.
  Folder.Exec(u"UPDATE Target SET TaxType=NULL, TaxRate=NULL"_qs);
  auto read = Sheet();
  // Neither value is one the saved sheet was given, so finding them after the load shows that NULL
  // columns are skipped and not read as 0.
  read->TaxType = 0;
  read->TaxRate = 0.05;
  Dm->LoadTarget(3, 2024, 5, read.get());
  EXPECT_EQ(read->TaxType, 0);
  EXPECT_DOUBLE_EQ(read->TaxRate, 0.05);

  // A month never saved: every value 0, status 0, the tax as it was.
  auto never = Sheet();
  // The sheet is filled first so that the zeros and the empty status below are the work of the
  // load, not what InitItems left behind.
  never->SetInteger(u"客数"_qs, 5);
  never->Status = sisDone;
  never->TaxType = 0;
  never->TaxRate = 0.03;
  Dm->LoadTarget(3, 2023, 1, never.get());
  EXPECT_EQ(never->Items()->Count(), 67);
  // The load resets the items but does not remove them, so a sheet for a new month is ready for
  // input.
  for (TVesmarGeneralItem* item : *never->Items()) EXPECT_EQ(item->GetAsInteger(), 0) << item->ID();
  EXPECT_EQ(never->Status, sisNone);
  EXPECT_EQ(never->TaxType, 0);
  EXPECT_DOUBLE_EQ(never->TaxRate, 0.03);
}

TEST_F(MonthlyDm, DeleteTargetAndAMissingTable) {
  // The second and third targets each differ from the first in one part of the key, the owner ID
  // or the owner type. A deletion that left out either part would take one of them along.
  ASSERT_TRUE(Dm->SaveTarget(3, 2024, 5, Sheet().get()));
  ASSERT_TRUE(Dm->SaveTarget(4, 2024, 5, Sheet().get()));
  ASSERT_TRUE(Dm->SaveTarget(3, 2024, 5, Sheet(sotStaff).get()));
  EXPECT_TRUE(Dm->DeleteTarget(sotShop, 3, 2024, 5));
  EXPECT_EQ(TargetRows(u"OwnerType=0 AND OwnerID=3"_qs), 0);
  EXPECT_EQ(TargetRows(u"OwnerType=0 AND OwnerID=4"_qs), 67);
  EXPECT_EQ(TargetRows(u"OwnerType=1 AND OwnerID=3"_qs), 67);

  Folder.Exec(u"DROP TABLE Target"_qs);
  EXPECT_FALSE(Dm->DeleteTarget(sotShop, 4, 2024, 5));
  auto score = Sheet();
  // The failures are reported in different ways: deleting and saving return false, loading throws.
  // A caller has to be ready for both.
  EXPECT_THROW(Dm->LoadTarget(3, 2024, 5, score.get()), EDatabaseError);
  EXPECT_FALSE(Dm->SaveTarget(3, 2024, 5, score.get())) << "the deletion fails first";
}

// ---- day results ----------------------------------------------------------------------------

namespace {

// Adds two shops, two staff members and helpers that write slip rows with plain SQL. The base
// class has already created the tables by the time its constructor body runs.
class MonthlyDmDays : public MonthlyDm {
 protected:
  MonthlyDmDays() {
    Shop1 = Folder.AddShop(1, u"本店"_qs);
    Shop2 = Folder.AddShop(2, u"駅前店"_qs);
    Staff7 = Folder.AddStaff(7, u"山田"_qs);
    Staff8 = Folder.AddStaff(8, u"佐藤"_qs);
  }
  TDateTime Day(int d) const { return EncodeDate(2024, 5, d); }
  // The total is a column of its own in this table, so a test can give it apart from the two
  // parts. The date column's name is quoted because it is also an SQL keyword.
  void Slip(int shop, int slip, int day, double tech, double item, double total, int techCount, bool claim) {
    Folder.Exec(u"INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TechSalesWithoutTax, ItemSalesWithoutTax, "
                "TotalSalesWithoutTax, TechCount, IsClaim) VALUES (?,?,?,?,?,?,?,?)"_qs,
                {shop, slip, Day(day), tech, item, total, techCount, claim ? 1 : 0});
  }
  // Rows of this table are given no total. For a staff member the total of the day is the sum of
  // the technique and retail sales.
  void Visit(int shop, int slip, int day, int staff, double tech, double item, int techCount, bool claim) {
    Folder.Exec(u"INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", StaffID, TechSalesWithoutTax, "
                "ItemSalesWithoutTax, TechCount, IsClaim) VALUES (?,?,1,?,?,?,?,?,?)"_qs,
                {shop, slip, Day(day), staff, tech, item, techCount, claim ? 1 : 0});
  }
  // SlipID is 1 in every row, so approaches within a test have to differ in shop, day, staff
  // member or item type. Type 0 is counted as technique, type 1 as goods.
  void Approach(int shop, int day, int staff, int itemType, int count, double sales) {
    Folder.Exec(u"INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, StaffID, ApCount, ApSales, \"Date\") "
                "VALUES (?,1,?,?,?,?,?)"_qs,
                {shop, itemType, staff, count, sales, Day(day)});
  }
  // The item type has the same meaning as for approaches: 0 for technique, 1 for goods.
  void Share(int shop, int slip, int day, int staff, int itemType, double sales) {
    Folder.Exec(u"INSERT INTO Slip_Ms (ShopID, SlipID, ItemType, No, StaffNo, StaffID, StaffSales, \"Date\") "
                "VALUES (?,?,?,0,0,?,?,?)"_qs,
                {shop, slip, itemType, staff, sales, Day(day)});
  }
  // Days 2 to 5 of May, of the shop (nil: none).
  std::unique_ptr<TShopDailyDataList> Days(TShop* shop) {
    auto days = std::make_unique<TShopDailyDataList>(true);
    days->Shop = shop;
    // Both ends are included, so the list has four days. The shop is set on the list because the
    // loads take it from there and not from an argument.
    days->Build(Day(2), Day(5));
    return days;
  }
  // The index counts from 0 at the first day of the list: 0 is 2 May, 1 is 3 May, 2 is 4 May and 3
  // is 5 May.
  static TShopResult* R(const TShopDailyDataList& days, int index) { return days.GetItem(index)->Result(); }

  TShop* Shop1 = nullptr;
  TShop* Shop2 = nullptr;
  TStaff* Staff7 = nullptr;
  TStaff* Staff8 = nullptr;
};

}  // namespace

TEST_F(MonthlyDmDays, ShopCountsAndSalesByDay) {
  Slip(1, 1, 2, 5000, 0, 5000, 2, false);      // two techniques: one technique customer
  Slip(1, 2, 2, 0, 1200, 1200, 0, false);      // goods only
  Slip(1, 3, 3, 3000, 0, 3000, 1, true);       // a claim: no customer
  Slip(1, 4, 3, 0, 0, 0, 0, true);
  Slip(2, 5, 2, 9999, 0, 9999, 1, false);      // another shop
  Slip(1, 6, 1, 7777, 0, 7777, 1, false);      // before the range
  Slip(1, 7, 6, 7777, 0, 7777, 1, false);      // after it
  Slip(1, 8, 5, 100, 50, 150, 1, false);       // the last day is in
  auto days = Days(Shop1);
  R(*days, 2)->TechApSales = Currency(1);  // cleared by the normal read
  R(*days, 2)->HasData = true;
  Dm->LoadShopDailyResults(days.get(), ResultNormal);

  const TShopResult& d2 = *R(*days, 0);
  EXPECT_TRUE(d2.HasData);
  EXPECT_EQ(d2.CustomerCount, 2);
  // Slips with at least one technique are counted, not the techniques: slip 1 has two of them and
  // still makes one customer, while slip 2 has none and makes none.
  EXPECT_EQ(d2.TechCustomerCount, 1);
  EXPECT_EQ(d2.TechSalesWithoutTax, Currency(5000));
  EXPECT_EQ(d2.ItemSalesWithoutTax, Currency(1200));
  EXPECT_EQ(d2.TotalSalesWithoutTax, Currency(6200));
  const TShopResult& d3 = *R(*days, 1);
  EXPECT_TRUE(d3.HasData) << "a claims-only day has data";
  EXPECT_EQ(d3.CustomerCount, 0);
  // A claim is left out of the customer count only. Slip 3 still counts as a technique customer,
  // and its 3000 is in the sales.
  EXPECT_EQ(d3.TechCustomerCount, 1);
  EXPECT_EQ(d3.TechSalesWithoutTax, Currency(3000));
  const TShopResult& d4 = *R(*days, 2);
  EXPECT_FALSE(d4.HasData);
  EXPECT_EQ(d4.TechApSales, Currency());
  const TShopResult& d5 = *R(*days, 3);
  EXPECT_TRUE(d5.HasData);
  EXPECT_EQ(d5.TotalSalesWithoutTax, Currency(150)) << "the slips' total column";
  EXPECT_EQ(d5.CustomerCount, 1);

  // A shop has no distributed sales: that kind changes nothing.
  R(*days, 3)->DistTechSales = Currency(5);
  // The call returns without clearing the days, unlike the same kind for a staff member, so the
  // counts of the earlier read are still there.
  Dm->LoadShopDailyResults(days.get(), ResultDistribution);
  EXPECT_EQ(R(*days, 3)->DistTechSales, Currency(5));
  EXPECT_EQ(R(*days, 0)->CustomerCount, 2);

  auto none = Days(nullptr);
  // A shop's results need a shop. For staff results the same empty list is allowed and means all
  // shops.
  EXPECT_THROW(Dm->LoadShopDailyResults(none.get(), ResultNormal), EArgumentError);
}

TEST_F(MonthlyDmDays, ApproachesByItemTypeAddToTheDays) {
  Approach(1, 2, 7, 0, 2, 3000);
  Approach(1, 2, 8, 0, 1, 1000);
  Approach(1, 2, 7, 1, 1, 800);
  Approach(1, 4, 7, 1, 1, 500);   // goods only
  Approach(2, 2, 7, 0, 1, 99999); // another shop
  auto days = Days(Shop1);
  R(*days, 1)->CustomerCount = 4;  // not cleared by the approach read
  // This read keeps the other fields of the day, whereas a normal read clears the approach sales
  // too. To have both on one list, load the normal results first.
  Dm->LoadShopDailyResults(days.get(), ResultApproach);
  // 3000 and 1000 from two staff members add up to 4000. The amounts are summed as stored: the
  // count of 2 in the first row does not multiply its 3000.
  EXPECT_EQ(R(*days, 0)->TechApSales, Currency(4000));
  EXPECT_EQ(R(*days, 0)->ItemApSales, Currency(800));
  EXPECT_TRUE(R(*days, 0)->HasData);
  EXPECT_EQ(R(*days, 1)->CustomerCount, 4);
  // The day has a customer count but no approach row, and only a row found by the read marks a day
  // as having data.
  EXPECT_FALSE(R(*days, 1)->HasData);
  EXPECT_EQ(R(*days, 2)->TechApSales, Currency());
  EXPECT_EQ(R(*days, 2)->ItemApSales, Currency(500));
  EXPECT_TRUE(R(*days, 2)->HasData);

  // A staff member's approaches, in the list's shop or every shop.
  auto staffDays = Days(Shop1);
  Dm->LoadStaffDailyResults(Staff7, staffDays.get(), ResultApproach);
  EXPECT_EQ(R(*staffDays, 0)->TechApSales, Currency(3000));
  EXPECT_EQ(R(*staffDays, 0)->ItemApSales, Currency(800));
  auto everywhere = Days(nullptr);
  Dm->LoadStaffDailyResults(Staff7, everywhere.get(), ResultApproach);
  // 3000 from shop 1 and 99999 from shop 2 make 102999.
  EXPECT_EQ(R(*everywhere, 0)->TechApSales, Currency(102999));
}

TEST_F(MonthlyDmDays, StaffResultsCoverEveryShopWithoutOne) {
  Visit(1, 1, 2, 7, 4000, 500, 1, false);
  Visit(2, 2, 2, 7, 6000, 0, 2, false);
  Visit(2, 3, 2, 7, 0, 0, 0, true);
  Visit(1, 4, 2, 8, 9999, 0, 1, false);  // another staff member
  Visit(1, 5, 3, 7, 0, 300, 0, false);
  auto days = Days(Shop1);
  Dm->LoadStaffDailyResults(Staff7, days.get(), ResultNormal);
  EXPECT_EQ(R(*days, 0)->CustomerCount, 1);
  EXPECT_EQ(R(*days, 0)->TechSalesWithoutTax, Currency(4000));
  // Visit 1 alone gives 4000 + 500. The visits in shop 2 are left out because the list names shop
  // 1.
  EXPECT_EQ(R(*days, 0)->TotalSalesWithoutTax, Currency(4500)) << "technique plus retail";
  // The only visit of the day has a technique count of 0, so it brings 300 of retail sales but no
  // technique customer.
  EXPECT_EQ(R(*days, 1)->TechCustomerCount, 0);
  EXPECT_EQ(R(*days, 1)->ItemSalesWithoutTax, Currency(300));

  auto all = Days(nullptr);
  Dm->LoadStaffDailyResults(Staff7, all.get(), ResultNormal);
  EXPECT_EQ(R(*all, 0)->CustomerCount, 2) << "shops 1 and 2, the claim left out";
  // The visits have one and two techniques, which makes two technique customers and not three.
  EXPECT_EQ(R(*all, 0)->TechCustomerCount, 2);
  EXPECT_EQ(R(*all, 0)->TechSalesWithoutTax, Currency(10000));
  EXPECT_EQ(R(*all, 0)->TotalSalesWithoutTax, Currency(10500));
  EXPECT_TRUE(R(*all, 0)->HasData);
  EXPECT_FALSE(R(*all, 2)->HasData);
  auto shop2 = Days(Shop2);
  Dm->LoadStaffDailyResults(Staff7, shop2.get(), ResultNormal);
  EXPECT_EQ(R(*shop2, 0)->CustomerCount, 1);
  EXPECT_EQ(R(*shop2, 0)->TechSalesWithoutTax, Currency(6000));
}

TEST_F(MonthlyDmDays, DistributionSplitsByItemType) {
  Share(1, 1, 2, 7, 0, 1000);
  Share(1, 1, 2, 7, 1, 300);
  Share(1, 2, 2, 7, 0, 500.5);
  Share(2, 3, 2, 7, 1, 200);
  Share(1, 4, 2, 8, 0, 9999);
  auto days = Days(Shop1);
  R(*days, 1)->CustomerCount = 9;  // the distribution read clears each day first
  R(*days, 1)->HasData = true;
  Dm->LoadStaffDailyResults(Staff7, days.get(), ResultDistribution);
  // Raw values count ten-thousandths: 1000 + 500.5 is 1500.5, or 15005000. The 9999 belongs to
  // another staff member and stays out.
  EXPECT_EQ(R(*days, 0)->DistTechSales, Currency::FromRaw(15005000));
  EXPECT_EQ(R(*days, 0)->DistItemSales, Currency(300));
  // The total is both kinds together: 1500.5 + 300 = 1800.5.
  EXPECT_EQ(R(*days, 0)->DistTotalSales, Currency::FromRaw(18005000));
  EXPECT_TRUE(R(*days, 0)->HasData);
  EXPECT_EQ(R(*days, 1)->CustomerCount, 0);
  EXPECT_FALSE(R(*days, 1)->HasData);

  auto all = Days(nullptr);
  Dm->LoadStaffDailyResults(Staff7, all.get(), ResultDistribution);
  EXPECT_EQ(R(*all, 0)->DistItemSales, Currency(500));
  // Without a shop the 200 from shop 2 joins in, so goods rise to 500 and the total to 2000.5.
  EXPECT_EQ(R(*all, 0)->DistTotalSales, Currency::FromRaw(20005000));
}
