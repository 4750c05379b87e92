// The staff pages of the analysis menu on a real data folder, offscreen: technique categories
// by staff, customer types by staff and one staff member's days; their grids, the tax display,
// the CSV export read back in CP932 and the prints read back from PDF.
#include "analyses/pages/VesmarAnalyzeByCustomerTypeFm.h"
#include "analyses/pages/VesmarDailyTotalListStaffFm.h"
#include "analyses/pages/VesmarTechCategoryTotalByStaffFm.h"

#include "../../backoffice/common/PdfReadBack.h"
#include "../../master/masterdm/MasterFolder.h"

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "database/DModuleNew.h"
#include "platform/rtl/Cp932.h"
#include "support/TestSupport.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvButton.h"
#include "ui/forms/FormUtility.h"
#include "ui/printing/VesmarPrintDlg.h"
#include "ui/printing/VesmarPrinter.h"

#include <QComboBox>
#include <QPointer>
#include <QPrinter>

#include <functional>

#include <gtest/gtest.h>

namespace vesmar::test {
namespace {

TDateTime April(int day) { return EncodeDate(2024, 4, day); }

// One entry per column, so comparing the result with a list also checks the column count: a
// missing or extra column fails the comparison.
QStringList GridRow(const TStringGrid* grid, int row) {
  QStringList texts;
  for (int c = 0; c < grid->ColCount(); ++c) texts << grid->Cells(c, row);
  return texts;
}

// Shops 1 本店, 2 駅前店 and 3 北店 (no staff); visit types 1 ヘア and 2 ネイル; customer types
// 新規, 再来, 固定; technique categories 1 カット, 2 カラー and the disabled 3 ケア; staff 5 山田
// 花子 and 6 佐藤 一郎 of shop 1, 7 鈴木 次郎 of shop 2. Slips are entered without tax at 10 %.
class StaffPages : public ::testing::Test {
 protected:
  // Settings, tables and master rows are in place before any page opens. The shops, staff and
  // categories entered here are what the row counts and captions in the tests are worked out from,
  // so a row added here shifts many expectations.
  StaffPages()
      : F(QStringLiteral("[ApplicationKind]\nFRONT=1\nOFFICE=1\n[General]\nCompanyID=7\nShopID=1\nTaxType=1\n"
                         "TaxRate=0.1\n")) {
    TDModuleNew creator(F.DataFolder(), [](const QString&) {}, {7, 1});
    // The slip tables have to exist before the helpers below insert into them.
    for (const char* t : {"Slip.db", "Slip_R.db", "Slip_V.db", "Slip_T.db", "Slip_Ap.db", "Ana_LC.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(t));
    F.Exec(QStringLiteral("INSERT INTO Shop (ShopID, ShopName, Status, SortIndex) VALUES (1, '本店', 0, 1), "
                          "(2, '駅前店', 0, 2), (3, '北店', 0, 3)"));
    F.Exec(QStringLiteral("INSERT INTO V_Type (VisitTypeID, Caption, Status, SortIndex) VALUES (1, 'ヘア', 0, 1), "
                          "(2, 'ネイル', 0, 2)"));
    F.Exec(QStringLiteral("INSERT INTO c_type (CustomerTypeID, Caption, Status) VALUES (1, '新規', 0), (2, '再来', 0), "
                          "(3, '固定', 0)"));
    F.Exec(QStringLiteral("INSERT INTO Cate_T (CategoryID, VisitTypeID, Caption, Status, SortIndex) VALUES "
                          "(1, 1, 'カット', 0, 1), (2, 1, 'カラー', 0, 2), (3, 2, 'ケア', 1, 3)"));
    F.Exec(QStringLiteral("INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName, SortIndex) VALUES "
                          "(5, 1, 0, '山田', '花子', 1), (6, 1, 0, '佐藤', '一郎', 2), (7, 2, 0, '鈴木', '次郎', 3)"));
    // A dialog that no test has scripted is reported as a failure instead of passing unnoticed.
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); };
  }
  // The destructor body runs before the members are destroyed, so the pages are deleted, and then
  // the data modules reset, while the folder in F still exists. Keep the pages first: they show
  // data loaded through those modules.
  ~StaffPages() override {
    delete GetFormTechCategoryTotalByStaff();
    delete GetFormAnalyzeByCustomerType();
    delete GetFormDailyTotalListStaff();
    ResetDataModules();
  }

