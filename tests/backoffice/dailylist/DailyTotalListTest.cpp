// The daily total list on the offscreen platform over a real data folder: the subtotal rules,
// the day rows of both tax displays and tax types, the visit-type form, the register
// columns, the averages of subtotals and totals, the period handling shared with the shop
// daily total, the technique-category tab, the export and the print read back from PDF.
#include "DailyListFixture.h"

#include "../common/PdfReadBack.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMenu>
#include <QPrinter>
#include <QTabBar>

namespace vesmar::test {
namespace {

// The texts of column 0 from the first data row on.
QStringList DayColumn(const TStringGrid* grid, int firstRow = 1) {
  // The default start row skips the one heading row of the first tab. The technique-category tab
  // has two heading rows, so its callers pass 2.
  QStringList texts;
  for (int r = firstRow; r < grid->RowCount(); ++r) texts << grid->Cells(0, r);
  return texts;
}

// The days after which the rule puts a subtotal row, over the period.
QList<int> RuleDays(int rule, TDateTime start, TDateTime end) {
  // Both ends of the period are tested. Only the day of the month is kept, so the results are
  // unambiguous just for a period inside one month.
  QList<int> days;
  for (TDateTime d = start; d <= end; d += 1)
    if (IsDailyTotalRowDate(rule, d, start, end)) days << DayOf(d);
  return days;
}

// The rule is checked twice: first the date function alone against a table of days, then rule 5
// through the page, where the same days must turn into subtotal rows of the grid.
TEST(DailyTotalList, SubtotalRulesOverApril) {
  struct Row {
    const char* name;
    int rule;
    int firstDay;
    QList<int> days;
  };
  const Row rows[] = {
      {"none", 0, 1, {}},
      {"10th, 20th and the month end", 1, 1, {10, 20, 30}},
      {"every 10 days of the period", 2, 1, {10, 20, 30}},
      {"every 10 days from the 5th", 2, 5, {14, 24, 30}},
      {"10th and 20th from the 5th", 1, 5, {10, 20, 30}},
      {"after Sunday", 3, 1, {7, 14, 21, 28, 30}},
      {"after Monday", 4, 1, {1, 8, 15, 22, 29, 30}},
      {"after Tuesday", 5, 1, {2, 9, 16, 23, 30}},
      {"after Saturday", 9, 1, {6, 13, 20, 27, 30}},
  };
  // Rule 0 gives no subtotals; every other rule here also closes the period's last day. Rule 1
  // goes by the calendar, so a start on the 5th still gives 10 and 20. Rule 2 counts from the
  // start: 5 to 14 is ten days, 15 to 24 the next ten, and 30 closes the remaining six. Rules 3 to
  // 9 stand for Sunday to Saturday, so Monday is 4.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(RuleDays(row.rule, AprilDay(row.firstDay), AprilDay(30)), row.days);
  }

