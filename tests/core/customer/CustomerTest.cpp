// The customer record: names, keys and captions, birthday with a hidden year, the notices
// of a visit (birthday, coming of age, mail, address, telephone), the profile text, copies
// and lists.

#include "../slips/ModelFixture.h"

#include "core/model/CustomerClasses.h"
#include "core/model/QaBaseObjects.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Sets up the model through the base fixture and adds one shop, so that each test builds its own
// customers and checks them against literal texts. Named makes a customer from the two name parts,
// and Memos turns the notices it has gathered into one string, so that a table row can hold the
// whole expected result. Tests that depend on today's date hold a FixedClock, and switches in
// Environment are set before the notices are built.
class CustomerTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    Shop3 = TShop::NewWithID(3, QStringLiteral("駅前店"));
  }
  // The caller owns the customer, but the shop is only pointed to and has to outlive it. The shop
  // may be null, which gives a customer without a shop. Kana and birthday stay as a new customer
  // has them.
  std::unique_ptr<TCustomer> Named(int id, const char* family, const char* first, TShop* shop) {
    auto c = TCustomer::NewWithID(id, QString());
    c->FamilyName = QString::fromUtf8(family);
    c->FirstName = QString::fromUtf8(first);
    c->Shop = shop;
    return c;
  }
  // The captions of the customer's memos, "key=text" each, joined by "|".
  static QString Memos(const TCustomer& c) {
    // The order of the list is kept, so an expected text also fixes the order in which notices are
    // added. After the caption comes "#" and the image index, as in "NOTEL=電話番号が未入力です#39". No
    // memos give an empty text. The cast is unchecked, so the list must hold nothing but
    // TCustomerNextMemo objects.
    QStringList parts;
    for (TQaBaseObject* item : *c.NextMemos()) {
      auto* memo = static_cast<TCustomerNextMemo*>(item);
      parts << memo->SpecialKey + u'=' + memo->Caption + u'#' + QString::number(memo->ImageIndex);
    }
    return parts.join(u'|');
  }
  std::unique_ptr<TShop> Shop3;
};

TEST_F(CustomerTest, NamesKeysAndCaptions) {
  auto c = Named(25, "山田", "", Shop3.get());
  // The blank between the two parts is written even when the first name is empty.
  EXPECT_EQ(c->GetFullName(), QStringLiteral("山田 "));
  c->SetFullName(QStringLiteral("山田 花子"));
  EXPECT_EQ(c->FamilyName, QStringLiteral("山田"));
  EXPECT_EQ(c->FirstName, QStringLiteral("花子"));
  // Without a blank the whole text becomes the family name, and the first name 花子 left from the
  // call before is cleared.
  c->SetFullName(QStringLiteral("山田"));
  EXPECT_EQ(c->FamilyName, QStringLiteral("山田"));
  EXPECT_EQ(c->FirstName, QString());
  c->SetKanaName(QStringLiteral("やまだ はなこ"));
  EXPECT_EQ(c->KanaFamilyName, QStringLiteral("やまだ"));
  EXPECT_EQ(c->GetKanaName(), QStringLiteral("やまだ はなこ"));
  // Put back because the caption below prints both parts.
  c->FirstName = QStringLiteral("花子");

  // The key is the shop number, a dash and the customer number: shop 3 and customer 25 give
  // "3-25". The caption sets eight blanks before this key, then adds the name, the kana in
  // full-width brackets and 様.
  EXPECT_EQ(c->GetCustomerKey(), QStringLiteral("3-25"));
  EXPECT_EQ(c->GetCaption(), QStringLiteral("        3-25 山田 花子（やまだ はなこ） 様"));
  // With no shop the part before the dash stays empty, while the dash itself remains.
  auto loose = Named(25, "", "", nullptr);
  EXPECT_EQ(loose->GetCustomerKey(), QStringLiteral("-25"));
  EXPECT_TRUE(TCustomer::NewWithID(0, QString())->IsShopCustomer());

  // The flags are added up. 1 takes the name and falls back to the kana when the name is empty or
  // only a blank; 2 takes the name, 4 the kana, and 2 + 4 still gives the name. 16 cuts the result
  // to the family part and 32 to the first part. So 1 + 32 with an empty name and the kana やまだ はなこ
  // falls back to the kana and keeps はなこ.
  const struct {
    const char *family, *first, *kanaFamily, *kanaFirst;
    int flags;
    const char* expected;
  } rows[] = {
      {"", "", "やまだ", "はなこ", 1, "<やまだ はなこ>"},
      {" ", "", "やまだ", "はなこ", 1, "<やまだ はなこ>"},
      {"山田", "花子", "やまだ", "はなこ", 1, "<山田 花子>"},
      {"山田", "花子", "やまだ", "はなこ", 1 + 16, "<山田>"},
      {"", "", "やまだ", "はなこ", 1 + 32, "<はなこ>"},
      {"山田", "花子", "やまだ", "はなこ", 2 + 16, "<山田>"},
      {"山田", "花子", "やまだ", "はなこ", 2 + 32, "<花子>"},
      {"山田", "花子", "やまだ", "はなこ", 4, "<やまだ はなこ>"},
      {"山田", "花子", "やまだ", "はなこ", 4 + 16, "<やまだ>"},
      {"山田", "花子", "やまだ", "はなこ", 2 + 4, "<山田 花子>"},
  };
  for (const auto& r : rows) {
    auto d = Named(1, r.family, r.first, nullptr);
    d->KanaFamilyName = QString::fromUtf8(r.kanaFamily);
    d->KanaFirstName = QString::fromUtf8(r.kanaFirst);
    // The last two arguments are put around the result, which also makes a stray blank at either
    // end visible.
    EXPECT_EQ(d->GetDisplayName(r.flags, QStringLiteral("<"), QStringLiteral(">")),
              QString::fromUtf8(r.expected))
        << r.flags << " " << r.expected;
  }
}

