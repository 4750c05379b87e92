// The claim analysis, the staff-by-menu totals with their settings dialog and the prepaid-card
// summary with its print form, offscreen over a data folder. May 2024; shop 1 "本店" with
// staff 1 山田 and 2 佐藤, shop 2 "支店" with staff 3 鈴木.
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarClaimAnalyzeFm.h"
#include "analyses/pages/VesmarPrepaidSummaryFm.h"
#include "analyses/pages/VesmarPrepaidSummaryPrintFm.h"
#include "analyses/pages/VesmarStaffMenuTotalCfg.h"
#include "analyses/pages/VesmarStaffMenuTotalFm.h"

#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Cp932.h"
#include "slips/editor/MenuSelectDlg.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Builds small data sets straight in the tables and lists of a temporary data folder, opens one of
// three pages on them, and compares the grids, exports and prints with counts worked out by hand.
// The fixture's Show functions create a page, give it shop 1 and May 2024, and leave it loaded;
// tests then change shop, tab, settings or sort order and read the same grid again. Dialogs are
// answered from a queue, so an answer has to be pushed before the action that opens its dialog.
// The data of each part includes rows just outside the shop, the period or the configuration,
// which must not be counted.
QString F(const char* text) { return QString::fromUtf8(text); }
// Gives midnight at the start of the day, so a period that is to include its last day needs
// EndOfTheDay around it.
TDateTime May(int day) { return EncodeDate(2024, 5, day); }

