// The Brisel ten-day sales report over a real data folder: the technique combinations in both
// count modes, the month to date, hair and retail sales, customer kinds and ages, the staff
// count; the page's periods, its holiday columns in the grid and in the CSV file, its settings.
#include "shopreports/brisel/VesmarAnalyzeForBriselDm.h"
#include "shopreports/brisel/VesmarAnalyzeForBriselFm.h"

#include "core/model/ValueTables.h"
#include "platform/db/DbError.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "reports/VesmarAnalyzes.h"
#include "shopreports/ChainSheetFixture.h"
#include "ui/controls/StringGrid.h"
#include "ui/dates/XvDatePicker.h"

#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QTest>

namespace vesmar::test {
namespace brisel {

// Fills a salon database with slips, retail lines and staff counts small enough to add up by hand,
// and checks the report's figures against those sums. BriselReport writes the data in SetUp; its
// Build makes the lines and columns, sets both modes on the data module and has a value table
// filled, from which Cell reads one figure by line and column number. BriselPage keeps the same
// data but drives the page: a period is chosen, ButtonApply computes it, and the tests then read
// the grid, the exported file or the stored settings. The year is fixed at 2024 for dates and
// column numbers alike.
TDateTime Day(int month, int day) { return EncodeDate(2024, month, day); }
// 12 March gives 20240000 + 300 + 12 = 20240312, the number under which that day's column is
// found.
int DayID(int month, int day) { return 20240000 + month * 100 + day; }

// The expected figures of the March tests are sums over the slips written here, so a changed
// amount, date or customer shifts several of them at once, among them the totals of the period,
// the month to date, the customer ages and the sales per head.
class BriselReport : public ChainSheetFixture {
 protected:
  void SetUp() override {
    ChainSheetFixture::SetUp();
    for (int id = 1; id <= 6; ++id)
      Exec(QStringLiteral("INSERT INTO Cate_T (CategoryID, VisitTypeID, Caption) VALUES (?, 1, ?)"),
           {id, QStringLiteral("技術%1").arg(id)});
    for (int id = 1; id <= 3; ++id) VisitTypeList->Add(TVisitType::NewWithID(id, QStringLiteral("来店%1").arg(id)));
    TVisitType* retail = VisitTypeList->FindByID(2);
    retail->ItemCategories()->Add(AddCategory(ItemCategoryList, 31, QStringLiteral("ブゼ化粧品")));
    AddCategory(ItemCategoryList, 32, QStringLiteral("雑貨"));
    // Customers by age on 12 March: A 30, B 20, C without birthday, D 102, E 55.
    const auto born = [](int age) { return QVariant(Day(3, 12) - (age * 365 + 100)); };
    AddCustomer(1, 1, QStringLiteral("A"), born(30));
    AddCustomer(1, 2, QStringLiteral("B"), born(20));
    AddCustomer(1, 3, QStringLiteral("C"), QVariant(16.0));
    AddCustomer(1, 4, QStringLiteral("D"), born(102));
    AddCustomer(1, 5, QStringLiteral("E"), born(55));
    AddCustomer(1, 6, QStringLiteral("F"), born(40));
    // Writes one slip and its technique lines, numbered from 1. The slip's technique sales are
    // summed from the lines first, so the slip and its lines agree: slip 2 gets 3,000 + 5,000 =
    // 8,000.
    const auto hair = [&](int slip, TDateTime date, int customer, std::initializer_list<std::pair<int, int>> lines,
                          int type = 2) {
      TSlip s;
      s.Slip = slip, s.Date = date, s.Customer = customer, s.Staff = 1, s.CustomerType = type;
      for (const auto& l : lines) s.Tech += l.second;
      AddSlip(s);
      int no = 1;
      for (const auto& l : lines) AddTechLine(1, slip, no++, date, 1, l.first, l.second);
    };
    hair(1, Day(3, 3), 1, {{1, 3000}});                // before the period: cut
    hair(2, Day(3, 12), 2, {{1, 3000}, {2, 5000}});    // cut and colour
    hair(3, Day(3, 12), 3, {{1, 3000}, {5, 2000}});    // cut and treatment
    hair(4, Day(3, 13), 4, {{4, 8000}, {3, 6000}});    // straightening and perm
    hair(5, Day(3, 15), 5, {{3, 6000}, {2, 4000}}, 1); // perm and colour, a new customer
    hair(6, Day(3, 16), 6, {{6, 1500}});               // none of the four
    // The colour of slip 2 before its discount.
    Exec(QStringLiteral("UPDATE Slip_T SET Price = 6000 WHERE SlipID = 2 AND CategoryID = 2"));
    TSlip other;
    // Slip 7 gets no technique lines, so its 2,500 can reach the report only through the sales of
    // the slip itself.
    other.Slip = 7, other.VisitType = 3, other.Date = Day(3, 17), other.Customer = 6, other.Staff = 1, other.Tech = 2500;
    AddSlip(other);
    // No slip 8 is added: the retail figures have to come from the item lines alone.
    AddItemLine(1, 8, 1, Day(3, 12), 1, 31, 2, 2000);            // visit type 2
    AddItemLine(1, 2, 2, Day(3, 12), 1, 32, 1, 1000, 1, 1200);   // a hair slip's retail
    Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES "
                        "(1, ?, 1, 2.5), (1, ?, 1, 2), (1, ?, 2, 9)"),
         {Day(3, 12), Day(3, 13), Day(3, 12)});
  }

