// The Melrin personal result table over a real data folder with slips of March to May: the
// subtotal rows under the ten rules, the day rows of a staff member and of the shop, the
// headings drawn from the bottom, the totals with the return rates of the reference month and
// the previous-staff returns, the shop change, the category IDs the queries cannot count, the
// CSV file and the printed page.
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffDailyFm.h"
#include "shopreports/original/VesmarOriginalDm.h"

#include "core/model/MenuClasses.h"
#include "platform/db/DbError.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/SheetTestText.h"
#include "shopreports/SlipRowFixture.h"
#include "ui/controls/StringGrid.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/printing/CellPaint.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace vesmar::test {
namespace {

TDateTime MDay(int month, int day) { return EncodeDate(2024, month, day); }

// A settled slip of "Slip_R.db" with its customer and the large categories it has lines of.
struct TDailySlip {
  int Shop, Slip;
  TDateTime Date;
  int Staff;
  double Tech = 0, Item = 0;
  int TechCount = 0, ItemCount = 0;
  int CustomerType = 2;
  int Named = 0, Introduced = 0;
  bool Claim = false, ShopCustomer = false;
  QList<int> Categories = {};
};

class MelrinStaffDaily : public SlipRowFixture {
 protected:
  void SetUp() override {
    SlipRowFixture::SetUp();
    for (const auto& [id, caption] : {std::pair{2, "カラー"}, std::pair{3, "パーマ"}, std::pair{4, "トリートメント"}})
      TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(id, QString::fromUtf8(caption)));
    AddMasterStaff(1, QStringLiteral("担当"), QStringLiteral("一"));
    AddMasterStaff(2, QStringLiteral("担当"), QStringLiteral("二"));
    AddMasterStaff(3, QStringLiteral("担当"), QStringLiteral("三"));
    AddMasterStaff(4, QStringLiteral("休職"), QStringLiteral("四"));
    AllStaffList->FindByID(4)->Active = false;
    for (int id : {1, 2, 4}) ShopList->FindByID(1)->StaffList()->AddItem(AllStaffList->FindByID(id), false);
    ShopList->FindByID(2)->StaffList()->AddItem(AllStaffList->FindByID(3), false);

    // March at shop 1: Monday the 4th, no slips on the 5th, on the 6th a slip of staff 1
    // with retail only (and no retail line of theirs) and a technique slip of the shop
    // customer.
    AddDailySlip({.Shop = 1, .Slip = 1, .Date = MDay(3, 4), .Staff = 1, .Tech = 10000, .Item = 3000, .TechCount = 1,
                  .ItemCount = 1, .CustomerType = 1, .Named = 1, .Categories = {3}});
    AddDailySlip({.Shop = 1, .Slip = 2, .Date = MDay(3, 4), .Staff = 1, .Tech = 5000, .TechCount = 1, .Introduced = 1,
                  .Categories = {2}});
    AddDailySlip({.Shop = 1, .Slip = 3, .Date = MDay(3, 4), .Staff = 2, .Tech = 4000, .TechCount = 1, .CustomerType = 3,
                  .Introduced = 1, .Categories = {2}});
    AddDailySlip({.Shop = 1, .Slip = 4, .Date = MDay(3, 4), .Staff = 1, .Tech = 9000, .TechCount = 1, .Claim = true});
    AddDailySlip({.Shop = 1, .Slip = 5, .Date = MDay(3, 6), .Staff = 1, .Item = 2000, .ItemCount = 1});
    AddDailySlip({.Shop = 1, .Slip = 6, .Date = MDay(3, 6), .Staff = 2, .Tech = 1000, .TechCount = 1, .ShopCustomer = true});
    AddApproach(1, 1, MDay(3, 4), 1, 2, 3000);
    // Slip 2 is older than the claim and shop-customer flags: empty flags are not set.
    Exec(QStringLiteral("UPDATE Slip_R SET IsClaim = NULL, IsShopCustomer = NULL WHERE ShopID = 1 AND SlipID = 2"));

    // May: two slips of staff 1, two of staff 2 that staff 1 introduced, one at shop 2.
    AddDailySlip({.Shop = 1, .Slip = 11, .Date = MDay(5, 3), .Staff = 1, .Tech = 8000, .Item = 2000, .TechCount = 1,
                  .ItemCount = 1, .Named = 1, .Categories = {3, 2}});
    AddDailySlip({.Shop = 1, .Slip = 12, .Date = MDay(5, 8), .Staff = 2, .Tech = 6000, .TechCount = 1, .Introduced = 1,
                  .Categories = {2}});
    AddDailySlip({.Shop = 1, .Slip = 13, .Date = MDay(5, 20), .Staff = 1, .Tech = 4000, .TechCount = 1,
                  .CustomerType = 1, .Categories = {2, 4}});
    AddDailySlip({.Shop = 2, .Slip = 1, .Date = MDay(5, 8), .Staff = 3, .Tech = 1000, .TechCount = 1});
    AddDailySlip({.Shop = 1, .Slip = 14, .Date = MDay(5, 21), .Staff = 2, .Tech = 2000, .TechCount = 1, .Introduced = 1});
    AddApproach(1, 11, MDay(5, 3), 1, 1, 2000);
    AddApproach(1, 13, MDay(5, 20), 1, 1, 500);

