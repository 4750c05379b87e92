/*
 * Checks address records, two-way value tables and single value lines against literal
 * expectations. The table tests share a fixture whose row and column lists are filled before each
 * test and then passed to the tables and lines as their keys. A table or line takes its shape from
 * those lists when it is constructed, so the lists have to be filled first. Lookups hand a key
 * record back to the table, where a null key stands for the total. The tests write totals by hand,
 * as ordinary cells at the end of a row or column.
 */
#include "core/model/AddressClasses.h"
#include "core/model/ValueTables.h"

#include <gtest/gtest.h>

namespace {

// The hyphen is there as soon as either half of the postal number is filled, so "150" alone reads
// "150-" and "0001" alone "-0001". Two empty halves give an empty text, not a lone hyphen.
TEST(Address, PostNoTelAndEmpty) {
  const struct {
    const char* post1;
    const char* post2;
    const char* expected;
  } rows[] = {{"150", "", "150-"}, {"", "", ""}, {"", "0001", "-0001"}, {"150", "0001", "150-0001"}};
  for (const auto& r : rows) {
    TAddress a;
    a.SetPostNo1(QString::fromUtf8(r.post1));
    a.SetPostNo2(QString::fromUtf8(r.post2));
    EXPECT_EQ(a.GetPostNo(), QString::fromUtf8(r.expected)) << r.post1 << "/" << r.post2;
  }
  TAddress a;
  EXPECT_TRUE(a.IsEmpty());
  // An empty record still yields one space, so comparing the full address with an empty text would
  // not detect emptiness; IsEmpty does.
  EXPECT_EQ(a.GetFullAddress(), QStringLiteral(" "));
  a.AddressBarcode = QStringLiteral("1500001");
  EXPECT_TRUE(a.IsEmpty());  // the code is not looked at
  // A first number made only of blanks counts as missing, so GetTel goes on to Tel2. The blanks
  // matter for that choice only: a number with visible characters comes back untrimmed, as the
  // next check of GetTel shows.
  a.Tel1 = QStringLiteral("  \t");
  a.Tel2 = QStringLiteral("03-1234");
  EXPECT_FALSE(a.IsEmpty());
  EXPECT_EQ(a.GetTel(), QStringLiteral("03-1234"));
  a.Tel1 = QStringLiteral(" 090 ");
  EXPECT_EQ(a.GetTel(), QStringLiteral(" 090 "));  // as stored
  a.Email2 = QStringLiteral("b@x.jp");
  EXPECT_EQ(a.GetEmail(), QStringLiteral("b@x.jp"));
}

// Member pointers put the four setters through the same steps: store a value, offer the same value
// in other letter case, then offer a different one. Only the last may replace the text and empty
// AddressBarcode, which belongs to the old address.
TEST(Address, PostalSettersDropTheAddressCode) {
  using Setter = void (TAddress::*)(const QString&);
  using Getter = const QString& (TAddress::*)() const;
  const struct {
    const char* name;
    Setter set;
    Getter get;
  } rows[] = {{"PostNo1", &TAddress::SetPostNo1, &TAddress::PostNo1},
              {"PostNo2", &TAddress::SetPostNo2, &TAddress::PostNo2},
              {"Address1", &TAddress::SetAddress1, &TAddress::Address1},
              {"Address2", &TAddress::SetAddress2, &TAddress::Address2}};
  for (const auto& r : rows) {
    TAddress a;
    (a.*r.set)(QStringLiteral("Shibuya 1"));
    // Set after the first setter call, because that call changes an empty field and would itself
    // drop the code.
    a.AddressBarcode = QStringLiteral("CODE");
    (a.*r.set)(QStringLiteral("SHIBUYA 1"));  // differs in letter case only: not stored
    // The old spelling shows that the setter left the field alone; had it stored the new case and
    // kept the code, the next check alone would not notice.
    EXPECT_EQ((a.*r.get)(), QStringLiteral("Shibuya 1")) << r.name;
    EXPECT_EQ(a.AddressBarcode, QStringLiteral("CODE")) << r.name;
    (a.*r.set)(QStringLiteral("Shibuya 2"));
    EXPECT_EQ((a.*r.get)(), QStringLiteral("Shibuya 2")) << r.name;
    EXPECT_TRUE(a.AddressBarcode.isEmpty()) << r.name;
  }
  // Full-width letters are not folded: a change of case there is a change.
  TAddress a;
  a.SetAddress1(QStringLiteral("ａ"));
  a.AddressBarcode = QStringLiteral("CODE");
  a.SetAddress1(QStringLiteral("Ａ"));
  EXPECT_TRUE(a.AddressBarcode.isEmpty());
}

TEST(Address, CopiesKeepTheirOwnAddress) {
  auto shop = THasAddressObject::NewWithID(1, QStringLiteral("本店"));
  ASSERT_NE(shop->Address(), nullptr);
  shop->Address()->SetPostNo1(QStringLiteral("150"));
  shop->Address()->Tel1 = QStringLiteral("03-0000");
  shop->Address()->AddressBarcode = QStringLiteral("X");
  TNumberedList list;
  auto* copy = static_cast<THasAddressObject*>(list.AddItem(shop.get(), true));
  // Distinct address objects are checked first: with a shared one the equalities below would hold
  // trivially, and the later write to Tel1 would change the shop as well.
  ASSERT_NE(copy->Address(), shop->Address());
  EXPECT_EQ(copy->Address()->PostNo1(), QStringLiteral("150"));
  EXPECT_EQ(copy->Address()->AddressBarcode, QStringLiteral("X"));
  copy->Address()->Tel1 = QStringLiteral("06-1111");
  EXPECT_EQ(shop->Address()->Tel1, QStringLiteral("03-0000"));
  // Another kind of record leaves the address untouched.
  auto plain = TNumberedObject::NewWithID(8, QStringLiteral("x"));
  // The source has an ID but no address, so Assign takes over ID 8 and has nothing to put in place
  // of the telephone number.
  copy->Assign(plain.get());
  EXPECT_EQ(copy->ID(), 8);
  EXPECT_EQ(copy->Address()->Tel1, QStringLiteral("06-1111"));
}

// Three staff rows, two menu columns.
class ValueTableTest : public ::testing::Test {
 protected:
  // The raw-pointer Add does not free a record it refuses, so release() is right only because the
  // IDs within each list are distinct.
  void SetUp() override {
    for (int id : {1, 2, 3}) rows.Add(TNumberedObject::NewWithID(id, QString()).release());
    for (int id : {10, 20}) columns.Add(TNumberedObject::NewWithID(id, QString()).release());
  }
  // Members of the fixture, so they outlive the tables and lines that the test bodies build on
  // them and whose elements point to these records.
  TNumberedList rows, columns;
};

// Three rows and a total row make four lists; two columns and a row total make three cells in
// each. A null key selects a total, while an unknown key gives null and does not fall back to the
// total.
TEST_F(ValueTableTest, CellsAndTotals) {
  TValueTable table(&rows, &columns);
  ASSERT_EQ(table.Cells().size(), 4);
  EXPECT_EQ(table.Cells().last(), table.TotalRow());
  for (TNumberedList* row : table.Cells()) EXPECT_EQ(row->Count(), 3);

  // A record of the same ID found by ID; the record itself only with MatchByObject.
  auto sameId = TNumberedObject::NewWithID(2, QString());
  auto colId = TNumberedObject::NewWithID(20, QString());
  auto unknown = TNumberedObject::NewWithID(99, QString());
  // ID 2 is the second row and ID 20 the second column, so this is element 1 of Cells()[1],
  // although neither key object is in the lists.
  TValueTableElement* cell = table.GetCell(sameId.get(), colId.get());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell, table.GetCell(rows.GetItem(1), columns.GetItem(1)));
  EXPECT_EQ(table.GetCell(sameId.get(), nullptr), table.Cells()[1]->GetItem(2));  // row total
  EXPECT_EQ(table.GetCell(nullptr, colId.get()), table.TotalRow()->GetItem(1));   // column total
  EXPECT_EQ(table.GetCell(rows.GetItem(0), columns.GetItem(0)), table.Cells()[0]->GetItem(0));  // the first of both
  // Two null keys give nothing, even though the total row does have a last element where the
  // totals meet.
  EXPECT_EQ(table.GetCell(nullptr, nullptr), nullptr);
  EXPECT_EQ(table.GetCell(unknown.get(), colId.get()), nullptr);
  EXPECT_EQ(table.GetCell(sameId.get(), unknown.get()), nullptr);
  table.MatchByObject = true;
  EXPECT_EQ(table.GetCell(sameId.get(), colId.get()), nullptr);
  EXPECT_EQ(table.GetCell(rows.GetItem(1), columns.GetItem(1)), cell);

