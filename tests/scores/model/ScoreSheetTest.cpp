// The score sheet: the catalogue, visibility from [Score], display texts, typed setters,
// caption lookup in CP932 bytes, and the year-month functions.

#include "scores/ScoresTestFolder.h"
#include "scores/model/VesmarScores.h"

#include "platform/rtl/DateUtils.h"

#include <QSet>

#include <limits>
#include <vector>

using namespace vesmar::test;

namespace {

// The IDs keep list order and repeats, so comparing this vector with a literal one checks the
// sequence, the count and that no ID comes twice.
std::vector<int> ScoreSheetIDs(const TVesmarScore& s) {
  std::vector<int> ids;
  for (TVesmarGeneralItem* item : *s.Items()) ids.push_back(item->ID());
  return ids;
}

// A set drops order and repeats, so a size of 67 here means 67 different IDs are enabled, not just
// 67 items.
QSet<int> ScoreSheetEnabled(const TVesmarScore& s) {
  QSet<int> ids;
  for (TVesmarGeneralItem* item : *s.Items())
    if (item->GetEnabled()) ids.insert(item->ID());
  return ids;
}

}  // namespace

TEST(ScoreSheetCatalogue, SixtySevenItemsInOrderWithTheirTypesAndFlags) {
  TScoresTestFolder folder;
  auto score = TVesmarScore::New();
  EXPECT_EQ(score->Items()->Count(), 0) << "a new sheet has no items";
  score->InitItems();
  // The order is the catalogue's own, not ascending: 79 and 89 come after 85, and 91 follows them.
  // Sorting either side would break the comparison.
  const std::vector<int> expected = {11,  12,  13,  14,  15,  16,  17,  18,  19,  21,  22,  23,  24,  25,
                                     26,  27,  31,  32,  33,  34,  35,  36,  37,  41,  42,  43,  44,  45,
                                     51,  52,  53,  54,  55,  61,  62,  63,  64,  71,  72,  73,  74,  75,
                                     81,  82,  83,  84,  85,  79,  89,  91,  92,  93,  101, 102, 103, 104,
                                     105, 106, 111, 112, 113, 114, 115, 501, 502, 503, 511};
  EXPECT_EQ(ScoreSheetIDs(*score), expected);

  QSet<int> computed, rates, averages;
  // One slot per value type, indexed by the type's number. The fatal check in the loop ends the
  // test before a type above svtFloat could index past the third slot.
  QSet<int> byType[3];
  for (TVesmarGeneralItem* item : *score->Items()) {
    if (!item->IsInput) computed.insert(item->ID());
    if (item->IsRate) rates.insert(item->ID());
    if (item->IsAverage) averages.insert(item->ID());
    EXPECT_EQ(item->GetValue(), TScoreVariant(0)) << item->ID() << " starts as the integer 0";
    // The format follows the value type: one decimal for floats, a grouped whole number for the
    // other items, currency included.
    EXPECT_EQ(item->DisplayFormat, item->ValueType() == svtFloat ? u"0.0"_qs : u",0"_qs) << item->ID();
    ASSERT_LE(item->ValueType(), svtFloat) << item->ID();
    byType[item->ValueType()].insert(item->ID());
  }
  EXPECT_EQ(computed, (QSet<int>{16, 17, 19, 51, 52, 53, 54, 55, 112}));
  EXPECT_EQ(rates, (QSet<int>{51, 52, 53, 54, 55, 61, 62, 63, 64, 112}));
  // In these expected sets the averages are the computed items and the rates together: 16, 17 and
  // 19 are computed but no rates, 61 to 64 are rates but typed in, and 51 to 55 and 112 are both.
  EXPECT_EQ(averages, (QSet<int>{16, 17, 19, 51, 52, 53, 54, 55, 61, 62, 63, 64, 112}));
  EXPECT_EQ(byType[svtFloat], (QSet<int>{18, 51, 52, 53, 54, 55, 61, 62, 63, 64, 91, 112}));
  // The third slot needs no list of its own: with 12 float and 28 integer IDs out of 67, the other
  // 27 can only be there.
  EXPECT_EQ(byType[svtInteger],
            (QSet<int>{14, 15, 21, 22, 23, 24, 25, 26, 27, 41, 42, 43, 44, 45, 71, 72, 73, 74, 75, 79, 93, 101, 102,
                       103, 104, 105, 106, 511}));
  EXPECT_EQ(FOUND(score->Items()->FindByID(43))->GetCaption(), u"P＆C客数"_qs);
  EXPECT_EQ(FOUND(score->Items()->FindByID(89))->GetCaption(), u"商品AP売上"_qs);
  EXPECT_EQ(FOUND(score->Items()->FindByID(511))->GetCaption(), u"次回予約数"_qs);

  // Built again: the old values go.
  score->SetInteger(u"客数"_qs, 9);
  // InitItems replaces the items and does not append: the count stays at 67 instead of 134, and
  // the 9 set just before is back to 0.
  score->InitItems();
  EXPECT_EQ(score->Items()->Count(), 67);
  EXPECT_EQ(score->GetInteger(u"客数"_qs), 0);
}

