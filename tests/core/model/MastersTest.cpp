/*
 * Checks menu items, categories, visit types, suppliers, set menus, stock movements and customer
 * masters. Menus and categories point at each other: setting a category enters the menu in that
 * category's non-owning list, while a copied menu takes the reference without being entered. Some
 * tests work on local lists, others on global master lists that outlive a test, so those tests
 * clear the globals before filling them and again at the end. Linking steps read what the lists
 * hold at that moment, so records, categories and enabled flags have to be in place before they
 * run.
 */
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/StockClasses.h"
#include "core/model/TaxRules.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Gives the owner the new record itself, not a copy, so the returned pointer is the stored menu
// and is valid only while the owner keeps it. A negative sortIndex leaves the value from creation.
TVesmarMenuItem* Menu(TNumberedList& owner, int id, int sortIndex = -1, int itemType = 0) {
  auto m = TVesmarMenuItem::NewWithKind(itemType);
  m->SetID(id);
  m->SetCaption(QStringLiteral("menu%1").arg(id));
  if (sortIndex >= 0) m->SetSortIndex(sortIndex);
  return static_cast<TVesmarMenuItem*>(owner.AddItem(m.release(), false));
}

TEST(MenuItem, CreationValuesAndBarcode) {
  auto item = TVesmarMenuItem::NewWithKind(1);
  EXPECT_EQ(item->ItemType, 1);
  EXPECT_TRUE(item->ForSale);
  EXPECT_EQ(item->PrepaidDoseID, -1);
  EXPECT_EQ(item->PrepaidRefID, -1);
  EXPECT_EQ(item->Category(), nullptr);

  // The code is "21" for item type 1 or "20" for type 0, the ID padded to ten digits, and a check
  // digit. For ID 123 of type 1, 210000000123 weighted 1 and 3 in turn sums to 4 + 3 × 5 = 19, so
  // the check digit is 1.
  const struct {
    int id;
    int itemType;
    const char* barcode;
  } rows[] = {
      {123, 1, "2100000001231"},
      {123, 0, "2000000001234"},
      {2147483647, 1, "2121474836471"},
      {-5, 1, ""},
      {0, 0, "2000000000008"},  // number 0 has a code too
      {6, 0, "2000000000060"},  // a check digit 0
  };
  for (const auto& r : rows) {
    auto m = TVesmarMenuItem::NewWithKind(r.itemType);
    m->SetID(r.id);
    // A leftover code makes the negative ID telling: MakeBarcode has to empty the field, not
    // merely return an empty text and leave the old code behind.
    m->Barcode = QStringLiteral("old");
    EXPECT_EQ(m->MakeBarcode(), QString::fromLatin1(r.barcode)) << r.id;
    EXPECT_EQ(m->Barcode, QString::fromLatin1(r.barcode)) << r.id;
  }
  // The digits weighted 1 and 3 sum to 24 + 3 × 34 = 126, and 4 brings that to a multiple of ten.
  // With eleven digits the result is -1.
  EXPECT_EQ(JanCheckDigit(QStringLiteral("490123456789")), 4);
  EXPECT_EQ(JanCheckDigit(QStringLiteral("49012345678")), -1);

  // A WarningCount of 0 switches the warning off, even for a count of 100; otherwise it is due
  // from the count itself upwards, so 3 is already due at 3.
  const struct {
    int warning, count;
    bool due;
  } warn[] = {{0, 0, false}, {0, 100, false}, {3, 2, false}, {3, 3, true}, {3, 9, true}};
  for (const auto& w : warn) {
    item->WarningCount = w.warning;
    EXPECT_EQ(item->ReachesWarningCount(w.count), w.due) << w.warning << "/" << w.count;
  }
  item->PrepaidMax = 10;
  item->PrepaidUsedCount = 3;
  EXPECT_EQ(item->GetPrepaidRemaining(), 7);
}