  // Enters one technique line for the categories page. Visit type and technique are fixed at 1, so
  // a test varies only shop, slip, date, staff, category and sales.
  void Tech(int shop, int slip, TDateTime date, int staff, int category, int sales) {
    // Static, so the line number goes on rising from test to test in one process. No expectation
    // may rest on its value; it only keeps the lines of a slip apart.
    static int line = 0;
    F.Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, \"Date\", VisitTypeID, TechID, StaffID, CategoryID, "
                          "SalesWithoutTax) VALUES (?, ?, ?, ?, 1, 1, ?, ?, ?)"),
           {shop, slip, ++line, date, staff, category, sales});
  }
  // Filled by position in the tests: {1, 1, 1, 1, 5, {}, 4000} is shop 1, slip 1, visit type 1,
  // customer type 1, staff 5, nobody named, 4,000 of technique sales. A field put in the middle
  // would shift the meaning of these lists; new ones belong at the end with a default.
  struct TVisit {
    int Shop, Slip, VisitType, CustomerType, Staff;
    QVariant Named = {};
    int Tech = 0;
    bool Claim = false, ShopCustomer = false;
  };
  // The date is fixed at 10 April, so a test sees these visits only if its period covers that day.
  // An empty Named is stored as NULL, which means a visit without 指名.
  void Visit(const TVisit& v) {
    F.Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerTypeID, StaffID, "
                          "NamedStaffID, IsClaim, IsShopCustomer, TechSalesWithoutTax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {v.Shop, v.Slip, v.VisitType, April(10), v.CustomerType, v.Staff, v.Named, v.Claim ? 1 : 0,
            v.ShopCustomer ? 1 : 0, v.Tech});
  }
  // One slip's totals for the page of a member's days. Staff served the slip, Named was asked for
  // and Intro introduced the customer; the three may differ, and each feeds other columns.
  struct TSummary {
    int Slip;
    TDateTime Date;
    int Staff, CustomerType;
    QVariant Named = {};
    int TechCount = 0, Tech = 0, Item = 0;
    bool Claim = false, Next = false;
    QVariant Intro = {};
  };
  // The shop is fixed at 1; a slip for another shop has to be moved afterwards, as SetUp does with
  // slip 16. The total is always technique plus retail sales, and Next stores a next booking 30
  // days after the slip, otherwise NULL.
  void Summary(const TSummary& s) {
    F.Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerTypeID, StaffID, NamedStaffID, IsClaim, "
                          "TechCount, TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, NextDate, "
                          "IntroducedStaffID) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {s.Slip, s.Date, s.CustomerType, s.Staff, s.Named, s.Claim ? 1 : 0, s.TechCount, s.Tech, s.Item,
            s.Tech + s.Item, s.Next ? QVariant(s.Date + 30) : QVariant(), s.Intro});
  }
  // Item type 0 ends up in the 技術AP columns and 1 in the 店販AP columns. Staff and date are stored
  // on the row itself, so no matching slip summary is needed.
  void Approach(TDateTime date, int staff, int itemType, int count, int sales) {
    // The first slip is 101, clear of the two-digit numbers the tests give to their own summaries.
    static int slip = 100;
    F.Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, MenuID, CategoryID, StaffID, ApCount, ApSales, "
                          "\"Date\") VALUES (1, ?, ?, 1, 1, ?, ?, ?, ?)"),
           {++slip, itemType, staff, count, sales, date});
  }
  // Loads the master data before ShopList is searched, then sets shop, tax display and period
  // through the same calls the tests use later. Tax type 1 is the 外税 display. Enter rows before
  // calling this: a page that is already loaded does not pick up later ones until something makes
  // it load again.
  template <class TPage>
  TPage* Open(TPage* (*accessor)(), TDateTime start, TDateTime end, int shopID = 1) {
    F.Master();
    TPage* page = accessor();
    page->SetShop(ShopList->FindByID(shopID));
    page->SetTaxType(1);
    page->SetTerm(start, end);
    return page;
  }

  TMasterFolder F;
  TScriptedDialogs Dialogs;
};

// ---- technique categories by staff ----

TEST_F(StaffPages, TechCategoriesOfAShopWithoutStaffShowTheHeadersAndOneEmptyRow) {
  TFormTechCategoryTotalByStaff* page = Open(&GetFormTechCategoryTotalByStaff, April(1), April(30), 3);
  const TStringGrid* g = page->GridData;
  // Two header rows and one empty row, which stands in for the missing staff.
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->FixedRows(), 2);
  EXPECT_EQ(GridRow(g, 0), (QStringList{"スタッフ名", "", "カット", "", "カラー"})) << "the disabled ケア has no columns";
  EXPECT_EQ(GridRow(g, 1), (QStringList{"", "件数", "売上", "件数", "売上"}));
  EXPECT_EQ(GridRow(g, 2), (QStringList{"", "", "", "", ""}));
  // Columns 1 and 2 belong to カット, 3 and 4 to カラー. The caption text is in the second cell of a
  // pair, but the category object hangs on the first, here column 3.
  EXPECT_EQ(static_cast<TVesmarCategory*>(g->Objects(3, 0))->ID(), 2) << "the pair's first cell carries its category";
  EXPECT_EQ((QList<int>{g->ColWidths(0), g->ColWidths(1), g->ColWidths(2)}), (QList<int>{120, 48, 64}));
}

