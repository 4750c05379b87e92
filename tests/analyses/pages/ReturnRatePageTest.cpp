// The return-rate page, its settings dialog and the customer lists behind its figures, on the
// offscreen platform over a data folder (period December 2023 to May 2024, today 2024-05-20;
// bands 1-30, 31-60 and 61-90 days):
//   c1-1 (female, born 1990, job 1, blood A): 3/10 at shop 1 (named, staff 1), 4/05 (26 days)
//   c1-2 (male, born 2000, job 2): 3/15 new at shop 1, never again
//   c1-3 (female, no birthday, job 9 which the master does not list): 3/20, 5/10 (51 days)
//   c1-4 (male, of shop 1) at shop 2: 3/12, 3/30 (18 days)
//   c2-4 (female, of shop 2, the same number): 4/02 new at shop 2, never again
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarReturnRateConfigDlg.h"
#include "analyses/pages/VesmarReturnRateFm.h"

#include "core/model/TaxRules.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "customers/searchpages/FormCustomerSearchResult.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "reports/XvMonthEdit.h"
#include "ui/controls/ColorBox.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineSeries>
#include <QListWidget>
#include <QPrinter>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vesmar::test {
namespace {

TDateTime RrD(int year, int month, int day) { return EncodeDate(year, month, day); }

// A month takes two columns, its count and then its rate: December 2023 is 2 and 3, January 4 and
// 5, February 6 and 7, so March counts in 8 and its rate stands in 9 (MarchCol + 1). This holds
// only while the period starts in December 2023; a test that moves the start cannot use it.
constexpr int MarchCol = 8;  // December 2023 at column 2, one pair a month

// Each test gets its own instance: SetUp fills the data before a page exists, and the test then
// decides through Make or MakeShown when the page is created and when it loads. Rows added after
// the load stay unseen until the work tables are built again, which several tests rely on.
class ReturnRatePage : public ::testing::Test {
 protected:
  // Shops and visit types come first because the staff rows refer to them, and customers come
  // before their slips. Later changes to these rows shift the figures and lists expected
  // throughout the tests.
  void SetUp() override {
    // A dialog that no test has scripted an answer for is reported as a failure here.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    Shop1 = F.AddShop(1, QStringLiteral("本店"));
    Shop2 = F.AddShop(2, QStringLiteral("支店"));
    Hair = F.AddVisitType(1, QStringLiteral("ヘア"));
    Esthe = F.AddVisitType(2, QStringLiteral("エステ"));
    F.AddCustomerType(1, QStringLiteral("新規"));
    F.AddCustomerType(2, QStringLiteral("再来"));
    F.AddCustomerType(3, QStringLiteral("固定"));
    Yamada = F.AddStaff(1, QStringLiteral("山田"), QStringLiteral("花子"), Shop1, {Hair, Esthe});
    Sato = F.AddStaff(2, QStringLiteral("佐藤"), QStringLiteral("一郎"), Shop1, {Hair});
    F.AddStaff(3, QStringLiteral("鈴木"), QStringLiteral("次郎"), Shop2, {Hair});
    // The bands join without a gap, so a return after 30 days belongs to band 1 and one after 31
    // days to band 2. The last of them, 3ヶ月, is what the page falls back to when no default cycle
    // is stored.
    F.AddCycle(1, QStringLiteral("1ヶ月"), 1, 30);
    F.AddCycle(2, QStringLiteral("2ヶ月"), 31, 60);
    F.AddCycle(3, QStringLiteral("3ヶ月"), 61, 90);
    TAnalysisPageFolder::AddListItem(JobList, 1, QStringLiteral("会社員"));
    TAnalysisPageFolder::AddListItem(JobList, 2, QStringLiteral("学生"));
    TAnalysisPageFolder::AddListItem(ReasonList, 1, QStringLiteral("紹介"));
    TAnalysisPageFolder::AddListItem(ReasonList, 2, QStringLiteral("チラシ"));
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};

    F.AddCustomer(1, 1, QStringLiteral("青木"), 1, RrD(1990, 6, 1), 1, 1, 1);
    F.AddCustomer(1, 2, QStringLiteral("井上"), 0, RrD(2000, 1, 1), 2, 2, 2);
    // The empty birthday puts c1-3 in the unknown age block, and job 9, absent from the two
    // entries of JobList, puts her in the unknown job block.
    F.AddCustomer(1, 3, QStringLiteral("上田"), 1, QVariant(), 9, 0);
    F.AddCustomer(1, 4, QStringLiteral("江藤"), 0, RrD(1985, 2, 2), 1, 3);
    F.AddCustomer(2, 4, QStringLiteral("小野"), 1, RrD(1970, 3, 3), 2, 4);
    F.AddSlip(Slip(1, 1, RrD(2024, 3, 10), 1, 1, 2, 1, 1));
    // Served by staff 2 and without a nomination, so c1-1's return counts as a free one with
    // another staff member than on 3/10.
    F.AddSlip(Slip(1, 2, RrD(2024, 4, 5), 1, 1, 2, 2));
    F.AddSlip(Slip(1, 3, RrD(2024, 3, 15), 1, 2, 1, 2));
    F.AddSlip(Slip(1, 4, RrD(2024, 3, 20), 1, 3, 2, 1));
    // The nomination of staff 1, who also served c1-3 on 3/20, makes this return one that names
    // the same staff member.
    F.AddSlip(Slip(1, 5, RrD(2024, 5, 10), 1, 3, 2, 1, 1));
    // A customer of shop 1 visiting shop 2. Together with c2-4, who has the same number, this
    // shows whether a list finds the customer by his own shop or by the shop he visited.
    F.AddSlip(Slip(2, 6, RrD(2024, 3, 12), 1, 4, 2, 3));
    F.AddSlip(Slip(2, 7, RrD(2024, 3, 30), 1, 4, 2, 3));
    F.AddSlip(Slip(2, 8, RrD(2024, 4, 2), 2, 4, 1, 3));
  }
  // The result page and the settings dialog are reached through getters and live longer than the
  // page, so they are deleted here; otherwise lists or choices of one test could show in the next.
  // The page goes first, as the result page may still have it as its BackPage.
  void TearDown() override {
    Page.reset();
    delete GetFormCustomerSearchResult();
    delete GetReturnRateConfigDlg();
  }

