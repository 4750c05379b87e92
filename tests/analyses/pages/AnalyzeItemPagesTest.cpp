// The analysis items' pages over a real data folder on the offscreen platform: the options
// page with its item dialog (add, edit, delete and move, each written to Ana_LC at once) and
// the technique-customer ratio page counting the items over the technique-category work table
// of March to May 2024 (shares of the month's technique customers, the customer filter, the
// shop's visit types, items without categories, without totals or with a failing count, a
// failed build of the work table, the print).
#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarAnalyzeOptionFm.h"
#include "analyses/pages/VesmarLargeCategoryAnalyzeItemDlg.h"
#include "analyses/pages/VesmarTransitionOfTechRateFm.h"
#include "analyses/pages/VesmarTransitionSheet.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarAnalyzes.h"
#include "support/Installation.h"
#include "support/TestSupport.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/forms/ListDialog.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QImage>
#include <QPainter>
#include <QStackedBarSeries>
#include <QTabBar>

#include <cstdlib>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Visit types 1 美容 and 2 ネイル; shop 1 offers 美容 only, shop 2 both. Large categories
// 1 カット, 2 カラー, 3 パーマ (disabled) of 美容 and 4 ネイル of ネイル. Technique slips:
// March 1 (female, cut and colour), 2 (male, cut), 3 (female, colour), 4 (male, perm) in
// shop 1; April 5 (female, cut) in shop 2; nothing in May.
class AnalyzeItemPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRemoteSessionProbe([] { return false; });
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\n"));
    LoadInstallationSettings(Folder.Path());
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db", "Staff.db", "Ana_LC.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    Environment->ApplicationKinds = TIntSet{akOffice};
    VisitTypeList->Add(TVisitType::NewWithID(1, QStringLiteral("美容")));
    VisitTypeList->Add(TVisitType::NewWithID(2, QStringLiteral("ネイル")));
    for (int id = 1; id <= 2; ++id) {
      auto shop = TShop::NewWithID(id, id == 1 ? QStringLiteral("本店") : QStringLiteral("支店"));
      shop->VisitTypes()->Add(VisitTypeList->FindByID(1));
      if (id == 2) shop->VisitTypes()->Add(VisitTypeList->FindByID(2));
      ShopList->AddItem(shop.release(), false);
    }
    const char* captions[] = {"カット", "カラー", "パーマ", "ネイル"};
    for (int id = 1; id <= 4; ++id) {
      auto c = TVesmarLargeCategory::NewWithID(id, QString::fromUtf8(captions[id - 1]));
      c->VisitType = VisitTypeList->FindByID(id == 4 ? 2 : 1);
      c->SetEnabled(id != 3);
      TechLargeCategoryList->Add(std::move(c));
    }
    AddVisit(1, 1, EncodeDate(2024, 3, 4), 1, {1, 2});
    AddVisit(1, 2, EncodeDate(2024, 3, 5), 0, {1});
    AddVisit(1, 3, EncodeDate(2024, 3, 6), 1, {2});
    AddVisit(1, 4, EncodeDate(2024, 3, 7), 0, {3});
    AddVisit(2, 5, EncodeDate(2024, 4, 2), 1, {1});
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    GetDModuleAnalyze();  // loads the (empty) items now: the tests' own items join the list after
  }
  void TearDown() override {
    delete GetFormTransitionOfTechRate();
    delete GetFormAnalyzeOption();
    LargeCategoryAnalyzeItemList->Clear();
    ResetDataModules();
    TDbSession::ReleaseThreadSessions();
    TechLargeCategoryList->Clear();
    ShopList->Clear();
    VisitTypeList->Clear();
    TDModuleCustom::SetDataFolderSettingsProvider({});
    FinalizeEnvironments();
    SetRemoteSessionProbe(nullptr);
  }

  TDbSession& Db() { return *TDbSession::ForFolder(Environment->DatabaseDir); }
  void Exec(const QString& sql, const QVariantList& values = {}) { Db().ExecNative(sql, values); }
  int Count(const QString& sql) { return Db().SelectValue(sql).toInt(); }

  void AddVisit(int shop, int slip, TDateTime date, int sex, std::initializer_list<int> largeCategories) {
    Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerTypeID, StaffID, IsClaim, "
                        "IsShopCustomer, TechSalesWithoutTax, ItemSalesWithoutTax, Sexuality) "
                        "VALUES (?, ?, 1, ?, 2, 5, 0, 0, 3000, 0, ?)"),
         {shop, slip, date, sex});
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerTypeID, StaffID, IsClaim, IsShopCustomer, "
                        "Sexuality, TechCount, TechSalesWithoutTax) VALUES (?, ?, ?, 2, 5, 0, 0, ?, 1, 3000)"),
         {shop, slip, date, sex});
    int no = 0;
    for (int c : largeCategories)
      Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, VisitTypeID, \"Date\", StaffID, CategoryID, "
                          "LargeCategoryID, SalesWithoutTax) VALUES (?, ?, ?, 1, ?, 5, ?, ?, 1000)"),
           {shop, slip, ++no, date, c * 10, c});
  }

  // An item of the shared list with its categories.
  TLargeCategoryAnalyzeItem* AddItem(int id, const QString& caption, std::initializer_list<int> categories,
                                     bool addTotal = true) {
    auto item = TLargeCategoryAnalyzeItem::NewWithID(id, caption);
    for (int c : categories) item->Categories()->Add(TechLargeCategoryList->FindByID(c));
    item->AddTotal = addTotal;
    TLargeCategoryAnalyzeItem* added = item.get();
    LargeCategoryAnalyzeItemList->Add(std::move(item));
    return added;
  }

  // The ratio page on March to May 2024; the count of the item "失敗" fails.
  TFormTransitionOfTechRate* RatePage() {
    TFormTransitionOfTechRate* page = GetFormTransitionOfTechRate();
    auto module = page->ItemCountSql;
    page->ItemCountSql = [module](const TLargeCategoryAnalyzeItem* item, int staff, int sex) {
      return item->GetCaption() == QStringLiteral("失敗") ? QStringLiteral("SELECT Y, M, CNT FROM \"~NoSuchTable\"")
                                                         : module(item, staff, sex);
    };
    page->SetShop(nullptr);
    page->SetTransitionTerm(EncodeDate(2024, 3, 1), EncodeDate(2024, 5, 1));
    return page;
  }

  static QStringList Row(const TStringGrid* grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->ColCount(); ++c) texts << grid->Cells(c, row);
    return texts;
  }
  static QStringList SeriesTitles(TFormTransitionOfTechRate* page) {
    QStringList titles;
    for (QAbstractSeries* s : page->Chart()->series())
      if (auto* stacked = qobject_cast<QStackedBarSeries*>(s))
        for (QBarSet* set : stacked->barSets()) titles << set->label();
    return titles;
  }

  TempFolder Folder;
  TScriptedDialogs Dialogs;
};

