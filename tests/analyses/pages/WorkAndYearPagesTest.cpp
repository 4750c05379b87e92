// The work-volume page and the yearly totals over a real data folder, offscreen: the work
// sheets by visit type and by work group, the work-ratio sales with their order, the month
// rows of the yearly table with each month's entered tax, the visit-type rows, the copy that
// the tax display redraws from, and their CSV files and prints.
#include "analyses/pages/AnalysisPageFolder.h"
#include "analyses/pages/VesmarTotalOfYearFm.h"
#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/pages/VesmarWorkAnalyzeFm.h"

#include "core/model/ValueTables.h"
#include "core/model/WorkClasses.h"
#include "platform/rtl/Cp932.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/forms/FormUtility.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

QStringList GridRow(const TStringGrid* grid, int row) {
  QStringList texts;
  for (int c = 0; c < grid->ColCount(); ++c) texts << grid->Cells(c, row);
  return texts;
}

QStringList GridColumn(const TStringGrid* grid, int col) {
  QStringList texts;
  for (int r = 0; r < grid->RowCount(); ++r) texts << grid->Cells(col, r);
  return texts;
}

TEST(WorkValueFormat, PointsAmountsAndMinutes) {
  const struct {
    int Kind;
    double Value;
    const char* Shown;
  } rows[] = {{0, 0, "0.0"},       {0, 2.25, "2.3"},     {1, 0, "0"},          {1, 1234567, "1,234,567"},
              {2, 0, "00:00"},     {2, 95, "01:35"},     {2, 1500, "25:00"},   {2, 90.5, "01:30"},
              {2, 91.5, "01:32"},  {2, 6000, "100:00"},  {3, 5, ""}};
  for (const auto& r : rows)
    EXPECT_EQ(FormatWorkValue(r.Kind, r.Value), QString::fromUtf8(r.Shown)) << r.Kind << " " << r.Value;
}

