/*
 * Edits a private copy of a purchase order and gives it back to the caller on OK. Execute loads
 * the shop's items and stock movements, links each movement to its item and puts the order's
 * counts and costs on them; from then on typed counts live in the movements and typed costs in the
 * items. The order's own lines are derived data: ApplyLines rebuilds them, and has to run before
 * the totals, a preview, a print, a mail or the hand-back. ShowOrder refreshes the whole screen
 * after loading or a change of supplier, with FShowing set while it fills controls whose signals
 * would otherwise write into the order.
 */
#include "goods/orders/VesmarMakeOrderDlg.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/goods/VesmarItemsDm.h"
#include "database/goods/VesmarOrders.h"
#include "goods/common/GoodsPageTools.h"
#include "goods/orders/VesmarOrderPrintFm.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>

namespace {

// A function-local static is built on first use, so the sender can be installed at any point of
// the program's start. The reference lets SetOrderMailSender replace it in place.
TOrderMailSender& MakeOrderMailSender() {
  static TOrderMailSender sender;
  return sender;
}

constexpr TColor MakeOrderEntryColor = 0x80F5F9;
constexpr TColor MakeOrderDisabledText = 0x808080;

QString MakeOrderMoney(Currency value) { return Format(QStringLiteral("%m"), {value}); }
// Digits with thousands separators and no currency sign, for the grid: 12345 becomes 12,345.
QString MakeOrderYen(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }

}  // namespace

void SetOrderMailSender(TOrderMailSender sender) { MakeOrderMailSender() = std::move(sender); }
// An empty std::function converts to false, so installing an empty sender switches mailing off
// again.
bool HasOrderMailSender() { return static_cast<bool>(MakeOrderMailSender()); }

