// The Tamsel staff sales split over a real data folder with two shops: the sheet's columns
// over every shop whatever shop is chosen, which slips count, who is credited with the sales
// of a returning customer, the tax display and the step tables.
#include "shopreports/original/VesmarOriginalDm.h"
#include "shopreports/tamsel/VesmarAnalyzeForTamselFm.h"

#include "shopreports/SlipRowFixture.h"

#include <QComboBox>
#include <QTabWidget>

namespace vesmar::test {
namespace {

TDateTime Day(int month, int day) { return EncodeDate(2024, month, day); }

class TamselSheet : public SlipRowFixture {
 protected:
  void SetUp() override {
    SlipRowFixture::SetUp();
    AddStaffRow(1, 1, 0, QStringLiteral("担当"), QStringLiteral("一"));
    AddStaffRow(2, 1, 0, QStringLiteral("担当"), QStringLiteral("二"));
    AddStaffRow(3, 2, 0, QStringLiteral("担当"), QStringLiteral("三"));
    AddStaffRow(4, 1, 1, QStringLiteral("担当"), QStringLiteral("四"));
    AddStaffRow(5, 1, 0, QStringLiteral("担当"), QStringLiteral("五"));
    const auto slip = [this](int shop, int no, TDateTime date, int staff, double tech, int techCount, int type,
                             const char* key, int named = 0, bool claim = false, bool shopCustomer = false) {
      AddSlip({.Shop = shop, .Slip = no, .Date = date, .Staff = staff, .Tech = tech, .TechCount = techCount,
               .Named = named, .Claim = claim, .Key = QString::fromLatin1(key), .CustomerType = type,
               .ShopCustomer = shopCustomer});
    };
    // July.
    slip(1, 1, Day(7, 2), 1, 5000, 1, 1, "K1");            // a new customer, no earlier slip
    slip(1, 2, Day(7, 3), 1, 2000, 1, 3, "K2", 1);         // nominated; K2 was in on 10 June
    slip(1, 3, Day(7, 4), 1, 1000, 1, 1, "KS", 0, false, true);  // the shop's customer
    slip(1, 4, Day(7, 5), 2, 3000, 1, 2, "K3");            // K3's earlier slips hold no technique
    slip(2, 1, Day(7, 6), 3, 700, 1, 2, "K4");             // at shop 2
    slip(1, 5, Day(7, 31), 4, 1, 1, 2, "K5", 0, true);     // a claim with sales (1 yen) counts
    slip(2, 2, Day(7, 8), 3, 50, 1, 0, "K7");              // customer types outside 1 to 3
    slip(2, 3, Day(7, 9), 3, 50, 1, 4, "K8");
    slip(1, 9, Day(7, 11), 9, 400, 1, 1, "K10");           // a staff ID the master does not hold: no row
    AddSlip({.Shop = 1, .Slip = 6, .Date = Day(7, 7), .Staff = 5, .Tech = 600, .TechCount = 1, .Claim = true,
             .Key = QStringLiteral("K6")});
    Exec(QStringLiteral("UPDATE Slip_R SET TotalSalesWithoutTax = 0 WHERE ShopID = 1 AND SlipID = 6"));  // without
    slip(1, 7, Day(8, 1), 1, 900, 1, 1, "K2");             // after the period
    // Before the period.
    slip(1, 20, Day(5, 1), 2, 400, 1, 2, "K2");            // not K2's latest
    slip(2, 20, Day(6, 10), 3, 100, 1, 2, "K2");           // K2's previous technique day: two slips
    slip(1, 21, Day(6, 10), 4, 0, 0, 2, "K2");
    slip(1, 22, Day(6, 1), 1, 0, 0, 2, "K3");              // retail only
    slip(1, 23, Day(6, 2), 4, 0, 1, 2, "K3", 0, true);     // a claim without technique sales
    slip(1, 24, Day(6, 3), 2, 500, 1, 2, "KS");            // the shop customer's earlier visit
    slip(2, 21, Day(6, 4), 2, 1, 1, 2, "K4", 0, true);     // a claim with 1 yen of technique sales
    slip(1, 25, Day(6, 5), 1, 0, 1, 2, "K5");              // a free technique, no claim
    // A slip whose claim flag is empty (rows older than the flag) is no claim.
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", StaffID, TechSalesWithoutTax, "
                        "TotalSalesWithoutTax, TechCount, IsClaim, IsShopCustomer, CustomerTypeID, CustomerKey) "
                        "VALUES (1, 8, ?, 2, 0, 0, 0, NULL, 0, 2, 'K9')"),
         {Day(7, 10)});
  }

  TFormAnalyzeForTamsel* OpenJuly(uint8_t taxType = 1) {
    TFormAnalyzeForTamsel* page = KeepOnce(GetFormAnalyzeForTamsel());
    EXPECT_EQ(GetFormAnalyzeForTamsel(), page) << "one page per run";
    EXPECT_EQ(page->Shop, nullptr);
    EXPECT_TRUE(page->Title().contains(QStringLiteral("の全店合計"))) << page->Title().toStdString();
    page->SetTaxType(taxType);
    page->SetShop(ShopList->FindByID(1));  // the figures stay those of every shop
    page->SetTerm(Day(7, 1), Day(7, 31));
    return page;
  }
};

