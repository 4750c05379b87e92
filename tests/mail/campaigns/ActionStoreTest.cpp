// The direct-mail data module on a real SQLite file: numbering per shop inside the write
// transaction, a save that replaces recipients and mail, the widened recipient key, a save
// that fails half-way leaving the stored campaign as it was, the header loads, a customer's
// campaigns, the result check over Slip_V, templates and the address book.
#include "CampaignFolder.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/LogFile.h"
#include "platform/rtl/Cp932.h"

#include "core/model/CustomerClasses.h"
#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "platform/db/DbSession.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

namespace vesmar::test {
namespace {

// Shared ground for the store tests: a fixed time, a campaign folder with its module, and helpers
// that build a campaign and read its recipient rows back as text. The tests change tables directly
// through F.Exec to set up states that the module's own saves would not produce.
class ActionStore : public ::testing::Test {
 protected:
  // Where a test expects "today" or a creation time, it is this moment: 2024/06/10, 9:00.
  ActionStore() : Clock(EncodeDateTime(2024, 6, 10, 9, 0, 0, 0)) {}

  // A campaign of the shop with the recipients (shop, number), each selected.
  std::unique_ptr<TDMAction> Campaign(int shopID, const QList<std::pair<int, int>>& recipients,
                                      uint8_t media = dmPostCard) {
    auto a = TDMAction::New();
    a->Shop = ShopList->FindByID(shopID);
    a->MediaType = media;
    a->SetCaption(QStringLiteral("春のご案内"));
    // The campaign date, 1 June, differs from the clock's day, from which a new campaign takes its
    // start and end. A loaded date thus shows where it came from.
    a->Date = EncodeDate(2024, 6, 1);
    // F.Customer hands over a temporary, so the campaign keeps a copy of it. Tests that change a
    // recipient afterwards must fetch it from the campaign's own list.
    for (const auto& [shop, id] : recipients) a->Customers()->AddItem(F.Customer(shop, id).get(), true);
    return a;
  }
  // A row comes back as one text with its columns joined by "|" and NULL written as <null>. The
  // order is customer shop, customer number, selected, status, key, address, contents. Sorting by
  // shop and number makes the result independent of the order of insertion.
  QStringList ListRows(int shopID, int actionID) {
    return F.Rows(
        QStringLiteral("SELECT CustomerShopID, CustomerID, Selected, Status, CustomerKey, ToAddress, "
                       "Contents FROM DM_List WHERE ShopID = ? AND ActionID = ? ORDER BY CustomerShopID, "
                       "CustomerID"),
        {shopID, actionID});
  }

  // Members are built in the order of their declaration, so the time is already fixed when the
  // folder is set up. Swapping these two lines would let the folder start on the real clock.
  FixedClock Clock;
  TCampaignFolder F;
};

TEST_F(ActionStore, NumbersArePerShopAndASecondSaveKeepsTheNumberAndReplacesRecipients) {
  // Written by SQL, past the module: shop 1 now holds number 7, but the cache knows nothing of it.
  F.Exec(QStringLiteral("INSERT INTO Act_DM (ShopID, ActionID, Caption, Date) VALUES (1, 7, '既存', ?)"),
         {EncodeDate(2024, 1, 1)});
  auto first = Campaign(2, {{2, 10}, {2, 11}});
  EXPECT_EQ(F.Module()->SaveDMAction(first.get()), 1);  // shop 2's first, whatever shop 1 holds
  EXPECT_EQ(first->ID(), 1);
  auto next = Campaign(2, {});
  EXPECT_EQ(F.Module()->SaveDMAction(next.get()), 2);
  auto shop1 = Campaign(1, {});
  // One above the shop's highest number, 7, although shop 2 has only reached 2.
  EXPECT_EQ(F.Module()->SaveDMAction(shop1.get()), 8);
  EXPECT_EQ(
      F.Value(QStringLiteral("SELECT Caption FROM Act_DM WHERE ShopID = 1 AND ActionID = 7")).toString(),
      QStringLiteral("既存"));

  EXPECT_EQ(ListRows(2, 1).size(), 2);
  // Customer 10 goes and 11 stays, now unselected and done. The row expected below reads
  // accordingly: selected 0, status 1, key 2-11.
  first->Customers()->Delete(0);
  first->Customers()->GetItem(0)->SetEnabled(false);
  // A recipient's Tag is its result and is stored in the Status column.
  first->Customers()->GetItem(0)->Tag = dmDone;
  first->SetCaption(QStringLiteral("改題"));
  EXPECT_EQ(F.Module()->SaveDMAction(first.get()), 1);
  EXPECT_EQ(ListRows(2, 1), QStringList{QStringLiteral("2|11|0|1|2-11|100-0001 東京都 1-2|<null>")});
  // Still two campaigns for shop 2: a save with a number rewrites that row and adds none.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Act_DM WHERE ShopID = 2")).toInt(), 2);
  EXPECT_EQ(
      F.Value(QStringLiteral("SELECT Caption FROM Act_DM WHERE ShopID = 2 AND ActionID = 1")).toString(),
      QStringLiteral("改題"));
  // the cache took every saved campaign, the changed one once
  EXPECT_EQ(DMActionCache->Count(), 3);
  // The count of three is made of 2-1, 2-2 and 1-8; 1-7 came in by SQL and was not saved through
  // the module.
  EXPECT_EQ(FOUND(DMActionCache->FindCampaign(2, 1))->GetCaption(), QStringLiteral("改題"));
}

// One recipient's result goes into its own row at once, the row written when the campaign has
// none for it yet; the others stay as they were; a campaign not stored yet has no rows.
TEST_F(ActionStore, OneRecipientsResultIsStoredInItsRowAtOnce) {
  // Two recipients with number 10 in different shops: a status written by number alone would hit
  // both rows.
  auto a = Campaign(1, {{1, 10}, {2, 10}}, dmEmail);
  TCustomer* shop2 = a->Customers()->GetItem(1);
  shop2->Tag = dmUnknown;
  EXPECT_FALSE(F.Module()->SaveDMCustomerStatus(a.get(), shop2));  // not numbered yet
  // Set back to 0, so that the save below stores both recipients as not yet handled and the later
  // change stands out.
  shop2->Tag = 0;
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  // The pointer fetched before the save is still used here, so the save must leave the campaign's
  // recipient records in place.
  shop2->Tag = dmDone;
  shop2->ListValue = QStringLiteral("To:x@y.example");
  EXPECT_TRUE(F.Module()->SaveDMCustomerStatus(a.get(), shop2));
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT CustomerShopID, CustomerID, Status, Contents FROM DM_List ORDER BY CustomerShopID")),
            (QStringList{QStringLiteral("1|10|0|<null>"), QStringLiteral("2|10|1|To:x@y.example")}));
  // A recipient added after the save gets its row.
  a->Customers()->AddItem(F.Customer(1, 11).get(), true);
  TCustomer* added = a->Customers()->GetItem(2);
  added->Tag = dmFailed;
  EXPECT_TRUE(F.Module()->SaveDMCustomerStatus(a.get(), added));
  // The recipient had no row, so one was inserted. The total of three shows that the two earlier
  // rows were neither doubled nor lost.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT Status FROM DM_List WHERE CustomerShopID = 1 AND CustomerID = 11")).toInt(), dmFailed);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM DM_List")).toInt(), 3);
}

TEST_F(ActionStore, AFirstSaveStoresNoEndDateWhichLoadsAsToday) {
  auto a = Campaign(1, {});
  // The end date is set in memory only. The insert of a new campaign leaves the column NULL, so
  // until the campaign is saved a second time a load cannot bring 31 July back.
  a->EndDate = EncodeDate(2024, 7, 31);
  a->StartDate = EncodeDate(2024, 6, 2);
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  EXPECT_TRUE(F.Value(QStringLiteral("SELECT EndDate FROM Act_DM WHERE ActionID = 1")).isNull());
  TDMActionList list(true);
  ASSERT_EQ(F.Module()->LoadDMActions(&list, ShopList->FindByID(1)), 1);
  // A NULL end loads as the clock's day, 10 June, and not as the campaign date of 1 June. The
  // start date beside it was stored by the first save.
  EXPECT_EQ(list.GetItem(0)->EndDate, EncodeDate(2024, 6, 10));
  EXPECT_EQ(list.GetItem(0)->StartDate, EncodeDate(2024, 6, 2));
  // the next save writes the campaign's own end date
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT EndDate FROM Act_DM WHERE ActionID = 1")).toDouble(),
            EncodeDate(2024, 7, 31));
}

