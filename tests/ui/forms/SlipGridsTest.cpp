// Slip-list, reception and totals grids: columns of the three layouts, rows of slips,
// sums of slip lists for tax types 0, 1 and 2, and the two painters.
#include "ui/forms/FormUtilitySlips.h"

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "ui/forms/FormUtility.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds slips with fixed totals, fills the slip, reception and totals grids from them, and
// compares texts, widths, attached objects and painted pixels with worked-out values. The
// SlipGrids fixture fills the program's global shop, staff and visit-kind lists before a test and
// empties them afterwards, so the tests do not depend on their order. For the slip grid the header
// must be set up before the rows are filled, with the same mode and layout in both calls. Column 0
// of a filled row holds a pointer to its slip, which the tests also use to rewrite a row.
TColor SlipGridPixelAt(QWidget* w, const QPoint& p) { return FromQColor(w->grab().toImage().pixelColor(p)); }

// An empty cell shows as two bars side by side, and a hidden column still takes its place, so one
// string pins both the texts and the column order of a row.
QString RowText(const TStringGrid& g, int row) { return g.Rows(row).join(u'|'); }

// Two visit kinds of the current shop (ヘア enabled, ネイル disabled), two shops, one
// stylist, and slips whose money comes from their stored totals.
class SlipGrids : public ::testing::Test {
 public:
  void SetUp() override {
    ResetPalette();
    hair = static_cast<TVisitType*>(
        VisitTypeList->AddItem(TVisitType::NewWithID(1, QStringLiteral("ヘア")).release(), false));
    nail = static_cast<TVisitType*>(
        VisitTypeList->AddItem(TVisitType::NewWithID(2, QStringLiteral("ネイル")).release(), false));
    // A disabled kind stays in the list on purpose: the grids still give it a column, and the
    // tests check that this column is hidden rather than left out.
    nail->SetEnabled(false);
    // The shop's list refers to the same objects as VisitTypeList; HeaderLayouts relies on this
    // when it compares the object of a header cell with the hair pointer.
    ShopVisitTypeList->AssignRefs(VisitTypeList);
    main =
        static_cast<TShop*>(ShopList->AddItem(TShop::NewWithID(1, QStringLiteral("本店")).release(), false));
    station = static_cast<TShop*>(
        ShopList->AddItem(TShop::NewWithID(2, QStringLiteral("駅前店")).release(), false));
    CurrentShop = main;
    auto staff = TStaff::NewWithID(31, QString());
    staff->FamilyName = QStringLiteral("山田");
    staff->FirstName = QStringLiteral("太郎");
    // The plain pointer has to be taken before release(), which leaves the unique_ptr empty.
    yamada = staff.get();
    AllStaffList->AddItem(staff.release(), false);
    yamada->SetShop(main);
  }
  void TearDown() override {
    // Slips go first because they point at the shop and, through their visit kinds, at the
    // stylist. The lists that refer to records are emptied before the lists the records were added
    // to.
    slips.Clear();
    CurrentShop = nullptr;
    ActiveStaffList->Clear();
    ShopStaffList->Clear();
    ClearStaffRegistrations();  // refers to the staff records
    AllStaffList->Clear();
    ShopList->Clear();
    ShopVisitTypeList->Clear();
    VisitTypeList->Clear();
  }

