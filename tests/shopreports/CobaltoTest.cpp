// The Cobalto return rates of one visit reason over a real data folder: visits of three
// customer types in two shops, returns within the cycle bands, in another shop, by claim or
// after the span; the settled figures and their colours; an unknown reason.
#include "shopreports/cobalto/VesmarAnalyzeForCobaltoFm.h"

#include "reports/VesmarOriginalSheet.h"
#include "shopreports/LaterSheetFixture.h"
#include "shopreports/SheetTestText.h"
#include "ui/printing/CellPaint.h"

#include <QImage>
#include <QPainter>

namespace vesmar::test {
namespace {

// Columns of the span September 2023 to March 2024: a count and a rate column a month.
constexpr int kSep = 2, kOct = 4, kDec = 8, kJan = 10, kFeb = 12, kMar = 14;

class Cobalto : public LaterSheetFixture {
 protected:
  void SetUp() override {
    LaterSheetFixture::SetUp();
    const std::pair<int, const char*> types[] = {{1, "新規"}, {2, "再来"}, {3, "固定"}};
    for (const auto& [id, caption] : types)
      Insert("c_type", {{"CustomerTypeID", id}, {"Caption", QString::fromUtf8(caption)}, {"Status", 0}});
    Insert("Reason", {{"ReasonID", 8}, {"Caption", QStringLiteral("ホットペッパー")}, {"Status", 0}, {"SortIndex", 1}});
    Insert("Reason", {{"ReasonID", 5}, {"Caption", QStringLiteral("紹介")}, {"Status", 0}, {"SortIndex", 2}});
    const std::tuple<int, const char*, int, int, int> cycles[] = {
        {1, "1ヶ月", 1, 30, 0}, {2, "2ヶ月", 31, 60, 0}, {3, "3ヶ月", 61, 90, 0}, {4, "休止", 91, 999, 1}};
    for (const auto& [id, caption, from, to, status] : cycles)
      Insert("Cycle", {{"CycleID", id}, {"Caption", QString::fromUtf8(caption)}, {"MinDays", from}, {"MaxDays", to},
                       {"Status", status}});
    LoadMasters();
    Environment->Original_Cobalto.ReasonID = 8;
    Environment->ReturnRate.FixedFontColor = clBlue;
    Environment->ReturnRate.UnFixedFontColor = clRed;

    // September, new customers of shop 1: back after 15 days in shop 2, back after 50 days,
    // never back, back only by a claim and then after the span.
    Visit(1, Day(2023, 9, 10), 1, 1, 8);
    Visit(2, Day(2023, 9, 25), 1, 2, 5);
    Visit(1, Day(2023, 9, 12), 2, 1, 8);
    Visit(1, Day(2023, 11, 1), 2, 2, 5);
    Visit(1, Day(2023, 9, 15), 3, 1, 8);
    Visit(1, Day(2023, 9, 20), 4, 1, 8);
    Visit(1, Day(2023, 9, 30), 4, 2, 5, true);
    Visit(1, Day(2024, 4, 5), 4, 2, 5);
    // The shop customer's and a claim never start; another reason is not this sheet's.
    Visit(1, Day(2023, 9, 5), 5, 1, 8, false, true);
    Visit(1, Day(2023, 9, 6), 6, 1, 8, true);
    Visit(1, Day(2023, 9, 11), 7, 1, 5);
    Visit(1, Day(2023, 9, 20), 7, 2, 5);
    // October: back the next day; a second slip on the visit's own day is no return.
    Visit(1, Day(2023, 10, 10), 11, 1, 8);
    Visit(1, Day(2023, 10, 11), 11, 2, 5);
    Visit(1, Day(2023, 10, 12), 12, 1, 8);
    Visit(1, Day(2023, 10, 12), 12, 1, 5);
    // December: a customer of shop 2 back at shop 1 after 19 days.
    Visit(2, Day(2023, 12, 1), 8, 1, 8, false, false, 2);
    Visit(1, Day(2023, 12, 20), 8, 2, 5, false, false, 2);
    // January a returning customer back after 41 days; March a regular one after 15.
    Visit(1, Day(2024, 1, 10), 9, 2, 8);
    Visit(1, Day(2024, 2, 20), 9, 2, 5);
    Visit(1, Day(2024, 3, 5), 10, 3, 8);
    Visit(1, Day(2024, 3, 20), 10, 3, 5);
  }
  void Visit(int shop, TDateTime date, int customer, int type, int reason, bool claim = false,
             bool shopCustomer = false, int customerShop = 1) {
    Insert("Slip_R", {{"ShopID", shop},
                      {"SlipID", ++FSlip},
                      {"Date", date},
                      {"CustomerShopID", customerShop},
                      {"CustomerID", customer},
                      {"CustomerTypeID", type},
                      {"ReasonID", reason},
                      {"StaffID", 1},
                      {"IsClaim", claim ? 1 : 0},
                      {"IsShopCustomer", shopCustomer ? 1 : 0}});
  }
  TFormAnalyzeForCobalto* OpenMarch(int shop = 0) {
    TFormAnalyzeForCobalto* page = GetFormAnalyzeForCobalto();
    if (Pages.empty()) Keep(page);
    page->SetShop(shop ? ShopList->FindByID(shop) : nullptr);
    page->SetMonth(2024, 3);
    return page;
  }
  // Rows 1 to 16 of a column.
  static QString Column(const TStringGrid* grid, int col) { return grid->Cols(col).mid(1).join(u'|'); }
  static QString Keys(const TStringGrid* grid, int col) {
    QStringList keys;
    for (int r = 1; r < grid->RowCount(); ++r)
      keys << QString::number(reinterpret_cast<intptr_t>(grid->Objects(col, r)));
    return keys.join(u'|');
  }
  int FSlip = 0;
};

TEST_F(Cobalto, GridLayoutOfTheSevenMonths) {
  TFormAnalyzeForCobalto* page = OpenMarch();
  TStringGrid* grid = page->GridReturnRate;
  EXPECT_EQ(page->TermMode, 1);
  EXPECT_EQ(page->TaxType, 0);
  EXPECT_EQ(page->SpanStart(), Day(2023, 9, 1));
  ASSERT_EQ(grid->ColCount(), 16);
  ASSERT_EQ(grid->RowCount(), 17);
  EXPECT_EQ(Text(grid->Rows(0).join(u'|')),
            Text(QStringLiteral("||2023年\n9月||\n10月||\n11月||\n12月||2024年\n1月||\n2月||\n3月|")));
  EXPECT_EQ(reinterpret_cast<intptr_t>(grid->Objects(kJan, 0)), 202401);
  EXPECT_EQ(Text(Column(grid, 0)), Text(QStringLiteral("新規||||再来||||固定||||合計|||")));
  EXPECT_EQ(Text(Column(grid, 1)),
            Text(QStringLiteral("客数|1ヶ月|2ヶ月|3ヶ月|客数|1ヶ月|2ヶ月|3ヶ月|客数|1ヶ月|2ヶ月|3ヶ月|客数|1ヶ月|2ヶ月|3ヶ月")));
  EXPECT_EQ(Text(Keys(grid, 0)), "1|1|1|1|2|2|2|2|3|3|3|3|99|99|99|99");
  EXPECT_EQ(Text(Keys(grid, 1)), "99|1|2|3|99|1|2|3|99|1|2|3|99|1|2|3");
  EXPECT_EQ(Text(page->Title()), Text(QStringLiteral("来店動機：ホットペッパー（  2024年3月の全店合計）")));
  EXPECT_EQ(Text(page->GetExportFileName()), Text(QStringLiteral("来店動機[ホットペッパー]の顧客再来率.csv")));
}

TEST_F(Cobalto, CumulativeReturnsAndRatesPerTypeAndInTotal) {
  TStringGrid* grid = OpenMarch()->GridReturnRate;
  struct TCase {
    const char* Name;
    int Col;
    const char* Cells;
  };
  const TCase cases[] = {
      // Four new customers: one back within a month (in shop 2), one within two; the claim
      // and the return after the span do not count. No returning or regular visits: "-".
      {"September counts", kSep, "4|1|2|2|0|0|0|0|0|0|0|0|4|1|2|2"},
      {"September rates", kSep + 1, "|25.0%|50.0%|50.0%||-|-|-||-|-|-||25.0%|50.0%|50.0%"},
      {"October: the next day is a return, the same day is not", kOct, "2|1|1|1|0|0|0|0|0|0|0|0|2|1|1|1"},
      {"October rates", kOct + 1, "|50.0%|50.0%|50.0%||-|-|-||-|-|-||50.0%|50.0%|50.0%"},
      {"December: shop 2's customer back at shop 1", kDec, "1|1|1|1|0|0|0|0|0|0|0|0|1|1|1|1"},
      {"January counts", kJan, "0|0|0|0|1|0|1|1|0|0|0|0|1|0|1|1"},
      {"January rates", kJan + 1, "|-|-|-||0.0%|100.0%|100.0%||-|-|-||0.0%|100.0%|100.0%"},
      {"March", kMar, "0|0|0|0|0|0|0|0|1|1|1|1|1|1|1|1"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Text(Column(grid, c.Col)), c.Cells) << c.Name;
}

TEST_F(Cobalto, SettledWhenTheBandClosesBeforeTheSpansLastDay) {
  TStringGrid* grid = OpenMarch()->GridReturnRate;
  struct TCase {
    const char* Name;
    int Col;
    const char* Keys;
  };
  const TCase cases[] = {
      {"September: every band closed", kSep, "1|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1"},
      {"September rates", kSep + 1, "0|1|1|1|0|1|1|1|0|1|1|1|0|1|1|1"},
      // January 31 + 30 days is before March 31, + 60 days is March 31 itself.
      {"January", kJan, "1|1|0|0|1|1|0|0|1|1|0|0|1|1|0|0"},
      // February 29 + 30 days is March 30.
      {"February", kFeb, "1|1|0|0|1|1|0|0|1|1|0|0|1|1|0|0"},
      {"March: only the visits", kMar, "1|0|0|0|1|0|0|0|1|0|0|0|1|0|0|0"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Text(Keys(grid, c.Col)), c.Keys) << c.Name;
}

TEST_F(Cobalto, TheShopRangeChoosesTheVisitsNotTheReturns) {
  struct TCase {
    int Shop;
    const char* September;
    const char* December;
  };
  const TCase cases[] = {{1, "4|1|2|2", "0|0|0|0"}, {2, "0|0|0|0", "1|1|1|1"}, {0, "4|1|2|2", "1|1|1|1"}};
  for (const TCase& c : cases) {
    TStringGrid* grid = OpenMarch(c.Shop)->GridReturnRate;
    EXPECT_EQ(Text(grid->Cols(kSep).mid(13).join(u'|')), c.September) << "shop " << c.Shop;
    EXPECT_EQ(Text(grid->Cols(kDec).mid(13).join(u'|')), c.December) << "shop " << c.Shop;
  }
}

TEST_F(Cobalto, AnUnknownReasonShowsHeadingsAndLabelsOnly) {
  // After a load with figures, so none of them may stay.
  OpenMarch();
  Environment->Original_Cobalto.ReasonID = 77;
  TFormAnalyzeForCobalto* page = OpenMarch();
  page->RunLoadData();
  TStringGrid* grid = page->GridReturnRate;
  EXPECT_FALSE(page->HasReason());
  EXPECT_TRUE(page->Title().startsWith(QStringLiteral("来店動機：不明（"))) << Text(page->Title());
  EXPECT_EQ(Text(page->GetExportFileName()), Text(QStringLiteral("不明な来店動機の再来率.csv")));
  ASSERT_EQ(grid->RowCount(), 17);
  EXPECT_EQ(Text(grid->Cells(kSep, 0)), Text(QStringLiteral("2023年\n9月")));
  EXPECT_EQ(Text(grid->Cells(1, 2)), Text(QStringLiteral("1ヶ月")));
  for (int c = 2; c < grid->ColCount(); ++c)
    EXPECT_EQ(Text(Column(grid, c)), "|||||||||||||||") << c;
}

// Which of the two font colours a cell's text is painted in: "fixed", "unfixed" or "-".
QString PaintedTextColour(TStringGrid* grid, int col, int row) {
  QImage image(120, 18, QImage::Format_RGB32);
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    grid->OnDrawCell(grid, painter, col, row, QRect(0, 0, 120, 18), TGridDrawState{});
  }
  const QRgb back = image.pixel(1, 1);
  long blue = 0, red = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = image.pixel(x, y);
      if (px == back) continue;
      blue += qBlue(px) - qRed(px) > 40 ? 1 : 0;
      red += qRed(px) - qBlue(px) > 40 ? 1 : 0;
    }
  return blue > red ? QStringLiteral("fixed") : red > blue ? QStringLiteral("unfixed") : QStringLiteral("-");
}

TEST_F(Cobalto, PaintedAndPrintedColours) {
  TStringGrid* grid = OpenMarch()->GridReturnRate;
  EXPECT_EQ(Text(PaintedTextColour(grid, kJan, 6)), "fixed") << "January 1ヶ月 of 再来";
  EXPECT_EQ(Text(PaintedTextColour(grid, kJan, 7)), "unfixed") << "January 2ヶ月 of 再来";
  EXPECT_EQ(Text(PaintedTextColour(grid, kMar, 9)), "fixed") << "a visits row";
  struct TCase {
    int Col, Row;
    const char* Background;
  };
  // Type 1 odd, type 2 even, the total block (99) even; visits rows in the title colour; the
  // grid's selected cell (the first figure at first).
  const TCase painted[] = {{0, 1, "BCFCDE"}, {0, 5, "FFD0D0"}, {0, 13, "FFD0D0"}, {1, 1, "FF9A9A"},
                           {1, 6, "FFD0D0"}, {1, 10, "BCFCDE"}, {kDec, 1, "FF9A9A"}, {kSep, 2, "FFFFFF"},
                           {kSep, 1, "3EBBFF"},
                           {kSep, 0, "FFB9B9"}};
  for (const TCase& c : painted)
    EXPECT_EQ(Text(PaintedCell(grid, c.Col, c.Row).left(6)), c.Background) << c.Col << "," << c.Row;

  // A heading cell without a key reaches 2 pixels into its left neighbour (a month's two
  // columns look joined); a month's own heading does not.
  for (const auto& [col, joined] : {std::pair{kSep + 1, true}, std::pair{kSep, false}}) {
    QImage heading(120, 32, QImage::Format_RGB32);
    heading.fill(Qt::black);
    {
      QPainter p(&heading);
      grid->OnDrawCell(grid, p, col, 0, QRect(20, 0, 48, 32), TGridDrawState{});
    }
    EXPECT_EQ(heading.pixel(18, 20) == ToQColor(clSheetHeader).rgb(), joined) << col;
  }

  struct TPrintCase {
    int Col, Row;
    TColor Color, Pen;
    int Align;
  };
  const TPrintCase printed[] = {{kSep, 0, 0xFFB9B9, clBlack, 1}, {0, 13, 0xFFD0D0, clBlack, 0},
                                {1, 1, 0xF8B1D8, clBlack, 0},    {kSep, 1, 0xF8B1D8, clBlack, 2},
                                {kJan, 6, clWhite, clBlack, 2},  {kJan, 7, clWhite, 0x808080, 2}};
  QImage image(4, 4, QImage::Format_RGB32);
  QPainter painter(&image);
  for (const TPrintCase& c : printed) {
    TCellParam param;
    param.Rect = QRect(10, 10, 40, 18);
    OpenMarch()->GetPrintCellParam(grid, painter, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Color) << c.Col << "," << c.Row;
    EXPECT_EQ(painter.pen().color().rgb() & 0xFFFFFF, ToQColor(c.Pen).rgb() & 0xFFFFFF) << c.Col << "," << c.Row;
    EXPECT_EQ(param.HorzAlign, c.Align) << c.Col << "," << c.Row;
  }
  TCellParam heading;
  heading.Rect = QRect(10, 0, 40, 32);
  OpenMarch()->GetPrintCellParam(grid, painter, kSep + 1, 0, heading);
  EXPECT_EQ(heading.Rect, QRect(6, 0, 44, 32)) << "a rate heading joins its month";
  EXPECT_EQ(heading.MarginX, 0);
  EXPECT_TRUE(heading.Font.bold());
}

}  // namespace
}  // namespace vesmar::test
