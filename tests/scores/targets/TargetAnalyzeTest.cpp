// The target analysis offscreen on a real data folder: June 2024 at shop 1 本店, closed on the
// 3rd, 10th, 17th, 24th and 30th (25 open days of weight 1), technique sales of 10,000 on each
// of the first ten open days (the 1st to the 12th); the shop's 技術売上 target 300,000 and 客数
// target 100 entered without tax at 10 %. Staff 11 山田 花子 of the shop. The slips' tax
// lookup gives "without tax" at 10 %.

#include "scores/ScoresTestFolder.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDataListFm.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "scores/targets/VesmarTargetAnalyzeFm.h"

#include "database/DModuleNew.h"
#include "database/DModuleUpgrade.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QBarSet>
#include <QChartView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPrinter>
#include <QTabWidget>
#include <QCategoryAxis>
#include <QValueAxis>

#include <gtest/gtest.h>

#include <vector>

using namespace vesmar::test;

namespace {

TDateTime Jn(int day) { return EncodeDate(2024, 6, day); }
QString Ta(const char16_t* text) { return QString::fromUtf16(text); }

class TargetAnalyze : public ::testing::Test {
 protected:
  TargetAnalyze() {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 3});
    for (const char* table : {"Target.db", "Slip_R.db", "Slip_V.db", "Slip_Ap.db", "Slip_Ms.db", "D_Shop.db", "D_Staff.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {3, 0});
    upgrade.RunAllUpgradeSteps();
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    Shop = Folder.AddShop(1, Ta(u"本店"));
    Hanako = Folder.AddStaff(11, Ta(u"山田"));
    Hanako->FirstName = Ta(u"花子");
    Hanako->SetShop(Shop);
    CurrentShop = Shop;
    Environment->ApplicationKinds = TIntSet{akFront, akOffice};
    SetPeriodTaxLookup([](int, int, TDateTime, TDateTime, uint8_t, uint8_t& type, double& rate) {
      type = 1;
      rate = 0.1;
      return true;
    });
    for (int d = 1; d <= 30; ++d) ShopDay(d, d == 3 || d == 10 || d == 17 || d == 24 || d == 30);
    int slip = 0;
    for (int d = 1; d <= 12; ++d)
      if (d != 3 && d != 10) Slip(++slip, Jn(d), 10000);
    StoreTarget(sotShop, 1, {{u"技術売上", 300000}, {u"客数", 100}});
  }
  ~TargetAnalyze() override {
    Page.reset();
    SetPeriodTaxLookup({});
  }

  void ShopDay(int day, bool closed, double weight = 1.0) const {
    Folder.Exec(u"DELETE FROM D_Shop WHERE ShopID=1 AND \"Date\"=?"_qs, {Jn(day)});
    Folder.Exec(u"INSERT INTO D_Shop (ShopID, \"Date\", IsHoliday, SalesWeight) VALUES (1, ?, ?, ?)"_qs,
                {Jn(day), closed ? 1 : 0, weight});
  }
  void Slip(int id, TDateTime date, double tech, int staff = 11) const {
    Folder.Exec(u"INSERT INTO Slip_R (ShopID, SlipID, \"Date\", TechSalesWithoutTax, ItemSalesWithoutTax, "
                u"TotalSalesWithoutTax, TechCount, IsClaim, StaffID) VALUES (1, ?, ?, ?, 0, ?, 1, 0, ?)"_qs,
                {id, date, tech, tech, staff});
    Folder.Exec(u"INSERT INTO Slip_V (ShopID, SlipID, \"Date\", VisitTypeID, StaffID, TechSalesWithoutTax, "
                u"ItemSalesWithoutTax, IsClaim) VALUES (1, ?, ?, 1, ?, ?, 0, 0)"_qs,
                {id, date, staff, tech});
  }
  static void StoreTarget(uint8_t ownerType, int ownerID, std::initializer_list<std::pair<const char16_t*, double>> values,
                          uint8_t status = sisDone, int month = 6) {
    auto score = TVesmarScore::NewForOwner(ownerType);
    score->InitItems();
    for (const auto& [caption, value] : values) score->SetFloat(QString::fromUtf16(caption), value);
    score->Status = status;
    score->TaxType = 1;
    score->TaxRate = 0.1;
    ASSERT_TRUE(GetDModuleMonthly()->SaveTarget(ownerID, 2024, month, score.get()));
  }
  TFormTargetAnalyze* Show(int month = 6) {
    Page = std::make_unique<TFormTargetAnalyze>();
    Page->Init();
    Page->SetTaxType(1);
    Page->SetMonth(2024, month);
    return Page.get();
  }
  void Choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    Page->ComboStaffChange();
  }
  // The colour in the middle of a drawn cell.
  QColor CellColour(int col, int row) const {
    QImage image(60, 18, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    Page->GridDataDrawCell(canvas, col, row, image.rect());
    canvas.end();
    return image.pixelColor(2, 2);
  }

  FixedClock Clock{EncodeDateTime(2024, 6, 13, 10, 0, 0, 0)};
  TScoresTestFolder Folder;
  TScriptedDialogs Dialogs;
  TShop* Shop = nullptr;
  TStaff* Hanako = nullptr;
  std::unique_ptr<TFormTargetAnalyze> Page;
};

}  // namespace

