// The Carnow sheets over a real data folder: the daily figures, the targets and shop months,
// the staff workload, and the two pages as the menu opens them.
#include "shopreports/carnow/VesmarAnalyzeForCarnowDm.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm.h"
#include "shopreports/carnow/VesmarAnalyzeForCarnowFm2.h"
#include "shopreports/carnow/VesmarTargetEditorForCarnowFm.h"

#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopDailyClasses.h"
#include "core/model/ValueTables.h"
#include "core/model/VesmarValueItems.h"
#include "database/DModuleUpgrade.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "shopreports/ShopReportFixture.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/StringGrid.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"
#include "ui/pages/FormCustomChild.h"
#include "ui/printing/CellPaint.h"
#include "ui/printing/VesmarPrinter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QPrinter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace vesmar::test {
namespace {

TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day); }

class CarnowSheets : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_R.db", "Slip_T.db", "Slip_I.db", "Slip_W.db", "Slip_Ap.db", "Work.db", "Customer.db",
                          "D_Shop.db", "D_Staff.db", "D_Visit.db", "D_Staff_V.db", "D_Items.db", "D_Item_G.db",
                          "Target.db", "Tg_Visit_Wq.db", "M_Shop_Wq.db", "Cost.db", "Coin_Cnt.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    TDModuleUpgrade upgrade(Environment->DatabaseDir, [](const QString&) {}, {3, 0});
    upgrade.RunAllUpgradeSteps();
  }

  struct TSlip {
    int Shop, Slip;
    TDateTime Date;
    int Customer, CustomerType;
    Currency Tech, Item;
    Currency Cash = 0, Card = 0;
    bool Claim = false, ShopCustomer = false;
    int Sex = 0;
    int Staff = 1, Named = 0;
  };
  // A shop's target of the month as the monthly target list stores it, amounts in the tax
  // type given (2: with tax, at 10 %).
  void StoreShopTarget(int shop, int year, int month, int taxType, double tech, double item, int customers,
                       uint8_t status = sisDone) {
    auto sheet = TVesmarScore::NewForOwner(sotShop);
    sheet->InitItems();
    sheet->TaxType = static_cast<uint8_t>(taxType);
    sheet->TaxRate = 0.1;
    sheet->Status = status;
    sheet->SetCurrency(QStringLiteral("技術売上"), Currency(tech));
    sheet->SetCurrency(QStringLiteral("店販売上"), Currency(item));
    sheet->SetInteger(QStringLiteral("客数"), customers);
    sheet->SetInteger(QStringLiteral("新規客数"), 7);
    ASSERT_TRUE(GetDModuleMonthly()->SaveTarget(shop, year, month, sheet.get()));
  }
  std::unique_ptr<TVesmarScore> StoredShopTarget(int shop, int year, int month) {
    auto sheet = TVesmarScore::NewForOwner(sotShop);
    GetDModuleMonthly()->LoadTarget(shop, year, month, sheet.get());
    return sheet;
  }
  // The slips of every test were entered in the period's tax type this sets (1 without tax,
  // 2 with tax), at 10 %.
  static void EnteredWithTax(int taxType) {
    SetPeriodTaxLookup([taxType](int, int, TDateTime, TDateTime, uint8_t, uint8_t& type, double& rate) {
      type = static_cast<uint8_t>(taxType);
      rate = 0.1;
      return true;
    });
  }

  // The register record of a slip and its visit rows (visit type, tech, item each).
  void AddSlip(const TSlip& s, const std::vector<std::tuple<int, Currency, Currency>>& visits) {
    const Currency total = s.Tech + s.Item;
    Exec(QStringLiteral("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerID, CustomerTypeID, TechSalesWithoutTax, "
                        "ItemSalesWithoutTax, TotalSalesWithoutTax, Tax, TotalSalesWithTax, CashSales, CardSales, IsClaim, "
                        "IsShopCustomer, Sexuality) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {s.Shop, s.Slip, s.Date, s.Customer, s.CustomerType, s.Tech.ToDouble(), s.Item.ToDouble(), total.ToDouble(),
          (total * 0.1).ToDouble(), (total * 1.1).ToDouble(), s.Cash.ToDouble(), s.Card.ToDouble(), s.Claim ? 1 : 0,
          s.ShopCustomer ? 1 : 0, s.Sex});
    for (const auto& [type, tech, item] : visits)
      Exec(QStringLiteral("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, StaffID, "
                          "NamedStaffID, CustomerTypeID, IsClaim, IsShopCustomer, TechSalesWithoutTax, ItemSalesWithoutTax) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
           {s.Shop, s.Slip, type, s.Date, s.Shop, s.Customer, s.Staff, s.Named, s.CustomerType, s.Claim ? 1 : 0,
            s.ShopCustomer ? 1 : 0, tech.ToDouble(), item.ToDouble()});
  }
  void AddTech(int shop, int slip, int no, TDateTime date, int visitType, int category, int large, Currency sales,
               int staff = 1) {
    Exec(QStringLiteral("INSERT INTO Slip_T (ShopID, SlipID, No, TechID, \"Date\", VisitTypeID, CategoryID, LargeCategoryID, "
                        "SalesWithoutTax, StaffID) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"),
         {shop, slip, no, date, visitType, category, large, sales.ToDouble(), staff});
  }
  void AddItem(int shop, int slip, int no, TDateTime date, int visitType, int count) {
    Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, ItemID, \"Date\", VisitTypeID, \"Count\") "
                        "VALUES (?, ?, ?, 1, ?, ?, ?)"),
         {shop, slip, no, date, visitType, count});
  }
  void AddCustomer(int shop, int id, int sex, int introduced = 0, int introducedStaff = 0) {
    Exec(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, Sexuality, IntroducedType, IntroducedStaffID) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {shop, id, sex, introduced, introducedStaff});
  }

  // Workload: shop 1's staff 1 and 2 (staff 3 of shop 2 served too), a month of work, main
  // staff, returns and value groups; one of the groups is named like a figure.
  std::unique_ptr<TVesmarValueItem> WorkItem;
  void TearDown() override {
    SetPeriodTaxLookup({});
    ShopReportFixture::TearDown();  // the pages first: they point into the lists below
    ValueItems->Clear();
    VisitTypeList->Clear();
    TechCategoryList->Clear();
  }
  // Two visit types and the technique categories 11 カット and 12 カラー.
  void AddMasters() {
    for (int id = 1; id <= 2; ++id) VisitTypeList->AddItem(TVisitType::NewWithID(id, QStringLiteral("種別%1").arg(id)).release(), false);
    TechCategoryList->AddItem(TVesmarCategory::NewWithID(11, QStringLiteral("カット")).release(), false);
    TechCategoryList->AddItem(TVesmarCategory::NewWithID(12, QStringLiteral("カラー")).release(), false);
  }
  void AddCost(int serial, TDateTime date, int costType, double price, int kind) {
    Exec(QStringLiteral("INSERT INTO Cost (ShopID, SerialNo, CostType, \"Date\", Price, CostKindID) VALUES (1, ?, ?, ?, ?, ?)"),
         {serial, costType, date, price, kind});
  }
  void AddMoneyCount(TDateTime date, int thousands, int hundreds) {
    Exec(QStringLiteral("INSERT INTO Coin_Cnt (ShopID, \"Date\", CoinType_05, CoinType_07) VALUES (1, ?, ?, ?)"),
         {date, hundreds, thousands});
  }
  // Prints through the ordinary print dialog into a PDF; gives its text, and in portrait
  // whether its first page is higher than wide.
  QString PrintToPdf(const std::function<void()>& print, bool& portrait) {
    const QString pdf = Folder.File(QStringLiteral("sheet.pdf"));
    QFile::remove(pdf);
    VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
    VesmarPrinterDevice().setOutputFileName(pdf);
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
      auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    print();
    VesmarPrinterDevice().setOutputFileName(QString());
    VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
    const QString info = QString::fromUtf8(RunProgram(QStringLiteral("pdfinfo"), {pdf}).Out);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(info);
    portrait = size.hasMatch() && size.captured(1).toDouble() < size.captured(2).toDouble();
    return QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  }
  // The target dialog as the staff drive it: the values typed, then OK (answered by the
  // question's answers already pushed).
  static TDialogAnswer TypeTargetAndOk(double tech, double item, double count, double openDays) {
    return TDialogAnswer::FormDriven([=](QDialog& form) {
      auto& dlg = static_cast<TTargetEditorForCarnow&>(form);
      dlg.VBoxTechSalesWithoutTax->SetValue(Currency(tech));
      dlg.VBoxItemSalesWithoutTax->SetValue(Currency(item));
      dlg.VBoxCustomerCount->SetValue(count);
      dlg.VBoxOpenDays->SetValue(openDays);
      dlg.ButtonOK->Click();
      return dlg.ModalResult();
    });
  }
  void AddWorkloadMonth() {
    AddStaffRow(1, 1, 0, QStringLiteral("担当"), QStringLiteral("一"));
    AddStaffRow(2, 1, 0, QStringLiteral("担当"), QStringLiteral("二"));
    AddStaffRow(3, 2, 0, QStringLiteral("担当"), QStringLiteral("三"));
    AddMasterStaff(3, QStringLiteral("山田"), QStringLiteral("三郎"));
    Exec(QStringLiteral("INSERT INTO Work (WorkID, Price, Minutes) VALUES (1, 3000, 1000), (2, 1000, 30)"));
    // Staff 1: two works of 1,000 minutes (2,000 minutes); staff 2 one small work; staff 3 one.
    Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, VisitTypeID, \"Date\") VALUES "
                        "(1, 1, 1, 1, 1, ?), (1, 2, 1, 1, 1, ?), (1, 3, 2, 2, 1, ?), (2, 9, 2, 3, 1, ?)"),
         {Day(2024, 4, 2), Day(2024, 4, 3), Day(2024, 4, 4), Day(2024, 4, 4)});
    Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", WorkMinutes) VALUES (1, ?, 4000)"), {Day(2024, 4, 2)});
    // Main staff: staff 1 serves customer 10 in March (before) and April (a return after 20
    // days, nominated, a woman), customer 11 only in April (a first visit, a man); staff 2 a man and
    // an unknown (sex code 2); staff 3 serves at shop 2.
    AddSlip({1, 1, Day(2024, 4, 2), 10, 2, 6000, 500, 0, 0, false, false, 1, 1, 1}, {{1, 6000, 500}});
    AddSlip({1, 2, Day(2024, 4, 3), 11, 1, 4000, 0, 0, 0, false, false, 0, 1}, {{1, 4000, 0}});
    AddSlip({1, 3, Day(2024, 4, 4), 12, 2, 2000, 0, 0, 0, false, false, 0, 2}, {{1, 2000, 0}});
    AddSlip({1, 4, Day(2024, 4, 5), 13, 2, 1000, 0, 0, 0, false, false, 2, 2}, {{1, 1000, 0}});
    AddSlip({2, 9, Day(2024, 4, 4), 20, 2, 3000, 0, 0, 0, false, false, 0, 3}, {{1, 3000, 0}});
    AddSlip({1, 5, Day(2024, 3, 13), 10, 2, 5000, 0, 0, 0, false, false, 1, 2}, {{1, 5000, 0}});
    AddSlip({1, 6, Day(2024, 4, 6), 14, 2, 0, 0, 0, 0, true, false, 0, 2}, {{1, 0, 0}});
    // Staff 3 serves a regular customer, nominated.
    AddSlip({2, 10, Day(2024, 4, 8), 21, 3, 2500, 500, 0, 0, false, false, 0, 3, 3}, {{1, 2500, 500}});
    // Staff 2's March customers 16 and 17 come back after 120 and 121 days.
    AddSlip({1, 7, Day(2024, 3, 1), 16, 2, 1000, 0, 0, 0, false, false, 0, 2}, {{1, 1000, 0}});
    AddSlip({1, 8, Day(2024, 3, 1), 17, 2, 1000, 0, 0, 0, false, false, 0, 2}, {{1, 1000, 0}});
    AddSlip({1, 9, Day(2024, 6, 29), 16, 2, 1000, 0, 0, 0, false, false, 0, 1}, {{1, 1000, 0}});
    AddSlip({1, 11, Day(2024, 6, 30), 17, 2, 1000, 0, 0, 0, false, false, 0, 1}, {{1, 1000, 0}});
    AddTech(1, 1, 1, Day(2024, 4, 2), 1, 11, 3, 6000, 1);
    AddTech(1, 2, 1, Day(2024, 4, 3), 1, 11, 2, 4000, 1);
    // Value groups: 総客数 (a caption of a figure) and 指名, both over item 1.
    WorkItem = TVesmarValueItem::NewWithID(1, QStringLiteral("紹介カード"));
    ValueItems->AddItem(WorkItem.get(), false);
    Exec(QStringLiteral("INSERT INTO D_Item_G (GroupID, ItemID, Caption) VALUES (1, 1, '総客数'), (2, 1, '指名')"));
    Exec(QStringLiteral("INSERT INTO D_Staff_V (ShopID, StaffID, ItemID, \"Date\", Value_Integer) VALUES (1, 1, 1, ?, 7)"),
         {Day(2024, 4, 2)});
  }

  // Shop 1 on 5 April 2024: slip 1 of two visit types (a new, introduced woman, cash, a perm
  // and a cut line, a retail line), slip 2 (no customer record, card, technique only), slip 3
  // a claim, slip 4 retail only; shop 2's slip 1 (the same number).
  void AddDayOfShop1() {
    const TDateTime d = Day(2024, 4, 5);
    AddCustomer(1, 10, 1, 1);
    AddCustomer(1, 13, 2);
    AddSlip({1, 1, d, 10, 1, 8000, 1000, 9900, 0}, {{1, 5000, 1000}, {2, 3000, 0}});
    AddTech(1, 1, 1, d, 1, 11, 3, 5000);
    AddTech(1, 1, 2, d, 2, 12, 1, 3000);
    AddItem(1, 1, 1, d, 1, 2);
    AddSlip({1, 2, d, 11, 2, 4000, 0, 0, 4400}, {{1, 4000, 0}});
    AddTech(1, 2, 1, d, 1, 11, 2, 4000);
    AddSlip({1, 3, d, 12, 2, 0, 0, 0, 0, true}, {{1, 0, 0}});
    AddSlip({1, 4, d, 13, 3, 0, 500, 550, 0}, {{1, 0, 500}});
    AddItem(1, 4, 1, d, 1, 1);
    AddSlip({2, 1, d, 20, 1, 7000, 0, 7700, 0}, {{1, 7000, 0}});
    AddTech(2, 1, 1, d, 1, 11, 1, 7000);
  }
};