TEST_F(CustomerTest, ListsFindCompareAndExtract) {
  auto shop1 = TShop::NewWithID(1, QStringLiteral("本店"));
  // The customers are released into this list. The lists made with false further down hold the
  // same pointers without taking them over.
  TCustomerList list(true);
  TCustomer* a =
      static_cast<TCustomer*>(list.AddItem(Named(25, "山田", "花子", Shop3.get()).release(), false));
  TCustomer* b =
      static_cast<TCustomer*>(list.AddItem(Named(25, "鈴木", "一郎", shop1.get()).release(), false));
  EXPECT_EQ(list.FindByKey(QStringLiteral("3-25")), a);
  EXPECT_EQ(list.FindByKey(QStringLiteral("1-25")), b);
  EXPECT_EQ(list.FindByKey(QStringLiteral("2-25")), nullptr);
  EXPECT_EQ(list.FindByID(25), a);  // the shop is not compared
  auto other = Named(25, "", "", shop1.get());
  // A separate object with the shop and number of b is found, so the test is not one of pointers.
  // ExtractCustomer below does go by the pointer and returns null for this same object.
  EXPECT_TRUE(list.ContainsCustomer(other.get()));
  EXPECT_TRUE(a->IsSameCustomer(a));
  EXPECT_FALSE(a->IsSameCustomer(b));
  // When one side has no shop, the number alone decides, so 25 without a shop equals 25 of shop 3.
  // Two different shops make two customers, as with a and b.
  auto noShop = Named(25, "", "", nullptr);
  EXPECT_TRUE(a->IsSameCustomer(noShop.get()));
  EXPECT_FALSE(a->IsSameCustomer(nullptr));

  // Set operations compare keys, so two customers 25 of two shops are two customers.
  TCustomerList other1(false), both(false), onlyA(false), either(false);
  other1.AddItem(b, false);
  // The last argument picks the operation: 0 keeps what both lists have, 1 what either has, 2 the
  // first without the second, 3 the second without the first. The result is the number of entries.
  // Here the lists are {a, b} and {b}, so 0 leaves b and 2 leaves a.
  EXPECT_EQ(both.CombineLists(&list, &other1, 0), 1);
  EXPECT_EQ(both.GetItem(0), b);
  EXPECT_EQ(onlyA.CombineLists(&list, &other1, 2), 1);
  EXPECT_EQ(onlyA.GetItem(0), a);
  // {b} and {a, b} hold three entries, but b has the same key in both and is taken once, which
  // leaves two.
  EXPECT_EQ(either.CombineLists(&other1, &list, 1), 2);
  // The first entry goes too when it is to go.
  TCustomerList reversed(false), minusB(false), bMinusA(false);
  reversed.AddItem(b, false);
  reversed.AddItem(a, false);
  EXPECT_EQ(minusB.CombineLists(&reversed, &other1, 2), 1);
  EXPECT_EQ(minusB.GetItem(0), a);
  EXPECT_EQ(bMinusA.CombineLists(&other1, &reversed, 3), 1);
  EXPECT_EQ(bMinusA.GetItem(0), a);

  EXPECT_EQ(list.ExtractCustomer(other.get()), nullptr);
  EXPECT_EQ(list.Count(), 2);
  // The customer leaves the list but is not freed, so the pointer can still be compared on the
  // lines below.
  EXPECT_EQ(list.ExtractCustomer(a), a);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(ExtractedCustomers->IndexOf(a), 0);  // kept (and freed) by the unit
}

