// The stock pages on a real data folder and the offscreen platform: the bulk stock entry
// (kinds, moves between shops, switched-off sides, the phrases), the one-movement editor and
// the stock history (empty period, the day once, the category filter, the correction of an
// order-receipt row, sorting), dialogs answered through the scripted service.
#include "goods/GoodsPagesFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "goods/orders/VesmarMakeOrderDlg.h"
#include "goods/stock/VesmarSimpleStockEditorFm.h"
#include "goods/stock/VesmarStockEditorFm.h"
#include "goods/stock/VesmarStockListFm.h"
#include "goods/stock/VesmarStockListPrintFm.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/XvSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

namespace vesmar::test {
namespace {

const TDateTime StockDay = EncodeDate(2024, 5, 10);

// The grid row of an item in the editor's grid (-1 when it is not shown).
int StockEditorRow(TStockEditor& d, int item) {
  for (int r = 1; r < d.GridItem->RowCount(); ++r)
    if (d.RowItem(r) && d.RowItem(r)->ID() == item) return r;
  return -1;
}

// Types a count for an item on whichever category tab shows it.
void StockEditorType(TStockEditor& d, int item, bool in, const QString& text) {
  for (int tab = 0; tab < d.TabsCategory->count(); ++tab) {
    d.TabsCategory->setCurrentIndex(tab);
    const int row = StockEditorRow(d, item);
    if (row < 0) continue;
    d.GridItemSetEditText(in ? d.InCol() : d.OutCol(), row, text);
    return;
  }
  ADD_FAILURE() << "item " << item << " not shown";
}

void StockEditorChoose(QComboBox* combo, int kind) {
  combo->setCurrentIndex(combo->findData(kind));
}

int StockEditorClickOK(TStockEditor& d) {
  d.ButtonOK->Click();
  if (d.ModalResult() == mrOk) return mrOk;
  d.ButtonCancel->Click();
  return mrNone;  // stayed open: closed with Cancel here
}

class StockEntryTest : public ::testing::Test {
 protected:
  StockEntryTest() {
    TStockEditor* d = StockEditor();
    d->Date = StockDay;
    d->SetViewType(0);
  }
  // Runs the mode with the drive, then the caller's save as the pages make it.
  bool Run(int mode, std::function<int(TStockEditor&)> drive) {
    f.Dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& form) { return drive(static_cast<TStockEditor&>(form)); }));
    TStockEditor* d = StockEditor();
    const bool ok = mode == 0 ? d->ExecuteIn() : (mode == 1 ? d->ExecuteOut() : d->ExecuteInOut());
    if (ok) GetDModuleItems()->SaveStockMovements(d->Movements());
    return ok;
  }
  TGoodsPagesFolder f;
};

// ExecuteIn: one in row per item with a count, the in kind chosen, out kind 0; the stock
// shown is the stock on the dialog's date.
TEST_F(StockEntryTest, StockInWritesOneRowPerCountedItem) {
  f.Row(1, 1, 1, StockDay - 2, 7, 0);
  f.Row(1, 2, 1, StockDay + 1, 5, 0);  // after the date: not in the stock shown
  ASSERT_TRUE(Run(0, [](TStockEditor& d) {
    EXPECT_TRUE(d.GroupInputType->isHidden());
    EXPECT_EQ(d.GridItem->ColWidths(d.OutCol()), -1) << "the out column is hidden";
    const int row = StockEditorRow(d, 1);
    EXPECT_EQ(d.GridItem->Cells(3, row), F("7"));
    EXPECT_EQ(d.GridItem->Cells(3, StockEditorRow(d, 2)), F("0")) << "an item without rows has stock 0";
    StockEditorChoose(d.ComboInKind, 2);
    d.ComboInKindChange();
    StockEditorType(d, 3, true, F("2"));
    StockEditorType(d, 1, true, F("4"));
    d.GridItemSelectCell(d.InCol(), row);
    EXPECT_EQ(d.GridItem->Cells(6, row), F("11")) << "在庫数 follows the count";
    return StockEditorClickOK(d);
  }));
  EXPECT_EQ(f.StockRows(), QStringList({F("1:7/0:0/1:-:"), F("1:5/0:0/1:-:"), F("1:4/0:2/0:-:"), F("3:2/0:2/0:-:")}));
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE \"Date\" = ? AND InKind = 2"), {StockDay}).toInt(), 2);
}

