// The slip list: the read-only head office, editing and deleting with the reception page's
// reload, opening by number, sorting by a visit kind and the simple totals.
#include "SlipListFixture.h"

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/rtl/Formats.h"
#include "slips/editor/FormSlip.h"
#include "ui/controls/StringGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>

namespace vesmar::test {
namespace {

// Drives the slip list page over slips saved in the fixture's folder: a test stores slips, opens
// the page for the PC's roles, picks a day and reads the buttons, grid and labels. Dialog answers
// are queued before the click that needs them, since the click runs the dialogs before it returns,
// and a dialog without an answer fails the test. Environment, FrontNeedsReload and
// SlipListSortColumn live outside the page, so tests set what they depend on themselves. The
// column comparison is tested without a page.
TEST_F(SlipListFixture, AnAllShopsPcWithoutFrontIsReadOnly) {
  ASSERT_EQ(Store(SlipListToday, Masters.Hanako), 1);
  struct Row {
    const char* Name;
    std::initializer_list<int> Roles;
    bool WantEdit;
    bool WantShopPanel;
  };
  const Row rows[] = {{"head office", {akOffice}, false, true},
                      {"front desk", {akFront}, true, false},
                      {"front desk with all shops", {akFront, akOffice}, true, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    // Open overwrites the pointer, so the page of the round before is deleted first; in the first
    // round it is null, which delete accepts. The fixture's destructor deletes the last one.
    delete Page;
    Open(row.Roles);
    Page->SetDate(SlipListToday);
    EXPECT_EQ(Page->CanEditSlips(), row.WantEdit);
    // isVisibleTo tells whether the panel would show along with the page, so it works even if the
    // page is not on screen.
    EXPECT_EQ(Page->PanelOffice->isVisibleTo(Page), row.WantShopPanel);
    for (TXvButton* b : {Page->ButtonAddSlip, Page->ButtonDeleteSlip, Page->ButtonContinuousEdit})
      EXPECT_EQ(b->isEnabled(), row.WantEdit) << b->objectName().toStdString();
    EXPECT_EQ(Page->popAddSlip->isEnabled(), row.WantEdit);
    EXPECT_EQ(Page->popDeleteSlip->isEnabled(), row.WantEdit);
    // Editing stays enabled for a read-only PC because the same button opens the viewer there.
    EXPECT_TRUE(Page->ButtonEditSlip->isEnabled());
  }
  // The head office sees the slip read-only: the viewer, never the editor; nothing saved.
  delete Page;
  Open({akOffice});
  Page->SetDate(SlipListToday);
  ASSERT_EQ(Page->Slips()->Count(), 1);
  // Row 0 holds the captions, so row 1 is the first slip.
  Page->GridSlip->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    EXPECT_EQ(&form, static_cast<QDialog*>(SlipViewer()));
    return int(mrCancel);
  }));
  Page->ButtonEditSlipClick();
  // No answer left proves that a form did open; otherwise the check inside the lambda would never
  // have run.
  EXPECT_EQ(Dialogs.Pending(), 0);
  // Another shop chosen on a front-desk PC with all shops: read-only too.
  delete Page;
  Open({akFront, akOffice});
  Page->SetShop(ShopList->FindByID(2));
  EXPECT_FALSE(Page->CanEditSlips());
  EXPECT_FALSE(Page->ButtonAddSlip->isEnabled());
}

