// The Frellin staff return sheet over a real data folder: the page as the menu opens it, built
// over one small fixture of visits; what counts and for whom, the names of staff members the
// shop range does not list, the empty period, all shops, a failing build, the printed page and
// the CSV file.
#include "shopreports/frellin/VesmarAnalyzeForFrellinDm.h"
#include "shopreports/frellin/VesmarAnalyzeForFrellinFm.h"

#include "platform/db/DbError.h"
#include "platform/rtl/Cp932.h"
#include "shopreports/ShopReportFixture.h"
#include "ui/controls/StringGrid.h"
#include "ui/printing/VesmarPrinter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPrinter>
#include <QTest>
#include <QTabWidget>

namespace vesmar::test {
namespace {

TDateTime Day(int month, int day) { return EncodeDate(2024, month, day); }

class FrellinSheet : public ShopReportFixture {
 protected:
  void SetUp() override {
    ShopReportFixture::SetUp();
    // The staff master: 1, 2 and 5 active in shop 1, 3 in shop 2, 4 left shop 1, 6 of the
    // head office (shop 0), 7 of shop 9999.
    AddStaffRow(1, 1, 0, QStringLiteral("担当"), QStringLiteral("一"));
    AddStaffRow(2, 1, 0, QStringLiteral("担当"), QStringLiteral("二"));
    AddStaffRow(3, 2, 0, QStringLiteral("担当"), QStringLiteral("三"));
    AddStaffRow(4, 1, 1, QStringLiteral("担当"), QStringLiteral("四"));
    AddStaffRow(5, 1, 0, QStringLiteral("担当"), QStringLiteral("五"));
    AddStaffRow(6, 0, 0, QStringLiteral("本部"), QStringLiteral("六"));
    AddStaffRow(7, 9999, 0, QStringLiteral("端"), QStringLiteral("七"));
    // The program's staff list names 3 and 4 otherwise, so a name shows where it came from;
    // it does not know 9.
    AddMasterStaff(3, QStringLiteral("山田"), QStringLiteral("三郎"));
    AddMasterStaff(4, QStringLiteral("退職"), QStringLiteral("四郎"));
    int slip = 1;
    const auto visit = [&](int shop, TDateTime date, int cshop, int customer, int staff, bool claim = false,
                           bool shopCustomer = false) {
      AddVisit({shop, slip++, 1, date, cshop, customer, staff, claim, shopCustomer});
    };
    visit(1, Day(3, 5), 1, 100, 1);               // A: a first visit ever
    visit(1, Day(2, 10), 1, 101, 2);              // B: twice in March, after 2 and after 1
    visit(1, Day(3, 3), 1, 101, 1);
    visit(1, Day(3, 20), 1, 101, 1);
    visit(2, Day(1, 15), 2, 200, 3);              // C: before at shop 2 with staff 3
    visit(1, Day(3, 8), 2, 200, 1);
    visit(1, Day(2, 1), 1, 102, 4);               // D: before with staff 4, who left
    visit(1, Day(3, 9), 1, 102, 2);
    visit(1, Day(2, 2), 1, 103, 9);               // E: before with staff 9, nowhere listed
    visit(1, Day(3, 10), 1, 103, 1);
    visit(1, Day(2, 3), 1, 104, 2);               // F: a claim in March
    visit(1, Day(3, 11), 1, 104, 1, true);
    visit(1, Day(2, 4), 1, 105, 2);               // G: the shop customer in March
    visit(1, Day(3, 12), 1, 105, 1, false, true);
    visit(1, Day(2, 5), 1, 106, 2);               // H: the previous visit was a claim
    visit(1, Day(2, 20), 1, 106, 1, true);
    visit(1, Day(3, 13), 1, 106, 2);
    // I: the previous day has three rows: slip 30 with two visit types (staff 2 and 1), slip
    // 31 (staff 2): the March visit counts once for staff 2 and once for staff 1.
    AddVisit({1, 30, 1, Day(2, 6), 1, 107, 2});
    AddVisit({1, 30, 2, Day(2, 6), 1, 107, 1});
    AddVisit({1, 31, 1, Day(2, 6), 1, 107, 2});
    visit(1, Day(3, 14), 1, 107, 1);
    visit(2, Day(2, 1), 2, 201, 3);               // K: at shop 2, counted for all shops only
    visit(2, Day(3, 31), 2, 201, 3);
    visit(1, Day(4, 1), 1, 101, 2);               // after the period
    visit(1, Day(2, 7), 1, 108, 0);               // L: before without a staff member
    visit(1, Day(3, 15), 1, 108, 5);
    // M: a visit of two visit types after a visit with staff 5: one visit for staff 5.
    visit(1, Day(2, 8), 1, 109, 5);
    AddVisit({1, 40, 1, Day(3, 16), 1, 109, 1});
    AddVisit({1, 40, 2, Day(3, 16), 1, 109, 2});
  }

