// The cost totals page and the income statements on a real data folder, offscreen: the day
// table's columns with and without incomes, "未分類", the detailed list's groups and sums, the
// statement editor's rows, shares and head-office input, the previous month's amounts, the
// list by shop and for all shops, a save that fails, and the prints read back from PDF.
#include "backoffice/costtotal/VesmarCostTotalFm.h"
#include "backoffice/costtotal/VesmarIncomeStatementEditor.h"
#include "backoffice/costtotal/VesmarIncomeStatementFm.h"

#include "backoffice/cost/CostTestFolder.h"
#include "../common/GridShot.h"
#include "../common/PdfReadBack.h"

#include "platform/rtl/Formats.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/CellPaint.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// The column count is read at each call, so a column that appears or goes away changes the list's
// length and fails the comparison.
QStringList Row(const TStringGrid* grid, int row) {
  QStringList texts;
  for (int c = 0; c < grid->ColCount(); ++c) texts << grid->Cells(c, row);
  return texts;
}

// Shops 1 本店 and 2 駅前店 on a head-office PC that administers the master data.
class CostTotalTest : public ::testing::Test {
 protected:
  // The settings text goes into the folder's constructor, so a derived fixture picks another role
  // by passing its own text, not by changing settings later.
  explicit CostTotalTest(const QString& ini = QStringLiteral("[ApplicationKind]\nFRONT=1\nOFFICE=1\nADMIN=1\n"))
      : F(ini) {
    F.AddShop(2, QStringLiteral("駅前店"));
    // An unexpected dialog is recorded as a failure of the running test, so tests that open no
    // dialog also check that none appears.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); };
  }
  ~CostTotalTest() override {
    // The destructor body runs before the members are destroyed, so the forms are deleted while
    // the folder and the dialog script still exist.
    delete GetFormCostTotal();
    delete GetFormIncomeStatementList();
    delete GetIncomeStatementEditor();
  }
  // costType 1 is money in and -1 money out; the price itself is positive in both cases. A null
  // kind stores an entry without a category.
  void Save(int costType, int price, TNumberedObject* kind, TDateTime date = kCostDay, const QString& memo = QString(),
            int shopID = 1) {
    auto item = F.Entry(costType, price, kind, date);
    item->Memo = memo;
    item->Time = EncodeTime(10, 5, 0, 0);
    item->Shop = ShopList->FindByID(shopID);
    // SaveCost reports success with a value above 0. A failed ASSERT here leaves only this helper,
    // and the calling test goes on.
    ASSERT_GT(GetDModuleCost()->SaveCost(item.get()), 0);
  }
  // A category the master does not know (its entries are stored with its ID).
  TNumberedObject* Unknown() {
    // Created on first use and kept by the fixture, never added to CostKindList, so a lookup of ID
    // 9 in the master finds nothing when the entries are read back.
    if (!FUnknown) FUnknown = TNumberedObject::NewWithID(9, QStringLiteral("旧項目"));
    return FUnknown.get();
  }
  TFormCostTotal* Totals(TDateTime start, TDateTime end) {
    // The page comes from the global getter and stays the fixture's to delete. Entries should be
    // saved before this call, since the tests read the tables right after it without another
    // refresh.
    TFormCostTotal* page = GetFormCostTotal();
    page->SetShop(ShopList->FindByID(1));
    page->SetTerm(start, end);
    return page;
  }
  QString PrintToPdf(const std::function<void()>& print, const QString& name) {
    const QString pdf = F.Path() + u'/' + name;
    // The printer device is shared, so the PDF format and file name are set just around the print
    // call and put back afterwards; otherwise later printing would still go to this file.
    VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
    VesmarPrinterDevice().setOutputFileName(pdf);
    print();
    VesmarPrinterDevice().setOutputFileName(QString());
    VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
    return pdf;
  }
  void AnswerPrintDialog() {
    // Queue this before the click that prints: the dialog runs inside that click. The driver
    // presses OK through the dialog's own handler and hands back the result the handler set.
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
      auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
  }

  // F is declared first, so it is built before the dialog script and destroyed after it.
  TCostTestFolder F;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TNumberedObject> FUnknown;
};

