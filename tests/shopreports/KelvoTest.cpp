// The Kelvo staff result sheet over a real data folder: returning and regular customers
// counted for the staff member of the customer's latest earlier visit (twice for two slips
// that day), first visits, claims and the shop customer, introductions, sales per customer,
// approach sales and work points, retired staff, and the tax display.
#include "shopreports/kelvo/VesmarAnalyzeForKelvoDm.h"
#include "shopreports/kelvo/VesmarAnalyzeForKelvoFm.h"

#include "shopreports/ShopReportFixture.h"
#include "shopreports/SheetTestText.h"
#include "ui/controls/StringGrid.h"

namespace vesmar::test {
namespace {

TDateTime Day(int month, int day) { return EncodeDate(2024, month, day); }

class KelvoSheet : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_R.db", "Slip_W.db", "Slip_Ap.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    AddStaffRow(1, 1, 0, QStringLiteral("担当"), QStringLiteral("一"));
    AddStaffRow(2, 1, 0, QStringLiteral("担当"), QStringLiteral("二"));
    AddStaffRow(3, 1, 0, QStringLiteral("担当"), QStringLiteral("三"));
    AddStaffRow(4, 1, 1, QStringLiteral("担当"), QStringLiteral("四"));
    AddMasterStaff(4, QStringLiteral("退職"), QStringLiteral("四郎"));
    // 100: first ever with 1 (new), back in March with 2.
    Slip({Day(1, 10), 100, 1, 1, 1000});
    Slip({Day(3, 5), 100, 2, 2, 2000});
    // 101: with 1 as a returning customer, back in March with 2.
    Slip({Day(1, 11), 101, 1, 2, 1000});
    Slip({Day(3, 6), 101, 2, 3, 3000});
    // 102: a first visit in March.
    Slip({Day(3, 7), 102, 3, 1, 1000});
    // 103: two slips with 1 on its latest earlier day, an older one with 2.
    Slip({Day(1, 5), 103, 2, 2, 100});
    Slip({Day(2, 1), 103, 1, 2, 100});
    Slip({Day(2, 1), 103, 1, 3, 100});
    Slip({Day(3, 8), 103, 3, 3, 2000});
    // A claim, the shop customer and a retail-only slip, all with 3.
    Slip({Day(3, 9), 104, 3, 1, 500, true});
    Slip({Day(3, 10), 105, 3, 1, 300, false, true});
    Slip({Day(2, 11), 106, 1, 2, 100});
    Slip({Day(3, 11), 106, 3, 1, 0, false, false, 0});
    // Introduced by 1, served by 2; a retired member's slip; one at shop 2 and one in April.
    Slip({Day(3, 12), 107, 2, 1, 1000, false, false, 1, 1});
    Slip({Day(3, 13), 108, 4, 1, 1000});
    Slip({Day(3, 14), 109, 1, 1, 4000, false, false, 1, 0, 2});
    Slip({Day(4, 1), 100, 1, 2, 5000});
    Slip({Day(4, 2), 110, 2, 1, 0, false, false, 1, 1});  // introduced after the period
    Slip({Day(3, 15), 111, 0, 1, 700});                   // no staff member: never a row
    for (const double point : {1.5, 2.25})
      Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, Point, \"Date\") VALUES (1, ?, 1, 1, ?, ?)"),
           {++FSlip, point, Day(3, 20)});
    for (const auto& [type, sales] : {std::pair{0, 1000}, std::pair{1, 200}, std::pair{2, 300}})
      Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, StaffID, ApCount, ApSales, \"Date\") "
                          "VALUES (1, ?, ?, 1, 1, ?, ?)"),
           {++FSlip, type, sales, Day(3, 21)});
  }

  struct TSlip {
    TDateTime Date;
    int Customer, Staff, Type, Sales;
    bool Claim = false, ShopCustomer = false;
    int TechCount = 1, IntroducedBy = 0, Shop = 1;
  };
  void Slip(const TSlip& s) {
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", StaffID, CustomerShopID, CustomerID, "
                        "CustomerTypeID, IsClaim, IsShopCustomer, TechCount, IntroducedType, IntroducedStaffID, "
                        "TechSalesWithoutTax) VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.Shop, ++FSlip, s.Date, s.Staff, s.Customer, s.Type, s.Claim ? 1 : 0, s.ShopCustomer ? 1 : 0, s.TechCount,
          s.IntroducedBy ? 1 : 0, s.IntroducedBy, s.Sales});
  }
  TFormAnalyzeForKelvo* Open() {
    TFormAnalyzeForKelvo* page = Keep(GetFormAnalyzeForKelvo());
    page->SetTaxType(1);
    page->SetShop(ShopList->FindByID(1));
    page->SetTerm(Day(3, 1), Day(3, 31));
    return page;
  }
  static QStringList Rows(const TStringGrid* grid) {
    QStringList rows;
    for (int r = 0; r < grid->RowCount(); ++r) rows << grid->Rows(r).join(u'|');
    return rows;
  }
  int FSlip = 0;
};

