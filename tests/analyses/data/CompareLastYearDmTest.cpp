// The compare-with-last-year module over a data folder made by the start-up maintenance:
// the slip work table and the month sheets of both years, the analysis items' conditions and
// shares, and the staff tables with their reuse.
//
// Slips (shop 1 unless said; technique sales, customer type, staff):
//   1  2022/04/10 new 4,000 staff 1 named, female, category 2
//   2  2022/04/11 repeat 6,000 staff 2, male, introduced by a customer
//   3  2023/04/05 new 5,000 staff 1 named, female, categories 2 and 5 (twice)
//   4  2023/04/06 fixed 3,000 + 1,000 retail, staff 2, female, introduced by staff 1, category 5
//   5  2023/04/07 claim 2,000, repeat, staff 1, female, category 2
//   6  2023/04/08 shop 2, repeat 7,000, staff 3, female
//   7  2023/06/01 claim 1,500 only, staff 1
//   8  2024/02/29 repeat 8,000 staff 1, male
//   9  2023/02/28 repeat 9,000 staff 1, male
#include "analyses/data/VesmarCompareLastYearDm.h"

#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarAnalyzes.h"
#include "scores/model/VesmarScores.h"
#include "support/Installation.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace vesmar::test {
namespace {

struct TCySlip {
  int Shop, Slip;
  TDateTime Date;
  int Type, Staff;
  double Tech;
  QVariant Named = {};
  int Sex = 1;
  bool Claim = false;
  double Item = 0;
  QVariant IntroducedType = {}, IntroducedStaff = {};
  std::map<int, int> Categories = {};  // large category -> lines
};

class CompareLastYearDmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    LargeCategoryAnalyzeItemList->Clear();
    for (int id : {0, 1, 2, 5, 7, 11, 12, 14, 30, 31}) Categories.Add(TVesmarLargeCategory::NewWithID(id, QStringLiteral("分類%1").arg(id)));
    for (const TCySlip& s : Slips()) AddSlip(s);
  }
  void TearDown() override {
    LargeCategoryAnalyzeItemList->Clear();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
  }

  static std::vector<TCySlip> Slips() {
    return {
        {1, 1, EncodeDate(2022, 4, 10), 1, 1, 4000, 1, 1, false, 0, {}, {}, {{2, 1}}},
        {1, 2, EncodeDate(2022, 4, 11), 2, 2, 6000, {}, 0, false, 0, 2},
        {1, 3, EncodeDate(2023, 4, 5), 1, 1, 5000, 1, 1, false, 0, {}, {}, {{2, 1}, {5, 2}}},
        {1, 4, EncodeDate(2023, 4, 6), 3, 2, 3000, {}, 1, false, 1000, 1, 1, {{5, 1}}},
        {1, 5, EncodeDate(2023, 4, 7), 2, 1, 2000, {}, 1, true, 0, {}, {}, {{2, 1}}},
        {2, 6, EncodeDate(2023, 4, 8), 2, 3, 7000},
        {1, 7, EncodeDate(2023, 6, 1), 2, 1, 1500, {}, 1, true},
        {1, 8, EncodeDate(2024, 2, 29), 2, 1, 8000, {}, 0},
        {1, 9, EncodeDate(2023, 2, 28), 2, 1, 9000, {}, 0},
    };
  }

  TDbSession& Db() { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& values = {}) { Db().ExecNative(sql, values); }

  void AddSlip(const TCySlip& s) {
    const double total = s.Tech + s.Item;
    Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, TaxType, TaxRate) "
                        "VALUES (?, ?, ?, 1, ?, 1, 0.1)"),
         {s.Shop, s.Slip, s.Date, s.Slip});
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, CustomerTypeID, "
                        "StaffID, NamedStaffID, IsShopCustomer, IsClaim, Sexuality, TechCount, TechSalesWithoutTax, "
                        "ItemSalesWithoutTax, TotalSalesWithoutTax, TaxType, TaxRate, IntroducedType, "
                        "IntroducedStaffID, Status) VALUES (?, ?, ?, 1, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, 1, 0.1, ?, ?, 3)"),
         {s.Shop, s.Slip, s.Date, s.Slip, s.Type, s.Staff, s.Named, s.Claim ? 1 : 0, s.Sex,
          s.Tech > 0 ? 1 : 0, s.Tech, s.Item, total, s.IntroducedType, s.IntroducedStaff});
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "CustomerTypeID, StaffID, NamedStaffID, IsShopCustomer, IsClaim, TechCount, "
                        "TechSalesWithoutTax, ItemSalesWithoutTax, Status) VALUES (?, ?, 1, ?, 1, ?, ?, ?, ?, 0, ?, ?, ?, ?, 3)"),
         {s.Shop, s.Slip, s.Date, s.Slip, s.Type, s.Staff, s.Named, s.Claim ? 1 : 0, s.Tech > 0 ? 1 : 0, s.Tech, s.Item});
    int no = 0, lines = 0;
    for (const auto& c : s.Categories) lines += c.second;
    for (const auto& [category, lines] : s.Categories) {
      Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_%1=? WHERE ShopID=? AND SlipID=?")
               .arg(category, 2, 10, QLatin1Char('0')),
           {lines, s.Shop, s.Slip});
      for (int l = 0; l < lines; ++l)
        Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, Status, TechID, SalesWithoutTax, CategoryID, "
                            "LargeCategoryID, VisitTypeID, StaffID, \"Date\") VALUES (?, ?, ?, 3, 1, ?, 1, ?, 1, ?, ?)"),
             {s.Shop, s.Slip, ++no, s.Tech / lines, category, s.Staff, s.Date});
    }
  }

  // An analysis item of the global list.
  TLargeCategoryAnalyzeItem* AddItem(int id, const QString& caption, std::initializer_list<int> targets,
                                     std::initializer_list<int> omitted = {}, bool isOr = false, bool isDouble = false) {
    auto item = TLargeCategoryAnalyzeItem::NewWithID(id, caption);
    for (int c : targets) item->Categories()->Add(Categories.FindByID(c));
    for (int c : omitted) item->OmitCategories()->Add(Categories.FindByID(c));
    item->IsOr = isOr;
    item->IsDouble = isDouble;
    TLargeCategoryAnalyzeItem* raw = item.get();
    LargeCategoryAnalyzeItemList->Add(std::move(item));
    return raw;
  }

  static TDateTime End(int y, int m) { return EndOfTheMonth(EncodeDate(y, m, 1)) + EncodeTime(23, 59, 59, 999); }

  TempFolder Folder;
  TVesmarLargeCategoryList Categories{true};
};