TEST_F(CarnowSheets, DailyFiguresOfAllVisitTypesCountEachSlipOnce) {
  AddDayOfShop1();
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TAnalyzeParamsForCarnow p;
  p.Create();
  dm->LoadDailyFigures(1, 1, 0, Day(2024, 4, 5), Day(2024, 4, 5), p);
  EXPECT_EQ(p.CustomerCount, 3) << "slips 1, 2 and 4; the claim is no customer";
  EXPECT_EQ(p.NewCustomerCount, 1);
  EXPECT_EQ(p.RepeatCustomerCount, 1);
  EXPECT_EQ(p.FixedCustomerCount, 1);
  EXPECT_EQ(p.IntroducedCustomerCount, 1);
  EXPECT_EQ(p.FemaleCount, 1) << "sex code 2 is no woman";
  EXPECT_EQ(p.MaleCount, 2) << "the slip without a customer record counts as a man";
  EXPECT_EQ(p.ClaimCount, 1);
  EXPECT_EQ(p.TechSalesWithoutTax, Currency(12000));
  EXPECT_EQ(p.ItemSalesWithoutTax, Currency(1500));
  EXPECT_EQ(p.TotalSalesWithoutTax, Currency(13500));
  EXPECT_EQ(p.CashSalesWithTax, Currency(10450));
  EXPECT_EQ(p.CashCount, 2);
  EXPECT_EQ(p.CardSalesWithTax, Currency(4400));
  EXPECT_EQ(p.CardCount, 1);
  EXPECT_EQ(p.ItemCustomerCount, 2);
  EXPECT_EQ(p.ItemSalesCount, 3);
  // The pieces are those of every retail line the retail sales count: a claim's line and a
  // line of a visit type its slip does not have too (the retail customers stay as counted).
  AddItem(1, 3, 1, Day(2024, 4, 5), 1, 4);
  AddItem(1, 4, 2, Day(2024, 4, 5), 2, 5);
  dm->LoadDailyFigures(1, 1, 0, Day(2024, 4, 5), Day(2024, 4, 5), p);
  EXPECT_EQ(p.ItemSalesCount, 12);
  EXPECT_EQ(p.ItemCustomerCount, 2);
  dm->LoadDailyFigures(1, 1, 1, Day(2024, 4, 5), Day(2024, 4, 5), p);
  EXPECT_EQ(p.ItemSalesCount, 7) << "visit type 1: the lines of visit type 1";
  EXPECT_EQ(p.ItemOnlyCustomerCount, 1) << "slip 4";
  EXPECT_EQ(p.TechCustomerCount, 2);
  EXPECT_EQ(p.PermCustomerCount, 1);
  EXPECT_EQ(p.PermSales, Currency(5000));
  EXPECT_EQ(p.ColorCustomerCount, 1);
  EXPECT_EQ(p.TreatmentCustomerCount, 0);

  // All shops: shop 2's slip joins.
  dm->LoadDailyFigures(0, 9999, 0, Day(2024, 4, 5), Day(2024, 4, 5), p);
  EXPECT_EQ(p.CustomerCount, 4);
  EXPECT_EQ(p.TechCustomerCount, 3) << "slips of two shops are told apart";
  EXPECT_EQ(p.CashCount, 3) << "shop 2's slip is paid in cash";
  // Slip 2 with retail too: it has technique in its own shop, so it is no retail-only slip.
  AddItem(1, 2, 1, Day(2024, 4, 5), 1, 1);
  dm->LoadDailyFigures(1, 1, 0, Day(2024, 4, 5), Day(2024, 4, 5), p);
  EXPECT_EQ(p.ItemCustomerCount, 3);
  EXPECT_EQ(p.ItemOnlyCustomerCount, 1);
}

// Who the day's customers are: the walk-in customer, women by sex code 1 only, the
// introduced among the new customers only, and a slip of two visit types counted once under
// the later customer type of its rows (a repeat customer who is new to one visit type).
TEST_F(CarnowSheets, DailyFiguresOfWalkInsWomenIntroductionsAndMixedCustomerTypes) {
  const TDateTime d = Day(2024, 4, 8);
  AddCustomer(1, 50, 1);     // a woman, new, not introduced
  AddCustomer(1, 51, 2, 1);  // a man, repeat, introduced once
  AddCustomer(1, 52, 2);     // a man, repeat to one visit type and new to the other
  AddSlip({1, 1, d, 0, 2, 3000, 0, 0, 0, false, true}, {{1, 3000, 0}});
  AddSlip({1, 2, d, 50, 1, 4000, 0, 0, 0}, {{1, 4000, 0}});
  AddSlip({1, 3, d, 51, 2, 5000, 0, 0, 0}, {{1, 5000, 0}});
  AddSlip({1, 4, d, 52, 2, 6000, 0, 0, 0}, {{1, 4000, 0}, {2, 2000, 0}});
  Exec(QStringLiteral("UPDATE Slip_V SET CustomerTypeID = 1 WHERE SlipID = 4 AND VisitTypeID = 2"));
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TAnalyzeParamsForCarnow p;
  p.Create();
  dm->LoadDailyFigures(1, 1, 0, d, d, p);
  EXPECT_EQ(p.CustomerCount, 4);
  EXPECT_EQ(p.ShopCustomerCount, 1) << "slip 1";
  EXPECT_EQ(p.FemaleCount, 1) << "customer 50";
  EXPECT_EQ(p.MaleCount, 3) << "51, 52 and the walk-in without a record";
  EXPECT_EQ(p.IntroducedCustomerCount, 0) << "the introduced customer is no new one";
  EXPECT_EQ(p.NewCustomerCount, 1) << "customer 50; slip 4 is a repeat customer's";
  EXPECT_EQ(p.RepeatCustomerCount, 3);
  dm->LoadDailyFigures(1, 1, 1, d, d, p);
  EXPECT_EQ(p.CustomerCount, 4);
  EXPECT_EQ(p.ShopCustomerCount, 1) << "visit type 1: slip 1";
  EXPECT_EQ(p.FemaleCount, 1);
}

TEST_F(CarnowSheets, DailyFiguresOfOneVisitType) {
  AddDayOfShop1();
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TAnalyzeParamsForCarnow p;
  p.Create();
  struct TCase {
    int VisitType, Customers, Tech, Item, TechCustomers;
  } cases[] = {{1, 3, 9000, 1500, 2}, {2, 1, 3000, 0, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.VisitType);
    dm->LoadDailyFigures(1, 1, c.VisitType, Day(2024, 4, 5), Day(2024, 4, 5), p);
    EXPECT_EQ(p.CustomerCount, c.Customers);
    EXPECT_EQ(p.TechSalesWithoutTax, Currency(c.Tech));
    EXPECT_EQ(p.ItemSalesWithoutTax, Currency(c.Item));
    EXPECT_EQ(p.TechCustomerCount, c.TechCustomers);
    EXPECT_EQ(p.CashSalesWithTax, Currency()) << "no takings by visit type";
    EXPECT_EQ(p.CardCount, 0);
    EXPECT_EQ(p.Tax, Currency((c.Tech + c.Item) / 10)) << "April 2024 at 10%";
  }
  // A day under the 8% rate: the period's rate, whole yen toward zero.
  AddSlip({1, 30, Day(2019, 9, 10), 10, 2, 1239, 0}, {{1, 1239, 0}});
  dm->LoadDailyFigures(1, 1, 1, Day(2019, 9, 10), Day(2019, 9, 10), p);
  EXPECT_EQ(p.Tax, Currency(99));
  EXPECT_EQ(p.TotalSalesWithTax, Currency(1338));
  AddSlip({1, 31, Day(2019, 9, 11), 10, 2, 1244, 0}, {{1, 1244, 0}});
  dm->LoadDailyFigures(1, 1, 1, Day(2019, 9, 11), Day(2019, 9, 11), p);
  EXPECT_EQ(p.Tax, Currency(99)) << "99.52 toward zero";
}

// Slips entered with tax hold it in their amounts: the figures "without tax" take it out (the
// technique, retail, perm and category sums, the total as the total with tax less the tax), as
// the shop daily total does; slips entered without tax are taken as they stand.
TEST_F(CarnowSheets, DailyFiguresAreWithoutTaxWhateverTheSlipsWereEnteredIn) {
  AddSlip({1, 1, Day(2024, 4, 5), 10, 2, 11000, 2200}, {{1, 11000, 2200}});
  AddTech(1, 1, 1, Day(2024, 4, 5), 1, 11, 3, 11000);
  // As entered with tax: the slip's tax and its total with tax.
  Exec(QStringLiteral("UPDATE Slip_R SET Tax = 1200, TotalSalesWithTax = 13200"));
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TAnalyzeParamsForCarnow p;
  p.Create();
  TNumberedList keys(false);
  auto cut = TNumberedObject::NewWithID(11, QStringLiteral("カット"));
  keys.AddItem(cut.get(), false);
  TValueLine line(&keys, false);
  struct TCase {
    int EnteredTaxType, VisitType;
    double Tech, Item, Total, Perm, Category;
  } cases[] = {{2, 0, 10000, 2000, 12000, 10000, 10000},
               {2, 1, 10000, 2000, 12000, 10000, 10000},
               {1, 0, 11000, 2200, 13200, 11000, 11000},
               {1, 1, 11000, 2200, 13200, 11000, 11000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "entered " << c.EnteredTaxType << ", visit type " << c.VisitType);
    EnteredWithTax(c.EnteredTaxType);
    dm->LoadDailyFigures(1, 1, c.VisitType, Day(2024, 4, 5), Day(2024, 4, 5), p);
    EXPECT_EQ(p.TechSalesWithoutTax, Currency(c.Tech));
    EXPECT_EQ(p.ItemSalesWithoutTax, Currency(c.Item));
    EXPECT_EQ(p.TotalSalesWithoutTax, Currency(c.Total));
    EXPECT_EQ(p.PermSales, Currency(c.Perm));
    dm->LoadCategorySales(1, 1, c.VisitType, Day(2024, 4, 5), Day(2024, 4, 5), line);
    EXPECT_DOUBLE_EQ(line.GetElement(cut.get())->Value, c.Category);
  }
  // One visit type: the tax worked out from the sales without tax.
  EnteredWithTax(2);
  dm->LoadDailyFigures(1, 1, 1, Day(2024, 4, 5), Day(2024, 4, 5), p);
  EXPECT_EQ(p.Tax, Currency(1200));
  EXPECT_EQ(p.TotalSalesWithTax, Currency(13200));
}