// ---- the cost totals ----

TEST_F(CostTotalTest, OneDayGivesTheDayAndTheTotal) {
  // Three rows are the header, the one day and the total. Without entries the day's cells stay
  // empty, while the total row writes 0.
  TFormCostTotal* page = Totals(kCostDay, kCostDay);
  TStringGrid* g = page->GridDayList;
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(Row(g, 0), (QStringList{"日付", "出金小計", "消耗品", "交通費", "未分類"}));
  EXPECT_EQ(Row(g, 1), (QStringList{"12月15日(火)", "", "", "", ""}));
  EXPECT_EQ(Row(g, 2), (QStringList{"合計", "0", "0", "0", "0"}));
  EXPECT_EQ(g->ColWidths(0), 100);
  // The object slot holds a number, not an address: the date as year * 10000 + month * 100 + day,
  // here 20260000 + 1200 + 15 = 20261215. It must never be dereferenced.
  EXPECT_EQ(g->Objects(0, 1), reinterpret_cast<void*>(intptr_t{20261215}));
  EXPECT_EQ(g->Objects(2, 0), F.Supplies) << "each category column carries its category";
}

// On the 15th the expenses of shop 1 are 2,000 + 500 + 300 = 2,800, of which 500 + 300 = 800 have
// no known category. With 900 on the 16th the total is 3,700.
TEST_F(CostTotalTest, DayTableWithAndWithoutIncomes) {
  Save(1, 30000, F.Float);
  Save(-1, 2000, F.Supplies);
  Save(-1, 500, nullptr);
  Save(-1, 300, Unknown());
  // Adding 1 to a TDateTime moves it by one day.
  Save(-1, 900, F.Travel, kCostDay + 1);
  Save(-1, 4000, F.Travel, kCostDay, QString(), 2);
  TFormCostTotal* page = Totals(kCostDay, kCostDay + 1);
  TStringGrid* g = page->GridDayList;
  EXPECT_EQ(Row(g, 0), (QStringList{"日付", "出金小計", "消耗品", "交通費", "未分類"})) << "no float, no incomes";
  EXPECT_EQ(Row(g, 1), (QStringList{"12月15日(火)", "2,800", "2,000", "", "800"}))
      << "no category and an unknown one add up in 未分類; shop 2 left out";
  EXPECT_EQ(Row(g, 2), (QStringList{"16日(水)", "900", "", "900", ""}));
  EXPECT_EQ(Row(g, 3), (QStringList{"合計", "3,700", "2,000", "900", "800"}));

  // The click refills the table at once. Two columns join, the income subtotal and the float, so
  // every expense category moves two places to the right.
  page->CBoxShowCost_In->click();
  EXPECT_EQ(Row(g, 0), (QStringList{"日付", "入金小計", "出金小計", "朝釣銭", "消耗品", "交通費", "未分類"}));
  EXPECT_EQ(Row(g, 1), (QStringList{"12月15日(火)", "30,000", "2,800", "30,000", "2,000", "", "800"}));
  EXPECT_EQ(Row(g, 3), (QStringList{"合計", "30,000", "3,700", "30,000", "2,000", "900", "800"}));

  page->SetShop(nullptr);
  // With incomes shown, column 5 is 交通費, which was empty for shop 1 and now has the 4,000 of shop
  // 2.
  EXPECT_EQ(Row(g, 1).mid(5), (QStringList{"4,000", "800"})) << "all shops";
}