  // A slip with stored totals: sales (kind 1), tax, total with tax, technique and item sales.
  TVesmarSlip* AddSlip(int id, int taxType, double rate, Currency sales, Currency tax, Currency total,
                       Currency tech, Currency item, int payMethod, Currency cash, Currency card) {
    auto slip = TVesmarSlip::New();
    slip->SetID(id);
    slip->Shop = main;
    slip->SetDate(EncodeDate(2026, 12, 15));
    slip->TaxType = static_cast<uint8_t>(taxType);
    slip->TaxRate = rate;
    // These flags go with the stored totals. The slip has no menu lines from which the amounts
    // could be calculated, so the expected cells can only come from the values passed in.
    slip->AutoCalc = false;
    slip->SummaryLoaded = true;
    slip->TotalSalesWithoutTax = sales;
    slip->Tax = tax;
    slip->TotalSalesWithTax = total;
    slip->TechSalesWithoutTax = tech;
    slip->ItemSalesWithoutTax = item;
    // A slip counts as one technique or item customer when it has such sales: 8000 and 2000 give 1
    // and 1, while 5000 and 0 give 1 and 0.
    slip->TechCount = tech != Currency() ? 1 : 0;
    slip->ItemCount = item != Currency() ? 1 : 0;
    slip->PayMethod = static_cast<uint8_t>(payMethod);
    slip->CashSales = cash;
    slip->CardSales = card;
    // Date and time of day are added into one value; the grids show just the time part, 10時05分 and
    // 11時30分.
    slip->InTime = EncodeDate(2026, 12, 15) + EncodeTime(10, 5, 0, 0);
    slip->OutTime = EncodeDate(2026, 12, 15) + EncodeTime(11, 30, 0, 0);
    TVesmarSlip* raw = slip.get();
    // The list takes the slip over here. The returned pointer is for further set-up and is good
    // until the slip is deleted from the list or the list is cleared.
    slips.AddItem(slip.release(), false);
    return raw;
  }
  // The slip takes over the customer. The shop given here is the customer's own and may differ
  // from slip->Shop, which AddSlip sets to main; that difference is what fills the shop column.
  void SetCustomer(TVesmarSlip* slip, int id, TShop* shop, const QString& family) {
    auto customer = TCustomer::New();
    customer->SetID(id);
    customer->Shop = shop;
    customer->FamilyName = family;
    customer->FirstName = QStringLiteral("様");
    slip->SetCustomer(std::move(customer));
  }
  // Four slips: a nominated stylist at 本店, a claim from a 駅前店 customer, one without a
  // customer and one of the shop's anonymous customer.
  void FourSlips() {
    TVesmarSlip* s1 = AddSlip(101, 1, 0.1, 10000, 1000, 11000, 8000, 2000, 0, 11000, 0);
    SetCustomer(s1, 5, main, QStringLiteral("佐藤"));
    // ASSERT_NE leaves the function with a plain return, so this helper has to stay void.
    TVesmarSlipVisitType* v1 = s1->VisitTypes()->FindByID(1);
    ASSERT_NE(v1, nullptr);
    v1->SetEnabled(true);
    v1->SetStaff(yamada);
    v1->SetNominated(true);
    TVesmarSlip* s2 = AddSlip(102, 1, 0.1, 5000, 500, 5500, 5000, 0, 1, 0, 5500);
    SetCustomer(s2, 7, station, QStringLiteral("鈴木"));
    TVesmarSlipVisitType* v2 = s2->VisitTypes()->FindByID(1);
    ASSERT_NE(v2, nullptr);
    v2->SetEnabled(true);
    v2->IsClaim = true;
    TVesmarSlip* s3 = AddSlip(103, 1, 0.1, 1000, 100, 1100, 1000, 0, 0, 1100, 0);
    s3->SetCustomer(nullptr);
    // Customer number 0 marks the anonymous customer; RowsOfSlips expects an empty number cell for
    // it.
    TVesmarSlip* s4 = AddSlip(104, 1, 0.1, 2000, 200, 2200, 0, 2000, 0, 2200, 0);
    SetCustomer(s4, 0, main, QStringLiteral("店舗客"));
  }

  TVisitType* hair = nullptr;
  TVisitType* nail = nullptr;
  TShop* main = nullptr;
  TShop* station = nullptr;
  TStaff* yamada = nullptr;
  // Created with true, so the list owns its slips and Clear or Delete destroys them. The empty
  // lists named none in the tests are created with false.
  TVesmarSlipList slips{true};
};

