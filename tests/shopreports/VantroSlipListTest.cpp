// The Vantro daily slip list over a real slip data folder on the offscreen platform: the
// list and its totals row, the roles, add, edit and delete through the slip module, and the
// printed form read back from PDF with poppler.
#include "../slips/settle/SettleMasters.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarOriginalSheet.h"
#include "shopreports/vantro/VesmarSlipListForVantroFm.h"
#include "shopreports/vantro/VesmarSlipListForVantroPrintFm.h"
#include "slips/editor/FormSlip.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <initializer_list>

namespace vesmar::test {
namespace {

// Every slip row is dated with this day and Open shows it, so a test that leaves the day finds an
// empty list. Whole numbers are days: adding 0.5 gives noon for the fixed clock, adding 1 the next
// day.
const TDateTime VantroDay = EncodeDate(2009, 4, 3);  // a Friday

// The same number is passed as first and last page, so the text is of that page alone; -layout
// keeps the cells of a row side by side, and the closing dash sends the text to standard output,
// where RunProgram picks it up.
QString VantroPdfText(const QString& pdf, int page) {
  return QString::fromUtf8(
      RunProgram(F("pdftotext"), {F("-layout"), F("-f"), QString::number(page), F("-l"), QString::number(page), pdf, F("-")})
          .Out);
}

// Reads the count from the "Pages:" line of pdfinfo. The -1 for output without that line equals no
// expected page count, so a PDF that was not written fails the comparison.
int VantroPdfPages(const QString& pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression(F("Pages:\\s+(\\d+)")).match(QString::fromUtf8(RunProgram(F("pdfinfo"), {pdf}).Out));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Tests write their rows with Add straight into the tables and then call Open, whose new page
// reads them. Page changes made through the slip module are checked both in the grid cells and in
// the tables.
class VantroSlipListFixture : public ::testing::Test {
 protected:
  // EnabledUpdateLog=1 is set for the delete test, which looks for the slip in Slip_Log. Customer
  // type 9 is not added here, so that tests can use it as a type the program doesn't know.
  VantroSlipListFixture()
      : Clock(VantroDay + 0.5), Folder(F("[Slip]\nEnabledUpdateLog=1\n")), Masters(Folder) {
    Masters.Shop->SetCaption(U("本店"));
    Folder.AddShop(2, U("二号店"));
    Folder.AddCustomerType(3, U("固定"));
    // Large categories in list order: 2 before 0, a caption longer than four characters.
    TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(2, U("パーマネント")));
    // ID 0 stands after ID 2 on purpose: a cell that followed the IDs or the column numbers
    // instead of the list would show the cut first.
    TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(0, U("カット")));
    TechLargeCategoryList->Add(TVesmarLargeCategory::NewWithID(5, U("ヘッドスパ")));
    // A dialog for which no answer was pushed fails the test. Tests rely on this where they call a
    // handler that must stay silent.
    Dialogs.OnUnscripted = [](const QString& q) { ADD_FAILURE() << "unscripted dialog: " << q.toStdString(); };
  }
  // The page goes first, while the folder, the masters and the dialogs it may use still exist;
  // members are destroyed only after this body. The category list is global, so it is emptied
  // here, or the next test would add the three categories a second time.
  ~VantroSlipListFixture() override {
    delete Page;
    TechLargeCategoryList->Clear();
  }

  // The roles are set before the page is created, since its controls depend on them. Each call
  // replaces the page: a grid pointer taken earlier dangles, and a shop chosen on the old page is
  // gone.
  void Open(std::initializer_list<int> roles) {
    delete Page;
    Environment->ApplicationKinds = TIntSet();
    for (int role : roles) Environment->ApplicationKinds.Include(role);
    Page = CreateChildPage<TFormSlipListForVantro>();
    Page->ShowDay(VantroDay);
  }