  // Builds a slip from the values the return-rate tests vary, leaving the other fields of
  // TPageSlip at their defaults. The shop visited and the customer's own shop are separate
  // arguments. Without the last argument NamedStaffID stays null, which makes the visit a free
  // one.
  static TPageSlip Slip(int shop, int slip, TDateTime date, int customerShop, int customer, int type, int staff,
                        QVariant named = QVariant()) {
    TPageSlip s{shop, slip, date, customerShop, customer};
    s.CustomerTypeID = type;
    s.StaffID = staff;
    s.NamedStaffID = named;
    return s;
  }

  // Creates the page without showing it, so nothing is counted yet and a test can still change
  // selectors before the first load. The fixture owns the page: another call replaces it, and a
  // pointer from the earlier call must not be used any more.
  TFormReturnRate* Make() {
    Page = std::make_unique<TFormReturnRate>();
    Page->Init();
    return Page.get();
  }
  // Creation plus the first showing, which builds the work tables and fills the customer type
  // sheet. Data a test wants counted has to be in place before this call.
  TFormReturnRate* MakeShown() {
    TFormReturnRate* p = Make();
    ShowPage(p, nullptr);
    return p;
  }
  // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the signal
  // is emitted by hand to run the page's reaction as a real pick would.
  static void Choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  }
  // Looks the entry up by its text, so the tests do not depend on positions in the list. The
  // assertion leaves only this helper: after a missing entry the test fails but goes on with the
  // old selection.
  static void ChooseText(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    Choose(combo, index);
  }
  // Finds a row by the numbers stored as objects in columns 0 (group) and 1 (kind), starting below
  // the header, and gives -1 when there is none. The numbers depend on the sheet. On the customer
  // type sheet group 99 is the total and kind 99 the visitors; on the attribute sheets group 99 is
  // the unknown block, group 100 the total, kind 1 the visitors and kind 2 the returners.
  static int Row(const TStringGrid* grid, std::intptr_t group, std::intptr_t kind) {
    for (int r = 1; r < grid->RowCount(); ++r)
      if (ObjectInt(grid->Objects(0, r)) == group && ObjectInt(grid->Objects(1, r)) == kind) return r;
    return -1;
  }
  // The cell moves in two steps, column first, so for a moment the new column stands in the old
  // row.
  static void Select(TStringGrid* grid, int col, int row) {
    grid->SetCol(col);
    grid->SetRow(row);
  }
  // The rows of the inserted slip in the page's visit table.
  int VisitRowsOf(int slipID) const {
    return F.Value(QStringLiteral("SELECT COUNT(*) FROM \"~Ret_01\" WHERE SlipID=?"), {slipID}).toInt();
  }
  // The customers of the list in front on the search-result page, as "shop-number".
  static QStringList ListedKeys() {
    QStringList keys;
    if (TCustomerSearchResult* r = GetFormCustomerSearchResult()->SelectedResult())
      for (const TCustomer* c : *r->Customers()) keys << QStringLiteral("%1-%2").arg(CustomerShopID(c)).arg(c->ID());
    keys.sort();
    return keys;
  }
  static TCustomerSearchResult* ShownList() { return GetFormCustomerSearchResult()->SelectedResult(); }
  // The settings dialog answered after choosing the first cycle and red for fixed figures.
  static TDialogAnswer FirstCycleInRed(int answer) {
    return TDialogAnswer::FormDriven([answer](QDialog& d) {
      // The cast is unchecked: the script may only be used up by the settings dialog, so it has to
      // be pushed directly before that dialog opens.
      auto& c = static_cast<TReturnRateConfigDlg&>(d);
      c.ComboCycle->setCurrentIndex(0);
      c.ComboCycleChange();
      c.CBoxFixed->SetSelected(clRed);
      c.CBoxFixedChange();
      return answer;
    });
  }

  TAnalysisPageFolder F;
  // 2024-05-20 at 9:36 (0.4 of a day). The page takes its default period from this date, the six
  // months ending with May 2024.
  FixedClock Clock{EncodeDate(2024, 5, 20) + 0.4};
  TScriptedDialogs Dialogs;
  TShop* Shop1 = nullptr;
  TShop* Shop2 = nullptr;
  TVisitType* Hair = nullptr;
  TVisitType* Esthe = nullptr;
  TStaff* Yamada = nullptr;
  TStaff* Sato = nullptr;
  // Declared last and therefore destroyed first, before the data, clock and dialogs it works with,
  // even if TearDown has not released it.
  std::unique_ptr<TFormReturnRate> Page;
};

// ---- loading -------------------------------------------------------------------------------

TEST_F(ReturnRatePage, CreationLoadsNothingAndShowingFillsTheCustomerTypeSheet) {
  // Disabled before the page is created, so that its absence from the shop selector can be
  // checked.
  F.AddShop(3, QStringLiteral("閉店"))->SetEnabled(false);
  TFormReturnRate* p = Make();
  EXPECT_EQ(p->ComboShop->findText(QStringLiteral("閉店")), -1) << "enabled shops only";
  EXPECT_FALSE(p->TablesReady());
  EXPECT_TRUE(p->GridCustomerType->Cells(2, 0).isEmpty()) << "nothing counted while created";
  EXPECT_EQ(p->PageMain->currentWidget(), p->SheetCustomerType);
  EXPECT_EQ(p->MBoxStart->FirstDate(), RrD(2023, 12, 1));
  EXPECT_EQ(p->MBoxEnd->EndDate(), RrD(2024, 5, 31));
  EXPECT_EQ(p->ComboVisitType->currentText(), QStringLiteral("ヘア"));
  EXPECT_EQ(p->ComboVisitType->itemText(p->ComboVisitType->count() - 1), QStringLiteral("全て"));
  EXPECT_EQ(p->ComboShop->itemText(p->ComboShop->count() - 1), QStringLiteral("全店合計"));
  EXPECT_EQ(p->Shop(), Shop1) << "a shop PC opens on its own shop";
  EXPECT_EQ(p->ComboCycle->currentText(), QStringLiteral("3ヶ月")) << "no default cycle: the last band";
  EXPECT_EQ(p->ComboSexuality->currentText(), QStringLiteral("両方"));
  EXPECT_TRUE(p->CBoxShowTotal->isChecked());

  // The first showing is what builds the tables; the checks above must stay before it.
  ShowPage(p, nullptr);
  EXPECT_TRUE(p->TablesReady());
  TStringGrid* g = p->GridCustomerType;
  // A header has two lines. The year stands on the first month of the period, while March leaves
  // its year line empty.
  EXPECT_EQ(g->Cells(MarchCol, 0), QStringLiteral("\n3月"));
  EXPECT_EQ(g->Cells(2, 0), QStringLiteral("2023年\n12月"));
  // Shop 1 in March: c1-1, c1-2 and c1-3. Visits to shop 2 are left out, as the page opens on the
  // own shop.
  EXPECT_EQ(g->Cells(MarchCol, Row(g, 99, 99)), QStringLiteral("3"));
  EXPECT_EQ(g->Cells(MarchCol, Row(g, 2, 99)), QStringLiteral("2"));
  // Of the two repeat customers only c1-1, back after 26 days, falls in band 1.
  EXPECT_EQ(g->Cells(MarchCol, Row(g, 2, 1)), QStringLiteral("1"));
  // The rate adds up the bands so far: c1-1 after 26 days and c1-3 after 51 make 2 of 2 visitors
  // by the end of band 2. Band 2 on its own would give 50%.
  EXPECT_EQ(g->Cells(MarchCol + 1, Row(g, 2, 2)), QStringLiteral("100.0%"));
  EXPECT_EQ(g->Cells(g->ColCount() - 2, 0), QStringLiteral("\n合計"));
  // No figure is cut: each month column is at least as wide as its widest text drawn 2 pixels in.
  const QFontMetrics fm(g->font());
  for (int c = g->FixedCols(); c < g->ColCount(); ++c)
    for (int r = g->FixedRows(); r < g->RowCount(); ++r)
      EXPECT_GE(g->ColWidths(c), fm.horizontalAdvance(g->Cells(c, r)) + 4)
          << "column " << c << " row " << r << " " << g->Cells(c, r).toStdString();
}