  // The table is built on pointers to the two lists, so they are declared before it and destroyed
  // after it. Build keeps the whole report on the heap, which leaves their addresses unchanged
  // when it is returned.
  struct TReport {
    TNumberedList Lines{true};
    TDateItemList Columns{true};
    std::unique_ptr<TValueTable> Table;
    // Count and amount of a line in a column (day yyyymmdd, 1 "合計", 10 "累計").
    std::pair<double, double> Cell(int line, int column) const {
      const TValueTableElement* cell = Table->GetCell(Lines.FindByID(line), Columns.FindByID(column));
      // A missing cell gives -1 and -1, so it cannot pass for a cell that holds 0.
      return cell ? std::make_pair(cell->Value, cell->Value2) : std::make_pair(-1.0, -1.0);
    }
  };
  std::unique_ptr<TReport> Build(TDateTime start, TDateTime end, int countType = 0, int salesType = 0) {
    auto report = std::make_unique<TReport>();
    TDModuleAnalyzeForBrisel::BuildLines(&report->Lines);
    TDModuleAnalyzeForBrisel::BuildColumns(&report->Columns, start, end);
    report->Table = std::make_unique<TValueTable>(&report->Lines, &report->Columns);
    // The page works with this module too and changes its CountType. Both modes are therefore set
    // on each call, so that none is left over from an earlier report.
    TDModuleAnalyzeForBrisel* dm = GetDModuleAnalyzeForBrisel();
    dm->CountType = countType;
    dm->SalesType = salesType;
    dm->BuildReport(1, 1, start, end, report->Table.get());
    return report;
  }
  using TCell = std::pair<double, double>;
};

