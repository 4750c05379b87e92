// The customer attribute totals and transitions (the transition module and its page) with
// their customer and visit lists, offscreen over a data folder. May 2024 at shop 1 unless said:
//   S1 5/02 c1-1 (female, area 1, job 1, 〒123-4567): repeat, staff 1, 5,000; technique
//      lines of category 10 (1,000 and 1,000)
//   S2 5/03 c1-2 (male, area 2, job 2, 〒012-3): new, staff 2, 3,000; goods of category 20
//      (3 pieces, 1,500)
//   S3 5/04 c1-3 (no sex, area or job, no postal code): repeat, staff 1, visit types 1 and
//      2 (2,000 each); lines of category 10 (type 1, 2,000) and 11 (type 2, 2,000)
//   S4 5/05 at shop 2, c1-4 (male, of shop 1, area 1 on his record, job 9 which the list
//      lacks and the master holds disabled, " 123"-"4567"): repeat, staff 1, 6,000
//   S5 5/20 c1-1 again: 1,000
//   c2-4 (female, of shop 2, area 2, 〒123): never visits, shares c1-4's number
//   a claim slip of c1-1 on 5/25, counted nowhere
#include "analyses/data/VesmarTransitionDm.h"
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarAnalyzeFm.h"
#include "analyses/pages/VesmarSlipList2Fm.h"
#include "analyses/pages/VesmarTransitionOfCustomerFm.h"

#include "core/support/VesmarUtils.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "platform/rtl/Cp932.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPieSeries>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <map>

namespace vesmar::test {
namespace {

TDateTime TrD(int day) { return EncodeDate(2024, 5, day); }

// SetUp writes masters, customers and slips. The module tests read them through Line and Figures;
// the page tests go through Show, find their rows with RowOf and read the customer list with
// ListedKeys. The cases share a few traps: S3 has two visit types, S4 is at another shop than its
// customer, and the claim slip must stay out of most totals.
class TransitionPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is global to the program, so it is set for each test here and cleared again in
    // TearDown.
    SetPeriodTaxLookup([](int startShopID, int endShopID, TDateTime start, TDateTime end, uint8_t mode,
                          uint8_t& taxType, double& taxRate) {
      return GetTaxTypeOfPeriod(*GetDModuleSlip(), startShopID, endShopID, start, end, mode, taxType, taxRate);
    });
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    Shop1 = F.AddShop(1, QStringLiteral("本店"));
    F.AddShop(2, QStringLiteral("支店"));
    Hair = F.AddVisitType(1, QStringLiteral("ヘア"));
    F.AddVisitType(2, QStringLiteral("エステ"));
    F.AddCustomerType(1, QStringLiteral("新規"));
    F.AddCustomerType(2, QStringLiteral("再来"));
    F.AddStaff(1, QStringLiteral("山田"), QStringLiteral("花子"), Shop1, {Hair});
    TAnalysisPageFolder::AddListItem(AreaList, 1, QStringLiteral("東区"));
    TAnalysisPageFolder::AddListItem(AreaList, 2, QStringLiteral("西区"));
    TAnalysisPageFolder::AddListItem(JobList, 1, QStringLiteral("会社員"));
    TAnalysisPageFolder::AddListItem(JobList, 2, QStringLiteral("学生"));
    // A disabled value that no visit uses: the totals table has to leave it out.
    TAnalysisPageFolder::AddListItem(JobList, 5, QStringLiteral("退職"))->SetEnabled(false);
    // Job 9 goes into the master table only, disabled and absent from JobList, so S4's job can be
    // named only by reading the table.
    F.Exec(QStringLiteral("INSERT INTO Job (JobID, Caption, Status) VALUES (9, '自営', 1)"));
    TechCategoryList->AddItem(TVesmarCategory::NewWithID(10, QStringLiteral("カット")).release(), false);
    TechCategoryList->AddItem(TVesmarCategory::NewWithID(11, QStringLiteral("カラー")).release(), false);
    ItemCategoryList->AddItem(TVesmarCategory::NewWithID(20, QStringLiteral("シャンプー")).release(), false);
    // The bands are written to the table and to the list, which supplies the row captions. They
    // meet without a gap: S1's 5,000 falls in the second band, 4,999 would fall in the first.
    for (auto [id, caption, low, high] : {std::tuple{1, "～4999", 0, 4999}, std::tuple{2, "5000～", 5000, 999999}}) {
      F.Exec(QStringLiteral("INSERT INTO SalesRange (SalesRangeID, Caption, Status, MinSales, MaxSales) "
                            "VALUES (?, ?, 0, ?, ?)"),
             {id, QString::fromUtf8(caption), low, high});
      TAnalysisPageFolder::AddListItem(SalesRangeList, id, QString::fromUtf8(caption));
    }
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};

    // After the name comes the sex; the job is the sixth argument, the two halves of the postal
    // code follow later and the area is last. c1-4 shows it with job 9 and area 1.
    F.AddCustomer(1, 1, QStringLiteral("青木"), 1, QVariant(), 1, 0, QVariant(), QStringLiteral("123"),
                  QStringLiteral("4567"), 1);
    F.AddCustomer(1, 2, QStringLiteral("井上"), 0, QVariant(), 2, 0, QVariant(), QStringLiteral("012"),
                  QStringLiteral("3"), 2);
    F.AddCustomer(1, 3, QStringLiteral("上田"), QVariant(), QVariant(), QVariant(), 0);
    // The blank before 123 is deliberate: joined with 4567 the code must still fall together with
    // that of c1-1.
    F.AddCustomer(1, 4, QStringLiteral("江藤"), 0, QVariant(), 9, 0, QVariant(), QStringLiteral(" 123"),
                  QStringLiteral("4567"), 1);
    // Same number as c1-4 but another shop, sex, job and area: a lookup by customer number without
    // the customer's shop would give S4 the wrong person.
    F.AddCustomer(2, 4, QStringLiteral("小野"), 1, QVariant(), 2, 0, QVariant(), QStringLiteral("123"), QVariant(), 2);
    AddSlip(1, 1, TrD(2), 1, 2, 1, 5000, 1, 1, 1);
    AddSlip(1, 2, TrD(3), 2, 1, 2, 3000, 0, 2, 2);
    // Sex, job and area are left unset on the slip, as on the customer's record, which makes S3
    // the visit of the （未入力） rows.
    TPageSlip s3{1, 3, TrD(4), 1, 3};
    s3.TechSales = 4000;
    // Two visit types mean two visit-type rows for one slip, each with its 2,000. Queries over
    // those rows have to count the slip once.
    s3.VisitTypes = {1, 2};
    s3.TypeSales = {2000, 2000};
    F.AddSlip(s3);
    // The first number is the shop of the visit, the fourth the customer's own shop: here they
    // differ.
    TPageSlip s4{2, 4, TrD(5), 1, 4};
    s4.TechSales = 6000;
    s4.Sexuality = 0;
    s4.JobID = 9;
    s4.AreaID = 1;
    F.AddSlip(s4);
    AddSlip(1, 5, TrD(20), 1, 2, 1, 1000, 1, 1, 1);
    TPageSlip claim{1, 6, TrD(25), 1, 1};
    claim.IsClaim = true;
    // The claim carries a sex, so only its flag can keep it out of the totals by sex.
    claim.Sexuality = 1;
    F.AddSlip(claim);
    // The arguments run: goods or technique, shop, slip, line, date, visit type, category, sales
    // and, for the goods line, the quantity. S1 gets two lines of one category to tell lines from
    // slips.
    F.AddLine(false, 1, 1, 1, TrD(2), 1, 10, 1000);
    F.AddLine(false, 1, 1, 2, TrD(2), 1, 10, 1000);
    F.AddLine(true, 1, 2, 1, TrD(3), 1, 20, 1500, 3);
    F.AddLine(false, 1, 3, 1, TrD(4), 1, 10, 2000);
    F.AddLine(false, 1, 3, 2, TrD(4), 2, 11, 2000);
  }
  void TearDown() override {
    SetPeriodTaxLookup({});
    Page.reset();
    // These two forms live behind global getters and not in the fixture, so they are deleted by
    // hand; otherwise their rows could reach the next test.
    delete GetFormSlipList2();
    delete GetFormCustomerSearchResult();
  }
  // The customer is taken to be of shop 1 whatever the shop of the visit, and the amount is booked
  // as technique sales.
  void AddSlip(int shop, int slip, TDateTime date, int customer, int type, int staff, double sales, int sex,
               int job, int area) {
    TPageSlip s{shop, slip, date, 1, customer};
    s.CustomerTypeID = type;
    s.StaffID = staff;
    s.TechSales = sales;
    s.Sexuality = sex;
    s.JobID = job;
    s.AreaID = area;
    F.AddSlip(s);
  }
  // Shops 0 to 9999 take in both shops, staff 0 sets no staff filter, and no visit type is chosen.
  std::unique_ptr<TValueLine> Line(uint8_t kind, int options = toMale | toFemale, int shopEnd = 9999) {
    return GetDModuleTransition()->GetTotalLine(kind, 0, shopEnd, options, 0, TrD(1), TrD(31), nullptr);
  }
  // The line as "caption=count/sales" per key (appended keys included), "（未入力）" and "合計".
  static std::map<QString, QString> Figures(const TValueLine& line) {
    std::map<QString, QString> out;
    const auto text = [](const TValueTableElement* e) { return QStringLiteral("%1/%2").arg(e->Value).arg(e->Value2); };
    // The caption serves as the map's key, so two keys with the same caption would show up as one.
    for (const TValueTableElement* e : *line.Elements())
      if (e->Key) out[e->Key->GetCaption()] = text(e);
    // The names mislead here: Total() holds the visits without a value, SpareElement() the sum of
    // the whole period.
    out[QStringLiteral("（未入力）")] = text(line.Total());
    out[QStringLiteral("合計")] = text(line.SpareElement());
    return out;
  }
  // The page is built on the first call and reused after that. Selectors set under one kind
  // therefore carry over to the next Show, which several tests rely on.
  TFormTransitionOfCustomer* Show(uint8_t kind) {
    if (!Page) {
      Page = std::make_unique<TFormTransitionOfCustomer>();
      Page->Init();
    }
    Page->ShowWithType(nullptr, kind);
    // The last shop entry covers both shops, so that S4 at shop 2 is counted. The change handler
    // is then called by hand.
    Page->ComboShop->setCurrentIndex(Page->ComboShop->count() - 1);
    Page->ComboShopChange();
    Page->SetTotalTerm(TrD(1), EndOfTheDay(TrD(31)));
    return Page.get();
  }
  // Starts below the header row and returns the first match, or -1 when no row has the caption.
  static int RowOf(const TStringGrid* grid, const QString& caption) {
    for (int r = 1; r < grid->RowCount(); ++r)
      if (grid->Cells(0, r) == caption) return r;
    return -1;
  }
  static QStringList ListedKeys() {
    QStringList keys;
    // Without a selected result the list stays empty. The keys name shop and number, which keeps
    // c1-4 apart from c2-4, and are sorted so that the order of the list does not matter.
    if (TCustomerSearchResult* r = GetFormCustomerSearchResult()->SelectedResult())
      for (const TCustomer* c : *r->Customers()) keys << QStringLiteral("%1-%2").arg(CustomerShopID(c)).arg(c->ID());
    keys.sort();
    return keys;
  }

  TAnalysisPageFolder F;
  FixedClock Clock{EncodeDate(2024, 6, 10) + 0.4};
  TScriptedDialogs Dialogs;
  TShop* Shop1 = nullptr;
  TVisitType* Hair = nullptr;
  std::unique_ptr<TFormTransitionOfCustomer> Page;
};

