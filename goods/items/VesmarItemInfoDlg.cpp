/*
 * Edits one retail item on a private copy and shows its barcode picture and stock movements.
 * Execute copies the caller's item into FItem, lets SetItem and ShowItem fill the controls, and
 * copies back only after OK, so a cancel leaves the caller's item as it was. Each control writes
 * its change straight to FItem, mostly through EBoxIDChange, while FShowing blocks that path
 * whenever code fills the controls. The chosen category is kept apart in Category, next to
 * OldCategory, and is not written to FItem. CheckID guards both places where the dialog ends with
 * OK.
 */
#include "goods/items/VesmarItemInfoDlg.h"

#include "goods/common/GoodsPageTools.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/CsvCells.h"
#include "database/goods/VesmarItemsDm.h"
#include "master/VesmarMasterDm.h"
#include "master/menus/MenuEditorTools.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "slips/editor/SlipDialogsEntry.h"
#include "ui/barcode/BarImage.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// TColor has blue in its high byte, so this is pure blue and not red.
constexpr TColor ItemInfoBlue = 0xFF0000;

// The editors' look (shared with the technique menu's editor).
void SetEditable(QWidget* control, bool editable) { MenuEditorLock(control, editable); }

// The five pictures of the history list: in, out, in and out, from a slip, from an order.
QIcon ItemInfoHistoryIcon(int index) {
  // The order must match the results of StockHistoryIconIndex: 0 green, 1 red, 2 olive, 3 blue, 4
  // purple, with the bytes read as blue, green, red.
  static const TColor colors[5] = {0x00A000, 0x0000C0, 0x008080, 0xC00000, 0x800080};
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(ToQColor(colors[std::clamp(index, 0, 4)]));
  p.setPen(Qt::NoPen);
  p.drawEllipse(1, 1, 10, 10);
  return QIcon(pixmap);
}

}  // namespace

// Rounds a price by the fraction rule of the settings, or by rule 0 while no settings are loaded.
// The tax tools pass their results through it.
double CutPrice(double value) { return RoundPriceFraction(value, Environment ? Environment->FractionType : 0); }

// Picks the picture by the first test that holds, so the origin wins over the counts: a movement
// with a slip gives 3 even if goods went out. Without slip or order, 3 in and 1 out give 2, 3 in
// and 0 out give 0, and 0 in and 1 out give 1. No counts at all give -1, meaning no picture.
int StockHistoryIconIndex(const TVesmarStockHistory* m) {
  if (m->SlipID > 0) return 3;
  if (m->OrderID >= 1) return 4;
  if (m->InCount >= 1 && m->OutCount > 0) return 2;
  if (m->InCount >= 1) return 0;
  return m->OutCount > 0 ? 1 : -1;
}

// Looks through the loaded list first and then asks the table, because a stored row need not be in
// the list. A missing table means that no stored item can hold the ID.
bool ItemIDInUse(int id, const TVesmarMenuItem* except) {
  if (ItemMenuList)
    for (TVesmarMenuItem* item : *ItemMenuList)
      if (item != except && item->ID() == id) return true;
  std::shared_ptr<TDbSession> session = GetDModuleMaster()->Session();
  if (!session->TableExists(QStringLiteral("Menu_I.db"))) return false;
  // SelectValue yields a null value when no row matches, so a value that is not null means the ID
  // is taken.
  return !session
              ->SelectValue(QStringLiteral("SELECT 1 FROM %1 WHERE ItemID = ?").arg(session->TableIdent(QStringLiteral("Menu_I.db"))),
                            {id})
              .isNull();
}

