// The moved-carte page, the customer categorisation page and the range editor, offscreen over
// a data folder.
#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarCustomerCategorizeFm.h"
#include "analyses/pages/VesmarMoveCarteFm.h"
#include "analyses/pages/VesmarRangeEditorDlg.h"

#include "core/model/NumberedObjects.h"
#include "core/model/ShopClasses.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Cp932.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "ui/controls/StringGrid.h"
#include "ui/pages/FormCustomChild.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTabBar>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

// Starts at column from, so a caller can skip caption columns. Callers that want just the first
// few texts cut the result with mid.
QStringList RowTexts(TStringGrid* g, int row, int from = 0) {
  QStringList out;
  for (int c = from; c < g->ColCount(); ++c) out << g->Cells(c, row);
  return out;
}

// Shared ground of both page tests: two shops, one visit type, two staff and a running slip
// number. Derived fixtures call this SetUp first, add their customers and slips, and build their
// page last.
class AnalysisPagesBase : public ::testing::Test {
 protected:
  void SetUp() override {
    // A message or form that the test has not scripted becomes a test failure. The scripted
    // answers thus double as a statement of exactly which dialogs a step may open.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    Shop = F.AddShop(1, QStringLiteral("本店"));
    F.AddShop(2, QStringLiteral("駅前店"));
    TVisitType* hair = F.AddVisitType(1, QStringLiteral("ヘア"));
    Staff1 = F.AddStaff(1, QStringLiteral("山田"), QStringLiteral("花子"), Shop, {hair});
    F.AddStaff(2, QStringLiteral("佐藤"), QStringLiteral("次郎"), Shop, {hair});
    // Both roles are set here; the test of the storing rights replaces this set for its own
    // rounds.
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
  }
  // The customer list page is reached through a global accessor, so it is deleted here and one
  // test's lists do not reach the next.
  void TearDown() override { delete GetFormCustomerSearchResult(); }
  // A visit of customer c of shop 1 (sex code c % 2).
  void Visit(int c, TDateTime date, int staff = 1, QVariant named = {}, int type = 2, double sales = 5000) {
    // Positional fields in order: shop 1, the next slip number, the date, then the customer's shop
    // 1 and number c. The counter is raised before use, so the slips of one test run 1, 2, 3
    // without a duplicate key.
    TPageSlip s{1, ++FSlip, date, 1, c};
    s.StaffID = staff;
    // An empty variant leaves the slip without a named staff member, which the moved-carte page
    // counts as フリー; a staff number makes it 指名.
    s.NamedStaffID = named;
    // The categorisation tests rely on these codes: 1 makes the customer a new one (block N), 2 a
    // repeat customer who is placed in the bands.
    s.CustomerTypeID = type;
    s.TechSales = sales;
    s.Sexuality = c % 2;
    F.AddSlip(s);
  }
  // Sorted as text, which matches number order while the customer numbers have one digit. No
  // selected result gives an empty list too, so a test that expects no customers should also check
  // the memo.
  QStringList ListedIDs() {
    QStringList ids;
    if (TCustomerSearchResult* r = GetFormCustomerSearchResult()->SelectedResult())
      for (const TCustomer* c : *r->Customers()) ids << QString::number(c->ID());
    ids.sort();
    return ids;
  }
  QString ListedMemo() {
    TCustomerSearchResult* r = GetFormCustomerSearchResult()->SelectedResult();
    return r ? r->Memo : QString();
  }

  TAnalysisPageFolder F;
  // The fraction is part of a day: 0.4 of 24 hours is 09:36. The clock stands on 10 June 2024, so
  // May 2024, the month the pages open on here, is already over.
  FixedClock Clock{D(2024, 6, 10) + 0.4};
  TScriptedDialogs Dialogs;
  TShop* Shop = nullptr;
  TStaff* Staff1 = nullptr;
  int FSlip = 0;
};

// ---- moved cartes ----------------------------------------------------------------------------
// May 2024 at shop 1: the range is May 2023 to May 2024.
//   c1 (female) 2024-03 and 2024-04, staff 1 named 1     c2 (male) 2024-04, staff 2, free
//   c4 (male) 2024-04 twice, staff 1, free                c3 (female) 2023-06 only
//   c5 (female) 2023-05 only (lost)                       c7 (female) 2023-04, outside the range
//   c6 (male) 2024-05, staff 2 named 2
class MoveCartePage : public AnalysisPagesBase {
 protected:
  void SetUp() override {
    AnalysisPagesBase::SetUp();
    // The last argument is the sex code c % 2, the same rule as in Visit: odd customers are female
    // (1), even ones male (0).
    for (int c = 1; c <= 7; ++c) F.AddCustomer(1, c, QStringLiteral("客%1").arg(c), c % 2);
    Visit(1, D(2024, 3, 3), 1, 1);
    Visit(1, D(2024, 4, 20), 1, 1);
    Visit(2, D(2024, 4, 5), 2);
    Visit(4, D(2024, 4, 6), 1);
    Visit(4, D(2024, 4, 26), 1);
    Visit(3, D(2023, 6, 1));
    // The last day of the oldest month in the range, against 30 April for c7 one month earlier:
    // the two sit close on either side of the range's start, so an error of one month at that edge
    // moves one of them.
    Visit(5, D(2023, 5, 31));
    Visit(7, D(2023, 4, 30));
    Visit(6, D(2024, 5, 2), 2, 2);
    Page = std::make_unique<TFormMoveCarte>();
    Page->Init();
    Page->SetMonth(2024, 5);
  }
  // The page goes first, while the data folder, the clock and the scripted dialogs of the base
  // fixture still exist.
  void TearDown() override {
    Page.reset();
    AnalysisPagesBase::TearDown();
  }
  // Drops the thousands separators before the conversion. Empty text also converts to 0, so where
  // a shown zero must be told from a blank cell the test compares the text itself.
  int Cell(int col, int row) { return Page->GridData->Cells(col, row).remove(u',').toInt(); }
  // Sets the index and then calls the change handler itself, so the figures are rebuilt for the
  // chosen entry. Entry 0 is the whole shop; the staff start at 1.
  void ChooseStaff(int index) {
    Page->ComboStaff->setCurrentIndex(index);
    Page->ComboStaffChange();
  }
  std::unique_ptr<TFormMoveCarte> Page;
};