  TDailyListFolder f(ShopDailyIni(true, true));
  TFormDailyTotalList* page = f.List();
  // The combo index is the rule number, here 5 for Tuesday. It is set before SetPeriod so that the
  // rows loaded for the period already follow it.
  page->ComboInsertTotalRow->setCurrentIndex(5);
  page->SetPeriod(AprilDay(1), AprilDay(30));
  QStringList want;
  for (int d = 1; d <= 30; ++d) {
    // Only the first row carries the month, because the whole period lies in April; the other days
    // are two digits with a leading zero.
    want << (d == 1 ? QStringLiteral("4月01") : QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
    // 1 April 2024 is a Monday, so the Tuesdays are 2, 9, 16, 23 and 30, the days with remainder 2
    // by 7. The 30th meets both conditions and still gets a single subtotal row.
    if (d % 7 == 2 || d == 30) want << QStringLiteral("小計");
  }
  want << QStringLiteral("合計");
  EXPECT_EQ(DayColumn(page->GridData), want) << "a subtotal row after every Tuesday and the 30th";
  // Row 0 is the heading and rows 1 and 2 are the first two days, so the first subtotal is row 3.
  // The mark is the number 1 stored as a pointer value in column 0; it must never be dereferenced.
  // A day row holds null there.
  EXPECT_EQ(page->GridData->Objects(0, 3), reinterpret_cast<void*>(intptr_t{1})) << "the subtotal row is marked";
  EXPECT_EQ(page->GridData->Objects(0, 2), nullptr);
}

TEST(DailyTotalList, MonthShownOnTheFirstRowAndOnANewMonth) {
  TDailyListFolder f(ShopDailyIni(true, true));
  TFormDailyTotalList* page = f.List();
  // The period crosses a month end, so the month has to appear twice: on the first row and again
  // on 1 April, which is grid row 3.
  page->SetPeriod(EncodeDate(2024, 3, 30), AprilDay(2));
  EXPECT_EQ(DayColumn(page->GridData), (QStringList{"3月30", "31", "4月01", "02", "合計"}));
  EXPECT_EQ(page->GridData->Cells(1, 3), QStringLiteral("月"));

  // One day: the day, its subtotal row and the total row; without subtotals the day and the total.
  page->ComboInsertTotalRow->setCurrentIndex(1);
  // The 9th is neither a 10th nor a 20th; its subtotal comes from being the last day of the
  // period.
  page->SetPeriod(AprilDay(9), AprilDay(9));
  EXPECT_EQ(DayColumn(page->GridData), (QStringList{"4月09", "小計", "合計"}));
  // The change handler is called by hand after the index is set. It must refill the grid for the
  // period already chosen, without another SetPeriod.
  page->ComboInsertTotalRow->setCurrentIndex(0);
  page->ComboInsertTotalRowChange();
  EXPECT_EQ(DayColumn(page->GridData), (QStringList{"4月09", "合計"}));
}

TEST(DailyTotalList, InvertedPeriodIsRefusedAndTheDatesStay) {
  TDailyListFolder f(ShopDailyIni(true, true));
  TFormDailyTotalList* page = f.List();
  page->SetPeriod(AprilDay(1), AprilDay(30));
  try {
    // The call has to throw before it stores anything: the checks after the catch expect both
    // dates and the start picker still on the April period. ADD_FAILURE is reached only if nothing
    // is thrown.
    page->SetPeriod(EncodeDate(2024, 5, 2), EncodeDate(2024, 5, 1));
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("期間の指定が不正です\r\n2024/05/02 > 2024/05/01"));
  }
  EXPECT_EQ(page->StartDate, AprilDay(1));
  EXPECT_EQ(page->EndDate, AprilDay(30));
  EXPECT_EQ(page->DBoxStartDate->Date(), AprilDay(1));
  // The end picker set before the start: the pickers come back to the dates kept.
  page->DBoxEndDate->SetDate(EncodeDate(2024, 3, 1));
  // The handler serves both pickers and is told by its argument which one closed. Here 1 March as
  // the end lies before the start of 1 April, so the period is refused and the picker must show 30
  // April again.
  EXPECT_THROW(page->DBoxStartDateCloseUp(page->DBoxEndDate), Exception);
  EXPECT_EQ(page->DBoxEndDate->Date(), AprilDay(30));
  // A new start in its picker keeps the end.
  page->DBoxStartDate->SetDate(AprilDay(5));
  page->DBoxStartDateCloseUp(page->DBoxStartDate);
  EXPECT_EQ(page->StartDate, AprilDay(5));
  EXPECT_EQ(page->EndDate, AprilDay(30));
}

TEST(DailyTotalList, MonthButtonsAndMenuAsOnTheShopDailyTotal) {
  TDailyListFolder f(ShopDailyIni(true, true));
  TFormDailyTotalList* page = f.List();
  struct Row {
    TDateTime start, end;
    TXvButton* button;
    TDateTime wantStart, wantEnd;
  };
  // A month end stays a month end: 29 February goes back to 31 January, not to the 29th. Other
  // days keep their number, as 15 January to 14 February becomes 15 December to 14 January. Going
  // forward, 31 January is cut to 29 February because 2024 is a leap year.
  const Row rows[] = {
      {EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29), page->ButtonPrevMonth, EncodeDate(2023, 12, 31),
       EncodeDate(2024, 1, 31)},
      {EncodeDate(2024, 1, 15), EncodeDate(2024, 2, 14), page->ButtonPrevMonth, EncodeDate(2023, 12, 15),
       EncodeDate(2024, 1, 14)},
      {EncodeDate(2024, 1, 31), EncodeDate(2024, 1, 31), page->ButtonNextMonth, EncodeDate(2024, 2, 29),
       EncodeDate(2024, 2, 29)},
  };
  for (const Row& row : rows) {
    page->SetPeriod(row.start, row.end);
    // Both buttons share this one handler, and the button passed in decides the direction. That is
    // why the third row can test the next month through the same call.
    page->ButtonPrevMonthClick(row.button);
    // Both dates are joined into one text, so a failure prints readable dates instead of day
    // numbers.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd"), page->StartDate) + u'-' +
                  FormatDateTime(QStringLiteral("yyyy/mm/dd"), page->EndDate),
              FormatDateTime(QStringLiteral("yyyy/mm/dd"), row.wantStart) + u'-' +
                  FormatDateTime(QStringLiteral("yyyy/mm/dd"), row.wantEnd));
  }
  // The last row of the table left the start on 29 February 2024, so the menu must open with the
  // months of 2024.
  page->ButtonMonthDirectClick();
  // The menu is searched afresh at each call, because choosing 前の年 changes its entries. Null means
  // the caption is not there, so each month is asserted before it is triggered.
  auto action = [page](const QString& caption) -> QAction* {
    for (QAction* a : page->PopupMonth->actions())
      if (a->text() == caption) return a;
    return nullptr;
  };
  ASSERT_NE(action(QStringLiteral("2024年3月")), nullptr) << "the months of the start's year";
  action(QStringLiteral("前の年"))->trigger();
  ASSERT_NE(action(QStringLiteral("2023年3月")), nullptr) << "前の年 opens the year before";
  action(QStringLiteral("2023年3月"))->trigger();
  EXPECT_EQ(page->StartDate, EncodeDate(2023, 3, 1));
  EXPECT_EQ(page->EndDate, EncodeDate(2023, 3, 31));
  // Triggering an action from code does not close a QMenu by itself, so the popup is hidden before
  // the folder deletes the page.
  page->PopupMonth->hide();
}