  TFormAnalyzeForFrellin* Open() {
    TFormAnalyzeForFrellin* page = Keep(GetFormAnalyzeForFrellin());
    EXPECT_EQ(GetFormAnalyzeForFrellin(), page) << "one page per run";
    return page;
  }
  static QStringList Rows(const TStringGrid* grid) {
    QStringList rows;
    for (int r = 0; r < grid->RowCount(); ++r) rows << grid->Rows(r).join(u'|');
    return rows;
  }
};

TEST_F(FrellinSheet, ReturnCountsPerStaffMemberOfThePreviousVisit) {
  TFormAnalyzeForFrellin* page = Open();
  EXPECT_EQ(page->TermMode, 0);
  EXPECT_EQ(page->TaxType, 0) << "no tax display";
  EXPECT_TRUE(page->PanelTax->isHidden());
  EXPECT_EQ(page->PageMain->tabText(0), QStringLiteral(" スタッフ別成績集計 "));
  EXPECT_EQ(page->StartDate, Day(4, 1)) << "this month at first";
  EXPECT_TRUE(page->LabelBasis->text().contains(QStringLiteral("前回の来店をこのスタッフが担当した来店の数")))
      << "what 再来客数 counts, under the grid";

  struct TCase {
    const char* Name;
    int Shop;  // 0: all shops
    TDateTime Start, End;
    QStringList Expected;
  };
  const QString heading = QStringLiteral("ID|担当者|再来客数");
  const std::vector<TCase> cases = {
      {"shop 1, March", 1, Day(3, 1), Day(3, 31),
       {heading, QStringLiteral("1|担当 一|2"), QStringLiteral("2|担当 二|2"), QStringLiteral("3|山田 三郎|1"),
        QStringLiteral("4|退職 四郎|1"), QStringLiteral("5|担当 五|1"), QStringLiteral("9|9|1")}},
      {"all shops, March", 0, Day(3, 1), Day(3, 31),
       {heading, QStringLiteral("1|担当 一|2"), QStringLiteral("2|担当 二|2"), QStringLiteral("3|担当 三|2"),
        QStringLiteral("4|退職 四郎|1"), QStringLiteral("5|担当 五|1"), QStringLiteral("6|本部 六|0"),
        QStringLiteral("7|端 七|0"), QStringLiteral("9|9|1")}},
      // Both days belong to the period: B's second March visit and K's visit on the last day.
      {"all shops, 20 to 31 March", 0, Day(3, 20), Day(3, 31),
       {heading, QStringLiteral("1|担当 一|1"), QStringLiteral("2|担当 二|0"), QStringLiteral("3|担当 三|1"),
        QStringLiteral("5|担当 五|0"), QStringLiteral("6|本部 六|0"), QStringLiteral("7|端 七|0")}},
      {"shop 3 without staff or visits", 3, Day(3, 1), Day(3, 31), {heading, QStringLiteral("||")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    page->SetShop(c.Shop ? ShopList->FindByID(c.Shop) : nullptr);
    page->SetTerm(c.Start, c.End);
    EXPECT_EQ(page->StartShopID, c.Shop ? c.Shop : 0);
    EXPECT_EQ(page->EndShopID, c.Shop ? c.Shop : 9999);
    EXPECT_EQ(Rows(page->GridData), c.Expected);
    EXPECT_EQ(page->GridData->RowCount(), std::max<int>(c.Expected.size(), 2));
  }
  EXPECT_EQ(page->GridData->DefaultColWidth(), 80);
  EXPECT_EQ(page->GridData->ColWidths(0), 32);
  EXPECT_EQ(page->GridData->ColWidths(1), 100);
  EXPECT_EQ(page->GridData->ColWidths(2), 80);
}

// Visits whose claim flag is empty (rows older than the flag) are no claims, as in the
// analyses: the visit and its previous visit both count.
TEST_F(FrellinSheet, AVisitWithoutAClaimFlagIsNoClaim) {
  const QString insert = QStringLiteral(
      "INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", CustomerShopID, CustomerID, StaffID, "
      "CustomerTypeID, IsClaim, IsShopCustomer) VALUES (1, ?, 1, ?, 1, ?, ?, 2, NULL, 0)");
  Exec(insert, {900, Day(5, 2), 300, 5});  // the previous visit with staff 5, flag empty
  Exec(insert, {901, Day(6, 3), 300, 1});  // June's visit, flag empty
  Exec(insert, {902, Day(5, 4), 301, 2});  // a previous visit with staff 2, flag empty
  AddVisit({1, 903, 1, Day(6, 5), 1, 301, 1});
  TFormAnalyzeForFrellin* page = Open();
  page->SetShop(ShopList->FindByID(1));
  page->SetTerm(Day(6, 1), Day(6, 30));
  const QStringList rows = Rows(page->GridData);
  EXPECT_TRUE(rows.contains(QStringLiteral("5|担当 五|1"))) << rows.join(u'\n').toStdString();
  EXPECT_TRUE(rows.contains(QStringLiteral("2|担当 二|1"))) << rows.join(u'\n').toStdString();
}

// A new selection (here by the keyboard) repaints the whole grid, so the old row loses its
// colour; a scroll repaints it too.
TEST_F(FrellinSheet, ANewSelectionRepaintsTheOldRow) {
  TFormAnalyzeForFrellin* page = Open();
  page->SetShop(ShopList->FindByID(1));
  page->SetTerm(Day(3, 1), Day(3, 31));
  page->resize(900, 600);
  page->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
  TStringGrid* grid = page->GridData;
  grid->setFocus();
  grid->SetRow(1);
  QCoreApplication::processEvents();
  TPaintRecorder recorder;
  grid->viewport()->installEventFilter(&recorder);
  QTest::keyClick(grid, Qt::Key_Down);
  QCoreApplication::processEvents();
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_TRUE(recorder.Painted.contains(grid->CellRect(0, 1))) << "the old row's first cell";
  EXPECT_TRUE(recorder.Painted.contains(grid->CellRect(2, 1))) << "the old row's last cell";
  recorder.Painted = QRegion();
  grid->OnTopLeftChanged(grid);
  QCoreApplication::processEvents();
  EXPECT_TRUE(recorder.Painted.contains(grid->CellRect(2, 4)));
  grid->viewport()->removeEventFilter(&recorder);
}

TEST_F(FrellinSheet, ThePreviousVisitsWorkTablesHoldTheDatesAndTheStaffOfThePreviousDay) {
  TDModuleAnalyzeForFrellin* dm = GetDModuleAnalyzeForFrellin();
  dm->BuildLastVisitTables(1, 1, Day(3, 1), Day(3, 31));
  // One row per counted visit row: B twice, C, D, E, H, I, L, M's two visit types (A, F and
  // G are not there).
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~frl_001\"")).toInt(), 10);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT LastD FROM temp.\"~frl_001\" WHERE CustomerID = 106")).toDouble(),
            Day(2, 20));
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~frl_002\" WHERE CustomerID = 107")).toInt(), 3);
  EXPECT_EQ(Db().SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"~frl_002\" WHERE CustomerID = 106")).toInt(), 0);
  // A name is cut to 40 bytes of CP932 on a character boundary; a large count is no 16-bit
  // number: the result set keeps it whole.
  AddStaffRow(8, 1, 0, QStringLiteral("長谷川長谷川長谷川長"), QStringLiteral("一二三四五六七八九十"));
  dm->BuildStaffReturnCount(1, 1, Day(3, 1), Day(3, 31), 2);
  ASSERT_TRUE(dm->CDSStaff.Locate(QStringLiteral("ID"), 8));
  EXPECT_EQ(dm->CDSStaff.FieldByName(QStringLiteral("担当者")).AsString(),
            QStringLiteral("長谷川長谷川長谷川長 一二三四五六七八九"));
  ASSERT_TRUE(dm->CDSStaff.Locate(QStringLiteral("ID"), 2));
  dm->CDSStaff.Edit();
  dm->CDSStaff.FieldByName(QStringLiteral("再来客数")).SetAsInteger(40000);
  dm->CDSStaff.Post();
  EXPECT_EQ(dm->CDSStaff.FieldByName(QStringLiteral("再来客数")).AsInteger(), 40000);
  EXPECT_EQ(FieldGridText(dm->CDSStaff.FieldByName(QStringLiteral("再来客数"))), QStringLiteral("40,000"));
}