// The owner type given at creation picks which of the two settings applies, and InitItems puts it
// into effect. The third row shows that a shop list does not reach a staff sheet. IDs may be
// separated by commas or blanks, and an entry may stand in quotes.
TEST(ScoreSheetCatalogue, VisibleItemsFollowTheOwnersSetting) {
  struct Row {
    const char* Name;
    QString Shop, Staff;
    uint8_t Owner;
    QSet<int> Shown;  // empty: every item
  } rows[] = {
      {"both empty", "", "", sotShop, {}},
      {"shop list on a shop sheet", "11,12,15", "", sotShop, {11, 12, 15}},
      {"shop list on a staff sheet", "11,12,15", "", sotStaff, {}},
      {"staff list on a staff sheet", "11,12,15", "14 503", sotStaff, {14, 503}},
      {"a quoted entry", "511,\"13\"", "", sotShop, {13, 511}},
  };
  for (const Row& r : rows) {
    // Each row gets its own folder, made before the sheet, so that the row's settings are in place
    // when InitItems looks for the visible items.
    TScoresTestFolder folder(QStringLiteral("[Score]\nShopTarget_VisibleItems=%1\nStaffTarget_VisibleItems=%2\n")
                                 .arg(r.Shop, r.Staff));
    auto score = TVesmarScore::NewForOwner(r.Owner);
    score->InitItems();
    const QSet<int> shown = ScoreSheetEnabled(*score);
    // An empty setting shows the whole catalogue, not nothing. The row's empty set stands for that
    // case, so it is compared by count.
    if (r.Shown.isEmpty())
      EXPECT_EQ(shown.size(), 67) << r.Name;
    else
      EXPECT_EQ(shown, r.Shown) << r.Name;
  }
  TScoresTestFolder folder(QStringLiteral("[Score]\nShopTarget_VisibleItems=11,12,15\n"));
  // Made without an owner type, the sheet follows the shop's list.
  auto score = TVesmarScore::New();
  score->InitItems();
  QStringList captions;
  for (TVesmarGeneralItem* item : *score->Items())
    if (item->GetEnabled()) captions << item->GetCaption();
  EXPECT_EQ(captions, (QStringList{u"技術売上"_qs, u"店販売上"_qs, u"総客数"_qs}));
  // Hidden items keep their values.
  EXPECT_TRUE(score->SetCurrency(u"総売上"_qs, Currency(500)));
  // Applying the list again to a filled sheet may change only which items are enabled. A rebuild
  // through InitItems would put the 500 back to 0.
  score->ApplyVisibleItems(sotShop);
  EXPECT_EQ(score->GetCurrency(u"総売上"_qs), Currency(500));
}

