// The team monthly report offscreen on a real data folder. May 2024 at shop 3: three slips (the
// 2nd: a new customer by 広告, colour, technique 6,000 and goods 1,500, introduced by 山田 花子;
// the 3rd: a returning customer by 紹介, cut, 3,000; a fixed customer of an unknown reason with
// goods 1,000) and a slip of shop 4 that the shop's report leaves out; two goods, the
// approaches of 山田 花子 and 佐藤 次郎, technique lines of the treatment category, the daily
// values of 山田 花子 and of 鈴木 三郎 (who sold nothing) and one of an item the list lacks.
// January's visits at shops 3 and 4 give the return rates of the report month (four months
// before). June: twelve goods and a slip without sales; July: nothing at all.

#include "scores/team/GVXTestFolder.h"

#include "core/model/VesmarValueItems.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXDm.h"
#include "scores/team/VesmarGVXMonthlyReportFm.h"
#include "scores/team/VesmarGVXReportTools.h"
#include "scores/team/VesmarGVXTargetEditorFm.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

TDateTime May(int day) { return EncodeDate(2024, 5, day); }

class GVXMonthlyReport : public ::testing::Test {
 protected:
  GVXMonthlyReport() {
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    CurrentShop = F.Folder.AddShop(3, QStringLiteral("本店"));
    F.Folder.AddShop(4, QStringLiteral("支店"));
    for (auto [id, family, first] : {std::tuple{5, "山田", "花子"}, {6, "佐藤", "次郎"}, {7, "鈴木", "三郎"}}) {
      TStaff* s = F.Folder.AddStaff(id, QString::fromUtf8(family));
      s->FirstName = QString::fromUtf8(first);
      s->SetShop(CurrentShop);
    }
    TechCategoryList->AddItem(TVesmarCategory::NewWithID(7, QStringLiteral("髪質改善")).release(), false);
    ItemMenuList->AddItem(TVesmarMenuItem::NewWithID(501, QStringLiteral("ヘアオイル")).release(), false);
    for (auto [id, caption] : {std::pair{1, "リーフ配布"}, {2, "声かけ"}}) {
      auto item = TVesmarValueItem::New();
      item->SetID(id);
      item->SetCaption(QString::fromUtf8(caption));
      item->DataType = vtInteger;
      TVesmarValueItem* raw = item.release();
      AllValueItems->AddItem(raw, false);
      ValueItems->AddItem(raw, false);
    }
    Environment->ApplicationKinds = TIntSet{akFront, akGVX};

    F.Slip(3, 1, May(2), {{"TechCount", 1}, {"TechSalesWithoutTax", 6000}, {"ItemSalesWithoutTax", 1500},
                          {"TotalSalesWithoutTax", 7500}, {"CustomerTypeID", 1}, {"ReasonID", 1},
                          {"IntroducedStaffID", 5}, {"LargeTechCategory_02", 1}});
    F.Slip(3, 2, May(3), {{"TechCount", 1}, {"TechSalesWithoutTax", 3000}, {"TotalSalesWithoutTax", 3000},
                          {"CustomerTypeID", 2}, {"ReasonID", 2}, {"LargeTechCategory_01", 1}});
    F.Slip(3, 3, May(3), {{"TechCount", 0}, {"ItemSalesWithoutTax", 1000}, {"TotalSalesWithoutTax", 1000},
                          {"CustomerTypeID", 3}, {"ReasonID", 9}});
    F.Slip(4, 1, May(5), {{"TechCount", 1}, {"TechSalesWithoutTax", 99000}, {"TotalSalesWithoutTax", 99000},
                          {"CustomerTypeID", 1}, {"ReasonID", 1}, {"IntroducedStaffID", 6}});
    for (auto [no, item, staff, count, sales] : {std::tuple{1, 500, 5, 2, 1000}, {2, 501, 7, 1, 500}})
      F.Insert("Slip_I", {{"ShopID", 3}, {"SlipID", 1}, {"No", no}, {"Date", May(2)}, {"ItemID", item},
                          {"StaffID", staff}, {"Count", count}, {"SalesWithoutTax", sales}});
    for (auto [staff, type, count, sales] : {std::tuple{5, 0, 2, 4000}, {5, 1, 1, 1500}, {6, 0, 1, 500}})
      F.Insert("Slip_Ap", {{"ShopID", 3}, {"Date", May(2)}, {"ItemType", type}, {"StaffID", staff}, {"ApCount", count},
                           {"ApSales", sales}});
    for (auto [no, sales] : {std::pair{1, 1000}, {2, 500}})
      F.Insert("Slip_T", {{"ShopID", 3}, {"SlipID", 1}, {"No", no}, {"Date", May(2)}, {"CategoryID", 7},
                          {"SalesWithoutTax", sales}});
    for (auto [day, staff, item, value] : {std::tuple{2, 5, 1, 10}, {3, 5, 1, 5}, {2, 7, 1, 3}, {3, 7, 2, 4}, {2, 5, 99, 50}})
      F.Insert("D_Staff_V", {{"ShopID", 3}, {"Date", May(day)}, {"StaffID", staff}, {"ItemID", item}, {"Value_Integer", value}});

    // January: new customers 100 (back in February) and 200 (shop 4, never back), returning
    // customer 300 (shop 4, back at shop 3 in March), fixed customer 400 (back after 223 days),
// customer 500 without a customer type (counted nowhere).
    int slip = 100;
    for (auto [shop, customer, type, day, back] :
         {std::tuple{3, 100, 1, EncodeDate(2024, 1, 10), EncodeDate(2024, 2, 20)},
          {4, 200, 1, EncodeDate(2024, 1, 15), 0.0},
          {4, 300, 2, EncodeDate(2024, 1, 12), EncodeDate(2024, 3, 1)},
          {3, 400, 3, EncodeDate(2024, 1, 20), EncodeDate(2024, 8, 30)},
          {3, 500, 0, EncodeDate(2024, 1, 25), 0.0}})
      for (TDateTime date : {day, back})
        if (date > 0)
          F.Insert("Slip_V", {{"ShopID", date == day ? shop : 3}, {"SlipID", slip++}, {"Date", date}, {"VisitTypeID", 1},
                              {"CustomerTypeID", type}, {"StaffID", 5}, {"CustomerShopID", 3}, {"CustomerID", customer},
                              {"IsClaim", 0}, {"IsShopCustomer", 0}});

    // June: twelve goods, item 600 + k sold k + 1 times; one slip without any sales.
    for (int k = 0; k < 12; ++k)
      F.Insert("Slip_I", {{"ShopID", 3}, {"SlipID", 50}, {"No", k + 1}, {"Date", EncodeDate(2024, 6, 4)}, {"ItemID", 600 + k},
                          {"StaffID", 5}, {"Count", k + 1}, {"SalesWithoutTax", (k + 1) * 100}});
    F.Slip(3, 50, EncodeDate(2024, 6, 4), {{"TechCount", 1}, {"TechSalesWithoutTax", 0}, {"TotalSalesWithoutTax", 0},
                                           {"CustomerTypeID", 2}, {"IntroducedStaffID", 6}, {"LargeTechCategory_01", 1}});
  }
  ~GVXMonthlyReport() override {
    Page.reset();
    // The editor of the run keeps the staff list of its creation: it goes with this folder's staff.
    delete GetGVXTargetEditor();
    GVXPageHooks() = {};
    ValueItems->Clear();
    AllValueItems->Clear();
  }
  TFormMonthlyReportForGVX* Show(int month = 5) {
    Page = std::make_unique<TFormMonthlyReportForGVX>();
    Page->Init();
    Page->SetShop(CurrentShop);
    Page->SetMonth(2024, month);
    return Page.get();
  }
  static void ExpectRows(const TStringGrid* g, const std::vector<QStringList>& rows) {
    ASSERT_EQ(g->RowCount(), static_cast<int>(rows.size())) << g->objectName().toStdString();
    for (int r = 0; r < g->RowCount(); ++r)
      EXPECT_EQ(g->Rows(r), rows[size_t(r)]) << g->objectName().toStdString() << " row " << r;
  }
  static TColor CellBack(TStringGrid* g, int col, int row) {
    QImage image(60, 18, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    g->OnDrawCell(g, canvas, col, row, image.rect(), TGridDrawState());
    canvas.end();
    const QColor c = image.pixelColor(2, 2);
    return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
  }

  FixedClock Clock{EncodeDateTime(2024, 6, 3, 9, 30, 0, 0)};
  TGVXTestFolder F;
  TScriptedDialogs Dialogs;
  std::unique_ptr<TFormMonthlyReportForGVX> Page;
};

}  // namespace

