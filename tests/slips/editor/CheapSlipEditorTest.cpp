// The simplified slip editor on a real folder: typed cells, the totals, the choice grids and
// the settlement of an in-shop slip.
#include "../settle/SettleMasters.h"

#include "core/model/ShopClasses.h"
#include "slips/editor/FormSlip.h"
#include "slips/editor/VesmarOffInputDlg.h"
#include "slips/editor/VesmarSlipEditorCheapFm.h"
#include "slips/settle/SlipSettlement.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

#include <QLabel>
#include <QTest>

namespace vesmar::test {
namespace {

class CheapEditorChecker : public TSlipEditorHandOver {
 public:
  bool CheckSlip(TVesmarSlip*) override {
    ++Checks;
    return Pass;
  }
  bool PayNewSlip(TVesmarSlip*) override { return true; }
  bool Pass = true;
  int Checks = 0;
};

struct CheapEditorWorld {
  CheapEditorWorld() : Masters(Folder) {
    Editor = CheapSlipEditor();
    Editor->SetHandOver(&Checker);
  }
  ~CheapEditorWorld() { FreeCheapSlipEditor(); }
  TSlipStorageFolder Folder;
  SettleMasters Masters;
  TScriptedDialogs Dialogs;
  CheapEditorChecker Checker;
  TCheapSlipEditor* Editor = nullptr;
};

TEST(CheapSlipEditorCells, TypedAmountsAreWholeYenAndOtherTextIsIgnored) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  slip->Items()->AddMenu(w.Masters.Goods);
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  TVesmarSlipItem* cut = slip->Techs()->GetItem(0);
  TVesmarSlipItem* goods = slip->Items()->GetItem(0);
  struct Row {
    int Kind, Col;
    QString Text;
    TVesmarSlipItem* Line;
    Currency Price, Off;
    int Count;
  };
  const Row rows[] = {
      {0, 2, F("1,200"), cut, Currency(1200), Currency(), 1},
      {0, 2, F("12x"), cut, Currency(1200), Currency(), 1},
      {0, 3, F("200"), cut, Currency(1200), Currency(200), 1},
      {1, 3, F("3"), goods, Currency(2000), Currency(), 3},
      {1, 3, F("100"), goods, Currency(2000), Currency(), 3},
      {1, 5, F("1,000"), goods, Currency(2000), Currency(1000), 3},
  };
  for (const Row& row : rows) {
    w.Editor->SetLineCell(row.Kind, row.Col, 1, row.Text);
    EXPECT_EQ(row.Line->Price, row.Price) << row.Text.toStdString();
    EXPECT_EQ(row.Line->Off, row.Off) << row.Text.toStdString();
    EXPECT_EQ(row.Line->Count, row.Count) << row.Text.toStdString();
  }
  EXPECT_EQ(w.Editor->GridTech->Cells(2, 1), F("1,200"));
  EXPECT_EQ(w.Editor->GridTech->Cells(4, 1), F("1,000"));
  EXPECT_EQ(w.Editor->GridItem->Cells(4, 1), F("6,000"));
  EXPECT_EQ(w.Editor->GridItem->Cells(6, 1), F("5,000"));
  EXPECT_EQ(w.Editor->GridItemTotal->Cells(3, 0), F("3"));
  EXPECT_EQ(w.Editor->GridTechTotal->Cells(4, 0), F("1,000"));
}

// "全値引" of the technique part starts from the technique lines' amount and leaves the goods.
TEST(CheapSlipEditorCells, TheBulkDiscountStartsFromTheTechniqueAmount) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());  // a cut of 5,000
  slip->Items()->GetItem(slip->Items()->AddMenu(w.Masters.Goods))->Count = 2;
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  QString source;
  w.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    TOffInputDlg* dlg = OffInputDlg();
    source = dlg->LabelSource->text();
    EXPECT_TRUE(dlg->DivideTypeVisible()) << "a bulk discount in yen asks how to divide it";
    dlg->Value = Currency(10);
    QTest::mouseClick(dlg->ButtonPercent, Qt::LeftButton);
    return dlg->ModalResult();
  }));
  w.Editor->ButtonAllOffClick();
  EXPECT_EQ(source, F("5,000"));
  EXPECT_EQ(slip->Techs()->GetDiscountTotal(), Currency(500));
  EXPECT_EQ(slip->Items()->GetDiscountTotal(), Currency());
  FreeOffInputDlg();
}

