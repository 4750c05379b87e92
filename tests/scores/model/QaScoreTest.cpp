// Named score values: lookups with and without adding, formats by kind, copies and the
// ownership rules of CopyFrom.

#include "scores/model/QaScoreClasses.h"

#include <gtest/gtest.h>

namespace {

// Builds an item, sets the kind afterwards because CreateValue is given none, and hands it to the
// list. After release() nothing but the list can free the item, so the helper suits owning lists;
// the returned pointer is good while the list keeps the item.
TQaScoreItem* QaScoreAdd(TQaScoreItemList& list, const QString& caption, long double value, uint8_t kind = 0) {
  auto item = TQaScoreItem::CreateValue(caption, value);
  item->Kind = kind;
  TQaScoreItem* raw = item.release();
  list.Add(raw);
  return raw;
}

}  // namespace

// The checks build on one growing list, so their order matters: three items at first, a fourth
// from GetValue, a fifth from SetValue. Items are later addressed by those positions.
TEST(QaScoreItems, LookupsWithAndWithoutAdding) {
  TQaScoreItemList list;
  QaScoreAdd(list, u"技術売上"_qs, 1000);
  QaScoreAdd(list, u"Count"_qs, 3);
  QaScoreAdd(list, u"技術売上"_qs, 2000);  // a second item of the caption: lookups find the first

  // The default of -1 equals none of the stored values, so it tells a hit from a miss.
  EXPECT_EQ(list.GetValue(u"技術売上"_qs, false, -1), 1000);
  EXPECT_EQ(list.GetValue(u"count"_qs, false, -1), 3) << "ASCII letters without case";
  EXPECT_EQ(list.GetValue(u"ｃｏｕｎｔ"_qs, false, -1), -1) << "full-width letters are other bytes";
  EXPECT_EQ(list.FindByName(u"技術売上"_qs), list.GetItem(0));
  EXPECT_EQ(list.FindByName(u"店販売上"_qs), nullptr);

  EXPECT_EQ(list.GetValue(u"店販売上"_qs, false, 7), 7);
  EXPECT_EQ(list.Count(), 3) << "not added";
  // With the add flag a miss both returns the default and stores it: the new item goes to the end,
  // visible and of kind qskNumber.
  EXPECT_EQ(list.GetValue(u"店販売上"_qs, true, 7), 7);
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(list.GetItem(3)->Caption, u"店販売上"_qs);
  EXPECT_EQ(list.GetItem(3)->Value, 7);
  EXPECT_EQ(list.GetItem(3)->Kind, qskNumber);
  EXPECT_TRUE(list.GetItem(3)->Visible);

  // The result says whether the value was stored. A missing caption without the add flag is
  // refused and the list stays as it was.
  EXPECT_FALSE(list.SetValue(u"総売上"_qs, false, 9));
  EXPECT_EQ(list.Count(), 4);
  EXPECT_TRUE(list.SetValue(u"総売上"_qs, true, 9));
  ASSERT_EQ(list.Count(), 5);
  EXPECT_EQ(list.GetItem(4)->Value, 9);
  // An existing caption needs no add flag. The match ignores ASCII case, so "COUNT" changes the
  // item "Count" at position 1 from 3 to 4.
  EXPECT_TRUE(list.SetValue(u"COUNT"_qs, false, 4));
  EXPECT_EQ(list.GetItem(1)->Value, 4);
  EXPECT_EQ(list.Count(), 5);

  EXPECT_EQ(list.GetText(u"なし"_qs), QString());
}

// GetFormat prefers the item's own format and otherwise falls back on the one for its kind; kind 3
// has none and yields an empty format.
TEST(QaScoreItems, FormatsByKind) {
  struct Row {
    const char* Name;
    uint8_t Kind;
    QString Format;
    QString Effective;
  } rows[] = {
      {"number", qskNumber, "", ",0.#"},   {"money", qskMoney, "", ",0"},        {"one decimal", qskOneDecimal, "", "0.0"},
      {"unknown kind", 3, "", ""},         {"own format", qskMoney, "0.00", "0.00"},
  };
  for (const Row& r : rows) {
    TQaScoreItem item;
    item.Kind = r.Kind;
    item.Format = r.Format;
    EXPECT_EQ(item.GetFormat(), r.Effective) << r.Name;
  }

  // A money item without a format: GetText uses the empty own format, the plain number.
  TQaScoreItemList list;
  TQaScoreItem* money = QaScoreAdd(list, u"売上"_qs, 1234567.5L, qskMoney);
  EXPECT_TRUE(money->IsMoney());
  EXPECT_EQ(list.GetText(u"売上"_qs), u"1234567.5"_qs);
  EXPECT_EQ(money->FormatValue(u",0.0"_qs), u"1,234,567.5"_qs);
  TQaScoreItem copy;
  // Assign stores what GetFormat returns, not the raw Format field. The source has an empty field
  // and prints 1234567.5, whereas the copy holds ",0" and prints 1,234,568, so a copy can show
  // different text from its source.
  copy.Assign(money);
  EXPECT_EQ(copy.Format, u",0"_qs) << "the kind's format becomes explicit";
  EXPECT_EQ(copy.FormatValue(QString()), u"1,234,568"_qs);
  EXPECT_EQ(copy.Caption, money->Caption);
  EXPECT_EQ(copy.Value, money->Value);
  EXPECT_EQ(copy.Kind, qskMoney);

  auto own = TQaScoreItem::CreateWithFormat(u"A1"_qs, u"率"_qs, u"0.0%"_qs, 12.34L);
  own->Visible = false;
  EXPECT_EQ(own->ID, u"A1"_qs);
  // An empty argument makes FormatValue use the item's own Format. The percent sign is plain text
  // here: 12.34 becomes 12.3%, not 1234%.
  EXPECT_EQ(own->FormatValue(QString()), u"12.3%"_qs);
  TQaScoreItem other;
  other.Assign(own.get());
  EXPECT_EQ(other.ID, u"A1"_qs);
  EXPECT_FALSE(other.Visible);
  EXPECT_EQ(TQaScoreItem::CreateOfKind(u"件数"_qs, qskOneDecimal)->GetFormat(), u"0.0"_qs);
  EXPECT_THROW(other.Assign(&list), EAssignError);
}

