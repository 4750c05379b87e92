// The daily summary mail of the analysis module over a data folder made by the start-up
// maintenance: the body's lines and their conditions, the tax conversion, the visit-type
// block, the last-year sections, and what a sent or cancelled mail leaves in the settings and
// the mail log (the send dialog played by a scripted sender).
#include "analyses/data/VesmarAnalyzeDm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "support/Installation.h"
#include "support/TestSupport.h"
#include "ui/controls/VesmarDialogs.h"

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// A TDateTime counts days, so the tests reach other days and hours by arithmetic: May3 + 1 is May
// 4, May3 - 2 is May 1 and May3 + 0.75 is 18:00 on May 3. The weekday matters because the body's
// first line prints it.
const TDateTime May3 = EncodeDate(2024, 5, 3);  // a Friday

// Each test gets its own folder, tables and settings, so a test may drop a table or store odd
// settings freely. The global lists, the current shop and the mail sender live outside the folder,
// which is why SetUp fills them and TearDown resets them.
class SummaryMailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Folder.Path());
    // The company and shop numbers passed here match the INI lines written above. A failed table
    // creation is fatal in SetUp, so the test body is then skipped.
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_R.db", "Slip_V.db", "D_Visit.db", "SummaryMailLog.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    for (int id = 1; id <= 2; ++id) ShopList->AddItem(TShop::NewWithID(id, QStringLiteral("店%1").arg(id)).release(), false);
    // With this single visit type the body shows only a blank line where the visit-type block
    // would stand; the tax test adds a second type to get the block.
    VisitTypeList->Add(TVisitType::NewWithID(1, QStringLiteral("美容")));
    CurrentShop = nullptr;
  }
  // The order matters. The sender goes first because the tests' lambdas capture their locals by
  // reference. CurrentShop is cleared before the list that holds the shops. The modules and
  // database sessions are let go before the environment that names the data folder, and Folder
  // itself is destroyed only after this method.
  void TearDown() override {
    SetSummaryMailSender({});
    CurrentShop = nullptr;
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    VisitTypeList->Clear();
    ShopList->Clear();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }

  TDbSession& Db() { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& values = {}) { Db().ExecNative(sql, values); }
  QVariant Value(const QString& sql) { return Db().SelectValue(sql); }

  // One slip as the summary sees it. Tech and Item are the amounts exactly as stored; with TaxType
  // 2 they already include tax, although the columns they go into are named WithoutTax.
  struct TSlip {
    int Shop, Slip;
    TDateTime Date;
    int Type;
    int Tech, Item;
    bool Claim = false, ShopCustomer = false;
    int TaxType = 1;
    double TaxRate = 0.1;
    QList<int> Categories = {};  // large technique categories with a line
    int VisitType = 1;
  };
  // Writes the slip to both tables the mail reads: Slip_R with one row per slip, and Slip_V with
  // one row for its visit type. TechCount becomes 1 only when Tech is not zero, so a slip with
  // goods only is a customer but not a technique customer.
  void Add(const TSlip& s) {
    QString columns, marks;
    QVariantList values{s.Shop, s.Slip, s.Date, s.Type, s.Tech, s.Item, s.Tech + s.Item, s.Claim ? 1 : 0,
                        s.ShopCustomer ? 1 : 0, s.Tech ? 1 : 0, s.TaxType, s.TaxRate};
    // The extra columns, marks and values grow in step and follow the twelve fixed ones, which
    // keeps each value under its mark. The number is padded to two digits: category 2 becomes
    // LargeTechCategory_02.
    for (int c : s.Categories) {
      columns += QStringLiteral(", LargeTechCategory_%1").arg(c, 2, 10, QChar(u'0'));
      marks += QStringLiteral(", ?");
      values << 1;
    }
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerTypeID, TechSalesWithoutTax, "
                        "ItemSalesWithoutTax, TotalSalesWithoutTax, IsClaim, IsShopCustomer, TechCount, TaxType, "
                        "TaxRate%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2)")
             .arg(columns, marks),
         values);
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerTypeID, IsClaim, "
                        "IsShopCustomer, TechSalesWithoutTax, ItemSalesWithoutTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.VisitType, s.Date, s.Type, s.Claim ? 1 : 0, s.ShopCustomer ? 1 : 0, s.Tech, s.Item});
  }
  // Shop 1 on May 3: a new customer with colour, a repeat one with perm, a fixed one buying
  // goods only, a claim, and the anonymous shop customer.
  void FillDay() {
    // The default body follows from these five slips. Technique sales are 5,000 + 3,000 + 4,000 +
    // 2,000 = 14,000, claim included, and goods are 1,000 + 2,000 = 3,000. The claim is not
    // counted as a customer, leaving 4, of whom 3 had a technique. The shop customer is in both
    // counts but not among the new customers, so that line shows 1.
    Add({1, 1, May3, 1, 5000, 1000, false, false, 1, 0.1, {2}});
    Add({1, 2, May3, 2, 3000, 0, false, false, 1, 0.1, {3}});
    Add({1, 3, May3, 3, 0, 2000});
    Add({1, 4, May3, 2, 4000, 0, true});
    Add({1, 5, May3, 1, 2000, 0, false, true});
  }
  static TSummaryMailEnv Settings() {
    TSummaryMailEnv s;
    LoadSummaryMailEnv(s);
    return s;
  }
  // Loads all settings afresh, changes some and saves them all, so successive calls add up:
  // whatever an earlier call set stays until a later one overwrites it.
  static void Store(const std::function<void(TSummaryMailEnv&)>& change) {
    TSummaryMailEnv s = Settings();
    change(s);
    SaveSummaryMailEnv(s);
  }
  // A null shop here means shop 1. The mail of all shops needs a null shop passed on, so the tests
  // call BuildSummaryMailBody directly for it.
  QString Body(TShop* shop = nullptr, TDateTime day = May3) {
    return GetDModuleAnalyze()->BuildSummaryMailBody(shop ? shop : ShopList->FindByID(1), day);
  }
  // The body ends in CR LF, so the last element of the list is an empty string and the last
  // visible line is at size() - 2.
  static QStringList Lines(const QString& body) { return body.split(QStringLiteral("\r\n")); }

  TempFolder Folder;
};