TEST(CheapSlipEditorTotals, TaxRowsByTaxTypeAndTheChange) {
  CheapEditorWorld w;
  struct Row {
    int TaxType;
    const char* Row2;
    const char* Row3;
  };
  const Row rows[] = {{1, "小計", "消費税"}, {2, "", "(消費税)"}, {0, "小計", ""}};
  for (const Row& row : rows) {
    auto slip = w.Masters.NewSlip(w.Folder, Date());
    slip->TaxType = uint8_t(row.TaxType);
    slip->TaxRate = 0.1;
    w.Editor->PrepareLayout();
    w.Editor->SetSlip(slip.get());
    EXPECT_EQ(w.Editor->GridTotal->Cells(0, 2), QString::fromUtf8(row.Row2)) << row.TaxType;
    EXPECT_EQ(w.Editor->GridTotal->Cells(0, 3), QString::fromUtf8(row.Row3)) << row.TaxType;
    EXPECT_EQ(w.Editor->GridTotal->Cells(0, 4), U("合計")) << row.TaxType;
    if (row.TaxType == 2) { EXPECT_TRUE(w.Editor->GridTotal->Cells(1, 3).startsWith(U("（"))) << row.TaxType; }
    // Received money below the total leaves the change empty; enough shows it.
    w.Editor->EBoxReceived->setText(F("1000"));
    w.Editor->EBoxReceivedChange();
    EXPECT_TRUE(w.Editor->LabelChange->text().isEmpty()) << row.TaxType;
    w.Editor->EBoxReceived->setText(F("10,000"));
    w.Editor->EBoxReceivedChange();
    EXPECT_EQ(slip->ReceivedMoney, Currency(10000));
    EXPECT_FALSE(w.Editor->LabelChange->text().isEmpty()) << row.TaxType;
  }
  // A slip without lines shows one empty row in each grid.
  auto empty = w.Masters.NewSlip(w.Folder, Date());
  empty->Techs()->Clear();
  w.Editor->SetSlip(empty.get());
  EXPECT_EQ(w.Editor->GridTech->RowCount(), 2);
  EXPECT_EQ(w.Editor->GridItem->RowCount(), 2);
  EXPECT_EQ(w.Editor->RowLine(0, 1), nullptr);
}

TEST(CheapSlipEditorChoices, CellsSetTheAttributesAndTheStaff) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  slip->VisitTypes()->GetItem(0)->SetStaff(nullptr);
  ASSERT_EQ(CurrentShop, w.Masters.Shop);
  CurrentShop->ActiveStaffList()->AddItem(w.Masters.Hanako, false);
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  TStringGrid* g = w.Editor->GridChoice;
  int sexRow = -1;
  for (int r = 0; r < g->RowCount(); ++r)
    if (g->Cells(0, r).startsWith(U("性"))) sexRow = r;
  ASSERT_GE(sexRow, 0);
  EXPECT_EQ(g->Cells(2, sexRow), U("女"));
  w.Editor->ChoiceCellClick(g, 2, sexRow);
  EXPECT_EQ(slip->Customer()->Sexuality, 1);
  EXPECT_TRUE(w.Editor->IsChosenCell(g, 2, sexRow));
  EXPECT_FALSE(w.Editor->IsChosenCell(g, 1, sexRow));

  TStringGrid* staff = w.Editor->GridStaff;
  EXPECT_EQ(staff->Cells(1, 0), U("山田 花子"));
  w.Editor->CBoxNamed->setChecked(true);
  w.Editor->ChoiceCellClick(staff, 1, 0);
  TVesmarSlipVisitType* vt = slip->GetFirstEnabledVisitType();
  EXPECT_EQ(vt->Staff, w.Masters.Hanako);
  EXPECT_EQ(vt->NamedStaff, w.Masters.Hanako);
  EXPECT_TRUE(w.Editor->CBoxNamed->isChecked());
}

TEST(CheapSlipEditorCustomer, AnIDTheShopDoesNotHoldIsRefused) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  w.Editor->PrepareLayout();
  w.Editor->SetSlip(slip.get());
  w.Dialogs.Push(TDialogAnswer::Message(mrOk));
  w.Editor->EBoxCustomerID->setText(F("404"));
  w.Editor->EBoxCustomerIDEnter();
  EXPECT_EQ(slip->Customer()->ID(), 25);
  EXPECT_EQ(w.Editor->EBoxCustomerID->text(), F("25"));
  EXPECT_EQ(w.Dialogs.Pending(), 0);
}

TEST(CheapSlipEditorSettle, ARefusalKeepsTheWindowOpenAndAnInShopSlipSettlesInOneStep) {
  CheapEditorWorld w;
  auto slip = w.Masters.NewSlip(w.Folder, Date());
  slip->SetStatus(1);
  TDModuleSlip* dm = GetDModuleSlip();
  const int inShopID = dm->SaveSlip(slip.get(), true);
  ASSERT_GT(inShopID, 0);

  w.Checker.Pass = false;
  w.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& ed = static_cast<TCheapSlipEditor&>(form);
    QTest::mouseClick(ed.ButtonOK, Qt::LeftButton);
    EXPECT_EQ(ed.ModalResult(), int(mrNone)) << "the checker stopped the settlement";
    EXPECT_EQ(slip->ID(), inShopID);
    w.Checker.Pass = true;
    QTest::mouseClick(ed.ButtonOK, Qt::LeftButton);
    return ed.ModalResult();
  }));
  ASSERT_TRUE(w.Editor->Execute(slip.get()));
  EXPECT_EQ(w.Checker.Checks, 2);
  EXPECT_EQ(slip->ID(), -1);
  EXPECT_EQ(w.Editor->InShopSlipID(), inShopID);
  // The editor has deleted nothing: the visit is still in the shop until the settlement.
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM _Slip WHERE SlipID=?"), {inShopID}).toInt(), 1);

  const TSettleResult settled = SettleInShopSlip(slip.get(), nullptr, w.Editor->InShopSlipID());
  ASSERT_TRUE(settled.Ok()) << settled.Error.toStdString();
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM _Slip WHERE SlipID=?"), {inShopID}).toInt(), 0);
  EXPECT_EQ(w.Folder.Value(F("SELECT COUNT(*) FROM Slip WHERE SlipID=?"), {settled.SettledID}).toInt(), 1);
}

}  // namespace
}  // namespace vesmar::test