TItemInfoDlg::TItemInfoDlg(QWidget* parent)
    : TCustomSmallDlg(parent),
      FItem(TVesmarMenuItem::NewWithKind(1)),
      FHistory(std::make_unique<TVesmarStockHistoryList>(true)) {
  setObjectName(QStringLiteral("ItemInfoDlg"));
  setWindowTitle(QStringLiteral("商品"));
  SetHeaderText(QStringLiteral("商品の情報を表示します"));
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(6, 4, 6, 4);
  PageInfo = new QTabWidget(body);
  PageInfo->setObjectName(QStringLiteral("PageInfo"));
  SheetInfo = new QWidget;
  SheetInfo->setObjectName(QStringLiteral("SheetInfo"));
  auto* grid = new QGridLayout(SheetInfo);
  int row = 0;
  auto label = [this](const QString& text) { return new QLabel(text, SheetInfo); };
  CBoxEnabled = new QCheckBox(QStringLiteral("この商品を使用する"), SheetInfo);
  CBoxEnabled->setObjectName(QStringLiteral("CBoxEnabled"));
  LabelApply = label(QStringLiteral("適用"));
  LabelApply->setObjectName(QStringLiteral("LabelApply"));
  grid->addWidget(LabelApply, row, 0);
  grid->addWidget(CBoxEnabled, row++, 1, 1, 3);
  EBoxID = new TNValEdit(SheetInfo);
  EBoxID->setObjectName(QStringLiteral("EBoxID"));
  // An ID is shown as plain digits, so grouping commas, decimals and a minus sign are switched
  // off.
  EBoxID->SetPutAComma(false);
  EBoxID->SetFixDecimal(0);
  EBoxID->SetPrmtNegative(false);
  EBoxID->setMaximumWidth(100);
  grid->addWidget(label(QStringLiteral("ID")), row, 0);
  grid->addWidget(EBoxID, row++, 1);
  ComboCategory = new QComboBox(SheetInfo);
  ComboCategory->setObjectName(QStringLiteral("ComboCategory"));
  ComboCategory->setMaxVisibleItems(ComboDropDownCount);
  grid->addWidget(label(QStringLiteral("カテゴリ")), row, 0);
  grid->addWidget(ComboCategory, row++, 1, 1, 3);
  EBoxCaption = new QLineEdit(SheetInfo);
  EBoxCaption->setObjectName(QStringLiteral("EBoxCaption"));
  EBoxCaption->setMinimumWidth(260);
  grid->addWidget(label(QStringLiteral("名称")), row, 0);
  grid->addWidget(EBoxCaption, row++, 1, 1, 3);
  LabelPrice = label(QStringLiteral("価格"));
  LabelPrice->setObjectName(QStringLiteral("LabelPrice"));
  EBoxPrice = new TNValEditC(SheetInfo);
  EBoxPrice->setObjectName(QStringLiteral("EBoxPrice"));
  EBoxPrice->SetFixDecimal(0);
  ButtonPriceTool = new TXvButton(SheetInfo);
  ButtonPriceTool->setObjectName(QStringLiteral("ButtonPriceTool"));
  ButtonPriceTool->SetCaption(QStringLiteral("▼"));
  ButtonPriceTool->setFixedSize(24, 22);
  auto* priceRow = new QHBoxLayout;
  priceRow->addWidget(EBoxPrice);
  priceRow->addWidget(ButtonPriceTool);
  priceRow->addStretch();
  grid->addWidget(LabelPrice, row, 0);
  grid->addLayout(priceRow, row++, 1, 1, 3);
  LabelCost = label(QStringLiteral("仕入額"));
  LabelCost->setObjectName(QStringLiteral("LabelCost"));
  EBoxCost = new TNValEditC(SheetInfo);
  EBoxCost->setObjectName(QStringLiteral("EBoxCost"));
  EBoxCost->SetFixDecimal(0);
  grid->addWidget(LabelCost, row, 0);
  grid->addWidget(EBoxCost, row++, 1);
  LabelSupplier = label(QStringLiteral("仕入先"));
  LabelSupplier->setObjectName(QStringLiteral("LabelSupplier"));
  ComboSupplier = new QComboBox(SheetInfo);
  ComboSupplier->setObjectName(QStringLiteral("ComboSupplier"));
  ComboSupplier->setMaxVisibleItems(ComboDropDownCount);
  grid->addWidget(LabelSupplier, row, 0);
  grid->addWidget(ComboSupplier, row++, 1, 1, 3);
  CBoxForSale = new QCheckBox(QStringLiteral("店販で使用"), SheetInfo);
  CBoxForSale->setObjectName(QStringLiteral("CBoxForSale"));
  CBoxForInner = new QCheckBox(QStringLiteral("在庫で使用"), SheetInfo);
  CBoxForInner->setObjectName(QStringLiteral("CBoxForInner"));
  grid->addWidget(CBoxForSale, row, 1);
  grid->addWidget(CBoxForInner, row++, 2);
  SBoxWarningCount = new TXvSpinEdit(SheetInfo);
  SBoxWarningCount->setObjectName(QStringLiteral("SBoxWarningCount"));
  SBoxWarningCount->SetMinValue(0);
  SBoxWarningCount->SetMaxValue(99999);
  SBoxWarningCount->setSingleStep(5);
  EBoxStock = new QLineEdit(SheetInfo);
  EBoxStock->setObjectName(QStringLiteral("EBoxStock"));
  EBoxStock->setReadOnly(true);
  EBoxStock->setMaximumWidth(90);
  grid->addWidget(label(QStringLiteral("警告数")), row, 0);
  grid->addWidget(SBoxWarningCount, row, 1);
  grid->addWidget(label(QStringLiteral("在庫数")), row, 2, Qt::AlignRight);
  grid->addWidget(EBoxStock, row++, 3);
  LabelWarningMsg = label(QStringLiteral("在庫がないか、残り少ないです"));
  LabelWarningMsg->setObjectName(QStringLiteral("LabelWarningMsg"));
  LabelWarningMsg->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  grid->addWidget(LabelWarningMsg, row++, 1, 1, 3);
  EBoxMemo = new QLineEdit(SheetInfo);
  EBoxMemo->setObjectName(QStringLiteral("EBoxMemo"));
  grid->addWidget(label(QStringLiteral("備考")), row, 0);
  grid->addWidget(EBoxMemo, row++, 1, 1, 3);
  ComboPrepaid = new QComboBox(SheetInfo);
  ComboPrepaid->setObjectName(QStringLiteral("ComboPrepaid"));
  grid->addWidget(label(QStringLiteral("プリペイド")), row, 0);
  grid->addWidget(ComboPrepaid, row++, 1, 1, 2);
  LabelBarcode = label(QStringLiteral("バーコード　"));
  EBoxBarcode = new QLineEdit(SheetInfo);
  EBoxBarcode->setObjectName(QStringLiteral("EBoxBarcode"));
  ButtonResetBarcode = new TXvButton(SheetInfo);
  ButtonResetBarcode->setObjectName(QStringLiteral("ButtonResetBarcode"));
  ButtonResetBarcode->SetCaption(QStringLiteral("自動取得"));
  ButtonResetBarcode->setFixedSize(72, 22);
  auto* barcodeRow = new QHBoxLayout;
  barcodeRow->addWidget(EBoxBarcode);
  barcodeRow->addWidget(ButtonResetBarcode);
  grid->addWidget(LabelBarcode, row, 0);
  grid->addLayout(barcodeRow, row++, 1, 1, 3);
  BarImage = new TBarImage(SheetInfo);
  BarImage->setObjectName(QStringLiteral("BarImage"));
  BarImage->setFixedSize(200, 60);
  grid->addWidget(BarImage, row++, 1, 1, 3);
  LabelAllowEdit = label(QStringLiteral("青色の項目のみ変更できます"));
  LabelAllowEdit->setObjectName(QStringLiteral("LabelAllowEdit"));
  LabelAllowEdit->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
  grid->addWidget(LabelAllowEdit, row++, 0, 1, 4);
  grid->setRowStretch(row, 1);
  PageInfo->addTab(SheetInfo, QStringLiteral("情報"));

  SheetHistory = new QWidget;
  SheetHistory->setObjectName(QStringLiteral("SheetHistory"));
  auto* history = new QVBoxLayout(SheetHistory);
  ListVHistory = new QTreeWidget(SheetHistory);
  ListVHistory->setObjectName(QStringLiteral("ListVHistory"));
  ListVHistory->setRootIsDecorated(false);
  ListVHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListVHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListVHistory->setSortingEnabled(false);
  ListVHistory->setHeaderLabels({QStringLiteral("日付"), QStringLiteral("入庫数"), QStringLiteral("出庫数"), QStringLiteral("備考")});
  ListVHistory->header()->resizeSection(0, 140);
  history->addWidget(ListVHistory, 1);
  ButtonHistoryExport = new TXvButton(SheetHistory);
  ButtonHistoryExport->setObjectName(QStringLiteral("ButtonHistoryExport"));
  ButtonHistoryExport->SetCaption(QStringLiteral("エクスポート"));
  ButtonHistoryExport->setFixedSize(96, 26);
  history->addWidget(ButtonHistoryExport, 0, Qt::AlignRight);
  PageInfo->addTab(SheetHistory, QStringLiteral("入出庫履歴"));
  layout->addWidget(PageInfo, 1);
  SetBodyWidget(body);

  PopupPriceTool = new QMenu(this);
  PopupPriceTool->setObjectName(QStringLiteral("PopupPriceTool"));
  struct TTool {
    const char* Name;
    const char* Caption;
    int Tag;
  };
  // Tag 0 makes a separator. The other tags are the case numbers of PriceToolClick and must stay
  // in step with it.
  for (const TTool& tool : {TTool{"popAddTax", "消費税を足す", 1}, TTool{"popOmitTax", "消費税を引く", 2},
                            TTool{"", "-", 0}, TTool{"popAddAny", "指定金額を足す", 3},
                            TTool{"popOmitAny", "指定金額を引く", 4}, TTool{"", "-", 0},
                            TTool{"popBrowseCalc", "値引き…", 9}}) {
    if (tool.Tag == 0) {
      PopupPriceTool->addSeparator();
      continue;
    }
    QAction* a = PopupPriceTool->addAction(QString::fromUtf8(tool.Caption));
    a->setObjectName(QString::fromLatin1(tool.Name));
    a->setData(tool.Tag);
    // The tag is copied because the lambda outlives the loop and its temporary list; a reference
    // to tool would dangle.
    const int tag = tool.Tag;
    connect(a, &QAction::triggered, this, [this, tag] {
      // Qt does not support exceptions that leave a slot, so an error in a price tool is caught
      // and shown here.
      try {
        PriceToolClick(tag);
      } catch (const Exception& e) {
        ShowError(e.Message());
      }
    });
  }
  ButtonPriceTool->OnClick = [this](QObject*) {
    PopupPriceTool->popup(ButtonPriceTool->mapToGlobal(QPoint(0, ButtonPriceTool->height())));
  };
  ButtonResetBarcode->OnClick = [this](QObject*) { ButtonResetBarcodeClick(); };
  ButtonHistoryExport->OnClick = [this](QObject*) { ButtonHistoryExportClick(); };
  // Resetting the modal result keeps the dialog open when the ID is refused, so the user can
  // correct it without losing the other entries.
  ButtonOK->OnClick = [this](QObject*) {
    if (!CheckID()) SetModalResult(mrNone);
  };

  // clicked reports only the user's action. The setChecked calls in ShowItem therefore do not
  // write back to FItem, and these handlers need no FShowing test.
  connect(CBoxEnabled, &QCheckBox::clicked, this, [this](bool on) { FItem->SetEnabled(on); });
  connect(CBoxForSale, &QCheckBox::clicked, this, [this](bool on) { FItem->ForSale = on; });
  connect(CBoxForInner, &QCheckBox::clicked, this, [this](bool on) { FItem->ForInner = on; });
  // The number names the field for EBoxIDChange. These change signals also fire when code sets a
  // value, which is why that method tests FShowing.
  EBoxID->OnChange = [this](QObject*) { EBoxIDChange(1); };
  connect(ComboCategory, &QComboBox::currentIndexChanged, this, [this] { EBoxIDChange(2); });
  connect(EBoxCaption, &QLineEdit::textChanged, this, [this] { EBoxIDChange(3); });
  EBoxPrice->OnChange = [this](QObject*) { EBoxIDChange(4); };
  EBoxCost->OnChange = [this](QObject*) { EBoxIDChange(5); };
  connect(ComboSupplier, &QComboBox::currentIndexChanged, this, [this] { EBoxIDChange(6); });
  connect(SBoxWarningCount, &QSpinBox::valueChanged, this, [this] { EBoxIDChange(7); });
  connect(EBoxMemo, &QLineEdit::textChanged, this, [this] { EBoxIDChange(8); });
  // activated is sent only for a choice by the user, so refilling the combo box does not come back
  // here.
  connect(ComboPrepaid, &QComboBox::activated, this, [this] { EBoxIDChange(9); });
  connect(EBoxBarcode, &QLineEdit::textChanged, this, [this] { EBoxBarcodeChange(); });
  // The filter goes on exactly the controls of EnterOrder, so a control added to that list also
  // gets the Enter handling.
  for (QWidget* w : EnterOrder()) w->installEventFilter(this);
  SetMode(1);
}

