// The ranking pages over a real data folder (offscreen): the period pages on the tables the
// ranking module builds (empty periods, the shown columns, sorting by a header press, a
// caption that holds quotes and brackets, the two staff instances and their bases, positions
// of equal values, the print of both shop grids), and the monthly pages on stored rows
// (aggregates by type and name, a column added to the table, ranks, the descending text sort,
// each row's own tax).
#include "backoffice/ranking/VesmarRankingFm.h"

#include "backoffice/ranking/RankingFolder.h"

#include "core/model/TaxRules.h"
#include "core/model/VesmarTechStaffs.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "support/TestSupport.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QListWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

QStringList Column(const TStringGrid* grid, int col) {
  QStringList texts;
  for (int r = 1; r < grid->RowCount(); ++r) texts << grid->Cells(col, r);
  return texts;
}
int ColumnOf(const TStringGrid* grid, const QString& header) {
  for (int c = 0; c < grid->ColCount(); ++c)
    if (grid->Cells(c, 0) == header) return c;
  return -1;
}
QStringList ShownHeaders(const TStringGrid* grid) {
  QStringList shown;
  for (int c = 0; c < grid->ColCount(); ++c)
    if (grid->ColWidths(c) > 0) shown << grid->Cells(c, 0);
  return shown;
}

class RankingPages : public ::testing::Test {
 protected:
  RankingPages() : Clock(EncodeDateTime(2024, 6, 1, 10, 0, 0, 0)) {
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); };
  }
  ~RankingPages() override {
    for (QWidget* page : std::initializer_list<QWidget*>{GetFormRankingShop(), GetFormRankingStaff(),
                                                         GetFormRankingShopGlobal(), GetFormRankingStaffGlobal(),
                                                         GetFormRankingStaffForReports()})
      delete page;
    VisitTypeList->Clear();
    InitDistributionList(0);
  }
  TFormRankingShop* ShopPage() {
    TFormRankingShop* page = GetFormRankingShop();
    ShowPage(page, nullptr);
    page->SetTerm(May1, May31);
    return page;
  }

  FixedClock Clock;
  TRankingFolder F;
  TScriptedDialogs Dialogs;
};

// ---- rankings of a period ------------------------------------------------------------------

TEST_F(RankingPages, AnEmptyPeriodListsTheEnabledShopsWithZeroTotals) {
  for (int id = 4; id <= 7; ++id) F.AddShop(id, QStringLiteral("店%1").arg(id));
  TFormRankingShop* page = ShopPage();
  TStringGrid* g = page->GridRanking;
  EXPECT_EQ(Column(g, 1), (QStringList{"本店", "駅前店", "店4", "店5", "店6", "店7", "全店合計"}))
      << "no row for the disabled shop";
  const int sales = ColumnOf(g, QStringLiteral("技術売上")), customers = ColumnOf(g, QStringLiteral("総客数")),
            rate = ColumnOf(g, QStringLiteral("新規再来率"));
  ASSERT_GT(sales, 1);
  EXPECT_EQ(g->Cells(sales, 7), "0");
  EXPECT_EQ(g->Cells(customers, 7), "0");
  EXPECT_EQ(g->Cells(rate, 7), "-") << "rates have no total";
  EXPECT_EQ(ColumnOf(g, QStringLiteral("スタッフ数")), -1) << "hidden columns are not offered";
  EXPECT_EQ(ColumnOf(g, QStringLiteral("ShopSortIndex")), -1);
  EXPECT_EQ(Column(page->GridTech, 1), (QStringList{"本店", "駅前店", "旧店", "店4", "店5", "店6", "店7"}))
      << "no item: by ID, ascending";
  // Without items the technique grid offers ID and 店舗名 only, and neither can be hidden.
  ASSERT_EQ(page->CLBoxFieldTech->count(), 2);
  EXPECT_FALSE(page->CLBoxFieldTech->item(0)->flags() & Qt::ItemIsEnabled);
  EXPECT_FALSE(page->CLBoxFieldTech->item(1)->flags() & Qt::ItemIsEnabled);
}