TEST(MenuItem, CategoryLinksAndSorting) {
  TNumberedList menus;
  auto cat = TVesmarCategory::NewWithVisitType(nullptr);
  cat->SetID(7);
  auto other = TVesmarCategory::NewWithID(3, QStringLiteral("other"));
  TVesmarMenuItem* a = Menu(menus, 1, 5);
  TVesmarMenuItem* b = Menu(menus, 2, 1);
  a->SetCategory(cat.get());
  b->SetCategory(cat.get());
  // Menu 2 joined last but has sort index 1 against 5, so joining a category sorts its list and
  // does not just append.
  EXPECT_EQ(cat->Menus()->GetIDCommaText(), QStringLiteral("2,1"));  // sorted by SortIndex
  b->SetSortIndex(9);
  b->SetCategory(cat.get());  // the same category again: re-added and re-sorted
  EXPECT_EQ(cat->Menus()->GetIDCommaText(), QStringLiteral("1,2"));
  // Changing the category does both halves: the menu leaves the old list and enters the new one,
  // so it is never listed twice.
  b->SetCategory(other.get());
  EXPECT_EQ(cat->Menus()->GetIDCommaText(), QStringLiteral("1"));
  EXPECT_EQ(other->Menus()->GetIDCommaText(), QStringLiteral("2"));
  // The menus belong to another list; a category that owned them too would free them a second
  // time.
  EXPECT_FALSE(cat->Menus()->OwnsObjects());

  // A copy refers to the category without joining it.
  TVesmarMenuList copies;
  auto* copy = static_cast<TVesmarMenuItem*>(copies.AddItem(a, true));
  EXPECT_EQ(copy->Category(), cat.get());
  EXPECT_EQ(cat->Menus()->Count(), 1);
  // The copy was never entered in the category, so destroying it must not remove the original's
  // entry either.
  copies.Clear();
  EXPECT_EQ(cat->Menus()->Count(), 1);

  // Destroying a menu takes it out of its category.
  menus.Remove(a);
  EXPECT_EQ(cat->Menus()->Count(), 0);
  // Destroying a category first leaves its menus without a category, not dangling.
  other.reset();
  // The menu is still alive here, so the category has to reset the reference in its menus as it
  // goes.
  EXPECT_EQ(b->Category(), nullptr);
}

TEST(MenuList, SortByCategoryBarcodeAndPrepaid) {
  TVesmarMenuList list;
  auto c1 = TVesmarCategory::NewWithID(1, QString());
  auto c2 = TVesmarCategory::NewWithID(2, QString());
  TVesmarMenuItem* m10 = Menu(list, 10, 1);
  TVesmarMenuItem* m11 = Menu(list, 11, 2);
  TVesmarMenuItem* m12 = Menu(list, 12, 1);
  Menu(list, 13, 0);  // no category
  TVesmarMenuItem* m9 = Menu(list, 9, 2);
  m10->SetCategory(c2.get());
  m11->SetCategory(c1.get());
  m12->SetCategory(c1.get());  // m13 has none
  m9->SetCategory(c1.get());   // the sort index of m11: the ID decides
  // Orders by category ID, then sort index, then menu ID, with menus lacking a category at the
  // end. Category 1 gives 12 (index 1), then 9 and 11 (both index 2), then comes 10 of category 2,
  // then 13. Descending is the exact reverse, so 13 moves to the front.
  list.SortByCategory(false);
  EXPECT_EQ(list.GetIDCommaText(), QStringLiteral("12,9,11,10,13"));
  list.SortByCategory(true);
  EXPECT_EQ(list.GetIDCommaText(), QStringLiteral("13,10,11,9,12"));

  {
    // A copy takes the category reference only; a menu listed in another category leaves it.
    auto copy = TVesmarMenuItem::NewWithKind(0);
    copy->SetCategory(c2.get());
    // The copy is listed in category 2 at this point. Assign has to take it off that list before
    // the reference changes, or category 2 would keep an entry for a menu that no longer refers to
    // it.
    copy->Assign(m11);
    EXPECT_EQ(copy->Category(), c1.get());
    EXPECT_EQ(c2->Menus()->IndexOf(copy.get()), -1);
    EXPECT_EQ(c1->Menus()->IndexOf(copy.get()), -1);
    copy->Assign(m12);  // the same category: m11's and m12's lists are left alone
    EXPECT_EQ(c1->Menus()->Count(), 3);
  }
  m11->Barcode = QStringLiteral("21000000000ab");
  // Barcodes are compared without regard to letter case.
  EXPECT_EQ(list.FindByBarcode(QStringLiteral("21000000000AB")), m11);
  EXPECT_EQ(list.FindByBarcode(QStringLiteral("x")), nullptr);

  // A course (type 1) of ten doses of the one-dose menu 12 (type 2).
  m10->PrepaidItemType = 1;
  m10->PrepaidDoseID = 12;
  m12->PrepaidItemType = 2;
  m11->PrepaidItemType = 1;
  m11->PrepaidDoseID = 99;  // no such menu
  // Turns each PrepaidDoseID into a pointer by searching the same list: 12 leads to menu 12, while
  // 99 is not found and leaves the pointer null. FindPrepaidForDose then goes the other way, from
  // the dose to the course.
  list.LinkPrepaidDoses();
  EXPECT_EQ(m10->PrepaidDose, m12);
  EXPECT_EQ(m11->PrepaidDose, nullptr);
  EXPECT_EQ(list.FindPrepaidForDose(m12), m10);
  EXPECT_EQ(list.FindPrepaidForDose(m10), nullptr);

  // Menu 11 has the wanted prepaid type as well, so its absence from the strings comes from being
  // disabled.
  m11->SetEnabled(false);
  TStringList strings;
  list.FillPrepaidStrings(1, &strings, QStringLiteral("（なし）"));
  EXPECT_EQ(strings.ToQStringList(), QStringList({"（なし）", "menu10"}));
  // The extra entry takes position 0, so the first menu stands at 1 with its record attached.
  EXPECT_EQ(strings.Objects(1), m10);
  FillPrepaidTypes(&strings);
  EXPECT_EQ(strings.ToQStringList(),
            QStringList({"プリペイドではない", "プリペイド(販売用)", "プリペイド(1回分)"}));
  // These strings carry a plain number in their object slot, not a record, so it has to be read
  // with ListNumberOf.
  EXPECT_EQ(ListNumberOf(strings.Objects(2)), 2);
  list.Clear();  // menus first, then the categories go out of scope
}