// In and out with counts typed on a side that is then switched off: Yes clears them, No
// keeps them, Cancel goes back to the grid; one unit typed is asked for too. With both sides
// off OK cannot be pressed.
TEST_F(StockEntryTest, CountsOfASideSwitchedOffAreAskedFor) {
  struct TCase {
    bool InSide;
    const char* Typed;
    int Answer;
    bool Closed;
    int Count;
  };
  const TCase cases[] = {{true, "1", mrYes, true, 0},   {true, "3", mrNo, true, 3},  {true, "3", mrCancel, false, 3},
                         {false, "2", mrYes, true, 0}, {false, "2", mrNo, true, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.InSide ? "in " : "out ") << c.Typed << " answer " << c.Answer);
    int count = -1, other = -1;
    bool closed = false;
    f.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
      auto& d = static_cast<TStockEditor&>(form);
      EXPECT_FALSE(d.GroupInputType->isHidden());
      StockEditorType(d, 1, true, c.InSide ? QString::fromLatin1(c.Typed) : F("3"));
      StockEditorType(d, 2, false, c.InSide ? F("1") : QString::fromLatin1(c.Typed));
      (c.InSide ? d.CBoxIn : d.CBoxOut)->click();
      EXPECT_TRUE((c.InSide ? d.GroupInKind : d.GroupOutKind)->isHidden());
      EXPECT_EQ(d.GridItem->ColWidths(c.InSide ? d.InCol() : d.OutCol()), -1);
      d.ButtonOK->Click();
      closed = d.ModalResult() == mrOk;
      count = c.InSide ? FOUND(d.Movements()->FindByID(1))->InCount : FOUND(d.Movements()->FindByID(2))->OutCount;
      other = c.InSide ? FOUND(d.Movements()->FindByID(2))->OutCount : FOUND(d.Movements()->FindByID(1))->InCount;
      if (!closed) d.ButtonCancel->Click();
      return d.ModalResult();
    }));
    f.Dialogs.Push(TDialogAnswer::Message(c.Answer));
    EXPECT_EQ(StockEditor()->ExecuteInOut(), c.Closed);
    EXPECT_EQ(closed, c.Closed);
    EXPECT_EQ(count, c.Count);
    EXPECT_EQ(other, c.InSide ? 1 : 3) << "the side still on keeps its counts";
    EXPECT_EQ(f.Dialogs.Pending(), 0) << "the question was asked";
    EXPECT_EQ(f.Dialogs.Last().Type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(f.Dialogs.Last().Text.startsWith(c.InSide ? U("入庫処理が不可ですか、入庫数が入力されています。")
                                                          : U("出庫処理が不可ですか、出庫数が入力されています。")));
  }
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TStockEditor&>(form);
    d.CBoxIn->click();
    d.CBoxOut->click();
    EXPECT_FALSE(d.ButtonOK->isEnabled());
    d.CBoxOut->click();
    EXPECT_TRUE(d.ButtonOK->isEnabled());
    return int(mrCancel);
  }));
  EXPECT_FALSE(StockEditor()->ExecuteInOut());
}