// ---- the module --------------------------------------------------------------------------------

TEST_F(TransitionPage, TheOptionBitsGiveTheSexFilter) {
  // Both bits give no condition at all, so visits without a sex count too. Neither bit gives the
  // same condition as female alone.
  const struct {
    int Options;
    const char* Condition;
  } cases[] = {{toMale, " AND C.Sexuality=0"}, {toFemale, " AND C.Sexuality=1"}, {toMale | toFemale, ""},
               {0, " AND C.Sexuality=1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Options);
    EXPECT_EQ(TDModuleTransition::SexCondition(c.Options, QStringLiteral("C.Sexuality")), QString::fromUtf8(c.Condition));
  }
  // End to end: the sexes of the customer records (c1-3 has none).
  EXPECT_EQ(Figures(*Line(9, toMale))[QStringLiteral("合計")], QStringLiteral("2/9000"));
  EXPECT_EQ(Figures(*Line(9, toFemale))[QStringLiteral("合計")], QStringLiteral("2/6000"));
  // The two sexes add up to 4 visits and 15,000; the fifth visit is S3 with 4,000, which has no
  // sex and shows up only without a filter.
  EXPECT_EQ(Figures(*Line(9))[QStringLiteral("合計")], QStringLiteral("5/19000"));
}

TEST_F(TransitionPage, AnEmptyAttributeIsUnenteredAndAMasterRecordStaysInTheLine) {
  std::unique_ptr<TValueLine> sex = Line(9);
  const auto s = Figures(*sex);
  EXPECT_EQ(s.at(QStringLiteral("男")), QStringLiteral("2/9000")) << "S2 and S4";
  EXPECT_EQ(s.at(QStringLiteral("女")), QStringLiteral("2/6000"));
  EXPECT_EQ(s.at(QStringLiteral("（未入力）")), QStringLiteral("1/4000")) << "a slip without a sex is no 男";

  // Taken before the total, because naming job 9 from the master must not add it to the list the
  // program shares.
  const int jobs = JobList->Count();
  std::unique_ptr<TValueLine> job = Line(1);
  const auto j = Figures(*job);
  EXPECT_EQ(j.at(QStringLiteral("会社員")), QStringLiteral("2/6000"));
  EXPECT_EQ(j.at(QStringLiteral("自営")), QStringLiteral("1/6000")) << "the master's record of job 9";
  EXPECT_EQ(j.at(QStringLiteral("（未入力）")), QStringLiteral("1/4000"));
  EXPECT_EQ(JobList->Count(), jobs) << "the shared job list stays as it was";
  // The record lives in the line's own Records and keeps the master's disabled state.
  EXPECT_FALSE(FOUND(job->Records()->FindByID(9))->GetEnabled());
}

// The members over the slip's reason, the new customer's own reason, the day's weather and
// the spend bands. S1 and S2 carry visit reasons on their slips, c1-2 (new) another one on
// his record; shop 1 had sun on 5/02 and rain on 5/03; S5 also sold goods for 4,500. The
// spend bands take the claim slip (5,000) as well.
TEST_F(TransitionPage, ReasonsWeatherAndSpendBandsByPeriod) {
  TAnalysisPageFolder::AddListItem(ReasonList, 1, QStringLiteral("紹介"));
  TAnalysisPageFolder::AddListItem(ReasonList, 2, QStringLiteral("チラシ"));
  TAnalysisPageFolder::AddListItem(WeatherList, 1, QStringLiteral("晴れ"));
  TAnalysisPageFolder::AddListItem(WeatherList, 2, QStringLiteral("雨"));
  F.Exec(QStringLiteral("UPDATE Slip_R SET ReasonID=2 WHERE SlipID=1"));
  F.Exec(QStringLiteral("UPDATE Slip_R SET ReasonID=1 WHERE SlipID=2"));
  // c1-2 now has reason 1 on slip S2 and reason 2 on the record. Kind 2 puts the visit under 紹介,
  // kind 8 under チラシ, so a mix-up of the two columns shows.
  F.Exec(QStringLiteral("UPDATE Customer SET ReasonID=2 WHERE ShopID=1 AND CustomerID=2"));
  // The other days have no weather entry, so S3, S4 and S5 come out as unentered: 4,000 + 6,000 +
  // 1,000 = 11,000.
  F.Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", WeatherID) VALUES (1, ?, 1), (1, ?, 2)"), {TrD(2), TrD(3)});
  // S5 has 1,000 of technique sales but 5,500 in total, so it moves from the first band to the
  // second once toTotalSales is set.
  F.Exec(QStringLiteral("UPDATE Slip_R SET ItemSalesWithoutTax=4500, TotalSalesWithoutTax=5500 WHERE SlipID=5"));
  const int both = toMale | toFemale;
  const struct {
    const char* Name;
    uint8_t Kind;
    int Options;
    // With a visit type only that type's share is added: S3 gives 2,000 of its 4,000, and the sum
    // falls from 19,000 to 17,000.
    TVisitType* Type;
    std::map<QString, QString> Expected;
  } cases[] = {
      {"slip reasons", 2, both, nullptr, {{"紹介", "1/3000"}, {"チラシ", "1/5000"}, {"（未入力）", "3/11000"}, {"合計", "5/19000"}}},
      {"slip reasons of a visit type", 2, both, Hair,
       {{"紹介", "1/3000"}, {"チラシ", "1/5000"}, {"（未入力）", "3/9000"}, {"合計", "5/17000"}}},
      {"new customers by their own reason", 8, both, nullptr,
       {{"紹介", "0/0"}, {"チラシ", "1/3000"}, {"（未入力）", "0/0"}, {"合計", "1/3000"}}},
      {"weather", 7, both, nullptr, {{"晴れ", "1/5000"}, {"雨", "1/3000"}, {"（未入力）", "3/11000"}, {"合計", "5/19000"}}},
      {"spend bands on technique sales", 10, both, nullptr,
       {{"～4999", "3/8000"}, {"5000～", "3/16000"}, {"（未入力）", "0/0"}, {"合計", "6/24000"}}},
      {"spend bands on technique and goods sales", 10, both | toTotalSales, nullptr,
       {{"～4999", "2/7000"}, {"5000～", "4/21500"}, {"（未入力）", "0/0"}, {"合計", "6/28500"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TValueLine> line =
        GetDModuleTransition()->GetTotalLine(c.Kind, 0, 9999, c.Options, 0, TrD(1), TrD(31), c.Type);
    ASSERT_TRUE(line);
    std::map<QString, QString> wanted;
    for (const auto& [k, v] : c.Expected) wanted[k] = v;
    EXPECT_EQ(Figures(*line), wanted);
  }
}

TEST_F(TransitionPage, PostalRowsAreKeyedByTheCodeAsTyped) {
  TDModuleTransition* dm = GetDModuleTransition();
  struct TCase {
    int MinCount;
    int Options;
    std::map<QString, QString> Expected;
  };
  // A code keeps a row of its own only with more visits than MinCount: the 3 visits of 1234567
  // pass a minimum of 2 but not one of 3. Counting distinct customers, the same code has just c1-1
  // and c1-4, so a minimum of 2 already folds it into その他.
  const std::vector<TCase> cases = {
      // 1234567: c1-1 twice and c1-4 (" 123" and "4567"): 3 visits; 0123 and 123 one each.
      {2, 0, {{"1234567", "3/12000"}, {"その他", "2/7000"}, {"（未入力）", "0/0"}, {"合計", "5/19000"}}},
      {3, 0, {{"その他", "5/19000"}, {"（未入力）", "0/0"}, {"合計", "5/19000"}}},
      {2, toDistinctCustomers, {{"その他", "4/19000"}, {"（未入力）", "0/0"}, {"合計", "4/19000"}}},
      {0, 0, {{"1234567", "3/12000"}, {"0123", "1/3000"}, {"その他", "1/4000"}, {"（未入力）", "0/0"}, {"合計", "5/19000"}}},
  };
  // c1-3 gets the first half of a code only. It yields 123, which must not merge with the 0123 of
  // c1-2.
  F.Exec(QStringLiteral("UPDATE Customer SET PostNo1='123', PostNo2=NULL WHERE ShopID=1 AND CustomerID=3"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.MinCount * 10 + c.Options);
    // The minimum is a member of the module and not an argument, so it has to be set before the
    // line is read.
    dm->PostNoMinCount = c.MinCount;
    std::unique_ptr<TValueLine> line = Line(6, c.Options | toMale | toFemale);
    auto expected = c.Expected;
    if (c.MinCount == 0) expected.emplace(QStringLiteral("123"), QStringLiteral("1/4000"));
    // With a minimum of 0 the visit of c1-3 stands under its own code 123, so the その他 figure given
    // in the table is replaced by zero.
    if (c.MinCount == 0) expected[QStringLiteral("その他")] = QStringLiteral("0/0");
    std::map<QString, QString> got = Figures(*line);
    std::map<QString, QString> wanted;
    for (const auto& [k, v] : expected) wanted[k] = v;
    EXPECT_EQ(got, wanted);
  }
}

TEST_F(TransitionPage, PostalCaptionsComeFromThePostalTableLessTheOmittedWords) {
  TDModuleTransition* dm = GetDModuleTransition();
  // The caption is made of the city and the address without the state: 札幌市 and 中央区北一条 give 札幌市北一条
  // once 中央区 is dropped.
  F.Exec(QStringLiteral("INSERT INTO PostNo (PostNo, State, CityName, Address) VALUES "
                        "('1234567', '北海道', '札幌市', '中央区北一条')"));
  // A minimum of 0 gives each code its own row, which the captions below need, since 0123 has a
  // single visit.
  dm->PostNoMinCount = 0;
  dm->OmitWords = {QStringLiteral("中央区")};
  const auto rows = Figures(*Line(6));
  EXPECT_EQ(rows.count(QStringLiteral("札幌市北一条")), 1u);
  EXPECT_EQ(rows.count(QStringLiteral("0123")), 1u) << "a code the table lacks keeps the code";
}

TEST_F(TransitionPage, TheSalesTransitionTableHoldsEveryShopsVisitTypeRows) {
  // A slip on 5/31 shows whether the month is read to its end, although both arguments below are
  // 5/01.
  F.AddSlip(TPageSlip{1, 7, TrD(31), 1, 2});
  TDModuleTransition* dm = GetDModuleTransition();
  dm->BuildSalesTransitionTable(TrD(1), TrD(1));
  // S1, S2, S4, S5 and the slip of 5/31 give one row each and S3 gives two; the claim gives none.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM \"~Tran_10\"")).toInt(), 7)
      << "S1 to S5, S3 twice, and the month's last day";
  // The key joins the shop padded to 5 digits and the slip padded to 10, so equal slip numbers of
  // two shops stay apart.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT SlipKey FROM \"~Tran_10\" WHERE ShopID=2")).toString(),
            QStringLiteral("00002-0000000004"));
  EXPECT_EQ(F.Value(QStringLiteral("SELECT ShopCustomerTypeID FROM \"~Tran_10\" WHERE SlipID=2")).toInt(), 1);
}

// The period's total counts a slip once where it comes under several keys: its lines of two
// categories (S3), its visit-type rows on two days of different weather (S3's second row moved
// to the rainy 5/03), amounts in two overlapping spend bands (5,000 in both).
TEST_F(TransitionPage, ThePeriodTotalCountsASlipOnceUnderSeveralKeys) {
  TAnalysisPageFolder::AddListItem(WeatherList, 2, QStringLiteral("雨"));
  F.Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", WeatherID) VALUES (1, ?, 2)"), {TrD(3)});
  // S3 now has one row on the rainy day and one on a day without weather, so it appears under 雨
  // and under the unentered row.
  F.Exec(QStringLiteral("UPDATE Slip_V SET \"Date\"=? WHERE SlipID=3 AND VisitTypeID=2"), {TrD(3)});
  // With the first band ending at 5,000, S1 and the claim slip, both of 5,000, lie in two bands: 8
  // entries for 6 slips.
  F.Exec(QStringLiteral("UPDATE SalesRange SET MaxSales=5000 WHERE SalesRangeID=1"));
  const struct {
    const char* Name;
    uint8_t Kind;
    int Options;
    // The number of distinct slips. For the categories these are S1 and S3, while the rows add up
    // to 3: カット 2 and カラー 1.
    double Slips;
  } cases[] = {
      {"categories", 4, toMale | toFemale | toCountCustomers, 2},
      {"weather", 7, toMale | toFemale, 5},
      {"spend bands", 10, toMale | toFemale, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TValueLine> line = Line(c.Kind, c.Options);
    ASSERT_TRUE(line);
    // The sum starts with the unentered row, which has no key, and then adds the keyed ones. It
    // must exceed the period's total, or the case would not test a slip under two keys.
    double underKeys = line->Total()->Value;
    for (const TValueTableElement* e : *line->Elements())
      if (e->Key) underKeys += e->Value;
    EXPECT_GT(underKeys, c.Slips) << "a slip under two keys";
    EXPECT_EQ(line->SpareElement()->Value, c.Slips);
  }
}

