// The Vivelo pay score table and retail table over a real data folder: three active staff of
// shop 1 with ranks, one of shop 2, shares of "Slip_MS.db" of both shops, slips with
// introductions, the shop's staff counts of "D_Visit.db"; "today" fixed by the clock. The
// pay scheme's steps and the terms are pinned on the rules themselves as tables; the pages
// show them in their cells, CSV file and printout, and keep every pay amount out of all
// three on a PC without the salary role.
#include "shopreports/vivelo/VesmarItemTotalForViveloFm.h"
#include "shopreports/vivelo/VesmarStaffTotalForViveloFm.h"
#include "shopreports/vivelo/VesmarViveloPay.h"

#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "shopreports/SheetTestText.h"
#include "shopreports/SlipRowFixture.h"
#include "ui/controls/XvButton.h"

#include <QLabel>
#include <QRegularExpression>

namespace vesmar::test {
namespace {

TDateTime Day(int year, int month, int day) { return EncodeDate(year, month, day); }
std::string DayText(TDateTime date) { return FormatDateTime(QStringLiteral("yyyy/mm/dd"), date).toStdString(); }
std::string Money(Currency value) { return CurrToStr(value).toStdString(); }

// ---- the rules --------------------------------------------------------------------------------

TEST(ViveloTerms, DefaultTermsByToday) {
  const struct {
    TDateTime Today;
    TDateTime HalfYear, FourMonths;
  } cases[] = {
      {Day(2024, 6, 15), Day(2023, 10, 1), Day(2024, 4, 1)},  {Day(2024, 2, 10), Day(2023, 4, 1), Day(2023, 12, 1)},
      {Day(2024, 11, 3), Day(2024, 4, 1), Day(2024, 8, 1)},   {Day(2024, 4, 1), Day(2023, 10, 1), Day(2024, 4, 1)},
      {Day(2024, 9, 30), Day(2023, 10, 1), Day(2024, 8, 1)},  {Day(2024, 10, 1), Day(2024, 4, 1), Day(2024, 8, 1)},
      {Day(2024, 3, 31), Day(2023, 4, 1), Day(2023, 12, 1)},  {Day(2024, 12, 5), Day(2024, 4, 1), Day(2024, 12, 1)},
      {Day(2024, 7, 31), Day(2023, 10, 1), Day(2024, 4, 1)},  {Day(2024, 8, 20), Day(2023, 10, 1), Day(2024, 8, 1)},
      {Day(2024, 11, 30), Day(2024, 4, 1), Day(2024, 8, 1)},  {Day(2024, 1, 1), Day(2023, 4, 1), Day(2023, 12, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DayText(c.Today));
    EXPECT_EQ(DayText(ViveloDefaultHalfYearStart(c.Today)), DayText(c.HalfYear));
    EXPECT_EQ(DayText(ViveloDefaultFourMonthStart(c.Today)), DayText(c.FourMonths));
  }
  EXPECT_EQ(DayText(ViveloTermEnd(Day(2023, 10, 1), 6)), "2024/03/31");
  EXPECT_EQ(DayText(ViveloTermEnd(Day(2023, 12, 1), 4)), "2024/03/31");
}

// The closing day shifts the days a term reads; a month shorter than the closing day closes on
// its last day, so the terms before and after meet without gap or overlap.
TEST(ViveloTerms, ClosingDayShiftAndMonthCount) {
  const struct {
    TDateTime First, Last;
    int Closing;
    const char* Start;
    const char* End;
    int Months;
  } cases[] = {
      {Day(2024, 4, 1), Day(2024, 9, 1), 0, "2024/04/01", "2024/09/30", 6},
      {Day(2024, 4, 1), Day(2024, 9, 1), -3, "2024/04/01", "2024/09/30", 6},
      {Day(2024, 4, 1), Day(2024, 9, 1), 20, "2024/03/21", "2024/09/20", 6},
      {Day(2024, 4, 1), Day(2024, 7, 1), 20, "2024/03/21", "2024/07/20", 4},
      {Day(2024, 10, 1), Day(2025, 3, 1), 1, "2024/09/02", "2025/03/01", 6},
      {Day(2024, 10, 1), Day(2025, 3, 1), 30, "2024/10/01", "2025/03/30", 6},  // September has 30 days
      {Day(2025, 4, 1), Day(2025, 9, 1), 30, "2025/03/31", "2025/09/30", 6},
      {Day(2024, 3, 1), Day(2024, 8, 1), 29, "2024/03/01", "2024/08/29", 6},  // 29 February 2024
      {Day(2025, 3, 1), Day(2025, 8, 1), 29, "2025/03/01", "2025/08/29", 6},  // February 2025: 28 days
      {Day(2024, 4, 1), Day(2024, 9, 1), 31, "2024/04/01", "2024/09/30", 6},
      {Day(2024, 4, 1), Day(2024, 4, 1), 0, "2024/04/01", "2024/04/30", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(DayText(c.First) + " " + std::to_string(c.Closing));
    TDateTime start = 0, end = 0;
    ViveloScoreDays(c.First, c.Last, c.Closing, start, end);
    EXPECT_EQ(DayText(start), c.Start);
    EXPECT_EQ(DayText(end), c.End);
    EXPECT_EQ(ViveloMonthCount(start, end), c.Months);
  }
  EXPECT_EQ(ViveloMonthCount(Day(2024, 4, 1), Day(2024, 4, 1)), 1) << "at least one month";
  EXPECT_EQ(ViveloMonthCount(Day(2024, 3, 21), Day(2024, 4, 21)), 1) << "a month reached exactly";
  EXPECT_EQ(ViveloMonthCount(Day(2024, 3, 21), Day(2024, 4, 22)), 2);
  EXPECT_EQ(ViveloMonthCount(Day(2024, 1, 31), Day(2024, 3, 30)), 2) << "months counted from the start day";
}

TEST(ViveloPay, SalesPayAndProductivityAllowanceAtEveryBoundary) {
  const struct {
    Currency Sales;
    int Pay;
  } sales[] = {{Currency(0), 0},       {Currency::FromRaw(2999999999), 0}, {Currency(300000), 5000},
               {Currency(350000), 5000}, {Currency(350001), 6500},        {Currency(400000), 6500},
               {Currency(400001), 8000}, {Currency(450001), 9500},        {Currency(500001), 11000},
               {Currency(550001), 15000}, {Currency(600001), 25000},      {Currency(650001), 40000},
               {Currency(700001), 55000}, {Currency(750000), 55000}};
  for (const auto& c : sales) {
    SCOPED_TRACE(Money(c.Sales));
    EXPECT_EQ(Money(ViveloSalesPay(c.Sales)), Money(Currency(c.Pay)));
  }
  EXPECT_EQ(Money(ViveloSalesPay(Currency(800000))), "72000") << "9 % above the last step";
  EXPECT_EQ(Money(ViveloSalesPay(Currency(750001))), "67500.09");
  EXPECT_EQ(Money(ViveloSalesPay(Currency::FromRaw(7500005000))), "67500.045");
  EXPECT_EQ(Money(ViveloSalesPay(Currency::FromRaw(7500000001))), "67500") << "rounded to four decimals";

  const struct {
    Currency Productivity;
    int Allowance;
  } productivity[] = {{Currency(0), 0},           {Currency(600000), 0},       {Currency(600001), 16000},
                      {Currency(650000), 16000},  {Currency(650001), 32000},   {Currency(700000), 32000},
                      {Currency(700001), 48000},  {Currency(750001), 64000},   {Currency(800000), 64000},
                      {Currency(800001), 80000},  {Currency(5000000), 80000}};
  for (const auto& c : productivity) {
    SCOPED_TRACE(Money(c.Productivity));
    EXPECT_EQ(Money(ViveloProductivityAllowance(c.Productivity)), Money(Currency(c.Allowance)));
  }
}

TEST(ViveloPay, IntroductionAndRetailPay) {
  EXPECT_EQ(Money(ViveloIntroductionAllowance(1.2)), "600");
  EXPECT_EQ(Money(ViveloIntroductionAllowance(0.0)), "0");
  EXPECT_EQ(Money(ViveloRetailPay(Currency(100000), Currency(20000), Currency(10000), 0.05, 0.15, 0.1)), "9000");
  EXPECT_EQ(Money(ViveloRetailPay(Currency(1), Currency(0), Currency(0), 0.05, 0.15, 0.1)), "0.05");
  EXPECT_EQ(Money(ViveloRetailPay(Currency(0), Currency(1), Currency(0), 0.05, 0.15, 0.1)), "0.15");
  EXPECT_EQ(Money(ViveloRetailPay(Currency(0), Currency(0), Currency(1), 0.05, 0.15, 0.1)), "0.1");
  EXPECT_EQ(Money(ViveloRetailPay(Currency(1), Currency(1), Currency(1), 0.05, 0.15, 0.1)), "0.3");
  EXPECT_EQ(Money(ViveloRetailPay(Currency(3), Currency(0), Currency(0), 0.33333, 0, 0)), "1") << "rounded to four decimals";
}

// ---- the pages --------------------------------------------------------------------------------

class ViveloSheet : public SlipRowFixture {
 protected:
  void SetUp() override {
    SlipRowFixture::SetUp();
    TVesmarClock::SetFixedNow(Day(2024, 11, 3) + 0.4);  // the half year April to September 2024
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* t : {"Slip_MS.db", "Slip_I.db", "D_Visit.db", "Shop.db", "Salary_Project.db", "Salary_Slip.db",
                          "Salary_Template.db", "Salary_TemplateRow.db", "Salary_StaffDef.db", "Salary_Score.db"})
      ASSERT_TRUE(creator.CreateTableIfMissing(QString::fromLatin1(t))) << t;
    Environment->ApplicationKinds = TIntSet{akOffice, akSalary};
    // Ranks: ID 1 of category 1, ID 2 of category 3, ID 4 of category 2.
    for (const auto& [id, category] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{4, 2}}) {
      auto rank = TNumberedObject::NewWithID(id, QStringLiteral("ランク%1").arg(id));
      rank->Tag = category;
      RankList->AddItem(rank.release(), false);
    }
    const struct {
      int ID, Shop, Rank;
      const char* First;
    } staff[] = {{1, 1, 1, "一"}, {2, 1, 2, "二"}, {3, 1, 0, "三"}, {4, 2, 4, "四"}};
    for (const auto& s : staff) {
      AddMasterStaff(s.ID, QStringLiteral("担当"), QString::fromUtf8(s.First));
      TStaff* member = AllStaffList->FindByID(s.ID);
      member->Active = true;
      member->Rank = s.Rank ? RankList->FindByID(s.Rank) : nullptr;
      member->SetShop(ShopList->FindByID(s.Shop));
      ActiveStaffList->AddItem(member, false);
    }
    Exec(QStringLiteral("INSERT INTO Shop (ShopID, PrimaryVisitTypeID) VALUES (1, 1), (2, 2)"));
  }
  void TearDown() override {
    for (QWidget* page : Pages) delete page;
    Pages.clear();
    ResetDataModules();
    FinalizeSalaryGlobals();
    RankList->Clear();
    SlipRowFixture::TearDown();
  }

  // A share of a slip line; retail lines get their "Slip_I.db" line with the discount.
  void Share(int shop, int slip, int itemType, int menu, int staff, double sales, TDateTime date, double off = 0) {
    ++FLine;
    Exec(QStringLiteral("INSERT INTO Slip_MS (ShopID, SlipID, ItemType, No, StaffNo, StaffCount, MenuID, MenuSales, "
                        "Rate, StaffID, StaffSales, \"Date\") VALUES (?, ?, ?, ?, 1, 1, ?, ?, 1, ?, ?, ?)"),
         {shop, slip, itemType, FLine, menu, sales, staff, sales, date});
    if (itemType == 1)
      Exec(QStringLiteral("INSERT INTO Slip_I (ShopID, SlipID, No, StaffID, \"Date\", TotalPrice, Off) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?)"),
           {shop, slip, FLine, staff, date, sales, off});
  }
  void StaffCount(int shop, int visitType, TDateTime date, double count) {
    Exec(QStringLiteral("INSERT INTO D_Visit (ShopID, VisitTypeID, \"Date\", Count_Staff) VALUES (?, ?, ?, ?)"),
         {shop, visitType, date, count});
  }
  void WriteSettings(const QString& extra) {
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\nTaxType=1\nTaxRate=0.1\n") + extra);
    LoadInstallationSettings(Folder.Path());
    Environment->ApplicationKinds = TIntSet{akOffice, akSalary};
  }
  // Half a year of shop 1: technique 2,100,000 for staff 1 over both shops (350,000 a month),
  // retail for staff 1 and 2, the shop's sales 8,580,000 and an average of 2.25 staff a day
  // (2.2 shown: 650,000 a staff member and month), seven introductions of staff 3.
  void AddHalfYear() {
    Share(1, 1, 0, 101, 1, 2000000, Day(2024, 4, 1));
    Share(2, 1, 0, 101, 1, 100000, Day(2024, 9, 30));  // another shop's share counts
    Share(1, 2, 1, 500, 1, 30000, Day(2024, 5, 2));
    Share(1, 3, 1, 500, 2, 20000, Day(2024, 6, 2));
    Share(1, 3, 2, 500, 2, 30000, Day(2024, 6, 2));  // any other kind is retail as well
    Share(2, 2, 0, 101, 4, 700000, Day(2024, 6, 3));
    Share(1, 4, 0, 101, 9, 5000, Day(2024, 6, 3));        // no active staff member
    Share(1, 5, 0, 101, 1, 999996, Day(2024, 3, 31));     // before the half year
    Share(1, 6, 0, 101, 1, 999999, Day(2024, 10, 1));     // after it
    AddSlip({.Shop = 1, .Slip = 1, .Date = Day(2024, 4, 1), .Staff = 1, .Tech = 8000000, .Item = 580000});
    AddSlip({.Shop = 1, .Slip = 7, .Date = Day(2024, 10, 1), .Staff = 1, .Tech = 1000000});  // after it
    AddSlip({.Shop = 2, .Slip = 1, .Date = Day(2024, 6, 3), .Staff = 4, .Tech = 777});     // shop 2
    for (int i = 0; i < 7; ++i)
      AddSlip({.Shop = i < 2 ? 1 : 2, .Slip = 20 + i, .Date = Day(2024, 4 + i % 6, 10), .Staff = 4,
               .Introduced = 3, .Claim = i == 0});
    AddSlip({.Shop = 2, .Slip = 30, .Date = Day(2024, 10, 2), .Staff = 4, .Introduced = 3});  // after it
    StaffCount(1, 1, Day(2024, 4, 1), 2);
    StaffCount(1, 1, Day(2024, 9, 30), 2.5);
    StaffCount(1, 2, Day(2024, 5, 1), 9);   // not the shop's primary visit type
    StaffCount(3, 1, Day(2024, 5, 1), 9);   // another shop
    StaffCount(1, 1, Day(2024, 10, 1), 9);  // after the half year
  }
  TFormStaffTotalForVivelo* OpenScores(int shop = 1) {
    TFormStaffTotalForVivelo* page = KeepOnce(GetFormStaffTotalForVivelo());
    page->SetShop(shop ? ShopList->FindByID(shop) : nullptr);
    return page;
  }
  TFormItemTotalForVivelo* OpenRetail(int shop = 1) {
    TFormItemTotalForVivelo* page = KeepOnce(GetFormItemTotalForVivelo());
    page->SetShop(shop ? ShopList->FindByID(shop) : nullptr);
    return page;
  }
  template <class T>
  void Close(T* page) {
    Pages.erase(std::remove(Pages.begin(), Pages.end(), page), Pages.end());
    delete page;
  }
  static std::string Term(const TFormCustomTermAnalyze* page) { return DayText(page->StartDate) + "-" + DayText(page->EndDate); }
  QStringList Exported(TFormCustomTermAnalyze* page, const char* name) {
    const QString file = Folder.File(QString::fromLatin1(name));
    Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
    page->ButtonExportClick();
    return FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }
  int FLine = 0;
};

// The sheets open on the term that today's date gives.
TEST_F(ViveloSheet, DefaultTermsOfBothSheets) {
  const struct {
    TDateTime Today;
    const char* Scores;
    const char* Retail;
  } cases[] = {{Day(2024, 6, 15), "2023/10/01-2024/03/31", nullptr},
               {Day(2024, 2, 10), "2023/04/01-2023/09/30", "2023/12/01-2024/03/31"},
               {Day(2024, 11, 3), "2024/04/01-2024/09/30", nullptr},
               {Day(2024, 8, 20), nullptr, "2024/08/01-2024/11/30"},
               {Day(2024, 2, 3), nullptr, "2023/12/01-2024/03/31"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(DayText(c.Today));
    TVesmarClock::SetFixedNow(c.Today + 0.5);
    if (c.Scores) {
      TFormStaffTotalForVivelo* page = OpenScores();
      EXPECT_EQ(Term(page), c.Scores);
      EXPECT_EQ(page->TermMode, 3);
      Close(page);
    }
    if (c.Retail) {
      TFormItemTotalForVivelo* page = OpenRetail();
      EXPECT_EQ(Term(page), c.Retail);
      Close(page);
    }
  }
}

// One half year of shop 1, column by column: staff 1's technique over both shops and his
// retail; staff 2 with retail shares only still gets role pay, position pay and the shop's
// columns; staff 3 without shares shows his name and his introductions only (a claim among
// them; 7 in 6 months are 1.2 a month, 600 yen); staff 4 of shop 2 and the unknown ID 9 have no
// row. The staff count is the average of the primary visit type, 2.25 shown as 2.2.
TEST_F(ViveloSheet, ThePayScoreTableOfOneShop) {
  AddHalfYear();
  TFormStaffTotalForVivelo* page = OpenScores();
  EXPECT_EQ(page->Caption(), QStringLiteral("スタッフ給与成績表"));
  EXPECT_EQ(Text(page->Title()), "  2024年4月～2024年9月の成績集計");
  EXPECT_EQ(Text(page->ButtonPrevYear->Caption()), "半年戻る");
  EXPECT_EQ(Text(page->ButtonNextYear->Caption()), "半年進む");
  EXPECT_EQ(Lines(Rows(page->GridScore)),
            Lines({QStringLiteral("|名前|技術実績|店販実績|平均技術実績|平均店舗売上|平均紹介客数|平均スタッフ数|平均生産性|"
                                  "役割達成度|役割給|役職給|役割達成給|売上実績給|生産性手当|紹介客手当"),
                   QStringLiteral("1|担当 一|2,100,000|30,000|350,000|1,430,000||2.2|650,000|-|5,000|40,000|-|5,000|16,000|"),
                   QStringLiteral("2|担当 二||50,000||1,430,000||2.2|650,000|-|3,000|15,000|-||16,000|"),
                   QStringLiteral("3|担当 三|||||1.2|||||||||600")}));
  EXPECT_EQ(Text(page->LabelMemo->text()), "集計期間：2024年4月1日～2024年9月30日");
  TStringGrid* grid = page->GridScore;
  EXPECT_EQ(grid->FixedCols(), 1);
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(grid->DefaultColWidth(), 88);
  EXPECT_EQ(grid->ColWidths(0), 32);
  EXPECT_EQ(grid->ColWidths(1), 100);
  for (int col = 2; col < 16; ++col) EXPECT_EQ(grid->ColWidths(col), col == 9 || col == 12 ? -1 : 88) << col;

  // Shop 2 without staff counts: productivity 0 and no allowance; staff 4's rank (category
  // 2, ID 4) gives the higher role pay and no position pay.
  page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(Text(grid->Rows(1).join(u'|')), "4|担当 四|700,000||116,667|130||0.0|0|-|5,000|0|-|0|0|");
  EXPECT_EQ(grid->RowCount(), 2);
  // Less than one staff member on average still divides: 129.5 / 0.8.
  StaffCount(2, 2, Day(2024, 7, 1), 0.8);
  page->SetShop(ShopList->FindByID(1));
  page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(Text(QStringList(grid->Rows(1).mid(7, 2)).join(u'|')), "0.8|162");

  // All shops: every active staff member; the shop's figures stay empty.
  page->SetShop(nullptr);
  EXPECT_EQ(Text(page->Title()), "  2024年4月～2024年9月の成績集計");
  EXPECT_EQ(Lines(Rows(grid).mid(1)),
            Lines({QStringLiteral("1|担当 一|2,100,000|30,000|350,000|||||-|5,000|40,000|-|5,000||"),
                   QStringLiteral("2|担当 二||50,000||||||-|3,000|15,000|-|||"),
                   QStringLiteral("3|担当 三|||||1.2|||||||||600"),
                   QStringLiteral("4|担当 四|700,000||116,667|||||-|5,000|0|-|0||")}));

  // "半年戻る" and "半年進む" move by six months; a half year without data keeps the names.
  page->SetShop(ShopList->FindByID(1));
  page->ButtonPrevYear->Click();
  EXPECT_EQ(Term(page), "2023/10/01-2024/03/31");
  EXPECT_EQ(Text(grid->Rows(1).join(u'|')), "1|担当 一|999,996||166,666|0||0.0|0|-|5,000|40,000|-|0|0|");
  page->ButtonNextYear->Click();
  page->ButtonNextYear->Click();
  EXPECT_EQ(Term(page), "2024/10/01-2025/03/31");
  EXPECT_EQ(Text(grid->Rows(2).join(u'|')), "2|担当 二||||||||||||||");
}

// [Salary] EndOfScoreTerm 20: April to September reads 21 March to 20 September and still
// counts six months; "半年進む" gives 21 September to 20 March. Choosing another end month
// keeps the start where it was.
TEST_F(ViveloSheet, ThePayScoreTableAtTheClosingDay) {
  WriteSettings(QStringLiteral("[Salary]\nEndOfScoreTerm=20\n"));
  Share(1, 1, 0, 101, 1, 600000, Day(2024, 3, 21));
  Share(1, 2, 0, 101, 1, 600000, Day(2024, 9, 20));
  Share(1, 3, 0, 101, 1, 999999, Day(2024, 3, 20));  // the term before
  Share(1, 4, 0, 101, 1, 888888, Day(2024, 9, 21));  // the next term
  TFormStaffTotalForVivelo* page = OpenScores();
  EXPECT_EQ(Term(page), "2024/03/21-2024/09/20");
  EXPECT_EQ(Text(page->LabelMemo->text()), "集計期間：2024年3月21日～2024年9月20日");
  EXPECT_EQ(Text(page->GridScore->Cells(2, 1)), "1,200,000");
  EXPECT_EQ(Text(page->GridScore->Cells(4, 1)), "200,000") << "six months";
  page->ButtonNextYear->Click();
  EXPECT_EQ(Term(page), "2024/09/21-2025/03/20");
  EXPECT_EQ(Text(page->GridScore->Cells(2, 1)), "888,888");
  page->ButtonPrevYear->Click();
  EXPECT_EQ(Term(page), "2024/03/21-2024/09/20");
  page->SetTerm(0, EndOfTheDay(Day(2024, 10, 31)));
  EXPECT_EQ(Term(page), "2024/03/21-2024/10/20") << "the start is not shifted a second time";
  page->SetTerm(page->StartDate, page->EndDate);
  EXPECT_EQ(Term(page), "2024/03/21-2024/10/20");
}

// General 100,000, special at list price 20,000, special discounted 10,000 give 9,000 at the
// default rates; a negative discount is a list-price line; an entry that is no whole number
// is dropped; technique shares, other days and other staff do not count.
TEST_F(ViveloSheet, TheRetailTable) {
  WriteSettings(QStringLiteral("[SalaryForVivelo]\nSpecialItems=501, x, 502\n"));
  const TDateTime day = Day(2024, 9, 5);
  Share(1, 1, 1, 100, 1, 60000, day);
  Share(2, 1, 1, 100, 1, 40000, day);  // every shop
  Share(1, 2, 1, 501, 1, 20000, day);
  Share(1, 2, 1, 502, 1, 10000, day, 1);  // a discount of 1 yen
  Share(1, 3, 1, 501, 2, 8000, day, -100);
  Share(1, 3, 0, 501, 2, 70000, day);  // technique
  Share(1, 4, 1, 9999, 3, 1000, day);
  Share(1, 5, 1, 100, 1, 99999, Day(2024, 12, 1));  // the next term
  Share(1, 6, 1, 100, 4, 5000, day);                 // shop 2's member
  TFormItemTotalForVivelo* page = OpenRetail();
  EXPECT_EQ(Term(page), "2024/08/01-2024/11/30");
  EXPECT_EQ(Text(page->ButtonPrevYear->Caption()), "4ヶ月戻る");
  EXPECT_EQ(Lines(Rows(page->GridScore)),
            Lines({QStringLiteral("|名前|店販実績|一般商品売上|特別商品売上(定価)|特別商品売上(値引)|店販実績給"),
                   QStringLiteral("1|担当 一|130,000|100,000|20,000|10,000|9,000"),
                   QStringLiteral("2|担当 二|8,000||8,000||1,200"), QStringLiteral("3|担当 三|1,000|1,000|||50")}));
  EXPECT_EQ(page->SpecialItemIDs, (QList<int>{501, 502}));
  EXPECT_EQ(page->GridScore->DefaultColWidth(), 120);
  EXPECT_EQ(page->GridScore->ColWidths(0), 32);
  EXPECT_EQ(page->GridScore->ColWidths(1), 120);
  EXPECT_EQ(page->GridScore->ColWidths(6), 120);

  // An empty list counts every share as general, except a menu of the ID 9999; other rates.
  WriteSettings(QStringLiteral("[SalaryForVivelo]\nRateOfNormalItem=0.1\nRateOfSpecialItem=0.2\n"
                               "RateOfSpecialItemWithOff=0.3\n"));
  page->ButtonNextYear->Click();
  page->ButtonPrevYear->Click();
  EXPECT_EQ(page->SpecialItemIDs, QList<int>{9999});
  EXPECT_EQ(Lines(Rows(page->GridScore).mid(1)),
            Lines({QStringLiteral("1|担当 一|130,000|130,000|||13,000"), QStringLiteral("2|担当 二|8,000|8,000|||800"),
                   QStringLiteral("3|担当 三|1,000||1,000||200")}));
}

// EndOfScoreTerm 20: April to July reads 21 March to 20 July; "4ヶ月戻る" gives December to
// March, read as 21 November to 20 March. The chosen term stays, so a reload reads the same.
TEST_F(ViveloSheet, TheRetailTableAtTheClosingDay) {
  WriteSettings(QStringLiteral("[Salary]\nEndOfScoreTerm=20\n"));
  Share(1, 1, 1, 100, 1, 1000, Day(2024, 3, 21));
  Share(1, 2, 1, 100, 1, 2000, Day(2024, 7, 20));
  Share(1, 3, 1, 100, 1, 4000, Day(2024, 7, 21));
  Share(1, 4, 1, 100, 1, 8000, Day(2023, 11, 21));
  TVesmarClock::SetFixedNow(Day(2024, 5, 10) + 0.5);
  TFormItemTotalForVivelo* page = OpenRetail();
  EXPECT_EQ(Term(page), "2024/04/01-2024/07/31");
  EXPECT_EQ(Text(page->Title()), "  2024年4月～2024年7月の成績集計");
  EXPECT_EQ(Text(page->LabelMemo->text()), "集計期間：2024年3月21日～2024年7月20日");
  EXPECT_EQ(Text(page->GridScore->Cells(2, 1)), "3,000");
  page->ButtonPrevYear->Click();
  EXPECT_EQ(Term(page), "2023/12/01-2024/03/31");
  EXPECT_EQ(Text(page->LabelMemo->text()), "集計期間：2023年11月21日～2024年3月20日");
  EXPECT_EQ(Text(page->GridScore->Cells(2, 1)), "8,000");
  page->SetShop(nullptr);
  EXPECT_EQ(Term(page), "2023/12/01-2024/03/31");
  EXPECT_EQ(Text(page->LabelMemo->text()), "集計期間：2023年11月21日～2024年3月20日");
}

// Without the salary role no pay amount is in any cell, in the CSV file or on the printed page
// of either sheet; with it the printout carries the pay and the period line under the grid.
TEST_F(ViveloSheet, PayAmountsNeedTheSalaryRole) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  AddHalfYear();
  Share(1, 8, 1, 100, 3, 77000, Day(2024, 9, 5));
  TFormStaffTotalForVivelo* scores = OpenScores();
  const TPrintedSheet paid = PrintSheet(scores, Dialogs, Folder.File(QStringLiteral("paid.pdf")), {0xB3B8FD, 0xFF9A9A});
  // (pdftotext reads the wave dash of the period line as another dash)
  for (const char* text : {"役割給", "40,000", "16,000", "集計期間：2024年4月1日", "2024年9月30日"})
    EXPECT_TRUE(paid.Text.contains(QString::fromUtf8(text))) << text << "\n" << Text(paid.Text);
  EXPECT_GT(paid.Pixels.at(0xB3B8FD), 0) << "the pay headings";
  EXPECT_GT(paid.Pixels.at(0xFF9A9A), 0) << "the other headings";

  Environment->ApplicationKinds = TIntSet{akOffice};
  scores->SetShop(ShopList->FindByID(2));
  scores->SetShop(ShopList->FindByID(1));
  TStringGrid* grid = scores->GridScore;
  for (int col = 7; col < 16; ++col) {
    EXPECT_EQ(grid->ColWidths(col), -1) << col;
    for (int row = 1; row < grid->RowCount(); ++row) EXPECT_EQ(Text(grid->Cells(col, row)), "") << col << "," << row;
  }
  // The export leaves the hidden columns out.
  const QStringList lines = Exported(scores, "scores.csv");
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(Text(lines[1]), "1,\"担当 一\",\"2,100,000\",\"30,000\",\"350,000\",\"1,430,000\",");
  EXPECT_EQ(Text(lines[3]), "3,\"担当 三\",,\"77,000\",,\"1,430,000\",1.2");
  const TPrintedSheet unpaid = PrintSheet(scores, Dialogs, Folder.File(QStringLiteral("unpaid.pdf")), {0xB3B8FD});
  EXPECT_TRUE(unpaid.Text.contains(QStringLiteral("2,100,000"))) << Text(unpaid.Text);
  for (const char* text : {"役割給", "平均スタッフ数", "40,000", "15,000", "16,000", "5,000", "600"})
    EXPECT_FALSE(unpaid.Text.contains(QString::fromUtf8(text))) << text << "\n" << Text(unpaid.Text);
  EXPECT_EQ(unpaid.Pixels.at(0xB3B8FD), 0) << "no pay heading on paper";

  TFormItemTotalForVivelo* retail = OpenRetail();
  retail->SetMonthRange(2024, 8, 2024, 11);
  EXPECT_EQ(retail->GridScore->ColWidths(6), -1);
  EXPECT_EQ(Text(retail->GridScore->Rows(3).join(u'|')), "3|担当 三|77,000|77,000|||");
  const QStringList retailLines = Exported(retail, "retail.csv");
  ASSERT_EQ(retailLines.size(), 4);
  EXPECT_EQ(Text(retailLines[3]), "3,\"担当 三\",\"77,000\",\"77,000\",,");
  const TPrintedSheet retailPrinted = PrintSheet(retail, Dialogs, Folder.File(QStringLiteral("retail.pdf")), {});
  EXPECT_TRUE(retailPrinted.Text.contains(QStringLiteral("集計期間：2024年8月1日"))) << Text(retailPrinted.Text);
  for (const char* text : {"店販実績給", "3,850"})
    EXPECT_FALSE(retailPrinted.Text.contains(QString::fromUtf8(text))) << text << "\n" << Text(retailPrinted.Text);
}

// The tax display is the [General] one, whatever the page stored last; opening a page
// writes nothing, a change is stored under the page's name.
TEST_F(ViveloSheet, TheTaxDisplayFollowsTheGeneralSetting) {
  WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\nTaxType=2\nTaxRate=0.1\n"
                                                  "[TotalTaxType]\nFormStaffTotalForVivelo=1\nFormItemTotalForVivelo=1\n"));
  LoadInstallationSettings(Folder.Path());
  Environment->ApplicationKinds = TIntSet{akOffice, akSalary};
  TFormStaffTotalForVivelo* scores = OpenScores();
  TFormItemTotalForVivelo* retail = OpenRetail();
  for (TFormCustomTermAnalyze* page : {static_cast<TFormCustomTermAnalyze*>(scores), static_cast<TFormCustomTermAnalyze*>(retail)}) {
    SCOPED_TRACE(page->objectName().toStdString());
    EXPECT_EQ(page->TaxType, 2);
    EXPECT_FALSE(page->PanelOffice->isHidden()) << "the shop selector of the all-shops role";
    EXPECT_EQ(Text(Environment->ReadString(QStringLiteral("TotalTaxType"), page->objectName(), QString())), "1");
    page->SetTaxType(0);
    EXPECT_EQ(Text(Environment->ReadString(QStringLiteral("TotalTaxType"), page->objectName(), QString())), "0");
  }
}

