// The per-staff, large-category, approach and work tabs of the shop daily total over a real
// data folder, the work tables built by the page as it evaluates a day: the staff table and
// the score list with their totals, the large-category table under its three selectors and
// its title note, the approach table and when it is built again, the hidden work tab.
#include "ShopDailyPageFixture.h"

#include "core/model/MenuClasses.h"
#include "core/model/WorkClasses.h"
#include "platform/rtl/Formats.h"

#include <QTabBar>

namespace vesmar::test {
namespace {

// A visit of a staff member on a day of April: its summary row and its visit-type row.
struct TStaffVisit {
  int Slip, Staff;
  double Tech;
  int VisitType = 1;
  int CustomerType = 2;
  QVariant Named = {};
  int Sex = 0;
  bool Next = false;
  int Day = 2;
  int Shop = 1;
};

void AddStaffVisit(const TShopDailyFolder& f, const TStaffVisit& v) {
  const TDateTime date = AprilDay(v.Day);
  if (f.F.Count(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE ShopID=%1 AND SlipID=%2").arg(v.Shop).arg(v.Slip)) == 0)
    f.F.Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerTypeID, StaffID, NamedStaffID, "
                            "IsClaim, IsShopCustomer, Sexuality, TechCount, TechSalesWithoutTax, TotalSalesWithoutTax) "
                            "VALUES (?, ?, ?, ?, ?, ?, 0, 0, ?, 1, ?, ?)"),
             {v.Shop, v.Slip, date, v.CustomerType, v.Staff, v.Named, v.Sex, v.Tech, v.Tech});
  f.F.Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerTypeID, StaffID, "
                          "NamedStaffID, IsClaim, IsShopCustomer, TechSalesWithoutTax, ItemSalesWithoutTax, NextDate, "
                          "Sexuality) VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 0, ?, ?)"),
           {v.Shop, v.Slip, v.VisitType, date, v.CustomerType, v.Staff, v.Named, v.Tech,
            v.Next ? QVariant(date + 30) : QVariant(), v.Sex});
}

// A technique line of a large category on a visit (same shop, slip, staff and day).
void AddLargeCategoryLine(const TShopDailyFolder& f, const TStaffVisit& v, int largeCategory, double sales) {
  static int no = 100;
  f.F.Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", VisitTypeID, TechID, StaffID, "
                          "LargeCategoryID, SalesWithoutTax) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?)"),
           {v.Shop, v.Slip, ++no, AprilDay(v.Day), v.VisitType, v.Staff, largeCategory, sales});
}

// Staff 4 鈴木 次郎 of shop 2 and the retired staff 9 高橋 三郎 of shop 1.
void AddOtherStaff(const TShopDailyFolder& f) {
  f.F.Exec(QStringLiteral("INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName, SortIndex) VALUES "
                          "(4, 2, 0, '鈴木', '次郎', 3), (9, 1, 1, '高橋', '三郎', 4)"));
}

TFormShopDailyTotal* ShowTab(TFormShopDailyTotal* page, QWidget* sheet, TShop* shop = ShopList->FindByID(1)) {
  page->SetShop(shop);
  page->SetDate(AprilDay(2));
  page->PageAnalyze->setCurrentWidget(sheet);
  return page;
}

QStringList Column(const TStringGrid* grid, int col) {
  QStringList texts;
  for (int r = 0; r < grid->RowCount(); ++r) texts << grid->Cells(col, r);
  return texts;
}

// ---- 担当者別客数と売上 -------------------------------------------------------------------------

// Staff 6: a new named female customer with a next reservation, and a returning one; staff 4
// of shop 2 served the returning customer's nail visit. Sales of x.4 and x.2 yen round down
// row by row, so the total row's sums (of the shown values) are below the raw sums.
void AddStaffDay(const TShopDailyFolder& f) {
  AddOtherStaff(f);
  AddStaffVisit(f, {.Slip = 1, .Staff = 6, .Tech = 1000.2, .CustomerType = 1, .Named = 6, .Sex = 1, .Next = true});
  AddStaffVisit(f, {.Slip = 2, .Staff = 6, .Tech = 1000.2});
  AddStaffVisit(f, {.Slip = 2, .Staff = 4, .Tech = 1000.4, .VisitType = 2});
}

