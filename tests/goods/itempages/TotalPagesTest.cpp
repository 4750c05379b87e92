// The item totals pages on a data folder loaded by the master-data module, on the offscreen
// platform: the in/out totals (slip sales, rows left out of money totals, subtotal and grand
// total, the kept box) and their print and CSV, the item search (its conditions, the rows it
// finds, marking, a bulk price), the inventory totals (listed items, kinds, stock date,
// details, the settings dialog) and their print (scaling, pages).
#include "ItemPagesFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "goods/totals/VesmarItemTotal2Fm.h"
#include "goods/totals/VesmarItemTotal2PrintFm.h"
#include "goods/totals/VesmarItemTotalConfigDlg.h"
#include "goods/totals/VesmarItemTotalFm.h"
#include "goods/totals/VesmarItemTotalPrintDlg.h"
#include "goods/totals/VesmarItemTotalPrintFm.h"
#include "goods/items/VesmarItemInfoDlg.h"
#include "goods/items/VesmarItemListPrintFm.h"
#include "goods/totals/VesmarSearchItemFm.h"
#include "platform/rtl/Cp932.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/ListDialog.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>

namespace vesmar::test {
namespace {

// The fixtures fix the clock at this day plus 0.5, which is noon, and most open their pages on May
// 2024. A row dated TotalDay therefore lies inside the period and not in the future; rows meant to
// fall outside it use April or June dates.
const TDateTime TotalDay = EncodeDate(2024, 5, 10);

// Page 0 reads the whole PDF. A positive page is passed both as the first and the last page, so
// only that page's text comes back. The closing "-" sends the text to standard output, where
// RunProgram collects it, and -layout keeps cells of one printed line together.
QString TotalPdfText(const QString& pdf, int page = 0) {
  QStringList args{F("-layout")};
  if (page > 0) args << F("-f") << QString::number(page) << F("-l") << QString::number(page);
  return QString::fromUtf8(RunProgram(F("pdftotext"), args << pdf << F("-")).Out);
}

// Takes the count from pdfinfo's "Pages:" line. When that line is missing, for instance because
// the program printed nothing, the result is -1, which matches none of the expected page counts.
int TotalPdfPages(const QString& pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression(F("Pages:\\s+(\\d+)")).match(QString::fromUtf8(RunProgram(F("pdfinfo"), {pdf}).Out));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A stock row of a shop with its money (unit money x count), as the goods module writes it.
void TotalRow(const TItemPagesFolder& f, int shop, int stockID, int item, TDateTime day, int in, int out,
              int inKind = 0, int outKind = 0, double unit = 10, bool ignoreTotal = false,
              const QVariant& slip = QVariant()) {
  // An ignored row keeps its counts but stores 0 for both money totals; else the money is count
  // times unit, so 6 taken in at 90 stores 540. A default slip is an invalid QVariant, meaning no
  // slip. The parameters follow the column list, not the order of the function's arguments, so a
  // new column must be added in both places.
  f.F.Exec(F("INSERT INTO Stock (ShopID, StockID, ItemID, Status, \"Date\", InCount, OutCount, IgnoreTotal, SlipID, "
             "InKind, OutKind, UnitMoney, TotalIn, TotalOut) VALUES (?,?,?,0,?,?,?,?,?,?,?,?,?,?)"),
           {shop, stockID, item, day, in, out, ignoreTotal ? 1 : 0, slip, inKind, outKind, unit,
            ignoreTotal ? 0.0 : in * unit, ignoreTotal ? 0.0 : out * unit});
}

// Writes the slip line alone, always for shop 1. No stock row comes with it, so a test that needs
// the matching movement adds a TotalRow with the same slip number.
void TotalSale(const TItemPagesFolder& f, int slip, int item, TDateTime day, int count, double sales) {
  f.F.Exec(F("INSERT INTO Slip_I (ShopID, SlipID, \"Date\", ItemID, \"Count\", SalesWithoutTax) VALUES (1,?,?,?,?,?)"),
           {slip, day, item, count, sales});
}

// fromRow skips the headings: 1 for a grid with one heading row, 2 for the inventory grid with its
// two, 0 for the whole column. The texts come back in row order, empty cells included.
QStringList GridColumn(TStringGrid* grid, int col, int fromRow) {
  QStringList texts;
  for (int r = fromRow; r < grid->RowCount(); ++r) texts << grid->Cells(col, r);
  return texts;
}

// ---------------------------------------------------------------- the in/out totals

class ItemTotalTest : public ::testing::Test {
 protected:
  ItemTotalTest() : clock(TotalDay + 0.5) {}
  // Creates the page and gives it shop 1 and May 2024. Tests put their stock rows in first, so
  // that the figures are already in the tables when the page is filled.
  TFormItemTotal* Open() {
    page = CreateChildPage<TFormItemTotal>();
    page->SetShop(ShopList->FindByID(1));
    page->SetMonth(2024, 5);
    return page;
  }
  // The body runs before the members are destroyed, so the page goes while the folder and the
  // fixed clock still exist. A null page is fine here, as deleting a null pointer does nothing.
  ~ItemTotalTest() override { delete page; }
  TItemPagesFolder f;
  FixedClock clock;
  TFormItemTotal* page = nullptr;
};

// Slip sales count only with "店販を含める"; the box is kept in the INI file.
TEST_F(ItemTotalTest, SlipSalesOnlyWithTheBoxAndTheBoxKept) {
  // Item 1 goes out twice at 10 each with out kind 1 and slip 77, which makes it a counter sale
  // worth 20.
  TotalRow(f, 1, 1, 1, TotalDay, 0, 2, 0, 1, 10, false, 77);
  Open();
  ASSERT_FALSE(page->CBoxIncludeSale->isChecked());
  EXPECT_EQ(page->RowMovement(1), nullptr);
  // Without any movement the grid still has two rows, the heading and one blank row. The row count
  // alone can't tell an empty list from a list of one item, hence the check of RowMovement above.
  EXPECT_EQ(page->GridItem->RowCount(), 2);
  page->CBoxIncludeSale->click();
  ASSERT_NE(page->RowMovement(1), nullptr);
  EXPECT_EQ(page->GridItem->Cells(0, 1), F("1"));
  EXPECT_EQ(page->GridItem->Cells(5, 1), F("2"));
  EXPECT_EQ(page->GridItem->Cells(6, 1), F("20"));
  // Reading into a fresh object shows that the click itself stored the state; the environment in
  // memory would show the new value even if nothing had been written.
  TVesmarEnvironment reread;
  LoadEnvironment(reread);
  EXPECT_TRUE(reread.ItemTotal.IncludeSales);
  delete page;
  // Cleared because the fixture's destructor deletes page as well; a pointer left behind here
  // would be deleted twice if Open stopped before setting a new one.
  page = nullptr;
  Open();
  EXPECT_TRUE(page->CBoxIncludeSale->isChecked()) << "a new page reads the kept state";
}

// Rows left out of money totals count nowhere; the subtotal covers the shown rows, the grand
// total every item of the period; the supplier view lists the supplier's items.
TEST_F(ItemTotalTest, SubtotalGrandTotalAndTheIgnoredRow) {
  TotalRow(f, 1, 1, 1, TotalDay, 3, 0);
  TotalRow(f, 1, 2, 1, TotalDay, 0, 1);
  TotalRow(f, 1, 3, 2, TotalDay, 5, 0, 0, 0, 10, true);
  // Item 9 belongs to another category and supplier than item 1. It is missing from the first
  // tab's rows and subtotal but still enters the grand total.
  TotalRow(f, 1, 4, 9, TotalDay, 1234, 0);
  TotalRow(f, 1, 5, 3, EncodeDate(2024, 4, 30), 7, 0);  // before the period
  Open();
  EXPECT_EQ(GridColumn(page->GridItem, 0, 1), QStringList{F("1")}) << "item 2's only row is left out";
  EXPECT_EQ(page->GridItem->Cells(3, 1), F("3"));
  EXPECT_EQ(page->GridItem->Cells(4, 1), F("30"));
  EXPECT_EQ(page->LabelTotal->text(), ItemTotalLine(3, F("30"), 1, F("10"), true));
  // The line above compares the label with the helper that formats it; this literal pins the
  // padding and spacing too, so a change in the helper itself does not go unnoticed.
  EXPECT_EQ(page->LabelTotal->text(), U("入庫数     3  入庫金額 30           出庫数     1  出庫金額 10     "));
  // In count 3 + 1234 = 1237 and in money 30 + 12,340 = 12,370. The ignored 5 of item 2 and the 7
  // of 30 April are in neither figure.
  EXPECT_EQ(page->LabelAllTotal->text(), U(" 合計：入庫数 1237  入庫金額 12,370    出庫数    1  出庫金額 10     "));
  page->RadioSupplier->click();
  EXPECT_EQ(page->TabsMain->tabText(page->TabsMain->currentIndex()), U("美容商事"));
  EXPECT_EQ(GridColumn(page->GridItem, 0, 1), QStringList{F("1")});
  // Changing the tab is enough to refill the grid; no other call is made before the rows are read.
  page->TabsMain->setCurrentIndex(1);
  EXPECT_EQ(GridColumn(page->GridItem, 0, 1), QStringList{F("9")});
  EXPECT_EQ(page->GridItem->Cells(3, 1), F("1,234"));
}

// ---------------------------------------------------------------- its print

class ItemTotalPrintTest : public ::testing::Test {
 protected:
  ItemTotalPrintTest() : clock(TotalDay + 0.5), source(true) {}
  // Builds a totals row by hand instead of from stock rows. Its ID is set to the item's ID, which
  // is why the tests can read Rows() as item IDs. The money is given apart from the count, so 7
  // pieces can carry 12,345. The list receives the released pointer, and the cast back holds
  // because the object was created as this type.
  TVesmarStockHistory* Add(TVesmarMenuItem* item, int in, double inMoney) {
    auto m = TVesmarStockHistory::New();
    m->SetAutoMoney(false);
    m->SetID(item->ID());
    m->SetItem(item);
    m->InCount = in;
    m->SetInMoney(Currency(inMoney));
    return static_cast<TVesmarStockHistory*>(source.AddItem(m.release(), false));
  }
  // The report was constructed with a pointer to this printer, so format and file name have to be
  // set before report.Print(). The file name is fixed: a second call in one test writes to the
  // same PDF.
  QString Print(TFormItemTotalPrint& report) {
    const QString pdf = tmp.File(F("totals.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    report.Print();
    return pdf;
  }
  // Offers every group of the chosen kind: 1 takes all categories, 2 all suppliers, and 0 leaves
  // the list empty. The list is cleared first so that repeated calls don't add groups twice.
  // BuildRows comes last because it works from Grouping, Groups and Source as they stand at that
  // moment.
  void Groups(TFormItemTotalPrint& report, int grouping) {
    report.Grouping = grouping;
    report.Groups.Clear();
    if (grouping == 1)
      for (TVesmarCategory* c : *ItemCategoryList) report.Groups.AddObject(c->GetCaption(), c);
    if (grouping == 2)
      for (TSupplier* s : *SupplierList) report.Groups.AddObject(s->GetCaption(), s);
    report.Source = &source;
    report.BuildRows();
  }
  TItemPagesFolder f;
  FixedClock clock;
  TVesmarStockHistoryList source;
  TempFolder tmp;
  QPrinter printer{QPrinter::HighResolution};
};

// By supplier with the suppliers' items interleaved in ID order: each supplier heads once.
TEST_F(ItemTotalPrintTest, EachSupplierOnceWithAllItsItems) {
  // Stops the test when the tool is missing. Without this the PDF text would be empty, and the
  // check further down that a text is absent would pass without meaning anything.
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  Add(f.Item(1), 1, 10);
  Add(f.Item(9), 2, 20);
  Add(f.Item(2), 3, 30);
  Add(f.Item(10), 4, 40);
  TFormItemTotalPrint report(&printer);
  report.Init();
  report.Memo = U("五月の集計");
  Groups(report, 2);
  const auto pages = report.LayOutPages();
  ASSERT_EQ(pages.size(), 1u);
  QStringList lines;
  // A heading line carries a caption and an item line carries a row, so Row is read only when
  // Heading is false. The brackets keep the two apart in the list compared below.
  for (const auto& line : pages[0]) lines << (line.Heading ? F("[") + line.Caption + F("]") : QString::number(line.Row->ID()));
  EXPECT_EQ(lines, (QStringList{U("[美容商事]"), F("1"), F("2"), U("[東京化粧品]"), F("9"), F("10")}));
  const QString pdf = Print(report);
  EXPECT_EQ(TotalPdfPages(pdf), 1);
  const QString text = TotalPdfText(pdf);
  // Grouped by supplier, the last column shows the category instead of the supplier, so the
  // supplier's name appears in its heading and nowhere else on the page.
  EXPECT_EQ(text.count(U("美容商事")), 1);
  EXPECT_TRUE(text.contains(U("五月の集計")));
  EXPECT_TRUE(text.contains(U("2024年5月10日（金）出力")));
  // The pattern allows half-width and full-width spaces between the two characters, since the
  // heading may be printed spaced out.
  EXPECT_TRUE(text.contains(QRegularExpression(U("分[\\s　]*類"))));
  EXPECT_TRUE(text.contains(U("合計")));
  // The four rows bring 10 + 20 + 30 + 40 = 100.
  EXPECT_TRUE(text.contains(F("100"))) << "the in money of all rows";
  EXPECT_FALSE(text.contains(GoodsPageFoot(1))) << "one page has no number";
}

// An item without category: left out by category, printed without grouping; the CSV.
TEST_F(ItemTotalPrintTest, AnItemWithoutCategoryAndTheCsv) {
  // This item is not in the folder's master data and gets neither category nor supplier. The test
  // keeps ownership and declares it before the report, so it outlives the report that reads it.
  auto loose = TVesmarMenuItem::NewWithKind(1);
  loose->SetID(50);
  loose->SetCaption(U("単品"));
  Add(loose.get(), 1, 5);
  Add(f.Item(2), 7, 12345);
  TFormItemTotalPrint report(&printer);
  report.Init();
  // Grouping 1 places a row under its item's category. Item 50 has none, so only item 2 is left
  // although the source holds two rows.
  Groups(report, 1);
  ASSERT_EQ(report.Rows()->Count(), 1);
  EXPECT_EQ(report.Rows()->GetItem(0)->ID(), 2);
  Groups(report, 0);
  ASSERT_EQ(report.Rows()->Count(), 2);
  EXPECT_EQ(report.Rows()->GetItem(0)->ID(), 2) << "by item ID";
  // Without grouping the last printed column holds category and supplier joined by a space. With
  // grouping it holds only the one that is not already the heading.
  EXPECT_EQ(report.RowCells(report.Rows()->GetItem(0)).last(), U("シャンプー 美容商事"));
  EXPECT_EQ(report.RowCells(report.Rows()->GetItem(1)).last(), QString()) << "neither category nor supplier";
  const QString csv = tmp.File(F("totals.csv"));
  // 0 is the success result. The export works on the rows last built, here those without grouping,
  // so item 50 is in the file.
  ASSERT_EQ(report.ExportCsv(csv), 0);
  QFile file(csv);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Compared as raw bytes, which pins the CP932 encoding, the CRLF line ends and the quoting: only
  // the value with a thousands separator is quoted. Category and supplier are two fields here,
  // unlike the joined printed column, and item 50 leaves both empty.
  EXPECT_EQ(file.readAll(), ToCp932(U("商品ID,商品名,入庫数,入庫金額,出庫数,出庫金額,分類,仕入先\r\n"
                                       "2,商品2,7,\"12,345\",0,0,シャンプー,美容商事\r\n"
                                       "50,単品,1,5,0,0,,\r\n")));
}

// The order of the rows by grouping, only the ticked groups, and what the last column holds.
TEST_F(ItemTotalPrintTest, TheOrderTheTickedGroupsAndTheLastColumn) {
  Add(f.Item(9), 1, 10);
  Add(f.Item(10), 2, 20);
  Add(f.Item(1), 3, 30);
  TFormItemTotalPrint report(&printer);
  report.Init();
  // Reads the rows anew at each call, so the same lambda serves after every BuildRows.
  auto ids = [&report] {
    QList<int> list;
    for (TVesmarStockHistory* m : *report.Rows()) list << m->ID();
    return list;
  };
  Groups(report, 0);
  EXPECT_EQ(ids(), (QList<int>{1, 9, 10}));
  Groups(report, 1);
  // The rows were added as 9, 10, 1. Item 1 comes first here because its category is ahead of that
  // of 9 and 10; within a category the order is by ID again.
  EXPECT_EQ(ids(), (QList<int>{1, 9, 10}));
  EXPECT_EQ(report.RowCells(report.Rows()->GetItem(0)).last(), U("美容商事"));
  Groups(report, 2);
  EXPECT_EQ(ids(), (QList<int>{1, 9, 10}));
  EXPECT_EQ(report.RowCells(report.Rows()->GetItem(1)).last(), U("トリートメント"));
  report.Groups.Clear();
  // Replaces the full supplier list by one entry, as if only that box had been ticked. Grouping
  // stays 2 from the call before, and BuildRows has to run again before Rows() follows.
  report.Groups.AddObject(U("東京化粧品"), SupplierList->FindByID(6));
  report.BuildRows();
  EXPECT_EQ(ids(), (QList<int>{9, 10})) << "the ticked supplier only";
  const auto pages = report.LayOutPages();
  ASSERT_EQ(pages.size(), 1u);
  // One heading and the two items of that supplier.
  ASSERT_EQ(pages[0].size(), 3u);
  EXPECT_TRUE(pages[0][0].Heading);
  EXPECT_EQ(pages[0][0].Caption, U("東京化粧品"));
  report.Groups.Clear();
  report.BuildRows();
  // An empty group list gives no rows as long as a grouping is set. With grouping 0 the list is
  // also empty, yet all rows are printed, so the two cases must not be mixed up.
  EXPECT_TRUE(ids().isEmpty()) << "no group ticked";
}

// The dialog: 分類なし empties the group list; every category is offered.
TEST_F(ItemTotalPrintTest, TheDialogsGroupsAndMemo) {
  f.Category(11)->SetEnabled(false);
  // The dialog writes into the shared report form returned by FormItemTotalPrint(), not into a
  // report of this test. Nothing is checked there until ApplyOptions has copied the choices over.
  TItemTotalPrintDlg* dlg = ItemTotalPrintDlg();
  dlg->SetMemo(U("題"));
  EXPECT_EQ(dlg->CLBoxCategory->count(), 2) << "a category no longer offered is listed";
  dlg->RadioNone->click();
  EXPECT_EQ(dlg->CLBoxCategory->count(), 0);
  EXPECT_FALSE(dlg->CLBoxCategory->isEnabled());
  dlg->ApplyOptions();
  EXPECT_EQ(FormItemTotalPrint()->Memo, U("題"));
  EXPECT_EQ(FormItemTotalPrint()->Grouping, 0);
}

// ---------------------------------------------------------------- the item search

TEST(SearchItemStatementTest, TheWhereOfEachCondition) {
  // In and Out are the condition codes that SearchItemWhere takes. For types 0 to 3 they are what
  // SearchItemConditions must deliver; for type 4 they are fed in directly, as the two combos
  // would do.
  struct TCase {
    int Type, In, Out;
    const char* Where;
  };
  // In code 0 sets no condition, 1 wants something taken in, 2 wants nothing taken in. Out code 1
  // wants neither use nor sale, 2 either of them, 3 use without sale, 4 sale without use.
  // "Nothing" is written as <=0 or NULL because an item without any row has no figure in the outer
  // join, and a plain <=0 would drop it.
  const TCase cases[] = {
      {0, 2, 1, "WHERE (I.InCount<=0 OR I.InCount IS NULL) AND ( (O.OutCount<=0 OR O.OutCount IS NULL) AND "
                "(S.ItemCount<=0 OR S.ItemCount IS NULL) )"},
      {1, 1, 1, "WHERE (I.InCount>0) AND ( (O.OutCount<=0 OR O.OutCount IS NULL) AND (S.ItemCount<=0 OR S.ItemCount IS NULL) )"},
      {2, 0, 1, "WHERE ( (O.OutCount<=0 OR O.OutCount IS NULL) AND (S.ItemCount<=0 OR S.ItemCount IS NULL) )"},
      {3, 0, 4, "WHERE ( ( O.OutCount<=0 OR O.OutCount IS NULL ) AND S.ItemCount>0)"},
      {4, 0, 0, ""},
      {4, 1, 0, "WHERE (I.InCount>0)"},
      {4, 0, 2, "WHERE ( O.OutCount>0 OR S.ItemCount>0 )"},
      {4, 2, 3, "WHERE (I.InCount<=0 OR I.InCount IS NULL) AND ( O.OutCount>0 AND ( S.ItemCount<=0 OR S.ItemCount IS NULL) )"},
  };
  for (const TCase& c : cases) {
    // For types below 4 both start at -1, a value no case expects, so a type that leaves one of
    // them unset fails. For type 4 the numbers of the case go straight to the WHERE.
    int in = c.In, out = c.Out;
    if (c.Type < 4) {
      in = out = -1;
      SearchItemConditions(c.Type, in, out);
      EXPECT_EQ(in, c.In) << c.Type;
      EXPECT_EQ(out, c.Out) << c.Type;
    }
    EXPECT_EQ(SearchItemWhere(in, out), QString::fromLatin1(c.Where)) << c.Type << " " << c.In << " " << c.Out;
  }
  for (int type : {-1, 4, 5}) {
    // 9 is no code used by the cases above. Finding it unchanged shows that the function leaves
    // both arguments alone for a type outside 0 to 3.
    int in = 9, out = 9;
    SearchItemConditions(type, in, out);
    EXPECT_EQ(in, 9) << type << ": その他 takes the two combos";
    EXPECT_EQ(out, 9) << type;
  }
  // With both codes 0 the WHERE line is empty, which leaves the blank line between FROM and ORDER
  // BY.
  EXPECT_TRUE(SearchItemStatement(0, 0).endsWith(F("FROM \"Menu_I.db\" M\r\n\r\nORDER BY M.CategoryID,M.SortIndex")));
}

// Prepares one movement pattern for each search condition and opens the search page on shop 1 and
// May 2024. Items 3, 9 and 10 stay without stock rows on purpose: they are the items with no
// record, shown with "-" as their stock.
class SearchItemTest : public ::testing::Test {
 protected:
  SearchItemTest() : clock(TotalDay + 0.5) {
    // Item 1 sold at the counter, 2 used in the shop, 4 taken in, 7 in and out before the
    // period (stock 0), 8 taken in before (stock 3); 5 disabled in the master, 6 for the shop.
    TotalSale(f, 1, 1, TotalDay, 2, 2000);
    // Slip 1 ties this movement to the slip line above. The sale is found through the slip line;
    // out kind 1 is not among the kinds the search counts as use.
    TotalRow(f, 1, 1, 1, TotalDay, 0, 2, 0, 1, 10, false, 1);
    TotalRow(f, 1, 2, 2, TotalDay, 0, 1, 0, 0);
    TotalRow(f, 1, 3, 4, TotalDay, 5, 0);
    TotalRow(f, 1, 4, 7, EncodeDate(2024, 4, 2), 2, 0);
    TotalRow(f, 1, 5, 7, EncodeDate(2024, 4, 3), 0, 2);
    TotalRow(f, 1, 6, 8, EncodeDate(2024, 4, 2), 3, 0);
    f.F.Exec(F("UPDATE Menu_I SET Status = 1 WHERE ItemID = 5"));
    f.F.Exec(F("UPDATE Menu_IS SET Status = 1 WHERE ItemID = 6"));
    // The folder's item list is in memory already, so the change made in the table has to be
    // repeated on the loaded object. Item 6 is switched off in the shop's own table only.
    f.Item(5)->SetEnabled(false);
    page = CreateChildPage<TFormSearchItem>();
    page->SetShop(ShopList->FindByID(1));
    page->SetMonth(2024, 5);
  }
  ~SearchItemTest() override { delete page; }
  // Sets the controls, calls the search handler directly and returns the item IDs from column 1 in
  // grid order. Rows without an item behind them are skipped, so an empty result gives an empty
  // list in spite of a blank row.
  QStringList Run(int type, bool existOnly = false) {
    page->ComboSearchType->setCurrentIndex(type);
    page->CBoxExistOnly->setChecked(existOnly);
    page->ButtonRunClick();
    QStringList ids;
    for (int r = 1; r < page->GridData->RowCount(); ++r)
      if (page->RowItem(r)) ids << page->GridData->Cells(1, r);
    return ids;
  }
  TItemPagesFolder f;
  FixedClock clock;
  TFormSearchItem* page = nullptr;
};

// Each expected list follows from the fixture's rows. Items 5 and 6 never appear, as one is
// disabled in the master and the other for this shop.
TEST_F(SearchItemTest, TheRowsEachConditionFinds) {
  EXPECT_FALSE(page->GridData->isVisible() && !page->LabelNoSearch->isVisible());
  EXPECT_FALSE(page->ButtonSelectAll->isEnabled());
  EXPECT_EQ(page->ComboSearchType->currentIndex(), 0);
  // isHidden asks for the panel's own state, so the answer doesn't depend on whether the page
  // itself is shown.
  EXPECT_TRUE(page->PanelInoutOption->isHidden());
  // Item 1 falls out for its sale and item 2 for its use. Item 7 stays, because its 2 pieces went
  // out in April, before the period.
  EXPECT_EQ(Run(2), (QStringList{F("3"), F("4"), F("7"), F("8"), F("9"), F("10")})) << "出庫していない";
  EXPECT_TRUE(page->ButtonSelectAll->isEnabled());
  EXPECT_EQ(Run(3), QStringList{F("1")}) << "店販がある";
  // Compared with the search before last, item 4 is gone too, because 5 pieces of it were taken in
  // during May.
  EXPECT_EQ(Run(0), (QStringList{F("3"), F("7"), F("8"), F("9"), F("10")})) << "全く入出庫していない";
  // Item 7 has rows but its stock is 2 - 2 = 0, and items 3, 9 and 10 have no record at all. Only
  // item 8 with 3 pieces remains.
  EXPECT_EQ(Run(0, true), QStringList{F("8")}) << "stock 0 and no record left out";
  EXPECT_EQ(page->GridData->Cells(7, 1), F("3"));
  Run(0);
  EXPECT_EQ(page->GridData->Cells(7, 1), F("-")) << "item 3 has no stock record";
  EXPECT_EQ(page->GridData->Cells(8, 1), U("メモ3"));
  EXPECT_EQ(page->GridData->Cells(3, 1), F("300"));
  // The category is written on the first row of its group only: items 3, 7 and 8 share one name,
  // items 9 and 10 the next.
  EXPECT_EQ(GridColumn(page->GridData, 0, 1), (QStringList{U("シャンプー"), F(""), F(""), U("トリートメント"), F("")}));
  page->ComboSearchType->setCurrentIndex(4);
  // The change handler is called by hand so that the panel with the two combos appears.
  page->ComboSearchTypeChange();
  EXPECT_FALSE(page->PanelInoutOption->isHidden());
  // In code 1 with out code 0 asks for items taken in, whatever went out. Items 7 and 8 were taken
  // in during April, so item 4 is alone below the heading.
  page->ComboInType->setCurrentIndex(1);
  page->ComboOutType->setCurrentIndex(0);
  page->ButtonRunClick();
  EXPECT_EQ(page->GridData->Cells(1, 1), F("4")) << "入庫している";
  EXPECT_EQ(page->GridData->RowCount(), 2);
}

// The search's figures of each item are those of the item totals' work tables joined to the
// items, for every condition: the shop range, the period's days, ignored rows and the kinds
// (in 0 to 3, out 0 and 2 to 5) as the tables have them.
TEST_F(SearchItemTest, TheFiguresOfEveryConditionAreThoseOfTheWorkTables) {
  TotalRow(f, 2, 7, 3, TotalDay, 4, 0);                  // another shop
  TotalRow(f, 1, 8, 9, TotalDay, 6, 1, 0, 0, 10, true);  // left out of the totals
  TotalRow(f, 1, 9, 10, TotalDay, 0, 3, 0, 1);           // an out kind the search does not count
  TotalRow(f, 1, 10, 10, TotalDay, 2, 0, 4);             // an in kind it does not count
  TotalRow(f, 1, 11, 8, EncodeDate(2024, 6, 1), 0, 5);   // the day after the period
  // Every counted kind on an item of its own, the first on the period's first day.
  TotalRow(f, 1, 12, 9, EncodeDate(2024, 5, 1), 1, 0, 1);
  TotalRow(f, 1, 13, 3, EncodeDate(2024, 5, 20), 2, 0, 2);
  TotalRow(f, 1, 14, 2, EncodeDate(2024, 5, 21), 3, 0, 3);
  TotalRow(f, 1, 15, 4, EncodeDate(2024, 5, 22), 0, 1, 0, 2);
  TotalRow(f, 1, 16, 7, EncodeDate(2024, 5, 22), 0, 2, 0, 3);
  TotalRow(f, 1, 17, 8, EncodeDate(2024, 5, 23), 0, 3, 0, 4);
  TotalRow(f, 1, 18, 6, EncodeDate(2024, 5, 23), 0, 4, 0, 5);
  f.F.Exec(F("INSERT INTO Slip_I (ShopID, SlipID, \"Date\", ItemID, \"Count\", SalesWithoutTax) VALUES (2,9,?,4,1,100)"),
           {TotalDay});
  // The end is the last day of the month here, whereas the statement's AFTER parameter is the
  // first day that no longer counts, 1 June. Both describe the same period.
  const TDateTime start = EncodeDate(2024, 5, 1), end = EncodeDate(2024, 5, 31);
  TDModuleItems* items = GetDModuleItems();
  // Fills the three ~StockTotal work tables that the joined statement below reads, so it must run
  // before the loop. The kinds passed are the ones the search statement is expected to count: in 0
  // to 3, out 0 and 2 to 5.
  items->BuildStockTotalsForKinds(1, 1, start, end, {0, 1, 2, 3}, {0, 1, 2, 3}, {0, 2, 3, 4, 5}, {0, 2, 3, 4, 5},
                                  {0, 2, 3, 4, 5},
                                  TDModuleItems::sttInCount | TDModuleItems::sttOutCount | TDModuleItems::sttItemSales);
  // Runs a statement and returns one text per item with its three figures. bind is true only for
  // the search statement, which has parameters; the joined one has none. Both use the shared
  // QueryFree, so it is closed before the new text is set and again after reading.
  const auto rows = [items](const QString& sql, bool bind) {
    TQuery& q = items->QueryFree;
    q.Close();
    q.SetSQLText(sql);
    if (bind) {
      q.ParamByName(F("STARTSHOPID")).SetAsInteger(1);
      q.ParamByName(F("ENDSHOPID")).SetAsInteger(1);
      q.ParamByName(F("START")).SetAsDateTime(EncodeDate(2024, 5, 1));
      q.ParamByName(F("AFTER")).SetAsDateTime(EncodeDate(2024, 6, 1));
    }
    q.Open();
    QStringList out;
    const auto text = [&q](const char* name) {
      const TField& field = q.FieldByName(QLatin1String(name));
      // NULL becomes "-" to keep it apart from a figure of 0. The two statements must agree on a
      // missing figure as well.
      return field.IsNull() ? F("-") : field.AsString();
    };
    for (; !q.Eof(); q.Next())
      out << text("ItemID") + u'|' + text("InCount") + u'|' + text("OutCount") + u'|' + text("SalesCount");
    q.Close();
    return out;
  };
  // Three in codes by five out codes give fifteen pairs, including those that none of the fixed
  // search types uses.
  for (int in = 0; in <= 2; ++in)
    for (int out = 0; out <= 4; ++out) {
      // Serves as the reference. It takes the same WHERE text as the search, so a difference can
      // only come from how the figures are gathered.
      const QString joined =
          F("SELECT M.*,I.InCount ,O.OutCount,S.ItemCount AS SalesCount\r\nFROM \"Menu_I.db\" M\r\n"
            "LEFT OUTER JOIN \"~StockTotal_InCount.db\" I ON M.ItemID=I.ItemID\r\n"
            "LEFT OUTER JOIN \"~StockTotal_OutCount.db\" O ON M.ItemID=O.ItemID\r\n"
            "LEFT OUTER JOIN \"~StockTotal_ItemSales.db\" S ON M.ItemID=S.ItemID\r\n%1\r\n"
            "ORDER BY M.CategoryID,M.SortIndex")
              .arg(SearchItemWhere(in, out));
      const QStringList expected = rows(joined, false);
      EXPECT_EQ(rows(SearchItemStatement(in, out), true), expected) << in << " " << out;
      if (in == 0 && out == 0) {
        // Guards against two empty results passing as equal. Ten is the whole item master: the
        // statement does not filter on the status, so items 5 and 6 are among them.
        EXPECT_EQ(expected.size(), 10);
      }
    }
}

// Marks by the mouse and a bulk price typed in full width.
TEST_F(SearchItemTest, MarkingAndABulkPrice) {
  ASSERT_EQ(Run(4).size(), 8);  // every enabled item of the shop
  // A plain click marks this row alone and sets the anchor. The Shift click on row 7 then marks
  // everything from the anchor to there.
  page->GridDataMouseDown(3, Qt::NoModifier);
  page->GridDataMouseDown(7, Qt::ShiftModifier);
  auto marks = [this] {
    QList<int> rows;
    for (int r = 1; r < page->GridData->RowCount(); ++r)
      if (page->Marked(r)) rows << r;
    return rows;
  };
  EXPECT_EQ(marks(), (QList<int>{3, 4, 5, 6, 7}));
  // A Ctrl click adds one row and moves the anchor to it. The Shift click on row 8 thus runs from
  // 1, not from 3, and fills in row 2.
  page->GridDataMouseDown(1, Qt::ControlModifier);
  EXPECT_EQ(marks(), (QList<int>{1, 3, 4, 5, 6, 7}));
  page->GridDataMouseDown(8, Qt::ShiftModifier);
  EXPECT_EQ(marks(), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8})) << "from the anchor, earlier marks kept";
  page->GridDataMouseDown(2, Qt::NoModifier);
  EXPECT_EQ(marks(), QList<int>{2});
  page->GridDataMouseDown(3, Qt::ShiftModifier);
  // The IDs are taken before the edit, because the grid is filled again afterwards.
  const QString id2 = page->GridData->Cells(1, 2), id3 = page->GridData->Cells(1, 3);
  // The answers are queued before the action and used in the order pushed: first the number typed,
  // then Yes to the confirmation.
  f.Dialogs.Push(TDialogAnswer::Input(U("１，５００")));
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->PopupRangeEditClick(2);
  EXPECT_EQ(f.F.Value(F("SELECT Price FROM Menu_I WHERE ItemID = ?"), {id2.toInt()}).toInt(), 1500);
  EXPECT_EQ(f.F.Value(F("SELECT Price FROM Menu_I WHERE ItemID = ?"), {id3.toInt()}).toInt(), 1500);
  EXPECT_EQ(f.Item(id2.toInt())->Price, Currency(1500));
  EXPECT_EQ(f.F.Value(F("SELECT Price FROM Menu_I WHERE ItemID = 1")).toInt(), 100) << "an unmarked item stays";
  // A text that is no number brings a message instead of the confirmation, so the second answer is
  // OK and not Yes.
  f.Dialogs.Push(TDialogAnswer::Input(F("abc")));
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->GridDataMouseDown(2, Qt::NoModifier);
  page->GridDataMouseDown(3, Qt::ShiftModifier);
  page->PopupRangeEditClick(3);
  // The folder's items cost ten times their ID, so item 2 must still cost 20 after the refused
  // input.
  EXPECT_EQ(f.F.Value(F("SELECT Cost FROM Menu_I WHERE ItemID = ?"), {id2.toInt()}).toInt(), id2.toInt() * 10);
  page->ButtonSelectAllClick();
  EXPECT_EQ(marks().size(), 8);
  // One marked row: "商品の削除" asks for that item and marks it deleted.
  page->GridDataMouseDown(1, Qt::NoModifier);
  // Read before the deletion, since the row is taken over by the next item as soon as the search
  // runs again.
  const int first = page->GridData->Cells(1, 1).toInt();
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonItemDelClick();
  // Deleting sets the status to 1; the row itself stays in the master table.
  EXPECT_EQ(f.F.Value(F("SELECT Status FROM Menu_I WHERE ItemID = ?"), {first}).toInt(), 1);
  EXPECT_NE(page->GridData->Cells(1, 1).toInt(), first) << "searched again without it";
}

// Every bulk edit on two marked items: stored in the master rows and in the retail-item list,
// and the search run again.
TEST_F(SearchItemTest, EachBulkEditStoresTheMarkedItems) {
  // Plays the user in a list dialog. The record is added to the dialog's selection and its row is
  // made current in the list box, the row being found by caption. The returned value is the
  // dialog's result.
  auto choose = [](TNumberedObject* record) {
    return TDialogAnswer::FormDriven([record](QDialog& form) {
      auto& dlg = static_cast<TListDialog&>(form);
      dlg.Selection()->Add(record);
      for (int i = 0; i < dlg.LBox->count(); ++i)
        if (dlg.LBox->item(i)->text() == record->GetCaption()) dlg.LBox->setCurrentRow(i);
      return int(mrOk);
    });
  };
  // Looks the row up again at every use: each edit runs the search anew, and a changed category
  // moves the items to other rows. -1 means the item is not listed.
  auto rowOf = [this](int id) {
    for (int r = 1; r < page->GridData->RowCount(); ++r)
      if (page->RowItem(r) && page->RowItem(r)->ID() == id) return r;
    return -1;
  };
  struct TCase {
    int Tag;
    std::vector<TDialogAnswer> Answers;
    const char* Column;
    QVariant Value;
  };
  // The tag picks the field to edit. Tags above 10 set a mark and ask for no value, so their
  // answer list is empty and only the confirmation follows. Off runs before on for both marks, so
  // each "on" is a real change and the items leave the loop with both set.
  const TCase cases[] = {
      {1, {choose(f.Category(11))}, "CategoryID", 11},
      {3, {TDialogAnswer::Input(U("２５０"))}, "Cost", 250},
      {4, {choose(SupplierList->FindByID(6))}, "SupplierID", 6},
      {5, {TDialogAnswer::Input(F("7"))}, "WarningCount", 7},
      {6, {TDialogAnswer::Input(U("まとめて"))}, "Memo", U("まとめて")},
      {12, {}, "ForSale", 0},
      {11, {}, "ForSale", 1},
      {22, {}, "ForInner", 0},
      {21, {}, "ForInner", 1},
  };
  ASSERT_EQ(Run(4).size(), 8);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tag);
    page->GridDataMouseDown(rowOf(3), Qt::NoModifier);
    page->GridDataMouseDown(rowOf(4), Qt::ControlModifier);
    // The case's own answers go in ahead of the Yes, because the value is asked for before the
    // confirmation.
    for (const TDialogAnswer& a : c.Answers) f.Dialogs.Push(a);
    f.Dialogs.Push(TDialogAnswer::Message(mrYes));
    page->PopupRangeEditClick(c.Tag);
    for (int id : {3, 4})
      EXPECT_EQ(f.F.Value(F("SELECT %1 FROM Menu_I WHERE ItemID = ?").arg(QString::fromLatin1(c.Column)), {id}).toString(),
                c.Value.toString())
          << id;
    EXPECT_GE(rowOf(3), 1) << "searched again";
    if (c.Tag > 10) {
      // Tags 11 and 12 show in column 5, tags 21 and 22 in column 6. The cell holds a circle for
      // on and nothing for off.
      const int col = c.Tag < 20 ? 5 : 6;
      EXPECT_EQ(page->GridData->Cells(col, rowOf(3)), c.Value.toInt() ? U("○") : QString()) << "the mark column";
    }
  }
  // Checked after the loop: the later edits and searches must not undo an earlier one in the
  // loaded list.
  EXPECT_EQ(f.Item(3)->Category(), f.Category(11));
  EXPECT_GE(f.Category(11)->Menus()->IndexOf(f.Item(3)), 0) << "the retail-item list follows";
  EXPECT_EQ(f.Item(4)->Supplier, SupplierList->FindByID(6));
  EXPECT_EQ(f.Item(4)->WarningCount, 7);
  EXPECT_EQ(f.Item(4)->Cost, Currency(250));
  // Several marked rows and "商品の削除": all of them deleted.
  page->GridDataMouseDown(rowOf(3), Qt::NoModifier);
  page->GridDataMouseDown(rowOf(4), Qt::ControlModifier);
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonItemDelClick();
  // With more than one marked row the question speaks of all selected items instead of naming one.
  EXPECT_EQ(f.Dialogs.Last().Text, U("選択した全ての商品を削除します\r\nよろしいですか？"));
  EXPECT_EQ(f.F.Count(F("SELECT COUNT(*) FROM Menu_I WHERE ItemID IN (3, 4) AND Status = 1")), 2);
  EXPECT_EQ(rowOf(3), -1);
  EXPECT_EQ(rowOf(4), -1);
}

// The bulk edit stores as the item administration does: all shops the master row and then
// this PC's shop row; a shop page the master row with the master-administration role and the
// shop's own row only on this PC's shop.
TEST_F(SearchItemTest, TheBulkEditStoresAsTheItemPageDoes) {
  // The expected values below rest on shop 1 being this PC's shop; with another current shop the
  // ShopRow column would be wrong.
  ASSERT_EQ(CurrentShop, ShopList->FindByID(1));
  // Master and ShopRow say which of the two stored prices the edit must change. For shop 2 without
  // the role neither may change, although the dialogs still run through.
  struct TCase {
    int Shop;  // 0: all shops
    bool Admin;
    bool Master, ShopRow;
  } cases[] = {{1, true, true, true}, {1, false, false, true}, {2, true, true, false},
               {2, false, false, false}, {0, true, true, true}};
  // Rises by 10 with each case, 510, 520 and so on, so a price left from an earlier case can't be
  // taken for the new one.
  int price = 500;
  for (const TCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("shop %1 admin %2").arg(c.Shop).arg(c.Admin).toStdString());
    if (c.Admin)
      Environment->ApplicationKinds.Include(akAdmin);
    else
      Environment->ApplicationKinds.Exclude(akAdmin);
    page->SetShop(c.Shop ? ShopList->FindByID(c.Shop) : nullptr);
    ASSERT_EQ(Run(4).value(0), F("1"));
    // Both stored prices are read before the edit, because the cases that must not store compare
    // against them.
    const int before = f.F.Value(F("SELECT Price FROM Menu_I WHERE ItemID = 1")).toInt();
    const QVariant shopBefore = f.F.Value(F("SELECT Price FROM Menu_IS WHERE ShopID = 1 AND ItemID = 1"));
    page->GridDataMouseDown(1, Qt::NoModifier);
    page->GridDataMouseDown(2, Qt::ControlModifier);
    price += 10;
    f.Dialogs.Push(TDialogAnswer::Input(QString::number(price)));
    f.Dialogs.Push(TDialogAnswer::Message(mrYes));
    page->PopupRangeEditClick(2);
    // No answer is left over, so both the input and the confirmation were asked for, even where
    // nothing is stored.
    EXPECT_EQ(f.Dialogs.Pending(), 0);
    EXPECT_EQ(f.F.Value(F("SELECT Price FROM Menu_I WHERE ItemID = 1")).toInt(), c.Master ? price : before);
    const QVariant shopRow = f.F.Value(F("SELECT Price FROM Menu_IS WHERE ShopID = 1 AND ItemID = 1"));
    if (c.ShopRow)
      EXPECT_EQ(shopRow.toInt(), price);
    else
      EXPECT_EQ(shopRow, shopBefore);
    if (c.ShopRow) {
      EXPECT_EQ(f.Item(1)->Price, Currency(price)) << "the retail-item list follows a shop row";
    }
  }
  // Another shop's page moves the master's category, and the retail-item list with it.
  Environment->ApplicationKinds.Include(akAdmin);
  // Shop 2 is not this PC's shop, so with the role only the master row is written. The loaded item
  // must follow all the same when its category changes.
  page->SetShop(ShopList->FindByID(2));
  ASSERT_EQ(Run(4).value(0), F("1"));
  page->GridDataMouseDown(1, Qt::NoModifier);
  page->GridDataMouseDown(2, Qt::ControlModifier);
  f.Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    auto& dlg = static_cast<TListDialog&>(form);
    dlg.Selection()->Add(f.Category(11));
    for (int i = 0; i < dlg.LBox->count(); ++i)
      if (dlg.LBox->item(i)->text() == f.Category(11)->GetCaption()) dlg.LBox->setCurrentRow(i);
    return int(mrOk);
  }));
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->PopupRangeEditClick(1);
  EXPECT_EQ(f.F.Value(F("SELECT CategoryID FROM Menu_I WHERE ItemID = 1")).toInt(), 11);
  EXPECT_EQ(f.Item(1)->Category(), f.Category(11));
}