// A move from shop B gives RefShopID B and "<B>から移動"; with a move to B as well, the out
// side is applied last and wins.
TEST_F(StockEntryTest, MovesBetweenShopsNameTheOtherShop) {
  ASSERT_TRUE(Run(2, [](TStockEditor& d) {
    StockEditorChoose(d.ComboInKind, 1);
    d.ComboInKindChange();
    EXPECT_FALSE(d.ComboInParam->isHidden());
    EXPECT_EQ(d.ComboInParam->count(), 1) << "the other shops only";
    EXPECT_EQ(d.ComboInParam->currentText(), U("青山店"));
    StockEditorType(d, 1, true, F("2"));
    return StockEditorClickOK(d);
  }));
  ASSERT_TRUE(Run(2, [](TStockEditor& d) {
    StockEditorChoose(d.ComboInKind, 1);
    d.ComboInKindChange();
    StockEditorChoose(d.ComboOutKind, 4);
    d.ComboOutKindChange();
    StockEditorType(d, 2, true, F("1"));
    StockEditorType(d, 3, false, F("5"));
    return StockEditorClickOK(d);
  }));
  EXPECT_EQ(f.StockRows(), QStringList({U("1:2/0:1/0:2:青山店から移動"), U("2:1/0:1/4:2:青山店へ移動"),
                                        U("3:0/5:1/4:2:青山店へ移動")}));
}

// A phrase typed under その他 is offered again the next time, after OK and after Cancel, and
// stands in FixedWord.ini.
TEST_F(StockEntryTest, PhrasesTypedUnderOtherAreKept) {
  for (const auto& [phrase, ok] : {std::pair{U("棚卸し調整"), true}, std::pair{U("破損"), false}}) {
    Run(1, [phrase = phrase, ok = ok](TStockEditor& d) {
      StockEditorChoose(d.ComboOutKind, 5);
      d.ComboOutKindChange();
      EXPECT_TRUE(d.ComboOutParam->isEditable());
      d.ComboOutParam->setEditText(phrase);
      StockEditorType(d, 1, false, F("1"));
      if (ok) return StockEditorClickOK(d);
      d.ButtonCancel->Click();
      return d.ModalResult();
    });
  }
  QStringList offered;
  f.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& d = static_cast<TStockEditor&>(form);
    StockEditorChoose(d.ComboOutKind, 5);
    d.ComboOutKindChange();
    for (int i = 0; i < d.ComboOutParam->count(); ++i) offered << d.ComboOutParam->itemText(i);
    return int(mrCancel);
  }));
  StockEditor()->ExecuteOut();
  EXPECT_EQ(offered, QStringList({U("棚卸し調整"), U("破損")}));
  TStringList words;
  TFixedWordGallery(f.Path() + F("/FixedWord.ini")).LoadWords(F("StockOutKind_Else"), words);
  EXPECT_EQ(words.Count(), 2);
  EXPECT_EQ(f.StockRows(), QStringList({U("1:0/1:0/5:-:棚卸し調整")}));
}

// By supplier: the suppliers with items in use, each category's name on its first row.
TEST_F(StockEntryTest, TheSupplierViewGroupsTheItemsUnderTheirCategories) {
  StockEditor()->SetViewType(1);
  ASSERT_TRUE(Run(0, [](TStockEditor& d) {
    EXPECT_EQ(d.TabsMain->count(), 2);
    EXPECT_EQ(d.TabsMain->tabText(0), U("美容商事"));
    EXPECT_TRUE(d.TabsCategory->isHidden());
    EXPECT_EQ(d.GridItem->Cells(1, 1), U("シャンプー"));
    EXPECT_EQ(d.GridItem->Cells(1, 2), QString());
    EXPECT_EQ(d.GridItem->Cells(2, 2), F("2"));
    EXPECT_EQ(d.InCol(), 5);
    d.TabsMain->setCurrentIndex(1);
    EXPECT_EQ(d.GridItem->Cells(1, 1), U("トリートメント"));
    EXPECT_EQ(d.GridItem->Cells(3, 1), U("商品3"));
    d.GridItemSetEditText(d.InCol(), 1, F("7"));
    return StockEditorClickOK(d);
  }));
  StockEditor()->SetViewType(0);
  EXPECT_EQ(f.StockRows(), QStringList({F("3:7/0:0/0:-:")}));
}