// A page returned by a Show function belongs to the fixture: the pointer is good until TearDown or
// until the same function is called again.
class ClaimMenuPrepaid : public ::testing::Test {
 protected:
  void SetUp() override {
    // A dialog for which no answer was queued fails the test and reports what was asked.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    // These tables are created before any insert. Slip_T and Slip_I, which Tech and Item write to,
    // are not in the list and have to exist in the folder already.
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : {"Slip_C.db", "Slip_Ap.db", "Customer_Prepaid.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    Shop1 = Folder.AddShop(1, F("本店"));
    Shop2 = Folder.AddShop(2, F("支店"));
    TVisitType* hair = Folder.AddVisitType(1, F("ヘア"));
    Folder.AddStaff(1, F("山田"), F("花子"), Shop1, {hair});
    Folder.AddStaff(2, F("佐藤"), F("次郎"), Shop1, {hair});
    Folder.AddStaff(3, F("鈴木"), F("三郎"), Shop2, {hair});
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
  }
  // The pages go first, while the folder, the clock and the dialogs they work with are still
  // alive.
  void TearDown() override {
    Claims.reset();
    Menus.reset();
    Prepaid.reset();
  }

  // ---- claims ----
  TVesmarCategory* ClaimCategory(int id, const QString& caption) {
    auto c = TVesmarCategory::NewWithVisitType(nullptr);
    c->SetID(id);
    c->SetCaption(caption);
    // After release() the list owns the category; the pointer that AddItem returns is used to
    // attach claim kinds to it.
    return static_cast<TVesmarCategory*>(TechCategoryList->AddItem(c.release(), false));
  }
  // The category may be null: kind 4 is made that way to get a row and a column without a
  // category.
  void ClaimKind(int id, const QString& caption, TVesmarCategory* category) {
    auto k = TVesmarClaimItem::NewWithID(id, caption);
    k->SetCategory(category);
    ClaimList->AddItem(k.release(), false);
  }
  // The values are bound in the order of the columns, not of the parameters: date comes before
  // kind in the signature but after staff in the statement. Without a memo an empty text is
  // stored.
  void Claim(int shop, int slip, TDateTime date, int kind, const QVariant& staff, const QString& memo = QString()) {
    Folder.Exec(F("INSERT INTO Slip_C (ShopID, SlipID, ClaimID, VisitTypeID, LastStaffID, \"Date\", Memo) "
                  "VALUES (?, ?, ?, 1, ?, ?, ?)"),
                {shop, slip, kind, staff, date, memo});
  }
  // Kinds 1 仕上がり and 2 色味 (技術), 3 接客態度 (接客), 4 その他 (none); the claims of May at
  // shop 1: two of kind 1 on slip 10 for 山田, one of kind 3 for 鈴木 of shop 2 with a long
  // memo, one of an unknown kind; outside: June, and shop 2.
  TFormClaimAnalyze* ShowClaims() {
    TVesmarCategory* tech = ClaimCategory(50, F("技術"));
    TVesmarCategory* service = ClaimCategory(51, F("接客"));
    ClaimKind(1, F("仕上がり"), tech);
    ClaimKind(2, F("色味"), tech);
    ClaimKind(3, F("接客態度"), service);
    ClaimKind(4, F("その他"), nullptr);
    Claim(1, 10, May(7), 1, 1, F("長さが違う"));
    Claim(1, 10, May(7), 1, 1);
    Claim(1, 11, May(8), 3, 3, LongMemo());
    Claim(1, 12, May(9), 99, 2, F("未登録の内容"));
    Claim(1, 13, EncodeDate(2024, 6, 1), 2, 1);
    Claim(2, 14, May(9), 2, 3);
    Claims = std::make_unique<TFormClaimAnalyze>();
    Claims->Init();
    // No explicit refresh follows: the tests read the grids straight after this function, so
    // setting the shop and the term must load the page.
    Claims->SetShop(Shop1);
    Claims->SetTotalTerm(May(1), EndOfTheDay(May(31)));
    return Claims.get();
  }
  // Long enough to need several lines in a memo column 300 pixels wide, which the row height
  // checks depend on.
  static QString LongMemo() {
    return F("仕上がりの長さが希望より短く、次回の来店時に確認することになった。お客様は前回の担当者の指名を希望。");
  }

  // ---- menus ----
  static TVesmarMenuItem* Menu(TVesmarMenuList* list, int id, const QString& caption) {
    // The list takes ownership, and the plain pointer is returned so that MenuWorld can put the
    // same technique into a second list.
    TVesmarMenuItem* m = TVesmarMenuItem::NewWithID(id, caption).release();
    list->AddItem(m, false);
    return m;
  }
  void Tech(int slip, int staff, int techID, int shop = 1, TDateTime date = May(10)) {
    // The counter runs on across slips and tests, so two lines with the same slip, staff and
    // technique still differ in No and stay two rows.
    static int no = 0;
    Folder.Exec(F("INSERT INTO Slip_T (ShopID, SlipID, No, Status, TechID, SalesWithoutTax, CategoryID, VisitTypeID, "
                  "StaffID, \"Date\") VALUES (?, ?, ?, 3, ?, 1000, 1, 1, ?, ?)"),
                {shop, slip, ++no, techID, staff, date});
  }
  // Unlike Tech, this takes a quantity, because retail totals add up Count and not lines. Shop 1
  // and 12 May are fixed.
  void Item(int slip, int staff, int itemID, int count) {
    static int no = 0;
    Folder.Exec(F("INSERT INTO Slip_I (ShopID, SlipID, No, Status, ItemID, \"Count\", SalesWithoutTax, CategoryID, "
                  "VisitTypeID, StaffID, \"Date\") VALUES (1, ?, ?, 3, ?, ?, 500, 1, 1, ?, ?)"),
                {slip, ++no, itemID, count, staff, May(12)});
  }
  // Item type 0 stands with technique menus and 1 with retail items. The slip is always 1, so
  // approaches differ by type, menu, staff and count.
  void Approach(int staff, int itemType, int menuID, int count) {
    Folder.Exec(F("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, CategoryID, StaffID, ApCount, ApSales, "
                  "\"Date\") VALUES (1, 1, ?, ?, 1, ?, ?, 100, ?)"),
                {itemType, menuID, staff, count, May(15)});
  }
  // Writes to the file and leaves Environment alone, so a page shows the change only when it next
  // loads its data.
  void MenuSettings(const QString& tech, const QString& items, bool showTotal) {
    TIniFile ini(EnvironmentFileName);
    ini.WriteString(F("StaffMenuTotal"), F("TechMenus"), tech);
    ini.WriteString(F("StaffMenuTotal"), F("ItemMenus"), items);
    ini.WriteString(F("StaffMenuTotal"), F("ShowTotal"), showTotal ? F("1") : F("0"));
  }
  // Menus 7 カット, 12 カラー, 20 パーマ; items 31 シャンプー, 32 トリートメント剤. Lines of May at
  // shop 1: 山田 12, 12, 7 and 99 (no menu), 佐藤 7 and 20 (not configured), 鈴木 of shop 2
  // 12; retail 山田 31 ×3 and ×2, 佐藤 32 ×1; approaches 佐藤 technique 12 ×4, retail 12 ×9.
  void MenuWorld() {
    // A technique goes into AllTechMenuList and TechMenuList as one object, while the items below
    // need just ItemMenuList.
    for (auto [id, caption] : {std::pair{7, "カット"}, std::pair{12, "カラー"}, std::pair{20, "パーマ"}})
      TechMenuList->AddItem(Menu(AllTechMenuList, id, F(caption)), false);
    Menu(ItemMenuList, 31, F("シャンプー"));
    Menu(ItemMenuList, 32, F("トリートメント剤"));
    Tech(1, 1, 12);
    Tech(1, 1, 12);
    Tech(1, 1, 7);
    Tech(1, 1, 99);
    Tech(2, 2, 7);
    Tech(2, 2, 20);
    Tech(3, 3, 12);
    Tech(4, 1, 12, 2);                       // shop 2
    Tech(5, 1, 12, 1, EncodeDate(2024, 6, 1));  // June
    Item(1, 1, 31, 3);
    Item(1, 1, 31, 2);
    Item(2, 2, 32, 1);
    // Both types use menu id 12 on purpose: if the type were ignored, 佐藤 would show 4 + 9 = 13
    // instead of 4.
    Approach(2, 0, 12, 4);
    Approach(2, 1, 12, 9);
  }
  // Mode 0 gives the techniques, mode 1 the retail items. MenuSettings has to be called first,
  // since the load at the end reads the configured menus.
  TFormStaffMenuTotal* ShowMenus(int mode) {
    Menus = std::make_unique<TFormStaffMenuTotal>();
    Menus->Init();
    Menus->SetMode(mode);
    Menus->SetShop(Shop1);
    Menus->SetTerm(May(1), EndOfTheDay(May(31)));
    Menus->RefreshPage();
    return Menus.get();
  }

  // ---- prepaid cards ----
  void Card(int shop, int id, TDateTime date, int menuID, const QString& menu, const QString& customer, double sales,
            int maxValue, int used, int status, const QVariant& lastUsed) {
    // Slip and customer key are derived from the ids: shop 1, card 4 gets slip 104 and key "1-4".
    // The sort test relies on the slip number.
    Folder.Exec(F("INSERT INTO Customer_Prepaid (ShopID, PrepaidID, No, PrepaidType, Status, MenuID, MenuName, SlipID, "
                  "CustomerKey, CustomerName, \"Date\", MaxValue, UsedValue, LastUsed, SalesWithoutTax) "
                  "VALUES (?, ?, 0, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {shop, id, status, menuID, menu, 100 + id, QStringLiteral("%1-%2").arg(shop).arg(id), customer, date,
                 maxValue, used, lastUsed, sales});
  }
  // Shop 1: 青木 5/03 10,000 (2 of 5 used, last 5/20), 井上 5/10 18,000 (10 of 10 used, still
  // Status 0, LastUsed 15), 上田 4/20 10,000 (never used), 江藤 5/15 30,000 (used up, Status 1);
  // shop 2: 大野 5/12.
  void PrepaidWorld() {
    Card(1, 1, May(3), 501, F("回数券5回"), F("青木 様"), 10000, 5, 2, 0, May(20));
    // A bare 15.0 takes the place of a last-use date, so this card has a value that is not null
    // and yet must not be shown as a date.
    Card(1, 2, May(10), 502, F("回数券10回"), F("井上 様"), 18000, 10, 10, 0, 15.0);
    Card(1, 3, EncodeDate(2024, 4, 20), 501, F("回数券5回"), F("上田 様"), 10000, 5, 0, 0, QVariant());
    // The card may be used for more than it cost, 33,000 against 30,000, so price and limit cannot
    // be mixed up unnoticed.
    Card(1, 4, May(15), 503, F("金額券"), F("江藤 様"), 30000, 33000, 33000, 1, May(16));
    Card(2, 5, May(12), 501, F("回数券5回"), F("大野 様"), 10000, 5, 1, 0, May(13));
  }
  TFormPrepaidSummary* ShowPrepaid() {
    Prepaid = std::make_unique<TFormPrepaidSummary>();
    Prepaid->Init();
    Prepaid->SetShop(Shop1);
    Prepaid->SetTerm(May(1), EndOfTheDay(May(31)));
    return Prepaid.get();
  }
  // Both ends are included: from 1 to 3 gives three cells, which leaves out the header and, when
  // the caller picks the range so, the total row.
  static QStringList Column(TStringGrid* g, int col, int from, int to) {
    QStringList out;
    for (int r = from; r <= to; ++r) out << g->Cells(col, r);
    return out;
  }
  // A header click as staff make it.
  static void ClickHeader(TStringGrid* g, int col) {
    QWidget* page = g->window();
    // Shown on the first click only. The cell rectangle and the mouse event need a laid-out page,
    // and 1200 by 700 is meant to leave the headers in view.
    if (!page->isVisible()) {
      page->resize(1200, 700);
      page->show();
      QCoreApplication::processEvents();
    }
    const QRect cell = g->CellRect(col, 0);
    // A failed ASSERT returns from this helper alone, which is why it must be void; the calling
    // test goes on.
    ASSERT_FALSE(cell.isEmpty()) << col;
    // Apart in time, so that no two presses make a double click.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center(), 600);
  }
  // The export of the page's Export button into a file of the temporary folder, as text.
  QString Export(const std::function<void()>& click) {
    // The answer names the file without an extension and the result is read from out.csv, so the
    // page has to add the ending itself.
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, Tmp.File(F("out"))));
    click();
    return FromCp932(ReadBytes(Tmp.File(F("out.csv"))));
  }
  // The print of the page's Print button into a PDF file (the print dialog answered with OK).
  QString PrintToPdf(const std::function<void()>& click, const QString& name) {
    const QString pdf = Tmp.File(name);
    // The text returned for the whole document is not used; callers read the file page by page
    // through PdfText and PdfPages.
    PrintedPdfText(Dialogs, pdf, click);
    return pdf;
  }
  static QString PdfText(const QString& pdf, int page) {
    // The same number as first and last page limits the output to that page, and the final "-"
    // sends it to standard output.
    return QString::fromUtf8(
        RunProgram(F("pdftotext"), {F("-f"), QString::number(page), F("-l"), QString::number(page), pdf, F("-")}).Out);
  }
  static int PdfPages(const QString& pdf) {
    const auto m = QRegularExpression(F("Pages:\\s+(\\d+)")).match(QString::fromUtf8(RunProgram(F("pdfinfo"), {pdf}).Out));
    // If the tool's output has no page count, -1 comes back, which matches no expected number of
    // pages.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  }

  // Members are destroyed in reverse order, so the folder, declared first, outlives everything
  // below it, including the pages at the end.
  TAnalysisPageFolder Folder;
  // 10 June 2024 at 09:36, as 0.4 of a day is 9.6 hours. The month matters to a page opened
  // without a period, which then shows June.
  FixedClock Clock{EncodeDate(2024, 6, 10) + 0.4};
  TScriptedDialogs Dialogs;
  TempFolder Tmp;
  TShop* Shop1 = nullptr;
  TShop* Shop2 = nullptr;
  std::unique_ptr<TFormClaimAnalyze> Claims;
  std::unique_ptr<TFormStaffMenuTotal> Menus;
  std::unique_ptr<TFormPrepaidSummary> Prepaid;
};

