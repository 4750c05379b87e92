// The monthly attendance page and the plan page on the period-analysis base: the base's
// month buttons step the attendance period (with a closing day as well), its shop selector
// has no "全店合計" on the attendance page, neither page shows a tax display, and the plan
// page's title and export name come from the base.
#include "frontdesk/attendance/VesmarAttendanceListFm.h"
#include "frontdesk/attendance/VesmarStaffScheduleListFm.h"

#include "frontdesk/attendance/AttendanceTestFolder.h"

#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

TEST(AttendanceTermBase, MonthButtonsStepTheAttendancePeriod) {
  TAttendanceTestFolder f;
  FixedClock clock(EncodeDate(2024, 3, 10) + 0.5);
  Environment->ApplicationKinds = TIntSet{akFront, akOffice};
  Environment->AttendanceList.LastDay = 20;
  f.AddShop(2, QStringLiteral("支店"));
  std::unique_ptr<TFormAttendanceList> page(CreateChildPage<TFormAttendanceList>());
  EXPECT_EQ(page->TermMode, 1);
  EXPECT_EQ(page->ButtonMonthDirect->Caption(), QStringLiteral("2024年3月"));
  EXPECT_EQ(page->PeriodStart(), EncodeDate(2024, 2, 21));
  EXPECT_EQ(page->PeriodEnd(), EncodeDate(2024, 3, 20));
  EXPECT_EQ(page->LabelMonth->text(), QStringLiteral("（2/21～3/20）"));
  page->ButtonNextMonth->Click();
  EXPECT_EQ(page->PeriodStart(), EncodeDate(2024, 3, 21));
  EXPECT_EQ(page->PeriodEnd(), EncodeDate(2024, 4, 20));
  EXPECT_EQ(page->GridDetail->Cells(0, 1), QStringLiteral("3月21日(木)"));
  page->ButtonPrevMonth->Click();
  page->ButtonPrevMonth->Click();
  EXPECT_EQ(page->PeriodStart(), EncodeDate(2024, 1, 21));
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年2月の本店"));

  EXPECT_EQ(page->TaxType, 0);
  EXPECT_FALSE(page->PanelTax->isVisibleTo(page.get()));
  QStringList shops;
  for (int i = 0; i < page->ComboShop->count(); ++i) shops << page->ComboShop->itemText(i);
  EXPECT_EQ(shops, (QStringList{QStringLiteral("本店"), QStringLiteral("支店")})) << "no 全店合計";
  page->ComboShop->setCurrentIndex(1);
  page->ComboShopChange();
  EXPECT_EQ(page->ShownShop()->ID(), 2);
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年2月の支店"));
  // The base's print and export come after the page's own tool buttons.
  EXPECT_EQ(HelpContextOf(page->ButtonPrint), 4);
  EXPECT_EQ(HelpContextOf(page->ButtonExport), 5);
  EXPECT_EQ(page->ButtonExport->Caption(), QStringLiteral("CSV出力"));
}

TEST(AttendanceTermBase, PlanPageTitleAndExportFromTheBase) {
  TAttendanceTestFolder f;
  FixedClock clock(EncodeDate(2024, 3, 10) + 0.5);
  Environment->ApplicationKinds = TIntSet{akFront};
  std::unique_ptr<TFormStaffSchedule> page(CreateChildPage<TFormStaffSchedule>());
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年3月の本店"));
  EXPECT_EQ(page->GridSchedule->ColCount(), 32);
  EXPECT_FALSE(page->PanelTax->isVisibleTo(page.get()));
  page->ButtonNextMonth->Click();
  EXPECT_EQ(page->GridSchedule->ColCount(), 31) << "April";
  EXPECT_EQ(page->Plans()->Count(), 30);
  TScriptedDialogs dialogs;
  const QString file = f.Path() + QStringLiteral("/plan.csv");
  dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  EXPECT_EQ(dialogs.Last().Value, QStringLiteral("  2024年4月の本店.csv"));
  EXPECT_TRUE(QFile::exists(file));
}

}  // namespace
}  // namespace vesmar::test
