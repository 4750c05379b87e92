// The distributed staff sales over a real data folder: the shares of the shop range per staff
// member (another shop's staff with shares in it included, IDs the master does not know left
// out), the configured technique menus of the second tab over every shop, the tax at the
// legal rate of the period's first day, the title of the shown tab and its export.
#include "shopreports/distribution/VesmarDistributionTotalFm.h"

#include "analyses/pages/VesmarStaffMenuTotalCfg.h"
#include "core/model/MenuClasses.h"
#include "core/model/VesmarTechStaffs.h"
#include "platform/rtl/Cp932.h"
#include "shopreports/ShopReportFixture.h"
#include "shopreports/SheetTestText.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvButton.h"
#include "ui/printing/CellPaint.h"

#include <QFontMetrics>

#include <QTabWidget>
#include <QTest>

namespace vesmar::test {
namespace {

TDateTime Day(int month, int day) { return EncodeDate(2019, month, day); }

class DistributionSheet : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    ASSERT_TRUE(creator.CreateTableIfMissing(QStringLiteral("Slip_Ms.db")));
    // 1 and 2 active in shop 1, 3 active in shop 2; 9 is not in the master.
    for (const auto& [id, shop] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 2}}) {
      AddMasterStaff(id, QStringLiteral("担当"), QString::number(id));
      TStaff* staff = AllStaffList->FindByID(id);
      staff->SetShop(ShopList->FindByID(shop));
      ActiveStaffList->AddItem(staff, false);
    }
    for (const auto& [id, caption] : {std::pair{101, "カット"}, std::pair{102, "カラー"}}) {
      TVesmarMenuItem* menu = TVesmarMenuItem::NewWithKind(0).release();
      menu->SetID(id);
      menu->SetCaption(QString::fromUtf8(caption));
      AllTechMenuList->AddItem(menu, false);
      TechMenuList->AddItem(menu, false);
    }
    Share(1, 1, 0, 101, 1, 6000, Day(9, 25));
    Share(1, 1, 0, 101, 3, 4000, Day(9, 25));  // shop 2's member with a share in shop 1
    Share(1, 2, 0, 102, 1, 3000, Day(10, 5));
    Share(1, 2, 0, 101, 1, 1000, Day(10, 5));  // a second technique menu of slip 2
    Share(1, 2, 1, 500, 2, 1000, Day(10, 5));  // retail
    Share(2, 1, 0, 101, 3, 2000, Day(10, 10));  // slip 1 of shop 2: the second tab only
    Share(1, 4, 0, 101, 9, 5000, Day(9, 21));   // not in the master
    Share(1, 5, 0, 101, 1, 9999, Day(10, 11));  // after the period
    TStaffMenuTotalEnv env;
    env.TechMenus = QStringLiteral("101,777,x,102");  // 777 is no menu
    SaveStaffMenuTotalEnv(env);
  }
  void TearDown() override {
    TechMenuList->Clear();
    AllTechMenuList->Clear();
    ShopReportFixture::TearDown();
  }
  void Share(int shop, int slip, int itemType, int menu, int staff, int sales, TDateTime date) {
    Exec(QStringLiteral("INSERT INTO Slip_Ms (ShopID, SlipID, ItemType, No, StaffNo, StaffCount, MenuID, MenuSales, "
                        "Rate, StaffID, StaffSales, \"Date\") VALUES (?, ?, ?, ?, ?, 1, ?, ?, 1, ?, ?, ?)"),
         {shop, slip, itemType, ++FLine, FLine, menu, sales, staff, sales, date});
  }
  TFormDistributionTotal* Open(int shop) {
    TFormDistributionTotal* page = Keep(GetFormDistributionTotal());
    page->SetShop(shop ? ShopList->FindByID(shop) : nullptr);
    page->SetTerm(Day(9, 20), Day(10, 10));
    return page;
  }
  static QStringList Rows(const TStringGrid* grid) {
    QStringList rows;
    for (int r = 0; r < grid->RowCount(); ++r) rows << grid->Rows(r).join(u'|');
    return rows;
  }
  int FLine = 0;
};