// Every shop counts, whatever shop the page names. Column by column: staff 2 has type-2
// slips only (new 0); K3 credits nobody; K2's two slips of 10 June credit staff 3 and 4 with
// K2's July sales; K4's earlier claim with 1 yen of technique sales credits staff 2, K5's
// earlier free technique staff 1 (K5's 1 yen); the shop customer's slip counts in the sales,
// not in column 6; a claim with sales counts (staff 4), one without does not (staff 5 has no
// row); staff 2, with no nominated slip, has all its sales not nominated.
TEST_F(TamselSheet, TheSalesSplitPerStaffMember) {
  TFormAnalyzeForTamsel* page = OpenJuly();
  EXPECT_EQ(page->Caption(), QStringLiteral("成績集計表"));
  EXPECT_EQ(page->PageMain->tabText(0), QStringLiteral(" スタッフ別成績集計 "));
  EXPECT_TRUE(page->PanelOffice->isHidden());
  EXPECT_FALSE(page->PanelTax->isHidden());
  EXPECT_EQ(page->TermMode, 0);
  const QStringList expected = {
      QStringLiteral("ID|名前|担当者売上|新規客売上|指名客売上|指名以外売上|前回担当再来客売上"),
      QStringLiteral("1|担当 一|8,000|6,000|2,000|6,000|1"),
      QStringLiteral("2|担当 二|3,000|0|0|3,000|700"),
      QStringLiteral("3|担当 三|800|0|0|800|2,000"),
      QStringLiteral("4|担当 四|1|0|0|1|2,000"),
  };
  EXPECT_EQ(Rows(page->GridData), expected);
  TStringGrid* grid = page->GridData;
  EXPECT_EQ(grid->ColCount(), 7);
  EXPECT_EQ(grid->FixedCols(), 2);
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(grid->DefaultColWidth(), 120);
  EXPECT_EQ(grid->ColWidths(0), 32);

  // A period without slips: the headings and one empty row.
  page->SetTerm(Day(1, 1), Day(1, 31));
  EXPECT_EQ(grid->RowCount(), 2);
  EXPECT_EQ(grid->Rows(1).join(QString()), QString());
}

// Opened, the page takes its tax display from the settings (税込 here) and shows the tax
// selector alone on the option band; with no tax display the band takes no room.
TEST_F(TamselSheet, TheOptionBandHoldsTheTaxSelectorOnly) {
  for (const int stored : {2, 0}) {
    SCOPED_TRACE(stored);
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\nTaxType=1\nTaxRate=0.1\n"
                                                    "[TotalTaxType]\nFormAnalyzeForTamsel=%1\n")
                                         .arg(stored));
    LoadInstallationSettings(Folder.Path());
    Environment->ApplicationKinds = TIntSet{akOffice};  // a PC that would choose the shop
    TFormAnalyzeForTamsel* page = KeepOnce(GetFormAnalyzeForTamsel());
    EXPECT_EQ(page->TaxType, stored);
    EXPECT_GT(page->ComboTaxType->count(), 0);
    EXPECT_TRUE(page->PanelOffice->isHidden());
    EXPECT_EQ(page->PanelAnalyzeOption->isHidden(), stored == 0);
    delete page;
    Pages.clear();
  }
}

TEST_F(TamselSheet, TheTaxDisplayConvertsEachAmount) {
  TFormAnalyzeForTamsel* page = OpenJuly(2);
  EXPECT_EQ(page->PeriodTaxType, 1);
  EXPECT_EQ(Rows(page->GridData)[1], QStringLiteral("1|担当 一|8,800|6,600|2,200|6,600|1"));
  EXPECT_EQ(Rows(page->GridData)[3], QStringLiteral("3|担当 三|880|0|0|880|2,200"));
}

// The step tables: the counted slips without the shop customer's, the previous technique
// day of each, and one row for every slip of that day.
TEST_F(TamselSheet, TheStepTables) {
  GetDModuleOriginal()->BuildStaffSalesSplit(Day(7, 1), Day(7, 31));
  const auto rows = [this](const QString& sql) {
    QStringList out;
    for (const auto& r : Db().SelectRows(sql)) {
      QStringList fields;
      for (const QVariant& v : r) fields << v.toString();
      out << fields.join(u'|');
    }
    return out;
  };
  EXPECT_EQ(rows(QStringLiteral("SELECT CustomerKey FROM temp.\"~StaffTotal_Tamsel_01\" ORDER BY CustomerKey")),
            QStringLiteral("K1 K10 K2 K3 K4 K5 K7 K8 K9").split(u' '));
  EXPECT_EQ(rows(QStringLiteral("SELECT CustomerKey, LastDate FROM temp.\"~StaffTotal_Tamsel_02\" ORDER BY CustomerKey")),
            (QStringList{QStringLiteral("K2|%1").arg(Day(6, 10)), QStringLiteral("K4|%1").arg(Day(6, 4)),
                         QStringLiteral("K5|%1").arg(Day(6, 5))}));
  EXPECT_EQ(rows(QStringLiteral("SELECT LastStaffID, TechSalesWithoutTax, LastTechSalesWithoutTax "
                                "FROM temp.\"~StaffTotal_Tamsel_03\" ORDER BY LastStaffID")),
            (QStringList{QStringLiteral("1|1|0"), QStringLiteral("2|700|1"), QStringLiteral("3|2000|100"),
                         QStringLiteral("4|2000|0")}));
  // The sales by customer type: other types change nothing; the slip without a claim flag
  // counts.
  EXPECT_EQ(rows(QStringLiteral("SELECT StaffID, Cnt, TechCnt, NewSales, RetSales, FixSales FROM "
                                "temp.\"~StaffTotal_Tamsel\" ORDER BY StaffID")),
            QStringLiteral("1|3|3|6000|0|2000 2|2|1|0|3000|0 3|3|3|0|700|0 4|1|1|0|1|0").split(u' '));
  EXPECT_EQ(rows(QStringLiteral("SELECT MinDate, MaxDate FROM temp.\"~StaffTotal_Tamsel\" WHERE StaffID = 1")),
            (QStringList{QStringLiteral("%1|%2").arg(Day(7, 2)).arg(Day(7, 4))}));
}

}  // namespace
}  // namespace vesmar::test