// ---- claims ----

TEST_F(ClaimMenuPrepaid, ClaimTotalsByKindWithTheirDatedMemos) {
  TFormClaimAnalyze* p = ShowClaims();
  EXPECT_EQ(p->Title(), F("クレーム集計 2024年5月1日～2024年5月31日の本店（全ての来店種別）"));
  TStringGrid* g = p->GridClaimTotal;
  ASSERT_EQ(g->ColCount(), 4);
  ASSERT_EQ(g->RowCount(), 6) << "four kinds and the total";
  EXPECT_EQ(g->Rows(0), (QStringList{"分類", "クレーム内容", "件数", "備考"}));
  EXPECT_EQ(g->Rows(1), (QStringList{"技術", "仕上がり", "2", F("2024年05月07日（火）長さが違う")}))
      << "two claims of one kind on one slip count twice; only the one with a memo is listed";
  EXPECT_EQ(g->Rows(2), (QStringList{"", "色味", "0", ""})) << "June and shop 2 are outside";
  EXPECT_EQ(g->Rows(3), (QStringList{"接客", "接客態度", "1", F("2024年05月08日（水）") + LongMemo()}));
  EXPECT_EQ(g->Rows(4), (QStringList{"", "その他", "0", ""}));
  EXPECT_EQ(g->Rows(5), (QStringList{"合計", "", "3", ""})) << "the unknown kind is not counted";
  // Six claims were inserted; June, shop 2 and the unknown kind each take one away.
  EXPECT_EQ(p->ClaimList()->Count(), 3);
  // Row heights: whole default heights for the long memo, one for the others.
  EXPECT_EQ(g->RowHeights(1), 18);
  EXPECT_GT(g->RowHeights(3), 18);
  EXPECT_EQ(g->RowHeights(3) % 18, 0);
  // The memo measured word-wrapped inside the cell's insets: whole rows for its height + 8.
  const int measured = QFontMetrics(g->font())
                           .boundingRect(QRect(0, 0, 300 - 8, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                         g->Cells(3, 3))
                           .height();
  // Integer division after adding 17 rounds up to whole rows of 18. A measured height of 30 would
  // give 38 with the margin, (38 + 17) / 18 = 3, and so 54 pixels.
  EXPECT_EQ(g->RowHeights(3), (measured + 8 + 17) / 18 * 18) << measured;
  EXPECT_EQ(g->ColWidths(1), 100);
  EXPECT_EQ(g->ColWidths(3), 300);
  // An empty category cell joins the one above; the total row is bold and joins nothing.
  EXPECT_EQ(p->ClaimTotalCellStyle(0, 2).WidenUp, 2);
  EXPECT_EQ(p->ClaimTotalCellStyle(0, 1).WidenUp, 0);
  EXPECT_EQ(p->ClaimTotalCellStyle(0, 5).WidenUp, 0);
  EXPECT_TRUE(p->ClaimTotalCellStyle(2, 5).Bold);
  EXPECT_FALSE(p->ClaimTotalCellStyle(2, 4).Bold);

  // Without the memos: three columns, also in the export.
  QTest::mouseClick(p->CBoxShowMemo, Qt::LeftButton);
  // Everything below expects the memo column to be gone, so the test stops here if the click did
  // not reach the box.
  ASSERT_FALSE(p->CBoxShowMemo->isChecked());
  EXPECT_EQ(g->ColCount(), 3);
  // With the memo column hidden, the long text no longer stretches its row.
  EXPECT_EQ(g->RowHeights(3), 18);
  const QString csv = Export([p] { p->ButtonExportClick(); });
  const QStringList lines = csv.split(F("\r\n"), Qt::SkipEmptyParts);
  // Header, four kinds and total. Skipping empty parts drops the piece after the last line break,
  // which would otherwise count as a seventh line.
  ASSERT_EQ(lines.size(), 6) << csv.toStdString();
  EXPECT_EQ(lines[0], F("分類,クレーム内容,件数"));
  EXPECT_EQ(lines[1], F("技術,仕上がり,2"));
  EXPECT_EQ(lines[5], F("合計,,3"));
  EXPECT_EQ(Dialogs.Log().last().Value, p->Title() + F("-集計.csv"));
}

TEST_F(ClaimMenuPrepaid, AKindRowWithoutAKindShowsADash) {
  TFormClaimAnalyze* p = ShowClaims();
  ClaimList->Clear();
  // The list was emptied behind the page's back, so the data must be loaded again to take notice.
  p->LoadTotalData();
  TStringGrid* g = p->GridClaimTotal;
  // Header, one placeholder row and the total: the grid keeps a body row even without kinds.
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Rows(1), (QStringList{"", "", "-", "-"}));
  EXPECT_EQ(g->Rows(2), (QStringList{"合計", "", "0", ""}));
  // The staff grid keeps a third column in the same way, after ID and name.
  EXPECT_EQ(p->GridClaimStaff->ColCount(), 3);
}