TEST_F(ActionStore, ACampaignWithoutAShopIsStoredAndFoundUnderShopZero) {
  auto a = Campaign(1, {{1, 10}});
  // Without a shop the campaign is numbered and stored under shop 0. Its recipient row goes there
  // too, although the customer belongs to shop 1.
  a->Shop = nullptr;
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ShopID, ActionID FROM Act_DM")), QStringList{QStringLiteral("0|1")});
  EXPECT_EQ(ListRows(0, 1).size(), 1);
  TDMActionList list(true);
  // A null shop asks for the campaigns of shop 0, not for those of all shops.
  EXPECT_EQ(F.Module()->LoadDMActions(&list, nullptr), 1);
  EXPECT_EQ(list.GetItem(0)->Shop, nullptr);  // saved again, it stays shop 0's
  EXPECT_EQ(F.Module()->LoadDMActions(&list, ShopList->FindByID(1)), 0);
}

TEST_F(ActionStore, FieldsRoundTripAndAMissingStartDateLoadsAsTheCampaignDate) {
  auto a = Campaign(1, {});
  a->MainStaff = F.Staff;
  a->DMType = DMTypeList->FindByID(2);
  a->Status = 2;
  a->Result = 4;
  a->Marked = true;
  a->Memo = QStringLiteral("備考");
  a->ResultMemo = QStringLiteral("好評");
  a->Purpose = QStringLiteral("誕生月の案内");
  a->EditPassword = QStringLiteral("x");
  a->DesignFileName = QStringLiteral("DM/a.dpd");
  // The small picture checks the whole way into the column and back: size and colour must both
  // survive.
  a->Picture = QImage(4, 3, QImage::Format_RGB32);
  a->Picture.fill(Qt::red);
  a->ListCount = 30;
  a->OutputCount = 20;
  a->OutputTime = EncodeDateTime(2024, 6, 5, 12, 0, 0, 0);
  a->UpdateTime = EncodeDateTime(2024, 6, 9, 18, 0, 0, 0);
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  // Both values are spoiled behind the module's back: a start that is missing, and a staff number
  // that the master list does not hold.
  F.Exec(QStringLiteral("UPDATE Act_DM SET StartDate = NULL, MainStaffID = 99"));
  TDMActionList list(true);
  ASSERT_EQ(F.Module()->LoadDMActions(&list, ShopList->FindByID(1)), 1);
  // This pointer belongs to the list. The loads in the loop at the end refill the list, so it must
  // not be used from there on.
  const TDMAction* b = list.GetItem(0);
  EXPECT_EQ(b->MainStaff, nullptr);  // a staff number no longer in the master list
  EXPECT_EQ(b->DMType, DMTypeList->FindByID(2));
  EXPECT_EQ(b->StartDate, EncodeDate(2024, 6, 1));
  EXPECT_EQ(b->Status, 2);
  EXPECT_EQ(b->Result, 4);
  EXPECT_TRUE(b->Marked);
  EXPECT_EQ(b->Shop, ShopList->FindByID(1));
  // Four texts joined in a fixed order: two fields swapped on the way through the table would show
  // at once.
  EXPECT_EQ(b->Purpose + b->ResultMemo + b->Memo + b->DesignFileName, QStringLiteral("誕生月の案内好評備考DM/a.dpd"));
  // The edit password is stored salted and hashed, never as typed; the digest verifies.
  EXPECT_TRUE(IsCampaignPasswordDigest(b->EditPassword)) << b->EditPassword.toStdString();
  // Compares the whole stored value, so it fails as soon as the password is written as typed.
  EXPECT_FALSE(F.Rows(QStringLiteral("SELECT EditPassword FROM Act_DM")).contains(QStringLiteral("x")));
  EXPECT_TRUE(CampaignPasswordMatches(QStringLiteral("x"), b->EditPassword));
  EXPECT_FALSE(CampaignPasswordMatches(QStringLiteral("y"), b->EditPassword));
  EXPECT_EQ(b->Picture.size(), QSize(4, 3));
  EXPECT_EQ(b->Picture.pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(b->ListCount + b->OutputCount, 50);
  EXPECT_EQ(b->OutputTime, a->OutputTime);
  EXPECT_EQ(b->UpdateTime, a->UpdateTime);
  // The creation time is that of the fixed clock, while output and update time come back as the
  // campaign held them.
  EXPECT_EQ(b->CreateTime, EncodeDateTime(2024, 6, 10, 9, 0, 0, 0));
  // A start below day 30 is none; from day 30 on (1900/01/29) it is the stored day.
  for (const auto& [stored, loaded] : {std::pair{29.5, double(EncodeDate(2024, 6, 1))}, std::pair{30.0, 30.0}}) {
    F.Exec(QStringLiteral("UPDATE Act_DM SET StartDate = ?"), {stored});
    ASSERT_EQ(F.Module()->LoadDMActions(&list, ShopList->FindByID(1)), 1);
    EXPECT_EQ(list.GetItem(0)->StartDate, loaded) << stored;
  }
}

// A loaded digest is stored again as it is (never hashed twice); the same password gets
// another salt each time; an empty one stays empty.
TEST_F(ActionStore, TheEditPasswordIsHashedOnceWithItsOwnSalt) {
  const QString first = CampaignPasswordDigest(QStringLiteral("秘密"));
  EXPECT_LE(first.size(), 40);
  // Two digests of one password differ by their salt, so digests cannot be compared with each
  // other; checking a password takes CampaignPasswordMatches.
  EXPECT_NE(CampaignPasswordDigest(QStringLiteral("秘密")), first);
  // A digest passed in comes back unchanged. A save may therefore treat a typed password and a
  // loaded digest alike, and saving a loaded campaign does not change its password.
  EXPECT_EQ(CampaignPasswordDigest(first), first);
  EXPECT_EQ(CampaignPasswordDigest(QString()), QString());
  // A typed password of a digest's length is still typed text, and a row holding a password
  // as typed (an older row) never matches, not even its own text.
  const QString long38(38, u'a');
  EXPECT_TRUE(IsCampaignPasswordDigest(CampaignPasswordDigest(long38)));
  // Had the 38 letters been taken for a digest, they would have come back unchanged. Length alone
  // must not decide.
  EXPECT_NE(CampaignPasswordDigest(long38), long38);
  const QString dollar = QStringLiteral("abcdefghijklmno$pq");  // a "$" where a digest has one
  EXPECT_TRUE(IsCampaignPasswordDigest(CampaignPasswordDigest(dollar)));
  // The stored side has to be a digest; equal plain texts are refused.
  EXPECT_FALSE(CampaignPasswordMatches(QStringLiteral("秘密"), QStringLiteral("秘密")));
  auto a = Campaign(1, {});
  a->EditPassword = first;
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  // The column holds exactly the digest that was set, which shows that the save did not hash it
  // again.
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT EditPassword FROM Act_DM")), QStringList{first});
  EXPECT_TRUE(CampaignPasswordMatches(QStringLiteral("秘密"), first));
}

// A folder whose Act_DM predates the design, purpose, password, count and time columns.
TEST_F(ActionStore, ACampaignTableOfTheOlderLayoutSavesAndLoadsWithoutTheLaterColumns) {
  // The statements of save and load have to follow the columns that the table really has. A fixed
  // column list would fail on this layout.
  for (const char* column : {"DesignFileName", "Design", "DesignType", "Purpose", "EditPassword", "ListCount",
                             "OutputCount", "CreateTime", "UpdateTime", "OutputTime"})
    F.Exec(QStringLiteral("ALTER TABLE Act_DM DROP COLUMN %1").arg(QLatin1String(column)));
  auto a = Campaign(1, {{1, 10}});
  // Purpose, design file and list count have no column now. The save must still succeed, and after
  // loading they are empty or 0.
  a->Purpose = QStringLiteral("誕生月の案内");
  a->DesignFileName = QStringLiteral("DM/a.dpd");
  a->ListCount = 30;
  a->Memo = QStringLiteral("備考");
  // Marked is stored in the Enabled column. It is saved as true, so the false found after the
  // column is set to NULL comes from the load.
  a->Marked = true;
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  F.Exec(QStringLiteral("UPDATE Act_DM SET Enabled = NULL"));  // unmarked when not set
  TDMActionList list(true);
  ASSERT_EQ(F.Module()->LoadDMActions(&list, ShopList->FindByID(1)), 1);
  const TDMAction* b = list.GetItem(0);
  EXPECT_FALSE(b->Marked);
  EXPECT_EQ(b->GetCaption() + b->Memo, QStringLiteral("春のご案内備考"));
  EXPECT_EQ(b->Purpose + b->DesignFileName, QString());
  EXPECT_EQ(b->ListCount, 0);
  // Without the column the creation time loads as 0, not as the clock's time that a new campaign
  // starts with.
  EXPECT_EQ(b->CreateTime, 0);
}

TEST_F(ActionStore, MailIsStoredForEmailOnlyAndDroppedWhenTheMediumChanges) {
  F.AddCustomer(1, 10, QStringLiteral("山田"), QStringLiteral("hanako@example.jp"));
  auto a = Campaign(1, {{1, 10}}, dmEmail);
  TCustomer* c = a->Customers()->GetItem(0);
  // A blank first e-mail address counts as none, so the second is stored as ToAddress. Both are
  // set on the campaign's recipient, not in the Customer table, which still holds another address:
  // the save goes by the record in memory.
  c->Address()->Email1 = QStringLiteral(" ");
  c->Address()->Email2 = QStringLiteral("second@example.jp");
  // The list value goes into the Contents column. The customer's own memo, set next, must not end
  // up there.
  c->ListValue = QStringLiteral("送信記録");
  c->Memo = QStringLiteral("顧客のメモ");
  a->MailContent()->SetCaption(QStringLiteral("#顧客名#様へ"));
  // The second line has no line end here but gets one in the table, and loading splits the text
  // into two lines again.
  a->MailContent()->Body()->SetText(QStringLiteral("一行目\r\n二行目"));
  a->MailContent()->PlainText = false;
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT Caption, PlainText, ForHandyTel, Body FROM DM_Mail")),
            QStringList{QStringLiteral("#顧客名#様へ|0|1|一行目\r\n二行目\r\n")});
  EXPECT_EQ(ListRows(1, 1), QStringList{QStringLiteral("1|10|1|0|1-10|second@example.jp|送信記録")});
  auto loaded = TDMAction::New();  // of the current shop
  loaded->SetID(1);
  F.Module()->LoadDMMail(loaded.get());
  EXPECT_EQ(loaded->MailContent()->Body()->ToQStringList(),
            (QStringList{QStringLiteral("一行目"), QStringLiteral("二行目")}));
  EXPECT_FALSE(loaded->MailContent()->PlainText);
  F.Exec(QStringLiteral("UPDATE DM_Mail SET PlainText = NULL, ForHandyTel = NULL"));  // unset: plain, for mobiles
  // The flag in this object is false from the load before. It becomes true only if a NULL column
  // sets the default and does not just leave the old value.
  F.Module()->LoadDMMail(loaded.get());
  EXPECT_TRUE(loaded->MailContent()->PlainText && loaded->MailContent()->ForHandyTel);

  // A change of medium alters three things with one save: the mail row is deleted, the stored
  // address becomes the postal one, and Contents turns NULL although the recipient still has its
  // list value.
  a->MediaType = dmPostCard;
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM DM_Mail")).toInt(), 0);
  EXPECT_EQ(ListRows(1, 1),
            QStringList{QStringLiteral("1|10|1|0|1-10|100-0001 東京都 1-2|<null>")});  // no text off e-mail
  // Loading a campaign that has no mail row clears the content; the subject from the earlier load
  // must not remain.
  F.Module()->LoadDMMail(loaded.get());
  EXPECT_TRUE(loaded->MailContent()->GetCaption().isEmpty());
  // By telephone the same column holds the customer's number.
  a->MediaType = dmTelephone;
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT ToAddress FROM DM_List")).toString(), QStringLiteral("03-0000-0000"));
  EXPECT_TRUE(loaded->MailContent()->PlainText);
}