// ---- the transition sheets' printed cells and their export -----------------------------------

TEST_F(AnalyzeItemPagesTest, TransitionSheetPrintCellsAndAFailedExport) {
  struct Row {
    int Col, Row;
    TColor Color;
    int Align;
  } rows[] = {{0, 0, clGridHeader, 1}, {3, 0, clGridHeader, 1}, {0, 2, clGridRowLabel, 0}, {2, 1, clWhite, 2}};
  for (const Row& r : rows) {
    TCellParam param;
    TransitionPrintCell(r.Col, r.Row, param);
    EXPECT_EQ(param.Color, r.Color) << r.Col << "," << r.Row;
    EXPECT_EQ(int(param.HorzAlign), r.Align) << r.Col << "," << r.Row;
  }
  TStringGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(4);
  grid.SetFixedRows(1);
  grid.SetRow(2);
  grid.SetCells(0, 0, QStringLiteral("月"));
  // On the screen: the header, the row labels, the current row and the others.
  struct Paint {
    int Col, Row;
    TColor Color;
  } paints[] = {{0, 0, clGridHeader}, {2, 0, clGridHeader}, {0, 1, clGridRowLabel}, {1, 1, clWhite},
                {0, 2, clGridCurrentRow}, {1, 2, clGridCurrentRow}, {2, 3, clWhite}};
  for (const Paint& p : paints) {
    QImage image(40, 20, QImage::Format_RGB32);
    QPainter canvas(&image);
    PaintTransitionCell(&grid, canvas, p.Col, p.Row, image.rect());
    canvas.end();
    EXPECT_EQ(QColor(image.pixel(1, 1)), ToQColor(p.Color)) << p.Col << "," << p.Row;
  }
  ExportTransitionGrid(&grid, Folder.Path() + QStringLiteral("/sheet.csv"));
  EXPECT_TRUE(QFileInfo::exists(Folder.Path() + QStringLiteral("/sheet.csv")));
  EXPECT_TRUE(Dialogs.Log().isEmpty()) << "a written file says nothing";
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ExportTransitionGrid(&grid, Folder.Path() + QStringLiteral("/no/such/folder/sheet.csv"));
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("書き込めませんでした")));
}