  cell->Value = 5;
  cell->Value2 = 7;
  table.GetCell(rows.GetItem(1), nullptr)->Value = 12;
  table.GetCell(nullptr, columns.GetItem(1))->Value = 30;
  // Only the inner cells go back to zero; the row total 12 and the column total 30 stay until
  // someone overwrites them.
  table.ClearValues();
  EXPECT_EQ(cell->Value, 0);
  EXPECT_EQ(cell->Value2, 0);
  EXPECT_EQ(table.GetCell(rows.GetItem(1), nullptr)->Value, 12);
  EXPECT_EQ(table.GetCell(nullptr, columns.GetItem(1))->Value, 30);
}

// A key that tells when it is freed.
class ProbeKey : public TNumberedObject {
 public:
  explicit ProbeKey(bool* gone) : FGone(gone) {}
  ~ProbeKey() override { *FGone = true; }

 private:
  bool* FGone;
};

// AddKey with true hands the key over. For an ID already held it returns the existing element and
// frees the newcomer, unless the newcomer is the held object itself; freeing that one would leave
// the element with a dangling Key.
TEST_F(ValueTableTest, AnOwnedKeyOfAnIDAlreadyHeldIsFreedTheHeldOneKept) {
  TValueLine line(nullptr, false);
  bool heldGone = false, twinGone = false;
  auto* held = new ProbeKey(&heldGone);
  held->CreateWithID(5, QString());
  TValueTableElement* element = line.AddKey(held, true);
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(line.AddKey(held, true), element);  // the same key again: kept
  EXPECT_FALSE(heldGone);
  auto* twin = new ProbeKey(&twinGone);
  twin->CreateWithID(5, QString());
  EXPECT_EQ(line.AddKey(twin, true), element);
  EXPECT_TRUE(twinGone);
  EXPECT_FALSE(heldGone);
  EXPECT_EQ(element->Key, held);
}