TEST_F(BriselReport, CombinationsSalesAndCustomersOfTheMiddleTenDays) {
  // Slip 1 of 3 March lies before this period but in the same month, so it counts in column 10 and
  // not in column 1.
  const auto r = Build(Day(3, 11), Day(3, 20));
  struct TCase {
    const char* Name;
    int Line, Column;
    TCell Expected;
  };
  // Hair sales of the period are 8,000 + 5,000 + 14,000 + 10,000 + 1,500 and slip 7's 2,500,
  // together 41,000; slip 1 makes it 44,000 to date. Customers leave slip 7 out: 38,500 from 5
  // slips. On 12 March, 13,000 over 2.5 staff is 5,200 per head.
  const std::vector<TCase> cases = {
      {"cut alone (with treatment)", 101, DayID(3, 12), {1, 5000}},
      {"cut: the period", 101, 1, {1, 5000}},
      {"cut: the month to date", 101, 10, {2, 8000}},
      {"cut and colour is colour", 102, DayID(3, 12), {1, 8000}},
      {"no perm alone", 103, 10, {0, 0}},
      {"perm and colour", 104, DayID(3, 15), {1, 10000}},
      {"perm and colour: the period", 104, 1, {1, 10000}},
      {"straightening and perm is straightening", 105, DayID(3, 13), {1, 14000}},
      {"no straightening and colour", 106, 10, {0, 0}},
      {"treatment", 108, DayID(3, 12), {1, 5000}},
      {"others: a hair slip without the four", 107, DayID(3, 16), {1, 1500}},
      {"others: another visit type", 107, DayID(3, 17), {1, 2500}},
      {"others: the period", 107, 1, {2, 4000}},
      {"hair sales with the other visit types", 110, 1, {6, 41000}},
      {"hair sales to date", 110, 10, {7, 44000}},
      {"perm customers: perm or straightening, their category amounts", 151, DayID(3, 13), {1, 14000}},
      {"perm customers: perm amount of perm and colour", 151, DayID(3, 15), {1, 6000}},
      {"perm customers to date", 151, 10, {2, 20000}},
      {"colour customers: the colour amounts", 152, DayID(3, 12), {1, 5000}},
      {"retail category of visit type 2", 31, DayID(3, 12), {2, 2000}},
      {"retail of visit type 2", 130, DayID(3, 12), {2, 2000}},
      {"retail of the other visit types", 131, DayID(3, 12), {1, 1000}},
      {"retail total", 132, DayID(3, 12), {3, 3000}},
      {"sales total", 140, DayID(3, 12), {5, 16000}},
      {"customers", 160, 1, {5, 38500}},
      {"new customers", 170, DayID(3, 15), {1, 10000}},
      {"young: 20", 180, 1, {1, 8000}},
      {"middle: 40 in the period, 30 before it", 181, 1, {1, 1500}},
      {"middle to date", 181, 10, {2, 4500}},
      {"old: 55, not 102 nor without birthday", 182, 1, {1, 10000}},
      {"staff with hair sales per head", 190, DayID(3, 12), {2.5, 5200}},
      {"a day without staff records", 190, DayID(3, 14), {0, 0}},
      {"staff of the period", 190, 1, {4.5, 41000 / 4.5}},
  };
  for (const TCase& c : cases) {
    const TCell cell = r->Cell(c.Line, c.Column);
    // Counts are compared exactly, amounts with a tolerance, because 41,000 / 4.5 has no finite
    // decimal form.
    EXPECT_EQ(cell.first, c.Expected.first) << c.Name;
    EXPECT_NEAR(cell.second, c.Expected.second, 0.005) << c.Name;
  }
}

TEST_F(BriselReport, EachCategoryByItselfAndTheAmountsBeforeDiscount) {
  // With both modes at 1 a slip counts once in each of its categories, so slip 2 is in cut and in
  // colour, and the lines for combinations stay at 0.
  const auto r = Build(Day(3, 11), Day(3, 20), 1, 1);
  struct TCase {
    const char* Name;
    int Line, Column;
    TCell Expected;
  };
  const std::vector<TCase> cases = {
      {"cut: both cut slips", 101, DayID(3, 12), {2, 6000}},
      {"colour before its discount", 102, DayID(3, 12), {1, 6000}},
      {"colour and perm count in colour", 102, DayID(3, 15), {1, 4000}},
      {"... and in perm", 103, DayID(3, 15), {1, 6000}},
      {"perm and colour stays empty", 104, 10, {0, 0}},
      {"straightening and colour stays empty", 106, 10, {0, 0}},
      {"straightening", 105, DayID(3, 13), {1, 8000}},
      {"perm customers", 151, 1, {3, 20000}},
      {"colour customers: colour counted by itself", 152, 1, {2, 10000}},
      {"colour customers of a day without perm", 152, DayID(3, 12), {1, 6000}},
      {"treatment by itself", 108, DayID(3, 12), {1, 2000}},
      {"retail before discount", 131, DayID(3, 12), {1, 1200}},
      {"hair sales before discount", 110, DayID(3, 12), {2, 14000}},
  };
  for (const TCase& c : cases) {
    const TCell cell = r->Cell(c.Line, c.Column);
    EXPECT_EQ(cell.first, c.Expected.first) << c.Name;
    EXPECT_NEAR(cell.second, c.Expected.second, 0.005) << c.Name;
  }
}