// What a slip saved after a load does: seen only when the work tables are built again.
TEST_F(ReturnRatePage, TheWorkTablesAreBuiltAgainOnlyForPeriodShopStaffAndVisitType) {
  // One change to a loaded page. Prepare runs on the created page and sets the state it loads
  // with, Act makes the change after the late slip is saved, and Seen tells whether that slip must
  // then be in the work tables.
  struct TCase {
    const char* Name;
    // The shop the late slip is saved in. It has to be the shop shown after Act, or a rebuild
    // would leave the slip out as well; the shop case therefore uses 2.
    int InsertShop;
    std::function<void(TFormReturnRate*)> Prepare;  // before the first load
    std::function<void(TFormReturnRate*)> Act;
    bool Seen;
  };
  // The first six cases count again from the kept tables or only show another sheet. Tables built
  // for the whole shop also serve the staff sheet, but tables limited to one staff member do not,
  // which is why the two staff sheet cases differ. In the last case the selected staff member
  // leaves the list, so the selection itself changes and the tables with it.
  const std::vector<TCase> cases = {
      {"sex", 1, {}, [](TFormReturnRate* p) { Choose(p->ComboSexuality, 0); }, false},
      {"cycle", 1, {}, [](TFormReturnRate* p) { Choose(p->ComboCycle, 0); }, false},
      {"named type", 1, {}, [](TFormReturnRate* p) { Choose(p->ComboNamedType, 1); }, false},
      {"合計を表示", 1, {}, [](TFormReturnRate* p) { p->CBoxShowTotal->click(); }, false},
      {"sheet", 1, {}, [](TFormReturnRate* p) { p->PageMain->setCurrentWidget(p->SheetAge); }, false},
      {"staff sheet, no staff member selected", 1, {},
       [](TFormReturnRate* p) { p->PageMain->setCurrentWidget(p->SheetStaff); }, false},
      {"period", 1, {}, [](TFormReturnRate* p) { p->MBoxStart->SetMonth(1); }, true},
      {"shop", 2, {}, [](TFormReturnRate* p) { ChooseText(p->ComboShop, QStringLiteral("支店")); }, true},
      {"staff", 1, {}, [](TFormReturnRate* p) { ChooseText(p->ComboStaff, QStringLiteral("山田 花子")); }, true},
      {"visit type", 1, {}, [](TFormReturnRate* p) { ChooseText(p->ComboVisitType, QStringLiteral("全て")); }, true},
      {"staff sheet with a staff member selected", 1,
       [](TFormReturnRate* p) { ChooseText(p->ComboStaff, QStringLiteral("山田 花子")); },
       [](TFormReturnRate* p) { p->PageMain->setCurrentWidget(p->SheetStaff); }, true},
      {"visit type with the staff member still listed", 1,
       [](TFormReturnRate* p) { ChooseText(p->ComboStaff, QStringLiteral("山田 花子")); },
       [](TFormReturnRate* p) { ChooseText(p->ComboVisitType, QStringLiteral("全て")); }, true},
      {"other shops' staff off with one of them selected", 1,
       [](TFormReturnRate* p) {
         // 鈴木 works at shop 2 and is listed only once the other shops' staff are switched on, so
         // this click has to come before the choice.
         p->CBoxShowAllStaff->click();
         ChooseText(p->ComboStaff, QStringLiteral("鈴木 次郎"));
       },
       [](TFormReturnRate* p) { p->CBoxShowAllStaff->click(); }, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new page for each case, so neither selectors nor loaded tables carry over from the case
    // before.
    TFormReturnRate* p = Make();
    if (c.Prepare) c.Prepare(p);
    ShowPage(p, nullptr);
    ASSERT_TRUE(p->TablesReady());
    // Served by staff 1, so the slip also passes the filter in the cases that end with 山田
    // selected, and dated in March, which lies within the period in all the cases.
    TPageSlip late = Slip(c.InsertShop, 99, RrD(2024, 3, 25), 1, 2, 2, 1);
    F.AddSlip(late);
    c.Act(p);
    EXPECT_EQ(VisitRowsOf(99), c.Seen ? 1 : 0);
    // Removed again so that the next case loads the original data and can save number 99 anew.
    F.DeleteSlip(c.InsertShop, 99);
  }
}

TEST_F(ReturnRatePage, TheStaffSelectorFollowsShopVisitTypeAndOtherShops) {
  TFormReturnRate* p = MakeShown();
  // Reads the selector afresh at each call, in display order, so one comparison covers both which
  // entries are there and their order.
  const auto entries = [p] {
    QStringList e;
    for (int i = 0; i < p->ComboStaff->count(); ++i) e << p->ComboStaff->itemText(i);
    return e.join(u',');
  };
  EXPECT_EQ(entries(), QStringLiteral("店舗全体,山田 花子,佐藤 一郎"));
  ChooseText(p->ComboStaff, QStringLiteral("佐藤 一郎"));
  // 佐藤 was set up for ヘア only. Losing the selected entry sends the selection back to 店舗全体, where a
  // listed one would be kept.
  ChooseText(p->ComboVisitType, QStringLiteral("エステ"));
  EXPECT_EQ(entries(), QStringLiteral("店舗全体,山田 花子"));
  EXPECT_EQ(p->ComboStaff->currentText(), QStringLiteral("店舗全体")) << "Sato serves no エステ";
  ChooseText(p->ComboStaff, QStringLiteral("山田 花子"));
  // Keeping the selection: Yamada is still listed, the tables stay.
  p->CBoxShowAllStaff->click();
  EXPECT_TRUE(p->TablesReady());
  EXPECT_EQ(p->ComboStaff->currentText(), QStringLiteral("山田 花子"));
  ChooseText(p->ComboVisitType, QStringLiteral("全て"));
  // 鈴木 appears only now, though the other shops' staff were switched on before: he serves ヘア alone
  // and the visit type was エステ until this choice.
  EXPECT_EQ(entries(), QStringLiteral("店舗全体,山田 花子,佐藤 一郎,鈴木 次郎"));
  EXPECT_EQ(p->ComboStaff->currentText(), QStringLiteral("山田 花子")) << "still listed: still selected";
  ChooseText(p->ComboShop, QStringLiteral("全店合計"));
  // The whole chain is expressed as a range of shop numbers, 0 to 9999, while a single shop has
  // the same number at both ends.
  EXPECT_EQ(p->StartShopID(), 0);
  EXPECT_EQ(p->EndShopID(), 9999);
  // With the shops taken together there are no other shops whose staff could be added.
  EXPECT_FALSE(p->CBoxShowAllStaff->isEnabled());
  ChooseText(p->ComboShop, QStringLiteral("本店"));
  EXPECT_EQ(p->StartShopID(), 1);
  EXPECT_EQ(p->EndShopID(), 1);
}

// ---- the list buttons, export and print --------------------------------------------------------

TEST_F(ReturnRatePage, TheListButtonsFollowTheCell) {
  // Each case selects one cell and checks the two list buttons. A visitor row offers only the
  // first button, since nobody can be lost without a band to return in; a return row offers both,
  // and a rate or total column none.
  TFormReturnRate* p = MakeShown();
  TStringGrid* types = p->GridCustomerType;
  // Taken while 合計を表示 is checked. Unchecking it removes the pair, so the column has to be worked
  // out again afterwards.
  const int last = types->ColCount() - 2;  // the total pair
  struct TCase {
    const char* Name;
    QWidget* Sheet;
    TStringGrid* Grid;
    int Col;
    std::intptr_t Group, Kind;
    bool Returns, Lost;
  };
  const std::vector<TCase> cases = {
      {"a type's visitor row", p->SheetCustomerType, types, MarchCol, 2, 99, true, false},
      {"a type's band row", p->SheetCustomerType, types, MarchCol, 2, 1, true, true},
      {"the total block's band row", p->SheetCustomerType, types, MarchCol, 99, 2, true, true},
      {"a rate column", p->SheetCustomerType, types, MarchCol + 1, 2, 1, false, false},
      {"the total pair under 合計を表示", p->SheetCustomerType, types, last, 2, 1, false, false},
      {"an age visitor row", p->SheetAge, p->GridAge, MarchCol, 3, 1, true, false},
      {"an age return row", p->SheetAge, p->GridAge, MarchCol, 3, 2, true, true},
      {"an age rate column", p->SheetAge, p->GridAge, MarchCol + 1, 3, 2, false, false},
      {"named visitors", p->SheetNamed, p->GridNamed, MarchCol, 1, 1, true, false},
      {"named returns", p->SheetNamed, p->GridNamed, MarchCol, 1, 2, true, true},
      {"named, next visit free", p->SheetNamed, p->GridNamed, MarchCol, 1, 5, true, true},
      {"free, next visit with another staff member", p->SheetNamed, p->GridNamed, MarchCol, 2, 6, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    p->PageMain->setCurrentWidget(c.Sheet);
    const int row = Row(c.Grid, c.Group, c.Kind);
    ASSERT_GT(row, 0);
    // Goes to another cell first, so that selecting the case's cell is a real move even if the
    // grid already stood on it.
    Select(c.Grid, 2, 1);
    Select(c.Grid, c.Col, row);
    EXPECT_EQ(p->ButtonReturnCustomers->isEnabled(), c.Returns);
    EXPECT_EQ(p->ButtonLostCustomers->isEnabled(), c.Lost);
  }
  // Without 合計を表示 the last pair is a month again.
  p->PageMain->setCurrentWidget(p->SheetCustomerType);
  p->CBoxShowTotal->click();
  // ColCount is read again here: the same expression now gives the count column of May, the last
  // month.
  Select(types, types->ColCount() - 2, Row(types, 2, 1));
  EXPECT_TRUE(p->ButtonLostCustomers->isEnabled());
  p->PageMain->setCurrentWidget(p->SheetCycleGraph);
  EXPECT_FALSE(p->ButtonReturnCustomers->isEnabled());
  // A header cell offers nothing.
  EXPECT_EQ(AttributeCellButtons(p->GridAge, MarchCol, 0, false), TReturnRateButtons{});
  EXPECT_EQ(CustomerTypeCellButtons(types, MarchCol, 0, false), TReturnRateButtons{});
}

TEST_F(ReturnRatePage, ExportNamesTheSheetShopAndVisitTypeAndRefusesTheHistogram) {
  TFormReturnRate* p = MakeShown();
  ChooseText(p->ComboShop, QStringLiteral("全店合計"));
  p->PageMain->setCurrentWidget(p->SheetAge);
  // The path is handed to the save dialog as the user's answer, while the name the page proposes
  // is read back from the dialog's record.
  const QString file = F.File(QStringLiteral("age.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  p->ButtonExport->Click();
  EXPECT_EQ(Dialogs.Last().Value, QStringLiteral("再来率 年代別（全店 ヘア).csv"));
  const QStringList lines = FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 2);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("0代,客数,"))) << lines[1].toStdString();

  ChooseText(p->ComboStaff, QStringLiteral("佐藤 一郎"));
  // A selected staff member is added to the name; with 店舗全体, as above, the name ends after the
  // visit type.
  EXPECT_EQ(p->ExportFileName(), QStringLiteral("再来率 年代別（全店 ヘア 佐藤 一郎).csv"));

  p->PageMain->setCurrentWidget(p->SheetCycleGraph);
  // The answer closes the message that takes the place of the save dialog on this sheet.
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  p->ButtonExport->Click();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("この機能は使用できません"));
}