TEST_F(ActionStore, RecipientsAndMailAreReplacedAndDeletedOnTheirOwn) {
  auto a = Campaign(1, {{1, 10}, {1, 11}}, dmEmail);
  a->MailContent()->SetCaption(QStringLiteral("旧"));
  auto other = Campaign(2, {{2, 10}}, dmEmail);
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  // Shop 2's first campaign also gets number 1. The replacing and deleting below must therefore go
  // by shop and number, or this campaign would lose its rows.
  ASSERT_EQ(F.Module()->SaveDMAction(other.get()), 1);
  a->Customers()->Clear();
  a->Customers()->AddItem(F.Customer(1, 12).get(), true);
  // Writes the recipients alone and returns their count. Customers 10 and 11 are replaced by 12,
  // whose address is NULL because the medium is e-mail and no e-mail address is set.
  EXPECT_EQ(F.Module()->SaveDMCustomers(a.get()), 1);
  EXPECT_EQ(ListRows(1, 1), QStringList{QStringLiteral("1|12|1|0|1-12|<null>|<null>")});
  a->MailContent()->SetCaption(QStringLiteral("新"));
  EXPECT_TRUE(F.Module()->SaveDMMail(a.get()));
  // The other campaign has no subject, which is stored as NULL.
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ShopID, Caption FROM DM_Mail ORDER BY ShopID")),
            (QStringList{QStringLiteral("1|新"), QStringLiteral("2|<null>")}));
  F.Module()->DeleteDMCustomers(a.get());
  F.Module()->DeleteDMMail(a.get());
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ShopID FROM DM_List")), QStringList{QStringLiteral("2")});
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ShopID FROM DM_Mail")), QStringList{QStringLiteral("2")});
  // Without a campaign the saves answer with their failure values: -1 where a number or count is
  // expected, false for the mail.
  EXPECT_EQ(F.Module()->SaveDMCustomers(nullptr), -1);
  EXPECT_FALSE(F.Module()->SaveDMMail(nullptr));
  EXPECT_EQ(F.Module()->SaveDMAction(nullptr), -1);
  F.Exec(QStringLiteral("DROP TABLE DM_Mail"));
  EXPECT_FALSE(F.Module()->SaveDMMail(a.get()));  // the mail could not be written
}