// An empty row list and a null one differ: the first still has a total row that answers for each
// column, the second has no cells at all.
TEST_F(ValueTableTest, EmptyAndMissingKeyLists) {
  TNumberedList noRows;
  TValueTable empty(&noRows, &columns);
  ASSERT_EQ(empty.Cells().size(), 1);
  EXPECT_EQ(empty.GetCell(nullptr, columns.GetItem(0)), empty.TotalRow()->GetItem(0));

  TValueTable none(nullptr, &columns);
  EXPECT_TRUE(none.Cells().isEmpty());
  EXPECT_EQ(none.GetCell(nullptr, columns.GetItem(0)), nullptr);
  EXPECT_EQ(none.GetCell(rows.GetItem(0), columns.GetItem(0)), nullptr);

  // Rows added after the cells were built are not followed: beyond the cells gives nil.
  TValueTable table(&rows, &columns);
  rows.Add(TNumberedObject::NewWithID(4, QString()).release());
  rows.Add(TNumberedObject::NewWithID(5, QString()).release());
  // The key list now has five rows but the table still has four lists, 0 to 3, so position 4 has
  // no cells to return.
  EXPECT_EQ(table.GetCell(rows.GetItem(4), columns.GetItem(0)), nullptr);
  EXPECT_EQ(table.Cells().size(), 4);
}

TEST_F(ValueTableTest, ValueLineLookups) {
  TValueLine line(&rows, false);
  ASSERT_EQ(line.Elements()->Count(), 4);
  EXPECT_EQ(line.Elements()->Last(), line.Total());
  EXPECT_EQ(line.Elements()->GetItem(1)->Key, rows.GetItem(1));
  EXPECT_EQ(line.Total()->Key, nullptr);

  auto sameId = TNumberedObject::NewWithID(3, QString());
  auto absent = TNumberedObject::NewWithID(42, QString());
  // Unlike the table, a line finds a key by ID here although MatchByObject has not been switched
  // off yet.
  EXPECT_EQ(line.SetValue(sameId.get(), 8), line.Elements()->GetItem(2));
  EXPECT_EQ(line.GetValue(rows.GetItem(2)), 8);
  line.Total()->Value = 100;
  EXPECT_EQ(line.GetValue(nullptr), 100);
  // An ID absent from the keys: the total while matching by object, nothing otherwise.
  EXPECT_EQ(line.GetValue(absent.get()), 100);
  line.MatchByObject = false;
  EXPECT_EQ(line.GetValue(absent.get()), 0);
  // A failed SetValue returns null and writes nowhere, so the total keeps its 100.
  EXPECT_EQ(line.SetValue(absent.get(), 5), nullptr);
  EXPECT_EQ(line.Total()->Value, 100);
  EXPECT_EQ(line.GetValue(sameId.get()), 8);

  line.Caption = QStringLiteral("line");
  line.SpareElement()->Value = 3;
  // Clear goes further than the table's ClearValues: the total, the spare element and the caption
  // are reset too.
  line.Clear();
  EXPECT_EQ(line.GetValue(sameId.get()), 0);
  EXPECT_EQ(line.Total()->Value, 0);
  EXPECT_EQ(line.SpareElement()->Value, 0);
  EXPECT_TRUE(line.Caption.isEmpty());
  EXPECT_EQ(line.Records()->Count(), 0);
  EXPECT_FALSE(line.Records()->OwnsObjects());
}

TEST(ValueLine, OwnsItsKeysWhenAsked) {
  auto* keys = new TNumberedList();
  keys->Add(TNumberedObject::NewWithID(1, QString()).release());
  { TValueLine line(keys, true); }  // frees keys; a leak checker or ASan would flag otherwise
  TNumberedList kept;
  // This list is a local, so a line that freed it would destroy it twice; the count afterwards
  // shows that both list and record survive.
  kept.Add(TNumberedObject::NewWithID(1, QString()).release());
  { TValueLine line(&kept, false); }
  EXPECT_EQ(kept.Count(), 1);
}

}  // namespace