// Day 2 (exclusive tax, 10 %): a technique and retail slip in cash (a woman who booked her
// next visit), a technique slip by card (a man), a claim paid in cash and a retail slip.
// Day 3: one slip entered with tax included.
void AddDays(const TDailyListFolder& f) {
  // The cash is the two sales plus the tax: 3,000 + 1,000 + 400 = 4,400. Together with slips 2 and
  // 4 the 2nd has technique sales of 5,000, retail sales of 2,000 and a tax of 700.
  f.AddSlip({.Shop = 1, .Slip = 1, .Date = AprilDay(2), .Cash = 4400, .Tax = 400, .Tech = 3000, .Item = 1000,
             .TechCount = 1, .ItemCount = 1, .Next = AprilDay(30)});
  f.SetSex(1, 1, 1);
  f.AddSlip({.Shop = 1, .Slip = 2, .Date = AprilDay(2), .Card = 2200, .Tax = 200, .Tech = 2000, .TechCount = 1});
  f.SetSex(1, 2, 0);
  // The claim's 500 is part of the day's cash, 4,400 + 500 + 1,100 = 6,000, but the slip must not
  // raise the customer counts, although its TechCount is 1. It is given no technique or retail
  // sales, so the 7,700 of total sales stays without it.
  f.AddSlip({.Shop = 1, .Slip = 3, .Date = AprilDay(2), .Cash = 500, .TechCount = 1, .Claim = true});
  f.AddSlip({.Shop = 1, .Slip = 4, .Date = AprilDay(2), .Cash = 1100, .Tax = 100, .Item = 1000, .ItemCount = 1});
  f.SetSex(1, 4, 0);
  f.AddSlip({.Shop = 1, .Slip = 5, .Date = AprilDay(3), .Cash = 1100, .Tax = 100, .Tech = 1100, .TechCount = 1});
  // The stored gross is made equal to the technique sales of 1,100, so the tax of 100 lies inside
  // the sales and not on top of them.
  f.F.Exec(QStringLiteral("UPDATE Slip_R SET TotalSalesWithTax=1100, Sexuality=1 WHERE SlipID=5"));
  f.SetTaxType(1, 5, AprilDay(3), 2);
}

TEST(DailyTotalList, DayRowsInBothTaxDisplays) {
  TDailyListFolder f(ShopDailyIni(true, true, false, QStringLiteral("[Slip]\nGiftCaption=ギフト券\n")));
  AddDays(f);
  TFormDailyTotalList* page = f.List();
  page->SetPeriod(AprilDay(1), AprilDay(3));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(GridRow(g, 0),
            (QStringList{"日", "曜", "総客数", "技術客", "男性", "女性", "店舗客", "技術売上(抜)", "店販売上(抜)", "税抜小計",
                         "消費税", "切捨分", "総売上", "現金", "現金(税込)", "カード", "カード(税込)", "ギフト券", "技術客単",
                         "総客単価", "次回予約数"}));
  EXPECT_EQ(GridRow(g, 1), (QStringList{"4月01", "月", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
                                        "", ""}))
      << "a day without slips stays empty";
  // Claims count in the sales, not in the customers; 総客単価 divides the sales without tax by
  // the customers (7,000 / 3).
  EXPECT_EQ(GridRow(g, 2), (QStringList{"02", "火", "3", "2", "2", "1", "0", "5,000", "2,000", "7,000", "700", "0",
                                        "7,700", "", "6,000", "", "2,200", "0", "2,500", "2,333", "1"}));
  // A day entered with tax included: 税抜小計 is the gross sales less the tax; nothing was cut
  // by rounding (its sales of 1,100 hold the tax of 100 already).
  EXPECT_EQ(GridRow(g, 3).mid(2, 11),
            (QStringList{"1", "1", "0", "1", "0", "1,000", "0", "1,000", "100", "0", "1,100"}));
  // Without subtotals the total is row 4, right after the three days. It adds the rows above: 3 +
  // 1 customers, 2 + 1 technique customers, and 7,000 + 1,000 of sales without tax.
  EXPECT_EQ(GridRow(g, 4).mid(0, 10),
            (QStringList{"合計", "", "4", "3", "2", "2", "0", "6,000", "2,000", "8,000"}));
  EXPECT_EQ(g->Cells(dlcTechAverage, 4), QStringLiteral("2,000")) << "6,000 / 3 from the shown values";
  // A width of -1 means a hidden column; the column itself stays, so the dlc indexes keep their
  // meaning. There are no gift sales and no rounding rule here, and the payments stand in the
  // columns with tax.
  for (int c : {dlcRounded, dlcCash, dlcCard, dlcGift}) EXPECT_EQ(g->ColWidths(c), -1) << c;
  EXPECT_GT(g->ColWidths(dlcGrossSales), 0);

  // With tax included, 総売上 moves to the place of the subtotal without tax, and the old gross
  // column is emptied and hidden. The sales are raised by the day's rate, 5,000 to 5,500 and 2,000
  // to 2,200, while the tax of 700 is only shown as contained.
  page->SetTaxMode(2);
  EXPECT_EQ(page->ComboTaxType->currentText(), QStringLiteral("税込表示"));
  EXPECT_EQ(GridRow(g, 0).mid(7, 6), (QStringList{"技術売上(込)", "店販売上(込)", "総売上", "(内消費税)", "切捨分", ""}))
      << "no 総売上 after 切捨分";
  EXPECT_EQ(g->ColWidths(dlcGrossSales), -1);
  EXPECT_EQ(GridRow(g, 2).mid(7, 6), (QStringList{"5,500", "2,200", "7,700", "700", "0", ""}));
  EXPECT_EQ(g->Cells(dlcTechAverage, 2), QStringLiteral("2,750")) << "2,500 with tax";
  // The tax goes on before rounding: 7,000 / 3 × 1.1 is 2,566.67 and shows 2,567. Raising the
  // already rounded 2,333 would give 2,566.
  EXPECT_EQ(g->Cells(dlcTotalAverage, 2), QStringLiteral("2,567")) << "7,000 / 3 with tax";
  EXPECT_EQ(GridRow(g, 3).mid(7, 3), (QStringList{"1,100", "0", "1,100"}))
      << "the inclusive day as entered; 総売上 is the stored gross";
}