TEST_F(CarnowSheets, DailyFiguresOfAnEmptyPeriodAndTheSexRule) {
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TAnalyzeParamsForCarnow p;
  p.Create();
  dm->LoadDailyFigures(0, 9999, 0, Day(2024, 4, 1), Day(2024, 4, 30), p);
  EXPECT_EQ(p.CustomerCount, 0);
  EXPECT_EQ(p.TechSalesWithoutTax, Currency());
  EXPECT_EQ(p.StaffCount, 0.0f);
  Environment->ShopDaily.AutoStaffCount = true;
  dm->LoadDailyFigures(0, 9999, 0, Day(2024, 4, 1), Day(2024, 4, 30), p);
  EXPECT_EQ(p.StaffCount, 0.0f);
  Environment->ShopDaily.AutoStaffCount = false;
  // Slips without customer records: neither men nor women.
  AddSlip({1, 40, Day(2024, 4, 8), 90, 2, 1000, 0}, {{1, 1000, 0}});
  AddSlip({1, 41, Day(2024, 4, 8), 91, 2, 1000, 0}, {{1, 1000, 0}});
  dm->LoadDailyFigures(1, 1, 0, Day(2024, 4, 8), Day(2024, 4, 8), p);
  EXPECT_EQ(p.CustomerCount, 2);
  EXPECT_EQ(p.MaleCount, 0);
  EXPECT_EQ(p.FemaleCount, 0);
  // The staff on duty of the day records: a day's visit types together (3 + 4), a period's
  // average day ((3 + 4 + 2) / 2), one visit type's alone.
  Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (1, ?, 1, 3), (1, ?, 2, 4)"),
       {Day(2024, 4, 8), Day(2024, 4, 8)});
  dm->LoadDailyFigures(1, 1, 0, Day(2024, 4, 8), Day(2024, 4, 8), p);
  EXPECT_FLOAT_EQ(p.StaffCount, 7.0f);
  dm->LoadDailyFigures(1, 1, 2, Day(2024, 4, 8), Day(2024, 4, 8), p);
  EXPECT_FLOAT_EQ(p.StaffCount, 4.0f);
  Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, \"Date\", VisitTypeID, Count_Staff) VALUES (1, ?, 1, 2)"),
       {Day(2024, 4, 10)});
  dm->LoadDailyFigures(1, 1, 0, Day(2024, 4, 8), Day(2024, 4, 10), p);
  EXPECT_FLOAT_EQ(p.StaffCount, 4.5f) << "two days with records; the 9th has none";
  Exec(QStringLiteral("DELETE FROM D_Visit WHERE \"Date\" = ?"), {Day(2024, 4, 10)});
  // Counted from the staff's minutes over the shop's opening minutes of every day (9 hours
  // each on 8 and 9 April).
  Environment->ShopDaily.AutoStaffCount = true;
  Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", OpenTime, CloseTime) VALUES (1, ?, ?, ?), (1, ?, ?, ?)"),
       {Day(2024, 4, 8), 10.0 / 24, 19.0 / 24, Day(2024, 4, 9), 10.0 / 24, 19.0 / 24});
  Exec(QStringLiteral("INSERT INTO D_Staff (ShopID, StaffID, \"Date\", WorkMinutes) VALUES (1, 1, ?, 1080), (1, 2, ?, 1080), "
                      "(2, 3, ?, 1080), (1, 1, ?, 1080)"),
       {Day(2024, 4, 8), Day(2024, 4, 9), Day(2024, 4, 8), Day(2024, 4, 10)});
  dm->LoadDailyFigures(1, 1, 0, Day(2024, 4, 8), Day(2024, 4, 9), p);
  EXPECT_FLOAT_EQ(p.StaffCount, 2.0f) << "neither shop 2's minutes nor those of 10 April";
  Environment->ShopDaily.AutoStaffCount = false;
}

TEST_F(CarnowSheets, CategorySalesPerKey) {
  AddDayOfShop1();
  TNumberedList keys(false);
  auto cut = TNumberedObject::NewWithID(11, QStringLiteral("カット"));
  auto color = TNumberedObject::NewWithID(12, QStringLiteral("カラー"));
  auto none = TNumberedObject::NewWithID(13, QStringLiteral("その他"));
  keys.AddItem(cut.get(), false);
  keys.AddItem(color.get(), false);
  keys.AddItem(none.get(), false);
  TValueLine line(&keys, false);
  GetDModuleAnalyzeForCarnow()->LoadCategorySales(1, 1, 0, Day(2024, 4, 5), Day(2024, 4, 5), line);
  EXPECT_DOUBLE_EQ(line.GetElement(cut.get())->Value, 9000);
  EXPECT_DOUBLE_EQ(line.GetElement(cut.get())->Value2, 2);
  EXPECT_DOUBLE_EQ(line.GetElement(color.get())->Value, 3000);
  EXPECT_DOUBLE_EQ(line.GetElement(none.get())->Value2, 0);
}

// The daily report's targets are the shops' monthly targets of the target store: one the
// monthly target list stored (with tax) is read without tax, the shops of a range add up, one
// visit type has none, and a save from the report keeps the sheet's other items.
TEST_F(CarnowSheets, TargetsAreTheShopsMonthlyTargets) {
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TTargetForCarnow t;
  t.Create();
  dm->LoadTarget(1, 1, 0, Day(2024, 4, 10), t);
  EXPECT_FALSE(t.GetEnabled()) << "no stored target";
  StoreShopTarget(1, 2024, 4, 2, 330000, 22000, 40);
  StoreShopTarget(2, 2024, 4, 1, 50000, 0, 10);
  struct TCase {
    int StartShop, EndShop, VisitType;
    bool Found;
    double Tech, Item;
    int Customers;
  } cases[] = {{1, 1, 0, true, 300000, 20000, 40},   // 330,000 with tax is 300,000 without
               {1, 1, 1, false, 0, 0, 0},            // none of one visit type stored
               {2, 2, 0, true, 50000, 0, 10},        // entered without tax
               {0, 9999, 0, true, 350000, 20000, 50},  // every shop added up
               {3, 3, 0, false, 0, 0, 0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.StartShop << "-" << c.EndShop << " type " << c.VisitType);
    dm->LoadTarget(c.StartShop, c.EndShop, c.VisitType, Day(2024, 4, 20), t);
    EXPECT_EQ(t.GetEnabled(), c.Found);
    EXPECT_EQ(t.TechSalesWithoutTax, Currency(c.Tech));
    EXPECT_EQ(t.ItemSalesWithoutTax, Currency(c.Item));
    EXPECT_EQ(t.CustomerCount, c.Customers);
  }
  EXPECT_EQ(t.Year, 2024);
  EXPECT_EQ(t.Month, 4);
  dm->LoadTarget(1, 1, 0, Day(2024, 5, 1), t);
  EXPECT_FALSE(t.GetEnabled()) << "another month";
  EXPECT_EQ(t.CustomerCount, 0) << "nothing of the month read before stays";
  // A sheet saved with a status and no figure is a target of 0.
  StoreShopTarget(3, 2024, 4, 1, 0, 0, 0, sisInputting);
  dm->LoadTarget(3, 3, 0, Day(2024, 4, 20), t);
  EXPECT_TRUE(t.GetEnabled());

  // A save from the report: whole yen (halves to even) in the sheet's tax mode, 総売上 and
  // 客単価 with them, the other items and the status kept.
  t.Year = 2024;
  t.Month = 4;
  t.TechSalesWithoutTax = Currency(200000.5);
  t.ItemSalesWithoutTax = Currency(10000);
  t.CustomerCount = 50;
  ASSERT_TRUE(dm->SaveTarget(1, 0, t));
  EXPECT_TRUE(t.GetEnabled());
  auto sheet = StoredShopTarget(1, 2024, 4);
  EXPECT_EQ(sheet->GetCurrency(QStringLiteral("技術売上")), Currency(220000)) << "with tax, as the sheet is kept";
  EXPECT_EQ(sheet->GetCurrency(QStringLiteral("店販売上")), Currency(11000));
  EXPECT_EQ(sheet->GetCurrency(QStringLiteral("総売上")), Currency(231000));
  EXPECT_EQ(sheet->GetCurrency(QStringLiteral("客単価")), Currency(4400));
  EXPECT_EQ(sheet->GetInteger(QStringLiteral("新規客数")), 7) << "the other items stay";
  EXPECT_EQ(sheet->Status, sisDone);
  dm->LoadTarget(1, 1, 0, Day(2024, 4, 20), t);
  EXPECT_EQ(t.TechSalesWithoutTax, Currency(200000)) << "read back as saved";
  EXPECT_EQ(t.GetSalesPerCustomer(), Currency(4000));
  // A month without a sheet gets one, entered.
  t.Month = 6;
  ASSERT_TRUE(dm->SaveTarget(2, 0, t));
  EXPECT_EQ(StoredShopTarget(2, 2024, 6)->Status, sisDone);
  EXPECT_EQ(StoredShopTarget(2, 2024, 6)->GetCurrency(QStringLiteral("技術売上")), Currency(200000))
      << "a new sheet takes the settings' tax type (without tax here)";
  // A sheet being entered keeps its status.
  StoreShopTarget(3, 2024, 7, 1, 1, 0, 0, sisInputting);
  t.Month = 7;
  ASSERT_TRUE(dm->SaveTarget(3, 0, t));
  EXPECT_EQ(StoredShopTarget(3, 2024, 7)->Status, sisInputting);
  t.Month = 4;

  // Shop months: two saves leave one row; Days counts the dates with register records.
  TManthlyShopParamForCarnow m;
  m.Create();
  m.Year = 2024;
  m.Month = 4;
  m.OpenDays = 20;
  ASSERT_TRUE(dm->SaveShopMonth(1, m));
  m.OpenDays = 22;
  ASSERT_TRUE(dm->SaveShopMonth(1, m));
  m.OpenDays = 18;
  ASSERT_TRUE(dm->SaveShopMonth(2, m));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM M_Shop_Wq WHERE ShopID = 1")).toInt(), 1);
  AddDayOfShop1();
  AddSlip({1, 50, Day(2024, 4, 9), 10, 2, 100, 0}, {{1, 100, 0}});
  AddSlip({1, 51, Day(2024, 4, 12), 10, 2, 100, 0}, {{1, 100, 0}});
  TManthlyShopParamForCarnow read2;
  read2.Create();
  dm->LoadShopMonth(1, Day(2024, 4, 10), read2);
  EXPECT_TRUE(read2.GetEnabled());
  EXPECT_EQ(read2.OpenDays, 22);
  EXPECT_EQ(read2.Days, 2) << "5 and 9 April, not after the day";
  dm->LoadShopMonths(0, 9999, Day(2024, 4, 10), read2);
  EXPECT_EQ(read2.OpenDays, 40) << "all shops: the shop months summed";
  EXPECT_EQ(read2.Days, 3);
  dm->LoadShopMonth(3, Day(2024, 4, 10), read2);
  EXPECT_FALSE(read2.GetEnabled());
  EXPECT_EQ(read2.Days, 0);

  // A table that refuses the write: false, and the stored target stays.
  Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Target BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
  t.TechSalesWithoutTax = Currency(1);
  t.SetEnabled(false);
  EXPECT_FALSE(dm->SaveTarget(1, 0, t));
  EXPECT_FALSE(t.GetEnabled());
  dm->LoadTarget(1, 1, 0, Day(2024, 4, 20), t);
  EXPECT_EQ(t.TechSalesWithoutTax, Currency(200000)) << "the stored target is kept";
  Exec(QStringLiteral("CREATE TRIGGER refuseMonth BEFORE INSERT ON M_Shop_Wq BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
  m.OpenDays = 5;
  m.SetEnabled(false);
  EXPECT_FALSE(dm->SaveShopMonth(1, m));
  EXPECT_FALSE(m.GetEnabled());
  dm->LoadShopMonth(1, Day(2024, 4, 10), read2);
  EXPECT_EQ(read2.OpenDays, 22) << "the old shop month is kept";
}

// The targets of one visit type: one row per shop, month and visit type (saving twice leaves
// one), the shops of a range and the rows of one visit type added up; the shop's monthly
// target becomes the sum of its visit types' rows. The start's upgrade gives each month of
// stored rows whose shop has no monthly target their sum, once, and keeps a target the list
// holds.
TEST_F(CarnowSheets, VisitTypeTargetsAddUpToTheShopsMonthlyTarget) {
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  const auto target = [](TTargetForCarnow& t, double tech, double item, int customers) {
    t.Create();
    t.Year = 2024;
    t.Month = 4;
    t.TechSalesWithoutTax = Currency(tech);
    t.ItemSalesWithoutTax = Currency(item);
    t.CustomerCount = customers;
  };
  TTargetForCarnow hair, nail, shop2;
  target(hair, 100000.5, 5000, 20);
  target(nail, 30000, 0, 10);
  target(shop2, 50000, 1000, 5);
  ASSERT_TRUE(dm->SaveTarget(1, 1, hair));
  hair.TechSalesWithoutTax = Currency(120000.5);
  ASSERT_TRUE(dm->SaveTarget(1, 1, hair));
  ASSERT_TRUE(dm->SaveTarget(1, 2, nail));
  ASSERT_TRUE(dm->SaveTarget(2, 1, shop2));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tg_Visit_Wq")).toInt(), 3);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT TechSalesWithoutTax FROM Tg_Visit_Wq WHERE ShopID = 1 AND VisitTypeID = 1"))
                .toDouble(),
            120000.0)
      << "whole yen, halves to even";
  struct TCase {
    int StartShop, EndShop, VisitType;
    bool Found;
    double Tech, Item;
    int Customers;
  } cases[] = {{1, 1, 1, true, 120000, 5000, 20},
               {1, 1, 2, true, 30000, 0, 10},
               {1, 1, 0, true, 150000, 5000, 30},     // the shop's monthly target: the sum
               {0, 9999, 1, true, 170000, 6000, 25},  // one visit type of every shop
               {2, 2, 2, false, 0, 0, 0},
               {0, 9999, 0, true, 200000, 6000, 35}};
  TTargetForCarnow t;
  t.Create();
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.StartShop << "-" << c.EndShop << " type " << c.VisitType);
    dm->LoadTarget(c.StartShop, c.EndShop, c.VisitType, Day(2024, 4, 20), t);
    EXPECT_EQ(t.GetEnabled(), c.Found);
    EXPECT_EQ(t.TechSalesWithoutTax, Currency(c.Tech));
    EXPECT_EQ(t.ItemSalesWithoutTax, Currency(c.Item));
    EXPECT_EQ(t.CustomerCount, c.Customers);
  }
  dm->LoadTarget(1, 1, 1, Day(2024, 5, 1), t);
  EXPECT_FALSE(t.GetEnabled()) << "another month";

  // Rows earlier versions stored: shop 2 in March (two visit types) has no monthly target;
  // shop 1 in April has one, entered in the target list, which stays.
  Exec(QStringLiteral("INSERT INTO Tg_Visit_Wq (ShopID, \"Year\", \"Month\", VisitTypeID, TechSalesWithoutTax, "
                      "ItemSalesWithoutTax, CustomerCount) VALUES (2, 2024, 3, 1, 40000, 2000, 8), "
                      "(2, 2024, 3, 2, 10000, 0, 4), (1, 2024, 4, 3, 999, 0, 1), "
                      // December and January of shop 3, and two rows of no month.
                      "(3, 2023, 12, 1, 7000, 0, 1), (3, 2024, 1, 1, 8000, 0, 1), (3, 2024, 0, 1, 1, 0, 1), "
                      "(3, 2024, 13, 1, 1, 0, 1)"));
  StoreShopTarget(1, 2024, 4, 1, 111111, 0, 11);
  EXPECT_EQ(dm->CopyVisitTypeTargets(), 3);
  EXPECT_EQ(StoredShopTarget(3, 2023, 12)->GetCurrency(QStringLiteral("技術売上")), Currency(7000));
  EXPECT_EQ(StoredShopTarget(3, 2024, 1)->GetCurrency(QStringLiteral("技術売上")), Currency(8000));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Target WHERE OwnerID = 3 AND (\"Month\" < 1 OR \"Month\" > 12)"))
                .toInt(),
            0);
  auto march = StoredShopTarget(2, 2024, 3);
  EXPECT_EQ(march->Status, sisDone);
  EXPECT_EQ(march->GetCurrency(QStringLiteral("技術売上")), Currency(50000));
  EXPECT_EQ(march->GetCurrency(QStringLiteral("店販売上")), Currency(2000));
  EXPECT_EQ(march->GetCurrency(QStringLiteral("総売上")), Currency(52000));
  EXPECT_EQ(march->GetInteger(QStringLiteral("客数")), 12);
  EXPECT_EQ(StoredShopTarget(1, 2024, 4)->GetCurrency(QStringLiteral("技術売上")), Currency(111111));
  dm->LoadTarget(2, 2, 2, Day(2024, 3, 1), t);
  EXPECT_EQ(t.TechSalesWithoutTax, Currency(10000)) << "the rows stay the visit types' targets";
  EXPECT_EQ(dm->CopyVisitTypeTargets(), 0) << "a second run finds every month stored";

  // A shop target that cannot be written: the visit type's row stays as it was too.
  Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Target BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
  nail.TechSalesWithoutTax = Currency(1);
  EXPECT_FALSE(dm->SaveTarget(1, 2, nail));
  dm->LoadTarget(1, 1, 2, Day(2024, 4, 20), t);
  EXPECT_EQ(t.TechSalesWithoutTax, Currency(30000));
  Exec(QStringLiteral("DELETE FROM Target WHERE OwnerID = 2"));
  EXPECT_THROW(dm->CopyVisitTypeTargets(), std::exception);
  EXPECT_EQ(StoredShopTarget(2, 2024, 3)->Status, sisNone) << "nothing of a failed copy is kept";
}