// An empty list shows every column; a list shows its numbers and the first two always; the
// first two boxes cannot be unticked; ticking a box keeps the list without a reload.
TEST_F(RankingPages, TheShownColumnsFollowTheSetting) {
  Environment->Ranking.DisplayCols_Shop = QStringLiteral("0,1,3");
  TFormRankingShop* page = ShopPage();
  EXPECT_EQ(ShownHeaders(page->GridRanking), (QStringList{"ID", "店舗名", "店販売上"}));
  EXPECT_FALSE(page->CLBoxField->item(0)->flags() & Qt::ItemIsEnabled);
  EXPECT_FALSE(page->CLBoxField->item(1)->flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(page->CLBoxField->item(2)->flags() & Qt::ItemIsEnabled);
  page->CLBoxField->item(4)->setCheckState(Qt::Checked);
  EXPECT_EQ(Environment->Ranking.DisplayCols_Shop, "0,1,3,4");
  EXPECT_EQ(ShownHeaders(page->GridRanking), (QStringList{"ID", "店舗名", "店販売上", "総売上"}));

  Environment->Ranking.DisplayCols_Shop.clear();
  page->SetTerm(May1, May31);
  EXPECT_EQ(ShownHeaders(page->GridRanking).size(), page->CLBoxField->count());
  EXPECT_EQ(page->CLBoxField->count(), 29);
}

// ID and the shop order ascend, figures descend; the title names the order's field.
TEST_F(RankingPages, AHeaderPressSortsTheShops) {
  F.AddSlip({.Shop = 1, .Date = D(2024, 5, 3), .Tech = 5000, .Item = 100});
  F.AddSlip({.Shop = 2, .Date = D(2024, 5, 3), .Tech = 3000, .Item = 900});
  TFormRankingShop* page = ShopPage();
  TStringGrid* g = page->GridRanking;
  EXPECT_EQ(Column(g, 0), (QStringList{"1", "2", ""})) << "技術売上 descending at first";
  EXPECT_EQ(g->Cells(2, 3), "8,000");
  page->PageMain->setCurrentIndex(0);
  const QRect header = g->CellRect(1, 0);
  ASSERT_FALSE(header.isEmpty());
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, header.center());
  EXPECT_EQ(Column(g, 0), (QStringList{"2", "1", ""})) << "the shops' master order (駅前店 10, 本店 20)";
  EXPECT_TRUE(page->Title().contains(QStringLiteral("ShopSortIndex"))) << page->Title().toStdString();
  page->GridPress(false, 0, 0);
  EXPECT_EQ(Column(g, 0), (QStringList{"1", "2", ""}));
  EXPECT_TRUE(page->Title().startsWith(QStringLiteral("店舗ランキング：ID　（"))) << page->Title().toStdString();
  page->GridPress(false, ColumnOf(g, QStringLiteral("店販売上")), 0);
  EXPECT_EQ(Column(g, 0), (QStringList{"2", "1", ""}));
  EXPECT_TRUE(page->Title().startsWith(QStringLiteral("店舗ランキング：店販売上　（  2024年5月1日～2024年5月31日）")))
      << page->Title().toStdString();
}

// A technique item whose caption holds a quote and a bracket is a column like any other:
// sorting by it orders the shops and changes nothing else.
TEST_F(RankingPages, ACaptionWithQuotesAndBracketsSorts) {
  TVesmarLargeCategoryList categories(true);
  categories.Add(TVesmarLargeCategory::NewWithID(3, QStringLiteral("大3")));
  auto item = TLargeCategoryAnalyzeItem::New();
  item->SetID(1);
  item->SetCaption(QStringLiteral("カ\"ラ)ー"));
  item->Categories()->Add(categories.FindByID(3));
  LargeCategoryAnalyzeItemList->Add(std::move(item));
  for (int shop : {1, 2, 2}) {
    const int slip = F.AddSlip({.Shop = shop, .Date = D(2024, 5, 10), .Tech = 1000});
    if (shop == 2)
      F.Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, VisitTypeID, \"Date\", CategoryID, "
                            "LargeCategoryID, SalesWithoutTax) VALUES (2, ?, 1, 1, ?, 30, 3, 1000)"),
             {slip, D(2024, 5, 10)});
  }
  TFormRankingShop* page = ShopPage();
  TStringGrid* g = page->GridTech;
  const int col = ColumnOf(g, QStringLiteral("カ\"ラ)ー"));
  ASSERT_EQ(col, 2);
  page->GridPress(true, 0, 0);
  page->GridPress(true, col, 0);
  EXPECT_EQ(Column(g, 0), (QStringList{"2", "1", "3"}));
  EXPECT_EQ(g->Cells(col, 1), "100.0%");
  EXPECT_TRUE(page->PrintTitleTech.contains(QStringLiteral("カ\"ラ)ー")));
}