TEST_F(CustomerTest, AssignCopiesAllButTheIntroducedAndMenus) {
  auto source = Named(8, "山田", "花子", Shop3.get());
  source->Birthday = EncodeDate(1985, 6, 15);
  source->BirthYear = 1985;
  source->Address()->Email1 = QStringLiteral("a@example.jp");
  source->AddNextMemoNotice(QStringLiteral("K"), QStringLiteral("memo"));
  auto tech = TNumberedObject::NewWithID(4, QStringLiteral("縮毛矯正"));
  source->RegularTechs()->AddItem(tech.get(), false);
  source->LastStaffs()->Add(QStringLiteral("1=3,2024/01/01"));
  source->ExtraValues()->Add(QStringLiteral("VisitCount=12"));
  source->IntroducedCustomers()->AddItem(Named(9, "", "", nullptr).release(), false);
  auto menu = TVesmarMenuItem::NewWithID(77, QString());
  source->Menus()->AddItem(menu.get(), false);

  auto target = TCustomer::New();
  // The target gets an introduced customer of its own first. Number 10 must still be there after
  // Assign, and number 9 of the source must not arrive.
  target->IntroducedCustomers()->AddItem(Named(10, "", "", nullptr).release(), false);
  target->Assign(source.get());
  EXPECT_EQ(target->ID(), 8);
  EXPECT_EQ(target->GetFullName(), QStringLiteral("山田 花子"));
  EXPECT_EQ(target->Shop, Shop3.get());
  EXPECT_EQ(target->Birthday, EncodeDate(1985, 6, 15));
  EXPECT_EQ(target->Address()->Email1, QStringLiteral("a@example.jp"));
  ASSERT_EQ(target->NextMemos()->Count(), 1);
  // Memos are copied as new objects, so each customer has its own. The regular techs below are the
  // same objects in both lists, and only the pointers are copied.
  EXPECT_NE(target->NextMemos()->GetItem(0), source->NextMemos()->GetItem(0));
  EXPECT_EQ(target->RegularTechs()->GetItem(0), tech.get());
  EXPECT_EQ(target->LastStaffs()->Text(), source->LastStaffs()->Text());
  EXPECT_EQ(target->ExtraValues()->Values(QStringLiteral("VisitCount")), QStringLiteral("12"));
  EXPECT_EQ(target->IntroducedCustomers()->GetIDCommaText(), QStringLiteral("10"));
  EXPECT_EQ(target->Menus()->Count(), 0);
}