TEST_F(GVXMonthlyReport, TheMonthByItsFourTeamsWithoutAStoredTarget) {
  TFormMonthlyReportForGVX* p = Show();
  EXPECT_EQ(p->TermMode, 1);
  EXPECT_EQ(p->PrintOrientation, 0);
  EXPECT_EQ(p->PageMain->currentWidget(), p->SheetGathering);
  EXPECT_FALSE(p->ButtonExport->isVisibleTo(p));
  EXPECT_EQ(p->Caption(), u"月報"_qs);

  // No target stored: targets 0, every achievement "-". Shop 4's slip is not counted.
  ExpectRows(p->GridGeneral, {{"", "目標", "実数", "達成率", "", "目標", "実数", "達成率"},
                              {"総客数", "0", "3", "-", "技術売上", "0", "9,000", "-"},
                              {"客単価", "0", "3,000", "-", "店販売上", "0", "2,500", "-"}});
  EXPECT_EQ(p->LabelTarget_Leaf->text(), u"0枚"_qs);

  // 動員班: a row for 鈴木 三郎 who sold nothing; item 99 is not in the list.
  ExpectRows(p->GridLeaf, {{"スタッフ名", "リーフ配布", "声かけ"},
                           {"山田 花子", "15", ""},
                           {"鈴木 三郎", "3", "4"},
                           {"合計", "18", "4"}});
  EXPECT_EQ(p->LabelTotalLeaf->text(), u"18枚"_qs);
  // Each item column as wide as its caption and "Wg", at least 60; the grid as wide as them.
  const QFontMetrics metrics(p->GridLeaf->font());
  int width = 100 + 1;
  for (int c = 1; c <= 2; ++c) {
    const int expected = std::max(60, metrics.horizontalAdvance(p->GridLeaf->Cells(c, 0) + u"Wg"_qs));
    EXPECT_EQ(p->GridLeaf->ColWidths(c), expected) << c;
    width += expected + 1;
  }
  EXPECT_GT(p->GridLeaf->ColWidths(1), 60) << "a caption wider than the default";
  EXPECT_EQ(p->GridLeaf->ColWidths(0), 100);
  EXPECT_EQ(p->GridLeaf->maximumWidth(), width + 32);
  // The slips without a listed reason (slip 3's reason 9) have their row: the rows add up to
  // the total under them.
  ExpectRows(p->GridReason,
             {{"項目名", "実績"}, {"広告", "1人"}, {"紹介", "0人"}, {"（未入力）", "0人"}, {"新規客数合計", "1人"}});
  ExpectRows(p->GridRetReason, {{"項目名", "実績"}, {"広告", "0人"}, {"紹介", "1人"}, {"（未入力）", "1人"},
                                {"再来・固定客数合計", "2人"}});
  EXPECT_TRUE(p->LabelTarget_NewCustomer->text().isEmpty());
  // The new customers' reasons take half their panel's height less 16 pixels.
  p->resize(1200, 700);
  p->show();
  QCoreApplication::processEvents();
  EXPECT_EQ(p->GridReason->height(), p->PanelReason->height() / 2 - 16);
  p->hide();

  // フロント班.
  ExpectRows(p->GridIntroduce, {{"スタッフ名", "人数", "売上", "売上比率"},
                                {"山田 花子", "1人", "7,500", "65.2%"},
                                {"紹介客数合計", "1人", "7,500", ""}});
  EXPECT_EQ(p->LabelTarget_Introduce->text(), u"0人"_qs);
  ExpectRows(p->GridFrontAp, {{"スタッフ名", "技術AP件数", "技術AP金額", "店販AP件数", "店販AP金額"},
                              {"山田 花子", "2", "4,000", "1", "1,500"},
                              {"佐藤 次郎", "1", "500", "0", "0"},
                              {"合計", "3", "4,500", "1", "1,500"}});

  // 材料班: two goods, その他 0; 鈴木 三郎 approached nothing.
  ExpectRows(p->GridItem, {{"商品名", "個数", "売上"},
                           {"シャンプー", "2", "1,000"},
                           {"ヘアオイル", "1", "500"},
                           {"その他", "0", "0"},
                           {"合計", "3", "1,500"}});
  ExpectRows(p->GridItem2, {{"", "目標", "実績"}, {"店販売上", "0", "2,500"}, {"材料費比率", "0.0%", ""}});
  ExpectRows(p->GridItemStaff, {{"スタッフ名", "個数", "売上", "AP個数", "AP売上"},
                                {"山田 花子", "2", "1,000", "1", "1,500"},
                                {"鈴木 三郎", "1", "500", "0", "0"},
                                {"合計", "3", "1,500", "1", "1,500"}});
  EXPECT_EQ(p->ApproachStaff->Count(), 2) << "the goods tab adds nobody to the approaches";

  // 教育班: January over both shops (shop 3 alone would give 100.0% and "-").
  ExpectRows(p->GridReturnRate, {{"", "目標", "実績"},
                                 {"新規再来率", "0.0%", "50.0%"},
                                 {"再来固定率", "0.0%", "100.0%"},
                                 {"固定再来率", "0.0%", "0.0%"},
                                 {"総再来率", "0.0%", "50.0%"}});
  ExpectRows(p->GridTechRate, {{"", "人数", "売上", "人数比率", "売上比率"},
                               {"カット客", "1", "3,000", "33.3%", "33.3%"},
                               {"カラー客", "1", "6,000", "33.3%", "66.7%"},
                               {"パーマ客", "0", "0", "0.0%", "0.0%"},
                               {"パーマ＆カラー客", "0", "0", "0.0%", "0.0%"},
                               {"総客", "3", "9,000", "", ""},
                               {"髪質改善※", "1", "1,500", "33.3%", "16.7%"},
                               {"縮毛矯正※", "", "", "", ""}});

  // The styles: the summary's caption columns, the technique rows by their objects, a tab's
  // total row.
  const struct {
    TStringGrid* Grid;
    int Col, Row;
    TColor Back;
  } cells[] = {{p->GridGeneral, 0, 0, clGridRowLabel}, {p->GridGeneral, 4, 2, clGridRowLabel},
               {p->GridGeneral, 1, 0, clGridHeaderLight}, {p->GridGeneral, 7, 1, clWhite},
               {p->GridTechRate, 0, 1, clGridRowLabel},  {p->GridTechRate, 0, 5, clGridFixedGreen},
               {p->GridTechRate, 0, 7, clGridRowLabel},  {p->GridTechRate, 0, 0, clGridHeaderLight},
               {p->GridItem, 0, 4, clGridFixedGreen},    {p->GridItem, 0, 3, clGridRowLabel},
               {p->GridItem, 1, 4, clWhite}};
  for (const auto& c : cells)
    EXPECT_EQ(ToQColor(CellBack(c.Grid, c.Col, c.Row)), ToQColor(c.Back))
        << c.Grid->objectName().toStdString() << " " << c.Col << "," << c.Row;
}