// The staff ranking (which the shop-report menu opens too) takes the slips' technique sales
// unless the setting names the staff members' shares: a staff member with a share of 1,200
// keeps the 3,000 of the slip, and the total is technique and retail together.
TEST_F(RankingPages, TheStaffRankingTakesTheSlipsSalesUnlessTheSettingSaysShares) {
  F.AddStaffOf(4, 1, QStringLiteral("山田"), 1);
  F.AddStaffOf(5, 1, QStringLiteral("佐藤"), 2);
  F.AddSlip({.Date = D(2024, 5, 10), .Tech = 3000, .Item = 500, .Staff = 4});
  F.AddSlip({.Date = D(2024, 5, 11), .Tech = 2000, .Staff = 5});
  F.Exec(QStringLiteral("INSERT INTO Slip_Ms (ShopID, SlipID, ItemType, No, StaffNo, StaffID, StaffSales, \"Date\") "
                        "VALUES (1, 1, 0, 0, 0, 4, 1200, ?)"),
         {D(2024, 5, 10)});
  TFormRankingStaff* page = GetFormRankingStaff();
  const auto figures = [page] {
    ShowPage(page, nullptr);
    page->SetTerm(May1, May31);
    QStringList rows;
    for (int r = 1; r < page->GridRanking->RowCount(); ++r) {
      QStringList cells;
      for (const char* header : {"担当者名", "技術売上", "店販売上", "総売上"})
        cells << page->GridRanking->Cells(ColumnOf(page->GridRanking, QString::fromUtf8(header)), r);
      rows << cells.join(u'|');
    }
    return rows;
  };
  Environment->Ranking.StaffTechSalesType = 0;
  EXPECT_EQ(figures(), (QStringList{QStringLiteral("山田 花子|3,000|500|3,500"), QStringLiteral("佐藤 花子|2,000|0|2,000")}));
  EXPECT_EQ(page->GridRanking->Cells(page->SortCol, 0), QStringLiteral("技術売上")) << "ranked by technique sales";
  Environment->Ranking.StaffTechSalesType = 2;
  EXPECT_EQ(figures(), (QStringList{QStringLiteral("山田 花子|1,200|500|1,700"), QStringLiteral("佐藤 花子|0|0|0")}));
  Environment->Ranking.StaffTechSalesType = 0;
}