// A bulk edit that cannot be stored is told once and keeps what was typed on the marked rows,
// so that it can be stored again.
TEST_F(SearchItemTest, AFailedBulkEditKeepsTheEditsWithAMessage) {
  // Row 1 is item 3, the item looked up in the table at the end.
  ASSERT_EQ(Run(0).value(0), F("3"));
  page->GridDataMouseDown(1, Qt::NoModifier);
  page->GridDataMouseDown(2, Qt::ControlModifier);
  // These triggers make SQLite refuse every update of an item master row, and the next one every
  // insert, so the save fails whichever of the two statements it uses.
  f.F.Exec(F("CREATE TRIGGER NoPrice BEFORE UPDATE ON Menu_I BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  f.F.Exec(F("CREATE TRIGGER NoRow BEFORE INSERT ON Menu_I BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  f.Dialogs.Push(TDialogAnswer::Input(F("980")));
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  // The third answer closes the message about the failed save; the first two are the typed price
  // and the confirmation.
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->PopupRangeEditClick(2);
  EXPECT_EQ(f.Dialogs.Pending(), 0);
  EXPECT_TRUE(f.Dialogs.Last().Text.startsWith(U("商品を保存できませんでした。"))) << f.Dialogs.Last().Text.toStdString();
  EXPECT_EQ(page->GridData->Cells(3, 1), F("980")) << "the edit stays on the row";
  EXPECT_EQ(page->GridData->Cells(3, 2), F("980"));
  EXPECT_TRUE(page->Marked(1) && page->Marked(2)) << "and so do the marks";
  // The triggers go once the first failure is checked, so the master row can be written again and
  // the next failure comes from the shop's row alone.
  f.F.Exec(F("DROP TRIGGER NoPrice"));
  f.F.Exec(F("DROP TRIGGER NoRow"));
  // The shop's own row refused: told, and the use mark stays as set.
  f.F.Exec(F("CREATE TRIGGER NoShopRow BEFORE UPDATE ON Menu_IS BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  // Switching a mark off asks for no value, so the queue holds only the confirmation and the
  // answer to the failure message.
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->PopupRangeEditClick(12);
  EXPECT_EQ(f.Dialogs.Pending(), 0);
  EXPECT_TRUE(f.Dialogs.Last().Text.startsWith(U("商品を保存できませんでした。")));
  EXPECT_EQ(page->GridData->Cells(5, 1), QString()) << "店販 off stays on the row";
  EXPECT_EQ(page->GridData->Cells(6, 1), U("○"));
  f.F.Exec(F("DROP TRIGGER NoShopRow"));
  f.Dialogs.Push(TDialogAnswer::Input(F("980")));
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  // Nothing has been marked again since the start, so this retry also relies on the marks
  // surviving both failures.
  page->PopupRangeEditClick(2);
  EXPECT_EQ(f.F.Value(F("SELECT Price FROM Menu_I WHERE ItemID = 3")).toInt(), 980) << "stored at the second try";
}

// One marked row and "商品の編集": the item dialog in mode 2 with the master-administration
// role (stored, searched again), else in mode 1.
TEST_F(SearchItemTest, TheSingleEditByRole) {
  ASSERT_EQ(Run(0).value(0), F("3"));
  page->GridDataMouseDown(1, Qt::NoModifier);
  // The checks inside run while the dialog is open. Clicking OK sets the dialog's modal result,
  // and returning that value passes on what the button really did.
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TItemInfoDlg&>(form);
    EXPECT_EQ(d.Mode, 2);
    d.EBoxCaption->setText(U("改名"));
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  page->ButtonItemInfoClick();
  EXPECT_EQ(f.F.Value(F("SELECT Caption FROM Menu_I WHERE ItemID = 3")).toString(), U("改名"));
  EXPECT_EQ(page->GridData->Cells(2, 1), U("改名")) << "searched again";
  Environment->ApplicationKinds.Exclude(akAdmin);
  // The list was searched again after the first edit, so the row is marked anew before the second.
  page->GridDataMouseDown(1, Qt::NoModifier);
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    EXPECT_EQ(static_cast<TItemInfoDlg&>(form).Mode, 1);
    return int(mrCancel);
  }));
  page->ButtonItemInfoClick();
  // Environment is not a member of the fixture, so the role taken away above is given back by
  // hand.
  Environment->ApplicationKinds.Include(akAdmin);
}

// The print: every found item by category with its stock count, no date lines, the marks
// cleared afterwards.
TEST_F(SearchItemTest, PrintsTheFoundItems) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  TempFolder tmp;
  const QString pdf = tmp.File(F("search.pdf"));
  // The page prints on the shared printer device rather than on a printer of this test, so that
  // device is pointed at the PDF before PrintReport and its file name is cleared again afterwards.
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  ASSERT_EQ(Run(0), (QStringList{F("3"), F("7"), F("8"), F("9"), F("10")}));
  // One row is marked on purpose: the print must still cover all five found items, and the mark
  // must be gone afterwards.
  page->GridDataMouseDown(1, Qt::NoModifier);
  TVesmarPrintParam param;
  page->PrintReport(nullptr, &param);
  VesmarPrinterDevice().setOutputFileName(QString());
  TFormItemListPrint* report = GetFormItemListPrint();
  EXPECT_EQ(report->Grouping, 1);
  EXPECT_EQ(report->Options, 140);
  EXPECT_EQ(report->Groups.Count(), 2);
  QList<int> ids;
  for (TVesmarMenuItem* item : *report->Items()) ids << item->ID();
  EXPECT_EQ(ids, (QList<int>{3, 7, 8, 9, 10}));
  // The list holds 3, 7, 8, 9, 10, so index 2 is item 8, with the 3 pieces taken in during April.
  EXPECT_EQ(report->ItemCells(report->Items()->GetItem(2))[7], F("3")) << "item 8's stock";
  EXPECT_EQ(report->ItemCells(report->Items()->GetItem(0))[7], QString()) << "item 3 has no stock record";
  for (int r = 1; r < page->GridData->RowCount(); ++r) EXPECT_FALSE(page->Marked(r)) << r;
  const QString text = TotalPdfText(pdf);
  EXPECT_TRUE(text.contains(U("トリートメント")));
  EXPECT_TRUE(text.contains(U("在庫数")));
  // Neither the output date line nor the line on the current stock may appear, though the stock
  // column itself does.
  EXPECT_FALSE(text.contains(U("出力")));
  EXPECT_FALSE(text.contains(U("現在の在庫数")));
}

