// The line tab of the slip editor on a real data folder: prepaid courses, bulk discounts,
// the totals by tax type, the tax-included entry and the point panel's card record.
#include "../settle/SettleMasters.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "core/model/VesmarDiscounts.h"
#include "slips/editor/FormSlip.h"
#include "slips/editor/SlipEditorLines.h"
#include "slips/editor/VesmarOffInputDlg.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/ListDialog.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/WidthMap.h"

#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace vesmar::test {
namespace {

// The tests build a slip on the folder's master data, bind it to the editor without showing it,
// change lines through the tab's own methods and compare the slip's objects with the text in the
// grids. The fixture keeps the folder, the masters and the queue of dialog answers; an answer has
// to be queued before the call that opens its dialog. A derived fixture adds the card settings for
// the point panel. Slips belong to the test that made them, and the editors are freed when the
// fixture is destroyed.
class SlipLinesFixture : public ::testing::Test {
 protected:
  explicit SlipLinesFixture(const QString& ini = QString()) : Folder(ini), Masters(Folder) {}
  ~SlipLinesFixture() override { FreeSlipEditors(); }

  // Binds the slip to the editor without showing it.
  TSlipLinesTab* Bind(TVesmarSlip* slip) {
    Editor = SlipEditor();
    Editor->SetSlip(slip);
    return Editor->Lines();
  }
  static QStringList GridColumn(const TStringGrid* grid, int col) {
    QStringList cells;
    for (int row = 0; row < grid->RowCount(); ++row) cells << grid->Cells(col, row);
    return cells;
  }

  // Masters is constructed from Folder, so Folder has to stay declared before it.
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
  TSlipEditor* Editor = nullptr;
};

TEST_F(SlipLinesFixture, APrepaidCourseBringsAFreeGreenDoseLine) {
  TVesmarMenuItem* course = Folder.AddMenu(104, U("トリートメント回数券"), "12000", 0);
  course->SetCategory(Masters.CutMenu->Category());
  course->PrepaidItemType = 1;
  course->PrepaidDose = Masters.Dose;
  auto slip = Masters.NewSlip(Folder, Date());
  TSlipLinesTab* lines = Bind(slip.get());
  const int approaches = slip->Approaches()->Count();

  lines->AddMenus(0, {course});
  lines->RefreshLines();
  ASSERT_EQ(slip->Techs()->Count(), 3);
  TVesmarSlipItem* dose = slip->Techs()->GetItem(2);
  EXPECT_EQ(dose->ID(), 103);
  EXPECT_EQ(dose->SourceLine, slip->Techs()->GetItem(1));
  // The dose is free because its discount equals its price, so its 3,000 still shows in the gross
  // total and is missing from the net one: 20,000 against 17,000.
  EXPECT_EQ(dose->Off, dose->Price);
  EXPECT_EQ(dose->GetNetAmount(), Currency());
  EXPECT_EQ(TSlipLinesTab::LineColor(dose), clGreen);
  EXPECT_EQ(TSlipLinesTab::LineColor(slip->Techs()->GetItem(0)), clBlack);
  EXPECT_EQ(slip->Approaches()->Count(), approaches + 2);
  EXPECT_EQ(lines->GridTech->Cells(4, 3), F("0"));
  EXPECT_EQ(lines->GridTechTotal->Cells(2, 0), F("20,000"));  // 5,000 + 12,000 + 3,000
  EXPECT_EQ(lines->GridTechTotal->Cells(4, 0), F("17,000"));
  EXPECT_FALSE(Editor->LabelPrepaidNote->isHidden());

  // Deleting the course line leaves the dose without its link.
  lines->GridTech->SetRow(2);
  lines->ButtonDeleteClick(0);
  EXPECT_EQ(slip->Techs()->Count(), 2);
  EXPECT_EQ(slip->Techs()->GetItem(1)->SourceLine, nullptr);
}

TEST_F(SlipLinesFixture, ThePredefinedDiscountOfTheTechniqueButtonAlsoCoversGoods) {
  auto category = TVesmarCategory::NewWithID(21, U("ヘアケア"));
  // Kept as a plain pointer because release() below empties the owner, while the goods still need
  // the category.
  TVesmarCategory* goodsCategory = category.get();
  ItemCategoryList->AddItem(category.release(), false);
  Masters.Goods->SetCategory(goodsCategory);
  // Created after the categories: every category of both kinds is chosen.
  auto both = TVesmarDiscount::NewWithID(1, U("会員割引"));
  both->DiscountRate = 10;
  auto goodsOnly = TVesmarDiscount::NewWithID(2, U("店販割引"));
  goodsOnly->DiscountRate = 20;
  goodsOnly->ApplyTo = TVesmarDiscount::akItem;
  DiscountList->AddItem(both.release(), false);
  DiscountList->AddItem(goodsOnly.release(), false);

  auto slip = Masters.NewSlip(Folder, Date());
  slip->Items()->AddMenu(Masters.Goods);
  TSlipLinesTab* lines = Bind(slip.get());
  int offered = -1;
  // Counts the discounts on offer, selects the first and returns mrOk directly, without pressing a
  // button.
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    offered = ListDialog()->LBox->count();
    ListDialog()->LBox->setCurrentRow(0);
    return int(mrOk);
  }));
  lines->ButtonDiscountClick(0);
  // The list is global, so the test's discounts are taken out again before the checks.
  DiscountList->Clear();
  EXPECT_EQ(offered, 1);  // the goods-only discount is not offered on the technique side
  // 10 % of the 5,000 cut is 500 and 10 % of the 2,000 goods is 200, which leaves 1,800 on the
  // goods side.
  EXPECT_EQ(slip->Techs()->GetItem(0)->Off, Currency(500));
  EXPECT_EQ(slip->Items()->GetItem(0)->Off, Currency(200));
  EXPECT_EQ(lines->GridItem->Cells(5, 1), F("200"));
  EXPECT_EQ(lines->GridItemTotal->Cells(6, 0), F("1,800"));
}