// FOrder starts as an empty order, not null, because UpdateHookButtons at the end of the
// constructor already reads its supplier.
TMakeOrderDlg::TMakeOrderDlg(QWidget* parent)
    : TCustomSmallDlg(parent),
      FOrder(TOrder::New()),
      FStockList(std::make_unique<TVesmarStockHistoryList>(true)),
      FItemList(std::make_unique<TVesmarMenuList>(true)) {
  setObjectName(QStringLiteral("MakeOrderDlg"));
  setWindowTitle(QStringLiteral("注文書作成"));
  SetHeaderText(QStringLiteral("注文書の作成を行います"));
  ButtonOK->SetCaption(QStringLiteral("保存"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(8, 4, 8, 4);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("仕入先"), body));
  ComboSupplier = new QComboBox(body);
  ComboSupplier->setObjectName(QStringLiteral("ComboSupplier"));
  ComboSupplier->setMinimumWidth(200);
  ComboSupplier->setMaxVisibleItems(ComboDropDownCount);
  top->addWidget(ComboSupplier);
  top->addSpacing(16);
  top->addWidget(new QLabel(QStringLiteral("担当スタッフ"), body));
  ComboStaff = new QComboBox(body);
  ComboStaff->setObjectName(QStringLiteral("ComboStaff"));
  ComboStaff->setMinimumWidth(140);
  ComboStaff->setMaxVisibleItems(ComboDropDownCount);
  top->addWidget(ComboStaff);
  top->addStretch();
  layout->addLayout(top);

  PageMain = new QTabWidget(body);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  SheetGeneral = new QWidget;
  SheetGeneral->setObjectName(QStringLiteral("SheetGeneral"));
  auto* general = new QVBoxLayout(SheetGeneral);
  general->setContentsMargins(2, 2, 2, 2);
  GridItem = MakeGoodsEntryGrid(SheetGeneral, 18);
  GridItem->setMinimumSize(720, 280);
  PanelNoItem = new QLabel(QStringLiteral("仕入先が選択されていません"), SheetGeneral);
  PanelNoItem->setObjectName(QStringLiteral("PanelNoItem"));
  PanelNoItem->setAlignment(Qt::AlignCenter);
  general->addWidget(GridItem, 1);
  general->addWidget(PanelNoItem, 1);
  PageMain->addTab(SheetGeneral, QStringLiteral("一般"));
  SheetDetail = new QWidget;
  SheetDetail->setObjectName(QStringLiteral("SheetDetail"));
  auto* detail = new QVBoxLayout(SheetDetail);
  RadioTo = new QGroupBox(QStringLiteral("宛名"), SheetDetail);
  RadioTo->setObjectName(QStringLiteral("RadioTo"));
  // The layout stays empty here; ShowOrder adds one radio button for each recipient line of the
  // supplier.
  new QHBoxLayout(RadioTo);
  detail->addWidget(RadioTo);
  detail->addWidget(new QLabel(QStringLiteral("特記事項"), SheetDetail));
  MemoOrder = new QPlainTextEdit(SheetDetail);
  MemoOrder->setObjectName(QStringLiteral("MemoOrder"));
  detail->addWidget(MemoOrder, 1);
  PageMain->addTab(SheetDetail, QStringLiteral("詳細"));
  layout->addWidget(PageMain, 1);

  auto* bottom = new QHBoxLayout;
  auto* totals = new QGridLayout;
  auto figure = [body](const char* name) {
    auto* l = new QLabel(body);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(100);
    return l;
  };
  LabelTotalCostWithoutTax = figure("LabelTotalCostWithoutTax");
  LabelTax = figure("LabelTax");
  LabelTotalCostWithTax = figure("LabelTotalCostWithTax");
  LabelTotalCostWithTaxCaption = new QLabel(QStringLiteral("合計"), body);
  LabelTotalCostWithTaxCaption->setObjectName(QStringLiteral("LabelTotalCostWithTaxCaption"));
  totals->addWidget(new QLabel(QStringLiteral("小計"), body), 0, 0, Qt::AlignCenter);
  totals->addWidget(new QLabel(QStringLiteral("消費税"), body), 0, 1, Qt::AlignCenter);
  totals->addWidget(LabelTotalCostWithTaxCaption, 0, 2, Qt::AlignCenter);
  totals->addWidget(LabelTotalCostWithoutTax, 1, 0);
  totals->addWidget(LabelTax, 1, 1);
  totals->addWidget(LabelTotalCostWithTax, 1, 2);
  bottom->addLayout(totals);
  bottom->addStretch();
  auto button = [body](const char* name, const QString& caption) {
    auto* b = new TXvButton(body);
    b->setObjectName(QString::fromLatin1(name));
    b->SetCaption(caption);
    b->setFixedSize(96, 28);
    return b;
  };
  ButtonPreview = button("ButtonPreview", QStringLiteral("プレビュー"));
  ButtonPrint = button("ButtonPrint", QStringLiteral("印刷"));
  ButtonSendMail = button("ButtonSendMail", QStringLiteral("メール送信"));
  bottom->addWidget(ButtonPreview);
  bottom->addWidget(ButtonPrint);
  bottom->addWidget(ButtonSendMail);
  layout->addLayout(bottom);
  SetBodyWidget(body);
  resize(780, 600);

  // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
  // filling the boxes in code does not trigger these handlers.
  connect(ComboSupplier, &QComboBox::activated, this, [this] { ComboSupplierChange(); });
  connect(ComboStaff, &QComboBox::activated, this, [this] { ComboStaffChange(); });
  // textChanged also fires when ShowOrder sets the text, so FShowing has to hold that back.
  connect(MemoOrder, &QPlainTextEdit::textChanged, this, [this] {
    if (!FShowing) MemoOrderChange();
  });
  ButtonPreview->OnClick = [this](QObject*) { ButtonPreviewClick(); };
  ButtonPrint->OnClick = [this](QObject*) { ButtonPrintClick(); };
  ButtonSendMail->OnClick = [this](QObject*) { ButtonSendMailClick(); };
  // The four callbacks draw a cell, decide on a selection, take typed text, and tell whether a
  // cell is a count or cost cell of a row that holds an item.
  HookGoodsEntryGrid(GridItem, {[this](QPainter& p, int c, int r, const QRect& rect) { DrawCell(p, c, r, rect); },
                               [this](int c, int r) { return GridItemSelectCell(c, r); },
                               [this](int c, int r, const QString& v) { GridItemSetEditText(c, r, v); },
                               [this](int c, int r) { return (c == CountCol || c == CostCol) && RowItem(r); }});
  // Mouse moves over the grid arrive at its viewport, so the filter has to sit there and not on
  // the grid itself.
  GridItem->viewport()->installEventFilter(this);
  UpdateHookButtons();
}