// Text that is no whole number of 0 or more leaves the count.
TEST_F(StockEntryTest, OnlyWholeNumbersChangeACount) {
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TStockEditor&>(form);
    for (const char* text : {"6", "-1", "abc", "", "2.5"}) StockEditorType(d, 1, true, QString::fromLatin1(text));
    EXPECT_EQ(FOUND(d.Movements()->FindByID(1))->InCount, 6);
    EXPECT_FALSE(d.GridItemSelectCell(3, StockEditorRow(d, 1))) << "only the entry columns can be selected";
    return int(mrCancel);
  }));
  StockEditor()->ExecuteInOut();
}

// ---------------------------------------------------------------- the one-movement editor

class SimpleStockEditorTest : public ::testing::Test {
 protected:
  TGoodsPagesFolder f;
};

// A move from a shop disabled since: no shop chosen, OK gives RefShopID -1 and an empty memo,
// and the store keeps the row's shop.
TEST_F(SimpleStockEditorTest, AShopDisabledSinceShowsNoneAndTheRowKeepsIt) {
  f.Shop(2)->SetEnabled(false);
  f.Session().ExecNative(F("INSERT INTO Stock (ShopID, StockID, ItemID, Status, \"Date\", InCount, OutCount, InKind, "
                           "OutKind, RefShopID, Memo, UnitMoney) VALUES (1, 1, 1, 0, ?, 4, 0, 1, 0, 2, ?, 100)"),
                         {StockDay, U("青山店から移動")});
  TVesmarStockHistoryList list;
  GetDModuleItems()->LoadStockHistoryByDate(1, &list, StockDay, StockDay);
  ASSERT_EQ(list.Count(), 1);
  TVesmarStockHistory* m = list[0];
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TFormSimpleStockEditor&>(form);
    EXPECT_EQ(d.EBoxItemName->text(), U("商品1"));
    EXPECT_EQ(d.ComboInParam->count(), 0) << "the enabled other shops";
    EXPECT_EQ(d.ComboInParam->currentIndex(), -1);
    EXPECT_TRUE(d.EBoxMemo->text().isEmpty());
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  ASSERT_TRUE(SimpleStockEditor()->Execute(m));
  EXPECT_EQ(m->RefShopID, -1);
  EXPECT_TRUE(m->Memo.isEmpty());
  GetDModuleItems()->SaveStockHistory(m);
  EXPECT_EQ(f.StockRows(), QStringList({F("1:4/0:1/0:2:")}));
}

// The exclusion greys the money and shows 0 at the next change; unticked, the next change
// shows count x unit price again; Cancel leaves the movement.
TEST_F(SimpleStockEditorTest, TheMoneyExclusionGreysAndZeroesTheMoney) {
  auto m = TVesmarStockHistory::New();
  m->SetID(2);
  m->SetItem(f.Item(2));  // 250 a unit
  m->InCount = 2;
  m->InKind = 0;
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TFormSimpleStockEditor&>(form);
    EXPECT_EQ(d.LabelTotalIn->text(), U("金額小計：500"));
    EXPECT_TRUE(d.GroupInKind->isEnabled());
    EXPECT_FALSE(d.GroupOutKind->isEnabled());
    d.CBoxIgnoreTotal->click();
    EXPECT_FALSE(d.LabelTotalIn->isEnabled());
    EXPECT_EQ(d.LabelTotalIn->text(), U("金額小計：500")) << "not computed again at the tick";
    d.SBoxIn->setValue(3);
    EXPECT_EQ(d.LabelTotalIn->text(), U("金額小計：0"));
    d.CBoxIgnoreTotal->click();
    d.SBoxIn->setValue(4);
    EXPECT_EQ(d.LabelTotalIn->text(), U("金額小計：1,000"));
    d.SBoxIn->setValue(0);
    EXPECT_FALSE(d.GroupInKind->isEnabled()) << "no count in: the in kind waits";
    d.ButtonCancel->Click();
    return d.ModalResult();
  }));
  EXPECT_FALSE(SimpleStockEditor()->Execute(m.get()));
  EXPECT_EQ(m->InCount, 2);
  EXPECT_FALSE(m->IgnoreTotal());
}