TEST_F(FrellinSheet, AFailingBuildKeepsTheGridAndTheCursor) {
  TFormAnalyzeForFrellin* page = Open();
  page->SetShop(ShopList->FindByID(1));
  page->SetTerm(Day(3, 1), Day(3, 31));
  const QStringList before = Rows(page->GridData);
  ASSERT_EQ(before.size(), 7);
  Exec(QStringLiteral("DROP TABLE Slip_V"));
  EXPECT_THROW(page->SetTerm(Day(2, 1), Day(2, 29)), EDatabaseError);
  EXPECT_EQ(Rows(page->GridData), before);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(GetDModuleAnalyzeForFrellin()->CDSStaff.RecordCount(), 0) << "no half of a build";
}

// Printed through the page's print dialog to PDF: the title on the page, the sheet's colours,
// no colour of the selected row.
TEST_F(FrellinSheet, ThePrintedPageHasTheTitleAndNoSelection) {
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftotext")));
  ASSERT_TRUE(HasProgram(QStringLiteral("pdftoppm")));
  TFormAnalyzeForFrellin* page = Open();
  page->SetShop(ShopList->FindByID(1));
  page->SetTerm(Day(3, 1), Day(3, 31));
  page->GridData->SetRow(2);
  const QString pdf = Folder.File(QStringLiteral("frellin.pdf"));
  VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
  VesmarPrinterDevice().setOutputFileName(pdf);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& d) {
    auto& dlg = static_cast<TVesmarCustomPrintDlg&>(d);
    EXPECT_TRUE(dlg.RadioColor->isEnabled());
    dlg.ColorGroup->button(1)->click();  // "カラー"
    dlg.ButtonOKClick();
    return dlg.ModalResult();
  }));
  page->ButtonPrintClick();
  VesmarPrinterDevice().setOutputFileName(QString());
  VesmarPrinterDevice().setOutputFormat(QPrinter::NativeFormat);
  const QString text = QString::fromUtf8(RunProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).Out);
  EXPECT_TRUE(text.contains(QStringLiteral("2024年3月1日")) && text.contains(QStringLiteral("2024年3月31日の店1")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("山田 三郎"))) << text.toStdString();
  const QString png = Folder.File(QStringLiteral("frellin"));
  ASSERT_EQ(RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                                    QStringLiteral("-singlefile"), pdf, png})
                .ExitCode,
            0);
  const QImage image(png + QStringLiteral(".png"));
  ASSERT_FALSE(image.isNull());
  int heading = 0, firstCol = 0, nameCol = 0, selected = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = image.pixel(x, y) & 0xFFFFFF;
      heading += px == (ToQColor(0xFFB9B9).rgb() & 0xFFFFFF);
      firstCol += px == (ToQColor(0xBCFCDE).rgb() & 0xFFFFFF);
      nameCol += px == (ToQColor(0x80F5F9).rgb() & 0xFFFFFF);
      selected += px == (ToQColor(0x3EBBFF).rgb() & 0xFFFFFF);
    }
  EXPECT_GT(heading, 0);
  EXPECT_GT(firstCol, 0);
  EXPECT_GT(nameCol, 0);
  EXPECT_EQ(selected, 0) << "the selected row is not printed";
}

TEST_F(FrellinSheet, TheCsvFileAndAFileThatCannotBeWritten) {
  TFormAnalyzeForFrellin* page = Open();
  page->SetShop(ShopList->FindByID(1));
  page->SetTerm(Day(3, 1), Day(3, 31));
  page->GridData->SetColWidths(2, -1);  // a hidden column is left out
  const QString file = Folder.File(QStringLiteral("frellin.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, file));
  page->ButtonExportClick();
  EXPECT_EQ(Dialogs.Last().Value, page->Title() + QStringLiteral(".csv"));
  const QStringList lines = FromCp932(ReadBytes(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], QStringLiteral("\"\"\"ID\"\"\",担当者"));
  EXPECT_EQ(lines[3], QStringLiteral("3,\"山田 三郎\""));

  // Into a folder that is not there: the staff are told once, nothing is written.
  const QString missing = Folder.File(QStringLiteral("none/frellin.csv"));
  Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, missing));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  const auto asked = Dialogs.Log().size();
  page->ButtonExportClick();
  ASSERT_EQ(Dialogs.Log().size(), asked + 2);
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(Dialogs.Last().Text.contains(QStringLiteral("書き込めませんでした"))) << Dialogs.Last().Text.toStdString();
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_EQ(Dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
