// The Druvan staff score table and the Lumeri staff point table over a real data folder: a
// month of slips in two shops (shop 1: staff 1 and 2, shop 2: staff 3 and 4, 9 has left), the
// salary staff definitions and the point ledger.
//   Druvan: the salary staff rows with shop and rank, the month's scores computed afresh, the
//   closing day, the tax display of amount items, the column chooser and [Original_21]
//   DisplayCols, the CSV file, the heading sort, the painter, the allowance items and the
//   salary role.
//   Lumeri: list-price sales, discounts and totals with and without the retail lines, the point
//   discount from the ledger, staff who left or were never staff, an empty staff list.
#include "shopreports/druvan/VesmarAnalyzeForDruvanFm.h"
#include "shopreports/lumeri/VesmarAnalyzeForLumeriFm.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "salary/storage/SalaryDataFolder.h"
#include "scores/model/QaScoreClasses.h"
#include "shopreports/ShopReportFixture.h"
#include "shopreports/SheetTestText.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/printing/CellPaint.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <map>
#include <memory>

namespace vesmar::test {
namespace {

// Drives two report pages end to end: rows go into a temporary data folder, a page loads a month
// or a period from them, and the checks read its grid, CSV file, painted cells or printout. The
// fixture's Make must run before slips are added or a page is got, because it creates the folder.
// The clock stands at 15 March 2024, so a newly opened score page shows March. The fixture for the
// point table builds on the score table's fixture and adds sales lines, slips and point records.
// Environment, RankList and the staff lists are shared by the program, so a test's changes to them
// act on whatever is loaded next.
TDateTime ScoreDay(int year, int month, int day) { return EncodeDate(year, month, day); }

class DruvanLumeriSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fraction is the time of day: 0.4 of 24 hours is 09:36.
    TVesmarClock::SetFixedNow(ScoreDay(2024, 3, 15) + 0.4);
    // Pins the answer to "no remote session", so results do not depend on how the machine running
    // the tests is logged on.
    SetRemoteSessionProbe([] { return false; });
    ResetPalette();
    FreePrintDlgs();
    // A dialog for which no answer was queued fails the test and names what was asked.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
  }
  void TearDown() override {
    // Pages go before the folder: grid rows can hold pointers to the folder's staff objects, as
    // the Objects check of the Lumeri test shows.
    for (QWidget* page : Pages) delete page;
    Pages.clear();
    FreePrintDlgs();
    Folder.reset();
    // Cleared after the folder has gone, because staff 2 and 3 hold pointers to the ranks in this
    // list. Without clearing, the next Make would add ranks 1 and 2 a second time.
    RankList->Clear();
    SetRemoteSessionProbe(nullptr);
    ResetPalette();
    TVesmarClock::ClearFixedNow();
  }

  // The data folder with [Salary] salaryIni; the PC sees every shop, with the salary role when
  // asked. Staff 2 is a stylist, staff 3 an assistant (rank IDs 2 and 1).
  void Make(const QString& salaryIni = QString(), bool salaryRole = true) {
    // A new folder replaces the previous one, so a test that needs several set-ups runs TearDown
    // and SetUp between two calls to get rid of the old pages and ranks first.
    Folder = std::make_unique<TSalaryDataFolder>(salaryIni);
    // The retail lines and the point ledger get their tables here, from the program's own
    // catalogue; Item and Point of the Lumeri fixture insert into them.
    for (const char* t : {"Slip_I.db", "Cust_Pt.db"})
      TDModuleNew::CreateCatalogueTable(Folder->Db(), *TTableCatalogue::FindTable(QString::fromLatin1(t)),
                                        TTableShape::Current);
    Environment->ApplicationKinds = salaryRole ? TIntSet{akOffice, akSalary} : TIntSet{akOffice};
    // release() gives up the unique_ptr's ownership, so from here on the object belongs with the
    // list and must not be deleted by the test.
    TNumberedObject* assistant = RankList->AddItem(TNumberedObject::NewWithID(1, QStringLiteral("アシスタント")).release(), false);
    TNumberedObject* stylist = RankList->AddItem(TNumberedObject::NewWithID(2, QStringLiteral("スタイリスト")).release(), false);
    Folder->Staff(2)->Rank = stylist;
    Folder->Staff(3)->Rank = assistant;
  }
  // Enters one slip. The customer number is derived from the slip number (slip 3 gives customer
  // 103), so slips with different numbers count as different customers. In taxType, 1 means the
  // amount was entered without tax and 2 with tax.
  void Slip(int shop, int slip, TDateTime date, int staff, double tech, int taxType = 1, double item = 0) {
    TSalaryDataFolder::TSlip s;
    s.Shop = shop;
    s.Slip = slip;
    s.Date = date;
    s.Staff = staff;
    s.Customer = 100 + slip;
    s.Tech = tech;
    s.Item = item;
    s.TaxType = taxType;
    Folder->AddSlip(s);
  }