TEST_F(TargetAnalyze, SharesTheTargetOverTheOpenDaysAndForecastsTheRest) {
  TFormTargetAnalyze* p = Show();
  EXPECT_EQ(p->TermMode, 1);
  EXPECT_EQ(p->Title(), Ta(u"  目標と実績:2024年6月の本店"));
  EXPECT_FALSE(p->LabelWarning->isVisibleTo(p));
  TStringGrid* g = p->GridData;
  ASSERT_EQ(g->ColCount(), 31);
  EXPECT_EQ(g->Cells(0, 0), Ta(u"2024年06月"));
  EXPECT_EQ(g->Cells(1, 0), u"1"_qs);
  EXPECT_EQ(g->Cells(1, 1), Ta(u"土"));
  const TTargetAnalysis& a = p->Analysis();
  ASSERT_EQ(a.Days.size(), 30u);
  for (int d = 1; d <= 30; ++d) {
    const bool closed = d == 3 || d == 10 || d == 17 || d == 24 || d == 30;
    EXPECT_EQ(a.Days[size_t(d - 1)].Skipped, closed) << d;
    if (!closed) {
      EXPECT_EQ(a.Days[size_t(d - 1)].PlanShare, Currency(12000)) << d;
    }
  }
  // The running target is exactly the target on the last open day, and stays so.
  EXPECT_EQ(a.Days[28].RunningTarget, Currency(300000));
  EXPECT_EQ(g->Cells(29, TFormTargetAnalyze::RowRunningTarget), u"300,000"_qs);
  EXPECT_EQ(g->Cells(28, TFormTargetAnalyze::RowRunningTarget), u"288,000"_qs);
  // Past days: what is missing over the open days from the day to the last open one.
  EXPECT_EQ(a.Days[0].DailyTarget, Currency(12000));
  EXPECT_EQ(a.Days[1].DailyTarget, Currency::FromRaw(120833333));  // 290,000 ÷ 24
  // Coming days: 200,000 over the 15 open days after the 12th, a forecast of 10,000 each.
  for (int d : {13, 14, 29}) {
    const TTargetDayFigures& f = a.Days[size_t(d - 1)];
    EXPECT_TRUE(f.Coming) << d;
    EXPECT_EQ(f.DailyTarget, Currency::FromRaw(133333333)) << d;
    EXPECT_EQ(f.Forecast, Currency(10000)) << d;
    EXPECT_EQ(g->Cells(d, TFormTargetAnalyze::RowDailyTarget), u"13,333"_qs) << d;
    EXPECT_EQ(g->Cells(d, TFormTargetAnalyze::RowForecast), u"10,000"_qs) << d;
    EXPECT_EQ(g->Cells(d, TFormTargetAnalyze::RowDailyResult), u"-"_qs) << d;
  }
  EXPECT_EQ(g->Cells(13, TFormTargetAnalyze::RowForecastRunning), u"110,000"_qs);
  EXPECT_EQ(g->Cells(29, TFormTargetAnalyze::RowForecastRunning), u"250,000"_qs);
  // A past day's rows with their flags: 10,000 against 12,000 is short, the running result
  // too.
  EXPECT_EQ(g->Cells(1, TFormTargetAnalyze::RowDailyResult), u"10,000"_qs);
  EXPECT_EQ(g->Cells(1, TFormTargetAnalyze::RowDailyDiff), u"-2,000"_qs);
  EXPECT_EQ(g->Cells(12, TFormTargetAnalyze::RowRunningResult), u"100,000"_qs);
  EXPECT_EQ(g->Cells(12, TFormTargetAnalyze::RowRunningDiff), u"-20,000"_qs);
  EXPECT_FALSE(TFormTargetAnalyze::Achieved(g, 1, TFormTargetAnalyze::RowDailyResult));
  EXPECT_EQ(g->Cells(1, TFormTargetAnalyze::RowForecast), QString()) << "no forecast before the last result";
  // Closed days without sales stay empty below the weekday.
  for (int d : {3, 17, 30})
    for (int r = TFormTargetAnalyze::RowDailyTarget; r < TFormTargetAnalyze::RowCount; ++r)
      EXPECT_EQ(g->Cells(d, r), QString()) << d << "/" << r;

  const QStringList total[] = {
      {Ta(u"営業日数"), Ta(u"25日"), Ta(u"稼働日数"), Ta(u"10日"), Ta(u"残り日数"), Ta(u"15日")},
      {Ta(u"目標"), u"300,000"_qs, Ta(u"稼動実績"), u"100,000"_qs, Ta(u"残り目標"), u"200,000"_qs},
      {Ta(u"予想実績"), u"250,000"_qs, "", "", "", ""},
  };
  for (int r = 0; r < 3; ++r) EXPECT_EQ(p->GridTotal->Rows(r), total[r]) << r;

  // The chart: the running target every day, the running result up to the 12th, the forecast
  // after it.
  ASSERT_EQ(p->Series1->count(), 30);
  EXPECT_EQ(p->Series1->at(28), QPointF(29, 300000));
  EXPECT_EQ(p->Series1->at(2), QPointF(3, 24000)) << "a closed day keeps the running target";
  ASSERT_EQ(p->Series3->count(), 18);
  EXPECT_EQ(p->Series3->at(0), QPointF(13, 110000));
  EXPECT_EQ(p->Series3->at(17), QPointF(30, 250000));
  ASSERT_EQ(p->Series2->count(), 32);
  EXPECT_EQ(p->Series2->at(12), 100000);
  EXPECT_EQ(p->Series2->at(13), 0);
  EXPECT_EQ(p->Series2->color(), QColor(Qt::blue));
  const QList<QAbstractAxis*> x = p->ChartData->chart()->axes(Qt::Horizontal);
  ASSERT_EQ(x.size(), 1);
  auto* days = qobject_cast<QCategoryAxis*>(x.first());
  ASSERT_TRUE(days);
  EXPECT_EQ(days->min(), 0);
  EXPECT_EQ(days->max(), 31);
  // A label on the first and every fifth day, no 32 labels shortened to "…"; the amounts
  // with their separators.
  EXPECT_EQ(days->categoriesLabels(), (QStringList{"1", "5", "10", "15", "20", "25", "30"}));
  EXPECT_TRUE(p->ChartData->chart()->localizeNumbers());
  EXPECT_EQ(p->ChartData->chart()->locale().toString(10927445.0, 'f', 0), QStringLiteral("10,927,445"));
}