TEST_F(ClaimMenuPrepaid, ClaimsByStaffAddTheMemberOfAnotherShop) {
  TFormClaimAnalyze* p = ShowClaims();
  TStringGrid* g = p->GridClaimStaff;
  ASSERT_EQ(g->ColCount(), 6);
  EXPECT_EQ(g->Rows(0), (QStringList{"", "", "技術", "", "接客", ""}));
  // Two header rows: the category stands only above the first of its kinds, so 色味 has an empty
  // cell over it, and so has その他, which has no category.
  EXPECT_EQ(g->Rows(1), (QStringList{"ID", "スタッフ名", "仕上がり", "色味", "接客態度", "その他"}));
  ASSERT_EQ(g->RowCount(), 6);
  EXPECT_EQ(g->Rows(2), (QStringList{"1", "山田 花子", "2", "", "", ""})) << "rows counted, not slips";
  EXPECT_EQ(g->Rows(3), (QStringList{"2", "佐藤 次郎", "", "", "", ""})) << "the unknown kind has no column";
  EXPECT_EQ(g->Rows(4), (QStringList{"3", "鈴木 三郎", "", "", "1", ""})) << "booked to a member of shop 2";
  // The total row writes 0 where staff rows leave the cell empty.
  EXPECT_EQ(g->Rows(5), (QStringList{"", "合計", "2", "0", "1", "0"}));
  EXPECT_EQ(g->ColWidths(0), 32);
  EXPECT_EQ(g->ColWidths(1), 100);
  EXPECT_GE(g->ColWidths(2), 80);

  // All shops: every staff member is listed; shop 2's claim of kind 2 counts for 鈴木.
  p->SetShop(nullptr);
  // Slip 14 belongs to shop 2 and comes in once no shop is chosen, next to the claim 鈴木 already
  // had at shop 1.
  EXPECT_EQ(g->Rows(4), (QStringList{"3", "鈴木 三郎", "", "1", "1", ""}));
  EXPECT_EQ(p->GridClaimTotal->Cells(2, 2), F("1"));

  // The export follows the visible tab, so the staff sheet is brought to the front first.
  p->PageClaim->setCurrentWidget(p->SheetClaimStaff);
  const QString csv = Export([p] { p->ButtonExportClick(); });
  // Read by CSV rules, the field """ID""" is the text "ID" including its quotation marks, so the
  // export quotes this caption on purpose while the grid shows plain ID.
  EXPECT_TRUE(csv.startsWith(F(",,技術,,接客,\r\n\"\"\"ID\"\"\",スタッフ名,仕上がり,色味,接客態度,その他\r\n"))) << csv.toStdString();
  EXPECT_EQ(Dialogs.Log().last().Value, p->Title() + F("-スタッフ別.csv"));
}