// Each combination of cut (1), colour (2), perm (3), straightening (4) and treatment (5) in
// the one line it belongs to, and each customer's age, in whole years of 365 days, in the
// band it belongs to: one slip a day in April.
TEST_F(BriselReport, EveryCombinationAndEveryAgeBandEdge) {
  // Straightening outranks perm, and colour then decides between 105 and 106, so {2, 3, 4} belongs
  // in 106. The ages sit on both sides of each edge: 26 * 365 - 1 days is still young and 26 * 365
  // is middle; 51 * 365 starts the old band, and 102 * 365 is in no band.
  const struct {
    std::vector<int> Categories;
    int AgeDays;            // days from the birthday to the visit
    int Line, AgeLine;      // the combination line; the age band line or 0
    bool Perm, Colour;      // counted in 151, in 152
  } rows[] = {
      {{1, 3}, 25 * 365, 103, 180, true, false},
      {{2}, 26 * 365 - 1, 102, 180, false, true},
      {{3}, 26 * 365, 103, 181, true, false},
      {{2, 4}, 50 * 365 + 364, 106, 181, true, true},
      {{2, 3, 4}, 51 * 365, 106, 182, true, true},
      {{1, 4}, 101 * 365 + 364, 105, 182, true, false},
      {{4}, 102 * 365, 105, 0, true, false},
      {{5}, 0, 107, 180, false, false},
      {{2, 3}, 30 * 365, 104, 181, true, true},
      {{1, 5}, 40 * 365, 101, 181, false, false},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Numbers from 21 on, used for customer and slip alike, keep clear of the customers and slips
    // that SetUp wrote.
    const int id = 21 + int(i);
    const TDateTime date = Day(4, 1 + int(i));
    // The birthday is counted back from the visit, so the age in days is exactly the row's,
    // whatever day of April it falls on.
    AddCustomer(1, id, QStringLiteral("年齢%1").arg(id), QVariant(date - rows[i].AgeDays));
    TSlip s;
    s.Slip = id, s.Date = date, s.Customer = id, s.Staff = 1, s.CustomerType = 2;
    s.Tech = 1000 * int(rows[i].Categories.size());
    AddSlip(s);
    int no = 1;
    for (int category : rows[i].Categories) AddTechLine(1, id, no++, date, 1, category, 1000);
  }
  const auto r = Build(Day(4, 1), Day(4, 10));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& row = rows[i];
    const int day = DayID(4, 1 + int(i));
    SCOPED_TRACE(day);
    // Checking all seven lines shows that a slip is in its own line and also that it is in no
    // second one.
    for (int line : {101, 102, 103, 104, 105, 106, 107})
      EXPECT_EQ(r->Cell(line, day).first, line == row.Line ? 1 : 0) << "line " << line;
    // Treatment is counted beside the combinations: {1, 5} is in 101 as well as in 108, and {5}
    // alone is in 107 and 108.
    EXPECT_EQ(r->Cell(108, day).first, std::count(row.Categories.begin(), row.Categories.end(), 5)) << "line 108";
    EXPECT_EQ(r->Cell(151, day).first, row.Perm ? 1 : 0) << "line 151";
    EXPECT_EQ(r->Cell(152, day).first, row.Colour ? 1 : 0) << "line 152";
    for (int line : {180, 181, 182})
      EXPECT_EQ(r->Cell(line, day).first, line == row.AgeLine ? 1 : 0) << "line " << line;
    EXPECT_EQ(r->Cell(160, day).first, 1) << "every slip is a customer";
  }
}