// Workload: shop 1's staff 1 and 2 (staff 3 of shop 2 served too), a month of work, main
// staff, returns and value groups; one of the groups is named like a figure.
TEST_F(CarnowSheets, StaffWorkload) {
  AddWorkloadMonth();
  Environment->Original_2.ReturnMonths = 1;  // the return rate of March
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  dm->BuildStaffWorkload(1, 1, Day(2024, 4, 1), Day(2024, 4, 30));
  TMemDataSet& s = dm->CDSStaff;
  const auto field = [&](const char* name) -> TField& { return s.FieldByName(QString::fromUtf8(name)); };
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 1));
  EXPECT_EQ(s.Fields(2).DisplayText(), QStringLiteral("33:20")) << "2,000 minutes";
  EXPECT_DOUBLE_EQ(field("稼働率").AsFloat(), 50.0);
  EXPECT_EQ(field("作業売上").AsCurrency(), Currency(6000));
  EXPECT_EQ(field("総客数").AsInteger(), 2) << "the group named 総客数 adds nothing here";
  EXPECT_EQ(field("総売上").AsCurrency(), Currency(10500));
  EXPECT_EQ(field("客単価").AsCurrency(), Currency(5250));
  EXPECT_EQ(field("指名客数").AsInteger(), 1);
  EXPECT_EQ(field("指名単価").AsCurrency(), Currency(6500));
  // Customer types: slip 2 is a new customer's, slip 1 a returning one's.
  EXPECT_EQ(field("新規客数").AsInteger(), 1);
  EXPECT_EQ(field("新規売上").AsCurrency(), Currency(4000));
  EXPECT_EQ(field("再来客数").AsInteger(), 1);
  EXPECT_EQ(field("再来売上").AsCurrency(), Currency(6500));
  EXPECT_TRUE(field("固定客数").IsNull());
  EXPECT_TRUE(field("再来率").IsNull()) << "no customer of staff 1 in March";
  EXPECT_EQ(field("女性").AsInteger(), 1);
  EXPECT_EQ(field("男性").AsInteger(), 1);
  EXPECT_EQ(field("技術客数").AsInteger(), 2);
  EXPECT_DOUBLE_EQ(field("パーマ比率").AsFloat(), 50.0);
  EXPECT_DOUBLE_EQ(field("特殊係数").AsFloat(), 100.0);
  EXPECT_EQ(field("再来数").AsInteger(), 1) << "customer 11's first visit is no return";
  EXPECT_EQ(s.FieldByName(QStringLiteral("Group_1")).AsInteger(), 7);
  EXPECT_EQ(s.FieldByName(QStringLiteral("Group_1")).DisplayLabel, QStringLiteral("総客数"));
  EXPECT_EQ(s.FieldByName(QStringLiteral("Group_2")).AsInteger(), 7);
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 2));
  EXPECT_EQ(field("女性").AsInteger(), 0) << "sex code 2 is no woman";
  EXPECT_EQ(field("男性").AsInteger(), 2);
  EXPECT_EQ(field("総再来売上").AsCurrency(), Currency(5000)) << "credited with March's visit";
  EXPECT_TRUE(field("客単価").IsNull() == false);
  // March: customer 10 back after 20 days, 16 after 120 (in time), 17 after 121 (too late).
  EXPECT_NEAR(field("再来率").AsFloat(), 200.0 / 3, 1e-9);
  // Credited technique sales share the shop's main-staff technique sales by work value.
  const auto creditedAndMain = [&] {
    Currency credited, mainTech;
    for (s.First(); !s.Eof(); s.Next()) {
      credited += field("技術売上").AsCurrency();
      mainTech += field("主担技術").AsCurrency();
    }
    return std::pair{RoundCurrencyToYen(credited), mainTech};
  };
  EXPECT_EQ(creditedAndMain(), (std::pair{Currency(13000), Currency(13000)}));
  EXPECT_FALSE(s.Locate(QStringLiteral("ID"), 3)) << "shop 2's staff member served at shop 2 only";

  // All shops: shop 2's slips and works count, its staff member is named from the master.
  dm->BuildStaffWorkload(0, 9999, Day(2024, 4, 1), Day(2024, 4, 30));
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 3));
  EXPECT_EQ(field("担当者").AsString(), QStringLiteral("担当 三"));
  EXPECT_EQ(field("クレーム数").IsNull(), true);
  EXPECT_EQ(field("固定客数").AsInteger(), 1);
  EXPECT_EQ(field("固定売上").AsCurrency(), Currency(3000));
  EXPECT_EQ(field("指名単価").AsCurrency(), Currency(3000));
  EXPECT_EQ(creditedAndMain(), (std::pair{Currency(18500), Currency(18500)}));

  // A staff member of another shop who serves at shop 1 is a row of shop 1 with that visit.
  AddSlip({1, 12, Day(2024, 4, 9), 22, 2, 700, 0, 0, 0, false, false, 0, 3}, {{1, 700, 0}});
  dm->BuildStaffWorkload(1, 1, Day(2024, 4, 1), Day(2024, 4, 30));
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 3));
  EXPECT_EQ(field("担当者").AsString(), QStringLiteral("山田 三郎")) << "named from the master list";
  EXPECT_EQ(field("総客数").AsInteger(), 1);
  EXPECT_EQ(field("主担技術").AsCurrency(), Currency(700));
  EXPECT_TRUE(field("固定客数").IsNull()) << "shop 2's regular customer is not shop 1's";
  ValueItems->Clear();
  // A period without work: credited sales and the work share stay empty.
  dm->BuildStaffWorkload(1, 1, Day(2024, 5, 1), Day(2024, 5, 31));
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 1));
  EXPECT_TRUE(field("技術売上").IsNull());
  EXPECT_TRUE(field("稼働率").IsNull());
  EXPECT_EQ(s.Fields(2).DisplayText(), QStringLiteral("0:00"));
}

// Technique sales credited by work value: the technique sales of the visit types with works
// are shared by each member's work value over all of them, every listed member getting a
// share (0 without work); a visit type without work value keeps its sales with its main staff;
// a period without any work leaves 技術売上 empty. The page says how 技術売上 is worked out,
// and that 稼働率 needs the shop's opening hours.
TEST_F(CarnowSheets, WorkloadCreditsEveryVisitTypesTechniqueSales) {
  AddStaffRow(1, 1, 0, QStringLiteral("担当"), QStringLiteral("一"));
  AddStaffRow(2, 1, 0, QStringLiteral("担当"), QStringLiteral("二"));
  AddStaffRow(6, 1, 0, QStringLiteral("伊藤"), QStringLiteral("幸子"));
  AddStaffRow(7, 1, 0, QStringLiteral("見習"), QStringLiteral("七"));
  // Hair (visit type 1): 6,000 by staff 1 and 3,000 by staff 2; nail (visit type 2): 2,000 by
  // staff 6.
  AddSlip({1, 1, Day(2024, 4, 2), 10, 2, 6000, 0, 0, 0, false, false, 0, 1}, {{1, 6000, 0}});
  AddSlip({1, 2, Day(2024, 4, 3), 11, 2, 3000, 0, 0, 0, false, false, 0, 2}, {{1, 3000, 0}});
  AddSlip({1, 3, Day(2024, 4, 3), 12, 1, 2000, 0, 0, 0, false, false, 1, 6}, {{2, 2000, 0}});
  Exec(QStringLiteral("INSERT INTO Work (WorkID, Price, Minutes) VALUES (1, 3000, 60), (2, 1000, 20), (3, 0, 15), "
                      "(4, 1000, 30)"));
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TMemDataSet& s = dm->CDSStaff;
  const auto credited = [&](int staffID) {
    EXPECT_TRUE(s.Locate(QStringLiteral("ID"), staffID)) << staffID;
    const TField& f = s.FieldByName(QStringLiteral("技術売上"));
    return f.IsNull() ? QStringLiteral("empty") : FormatFloat(QStringLiteral("0"), f.AsCurrency().ToExtended());
  };
  const auto work = [&](int slip, int workID, int staff, int visitType) {
    Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, VisitTypeID, \"Date\") VALUES (1, ?, ?, ?, ?, ?)"),
         {slip, workID, staff, visitType, Day(2024, 4, 3)});
  };
  struct Row {
    const char* Name;
    std::function<void()> Add;
    const char *Staff1, *Staff2, *Staff6, *Staff7;
  };
  const Row rows[] = {
      {"no work anywhere: nothing to share by", [] {}, "empty", "empty", "empty", "empty"},
      // 9,000 of hair over the work value 4,000: 3,000 → 6,750, 1,000 → 2,250.
      {"hair works only: the nail visits keep their main staff's sales",
       [&] {
         work(1, 1, 1, 1);
         work(2, 2, 2, 1);
       },
       "6750", "2250", "2000", "0"},
      {"nail work priced 0 is no work value", [&] { work(3, 3, 6, 2); }, "6750", "2250", "2000", "0"},
      // Both visit types with works: 11,000 over 5,000 — 3,000 → 6,600, 1,000 → 2,200 each
      // (visit type by visit type it would be 6,750, 2,250 and 2,000).
      {"hair and nail works: one share over both", [&] { work(3, 4, 6, 2); }, "6600", "2200", "2200", "0"},
  };
  for (const Row& row : rows) {
    row.Add();
    dm->BuildStaffWorkload(1, 1, Day(2024, 4, 1), Day(2024, 4, 30));
    EXPECT_EQ(credited(1), QString::fromLatin1(row.Staff1)) << row.Name;
    EXPECT_EQ(credited(2), QString::fromLatin1(row.Staff2)) << row.Name;
    EXPECT_EQ(credited(6), QString::fromLatin1(row.Staff6)) << row.Name;
    EXPECT_EQ(credited(7), QString::fromLatin1(row.Staff7)) << row.Name;
  }
  EXPECT_EQ(dm->ShopWorkMinutes, 0.0);
  EXPECT_TRUE(s.Locate(QStringLiteral("ID"), 1) && s.FieldByName(QStringLiteral("稼働率")).IsNull())
      << "work, but no opening minutes of the shop";

  TFormAnalyzeForCarnow2* page = Keep(GetFormAnalyzeForCarnow2());
  EXPECT_TRUE(page->LabelBasis->isVisibleTo(page));
  EXPECT_TRUE(page->LabelBasis->text().startsWith(QStringLiteral("技術売上：作業のある来店種別の技術売上を作業売上")))
      << page->LabelBasis->text().toStdString();
  EXPECT_TRUE(page->LabelBasis->text().contains(QStringLiteral("営業時間が入力されていないため、稼働率は出ません")));
}