// The monthly weather breakdown reads the months' slips with their shop's weather of the day.
TEST_F(TransitionPage, TheMonthlyWeatherReadsTheSlips) {
  TAnalysisPageFolder::AddListItem(WeatherList, 2, QStringLiteral("雨"));
  F.Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", WeatherID) VALUES (1, ?, 2)"), {TrD(3)});
  TDModuleTransition* dm = GetDModuleTransition();
  TDateItemList months(true);
  months.AddItem(TDateItem::NewForDate(TrD(1)).release(), false);
  // Prepares the month tables that GetTransitionTable reads next, so it must run first and for the
  // same kind. Both month arguments are 5/01 for the single month of May.
  dm->BuildTransitionTables(7, 0, 9999, 0, TrD(1), TrD(1));
  std::unique_ptr<TValueTable> table = dm->GetTransitionTable(7, 0, 9999, toMale | toFemale, &months, nullptr);
  ASSERT_TRUE(table);
  // A cell is found by its month item and its weather record, so the item has to come from the
  // same list that was passed in.
  const TValueTableElement* rain = table->GetCell(months.GetItem(0), WeatherList->FindByID(2));
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(rain->Value, 1) << "S2 on the rainy 5/03";
  EXPECT_EQ(rain->Value2, 3000);
}

TEST_F(TransitionPage, CategoryTotalsCountSlipsLinesOrQuantities) {
  // S1 has two カット lines and S3 one: 2 slips but 3 lines. The sales are 1,000 + 1,000 + 2,000
  // under either way of counting.
  const auto t = Figures(*Line(4, toMale | toFemale | toCountCustomers));
  EXPECT_EQ(t.at(QStringLiteral("カット")), QStringLiteral("2/4000")) << "S1 and S3, distinct slips";
  EXPECT_EQ(t.at(QStringLiteral("カラー")), QStringLiteral("1/2000"));
  EXPECT_EQ(Figures(*Line(4, toMale | toFemale | toCountLines)).at(QStringLiteral("カット")), QStringLiteral("3/4000"));
  EXPECT_EQ(Figures(*Line(5, toMale | toFemale | toCountCustomers)).at(QStringLiteral("シャンプー")),
            QStringLiteral("1/1500"));
  // For goods the same option adds up the quantity: the one shampoo line sold 3 pieces.
  EXPECT_EQ(Figures(*Line(5, toMale | toFemale | toCountLines)).at(QStringLiteral("シャンプー")),
            QStringLiteral("3/1500"));

  // Month by month the lines keep their own visit type: S3's two visit types add its lines once.
  TDModuleTransition* dm = GetDModuleTransition();
  TDateItemList months(true);
  months.AddItem(TDateItem::NewForDate(TrD(1)).release(), false);
  dm->BuildTransitionTables(4, 0, 9999, 0, TrD(1), TrD(1));
  std::unique_ptr<TValueTable> table = dm->GetTransitionTable(4, 0, 9999, toMale | toFemale, &months, nullptr);
  const TValueTableElement* cut = table->GetCell(months.GetItem(0), TechCategoryList->FindByID(10));
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->Value, 2);
  // If S3's カット line were joined to both of its visit-type rows, this would read 6,000.
  EXPECT_EQ(cut->Value2, 4000);
  // The goods lines of the months.
  dm->BuildTransitionTables(5, 0, 9999, 0, TrD(1), TrD(1));
  // The tables were rebuilt for kind 5 just before; those of kind 4 hold the technique lines.
  table = dm->GetTransitionTable(5, 0, 9999, toMale | toFemale, &months, nullptr);
  const TValueTableElement* shampoo = table->GetCell(months.GetItem(0), ItemCategoryList->FindByID(20));
  ASSERT_NE(shampoo, nullptr);
  EXPECT_EQ(shampoo->Value, 1);
  EXPECT_EQ(shampoo->Value2, 1500);
}

