// The Solvane staff results sheet and the Tarvik monthly staff sheet over a real data folder
// with two shops, a staff member who left, staff of the other shop and new customers whose
// return month lies four months before the sheet's month.
#include "shopreports/solvane/VesmarAnalyzeForSolvaneDm.h"
#include "shopreports/solvane/VesmarAnalyzeForSolvaneFm.h"
#include "shopreports/tarvik/VesmarAnalyzeForTarvikDm.h"
#include "shopreports/tarvik/VesmarAnalyzeForTarvikFm.h"

#include "platform/db/DbError.h"
#include "shopreports/ShopReportFixture.h"
#include "shopreports/SheetTestText.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"

#include <QComboBox>
#include <QListWidget>

#include <algorithm>

namespace vesmar::test {
namespace {

TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day); }

class StaffSheetFolder : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_R.db", "Slip_Ap.db", "Shop.db", "Customer.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    Exec(QStringLiteral("DELETE FROM Shop"));
    Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName) VALUES (1, '本店'), (2, '二号店')"));
  }

  struct TSlipR {
    int Shop, Slip;
    TDateTime Date;
    int Staff, Customer = 0;
    int Sex = 1;  // 0 male, 1 female, 2 unknown
    int Tech = 0, Item = 0, TechCount = 1;
    bool Claim = false;
    int CustomerType = 2, Introduced = 0;
    int Perm = 0, Color = 0, Treatment = 0;
  };
  void AddSlipR(const TSlipR& s) {
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", StaffID, CustomerShopID, CustomerID, "
                        "Sexuality, TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, TechCount, IsClaim, "
                        "IsShopCustomer, CustomerTypeID, IntroducedStaffID, LargeTechCategory_03, LargeTechCategory_02, "
                        "LargeTechCategory_04) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.Date, s.Staff, s.Shop, s.Customer, s.Sex, s.Tech, s.Item, s.Tech + s.Item, s.TechCount,
          s.Claim ? 1 : 0, s.CustomerType, s.Introduced, s.Perm, s.Color, s.Treatment});
  }
  struct TVisit {
    int Shop, Slip;
    TDateTime Date;
    int Customer, Staff, CustomerType = 2;
    QVariant Named = {};
    int Tech = 0;
    bool Claim = false, ShopCustomer = false;
  };
  void AddVisitV(const TVisit& v) {
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "StaffID, NamedStaffID, CustomerTypeID, IsClaim, IsShopCustomer, TechSalesWithoutTax) "
                        "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {v.Shop, v.Slip, v.Date, v.Shop, v.Customer, v.Staff, v.Named, v.CustomerType, v.Claim ? 1 : 0,
          v.ShopCustomer ? 1 : 0, v.Tech});
  }
  void AddApproach(int slip, TDateTime date, int staff, int itemType, int sales) {
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, StaffID, ApCount, ApSales, \"Date\") "
                        "VALUES (1, ?, ?, ?, 1, ?, ?)"),
         {slip, itemType, staff, sales, date});
  }
  // The page, kept for the end of the test once however often it is asked for.
  template <class T>
  T* KeepOnce(T* page) {
    if (std::find(Pages.begin(), Pages.end(), page) == Pages.end()) Keep(page);
    return page;
  }
  static QStringList Rows(const TStringGrid* grid, int from = 0) {
    QStringList rows;
    for (int r = from; r < grid->RowCount(); ++r) rows << grid->Rows(r).join(u'|');
    return rows;
  }
};

// ---- Solvane ----------------------------------------------------------------------------------