TEST_F(SummaryMailTest, TheDefaultBodyShowsTheDefaultLinesInCrLfLines) {
  FillDay();
  // The average is 14,000 / 3 = 4,666.7, rounded to 4,667. The shares also divide by the 3
  // technique customers, not by all 4: 1 / 3 gives 33.3%.
  const QString expected = QStringLiteral(
      "5月3日(金)\r\n店1\r\n技術売上:14,000\r\n店販売上:3,000\r\n総売上:17,000\r\n総客数:4\r\n技術客数:3\r\n"
      "客単価:4,667\r\n\r\n新規:1人\r\n再来:1人\r\n固定:1人\r\nカラー:1人(33.3%)\r\nパーマ:1人(33.3%)\r\n"
      "トリートメント:0人(0.0%)\r\n※金額は税別\r\n");
  EXPECT_EQ(Body(), expected);
  // A slip of another shop joins neither shop 1's mail nor shop 2's empty day, but the mail of
  // all shops.
  Add({2, 1, May3 + 1, 1, 9000, 0});
  EXPECT_EQ(Body(), expected);
  EXPECT_TRUE(Lines(Body(ShopList->FindByID(2))).contains(QStringLiteral("データがありませんでした")));
  EXPECT_TRUE(GetDModuleAnalyze()->BuildSummaryMailBody(nullptr, May3 + 1).contains(QStringLiteral("技術売上:9,000")));
  Add({2, 2, May3, 1, 7000, 0});
  EXPECT_EQ(Body(), expected);
  EXPECT_TRUE(Body(ShopList->FindByID(2)).contains(QStringLiteral("\r\n技術売上:7,000\r\n")));
  // Shop 1's 14,000 and shop 2's 7,000 add up; the 9,000 of May 4 stays out.
  EXPECT_TRUE(GetDModuleAnalyze()->BuildSummaryMailBody(nullptr, May3).contains(QStringLiteral("\r\n技術売上:21,000\r\n")));
  Exec(QStringLiteral("DELETE FROM Slip_R WHERE ShopID = 2"));
  Exec(QStringLiteral("DELETE FROM Slip_V WHERE ShopID = 2"));
  // Another shop's day has nothing: no figures and no note.
  EXPECT_EQ(Body(ShopList->FindByID(2)), QStringLiteral("5月3日(金)\r\n店2\r\nデータがありませんでした\r\n"));
}