double Figure(const TVesmarScore* sheet, const char16_t* caption) {
  const TVesmarGeneralItem* item = sheet->Items()->FindByCaption(QString::fromUtf16(caption));
  return item ? item->GetAsFloat() : -1;
}

TEST_F(CompareLastYearDmTest, MonthSheetsOfBothYears) {
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  dm->MakeWorkTables(-1, -1, EncodeDate(2022, 4, 1), End(2024, 3), 2);
  dm->EnsureSlipTable();
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~CompareLastYear_01\"")).toInt(), 9);
  // The flags of slip 4 (fixed, introduced by staff, no named staff, technique, no claim).
  QStringList flags;
  const auto flagRows = Db().SelectRows(QStringLiteral("SELECT Y, M, IsNew, IsRet, IsFix, IsStaffInt, IsCustomerInt, "
                                                          "IsNamed, IsTech, IsClaim, IsNotClaim, LargeTechCategory_05 FROM "
                                                          "temp.\"~CompareLastYear_01\" WHERE SlipID=4"));
  ASSERT_EQ(flagRows.size(), 1u);
  for (const QVariant& v : flagRows.front())
    flags << (v.isNull() ? QStringLiteral("null") : v.toString());
  EXPECT_EQ(flags.join(u','), QStringLiteral("2023,4,0,0,1,1,0,null,1,0,1,1"));
  QStringList columns;
  for (const auto& c : Db().Columns(QStringLiteral("~CompareLastYear_01"))) columns << c.Name;
  EXPECT_EQ(columns.size(), 34);
  EXPECT_EQ(columns.mid(0, 3), (QStringList{"ShopID", "SlipID", "Date"}));
  EXPECT_EQ(columns.back(), QStringLiteral("LargeTechCategory_12")) << "the slip's categories 1 to 12";

  TVesmarScoreList thisYear(true), lastYear(true);
  dm->LoadScores(0, 9999, EncodeDate(2023, 4, 1), End(2024, 3), -1, &thisYear);
  dm->LoadScores(0, 9999, EncodeDate(2022, 4, 1), End(2023, 3), -1, &lastYear);
  std::vector<int> ids;
  for (const TVesmarScore* s : thisYear) ids.push_back(s->ID());
  EXPECT_EQ(ids, (std::vector<int>{202304, 202306, 202402})) << "a month without slips has no sheet";
  ids.clear();
  for (const TVesmarScore* s : lastYear) ids.push_back(s->ID());
  EXPECT_EQ(ids, (std::vector<int>{202204, 202302}));

  const struct {
    int Month;
    const char16_t* Caption;
    double Value;
  } rows[] = {
      // April 2023: slips 3 to 6; the claim slip 5 leaves the counts, not the sales.
      {202304, u"総客数", 3},      {202304, u"客数", 3},         {202304, u"新規客数", 1},
      {202304, u"再来客数", 1},    {202304, u"固定客数", 1},     {202304, u"指名客数", 1},
      {202304, u"紹介客数", 1},    {202304, u"紹介客売上", 3000}, {202304, u"技術売上", 17000},
      {202304, u"店販売上", 1000}, {202304, u"総売上", 18000},   {202304, u"新規客売上", 5000},
      {202304, u"指名客売上", 5000}, {202304, u"客単価", 17000.0 / 3},
      // June 2023: a claim slip only.
      {202306, u"総客数", 0},      {202306, u"客数", 0},         {202306, u"技術売上", 1500},
      {202306, u"客単価", 0},
      // The leap day belongs to February 2024.
      {202402, u"総客数", 1},      {202402, u"技術売上", 8000},
  };
  for (const auto& r : rows) {
    const TVesmarScore* sheet = thisYear.FindByID(r.Month);
    ASSERT_NE(sheet, nullptr) << r.Month;
    EXPECT_NEAR(Figure(sheet, r.Caption), r.Value, 0.0001) << r.Month << " " << QString::fromUtf16(r.Caption).toStdString();
  }
  EXPECT_EQ(FOUND(FOUND(thisYear.FindByID(202306))->Items()->FindByCaption(QStringLiteral("客単価")))->ValueType(), svtFloat);
  EXPECT_EQ(FOUND(FOUND(thisYear.FindByID(202304))->Items()->FindByCaption(QStringLiteral("客単価")))->ValueType(), svtCurrency);
  EXPECT_DOUBLE_EQ(Figure(lastYear.FindByID(202204), u"紹介客数"), 1);
  EXPECT_DOUBLE_EQ(Figure(lastYear.FindByID(202204), u"紹介客売上"), 6000);

  // Dates that cut a month: only the slips of those dates, also after the whole months were
  // summed (April 2023: slips 3 and 4 up to the 6th; 4, the claim 5 and 6 from the 6th).
  const struct {
    TDateTime Start, End;
    int Customers;
    double Sales;
  } cuts[] = {{EncodeDate(2023, 4, 1), EncodeDate(2023, 4, 6) + EncodeTime(23, 59, 59, 999), 2, 8000},
              {EncodeDate(2023, 4, 6), End(2023, 4), 2, 12000}};
  for (const auto& c : cuts) {
    dm->LoadScores(0, 9999, c.Start, c.End, -1, &thisYear);
    ASSERT_EQ(thisYear.Count(), 1);
    EXPECT_EQ(thisYear.First()->ID(), 202304);
    EXPECT_DOUBLE_EQ(Figure(thisYear.First(), u"総客数"), c.Customers);
    EXPECT_DOUBLE_EQ(Figure(thisYear.First(), u"技術売上"), c.Sales);
  }
  // Months whose slips all lie on the first or on the last day asked for (June 2023 on the
  // 1st, February 2024 on the 29th) are inside the dates.
  dm->LoadScores(0, 9999, EncodeDate(2023, 6, 1), EncodeDate(2024, 2, 29), -1, &thisYear);
  ids.clear();
  for (const TVesmarScore* s : thisYear) ids.push_back(s->ID());
  EXPECT_EQ(ids, (std::vector<int>{202306, 202402}));

  // One shop; the female slips only.
  dm->LoadScores(2, 2, EncodeDate(2023, 4, 1), End(2024, 3), -1, &thisYear);
  ASSERT_EQ(thisYear.Count(), 1);
  EXPECT_DOUBLE_EQ(Figure(thisYear.First(), u"技術売上"), 7000);
  dm->MakeWorkTables(-1, -1, EncodeDate(2022, 4, 1), End(2024, 3), 0);
  dm->LoadScores(0, 9999, EncodeDate(2022, 4, 1), End(2024, 3), -1, &thisYear);
  ids.clear();
  for (const TVesmarScore* s : thisYear) ids.push_back(s->ID());
  EXPECT_EQ(ids, (std::vector<int>{202204, 202302, 202402})) << "male slips only";

  // One shop's slips only.
  dm->MakeWorkTables(1, -1, EncodeDate(2022, 4, 1), End(2024, 3), 2);
  dm->EnsureSlipTable();
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~CompareLastYear_01\" WHERE ShopID=1")).toInt(), 8);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~CompareLastYear_01\"")).toInt(), 8);

  // The shop list's table: the month and the whole same month a year earlier, nothing between.
  dm->MakeMonthWorkTables(EncodeDate(2024, 2, 10), 2);
  dm->EnsureSlipTable();
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT GROUP_CONCAT(SlipID) FROM (SELECT SlipID FROM "
                                            "temp.\"~CompareLastYear_01\" ORDER BY SlipID)"))
                .toString(),
            QStringLiteral("8,9"));
  dm->MakeMonthWorkTables(EncodeDate(2023, 4, 1), 1);
  dm->EnsureSlipTable();
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT GROUP_CONCAT(SlipID) FROM (SELECT SlipID FROM "
                                            "temp.\"~CompareLastYear_01\" ORDER BY SlipID)"))
                .toString(),
            QStringLiteral("1,3,4,5,6")) << "female slips of April 2023 and April 2022";
}