TEST_F(KelvoSheet, CountsSalesAndPointsPerStaffMember) {
  TFormAnalyzeForKelvo* page = Open();
  EXPECT_EQ(Lines(Rows(page->GridData)),
            Lines({QStringLiteral("ID|担当者|新規客数|再来客数|固定客数|総客数|総売上|客単価|紹介客数|技術AP売上|"
                                  "商品AP売上|作業ポイント"),
                   QStringLiteral("1|担当 一|0|1|3|0|0|0|1|1,000|500|3.75"),
                   QStringLiteral("2|担当 二|1|0|0|3|6,000|2,000|0|0|0|"),
                   QStringLiteral("3|担当 三|1|0|0|3|3,800|1,267|0|0|0|"),
                   QStringLiteral("4|退職 四郎|1|0|0|1|1,000|1,000|0|0|0|")}));
  EXPECT_EQ(page->GridData->ColWidths(0), 32);
  EXPECT_EQ(page->GridData->ColWidths(1), 100);
  EXPECT_EQ(page->GridData->DefaultColWidth(), 80);
  EXPECT_EQ(Text(PaintedCell(page->GridData, 2, 0)), "FFB9B9 C");
  EXPECT_EQ(Text(PaintedCell(page->GridData, 0, 3)), "BCFCDE R");
  const QStringList csv = ExportedLines(page, Dialogs, Folder.File(QStringLiteral("kelvo.csv")));
  ASSERT_EQ(csv.size(), 5);
  EXPECT_EQ(Text(csv[2]), "2,\"担当 二\",1,0,0,3,\"6,000\",\"2,000\",0,0,0,");
  TMemDataSet& set = GetDModuleAnalyzeForKelvo()->CDSStaff;
  ASSERT_TRUE(set.Locate(QStringLiteral("ID"), 1));
  EXPECT_TRUE(set.FieldByName(QStringLiteral("客単価")).IsNull()) << "no customers: empty";

  page->SetTaxType(2);
  EXPECT_EQ(Text(page->GridData->Rows(2).join(u'|')), Text(QStringLiteral("2|担当 二|1|0|0|3|6,600|2,200|0|0|0|")));
  EXPECT_EQ(Text(page->GridData->Rows(1).join(u'|')), Text(QStringLiteral("1|担当 一|0|1|3|0|0|0|1|1,100|550|3.75")));
}

// One row per counted visit: a visit in the range with technique, no claim and not of the shop
// customer, that has an earlier visit; LastD its customer's latest earlier day.
TEST_F(KelvoSheet, ThePreviousVisitsTable) {
  GetDModuleAnalyzeForKelvo()->BuildPreviousVisits(1, 1, Day(3, 1), Day(3, 31));
  QStringList rows;
  for (const auto& r : Db().SelectRows(QStringLiteral(
           "SELECT CustomerID, StaffID, CustomerTypeID, LastD FROM temp.\"~ret_customer_pre_01\" ORDER BY CustomerID")))
    rows << QStringLiteral("%1|%2|%3|%4").arg(r[0].toInt()).arg(r[1].toInt()).arg(r[2].toInt()).arg(
        r[3].toDouble() - Day(1, 1));
  EXPECT_EQ(Lines(rows), Lines({QStringLiteral("100|2|2|9"), QStringLiteral("101|2|3|10"), QStringLiteral("103|3|3|31")}));
}