// The number behind a bulk edit: full-width digits, thousands separators and a leading backslash,
// the yen sign in Japanese encodings, are accepted. Empty or blank text counts as 0, while a text
// that can't be used gives NaN and not 0, so the caller can tell the two apart.
TEST(GoodsBulkNumberTest, TypedNumbers) {
  struct TCase {
    const char* Text;
    double Value;
  };
  // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding halves up would
  // turn the first into 3.
  const TCase cases[] = {{"１，５００", 1500}, {"\\1,200", 1200}, {"", 0}, {"  ", 0}, {"2.5", 2}, {"3.5", 4}, {"-7", -7}};
  for (const TCase& c : cases) EXPECT_EQ(GoodsBulkNumber(QString::fromUtf8(c.Text)), c.Value) << c.Text;
  EXPECT_TRUE(std::isnan(GoodsBulkNumber(F("abc"))));
  EXPECT_TRUE(std::isnan(GoodsBulkNumber(F("1e20"))));
}

// ---------------------------------------------------------------- the inventory totals

class ItemTotal2Test : public ::testing::Test {
 protected:
  ItemTotal2Test() : clock(TotalDay + 0.5) {}
  TFormItemTotal2* Open() {
    page = CreateChildPage<TFormItemTotal2>();
    page->SetShop(ShopList->FindByID(1));
    page->SetMonth(2024, 5);
    return page;
  }
  ~ItemTotal2Test() override { delete page; }
  // Finds a column by its caption in row 1, as row 0 belongs to the kind bands. The settings add
  // and remove columns, so positions must not be fixed numbers. A caption that isn't there gives
  // -1.
  int Column(const QString& caption) const {
    for (int c = 0; c < page->GridItem->ColCount(); ++c)
      if (page->GridItem->Cells(c, 1) == caption) return c;
    return -1;
  }
  // Searches the item number in column 0 below the two heading rows, or gives -1. Category rows
  // and the total row are passed over, as they carry no item number there.
  int Row(int item) const {
    for (int r = 2; r < page->GridItem->RowCount(); ++r)
      if (page->GridItem->Cells(0, r) == QString::number(item)) return r;
    return -1;
  }
  TItemPagesFolder f;
  FixedClock clock;
  TFormItemTotal2* page = nullptr;
};