// The rate flag scales floats only: 0.1234 becomes 12.34 and shows as 12.3, while a currency of 12
// stays 12. Rounding happens once, at the last digit shown: 0.12345 gives 12.345 and so 12.3,
// where going by way of 12.35 would give 12.4. A currency rounds half away from zero: raw 12345000
// is 1234.5 and shows as 1,235. Booleans, strings and plain-text integers ignore the format.
TEST(ScoreSheetItems, DisplayTexts) {
  struct Row {
    const char* Name;
    uint8_t Type;
    TScoreVariant Value;
    QString Format;
    bool Rate;
    QString Expected;
  } rows[] = {
      {"rate float times 100", svtFloat, TScoreVariant(0.1234), "0.0", true, "12.3"},
      {"plain float", svtFloat, TScoreVariant(0.1234), "0.0", false, "0.1"},
      {"rate rounded at the digit shown", svtFloat, TScoreVariant(0.12345), "0.0", true, "12.3"},
      {"currency grouped", svtCurrency, TScoreVariant(Currency(1234567)), ",0", false, "1,234,567"},
      {"currency half away", svtCurrency, TScoreVariant(Currency::FromRaw(12345000)), ",0", false, "1,235"},
      {"rate flag ignored on currency", svtCurrency, TScoreVariant(Currency(12)), ",0", true, "12"},
      {"rate flag ignored on integer", svtInteger, TScoreVariant(7), ",0", true, "7"},
      {"integer grouped", svtInteger, TScoreVariant(-12345), ",0", false, "-12,345"},
      {"catalogue zero", svtCurrency, TScoreVariant(0), ",0", false, "0"},
      {"date", svtDate, TScoreVariant::FromDate(EncodeDate(2004, 3, 5)), "yyyy/mm/dd", false, "2004/03/05"},
      {"boolean true", svtBoolean, TScoreVariant(true), ",0", false, "-1"},
      {"boolean false", svtBoolean, TScoreVariant(false), ",0", false, "0"},
      {"string", svtString, TScoreVariant(u"第1週"), ",0", false, "第1週"},
      {"integer as plain text", svtIntegerText, TScoreVariant(1234567), ",0", false, "1234567"},
  };
  for (const Row& r : rows) {
    // The catalogue zero row gives a currency item an integer 0, just as InitItems leaves it, so
    // the display has to cope with a value whose own kind differs from the item's type.
    auto item = TVesmarGeneralItem::NewItem(1, u"x"_qs, r.Type, r.Value);
    item->DisplayFormat = r.Format;
    item->IsRate = r.Rate;
    EXPECT_EQ(item->GetDisplayText(), r.Expected) << r.Name;
  }
}

TEST(ScoreSheetItems, TypedSettersChangeTheValueType) {
  TScoresTestFolder folder;
  auto score = TVesmarScore::New();
  score->InitItems();
  // The setter changes the type along with the value: item 13 starts as a currency item and is an
  // integer item afterwards. Getters of the other types still work, since they convert what the
  // item holds.
  ASSERT_TRUE(score->SetInteger(u"総売上"_qs, 5));
  TVesmarGeneralItem* total = score->Items()->FindByID(13);
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->ValueType(), svtInteger);
  EXPECT_EQ(score->GetCurrency(u"総売上"_qs), Currency(5));
  EXPECT_EQ(score->GetText(u"総売上"_qs), u"5"_qs);

  EXPECT_TRUE(score->SetFloat(u"客数"_qs, 2.5));
  EXPECT_EQ(FOUND(score->Items()->FindByID(14))->ValueType(), svtFloat);
  EXPECT_EQ(score->GetInteger(u"客数"_qs), 2) << "half to even";
  // Two values are needed to pin down the rounding: half away from zero would turn 2.5 into 3, and
  // cutting off the decimals would turn 3.5 into 3.
  EXPECT_TRUE(score->SetFloat(u"客数"_qs, 3.5));
  EXPECT_EQ(score->GetInteger(u"客数"_qs), 4);
  // A raw currency counts ten-thousandths, so 12345 is 1.2345, and all four decimals are still
  // there when the item is read as a float.
  EXPECT_TRUE(score->SetCurrency(u"スタッフ数"_qs, Currency::FromRaw(12345)));
  EXPECT_EQ(FOUND(score->Items()->FindByID(18))->ValueType(), svtCurrency);
  EXPECT_DOUBLE_EQ(FOUND(score->Items()->FindByID(18))->GetAsFloat(), 1.2345);

  // An unknown caption: false, nothing changed; getters give 0 or an empty text.
  EXPECT_FALSE(score->SetInteger(u"売上"_qs, 1));
  EXPECT_FALSE(score->SetCurrency(u"売上"_qs, Currency(1)));
  EXPECT_FALSE(score->SetFloat(u"売上"_qs, 1));
  EXPECT_EQ(score->GetCurrency(u"売上"_qs), Currency());
  EXPECT_EQ(score->GetInteger(u"売上"_qs), 0);
  EXPECT_EQ(score->GetText(u"売上"_qs), QString());
}