// Shop 1 本店 with 山田 花子 (5), 佐藤 一郎 (6) and 田中 三郎 (8, no work lines); 鈴木 次郎 (7)
// of shop 2 has work lines at shop 1. Visit types ヘア (works カット in グループA and シャンプー)
// and ネイル (no works). The period tax is looked up on the slips, as at the program's start.
class WorkAndYearPages : public ::testing::Test {
 protected:
  WorkAndYearPages() {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    creator.CreateTableIfMissing(QStringLiteral("Slip_W.db"));
    Shop1 = F.AddShop(1, QStringLiteral("本店"));
    Shop2 = F.AddShop(2, QStringLiteral("駅前店"));
    Hair = F.AddVisitType(1, QStringLiteral("ヘア"));
    Nail = F.AddVisitType(2, QStringLiteral("ネイル"));
    Shop1->VisitTypes()->Clear();
    Shop1->VisitTypes()->Add(Hair);
    Shop1->VisitTypes()->Add(Nail);
    F.AddStaff(5, QStringLiteral("山田"), QStringLiteral("花子"), Shop1, {Hair});
    F.AddStaff(6, QStringLiteral("佐藤"), QStringLiteral("一郎"), Shop1, {Hair, Nail});
    F.AddStaff(8, QStringLiteral("田中"), QStringLiteral("三郎"), Shop1, {Hair});
    F.AddStaff(7, QStringLiteral("鈴木"), QStringLiteral("次郎"), Shop2, {Hair});
    SetPeriodTaxLookup([](int s, int e, TDateTime a, TDateTime b, uint8_t mode, uint8_t& type, double& rate) {
      return GetTaxTypeOfPeriod(*GetDModuleSlip(), s, e, a, b, mode, type, rate);
    });
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); };
  }
  ~WorkAndYearPages() override {
    delete GetFormWorkAnalyze();
    delete GetFormTotalOfYear();
    SetPeriodTaxLookup({});
    UngroupedWorkList->Clear();
    WorkGroupList->Clear();
    WorkList->Clear();
  }

  TVesmarWork* AddWork(int id, const QString& caption, TVisitType* type, double point, double price) {
    auto work = TVesmarWork::NewWithID(id, caption);
    work->VisitType = type;
    TVesmarWork* raw = work.get();
    WorkList->Add(std::move(work));
    F.Exec(QStringLiteral("INSERT INTO Work (WorkID, Caption, Point, Price, Minutes, Status) VALUES (?, ?, ?, ?, 0, 0)"),
           {id, caption, point, price});
    return raw;
  }
  void AddGroup(int id, const QString& caption, std::initializer_list<TVesmarWork*> works) {
    auto group = TVesmarWorkGroup::NewWithID(id, caption);
    for (TVesmarWork* w : works) group->Works()->Add(w);
    WorkGroupList->Add(std::move(group));
  }
  void AddWorkLine(int slip, TDateTime date, int work, int staff, double point, double price, int minutes,
                   int shop = 1) {
    F.Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, \"Date\", VisitTypeID, WorkID, StaffID, Point, Price, "
                          "Minutes) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?)"),
           {shop, slip, date, work, staff, point, price, minutes});
  }
  // The works and lines of April 2024: slip 1 (9,000) shared by 山田 (2 points, 300 yen) and
  // 佐藤 (1 point, 100 yen); slip 2 (5,000) all 鈴木's, 1,500 minutes; slip 3 (4,000) has only
  // a line of 0 points and 0 yen, so it shares nothing.
  void April() {
    TVesmarWork* cut = AddWork(1, QStringLiteral("カット"), Hair, 1, 1000);
    AddWork(2, QStringLiteral("シャンプー"), Hair, 1, 1000);
    AddGroup(1, QStringLiteral("グループA"), {cut});
    F.AddSlip({.ShopID = 1, .SlipID = 1, .Date = EncodeDate(2024, 4, 3), .CustomerShopID = 1, .CustomerID = 1,
               .StaffID = 5, .TechSales = 9000});
    F.AddSlip({.ShopID = 1, .SlipID = 2, .Date = EncodeDate(2024, 4, 4), .CustomerShopID = 1, .CustomerID = 2,
               .StaffID = 7, .TechSales = 5000});
    F.AddSlip({.ShopID = 1, .SlipID = 3, .Date = EncodeDate(2024, 4, 5), .CustomerShopID = 1, .CustomerID = 3,
               .StaffID = 6, .TechSales = 4000});
    AddWorkLine(1, EncodeDate(2024, 4, 3), 1, 5, 2, 300, 95);
    AddWorkLine(1, EncodeDate(2024, 4, 3), 2, 6, 1, 100, 20);
    AddWorkLine(2, EncodeDate(2024, 4, 4), 1, 7, 1, 200, 1405);
    AddWorkLine(2, EncodeDate(2024, 4, 4), 2, 7, 0.5, 50, 95);
    AddWorkLine(3, EncodeDate(2024, 4, 5), 2, 6, 0, 0, 10);
  }
  TFormWorkAnalyze* OpenWork(TDateTime start, TDateTime end) {
    TFormWorkAnalyze* page = GetFormWorkAnalyze();
    page->SetShop(Shop1);
    page->SetTerm(start, end);
    return page;
  }
  static void ChooseParam(TFormWorkAnalyze* page, int kind) {
    page->ComboParam->setCurrentIndex(kind);
    page->ComboParamChange();
  }

  TAnalysisPageFolder F;
  TScriptedDialogs Dialogs;
  TShop* Shop1 = nullptr;
  TShop* Shop2 = nullptr;
  TVisitType* Hair = nullptr;
  TVisitType* Nail = nullptr;
};

// ---- the work-volume page ----