// The box lists the items that moved (a sale too); the last category's items, then the total.
TEST_F(ItemTotal2Test, ListedItemsKindsAndTheTotalRow) {
  TotalRow(f, 1, 1, 1, TotalDay, 0, 2, 0, 1, 10);  // a sale only
  TotalRow(f, 1, 2, 9, TotalDay, 6, 0, 0, 0, 90);
  TotalRow(f, 1, 3, 10, TotalDay, 0, 3, 0, 4, 100);  // sent to another shop
  Open();
  ASSERT_TRUE(page->CBoxActiveOnly->isChecked());
  // Category names and item names share column 1: each category has a row of its own above its
  // items.
  EXPECT_EQ(GridColumn(page->GridItem, 1, 2),
            (QStringList{U("シャンプー"), U("商品1"), U("トリートメント"), U("商品9"), U("商品10"), U("合計")}));
  const int out = Column(U("出庫数")), outPrice = Column(U("出庫額"));
  ASSERT_GE(out, 0);
  EXPECT_EQ(page->GridItem->Cells(out, Row(10)), F("3")) << "kind 4 counts in 出庫数";
  EXPECT_EQ(page->GridItem->Cells(outPrice, Row(10)), F("0")) << "but not in 出庫額 (0,3)";
  EXPECT_EQ(page->GridItem->Cells(out, Row(1)), F("2"));
  // 6 taken in at 90 make 540. The stock is worth the same, as nothing of item 9 went out.
  EXPECT_EQ(page->GridItem->Cells(Column(U("入庫額")), Row(9)), F("540"));
  EXPECT_EQ(page->GridItem->Cells(Column(U("在庫数")), Row(9)), F("6"));
  EXPECT_EQ(page->GridItem->Cells(Column(U("在庫額")), Row(9)), F("540"));
  // Nothing was ever taken in and 3 went out, so the stock is shown as negative and not cut off at
  // 0.
  EXPECT_EQ(page->GridItem->Cells(Column(U("在庫数")), Row(10)), F("-3"));
  const int total = page->GridItem->RowCount() - 1;
  // 2 of item 1 and 3 of item 10.
  EXPECT_EQ(page->GridItem->Cells(out, total), F("5"));
  EXPECT_EQ(page->GridItem->Cells(Column(U("仕入額")), total), F("200")) << "costs 10, 90 and 100 summed";
  EXPECT_EQ(page->GridItem->Cells(Column(U("入庫額")), total), F("540"));
  EXPECT_EQ(page->GridItem->Cells(outPrice, total), F("")) << "a sum of 0 is empty";
  EXPECT_EQ(page->GridItem->RowHeights(0), -1) << "no kind row without details";
  page->CBoxActiveOnly->click();
  // Two heading rows, the category's row and items 1 to 4 come before it, which puts item 5 in row
  // 7.
  EXPECT_EQ(Row(5), 2 + 5) << "every item of the shop";
  EXPECT_EQ(page->GridItem->Cells(Column(U("在庫数")), Row(2)), F("-")) << "no stock record";
  EXPECT_EQ(page->GridItem->Cells(Column(U("在庫額")), Row(2)), F("-"));
  EXPECT_EQ(page->GridItem->Cells(Column(U("入庫数")), Row(2)), F("0")) << "no row in the work table";
  Environment->ItemTotal.ShowTotal = false;
  // Changing the setting alone doesn't touch the grid; it has to be filled again.
  page->FillGrid();
  EXPECT_EQ(page->GridItem->Cells(0, page->GridItem->RowCount() - 1), F("10")) << "no total row";
  page->SetShop(nullptr);
  EXPECT_EQ(Row(5), 2 + 5) << "all shops: the master's items";
}