class SolvaneSheet : public StaffSheetFolder {
 protected:
  void SetUp() override {
    StaffSheetFolder::SetUp();
    AddStaffRow(1, 1, 0, QStringLiteral("山田"), QStringLiteral("花子"));
    AddStaffRow(2, 1, 0, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    AddStaffRow(3, 1, 1, QStringLiteral("鈴木"), QStringLiteral("退職"));
    AddStaffRow(5, 2, 0, QStringLiteral("田中"), QStringLiteral("二店"));
    AddStaffRow(1000, 1, 0, QStringLiteral("千"), QStringLiteral("番"));
    AddStaffRow(6, 2, 0, QStringLiteral("無"), QStringLiteral("二店"));  // another shop, no figures
    AddMasterStaff(3, QStringLiteral("鈴木"), QStringLiteral("退職"));
    AddMasterStaff(5, QStringLiteral("田中"), QStringLiteral("二店"));
    // March at shop 1. Staff 1: a new lady with a perm, a man with colour, a lady's claim,
    // a lady's retail-only slip and a treatment for a customer of unknown sex (counted as a
    // man, never twice as a lady).
    AddSlipR({1, 1, Day(2024, 3, 2), 1, 11, 1, 10000, 2000, 1, false, 1, 0, 1});
    AddSlipR({1, 2, Day(2024, 3, 3), 1, 12, 0, 6000, 0, 1, false, 2, 0, 0, 1});
    AddSlipR({1, 3, Day(2024, 3, 4), 1, 13, 1, 1000, 0, 1, true});
    AddSlipR({1, 4, Day(2024, 3, 5), 1, 14, 1, 0, 3000, 0});
    AddSlipR({1, 5, Day(2024, 3, 6), 1, 15, 2, 4000, 0, 1, false, 2, 0, 0, 0, 1});
    // The member who left served a new lady introduced by staff 1; an unknown ID sold
    // retail to a man; shop 2 and April stay out.
    AddSlipR({1, 6, Day(2024, 3, 7), 3, 16, 1, 5000, 0, 1, false, 1, 1});
    AddSlipR({1, 7, Day(2024, 3, 8), 77, 17, 0, 0, 1500, 0});
    AddSlipR({2, 8, Day(2024, 3, 9), 5, 18, 1, 9000, 0, 1});
    AddSlipR({1, 9, Day(2024, 4, 1), 1, 11, 1, 9000, 0, 1, false, 2, 1});  // introduced after the period
    AddSlipR({1, 10, Day(2024, 3, 10), 0, 19, 1, 800, 0, 1});                // no staff member: no row
    // Staff 1000 sold 1,000 one-yen retail slips to men.
    Exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                        "INSERT INTO Slip_R (ShopID, SlipID, \"Date\", StaffID, CustomerShopID, CustomerID, Sexuality, "
                        "TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, TechCount, IsClaim, "
                        "IsShopCustomer, CustomerTypeID) SELECT 1, 1000 + i, ?, 1000, 1, 2000 + i, 0, 0, 1, 1, 0, 0, 0, 2 "
                        "FROM n"),
         {Day(2024, 3, 20)});
    // November 2023, the return month of March: staff 1 has two new customers (one came
    // back) and a returning one who came back; staff 5 of shop 2 a new one who came back.
    AddVisitV({1, 101, Day(2023, 11, 5), 500, 1, 1});
    AddVisitV({1, 102, Day(2023, 12, 1), 500, 2});
    AddVisitV({1, 103, Day(2023, 11, 6), 501, 1, 1});
    AddVisitV({1, 104, Day(2023, 11, 7), 502, 1, 2});
    AddVisitV({1, 105, Day(2024, 1, 10), 502, 2});
    AddVisitV({2, 106, Day(2023, 11, 10), 600, 5, 1});
    AddVisitV({2, 107, Day(2024, 2, 1), 600, 5});
  }
  TFormAnalyzeForSolvane* Open(uint8_t taxType = 0) {
    TFormAnalyzeForSolvane* page = KeepOnce(GetFormAnalyzeForSolvane());
    page->SetTaxType(taxType);
    page->SetShop(ShopList->FindByID(1));
    page->SetTerm(Day(2024, 3, 1), Day(2024, 3, 31));
    return page;
  }
};

const char* const kSolvaneHeading =
    "ID|担当者|技術売上|店販売上|総売上|技術客数|総客数|技術単価|総単価|M技術売上|M総売上|M技術客数|M総客数|M技術単価|"
    "M総単価|L技術売上|L総売上|L技術客数|L総客数|L技術単価|L総単価|新規客数|紹介客数|新規再来率|総再来率|Mパーマ比率|"
    "Lパーマ比率|Mカラー比率|Lカラー比率|Mトリート比率|Lトリート比率";
const char* const kSolvaneNoRates = "0.0%|0.0%|0.0%|0.0%|0.0%|0.0%";