// CopyFrom takes over the source's ownership flag, and the flag decides the copying: an owning
// source has its items duplicated, a referring one has its pointers shared. Were the pointers of
// an owning source shared, both lists would free the same items.
TEST(QaScoreItems, CopyFromTakesTheSourcesOwnership) {
  TQaScoreItemList owning(true);
  QaScoreAdd(owning, u"a"_qs, 1);
  QaScoreAdd(owning, u"b"_qs, 2, qskMoney);

  {
    // From an owning source: independent copies, the target owning.
    TQaScoreItemList target(false);
    // The target starts as referring and ends as owning, which shows that its earlier flag does
    // not count.
    target.CopyFrom(&owning);
    EXPECT_TRUE(target.OwnsObjects());
    ASSERT_EQ(target.Count(), 2);
    EXPECT_NE(target.GetItem(0), owning.GetItem(0));
    EXPECT_EQ(target.GetItem(1)->Format, u",0"_qs) << "copied through Assign";
    target.GetItem(0)->Value = 100;
    EXPECT_EQ(owning.GetItem(0)->Value, 1);
  }

  // A referring list shares the items; copying it makes the target referring too, so
  // freeing the target leaves the items alive.
  TQaScoreItemList referring(false);
  // The two items now stand in both lists, but "owning" alone frees them.
  referring.Add(owning.GetItem(0));
  referring.Add(owning.GetItem(1));
  {
    // The inner scope destroys the target before the items are read again through "owning", so the
    // reads afterwards prove that it did not free them.
    TQaScoreItemList target(true);
    QaScoreAdd(target, u"old"_qs, 5);  // owned: freed by the copy
    target.CopyFrom(&referring);
    EXPECT_FALSE(target.OwnsObjects());
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.GetItem(0), owning.GetItem(0));
    EXPECT_EQ(target.GetItem(1), owning.GetItem(1));
  }
  EXPECT_EQ(owning.GetItem(1)->Caption, u"b"_qs);
  EXPECT_EQ(owning.GetItem(1)->Value, 2);

  // A set copies its list the same way.
  TQaScore source;
  source.ID = u"S1"_qs;
  source.Caption = u"山田 4月"_qs;
  source.Memo = u"memo"_qs;
  // The flag is cleared before the borrowed item is added; a set that owned it would free it a
  // second time.
  source.Items()->SetOwnsObjects(false);
  source.Items()->Add(owning.GetItem(0));
  {
    TQaScore copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.ID, u"S1"_qs);
    EXPECT_EQ(copy.Caption, u"山田 4月"_qs);
    EXPECT_EQ(copy.Memo, u"memo"_qs);
    EXPECT_FALSE(copy.Items()->OwnsObjects());
    EXPECT_EQ(copy.Items()->GetItem(0), owning.GetItem(0));
  }
  EXPECT_EQ(owning.GetItem(0)->Caption, u"a"_qs);
  TQaScore other;
  EXPECT_THROW(other.Assign(&owning), EAssignError);
}

// The two IDs differ only in letter case, so a third spelling fits both and the earlier one in the
// list wins.
TEST(QaScoreItems, ScoreListFindsByIDWithoutAsciiCase) {
  TQaScoreList list;
  auto a = std::make_unique<TQaScore>();
  a->ID = u"Staff_12"_qs;
  auto b = std::make_unique<TQaScore>();
  b->ID = u"staff_12"_qs;
  TQaScore* first = a.get();
  list.Add(a.release());
  list.Add(b.release());
  EXPECT_EQ(list.FindByID(u"STAFF_12"_qs), first);
  EXPECT_EQ(list.FindByID(u"Staff_13"_qs), nullptr);
  // Two sets occupy positions 0 and 1; position 2 is the first invalid one and throws instead of
  // returning null.
  EXPECT_THROW(list.GetItem(2), EListError);
}