// The sizes follow from the layout: two caption columns and 13 months give 15 columns, a header
// row and five blocks of three rows give 16 rows. A month's column is 2 plus its distance from May
// 2023, so January 2024, eight months on, is column 10.
TEST_F(MoveCartePage, ThirteenMonthsWithTheYearAtTheStartAndAtJanuary) {
  TStringGrid* g = Page->GridData;
  ASSERT_EQ(g->ColCount(), 15);
  ASSERT_EQ(g->RowCount(), 16);
  EXPECT_EQ(g->Cells(2, 0), QStringLiteral("2023年\n5月"));
  // The caption columns on their own colour, a month's figure on white.
  EXPECT_EQ(Page->DataCellStyle(0, 1, false).Color, TColor(0x80F5F9));
  EXPECT_EQ(Page->DataCellStyle(2, 1, false).Color, clWhite);
  EXPECT_EQ(g->Cells(3, 0), QStringLiteral("6月"));
  EXPECT_EQ(g->Cells(9, 0), QStringLiteral("12月"));
  EXPECT_EQ(g->Cells(10, 0), QStringLiteral("2024年\n1月"));
  EXPECT_EQ(g->Cells(14, 0), QStringLiteral("5月"));
  EXPECT_EQ(RowTexts(g, 0, 0).mid(0, 2), (QStringList{QString(), QString()}));
  const QStringList blocks{QStringLiteral("合計"), QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("フリー"),
                           QStringLiteral("指名")};
  // Block b fills rows 1 + 3b to 3 + 3b: the number of cartes, those moved, those remaining. For
  // 男性 (b = 1) these are rows 4, 5 and 6.
  for (int b = 0; b < 5; ++b) {
    EXPECT_EQ(g->Cells(0, 1 + 3 * b), blocks[b]);
    EXPECT_EQ(g->Cells(1, 3 + 3 * b), QStringLiteral("残り"));
  }
  EXPECT_EQ(Page->Title(), QStringLiteral("移動カルテ集計表2024年5月の本店"));
  // Colours of the month columns from the oldest: lost, left (6), current (2), active (4).
  EXPECT_EQ(Page->GetBandColor(2), Page->MoveCarteBandColors[5]);
  // The checks sit on the edges of the runs, where a shift by one month would show: 3 and 8 bound
  // the six left months, 9 and 10 are the current ones, 11 opens the active ones. With the lost
  // month, 1 + 6 + 2 + 4 makes the 13 columns.
  EXPECT_EQ(Page->GetBandColor(3), Page->MoveCarteBandColors[4]);
  EXPECT_EQ(Page->GetBandColor(8), Page->MoveCarteBandColors[4]);
  EXPECT_EQ(Page->GetBandColor(9), Page->MoveCarteBandColors[3]);
  EXPECT_EQ(Page->GetBandColor(10), Page->MoveCarteBandColors[3]);
  EXPECT_EQ(Page->GetBandColor(11), Page->MoveCarteBandColors[2]);
  EXPECT_EQ(Page->GetBandColor(1), Page->MoveCarteBandColors[0]);
}

TEST_F(MoveCartePage, CartesMovedAndRemainingByBlock) {
  // Columns: 2024-03 is 12, 2024-04 is 13, 2024-05 is 14, 2023-05 is 2, 2023-06 is 3.
  struct Row {
    const char* Name;
    // A member may share its struct's name because the struct declares no constructor; adding one
    // would make this fail to compile.
    int Row, Col, Want;
  } rows[] = {
      {"all in March", 1, 12, 1},   {"moved in March", 2, 12, 1},  {"left in March", 3, 12, 0},
      {"all in April", 1, 13, 3},   {"moved in April", 2, 13, 0},  {"left in April", 3, 13, 3},
      {"male in April", 4, 13, 2},  {"female in April", 7, 13, 1}, {"free in April", 10, 13, 2},
      {"named in April", 13, 13, 1}, {"named in May", 13, 14, 1},  {"lost month", 3, 2, 1},
      {"June 2023", 1, 3, 1},       {"no visits", 1, 5, 0},
  };
  // A carte has moved out of a month when its customer came again in a later month. c1 came in
  // March and April, so March has 1 moved and 0 left. In April c1, c2 and c4 came and none
  // returned in May, so 3 remain; c4's two April visits count as one customer and not as a move.
  for (const Row& r : rows) EXPECT_EQ(Cell(r.Col, r.Row), r.Want) << r.Name;
  // Compared as text, since Cell would read a blank as 0 as well: a month without visits shows a
  // zero.
  EXPECT_EQ(Page->GridData->Cells(5, 1), QStringLiteral("0"));
  // The rule that ties the three rows of a block together, checked over the five blocks and 13
  // months: remaining is the month's cartes less the moved ones.
  for (int first = 1; first < 16; first += 3)
    for (int c = 2; c < 15; ++c) EXPECT_EQ(Cell(c, first + 2), Cell(c, first) - Cell(c, first + 1)) << first << "/" << c;
}