TEST_F(CustomerTest, ACustomerBornThisYear) {
  FixedClock clock(EncodeDateTime(2025, 6, 1, 10, 0, 0, 0));
  auto c = TCustomer::New();
  c->SetBirthday(EncodeDate(1985, 6, 15));
  c->SetBirthday(TCustomer::NoBirthday);  // taking the birthday away keeps the year noted
  EXPECT_EQ(c->BirthYear, 1985);
  c->SetBirthday(EncodeDate(2025, 3, 1));
  // Born in March of the clock's year, the customer is 0 years old. That is a known age, unlike
  // the -1 returned when there is no birthday or no year.
  EXPECT_EQ(c->GetAge(), 0);
  EXPECT_EQ(c->GetAgeText(1), QStringLiteral("0歳"));
  EXPECT_EQ(c->GetAnimalSign(), QStringLiteral("巳"));
  // The profile names an age and a sign year from one year on.
  const QString profile = c->GetDescription();
  EXPECT_FALSE(profile.contains(QStringLiteral("■現在"))) << profile.toStdString();
  EXPECT_FALSE(profile.contains(QStringLiteral("へび年"))) << profile.toStdString();
  EXPECT_TRUE(profile.contains(QStringLiteral("■誕生日：03月01日"))) << profile.toStdString();
}

TEST_F(CustomerTest, BirthdayWithTheYearHidden) {
  FixedClock clock(EncodeDateTime(2025, 6, 1, 10, 0, 0, 0));
  auto c = TCustomer::New();
  EXPECT_FALSE(c->HasBirthday());
  // The argument is what to show when no birthday is entered. The word "null" stands for the
  // standard text (未入力), and other text such as "-" is returned as it is.
  EXPECT_EQ(c->GetBirthdayText(QStringLiteral("null")), QStringLiteral("(未入力)"));
  EXPECT_EQ(c->GetBirthdayText(QStringLiteral("-")), QStringLiteral("-"));
  EXPECT_EQ(c->GetAge(), -1);
  EXPECT_EQ(c->GetAgeText(1), QStringLiteral("？歳"));
  EXPECT_EQ(c->GetAgeText(3), QStringLiteral("？歳 "));  // an empty part keeps its blank

  c->SetBirthday(EncodeDate(1985, 6, 15));
  EXPECT_EQ(c->BirthYear, 1985);
  EXPECT_EQ(c->GetBirthdayText(QString()), QStringLiteral("1985年06月15日"));
  // The parts are added up as 1 for the age, 2 for the animal sign and 4 for the star sign, joined
  // by blanks. On 1 June 2025 the birthday of 15 June is still to come, so the age is 2025 - 1985
  // - 1 = 39.
  EXPECT_EQ(c->GetAgeText(1 + 2 + 4), QStringLiteral("39歳 丑 ふたご座"));
  EXPECT_EQ(c->GetAgeText(4), QStringLiteral("ふたご座"));

  // Hiding the year writes 1800 into Birthday and leaves the real year in BirthYear, from which it
  // is restored. Month and day stay valid, so the customer still has a birthday.
  c->SetBirthYearUnknown(true);
  EXPECT_EQ(c->Birthday, EncodeDate(1800, 6, 15));
  EXPECT_EQ(c->BirthYear, 1985);
  EXPECT_TRUE(c->HasBirthday());
  EXPECT_TRUE(c->HasNoBirthYear());
  EXPECT_EQ(c->GetBirthdayText(QString()), QStringLiteral("06月15日"));
  // The 1800 must not be counted as a year of birth, which would give an age of 224. Age and
  // animal sign are treated as unknown instead.
  EXPECT_EQ(c->GetAge(), -1);
  EXPECT_EQ(c->GetAnimalSign(), QString());
  c->SetBirthYearUnknown(false);
  EXPECT_EQ(c->Birthday, EncodeDate(1985, 6, 15));

  c->SetBirthYearUnknown(true);
  // With no year remembered, showing the year again falls back to 1900, and this is written to
  // both Birthday and BirthYear.
  c->BirthYear = 0;
  c->SetBirthYearUnknown(false);
  EXPECT_EQ(c->Birthday, EncodeDate(1900, 6, 15));
  EXPECT_EQ(c->BirthYear, 1900);

  // 29 February has no place in the common year 1800, nor in a common remembered year:
  // an error, and the record unchanged.
  c->SetBirthday(EncodeDate(2000, 2, 29));
  EXPECT_THROW(c->SetBirthYearUnknown(true), EConvertError);
  EXPECT_EQ(c->Birthday, EncodeDate(2000, 2, 29));
  EXPECT_EQ(c->BirthYear, 2000);
  // Showing the year writes the remembered one into Birthday even when it was not hidden. 29
  // February does not exist in 2001, so the conversion fails before Birthday is changed.
  c->BirthYear = 2001;
  EXPECT_THROW(c->SetBirthYearUnknown(false), EConvertError);
  EXPECT_EQ(c->Birthday, EncodeDate(2000, 2, 29));

  // Without a birthday there is nothing to restore.
  auto none = TCustomer::New();
  none->BirthYear = 1970;
  none->SetBirthYearUnknown(false);
  EXPECT_EQ(none->Birthday, TCustomer::NoBirthday);
  // Hiding the year must not turn the missing birthday into a date in 1800, nor overwrite the 1970
  // noted.
  none->SetBirthYearUnknown(true);
  EXPECT_EQ(none->Birthday, TCustomer::NoBirthday);
  EXPECT_EQ(none->BirthYear, 1970);
  // Hiding a hidden year again keeps the remembered year.
  auto hidden = TCustomer::New();
  hidden->SetBirthday(EncodeDate(1985, 6, 15));
  hidden->SetBirthYearUnknown(true);
  hidden->SetBirthYearUnknown(true);
  EXPECT_EQ(hidden->BirthYear, 1985);
  EXPECT_EQ(hidden->Birthday, EncodeDate(1800, 6, 15));
}