TEST_F(DistributionSheet, SharesPerStaffMemberAndTheConfiguredMenus) {
  SetTotalTaxType(QStringLiteral("FormDistributionTotal"), 0);
  TFormDistributionTotal* page = Open(1);
  EXPECT_EQ(page->TaxType, 1) << "without tax when none was chosen";
  page->SetTaxType(1);
  EXPECT_EQ(Lines(Rows(page->GridStaffSales)), Lines(QStringList{QStringLiteral("ID|名前|担当技術売上|担当店販売上|担当技術客数|担当技術件数"),
                         QStringLiteral("1|担当 1|10,000||2|2"), QStringLiteral("2|担当 2||1,000||"),
                         QStringLiteral("3|担当 3|4,000||1|1")}));
  // Every shop on the second tab; the unknown menu has no column.
  EXPECT_EQ(Lines(Rows(page->GridTechMenu)), Lines(QStringList{QStringLiteral("ID|名前|カット|カラー"),
                                                   QStringLiteral("1|担当 1|7,000|3,000"), QStringLiteral("2|担当 2||"),
                                                   QStringLiteral("3|担当 3|6,000|")}));
  EXPECT_EQ(page->FindMenuColumn(777), -1);
  EXPECT_EQ(page->FindStaffRow(9), 0);
  for (const auto& [grid, width] : {std::pair{page->GridStaffSales, 100}, std::pair{page->GridTechMenu, 64}}) {
    EXPECT_EQ(grid->DefaultColWidth(), width);
    EXPECT_EQ(grid->ColWidths(0), 32);
    EXPECT_EQ(grid->ColWidths(1), 120);
    EXPECT_EQ(grid->ColWidths(2), width) << "a short caption keeps the default width";
  }

  // With tax at the legal rate of 20 September 2019 (8%), whatever the slips were entered with.
  page->SetTaxType(2);
  EXPECT_EQ(page->GridStaffSales->Rows(1).join(u'|'), QStringLiteral("1|担当 1|10,800||2|2"));
  EXPECT_EQ(page->GridTechMenu->Rows(3).join(u'|'), QStringLiteral("3|担当 3|6,480|"));
}

// The line under the tabs names what the columns count (shares, not the visits' technique
// sales; menus, not services); while no distribution rate is set the slips store every share
// as 0 and the line says so too, and no longer once one rate is set. The tool bar shows no
// blank button.
TEST_F(DistributionSheet, ThePageSaysWhatItCountsAndWhenNoDistributionRateIsSet) {
  InitDistributionList(2);
  TFormDistributionTotal* page = Open(1);
  const QString noRate = QStringLiteral("分配比率が設定されていないため、担当売上は 0 です");
  for (const QString& basis : {QStringLiteral("分配比率で分けた額"), QStringLiteral("来店ごとの技術売上とは別の数"),
                               QStringLiteral("担当技術件数：担当した技術メニューの種類の数（施術の回数ではありません）")})
    EXPECT_TRUE(page->LabelBasis->text().contains(basis)) << basis.toStdString();
  EXPECT_TRUE(page->LabelBasis->text().contains(noRate));
  DistributionList->FindByID(2)->Rates()->FindByID(2)->Rate = 0.4;
  page->SetTerm(Day(9, 20), Day(10, 10));
  EXPECT_TRUE(page->LabelBasis->isVisibleTo(page));
  EXPECT_FALSE(page->LabelBasis->text().contains(noRate));
  ShowPage(page, nullptr);
  EXPECT_FALSE(page->ButtonSpacer->isVisibleTo(page));
  InitDistributionList(0);
}