    // The visits of February, the reference month of a period ending in May: staff 1 two
    // new customers (one back within 90 days), a returning one back, one of no type; staff 2
    // a fixed customer back.
    int slip = 100;
    AddVisit(1, slip++, MDay(2, 5), 100, 1, 1);
    AddVisit(1, slip++, MDay(3, 1), 100, 0, 2);
    AddVisit(1, slip++, MDay(2, 6), 101, 1, 1);
    AddVisit(1, slip++, MDay(2, 7), 102, 1, 2);
    AddVisit(1, slip++, MDay(3, 10), 102, 0, 2);
    AddVisit(1, slip++, MDay(2, 9), 103, 1, 0);
    AddVisit(1, slip++, MDay(2, 8), 200, 2, 3);
    AddVisit(1, slip++, MDay(3, 2), 200, 0, 3);
    // The previous visits of May's: customer 300 came to staff 2, then twice in May (to staff
    // 1, then staff 3); 301 first to staff 1 as a new customer; 302's April visit was a claim;
    // 303 came back for another visit type.
    AddVisit(1, slip++, MDay(4, 10), 300, 2, 2);
    AddVisit(1, slip++, MDay(5, 3), 300, 1, 2);
    AddVisit(1, slip++, MDay(5, 20), 300, 3, 2);
    AddVisit(1, slip++, MDay(4, 15), 301, 1, 1);
    AddVisit(1, slip++, MDay(5, 8), 301, 2, 2);
    AddVisit(1, slip++, MDay(4, 20), 302, 1, 1, 1, true);
    Exec(QStringLiteral("UPDATE Slip_V SET IsClaim = NULL, IsShopCustomer = NULL WHERE CustomerID = 301"));
    AddVisit(1, slip++, MDay(5, 9), 302, 2, 2);
    AddVisit(1, slip++, MDay(4, 21), 303, 1, 1, 2);
    AddVisit(1, slip++, MDay(5, 10), 303, 2, 2);
  }
  void TearDown() override {
    SlipRowFixture::TearDown();
    TechLargeCategoryList->Clear();
  }

  void AddDailySlip(const TDailySlip& s) {
    QString columns, marks;
    QVariantList values{s.Shop, s.Slip, s.Date, s.Staff, s.Named, s.Introduced, s.Tech, s.Item, s.Tech + s.Item,
                        s.TechCount, s.ItemCount, s.Claim ? 1 : 0, s.ShopCustomer ? 1 : 0, s.CustomerType, s.Shop,
                        1000 + s.Slip};
    for (int id = 0; id <= 12; ++id) {
      columns += QStringLiteral(", LargeTechCategory_%1").arg(id, 2, 10, QLatin1Char('0'));
      marks += QStringLiteral(", ?");
      values << (s.Categories.contains(id) ? 1 : 0);
    }
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", StaffID, NamedStaffID, IntroducedStaffID, "
                        "TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, TechCount, ItemCount, IsClaim, "
                        "IsShopCustomer, CustomerTypeID, CustomerShopID, CustomerID%1) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2)")
             .arg(columns, marks),
         values);
  }
  void AddApproach(int shop, int slip, TDateTime date, int staff, int count, double sales) {
    Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, StaffID, ApCount, ApSales, \"Date\") "
                        "VALUES (?, ?, 1, ?, ?, ?, ?)"),
         {shop, slip, staff, count, sales, date});
  }
  void AddVisit(int shop, int slip, TDateTime date, int customer, int staff, int customerType, int visitType = 1,
                bool claim = false) {
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, StaffID, "
                        "CustomerTypeID, IsClaim, IsShopCustomer, TechSalesWithoutTax, ItemSalesWithoutTax) "
                        "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?, 0, 1000, 0)"),
         {shop, slip, visitType, date, customer, staff, customerType, claim ? 1 : 0});
  }

  TFormStaffDaily_Melrin* Open(int shop, TDateTime start, TDateTime end, int rule, int staff = 0) {
    TFormStaffDaily_Melrin* page = KeepOnce(GetFormStaffDaily_Melrin());
    EXPECT_EQ(GetFormStaffDaily_Melrin(), page) << "one page per run";
    page->SetTaxType(1);
    page->SetShop(shop ? ShopList->FindByID(shop) : nullptr);
    page->ComboInsertTotalRow->setCurrentIndex(rule);
    if (page->Staff() != AllStaffList->FindByID(staff)) page->SetStaff(AllStaffList->FindByID(staff));
    page->SetTerm(start, end);
    return page;
  }
  // The totals table as "caption=value" lines, row by row.
  static QStringList Totals(const TStringGrid* grid) {
    QStringList cells;
    for (int r = 0; r < grid->RowCount(); ++r)
      for (int c = 0; c < grid->ColCount(); c += 2)
        cells << grid->Cells(c, r) + u'=' + grid->Cells(c + 1, r);
    return cells;
  }
};