// A slip of another visit type on a day with a hair slip of the others line adds to that
// day's "その他" and hair sales; so does a slip of visit type 2 alone. A hair slip's own
// visit of another type, and a hair visit without technique lines, add nothing.
TEST_F(BriselReport, OtherVisitTypesAddToTheDaysHairSlips) {
  TSlip other;
  other.Slip = 9, other.VisitType = 3, other.Date = Day(3, 16), other.Customer = 5, other.Staff = 1, other.Tech = 700;
  AddSlip(other);
  TSlip retailOnly;
  retailOnly.Slip = 10, retailOnly.VisitType = 2, retailOnly.Date = Day(3, 18), retailOnly.Customer = 1,
  retailOnly.Staff = 1, retailOnly.Tech = 400;
  AddSlip(retailOnly);
  TSlip noLines;
  noLines.Slip = 11, noLines.Date = Day(3, 18), noLines.Customer = 2, noLines.Staff = 1, noLines.Tech = 300;
  AddSlip(noLines);
  TSlip hairsOther;
  hairsOther.Slip = 4, hairsOther.VisitType = 3, hairsOther.Date = Day(3, 13), hairsOther.Customer = 4,
  hairsOther.Staff = 1, hairsOther.Tech = 900;
  AddSlip(hairsOther, false);
  const auto r = Build(Day(3, 11), Day(3, 20));
  EXPECT_EQ(r->Cell(107, DayID(3, 16)), (TCell{2, 2200}));
  EXPECT_EQ(r->Cell(110, DayID(3, 16)), (TCell{2, 2200}));
  EXPECT_EQ(r->Cell(107, DayID(3, 18)), (TCell{1, 400}));
  EXPECT_EQ(r->Cell(107, DayID(3, 13)), (TCell{0, 0}));
  // Slips 6, 7, 9 and 10: 1,500 + 2,500 + 700 + 400 = 5,100.
  EXPECT_EQ(r->Cell(107, 10), (TCell{4, 5100}));
}

TEST_F(BriselReport, TheFirstTenDaysGiveThePeriodAndTheMonthAlike) {
  const auto r = Build(Day(3, 1), Day(3, 10));
  // The period starts with the month, so columns 1 and 10 cover the same days, and slip 1 is the
  // only slip in them.
  EXPECT_EQ(r->Cell(101, 1), r->Cell(101, 10));
  EXPECT_EQ(r->Cell(101, 1), (TCell{1, 3000}));
  EXPECT_EQ(r->Cell(181, 1), (TCell{1, 3000}));
  // Hair sales without staff records: no sales per head.
  const auto noStaff = Build(Day(3, 14), Day(3, 20));
  EXPECT_EQ(noStaff->Cell(110, 1).first, 3);
  EXPECT_EQ(noStaff->Cell(190, 1), (TCell{0, 0}));
  // Half a staff member: twice the hair sales per head.
  Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (1, ?, 1, 0.5)"),
       {Day(3, 15)});
  // Slips 5, 6 and 7 make 10,000 + 1,500 + 2,500 = 14,000, and 14,000 / 0.5 is 28,000.
  EXPECT_EQ(Build(Day(3, 14), Day(3, 20))->Cell(190, 1), (TCell{0.5, 28000}));
  // A day record of no staff: nothing per head that day.
  Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (1, ?, 1, 0)"),
       {Day(3, 16)});
  // Slip 6 sold 1,500 on this day, so the stored 0 would be the divisor.
  EXPECT_EQ(Build(Day(3, 14), Day(3, 20))->Cell(190, DayID(3, 16)), (TCell{0, 0}));
  // Without categories 1 to 5 the report cannot be made; the message says what to check.
  Exec(QStringLiteral("DELETE FROM Cate_T WHERE CategoryID = 4"));
  // Caught by hand because the message is checked as well as the type; the failure line is reached
  // only when nothing was thrown.
  try {
    Build(Day(3, 1), Day(3, 10));
    ADD_FAILURE() << "built without category 4";
  } catch (const EDatabaseError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("技術分類 4 がありません"))) << e.Message().toStdString();
  }
  // A table without lines or without columns has no totals to derive.
  TDateItemList columns(true);
  TDModuleAnalyzeForBrisel::BuildColumns(&columns, Day(3, 1), Day(3, 10));
  TNumberedList lines(true);
  TDModuleAnalyzeForBrisel::BuildLines(&lines);
  TValueTable noLines(nullptr, &columns), noColumns(&lines, nullptr);
  // There is nothing to compare here: the calls pass by returning, with a null list on one side of
  // each table.
  GetDModuleAnalyzeForBrisel()->DeriveTotals(&noLines);
  GetDModuleAnalyzeForBrisel()->DeriveTotals(&noColumns);
}