TEST_F(MoveCartePage, TheSummaryCountsLastVisitsByHowLongAgoAndIgnoresTheStaff) {
  TStringGrid* s = Page->GridSummary;
  EXPECT_EQ(RowTexts(s, 0, 1), (QStringList{QStringLiteral("総カルテ"), QStringLiteral("稼動カルテ"), QStringLiteral("現役カルテ"),
                                            QStringLiteral("離店客カルテ"), QStringLiteral("失客カルテ")}));
  EXPECT_EQ(s->Cells(0, 3), QStringLiteral("今月"));
  // 今月 of May 2024: last visits June 2023 to May 2024 are c1, c2, c3, c4, c6; active
  // (February to May) c1, c2, c4, c6; current (December, January) none; left (June to
  // November) c3; lost (May 2023) c5.
  const QStringList now{QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("0"), QStringLiteral("1"),
                        QStringLiteral("1")};
  // The first figure is the sum of the next three, 4 + 0 + 1 = 5; the lost c5 stands beside that
  // total and not in it. For the previous month it is 3 + 0 + 2 = 5 with c7 lost.
  EXPECT_EQ(RowTexts(s, 3, 1), now);
  // 前月 (the range April 2023 to April 2024): c1, c2, c4 active, c3 and c5 left, c7 lost.
  EXPECT_EQ(RowTexts(s, 2, 1), (QStringList{QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("0"),
                                            QStringLiteral("2"), QStringLiteral("1")}));
  // The choice changes the month grid alone. April falls from 3 to 2 because c2 was served by
  // staff 2, and May falls to 0 because its one visit, c6's, was with staff 2 as well.
  ChooseStaff(1);  // 山田 花子
  EXPECT_EQ(Page->ComboStaff->itemText(0), QStringLiteral("店舗全体"));
  EXPECT_EQ(Page->ComboStaff->itemText(1), QStringLiteral("山田 花子"));
  EXPECT_EQ(Cell(13, 1), 2) << "c1 and c4 with staff 1 in April";
  EXPECT_EQ(Cell(14, 1), 0);
  EXPECT_EQ(RowTexts(s, 3, 1), now) << "the summary does not follow the staff";
}

TEST_F(MoveCartePage, ACellListsItsCustomersAndACaptionCellNothing) {
  // 残り of 男性 in April: c2 and c4.
  Page->GridData->SetCol(13);
  // Row 6 is the third row of the 男性 block, 4 + 2. The click handler reads the grid's selected
  // cell, so column and row must both be set before it is called.
  Page->GridData->SetRow(6);
  Page->ButtonCustomerListClick();
  EXPECT_EQ(ActivePage(), GetFormCustomerSearchResult());
  EXPECT_EQ(ListedIDs(), (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
  EXPECT_EQ(ListedMemo(), QStringLiteral("2024年4月の残り顧客"));
  // 移動数 of 合計 in March: c1.
  Page->GridData->SetCol(12);
  Page->GridData->SetRow(2);
  Page->ButtonCustomerListClick();
  EXPECT_EQ(ListedIDs(), QStringList{QStringLiteral("1")});
  EXPECT_EQ(ListedMemo(), QStringLiteral("2024年3月の移動済み顧客"));
  // 移動数 of 合計 in April: c1, c2 and c4 came then, none of them again later.
  Page->GridData->SetCol(13);
  Page->GridData->SetRow(2);
  Page->ButtonCustomerListClick();
  // The memo is checked before the empty list: it proves that a new result was selected for April,
  // as ListedIDs would return an empty list without a result too.
  EXPECT_EQ(ListedMemo(), QStringLiteral("2024年4月の移動済み顧客"));
  EXPECT_EQ(ListedIDs(), QStringList());
  // The mouse: a data cell enables the button, a caption cell (男性) or the summary disables it.
  Page->resize(1366, 768);
  Page->show();
  // The page is shown and its events are run so that the grid has its real layout before cell
  // rectangles are asked for.
  QCoreApplication::processEvents();
  Page->GridData->SetLeftCol(2);
  Page->GridData->SetTopRow(1);
  // Taken after the scroll position is set, because the rectangles depend on it. A later scroll
  // would make these points hit other cells.
  const QRect data = Page->GridData->CellRect(13, 6), caption = Page->GridData->CellRect(0, 4);
  Page->GridDataMouseDown(data.center().x(), data.center().y());
  EXPECT_TRUE(Page->ButtonCustomerList->isEnabled());
  Page->GridDataMouseDown(caption.center().x(), caption.center().y());
  EXPECT_FALSE(Page->ButtonCustomerList->isEnabled());
  // A click on a caption cell still moves the selection to its row; it just leaves nothing that
  // could be listed.
  EXPECT_EQ(Page->GridData->Row(), 4);
  // Enables the button again first. Otherwise it would still be off from the caption cell and the
  // click on the summary would prove nothing.
  Page->GridDataMouseDown(data.center().x(), data.center().y());
  const QRect summary = Page->GridSummary->CellRect(2, 2);
  Page->GridSummaryMouseDown(summary.center().x(), summary.center().y());
  EXPECT_FALSE(Page->ButtonCustomerList->isEnabled());
}

TEST_F(MoveCartePage, AFailedBuildIsShownOnceAndLeavesNoFigures) {
  // With the slip table renamed the build cannot read its source and fails. The session is told of
  // the change because the table was altered outside the page's own work.
  F.Exec(QStringLiteral("ALTER TABLE Slip_R RENAME TO Slip_R_away"));
  F.Session().SchemaChanged();
  // One answer is scripted and none may remain: a missing message leaves it pending, a second
  // message reaches the handler for unscripted dialogs and fails the test. Together that means
  // exactly one message.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->SetMonth(2024, 4);
  EXPECT_EQ(Dialogs.Pending(), 0);
  ASSERT_FALSE(Dialogs.Log().isEmpty());
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("移動カルテを集計できませんでした。"))) << Dialogs.Last().Text.toStdString();
  EXPECT_FALSE(Page->TablesMade());
  // This cell held a figure for May before the failed load. It must be blank now, so that old
  // figures are not read as those of April; the captions stay.
  EXPECT_EQ(Page->GridData->Cells(13, 1), QString());
  EXPECT_EQ(Page->GridSummary->Cells(1, 3), QString());
  EXPECT_EQ(Page->GridData->Cells(0, 4), QStringLiteral("男性"));
}