// "全値引" of a kind discounts the lines of that kind: the amount it starts from is theirs,
// not the whole slip's.
TEST_F(SlipLinesFixture, TheBulkDiscountOfAKindStartsFromThatKindsAmount) {
  auto slip = Masters.NewSlip(Folder, Date());  // a cut of 5,000
  slip->Items()->GetItem(slip->Items()->AddMenu(Masters.Goods))->Count = 2;  // 2 x 2,000
  TSlipLinesTab* lines = Bind(slip.get());
  struct Row {
    int Kind;
    // Both rows work on the same slip, so the technique discount of 500 from the first is still
    // there in the second. The goods then start from 2 x 2,000 = 4,000 and get 400, not 10 % of
    // the whole slip.
    QString WantSource;
    Currency WantTechOff, WantItemOff;
  } rows[] = {{0, F("5,000"), Currency(500), Currency()}, {1, F("4,000"), Currency(500), Currency(400)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Kind);
    QString source;
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      // Returns the dialog that ButtonAllOffClick has just opened, so the steps work on the live
      // form.
      TOffInputDlg* dlg = OffInputDlg();
      source = dlg->LabelSource->text();
      EXPECT_TRUE(dlg->DivideTypeVisible()) << "a bulk discount in yen asks how to divide it";
      dlg->Value = Currency(10);
      QTest::mouseClick(dlg->ButtonPercent, Qt::LeftButton);  // 10 %
      return dlg->ModalResult();
    }));
    lines->ButtonAllOffClick(row.Kind);
    EXPECT_EQ(source, row.WantSource);
    EXPECT_EQ(slip->Techs()->GetDiscountTotal(), row.WantTechOff);
    EXPECT_EQ(slip->Items()->GetDiscountTotal(), row.WantItemOff);
  }
  FreeOffInputDlg();
}

TEST_F(SlipLinesFixture, TotalsByTaxTypeAndAnEmptySlip) {
  struct Row {
    int TaxType;
    QStringList Captions;
    bool TaxInBrackets;
  };
  // The total grid keeps five rows for all three tax types and blanks the captions that do not
  // apply: no tax row for 0, subtotal and tax for 1, no subtotal and a bracketed tax for 2.
  const Row rows[] = {
      {0, {U("技術売上"), U("店販売上"), U("小計"), QString(), U("合計")}, false},
      {1, {U("技術売上"), U("店販売上"), U("小計"), U("消費税"), U("合計")}, false},
      {2, {U("技術売上"), U("店販売上"), QString(), U("(消費税)"), U("合計")}, true},
  };
  for (const Row& row : rows) {
    auto slip = Masters.NewSlip(Folder, Date());
    slip->TaxType = uint8_t(row.TaxType);
    slip->TaxRate = 0.1;
    TSlipLinesTab* lines = Bind(slip.get());
    EXPECT_EQ(GridColumn(lines->GridTotal, 0), row.Captions) << "tax type " << row.TaxType;
    EXPECT_EQ(lines->GridTotal->Cells(1, 4), FormatFloat(F(",0"), slip->GetSales(3).ToExtended()))
        << "tax type " << row.TaxType;
    EXPECT_EQ(lines->GridTotal->Cells(1, 3).startsWith(U("（")), row.TaxInBrackets) << "tax type " << row.TaxType;
    // The tax-included entry is offered for tax type 1 alone.
    EXPECT_EQ(lines->ButtonTaxInput->isHidden(), row.TaxType != 1) << "tax type " << row.TaxType;
  }
  auto empty = TVesmarSlip::New();
  TSlipLinesTab* lines = Bind(empty.get());
  // Without lines a grid keeps its header and one blank row, and RowLine returns null for that
  // blank row.
  EXPECT_EQ(lines->GridTech->RowCount(), 2);
  EXPECT_EQ(lines->GridItem->RowCount(), 2);
  EXPECT_EQ(lines->RowLine(0, 1), nullptr);
  EXPECT_EQ(lines->GridTechTotal->Cells(4, 0), F("0"));
  EXPECT_EQ(lines->GridTotal->Cells(1, 4), F("0"));
}