TEST_F(DistributionSheet, AllShopsAnEmptyMenuListAndAnEmptyPeriod) {
  TFormDistributionTotal* page = Open(0);
  page->SetTaxType(1);
  // Slip 1 of shop 1 and slip 1 of shop 2 are two slips.
  EXPECT_EQ(Text(page->GridStaffSales->Rows(3).join(u'|')), Text(QStringLiteral("3|担当 3|6,000||2|1")));
  SaveStaffMenuTotalEnv(TStaffMenuTotalEnv{});
  page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(page->GridTechMenu->ColCount(), 3);
  EXPECT_EQ(Lines(Rows(page->GridTechMenu)), Lines(QStringList{QStringLiteral("ID|名前|"), QStringLiteral("3|担当 3|")}));
  // A shop without staff after all shops: no row is left of the earlier load, and the shares
  // of every shop find no row.
  SaveStaffMenuTotalEnv(TStaffMenuTotalEnv{QStringLiteral("101"), QString(), false});
  page->SetShop(nullptr);
  page->SetShop(ShopList->FindByID(3));
  EXPECT_EQ(Lines(Rows(page->GridTechMenu)), Lines({QStringLiteral("ID|名前|カット"), QStringLiteral("||")}));
  page->SetShop(ShopList->FindByID(2));
  page->SetTerm(Day(1, 1), Day(1, 31));
  EXPECT_EQ(Lines(Rows(page->GridStaffSales)), Lines(QStringList{QStringLiteral("ID|名前|担当技術売上|担当店販売上|担当技術客数|担当技術件数"),
                         QStringLiteral("3|担当 3||||")}));
}

// A menu column whose caption with two blanks is wider than the default width gets that width.
TEST_F(DistributionSheet, ALongMenuCaptionWidensItsColumn) {
  const QString caption = QStringLiteral("ダブルカラーリタッチ縮毛矯正");
  AllTechMenuList->FindByID(102)->SetCaption(caption);
  TFormDistributionTotal* page = Open(1);
  const int wanted = QFontMetrics(page->GridTechMenu->font()).horizontalAdvance(caption + QStringLiteral("  "));
  ASSERT_GT(wanted, 64);
  EXPECT_EQ(page->GridTechMenu->ColWidths(3), wanted);
  EXPECT_EQ(page->GridTechMenu->ColWidths(2), 64);
}

// "技術メニュー" opens the menu-total settings; once confirmed the second tab shows the new
// choice, a cancelled dialog changes nothing.
TEST_F(DistributionSheet, TheMenuSettingsRefillTheSecondTab) {
  TFormDistributionTotal* page = Open(1);
  page->SetTaxType(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog&) { return int(mrCancel); }));
  page->ButtonReturnRateConfig->Click();
  EXPECT_EQ(page->GridTechMenu->Rows(0).join(u'|'), QStringLiteral("ID|名前|カット|カラー"));
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& cfg = static_cast<TFormStaffMenuTotalCfg&>(d);
    EXPECT_EQ(cfg.Mode, 0) << "the technique menus";
    cfg.GridMenu->SetRow(1);
    cfg.ButtonDelClick();  // カット
    return int(mrOk);
  }));
  page->ButtonReturnRateConfig->Click();
  EXPECT_EQ(page->GridTechMenu->Rows(0).join(u'|'), QStringLiteral("ID|名前|カラー"));
  EXPECT_EQ(page->GridTechMenu->Rows(1).join(u'|'), QStringLiteral("1|担当 1|3,000"));
}

// The title names the shown tab; the export writes the shown tab's grid under the page's name.
TEST_F(DistributionSheet, TheShownTabIsTitledAndExported) {
  TFormDistributionTotal* page = Open(1);
  page->SetTaxType(1);
  EXPECT_EQ(page->Title(), QStringLiteral("スタッフ別売上   2019年9月20日～2019年10月10日[外税]"));
  EXPECT_FALSE(page->ButtonSpacer->isEnabled());
  page->SetTermMode(1);
  page->SetMonth(2019, 9);
  EXPECT_EQ(Text(page->Title()), "スタッフ別売上   2019年9月[外税]");
  page->SetTermMode(2);
  page->SetStartDate(Day(9, 3));
  EXPECT_EQ(Text(page->Title()), "スタッフ別売上   2019年9月3日[外税]");
  page->SetTermMode(0);
  page->SetTerm(Day(9, 20), Day(10, 10));
  page->PageMain->setCurrentWidget(page->SheetTechMenu);
  EXPECT_EQ(page->Title(), QStringLiteral("技術メニュー売上   2019年9月20日～2019年10月10日[外税]"));
  const QString file = Folder.File(QStringLiteral("menus.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  EXPECT_EQ(Dialogs.Last().Value.toStdString(),
            QStringLiteral("スタッフ別売上 技術メニュー売上   2019年9月20日～2019年10月10日[外税]").toStdString());
  const QStringList lines = FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], QStringLiteral("\"\"\"ID\"\"\",名前,カット,カラー"));
  EXPECT_EQ(lines[1], QStringLiteral("1,\"担当 1\",\"7,000\",\"3,000\""));
  // A load shows the first tab again.
  page->SetTerm(Day(9, 20), Day(10, 9));
  EXPECT_EQ(page->PageMain->currentWidget(), page->SheetStaffSales);
}