// Every count of a month leaves its claim slips out, whatever kind of customer they are,
// but the introduction count; every sum keeps them (May 2023: three claim slips, a new one
// named and a fixed one and an introduced repeat one, and one new slip that is no claim).
TEST_F(CompareLastYearDmTest, EveryCountLeavesClaimSlipsOut) {
  const TCySlip may[] = {
      {1, 10, EncodeDate(2023, 5, 2), 1, 1, 2000, 1, 1, true},
      {1, 11, EncodeDate(2023, 5, 3), 3, 1, 1000, {}, 1, true},
      {1, 12, EncodeDate(2023, 5, 4), 2, 1, 3000, {}, 1, true, 0, 2},
      {1, 13, EncodeDate(2023, 5, 5), 1, 2, 500},
  };
  for (const TCySlip& slip : may) AddSlip(slip);
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  dm->MakeWorkTables(-1, -1, EncodeDate(2022, 5, 1), End(2024, 4), 2);
  TVesmarScoreList sheets(true);
  dm->LoadScores(0, 9999, EncodeDate(2023, 5, 1), End(2023, 5), -1, &sheets);
  const TVesmarScore* sheet = sheets.FindByID(202305);
  ASSERT_NE(sheet, nullptr);
  const struct {
    const char16_t* Caption;
    double Value;
  } rows[] = {
      {u"総客数", 1},   {u"客数", 1},        {u"新規客数", 1},    {u"再来客数", 0},      {u"固定客数", 0},
      {u"指名客数", 0}, {u"紹介客数", 1},    {u"紹介客売上", 3000}, {u"技術売上", 6500}, {u"新規客売上", 2500},
      {u"指名客売上", 2000}, {u"総売上", 6500}, {u"客単価", 6500},
  };
  for (const auto& r : rows)
    EXPECT_NEAR(Figure(sheet, r.Caption), r.Value, 0.0001) << QString::fromUtf16(r.Caption).toStdString();
}