// ---- 技術客比率 -----------------------------------------------------------------------------------

TEST_F(AnalyzeItemPagesTest, RatePageCountsItemsAgainstTheMonthsTechniqueCustomers) {
  AddItem(1, QStringLiteral("カット"), {1});
  AddItem(2, QStringLiteral("カラー"), {2}, false);
  AddItem(3, QStringLiteral("未設定"), {});
  AddItem(4, QStringLiteral("ネイル"), {4});
  AddItem(5, QStringLiteral("失敗"), {1});
  TFormTransitionOfTechRate* page = RatePage();
  const TStringGrid* g = page->GridData;
  EXPECT_FALSE(page->PanelTax->isVisible());
  EXPECT_EQ(page->PageMain->currentWidget(), page->SheetTransition);
  EXPECT_EQ(Row(g, 0), (QStringList{"2024年", "3月", "4月", "5月"}));
  ASSERT_EQ(page->MonthParams().size(), 3u);
  EXPECT_EQ(page->MonthParams()[0]->TechCount, 4);
  EXPECT_EQ(page->MonthParams()[1]->TechCount, 1);
  EXPECT_EQ(page->MonthParams()[2]->TechCount, 0);
  ASSERT_EQ(g->RowCount(), 6);
  // A month without technique customers shows the count with "-" in the brackets.
  EXPECT_EQ(Row(g, 1), (QStringList{"カット", "2（50.0%）", "1（100.0%）", "0（    -）"}));
  EXPECT_EQ(Row(g, 2), (QStringList{"カラー", "2（50.0%）", "0（ 0.0%）", "0（    -）"}));
  EXPECT_EQ(Row(g, 3), (QStringList{"未設定", "-", "", ""}));
  EXPECT_EQ(Row(g, 4), (QStringList{"ネイル", "0（ 0.0%）", "0（ 0.0%）", "0（    -）"}));
  EXPECT_EQ(Row(g, 5), (QStringList{"失敗", "ERROR", "", ""})) << "the others are still counted";
  // Charted: the items that may be summed and were counted; their colour marks the row.
  EXPECT_EQ(SeriesTitles(page), (QStringList{"カット", "ネイル"}));
  EXPECT_NE(g->Objects(0, 1), nullptr);
  EXPECT_EQ(g->Objects(0, 2), nullptr) << "not summed with others: no colour square";
  EXPECT_EQ(g->Objects(0, 3), nullptr);
  EXPECT_NE(g->Objects(0, 1), g->Objects(0, 4));

  // 男性: the men's counts over all technique customers of the month.
  page->ComboCustomer->setCurrentIndex(1);
  page->ComboCustomerChange();
  EXPECT_EQ(Row(g, 1), (QStringList{"カット", "1（25.0%）", "0（ 0.0%）", "0（    -）"}));
  EXPECT_EQ(page->MonthParams()[0]->TechCount, 4);

  // Shop 1 does not offer ネイル, and an item without categories has no visit type: their
  // rows go; the work table holds only the shop's slips.
  page->ComboCustomer->setCurrentIndex(0);
  page->SetShop(ShopList->FindByID(1));
  EXPECT_EQ(page->GridData->RowCount(), 4);
  EXPECT_EQ(Row(g, 3).first(), QStringLiteral("失敗"));
  EXPECT_EQ(Row(g, 1), (QStringList{"カット", "2（50.0%）", "0（    -）", "0（    -）"}));
}