// Slip tax type 2 holds amounts with tax and type 1 without; the setting picks the form shown. At
// 8%, a stored 10,800 of type 2 is shown as 10,800 / 1.08 = 10,000 under setting 1, and a stored
// 10,000 of type 1 as 10,000 * 1.08 = 10,800 under setting 2. The other two cases pass through
// unchanged.
TEST_F(SummaryMailTest, AmountsFollowTheTaxTypeOfTheSlipsAndTheSetting) {
  struct TCase {
    int SlipTaxType;
    int Stored;
    int Setting;
    const char* Shown;
  } cases[] = {
      {2, 10800, 1, "10,000"},
      {2, 10800, 2, "10,800"},
      {1, 10000, 1, "10,000"},
      {1, 10000, 2, "10,800"},
  };
  // The second visit type makes the block appear. Its two lines push the blank line from index 8
  // to 10 and the new-customer line from 9 to 11.
  VisitTypeList->Add(TVisitType::NewWithID(2, QStringLiteral("エステ")));
  for (const TCase& c : cases) {
    Exec(QStringLiteral("DELETE FROM Slip_R"));
    Exec(QStringLiteral("DELETE FROM Slip_V"));
    // The slip belongs to visit type 2, so type 1 has to show up with zero sales and zero
    // customers rather than be left out.
    Add({1, 1, May3, 2, c.Stored, 0, false, false, c.SlipTaxType, 0.08, {}, 2});
    Store([&](TSummaryMailEnv& s) { s.TaxType = uint8_t(c.Setting); });
    const QStringList lines = Lines(Body());
    const QString shown = QString::fromUtf8(c.Shown);
    EXPECT_EQ(lines.value(2), QStringLiteral("技術売上:") + shown) << c.SlipTaxType << "/" << c.Setting;
    // The visit-type block stands in the marker's place, each type converted alike.
    EXPECT_EQ(lines.value(8), QStringLiteral("美容売上:0(0人)"));
    EXPECT_EQ(lines.value(9), QStringLiteral("エステ売上:") + shown + QStringLiteral("(1人)"));
    EXPECT_EQ(lines.value(10), QString());
    EXPECT_EQ(lines.value(11), QStringLiteral("新規:0人"));
    EXPECT_EQ(lines.value(lines.size() - 2),
              c.Setting == 1 ? QStringLiteral("※金額は税別") : QStringLiteral("※金額は税込"));
  }
}