TEST_F(CompareLastYearDmTest, ConditionsOfTheAnalysisItems) {
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  const QString shopWhere = QStringLiteral("WHERE C.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND ");
  const struct {
    const char* Name;
    std::initializer_list<int> Targets, Omitted;
    bool IsOr, IsDouble;
    int Staff;
    QString Where;  // empty: no statement
  } rows[] = {
      {"OR with an exclusion", {2, 5}, {7}, true, false, 0,
       shopWhere + "((LargeTechCategory_02>=1) OR (LargeTechCategory_05>=1)) AND (((LargeTechCategory_07 IS NULL) OR "
                   "(LargeTechCategory_07=0) )) AND C.IsClaim=0"},
      {"OR joins two exclusions by OR", {2}, {5, 7}, true, false, 0,
       shopWhere + "((LargeTechCategory_02>=1)) AND (((LargeTechCategory_05 IS NULL) OR (LargeTechCategory_05=0) ) OR "
                   "((LargeTechCategory_07 IS NULL) OR (LargeTechCategory_07=0) )) AND C.IsClaim=0"},
      {"AND joins two exclusions by AND", {2}, {5, 7}, false, false, 0,
       shopWhere + "((LargeTechCategory_02>=1)) AND (((LargeTechCategory_05 IS NULL) OR (LargeTechCategory_05=0) ) AND "
                   "((LargeTechCategory_07 IS NULL) OR (LargeTechCategory_07=0) )) AND C.IsClaim=0"},
      {"2 or 14", {2, 14}, {}, true, false, 0, shopWhere + "((LargeTechCategory_02>=1)) AND C.IsClaim=0"},
      {"2 and 14: only 14 is left out", {2, 14}, {}, false, false, 0,
       shopWhere + "((LargeTechCategory_02>=1)) AND C.IsClaim=0"},
      {"14 alone", {14}, {}, true, false, 0, QString()},
      {"an exclusion without a column is left out", {2}, {14, 5}, false, false, 0,
       shopWhere + "((LargeTechCategory_02>=1)) AND (((LargeTechCategory_05 IS NULL) OR (LargeTechCategory_05=0) )) "
                   "AND C.IsClaim=0"},
      {"two lines each", {2, 5}, {}, false, true, 0,
       shopWhere + "((LargeTechCategory_02>=2) AND (LargeTechCategory_05>=2)) AND C.IsClaim=0"},
      {"staff: 2 and 14", {2, 14}, {}, false, false, 3,
       shopWhere + "((Cate_002>=1) AND (Cate_014>=1)) AND C.StaffID=3"},
      {"staff: 31 has no column", {2, 31}, {}, false, false, 3, shopWhere + "((Cate_002>=1)) AND C.StaffID=3"},
      {"shop: 1, 11 and 12 have columns, 0 has none", {0, 1, 11, 12}, {}, true, false, 0,
       shopWhere + "((LargeTechCategory_01>=1) OR (LargeTechCategory_11>=1) OR (LargeTechCategory_12>=1)) "
                   "AND C.IsClaim=0"},
      {"staff: 0 and 30 have columns", {0, 30}, {}, true, false, 3,
       shopWhere + "((Cate_000>=1) OR (Cate_030>=1)) AND C.StaffID=3"},
      {"staff member 1", {2}, {}, false, false, 1, shopWhere + "((Cate_002>=1)) AND C.StaffID=1"},
      {"no target", {}, {7}, false, false, 0, QString()},
  };
  int id = 0;
  for (const auto& r : rows) {
    TLargeCategoryAnalyzeItem* item = AddItem(++id, QString::fromLatin1(r.Name), r.Targets, r.Omitted, r.IsOr, r.IsDouble);
    const QStringList lines = dm->GetLargeCategoryCountSQL(item, r.Staff).split(QStringLiteral("\r\n"));
    if (r.Where.isEmpty()) {
      EXPECT_EQ(lines.join(u'|'), QString()) << r.Name;
      continue;
    }
    ASSERT_EQ(lines.size(), 4) << r.Name;
    EXPECT_EQ(lines[0], QStringLiteral("SELECT Y,M,COUNT(SlipID) AS CNT")) << r.Name;
    EXPECT_EQ(lines[1], r.Staff > 0 ? QStringLiteral("FROM \"~CompareLastYear_03.db\" C")
                                    : QStringLiteral("FROM \"~CompareLastYear_01.db\" C"))
        << r.Name;
    EXPECT_EQ(lines[2], r.Where) << r.Name;
    EXPECT_EQ(lines[3], QStringLiteral("GROUP BY Y, M")) << r.Name;
  }
  EXPECT_EQ(dm->GetLargeCategoryCountSQL(nullptr, 0), QString()) << "no item";
  EXPECT_TRUE(dm->GetLargeCategoryCountSQL(LargeCategoryAnalyzeItemList->First(), 3, 1)
                  .contains(QStringLiteral(" AND C.StaffID=3 AND C.Sexuality=1")));
}