TEST_F(TargetAnalyze, AResultAtTheTargetIsAchievedAndAClosedDayWithSalesShowsThem) {
  // July: the target 30,000; 40,000 on the closed 7th.
  StoreTarget(sotShop, 1, {{u"技術売上", 30000}, {u"客数", 100}}, sisDone, 7);
  Folder.Exec(u"INSERT INTO D_Shop (ShopID, \"Date\", IsHoliday, SalesWeight) VALUES (1, ?, 1, 1)"_qs,
              {EncodeDate(2024, 7, 7)});
  Slip(100, EncodeDate(2024, 7, 7), 40000);
  TFormTargetAnalyze* p = Show(7);
  TStringGrid* g = p->GridData;
  const TTargetDayFigures& f = p->Analysis().Days[6];
  EXPECT_FALSE(f.Skipped);
  EXPECT_EQ(f.PlanShare, Currency());
  EXPECT_EQ(f.DailyTarget, Currency());
  EXPECT_EQ(g->Cells(7, TFormTargetAnalyze::RowDailyTarget), u"-"_qs);
  EXPECT_EQ(g->Cells(7, TFormTargetAnalyze::RowDailyResult), u"40,000"_qs);
  EXPECT_EQ(g->Cells(7, TFormTargetAnalyze::RowDailyDiff), u"+40,000"_qs);
  EXPECT_TRUE(g->Cells(7, TFormTargetAnalyze::RowRunningDiff).startsWith(u'+')) << "a running result above its target";
  EXPECT_TRUE(TFormTargetAnalyze::Achieved(g, 7, TFormTargetAnalyze::RowDailyResult));
  EXPECT_EQ(p->GridTotal->Cells(5, 1), Ta(u"目標達成!"));
  // The closed day's column is grey in every row, an open day's cells keep their colours;
  // results that reach their target in blue.
  for (int r : {0, 2, 3, 5}) EXPECT_EQ(CellColour(7, r), ToQColor(0xEAEAEA)) << r;
  EXPECT_EQ(CellColour(8, TFormTargetAnalyze::RowDailyTarget), ToQColor(clGridHighlight));
  EXPECT_EQ(CellColour(8, TFormTargetAnalyze::RowRunningTarget), ToQColor(clGridFixedGreen & 0xFFDDEE));
  EXPECT_EQ(CellColour(0, TFormTargetAnalyze::RowRunningDiff), ToQColor(clGridFixedGreen));
  EXPECT_EQ(CellColour(0, TFormTargetAnalyze::RowForecast), ToQColor(clGridRowLabel));
  EXPECT_EQ(CellColour(8, 0), ToQColor(clGridHeaderLight));
  // On paper the same look: the closed day grey, an open day's target highlighted.
  QImage paper(8, 8, QImage::Format_RGB32);
  QPainter canvas(&paper);
  TCellParam closed, open;
  closed.Text = u"-"_qs;
  p->PrintGridCell(g, canvas, 7, TFormTargetAnalyze::RowDailyTarget, closed);
  EXPECT_EQ(closed.Color, TColor(0xEAEAEA));
  EXPECT_EQ(closed.Text, u"- "_qs);
  p->PrintGridCell(g, canvas, 8, TFormTargetAnalyze::RowDailyTarget, open);
  EXPECT_EQ(open.Color, clGridHighlight);

  // Exactly the target is achieved too.
  Folder.Exec(u"UPDATE Slip_R SET TechSalesWithoutTax=30000 WHERE SlipID=100"_qs);
  p->RunLoadData();
  EXPECT_EQ(p->GridTotal->Cells(5, 1), Ta(u"目標達成!"));
  Folder.Exec(u"UPDATE Slip_R SET TechSalesWithoutTax=29999 WHERE SlipID=100"_qs);
  p->RunLoadData();
  EXPECT_EQ(p->GridTotal->Cells(5, 1), u"1"_qs);
}