TEST_F(SlipLinesFixture, TheTaxIncludedEntryReproducesTheTotal) {
  // Exact where a net amount gives it; a truncated tax skips some totals (12,000 at 10 %:
  // 10,909 gives 11,999 and 10,910 gives 12,001), which come out within a yen.
  struct Row {
    QString Text;
    bool Exact;
  };
  // 9,999 is reached exactly by 9,090 + 909, and 12,345 by 11,223 + 1,122. For 13,001 the nearest
  // nets are 11,819, which gives 13,000, and 11,820, which gives 13,002.
  const Row rows[] = {{F("12000"), false}, {F("9999"), true}, {U("１２３４５"), true}, {F("13,001"), false}};
  for (const Row& row : rows) {
    const QString& text = row.Text;
    auto slip = Masters.NewSlip(Folder, Date());
    slip->TaxType = 1;
    slip->TaxRate = 0.1;
    slip->Techs()->AddMenu(Masters.ColorMenu);
    slip->Items()->AddMenu(Masters.Goods);
    slip->Items()->GetItem(0)->Off = Currency(150);  // the goods keep their own discount
    TSlipLinesTab* lines = Bind(slip.get());
    ASSERT_TRUE(lines->ApplyTotalWithTax(text)) << text.toStdString();
    // Repeats the clean-up the entry needs, full-width digits to half-width and commas removed, so
    // that toInt can read the expected total.
    QString digits = ToHalfWidth(text);
    digits.remove(u',');
    const double diff = (slip->GetSales(3) - Currency(digits.toInt())).ToDouble();
    EXPECT_LE(std::abs(diff), 1.0) << text.toStdString();
    if (row.Exact) {
      EXPECT_EQ(diff, 0.0) << text.toStdString();
    }
    // The adjustment has to come from the technique lines; the goods keep the 150 they had.
    EXPECT_EQ(slip->Items()->GetItem(0)->Off, Currency(150)) << text.toStdString();
    EXPECT_EQ(lines->GridTotal->Cells(1, 4), FormatFloat(F(",0"), slip->GetSales(3).ToExtended())) << text.toStdString();
  }
  auto slip = Masters.NewSlip(Folder, Date());
  slip->TaxType = 1;
  TSlipLinesTab* lines = Bind(slip.get());
  const Currency before = slip->GetSales(3);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  // Text that is not a number is refused with a message, and the slip's total stays as it was.
  EXPECT_FALSE(lines->ApplyTotalWithTax(F("abc")));
  EXPECT_EQ(Dialogs.Last().Text, U("数字を入力してください"));
  EXPECT_EQ(slip->GetSales(3), before);
}

class SlipLinesPointFixture : public SlipLinesFixture {
 protected:
  SlipLinesPointFixture() : SlipLinesFixture(F("[CardSystem]\nEnabled=1\nSystemType=4\nRate=0.01\n")) {
    // Runs after the base class has created the folder, so the card settings are taken from this
    // INI text.
    InitCardDataSettings();
  }
  // The card settings are global, so they go back to their defaults instead of carrying over into
  // the next test.
  ~SlipLinesPointFixture() override { CardDataSettings() = TCardDataSettings(); }
};

TEST_F(SlipLinesPointFixture, TheCardRecordFollowsTheLinesAndKeepsTypedUsedPoints) {
  auto slip = Masters.NewSlip(Folder, Date());  // customer 25, one cut of 5,000
  auto earlier = TVesmarCardData::New();
  // Loads customer 25's card record first, then stores it as a history entry with a balance of 70,
  // which the editor later shows as the current points.
  ASSERT_TRUE(GetDModuleCard()->LoadCustomer(1, 25, earlier.get()));
  earlier->SlipID = 90;
  earlier->AddPoint = earlier->TotalPoint = 70;
  ASSERT_TRUE(GetDModuleCard()->AppendPointHistory(earlier.get()));
  slip->SetStatus(1);
  TSlipLinesTab* lines = Bind(slip.get());
  ASSERT_TRUE(Editor->PointPanelEnabled());
  TVesmarCardData* card = Editor->GetCardDataOfSlip();
  EXPECT_EQ(card->CurrentPoint, 70);
  // The rate is 0.01, so the 5,000 cut earns 50 points.
  EXPECT_EQ(card->AddPoint, 50);
  EXPECT_EQ(lines->LabelCurrentPoint->text(), U("70ﾎﾟｲﾝﾄ"));
  lines->VBoxUsePoint->SetValue(30);
  EXPECT_EQ(card->UsePoint, 30);
  // The 30 typed points come off the balance before the new ones are added: 70 - 30 + 50 = 90.
  EXPECT_EQ(int(lines->VBoxTotalPoint->Value()), 70 - 30 + 50);
  // Another line: the added points follow, the typed used points stay.
  lines->AddMenus(0, {Masters.ColorMenu});
  lines->RefreshLines();
  // The lines now come to 11,000, so 110 points are added. The typed 30 must not be reset by the
  // refresh, which makes the total 70 - 30 + 110 = 150.
  EXPECT_EQ(card->AddPoint, 110);
  EXPECT_EQ(card->UsePoint, 30);
  EXPECT_EQ(card->TotalPoint, 70 - 30 + 110);
}

}  // namespace
}  // namespace vesmar::test