// The shop-report menu's ranking is a page of its own whose technique sales are the shares of
// the menu lines of every visit type: the nail member with a visit of type 2 only is ranked
// there with her share, and missing from the analysis menu's page, which counts visit type 1
// and keeps the slips' sums after the other page was built. Each page says what it counts,
// its claims too.
TEST_F(RankingPages, TheShopReportRankingRanksTheSharesOfEveryVisitType) {
  VisitTypeList->Add(TVisitType::NewWithID(1, QStringLiteral("ヘア")));
  VisitTypeList->Add(TVisitType::NewWithID(2, QStringLiteral("ネイル")));
  InitDistributionList(2);
  F.AddStaffOf(4, 1, QStringLiteral("上田"), 1);
  F.AddStaffOf(6, 1, QStringLiteral("伊藤"), 2, QString(), 2);
  F.AddSlip({.Date = D(2024, 5, 10), .Tech = 3000, .Staff = 4});
  F.AddSlip({.Date = D(2024, 5, 11), .Tech = 2000, .Staff = 6, .VisitType = 2});
  for (const auto& [slip, staff, sales] : {std::tuple{1, 4, 3000}, std::tuple{2, 6, 2000}})
    F.Exec(QStringLiteral("INSERT INTO Slip_Ms (ShopID, SlipID, ItemType, No, StaffNo, StaffID, StaffSales, \"Date\") "
                          "VALUES (1, ?, 0, 0, 0, ?, ?, ?)"),
           {slip, staff, sales, D(2024, 5, 10)});
  const auto rows = [](TFormRankingStaff* page) {
    ShowPage(page, nullptr);
    page->SetTerm(May1, May31);
    QStringList texts;
    for (int r = 1; r < page->GridRanking->RowCount(); ++r)
      texts << page->GridRanking->Cells(ColumnOf(page->GridRanking, QStringLiteral("担当者名")), r) + u'|' +
                   page->GridRanking->Cells(ColumnOf(page->GridRanking, QStringLiteral("技術売上")), r);
    return texts;
  };
  ASSERT_EQ(Environment->Ranking.VisitType_Staff, 1);
  TFormRankingStaff* reports = GetFormRankingStaffForReports();
  ASSERT_NE(reports, GetFormRankingStaff());
  EXPECT_EQ(rows(reports), (QStringList{QStringLiteral("上田 花子|3,000"), QStringLiteral("伊藤 花子|2,000")}));
  // While no distribution rate is set, the slips save shares of 0: the page says so.
  EXPECT_TRUE(reports->LabelBasis->text().contains(QStringLiteral("分配比率が設定されていないため")))
      << reports->LabelBasis->text().toStdString();
  DistributionList->FindByID(1)->Rates()->FindByID(1)->Rate = 1.0;
  rows(reports);
  const QString claims =
      QStringLiteral("クレーム伝票は売上と技術客数に含め、総客数・指名客数・新規/再来/固定客数には含めません。");
  EXPECT_EQ(reports->LabelBasis->text(),
            QStringLiteral("技術売上・総売上はメニュー担当の売上（すべての来店種別）です。　ほかの項目は来店種別「ヘア」の"
                           "来店のみです（紹介客数と日入力成績はすべての来店種別）。　") +
                claims);
  EXPECT_EQ(Environment->Ranking.StaffTechSalesType, 0) << "the settings keep their basis";

  TFormRankingStaff* analysis = GetFormRankingStaff();
  EXPECT_EQ(rows(analysis), (QStringList{QStringLiteral("上田 花子|3,000")})) << "visit type 1, the slips' sums";
  EXPECT_EQ(analysis->LabelBasis->text(),
            QStringLiteral("来店種別「ヘア」の来店のみです（紹介客数と日入力成績はすべての来店種別）。　") + claims);
  Environment->Ranking.VisitType_Staff = 0;
  EXPECT_EQ(rows(analysis), (QStringList{QStringLiteral("上田 花子|3,000"), QStringLiteral("伊藤 花子|2,000")}));
  EXPECT_EQ(analysis->LabelBasis->text(), claims) << "every visit type: the claims only";
  Environment->Ranking.VisitType_Staff = 1;
}

// The by-item grid: per column the staff by that figure, equal figures at consecutive
// positions; the list grid sorts staff orders ascending and figures descending.
TEST_F(RankingPages, TheStaffByItemGridNumbersEqualValuesInTurn) {
  F.AddStaffOf(4, 1, QStringLiteral("山田"), 3);
  F.AddStaffOf(5, 2, QStringLiteral("佐藤"), 1);
  F.AddStaffOf(7, 1, QStringLiteral("鈴木"), 2);
  F.AddSlip({.Date = D(2024, 5, 10), .Tech = 2000, .Staff = 4});
  F.AddSlip({.Shop = 2, .Date = D(2024, 5, 10), .Tech = 2000, .Staff = 5});
  F.AddSlip({.Date = D(2024, 5, 11), .Tech = 5000, .Staff = 7});
  TFormRankingStaff* page = GetFormRankingStaff();
  ShowPage(page, nullptr);
  page->SetTerm(May1, May31);
  TStringGrid* list = page->GridRanking;
  EXPECT_EQ(Column(list, 0), (QStringList{"7", "4", "5"})) << "技術売上 (column 4) descending";
  page->GridPress(1, 0);
  EXPECT_EQ(Column(list, 0), (QStringList{"5", "7", "4"})) << "the staff order ascending";
  TStringGrid* byItem = page->GridByItem;
  const int col = ColumnOf(byItem, QStringLiteral("技術売上"));
  ASSERT_GT(col, 0);
  EXPECT_EQ(byItem->ColCount(), page->CLBoxField->count() - 1) << "every offered field after ID and 担当者名";
  EXPECT_EQ(byItem->Cells(byItem->ColCount() - 1, 0), page->CLBoxField->item(page->CLBoxField->count() - 1)->text());
  EXPECT_EQ(byItem->FixedRows(), 1);
  EXPECT_EQ(list->FixedRows(), 1);
  EXPECT_EQ(byItem->Cells(col, 1), QStringLiteral("鈴木 花子\r\n5,000"));
  EXPECT_TRUE(byItem->Cells(col, 2).endsWith(QStringLiteral("\r\n2,000")));
  EXPECT_TRUE(byItem->Cells(col, 3).endsWith(QStringLiteral("\r\n2,000")));
  EXPECT_EQ(Column(byItem, 0), (QStringList{"1", "2", "3"}));
  // A column left out of the list is left out of both grids.
  Environment->Ranking.DisplayCols_Staff = QStringLiteral("0,1,4");
  page->SetTerm(May1, May31);
  EXPECT_GT(byItem->ColWidths(ColumnOf(byItem, QStringLiteral("技術売上"))), 0);
  EXPECT_LE(byItem->ColWidths(ColumnOf(byItem, QStringLiteral("店販売上"))), 0);
  EXPECT_LE(list->ColWidths(ColumnOf(list, QStringLiteral("店販売上"))), 0);
}