// Rows that are not the shop's, the period's or a staff member's change no figure: another
// shop's and another month's opening minutes, technique lines, approaches and daily values, a
// claim's technique line, the work and the visit of staff 0, a new customer without an
// introduction, and a customer introduced at another shop.
TEST_F(CarnowSheets, WorkloadCountsOnlyTheShopsPeriodAndStaff) {
  AddWorkloadMonth();
  Environment->Original_2.ReturnMonths = 1;
  // Staff 2 sells retail on a visit nobody was nominated for.
  AddSlip({1, 31, Day(2024, 4, 11), 31, 2, 0, 300, 0, 0, false, false, 0, 2}, {{1, 0, 300}});
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TMemDataSet& s = dm->CDSStaff;
  const auto table = [&] {
    dm->BuildStaffWorkload(1, 1, Day(2024, 4, 1), Day(2024, 4, 30));
    QStringList rows;
    for (s.First(); !s.Eof(); s.Next()) {
      QStringList cells;
      for (int i = 0; i < s.FieldCount(); ++i) cells << s.Fields(i).FieldName() + u'=' + s.Fields(i).DisplayText();
      rows << cells.join(u' ');
    }
    rows.sort();
    return rows;
  };
  const QStringList before = table();
  ASSERT_EQ(before.size(), 2);
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 2));
  EXPECT_EQ(s.FieldByName(QStringLiteral("主担店販")).AsCurrency(), Currency(300));
  EXPECT_EQ(s.FieldByName(QStringLiteral("指名店販")).AsCurrency(), Currency()) << "no nomination";

  const TDateTime april = Day(2024, 4, 10), may = Day(2024, 5, 10);
  Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", WorkMinutes) VALUES (2, ?, 4000), (1, ?, 4000)"), {april, may});
  AddTech(2, 9, 2, Day(2024, 4, 4), 1, 11, 3, 500, 1);
  AddTech(1, 9, 1, Day(2024, 6, 29), 1, 11, 3, 1000, 1);
  AddTech(1, 6, 1, Day(2024, 4, 6), 1, 11, 3, 0, 2);
  AddSlip({1, 30, april, 30, 2, 800, 0, 0, 0, false, false, 0, 0}, {{1, 800, 0}});
  AddTech(1, 30, 1, april, 1, 11, 2, 800, 0);
  Exec(QStringLiteral("INSERT INTO Slip_W (ShopID, SlipID, WorkID, StaffID, VisitTypeID, \"Date\") VALUES (1, 30, 1, 0, 1, ?)"),
       {april});
  AddCustomer(1, 11, 2, 0, 1);
  AddCustomer(2, 50, 1, 1, 2);
  Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, StaffID, ApCount, ApSales, \"Date\") VALUES "
                      "(2, 9, 1, 1, 1, 900, ?), (1, 9, 1, 1, 1, 900, ?)"),
       {Day(2024, 4, 4), Day(2024, 6, 29)});
  Exec(QStringLiteral("INSERT INTO D_Staff_V (ShopID, StaffID, ItemID, \"Date\", Value_Integer) VALUES (2, 1, 1, ?, 5), "
                      "(1, 1, 1, ?, 5)"),
       {april, may});
  EXPECT_EQ(table(), before);
  ValueItems->Clear();
}

// The rows are the shop's active staff (status 0 or empty), whatever they did; a staff member
// who left or belongs to another shop gets none without figures. A name is held to 40 bytes
// (two names of 20 and the space make 41): the last character is cut whole.
TEST_F(CarnowSheets, WorkloadListsTheShopsActiveStaff) {
  AddStaffRow(1, 1, 0, QStringLiteral("担当"), QStringLiteral("一"));
  AddStaffRow(8, 1, 0, QStringLiteral("一二三四五六七八九十"), QStringLiteral("甲乙丙丁戊己庚辛壬癸"));
  Exec(QStringLiteral("INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName) VALUES (5, 1, NULL, '担当', '五')"));
  AddStaffRow(4, 1, 1, QStringLiteral("担当"), QStringLiteral("四"));
  AddStaffRow(3, 2, 0, QStringLiteral("担当"), QStringLiteral("三"));
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  dm->BuildStaffWorkload(1, 1, Day(2024, 4, 1), Day(2024, 4, 30));
  QStringList rows;
  TMemDataSet& s = dm->CDSStaff;
  for (s.First(); !s.Eof(); s.Next())
    rows << s.FieldByName(QStringLiteral("ID")).AsString() + u' ' + s.FieldByName(QStringLiteral("担当者")).AsString();
  rows.sort();
  EXPECT_EQ(rows, (QStringList{QStringLiteral("1 担当 一"), QStringLiteral("5 担当 五"),
                               QStringLiteral("8 一二三四五六七八九十 甲乙丙丁戊己庚辛壬")}));
}

// 稼働率 is against the minutes of the days the shop was open: a day saved as closed that
// still holds its usual minutes adds nothing, an open one (or one without the flag) adds its.
TEST_F(CarnowSheets, WorkShareLeavesTheShopsClosedDaysOut) {
  AddWorkloadMonth();
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TMemDataSet& s = dm->CDSStaff;
  const auto share = [&] {
    dm->BuildStaffWorkload(1, 1, Day(2024, 4, 1), Day(2024, 4, 30));
    return s.Locate(QStringLiteral("ID"), 1) ? s.FieldByName(QStringLiteral("稼働率")).AsFloat() : -1.0;
  };
  Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", IsHoliday, WorkMinutes) VALUES (1, ?, TRUE, 4000)"),
       {Day(2024, 4, 6)});
  EXPECT_DOUBLE_EQ(share(), 50.0) << "2,000 of the open day's 4,000 minutes";
  EXPECT_EQ(dm->ShopWorkMinutes, 4000.0);
  Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", IsHoliday, WorkMinutes) VALUES (1, ?, FALSE, 4000)"),
       {Day(2024, 4, 7)});
  EXPECT_DOUBLE_EQ(share(), 25.0);
  EXPECT_EQ(dm->ShopWorkMinutes, 8000.0);
}

// Returns at the edges of their spans (180 days for 再来数, 120 for 総再来売上), the ratios of
// cut and treatment lines, and the return rate of one shop's customers.
TEST_F(CarnowSheets, WorkloadReturnsAtTheirBoundsRatiosAndTheShopsReturnRate) {
  AddStaffRow(1, 1, 0, QStringLiteral("担当"), QStringLiteral("一"));
  AddStaffRow(2, 1, 0, QStringLiteral("担当"), QStringLiteral("二"));
  Environment->Original_2.ReturnDays = 180;
  Environment->Original_2.ReturnSalesDays = 120;
  Environment->Original_2.ReturnMonths = 1;
  // Staff 2 served customers 40 to 43 before; each comes back to staff 1 in April after 120,
  // 121, 180 and 181 days.
  int slip = 1;
  const struct {
    int Customer, Day, Span, Large;
    double Earlier;
  } returns[] = {{40, 10, 120, 1, 900}, {41, 12, 121, 1, 700}, {42, 14, 180, 4, 500}, {43, 16, 181, 0, 300}};
  for (const auto& r : returns) {
    const TDateTime day = Day(2024, 4, r.Day);
    AddSlip({1, slip++, day - r.Span, r.Customer, 2, Currency(r.Earlier), 0, 0, 0, false, false, 0, 2},
            {{1, Currency(r.Earlier), 0}});
    AddSlip({1, slip, day, r.Customer, 2, 1000, 0, 0, 0, false, false, 0, 1}, {{1, 1000, 0}});
    if (r.Large) AddTech(1, slip, 1, day, 1, 11, r.Large, 1000, 1);
    ++slip;
  }
  // March: staff 1 serves customer 45 at shop 1, who is back in April, and customer 46 at shop 2.
  AddSlip({1, slip++, Day(2024, 3, 5), 45, 2, 1000, 0, 0, 0, false, false, 0, 1}, {{1, 1000, 0}});
  AddSlip({1, slip++, Day(2024, 4, 20), 45, 2, 1000, 0, 0, 0, false, false, 0, 1}, {{1, 1000, 0}});
  AddSlip({2, slip++, Day(2024, 3, 6), 46, 2, 1000, 0, 0, 0, false, false, 0, 1}, {{1, 1000, 0}});
  // Customer 44 came 400 and 100 days before the 18th (staff 2): the later visit is the
  // previous one; she is back on the 25th (staff 1), a return of the 18th. The walk-in
  // customer (number 0) of March and April is nobody's return.
  const TDateTime apr18 = Day(2024, 4, 18);
  AddSlip({1, slip++, apr18 - 400, 44, 2, 5000, 0, 0, 0, false, false, 0, 2}, {{1, 5000, 0}});
  AddSlip({1, slip++, apr18 - 100, 44, 2, 200, 0, 0, 0, false, false, 0, 2}, {{1, 200, 0}});
  AddSlip({1, slip++, apr18, 44, 2, 1000, 0, 0, 0, false, false, 0, 1}, {{1, 1000, 0}});
  AddSlip({1, slip++, Day(2024, 4, 25), 44, 2, 1000, 0, 0, 0, false, false, 0, 1}, {{1, 1000, 0}});
  AddSlip({1, slip++, Day(2024, 3, 20), 0, 2, 1000, 0, 0, 0, false, true, 0, 1}, {{1, 1000, 0}});
  AddSlip({1, slip++, Day(2024, 4, 22), 0, 2, 1000, 0, 0, 0, false, true, 0, 1}, {{1, 1000, 0}});
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TMemDataSet& s = dm->CDSStaff;
  dm->BuildStaffWorkload(1, 1, Day(2024, 4, 1), Day(2024, 4, 30));
  const auto field = [&](const char* name) -> TField& { return s.FieldByName(QString::fromUtf8(name)); };
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 1));
  EXPECT_EQ(field("再来数").AsInteger(), 6) << "120, 121 and 180 days, customer 45 and customer 44 twice";
  EXPECT_EQ(field("総再来売上").AsCurrency(), Currency(2000)) << "45's March visit and 44's of the 18th";
  EXPECT_EQ(field("技術客数").AsInteger(), 3);
  EXPECT_TRUE(field("パーマ比率").IsNull());
  EXPECT_NEAR(field("トリートメント比率").AsFloat(), 100.0 / 3, 1e-9) << "one treatment slip of three; cuts have no ratio";
  EXPECT_NEAR(field("特殊係数").AsFloat(), 100.0 / 3, 1e-9);
  EXPECT_DOUBLE_EQ(field("再来率").AsFloat(), 100.0) << "shop 1's customers of March: 45, who came back";
  EXPECT_EQ(dm->ReturnRateMonth, Day(2024, 3, 1));
  EXPECT_EQ(dm->ReturnRateCustomers, 1) << "customer 46 is shop 2's";
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 2));
  EXPECT_EQ(field("総再来売上").AsCurrency(), Currency(1100))
      << "the visits back within 120 days: 40's, and 44's of 100 days before (not her visit of 400)";
}

// Workload figures of their own statements: introductions, approaches by item type, shop
// customers, a customer type outside 1 to 3, and no nominated visits.
TEST_F(CarnowSheets, StaffWorkloadIntroductionsApproachesAndShopCustomers) {
  AddSlip({1, 1, Day(2024, 4, 2), 11, 1, 4000, 0}, {{1, 4000, 0}});
  AddCustomer(1, 11, 0, 1, 2);
  AddSlip({1, 2, Day(2024, 4, 3), 0, 4, 1000, 0, 0, 0, false, true, 0, 2}, {{1, 1000, 0}});
  Exec(QStringLiteral("INSERT INTO Slip_Ap (ShopID, SlipID, ItemType, StaffID, ApCount, ApSales, \"Date\") VALUES "
                      "(1, 1, 0, 1, 2, 1000, ?), (1, 1, 1, 1, 1, 500, ?), (1, 1, 2, 1, 3, 300, ?)"),
       {Day(2024, 4, 2), Day(2024, 4, 2), Day(2024, 4, 2)});
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TMemDataSet& s = dm->CDSStaff;
  dm->BuildStaffWorkload(1, 1, Day(2024, 4, 1), Day(2024, 4, 30));
  const auto field = [&](const char* name) -> TField& { return s.FieldByName(QString::fromUtf8(name)); };
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 1));
  EXPECT_EQ(field("技術AP数").AsInteger(), 2);
  EXPECT_EQ(field("技術AP売").AsCurrency(), Currency(1000));
  EXPECT_EQ(field("商品AP数").AsInteger(), 4) << "the retail item types added up";
  EXPECT_EQ(field("商品AP売").AsCurrency(), Currency(800));
  EXPECT_EQ(field("指名客数").AsInteger(), 0);
  EXPECT_TRUE(field("指名単価").IsNull()) << "no nominated visit, no unit price";
  EXPECT_EQ(field("店舗客数").AsInteger(), 0);
  EXPECT_TRUE(field("紹介客数").IsNull());
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 2));
  EXPECT_EQ(field("紹介客数").AsInteger(), 1) << "the new customer staff 2 introduced";
  EXPECT_EQ(field("店舗客数").AsInteger(), 1);
  EXPECT_EQ(field("総客数").AsInteger(), 1);
  for (const char* name : {"新規客数", "再来客数", "固定客数", "新規売上"})
    EXPECT_TRUE(field(name).IsNull()) << name << ": customer type 4 counts in none";
}