// Each line entered here tests one reason to be shown or left out. For shop 1 in April, two lines
// of staff 5 and one of the unknown staff 2 remain.
TEST_F(StaffPages, TechCategoriesByStaffWithUnknownStaffAndTheTaxDisplay) {
  Tech(1, 1, April(3), 5, 1, 4000);
  Tech(1, 2, April(4), 5, 1, 6000);
  Tech(1, 2, April(4), 5, 3, 3000);  // the disabled category
  Tech(1, 3, April(5), 2, 2, 5000);  // a staff ID the master does not know
  Tech(2, 1, April(5), 7, 1, 9000);  // another shop
  Tech(1, 4, EncodeDate(2024, 5, 1), 6, 1, 1000);  // after the period
  TFormTechCategoryTotalByStaff* page = Open(&GetFormTechCategoryTotalByStaff, April(1), April(30));
  const TStringGrid* g = page->GridData;
  // Two header rows, then staff 2, 5 and 6.
  ASSERT_EQ(g->RowCount(), 5);
  EXPECT_EQ(GridRow(g, 2), (QStringList{"?[2]", "", "", "1", "5,000"})) << "sorted by ID before the shop's staff";
  EXPECT_EQ(GridRow(g, 3), (QStringList{"山田 花子", "2", "10,000", "", ""})) << "the disabled category's lines show nowhere";
  EXPECT_EQ(GridRow(g, 4), (QStringList{"佐藤 一郎", "", "", "", ""})) << "a member without lines keeps an empty row";

  // The slips hold amounts without tax, so 内税 multiplies at display: 4,000 + 6,000 = 10,000, times
  // 1.1 is 11,000. The count of 2 is not touched.
  page->SetTaxType(2);
  EXPECT_EQ(GridRow(g, 3), (QStringList{"山田 花子", "2", "11,000", "", ""})) << "内税表示 of an exclusive period";

  // A null shop means all shops. Shop 2's 鈴木 joins as the fourth row below the two headers, and
  // the tax display chosen above still holds: 9,000 becomes 9,900.
  page->SetShop(nullptr);
  EXPECT_EQ(g->RowCount(), 6) << "all shops: the whole staff";
  EXPECT_EQ(GridRow(g, 5), (QStringList{"鈴木 次郎", "1", "9,900", "", ""}));
}

// ---- customer types by staff ----

// All shops chosen again while a page shows them is no change, as one shop chosen again is
// not: the grid stays as loaded, and setting the period loads it afresh.
TEST_F(StaffPages, AllShopsChosenAgainKeepTheGridUntilThePeriodIsSet) {
  Tech(1, 1, April(3), 5, 1, 4000);
  Visit({1, 1, 1, 1, 5, {}, 4000});
  TFormTechCategoryTotalByStaff* tech = Open(&GetFormTechCategoryTotalByStaff, April(1), April(30));
  TFormAnalyzeByCustomerType* types = Open(&GetFormAnalyzeByCustomerType, April(1), April(30));
  // Both pages go through the same steps by way of their common base class. The grids are paired
  // with them separately, and column 1 is the count of the first pair in either one.
  const std::pair<TFormCustomTermAnalyze*, const TStringGrid*> pages[] = {{tech, tech->GridData},
                                                                          {types, types->GridData}};
  for (const auto& [page, grid] : pages) {
    // The pages were opened on shop 1, so this first choice of all shops is a real change and
    // loads: two header rows plus staff 5, 6 and 7.
    page->SetShop(nullptr);
    EXPECT_EQ(grid->RowCount(), 5) << "another shop loads: the whole staff";
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("1")) << "山田 花子, カット or 新規";
  }
  // Entered behind the loaded pages. The count in the grid now tells whether a page has read its
  // data again: 1 means the old load, 2 a new one.
  Tech(1, 2, April(4), 5, 1, 1000);
  Visit({1, 2, 1, 1, 5, {}, 1000});
  for (const auto& [page, grid] : pages) {
    page->SetShop(nullptr);
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("1"));
    // The dates are the same as before, yet setting them loads again; unlike the shop, the period
    // is not compared with the one already set.
    page->SetTerm(April(1), April(30));
    EXPECT_EQ(grid->Cells(1, 2), QStringLiteral("2"));
  }
}