TEST_F(ReturnRatePage, ThePrintedTitleHasThePeriodOnItsSecondLine) {
  // The check reads the text back out of the printed PDF, so pdftotext has to be installed on the
  // machine running the tests.
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  for (bool ignoreWrap : {false, true}) {
    SCOPED_TRACE(ignoreWrap ? "IgnoreWrap" : "wrapped");
    Environment->Print.IgnoreWrap = ignoreWrap;
    TFormReturnRate* p = MakeShown();
    // With the start moved to March 2024, March becomes the first month, so its header carries the
    // year, which the last check looks for.
    p->MBoxStart->SetYear(2024);
    p->MBoxStart->SetMonth(3);
    p->PageMain->setCurrentWidget(p->SheetAge);
    const QString text =
        PrintedPdfText(Dialogs, F.File(QStringLiteral("rate.pdf")), [p] { p->ButtonPrint->Click(); });
    // An attribute sheet, so the title also names the cycle and the sex. The period follows after
    // a line break, or after a space when IgnoreWrap is set.
    const QString head = QStringLiteral("再来率一覧 年代別（本店 ヘア 店舗全体 3ヶ月 性別:両方）");
    const QString period = QStringLiteral("2024年3月～2024年5月");
    EXPECT_TRUE(text.contains(head + (ignoreWrap ? QStringLiteral(" ") : QStringLiteral("\n")) + period))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("不明"))) << "the grid is printed";
    EXPECT_TRUE(text.contains(QStringLiteral("2024年\n3月\n"))) << "the first month's header whole, on its two lines";
  }
}

