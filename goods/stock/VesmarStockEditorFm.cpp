/*
 * Enters stock movements in bulk: a modal grid lists the shop's items by category or by supplier,
 * and the counts typed go into the movement linked to each item. Run rebuilds the tabs, resets the
 * kinds, loads items and movements and shows the dialog; a tab change passes from the main tabs to
 * the category tabs and then to FillGrid, which draws its figures through ShowRow. On OK,
 * ValidateKinds stamps kinds, shop and memo on the movements, and Run adds date and money
 * exclusion. The helpers at the top also serve the editor for a single movement.
 */
#include "goods/stock/VesmarStockEditorFm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/StockClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/VesmarUtils.h"
#include "database/goods/VesmarItemsDm.h"
#include "goods/common/GoodsPageTools.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr TColor StockEditorInputColor = 0x80F5F9;  // the entry colour of the palette
constexpr TColor StockEditorFocusColor = 0x3EBBFF;

QString StockEditorCount(int value) { return FormatFloat(QStringLiteral(",0"), static_cast<double>(value)); }

}  // namespace

// ---------------------------------------------------------------- shared kind helpers

void FillStockKindCombo(QComboBox* combo, bool inSide) {
  // The kind is stored as item data because position and kind differ: out kind 4 sits at index 3.
  // Read it with StockKindOfCombo, never from the index.
  combo->clear();
  const int inKinds[] = {0, 1, 2, 3};
  const int outKinds[] = {0, 2, 3, 4, 5};  // 1 販売 only from slips
  if (inSide)
    for (int k : inKinds) combo->addItem(GetStockInKindName(k), k);
  else
    for (int k : outKinds) combo->addItem(GetStockOutKindName(k), k);
}