TEST_F(ClaimMenuPrepaid, BothClaimGridsPrintOnOnePage) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  TFormClaimAnalyze* p = ShowClaims();
  const QString pdf = PrintToPdf([p] { p->ButtonPrintClick(); }, F("claims.pdf"));
  EXPECT_EQ(PdfPages(pdf), 1);
  const QString text = PdfText(pdf, 1);
  // Two texts from each grid, all looked for on page 1, show that the second grid did not replace
  // the first.
  for (const char* part : {"クレーム内容", "長さが違う", "スタッフ名", "鈴木 三郎"})
    EXPECT_TRUE(text.contains(F(part))) << part << "\n" << text.toStdString();
}

// ---- staff by menu ----

TEST_F(ClaimMenuPrepaid, TechniqueMenusInTheConfiguredOrderWithTotals) {
  MenuWorld();
  // 12 stands before 7, so a grid ordered by id would fail. 99 is both configured and booked but
  // has no menu behind it.
  MenuSettings(F("12,7,99"), F("31,32"), true);
  TFormStaffMenuTotal* p = ShowMenus(0);
  EXPECT_EQ(p->Caption(), F("スタッフ別技術メニュー集計"));
  EXPECT_TRUE(p->Title().startsWith(F(" スタッフ別技術メニュー集計 "))) << p->Title().toStdString();
  TStringGrid* g = p->GridData;
  ASSERT_EQ(g->ColCount(), 5) << "99 is no menu: two menu columns and the total";
  EXPECT_EQ(g->Rows(0), (QStringList{"ID", "名前", "カラー", "カット", "合計"}));
  ASSERT_EQ(g->RowCount(), 5);
  EXPECT_EQ(g->Rows(1), (QStringList{"1", "山田 花子", "2", "1", "3"})) << "lines counted; 99 nowhere";
  EXPECT_EQ(g->Rows(2), (QStringList{"2", "佐藤 次郎", "", "1", "1"}));
  EXPECT_EQ(g->Rows(3), (QStringList{"3", "鈴木 三郎", "1", "", "1"})) << "shop 2's member appended";
  // カラー is 2 + 1 and カット 1 + 1. The 20 of 佐藤 is missing from the sum because it is not configured,
  // as are the lines of June and shop 2.
  EXPECT_EQ(g->Rows(4), (QStringList{"", "合計", "3", "2", "5"}));
  EXPECT_TRUE(p->LabelNoMenus->isHidden()) << "menus are chosen";
  EXPECT_EQ(g->ColWidths(0), 32);
  EXPECT_EQ(g->ColWidths(1), 100);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->FixedCols(), 2);

  // The approaches of technique menus only.
  p->PageMain->setCurrentWidget(p->SheetAP);
  // Both tabs share one grid, which is moved to the sheet in front; g therefore stays valid across
  // tab changes.
  EXPECT_EQ(g->parentWidget(), p->SheetAP);
  ASSERT_EQ(g->RowCount(), 4) << "鈴木 has no approaches: no row of his";
  EXPECT_EQ(g->Rows(2), (QStringList{"2", "佐藤 次郎", "4", "", "4"}));
  EXPECT_EQ(g->Rows(3), (QStringList{"", "合計", "4", "0", "4"}));

  // Read again at every load: without totals, no total row or column.
  MenuSettings(F("12,7,99"), F("31,32"), false);
  // Changing the tab triggers the load that picks up the settings just written.
  p->PageMain->setCurrentWidget(p->SheetMenu);
  ASSERT_EQ(g->ColCount(), 4);
  ASSERT_EQ(g->RowCount(), 4);
  EXPECT_EQ(g->Rows(3), (QStringList{"3", "鈴木 三郎", "1", ""}));
  for (int r = 0; r < g->RowCount(); ++r) EXPECT_FALSE(g->Rows(r).contains(F("合計"))) << r;

  // No menu chosen (or none that exists): one line says where they are chosen.
  for (const QString& ids : {QString(), F("99")}) {
    MenuSettings(ids, F("31,32"), true);
    p->RefreshPage();
    EXPECT_FALSE(p->LabelNoMenus->isHidden()) << ids.toStdString();
    EXPECT_TRUE(p->LabelNoMenus->text().contains(F("「設定」"))) << p->LabelNoMenus->text().toStdString();
  }
  MenuSettings(F("7"), F("31,32"), true);
  p->RefreshPage();
  EXPECT_TRUE(p->LabelNoMenus->isHidden());
}