// A move to another shop: the kinds as stored are chosen, the memo is made again from the
// shop chosen, and one unit out is enough to choose the out kind. Without a movement nothing
// opens.
TEST_F(SimpleStockEditorTest, AMoveToAnotherShopIsNamedAfterIt) {
  EXPECT_FALSE(SimpleStockEditor()->Execute(nullptr));
  auto m = TVesmarStockHistory::New();
  m->SetID(1);
  m->SetItem(f.Item(1));
  m->OutCount = 1;
  m->InKind = 2;
  m->OutKind = 4;
  m->RefShopID = 2;
  m->Memo = U("古いメモ");
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TFormSimpleStockEditor&>(form);
    EXPECT_EQ(d.ComboInKind->count(), 4);
    EXPECT_EQ(d.ComboInKind->currentText(), U("返品"));
    EXPECT_EQ(d.ComboOutKind->count(), 5) << "no 販売";
    EXPECT_EQ(d.ComboOutParam->currentText(), U("青山店"));
    EXPECT_TRUE(d.EBoxMemo->text().isEmpty()) << "made again from the shop";
    EXPECT_TRUE(d.GroupOutKind->isEnabled()) << "one unit out";
    EXPECT_FALSE(d.GroupInKind->isEnabled());
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  ASSERT_TRUE(SimpleStockEditor()->Execute(m.get()));
  EXPECT_EQ(m->InKind, 2);
  EXPECT_EQ(m->OutKind, 4);
  EXPECT_EQ(m->RefShopID, 2);
  EXPECT_EQ(m->Memo, U("青山店へ移動"));
}

// ---------------------------------------------------------------- the stock history

class StockHistoryTest : public ::testing::Test {
 protected:
  StockHistoryTest() : clock(StockDay + 0.5) {
    page = CreateChildPage<TFormStockList>();
    page->RefreshPage();
  }
  ~StockHistoryTest() override { delete page; }
  QStringList Column(int col) const {
    QStringList texts;
    for (int r = 1; r < page->GridData->RowCount(); ++r) texts << page->ShownText(col, r);
    return texts;
  }
  // An order of items 1 (3) and 2 (2) of supplier 4, received.
  int ReceivedOrder() {
    const int id = f.StoreOrder(4, {{1, 3}, {2, 2}}, StockDay - 3);
    auto order = TOrder::New();
    EXPECT_TRUE(GetDModuleItems()->LoadOrder(1, id, order.get()));
    EXPECT_TRUE(GetDModuleItems()->ReceiveOrder(order.get()));
    return id;
  }
  // Yes to editing the row's order, then item 1 counted 6 in the make-order dialog and OK.
  void AnswerOrderCorrection() {
    f.Dialogs.Push(TDialogAnswer::Message(mrYes));
    f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
      auto& d = static_cast<TMakeOrderDlg&>(form);
      for (int r = 1; r < d.GridItem->RowCount(); ++r)
        if (d.RowItem(r) && d.RowItem(r)->ID() == 1) d.GridItemSetEditText(TMakeOrderDlg::CountCol, r, F("6"));
      d.ButtonOK->Click();
      return d.ModalResult();
    }));
  }
  TGoodsPagesFolder f;
  FixedClock clock;
  TFormStockList* page = nullptr;
};