TEST_F(SlipListFixture, EditsAndDeletionsOfTodayReloadTheReceptionAndAMovedSlipLeaves) {
  ASSERT_EQ(Store(SlipListToday, Masters.Hanako), 1);
  ASSERT_EQ(Store(SlipListToday, Masters.Jiro), 2);
  Open({akFront});
  Page->SetDate(SlipListToday);
  ASSERT_EQ(Page->Slips()->Count(), 2);
  // Cleared before the click, so that a true afterwards can only come from this edit.
  FrontNeedsReload = false;
  Page->GridSlip->SetRow(1);
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& ed = static_cast<TSlipEditor&>(form);
    EXPECT_EQ(ed.Slip()->EditMemo, U("伝票一覧(2024/05/10):編集"));
    return int(mrOk);
  }));
  Page->ButtonEditSlipClick();
  EXPECT_TRUE(FrontNeedsReload) << "a saved slip of today";
  EXPECT_EQ(Page->Slips()->Count(), 2);

  // Moved to the day before: it leaves the list.
  FrontNeedsReload = false;
  Page->GridSlip->SetRow(1);
  // The handler changes the slip while the editor is open, and mrOk then lets the page save it
  // under the new day.
  Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    static_cast<TSlipEditor&>(form).Slip()->SetDate(SlipListToday - 1);
    return int(mrOk);
  }));
  Page->ButtonEditSlipClick();
  ASSERT_EQ(Page->Slips()->Count(), 1);
  EXPECT_EQ(Page->Slips()->GetItem(0)->ID(), 2);
  EXPECT_FALSE(FrontNeedsReload) << "the slip is no longer of today";
  // Slip 1 must still be stored under the day before: it has left the day's list but was not
  // deleted.
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip_R WHERE SlipID=1 AND \"Date\"=?"), {SlipListToday - 1})
                .toInt(),
            1);

  // Deleted after the question.
  Page->GridSlip->SetRow(1);
  // Slip 2 is the only one left and so is in row 1. The flag was still false after the move, so
  // the true below comes from the deletion.
  Dialogs.Push(TDialogAnswer::Message(mrYes));
  Page->ButtonDeleteSlipClick();
  EXPECT_TRUE(Dialogs.Last().Text.endsWith(U("この伝票を削除します。よろしいですか？")));
  EXPECT_TRUE(FrontNeedsReload);
  EXPECT_TRUE(Page->Slips()->IsEmpty());
  EXPECT_EQ(Folder.Value(F("SELECT COUNT(*) FROM Slip WHERE SlipID=2")).toInt(), 0);
}

TEST_F(SlipListFixture, OpenByNumberTakesFullWidthDigitsAndRefusesOtherText) {
  // The slip is three days older than the day shown, so opening by number has to find slips that
  // are not in the list.
  ASSERT_EQ(Store(SlipListToday - 3, Masters.Hanako), 1);
  Open({akFront});
  Page->SetDate(SlipListToday);
  struct Row {
    QString Typed;
    QString WantMessage;  // empty: the editor opens
  };
  // A full-width １ counts as 1. Text and 0 are refused as numbers, while 7 is a proper number that
  // no slip has, hence its different message.
  const Row rows[] = {{U("１"), QString()},
                      {F("abc"), U("正しい番号を指定してください")},
                      {F("0"), U("正しい番号を指定してください")},
                      {F("7"), U("指定した伝票は見つかりませんでした")}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Typed.toStdString());
    // Answers are used in the order pushed: first the number typed, then the editor or the message
    // it leads to.
    Dialogs.Push(TDialogAnswer::Input(row.Typed));
    bool opened = false;
    if (row.WantMessage.isEmpty())
      Dialogs.Push(TDialogAnswer::FormDriven([&opened](QDialog& form) {
        // Stays false unless the editor opens with slip 1, so another slip fails the check as
        // well.
        opened = static_cast<TSlipEditor&>(form).Slip()->ID() == 1;
        return int(mrCancel);
      }));
    else
      Dialogs.Push(TDialogAnswer::Message(mrOk));
    Page->ButtonOpenByNumberClick();
    EXPECT_EQ(Dialogs.Pending(), 0);
    if (row.WantMessage.isEmpty()) {
      EXPECT_TRUE(opened);
    } else {
      EXPECT_EQ(Dialogs.Last().Text, row.WantMessage);
    }
  }
  EXPECT_EQ(Dialogs.Log().first().Caption, U("伝票Noで開く"));
  EXPECT_EQ(Dialogs.Log().first().Text, U("編集したい伝票番号を指定してください"));
  // The input box starts out with 0, which is itself refused if confirmed unchanged.
  EXPECT_EQ(Dialogs.Log().first().Value, F("0"));
}