// A customer is the home shop and the number: another shop's customer of the same number
// visiting the shop is no return of the first.
TEST_F(CarnowSheets, ReturnsKnowACustomerByHomeShopAndNumber) {
  AddSlip({1, 1, Day(2024, 3, 10), 30, 2, 5000, 0}, {{1, 5000, 0}});
  AddSlip({1, 2, Day(2024, 4, 10), 30, 1, 4000, 0}, {{1, 4000, 0}});
  Exec(QStringLiteral("UPDATE Slip_V SET CustomerShopID = 2 WHERE ShopID = 1 AND SlipID = 2"));
  TDModuleAnalyzeForCarnow* dm = GetDModuleAnalyzeForCarnow();
  TMemDataSet& s = dm->CDSStaff;
  dm->BuildStaffWorkload(1, 1, Day(2024, 4, 1), Day(2024, 4, 30));
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 1));
  EXPECT_TRUE(s.FieldByName(QStringLiteral("再来数")).IsNull());
  EXPECT_TRUE(s.FieldByName(QStringLiteral("総再来売上")).IsNull());
  // The first customer comes back: a return, credited with March's technique sales.
  AddSlip({1, 3, Day(2024, 4, 20), 30, 2, 3000, 0}, {{1, 3000, 0}});
  dm->BuildStaffWorkload(1, 1, Day(2024, 4, 1), Day(2024, 4, 30));
  ASSERT_TRUE(s.Locate(QStringLiteral("ID"), 1));
  EXPECT_EQ(s.FieldByName(QStringLiteral("再来数")).AsInteger(), 1);
  EXPECT_EQ(s.FieldByName(QStringLiteral("総再来売上")).AsCurrency(), Currency(5000));
}

// The target dialog: an empty month, the two labels, a save into the shop's monthly target
// that the monthly target list reads, the close box, a table that refuses the write, and the
// month button.
TEST_F(CarnowSheets, TargetDialog) {
  AddMasters();
  ShopList->FindByID(1)->Holidays()->AddItem(TShopHolidayItem::New().release(), false);  // every Monday
  Exec(QStringLiteral("INSERT INTO D_Shop (ShopID, \"Date\", IsHoliday) VALUES (1, ?, TRUE)"), {Day(2024, 4, 10)});
  TTargetEditorForCarnow* dlg = Keep(GetTargetEditorForCarnow());
  const auto visitRow = [&](int visitType, const char* column) {
    return Db().SelectValue(QStringLiteral("SELECT %1 FROM Tg_Visit_Wq WHERE ShopID = 1 AND \"Year\" = 2024 AND "
                                           "\"Month\" = 4 AND VisitTypeID = ?")
                                .arg(QString::fromLatin1(column)),
                            {visitType});
  };
  ASSERT_EQ(dlg->TabsVisitType->count(), 2);
  EXPECT_EQ(dlg->TabsVisitType->tabText(1), QStringLiteral("種別2"));
  EXPECT_EQ(dlg->TabsVisitType->currentIndex(), 0);
  EXPECT_EQ(dlg->ButtonMonthDirect->Caption(), QStringLiteral("2024年04月"));
  EXPECT_EQ(dlg->VBoxTechSalesWithoutTax->Text(), QString()) << "no stored target";
  // No stored days: the calendar's, April 2024 without its five Mondays (the shop's closed
  // day) and without the day stored closed, the 10th.
  EXPECT_EQ(dlg->VBoxOpenDays->Value(), 24);
  EXPECT_TRUE(dlg->LabelOpenDaysSource->isVisibleTo(dlg));
  EXPECT_EQ(dlg->LabelSalesPerCustomer->text(), QString());
  EXPECT_TRUE(dlg->LabelStore->text().contains(QStringLiteral("「目標入力」の店舗目標")));
  EXPECT_FALSE(dlg->ButtonCancel->isVisibleTo(dlg));
  EXPECT_EQ(ControlHint(dlg->ButtonMonthDirect), FormatDateTime(QStringLiteral("yyyy/mm/dd"), Date()));
  const auto storedDays = [&](int month) {
    return Db().SelectValue(
        QStringLiteral("SELECT OpenDays FROM M_Shop_Wq WHERE ShopID = 1 AND \"Year\" = 2024 AND \"Month\" = ?"), {month});
  };
  // A change the staff chose not to save leaves the proposed days unstored too.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TTargetEditorForCarnow&>(form);
    d.VBoxCustomerCount->SetValue(3);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  Dialogs.Push(TDialogAnswer::Message(mrNo));
  EXPECT_FALSE(dlg->Execute());
  EXPECT_FALSE(storedDays(4).isValid());
  // OK without a change asks nothing and stores the proposed days, the target as it is.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TTargetEditorForCarnow&>(form);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_TRUE(dlg->Execute());
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_NE(Dialogs.Last().Text, QStringLiteral("現在の目標を保存しますか？"));
  EXPECT_EQ(storedDays(4).toInt(), 24);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tg_Visit_Wq")).toInt(), 0) << "no target written";
  EXPECT_FALSE(dlg->LabelOpenDaysSource->isVisibleTo(dlg));
  // Stored days are shown as stored, whatever the calendar says.
  Exec(QStringLiteral("UPDATE M_Shop_Wq SET OpenDays = 26"));
  dlg->LoadValues();
  EXPECT_EQ(dlg->VBoxOpenDays->Value(), 26);
  EXPECT_FALSE(dlg->LabelOpenDaysSource->isVisibleTo(dlg));
  // The labels follow the fields: no customers, no per-customer value.
  dlg->VBoxTechSalesWithoutTax->SetValue(Currency(10000));
  dlg->VBoxItemSalesWithoutTax->SetValue(Currency(2000));
  EXPECT_EQ(dlg->LabelTotalSalesWithoutTax->text(), QStringLiteral("12,000"));
  EXPECT_EQ(dlg->LabelSalesPerCustomer->text(), QString());
  dlg->VBoxCustomerCount->SetValue(4);
  EXPECT_EQ(dlg->LabelSalesPerCustomer->text(), QStringLiteral("2,500"));
  dlg->VBoxCustomerCount->SetValue(1);
  EXPECT_EQ(dlg->LabelSalesPerCustomer->text(), QStringLiteral("10,000"));
  dlg->LoadValues();

  // OK asks, Yes saves the first tab's visit type; saving again replaces its row. The shop's
  // monthly target is the sum of its visit types' targets.
  for (double tech : {24000.0, 30000.0}) {
    Dialogs.Push(TypeTargetAndOk(tech, 3000, 6, 20));
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    EXPECT_TRUE(dlg->Execute());
  }
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("現在の目標を保存しますか？"));
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtInformation);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tg_Visit_Wq")).toInt(), 1);
  EXPECT_EQ(visitRow(1, "TechSalesWithoutTax").toInt(), 30000) << "the PC's shop";
  EXPECT_EQ(visitRow(1, "CustomerCount").toInt(), 6);
  EXPECT_EQ(StoredShopTarget(1, 2024, 4)->GetCurrency(QStringLiteral("技術売上")), Currency(30000));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT OpenDays FROM M_Shop_Wq WHERE ShopID = 1 AND \"Year\" = 2024 AND \"Month\" = 4")).toInt(), 20);

  // The second tab: its own target, empty until entered; the shop's target adds it up.
  dlg->TabsVisitType->setCurrentIndex(1);
  EXPECT_EQ(dlg->VBoxTechSalesWithoutTax->Text(), QString());
  EXPECT_EQ(dlg->VBoxOpenDays->Value(), 20) << "the shop month is the shop's";
  Dialogs.Push(TypeTargetAndOk(8000, 0, 2, 20));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  EXPECT_TRUE(dlg->Execute());
  auto sheet = StoredShopTarget(1, 2024, 4);
  EXPECT_EQ(sheet->GetCurrency(QStringLiteral("技術売上")), Currency(38000));
  EXPECT_EQ(sheet->GetCurrency(QStringLiteral("店販売上")), Currency(3000));
  EXPECT_EQ(sheet->GetInteger(QStringLiteral("客数")), 8);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Target WHERE OwnerType = 0 AND OwnerID = 1 AND ItemID = 11"))
                .toInt(),
            1);
  // A changed field and another tab: Cancel stays on the tab with what was typed.
  dlg->VBoxTechSalesWithoutTax->SetValue(Currency(9000));
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  dlg->TabsVisitType->setCurrentIndex(0);
  EXPECT_EQ(dlg->TabsVisitType->currentIndex(), 1);
  EXPECT_EQ(dlg->VBoxTechSalesWithoutTax->Value(), Currency(9000));
  // No drops the change and shows the first tab's target.
  Dialogs.Push(TDialogAnswer::Message(mrNo));
  dlg->TabsVisitType->setCurrentIndex(0);
  EXPECT_EQ(dlg->TabsVisitType->currentIndex(), 0);
  EXPECT_EQ(dlg->VBoxTechSalesWithoutTax->Value(), Currency(30000));
  EXPECT_EQ(visitRow(2, "TechSalesWithoutTax").toInt(), 8000);
  // A target another PC saved meanwhile is what the next showing shows.
  Exec(QStringLiteral("UPDATE Tg_Visit_Wq SET TechSalesWithoutTax = 45000 WHERE VisitTypeID = 1"));
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_EQ(dlg->VBoxTechSalesWithoutTax->Value(), Currency(45000));
    dlg->VBoxTechSalesWithoutTax->SetValue(Currency(5));
    return int(mrCancel);  // the close box: nothing is kept
  }));
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(visitRow(1, "TechSalesWithoutTax").toInt(), 45000);
  EXPECT_EQ(dlg->VBoxTechSalesWithoutTax->Value(), Currency(45000));

  // A table that refuses the write: the staff are told, nothing is marked saved, the dialog
  // stays, and the visit type's row is kept as it was (one transaction with the shop's target).
  Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Target BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
  Dialogs.Push(TypeTargetAndOk(1000, 0, 1, 20));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("店舗目標を保存できませんでした。"))) << Dialogs.Last().Text.toStdString();
  EXPECT_FALSE(Dialogs.Last().Text.contains(QStringLiteral("read-only"))) << "the engine's text goes to the log";
  EXPECT_EQ(dlg->ModalResult(), int(mrNone));
  EXPECT_EQ(Dialogs.Pending(), 0);
  EXPECT_EQ(visitRow(1, "TechSalesWithoutTax").toInt(), 45000);

  dlg->SetMonth(2024, 6);
  EXPECT_EQ(dlg->ButtonMonthDirect->Caption(), QStringLiteral("2024年6月"));
  EXPECT_EQ(dlg->VBoxOpenDays->Value(), 26) << "June has no shop month: its calendar's days, without four Mondays";
  // The same month again keeps what is typed; June of another year is another month.
  dlg->VBoxTechSalesWithoutTax->SetValue(Currency(7000));
  dlg->SetMonth(2024, 6);
  EXPECT_EQ(dlg->VBoxTechSalesWithoutTax->Value(), Currency(7000));
  dlg->SetMonth(2025, 6);
  EXPECT_EQ(dlg->ButtonMonthDirect->Caption(), QStringLiteral("2025年6月"));
  EXPECT_EQ(dlg->VBoxTechSalesWithoutTax->Text(), QString());

  // A PC without a shop stores no target.
  Exec(QStringLiteral("DROP TRIGGER refuse"));
  dlg->ShopID = 0;
  Dialogs.Push(TypeTargetAndOk(1000, 0, 1, 20));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Target WHERE OwnerType = 0 AND OwnerID = 0")).toInt(), 0);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tg_Visit_Wq WHERE ShopID = 0")).toInt(), 0);
  // nor proposed days.
  dlg->SetMonth(2024, 8);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TTargetEditorForCarnow&>(form);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  dlg->Execute();
  EXPECT_EQ(dlg->VBoxOpenDays->Value(), 0) << "no shop, no calendar";
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM M_Shop_Wq WHERE ShopID = 0")).toInt(), 0);

  // Another shop's month (an office PC): that shop's calendar, every day of August open. A store
  // that refuses the days tells the staff and keeps the dialog open.
  dlg->ShopID = 2;
  dlg->LoadValues();
  EXPECT_EQ(dlg->VBoxOpenDays->Value(), 31);
  Exec(QStringLiteral("CREATE TRIGGER refuse_days BEFORE INSERT ON M_Shop_Wq BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TTargetEditorForCarnow&>(form);
    d.ButtonOK->Click();
    return d.ModalResult() == int(mrNone) ? int(mrCancel) : d.ModalResult();
  }));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  EXPECT_FALSE(dlg->Execute());
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("営業日数を保存できませんでした。"))) << Dialogs.Last().Text.toStdString();
  EXPECT_EQ(dlg->ModalResult(), int(mrNone)) << "the dialog stays";
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM M_Shop_Wq WHERE ShopID = 2")).toInt(), 0);
  Exec(QStringLiteral("DROP TRIGGER refuse_days"));
  dlg->ShopID = 1;
}