// The category columns are made from whole numbers alone and the values are bound.
TEST_F(BriselReport, TheCategoryColumnsComeFromTheCategoryNumbers) {
  Exec(QStringLiteral("INSERT INTO Cate_T (CategoryID, VisitTypeID, Caption) VALUES (-3, 1, 'x'), (0, 1, 'z'), (120, 1, 'y')"));
  TDModuleAnalyzeForBrisel* dm = GetDModuleAnalyzeForBrisel();
  dm->PrepareCategoryTable();
  // The negative number gets no column, while 0 does. Numbers are padded to three digits, and the
  // list is expected in ascending order.
  EXPECT_EQ(dm->CategoryFields, (QStringList{"Cate_000", "Cate_001", "Cate_002", "Cate_003", "Cate_004", "Cate_005", "Cate_006",
                                             "Cate_120"}));
  // Each category's row holds 1 in its own column and NULL in the others. The table is a temporary
  // one, which only the connection that created it can see, so Db() has to be that connection.
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT Cate_120 FROM temp.\"~Cate_TP\" WHERE CategoryID = 120")).toInt(), 1);
  EXPECT_TRUE(Db().SelectValue(QStringLiteral("SELECT Cate_001 FROM temp.\"~Cate_TP\" WHERE CategoryID = 120")).isNull());
}

class BriselPage : public BriselReport {
 protected:
  TFormAnalyzeForBrisel* Open() {
    TFormAnalyzeForBrisel* page = Keep(GetFormAnalyzeForBrisel());
    page->SetShop(ShopList->FindByID(1));
    return page;
  }
  // The grid column of a column item, -1 when missing.
  static int ColumnOf(const TStringGrid* grid, const QString& caption) {
    // Columns 0 and 1 hold labels; after them each item takes two columns, count then amount, with
    // its caption over the amount. The search therefore steps through 3, 5, 7 and so on and
    // returns the count column before the match: a caption in column 3 gives 2.
    for (int c = 3; c < grid->ColCount(); c += 2)
      if (grid->Cells(c, 0) == caption) return c - 1;
    return -1;
  }
  static int RowOf(const TStringGrid* grid, const QString& caption) {
    // Rows 0 and 1 are the header, so the search for a line's caption, kept in column 1, starts at
    // row 2.
    for (int r = 2; r < grid->RowCount(); ++r)
      if (grid->Cells(1, r) == caption) return r;
    return -1;
  }
  void ChooseMonth(TFormAnalyzeForBrisel* page, const QString& firstDay, QRadioButton* part) {
    // As the month menu leaves it: the caption and the day in the hint.
    page->ButtonMonthDirect->setToolTip(firstDay);
    // The caption is cut out by position, so the day has to be written as yyyy/mm/dd with leading
    // zeros: 2024/02/01 gives 2024 and 02.
    page->ButtonMonthDirect->SetCaption(firstDay.left(4) + QStringLiteral("年") + firstDay.mid(5, 2) + QStringLiteral("月"));
    part->setChecked(true);
  }
};

TEST_F(BriselPage, TheLastTenDaysOfALeapFebruary) {
  TFormAnalyzeForBrisel* page = Open();
  EXPECT_TRUE(page->GridData->isHidden()) << "nothing is computed before 適用";
  EXPECT_TRUE(page->RadioMonth_1->isChecked()) << "the clock's day, the 10th, is in the first ten days";
  EXPECT_EQ(page->ButtonMonthDirect->Caption(), QStringLiteral("2024年04月"));
  ChooseMonth(page, QStringLiteral("2024/02/01"), page->RadioMonth_3);
  page->ButtonApply->Click();
  EXPECT_EQ(page->StartDate, Day(2, 21));
  EXPECT_EQ(page->EndDate, Day(2, 29));
  EXPECT_FALSE(page->GridData->isHidden());
  // Two label columns, then a pair for each of the nine days from the 21st to the 29th and for the
  // two totals: 24 in all.
  EXPECT_EQ(page->GridData->ColCount(), 2 + 2 * (9 + 2));
  EXPECT_EQ(page->GridData->Cells(3, 0), QStringLiteral("21日(水)")) << page->GridData->Rows(0).join(u'|').toStdString();
  EXPECT_EQ(page->GridData->Cells(2 + 2 * 9 + 1, 0), QStringLiteral("合計"));
  EXPECT_EQ(page->GridData->Cells(2 + 2 * 10 + 1, 0), QStringLiteral("累計"));
  EXPECT_EQ(page->GetTermText(), QStringLiteral("2024年02月　下旬（21～末日）"));
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年02月　下旬（21～末日）の店1"));
}