TEST_F(CustomerTest, AgeBands) {
  FixedClock clock(EncodeDateTime(2025, 6, 1, 10, 0, 0, 0));
  auto thirties = TGeneration::NewWithID(3, QStringLiteral("30代"));
  thirties->MinAge = 30;
  thirties->MaxAge = 39;
  // The plain pointer is kept for the comparisons, since the list takes the band over on the next
  // line. The band has to be in the list before SetBirthday, which already looks for the matching
  // one.
  TGeneration* band = thirties.get();
  GenerationList->AddItem(thirties.release(), false);
  auto c = TCustomer::New();
  c->SetBirthday(EncodeDate(1985, 6, 15));
  // 39 still belongs to the band, so MaxAge is inclusive.
  EXPECT_EQ(c->Generation, band);
  c->UpdateGeneration(EncodeDate(2026, 1, 1));  // 40 then
  EXPECT_EQ(c->Generation, UnknownGeneration);
  c->SetBirthYearUnknown(true);
  c->UpdateGeneration(0);
  EXPECT_EQ(c->Generation, UnknownGeneration);
}

TEST_F(CustomerTest, BirthdayNotices) {
  // A birthday is near up to 14 days before or after the visit: 1 June to 15 June is 14 days and
  // counts, 31 May to 15 June is 15 and does not. Beyond that, or with the near notice off, a
  // birthday in the month of the visit gets the month text. The birthday is placed in the year of
  // the visit, so 28 December is far from 5 January. The key carries that year too.
  const struct {
    const char* name;
    TDateTime birthday;
    TDateTime visit;
    bool nearly;
    bool added;
    const char* memos;
  } rows[] = {
      {"near", EncodeDate(1985, 6, 15), EncodeDate(2025, 6, 1), true, true,
       "BIRTH_2025=誕生日(6月15日)が近いです#23"},
      {"on the day", EncodeDate(1985, 6, 15), EncodeDate(2025, 6, 15), true, true,
       "BIRTH_2025=誕生日です(6月15日)#23"},
      {"this month", EncodeDate(1985, 6, 15), EncodeDate(2025, 6, 30), true, true,
       "BIRTH_2025=今月が誕生日(15日)です#23"},
      {"near off", EncodeDate(1985, 6, 15), EncodeDate(2025, 6, 1), false, true,
       "BIRTH_2025=今月が誕生日(15日)です#23"},
      {"near across months", EncodeDate(1985, 7, 3), EncodeDate(2025, 6, 20), true, true,
       "BIRTH_2025=誕生日(7月3日)が近いです#23"},
      {"too far", EncodeDate(1985, 6, 15), EncodeDate(2025, 5, 31), true, false, ""},
      {"near, the last day after", EncodeDate(1985, 5, 20), EncodeDate(2025, 6, 3), true, true,
       "BIRTH_2025=誕生日(5月20日)が近いです#23"},
      {"not across the year", EncodeDate(1985, 12, 28), EncodeDate(2026, 1, 5), true, false, ""},
      {"year unknown", EncodeDate(1800, 6, 15), EncodeDate(2025, 6, 15), true, true,
       "BIRTH_2025=誕生日です(6月15日)#23"},
      {"29 February", EncodeDate(1988, 2, 29), EncodeDate(2025, 2, 28), true, true,
       "BIRTH_2025=誕生日(2月29日)が近いです#23"},
      {"no birthday", TCustomer::NoBirthday, EncodeDate(2025, 1, 15), true, false, ""},
  };
  FixedClock clock(EncodeDateTime(2025, 6, 1, 10, 0, 0, 0));
  for (const auto& r : rows) {
    Environment->NextMemo.Enabled_NearlyBirthday = r.nearly;
    auto c = TCustomer::New();
    // Set directly rather than through SetBirthday, so that the rows with the year 1800 and with
    // no birthday go in exactly as written.
    c->Birthday = r.birthday;
    // The result tells whether a memo was added. The second call finds the key BIRTH_ with the
    // same year already there, adds nothing and returns false.
    EXPECT_EQ(c->BuildBirthdayNotices(r.visit), r.added) << r.name;
    EXPECT_EQ(Memos(*c), QString::fromUtf8(r.memos)) << r.name;
    EXPECT_FALSE(c->BuildBirthdayNotices(r.visit)) << r.name << ": never twice in a year";
    EXPECT_EQ(Memos(*c), QString::fromUtf8(r.memos)) << r.name;
  }
  Environment->NextMemo.Enabled_NearlyBirthday = true;
  // This switch governs all birthday texts. The near notice is on and the visit falls on the day
  // itself, yet nothing is added.
  Environment->NextMemo.Enabled_Birthday = false;
  auto c = TCustomer::New();
  c->Birthday = EncodeDate(1985, 6, 15);
  EXPECT_FALSE(c->BuildBirthdayNotices(EncodeDate(2025, 6, 15)));
  EXPECT_EQ(c->NextMemos()->Count(), 0);
}

