// The comparisons with the partner organisation's averages offscreen on a real data folder:
// the national average page, the customer-count and the spend-per-customer analyses.
//
// May 2024 at shop 3 (location 2): four slips (a new customer by 広告, colour, 6,000; a
// returning customer by 紹介, cut and colour, 3,000; a fixed customer of an unknown reason with
// goods 1,000; a new customer by 広告, colour, 3,000), two staff members in the day record, two
// technique approaches; shop 4 one slip that the shop's figures leave out. January's visits
// (four months before May) with their slips give the return rates; August and September have
// no slips, September an averages row, October none.

#include "scores/team/GVXTestFolder.h"

#include "core/model/MenuClasses.h"
#include "platform/rtl/Cp932.h"
#include "reports/VesmarReturnRateDm.h"
#include "scores/model/QaScoreClasses.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXGatheringAnalyzeFm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "scores/team/VesmarGVXSalesAnalyzeFm.h"
#include "scores/team/VesmarNationalAverageFm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QChartView>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPieSeries>
#include <QPlainTextEdit>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using namespace vesmar::test;

namespace {

TDateTime AvMay(int day) { return EncodeDate(2024, 5, day); }

class GVXAverages : public ::testing::Test {
 protected:
  GVXAverages() {
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    LocationList->AddItem(TNumberedObject::NewWithID(2, QStringLiteral("郊外")).release(), false);
    Shop3 = F.Folder.AddShop(3, QStringLiteral("本店"));
    Shop3->Location = LocationList->FindByID(2);
    Shop4 = F.Folder.AddShop(4, QStringLiteral("支店"));
    CurrentShop = Shop3;
    for (auto [id, caption] : {std::pair{1, "カット"}, {2, "カラー"}, {3, "パーマ"}})
      TechLargeCategoryList->AddItem(TVesmarLargeCategory::NewWithID(id, QString::fromUtf8(caption)).release(), false);
    Environment->ApplicationKinds = TIntSet{akFront, akGVX};

    F.Slip(3, 1, AvMay(2), {{"TechCount", 1}, {"TechSalesWithoutTax", 6000}, {"TotalSalesWithoutTax", 6000},
                          {"CustomerTypeID", 1}, {"ReasonID", 1}, {"GenerationID", 1}, {"LargeTechCategory_02", 1}});
    F.Slip(3, 2, AvMay(3), {{"TechCount", 1}, {"TechSalesWithoutTax", 3000}, {"TotalSalesWithoutTax", 3000},
                          {"CustomerTypeID", 2}, {"ReasonID", 2}, {"GenerationID", 2}, {"LargeTechCategory_01", 1},
                          {"LargeTechCategory_02", 1}});
    F.Slip(3, 3, AvMay(3), {{"TechCount", 0}, {"ItemSalesWithoutTax", 1000}, {"TotalSalesWithoutTax", 1000},
                          {"CustomerTypeID", 3}, {"ReasonID", 9}, {"GenerationID", 0}});
    F.Slip(3, 4, AvMay(9), {{"TechCount", 1}, {"TechSalesWithoutTax", 3000}, {"TotalSalesWithoutTax", 3000},
                          {"CustomerTypeID", 1}, {"ReasonID", 1}, {"GenerationID", 1}, {"LargeTechCategory_02", 1}});
    F.Slip(4, 1, AvMay(5), {{"TechCount", 1}, {"TechSalesWithoutTax", 99000}, {"TotalSalesWithoutTax", 99000},
                          {"CustomerTypeID", 1}, {"ReasonID", 2}, {"GenerationID", 2}, {"LargeTechCategory_01", 1}});
    F.Insert("D_Visit", {{"ShopID", 3}, {"Date", AvMay(2)}, {"VisitTypeID", 1}, {"Count_Staff", 2}});
    for (auto [type, category, count, sales] : {std::tuple{0, 10, 2, 4000}, {0, 11, 1, 500}, {1, 10, 5, 9000}})
      F.Insert("Slip_Ap", {{"ShopID", 3}, {"Date", AvMay(2)}, {"ItemType", type}, {"CategoryID", category},
                           {"StaffID", 5}, {"ApCount", count}, {"ApSales", sales}});

    // January: c100 (shop 3, new, 広告, 10代, cut) back in February; c200 (shop 4, new, 広告,
    // 10代, colour) never back; c300 (shop 4, returning, 紹介, 20代, colour) back at shop 3 in
    // March; c400 (shop 3, fixed, 紹介, 20代, cut) back only after 223 days; c600 (no type,
    // the unlisted reason 9, a large category the list lacks) never back.
    int slip = 100;
    for (auto [shop, customer, type, reason, generation, large, day, back] :
         {std::tuple{3, 100, 1, 1, 1, 1, EncodeDate(2024, 1, 10), EncodeDate(2024, 2, 20)},
          {4, 200, 1, 1, 1, 2, EncodeDate(2024, 1, 15), 0.0},
          {4, 300, 2, 2, 2, 2, EncodeDate(2024, 1, 12), EncodeDate(2024, 3, 1)},
          {3, 400, 3, 2, 2, 1, EncodeDate(2024, 1, 20), EncodeDate(2024, 8, 30)},
          {3, 600, 0, 9, 0, 5, EncodeDate(2024, 1, 22), 0.0}}) {
      for (TDateTime date : {day, back}) {
        if (date <= 0) continue;
        const int at = date == day ? shop : 3;
        if (date == day) {
          F.Slip(at, slip, date, {{"CustomerTypeID", type}, {"ReasonID", reason}, {"GenerationID", generation}});
          F.Folder.Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_%1 = 1 WHERE ShopID = ? AND SlipID = ?")
                            .arg(large, 2, 10, QLatin1Char('0')),
                        {at, slip});
          JanuarySlip[customer] = slip;
        }
        F.Insert("Slip_V", {{"ShopID", at}, {"SlipID", slip++}, {"Date", date}, {"VisitTypeID", 1},
                            {"CustomerTypeID", type}, {"StaffID", 5}, {"CustomerShopID", 3}, {"CustomerID", customer},
                            {"IsClaim", 0}, {"IsShopCustomer", 0}});
      }
    }

