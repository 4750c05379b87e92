// The salary simulation page: one trial slip per salary system in use for the chosen member,
// the member's score list, a recalculation that changes the selected tab's slip only, the
// chain's derived items refreshed by it, and the month steps of the score period.
#include "SalaryPagesFixture.h"

#include "salary/model/VesmarSalaryClasses.h"
#include "salary/storage/VesmarSalaryForNelva.h"
#include "salary/system/VesmarSalarySimulationFm.h"

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Formats.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/ListDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSplitter>
#include <QTabBar>
#include <QImage>

namespace vesmar::test {
namespace {

class SalarySimulationPage : public ::testing::Test {
 protected:
  // The settings text goes to Folder in the constructor, so a derived fixture can change them
  // before a test body runs or a page is made.
  explicit SalarySimulationPage(const QString& ini = QString()) : Folder(ini) {}
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the page goes while the
    // folder's data still exist. The fixed clock is global and would otherwise carry over into the
    // next test.
    delete GetFormSalarySimulation();
    TVesmarClock::ClearFixedNow();
  }
  // The module is made before the page. The fixed size gives the layout checks a known amount of
  // room, such as the slip grid's height of more than 300.
  TFormSalarySimulation* Open() {
    Folder.Module();
    TFormSalarySimulation* page = GetFormSalarySimulation();
    ShowPage(page, nullptr);
    page->resize(1200, 700);
    return page;
  }
  // A score of the member in the page's project (every catalogue item, these values set).
  TQaScore* GiveScore(TFormSalarySimulation* page, int staffID, std::initializer_list<std::pair<const char*, double>> values) {
    auto* score = new TQaScore;
    score->ID = QString::number(staffID);
    // Each catalogue item starts at 0 and the given values are set afterwards, so a test names
    // only the figures it needs. release hands each item to the list, which then owns it.
    for (TQaScoreItem* item : *SalaryScoreItems) score->Items()->Add(TQaScoreItem::CreateValue(item->Caption, 0).release());
    for (const auto& [name, value] : values) score->Items()->SetValue(QString::fromUtf8(name), true, value);
    // The project takes the score over; the returned pointer is only for looking at it and ends
    // with the project's list.
    page->SimProject()->Scores()->Add(score);
    return score;
  }
  void Choose(TFormSalarySimulation* page, int staffID) {
    for (int i = 0; i < page->ComboStaff->count(); ++i)
      if (static_cast<TSalaryStaff*>(page->ComboStaff->itemData(i).value<void*>())->ID() == staffID)
        page->ComboStaff->setCurrentIndex(i);
    // The handler is called directly, so it also runs when the member was already selected and the
    // index did not change. The tests rely on this to rebuild the slips of the same member.
    page->ComboStaffChange();
  }
  // The grid row of a score item in the member's score list.
  static int ScoreRow(TFormSalarySimulation* page, const QString& name) {
    // Row 0 is the header and is skipped. A name that is not listed gives -1, which callers must
    // rule out before using it as a row.
    for (int r = 1; r < page->GridStaffScore->RowCount(); ++r)
      if (page->GridStaffScore->Cells(0, r) == name) return r;
    return -1;
  }
  // Works for slips made from CommissionTemplate only, where the manual base row comes first and
  // the commission second.
  static Currency Commission(const TQaSalarySlip* slip) { return slip->Rows()->GetItem(1)->Value; }