TEST_F(ClaimMenuPrepaid, RetailCountsAddUpTheQuantities) {
  MenuWorld();
  MenuSettings(F("12,7"), F("32,31,31"), true);
  TFormStaffMenuTotal* p = ShowMenus(1);
  EXPECT_EQ(p->Caption(), F("スタッフ別店販メニュー集計"));
  TStringGrid* g = p->GridData;
  EXPECT_EQ(g->Rows(0), (QStringList{"ID", "名前", "トリートメント剤", "シャンプー", "合計"}))
      << "an item listed twice has one column";
  // Two lines with quantities 3 and 2 give 5; counting lines, as the technique mode does, would
  // give 2.
  EXPECT_EQ(g->Rows(1), (QStringList{"1", "山田 花子", "", "5", "5"}));
  EXPECT_EQ(g->Rows(2), (QStringList{"2", "佐藤 次郎", "1", "", "1"}));
  p->PageMain->setCurrentWidget(p->SheetAP);
  // Row 3 follows the two members of shop 1. The only retail approach is for id 12, which is
  // configured for techniques but not for items.
  EXPECT_EQ(g->Rows(3), (QStringList{"", "合計", "0", "0", "0"})) << "item 12 is no configured item";

  // Nothing configured: the staff rows alone.
  MenuSettings(QString(), QString(), false);
  p->PageMain->setCurrentWidget(p->SheetMenu);
  // A third, blank column remains after ID and name although there is neither a menu nor a total.
  EXPECT_EQ(g->ColCount(), 3);
  EXPECT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Rows(1), (QStringList{"1", "山田 花子", ""}));
}

TEST_F(ClaimMenuPrepaid, TheSettingsDialogWritesTheShownOrderOnOkAndNothingOnCancel) {
  MenuWorld();
  MenuSettings(F("12,7,99"), F("31"), true);
  // The whole file is compared as bytes, so a write to any section during a cancelled run would be
  // noticed.
  const QByteArray before = ReadBytes(EnvironmentFileName);
  TFormStaffMenuTotalCfg* dlg = GetFormStaffMenuTotalCfg();
  // Cancel after changes: the section stays as it was.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& cfg = static_cast<TFormStaffMenuTotalCfg&>(d);
    EXPECT_EQ(cfg.MenuIDText(), F("12,7")) << "99 is no menu";
    // Row 0 holds the captions, so 1 selects the first menu.
    cfg.GridMenu->SetRow(1);
    cfg.ButtonDelClick();
    EXPECT_EQ(cfg.MenuIDText(), F("7")) << "the first row can be deleted";
    cfg.ButtonDelClick();
    cfg.ButtonDelClick();  // an empty list: nothing to delete
    EXPECT_EQ(cfg.MenuIDText(), QString());
    // Changed before cancelling as well; the second run expects the box checked again, which shows
    // that the dialog reloads it.
    cfg.CBoxShowTotal->setChecked(false);
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(dlg->Execute(0));
  EXPECT_EQ(ReadBytes(EnvironmentFileName), before);

  // Added (7 again, which stays listed once, and 20), moved, confirmed.
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& d) {
    auto& cfg = static_cast<TFormStaffMenuTotalCfg&>(d);
    EXPECT_EQ(cfg.MenuIDText(), F("12,7")) << "the section is read again";
    EXPECT_TRUE(cfg.CBoxShowTotal->isChecked());
    // The inner answer is queued while the outer dialog is already running, just before
    // ButtonAddClick opens the menu picker.
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& m) {
      auto& picker = static_cast<TMenuSelectDlg&>(m);
      picker.SelectedMenus->AddItem(TechMenuList->FindByID(7), false);
      picker.SelectedMenus->AddItem(TechMenuList->FindByID(20), false);
      return static_cast<int>(mrOk);
    }));
    cfg.ButtonAddClick();
    EXPECT_EQ(cfg.MenuIDText(), F("12,7,20"));
    EXPECT_EQ(cfg.GridMenu->Rows(3), (QStringList{"20", "パーマ"}));
    cfg.GridMenu->SetRow(1);
    QTest::mouseClick(cfg.ButtonDown, Qt::LeftButton);
    EXPECT_EQ(cfg.MenuIDText(), F("7,12,20"));
    EXPECT_EQ(cfg.GridMenu->Row(), 2) << "the selection follows the moved menu";
    // Menu 12 is selected in row 2. The first click takes it to row 3, and the second finds
    // nothing below and leaves the order alone.
    QTest::mouseClick(cfg.ButtonDown, Qt::LeftButton);
    QTest::mouseClick(cfg.ButtonDown, Qt::LeftButton);
    EXPECT_EQ(cfg.MenuIDText(), F("7,20,12")) << "the last stays last";
    QTest::mouseClick(cfg.ButtonUp, Qt::LeftButton);
    EXPECT_EQ(cfg.MenuIDText(), F("7,12,20"));
    cfg.GridMenu->SetRow(1);
    QTest::mouseClick(cfg.ButtonUp, Qt::LeftButton);
    EXPECT_EQ(cfg.MenuIDText(), F("7,12,20")) << "the first stays first";
    cfg.GridMenu->SetRow(2);
    QTest::mouseClick(cfg.ButtonUp, Qt::LeftButton);
    EXPECT_EQ(cfg.MenuIDText(), F("12,7,20")) << "the second moves up to the first place";
    // Restores 7,12,20, the order the file must hold after OK; it also differs from the 12,7 the
    // dialog started with.
    QTest::mouseClick(cfg.ButtonDown, Qt::LeftButton);
    EXPECT_EQ(cfg.MenuIDText(), F("7,12,20"));
    cfg.CBoxShowTotal->setChecked(false);
    return static_cast<int>(mrOk);
  }));
  EXPECT_TRUE(dlg->Execute(0));
  // Read through a new TIniFile, so the check covers what reached the disk; the last two lines
  // check the copy in Environment.
  const TIniFile ini(EnvironmentFileName);
  EXPECT_EQ(ini.ReadString(F("StaffMenuTotal"), F("TechMenus"), QString()), F("7,12,20"));
  EXPECT_EQ(ini.ReadString(F("StaffMenuTotal"), F("ItemMenus"), QString()), F("31")) << "the other mode's list kept";
  EXPECT_FALSE(Environment->StaffMenuTotal.ShowTotal);
  EXPECT_EQ(Environment->StaffMenuTotal.TechMenus, F("7,12,20"));
}