// A member named on a visit of the shop who neither serves there nor belongs to the shop gets
// a row with his 指名.
TEST_F(StaffPages, AMemberOnlyNamedOnAVisitGetsARow) {
  // Staff 5 of shop 1 serves, staff 7 of shop 2 is named.
  Visit({1, 1, 1, 1, 5, 7, 4000});
  TFormAnalyzeByCustomerType* page = Open(&GetFormAnalyzeByCustomerType, April(1), April(30));
  const TStringGrid* g = page->GridData;
  ASSERT_EQ(g->RowCount(), 5) << "5 and 6 of the shop, 7 named";
  EXPECT_EQ(g->Cells(0, 4), QStringLiteral("鈴木 次郎"));
  // After the name column come six pairs: three customer types, 店舗, 総客 and 指名, so 指名 is in columns
  // 11 and 12. The named member is credited there with the visit's full 4,000, although 5 served
  // it.
  EXPECT_EQ(g->Cells(11, 4), QStringLiteral("1")) << "指名";
  EXPECT_EQ(g->Cells(12, 4), QStringLiteral("4,000"));
}

// The visits are chosen so that each group of columns gets a value somewhere and the claim would
// show at once: with it, 山田 would have 2 visits and 12,000 under 新規.
TEST_F(StaffPages, CustomerTypesByStaffOfOneVisitType) {
  Visit({1, 1, 1, 1, 5, 5, 4000});
  Visit({1, 2, 1, 2, 5, {}, 6000});
  Visit({1, 3, 1, 2, 7, {}, 3000, false, true});  // staff of shop 2 serving a shop customer here
  Visit({1, 4, 1, 1, 5, {}, 8000, true});         // a claim
  Visit({1, 5, 2, 3, 6, 6, 2000});
  TFormAnalyzeByCustomerType* page = Open(&GetFormAnalyzeByCustomerType, April(1), April(30));
  const TStringGrid* g = page->GridData;
  EXPECT_EQ(page->VisitTypeID, 1);
  EXPECT_EQ(GridRow(g, 0), (QStringList{"", "新規", "", "再来", "", "固定", "", "店舗", "", "総客", "", "指名", ""}));
  EXPECT_EQ(GridRow(g, 1).mid(0, 3), (QStringList{"スタッフ名", "客数", "売上"}));
  ASSERT_EQ(g->RowCount(), 5);
  // 新規 has slip 1 and 再来 slip 2; 総客 adds them to 2 visits and 10,000. 指名 holds slip 1 alone, where
  // 5 is both serving and named, and is not added to the total again.
  EXPECT_EQ(GridRow(g, 2), (QStringList{"山田 花子", "1", "4,000", "1", "6,000", "", "", "", "", "2", "10,000", "1", "4,000"}))
      << "the claim is left out; cells without a value stay empty";
  EXPECT_EQ(GridRow(g, 3), (QStringList{"佐藤 一郎", "", "", "", "", "", "", "", "", "", "", "", ""}));
  // The visit has customer type 再来 but is marked as a shop customer, so it counts under 店舗 and not
  // under 再来. It still enters 総客.
  EXPECT_EQ(GridRow(g, 4), (QStringList{"鈴木 次郎", "", "", "", "", "", "", "1", "3,000", "1", "3,000", "", ""}))
      << "a member of another shop's staff with visits here gets a row";
  EXPECT_EQ(g->Objects(0, 4), AllStaffList->FindByID(7));

  page->ComboVisitType->setCurrentIndex(1);
  // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the test emits
  // it itself to make the page react.
  Q_EMIT page->ComboVisitType->activated(1);
  EXPECT_EQ(page->VisitTypeID, 2);
  EXPECT_EQ(GridRow(g, 2), (QStringList{"山田 花子", "", "", "", "", "", "", "", "", "", "", "", ""}));
  EXPECT_EQ(GridRow(g, 3), (QStringList{"佐藤 一郎", "", "", "", "", "1", "2,000", "", "", "1", "2,000", "1", "2,000"}));
  // 鈴木 has no visit of type 2 and keeps his row all the same, because his visit of type 1 lies in
  // the period.
  EXPECT_EQ(g->RowCount(), 5) << "the rows come from the period's visits of every visit type";

  page->SetTaxType(2);
  // 2,000 times 1.1; the count beside it stays 1.
  EXPECT_EQ(g->Cells(6, 3), QStringLiteral("2,200"));
  EXPECT_EQ(g->Cells(5, 3), QStringLiteral("1"));
}