TEST_F(MoveCartePage, PrintsBothGridsAndExportsTheMonthGrid) {
  const QString text = PrintedPdfText(Dialogs, F.File(QStringLiteral("carte.pdf")), [&] { Page->ButtonPrintClick(); });
  EXPECT_TRUE(text.contains(QStringLiteral("移動カルテ集計表2024年5月の本店"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("離店客カルテ")));
  EXPECT_TRUE(text.contains(QStringLiteral("カルテ数")));
  const QString csv = F.File(QStringLiteral("carte.csv"));
  Page->ExportCSV(csv);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The export is written in code page 932, so the bytes are decoded before Japanese text is
  // searched for.
  const QString written = FromCp932(file.readAll());
  EXPECT_TRUE(written.contains(QStringLiteral("合計"))) << "the month grid";
  EXPECT_FALSE(written.contains(QStringLiteral("総カルテ"))) << "not the summary";
  EXPECT_FALSE(written.contains(QStringLiteral("Moved"))) << "no row condition";
}

// ---- customer categorisation -------------------------------------------------------------
// May 2024 at shop 1 with the default count bands S (10-) A (8-9) B (6-7) C (4-5) D (2-3)
// E (0-1) and three spending bands 高 (50,000-) 中 (20,000-49,999) 低 (0-19,999):
//   c1 repeat: 4 visits June 2023 to May 2024, 30,000 yen (9,000 of them in May)  -> C / 中
//   c2 repeat: one visit in May of 3,000 yen                                         -> E / 低
//   c3 new in May (2,000 yen), c5 new in May (4,000 yen)
//   c4 repeat in April only (for 前月)
class CategorizePage : public AnalysisPagesBase {
 protected:
  void SetUp() override {
    AnalysisPagesBase::SetUp();
    // The band tables as the start-up maintenance makes them (the default bands of shop 1),
    // the spending bands replaced by three.
    for (const char* t : {"Cate_Count", "Cate_Sales"})
      F.Exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(t)));
    // The two band tables were dropped by plain SQL, so the session is told before the table group
    // is created again.
    F.Session().SchemaChanged();
    TDModuleNew(Environment->DatabaseDir, [](const QString&) {}, {7, 1}).CreateTableGroup13();
    // Clears the default spending bands of shop 1 alone; its count bands stay as created, and the
    // tests rely on their numbers.
    F.Exec(QStringLiteral("DELETE FROM Cate_Sales WHERE ShopID=1"));
    // Numbers the bands from the top: 高 1, 中 2, 低 3. The test that stores the evaluation expects
    // these numbers.
    int id = 0;
    for (const auto& [caption, lo, hi] :
         {std::tuple{"高", 50000, 99999999}, std::tuple{"中", 20000, 49999}, std::tuple{"低", 0, 19999}})
      F.Exec(QStringLiteral("INSERT INTO Cate_Sales (ShopID, CategoryID, Caption, Status, MinValue, MaxValue) "
                            "VALUES (1, ?, ?, 0, ?, ?)"),
             {++id, QString::fromUtf8(caption), lo, hi});
    for (int c = 1; c <= 5; ++c) F.AddCustomer(1, c, QStringLiteral("客%1").arg(c), c % 2);
    // c1's total over the twelve months is 3 x 7,000 + 9,000 = 30,000, which lies in 中 (20,000 to
    // 49,999), and four visits give C (4 to 5). The months before May count for the bands but not
    // for the sales shown for May.
    Visit(1, D(2023, 6, 10), 1, {}, 2, 7000);
    Visit(1, D(2023, 11, 10), 1, {}, 2, 7000);
    Visit(1, D(2024, 2, 10), 1, {}, 2, 7000);
    Visit(1, D(2024, 5, 10), 1, {}, 2, 9000);
    Visit(2, D(2024, 5, 11), 1, {}, 2, 3000);
    Visit(3, D(2024, 5, 12), 1, {}, 1, 2000);
    Visit(5, D(2024, 5, 13), 1, {}, 1, 4000);
    Visit(4, D(2024, 4, 13), 1, {}, 2, 6000);
    // Gives goods to c3 alone, so the goods tab has one customer to show. It must run before the
    // page loads its month.
    F.Exec(QStringLiteral("UPDATE Slip_R SET ItemCount=1 WHERE CustomerID=3"));
    Page = std::make_unique<TFormCustomerCategorize>();
    Page->Init();
    Page->SetMonth(2024, 5);
  }
  void TearDown() override {
    Page.reset();
    AnalysisPagesBase::TearDown();
  }
  QString Cell(int col, int row) { return Page->GridData->Cells(col, row); }
  // Tab 0 shows customers, 1 sales and 2 goods, over the same rows and columns.
  void Tab(int index) { Page->TabsData->setCurrentIndex(index); }
  void Select(int col, int row) {
    Page->GridData->SetCol(col);
    Page->GridData->SetRow(row);
  }
  // Rows: band k (0 S ... 5 E, 6 N), month 0 当月 1 前月 2 昨年.
  static int R(int band, int month) { return 1 + 3 * band + month; }
  std::unique_ptr<TFormCustomerCategorize> Page;
};