TEST_F(SlipListFixture, AVisitKindColumnSortsTheHigherStaffFirstAndNoStaffLast) {
  // The slips are stored in the reverse of the expected order: slip 1 has no staff, slip 2 staff 3
  // and slip 3 staff 4. A sort that did nothing would leave 1, 2, 3 and fail.
  ASSERT_EQ(Store(SlipListToday, nullptr), 1);
  ASSERT_EQ(Store(SlipListToday, Masters.Hanako), 2);
  ASSERT_EQ(Store(SlipListToday, Masters.Jiro), 3);
  Open({akFront});
  Page->SetDate(SlipListToday);
  // Makes sure that column 11 is カット before sorting by it.
  ASSERT_EQ(Page->GridSlip->Cells(11, 0), U("カット"));
  Page->SortSlips(11);
  QStringList order;
  for (int row = 1; row <= 3; ++row) order << Page->GridSlip->Cells(1, row);
  EXPECT_EQ(order, QStringList({F("3"), F("2"), F("1")}));
  EXPECT_EQ(SlipListSortColumn, 11);
  Page->SortSlips(1);
  EXPECT_EQ(Page->GridSlip->Cells(1, 1), F("1"));
}

// Slips made for the order of each column: a goods slip at 8 % and two at 10 % whose
// amounts order differently before tax, by tax and with tax, and a technique slip.
TEST_F(SlipListFixture, EveryColumnComparesAsTheListSortsIt) {
  auto make = [this](int goodsPrice, double rate) {
    auto slip = TVesmarSlip::New();
    slip->TaxType = 1;
    slip->TaxRate = rate;
    // A price of 0 asks for a cut instead of goods, which gives a slip with technique sales and no
    // goods sales.
    if (goodsPrice > 0) {
      slip->Items()->AddMenu(Masters.Goods);
      slip->Items()->GetItem(0)->Price = Currency(goodsPrice);
    } else {
      slip->Techs()->AddMenu(Masters.CutMenu);
    }
    return slip;
  };
  auto a = make(1000, 0.08);  // 1,000 + 80 = 1,080
  auto b = make(990, 0.10);   //   990 + 99 = 1,089
  // Before tax the order is c, b, a (900, 990, 1,000), by tax a, c, b (80, 90, 99) and with tax c,
  // a, b (990, 1,080, 1,089). No two of these columns agree, so comparing the wrong amount shows
  // up.
  auto c = make(900, 0.10);   //   900 + 90 =   990
  auto d = make(0, 0.10);     // a cut: 5,000 + 500
  a->SetID(2);
  b->SetID(9);
  auto customer = [](int shopID, int id, const char* name) {
    auto x = TCustomer::New();
    x->Shop = ShopList->FindByID(shopID);
    x->SetID(id);
    x->FamilyName = QString::fromLatin1(name);
    return x;
  };
  // 30 and 4 order differently as numbers and as text. For the names, column 4 expects abc before
  // ABD, which holds only when case is ignored, since a capital A has the lower character code.
  a->SetCustomer(customer(2, 30, "abc"));
  b->SetCustomer(customer(1, 4, "ABD"));
  b->SetPayMethod(1);
  a->SetCashSales(a->GetSales(3));  // 現金
  b->SetCardSales(b->GetSales(3));  // カード
  // a has the later date but comes in at 10:00 against 11:00, so column 13 expects -1; it leaves
  // at 12:00 against 11:30, so column 14 expects 1. Comparing whole dates would give 1 for both.
  a->InTime = EncodeDate(2024, 5, 9) + 10.0 / 24;
  a->OutTime = EncodeDate(2024, 5, 9) + 12.0 / 24;
  b->InTime = EncodeDate(2024, 5, 1) + 11.0 / 24;
  b->OutTime = EncodeDate(2024, 5, 1) + 11.5 / 24;
  b->VisitTypes()->GetItem(0)->SetStaff(Masters.Hanako);  // カット: 花子 (3) on b only
  a->VisitTypes()->GetItem(1)->SetStaff(Masters.Jiro);    // カラー: 次郎 (4) on a only
  // Each visit kind takes one column from 11 on, so the numbers of the in and out columns below
  // hold only for two kinds.
  ASSERT_EQ(ShopVisitTypeList->Count(), 2);
  struct Row {
    int Column;
    const TVesmarSlip *X, *Y;
    int Want;  // sign of Compare(X, Y)
  } rows[] = {
      {0, a.get(), b.get(), 0},   {1, a.get(), b.get(), -1},  {2, a.get(), b.get(), 1},  {3, a.get(), b.get(), 1},
      {4, a.get(), b.get(), -1},  {5, a.get(), d.get(), -1},  {5, a.get(), b.get(), 0},  {6, a.get(), d.get(), 1},
      {7, a.get(), b.get(), 1},   {7, a.get(), d.get(), -1},  {8, a.get(), b.get(), -1}, {8, a.get(), c.get(), -1},
      {9, a.get(), b.get(), -1},  {9, a.get(), c.get(), 1},   {10, a.get(), b.get(), 1},
      {11, a.get(), b.get(), 1},  {12, a.get(), b.get(), -1},  // staff: the higher ID first, none last
      {13, a.get(), b.get(), -1}, {14, a.get(), b.get(), 1},   // in and out: the time of day only
      {15, a.get(), b.get(), 0},
  };
  for (const Row& row : rows) {
    const int got = TFormSlipList::CompareSlips(row.X, row.Y, row.Column);
    // Only the sign counts, so the result is reduced to -1, 0 or 1 before it is compared.
    EXPECT_EQ((got > 0) - (got < 0), row.Want) << "column " << row.Column;
    // Swapping the slips must turn the sign round, and equal slips must stay at 0; a sort relies
    // on this.
    const int back = TFormSlipList::CompareSlips(row.Y, row.X, row.Column);
    EXPECT_EQ((back > 0) - (back < 0), -row.Want) << "column " << row.Column;
  }
}