TEST_F(CustomerTest, ComingOfAge) {
  FixedClock clock(EncodeDateTime(2025, 1, 10, 10, 0, 0, 0));
  // The range runs from 2 April to 1 April of the next year, both days included. With the clock in
  // January 2025 that is 2 April 2005 to 1 April 2006, and the rows test both edges and the day
  // outside each. A hidden year, stored as 1800, is no candidate.
  const struct {
    TDateTime birthday;
    bool candidate;
  } rows[] = {{EncodeDate(2005, 4, 2), true},  {EncodeDate(2006, 4, 1), true},
              {EncodeDate(2005, 12, 1), true}, {EncodeDate(2005, 4, 1), false},
              {EncodeDate(2006, 4, 2), false}, {TCustomer::NoBirthday, false},
              {EncodeDate(1800, 5, 5), false}};
  for (const auto& r : rows) {
    EXPECT_EQ(IsComingOfAgeCandidate(r.birthday), r.candidate) << DateToStr(r.birthday).toStdString();
    auto c = TCustomer::New();
    c->Birthday = r.birthday;
    // None of the birthdays is near September, so no birthday text mixes in. The second visit
    // shows that the memo is added once.
    c->BuildBirthdayNotices(EncodeDate(2025, 9, 1));
    c->BuildBirthdayNotices(EncodeDate(2025, 9, 2));
    EXPECT_EQ(Memos(*c), r.candidate ? QStringLiteral("COMINGOFAGECEREMONY=今度成人式です#26") : QString())
        << DateToStr(r.birthday).toStdString();
  }
  Environment->NextMemo.Enabled_ComingOfAgeCeremony = false;
  auto c = TCustomer::New();
  // This date lies inside the range, so it is the switch alone that keeps the memo away.
  c->Birthday = EncodeDate(2005, 5, 5);
  c->BuildBirthdayNotices(EncodeDate(2025, 9, 1));
  EXPECT_EQ(c->NextMemos()->Count(), 0);
}