TEST_F(CategorizePage, BandsByMonthWithTheirTotalsAndShares) {
  TStringGrid* g = Page->GridData;
  // One header row and seven blocks of three months: 1 + 7 x 3 = 22. The columns are two captions,
  // the three spending bands, the total and the share.
  ASSERT_EQ(g->RowCount(), 22) << "six bands and N, three months each";
  ASSERT_EQ(g->ColCount(), 7) << "three bands, 合計, 比率";
  EXPECT_EQ(RowTexts(g, 0, 2), (QStringList{QStringLiteral("高"), QStringLiteral("中"), QStringLiteral("低"),
                                            QStringLiteral("合計"), QStringLiteral("比率")}));
  EXPECT_EQ(Cell(0, R(3, 0)), QStringLiteral("C"));
  EXPECT_EQ(Cell(0, R(6, 0)), QStringLiteral("N"));
  EXPECT_EQ(RowTexts(g, R(0, 0), 1).mid(0, 1), QStringList{QStringLiteral("当月")});
  EXPECT_EQ(Cell(1, R(0, 2)), QStringLiteral("昨年"));
  EXPECT_EQ(Page->Title(), QStringLiteral("顧客区分別集計表2024年5月の本店"));
  // 客数: c1 in C/中, c2 in E/低, the two new customers only in 合計 of N.
  EXPECT_EQ(Cell(3, R(3, 0)), QStringLiteral("1"));
  EXPECT_EQ(Cell(4, R(5, 0)), QStringLiteral("1"));
  // New customers are not placed in a spending band, so those three cells are blank and just the
  // total is filled: c3 and c5 are 2 of the month's 4 customers, 50.0%.
  EXPECT_EQ(RowTexts(g, R(6, 0), 2), (QStringList{QString(), QString(), QString(), QStringLiteral("2"),
                                                  QStringLiteral("50.0%")}));
  EXPECT_EQ(Cell(5, R(3, 0)), QStringLiteral("1"));
  EXPECT_EQ(Cell(6, R(3, 0)), QStringLiteral("25.0%")) << "one of the month's four customers";
  // A total without customers shows 0, whereas a band cell without a figure is blank, as the goods
  // tab shows below.
  EXPECT_EQ(Cell(5, R(0, 0)), QStringLiteral("0"));
  // 前月 (April): c4 (one visit, 6,000 yen) in E/低.
  EXPECT_EQ(Cell(4, R(5, 1)), QStringLiteral("1"));
  // The share is 100% because c4 is the one customer who came in April. c1 has visits in the
  // twelve months before, but a row takes in customers of its own month.
  EXPECT_EQ(Cell(6, R(5, 1)), QStringLiteral("100.0%"));
  // 昨年 (May 2023) had no customers: 比率 stays empty.
  EXPECT_EQ(Cell(5, R(5, 2)), QStringLiteral("0"));
  // With no customers in the month there is nothing to divide by, so the share is left blank and
  // not shown as 0%.
  EXPECT_EQ(Cell(6, R(5, 2)), QString());
  // 売上: the month's sales of the customers, not their twelve months.
  Tab(1);
  EXPECT_EQ(Cell(3, R(3, 0)), QStringLiteral("9,000"));
  EXPECT_EQ(Cell(5, R(6, 0)), QStringLiteral("6,000"));
  // The month's sales are 9,000 of c1, 3,000 of c2 and 6,000 of the new customers, 18,000
  // together; 6,000 of that is 33.3%.
  EXPECT_EQ(Cell(6, R(6, 0)), QStringLiteral("33.3%")) << "6,000 of 18,000";
  // 商品: only c3 bought goods.
  Tab(2);
  EXPECT_EQ(Cell(3, R(3, 0)), QString());
  EXPECT_EQ(Cell(5, R(6, 0)), QStringLiteral("1"));
  EXPECT_EQ(Cell(6, R(6, 0)), QStringLiteral("100.0%"));
}