// A staff list longer than the page is high: the printout is scaled to it and still carries
// the last row and the period line under the grid.
TEST_F(ViveloSheet, ThePeriodLineIsPrintedUnderALongList) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")) && HasProgram(QStringLiteral("pdftoppm")));
  for (int id = 100; id < 160; ++id) {
    AddMasterStaff(id, QStringLiteral("長"), QString::number(id));
    TStaff* member = AllStaffList->FindByID(id);
    member->Active = true;
    member->SetShop(ShopList->FindByID(3));
    ActiveStaffList->AddItem(member, false);
  }
  TFormStaffTotalForVivelo* page = OpenScores(3);
  ASSERT_EQ(page->GridScore->RowCount(), 61);
  const TPrintedSheet printed = PrintSheet(page, Dialogs, Folder.File(QStringLiteral("long.pdf")), {});
  EXPECT_TRUE(printed.Text.contains(QStringLiteral("長 159"))) << Text(printed.Text);
  // The period line lies on the page, below the last row.
  const QString boxes = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"),
                                                     {QStringLiteral("-bbox"), Folder.File(QStringLiteral("long.pdf")),
                                                      QStringLiteral("-")})
                                              .Out);
  const auto bottomOf = [&](const QString& word) {
    const QRegularExpression box(QStringLiteral("yMax=\"([0-9.]+)\">") + QRegularExpression::escape(word));
    const QRegularExpressionMatch m = box.match(boxes);
    return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
  };
  const QRegularExpressionMatch paper = QRegularExpression(QStringLiteral("<page width=\"[0-9.]+\" height=\"([0-9.]+)\"")).match(boxes);
  ASSERT_TRUE(paper.hasMatch()) << Text(boxes);
  const double footer = bottomOf(QStringLiteral("集計期間")), last = bottomOf(QStringLiteral("159"));
  EXPECT_GT(footer, last) << Text(boxes);
  EXPECT_LE(footer, paper.captured(1).toDouble()) << Text(boxes);
}