TEST_F(StaffPages, CustomerTypesWithoutAnySelectableVisitTypeLoadVisitType1) {
  Visit({1, 1, 1, 1, 5, {}, 4000});
  TFormAnalyzeByCustomerType* page = Open(&GetFormAnalyzeByCustomerType, April(1), April(30));
  // An emptied combo box has no current item, so the load that follows can take no visit type from
  // it and has to use 1.
  page->ComboVisitType->clear();
  page->SetTerm(April(1), April(30));
  EXPECT_EQ(page->VisitTypeID, 1);
  EXPECT_EQ(page->GridData->Cells(1, 2), QStringLiteral("1"));
}

// ---- a staff member's days ----

class StaffDays : public StaffPages {
 protected:
  // Runs after the StaffPages constructor, so tables and masters exist. The slips lie on both
  // sides of a month's end, with 29 April and 2 May left without a slip of staff 5 in shop 1.
  // Tests add further slips on other days so as not to disturb the sums expected here.
  void SetUp() override {
    const TDateTime may1 = EncodeDate(2024, 5, 1);
    Summary({11, April(30), 5, 1, 5, 1, 5000, 1000, false, true});
    // Two technique items on one slip: the page counts slips, so this is one technique customer,
    // not two.
    Summary({12, April(30), 5, 2, {}, 2, 3000});
    Summary({13, April(30), 5, 1, {}, 1, 1000, 0, true});  // a claim
    Summary({14, may1, 5, 3, {}, 0, 0, 2000});             // retail only
    Summary({15, may1, 6, 2, {}, 1, 4000, 0, false, false, 5});  // introduced by 5, served by 6
    Summary({16, may1 + 1, 5, 2, {}, 1, 7000, 0, false, false, {}});
    // Summary writes shop 1, so the slip is moved here. It would otherwise fill 2 May, which must
    // stay empty.
    F.Exec(QStringLiteral("UPDATE Slip_R SET ShopID=2 WHERE SlipID=16"));  // another shop
    Approach(April(30), 5, 0, 2, 1500);
    Approach(April(30), 5, 1, 1, 800);
    // Another member's figures on the same day. They must not leak into the row of 5, and they
    // give 6 something to show on a day without slips of his own.
    Approach(April(30), 6, 0, 4, 9000);
  }
};

TEST_F(StaffDays, OneRowPerDayWithTheMembersFigures) {
  TFormDailyTotalListStaff* page = Open(&GetFormDailyTotalListStaff, April(29), EncodeDate(2024, 5, 2));
  // No member is chosen by the test; setting the shop picks the first on its list.
  ASSERT_EQ(page->Staff(), AllStaffList->FindByID(5)) << "the shop's first member";
  EXPECT_EQ(page->ComboStaff->count(), 2);
  const TStringGrid* g = page->GridData;
  // One header row and four days, 29 April to 2 May, whether or not a day has slips.
  ASSERT_EQ(g->RowCount(), 5);
  EXPECT_EQ(GridRow(g, 0), (QStringList{"日", "曜", "総客数", "技術客", "新規客", "再来客", "固定客", "指名客", "紹介客",
                                        "技術売上", "店販売上", "総売上", "指名売上", "客単価", "技術AP件数",
                                        "技術AP売上", "店販AP件数", "店販AP売上", "次回予約数"}));
  EXPECT_EQ((QList<int>{g->ColWidths(1), g->ColWidths(2), g->ColWidths(13), g->ColWidths(14), g->ColWidths(18)}),
            (QList<int>{28, 64, 64, 80, 80}));
  EXPECT_GT(g->ColWidths(0), 36) << "the day column widened to hold \"4月29\" whole";
  EXPECT_EQ(g->FixedCols(), 2);
  // The 19 columns less day and weekday. A null QString compares equal to an empty one, so these
  // match blank cells.
  const QStringList empty(17);
  EXPECT_EQ(GridRow(g, 1), (QStringList{"4月29", "月"} + empty)) << "a day without slips: its day and weekday";
  // Slips 11, 12 and the claim 13 give technique sales of 5,000 + 3,000 + 1,000 = 9,000, and
  // retail adds 1,000. Customers are 11 and 12 only. 客単価 is technique sales, claim included, over
  // technique customers: 9,000 / 2 = 4,500. The month is left off, as the row above already shows
  // it.
  EXPECT_EQ(GridRow(g, 2), (QStringList{"30", "火", "2", "2", "1", "1", "0", "1", "", "9,000", "1,000", "10,000",
                                        "5,000", "4,500", "2", "1,500", "1", "800", "1"}))
      << "the claim in the sales, not in the counts";
  // Slip 14 is one 固定 customer with retail only, so 技術客 is 0 and dividing by it is avoided by an
  // empty cell. Slip 15, served by 6, adds 1 to 紹介客 but none of its 4,000 to the sales.
  EXPECT_EQ(GridRow(g, 3), (QStringList{"5月01", "水", "1", "0", "0", "0", "1", "0", "1", "0", "2,000", "2,000", "0", "",
                                        "", "", "", "", "0"}))
      << "no technique customers: no 客単価; the introduced slip counts in 紹介客 only";
  EXPECT_EQ(GridRow(g, 4), (QStringList{"02", "木"} + empty)) << "the other shop's slip";
  // The title joins period, shop, tax display and member, and begins with two spaces that are part
  // of the expected text.
  EXPECT_EQ(page->Title(), QStringLiteral("  2024年4月29日～2024年5月2日の本店[外税](山田 花子)"));

  page->SetTaxType(2);
  // Unit price and AP sales are taxed as well: 4,500 becomes 4,950, 1,500 becomes 1,650 and 800
  // becomes 880.
  EXPECT_EQ(GridRow(g, 2), (QStringList{"30", "火", "2", "2", "1", "1", "0", "1", "", "9,900", "1,100", "11,000",
                                        "5,500", "4,950", "2", "1,650", "1", "880", "1"}))
      << "money follows the tax display, counts do not";
}

