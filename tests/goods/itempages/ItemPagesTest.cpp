// The item pages on a data folder loaded by the master-data module, on the offscreen
// platform: the item dialog (modes, warning, price tools, barcode, category, history CSV, the
// ID), the item list print and CSV (read back from PDF and as bytes), the stock print dialog,
// the item administration page (marking, bulk menus, order, deleted items, renumbering,
// roles, stock after another page's change) and the item count editor.
#include "ItemPagesFolder.h"

#include "core/settings/VesmarEnvironments.h"
#include "database/goods/VesmarOrders.h"
#include "goods/items/VesmarItemAdminFm.h"
#include "goods/items/VesmarItemCountEditor.h"
#include "goods/items/VesmarItemInfoDlg.h"
#include "goods/items/VesmarItemListPrintFm.h"
#include "goods/items/VesmarStockPrintDlg.h"
#include "master/admin/FormDataAdmin.h"
#include "platform/rtl/Cp932.h"
#include "ui/barcode/BarImage.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/printing/VesmarPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

namespace vesmar::test {
namespace {

QString ItemPdfText(const QString& pdf, int page = 0) {
  QStringList args{F("-layout")};
  if (page > 0) args << F("-f") << QString::number(page) << F("-l") << QString::number(page);
  args << pdf << F("-");
  return QString::fromUtf8(RunProgram(F("pdftotext"), args).Out);
}

int ItemPdfPages(const QString& pdf) {
  const QRegularExpressionMatch m =
      QRegularExpression(F("Pages:\\s+(\\d+)")).match(QString::fromUtf8(RunProgram(F("pdfinfo"), {pdf}).Out));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Movements hung on items as the pages hang them.
class TItemStock {
 public:
  TVesmarStockHistory* Set(TVesmarMenuItem* item, int stock) {
    TVesmarStockHistory* m = FList.GetByItemID(item->ID());
    m->OldCount = stock;
    item->SetRelativeObject(m);
    return m;
  }
  ~TItemStock() {
    for (TVesmarMenuItem* item : *ItemMenuList)
      if (item->RelativeObject() && FList.IndexOf(static_cast<TVesmarStockHistory*>(item->RelativeObject())) >= 0)
        item->SetRelativeObject(nullptr);
  }

 private:
  TVesmarStockHistoryList FList;
};

// ---------------------------------------------------------------- the item dialog

class ItemInfoTest : public ::testing::Test {
 protected:
  bool Run(TVesmarMenuItem* item, uint8_t mode, std::function<int(TItemInfoDlg&)> drive) {
    f.Dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& form) { return drive(static_cast<TItemInfoDlg&>(form)); }));
    return GetItemInfoDlg()->Execute(item, mode);
  }
  static bool Blue(const QWidget* w) { return w->palette().color(QPalette::WindowText) == ToQColor(0xFF0000); }
  TItemPagesFolder f;
};

// Which controls may be changed, and which labels are blue, by mode and by [ItemMenu]
// InputSupplierAtShop.
TEST_F(ItemInfoTest, EditableControlsAndBlueLabelsByModeAndSetting) {
  struct TCase {
    uint8_t Mode;
    bool AtShop;
    bool Caption, Cost, Blue, CostBlue;
  };
  for (const TCase& c : {TCase{1, false, false, false, true, false}, TCase{1, true, false, true, true, true},
                         TCase{2, false, true, true, false, false}, TCase{2, true, true, true, false, false}}) {
    SCOPED_TRACE(QStringLiteral("mode %1 at shop %2").arg(c.Mode).arg(c.AtShop).toStdString());
    Environment->ItemMenu.InputSupplierAtShop = c.AtShop;
    Run(f.Item(1), c.Mode, [&c](TItemInfoDlg& d) {
      EXPECT_EQ(!d.EBoxCaption->isReadOnly(), c.Caption);
      EXPECT_EQ(d.ComboCategory->isEnabled(), c.Caption);
      EXPECT_EQ(d.ComboPrepaid->isEnabled(), c.Caption);
      EXPECT_TRUE(d.EBoxID->isReadOnly()) << "a stored item's ID";
      EXPECT_FALSE(d.EBoxPrice->isReadOnly());
      EXPECT_TRUE(d.SBoxWarningCount->isEnabled());
      EXPECT_EQ(!d.EBoxCost->isReadOnly(), c.Cost);
      EXPECT_EQ(d.ComboSupplier->isEnabled(), c.Cost);
      EXPECT_EQ(d.EBoxCost->palette().color(QPalette::Base), c.Cost ? ToQColor(clWindow) : ToQColor(0xFFE6E6));
      for (QWidget* w : {static_cast<QWidget*>(d.CBoxForSale), static_cast<QWidget*>(d.CBoxForInner),
                         static_cast<QWidget*>(d.CBoxEnabled)})
        EXPECT_TRUE(w->isEnabled());
      EXPECT_EQ(Blue(d.LabelPrice), c.Blue);
      EXPECT_EQ(Blue(d.LabelApply), c.Blue);
      EXPECT_EQ(Blue(d.CBoxForSale), c.Blue);
      EXPECT_EQ(Blue(d.LabelCost), c.CostBlue);
      EXPECT_EQ(Blue(d.LabelSupplier), c.CostBlue);
      EXPECT_EQ(d.LabelAllowEdit->isVisibleTo(&d), c.Mode == 1);
      return int(mrCancel);
    });
  }
  Environment->ItemMenu.InputSupplierAtShop = false;
}

// Enter goes on to the next control that takes input: past the read-only cost and the
// disabled supplier of the shop mode.
TEST_F(ItemInfoTest, EnterGoesToTheNextControlThatTakesInput) {
  Run(f.Item(1), 1, [](TItemInfoDlg& d) {
    d.show();
    d.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    d.EBoxPrice->setFocus();
    QTest::keyClick(d.EBoxPrice, Qt::Key_Return);
    EXPECT_TRUE(d.CBoxForSale->hasFocus());
    EXPECT_EQ(d.ModalResult(), mrNone);
    d.hide();
    return int(mrCancel);
  });
}

// Warning 5 with stock 5 warns, stock 6 does not, warning 0 never.
TEST_F(ItemInfoTest, TheWarningShowsAtTheWarningCount) {
  struct TCase {
    int Warning, Stock;
    bool Shown;
  };
  TItemStock stock;
  for (const TCase& c : {TCase{5, 5, true}, TCase{5, 6, false}, TCase{0, 0, false}, TCase{5, -1, true}}) {
    SCOPED_TRACE(c.Stock);
    f.Item(2)->WarningCount = c.Warning;
    stock.Set(f.Item(2), c.Stock);
    Run(f.Item(2), 1, [&c](TItemInfoDlg& d) {
      EXPECT_EQ(d.EBoxStock->text(), QString::number(c.Stock));
      EXPECT_EQ(d.LabelWarningMsg->isVisibleTo(&d), c.Shown);
      return int(mrCancel);
    });
  }
}