TEST(ScoreSheetItems, ConversionsAndAFailedConversionLeavesTheItem) {
  auto item = TVesmarGeneralItem::NewItem(5, u"x"_qs, svtString, TScoreVariant(u"abc"));
  // SetValueType converts the value already held. The conversion has to succeed before anything is
  // stored, or the item would be left as an integer item holding a text.
  EXPECT_THROW(item->SetValueType(svtInteger), EVariantError);
  EXPECT_EQ(item->ValueType(), svtString);
  EXPECT_EQ(item->GetValue(), TScoreVariant(u"abc"));
  // The 3 itself would fit, but the old text is converted to the new type first and that throws.
  // An item holding a text that is no number therefore cannot be given an integer this way.
  EXPECT_THROW(item->SetAsInteger(3), EVariantError) << "the type changes first";
  EXPECT_THROW(item->GetAsCurrency(), EVariantError);

  // Conversions to integer round half to even, so 2.5 gives 2 from a text as well as from a
  // currency. True becomes -1, not 1. For a boolean anything but zero is true, without rounding
  // first: 0.5 and a currency of 0.0001 both count as true, though either would round to 0.
  struct Row {
    const char* Name;
    TScoreVariant From;
    uint8_t To;
    TScoreVariant Expected;
  } rows[] = {
      {"numeric text to integer", TScoreVariant(u"42"), svtInteger, TScoreVariant(42)},
      {"decimal text to integer", TScoreVariant(u"2.5"), svtInteger, TScoreVariant(2)},
      {"text to currency", TScoreVariant(u"12.5"), svtCurrency, TScoreVariant(Currency::FromRaw(125000))},
      {"true to integer", TScoreVariant(true), svtInteger, TScoreVariant(-1)},
      {"currency to integer half even", TScoreVariant(Currency::FromRaw(25000)), svtIntegerText, TScoreVariant(2)},
      {"integer to string", TScoreVariant(12), svtString, TScoreVariant(u"12")},
      {"currency to string", TScoreVariant(Currency::FromRaw(12345)), svtString, TScoreVariant(u"1.2345")},
      {"number to boolean", TScoreVariant(0.5), svtBoolean, TScoreVariant(true)},
      {"word to boolean", TScoreVariant(u"false"), svtBoolean, TScoreVariant(false)},
      {"date text to date", TScoreVariant(u"2004/03/05"), svtDate, TScoreVariant::FromDate(EncodeDate(2004, 3, 5))},
      {"type above 6 keeps the value", TScoreVariant(u"abc"), 9, TScoreVariant(u"abc")},
      {"integer 1 to boolean", TScoreVariant(1), svtBoolean, TScoreVariant(true)},
      {"integer 0 to boolean", TScoreVariant(0), svtBoolean, TScoreVariant(false)},
      {"currency 0 to boolean", TScoreVariant(Currency()), svtBoolean, TScoreVariant(false)},
      {"currency 0.0001 to boolean", TScoreVariant(Currency::FromRaw(1)), svtBoolean, TScoreVariant(true)},
  };
  for (const Row& r : rows) {
    auto i = TVesmarGeneralItem::NewItem(1, u"x"_qs, svtString, r.From);
    i->SetValueType(r.To);
    // An unknown type number is stored as given: the row with type 9 ends with type 9 and its text
    // untouched.
    EXPECT_EQ(i->ValueType(), r.To) << r.Name;
    EXPECT_EQ(i->GetValue(), r.Expected) << r.Name;
  }
  EXPECT_THROW(TScoreVariant(3.0e9).AsInteger(), EVariantError) << "beyond 32 bits";
  // Rounding comes before the range check. 2147483647.5 lies between an odd and an even number and
  // goes to the even one, 2147483648, which is one too many for 32 bits.
  EXPECT_THROW(TScoreVariant(2147483647.5).AsInteger(), EVariantError) << "rounds to 2^31";
  // The even neighbour of this value is -2147483648, the smallest 32-bit integer, so it fits,
  // although the unrounded value lies below the range.
  EXPECT_EQ(TScoreVariant(-2147483648.5).AsInteger(), std::numeric_limits<int32_t>::min()) << "half to even";
  EXPECT_THROW(TScoreVariant(u"abc").AsDate(), EVariantError);
  // The text is taken as a day number as TDateTime holds it, with the fraction as the time of day,
  // so the half day must survive.
  EXPECT_DOUBLE_EQ(TScoreVariant(u"38051.5").AsDate(), 38051.5) << "a number is a date too";
}