TEST(DailyTotalList, GiftRoundingAndSlipsOfTwoShops) {
  // The rounding rule is slipped into the ini text behind the tax rate, because the rounding
  // column is shown only when such a rule is set.
  TDailyListFolder f(ShopDailyIni(false, true).replace(QStringLiteral("TaxRate=0.1\n"),
                                                       QStringLiteral("TaxRate=0.1\nRoundType=1\n")));
  f.AddSlip({.Shop = 1, .Slip = 7, .Date = AprilDay(4), .Cash = 1080, .Gift = 1080, .Tax = 80, .Tech = 1000,
             .TechCount = 1});
  // The stored gross of 1,079 is one yen below 1,000 + 80. Shop 2's slip adds up exactly, so the
  // difference of -1 over both shops comes from this slip alone.
  f.F.Exec(QStringLiteral("UPDATE Slip_R SET TotalSalesWithTax=1079 WHERE ShopID=1 AND SlipID=7"));
  f.AddSlip({.Shop = 2, .Slip = 7, .Date = AprilDay(4), .Cash = 1100, .Tax = 100, .Tech = 1000, .TechCount = 1});
  TFormDailyTotalList* page = f.List();
  // A null shop stands for all shops, which brings the two slips numbered 7 together in one day
  // row.
  page->SetShop(nullptr);
  page->SetPeriod(AprilDay(4), AprilDay(4));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(g->Cells(dlcCustomers, 1), QStringLiteral("2"));
  // Technique customers are told apart by shop and slip (not by the slip number alone, which
  // two shops share): two customers, also for one visit type.
  EXPECT_EQ(g->Cells(dlcTechCustomers, 1), QStringLiteral("2")) << "slip 7 of each shop is a customer of its own";
  EXPECT_EQ(g->Cells(dlcRounded, 1), QStringLiteral("-1")) << "2,179 - (2,000 + 180)";
  EXPECT_GT(g->ColWidths(dlcRounded), 0) << "shown with a rounding rule";
  // A day entered with tax included: its sales of 1,104 hold the tax; the total rounded to 1,100.
  f.AddSlip({.Shop = 1, .Slip = 9, .Date = AprilDay(5), .Cash = 1100, .Tax = 100, .Tech = 1104, .TechCount = 1});
  f.F.Exec(QStringLiteral("UPDATE Slip_R SET TotalSalesWithTax=1100 WHERE ShopID=1 AND SlipID=9"));
  f.SetTaxType(1, 9, AprilDay(5), 2);
  page->SetPeriod(AprilDay(5), AprilDay(5));
  EXPECT_EQ(g->Cells(dlcRounded, 1), QStringLiteral("-4")) << "1,100 - 1,104; the tax is in the sales";
  // The gift sales are on the 4th, so the page goes back to that day before the gift column is
  // checked.
  page->SetPeriod(AprilDay(4), AprilDay(4));
  EXPECT_EQ(g->Cells(dlcGift, 1), QStringLiteral("1,080"));
  EXPECT_EQ(g->ColWidths(dlcGift), g->DefaultColWidth()) << "shown with gift sales";
  // The visit-type form takes its figures from the visit rows, not from the slip summaries, so
  // both slips need one before ヘア is chosen.
  f.AddVisit({.Shop = 1, .Slip = 7, .VisitType = 1, .Date = AprilDay(4), .Tech = 1000});
  f.AddVisit({.Shop = 2, .Slip = 7, .VisitType = 1, .Date = AprilDay(4), .Tech = 1000});
  page->ComboVisitType->setCurrentIndex(page->ComboVisitType->findText(QStringLiteral("ヘア")));
  page->ComboVisitTypeChange();
  page->SetPeriod(AprilDay(4), AprilDay(4));
  EXPECT_EQ(g->Cells(dlcCustomers, 1), QStringLiteral("2"));
  EXPECT_EQ(g->Cells(dlcTechCustomers, 1), QStringLiteral("2")) << "one visit type: still one customer per shop";
}