  TSalarySystemFolder Folder;
  TSalaryPageDialogs Dialogs;
};

TEST_F(SalarySimulationPage, OneTabPerSystemInUseComputedFromTheScore) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者"), 0.1));
  // Status 1 marks a system no longer in use: it is stored and listed between the two others, yet
  // must get no tab, so tab 1 is the third template.
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("旧体系"), 0.5), 1);
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("店長"), 0.2));
  TFormSalarySimulation* page = Open();
  EXPECT_EQ(page->ComboStaff->count(), 4);
  EXPECT_EQ(page->ComboStaff->currentIndex(), -1);
  EXPECT_TRUE(page->GridSalary->isHidden());
  // The score has to be there before the member is chosen, since choosing him is what computes the
  // slips.
  GiveScore(page, 2, {{"技術売上", 100000}});
  Choose(page, 2);
  ASSERT_EQ(page->TabsTemplates->count(), 2);
  EXPECT_EQ(page->TabsTemplates->tabText(0), QStringLiteral("技術者"));
  EXPECT_EQ(page->TabsTemplates->tabText(1), QStringLiteral("店長"));
  EXPECT_FALSE(page->GridSalary->isHidden());
  EXPECT_TRUE(page->LabelNoScore->isHidden());
  // Both tabs work from the same sales of 100,000: times 0.1 gives 10,000, times 0.2 gives 20,000.
  // Each tab holds a slip of its own.
  EXPECT_EQ(Commission(page->SlipOfTab(0)), Currency(10000));
  EXPECT_EQ(Commission(page->SlipOfTab(1)), Currency(20000));
  // Grid row 0 is the header, so the slip's second row is grid row 2. Column 1 shows the caption,
  // column 2 the description and column 3 the value.
  EXPECT_EQ(page->GridSalary->Cells(1, 2), QStringLiteral("歩合"));
  EXPECT_EQ(page->GridSalary->Cells(3, 2), QStringLiteral("10,000"));
  EXPECT_EQ(page->GridSalary->Cells(2, 2), page->SlipOfTab(0)->Rows()->GetItem(1)->GetDescription(false))
      << "the slip view, not the detailed one";
  EXPECT_GT(page->GridSalary->height(), 300) << "the slip takes the sheet's height";
  const int sales = ScoreRow(page, QStringLiteral("技術売上"));
  ASSERT_GT(sales, 0);
  EXPECT_EQ(page->GridStaffScore->Cells(1, sales), QStringLiteral("100,000")) << "a figure with its separators";
  int widest = 0;
  for (int r = 1; r < page->GridStaffScore->RowCount(); ++r)
    widest = std::max(widest, page->GridStaffScore->fontMetrics().horizontalAdvance(page->GridStaffScore->Cells(0, r)));
  // The name column is as wide as its longest name plus 32 pixels, but not narrower than the
  // grid's default width.
  EXPECT_EQ(page->GridStaffScore->ColWidths(0), std::max(page->GridStaffScore->DefaultColWidth(), widest + 32));
  EXPECT_EQ(page->GridStaffScore->ColWidths(1), 100);

  // A member without a score: slips without values, the red line and an empty list.
  Choose(page, 3);
  ASSERT_EQ(page->TabsTemplates->count(), 2);
  EXPECT_EQ(Commission(page->SlipOfTab(0)), Currency(0));
  EXPECT_FALSE(page->LabelNoScore->isHidden());
  EXPECT_GE(page->LabelNoScore->y(), page->TabsTemplates->geometry().bottom()) << "the line under the tabs";
  // The line says how scores are loaded.
  EXPECT_TRUE(page->LabelNoScore->text().startsWith(QStringLiteral("　成績が読み込まれていません。")));
  EXPECT_TRUE(page->LabelNoScore->text().contains(QStringLiteral("「成績表」のタブ")));
  EXPECT_TRUE(page->LabelNoScore->text().contains(QStringLiteral("「成績を開く」")));
  EXPECT_TRUE(page->LabelNoScore->text().contains(QStringLiteral("「集計実行」")));
  // An empty list still has two rows: the header and one blank row.
  EXPECT_EQ(page->GridStaffScore->RowCount(), 2);
  EXPECT_TRUE(page->GridStaffScore->Cells(0, 1).isEmpty());
}

TEST_F(SalarySimulationPage, TabsBuiltWhileThePageIsAwayShowWithIt) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  // The page is fetched without Open, because it must not be shown yet when the tabs are built.
  TFormSalarySimulation* page = GetFormSalarySimulation();
  page->resize(1200, 700);
  Choose(page, 2);
  ShowPage(page, nullptr);
  // Pending layout events are handled first; the positions read below could otherwise date from
  // before the page was laid out.
  QCoreApplication::processEvents();
  EXPECT_GT(page->TabsTemplates->height(), 10);
  EXPECT_GE(page->Splitter1->y(), page->TabsTemplates->geometry().bottom());
}