// The title names the cycle and the sex on the attribute sheets only.
TEST_F(ReturnRatePage, TheCustomerTypeTitleHasNoCycleOrSex) {
  TFormReturnRate* p = MakeShown();
  // Under the sheets, which visits the rates count.
  EXPECT_TRUE(p->LabelBasis->isVisible());
  EXPECT_TRUE(p->LabelBasis->text().startsWith(QStringLiteral("再来率は、期間中のクレーム来店と店舗客を除く来店から")))
      << p->LabelBasis->text().toStdString();
  // 顧客種別 has its bands as rows, so no single cycle applies to the sheet. The period is the default
  // one, joined on by a CR LF.
  EXPECT_EQ(p->PrintTitle(), QStringLiteral("再来率一覧 顧客種別（本店 ヘア 店舗全体）\r\n2023年12月～2024年5月"));
  p->PageMain->setCurrentWidget(p->SheetCycleGraph);
  EXPECT_TRUE(p->PrintTitle().startsWith(QStringLiteral("再来率一覧 再来日数の分布（本店 ヘア 店舗全体）")));
}

// 新規のみ counts the reason sheet again, from the kept tables; it shows on that sheet only.
TEST_F(ReturnRatePage, NewOnlyCountsTheReasonSheetAgain) {
  TFormReturnRate* p = MakeShown();
  EXPECT_FALSE(p->CBoxNewOnly->isVisibleTo(p));
  p->PageMain->setCurrentWidget(p->SheetReason);
  EXPECT_TRUE(p->CBoxNewOnly->isVisibleTo(p));
  TStringGrid* g = p->GridReason;
  EXPECT_EQ(g->Cells(MarchCol, Row(g, 100, 1)), QStringLiteral("3"));
  // The late slip is itself of type 1, so 新規のみ would let it through. That it does not reach the
  // work table shows that the recount used the tables as loaded.
  F.AddSlip(Slip(1, 99, RrD(2024, 3, 25), 1, 2, 1, 1));
  p->CBoxNewOnly->click();
  // Of the March slips loaded for shop 1 only c1-2's is of type 1; c1-1 and c1-3 came as type 2.
  EXPECT_EQ(g->Cells(MarchCol, Row(g, 100, 1)), QStringLiteral("1")) << "c1-2, new in March";
  EXPECT_EQ(VisitRowsOf(99), 0) << "no rebuild";
}

// The settings dialog's cycle, confirmed on an attribute sheet, is the page's cycle and
// counts the sheet again.
TEST_F(ReturnRatePage, TheDialogsCycleCountsTheSheetAgain) {
  TFormReturnRate* p = MakeShown();
  p->PageMain->setCurrentWidget(p->SheetAge);
  TStringGrid* g = p->GridAge;
  // An attribute sheet counts a return from the first day to the end of the chosen cycle. 3ヶ月 is
  // the band of 61 to 90 days, yet 26 and 51 days both count.
  EXPECT_EQ(g->Cells(MarchCol, Row(g, 100, 2)), QStringLiteral("2")) << "26 and 51 days within 3ヶ月";
  // The script is pushed before the click, because the dialog opens and is answered while the
  // click is still being handled.
  Dialogs.Push(FirstCycleInRed(mrOk));
  p->ButtonReturnRateConfig->Click();
  EXPECT_EQ(p->ComboCycle->currentText(), QStringLiteral("1ヶ月"));
  // With 1ヶ月 the limit is 30 days: c1-1's 26 still count, c1-3's 51 no longer.
  EXPECT_EQ(g->Cells(MarchCol, Row(g, 100, 2)), QStringLiteral("1"));
  EXPECT_EQ(Environment->ReturnRate.FixedFontColor, clRed);
  // Opened after the dialog has closed, so it reads what was written. The colour is stored by
  // name, not as a number.
  TIniFile ini(F.File(QStringLiteral("Vesmar_J.ini")));
  EXPECT_EQ(ini.ReadString(QStringLiteral("ReturnRate"), QStringLiteral("FixedFontColor"), QString()),
            QStringLiteral("clRed"));
  // 標準の設定: no default cycle, so the last band.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& c = static_cast<TReturnRateConfigDlg&>(d);
    EXPECT_EQ(c.ComboCycle->currentText(), QStringLiteral("1ヶ月")) << "the stored cycle";
    c.ButtonDef->Click();
    return int(mrOk);
  }));
  p->ButtonReturnRateConfig->Click();
  // -1 stands for no default cycle and is kept as such; the page turns it into the last band only
  // when it selects its cycle.
  EXPECT_EQ(Environment->ReturnRate.DefaultCycleID, -1);
  EXPECT_EQ(p->ComboCycle->currentText(), QStringLiteral("3ヶ月"));
  EXPECT_EQ(g->Cells(MarchCol, Row(g, 100, 2)), QStringLiteral("2"));
}