// The price tools at 8 %: tax added, taken out, cut by the fraction type; a typed amount
// subtracted; text that is no number refused with the price kept.
TEST_F(ItemInfoTest, PriceTools) {
  FixedClock clock(EncodeDate(2019, 5, 1));
  struct TCase {
    int Tag;
    int Fraction;
    int From, To;
    TDateTime Day = EncodeDate(2019, 5, 1);  // 8 %
  };
  // At 10 % a price of 15 gives 16.5 with the tax: to the even yen, 16.
  for (const TCase& c : {TCase{1, 0, 1000, 1080}, TCase{2, 0, 1080, 1000}, TCase{2, 0, 1000, 925},
                         TCase{2, 2, 1000, 926}, TCase{2, 1, 1000, 926}, TCase{1, 2, 999, 1079},
                         TCase{1, 1, 15, 16, EncodeDate(2024, 5, 1)}, TCase{1, 1, 25, 28, EncodeDate(2024, 5, 1)},
                         TCase{1, 0, 25, 27, EncodeDate(2024, 5, 1)}}) {
    SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.Tag).arg(c.Fraction).arg(c.From).toStdString());
    TVesmarClock::SetFixedNow(c.Day);
    Environment->FractionType = static_cast<uint8_t>(c.Fraction);
    f.Item(1)->Price = Currency(c.From);
    Run(f.Item(1), 1, [&c](TItemInfoDlg& d) {
      d.PriceToolClick(c.Tag);
      EXPECT_EQ(d.Item()->Price, Currency(c.To));
      EXPECT_EQ(d.EBoxPrice->Value(), Currency(c.To));
      return int(mrCancel);
    });
  }
  Environment->FractionType = 0;
  f.Item(1)->Price = Currency(1000);
  f.Dialogs.Push(TDialogAnswer::FormDriven([this](QDialog& form) {
    auto& d = static_cast<TItemInfoDlg&>(form);
    f.Dialogs.Push(TDialogAnswer::Input(F("1,500")));
    d.PriceToolClick(4);
    EXPECT_EQ(d.Item()->Price, Currency(-500));
    f.Dialogs.Push(TDialogAnswer::Input(F("abc")));
    try {
      d.PriceToolClick(3);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), U("abcは数値ではありません"));
    }
    EXPECT_EQ(d.Item()->Price, Currency(-500));
    // 0 (or less) changes nothing; an amount above 0 is added.
    for (const char* typed : {"0", "-5"}) {
      f.Dialogs.Push(TDialogAnswer::Input(QString::fromLatin1(typed)));
      d.PriceToolClick(3);
      EXPECT_EQ(d.Item()->Price, Currency(-500)) << typed;
    }
    f.Dialogs.Push(TDialogAnswer::Input(F("200")));
    d.PriceToolClick(3);
    EXPECT_EQ(d.Item()->Price, Currency(-300));
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  TVesmarClock::SetFixedNow(EncodeDate(2019, 5, 1));
  ASSERT_TRUE(GetItemInfoDlg()->Execute(f.Item(1), 1));
  EXPECT_EQ(f.Item(1)->Price, Currency(-300)) << "OK hands the copy back";
}

// A barcode of 12 or 14 characters hides the image; "自動取得" on a new item 123.
TEST_F(ItemInfoTest, BarcodeImageAndTheCodeMadeFromTheID) {
  Environment->BarcodeReader.Enabled = true;
  auto item = TVesmarMenuItem::NewWithKind(1);
  item->SetID(123);
  Run(item.get(), 2, [](TItemInfoDlg& d) {
    for (const auto& [code, shown] : {std::pair{"210000000123", false}, std::pair{"21000000012345", false},
                                      std::pair{"2100000001231", true}}) {
      d.EBoxBarcode->setText(QString::fromLatin1(code));
      EXPECT_EQ(d.BarImage->isVisibleTo(&d), shown) << code;
    }
    d.ButtonResetBarcodeClick();
    const QString twelve = F("210000000123");
    EXPECT_EQ(d.EBoxBarcode->text(), twelve + QString::number(JanCheckDigit(twelve)));
    EXPECT_EQ(d.Item()->Barcode, d.EBoxBarcode->text());
    EXPECT_TRUE(d.BarImage->isVisibleTo(&d));
    return int(mrCancel);
  });
  Environment->BarcodeReader.Enabled = false;
}

// The item's code is shown where a reader is used and on a register PC (whose scans find the
// item by it), and hidden elsewhere.
TEST_F(ItemInfoTest, TheBarcodeIsShownOnARegisterPc) {
  struct TRow {
    const char* Name;
    bool Reader;
    bool Register;
    bool Shown;
  };
  const TIntSet kinds = Environment->ApplicationKinds;
  for (const TRow& row : {TRow{"neither", false, false, false}, TRow{"a reader", true, false, true},
                          TRow{"a register PC", false, true, true}}) {
    Environment->BarcodeReader.Enabled = row.Reader;
    Environment->ApplicationKinds = kinds;
    if (row.Register) Environment->ApplicationKinds.Include(akGoodsStore);
    else Environment->ApplicationKinds.Exclude(akGoodsStore);
    Run(f.Item(1), 2, [&row](TItemInfoDlg& d) {
      EXPECT_EQ(d.EBoxBarcode->isVisibleTo(&d), row.Shown) << row.Name;
      EXPECT_EQ(d.LabelBarcode->isVisibleTo(&d), row.Shown) << row.Name;
      return int(mrCancel);
    });
  }
  Environment->BarcodeReader.Enabled = false;
  Environment->ApplicationKinds = kinds;
}

