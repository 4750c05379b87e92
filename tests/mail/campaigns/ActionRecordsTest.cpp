// The direct-mail records as tables of cases: dates of a campaign, the placeholders of mail
// texts, the caption tables, the order of campaigns by date, copies, the campaign cache and
// the fixed phrases of mail texts beside the main INI file.
#include "CampaignFolder.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/VesmarUtils.h"

#include <QFileInfo>

namespace vesmar::test {
namespace {

// The rows pin the limit for a date that counts as set: 29 and 29.9 are replaced, 30 is kept. A
// missing start becomes the campaign date. A missing end becomes one calendar month after the
// campaign date, not after the start: with a start of 2023/05/05 and a date of 2024/01/31 it is
// 2024/02/29.
TEST(ActionRecords, SetDateFillsOnlyTheDatesNotSet) {
  const TDateTime d = EncodeDate(2024, 1, 31), set = EncodeDate(2023, 5, 5);
  struct TRow {
    const char* Name;
    TDateTime Start, End, WantStart, WantEnd;
  } rows[] = {
      {"both set", set, set + 3, set, set + 3},
      {"neither set", 0, 0, d, EncodeDate(2024, 2, 29)},  // one calendar month, clipped
      {"start not set (29)", 29, set, d, set},
      {"end not set", set, 29.9, set, EncodeDate(2024, 2, 29)},
      {"30 counts as set", 30, 30, 30, 30},
  };
  for (const TRow& r : rows) {
    auto a = TDMAction::New();
    a->StartDate = r.Start;
    a->EndDate = r.End;
    a->SetDate(d);
    // The campaign date takes the new value in each row, also where start and end are kept.
    EXPECT_EQ(a->Date, d) << r.Name;
    EXPECT_EQ(a->StartDate, r.WantStart) << r.Name;
    EXPECT_EQ(a->EndDate, r.WantEnd) << r.Name;
  }
}

TEST(ActionRecords, ANewCampaignHasItsDefaults) {
  // A time of day other than midnight tells the two kinds of field apart: the three dates must
  // drop the 10:30, CreateTime must keep it.
  FixedClock clock(EncodeDateTime(2024, 6, 3, 10, 30, 0, 0));
  auto a = TDMAction::New();
  EXPECT_EQ(a->GetCaption(), QStringLiteral("DM"));
  EXPECT_EQ(a->ValueCaption, QStringLiteral("備考"));
  EXPECT_EQ(a->ValueKind, 2);
  EXPECT_EQ(a->MailContent()->ID(), -1);
  EXPECT_TRUE(a->MailContent()->PlainText && a->MailContent()->ForHandyTel);
  for (TDateTime d : {a->Date, a->StartDate, a->EndDate}) EXPECT_EQ(d, EncodeDate(2024, 6, 3));
  EXPECT_EQ(a->CreateTime, EncodeDateTime(2024, 6, 3, 10, 30, 0, 0));
  EXPECT_EQ(a->MediaType, dmPostCard);
  // One sum stands for four counters that start at 0, so a failure here does not say which of them
  // is off.
  EXPECT_EQ(a->Status + a->Result + a->OutputCount + a->ListCount, 0);
  EXPECT_FALSE(a->Marked);
  EXPECT_EQ(a->OutputTime, 0);
  EXPECT_EQ(TMailContent::New()->ShopID, 0);
  EXPECT_TRUE(TMailAddressItem::New()->IsMobile);
  EXPECT_EQ(DMActionShopID(a.get()), 0);  // no current shop: stored under shop 0
  EXPECT_EQ(DMActionShopID(nullptr), 0);
}

// Every record copies its own fields only from its own class; from another record it takes
// the numbered fields, and from nothing (or itself) nothing.
TEST(ActionRecords, AssignTakesOnlyWhatTheSourceHas) {
  auto plain = TNumberedObject::NewWithID(9, QStringLiteral("元"));
  auto campaign = TDMAction::New();
  campaign->Memo = QStringLiteral("残す");
  // The customer is a temporary that is freed at the end of this statement, so with true as second
  // argument the list has to hold a copy of its own.
  campaign->Customers()->AddItem(TCustomer::New().get(), true);
  auto content = TMailContent::New();
  content->Body()->Add(QStringLiteral("本文"));
  auto result = TDMActionResult::New(nullptr);
  result->VisitDate = 45000;
  auto address = TMailAddressItem::New();
  address->MailAddress = QStringLiteral("a@example.jp");
  TNumberedObject* records[] = {campaign.get(), content.get(), result.get(), address.get()};
  for (TNumberedObject* r : records) {
    // Null and the record itself come first and must pass without effect. The plain source then
    // brings number 9 and its caption, and the checks after the loop show that the fields of the
    // record's own class survived all three calls.
    r->Assign(nullptr);
    r->Assign(r);
    r->Assign(plain.get());
    EXPECT_EQ(r->ID(), 9);
    EXPECT_EQ(r->GetCaption(), QStringLiteral("元"));
  }
  EXPECT_EQ(campaign->Memo, QStringLiteral("残す"));
  EXPECT_EQ(campaign->Customers()->Count(), 1);
  EXPECT_EQ(content->Body()->Count(), 1);
  EXPECT_EQ(result->VisitDate, 45000);
  EXPECT_EQ(address->MailAddress, QStringLiteral("a@example.jp"));
  auto copy = TMailAddressItem::New();
  // A new address is mobile, so only false can show that the flag was really copied.
  address->IsMobile = false;
  address->Memo = QStringLiteral("備考");
  address->ShopID = 2;
  copy->Assign(address.get());
  EXPECT_EQ(copy->MailAddress + copy->Memo, QStringLiteral("a@example.jp備考"));
  EXPECT_FALSE(copy->IsMobile);
  EXPECT_EQ(copy->ShopID, 2);
  // The 9 went from the plain record to the address in the loop above and from there to this copy,
  // so a source of the same class passes on its numbered fields as well.
  EXPECT_EQ(copy->ID(), 9);
  // PlainText is moved off its default first; otherwise the check after Clear would hold even if
  // Clear left the flag alone.
  content->PlainText = false;
  content->Clear();
  EXPECT_TRUE(content->PlainText && content->ForHandyTel);
  EXPECT_EQ(content->Body()->Count(), 0);
  EXPECT_EQ(content->GetCaption(), QString());
}

TEST(ActionRecords, ExpandMailTextTableOfCases) {
  auto shop = TShop::NewWithID(3, QStringLiteral("銀座店"));
  shop->Address()->Tel2 = QStringLiteral("03-2");  // Tel1 blank: the second number
  // The staff caption is left empty, so the expected 佐藤 一郎 can only be built from the family and
  // first name, joined by a space.
  auto staff = TStaff::NewWithID(5, QString());
  staff->FamilyName = QStringLiteral("佐藤");
  staff->FirstName = QStringLiteral("一郎");
  auto campaign = TDMAction::New();
  // Shop and staff are declared before the campaigns that are given their pointers, so they are
  // destroyed after them.
  campaign->Shop = shop.get();
  campaign->MainStaff = staff.get();
  // Month and day of one digit show that the date is written without leading zeros: 3月5日.
  campaign->Date = EncodeDate(2024, 3, 5);
  auto noStaff = TDMAction::New();
  noStaff->Shop = shop.get();
  noStaff->Date = EncodeDate(2024, 12, 25);
  auto customer = TCustomer::New();
  customer->FamilyName = QStringLiteral("山田");
  customer->FirstName = QStringLiteral("花子");
  auto datedName = TCustomer::New();
  // This family name is itself a placeholder. The customer's name is put in before the date, so
  // #顧客名# first becomes "#日付# 様" and then "3月5日 様". Changing the order of the replacements changes
  // this result.
  datedName->FamilyName = QStringLiteral("#日付#");
  datedName->FirstName = QStringLiteral("様");
  struct TRow {
    const char* Name;
    const char16_t* Text;
    const TDMAction* Campaign;
    const TCustomer* Customer;
    const char16_t* Want;
  } rows[] = {
      {"all values", u"#顧客名#様 #日付# #担当責任者# #店舗名# #店舗電話# #顧客姓#", campaign.get(),
       customer.get(), u"山田 花子様 3月5日 佐藤 一郎 銀座店 03-2 山田"},
      {"no customer", u"[#顧客名#][#顧客姓#] #日付#", campaign.get(), nullptr, u"[][] 3月5日"},
      {"no campaign", u"#日付##店舗名##担当責任者#|#顧客姓#", nullptr, customer.get(), u"|山田"},
      {"campaign without staff", u"担当:#担当責任者#。", noStaff.get(), customer.get(), u"担当:。"},
      {"a name holding a later placeholder", u"#顧客名#", campaign.get(), datedName.get(), u"3月5日 様"},
      {"a placeholder thrice", u"#顧客姓#/#顧客姓#/#顧客姓#", nullptr, customer.get(), u"山田/山田/山田"},
      {"case and other text kept", u"#店舗名 #店舗名# #ＸＸ#", campaign.get(), nullptr,
       u"#店舗名 銀座店 #ＸＸ#"},
  };
  // A known placeholder without a value becomes empty text, whether the campaign, the staff or the
  // customer is missing. Text that matches no complete placeholder stays as typed, such as #店舗名
  // without its closing sign or the unknown #ＸＸ#.
  for (const TRow& r : rows)
    EXPECT_EQ(ExpandMailText(QString::fromUtf16(r.Text), r.Campaign, r.Customer), QString::fromUtf16(r.Want))
        << r.Name;
}

// The names are looked up by number, and a number outside the table gives empty text, not an
// error. The rows test just past the end: media run from 0 to 3, campaign statuses to 2, results
// to 5, recipient statuses to 2. The recipient wording also depends on the medium: e-mail speaks
// of sending, post and telephone of printing.
TEST(ActionRecords, CaptionTables) {
  struct TRow {
    QString Got;
    const char16_t* Want;
  } rows[] = {
      {GetMediaTypeName(0), u"ハガキ"},
      {GetMediaTypeName(3), u"電話"},
      {GetMediaTypeName(4), u""},
      {GetMediaTypeName(-1), u""},
      {GetActionStatusName(2), u"済"},
      {GetActionStatusName(3), u""},
      {GetActionResultName(0), u"未評価"},
      {GetActionResultName(5), u"大成功"},
      {GetActionResultName(6), u""},
      {GetRecipientStatusName(dmEmail, 0), u"未送信"},
      {GetRecipientStatusName(dmEmail, 2), u"送信エラー"},
      {GetRecipientStatusName(dmTelephone, 0), u"未処理"},
      {GetRecipientStatusName(dmTelephone, 1), u"印刷済み"},
      {GetRecipientStatusName(dmPostCard, 2), u"印刷エラー"},
      {GetRecipientStatusName(dmLetter, 3), u""},
  };
  for (const TRow& r : rows) EXPECT_EQ(r.Got, QString::fromUtf16(r.Want));
  TStringList media;
  // The old line must be gone after the fill; a fill that only appended would give five lines.
  media.Add(QStringLiteral("old"));
  FillMediaTypeNames(&media);
  ASSERT_EQ(media.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(media[i], GetMediaTypeName(i));
    // Beside its caption a line carries its media number in the object slot, which ListNumberOf
    // reads back.
    EXPECT_EQ(ListNumberOf(media.Objects(i)), i);
  }
}

TEST(ActionRecords, SortByDateBreaksTiesByIdAndReversesWhole) {
  TDMActionList list(true);
  const TDateTime day = EncodeDate(2024, 4, 1);
  // ID and date; two on the 1st (one with a time later than the other's), one on the 2nd
  const std::pair<int, TDateTime> campaigns[] = {{7, day + 0.2}, {3, day + 0.9}, {5, day + 1}, {1, day - 1}};
  for (const auto& [id, date] : campaigns) {
    auto a = TDMAction::New();
    a->SetID(id);
    a->Date = date;
    // After release() the list is the only holder of the campaign, which is passed on without a
    // copy.
    list.AddItem(a.release(), false);
  }
  // Reads the order afresh at each call, so one helper serves both sorts.
  auto ids = [&] {
    QList<int> out;
    for (TDMAction* a : list) out << a->ID();
    return out;
  };
  // Only the day counts. Campaigns 3 and 7 share 1 April, and 3 comes first by its number although
  // its time, 0.9, is later than 0.2.
  list.SortByDate(false);
  EXPECT_EQ(ids(), (QList<int>{1, 3, 7, 5}));
  // Descending order is the exact reverse, ties included: 7 now stands before 3.
  list.SortByDate(true);
  EXPECT_EQ(ids(), (QList<int>{5, 7, 3, 1}));
}

TEST(ActionRecords, CopiesKeepRecipientsOfTwoShopsAndTheCacheKeepsHeaders) {
  TCampaignFolder f;
  TCustomerList customers(true);
  // Both customers have number 10, so only shop and number together, as in the key 2-10, tell them
  // apart.
  customers.AddItem(f.Customer(1, 10).get(), true);
  customers.AddItem(f.Customer(2, 10).get(), true);
  // Set before the recipients are assigned, so the text has to survive two copies: from the list
  // to the campaign, and from there to its copy.
  customers.GetItem(1)->ListValue = QStringLiteral("12,000");
  auto a = TDMAction::New();
  EXPECT_EQ(a->AssignCustomers(&customers), 2);
  a->SetID(4);
  a->MediaType = dmEmail;
  a->DMType = DMTypeList->FindByID(2);
  a->MailContent()->SetCaption(QStringLiteral("件名"));
  a->MailContent()->Body()->Add(QStringLiteral("本文"));
  auto copy = TDMAction::New();
  copy->Assign(a.get());
  ASSERT_EQ(copy->Customers()->Count(), 2);
  EXPECT_NE(copy->Customers()->GetItem(0), customers.GetItem(0));  // copies, not the list's records
  EXPECT_EQ(copy->Customers()->GetItem(1)->GetCustomerKey(), QStringLiteral("2-10"));
  EXPECT_EQ(copy->Customers()->GetItem(1)->ListValue, QStringLiteral("12,000"));
  // Text() ends the line with CR LF, also when it is the last one.
  EXPECT_EQ(copy->MailContent()->Body()->Text(), QStringLiteral("本文\r\n"));
  EXPECT_EQ(copy->DMType, a->DMType);
  EXPECT_EQ(copy->ID(), 4);

  // the cache holds one campaign per shop and number, without recipients
  auto other = TDMAction::New();
  // Same number 4 under another shop: storing it must not displace shop 1's campaign.
  other->Assign(a.get());
  other->Shop = ShopList->FindByID(2);
  DMActionCache->StoreCampaign(a.get());
  DMActionCache->StoreCampaign(other.get());
  // The cached campaign is a copy, so the new caption reaches it only with the next StoreCampaign,
  // which replaces the entry and leaves the count at two. The other shop's copy was taken before
  // the renaming and keeps the caption DM.
  a->SetCaption(QStringLiteral("改名"));
  DMActionCache->StoreCampaign(a.get());
  ASSERT_EQ(DMActionCache->Count(), 2);
  EXPECT_EQ(FOUND(DMActionCache->FindCampaign(1, 4))->GetCaption(), QStringLiteral("改名"));
  EXPECT_EQ(FOUND(DMActionCache->FindCampaign(2, 4))->GetCaption(), QStringLiteral("DM"));
  EXPECT_EQ(FOUND(DMActionCache->FindCampaign(1, 4))->Customers()->Count(), 0);
  DMActionCache->DropCampaign(2, 4);
  EXPECT_EQ(DMActionCache->Count(), 1);
  EXPECT_EQ(DMActionCache->FindCampaign(2, 4), nullptr);
}

TEST(ActionRecords, MailPhrasesLiveBesideTheMainIniFile) {
  TCampaignFolder f;
  const QString file = MailContentWordsFileName();
  EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(EnvironmentFileName).absolutePath());
  EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("FixedWord.ini"));
  TStringList words(
      QStringList{QStringLiteral("いつもありがとうございます"), QStringLiteral("またのご来店を")});
  SaveMailContentWords(&words);
  TStringList read;
  // Loading replaces what the list held; with the old line kept, the comparison with the two saved
  // phrases would fail.
  read.Add(QStringLiteral("old"));
  EXPECT_EQ(LoadMailContentWords(&read), 2);
  EXPECT_EQ(read.ToQStringList(), words.ToQStringList());
  EXPECT_TRUE(ReadBytes(file).contains("[MailContent]"));
  // without a main INI file (a tool, a test) the phrase store's own file
  const QString main = EnvironmentFileName;
  // EnvironmentFileName is a global shared with other code, so its value is kept above and put
  // back at the end. The check between is an EXPECT, which does not leave the test early and skip
  // the restore.
  EnvironmentFileName.clear();
  EXPECT_EQ(MailContentWordsFileName(), FixedWordGallery().FileName());
  EnvironmentFileName = main;
}

}  // namespace
}  // namespace vesmar::test