TEST_F(ActionStore, RecipientsOfTwoShopsWithOneNumberAreBothKeptAndLoaded) {
  // Loading takes the recipients' names from the Customer table, so both customers need a row
  // there. Different names under the same number show which row was joined.
  F.AddCustomer(1, 10, QStringLiteral("一号店客"));
  F.AddCustomer(2, 10, QStringLiteral("二号店客"));
  auto a = Campaign(1, {{1, 10}, {2, 10}});
  a->Customers()->GetItem(1)->SetEnabled(false);
  a->Customers()->GetItem(1)->Tag = dmFailed;
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  EXPECT_EQ(ListRows(1, 1).size(), 2);
  auto b = TDMAction::New();
  b->SetID(1);
  F.Module()->LoadDMCustomers(b.get());
  ASSERT_EQ(b->Customers()->Count(), 2);
  // The pointer leads into the campaign's list. The second load below fills that list anew, so it
  // must not be used after that.
  const TCustomer* second = b->Customers()->FindByKey(QStringLiteral("2-10"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->FamilyName, QStringLiteral("二号店客"));
  EXPECT_FALSE(second->GetEnabled());
  EXPECT_EQ(second->Tag, dmFailed);
  EXPECT_TRUE(FOUND(b->Customers()->FindByKey(QStringLiteral("1-10")))->GetEnabled());
  // a recipient whose customer row is gone is left out
  F.Exec(QStringLiteral("DELETE FROM Customer WHERE ShopID = 2"));
  // One recipient and not three: the load replaces the list. The DM_List row of shop 2's customer
  // is still there, but without a customer row it gives no recipient.
  F.Module()->LoadDMCustomers(b.get());
  EXPECT_EQ(b->Customers()->Count(), 1);
}

TEST_F(ActionStore, ARowThatFailsRollsTheWholeSaveBack) {
  auto a = Campaign(1, {{1, 10}, {1, 11}});
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  // Snapshots of header and recipients as text, taken before the failing save, to be compared
  // column by column afterwards.
  const QStringList before = F.Rows(QStringLiteral("SELECT * FROM Act_DM"));
  const QStringList recipients = ListRows(1, 1);
  // SQLite's RAISE(ABORT) undoes only the refused statement and leaves the transaction open. That
  // everything else written by the save disappears too is thus the work of the module's own
  // rollback.
  F.Exec(
      QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON DM_List WHEN NEW.CustomerID = 12 BEGIN "
                     "SELECT RAISE(ABORT, 'refused'); END"));
  a->SetCaption(QStringLiteral("変更"));
  // Customer 12 stands behind two recipients that the trigger accepts, so the save fails part of
  // the way through the list.
  a->Customers()->AddItem(F.Customer(1, 12).get(), true);
  EXPECT_EQ(F.Module()->SaveDMAction(a.get()), -1);
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT * FROM Act_DM")), before);
  EXPECT_EQ(ListRows(1, 1), recipients);
  // The cache is a second place that a failed save could spoil. It must still show the stored
  // caption, not the one refused with the save.
  EXPECT_EQ(FOUND(DMActionCache->FindCampaign(1, 1))->GetCaption(), QStringLiteral("春のご案内"));
  // a new campaign that fails keeps no number and leaves no row
  auto fresh = Campaign(1, {{1, 12}});
  EXPECT_EQ(F.Module()->SaveDMAction(fresh.get()), -1);
  // The number went back to 0, so the campaign counts as new on the next try and does not keep a
  // number that may by then belong to another.
  EXPECT_EQ(fresh->ID(), 0);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Act_DM")).toInt(), 1);
  // Saving the recipients alone is all or nothing as well: the old rows must not be gone when a
  // new one is refused.
  EXPECT_EQ(F.Module()->SaveDMCustomers(a.get()), -1);
  EXPECT_EQ(ListRows(1, 1), recipients);
}