// -1 stands for no choice, since 0 is a kind of its own and an empty QVariant would also convert
// to 0.
int StockKindOfCombo(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

// The two sides number their kinds separately: 3 takes a phrase on the in side but needs no detail
// on the out side, where 5 takes the phrase. Always pass the side along with the kind.
bool StockKindNamesShop(int kind, bool inSide) { return inSide ? kind == 1 : kind == 4; }
bool StockKindTakesPhrase(int kind, bool inSide) { return inSide ? kind == 3 : kind == 5; }

void FillOtherShopsCombo(QComboBox* combo, bool enabledOnly) {
  combo->clear();
  if (!ShopList) return;
  for (TShop* shop : *ShopList) {
    // The own shop is left out by pointer or by ID, so it is also recognised when CurrentShop is
    // another object than the list's entry.
    if (shop == CurrentShop || (CurrentShop && shop->ID() == CurrentShop->ID())) continue;
    if (enabledOnly && !shop->GetEnabled()) continue;
    // The combo keeps a plain pointer to the shop, so its items are usable only as long as the
    // shops in ShopList live.
    AddItemObject(combo, shop->GetCaption(), shop);
  }
}

QString StockPhraseSection(bool inSide) {
  return inSide ? QStringLiteral("StockInKind_Else") : QStringLiteral("StockOutKind_Else");
}

// Adds a newly typed phrase to the combo and to the stored phrases of its side. Shop lists are not
// editable and return at once; blank text and phrases already listed are ignored. findText
// compares exactly by default, so "abc" and "ABC" count as two phrases.
void KeepStockPhrase(QComboBox* combo, bool inSide) {
  if (!combo->isEditable()) return;
  const QString text = combo->currentText().trimmed();
  if (text.isEmpty() || combo->findText(text) >= 0) return;
  const QString refusal = TFixedWordGallery::PhraseRefusal(text);
  if (!refusal.isEmpty()) {
    ShowError(refusal);
    return;
  }
  combo->addItem(text);
  // The whole list is written each time, with the new phrase last. A failed save is logged and
  // reported but not thrown on, so the closing dialog that called this can carry on.
  TStringList words;
  for (int i = 0; i < combo->count(); ++i) words.Add(combo->itemText(i));
  try {
    FixedWordGallery().SaveWords(StockPhraseSection(inSide), words);
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [定型文] ") + ErrorLogText(e));
    ShowError(QStringLiteral("定型文を保存できませんでした。定型文のファイルに書き込めるか確認してください。"));
  }
}

// Creates the group for one side and hands its two combos back through the reference parameters;
// the widgets belong to the group. The detail combo has no items until SetupStockKindDetail fills
// it for a chosen kind.
QGroupBox* MakeStockKindGroup(QWidget* parent, bool inSide, QComboBox*& kind, QComboBox*& param) {
  auto* group = new QGroupBox(inSide ? QStringLiteral("入庫種別") : QStringLiteral("出庫種別"), parent);
  group->setObjectName(inSide ? QStringLiteral("GroupInKind") : QStringLiteral("GroupOutKind"));
  auto* layout = new QVBoxLayout(group);
  kind = new QComboBox(group);
  kind->setObjectName(inSide ? QStringLiteral("ComboInKind") : QStringLiteral("ComboOutKind"));
  param = new QComboBox(group);
  param->setObjectName(inSide ? QStringLiteral("ComboInParam") : QStringLiteral("ComboOutParam"));
  param->setMinimumWidth(150);
  param->setToolTip(StockPhraseSection(inSide));
  layout->addWidget(kind);
  layout->addWidget(param);
  FillStockKindCombo(kind, inSide);
  return group;
}

// Fits the detail combo to the kind now chosen: a list of shops, an editable list of phrases, or
// hidden. Call it after the kind combo has its index. shopID matters only for a move between shops
// and text only for a phrase.
void SetupStockKindDetail(QComboBox* kind, QComboBox* param, bool inSide, bool enabledShopsOnly, int shopID,
                          const QString& text) {
  const int k = StockKindOfCombo(kind);
  // The same combo serves shops and phrases in turn, so the old items must go before its role
  // changes.
  param->clear();
  if (StockKindNamesShop(k, inSide)) {
    // The editable state also serves as a mark: other methods test isEditable before they read an
    // item as a TShop.
    param->setEditable(false);
    FillOtherShopsCombo(param, enabledShopsOnly);
    // The bulk entry starts on the first shop. The single editor starts on none, so that a stored
    // shop missing from the list is not silently replaced by another. A matching shopID overrides
    // either start; a negative one skips the search.
    param->setCurrentIndex(!enabledShopsOnly && param->count() > 0 ? 0 : -1);
    for (int i = 0; shopID >= 0 && i < param->count(); ++i)
      if (static_cast<TShop*>(ItemObject(param, i))->ID() == shopID) param->setCurrentIndex(i);
    param->show();
  } else if (StockKindTakesPhrase(k, inSide)) {
    param->setEditable(true);
    TStringList words;
    FixedWordGallery().LoadWords(StockPhraseSection(inSide), words);
    for (int i = 0; i < words.Count(); ++i) param->addItem(words[i]);
    // An editable combo selects its first item when filled, and setCurrentIndex replaces the edit
    // text. The index is therefore cleared first and the text set after it; the other way round
    // the text would be lost.
    param->setCurrentIndex(-1);
    param->setEditText(text);
    param->show();
  } else {
    param->hide();
  }
}

// A limit of 5 warns at a stock of 5 or less, not at 6. A limit of 0 turns the warning off, and a
// null item never warns.
bool StockAtWarning(const TVesmarMenuItem* item, int stock) {
  return item && item->WarningCount > 0 && stock <= item->WarningCount;
}

// ---------------------------------------------------------------- the dialog

TStockEditor::TStockEditor(QWidget* parent)
    : TCustomSmallDlg(parent),
      FMovements(std::make_unique<TVesmarStockHistoryList>(true)),
      FShopItems(std::make_unique<TVesmarMenuList>(true)) {
  setObjectName(QStringLiteral("StockEditor"));
  setWindowTitle(QStringLiteral("商品在庫の編集"));
  SetHeaderText(QStringLiteral("商品在庫の編集を行います。必要な項目を入力してOKを押してください"));
  // The field hides the function of the same name, hence the "::". The field outlasts a run, so
  // the next one opens with the date chosen last.
  Date = ::Date();

  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(8, 4, 8, 4);
  // The header already says what to do: the line under it is not shown a second time.
  LabelInfo = new QLabel(QStringLiteral("商品在庫の編集を行います。必要な項目を入力してOKを押してください"), body);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  LabelInfo->hide();
  layout->addWidget(LabelInfo);

  auto* top = new QHBoxLayout;
  auto* dateBox = new QVBoxLayout;
  auto* dateRow = new QHBoxLayout;
  dateRow->addWidget(new QLabel(QStringLiteral("日付"), body));
  DBoxDate = new TDateTimePicker(body);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  DBoxDate->SetFormat(QStringLiteral("yyyy\"年\"m\"月\"d\"日\"（ddd）"));
  DBoxDate->SetDate(Date);
  // Only the field changes here; the stock figures in the grid stay as LoadStock read them when
  // the run began.
  DBoxDate->OnChange = [this](QObject*) { Date = DBoxDate->Date(); };
  dateRow->addWidget(DBoxDate);
  dateBox->addLayout(dateRow);
  CBoxIgnoreTotal = new QCheckBox(QStringLiteral("金額集計を行わない（個数の調整のみ）"), body);
  CBoxIgnoreTotal->setObjectName(QStringLiteral("CBoxIgnoreTotal"));
  dateBox->addWidget(CBoxIgnoreTotal);
  top->addLayout(dateBox);

  RadioViewType = new QGroupBox(QStringLiteral("表示方法"), body);
  RadioViewType->setObjectName(QStringLiteral("RadioViewType"));
  auto* viewLayout = new QVBoxLayout(RadioViewType);
  RadioByCategory = new QRadioButton(QStringLiteral("商品カテゴリ別に表示"), RadioViewType);
  RadioByCategory->setObjectName(QStringLiteral("RadioByCategory"));
  RadioBySupplier = new QRadioButton(QStringLiteral("仕入先別に表示"), RadioViewType);
  RadioBySupplier->setObjectName(QStringLiteral("RadioBySupplier"));
  RadioByCategory->setChecked(true);
  viewLayout->addWidget(RadioByCategory);
  viewLayout->addWidget(RadioBySupplier);
  top->addWidget(RadioViewType);

  GroupInKind = MakeStockKindGroup(body, true, ComboInKind, ComboInParam);
  GroupOutKind = MakeStockKindGroup(body, false, ComboOutKind, ComboOutParam);
  top->addWidget(GroupInKind);
  top->addWidget(GroupOutKind);

  GroupInputType = new QGroupBox(body);
  GroupInputType->setObjectName(QStringLiteral("GroupInputType"));
  auto* inputLayout = new QVBoxLayout(GroupInputType);
  CBoxIn = new QCheckBox(QStringLiteral("入庫"), GroupInputType);
  CBoxIn->setObjectName(QStringLiteral("CBoxIn"));
  CBoxOut = new QCheckBox(QStringLiteral("出庫"), GroupInputType);
  CBoxOut->setObjectName(QStringLiteral("CBoxOut"));
  inputLayout->addWidget(CBoxIn);
  inputLayout->addWidget(CBoxOut);
  top->addWidget(GroupInputType);
  top->addStretch();
  layout->addLayout(top);

  TabsMain = MakeGoodsTabBar(body, "TabsMain");
  TabsCategory = MakeGoodsTabBar(body, "TabsCategory");
  layout->addWidget(TabsMain);
  layout->addWidget(TabsCategory);
  GridItem = MakeGoodsEntryGrid(body, 20);
  GridItem->setMinimumSize(760, 300);
  layout->addWidget(GridItem, 1);
  SetBodyWidget(body);
  resize(900, 640);

  connect(ComboInKind, &QComboBox::activated, this, [this] { ComboInKindChange(); });
  connect(ComboOutKind, &QComboBox::activated, this, [this] { ComboOutKindChange(); });
  connect(RadioByCategory, &QRadioButton::clicked, this, [this] { SetViewType(0); });
  connect(RadioBySupplier, &QRadioButton::clicked, this, [this] { SetViewType(1); });
  connect(CBoxIn, &QCheckBox::clicked, this, [this] { CBoxInOutClick(); });
  connect(CBoxOut, &QCheckBox::clicked, this, [this] { CBoxInOutClick(); });
  // QTabBar emits currentChanged while tabs are added and removed. FFilling silences that, so the
  // grid is filled once from the finished tabs rather than from half-built ones.
  connect(TabsMain, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) TabsMainChange();
  });
  connect(TabsCategory, &QTabBar::currentChanged, this, [this] {
    if (!FFilling) TabsCategoryChange();
  });
  // These callbacks ask InCol and OutCol at each call, so they follow a change of view without
  // being hooked again. The last one is true only for an in or out cell on a row that holds an
  // item.
  HookGoodsEntryGrid(GridItem, {[this](QPainter& p, int c, int r, const QRect& rect) { DrawCell(p, c, r, rect); },
                               [this](int c, int r) { return GridItemSelectCell(c, r); },
                               [this](int c, int r, const QString& v) { GridItemSetEditText(c, r, v); },
                               [this](int c, int r) { return (c == InCol() || c == OutCol()) && RowItem(r); }});
  // The mouse events of a scroll area arrive at its viewport, so the filter goes there and not on
  // the grid.
  GridItem->viewport()->installEventFilter(this);
  ButtonOK->OnClick = [this](QObject*) {
    // Setting mrNone takes back the result of the OK button, which keeps the dialog open after a
    // refused check.
    if (!ValidateKinds()) SetModalResult(mrNone);
  };
  // This runs down to FillGrid, so it has to stay after the creation of the tabs, the grid and the
  // radio buttons.
  SetViewType(0);
}

