// The Melrin staff totals over a real data folder with two shops: the rows and their order
// (staff the shop's list does not hold, rows of return rates only), the figures and their
// empty cases, the return-rate month and the settings, the tax display, the one shared data
// module and a failing build.
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffTotalFm.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "shopreports/tamsel/VesmarAnalyzeForTamselFm.h"

#include "platform/db/DbError.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/SlipRowFixture.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrinter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QTabWidget>
#include <QTest>

namespace vesmar::test {
namespace {

TDateTime Day(int month, int day) { return EncodeDate(2024, month, day); }

class MelrinStaffTotal : public SlipRowFixture {
 protected:
  void SetUp() override {
    SlipRowFixture::SetUp();
    // The staff master: 1 and 2 active in shop 1, 5 in shop 1 with an empty status, 3 in
    // shop 2, 4 left shop 1. The program's list names 3 and 4 otherwise and knows no 9.
    AddStaffRow(1, 1, 0, QStringLiteral("担当"), QStringLiteral("一"));
    AddStaffRow(2, 1, 0, QStringLiteral("担当"), QStringLiteral("二"));
    Exec(QStringLiteral("INSERT INTO Staff (StaffID, ShopID, Status, FamilyName, FirstName) VALUES (5, 1, NULL, '担当', '五')"));
    AddStaffRow(3, 2, 0, QStringLiteral("担当"), QStringLiteral("三"));
    AddStaffRow(4, 1, 1, QStringLiteral("担当"), QStringLiteral("四"));
    AddStaffRow(0, 1, 0, QStringLiteral("指名"), QStringLiteral("なし"));  // the record of nobody: no row
    AddMasterStaff(3, QStringLiteral("山田"), QStringLiteral("三郎"));
    AddMasterStaff(4, QStringLiteral("退職"), QStringLiteral("四郎"));

    // July at shop 1. Slip 1 nominates a colleague: any staff ID but 0 is a nomination.
    AddSlip({.Shop = 1, .Slip = 1, .Date = Day(7, 2), .Staff = 1, .Tech = 10000, .TechCount = 1, .ItemCount = 1,
             .Named = 3, .Introduced = 2, .Reason = 6});
    AddSlip({.Shop = 1, .Slip = 2, .Date = Day(7, 3), .Staff = 1, .Tech = 5000, .Item = 2000, .TechCount = 1,
             .ItemCount = 1, .Reason = 7});
    AddSlip({.Shop = 1, .Slip = 3, .Date = Day(7, 31), .Staff = 1, .Tech = 3000, .TechCount = 1, .Reason = 7,
             .Claim = true});
    AddSlip({.Shop = 1, .Slip = 4, .Date = Day(7, 4), .Staff = 2, .Item = 1000, .ItemCount = 1, .Named = 2});
    AddSlip({.Shop = 1, .Slip = 5, .Date = Day(7, 5), .Staff = 4, .Tech = 4000, .TechCount = 1});
    // 2000.0001 yen over two technical visits: 1000.00005 a visit, kept as 1000.0000 (ties
    // to even).
    AddSlip({.Shop = 1, .Slip = 6, .Date = Day(7, 6), .Staff = 9, .Tech = 2000, .TechCount = 1});
    AddSlip({.Shop = 1, .Slip = 7, .Date = Day(7, 7), .Staff = 9, .Tech = 0.0001, .TechCount = 1});
    AddSlip({.Shop = 1, .Slip = 8, .Date = Day(7, 8), .Staff = 5, .Claim = true});  // a claim only: 全客数 0
    AddSlip({.Shop = 1, .Slip = 9, .Date = Day(7, 9), .Staff = 0, .Tech = 800, .TechCount = 1});  // nobody
    AddSlip({.Shop = 1, .Slip = 10, .Date = Day(8, 1), .Staff = 1, .Tech = 900, .TechCount = 1});  // after
    AddSlip({.Shop = 2, .Slip = 1, .Date = Day(7, 10), .Staff = 3, .Tech = 6000, .TechCount = 1, .Named = 3});
    // Retail lines: two of slip 2 (one slip), another item type, the claim's line; at shop 2
    // a line of staff 1 whose slip number equals slip 2's.
    AddRetailLine(1, 2, Day(7, 3), 1, 1, 2000);
    AddRetailLine(1, 2, Day(7, 3), 1, 1, 500);
    AddRetailLine(1, 2, Day(7, 3), 1, 2, 7777);
    AddRetailLine(1, 4, Day(7, 4), 2, 1, 1000);
    AddRetailLine(1, 8, Day(7, 8), 5, 1, 300);
    AddRetailLine(2, 2, Day(7, 10), 1, 1, 100);

    // Visits for the return rates. March: staff 1 two new customers (one back in April),
    // a customer of type 2 back after 150 days; staff 3 at shop 2 a fixed customer back in
    // May. April: staff 2 a new customer back in May. Returns are served by nobody.
    int slip = 100;
    AddTypedVisit(1, slip++, Day(3, 5), 100, 1, 1);
    AddTypedVisit(1, slip++, Day(4, 10), 100, 0, 2);
    AddTypedVisit(1, slip++, Day(3, 6), 101, 1, 1);
    AddTypedVisit(1, slip++, Day(3, 7), 102, 1, 2);
    AddTypedVisit(1, slip++, Day(8, 4), 102, 0, 2);
    AddTypedVisit(2, slip++, Day(3, 8), 200, 3, 3);
    AddTypedVisit(2, slip++, Day(5, 1), 200, 0, 3);
    AddTypedVisit(1, slip++, Day(3, 9), 104, 0, 1);  // nobody's
    AddTypedVisit(1, slip++, Day(4, 2), 103, 2, 1);
    AddTypedVisit(1, slip++, Day(5, 3), 103, 0, 2);
  }