TItemInfoDlg::~TItemInfoDlg() = default;

bool TItemInfoDlg::Execute(TVesmarMenuItem* item, uint8_t mode) {
  if (!item) return false;
  // A stored item is in the retail-item list under its ID; only a new one may take another.
  FIDEditable = !(ItemMenuList && ItemMenuList->FindByID(item->ID()));
  // FIDEditable has to be settled before this call, because SetMode uses it to lock or open the ID
  // box.
  SetMode(mode);
  SetItem(item);
  const bool ok = ShowModal() == mrOk;
  // The whole copy goes back in one step. A changed category is not part of it, so the caller has
  // to compare Category with OldCategory.
  if (ok) item->Assign(FItem.get());
  // The copy refers to the master lists only while the dialog is open.
  FHistory->Clear();
  return ok;
}

// Mode 2 opens all fields; any other value is treated as 1, where only the shop's own fields can
// be changed. It sets locks and colours only, so it may run before an item is loaded.
void TItemInfoDlg::SetMode(uint8_t mode) {
  Mode = mode == 2 ? 2 : 1;
  const bool full = Mode == 2;
  const bool supplierAtShop = Environment && Environment->ItemMenu.InputSupplierAtShop;
  // Even in mode 2 the ID stays locked for an item that is already in the list.
  SetEditable(EBoxID, full && FIDEditable);
  for (QWidget* w : std::initializer_list<QWidget*>{ComboCategory, EBoxCaption, EBoxMemo, EBoxBarcode, ComboPrepaid})
    SetEditable(w, full);
  for (QWidget* w : std::initializer_list<QWidget*>{EBoxPrice, ButtonPriceTool, SBoxWarningCount}) SetEditable(w, true);
  // Cost and supplier belong to the full mode, but the InputSupplierAtShop setting opens them in
  // mode 1 as well. Their labels further down turn blue under the same condition.
  SetEditable(EBoxCost, full || supplierAtShop);
  SetEditable(ComboSupplier, full || supplierAtShop);
  for (QWidget* w : std::initializer_list<QWidget*>{CBoxForSale, CBoxForInner, CBoxEnabled, ButtonResetBarcode})
    w->setEnabled(true);
  LabelAllowEdit->setVisible(Mode == 1);
  // Blue marks what can be changed in mode 1, as LabelAllowEdit tells the user. In mode 2 the hint
  // is hidden and the labels keep the normal text colour.
  const TColor shopColor = Mode == 1 ? ItemInfoBlue : clWindowText;
  for (QWidget* w : std::initializer_list<QWidget*>{LabelPrice, LabelApply, CBoxEnabled, CBoxForSale, CBoxForInner})
    MenuEditorTextColor(w, shopColor);
  MenuEditorTextColor(LabelCost, Mode == 1 && supplierAtShop ? ItemInfoBlue : clWindowText);
  MenuEditorTextColor(LabelSupplier, Mode == 1 && supplierAtShop ? ItemInfoBlue : clWindowText);
}