// Another PC holds the write lock while it stores shop 1's first campaign: this PC's save
// waits for it and takes the next number, so neither overwrites the other.
TEST_F(ActionStore, ANewCampaignTakesItsNumberInsideTheWriteLock) {
  const QString folder = F.Customers().DataFolder();
  // Tells this thread that the other one has written its row and holds the lock. It is atomic
  // because two threads use it without any other lock.
  std::atomic<bool> holding{false};
  // Plays the other PC with a session of its own on the same data folder, as the lock works
  // between sessions.
  std::thread other([&] {
    auto session = std::make_shared<TDbSession>(folder);
    session->StartTransaction();
    session->ExecNative(
        QStringLiteral("INSERT INTO Act_DM (ShopID, ActionID, Caption) VALUES (1, 1, '他のPC')"));
    holding = true;
    // The lock is held long enough for the save below to run into it. A number taken before
    // waiting would be 1 and clash with the row not yet committed.
    QThread::msleep(400);
    session->Commit();
  });
  while (!holding) QThread::msleep(5);
  auto a = Campaign(1, {{1, 10}});
  // The result is 2 only if the highest number is read after the other's commit. An EXPECT is used
  // so that the test goes on to join() in any case; destroying a thread that was not joined would
  // end the program.
  EXPECT_EQ(F.Module()->SaveDMAction(a.get()), 2);
  other.join();
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ActionID, Caption FROM Act_DM ORDER BY ActionID")),
            (QStringList{QStringLiteral("1|他のPC"), QStringLiteral("2|春のご案内")}));
}

TEST_F(ActionStore, HeaderListOfAMonthHoldsItsFirstAndLastDaysOfTheShopOnly) {
  // The days around both ends of May: 30 April and 1 June must be left out, 1 May and 31 May must
  // be in. The 31 May row has a time of 18:00 (0.75), so the end date has to cover its whole day.
  // Shop 2's campaign lies inside the month but belongs to another shop.
  const struct {
    int Shop, ID;
    TDateTime Date;
  } rows[] = {{1, 1, EncodeDate(2024, 4, 30)},
              {1, 2, EncodeDate(2024, 5, 1)},
              {1, 3, EncodeDate(2024, 5, 31) + 0.75},
              {1, 4, EncodeDate(2024, 6, 1)},
              {2, 5, EncodeDate(2024, 5, 10)}};
  for (const auto& r : rows)
    F.Exec(QStringLiteral(
               "INSERT INTO Act_DM (ShopID, ActionID, Caption, Date, MediaType) VALUES (?, ?, 'c', ?, 2)"),
           {r.Shop, r.ID, r.Date});
  F.Exec(
      QStringLiteral("INSERT INTO DM_Mail (ShopID, ActionID, Caption, Body) VALUES (1, 3, '件名', '本文')"));
  TDMActionList list(true);
  // Counts the calls of the stop test. It would answer true from the sixth call on, so it does not
  // cut this load short.
  int stops = 0;
  EXPECT_EQ(F.Module()->LoadDMActionHeaderList(&list, ShopList->FindByID(1), EncodeDate(2024, 5, 1),
                                               EncodeDate(2024, 5, 31), [&] { return ++stops > 5; }),
            2);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetItem(0)->ID(), 2);
  EXPECT_EQ(list.GetItem(1)->ID(), 3);
  // The subject comes from DM_Mail together with the header, without a separate LoadDMMail.
  EXPECT_EQ(list.GetItem(1)->MailContent()->GetCaption(), QStringLiteral("件名"));
  EXPECT_EQ(list.GetItem(1)->Customers()->Count(), 0);
  // the stop test ends the load after the campaign it answered for
  EXPECT_EQ(F.Module()->LoadDMActionHeaderList(&list, ShopList->FindByID(1), EncodeDate(2024, 1, 1),
                                               EncodeDate(2024, 12, 31), [] { return true; }),
            1);
  // Shop 1 has four campaigns in the year, but the stop test says true at once, so the load ends
  // with one. The two from the earlier load are gone.
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(F.Module()->LoadDMActions(&list, ShopList->FindByID(2)), 1);
  EXPECT_EQ(list.GetItem(0)->Shop, ShopList->FindByID(2));
}