TEST_F(SolvaneSheet, OneRowPerStaffMemberWithTheSplitByTheCustomersSex) {
  TFormAnalyzeForSolvane* page = Open();
  const QString zeros = QStringLiteral("0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0.0%|0.0%|") + kSolvaneNoRates;
  EXPECT_EQ(Lines(Rows(page->GridData)),
            Lines({QString::fromUtf8(kSolvaneHeading),
                   QStringLiteral("1|山田 花子|21,000|5,000|26,000|3|4|7,000|6,500|10,000|10,000|2|2|5,000|5,000|"
                                  "11,000|16,000|1|2|11,000|8,000|1|1|50.0%|66.7%|0.0%|100.0%|50.0%|0.0%|50.0%|0.0%"),
                   QStringLiteral("2|佐藤 一郎|") + zeros,
                   QStringLiteral("3|鈴木 退職|5,000|0|5,000|1|1|5,000|5,000|0|0|0|0|0|0|5,000|5,000|1|1|5,000|5,000|"
                                  "1|0|0.0%|0.0%|") + kSolvaneNoRates,
                   QStringLiteral("5|田中 二店|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|100.0%|100.0%|") +
                       kSolvaneNoRates,
                   QStringLiteral("77|77|0|1,500|1,500|0|1|0|1,500|0|1,500|0|1|0|1,500|0|0|0|0|0|0|0|0|0.0%|0.0%|") +
                       kSolvaneNoRates,
                   QStringLiteral("1,000|千 番|0|1,000|1,000|0|1,000|0|1|0|1,000|0|1,000|0|1|0|0|0|0|0|0|0|0|"
                                  "0.0%|0.0%|") + kSolvaneNoRates,
                   // Sums; the unit prices and rates the mean of the values above 0.
                   QStringLiteral("|合計|26,000|7,500|33,500|4|1,006|6,000|3,250|10,000|12,500|2|1,003|5,000|2,167|"
                                  "16,000|21,000|2|3|8,000|6,500|2|1|75.0%|83.3%|-|100.0%|50.0%|-|50.0%|-")}));
  EXPECT_EQ(page->GridData->FixedCols(), 2);
  EXPECT_EQ(page->GridData->ColWidths(0), 32);
  EXPECT_EQ(page->GridData->ColWidths(1), 100);
  TMemDataSet& set = GetDModuleAnalyzeForSolvane()->CDSStaff;
  ASSERT_TRUE(set.Locate(QStringLiteral("ID"), 1));
  EXPECT_EQ(set.FieldByName(QStringLiteral("クレーム数")).AsInteger(), 1);
  EXPECT_DOUBLE_EQ(set.FieldByName(QStringLiteral("再来固定率")).AsFloat(), 100.0);
  EXPECT_EQ(set.FieldByName(QStringLiteral("Mトリート客数")).AsInteger(), 1);
  EXPECT_FALSE(set.FieldByName(QStringLiteral("クレーム数")).Visible);
  // Without technical slips a ratio is 0, not a division by zero.
  ASSERT_TRUE(set.Locate(QStringLiteral("ID"), 2));
  for (const char* ratio : {"Mパーマ比率", "Lトリート比率"})
    EXPECT_EQ(set.FieldByName(QString::fromUtf8(ratio)).AsFloat(), 0.0) << ratio;
}

