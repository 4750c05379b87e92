// The totals page on a real data folder: the staff rows (the shop's staff without values,
// another shop's staff with values stored here), the group totals of integer and real items
// only, the "合計" row, the day table over every day of the period, and the tab and staff
// member in the print title (PDF read back) and in the CSV file name.
#include "backoffice/staffdaily/VesmarStaffDailyTotalFm.h"
#include "frontdesk/attendance/VesmarDailyDm.h"

#include "frontdesk/attendance/AttendanceTestFolder.h"

#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QComboBox>
#include <QPrinter>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

// Shop 1: staff 3 (no values) and 4; staff 5 of shop 2 with values stored under shop 1.
// Items 1 "指名数" (integer), 2 "単価" (real), 3 "所感" (text), 4 "朝礼" (yes/no); group 1 "計"
// of all four. Staff 4: 指名数 2 on 3/30 and 3 on 4/2, 単価 1.5 and 2.25, 所感, 朝礼; staff 5:
// 指名数 10 on 3/31.
class StaffDailyTotalTest : public ::testing::Test {
 protected:
  StaffDailyTotalTest() {
    for (int id : {3, 4}) {
      TStaff* s = F.AddStaff(id, QStringLiteral("店員"), QString::number(id));
      CurrentShop->ActiveStaffList()->AddItem(s, false);
      ActiveStaffList->AddItem(s, false);
    }
    TStaff* away = TStaff::NewWithID(5, QString()).release();
    away->FamilyName = QStringLiteral("他店");
    away->FirstName = QStringLiteral("五郎");
    AllStaffList->AddItem(away, false);
    Count = F.AddItem(1, QStringLiteral("指名数"), vtInteger);
    Price = F.AddItem(2, QStringLiteral("単価"), vtFloat);
    Note = F.AddItem(3, QStringLiteral("所感"), vtString);
    Flag = F.AddItem(4, QStringLiteral("朝礼"), vtBoolean);
    TStaff* four = AllStaffList->FindByID(4);
    Store(four, Count, QStringLiteral("2"), Day(3, 30));
    Store(four, Count, QStringLiteral("3"), Day(4, 2));
    Store(four, Price, QStringLiteral("1.5"), Day(3, 30));
    Store(four, Price, QStringLiteral("2.25"), Day(4, 2));
    Store(four, Note, QStringLiteral("12"), Day(3, 30));
    Store(four, Flag, QStringLiteral("1"), Day(3, 30));
    Store(away, Count, QStringLiteral("10"), Day(3, 31));
    auto group = TVesmarValueItemGroup::New();
    group->SetCaption(QStringLiteral("計"));
    for (TVesmarValueItem* item : {Count, Price, Note, Flag}) group->Items()->AddItem(item, false);
    EXPECT_TRUE(GetDModuleDaily()->SaveItemGroup(group.get()));
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); };
    Page = GetFormStaffDailyTotal();
    ShowPage(Page, nullptr);
    Page->SetShop(CurrentShop);
    Page->SetTerm(Day(3, 30), Day(4, 2));
  }
  ~StaffDailyTotalTest() override {
    delete GetFormStaffDailyTotal();
    ActiveStaffList->Clear();
    CurrentShop->ActiveStaffList()->Clear();
  }
  static TDateTime Day(int m, int d) { return EncodeDate(2024, m, d); }
  void Store(TStaff* staff, TVesmarValueItem* item, const QString& text, TDateTime date) {
    auto v = TStaffDailyValue::NewValue(staff, item);
    v->SetValueText(text);
    ASSERT_TRUE(GetDModuleDaily()->SaveStaffValue(v.get(), date));
  }
  static QStringList Row(TStringGrid* grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->ColCount(); ++c) texts << grid->Cells(c, row);
    return texts;
  }
  static QStringList Column(TStringGrid* grid, int col) {
    QStringList texts;
    for (int r = 1; r < grid->RowCount(); ++r) texts << grid->Cells(col, r);
    return texts;
  }

  TAttendanceTestFolder F;
  TScriptedDialogs Dialogs;
  TFormStaffDailyTotal* Page = nullptr;
  TVesmarValueItem *Count = nullptr, *Price = nullptr, *Note = nullptr, *Flag = nullptr;
};