  TFormStaffTotal_Melrin* Open() {
    TFormStaffTotal_Melrin* page = KeepOnce(GetFormStaffTotal_Melrin());
    EXPECT_EQ(GetFormStaffTotal_Melrin(), page) << "one page per run";
    return page;
  }
  TFormStaffTotal_Melrin* OpenJuly(int shop, uint8_t taxType = 1) {
    TFormStaffTotal_Melrin* page = Open();
    page->SetTaxType(taxType);
    page->SetShop(shop ? ShopList->FindByID(shop) : nullptr);
    page->SetTerm(Day(7, 1), Day(7, 31));
    return page;
  }
};

const QString kMelrinHeading = QStringLiteral(
    "ID|担当者|総客数|指名客数|技術売上|店販売上|技術客単価|総客単価|指名売上|総売上|店販客数|店販客比率|指名店販客数|"
    "指名店販客比率|新規再来率|再来固定率|固定再来率|リーフ来店客数|紹介客数");

TEST_F(MelrinStaffTotal, RowsInTheOrderTheStepsMeetTheStaff) {
  struct TCase {
    const char* Name;
    int Shop;  // 0: all shops
    QStringList Expected;
  };
  // Shop 1: its staff list (1, 2, 5), then 4 and 9 from the slips, 3 from the return rates
  // of every shop. All shops: 3 is listed, has July slips, and two slips of staff 1 share
  // a number at two shops.
  const std::vector<TCase> cases = {
      {"shop 1",
       1,
       {kMelrinHeading,
        QStringLiteral("1|担当 一|2|1|18,000|2,500|9,000|10,250|10,000|20,500|1|50.0%|1|100.0%|50.0%|0.0%|0.0%|1|0"),
        QStringLiteral("2|担当 二|0|0|0|1,000|0|1,000|0|1,000|1|100.0%|1|0.0%|0.0%|0.0%|0.0%|0|1"),
        QStringLiteral("5|担当 五|0|0|0|300|0|0|0|300|1|0.0%||0.0%|0.0%|0.0%|0.0%|0|0"),
        QStringLiteral("4|退職 四郎|1|0|4,000|0|4,000|4,000|0|4,000||0.0%||0.0%|0.0%|0.0%|0.0%|0|0"),
        QStringLiteral("9|9|2|0|2,000|0|1,000|1,000|0|2,000||0.0%||0.0%|0.0%|0.0%|0.0%|0|0"),
        QStringLiteral("3|山田 三郎|0|0|0|0|0|0|0|0||0.0%||0.0%|0.0%|0.0%|100.0%|0|0")}},
      {"all shops",
       0,
       {kMelrinHeading,
        QStringLiteral("1|担当 一|2|1|18,000|2,600|9,000|10,300|10,000|20,600|2|100.0%|1|100.0%|50.0%|0.0%|0.0%|1|0"),
        QStringLiteral("2|担当 二|0|0|0|1,000|0|1,000|0|1,000|1|100.0%|1|0.0%|0.0%|0.0%|0.0%|0|1"),
        QStringLiteral("3|担当 三|1|1|6,000|0|6,000|6,000|6,000|6,000||0.0%||0.0%|0.0%|0.0%|100.0%|0|0"),
        QStringLiteral("5|担当 五|0|0|0|300|0|0|0|300|1|0.0%||0.0%|0.0%|0.0%|0.0%|0|0"),
        QStringLiteral("4|退職 四郎|1|0|4,000|0|4,000|4,000|0|4,000||0.0%||0.0%|0.0%|0.0%|0.0%|0|0"),
        QStringLiteral("9|9|2|0|2,000|0|1,000|1,000|0|2,000||0.0%||0.0%|0.0%|0.0%|0.0%|0|0")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TFormStaffTotal_Melrin* page = OpenJuly(c.Shop);
    EXPECT_EQ(Rows(page->GridData), c.Expected);
  }
}

// The fields behind the texts: what stays empty, the unit price kept to four decimals with
// ties to even, the hidden count of all slips.
TEST_F(MelrinStaffTotal, EmptyFieldsAndTheUnitPrice) {
  TDModuleOriginal* dm = GetDModuleOriginal();
  dm->BuildStaffTotals(1, 1, Day(7, 1), Day(7, 31));
  TMemDataSet& cds = dm->CDSStaff_Melrin;
  EXPECT_EQ(cds.FieldByName(QStringLiteral("ID")).AsInteger(), 1) << "left on its first row";
  const auto at = [&cds](int id, const char* field) -> TField& {
    EXPECT_TRUE(cds.Locate(QStringLiteral("ID"), id)) << id;
    return cds.FieldByName(QString::fromUtf8(field));
  };
  EXPECT_EQ(at(9, "技術客単価").AsCurrency(), Currency(1000));
  EXPECT_EQ(at(9, "総客単価").AsCurrency(), Currency(1000));
  EXPECT_EQ(at(9, "技術売上").AsCurrency(), Currency::FromRaw(20000001));
  EXPECT_TRUE(at(2, "技術客単価").IsNull()) << "no technical visit";
  EXPECT_TRUE(at(2, "指名店販客比率").IsNull()) << "no nominated visit";
  EXPECT_TRUE(at(5, "総客単価").IsNull()) << "全客数 0";
  EXPECT_TRUE(at(5, "店販客比率").IsNull()) << "全客数 0";
  EXPECT_EQ(at(5, "全客数").AsInteger(), 0);
  EXPECT_FALSE(at(5, "全客数").IsNull());
  EXPECT_TRUE(at(3, "新規再来率").IsNull()) << "no visit of the type in the month";
  EXPECT_EQ(at(1, "全客数").AsInteger(), 2);
  EXPECT_FALSE(cds.FieldByName(QStringLiteral("全客数")).Visible);
  EXPECT_EQ(cds.FieldCount(), 20);

  // A name is cut to 40 bytes of CP932 on a character boundary.
  AddStaffRow(8, 1, 0, QStringLiteral("長谷川長谷川長谷川長"), QStringLiteral("一二三四五六七八九十"));
  dm->BuildStaffTotals(1, 1, Day(7, 1), Day(7, 31));
  EXPECT_EQ(at(8, "担当者").AsString(), QStringLiteral("長谷川長谷川長谷川長 一二三四五六七八九"));
}

TEST_F(MelrinStaffTotal, ThePageAndItsGrid) {
  TFormStaffTotal_Melrin* page = OpenJuly(1);
  EXPECT_EQ(page->Caption(), QStringLiteral("スタッフ集計表"));
  EXPECT_EQ(page->PageMain->tabText(0), QStringLiteral(" スタッフ別成績集計 "));
  EXPECT_EQ(page->TermMode, 0);
  EXPECT_FALSE(page->PanelTax->isHidden());
  TStringGrid* grid = page->GridData;
  ASSERT_EQ(grid->ColCount(), 19);
  EXPECT_EQ(grid->DefaultColWidth(), 52);
  EXPECT_EQ(grid->ColWidths(0), 32);
  EXPECT_EQ(grid->ColWidths(1), 100);
  const QFontMetrics metrics(grid->font());
  for (int col = 2; col < grid->ColCount(); ++col)
    EXPECT_EQ(grid->ColWidths(col), std::max(52, metrics.horizontalAdvance(grid->Cells(col, 0) + QStringLiteral("WW"))))
        << col;
  // What the figures count, under the grid.
  EXPECT_TRUE(page->LabelBasis->text().startsWith(QStringLiteral("総客数・指名客数は技術のある来店（クレーム来店を除く）")));
  EXPECT_TRUE(page->LabelBasis->text().contains(QStringLiteral("店販売上・店販客数はスタッフの店販アプローチ")));
  // Another shop builds again.
  page->SetShop(ShopList->FindByID(2));
  EXPECT_EQ(grid->Cells(0, 1), QStringLiteral("3"));
  EXPECT_EQ(grid->Cells(1, 1), QStringLiteral("担当 三"));
}

// The return rates are those of the month [Salary] DecMonthsForReturnRate before the period's
// last day, within [Salary] DaysOfReturnRate days, of the visits of [Salary]
// VisitTypeOfReturnRate (the fixture's are of type 1); the leaf visits those of [Original_Melrin]
// LeafReasonID. The categories of another sheet change nothing here.
TEST_F(MelrinStaffTotal, ReturnMonthWindowAndLeafReasonFromTheSettings) {
  struct TCase {
    const char* Name;
    const char* Ini;
    QString Staff1Rates;  // 新規再来率|再来固定率|固定再来率|リーフ来店客数 of staff 1
    QString Staff2Rates;
    QString Basis;  // the end of the line under the grid: the month, the window, no customer
    int Perm = 3;   // read for another sheet; the colour and treatment keep 2 and 4
  };
  const QString march = QStringLiteral("期間の終わりの4か月前、2024年3月の来店客（全店）のうち120日以内に再来した割合です。");
  const TCase cases[] = {
      {"defaults: March", "", QStringLiteral("50.0%|0.0%|0.0%|1"), QStringLiteral("0.0%|0.0%|0.0%|0"), march},
      {"3 months back: April", "[Salary]\nDecMonthsForReturnRate=3\n", QStringLiteral("0.0%|0.0%|0.0%|1"),
       QStringLiteral("100.0%|0.0%|0.0%|0"),
       QStringLiteral("期間の終わりの3か月前、2024年4月の来店客（全店）のうち120日以内に再来した割合です。")},
      {"a window of 200 days", "[Salary]\nDaysOfReturnRate=200\n", QStringLiteral("50.0%|100.0%|0.0%|1"),
       QStringLiteral("0.0%|0.0%|0.0%|0"),
       QStringLiteral("期間の終わりの4か月前、2024年3月の来店客（全店）のうち200日以内に再来した割合です。")},
      {"visits of type 2 only", "[Salary]\nVisitTypeOfReturnRate=2\n", QStringLiteral("0.0%|0.0%|0.0%|1"),
       QStringLiteral("0.0%|0.0%|0.0%|0"),
       QStringLiteral("2024年3月の来店種別「2」の来店客（全店）のうち120日以内に再来した割合です（この月の来店客がいないため、"
                      "どれも 0.0% です）。")},
      {"leaf reason 7", "[Original_Melrin]\nLeafReasonID=7\n", QStringLiteral("50.0%|0.0%|0.0%|2"),
       QStringLiteral("0.0%|0.0%|0.0%|0"), march},
      {"the perm category", "[Original_Melrin]\nLargeCategoryID_Perma=7\n", QStringLiteral("50.0%|0.0%|0.0%|1"),
       QStringLiteral("0.0%|0.0%|0.0%|0"), march, 7},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\nTaxType=1\nTaxRate=0.1\n") +
                                         QString::fromUtf8(c.Ini));
    LoadInstallationSettings(Folder.Path());
    ASSERT_EQ(Environment->Original_Melrin.LargeCategoryID_Perma, c.Perm);
    ASSERT_EQ(Environment->Original_Melrin.LargeCategoryID_Color, 2);
    ASSERT_EQ(Environment->Original_Melrin.LargeCategoryID_Treatment, 4);
    TFormStaffTotal_Melrin* page = OpenJuly(1);
    const QStringList rows = Rows(page->GridData);
    EXPECT_EQ(rows[1].section(u'|', 14, 17), c.Staff1Rates);
    EXPECT_EQ(rows[2].section(u'|', 14, 17), c.Staff2Rates);
    EXPECT_TRUE(page->LabelBasis->text().endsWith(c.Basis)) << page->LabelBasis->text().toStdString();
  }
}

// 税込 on a period entered without tax: the six money columns with tax, whole yen; counts
// and rates as they were. The period's own display converts nothing.
TEST_F(MelrinStaffTotal, TheTaxDisplayConvertsTheMoneyColumnsOnly) {
  TFormStaffTotal_Melrin* page = OpenJuly(1, 1);
  const QStringList plain = Rows(page->GridData);
  page->SetTaxType(2);
  page->SetTerm(Day(7, 1), Day(7, 31));
  EXPECT_EQ(page->PeriodTaxType, 1);
  const QStringList taxed = Rows(page->GridData);
  ASSERT_EQ(taxed.size(), plain.size());
  EXPECT_EQ(taxed[1], QStringLiteral("1|担当 一|2|1|19,800|2,750|9,900|11,275|11,000|22,550|1|50.0%|1|100.0%|50.0%|0.0%|0.0%|1|0"));
  for (int r = 1; r < taxed.size(); ++r) {
    const QStringList a = plain[r].split(u'|'), b = taxed[r].split(u'|');
    for (int col : {0, 1, 2, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18}) EXPECT_EQ(a[col], b[col]) << r << ' ' << col;
  }
}

// A period entered with tax: 税別 takes the tax out of the six money columns (whole yen of the
// amount over 1.1); no tax display shows the amounts as entered. The page opens with the tax
// display stored under its name.
TEST_F(MelrinStaffTotal, APeriodEnteredWithTax) {
  WriteInstallation(Folder.Path(), QStringLiteral("[General]\nCompanyID=7\nShopID=1\nTaxType=2\nTaxRate=0.1\n"
                                                  "[TotalTaxType]\nFormStaffTotal_Melrin=0\n"));
  LoadInstallationSettings(Folder.Path());
  EXPECT_EQ(Open()->TaxType, 0);
  TFormStaffTotal_Melrin* page = OpenJuly(1, 1);
  EXPECT_EQ(page->PeriodTaxType, 2);
  EXPECT_EQ(Rows(page->GridData)[1].section(u'|', 0, 9), QStringLiteral("1|担当 一|2|1|16,364|2,273|8,182|9,318|9,091|18,636"));
  page->SetTaxType(0);
  EXPECT_EQ(page->PeriodTaxType, 2);
  EXPECT_EQ(Rows(page->GridData)[1].section(u'|', 0, 9), QStringLiteral("1|担当 一|2|1|18,000|2,500|9,000|10,250|10,000|20,500"));
}

// The sheets of the later chains share one module: a sheet opened first makes it, the staff
// totals opened later build in the same one.
TEST_F(MelrinStaffTotal, OneModuleForTheLaterChainsSheets) {
  KeepOnce(GetFormAnalyzeForTamsel());
  TDModuleOriginal* first = GetDModuleOriginal();
  TFormStaffTotal_Melrin* page = OpenJuly(1);
  EXPECT_EQ(GetDModuleOriginal(), first);
  EXPECT_EQ(first->CDSStaff_Melrin.RecordCount(), page->GridData->RowCount() - 1);
  EXPECT_EQ(first->TableRanking_Crew.TableName(), QStringLiteral("~Ranking_Crew.db"));
}

// Both sheets paint the standard period colours, and a click on a data row's first column
// selects that row.
TEST_F(MelrinStaffTotal, BothSheetsPaintTheStandardColoursAndSelectByClick) {
  TFormStaffTotal_Melrin* melrin = OpenJuly(1);
  TFormAnalyzeForTamsel* tamsel = KeepOnce(GetFormAnalyzeForTamsel());
  tamsel->SetTerm(Day(7, 1), Day(7, 31));
  for (TStringGrid* grid : {melrin->GridData, tamsel->GridData}) {
    SCOPED_TRACE(grid->parentWidget()->window()->objectName().toStdString());
    QWidget* page = grid->window();
    page->resize(1000, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    grid->SetRow(1);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, 2).center());
    EXPECT_EQ(grid->Row(), 2);
    QImage image(grid->viewport()->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    grid->viewport()->render(&image);
    const auto background = [&image, grid](int col, int row) {
      const QRect cell = grid->CellRect(col, row);
      const QRgb px = image.pixel(cell.left() + 1, cell.top() + 1);
      return static_cast<TColor>(qRed(px) | (qGreen(px) << 8) | (qBlue(px) << 16));
    };
    EXPECT_EQ(background(0, 0), clSheetHeader);
    EXPECT_EQ(background(0, 1), clSheetFirstCol);
    EXPECT_EQ(background(1, 1), clSheetNameCol);
    EXPECT_EQ(background(2, 1), clWhite);
    EXPECT_EQ(background(2, 2), clSheetSelected);
    page->hide();
  }
}

// Printed through each page's print dialog to PDF: the page title and the grid's rows.
TEST_F(MelrinStaffTotal, BothSheetsPrintTheirGridUnderTheTitle) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  TFormStaffTotal_Melrin* melrin = OpenJuly(1);
  TFormAnalyzeForTamsel* tamsel = KeepOnce(GetFormAnalyzeForTamsel());
  tamsel->SetTerm(Day(7, 1), Day(7, 31));
  const std::tuple<TFormCustomTermAnalyze*, QString, QString> pages[] = {
      {melrin, QStringLiteral("の店1"), QStringLiteral("退職 四郎")},
      {tamsel, QStringLiteral("の全店合計"), QStringLiteral("担当 四")}};
  for (const auto& [page, shop, name] : pages) {
    SCOPED_TRACE(page->objectName().toStdString());
    const QString pdf = Folder.File(page->objectName() + QStringLiteral(".pdf"));
    VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
    VesmarPrinterDevice().setOutputFileName(pdf);
    Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
      auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
      dlg.ButtonOKClick();
      return dlg.ModalResult();
    }));
    page->ButtonPrintClick();
    VesmarPrinterDevice().setOutputFileName(QString());
    VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
    const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
    EXPECT_TRUE(text.contains(QStringLiteral("2024年7月31日") + shop)) << text.toStdString();
    EXPECT_TRUE(text.contains(name)) << text.toStdString();
  }
}

TEST_F(MelrinStaffTotal, AFailingBuildKeepsTheGridAndTheCursor) {
  TFormStaffTotal_Melrin* page = OpenJuly(1);
  const QStringList before = Rows(page->GridData);
  Exec(QStringLiteral("DROP TABLE Slip_Ap"));
  EXPECT_THROW(page->SetTerm(Day(6, 1), Day(6, 30)), EDatabaseError);
  EXPECT_EQ(Rows(page->GridData), before);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(MelrinStaffTotal, AnEmptyPeriodShowsTheHeadingAndOneEmptyRow) {
  Exec(QStringLiteral("DELETE FROM Staff"));
  Exec(QStringLiteral("DELETE FROM Slip_V"));
  TFormStaffTotal_Melrin* page = Open();
  page->SetShop(ShopList->FindByID(1));
  page->SetTerm(Day(1, 1), Day(1, 31));
  EXPECT_EQ(page->GridData->RowCount(), 2);
  EXPECT_EQ(page->GridData->Rows(1).join(QString()), QString());
}

}  // namespace
}  // namespace vesmar::test