TEST(ShopDailyTabs, StaffTableRowsTotalsAndTaxMode) {
  TShopDailyFolder f(ShopDailyIni(true, true));
  AddStaffDay(f);
  TFormShopDailyTotal* page = f.Page();
  ShowTab(page, page->SheetStaff);
  const TStringGrid* g = page->GridStaff;
  ASSERT_EQ(g->ColCount(), 23);
  EXPECT_EQ(GridRow(g, 0), (QStringList{"", "客数", "", "", "", "", "", "", "", "", "", "", "", "売上", "", "", "", "",
                                        "", "客単価", "", "次回予約", ""}));
  EXPECT_EQ(GridRow(g, 1).mid(1, 4), (QStringList{"新規", "再来", "固定", "合計"}));
  EXPECT_EQ(GridRow(g, 1).mid(19), (QStringList{"技術客単", "総客単価", "客数", "比率"}));
  for (int c : {1, 13, 19, 21}) EXPECT_NE(g->Objects(c, 0), nullptr) << "group marker of column " << c;
  EXPECT_EQ(g->Objects(2, 0), nullptr);
  // The other shop's staff member is listed by ID before the shop's own; the total row last.
  EXPECT_EQ(Column(g, 0).mid(2), (QStringList{"鈴木 次郎", "山田 花子", "佐藤 一郎", "合計"}));
  EXPECT_EQ(g->Objects(0, 3), AllStaffList->FindByID(5));
  EXPECT_EQ(g->FixedRows(), 2);
  EXPECT_EQ(g->ColWidths(0), 100) << "short names: the least width";
  EXPECT_EQ(g->ColWidths(1), 48);
  EXPECT_EQ(g->ColWidths(2), 48);
  EXPECT_EQ(g->ColWidths(14), 56);
  EXPECT_GT(g->ColWidths(12), 48) << "widened so that クレーム is not cut";

  // Staff 5 has no record: "0" everywhere but the averages and the rate.
  QStringList zero;
  for (int c = 1; c <= 22; ++c) zero << (c == 19 || c == 20 || c == 22 ? "-" : "0");
  EXPECT_EQ(GridRow(g, 3).mid(1), zero);
  EXPECT_EQ(GridRow(g, 4).mid(1),
            (QStringList{"1", "1", "0", "2", "2", "0", "1", "0", "0", "1", "1", "0", "2,000", "0", "2,000", "1,000",
                         "1,000", "1,000", "1,000", "1,000", "1", "50.0"}));
  // Both staff members count the customer they served together: the total counts it twice.
  EXPECT_EQ(g->Cells(4, 2), QStringLiteral("1"));
  // Totals from the shown whole yen: 1,000 + 2,000 (the raw 3,000.8 would show 3,001); the
  // averages divide those sums.
  const int total = 5;
  EXPECT_EQ(GridRow(g, total).mid(1, 5), (QStringList{"1", "2", "0", "3", "3"}));
  EXPECT_EQ(g->Cells(13, total), QStringLiteral("3,000"));
  EXPECT_EQ(g->Cells(15, total), QStringLiteral("3,000"));
  EXPECT_EQ(g->Cells(19, total), QStringLiteral("1,000"));
  EXPECT_EQ(g->Cells(20, total), QStringLiteral("1,000"));
  EXPECT_EQ(g->Cells(21, total), QStringLiteral("1"));
  EXPECT_EQ(g->Cells(22, total), QStringLiteral("33.3"));

  // Tax mode 2 on an exclusive period: amounts and averages change, counts and rate do not.
  const QStringList before = GridRow(g, 4);
  page->SetTaxMode(2);
  const QStringList after = GridRow(page->GridStaff, 4);
  for (int c = 1; c <= 22; ++c) {
    SCOPED_TRACE(c);
    if (c >= 13 && c <= 20 && before[c] != QStringLiteral("0"))
      EXPECT_NE(after[c], before[c]);
    else
      EXPECT_EQ(after[c], before[c]);
  }
  EXPECT_EQ(after[13], QStringLiteral("2,200"));
}