  // Gets the page and notes it for deletion. The search keeps a page that is handed out twice from
  // being listed twice, which would make TearDown delete it twice.
  TFormAnalyzeForDruvan1* Druvan() {
    TFormAnalyzeForDruvan1* page = GetFormAnalyzeForDruvan1();
    if (std::find(Pages.begin(), Pages.end(), page) == Pages.end()) Pages.push_back(page);
    return page;
  }
  TFormAnalyzeForLumeri* Lumeri() {
    TFormAnalyzeForLumeri* page = GetFormAnalyzeForLumeri();
    if (std::find(Pages.begin(), Pages.end(), page) == Pages.end()) Pages.push_back(page);
    return page;
  }
  // Finds a column by its heading text, so tests need not know item positions. The result is -1
  // when the heading is absent, which the allowance test uses as its "not shown" answer.
  static int ColumnOf(const TStringGrid* g, const QString& heading) { return g->Rows(0).indexOf(heading); }
  // A missing heading gives a readable marker in place of a read from column -1, so the comparison
  // fails with a clear text.
  static QString Cell(const TStringGrid* g, const char* heading, int row) {
    const int col = ColumnOf(g, QString::fromUtf8(heading));
    return col < 0 ? QStringLiteral("<no column>") : g->Cells(col, row);
  }
  // Joins the ID column without its heading cell, which gives the row order as a string such as
  // "1,3,2,4".
  static std::string Ids(const TStringGrid* g) { return Text(g->Cols(0).mid(1).join(u',')); }
  // Queues the file name before the click, since the save dialog takes its answer while the click
  // runs. The file is decoded from CP932 and cut at CRLF; empty parts are dropped, so the line end
  // after the last row does not count as a line.
  QStringList Export(TFormCustomTermAnalyze* page, const char* name) {
    const QString file = Folder->Path() + u'/' + QString::fromLatin1(name);
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
    page->ButtonExportClick();
    return FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  std::unique_ptr<TSalaryDataFolder> Folder;
  TScriptedDialogs Dialogs;
  // Raw pointers that the fixture owns: TearDown deletes them.
  std::vector<QWidget*> Pages;
};

// ---- Druvan ---------------------------------------------------------------------------------

TEST_F(DruvanLumeriSheets, DruvanShowsTheMonthsScoresOfEverySalaryStaffMember) {
  // The slips lie near both ends of March and one falls on 1 April, so 5,000 for staff 3 shows
  // that the April 7,000 stayed out.
  Make();
  Slip(1, 1, ScoreDay(2024, 3, 2), 1, 10000);
  Slip(2, 2, ScoreDay(2024, 3, 30), 3, 5000);
  Slip(2, 3, ScoreDay(2024, 4, 1), 3, 7000);  // after the month
  TFormAnalyzeForDruvan1* page = Druvan();
  EXPECT_EQ(page->TermMode, 1);
  EXPECT_TRUE(page->PanelOffice->isHidden());
  EXPECT_EQ(page->TaxType, 1) << "[General] TaxType";
  EXPECT_EQ(Text(page->Title()), "  2024年3月のスタッフ集計[外税]");
  EXPECT_EQ(Text(page->LabelScoreMonth->text()), "2024年3月( 2024/03/01～2024/03/31)の成績");
  const TStringGrid* g = page->GridScore;
  // Four describing columns (ID, name, shop, rank) come first, then one column for each item of
  // the score catalogue.
  ASSERT_EQ(g->ColCount(), 4 + SalaryScoreItems->Count());
  EXPECT_EQ(Text(g->Rows(0).mid(0, 5).join(u'|')), "ID|スタッフ名|店舗|ランク|総客数");
  EXPECT_EQ(Ids(g), "1,2,3,4") << "the salary staff in ID order; 9 has left";
  EXPECT_EQ(Text(g->Rows(2).mid(0, 4).join(u'|')), "2|担当 2|店1|スタイリスト");
  EXPECT_EQ(Text(g->Rows(3).mid(0, 4).join(u'|')), "3|担当 3|店2|アシスタント");
  EXPECT_EQ(Text(Cell(g, "技術売上", 1)), "10,000");
  EXPECT_EQ(Text(Cell(g, "技術売上", 3)), "5,000");
  EXPECT_EQ(Text(Cell(g, "総客数", 3)), "1");
  EXPECT_EQ(g->ColWidths(0), 48);
  EXPECT_EQ(g->ColWidths(1), 120);
  EXPECT_EQ(g->FixedCols(), 2);
  for (int col = 2; col < g->ColCount(); ++col) ASSERT_GE(g->ColWidths(col), 64) << col;

  // Every load computes afresh: a fixed score set stored for the month is not used, and a
  // slip entered since shows at once.
  {
    // The stored set holds 99,999 for staff 1, a value no slip adds up to, so it would stand out
    // if the page took it. The expected 12,000 is the first slip's 10,000 plus the 2,000 entered
    // below.
    TVesmarSalaryProject stored;
    TSalaryDataFolder::SetMonth(stored, 2024, 3);
    stored.ScoreFixed = true;
    SalaryScoreOf(&stored, 1)->Items()->SetValue(QStringLiteral("技術売上"), true, 99999);
    ASSERT_TRUE(GetDModuleSalary()->SaveScores(&stored));
  }
  Slip(1, 4, ScoreDay(2024, 3, 20), 1, 2000);
  // Setting the month already on show still loads again; that is how the new slip reaches the
  // grid.
  page->SetMonth(2024, 3);
  EXPECT_EQ(Text(Cell(g, "技術売上", 1)), "12,000");
}

TEST_F(DruvanLumeriSheets, DruvanWithoutTaxDisplayKeepsTheScoreMonthInSight) {
  Make();
  // Must be set before the page is opened, because the page takes its tax display from this
  // setting.
  Environment->TaxType = 0;
  TFormAnalyzeForDruvan1* page = Druvan();
  EXPECT_EQ(page->TaxType, 0);
  EXPECT_EQ(Text(page->Title()), "  2024年3月のスタッフ集計");
  EXPECT_TRUE(page->LabelScoreMonth->isVisibleTo(page));
  EXPECT_TRUE(page->PanelTax->isHidden());
}

// The amounts imply a rate of 10 percent: 10,000 entered without tax shows as 11,000 with tax, and
// 11,000 entered with tax shows as 10,000 without. Display 0 gives the same figure as display 1.
TEST_F(DruvanLumeriSheets, DruvanConvertsOnlyAmountItemsForTheTaxDisplay) {
  struct {
    const char* Name;
    int Entered;
    double Tech;
    uint8_t Display;
    const char* Shown;
  } cases[] = {
      {"entered without tax, shown with tax", 1, 10000, 2, "11,000"},
      {"entered without tax, shown without", 1, 10000, 1, "10,000"},
      {"entered with tax, shown with tax", 2, 11000, 2, "11,000"},
      {"entered with tax, shown without", 2, 11000, 1, "10,000"},
      {"entered with tax, no display", 2, 11000, 0, "10,000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Make();
    Slip(1, 1, ScoreDay(2024, 3, 2), 1, c.Tech, c.Entered);
    TFormAnalyzeForDruvan1* page = Druvan();
    page->SetTaxType(c.Display);
    const TStringGrid* g = page->GridScore;
    EXPECT_EQ(Text(Cell(g, "技術売上", 1)), c.Shown);
    EXPECT_EQ(Text(Cell(g, "総客数", 1)), "1") << "a count never converts";
    // A ratio never converts either.
    TQaScore* score = page->Project()->FindStaffScore(Folder->Staff(1));
    ASSERT_NE(score, nullptr);
    score->Items()->SetValue(QStringLiteral("総再来率"), false, 35.5);
    // FillGrid writes the grid from the project as it stands. SetMonth would compute the scores
    // afresh and lose the ratio set just above. If the ratio were treated as an amount, display 2
    // would turn 35.5 into 39.05.
    page->FillGrid();
    EXPECT_EQ(Text(Cell(g, "総再来率", 1)), "35.5");
    // Each case needs its own folder and page, so the fixture is taken down and set up by hand.
    // The last SetUp leaves a state that the framework's own TearDown can clear.
    TearDown();
    SetUp();
  }
}

// A closing day of 20 makes April run from 21 April to 20 May. The slips sit on both sides of each
// limit, and each amount is twice the one before, so a total tells which slips were counted: 6,000
// is 2,000 + 4,000, and 3,000 is 1,000 + 2,000.
TEST_F(DruvanLumeriSheets, DruvanMonthFollowsTheClosingDay) {
  Make();
  Slip(1, 1, ScoreDay(2024, 4, 20), 1, 1000);
  Slip(1, 2, ScoreDay(2024, 4, 21), 1, 2000);
  Slip(1, 3, ScoreDay(2024, 5, 20), 1, 4000);
  Slip(1, 4, ScoreDay(2024, 5, 21), 1, 8000);
  TFormAnalyzeForDruvan1* page = Druvan();
  const struct {
    int ClosingDay, Year, Month;
    const char *Label, *Tech;
  } cases[] = {
      {20, 2024, 4, "2024年4月( 2024/04/21～2024/05/20)の成績", "6,000"},
      {0, 2024, 4, "2024年4月( 2024/04/01～2024/04/30)の成績", "3,000"},
      // February 2024 has no day 31: the calendar month.
      {30, 2024, 2, "2024年2月( 2024/02/01～2024/02/29)の成績", "0"},
      {28, 2024, 2, "2024年2月( 2024/02/29～2024/03/28)の成績", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ClosingDay);
    // Comes before SetMonth, which works out the term from the closing day when it loads.
    Environment->Salary.EndOfScoreTerm = c.ClosingDay;
    page->SetMonth(c.Year, c.Month);
    EXPECT_EQ(Text(page->LabelScoreMonth->text()), c.Label);
    EXPECT_EQ(Text(Cell(page->GridScore, "技術売上", 1)), c.Tech);
  }
}

// The chooser lists every column; closing it stores the shown columns, 0 and 1 included,
// hides the others on screen and leaves them out of the CSV file.
TEST_F(DruvanLumeriSheets, DruvanColumnChooserStoresTheShownColumns) {
  Make();
  Slip(1, 1, ScoreDay(2024, 3, 2), 1, 10000);
  TFormAnalyzeForDruvan1* page = Druvan();
  const TStringGrid* g = page->GridScore;
  QListWidget* box = page->CLBoxField;
  ASSERT_EQ(box->count(), g->ColCount());
  EXPECT_FALSE(box->item(0)->flags() & Qt::ItemIsUserCheckable) << "ID is always shown";
  EXPECT_FALSE(box->item(1)->flags() & Qt::ItemIsUserCheckable);
  EXPECT_TRUE(box->item(2)->flags() & Qt::ItemIsUserCheckable);
  // Each entry carries its grid column number as user data.
  EXPECT_EQ(box->item(4)->data(Qt::UserRole).toInt(), 4);

  EXPECT_FALSE(page->FieldPanelOpen());
  page->ButtonSelectFields->Click();
  EXPECT_TRUE(page->FieldPanelOpen());
  page->ButtonSelectFields->Click();
  EXPECT_FALSE(page->FieldPanelOpen());
  // Opening and closing the chooser without a change stores the full list, "0,1,2,..." up to the
  // last column.
  QStringList every;
  for (int i = 0; i < g->ColCount(); ++i) every << QString::number(i);
  EXPECT_EQ(Text(Environment->Original_21.DisplayCols), Text(every.join(u',')));

  page->ButtonSelectFields->Click();
  const int sales = ColumnOf(g, QStringLiteral("技術売上"));
  for (int i : {2, 4, sales}) box->item(i)->setCheckState(Qt::Unchecked);
  // setCheckState works from code even though the user cannot tick this entry, so the check below
  // shows that column 0 is stored whatever its box says.
  box->item(0)->setCheckState(Qt::Unchecked);  // cannot be changed: stays in
  EXPECT_GE(g->ColWidths(2), 64) << "nothing applies before closing";
  page->ButtonCloseFields1->Click();
  const QString stored = Environment->Original_21.DisplayCols;
  // With 2 and 4 unticked the list runs 0,1,3,5,6. The sales column lies further on and is checked
  // by itself in the next line.
  EXPECT_TRUE(stored.startsWith(QStringLiteral("0,1,3,5,6,"))) << Text(stored);
  EXPECT_FALSE(stored.split(u',').contains(QString::number(sales)));
  // Closing the chooser writes the choice to the settings file as well as to memory.
  EXPECT_TRUE(FromCp932(ReadBytes(Environment->EnvironmentFileName)).contains(QStringLiteral("DisplayCols=") + stored));
  // A width of -1 is how the grid marks a hidden column; the column and its cells still exist.
  for (int col : {2, 4, sales}) EXPECT_EQ(g->ColWidths(col), -1) << col;
  EXPECT_GE(g->ColWidths(3), 64);

  const QStringList lines = Export(page, "druvan.csv");
  // One heading line and four staff.
  ASSERT_EQ(lines.size(), 5);
  const QStringList heading = lines[0].split(u',');
  EXPECT_EQ(Text(heading.mid(1, 3).join(u',')), "スタッフ名,ランク,新規客数") << Text(lines[0]);
  EXPECT_FALSE(heading.contains(QStringLiteral("技術売上"))) << "hidden columns stay out";
  // Three columns were unticked: shop, total customers and technique sales.
  EXPECT_EQ(heading.size(), g->ColCount() - 3);
  // Staff 1 has no rank, so the field after the name is empty, which gives the two commas in a
  // row.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,\"担当 1\",,"))) << Text(lines[1]);

  // The choice is read again on every fill.
  page->SetMonth(2024, 2);
  EXPECT_EQ(g->ColWidths(sales), -1);
  EXPECT_EQ(page->CLBoxField->item(sales)->checkState(), Qt::Unchecked);
}

// The comparison puts the larger value first and treats values less than one half apart as equal:
// 35.2 and 35.6 give 0, while 35.8 against 35.2 gives -1. Staff 4 is given no score and comes
// after anyone who has one; compared with itself it gives 0.
TEST_F(DruvanLumeriSheets, DruvanScoreComparison) {
  Make();
  Folder->Module();  // the catalogue and the salary staff
  TVesmarSalaryProject project;
  const TQaScoreItem* ratio = SalaryScoreItems->FindByName(QStringLiteral("総再来率"));
  ASSERT_NE(ratio, nullptr);
  // Sets the ratio of one staff member in the local project; a second call for the same member
  // replaces the value, which the half-point check below relies on.
  auto score = [&](int staff, long double value) {
    TQaScore* s = SalaryScoreOf(&project, staff);
    s->Items()->SetValue(ratio->Caption, true, value);
  };
  score(1, 35.2L);
  score(2, 35.6L);
  score(3, 35.8L);
  const struct {
    int A, B, Expected;
  } cases[] = {{1, 2, 0}, {2, 1, 0}, {3, 1, -1}, {1, 3, 1}, {1, 4, -1}, {4, 1, 1}, {4, 4, 0}, {1, 1, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(CompareStaffScores(&project, ratio, ActiveSalaryStaff(c.A), ActiveSalaryStaff(c.B)), c.Expected)
        << c.A << " against " << c.B;
  // A difference of one half decides; the larger value comes first.
  score(1, 35.0L);
  // 35.0 and 35.5 are exact in binary, so the difference is exactly one half and rounding cannot
  // decide the result.
  score(2, 35.5L);
  EXPECT_EQ(CompareStaffScores(&project, ratio, ActiveSalaryStaff(1), ActiveSalaryStaff(2)), 1);
  EXPECT_EQ(CompareStaffScores(&project, ratio, ActiveSalaryStaff(2), ActiveSalaryStaff(1)), -1);

  // Plain character order: capitals come before small letters, so "B" precedes "a", and a name
  // precedes a longer one that starts with it.
  const struct {
    const char *A, *B;
    int Expected;
  } names[] = {{"担当 1", "担当 2", -1}, {"b", "a", 1}, {"B", "a", -1}, {"ab", "a", 1}, {"a", "a", 0}};
  for (const auto& n : names) {
    auto a = TSalaryStaff::New(), b = TSalaryStaff::New();
    a->FamilyName = QString::fromUtf8(n.A);
    b->FamilyName = QString::fromUtf8(n.B);
    EXPECT_EQ(CompareStaffNames(a.get(), b.get()), n.Expected) << n.A << " against " << n.B;
  }
}

// Heading clicks sort the staff rows and keep the order over loads; column 0 brings back ID
// order; a press outside every cell sorts nothing.
TEST_F(DruvanLumeriSheets, DruvanHeadingClicksSortTheStaff) {
  Make();
  Slip(1, 1, ScoreDay(2024, 3, 2), 1, 3000);
  Slip(1, 2, ScoreDay(2024, 3, 3), 2, 1000);
  Slip(2, 3, ScoreDay(2024, 3, 4), 3, 2000);
  TFormAnalyzeForDruvan1* page = Druvan();
  TStringGrid* g = page->GridScore;
  page->resize(1200, 700);
  page->show();
  // Sends a real mouse click to the middle of a cell. The page must have its size and be shown
  // first, and the column must be visible, or the cell has no usable rectangle.
  const auto click = [&](int col, int row) {
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(col, row).center());
  };
  // Staff 4 has no score at all.
  TVesmarSalaryProject* project = page->Project();
  // The step back after Delete keeps the loop from skipping the score that moves into the freed
  // place.
  for (int i = 0; i < project->Scores()->Count(); ++i)
    if (project->Scores()->GetItem(i)->ID == QStringLiteral("4")) project->Scores()->Delete(i--);
  page->FillGrid();
  EXPECT_EQ(Text(g->Rows(4).mid(0, 4).join(u'|')), "4|担当 4|店2|") << "no rank";
  EXPECT_EQ(Text(g->Rows(4).mid(4).join(QString())), "") << "no score: empty cells";

  const int sales = ColumnOf(g, QStringLiteral("技術売上"));
  // Cuts the grid down to five columns, which brings the sales column into the visible area for
  // the clicks below. FillGrid reads this setting again.
  Environment->Original_21.DisplayCols = QStringLiteral("0,1,2,3,") + QString::number(sales);
  page->FillGrid();
  click(sales, 0);
  EXPECT_EQ(page->SortCol, sales);
  // Sales are 3,000 for staff 1, 2,000 for staff 3 and 1,000 for staff 2.
  EXPECT_EQ(Ids(g), "1,3,2,4") << "descending, the member without a score last";
  EXPECT_EQ(Text(PaintedCell(g, sales, 0)), "800000 C") << "the sort column's heading";
  EXPECT_EQ(Text(PaintedCell(g, 0, 0)), "FF9A9A C");
  // A later month keeps the order, whatever its values.
  page->SetMonth(2024, 2);
  // February has no sales, so an order worked out afresh from its values would have no reason to
  // be 1,3,2.
  EXPECT_EQ(Ids(g), "1,3,2,4");
  page->SetMonth(2024, 3);

  click(3, 0);
  // Staff 1 and 4 both lack a rank, so either may come first; the test leaves their order open.
  EXPECT_TRUE(Ids(g).substr(0, 4) == "1,4," || Ids(g).substr(0, 4) == "4,1,") << "no rank first: " << Ids(g);
  EXPECT_EQ(Ids(g).substr(4), "3,2") << "then rank 1, rank 2";
  click(2, 0);
  // After the rank sort, 4 stood before 3, yet here 3 comes before 4: the previous order is not
  // carried over between staff of the same shop.
  EXPECT_EQ(Ids(g), "1,2,3,4");
  // By name, byte by byte: "担当 1" ... "担当 4"; then a name that sorts first.
  // The rows are copies: rename the page's own.
  static_cast<TStaff*>(project->Staffs()->FindByID(4))->FamilyName = QStringLiteral("Ａ");
  click(1, 0);
  EXPECT_EQ(Ids(g), "4,1,2,3");
  click(0, 0);
  EXPECT_EQ(Ids(g), "1,2,3,4") << "column 0 brings back ID order";

  // A ratio column whose values lie less than one half apart in a chain (35.0 = 35.4 = 35.8 =
  // 36.2 by the comparison): every difference of one half or more still comes out in order.
  const int ratio = ColumnOf(g, QStringLiteral("総再来率"));
  ASSERT_GE(ratio, 0);
  // "Equal" does not carry along this chain: neighbours differ by 0.4, but the ends differ by 1.2.
  // The comparison alone is therefore no valid order for a standard sort, and SortStaff has to
  // cope with that.
  const std::map<QString, long double> values = {{"1", 35.0L}, {"2", 35.4L}, {"3", 36.2L}, {"4", 35.8L}};
  for (const auto& [id, value] : values)
    project->Scores()->FindByID(id)->Items()->SetValue(g->Cells(ratio, 0), false, value);
  page->SortCol = ratio;
  // Calls the sort directly, because the ratio column is hidden by the DisplayCols set above and
  // cannot be clicked. The heading cell's object is the score item to sort by; null together with
  // column 0 means ID order.
  page->SortStaff(static_cast<const TQaScoreItem*>(g->Objects(ratio, 0)));
  // Checks each pair rather than one fixed order, since near-equal neighbours may stand either
  // way. Staff 3 (36.2) must precede 2 (35.4) and 1 (35.0), but 3 and 4 (35.8) may swap.
  for (int a = 1; a < g->RowCount(); ++a)
    for (int b = a + 1; b < g->RowCount(); ++b)
      EXPECT_LT(values.at(g->Cells(0, b)) - values.at(g->Cells(0, a)), 0.5L) << "out of order: " << Ids(g);
  page->SortCol = 0;
  page->SortStaff(nullptr);
  ASSERT_EQ(Ids(g), "1,2,3,4");

  // Presses below the last row and right of the last column: no sort, no selection.
  click(sales, 0);
  const std::string sorted = Ids(g);
  const QRect last = g->CellRect(1, g->RowCount() - 1);
  // 30 pixels below the last row and, further down, 30 pixels right of the last shown column are
  // still inside the viewport but outside every cell.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 30));
  const QRect right = g->CellRect(sales, 0);  // the last shown column
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(right.right() + 30, right.center().y()));
  EXPECT_EQ(page->SortCol, sales);
  EXPECT_EQ(Ids(g), sorted);

  // A data row becomes the current row; the hand cursor only over the heading row.
  click(1, 2);
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(Text(PaintedCell(g, 1, 2)), "3EBBFF L");
  EXPECT_EQ(Text(PaintedCell(g, 0, 3)), "80F5F9 R");
  EXPECT_EQ(Text(PaintedCell(g, 2, 3)), "FFFFFF R");
  QTest::mouseMove(g->viewport(), g->CellRect(1, 0).center());
  EXPECT_EQ(g->viewport()->cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseMove(g->viewport(), g->CellRect(1, 3).center());
  // Qt clears this attribute when a widget's own cursor is unset, so it tells "no cursor set" from
  // "arrow set".
  EXPECT_FALSE(g->viewport()->testAttribute(Qt::WA_SetCursor)) << "the default cursor";
  TCellParam param;
  // The sales column is still the sort column and row 2 is still the current row, so the plain
  // colours here show that the print path ignores both. HorzAlign 1 is centred and 0 is left.
  page->GetPrintCellParam(sales, 0, param);
  EXPECT_EQ(param.Color, static_cast<TColor>(0xFF9A9A));
  EXPECT_EQ(param.HorzAlign, 1) << "the printout has no sort colour";
  page->GetPrintCellParam(1, 2, param);
  EXPECT_EQ(param.Color, static_cast<TColor>(0x80F5F9)) << "nor a selected row";
  EXPECT_EQ(param.HorzAlign, 0);
}

// The nine allowance items of the chain add-on are pay: only a PC with the salary role shows
// them, in the grid, the chooser and the CSV file.
TEST_F(DruvanLumeriSheets, DruvanShowsAllowanceItemsOnlyWithTheSalaryRole) {
  const struct {
    const char* Name;
    const char* Ini;
    bool Role, Shown;
  } cases[] = {
      {"add-on and role", "ForNelva=1\n", true, true},
      {"add-on without role", "ForNelva=1\n", false, false},
      {"role without add-on", "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Make(QString::fromUtf8(c.Ini), c.Role);
    Slip(1, 1, ScoreDay(2024, 3, 2), 1, 1000);
    TFormAnalyzeForDruvan1* page = Druvan();
    const TStringGrid* g = page->GridScore;
    // Looks for the item by its caption, as an entry's position changes with the items on show.
    bool inChooser = false;
    for (int i = 0; i < page->CLBoxField->count(); ++i)
      inChooser = inChooser || page->CLBoxField->item(i)->text() == QStringLiteral("店長手当");
    EXPECT_EQ(ColumnOf(g, QStringLiteral("基本給")) >= 0, c.Shown);
    EXPECT_EQ(ColumnOf(g, QStringLiteral("マネージャ手当")) >= 0, c.Shown);
    EXPECT_EQ(inChooser, c.Shown);
    EXPECT_GE(ColumnOf(g, QStringLiteral("総再来率母数")), 0) << "the scores stay";
    const QStringList lines = Export(page, "druvan.csv");
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0].contains(QStringLiteral("副店長手当")), c.Shown);
    TearDown();
    SetUp();
  }
}

// ---- Lumeri ---------------------------------------------------------------------------------

class LumeriSheet : public DruvanLumeriSheets {
 protected:
  // Builds on the base SetUp and then fills the folder. Each March line keeps the relation total =
  // (price - discount) x 1.1, for example (10,000 - 1,000) x 1.1 = 9,900, so expected sums can be
  // checked by hand.
  void SetUp() override {
    DruvanLumeriSheets::SetUp();
    Make();
    // Technique lines (list price, discount, with tax) and retail lines of March.
    Tech(1, 1, 1, ScoreDay(2024, 3, 2), 1, 10000, 1000, 9900);
    Tech(1, 1, 2, ScoreDay(2024, 3, 2), 1, 5000, 0, 5500);
    Tech(2, 2, 1, ScoreDay(2024, 3, 31), 3, 8000, 500, 8250);
    Tech(2, 9, 1, ScoreDay(2024, 3, 5), 9, 7000, 0, 7700);   // left
    Tech(1, 7, 1, ScoreDay(2024, 3, 5), 77, 6000, 0, 6600);  // never staff
    Tech(1, 8, 1, ScoreDay(2024, 4, 1), 1, 9999, 0, 9999);   // after the period
    Item(1, 1, 1, ScoreDay(2024, 3, 2), 1, 3000, 300, 2970);
    Item(2, 2, 1, ScoreDay(2024, 3, 31), 3, 2000, 0, 2200);
    // The slips and their point records: slip 1 two records, slip 2 none, the same slip ID
    // in the other shop one record that is not slip 2's.
    Summary(1, 1, ScoreDay(2024, 3, 2), 1);
    Summary(2, 2, ScoreDay(2024, 3, 31), 3);
    // Staff 2 has a slip but no lines and no points, which must give a row of zeros.
    Summary(1, 3, ScoreDay(2024, 3, 10), 2);
    // The slip and the 50 points of staff 9, who has left, must not add a row or reach another
    // member's figures.
    Summary(2, 9, ScoreDay(2024, 3, 5), 9);
    Point(1, 1, 1, 200);
    Point(1, 1, 2, 100);
    Point(1, 2, 3, 400);  // shop 1's slip 2 does not exist: nothing
    Point(2, 9, 4, 50);
    Environment->Original_27.IncludeItemSales = true;
    Environment->Original_27.PointRate = 1.0;
  }
  void Tech(int shop, int slip, int no, TDateTime date, int staff, double price, double off, double withTax) {
    Folder->Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", StaffID, Price, Off, SalesWithTax) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {shop, slip, no, date, staff, price, off, withTax});
  }
  // Retail lines keep their list price in TotalPrice, where technique lines use Price.
  void Item(int shop, int slip, int no, TDateTime date, int staff, double price, double off, double withTax) {
    Folder->Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, \"Date\", StaffID, TotalPrice, Off, "
                                "SalesWithTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {shop, slip, no, date, staff, price, off, withTax});
  }
  // The slip record says which staff member a slip belongs to; a point record has no staff column
  // of its own and reaches the member through its slip.
  void Summary(int shop, int slip, TDateTime date, int staff) {
    Folder->Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", StaffID) VALUES (?, ?, ?, ?)"),
                 {shop, slip, date, staff});
  }
  // The slip number goes into NippouID, so a record belongs to a slip by shop and slip number
  // together. The bound values follow the column order (shop, no, slip, used), not the order of
  // the parameters.
  void Point(int shop, int slip, int no, int used) {
    Folder->Exec(QStringLiteral("INSERT INTO Cust_Pt (ShopID, CustomerID, No, NippouID, UsePoint) "
                                "VALUES (?, 1, ?, ?, ?)"),
                 {shop, no, slip, used});
  }
  // Both days belong to the period: the default end of 31 March still counts the slip of that day.
  TFormAnalyzeForLumeri* Open(TDateTime start = ScoreDay(2024, 3, 1), TDateTime end = ScoreDay(2024, 3, 31)) {
    TFormAnalyzeForLumeri* page = Lumeri();
    page->SetTerm(start, end);
    return page;
  }
  static std::string Row(const TStringGrid* g, int row) { return Text(g->Rows(row).join(u'|')); }
};