  // The amounts are not derived from each other: a test that changes Tech, Item or Tax must also
  // give Total, as in 4000 + 1200 + 260 = 5460. Designated initializers must keep the order of the
  // fields, which is why Shop comes last.
  struct TRow {
    int Slip;
    int Sex = 0;
    int Tech = 5000, Item = 0, Tax = 500, Total = 5500;
    int CustomerType = 2;
    TDateTime Next = 0;
    bool Visit = true;  // a visit row of type 1 (a retail-only slip has none)
    int Named = 0;
    int Staff = 3;
    int Cat00 = 0, Cat02 = 0, Cat05 = 0;
    int TaxType = 1;
    int Shop = 1;
  };
  // The summary, header and visit rows of a settled slip of customer (1, 25) on the day.
  void Add(const TRow& r) {
    // All slips belong to this one customer, so OR IGNORE lets the second and later calls of a
    // test pass over the row that is already there.
    Folder.Session().ExecNative(F("INSERT OR IGNORE INTO Customer (ShopID, CustomerID, FamilyName, FirstName) "
                                  "VALUES (1, 25, ?, ?)"),
                                {U("鈴木"), U("一郎")});
    // The total without tax is the only computed amount, Tech + Item; the total with tax is stored
    // as given. The customer's shop is fixed at 1, so a slip of shop 2 still finds the same
    // customer.
    Folder.Session().ExecNative(
        F("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", CustomerShopID, CustomerID, Sexuality, TechSalesWithoutTax, "
          "ItemSalesWithoutTax, Tax, TotalSalesWithoutTax, TotalSalesWithTax, TaxType, TaxRate, LargeTechCategory_00, "
          "LargeTechCategory_02, LargeTechCategory_05) VALUES (?, ?, ?, 1, 25, ?, ?, ?, ?, ?, ?, ?, 0.05, ?, ?, ?)"),
        {r.Shop, r.Slip, VantroDay, r.Sex, r.Tech, r.Item, r.Tax, r.Tech + r.Item, r.Total, r.TaxType, r.Cat00, r.Cat02,
         r.Cat05});
    Folder.Session().ExecNative(F("INSERT INTO Slip (ShopID, SlipID, \"Date\", TaxType, TaxRate, Status) "
                                  "VALUES (?, ?, ?, ?, 0.05, 3)"),
                                {r.Shop, r.Slip, VantroDay, r.TaxType});
    // Staff, nomination, customer type and next date are stored in the visit row alone; without it
    // the list has to leave those cells empty and still show the slip.
    if (r.Visit)
      Folder.Session().ExecNative(
          F("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", StaffID, NamedStaffID, CustomerTypeID, "
            "CustomerShopID, CustomerID, NextDate) VALUES (?, ?, 1, ?, ?, ?, ?, 1, 25, ?)"),
          {r.Shop, r.Slip, VantroDay, r.Staff, r.Named, r.CustomerType, r.Next});
  }
  QStringList Row(int row) const {
    QStringList cells;
    for (int col = 0; col < 12; ++col) cells << Page->GridSlip->Cells(col, row);
    return cells;
  }
  // The slip the grid row keeps, made the current row.
  void Select(int row) { Page->GridSlip->SetRow(row); }