TEST_F(TransitionPage, ACustomerOfAnotherShopIsCountedWithHisOwnRecord) {
  TDModuleTransition* dm = GetDModuleTransition();
  TDateItemList months(true);
  months.AddItem(TDateItem::NewForDate(TrD(1)).release(), false);
  // Shop range 2 to 2 goes by the shop of the visit, which leaves S4 alone although its customer
  // belongs to shop 1.
  dm->BuildTransitionTables(0, 2, 2, 0, TrD(1), TrD(1));
  std::unique_ptr<TValueTable> table = dm->GetTransitionTable(0, 2, 2, toMale | toFemale, &months, nullptr);
  EXPECT_EQ(table->GetCell(months.GetItem(0), AreaList->FindByID(1))->Value, 1) << "c1-4's area, not c2-4's";
  EXPECT_EQ(table->GetCell(months.GetItem(0), AreaList->FindByID(2))->Value, 0);
  // The postal row of S4 is c1-4's own code.
  dm->PostNoMinCount = 0;
  // The blank in " 123" is dropped when the halves are joined, and the code of c2-4, plain 123,
  // does not appear in its place.
  const auto postal = Figures(*dm->GetTotalLine(6, 2, 2, toMale | toFemale, 0, TrD(1), TrD(31), nullptr));
  EXPECT_EQ(postal.at(QStringLiteral("1234567")), QStringLiteral("1/6000"));
}

// ---- the page: totals, shares, transitions -------------------------------------------------------

TEST_F(TransitionPage, TheTotalsTableWithSharesAndThePie) {
  TFormTransitionOfCustomer* p = Show(1);
  EXPECT_EQ(p->Caption(), QStringLiteral("職業別集計と推移"));
  EXPECT_TRUE(p->Title().startsWith(QStringLiteral(" 職業別集計 2024年5月1日～2024年5月31日")))
      << p->Title().toStdString();
  TStringGrid* g = p->GridTotal;
  EXPECT_EQ(RowOf(g, QStringLiteral("退職")), -1) << "a disabled value without visits";
  ASSERT_GT(RowOf(g, QStringLiteral("自営")), 0) << "a disabled value with visits";
  EXPECT_EQ(g->Cells(1, RowOf(g, QStringLiteral("会社員"))), QStringLiteral("2"));
  EXPECT_EQ(g->Cells(2, RowOf(g, QStringLiteral("会社員"))), QStringLiteral("6,000"));
  // The average per visit, 6,000 over 2; the share in the next column is 2 of 5 visits.
  EXPECT_EQ(g->Cells(3, RowOf(g, QStringLiteral("会社員"))), QStringLiteral("3,000"));
  EXPECT_EQ(g->Cells(4, RowOf(g, QStringLiteral("会社員"))), QStringLiteral("40.0%"));
  const int total = RowOf(g, QStringLiteral("合計"));
  EXPECT_EQ(g->Cells(1, total), QStringLiteral("5"));
  EXPECT_TRUE(g->Cells(4, total).isEmpty());
  EXPECT_EQ(p->Series1->count(), 3) << "jobs 1, 2, 9; no slice for （未入力） unless asked";
  // From here on the visits without a job get a slice too, which makes four.
  p->CBoxShowUnknown->click();
  EXPECT_EQ(p->Series1->count(), 4);
  // Shares by sales add up to 100.0 %.
  p->ComboRateType->setCurrentIndex(1);
  // Emitted by hand, as setCurrentIndex alone would not tell the page of the new choice.
  Q_EMIT p->ComboRateType->activated(1);
  double shares = 0, sales = 0;
  for (int r = 1; r < total; ++r) {
    shares += g->Cells(4, r).chopped(1).toDouble();
    sales += g->Cells(2, r).remove(u',').toDouble();
  }
  EXPECT_EQ(sales, g->Cells(2, total).remove(u',').toDouble()) << "the shares' base is the shown total";
  // Each share is rounded to one decimal, so the sum may be slightly off: 31.6 + 15.8 + 31.6 +
  // 21.1 = 100.1.
  EXPECT_NEAR(shares, 100.0, 0.2);
  EXPECT_EQ(g->Cells(4, RowOf(g, QStringLiteral("自営"))), QStringLiteral("31.6%"));
  // The kind combo is never offered, and kind 9 reads 男女.
  EXPECT_FALSE(p->PanelType->isVisibleTo(p));
  Show(9);
  EXPECT_EQ(p->Caption(), QStringLiteral("男女別集計と推移"));
  // 件数で集計: the technique lines, under "件数".
  Show(4);
  EXPECT_EQ(g->Cells(1, 0), QStringLiteral("客数"));
  p->ComboCategoryTotalType->setCurrentIndex(1);
  Q_EMIT p->ComboCategoryTotalType->activated(1);
  EXPECT_EQ(g->Cells(1, 0), QStringLiteral("件数"));
  EXPECT_EQ(g->Cells(1, RowOf(g, QStringLiteral("カット"))), QStringLiteral("3"));
  Show(5);
  // The choice of counting by lines made under kind 4 still holds, because Show reuses the page.
  EXPECT_EQ(g->Cells(1, 0), QStringLiteral("件数"));
  EXPECT_EQ(g->Cells(1, RowOf(g, QStringLiteral("シャンプー"))), QStringLiteral("3")) << "the quantity";
}