TEST(ShopDailyTabs, StaffTableWithoutStaff) {
  TShopDailyFolder f(ShopDailyIni(true, true));
  TFormShopDailyTotal* page = f.Page();
  ShowTab(page, page->SheetStaff, ShopList->FindByID(3));
  const TStringGrid* g = page->GridStaff;
  ASSERT_EQ(g->RowCount(), 3) << "two header rows and the total row";
  QStringList totals;
  for (int c = 1; c <= 22; ++c) totals << (c == 19 || c == 20 || c == 22 ? "-" : "0");
  EXPECT_EQ(GridRow(g, 2), QStringList{"合計"} + totals);
}

// ---- 担当者別成績一覧 ---------------------------------------------------------------------------

TEST(ShopDailyTabs, ScoreListRowsAndTotals) {
  TShopDailyFolder f(ShopDailyIni(true, true));
  AddStaffDay(f);
  f.F.Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, CategoryID, StaffID, ApCount, ApSales, "
                          "\"Date\") VALUES (1, 1, 0, 1, 1, 6, 2, 1000.4, ?), (1, 2, 1, 10, 10, 6, 1, 300, ?), "
                          "(1, 2, 0, 3, 3, 4, 1, 1000.4, ?)"),
           {AprilDay(2), AprilDay(2), AprilDay(2)});
  TFormShopDailyTotal* page = f.Page();
  ShowTab(page, page->SheetStaffScore);
  const TStringGrid* g = page->GridScore;
  ASSERT_EQ(g->ColCount(), 17);
  EXPECT_EQ(GridRow(g, 1).mid(11), (QStringList{"技術客単", "総客単価", "技術AP回数", "技術AP金額", "店販AP回数", "店販AP金額"}));
  for (int c : {1, 7, 11, 13}) EXPECT_NE(g->Objects(c, 0), nullptr) << "group marker of column " << c;
  EXPECT_EQ(g->ColWidths(2), 48);
  EXPECT_EQ(g->ColWidths(7), 56);
  EXPECT_GE(g->ColWidths(13), 80);
  EXPECT_EQ(Column(g, 0).mid(2), (QStringList{"鈴木 次郎", "山田 花子", "佐藤 一郎", "合計"}));
  EXPECT_EQ(GridRow(g, 3).mid(1), (QStringList{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "-", "-", "0", "0",
                                                "0", "0"}));
  EXPECT_EQ(GridRow(g, 4).mid(1), (QStringList{"2", "2", "1", "0", "0", "0", "2,000", "0", "2,000", "1,000", "1,000",
                                                "1,000", "2", "1,000", "1", "300"}));
  // 技術AP金額 totals the shown 1,000 + 1,000, not the raw 2,000.8; the averages divide the sums.
  EXPECT_EQ(GridRow(g, 5).mid(1), (QStringList{"3", "3", "1", "0", "0", "0", "3,000", "0", "3,000", "1,000", "1,000",
                                                "1,000", "3", "2,000", "1", "300"}));
}

// ---- 担当者別技術客数 ---------------------------------------------------------------------------