// The stock at the period's end; the details without in kinds; Cancel in the settings.
TEST_F(ItemTotal2Test, StockDateDetailsAndTheSettings) {
  // Taken in 8, out 3 on 25 April: 5 at the end of April. Another 4 go out on 10 May, which leaves
  // 1 on the clock's day. The two stock dates therefore give different numbers.
  TotalRow(f, 1, 1, 2, EncodeDate(2024, 4, 20), 8, 0);
  TotalRow(f, 1, 2, 2, EncodeDate(2024, 4, 25), 0, 3, 0, 0);
  TotalRow(f, 1, 3, 2, TotalDay, 0, 4, 0, 0);
  // The settings are made before the page is created, and Open isn't used because this test needs
  // April.
  Environment->ItemTotal.StockAtEndDate = true;
  Environment->ItemTotal.ShowDetail = true;
  Environment->ItemTotal.VisibleInKinds = TIntSet();
  page = CreateChildPage<TFormItemTotal2>();
  page->SetShop(ShopList->FindByID(1));
  page->SetMonth(2024, 4);
  EXPECT_EQ(page->GridItem->Cells(Column(U("在庫数")), Row(2)), F("5")) << "the stock on 30 April";
  QStringList kindRow;
  for (int c = 0; c < page->GridItem->ColCount(); ++c) kindRow << page->GridItem->Cells(c, 0);
  EXPECT_FALSE(kindRow.contains(U("入庫種別")));
  EXPECT_TRUE(kindRow.contains(U("出庫種別")));
  // -1 stands for no kind columns at all, here because the set of visible in kinds is empty.
  EXPECT_EQ(page->InKindStart, -1);
  EXPECT_EQ(page->GridItem->Cells(page->OutKindStart, 1), U("店で使用"));
  // Only the 3 of 25 April; the 4 of 10 May lie after the period.
  EXPECT_EQ(page->GridItem->Cells(page->OutKindStart, Row(2)), F("3"));
  const QStringList before = GridColumn(page->GridItem, 1, 0);
  // Changes two settings and then cancels. Neither the environment nor the grid may take them
  // over.
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TItemTotalConfigDlg&>(form);
    d.CBoxStockAtEndDate->setChecked(false);
    d.GroupShowDetail->setChecked(false);
    d.ButtonCancel->Click();
    return d.ModalResult();
  }));
  page->ButtonConfigClick();
  EXPECT_TRUE(Environment->ItemTotal.StockAtEndDate);
  EXPECT_TRUE(Environment->ItemTotal.ShowDetail);
  EXPECT_EQ(GridColumn(page->GridItem, 1, 0), before);
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TItemTotalConfigDlg&>(form);
    d.CBoxStockAtEndDate->setChecked(false);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  page->ButtonConfigClick();
  // OK with the box unticked switches the stock column to the current day: 8 - 3 - 4 = 1.
  EXPECT_EQ(page->GridItem->Cells(Column(U("在庫数")), Row(2)), F("1")) << "today's stock";
  TVesmarEnvironment reread;
  LoadEnvironment(reread);
  EXPECT_FALSE(reread.ItemTotal.StockAtEndDate);
  EXPECT_TRUE(reread.ItemTotal.ShowDetail);
  // The test never touched the kind boxes, so the dialog has to write these sets back unchanged.
  EXPECT_TRUE(reread.ItemTotal.CountInKinds == TIntSet({0, 1, 2, 3})) << "the kind sets as they were ticked";
  EXPECT_TRUE(reread.ItemTotal.PriceOutKinds == TIntSet({0, 3}));
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    static_cast<TItemTotalConfigDlg&>(form).ButtonCancel->Click();
    return static_cast<TItemTotalConfigDlg&>(form).ModalResult();
  }));
  EXPECT_FALSE(ItemTotalConfigDlg()->Execute()) << "Cancel";
}