TEST_F(GVXMonthlyReport, MoreThanTenGoodsAndMonthsWithoutSales) {
  // June: the ten best sellers, the other two in その他; a slip without sales shows "-" where
  // the month's sales divide and a share where its customers do.
  TFormMonthlyReportForGVX* p = Show(6);
  ASSERT_EQ(p->GridItem->RowCount(), 13);
  EXPECT_EQ(p->GridItem->Rows(1), (QStringList{"???", "12", "1,200"}));
  EXPECT_EQ(p->GridItem->Rows(10), (QStringList{"???", "3", "300"}));
  EXPECT_EQ(p->GridItem->Rows(11), (QStringList{"その他", "3", "300"}));
  EXPECT_EQ(p->GridItem->Rows(12), (QStringList{"合計", "78", "7,800"}));
  EXPECT_EQ(p->ItemTotals->GetItem(0)->ID(), 611);
  EXPECT_EQ(p->GridIntroduce->Rows(1), (QStringList{"佐藤 次郎", "1人", "0", "-"}));
  EXPECT_EQ(p->GridTechRate->Rows(1), (QStringList{"カット客", "1", "0", "100.0%", "-"}));
  EXPECT_EQ(p->GridGeneral->Cells(3, 1), u"-"_qs);

  // July: nothing at all.
  p->SetMonth(2024, 7);
  ExpectRows(p->GridLeaf, {{"スタッフ名", "リーフ配布", "声かけ"}, {"合計", "0", "0"}});
  EXPECT_EQ(p->LabelTotalLeaf->text(), u"0枚"_qs);
  ExpectRows(p->GridIntroduce, {{"スタッフ名", "人数", "売上", "売上比率"}, {"紹介客数合計", "0人", "0", ""}});
  ExpectRows(p->GridItem, {{"商品名", "個数", "売上"}, {"その他", "0", "0"}, {"合計", "0", "0"}});
  for (int r = 1; r <= 4; ++r) {
    EXPECT_EQ(p->GridTechRate->Cells(3, r), u"-"_qs) << r;
    EXPECT_EQ(p->GridTechRate->Cells(4, r), u"-"_qs) << r;
  }
  EXPECT_EQ(p->GridTechRate->Rows(6), (QStringList{"トリートメント※", "", "", "", ""}));
  EXPECT_EQ(ToQColor(CellBack(p->GridTechRate, 0, 6)), ToQColor(clGridRowLabel)) << "a category row, not the total";
  // Four months before July: March, with the one visit of customer 300 (not back since).
  EXPECT_EQ(p->GridReturnRate->Cols(2), (QStringList{"実績", "", "0.0%", "", "0.0%"}));
  // September's return month, May, has no visits.
  p->SetMonth(2024, 9);
  EXPECT_EQ(p->GridReturnRate->Cols(2), (QStringList{"実績", "", "", "", "-"}));
}