// The amounts follow the tax display only where it differs from how the period was entered
// (the installation enters without tax at 10 %).
TEST_F(SolvaneSheet, TheTaxDisplayConvertsTheAmountsOnlyWhenItDiffersFromTheEnteredType) {
  const struct {
    uint8_t Display;
    const char* Staff1;
  } cases[] = {{0, "1|山田 花子|21,000|5,000|26,000|3|4|7,000|6,500"},
               {1, "1|山田 花子|21,000|5,000|26,000|3|4|7,000|6,500"},
               {2, "1|山田 花子|23,100|5,500|28,600|3|4|7,700|7,150"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Display);
    TFormAnalyzeForSolvane* page = Open(c.Display);
    page->RunLoadData();
    ASSERT_EQ(page->PeriodTaxType, 1);
    EXPECT_EQ(Text(page->GridData->Rows(1).mid(0, 9).join(u'|')), c.Staff1);
    EXPECT_EQ(Text(page->GridData->Cells(19, 1)), c.Display == 2 ? "12,100" : "11,000");
  }
  // A period entered with tax: no display, or the display with tax, keeps the sums; the
  // display without tax takes the tax out.
  SetPeriodTaxLookup([](int, int, TDateTime, TDateTime, uint8_t, uint8_t& type, double& rate) {
    type = 2;
    rate = 0.1;
    return true;
  });
  struct TLookupReset {
    ~TLookupReset() { SetPeriodTaxLookup({}); }
  } reset;
  for (const uint8_t display : {2, 0, 1}) {
    SCOPED_TRACE(display);
    TFormAnalyzeForSolvane* page = Open(display);
    page->SetTerm(Day(2024, 3, 1), Day(2024, 3, 31));
    if (display == 2) {
      ASSERT_EQ(page->PeriodTaxType, 2);
    }
    if (display == 1)
      EXPECT_NE(Text(page->GridData->Cells(2, 1)), "21,000");
    else
      EXPECT_EQ(Text(page->GridData->Cells(2, 1)), "21,000");
  }
}

TEST_F(SolvaneSheet, WithoutStaffOneEmptyRowAndATotalsRowOfZerosAndDashes) {
  Exec(QStringLiteral("DELETE FROM Staff"));
  Exec(QStringLiteral("DELETE FROM Slip_R"));
  Exec(QStringLiteral("DELETE FROM Slip_V"));
  TFormAnalyzeForSolvane* page = Open();
  ASSERT_EQ(page->GridData->RowCount(), 3);
  EXPECT_EQ(Text(page->GridData->Rows(1).join(QString())), "");
  const QStringList totals = page->GridData->Rows(2);
  EXPECT_EQ(Text(totals[1]), "合計");
  for (int col = 2; col < totals.size(); ++col) {
    const QString heading = page->GridData->Cells(col, 0);
    const bool mean = heading.contains(QStringLiteral("単価")) || heading.contains(u'率');
    EXPECT_EQ(Text(totals[col]), mean ? "-" : "0") << Text(heading);
  }
}

// The chooser lists every column; closing it applies and stores the choice, and the CSV file
// leaves the hidden columns out.
TEST_F(SolvaneSheet, TheColumnChooserStoresTheShownColumnsAndHidesTheOthers) {
  TFormAnalyzeForSolvane* page = Open();
  const int columns = page->GridData->ColCount();
  ASSERT_EQ(columns, 31);
  ASSERT_EQ(page->CLBoxField->count(), columns);
  for (int col = 2; col < columns; ++col) EXPECT_GT(page->GridData->ColWidths(col), 0) << col;
  EXPECT_FALSE(page->FieldPanelOpen());
  // The ID and the name cannot be unchecked.
  for (int i : {0, 1}) EXPECT_FALSE(page->CLBoxField->item(i)->flags() & Qt::ItemIsUserCheckable) << i;
  EXPECT_TRUE(page->CLBoxField->item(2)->flags() & Qt::ItemIsUserCheckable);

  // Closed once without a change: every column, 0 and 1 included.
  page->ButtonSelectFields->Click();
  EXPECT_TRUE(page->FieldPanelOpen());
  page->ButtonCloseFields1->Click();
  EXPECT_FALSE(page->FieldPanelOpen());
  QStringList all;
  for (int col = 0; col < columns; ++col) all << QString::number(col);
  EXPECT_EQ(Text(Environment->Original_13.DisplayCols), Text(all.join(u',')));

  // 店販売上 (3) unchecked: a check alone changes nothing until the chooser closes.
  page->ButtonSelectFields->Click();
  page->CLBoxField->item(3)->setCheckState(Qt::Unchecked);
  page->CLBoxField->item(0)->setCheckState(Qt::Unchecked);  // fixed: stays listed
  EXPECT_GT(page->GridData->ColWidths(3), 0);
  page->ButtonSelectFields->Click();
  EXPECT_EQ(page->GridData->ColWidths(3), -1);
  all.removeAt(3);
  EXPECT_EQ(Text(Environment->Original_13.DisplayCols), Text(all.join(u',')));
  EXPECT_TRUE(FromCp932(ReadBytes(Folder.File(QStringLiteral("Vesmar_J.ini")))).contains(QStringLiteral("DisplayCols=") + all.join(u',')));

  // Read again at the next load; the totals still cover the hidden column.
  page->RunLoadData();
  EXPECT_EQ(page->GridData->ColWidths(3), -1);
  EXPECT_EQ(page->CLBoxField->item(3)->checkState(), Qt::Unchecked);
  EXPECT_EQ(Text(page->GridData->Cells(3, page->GridData->RowCount() - 1)), "7,500");
  const QStringList csv = ExportedLines(page, Dialogs, Folder.File(QStringLiteral("solvane.csv")));
  ASSERT_EQ(csv.size(), page->GridData->RowCount());
  EXPECT_FALSE(csv[0].contains(QStringLiteral("店販売上"))) << Text(csv[0]);
  EXPECT_TRUE(csv[0].startsWith(QStringLiteral("\"\"\"ID\"\"\",担当者,技術売上,総売上,"))) << Text(csv[0]);
  EXPECT_TRUE(csv[1].startsWith(QStringLiteral("1,\"山田 花子\",\"21,000\",\"26,000\","))) << Text(csv[1]);
}