// A day on which the member only introduced a slip shows the introduction alone; a day with
// only a claim of his shows its sales and no customers.
TEST_F(StaffDays, ADayOfAnIntroductionOrAClaimAloneShowsOnlyThat) {
  // Served by 6 and introduced by 5, whose days are shown.
  Summary({21, April(3), 6, 1, {}, 1, 5000, 0, false, false, 5});
  Summary({22, April(4), 5, 2, {}, 1, 2000, 0, true});
  TFormDailyTotalListStaff* page = Open(&GetFormDailyTotalListStaff, April(3), April(4));
  page->SetStaff(AllStaffList->FindByID(5));
  const TStringGrid* g = page->GridData;
  ASSERT_EQ(g->RowCount(), 3);
  EXPECT_EQ(g->Cells(dsIntroduced, 1), QStringLiteral("1"));
  // Empty, not "0": zeros appear only in the row of a day on which the member has customers of his
  // own, as on 1 May in the test above.
  EXPECT_EQ(g->Cells(dsCustomers, 1), QString());
  EXPECT_EQ(g->Cells(dsTechSales, 1), QString());
  // The claim's sales stay in the figures although its customer is not counted.
  EXPECT_EQ(g->Cells(dsTechSales, 2), QStringLiteral("2,000"));
  EXPECT_EQ(g->Cells(dsCustomers, 2), QString());
  EXPECT_EQ(g->Cells(dsIntroduced, 2), QString());
}

TEST_F(StaffDays, ChoosingAnotherMemberOrShopReloads) {
  TFormDailyTotalListStaff* page = Open(&GetFormDailyTotalListStaff, April(30), April(30));
  const TStringGrid* g = page->GridData;
  // The list is in shop order, so index 1 is staff 6. As above, activated has to be emitted by
  // hand.
  page->ComboStaff->setCurrentIndex(1);
  Q_EMIT page->ComboStaff->activated(1);
  EXPECT_EQ(page->Staff(), AllStaffList->FindByID(6));
  EXPECT_EQ(g->Cells(dsTechApCount, 1), QStringLiteral("4"));
  // Staff 6 has approaches on 30 April but no slip, so the AP cells are filled and the customer
  // cells empty.
  EXPECT_EQ(g->Cells(dsCustomers, 1), QString());

  // Staff 6 is not in shop 2, so the choice cannot be kept: the list is rebuilt with 7 alone and
  // the page loads him, who has no approaches.
  page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(page->ComboStaff->count(), 1);
  EXPECT_EQ(page->Staff(), AllStaffList->FindByID(7));
  EXPECT_EQ(g->Cells(dsTechApCount, 1), QString()) << "the list follows the shop's first member";

  page->SetTerm(April(30), April(29));
  // Only the header row is left.
  EXPECT_EQ(g->RowCount(), 1) << "an inverted period gives no rows";
}

