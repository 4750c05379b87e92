// The Zelvik per-staff result sheet over a real data folder: the work prices moved from the
// main staff member to who did the work (a negative share when the work costs more), staff
// outside the shop or retired appended and named, repeat and approach sales and the return
// rate of every shop, the card sales of both kinds, and the tax display.
#include "shopreports/zelvik/VesmarAnalyzeForZelvikDm.h"
#include "shopreports/zelvik/VesmarAnalyzeForZelvikFm.h"

#include "shopreports/ShopReportFixture.h"
#include "shopreports/SheetTestText.h"
#include "ui/controls/StringGrid.h"

namespace vesmar::test {
namespace {

TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day); }

class ZelvikSheet : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_R.db", "Slip_W.db", "Slip_Ap.db", "Slip_I.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    // 1, 2 and 5 active in shop 1; 3 of shop 2; 4 retired. The program's list names 3 and 4.
    AddStaffRow(1, 1, 0, QStringLiteral("担当"), QStringLiteral("一"));
    AddStaffRow(2, 1, 0, QStringLiteral("担当"), QStringLiteral("二"));
    AddStaffRow(3, 2, 0, QStringLiteral("担当"), QStringLiteral("三"));
    AddStaffRow(4, 1, 1, QStringLiteral("担当"), QStringLiteral("四"));
    AddStaffRow(5, 1, 0, QStringLiteral("担当"), QStringLiteral("五"));
    AddStaffRow(0, 1, 0, QStringLiteral("未定"), QString());  // no staff member: never a row
    AddMasterStaff(3, QStringLiteral("山田"), QStringLiteral("三郎"));
    AddMasterStaff(4, QStringLiteral("退職"), QStringLiteral("四郎"));
    const TDateTime march = Day(2024, 3, 5);
    // Slip 1: 10,000 by 1, work of 2,000 by 2. Slip 2: 1,000 by 4, work of 1,500 by 5.
    // Slip 3 at shop 2 with work by 2. Slip 4 after the period.
    Slip(1, 1, march, 1, 10000);
    Work(1, 1, march, 2, 2000);
    Slip(1, 2, march, 4, 1000);
    Work(1, 2, march, 5, 1500);
    Slip(2, 3, march, 3, 4000);
    Work(2, 3, march, 2, 100);
    Slip(1, 4, Day(2024, 4, 1), 1, 7777);
    // Visits: repeat customers (types 2 and 3, no claims) of every shop.
    Visit(2, 10, march, 3, 2, 4000);
    Visit(1, 11, march, 1, 1, 10000);
    Visit(1, 12, march, 1, 3, 700, true);
    Visit(1, 13, march, 9, 2, 100);  // nowhere in the master
    Visit(1, 14, march, 0, 2, 100);  // no staff member
    Visit(1, 15, march, 5, 3, 250);  // a regular customer is a repeat customer too
    Visit(1, 16, march, 5, 1, 900);  // a new one is not
    // Approach: every shop; ItemType 1 and 2 both retail.
    Approach(1, 1, 0, 0, march, 300);
    Approach(1, 1, 1, 701, march, 5000);
    Approach(1, 1, 2, 0, march, 200);
    Approach(2, 2, 1, 1200, march, 800);
    // Retail lines: the card item 2701 and another.
    Item(1, 2, 2701, march, 3000);
    Item(1, 2, 555, march, 1000);
    Item(2, 1, 1200, march, 900);
    // November (four months before March): 2 of 4 customers of staff 1 came back within 120
    // days (one on the 120th), one on the 121st day; staff 2's one customer came back.
    Visit(1, 20, Day(2023, 11, 3), 1, 2, 0, false, 300);
    Visit(1, 21, Day(2023, 11, 4), 1, 2, 0, false, 301);
    Visit(1, 22, Day(2023, 12, 20), 2, 2, 0, false, 300);
    Visit(1, 23, Day(2023, 11, 6), 1, 2, 0, false, 302);
    Visit(1, 24, Day(2023, 11, 6) + 120, 3, 2, 0, false, 302);
    Visit(1, 25, Day(2023, 11, 7), 1, 2, 0, false, 303);
    Visit(1, 26, Day(2023, 11, 7) + 121, 3, 2, 0, false, 303);
    Visit(2, 27, Day(2023, 11, 8), 2, 2, 0, false, 304);  // at shop 2: the rate is every shop's
    Visit(2, 28, Day(2023, 12, 1), 3, 2, 0, false, 304);
    // Staff 5's one customer of the second visit type came back: every visit type counts.
    for (const auto& [slip, date, staff] : {std::tuple{29, Day(2023, 11, 9), 5}, std::tuple{30, Day(2023, 12, 2), 3}})
      Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                          "StaffID, CustomerTypeID, IsClaim, IsShopCustomer, TechSalesWithoutTax) "
                          "VALUES (1, ?, 2, ?, 1, 305, ?, 2, 0, 0, 0)"),
           {slip, date, staff});
  }

  void Slip(int shop, int slip, TDateTime date, int staff, int techSales) {
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", StaffID, TechSalesWithoutTax) VALUES (?, ?, ?, ?, ?)"),
         {shop, slip, date, staff, techSales});
  }
  void Work(int shop, int slip, TDateTime date, int staff, int price) {
    Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, \"Date\", Point, Price) "
                        "VALUES (?, ?, ?, ?, ?, 1, ?)"),
         {shop, slip, ++FLine, staff, date, price});
  }
  void Visit(int shop, int slip, TDateTime date, int staff, int type, int techSales, bool claim = false,
             int customer = 0) {
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, "
                        "StaffID, CustomerTypeID, IsClaim, IsShopCustomer, TechSalesWithoutTax) "
                        "VALUES (?, ?, 1, ?, 1, ?, ?, ?, ?, 0, ?)"),
         {shop, slip, date, customer ? customer : 1000 + slip, staff, type, claim ? 1 : 0, techSales});
  }
  void Approach(int shop, int staff, int itemType, int menu, TDateTime date, int sales) {
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, StaffID, ApCount, ApSales, \"Date\") "
                        "VALUES (?, ?, ?, ?, ?, 1, ?, ?)"),
         {shop, ++FLine, itemType, menu, staff, sales, date});
  }
  void Item(int shop, int staff, int item, TDateTime date, int sales) {
    Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, ItemID, StaffID, \"Count\", SalesWithoutTax, \"Date\") "
                        "VALUES (?, ?, 1, ?, ?, 1, ?, ?)"),
         {shop, ++FLine, item, staff, sales, date});
  }
  TFormAnalyzeForZelvik* Open() {
    TFormAnalyzeForZelvik* page = Keep(GetFormAnalyzeForZelvik());
    page->SetTaxType(1);
    page->SetShop(ShopList->FindByID(1));
    page->SetTerm(Day(2024, 3, 1), Day(2024, 3, 31));
    return page;
  }
  static QStringList Rows(const TStringGrid* grid) {
    QStringList rows;
    for (int r = 0; r < grid->RowCount(); ++r) rows << grid->Rows(r).join(u'|');
    return rows;
  }
  int FLine = 0;
};