// The kind columns: the visible kinds in kind order after 入庫額 and 出庫額, each with its
// item's count of that kind, under one "入庫種別" / "出庫種別" band.
TEST_F(ItemTotal2Test, TheKindColumns) {
  TotalRow(f, 1, 1, 3, TotalDay, 5, 0, 1);
  TotalRow(f, 1, 2, 3, TotalDay, 2, 0, 3);
  TotalRow(f, 1, 3, 3, TotalDay, 0, 4, 0, 4);
  TotalRow(f, 1, 4, 3, TotalDay, 0, 1, 0, 5);
  Environment->ItemTotal.ShowDetail = true;
  // Given as 3 and 1 on purpose: the columns must still come as 1, then 3.
  Environment->ItemTotal.VisibleInKinds = TIntSet({3, 1});
  Environment->ItemTotal.VisibleOutKinds = TIntSet({4});
  Open();
  const int inPrice = Column(U("入庫額")), outPrice = Column(U("出庫額"));
  EXPECT_EQ(page->InKindStart, inPrice + 1);
  EXPECT_EQ(page->InKindEnd, inPrice + 2);
  EXPECT_EQ(page->GridItem->Cells(inPrice + 1, 1), U("他店から移動"));
  EXPECT_EQ(page->GridItem->Cells(inPrice + 2, 1), U("その他"));
  // The next fixed column follows directly, so exactly two kind columns were put in between.
  EXPECT_EQ(page->GridItem->Cells(inPrice + 3, 1), U("出庫数"));
  EXPECT_EQ(page->GridItem->Cells(page->InKindStart, 0), U("入庫種別"));
  // Only the first column of the band carries the caption; the others are left empty.
  EXPECT_EQ(page->GridItem->Cells(page->InKindEnd, 0), QString());
  EXPECT_EQ(page->GridItem->Cells(inPrice + 1, Row(3)), F("5"));
  EXPECT_EQ(page->GridItem->Cells(inPrice + 2, Row(3)), F("2"));
  EXPECT_EQ(page->OutKindStart, outPrice + 1);
  EXPECT_EQ(page->OutKindEnd, outPrice + 1);
  EXPECT_EQ(page->GridItem->Cells(page->OutKindStart, 0), U("出庫種別"));
  EXPECT_EQ(page->GridItem->Cells(outPrice + 1, 1), U("他店へ移動"));
  EXPECT_EQ(page->GridItem->Cells(outPrice + 1, Row(3)), F("4"));
  EXPECT_EQ(page->GridItem->Cells(outPrice + 2, 1), U("材料数"));
  EXPECT_GT(page->GridItem->RowHeights(0), 0) << "the kind row with details";
  const int total = page->GridItem->RowCount() - 1;
  EXPECT_EQ(page->GridItem->Cells(1, total), U("合計"));
  EXPECT_EQ(page->GridItem->Cells(inPrice + 1, total), F("5"));
  // Out kinds 4 and 5 both count, 4 + 1 = 5, although kind 5 has no column of its own here.
  EXPECT_EQ(page->GridItem->Cells(Column(U("出庫数")), total), F("5"));
}

