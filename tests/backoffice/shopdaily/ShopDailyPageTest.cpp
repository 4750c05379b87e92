// The shop daily total page on the offscreen platform over a real data folder: the sales
// grids of fixture days as tables (both forms), the roles, the month buttons and the saved
// period, the tax display mode, the title, the technique and retail tables, the export of
// the active grid and the print read back from PDF.
#include "ShopDailyPageFixture.h"

#include "backoffice/shopdaily/MaterialCostRateDlg.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "ui/forms/FormUtility.h"
#include "ui/dates/XvDatePicker.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTabBar>

namespace vesmar::test {
namespace {

// Day 1: gift vouchers 1,080 at 8 %, no card. Day 2: a slip paid in cash and by card, a card
// slip, a claim without sales that took 500 in cash, a claim with sales. Day 5: shop 2.
void AddSalesDays(const TShopDailyFolder& f) {
  // Net, tax and payments agree on each slip with sales: here 2,160 in cash and 1,080 in vouchers
  // make 3,240, which is 3,000 of technique plus 240 tax at 8 %. The expected tables are worked
  // out from these figures, so an amount changed here moves several of them.
  f.AddSlip({.Shop = 1, .Slip = 1, .Date = AprilDay(1), .Cash = 2160, .Gift = 1080, .Tax = 240, .Rate = 0.08,
             .Tech = 3000, .TechCount = 1});
  f.AddSlip({.Shop = 1, .Slip = 2, .Date = AprilDay(1), .Cash = 1080, .Tax = 80, .Rate = 0.08, .Item = 1000,
             .ItemCount = 1});
  // The slip paid both ways: 1,100 in cash and 2,200 by card make 3,300, which is 3,000 net plus
  // 300 tax. It shows how each form of the sales tab splits one slip between cash and card.
  f.AddSlip({.Shop = 1, .Slip = 3, .Date = AprilDay(2), .Cash = 1100, .Card = 2200, .Tax = 300, .Tech = 2000,
             .Item = 1000, .TechCount = 2, .ItemCount = 1, .CustomerType = 1, .Next = AprilDay(30)});
  f.AddSlip({.Shop = 1, .Slip = 4, .Date = AprilDay(2), .Card = 1100, .Tax = 100, .Item = 1000, .ItemCount = 1,
             .CustomerType = 3});
  // The 500 in cash carries neither tax nor sales, so it raises the cash taken without raising the
  // technique or retail amounts.
  f.AddSlip({.Shop = 1, .Slip = 5, .Date = AprilDay(2), .Cash = 500, .TechCount = 1, .Claim = true});
  f.AddSlip({.Shop = 1, .Slip = 6, .Date = AprilDay(2), .Cash = 550, .Tax = 50, .Tech = 500, .TechCount = 1,
             .Claim = true});
  // Visit rows repeat the net amounts of the slips with the same number. Slips 3, 5 and 6 belong
  // to visit type 1 and slip 4 to type 2. The shop 2 slip below gets no visit row.
  f.AddVisit({.Shop = 1, .Slip = 3, .VisitType = 1, .Date = AprilDay(2), .Tech = 2000, .Item = 1000, .CustomerType = 1});
  f.AddVisit({.Shop = 1, .Slip = 4, .VisitType = 2, .Date = AprilDay(2), .Item = 1000, .CustomerType = 3});
  f.AddVisit({.Shop = 1, .Slip = 5, .VisitType = 1, .Date = AprilDay(2), .Claim = true});
  f.AddVisit({.Shop = 1, .Slip = 6, .VisitType = 1, .Date = AprilDay(2), .Tech = 500, .Claim = true});
  f.AddSlip({.Shop = 2, .Slip = 1, .Date = AprilDay(5), .Cash = 2200, .Tax = 200, .Tech = 2000, .TechCount = 1,
             .CustomerType = 1});
}

TEST(ShopDailyPage, SalesGridsOfTheFixtureDays) {
  TShopDailyFolder f(ShopDailyIni(true, true));
  AddSalesDays(f);
  TFormShopDailyTotal* page = f.Page();
  ASSERT_EQ(page->Shop, ShopList->FindByID(1)) << "FRONT opens on its own shop";
  // Setting the date refills the grids, so each block of expectations follows its own SetDate
  // call.
  page->SetDate(AprilDay(1));
  EXPECT_EQ(GridRow(page->GridSales1, 0), (QStringList{"", "件数", "金額（税抜）", "金額（税込）", "消費税"}));
  // The voucher's tax is taken out of its gross amount first, 1,080 x 8 / 108 = 80. Cash keeps the
  // rest of the 320, which leaves 3,240 - 240 = 3,000 net.
  EXPECT_EQ(GridRow(page->GridSales1, 1), (QStringList{"現金", "2", "3,000", "3,240", "240"})) << "tax 320 - 80";
  EXPECT_EQ(GridRow(page->GridSales1, 2), (QStringList{"カード", "0", "0", "0", "0"}));
  EXPECT_EQ(GridRow(page->GridSales1, 3), (QStringList{"商品券", "1", "1,000", "1,080", "80"}));
  // Slip 1 is paid in cash and vouchers and counts in both rows, yet the total count here is the 2
  // slips, not 2 + 1.
  EXPECT_EQ(GridRow(page->GridSales1, 4), (QStringList{"合計", "2", "4,000", "4,320", "320"}));
  EXPECT_GT(page->GridSales1->RowHeights(3), 0) << "the gift row shows";

  page->SetDate(AprilDay(2));
  // Cash 2,150 (the claim without sales took 500 of it); the card takes the rest of the tax.
  EXPECT_EQ(GridRow(page->GridSales1, 1), (QStringList{"現金", "3", "1,955", "2,150", "195"}));
  // Cash tax is 2,150 x 10 / 110 = 195 after rounding, and the card row gets 450 - 195 = 255.
  // Taking the last share as a remainder keeps the column adding up to its total; 3,300 x 10 / 110
  // rounded by itself would give 300.
  EXPECT_EQ(GridRow(page->GridSales1, 2), (QStringList{"カード", "2", "3,045", "3,300", "255"}));
  // The count is 3 + 2 = 5 although the day has four slips. The shares in the next table depend on
  // this 5.
  EXPECT_EQ(GridRow(page->GridSales1, 4), (QStringList{"合計", "5", "5,000", "5,450", "450"}))
      << "the slip paid both ways counts in both rows";
  // A hidden row keeps its place with a height of -1, so the total stays at row 4 whether or not
  // vouchers were taken.
  EXPECT_EQ(page->GridSales1->RowHeights(3), -1) << "no gift voucher: the row is hidden";
  EXPECT_TRUE(page->LabelSalesBasis->text().startsWith(QStringLiteral("売上詳細の客数は、売上のあるクレーム来店を含みます。")))
      << page->LabelSalesBasis->text().toStdString();
  // Counts leave the claim without sales out; the shares divide by the 合計 count 5.
  EXPECT_EQ(GridRow(page->GridSales3, 1), (QStringList{"技術", "2", "40.0%", "2,500", "250", "2,750"}));
  // Slips 3 and 4 sold retail goods, so the share is 2 / 5 = 40.0%. The total below counts slips
  // 3, 4 and 6 once each, which is why it is 3 and not 2 + 2.
  EXPECT_EQ(GridRow(page->GridSales3, 2), (QStringList{"店販", "2", "40.0%", "2,000", "200", "2,200"}));
  EXPECT_EQ(GridRow(page->GridSales3, 3), (QStringList{"合計", "3", "", "4,500", "450", "4,950"}));
  // Shop 1 has two visit types: one row each from the visit rows, then 合計.
  EXPECT_EQ(GridRow(page->GridSales2, 1).mid(1, 3), (QStringList{"新規", "再来", "固定"}));
  // Of the three visits two are claims, which leaves 1 customer. The technique count is still 2,
  // as slip 6 has technique sales. The averages use different divisors: 2,500 / 2 = 1,250 for
  // technique and 3,500 / 1 = 3,500 for the whole.
  EXPECT_EQ(GridRow(page->GridSales2, 2),
            (QStringList{"ヘア", "1", "0", "0", "1", "2", "2,500", "1,000", "3,500", "1,250", "3,500", "0", "0.0"}))
      << "customers = visits less claims";
  // Retail only: with a technique count of 0 the technique average is a dash, while the average
  // per customer is still 1,000 / 1.
  EXPECT_EQ(GridRow(page->GridSales2, 3),
            (QStringList{"ネイル", "0", "0", "1", "1", "0", "0", "1,000", "1,000", "-", "1,000", "0", "0.0"}));
  // The averages are worked out again from the sums, 2,500 / 2 and 4,500 / 2 = 2,250. They are not
  // sums or means of the rows above.
  EXPECT_EQ(GridRow(page->GridSales2, 4),
            (QStringList{"合計", "1", "0", "1", "2", "2", "2,500", "2,000", "4,500", "1,250", "2,250", "0", "0.0"}));

  // A day without slips: counts and amounts read 0, but shares and averages read "-" because their
  // divisor is 0.
  page->SetDate(AprilDay(3));
  EXPECT_EQ(GridRow(page->GridSales1, 4), (QStringList{"合計", "0", "0", "0", "0"}));
  EXPECT_EQ(page->GridSales1->RowHeights(3), -1);
  EXPECT_EQ(page->GridSales3->Cells(2, 1), QStringLiteral("-"));
  EXPECT_EQ(page->GridSales3->Cells(2, 2), QStringLiteral("-"));
  EXPECT_EQ(GridRow(page->GridSales2, 4),
            (QStringList{"合計", "0", "0", "0", "0", "0", "0", "0", "0", "-", "-", "0", "-"}));

  // Shop 2 has one visit type: its row and 合計 are one and the same, from the slips.
  page->SetShop(ShopList->FindByID(2));
  page->SetDate(AprilDay(5));
  // Two heading rows, the one visit type and the total.
  ASSERT_EQ(page->GridSales2->RowCount(), 4);
  EXPECT_EQ(GridRow(page->GridSales2, 2).mid(1), GridRow(page->GridSales2, 3).mid(1));
  EXPECT_EQ(GridRow(page->GridSales2, 2),
            (QStringList{"ヘア", "1", "0", "0", "1", "1", "2,000", "0", "2,000", "2,000", "2,000", "0", "0.0"}));
}

TEST(ShopDailyPage, VisitTypeFormOfTheSalesTab) {
  TShopDailyFolder f(ShopDailyIni(true, true, false, QStringLiteral("[ShopDailyTotal]\nVisitTypeEnabled=1\n")));
  AddSalesDays(f);
  TFormShopDailyTotal* page = f.Page();
  page->SetDate(AprilDay(2));
  TStringGrid* g = page->GridSales1;
  // Row 0 is the heading, rows 1 and 2 are cash and card of the first visit type, rows 3 and 4
  // those of the second, and rows 5 to 7 the closing block.
  ASSERT_EQ(g->RowCount(), 1 + 4 + 3) << "two rows per visit type, then 小計 現金, カード and 合計";
  EXPECT_EQ(GridRow(g, 1).mid(0, 2), (QStringList{"ヘア", "現金"}));
  // The second argument picks the line inside a block: 1 is the card row and 3 the total. Without
  // a visit type the closing block is searched; a visit type has no total row of its own, hence -1
  // in the third check.
  EXPECT_EQ(page->FindPaymentRow(VisitTypeList->FindByID(2), 1), 4);
  EXPECT_EQ(page->FindPaymentRow(nullptr, 3), 7);
  EXPECT_EQ(page->FindPaymentRow(VisitTypeList->FindByID(2), 3), -1);
  // ヘア paid by card (slip 3) 3,000 and the claim with sales 500 in cash; the claim
  // without sales is left out. ネイル: slip 4 by card.
  EXPECT_EQ(GridRow(g, 1).mid(2), (QStringList{"1", "500", "550", "50"}));
  // The whole of slip 3 goes to the card row, 3,000 net and 3,300 gross, although 1,100 of it was
  // paid in cash.
  EXPECT_EQ(GridRow(g, 2).mid(2), (QStringList{"1", "3,000", "3,300", "300"}));
  // A payment kind the visit type did not use stays blank instead of showing 0.
  EXPECT_EQ(GridRow(g, 3).mid(2), (QStringList{"", "", "", ""}));
  EXPECT_EQ(GridRow(g, 4).mid(2), (QStringList{"1", "1,000", "1,100", "100"}));
  // All slips: claims count in neither count; the card slips' tax goes to the card row.
  EXPECT_EQ(GridRow(g, 5), (QStringList{"小計", "現金", "0", "2,100", "2,150", "50"}));
  // Slips 3 and 4 give the count of 2 and the tax of 300 + 100 = 400, so the net is 3,300 - 400 =
  // 2,900. The plain form splits the same day as 195 and 255.
  EXPECT_EQ(GridRow(g, 6), (QStringList{"", "カード", "2", "2,900", "3,300", "400"}));
  EXPECT_EQ(GridRow(g, 7), (QStringList{"", "合計", "2", "5,000", "5,450", "450"}));
  EXPECT_EQ(GridRow(page->GridSales3, 3).mid(0, 2), (QStringList{"合計", "2"})) << "every claim left out";
  // With the claims left out, slip 3 alone of the 2 counted slips has technique, so the share is 1
  // / 2. The plain form gives 40.0% for the same day.
  EXPECT_EQ(page->GridSales3->Cells(2, 1), QStringLiteral("50.0%"));
  EXPECT_GE(page->GridSales2->ColWidths(0), 100) << "the visit types' caption column";
  EXPECT_TRUE(page->LabelSalesBasis->text().startsWith(QStringLiteral("売上支払別詳細の小計と合計、売上詳細の客数はクレーム来店を除きます")))
      << page->LabelSalesBasis->text().toStdString();
}

TEST(ShopDailyPage, RolesChooseShopSelectorAndTabs) {
  struct Row {
    const char* name;
    bool front, office, goods;
    int shopID;  // 0: all shops
    bool selector;
    QStringList tabs;
  };
  const QStringList all{"客数と売上", "担当者別成績一覧", "担当者別客数と売上", "担当者別技術客数",
                        "技術件数と売上", "店販個数と売上", "アプローチ"};
  const Row rows[] = {
      {"front desk on its shop", true, false, false, 1, false, all},
      {"office on the first enabled shop", false, true, false, 1, true, all},
      {"goods register", false, false, true, 1, false, {"客数と売上", "店販個数と売上"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The last argument makes shop 2 the machine's own shop. The front desk row opens on it, while
    // the other two roles open on shop 1, so the two rules cannot be mistaken for each other.
    TShopDailyFolder f(ShopDailyIni(row.front, row.office, row.goods, QString(), 2));
    TFormShopDailyTotal* page = f.Page();
    page->resize(1200, 700);
    // isVisible is true only when the widget and its parents are really on screen, so the page
    // must be shown before the selector panel is checked.
    page->show();
    EXPECT_EQ(page->Shop, ShopList->FindByID(row.front ? 2 : 1));
    EXPECT_EQ(page->PanelOffice->isVisible(), row.selector);
    QStringList shown;
    // Tabs a role may not use are hidden and not removed, so their indexes stay and the loop has
    // to ask each one whether it shows.
    for (int i = 0; i < page->PageAnalyze->count(); ++i)
      if (page->PageAnalyze->isTabVisible(i)) shown << page->PageAnalyze->tabText(i);
    EXPECT_EQ(shown, row.tabs) << "スタッフ作業量 never shows";
    EXPECT_EQ(page->PageAnalyze->currentWidget(), page->SheetSales);
    EXPECT_EQ(page->ComboShop->itemText(page->ComboShop->count() - 1), QStringLiteral("全店合計"));
    // Without OFFICE a change of the selector does nothing.
    page->ComboShop->setCurrentIndex(page->ComboShop->count() - 1);
    page->ComboShopChange();
    // A null shop stands for all shops together. The handler gets there from the last selector
    // entry for the office role; the others keep the shop they opened on.
    EXPECT_EQ(page->Shop == nullptr, row.office);
  }
}

TEST(ShopDailyPage, MonthButtonsSavedPeriodAndTaxMode) {
  TShopDailyFolder f(ShopDailyIni(false, true));
  // Noon on 12 June 2024: a date is a count of days, so adding 0.5 is half a day. The clock has to
  // be fixed before the first show, which takes the current month from it.
  TVesmarClock::SetFixedNow(EncodeDate(2024, 6, 12) + 0.5);
  TFormShopDailyTotal* page = f.Page();
  page->SetTotalMode(1);
  ShowPage(page, nullptr);
  EXPECT_EQ(page->StartDate, EncodeDate(2024, 6, 1)) << "the first show evaluates the current month";
  EXPECT_EQ(page->EndDate, EncodeDate(2024, 6, 30));
  struct Row {
    TDateTime start, end;
    int tag;
    TDateTime wantStart, wantEnd;
  };
  // Month ends stay month ends: going back, 29 February becomes 31 January and not the 29th. Other
  // days keep their number, so 15 January to 14 February becomes 15 December to 14 January. Going
  // forward, 31 January lands on 29 February, the last day there is.
  const Row rows[] = {
      {EncodeDate(2024, 1, 31), EncodeDate(2024, 2, 29), 0, EncodeDate(2023, 12, 31), EncodeDate(2024, 1, 31)},
      {EncodeDate(2024, 1, 15), EncodeDate(2024, 2, 14), 0, EncodeDate(2023, 12, 15), EncodeDate(2024, 1, 14)},
      {EncodeDate(2024, 1, 31), EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29), EncodeDate(2024, 2, 29)},
  };
  for (const Row& row : rows) {
    page->SetPeriod(row.start, row.end);
    // One handler serves both buttons and tells the direction by the sender it is given.
    page->ButtonPrevMonthClick(row.tag == 0 ? page->ButtonPrevMonth : page->ButtonNextMonth);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd"), page->StartDate) + u'-' +
                  FormatDateTime(QStringLiteral("yyyy/mm/dd"), page->EndDate),
              FormatDateTime(QStringLiteral("yyyy/mm/dd"), row.wantStart) + u'-' +
                  FormatDateTime(QStringLiteral("yyyy/mm/dd"), row.wantEnd));
  }
  // The date box must follow the period moved by the buttons, or the page would show one end date
  // and total up to another.
  EXPECT_EQ(page->DBoxEndDate->Date(), EncodeDate(2024, 2, 29));
  // Another page in between; showing again restores the last period.
  page->SetTotalMode(1);
  ShowPage(page, nullptr);
  EXPECT_EQ(page->StartDate, EncodeDate(2024, 2, 29));
  EXPECT_FALSE(page->ButtonSendMail->isEnabled()) << "no summary mail in period mode";

  // isVisibleTo asks whether the panel would show if the page did, so it does not depend on the
  // state of the window.
  EXPECT_TRUE(page->PanelTax->isVisibleTo(page));
  EXPECT_EQ(page->ComboTaxType->currentText(), QStringLiteral("税別表示"));
  // Mode 0 is no tax choice at all: the panel goes, the selector has no entry and the title loses
  // its bracketed suffix.
  page->SetTaxMode(0);
  EXPECT_FALSE(page->PanelTax->isVisibleTo(page));
  EXPECT_EQ(page->ComboTaxType->currentIndex(), -1);
  EXPECT_FALSE(page->Title().contains(u'[')) << page->Title().toStdString();
  // Deleting the page is the step under test, as its tax mode is written to the settings then. The
  // folder is still alive at this point, and the page pointer must not be used after it.
  delete page;
  EXPECT_EQ(GetTotalTaxType(QStringLiteral("FormShopDailyTotal")), 0) << "written when the page goes";
  TVesmarClock::ClearFixedNow();
}

TEST(ShopDailyPage, TitleOfTheTechniqueTabWithAStaffFilter) {
  TShopDailyFolder f(ShopDailyIni(false, true));
  TFormShopDailyTotal* page = f.Page();
  // Period mode comes first, because the title checked below is the one with a start and an end
  // date.
  page->SetTotalMode(1);
  page->SetShop(nullptr);
  page->SetTaxMode(2);
  page->PageAnalyze->setCurrentWidget(page->SheetMenu);
  page->SetStaff(AllStaffList->FindByID(5));
  page->SetPeriod(EncodeDate(2024, 4, 1), EncodeDate(2024, 4, 30));
  // The parts come in a fixed order: tab caption, period, shop, staff and tax mode. Mode 2 gives
  // 内税 and mode 1 below gives 外税.
  EXPECT_EQ(page->Title(), QStringLiteral("技術件数と売上 2024年4月1日（月）～2024年4月30日（火）の全店合計 山田 花子[内税]"));
  // There is one staff panel, which moves to the tab in front, so its parent tells which table it
  // filters.
  EXPECT_EQ(page->PanelStaff->parentWidget(), page->SheetMenu);
  page->SetTotalMode(0);
  page->PageAnalyze->setCurrentWidget(page->SheetSales);
  page->SetTaxMode(1);
  page->SetDate(EncodeDate(2024, 4, 1));
  // Staff 5 is still chosen, but the sales tab leaves the name out. The single day is also written
  // with two-digit month and day, unlike the dates of the period form.
  EXPECT_EQ(page->Title(), QStringLiteral("客数と売上 2024年04月01日（月）の全店合計[外税]")) << "no staff off the tables";
}

// ---- the technique and retail tables ----

void AddLines(const TShopDailyFolder& f) {
  // Four technique lines on three slips add up to 18,000, and two retail lines of 3 + 1 pieces to
  // 10,000. Both sums are the divisors of the sales shares expected below.
  const TDateTime d = AprilDay(8);
  f.AddTech(1, 1, d, 1, 1, 5, 6000, 1);  // カット in the set menu, by 山田
  f.AddTech(1, 1, d, 1, 2, 5, 4000, 1);  // カラー in the set menu
  f.AddTech(1, 2, d, 1, 1, 6, 5000);     // カット by 佐藤, no set menu
  f.AddTech(1, 3, d, 1, 9, 6, 3000);     // a deleted menu
  f.AddItem(1, 1, d, 1, 10, 5, 3, 6000);  // シャンプー 3 at cost 400
  f.AddItem(1, 2, d, 1, 11, 6, 1, 4000);  // a deleted item
}

TEST(ShopDailyPage, CategoryMenuAndSetMenuTables) {
  TShopDailyFolder f(ShopDailyIni(false, true, false, QStringLiteral("[ShopDailyTotal]\nShowMaterialCost=1\n")));
  AddLines(f);
  TFormShopDailyTotal* page = f.Page();
  page->resize(1200, 700);
  page->show();
  page->SetShop(ShopList->FindByID(1));
  page->PageAnalyze->setCurrentWidget(page->SheetItemMenu);
  page->SetDate(AprilDay(8));
  TStringGrid* item = page->GridItem;
  ASSERT_EQ(GridRow(item, 0), (QStringList{"来店種別", "分類名", "個数", "売上", "平均単価", "個数比率", "売上比率",
                                           "仕入額", "粗利額", "材料費"}));
  // The deleted item counts in the visit type's total, not in a category row.
  EXPECT_EQ(GridRow(item, 1),
            (QStringList{"ヘア", "ヘアケア", "3", "6,000", "2,000", "75.0%", "60.0%", "1,200", "4,800", "3,600"}));
  // The divisors are these 4 pieces and 10,000, so the category above has 3 / 4 = 75.0% and 6,000
  // / 10,000 = 60.0%. Its purchase cost is 3 x 400 = 1,200. The deleted item adds its sales but no
  // cost, so the profit is 10,000 - 1,200 = 8,800.
  EXPECT_EQ(GridRow(item, 2), (QStringList{"", "合計", "4", "10,000", "2,500", "", "", "1,200", "8,800", ""}));
  EXPECT_EQ(GridRow(item, 3).mid(0, 3), (QStringList{"ネイル", "合計", ""})) << "a visit type without categories";
  // The sub-tab changes the columns of the same grid: an ID and a caption column come in and the
  // material cost goes, so column numbers from here on differ from those above.
  page->TabsItem->setCurrentIndex(1);
  EXPECT_EQ(GridRow(item, 1), (QStringList{"ヘア", "ヘアケア", "10", "シャンプー", "3", "6,000", "2,000", "75.0%",
                                           "60.0%", "1,200", "4,800"}));
  EXPECT_EQ(GridRow(item, 2), (QStringList{"", "合計", "", "", "4", "10,000", "2,500", "", "", "1,200", "8,800"}));
  EXPECT_EQ(ShopDailyCellStyle(TShopDailyGridKind::Tech, item, 2, 1).Color, clGridRowLabel) << "the menu ID column";
  EXPECT_GE(item->ColWidths(3), 100) << "the menu captions' column is at least 100 wide";
  EXPECT_EQ(item->ColWidths(4), 80);
  EXPECT_EQ(ShopDailyCellStyle(TShopDailyGridKind::Tech, item, 3, 1).Align, 0);

  page->PageAnalyze->setCurrentWidget(page->SheetMenu);
  TStringGrid* tech = page->GridTech;
  // Two cuts of 6,000 and 5,000 make 11,000: 2 / 4 lines is 50.0%, 11,000 / 18,000 is 61.1%, and
  // 0.2 x 11,000 is 2,200.
  EXPECT_EQ(GridRow(tech, 1),
            (QStringList{"ヘア", "カット", "2", "11,000", "5,500", "50.0%", "61.1%", "2,200"}))
      << "no stored rate: 0.2 of the sales";
  EXPECT_EQ(GridRow(tech, 2), (QStringList{"", "カラー", "1", "4,000", "4,000", "25.0%", "22.2%", "800"}));
  // The deleted menu's 3,000 is in this total but in no category row, so the rows above add up to
  // 3 lines and 15,000 against 4 and 18,000.
  EXPECT_EQ(GridRow(tech, 3), (QStringList{"", "合計", "4", "18,000", "4,500", "", "", ""}));
  EXPECT_EQ(GridRow(tech, 4).mid(0, 3), (QStringList{"ネイル", "ケア", ""})) << "no lines: empty, not 0";
  // Rows 1 to 3 belong to the first visit type and rows 4 and 5 to the second, each block closing
  // with its total. Callers have to expect -1 for an object without a row.
  EXPECT_EQ(page->FindSubtotalRow(tech, 1), 3);
  EXPECT_EQ(page->FindSubtotalRow(tech, 2), 5);
  EXPECT_EQ(page->FindObjectRow(tech, TechCategoryList->FindByID(2)), 2);
  EXPECT_EQ(page->FindObjectRow(tech, nullptr), -1);
  // Painting: the visit type's total row on the subtotal colour from column 1 on, a block
  // caption cell without object widened upward into the one above.
  struct StyleRow {
    int col, row;
    TColor color;
    int widenUp;
  };
  for (const StyleRow& r : {StyleRow{2, 3, clGridLavender, 0}, StyleRow{1, 3, clGridFixedGreen, 0},
                            StyleRow{2, 1, clWhite, 0}, StyleRow{0, 2, clGridHeaderGreen, 2},
                            StyleRow{0, 1, clGridHeaderGreen, 0}}) {
    const TShopDailyCellStyle style = ShopDailyCellStyle(TShopDailyGridKind::Tech, tech, r.col, r.row);
    EXPECT_EQ(style.Color, r.color) << r.col << "," << r.row;
    EXPECT_EQ(style.WidenUp, r.widenUp) << r.col << "," << r.row;
  }

  // With tax: the category amounts of the exclusive period rise by the tax, set menus not.
  page->SetTaxMode(2);
  // 11,000 x 1.1 = 12,100. The set menu below keeps its 10,000 in the same tax mode.
  EXPECT_EQ(tech->Cells(3, 1), QStringLiteral("12,100"));
  page->TabsTech->setCurrentIndex(2);
  ASSERT_EQ(tech->RowCount(), 2) << "only the set menu of the master gets a row";
  // The set menu's two lines sit on one slip and count once. Its shares are 1 / 3 = 33.3%, not 1 /
  // 4 as by lines, and 10,000 / 18,000 = 55.6%.
  EXPECT_EQ(GridRow(tech, 1), (QStringList{"1", "カットカラー", "1", "10,000", "10,000", "33.3%", "55.6%"}))
      << "one slip; shares of all lines, they need not add up to 100.0%";

  // The staff filter narrows every figure, the denominators included.
  page->SetTaxMode(1);
  page->TabsTech->setCurrentIndex(0);
  page->ComboStaff->setCurrentIndex(page->ComboStaff->findText(QStringLiteral("佐藤 一郎")));
  page->ComboStaffChange();
  ASSERT_EQ(page->Staff, AllStaffList->FindByID(6));
  // Staff 6 has the 5,000 cut and the 3,000 of the deleted menu, so the divisors shrink to 2 lines
  // and 8,000: 1 / 2 = 50.0% and 5,000 / 8,000 = 62.5%.
  EXPECT_EQ(GridRow(tech, 1), (QStringList{"ヘア", "カット", "1", "5,000", "5,000", "50.0%", "62.5%", "1,000"}));
  EXPECT_EQ(GridRow(tech, 3), (QStringList{"", "合計", "2", "8,000", "4,000", "", "", ""}));
}

TEST(ShopDailyPage, MaterialCostUsesTheStoredRate) {
  TShopDailyFolder f(ShopDailyIni(false, true, false,
                                  QStringLiteral("[ShopDailyTotal]\nShowMaterialCost=1\n[CostRate_Item]\n10=0.25\n")));
  f.AddItem(1, 1, AprilDay(8), 1, 10, 5, 1, 10000);
  f.AddTech(1, 1, AprilDay(8), 1, 2, 5, 10000);
  TFormShopDailyTotal* page = f.Page();
  page->PageAnalyze->setCurrentWidget(page->SheetItemMenu);
  page->SetDate(AprilDay(8));
  // 10,000 x 0.25 from the settings gives 2,500. The technique table has no stored rate here and
  // falls back to 0.2, which gives 2,000.
  EXPECT_EQ(page->GridItem->Cells(9, 1), QStringLiteral("2,500"));
  page->PageAnalyze->setCurrentWidget(page->SheetMenu);
  EXPECT_EQ(page->GridTech->Cells(7, 2), QStringLiteral("2,000")) << "カラー without a stored rate";
  EXPECT_TRUE(page->ButtonCostRate->isVisibleTo(page));

  // A rate changed in the dialog shows at once in the table in front.
  page->PageAnalyze->setCurrentWidget(page->SheetItemMenu);
  // The answer is queued before the button is clicked, because the modal dialog runs inside that
  // call. The function then acts as the user: it finds the category by its caption in column 1,
  // skipping the heading row, sets the rate in column 2 and presses OK.
  f.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    TMaterialCostRateDlg* dlg = GetMaterialCostRateDlg();
    for (int r = 1; r < dlg->GridItem->RowCount(); ++r)
      if (dlg->GridItem->Cells(1, r) == QStringLiteral("ヘアケア")) dlg->GridItem->SetCells(2, r, QStringLiteral("0.5"));
    dlg->ButtonOKClick();
    return dlg->ModalResult();
  }));
  page->ButtonCostRateClick();
  // 10,000 x 0.5: the table is filled again without the date being set or the tab changed.
  EXPECT_EQ(page->GridItem->Cells(9, 1), QStringLiteral("5,000"));
}

