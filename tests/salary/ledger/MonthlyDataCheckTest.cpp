// The chain's monthly input check: each enabled shop's staff count and total sales of the
// monthly targets month by month, a figure of 0 or none in the warning colour, a disabled
// shop left out; who manages and who is shop manager of which shops.
#include "salary/ledger/VesmarSalaryMonthlyDataCheckForNelva.h"

#include "salary/ledger/LedgerPagesFixture.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace vesmar::test {
namespace {

// Adds a third shop, which has no staff, to the two of the base fixture. Each test stores its data
// first and then calls Open, because the page reads targets and shop lists when its term is set.
// Data changed later shows only after another SetTransitionTerm or a RefreshPage.
class MonthlyDataCheckPage : public LedgerPagesFixture {
 protected:
  void SetUp() override {
    LedgerPagesFixture::SetUp();
    // release() gives up the unique_ptr's ownership, so nothing in this fixture deletes the shop
    // afterwards.
    ShopList->AddItem(TShop::NewWithID(3, QStringLiteral("店3")).release(), false);
  }
  // A shop's target row of one item.
  void AddTarget(int year, int month, int shop, int item, double value, int ownerType = 0) {
    // The value is bound twice, once for each value column, so a caller need not know which of the
    // two the page reads for an item. ownerType 0 makes the row a shop's target, 1 a staff
    // member's.
    Folder.Exec(QStringLiteral("INSERT INTO Target (Year, Month, OwnerType, OwnerID, ItemID, Value_Float, "
                               "Value_Currency) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {year, month, ownerType, shop, item, value, value});
  }
  // Keep registers the page for deletion in TearDown, so a test must not delete it.
  TFormMonthlyDataForNelva* Open(TDateTime first, TDateTime last) {
    TFormMonthlyDataForNelva* page = Keep(GetFormMonthlyDataForNelva());
    page->SetTransitionTerm(first, last);
    return page;
  }
};

TEST_F(MonthlyDataCheckPage, TheTwoFiguresOfEachEnabledShopMonthByMonth) {
  AddTarget(2024, 4, 1, 18, 3.5);
  AddTarget(2024, 4, 1, 13, 1200000);
  AddTarget(2024, 5, 1, 18, 0);  // entered as 0
  AddTarget(2024, 5, 1, 14, 50);  // another item
  // Were the owner type ignored, this row would fill shop 1's May sales with 800,000; the cell is
  // expected empty.
  AddTarget(2024, 5, 1, 13, 800000, 1);  // a staff member's target of that ID
  AddTarget(2024, 4, 2, 18, 4);
  AddTarget(2024, 5, 3, 13, 1);
  ShopList->FindByID(2)->SetEnabled(false);

  TFormMonthlyDataForNelva* page = Open(EncodeDate(2024, 4, 1), EncodeDate(2024, 5, 1));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Text(page->Caption()), "月次入力データ確認");
  EXPECT_EQ(Text(page->Title()), "月次データ 2024年4月～2024年5月");
  EXPECT_EQ(Lines(Row(g, 0)), Lines({"", "", "4月", "5月"}));
  // The heading's object slot holds a number cast to a pointer, year * 100 + month: 2024 * 100 + 4
  // = 202404. It must not be dereferenced or deleted.
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(g->Objects(2, 0)), 202404);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(g->Objects(3, 0)), 202405);
  ASSERT_EQ(g->RowCount(), 5) << "two rows for shops 1 and 3, none for the disabled shop 2";
  // A stored 0 is shown as "0.0 人" and a missing row as an empty cell, yet CellEntered is false
  // for both.
  EXPECT_EQ(Lines(Row(g, 1)), Lines({"店1", "スタッフ数", "3.5 人", "0.0 人"}));
  EXPECT_EQ(Lines(Row(g, 2)), Lines({"", "総売上", "1,200,000", ""}));
  EXPECT_EQ(Lines(Row(g, 3)), Lines({"店3", "スタッフ数", "", ""}));
  EXPECT_EQ(Lines(Row(g, 4)), Lines({"", "総売上", "", "1"}));
  const struct {
    int Col, Row;
    bool Entered;
  } flags[] = {{2, 1, true}, {3, 1, false}, {2, 2, true}, {3, 2, false}, {2, 3, false}, {3, 4, true}};
  for (const auto& f : flags) EXPECT_EQ(page->CellEntered(f.Col, f.Row), f.Entered) << f.Col << "," << f.Row;
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->FixedCols(), 2);
  EXPECT_EQ(g->ColWidths(0), 120);
  EXPECT_EQ(g->ColWidths(1), 120);

  // A year, wider than the grid was: a column per month with its key; then one month: one
  // column.
  page->SetTransitionTerm(EncodeDate(2023, 6, 1), EncodeDate(2024, 5, 1));
  // Two fixed columns and twelve months make 14. Month n of the term, counted from 0, stands in
  // column 2 + n: December 2023 is n = 6, column 8, and April 2024 is n = 10, column 12.
  ASSERT_EQ(g->ColCount(), 14);
  EXPECT_EQ(Lines(Row(g, 0, 2)),
            Lines({"6月", "7月", "8月", "9月", "10月", "11月", "12月", "1月", "2月", "3月", "4月", "5月"}));
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(g->Objects(8, 0)), 202312);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(g->Objects(13, 0)), 202405);
  EXPECT_EQ(Text(g->Cells(12, 1)), "3.5 人");
  page->SetTransitionTerm(EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 1));
  EXPECT_EQ(Lines(Row(g, 0)), Lines({"", "", "5月"}));
  EXPECT_EQ(Lines(Row(g, 1)), Lines({"店1", "スタッフ数", "0.0 人"}));
}