TEST_F(TargetAnalyze, MoneyFollowsTheTaxDisplayAndTheCustomerCountStays) {
  TFormTargetAnalyze* p = Show();
  p->SetTaxType(2);
  EXPECT_EQ(p->GridTotal->Cells(1, 1), u"330,000"_qs) << "the target with tax";
  EXPECT_EQ(p->GridTotal->Cells(3, 1), u"110,000"_qs) << "the results with tax";
  Choose(p->ComboDataType, Ta(u"客数"));
  EXPECT_EQ(p->DataTypeCaption, Ta(u"客数"));
  EXPECT_EQ(p->GridTotal->Cells(1, 1), u"100"_qs);
  EXPECT_EQ(p->GridTotal->Cells(3, 1), u"10"_qs) << "ten technique customers";
  p->SetTaxType(1);
  EXPECT_EQ(p->GridTotal->Cells(1, 1), u"100"_qs);
  // The distributed items only with staff distribution.
  EXPECT_EQ(p->ComboDataType->count(), 6);
  EXPECT_EQ(p->ComboDataType->itemText(5), Ta(u"商品AP売上"));
}

// The results' tax is looked up for the page's shop range and period: once for a new period
// (the base's lookup is used), again after a change of shop, not for a change of item or
// staff member.
TEST_F(TargetAnalyze, TheResultsTaxFollowsTheShopRange) {
  Folder.AddShop(2, Ta(u"支店"));
  StoreTarget(sotShop, 2, {{u"技術売上", 300000}});
  std::vector<int> asked;
  SetPeriodTaxLookup([&asked](int first, int, TDateTime, TDateTime, uint8_t, uint8_t& type, double& rate) {
    asked.push_back(first);
    type = first == 2 ? 2 : 1;  // shop 2's slips hold their tax
    rate = 0.1;
    return true;
  });
  TFormTargetAnalyze* p = Show();
  asked.clear();
  p->SetMonth(2024, 6);
  EXPECT_EQ(asked, std::vector<int>{1});
  Choose(p->ComboDataType, Ta(u"総売上"));
  Choose(p->ComboStaff, Ta(u"山田 花子"));
  EXPECT_EQ(asked, std::vector<int>{1});
  p->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(asked, (std::vector<int>{1, 2}));
  // Shop 2's amounts were entered with tax: shown without it.
  Folder.Exec(u"UPDATE Slip_R SET ShopID=2 WHERE SlipID=1"_qs);
  p->SetTaxType(2);
  EXPECT_EQ(asked, (std::vector<int>{1, 2})) << "a change of display asks nothing";
  EXPECT_EQ(p->GridTotal->Cells(3, 1), u"10,000"_qs) << "already with tax";
  p->SetTaxType(1);
  EXPECT_EQ(p->GridTotal->Cells(3, 1), u"9,091"_qs);
}