TEST_F(LumeriSheet, LumeriSumsEveryShopPerActiveStaffMember) {
  TFormAnalyzeForLumeri* page = Open();
  EXPECT_EQ(page->TermMode, 0);
  EXPECT_TRUE(page->PanelAnalyzeOption->isHidden());
  EXPECT_EQ(Text(page->Title()), "  2024年3月1日～2024年3月31日のスタッフ成績表");
  const TStringGrid* g = page->GridData;
  ASSERT_EQ(g->ColCount(), 7);
  EXPECT_EQ(g->ColWidths(0), 32);
  EXPECT_EQ(g->DefaultColWidth(), 100);
  EXPECT_EQ(Row(g, 0), "ID|名前|定価売上|値引額|合計|ポイント値引額|ポイント合計");
  ASSERT_EQ(g->RowCount(), 5) << "the four active staff; 9 left, 77 was never staff";
  EXPECT_EQ(Row(g, 1), "1|担当 1|18,000|1,300|18,370|300|18,670") << "both point records of slip 1";
  // List price 10,000 + 5,000 + 3,000, discount 1,000 + 300, total 9,900 + 5,500 + 2,970 = 18,370.
  // The points are 200 + 100 = 300, and the last column adds them to the total: 18,670.
  EXPECT_EQ(Row(g, 2), "2|担当 2|0|0|0|0|0") << "a slip without sales or points";
  EXPECT_EQ(Row(g, 3), "3|担当 3|10,000|500|10,450|0|10,450") << "a slip without point records";
  EXPECT_EQ(Row(g, 4), "4|担当 4|0|0|0|0|0") << "no slips at all";
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(g->Objects(0, r), Folder->Staff(r)) << "row " << r;

  // Both settings take effect at the next SetTerm. Without the retail line the total is 9,900 +
  // 5,500 = 15,400; at a rate of 1.5 the 300 points become 450, which gives 15,850.
  Environment->Original_27.IncludeItemSales = false;
  Environment->Original_27.PointRate = 1.5;
  page->SetTerm(ScoreDay(2024, 3, 2), ScoreDay(2024, 3, 2));
  EXPECT_EQ(Row(g, 1), "1|担当 1|15,000|1,000|15,400|450|15,850") << "technique lines alone";
  EXPECT_EQ(Row(g, 3), "3|担当 3|0|0|0|0|0") << "the 31st is outside";

  const QStringList lines = Export(page, "lumeri.csv");
  ASSERT_EQ(lines.size(), 5);
  // Amounts are exported as shown on screen, so those with a thousands comma need quotes and 450
  // does not.
  EXPECT_EQ(Text(lines[1]), "1,\"担当 1\",\"15,000\",\"1,000\",\"15,400\",450,\"15,850\"");
}

