// The relation model and its storage: captions by kind, sex and age, reverse links, and
// the rows of Customer_Relation.db.
#include "CustomerFolder.h"

#include "customers/data/CustomerRelation.h"
#include "platform/rtl/DateUtils.h"

namespace vesmar::test {
namespace {

// Pins how a relation between two customers is worded, mirrored and stored. The caption tests
// build customers in memory and link them with NewFor; the caption follows from the kind, the
// related customer's sex and, for siblings, both ages, so no database is involved. The store test
// saves links through the data module of a temporary folder, then reads them back both through the
// module and with plain SQL. A link has a direction: owner to related is one row, and the way back
// is a separate link that must be built and saved on its own.
TEST(CustomerRelationCaption, ByKindSexAndAge) {
  // Sibling captions compare ages as of today. On 15 December 2026 a birthday on 1 June has
  // already passed that year, so the ages are plain year differences and the rows keep their
  // meaning in later years.
  FixedClock clock(EncodeDateTime(2026, 12, 15, 10, 0, 0, 0));
  constexpr int kNone = 0;  // no birthday
  struct Row {
    int kind;
    int ownerSex, relatedSex;
    int ownerBirthYear, relatedBirthYear;  // kNone: no birthday
    const char* caption;
  };
  // The caption names the related customer as seen by the owner. For kind 4 with birth years 1990
  // and 1985 the ages are 36 and 41, so the related woman is the elder, 姉. Equal ages give the
  // younger form, and one missing birthday gives the undecided 姉/妹 or 兄/弟. Kind 0 and the
  // out-of-range kind 13 give an empty caption.
  const Row rows[] = {
      {0, 0, 1, kNone, kNone, ""},          {1, 1, 0, kNone, kNone, "夫"},      {1, 0, 1, kNone, kNone, "妻"},
      {2, 0, 1, kNone, kNone, "母親"},      {2, 1, 0, kNone, kNone, "父親"},    {3, 0, 1, kNone, kNone, "娘"},
      {3, 1, 0, kNone, kNone, "息子"},      {4, 0, 1, kNone, 1990, "姉/妹"},    {4, 0, 0, 1990, kNone, "兄/弟"},
      {4, 0, 1, 1990, 1985, "姉"},          {4, 1, 0, 1990, 1985, "兄"},        {4, 0, 1, 1985, 1990, "妹"},
      {4, 1, 0, 1985, 1990, "弟"},          {4, 0, 1, 1990, 1990, "妹"},        {4, 0, 1, 2026, 2020, "姉"},
      {4, 0, 1, 2020, 2026, "妹"},  // an age of 0 is known: born this year
      {5, 0, 1, kNone, kNone, "祖母"},
      {5, 0, 0, kNone, kNone, "祖父"},      {6, 0, 1, kNone, kNone, "孫"},      {7, 0, 1, kNone, kNone, "家族"},
      {8, 0, 1, kNone, kNone, "親戚"},      {9, 0, 1, kNone, kNone, "友人"},    {10, 0, 1, kNone, kNone, "知人"},
      {11, 0, 1, kNone, kNone, "彼女"},     {11, 1, 0, kNone, kNone, "彼氏"},   {12, 0, 1, kNone, kNone, "その他"},
      {13, 0, 1, kNone, kNone, ""},
  };
  for (const Row& row : rows) {
    auto owner = TCustomer::New();
    auto related = TCustomer::New();
    owner->Sexuality = static_cast<uint8_t>(row.ownerSex);
    related->Sexuality = static_cast<uint8_t>(row.relatedSex);
    // A kNone year skips the setter, so the customer stays as New made it and its age is unknown
    // rather than zero.
    if (row.ownerBirthYear) owner->SetBirthday(EncodeDate(row.ownerBirthYear, 6, 1));
    if (row.relatedBirthYear) related->SetBirthday(EncodeDate(row.relatedBirthYear, 6, 1));
    auto r = TCustomerRelation::NewFor(owner.get(), static_cast<uint8_t>(row.kind), related.get());
    EXPECT_EQ(r->GetCaption(), QString::fromUtf8(row.caption))
        << "kind " << row.kind << " owner sex " << row.ownerSex << " related sex " << row.relatedSex << " years "
        << row.ownerBirthYear << "/" << row.relatedBirthYear;
  }
}

TEST(CustomerRelationCaption, ReverseAndTypedCaption) {
  auto wife = TCustomer::New();
  wife->Sexuality = 1;
  auto husband = TCustomer::New();
  husband->Sexuality = 0;
  // The wife is the owner, so the link describes her husband: kind 1 with a related customer of
  // sex 0 reads 夫.
  auto link = TCustomerRelation::NewFor(wife.get(), 1, husband.get());
  EXPECT_EQ(link->GetCaption(), QStringLiteral("夫"));
  // The reverse swaps the two ends and computes its caption from the new related customer, so it
  // is not a copy of the text above.
  auto reverse = link->CreateReverse();
  EXPECT_EQ(reverse->Owner, husband.get());
  EXPECT_EQ(reverse->Related, wife.get());
  EXPECT_EQ(reverse->GetCaption(), QStringLiteral("妻"));
  // Reversing twice must return the same kind. Parent and child (2 and 3) and grandparent and
  // grandchild (5 and 6) trade places.
  for (int kind = 0; kind <= 12; ++kind) EXPECT_EQ(GetReverseRelationType(GetReverseRelationType(kind)), kind);
  EXPECT_EQ(GetReverseRelationType(2), 3);
  EXPECT_EQ(GetReverseRelationType(5), 6);
  // Switching to a typed caption keeps the computed text until it is changed.
  link->SetAutoCaption(false);
  EXPECT_EQ(link->GetCaption(), QStringLiteral("夫"));
  // A typed caption replaces the computed one, even where kind and sex would give another word.
  link->SetCaption(QStringLiteral("主人"));
  EXPECT_EQ(link->GetCaption(), QStringLiteral("主人"));
  TStringList names;
  // The 13 names stand for kinds 0 to 12 in order, so a list index is also the kind. Kind 0 has a
  // display name here although its caption on a link is empty.
  EXPECT_EQ(GetRelationTypeList(&names), 13);
  EXPECT_EQ(names.Strings(2), QStringLiteral("親"));
  EXPECT_EQ(GetRelationTypeName(0), QStringLiteral("(未入力)"));
  // The text is filled beforehand because an unknown kind must leave the caller's string as it
  // was, not clear it.
  QString unchanged = QStringLiteral("x");
  GetRelationTypeName(13, unchanged);
  EXPECT_EQ(unchanged, QStringLiteral("x"));
}

TEST(CustomerRelationStore, OneRowPerDirectionAndLoadedBack) {
  TCustomerFolder f;
  TDModuleCustomer* m = f.Module();
  auto a = CustomerFolderCustomer(1, 1, QStringLiteral("佐藤"));
  a->Sexuality = 1;
  auto b = CustomerFolderCustomer(1, 2, QStringLiteral("鈴木"));
  auto c = CustomerFolderCustomer(2, 3, QStringLiteral("高橋"));
  for (TCustomer* x : {a.get(), b.get(), c.get()}) ASSERT_GE(m->SaveCustomer(x, false, true), 1);
  auto ab = TCustomerRelation::NewFor(a.get(), 2, b.get());
  ab->Memo = QStringLiteral("同居");
  ASSERT_TRUE(m->SaveRelation(ab.get()));
  ASSERT_TRUE(m->SaveRelation(ab->CreateReverse().get()));
  // The kind is not part of what identifies a row: changing it on the same pair rewrites the
  // stored row.
  ab->RelationType = 9;
  ASSERT_TRUE(m->SaveRelation(ab.get()));  // the same pair: updated, not added
  ASSERT_TRUE(m->SaveRelation(TCustomerRelation::NewFor(b.get(), 10, c.get()).get()));
  // Three rows remain from four saves: a to b, b to a and b to c.
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Relation")).toInt(), 3);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT RelationType FROM Customer_Relation WHERE CustomerID = 1")).toInt(), 9);

  TCustomerRelationList links(true);
  m->LoadRelations(a.get(), &links);
  // Only links owned by a are read; b's link back to a is not among them.
  ASSERT_EQ(links.Count(), 1);
  EXPECT_EQ(links.GetItem(0)->Related->FamilyName, QStringLiteral("鈴木"));
  EXPECT_EQ(links.GetItem(0)->Memo, QStringLiteral("同居"));
  TCustomerRelationList ofRelated(true);
  // This reads the links of the customers at the far end of the given list. The list holds only b,
  // so both links owned by b come back.
  m->LoadRelationsOfRelated(&links, &ofRelated);
  EXPECT_EQ(ofRelated.Count(), 2);  // b's link back to a and b's link to c

  // A related customer deleted without its links is skipped.
  f.Exec(QStringLiteral("DELETE FROM Customer WHERE CustomerID = 3"));
  TCustomerRelationList ofB(true);
  m->LoadRelations(b.get(), &ofB);
  // The row from b to c is still in the table, but its customer can't be read any more, so only
  // the link to a is loaded.
  EXPECT_EQ(ofB.Count(), 1);
  EXPECT_TRUE(m->DeleteRelation(ab.get()));
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Relation WHERE CustomerID = 2 AND "
                                   "DestCustomerID = 1")).toInt(),
            1);  // the reverse stays
  // Zero here is not a row count: two rows owned by b were left, and the next line finds the table
  // empty.
  EXPECT_EQ(m->DeleteRelations(b.get()), 0);
  EXPECT_EQ(f.Value(QStringLiteral("SELECT COUNT(*) FROM Customer_Relation")).toInt(), 0);
}

}  // namespace
}  // namespace vesmar::test