TEST_F(GVXMonthlyReport, TheTargetEnteredOnThePageIsStoredAndShownWithoutReadingAgain) {
  TFormMonthlyReportForGVX* p = Show();
  // A slip entered meanwhile shows only when the month is read again.
  F.Slip(3, 9, May(20), {{"TechCount", 1}, {"TechSalesWithoutTax", 3000}, {"TotalSalesWithoutTax", 3000}, {"CustomerTypeID", 2}});
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& dlg = static_cast<TGVXTargetEditor&>(form);
    dlg.SBoxCustomerCount->SetValue(4);
    dlg.NBoxTechSales->SetValue(Currency(12000));
    dlg.NBoxSalesPerCustomer->SetValue(Currency(2000));
    dlg.SBoxLeafCount->SetValue(20);
    dlg.SBoxIntroduceCount->SetValue(2);
    dlg.NBoxNewReturnRate->SetValue(55);
    return int(mrOk);
  }));
  p->ButtonTarget->Click();
  EXPECT_EQ(p->GridGeneral->Rows(1), (QStringList{"総客数", "4", "3", "75.0%", "技術売上", "12,000", "9,000", "75.0%"}));
  EXPECT_EQ(p->GridGeneral->Rows(2), (QStringList{"客単価", "2,000", "3,000", "150.0%", "店販売上", "0", "2,500", "-"}));
  EXPECT_EQ(p->LabelTarget_Leaf->text(), u"20枚"_qs);
  EXPECT_EQ(p->LabelTarget_Introduce->text(), u"2人"_qs);
  EXPECT_EQ(p->GridReturnRate->Rows(1), (QStringList{"新規再来率", "55.0%", "50.0%"}));
  EXPECT_EQ(p->GridFrontAp->RowCount(), 4) << "drawn again, the approaches are those read";
  ASSERT_EQ(F.Folder.Value(u"SELECT COUNT(*) FROM GVX_GroupSystemTarget WHERE \"Year\"=2024 AND \"Month\"=5 AND ShopID=3"_qs).toInt(), 1);

  // Read again: the stored target and the new slip.
  p->SetMonth(2024, 5);
  EXPECT_EQ(p->GridGeneral->Rows(1), (QStringList{"総客数", "4", "4", "100.0%", "技術売上", "12,000", "12,000", "100.0%"}));

  // Cancel stores nothing and changes nothing.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    static_cast<TGVXTargetEditor&>(form).SBoxCustomerCount->SetValue(99);
    return int(mrCancel);
  }));
  p->ButtonTarget->Click();
  EXPECT_EQ(p->MonthTarget->CustomerCount, 4);
  EXPECT_EQ(p->GridGeneral->Cells(1, 1), u"4"_qs);
}