TEST_F(SalarySimulationPage, WithoutSystemsTheSlipGridStaysHidden) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("旧体系")), 1);
  TFormSalarySimulation* page = Open();
  GiveScore(page, 1, {{"技術売上", 100000}});
  Choose(page, 1);
  EXPECT_EQ(page->TabsTemplates->count(), 0);
  EXPECT_TRUE(page->GridSalary->isHidden());
  page->ButtonReCalcClick();  // no tab: nothing to recalculate
  EXPECT_EQ(page->SimProject()->Slips()->Count(), 0);
}

TEST_F(SalarySimulationPage, RecalculationChangesTheSelectedTabOnly) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者"), 0.1));
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("店長"), 0.2));
  TFormSalarySimulation* page = Open();
  GiveScore(page, 1, {{"技術売上", 100000}});
  Choose(page, 1);
  const int sales = ScoreRow(page, QStringLiteral("技術売上"));
  // The figure is typed with its separator, as the grid shows it, and must be read as 300000.
  page->GridStaffScore->SetCells(1, sales, QStringLiteral("300,000"));
  page->GridStaffScore->SetCells(0, 1, page->GridStaffScore->Cells(0, 1) + QStringLiteral("x"));  // an edited name
  page->ButtonReCalcClick();
  // 300,000 times 0.1 gives 30,000 on the selected tab, while the other tab keeps 100,000 times
  // 0.2, that is 20,000.
  EXPECT_EQ(Commission(page->SlipOfTab(0)), Currency(30000));
  EXPECT_EQ(Commission(page->SlipOfTab(1)), Currency(20000));
  EXPECT_EQ(page->GridSalary->Cells(3, 2), QStringLiteral("30,000"));
  // Changing the tab only shows the other slip. If it recalculated, the value here would already
  // be 60,000.
  page->TabsTemplates->setCurrentIndex(1);
  EXPECT_EQ(Commission(page->SlipOfTab(1)), Currency(20000)) << "shown with the values it was built with";
  EXPECT_EQ(page->GridSalary->Cells(3, 2), QStringLiteral("20,000"));
  EXPECT_EQ(page->SimProject()->Scores()->GetItem(0)->Items()->Count(), SalaryScoreItems->Count())
      << "an edited caption adds no item";

  // Choosing the member again builds every slip from the changed score.
  Choose(page, 1);
  // The recalculation wrote the edited figure into the member's score, so the rebuilt slip has
  // 300,000 times 0.2, that is 60,000.
  EXPECT_EQ(Commission(page->SlipOfTab(1)), Currency(60000));
}

TEST_F(SalarySimulationPage, RecalculationWithoutAScoreDoesNothing) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  TFormSalarySimulation* page = Open();
  page->ButtonReCalcClick();  // nobody chosen
  Choose(page, 4);
  page->ButtonReCalcClick();
  EXPECT_EQ(Commission(page->SlipOfTab(0)), Currency(0));
  // The recalculation must not make a score for a member who has none; that would hide the notice
  // that no scores are loaded.
  EXPECT_EQ(page->SimProject()->Scores()->Count(), 0);
}