TEST_F(CategorizePage, CustomerListsOfACellAndTheRefusals) {
  Select(3, R(3, 0));
  // The cell selected here does hold a customer, so the refusal comes from the sales tab and not
  // from an empty choice.
  Tab(1);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonCustomerListClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("客数の表でのみ選択可能です"));
  Tab(0);
  struct Refusal {
    int Col, Row;
    const char* Text;
  } refusals[] = {{6, R(3, 0), "比率は選択できません"},
                  {4, R(3, 0), "顧客が選択されていません\r\n当月以外は無視されます"},
                  {1, R(3, 0), "顧客が選択されていません\r\n当月以外は無視されます"}};
  // The three cells stand for the three kinds refused: the share column, a band cell without
  // customers (C with 低) and a caption. The selection is set anew for each, since the handler
  // works on the selected cell.
  for (const Refusal& r : refusals) {
    Select(r.Col, r.Row);
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    Page->ButtonCustomerListClick();
    EXPECT_EQ(Dialogs.Last().Text, QString::fromUtf8(r.Text)) << r.Col;
  }
  // The total column stands for the whole count band, so its memo names the band and no spending
  // band.
  Select(5, R(3, 0));
  Page->ButtonCustomerListClick();
  EXPECT_EQ(ListedIDs(), QStringList{QStringLiteral("1")});
  EXPECT_EQ(ListedMemo(), QStringLiteral("2024年5月の顧客の内、来店回数の評価が C の全顧客"));
  // The customer list has become the active page; the categorisation page is brought back before
  // the next cell is chosen.
  ShowPage(Page.get(), nullptr);
  Select(4, R(5, 0));
  Page->ButtonCustomerListClick();
  EXPECT_EQ(ListedIDs(), QStringList{QStringLiteral("2")});
  EXPECT_EQ(ListedMemo(), QStringLiteral("2024年5月の顧客の内、来店回数の評価が Eで売上の評価が 低 の顧客"));
  ShowPage(Page.get(), nullptr);
  Select(5, R(6, 0));
  Page->ButtonCustomerListClick();
  EXPECT_EQ(ListedIDs(), (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
  EXPECT_EQ(ListedMemo(), QStringLiteral("2024年5月の新規客"));
  ShowPage(Page.get(), nullptr);
  // A cell in a 前月 row lists the customers of that month, and the memo names April although the
  // page is set to May.
  Select(4, R(5, 1));
  Page->ButtonCustomerListClick();
  EXPECT_EQ(ListedIDs(), QStringList{QStringLiteral("4")});
  EXPECT_TRUE(ListedMemo().startsWith(QStringLiteral("2024年4月の顧客の内、")));
}

TEST_F(CategorizePage, StoringTheEvaluationWritesEachRepeatCustomer) {
  // Storing opens two dialogs in this order: the question, then the message with the number of
  // customers written.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonApplyCategoryClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("2人の評価区分を更新しました"));
  const auto rows = F.Session().SelectRows(
      QStringLiteral("SELECT CustomerID, CountCategoryID, SalesCategoryID FROM Customer_Category ORDER BY CustomerID"));
  // Just c1 and c2 are stored: c3 and c5 are new and have no bands, and c4 did not come in May.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].toInt(), 1);
  // The count bands are numbered from the top, S 1 to E 6, so C is 4 and, for c2, E is 6.
  EXPECT_EQ(rows[0][1].toInt(), 4) << "C";
  EXPECT_EQ(rows[0][2].toInt(), 2) << "中";
  EXPECT_EQ(rows[1][1].toInt(), 6);
  // No is no.
  Dialogs.Push(TDialogAnswer::Message(mrNo));
  // After a No no result message may follow; one would meet no scripted answer and fail the test.
  Page->ButtonApplyCategoryClick();
  EXPECT_EQ(Dialogs.Pending(), 0);
}

// The evaluation of the shop shown is stored by a PC that works for it (its own shop with
// the shop role, any shop with the all-shops role); a PC with neither role is told and
// writes nothing.
TEST_F(CategorizePage, StoringTheEvaluationNeedsTheRightsOfTheShopShown) {
  // The PC's shop and the shop shown must both be shop 1 here, so that the roles alone decide the
  // outcome of the rounds below.
  ASSERT_EQ(CurrentShop, Shop);
  ASSERT_EQ(Page->Shop, Shop);
  struct Row {
    TIntSet Roles;
    bool Stores;
  } rows[] = {{TIntSet{akAdmin}, false}, {TIntSet{}, false}, {TIntSet{akFront}, true}};
  for (const Row& row : rows) {
    // Emptied before each round, so the count afterwards is what this round wrote and not what an
    // earlier one left.
    F.Exec(QStringLiteral("DELETE FROM Customer_Category"));
    Environment->ApplicationKinds = row.Roles;
    // A permitted store asks and then reports, two dialogs; a refusal is one message and comes
    // before any question.
    if (row.Stores) {
      Dialogs.Push(TDialogAnswer::Message(mrYes));
      Dialogs.Push(TDialogAnswer::Message(mrOk));
    } else {
      Dialogs.Push(TDialogAnswer::Message(mrOk));
    }
    Page->ButtonApplyCategoryClick();
    EXPECT_EQ(Dialogs.Pending(), 0);
    EXPECT_EQ(F.Session().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Customer_Category")).toInt(),
              row.Stores ? 2 : 0)
        << row.Stores;
    if (!row.Stores) {
      EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("評価区分の保存は、この店舗のPCか全店舗を扱うPCで行ってください。"));
    }
  }
  // The shop role alone stores no other shop's evaluation.
  Environment->ApplicationKinds = TIntSet{akFront};
  // Now the PC works for shop 2 while the page still shows shop 1. The same shop role that could
  // store above is refused.
  CurrentShop = ShopList->FindByID(2);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonApplyCategoryClick();
  // CurrentShop is global, so it is put back before the checks.
  CurrentShop = Shop;
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("評価区分の保存は、この店舗のPCか全店舗を扱うPCで行ってください。"));
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(CategorizePage, SavedBandsLayTheTableOutAgainWithoutNewWorkTables) {
  // After the load the slips go: a table built again would be empty.
  F.Exec(QStringLiteral("DELETE FROM Slip_R"));
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    // The callback receives the open dialog as a plain QDialog. The cast holds because this button
    // opens the range editor.
    auto& editor = static_cast<TRangeEditor&>(d);
    EXPECT_EQ(editor.HeaderText(), QStringLiteral("使用金額範囲設定"));
    EXPECT_EQ(editor.Ranges()->Count(), 3);
    editor.GridData->SetRow(2);  // 中: split it
    // Adds an empty band above the selected row: the new band takes row 2 and 中 moves to row 3.
    editor.ButtonAddRangeClick();
    editor.GridDataSetEditText(1, 2, QStringLiteral("上"));
    // Column 2 is the lower end and column 4 the upper one. The new band gets 35,000 to 49,999 and
    // 中 is cut to 34,999, so the two meet without a gap or an overlap.
    editor.GridDataSetEditText(2, 2, QStringLiteral("35000"));
    editor.GridDataSetEditText(4, 2, QStringLiteral("49999"));
    editor.GridDataSetEditText(4, 3, QStringLiteral("34999"));
    return static_cast<int>(mrOk);
  }));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  // The argument chooses the set of bands: 1 opens the spending bands, as the header text checked
  // in the callback shows.
  Page->ButtonCountCategoryConfigClick(1);
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("保存しました"));
  ASSERT_EQ(Page->GridData->ColCount(), 8);
  EXPECT_EQ(RowTexts(Page->GridData, 0, 2).mid(0, 4),
            (QStringList{QStringLiteral("高"), QStringLiteral("上"), QStringLiteral("中"), QStringLiteral("低")}));
  EXPECT_EQ(Cell(3, R(3, 0)), QString()) << "c1's 30,000 yen lie in 中 now";
  EXPECT_EQ(Cell(4, R(3, 0)), QStringLiteral("1"));
  // The proof of the test: the slips are gone, so a rebuilt table would hold no new customers. The
  // 2 must come from the work tables made at the first load.
  EXPECT_EQ(Cell(6, R(6, 0)), QStringLiteral("2")) << "the work tables were not built again";
  EXPECT_EQ(SalesCategoryList->Count(), 4) << "the program's bands of the PC's shop are read again";

  // A save that fails keeps the old bands and says so.
  F.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Cate_Sales WHEN NEW.CategoryID=2 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  // The trigger refuses the band numbered 2, so the save breaks while the bands are being written.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& editor = static_cast<TRangeEditor&>(d);
    editor.GridData->SetRow(2);
    editor.ButtonDelClick();
    return static_cast<int>(mrOk);
  }));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonCountCategoryConfigClick(1);
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("保存時にエラーが発生しました"));
  EXPECT_EQ(Page->GridData->ColCount(), 8);
  // Four rows, not three: a save that breaks off leaves the stored bands as they were before, with
  // none of the new set written.
  EXPECT_EQ(F.Value(QStringLiteral("SELECT COUNT(*) FROM Cate_Sales WHERE ShopID=1")).toInt(), 4);
  // Cancel changes nothing.
  Dialogs.Push(TDialogAnswer::Form(mrCancel));
  // One answer is scripted, for the editor itself. A message after Cancel would mean that
  // something was saved or tried, and would fail as unscripted.
  Page->ButtonCountCategoryConfigClick(0);
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(CategorizePage, AlwaysOneShop) {
  EXPECT_EQ(Page->TermMode, 1) << "and one month at a time";
  for (int i = 0; i < Page->ComboShop->count(); ++i)
    EXPECT_NE(Page->ComboShop->itemText(i), QStringLiteral("全店合計"));
}