TEST_F(StockHistoryTest, AnEmptyPeriodShowsOneEmptyRow) {
  EXPECT_EQ(page->GridData->RowCount(), 2);
  EXPECT_EQ(page->RowMovement(1), nullptr);
  EXPECT_TRUE(page->Title().startsWith(U("入出庫履歴  2024"))) << page->Title().toStdString();
  EXPECT_TRUE(page->Title().endsWith(U("の銀座店")));
}

// Rows in date and number order, a day shown once, both kinds of a row that moves both ways,
// and the category filter.
TEST_F(StockHistoryTest, RowsTheDayOnceAndTheCategoryFilter) {
  f.Row(1, 1, 3, StockDay, 4, 0, false, QVariant(), 0);
  f.Row(1, 2, 1, StockDay - 1, 2, 1, false, QVariant(), 2, 0);
  f.Row(1, 3, 2, StockDay, 0, 1, false, QVariant(), 0, 3);
  f.Row(2, 1, 1, StockDay, 9, 0);  // another shop
  page->RunLoadData();
  EXPECT_EQ(Column(1), QStringList({F("1"), F("3"), F("2")}));
  EXPECT_EQ(Column(0), QStringList({U("2024年5月9日(木)"), U("2024年5月10日(金)"), QString()}));
  EXPECT_EQ(page->GridData->Cells(5, 1), U("返品"));
  EXPECT_EQ(page->GridData->Cells(7, 1), U("店で使用"));
  EXPECT_EQ(page->GridData->Cells(6, 2), QString()) << "no out count, no out kind";
  EXPECT_EQ(page->GridData->Cells(2, 2), U("トリートメント"));
  page->ComboCategory->setCurrentIndex(page->ComboCategory->findText(U("シャンプー")));
  page->RunLoadData();
  EXPECT_EQ(Column(1), QStringList({F("1"), F("2")}));
  page->ComboCategory->setCurrentIndex(0);
  page->RunLoadData();
  EXPECT_EQ(page->GridData->RowCount(), 4);
}

// A click on 入庫 sorts the rows by the in count; a new period shows the date order again with
// the heading still marked.
TEST_F(StockHistoryTest, SortingByAHeadingAndTheOrderAfterAReload) {
  f.Row(1, 1, 1, StockDay - 2, 5, 0);
  f.Row(1, 2, 2, StockDay - 1, 1, 0);
  f.Row(1, 3, 3, StockDay, 3, 0);
  page->RunLoadData();
  page->resize(1200, 700);
  page->show();
  QTest::mouseClick(page->GridData->viewport(), Qt::LeftButton, {}, page->GridData->CellRect(4, 0).center());
  EXPECT_EQ(Column(1), QStringList({F("2"), F("3"), F("1")}));
  EXPECT_EQ(StockListSortColumn, 4);
  // A click on a data cell selects its row and sorts nothing.
  QTest::mouseClick(page->GridData->viewport(), Qt::LeftButton, {}, page->GridData->CellRect(4, 3).center());
  EXPECT_EQ(page->GridData->Row(), 3);
  EXPECT_EQ(Column(1), QStringList({F("2"), F("3"), F("1")}));
  page->hide();
  page->SetTerm(EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 20));
  EXPECT_EQ(Column(1), QStringList({F("1"), F("2"), F("3")}));
  EXPECT_EQ(page->GridData->Row(), 1) << "a reload selects the first row";
  EXPECT_EQ(StockListSortColumn, 4);
  page->SortRows(0);
}