// Every grid kind's cell look as one table over a small grid: header objects at (1,0), row
// objects in row 2, the current cell at (4,3), a tag of 1 (the menu form of a table).
TEST(ShopDailyPage, CellStylesOfEveryGridKind) {
  TStringGrid grid;
  grid.SetColCount(5);
  grid.SetRowCount(5);
  grid.SetFixedCols(1);
  grid.setProperty("Tag", 1);
  // The address serves merely as an object that is not null; the number behind it is never read
  // here. What matters to the styles is which cells have an object and which have none.
  static int mark = 0;
  grid.SetObjects(1, 0, &mark);
  grid.SetObjects(0, 2, &mark);
  grid.SetObjects(1, 2, &mark);
  // This caption sits in row 1 and row 2 has none, which gives the payment kind one cell of each
  // sort in column 0.
  grid.SetCells(0, 1, QStringLiteral("現金"));
  grid.SetCol(4);
  grid.SetRow(3);
  using K = TShopDailyGridKind;
  // Align is 0 for left, 1 for centre and 2 for right. The widen values are the pixels by which a
  // cell grows over the grid line next to it, so that joined cells look like one.
  struct Row {
    K Kind;
    int Col, Row;
    TColor Color;
    int Align;
    bool Bold;
    int WidenLeft, WidenUp;
  } rows[] = {
      {K::Payment, 2, 0, clGridHeader, 1, true, 0, 0},
      {K::Payment, 0, 1, clGridRowLabel, 0, false, 0, 0},
      {K::Payment, 0, 2, clGridRowLabel, 0, false, 0, 2},  // an empty caption joins the one above
      {K::Payment, 2, 2, clWhite, 2, false, 0, 0},
      {K::VisitType, 1, 0, clGridHeader, 0, true, 0, 0},
      {K::VisitType, 2, 0, clGridHeader, 0, true, 2, 0},  // no object: part of the band on its left
      {K::VisitType, 2, 1, clGridFixed, 1, true, 0, 0},
      {K::VisitType, 0, 3, clGridRowLabel, 0, false, 0, 0},
      {K::VisitType, 2, 3, clWhite, 2, false, 0, 0},
      {K::Tech, 3, 0, clGridHeader, 1, true, 0, 0},
      {K::Tech, 2, 1, clGridRowLabel, 2, false, 0, 0},  // the menu ID, right-aligned
      {K::Tech, 3, 1, clGridRowLabel, 0, false, 0, 0},  // the menu caption
      {K::Tech, 4, 1, clWhite, 2, false, 0, 0},
      {K::Staff, 1, 0, clGridHeader, 0, true, 0, 0},
      {K::Staff, 2, 0, clGridHeader, 0, true, 2, 0},
      {K::Staff, 2, 1, clGridFixed, 1, true, 0, 0},
      {K::Staff, 0, 2, clGridRowLabel, 0, false, 0, 0},
      {K::Staff, 2, 2, clWhite, 2, false, 0, 0},
      {K::Approach, 1, 0, clGridHeader, 0, false, 0, 0},
      {K::Approach, 2, 0, clGridHeader, 0, false, 2, 0},
      {K::Approach, 2, 1, clGridHeaderLight, 1, false, 0, 0},
      {K::Approach, 0, 2, clGridHeaderGreen, 0, false, 0, 0},
      {K::Approach, 0, 3, clGridHeaderGreen, 0, false, 0, 2},
      {K::Approach, 1, 3, clGridFixedGreen, 0, false, 0, 2},
      {K::Approach, 2, 3, clGridRowLabel, 0, false, 0, 0},
      {K::Approach, 3, 3, clGridCurrentRow, 2, false, 0, 0},
      {K::Approach, 4, 2, clGridViolet, 2, false, 0, 0},
      {K::Approach, 3, 2, clWhite, 2, false, 0, 0},
      {K::Work, 2, 0, clGridHeader, 1, true, 0, 0},
      {K::Work, 0, 2, clGridRowLabel, 0, false, 0, 0},
      {K::LargeCategory, 2, 0, clGridHeader, 1, true, 0, 0},
      {K::LargeCategory, 0, 3, clGridRowLabel, 0, false, 0, 0},
      {K::LargeCategory, 2, 3, clWhite, 2, false, 0, 0},
  };
  for (const Row& r : rows) {
    const TShopDailyCellStyle s = ShopDailyCellStyle(r.Kind, &grid, r.Col, r.Row);
    // Names the kind, column and row in each message, since all entries run through the same five
    // checks.
    const std::string at = std::to_string(int(r.Kind)) + " (" + std::to_string(r.Col) + "," + std::to_string(r.Row) + ")";
    EXPECT_EQ(s.Color, r.Color) << at;
    EXPECT_EQ(s.Align, r.Align) << at;
    EXPECT_EQ(s.Bold, r.Bold) << at;
    EXPECT_EQ(s.WidenLeft, r.WidenLeft) << at;
    EXPECT_EQ(s.WidenUp, r.WidenUp) << at;
  }
  // Painted: right-aligned text lies in the right half of its cell, left-aligned in the left.
  for (const int align : {0, 2}) {
    // The cell is 200 wide so that x = 100 splits it into halves, and it starts white so that dark
    // pixels can come from the text alone.
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter canvas(&image);
    TShopDailyCellStyle style;
    style.Align = uint8_t(align);
    PaintShopDailyCell(canvas, image.rect(), QStringLiteral("1,000"), style, QFont());
    // The painter is ended before the pixels are read, so the drawing is complete in the image.
    canvas.end();
    int left = 0, right = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++(x < 100 ? left : right);
    // Both halves are checked: the text must be in the expected one, and not a single dark pixel
    // may be in the other. Text centred or wider than 100 would fail the second check.
    EXPECT_GT(align == 2 ? right : left, 0) << align;
    EXPECT_EQ(align == 2 ? left : right, 0) << align;
  }
}