TEST(VisitTypes, LinkCategoriesAndDisabledMenus) {
  ClearMenuMasterLists();
  auto* hair = static_cast<TVisitType*>(
      VisitTypeList->AddItem(TVisitType::NewWithID(1, QStringLiteral("ヘア")).release(), false));
  auto* beauty = static_cast<TVisitType*>(
      VisitTypeList->AddItem(TVisitType::NewWithID(2, QStringLiteral("エステ")).release(), false));
  auto* cut = TechCategoryList->AddItem(TVesmarCategory::NewWithVisitType(hair).release(), false);
  cut->SetID(1);
  auto* face = TechCategoryList->AddItem(TVesmarCategory::NewWithVisitType(beauty).release(), false);
  face->SetID(2);
  auto* goods = ItemCategoryList->AddItem(TVesmarCategory::NewWithVisitType(hair).release(), false);
  goods->SetID(5);
  TVesmarMenuItem* m1 = Menu(*AllTechMenuList, 1);
  TVesmarMenuItem* m2 = Menu(*AllTechMenuList, 2);
  m1->SetCategory(static_cast<TVesmarCategory*>(cut));
  m2->SetCategory(static_cast<TVesmarCategory*>(cut));
  // Disabled before linking, because LinkCategories picks up the disabled menus while it runs and
  // files them under the visit type of their category.
  m2->SetEnabled(false);

  VisitTypeList->LinkCategories();
  EXPECT_EQ(hair->TechCategories()->GetIDCommaText(), QStringLiteral("1"));
  EXPECT_EQ(hair->ItemCategories()->GetIDCommaText(), QStringLiteral("5"));
  EXPECT_EQ(beauty->TechCategories()->GetIDCommaText(), QStringLiteral("2"));
  EXPECT_EQ(hair->DisabledTechMenus()->GetIDCommaText(), QStringLiteral("2"));
  // The unclassified category is given a visit type during linking, here the first one in the
  // list.
  EXPECT_EQ(UnclassifiedTechCategory->VisitType, hair);
  EXPECT_EQ(UnclassifiedTechCategory->GetCaption(), QStringLiteral("未分類"));
  // The disabled lists are appended to, the category lists rebuilt.
  VisitTypeList->LinkCategories();
  EXPECT_EQ(hair->TechCategories()->Count(), 1);
  EXPECT_EQ(hair->DisabledTechMenus()->GetIDCommaText(), QStringLiteral("2,2"));

  // A copy takes the category references, not the disabled lists.
  TVisitTypeList copies;
  auto* copy = static_cast<TVisitType*>(copies.AddItem(hair, true));
  // The very same category object, so a change to it is seen through both visit types.
  EXPECT_EQ(copy->TechCategories()->GetItem(0), cut);
  EXPECT_EQ(copy->DisabledTechMenus()->Count(), 0);

  ClearMenuMasterLists();
  // An empty list is an error and not a no-op: at least one visit type has to be loaded before
  // categories are linked.
  EXPECT_THROW(VisitTypeList->LinkCategories(), EListError);
}