// Loads the copy and remembers its category twice: OldCategory stays as the starting point, while
// Category follows the combo box.
void TItemInfoDlg::SetItem(TVesmarMenuItem* item) {
  FItem->Assign(item);
  OldCategory = FItem->Category();
  Category = OldCategory;
  PageInfo->setCurrentIndex(0);
  ShowItem();
}

// Writes the state of FItem and Category to all controls. It can run again while the dialog is
// open, as PriceToolClick does after changing the price, so it clears each list before filling it.
void TItemInfoDlg::ShowItem() {
  // Filling the controls sends their change signals. Without the flag, ComboCategory->clear()
  // would reach EBoxIDChange and replace Category before it is selected below, and
  // ComboSupplier->clear() would do the same to the item's supplier.
  FShowing = true;
  ComboCategory->clear();
  if (ItemCategoryList)
    for (TVesmarCategory* c : *ItemCategoryList) AddItemObject(ComboCategory, c->GetCaption(), c);
  ComboSupplier->clear();
  if (SupplierList)
    for (TSupplier* s : *SupplierList) AddItemObject(ComboSupplier, s->GetCaption(), s);
  CBoxEnabled->setChecked(FItem->GetEnabled());
  EBoxID->SetValue(FItem->ID());
  SelectItemObject(ComboCategory, Category, false);
  EBoxCaption->setText(FItem->GetCaption());
  EBoxPrice->SetValue(FItem->Price);
  CBoxForSale->setChecked(FItem->ForSale);
  CBoxForInner->setChecked(FItem->ForInner);
  EBoxCost->SetValue(FItem->Cost);
  SelectItemObject(ComboSupplier, FItem->Supplier, false);
  SBoxWarningCount->SetValue(FItem->WarningCount);
  // The attached object may be absent or of another class; the cast then gives null and the stock
  // is shown as 0.
  const auto* movement = dynamic_cast<const TVesmarStockHistory*>(FItem->RelativeObject());
  const int stock = movement ? movement->OldCount : 0;
  EBoxStock->setText(QString::number(stock));
  // The warning includes the limit itself: with a warning count of 5, a stock of 5 shows it and 6
  // does not. A warning count of 0 switches it off.
  LabelWarningMsg->setVisible(FItem->WarningCount > 0 && stock <= FItem->WarningCount);
  EBoxMemo->setText(FItem->Memo);
  EBoxBarcode->setText(FItem->Barcode);
  FShowing = false;
  // The signal from setText above was ignored because of FShowing, so the picture is brought up to
  // date by this direct call, after the flag is cleared.
  EBoxBarcodeChange();
  // The barcode is kept where a reader is used and on a register PC, whose scans find the
  // item by it.
  const bool barcode = Environment && (Environment->BarcodeReader.Enabled || Environment->HasRole(akGoodsStore));
  LabelBarcode->setVisible(barcode);
  EBoxBarcode->setVisible(barcode);
  ButtonResetBarcode->setVisible(barcode);
  // This must follow EBoxBarcodeChange, which shows the picture for any complete code, even on a
  // PC where the barcode fields are hidden.
  if (!barcode) BarImage->setVisible(false);
  FShowing = true;
  ComboPrepaid->clear();
  TStringList kinds;
  FillPrepaidTypes(&kinds);
  AssignItems(ComboPrepaid, kinds);
  // A stored type above 2 has no entry to select, so the box is left without a choice and FItem
  // keeps its value.
  ComboPrepaid->setCurrentIndex(FItem->PrepaidItemType <= 2 ? FItem->PrepaidItemType : -1);
  FShowing = false;
  FillHistory();
}