// ---- the lists ---------------------------------------------------------------------------------

TEST_F(ReturnRatePage, TheLostListIsTheVisitorsLessTheReturners) {
  // The period's month, the row's group and its kind decide whom a list holds. The first button
  // lists the visitors or the returners of the row, the second the visitors left once the
  // returners are taken away, which the expected keys follow for one month over both shops.
  TFormReturnRate* p = MakeShown();
  ChooseText(p->ComboShop, QStringLiteral("全店合計"));
  TStringGrid* g = p->GridCustomerType;
  Select(g, MarchCol, Row(g, 99, 99));
  p->ButtonReturnCustomers->Click();
  EXPECT_EQ(ShownList()->GetCaption(), QStringLiteral("来店客"));
  // c1-4 came to shop 2, where c2-4 has the same number. A lookup by the visited shop and the
  // number would list 2-4, who first came in April.
  EXPECT_EQ(ListedKeys(), QStringList({"1-1", "1-2", "1-3", "1-4"})) << "c1-4 by his own shop, not c2-4";
  EXPECT_TRUE(ShownList()->Memo.startsWith(QStringLiteral("2024年3月の総客\r\nヘア 店舗全体")));

  Select(g, MarchCol, Row(g, 99, 1));
  p->ButtonReturnCustomers->Click();
  EXPECT_EQ(ShownList()->GetCaption(), QStringLiteral("再来客"));
  // Back within 30 days: c1-1 after 26 and c1-4 after 18.
  EXPECT_EQ(ListedKeys(), QStringList({"1-1", "1-4"}));
  EXPECT_TRUE(ShownList()->Memo.startsWith(QStringLiteral("2024年3月の総客のうち1ヶ月で戻ってきた顧客")));
  EXPECT_TRUE(ShownList()->KeepList());
  // The grid cell is still the one chosen before the first list was opened, so this is the other
  // half of the same row.
  p->ButtonLostCustomers->Click();
  EXPECT_EQ(ShownList()->GetCaption(), QStringLiteral("失客"));
  // c1-3 did come back, but after 51 days, which is too late for band 1; lost is meant against the
  // band of the row.
  EXPECT_EQ(ListedKeys(), QStringList({"1-2", "1-3"}));
  EXPECT_TRUE(ShownList()->Memo.startsWith(QStringLiteral("2024年3月の総客のうち1ヶ月で戻らなかった顧客")));
  EXPECT_TRUE(ShownList()->Loaded);
  EXPECT_EQ(GetFormCustomerSearchResult()->BackPage(), p);

  // A band row without returners: every visitor of the row is lost.
  Select(g, MarchCol, Row(g, 1, 3));
  p->ButtonReturnCustomers->Click();
  EXPECT_TRUE(ListedKeys().isEmpty());
  p->ButtonLostCustomers->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-2"}));
}

TEST_F(ReturnRatePage, UnknownBlocksListWhatTheyCount) {
  // March's slips at shop 1 with visit reasons: c1-3's reason 9 is not in the master.
  F.Exec(QStringLiteral("UPDATE Slip_R SET ReasonID=1 WHERE ShopID=1 AND SlipID IN (1, 3)"));
  F.Exec(QStringLiteral("UPDATE Slip_R SET ReasonID=9 WHERE ShopID=1 AND SlipID=4"));
  TFormReturnRate* p = MakeShown();
  const struct {
    QWidget* Sheet;
    TStringGrid* Grid;
    std::intptr_t Group;
    QStringList Expected;
    const char* Subject;
  } cases[] = {
      {p->SheetAge, p->GridAge, 99, {"1-3"}, "2024年3月の年代不明の顧客"},
      {p->SheetJob, p->GridJob, 99, {"1-3"}, "2024年3月の職業不明の顧客"},
      {p->SheetReason, p->GridReason, 99, {"1-3"}, "2024年3月の来店動機未入力の顧客"},
      {p->SheetBlood, p->GridBlood, 99, {"1-3"}, "2024年3月の（不明）の顧客"},
      {p->SheetBlood, p->GridBlood, 1, {"1-1"}, "2024年3月のA型の顧客"},
  };
  // The figure in the cell and the list behind it are checked against the same customers, so a
  // block that counts one way and lists another fails here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Subject);
    p->PageMain->setCurrentWidget(c.Sheet);
    EXPECT_EQ(c.Grid->Cells(MarchCol, Row(c.Grid, c.Group, 1)), QStringLiteral("1")) << "the count";
    Select(c.Grid, MarchCol, Row(c.Grid, c.Group, 1));
    p->ButtonReturnCustomers->Click();
    EXPECT_EQ(ListedKeys(), c.Expected);
    EXPECT_TRUE(ShownList()->Memo.startsWith(QString::fromUtf8(c.Subject))) << ShownList()->Memo.toStdString();
  }
  // The unknown job's return list within the 2ヶ月 band: c1-3 came back after 51 days.
  ChooseText(p->ComboCycle, QStringLiteral("2ヶ月"));
  p->PageMain->setCurrentWidget(p->SheetJob);
  Select(p->GridJob, MarchCol, Row(p->GridJob, 99, 2));
  p->ButtonReturnCustomers->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-3"}));
  EXPECT_TRUE(ShownList()->Memo.startsWith(QStringLiteral("2024年3月の職業不明の顧客のうち2ヶ月で戻ってきた顧客")));
}