// The option bits the page's selectors give the totals and the transitions.
TEST_F(TransitionPage, TheSelectorsGiveTheOptionBits) {
  const struct {
    uint8_t Kind;
    // Indexes into the selectors: sex is 0 for male, 1 for female and 2 for both; the category
    // type is 0 for customers and 1 for lines, and matters only for kinds 4 and 5.
    int Sex, CategoryType;
    bool OmitDuplicates, Tech, New;
    // The totals take toTechCustomersOnly from a ticked CBoxTech and toTotalSales from an unticked
    // one. Kinds 4 and 5 hide the box, so its tick is ignored and toTotalSales is set. In these
    // cases the transitions get only the sex and, where its box is offered, the new-customer bit.
    int Totals, Transition;
  } cases[] = {
      {1, 2, 0, false, true, false, toMale | toFemale | toTechCustomersOnly, toMale | toFemale},
      {1, 0, 0, false, false, true, toMale | toTotalSales | toNewCustomersOnly, toMale | toNewCustomersOnly},
      {4, 1, 1, false, true, false, toFemale | toCountLines | toTotalSales, toFemale},  // 技術客のみ hidden
      {5, 2, 0, false, true, false, toMale | toFemale | toCountCustomers | toTotalSales, toMale | toFemale},
      {6, 2, 0, true, true, false, toMale | toFemale | toDistinctCustomers | toTechCustomersOnly, toMale | toFemale},
      {2, 2, 0, false, true, true, toMale | toFemale | toTechCustomersOnly, toMale | toFemale},  // 新規のみ hidden
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kind);
    // CBoxNew is hidden for kind 2, so its tick has to be made under the kind before. That is how
    // a tick the user can no longer see is tested.
    if (Page) Page->CBoxNew->setChecked(c.New);
    TFormTransitionOfCustomer* p = Show(c.Kind);
    p->ComboSexuality->setCurrentIndex(c.Sex);
    p->ComboCategoryTotalType->setCurrentIndex(c.CategoryType);
    p->CBoxOmitDuplicates->setChecked(c.OmitDuplicates);
    p->CBoxTech->setChecked(c.Tech);
    if (c.Kind != 2) p->CBoxNew->setChecked(c.New);
    EXPECT_EQ(p->TotalOptions(), c.Totals);
    EXPECT_EQ(p->TransitionOptions(), c.Transition);
  }
}

// The postal options: full-width and double blanks between the words, stored and read
// again when the page turns to postal codes.
TEST_F(TransitionPage, ThePostalSettingsAreStoredAndReadAgain) {
  TFormTransitionOfCustomer* p = Show(6);
  EXPECT_EQ(GetDModuleTransition()->PostNoMinCount, 1) << "the default";
  p->EBoxOmitAddress->setText(QStringLiteral("中央区　 北  一条"));
  p->SBoxPostNoMinCount->setValue(4);
  p->CBoxOmitDuplicates->setChecked(true);
  p->ButtonApplyPostNoSetting->Click();
  // Any run of blanks, full-width ones included, parts two words and leaves no empty word between
  // them.
  EXPECT_EQ(GetDModuleTransition()->OmitWords, QStringList({"中央区", "北", "一条"}));
  // The values in memory are wiped, so what is found after returning to kind 6 can only come from
  // the stored settings.
  GetDModuleTransition()->PostNoMinCount = 0;
  GetDModuleTransition()->OmitWords.clear();
  p->CBoxOmitDuplicates->setChecked(false);
  Show(1);
  Show(6);
  EXPECT_EQ(GetDModuleTransition()->PostNoMinCount, 4);
  EXPECT_EQ(p->EBoxOmitAddress->text(), QStringLiteral("中央区 北 一条"));
  EXPECT_TRUE(p->CBoxOmitDuplicates->isChecked());
  // Postal codes have no transition sheet. The tab is hidden and not removed, and it returns with
  // the next kind.
  EXPECT_FALSE(p->PageMain->isTabVisible(p->PageMain->indexOf(p->SheetTransition)));
  Show(1);
  EXPECT_TRUE(p->PageMain->isTabVisible(p->PageMain->indexOf(p->SheetTransition)));
}

TEST_F(TransitionPage, TheTransitionSheetColumnsAndBars) {
  TFormTransitionOfCustomer* p = Show(0);
  p->PageMain->setCurrentWidget(p->SheetTransition);
  // The term is given as the first days of the first and the last month; the same day twice means
  // one month.
  p->SetTransitionTerm(TrD(1), TrD(1));
  TStringGrid* g = p->GridTransition;
  EXPECT_EQ(g->ColCount(), 4) << "one month: the captions and three data columns";
  // The year stands over the caption column and the month over the first of its three columns, for
  // visits, sales and share.
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("2024年"));
  EXPECT_EQ(g->Cells(1, 0), QStringLiteral("5月"));
  const int east = RowOf(g, QStringLiteral("東区"));
  // By the customers' own records: c1-1 twice and c1-4.
  EXPECT_EQ(g->Cells(1, east), QStringLiteral("3"));
  EXPECT_EQ(g->Cells(3, east), QStringLiteral("75.0%")) << "3 of the 4 visits with an area";
  // S3 lies outside the base of 4, so its row shows a dash and no percentage.
  EXPECT_EQ(g->Cells(3, RowOf(g, QStringLiteral("（未入力）"))), QStringLiteral("-"));
  ASSERT_EQ(p->Bars().size(), 1u);
  EXPECT_EQ(p->Bars()[0]->Total, 4);
  EXPECT_FALSE(p->Bars()[0]->FullHeight);
  p->CBoxMax100Per->click();
  EXPECT_TRUE(p->Bars()[0]->FullHeight);
  // With 未入力を表示 the unknown visits join the shares' base.
  p->CBoxShowUnknown->click();
  p->SetTransitionTerm(TrD(1), TrD(1));
  // The base is now 5 visits: 3 of 5 for 東区 and 1 of 5 for the unentered row.
  EXPECT_EQ(g->Cells(3, east), QStringLiteral("60.0%"));
  EXPECT_EQ(g->Cells(3, RowOf(g, QStringLiteral("（未入力）"))), QStringLiteral("20.0%"));
  EXPECT_EQ(p->Bars()[0]->Total, 5);
  EXPECT_TRUE(p->Bars()[0]->FullHeight) << "the switch holds for the next load";
  // The sheet's CSV: both header rows, the rows, and the bar row without figures.
  const QString csv = F.File(QStringLiteral("months.csv"));
  // The answer is queued before the click, since the save dialog asks for it while the click is
  // being handled.
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
  p->ButtonExport->Click();
  // The CSV is in code page 932 with CRLF line ends; the empty piece after the last one is removed
  // before counting.
  QStringList lines = FromCp932(ReadBytes(csv)).split(QStringLiteral("\r\n"));
  lines.removeAll(QString());
  ASSERT_EQ(lines.size(), g->RowCount());
  EXPECT_EQ(lines[0], QStringLiteral("2024年,5月,,"));
  EXPECT_EQ(lines[1], QStringLiteral(",客数,売上,割合"));
  EXPECT_EQ(lines.last(), QStringLiteral(",,,"));
  p->SetTransitionTerm(TrD(1), EncodeDate(2024, 4, 1));
  EXPECT_EQ(g->ColCount(), 2) << "a reversed range: the captions only";
  EXPECT_TRUE(p->Bars().empty());
}