TEST(Masters, ClaimsSuppliersAndSetMenus) {
  auto cat = TVesmarCategory::NewWithID(4, QString());
  TVesmarClaimItemList claims;
  auto claim = TVesmarClaimItem::NewWithID(1, QStringLiteral("仕上がり"));
  claim->Memo = QStringLiteral("長さ");
  claim->Checked = 1;
  claim->SetCategory(cat.get());
  claim->SetCategory(cat.get());  // Add keeps it once
  EXPECT_EQ(cat->Claims()->Count(), 1);
  // AddCopy returns the position and does not refuse an ID it already holds, so the same claim
  // goes in twice. Neither copy is entered in the category, whose count stays at 1.
  EXPECT_EQ(claims.AddCopy(claim.get()), 0);
  EXPECT_EQ(claims.AddCopy(claim.get()), 1);
  EXPECT_EQ(claims.GetItem(1)->Memo, QStringLiteral("長さ"));
  EXPECT_EQ(claims.GetItem(1)->Category(), cat.get());
  EXPECT_EQ(cat->Claims()->Count(), 1);

  auto supplier = TSupplier::NewWithID(3, QStringLiteral("ignored"));
  supplier->CompanyName = QStringLiteral("美容商事");
  supplier->Person1 = QStringLiteral("田中");
  supplier->Address()->Email1 = QStringLiteral("info@example.jp");
  // A supplier's caption is its company name; the caption handed to NewWithID does not show.
  EXPECT_EQ(supplier->GetCaption(), QStringLiteral("美容商事"));
  TSupplierList suppliers;
  TSupplier* s2 = static_cast<TSupplier*>(suppliers.AddItem(supplier.get(), true));
  EXPECT_EQ(s2->Person1, QStringLiteral("田中"));
  EXPECT_EQ(s2->Address()->Email1, QStringLiteral("info@example.jp"));

  TVesmarLargeCategoryList large;
  EXPECT_EQ(large.GetMaxID(), 0);
  large.Add(TVesmarLargeCategory::NewWithID(8, QString()).release());
  large.Add(TVesmarLargeCategory::NewWithID(3, QString()).release());
  // The larger ID was added first, so the answer is a true maximum and not the ID of the last
  // record. An empty list gives 0.
  EXPECT_EQ(large.GetMaxID(), 8);

  auto set = TVesmarSetMenu::NewWithID(50, QStringLiteral("カット＋カラー"));
  TNumberedList masters;
  TVesmarMenuItem* cutMenu = Menu(masters, 3);
  cutMenu->SetCaption(QStringLiteral("カット"));
  // Price and cost are set before the menu goes into the set, because the set receives a copy and
  // would not see later changes.
  cutMenu->Price = Currency(4500);
  cutMenu->Cost = Currency(1000);
  EXPECT_EQ(set->GetMenusText(), QString());
  set->Menus()->AddItem(cutMenu, true);
  EXPECT_EQ(set->GetMenusText(), QStringLiteral("カット"));
  TVesmarMenuItem* colour = Menu(masters, 4);
  colour->SetCaption(QStringLiteral("カラー"));
  colour->Price = Currency(6000);
  set->Menus()->AddItem(colour, true);
  EXPECT_EQ(set->GetMenusText(), QStringLiteral("カット＋カラー"));
  // Price and cost are summed over the copies: 4500 + 6000 for the price, and 1000 + 0 for the
  // cost, as the second menu has none.
  EXPECT_EQ(set->GetPrice(), Currency(10500));
  EXPECT_EQ(set->GetCostSum(), Currency(1000));
  EXPECT_EQ(set->GetDescription(), QStringLiteral("カット＋カラー\r\nID:50\r\n--Menus--\r\n[3]カット ¥1,000 "
                                                  ">> ¥4,500\r\n[4]カラー ¥0 >> ¥6,000\r\n"));
  TVesmarSetMenuList sets;
  auto* setCopy = static_cast<TVesmarSetMenu*>(sets.AddItem(set.get(), true));
  ASSERT_EQ(setCopy->Menus()->Count(), 2);
  // Copying a set copies its menus as well, so the two sets can be changed or destroyed
  // independently.
  EXPECT_NE(setCopy->Menus()->GetItem(0), set->Menus()->GetItem(0));
  EXPECT_EQ(setCopy->GetPrice(), Currency(10500));
}