    Average(5, 0, {{"PerHead_TechSales", 5000}, {"PerHead_Count", 2}, {"TechRate_Color", 78.125}, {"TechRate_Perm", 20},
                   {"Rate_Approach", 10}, {"Rate_ItemSales", 10}, {"Rate_NewCustomer", 40}, {"ReturnRate_New", 50},
                   {"ReturnRate_Ret", 80}, {"ReturnRate_Fix", 0}, {"ReturnRate_ALL", 45}, {"TechRate_Cut", 30}});
    Average(5, 2, {{"PerHead_TechSales", 5500}, {"PerHead_Count", 1.5}});
    Average(9, 0, {{"Rate_NewCustomer", 40}, {"ReturnRate_New", 50}, {"ReturnRate_Fix", 30}, {"TechRate_Color", 50},
                   {"TechRate_Perm", 20}, {"TechRate_Treatment", 10}});
  }
  ~GVXAverages() override {
    National.reset();
    Gathering.reset();
    Sales.reset();
    GVXPageHooks() = {};
    TechLargeCategoryList->Clear();
    LocationList->Clear();
  }
  void Average(int month, int location, TGVXRow values) const {
    F.Insert("Avg_National", {{"Year", 2024}, {"Month", month}, {"LocationID", location}});
    for (const auto& [column, value] : values)
      F.Folder.Exec(QStringLiteral("UPDATE Avg_National SET \"%1\" = ? WHERE Year = 2024 AND Month = ? AND LocationID = ?")
                        .arg(QString::fromLatin1(column)),
                    {value, month, location});
  }
  template <class T>
  T* Show(std::unique_ptr<T>& page, TShop* shop, int month = 5) {
    page = std::make_unique<T>();
    page->Init();
    page->SetShop(shop);
    page->SetMonth(2024, month);
    return page.get();
  }
  static void ExpectRows(const TStringGrid* g, const std::vector<QStringList>& rows) {
    ASSERT_EQ(g->RowCount(), static_cast<int>(rows.size())) << g->objectName().toStdString();
    for (int r = 0; r < g->RowCount(); ++r)
      EXPECT_EQ(g->Rows(r), rows[size_t(r)]) << g->objectName().toStdString() << " row " << r;
  }
  static QStringList Column(const TStringGrid* g, int col) {
    QStringList cells;
    for (int r = 0; r < g->RowCount(); ++r) cells << g->Cells(col, r);
    return cells;
  }
  static double SliceSum(const QPieSeries* s) { return s->sum(); }
  // The cell as the grid paints it.
  static QImage PaintCell(TStringGrid* g, int col, int row, QSize size = {60, 21}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    g->OnDrawCell(g, canvas, col, row, image.rect(), TGridDrawState());
    canvas.end();
    return image;
  }
  static QColor CellBack(TStringGrid* g, int col, int row) { return PaintCell(g, col, row).pixelColor(1, 1); }
  static QString PrintToText(TFormCustomTermAnalyze* page, const QString& pdf) {
    VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
    VesmarPrinterDevice().setOutputFileName(pdf);
    TVesmarPrintParam param;
    param.Orientation = page->PrintOrientation;
    page->PrintReport(nullptr, &param);
    VesmarPrinterDevice().setOutputFileName(QString());
    VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
    return QString::fromUtf8(RunProgram(u"pdftotext"_qs, {pdf, u"-"_qs}).Out);
  }
  // Every part somewhere in the text (pdftotext's reading order follows the page's columns).
  static void ExpectParts(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* part : parts) EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
  }
  // A CP932 file in the program folder.
  static void WriteProgramFile(const QString& name, const QString& text) {
    QFile f(Environment->ProgramDir + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(ToCp932(text));
  }

  FixedClock Clock{EncodeDateTime(2024, 10, 20, 9, 30, 0, 0)};
  TGVXTestFolder F;
  TScriptedDialogs Dialogs;
  TShop* Shop3 = nullptr;
  TShop* Shop4 = nullptr;
  std::map<int, int> JanuarySlip;  // customer → the slip of the January visit
  std::unique_ptr<TFormNationalAverage> National;
  std::unique_ptr<TFormGVXGatheringAnalyze> Gathering;
  std::unique_ptr<TFormGVXSalesAnalyze> Sales;
};

}  // namespace

// ---- the national average ----------------------------------------------------------------------