// The items of the master lists may outlive the dialog: they keep no link to its movements.
TStockEditor::~TStockEditor() { UnlinkStockMovements(FMovements.get()); }

bool TStockEditor::eventFilter(QObject* watched, QEvent* event) {
  if (GridItem && watched == GridItem->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    int c = -1, r = -1;
    // MouseToCell fills c and r, so it must stand first in the condition. The hand cursor appears
    // only over cells that accept a count.
    const bool hand = GridItem->MouseToCell(p.x(), p.y(), c, r) && (c == InCol() || c == OutCol()) && RowItem(r);
    GridItem->viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

void TStockEditor::FormActivate() {
  TCustomSmallDlg::FormActivate();
  GridItem->SetEditorMode(false);
}

void TStockEditor::done(int r) {
  // The phrases typed under "その他" are kept however the dialog closes.
  if (!ComboInParam->isHidden()) KeepStockPhrase(ComboInParam, true);
  if (!ComboOutParam->isHidden()) KeepStockPhrase(ComboOutParam, false);
  TCustomSmallDlg::done(r);
}

// By category the counts are in columns 4 and 5. The supplier view has an additional category
// column in front, which moves them to 5 and 6. The heading tables in FillGrid and the offsets in
// ShowRow must keep to the same positions.
int TStockEditor::InCol() const { return FViewType == 0 ? 4 : 5; }
int TStockEditor::OutCol() const { return InCol() + 1; }

// The item pointer of a row is kept in the object slot of column 0. The heading, a row out of
// range and the blank row of an empty grid all give null, which callers take as "no item here".
TVesmarMenuItem* TStockEditor::RowItem(int row) const {
  if (row < 1 || row >= GridItem->RowCount()) return nullptr;
  return static_cast<TVesmarMenuItem*>(GridItem->Objects(0, row));
}

// Rebuilds the main tabs, for 1 by supplier and for any other value by category. Each tab holds a
// plain pointer into the master lists, so the tabs must be built again after those lists change;
// Run does so at its start.
void TStockEditor::SetViewType(int type) {
  FViewType = type == 1 ? 1 : 0;
  (FViewType == 0 ? RadioByCategory : RadioBySupplier)->setChecked(true);
  FFilling = true;
  while (TabsMain->count() > 0) TabsMain->removeTab(0);
  while (TabsCategory->count() > 0) TabsCategory->removeTab(0);
  if (FViewType == 0) {
    if (VisitTypeList)
      for (TVisitType* v : *VisitTypeList) {
        const int tab = TabsMain->addTab(v->GetCaption());
        TabsMain->setTabData(tab, QVariant::fromValue(static_cast<void*>(v)));
      }
  } else if (SupplierList) {
    for (TSupplier* s : *SupplierList) {
      // A supplier gets a tab only if an enabled item of the master list names it. The rows come
      // from the shop's own items, so such a tab can still show an empty grid.
      bool hasItem = false;
      if (ItemMenuList)
        for (TVesmarMenuItem* item : *ItemMenuList)
          if (item->GetEnabled() && item->Supplier == s) hasItem = true;
      if (!hasItem) continue;
      const int tab = TabsMain->addTab(s->GetCaption());
      TabsMain->setTabData(tab, QVariant::fromValue(static_cast<void*>(s)));
    }
  }
  TabsCategory->setVisible(FViewType == 0);
  FFilling = false;
  // The first tab added is already current, and its signal was silenced, so setCurrentIndex(0)
  // need not emit anything. The direct call makes sure that the next level is filled.
  if (TabsMain->count() > 0) TabsMain->setCurrentIndex(0);
  TabsMainChange();
}

void TStockEditor::TabsMainChange() {
  FFilling = true;
  while (TabsCategory->count() > 0) TabsCategory->removeTab(0);
  if (FViewType == 0 && TabsMain->currentIndex() >= 0) {
    auto* visit = static_cast<TVisitType*>(TabsMain->tabData(TabsMain->currentIndex()).value<void*>());
    if (visit)
      for (TVesmarCategory* c : *visit->ItemCategories()) {
        // A category without enabled items gets no tab. If none is left, TabsCategoryChange hides
        // the grid.
        if (c->Menus()->GetEnabledCount() < 1) continue;
        const int tab = TabsCategory->addTab(c->GetCaption());
        TabsCategory->setTabData(tab, QVariant::fromValue(static_cast<void*>(c)));
      }
  }
  FFilling = false;
  if (TabsCategory->count() > 0) TabsCategory->setCurrentIndex(0);
  TabsCategoryChange();
}

void TStockEditor::TabsCategoryChange() {
  GridItem->setVisible(FViewType == 1 || TabsCategory->count() > 0);
  FillGrid();
}

TVesmarCategory* TStockEditor::CurrentCategory() const {
  const int i = TabsCategory->currentIndex();
  return i < 0 ? nullptr : static_cast<TVesmarCategory*>(TabsCategory->tabData(i).value<void*>());
}

TSupplier* TStockEditor::CurrentSupplier() const {
  const int i = TabsMain->currentIndex();
  // By category the main tabs hold TVisitType pointers, so the view type must be checked before
  // the cast to TSupplier.
  return FViewType != 1 || i < 0 ? nullptr : static_cast<TSupplier*>(TabsMain->tabData(i).value<void*>());
}

// Lays out the columns for the current view and side switches, then lists the items of the chosen
// tab. It holds no counts of its own: what was typed lives in the movements, so the grid can be
// refilled at any time without losing entries.
void TStockEditor::FillGrid() {
  GridItem->SetEditorMode(false);
  const bool byCategory = FViewType == 0;
  // Both tables need nine entries in step with their widths. Width -1 takes a column out of sight,
  // as for column 0, which only carries the item pointer.
  const char* byCategoryHeads[] = {"", "商品ID", "商品名称", "現在庫", "入庫", "出庫", "在庫数", "仕入先", "備考"};
  const int byCategoryWidths[] = {-1, 48, 180, 52, 52, 52, 52, 160, 180};
  const char* bySupplierHeads[] = {"", "分類", "商品ID", "商品名称", "現在庫", "入庫", "出庫", "在庫数", "備考"};
  const int bySupplierWidths[] = {-1, 100, 48, 180, 52, 52, 52, 52, 180};
  const char* const* heads = byCategory ? byCategoryHeads : bySupplierHeads;
  const int* widths = byCategory ? byCategoryWidths : bySupplierWidths;
  GridItem->SetColCount(9);
  // The old item pointers are cleared before the row count changes, as RowItem would otherwise
  // find items of the previous tab in rows that are no longer filled.
  for (int r = 0; r < GridItem->RowCount(); ++r)
    for (int c = 0; c < GridItem->ColCount(); ++c) {
      GridItem->SetCells(c, r, QString());
      GridItem->SetObjects(c, r, nullptr);
    }
  for (int c = 0; c < 9; ++c) {
    GridItem->SetCells(c, 0, QString::fromUtf8(heads[c]));
    GridItem->SetColWidths(c, widths[c]);
    TJrelGridColumn* column = GridItem->ColumnOf(c);
    if (!column) continue;
    const bool entry = c == InCol() || c == OutCol();
    column->CanEdit = entry;
    column->SetButtonStyle(entry ? cbsSpin : cbsSimple);
  }
  // This must follow the loop above, which sets every width again and would bring the column of a
  // switched-off side back.
  if (!InEnabled) GridItem->SetColWidths(InCol(), -1);
  if (!OutEnabled) GridItem->SetColWidths(OutCol(), -1);

  std::vector<std::pair<TVesmarMenuItem*, QString>> rows;  // item, category caption shown
  if (byCategory) {
    if (TVesmarCategory* category = CurrentCategory())
      for (TVesmarMenuItem* item : *FShopItems)
        if (item->GetEnabled() && item->Category() == category) rows.emplace_back(item, QString());
  } else if (TSupplier* supplier = CurrentSupplier()) {
    if (ItemCategoryList)
      for (TVesmarCategory* category : *ItemCategoryList) {
        if (!category->GetEnabled()) continue;
        bool first = true;
        // The master categories give the order, but each item is looked up by ID among the shop's
        // items, whose enabled state and supplier decide. An item the shop lacks is skipped.
        for (TVesmarMenuItem* master : *category->Menus()) {
          TVesmarMenuItem* item = FShopItems->FindByID(master->ID());
          if (!item || !item->GetEnabled() || item->Supplier != supplier) continue;
          // The caption stands only on the first listed row of a category: three items show it,
          // blank, blank. The flag falls only after a row was added, so a skipped item does not
          // use the caption up.
          rows.emplace_back(item, first ? category->GetCaption() : QString());
          first = false;
        }
      }
  }
  // Five items make six rows. Without items there are still two, the heading and one blank row
  // that has no item and so takes no entry.
  GridItem->SetRowCount(std::max<int>(2, int(rows.size()) + 1));
  GridItem->SetFixedRows(1);
  GridItem->SetFixedCols(3);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = int(i) + 1;
    // The pointer has to be set before ShowRow, which finds its item through it.
    GridItem->SetObjects(0, row, rows[i].first);
    if (!byCategory) GridItem->SetCells(1, row, rows[i].second);
    ShowRow(row);
  }
  GridItem->InvalidateGrid();
}

// Writes one row from its item and the movement linked to it. base is the column of the item ID, 1
// or 2, so base + 3 and base + 4 fall on InCol and OutCol. Without a linked movement the four
// figures stay blank.
void TStockEditor::ShowRow(int row) {
  TVesmarMenuItem* item = RowItem(row);
  if (!item) return;
  const int base = FViewType == 0 ? 1 : 2;
  auto* movement = static_cast<TVesmarStockHistory*>(item->RelativeObject());
  GridItem->SetCells(base, row, QString::number(item->ID()));
  GridItem->SetCells(base + 1, row, item->GetCaption());
  GridItem->SetCells(base + 2, row, movement ? StockEditorCount(movement->OldCount) : QString());
  GridItem->SetCells(base + 3, row, movement ? QString::number(movement->InCount) : QString());
  GridItem->SetCells(base + 4, row, movement ? QString::number(movement->OutCount) : QString());
  GridItem->SetCells(base + 5, row, movement ? StockEditorCount(movement->GetNewCount()) : QString());
  if (FViewType == 0) {
    GridItem->SetCells(7, row, item->Supplier ? item->Supplier->GetCaption() : QString());
    GridItem->SetCells(8, row, item->Memo);
  } else {
    GridItem->SetCells(8, row, item->Memo);
  }
}

// Accepts only the count cells of rows with an item; other cells are refused. The row being left
// and the row entered are written again, which brings their resulting stock up to date with the
// counts typed.
bool TStockEditor::GridItemSelectCell(int col, int row) {
  if (!RowItem(row) || (col != InCol() && col != OutCol())) return false;
  const int old = GridItem->Row();
  if (old != row) ShowRow(old);
  ShowRow(row);
  return true;
}

void TStockEditor::GridItemSetEditText(int col, int row, const QString& text) {
  TVesmarMenuItem* item = RowItem(row);
  if (!item || (col != InCol() && col != OutCol())) return;
  auto* movement = static_cast<TVesmarStockHistory*>(item->RelativeObject());
  int value = 0;
  // Only a whole number from 0 up is stored. After "12", an emptied cell, "-3" or "1a" leaves 12
  // in the movement, and the next ShowRow puts that count back into the cell.
  if (!movement || !TryStrToInt(text.trimmed(), value) || value < 0) return;  // the count stays
  (col == InCol() ? movement->InCount : movement->OutCount) = value;
}

void TStockEditor::LoadStock() {
  GetDModuleMaster()->LoadShopItemMenus(CurrentShop, FShopItems.get());
  if (ItemMenuList) ItemMenuList->SortBySortIndex();
  FShopItems->SortBySortIndex();
  // Without a current shop the shop set in the environment is used, and 0 if there is no
  // environment either.
  const int shop = CurrentShop ? CurrentShop->ID() : (Environment ? Environment->ShopID : 0);
  GetDModuleItems()->LoadStockList(FMovements.get(), shop, shop, Date);
  // Linking comes last, when items and movements are both loaded. The rows show items of
  // FShopItems and reach their movement through RelativeObject, so without this step the grid
  // would show no figures and take no counts.
  LinkStockMovements(FMovements.get(), {ItemMenuList, FShopItems.get()});
}

// Index 0 is kind 0 on both sides, which needs neither shop nor phrase, so the detail combos can
// simply be hidden. Choosing another kind fills them afresh.
void TStockEditor::ResetKinds() {
  FillStockKindCombo(ComboInKind, true);
  FillStockKindCombo(ComboOutKind, false);
  ComboInKind->setCurrentIndex(0);
  ComboOutKind->setCurrentIndex(0);
  ComboInParam->hide();
  ComboOutParam->hide();
  CBoxIgnoreTotal->setChecked(false);
}

// The bulk entry offers every other shop, the first chosen, and the phrases with no text.
void TStockEditor::ComboInKindChange() { SetupStockKindDetail(ComboInKind, ComboInParam, true, false, -1, QString()); }
void TStockEditor::ComboOutKindChange() {
  SetupStockKindDetail(ComboOutKind, ComboOutParam, false, false, -1, QString());
}

// Puts the two side switches into effect on the kind groups, the OK button and, through FillGrid,
// the count columns. Counts already typed on a side switched off stay in their movements;
// ValidateKinds asks about them.
void TStockEditor::ApplySides() {
  GroupInKind->setVisible(InEnabled);
  GroupOutKind->setVisible(OutEnabled);
  ButtonOK->setEnabled(InEnabled || OutEnabled);
  FillGrid();
}

void TStockEditor::CBoxInOutClick() {
  InEnabled = CBoxIn->isChecked();
  OutEnabled = CBoxOut->isChecked();
  ApplySides();
}

// Carries out the OK step: stamps the kinds and their details on all movements, then checks for
// counts on a switched-off side. False keeps the dialog open. The stamps remain in that case, and
// the next OK writes them again from the combos.
bool TStockEditor::ValidateKinds() {
  GridItem->SetEditorMode(false);  // the text of a cell still being edited is in already
  const int inKind = StockKindOfCombo(ComboInKind);
  const int outKind = StockKindOfCombo(ComboOutKind);
  auto* inShop = ComboInParam->isEditable() ? nullptr
                                             : static_cast<TShop*>(ItemObject(ComboInParam, ComboInParam->currentIndex()));
  auto* outShop = ComboOutParam->isEditable()
                      ? nullptr
                      : static_cast<TShop*>(ItemObject(ComboOutParam, ComboOutParam->currentIndex()));
  int inTotal = 0, outTotal = 0;
  for (TVesmarStockHistory* m : *FMovements) {
    // In and out share Memo and RefShopID, and the out side is written second. With a phrase for
    // in kind 3 and a shop for out kind 4, the memo ends as that shop's "へ移動" text.
    if (inKind >= 0) m->InKind = static_cast<uint8_t>(inKind);
    if (outKind >= 0) m->OutKind = static_cast<uint8_t>(outKind);
    if (inKind == 1) {
      m->RefShopID = inShop ? inShop->ID() : -1;
      if (inShop) m->Memo = inShop->GetCaption() + QStringLiteral("から移動");
    }
    if (inKind == 3) m->Memo = ComboInParam->currentText();
    if (outKind == 4) {
      m->RefShopID = outShop ? outShop->ID() : -1;
      if (outShop) m->Memo = outShop->GetCaption() + QStringLiteral("へ移動");
    }
    if (outKind == 5) m->Memo = ComboOutParam->currentText();
    inTotal += m->InCount;
    outTotal += m->OutCount;
  }
  if (InEnabled && OutEnabled) return true;
  if (!InEnabled && !OutEnabled) {
    ShowMessage(QStringLiteral("入庫・出庫処理ともに入力不可になっています。"));
    return false;
  }
  // Example: only the out side is on, but 4 pieces were typed under in. Yes sets the in counts to
  // 0 in all movements, No keeps the 4, and Cancel returns to the dialog.
  if (!InEnabled && inTotal > 0) {
    const int answer = Dialogs().MessageDlg(
        QStringLiteral("入庫処理が不可ですか、入庫数が入力されています。\r\n入庫数をクリアしますか？\r\n(出庫処理は普通に"
                       "行われます)\r\n\r\n「はい」を選ぶと入庫数をクリアします\r\n\r\n「いいえ」を選ぶとそのまま保存します"
                       "\r\n\r\n「キャンセル」を選ぶと前の画面に戻ります"),
        TMsgDlgType::mtWarning, mbYes | mbNo | mbCancel);
    if (answer == mrCancel) return false;
    if (answer == mrYes)
      for (TVesmarStockHistory* m : *FMovements) m->InCount = 0;
    // The out side is certain to be on here, as both sides off was handled above, so the second
    // check can be skipped.
    return true;
  }
  if (!OutEnabled && outTotal > 0) {
    const int answer = Dialogs().MessageDlg(
        QStringLiteral("出庫処理が不可ですか、出庫数が入力されています。\r\n出庫数をクリアしますか？\r\n(入庫処理は普通に"
                       "行われます)\r\n\r\n「はい」を選ぶと出庫数をクリアします\r\n「いいえ」を選ぶとそのまま保存します\r\n"
                       "「キャンセル」を選ぶと前の画面に戻ります"),
        TMsgDlgType::mtWarning, mbYes | mbNo | mbCancel);
    if (answer == mrCancel) return false;
    if (answer == mrYes)
      for (TVesmarStockHistory* m : *FMovements) m->OutCount = 0;
  }
  return true;
}

bool TStockEditor::Run(bool in, bool out, bool chooser) {
  // The tabs from the master lists as they are now; the tabs chosen last stay chosen.
  const int mainTab = TabsMain->currentIndex();
  const int categoryTab = TabsCategory->currentIndex();
  SetViewType(FViewType);
  if (mainTab >= 0 && mainTab < TabsMain->count()) TabsMain->setCurrentIndex(mainTab);
  if (categoryTab >= 0 && categoryTab < TabsCategory->count()) TabsCategory->setCurrentIndex(categoryTab);
  ResetKinds();
  DBoxDate->SetDate(Date);
  // The items and movements must be loaded before ApplySides, whose FillGrid shows them.
  LoadStock();
  InEnabled = in;
  OutEnabled = out;
  // setChecked does not emit clicked, so CBoxInOutClick stays out of this and ApplySides runs once
  // below.
  CBoxIn->setChecked(in);
  CBoxOut->setChecked(out);
  GroupInputType->setVisible(chooser);
  ApplySides();
  if (ShowModal() != mrOk) return false;
  // Date and money exclusion hold for the whole entry and go on every movement, including those
  // without a count. The kinds are in place already, from ValidateKinds.
  for (TVesmarStockHistory* m : *FMovements) {
    m->Date = Date;
    m->SetIgnoreTotal(CBoxIgnoreTotal->isChecked());
  }
  return true;
}

// Only the combined entry shows the boxes that switch the sides; the other two fix one side for
// the whole run.
bool TStockEditor::ExecuteInOut() { return Run(true, true, true); }
bool TStockEditor::ExecuteIn() { return Run(true, false, false); }
bool TStockEditor::ExecuteOut() { return Run(false, true, false); }

void TStockEditor::DrawCell(QPainter& p, int col, int row, const QRect& rect) {
  const QString text = GridItem->Cells(col, row);
  if (row == 0) {
    GoodsHeadingCell(p, rect, text, clGridHeader);
    return;
  }
  const bool entry = (col == InCol() || col == OutCol()) && RowItem(row);
  TColor fill = entry ? StockEditorInputColor : clWhite;
  // The later assignments win: the focus colour replaces the entry colour, and the fixed columns
  // take their own colour over both.
  if (entry && row == GridItem->Row() && col == GridItem->Col()) fill = StockEditorFocusColor;
  if (col < GridItem->FixedCols()) fill = clGridFixed;
  p.fillRect(rect, ToQColor(fill));
  p.setPen(Qt::black);
  const int base = FViewType == 0 ? 1 : 2;
  // The ID and the four figures are treated as numbers, the name at base + 1 is not: columns 1 and
  // 3 to 6 by category, 2 and 4 to 7 by supplier.
  const bool number = col >= base && col <= base + 5 && col != base + 1;
  GoodsCellText(p, rect, text, number);
}

TStockEditor* StockEditor() {
  static QPointer<TStockEditor> dialog;
  return GoodsDialog(dialog);
}