TEST_F(WorkAndYearPages, WorkSheetsByVisitTypeAndGroup) {
  April();
  TFormWorkAnalyze* page = OpenWork(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
  ASSERT_EQ(page->TabsWork->count(), 2);
  EXPECT_EQ(page->PageMain->currentWidget(), page->SheetWork);
  const TStringGrid* g = page->GridWork;
  EXPECT_EQ(g->FixedCols(), 2);
  EXPECT_EQ(GridRow(g, 0), (QStringList{"", "合計", "カット\r\nグループA", "シャンプー"}));
  EXPECT_EQ(static_cast<TVesmarWork*>(g->Objects(2, 0))->ID(), 1);
  // By staff ID; 田中 keeps an empty row, 鈴木 of the other shop has one for his lines.
  EXPECT_EQ(GridRow(g, 1), (QStringList{"山田 花子", "2.0", "2.0", ""}));
  EXPECT_EQ(GridRow(g, 2), (QStringList{"佐藤 一郎", "1.0", "", "1.0"}));
  EXPECT_EQ(GridRow(g, 3), (QStringList{"鈴木 次郎", "1.5", "1.0", "0.5"}));
  EXPECT_EQ(GridRow(g, 4), (QStringList{"田中 三郎", "0.0", "", ""}));
  EXPECT_EQ(g->RowCount(), 5);
  EXPECT_TRUE(page->LabelNoWork->isHidden());

  const TStringGrid* groups = page->GridGroup;
  EXPECT_EQ(GridRow(groups, 0), (QStringList{"", "合計", "グループA"}));
  EXPECT_EQ(GridRow(groups, 1), (QStringList{"山田 花子", "2.0", "2.0"}));
  EXPECT_EQ(GridRow(groups, 2), (QStringList{"佐藤 一郎", "0.0", "0.0"}));
  EXPECT_EQ(GridRow(groups, 4), (QStringList{"田中 三郎", "0.0", "0.0"})) << "zeros in the group grid";
  EXPECT_FALSE(page->GridGroup->isHidden());
  EXPECT_TRUE(page->LabelNoGroup->isHidden());

  // Minutes: the row total of 鈴木 reads 25:00; amounts with separators.
  ChooseParam(page, 2);
  EXPECT_EQ(page->ParamKind, 2);
  EXPECT_EQ(GridRow(g, 3), (QStringList{"鈴木 次郎", "25:00", "23:25", "01:35"}));
  EXPECT_EQ(GridRow(groups, 3), (QStringList{"鈴木 次郎", "23:25", "23:25"}));
  EXPECT_EQ(g->DefaultColWidth(), 48);
  EXPECT_EQ(groups->DefaultColWidth(), 72);
  EXPECT_EQ((QList<int>{g->ColWidths(0), g->ColWidths(1), groups->ColWidths(0), groups->ColWidths(1)}),
            (QList<int>{100, 64, 100, 64}));
  ChooseParam(page, 1);
  EXPECT_EQ(GridRow(g, 1), (QStringList{"山田 花子", "300", "300", ""}));

  // ネイル has no works: the label in place of the grid.
  page->TabsWork->setCurrentIndex(1);
  EXPECT_TRUE(page->GridWork->isHidden());
  EXPECT_FALSE(page->LabelNoWork->isHidden());
  EXPECT_EQ(page->LabelNoWork->text(), QStringLiteral("作業は登録されていません"));
  EXPECT_EQ(g->ColCount(), 3);
  page->TabsWork->setCurrentIndex(0);
  EXPECT_FALSE(page->GridWork->isHidden());

  // A master without work groups.
  UngroupedWorkList->Clear();
  WorkGroupList->Clear();
  page->SetTerm(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
  EXPECT_TRUE(page->GridGroup->isHidden());
  EXPECT_FALSE(page->LabelNoGroup->isHidden());
  EXPECT_EQ(page->LabelNoGroup->text(), QStringLiteral("作業量グループは登録されていません"));
  EXPECT_EQ(GridRow(g, 0), (QStringList{"", "合計", "カット", "シャンプー"})) << "no group under the caption";
}

// Without an enabled visit type there is no tab: the work sheet says that no work is
// registered; the group sheet still counts. The staff rows point with the hand.
TEST_F(WorkAndYearPages, WithoutEnabledVisitTypesNoWorkIsShown) {
  April();
  Hair->SetEnabled(false);
  Nail->SetEnabled(false);
  TFormWorkAnalyze* page = OpenWork(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
  EXPECT_EQ(page->TabsWork->count(), 0);
  EXPECT_TRUE(page->GridWork->isHidden());
  EXPECT_FALSE(page->LabelNoWork->isHidden());
  EXPECT_EQ(GridRow(page->GridGroup, 1), (QStringList{"山田 花子", "2.0", "2.0"}));

  page->PageMain->setCurrentWidget(page->SheetGroup);
  page->resize(1200, 700);
  page->show();
  QCoreApplication::processEvents();
  TStringGrid* g = page->GridGroup;
  QMouseEvent move(QEvent::MouseMove, QPointF(g->CellRect(2, 1).center()), QPointF(g->CellRect(2, 1).center()),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(g->viewport(), &move);
  EXPECT_EQ(g->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

// A tab switch draws from the last load; a change of the quantity loads every sheet again.
TEST_F(WorkAndYearPages, TabsRedrawAndTheQuantityReloads) {
  April();
  TFormWorkAnalyze* page = OpenWork(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
  AddWorkLine(1, EncodeDate(2024, 4, 3), 1, 6, 3, 600, 30);
  page->TabsWork->setCurrentIndex(1);
  page->TabsWork->setCurrentIndex(0);
  EXPECT_EQ(page->GridWork->Cells(2, 2), "") << "the new line is not read by a tab switch";
  EXPECT_EQ(page->GridWorkSales->Cells(1, 2), "8,500");
  ChooseParam(page, 1);
  EXPECT_EQ(page->GridWork->Cells(2, 2), "600");
  EXPECT_EQ(page->GridGroup->Cells(2, 2), "600") << "グループA: カット of the new line";
  // 佐藤 now has two of slip 1's three works (master points): 6,000 of 9,000, and slip 3.
  EXPECT_EQ(page->GridWorkSales->Cells(1, 2), "10,000");
  ChooseParam(page, 1);
  EXPECT_EQ(page->ParamKind, 1) << "the same entry changes nothing";
}

TEST_F(WorkAndYearPages, WorkRatioSalesOrderBasisAndSettings) {
  April();
  TFormWorkAnalyze* page = OpenWork(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
  EXPECT_TRUE(page->PanelWorkSalesTool->isHidden());
  // The default: the master's points (every work 1 point): slip 1 half each, slip 2 all 鈴木's;
  // slip 3's master points share 4,000 to 佐藤.
  TStringGrid* g = page->GridWorkSales;
  EXPECT_EQ(GridColumn(g, 0), (QStringList{"スタッフ名", "山田 花子", "佐藤 一郎", "鈴木 次郎", "合計"}));
  EXPECT_EQ(GridColumn(g, 1), (QStringList{"作業比率売上", "4,500", "8,500", "5,000", "18,000"}));
  EXPECT_EQ(Environment->ReadString(QStringLiteral("WorkAnalyze"), QStringLiteral("RateType"), QString()), "0")
      << "written at the load";

  // By the slips' points: slip 3 (0 points) shares nothing.
  page->CBoxRefMaster->setChecked(false);
  page->RadioRefWorkPointClick();
  EXPECT_EQ(GridColumn(g, 1), (QStringList{"作業比率売上", "6,000", "3,000", "5,000", "14,000"}));
  EXPECT_FALSE(Environment->WorkAnalyze.TotalByMaster);
  // By the slips' amounts: 300 and 100 of slip 1.
  page->RadioRefWorkSales->setChecked(true);
  page->RadioRefWorkPointClick();
  EXPECT_EQ(GridColumn(g, 1), (QStringList{"作業比率売上", "6,750", "2,250", "5,000", "14,000"}));
  EXPECT_EQ(Environment->ReadString(QStringLiteral("WorkAnalyze"), QStringLiteral("RateType"), QString()), "1");
  EXPECT_NE(Environment->ReadString(QStringLiteral("WorkAnalyze"), QStringLiteral("TotalByMaster"), QString()), "");

  // The header "作業比率売上" orders by value, descending, and is painted navy.
  page->PageMain->setCurrentWidget(page->SheetWorkSales);
  page->resize(1200, 700);
  page->show();
  QCoreApplication::processEvents();
  page->GridWorkSalesMouseMove(g->CellRect(1, 0).center().x(), g->CellRect(1, 0).center().y());
  EXPECT_EQ(g->viewport()->cursor().shape(), Qt::PointingHandCursor) << "the header can be pressed";
  page->GridWorkSalesMouseMove(g->CellRect(1, 1).center().x(), g->CellRect(1, 1).center().y());
  EXPECT_EQ(g->viewport()->cursor().shape(), Qt::ArrowCursor);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, 0).center());
  EXPECT_EQ(page->SortColumn, 1);
  EXPECT_EQ(GridColumn(g, 0), (QStringList{"スタッフ名", "山田 花子", "鈴木 次郎", "佐藤 一郎", "合計"}));
  EXPECT_EQ(page->WorkSalesCellStyle(1, 0, true).Color, clNavy);
  EXPECT_EQ(page->WorkSalesCellStyle(0, 0, true).Color, clGridHeader);
  // A data row becomes the current row and keeps the order.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(1, 2).center());
  EXPECT_EQ(g->Row(), 2);
  EXPECT_EQ(page->SortColumn, 1);
  // "スタッフ名" returns to the order by staff ID.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(0, 0).center());
  EXPECT_EQ(page->SortColumn, 0);
  EXPECT_EQ(GridColumn(g, 0), (QStringList{"スタッフ名", "山田 花子", "佐藤 一郎", "鈴木 次郎", "合計"}));

  // The sheet in front is what CSV and print take.
  TempFolder tmp;
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, tmp.File(QStringLiteral("out"))));
  page->ButtonExportClick();
  const QString csv = FromCp932(ReadBytes(tmp.File(QStringLiteral("out.csv"))));
  EXPECT_TRUE(csv.startsWith(QStringLiteral("スタッフ名,作業比率売上\r\n"))) << csv.toStdString();
  EXPECT_TRUE(csv.contains(QStringLiteral("合計,\"14,000\""))) << csv.toStdString();
  EXPECT_TRUE(page->GetExportFileName().startsWith(QStringLiteral("作業比率売上 "))) << page->GetExportFileName().toStdString();
  page->PageMain->setCurrentWidget(page->SheetWork);
  const QList<int> widths{page->GridWork->ColWidths(2), page->GridWork->ColWidths(3)};
  const QString printed =
      PrintedPdfText(Dialogs, tmp.File(QStringLiteral("work.pdf")), [page] { page->ButtonPrintClick(); });
  EXPECT_TRUE(printed.contains(QStringLiteral("作業量集計"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("カット"))) << printed.toStdString();
  EXPECT_FALSE(printed.contains(QStringLiteral("グループA"))) << "only the work's caption is printed";
  EXPECT_EQ((QList<int>{page->GridWork->ColWidths(2), page->GridWork->ColWidths(3)}), widths) << "put back";
}

// The page's statement gives, for each of the four bases, the shares the statement over the
// work-sales tables gives: April's slips with a work no longer in the master, a slip of
// another shop under the same number, a line of May, and one shop or every shop.
TEST_F(WorkAndYearPages, TheSharesAreThoseOverTheWorkSalesTables) {
  April();
  AddWorkLine(1, EncodeDate(2024, 4, 3), 9, 5, 1, 500, 10);  // work 9 is not in the master
  F.AddSlip({.ShopID = 2, .SlipID = 1, .Date = EncodeDate(2024, 4, 8), .CustomerShopID = 2, .CustomerID = 1,
             .StaffID = 7, .TechSales = 7000});
  AddWorkLine(1, EncodeDate(2024, 4, 8), 1, 7, 3, 600, 30, 2);
  AddWorkLine(1, EncodeDate(2024, 4, 8), 2, 5, 1, 100, 30, 2);
  F.AddSlip({.ShopID = 1, .SlipID = 4, .Date = EncodeDate(2024, 5, 2), .CustomerShopID = 1, .CustomerID = 4,
             .StaffID = 6, .TechSales = 3000});
  AddWorkLine(4, EncodeDate(2024, 5, 2), 1, 6, 1, 100, 10);
  const TDateTime start = EncodeDate(2024, 4, 1), end = EncodeDate(2024, 4, 30) + 0.99;
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  const auto shares = [dm](const QString& sql, const QString& column, int firstShop, int lastShop, TDateTime a,
                           TDateTime b) {
    TQuery& q = dm->QueryWorkSales;
    q.Close();
    q.SetSQLText(sql);
    q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(firstShop);
    q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(lastShop);
    q.ParamByName(QStringLiteral("START")).SetAsDateTime(a);
    q.ParamByName(QStringLiteral("END")).SetAsDateTime(b);
    q.Open();
    QStringList rows;
    for (; !q.Eof(); q.Next()) {
      const TField& value = q.FieldByName(column);
      rows << QStringLiteral("%1=%2").arg(q.FieldByName(QStringLiteral("StaffID")).AsInteger())
                  .arg(value.IsNull() ? QStringLiteral("-") : QString::number(value.AsFloat(), 'f', 6));
    }
    q.Close();
    return rows;
  };
  const QString overTables = QStringLiteral(
      "SELECT W.StaffID, SUM(S.TechSalesWithoutTax*W.Price/S.SlipWorkPrice) AS WorkSalesBySlipPrice, "
      "SUM(S.TechSalesWithoutTax*W.Point/S.SlipWorkPoint) AS WorkSalesBySlipPoint, "
      "SUM(S.TechSalesWithoutTax*M.Price/S.MasterWorkPrice) AS WorkSalesByMasterPrice, "
      "SUM(S.TechSalesWithoutTax*M.Point/S.MasterWorkPoint) AS WorkSalesByMasterPoint\r\n"
      "FROM \"Slip_W.db\" W INNER JOIN \"~Slip_WorkSales_002.db\" S ON (W.ShopID=S.ShopID AND W.SlipID=S.SlipID) "
      "LEFT OUTER JOIN \"Work.db\" M ON (W.WorkID=M.WorkID)\r\n"
      "WHERE W.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND W.\"Date\" BETWEEN :START AND :END\r\n"
      "GROUP BY W.StaffID\r\nORDER BY W.StaffID");
  for (const auto& [first, last] : {std::pair{1, 1}, std::pair{0, 9999}}) {
    dm->SetShop(first == 1 ? Shop1 : nullptr);
    dm->MakeWorkSalesTables(start, end);
    for (const char* name : {"WorkSalesBySlipPrice", "WorkSalesBySlipPoint", "WorkSalesByMasterPrice", "WorkSalesByMasterPoint"}) {
      const QString column = QLatin1String(name);
      const QStringList expected = shares(overTables, column, first, last, start, end);
      EXPECT_EQ(shares(TFormWorkAnalyze::WorkSalesSQL(column, false), column, first, last, start, end), expected)
          << name << " " << first;
      EXPECT_GE(expected.size(), 3) << name;
    }
  }
}

TEST_F(WorkAndYearPages, AnEmptyPeriodShowsOneEmptyRowAndZero) {
  April();
  TFormWorkAnalyze* page = OpenWork(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
  ASSERT_EQ(page->GridWorkSales->RowCount(), 5);
  page->SetTerm(EncodeDate(2023, 1, 1), EncodeDate(2023, 1, 31));
  EXPECT_EQ(GridColumn(page->GridWorkSales, 0), (QStringList{"スタッフ名", "", "合計"}));
  EXPECT_EQ(GridColumn(page->GridWorkSales, 1), (QStringList{"作業比率売上", "", "0"}));
  // The shop's staff keep their rows in the work sheet.
  EXPECT_EQ(GridColumn(page->GridWork, 0), (QStringList{"", "山田 花子", "佐藤 一郎", "田中 三郎"}));
}

// ---- the yearly totals ----

TEST_F(WorkAndYearPages, ANewYearPageShowsTheCurrentYear) {
  const FixedClock clock(EncodeDate(2024, 6, 15));
  TFormTotalOfYear* page = GetFormTotalOfYear();
  EXPECT_EQ(page->Shop, Shop1) << "the first listed shop, not 全店合計";
  EXPECT_TRUE(page->PanelOffice->isHidden()) << "without the all-shops role";
  EXPECT_EQ(page->ButtonStartMonth->Caption(), "2024年1月");
  EXPECT_EQ(page->ButtonEndMonth->Caption(), "2024年12月");
  const TStringGrid* g = page->GridTotal;
  EXPECT_EQ(GridRow(g, 0), (QStringList{"月", "来店種別", "技術売上", "店販売上", "税抜き合計", "消費税", "税込み合計", "備考"}));
  QStringList months{"月", "2024年1月"};
  for (int m = 2; m <= 12; ++m) months << QStringLiteral("%1月").arg(m);
  months << "合計";
  EXPECT_EQ(GridColumn(g, 0), months);
  EXPECT_EQ(g->ColWidths(1), -1) << "the visit-type column hidden";
  QList<int> widths;
  for (int c = 2; c < g->ColCount(); ++c) widths << g->ColWidths(c);
  EXPECT_EQ(widths, (QList<int>{96, 96, 96, 96, 96, 120}));
  EXPECT_GE(g->ColWidths(0), 72) << "at least 72, widened to the widest month";
  EXPECT_TRUE(page->CellStyle(0, 0, false).Bold);
  EXPECT_FALSE(page->CellStyle(0, 1, false).Bold) << "the month cells in normal style";
  EXPECT_EQ(page->CellStyle(0, 1, false).Color, clGridRowLabel);
  EXPECT_EQ(page->CellStyle(2, 1, false).Align, 2);
  EXPECT_EQ(page->ComboStaff->itemText(0), "店舗全体");
  EXPECT_EQ(page->ComboStaff->count(), 4);
  EXPECT_TRUE(page->Title().startsWith(QStringLiteral("2024年01月～2024年12月 本店 "))) << page->Title().toStdString();

  // The month menu: a month of the start button's year, then the year after.
  page->ButtonStartMonthClick(page->ButtonStartMonth);
  EXPECT_EQ(page->PopupButton(), page->ButtonStartMonth);
  QList<QAction*> items = page->PopupMonth->actions();
  ASSERT_GE(items.size(), 15);
  items[2]->trigger();  // 2024年3月
  EXPECT_EQ(page->ButtonStartMonth->Caption(), "2024年3月");
  EXPECT_EQ(page->GridTotal->Cells(0, 1), "2024年3月");
  page->PopupMonth->actions()[14]->trigger();  // 次の年
  EXPECT_EQ(page->PopupMonth->actions()[0]->text(), "2025年1月");
  // The year steps move both months.
  page->ButtonPrevYearClick(page->ButtonPrevYear);
  EXPECT_EQ(page->ButtonStartMonth->Caption(), "2023年3月");
  EXPECT_EQ(page->ButtonEndMonth->Caption(), "2023年12月");
}

TEST_F(WorkAndYearPages, MonthLabelsAcrossTheYearAndAReversedRange) {
  TFormTotalOfYear* page = GetFormTotalOfYear();
  page->SetMonth(2023, 12, false, page->ButtonStartMonth);
  page->SetMonth(2024, 3, true, page->ButtonEndMonth);
  EXPECT_EQ(GridColumn(page->GridTotal, 0), (QStringList{"月", "2023年12月", "2024年1月", "2月", "3月", "合計"}));
  // A start after the end: the header and 合計 only.
  page->SetMonth(2024, 5, true, page->ButtonStartMonth);
  const TStringGrid* g = page->GridTotal;
  EXPECT_EQ(g->Cells(0, 1), "合計");
  EXPECT_EQ(g->Cells(2, 1), "0");
  for (int r = 2; r < g->RowCount(); ++r) EXPECT_EQ(GridRow(g, r).join(QString()), "") << r;
}

// A month entered with tax included, shown without tax: converted, and 備考 says how it was
// entered; a month entered without tax shows its figures as stored. 税込 display redraws from
// the copy: a slip saved meanwhile stays unseen.
TEST_F(WorkAndYearPages, EachMonthIsShownFromTheWayItWasEntered) {
  F.AddSlip({.ShopID = 1, .SlipID = 1, .Date = EncodeDate(2024, 1, 10), .CustomerShopID = 1, .CustomerID = 1,
             .TechSales = 11000, .ItemSales = 2200, .TaxType = 2, .Tax = 1200});
  F.AddSlip({.ShopID = 1, .SlipID = 2, .Date = EncodeDate(2024, 2, 10), .CustomerShopID = 1, .CustomerID = 2,
             .TechSales = 10000, .ItemSales = 1000});
  TFormTotalOfYear* page = GetFormTotalOfYear();
  page->SetTaxType(1);
  page->SetMonth(2024, 1, false, page->ButtonStartMonth);
  page->SetMonth(2024, 2, true, page->ButtonEndMonth);
  const TStringGrid* g = page->GridTotal;
  EXPECT_EQ(GridRow(g, 1), (QStringList{"2024年1月", "", "10,000", "2,000", "12,000", "1,200", "13,200", "入力は税込"}));
  EXPECT_EQ(GridRow(g, 2), (QStringList{"2月", "", "10,000", "1,000", "11,000", "1,100", "12,100", ""}));
  EXPECT_EQ(GridRow(g, 3), (QStringList{"合計", "", "20,000", "3,000", "23,000", "2,300", "25,300", ""}));

  F.AddSlip({.ShopID = 1, .SlipID = 3, .Date = EncodeDate(2024, 2, 11), .CustomerShopID = 1, .CustomerID = 3,
             .TechSales = 5000});
  page->ComboTaxType->setCurrentIndex(1);
  page->ComboTaxTypeChange();
  EXPECT_EQ(page->TaxType, 2);
  EXPECT_EQ(GridRow(g, 1), (QStringList{"2024年1月", "", "11,000", "2,200", "12,000", "1,200", "13,200", ""}));
  EXPECT_EQ(GridRow(g, 2), (QStringList{"2月", "", "11,000", "1,100", "11,000", "1,100", "12,100", "入力は税別"}))
      << "slip 3 is not in the copy";
  // A new month copies again.
  page->SetMonth(2024, 3, true, page->ButtonEndMonth);
  EXPECT_EQ(g->Cells(2, 2), "16,500");
}

// By visit type every visit type of the shop has a row in every month; the tax of a month is
// its own entered rate: 8 % in September 2019, 10 % in October.
TEST_F(WorkAndYearPages, ByVisitTypeEveryTypeInEveryMonthWithTheMonthsRate) {
  F.AddSlip({.ShopID = 1, .SlipID = 1, .Date = EncodeDate(2019, 9, 10), .CustomerShopID = 1, .CustomerID = 1,
             .TechSales = 10000, .TaxRate = 0.08});
  F.AddSlip({.ShopID = 1, .SlipID = 2, .Date = EncodeDate(2019, 10, 10), .CustomerShopID = 1, .CustomerID = 2,
             .TechSales = 10000, .TaxRate = 0.1});
  F.AddSlip({.ShopID = 2, .SlipID = 3, .Date = EncodeDate(2019, 10, 11), .CustomerShopID = 2, .CustomerID = 3,
             .StaffID = 7, .TechSales = 7000});
  TFormTotalOfYear* page = GetFormTotalOfYear();
  page->SetTaxType(1);
  page->SetMonth(2019, 9, false, page->ButtonStartMonth);
  page->SetMonth(2019, 11, false, page->ButtonEndMonth);
  page->CBoxVisitType->setChecked(true);
  page->LoadTerm();
  const TStringGrid* g = page->GridTotal;
  EXPECT_GT(g->ColWidths(1), 0);
  EXPECT_EQ(GridRow(g, 1), (QStringList{"2019年9月", "ヘア", "10,000", "0", "10,000", "800", "10,800", ""}));
  EXPECT_EQ(GridRow(g, 2), (QStringList{"", "ネイル", "", "", "", "", "", ""}));
  EXPECT_EQ(GridRow(g, 3), (QStringList{"10月", "ヘア", "10,000", "0", "10,000", "1,000", "11,000", ""}));
  EXPECT_EQ(GridRow(g, 4), (QStringList{"", "ネイル", "", "", "", "", "", ""}));
  EXPECT_EQ(GridRow(g, 5).mid(0, 2), (QStringList{"11月", "ヘア"}));
  EXPECT_EQ(GridRow(g, 7), (QStringList{"合計", "", "20,000", "0", "20,000", "1,800", "21,800", ""}));
  EXPECT_EQ(page->CellStyle(0, 2, false).WidenUp, 2) << "the month cell reads as one block";

  // All shops: the other shop's slip joins October.
  Environment->ApplicationKinds = TIntSet{akOffice};
  page->ComboShop->setCurrentIndex(page->ComboShop->count() - 1);
  page->ComboShopChange();
  EXPECT_EQ(page->Shop, nullptr);
  EXPECT_EQ(page->ComboStaff->itemText(0), "全体");
  EXPECT_EQ(g->Cells(2, 3), "17,000");
  // One staff member: only the visit types the member serves, and the member's lines.
  page->ComboStaff->setCurrentIndex(page->ComboStaff->findText(QStringLiteral("鈴木 次郎")));
  page->ComboStaffChange();
  EXPECT_EQ(page->StaffName, "鈴木 次郎");
  EXPECT_EQ(GridColumn(g, 1).mid(1, 3), (QStringList{"ヘア", "ネイル", "ヘア"})) << "all shops: every visit type";
  EXPECT_EQ(g->Cells(2, 3), "7,000");
  EXPECT_EQ(g->Cells(2, 1), "");
}

TEST_F(WorkAndYearPages, YearTablePrintsInPortraitAndExports) {
  F.AddSlip({.ShopID = 1, .SlipID = 1, .Date = EncodeDate(2024, 1, 10), .CustomerShopID = 1, .CustomerID = 1,
             .TechSales = 12345});
  TFormTotalOfYear* page = GetFormTotalOfYear();
  page->SetTaxType(1);
  page->SetMonth(2024, 1, false, page->ButtonStartMonth);
  page->SetMonth(2024, 2, true, page->ButtonEndMonth);
  TempFolder tmp;
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, tmp.File(QStringLiteral("year"))));
  page->ButtonExportClick();
  const QString csv = FromCp932(ReadBytes(tmp.File(QStringLiteral("year.csv"))));
  EXPECT_TRUE(csv.startsWith(QStringLiteral("月,技術売上,店販売上,税抜き合計,消費税,税込み合計,備考\r\n"))) << csv.toStdString();
  EXPECT_TRUE(csv.contains(QStringLiteral("2024年1月,\"12,345\",0,\"12,345\""))) << csv.toStdString();
  EXPECT_EQ(page->ExportFileName(), QStringLiteral("年間集計表 2024年01月～2024年02月 本店.csv"));

  const QString pdf = tmp.File(QStringLiteral("year.pdf"));
  const QString printed = PrintedPdfText(Dialogs, pdf, [page] { page->ButtonPrint->Click(); });
  EXPECT_TRUE(printed.contains(QStringLiteral("2024年01月～2024年02月"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("12,345"))) << printed.toStdString();
  const QString info = QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {pdf}).Out);
  const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  EXPECT_LT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "portrait";
}

}  // namespace
}  // namespace vesmar::test