TEST_F(AnalyzeItemPagesTest, RatePageShowsNoFiguresWhenTheWorkTableCannotBeBuilt) {
  AddItem(1, QStringLiteral("カット"), {1});
  TFormTransitionOfTechRate* page = RatePage();
  ASSERT_EQ(page->GridData->Cells(1, 1), QStringLiteral("2（50.0%）"));
  page->BuildWorkTable = [](int, int, TDateTime, TDateTime) { return -1; };
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->SetTransitionTerm(EncodeDate(2024, 3, 1), EncodeDate(2024, 4, 1));
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("作成できませんでした")));
  EXPECT_TRUE(page->WorkTableFailed());
  EXPECT_EQ(page->GridData->RowCount(), 2);
  EXPECT_EQ(page->GridData->Cells(0, 1), QString()) << "no counts of the table left from before";
  EXPECT_TRUE(SeriesTitles(page).isEmpty());
  // A reload by staff does not ask again; the next build that succeeds shows the figures.
  page->StaffChanged();
  EXPECT_EQ(Dialogs.Log().size(), 1);
  page->BuildWorkTable = [](int s, int e, TDateTime a, TDateTime b) {
    return GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(s, e, a, b);
  };
  page->SetTransitionTerm(EncodeDate(2024, 3, 1), EncodeDate(2024, 5, 1));
  EXPECT_EQ(page->GridData->Cells(1, 1), QStringLiteral("2（50.0%）"));
}

TEST_F(AnalyzeItemPagesTest, RatePagePrintsTheTableAndOpensTheOptions) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  AddItem(1, QStringLiteral("カット"), {1});
  TFormTransitionOfTechRate* page = RatePage();
  const QString printed = PrintedPdfText(Dialogs, Folder.File(QStringLiteral("rate.pdf")), [page] { page->ButtonPrintClick(); });
  EXPECT_TRUE(printed.contains(QStringLiteral("2（50.0%）"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("客数"))) << "the chart's axis below the table";

  page->ButtonSelectFieldsClick();
  EXPECT_EQ(ActivePage(), GetFormAnalyzeOption());
  EXPECT_EQ(GetFormAnalyzeOption()->BackPage(), page);
}

// The sheets, the colour square before a charted item's caption (on the screen and printed),
// the chart's axes, a single month and the row chosen by a click.
TEST_F(AnalyzeItemPagesTest, RatePageSheetsSquaresAndRowChoice) {
  AddItem(1, QStringLiteral("カット"), {1});
  TFormTransitionOfTechRate* page = RatePage();
  TStringGrid* g = page->GridData;
  EXPECT_EQ(page->PageMain->indexOf(page->SheetTotal), page->PageMain->count() - 1);
  EXPECT_FALSE(page->PageMain->isTabVisible(page->PageMain->indexOf(page->SheetTotal)));
  EXPECT_EQ(g->FixedCols(), 1);
  for (QAbstractSeries* s : page->Chart()->series()) {
    if (qobject_cast<QStackedBarSeries*>(s)) {
      EXPECT_EQ(s->attachedAxes().size(), 2);
    }
  }

  const QColor square = ToQColor(static_cast<TColor>(reinterpret_cast<std::intptr_t>(g->Objects(0, 1))));
  auto painted = [g](int col, int row) {
    QImage image(120, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    g->OnDrawCell(g, canvas, col, row, image.rect(), {});
    canvas.end();
    return image.pixelColor(11, 10);
  };
  EXPECT_EQ(painted(0, 1), square) << "the item's square";
  EXPECT_NE(painted(1, 1), square);
  EXPECT_NE(painted(0, 0), square);

  // Printed: the square beside the caption (the page rendered, its colour found).
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftoppm")));
  const QString pdf = Folder.File(QStringLiteral("squares.pdf"));
  PrintToPdf(Dialogs, pdf, [page] { page->ButtonPrintClick(); });
  RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, Folder.File(QStringLiteral("squares"))});
  const QImage sheet(Folder.File(QStringLiteral("squares.png")));
  ASSERT_FALSE(sheet.isNull());
  // The sheet prints in grey: the square's grey at the start of the caption cell, inside the
  // table (whose left edge is that of its header fill).
  const int grey = qGray(square.rgb()), headerGrey = qGray(ToQColor(clGridHeader).rgb());
  int left = sheet.width();
  for (int y = 0; y < sheet.height() / 3; ++y)
    for (int x = 0; x < left; ++x)
      if (std::abs(sheet.pixelColor(x, y).red() - headerGrey) < 4) left = x;
  int near = 0, widest = 0;
  for (int y = 0; y < sheet.height() / 3; ++y) {
    int inRow = 0;
    for (int x = left; x < left + 20 && x < sheet.width(); ++x) inRow += std::abs(sheet.pixelColor(x, y).red() - grey) < 8 ? 1 : 0;
    near += inRow;
    widest = std::max(widest, inRow);
  }
  EXPECT_GE(widest, 6) << "the square's width (14 of the table's pixels)";
  int outside = 0;
  for (int y = 0; y < sheet.height() / 3; ++y)
    for (int x = 0; x < left; ++x) outside += std::abs(sheet.pixelColor(x, y).red() - grey) < 8 ? 1 : 0;
  EXPECT_EQ(outside, 0) << "nothing left of the table";
  EXPECT_GT(near, 4) << "the square in the printed table's first column";

  // A click on the header row keeps the current row; one on a data row chooses it.
  g->SetRow(1);
  const QRect header = g->CellRect(1, 0);
  page->GridDataMouseDown(header.center().x(), header.center().y());
  EXPECT_EQ(g->Row(), 1);

  // One month: its column alone.
  page->SetTransitionTerm(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 1));
  EXPECT_EQ(Row(g, 0), (QStringList{"2024年", "4月"}));
  EXPECT_EQ(Row(g, 1), (QStringList{"カット", "1（100.0%）"}));
}