TEST_F(ZelvikSheet, WorkPricesMoveToWhoDidTheWork) {
  Environment->Zelvik.CardSalesType = 0;
  TFormAnalyzeForZelvik* page = Open();
  EXPECT_EQ(Lines(Rows(page->GridData)), Lines(QStringList{QStringLiteral("ID|担当者|技術売上|再来率|再来売上|技術AP売上|商品AP売上|カード売上"),
                         QStringLiteral("1|担当 一|8,000|50.0%|0|300|5,200|5,000"),
                         QStringLiteral("2|担当 二|2,000|100.0%|0|0|800|0"),
                         QStringLiteral("5|担当 五|1,500|100.0%|250|0|0|0"),
                         QStringLiteral("4|退職 四郎|-500|0.0%|0|0|0|0"),
                         QStringLiteral("3|山田 三郎|0|0.0%|4,000|0|0|0"),
                         QStringLiteral("9|9|0|0.0%|100|0|0|0")}));
  EXPECT_EQ(page->GridData->ColWidths(0), 32);
  EXPECT_EQ(page->GridData->ColWidths(1), 100);
  EXPECT_EQ(page->GridData->DefaultColWidth(), 80);
  EXPECT_EQ(Text(PaintedCell(page->GridData, 1, 0)), "FFB9B9 C");
  EXPECT_EQ(Text(PaintedCell(page->GridData, 1, 2)), "80F5F9 L");
  const QStringList csv = ExportedLines(page, Dialogs, Folder.File(QStringLiteral("zelvik.csv")));
  ASSERT_EQ(csv.size(), 7);
  EXPECT_EQ(Text(csv[1]), "1,\"担当 一\",\"8,000\",50.0%,0,300,\"5,200\",\"5,000\"");

  // Card sales from the retail lines of the listed items, inside the shop range.
  Environment->Zelvik.CardSalesType = 1;
  page->SetTerm(Day(2024, 3, 1), Day(2024, 3, 31));
  EXPECT_EQ(page->GridData->Cols(7).mid(1, 3), (QStringList{QStringLiteral("0"), QStringLiteral("3,000"), QStringLiteral("0")}));

  // With tax: every amount converted, the rate not.
  page->SetTaxType(2);
  EXPECT_EQ(Text(page->GridData->Rows(1).join(u'|')), Text(QStringLiteral("1|担当 一|8,800|50.0%|0|330|5,720|0")));
}