// ---- prepaid cards ----

TEST_F(ClaimMenuPrepaid, SoldCardsSortByTheClickedHeader) {
  PrepaidWorld();
  TFormPrepaidSummary* p = ShowPrepaid();
  TStringGrid* g = p->GridPrepaid;
  EXPECT_EQ(g->Rows(0), (QStringList{"ID", "名称", "販売日", "顧客名", "金額"}));
  ASSERT_EQ(g->RowCount(), 5) << "three cards of May at shop 1 and the total";
  EXPECT_EQ(Column(g, 3, 1, 3), (QStringList{"江藤 様", "井上 様", "青木 様"})) << "newest first";
  EXPECT_EQ(g->Rows(1), (QStringList{"503", "金額券", "2024年05月15日", "江藤 様", "30,000"}));
  // 30,000 + 18,000 + 10,000. The April card and the one of shop 2 are left out.
  EXPECT_EQ(g->Rows(4), (QStringList{"", "", "", "合計", "58,000"}));
  // The object slot carries a slip number as an integer in a pointer and must not be dereferenced.
  // Row 1 is card 4, hence 100 + 4.
  EXPECT_EQ(reinterpret_cast<intptr_t>(g->Objects(0, 1)), 104) << "the slip that sold it";

  // Each click turns the direction round, whichever column it hits. From date descending the four
  // clicks give date ascending, amount descending, amount ascending and name descending, so the
  // rows depend on one another and must stay in this order.
  const struct {
    int Column;
    QStringList Customers;
    const char* Why;
  } clicks[] = {
      {2, {"青木 様", "井上 様", "江藤 様"}, "the date again: oldest first"},
      {4, {"江藤 様", "井上 様", "青木 様"}, "another column: reversed from the previous direction"},
      {4, {"青木 様", "井上 様", "江藤 様"}, "the same column again"},
      {1, {"江藤 様", "青木 様", "井上 様"}, "by name, descending: 金額券, 回数券5回, 回数券10回"},
  };
  for (const auto& c : clicks) {
    ClickHeader(g, c.Column);
    EXPECT_EQ(p->SalesSortColumn, c.Column) << c.Why;
    // Names compare as text: 回数券5回 is greater than 回数券10回 because 5 follows 1, so it comes first
    // when descending.
    EXPECT_EQ(Column(g, 3, 1, 3), c.Customers) << c.Why;
    // The total must stay in the last row and not be sorted in among the cards.
    EXPECT_EQ(g->Cells(4, 4), F("58,000")) << c.Why;
  }
  EXPECT_EQ(p->ValidSortColumn, 1) << "each grid keeps its own order";
  EXPECT_FALSE(p->ValidSortDesc);
}

TEST_F(ClaimMenuPrepaid, AnOpenedPageShowsTheMonthsCardsWithTheirCaptionsAndWholeNames) {
  // A card of the clock's month, sold to a customer of a long name.
  const QString name = F("長谷川部 左右衛門之介 様（本店・駅前店）");
  Card(1, 1, EncodeDate(2024, 6, 3), 501, F("回数券5回"), name, 10000, 5, 0, 0, QVariant());
  Prepaid = std::make_unique<TFormPrepaidSummary>();
  Prepaid->Init();  // opened, nothing chosen yet
  TStringGrid* g = Prepaid->GridPrepaid;
  EXPECT_EQ(g->Rows(0), (QStringList{"ID", "名称", "販売日", "顧客名", "金額"}));
  ASSERT_EQ(g->RowCount(), 3) << "June's card and the total";
  EXPECT_EQ(g->Cells(3, 1), name);
  // The column has to hold the full text width plus 4 pixels, so it grows with the name.
  EXPECT_GE(g->ColWidths(3), g->fontMetrics().horizontalAdvance(name) + 4) << "the name is not cut";
  EXPECT_EQ(g->ColWidths(0), 36) << "a column that fits keeps its width";
  Prepaid->PageMain->setCurrentWidget(Prepaid->SheetValid);
  TStringGrid* v = Prepaid->GridEnabledPrepaid;
  EXPECT_EQ(v->Cells(0, 0), F("顧客"));
  EXPECT_GE(v->ColWidths(0), v->fontMetrics().horizontalAdvance(name) + 4);
}