TEST_F(CustomerTest, MailAndContactNotices) {
  // With the entered-mail notice on, the missing-mail notice is not given even if its switch is
  // on, as the row "mail input on, none" shows. The two share a key stem and end in 1 for entered
  // and 0 for missing. Address and telephone have separate switches, and the address comes first.
  const struct {
    const char* name;
    bool mailInput, noMail, noAddress, noTel;
    const char *email, *address, *tel;
    const char* memos;
  } rows[] = {
      {"all off", false, false, false, false, "", "", "", ""},
      {"mail entered", true, true, false, false, "a@example.jp", "", "",
       "MAILINPUT_1=メールアドレス入力済みです#36"},
      {"mail input on, none", true, true, false, false, "", "", "", ""},
      {"no mail", false, true, false, false, "", "", "", "MAILINPUT_0=メールアドレスが未入力です#37"},
      {"no mail, has one", false, true, false, false, "a@example.jp", "", "", ""},
      {"no address, no tel", false, false, true, true, "", "", "",
       "NOADDRESS=住所が未入力です#38|NOTEL=電話番号が未入力です#39"},
      {"has address and tel", false, false, true, true, "", "東京都", "03-1234", ""},
  };
  for (const auto& r : rows) {
    Environment->NextMemo.Enabled_MailInput = r.mailInput;
    Environment->NextMemo.Enabled_NoMail = r.noMail;
    Environment->NextMemo.Enabled_NoAddress = r.noAddress;
    Environment->NextMemo.Enabled_NoTel = r.noTel;
    auto c = TCustomer::New();
    c->Address()->Email1 = QString::fromUtf8(r.email);
    c->Address()->SetAddress1(QString::fromUtf8(r.address));
    c->Address()->Tel1 = QString::fromUtf8(r.tel);
    c->BuildMailNotices();
    c->BuildContactNotices();
    // The second round must add nothing, since the keys are already in the list.
    c->BuildMailNotices();
    c->BuildContactNotices();
    EXPECT_EQ(Memos(*c), QString::fromUtf8(r.memos)) << r.name;
  }
}

TEST_F(CustomerTest, PlausibleCustomerNumbers) {
  // Returns the highest number noted so far. A lower one, like 100 after 250, does not bring it
  // down.
  EXPECT_EQ(NoteMaxCustomerID(250), 250);
  EXPECT_EQ(NoteMaxCustomerID(100), 250);
  // The limit is the highest number noted plus InvalidCheckValue, and the limit itself is refused:
  // with 250 and 1000, 1249 passes and 1250 does not. With the value 1 the limit is 251, so 250 is
  // the last to pass.
  EXPECT_TRUE(IsPlausibleCustomerID(1249));
  EXPECT_FALSE(IsPlausibleCustomerID(1250));
  EXPECT_FALSE(IsPlausibleCustomerID(-1));
  EXPECT_TRUE(IsPlausibleCustomerID(0));
  Environment->Customer.InvalidCheckValue = 1;  // only numbers up to the highest one noted
  EXPECT_TRUE(IsPlausibleCustomerID(250));
  EXPECT_FALSE(IsPlausibleCustomerID(251));
  // 0 switches the upper limit off.
  Environment->Customer.InvalidCheckValue = 0;
  EXPECT_TRUE(IsPlausibleCustomerID(99999));
  Environment->Customer.InvalidCheckValue = 1000;
  // Under this method of numbering a negative number is accepted, though -1 was refused above.
  Environment->Customer.NewCustomerIDMethod = 1;
  EXPECT_TRUE(IsPlausibleCustomerID(-5));
}