TEST_F(SalarySimulationPage, MonthStepsKeepTheLastDayOfTheMonth) {
  TFormSalarySimulation* page = Open();
  EXPECT_TRUE(SameDate(page->DBoxStartDate->Date(), page->SimProject()->ScoreStartDate));
  EXPECT_TRUE(SameDate(page->DBoxEndDate->Date(), page->SimProject()->ScoreEndDate));
  EXPECT_GT(page->SimProject()->ScoreEndDate, page->SimProject()->ScoreStartDate);
  // Noon on 17 May 2024, set after the page is open. Only the step to the current month depends on
  // it, and gives 1 to 31 May whatever period was shown before.
  TVesmarClock::SetFixedNow(EncodeDate(2024, 5, 17) + 0.5);
  // Tag picks the button: 0 previous, 1 next, 2 this month. A date on the last day of its month
  // stays on the last day: 29 February 2024 steps to 31 March, not to the 29th, and 31 March steps
  // back to 29 February. Other dates keep their day, as 10 February becomes 10 March.
  struct {
    TDateTime Start, End;
    int Tag;
    TDateTime ExpectedStart, ExpectedEnd;
  } cases[] = {
      {EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29), 1, EncodeDate(2024, 2, 29), EncodeDate(2024, 3, 31)},
      {EncodeDate(2024, 2, 10), EncodeDate(2024, 3, 9), 1, EncodeDate(2024, 3, 10), EncodeDate(2024, 4, 9)},
      {EncodeDate(2024, 3, 31), EncodeDate(2024, 4, 30), 0, EncodeDate(2024, 2, 29), EncodeDate(2024, 3, 31)},
      {EncodeDate(2024, 3, 21), EncodeDate(2024, 4, 20), 0, EncodeDate(2024, 2, 21), EncodeDate(2024, 3, 20)},
      {EncodeDate(2023, 1, 5), EncodeDate(2023, 2, 4), 2, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31)},
  };
  for (const auto& c : cases) {
    page->DBoxStartDate->SetDate(c.Start);
    // Setting the date from code is followed by the close-up handler, as after a choice in the
    // calendar, so the project takes the date over. One handler serves both boxes and is told
    // which one by its argument.
    page->DBoxStartDateCloseUp(page->DBoxStartDate);
    page->DBoxEndDate->SetDate(c.End);
    page->DBoxStartDateCloseUp(page->DBoxEndDate);
    TXvButton* buttons[] = {page->ButtonPrevMonth, page->ButtonNextMonth, page->ButtonThisMonth};
    ClickPageButton(buttons[c.Tag]);
    const QString name = FormatDateTime(QStringLiteral("yyyy/mm/dd"), c.Start) + u' ' + QString::number(c.Tag);
    // Dates are compared as text so that a failure shows readable days instead of day numbers.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd"), page->SimProject()->ScoreStartDate),
              FormatDateTime(QStringLiteral("yyyy/mm/dd"), c.ExpectedStart))
        << name.toStdString();
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd"), page->SimProject()->ScoreEndDate),
              FormatDateTime(QStringLiteral("yyyy/mm/dd"), c.ExpectedEnd))
        << name.toStdString();
    EXPECT_TRUE(SameDate(page->DBoxStartDate->Date(), c.ExpectedStart)) << name.toStdString();
    EXPECT_TRUE(SameDate(page->DBoxEndDate->Date(), c.ExpectedEnd)) << name.toStdString();
  }
}

TEST_F(SalarySimulationPage, ScoreTableListsEveryMemberAndTheCollectionTime) {
  TNumberedObject* rank = RankList->AddItem(TNumberedObject::NewWithID(1, QStringLiteral("スタイリスト")).release(), false);
  // The rank is set before the page opens, because the page works with copies of the staff and
  // would not see a later change.
  Folder.Staff(3)->Rank = rank;
  TFormSalarySimulation* page = Open();
  EXPECT_TRUE(page->LabelStatus->text().isEmpty());
  EXPECT_TRUE(page->PanelTerm->isHidden());
  EXPECT_TRUE(page->ButtonOpenScore->isEnabled());
  page->RadioReLoad->click();
  EXPECT_FALSE(page->PanelTerm->isHidden());
  EXPECT_FALSE(page->ButtonOpenScore->isEnabled());

  GiveScore(page, 3, {{"技術売上", 1234567.5}});
  page->SimProject()->LastUpdate = EncodeDate(2024, 4, 1) + EncodeTime(9, 5, 7, 0);
  // The score and the time were put into the project from outside, so the table has to be filled
  // again by hand.
  page->FillScoreGrid();
  EXPECT_EQ(page->LabelStatus->text(), QStringLiteral("集計日時：2024年04月01日（月） 09時05分07秒"));
  TStringGrid* g = page->GridScore;
  ASSERT_EQ(g->RowCount(), 5);
  // Four fixed columns for ID, name, shop and rank come first, then one column per catalogue item
  // in the catalogue's order. The search for the sales column therefore starts at 4.
  EXPECT_EQ(g->ColCount(), 4 + SalaryScoreItems->Count());
  EXPECT_EQ(g->Cells(4, 0), SalaryScoreItems->GetItem(0)->Caption);
  EXPECT_EQ(g->Cells(g->ColCount() - 1, 0), SalaryScoreItems->GetItem(SalaryScoreItems->Count() - 1)->Caption);
  int salesCol = -1;
  for (int c = 4; c < g->ColCount(); ++c)
    if (g->Cells(c, 0) == QStringLiteral("技術売上")) salesCol = c;
  ASSERT_GT(salesCol, 0);
  EXPECT_EQ(g->Rows(0).mid(0, 4), QStringList({"ID", "スタッフ名", "店舗", "ランク"}));
  EXPECT_EQ(g->Cells(0, 3), QStringLiteral("3"));
  EXPECT_EQ(g->Cells(1, 3), QStringLiteral("担当 3"));
  EXPECT_EQ(g->Cells(2, 3), QStringLiteral("店2"));
  EXPECT_EQ(g->Cells(3, 3), QStringLiteral("スタイリスト"));
  EXPECT_EQ(g->Cells(4, 3), QStringLiteral("0")) << "the first item's value";
  EXPECT_EQ(g->Cells(salesCol, 3), QStringLiteral("1,234,567.5"));
  EXPECT_TRUE(g->Cells(salesCol, 1).isEmpty()) << "a member without a score";
  // The column must hold its longest figure with two blanks to spare, so the digits are not cut
  // off.
  EXPECT_GE(g->ColWidths(salesCol), g->fontMetrics().horizontalAdvance(QStringLiteral("1,234,567.5  ")));
  EXPECT_EQ(g->ColWidths(0), 48);
  EXPECT_EQ(g->ColWidths(1), 120);

  // A click on a data cell makes its row current; a click past the rows leaves it.
  page->PageMain->setCurrentWidget(page->SheetScore);
  ClickGridCell(g, 1, 2);
  EXPECT_EQ(g->Row(), 2);
  const QRect last = g->CellRect(1, g->RowCount() - 1);
  // The click lands 30 pixels below the last row, where there is no cell, and the row chosen
  // before must stay current.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 30));
  EXPECT_EQ(g->Row(), 2);
  // The order matters: first the page with its staff copies, then the member's own pointer, and
  // the rank list last, since clearing it ends the ranks they point to.
  delete page;  // its staff copies refer to the ranks
  Folder.Staff(3)->Rank = nullptr;
  RankList->Clear();
}