// ---- Tarvik -----------------------------------------------------------------------------------

class TarvikSheet : public StaffSheetFolder {
 protected:
  void SetUp() override {
    StaffSheetFolder::SetUp();
    AddStaffRow(1, 1, 0, QStringLiteral("山田"), QStringLiteral("花子"));
    AddStaffRow(2, 2, 0, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    AddStaffRow(3, 1, 1, QStringLiteral("鈴木"), QStringLiteral("退職"));
    AddStaffRow(4, 1, 0, QStringLiteral("高橋"), QStringLiteral("新人"));
    // May 2024: nominated sales of 1 (back exactly DaysOfReturnRate days after a January slip),
    // a visit of 2's customer without a nominated member (its own slip the same day, the one
    // before long ago), a claim nominating 3 and a visit of the shop customer with 4.
    AddVisitV({1, 1, Day(2024, 5, 3), 10, 1, 2, 1, 1234567});
    AddSlipR({1, 90, Day(2024, 1, 4), 1, 10});
    AddVisitV({2, 2, Day(2024, 5, 4), 20, 2, 2, {}, 5000});
    AddSlipR({2, 2, Day(2024, 5, 4), 2, 20});
    AddSlipR({2, 91, Day(2023, 1, 1), 2, 20});
    AddVisitV({1, 37, Day(2024, 5, 20), 13, 4, 2, {}, 0, false, true});
    AddSlipR({1, 93, Day(2024, 5, 1), 4, 13});
    AddVisitV({1, 3, Day(2024, 5, 10), 11, 3, 2, 3, 8000, true});
    AddSlipR({1, 92, Day(2024, 4, 20), 3, 11});
    AddSlipR({1, 4, Day(2024, 5, 12), 1, 12, 1, 0, 0, 1, false, 2, 2});  // introduced by 2
    // Technique approaches of 1 on the month's last day and the next month's first.
    AddApproach(5, Day(2024, 5, 13), 1, 0, 2000);
    AddApproach(9, Day(2024, 5, 31), 1, 0, 1000);
    AddApproach(10, Day(2024, 6, 1), 1, 0, 5000);
    AddApproach(6, Day(2024, 5, 14), 1, 1, 2000);
    // A staff ID the master lacks, with two kinds of retail approach that add up.
    AddApproach(7, Day(2024, 5, 15), 99, 1, 600);
    AddApproach(8, Day(2024, 5, 16), 99, 2, 400);
    // January 2024, four months before May: new customers of 1 (came back), 2 (did not)
    // and 4 (came back; nothing else in May).
    AddVisitV({1, 30, Day(2024, 1, 10), 30, 1, 1});
    AddVisitV({1, 31, Day(2024, 2, 15), 30, 1});
    AddVisitV({2, 32, Day(2024, 1, 12), 40, 2, 1});
    AddVisitV({1, 33, Day(2024, 1, 20), 41, 4, 1});
    AddVisitV({1, 34, Day(2024, 3, 2), 41, 4});
    // December 2023, four months before April (a month without slips): a new customer of 2.
    AddVisitV({2, 35, Day(2023, 12, 5), 42, 2, 1});
    AddVisitV({2, 36, Day(2024, 2, 20), 42, 2});
  }
  TFormAnalyzeForTarvik* Open(int year, int month) {
    TFormAnalyzeForTarvik* page = KeepOnce(GetFormAnalyzeForTarvik());
    page->SetMonth(year, month);
    return page;
  }
  // The stored rows of a month, every field, in key order.
  QStringList StoredMonth(int month) {
    QStringList rows;
    for (const std::vector<QVariant>& row :
         Db().SelectRows(QStringLiteral("SELECT * FROM Gb_StaffTotal_Nimbra WHERE Month = ? ORDER BY StaffID"), {month})) {
      QStringList cells;
      for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("null") : v.toString());
      rows << cells.join(u'|');
    }
    return rows;
  }
};