void TItemInfoDlg::FillHistory() {
  // The shop is the one set on the dialog, else the current shop, else the shop ID of the
  // settings, and 0 if none of these exists.
  const int shop = Shop ? Shop->ID() : (CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0));
  GetDModuleItems()->LoadItemHistory(shop, FItem->ID(), FHistory.get());
  FHistory->SortBy(0);
  ListVHistory->clear();
  for (TVesmarStockHistory* m : *FHistory) {
    auto* row = new QTreeWidgetItem(ListVHistory);
    row->setText(0, FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日\""), m->Date));
    row->setText(1, QString::number(m->InCount));
    row->setText(2, QString::number(m->OutCount));
    row->setText(3, m->Memo);
    row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    const int icon = StockHistoryIconIndex(m);
    if (icon >= 0) row->setIcon(0, ItemInfoHistoryIcon(icon));
    // The picture index is also kept as data, so a row's kind can be read without comparing icons;
    // -1 is stored when there is no picture.
    row->setData(0, Qt::UserRole, icon);
  }
}

// Carries one edited field into FItem; tag is the number given where the signals are connected. It
// does nothing while ShowItem is filling the controls.
void TItemInfoDlg::EBoxIDChange(int tag) {
  if (FShowing) return;
  switch (tag) {
    case 1:
      FItem->SetID(static_cast<int>(EBoxID->Value()));
      break;
    case 2:
      // Only the dialog's own field changes. FItem keeps its old category, so moving the item is
      // left to the caller.
      Category = static_cast<TVesmarCategory*>(ItemObject(ComboCategory, ComboCategory->currentIndex()));
      break;
    case 3:
      FItem->SetCaption(EBoxCaption->text());
      break;
    case 4:
      FItem->Price = EBoxPrice->Value();
      break;
    case 5:
      FItem->Cost = EBoxCost->Value();
      break;
    case 6:
      FItem->Supplier = static_cast<TSupplier*>(ItemObject(ComboSupplier, ComboSupplier->currentIndex()));
      break;
    case 7:
      FItem->WarningCount = SBoxWarningCount->Value();
      break;
    case 8:
      FItem->Memo = EBoxMemo->text();
      break;
    case 9: {
      // With nothing selected the index is -1, which would become 255 in the unsigned byte, so it
      // is raised to 0.
      FItem->PrepaidItemType = static_cast<uint8_t>(std::max(0, ComboPrepaid->currentIndex()));
      FShowing = true;
      TStringList kinds;
      FillPrepaidTypes(&kinds);
      AssignItems(ComboPrepaid, kinds);
      ComboPrepaid->setCurrentIndex(FItem->PrepaidItemType);
      FShowing = false;
      break;
    }
    default:
      break;
  }
}