TEST_F(StaffDays, APeriodAcrossTwoMonthsShowsTheMonthOnItsFirstDays) {
  TFormDailyTotalListStaff* page = Open(&GetFormDailyTotalListStaff, April(30), EncodeDate(2024, 5, 1));
  const TStringGrid* g = page->GridData;
  ASSERT_EQ(g->RowCount(), 3);
  // The month is written on the first row of the period and again where a new month begins.
  EXPECT_EQ(g->Cells(dsDay, 1), QStringLiteral("4月30"));
  EXPECT_EQ(g->Cells(dsDay, 2), QStringLiteral("5月01"));
}

// ---- cell styles ----

// Colour, alignment, bold and widening of the cells of each page, on screen (the current row
// marked) and on paper.
TEST_F(StaffDays, CellStylesOfThePages) {
  TFormTechCategoryTotalByStaff* tech = Open(&GetFormTechCategoryTotalByStaff, April(1), April(30));
  TFormAnalyzeByCustomerType* types = Open(&GetFormAnalyzeByCustomerType, April(1), April(30));
  TFormDailyTotalListStaff* days = Open(&GetFormDailyTotalListStaff, April(29), April(30));
  // Marks a data row in each grid, so the cases can compare a current row with an ordinary one.
  // The first two grids have two header rows, which makes row 3 their second member; the days grid
  // has one, which makes row 2 the 30th.
  tech->GridData->SetRow(3);
  types->GridData->SetRow(3);
  days->GridData->SetRow(2);
  using TStyleOf = std::function<TAnalyzeCellStyle(int, int, bool)>;
  // The pages' CellStyle is wrapped in one function type so that a single table can hold the cases
  // of all three.
  const TStyleOf techStyle = [tech](int c, int r, bool s) { return tech->CellStyle(c, r, s); };
  const TStyleOf typeStyle = [types](int c, int r, bool s) { return types->CellStyle(c, r, s); };
  const TStyleOf dayStyle = [days](int c, int r, bool s) { return days->CellStyle(c, r, s); };
  // Screen goes to CellStyle as its last argument and is false for paper. Left and Up are the
  // expected widening of the cell, and Page only labels the case in a failure message.
  struct TCase {
    const char* Page;
    const TStyleOf* Style;
    int Col, Row;
    bool Screen;
    TColor Color;
    int Align;
    bool Bold;
    int Left, Up;
  };
  // The pairs that differ only in Screen matter most: the current row's colour must not reach the
  // paper, and the customer type headers are bold there only. In the days grid the weekday cell of
  // the current row keeps its own colour, while on the other pages the name cell is marked too.
  const TCase cases[] = {
      {"tech caption", &techStyle, 0, 0, true, clGridHeader, 0, false, 0, 0},
      {"tech pair's first", &techStyle, 1, 0, true, clGridHeader, 0, false, 0, 0},
      {"tech pair's caption", &techStyle, 2, 0, true, clGridHeader, 0, false, 2, 0},
      {"tech row 1 col 0", &techStyle, 0, 1, true, clGridHeader, 1, false, 0, 2},
      {"tech 件数", &techStyle, 1, 1, true, clGridFixed, 1, false, 0, 0},
      {"tech 売上", &techStyle, 2, 1, false, clGridFixedGreen, 1, false, 0, 0},
      {"tech name", &techStyle, 0, 2, true, clGridRowLabel, 0, false, 0, 0},
      {"tech figure", &techStyle, 1, 2, true, clWhite, 2, false, 0, 0},
      {"tech current name", &techStyle, 0, 3, true, clGridCurrentRow, 0, false, 0, 0},
      {"tech current figure", &techStyle, 2, 3, true, clGridCurrentRow, 2, false, 0, 0},
      {"tech current on paper", &techStyle, 2, 3, false, clWhite, 2, false, 0, 0},
      {"type group caption", &typeStyle, 1, 0, true, clGridHeader, 0, false, 0, 0},
      {"type group's empty", &typeStyle, 2, 0, true, clGridHeader, 0, false, 2, 0},
      {"type header on paper", &typeStyle, 1, 0, false, clGridHeader, 0, true, 0, 0},
      {"type スタッフ名", &typeStyle, 0, 1, false, clGridHeader, 1, true, 0, 2},
      {"type 客数", &typeStyle, 3, 1, true, clGridFixed, 1, false, 0, 0},
      {"type 売上", &typeStyle, 4, 1, true, clGridFixedGreen, 1, false, 0, 0},
      {"type name", &typeStyle, 0, 2, true, clGridRowLabel, 0, false, 0, 0},
      {"type figure", &typeStyle, 3, 2, true, clWhite, 2, false, 0, 0},
      {"type current", &typeStyle, 3, 3, true, clGridCurrentRow, 2, false, 0, 0},
      {"days header", &dayStyle, 5, 0, true, clGridHeader, 1, true, 0, 0},
      {"days day", &dayStyle, 0, 1, true, clGridHeaderGreen, 2, false, 0, 0},
      {"days weekday", &dayStyle, 1, 2, true, clGridFixedGreen, 1, false, 0, 0},
      {"days figure", &dayStyle, 4, 1, true, clWhite, 2, false, 0, 0},
      {"days current", &dayStyle, 4, 2, true, clGridCurrentRow, 2, false, 0, 0},
      {"days current on paper", &dayStyle, 4, 2, false, clWhite, 2, false, 0, 0},
  };
  for (const TCase& c : cases) {
    const TAnalyzeCellStyle st = (*c.Style)(c.Col, c.Row, c.Screen);
    EXPECT_EQ(st.Color, c.Color) << c.Page;
    EXPECT_EQ(st.Align, c.Align) << c.Page;
    EXPECT_EQ(st.Bold, c.Bold) << c.Page;
    EXPECT_EQ(st.WidenLeft, c.Left) << c.Page;
    EXPECT_EQ(st.WidenUp, c.Up) << c.Page;
  }
}