TEST_F(CategorizePage, PrintsAndExportsTheTable) {
  const QString text = PrintedPdfText(Dialogs, F.File(QStringLiteral("cate.pdf")), [&] { Page->ButtonPrintClick(); });
  EXPECT_TRUE(text.contains(QStringLiteral("顧客区分別集計表2024年5月の本店"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("来店回数")));
  EXPECT_TRUE(text.contains(QStringLiteral("使用金額")));
  EXPECT_TRUE(text.contains(QStringLiteral("(新規)")));
  // April's 100.0% is the one share of that size on the customer tab, so finding it shows that the
  // rows of the previous month are printed too.
  EXPECT_TRUE(text.contains(QStringLiteral("100.0%"))) << "the previous month's share beside the band's range";
  const QString csv = F.File(QStringLiteral("cate.csv"));
  Page->ExportCSV(csv);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(FromCp932(file.readAll()).contains(QStringLiteral("比率")));
}

// ---- range editor ------------------------------------------------------------------------

class RangeEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { Editor.reset(TCustomSmallDlg::Create<TRangeEditor>()); }
  // Bands are given from the highest to the lowest, the order the editor works in. Tag holds the
  // lower end and Data the upper one. The editor is handed the address of List and edits it in
  // place, which is why the tests read List after each click.
  void Fill(std::initializer_list<std::pair<int, int>> bands) {
    List.Clear();
    int id = 0;
    for (const auto& [lo, hi] : bands) {
      ++id;
      auto band = TNumberedObject::NewWithID(id, QStringLiteral("帯%1").arg(id));
      band->Tag = lo;
      band->Data = static_cast<std::uintptr_t>(hi);
      List.Add(std::move(band));
    }
    Editor->SetRanges(&List);
  }
  // Declared before Editor, so it is destroyed after it: the editor keeps working on this list and
  // must not outlive it.
  TNumberedList List{true};
  std::unique_ptr<TRangeEditor> Editor;
};

TEST_F(RangeEditorTest, TheCheckReportsTheFirstGapOrOverlap) {
  // The message names the number where the chain breaks: with 5 to 9 above 1 to 5 the 5 is there
  // twice, with 6 to 9 above 1 to 4 it is missing. The top band must reach the upper limit, so an
  // end at 10 reports 11. The bottom is free: bands starting at 2 pass.
  struct Row {
    std::initializer_list<std::pair<int, int>> Bands;
    const char* Want;
  } rows[] = {
      {{{10, 9999}, {5, 9}, {1, 4}}, "範囲に問題はありませんでした"},
      {{{10, 9999}, {5, 9}, {1, 5}}, "5が重複しています"},
      {{{10, 9999}, {6, 9}, {1, 4}}, "5が含まれる範囲がありません"},
      {{{10, 10}, {5, 9}, {1, 4}}, "11が含まれる範囲がありません"},
      {{{10, 9999}, {5, 9}, {2, 4}}, "範囲に問題はありませんでした"},
  };
  for (const Row& r : rows) {
    Fill(r.Bands);
    EXPECT_EQ(Editor->CheckText(), QString::fromUtf8(r.Want));
  }
  // Scripted dialogs are needed just for the button, which shows the same text in a message. The
  // bands are still those of the last row of the table.
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Message(mrOk));
  Editor->ButtonCheckClick();
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("範囲に問題はありませんでした"));
}

TEST_F(RangeEditorTest, OneBandIsLockedAtBothEnds) {
  Fill({{0, 9999}});
  TStringGrid* g = Editor->GridData;
  ASSERT_EQ(g->RowCount(), 2);
  // A single band is both the first and the last: its lower end is locked as the bottom of the
  // range, its upper end as the top.
  EXPECT_TRUE(Editor->IsLockedCell(2, 1));
  EXPECT_TRUE(Editor->IsLockedCell(4, 1));
  bool can = true;
  // The answer comes back through the bool reference, which is true on entry and is cleared for a
  // locked cell.
  Editor->GridDataSelectCell(4, 1, can);
  EXPECT_FALSE(can);
  // The assignment in the argument resets the flag and still passes the variable itself, so the
  // handler can write to it.
  Editor->GridDataSelectCell(1, 1, can = true);
  EXPECT_TRUE(can);
  for (TXvButton* b : {Editor->ButtonAddRange, Editor->ButtonDel, Editor->ButtonUP, Editor->ButtonDown})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_EQ(RowTexts(g, 0), (QStringList{QString(), QStringLiteral("名称"), QStringLiteral("最小"), QString(),
                                         QStringLiteral("最大")}));
}