TEST_F(ActionStore, TheCampaignsOfACustomerAreThoseOfThisShopListingHerByShopAndNumber) {
  for (int id : {1, 2, 3})
    F.Exec(QStringLiteral("INSERT INTO Act_DM (ShopID, ActionID, Caption, Date) VALUES (1, ?, ?, ?)"),
           {id, QStringLiteral("DM%1").arg(id), EncodeDate(2024, 1, id)});
  F.Exec(QStringLiteral("INSERT INTO Act_DM (ShopID, ActionID, Caption, Date) VALUES (2, 1, 'other', ?)"),
         {EncodeDate(2024, 2, 1)});
  // The arguments are campaign, the customer's shop and the campaign's shop, in another order than
  // the columns. The customer number is 10 throughout, so only the shops can separate the cases.
  auto list = [&](int action, int customerShop, int listShop) {
    F.Exec(QStringLiteral(
               "INSERT INTO DM_List (ShopID, ActionID, CustomerShopID, CustomerID) VALUES (?, ?, ?, 10)"),
           {listShop, action, customerShop});
  };
  list(1, 1, 1);  // this customer
  list(3, 1, 1);
  list(2, 2, 1);  // shop 2's customer with the same number
  list(1, 1, 2);  // a campaign of shop 2 that listed her
  auto customer = F.Customer(1, 10);
  TDMActionList campaigns(true);
  // Campaigns 1 and 3 remain. Campaign 2 lists the other shop's customer 10, and shop 2's campaign
  // 1 is left out because the search is limited to this shop, although it names her.
  EXPECT_EQ(F.Module()->LoadDMActionListOfCustomer(customer.get(), &campaigns), 2);
  ASSERT_EQ(campaigns.Count(), 2);
  EXPECT_EQ(campaigns.GetItem(0)->GetCaption(), QStringLiteral("DM1"));
  EXPECT_EQ(campaigns.GetItem(1)->GetCaption(), QStringLiteral("DM3"));
  EXPECT_EQ(campaigns.GetItem(1)->Date, EncodeDate(2024, 1, 3));
}

TEST_F(ActionStore, DeletingACampaignTakesItsRowsAndItsCachedCopy) {
  auto a = Campaign(1, {{1, 10}}, dmEmail);
  // It has the same number 1 under shop 2, so a delete by number alone would take its rows as
  // well.
  auto kept = Campaign(2, {{2, 10}}, dmEmail);
  ASSERT_EQ(F.Module()->SaveDMAction(a.get()), 1);
  ASSERT_EQ(F.Module()->SaveDMAction(kept.get()), 1);
  EXPECT_EQ(F.Module()->DeleteDMAction(a.get()), 0);
  for (const char* table : {"Act_DM", "DM_List", "DM_Mail"})
    EXPECT_EQ(F.Rows(QStringLiteral("SELECT ShopID FROM %1").arg(QLatin1String(table))), QStringList{"2"})
        << table;
  EXPECT_EQ(DMActionCache->FindCampaign(1, 1), nullptr);
  EXPECT_NE(DMActionCache->FindCampaign(2, 1), nullptr);
  // The first delete answered 0; a second one finds nothing left to delete and answers -1.
  EXPECT_EQ(F.Module()->DeleteDMAction(a.get()), -1);
}

TEST_F(ActionStore, ResultsTakeTheEarliestVisitOfTheCustomerInThePeriod) {
  // Both ends belong to the period: a visit on 30 June counts, those on 31 May and 1 July do not.
  const TDateTime start = EncodeDate(2024, 6, 1), end = EncodeDate(2024, 6, 30);
  F.AddVisit(1, 1, 1, 10, start - 1);  // before the period
  F.AddVisit(1, 2, 1, 10, EncodeDate(2024, 6, 20));
  F.AddVisit(2, 3, 1, 10, EncodeDate(2024, 6, 12));       // at the sister shop: counts
  F.AddVisit(1, 4, 1, 11, EncodeDate(2024, 6, 5), true);  // a claim only
  F.AddVisit(1, 5, 1, 11, end + 1);                       // after the period
  F.AddVisit(1, 6, 2, 12, EncodeDate(2024, 6, 3));        // shop 2's customer 12, not shop 1's
  F.AddVisit(2, 7, 1, 13, end);                           // on the last day
  TDMActionResultList results(true);
  // Keeps the customers alive through the check. The vector may move its unique_ptrs as it grows,
  // but the customers stay where they are, so the pointers given to the results remain valid.
  std::vector<std::unique_ptr<TCustomer>> customers;
  for (int id : {10, 11, 12, 13}) {
    customers.push_back(F.Customer(1, id));
    results.AddItem(TDMActionResult::New(customers.back().get()).release(), false);
  }
  // A result without a customer must pass through the check and end without a visit date.
  results.AddItem(TDMActionResult::New(nullptr).release(), false);
  // Customer 11 has only a claim and a visit after the period. The check must set this old date
  // back to 0 and not merely leave it when it finds nothing.
  results.GetItem(1)->SetVisitDate(EncodeDate(2020, 1, 1));  // an earlier check's value is replaced
  F.Module()->CheckDMResults(&results, start, end);
  // Of the visits on 20 June and 12 June the earlier counts, although it was entered later and
  // made at the other shop; the one on 31 May lies before the period.
  EXPECT_EQ(results.GetItem(0)->VisitDate, EncodeDate(2024, 6, 12));
  EXPECT_EQ(results.GetItem(0)->GetCaption(), QStringLiteral("山田 花子"));
  EXPECT_EQ(results.GetItem(1)->VisitDate, 0);
  EXPECT_EQ(results.GetItem(2)->VisitDate, 0);
  EXPECT_EQ(results.GetItem(3)->VisitDate, end);
  EXPECT_EQ(results.GetItem(4)->VisitDate, 0);
  // Customers 10 and 13 have a date; the three results at 0 are not counted.
  EXPECT_EQ(results.VisitedCount(), 2);
}