TEST(DailyTotalList, VisitTypeHidesSexTaxPaymentAndRegisterColumns) {
  TDailyListFolder f(ShopDailyIni(true, true));
  AddDays(f);
  // Slips 1 and 4 get visits of type 1 and slip 2 one of type 2. For ヘア that leaves two customers,
  // of whom only slip 1 is a technique customer.
  f.AddVisit({.Shop = 1, .Slip = 1, .VisitType = 1, .Date = AprilDay(2), .Tech = 3000, .Item = 1000});
  f.AddVisit({.Shop = 1, .Slip = 2, .VisitType = 2, .Date = AprilDay(2), .Tech = 2000});
  f.AddVisit({.Shop = 1, .Slip = 4, .VisitType = 1, .Date = AprilDay(2), .Item = 1000});
  // This slip has gift sales but no visit row. The gift column must stay hidden all the same, and
  // the customers of ヘア must stay at two.
  f.AddSlip({.Shop = 1, .Slip = 6, .Date = AprilDay(2), .Cash = 1, .Gift = 500});
  TFormDailyTotalList* page = f.List();
  page->CBoxShowReg->setChecked(true);
  page->ComboVisitType->setCurrentIndex(page->ComboVisitType->findText(QStringLiteral("ヘア")));
  page->ComboVisitTypeChange();
  page->SetPeriod(AprilDay(2), AprilDay(2));
  TStringGrid* g = page->GridData;
  // The 21 usual columns and the two register columns are all present; a visit type hides columns
  // and does not remove them.
  ASSERT_EQ(g->ColCount(), 23);
  QList<int> hidden;
  for (int c = 0; c < g->ColCount(); ++c)
    if (g->ColWidths(c) < 0) hidden << c;
  EXPECT_EQ(hidden, (QList<int>{dlcMale, dlcFemale, dlcTax, dlcRounded, dlcGrossSales, dlcCash, dlcCashWithTax, dlcCard,
                                dlcCardWithTax, dlcGift, dlcRegister, dlcRegisterDiff}));
  EXPECT_EQ(GridRow(g, 1).mid(2, 8), (QStringList{"2", "1", "", "", "0", "3,000", "2,000", "5,000"}))
      << "the visit type's own customers and sales";
  // The averages use the visit type's own figures: 3,000 over one technique customer, and below it
  // 5,000 over two customers.
  EXPECT_EQ(g->Cells(dlcTechAverage, 1), QStringLiteral("3,000"));
  EXPECT_EQ(g->Cells(dlcTotalAverage, 1), QStringLiteral("2,500"));
}

TEST(DailyTotalList, RegisterMoneyAndItsDifference) {
  TDailyListFolder f(ShopDailyIni(true, true));
  AddDays(f);
  // Cost type 1 adds to the register and -1 takes from it. The 700 of shop 2 on the same day must
  // not reach shop 1's figures.
  f.AddCost(1, 1, AprilDay(2), 1, 30000, 1);
  f.AddCost(1, 2, AprilDay(2), -1, 2000);
  f.AddCost(2, 1, AprilDay(2), -1, 700);
  // 34 notes of 1,000 and 5 coins of 100 make 34,500 counted on the 2nd; on the 3rd a single note
  // makes 1,000. The 1st gets no count, which has to show as "-" and not as a difference of zero.
  f.SetMoneyCount(1, AprilDay(2), 34, 5);
  f.SetMoneyCount(1, AprilDay(3), 1, 0);
  TFormDailyTotalList* page = f.List();
  page->ComboInsertTotalRow->setCurrentIndex(1);
  page->CBoxShowReg->setChecked(true);
  page->CBoxShowRegClick();
  page->SetPeriod(AprilDay(1), AprilDay(3));
  TStringGrid* g = page->GridData;
  EXPECT_EQ(GridRow(g, 0).mid(21), (QStringList{"レジ金", "レジ差額"}));
  EXPECT_EQ(GridRow(g, 1).mid(21), (QStringList{"0", "-"})) << "no count on the 1st";
  // 6,000 cash sales + 30,000 float - 2,000; counted 34,500.
  EXPECT_EQ(GridRow(g, 2).mid(21), (QStringList{"34,000", "+500"}));
  // 1,100 of cash sales against 1,000 counted gives -100. The float of the 2nd is not carried over
  // to the next day.
  EXPECT_EQ(GridRow(g, 3).mid(21), (QStringList{"1,100", "-100"}));
  EXPECT_EQ(DayColumn(g).mid(3), (QStringList{"小計", "合計"}));
  EXPECT_EQ(GridRow(g, 4).mid(21), (QStringList{"35,100", "+400"})) << "the subtotal's difference with its sign";
  // The total repeats the subtotal's sums, 34,000 + 1,100 and 500 - 100, but a positive difference
  // has no plus sign in this row.
  EXPECT_EQ(GridRow(g, 5).mid(21), (QStringList{"35,100", "400"}));
  page->TabsMain->setCurrentIndex(1);
  EXPECT_FALSE(page->CBoxShowReg->isEnabled()) << "only on the first tab";
  page->TabsMain->setCurrentIndex(0);
  EXPECT_TRUE(page->CBoxShowReg->isEnabled());
}