TEST_F(SlipListFixture, SimpleTotalsWithoutSlipsShowNoAverages) {
  Environment->SlipList.TotalType = 1;
  Open({akFront});
  // No slip is stored for this day, so there is no customer to divide by and the averages show a
  // dash.
  Page->SetDate(SlipListToday + 1);
  EXPECT_TRUE(Page->PanelTotalEasy->isVisibleTo(Page));
  EXPECT_FALSE(Page->GridTotal->isVisibleTo(Page));
  EXPECT_EQ(Page->LabelCount->text(), U("0 人 "));
  EXPECT_EQ(Page->LabelAvgTotal->text(), F(" - "));
  EXPECT_EQ(Page->LabelAvgTech->text(), F(" - "));
  // With a slip the averages are the sums per customer.
  ASSERT_EQ(Store(SlipListToday + 1, Masters.Hanako), 1);
  // Setting the same day again makes the page read the slip stored since.
  Page->SetDate(SlipListToday + 1);
  EXPECT_EQ(Page->LabelTechCount->text(), U("1 人 "));
  EXPECT_NE(Page->LabelAvgTech->text(), F(" - "));
  EXPECT_TRUE(Page->LabelTaxInfo->text().startsWith(U("（消費税：")));
  // The other setting shows the totals grid instead.
  Environment->SlipList.TotalType = 0;
  Page->SetDate(SlipListToday + 1);
  EXPECT_FALSE(Page->PanelTotalEasy->isVisibleTo(Page));
  EXPECT_TRUE(Page->GridTotal->isVisibleTo(Page));
}