TEST_F(CustomerTest, ShopCustomer) {
  FixedClock clock(EncodeDateTime(2025, 6, 1, 10, 0, 0, 0));
  AddShop(1, QStringLiteral("本店"));
  // A leftover value that InitShopCustomer has to clear, as the check of HasBirthday shows.
  ShopCustomer->Birthday = EncodeDate(1990, 1, 1);
  ShopCustomer->RegularTechs()->AddItem(TNumberedObject::New().get(), false);
  InitShopCustomer();
  EXPECT_EQ(ShopCustomer->ID(), 0);
  EXPECT_EQ(ShopCustomer->GetFullName(), QStringLiteral("店舗客 （フリー）"));
  EXPECT_EQ(ShopCustomer->KanaFamilyName, QStringLiteral("てんぽきゃく"));
  EXPECT_EQ(ShopCustomer->Sexuality, 1);
  EXPECT_FALSE(ShopCustomer->HasBirthday());
  EXPECT_EQ(ShopCustomer->Shop, CurrentShop);
  // Equality holds only because the clock is fixed; a running clock could move on between the two
  // readings.
  EXPECT_EQ(ShopCustomer->LastDate, Now());
  EXPECT_EQ(ShopCustomer->RegularTechs()->Count(), 0);
  EXPECT_TRUE(ShopCustomer->Memo.startsWith(QStringLiteral("店舗客のデータ。\r\n")));
}

TEST_F(CustomerTest, Profile) {
  FixedClock clock(EncodeDateTime(2025, 6, 1, 10, 0, 0, 0));
  auto rank = TNumberedObject::NewWithID(1, QStringLiteral("ゴールド"));
  auto job = TNumberedObject::NewWithID(2, QStringLiteral("会社員"));
  auto reason = TNumberedObject::NewWithID(3, QStringLiteral("ホームページ"));
  auto introducer = Named(12, "田中", "一郎", Shop3.get());
  auto c = Named(30, "佐藤", "次郎", Shop3.get());
  // Name, number and shop alone produce no profile lines.
  EXPECT_EQ(c->GetDescription(), QString());
  c->Rank = rank.get();
  c->Birthday = EncodeDate(1985, 6, 15);
  c->BloodType = 1;
  c->Job = job.get();
  c->Reason = reason.get();
  // The type selects which introducer is read: 2 the customer, 1 the staff member, as in the
  // second profile below.
  c->IntroducedType = 2;
  c->IntroducedCustomer = introducer.get();
  auto introduced = Named(31, "佐藤", "三郎", Shop3.get());
  introduced->KanaFamilyName = QStringLiteral("さとう");
  introduced->KanaFirstName = QStringLiteral("さぶろう");
  c->IntroducedCustomers()->AddItem(introduced.release(), false);
  // Each entry ends with a line break, and the order is fixed. The birthday is shown without its
  // year although 1985 is known, and the line about this month follows because the clock stands in
  // June.
  EXPECT_EQ(c->GetDescription(),
            QStringLiteral("■ランク：ゴールド\r\n■現在 39 才\r\n■誕生日：06月15日\r\n"
                           "　今月が誕生日です\r\n■うし年\r\n■ふたご座\r\n■血液型 A型\r\n"
                           "■会社員\r\n■ホームページ\r\n■12 田中 一郎様のご紹介\r\n"
                           "■        3-31 佐藤 三郎（さとう さぶろう） 様様を紹介\r\n"));

  // Next month's birthday, the year unknown (no age lines), an introducing staff member.
  auto staff = TStaff::NewWithID(5, QString());
  staff->FamilyName = QStringLiteral("鈴木");
  staff->FirstName = QStringLiteral("花子");
  auto d = Named(40, "", "", nullptr);
  // July is the month after the clock's June, which gives the text for next month. The star sign
  // needs only month and day and so remains, while age and animal sign drop out with the year.
  d->Birthday = EncodeDate(1800, 7, 2);
  d->IntroducedType = 1;
  d->IntroducedStaff = staff.get();
  EXPECT_EQ(d->GetDescription(),
            QStringLiteral("■誕生日：07月02日\r\n　来月が誕生日です\r\n■かに座\r\n■鈴木 花子の紹介\r\n"));
}

}  // namespace
}  // namespace vesmar::test