TEST_F(TargetAnalyze, AStaffMemberAbsentByTimeCardHasThatDayClosed) {
  StoreTarget(sotStaff, 11, {{u"技術売上", 250000}});
  // A day off on the 5th, a working day on the 6th.
  Folder.Exec(u"INSERT INTO D_Staff (ShopID, StaffID, \"Date\", Shift, Attendance) VALUES (1, 11, ?, 2, 3)"_qs, {Jn(5)});
  Folder.Exec(u"INSERT INTO D_Staff (ShopID, StaffID, \"Date\", Shift, Attendance) VALUES (1, 11, ?, 0, 0)"_qs, {Jn(6)});
  Folder.Exec(u"DELETE FROM Slip_R WHERE \"Date\"=?"_qs, {Jn(5)});
  Folder.Exec(u"DELETE FROM Slip_V WHERE \"Date\"=?"_qs, {Jn(5)});
  TFormTargetAnalyze* p = Show();
  QStringList staff;
  for (int i = 0; i < p->ComboStaff->count(); ++i) staff << p->ComboStaff->itemText(i);
  EXPECT_EQ(staff, (QStringList{Ta(u"店舗全体"), Ta(u"山田 花子")}));
  EXPECT_FALSE(TFormTargetAnalyze::ColumnDay(p->GridData, 5)->Closed) << "the shop's day";
  Choose(p->ComboStaff, Ta(u"山田 花子"));
  EXPECT_EQ(p->Title(), Ta(u"  目標と実績:2024年6月の山田 花子"));
  EXPECT_TRUE(TFormTargetAnalyze::ColumnDay(p->GridData, 5)->Closed);
  EXPECT_FALSE(TFormTargetAnalyze::ColumnDay(p->GridData, 6)->Closed);
  // 24 open days for the staff member: 250,000 ÷ 24 each; nine past days with 90,000.
  EXPECT_EQ(p->Analysis().Days[0].PlanShare, Currency::FromRaw(104166667));
  EXPECT_EQ(p->GridTotal->Cells(1, 0), Ta(u"24日"));
  EXPECT_EQ(p->GridTotal->Cells(3, 0), Ta(u"9日"));
  EXPECT_EQ(p->GridTotal->Cells(3, 1), u"90,000"_qs);
  EXPECT_EQ(p->Analysis().Days[28].RunningTarget, Currency(250000));
  // Back to the shop: its day is open again.
  Choose(p->ComboStaff, Ta(u"店舗全体"));
  EXPECT_FALSE(TFormTargetAnalyze::ColumnDay(p->GridData, 5)->Closed);
}