// A slip of the last day of the last month (5/31), with visit reason 1 and staff 2 on the
// slip but staff 1 on its one visit type, エステ.
TEST_F(TransitionPage, TheMonthsReachTheLastDayAndTheReasonsReadTheSlips) {
  TAnalysisPageFolder::AddListItem(ReasonList, 1, QStringLiteral("紹介"));
  TPageSlip s{1, 7, TrD(31), 1, 2};
  s.StaffID = 2;
  s.ReasonID = 1;
  F.AddSlip(s);
  // Slip and visit-type row now disagree in staff (2 and 1), and the visit type is not ヘア. Each
  // list below gives another result depending on which of the two tables it reads.
  F.Exec(QStringLiteral("UPDATE Slip_V SET StaffID=1, VisitTypeID=2 WHERE SlipID=7"));
  TDModuleTransition* dm = GetDModuleTransition();
  TDateItemList months(true);
  months.AddItem(TDateItem::NewForDate(TrD(1)).release(), false);
  // The end month is given as 5/01, so the build itself has to reach through 5/31 to find this
  // slip.
  dm->BuildTransitionTables(2, 0, 9999, 0, TrD(1), TrD(1));
  const std::unique_ptr<TValueTable> table = dm->GetTransitionTable(2, 0, 9999, toMale | toFemale, &months, nullptr);
  ASSERT_TRUE(table);
  const TValueTableElement* cell = table->GetCell(months.GetItem(0), ReasonList->FindByID(1));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->Value, 1) << "the slips of the month's last day, by the slip's reason";

  // The visit lists read staff and visit type where their totals do: the reasons without a
  // visit type on the slip, else (and the slip fields always) on the visit-type rows.
  const struct {
    const char* Name;
    // The fields run: kind, first and last shop, options, staff, start, end and visit type, where
    // a staff or visit type of 0 sets no filter.
    TTransitionFilter Filter;
    QStringList Slips;
  } lists[] = {
      {"reasons, staff 2", {2, 0, 9999, toMale | toFemale, 2, TrD(1), EndOfTheDay(TrD(31)), 0}, {"2", "7"}},
      {"reasons of ヘア", {2, 0, 9999, toMale | toFemale, 0, TrD(1), EndOfTheDay(TrD(31)), 1}, {"1", "2", "3", "4", "5"}},
      {"jobs, staff 1", {1, 0, 9999, toMale | toFemale, 1, TrD(1), EndOfTheDay(TrD(31)), 0}, {"1", "3", "4", "5", "7"}},
  };
  // Slip 7 is in the first list by the slip's staff 2 and in the third by staff 1 of its
  // visit-type row. It is absent from the second because that row is エステ. The claim slip 6 appears
  // in none.
  for (const auto& l : lists) {
    SCOPED_TRACE(l.Name);
    TDataSetCloser close(dm->QueryTool);
    dm->QueryTool.Close();
    dm->QueryTool.SetSQLText(TDModuleTransition::VisitListSQL(l.Filter, QString()));
    dm->QueryTool.Open();
    QStringList slips;
    for (; !dm->QueryTool.Eof(); dm->QueryTool.Next())
      slips << dm->QueryTool.FieldByName(QStringLiteral("SlipID")).AsString();
    EXPECT_EQ(slips, l.Slips);
  }
}

TEST_F(TransitionPage, TheMonthlyTotalsKeepTheirStaffTechniqueAndVisitTypeFilters) {
  TAnalysisPageFolder::AddListItem(ReasonList, 1, QStringLiteral("紹介"));
  TPageSlip s7{1, 7, TrD(10), 1, 2};  // staff 2, goods only
  s7.StaffID = 2;
  s7.ReasonID = 1;
  s7.TechSales = 0;
  s7.ItemSales = 1000;
  F.AddSlip(s7);
  // Sales of 0 are not enough to mark the slip as one without technique; its count of technique
  // lines is set to 0 as well.
  F.Exec(QStringLiteral("UPDATE Slip_R SET TechCount=0 WHERE SlipID=7"));
  TPageSlip s8{1, 8, TrD(11), 1, 2};  // a claim of staff 2
  s8.StaffID = 2;
  s8.ReasonID = 1;
  s8.IsClaim = true;
  F.AddSlip(s8);
  // Customer 1 with エステ as the only visit type: the slip would be lost if a monthly total without
  // a visit type silently read ヘア alone.
  TPageSlip s9{1, 9, TrD(12), 1, 1};  // customer 1 (会社員), エステ only
  s9.VisitTypes = {2};
  s9.ReasonID = 1;
  F.AddSlip(s9);
  TDModuleTransition* dm = GetDModuleTransition();
  TDateItemList months(true);
  months.AddItem(TDateItem::NewForDate(TrD(1)).release(), false);
  // Staff goes into the building step and the options into the reading step, so both run for each
  // count. A missing table or cell gives -1, which cannot be taken for a count of 0.
  const auto count = [&](uint8_t kind, int staff, int options, const TNumberedObject* key) {
    dm->BuildTransitionTables(kind, 0, 9999, staff, TrD(1), TrD(1));
    const std::unique_ptr<TValueTable> table = dm->GetTransitionTable(kind, 0, 9999, options, &months, nullptr);
    const TValueTableElement* cell = table ? table->GetCell(months.GetItem(0), key) : nullptr;
    return cell ? cell->Value : -1.0;
  };
  const TNumberedObject* reason = ReasonList->FindByID(1);
  // S2 is also of staff 2 but has no reason, so it does not add to this cell.
  EXPECT_EQ(count(2, 2, toMale | toFemale, reason), 1) << "staff 2: s7, never the claim s8";
  EXPECT_EQ(count(2, 0, toMale | toFemale, reason), 2) << "s7 and s9";
  EXPECT_EQ(count(2, 0, toMale | toFemale | toTechCustomersOnly, reason), 1) << "s9: s7 has no technique";
  const double jobs = count(1, 0, toMale | toFemale, JobList->FindByID(1));
  // The slip is removed from the three tables that hold it, and the count below must fall by
  // exactly one.
  F.Exec(QStringLiteral("DELETE FROM Slip_V WHERE SlipID=9"));
  F.Exec(QStringLiteral("DELETE FROM Slip_R WHERE SlipID=9"));
  F.Exec(QStringLiteral("DELETE FROM Slip WHERE SlipID=9"));
  EXPECT_EQ(count(1, 0, toMale | toFemale, JobList->FindByID(1)), jobs - 1) << "without a visit type: s9 of エステ counts";

  // The unentered row: spend bands without a band; an attribute without masters, the empty ones;
  // every slip field has a visit list.
  QVariantMap params;
  // An attribute of nullptr asks for the unentered row. A spend band either matched or did not, so
  // the known bands given here play no part.
  EXPECT_EQ(TDModuleTransition::AttributeCondition(10, nullptr, {1, 2}, {}, params), QStringLiteral(" AND S.SalesRangeID IS NULL"));
  EXPECT_EQ(TDModuleTransition::AttributeCondition(2, nullptr, {}, {}, params), QStringLiteral(" AND R.ReasonID IS NULL"));
  // With known values the row also takes IDs that are not among them, so a visit whose reason is
  // gone from the master still shows up somewhere.
  EXPECT_EQ(TDModuleTransition::AttributeCondition(2, nullptr, {1, 3}, {}, params),
            QStringLiteral(" AND (R.ReasonID IS NULL OR R.ReasonID NOT IN (1,3))"));
  for (int kind : {0, 1, 3, 9}) {
    TTransitionFilter f;
    f.Kind = kind;
    EXPECT_FALSE(TDModuleTransition::VisitListSQL(f, QString()).isEmpty()) << kind;
  }
}