// ---- 集計・分析オプション ------------------------------------------------------------------------

TEST_F(AnalyzeItemPagesTest, NewItemIsWrittenOnOkAndNothingOnCancel) {
  TFormAnalyzeOption* page = GetFormAnalyzeOption();
  page->RefreshPage();
  Dialogs.Push(TDialogAnswer::Form(mrCancel));
  page->ButtonAddTechCategoryClick();
  EXPECT_EQ(LargeCategoryAnalyzeItemList->Count(), 0);
  EXPECT_EQ(page->GridLargeCategoryAnalyze->RowCount(), 2);
  EXPECT_EQ(page->GridLargeCategoryAnalyze->Cells(1, 1), QString());
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Ana_LC")), 0);

  // OK: カット picked twice shows once; the item is written with its new ID.
  auto pick = [](std::vector<int> ids) {
    return TDialogAnswer::FormDriven([ids](QDialog& d) {
      auto& list = static_cast<TListDialog&>(d);
      for (int id : ids) list.Selection()->Add(list.List()->FindByID(id));
      return static_cast<int>(mrOk);
    });
  };
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TLargeCategoryAnalyzeItemDlg&>(d);
    EXPECT_TRUE(dlg.CBoxAddTotal->isChecked()) << "a new item may be summed";
    dlg.EBoxCaption->setText(QStringLiteral("カット系"));
    dlg.ButtonAddTechCategoryClick(dlg.ButtonAddTechCategory);
    dlg.ButtonAddTechCategoryClick(dlg.ButtonAddTechCategory);
    EXPECT_EQ(dlg.LBoxCategories->count(), 1);
    dlg.ButtonAddTechCategoryClick(dlg.ButtonAddOmitCategory);
    EXPECT_EQ(dlg.LBoxOmitCategories->count(), 1);
    return static_cast<int>(mrOk);
  }));
  Dialogs.Push(pick({1}));
  Dialogs.Push(pick({1}));
  Dialogs.Push(pick({2}));
  page->ButtonAddTechCategoryClick();
  ASSERT_EQ(LargeCategoryAnalyzeItemList->Count(), 1);
  const TLargeCategoryAnalyzeItem* item = LargeCategoryAnalyzeItemList->GetItem(0);
  EXPECT_GT(item->ID(), 0);
  EXPECT_EQ(page->GridLargeCategoryAnalyze->Cells(1, 1), QStringLiteral("カット系"));
  EXPECT_EQ(page->GridLargeCategoryAnalyze->Cells(2, 1), item->GetConditionText());
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Ana_LC WHERE Caption='カット系'")), 1);
}