// The daily report on an office PC: shop 1 on 5 April 2024 with its cash book, then one visit
// type, a day without slips, the target entered from the page, all shops, and the export.
// The month menu: a month chosen loads that month; the year entries only fill the menu with
// another year's months.
TEST_F(CarnowSheets, TheTargetDialogsMonthMenu) {
  AddMasters();
  Exec(QStringLiteral("INSERT INTO Tg_Visit_Wq (ShopID, \"Year\", \"Month\", VisitTypeID, TechSalesWithoutTax) "
                      "VALUES (1, 2023, 7, 1, 123000)"));
  TTargetEditorForCarnow* dlg = Keep(GetTargetEditorForCarnow());
  dlg->BuildMonthPopup(2023);
  QAction* july = nullptr;
  for (QAction* a : dlg->PopupMonth->actions())
    if (a->text().contains(QStringLiteral("7月"))) july = a;
  ASSERT_NE(july, nullptr);
  dlg->PopupMonthItemClick(july);
  EXPECT_EQ(dlg->Year, 2023);
  EXPECT_EQ(dlg->Month, 7);
  EXPECT_EQ(dlg->VBoxTechSalesWithoutTax->Value(), Currency(123000));
}

// A salon without visit types has no tab to store a target under: nothing is stored.
TEST_F(CarnowSheets, TheTargetDialogWithoutVisitTypesStoresNothing) {
  AddMasters();
  VisitTypeList->Clear();
  TTargetEditorForCarnow* dlg = Keep(GetTargetEditorForCarnow());
  ASSERT_EQ(dlg->TabsVisitType->count(), 0);
  dlg->VBoxTechSalesWithoutTax->SetValue(50000);
  EXPECT_FALSE(dlg->SaveValues());
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM Tg_Visit_Wq")).toInt(), 0);
}

TEST_F(CarnowSheets, DailyReportPage) {
  AddMasters();
  AddDayOfShop1();
  AddCost(1, Day(2024, 4, 5), 1, 30000, OpeningFloatCostCategoryID);
  AddCost(2, Day(2024, 4, 5), -1, 2000, OpeningFloatCostCategoryID + 1);
  AddCost(3, Day(2024, 4, 4), 1, 1000, OpeningFloatCostCategoryID + 1);
  AddMoneyCount(Day(2024, 4, 5), 40, 5);
  AddMoneyCount(Day(2024, 4, 4), 1, 0);
  // Staff day values: the group 紹介 over item 1 (3 on the day, 2 the day before), 空き without values.
  WorkItem = TVesmarValueItem::NewWithID(1, QStringLiteral("紹介カード"));
  ValueItems->AddItem(WorkItem.get(), false);
  Exec(QStringLiteral("INSERT INTO D_Item_G (GroupID, ItemID, Caption) VALUES (1, 1, '紹介'), (2, 2, '空き')"));
  Exec(QStringLiteral("INSERT INTO D_Staff_V (StaffID, ItemID, \"Date\", Value_Integer, ShopID) VALUES (1, 1, ?, 3, 1), "
                      "(1, 1, ?, 2, 1)"),
       {Day(2024, 4, 5), Day(2024, 4, 4)});
  TFormAnalyzeForCarnow* page = Keep(GetFormAnalyzeForCarnow());
  EXPECT_TRUE(page->ComboShop->isVisibleTo(page));
  EXPECT_EQ(page->ComboShop->itemText(page->ComboShop->count() - 1), QStringLiteral("全店合計"));
  EXPECT_EQ(page->ComboVisitType->itemText(0), QStringLiteral("全種別"));
  page->DBoxDate->SetDate(Day(2024, 4, 5));
  page->LoadData(false);
  TStringGrid* g = page->GridSales;
  struct TCell {
    int Col, Row;
    const char* Text;
  };
  const auto expectCells = [&](TStringGrid* grid, std::initializer_list<TCell> cells) {
    for (const TCell& c : cells)
      EXPECT_EQ(grid->Cells(c.Col, c.Row), QString::fromUtf8(c.Text)) << grid->Cells(c.Col - (c.Col > 2 ? c.Col - 3 : c.Col), c.Row).toStdString() << " col " << c.Col;
  };
  expectCells(g, {{1, 1, "12,000"}, {1, 3, "3"}, {1, 6, "14,850"}, {1, 7, "10,450"}, {1, 8, "2"}, {1, 9, "4,400"},
                  {1, 11, "30,000"}, {1, 12, "10,450"}, {1, 13, "-2,000"}, {1, 14, "40,500"}, {1, 15, "2,050"},
                  {2, 13, "-1,000"}, {2, 14, "41,500"},
                  {4, 1, "1 / 1 / 1"}, {4, 2, "2"}, {4, 3, "3"}, {4, 6, "1"}, {4, 8, "2 (1)"}, {4, 9, "2 / 1"}, {4, 10, "0.0"},
                  {4, 11, "-"}, {4, 12, "4,500"}, {4, 14, "5,000"}, {4, 15, "50.0%"}, {4, 16, "50.0%"}, {4, 17, "0.0%"}, {4, 18, "100.0"},
                  {3, 19, "紹介"}, {4, 19, "3"}, {5, 19, "5"}, {3, 20, "空き"}, {4, 20, "0"}, {5, 20, "0"}});
  EXPECT_EQ(g->RowCount(), 21);
  EXPECT_EQ(page->GridTech->RowCount(), 4) << "two categories, the total and the header";
  EXPECT_EQ(g->ColWidths(0), 120);
  EXPECT_EQ(g->ColWidths(4), 80);
  EXPECT_EQ(page->GridTech->ColWidths(0), 160);
  EXPECT_EQ(page->GridTech->ColWidths(1), 100);
  // On screen: the label columns 0 and 3 of the sales grid, column 0 of the others.
  page->resize(1366, 728);
  page->show();
  QApplication::processEvents();
  const auto shown = [](TStringGrid* grid, int col, int row) {
    grid->resize(900, 500);
    const QImage image = grid->grab().toImage();
    return image.pixelColor(grid->viewport()->mapTo(grid, grid->CellRect(col, row).topLeft() + QPoint(3, 3)));
  };
  EXPECT_EQ(shown(g, 3, 3), ToQColor(clGridRowLabel));
  EXPECT_EQ(shown(g, 4, 3), QColor(Qt::white));
  EXPECT_EQ(shown(page->GridTarget, 0, 2), ToQColor(clGridRowLabel));
  EXPECT_EQ(shown(page->GridTarget, 3, 2), QColor(Qt::white));
  // The office's shop selector has its room below the day's controls.
  QWidget* office = page->PanelOffice->parentWidget();
  EXPECT_TRUE(office->rect().contains(QRect(page->ComboShop->mapTo(office, QPoint()), page->ComboShop->size())));
  page->hide();
  expectCells(page->GridTech, {{0, 1, "カット"}, {1, 1, "9,000"}, {3, 1, "2"}, {0, 3, "合計"}, {1, 3, "12,000"}, {3, 3, "3"}});
  // Without a target: the target column empty, achievement and difference "-".
  expectCells(page->GridTarget, {{1, 1, ""}, {2, 1, "13,500"}, {2, 5, "4,000"}, {3, 1, "-"}, {4, 1, "-"}, {5, 5, "-"}});

  // One visit type: no register takings, the cash book of all visit types still.
  page->ComboVisitType->setCurrentIndex(1);
  page->LoadData(false);
  expectCells(g, {{1, 1, "9,000"}, {1, 7, "-"}, {1, 8, "-"}, {1, 9, "-"}, {1, 10, "-"}, {1, 11, "30,000"},
                  {1, 12, "10,450"}, {1, 13, "-2,000"}, {1, 14, "40,500"}, {1, 15, "2,050"}});
  // A day without slips.
  page->ComboVisitType->setCurrentIndex(0);
  page->DBoxDate->SetDate(Day(2024, 4, 6));
  page->LoadData(false);
  expectCells(g, {{1, 1, ""}, {1, 6, ""}, {1, 7, "-"}, {1, 10, "-"}, {4, 1, "0 / 0 / 0"}, {4, 3, ""}, {4, 10, "0.0"},
                  {4, 11, "-"}, {4, 12, "-"}, {4, 13, "-"}, {4, 14, "-"}, {4, 15, "-"}, {4, 18, "-"}, {5, 3, "3"}});

  // The target entered from the page: saved, so the page computes again.
  page->DBoxDate->SetDate(Day(2024, 4, 5));
  page->LoadData(false);
  const int loads = page->FigureLoads;
  Dialogs.Push(TypeTargetAndOk(24000, 3000, 6, 20));
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonTargetClick();
  Keep(GetTargetEditorForCarnow());
  EXPECT_EQ(page->FigureLoads, loads + 1);
  expectCells(page->GridTarget, {{1, 1, "27,000"}, {1, 4, "6"}, {1, 5, "4,000"}, {2, 5, "4,000"}, {3, 2, "50.0%"},
                                 {3, 5, "100.0%"}, {4, 2, "240,000"}, {4, 5, "80,000"}, {5, 1, "-13,500"}, {5, 5, "0"}});
  // A shop month in force but no day with register records yet: no forecast.
  page->DBoxDate->SetDate(Day(2024, 4, 3));
  page->LoadData(false);
  expectCells(page->GridTarget, {{1, 1, "27,000"}, {2, 1, "0"}, {4, 1, "-"}, {4, 4, "-"}});
  page->DBoxDate->SetDate(Day(2024, 4, 5));
  // All shops: the figures and targets of every shop, the forecast from every shop's month.
  TManthlyShopParamForCarnow shop2;
  shop2.Create();
  shop2.Year = 2024;
  shop2.Month = 4;
  shop2.OpenDays = 10;
  ASSERT_TRUE(GetDModuleAnalyzeForCarnow()->SaveShopMonth(2, shop2));
  page->ComboShop->setCurrentIndex(page->ComboShop->count() - 1);
  page->LoadData(false);
  EXPECT_EQ(page->StartShopID, 0);
  EXPECT_EQ(page->EndShopID, 9999);
  expectCells(page->GridTarget, {{2, 2, "19,000"}, {4, 2, "285,000"}});

  // The export proposes the tab, the visit type and the day, and writes the shown grid.
  const QString file = Folder.Path() + QStringLiteral("/day.csv");
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  EXPECT_TRUE(Dialogs.Last().Value.endsWith(QStringLiteral("売上と客数（全て）2024年4月5日（金）.csv"))) << Dialogs.Last().Value.toStdString();
  QFile csv(file);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_TRUE(FromCp932(csv.readLine()).startsWith(QStringLiteral("レジ売上,売上,当月計")));

  // Printed in portrait: the title with the visit type and the day, the three grids.
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  bool portrait = false;
  const QString text = PrintToPdf([&] { page->ButtonPrintClick(); }, portrait);
  EXPECT_TRUE(portrait);
  for (const char* part : {"売上日計表（全て）", "2024年4月5日（金）", "売上と客数", "技術分析", "目標と予想", "285,000"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
}

// 目標と予想 reads the shop target that the monthly target list stored (with tax, shown
// without it) and says so under the grid; with a visit type chosen it reads that visit type's
// target, and the line says so. Without a shop month the line says that the forecast needs the business days.
TEST_F(CarnowSheets, TheTargetSheetReadsTheMonthlyTargetList) {
  AddMasters();
  AddDayOfShop1();
  StoreShopTarget(1, 2024, 4, 2, 33000, 3300, 6);
  ShopList->FindByID(1)->Holidays()->AddItem(TShopHolidayItem::New().release(), false);  // every Monday
  TFormAnalyzeForCarnow* page = Keep(GetFormAnalyzeForCarnow());
  page->DBoxDate->SetDate(Day(2024, 4, 5));
  page->LoadData(false);
  TStringGrid* g = page->GridTarget;
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("33,000")) << "売上高（税抜）: 30,000 + 3,000";
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("30,000"));
  EXPECT_EQ(g->Cells(1, 4), QStringLiteral("6"));
  EXPECT_EQ(g->Cells(3, 2), QStringLiteral("40.0%")) << "12,000 of 30,000";
  // Without stored days: no forecast, and the line names the days 目標入力 proposes (the
  // shop's calendar: April without its five Mondays).
  EXPECT_EQ(g->Cells(4, 1), QStringLiteral("-"));
  EXPECT_EQ(page->LabelTargetBasis->text(),
            QStringLiteral("目標はデータ管理の「目標入力」の店舗目標です（税抜）。　予想には、このページの「目標入力」で月ごとに"
                           "保存する営業日数を使います。この月はまだ保存されていないため、予想は出ません（「目標入力」を開くと、"
                           "店舗の営業日の設定から数えた25日が入っています。OKで保存されます）。"));
  page->ComboVisitType->setCurrentIndex(1);
  page->LoadData(false);
  EXPECT_EQ(g->Cells(1, 2), QString()) << "no target of this visit type stored";
  EXPECT_EQ(g->Cells(3, 2), QStringLiteral("-"));
  EXPECT_TRUE(page->LabelTargetBasis->text().startsWith(QStringLiteral("目標は「目標入力」で入力した種別1の目標です（税抜）。")))
      << page->LabelTargetBasis->text().toStdString();
  // A visit type's target, as earlier versions stored it too, is that visit type's column.
  Exec(QStringLiteral("INSERT INTO Tg_Visit_Wq (ShopID, \"Year\", \"Month\", VisitTypeID, TechSalesWithoutTax, "
                      "ItemSalesWithoutTax, CustomerCount) VALUES (1, 2024, 4, 1, 24000, 0, 4)"));
  page->LoadData(true);
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("24,000"));
  EXPECT_EQ(g->Cells(1, 4), QStringLiteral("4"));
  // A target the monthly target list saves while the page is open is read when it is shown.
  page->ComboVisitType->setCurrentIndex(0);
  page->LoadData(false);
  StoreShopTarget(1, 2024, 4, 1, 40000, 0, 8);
  const int loads = page->FigureLoads;
  page->RefreshPage();
  EXPECT_EQ(page->FigureLoads, loads + 1);
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("40,000"));
  page->RefreshPage();
  EXPECT_EQ(page->FigureLoads, loads + 1) << "nothing saved since";
}