TEST_F(LumeriSheet, LumeriWithoutActiveStaffShowsTheHeadingAndOneEmptyRow) {
  // Emptied before the page is opened, so the first load already finds no staff. The grid still
  // keeps one row below the heading, here seven empty cells.
  ActiveStaffList->Clear();
  TFormAnalyzeForLumeri* page = Open();
  const TStringGrid* g = page->GridData;
  EXPECT_EQ(g->RowCount(), 2);
  EXPECT_EQ(Row(g, 0), "ID|名前|定価売上|値引額|合計|ポイント値引額|ポイント合計");
  EXPECT_EQ(Row(g, 1), "||||||");
}

TEST_F(LumeriSheet, LumeriFailingStatementKeepsTheGrid) {
  TFormAnalyzeForLumeri* page = Open();
  // The grid is filled once before the ledger table goes, so the second load fails part way with
  // good rows already on show.
  Folder->Exec(QStringLiteral("DROP TABLE Cust_Pt"));
  EXPECT_ANY_THROW(page->SetTerm(ScoreDay(2024, 3, 1), ScoreDay(2024, 3, 30)));
  EXPECT_EQ(Row(page->GridData, 1), "1|担当 1|18,000|1,300|18,370|300|18,670");
  // The query belongs to a data module that is got through a global function, so one left open
  // would still be open for the next user of it.
  EXPECT_FALSE(GetDModuleAnalyze()->QueryTool1.Active()) << "the queries are closed again";
}