  // The order of the members matters: Masters is built from Folder, so Folder must be declared
  // before it, and destruction runs the other way round.
  FixedClock Clock;
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
  TFormSlipListForVantro* Page = nullptr;
};

TEST_F(VantroSlipListFixture, TheDaysSlipsWithTheirCellsObjectsAndTotals) {
  // The permanent comes before the cut because the category list holds 2 before 0. Each caption is
  // cut to four characters and followed by a space, the counts 1 and 2 are not shown, and category
  // 5 with count 0 is left out.
  Add({.Slip = 7, .Sex = 1, .Tech = 4000, .Item = 1200, .Tax = 260, .Total = 5460, .CustomerType = 1,
       .Next = EncodeDate(2009, 5, 1), .Named = 4, .Cat00 = 1, .Cat02 = 2, .Cat05 = 0});
  Add({.Slip = 8, .Sex = 0, .CustomerType = 9, .Next = 30});  // an unknown type; 29 January 1900 is no visit
  Add({.Slip = 9, .Sex = 1, .Tech = 0, .Item = 2000, .Tax = 100, .Total = 2100, .Visit = false});  // retail only
  Add({.Slip = 5, .Shop = 2});                                                // another shop's slip
  Open({akFront});
  TStringGrid* g = Page->GridSlip;
  EXPECT_EQ(Row(0), QStringList({QString(), U("顧客名"), U("性別"), U("技術項目"), U("技術売上"), U("店販売上"), U("消費税"),
                                 U("総売上"), U("担当"), U("指名"), U("種別"), U("次回予定")}));
  // All three slips have tax type 1, so the tax column gets the width -1, which hides it. Its
  // cells are filled all the same, as the 260 in the first row shows.
  const int widths[12] = {24, 80, 32, 120, 80, 80, -1, 80, 48, 32, 32, 100};
  for (int col = 0; col < 12; ++col) EXPECT_EQ(g->ColWidths(col), widths[col]) << col;
  EXPECT_EQ(g->FixedCols(), 1);
  EXPECT_EQ(g->FixedRows(), 1);
  ASSERT_EQ(g->RowCount(), 5) << "three slips, the heading and the totals row";
  EXPECT_EQ(Page->SlipCount(), 3);
  // Ordered by slip ID; the categories in the list's order, four characters each.
  EXPECT_EQ(Row(1), QStringList({F("1"), U("鈴木 一郎"), U("女"), U("パーマネ カット "), F("4,000"), F("1,200"), F("260"),
                                 F("5,460"), F("3"), U("指名"), U("新規"), U("05月01日(金)")}));
  EXPECT_EQ(Row(2)[10], QString()) << "a type not in the program's list";
  EXPECT_EQ(Row(2)[11], QString()) << "no planned visit";
  EXPECT_EQ(Row(2)[9], QString());
  EXPECT_EQ(Row(2)[3], QString());
  // Only the first eight cells are compared, the ones that come from the summary row; those after
  // them come from the visit row, which this slip doesn't have.
  EXPECT_EQ(Row(3).mid(0, 8),
            QStringList({F("3"), U("鈴木 一郎"), U("女"), QString(), F("0"), F("2,000"), F("100"), F("2,100")}))
      << "a retail-only slip is listed";
  EXPECT_EQ(Row(3)[8], QString()) << "no visit row, no staff member";
  EXPECT_EQ(Row(4), QStringList({QString(), U("3人"), QString(), U("男性:1人/女性:2人"), F("9,000"), F("3,200"), F("860"),
                                 F("13,060"), QString(), QString(), QString(), QString()}));
  // The objects kept in the cells.
  EXPECT_EQ(Page->SlipIDOfRow(1), 7);
  EXPECT_EQ(Page->SlipIDOfRow(2), 8);
  EXPECT_EQ(Page->SlipIDOfRow(3), 9);
  EXPECT_EQ(Page->SlipIDOfRow(4), 0) << "the totals row holds no slip";
  EXPECT_EQ(Page->SexCodeOfRow(1), 1);
  EXPECT_EQ(Page->CustomerTypeOfRow(2), 9);
}

// Code 1 counts as a woman and the men are the rest of the slips: for the codes 2, 2, 1 that is 3
// - 1 = 2 men. The total in the second column is the number of slips, not of different customers.
TEST_F(VantroSlipListFixture, SexCodesCountWomenOnceAndMenAtLeastZero) {
  struct TCase {
    const char* Name;
    std::initializer_list<int> Sexes;
    const char* Count;
    const char* Text;
  };
  const TCase cases[] = {{"no slip", {}, "0人", "男性:0人/女性:0人"},
                         {"two women of three", {1, 0, 1}, "3人", "男性:1人/女性:2人"},
                         {"an unknown sex is no woman", {2, 2, 1}, "3人", "男性:2人/女性:1人"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case numbers its slips from 1 again, so the rows of the case before must go first. The
    // customer may stay, since Add ignores an existing one.
    Folder.Session().ExecNative(F("DELETE FROM Slip_R"));
    Folder.Session().ExecNative(F("DELETE FROM Slip_V"));
    Folder.Session().ExecNative(F("DELETE FROM Slip"));
    int id = 0;
    for (int sex : c.Sexes) Add({.Slip = ++id, .Sex = sex});
    Open({akFront});
    const int totals = Page->GridSlip->RowCount() - 1;
    // With three slips the totals row is row 4, after the heading and the slips. Without slips it
    // is row 1, directly below the heading, so the grid never has fewer than two rows.
    EXPECT_EQ(totals, std::max(1, id + 1));
    EXPECT_EQ(Page->GridSlip->Cells(1, totals), U(c.Count));
    EXPECT_EQ(Page->GridSlip->Cells(3, totals), U(c.Text));
    if (id == 0) {
      EXPECT_EQ(Page->GridSlip->RowCount(), 2);
      // The sums of an empty day are blank, not "0", while the counts still read 0人.
      for (int col : {4, 5, 6, 7}) EXPECT_EQ(Page->GridSlip->Cells(col, 1), QString()) << "no sums";
    }
  }
}

TEST_F(VantroSlipListFixture, TheTaxColumnShowsOnAnInclusiveDay) {
  struct TCase {
    std::initializer_list<int> Types;
    int Width;
  };
  // One slip with tax type 2 is not enough to show the column: 1, 1, 2 keeps it hidden and 2, 2, 1
  // shows it. In both mixed days the type of two of the three slips decides.
  for (const TCase& c : {TCase{{2, 2, 1}, 80}, TCase{{1, 1, 2}, -1}, TCase{{1}, -1}}) {
    Folder.Session().ExecNative(F("DELETE FROM Slip_R"));
    Folder.Session().ExecNative(F("DELETE FROM Slip_V"));
    Folder.Session().ExecNative(F("DELETE FROM Slip"));
    int id = 0;
    for (int type : c.Types) Add({.Slip = ++id, .TaxType = type});
    Open({akFront});
    EXPECT_EQ(Page->DayTaxType(), c.Width > 0 ? 2 : 1);
    EXPECT_EQ(Page->GridSlip->ColWidths(6), c.Width);
    EXPECT_EQ(Page->GridSlip->Cells(6, 1), F("500")) << "the text is there for the print";
  }
}

TEST_F(VantroSlipListFixture, ColoursOfSexCustomerTypeAndTheCurrentRow) {
  Add({.Slip = 1, .Sex = 1, .CustomerType = 1});
  Add({.Slip = 2, .Sex = 0, .CustomerType = 2});
  Add({.Slip = 3, .Sex = 2, .CustomerType = 3});
  Add({.Slip = 4, .Sex = 0, .CustomerType = 9});
  Open({akFront});
  Page->resize(1000, 600);
  Page->show();
  QCoreApplication::processEvents();
  // Row 4 is made current so that its cells show the selection colour in place of their own, the
  // row number cell included. Row 5 is the totals row, whose sex column stays black because it
  // holds no code.
  Select(4);
  struct TCase {
    int Col, Row;
    TColor Background, Font;
    int Alignment;
  };
  // Colour values are written blue, green, red, so 0x0080FF for customer type 2 is an orange. Sex
  // 0 is blue and the codes 1 and 2 are red.
  const TCase cases[] = {
      {0, 0, clSheetTitle, clBlack, 1},    {2, 0, clSheetTitle, clBlack, 1},   {0, 1, clSheetDateCol, clBlack, 2},
      {1, 1, clWhite, clBlack, 0},         {3, 1, clWhite, clBlack, 0},        {11, 1, clWhite, clBlack, 0},
      {4, 1, clWhite, clBlack, 2},         {7, 1, clWhite, clBlack, 2},        {8, 1, clWhite, clBlack, 1},
      {2, 1, clWhite, clRed, 1},           {2, 2, clWhite, clBlue, 1},         {2, 3, clWhite, clRed, 1},
      {10, 1, clWhite, clBlue, 1},         {10, 2, clWhite, 0x0080FF, 1},      {10, 3, clWhite, clGreen, 1},
      {10, 4, clSheetSelected, clBlack, 1}, {0, 4, clSheetSelected, clBlack, 2}, {2, 5, clWhite, clBlack, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("col %1 row %2").arg(c.Col).arg(c.Row).toStdString());
    const auto look = Page->CellLook(c.Col, c.Row);
    EXPECT_EQ(look.Background, c.Background);
    EXPECT_EQ(look.Font, c.Font);
    EXPECT_EQ(look.Alignment, c.Alignment);
  }
  // A click on a row selects it; one on the heading does not.
  TStringGrid* g = Page->GridSlip;
  // The click goes to the viewport, because a scrolling widget gets its mouse events there and
  // CellRect is used in the viewport's coordinates. The current row moves from 4 to 2, which the
  // click on the heading must then leave alone.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(3, 2).center());
  EXPECT_EQ(g->Row(), 2);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(3, 0).center());
  EXPECT_EQ(g->Row(), 2);
}

TEST_F(VantroSlipListFixture, TheControlsOfThePage) {
  Open({akFront, akOffice});
  EXPECT_EQ(Page->Caption(), U("伝票一覧"));
  EXPECT_EQ(Page->Title(), U("  伝票一覧"));
  struct TButton {
    TXvButton* Button;
    const char* Caption;
    const char* Hint;
  };
  for (const TButton& b : {TButton{Page->ButtonAddSlip, "伝票の追加", "伝票を新しく作成します"},
                           TButton{Page->ButtonEditSlip, "伝票の編集", "伝票を修正します"},
                           TButton{Page->ButtonDelSlip, "伝票の削除", "伝票を削除します"},
                           TButton{Page->ButtonPrint, "印刷実行", "表示している情報を印刷します"}}) {
    SCOPED_TRACE(b.Caption);
    EXPECT_EQ(b.Button->Caption(), U(b.Caption));
    EXPECT_EQ(ControlHint(b.Button), U(b.Hint));
    EXPECT_TRUE(b.Button->isEnabled());
  }
  EXPECT_FALSE(Page->XvButton1->isEnabled()) << "the blank separator";
  EXPECT_EQ(Page->ButtonPrev->Caption(), U("前の日"));
  EXPECT_EQ(Page->ButtonNext->Caption(), U("次の日"));
  EXPECT_EQ(Page->ComboShop->maxVisibleItems(), 20);
  EXPECT_EQ(Page->ComboShop->count(), 2);
  TStringGrid* g = Page->GridSlip;
  EXPECT_FALSE(g->DefaultDrawing()) << "the page paints its cells";
  EXPECT_FALSE(g->BorderStyleSingle()) << "flat";
  EXPECT_EQ(g->DefaultRowHeight(), 18);
  // The whole set is compared, so an option added to the grid fails here just as a missing one
  // does.
  EXPECT_EQ(g->Options(), goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goThumbTracking);
}

TEST_F(VantroSlipListFixture, DaysAndShops) {
  Add({.Slip = 1});
  Add({.Slip = 2, .Shop = 2});
  Open({akOffice});
  EXPECT_TRUE(Page->PanelOffice->isVisibleTo(Page));
  EXPECT_TRUE(Page->ComboShop->isEnabled());
  EXPECT_EQ(Page->PageShop(), ShopList->FindByID(1)) << "the first shop of the list";
  EXPECT_EQ(Page->SlipIDOfRow(1), 1);
  Page->ComboShop->setCurrentIndex(1);
  // Setting the index from code doesn't emit activated, which Qt sends only for a choice by the
  // user. The test emits it itself to make the page change its shop.
  Q_EMIT Page->ComboShop->activated(1);
  EXPECT_EQ(Page->PageShop(), ShopList->FindByID(2));
  EXPECT_EQ(Page->SlipIDOfRow(1), 2);
  Page->ButtonNext->Click();
  EXPECT_EQ(Page->Day(), VantroDay + 1);
  EXPECT_EQ(Page->SlipCount(), 0);
  EXPECT_EQ(Page->GridSlip->RowCount(), 2);
  // Two steps back from the day after lead past the slip's day to the day before it. The chosen
  // shop stays through all of this: the one slip found at the end is that of shop 2.
  Page->ButtonPrev->Click();
  Page->ButtonPrev->Click();
  EXPECT_EQ(Page->Day(), VantroDay - 1);
  Page->ShowDay(VantroDay);
  EXPECT_EQ(Page->SlipCount(), 1);
  // The front desk alone keeps its own shop, without the selector.
  Open({akFront});
  EXPECT_FALSE(Page->PanelOffice->isVisibleTo(Page));
  EXPECT_FALSE(Page->ComboShop->isEnabled());
  EXPECT_EQ(Page->PageShop(), CurrentShop);
}

// The head office of a salon whose shops are all disabled has no shop: the list is empty and
// nothing is read for a missing shop.
TEST_F(VantroSlipListFixture, NoShopToChooseShowsAnEmptyList) {
  Add({.Slip = 1});
  // The shops are disabled before Open, because the page fills its selector from the enabled ones.
  // They are enabled again at the end of the test.
  for (TShop* shop : *ShopList) shop->SetEnabled(false);
  Open({akOffice});
  EXPECT_EQ(Page->PageShop(), nullptr);
  EXPECT_EQ(Page->ComboShop->count(), 0);
  EXPECT_EQ(Page->GridSlip->RowCount(), 2);
  EXPECT_EQ(Page->GridSlip->Cells(1, 1), U("0人"));
  EXPECT_FALSE(Page->CanEditSlips());
  // No answer is waiting here, so an editor that opened without a shop would fail the test as an
  // unscripted dialog.
  Page->ButtonEditSlipClick();
  Page->ButtonNext->Click();
  EXPECT_EQ(Page->SlipCount(), 0);
  for (TShop* shop : *ShopList) shop->SetEnabled(true);
}

TEST_F(VantroSlipListFixture, TheSlipButtonsFollowTheFrontRoleAndTheOwnShop) {
  Add({.Slip = 1});
  Add({.Slip = 2, .Shop = 2});
  struct TCase {
    const char* Name;
    std::initializer_list<int> Roles;
    int Shop;
    bool Edit;
  };
  // Editing needs both the front role and the page on the program's own shop, here shop 1. The
  // order of the cases counts: the last has the roles of the one before, so it runs on the same
  // page and shows that the buttons come back after a visit to shop 2.
  const TCase cases[] = {{"office only", {akOffice}, 1, false},
                         {"office only, other shop", {akOffice}, 2, false},
                         {"front", {akFront}, 1, true},
                         {"front and office, other shop", {akFront, akOffice}, 2, false},
                         {"front and office, back on its shop", {akFront, akOffice}, 1, true}};
  Open({akFront, akOffice});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A page keeps the roles it was opened with, so it is replaced only when the roles of the case
    // differ from the current ones.
    if (Page->PageShop() && Environment->ApplicationKinds != TIntSet(c.Roles)) Open(c.Roles);
    Page->SelectShop(ShopList->FindByID(c.Shop));
    EXPECT_EQ(Page->CanEditSlips(), c.Edit);
    for (TXvButton* b : {Page->ButtonAddSlip, Page->ButtonEditSlip, Page->ButtonDelSlip})
      EXPECT_EQ(b->isEnabled(), c.Edit) << b->objectName().toStdString();
  }
  // Without the front role a double click shows the slip read-only.
  Open({akOffice});
  Select(1);
  // The callback takes the user's place while the form is shown and its result closes the form.
  // The check for no pending answers after the double click proves that it ran; otherwise its
  // expectations would be skipped unnoticed.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    EXPECT_EQ(&form, static_cast<QDialog*>(SlipViewer()));
    EXPECT_EQ(static_cast<TSlipEditor&>(form).Slip()->ID(), 1);
    return int(mrCancel);
  }));
  Page->show();
  QTest::mouseDClick(Page->GridSlip->viewport(), Qt::LeftButton, {}, Page->GridSlip->CellRect(3, 1).center());
  EXPECT_EQ(Dialogs.Pending(), 0);
  // Nor can the delete handler be called past the disabled button.
  Page->ButtonDelSlipClick();
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip_R WHERE ShopID=1")).toInt(), 1);
  // On the totals row edit and delete do nothing.
  Open({akFront});
  // Shop 1 has one slip, so row 2 is the totals row, whose slip ID is 0.
  Select(2);
  ASSERT_EQ(Page->GridSlip->Row(), 2);
  const auto asked = Dialogs.Log().size();
  Page->ButtonEditSlipClick();
  Page->ButtonDelSlipClick();
  EXPECT_EQ(Dialogs.Log().size(), asked) << "neither the editor nor the question";
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip_R WHERE ShopID=1")).toInt(), 1);
}