TEST_F(ZelvikSheet, AllShopsAndTheWorkTables) {
  TFormAnalyzeForZelvik* page = Open();
  page->SetShop(nullptr);
  EXPECT_EQ(Text(page->GridData->Rows(2).join(u'|').left(12)), Text(QStringLiteral("2|担当 二|2,100")))
      << "the work at shop 2 too";
  EXPECT_EQ(Text(page->GridData->Rows(3).join(u'|').left(12)), Text(QStringLiteral("3|担当 三|3,900")))
      << "shop 2's slip less its work";
  TDModuleAnalyzeForZelvik* dm = GetDModuleAnalyzeForZelvik();
  dm->MakeWorkSalesTables(1, 1, Day(2024, 3, 1), Day(2024, 3, 31));
  const auto rows = Db().SelectRows(QStringLiteral(
      "SELECT SlipID, SlipWorkPrice, TechSales FROM temp.\"~Slip_WorkSales_M2\" ORDER BY SlipID"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1].toDouble(), 2000);
  EXPECT_EQ(rows[1][2].toDouble(), -500);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT StaffWorkSales FROM temp.\"~Slip_WorkSales_M4\" WHERE StaffID = 5"))
                .toDouble(),
            1500);
}

TEST_F(ZelvikSheet, SlipsWithoutWorkKeepTheirTechnique) {
  Exec(QStringLiteral("DELETE FROM Slip_W"));
  TFormAnalyzeForZelvik* page = Open();
  EXPECT_EQ(page->GridData->Cols(2).mid(1, 4),
            (QStringList{QStringLiteral("10,000"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1,000")}));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~Slip_WorkSales_M2\" WHERE SlipWorkPrice = 0"))
                .toInt(),
            2)
      << "no work price is a price of 0";
}

TEST(ZelvikCardList, OnlyWholeNumbersJoinTheList) {
  EXPECT_EQ(TDModuleAnalyzeForZelvik::CardIDSqlList(QStringLiteral("701, x,1200 ,,2701;1=1,-3")),
            QStringLiteral("701,1200,-3"));
  EXPECT_EQ(TDModuleAnalyzeForZelvik::CardIDSqlList(QStringLiteral("a,b")), QString());
}

// The printout: the page title, the heading row, the ID and name columns, no selection.
TEST_F(ZelvikSheet, ThePrintedPageHasTheSheetsColoursAndNoSelection) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  TFormAnalyzeForZelvik* page = Open();
  page->GridData->SetRow(2);
  const TPrintedSheet printed =
      PrintSheet(page, Dialogs, Folder.File(QStringLiteral("zelvik.pdf")), {0xFFB9B9, 0xBCFCDE, 0x80F5F9, 0x3EBBFF});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("2024年3月31日の店1")) && printed.Text.contains(QStringLiteral("担当 二")))
      << Text(printed.Text);
  EXPECT_GT(printed.Pixels.at(0xFFB9B9), 0) << "the heading row";
  EXPECT_GT(printed.Pixels.at(0xBCFCDE), 0) << "the ID column";
  EXPECT_GT(printed.Pixels.at(0x80F5F9), 0) << "the name column";
  EXPECT_EQ(printed.Pixels.at(0x3EBBFF), 0) << "no selection on paper";
}

}  // namespace
}  // namespace vesmar::test