TEST_F(LumeriSheet, LumeriAndDruvanPrintTheirGrids) {
  // TColor values hold blue in the high byte and red in the low one, so 0x800000 is navy.
  constexpr TColor kHeader = 0xFFB9B9, kFirstCol = 0xBCFCDE, kSelected = 0x3EBBFF, kTitle = 0xFF9A9A,
                   kNameCol = 0x80F5F9, kNavy = 0x800000;
  TFormAnalyzeForLumeri* lumeri = Open();
  const TPrintedSheet points = PrintSheet(lumeri, Dialogs, Folder->Path() + QStringLiteral("/lumeri.pdf"),
                                          {kHeader, kFirstCol, kSelected});
  // (pdftotext gives the wave dash of the title as another code point)
  EXPECT_TRUE(points.Text.contains(QStringLiteral("2024年3月31日のスタッフ成績表"))) << Text(points.Text);
  EXPECT_TRUE(points.Text.contains(QStringLiteral("18,670")));
  EXPECT_GT(points.Pixels.at(kHeader), 0);
  EXPECT_GT(points.Pixels.at(kFirstCol), 0);
  EXPECT_EQ(points.Pixels.at(kSelected), 0) << "no selection on paper";

  TFormAnalyzeForDruvan1* druvan = Druvan();
  // Makes a row current first, so that the zero count of the selection colour on paper means
  // something.
  druvan->GridScore->SetRow(1);
  const TPrintedSheet scores = PrintSheet(druvan, Dialogs, Folder->Path() + QStringLiteral("/druvan.pdf"),
                                          {kTitle, kNameCol, kSelected, kNavy});
  EXPECT_TRUE(scores.Text.contains(QStringLiteral("2024年3月のスタッフ集計"))) << Text(scores.Text);
  EXPECT_TRUE(scores.Text.contains(QStringLiteral("担当 3")));
  EXPECT_GT(scores.Pixels.at(kTitle), 0);
  EXPECT_GT(scores.Pixels.at(kNameCol), 0);
  EXPECT_EQ(scores.Pixels.at(kSelected), 0);
  EXPECT_EQ(scores.Pixels.at(kNavy), 0) << "no sort colour on paper";
}

TEST_F(LumeriSheet, LumeriCellsOnScreenAndOnPaper) {
  TFormAnalyzeForLumeri* page = Open();
  TStringGrid* g = page->GridData;
  page->resize(900, 600);
  page->show();
  // Clicking any cell of a data row makes that row current, which the last expected cell, in row
  // 3, then shows by its colour.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(0, 3).center());
  EXPECT_EQ(g->Row(), 3);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(2, 0).center());
  EXPECT_EQ(g->Row(), 3) << "the heading selects nothing";
  const struct {
    int Col, Row;
    const char* Screen;
  } cells[] = {{2, 0, "FFB9B9 C"}, {0, 1, "BCFCDE R"}, {1, 1, "80F5F9 L"}, {4, 1, "FFFFFF R"}, {4, 3, "3EBBFF R"}};
  for (const auto& c : cells) EXPECT_EQ(Text(PaintedCell(g, c.Col, c.Row)), c.Screen) << c.Col << "," << c.Row;
}

}  // namespace
}  // namespace vesmar::test