TEST_F(TargetAnalyze, ATargetNotEnteredOrAllShopsShowsTheWarningOnly) {
  StoreTarget(sotShop, 1, {{u"技術売上", 300000}}, sisInputting);
  TFormTargetAnalyze* p = Show();
  EXPECT_TRUE(p->LabelWarning->isVisibleTo(p));
  EXPECT_FALSE(p->PageMain->isVisibleTo(p));
  EXPECT_TRUE(p->LabelWarning->text().startsWith(Ta(u"本店の2024年6月の目標が設定されていません。")))
      << p->LabelWarning->text().toStdString();
  // A month without any target alike.
  p->SetMonth(2024, 8);
  EXPECT_TRUE(p->LabelWarning->text().startsWith(Ta(u"本店の2024年8月の目標が設定されていません。")));
  // Entered: the analysis shows again.
  StoreTarget(sotShop, 1, {{u"技術売上", 300000}});
  p->SetMonth(2024, 6);
  EXPECT_FALSE(p->LabelWarning->isVisibleTo(p));
  EXPECT_TRUE(p->PageMain->isVisibleTo(p));
  // 全店合計 with 店舗全体 asks for a shop.
  p->SetShop(nullptr);
  EXPECT_EQ(p->Title(), Ta(u"  目標と実績:2024年6月の全店合計"));
  EXPECT_TRUE(p->LabelWarning->isVisibleTo(p));
  EXPECT_TRUE(p->LabelWarning->text().contains(Ta(u"店舗を選"))) << p->LabelWarning->text().toStdString();
  EXPECT_FALSE(p->PageMain->isVisibleTo(p));
}

// Targets entered on 目標入力 (opened from the page's tool bar) are read when its Back button
// returns here: the month stays, the warning goes.
TEST_F(TargetAnalyze, TargetsEnteredOnTheTargetListShowWhenThePageIsBack) {
  StoreTarget(sotShop, 1, {{u"技術売上", 300000}}, sisInputting);
  TFormTargetAnalyze* p = Show();
  ASSERT_TRUE(p->LabelWarning->isVisibleTo(p));
  p->ButtonMonthlyDataList->Click();
  TFormMonthlyDataList* list = GetFormMonthlyDataList();
  ASSERT_EQ(list->BackPage(), p);
  list->ButtonBack->Click();  // nothing stored: the warning stays
  EXPECT_TRUE(p->LabelWarning->isVisibleTo(p));
  p->ButtonMonthlyDataList->Click();
  StoreTarget(sotShop, 1, {{u"技術売上", 300000}});  // as the list's editor stores it
  list->ButtonBack->Click();
  EXPECT_EQ(MonthOf(p->StartDate), 6);
  EXPECT_FALSE(p->LabelWarning->isVisibleTo(p));
  EXPECT_TRUE(p->PageMain->isVisibleTo(p));
  list->hide();
}

