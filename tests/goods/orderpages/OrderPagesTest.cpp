// The order pages on a real data folder and the offscreen platform: the make-order dialog
// (which items show, what a typed count does, a supplier change, tax-included totals, Cancel),
// the order print read back from PDF, and the order list (empty month, tax-included totals,
// receipt and its cancellation in one transaction, deletion, the mail column and viewer, the
// year choice).
#include "goods/GoodsPagesFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "goods/orders/VesmarMakeOrderDlg.h"
#include "goods/orders/VesmarOrderListFm.h"
#include "goods/orders/VesmarOrderPrintFm.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/JrelStringGrid.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <functional>

namespace vesmar::test {
namespace {

const TDateTime OrderDay = EncodeDate(2024, 5, 10);

int MakeOrderRow(TMakeOrderDlg& d, int item) {
  for (int r = 1; r < d.GridItem->RowCount(); ++r)
    if (d.RowItem(r) && d.RowItem(r)->ID() == item) return r;
  return -1;
}

QList<int> MakeOrderShown(TMakeOrderDlg& d) {
  QList<int> ids;
  for (int r = 1; r < d.GridItem->RowCount(); ++r)
    if (d.RowItem(r)) ids << d.RowItem(r)->ID();
  return ids;
}

// "item x count" of every line.
QStringList MakeOrderLines(const TOrder* order) {
  QStringList lines;
  for (TOrderItem* line : *order->Items()) lines << QStringLiteral("%1x%2").arg(line->ID()).arg(line->OrderCount);
  return lines;
}

class MakeOrderTest : public ::testing::Test {
 protected:
  explicit MakeOrderTest(const std::function<void(const TMasterFolder&)>& more = {})
      : folder(std::make_unique<TGoodsPagesFolder>(QString(), more)), f(*folder), clock(OrderDay + 0.5) {}
  // An order for supplier 4 with item 2 counted 3.
  std::unique_ptr<TOrder> OrderWithLine() {
    auto order = TOrder::NewForSupplier(f.Supplier(4));
    auto line = TOrderItem::NewFromItem(f.Item(2));
    line->OrderCount = 3;
    order->Items()->AddLine(std::move(line));
    return order;
  }
  bool Run(TOrder* order, std::function<int(TMakeOrderDlg&)> drive) {
    f.Dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& form) { return drive(static_cast<TMakeOrderDlg&>(form)); }));
    return GetMakeOrderDlg()->Execute(order);
  }
  std::unique_ptr<TGoodsPagesFolder> folder;
  TGoodsPagesFolder& f;
  FixedClock clock;
};

// The shop stopped using items 1 and 2.
class MakeOrderShopTest : public MakeOrderTest {
 protected:
  MakeOrderShopTest()
      : MakeOrderTest([](const TMasterFolder& m) {
          m.Exec(F("UPDATE Menu_IS SET Status = 1 WHERE ShopID = 1 AND ItemID IN (1, 2)"));
        }) {}
};