// The entries are saved as 2,000, 500, 300, 100 but listed as 2,000, 100, 500, 300: rows are
// grouped by category, and a repeated day or category is left blank.
TEST_F(CostTotalTest, DetailedListByDayAndCategory) {
  Save(-1, 2000, F.Supplies, kCostDay, QStringLiteral("コピー用紙"));
  Save(-1, 500, nullptr, kCostDay, QStringLiteral("切手"));
  Save(-1, 300, Unknown(), kCostDay);
  Save(-1, 100, F.Supplies, kCostDay);
  Save(1, 30000, F.Float, kCostDay + 2);
  // The term covers four days, of which the 14th and 16th have no entries and the 17th has only
  // the float, an income that is hidden at first.
  TFormCostTotal* page = Totals(kCostDay - 1, kCostDay + 2);
  page->PageMain->setCurrentWidget(page->SheetDayListDetail);
  TStringGrid* g = page->GridDetail;
  EXPECT_EQ(Row(g, 0), (QStringList{"日付", "項目", "入金額", "出金額", "適用", "担当者", "時刻"}));
  ASSERT_EQ(g->RowCount(), 7) << "header, four entries, 計, 合計: days without expenses have no rows";
  EXPECT_EQ(Row(g, 1), (QStringList{"12月15日(火)", "消耗品", "", "2,000", "コピー用紙", "", "10:05"}));
  EXPECT_EQ(Row(g, 2), (QStringList{"", "", "", "100", "", "", "10:05"})) << "the same category continues";
  EXPECT_EQ(Row(g, 3).mid(0, 4), (QStringList{"", "未分類", "", "500"}));
  EXPECT_EQ(Row(g, 4).mid(0, 4), (QStringList{"", "", "", "300"})) << "an unknown category is 未分類 too";
  EXPECT_EQ(Row(g, 5).mid(0, 4), (QStringList{"", "計", "", "2,900"})) << "a zero day sum stays empty";
  EXPECT_EQ(Row(g, 6).mid(0, 4), (QStringList{"", "合計", "0", "2,900"}));
  // The list behind the page holds just the entries shown, so the hidden float is not counted: 4
  // of the 5 saved.
  EXPECT_EQ(page->Costs()->Count(), 4);
  EXPECT_NE(g->Objects(2, 1), nullptr) << "the entry is the row's object";

  page->CBoxShowCost_In->click();
  page->CBoxShowDayTotal->click();
  // Seven rows again, but made up differently: header, four expenses, the float and 合計. The texts
  // below tell the two states apart.
  ASSERT_EQ(g->RowCount(), 7) << "the float day joins; no 計 rows";
  EXPECT_EQ(Row(g, 5).mid(0, 4), (QStringList{"17日(木)", "朝釣銭", "30,000", ""}));
  EXPECT_EQ(Row(g, 6).mid(0, 4), (QStringList{"", "合計", "30,000", "2,900"}));
}