// Checks one table row per layout. The visit kinds stand before the money in layout 0, after the
// payment in layout 1 and at the very end in layout 2; visit mode replaces the customer's shop and
// name by the visited shop and the date.
TEST_F(SlipGrids, HeaderLayouts) {
  struct Row {
    int Layout;
    bool VisitMode;
    const char* Header;
    // Column numbers count from 0 with the untitled first column included, so in layout 0 the hair
    // column is 5 and the entry time is 13.
    int HairCol, NailCol, InTimeCol;
  };
  const Row rows[] = {
      {0, false,
       "|伝票No|顧客店舗|顧客ID|顧客名|ヘア|ネイル|技術売上|店販売上|税抜小計|消費税|税込合計|支払|来店時刻|"
       "清算時刻",
       5, 6, 13},
      {1, false,
       "|伝票No|顧客店舗|顧客ID|顧客名|技術売上|店販売上|税抜小計|消費税|税込合計|支払|ヘア|ネイル|来店時刻|"
       "清算時刻",
       11, 12, 13},
      {2, true,
       "|伝票No|来店店舗|顧客ID|日付|技術売上|店販売上|税抜小計|消費税|税込合計|支払|来店時刻|清算時刻|ヘア|"
       "ネイル",
       13, 14, 11},
  };
  for (const Row& r : rows) {
    TStringGrid grid;
    SetupSlipGridHeader(&grid, r.VisitMode, r.Layout);
    const std::string name = "layout " + std::to_string(r.Layout);
    EXPECT_EQ(RowText(grid, 0), QString::fromUtf8(r.Header)) << name;
    EXPECT_EQ(grid.ColCount(), 15) << name;
    EXPECT_EQ(GridTag(&grid), r.Layout) << name;
    EXPECT_EQ(grid.FixedCols(), 5) << name;
    EXPECT_EQ(grid.DefaultRowHeight(), 18) << name;
    EXPECT_FALSE(grid.DefaultDrawing()) << name;
    EXPECT_TRUE(grid.Options() & goColSizing) << name;
    EXPECT_TRUE(grid.Options() & goThumbTracking) << name;
    EXPECT_EQ(grid.ColWidths(0), 24) << name;
    EXPECT_EQ(grid.ColWidths(1), 44) << name;
    EXPECT_EQ(grid.ColWidths(3), 44) << name;
    EXPECT_EQ(grid.ColWidths(4), 114) << name;
    // This is the subtotal without tax in each layout: column 9 in layout 0, where the two kinds
    // come before the money, and column 7 in the others.
    EXPECT_EQ(grid.ColWidths(7 + (r.Layout == 0 ? 2 : 0)), 56) << name;
    EXPECT_EQ(grid.ColWidths(r.HairCol), 90) << name;
    // A width of -1 hides a column without removing it, so the column count stays 15 and the
    // numbers of later columns do not shift.
    EXPECT_EQ(grid.ColWidths(r.NailCol), -1) << name << ": a disabled kind is hidden";
    // The object in a header cell tells what kind of column it is: the visit kind itself, the
    // SlipGridTextColumn marker for name, date and time columns, or null as in the slip number
    // column.
    EXPECT_EQ(grid.Objects(r.HairCol, 0), hair) << name;
    EXPECT_EQ(grid.Objects(4, 0), SlipGridTextColumn) << name;
    EXPECT_EQ(grid.Objects(r.InTimeCol, 0), SlipGridTextColumn) << name;
    EXPECT_EQ(grid.Objects(r.InTimeCol + 1, 0), SlipGridTextColumn) << name;
    EXPECT_EQ(grid.Objects(1, 0), nullptr) << name;
  }
}