// Both grids on one page under their own titles.
TEST_F(RankingPages, TheShopPrintHoldsBothGridsUnderTheirTitles) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  F.AddSlip({.Shop = 1, .Date = D(2024, 5, 3), .Tech = 5000});
  TFormRankingShop* page = ShopPage();
  const QString pdf = F.Path() + QStringLiteral("/ranking.pdf");
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  page->ButtonPrintClick();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  EXPECT_TRUE(text.contains(QStringLiteral("店舗ランキング：技術売上"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("店舗ランキング（技術）：ID"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("全店合計")));
  EXPECT_TRUE(text.contains(QStringLiteral("旧店"))) << "the technique grid";
  EXPECT_TRUE(QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {pdf}).Out)
                  .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
}

// ---- rankings of one month -----------------------------------------------------------------

class RankingMonthPages : public RankingPages {
 protected:
  void ShopRow(int shop, TDateTime day, long long tech, int taxType = 1, double rate = 0.1, long long perCustomer = 0) {
    F.Exec(QStringLiteral("INSERT INTO Ranking_Shop (\"Date\", ShopID, YM, TaxType, TaxRate, 店舗名, 技術売上, "
                          "客単価) VALUES (?, ?, 202405, ?, ?, ?, ?, ?)"),
           {day, shop, taxType, rate, FOUND(ShopList->FindByID(shop))->GetCaption(), tech, perCustomer});
  }
  TFormRankingGlobal* Open(TFormRankingGlobal* page) {
    ShowPage(page, nullptr);
    page->SetMonth(2024, 5);
    return page;
  }
};

TEST_F(RankingMonthPages, TheMonthIsSummedPerShopAndRankedByPosition) {
  // A column the table gained, its name holding a quote and a bracket.
  const QString extraName = QStringLiteral("追\"加)件数");
  F.Exec(QStringLiteral("ALTER TABLE Ranking_Shop ADD COLUMN \"追\"\"加)件数\" INTEGER"));
  ShopRow(1, D(2024, 5, 1), 3000, 1, 0.1, 100);
  ShopRow(1, D(2024, 5, 2), 2000, 1, 0.1, 300);
  ShopRow(2, D(2024, 5, 2), 5000, 1, 0.1, 500);
  ShopRow(2, D(2024, 4, 30), 9000);  // another month
  F.Exec(QStringLiteral("UPDATE Ranking_Shop SET \"追\"\"加)件数\" = 600 + ShopID"));
  F.Exec(QStringLiteral("UPDATE Ranking_Shop SET スタッフ数 = ShopID + \"Date\" - ?"), {D(2024, 5, 1)});
  TFormRankingGlobal* page = Open(GetFormRankingShopGlobal());
  TStringGrid* g = page->GridRanking;
  EXPECT_EQ(g->Cells(1, 0), "店舗名");
  EXPECT_EQ(Column(g, 0), (QStringList{"1", "2"})) << "equal 技術売上: consecutive ranks";
  EXPECT_EQ(Column(g, ColumnOf(g, QStringLiteral("技術売上"))), (QStringList{"5,000", "5,000"}));
  const int extra = ColumnOf(g, extraName);
  ASSERT_GT(extra, 1) << "a column the table gained";
  QStringList byShop;
  for (int r = 1; r < g->RowCount(); ++r)
    byShop << g->Cells(1, r) + u'=' + g->Cells(extra, r) + u'/' + g->Cells(ColumnOf(g, QStringLiteral("客単価")), r);
  byShop.sort();
  EXPECT_EQ(byShop, (QStringList{"本店=1,202/400", "駅前店=602/500"})) << "integers and money summed (客単価 too)";
  page->GridPress(extra, 0);
  EXPECT_EQ(page->SortField, extraName);
  EXPECT_EQ(Column(g, 1), (QStringList{"本店", "駅前店"})) << "the gained column sorts like the others";
  EXPECT_EQ(g->ColWidths(0), 32) << "the rank column";
  QStringList staffCounts = Column(g, ColumnOf(g, QStringLiteral("スタッフ数")));
  staffCounts.sort();
  EXPECT_EQ(staffCounts, (QStringList{"1.5", "3.0"})) << "numbers averaged";
  page->GridPress(1, 0);
  EXPECT_EQ(page->SortField, "店舗名");
  EXPECT_EQ(Column(g, 1), (QStringList{"駅前店", "本店"})) << "text sorts descending too";
  EXPECT_TRUE(page->Title().startsWith(QStringLiteral("店舗ランキング：店舗名（2024年5月）")))
      << page->Title().toStdString();
  // The staff page averages every 単価.
  F.Exec(QStringLiteral("INSERT INTO Ranking_Staff (\"Date\", ShopID, StaffID, YM, TaxType, TaxRate, 担当者名, "
                        "技術売上, 客単価, 新規再来率, 作業ポイント) VALUES (?, 1, 4, 202405, 1, 0.1, '山田', 1000, 100, 30, 1000), "
                        "(?, 1, 4, 202405, 1, 0.1, '山田', 1000, 300, 40, 2000)"),
         {D(2024, 5, 1), D(2024, 5, 2)});
  TFormRankingGlobal* staff = Open(GetFormRankingStaffGlobal());
  TStringGrid* s = staff->GridRanking;
  EXPECT_EQ(s->Cells(ColumnOf(s, QStringLiteral("客単価")), 1), "200");
  EXPECT_EQ(s->Cells(ColumnOf(s, QStringLiteral("技術売上")), 1), "2,000");
  EXPECT_EQ(s->Cells(ColumnOf(s, QStringLiteral("新規再来率")), 1), "35.0") << "a rate with one decimal";
  EXPECT_EQ(s->Cells(ColumnOf(s, QStringLiteral("作業ポイント")), 1), "1,500") << "other numbers whole";
}