// The expected colours depend on the selection: row 1 in the day table and row 2 in the detailed
// list. The day and category columns keep their own fill even in the selected row, as the two
// continued cells in row 2 show.
TEST_F(CostTotalTest, CellStylesOnScreenAndPaper) {
  Save(-1, 2000, F.Supplies, kCostDay, QStringLiteral("コピー用紙"));
  Save(-1, 100, F.Supplies, kCostDay);
  TFormCostTotal* page = Totals(kCostDay, kCostDay + 1);
  page->GridDayList->SetRow(1);
  page->PageMain->setCurrentWidget(page->SheetDayListDetail);
  TStringGrid* day = page->GridDayList;
  TStringGrid* list = page->GridDetail;
  list->SetRow(2);
  // This local struct hides the Row() helper inside this test, so grid rows cannot be read with it
  // here.
  struct Row {
    const char* name;
    TStringGrid* grid;
    int col, row;
    bool screen;
    TColor color;
    uint8_t align;
    int widenUp;
  };
  // Detailed list rows: 1 and 2 are the two 消耗品 entries, 3 is 計. A continued cell has WidenUp 2,
  // so it reaches over the line above it; a cell that starts a group has 0.
  const Row rows[] = {
      {"header", day, 2, 0, true, 0xFF9A9A, 1, 0},
      {"day", day, 0, 1, true, 0xFFD0D0, 2, 0},
      {"selected row", day, 2, 1, true, 0x3EBBFF, 2, 0},
      {"selected row on paper", day, 2, 1, false, clWhite, 2, 0},
      {"other row", day, 2, 2, true, clWhite, 2, 0},
      {"category starting a group", list, 1, 1, true, 0x80F5F9, 0, 0},
      {"category continued: no line above", list, 1, 2, true, 0x80F5F9, 0, 2},
      {"day continued", list, 0, 2, true, 0xFFD0D0, 2, 2},
      {"計 label", list, 1, 3, true, 0x80F5F9, 2, 0},
      {"amount", list, 3, 1, true, clWhite, 2, 0},
      {"memo", list, 4, 1, true, clWhite, 0, 0},
      {"time", list, 6, 1, true, clWhite, 0, 0},
      {"selected entry", list, 3, 2, true, 0x3EBBFF, 2, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const TShopDailyCellStyle style = page->CellStyle(row.grid, row.col, row.row, row.screen);
    EXPECT_EQ(style.Color, row.color);
    EXPECT_EQ(style.Align, row.align);
    EXPECT_EQ(style.WidenUp, row.widenUp);
    EXPECT_FALSE(style.Bold) << "no bold type on screen";
  }
  // One TCellParam passes through all three calls, so the second also proves that the header's
  // bold type is switched off again for an ordinary cell.
  TCellParam cell;
  page->PrintCell(list, 3, 0, cell);
  EXPECT_TRUE(cell.Font.bold());
  EXPECT_EQ(cell.Color, 0xFF9A9Au);
  page->PrintCell(list, 0, 2, cell);
  EXPECT_FALSE(cell.Font.bold());
  EXPECT_EQ(cell.Color, 0xFFD0D0u);
  page->PrintCell(list, 1, 1, cell);
  EXPECT_EQ(cell.Color, 0x80F5F9u);
}

TEST_F(CostTotalTest, PrintOrientationTitleAndExportName) {
  // The PDF text is read with an external program, so a machine without pdftotext fails here
  // instead of reporting missing texts later.
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  Save(-1, 2000, F.Supplies);
  TFormCostTotal* page = Totals(kCostDay, kCostDay);
  AnswerPrintDialog();
  const QString day = PrintToPdf([page] { page->ButtonPrint->Click(); }, QStringLiteral("day.pdf"));
  const QString text = PdfTextOf(day);
  EXPECT_TRUE(text.contains(QStringLiteral("経費集計"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("本店"))) << "the page title follows";
  EXPECT_TRUE(PdfIsLandscapePage(day));
  // Printing and the export name follow the visible sheet: the day table prints landscape, the
  // detailed list portrait and exports as 経費一覧.
  page->PageMain->setCurrentWidget(page->SheetDayListDetail);
  AnswerPrintDialog();
  const QString detail = PrintToPdf([page] { page->ButtonPrint->Click(); }, QStringLiteral("detail.pdf"));
  EXPECT_TRUE(PdfTextOf(detail).contains(QStringLiteral("消耗品")));
  EXPECT_FALSE(PdfIsLandscapePage(detail));
  EXPECT_EQ(page->GetExportFileName(), QStringLiteral("経費一覧 ") + page->Title().trimmed() + QStringLiteral(".csv"));
}

// ---- the income statements ----

// December 2026 of shop 1: sales of 10,000 technique and 2,000 retail, expenses 2,000 消耗品
// and 700 of an unknown category.
class IncomeStatementTest : public CostTotalTest {
 protected:
  using CostTotalTest::CostTotalTest;
  void SetUp() override {
    // The statements count sales before tax: 総売上 is 10,000 + 2,000 = 12,000, not the 13,200 with
    // tax.
    F.AddSlip({.Shop = 1, .SlipID = 1, .Date = kCostDay, .Tech = 10000, .Item = 2000, .Total = 12000, .Tax = 1200,
               .TotalWithTax = 13200});
    Save(-1, 2000, F.Supplies);
    Save(-1, 700, Unknown());
  }
  TFormIncomeStatementList* List() {
    TFormIncomeStatementList* page = GetFormIncomeStatementList();
    page->SetShop(ShopList->FindByID(1));
    // The range crosses the year and gives four rows, which the tests address by number: 1
    // November, 2 December, 3 January, 4 February.
    page->SetMonthRange(2026, 11, 2027, 2);
    return page;
  }
  // Edits the statement of the list's row: the action drives the editor, then OK or Cancel.
  void Edit(TFormIncomeStatementList* page, int row, const std::function<void(TIncomeStatementEditor&)>& action,
            int result = mrOk) {
    page->GridData->SetRow(row);
    // The script must be queued before ButtonEditClick, which runs the editor to its end. The
    // action therefore works on a filled editor, and the result then decides between storing and
    // discarding.
    Dialogs.Push(TDialogAnswer::FormDriven([action, result](QDialog& d) {
      action(static_cast<TIncomeStatementEditor&>(d));
      return result;
    }));
    page->ButtonEditClick();
  }
  static void Type(TIncomeStatementEditor& e, int row, const QString& text) {
    // Column 2 holds the head-office amounts. Rows 4 and 5 are 消耗品 and 交通費, below the header and
    // three sales rows.
    static_cast<TCustomGrid*>(e.GridData)->SetEditText(2, row, text);
  }
  int StoredOffice(int kind, int month = 12) const {
    // Reads the table itself, so the check does not depend on what the page or the editor shows.
    // Shop 1 and the year 2026 are fixed.
    return F.Value(QStringLiteral("SELECT Price FROM Cost_Office WHERE ShopID=1 AND Y=2026 AND M=%1 AND CostKindID=%2")
                       .arg(month)
                       .arg(kind))
        .toInt();
  }
};

// Shares are parts of the 12,000 sales: 2,000 gives 16.67% and 2,700 gives 22.50%. The profit is
// 12,000 - 2,700 = 9,300, or 77.50%.
TEST_F(IncomeStatementTest, NewMonthOpensWithShopCostsAndSalesAndOkStoresIt) {
  TFormIncomeStatementList* page = List();
  TStringGrid* g = page->GridData;
  EXPECT_EQ(Row(g, 0), (QStringList{"月", "名称", "店舗経費", "本部経費", "経費合計", "総売上", "純利益"}));
  EXPECT_EQ(Row(g, 2), (QStringList{"12月", "", "", "", "", "", ""})) << "never stored: the month alone";
  EXPECT_FALSE(page->LabelNoStatement->isHidden()) << "empty months say how a statement is made";
  EXPECT_TRUE(page->LabelNoStatement->text().contains(QStringLiteral("月を選んで「編集」")));
  QList<QStringList> shown;
  // The rows are copied while the editor is open and compared after it has closed.
  Edit(page, 2, [&shown](TIncomeStatementEditor& e) {
    for (int r = 0; r < e.GridData->RowCount(); ++r) shown << Row(e.GridData, r);
    EXPECT_EQ(e.windowTitle(), QStringLiteral("損益計算書 本店 2026年12月"));
    EXPECT_EQ(e.GridData->Col(), 2);
    EXPECT_EQ(e.GridData->Row(), 4) << "the first head-office cell";
  });
  // Header, three sales rows, two categories, total and profit. The morning float gets no row, as
  // it is not an expense.
  ASSERT_EQ(shown.size(), 8);
  EXPECT_EQ(shown[0], (QStringList{"", "店舗入力分", "本部入力分", "合計", "比率"}));
  EXPECT_EQ(shown[1], (QStringList{"技術売上", "10,000", "", "10,000", ""}));
  EXPECT_EQ(shown[3], (QStringList{"総売上", "12,000", "", "12,000", ""}));
  EXPECT_EQ(shown[4], (QStringList{"消耗品", "2,000", "0", "2,000", "16.67%"}));
  EXPECT_EQ(shown[5], (QStringList{"交通費", "0", "0", "0", "0.00%"}));
  EXPECT_EQ(shown[6], (QStringList{"合計", "2,700", "0", "2,700", "22.50%"}))
      << "the unknown category counts in the shop total without a row of its own";
  EXPECT_EQ(shown[7], (QStringList{"純利益", "", "", "9,300", "77.50%"}));
  EXPECT_EQ(Row(g, 2), (QStringList{"12月", "損益計算書 本店 2026年12月", "2,700", "0", "2,700", "12,000", "9,300"}));
  EXPECT_EQ(F.Rows(QStringLiteral("IncomeStatement")), 1);
  EXPECT_FALSE(page->LabelNoStatement->isHidden()) << "three months still without one";
  // The notice stays as long as one listed month has no statement: November still lacks one here,
  // and only the range of December alone hides it.
  page->SetMonthRange(2026, 11, 2026, 12);
  EXPECT_FALSE(page->LabelNoStatement->isHidden()) << "one month without";
  page->SetMonthRange(2026, 12, 2026, 12);
  EXPECT_TRUE(page->LabelNoStatement->isHidden()) << "every listed month has its statement";
}

// "12,000" is accepted with its comma, so 消耗品 becomes 2,000 + 12,000 = 14,000, or 116.67% of
// sales. Costs of 2,700 + 12,000 = 14,700 leave 12,000 - 14,700 = -2,700.
TEST_F(IncomeStatementTest, HeadOfficeInputIsReadAsWholeYen) {
  TFormIncomeStatementList* page = List();
  QStringList total, profit;
  QList<TColor> fills;
  int redProfit = 0;
  Edit(page, 2, [&](TIncomeStatementEditor& e) {
    Type(e, 4, QStringLiteral("12,000"));
    Type(e, 5, QStringLiteral("abc"));
    e.GridData->resize(560, 400);
    for (auto [c, r] : {std::pair{1, 0}, std::pair{0, 4}, std::pair{2, 5}, std::pair{1, 4}, std::pair{3, 4}})
      fills << CellFill(e.GridData, c, r);
    redProfit = CellPixelsOf(e.GridData, 3, e.ProfitRow, 0x0000FF);
    total = Row(e.GridData, e.CostTotalRow);
    profit = Row(e.GridData, e.ProfitRow);
    EXPECT_EQ(Row(e.GridData, 4).mid(3), (QStringList{"14,000", "116.67%"}));
    // The flag starts at the opposite of the expected answer, so the first two checks pass only if
    // the handler really sets it.
    bool canSelect = true;
    e.GridData->OnSelectCell(e.GridData, 1, 4, canSelect);
    EXPECT_FALSE(canSelect) << "only the head-office cells of the cost rows";
    canSelect = false;
    e.GridData->OnSelectCell(e.GridData, 2, 5, canSelect);
    EXPECT_TRUE(canSelect);
    e.GridData->OnSelectCell(e.GridData, 2, e.CostTotalRow, canSelect);
    EXPECT_FALSE(canSelect);
    // Enter goes down the head-office cells and stops at the last one.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    ASSERT_EQ(e.GridData->Row(), 4);
    // sendEvent delivers the key before it returns, so the row can be checked on the next line.
    QCoreApplication::sendEvent(e.GridData, &enter);
    EXPECT_EQ(e.GridData->Row(), 5);
    QCoreApplication::sendEvent(e.GridData, &enter);
    EXPECT_EQ(e.GridData->Row(), 5);
    // Text arriving in a shop cell sets no head-office price.
    static_cast<TCustomGrid*>(e.GridData)->SetEditText(1, 4, QStringLiteral("999"));
  });
  EXPECT_EQ(total, (QStringList{"合計", "2,700", "12,000", "14,700", "122.50%"}));
  EXPECT_EQ(fills, (QList<TColor>{0xA5BC7E, 0xFFD0D0, 0xAFFAFA, clWhite, clWhite}))
      << "header, caption column, head-office cell, shop cell, total";
  EXPECT_GT(redProfit, 0) << "a loss in red";
  EXPECT_EQ(profit, (QStringList{"純利益", "", "", "-2,700", "-22.50%"}));
  // This also covers the 999 typed into the shop cell of the same row: the head-office amount is
  // still 12,000.
  EXPECT_EQ(StoredOffice(F.Supplies->ID()), 12000);
  EXPECT_EQ(StoredOffice(F.Travel->ID()), 0) << "not a number: 0";
  EXPECT_EQ(Row(page->GridData, 2).mid(2), (QStringList{"2,700", "12,000", "14,700", "12,000", "-2,700"}));

  // Cancel leaves the stored statement as it was.
  Edit(page, 2, [](TIncomeStatementEditor& e) { Type(e, 4, QStringLiteral("1")); }, mrCancel);
  EXPECT_EQ(StoredOffice(F.Supplies->ID()), 12000);
}

// January has no sales to divide by, so the share column stays empty instead of showing a
// percentage, while the profit is still worked out as 0 - 1,000.
TEST_F(IncomeStatementTest, MonthWithoutSalesHasNoShares) {
  TFormIncomeStatementList* page = List();
  QList<QStringList> shown;
  Edit(page, 3, [&shown](TIncomeStatementEditor& e) {
    Type(e, 4, QStringLiteral("1000"));
    // Starts at row 1 because the header has the text 比率 in the share column.
    for (int r = 1; r < e.GridData->RowCount(); ++r) shown << Row(e.GridData, r);
  });
  ASSERT_EQ(shown.size(), 7);
  for (const QStringList& row : shown) EXPECT_EQ(row[4], QString()) << row.join(u'|').toStdString();
  EXPECT_EQ(shown.back()[3], QStringLiteral("-1,000"));
}

TEST_F(IncomeStatementTest, PreviousMonthInput) {
  TFormIncomeStatementList* page = List();
  // November was never stored: after the question nothing changes.
  Edit(page, 2, [this](TIncomeStatementEditor& e) {
    Type(e, 4, QStringLiteral("800"));
    // The answer is queued from inside the action because the question appears during the click
    // that follows.
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    e.ButtonApplyLastClick();
    EXPECT_EQ(Dialogs.Last().Text,
              QStringLiteral("前月の入力データをセットします。\r\n現在入力中のデータはクリアされます。\r\n\r\nよろしいですか？"));
    EXPECT_EQ(e.GridData->Cells(2, 4), QStringLiteral("800"));
  }, mrCancel);
  // November stored with 交通費 5,000: December takes it over, its own entry replaced.
  Edit(page, 1, [](TIncomeStatementEditor& e) { Type(e, 5, QStringLiteral("5000")); });
  // November holds 0 for 消耗品 and 5,000 for 交通費, so taking it over also overwrites the typed 800
  // with 0. Profit: 12,000 - 2,700 - 5,000 = 4,300.
  Edit(page, 2, [this](TIncomeStatementEditor& e) {
    Type(e, 4, QStringLiteral("800"));
    Dialogs.Push(TDialogAnswer::Message(mrCancel));
    e.ButtonApplyLastClick();
    EXPECT_EQ(e.GridData->Cells(2, 4), QStringLiteral("800")) << "Cancel keeps the input";
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    e.ButtonApplyLastClick();
    EXPECT_EQ(e.GridData->Cells(2, 4), QStringLiteral("0"));
    EXPECT_EQ(e.GridData->Cells(2, 5), QStringLiteral("5,000"));
    EXPECT_EQ(e.GridData->Cells(3, e.ProfitRow), QStringLiteral("4,300"));
  });
  EXPECT_EQ(StoredOffice(F.Travel->ID()), 5000);
}

TEST_F(IncomeStatementTest, AllShopsSumPerMonthAndYearsShowOnTheirFirstMonth) {
  TFormIncomeStatementList* page = List();
  Edit(page, 2, [](TIncomeStatementEditor& e) { Type(e, 4, QStringLiteral("1000")); });
  // Shop 2's statement is stored through the data module, without the editor. It adds 500 to shop
  // 1's 1,000, so the list shows 1,500, costs of 2,700 + 1,500 = 4,200 and a profit of 12,000 -
  // 4,200 = 7,800.
  auto other = TIncomeStatement::CreateFor(ShopList->FindByID(2), 2026, 12);
  GetDModuleCost()->LoadIncomeStatement(other.get());
  other->OfficeCosts->GetItem(0)->Price = Currency(500);
  // Here 0 means success, unlike SaveCost, which returns a value above 0.
  ASSERT_EQ(GetDModuleCost()->SaveIncomeStatement(other.get()), 0);
  page->SetShop(nullptr);
  TStringGrid* g = page->GridData;
  EXPECT_FALSE(page->ButtonEdit->isEnabled()) << "no editing for all shops";
  EXPECT_TRUE(page->LabelNoStatement->text().contains(QStringLiteral("店舗を選び"))) << "the way to an editable list";
  EXPECT_EQ(Row(g, 2), (QStringList{"12月", "損益計算書 全店合計", "2,700", "1,500", "4,200", "12,000", "7,800"}));
  QStringList months;
  for (int r = 1; r < g->RowCount(); ++r) months << g->Cells(0, r);
  EXPECT_EQ(months, (QStringList{"2026年11月", "12月", "2027年01月", "02月"}));
  // Painted: the header, the month column, the selected row.
  page->resize(1200, 700);
  page->show();
  // Row 3 is selected so that row 2 can show the unselected colours.
  g->SetRow(3);
  EXPECT_EQ(CellFill(g, 1, 0), 0xFFB9B9u);
  EXPECT_EQ(CellFill(g, 0, 2), 0x80F5F9u);
  EXPECT_EQ(CellFill(g, 3, 3), 0x3EBBFFu);
  EXPECT_EQ(CellFill(g, 3, 2), clWhite);
  page->hide();
  // The month is kept as a number in the object slot: 2027 * 100 + 1 = 202701.
  EXPECT_EQ(g->Objects(0, 3), reinterpret_cast<void*>(intptr_t{202701}));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonEdit->setEnabled(true);
  // Clearing the slot takes the month away from row 1, so the edit handler has nothing to open and
  // answers with the message. The button is enabled by hand because all shops had disabled it.
  g->SetObjects(0, 1, nullptr);
  g->SetRow(1);
  page->ButtonEditClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("パラメータが不正です"));
}

class IncomeStatementWithoutAdminTest : public IncomeStatementTest {
 protected:
  // The same settings as the default but without ADMIN=1. The sales and costs still come from the
  // inherited SetUp.
  IncomeStatementWithoutAdminTest() : IncomeStatementTest(QStringLiteral("[ApplicationKind]\nFRONT=1\nOFFICE=1\n")) {}
};

TEST_F(IncomeStatementWithoutAdminTest, EditingNeedsTheAdministrationRole) {
  TFormIncomeStatementList* page = List();
  EXPECT_FALSE(page->ButtonEdit->isEnabled());
  EXPECT_TRUE(page->LabelNoStatement->text().contains(QStringLiteral("管理者"))) << "where statements are made";
  page->GridData->SetRow(2);
  page->ButtonEditClick();  // no editor opens
  // No editor was scripted, so one that opened would already have failed the test as an unexpected
  // dialog.
  EXPECT_EQ(Dialogs.Pending(), 0);
}

TEST_F(IncomeStatementTest, FailedSaveIsToldAndTheStoredMonthStays) {
  TFormIncomeStatementList* page = List();
  // The first save has to come before the trigger, so that there is a stored 1,000 to keep.
  Edit(page, 2, [](TIncomeStatementEditor& e) { Type(e, 4, QStringLiteral("1000")); });
  // From here on SQLite aborts each insert into Cost_Office. The 1,000 can survive only if
  // whatever the failed save changed before its insert is rolled back.
  F.Session().ExecNative(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Cost_Office BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  Edit(page, 2, [this](TIncomeStatementEditor& e) {
    Type(e, 4, QStringLiteral("9000"));
    // The error appears after the action has returned OK, so its answer has to be waiting in the
    // script by then.
    Dialogs.Push(TDialogAnswer::Message(mrOk));  // the error after OK
  });
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("損益計算書を保存できませんでした。"))) << Dialogs.Last().Text.toStdString();
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_EQ(StoredOffice(F.Supplies->ID()), 1000);
  EXPECT_EQ(Row(page->GridData, 2)[3], QStringLiteral("1,000")) << "the row shows what is stored";
}

TEST_F(IncomeStatementTest, EditorPrintsTheStatement) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TFormIncomeStatementList* page = List();
  QString pdf;
  // Printing happens inside the open editor, which is then cancelled: a month that was never
  // stored can still be printed. The path is kept outside the action so the PDF can be read
  // afterwards.
  Edit(page, 2, [&](TIncomeStatementEditor& e) {
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::Printer, QString()));
    pdf = PrintToPdf([&e] { e.ButtonPrint->Click(); }, QStringLiteral("statement.pdf"));
  }, mrCancel);
  const QString text = PdfTextOf(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("損益計算書 本店 2026年12月"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("純利益")));
  EXPECT_FALSE(PdfIsLandscapePage(pdf));
}

}  // namespace
}  // namespace vesmar::test
