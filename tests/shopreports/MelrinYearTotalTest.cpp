// The Melrin yearly table over a real data folder: slips of two years in two shops, counted or
// not (claims, days outside the twelve months, shops and staff without a master row), the
// per-row tax conversion and its display types, the tabs and the stored work tables.
#include "shopreports/melrin/VesmarAnalyzeForMelrin_YearTotalFm.h"

#include "reports/VesmarOriginalSheet.h"
#include "shopreports/LaterSheetFixture.h"
#include "shopreports/SheetTestText.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "ui/printing/CellPaint.h"

#include <QTabBar>

namespace vesmar::test {
namespace {

class MelrinYearTotal : public LaterSheetFixture {
 protected:
  void SetUp() override {
    LaterSheetFixture::SetUp();
    AddStaffRow(1, 1, 0, QStringLiteral("山田"), QStringLiteral("花子"));
    AddStaffRow(2, 2, 0, QStringLiteral("佐藤"), QStringLiteral("一郎"));
    int slip = 1;
    // Shop 1: three counted slips of two customers (one of them regular), mixed tax types
    // and rates; a claim without sales; slips a day before and after the twelve months.
    Slip(1, slip++, Day(2023, 4, 1), 1, "A", 3, 10000, 0, false, 1, 0.08);
    Slip(1, slip++, Day(2023, 10, 15), 1, "A", 2, 20000, 5000, false, 2, 0.1);
    Slip(1, slip++, Day(2024, 3, 31), 1, "B", 1, 30000, 0, false, 1, 0.1);
    Slip(1, slip++, Day(2024, 3, 10), 1, "C", 2, 0, 0, true, 1, 0.1);
    Slip(1, slip++, Day(2023, 3, 31), 1, "D", 3, 7000, 0, false, 1, 0.1);
    Slip(1, slip++, Day(2024, 4, 1), 1, "D", 3, 7000, 0, false, 1, 0.1);
    // Shop 2: no customer keys; a claim with sales counts, one without does not; staff 9
    // is not in the staff master.
    Slip(2, slip++, Day(2024, 1, 5), 2, nullptr, 2, 8000, 0, false, 1, 0.1);
    Slip(2, slip++, Day(2024, 2, 5), 2, nullptr, 2, 2000, 0, true, 1, 0.1);
    Slip(2, slip++, Day(2024, 2, 6), 2, nullptr, 2, 0, 0, true, 1, 0.1);
    Slip(2, slip++, Day(2024, 2, 7), 9, nullptr, 3, 500, 0, false, 1, 0.1);
    // A visit without sales whose claim flag is empty (rows older than the flag): no claim.
    Slip(2, slip++, Day(2024, 2, 9), 2, nullptr, 2, 0, 0, false, 1, 0.1);
    Exec(QStringLiteral("UPDATE Slip_R SET IsClaim = NULL WHERE ShopID = 2 AND SlipID = %1").arg(slip - 1));
    // A shop without a master row, served by nobody known.
    Slip(7, slip++, Day(2024, 2, 8), 9, "E", 3, 900, 0, false, 1, 0.1);
  }
  void Slip(int shop, int id, TDateTime date, int staff, const char* key, int type, double tech, double item,
            bool claim, int taxType, double taxRate) {
    Insert("Slip_R", {{"ShopID", shop},
                      {"SlipID", id},
                      {"Date", date},
                      {"StaffID", staff},
                      {"CustomerKey", key ? QVariant(QString::fromLatin1(key)) : QVariant()},
                      {"CustomerTypeID", type},
                      {"TechSalesWithoutTax", tech},
                      {"ItemSalesWithoutTax", item},
                      {"TotalSalesWithoutTax", tech + item},
                      {"IsClaim", claim ? 1 : 0},
                      {"TaxType", taxType},
                      {"TaxRate", taxRate}});
  }
  TFormAnalyzeForMelrin_YearTotal* OpenMarch(uint8_t taxType) {
    TFormAnalyzeForMelrin_YearTotal* page = KeepOnce(GetFormAnalyzeForMelrin_YearTotal());
    EXPECT_EQ(GetFormAnalyzeForMelrin_YearTotal(), page) << "one page per run";
    page->SetTaxType(taxType);
    page->SetMonth(2024, 3);
    return page;
  }
  template <class T>
  T* KeepOnce(T* page) {
    if (std::find(Pages.begin(), Pages.end(), page) == Pages.end()) Keep(page);
    return page;
  }
};

const QString kYearHeading = QStringLiteral(
    "ID|店舗名|技術売上|店販売上|総売上|動員数|有効カルテ枚数|固定有効カルテ枚数|回転率|LTV(技術)|LTV(店販)|LTV(総売)");

TEST_F(MelrinYearTotal, ShopAndStaffRowsOfTheTwelveMonthsAsStored) {
  TFormAnalyzeForMelrin_YearTotal* page = OpenMarch(0);
  EXPECT_EQ(page->TermMode, 1);
  EXPECT_TRUE(page->PanelOffice->isHidden()) << "always every shop";
  // Widths 32, 100, 108 for the two record columns, 80 elsewhere (a heading wider than its
  // column widens it).
  EXPECT_EQ(page->GridData->ColWidths(0), 32);
  EXPECT_EQ(page->GridData->ColWidths(1), 100);
  EXPECT_GE(page->GridData->ColWidths(6), 108);
  EXPECT_GE(page->GridData->ColWidths(7), 108);
  EXPECT_EQ(page->GridData->ColWidths(8), 80);
  EXPECT_EQ(Text(page->Title()), Text(QStringLiteral("  2024年3月の成績(2023年4月1日～2024年3月31日)")));
  // Shop 1: 3 visits by 2 customers, 1 regular; shop 2 has no customer records; shop 3 no
  // slips and shop 7 no master row.
  EXPECT_EQ(Lines(Rows(page->GridData)),
            Lines({kYearHeading, QStringLiteral("1|店1|60,000|5,000|65,000|3|2|1|1.50|30,000|2,500|32,500"),
                   QStringLiteral("2|店2|10,500|0|10,500|4|0|0|-|-|-|-")}))
      << "the claim with sales and the slip of the unknown staff member count for the shop";
  page->TabsData->setCurrentIndex(1);
  EXPECT_EQ(Lines(Rows(page->GridData)),
            Lines({kYearHeading, QStringLiteral("1|山田 花子|60,000|5,000|65,000|3|2|1|1.50|30,000|2,500|32,500"),
                   QStringLiteral("2|佐藤 一郎|10,000|0|10,000|3|0|0|-|-|-|-")}));
}

TEST_F(MelrinYearTotal, EachRowConvertsByItsHighestTaxTypeAndRate) {
  struct TCase {
    const char* Name;
    uint8_t Display;
    QString Title, Shop1, Shop2;
  };
  // Shop 1 entered types 1 and 2 at 8 % and 10 %: converted as type 2 at 10 %; shop 2 as type 1.
  const TCase cases[] = {
      {"without tax", 1, QStringLiteral("[税別]"), QStringLiteral("1|店1|54,545|4,545|59,091|3|2|1|1.50|27,273|2,273|29,545"),
       QStringLiteral("2|店2|10,500|0|10,500|4|0|0|-|-|-|-")},
      {"with tax", 2, QStringLiteral("[税込]"), QStringLiteral("1|店1|60,000|5,000|65,000|3|2|1|1.50|30,000|2,500|32,500"),
       QStringLiteral("2|店2|11,550|0|11,550|4|0|0|-|-|-|-")},
      {"none", 0, QString(), QStringLiteral("1|店1|60,000|5,000|65,000|3|2|1|1.50|30,000|2,500|32,500"),
       QStringLiteral("2|店2|10,500|0|10,500|4|0|0|-|-|-|-")},
  };
  TFormAnalyzeForMelrin_YearTotal* page = OpenMarch(1);
  // A slip added after the build: a change of the display reads the stored tables only.
  Slip(1, 99, Day(2024, 3, 20), 1, "Z", 1, 100000, 0, false, 1, 0.1);
  for (const TCase& c : cases) {
    page->SetTaxType(c.Display);
    EXPECT_EQ(Lines(Rows(page->GridData, 1)), Lines({c.Shop1, c.Shop2})) << c.Name;
    EXPECT_TRUE(page->Title().endsWith(u')' + c.Title)) << c.Name << " " << Text(page->Title());
  }
  page->SetMonth(2024, 2);
  page->SetMonth(2024, 3);
  EXPECT_EQ(Text(page->GridData->Cells(2, 1)), "160,000") << "a new month builds again";
}

TEST_F(MelrinYearTotal, ConvertYearAmountKeepsFourDecimals) {
  struct TCase {
    int TaxType;
    double Rate;
    int Display;
    double Amount, Expected;
  };
  const TCase cases[] = {
      {1, 0.1, 2, 1000, 1100},       {2, 0.1, 1, 1100, 1000},    {2, 0.08, 1, 1000, 925.9259},
      {1, 0.1, 1, 1000, 1000},       {2, 0.1, 0, 1100, 1100},    {1, 0.1, 0, 1000, 1000},
      {0, 0.1, 2, 1000, 1000},       {3, 0.1, 1, 1000, 1000},    {1, 0.08, 2, 0.0005, 0.0005},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TFormAnalyzeForMelrin_YearTotal::ConvertYearAmount(c.TaxType, c.Rate, c.Display, Currency(c.Amount)),
              Currency(c.Expected))
        << c.TaxType << " " << c.Rate << " " << c.Display << " " << c.Amount;
}

TEST_F(MelrinYearTotal, NoSlipsGiveTheHeadingsAndOneEmptyRow) {
  Exec(QStringLiteral("DELETE FROM Slip_R"));
  TFormAnalyzeForMelrin_YearTotal* page = OpenMarch(0);
  ASSERT_EQ(page->GridData->RowCount(), 2);
  EXPECT_EQ(Text(page->GridData->Rows(0).join(u'|')), Text(kYearHeading));
  EXPECT_EQ(Text(page->GridData->Rows(1).join(QString())), "");
  page->TabsData->setCurrentIndex(1);
  EXPECT_EQ(page->GridData->RowCount(), 2);
  EXPECT_EQ(Text(page->GridData->Rows(0).join(u'|')), Text(kYearHeading)) << "the staff tab keeps 店舗名";
}

TEST_F(MelrinYearTotal, NameColumnWearsTheFirstColumnsColour) {
  TFormAnalyzeForMelrin_YearTotal* page = OpenMarch(0);
  page->GridData->SetRow(2);
  struct TCase {
    int Col, Row;
    const char* Painted;
  };
  const TCase cases[] = {{0, 0, "FFB9B9 C"}, {1, 1, "BCFCDE L"}, {0, 1, "BCFCDE R"}, {2, 1, "FFFFFF R"},
                         {1, 2, "3EBBFF L"}, {5, 2, "3EBBFF R"}};
  for (const TCase& c : cases)
    EXPECT_EQ(Text(PaintedCell(page->GridData, c.Col, c.Row)), c.Painted) << c.Col << "," << c.Row;
  TCellParam param;
  QImage image(4, 4, QImage::Format_RGB32);
  QPainter painter(&image);
  page->GetPrintCellParam(page->GridData, painter, 1, 2, param);
  EXPECT_EQ(param.Color, clSheetFirstCol) << "no selection colour on paper";
  EXPECT_EQ(param.HorzAlign, 0);
}

}  // namespace
}  // namespace vesmar::test