TEST_F(GVXMonthlyReport, ASaveThatFailsSaysSoAndThePageKeepsTheStoredTarget) {
  TFormMonthlyReportForGVX* p = Show();
  F.Folder.Exec(u"CREATE TRIGGER NoTargets BEFORE INSERT ON GVX_GroupSystemTarget BEGIN SELECT RAISE(ABORT, 'locked'); END"_qs);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    static_cast<TGVXTargetEditor&>(form).SBoxCustomerCount->SetValue(40);
    return int(mrOk);
  }));
  Dialogs.Push(TDialogAnswer::Message(mrRetry));
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  p->ButtonTarget->Click();
  EXPECT_EQ(Dialogs.Pending(), 0) << "asked twice";
  EXPECT_TRUE(Dialogs.Last().Text.contains(u"保存できませんでした"_qs)) << Dialogs.Last().Text.toStdString();
  EXPECT_EQ(p->MonthTarget->CustomerCount, 0);
  EXPECT_EQ(p->GridGeneral->Cells(1, 1), u"0"_qs);
  EXPECT_EQ(p->GridGeneral->Cells(3, 1), u"-"_qs);
}

TEST_F(GVXMonthlyReport, PrintsTheSummaryThenTheActiveTabAndOpensTheOtherPages) {
  TFormMonthlyReportForGVX* p = Show();
  ASSERT_TRUE(HasProgram(u"pdftotext"_qs));
  TempFolder out;
  const auto printed = [&](QWidget* sheet) {
    p->PageMain->setCurrentWidget(sheet);
    const QString pdf = out.File(sheet->objectName() + u".pdf"_qs);
    VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
    VesmarPrinterDevice().setOutputFileName(pdf);
    TVesmarPrintParam param;
    param.Orientation = p->PrintOrientation;
    p->PrintReport(nullptr, &param);
    VesmarPrinterDevice().setOutputFileName(QString());
    VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
    return QString::fromUtf8(RunProgram(u"pdftotext"_qs, {pdf, u"-"_qs}).Out);
  };
  const struct {
    QWidget* Sheet;
    std::vector<const char*> Parts;
    const char* Absent;
  } sheets[] = {
      {p->SheetGathering, {"達成率", "リーフ配布", "鈴木 三郎", "新規来店動機", "新規客数合計", "再来・固定来店動機"}, "紹介客数"},
      {p->SheetFront, {"達成率", "紹介客数", "紹介客数合計", "アプローチ", "佐藤 次郎"}, "店販個数と売上"},
      {p->SheetMaterial, {"達成率", "店販個数と売上", "ヘアオイル", "目標と売上", "材料費比率", "スタッフ別"}, "顧客再来率"},
      {p->SheetEducation, {"達成率", "顧客再来率", "総再来率", "技術構成比", "縮毛矯正※"}, "リーフ配布"},
  };
  for (const auto& s : sheets) {
    const QString text = printed(s.Sheet);
    int at = 0;
    for (const char* part : s.Parts) {
      const int found = text.indexOf(QString::fromUtf8(part), at);
      EXPECT_GE(found, at) << s.Sheet->objectName().toStdString() << ": " << part << "\n" << text.toStdString();
      if (found >= 0) at = found;
    }
    EXPECT_FALSE(text.contains(QString::fromUtf8(s.Absent))) << s.Sheet->objectName().toStdString();
  }

  // The other pages, each with this page to return to; without their hooks the buttons wait.
  EXPECT_FALSE(p->ButtonByReason->isEnabled());
  EXPECT_FALSE(p->ButtonReturnRate->isEnabled());
  QList<int> types;
  QWidget* back = nullptr;
  GVXPageHooks().ShowTransitionOfCustomer = [&](TFormCustomChild* b, int type) {
    back = b;
    types << type;
  };
  GVXPageHooks().ShowReturnRate = [&](QWidget* b) {
    back = b;
    types << 0;
  };
  p->RefreshPage();
  for (TXvButton* b : {p->ButtonByReason, p->ButtonTechCategory, p->ButtonItemCategory, p->ButtonReturnRate}) {
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->Click();
    EXPECT_EQ(back, p);
  }
  EXPECT_EQ(types, (QList<int>{2, 4, 5, 0}));
}