// The month sums read in one pass from the copy's statement (the table not made yet) are
// those of the copied table: every figure of every sheet, with the items, for both years,
// one shop, the sex filters and the shop list's two months.
TEST_F(CompareLastYearDmTest, TheSumsWithoutTheCopyAreThoseOfTheTable) {
  AddItem(1, QStringLiteral("カット"), {2});
  AddItem(2, QStringLiteral("パーマ除くカット"), {2}, {5});
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  const auto sheets = [dm](int firstShop, int lastShop, TDateTime start, TDateTime end) {
    TVesmarScoreList list(true);
    dm->LoadScores(firstShop, lastShop, start, end, -1, &list);
    QStringList out;
    for (const TVesmarScore* sheet : list)
      for (const TVesmarGeneralItem* item : *sheet->Items())
        out << QStringLiteral("%1 %2=%3").arg(sheet->ID()).arg(item->GetCaption()).arg(item->GetAsFloat());
    return out;
  };
  // A month whose first slip lies on the first day asked for, or whose last slip on the last
  // day, lies wholly inside the dates: it is answered from the sums, without the copy.
  const auto copied = [this] {
    return Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master WHERE name='~CompareLastYear_01'")).toInt();
  };
  dm->MakeWorkTables(-1, -1, EncodeDate(2022, 4, 1), End(2024, 3), 2);
  const QStringList edges = sheets(0, 9999, EncodeDate(2023, 6, 1), EncodeDate(2024, 2, 29));
  EXPECT_EQ(copied(), 0) << edges.join(u'\n').toStdString();
  EXPECT_TRUE(edges.contains(QStringLiteral("202402 技術売上=8000"))) << edges.join(u'\n').toStdString();
  const struct {
    const char* Name;
    int Sex, FirstShop, LastShop;
    bool ShopList;
  } cases[] = {{"every shop", 2, 0, 9999, false}, {"shop 1", 2, 1, 1, false}, {"female", 1, 0, 9999, false},
               {"male, shop 1", 0, 1, 1, false}, {"shop list", 2, 1, 1, true}};
  for (const auto& c : cases) {
    QStringList before, after;
    for (const bool copied : {false, true}) {
      if (c.ShopList)
        dm->MakeMonthWorkTables(EncodeDate(2023, 4, 1), c.Sex);
      else
        dm->MakeWorkTables(-1, -1, EncodeDate(2022, 4, 1), End(2024, 3), c.Sex);
      if (copied) dm->EnsureSlipTable();
      QStringList& got = copied ? after : before;
      got << sheets(c.FirstShop, c.LastShop, EncodeDate(2023, 4, 1), c.ShopList ? End(2023, 4) : End(2024, 3));
      got << sheets(c.FirstShop, c.LastShop, EncodeDate(2022, 4, 1), c.ShopList ? End(2022, 4) : End(2023, 3));
    }
    EXPECT_FALSE(before.isEmpty()) << c.Name;
    EXPECT_EQ(before, after) << c.Name;
  }
  // A request that cuts a month copies the table and sums it for the dates alone.
  dm->MakeWorkTables(-1, -1, EncodeDate(2022, 4, 1), End(2024, 3), 2);
  const QStringList cut = sheets(0, 9999, EncodeDate(2023, 4, 6), End(2024, 3));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~CompareLastYear_01\"")).toInt(), 9);
  EXPECT_TRUE(cut.contains(QStringLiteral("202304 技術売上=12000"))) << cut.join(u'\n').toStdString();
}

// The page's load copies the slips of its months and of the same months a year before: the
// months between them stay out while the range is shorter than a year, for the shops and for
// a staff member, and the sheets of both years are those of the whole span.
TEST_F(CompareLastYearDmTest, AYearLoadReadsItsTwoRangesOnly) {
  AddSlip({1, 10, EncodeDate(2023, 3, 15), 2, 1, 2500, {}, 1, false, 0, 1, 1, {{2, 1}}});
  AddItem(1, QStringLiteral("カット"), {2});
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  const auto sheets = [dm](int staff, TDateTime first, TDateTime end) {
    QStringList out;
    for (const auto& [start, last] : {std::pair{first, end}, std::pair{IncYear(first, -1), End(YearOf(end) - 1, MonthOf(end))}}) {
      TVesmarScoreList list(true);
      dm->LoadScores(0, 9999, start, last, staff, &list);
      for (const TVesmarScore* sheet : list)
        for (const TVesmarGeneralItem* item : *sheet->Items())
          out << QStringLiteral("%1 %2=%3").arg(sheet->ID()).arg(item->GetCaption()).arg(item->GetAsFloat());
    }
    return out;
  };
  const auto count = [this](const char* table) {
    return Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"%1\"").arg(QLatin1String(table))).toInt();
  };
  const struct {
    const char* Name;
    TDateTime First, End;
    int Slips, StaffVisits;  // in the work tables: every shop's slips, staff 1's visit types
  } cases[] = {
      {"one month", EncodeDate(2023, 4, 1), End(2023, 4), 6, 3},         // 2022/04 and 2023/04
      {"eleven months", EncodeDate(2023, 4, 1), End(2024, 2), 9, 6},     // not 2023/03
      {"twelve months", EncodeDate(2023, 3, 1), End(2024, 2), 10, 7},    // the two years meet
      {"thirteen months", EncodeDate(2023, 3, 1), End(2024, 3), 10, 7},  // they overlap
  };
  for (const auto& c : cases)
    for (const int staff : {-1, 1}) {
      const QString name = QStringLiteral("%1, staff %2").arg(QLatin1String(c.Name)).arg(staff);
      dm->MakeYearWorkTables(staff, c.First, c.End, 2);
      const QStringList year = sheets(staff, c.First, c.End);
      dm->EnsureSlipTable();
      EXPECT_EQ(count("~CompareLastYear_01"), c.Slips) << name.toStdString();
      if (staff > 0) {
        EXPECT_EQ(count("~CompareLastYear_02"), c.StaffVisits) << name.toStdString();
        EXPECT_FALSE(dm->NeedsStaffTables(c.First, c.End, 2)) << name.toStdString();
        EXPECT_EQ(dm->NeedsStaffTables(IncYear(c.First, -1), c.End, 2), c.StaffVisits < 7) << name.toStdString();
      }
      dm->MakeWorkTables(-1, staff, IncYear(c.First, -1), c.End, 2);
      EXPECT_FALSE(year.isEmpty()) << name.toStdString();
      EXPECT_EQ(year, sheets(staff, c.First, c.End)) << name.toStdString();
    }
}