TEST_F(StaffDailyTotalTest, StaffAndGroupTablesWithTheirTotals) {
  TStringGrid* g = Page->GridStaff;
  EXPECT_EQ(Row(g, 0), (QStringList{"ID", "スタッフ", "指名数", "単価", "所感", "朝礼"}));
  ASSERT_EQ(g->RowCount(), 5);
  EXPECT_EQ(Row(g, 1), (QStringList{"3", "店員 3", "", "", "", ""})) << "the shop's staff without values";
  EXPECT_EQ(Row(g, 2), (QStringList{"4", "店員 4", "5", "3.75", "", ""})) << "text and yes/no items add nothing";
  EXPECT_EQ(Row(g, 3), (QStringList{"5", "他店 五郎", "10", "", "", ""})) << "values stored under this shop";
  EXPECT_EQ(Row(g, 4), (QStringList{"", "合計", "15", "0", "0", "0"})) << "integer parts only";

  TStringGrid* groups = Page->GridGroup;
  EXPECT_EQ(Row(groups, 0), (QStringList{"ID", "スタッフ", "計"}));
  EXPECT_EQ(Column(groups, 2), (QStringList{"0", "8", "10", "18"})) << "5 + 3.75, shown as its integer part";
  ASSERT_EQ(Page->GroupTotals()->Count(), 3);

  // Another shop's range: staff 5's values are stored under shop 1, so only the shop's staff.
  F.AddShop(2, QStringLiteral("駅前店"));
  Page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(Column(g, 1), (QStringList{"合計", ""}));
}

TEST_F(StaffDailyTotalTest, DayTableListsEveryDayWithTheMonthAtItsChanges) {
  Page->ComboStaff->setCurrentIndex(1);  // staff 4
  Page->FillDailyGrid();
  TStringGrid* g = Page->GridDaily;
  EXPECT_EQ(Row(g, 0), (QStringList{"日", "曜日", "指名数", "単価", "所感", "朝礼"}));
  EXPECT_EQ(Column(g, 0), (QStringList{"3月30日", "31日", "4月01日", "02日"}));
  EXPECT_EQ(Column(g, 1), (QStringList{"土", "日", "月", "火"}));
  EXPECT_EQ(Column(g, 2), (QStringList{"2", "", "", "3"}));
  EXPECT_EQ(Column(g, 3), (QStringList{"1.5", "", "", "2.25"}));
  EXPECT_EQ(Column(g, 4), (QStringList{"", "", "", ""}));
  // The day table ignores the shop: staff 5's value stored under shop 1 shows for shop 2 too.
  Page->ComboStaff->setCurrentIndex(2);
  Page->FillDailyGrid();
  EXPECT_EQ(Column(g, 2), (QStringList{"", "10", "", ""}));
}

TEST_F(StaffDailyTotalTest, PrintTitleAndCsvNameCarryTheTabAndStaff) {
  Page->PageMain->setCurrentWidget(Page->SheetDaily);
  Page->ComboStaff->setCurrentIndex(1);
  Page->FillDailyGrid();
  EXPECT_EQ(Page->GetExportFileName(),
            Page->Caption() + QStringLiteral(" ") + Page->Title() + QStringLiteral(" 日集計一覧 店員 4.csv"));
  const QString file = F.Path() + QStringLiteral("/daily.csv");
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  Page->ButtonExportClick();
  const QString csv = FromCp932(ReadBytes(file));
  EXPECT_TRUE(csv.contains(QStringLiteral("3月30日"))) << csv.toStdString();

  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  Page->PageMain->setCurrentWidget(Page->SheetGroup);
  EXPECT_EQ(Page->ActiveTabText(), QStringLiteral("項目グループ別集計"));
  const QString pdf = F.Path() + QStringLiteral("/total.pdf");
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  Page->ButtonPrintClick();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  EXPECT_TRUE(text.contains(QStringLiteral("スタッフ成績入力集計"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("項目グループ別集計"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("他店 五郎"))) << text.toStdString();
}

}  // namespace
}  // namespace vesmar::test