// Large categories 1 カット, 2 カラー, 3 パーマ; items カット, カラー, カット＆カラー (both) and
// パーマ, which nobody took. Staff 5: a named female cut (slip 11) and a free male cut and
// colour (slip 12); staff 6: a free female colour (slip 13) and a free female cut without
// sales (slip 14: no technique customer, but a line of the cut).
void AddLargeCategoryDay(const TShopDailyFolder& f) {
  f.F.Exec(QStringLiteral("INSERT INTO Cate_LT (LargeCategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
                          "(1, 1, 'カット', 0, 1), (2, 1, 'カラー', 0, 2), (3, 1, 'パーマ', 0, 3)"));
  f.F.Exec(QStringLiteral("INSERT INTO Ana_LC (ID, LargeCategoryID, Caption, IsDouble, IsOr, AddTotal, SortNo) VALUES "
                          "(1, 1, 'カット', 0, 0, 1, 1), (2, 2, 'カラー', 0, 0, 1, 2), (3, 1, 'カット＆カラー', 0, 0, 1, 3), "
                          "(3, 2, 'カット＆カラー', 0, 0, 1, 3), (4, 3, 'パーマ', 0, 0, 1, 4)"));
  const TStaffVisit cut{.Slip = 11, .Staff = 5, .Tech = 3000, .Named = 5, .Sex = 1};
  const TStaffVisit cutColour{.Slip = 12, .Staff = 5, .Tech = 9000, .Sex = 0};
  const TStaffVisit colour{.Slip = 13, .Staff = 6, .Tech = 4000, .Sex = 1};
  const TStaffVisit free{.Slip = 14, .Staff = 6, .Tech = 0, .Sex = 1};
  for (const TStaffVisit& v : {cut, cutColour, colour, free}) AddStaffVisit(f, v);
  AddLargeCategoryLine(f, cut, 1, 3000);
  AddLargeCategoryLine(f, cutColour, 1, 4000);
  AddLargeCategoryLine(f, cutColour, 2, 5000);
  AddLargeCategoryLine(f, colour, 2, 4000);
  AddLargeCategoryLine(f, free, 1, 0);
}