TEST_F(CompareLastYearDmTest, SharesAndCountsOfTheItemsOnTheSheets) {
  AddItem(1, QStringLiteral("カット"), {2});
  AddItem(2, QStringLiteral("パーマ"), {5}, {}, false, true);
  AddItem(3, QStringLiteral("なし"), {14});
  // September 2023: one customer, with category 2.
  AddSlip({1, 10, EncodeDate(2023, 9, 3), 1, 1, 4000, 1, 1, false, 0, {}, {}, {{2, 1}}});
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  dm->MakeWorkTables(-1, -1, EncodeDate(2022, 4, 1), End(2024, 3), 2);
  TVesmarScoreList list(true);
  dm->LoadScores(0, 9999, EncodeDate(2023, 4, 1), End(2024, 3), -1, &list);
  // April 2023: three technique customers; category 2 on slip 3 (slip 5 is a claim), two
  // lines of category 5 on slip 3 only.
  const TVesmarScore* april = list.FindByID(202304);
  ASSERT_NE(april, nullptr);
  const TVesmarGeneralItem* share = april->Items()->FindByCaption(QStringLiteral("カット比率"));
  ASSERT_NE(share, nullptr);
  EXPECT_EQ(share->ID(), 201);
  EXPECT_TRUE(share->IsRate);
  EXPECT_EQ(share->GetDisplayText(), QStringLiteral("33.3%"));
  EXPECT_EQ(FOUND(april->Items()->FindByCaption(QStringLiteral("カット")))->ID(), 221);
  EXPECT_DOUBLE_EQ(Figure(april, u"カット"), 1);
  EXPECT_DOUBLE_EQ(Figure(april, u"パーマ"), 1);
  EXPECT_EQ(april->GetText(QStringLiteral("パーマ比率")), QStringLiteral("33.3%"));
  EXPECT_EQ(april->Items()->FindByCaption(QStringLiteral("なし比率")), nullptr) << "no column: no figures";
  // A month of one customer has its share too.
  EXPECT_EQ(FOUND(list.FindByID(202309))->GetText(QStringLiteral("カット比率")), QStringLiteral("100.0%"));
  // June: a claim slip only, which no item counts: neither a share nor a count of 0.
  EXPECT_EQ(FOUND(list.FindByID(202306))->Items()->FindByCaption(QStringLiteral("カット比率")), nullptr);
  EXPECT_EQ(FOUND(list.FindByID(202306))->Items()->FindByCaption(QStringLiteral("カット")), nullptr);
}

// The shop level's month sums are read again when the analysis items change; a month whose
// item met a slip without technique customers has the count and no share.
TEST_F(CompareLastYearDmTest, TheMonthSumsFollowAChangeOfTheItems) {
  AddSlip({1, 11, EncodeDate(2023, 10, 2), 2, 1, 0, {}, 1, false, 500, {}, {}, {{2, 1}}});
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  dm->MakeWorkTables(-1, -1, EncodeDate(2022, 4, 1), End(2024, 3), 2);
  TVesmarScoreList list(true);
  dm->LoadScores(0, 9999, EncodeDate(2023, 4, 1), End(2024, 3), -1, &list);
  EXPECT_EQ(FOUND(list.FindByID(202304))->Items()->FindByCaption(QStringLiteral("カット")), nullptr);
  AddItem(1, QStringLiteral("カット"), {2});
  dm->LoadScores(0, 9999, EncodeDate(2023, 4, 1), End(2024, 3), -1, &list);
  EXPECT_DOUBLE_EQ(Figure(FOUND(list.FindByID(202304)), u"カット"), 1);
  const TVesmarScore* october = FOUND(list.FindByID(202310));
  EXPECT_DOUBLE_EQ(Figure(october, u"客数"), 0);
  EXPECT_DOUBLE_EQ(Figure(october, u"カット"), 1);
  EXPECT_EQ(october->Items()->FindByCaption(QStringLiteral("カット比率")), nullptr) << "no share of 0 customers";
}