// Rows written before the claim flag existed have it empty: no claim, as a flag of 0 (S5 with
// an empty flag gives every total of the module what it gives with 0, and with 1 it leaves).
TEST_F(TransitionPage, AnEmptyClaimFlagIsNoClaimInEveryTotal) {
  TAnalysisPageFolder::AddListItem(ReasonList, 2, QStringLiteral("チラシ"));
  TAnalysisPageFolder::AddListItem(WeatherList, 1, QStringLiteral("晴れ"));
  // 5/20 gets weather and S5 a reason, so that setting its claim flag changes a named row in the
  // weather and reason totals as well.
  F.Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", WeatherID) VALUES (1, ?, 1)"), {TrD(20)});
  F.Exec(QStringLiteral("UPDATE Slip_R SET ReasonID=2 WHERE ShopID=1 AND SlipID=5"));
  TDModuleTransition* dm = GetDModuleTransition();
  TDateItemList months(true);
  months.AddItem(TDateItem::NewForDate(TrD(1)).release(), false);
  // Writes each figure of the module as tagged text in a fixed order, so that two runs can be
  // compared whole and the parts picked out by their tags afterwards.
  const auto figures = [&] {
    QStringList out;
    for (uint8_t kind : {0, 1, 2, 3, 6, 7, 9}) {
      for (const TVisitType* visitType : {static_cast<const TVisitType*>(nullptr), static_cast<const TVisitType*>(Hair)}) {
        std::unique_ptr<TValueLine> line = dm->GetTotalLine(kind, 0, 9999, toMale | toFemale, 0, TrD(1), TrD(31), visitType);
        // A kind may give no line for a visit type; it is skipped alike in each run.
        if (!line) continue;
        for (const auto& [key, value] : Figures(*line)) out << QStringLiteral("%1:%2=%3").arg(kind).arg(key, value);
      }
    }
    for (uint8_t kind : {0, 1, 2, 7, 10}) {
      dm->BuildTransitionTables(kind, 0, 9999, 0, TrD(1), TrD(1));
      for (const TVisitType* visitType : {static_cast<const TVisitType*>(nullptr), static_cast<const TVisitType*>(Hair)}) {
        const std::unique_ptr<TValueTable> table =
            dm->GetTransitionTable(kind, 0, 9999, toMale | toFemale, &months, visitType);
        if (!table) continue;
        // The tag is m, the kind and an h when ヘア is chosen, so m10h= is kind 10 of ヘア. The
        // closing equals sign keeps m1= from matching m10=.
        for (const TNumberedList* row : table->Cells())
          for (const TNumberedObject* e : *row)
            out << QStringLiteral("m%1%4=%2/%3").arg(kind).arg(static_cast<const TValueTableElement*>(e)->Value)
                       .arg(static_cast<const TValueTableElement*>(e)->Value2)
                       .arg(visitType ? QStringLiteral("h") : QString());
      }
    }
    // The visit list of a row, from the slips and (with a visit type) from the visit types.
    for (int visitType : {0, 1}) {
      const TTransitionFilter f{2, 0, 9999, toMale | toFemale, 0, TrD(1), EndOfTheDay(TrD(31)), visitType};
      TDataSetCloser close(dm->QueryTool);
      dm->QueryTool.Close();
      dm->QueryTool.SetSQLText(TDModuleTransition::VisitListSQL(f, QString()));
      dm->QueryTool.Open();
      QStringList slips;
      for (; !dm->QueryTool.Eof(); dm->QueryTool.Next()) slips << dm->QueryTool.FieldByName(QStringLiteral("SlipID")).AsString();
      out << QStringLiteral("list%1=").arg(visitType) + slips.join(u',');
    }
    dm->BuildSalesTransitionTable(TrD(1), TrD(1));
    out << QStringLiteral("tran10=") + F.Value(QStringLiteral("SELECT COUNT(*) FROM \"~Tran_10\"")).toString();
    // The monthly sales statement takes its period through parameters, which can be set only after
    // the text and before Open.
    TQuery& q = dm->QueryTotal;
    q.Close();
    q.SetSQLText(TDModuleTransition::SalesTransitionMonthsSQL());
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(TrD(1));
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(EndOfTheDay(TrD(31)));
    q.Open();
    for (; !q.Eof(); q.Next())
      out << QStringLiteral("months=%1/%2").arg(q.FieldByName(QStringLiteral("CNT")).AsInteger())
                 .arg(q.FieldByName(QStringLiteral("TechSales")).AsFloat());
    q.Close();
    return out;
  };
  // The reference run, with the flag of S5 at 0 as SetUp wrote it.
  const QStringList counted = figures();
  // The flag stands on the visit-type row and on the slip, and the totals read one or the other,
  // so both are changed together.
  F.Exec(QStringLiteral("UPDATE Slip_V SET IsClaim=NULL WHERE ShopID=1 AND SlipID=5"));
  F.Exec(QStringLiteral("UPDATE Slip_R SET IsClaim=NULL WHERE ShopID=1 AND SlipID=5"));
  EXPECT_EQ(figures(), counted);
  F.Exec(QStringLiteral("UPDATE Slip_V SET IsClaim=1 WHERE ShopID=1 AND SlipID=5"));
  F.Exec(QStringLiteral("UPDATE Slip_R SET IsClaim=1 WHERE ShopID=1 AND SlipID=5"));
  const QStringList claimed = figures();
  // The loop below compares entry by entry, which makes sense only while both runs give the same
  // number of them.
  ASSERT_EQ(claimed.size(), counted.size());
  for (int i = 0; i < counted.size(); ++i)
    if (counted[i].startsWith(u"tran10") || counted[i].startsWith(u"months")) EXPECT_NE(claimed[i], counted[i]);
  EXPECT_NE(claimed, counted);
  // Each total, monthly table and visit list drops the claim: its figures with the flag set
  // differ from those with it empty.
  const auto ofKind = [](const QStringList& all, uint8_t kind) {
    // The tag is anchored at the start and closed by the colon, so a kind matches neither another
    // kind's tag nor a figure.
    return all.filter(QRegularExpression(QStringLiteral("^%1:").arg(kind)));
  };
  for (uint8_t kind : {0, 1, 2, 3, 6, 7, 9}) EXPECT_NE(ofKind(claimed, kind), ofKind(counted, kind)) << int(kind);
  // Checked table by table, because the overall difference above could come from a single one of
  // them.
  for (const QString& table : {u"m0="_qs, u"m1="_qs, u"m2="_qs, u"m7="_qs, u"m10="_qs, u"m10h="_qs})
    EXPECT_NE(claimed.filter(table), counted.filter(table)) << "the monthly table " << table.toStdString();
  for (const char* list : {"list0=", "list1="})
    EXPECT_NE(claimed.filter(QString::fromLatin1(list)), counted.filter(QString::fromLatin1(list))) << list;
}

TEST_F(TransitionPage, TheItemSelectionIsStoredPerKind) {
  TFormTransitionOfCustomer* p = Show(0);
  EXPECT_FALSE(p->PanelListItems->isVisibleTo(p));
  p->ButtonSelectFields->Click();
  EXPECT_TRUE(p->PanelListItems->isVisibleTo(p));
  // Opening and closing work through the width, 160 when open and 0 when closed, so both are
  // checked beside the visibility.
  EXPECT_EQ(p->PanelListItems->maximumWidth(), 160);
  p->ButtonSelectFields->Click();
  EXPECT_FALSE(p->PanelListItems->isVisibleTo(p)) << "the second click closes it";
  EXPECT_EQ(p->PanelListItems->maximumWidth(), 0);
  p->ButtonSelectFields->Click();
  ASSERT_EQ(p->CLBoxListItems->count(), 2);
  p->CLBoxListItems->item(1)->setCheckState(Qt::Unchecked);
  p->ButtonCloseFields1->Click();
  // The checked IDs are stored under the number of the kind: area 1 alone is left, hence "1" under
  // "0".
  EXPECT_EQ(Environment->ReadString(QStringLiteral("TransitionOfCustomer_ListItems"), QStringLiteral("0"), QString()),
            QStringLiteral("1"));
  EXPECT_EQ(RowOf(p->GridTotal, QStringLiteral("西区")), -1);
  // The selection affects only the rows shown; the visits of 西区 and of the unentered row still
  // count in the sum.
  EXPECT_EQ(p->GridTotal->Cells(1, RowOf(p->GridTotal, QStringLiteral("合計"))), QStringLiteral("5"))
      << "a value not shown stays in the total";
  p->ButtonSelectFields->Click();
  // With nothing checked the sheet would be empty, so an empty selection is taken as no
  // restriction.
  for (int i = 0; i < p->CLBoxListItems->count(); ++i) p->CLBoxListItems->item(i)->setCheckState(Qt::Unchecked);
  p->ButtonCloseFields1->Click();
  EXPECT_GT(RowOf(p->GridTotal, QStringLiteral("西区")), 0) << "nothing chosen shows every value";
}