TEST(ShopDailyTabs, LargeCategoryTableUnderItsSelectors) {
  TShopDailyFolder f(ShopDailyIni(true, true));
  AddLargeCategoryDay(f);
  TFormShopDailyTotal* page = f.Page();
  ShowTab(page, page->SheetTechLargeCategory);
  const TStringGrid* g = page->GridLargeCategory;
  ASSERT_EQ(g->ColCount(), 6);
  EXPECT_EQ(GridRow(g, 0), (QStringList{"スタッフ名", "技術客数", "カット", "カラー", "カット＆カラー", "パーマ"}));
  EXPECT_EQ(g->FixedCols(), 1);
  EXPECT_EQ(g->ColWidths(1), 64);
  struct Row {
    const char* name;
    int display, named, sex;
    QStringList staff5, staff6, total;
  };
  const QString blanks(6, u' ');
  const Row rows[] = {
      {"count and share", 0, 0, 0,
       {"山田 花子", "2", "2(100.0%)", "1( 50.0%)", "1( 50.0%)", "0(" + blanks + ")"},
       {"佐藤 一郎", "1", "1(100.0%)", "1(100.0%)", "0(" + blanks + ")", "0(" + blanks + ")"},
       {"合計", "3", "3(100.0%)", "2( 66.7%)", "1( 33.3%)", "0(  0.0%)"}},
      {"count only", 1, 0, 0, {"山田 花子", "2", "2", "1", "1", "0"}, {"佐藤 一郎", "1", "1", "1", "0", "0"},
       {"合計", "3", "3", "2", "1", "0"}},
      {"share only, free customers", 2, 2, 0, {"山田 花子", "1", "100.0%", "100.0%", "100.0%", blanks},
       {"佐藤 一郎", "1", "100.0%", "100.0%", blanks, blanks}, {"合計", "2", "100.0%", "100.0%", " 50.0%", "  0.0%"}},
      {"named customers", 1, 1, 0, {"山田 花子", "1", "1", "0", "0", "0"}, {"佐藤 一郎", "0", "0", "0", "0", "0"},
       {"合計", "1", "1", "0", "0", "0"}},
      {"women", 1, 0, 2, {"山田 花子", "1", "1", "0", "0", "0"}, {"佐藤 一郎", "1", "1", "1", "0", "0"},
       {"合計", "2", "2", "1", "0", "0"}},
      {"men", 1, 0, 1, {"山田 花子", "1", "1", "1", "1", "0"}, {"佐藤 一郎", "0", "0", "0", "0", "0"},
       {"合計", "1", "1", "1", "1", "0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    page->ComboLargeCategoryDisplayType->setCurrentIndex(row.display);
    page->ComboNamed->setCurrentIndex(row.named);
    page->ComboSex->setCurrentIndex(row.sex);
    page->ComboNamedChange();
    ASSERT_EQ(g->RowCount(), 4);
    EXPECT_EQ(GridRow(g, 1), row.staff5);
    EXPECT_EQ(GridRow(g, 2), row.staff6);
    EXPECT_EQ(GridRow(g, 3), row.total);
  }
}

TEST(ShopDailyTabs, LargeCategoryTableKeptUntilAChangeAndItsTitleNote) {
  TShopDailyFolder f(ShopDailyIni(true, true));
  AddLargeCategoryDay(f);
  TFormShopDailyTotal* page = f.Page();
  ShowTab(page, page->SheetTechLargeCategory);
  const QStringList first = GridRow(page->GridLargeCategory, 3);
  EXPECT_FALSE(page->Title().contains(QStringLiteral(" (")));

  // A line gone and a selector set without its handler: the table stays as it was built,
  // the title note follows the selectors when the tab is shown again.
  f.F.Exec(QStringLiteral("DELETE FROM Slip_T WHERE SlipID=14"));
  page->ComboNamed->setCurrentIndex(1);
  page->ComboSex->setCurrentIndex(1);
  page->PageAnalyze->setCurrentWidget(page->SheetSales);
  page->PageAnalyze->setCurrentWidget(page->SheetTechLargeCategory);
  EXPECT_EQ(GridRow(page->GridLargeCategory, 3), first);
  EXPECT_EQ(first.at(2), QStringLiteral("3(100.0%)"));
  EXPECT_EQ(page->TitleNote, QStringLiteral("指名客 男性"));
  EXPECT_TRUE(page->Title().endsWith(QStringLiteral(" (指名客 男性 )")));

  // 全て after 指名客 with 男性: a blank and the sex text; the selector rebuilds the table.
  page->ComboNamed->setCurrentIndex(0);
  page->ComboNamedChange();
  EXPECT_EQ(page->TitleNote, QStringLiteral(" 男性"));
  page->ComboSex->setCurrentIndex(0);
  page->ComboNamedChange();
  EXPECT_TRUE(page->TitleNote.isEmpty());
  EXPECT_EQ(page->GridLargeCategory->Cells(2, 3), QStringLiteral("2( 66.7%)")) << "the cut of slip 14 is gone";

  // A change of tax mode keeps the table; a new evaluation of the day builds it again.
  f.F.Exec(QStringLiteral("DELETE FROM Slip_T WHERE SlipID=11"));
  page->SetTaxMode(2);
  EXPECT_EQ(page->GridLargeCategory->Cells(2, 3), QStringLiteral("2( 66.7%)"));
  page->SetDate(AprilDay(2));
  EXPECT_EQ(page->GridLargeCategory->Cells(1, 3), QStringLiteral("2"));
  EXPECT_EQ(page->GridLargeCategory->Cells(2, 3), QStringLiteral("1( 50.0%)"));
}

TEST(ShopDailyTabs, LargeCategoryTableOfAShopWithoutStaffOrLines) {
  TShopDailyFolder f(ShopDailyIni(true, true));
  AddLargeCategoryDay(f);
  TFormShopDailyTotal* page = f.Page();
  ShowTab(page, page->SheetTechLargeCategory, ShopList->FindByID(3));
  const TStringGrid* g = page->GridLargeCategory;
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(GridRow(g, 1), QStringList(6, QString()));
  const QString none = QStringLiteral("0(") + QString(6, u' ') + u')';
  EXPECT_EQ(GridRow(g, 2), (QStringList{"合計", "0", none, none, none, none}));
}

// The rows: the shop's active staff, and every member of the staff list with a technique line
// of the shop on the day, whoever's shop he belongs to; a line of another shop or another day
// makes no row.
TEST(ShopDailyTabs, LargeCategoryRowsOfTheMembersWithLinesOfTheShopAndDay) {
  TShopDailyFolder f(ShopDailyIni(true, true));
  AddLargeCategoryDay(f);
  AddOtherStaff(f);
  const struct {
    const char* Case;
    TStaffVisit Visit;
    bool Row;
  } cases[] = {
      {"staff 4 of shop 2 with a line of shop 1 on the day", {.Slip = 21, .Staff = 4, .Tech = 1000}, true},
      {"retired staff 9 with a line of the next day", {.Slip = 22, .Staff = 9, .Tech = 1000, .Day = 3}, false},
      {"retired staff 9 with a line of shop 2 on the day", {.Slip = 23, .Staff = 9, .Tech = 1000, .Shop = 2}, false},
  };
  for (const auto& c : cases) {
    AddStaffVisit(f, c.Visit);
    AddLargeCategoryLine(f, c.Visit, 1, c.Visit.Tech);
  }
  TFormShopDailyTotal* page = f.Page();
  ShowTab(page, page->SheetTechLargeCategory);
  const QStringList names = Column(page->GridLargeCategory, 0);
  for (const auto& c : cases)
    EXPECT_EQ(names.contains(AllStaffList->FindByID(c.Visit.Staff)->GetFullName()), c.Row) << c.Case;
  EXPECT_EQ(names, (QStringList{"スタッフ名", "鈴木 次郎", "山田 花子", "佐藤 一郎", "合計"}));
}

// ---- アプローチ ---------------------------------------------------------------------------------

TEST(ShopDailyTabs, ApproachTableColumnsRowsAndRebuilds) {
  TShopDailyFolder f(ShopDailyIni(true, true));
  AddOtherStaff(f);
  // A retail category of the nail visit type with the ID of the technique category カット.
  f.F.Exec(QStringLiteral("INSERT INTO Cate_I (CategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
                          "(1, 2, 'ネイル用品', 0, 2)"));
  f.F.Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, CategoryID, StaffID, ApCount, ApSales, "
                          "\"Date\") VALUES (1, 1, 0, 1, 1, 6, 1, 1000, ?), (1, 2, 0, 1, 1, 6, 1, 2000, ?), "
                          "(1, 3, 1, 10, 10, 9, 1, 500, ?), (2, 1, 0, 1, 1, 4, 1, 700, ?), (1, 4, 1, 11, 1, 5, 3, 900, ?)"),
           {AprilDay(2), AprilDay(2), AprilDay(2), AprilDay(2), AprilDay(2)});
  TFormShopDailyTotal* page = f.Page();
  ShowTab(page, page->SheetApproach);
  const TStringGrid* g = page->GridAp;
  // Staff 5 and 6 of the shop and the retired staff 9 who recorded an approach; not staff 4,
  // whose approach was in shop 2.
  ASSERT_EQ(g->ColCount(), 9);
  EXPECT_EQ(GridRow(g, 0).mid(3), (QStringList{"山田 花子", "", "佐藤 一郎", "", "高橋 三郎", ""}));
  EXPECT_EQ(GridRow(g, 1), (QStringList{"", "来店種別", "分類", "回数", "売上", "回数", "売上", "回数", "売上"}));
  EXPECT_EQ(g->FixedCols(), 3);
  EXPECT_EQ(g->FixedRows(), 2);
  EXPECT_EQ(g->ColWidths(0), 32);
  ASSERT_EQ(g->RowCount(), 7);
  EXPECT_EQ(GridRow(g, 2), (QStringList{"技術", "ヘア", "カット", "", "", "2", "3,000", "", ""}));
  EXPECT_EQ(GridRow(g, 3), (QStringList{"", "", "カラー", "", "", "", "", "", ""}));
  EXPECT_EQ(GridRow(g, 4), (QStringList{"", "ネイル", "ケア", "", "", "", "", "", ""}));
  EXPECT_EQ(GridRow(g, 5), (QStringList{"店販", "ヘア", "ヘアケア", "", "", "", "", "1", "500"}));
  EXPECT_EQ(GridRow(g, 6), (QStringList{"", "ネイル", "ネイル用品", "3", "900", "", "", "", ""}))
      << "a retail category of a technique category's ID has its own row";
  EXPECT_EQ(g->Objects(2, 3), TechCategoryList->FindByID(2));
  EXPECT_EQ(g->Objects(1, 4), VisitTypeList->FindByID(2));

  // A tab change alone shows the table as built; a change of tax mode builds it again.
  f.F.Exec(QStringLiteral("UPDATE Slip_Ap SET ApCount=5 WHERE StaffID=9"));
  page->PageAnalyze->setCurrentWidget(page->SheetSales);
  page->PageAnalyze->setCurrentWidget(page->SheetApproach);
  EXPECT_EQ(page->GridAp->Cells(7, 5), QStringLiteral("1"));
  page->SetTaxMode(2);
  EXPECT_EQ(page->GridAp->Cells(7, 5), QStringLiteral("5"));
  EXPECT_EQ(page->GridAp->Cells(6, 2), QStringLiteral("3,300")) << "sales converted for the tax mode";

  // No staff: three fixed columns and one empty; no categories: the two header rows and one.
  page->SetShop(ShopList->FindByID(3));
  page->SetDate(AprilDay(2));
  EXPECT_EQ(page->GridAp->ColCount(), 4);
  page->Categories->Clear();
  page->ApproachBuilt = false;
  page->FillApproachTab(page->GridAp);
  EXPECT_EQ(page->GridAp->RowCount(), 3);
}