// ---------------------------------------------------------------- the inventory print

class ItemTotal2PrintTest : public ::testing::Test {
 protected:
  ItemTotal2PrintTest() : clock(TotalDay + 0.5) {}
  // Builds a plain grid shaped like the page's: two heading rows with the captions in row 1, then
  // the data. The first data row is grid row 2 and reads 行1, so the number in the text is the
  // line's place on the print.
  void Fill(int dataRows, int columns, int width) {
    grid.SetColCount(columns);
    grid.SetRowCount(2 + dataRows);
    for (int c = 0; c < columns; ++c) {
      grid.SetColWidths(c, width);
      grid.SetCells(c, 1, U("列%1").arg(c));
    }
    for (int r = 2; r < 2 + dataRows; ++r) {
      // Any non-null pointer does as the row's object here. It is the grid's own address and no
      // item record, so it must not be read as one.
      grid.SetObjects(0, r, &grid);
      grid.SetCells(1, r, U("行%1").arg(r - 1));
    }
  }
  // The file name is a parameter so that one test can keep its landscape and portrait PDFs side by
  // side.
  QString Print(TFormItemTotal2Print& report, const QString& name) {
    const QString pdf = tmp.File(name);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    report.Print();
    return pdf;
  }
  TItemPagesFolder f;
  FixedClock clock;
  TStringGrid grid;
  TempFolder tmp;
  QPrinter printer{QPrinter::HighResolution};
};