// Correcting a row of an order's receipt: the order opens in the make-order dialog and, on
// OK, that order's in rows are replaced by rows of the new counts; other rows stay.
TEST_F(StockHistoryTest, AnOrderReceiptRowIsCorrectedThroughItsOrder) {
  const int id = ReceivedOrder();
  f.Row(1, 10, 3, StockDay, 1, 0);
  page->RunLoadData();
  ASSERT_TRUE(page->RowMovement(1) && page->RowMovement(1)->OrderID == id);
  page->GridData->SetRow(1);
  AnswerOrderCorrection();
  page->ButtonEditStockClick();
  EXPECT_TRUE(f.Dialogs.Log()[0].Text.contains(U("No.%1 の注文書を編集しますか？").arg(id)));
  EXPECT_EQ(f.Dialogs.Log()[0].Type, TMsgDlgType::mtInformation);
  const QString memo = U("No.%1 美容商事 への注文書からの入庫").arg(id);
  EXPECT_EQ(f.StockRows(), QStringList({F("3:1/0:0/1:-:"), F("1:6/0:0/0:-:") + memo, F("2:2/0:0/0:-:") + memo}));
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = ? AND SupplierID = 4"), {id}).toInt(), 2);
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = ?"), {id}).toInt(), 1)
      << "still received";
  EXPECT_TRUE(StockChanged);
}

// A correction whose order cannot be stored leaves the receipt's rows as they were.
TEST_F(StockHistoryTest, AFailedOrderCorrectionKeepsTheRows) {
  const int id = ReceivedOrder();
  const QStringList before = f.StockRows();
  f.Session().ExecNative(F("CREATE TRIGGER goods_refuse BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(f.Session().TableIdent(F("Order.db"))));
  page->RunLoadData();
  page->GridData->SetRow(1);
  AnswerOrderCorrection();
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonEditStockClick();
  EXPECT_EQ(f.Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_FALSE(f.Dialogs.Last().Text.contains(F("refused")));
  EXPECT_EQ(f.StockRows(), before);
  EXPECT_EQ(f.Value(F("SELECT OrderCount FROM Order_I WHERE OrderID = ? AND ItemID = 1"), {id}).toInt(), 3);
}

// Another PC cancels the receipt while this one corrects it in the make-order dialog: the
// correction is refused with the order list's message and makes no receipt rows again.
TEST_F(StockHistoryTest, AReceiptCancelledElsewhereMeanwhileIsNotWrittenAgain) {
  const int id = ReceivedOrder();
  page->RunLoadData();
  page->GridData->SetRow(1);
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  f.Dialogs.Push(TDialogAnswer::FormDriven([id](QDialog& form) {
    auto other = TOrder::New();
    EXPECT_TRUE(GetDModuleItems()->LoadOrder(1, id, other.get()));
    EXPECT_TRUE(GetDModuleItems()->CancelOrderReceipt(other.get()));
    auto& d = static_cast<TMakeOrderDlg&>(form);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonEditStockClick();
  EXPECT_EQ(f.Dialogs.Last().Text, U("この注文書の商品はまだ入庫していません"));
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = ?"), {id}).toInt(), 0);
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = ?"), {id}).toInt(), 0);
}

// Printed, the history keeps the grid's rows with the day once; the title and output day.
TEST_F(StockHistoryTest, ThePrintReadsBackFromPdf) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  for (int i = 1; i <= 52; ++i) f.Row(1, i, 1 + i % 3, StockDay - (i % 2), i, 0);
  page->RunLoadData();
  TempFolder tmp;
  const QString pdf = tmp.File(F("history.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  TFormStockListPrint report(&printer);
  report.Init();
  report.SetGrid(page->GridData);
  report.Print();
  const QString info = QString::fromUtf8(RunProgram(F("pdfinfo"), {pdf}).Out);
  EXPECT_TRUE(info.contains(QRegularExpression(F("Pages:\\s+2")))) << info.toStdString();
  const QString text = QString::fromUtf8(RunProgram(F("pdftotext"), {F("-layout"), pdf, F("-")}).Out);
  EXPECT_TRUE(text.contains(U("商品入出庫履歴")));
  EXPECT_TRUE(text.contains(U("2024年5月10日（金）出力")));
  EXPECT_EQ(text.count(U("2024年5月9日(木)")), 1) << "the day once";
  EXPECT_TRUE(text.contains(GoodsPageFoot(1)) && text.contains(GoodsPageFoot(2)));
}

}  // namespace
}  // namespace vesmar::test