// The movements were also linked to items of the master list, which is not owned here. The links
// must go before FStockList is destroyed, or those items would keep pointers to deleted movements.
TMakeOrderDlg::~TMakeOrderDlg() { UnlinkStockMovements(FStockList.get()); }

// Shows a hand over cells that can be typed in and an arrow elsewhere; the heading row has no
// item, so it gets the arrow. The event is then passed on, not swallowed.
bool TMakeOrderDlg::eventFilter(QObject* watched, QEvent* event) {
  if (GridItem && watched == GridItem->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    int c = -1, r = -1;
    const bool hand = GridItem->MouseToCell(p.x(), p.y(), c, r) && (c == CountCol || c == CostCol) && RowItem(r);
    GridItem->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

void TMakeOrderDlg::UpdateHookButtons() {
  ApplyHookState(ButtonSendMail, HasOrderMailSender() && FOrder->Supplier(),
                 QStringLiteral("注文書を仕入先にメールで送信します"), QStringLiteral("メール送信の画面"));
}

// Null gives false at once. Otherwise the order is written only after OK, so on Cancel the edits
// stay in the copy, which the next call replaces.
bool TMakeOrderDlg::Execute(TOrder* order) {
  if (!order) return false;
  FStoredByMail = false;
  FOrder = TOrder::New();
  FOrder->Assign(order);
  FShowing = true;
  ComboSupplier->clear();
  // Only suppliers in use are offered, so an order for a disabled one opens with no supplier
  // selected in the box, though its items are still listed.
  if (SupplierList)
    for (TSupplier* s : *SupplierList)
      if (s->GetEnabled()) AddItemObject(ComboSupplier, s->GetCaption(), s);
  ComboStaff->clear();
  if (CurrentShop)
    for (TStaff* s : *CurrentShop->StaffList()) AddItemObject(ComboStaff, s->GetFullName(), s);
  FShowing = false;
  GetDModuleMaster()->LoadShopItemMenus(CurrentShop, FItemList.get());
  // Falls back from the current shop to the configured shop number, and to 0 when neither is
  // there.
  const int shop = CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0);
  GetDModuleItems()->LoadStockList(FStockList.get(), shop, shop, FOrder->Date);
  // Has to follow both loads and come before the grid is filled: the rows find their stock and
  // count through the item's related object.
  LinkStockMovements(FStockList.get(), {ItemMenuList, FItemList.get()});
  // The order's counts and the costs it was written at.
  for (TOrderItem* line : *FOrder->Items()) {
    // Counts are added up, so two lines of 2 and 3 for one item become 5, and ApplyLines later
    // writes a single line. The cost is simply overwritten, so the last line's cost stays.
    FStockList->GetByItemID(line->ID())->InCount += line->OrderCount;
    if (TVesmarMenuItem* item = FItemList->FindByID(line->ID())) item->Cost = line->Cost;
  }
  PageMain->setCurrentIndex(0);
  ShowOrder();
  if (ShowModal() != mrOk) return false;
  // The last typed value may not have reached the lines yet, since typing changes only the
  // movement or the item.
  ApplyLines();
  order->Assign(FOrder.get());
  return true;
}

void TMakeOrderDlg::EnableOrderButtons(bool enabled) {
  ButtonOK->setEnabled(enabled);
  ButtonPreview->setEnabled(enabled);
  ButtonPrint->setEnabled(enabled);
  UpdateHookButtons();
}

// Safe to repeat: recipient buttons, grid and totals are rebuilt from FOrder each time. Without a
// supplier the notice replaces the grid, and saving, preview, print and mail are disabled.
void TMakeOrderDlg::ShowOrder() {
  FShowing = true;
  ComboStaff->setCurrentIndex(-1);
  for (int i = 0; i < ComboStaff->count(); ++i)
    if (ItemObject(ComboStaff, i) == FOrder->Staff) ComboStaff->setCurrentIndex(i);
  // The buttons belong to the previous supplier's lines; deleting them also removes them from the
  // layout.
  for (QRadioButton* b : RadioToItems) delete b;
  RadioToItems.clear();
  const bool supplier = FOrder->Supplier() != nullptr;
  if (supplier) {
    TStringList* lines = FOrder->ToLines();
    for (int i = 0; i < lines->Count(); ++i) {
      auto* b = new QRadioButton((*lines)[i], RadioTo);
      b->setObjectName(QStringLiteral("RadioTo%1").arg(i));
      RadioTo->layout()->addWidget(b);
      connect(b, &QRadioButton::clicked, this, [this, i] { RadioToClick(i); });
      RadioToItems << b;
    }
    // An index outside the lines falls back to the first one: with 2 lines, index 1 stays and
    // index 3 becomes 0.
    const int index = FOrder->ToIndex >= 0 && FOrder->ToIndex < lines->Count() ? FOrder->ToIndex : 0;
    if (index < RadioToItems.size()) RadioToItems[index]->setChecked(true);
    FOrder->ToIndex = RadioToItems.isEmpty() ? 0 : index;  // the sheet's recipient stays within the lines
  }
  MemoOrder->setPlainText(FOrder->Memo);
  FShowing = false;
  if (supplier) FillGrid();
  GridItem->setVisible(supplier);
  PanelNoItem->setVisible(!supplier);
  EnableOrderButtons(supplier);
  FShowing = true;
  ComboSupplier->setCurrentIndex(-1);
  for (int i = 0; i < ComboSupplier->count(); ++i)
    if (ItemObject(ComboSupplier, i) == FOrder->Supplier()) ComboSupplier->setCurrentIndex(i);
  FShowing = false;
  UpdateTotals();
}

// Lists the supplier's items, one per row, with the item's pointer stored in column 0. RowItem
// reads that pointer back, so drawing, editing and selection all depend on it.
void TMakeOrderDlg::FillGrid() {
  // The cell editor is closed first, so that it does not stay open over a row that is about to
  // show another item.
  GridItem->SetEditorMode(false);
  const char* heads[] = {"分類", "商品ID", "商品名称", "現在庫", "仕入単価", "注文数", "小計", "備考"};
  const int widths[] = {88, 48, 160, 48, 64, 48, 64, 160};
  GridItem->SetColCount(8);
  // The objects are cleared along with the texts; a pointer left behind would make RowItem report
  // an item on a row that no longer shows it.
  for (int r = 0; r < GridItem->RowCount(); ++r)
    for (int c = 0; c < 8; ++c) {
      GridItem->SetCells(c, r, QString());
      GridItem->SetObjects(c, r, nullptr);
    }
  for (int c = 0; c < 8; ++c) {
    GridItem->SetCells(c, 0, QString::fromUtf8(heads[c]));
    GridItem->SetColWidths(c, widths[c]);
    if (TJrelGridColumn* column = GridItem->ColumnOf(c)) {
      column->CanEdit = c == CountCol || c == CostCol;
      column->SetButtonStyle(c == CountCol ? cbsSpin : cbsSimple);
    }
  }
  FItemList->SortByCategory();
  TSupplier* supplier = FOrder->Supplier();
  int row = 0;
  const TVesmarCategory* last = nullptr;
  bool anyRow = false;
  for (TVesmarMenuItem* item : *FItemList) {
    // Suppliers are compared by ID, so it does not matter whether both sides hold the same
    // supplier object.
    if (!supplier || !item->Supplier || item->Supplier->ID() != supplier->ID()) continue;
    auto* movement = static_cast<TVesmarStockHistory*>(item->RelativeObject());
    // A disabled item appears only while it has a count, so an older order can still be seen and
    // corrected.
    if (!item->GetEnabled() && !(movement && movement->InCount > 0)) continue;
    ++row;
    GridItem->SetRowCount(std::max(GridItem->RowCount(), row + 1));
    // Set before ShowRow, which does nothing for a row without an item.
    GridItem->SetObjects(0, row, item);
    // The caption on the first row of each category; an item without one breaks no run.
    if (item->Category() && (!anyRow || item->Category() != last)) {
      GridItem->SetCells(0, row, item->Category()->GetCaption());
      last = item->Category();
    }
    anyRow = true;
    ShowRow(row);
  }
  // Heading plus items, but at least 2 rows, so that one row remains below the fixed heading: no
  // items gives 2 rows, 5 items give 6.
  GridItem->SetRowCount(std::max(2, row + 1));
  GridItem->SetFixedRows(1);
  GridItem->SetFixedCols(3);
  GridItem->InvalidateGrid();
}

// Null for the heading, for a row out of range and for an empty row, so callers need no range
// check of their own.
TVesmarMenuItem* TMakeOrderDlg::RowItem(int row) const {
  if (row < 1 || row >= GridItem->RowCount()) return nullptr;
  return static_cast<TVesmarMenuItem*>(GridItem->Objects(0, row));
}

// Rewrites the row from the item and its movement, which also puts back the valid value after
// rejected typing. An item without a movement shows a blank stock and zeros.
void TMakeOrderDlg::ShowRow(int row) {
  TVesmarMenuItem* item = RowItem(row);
  if (!item) return;
  auto* movement = static_cast<TVesmarStockHistory*>(item->RelativeObject());
  GridItem->SetCells(1, row, QString::number(item->ID()));
  GridItem->SetCells(2, row, item->GetCaption());
  GridItem->SetCells(3, row, movement ? QString::number(movement->OldCount) : QString());
  GridItem->SetCells(4, row, MakeOrderYen(item->Cost));
  GridItem->SetCells(5, row, movement ? QString::number(movement->InCount) : QStringLiteral("0"));
  GridItem->SetCells(6, row, movement ? MakeOrderYen(item->Cost * movement->InCount) : QStringLiteral("0"));
  GridItem->SetCells(7, row, item->Memo);
}

// Stores the value without touching the row or the totals; both follow when a cell is next
// selected. Blanks around the number are dropped, so " 12 " counts as 12, while an empty text,
// "-1" or "1.5" changes nothing.
void TMakeOrderDlg::GridItemSetEditText(int col, int row, const QString& text) {
  if (col != CountCol && col != CostCol) return;
  TVesmarMenuItem* item = RowItem(row);
  if (!item) return;
  auto* movement = static_cast<TVesmarStockHistory*>(item->RelativeObject());
  int value = 0;
  if (!movement || !TryStrToInt(text.trimmed(), value) || value < 0) return;
  if (col == CountCol)
    movement->InCount = value;
  else
    item->Cost = Currency(value);  // the shop's view only; the master item keeps its cost
}

// Only count and cost cells of item rows can be selected. The row being left is shown again as
// well as the new one, so its subtotal matches what was typed, and the totals are then
// recalculated.
bool TMakeOrderDlg::GridItemSelectCell(int col, int row) {
  if ((col != CountCol && col != CostCol) || !RowItem(row)) return false;
  const int old = GridItem->Row();
  if (old != row) ShowRow(old);
  ShowRow(row);
  UpdateTotals();
  return true;
}

// Replaces the order's lines with one line for each movement that has a count, whichever supplier
// the item belongs to, and returns their number. Counts of 3, 0 and 2 give 2 lines.
int TMakeOrderDlg::ApplyLines() {
  TOrderItemList* lines = FOrder->Items();
  lines->Clear();
  for (TVesmarStockHistory* movement : *FStockList) {
    if (movement->InCount <= 0) continue;
    // The item from FItemList comes first because it carries the cost typed in the grid; the
    // movement's own item is only the fallback.
    TVesmarMenuItem* item = FItemList->FindByID(movement->ID());
    if (!item) item = movement->Item();
    if (!item) continue;  // an item no longer in the lists
    auto line = TOrderItem::NewFromItem(item);
    line->OrderCount = movement->InCount;
    lines->AddLine(std::move(line));
  }
  return lines->Count();
}

// Rebuilds the lines first, since the amounts are read from the order. For tax type 2 the tax is
// put in parentheses, the caption changes to say it is included, and the separate total is hidden.
void TMakeOrderDlg::UpdateTotals() {
  ApplyLines();
  LabelTotalCostWithoutTax->setText(MakeOrderMoney(FOrder->GetSubtotal()));
  const bool included = FOrder->TaxType == 2;
  LabelTax->setText(included ? u'(' + MakeOrderMoney(FOrder->GetTax()) + u')' : MakeOrderMoney(FOrder->GetTax()));
  LabelTotalCostWithTaxCaption->setText(included ? QStringLiteral("(内税表示)") : QStringLiteral("合計"));
  LabelTotalCostWithTax->setText(MakeOrderMoney(FOrder->GetTotal()));
  LabelTotalCostWithTax->setVisible(!included);
}

// The typed counts stay in the movements, so switching to another supplier and back shows them
// again.
void TMakeOrderDlg::ComboSupplierChange() {
  if (FShowing || ComboSupplier->currentIndex() < 0) return;
  FOrder->SetSupplier(static_cast<TSupplier*>(ItemObject(ComboSupplier, ComboSupplier->currentIndex())));
  ShowOrder();
}

void TMakeOrderDlg::ComboStaffChange() {
  if (FShowing) return;
  FOrder->Staff = static_cast<TStaff*>(ItemObject(ComboStaff, ComboStaff->currentIndex()));
}

void TMakeOrderDlg::RadioToClick(int index) {
  if (!FShowing) FOrder->ToIndex = index;
}

void TMakeOrderDlg::MemoOrderChange() { FOrder->Memo = MemoOrder->toPlainText(); }

// The lines are rebuilt first, so that a count typed just before the click is included.
void TMakeOrderDlg::ButtonPreviewClick() {
  ApplyLines();
  GetFormOrderPrint()->Preview(FOrder.get());
}

void TMakeOrderDlg::ButtonPrintClick() {
  ApplyLines();
  GetFormOrderPrint()->Print(FOrder.get());
}

// Sends first and stores afterwards, so an unsent mail leaves no order and no log entry. The
// sender may change the recipient, subject and text through its references, and the log then
// records them as they were sent.
void TMakeOrderDlg::ButtonSendMailClick() {
  if (!HasOrderMailSender() || !FOrder->Supplier()) return;
  ApplyLines();
  QString to = FOrder->Supplier()->Address()->Email1;
  QString subject = FOrder->Shop ? QStringLiteral("注文書 ") + FOrder->Shop->GetCaption() : QStringLiteral("注文書");
  QString body;
  FOrder->MakeSheet(1, body);
  // The session log goes into a file of its own, removed once its text is stored.
  const QString folder = Environment && !Environment->TempDir.isEmpty() ? Environment->TempDir : QDir::tempPath();
  QTemporaryFile log(IncludeTrailingPathDelimiter(folder) + QStringLiteral("OrderMailSMTP_XXXXXX.log"));
  // The unique file name exists only once the file has been opened.
  if (!log.open()) {
    ShowError(QStringLiteral("一時フォルダにファイルを作れないため、メールを送信できません。\r\n一時フォルダの設定と空き容量を確"
                             "かめてください。"));
    return;
  }
  // Closing lets the sender write to the file by name. The file stays until the QTemporaryFile
  // goes out of scope, which is after the log entry has read it.
  log.close();
  const TDateTime sendTime = Now();
  if (!MakeOrderMailSender()(to, subject, body, log.fileName())) return;  // nothing stored, nothing logged
  TDModuleItems* items = GetDModuleItems();
  if (items->SaveOrder(FOrder.get()) < 1) {
    ShowError(QStringLiteral("メールは送信しましたが、注文書を保存できませんでした。\r\n") + items->LastError);
    return;
  }
  // Set before the log is written, because the order is stored even if the log entry fails.
  FStoredByMail = true;
  if (items->AddOrderMailLog(FOrder.get(), to, sendTime, subject, body, log.fileName()) != 0)
    ShowError(items->LastError);
}

// The heading row is drawn apart. In the other rows the first three columns get the fixed colour,
// the count cell of an item the entry colour, and the ID and name of a disabled item grey text.
void TMakeOrderDlg::DrawCell(QPainter& p, int col, int row, const QRect& rect) {
  const QString text = GridItem->Cells(col, row);
  if (row == 0) {
    GoodsHeadingCell(p, rect, text, clGridHeader);
    return;
  }
  TVesmarMenuItem* item = RowItem(row);
  TColor fill = clWhite;
  if (col < 3) fill = clGridFixed;
  if (col == CountCol && item) fill = MakeOrderEntryColor;
  p.fillRect(rect, ToQColor(fill));
  p.setPen(ToQColor(item && !item->GetEnabled() && (col == 1 || col == 2) ? MakeOrderDisabledText : clBlack));
  GoodsCellText(p, rect, text, col == 1 || (col >= 3 && col <= 6));
}

// The same dialog is reused, which is why Execute resets the mail flag and reloads its data on
// each call.
TMakeOrderDlg* GetMakeOrderDlg() {
  static QPointer<TMakeOrderDlg> dialog;
  return GoodsDialog(dialog);
}