TEST_F(ActionStore, DateRangeOfAllShops) {
  // Started at 1 so that a call that leaves them untouched is noticed. With no campaigns the
  // answer is false and both become the clock's day, which gives the caller a usable range anyway.
  TDateTime first = 1, last = 1;
  EXPECT_FALSE(F.Module()->GetDMDateRange(first, last));
  EXPECT_EQ(first, EncodeDate(2024, 6, 10));
  EXPECT_EQ(last, EncodeDate(2024, 6, 10));
  F.Exec(QStringLiteral("INSERT INTO Act_DM (ShopID, ActionID, Date) VALUES (1, 1, ?), (2, 1, ?), (1, 2, ?)"),
         {EncodeDate(2024, 3, 1), EncodeDate(2023, 1, 2), EncodeDate(2024, 2, 1)});
  EXPECT_TRUE(F.Module()->GetDMDateRange(first, last));
  // The earliest date belongs to shop 2 and the latest to shop 1, so the range is taken over all
  // shops together.
  EXPECT_EQ(first, EncodeDate(2023, 1, 2));
  EXPECT_EQ(last, EncodeDate(2024, 3, 1));
}

TEST_F(ActionStore, AStandardTemplateSavedBecomesANewUserTemplate) {
  // Standard templates stand in Con_Mail_Pub, the users' own in Con_Mail. Number 5 is inserted
  // before 3, which tells table order from order by number.
  F.Exec(
      QStringLiteral("INSERT INTO Con_Mail_Pub (ShopID, ContentID, Caption, DMTypeID, Body) VALUES "
                     "(0, 5, '誕生日のご案内', 1, '本文'), (0, 3, '季節', NULL, 'b')"));
  F.Exec(QStringLiteral(
      "INSERT INTO Con_Mail (ShopID, ContentID, Caption, Body) VALUES (2, 1, '二号店の', 'x')"));
  TMailContentList standard(true);
  ASSERT_EQ(F.Module()->LoadMailTemplates(&standard, true), 2);
  EXPECT_EQ(standard.GetItem(0)->ID(), 5);  // in table order
  EXPECT_EQ(standard.GetItem(0)->DMType, DMTypeList->FindByID(1));
  EXPECT_EQ(standard.GetItem(1)->DMType, nullptr);
  auto mine = TMailContent::New();
  mine->Assign(standard.GetItem(0));
  // Assign also copied number 5. With -1 the template counts as new and gets a number of its own;
  // otherwise it would be saved under the 5.
  mine->SetID(-1);
  mine->ForHandyTel = false;
  EXPECT_EQ(F.Module()->SaveMailTemplate(mine.get()), 1);  // this shop's first
  EXPECT_EQ(
      F.Rows(QStringLiteral("SELECT ShopID, ContentID, Caption, DMTypeID, ForHandyTel FROM Con_Mail ORDER BY "
                            "ShopID")),
      (QStringList{QStringLiteral("1|1|誕生日のご案内|1|0"), QStringLiteral("2|1|二号店の|<null>|<null>")}));
  mine->SetCaption(QStringLiteral("改"));
  // The first save put the number into the record, so the second changes that row. The count of
  // two is this template and shop 2's.
  EXPECT_EQ(F.Module()->SaveMailTemplate(mine.get()), 1);
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Con_Mail")).toInt(), 2);
  // shop 2's template edited on this PC stays shop 2's
  TMailContentList user(true);
  ASSERT_EQ(F.Module()->LoadMailTemplates(&user, false), 2);
  // Templates of all shops are loaded, and the record keeps its ShopID. Saving goes by that shop,
  // so this edit leaves shop 1's template with the same number alone.
  TMailContent* other = user.GetItem(1);
  ASSERT_EQ(other->ShopID, 2);
  other->SetCaption(QStringLiteral("二号店の改"));
  EXPECT_EQ(F.Module()->SaveMailTemplate(other), 1);
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ShopID, Caption FROM Con_Mail ORDER BY ShopID")),
            (QStringList{QStringLiteral("1|改"), QStringLiteral("2|二号店の改")}));
  EXPECT_TRUE(user.GetItem(0)->PlainText && user.GetItem(0)->ForHandyTel);  // the flags keep their defaults
  // number 0 is new too; a numbered template of no shop is this shop's
  auto zero = TMailContent::New();
  zero->SetID(0);
  // The next number after shop 1's first template.
  EXPECT_EQ(F.Module()->SaveMailTemplate(zero.get()), 2);
  auto shopless = TMailContent::New();
  shopless->SetID(9);
  EXPECT_EQ(F.Module()->SaveMailTemplate(shopless.get()), 9);
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ContentID FROM Con_Mail WHERE ShopID = 1 ORDER BY ContentID")),
            (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9")}));
  // With the table gone the write must fail; the caller gets -1 and the reason goes to the error
  // log.
  F.Exec(QStringLiteral("DROP TABLE Con_Mail"));
  auto unwritten = TMailContent::New();
  EXPECT_EQ(F.Module()->SaveMailTemplate(unwritten.get()), -1);  // a template that cannot be written
  EXPECT_EQ(F.Module()->SaveMailTemplate(nullptr), -1);
  // The failure is in the error log, its message alone where the engine gave no detail.
  ASSERT_NE(ErrorLog, nullptr);
  // The file is read directly below, so lines still waiting in the log have to be written out
  // first.
  ErrorLog->Flush();
  // The log file is in code page 932 and has to be decoded before it can be compared with Japanese
  // text.
  const QStringList log = FromCp932(ReadBytes(ErrorLog->FileName)).split(QLatin1Char('\n'));
  // Compares the end of the line, so whatever stands before the tag does not matter, while extra
  // text after the message would fail the test. Trimming removes a carriage return left by the
  // split.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& line) {
    return line.trimmed().endsWith(QStringLiteral("[DM] メールテンプレートの保存 (1-0): テーブル Con_Mail が見つかりません"));
  })) << log.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ActionStore, AtCreationTheProgramListsHoldTheUserTemplatesAndTheAddressBook) {
  F.Exec(QStringLiteral("INSERT INTO Con_Mail_Pub (ShopID, ContentID, Caption, Body) VALUES (0, 5, '標準', 'b')"));
  F.Exec(QStringLiteral("INSERT INTO Con_Mail (ShopID, ContentID, Caption, Body) VALUES (1, 2, '自店の', 'x')"));
  F.Exec(QStringLiteral(
      "INSERT INTO Mail_Adr (ShopID, AddressID, Caption, MailAddress, IsMobile) VALUES (1, 3, '本部', 'h@example.jp', 0)"));
  // Run by hand once the rows are in the tables, because this is the step that fills the global
  // lists MailTemplates and MailAddresses.
  F.Module()->DataModuleCreate();
  // The one entry is the shop's own template; the standard one is not put into this list.
  ASSERT_EQ(MailTemplates->Count(), 1);
  EXPECT_EQ(MailTemplates->GetItem(0)->GetCaption(), QStringLiteral("自店の"));
  ASSERT_EQ(MailAddresses->Count(), 1);
  EXPECT_EQ(MailAddresses->GetItem(0)->ID(), 3);
  // a folder without those tables starts with empty lists
  F.Exec(QStringLiteral("DROP TABLE Con_Mail"));
  F.Exec(QStringLiteral("DROP TABLE Mail_Adr"));
  F.Module()->DataModuleCreate();
  // The lists were filled by the run before, so 0 shows that they are emptied even when their
  // tables do not exist.
  EXPECT_EQ(MailTemplates->Count() + MailAddresses->Count(), 0);
}