TEST(Stock, MoneyRulesAndCopies) {
  // The clock stands at noon, which lets the next check show that a new record takes the day
  // without the time.
  vesmar::test::FixedClock clock(EncodeDate(2024, 5, 10) + 0.5);
  auto h = TVesmarStockHistory::NewWithID(7, QString());
  EXPECT_EQ(h->Date, EncodeDate(2024, 5, 10));
  EXPECT_EQ(h->OutKind, 1);
  EXPECT_EQ(h->OrderID, -1);
  EXPECT_TRUE(h->AutoMoney());
  EXPECT_FALSE(h->HasMovement());
  auto item = TVesmarMenuItem::NewWithKind(1);
  item->Cost = Currency(120);
  h->SetItem(item.get());
  // SetItem brings the item's cost along as unit price. While AutoMoney is on, money is count
  // times unit price, so 3 pieces make 360.
  EXPECT_EQ(h->UnitMoney, Currency(120));
  h->InCount = 3;
  EXPECT_TRUE(h->HasMovement());
  EXPECT_EQ(h->GetInMoney(), Currency(360));
  h->SetIgnoreTotal(true);
  EXPECT_EQ(h->GetInMoney(), Currency(0));
  h->SetIgnoreTotal(false);
  h->SetAutoMoney(false);
  h->SetInMoney(Currency(500));
  EXPECT_EQ(h->GetInMoney(), Currency(500));
  // With AutoMoney off the entered 500 stands and the count no longer matters. Switching it on
  // again computes 9 × 120 = 1080 and discards the 500.
  h->InCount = 9;
  EXPECT_EQ(h->GetInMoney(), Currency(500));
  h->SetAutoMoney(true);
  EXPECT_EQ(h->GetInMoney(), Currency(1080));
  h->SetAutoMoney(false);
  EXPECT_EQ(h->GetInMoney(), Currency(0));  // the stored money was dropped

  h->SetAutoMoney(true);
  h->OldCount = 5;
  h->InCount = 0;
  h->OutCount = 7;
  // 5 + 0 - 7 gives -2: a stock below zero is reported as it is, not held at 0. The caption tells
  // the old count of 5, not this result.
  EXPECT_EQ(h->GetNewCount(), -2);
  EXPECT_EQ(h->GetCaption(), QStringLiteral("7 の在庫は5個です"));
  TVesmarStockHistoryList list;
  auto* copy = static_cast<TVesmarStockHistory*>(list.AddItem(h.get(), true));
  EXPECT_TRUE(copy->AutoMoney());
  EXPECT_EQ(copy->GetOutMoney(), Currency(840));
  copy->SetAutoMoney(false);
  // 7 × 120 = 840. The original fell to 0 when AutoMoney was switched off, but copying stores the
  // computed amount, so the copy keeps it.
  EXPECT_EQ(copy->GetOutMoney(), Currency(840));  // the computed money became stored money
  EXPECT_EQ(copy->Item(), item.get());

  EXPECT_EQ(GetStockInKindName(1), QStringLiteral("他店から移動"));
  // The second argument chooses a different wording for the same kind: 仕入 here, 仕入れ when it is
  // false. Numbers outside the known kinds give an empty text and no error.
  EXPECT_EQ(GetStockInKindName(0, true), QStringLiteral("仕入"));
  EXPECT_EQ(GetStockOutKindName(2, true), QStringLiteral("ｽﾀｯﾌ購入"));
  EXPECT_EQ(GetStockOutKindName(6), QString());
  EXPECT_EQ(GetStockInKindName(4), QString());
}