// With tax: each row from its own tax type and rate (an exclusive row at 8 % gains the tax,
// an inclusive row keeps its amount).
TEST_F(RankingMonthPages, MoneyShowsInTheTaxDisplayFromEachRowsOwnTax) {
  ShopRow(1, D(2024, 5, 1), 1000, 1, 0.08);
  ShopRow(2, D(2024, 5, 1), 1080, 2, 0.08);
  TFormRankingGlobal* page = Open(GetFormRankingShopGlobal());
  page->SetTaxType(2);
  TStringGrid* g = page->GridRanking;
  EXPECT_EQ(Column(g, ColumnOf(g, QStringLiteral("技術売上"))), (QStringList{"1,080", "1,080"}));
  page->SetTaxType(1);
  QStringList without = Column(g, ColumnOf(g, QStringLiteral("技術売上")));
  without.sort();
  EXPECT_EQ(without, (QStringList{"1,000", "1,000"}));
}

// A sort field the table does not hold (a column since taken away) orders nothing: the month
// still loads.
TEST_F(RankingMonthPages, ASortFieldTheTableLacksLeavesTheOrderAlone) {
  ShopRow(1, D(2024, 5, 1), 1000);
  ShopRow(2, D(2024, 5, 1), 3000);
  TFormRankingGlobal* page = GetFormRankingShopGlobal();
  page->SortField = QStringLiteral("消えた列");
  Open(page);
  QStringList shops = Column(page->GridRanking, 1);
  shops.sort();
  EXPECT_EQ(shops, (QStringList{"本店", "駅前店"}));
}

// The panel's choice applies when it closes and keeps the shown grid columns' numbers.
TEST_F(RankingMonthPages, TheFieldChoiceAppliesWhenThePanelCloses) {
  Environment->Ranking.DisplayCols_Shop = QStringLiteral("0,1,2");
  ShopRow(1, D(2024, 5, 1), 1000);
  TFormRankingGlobal* page = Open(GetFormRankingShopGlobal());
  EXPECT_EQ(ShownHeaders(page->GridRanking), (QStringList{"", "店舗名", "技術売上"}));
  page->ButtonSelectFields->Click();
  EXPECT_TRUE(page->FieldPanelOpen());
  page->CLBoxField->item(3)->setCheckState(Qt::Checked);
  EXPECT_EQ(ShownHeaders(page->GridRanking).size(), 3) << "no effect before applying";
  page->ButtonCloseFields1->Click();
  EXPECT_FALSE(page->FieldPanelOpen());
  EXPECT_EQ(Environment->Ranking.DisplayCols_Shop, "0,1,2,3");
  delete page;
  EXPECT_EQ(TIniFile(EnvironmentFileName).ReadString(QStringLiteral("Ranking"),
                                                                   QStringLiteral("DisplayCols_Shop"), QString()),
            "0,1,2,3")
      << "the choice is kept in the settings file";
}