// Every text is stored in the item, but only one of exactly 13 characters is drawn, from its first
// 12. With 12 or 14 characters typed the picture is hidden, so an old picture never stands beside
// a different code.
void TItemInfoDlg::EBoxBarcodeChange() {
  if (FShowing) return;
  FItem->Barcode = EBoxBarcode->text();
  const bool whole = FItem->Barcode.size() == 13;
  if (whole) BarImage->SetCode(FItem->Barcode.left(12));
  BarImage->setVisible(whole);
}

void TItemInfoDlg::ButtonResetBarcodeClick() {
  QString code = FItem->MakeBarcode();
  // Setting the text is enough: textChanged calls EBoxBarcodeChange, which stores the code and
  // redraws the picture.
  EBoxBarcode->setText(code);
}

// Changes FItem's price directly and then redraws the dialog. A cancelled or empty request returns
// early and leaves both untouched.
void TItemInfoDlg::PriceToolClick(int tag) {
  // The tax rate is the one valid today.
  const double rate = GetConsumptionTaxRate(::Date());
  const double price = FItem->Price.ToDouble();
  switch (tag) {
    case 1:
      FItem->Price = Currency(CutPrice(price * (1.0 + rate)));
      break;
    case 2:
      // Removing tax divides by 1 + rate and does not subtract the rate: at 10 %, 1100 / 1.1 gives
      // 1000, whereas 1100 * 0.9 would give 990. Adding tax is the reverse, 1000 * 1.1 = 1100.
      FItem->Price = Currency(CutPrice(price / (1.0 + rate)));
      break;
    case 3:
    case 4: {
      QString text = QStringLiteral("0");
      if (!Dialogs().InputQuery(QStringLiteral("金額の指定"), QStringLiteral("金額を入力してください"), text)) return;
      const int amount = PriceToolAmount(text);
      // Zero or a negative amount ends the tool, so "add" cannot lower the price and "subtract"
      // cannot raise it.
      if (amount <= 0) return;
      // This works in Currency throughout and needs no CutPrice, because a whole amount brings in
      // no new fraction.
      FItem->Price = tag == 3 ? FItem->Price + Currency(amount) : FItem->Price - Currency(amount);
      break;
    }
    case 9: {
      TSlipDiscountInput off;
      if (!InputSlipDiscount(FItem->Price, Currency(), false, off)) return;
      // The discount arrives as an amount of money in off.Value, so it is simply subtracted.
      FItem->Price = FItem->Price - off.Value;
      break;
    }
    default:
      return;
  }
  // The price was set behind the control's back, so the price box has to be filled again from
  // FItem.
  ShowItem();
}