// A disabled item with a count stays in the grid, one without is not shown; a count that is
// no whole number of 0 or more is left as it was, and 0 takes the line out of the order.
TEST_F(MakeOrderShopTest, WhichItemsShowAndWhatATypedCountDoes) {
  auto order = OrderWithLine();
  ASSERT_TRUE(Run(order.get(), [](TMakeOrderDlg& d) {
    EXPECT_EQ(MakeOrderShown(d), QList<int>({2}));
    const int row = MakeOrderRow(d, 2);
    EXPECT_EQ(d.GridItem->Cells(0, row), U("シャンプー"));
    EXPECT_EQ(d.GridItem->Cells(5, row), F("3"));
    EXPECT_EQ(d.GridItem->Cells(6, row), F("750"));
    for (const char* text : {"-2", "abc", ""}) {
      d.GridItemSetEditText(TMakeOrderDlg::CountCol, row, QString::fromLatin1(text));
      d.GridItemSelectCell(TMakeOrderDlg::CountCol, row);
      EXPECT_EQ(d.GridItem->Cells(5, row), F("3")) << text;
    }
    d.GridItemSetEditText(TMakeOrderDlg::CostCol, row, F("200"));
    d.GridItemSelectCell(TMakeOrderDlg::CostCol, row);
    EXPECT_EQ(MakeOrderLines(d.Order()), QStringList({F("2x3")}));
    EXPECT_EQ(d.Order()->Items()->GetItem(0)->Cost, Currency(200));
    d.GridItemSetEditText(TMakeOrderDlg::CountCol, row, F("0"));
    d.UpdateTotals();
    EXPECT_EQ(d.Order()->Items()->Count(), 0);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(order->Items()->Count(), 0);
  EXPECT_EQ(f.Item(2)->Cost, Currency(250)) << "the master item keeps its cost";
}

// Counts typed for one supplier's items stay when the supplier changes and become lines too;
// the recipient lines follow the new supplier.
TEST_F(MakeOrderTest, ASupplierChangeKeepsTheCountsTyped) {
  auto order = TOrder::NewForSupplier(nullptr);
  ASSERT_TRUE(Run(order.get(), [this](TMakeOrderDlg& d) {
    EXPECT_TRUE(d.GridItem->isHidden());
    EXPECT_FALSE(d.PanelNoItem->isHidden());
    EXPECT_FALSE(d.ButtonOK->isEnabled());
    EXPECT_FALSE(d.ButtonPrint->isEnabled());
    d.ComboSupplier->setCurrentIndex(d.ComboSupplier->findText(U("美容商事")));
    d.ComboSupplierChange();
    EXPECT_EQ(MakeOrderShown(d), QList<int>({1, 2}));
    EXPECT_EQ(d.GridItem->Cells(0, 1), U("シャンプー"));
    EXPECT_EQ(d.GridItem->Cells(0, 2), QString()) << "the category on its first row only";
    EXPECT_EQ(d.RadioToItems.size(), 3) << "御中 and the two persons";
    d.GridItemSetEditText(TMakeOrderDlg::CountCol, MakeOrderRow(d, 1), F("2"));
    d.ComboSupplier->setCurrentIndex(d.ComboSupplier->findText(U("東京化粧品")));
    d.ComboSupplierChange();
    EXPECT_EQ(MakeOrderShown(d), QList<int>({3}));
    EXPECT_EQ(d.RadioToItems.size(), 1);
    d.GridItemSetEditText(TMakeOrderDlg::CountCol, MakeOrderRow(d, 3), F("1"));
    d.ComboStaff->setCurrentIndex(0);
    d.ComboStaffChange();
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(order->Supplier(), f.Supplier(6));
  EXPECT_EQ(MakeOrderLines(order.get()), QStringList({F("1x2"), F("3x1")}));
  EXPECT_EQ(order->Staff, AllStaffList->FindByID(5));
  EXPECT_EQ(order->GetRecipient(), U("東京化粧品 御中"));
}

// Tax included: the tax in brackets, "(内税表示)" and no total; tax excluded: "合計" and the total.
TEST_F(MakeOrderTest, TaxIncludedTotals) {
  for (const uint8_t taxType : {uint8_t(2), uint8_t(1)}) {
    SCOPED_TRACE(taxType);
    auto order = OrderWithLine();
    order->TaxType = taxType;
    order->TaxRate = 0.1;
    Run(order.get(), [taxType](TMakeOrderDlg& d) {
      const bool included = taxType == 2;
      EXPECT_EQ(d.LabelTotalCostWithTaxCaption->text(), included ? U("(内税表示)") : U("合計"));
      EXPECT_EQ(d.LabelTax->text().startsWith(u'('), included);
      EXPECT_EQ(d.LabelTax->text().endsWith(u')'), included);
      EXPECT_EQ(d.LabelTotalCostWithTax->isHidden(), included);
      EXPECT_EQ(d.Order()->GetTax(), included ? Currency(68) : Currency(75));
      EXPECT_EQ(d.LabelTotalCostWithoutTax->text(), Format(F("%m"), {d.Order()->GetSubtotal()}));
      EXPECT_TRUE(d.LabelTotalCostWithoutTax->text().contains(F("750")))
          << d.LabelTotalCostWithoutTax->text().toStdString();
      return int(mrCancel);
    });
  }
}

// Cancel after edits leaves the order as it was.
TEST_F(MakeOrderTest, CancelLeavesTheOrderUnchanged) {
  auto order = OrderWithLine();
  order->Memo = U("急ぎ");
  EXPECT_FALSE(Run(order.get(), [this](TMakeOrderDlg& d) {
    d.GridItemSetEditText(TMakeOrderDlg::CountCol, MakeOrderRow(d, 1), F("5"));
    d.MemoOrder->setPlainText(U("変更"));
    d.ComboStaff->setCurrentIndex(0);
    d.ComboStaffChange();
    d.RadioToItems[2]->click();
    d.ComboSupplier->setCurrentIndex(d.ComboSupplier->findText(U("東京化粧品")));
    d.ComboSupplierChange();
    d.UpdateTotals();
    d.ButtonCancel->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(order->Supplier(), f.Supplier(4));
  EXPECT_EQ(order->Memo, U("急ぎ"));
  EXPECT_EQ(order->Staff, nullptr);
  EXPECT_EQ(order->ToIndex, 0);
  EXPECT_EQ(order->ToLines()->Count(), 3);
  EXPECT_EQ(MakeOrderLines(order.get()), QStringList({F("2x3")}));
}

// ---------------------------------------------------------------- the order print

class OrderPrintTest : public ::testing::Test {
 protected:
  OrderPrintTest() {
    TAddress* a = f.Shop(1)->Address();
    a->SetPostNo1(F("104"));
    a->SetPostNo2(F("0061"));
    a->SetAddress1(U("東京都中央区銀座1-2-3"));
    a->SetAddress2(U("銀座ビル2F"));
    a->Tel1 = F("03-1111-2222");
    a->Fax = F("03-1111-3333");
  }
  std::unique_ptr<TOrder> OrderOfLines(int lines) {
    auto order = TOrder::NewForSupplier(f.Supplier(4));
    order->SetID(7);
    order->Date = OrderDay;
    order->TaxType = 1;
    order->TaxRate = 0.1;
    for (int i = 0; i < lines; ++i) {
      auto line = TOrderItem::NewFromItem(f.Item(1 + i % 3));
      line->OrderCount = 1;
      order->Items()->AddLine(std::move(line));
    }
    return order;
  }
  // The pages' texts of the order printed to PDF.
  QStringList PrintPages(TOrder* order) {
    const QString pdf = tmp.File(F("order.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    TFormOrderPrint report(&printer);
    report.Init();
    report.AskPrintDialog = [](QPrinter&) { return true; };
    report.Print(order);
    const QRegularExpressionMatch m =
        QRegularExpression(F("Pages:\\s+(\\d+)")).match(QString::fromUtf8(RunProgram(F("pdfinfo"), {pdf}).Out));
    QStringList pages;
    for (int p = 1; p <= (m.hasMatch() ? m.captured(1).toInt() : 0); ++p)
      pages << QString::fromUtf8(
          RunProgram(F("pdftotext"), {F("-layout"), F("-f"), QString::number(p), F("-l"), QString::number(p), pdf, F("-")}).Out);
    return pages;
  }
  TGoodsPagesFolder f;
  TempFolder tmp;
};

TEST_F(OrderPrintTest, TwentyFiveLinesFillOnePageWithoutNumber) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  auto order = OrderOfLines(25);
  const QStringList pages = PrintPages(order.get());
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(U("消費税")));
  EXPECT_TRUE(pages[0].contains(U("注　文　書")) || pages[0].contains(U("注 文 書")));
  EXPECT_FALSE(pages[0].contains(U("以下次ページ")));
  EXPECT_FALSE(pages[0].contains(GoodsPageFoot(1)));
  EXPECT_TRUE(pages[0].contains(U("令和6年5月10日")));
  EXPECT_TRUE(pages[0].contains(U("美容商事 御中")));
}

TEST_F(OrderPrintTest, TwentySixLinesGoOnToASecondPage) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  auto order = OrderOfLines(26);
  const QStringList pages = PrintPages(order.get());
  ASSERT_EQ(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains(U("以下次ページ")));
  EXPECT_TRUE(pages[0].contains(GoodsPageFoot(1)));
  EXPECT_FALSE(pages[0].contains(U("消費税")));
  EXPECT_TRUE(pages[1].contains(U("消費税")));
  EXPECT_TRUE(pages[1].contains(GoodsPageFoot(2)));
  EXPECT_FALSE(pages[1].contains(U("以下次ページ")));
  const QString total = FormatCurr(F(",0"), order->GetTotal());
  EXPECT_TRUE(pages[1].contains(total)) << total.toStdString();
}

// The shop's contact text; without staff it ends after the telephone line.
TEST_F(OrderPrintTest, TheContactTextEndsWithTheStaffWhenThereIsOne) {
  auto order = OrderOfLines(1);
  TFormOrderPrint report;
  report.Init();
  report.Prepare(order.get());
  const QString bare = U("〒104-0061\r\n東京都中央区銀座1-2-3\r\n銀座ビル2F\r\nTEL 03-1111-2222  FAX 03-1111-3333\r\n");
  EXPECT_EQ(report.ShopInfoText(), bare);
  order->Staff = AllStaffList->FindByID(5);
  EXPECT_EQ(report.ShopInfoText(), bare + U("担当者 山田 花子"));
  // A tax-included order leaves the row after the last line empty.
  order->TaxType = 2;
  EXPECT_EQ(report.RowTexts(1), QStringList(5, QString()));
  EXPECT_EQ(report.TotalRowTexts(1)[1], FormatCurr(F(",0"), order->GetSubtotal()));
  order->Shop = nullptr;
  EXPECT_EQ(report.ShopInfoText(), QString()) << "an order without a shop has no contact text";
}

// ---------------------------------------------------------------- the order list

class OrderListTest : public ::testing::Test {
 protected:
  OrderListTest() : clock(OrderDay + 0.5) {
    Environment->TempDir = tmp.Path() + u'/';
    page = CreateChildPage<TFormOrderList>();
  }
  ~OrderListTest() override { delete page; }
  void Show() { page->RefreshPage(); }
  // Selects the order's row.
  TOrder* Select(int id) {
    for (int r = 1; r < page->GridOrder->RowCount(); ++r)
      if (page->RowOrder(r) && page->RowOrder(r)->ID() == id) {
        page->GridOrder->SetRow(r);
        return page->RowOrder(r);
      }
    return nullptr;
  }
  TGoodsPagesFolder f;
  FixedClock clock;
  TempFolder tmp;
  TFormOrderList* page = nullptr;
};

TEST_F(OrderListTest, AnEmptyMonthShowsOneEmptyRowAndZero) {
  Show();
  EXPECT_EQ(page->Title(), U("注文書一覧 2024年5月"));
  EXPECT_EQ(page->GridOrder->RowCount(), 2);
  EXPECT_EQ(page->RowOrder(1), nullptr);
  EXPECT_EQ(page->LabelCount->text(), F("0"));
  EXPECT_TRUE(page->LabelMsg->text().isEmpty());
  EXPECT_EQ(page->ComboYear->currentText(), U("2024年"));
  page->ButtonOrderToStockClick();  // on the empty row: nothing
  page->ButtonDelOrderClick();
  EXPECT_EQ(f.Dialogs.Log().size(), 0);
}

// More tax-included orders: "合計" and "(消費税)" over the sums, column 7 hidden; otherwise
// the three sums with their captions and the count of orders not yet received.
TEST_F(OrderListTest, TheTotalsFollowTheMoreFrequentTaxType) {
  f.StoreOrder(4, {{1, 2}}, OrderDay, 2);
  f.StoreOrder(4, {{2, 1}}, OrderDay, 2);
  f.StoreOrder(6, {{3, 5}}, OrderDay, 1);
  Show();
  EXPECT_EQ(page->TaxDisplay, 2);
  EXPECT_EQ(page->LabelCaptionWithoutTax->text(), U("合計"));
  EXPECT_EQ(page->LabelCaptionTax->text(), U("(消費税)"));
  EXPECT_TRUE(page->LabelTotalOrderWithTax->text().isEmpty());
  EXPECT_EQ(page->LabelTotalOrderWithoutTax->text(), Format(F("%m"), {page->Orders()->GetSubtotalTotal()}));
  EXPECT_EQ(page->LabelOrderTax->text(), Format(F("%m"), {page->Orders()->GetTaxTotal()}));
  EXPECT_GT(page->Orders()->GetTaxTotal(), Currency());
  EXPECT_EQ(page->GridOrder->Cells(5, 0), U("合計"));
  EXPECT_EQ(page->GridOrder->Cells(6, 0), U("(消費税)"));
  EXPECT_EQ(page->GridOrder->ColWidths(7), -1);
  EXPECT_EQ(page->LabelMsg->text(), U("  未入荷の注文書が 3件あります"));
  EXPECT_EQ(page->GridOrder->Cells(4, 1), U("未入荷"));
  f.StoreOrder(6, {{3, 1}}, OrderDay, 1);
  f.StoreOrder(6, {{3, 1}}, OrderDay, 1);
  page->LoadOrders();
  EXPECT_EQ(page->TaxDisplay, 1);
  EXPECT_EQ(page->LabelCaptionWithTax->text(), U("合計(税込)"));
  EXPECT_EQ(page->LabelOrderTax->text(), Format(F("%m"), {page->Orders()->GetTaxTotal()}));
  EXPECT_EQ(page->LabelTotalOrderWithTax->text(), Format(F("%m"), {page->Orders()->GetTotalTotal()}));
  EXPECT_GT(page->GridOrder->ColWidths(7), 0);
  EXPECT_EQ(page->LabelCount->text(), F("5"));
}

// A tie of tax types follows [General] TaxType; the CSV is the grid as shown (the hidden
// column left out).
TEST_F(OrderListTest, ATieFollowsTheSettingAndTheCsvIsTheGrid) {
  f.StoreOrder(4, {{1, 2}}, OrderDay, 2);
  f.StoreOrder(6, {{3, 1}}, OrderDay, 1);
  for (const uint8_t setting : {uint8_t(2), uint8_t(1)}) {
    Environment->TaxType = setting;
    Show();
    EXPECT_EQ(page->TaxDisplay, setting);
  }
  Environment->TaxType = 2;
  Show();
  const QString csv = tmp.File(F("orders.csv"));
  f.Dialogs.Push(TDialogAnswer::Choice(TDialogKind::SaveFile, csv));
  page->ButtonExportClick();
  const QStringList lines = FromCp932(ReadBytes(csv)).split(F("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], U("注文No,日付,仕入先,スタッフ,状態,合計,(消費税),備考"));
  EXPECT_TRUE(lines[1].startsWith(U("1,2024年5月10日(金),美容商事,\"山田 花子\",未入荷,"))) << lines[1].toStdString();
  Environment->TaxType = 1;
}

// A receipt writes the rows with OrderID and SupplierID, sets the state and the stock-changed
// flag; a second one is refused; the cancellation deletes the rows; deleting a received
// order keeps them.
TEST_F(OrderListTest, ReceiptCancellationAndDeletion) {
  const int id = f.StoreOrder(4, {{1, 3}, {2, 2}}, OrderDay - 2);
  f.Row(1, 1, 1, OrderDay - 5, 4, 0);
  Show();
  ASSERT_TRUE(Select(id));
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonOrderToStockClick();
  EXPECT_TRUE(f.Dialogs.Last().Text.endsWith(U("の入庫を行います。よろしいですか？")));
  EXPECT_TRUE(f.Dialogs.Last().Text.contains(U("商品1")));
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = ? AND SupplierID = 4 AND InKind = 0"), {id}).toInt(), 2);
  EXPECT_EQ(f.Value(F("SELECT OldCount FROM Stock WHERE OrderID = ? AND ItemID = 1"), {id}).toInt(), 4);
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = ?"), {id}).toInt(), 1);
  EXPECT_TRUE(StockChanged);
  EXPECT_EQ(page->GridOrder->Cells(4, page->GridOrder->Row()), U("入荷済"));
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonOrderToStockClick();
  EXPECT_EQ(f.Dialogs.Last().Text, U("この注文書の商品は既に入庫済みです"));
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = ?"), {id}).toInt(), 2);

  StockChanged = false;
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonCancelStockClick();
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = ?"), {id}).toInt(), 0);
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = ?"), {id}).toInt(), 0);
  EXPECT_TRUE(StockChanged);
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonCancelStockClick();
  EXPECT_EQ(f.Dialogs.Last().Text, U("この注文書の商品はまだ入庫していません"));

  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonOrderToStockClick();
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonDelOrderClick();
  EXPECT_EQ(f.Dialogs.Last().Text, U("美容商事 への注文書を削除します。\r\nこの操作は元に戻せません。よろしいですか？"));
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM \"Order\"")).toInt(), 0);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = ?"), {id}).toInt(), 2) << "the stock stays";
}

// A receipt whose order state cannot be stored leaves no stock row and the state 0.
TEST_F(OrderListTest, AReceiptThatFailsHalfWayChangesNothing) {
  const int id = f.StoreOrder(4, {{1, 3}}, OrderDay);
  f.Session().ExecNative(F("CREATE TRIGGER goods_refuse BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(f.Session().TableIdent(F("Order.db"))));
  Show();
  TOrder* order = Select(id);
  ASSERT_TRUE(order);
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonOrderToStockClick();
  EXPECT_EQ(f.Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_FALSE(f.Dialogs.Last().Text.contains(F("refused"))) << "the engine's text is for the error log";
  EXPECT_EQ(order->StockStatus, 0);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock")).toInt(), 0);
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = ?"), {id}).toInt(), 0);
  EXPECT_EQ(page->GridOrder->Cells(4, page->GridOrder->Row()), U("未入荷"));
}

// A cancellation whose order state cannot be stored keeps the receipt's rows and the state 1.
TEST_F(OrderListTest, ACancellationThatFailsHalfWayChangesNothing) {
  const int id = f.StoreOrder(4, {{1, 3}, {2, 2}}, OrderDay);
  Show();
  ASSERT_TRUE(Select(id));
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonOrderToStockClick();
  ASSERT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = ?"), {id}).toInt(), 2);
  f.Session().ExecNative(F("CREATE TRIGGER goods_refuse BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(f.Session().TableIdent(F("Order.db"))));
  StockChanged = false;
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonCancelStockClick();
  EXPECT_TRUE(f.Dialogs.Log()[f.Dialogs.Log().size() - 2].Text.endsWith(U("の入庫を取り消します。よろしいですか？")));
  EXPECT_EQ(f.Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_FALSE(f.Dialogs.Last().Text.contains(F("refused")));
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = ?"), {id}).toInt(), 2) << "the rows stay";
  EXPECT_EQ(f.Value(F("SELECT StockStatus FROM \"Order\" WHERE OrderID = ?"), {id}).toInt(), 1);
  EXPECT_EQ(page->RowOrder(page->GridOrder->Row())->StockStatus, 1);
  EXPECT_EQ(page->GridOrder->Cells(4, page->GridOrder->Row()), U("入荷済"));
  EXPECT_FALSE(StockChanged);
}

// A list loaded before another PC took the step: the receipt and the cancellation read the
// stored state, refuse with the page's own message, write nothing, and the row and totals
// show the stored state; an order another PC deleted is not stored again, the list reloads.
TEST_F(OrderListTest, AStepAnotherPcTookMeanwhileIsRefused) {
  const int id = f.StoreOrder(4, {{1, 1}, {2, 2}}, OrderDay);
  const int other = f.StoreOrder(6, {{3, 1}}, OrderDay);
  Show();
  ASSERT_TRUE(Select(id));
  ASSERT_EQ(page->LabelMsg->text(), U("  未入荷の注文書が 2件あります"));
  auto elsewhere = [&](int orderID) {
    auto order = TOrder::New();
    EXPECT_TRUE(GetDModuleItems()->LoadOrder(1, orderID, order.get()));
    return order;
  };
  struct Step {
    const char* Name;
    std::function<bool(TOrder*)> Other;  // what the other PC does first
    void (TFormOrderList::*Click)();
    const char16_t* Message;
    int Rows;
    const char16_t* State;
  };
  const Step steps[] = {
      {"received elsewhere", [](TOrder* o) { return GetDModuleItems()->ReceiveOrder(o); },
       &TFormOrderList::ButtonOrderToStockClick, u"この注文書の商品は既に入庫済みです", 2, u"入荷済"},
      // The page now shows 入荷済: another PC cancels, this one cancels again.
      {"cancelled elsewhere", [](TOrder* o) { return GetDModuleItems()->CancelOrderReceipt(o); },
       &TFormOrderList::ButtonCancelStockClick, u"この注文書の商品はまだ入庫していません", 0, u"未入荷"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    auto order = elsewhere(id);
    ASSERT_TRUE(step.Other(order.get()));
    const int rowsBefore = f.Value(F("SELECT COUNT(*) FROM Stock")).toInt();
    f.Dialogs.Push(TDialogAnswer::Message(mrYes));
    f.Dialogs.Push(TDialogAnswer::Message(mrOk));
    // The click through a local: on a member of the fixture's base in a call through a
    // member pointer, GCC 12's vptr check (-fsanitize=vptr) tests a wrong address and reports
    // an object of no type, though the call goes to the page.
    TFormOrderList* const shown = page;
    (shown->*step.Click)();
    EXPECT_EQ(f.Dialogs.Last().Text, QString::fromUtf16(step.Message));
    EXPECT_EQ(f.Dialogs.Last().Type, TMsgDlgType::mtError);
    EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock")).toInt(), rowsBefore) << "nothing written";
    EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = ?"), {id}).toInt(), step.Rows);
    EXPECT_EQ(page->GridOrder->Cells(4, page->GridOrder->Row()), QString::fromUtf16(step.State));
  }
  EXPECT_EQ(f.Value(F("SELECT SUM(InCount) FROM Stock")).toInt(), 0);
  EXPECT_EQ(page->LabelMsg->text(), U("  未入荷の注文書が 2件あります"));

  // Received elsewhere once more: the totals count one order not yet received.
  ASSERT_TRUE(GetDModuleItems()->ReceiveOrder(elsewhere(id).get()));
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonOrderToStockClick();
  EXPECT_EQ(page->LabelMsg->text(), U("  未入荷の注文書が 1件あります"));
  EXPECT_EQ(f.Value(F("SELECT SUM(InCount) FROM Stock WHERE OrderID = ?"), {id}).toInt(), 3);

  // Deleted elsewhere: told once, not stored again, and the list shows what is stored.
  ASSERT_TRUE(Select(other));
  ASSERT_TRUE(GetDModuleItems()->DeleteOrderByID(1, other));
  const size_t shown = f.Dialogs.Log().size();
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonOrderToStockClick();
  ASSERT_EQ(f.Dialogs.Log().size(), shown + 2);
  EXPECT_EQ(f.Dialogs.Last().Type, TMsgDlgType::mtError);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM \"Order\" WHERE OrderID = ?"), {other}).toInt(), 0);
  EXPECT_EQ(f.Value(F("SELECT COUNT(*) FROM Stock WHERE OrderID = ?"), {other}).toInt(), 0);
  EXPECT_EQ(page->Orders()->Count(), 1);
  EXPECT_EQ(page->LabelCount->text(), F("1"));
}

// Column 8 shows the latest mail; the history lists every mail, latest first; the viewer gets
// the sheet under escaped texts and the log, and its files are gone afterwards.
TEST_F(OrderListTest, TheMailColumnTheHistoryAndTheViewer) {
  const int id = f.StoreOrder(4, {{1, 1}}, OrderDay);
  auto order = TOrder::New();
  ASSERT_TRUE(GetDModuleItems()->LoadOrder(1, id, order.get()));
  TempFolder logs;
  WriteBytes(logs.File(F("smtp.log")), QByteArray("250 OK\r\n"));
  GetDModuleItems()->AddOrderMailLog(order.get(), F("<i>a@x.example</i>"), OrderDay + 0.4, U("注文書 <b>銀座</b>"),
                                     F("<HTML><BODY><P>first</P><IMG src=\"%1\"></BODY></HTML>")
                                         .arg(QUrl::fromLocalFile(logs.File(F("smtp.log"))).toString()),
                                     logs.File(F("smtp.log")));
  GetDModuleItems()->AddOrderMailLog(order.get(), F("b@x.example"), OrderDay + 0.625, U("注文書 <b>銀座</b>"),
                                     F("<HTML><BODY><P>second</P></BODY></HTML>"), QString());
  Show();
  EXPECT_EQ(page->GridOrder->Cells(8, 1), U("メール送信済み(2024/05/10 15:00)"));
  EXPECT_EQ(page->GridMailList->Cells(4, 1), F("b@x.example"));
  EXPECT_EQ(page->GridMailList->Cells(4, 2), F("<i>a@x.example</i>"));
  page->PageOrder->setCurrentWidget(page->SheetMailList);
  page->GridMailList->SetRow(2);
  page->UpdateViewMailButton();
  EXPECT_TRUE(page->ButtonViewMail->isEnabled());
  QString html, log;
  bool logShown = false;
  f.Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    auto& v = static_cast<TMailViewer&>(form);
    html = v.WBBody->toHtml();
    // The viewer fetches nothing the sheet points to, not even a file of this PC.
    EXPECT_FALSE(v.WBBody->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(v.LogFile)).isValid());
    log = v.MemoLog->toPlainText();
    logShown = v.PageMail->isTabVisible(v.PageMail->indexOf(v.SheetLog));
    EXPECT_TRUE(QFile::exists(v.BodyFile));
    return int(mrOk);
  }));
  page->ButtonViewMailClick();
  EXPECT_TRUE(html.contains(F("first")));
  EXPECT_TRUE(html.contains(F("&lt;b&gt;"))) << "the subject is text, not markup";
  EXPECT_TRUE(html.contains(F("&lt;i&gt;a@x.example"))) << "the recipient too";
  EXPECT_TRUE(logShown);
  EXPECT_EQ(log.trimmed(), F("250 OK"));
  EXPECT_TRUE(QDir(tmp.Path()).entryList(QDir::Files).isEmpty()) << "the viewer's files are removed";

  // A stored mail without a send time is listed but opens nothing.
  f.Session().ExecNative(F("INSERT INTO OrderMailLog (ShopID, OrderID, MailID, Status, \"Date\", SupplierID, MailType, "
                           "SendTime, Subject, \"To\", Body) VALUES (1, ?, 3, 0, ?, 4, 1, NULL, 's', 't', '<P>x</P>')"),
                         {id, OrderDay});
  Show();
  page->PageOrder->setCurrentWidget(page->SheetMailList);
  ASSERT_EQ(page->GridMailList->Cells(5, 3), QString());
  page->GridMailList->SetRow(3);
  page->UpdateViewMailButton();
  EXPECT_FALSE(page->ButtonViewMail->isEnabled());
  const auto asked = f.Dialogs.Log().size();
  page->ButtonViewMailClick();
  EXPECT_EQ(f.Dialogs.Log().size(), asked);
}

// Choosing another year takes effect at the next tab change.
TEST_F(OrderListTest, AYearChangeAloneDoesNotReload) {
  f.StoreOrder(4, {{1, 1}}, EncodeDate(2023, 5, 3));
  f.StoreOrder(4, {{1, 1}}, OrderDay);
  Show();
  EXPECT_TRUE(page->RadioMonth->isChecked());
  EXPECT_FALSE(page->RadioSupplier->isChecked());
  ASSERT_EQ(page->ComboYear->count(), 2);
  EXPECT_EQ(page->Orders()->Count(), 1);
  page->ComboYear->setCurrentIndex(0);
  EXPECT_EQ(page->Year, 2024);
  EXPECT_EQ(page->Orders()->GetItem(0)->Date, OrderDay);
  page->TabsMain->setCurrentIndex(3);
  page->TabsMain->setCurrentIndex(4);
  EXPECT_EQ(page->Year, 2023);
  ASSERT_EQ(page->Orders()->Count(), 1);
  EXPECT_EQ(page->Orders()->GetItem(0)->Date, EncodeDate(2023, 5, 3));
  // The supplier list of the year.
  page->RadioSupplier->click();
  EXPECT_EQ(page->TabsMain->count(), 2);
  page->SetListMode(0);
  EXPECT_TRUE(page->RadioMonth->isChecked()) << "the mode shows in its button";
  page->SetListMode(1);
  EXPECT_TRUE(page->RadioSupplier->isChecked());
  EXPECT_EQ(page->Title(), U("注文書一覧 2023年度 美容商事"));
  EXPECT_EQ(page->Orders()->Count(), 1);
}

}  // namespace
}  // namespace vesmar::test