TEST_F(MonthlyDataCheckPage, TheSheetsAndTheirColours) {
  AddTarget(2024, 4, 1, 18, 2);
  AddTarget(2024, 5, 1, 18, 0);
  TFormMonthlyDataForNelva* page = Open(EncodeDate(2024, 4, 1), EncodeDate(2024, 5, 1));
  QTabWidget* tabs = page->PageMain;
  EXPECT_EQ(tabs->currentWidget(), page->SheetTransition);
  EXPECT_EQ(tabs->indexOf(page->SheetTransition), 0);
  EXPECT_EQ(tabs->indexOf(page->SheetManager), 1);
  EXPECT_EQ(tabs->indexOf(page->SheetCaptain), 2);
  EXPECT_EQ(Text(tabs->tabText(0) + u',' + tabs->tabText(1) + u',' + tabs->tabText(2)), "月次データ,マネージャ情報,店長情報");
  EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(page->SheetTotal)));
  EXPECT_TRUE(page->PanelTool->isHidden());
  EXPECT_TRUE(page->ButtonPrint->isHidden());
  EXPECT_TRUE(page->ButtonExport->isHidden());
  EXPECT_FALSE(ReadBytes(Folder.Path() + QStringLiteral("/Vesmar_J.ini")).contains("FormMonthlyDataForNelva"))
      << "hiding the tax display stores nothing";

  TStringGrid* g = page->GridData;
  // The current cell is fixed before painting because it changes colours: its column heading and
  // its shop cell take FF9A9A instead of FFB9B9, and the cell itself 3EBBFF. The cells expected
  // with "-" have no text.
  g->SetRow(1);
  g->SetCol(2);
  const struct {
    int Col, Row;
    const char* Painted;
  } cells[] = {{0, 0, "FFB9B9 -"}, {2, 0, "FF9A9A C"}, {3, 0, "FFB9B9 C"}, {0, 1, "FF9A9A L"}, {0, 3, "FFB9B9 L"},
               {1, 2, "FFD0D0 L"}, {2, 1, "3EBBFF R"}, {3, 1, "B3B8FD R"}, {2, 2, "B3B8FD -"}, {2, 3, "B3B8FD -"}};
  for (const auto& c : cells) EXPECT_EQ(Text(PaintedCell(g, c.Col, c.Row)), c.Painted) << c.Col << "," << c.Row;
  // With the cursor gone, the entered April figure turns white. The May 0 now shows the current
  // colour, which wins over the warning colour.
  g->SetCol(3);
  EXPECT_EQ(Text(PaintedCell(g, 2, 1)), "FFFFFF R") << "entered and not current";
  EXPECT_EQ(Text(PaintedCell(g, 3, 1)), "3EBBFF R");

  // A shop's second row reaches 2 pixels over the line above.
  QImage image(60, 24, QImage::Format_RGB32);
  // Black marks what the handler leaves untouched. The cell starts at y = 4, so painting must
  // reach y = 2 and leave y = 1 black.
  image.fill(Qt::black);
  {
    QPainter painter(&image);
    g->OnDrawCell(g, painter, 0, 2, QRect(0, 4, 60, 18), TGridDrawState{});
  }
  // The mask drops the alpha byte, leaving only RGB to compare.
  EXPECT_EQ(image.pixel(5, 2) & 0xFFFFFF, ToQColor(clGridHeaderLight).rgb() & 0xFFFFFF);
  EXPECT_EQ(image.pixel(5, 1) & 0xFFFFFF, 0u);
}