TEST_F(SlipGrids, RowsOfSlips) {
  FourSlips();
  TStringGrid grid;
  SetupSlipGridHeader(&grid, false, 0);
  FillSlipGrid(&slips, &grid, false, 0);
  ASSERT_EQ(grid.RowCount(), 5);
  // Row 2 belongs to list index 1, as row 0 is the header.
  EXPECT_EQ(grid.Objects(0, 2), slips[1]);
  EXPECT_EQ(
      RowText(grid, 1),
      QStringLiteral("1|101||5|佐藤 様|山田 太郎||8,000|2,000|10,000|1,000|11,000|現金|10時05分|11時30分"));
  EXPECT_EQ(RowText(grid, 2),
            QStringLiteral("2|102|駅前店|7|鈴木 様|||5,000|0|5,000|500|5,500|カード|10時05分|11時30分"));
  EXPECT_EQ(RowText(grid, 3).section(u'|', 0, 4), QStringLiteral("3|103||??|"));
  EXPECT_EQ(RowText(grid, 4).section(u'|', 0, 3), QStringLiteral("4|104||"));
  // A customer of another shop makes the shop column visible, as wide as the widest text.
  const QFontMetrics fm(grid.font());
  // The two trailing spaces are part of the measured text and give the column its margin.
  EXPECT_EQ(grid.ColWidths(2), std::max(fm.horizontalAdvance(QStringLiteral("顧客店舗  ")),
                                        fm.horizontalAdvance(QStringLiteral("駅前店  "))));

  // Visit mode: the date, and the visit shop for the customer of another shop.
  SetupSlipGridHeader(&grid, true, 1);
  // The header was rebuilt for visit mode and layout 1 first; filling with a mode or layout other
  // than the header's would put texts under the wrong titles.
  FillSlipGrid(&slips, &grid, true, 1);
  EXPECT_EQ(grid.Cells(4, 1), QStringLiteral("2026年12月15日（火）"));
  // Slip 102 was made at 本店 for a customer of 駅前店, so visit mode names the place of the visit and
  // not the customer's shop.
  EXPECT_EQ(grid.Cells(2, 2), QStringLiteral("本店"));
  EXPECT_EQ(grid.Cells(11, 1), QStringLiteral("山田 太郎")) << "layout 1 puts the kinds after the money";
  EXPECT_EQ(grid.Cells(5, 1), QStringLiteral("8,000"));

  // Every customer of the slips' shop: the shop column is hidden; a slip changed later is
  // written again from the row's own object.
  slips.Delete(1);
  // Slip 102 has just been destroyed and its row still pointed at it, so the grid is filled again
  // before anything reads the rows. The three slips left need four rows with the header.
  FillSlipGrid(&slips, &grid, false, 0);
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.ColWidths(2), -1);
  slips[0]->SetID(111);
  // A null slip means the one stored in column 0 of the row, which is how the new number 111
  // reaches the cell.
  SetSlipGridRow(&grid, 1, nullptr, false, 0);
  EXPECT_EQ(grid.Cells(1, 1), QStringLiteral("111"));
  grid.SetRowCount(5);
  SetSlipGridRow(&grid, 4, nullptr, false, 0);  // no slip on that row: nothing happens
  EXPECT_EQ(grid.Rows(4).join(QString()), QString());

  TVesmarSlipList none(false);
  FillSlipGrid(&none, &grid, false, 0);
  // An empty list leaves the header and one blank row. Its object must be null, or the row would
  // keep pointing at a slip of the earlier fill.
  EXPECT_EQ(grid.RowCount(), 2);
  EXPECT_EQ(grid.Objects(0, 1), nullptr);
}

TEST_F(SlipGrids, ReceptionGrid) {
  FourSlips();
  auto cut = TVesmarMenuItem::NewWithID(1, QStringLiteral("カット"));
  auto color = TVesmarMenuItem::NewWithID(2, QStringLiteral("カラー"));
  slips[0]->Techs()->AddMenu(cut.get());
  slips[0]->Techs()->AddMenu(color.get());
  slips[0]->SetStatus(1);
  TStringGrid grid;
  // One call sets up the header and also writes the rows, unlike the slip grid with its separate
  // fill step.
  SetupFrontGridHeader(&slips, &grid);
  EXPECT_EQ(GridTag(&grid), 7);
  ASSERT_EQ(grid.ColCount(), 10);
  EXPECT_EQ(grid.FixedCols(), 4);
  EXPECT_EQ(RowText(grid, 0), QStringLiteral("|顧客店舗|顧客ID|顧客名||来店時刻|状態|ヘア|ネイル|"));
  EXPECT_EQ(grid.ColWidths(0), 28);
  EXPECT_EQ(grid.ColWidths(2), 48);
  EXPECT_EQ(grid.ColWidths(3), 114);
  EXPECT_EQ(grid.ColWidths(7), 90);
  EXPECT_EQ(grid.ColWidths(8), -1);
  EXPECT_EQ(grid.ColWidths(9), 300);
  ASSERT_EQ(grid.RowCount(), 5);
  // Status 1 reads 施術待ち, and each menu name is followed by a space, the last one included.
  EXPECT_EQ(RowText(grid, 1), QStringLiteral("1||5|佐藤 様||10時05分|施術待ち|山田 太郎||カット カラー "));
  EXPECT_EQ(RowText(grid, 2).section(u'|', 0, 3), QStringLiteral("2|駅前店|7|鈴木 様"));
  EXPECT_EQ(RowText(grid, 3).section(u'|', 0, 4), QStringLiteral("3||||"))
      << "no customer: cells 1 to 4 empty";
  EXPECT_EQ(RowText(grid, 3).section(u'|', 6, 6), QStringLiteral("来店処理中"));
  const QFontMetrics fm(grid.font());
  // The texts are measured here without the two spaces the slip grid adds.
  EXPECT_EQ(grid.ColWidths(1), std::max(fm.horizontalAdvance(QStringLiteral("顧客店舗")),
                                        fm.horizontalAdvance(QStringLiteral("駅前店"))));
  slips.Delete(1);
  // With slip 102 gone no customer belongs to another shop, so the same call now hides the column.
  SetupFrontGridHeader(&slips, &grid);
  EXPECT_EQ(grid.ColWidths(1), -1);
}