const char* const kTarvikHeading = "ID|スタッフ名|店舗名|再来数|指名売上|紹介客数|技術AP売上|店販売上|リーフ総回収数|アシスタント指名|新規再来率";
const char* const kTarvikMay[] = {
    "1|山田 花子|本店|1|1,234,567||3,000|2,000|||100.0%",
    "2|佐藤 一郎|二号店|||1|||||0.0%",
    "3|鈴木 退職|本店||8,000||||||0.0%",
    "4|高橋 新人|本店||||||||100.0%",
    "99|||||||1,000|||0.0%",
};

QStringList TarvikMay() {
  QStringList rows{QString::fromUtf8(kTarvikHeading)};
  for (const char* row : kTarvikMay) rows << QString::fromUtf8(row);
  return rows;
}

TEST_F(TarvikSheet, TheFirstBuildCreatesTheStoredTableWithItsKey) {
  TDModuleTarvik* dm = GetDModuleTarvik();
  EXPECT_TRUE(dm->EnsureTable());
  EXPECT_FALSE(dm->EnsureTable());
  Exec(QStringLiteral("INSERT INTO Gb_StaffTotal_Nimbra (\"Year\", \"Month\", StaffID) VALUES (2024, 5, 1)"));
  EXPECT_ANY_THROW(
      Exec(QStringLiteral("INSERT INTO Gb_StaffTotal_Nimbra (\"Year\", \"Month\", StaffID) VALUES (2024, 5, 1)")));
  Exec(QStringLiteral("INSERT INTO Gb_StaffTotal_Nimbra (\"Year\", \"Month\", StaffID) VALUES (2024, 6, 1)"));
}

TEST_F(TarvikSheet, TheMonthOverEveryShopInStaffOrder) {
  TFormAnalyzeForTarvik* page = Open(2024, 5);
  EXPECT_EQ(Lines(Rows(page->GridData)), Lines(TarvikMay()));
  EXPECT_EQ(Text(page->Title()), Text(QStringLiteral("  2024年5月度成績表")));
  EXPECT_EQ(page->TermMode, 1);
  EXPECT_EQ(page->TaxType, 0);
  EXPECT_FALSE(page->ComboShop->isEnabled());
  EXPECT_FALSE(page->PanelOffice->isVisibleTo(page));
  EXPECT_EQ(page->GridData->FixedCols(), 3);
  EXPECT_EQ(page->GridData->ColWidths(2), 100);
  EXPECT_EQ(page->GridData->DefaultColWidth(), 88);
  // Both name columns are painted as names; row 1 is the selected row.
  EXPECT_EQ(Text(PaintedCell(page->GridData, 2, 2)), "80F5F9 L");
  EXPECT_EQ(Text(PaintedCell(page->GridData, 5, 2)), "FFFFFF R");
  EXPECT_EQ(Text(PaintedCell(page->GridData, 2, 1)), "3EBBFF L");
  // The stored rows keep the month's tax and the rate unrounded; no staff ID 0 row anywhere.
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Gb_StaffTotal_Nimbra WHERE StaffID <= 0")).toInt(), 0);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT TaxType FROM Gb_StaffTotal_Nimbra WHERE StaffID = 2")).toInt(), 1);
  EXPECT_TRUE(Db().SelectValue(QStringLiteral("SELECT TaxType FROM Gb_StaffTotal_Nimbra WHERE StaffID = 99")).isNull());
  const QStringList csv = ExportedLines(page, Dialogs, Folder.File(QStringLiteral("tarvik.csv")));
  ASSERT_EQ(csv.size(), 6);
  EXPECT_EQ(Text(csv[1]), Text(QStringLiteral("1,\"山田 花子\",本店,1,\"1,234,567\",,\"3,000\",\"2,000\",,,100.0%")));
}