// ---- export and print of the three pages ----

TEST_F(StaffDays, ExportAndPrintOfEachPage) {
  // The prints are read back with this external program, so without it the test stops here and not
  // at each page.
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  // The slips of SetUp feed only the page of a member's days. The other two read technique lines
  // and visits, so each gets one row of its own here.
  Tech(1, 11, April(30), 5, 1, 5000);
  Visit({1, 11, 1, 1, 5, {}, 5000});
  struct TCase {
    TFormCustomTermAnalyze* Page;
    QString CsvLine, Caption, PrintTitle;
  };
  F.Master();
  // Amounts are quoted because of their thousands comma, plain counts are not, and empty cells
  // leave nothing between the commas. For customer types, six empty cells for 再来, 固定 and 店舗 stand
  // between 新規 and 総客. The days line gives just the first ten columns, as it is searched for
  // within the file.
  const std::vector<TCase> cases{
      {Open(&GetFormTechCategoryTotalByStaff, April(1), April(30)), QStringLiteral("\"山田 花子\",1,\"5,000\",,"),
       QStringLiteral("スタッフ別技術分類集計"),
       QStringLiteral("2024年4月1日～2024年4月30日の本店[外税]")},
      {Open(&GetFormAnalyzeByCustomerType, April(1), April(30)), QStringLiteral("\"山田 花子\",1,\"5,000\",,,,,,,1,\"5,000\",,"),
       QStringLiteral("顧客種別別集計表"),
       QStringLiteral("2024年4月1日～2024年4月30日の本店[外税]")},
      {Open(&GetFormDailyTotalListStaff, April(30), April(30)), QStringLiteral("4月30,火,2,2,1,1,0,1,,\"9,000\""),
       QString(),
       QStringLiteral("2024年4月30日～2024年4月30日の本店[外税](山田 花子)")},
  };
  TempFolder tmp;
  for (const TCase& c : cases) {
    const std::string name = c.Page->objectName().toStdString();
    // The answer is queued before the click that asks for it. The name has no extension, and the
    // export is expected in out.csv; each page writes the same file, which is read before the next
    // one runs.
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, tmp.File(QStringLiteral("out"))));
    c.Page->ButtonExportClick();
    const QString csv = FromCp932(ReadBytes(tmp.File(QStringLiteral("out.csv"))));
    EXPECT_TRUE(csv.contains(c.CsvLine)) << name << "\n" << csv.toStdString();

    const QString pdf = tmp.File(c.Page->objectName() + QStringLiteral(".pdf"));
    // The printer device is shared by the pages, so it is pointed at a PDF for this print and set
    // back below; otherwise later prints would go on writing to a file in this temporary folder.
    VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
    VesmarPrinterDevice().setOutputFileName(pdf);
    // Runs on the print dialog while it is open and presses its OK button. The cast relies on the
    // next dialog being the print dialog, so no other may come up between this line and the click.
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
      auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    c.Page->ButtonPrint->Click();
    VesmarPrinterDevice().setOutputFileName(QString());
    VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
    // The wave dash and the full-width tilde look alike but are different characters; the text is
    // brought to the one used in the expected titles. simplified() turns line breaks and runs of
    // spaces into single spaces, so the layout does not affect the search.
    const QString text = PdfTextOf(pdf).replace(u'〜', u'～').simplified();
    EXPECT_TRUE(text.contains(c.Caption) && text.contains(c.PrintTitle)) << name << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("山田 花子")) || text.contains(QStringLiteral("4月30"))) << name;
  }
}

}  // namespace
}  // namespace vesmar::test