TEST_F(SalarySimulationPage, CollectionRunsAfreshOverAStoredFixedSet) {
  // The clock is fixed before the stored project and the page are made, so both take April 2024 as
  // their month.
  TVesmarClock::SetFixedNow(EncodeDate(2024, 4, 15) + 0.5);
  Folder.Module();
  TVesmarSalaryProject stored;  // this month's project, its scores fixed
  stored.SetScoreTerm();
  stored.ScoreFixed = true;
  stored.LastUpdate = EncodeDate(2024, 4, 2);
  auto* score = new TQaScore;
  score->ID = QStringLiteral("1");
  // 777 serves as a marker: finding it again after the collection would mean that the stored set
  // was opened instead of new figures being collected.
  score->Items()->Add(TQaScoreItem::CreateValue(QStringLiteral("技術売上"), 777).release());
  stored.Scores()->Add(score);
  ASSERT_TRUE(Folder.Module()->SaveScores(&stored));
  TFormSalarySimulation* page = Open();
  // The page must stand on the very month whose scores are stored and fixed. In another month the
  // stored set could not get in the way and the test would prove nothing.
  ASSERT_EQ(page->SimProject()->GetProjectID(), 202404);
  page->ButtonReloadScoreClick();
  EXPECT_NE(TSalaryDataFolder::Item(*page->SimProject(), 1, QStringLiteral("技術売上")), 777) << "collected anew";
  EXPECT_EQ(page->LabelStatus->text(), QStringLiteral("集計日時：2024年04月15日（月） 12時00分00秒"));
}

// The colour of a pixel just inside the cell's top-left corner.
QColor CellColour(TStringGrid* grid, int col, int row) {
  QImage image(grid->viewport()->size(), QImage::Format_RGB32);
  grid->viewport()->render(&image);
  // One pixel in from the corner lies past the cell's edge but before its text, so the background
  // is read.
  return image.pixelColor(grid->CellRect(col, row).topLeft() + QPoint(1, 1));
}
// Whether the cell's ink lies in its right half (right-aligned text) rather than its left.
bool InkOnTheRight(TStringGrid* grid, int col, int row) {
  QImage image(grid->viewport()->size(), QImage::Format_RGB32);
  grid->viewport()->render(&image);
  const QRect r = grid->CellRect(col, row);
  int left = 0, right = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(image.pixel(x, y)) < 100) (x < r.center().x() ? left : right)++;
  // Equal counts give false, and so does a cell without ink. A true result therefore needs text
  // that was really painted.
  return right > left;
}