TEST_F(CompareLastYearDmTest, StaffTablesAreReusedInsideTheirSpan) {
  AddItem(1, QStringLiteral("カット"), {2});
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  TDModuleTechAnalyze* tech = GetDModuleTechAnalyze();
  const TDateTime from = EncodeDate(2022, 4, 1), to = End(2024, 3);
  const struct {
    const char* Step;
    TDateTime Start, End;
    int Sex;
    bool OtherPageFirst;
    bool Builds;
  } steps[] = {
      {"first request", from, to, 2, false, true},
      {"inside the span, same sex", EncodeDate(2023, 4, 1), End(2024, 3), 2, false, false},
      {"the same span", from, to, 2, false, false},
      {"a wider span", EncodeDate(2022, 3, 1), to, 2, false, true},
      {"another sex", from, to, 1, false, true},
      {"another page rebuilt the technique table: the staff tables are the module's own", from, to, 1, true, false},
      {"after that, inside again", from, to, 1, false, false},
  };
  for (const auto& s : steps) {
    if (s.OtherPageFirst) tech->MakeSlipLargeCategoryTable(1, 1, from, to);
    const int before = dm->StaffBuilds();
    dm->MakeWorkTables(-1, 1, s.Start, s.End, s.Sex);
    EXPECT_EQ(dm->StaffBuilds() != before, s.Builds) << s.Step;
  }
  // The wait window around the builds: not to be cancelled, closed when done.
  EXPECT_EQ(dm->WaitDialog.Caption, QStringLiteral("しばらくお待ちください..."));
  EXPECT_EQ(dm->WaitDialog.Msg, QStringLiteral("ただいま処理中です。しばらくお待ちください...\r\nこの処理には数分かかる場合があります。"));
  EXPECT_FALSE(dm->WaitDialog.AllowAbort);
  EXPECT_EQ(dm->WaitDialog.WaitType(), wtAnimation);
  EXPECT_FALSE(dm->WaitDialog.Showing());
  EXPECT_FALSE(dm->NeedsStaffTables(from, to, 1));
  EXPECT_TRUE(dm->NeedsStaffTables(from, to + 1, 1));
  EXPECT_TRUE(dm->NeedsStaffTables(from - 1, to, 1));

  // Staff 1, both sexes: April 2023 holds slips 3 and 5 (the claim); slip 4 was introduced
  // by staff 1.
  dm->MakeWorkTables(-1, 1, from, to, 2);
  TVesmarScoreList list(true);
  dm->LoadScores(0, 9999, EncodeDate(2023, 4, 1), End(2024, 3), 1, &list);
  std::vector<int> months;
  for (const TVesmarScore* s : list) months.push_back(s->ID());
  EXPECT_EQ(months, (std::vector<int>{202304, 202306, 202402})) << "this year's months only";
  const TVesmarScore* april = list.FindByID(202304);
  ASSERT_NE(april, nullptr);
  const struct {
    const char16_t* Caption;
    double Value;
  } rows[] = {{u"総客数", 1},     {u"客数", 1},     {u"新規客数", 1},      {u"紹介客数", 1}, {u"紹介客売上", 3000},
              {u"技術売上", 7000}, {u"客単価", 7000}, {u"指名客売上", 5000}, {u"カット", 1}};
  for (const auto& r : rows)
    EXPECT_NEAR(Figure(april, r.Caption), r.Value, 0.0001) << QString::fromUtf16(r.Caption).toStdString();
  // Another member over the same tables has his own months (slip 2 of April 2022, slip 4).
  dm->LoadScores(0, 9999, from, to, 2, &list);
  months.clear();
  for (const TVesmarScore* s : list) months.push_back(s->ID());
  EXPECT_EQ(months, (std::vector<int>{202204, 202304}));
  EXPECT_DOUBLE_EQ(Figure(list.FindByID(202304), u"技術売上"), 3000);
  // Male only: staff 1 has the February slips and no April one.
  dm->MakeWorkTables(-1, 1, from, to, 0);
  dm->LoadScores(0, 9999, EncodeDate(2022, 4, 1), End(2024, 3), 1, &list);
  std::vector<int> ids;
  for (const TVesmarScore* s : list) ids.push_back(s->ID());
  EXPECT_EQ(ids, (std::vector<int>{202302, 202402}));
  EXPECT_DOUBLE_EQ(Figure(list.First(), u"客数"), 0) << "no technique lines in a large category";
}

// A member's item counts his technique visits of its category, not his others.
TEST_F(CompareLastYearDmTest, AStaffMembersItemCountsItsCategoryOnly) {
  AddItem(1, QStringLiteral("カット"), {2});
  AddSlip({1, 10, EncodeDate(2023, 4, 20), 1, 1, 3000, {}, 1, false, 0, {}, {}, {{5, 1}}});
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  dm->MakeWorkTables(-1, 1, EncodeDate(2022, 4, 1), End(2024, 3), 2);
  TVesmarScoreList list(true);
  dm->LoadScores(0, 9999, EncodeDate(2023, 4, 1), End(2024, 3), 1, &list);
  const TVesmarScore* april = FOUND(list.FindByID(202304));
  EXPECT_DOUBLE_EQ(Figure(april, u"客数"), 2);
  EXPECT_DOUBLE_EQ(Figure(april, u"カット"), 1);
}

// The staff tables hold the visit types of the members asked for: a second member over the
// same span is added without building the tables anew, and after a build for a wider span the
// member asked for before is added again on his next request.
TEST_F(CompareLastYearDmTest, StaffTablesTakeEachMemberAskedFor) {
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  const TDateTime from = EncodeDate(2022, 4, 1), to = End(2024, 3);
  TVesmarScoreList list(true);
  const auto months = [&](int staff, TDateTime start) {
    dm->LoadScores(0, 9999, start, to, staff, &list);
    std::vector<int> ids;
    for (const TVesmarScore* s : list) ids.push_back(s->ID());
    return ids;
  };
  const std::vector<int> staff1{202204, 202302, 202304, 202306, 202402}, staff2{202204, 202304};
  const int none = dm->StaffBuilds();
  dm->MakeWorkTables(-1, 0, from, to, 2);
  EXPECT_EQ(dm->StaffBuilds(), none) << "staff ID 0 is the shop level: no staff tables";
  EXPECT_EQ(months(0, from), (std::vector<int>{202204, 202302, 202304, 202306, 202402})) << "and the shops' sheets";
  EXPECT_DOUBLE_EQ(Figure(list.FindByID(202304), u"技術売上"), 17000) << "of both shops";
  dm->MakeWorkTables(-1, 1, from, to, 2);
  const int built = dm->StaffBuilds();
  EXPECT_NE(built, none);
  dm->MakeWorkTables(-1, 2, from, to, 2);
  EXPECT_EQ(dm->StaffBuilds(), built) << "the second member is added to the tables";
  EXPECT_EQ(months(2, from), staff2);
  EXPECT_EQ(months(1, from), staff1);
  EXPECT_DOUBLE_EQ(Figure(list.FindByID(202304), u"技術売上"), 7000) << "staff 1's rows once, not twice";

  dm->MakeWorkTables(-1, 1, EncodeDate(2022, 3, 1), to, 2);
  EXPECT_NE(dm->StaffBuilds(), built);
  EXPECT_EQ(months(1, from), staff1);
  EXPECT_EQ(months(2, from), staff2) << "added again over the new tables";
  EXPECT_EQ(months(3, from), (std::vector<int>{202304})) << "a member of shop 2, asked for through the sheets alone";
}