TEST_F(ClaimMenuPrepaid, ValidCardsOfAnyDateWithTheirBalance) {
  PrepaidWorld();
  TFormPrepaidSummary* p = ShowPrepaid();
  p->PageMain->setCurrentWidget(p->SheetValid);
  EXPECT_TRUE(p->PanelTerm->isHidden());
  TStringGrid* g = p->GridEnabledPrepaid;
  EXPECT_EQ(g->Rows(0), (QStringList{"顧客", "プリペイド名称", "購入日", "上限", "使用済", "残", "最終使用日"}));
  ASSERT_EQ(g->RowCount(), 4) << "three valid cards of shop 1, April's among them; no total row";
  // Rows are looked up by customer, so this part does not depend on the grid's starting order.
  std::map<QString, QStringList> rows;
  for (int r = 1; r < g->RowCount(); ++r) rows[g->Cells(0, r)] = g->Rows(r);
  EXPECT_EQ(rows[F("青木 様")], (QStringList{"青木 様", "回数券5回", "2024年05月03日", "5", "2", "3", "2024年05月20日"}));
  EXPECT_EQ(rows[F("井上 様")], (QStringList{"井上 様", "回数券10回", "2024年05月10日", "10", "10", "0", " - "}))
      << "used up yet Status 0: valid with balance 0; a last use of 15 is none";
  EXPECT_EQ(rows[F("上田 様")].value(6), F(" - ")) << "never used";
  // count() is used because the index operator would add an empty entry and find nothing out.
  EXPECT_FALSE(rows.count(F("江藤 様"))) << "Status 1";

  // The period does not matter, the shop does.
  p->SetTerm(EncodeDate(2023, 1, 1), EndOfTheDay(EncodeDate(2023, 1, 31)));
  EXPECT_EQ(g->RowCount(), 4);
  p->SetShop(Shop2);
  ASSERT_EQ(g->RowCount(), 2);
  EXPECT_EQ(g->Cells(0, 1), F("大野 様"));
  p->SetShop(nullptr);
  // Three valid cards of shop 1, one of shop 2 and the header.
  EXPECT_EQ(g->RowCount(), 5);

  // Sorted by balance, the direction turned round from ascending.
  p->SetShop(Shop1);
  ClickHeader(g, 5);
  // The balance is limit minus used: 上田 5 - 0, 青木 5 - 2, 井上 10 - 10. The grid started ascending,
  // so the first click gives descending.
  EXPECT_EQ(Column(g, 5, 1, 3), (QStringList{"5", "3", "0"}));
  p->PageMain->setCurrentWidget(p->SheetSales);
  EXPECT_FALSE(p->PanelTerm->isHidden());
}

TEST_F(ClaimMenuPrepaid, TheSalesListPrintsFiftyRowsAPageNumberedFromTwoPagesOn) {
  ASSERT_TRUE(HasProgram(F("pdfinfo")));
  // The day 1 + i % 28 runs from 1 to 28, so all 120 cards fall within May.
  for (int i = 1; i <= 120; ++i)
    Card(1, i, May(1 + i % 28), 501, F("回数券5回"), QStringLiteral("客%1 様").arg(i, 3, 10, QChar(u'0')), 1000, 5, 0, 0,
         QVariant());
  TFormPrepaidSummary* p = ShowPrepaid();
  ASSERT_EQ(p->GridPrepaid->RowCount(), 122);
  const QString many = PrintToPdf([p] { p->ButtonPrintClick(); }, F("many.pdf"));
  // 121 rows at fifty a page make pages of 50, 50 and 21.
  ASSERT_EQ(PdfPages(many), 3) << "120 cards and the total row";
  for (int page = 1; page <= 3; ++page) {
    const QString text = PdfText(many, page);
    // The footer "- n -" (the text read back loses its narrow blanks).
    EXPECT_TRUE(QString(text).remove(u' ').contains(QStringLiteral("-%1-").arg(page))) << page << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(F("プリペイド販売集計"))) << page;
    EXPECT_TRUE(text.contains(F("販売日"))) << page;
  }
  // 120 cards at 1,000 each; the total is expected on the last page.
  EXPECT_TRUE(PdfText(many, 3).contains(F("120,000")));
  EXPECT_EQ(GetFormPrepaidSummaryPrint()->RightAligned, 17u);

  Folder.Exec(F("DELETE FROM Customer_Prepaid WHERE PrepaidID > 10"));
  // The rows were deleted directly in the table, so the page has to load again before it prints.
  p->RunLoadData();
  const QString few = PrintToPdf([p] { p->ButtonPrintClick(); }, F("few.pdf"));
  ASSERT_EQ(PdfPages(few), 1);
  const QString text = PdfText(few, 1);
  // Ten cards and the total fit on one page, and a single page carries no number.
  EXPECT_FALSE(QString(text).remove(u' ').contains(F("-1-"))) << text.toStdString();
  EXPECT_TRUE(text.contains(F("10,000")));
}

TEST_F(ClaimMenuPrepaid, PagesOfFiftyRowsAndTheOrderOfEachColumn) {
  TStringGrid grid;
  grid.SetColCount(5);
  TFormPrepaidSummaryPrint* form = GetFormPrepaidSummaryPrint();
  const struct {
    int Rows, Pages;
  } sizes[] = {{0, 1}, {1, 1}, {50, 1}, {51, 2}, {100, 2}, {101, 3}};
  for (const auto& c : sizes) {
    // One more than the data rows, because the grid's caption row does not count towards the
    // fifty. An empty list still needs one page, 50 rows fit on one and 51 start a second.
    grid.SetRowCount(c.Rows + 1);
    form->SetGrid(&grid);
    EXPECT_EQ(form->PagesNeeded(), c.Pages) << c.Rows << " rows";
  }
  const QStringList sales{"ORDER BY D.MenuID", "ORDER BY D.MenuName", "ORDER BY D.\"Date\"", "ORDER BY D.CustomerName",
                          "ORDER BY D.SalesWithoutTax"};
  for (int c = 0; c < sales.size(); ++c) {
    // The index in the list is the grid column, so moving a column means changing its order line
    // too.
    EXPECT_EQ(TFormPrepaidSummary::SalesOrderLine(c, false), sales[c]) << c;
    EXPECT_EQ(TFormPrepaidSummary::SalesOrderLine(c, true), sales[c] + F(" DESC")) << c;
  }
  // The customer column shows the name but sorts by CustomerKey, and Balance carries no table
  // prefix, unlike the stored fields.
  const QStringList valid{"ORDER BY D.CustomerKey", "ORDER BY D.MenuName", "ORDER BY D.\"Date\"", "ORDER BY D.MaxValue",
                          "ORDER BY D.UsedValue",   "ORDER BY Balance",    "ORDER BY D.LastUsed"};
  for (int c = 0; c < valid.size(); ++c) EXPECT_EQ(TFormPrepaidSummary::ValidOrderLine(c, false), valid[c]) << c;
}

}  // namespace
}  // namespace vesmar::test