int InkPixels(TStringGrid* grid, int col, int row) {
  QImage image(grid->viewport()->size(), QImage::Format_RGB32);
  grid->viewport()->render(&image);
  const QRect r = grid->CellRect(col, row);
  int ink = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ink += qGray(image.pixel(x, y)) < 100;
  // A cell scrolled out of view has an empty rectangle, so the loops do not run and the count is
  // 0. Callers check for this before they compare.
  return ink;
}

TEST_F(SalarySimulationPage, ScoreGridsArePaintedInTheirColours) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  TFormSalarySimulation* page = Open();
  // The second item bears the same name as the header of the name column, which gives a data row
  // with the same text to compare the header's bold type with.
  GiveScore(page, 1, {{"技術売上", 100000}, {"項目名", 1}});
  Choose(page, 1);
  TStringGrid* list = page->GridStaffScore;
  const int sales = ScoreRow(page, QStringLiteral("技術売上"));
  struct {
    TStringGrid* Grid;
    int Col, Row;
    QColor Colour;
  } cells[] = {
      {list, 0, 0, QColor(0x9A, 0x9A, 0xFF)}, {list, 1, 0, QColor(0x9A, 0x9A, 0xFF)},
      {list, 0, sales, QColor(0xF9, 0xF5, 0x80)}, {list, 1, sales, Qt::white},
  };
  for (const auto& c : cells)
    EXPECT_EQ(CellColour(c.Grid, c.Col, c.Row), c.Colour) << c.Col << "," << c.Row;
  EXPECT_TRUE(InkOnTheRight(list, 1, sales)) << "figures right-aligned";
  // The header is bold: more ink than the same caption in a data row.
  const int same = ScoreRow(page, QStringLiteral("項目名"));
  ASSERT_GT(same, 0);
  // The row is scrolled to the top, because only painted cells can be measured; the header stays
  // in place above it.
  list->SetTopRow(same);
  ASSERT_GT(InkPixels(list, 0, same), 0) << "on screen";
  // The header needs more than a tenth more ink than the plain row, so small differences in
  // drawing don't pass for bold: against 200 pixels it must have over 220.
  EXPECT_GT(InkPixels(list, 0, 0), InkPixels(list, 0, same) * 11 / 10);
  EXPECT_FALSE(InkOnTheRight(list, 0, sales)) << "names after a blank on the left";

  page->FillScoreGrid();
  page->PageMain->setCurrentWidget(page->SheetScore);
  TStringGrid* g = page->GridScore;
  // Row 2 is made current to check its highlight: its cells turn orange, while row 1 keeps yellow
  // for ID and name and white for the rest.
  g->SetRow(2);
  struct {
    int Col, Row;
    QColor Colour;
  } scoreCells[] = {{0, 0, QColor(0x9A, 0x9A, 0xFF)}, {1, 1, QColor(0xF9, 0xF5, 0x80)}, {0, 1, QColor(0xF9, 0xF5, 0x80)},
                    {2, 1, Qt::white}, {5, 1, Qt::white}, {3, 2, QColor(0xFF, 0xBB, 0x3E)}};
  for (const auto& c : scoreCells) EXPECT_EQ(CellColour(g, c.Col, c.Row), c.Colour) << c.Col << "," << c.Row;
  EXPECT_FALSE(InkOnTheRight(g, 1, 1)) << "the name on the left";
  EXPECT_TRUE(InkOnTheRight(g, 0, 1)) << "the ID on the right";
}