TEST_F(RangeEditorTest, ButtonsByRowAndTheirEdits) {
  Fill({{10, 9999}, {5, 9}, {3, 4}, {0, 2}});
  TStringGrid* g = Editor->GridData;
  ASSERT_EQ(g->RowCount(), 5);
  // The top band has its upper end locked and the bottom band its lower end; the other ends are
  // open. Column 3 between the two ends is a separator and takes no input.
  EXPECT_FALSE(Editor->IsLockedCell(2, 1));
  EXPECT_TRUE(Editor->IsLockedCell(2, 4));
  EXPECT_FALSE(Editor->IsLockedCell(4, 4));
  EXPECT_TRUE(Editor->IsLockedCell(3, 2));
  struct Row {
    int Row;
    bool Add, Up, Down, Del;
  } rows[] = {{1, false, false, false, false}, {2, true, false, true, true}, {3, true, true, false, true},
              {4, true, false, false, false}};
  // The first and last bands hold the ends of the range, so they cannot be moved or deleted and
  // nothing is inserted above the first. Row 2 cannot go up, nor row 3 down, since either would
  // change places with an end band.
  for (const Row& r : rows) {
    bool can = true;
    Editor->GridDataSelectCell(1, r.Row, can);
    EXPECT_EQ(Editor->ButtonAddRange->isEnabled(), r.Add) << r.Row;
    EXPECT_EQ(Editor->ButtonUP->isEnabled(), r.Up) << r.Row;
    EXPECT_EQ(Editor->ButtonDown->isEnabled(), r.Down) << r.Row;
    EXPECT_EQ(Editor->ButtonDel->isEnabled(), r.Del) << r.Row;
  }
  // 上に追加 on the third row: an empty band between the second and the third.
  g->SetRow(3);
  Editor->ButtonAddRangeClick();
  ASSERT_EQ(List.Count(), 5);
  // Grid row r shows list item r - 1, because row 0 is the header. The new band took row 3, item
  // 2, and 帯3 moved to item 3.
  EXPECT_EQ(List.GetItem(2)->GetCaption(), QString());
  EXPECT_EQ(List.GetItem(2)->Tag, 0);
  EXPECT_EQ(List.GetItem(3)->GetCaption(), QStringLiteral("帯3"));
  EXPECT_EQ(g->RowCount(), 6);
  EXPECT_FALSE(Editor->ButtonAddRange->isEnabled()) << "row 1's state after a reload";
  // Edits: whole numbers only.
  Editor->GridDataSetEditText(2, 3, QStringLiteral("abc"));
  // Text that is not a whole number leaves the stored value as it was.
  EXPECT_EQ(List.GetItem(2)->Tag, 0);
  Editor->GridDataSetEditText(2, 3, QStringLiteral("7"));
  EXPECT_EQ(List.GetItem(2)->Tag, 7);
  // 下へ on row 2 swaps the second and the third band; 削除 removes it.
  g->SetRow(2);
  // Both arrow buttons share this handler: 1 moves the selected band down the list, -1 moves it
  // up.
  Editor->ButtonUPClick(1);
  EXPECT_EQ(List.GetItem(1)->Tag, 7);
  EXPECT_EQ(List.GetItem(2)->GetCaption(), QStringLiteral("帯2"));
  g->SetRow(3);
  // 帯2 stands in row 3 after the swap; moving it up restores the order 帯1, 帯2, the new band. The
  // deletion below therefore hits 帯2, and the band with 7 follows into its place.
  Editor->ButtonUPClick(-1);
  EXPECT_EQ(List.GetItem(1)->GetCaption(), QStringLiteral("帯2"));
  g->SetRow(2);
  Editor->ButtonDelClick();
  EXPECT_EQ(List.Count(), 4);
  EXPECT_EQ(List.GetItem(1)->Tag, 7);
  // The band above the last never moves below it: the last band keeps the bottom end.
  g->SetRow(3);
  // The handler is called although the button would be disabled on this row: the handler itself
  // must refuse the move, not just the button's state.
  Editor->ButtonUPClick(1);
  EXPECT_EQ(List.GetItem(3)->Tag, 0);
  EXPECT_EQ(List.GetItem(2)->GetCaption(), QStringLiteral("帯3"));
}

// The cells' colours: the header row and the band column on their own, the locked ends grey,
// the rest white; the header row is fixed.
TEST_F(RangeEditorTest, CellColoursAndTheFixedHeader) {
  Fill({{10, 9999}, {5, 9}, {0, 4}});
  TStringGrid* g = Editor->GridData;
  EXPECT_EQ(g->FixedRows(), 1);
  struct Row {
    int Col, Row;
    TColor Color;
  } rows[] = {{2, 0, 0xFFB9B9}, {0, 1, 0xBCFCDE}, {4, 1, 0xC0C0C0}, {2, 3, 0xC0C0C0},
              {2, 1, clWhite},  {4, 2, clWhite},  {1, 2, clWhite}};
  for (const Row& r : rows) {
    // Filled with black, which is none of the expected colours, so a cell that is not painted
    // fails the comparison.
    QImage image(60, 18, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    g->OnDrawCell(g, canvas, r.Col, r.Row, image.rect(), {});
    // Painting must be finished before the image's pixels are read.
    canvas.end();
    EXPECT_EQ(image.pixelColor(30, 1).rgb(), ToQColor(r.Color).rgb()) << r.Col << "," << r.Row;
  }
}

}  // namespace
}  // namespace vesmar::test