TEST(ScoreSheetItems, CaptionsCompareAsCp932BytesWithAsciiLettersCaseFree) {
  TScoresTestFolder folder;
  auto score = TVesmarScore::New();
  score->InitItems();
  ASSERT_NE(score->Items()->FindByCaption(u"p＆c客数"_qs), nullptr);
  // Only the two ASCII letters differ from the catalogue's caption. The full-width ampersand has
  // to be the same character in both.
  EXPECT_EQ(FOUND(score->Items()->FindByCaption(u"p＆c客数"_qs))->ID(), 43);
  EXPECT_EQ(FOUND(score->Items()->FindByCaption(u"総ap売上"_qs))->ID(), 85);
  EXPECT_EQ(score->Items()->FindByCaption(u"ｐ＆ｃ客数"_qs), nullptr) << "full-width letters are other bytes";
  EXPECT_EQ(score->Items()->FindByCaption(u"Ｐ＆Ｃ客数"_qs), nullptr);
  // A trailing blank is one more byte in the key. Lookups do not trim, so a caller must pass the
  // caption exactly.
  EXPECT_EQ(score->Items()->FindByCaption(u"P＆C客数 "_qs), nullptr);

  // The second byte of a double-byte character compares without case too: "ア" is 83 41,
  // "ヂ" 83 61.
  TVesmarGeneralItemList list;
  list.AddItem(1, u"ア"_qs, svtInteger, TScoreVariant(1));
  ASSERT_NE(list.FindByCaption(u"ヂ"_qs), nullptr);
  // Both ends of the letter range: "Z" and "A" fold, "[" and "@" next to them do not.
  EXPECT_EQ(ScoreCaptionKey(u"AZ@[az"_qs), QByteArray("az@[az"));
  // A second item of the same ID is appended; lookups find the first.
  list.AddItem(1, u"イ"_qs, svtInteger, TScoreVariant(2));
  // The third item repeats a caption where the second repeated an ID, so both lookups below have
  // two candidates to choose from.
  list.AddItem(2, u"ア"_qs, svtInteger, TScoreVariant(3));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(FOUND(list.FindByID(1))->GetCaption(), u"ア"_qs);
  EXPECT_EQ(FOUND(list.FindByCaption(u"ア"_qs))->ID(), 1);
  // A copy keeps its caption key.
  auto copy = TVesmarGeneralItem::New();
  // GetItem counts positions from 0, so this is the second item added, not the one found for ID 1.
  copy->Assign(list.GetItem(1));
  EXPECT_EQ(copy->CaptionKey(), ScoreCaptionKey(u"イ"_qs));
}

TEST(ScoreSheet, CreationTaxAndAssign) {
  // The clock is set before the sheet is made because creation takes the tax rate of the current
  // day. This is the first day of the 10 percent consumption tax, so it also checks that the new
  // rate starts on the day itself.
  FixedClock clock(EncodeDateTime(2019, 10, 1, 9, 0, 0, 0));
  TScoresTestFolder folder(QStringLiteral("TaxType=2\n"));
  auto score = TVesmarScore::NewForOwner(sotStaff);
  EXPECT_EQ(score->OwnerType, sotStaff);
  EXPECT_EQ(score->TaxType, 2) << "[General] TaxType";
  EXPECT_DOUBLE_EQ(score->TaxRate, 0.10) << "the rate of today";
  EXPECT_EQ(score->Status, sisNone);
  EXPECT_EQ(score->DayCount, 0);

  score->InitItems();
  score->SetInteger(u"客数"_qs, 30);
  score->Status = sisDone;
  // A sheet made under this clock starts with 0.10, so a copy showing 0.08 can only have it from
  // Assign. Likewise the copy starts without the staff owner type, the status and the day count.
  score->TaxRate = 0.08;
  score->DayCount = 31;
  score->SetID(4);
  auto copy = TVesmarScore::New();
  copy->Assign(score.get());
  EXPECT_EQ(copy->ID(), 4);
  EXPECT_EQ(copy->OwnerType, sotStaff);
  EXPECT_EQ(copy->Status, sisDone);
  EXPECT_EQ(copy->TaxType, 2);
  EXPECT_DOUBLE_EQ(copy->TaxRate, 0.08);
  EXPECT_EQ(copy->DayCount, 31);
  ASSERT_EQ(copy->Items()->Count(), 67);
  EXPECT_EQ(copy->GetInteger(u"客数"_qs), 30);
  // The source changes after the copy is taken. If Assign shared the items, the copy would now
  // show 1 instead of 30.
  score->SetInteger(u"客数"_qs, 1);
  EXPECT_EQ(copy->GetInteger(u"客数"_qs), 30) << "the items are copies";

  int fired = 0;
  TObject* sender = nullptr;
  score->OnChange = [&](TObject* s) {
    ++fired;
    sender = s;
  };
  // The handler is attached after the setters have run, so the one call counted is the one made by
  // DoChange, with the sheet itself as the sender.
  score->DoChange();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(sender, score.get());

  // Assigned from itself the sheet keeps its items and values; from a plain numbered record
  // it takes the record's ID and keeps the rest.
  score->Assign(score.get());
  ASSERT_EQ(score->Items()->Count(), 67);
  EXPECT_EQ(score->GetInteger(u"客数"_qs), 1);
  auto plain = TNumberedObject::NewWithID(12, u"x"_qs);
  score->Assign(plain.get());
  EXPECT_EQ(score->ID(), 12);
  EXPECT_EQ(score->Status, sisDone);
  EXPECT_EQ(score->GetInteger(u"客数"_qs), 1);
}