TEST(Stock, ListByItemSortsAndTotals) {
  ClearMenuMasterLists();
  auto* shampoo = Menu(*ItemMenuList, 31, -1, 1);
  shampoo->Cost = Currency(800);
  TVesmarStockHistoryList list;
  // Finds the record for an item or creates it, so asking twice adds only one. A new record looks
  // its item up in the global ItemMenuList and takes the cost from there, which is why the menu is
  // added first.
  TVesmarStockHistory* a = list.GetByItemID(31);
  EXPECT_EQ(list.GetByItemID(31), a);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(a->Item(), shampoo);
  EXPECT_EQ(a->UnitMoney, Currency(800));
  // An unknown item still gets a record, but with no item behind it and no cost.
  TVesmarStockHistory* b = list.GetByItemID(32);  // not a known item
  EXPECT_EQ(b->Item(), nullptr);
  TVesmarStockHistory* c = list.GetByItemID(33);
  a->InCount = 2;
  a->OutCount = 1;
  a->Memo = QStringLiteral("b");
  a->Date = EncodeDate(2024, 1, 3) + 0.1;
  b->InCount = 5;
  b->Memo = QStringLiteral("A");
  b->Date = EncodeDate(2024, 1, 2) + 0.6;  // by the day: an afternoon stays before the next day
  c->InCount = 1;
  c->OutCount = 4;
  c->Memo = QStringLiteral("c");
  c->Date = EncodeDate(2024, 1, 1);
  // Key 0 sorts by day, 1 by incoming count (1, 2, 5), 2 by outgoing count (0, 1, 4) and 6 by memo
  // without regard to case, so "A" precedes "b".
  const struct {
    int key;
    const char* order;
  } rows[] = {{0, "33,32,31"}, {1, "33,31,32"}, {2, "32,31,33"}, {6, "32,31,33"}};
  for (const auto& r : rows) {
    list.SortBy(r.key);
    EXPECT_EQ(list.GetIDCommaText(), QString::fromLatin1(r.order)) << r.key;
  }
  EXPECT_EQ(GetStockInKindName(0, false), QStringLiteral("仕入れ"));
  EXPECT_EQ(GetStockInKindName(3, true), QStringLiteral("その他"));
  EXPECT_EQ(GetStockInKindName(4, false), QString());
  EXPECT_EQ(GetStockOutKindName(0, false), QStringLiteral("店で使用"));
  EXPECT_EQ(GetStockOutKindName(5, true), QStringLiteral("その他"));
  EXPECT_EQ(GetStockOutKindName(6, false), QString());
  EXPECT_EQ(GetStockOutKindName(-1, false), QString());
  EXPECT_EQ(list.GetTotalInCount(), 8);
  EXPECT_EQ(list.GetTotalOutCount(), 5);
  // Only item 31 has a unit price, so the money totals are 2 × 800 and 1 × 800 although the counts
  // cover all three records.
  EXPECT_EQ(list.GetTotalInMoney(), Currency(1600));
  EXPECT_EQ(list.GetTotalOutMoney(), Currency(800));
  list.Clear();
  ClearMenuMasterLists();
}