// Checks that a grid wider than the paper is scaled down to fit, and that its lines are split over
// pages by orientation. The report is first used as Init leaves it, in landscape.
TEST_F(ItemTotal2PrintTest, ScaledColumnsAndPages) {
  ASSERT_TRUE(HasProgram(F("pdfinfo")));
  Fill(40, 30, 72);  // 2160 wide
  TFormItemTotal2Print report(&printer);
  report.Init();
  report.SetGrid(&grid);
  // The width left between the margins, in the same unit as the report's column widths.
  const int printable = report.LightRep1.Width - report.LightRep1.MarginLeft - report.LightRep1.MarginRight;
  EXPECT_LT(report.Scale, 1.0);
  EXPECT_EQ(report.Captions.value(1), U("列1")) << "the captions of the grid's row 1";
  int sum = 0;
  for (int w : report.Widths) sum += w;
  // The tolerance of 30 leaves each of the thirty columns room for one unit of rounding.
  EXPECT_NEAR(sum, printable, 30) << "every column on the page";
  // 40 lines at 34 a page: 34 on the first, 6 on the second.
  EXPECT_EQ(report.CountPages(), 2);
  const QString landscape = Print(report, F("landscape.pdf"));
  EXPECT_EQ(TotalPdfPages(landscape), 2);
  // Accepts either the word in pdfinfo's output or a page width above 700 points. A4 is about 842
  // points wide in landscape and 595 in portrait, so the limit separates the two.
  EXPECT_TRUE(RunProgram(F("pdfinfo"), {landscape}).Out.contains("landscape") ||
              QRegularExpression(F("Page size:\\s+(\\d+\\.?\\d*) x (\\d+\\.?\\d*)"))
                      .match(QString::fromUtf8(RunProgram(F("pdfinfo"), {landscape}).Out))
                      .captured(1)
                      .toDouble() > 700);
  const QString text = TotalPdfText(landscape);
  EXPECT_TRUE(text.contains(U("行34")));
  // The pages are read one by one, because the text of the whole file would not show where the
  // break falls.
  const QString first = TotalPdfText(landscape, 1), second = TotalPdfText(landscape, 2);
  EXPECT_TRUE(first.contains(U("行34")));
  EXPECT_FALSE(first.contains(U("行35"))) << "34 lines a landscape page";
  EXPECT_TRUE(second.contains(U("行35")));
  EXPECT_TRUE(second.contains(U("行40")));
  EXPECT_TRUE(first.contains(GoodsPageFoot(1)));
  EXPECT_TRUE(text.contains(GoodsPageFoot(2)));
  EXPECT_TRUE(text.contains(U("出力:2024年05月10日(金)")));
  // Switches the same report to portrait without setting the grid again. The taller page takes all
  // 40 lines, and with a single page the number at the foot is dropped.
  report.SetOrientation(false);
  EXPECT_EQ(report.CountPages(), 1);
  const QString portrait = Print(report, F("portrait.pdf"));
  EXPECT_EQ(TotalPdfPages(portrait), 1);
  EXPECT_FALSE(TotalPdfText(portrait).contains(GoodsPageFoot(1))) << "one page: no number";
}

}  // namespace
}  // namespace vesmar::test