TEST_F(TarvikSheet, AMonthWithoutSlipsAndAnEmptyMonth) {
  // April: no slip, but a new customer of December.
  TFormAnalyzeForTarvik* page = Open(2024, 4);
  EXPECT_EQ(Lines(Rows(page->GridData, 1)), Lines({QStringLiteral("2|佐藤 一郎|二号店||||||||100.0%")}));
  // August 2023: nothing at all, not even new customers of April.
  page->SetMonth(2023, 8);
  ASSERT_EQ(page->GridData->RowCount(), 2);
  EXPECT_EQ(Text(page->GridData->Rows(0).join(u'|')), kTarvikHeading);
  EXPECT_EQ(Text(page->GridData->Rows(1).join(QString())), "");
}

// A rebuild takes the slips as they are now and touches no other month; a staff member
// without a figure any more loses his row.
TEST_F(TarvikSheet, ARebuildReplacesThatMonthOnly) {
  TFormAnalyzeForTarvik* page = Open(2024, 4);
  page->SetMonth(2024, 5);
  const QStringList april = StoredMonth(4);
  ASSERT_EQ(april.size(), 1);
  Exec(QStringLiteral("UPDATE Slip_V SET TechSalesWithoutTax = 7000 WHERE SlipID = 1"));
  Exec(QStringLiteral("DELETE FROM Slip_Ap WHERE StaffID = 99"));
  page->SetMonth(2024, 5);
  QStringList may = TarvikMay();
  may[1] = QStringLiteral("1|山田 花子|本店|1|7,000||3,000|2,000|||100.0%");
  may.removeLast();
  EXPECT_EQ(Lines(Rows(page->GridData)), Lines(may));
  EXPECT_EQ(Lines(StoredMonth(4)), Lines(april));
}

// A build that fails half-way, by a statement or by a row that cannot be written, keeps the
// month's stored rows and the grid as they were, and the error reaches the caller.
TEST_F(TarvikSheet, AFailedBuildKeepsTheMonthAndTheGrid) {
  const struct {
    const char* Name;
    const char* Break;
  } cases[] = {
      {"the approach table is gone", "ALTER TABLE Slip_Ap RENAME TO Slip_Ap_Gone"},
      {"a row is refused",
       "CREATE TRIGGER Refuse99 BEFORE INSERT ON Gb_StaffTotal_Nimbra WHEN NEW.StaffID = 99 "
       "BEGIN SELECT RAISE(ABORT, 'refused'); END"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormAnalyzeForTarvik* page = Open(2024, 5);
    page->RunLoadData();
    const QStringList stored = StoredMonth(5);
    ASSERT_EQ(stored.size(), 5);
    Exec(QStringLiteral("UPDATE Slip_V SET TechSalesWithoutTax = 7000 WHERE SlipID = 1"));
    Exec(QString::fromUtf8(c.Break));
    EXPECT_THROW(page->RunLoadData(), EDatabaseError);
    EXPECT_EQ(Lines(StoredMonth(5)), Lines(stored));
    EXPECT_EQ(Lines(Rows(page->GridData)), Lines(TarvikMay()));
    // Mended, the next build goes through.
    Exec(QStringLiteral("DROP TRIGGER IF EXISTS Refuse99"));
    if (Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Slip_Ap_Gone'")).toInt() > 0)
      Exec(QStringLiteral("ALTER TABLE Slip_Ap_Gone RENAME TO Slip_Ap"));
    page->RunLoadData();
    EXPECT_EQ(Text(page->GridData->Cells(4, 1)), "7,000");
    Exec(QStringLiteral("UPDATE Slip_V SET TechSalesWithoutTax = 1234567 WHERE SlipID = 1"));
  }
}

}  // namespace
}  // namespace vesmar::test