// A changed category is reported and the item handed back keeps its old one.
TEST_F(ItemInfoTest, ACategoryChangeIsOnlyReported) {
  TVesmarMenuItem* item = f.Item(3);
  ASSERT_TRUE(Run(item, 2, [this](TItemInfoDlg& d) {
    d.ComboCategory->setCurrentIndex(d.ComboCategory->findText(U("トリートメント")));
    d.EBoxCaption->setText(U("新しい名前"));
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_TRUE(GetItemInfoDlg()->CategoryChanged());
  EXPECT_EQ(GetItemInfoDlg()->Category, f.Category(11));
  EXPECT_EQ(item->Category(), f.Category(10));
  EXPECT_EQ(item->GetCaption(), U("新しい名前"));
}

// The history tab and its CSV: CP932, CR LF, no heading.
TEST_F(ItemInfoTest, TheHistoryAndItsCsv) {
  f.Stock(1, 4, EncodeDate(2024, 5, 2), 10, 0);
  f.Stock(2, 4, EncodeDate(2024, 5, 1), 0, 3);
  f.F.Exec(F("UPDATE Stock SET Memo = ? WHERE StockID = 1"), {U("入荷, 初回")});
  f.F.Exec(F("UPDATE Stock SET Memo = ? WHERE StockID = 2"), {U("=1+2")});  // run by a spreadsheet unless text
  TempFolder tmp;
  const QString csv = tmp.File(F("history.csv"));
  Run(f.Item(4), 1, [&csv](TItemInfoDlg& d) {
    EXPECT_EQ(d.ListVHistory->topLevelItemCount(), 2);
    EXPECT_EQ(d.ListVHistory->topLevelItem(0)->text(0), U("2024年05月01日")) << "by date";
    EXPECT_EQ(d.ListVHistory->topLevelItem(0)->data(0, Qt::UserRole).toInt(), 1);
    EXPECT_EQ(d.ListVHistory->topLevelItem(1)->data(0, Qt::UserRole).toInt(), 0);
    EXPECT_EQ(d.ExportHistory(csv), 0);
    return int(mrCancel);
  });
  EXPECT_EQ(ReadBytes(csv), ToCp932(U("2024年05月01日,0,3,'=1+2\r\n2024年05月02日,10,0,\"入荷, 初回\"\r\n")));
}

// The picture of a history row: from a slip, from an order, in and out, in, out.
TEST(ItemHistoryIconTest, ByWhereTheMovementCameFrom) {
  struct TCase {
    int Slip, Order, In, Out, Icon;
  };
  for (const TCase& c : {TCase{5, 2, 1, 1, 3}, TCase{0, 1, 1, 1, 4}, TCase{0, 0, 1, 1, 2}, TCase{0, 0, 2, 0, 0},
                         TCase{0, 0, 1, 0, 0}, TCase{0, 0, 0, 3, 1}, TCase{0, 0, 0, 1, 1}, TCase{0, 0, 0, 0, -1}}) {
    auto m = TVesmarStockHistory::New();
    m->SlipID = c.Slip;
    m->OrderID = c.Order;
    m->InCount = c.In;
    m->OutCount = c.Out;
    EXPECT_EQ(StockHistoryIconIndex(m.get()), c.Icon) << c.Slip << " " << c.Order << " " << c.In << " " << c.Out;
  }
}

// A stored item's ID cannot be typed; a new item's can, and OK refuses one another item holds.
TEST_F(ItemInfoTest, TheIDOfANewItemOnlyAndNeverOneInUse) {
  auto item = TVesmarMenuItem::NewWithKind(1);
  item->SetID(50);
  EXPECT_TRUE(Run(item.get(), 2, [this](TItemInfoDlg& d) {
    EXPECT_FALSE(d.EBoxID->isReadOnly());
    d.EBoxID->SetValue(7);
    d.EBoxID->OnChange(d.EBoxID);
    f.Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonOK->Click();
    EXPECT_EQ(d.ModalResult(), mrNone) << "refused: the dialog stays";
    EXPECT_TRUE(f.Dialogs.Last().Text.contains(F("7")));
    d.EBoxID->SetValue(0);
    d.EBoxID->OnChange(d.EBoxID);
    f.Dialogs.Push(TDialogAnswer::Message(mrOk));
    d.ButtonOK->Click();
    EXPECT_EQ(d.ModalResult(), mrNone) << "an ID of 0 is refused";
    EXPECT_EQ(f.Dialogs.Last().Text, U("商品IDは1以上の数で入力してください。"));
    d.EBoxID->SetValue(51);
    d.EBoxID->OnChange(d.EBoxID);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(item->ID(), 51);
  EXPECT_FALSE(ItemIDInUse(51, nullptr));
  EXPECT_TRUE(ItemIDInUse(7, nullptr));
  // An item of the list not stored yet holds its ID too, but not against itself.
  auto unstored = TVesmarMenuItem::NewWithKind(1);
  unstored->SetID(60);
  TVesmarMenuItem* listed = unstored.get();
  ItemMenuList->AddItem(unstored.release(), false);
  EXPECT_TRUE(ItemIDInUse(60, nullptr));
  EXPECT_FALSE(ItemIDInUse(60, listed));
  ItemMenuList->Remove(listed);
}

// ---------------------------------------------------------------- the item list print

class ItemListPrintTest : public ::testing::Test {
 protected:
  ItemListPrintTest() : clock(EncodeDate(2024, 6, 3) + 0.4) {}
  QString Print(TFormItemListPrint& report, TVesmarMenuList* items = nullptr) {
    const QString pdf = tmp.File(F("items%1.pdf").arg(++printed));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    if (items)
      report.PrintItems(items);
    else
      report.Print();
    return pdf;
  }
  TItemPagesFolder f;
  FixedClock clock;
  TempFolder tmp;
  QPrinter printer{QPrinter::HighResolution};
  int printed = 0;
};

// Options 28: every enabled item, no stock column, the memo, the day of output, no stock date.
TEST_F(ItemListPrintTest, Options28WithoutGrouping) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  f.Item(10)->SetEnabled(false);
  TFormItemListPrint report(&printer);
  report.Init();
  report.Grouping = 0;
  report.Options = 28;
  report.SetShop(nullptr);
  report.BuildList();
  EXPECT_EQ(report.Items()->Count(), 9);
  const QString text = ItemPdfText(Print(report));
  EXPECT_TRUE(text.contains(U("メモ1")));
  EXPECT_FALSE(text.contains(U("在庫数")));
  EXPECT_TRUE(text.contains(U("2024年6月3日（月）出力")));
  EXPECT_FALSE(text.contains(U("現在の在庫数")));
  EXPECT_TRUE(text.contains(U("全店合計")));
  EXPECT_FALSE(text.contains(GoodsPageFoot(1)));
}

// Options 140 (the item search): a group row at every change of category in the list's order.
TEST_F(ItemListPrintTest, Options140GroupRowAtEachChange) {
  TFormItemListPrint report(&printer);
  report.Init();
  report.Grouping = 1;
  report.Options = 140;
  TVesmarMenuList list(false);
  for (int id : {1, 9, 2, 3, 10}) list.AddItem(f.Item(id), false);
  Print(report, &list);
  const auto pages = report.LayOutPages();
  ASSERT_EQ(pages.size(), 1u);
  QStringList rows;
  for (const auto& row : pages[0])
    rows << (row.Kind == TFormItemListPrint::TRow::Group ? u'[' + row.Caption + u']' : QString::number(row.ItemRecord->ID()));
  EXPECT_EQ(rows, QStringList({U("[シャンプー]"), F("1"), U("[トリートメント]"), F("9"), U("[シャンプー]"), F("2"), F("3"),
                               U("[トリートメント]"), F("10")}));
  EXPECT_EQ(report.ItemCells(f.Item(1))[7], QString()) << "no movement: no stock figure";
  report.Options = 1 | 4 | 8;
  EXPECT_EQ(report.ItemCells(f.Item(1))[8], U("メモ1")) << "the memo without bit 32";
  // The preview takes the list as given too.
  list.Delete(0);
  f.Dialogs.Push(TDialogAnswer::Form(mrOk));
  report.PreviewItems(&list);
  EXPECT_EQ(report.Items()->Count(), 4);
}

// Bit 32 on three pages: the value column on each page, the total on the last, "- n -" feet;
// a stock of -2 is worth 0.
TEST_F(ItemListPrintTest, StockValueOverThreePages) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  TVesmarMenuList many(true);
  TVesmarStockHistoryList stock;
  for (int i = 0; i < 90; ++i) {
    auto item = TVesmarMenuItem::NewWithKind(1);
    item->SetID(100 + i);
    item->SetCaption(QStringLiteral("品%1").arg(i));
    item->Cost = Currency(10);
    TVesmarStockHistory* m = stock.GetByItemID(100 + i);
    m->OldCount = i == 0 ? -2 : 1;
    item->SetRelativeObject(m);
    many.AddItem(item.release(), false);
  }
  TFormItemListPrint report(&printer);
  report.Init();
  report.Grouping = 0;
  report.Options = 32 | 8 | 4 | 128;
  EXPECT_EQ(report.ItemCells(many[0])[7], F("-2"));
  EXPECT_EQ(report.ItemCells(many[0])[8], F("0"));
  const QString pdf = Print(report, &many);
  ASSERT_EQ(ItemPdfPages(pdf), 3);
  for (int p = 1; p <= 3; ++p) {
    const QString text = ItemPdfText(pdf, p);
    EXPECT_TRUE(text.contains(U("在庫金額"))) << p;
    EXPECT_TRUE(text.contains(GoodsPageFoot(p))) << p;
    EXPECT_EQ(text.contains(U("在庫金額の合計")), p == 3) << p;
  }
  EXPECT_TRUE(ItemPdfText(pdf, 3).contains(F("890"))) << "89 items of 10 yen and one worth 0";
  // Two pages are numbered too.
  TVesmarMenuList fifty(false);
  for (int i = 0; i < 50; ++i) fifty.AddItem(many[i], false);
  const QString two = Print(report, &fifty);
  ASSERT_EQ(ItemPdfPages(two), 2);
  EXPECT_TRUE(ItemPdfText(two, 1).contains(GoodsPageFoot(1)));
  EXPECT_TRUE(ItemPdfText(two, 2).contains(GoodsPageFoot(2)));
  EXPECT_TRUE(ItemPdfText(two, 2).contains(U("在庫金額の合計")));
  // Neither sale nor stock items: nothing.
  report.Options = 16;
  report.SetShop(nullptr);
  report.BuildList();
  EXPECT_EQ(report.Items()->Count(), 0);
  ASSERT_EQ(ItemPdfPages(Print(report)), 1);
}

// What BuildList keeps: sale or stock items by bits 4 and 8, in stock only with bit 2 (an
// item without a movement stays), the shop's own copies, the supplier's items in the enabled
// categories.
TEST_F(ItemListPrintTest, WhatBuildListKeeps) {
  f.Item(2)->ForSale = false;
  f.Item(3)->ForInner = false;
  f.F.Exec(F("UPDATE Menu_IS SET Status = 1 WHERE ShopID = 1 AND ItemID = 7"));
  TItemStock stock;
  stock.Set(f.Item(4), 0);
  stock.Set(f.Item(6), 1);
  struct TCase {
    bool AtShop;
    int Grouping, Group;
    uint8_t Options;
    QList<int> IDs;
    bool Treatments = true;
  };
  const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const TCase cases[] = {
      {false, 0, 0, 12, all},
      {false, 0, 0, 4, {1, 3, 4, 5, 6, 7, 8, 9, 10}},
      {false, 0, 0, 8, {1, 2, 4, 5, 6, 7, 8, 9, 10}},
      {false, 0, 0, 12 | 2, {1, 2, 3, 5, 6, 7, 8, 9, 10}},
      {false, 0, 0, 0, {}},
      {true, 0, 0, 12 | 2, {1, 2, 3, 5, 6, 8, 9, 10}},
      {false, 1, 11, 12, {9, 10}},
      {false, 2, 6, 12, {9, 10}},
      {false, 2, 6, 12, {}, false},
  };
  TFormItemListPrint report(&printer);
  report.Init();
  for (const TCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("shop %1 grouping %2 options %3").arg(c.AtShop).arg(c.Grouping).arg(c.Options).toStdString());
    f.Category(11)->SetEnabled(c.Treatments);
    report.Grouping = c.Grouping;
    report.Groups.Clear();
    if (c.Grouping == 1) report.Groups.AddObject(QString(), f.Category(c.Group));
    if (c.Grouping == 2) report.Groups.AddObject(QString(), SupplierList->FindByID(c.Group));
    report.Options = c.Options;
    report.SetShop(c.AtShop ? CurrentShop : nullptr);
    report.BuildList();
    QList<int> ids;
    for (TVesmarMenuItem* item : *report.Items()) ids << item->ID();
    EXPECT_EQ(ids, c.IDs);
    if (c.AtShop) {
      EXPECT_EQ(report.ShopCaption, U("銀座店"));
    }
  }
  f.Category(11)->SetEnabled(true);
  report.Grouping = 2;
  EXPECT_EQ(report.ItemCells(f.Item(9))[6], U("トリートメント")) << "by supplier: the category's caption";
  report.Grouping = 1;
  EXPECT_EQ(report.ItemCells(f.Item(9))[6], U("東京化粧品"));
}

// The CSV: 9 headings without the stock value and 10 fields a line (the last empty), amounts
// of four digits quoted, CP932 with CR LF.
TEST_F(ItemListPrintTest, TheCsvHeadingsFieldsAndQuotes) {
  TItemStock stock;
  stock.Set(f.Item(10), 3);
  TFormItemListPrint report(&printer);
  report.Init();
  report.Grouping = 1;
  report.Groups.Clear();
  report.Groups.AddObject(U("トリートメント"), f.Category(11));
  report.Options = 12 | 128;
  report.SetShop(nullptr);
  report.BuildList();
  const QString csv = tmp.File(F("items.csv"));
  ASSERT_EQ(report.ExportCsv(csv), 0);
  const QString text = FromCp932(ReadBytes(csv));
  const QStringList lines = text.split(F("\r\n"));
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], U("商品ID,分類,商品名,店販,在庫,価格,仕入額,仕入先,在庫数"));
  EXPECT_EQ(lines[1], U("9,トリートメント,商品9,○,○,900,90,東京化粧品,,"));
  EXPECT_EQ(lines[2], U("10,トリートメント,商品10,○,○,\"1,000\",100,東京化粧品,3,"));
  EXPECT_TRUE(lines[3].isEmpty());
  report.Options = 12 | 32;
  ASSERT_EQ(report.ExportCsv(csv), 0);
  EXPECT_TRUE(FromCp932(ReadBytes(csv)).startsWith(U("商品ID,分類,商品名,店販,在庫,価格,仕入額,仕入先,在庫数,在庫金額\r\n")));
  EXPECT_TRUE(FromCp932(ReadBytes(csv)).contains(U(",3,300\r\n")));
}

// ---------------------------------------------------------------- the stock print dialog

class StockPrintDlgTest : public ::testing::Test {
 protected:
  StockPrintDlgTest() : clock(EncodeDate(2024, 6, 3)) {
    pdf = tmp.File(F("stock.pdf"));
    VesmarPrinterDevice().setOutputFormat(QPrinter::PdfFormat);
    VesmarPrinterDevice().setOutputFileName(pdf);
  }
  ~StockPrintDlgTest() override { VesmarPrinterDevice().setOutputFileName(QString()); }
  bool Run(std::function<int(TStockPrintDlg&)> drive) {
    f.Dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& form) { return drive(static_cast<TStockPrintDlg&>(form)); }));
    return StockPrintDlg()->Execute();
  }
  TItemPagesFolder f;
  FixedClock clock;
  TempFolder tmp;
  QString pdf;
};