TEST_F(SalarySimulationPage, StoredScoresAreOpenedFromTheFixedSets) {
  Folder.Module();
  // No fixed set yet: the empty list says where its sets come from.
  QString header;
  // Runs in place of the user while the list dialog is open: it notes the heading and cancels, so
  // no set is loaded. The heading is taken by reference and overwritten at each use.
  const auto readHeader = [&header](QDialog& d) {
    header = static_cast<TListDialog&>(d).HeaderText();
    return int(mrCancel);
  };
  // The answer has to be queued before the click; a dialog without one is reported as a failure by
  // the dialog service.
  Dialogs.Push(TDialogAnswer::FormDriven(readHeader));
  Open()->ButtonOpenScoreClick();
  EXPECT_TRUE(header.startsWith(QStringLiteral("保存された成績表はありません。"))) << header.toStdString();
  EXPECT_TRUE(header.contains(QStringLiteral("給与計算の「成績表」で「成績を固定」"))) << header.toStdString();
  TVesmarSalaryProject stored;
  TSalaryDataFolder::SetMonth(stored, 2024, 3);
  stored.ScoreFixed = true;
  stored.LastUpdate = EncodeDate(2024, 4, 2);
  auto* score = new TQaScore;
  score->ID = QStringLiteral("1");
  // The stored score has a single item, fewer than the catalogue, to see how the table deals with
  // items a score lacks.
  score->Items()->Add(TQaScoreItem::CreateValue(QStringLiteral("技術売上"), 50000).release());
  stored.Scores()->Add(score);
  ASSERT_TRUE(Folder.Module()->SaveScores(&stored));
  TFormSalarySimulation* page = Open();
  Dialogs.Push(TDialogAnswer::FormDriven(readHeader));
  page->ButtonOpenScoreClick();
  EXPECT_EQ(header, QStringLiteral("読み込む成績表を選択してください"));
  // OK is given without picking a line, so the dialog's own selection decides; only one set is
  // stored.
  Dialogs.Push(TDialogAnswer::Form(mrOk));
  page->ButtonOpenScoreClick();
  ASSERT_EQ(page->SimProject()->Scores()->Count(), 1);
  EXPECT_FALSE(page->LabelStatus->text().isEmpty());
  // The table shows 0 for the missing items without writing them into the score, which would
  // otherwise be changed by merely being shown.
  EXPECT_EQ(page->SimProject()->Scores()->GetItem(0)->Items()->Count(), 1) << "the table adds no item to the score";
  EXPECT_EQ(page->GridScore->Cells(4, 1), QStringLiteral("0")) << "an item the score lacks";
  // Cancelled: the table stays.
  Dialogs.Push(TDialogAnswer::Form(mrCancel));
  page->ButtonOpenScoreClick();
  EXPECT_EQ(page->SimProject()->Scores()->Count(), 1);
}

class SalarySimulationPageForNelva : public SalarySimulationPage {
 protected:
  // The setting switches on the chain's derived score items, which the recalculation then has to
  // renew.
  SalarySimulationPageForNelva() : SalarySimulationPage(QStringLiteral("ForNelva=1\n")) {}
};

TEST_F(SalarySimulationPageForNelva, RecalculationRefreshesTheDerivedItems) {
  Folder.Module();
  Folder.AddTemplate(CommissionTemplate(QStringLiteral("技術者")));
  TFormSalarySimulation* page = Open();
  // 12345 is a made-up figure for a derived item. It can't survive a recalculation that computes
  // the item from the other scores.
  TQaScore* score = GiveScore(page, 1, {{"技術売上", 100000}, {"スタイリスト本給", 12345}});
  Choose(page, 1);
  const int sales = ScoreRow(page, QStringLiteral("技術売上"));
  page->GridStaffScore->SetCells(1, sales, QStringLiteral("900000"));
  page->ButtonReCalcClick();
  // The expected figure is computed on a copy, after the recalculation has put the 900,000 into
  // the score, so the check leaves the page's own score alone.
  TQaScore expected;
  expected.Assign(score);
  ComputeNelvaDerivedItems(&expected);
  const int derived = ScoreRow(page, QStringLiteral("スタイリスト本給"));
  ASSERT_GT(derived, 0);
  EXPECT_NE(page->GridStaffScore->Cells(1, derived), QStringLiteral("12,345"));
  // The grid shows figures with separators and at most one decimal, so the expected value is put
  // through the same format before comparing.
  EXPECT_EQ(page->GridStaffScore->Cells(1, derived),
            FormatFloat(QStringLiteral(",0.#"), expected.Items()->GetValue(QStringLiteral("スタイリスト本給"), false, -1)));
}

}  // namespace
}  // namespace vesmar::test