TEST_F(VantroSlipListFixture, AddEditAndDeleteThroughTheSlipModule) {
  Open({akFront});
  ASSERT_EQ(Page->SlipCount(), 0);
  // Add: the editor's slip is of the day and waiting; saved, it is listed.
  Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    TVesmarSlip* slip = static_cast<TSlipEditor&>(form).Slip();
    EXPECT_EQ(slip->Date, VantroDay);
    EXPECT_EQ(slip->Status(), 1);
    auto customer = TCustomer::New();
    customer->SetID(25);
    customer->Shop = Masters.Shop;
    slip->SetCustomer(std::move(customer));
    slip->VisitTypes()->GetItem(0)->SetEnabled(true);
    slip->VisitTypes()->GetItem(0)->SetStaff(Masters.Hanako);
    slip->Techs()->AddMenu(Masters.CutMenu);
    return int(mrOk);
  }));
  // Pushing an answer only queues it. The callback runs inside ButtonAddSlipClick, so the customer
  // written here is already in the table when the slip is saved and the list reads the name.
  Masters.NewSlip(Folder, VantroDay);  // the customer row
  Page->ButtonAddSlipClick();
  ASSERT_EQ(Page->SlipCount(), 1);
  const int id = Page->SlipIDOfRow(1);
  EXPECT_GT(id, 0);
  EXPECT_EQ(Page->GridSlip->Cells(1, 1), U("鈴木 一郎"));
  EXPECT_EQ(Page->GridSlip->Cells(4, 1), F("5,000"));
  // Edit: a second cut line, saved; the list reloads.
  Select(1);
  Dialogs.Push(TDialogAnswer::FormDriven([this, id](QDialog& form) {
    TVesmarSlip* slip = static_cast<TSlipEditor&>(form).Slip();
    EXPECT_EQ(slip->ID(), id);
    slip->Techs()->AddMenu(Masters.CutMenu);
    return int(mrOk);
  }));
  Page->ButtonEditSlipClick();
  // Two cut lines of 5,000 each; the new sum shows that the list was read again after the editor
  // closed.
  EXPECT_EQ(Page->GridSlip->Cells(4, 1), F("10,000"));
  // A delete the module refuses leaves the list as it was.
  Folder.Session().ExecNative(
      F("CREATE TRIGGER KeepSlips BEFORE DELETE ON Slip_R BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  Select(1);
  // Two answers are needed: yes to the question, then OK to the error message that follows when
  // the trigger aborts the delete.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  Page->ButtonDelSlipClick();
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_EQ(Page->SlipCount(), 1);
  EXPECT_EQ(Page->SlipIDOfRow(1), id);
  // Cancelled: nothing happens.
  Folder.Session().ExecNative(F("DROP TRIGGER KeepSlips"));
  Dialogs.Push(TDialogAnswer::Message(mrCancel));
  Page->ButtonDelSlipClick();
  EXPECT_EQ(Page->SlipCount(), 1);
  // Yes: gone from the tables and the list with its point history, and with its row in the
  // change log.
  Folder.Session().ExecNative(F("INSERT INTO Cust_Pt (ShopID, CustomerID, No, AddPoint, NippouID, StaffID) "
                                "VALUES (1, 25, 1, 10, ?, 1)"),
                              {id});
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonDelSlipClick();
  // The last dialog is still the question itself: after a delete that succeeds no further message
  // appears.
  EXPECT_EQ(Dialogs.Log()[Dialogs.Log().size() - 1].Text, U("この伝票を削除します。よろしいですか？"));
  EXPECT_EQ(Dialogs.Last().Type, TMsgDlgType::mtInformation);
  EXPECT_EQ(Page->SlipCount(), 0);
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip_R")).toInt(), 0);
  // At least one, not exactly one, because the same slip was also added and edited while the
  // change log was on.
  EXPECT_GE(Folder.Value(F("SELECT COUNT(*) FROM Slip_Log WHERE SlipID=?"), {id}).toInt(), 1);
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Cust_Pt WHERE NippouID=?"), {id}).toInt(), 0);
}

// ---- the printed form ----

class VantroPrintFixture : public VantroSlipListFixture {
 protected:
  // The report is declared after the printer it points to, so it is destroyed first. Each call
  // writes the same list.pdf, so a test must read one result before it prints the next.
  QString PrintPdf() {
    const QString pdf = Tmp.File(F("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageOrientation(QPageLayout::Landscape);
    TFormSlipListForVantroPrint report(&printer);
    report.Init();
    report.SetTitle(Page->ReportTitle());
    report.SetSourceGrid(Page->GridSlip);
    report.Print();
    return pdf;
  }
  void AddSlips(int n) {
    for (int i = 1; i <= n; ++i) Add({.Slip = i, .Sex = i % 2});
  }
  TempFolder Tmp;
};

TEST_F(VantroPrintFixture, TheTitleAndAnEmptyDayOnOnePage) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  Open({akFront});
  EXPECT_EQ(Page->ReportTitle(), U("伝票一覧（2009年04月03日(金) 本店"));
  const QString pdf = PrintPdf();
  EXPECT_EQ(VantroPdfPages(pdf), 1);
  const QString text = VantroPdfText(pdf, 1);
  EXPECT_TRUE(text.contains(U("伝票一覧（2009年04月03日(金) 本店"))) << text.toStdString();
  EXPECT_TRUE(text.contains(U("次回予定")));
  EXPECT_TRUE(text.contains(U("消費税"))) << "printed also when the page hides it";
  EXPECT_TRUE(text.contains(U("男性:0人/女性:0人")));
  EXPECT_FALSE(text.contains(QRegularExpression(F("-\\s*1\\s*-")))) << "no page number on one page";
  // One row with the counts, then 49 empty ones.
  TFormSlipListForVantroPrint report;
  // This second report has no printer: counting the pages and reading the row texts need only the
  // source grid.
  report.SetSourceGrid(Page->GridSlip);
  EXPECT_EQ(report.CountPages(), 1);
  EXPECT_EQ(report.NextPanelTexts()[1], U("0人"));
  // Each call of NextPanelTexts moves on by one row, so the totals row must be read before this
  // loop. 1 + 49 rows make up the 50 of a page, which is filled with blanks to its end.
  for (int i = 0; i < 49; ++i) EXPECT_EQ(report.NextPanelTexts().join(QString()), QString()) << i;
  EXPECT_EQ(report.FooterText(1), QString());
}

TEST_F(VantroPrintFixture, FiftyRowsToAPage) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  struct TCase {
    int Slips;
    int Pages;
  };
  // The totals row takes one of the 50 places: 49 slips and the totals fill one page exactly,
  // while 50 slips push the totals alone onto a second.
  for (const TCase& c : {TCase{49, 1}, TCase{50, 2}}) {
    SCOPED_TRACE(c.Slips);
    Folder.Session().ExecNative(F("DELETE FROM Slip_R"));
    Folder.Session().ExecNative(F("DELETE FROM Slip"));
    Folder.Session().ExecNative(F("DELETE FROM Slip_V"));
    AddSlips(c.Slips);
    Open({akFront});
    const QString pdf = PrintPdf();
    ASSERT_EQ(VantroPdfPages(pdf), c.Pages);
    const QString first = VantroPdfText(pdf, 1);
    const QString last = VantroPdfText(pdf, c.Pages);
    // The text can't be confused with the counts by sex: 49 slips give 24 men and 25 women, 50
    // slips give 25 of each.
    const QString totals = QString::number(c.Slips) + U("人");
    EXPECT_TRUE(last.contains(totals)) << last.toStdString();
    EXPECT_EQ(first.count(U("鈴木")), std::min(c.Slips, 50));
    if (c.Pages == 1) {
      EXPECT_FALSE(first.contains(QRegularExpression(F("-\\s*1\\s*-"))));
    } else {
      EXPECT_FALSE(first.contains(totals)) << "the totals row moves to the second page";
      EXPECT_TRUE(first.contains(QRegularExpression(F("-\\s*1\\s*-"))));
      EXPECT_TRUE(last.contains(QRegularExpression(F("-\\s*2\\s*-"))));
      EXPECT_TRUE(last.contains(U("技術項目"))) << "each page has its heading row";
      EXPECT_EQ(last.count(U("鈴木")), 0);
    }
  }
}

// The bands of a laid-out page, read from its pixels: the left line of the heading and of the
// rows, the bottom line of every row to the right end, the footer line below the 50th row.
TEST_F(VantroPrintFixture, TheBandsOfAPage) {
  Open({akFront});
  TFormSlipListForVantroPrint report;
  report.SetSourceGrid(Page->GridSlip);
  report.MakePages();
  ASSERT_EQ(report.LightRep1.PageCount(), 1);
  QImage image(794, 1123, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished drawing before the pixels are
    // read.
    QPainter p(&image);
    p.drawPicture(0, 0, report.LightRep1.Page(0));
  }
  auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
  // The heading starts at 36 + 28 = 64 and the rows at 84. With 19 pixels a row, the 50th ends at
  // 84 + 950 = 1034; a 51st would end at 1053, just above the footer's line at 84 + 973 = 1057.
  const int left = 37, right = 37 + 720, headingTop = 36 + 28, rowsTop = headingTop + 20;
  EXPECT_TRUE(dark(left, headingTop + 10)) << "the heading's left line";
  EXPECT_FALSE(dark(left + 100, headingTop + 10)) << "inside a heading cell";
  EXPECT_TRUE(dark(right - 1, rowsTop)) << "the heading's bottom line to its end";
  for (int row = 1; row <= 50; ++row) {
    SCOPED_TRACE(row);
    // The probe lies about halfway up the row, away from the horizontal lines: for row 1 it is 94,
    // between 84 and 103.
    EXPECT_TRUE(dark(left, rowsTop + 19 * row - 9)) << "the left line";
    EXPECT_TRUE(dark(right - 1, rowsTop + 19 * row)) << "the bottom line to its end";
  }
  EXPECT_FALSE(dark(left + 100, rowsTop + 19 * 51)) << "nothing below the 50th row but the footer";
  EXPECT_TRUE(dark(left + 360, rowsTop + 973)) << "the footer's line";
  EXPECT_EQ(report.windowTitle(), U("伝票一覧"));
  // Row cells: the numbers right, the sex centred, the texts left.
  const Qt::Alignment alignments[12] = {Qt::AlignRight, Qt::AlignLeft,  Qt::AlignHCenter, Qt::AlignLeft,
                                        Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,   Qt::AlignRight,
                                        Qt::AlignLeft,  Qt::AlignLeft,  Qt::AlignLeft,    Qt::AlignLeft};
  for (int col = 0; col < 12; ++col)
    EXPECT_EQ(TFormSlipListForVantroPrint::ColumnAlignment(col), alignments[col]) << col;
  // A landscape sheet widens the page to the sheet's aspect; a portrait one keeps it.
  EXPECT_EQ(TFormSlipListForVantroPrint::PageWidthFor(QRect(0, 0, 1000, 1414)), 794);
  // 1588 is 1123, the height of the page drawn above, times the aspect 1.414, rounded. An empty
  // sheet has no aspect and gets the portrait width.
  EXPECT_EQ(TFormSlipListForVantroPrint::PageWidthFor(QRect(0, 0, 1414, 1000)), 1588);
  EXPECT_EQ(TFormSlipListForVantroPrint::PageWidthFor(QRect()), 794);
}

TEST_F(VantroPrintFixture, ThePreviewLaysOutThePagesOfTheGrid) {
  AddSlips(50);
  Open({akFront});
  // The form is fetched before the preview and the callback compares it with the one shown, so the
  // page must print through this same object. It also outlives the dialog, as LastRow is read from
  // it afterwards.
  TFormSlipListForVantroPrint* form = GetFormSlipListForVantroPrint();
  Dialogs.Push(TDialogAnswer::FormDriven([form](QDialog& shown) {
    EXPECT_EQ(&shown, static_cast<QDialog*>(form));
    EXPECT_EQ(form->PageCount, 2);
    EXPECT_EQ(form->LRPreviewControl1.PageIndex(), 0) << "the preview opens on the first page";
    EXPECT_EQ(form->ReportTitle(), U("伝票一覧（2009年04月03日(金) 本店"));
    return int(mrCancel);
  }));
  TVesmarPrintParam param;
  param.Preview = true;
  Page->PrintSlipList(nullptr, &param);
  EXPECT_EQ(Dialogs.Pending(), 0);
  // Row 0 is the heading and rows 1 to 50 are the slips, so the totals row is 51, the last one
  // printed.
  EXPECT_EQ(form->LastRow(), 51);
}

}  // namespace
}  // namespace vesmar::test