TEST(CustomerMasters, GenerationsTypesAndRanks) {
  ClearCustomerMasterLists();
  auto band = [](int id, int min, int max) {
    auto g = TGeneration::NewWithID(id, QStringLiteral("%1代").arg(min));
    g->MinAge = min;
    g->MaxAge = max;
    return g.release();
  };
  GenerationList->Add(band(2, 20, 29));
  GenerationList->Add(band(3, 30, 39));
  // Both ends of an age band belong to it: 29 is still band 2 and 30 already band 3. Ages outside
  // the bands, negative ones included, give the shared unknown generation with ID 0, not null.
  const struct {
    int age;
    int id;
  } rows[] = {{29, 2}, {30, 3}, {20, 2}, {39, 3}, {45, 0}, {-1, 0}};
  for (const auto& r : rows) EXPECT_EQ(FOUND(GenerationList->FindByAge(r.age))->ID(), r.id) << r.age;
  EXPECT_EQ(GenerationList->FindByAge(45), UnknownGeneration);
  EXPECT_EQ(UnknownGeneration->GetCaption(), QStringLiteral("不明"));
  EXPECT_EQ(GenerationList->FindByIDOrUnknown(9, false), nullptr);
  EXPECT_EQ(GenerationList->FindByIDOrUnknown(9, true), UnknownGeneration);
  EXPECT_EQ(FOUND(GenerationList->FindByIDOrUnknown(3, true))->MinAge, 30);

  // Asked before any type is added, since null means "start with the first type" and there is none
  // yet.
  EXPECT_EQ(NextCustomerType(nullptr), nullptr);
  for (int id : {1, 2, 3}) CustomerTypeList->Add(TCustomerType::NewWithID(id, QString()).release());
  EXPECT_EQ(NextCustomerType(CustomerTypeList->GetItem(0))->ID(), 2);
  // The last type is its own successor; the sequence neither ends in null nor wraps round.
  EXPECT_EQ(NextCustomerType(CustomerTypeList->GetItem(2))->ID(), 3);
  EXPECT_EQ(NextCustomerType(nullptr)->ID(), 1);
  auto stranger = TCustomerType::NewWithID(2, QString());
  // This record shares ID 2 with a listed type but is a different object. The position is searched
  // by object, so it counts as not listed and the first type is returned.
  EXPECT_EQ(NextCustomerType(stranger.get())->ID(), 1);

  CustomerRankList->Add(TNumberedObject::NewWithID(1, QStringLiteral("Gold")).release());
  EXPECT_EQ(FOUND(CustomerRankList->FindByCaption(QStringLiteral("Gold")))->ID(), 1);
  // Captions have to match in letter case, unlike barcodes.
  EXPECT_EQ(CustomerRankList->FindByCaption(QStringLiteral("gold")), nullptr);

  auto dead = TDeadMailAddress::NewWithID(1, QStringLiteral("a@b.jp"));
  dead->MailNo = 2;
  dead->Date = EncodeDate(2024, 1, 1);
  dead->Tag = 5;
  TDeadMailAddressList deadList;
  auto* deadCopy = static_cast<TDeadMailAddress*>(deadList.AddItem(dead.get(), true));
  EXPECT_EQ(deadCopy->MailNo, 2);
  EXPECT_EQ(deadCopy->Date, EncodeDate(2024, 1, 1));
  EXPECT_EQ(deadCopy->Tag, 5);

  QString caption = QStringLiteral("keep");
  // The overload with a caption parameter leaves the text alone for an unknown number, whereas the
  // returning one gives an empty text. A caller reusing a variable therefore keeps the old
  // caption.
  GetTransitionAttributeCaption(9, caption);
  EXPECT_EQ(caption, QStringLiteral("keep"));
  GetTransitionAttributeCaption(10, caption);
  EXPECT_EQ(caption, QStringLiteral("単価"));
  EXPECT_EQ(GetTransitionAttributeCaption(8), QStringLiteral("新規来店動機"));
  EXPECT_EQ(GetCustomerFieldCaption(6), QStringLiteral("メールアドレス"));
  EXPECT_EQ(GetTransitionAttributeCaption(0), QStringLiteral("地区"));
  EXPECT_EQ(GetCustomerFieldCaption(0), QStringLiteral("名前"));
  EXPECT_EQ(GetTransitionAttributeCaption(-1), QString());
  // Customer fields and transition attributes are numbered separately: 単価 is 7 here but 10 above.
  GetCustomerFieldCaption(7, caption);
  EXPECT_EQ(caption, QStringLiteral("単価"));
  for (TNumberedList* list :
       {AreaList, JobList, ReasonList, HairStyleList, PermaStyleList, ColorStyleList, ABCGenerationList,
        RegularTechList, SalesRangeList, CountCategoryList, SalesCategoryList})
    EXPECT_TRUE(list && list->OwnsObjects());
  ClearCustomerMasterLists();
}

}  // namespace