TEST_F(ActionStore, AddressBookEntriesAreNumberedPerShopAndStoredUnderTheirShop) {
  F.Exec(
      QStringLiteral("INSERT INTO Mail_Adr (ShopID, AddressID, Caption, MailAddress, IsMobile) VALUES "
                     "(2, 4, '二号店', 'b@example.jp', 0), (3, 1, '未設定', 'c@example.jp', NULL)"));
  {
    TMailAddressList unset(true);
    ASSERT_EQ(F.Module()->LoadMailAddresses(&unset), 2);
    // This differs from a new entry, which starts as mobile: NULL in the table means not mobile.
    EXPECT_FALSE(unset.GetItem(1)->IsMobile);  // a stored entry without the flag is not mobile
  }
  // Takes the row without a flag away again, so that the counts and rows below deal with shops 1
  // and 2 only.
  F.Exec(QStringLiteral("DELETE FROM Mail_Adr WHERE ShopID = 3"));
  auto item = TMailAddressItem::New();
  item->SetCaption(QStringLiteral("本部"));
  item->MailAddress = QStringLiteral("hq@example.jp");
  // Shop 2's number 4 has no influence; this shop starts at 1.
  EXPECT_EQ(F.Module()->SaveMailAddress(item.get()), 1);
  TMailAddressList book(true);
  ASSERT_EQ(F.Module()->LoadMailAddresses(&book), 2);
  // Finds shop 2's entry by its shop, so the test does not depend on the order in which the book
  // is loaded.
  TMailAddressItem* other = book.GetItem(1)->ShopID == 2 ? book.GetItem(1) : book.GetItem(0);
  other->Memo = QStringLiteral("更新");
  // An entry that has a number keeps both number and shop, although this PC works for shop 1.
  EXPECT_EQ(F.Module()->SaveMailAddress(other), 4);
  EXPECT_EQ(F.Rows(QStringLiteral(
                "SELECT ShopID, AddressID, Caption, IsMobile, Memo, Status FROM Mail_Adr ORDER BY "
                "ShopID")),
            (QStringList{QStringLiteral("1|1|本部|1|<null>|0"), QStringLiteral("2|4|二号店|0|更新|0")}));
  // Removes the entry of shop 2 by the record's own shop and number; shop 1's entry stays.
  F.Module()->DeleteMailAddress(other);
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ShopID, AddressID FROM Mail_Adr")),
            QStringList{QStringLiteral("1|1")});
  // A new entry copied from another shop's is numbered and stored under this shop; a numbered
  // entry without a shop goes under this shop too.
  auto copied = TMailAddressItem::New();
  copied->ShopID = 2;
  copied->MailAddress = QStringLiteral("copy@example.jp");
  // The entry names shop 2 but has no number, so it counts as new: it gets this shop's next
  // number, 2, and the record's ShopID is changed to match the stored row.
  EXPECT_EQ(F.Module()->SaveMailAddress(copied.get()), 2);
  EXPECT_EQ(copied->ShopID, 1);
  auto shopless = TMailAddressItem::New();
  shopless->SetID(7);
  shopless->MailAddress = QStringLiteral("none@example.jp");
  EXPECT_EQ(F.Module()->SaveMailAddress(shopless.get()), 7);
  EXPECT_EQ(shopless->ShopID, 1);
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ShopID, AddressID FROM Mail_Adr ORDER BY AddressID")),
            (QStringList{QStringLiteral("1|1"), QStringLiteral("1|2"), QStringLiteral("1|7")}));
}

TEST_F(ActionStore, NewEntriesTakeThisPCsShopBeforeTheInstallationsShop) {
  // a head-office PC works as its head shop (2 here) while its installation names shop 1
  TShop* const installed = CurrentShop;
  // The global stands for the shop this PC works as. It is put back before the test ends, since
  // later tests rely on it.
  CurrentShop = ShopList->FindByID(2);
  auto atHead = TMailAddressItem::New();
  atHead->MailAddress = QStringLiteral("a@example.jp");
  EXPECT_EQ(F.Module()->SaveMailAddress(atHead.get()), 1);
  EXPECT_EQ(atHead->ShopID, 2);
  auto shop1s = TMailContent::New();  // another shop's template stays that shop's
  shop1s->SetID(4);
  shop1s->ShopID = 1;
  // Number and shop are both set, so the current shop, 2, plays no part.
  EXPECT_EQ(F.Module()->SaveMailTemplate(shop1s.get()), 4);
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ShopID, ContentID FROM Con_Mail")), QStringList{QStringLiteral("1|4")});
  CurrentShop = nullptr;  // no shop chosen yet: the installation's
  auto plain = TMailAddressItem::New();
  plain->MailAddress = QStringLiteral("b@example.jp");
  // The number is 1 again because the entry now goes to shop 1, which has none yet; the entry
  // saved before belongs to shop 2.
  EXPECT_EQ(F.Module()->SaveMailAddress(plain.get()), 1);
  CurrentShop = installed;
  EXPECT_EQ(F.Rows(QStringLiteral("SELECT ShopID, MailAddress FROM Mail_Adr ORDER BY ShopID")),
            (QStringList{QStringLiteral("1|b@example.jp"), QStringLiteral("2|a@example.jp")}));
}

}  // namespace
}  // namespace vesmar::test