TEST_F(SummaryMailTest, SharesStaffAndPerHeadLinesFollowTheirConditions) {
  // Colour is on slips 1 and 2 out of five technique customers: 2 / 5 = 40.0%.
  for (int k = 1; k <= 5; ++k) Add({1, k, May3, 2, 1000, 0, false, false, 1, 0.1, k <= 2 ? QList<int>{2} : QList<int>{}});
  EXPECT_TRUE(Body().contains(QStringLiteral("\r\nカラー:2人(40.0%)\r\n")));
  // The per-head line needs the staff line.
  Store([](TSummaryMailEnv& s) {
    // Entry 7 is the per-head line and 6 the staff line it depends on. Entry 8, the claim line,
    // shows that the entries after the suppressed one are still written.
    s.Params = {0, 7, 8};
  });
  // Shop 1's staff is spread over two visit types and has to be summed: 1.5 + 0.5 = 2.0. Shop 2's
  // 9 must not leak into shop 1's mail.
  Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (1, ?, 1, 1.5), "
                      "(1, ?, 2, 0.5), (2, ?, 1, 9)"),
       {May3, May3, May3});
  QStringList lines = Lines(Body());
  EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("パーヘッド"))) << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("クレーム:0")));
  Store([](TSummaryMailEnv& s) { s.Params = {6, 7}; });
  lines = Lines(Body());
  EXPECT_TRUE(lines.contains(QStringLiteral("スタッフ数:2.0人"))) << lines.join(u'|').toStdString();
  // Five slips of 1,000 over 2.0 staff give 2,500 a head.
  EXPECT_TRUE(lines.contains(QStringLiteral("パーヘッド:2,500")));
  // The staff line alone writes no per-head line; no staff count, no per-head line.
  Store([](TSummaryMailEnv& s) { s.Params = {6}; });
  EXPECT_FALSE(Body().contains(QStringLiteral("パーヘッド")));
  Store([](TSummaryMailEnv& s) { s.Params = {6, 7}; });
  Add({1, 9, May3 + 1, 2, 1000, 0});  // a day without day records
  const QString noStaff = Body(ShopList->FindByID(1), May3 + 1);
  EXPECT_TRUE(noStaff.contains(QStringLiteral("スタッフ数:0.0人"))) << noStaff.toStdString();
  EXPECT_FALSE(noStaff.contains(QStringLiteral("パーヘッド")));
  // Half a staff member is a staff count.
  Add({1, 10, May3 + 2, 2, 1000, 0});
  Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (1, ?, 1, 0.5)"), {May3 + 2});
  EXPECT_TRUE(Body(ShopList->FindByID(1), May3 + 2).contains(QStringLiteral("\r\nパーヘッド:2,000\r\n")));
  // All shops average over every shop-day: (2.0 + 9) / 2.
  EXPECT_DOUBLE_EQ(GetDModuleAnalyze()->GetAverageStaffCount(0, May3, May3), 5.5);
  // For a single shop, only its own day records count.
  EXPECT_DOUBLE_EQ(GetDModuleAnalyze()->GetAverageStaffCount(2, May3, May3), 9);
  EXPECT_EQ(GetDModuleAnalyze()->GetAverageStaffCount(1, May3 + 1, May3 + 1), 0) << "no day records";
  // No technique customers: no average and no shares.
  Exec(QStringLiteral("UPDATE Slip_R SET TechCount = 0"));
  Store([](TSummaryMailEnv& s) { s.Params = {5, 12}; });
  // The day still has its five slips, so the body keeps the blank line and the tax note instead of
  // the no-data text. Only the lines that would divide by zero technique customers are gone.
  EXPECT_EQ(Lines(Body()).mid(2, 2), (QStringList{QString(), QStringLiteral("※金額は税別")}));
}

// In SQL a comparison with NULL is never true, so a plain test for IsClaim = 0 would drop such a
// slip from the counts. An empty flag has to count like 0.
TEST_F(SummaryMailTest, AnEmptyClaimOrShopCustomerFlagIsNotSet) {
  Add({1, 1, May3, 1, 1000, 0});
  // Add writes 0 or 1 into both flags, so the NULLs have to be set afterwards.
  Exec(QStringLiteral("UPDATE Slip_R SET IsClaim = NULL, IsShopCustomer = NULL"));
  const QStringList lines = Lines(Body());
  EXPECT_TRUE(lines.contains(QStringLiteral("総客数:1"))) << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.contains(QStringLiteral("技術客数:1")));
  EXPECT_TRUE(lines.contains(QStringLiteral("新規:1人")));
}

// Categories 13 and 0 have no column in Slip_R and lose their lines, while 1 and 12, the two ends
// of the range, keep theirs even with nobody in them.
TEST_F(SummaryMailTest, ALargeCategoryWithoutAColumnLeavesItsLineOut) {
  FillDay();
  Store([](TSummaryMailEnv& s) {
    s.Color_LargeCategoryID = 13;
    s.Perm_LargeCategoryID = 0;
    s.Treatment_LargeCategoryID = 12;
  });
  const QString body = Body();
  EXPECT_FALSE(body.contains(QStringLiteral("カラー")));
  EXPECT_FALSE(body.contains(QStringLiteral("パーマ")));
  EXPECT_TRUE(body.contains(QStringLiteral("トリートメント:0人(0.0%)")));
  Store([](TSummaryMailEnv& s) { s.Color_LargeCategoryID = 1; });  // the first column
  EXPECT_TRUE(Body().contains(QStringLiteral("\r\nカラー:0人(0.0%)\r\n")));
}