TEST_F(BriselPage, DaysWithoutCustomersHideInTheGridAndTheCsvFile) {
  TFormAnalyzeForBrisel* page = Open();
  ChooseMonth(page, QStringLiteral("2024/03/01"), page->RadioMonth_2);
  page->ButtonApply->Click();
  TStringGrid* grid = page->GridData;
  const int day12 = ColumnOf(grid, QStringLiteral("12日(火)"));
  const int day14 = ColumnOf(grid, QStringLiteral("14日(木)"));
  // ColumnOf gives -1 for a missing caption, and the checks below would then read the wrong cells.
  // The hidden 14th is found as well, since hiding a day changes only its column widths.
  ASSERT_GT(day12, 0);
  ASSERT_GT(day14, 0);
  const int cut = RowOf(grid, QStringLiteral("カット"));
  EXPECT_EQ(grid->Cells(day12, cut), QStringLiteral("1"));
  EXPECT_EQ(grid->Cells(day12 + 1, cut), QStringLiteral("5,000"));
  EXPECT_EQ(grid->Cells(day12, RowOf(grid, QStringLiteral("スタッフ数"))), QStringLiteral("2.5"));
  EXPECT_EQ(grid->ColWidths(day12), 32);
  EXPECT_EQ(grid->ColWidths(day12 + 1), 64);
  // No slip is dated 14 March. Both columns of the pair have to be hidden, or half a day would
  // stay on screen.
  EXPECT_EQ(grid->ColWidths(day14), -1);
  EXPECT_EQ(grid->ColWidths(day14 + 1), -1);
  EXPECT_EQ(grid->Cells(0, 2), QStringLiteral("美"));
  const QString csv = Folder.Path() + QStringLiteral("/brisel.csv");
  EXPECT_EQ(page->ExportFileName(), QStringLiteral("2024年03月　中旬（11～20日） 店1.csv"));
  // The answer is queued before the click, because the save dialog is opened and answered while
  // the click is being handled.
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
  page->ButtonExport->Click();
  const QString text = FromCp932(ReadBytes(csv));
  EXPECT_TRUE(text.contains(QStringLiteral("12日(火)"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("14日(木)")));
  // Ticking the box shows the day again without computing anew.
  const TValueTable* table = page->Table.get();
  page->CBoxShowHoliday->click();
  EXPECT_EQ(page->Table.get(), table);
  EXPECT_EQ(grid->ColWidths(day14), 32);
  EXPECT_EQ(grid->ColWidths(day14 + 1), 64);
}

// The captions of the totals reach over the label column; the other captions stay in their
// cell.
TEST_F(BriselPage, TheTotalsCaptionsReachOverTheLabelColumn) {
  TFormAnalyzeForBrisel* page = Open();
  ChooseMonth(page, QStringLiteral("2024/03/01"), page->RadioMonth_2);
  page->ButtonApply->Click();
  page->resize(1200, 700);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  TStringGrid* grid = page->GridData;
  grid->SetColWidths(1, 40);  // narrower than every caption
  QCoreApplication::processEvents();
  // The image has the size of the viewport, so the cell rectangles below can be used directly as
  // pixel positions.
  QImage image(grid->viewport()->size(), QImage::Format_RGB32);
  grid->viewport()->render(&image);
  // Looks for one dark pixel in column 0 of the row. Captions are kept in column 1, so ink found
  // here means the caption was drawn across both columns; the threshold of 96 ignores pale
  // backgrounds.
  const auto inked = [&](int row) {
    const QRect cell = grid->CellRect(0, row);
    for (int x = cell.left(); x <= cell.right(); ++x)
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 96) return true;
    return false;
  };
  for (const char* caption : {"美容売上合計", "売上合計"}) {
    const int row = RowOf(grid, QString::fromUtf8(caption));
    ASSERT_GT(row, 0);
    EXPECT_TRUE(inked(row)) << caption;
  }
  for (const char* caption : {"トリートメント", "その他"}) {
    const int row = RowOf(grid, QString::fromUtf8(caption));
    ASSERT_GT(row, 0);
    EXPECT_FALSE(inked(row)) << caption;
  }
}