TEST(ScoreSheet, WithoutSettingsTheTaxTypeIsOne) {
  // No test folder is made in this test, so no setting supplies the tax type and the built-in
  // value is used.
  auto score = TVesmarScore::New();
  EXPECT_EQ(score->TaxType, 1);
}

TEST(ScoreSheetMonths, YearMonthKeysAndCaptions) {
  // The key splits into key / 100 and key % 100, both cut toward zero, so -200401 gives -2004 and
  // -1. A key is valid with a year of at least 1 and a month from 1 to 12: 101 is January of year
  // 1, while 12 fails because its year is 0.
  struct Row {
    int Key;
    bool Ok;
    int Year, Month;
  } rows[] = {
      {200412, true, 2004, 12}, {200401, true, 2004, 1},  {200413, false, 2004, 13}, {200400, false, 2004, 0},
      {0, false, 0, 0},         {12, false, 0, 12},       {100, false, 1, 0},        {101, true, 1, 1},
      {-200401, false, -2004, -1},
  };
  for (const Row& r : rows) {
    // No row expects -99, so the comparisons prove that both outputs are written even when the key
    // is refused. A caller must go by the return value, not by the numbers.
    int y = -99, m = -99;
    EXPECT_EQ(DecodeYearMonth(r.Key, y, m), r.Ok) << r.Key;
    EXPECT_EQ(y, r.Year) << r.Key;
    EXPECT_EQ(m, r.Month) << r.Key;
  }
  EXPECT_EQ(EncodeYearMonth(2024, 4), 202404);
  EXPECT_EQ(EncodeYearMonth(2024, 13), 202413) << "unchecked";
  // The time of day is dropped and not rounded up: one minute before March is still February.
  EXPECT_EQ(DateToYearMonth(EncodeDateTime(2024, 2, 29, 23, 59, 0, 0)), 202402);
  TDateTime date = 0;
  ASSERT_TRUE(YearMonthToDate(202402, date));
  EXPECT_EQ(date, EncodeDate(2024, 2, 1));
  date = 7;
  EXPECT_FALSE(YearMonthToDate(202413, date));
  EXPECT_EQ(date, 7) << "unchanged";
  // 1000001 splits into year 10000 and month 1. The month is fine, so it is the year beyond the
  // date range that makes the call fail, again without touching the output.
  EXPECT_FALSE(YearMonthToDate(1000001, date)) << "year 10000 has no date";
  EXPECT_EQ(date, 7);

  EXPECT_EQ(GetInputStatusCaption(0), u"未入力"_qs);
  EXPECT_EQ(GetInputStatusCaption(1), u"入力中"_qs);
  EXPECT_EQ(GetInputStatusCaption(2), u"入力済み"_qs);
  // A number past the last status or owner type gives an empty text and does not throw.
  EXPECT_EQ(GetInputStatusCaption(3), QString());
  EXPECT_EQ(GetOwnerTypeCaption(0), u"店舗"_qs);
  EXPECT_EQ(GetOwnerTypeCaption(1), u"個人"_qs);
  EXPECT_EQ(GetOwnerTypeCaption(2), QString());
}