// Fills the totals grid from small slip lists. Card tax is worked out from the card amount and
// rounded, and cash gets the rest of the slip's tax, so the two parts add up to the stored tax.
TEST_F(SlipGrids, TotalsForTaxTypes) {
  struct Row {
    const char* Name;
    int TaxType;
    std::function<void(SlipGrids&)> Slips;
    const char* Cells;   // rows 1-4, columns 1-5
    const char* Parens;  // "x" where the cell is shown in parentheses
  };
  // For the third exclusive slip, card tax 370 leaves 800 - 370 = 430 for cash. Net cash is then
  // 3000 + (5800 - 430) = 8370 and net card 10000 + (5000 - 370) = 14630, together the 23000 of
  // the total column. That slip is counted under card alone, as its payment method says, hence 1
  // and 2.
  const Row rows[] = {
      {"no tax", 0, [](SlipGrids& f) { f.AddSlip(1, 0, 0.1, 5000, 500, 5500, 5000, 0, 0, 5500, 0); },
       "1|0|1|1|0;5,000|0|5,000|5,000|0;500|0|500|500|0;5,500|0|5,500|5,500|0", ".....;.....;.....;....."},
      {"exclusive", 1,
       [](SlipGrids& f) {
         f.AddSlip(1, 1, 0.1, 10000, 1000, 11000, 8000, 2000, 1, 0, 11000);  // all on card
         f.AddSlip(2, 1, 0.1, 3000, 300, 3300, 3000, 0, 0, 3300, 0);         // cash
         // Cash and card at 8%: the card's tax 5000 - 5000 / 1.08 = 370.37 rounds to 370.
         f.AddSlip(3, 1, 0.08, 10000, 800, 10800, 10000, 0, 1, 5800, 5000);
       },
       "3|1|3|1|2;21,000|2,000|23,000|8,370|14,630;1,900|200|2,100|730|1,370;22,900|2,200|25,100|9,100|16,"
       "000",
       ".....;.....;xx.xx;xx..."},
      {"inclusive", 2,
       [](SlipGrids& f) {
         // Cash and card: the card's tax 5000 - 5000 / 1.1 = 454.55 rounds to 455.
         f.AddSlip(1, 2, 0.1, 11000, 1000, 11000, 8800, 2200, 1, 6000, 5000);
       },
       "1|1|1|0|1;8,000|2,000|10,000|5,455|4,545;800|200|1,000|545|455;8,800|2,200|11,000|6,000|5,000",
       ".....;xxxxx;xx.xx;....."},
  };
  for (const Row& r : rows) {
    // Each case starts with an empty list; otherwise its sums would include the slips of the case
    // before.
    slips.Clear();
    r.Slips(*this);
    TShopResult result;
    // The tax type is set before summing, because it decides how the stored amounts are read: the
    // inclusive slip stores 11000 as sales, but the net row shows 10000.
    result.TaxType = r.TaxType;
    ASSERT_TRUE(SumSlipList(result, &slips)) << r.Name;
    EXPECT_TRUE(result.HasSlips) << r.Name;
    EXPECT_EQ(result.TaxType, r.TaxType) << r.Name;
    TStringGrid grid;
    FillSlipTotalsGrid(result, &grid);
    ASSERT_EQ(grid.ColCount(), 6) << r.Name;
    ASSERT_EQ(grid.RowCount(), 5) << r.Name;
    EXPECT_EQ(grid.DefaultColWidth(), 80) << r.Name;
    EXPECT_EQ(RowText(grid, 0), QStringLiteral("|技術|店販|合計|現金|カード")) << r.Name;
    QStringList cells, parens, labels;
    for (int row = 1; row <= 4; ++row) {
      labels.append(grid.Cells(0, row));
      cells.append(grid.Rows(row).mid(1).join(u'|'));
      QString p;
      // Parentheses are not part of the cell text; a non-null object in the cell marks it for
      // them.
      for (int col = 1; col <= 5; ++col) p += grid.Objects(col, row) ? u'x' : u'.';
      parens.append(p);
    }
    EXPECT_EQ(labels.join(u','), QStringLiteral("客数,税抜売上,消費税,税込売上")) << r.Name;
    EXPECT_EQ(cells.join(u';'), QString::fromUtf8(r.Cells)) << r.Name;
    EXPECT_EQ(parens.join(u';'), QString::fromLatin1(r.Parens)) << r.Name;
    EXPECT_TRUE(grid.OnDrawCell) << r.Name;
    EXPECT_TRUE(grid.OnMouseDown) << r.Name;
  }
  TShopResult empty;
  TVesmarSlipList none(false);
  // False tells the caller that there was nothing to sum.
  EXPECT_FALSE(SumSlipList(empty, &none));
}