// ---- スタッフ作業量 ------------------------------------------------------------------------------

TEST(ShopDailyTabs, WorkTabOfAVisitType) {
  TShopDailyFolder f(ShopDailyIni(true, true));
  f.F.Exec(QStringLiteral("INSERT INTO Work (WorkID, VisitTypeID, CategoryID, Status, Caption, Point, Price, Minutes, "
                          "SortIndex) VALUES (1, 1, 1, 0, 'シャンプー', 1.5, 500, 10, 1), (2, 1, 1, 0, 'ブロー', 2, 800, 15, 2), "
                          "(3, 2, 3, 0, 'ネイルケア', 3, 1000, 30, 3)"));
  f.F.Exec(QStringLiteral("INSERT INTO Slip (ShopID, SlipID, \"Date\") VALUES (1, 1, ?)"), {AprilDay(2)});
  f.F.Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, VisitTypeID, CategoryID, StaffID, Point, Price, "
                          "Minutes, \"Date\") VALUES (1, 1, 1, 1, 1, 6, 1.5, 500, 10, ?), (1, 1, 1, 1, 1, 6, 1.5, 500, 10, ?)"),
           {AprilDay(2), AprilDay(2)});
  TFormShopDailyTotal* page = f.Page();
  EXPECT_FALSE(page->PageAnalyze->isTabVisible(page->PageAnalyze->indexOf(page->SheetWork)));
  ShowTab(page, page->SheetWork);
  ASSERT_EQ(page->TabsWork->count(), 2);
  EXPECT_EQ(page->TabsWork->tabText(0), QStringLiteral("ヘア"));
  const TStringGrid* g = page->GridWork;
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("作業項目"));
  EXPECT_EQ(Column(g, 0).mid(1), (QStringList{"シャンプー", "ブロー"}));
  EXPECT_EQ(g->Objects(0, 2), WorkList->FindByID(2));
  const int col = [&] {
    for (int c = 1; c < g->ColCount(); ++c)
      if (g->Objects(c, 0) == AllStaffList->FindByID(6)) return c;
    return -1;
  }();
  ASSERT_GT(col, 0);
  EXPECT_EQ(g->Cells(col, 1), QStringLiteral("3.0"));
  EXPECT_EQ(g->Cells(col, 2), QString()) << "no work line: an empty cell";
  page->TabsWork->setCurrentIndex(1);
  EXPECT_EQ(Column(page->GridWork, 0).mid(1), (QStringList{"ネイルケア"}));
}

}  // namespace
}  // namespace vesmar::test