TEST(GVXNationalAverageRules, GradesAndTheWeakestFigure) {
  const struct {
    double Own, National;
    int Grade;
  } grades[] = {
      {60000, 50000, 1}, {59950, 50000, 2}, {115, 100, 2}, {114.9, 100, 3}, {110, 100, 3}, {109.9, 100, 4},
      {105, 100, 4},     {104.9, 100, 5},   {104, 100, 5}, {96, 100, 5},    {95.9, 100, 6}, {91, 100, 6},
      {90.9, 100, 7},    {86, 100, 7},      {85.9, 100, 8}, {76, 100, 8},   {75, 100, 9},   {-5, 100, 9},
      {100, 0, 0},       {100, -3, 0},      {0, 100, 9},
  };
  for (const auto& g : grades) EXPECT_EQ(GetGrade(g.Own, g.National), g.Grade) << g.Own << " / " << g.National;
  EXPECT_EQ(GradeWord(0), u"評価なし"_qs);
  EXPECT_EQ(GradeWord(1), u"かなり素晴らしい"_qs);
  EXPECT_EQ(GradeWord(5), u"普通"_qs);
  EXPECT_EQ(GradeWord(9), u"根本的に問題あり"_qs);
  EXPECT_EQ(NationalRatio(50, 0), -1);
  EXPECT_EQ(NationalRatio(-10, 100), -10);

  // Customers per staff member weaker only below spend per customer; a missing national
  // value (-1) never weaker.
  const struct {
    int R2, R3, W;
  } weakest[] = {
      {-1, 100, 1}, {-1, -1, 1}, {90, 89, 2}, {90, 90, 1}, {90, 91, 1}, {90, 0, 2}, {90, -1, 1}, {0, 0, 1},
  };
  for (const auto& w : weakest) EXPECT_EQ(WeakestFigure(w.R2, w.R3), w.W) << w.R2 << " " << w.R3;
}

TEST_F(GVXAverages, NationalAverageGradesTheShopsMonthAndPicksItsComment) {
  TempFolder comments;
  Environment->GVX.CommentPath = comments.Path();
  TFormNationalAverage* p = Show(National, Shop3);
  EXPECT_EQ(p->TermMode, 1);
  EXPECT_EQ(p->PrintOrientation, 1);
  EXPECT_EQ(p->Caption(), u"全国平均との比較"_qs);
  EXPECT_EQ(p->Title(), u"  2024年5月の本店"_qs);
  EXPECT_FALSE(p->ButtonExport->isVisibleTo(p));
  EXPECT_FALSE(p->Panel1->isVisibleTo(p));
  EXPECT_TRUE(p->MemoMsg->isReadOnly());

  // Technique sales 12,000 by two staff members on four slips; the approach and profit rates
  // have no own value: "-" and no grade, whatever the national value. 客単価 has no national
  // value: 評価なし.
  ExpectRows(p->GridData, {{"", "自店舗", "同立地平均", "全国平均", "評価"},
                           {"1人平均技術売上", "6,000", "5,500", "5,000", "かなり素晴らしい"},
                           {"1人平均客数", "2.0", "1.5", "2.0", "普通"},
                           {"客単価", "3,000", "0", "0", "評価なし"},
                           {"カラー率", "75.0%", ".0%", "78.1%", "普通"},
                           {"パーマ率", ".0%", ".0%", "20.0%", "根本的に問題あり"},
                           {"パーマ＆カラー率", ".0%", ".0%", ".0%", "評価なし"},
                           {"トリートメント率", ".0%", ".0%", ".0%", "評価なし"},
                           {"アプローチ率", "-", ".0%", "10.0%", "評価なし"},
                           {"店販売上率", "7.7%", ".0%", "10.0%", "問題あり"},
                           {"営業利益率", "-", ".0%", ".0%", "評価なし"}});
  EXPECT_TRUE(p->LabelNote->isVisibleTo(p));
  EXPECT_TRUE(p->LabelNote->text().contains(u"アプローチ率と営業利益率"_qs)) << p->LabelNote->text().toStdString();
  EXPECT_EQ(p->PanelGrid->height(), 21 * 12 + 16);
  // g 1; spend per customer without a national value keeps w at 1; no file for the pair.
  EXPECT_EQ(p->MemoMsg->toPlainText(),
            u"この評価（[1-1]）へのコメントはまだ用意されていません。\nコメントの文書「技術売上1-1.txt」をフォルダー「"_qs +
                QDir::toNativeSeparators(comments.Path()) + u"」に置くと、ここに表示されます。"_qs);
  EXPECT_EQ(p->LabelMsgInfo->text(), u"[1-1]"_qs);

  // Another national row: technique sales level (5), spend per customer 111 %, customers per
  // staff member 80 % and weaker (2); the national approach rate (10 %) against no own value
  // takes no part: the file 技術売上5-2.txt as it stands.
  F.Folder.Exec(u"UPDATE Avg_National SET PerHead_TechSales = 6000, SalesPerCustomer = 2700, PerHead_Count = 2.5 "
                "WHERE Month = 5 AND LocationID = 0"_qs);
  const QString comment = u"客数を増やしましょう。\n紹介カードを配りましょう。\n"_qs;
  {
    QFile f(comments.File(u"技術売上5-2.txt"_qs));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ToCp932(comment));
  }
  p->SetMonth(2024, 5);
  EXPECT_EQ(p->MemoMsg->toPlainText(), comment);
  EXPECT_EQ(p->LabelMsgInfo->text(), u"[5-2]"_qs);
  // Customers per staff member at 111 % too, as high as spend per customer: w stays 1.
  F.Folder.Exec(u"UPDATE Avg_National SET PerHead_Count = 1.8 WHERE Month = 5 AND LocationID = 0"_qs);
  p->SetMonth(2024, 5);
  EXPECT_EQ(p->LabelMsgInfo->text(), u"[5-1]"_qs);
  EXPECT_TRUE(p->MemoMsg->toPlainText().startsWith(u"この評価（[5-1]）へのコメントはまだ用意されていません。"_qs));
  EXPECT_TRUE(p->MemoMsg->toPlainText().contains(u"「技術売上5-1.txt」"_qs));
  F.Folder.Exec(u"UPDATE Avg_National SET PerHead_Count = 2.5 WHERE Month = 5 AND LocationID = 0"_qs);
  p->SetMonth(2024, 5);

  // A click on the header row leaves the current row; one on a data row takes it.
  p->resize(1200, 700);
  p->show();
  QCoreApplication::processEvents();
  ASSERT_EQ(p->GridData->Row(), 1);
  const QRect header = p->GridData->CellRect(2, 0), third = p->GridData->CellRect(2, 3);
  QTest::mouseClick(p->GridData->viewport(), Qt::LeftButton, {}, header.center());
  EXPECT_EQ(p->GridData->Row(), 1);
  QTest::mouseClick(p->GridData->viewport(), Qt::LeftButton, {}, third.center());
  EXPECT_EQ(p->GridData->Row(), 3);
  p->hide();

  // 全店合計: every shop's slips, location -1 (no area row).
  p->SetShop(nullptr);
  EXPECT_EQ(p->Title(), u"  2024年5月の全店合計"_qs);
  EXPECT_EQ(p->GridData->Rows(1), (QStringList{"1人平均技術売上", "55,500", "0", "6,000", "かなり素晴らしい"}));
  EXPECT_EQ(p->GridData->Cells(1, 3), u"22,200"_qs);
}

