// The search option's text form, defaults, copying and the date ranges of its criteria.
#include "SearchFolder.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "customers/search/VesmarSearch.h"

namespace vesmar::test {
namespace {

class SearchOptionTextTest : public ::testing::Test {
 protected:
  TSearchFolder f;

  // Every criterion away from its default.
  std::unique_ptr<TCustomerSearchOption> FullOption() {
    auto o = TCustomerSearchOption::New();
    o->StartDate = EncodeDate(2025, 1, 2);
    o->EndDate = EncodeDate(2025, 12, 31);
    o->Sex = 1;
    o->Shop = f.Shop2;
    o->VisitedShop = f.Shop1;
    o->BloodType = 3;
    o->Staff = f.Staff5;
    o->NamedType = 1;
    o->Memo = QStringLiteral("O'Brien \\ 様 [VIP]\r\n二行目");
    o->Address = QStringLiteral("東京都[港区]");
    o->Mail = QStringLiteral("a@b.jp");
    o->EnabledMail = true;
    o->VisitTypes.Clear();
    o->VisitTypes.Add(f.Color);
    o->CustomerTypes.Clear();
    o->CustomerTypes.Add(CustomerTypeList->FindByID(2));
    o->EnabledTech = true;
    o->IsLost = true;
    o->IsClaim = true;
    o->HistoryType = 1;
    o->VisitDetailType = 2;
    o->MenuConnectType = 1;
    o->BirthDayInfo.SearchType = 3;
    o->BirthDayInfo.StartMonth = 4, o->BirthDayInfo.StartDay = 5, o->BirthDayInfo.EndMonth = 6;
    o->NextDayInfo.Enabled = true;
    o->NextDayInfo.StartDate = EncodeDate(2026, 4, 1);
    o->CustomerIDInfo.Enabled = true, o->CustomerIDInfo.StartID = 10, o->CustomerIDInfo.EndID = 20;
    o->AgeInfo.SearchType = 2, o->AgeInfo.StartAge = 20, o->AgeInfo.EndAge = 29, o->AgeInfo.SpecialSearch = 4;
    o->VisitCountInfo.Enabled = true, o->VisitCountInfo.InTerm = false, o->VisitCountInfo.Count = 3;
    o->VisitCountInfo.CompareType = 2;
    o->IntroduceInfo.Enabled = true, o->IntroduceInfo.Introduced = true, o->IntroduceInfo.IntroduceCount = 2;
    return o;
  }
  static QStringList Text(const TCustomerSearchOption& o) {
    TStringList l;
    o.SaveToStrings(&l);
    return l.ToQStringList();
  }
  static std::unique_ptr<TCustomerSearchOption> Reload(const QStringList& lines) {
    auto o = TCustomerSearchOption::New();
    TStringList l(lines);
    o->LoadFromStrings(&l);
    return o;
  }
};

TEST_F(SearchOptionTextTest, RoundTripKeepsEveryCriterionAndTheTypedWords) {
  auto o = FullOption();
  const QStringList text = Text(*o);
  auto back = Reload(text);
  EXPECT_EQ(Text(*back), text);
  EXPECT_EQ(back->Memo, o->Memo);  // a "[" or a line break no longer ends the section
  EXPECT_EQ(back->Address, o->Address);
  EXPECT_EQ(back->Shop, f.Shop2);
  EXPECT_EQ(back->VisitedShop, f.Shop1);
  EXPECT_EQ(back->HistoryType, 1);  // written after the memo: read back, not defaulted
  EXPECT_TRUE(text.contains(QStringLiteral("StartDate=2025/01/02")));  // locale-free dates
  EXPECT_TRUE(text.contains(QStringLiteral("VisitTypes=2,")));
  // A search without its date range, and over visits at any shop, stays so.
  o->EnabledDate = false;
  o->VisitedShop = nullptr;
  auto anyShop = Reload(Text(*o));
  EXPECT_FALSE(anyShop->EnabledDate);
  EXPECT_EQ(anyShop->Shop, f.Shop2);
  EXPECT_EQ(anyShop->VisitedShop, nullptr);
  // Clearing starts every criterion afresh, the introductions too.
  o->Clear();
  EXPECT_FALSE(o->IntroduceInfo.Enabled);
  EXPECT_FALSE(o->IntroduceInfo.Introduced);
}

TEST_F(SearchOptionTextTest, DocumentedExceptionsAndAllShops) {
  auto o = TCustomerSearchOption::New();
  o->Shop = nullptr;
  o->VisitedShop = nullptr;
  o->CustomerTypes.Clear();
  auto back = Reload(Text(*o));
  EXPECT_EQ(back->Shop, nullptr);  // an "all shops" search stays one
  EXPECT_EQ(back->VisitedShop, nullptr);
  EXPECT_EQ(back->CustomerTypes.Count(), CustomerTypeList->Count());  // empty loads as all

  // Texts stored before: no Shop key is the current shop, no VisitedShop key follows Shop,
  // an unescaped "[" in the memo still ends the section there.
  auto old = Reload({QStringLiteral("[TCustomerSearchOption]"), QStringLiteral("Sex=0"),
                     QStringLiteral("Memo=ab[c"), QStringLiteral("IsLost=1"), QStringLiteral("[VisitCount]"),
                     QStringLiteral("Enabled=1"), QStringLiteral("Count=4")});
  EXPECT_EQ(old->Shop, f.Shop1);
  EXPECT_EQ(old->VisitedShop, f.Shop1);
  EXPECT_EQ(old->Sex, 0);
  EXPECT_EQ(old->Memo, QString());
  EXPECT_FALSE(old->IsLost);
  EXPECT_TRUE(old->VisitCountInfo.Enabled);
  EXPECT_EQ(old->VisitCountInfo.Count, 4);
  EXPECT_FALSE(old->VisitCountInfo.InTerm);  // a read section starts from the key defaults
  EXPECT_EQ(old->StartDate, 0);
  EXPECT_TRUE(old->EnabledDate);
  EXPECT_FALSE(old->NotInputMail);

  // A list value yields its entries; IDs no longer in the master are skipped.
  auto lists = Reload({QStringLiteral("[TCustomerSearchOption]"), QStringLiteral("VisitTypes=2,9,x,1,")});
  ASSERT_EQ(lists->VisitTypes.Count(), 2);
  EXPECT_EQ(lists->VisitTypes[0], f.Color);
  EXPECT_EQ(lists->VisitTypes[1], f.Cut);
}

TEST_F(SearchOptionTextTest, DefaultsOwnSqlAndAssign) {
  auto o = TCustomerSearchOption::New();
  EXPECT_EQ(o->Shop, f.Shop1);
  EXPECT_EQ(o->VisitedShop, f.Shop1);
  EXPECT_EQ(o->EndDate, SearchToday);
  EXPECT_EQ(o->StartDate, EncodeDate(2025, 12, 10));
  EXPECT_EQ(o->VisitTypes.Count(), 2);
  EXPECT_EQ(o->TechCategories.Count(), 1);

  TStringList own;
  own.Add(QStringLiteral("SELECT C.* FROM \"Customer.db\" C WHERE C.CustomerID=7"));
  o->SetSQL(&own);
  EXPECT_NE(o->GetSQL()->Strings(0), own[0]);  // SetSQL alone does not make the option use it
  o->SetSQL(&own);
  o->HasOwnSQL = true;
  o->Sex = 0;
  EXPECT_EQ(o->GetSQL()->ToQStringList(), own.ToQStringList());

  auto full = FullOption();
  auto copy = TCustomerSearchOption::New();
  copy->Assign(full.get());
  EXPECT_EQ(Text(*copy), Text(*full));
  auto copyOwn = TCustomerSearchOption::New();
  copyOwn->Assign(o.get());
  EXPECT_TRUE(copyOwn->HasOwnSQL);
  EXPECT_EQ(copyOwn->GetSQL()->ToQStringList(), own.ToQStringList());
}

// A section written by an older version without some keys reads their defaults; a missing
// section is told and leaves the values alone.
TEST(SearchOptionRangesTest, ShortSectionsReadTheirDefaults) {
  TIntroduceInfo info;
  info.Introduced = true;
  TStringList none(QStringList{QStringLiteral("[Other]"), QStringLiteral("Enabled=1")});
  EXPECT_FALSE(info.LoadFromStrings(&none));
  EXPECT_TRUE(info.Introduced);
  TStringList shortSection(QStringList{QStringLiteral("[Introduce]"), QStringLiteral("Enabled=1")});
  EXPECT_TRUE(info.LoadFromStrings(&shortSection));
  EXPECT_TRUE(info.Enabled);
  EXPECT_FALSE(info.Introduced);
  EXPECT_EQ(info.IntroduceCount, 1);
}

TEST(SearchOptionRangesTest, AgeAndSpecialGroups) {
  TVesmarClock::SetFixedNow(EncodeDate(2026, 3, 2));
  TAgeInfo age;
  TDateTime first = 0, last = 0;
  // Each group by the school year (2 April to 1 April) on 2 March 2026.
  const struct {
    uint8_t Group;
    TDateTime First, Last;
  } groups[] = {
      {0, EncodeDate(2006, 4, 2), EncodeDate(2007, 4, 1)},  // 新成人
      {1, EncodeDate(2020, 4, 2), EncodeDate(2026, 3, 2)},  // 小学生未満: up to today
      {2, EncodeDate(2014, 4, 2), EncodeDate(2020, 4, 1)},
      {3, EncodeDate(2011, 4, 2), EncodeDate(2014, 4, 1)},
      {4, EncodeDate(2008, 4, 2), EncodeDate(2011, 4, 1)},
      {5, 16.0, EncodeDate(2008, 4, 1)},  // 高校卒業以上: from no birthday on
      {6, 16.0, EncodeDate(2026, 3, 2)},
  };
  for (const auto& g : groups) {
    age.SpecialSearch = g.Group;
    age.GetSpecialBirthdayRange(first, last);
    EXPECT_EQ(first, g.First) << int(g.Group);
    EXPECT_EQ(last, g.Last) << int(g.Group);
  }
  age.StartAge = 20, age.EndAge = 29;
  age.GetAgeBirthdayRange(first, last);
  EXPECT_EQ(first, EncodeDate(1996, 3, 3));
  EXPECT_EQ(last, EncodeDate(2006, 3, 2));
  EXPECT_EQ(GetSpecialAgeCaption(0x80 | 2), QStringLiteral("小学生"));
  EXPECT_EQ(GetSpecialAgeCaption(6), QString());
  // A cleared age condition spans 0 to 99.
  age.Clear();
  EXPECT_EQ(age.StartAge, 0);
  EXPECT_EQ(age.EndAge, 99);
  TVesmarClock::ClearFixedNow();
}

}  // namespace
}  // namespace vesmar::test