// With RankingMaster on, a load rebuilds the month from the slips first; every shop of the
// month gets its row, ranked by position.
TEST_F(RankingMonthPages, TheMasterRebuildsTheMonthBeforeItShowsIt) {
  for (int id = 4; id <= 7; ++id) F.AddShop(id, QStringLiteral("店%1").arg(id));
  int tech = 1000;
  for (int shop : {1, 2, 4, 5, 6, 7}) F.AddSlip({.Shop = shop, .Date = D(2024, 5, 3), .Tech = tech += 1000});
  ShopRow(1, D(2024, 5, 20), 99000);  // a stored row the rebuild replaces
  Environment->Ranking.RankingMaster = true;
  TFormRankingGlobal* page = Open(GetFormRankingShopGlobal());
  TStringGrid* g = page->GridRanking;
  EXPECT_EQ(Column(g, 0), (QStringList{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(Column(g, 1), (QStringList{"店7", "店6", "店5", "店4", "駅前店", "本店"}));
  EXPECT_EQ(g->Cells(ColumnOf(g, QStringLiteral("技術売上")), 6), "2,000");
}

// The monthly staff ranking rebuilt by the page (RankingMaster) counts the visit type of the
// settings and says so under the list; every visit type, or rows it did not build, say nothing
// of visit types. How claims count it says always.
TEST_F(RankingMonthPages, TheRebuiltStaffMonthSaysWhichVisitTypeItCounts) {
  VisitTypeList->Add(TVisitType::NewWithID(1, QStringLiteral("ヘア")));
  VisitTypeList->Add(TVisitType::NewWithID(2, QStringLiteral("ネイル")));
  F.AddStaffOf(4, 1, QStringLiteral("上田"), 1);
  F.AddStaffOf(6, 1, QStringLiteral("伊藤"), 2, QString(), 2);
  F.AddSlip({.Date = D(2024, 5, 10), .Tech = 3000, .Staff = 4});
  F.AddSlip({.Date = D(2024, 5, 11), .Tech = 2000, .Staff = 6, .VisitType = 2});
  const auto names = [](TFormRankingGlobal* page) {
    QStringList texts = Column(page->GridRanking, ColumnOf(page->GridRanking, QStringLiteral("担当者名")));
    texts.removeAll(QString());
    return texts;
  };
  Environment->Ranking.RankingMaster = true;
  ASSERT_EQ(Environment->Ranking.VisitType_Staff, 1);
  TFormRankingGlobal* page = Open(GetFormRankingStaffGlobal());
  EXPECT_EQ(names(page), (QStringList{QStringLiteral("上田 花子")})) << "visit type 1 only";
  // Every row of the table counts its claims by slip, whoever built it.
  const QString claims = QStringLiteral(
      "クレーム伝票は売上のあるものだけを売上と総客数・指名客数に含めます（技術客数・新規/再来/固定客数には含めません）。");
  EXPECT_EQ(page->LabelBasis->text(),
            QStringLiteral("来店種別「ヘア」の来店のみです（紹介客数はすべての来店種別）。　") + claims);
  EXPECT_FALSE(page->LabelBasis->isHidden());
  Environment->Ranking.VisitType_Staff = 0;
  page->RunLoadData();
  EXPECT_EQ(names(page), (QStringList{QStringLiteral("上田 花子"), QStringLiteral("伊藤 花子")}));
  EXPECT_EQ(page->LabelBasis->text(), claims) << "every visit type";
  Environment->Ranking.VisitType_Staff = 1;
  Environment->Ranking.RankingMaster = false;
  page->RunLoadData();
  EXPECT_EQ(names(page).size(), 2) << "the stored rows as they were built";
  EXPECT_EQ(page->LabelBasis->text(), claims) << "rows built elsewhere carry no visit type";
}

}  // namespace
}  // namespace vesmar::test