// The printed cells of both pages: header, label columns and figures.
TEST_F(CarnowSheets, PrintedCellStyles) {
  struct TCase {
    bool SalesGrid;
    int Col, Row;
    TColor Color;
    int Align;
    bool Bold;
  } cases[] = {{true, 2, 0, 0xFFB9B9, 1, true},   {true, 0, 3, 0x80F5F9, 0, false}, {true, 3, 3, 0x80F5F9, 0, false},
               {false, 3, 3, clWhite, 2, false},  {true, 4, 3, clWhite, 2, false},  {false, 0, 1, 0x80F5F9, 0, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.SalesGrid << " " << c.Col << "," << c.Row);
    TCellParam param;
    TFormAnalyzeForCarnow::PrintCellStyle(c.SalesGrid, c.Col, c.Row, param);
    EXPECT_EQ(param.Color, c.Color);
    EXPECT_EQ(param.HorzAlign, c.Align);
    EXPECT_EQ(param.Font.bold(), c.Bold);
    if (c.SalesGrid) continue;
    TCellParam workload;
    TFormAnalyzeForCarnow2::PrintCellStyle(c.Col, c.Row, workload);
    EXPECT_EQ(workload.Color, c.Color);
    EXPECT_EQ(workload.HorzAlign, c.Align);
  }
  TCellParam header;
  TFormAnalyzeForCarnow2::PrintCellStyle(5, 0, header);
  EXPECT_EQ(header.Color, TColor(0xFFB9B9));
  EXPECT_EQ(header.HorzAlign, 1);
}

// The first table's total row: cells read as whole numbers (separators, percent and yen signs
// removed; other texts 0), work time and share left empty, the unit prices from the totals.
TEST_F(CarnowSheets, WorkloadTotalRow) {
  TFormAnalyzeForCarnow2* page = Keep(GetFormAnalyzeForCarnow2());
  TStringGrid grid;
  grid.SetColCount(25);
  grid.SetRowCount(3);
  const struct {
    int Col;
    const char *First, *Second, *Total;
  } cells[] = {{1, "1:00", "2:00", ""},   {2, "5.0%", "5.0%", ""},     {3, "1,000", "\\2,500", "3,500"},
               {4, "1.5", "-", "0"},      {5, "7%", "3", "10"},        {12, "2", "3", "5"},
               {13, "10,000", "5,000", "15,000"}, {19, "2", "0", "2"}, {22, "0", "0", "0"}};
  for (const auto& c : cells) {
    grid.SetCells(c.Col, 1, QString::fromUtf8(c.First));
    grid.SetCells(c.Col, 2, QString::fromUtf8(c.Second));
  }
  page->AppendTotalRow(&grid, true);
  ASSERT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cells(0, 3), QStringLiteral("合計"));
  for (const auto& c : cells) EXPECT_EQ(grid.Cells(c.Col, 3), QString::fromUtf8(c.Total)) << "column " << c.Col;
  EXPECT_EQ(grid.Cells(23, 3), QStringLiteral("3,000")) << "15,000 over 5 customers";
  EXPECT_EQ(grid.Cells(24, 3), QStringLiteral("-")) << "nominated visits without nominated sales";
}

// A front-desk PC without the all-shops role: no shop selector on either page, and the
// figures of its own shop.
TEST_F(CarnowSheets, AFrontDeskPcSeesItsOwnShop) {
  Environment->ApplicationKinds = TIntSet{akFront};
  AddMasters();
  AddDayOfShop1();
  TFormAnalyzeForCarnow* page = Keep(GetFormAnalyzeForCarnow());
  EXPECT_FALSE(page->ComboShop->isVisibleTo(page));
  page->DBoxDate->SetDate(Day(2024, 4, 5));
  page->LoadData(false);
  EXPECT_EQ(page->GridSales->Cells(4, 3), QStringLiteral("3")) << "shop 2's slip is not counted";
  // The figures are computed again only on a change, on "更新" or after a saved target.
  const int loads = page->FigureLoads;
  page->LoadData(false);
  EXPECT_EQ(page->FigureLoads, loads) << "nothing changed";
  page->ButtonRefresh->Click();
  EXPECT_EQ(page->FigureLoads, loads + 1);
  page->ButtonNextDay->Click();
  EXPECT_EQ(page->FigureLoads, loads + 2) << "another day";
  TFormAnalyzeForCarnow2* workload = Keep(GetFormAnalyzeForCarnow2());
  EXPECT_FALSE(workload->PanelOffice->isVisibleTo(workload));
  EXPECT_EQ(workload->StartShopID, 1);
}

// The workload page: the tables with their total rows, a stored column choice applied again
// after a reload, hidden columns left out of the export, and the months.
TEST_F(CarnowSheets, WorkloadPage) {
  AddWorkloadMonth();
  Environment->Original_2.Grid1Cols = QStringLiteral("0,1,3");
  TFormAnalyzeForCarnow2* page = Keep(GetFormAnalyzeForCarnow2());
  EXPECT_TRUE(page->Title().contains(QStringLiteral("2024年04月01日（月）～2024年04月30日（火）の店1"))) << page->Title().toStdString();
  TStringGrid* g = page->Grid1;
  ASSERT_EQ(g->ColCount(), 25);
  EXPECT_EQ(g->Cells(0, 0), QStringLiteral("担当者"));
  EXPECT_EQ(g->Cells(24, 0), QStringLiteral("指名単価"));
  int staff1 = -1;
  for (int r = 1; r < g->RowCount(); ++r)
    if (g->Cells(0, r) == QStringLiteral("担当 一")) staff1 = r;
  ASSERT_GT(staff1, 0);
  EXPECT_EQ(g->Cells(1, staff1), QStringLiteral("33:20"));
  EXPECT_EQ(g->Cells(2, staff1), QStringLiteral("50.0%"));
  const int total = g->RowCount() - 1;
  EXPECT_EQ(g->Cells(0, total), QStringLiteral("合計"));
  EXPECT_EQ(g->Cells(1, total), QString()) << "no sum of work times";
  EXPECT_EQ(g->Cells(2, total), QString());
  EXPECT_EQ(g->Cells(12, total), QStringLiteral("4")) << "the shop's own visits";
  EXPECT_EQ(g->Cells(13, total), QStringLiteral("13,500"));
  EXPECT_EQ(g->Cells(23, total), QStringLiteral("3,375")) << "from the totals";
  EXPECT_EQ(g->Cells(24, total), QStringLiteral("6,500"));
  // What the figures count, under the tables; the shop has opening minutes.
  EXPECT_TRUE(page->LabelBasis->text().contains(QStringLiteral("クレーム来店を除く主担当の来店")))
      << page->LabelBasis->text().toStdString();
  EXPECT_FALSE(page->LabelBasis->text().contains(QStringLiteral("稼働率")));
  // 再来率 is December's (four months before April), when the shop had no customer.
  EXPECT_TRUE(page->LabelBasis->text().endsWith(
      QStringLiteral("再来率：期間の終わりの4か月前、2023年12月の店1の来店客のうち120日以内に再来した割合（この月の来店客が"
                     "いないため、どれも 0.0%）。")))
      << page->LabelBasis->text().toStdString();
  TStringGrid* g2 = page->Grid2;
  EXPECT_EQ(g2->Cells(14, 0), QStringLiteral("総客数")) << "the value group by its caption";
  EXPECT_EQ(g2->Cells(9, 0), QStringLiteral("再来率"));
  EXPECT_EQ(g2->Cells(9, g2->RowCount() - 1), QString()) << "no sum of rates";
  EXPECT_EQ(g2->Cells(4, g2->RowCount() - 1), QStringLiteral("3")) << "男性 added up";
  EXPECT_EQ(g2->Cells(14, staff1), QStringLiteral("7")) << "the value group's sum";
  EXPECT_EQ(g2->Cells(14, g2->RowCount() - 1), QString()) << "no sum of the value groups";
  // On screen the tables take the page's height; the current row is marked.
  page->resize(1366, 728);
  page->show();
  QApplication::processEvents();
  EXPECT_GT(page->PageMain->height(), 728 / 2);
  g->SetRow(staff1);
  g->resize(900, 400);
  const QImage shown = g->grab().toImage();
  const auto pixel = [&](int col, int row) {
    return shown.pixelColor(g->viewport()->mapTo(g, g->CellRect(col, row).topLeft() + QPoint(3, 3)));
  };
  EXPECT_EQ(pixel(3, staff1), ToQColor(clGridCurrentRow));
  EXPECT_EQ(pixel(0, staff1), ToQColor(clGridCurrentRow));
  EXPECT_EQ(pixel(3, staff1 == 1 ? 2 : 1), QColor(Qt::white));
  page->hide();

  // The stored choice: only columns 0, 1 and 3 of the first table; the second shows all.
  const auto hidden = [](TStringGrid* grid, int col) { return grid->ColWidths(col) < 0; };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_FALSE(hidden(g, 1));
    EXPECT_TRUE(hidden(g, 2));
    EXPECT_FALSE(hidden(g, 3));
    EXPECT_TRUE(hidden(g, 24));
    EXPECT_EQ(page->CLBox1->item(2)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(hidden(g2, 9));
    EXPECT_FALSE(page->CLBox1->item(0)->flags() & Qt::ItemIsEnabled) << "the name column stays";
    page->LoadData();
  }
  EXPECT_EQ(Environment->Original_2.Grid1Cols, QStringLiteral("0,1,3"));
  EXPECT_EQ(Environment->Original_2.Grid2Cols.split(u',').size(), g2->ColCount());

  const QString file = Folder.Path() + QStringLiteral("/staff.csv");
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  EXPECT_TRUE(Dialogs.Last().Value.endsWith(
      QStringLiteral("スタッフ別作業量集計-売上と客数-(2024年04月01日（月）～2024年04月30日（火）).csv")));
  QFile csv(file);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(FromCp932(csv.readLine()).trimmed(), QStringLiteral("担当者,仕事時間,技術売上"));
  bool portrait = true;
  const QString text = PrintToPdf([&] { page->ButtonPrintClick(); }, portrait);
  EXPECT_FALSE(portrait) << "landscape";
  for (const char* part : {"スタッフ別作業量集計表", "2024年04月01日（月）", "2024年04月30日（火）", "担当 一"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();

  // Ticking an entry shows its column again; unticking hides it.
  page->CLBox1->item(2)->setCheckState(Qt::Checked);
  EXPECT_FALSE(hidden(g, 2));
  page->CLBox1->item(3)->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(hidden(g, 3));

  // January by the month menu, then a month forward twice: the month ends follow.
  page->BuildMonthPopup(2024);
  page->PopupMonth->actions().at(0)->trigger();
  EXPECT_TRUE(SameDate(page->EndDate, Day(2024, 1, 31)));
  page->ButtonNextMonth->Click();
  EXPECT_TRUE(SameDate(page->StartDate, Day(2024, 2, 1)));
  EXPECT_TRUE(SameDate(page->EndDate, Day(2024, 2, 29)));
  page->ButtonNextMonth->Click();
  EXPECT_TRUE(SameDate(page->EndDate, Day(2024, 3, 31)));
  EXPECT_TRUE(SameDate(page->DBoxEndDate->Date(), Day(2024, 3, 31)));
  page->ButtonPrevMonth->Click();
  EXPECT_TRUE(SameDate(page->EndDate, Day(2024, 2, 29)));
}

}  // namespace
}  // namespace vesmar::test