// 分類なし empties and disables the group list and prints every item; 全て解除 then OK prints no
// group; the stock date is the one the page set.
TEST_F(StockPrintDlgTest, GroupingGroupsAndTheStockDate) {
  ASSERT_TRUE(HasProgram(F("pdftotext")));
  StockPrintDlg()->StockDate = EncodeDate(2024, 3, 5);
  StockPrintDlg()->Shop = nullptr;
  ASSERT_TRUE(Run([](TStockPrintDlg& d) {
    EXPECT_EQ(d.CLBoxCategory->count(), 2);
    d.RadioNone->click();
    EXPECT_EQ(d.CLBoxCategory->count(), 0);
    EXPECT_FALSE(d.CLBoxCategory->isEnabled());
    EXPECT_TRUE(d.LabelGroups->isHidden());
    EXPECT_EQ(d.OptionFlags(), 128 | 4 | 8 | 16 | 64);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(GetFormItemListPrint()->Items()->Count(), 10);
  EXPECT_TRUE(ItemPdfText(pdf).contains(U("2024年3月5日（火）現在の在庫数")));
  ASSERT_TRUE(Run([](TStockPrintDlg& d) {
    d.RadioCategory->click();
    d.ButtonUncheckAll->Click();
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(GetFormItemListPrint()->Groups.Count(), 0);
  EXPECT_EQ(GetFormItemListPrint()->Items()->Count(), 0);
  EXPECT_FALSE(ItemPdfText(pdf).contains(U("商品1")));
}

// One bit per box (bit 128 always); the group list as the master lists hold it at each use.
TEST_F(StockPrintDlgTest, TheOptionBitsAndTheGroupsOfNow) {
  TStockPrintDlg* d = StockPrintDlg();
  struct TBox {
    QCheckBox* Box;
    int Bit;
  };
  const TBox boxes[] = {{d->CBoxPageByCategory, 1}, {d->CBoxExistOnly, 2},       {d->CBoxPrintSales, 4},
                        {d->CBoxPrintStore, 8},     {d->CBoxPrintDate, 16},      {d->CBoxPrintTotalCost, 32},
                        {d->CBoxPrintStockDate, 64}};
  for (const TBox& only : boxes) {
    for (const TBox& b : boxes) b.Box->setChecked(b.Box == only.Box);
    EXPECT_EQ(d->OptionFlags(), 128 | only.Bit) << only.Bit;
  }
  f.Category(11)->SetEnabled(false);
  EXPECT_FALSE(Run([](TStockPrintDlg& dlg) {
    EXPECT_EQ(dlg.CLBoxCategory->count(), 1) << "a category no longer offered is left out";
    return int(mrCancel);
  }));
}

// ---------------------------------------------------------------- the item administration

class ItemAdminTest : public ::testing::Test {
 protected:
  explicit ItemAdminTest(bool admin = true) : f(admin) {
    ItemAdminSortKey = 0;
    ItemAdminDescending = false;
    Environment->ItemAdmin = TItemAdminEnv();
    Environment->ItemAdmin.ShowByCategory = true;
    page = CreateChildPage<TFormItemAdmin>();
    page->RefreshPage();
    page->UpdatePage();
  }
  ~ItemAdminTest() override { delete page; }
  QList<int> Shown() const {
    QList<int> ids;
    for (int r = 1; r < page->GridItem->RowCount(); ++r)
      if (page->RowItem(r)) ids << page->RowItem(r)->ID();
    return ids;
  }
  QList<int> MarkedIDs() const {
    QList<int> ids;
    for (TVesmarMenuItem* m : *page->Marked()) ids << m->ID();
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  TItemPagesFolder f;
  TFormItemAdmin* page = nullptr;
};

class ItemAdminShopTest : public ItemAdminTest {
 protected:
  ItemAdminShopTest() : ItemAdminTest(false) {}
};

// Ctrl keeps the marks and two marked rows open the bulk menu; Shift marks a run of rows.
TEST_F(ItemAdminTest, MarkingRowsAndTheBulkMenu) {
  ASSERT_EQ(Shown(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
  page->GridItemMouseDown(2, Qt::NoModifier);
  page->GridItemMouseDown(4, Qt::ControlModifier);
  EXPECT_EQ(MarkedIDs(), QList<int>({2, 4}));
  page->ButtonItemInfoClick();
  EXPECT_EQ(page->LastPopup, page->PopupRangeEdit);
  page->PopupRangeEdit->hide();
  page->GridItemMouseDown(3, Qt::NoModifier);
  page->GridItemMouseDown(7, Qt::ShiftModifier);
  EXPECT_EQ(MarkedIDs(), QList<int>({3, 4, 5, 6, 7}));
  page->ButtonItemDelClick();
  EXPECT_EQ(page->LastPopup, page->PopupRangeDel);
  page->PopupRangeDel->hide();
  // A bulk price on the marked items: stored and shown.
  f.Dialogs.Push(TDialogAnswer::Input(U("１，２００")));
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->popRangeCategoryClick(2);
  EXPECT_TRUE(f.Dialogs.Last().Text.startsWith(U("選択した全ての商品の価格を「")));
  EXPECT_EQ(f.F.Count(F("SELECT COUNT(*) FROM Menu_I WHERE Price = 1200")), 5);
  EXPECT_EQ(f.Item(5)->Price, Currency(1200));
  EXPECT_EQ(page->GridItem->Cells(2, page->RowOfItem(5)), F("1,200"));
  ASSERT_NE(page->CurrentItem(), nullptr);
  EXPECT_EQ(page->CurrentItem()->ID(), 7) << "the current item kept across the reload";
  // Unreadable numbers are refused.
  page->GridItemMouseDown(1, Qt::NoModifier);
  page->GridItemMouseDown(2, Qt::ControlModifier);
  f.Dialogs.Push(TDialogAnswer::Input(F("abc")));
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->popRangeCategoryClick(5);
  EXPECT_EQ(f.Dialogs.Last().Text, U("適切な値を入力してください"));
}

// A heading click sorts by its column, ascending and descending in turn; equal items stay in
// their stored order.
TEST_F(ItemAdminTest, SortingByEachColumn) {
  struct TItemValues {
    const char* Caption;
    int Price, ForSale, ForInner, Stock, Warning, Cost, Supplier;
    const char* Memo;
  };
  const TItemValues values[8] = {{"c", 500, 1, 0, 3, 7, 40, 4, "q"},  {"a", 300, 0, 1, 0, 6, 10, 6, "w"},
                                 {"h", 800, 1, 1, 5, 5, 30, 0, "e"},  {"b", 100, 0, 1, 1, 4, 80, 4, "r"},
                                 {"g", 200, 1, 0, -2, 3, 60, 6, "t"}, {"d", 700, 1, 1, 4, 2, 20, 0, "y"},
                                 {"f", 600, 1, 1, 2, 1, 70, 4, "u"},  {"e", 400, 1, 1, 6, 0, 50, 6, "i"}};
  for (int id = 1; id <= 8; ++id) {
    const TItemValues& v = values[id - 1];
    f.F.Exec(F("UPDATE Menu_I SET Caption = ?, Price = ?, ForSale = ?, ForInner = ?, WarningCount = ?, Cost = ?, "
               "SupplierID = ?, Memo = ? WHERE ItemID = ?"),
             {QString::fromLatin1(v.Caption), v.Price, v.ForSale, v.ForInner, v.Warning, v.Cost, v.Supplier,
              QString::fromLatin1(v.Memo), id});
    if (v.Stock != 0) f.Stock(id, id, Date() - 1, std::max(v.Stock, 0), std::max(-v.Stock, 0));
  }
  f.F.Master()->LoadItemMenuList();
  page->SetShop(CurrentShop);
  struct TCase {
    int Col;
    QList<int> Ascending;
  };
  const TCase cases[] = {
      {1, {2, 4, 1, 6, 8, 7, 5, 3}},  {2, {4, 5, 2, 8, 1, 7, 6, 3}}, {3, {2, 4, 1, 3, 5, 6, 7, 8}},
      {4, {1, 5, 2, 3, 4, 6, 7, 8}},  {5, {5, 2, 4, 7, 1, 6, 3, 8}}, {6, {8, 7, 6, 5, 4, 3, 2, 1}},
      {7, {2, 6, 3, 1, 8, 5, 7, 4}},  {8, {5, 2, 4, 6, 1, 7, 3, 8}}, {9, {3, 6, 1, 4, 7, 2, 5, 8}},
      {10, {3, 8, 1, 4, 5, 7, 2, 6}}, {11, {1, 2, 3, 4, 5, 6, 7, 8}}, {0, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Col);
    ItemAdminDescending = true;  // the click turns it round
    page->HeadingClick(c.Col);
    EXPECT_EQ(ItemAdminSortKey, c.Col);
    EXPECT_FALSE(ItemAdminDescending);
    EXPECT_EQ(Shown(), c.Ascending);
  }
  page->HeadingClick(3);
  EXPECT_TRUE(ItemAdminDescending);
  EXPECT_EQ(Shown(), QList<int>({1, 3, 5, 6, 7, 8, 2, 4})) << "the ties in the stored order, not turned round";
  page->HeadingClick(2);
  EXPECT_FALSE(ItemAdminDescending) << "every click turns the direction round";
  EXPECT_EQ(Shown(), QList<int>({4, 5, 2, 8, 1, 7, 6, 3}));
  // The supplier view: the columns after 分類 name the same keys.
  page->RadioSupplier->click();
  page->HeadingClick(3);
  EXPECT_EQ(ItemAdminSortKey, 2);
  page->HeadingClick(9);
  EXPECT_EQ(ItemAdminSortKey, 8);
  page->HeadingClick(10);
  EXPECT_EQ(ItemAdminSortKey, 10) << "columns up to 9 count one less";
  ItemAdminSortKey = 0;
}

// Up and down only in the stored order (the PC's own shop: its shop rows); after sorting by
// price they are refused.
TEST_F(ItemAdminTest, ReorderingOnlyInTheStoredOrder) {
  f.F.Exec(F("UPDATE Menu_I SET SortIndex = ItemID * 10"));
  f.F.Exec(F("UPDATE Menu_IS SET SortIndex = ItemID * 10"));
  f.F.Master()->LoadItemMenuList();
  page->SetShop(CurrentShop);
  page->GridItemMouseDown(2, Qt::NoModifier);
  page->ButtonUpDownClick(1);
  EXPECT_EQ(Shown(), QList<int>({1, 3, 2, 4, 5, 6, 7, 8}));
  EXPECT_EQ(page->CurrentItem()->ID(), 2);
  EXPECT_EQ(f.F.Value(F("SELECT SortIndex FROM Menu_IS WHERE ShopID = 1 AND ItemID = 2")).toInt(), 30) << "the two swap";
  EXPECT_EQ(f.F.Value(F("SELECT SortIndex FROM Menu_IS WHERE ShopID = 1 AND ItemID = 3")).toInt(), 20);
  EXPECT_EQ(f.Item(2)->SortIndex(), 30);
  EXPECT_EQ(f.Item(3)->SortIndex(), 20);
  EXPECT_EQ(page->Marked()->Count(), 1);
  EXPECT_TRUE(page->ButtonUp->isEnabled());
  page->GridItemMouseDown(1, Qt::NoModifier);
  page->ButtonUpDownClick(-1);
  EXPECT_EQ(Shown(), QList<int>({1, 3, 2, 4, 5, 6, 7, 8})) << "nothing above the first row";
  EXPECT_FALSE(page->ButtonUp->isEnabled());
  page->GridItemMouseDown(8, Qt::NoModifier);
  EXPECT_FALSE(page->ButtonDown->isEnabled());
  page->HeadingClick(2);
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->ButtonUpDownClick(-1);
  EXPECT_EQ(f.Dialogs.Last().Text, U("表示順序の変更はID順にしてから行ってください"));
  EXPECT_EQ(f.F.Value(F("SELECT SortIndex FROM Menu_IS WHERE ShopID = 1 AND ItemID = 2")).toInt(), 30);
}

// The stock count is red at the warning count; a receipt on the order list shows at the next
// activation.
TEST_F(ItemAdminTest, TheWarningColourAndTheStockAfterAReceipt) {
  f.F.Exec(F("UPDATE Menu_I SET WarningCount = 5 WHERE ItemID IN (1, 2)"));
  f.F.Master()->LoadItemMenuList();
  f.Stock(1, 1, Date() - 1, 5, 0);
  f.Stock(2, 2, Date() - 1, 6, 0);
  page->SetShop(CurrentShop);
  EXPECT_TRUE(page->StockWarned(page->RowOfItem(1)));
  EXPECT_FALSE(page->StockWarned(page->RowOfItem(2)));
  EXPECT_EQ(page->GridItem->Cells(5, page->RowOfItem(2)), F("6"));
  auto order = TOrder::NewForSupplier(SupplierList->FindByID(4));
  auto line = TOrderItem::NewFromItem(f.Item(2));
  line->OrderCount = 4;
  order->Items()->AddLine(std::move(line));
  ASSERT_GE(GetDModuleItems()->SaveOrder(order.get()), 1);
  ASSERT_TRUE(GetDModuleItems()->ReceiveOrder(order.get()));
  EXPECT_EQ(page->GridItem->Cells(5, page->RowOfItem(2)), F("6"));
  page->FormActivate();
  EXPECT_EQ(page->GridItem->Cells(5, page->RowOfItem(2)), F("10"));
  EXPECT_FALSE(StockChanged);
}

// Renumbering one category tab gives its items 1..n; the other tab's items keep theirs.
TEST_F(ItemAdminTest, RenumberingOneTab) {
  f.F.Exec(F("UPDATE Menu_I SET SortIndex = ItemID * 10"));
  f.F.Master()->LoadItemMenuList();
  page->SetShop(CurrentShop);
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  f.Dialogs.Push(TDialogAnswer::Message(mrOk));
  page->popResetSortIndexClick();
  EXPECT_EQ(f.Dialogs.Last().Text, U("完了しました"));
  for (int id = 1; id <= 8; ++id) EXPECT_EQ(f.F.Value(F("SELECT SortIndex FROM Menu_I WHERE ItemID = ?"), {id}).toInt(), id);
  EXPECT_EQ(f.F.Value(F("SELECT SortIndex FROM Menu_I WHERE ItemID = 9")).toInt(), 90);
}

// All shops: the dialog in mode 2 and the master rows; the PC's shop: mode 1 and its shop row;
// the columns the boxes show.
TEST_F(ItemAdminTest, AllShopsAndTheShopsOwnRows) {
  page->SetShop(nullptr);
  EXPECT_EQ(page->ShopCaption, U("全店合計"));
  page->GridItemMouseDown(page->RowOfItem(2), Qt::NoModifier);
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TItemInfoDlg&>(form);
    EXPECT_EQ(d.Mode, 2);
    d.EBoxCaption->setText(U("改名"));
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  page->ButtonItemInfoClick();
  EXPECT_EQ(f.F.Value(F("SELECT Caption FROM Menu_I WHERE ItemID = 2")).toString(), U("改名"));
  EXPECT_EQ(f.Item(2)->GetCaption(), U("改名"));
  EXPECT_EQ(page->GridItem->Cells(1, page->RowOfItem(2)), U("改名"));
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonItemDelClick();
  EXPECT_EQ(f.F.Value(F("SELECT Status FROM Menu_I WHERE ItemID = 2")).toInt(), 1) << "the master row";
  EXPECT_FALSE(f.Item(2)->GetEnabled());
  EXPECT_FALSE(Shown().contains(2));

  page->SetShop(CurrentShop);
  page->GridItemMouseDown(page->RowOfItem(3), Qt::NoModifier);
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TItemInfoDlg&>(form);
    EXPECT_EQ(d.Mode, 1);
    d.EBoxPrice->SetValue(Currency(999));
    d.EBoxPrice->OnChange(d.EBoxPrice);
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  page->ButtonItemInfoClick();
  EXPECT_EQ(f.F.Value(F("SELECT Price FROM Menu_IS WHERE ShopID = 1 AND ItemID = 3")).toInt(), 999);
  EXPECT_EQ(f.F.Value(F("SELECT Price FROM Menu_I WHERE ItemID = 3")).toInt(), 300) << "the master keeps its price";
  EXPECT_EQ(page->GridItem->Cells(2, page->RowOfItem(3)), F("999"));

  struct TColumn {
    QCheckBox* Box;
    int Col, Width;
  };
  for (const TColumn& c : {TColumn{page->CBoxShowWarning, 6, 48}, TColumn{page->CBoxShowTotalCost, 8, 56},
                           TColumn{page->CBoxShowMemo, 10, 180}}) {
    SCOPED_TRACE(c.Col);
    EXPECT_LT(page->GridItem->ColWidths(c.Col), 1);
    c.Box->click();
    EXPECT_EQ(page->GridItem->ColWidths(c.Col), c.Width);
    EXPECT_LT(page->GridItem->ColWidths(c.Col == 6 ? 8 : 6), 1) << "one column at a time";
    c.Box->click();
  }
}

// Adding an item: the dialog in mode 2 with the next ID and the tab's category; stored.
TEST_F(ItemAdminTest, AddingAnItemStoresItInItsCategory) {
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TItemInfoDlg&>(form);
    EXPECT_EQ(d.Mode, 2);
    EXPECT_EQ(d.Item()->ID(), 11);
    EXPECT_EQ(d.ComboCategory->currentText(), U("シャンプー"));
    d.EBoxCaption->setText(U("新商品"));
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  page->ButtonItemAddClick();
  EXPECT_EQ(f.F.Value(F("SELECT Caption FROM Menu_I WHERE ItemID = 11 AND CategoryID = 10")).toString(), U("新商品"));
  EXPECT_EQ(f.F.Value(F("SELECT Status FROM Menu_IS WHERE ShopID = 1 AND ItemID = 11")).toInt(), 0) << "offered by the shop";
  ASSERT_TRUE(f.Item(11));
  EXPECT_GE(f.Category(10)->Menus()->IndexOf(f.Item(11)), 0);
  EXPECT_TRUE(Shown().contains(11));
}

// Without the master-administration role: a shop page whose bulk menu changes only price and
// use, and deleting writes the shop row; the deleted item shows only with 削除済みも表示.
TEST_F(ItemAdminShopTest, RolesAndDeletedItems) {
  EXPECT_FALSE(page->ButtonItemAdd->isEnabled());
  EXPECT_FALSE(page->ButtonItemCopy->isEnabled());
  QStringList enabled;
  for (QAction* a : page->PopupRangeEdit->actions())
    if (!a->isSeparator() && a->isEnabled()) enabled << a->text();
  EXPECT_EQ(enabled, QStringList({U("価格"), U("店販で使用"), U("在庫で使用")}));
  page->GridItemMouseDown(page->RowOfItem(3), Qt::NoModifier);
  EXPECT_EQ(page->ButtonItemDel->Caption(), U("商品の削除"));
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->ButtonItemDelClick();
  EXPECT_EQ(f.Dialogs.Last().Text, U("「商品3」を削除します。よろしいですか？"));
  EXPECT_EQ(f.F.Value(F("SELECT Status FROM Menu_IS WHERE ShopID = 1 AND ItemID = 3")).toInt(), 1);
  EXPECT_FALSE(Shown().contains(3));
  page->CBoxShowDeleted->click();
  ASSERT_TRUE(Shown().contains(3));
  page->GridItemMouseDown(page->RowOfItem(3), Qt::NoModifier);
  EXPECT_EQ(page->ButtonItemDel->Caption(), U("商品の復元"));
  EXPECT_TRUE(Environment->ItemAdmin.ShowDeleted) << "stored at the change";
  TVesmarEnvironment reread;
  LoadEnvironment(reread);
  EXPECT_TRUE(reread.ItemAdmin.ShowDeleted) << "written to the INI file";
}

// Without the master-administration role "すべて削除" still deletes the marked items of the
// PC's shop: their shop rows, the master rows unchanged.
TEST_F(ItemAdminShopTest, BulkDeleteOfTheShopsItems) {
  page->GridItemMouseDown(page->RowOfItem(1), Qt::NoModifier);
  page->GridItemMouseDown(page->RowOfItem(2), Qt::ControlModifier);
  f.Dialogs.Push(TDialogAnswer::Message(mrYes));
  page->popRangeCategoryClick(7);
  EXPECT_EQ(f.Dialogs.Last().Text, U("選択した全ての商品を削除します\r\nよろしいですか？"));
  EXPECT_EQ(f.F.Count(F("SELECT COUNT(*) FROM Menu_IS WHERE ShopID = 1 AND Status = 1")), 2);
  EXPECT_EQ(f.F.Count(F("SELECT COUNT(*) FROM Menu_I WHERE Status = 1")), 0);
  EXPECT_EQ(Shown(), QList<int>({3, 4, 5, 6, 7, 8}));
  // A value of the master is not changed without the role.
  page->GridItemMouseDown(page->RowOfItem(3), Qt::NoModifier);
  page->GridItemMouseDown(page->RowOfItem(4), Qt::ControlModifier);
  f.Dialogs.Push(TDialogAnswer::Input(F("memo")));
  page->popRangeCategoryClick(6);
  EXPECT_EQ(f.F.Count(F("SELECT COUNT(*) FROM Menu_I WHERE Memo = 'memo'")), 0);
}

// ---------------------------------------------------------------- the item count editor

class ItemCountEditorTest : public ::testing::Test {
 protected:
  bool Run(std::function<int(TItemCountEditor&)> drive) {
    f.Dialogs.Push(TDialogAnswer::FormDriven([drive](QDialog& form) { return drive(static_cast<TItemCountEditor&>(form)); }));
    return GetItemCountEditor()->Execute();
  }
  static int Row(TItemCountEditor& d, int id) {
    for (int r = 1; r < d.GridItem->RowCount(); ++r)
      if (d.RowItem(r) && d.RowItem(r)->ID() == id) return r;
    return -1;
  }
  TItemPagesFolder f;
};

// Counts on two tabs add up; Cancel gives False; text that is no count is shown back.
TEST_F(ItemCountEditorTest, CountsOnTwoTabsAndRefusedText) {
  EXPECT_FALSE(Run([](TItemCountEditor& d) {
    d.GridItemSetEditText(2, Row(d, 1), F("3"));
    d.TabsCategory->setCurrentIndex(1);
    d.GridItemSetEditText(2, Row(d, 9), F("2"));
    EXPECT_EQ(d.LabelTotal->text(), U("選択総数： 5"));
    for (const char* text : {"-1", "abc"}) {
      d.GridItemSetEditText(2, Row(d, 9), QString::fromLatin1(text));
      d.GridItemSelectCell(2, Row(d, 10));
      EXPECT_EQ(d.GridItem->Cells(2, Row(d, 9)), F("2")) << text;
    }
    d.ButtonCancel->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(f.Item(1)->Tag, 3);
  // The next use starts from 0; a count typed and OK without leaving the cell counts.
  EXPECT_TRUE(Run([](TItemCountEditor& d) {
    EXPECT_EQ(d.LabelTotal->text(), U("選択総数： 0"));
    const int row = Row(d, 2);
    d.GridItem->SetCol(2);
    d.GridItem->SetRow(row);
    d.GridItem->ShowEditor();
    d.GridItem->InplaceEditor()->SetEditText(F("12"));
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(f.Item(2)->Tag, 12);
}

// Showing (activating) the dialog switches the cell editor off.
TEST_F(ItemCountEditorTest, ActivatingSwitchesTheEditorOff) {
  EXPECT_FALSE(Run([](TItemCountEditor& d) {
    d.GridItem->SetEditorMode(true);
    EXPECT_TRUE(d.GridItem->EditorMode());
    d.show();
    EXPECT_FALSE(d.GridItem->EditorMode());
    d.hide();
    return int(mrCancel);
  }));
}

// The stock-ins of the day: the last one of an item wins; the supplier view leaves out the
// categories without the supplier's items.
TEST_F(ItemCountEditorTest, TheDaysStockInAndTheSupplierView) {
  const TDateTime day = EncodeDate(2024, 5, 10);
  f.Stock(1, 4, day, 4, 0);
  f.Stock(2, 4, day + 0.5, 6, 0);
  f.Stock(3, 5, day - 1, 9, 0);
  EXPECT_TRUE(Run([day](TItemCountEditor& d) {
    d.DBoxDate->SetDate(day);
    d.ButtonApplyFromInClick();
    EXPECT_EQ(d.GridItem->Cells(2, Row(d, 4)), F("6"));
    EXPECT_EQ(d.GridItem->Cells(2, Row(d, 5)), F("0"));
    d.RadioSupplier->click();
    EXPECT_EQ(d.TabsMain->tabText(0), U("（未指定）"));
    d.TabsMain->setCurrentIndex(d.TabsMain->count() - 1);  // 東京化粧品
    EXPECT_EQ(d.GridItem->Cells(0, 1), U("トリートメント"));
    EXPECT_EQ(d.GridItem->RowCount(), 3) << "items 9 and 10, no row of シャンプー";
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  EXPECT_EQ(f.Item(4)->Tag, 6);
}

// The hub's "商品ラベル" prints each chosen item's labels through the editor.
TEST_F(ItemCountEditorTest, TheHubsLabelsFollowTheCounts) {
  ASSERT_TRUE(HasProgram(F("pdfinfo")));
  SetItemCountPicker([] { return GetItemCountEditor()->Execute(); });
  f.Dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TItemCountEditor&>(form);
    d.GridItemSetEditText(2, Row(d, 1), F("2"));
    d.GridItemSetEditText(2, Row(d, 3), F("1"));
    d.ButtonOK->Click();
    return d.ModalResult();
  }));
  TempFolder tmp;
  const QString pdf = tmp.File(F("labels.pdf"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  TFormDataAdmin* hub = GetFormDataAdmin();
  hub->ButtonBarcodePrintClick(&printer);
  SetItemCountPicker({});
  delete hub;
  EXPECT_EQ(ItemPdfPages(pdf), 3);
  const QString text = ItemPdfText(pdf);
  EXPECT_EQ(text.count(QRegularExpression(U("商品1(?![0-9])"))), 2) << text.toStdString();
  EXPECT_EQ(text.count(U("商品3")), 1);
}

}  // namespace
}  // namespace vesmar::test