// Tells whether the dialog may close with OK, and reports the reason itself if not. An ID that
// cannot be edited passes at once; a stored item would otherwise find its own ID in use.
bool TItemInfoDlg::CheckID() {
  if (!IDEditable()) return true;
  if (FItem->ID() < 1) {
    ShowError(QStringLiteral("商品IDは1以上の数で入力してください。"));
    return false;
  }
  // No item is excepted, because this point is reached only with an editable ID, which a listed
  // item does not have.
  if (ItemIDInUse(FItem->ID(), nullptr)) {
    ShowError(QStringLiteral("商品ID ") + QString::number(FItem->ID()) +
              QStringLiteral(" は他の商品で使われています。\r\n別のIDを入力してください。"));
    return false;
  }
  return true;
}

// Writes the history as shown in the list, one line per movement without a heading line, and
// returns 0 on success or 1 on failure. It shows no message; the caller does.
int TItemInfoDlg::ExportHistory(const QString& fileName) const {
  QByteArray bytes;
  for (int i = 0; i < ListVHistory->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = ListVHistory->topLevelItem(i);
    TStringList cells;
    // The loop starts at 1 because the date in column 0 is put in front of the joined cells below.
    for (int c = 1; c < 4; ++c) cells.Add(CsvTextCell(row->text(c)));
    // The text is encoded as CP932, the Japanese Windows code page, with CRLF line ends. An empty
    // history produces an empty file.
    bytes += ToCp932(CsvTextCell(row->text(0)) + u',' + cells.CommaText()) + "\r\n";
  }
  QFile file(fileName);
  // An existing file is replaced. Writing fewer bytes than were built counts as a failure, just
  // like a file that cannot be opened.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) return 1;
  return 0;
}