// Each slip sits on one side of a range limit, and its amount shows which sections took it in:
// this month up to the mail's day is 14,000 + 1,000 = 15,000, last year's day is 7,000 and last
// year's full month is 7,000 + 900 = 7,900. The 50,000 of June 1 would stand out in any sum.
TEST_F(SummaryMailTest, TheMonthAndLastYearSectionsAndTheirRanges) {
  FillDay();
  Add({1, 6, May3 - 2, 2, 1000, 0});                      // May 1: the month only
  Add({1, 7, EncodeDate(2023, 5, 3), 2, 7000, 0});         // last year's day
  Add({1, 8, EncodeDate(2023, 5, 31), 2, 900, 0});         // last year's month, after the day
  Add({1, 9, EncodeDate(2023, 6, 1), 2, 50000, 0});        // outside every range
  // The day sections take their lines from Params and the month sections from MonthParams, so the
  // customer count, entry 3, appears only in the two month sections.
  Store([](TSummaryMailEnv& s) {
    s.EnabledMonthTotal = true;
    s.EnabledLastYear_Day = true;
    s.EnabledLastYear_Month = true;
    s.Params = {0};
    s.MonthParams = {0, 3};
  });
  const QStringList lines = Lines(Body());
  const QStringList expected{QStringLiteral("5月3日(金)"), QStringLiteral("店1"), QStringLiteral("技術売上:14,000"), QString(),
                             QStringLiteral("※金額は税別"), QStringLiteral("---------"), QStringLiteral("5月の累計"),
                             QStringLiteral("技術売上:15,000"), QStringLiteral("総客数:5"), QString(),
                             QStringLiteral("※金額は税別"), QStringLiteral("---------"),
                             QStringLiteral("2023年5月3日(水)"), QStringLiteral("技術売上:7,000"), QString(),
                             QStringLiteral("※金額は税別"), QStringLiteral("---------"),
                             QStringLiteral("2023年5月の合計"), QStringLiteral("技術売上:7,900"), QStringLiteral("総客数:2"),
                             QString(), QStringLiteral("※金額は税別"), QString()};
  EXPECT_EQ(lines, expected) << lines.join(u'|').toStdString();
  // Last year's month was appended once, beside this month's rows.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM \"~SummaryOfDate\"")).toInt(), 8);
  // Eight rows are the six slips of May 2024 plus the two of May 2023. Loading last year
  // separately for the day and the month sections would give more.
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM \"~SummaryOfDate_V\"")).toInt(), 8);
  // The month up to last year's day.
  Store([](TSummaryMailEnv& s) {
    s.EnabledMonthTotal = false;
    s.EnabledLastYear_Day = false;
    s.LastYear_Type = 1;
  });
  // Only the last-year month section is still on, as the earlier Store enabled it. Ending at May 3
  // it leaves out the 900 of May 31 and shows 7,000. It starts at index 5, after the five lines of
  // the day section.
  const QStringList upTo = Lines(Body());
  EXPECT_EQ(upTo.mid(5, 3), (QStringList{QStringLiteral("---------"), QStringLiteral("2023年5月の累計(3日まで)"),
                                         QStringLiteral("技術売上:7,000")}))
      << upTo.join(u'|').toStdString();
}