// Where the subtotal rows go: the day label of the row before each "小計", and the rows
// after the last day (one subtotal under any rule but 0, then the grand total).
TEST_F(MelrinStaffDaily, SubtotalRowsUnderTheTenRules) {
  struct TCase {
    const char* Name;
    int Rule;
    TDateTime Start, End;
    QStringList After;
  };
  const std::vector<TCase> cases = {
      {"10th, 20th and the last day only", 1, MDay(3, 15), MDay(4, 14), {"20", "10", "14"}},
      {"every 10th day of the period", 2, MDay(3, 5), MDay(4, 10), {"14", "24", "03", "10"}},
      {"none", 0, MDay(3, 1), MDay(3, 31), {}},
      {"after Sundays", 3, MDay(3, 1), MDay(3, 12), {"03", "10", "12"}},
      {"after Wednesdays", 6, MDay(3, 1), MDay(3, 14), {"06", "13", "14"}},
      {"a last day that is a Saturday once", 9, MDay(3, 1), MDay(3, 9), {"02", "09"}},
      {"one day", 1, MDay(3, 10), MDay(3, 10), {"3月10"}},
      {"one day, no subtotals", 0, MDay(3, 10), MDay(3, 10), {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormStaffDaily_Melrin* page = Open(1, c.Start, c.End, c.Rule);
    const TStringGrid* g = page->GridData;
    QStringList after;
    for (int r = 2; r < g->RowCount(); ++r)
      if (g->Cells(0, r) == QStringLiteral("小計")) after << g->Cells(0, r - 1);
    EXPECT_EQ(after, c.After);
    const int days = int(c.End - c.Start) + 1;
    const int rows = 1 + days + int(c.After.size()) + 1;
    ASSERT_EQ(g->RowCount(), std::max(rows, 3));
    EXPECT_EQ(g->Cells(0, rows - 1), QStringLiteral("合計"));
    EXPECT_TRUE(page->IsTotalRow(rows - 1));
    EXPECT_EQ(g->Cells(0, rows - 2) == QStringLiteral("小計"), c.Rule != 0);
    for (int r = 1; r < rows; ++r) EXPECT_EQ(page->IsTotalRow(r), g->Cells(1, r).isEmpty()) << r;
  }

  // A first day after the last: no day rows, the grand total of nothing.
  TFormStaffDaily_Melrin* page = Open(1, MDay(3, 10), MDay(3, 5), 1);
  EXPECT_EQ(page->GridData->RowCount(), 3);
  EXPECT_EQ(page->GridData->Cells(0, 1), QStringLiteral("合計"));
  EXPECT_EQ(page->GridData->Cells(2, 1), QStringLiteral("0"));
  EXPECT_EQ(page->GridData->Cells(0, 2), QString());
}

// The day rows of staff 1 and of shop 1, subtotals after Tuesdays: the 5th has no slips, and
// its subtotal holds the 4th alone; the 6th's subtotal shows that the sums start again.
TEST_F(MelrinStaffDaily, DayRowsOfAStaffMemberAndOfTheShop) {
  const QString heading = QStringLiteral("日|曜日|主担客数|新規客数|再来客数|固定客数|店舗客数|指名客数|紹介客数|店販客数|"
                                         "指名店販客数|カラー|パーマ|トリートメント|技術売上|店販売上|技術客単価|総客単価|"
                                         "店販客比率|指名店販客比率");
  const QString noSlips = QStringLiteral("05|火") + QString(18, u'|');
  struct TCase {
    const char* Name;
    int Staff;
    QStringList Rows;
    int Slips;  // of the grand total row
  };
  const std::vector<TCase> cases = {
      {"staff 1",
       1,
       {heading, QStringLiteral("3月04|月|2|1|1|0|0|1|2|1|1|1|1|0|15,000|3,000|7,500|9,000|50.0%|100.0%"), noSlips,
        QStringLiteral("小計||2|1|1|0|0|1|2|1|1|1|1|0|15,000|3,000|7,500|9,000|50.0%|100.0%"),
        QStringLiteral("06|水|0|0|1|0|0|0|0||0|0|0|0|0||-|2,000|0.0%|-"),
        QStringLiteral("小計||0|0|1|0|0|0|0|0|0|0|0|0|0|0|-|0|0.0%|-"),
        QStringLiteral("合計||2|1|2|0|0|1|2|1|1|1|1|0|15,000|3,000|7,500|6,000|33.3%|100.0%")},
       3},
      {"shop 1",
       0,
       {heading, QStringLiteral("3月04|月|3|1|1|1|0|1|2|1|1|2|1|0|19,000|3,000|6,333|7,333|33.3%|100.0%"), noSlips,
        QStringLiteral("小計||3|1|1|1|0|1|2|1|1|2|1|0|19,000|3,000|6,333|7,333|33.3%|100.0%"),
        QStringLiteral("06|水|1|0|1|0|1|0|0|1|0|0|0|0|1,000|2,000|1,000|1,500|50.0%|-"),
        QStringLiteral("小計||1|0|1|0|1|0|0|1|0|0|0|0|1,000|2,000|1,000|1,500|50.0%|-"),
        QStringLiteral("合計||4|1|2|1|1|1|2|2|1|2|1|0|20,000|5,000|5,000|5,000|40.0%|100.0%")},
       5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormStaffDaily_Melrin* page = Open(1, MDay(3, 4), MDay(3, 6), 5, c.Staff);
    QStringList rows = Rows(page->GridData);
    for (QString& row : rows) row.replace(QStringLiteral("\r\n"), QString());
    EXPECT_EQ(Lines(rows), Lines(c.Rows));
    EXPECT_EQ(page->TotalColumn(), 14);
    EXPECT_EQ(page->SlipCountOfRow(6), c.Slips) << "the hidden count of all slips";
    EXPECT_EQ(page->SlipCountOfRow(2), 0);
    // The claim of 4 March (9,000) is left out, and the line under the tables says so.
    EXPECT_TRUE(page->LabelBasis->text().startsWith(QStringLiteral("客数と売上はクレーム来店を除く来店の集計です")));
    EXPECT_EQ(page->LabelBasis->text().contains(QStringLiteral("店販アプローチ")), c.Staff != 0);
  }
}

// Headings go one character a line; the category object stays with its heading; the heading
// row is as high as the longest of 4 and the category captions. A longer heading shows its
// bottom lines: drawn into a row too low for it, the cell shows what the bottom of a row high
// enough shows.
TEST_F(MelrinStaffDaily, HeadingsAreDrawnFromTheBottom) {
  EXPECT_EQ(TFormStaffDaily_Melrin::VerticalText(QStringLiteral("技術売上")), QStringLiteral("技\r\n術\r\n売\r\n上"));
  EXPECT_EQ(TFormStaffDaily_Melrin::VerticalText(QStringLiteral("A")), QStringLiteral("A"));
  EXPECT_EQ(TFormStaffDaily_Melrin::VerticalText(QString()), QString());
  TechLargeCategoryList->Clear();
  TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(2, QStringLiteral("カット")));
  TFormStaffDaily_Melrin* page = Open(1, MDay(3, 4), MDay(3, 6), 0);
  TStringGrid* g = page->GridData;
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("日"));
  EXPECT_EQ(g->Objects(11, 0), TechLargeCategoryList->GetItem(0));
  const int line = QFontMetrics(g->font()).boundingRect(QStringLiteral("Wg")).height();
  EXPECT_EQ(g->RowHeights(0), line * 4 + 8);

  const int col = page->TotalColumn() + 5;  // "指名店販客比率", 7 characters
  const auto paint = [&](int height) {
    QImage image(64, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(g->font());
    g->OnDrawCell(g, painter, col, 0, QRect(0, 0, 64, height), TGridDrawState{});
    return image;
  };
  const QImage low = paint(g->RowHeights(0));
  const QImage high = paint(line * 8 + 8);
  const int shown = low.height() - 8;
  EXPECT_EQ(low.copy(0, 4, 64, shown), high.copy(0, high.height() - 4 - shown, 64, shown));
  EXPECT_NE(low.copy(0, 4, 64, shown), high.copy(0, 4, 64, shown)) << "the top lines are cut";

  TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(3, QStringLiteral("ストレート矯正")));
  page->SetTerm(MDay(3, 4), MDay(3, 5));
  EXPECT_EQ(g->RowHeights(0), line * 7 + 8);
}

// Colours and alignments of the two painters (the current row of the day table selected).
TEST_F(MelrinStaffDaily, PaintersColourTotalRowsAndCaptions) {
  TFormStaffDaily_Melrin* page = Open(1, MDay(3, 4), MDay(3, 6), 5);
  TStringGrid* g = page->GridData;
  g->SetRow(1);
  const auto hex = [](TColor c) { return QString::number(c, 16).toUpper().rightJustified(6, u'0'); };
  struct TCell {
    TStringGrid* Grid;
    int Col, Row;
    QString Expected;
  };
  const std::vector<TCell> cells = {
      {g, 0, 1, hex(clSheetDateCol) + QStringLiteral(" R")},  {g, 1, 1, hex(clSheetFirstCol) + QStringLiteral(" C")},
      {g, 2, 1, hex(clSheetSelected) + QStringLiteral(" R")}, {g, 2, 2, hex(clWhite) + QStringLiteral(" -")},
      {g, 0, 3, hex(clSheetTotalRow) + QStringLiteral(" R")}, {g, 2, 3, hex(clSheetTotalRow) + QStringLiteral(" R")},
      {g, 1, 3, hex(clSheetTotalRow) + QStringLiteral(" -")}, {page->GridTotal, 0, 0, hex(clSheetTitle) + QStringLiteral(" L")},
      {page->GridTotal, 1, 0, hex(clWhite) + QStringLiteral(" R")},
  };
  for (const TCell& c : cells)
    EXPECT_EQ(PaintedCell(c.Grid, c.Col, c.Row), c.Expected) << c.Grid->objectName().toStdString() << c.Col << ',' << c.Row;
}

// The print colour routines: the painters' colours and alignments without the selected row;
// headings bold, centred, from the top, wrapped, their dashes made vertical.
TEST_F(MelrinStaffDaily, PrintColours) {
  TFormStaffDaily_Melrin* page = Open(1, MDay(3, 4), MDay(3, 6), 5);
  page->GridData->SetRow(1);
  const auto hex = [](TColor c) { return QString::number(c, 16).toUpper().rightJustified(6, u'0'); };
  struct TCell {
    bool Totals;
    int Col, Row;
    QString Expected;  // colour, horizontal alignment, vertical alignment, wrap, bold, text
  };
  const QString white = hex(clWhite), total = hex(clSheetTotalRow);
  const std::vector<TCell> cells = {
      {false, 11, 0, hex(clSheetTitle) + QStringLiteral(" 1 0 wrap bold カ\nラ\n｜")},
      {false, 0, 1, hex(clSheetDateCol) + QStringLiteral(" 2 1 - - 3月04")},
      {false, 1, 1, hex(clSheetFirstCol) + QStringLiteral(" 1 1 - - 月")},
      {false, 2, 1, white + QStringLiteral(" 2 1 - - 3")},
      {false, 0, 3, total + QStringLiteral(" 2 1 - - 小計")},
      {false, 1, 3, total + QStringLiteral(" 1 1 - - ")},
      {false, 2, 3, total + QStringLiteral(" 2 1 - - 3")},
      {true, 0, 0, hex(clSheetTitle) + QStringLiteral(" 0 1 - - 主担客数")},
      {true, 1, 0, white + QStringLiteral(" 2 1 - - 4")},
      {true, 9, 5, white + QStringLiteral(" 2 1 - - ")},
  };
  for (const TCell& c : cells) {
    TStringGrid* grid = c.Totals ? page->GridTotal : page->GridData;
    TCellParam param;
    param.Text = grid->Cells(c.Col, c.Row);
    if (c.Totals)
      TFormStaffDaily_Melrin::GridTotalPrintColor(c.Col, c.Row, param);
    else
      page->GridDataPrintColor(c.Col, c.Row, param);
    const QString got = QStringLiteral("%1 %2 %3 %4 %5 %6")
                            .arg(hex(param.Color))
                            .arg(param.HorzAlign)
                            .arg(param.VertAlign)
                            .arg(param.WordWrap ? QStringLiteral("wrap") : QStringLiteral("-"))
                            .arg(param.Font.bold() ? QStringLiteral("bold") : QStringLiteral("-"))
                            .arg(param.Text);
    EXPECT_EQ(Text(got), Text(c.Expected)) << c.Totals << ' ' << c.Col << ',' << c.Row;
  }
}

// The totals of May (reference month February) for staff 1, for shop 1 and for every shop;
// an empty period in January (reference month October, without visits).
TEST_F(MelrinStaffDaily, PeriodTotals) {
  struct TCase {
    const char* Name;
    int Shop, Staff;
    TDateTime Start, End;
    QStringList Cells;
  };
  const std::vector<TCase> cases = {
      {"staff 1 in May",
       1,
       1,
       MDay(5, 1),
       MDay(5, 31),
       {"主担客数=2", "主担売上=12,000", "店販売上=2,500", "総売上=14,500", "店販客数=2",  //
        "指名客数=1", "指名売上=8,000", "技術客単価=6,000", "新規再来率(90)=50.0%", "店販客比率=100.0%",
        "新規客数=1", "新規売上=4,000", "総客単価=7,250", "再来固定率(90)=100.0%", "指名店販客数=1",
        "再来客数=1", "再来売上=8,000", "パーマ比=50.0%", "固定再来率(90)=--", "指名店販客比率=100.0%",
        "固定客数=0", "固定売上=0", "カラー比=100.0%", "総再来率(90)=50.0%", "前回担当新規再来数=1",
        "紹介客数=2", "紹介売上=8,000", "トリート比=50.0%", "店販売上比率=17.2%", "前回担当総再来数=3"}},
      {"shop 1 in May",
       1,
       0,
       MDay(5, 1),
       MDay(5, 31),
       {"主担客数=4", "主担売上=20,000", "店販売上=2,000", "総売上=22,000", "店販客数=1",  //
        "指名客数=1", "指名売上=8,000", "技術客単価=5,000", "新規再来率(90)=50.0%", "店販客比率=25.0%",
        "新規客数=1", "新規売上=4,000", "総客単価=5,500", "再来固定率(90)=100.0%", "指名店販客数=1",
        "再来客数=3", "再来売上=16,000", "パーマ比=25.0%", "固定再来率(90)=100.0%", "指名店販客比率=100.0%",
        "固定客数=0", "固定売上=0", "カラー比=75.0%", "総再来率(90)=75.0%", "=",
        "紹介客数=2", "紹介売上=8,000", "トリート比=25.0%", "店販売上比率=9.1%", "="}},
      {"all shops in May",
       0,
       0,
       MDay(5, 1),
       MDay(5, 31),
       {"主担客数=5", "主担売上=21,000", "店販売上=2,000", "総売上=23,000", "店販客数=1",  //
        "指名客数=1", "指名売上=8,000", "技術客単価=4,200", "新規再来率(90)=50.0%", "店販客比率=20.0%",
        "新規客数=1", "新規売上=4,000", "総客単価=4,600", "再来固定率(90)=100.0%", "指名店販客数=1",
        "再来客数=4", "再来売上=17,000", "パーマ比=20.0%", "固定再来率(90)=100.0%", "指名店販客比率=100.0%",
        "固定客数=0", "固定売上=0", "カラー比=60.0%", "総再来率(90)=75.0%", "=",
        "紹介客数=2", "紹介売上=8,000", "トリート比=20.0%", "店販売上比率=8.7%", "="}},
      {"staff 1, an empty January",
       1,
       1,
       MDay(1, 1),
       MDay(1, 31),
       {"主担客数=0", "主担売上=0", "店販売上=0", "総売上=0", "店販客数=0",  //
        "指名客数=0", "指名売上=0", "技術客単価=-", "新規再来率(90)=--", "店販客比率=-",
        "新規客数=0", "新規売上=0", "総客単価=-", "再来固定率(90)=--", "指名店販客数=0",
        "再来客数=0", "再来売上=0", "パーマ比=-", "固定再来率(90)=--", "指名店販客比率=-",
        "固定客数=0", "固定売上=0", "カラー比=-", "総再来率(90)=--", "前回担当新規再来数=0",
        "紹介客数=0", "紹介売上=0", "トリート比=-", "店販売上比率=-", "前回担当総再来数=0"}},
      {"shop 1, an empty January",
       1,
       0,
       MDay(1, 1),
       MDay(1, 31),
       {"主担客数=0", "主担売上=0", "店販売上=0", "総売上=0", "店販客数=0",  //
        "指名客数=0", "指名売上=0", "技術客単価=-", "新規再来率(90)=--", "店販客比率=-",
        "新規客数=0", "新規売上=0", "総客単価=-", "再来固定率(90)=--", "指名店販客数=0",
        "再来客数=0", "再来売上=0", "パーマ比=-", "固定再来率(90)=--", "指名店販客比率=-",
        "固定客数=0", "固定売上=0", "カラー比=-", "総再来率(90)=-", "=",
        "紹介客数=0", "紹介売上=0", "トリート比=-", "店販売上比率=-", "="}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormStaffDaily_Melrin* page = Open(c.Shop, c.Start, c.End, 0, c.Staff);
    EXPECT_EQ(Lines(Totals(page->GridTotal)), Lines(c.Cells));
    // The line under the tables names the month the rates are of.
    EXPECT_TRUE(page->LabelBasis->text().endsWith(
        QStringLiteral("再来率（90）は、期間の終わりの3か月前、%1の来店客のうち90日以内に再来した割合です。")
            .arg(c.Start < MDay(2, 1) ? QStringLiteral("2023年10月") : QStringLiteral("2024年2月"))))
        << page->LabelBasis->text().toStdString();
    EXPECT_EQ(page->GridTotal->FixedCols(), 0);
    EXPECT_EQ(page->GridTotal->FixedRows(), 0);
  }
}

// Columns keep their set widths unless a text needs more: then it is shown whole.
TEST_F(MelrinStaffDaily, ColumnsWidenOnlyForTextsThatNeedIt) {
  TFormStaffDaily_Melrin* page = Open(1, MDay(5, 1), MDay(5, 31), 0, 1);
  TStringGrid* g = page->GridData;
  const int T = page->TotalColumn();
  EXPECT_EQ(g->DefaultColWidth(), 30);
  EXPECT_EQ(g->ColWidths(1), 28);
  EXPECT_EQ(g->ColWidths(2), 30);
  EXPECT_EQ(g->ColWidths(T), 64);
  EXPECT_EQ(g->ColWidths(T + 5), 64);
  EXPECT_EQ(page->GridTotal->ColWidths(1), 64);
  for (TStringGrid* grid : {g, page->GridTotal})
    for (int c = 0; c < grid->ColCount(); ++c)
      for (int r = grid == g ? 1 : 0; r < grid->RowCount(); ++r)
        EXPECT_GE(grid->ColWidths(c), GridValueWidth(grid, grid->Cells(c, r) + u' ', 0))
            << grid->objectName().toStdString() << ' ' << c << ',' << r;
  EXPECT_GT(g->ColWidths(0), 36) << "「5月01」";
  EXPECT_GT(page->GridTotal->ColWidths(8), 100) << "「前回担当新規再来数」";
  EXPECT_EQ(page->GridTotal->ColWidths(0), 100);
}

// The previous-staff returns. In May both visits of customer 300 follow his 3 May visit with
// staff 1 (a returning customer then); 301's follows its first visit with staff 1 (a new
// customer); a claim and another visit type pair nothing. From 4 May 300's 20 May visit alone
// follows 3 May; up to 10 May his 3 May visit follows 10 April's with staff 2.
TEST_F(MelrinStaffDaily, PreviousStaffReturns) {
  TDModuleOriginal* dm = GetDModuleOriginal();
  const struct {
    int Staff;
    TDateTime Start, End;
    int New, All;
  } rows[] = {{1, MDay(5, 1), MDay(5, 31), 1, 3}, {2, MDay(5, 1), MDay(5, 31), 0, 0}, {3, MDay(5, 1), MDay(5, 31), 0, 0},
              {1, MDay(5, 4), MDay(5, 31), 1, 2}, {1, MDay(5, 1), MDay(5, 10), 1, 1}, {2, MDay(5, 1), MDay(5, 10), 0, 1}};
  for (const auto& row : rows) {
    const TDModuleOriginal::TPreviousStaffReturns counts = dm->CountPreviousStaffReturns(row.Staff, row.Start, row.End);
    EXPECT_EQ(counts.NewCustomers, row.New) << row.Staff << ' ' << row.Start << ' ' << row.End;
    EXPECT_EQ(counts.All, row.All) << row.Staff << ' ' << row.Start << ' ' << row.End;
  }
}

// The amounts follow the tax display; the share of retail sales does not.
TEST_F(MelrinStaffDaily, TheRetailShareStaysWithTheTaxDisplay) {
  TFormStaffDaily_Melrin* page = Open(1, MDay(5, 1), MDay(5, 31), 0, 1);
  EXPECT_EQ(page->GridTotal->Cells(7, 5), QStringLiteral("17.2%"));
  page->SetTaxType(2);
  EXPECT_EQ(page->GridTotal->Cells(3, 0), QStringLiteral("13,200"));
  EXPECT_EQ(page->GridTotal->Cells(7, 5), QStringLiteral("17.2%"));
  EXPECT_EQ(page->GridData->Cells(page->TotalColumn(), 3), QStringLiteral("8,800"));
}

// The staff selector: "店舗全体" first, then the shop's staff; a staff member names the title;
// a shop change goes back to the whole shop of the new shop.
TEST_F(MelrinStaffDaily, StaffSelectorAndShopChange) {
  EXPECT_EQ(KeepOnce(GetFormStaffDaily_Melrin())->ComboInsertTotalRow->currentText(),
            QStringLiteral("月の10日、20日、月末に挿入"));
  TFormStaffDaily_Melrin* page = Open(1, MDay(3, 4), MDay(3, 6), 0);
  EXPECT_EQ(page->Caption(), QStringLiteral("個人別実績表"));
  EXPECT_EQ(page->PrintOrientation, 0);
  EXPECT_EQ(page->ComboInsertTotalRow->count(), 10);
  // The subtotal choice on a second line of the period band; the staff panel in its colour;
  // both lists drop down 20 entries.
  EXPECT_EQ(page->PanelTerm->height(), 56);
  EXPECT_GE(page->ComboInsertTotalRow->y(), page->DBoxStartDate->geometry().bottom());
  EXPECT_LE(page->ComboInsertTotalRow->geometry().bottom(), page->PanelTerm->height());
  EXPECT_GE(page->ComboInsertTotalRow->x(), page->Label5->geometry().right());
  EXPECT_GE(page->ComboInsertTotalRow->width(), 177);
  EXPECT_TRUE(page->PanelStaff->autoFillBackground());
  EXPECT_EQ(page->PanelStaff->palette().color(QPalette::Window), ToQColor(0x77FAFD));
  EXPECT_EQ(page->Label2->text(), QStringLiteral("  合計"));
  EXPECT_TRUE(page->Label2->autoFillBackground());
  EXPECT_EQ(page->Label2->palette().color(QPalette::Window), ToQColor(0xFFB9B9));
  for (QComboBox* combo : {page->ComboStaff, page->ComboInsertTotalRow}) EXPECT_EQ(combo->maxVisibleItems(), 20);
  ASSERT_EQ(page->ComboStaff->count(), 4) << "staff members not enabled are listed too";
  EXPECT_EQ(page->ComboStaff->itemText(0), QStringLiteral("店舗全体"));
  EXPECT_EQ(page->ComboStaff->itemText(2), QStringLiteral("担当 二"));
  EXPECT_EQ(page->ComboStaff->itemText(3), QStringLiteral("休職 四"));
  page->ComboStaff->setCurrentIndex(1);
  page->ComboStaffChange();
  EXPECT_EQ(page->Staff(), AllStaffList->FindByID(1));
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年3月4日～2024年3月6日の担当 一[外税]"));
  EXPECT_EQ(page->GridData->Cells(2, 1), QStringLiteral("2"));
  EXPECT_EQ(page->GridTotal->Cells(8, 5), QStringLiteral("前回担当総再来数"));

  page->SetStaff(AllStaffList->FindByID(2));
  EXPECT_EQ(page->ComboStaff->currentText(), QStringLiteral("担当 二"));
  page->SetStaff(AllStaffList->FindByID(3));
  EXPECT_EQ(page->ComboStaff->count(), 4) << "a member of another shop joins no list";
  page->SetStaff(AllStaffList->FindByID(2));
  page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(page->Staff(), nullptr);
  EXPECT_EQ(page->ComboStaff->currentText(), QStringLiteral("店舗全体"));
  EXPECT_EQ(page->ComboStaff->count(), 2);
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年3月4日～2024年3月6日の店2[外税]"));
  EXPECT_EQ(page->GridData->Cells(2, 1), QString()) << "shop 2 has no March slips";
  EXPECT_EQ(page->GridTotal->Cells(8, 5), QString());
  page->SetTerm(MDay(5, 1), MDay(5, 31));
  EXPECT_EQ(page->GridTotal->Cells(1, 0), QStringLiteral("1"));
  page->SetShop(nullptr);
  EXPECT_EQ(page->ComboStaff->count(), 5);
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年5月1日～2024年5月31日の全店合計[外税]"));

  // The title by the term mode: a month, a day, a range.
  page->SetStaff(AllStaffList->FindByID(1));
  const std::pair<int, const char*> titles[] = {
      {1, "  2024年5月の担当 一[外税]"}, {2, "  2024年5月1日の担当 一[外税]"}, {0, "  2024年5月1日～2024年5月1日の担当 一[外税]"}};
  for (const auto& [mode, title] : titles) {
    page->SetTermMode(uint8_t(mode));
    page->SetTerm(MDay(5, 1), MDay(5, 1));
    EXPECT_EQ(Text(page->Title()), title) << mode;
  }
}

// A large category or a category setting outside 0 to 12 has no count in the queries: one
// message names it, the tables stay empty, and nothing is left open.
TEST_F(MelrinStaffDaily, ACategoryTheQueriesCannotCountStopsTheBuild) {
  TFormStaffDaily_Melrin* page = Open(1, MDay(3, 4), MDay(3, 6), 0);
  struct TCase {
    const char* Name;
    std::function<void()> Break, Mend;
    const char* Named;
  };
  const std::vector<TCase> cases = {
      {"a large category",
       [] { TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(13, QStringLiteral("ヘッドスパ"))); },
       [] { TechLargeCategoryList->Delete(TechLargeCategoryList->Count() - 1); }, "「ヘッドスパ」(ID 13)"},
      {"the treatment setting", [] { Environment->Original_Melrin.LargeCategoryID_Treatment = 13; },
       [] { Environment->Original_Melrin.LargeCategoryID_Treatment = 4; }, "LargeCategoryID_Treatment の大分類ID 13"},
      {"the perm setting", [] { Environment->Original_Melrin.LargeCategoryID_Perma = -1; },
       [] { Environment->Original_Melrin.LargeCategoryID_Perma = 3; }, "LargeCategoryID_Perma の大分類ID -1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Break();
    const int shown = Dialogs.Log().size();
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    page->SetTerm(MDay(3, 4), MDay(3, 7));
    ASSERT_EQ(Dialogs.Log().size(), shown + 1);
    EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
    EXPECT_TRUE(Dialogs.Last().Text.contains(QString::fromUtf8(c.Named))) << Text(Dialogs.Last().Text);
    EXPECT_EQ(page->GridData->Cells(0, 1), QString());
    EXPECT_EQ(page->GridTotal->Cells(1, 0), QString());
    EXPECT_FALSE(GetDModuleOriginal()->QueryAnalyze.Active());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    c.Mend();
    page->SetTerm(MDay(3, 4), MDay(3, 6));
    EXPECT_EQ(page->GridData->Cells(2, 1), QStringLiteral("3"));
  }
  // The edges are counted: categories 0 and 12, and settings naming them.
  TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(0, QStringLiteral("その他")));
  TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(12, QStringLiteral("ヘッドスパ")));
  Environment->Original_Melrin.LargeCategoryID_Perma = 0;
  Environment->Original_Melrin.LargeCategoryID_Treatment = 12;
  const int shown = Dialogs.Log().size();
  page->SetTerm(MDay(3, 4), MDay(3, 7));
  EXPECT_EQ(Dialogs.Log().size(), shown) << "no message";
  EXPECT_EQ(page->GridData->Cells(2, 1), QStringLiteral("3"));
  Environment->Original_Melrin.LargeCategoryID_Perma = 3;
  Environment->Original_Melrin.LargeCategoryID_Treatment = 4;
  TechLargeCategoryList->Delete(TechLargeCategoryList->Count() - 1);
  TechLargeCategoryList->Delete(TechLargeCategoryList->Count() - 1);
}