void TItemInfoDlg::ButtonHistoryExportClick() {
  // This name is only the proposal; AskCsvFileName puts the user's choice into the same variable,
  // and the export uses that.
  QString fileName = QStringLiteral("入出庫履歴 ") + FItem->GetCaption() + QStringLiteral(".csv");
  if (!AskCsvFileName(fileName, QStringLiteral("CSVファイル|*.csv"))) return;
  if (ExportHistory(fileName) != 0) ShowCsvWriteError(fileName);
}

// The order in which Enter moves through the fields. The constructor also installs the event
// filter from this list, so a control left out of it does not get the Enter handling.
QList<QWidget*> TItemInfoDlg::EnterOrder() const {
  return {CBoxEnabled, EBoxID,      ComboCategory, EBoxCaption, EBoxPrice,   EBoxCost,
          ComboSupplier, CBoxForSale, CBoxForInner, SBoxWarningCount, EBoxMemo, ComboPrepaid, EBoxBarcode};
}

void TItemInfoDlg::EnterPressed(QWidget* control) {
  const QList<QWidget*> order = EnterOrder();
  const int at = static_cast<int>(order.indexOf(control));
  for (int step = 1; step < order.size(); ++step) {
    QWidget* next = order[(at + step) % order.size()];
    const auto* edit = qobject_cast<QLineEdit*>(next);
    // A hidden or disabled control is passed over, for example the barcode box on a PC without
    // barcode use. Locked line edits need their own test, because a read-only QLineEdit can still
    // take the focus.
    if (next->isVisibleTo(this) && next->isEnabled() && next->focusPolicy() != Qt::NoFocus && !(edit && edit->isReadOnly())) {
      next->setFocus();
      return;
    }
  }
  // CheckID is called here because this path does not go through ButtonOK and its handler. A
  // refused ID or a cancelled question leaves the dialog open.
  if (Dialogs().MessageDlg(QStringLiteral("この商品を保存します。よろしいですか？"), TMsgDlgType::mtInformation,
                           mbYes | mbCancel) == mrYes &&
      CheckID()) {
    SetModalResult(mrOk);
    done(mrOk);
  }
}

bool TItemInfoDlg::eventFilter(QObject* watched, QEvent* event) {
  if (PlainEnterKey(event)) {
    if (auto* w = qobject_cast<QWidget*>(watched)) EnterPressed(w);
    // Enter is consumed even if no focus moved; passed on, it could press the dialog's default
    // button and close it.
    return true;
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

void TItemInfoDlg::FormShow() {
  TCustomSmallDlg::FormShow();
  // Starts at the first useful field: the price in mode 1, where name and category are locked,
  // otherwise the name. An item without a category begins at the category box, because that choice
  // is still open.
  if (Mode == 1)
    EBoxPrice->setFocus();
  else if (Category)
    EBoxCaption->setFocus();
  else
    ComboCategory->setFocus();
}

TItemInfoDlg* GetItemInfoDlg() {
  // The same dialog may serve many items, so nothing may be expected to remain from an earlier
  // use; Execute sets mode, copy and controls anew each time.
  static QPointer<TItemInfoDlg> dialog;
  return GoodsDialog(dialog);
}