TEST(DailyTotalList, SubtotalAndTotalAveragesFromTheShownWholeYen) {
  TDailyListFolder f(ShopDailyIni(true, true));
  // Two days of two technique slips of 500.25 each: each day shows 1,001.
  for (int d : {4, 5})
    for (int s : {1, 2})
      f.AddSlip({.Shop = 1, .Slip = d * 10 + s, .Date = AprilDay(d), .Cash = 550, .Tech = 0, .TechCount = 1});
  // The four slips are the only ones in the folder, so the statement needs no condition. A day's
  // exact 1,000.50 shows as 1,001, which makes the sum of the shown values, 2,002, differ from the
  // exact 2,001.
  f.F.Exec(QStringLiteral("UPDATE Slip_R SET TechSalesWithoutTax=500.25, TotalSalesWithoutTax=500.25"));
  TFormDailyTotalList* page = f.List();
  // Rule 2 counts ten days from the start, so this period of two days gets one subtotal, at its
  // end.
  page->ComboInsertTotalRow->setCurrentIndex(2);
  page->SetPeriod(AprilDay(4), AprilDay(5));
  TStringGrid* g = page->GridData;
  ASSERT_EQ(DayColumn(g), (QStringList{"4月04", "05", "小計", "合計"}));
  EXPECT_EQ(g->Cells(dlcTechSales, 1), QStringLiteral("1,001"));
  EXPECT_EQ(g->Cells(dlcTechSales, 3), QStringLiteral("2,002")) << "the sum of the shown 1,001s";
  // 2,002 / 4 is 500.5 and rounds to 501, while the exact 2,001 / 4 would show 500. The figures
  // are chosen so that the two ways of calculating give different results.
  EXPECT_EQ(g->Cells(dlcTechAverage, 3), QStringLiteral("501")) << "2,002 / 4, not 2,001 / 4";
  EXPECT_EQ(g->Cells(dlcTotalAverage, 3), QStringLiteral("501"));
  EXPECT_EQ(g->Cells(dlcTechSales, 4), QStringLiteral("2,002"));
  EXPECT_EQ(g->Cells(dlcTechAverage, 4), QStringLiteral("501"));
  // Without customers: "-" in a subtotal, empty in the total.
  page->SetPeriod(AprilDay(10), AprilDay(10));
  // The 10th has no slips, so nothing can be divided: row 2 is the subtotal and row 3 the total,
  // and each has its own way of showing that.
  EXPECT_EQ(g->Cells(dlcTechAverage, 2), QStringLiteral("-"));
  EXPECT_EQ(g->Cells(dlcTechAverage, 3), QString());
  EXPECT_EQ(g->Cells(dlcTotalAverage, 3), QString());
}