TEST_F(TargetAnalyze, PrintsTheSummaryAndTheDaysInTwoHalvesAndExportsTheDayGrid) {
  ASSERT_TRUE(HasProgram(u"pdftotext"_qs));
  TFormTargetAnalyze* p = Show();
  TempFolder out;
  const QString pdf = out.File(u"target.pdf"_qs);
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  TVesmarPrintParam param;
  param.Orientation = 1;
  param.Preview = false;
  p->PrintReport(nullptr, &param);
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  const QString text = QString::fromUtf8(RunProgram(u"pdftotext"_qs, {u"-layout"_qs, pdf, u"-"_qs}).Out);
  const int title = text.indexOf(Ta(u"目標と実績:2024年6月の本店"));
  const int summary = text.indexOf(Ta(u"営業日数"));
  QStringList dayLines;
  for (const QString& line : text.split(u'\n'))
    if (line.contains(Ta(u"2024年06月"))) dayLines << line.simplified();
  EXPECT_GE(title, 0) << text.toStdString();
  EXPECT_GT(summary, title);
  ASSERT_EQ(dayLines.size(), 2) << text.toStdString();
  EXPECT_EQ(dayLines[0], Ta(u"2024年06月 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15"));
  EXPECT_EQ(dayLines[1], Ta(u"2024年06月 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30"));
  EXPECT_GT(text.indexOf(Ta(u"予想累計")), summary);
  EXPECT_EQ(text.count(Ta(u"予想累計")), 2);

  const QString csv = out.File(u"target.csv"_qs);
  p->ExportCSV(csv);
  const QStringList lines = FromCp932(ReadBytes(csv)).split(u"\r\n"_qs, Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 10);
  EXPECT_TRUE(lines[5].endsWith(Ta(u"\"288,000\",\"300,000\","))) << "the closed 30th is empty";
  EXPECT_TRUE(lines[0].startsWith(Ta(u"2024年06月,1,2,3"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[5].startsWith(Ta(u"累計目標,\"12,000\",\"24,000\",,\"36,000\""))) << lines[5].toStdString();
}

TEST_F(TargetAnalyze, TheTargetListOpensFromTheToolBar) {
  TFormTargetAnalyze* p = Show();
  p->ButtonMonthlyDataList->Click();
  EXPECT_TRUE(GetFormMonthlyDataList()->isVisible());
  GetFormMonthlyDataList()->hide();
}

// The walk over the days without the page: weights, no open day, no past day.
TEST(TargetAnalyzeDays, WeightsAndTheCasesWithoutOpenOrPastDays) {
  TShopDailyDataList days;
  days.Build(EncodeDate(2024, 6, 1), EncodeDate(2024, 6, 4));
  const double weights[] = {1, 3, 0, 1};
  for (int i = 0; i < 4; ++i) days.GetItem(i)->SalesWeight = weights[i];
  days.GetItem(2)->SetClosed(true);
  days.GetItem(0)->Result()->HasData = true;
  const auto value = [](const TShopDailyData*) { return Currency(5000); };
  TTargetAnalysis a = AnalyzeTargetDays(days, Currency(10000), value);
  EXPECT_EQ(a.Days[0].PlanShare, Currency(2000));
  EXPECT_EQ(a.Days[1].PlanShare, Currency(6000));
  EXPECT_EQ(a.Days[1].DailyTarget, Currency(3750)) << "5,000 missing, 3 of 4 weights left";
  EXPECT_EQ(a.Days[1].Forecast, Currency(15000)) << "weight 3 × 5,000 per weight";
  EXPECT_EQ(a.Days[3].Forecast, Currency(5000));
  EXPECT_EQ(a.ForecastSum, Currency(20000));
  EXPECT_EQ(a.Days[3].RunningTarget, Currency(10000));

  // No results: every day is coming and nothing is forecast (no weight gone by).
  days.GetItem(0)->Result()->HasData = false;
  a = AnalyzeTargetDays(days, Currency(10000), value);
  EXPECT_EQ(a.PastDays, 0);
  EXPECT_EQ(a.ComingDays, 3);
  for (const TTargetDayFigures& f : a.Days) EXPECT_FALSE(f.HasForecast);
  EXPECT_EQ(a.Days[0].DailyTarget, Currency(2000));

  // No open day: no target anywhere.
  for (TShopDailyData* d : days) d->SetClosed(true);
  a = AnalyzeTargetDays(days, Currency(10000), value);
  for (const TTargetDayFigures& f : a.Days) {
    EXPECT_TRUE(f.Skipped);
    EXPECT_EQ(f.RunningTarget, Currency());
  }
  EXPECT_EQ(a.TargetPoints.size(), 4);
}

TEST(TargetAnalyzeDays, AmountTexts) {
  const struct {
    Currency Value;
    bool Sign;
    const char* Text;
  } cases[] = {{Currency(), false, "-"}, {Currency(), true, "-"}, {Currency(1234), false, "1,234"},
               {Currency(1234), true, "+1,234"}, {Currency(-1234), true, "-1,234"}, {Currency(-1234), false, "-1,234"}};
  for (const auto& c : cases) EXPECT_EQ(FormatTargetAmount(c.Value, c.Sign), QString::fromUtf8(c.Text)) << c.Text;
}