TEST_F(MonthlyDataCheckPage, WhoManagesWhichShops) {
  TShop* one = ShopList->FindByID(1);
  TShop* three = ShopList->FindByID(3);
  Folder.Staff(1)->ManagedShops()->AddItem(one, false);
  Folder.Staff(1)->ManagedShops()->AddItem(three, false);
  Folder.Staff(4)->ManagedShops()->AddItem(three, false);
  Folder.Staff(2)->CaptainShops()->AddItem(one, false);
  TFormMonthlyDataForNelva* page = Open(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 1));

  TStringGrid* m = page->GridManager;
  // The grid has three columns plus the largest number of shops one member has: 3 + 2 = 5 here, 3
  // + 1 = 4 for the captains and 3 when nobody manages a shop. The last column therefore stays
  // empty.
  EXPECT_EQ(Lines(Row(m, 0)), Lines({"スタッフID", "名前", "", "", ""}));
  EXPECT_EQ(Lines(Row(m, 1)), Lines({"1", "担当 1", "店1", "店3", ""}));
  EXPECT_EQ(Lines(Row(m, 2)), Lines({"4", "担当 4", "店3", "", ""}));
  EXPECT_EQ(m->RowCount(), 3) << "members without managed shops are not listed";
  EXPECT_EQ(m->FixedCols(), 2);
  EXPECT_EQ(m->FixedRows(), 1);
  EXPECT_EQ(m->ColWidths(2), 120);
  const struct {
    int Col, Row;
    const char* Painted;
  } cells[] = {{0, 0, "FF9A9A C"}, {0, 1, "FFB9B9 R"}, {1, 1, "FFD0D0 L"}, {2, 1, "FFFFFF L"}};
  for (const auto& c : cells) EXPECT_EQ(Text(PaintedCell(m, c.Col, c.Row)), c.Painted) << c.Col << "," << c.Row;

  TStringGrid* c = page->GridCaptain;
  EXPECT_EQ(Lines(Row(c, 1)), Lines({"2", "担当 2", "店1", ""}));
  EXPECT_EQ(c->RowCount(), 2);

  // Nobody in charge: the heading alone, three columns.
  for (int id : {1, 4}) Folder.Staff(id)->ManagedShops()->Clear();
  // m was fetched before this call and is read after it, so the refresh has to refill the same
  // grid object rather than replace it.
  page->RefreshPage();
  EXPECT_EQ(m->ColCount(), 3);
  // One empty row remains below the fixed heading row.
  EXPECT_EQ(m->RowCount(), 2);
  EXPECT_EQ(Row(m, 1).join(QString()), QString());
}

}  // namespace
}  // namespace vesmar::test