// A database error ends the build: the queries closed, the cursor back, the totals not filled.
TEST_F(MelrinStaffDaily, AFailingBuildClosesTheQueries) {
  TFormStaffDaily_Melrin* page = Open(1, MDay(3, 4), MDay(3, 6), 0, 1);
  Exec(QStringLiteral("DROP TABLE Slip_Ap"));
  EXPECT_THROW(page->SetTerm(MDay(5, 1), MDay(5, 31)), EDatabaseError);
  TDModuleOriginal* dm = GetDModuleOriginal();
  for (TQuery* q : {&dm->QueryAnalyze, &dm->QueryAnalyze2, &dm->QueryAnalyze3}) EXPECT_FALSE(q->Active());
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The CSV file holds the day table as shown (no hidden count, no totals); the printed page is
// portrait with both grids under the title.
TEST_F(MelrinStaffDaily, ExportAndPrint) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  TFormStaffDaily_Melrin* page = Open(1, MDay(3, 4), MDay(3, 6), 5);
  const QStringList lines = ExportedLines(page, Dialogs, Folder.File(QStringLiteral("melrin.csv")));
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(Text(lines.last()),
            Text(QStringLiteral("合計,,4,1,2,1,1,1,2,2,1,2,1,0,\"20,000\",\"5,000\",\"5,000\",\"5,000\",40.0%,100.0%")));
  EXPECT_TRUE(lines.contains(QStringLiteral("05,火,,,,,,,,,,,,,,,,,,"))) << Lines(lines);
  EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("主担売上")));

  const QString pdf = Folder.File(QStringLiteral("melrin.pdf"));
  const TPrintedSheet printed = PrintSheet(page, Dialogs, pdf, {clSheetTotalRow, clSheetDateCol});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("2024年3月6日の店1[外税]"))) << Text(printed.Text);
  for (const char* text : {"主担売上", "19,000", "小計", "合計"})
    EXPECT_TRUE(printed.Text.contains(QString::fromUtf8(text))) << text;
  EXPECT_FALSE(printed.Text.contains(QStringLiteral("前回担当"))) << "the shop prints no previous-staff captions";
  EXPECT_GT(printed.Pixels.at(clSheetTotalRow), 0);
  EXPECT_GT(printed.Pixels.at(clSheetDateCol), 0);
  const QImage image(pdf + QStringLiteral("-page.png"));
  EXPECT_GT(image.height(), image.width()) << "portrait";
}

}  // namespace
}  // namespace vesmar::test