// Each earlier slip counts by its own customer type for its own staff member: 3 served a new
// customer, 2 a regular one; an earlier slip of no customer type counts for nobody, so its
// staff member (9, in no list) gets no row.
TEST_F(KelvoSheet, EarlierSlipsOfOneTypeEach) {
  Slip({Day(6, 20), 112, 3, 1, 100});
  Slip({Day(7, 16), 112, 2, 2, 100});
  Slip({Day(6, 21), 113, 2, 3, 100});
  Slip({Day(7, 17), 113, 3, 2, 100});
  Slip({Day(6, 22), 114, 9, 0, 100});
  Slip({Day(7, 18), 114, 3, 2, 100});
  TFormAnalyzeForKelvo* page = Open();
  page->SetTerm(Day(7, 1), Day(7, 31));
  QStringList rows;
  for (int r = 1; r < page->GridData->RowCount(); ++r) rows << page->GridData->Rows(r).mid(0, 5).join(u'|');
  EXPECT_EQ(Lines(rows), Lines({QStringLiteral("1|担当 一|0|0|0"), QStringLiteral("2|担当 二|0|0|1"),
                                QStringLiteral("3|担当 三|0|1|0")}));
}

TEST_F(KelvoSheet, AllShopsAndAnEmptyPeriod) {
  TFormAnalyzeForKelvo* page = Open();
  page->SetShop(nullptr);
  EXPECT_EQ(Text(page->GridData->Rows(1).join(u'|')), Text(QStringLiteral("1|担当 一|1|1|3|1|4,000|4,000|1|1,000|500|3.75")))
      << "shop 2's slip of 1";
  page->SetTerm(Day(5, 1), Day(5, 31));
  EXPECT_EQ(Text(page->GridData->Rows(3).join(u'|')), Text(QStringLiteral("3|担当 三|0|0|0|0|0|0|0|0|0|")));
  EXPECT_EQ(page->GridData->RowCount(), 4) << "the active staff";
}

// The amounts are converted from the way the period's slips were entered (the majority,
// mode 0, of the range's slips) to the display; a name is cut to 40 bytes.
TEST_F(KelvoSheet, ThePeriodsTaxTypeAndLongNames) {
  std::vector<int> modes;
  SetPeriodTaxLookup([&modes](int, int, TDateTime, TDateTime, uint8_t mode, uint8_t& type, double& rate) {
    modes.push_back(mode);
    type = 2;
    rate = 0.1;
    return true;
  });
  AddStaffRow(8, 1, 0, QStringLiteral("長谷川長谷川長谷川長"), QStringLiteral("一二三四五六七八九十"));
  TFormAnalyzeForKelvo* page = Open();
  page->SetTaxType(1);
  SetPeriodTaxLookup({});
  ASSERT_FALSE(modes.empty());
  EXPECT_EQ(modes.back(), 0);
  EXPECT_EQ(Text(page->GridData->Cells(6, 2)), "5,455") << "6,000 with tax is 5,455 without";
  ASSERT_EQ(page->GridData->RowCount(), 6);
  EXPECT_EQ(Text(page->GridData->Cells(1, 4)), "長谷川長谷川長谷川長 一二三四五六七八九");
}

// The printout: the page title, the heading row, the ID and name columns, no selection.
TEST_F(KelvoSheet, ThePrintedPageHasTheSheetsColoursAndNoSelection) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  TFormAnalyzeForKelvo* page = Open();
  page->GridData->SetRow(2);
  const TPrintedSheet printed =
      PrintSheet(page, Dialogs, Folder.File(QStringLiteral("kelvo.pdf")), {0xFFB9B9, 0xBCFCDE, 0x80F5F9, 0x3EBBFF});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("2024年3月31日の店1")) && printed.Text.contains(QStringLiteral("担当 二")))
      << Text(printed.Text);
  EXPECT_GT(printed.Pixels.at(0xFFB9B9), 0) << "the heading row";
  EXPECT_GT(printed.Pixels.at(0xBCFCDE), 0) << "the ID column";
  EXPECT_GT(printed.Pixels.at(0x80F5F9), 0) << "the name column";
  EXPECT_EQ(printed.Pixels.at(0x3EBBFF), 0) << "no selection on paper";
}

}  // namespace
}  // namespace vesmar::test