// ---- export and print ----

TEST(ShopDailyPage, ExportWritesTheActiveGrid) {
  TShopDailyFolder f(ShopDailyIni(false, true));
  AddSalesDays(f);
  TFormShopDailyTotal* page = f.Page();
  page->SetDate(AprilDay(1));
  TempFolder tmp;
  // The answer has to be queued before the click. It names the file without an extension, and the
  // file read back below is out.csv.
  f.Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, tmp.File(QStringLiteral("out"))));
  page->ButtonExportClick();
  // Value holds the file name the dialog was offered: tab caption, date and shop.
  EXPECT_EQ(f.Dialogs.Last().Value, QStringLiteral("客数と売上 2024年4月1日（月） 本店"));
  EXPECT_EQ(f.Dialogs.Last().Text, QStringLiteral("CSVファイル(*.csv)|*.csv"));
  const QString csv = FromCp932(ReadBytes(tmp.File(QStringLiteral("out.csv"))));
  // Amounts are exported as shown, with their thousands separators, so those with a comma stand in
  // quotes and 240 does not.
  EXPECT_TRUE(csv.contains(QStringLiteral("現金,2,\"3,000\",\"3,240\",240"))) << csv.toStdString();
  EXPECT_FALSE(csv.contains(QStringLiteral("売上詳細"))) << "the payment table only";
}