TEST(DailyTotalList, RolesChooseTheShop) {
  struct Row {
    const char* name;
    bool front, office;
    int shopID;
    bool selector;
  };
  const Row rows[] = {{"front desk on its own shop", true, false, 2, false}, {"office on the first shop", false, true, 1, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Shop 2 is set as the own shop for both roles. Only the front desk starts on it; the office
    // starts on shop 1.
    TDailyListFolder f(ShopDailyIni(row.front, row.office, false, QString(), 2));
    TFormDailyTotalList* page = f.List();
    EXPECT_EQ(page->Shop, ShopList->FindByID(row.shopID));
    EXPECT_EQ(page->ComboShop->currentText(), FOUND(ShopList->FindByID(row.shopID))->GetCaption()) << "the shop shows in its list";
    EXPECT_EQ(page->StartShopID, row.shopID);
    // isVisibleTo tells whether the panel would show along with the page, so the page itself need
    // not be on screen.
    EXPECT_EQ(page->PanelOffice->isVisibleTo(page), row.selector);
    EXPECT_EQ(page->ComboShop->itemText(page->ComboShop->count() - 1), QStringLiteral("全店合計"));
    EXPECT_EQ(page->ComboVisitType->itemText(0), QStringLiteral("全て"));
    // The last entry, all shops, is chosen in code even where the selector is hidden, to prove
    // that the handler itself refuses the change for the front desk. For the office the shop
    // becomes null and the range of shop numbers ends at 9999.
    page->ComboShop->setCurrentIndex(page->ComboShop->count() - 1);
    page->ComboShopChange();
    EXPECT_EQ(page->Shop == nullptr, row.office) << "only the office changes the shop";
    EXPECT_EQ(page->EndShopID, row.office ? 9999 : row.shopID);
  }
}

TEST(DailyTotalList, CellStylesOfBothTabs) {
  TDailyListFolder f(ShopDailyIni(true, true));
  AddDays(f);
  f.AddItem(1, QStringLiteral("カット"), {1}, false, false);
  TFormDailyTotalList* page = f.List();
  page->ComboInsertTotalRow->setCurrentIndex(1);
  page->SetPeriod(AprilDay(1), AprilDay(3));
  // Row 2 is selected to tell screen from paper: the highlight belongs to the screen only, and the
  // day cell keeps its own colour even there.
  page->GridData->SetRow(2);
  struct Row {
    const char* name;
    int tab, col, row;
    bool screen;
    TColor color;
    uint8_t align;
    bool bold;
    int widenLeft;
  };
  const Row rows[] = {
      {"header", 0, 3, 0, true, 0xFF9A9A, 1, true, 0},
      {"day", 0, 0, 1, true, 0xA5BC7E, 2, false, 0},
      {"weekday", 0, 1, 1, true, 0xBCFCDE, 1, false, 0},
      {"value", 0, 3, 1, true, clWhite, 2, false, 0},
      {"selected row on screen", 0, 3, 2, true, 0x3EBBFF, 2, false, 0},
      {"selected row on paper", 0, 3, 2, false, clWhite, 2, false, 0},
      {"selected row's day", 0, 0, 2, true, 0xA5BC7E, 2, false, 0},
      {"subtotal day", 0, 0, 4, true, 0xA5FFFF, 2, false, 0},
      {"subtotal weekday", 0, 1, 4, true, 0xA5FFFF, 1, false, 0},
      {"subtotal value", 0, 3, 4, true, 0xA5FFFF, 2, false, 0},
      {"total value", 0, 3, 5, true, 0xA5FFFF, 2, false, 0},
      {"item caption", 1, 3, 0, true, 0xFF9A9A, 0, true, 0},
      {"share heading: one band with the caption", 1, 4, 0, true, 0xFF9A9A, 0, true, 2},
      {"second heading row", 1, 3, 1, true, 0xFFD0D0, 1, true, 0},
      {"technique customers", 1, 2, 2, false, clWhite, 2, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The style depends on the current tab, since the second one has two heading rows; the tab has
    // to be set before each call. On the first tab rows 1 to 3 are days, 4 is the subtotal and 5
    // the total.
    page->TabsMain->setCurrentIndex(row.tab);
    const TShopDailyCellStyle style = page->CellStyle(row.col, row.row, row.screen);
    EXPECT_EQ(style.Color, row.color);
    EXPECT_EQ(style.Align, row.align);
    EXPECT_EQ(style.Bold, row.bold);
    EXPECT_EQ(style.WidenLeft, row.widenLeft);
  }
  // PrintCell is checked on the first tab, whose row 4 is the subtotal and row 0 the heading. Its
  // colour and alignment must agree with the CellStyle values above.
  page->TabsMain->setCurrentIndex(0);
  TCellParam cell;
  page->PrintCell(0, 4, cell);
  EXPECT_EQ(cell.Color, 0xA5FFFFu);
  EXPECT_EQ(cell.HorzAlign, 2);
  page->PrintCell(5, 0, cell);
  EXPECT_TRUE(cell.Font.bold());
  EXPECT_EQ(cell.HorzAlign, 1);
  // With IgnoreWrap the title is one line; a visit type follows the shop.
  Environment->Print.IgnoreWrap = true;
  page->ComboVisitType->setCurrentIndex(1);
  page->ComboVisitTypeChange();
  EXPECT_EQ(page->PrintTitle(), QStringLiteral("日集計一覧（客数と売上） 本店（ヘア） 2024年4月1日（月）～2024年4月3日（水）"));
  page->SetShop(nullptr);
  EXPECT_TRUE(page->PrintTitle().contains(QStringLiteral("） 全店合計（ヘア）")));
  EXPECT_FALSE(page->ExportFileName().endsWith(QStringLiteral("店"))) << "no shop name for all shops";
}

// ---- the technique-category tab ----

TEST(DailyTotalList, LargeCategoryStatement) {
  TDailyListFolder f(ShopDailyIni(true, true));
  // The flags shape the condition: isOr joins the categories with OR, isDouble asks for two lines
  // instead of one, and the omitted text names the categories a slip must not have.
  f.AddItem(1, QStringLiteral("カットかカラー"), {1, 3}, false, true, QStringLiteral("5"));
  f.AddItem(2, QStringLiteral("カット2つ"), {1}, true, false);
  f.AddItem(3, QStringLiteral("不明"), {99}, false, false);
  // The page is made only because List loads the master data first; the items are then read from
  // the global list.
  f.List();
  const TLargeCategoryAnalyzeItemList* items = LargeCategoryAnalyzeItemList;
  ASSERT_EQ(items->Count(), 3);
  const QStringList lines = BuildLargeCategorySQL(items->GetItem(0)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 4);
  // Each large category has a count column named by its three-digit number. A target needs at
  // least one line, and an omitted category has to be NULL, which means that the slip has no line
  // of it.
  EXPECT_EQ(lines[2], QStringLiteral("WHERE ((Cate_001>=1) OR (Cate_003>=1)) AND ((Cate_005 IS NULL))"));
  EXPECT_EQ(lines[1], QStringLiteral("FROM \"~Slip_TechLargeCategory.db\" S"));
  EXPECT_EQ(lines[3], QStringLiteral("GROUP BY S.D"));
  EXPECT_TRUE(BuildLargeCategorySQL(items->GetItem(1)).contains(QStringLiteral("WHERE ((Cate_001>=2))\r\n")));
  // Category 99 is not among the three categories of the folder, so the item is left without a
  // target and gets an empty statement instead of one without a condition.
  EXPECT_EQ(BuildLargeCategorySQL(items->GetItem(2)), QString()) << "no target category";
}

TEST(DailyTotalList, TechniqueCategoryTab) {
  TDailyListFolder f(ShopDailyIni(true, true));
  f.AddItem(1, QStringLiteral("カット2つ"), {1}, true, false);
  f.AddItem(2, QStringLiteral("カットかカラー"), {1, 3}, false, true, QStringLiteral("5"));
  f.AddItem(3, QStringLiteral("不明"), {99}, false, false);
  // Repeated categories give separate lines, so only slip 11 meets the item for two cuts. Slip 13
  // has a cut but also a perm, which the second item leaves out. Shop 2 reuses slip number 11 to
  // test that customers are told apart by shop too.
  f.AddCategorySlip(1, 11, AprilDay(1), {1, 1});
  f.AddCategorySlip(1, 12, AprilDay(1), {1, 3});
  f.AddCategorySlip(1, 13, AprilDay(3), {1, 5});
  f.AddCategorySlip(2, 11, AprilDay(1), {3});
  TFormDailyTotalList* page = f.List();
  page->ComboInsertTotalRow->setCurrentIndex(1);
  page->SetPeriod(AprilDay(1), AprilDay(3));
  page->TabsMain->setCurrentIndex(1);
  TStringGrid* g = page->GridData;
  // Three fixed columns and two for each of the three items. The item without a known category
  // keeps its pair of columns, but its cells stay empty.
  ASSERT_EQ(g->ColCount(), 9);
  EXPECT_EQ(GridRow(g, 0).mid(3), (QStringList{"カット2つ", "", "カットかカラー", "", "不明", ""}));
  EXPECT_EQ(GridRow(g, 1), (QStringList{"日", "曜", "技術客数", "客数", "％", "客数", "％", "客数", "％"}));
  // Slip 11 has two cut lines, slip 12 one cut and a colour: the shares add up past 100 %.
  EXPECT_EQ(GridRow(g, 2), (QStringList{"4月01", "月", "2", "1", "50.0%", "2", "100.0%", "", ""}));
  EXPECT_EQ(GridRow(g, 3), (QStringList{"02", "火", "", "", "-", "", "-", "", ""})) << "no technique customers";
  EXPECT_EQ(GridRow(g, 4), (QStringList{"03", "水", "1", "", ".0%", "", ".0%", "", ""})) << "perm excluded";
  // The shares come from the summed customers, 1 / 3 and 2 / 3, and are not averages of the days'
  // percentages.
  EXPECT_EQ(GridRow(g, 5), (QStringList{"小計", "", "3", "1", "33.3%", "2", "66.7%", "", ""}));
  EXPECT_EQ(GridRow(g, 6), (QStringList{"合計", "", "3", "1", "33.3%", "2", "66.7%", "", ""}));
  EXPECT_TRUE(page->CategoryTablesBuilt);

  // All shops: shop 2's slip 11 is a customer of its own.
  page->ComboShop->setCurrentIndex(page->ComboShop->count() - 1);
  page->ComboShopChange();
  // Shop 2's colour slip raises the customers of the 1st to three. It meets only the second item,
  // so the shares become 1 / 3 and 3 / 3.
  EXPECT_EQ(GridRow(g, 2).mid(2, 5), (QStringList{"3", "1", "33.3%", "3", "100.0%"}));
  // The visit type and the subtotal rule change nothing but the subtotal rows: the work
  // table stays.
  page->ComboInsertTotalRow->setCurrentIndex(0);
  page->ComboInsertTotalRowChange();
  EXPECT_EQ(DayColumn(g, 2), (QStringList{"4月01", "02", "03", "合計"}));
}

// ---- export and print ----

TEST(DailyTotalList, ExportAndPrintTitles) {
  // The print is read back with the external program pdftotext, so the test stops at once where it
  // is not installed.
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TDailyListFolder f(ShopDailyIni(true, true));
  AddDays(f);
  TFormDailyTotalList* page = f.List();
  page->SetPeriod(AprilDay(1), AprilDay(3));
  TempFolder tmp;
  // The answer has to be queued before the click, because the save dialog takes it while the click
  // is still running. The name has no extension; the export adds .csv.
  f.Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, tmp.File(QStringLiteral("list"))));
  page->ButtonExportClick();
  EXPECT_EQ(f.Dialogs.Last().Value,
            QStringLiteral("日集計一覧（客数と売上）2024年4月1日（月）～2024年4月3日（水） 本店"));
  const QString csv = FromCp932(ReadBytes(tmp.File(QStringLiteral("list.csv"))));
  // The file is CP932, so it is decoded before the search. Amounts with a thousands separator are
  // quoted, since the comma is also the field separator.
  EXPECT_TRUE(csv.contains(QStringLiteral("02,火,3,2,2,1,0,\"5,000\""))) << csv.toStdString();

  EXPECT_EQ(page->PrintTitle(), QStringLiteral("日集計一覧（客数と売上） 本店\r\n2024年4月1日（月）～2024年4月3日（水）"));
  const QString pdf = tmp.File(QStringLiteral("list.pdf"));
  // The printer device is shared by the whole program, so it is turned to a PDF file here and set
  // back after the print; otherwise later printing would still go to this file.
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  // The callback presses OK inside the print dialog and passes on its result. It must be queued
  // before the print button is clicked, and the cast relies on the next dialog being the print
  // dialog.
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  page->ButtonPrint->Click();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  // The full-width tilde of the title comes back as the wave dash of the font's mapping.
  const QString text = PdfTextOf(pdf).replace(u'〜', u'～');
  EXPECT_TRUE(text.contains(QStringLiteral("日集計一覧（客数と売上） 本店"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("2024年4月1日（月）～2024年4月3日（水）"))) << text.toStdString();
  // The total sales of the 2nd must be in the text, which shows that the grid was printed and not
  // only the title.
  EXPECT_TRUE(text.contains(QStringLiteral("7,700")));
  EXPECT_TRUE(PdfIsLandscapePage(pdf));
}

}  // namespace
}  // namespace vesmar::test