// The simple averages are rounded to the yen with a half going to the even yen: two cuts of
// 4,997 and 5,000 give 4,998 a customer and a technique customer.
TEST_F(SlipListFixture, SimpleAveragesGoToTheEvenYenAtAHalf) {
  Environment->SlipList.TotalType = 1;
  // The cut costs 5,000, so 3 off gives 4,997 and 0 off leaves 5,000. The sum is 9,997 and half of
  // it 4,998.5, which rounding half up would turn into 4,999.
  for (int off : {3, 0}) {
    auto slip = Masters.NewSlip(Folder, SlipListToday);
    slip->TaxType = 1;
    slip->TaxRate = 0.10;
    slip->Techs()->GetItem(0)->Off = Currency(off);
    ASSERT_GT(GetDModuleSlip()->SaveSlip(slip.get(), false), 0);
  }
  Open({akFront});
  Page->SetDate(SlipListToday);
  // Stops here if the sum is not 9,997, as the averages would then no longer fall on a half.
  ASSERT_EQ(Page->LabelTechSalesWithoutTax->text(), Format(F("%m "), {Currency(9997)}));
  EXPECT_EQ(Page->LabelAvgTotal->text(), Format(F("%m "), {Currency(4998)}));
  EXPECT_EQ(Page->LabelAvgTech->text(), Format(F("%m "), {Currency(4998)}));
}