// The technique sheet: an analysis item over large category 3, on c1-1's two visits (26
// days apart) and c1-2's only one.
TEST_F(ReturnRatePage, TheTechniqueSheetListsTheItemsCustomers) {
  // The category has to be in the list before the item looks it up by its number below.
  TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(3, QStringLiteral("カラー")));
  auto item = TLargeCategoryAnalyzeItem::New();
  item->SetID(1);
  item->SetCaption(QStringLiteral("カラー"));
  item->Categories()->Add(TechLargeCategoryList->FindByID(3));
  item->VisitType = Hair;
  // The item is handed over complete; after the move the local variable no longer holds it.
  LargeCategoryAnalyzeItemList->Add(std::move(item));
  // Column 03 belongs to category 3. Slip 4 stays unmarked, so c1-3, though a visitor of March,
  // must not appear on this sheet.
  F.Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_03=1 WHERE ShopID=1 AND SlipID IN (1, 2, 3)"));
  TFormReturnRate* p = MakeShown();
  p->PageMain->setCurrentWidget(p->SheetTech);
  TStringGrid* g = p->GridTech;
  // Here the group is the item's number, with kind 99 for the visitors and 1 for the first band,
  // as on the customer type sheet. The rows are asserted because Row gives -1 when the item is
  // missing.
  ASSERT_GT(Row(g, 1, 99), 0);
  ASSERT_GT(Row(g, 1, 1), 0);
  Select(g, MarchCol, Row(g, 1, 99));
  p->ButtonReturnCustomers->Click();
  ASSERT_TRUE(ShownList());
  EXPECT_EQ(ShownList()->GetCaption(), QStringLiteral("来店客"));
  EXPECT_EQ(ListedKeys(), QStringList({"1-1", "1-2"}));
  EXPECT_TRUE(ShownList()->Memo.startsWith(QStringLiteral("2024年3月のカラー客\r\n"))) << ShownList()->Memo.toStdString();
  Select(g, MarchCol, Row(g, 1, 1));
  p->ButtonReturnCustomers->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-1"}));
  EXPECT_TRUE(ShownList()->Memo.startsWith(QStringLiteral("2024年3月のカラー客のうち1ヶ月で戻ってきた顧客")));
  p->ButtonLostCustomers->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-2"}));
}

TEST_F(ReturnRatePage, AListNamesTheBandOfItsRowAndItsBlock) {
  // Calls the list builder directly, without a page, with the cell given as year, month, group and
  // kind.
  TReturnRateListInput in;
  in.Sheet = TReturnRateSheet::CustomerType;
  // No cycle is set in the input yet: on the customer type sheet the band comes from the row's
  // kind, here 2.
  in.Cell = {2024, 5, 1, 2};  // new customers back within the row's band 2
  TReturnRateListText out;
  ASSERT_TRUE(BuildReturnRateList(in, false, out));
  EXPECT_TRUE(out.Description.contains(QStringLiteral("2ヶ月で戻ってきた顧客"))) << out.Description.toStdString();
  in.Sheet = TReturnRateSheet::Blood;
  // An attribute sheet takes its band from the input instead. Kind 1 lists visitors, so the
  // description names only the block.
  in.Cycle = CycleList->FindByID(1);
  in.Cell = {2024, 5, 99, 1};  // the visitors of the unknown block
  ASSERT_TRUE(BuildReturnRateList(in, false, out));
  EXPECT_TRUE(out.Description.contains(GetBloodTypeName(0, QStringLiteral("型")) + QStringLiteral("の顧客")))
      << out.Description.toStdString();
  // The staff and cycle-graph sheets have no list.
  for (TReturnRateSheet sheet : {TReturnRateSheet::Staff, TReturnRateSheet::CycleGraph}) {
    // The rest of the input stays valid from the blood case, so the refusal is due to the sheet
    // alone.
    in.Sheet = sheet;
    EXPECT_FALSE(BuildReturnRateList(in, false, out));
  }
}

TEST_F(ReturnRatePage, MaleOnlyFiltersTheCustomerRecordOrTheWorkTable) {
  TFormReturnRate* p = MakeShown();
  ChooseText(p->ComboShop, QStringLiteral("全店合計"));
  // Index 0 is male only, stored as Sexuality 0. Over both shops that leaves c1-2 and c1-4 in
  // March.
  Choose(p->ComboSexuality, 0);
  TStringGrid* g = p->GridCustomerType;
  Select(g, MarchCol, Row(g, 99, 99));
  p->ButtonReturnCustomers->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-2", "1-4"}));
  const QStringList typed = ShownList()->Option()->GetSQL()->ToQStringList();
  // The customer type list filters the customer record, as the last condition of the whole
  // statement.
  EXPECT_EQ(typed.last(), QStringLiteral(" AND C.Sexuality=0"));
  EXPECT_TRUE(ShownList()->Memo.endsWith(QStringLiteral("男性")));

  p->PageMain->setCurrentWidget(p->SheetAge);
  Select(p->GridAge, MarchCol, Row(p->GridAge, 100, 1));
  p->ButtonReturnCustomers->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-2", "1-4"}));
  const QString sql = ShownList()->Option()->GetSQL()->ToQStringList().join(u'\n');
  // On the age sheet the condition stands inside the bracketed part, on the work table's own
  // column, and the customer record is not filtered a second time. The line break before the
  // bracket is part of the comparison.
  EXPECT_TRUE(sql.contains(QStringLiteral("AND R1.Sexuality=0\n)"))) << sql.toStdString();
  EXPECT_FALSE(sql.contains(QStringLiteral("C.Sexuality")));
}

// Group 1 holds the named visits and group 2 the free ones. Kind 2 counts those who came back at
// all within the cycle, the kinds after it split these by how the next visit was made.
TEST_F(ReturnRatePage, TheNamedSheetListsByWhereTheNextVisitWent) {
  TFormReturnRate* p = MakeShown();
  p->PageMain->setCurrentWidget(p->SheetNamed);
  TStringGrid* g = p->GridNamed;
  // Free visits of March at shop 1: c1-2 (never again) and c1-3 (51 days, with staff 1
  // nominated, who served the visit): within 3ヶ月 c1-3 came back naming the same staff.
  Select(g, MarchCol, Row(g, 2, 3));
  p->ButtonReturnCustomers->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-3"}));
  EXPECT_TRUE(ShownList()->Memo.startsWith(QStringLiteral("2024年3月のフリー客のうち同じ担当者を指名で3ヶ月で戻ってきた顧客")));
  // Kind 2 starts from the block's visitors, kinds from 3 from its returners.
  Select(g, MarchCol, Row(g, 2, 2));
  p->ButtonLostCustomers->Click();
  // Visitors c1-2 and c1-3 less the returner c1-3.
  EXPECT_EQ(ListedKeys(), QStringList({"1-2"}));
  Select(g, MarchCol, Row(g, 2, 4));
  p->ButtonLostCustomers->Click();
  // No one falls in kind 4, so the whole starting set remains. It is c1-3 alone: c1-2 never came
  // back and so is not among the returners the kind starts from.
  EXPECT_EQ(ListedKeys(), QStringList({"1-3"}));
  // c1-1 named staff 1 on 3/10 and came back free on 4/05.
  Select(g, MarchCol, Row(g, 1, 5));
  p->ButtonReturnCustomers->Click();
  EXPECT_EQ(ListedKeys(), QStringList({"1-1"}));
  EXPECT_TRUE(ShownList()->Memo.startsWith(QStringLiteral("2024年3月の指名客のうちフリーで3ヶ月で戻ってきた顧客")));
  Select(g, MarchCol, Row(g, 1, 4));
  p->ButtonReturnCustomers->Click();
  EXPECT_TRUE(ListedKeys().isEmpty());
}