// Both grids paint alike: the heading row, the ID column in the label colour, the names in
// the pale label colour, the figures; the current row of each grid on its own. A click on a
// data row makes it current, one on the heading row does not.
TEST_F(DistributionSheet, CellsOfBothGrids) {
  TFormDistributionTotal* page = Open(1);
  page->SetTaxType(1);
  for (TStringGrid* grid : {page->GridStaffSales, page->GridTechMenu}) {
    SCOPED_TRACE(grid->objectName().toStdString());
    grid->SetRow(2);
    const struct {
      int Col, Row;
      const char* Expected;
    } cells[] = {{0, 0, "FFB9B9 C"}, {2, 0, "FFB9B9 C"}, {0, 1, "80F5F9 R"}, {1, 1, "A5FFFF L"},
                 {2, 1, "FFFFFF R"}, {0, 2, "3EBBFF R"}, {1, 2, "3EBBFF L"}};
    for (const auto& c : cells)
      EXPECT_EQ(Text(PaintedCell(grid, c.Col, c.Row)), c.Expected) << c.Col << "," << c.Row;
  }
  // On paper: the heading row centred in the heading colour, the ID column in the label
  // colour, the figures right-aligned; the name column keeps the printer's own.
  const struct {
    int Col, Row;
    const char* Paper;
  } printed[] = {{0, 0, "FFB9B9 1"}, {3, 0, "FFB9B9 1"}, {0, 1, "80F5F9 9"}, {1, 1, "FFFFFF 9"}, {2, 1, "FFFFFF 2"}};
  for (const auto& c : printed) {
    TCellParam param;
    param.Color = clWhite;
    param.HorzAlign = 9;
    page->GetPrintCellParam(c.Col, c.Row, param);
    EXPECT_EQ(Text(QString::number(param.Color, 16).toUpper().rightJustified(6, u'0') + u' ' +
                   QString::number(param.HorzAlign)),
              c.Paper)
        << c.Col << "," << c.Row;
  }
  page->resize(900, 600);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  TStringGrid* grid = page->GridStaffSales;
  grid->SetTopRow(1);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 1).center());
  EXPECT_EQ(grid->Row(), 1) << "the first data row";
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 3).center());
  EXPECT_EQ(grid->Row(), 3);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(1, 0).center());
  EXPECT_EQ(grid->Row(), 3) << "the heading row is no data row";
}

// The printout takes the shown tab's grid.
TEST_F(DistributionSheet, ThePrintedPageIsTheShownTab) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  TFormDistributionTotal* page = Open(1);
  page->PageMain->setCurrentWidget(page->SheetTechMenu);
  const TPrintedSheet printed =
      PrintSheet(page, Dialogs, Folder.File(QStringLiteral("menus.pdf")), {0xFFB9B9, 0x80F5F9, 0x3EBBFF});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("技術メニュー売上")) && printed.Text.contains(QStringLiteral("カラー")))
      << Text(printed.Text);
  EXPECT_FALSE(printed.Text.contains(QStringLiteral("担当技術客数"))) << "not the first tab";
  EXPECT_GT(printed.Pixels.at(0xFFB9B9), 0);
  EXPECT_GT(printed.Pixels.at(0x80F5F9), 0);
  EXPECT_EQ(printed.Pixels.at(0x3EBBFF), 0);
}

}  // namespace
}  // namespace vesmar::test