// The sender's return value decides everything: false leaves address, send date and log as they
// were; true stores the address and date and files the mail as the sender left it.
TEST_F(SummaryMailTest, SentMailsAreFiledPerShopAndACancelChangesNothing) {
  FillDay();
  QString offeredTo, offeredSubject, offeredBody;
  bool send = false;
  // Records what was offered before editing it, as a user would in the dialog. The edits are made
  // in both cases, so the cancelled run also proves that they are dropped.
  SetSummaryMailSender([&](QString& to, QString& subject, QString& body) {
    offeredTo = to;
    offeredSubject = subject;
    offeredBody = body;
    to = QStringLiteral("owner@salon.example");
    body += QStringLiteral("追記\r\n");
    // Another key changed (on another PC) while the mail is being written.
    if (send) Store([](TSummaryMailEnv& s) { s.EnabledLastYear_Month = true; });
    return send;
  });
  Store([](TSummaryMailEnv& s) { s.LastAddress = QStringLiteral("before@salon.example"); });
  TShop* shop1 = ShopList->FindByID(1);
  CurrentShop = shop1;
  // The time of day must be cut off: sent for 18:00, the mail still has the subject and body of
  // May 3 at midnight.
  EXPECT_FALSE(GetDModuleAnalyze()->SendSummaryMail(shop1, May3 + 0.75));
  EXPECT_EQ(offeredTo, QStringLiteral("before@salon.example"));
  EXPECT_EQ(offeredSubject, QStringLiteral("店1(5/3)"));
  EXPECT_EQ(offeredBody, Body());
  EXPECT_EQ(Settings().LastAddress, QStringLiteral("before@salon.example"));
  EXPECT_EQ(Settings().LastSendDate, 0);
  EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM SummaryMailLog")).toInt(), 0);

  send = true;
  ASSERT_TRUE(GetDModuleAnalyze()->SendSummaryMail(shop1, May3));
  EXPECT_EQ(Settings().LastAddress, QStringLiteral("owner@salon.example"));
  EXPECT_EQ(Settings().LastSendDate, May3);
  // The settings are changed while the sender runs, so writing back a copy loaded before the
  // dialog would undo that change. Only the address and send date may be touched.
  EXPECT_TRUE(Settings().EnabledLastYear_Month) << "the change made meanwhile stays";
  ASSERT_TRUE(GetDModuleAnalyze()->SendSummaryMail(shop1, May3));
  ASSERT_TRUE(GetDModuleAnalyze()->SendSummaryMail(shop1, May3));
  // A head-office PC without a shop of its own mails all shops.
  CurrentShop = ShopList->FindByID(2);
  // The mail covers all shops but is filed under the current shop, here 2. Shop 2 has no slips, so
  // the total equals shop 1's 14,000.
  ASSERT_TRUE(GetDModuleAnalyze()->SendSummaryMail(nullptr, May3));
  EXPECT_EQ(offeredSubject, QStringLiteral("全店合計(5/3)"));
  EXPECT_TRUE(offeredBody.startsWith(QStringLiteral("5月3日(金)\r\n全店合計\r\n技術売上:14,000\r\n")));
  const auto rows = Db().SelectRows(
      QStringLiteral("SELECT ShopID, MailID, Subject, \"To\", SummaryDate, Body FROM SummaryMailLog ORDER BY ShopID, MailID"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][0].toInt(), 1);
  // MailID counts up per shop: shop 1 gets 1, 2 and 3, and shop 2 starts again at 1.
  EXPECT_EQ(rows[0][1].toInt(), 1);
  EXPECT_EQ(rows[1][1].toInt(), 2);
  EXPECT_EQ(rows[2][1].toInt(), 3);
  EXPECT_EQ(rows[3][0].toInt(), 2);
  EXPECT_EQ(rows[3][1].toInt(), 1);
  EXPECT_EQ(rows[0][2].toString(), QStringLiteral("店1(5/3)"));
  EXPECT_EQ(rows[0][3].toString(), QStringLiteral("owner@salon.example"));
  EXPECT_EQ(rows[0][4].toDouble(), May3);
  // The log keeps the text with the line added in the dialog, not the body as built.
  EXPECT_TRUE(rows[0][5].toString().endsWith(QStringLiteral("※金額は税別\r\n追記\r\n")));
}

// Without a sender the call returns false and does not throw. A build that fails throws before the
// sender is called, and OfferSummaryMail turns that exception into one message.
TEST_F(SummaryMailTest, NoSenderOffersNothingAndAFailedBuildReachesTheCaller) {
  FillDay();
  EXPECT_FALSE(HasSummaryMailSender());
  EXPECT_FALSE(GetDModuleAnalyze()->SendSummaryMail(ShopList->FindByID(1), May3));
  bool offered = false;
  SetSummaryMailSender([&](QString&, QString&, QString&) { return offered = true; });
  // Without this table the body cannot be built. The table belongs to this test's own folder, so
  // no other test is affected.
  Exec(QStringLiteral("DROP TABLE Slip_R"));
  EXPECT_ANY_THROW(GetDModuleAnalyze()->SendSummaryMail(ShopList->FindByID(1), May3));
  EXPECT_FALSE(offered);
  EXPECT_EQ(Settings().LastSendDate, 0);
  // The buttons' way: the failure is shown once, in Japanese, and nothing was sent.
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrOk));
  // Needs the scripted answer pushed before it, since the failure message is shown during this
  // call.
  EXPECT_FALSE(OfferSummaryMail(ShopList->FindByID(1), May3));
  EXPECT_EQ(dialogs.Log().size(), 1);
  EXPECT_TRUE(dialogs.Last().Text.startsWith(QStringLiteral("集計メールを作成できませんでした。"))) << dialogs.Last().Text.toStdString();
  EXPECT_FALSE(offered);
}

}  // namespace
}  // namespace vesmar::test