TEST_F(SlipGrids, Painters) {
  FourSlips();
  TStringGrid grid;
  grid.resize(1200, 200);
  SetupSlipGridHeader(&grid, false, 0);
  FillSlipGrid(&slips, &grid, false, 0);
  AttachSlipGridPainter(&grid);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  QWidget* vp = grid.viewport();
  // One pixel in from the top left avoids the cell's edge and normally its text, leaving the
  // background colour.
  auto corner = [&](int col, int row) { return grid.CellRect(col, row).topLeft() + QPoint(1, 1); };
  EXPECT_EQ(SlipGridPixelAt(vp, corner(6, 0)), clGridHeader);
  EXPECT_EQ(SlipGridPixelAt(vp, corner(1, 2)), clGridFixed);
  EXPECT_EQ(SlipGridPixelAt(vp, corner(8, 2)), clWhite);
  // TColor keeps red in its lowest byte, so this value is pure red.
  EXPECT_EQ(SlipGridPixelAt(vp, corner(5, 2)), 0x0000FF) << "the claim's visit kind";
  // The nomination mark at the top-left corner of the nominated stylist's cell.
  const QImage shot = vp->grab().toImage();
  const QRect mark(grid.CellRect(5, 1).topLeft(), QSize(17, 17));
  int coloured = 0;
  for (int y = mark.top(); y <= mark.bottom(); ++y)
    for (int x = mark.left(); x <= mark.right(); ++x)
      if (FromQColor(shot.pixelColor(x, y)) != clWhite) ++coloured;
  // The square has 289 pixels. A lower bound of 60 proves that a mark is there without fixing its
  // exact shape.
  EXPECT_GT(coloured, 60);
  const QRect plain(grid.CellRect(5, 3).topLeft(), QSize(17, 17));
  coloured = 0;
  for (int y = plain.top(); y <= plain.bottom(); ++y)
    for (int x = plain.left(); x <= plain.right(); ++x)
      if (FromQColor(shot.pixelColor(x, y)) != clWhite) ++coloured;
  EXPECT_EQ(coloured, 0) << "no staff, no mark";
  // The palette is read at each paint.
  clGridHeader = 0x00FF00;
  EXPECT_EQ(SlipGridPixelAt(vp, corner(6, 0)), 0x00FF00);
  // The palette is global, so the changed header colour is put back before the totals grid is
  // painted.
  ResetPalette();

  TShopResult result;
  result.TaxType = 1;
  SumSlipList(result, &slips);
  TStringGrid totals;
  totals.resize(600, 140);
  FillSlipTotalsGrid(result, &totals);
  totals.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&totals));
  QWidget* tvp = totals.viewport();
  EXPECT_EQ(SlipGridPixelAt(tvp, totals.CellRect(1, 0).topLeft() + QPoint(1, 1)), clGridHeaderLight);
  EXPECT_EQ(SlipGridPixelAt(tvp, totals.CellRect(0, 2).topLeft() + QPoint(1, 1)), clGridRowLabel);
  // Row 3 is white before the click, so the colour found afterwards must come from the click.
  EXPECT_EQ(SlipGridPixelAt(tvp, totals.CellRect(2, 3).topLeft() + QPoint(1, 1)), clWhite);
  // A click on a row makes it the current row, painted as such.
  QTest::mouseClick(tvp, Qt::LeftButton, {}, totals.CellRect(0, 3).center());
  EXPECT_EQ(totals.Row(), 3);
  EXPECT_EQ(SlipGridPixelAt(tvp, totals.CellRect(2, 3).topLeft() + QPoint(1, 1)), clGridCurrentRow);
  // The label cell takes the current-row colour too, in place of clGridRowLabel.
  EXPECT_EQ(SlipGridPixelAt(tvp, totals.CellRect(0, 3).topLeft() + QPoint(1, 1)), clGridCurrentRow);
}

}  // namespace