// Painting: the heading row on the title colour, the pay headings (the retail pay only on the
// retail table) on the accent colour; the ID on the name colour, the name on the total-row
// colour; figures on white, right; no selection colour.
TEST_F(ViveloSheet, CellsOfBothSheets) {
  AddHalfYear();
  TFormStaffTotalForVivelo* scores = OpenScores();
  scores->GridScore->SetRow(1);
  const struct {
    int Col, Row;
    const char* Painted;
  } cells[] = {{1, 0, "FF9A9A C"}, {6, 0, "FF9A9A C"}, {7, 0, "B3B8FD C"}, {15, 0, "B3B8FD C"}, {0, 1, "80F5F9 R"},
               {1, 1, "A5FFFF L"}, {2, 1, "FFFFFF R"}};
  for (const auto& c : cells)
    EXPECT_EQ(Text(PaintedCell(scores->GridScore, c.Col, c.Row)), c.Painted) << c.Col << "," << c.Row;
  TFormItemTotalForVivelo* retail = OpenRetail();
  EXPECT_EQ(Text(PaintedCell(retail->GridScore, 5, 0)), "FF9A9A C");
  EXPECT_EQ(Text(PaintedCell(retail->GridScore, 6, 0)), "B3B8FD C");
  EXPECT_EQ(Text(PaintedCell(retail->GridScore, 0, 1)), "80F5F9 R");
}

}  // namespace
}  // namespace vesmar::test