TEST_F(TransitionPage, TheTotalsPrintAndExport) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TFormTransitionOfCustomer* p = Show(1);
  // The click runs inside the helper, which scripts the print dialog and returns the text of the
  // resulting PDF.
  const QString text = PrintedPdfText(Dialogs, F.File(QStringLiteral("totals.pdf")), [p] { p->ButtonPrint->Click(); });
  EXPECT_TRUE(text.contains(QStringLiteral("職業別集計 2024年5月1日～2024年5月31日"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("会社員")));
  // The tilted pie with its rim is the printed one when 3D is on.
  p->pop3D->setChecked(true);
  // Setting the check does not switch the chart here; the menu's handler is called to act on it.
  p->popMarkClick(p->pop3D);
  EXPECT_EQ(p->ChartStack->currentWidget(), p->ChartTotal3D);
  // One slice each for jobs 1, 2 and 9, as in the flat pie while the unentered visits are not
  // shown.
  EXPECT_EQ(p->ChartTotal3D->Slices.size(), 3u);
  const QString csv = F.File(QStringLiteral("totals.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
  p->ButtonExport->Click();
  const QStringList lines = FromCp932(ReadBytes(csv)).split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines[0], QStringLiteral(",客数,売上,単価,比率"));
  // Amounts are exported as displayed, so those with a thousands comma are put in quotes to remain
  // one field.
  EXPECT_EQ(lines[1], QStringLiteral("会社員,2,\"6,000\",\"3,000\",40.0%"));
}

// ---- the lists ---------------------------------------------------------------------------------

TEST_F(TransitionPage, TheCustomerListsOfARow) {
  TFormTransitionOfCustomer* p = Show(0);
  TStringGrid* g = p->GridTotal;
  // The list buttons work on the grid's current row, so each step selects a row before it clicks.
  g->SetRow(RowOf(g, QStringLiteral("（未入力）")));
  p->ButtonCustomerList->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-3"})) << "the customers whose area is empty";
  g->SetRow(RowOf(g, QStringLiteral("東区")));
  p->ButtonCustomerList->Click();
  // c1-1 came twice but is listed once, and S4 leads to c1-4 although the visit was at shop 2.
  EXPECT_EQ(ListedKeys(), QStringList({"1-1", "1-4"}));
  // 合計 lists every customer the totals counted.
  g->SetRow(RowOf(g, QStringLiteral("合計")));
  p->ButtonCustomerList->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-1", "1-2", "1-3", "1-4"}));
  // A category row (the statement wrapped in the customer keys).
  Show(4);
  g->SetRow(RowOf(g, QStringLiteral("カラー")));
  p->ButtonCustomerList->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-3"}));
  // A postal row binds its code: leading zeros kept.
  GetDModuleTransition()->PostNoMinCount = 0;
  Show(6);
  GetDModuleTransition()->PostNoMinCount = 0;
  // Showing kind 6 reads the stored settings again, so a minimum set in the module alone would not
  // last. It is entered in the page and applied instead.
  p->SBoxPostNoMinCount->setValue(0);
  p->ButtonApplyPostNoSetting->Click();
  // The code has to be compared as text: read as a number it would lose its zero and no longer
  // find 012 and 3.
  g->SetRow(RowOf(g, QStringLiteral("0123")));
  p->ButtonCustomerList->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-2"}));
  g->SetRow(RowOf(g, QStringLiteral("その他")));
  p->ButtonCustomerList->Click();
  // c1-3 has no postal code at all and is found under その他, not under an unentered row.
  EXPECT_EQ(ListedKeys(), QStringList({"1-3"}));
}

TEST_F(TransitionPage, TheVisitListTakesTheFilterWhole) {
  TFormTransitionOfCustomer* p = Show(1);
  TStringGrid* g = p->GridTotal;
  // With a visit type chosen: S3's second visit type is エステ.
  p->ComboVisitType->setCurrentIndex(p->ComboVisitType->findText(QStringLiteral("エステ")));
  // Called by hand to apply the new visit type before a row is chosen.
  p->ComboVisitTypeChange();
  g->SetRow(RowOf(g, QStringLiteral("（未入力）")));
  p->ButtonSlipList->Click();
  TFormSlipList2* list = GetFormSlipList2();
  EXPECT_EQ(list->BackPage(), p);
  EXPECT_EQ(list->ListInfo(), QStringLiteral("1 件の来店データ"));
  EXPECT_EQ(list->GridSlip->Cells(2, 1), QStringLiteral("3"));
  EXPECT_TRUE(list->Title().endsWith(QStringLiteral(" (?)")));
  g->SetRow(RowOf(g, QStringLiteral("会社員")));
  // S1 and S5 were both ヘア, so with エステ chosen no visit of 会社員 is left.
  p->ButtonSlipList->Click();
  EXPECT_EQ(list->ListInfo(), QStringLiteral("0 件の来店データ"));
  // An empty result keeps one blank row below the header.
  EXPECT_EQ(list->GridSlip->RowCount(), 2);
  EXPECT_TRUE(list->GridSlip->Cells(0, 1).isEmpty());
  // No visit list for categories.
  Show(4);
  g->SetRow(1);
  // The button answers with a message for this kind, and that message needs a scripted reply or
  // the test would fail.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  p->ButtonSlipList->Click();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("この機能は使用できません"));
}

TEST_F(TransitionPage, TheVisitListColumnsExportAndPrint) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TPageSlip taxed{1, 7, TrD(28), 1, 2};
  taxed.TechSales = 10800;
  taxed.Tax = 800;
  taxed.TaxType = 2;
  // Staff 44 has no master record, so the list can show only the number.
  taxed.StaffID = 44;  // no longer in the staff master
  taxed.NamedStaffID = 44;
  F.AddSlip(taxed);
  F.Exec(QStringLiteral("UPDATE Slip_R SET ItemSalesWithoutTax=1100 WHERE SlipID=7"));
  TFormSlipList2* list = GetFormSlipList2();
  list->SetTitle(QStringLiteral("一覧"));
  // Sorted by date, so the slip of 5/28 is the last row; the claim of 5/25 is left out by the
  // condition.
  list->ShowWithSQL(QStringLiteral("SELECT R.*, C.Birthday FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C ON "
                                   "(R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID) WHERE R.ShopID=1 AND "
                                   "R.IsClaim=false ORDER BY R.\"Date\""),
                    nullptr);
  TStringGrid* g = list->GridSlip;
  const int row = g->RowCount() - 1;
  EXPECT_EQ(g->Cells(10, row), QStringLiteral("10,000"));
  // Column 10 takes off the recorded tax, 10,800 - 800. Columns 8 and 9 come from the rate
  // instead: 10,800 / 1.1 gives 9,818 and 1,100 / 1.1 gives 1,000.
  EXPECT_EQ(g->Cells(8, row), QStringLiteral("9,818")) << "10,800 less the tax in it";
  EXPECT_EQ(g->Cells(9, row), QStringLiteral("1,000"));
  EXPECT_EQ(g->Cells(7, row), QStringLiteral("(44)"));
  EXPECT_EQ(g->Cells(0, row), QStringLiteral("05月28日(火)"));
  // A width of -1 stands for a hidden column, which the export below leaves out as well.
  EXPECT_EQ(g->ColWidths(1), -1) << "every slip at the customer's own shop";
  const QString csv = F.File(QStringLiteral("list.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
  list->ButtonExport->Click();
  // The proposed file name is the page's title with the ending added.
  EXPECT_EQ(Dialogs.Last().Value, QStringLiteral("一覧.csv"));
  const QStringList lines = FromCp932(ReadBytes(csv)).split(QStringLiteral("\r\n"));
  EXPECT_FALSE(lines[0].contains(QStringLiteral("顧客店舗")));
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("日付,顧客ID,顧客名"))) << lines[0].toStdString();

  const QString text = PrintedPdfText(Dialogs, F.File(QStringLiteral("list.pdf")), [list] { list->ButtonPrint->Click(); });
  // The printed list marks the named staff with [指] in front of the number.
  EXPECT_TRUE(text.contains(QStringLiteral("[指](44)"))) << text.toStdString();

  // A slip at another shop than the customer's shows the column.
  list->ShowWithSQL(QStringLiteral("SELECT R.*, C.Birthday FROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C ON "
                                   "(R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID) WHERE R.ShopID=2"),
                    nullptr);
  // S4 was at shop 2 while its customer belongs to shop 1, so the column returns and names the
  // customer's shop.
  EXPECT_EQ(g->ColWidths(1), 80);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("本店"));
}

TEST_F(TransitionPage, TheVisitListAsksTheFunctionPasswordFirst) {
  Environment->AccessControl.Enabled = true;
  Environment->AccessControl.LockCustomerPrinting = true;
  TFormSlipList2* list = GetFormSlipList2();
  // Cancelling the password must end the action. Were the save or print dialog to open after it,
  // that dialog would be unscripted and fail the test.
  Dialogs.Push(TDialogAnswer::InputCancel());
  list->ButtonExport->Click();
  EXPECT_EQ(Dialogs.Last().Kind, TDialogKind::Input);
  Dialogs.Push(TDialogAnswer::InputCancel());
  list->ButtonPrint->Click();
  EXPECT_EQ(Dialogs.Pending(), 0) << "nothing after the refused password";
}

// The menu's attribute buttons open the page with their kind.
TEST_F(TransitionPage, TheMenuOpensThePageWithTheButtonsKind) {
  // The menu reaches the attribute page through this registered function, which is global and
  // therefore cleared at the end of the test.
  SetAnalyzeAttributePage([](TFormCustomChild* menu, uint8_t kind) { GetFormTransitionOfCustomer()->ShowWithType(menu, kind); });
  TFormAnalyze* menu = GetFormAnalyze();
  ShowPage(menu, nullptr);
  menu->Button(QStringLiteral("ButtonByAvgSales"))->Click();
  // The button gives kind 10, the spend bands, and the page remembers the menu as the one to go
  // back to.
  EXPECT_EQ(GetFormTransitionOfCustomer()->BreakdownKind(), 10);
  EXPECT_EQ(GetFormTransitionOfCustomer()->BackPage(), menu);
  SetAnalyzeAttributePage({});
  // This page comes from the global getter and not from the fixture's Page, so it is deleted here,
  // before the menu that it still names as its back page.
  delete GetFormTransitionOfCustomer();
  delete menu;
}

}  // namespace
}  // namespace vesmar::test