QString PdfText(const QString& pdf) {
  // The layout option keeps text that stands side by side on one line, which the title check of
  // the print test relies on. The final dash sends the text to standard output.
  const ProcessResult r = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  return QString::fromUtf8(r.Out);
}

bool PdfIsLandscape(const QString& pdf) {
  const ProcessResult r = RunProgram(QStringLiteral("pdfinfo"), {pdf});
  for (const QString& line : QString::fromUtf8(r.Out).split(u'\n'))
    if (line.startsWith(QStringLiteral("Page size:"))) {
      // After the ten characters of the label the line reads like "842 x 595 pts", so parts 0 and
      // 2 are width and height. The two are compared as they stand, with the paper size left open.
      const QStringList parts = line.mid(10).simplified().split(u' ');
      return parts.size() >= 3 && parts[0].toDouble() > parts[2].toDouble();
    }
  // Without a size line the false below would read as upright and satisfy the checks for that, so
  // the failure is recorded here.
  ADD_FAILURE() << "no page size";
  return false;
}

TEST(ShopDailyPage, PrintOrientationAndSubTabTitle) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  for (bool ignoreWrap : {false, true}) {
    SCOPED_TRACE(ignoreWrap ? "IgnoreWrap" : "wrapped");
    TShopDailyFolder f(ShopDailyIni(false, true, false,
                                    ignoreWrap ? QStringLiteral("[Print]\nIgnoreWrap=1\n") : QString()));
    AddSalesDays(f);
    AddLines(f);
    TFormShopDailyTotal* page = f.Page();
    TempFolder tmp;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The print form outlives this loop pass but the printer does not, so the pointer is set back
    // to null at the end of the body.
    GetFormDailyTotalPrint()->SetPrinter(&printer);
    page->SetDate(AprilDay(2));
    const QString sales = tmp.File(QStringLiteral("sales.pdf"));
    // Each print gets its own file name beforehand; otherwise it would write over the PDF of the
    // print before.
    printer.setOutputFileName(sales);
    page->PrintActiveTab(false);
    EXPECT_TRUE(PdfIsLandscape(sales));
    const QString salesText = PdfText(sales);
    for (const char* caption : {"売上支払別詳細", "売上詳細", "来店種別客数と売上", "5,450"})
      EXPECT_TRUE(salesText.contains(QString::fromUtf8(caption))) << caption;
    // The printed cells take the screen's styles: a header cell of the visit-type table
    // without a group marker reaches 2 to the left (and not up).
    QImage image(8, 8, QImage::Format_RGB32);
    // The canvas is there because the draw handlers need one. Nothing is read from its image; the
    // checks look at the cell parameters the handlers change.
    QPainter canvas(&image);
    TVesmarGridPrinter& printed = GetFormDailyTotalPrint()->Printer();
    // The sales tab prints three tables in one go. Items 0 and 1 are the payment tables and item 2
    // is the visit-type table, an order the handler calls below rely on.
    ASSERT_EQ(printed.GridList.Count(), 3);
    TCellParam cell;
    cell.Rect = QRect(100, 50, 40, 20);
    printed.GridList.Items(2)->OnDrawCell(page->GridSales2, canvas, 2, 0, cell);
    // The left edge moves from 100 to 98 and the width grows from 40 to 42, so the right edge
    // stays where it was.
    EXPECT_EQ(cell.Rect, QRect(98, 50, 42, 20));
    EXPECT_NE(cell.Font.family(), QStringLiteral("ＭＳ ゴシック"));
    // The payment tables' header cells centred in place.
    for (int grid : {0, 1}) {
      TCellParam header;
      header.Rect = QRect(100, 50, 40, 20);
      printed.GridList.Items(grid)->OnDrawCell(printed.GridList.Items(grid)->Grid, canvas, 1, 0, header);
      EXPECT_EQ(header.HorzAlign, 1) << grid;
      EXPECT_EQ(header.Rect, QRect(100, 50, 40, 20)) << grid;
    }

    page->PageAnalyze->setCurrentWidget(page->SheetMenu);
    page->TabsTech->setCurrentIndex(1);
    // The date moves to the 8th, the day of the technique and retail lines; the sales slips lie on
    // other days.
    page->SetDate(AprilDay(8));
    const QString menu = tmp.File(QStringLiteral("menu.pdf"));
    printer.setOutputFileName(menu);
    page->PrintActiveTab(false);
    EXPECT_FALSE(PdfIsLandscape(menu));
    const QString text = PdfText(menu);
    const QString title = page->Title();
    EXPECT_TRUE(text.contains(QStringLiteral("11,000"))) << text.toStdString();
    const int at = text.indexOf(QStringLiteral("本店"));
    ASSERT_GE(at, 0) << text.toStdString();
    const QString line = text.mid(at).section(u'\n', 0, 0);
    // From the shop name to the end of its line: with IgnoreWrap the sub-tab caption follows on
    // the same line, without it the caption goes to a later one. The next check makes sure it is
    // printed in both cases.
    EXPECT_EQ(line.contains(QStringLiteral("メニュー別")), ignoreWrap) << line.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("メニュー別")));

    // The category sub-tab prints upright too.
    page->TabsTech->setCurrentIndex(0);
    const QString categories = tmp.File(QStringLiteral("categories.pdf"));
    printer.setOutputFileName(categories);
    page->PrintActiveTab(false);
    ASSERT_TRUE(QFileInfo::exists(categories));
    EXPECT_FALSE(PdfIsLandscape(categories));
    EXPECT_TRUE(PdfText(categories).contains(QStringLiteral("11,000")));

    // The large-category table prints in the fixed-width font.
    page->PageAnalyze->setCurrentWidget(page->SheetTechLargeCategory);
    printer.setOutputFileName(tmp.File(QStringLiteral("large.pdf")));
    page->PrintActiveTab(false);
    TCellParam large;
    // Here the printer's own handler is asked, not one from the table list as for the sales tab.
    // The print comes first, so that the printer is set up for this table.
    GetFormDailyTotalPrint()->Printer().OnDrawCell(page->GridLargeCategory, canvas, 1, 1, large);
    EXPECT_EQ(large.Font.family(), QStringLiteral("ＭＳ ゴシック"));

    // The approach table prints across.
    page->PageAnalyze->setCurrentWidget(page->SheetApproach);
    const QString approach = tmp.File(QStringLiteral("approach.pdf"));
    printer.setOutputFileName(approach);
    page->PrintActiveTab(false);
    ASSERT_TRUE(QFileInfo::exists(approach));
    EXPECT_TRUE(PdfIsLandscape(approach));
    // Lets go of the local printer before it is destroyed at the end of this pass.
    GetFormDailyTotalPrint()->SetPrinter(nullptr);
  }
}

}  // namespace
}  // namespace vesmar::test