// Slip 4 of April 2023 was served by staff 2 and introduced by staff 1: whichever of them is
// asked for first, each counts it once, staff 2 among his technique customers and staff 1
// among his introductions.
TEST_F(CompareLastYearDmTest, ASlipOfTwoMembersCountsForEachOnce) {
  const TDateTime from = EncodeDate(2022, 4, 1), to = End(2024, 3);
  // 客数, 紹介客数 and 紹介客売上 of April 2023.
  const std::map<int, std::vector<double>> expected{{1, {1, 1, 3000}}, {2, {1, 0, 0}}};
  for (const std::vector<int>& order : {std::vector<int>{1, 2, 1}, std::vector<int>{2, 1, 2}}) {
    ResetDataModules();
    TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
    for (int staff : order) {
      dm->MakeWorkTables(-1, staff, from, to, 2);
      TVesmarScoreList list(true);
      dm->LoadScores(0, 9999, EncodeDate(2023, 4, 1), to, staff, &list);
      const TVesmarScore* april = FOUND(list.FindByID(202304));
      EXPECT_EQ((std::vector<double>{Figure(april, u"客数"), Figure(april, u"紹介客数"), Figure(april, u"紹介客売上")}),
                expected.at(staff))
          << "staff " << staff << " after " << order[0];
    }
    EXPECT_EQ(dm->StaffBuilds(), 1);
  }
}

// The staff table takes the technique table's categories 1 to 30: a line of 30 is in it, 31
// has no column.
TEST_F(CompareLastYearDmTest, TheStaffTableHoldsCategories1To30) {
  AddSlip({1, 10, EncodeDate(2023, 4, 20), 1, 1, 3000});
  int no = 0;
  for (int category : {1, 30, 31})
    Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, Status, TechID, SalesWithoutTax, CategoryID, "
                        "LargeCategoryID, VisitTypeID, StaffID, \"Date\") VALUES (1, 10, ?, 3, 1, 1000, 1, ?, 1, 1, ?)"),
         {++no, category, EncodeDate(2023, 4, 20)});
  GetDModuleCompareLastYear()->MakeWorkTables(-1, 1, EncodeDate(2022, 4, 1), End(2024, 3), 2);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT LargeTechCategory_01 || ',' || LargeTechCategory_30 FROM "
                                            "temp.\"~CompareLastYear_02\" WHERE SlipID = 10"))
                .toString(),
            QStringLiteral("1,1"));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('~CompareLastYear_02', 'temp') "
                                            "WHERE name LIKE 'LargeTechCategory%'"))
                .toInt(),
            30);
}

// A visit type is a technique customer by its lines of the large categories 0 to 36: slip 11's
// one line of 37 makes it none (neither staff 1's customer nor staff 2's introduction), slip
// 12's line of 36 does.
TEST_F(CompareLastYearDmTest, TechniqueCustomersHaveLinesOfCategories0To36) {
  AddSlip({1, 11, EncodeDate(2023, 4, 21), 2, 1, 700, {}, 1, false, 0, 1, 2});
  AddSlip({1, 12, EncodeDate(2023, 4, 22), 2, 1, 1000, {}, 1, false, 0, 1, 2});
  for (const auto& [slip, category] : {std::pair{11, 37}, std::pair{12, 36}})
    Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, Status, TechID, SalesWithoutTax, CategoryID, "
                        "LargeCategoryID, VisitTypeID, StaffID, \"Date\") VALUES (1, ?, 1, 3, 1, ?, 1, ?, 1, 1, ?)"),
         {slip, slip == 11 ? 700 : 1000, category, EncodeDate(2023, 4, 20 + slip - 10)});
  TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
  TVesmarScoreList list(true);
  const auto april = [&](int staff) {
    dm->MakeWorkTables(-1, staff, EncodeDate(2022, 4, 1), End(2024, 3), 2);
    dm->LoadScores(0, 9999, EncodeDate(2023, 4, 1), End(2024, 3), staff, &list);
    return FOUND(list.FindByID(202304));
  };
  EXPECT_DOUBLE_EQ(Figure(april(1), u"客数"), 2) << "slips 3 and 12";
  const TVesmarScore* second = april(2);
  EXPECT_DOUBLE_EQ(Figure(second, u"紹介客数"), 1) << "slip 12";
  EXPECT_DOUBLE_EQ(Figure(second, u"紹介客売上"), 1000);
}

}  // namespace
}  // namespace vesmar::test