TEST_F(GVXAverages, NationalAveragePrintsTheGridWithItsGrades) {
  ASSERT_TRUE(HasProgram(u"pdftotext"_qs));
  TFormNationalAverage* p = Show(National, Shop3);
  TempFolder out;
  const QString text = PrintToText(p, out.File(u"national.pdf"_qs));
  for (const char* part : {"2024年5月の本店", "自店舗", "同立地平均", "全国平均", "評価", "1人平均技術売上", "6,000", "5,500",
                           "かなり素晴らしい", "店販売上率", "問題あり", "営業利益率"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
  // The action list waits for its hook, then opens with this page to return to.
  EXPECT_FALSE(p->ButtonActionList->isEnabled());
  QWidget* back = nullptr;
  GVXPageHooks().ShowActionList = [&](QWidget* b) { back = b; };
  p->RefreshPage();
  ASSERT_TRUE(p->ButtonActionList->isEnabled());
  p->ButtonActionList->Click();
  EXPECT_EQ(back, p);
}

TEST(GVXNationalAverageRules, GradeColoursAndFaces) {
  const struct {
    int Grade;
    TColor Font;
  } fonts[] = {{0, 0x808080}, {1, 0xFF0000}, {3, 0xFF0000}, {4, clBlack}, {6, clBlack}, {7, 0x0000FF}, {9, 0x0000FF}};
  for (const auto& f : fonts) EXPECT_EQ(GradeFontColor(f.Grade), f.Font) << f.Grade;
}

TEST_F(GVXAverages, NationalAverageCellsOnScreenAndOnPaper) {
  TFormNationalAverage* p = Show(National, Shop3);
  ASSERT_EQ(p->Faces.size(), 9);
  for (int grade = 1; grade <= 9; ++grade) {
    const QImage face = p->Faces[grade - 1].toImage();
    EXPECT_EQ(face.size(), QSize(19, 19));
    // The face's colour beside the eyes: blue for the good grades, yellow, red for the bad.
    const QColor c = face.pixelColor(9, 3);
    const char* kind = grade <= 3 ? "blue" : grade <= 6 ? "yellow" : "red";
    if (grade <= 3)
      EXPECT_TRUE(c.blue() > c.red()) << grade << " " << kind;
    else if (grade <= 6)
      EXPECT_TRUE(c.green() > 200 && c.red() > 200) << grade << " " << kind;
    else
      EXPECT_TRUE(c.red() > 200 && c.green() < 200) << grade << " " << kind;
  }
  // On screen: the header, the current row in every column, captions, data.
  TStringGrid* g = p->GridData;
  ASSERT_EQ(g->Row(), 1);
  const struct {
    int Col, Row;
    TColor Back;
  } cells[] = {{0, 0, clGridHeader}, {4, 0, clGridHeader}, {0, 1, clGridCurrentRow}, {3, 1, clGridCurrentRow},
               {0, 2, clGridRowLabel}, {2, 2, clWhite}, {4, 2, clWhite}};
  for (const auto& c : cells) EXPECT_EQ(CellBack(g, c.Col, c.Row), ToQColor(c.Back)) << c.Col << "," << c.Row;
  // The grade column: the face 2 right and 1 below the cell's corner (grade 5 on row 2), none
  // for grade 0 (row 3); the word in the grade's colour.
  const QImage graded = PaintCell(g, 4, 2, {240, 21}), none = PaintCell(g, 4, 3, {240, 21});
  EXPECT_EQ(graded.pixelColor(11, 0), QColor(Qt::white)) << "the row above the face";
  EXPECT_NE(graded.pixelColor(11, 2), QColor(Qt::white)) << "the face's rim";
  EXPECT_EQ(graded.pixelColor(11, 1 + 9), p->Faces[4].toImage().pixelColor(9, 9));
  EXPECT_EQ(none.pixelColor(11, 10), QColor(Qt::white));
  const auto hasInk = [](const QImage& image, const std::function<bool(QColor)>& ink) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 26; x < image.width(); ++x)
        if (ink(image.pixelColor(x, y))) return true;
    return false;
  };
  EXPECT_TRUE(hasInk(none, [](QColor c) { return c.red() < 200 && std::abs(c.red() - c.blue()) < 8 && std::abs(c.red() - c.green()) < 8; }))
      << "評価なし in grey";
  const QImage worst = PaintCell(g, 4, 5, {240, 21});  // パーマ率: grade 9
  EXPECT_TRUE(hasInk(worst, [](QColor c) { return c.red() > 150 && c.blue() < 100 && c.green() < 100; })) << "red";
  EXPECT_FALSE(hasInk(worst, [](QColor c) { return c.blue() > 150 && c.red() < 100; }));

  // On paper: no current row; the grade column indented with its face, the others padded as usual.
  QImage paper(240, 21, QImage::Format_RGB32);
  paper.fill(Qt::black);
  QPainter canvas(&paper);
  TCellParam param;
  param.Rect = paper.rect();
  p->PrintCellStyle(canvas, 1, 1, param);
  EXPECT_EQ(ToQColor(param.Color), QColor(Qt::white)) << "the current row is not highlighted";
  EXPECT_EQ(param.HorzAlign, 2);
  EXPECT_EQ(param.MarginX, 2);
  EXPECT_EQ(param.BrushStyle, Qt::SolidPattern);
  param.Reset();
  param.Rect = paper.rect();
  p->PrintCellStyle(canvas, 0, 0, param);
  EXPECT_EQ(ToQColor(param.Color), ToQColor(clGridHeader));
  EXPECT_EQ(param.HorzAlign, 1);
  param.Reset();
  param.Rect = paper.rect();
  p->PrintCellStyle(canvas, 4, 5, param);
  EXPECT_EQ(param.MarginX, 26);
  EXPECT_EQ(param.HorzAlign, 0);
  EXPECT_EQ(param.BrushStyle, Qt::NoBrush);
  EXPECT_EQ(canvas.pen().color(), QColor(255, 0, 0));
  canvas.end();
  EXPECT_EQ(paper.pixelColor(11, 1 + 9), p->Faces[8].toImage().pixelColor(9, 9)) << "the face on paper";
  EXPECT_EQ(paper.pixelColor(11, 0), QColor(Qt::white));
  // The first and the last grade have their faces too, on screen and on paper: the best
  // (row 1), the middle (row 2) and the worst (row 5).
  for (const auto& [row, grade] : {std::pair{1, 1}, std::pair{2, 5}, std::pair{5, 9}}) {
    const QColor face = p->Faces[grade - 1].toImage().pixelColor(9, 9);
    EXPECT_EQ(PaintCell(g, 4, row, {240, 21}).pixelColor(11, 1 + 9), face) << "grade " << grade << " on screen";
    QImage sheet(240, 21, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter drawing(&sheet);
    TCellParam cell;
    cell.Rect = sheet.rect();
    p->PrintCellStyle(drawing, 4, row, cell);
    drawing.end();
    EXPECT_EQ(sheet.pixelColor(11, 1 + 9), face) << "grade " << grade << " on paper";
  }
  // The grade column's heading prints as a heading: no face, no indent.
  QImage heading(240, 21, QImage::Format_RGB32);
  heading.fill(Qt::black);
  QPainter headingCanvas(&heading);
  TCellParam head;
  head.Rect = heading.rect();
  p->PrintCellStyle(headingCanvas, 4, 0, head);
  headingCanvas.end();
  EXPECT_NE(head.MarginX, 26);
  EXPECT_EQ(head.BrushStyle, Qt::SolidPattern);
  EXPECT_EQ(ToQColor(head.Color), ToQColor(clGridHeader));
}

// ---- the customer-count analysis ---------------------------------------------------------------

TEST_F(GVXAverages, GatheringRatesReasonsTechniquesAndAdvice) {
  WriteProgramFile(u"Msg_Gathering.ini"_qs,
                   u"[ReturnRate]\r\n011=新規動員は平均以上。再来は平均並み。\r\n"
                   "[Reason_1]\r\n0=広告その一。\r\n1=広告その二。\r\n2=広告その三。\r\n"
                   "[Reason_-1]\r\n0=来店動機の入力を。\r\n"
                   "[Tech_1]\r\n0=カットが強み。\r\n1=カットの次回予約を。\r\n"_qs);
  TFormGVXGatheringAnalyze* p = nullptr;
  {
    // The chance pick seeded: the page's picks and the expected ones come from one sequence.
    QRandomGenerator seeded(20240501);
    auto pageRandom = std::make_shared<QRandomGenerator>(seeded);
    Gathering = std::make_unique<TFormGVXGatheringAnalyze>();
    Gathering->Init();
    Gathering->SetShop(Shop3);
    Gathering->AdvicePick = [pageRandom](int n) { return static_cast<int>(pageRandom->bounded(n)); };
    const int builds = GetDModuleReturnRate()->ChainBuilds();
    Gathering->SetMonth(2024, 5);
    EXPECT_EQ(GetDModuleReturnRate()->ChainBuilds(), builds + 1)
        << "the rates, the reasons and the techniques count over one gathering of the return month";
    p = Gathering.get();
    const int reason = static_cast<int>(seeded.bounded(3)), tech = static_cast<int>(seeded.bounded(2));
    const QString reasonText = QStringList{u"広告その一。"_qs, u"広告その二。"_qs, u"広告その三。"_qs}[reason];
    const QString techText = QStringList{u"カットが強み。"_qs, u"カットの次回予約を。"_qs}[tech];
    // Codes: new-customer rate 50 % against 40 (0), new return rate 50 against 50 (1), fixed
    // return rate against no average (-1 → 1).
    EXPECT_EQ(p->MemoMsg->toPlainText(), u"\n新規動員は平均以上。\n再来は平均並み。\n\n\n"_qs + reasonText + u"\n\n\n"_qs +
                                              techText + u"\n"_qs);
  }
  EXPECT_EQ(p->TermMode, 1);
  EXPECT_EQ(p->PrintOrientation, 0);
  EXPECT_EQ(p->Caption(), u"客数分析"_qs);
  EXPECT_EQ(p->objectName(), u"FormGVXGatheringAnalyze"_qs);
  EXPECT_FALSE(p->CBoxAnimateGraph->isChecked());
  EXPECT_TRUE(p->MemoMsg->isReadOnly());
  // The table style without a total-row colour; the customer-type pie half its panel less 2.
  for (TStringGrid* g : {p->GridRate, p->GridReason, p->GridTechGeneration}) {
    EXPECT_EQ(CellBack(g, 1, 0), ToQColor(clGridHeaderLight)) << g->objectName().toStdString();
    EXPECT_EQ(CellBack(g, 0, 1), ToQColor(clGridRowLabel)) << g->objectName().toStdString();
    EXPECT_EQ(CellBack(g, 0, g->RowCount() - 1), ToQColor(clGridRowLabel)) << g->objectName().toStdString();
    EXPECT_EQ(CellBack(g, 1, 1), QColor(Qt::white)) << g->objectName().toStdString();
  }
  p->resize(1300, 700);
  p->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(p->ChartCustomerType->width(), p->PanelChart->width() / 2 - 2);
  p->hide();

  // January over both shops; the new-customer rate is May's at shop 3 (two of four).
  ExpectRows(p->GridRate, {{"", "平均", "自店"},
                           {"新規動員率", "40.0%", "50.0%"},
                           {"新規再来率", "50.0%", "50.0%"},
                           {"再来固定率", "80.0%", "100.0%"},
                           {"固定再来率", "0.0%", "0.0%"},
                           {"総再来率", "45.0%", "50.0%"}});
  // Reason 9 is not listed: its May slip counts as 未入力, its January return rate gets a row.
  ExpectRows(p->GridReason, {{"", "人数", "再来率"}, {"広告", "2", "50.0%"}, {"紹介", "1", "50.0%"}, {"（未入力）", "1", ""},
                             {"9", "", "0.0%"}});
  EXPECT_EQ(p->MainReasonID, 1) << "広告 has the most";
  ExpectRows(p->GridTechGeneration, {{"", "不明", "10代", "20代"},
                                     {"カット", "", "100.0%", "0.0%"},
                                     {"カラー", "", "0.0%", "100.0%"},
                                     {"パーマ", "", "", ""}});
  EXPECT_EQ(p->BestTechID, 1) << "カット and カラー both 50 %: the lower ID";
  ASSERT_EQ(p->Series1->count(), 3);
  EXPECT_EQ(p->Series1->slices()[0]->label(), u"新規客"_qs);
  EXPECT_EQ(p->Series1->slices()[0]->value(), 2);
  EXPECT_EQ(p->Series1->slices()[1]->value(), 1);
  EXPECT_EQ(p->Series1->slices()[2]->value(), 1);
  EXPECT_EQ(p->Series1->slices()[0]->color(), QColor(0, 0, 255));
  EXPECT_EQ(p->Series1->slices()[1]->color(), QColor(255, 255, 0));
  EXPECT_EQ(p->Series1->slices()[2]->color(), QColor(0, 128, 0));
  ASSERT_EQ(p->PieSeries1->count(), 3);
  EXPECT_EQ(p->PieSeries1->slices()[1]->label(), u"10代"_qs);
  EXPECT_EQ(p->PieSeries1->slices()[1]->value(), 2);
  EXPECT_EQ(p->PieSeries1->slices()[0]->value(), 1);

  // The return rates ignore the selected shop: shop 4 shows the same January.
  const QStringList january = Column(p->GridRate, 2).mid(2);
  p->SetShop(Shop4);
  EXPECT_EQ(Column(p->GridRate, 2).mid(2), january);
  EXPECT_EQ(p->GridRate->Cells(2, 1), u"100.0%"_qs) << "shop 4's one May slip is a new customer";
  EXPECT_EQ(p->MainReasonID, 2);

  // The best technique: c100 moved to perm makes it 3 (100 %), then to a category outside
  // 1-3 leaves colour's 50 % ahead of cut's 0 %.
  const struct {
    const char* Column;
    int Best;
  } moves[] = {{"LargeTechCategory_03", 3}, {"LargeTechCategory_12", 2}};
  for (const auto& m : moves) {
    F.Folder.Exec(QStringLiteral("UPDATE Slip_R SET LargeTechCategory_01 = 0, LargeTechCategory_03 = 0, %1 = 1 "
                                 "WHERE ShopID = 3 AND SlipID = ?")
                      .arg(QString::fromLatin1(m.Column)),
                  {JanuarySlip[100]});
    p->SetMonth(2024, 5);
    EXPECT_EQ(p->BestTechID, m.Best) << m.Column;
  }
}

TEST_F(GVXAverages, GatheringMonthWithoutSlipsAndWithoutAverages) {
  WriteProgramFile(u"Msg_Gathering.ini"_qs, u"[ReturnRate]\r\n222=全部平均以下。\r\n111=全部平均並み。\r\n"
                                            "[Reason_-1]\r\n0=来店動機の入力を。\r\n[Tech_1]\r\n"_qs);
  // September: no slips (nor any in May, its return-rate month), averages stored.
  TFormGVXGatheringAnalyze* p = Show(Gathering, Shop3, 9);
  ExpectRows(p->GridRate, {{"", "平均", "自店"},
                           {"新規動員率", "40.0%", "-"},
                           {"新規再来率", "50.0%", ""},
                           {"再来固定率", "0.0%", ""},
                           {"固定再来率", "30.0%", ""},
                           {"総再来率", "0.0%", ""}});
  EXPECT_EQ(SliceSum(p->Series1), 0);
  EXPECT_EQ(SliceSum(p->PieSeries1), 0);
  EXPECT_EQ(p->MainReasonID, -1);
  EXPECT_EQ(p->MemoMsg->toPlainText(), u"\n全部平均以下。\n\n\n来店動機の入力を。\n\n\n"_qs) << "codes 222, Reason_-1, an empty Tech_1";

  // October has no averages row: none shown or compared (not September's), codes 111.
  p->SetMonth(2024, 10);
  EXPECT_EQ(Column(p->GridRate, 1).mid(1), (QStringList{"0.0%", "0.0%", "0.0%", "0.0%", "0.0%"}));
  EXPECT_TRUE(p->MemoMsg->toPlainText().startsWith(u"\n全部平均並み。\n"_qs)) << p->MemoMsg->toPlainText().toStdString();
}

// ---- the spend-per-customer analysis -----------------------------------------------------------

TEST_F(GVXAverages, SalesTechniqueKindsApproachesAndAdvice) {
  WriteProgramFile(u"Msg_Sales.ini"_qs, u"[TechRate]\r\n121=カラーは平均並み。パーマを勧めましょう。\r\n222=全部平均以下。\r\n"_qs);
  TFormGVXSalesAnalyze* p = Show(Sales, Shop3);
  EXPECT_EQ(p->Caption(), u"客単価分析"_qs);
  EXPECT_EQ(p->objectName(), u"FormGVXSalesAnalyze"_qs);
  EXPECT_EQ(p->PrintOrientation, 0);
  EXPECT_EQ(p->TaxType, 0);
  EXPECT_FALSE(p->PanelTax->isVisibleTo(p));
  for (const QPieSlice* slice : p->Series1->slices()) EXPECT_FALSE(slice->isLabelVisible()) << "marks hidden";
  for (TStringGrid* g : {p->GridTech, p->GridAP}) {
    EXPECT_EQ(CellBack(g, 2, 0), ToQColor(clGridHeaderLight)) << g->objectName().toStdString();
    EXPECT_EQ(CellBack(g, 0, g->RowCount() - 1), ToQColor(clGridRowLabel)) << g->objectName().toStdString();
    EXPECT_EQ(CellBack(g, 1, 1), QColor(Qt::white)) << g->objectName().toStdString();
  }
  // Four customers; 総客 is the month's four, not the three of the rows.
  ExpectRows(p->GridTech, {{"", "人数", "売上", "自店比率", "平均比率"},
                           {"カット客", "0", "0", "0.0%", "30.0%"},
                           {"カラー客", "3", "12,000", "75.0%", "78.1%"},
                           {"パーマ客", "0", "0", "0.0%", "20.0%"},
                           {"パーマ＆カラー客", "0", "0", "0.0%", "0.0%"},
                           {"トリートメント客", "0", "0", "0.0%", "0.0%"},
                           {"総客", "4", "12,000", "", ""}});
  ASSERT_EQ(p->Series1->count(), 6);
  EXPECT_EQ(p->Series1->slices()[5]->label(), u"その他"_qs);
  EXPECT_EQ(p->Series1->slices()[5]->value(), 1);
  ExpectRows(p->GridAP, {{"", "件数", "金額"}, {"カット", "2", "4,000"}, {"カラー", "1", "500"}, {"合計", "3", "4,500"}});
  // Colour 75 % is exactly 96 % of 78.125 (1), perm below (2), no treatment average (1).
  EXPECT_EQ(p->AdviceKey, u"121"_qs);
  EXPECT_EQ(p->MemoMsg->toPlainText(), u"\nカラーは平均並み。\n\nパーマを勧めましょう。\n\n"_qs);

  // Shop 4: one customer, a share of 100 %.
  p->SetShop(Shop4);
  EXPECT_EQ(p->GridTech->Rows(1), (QStringList{"カット客", "1", "99,000", "100.0%", "30.0%"}));
  for (const QPieSlice* slice : p->Series1->slices()) EXPECT_FALSE(slice->isLabelVisible()) << "marks hidden after a load";
  p->SetShop(Shop3);

  // September: no customers, averages stored: shares "-", その他 0, every code 2.
  p->SetMonth(2024, 9);
  EXPECT_EQ(Column(p->GridTech, 3).mid(1, 5), (QStringList{"-", "-", "-", "-", "-"}));
  EXPECT_EQ(p->GridTech->Rows(6), (QStringList{"総客", "0", "0", "", ""}));
  EXPECT_EQ(p->Series1->slices()[5]->value(), 0);
  EXPECT_EQ(p->AdviceKey, u"222"_qs);
  EXPECT_EQ(p->MemoMsg->toPlainText(), u"\n全部平均以下。\n\n"_qs);
  // October: no averages row, so none of September's: codes 111, no text.
  p->SetMonth(2024, 10);
  EXPECT_EQ(Column(p->GridTech, 4).mid(1, 5), (QStringList{"0.0%", "0.0%", "0.0%", "0.0%", "0.0%"}));
  EXPECT_EQ(p->AdviceKey, u"111"_qs);
  EXPECT_EQ(p->MemoMsg->toPlainText(), u"\n"_qs);
}

// A slip counted in two kinds (colour and treatment) makes その他 negative: no slice (Qt
// would draw its amount as a positive one).
TEST_F(GVXAverages, SalesOtherSliceCanBeNegative) {
  F.Folder.Exec(u"UPDATE Slip_R SET LargeTechCategory_04 = 1 WHERE ShopID = 3 AND SlipID IN (1, 2)"_qs);
  TFormGVXSalesAnalyze* p = Show(Sales, Shop3);
  EXPECT_EQ(p->GridTech->Rows(5), (QStringList{"トリートメント客", "2", "9,000", "50.0%", "0.0%"}));
  EXPECT_EQ(p->OtherCustomers, -1);
  EXPECT_EQ(p->Series1->slices()[5]->value(), 0);
}

// ---- shared: turning pies, print ---------------------------------------------------------------

TEST_F(GVXAverages, PiesTurnOnlyWhileCheckedAndActive) {
  TFormGVXGatheringAnalyze* g = Show(Gathering, Shop3);
  TFormGVXSalesAnalyze* s = Show(Sales, Shop3);
  struct TCase {
    TFormCustomChild* Page;
    QCheckBox* Box;
    TGVXPieRotator* Timer;
    QList<QPieSeries*> Series;
  } cases[] = {{g, g->CBoxAnimateGraph, g->Timer1, {g->Series1, g->PieSeries1}}, {s, s->CBoxAnimateGraph, s->Timer1, {s->Series1}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page->objectName().toStdString());
    c.Page->FormActivate();
    EXPECT_FALSE(c.Timer->Running()) << "unchecked";
    c.Page->FormDeactivate();
    c.Page->FormActivate();
    EXPECT_FALSE(c.Timer->Running()) << "unchecked, activated again";
    c.Box->click();
    EXPECT_TRUE(c.Timer->Running());
    c.Page->FormDeactivate();
    EXPECT_FALSE(c.Timer->Running()) << "inactive";
    c.Page->FormActivate();
    EXPECT_TRUE(c.Timer->Running());
    const qreal before = c.Series.first()->pieStartAngle();
    c.Timer->Tick();
    for (QPieSeries* series : c.Series) EXPECT_DOUBLE_EQ(series->pieStartAngle(), std::fmod(before + 1, 360.0));
    c.Box->click();
    EXPECT_FALSE(c.Timer->Running());
  }
}

TEST_F(GVXAverages, AnalysesPrintTheirGridsPiesAndAdvice) {
  ASSERT_TRUE(HasProgram(u"pdftotext"_qs));
  WriteProgramFile(u"Msg_Gathering.ini"_qs, u"[ReturnRate]\r\n011=新規動員は平均以上。\r\n"_qs);
  WriteProgramFile(u"Msg_Sales.ini"_qs, u"[TechRate]\r\n121=カラーは平均並み。\r\n"_qs);
  TempFolder out;
  const QString gathering = PrintToText(Show(Gathering, Shop3), out.File(u"gathering.pdf"_qs));
  ExpectParts(gathering, {"新規動員率と再来率", "総再来率", "来店動機別客数と再来率", "（未入力）", "技術・年代別再来率", "パーマ",
                            "新規動員は平均以上。"});
  EXPECT_TRUE(gathering.contains(u"顧客の比率"_qs) && gathering.contains(u"年代の比率"_qs)) << gathering.toStdString();
  EXPECT_TRUE(gathering.contains(u"新規客"_qs) && gathering.contains(u"20代"_qs)) << "the pies' labels";
  const QString sales = PrintToText(Show(Sales, Shop3), out.File(u"sales.pdf"_qs));
  ExpectParts(sales, {"技術分類別売上", "カラー客", "総客", "技術アプローチ", "合計", "カラーは平均並み。"});
  EXPECT_TRUE(sales.contains(u"その他"_qs)) << "the pie's labels: " << sales.toStdString();
}

// The pies label a slice of 5 % or more beside it; a narrower one is named by the legend only
// (side by side their labels were drawn over each other). A slice added later makes an
// earlier one narrower.
TEST(GVXPieSlices, OnlySlicesOfFivePercentOrMoreShowTheirLabel) {
  QPieSeries series;
  AddGVXPieSlice(&series, 10, u"10代"_qs);
  EXPECT_TRUE(series.slices()[0]->isLabelVisible()) << "alone, the whole pie";
  AddGVXPieSlice(&series, 9, u"10歳以下"_qs);
  AddGVXPieSlice(&series, 181, u"20代"_qs);
  QStringList labelled;
  for (const QPieSlice* slice : series.slices())
    if (slice->isLabelVisible()) labelled << slice->label();
  EXPECT_EQ(labelled, (QStringList{u"10代"_qs, u"20代"_qs})) << "5 % labelled, 4.5 % not";
}