TEST_F(AnalyzeItemPagesTest, DialogShowsADisabledCategoryAndCancelKeepsTheItem) {
  TLargeCategoryAnalyzeItem* item = AddItem(7, QStringLiteral("パーマ"), {3});
  item->OmitCategories()->Add(TechLargeCategoryList->FindByID(2));
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TLargeCategoryAnalyzeItemDlg&>(d);
    EXPECT_EQ(dlg.LBoxCategories->count(), 1);
    EXPECT_EQ(dlg.LBoxCategories->item(0)->text(), QStringLiteral("パーマ")) << "disabled in the master";
    dlg.EBoxCaption->setText(QStringLiteral("別名"));
    dlg.LBoxCategories->setCurrentRow(0);
    dlg.ButtonDelTechCategoryClick(dlg.ButtonDelTechCategory);
    EXPECT_EQ(dlg.LBoxCategories->count(), 0);
    // The excluded list's delete takes from that list only.
    dlg.LBoxOmitCategories->setCurrentRow(0);
    dlg.ButtonDelTechCategoryClick(dlg.ButtonDelOmitCategory);
    EXPECT_EQ(dlg.LBoxOmitCategories->count(), 0);
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(GetLargeCategoryAnalyzeItemDlg()->Execute(item));
  EXPECT_EQ(item->GetCaption(), QStringLiteral("パーマ"));
  EXPECT_EQ(item->Categories()->Count(), 1);
  EXPECT_EQ(item->OmitCategories()->Count(), 1);
}

TEST_F(AnalyzeItemPagesTest, MoveAndDeleteWriteAtOnce) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  for (const char* caption : {"カット", "カラー"}) {
    auto item = TLargeCategoryAnalyzeItem::NewWithID(-1, QString::fromUtf8(caption));
    item->Categories()->Add(TechLargeCategoryList->FindByID(1));
    dm->SaveLargeCategoryAnalyzeItem(item.get());
    LargeCategoryAnalyzeItemList->Add(std::move(item));
  }
  dm->SaveLargeCategoryAnalyzeItemOrder(LargeCategoryAnalyzeItemList);
  TFormAnalyzeOption* page = GetFormAnalyzeOption();
  page->RefreshPage();
  TStringGrid* g = page->GridLargeCategoryAnalyze;
  g->SetRow(2);
  page->UpdateMoveButtons();
  EXPECT_TRUE(page->ButtonUP->isEnabled());
  EXPECT_FALSE(page->ButtonDown->isEnabled()) << "the last item";
  page->ButtonUPClick(page->ButtonUP);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("カラー"));
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("カット"));
  EXPECT_EQ(g->Row(), 1);
  EXPECT_FALSE(page->ButtonUP->isEnabled());
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT Caption FROM Ana_LC ORDER BY SortNo LIMIT 1")).toString(),
            QStringLiteral("カラー"));
  page->ButtonUPClick(page->ButtonUP);  // past the top: nothing
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("カラー"));
  // 下へ on the first row: it goes below the second, and back up again.
  page->ButtonUPClick(page->ButtonDown);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("カット"));
  EXPECT_EQ(g->Row(), 2);
  page->ButtonUPClick(page->ButtonUP);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("カラー"));

  // Delete asks with the caption in 「」; Cancel keeps it, Yes removes the rows and the item.
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  page->ButtonDelTechCategoryClick();
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("集計項目「カラー」\nを削除します。よろしいですか？"));
  EXPECT_EQ(LargeCategoryAnalyzeItemList->Count(), 2);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Ana_LC WHERE Caption='カラー'")), 1);
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDelTechCategoryClick();
  EXPECT_EQ(LargeCategoryAnalyzeItemList->Count(), 1);
  EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM Ana_LC WHERE Caption='カラー'")), 0);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("カット"));
  EXPECT_EQ(g->RowCount(), 2);
}

}  // namespace
}  // namespace vesmar::test