TEST_F(ReturnRatePage, TheHistogramIsAnAreaOfTenDayBuckets) {
  TFormReturnRate* p = MakeShown();
  p->PageMain->setCurrentWidget(p->SheetCycleGraph);
  QChart* chart = p->ChartCycle->chart();
  ASSERT_EQ(chart->series().size(), 1);
  auto* area = qobject_cast<QAreaSeries*>(chart->series().first());
  ASSERT_NE(area, nullptr);
  // Returns after 26 and 51 days: buckets 2 and 5, drawn up to bucket 6.
  const QList<QPointF> points = area->upperSeries()->points();
  ASSERT_EQ(points.size(), 7);
  EXPECT_EQ(points[2], QPointF(2, 1));
  EXPECT_EQ(points[5], QPointF(5, 1));
  EXPECT_EQ(points[6], QPointF(6, 0));
  // The label is the first day of the bucket, 5 times 10.
  EXPECT_EQ(p->CycleGraph().Points[5].Label, QStringLiteral("50"));
  // Unchecking the repeat customers leaves an empty histogram.
  p->CLBoxCustomerType->item(1)->setCheckState(Qt::Unchecked);
  // The series is fetched from the chart again, as the recount may have replaced the one held in
  // area. Two points remain even with nothing to draw.
  EXPECT_EQ(qobject_cast<QAreaSeries*>(chart->series().first())->upperSeries()->count(), 2);
}

// ---- the settings dialog -------------------------------------------------------------------------

TEST_F(ReturnRatePage, TheSettingsDialogDefaultsCancelAndTheStoredCycle) {
  TReturnRateConfigDlg* dlg = GetReturnRateConfigDlg();
  const auto iniText = [this] { return FromCp932(ReadBytes(F.File(QStringLiteral("Vesmar_J.ini")))); };
  // The whole text is kept, so the comparison after Cancel covers the complete file and not just
  // the two values chosen.
  const QString before = iniText();
  // Cancel: the choices made stay in the dialog.
  Dialogs.Push(FirstCycleInRed(mrCancel));
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(iniText(), before);
  // Cancel leaves the settings in memory as they were too, although the dialog itself keeps its
  // choices.
  EXPECT_EQ(Environment->ReturnRate.DefaultCycleID, -1);
  EXPECT_EQ(Environment->ReturnRate.FixedFontColor, clBlack);

  // 標準の設定: the last band, black and grey.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& c = static_cast<TReturnRateConfigDlg&>(d);
    c.ComboCycle->setCurrentIndex(0);
    c.ComboCycleChange();
    c.CBoxUnFixed->SetSelected(clBlue);
    c.CBoxUnFixedChange();
    // Resets both colours and the cycle after they were changed, so the defaults checked next
    // cannot be left over from the opening state.
    c.ButtonDef->Click();
    EXPECT_EQ(c.ComboCycle->currentText(), QStringLiteral("3ヶ月"));
    EXPECT_EQ(c.CBoxFixed->Selected(), clBlack);
    EXPECT_EQ(c.CBoxUnFixed->Selected(), clGray);
    // Picking a cycle after the reset replaces the default again: index 1 is the second entry,
    // cycle number 2, which OK then stores.
    c.ComboCycle->setCurrentIndex(1);
    c.ComboCycleChange();
    return int(mrOk);
  }));
  ASSERT_TRUE(dlg->Execute());
  EXPECT_EQ(Environment->ReturnRate.DefaultCycleID, 2);

  // The next start reads the cycle and opens the page on it.
  LoadInstallationSettings(F.Path());
  Environment->ApplicationKinds = TIntSet{akFront};
  EXPECT_EQ(Environment->ReturnRate.DefaultCycleID, 2);
  EXPECT_EQ(Make()->ComboCycle->currentText(), QStringLiteral("2ヶ月"));
  // A cycle chosen on the page is stored as well.
  Choose(Page->ComboCycle, 0);
  TIniFile ini(F.File(QStringLiteral("Vesmar_J.ini")));
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("ReturnRate"), QStringLiteral("DefaultCycleID"), 0), 1);
}

TEST_F(ReturnRatePage, AColourTextThatIsNoColourGivesItsDefault) {
  // Neither a colour name nor a hexadecimal number can be read from these two texts, and cycle 7
  // is not among the three of the master.
  WriteInstallation(F.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n[ReturnRate]\nFixedFontColor=ink\n"
                                             "UnFixedFontColor=$zz\nDefaultCycleID=7\n"));
  LoadInstallationSettings(F.Path());
  EXPECT_EQ(Environment->ReturnRate.FixedFontColor, clBlack);
  EXPECT_EQ(Environment->ReturnRate.UnFixedFontColor, clGray);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& c = static_cast<TReturnRateConfigDlg&>(d);
    // The checks run while the dialog is open, as its controls are filled for this opening.
    EXPECT_EQ(c.CBoxFixed->Selected(), clBlack);
    EXPECT_EQ(c.CBoxUnFixed->Selected(), clGray);
    EXPECT_EQ(c.ComboCycle->currentText(), QStringLiteral("3ヶ月")) << "an unknown cycle: the last band";
    return int(mrCancel);
  }));
  // The result is not looked at: the script above does the checking and then cancels.
  GetReturnRateConfigDlg()->Execute();
}

}  // namespace
}  // namespace vesmar::test