// The simple totals by the tax type of the shop's day: of its slips, or of the settings
// on a day without slips.
TEST_F(SlipListFixture, SimpleTotalsFollowTheTaxTypeOfTheDay) {
  Environment->SlipList.TotalType = 1;
  auto store = [this](TDateTime day, uint8_t taxType) { ASSERT_GT(StoreTaxed(day, taxType), 0); };
  store(SlipListToday, 1);
  store(SlipListToday, 1);
  store(SlipListToday + 1, 2);
  // The settings give type 0, so the third day, which has no slips, must show なし, while the two
  // days before it follow their slips.
  Environment->NewTaxInfo.TaxType = 0;
  Environment->OldTaxInfo.TaxType = 0;
  Open({akFront});
  auto money = [](Currency value) { return Format(F("%m "), {value}); };
  struct Row {
    TDateTime Day;
    QString Sales, TaxCaption, Tax, TaxName;
    bool SalesCaptionShown, TaxShown;
  };
  // The words sales and tax stand for the day's sums and are replaced in the loop; the other texts
  // are compared as they are, such as 内税表示 where an amount would otherwise be.
  const Row rows[] = {
      {SlipListToday, U("sales"), U("消 費 税"), U("tax"), U("外税"), true, true},
      {SlipListToday + 1, U("内税表示"), U("（消費税額）"), U("（tax）"), U("内税"), false, true},
      {SlipListToday + 2, U("消費税なし"), QString(), QString(), U("なし"), true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.TaxName.toStdString());
    Page->SetDate(row.Day);
    // The expected amounts are added up from the listed slips, so the test does not depend on the
    // price of the goods. GetSales gives technique for 4, goods for 5, the amount before tax for
    // 1, tax for 2 and the total with tax for 3.
    Currency tech, items, sales, tax, total;
    for (TVesmarSlip* slip : *Page->Slips()) {
      tech += slip->GetSales(4);
      items += slip->GetSales(5);
      sales += slip->GetSales(1);
      tax += slip->GetSales(2);
      total += slip->GetSales(3);
    }
    QString wantSales = row.Sales, wantTax = row.Tax;
    wantSales.replace(U("sales"), money(sales));
    wantTax.replace(U("tax"), money(tax));
    EXPECT_EQ(Page->LabelTotalSalesWithoutTax->text(), wantSales);
    EXPECT_EQ(Page->LabelTotalSalesWithoutTaxCaption->isVisibleTo(Page), row.SalesCaptionShown);
    EXPECT_EQ(Page->LabelTaxCaption->isVisibleTo(Page), row.TaxShown);
    EXPECT_EQ(Page->LabelTax->isVisibleTo(Page), row.TaxShown);
    // When the tax labels are hidden their text does not matter, so it is compared only for the
    // days that show them.
    if (row.TaxShown) {
      EXPECT_EQ(Page->LabelTaxCaption->text(), row.TaxCaption);
      EXPECT_EQ(Page->LabelTax->text(), wantTax);
    }
    EXPECT_EQ(Page->LabelTechSalesWithoutTax->text(), money(tech));
    EXPECT_EQ(Page->LabelItemSalesWithoutTax->text(), money(items));
    EXPECT_EQ(Page->LabelTotalSalesWithTax->text(), money(total));
    EXPECT_EQ(Page->LabelCount->text(), QString::number(Page->Slips()->Count()) + U(" 人 "));
    EXPECT_EQ(Page->LabelSalesInfo->text(), U("※技術売上・店販売上は") + row.TaxName + U("で表示されています  "));
    EXPECT_TRUE(Page->LabelTaxInfo->text().startsWith(U("（消費税：") + row.TaxName + u' ')) << Page->LabelTaxInfo->text().toStdString();
  }
  // A day of 外税 slips that holds one entered with tax included: 小計(税抜) takes that one
  // without its tax (its total less the tax in it).
  store(SlipListToday + 3, 1);
  store(SlipListToday + 3, 1);
  store(SlipListToday + 3, 2);
  Page->SetDate(SlipListToday + 3);
  const QString day = F("FROM Slip_R WHERE \"Date\" = ?");
  // The expected subtotal comes straight from the table: a type 2 row counts as its total less its
  // tax, other rows as their amount before tax.
  const double net = Folder.Value(F("SELECT TOTAL(CASE WHEN TaxType = 2 THEN TotalSalesWithTax - Tax ELSE "
                                    "TotalSalesWithoutTax END) ") + day, {int(SlipListToday) + 3}).toDouble();
  ASSERT_EQ(Folder.Value(F("SELECT COUNT(*) ") + day + F(" AND TaxType = 2"), {int(SlipListToday) + 3}).toInt(), 1);
  // The plain sum must differ from the adjusted one, or the check below could not tell which of
  // them the page shows.
  ASSERT_NE(net, Folder.Value(F("SELECT TOTAL(TotalSalesWithoutTax) ") + day, {int(SlipListToday) + 3}).toDouble());
  EXPECT_EQ(Page->LabelTotalSalesWithoutTax->text(), money(Currency(net)));
  EXPECT_TRUE(Page->LabelTotalSalesWithoutTaxCaption->isVisibleTo(Page));
  // Two slips of one customer each with a cut: the averages per customer and per technique customer.
  Page->SetDate(SlipListToday);
  // Back on the first day, whose two slips count as two customers, both with a technique, so each
  // average is the sum divided by 2.
  const Currency tech = Page->Slips()->GetItem(0)->GetSales(4) + Page->Slips()->GetItem(1)->GetSales(4);
  const Currency sales = Page->Slips()->GetItem(0)->GetSales(1) + Page->Slips()->GetItem(1)->GetSales(1);
  EXPECT_EQ(Page->LabelTechCount->text(), U("2 人 "));
  // Rounded with RoundCurrencyToYen, because half of an odd sum is not a whole yen.
  EXPECT_EQ(Page->LabelAvgTotal->text(), money(RoundCurrencyToYen(sales / 2)));
  EXPECT_EQ(Page->LabelAvgTech->text(), money(RoundCurrencyToYen(tech / 2)));
  EXPECT_EQ(Page->LabelTaxInfo->text(), U("（消費税：外税 10%）"));
}

}  // namespace
}  // namespace vesmar::test