TEST_F(BriselPage, TheChoicesAreStoredAndTakeEffectOnApply) {
  TFormAnalyzeForBrisel* page = Open();
  page->RadioAny->setChecked(true);
  EXPECT_FALSE(page->PanelAny->isHidden());
  EXPECT_TRUE(page->PanelMonth->isHidden());
  page->DBoxStartDate->SetDate(Day(3, 11));
  page->DBoxEndDate->SetDate(Day(3, 20));
  page->ButtonApply->Click();
  EXPECT_EQ(page->GetTermText(), QStringLiteral("2024年03月11日（月）～2024年03月20日（水）"));
  TStringGrid* grid = page->GridData;
  const int day12 = ColumnOf(grid, QStringLiteral("12日(火)"));
  const int colour = RowOf(grid, QStringLiteral("カラー"));
  EXPECT_EQ(grid->Cells(day12 + 1, colour), QStringLiteral("8,000"));
  std::unique_ptr<TIniFile> ini = Environment->CreateIniFile();
  // A click rather than setChecked, because Qt emits the clicked signal only for the former.
  page->CBoxBeforeOff->click();
  EXPECT_EQ(grid->Cells(day12 + 1, colour), QStringLiteral("8,000")) << "no figure changes before 適用";
  EXPECT_EQ(ini->ReadString(QStringLiteral("Original_3"), QStringLiteral("SalesType"), QStringLiteral("none")),
            QStringLiteral("0"));
  page->ButtonApply->Click();
  // Slip 2 before its discount: cut 3,000 and colour 6,000, where it was 3,000 + 5,000 = 8,000.
  EXPECT_EQ(grid->Cells(day12 + 1, colour), QStringLiteral("9,000"));
  EXPECT_EQ(ini->ReadInteger(QStringLiteral("Original_3"), QStringLiteral("SalesType"), -1), 1);
  EXPECT_EQ(ini->ReadInteger(QStringLiteral("Original_3"), QStringLiteral("CountType"), -1), 0);
  // The default passed here is the opposite of the expected value, so a missing key fails the
  // check; the -1 above does the same for the two numbers.
  EXPECT_FALSE(ini->ReadBool(QStringLiteral("Original_3"), QStringLiteral("ShowHoliday"), true));
  // Unticked again: the amounts after discount at the next 適用.
  page->CBoxBeforeOff->click();
  page->ButtonApply->Click();
  EXPECT_EQ(grid->Cells(day12 + 1, colour), QStringLiteral("8,000"));
  EXPECT_EQ(ini->ReadInteger(QStringLiteral("Original_3"), QStringLiteral("SalesType"), -1), 0);
  // The month buttons move the pickers from the applied period; the period waits for 適用.
  page->ButtonNextMonth->Click();
  page->ButtonNextMonth->Click();
  EXPECT_EQ(page->DBoxStartDate->Date(), Day(4, 11));
  EXPECT_EQ(page->DBoxEndDate->Date(), Day(4, 20));
  EXPECT_EQ(page->StartDate, Day(3, 11));
  // The settings are read when the page is made.
  ini->WriteInteger(QStringLiteral("Original_3"), QStringLiteral("CountType"), 1);
  ini->WriteBool(QStringLiteral("Original_3"), QStringLiteral("ShowHoliday"), true);
  // The values were written to the file behind the page's back, so the boxes and the data module's
  // CountType can have them only from this call; no 適用 is needed for it.
  page->LoadSettings();
  EXPECT_TRUE(page->CBoxAllowDuplicate->isChecked());
  EXPECT_TRUE(page->CBoxShowHoliday->isChecked());
  EXPECT_EQ(GetDModuleAnalyzeForBrisel()->CountType, 1);
}

}  // namespace brisel
}  // namespace vesmar::test
