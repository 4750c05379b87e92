/*
 * Maintains visit types, large categories and categories on a page with two tabs, with one small
 * dialog for the input of both category kinds. The records live in global lists; list boxes, grids
 * and combos carry raw pointers to them, so a view must be refilled whenever a record is freed. A
 * tag of 1 (tech) or 2 (item) selects the list, controls and save call, while the dialog and the
 * grid filling take a kind, which is the tag minus 1. A click handler checks its button, lets the
 * dialog write into the record, saves through GetDModuleMaster() and then updates the view.
 */
#include "master/categories/FormMasterAdmin.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Compared with the highest large category ID in use, not with the number of entries; see
// UpdateLargeCategoryLimits().
constexpr int CategoryAdminLargeLimitID = 12;
const TColor CategoryAdminFirstColumn = static_cast<TColor>(0xFFB9B9);
const TColor CategoryAdminGrey = static_cast<TColor>(0x808080);

// Without an Environment both role checks answer false, so the page then behaves as read-only.
bool CategoryAdminIsAdmin() { return Environment && Environment->HasRole(akAdmin); }
bool CategoryAdminIsGoodsStore() { return Environment && Environment->HasRole(akGoodsStore); }

// Any tag other than 1 means the item side, here and in the two helpers below. The result can be
// null, and the refresh code checks for that.
TVesmarLargeCategoryList* CategoryAdminLargeList(int tag) {
  return tag == 1 ? TechLargeCategoryList : ItemLargeCategoryList;
}
TVesmarCategoryList* CategoryAdminCategoryList(int tag) { return tag == 1 ? TechCategoryList : ItemCategoryList; }

// A negative result means that the save failed; adding and deleting depend on it.
int CategoryAdminSaveLarge(int tag, TVesmarLargeCategory* c) {
  return tag == 1 ? GetDModuleMaster()->SaveTechLargeCategory(c) : GetDModuleMaster()->SaveItemLargeCategory(c);
}

TXvButton* CategoryAdminButton(QWidget* parent, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->SetCaption(caption);
  b->SetColor(0xFFE6E6);
  b->SetShowRect(true);
  b->setFixedSize(72, 24);
  return b;
}

}  // namespace

// ---- TCategoryDlg ---------------------------------------------------------------------------

TCategoryDlg::TCategoryDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("CategoryDlg"));
  setWindowTitle(QStringLiteral("分類"));
  resize(360, 220);
  (new QLabel(QStringLiteral("来店種別"), this))->setGeometry(16, 56, 80, 22);
  ComboVisitType = new QComboBox(this);
  ComboVisitType->setObjectName(QStringLiteral("ComboVisitType"));
  ComboVisitType->setGeometry(100, 56, 200, 22);
  LabelLargeCategory = new QLabel(QStringLiteral("大分類"), this);
  LabelLargeCategory->setGeometry(16, 84, 80, 22);
  ComboLargeCategory = new QComboBox(this);
  ComboLargeCategory->setObjectName(QStringLiteral("ComboLargeCategory"));
  ComboLargeCategory->setGeometry(100, 84, 200, 22);
  (new QLabel(QStringLiteral("名称"), this))->setGeometry(16, 112, 80, 22);
  EBoxCaption = new QLineEdit(this);
  EBoxCaption->setObjectName(QStringLiteral("EBoxCaption"));
  EBoxCaption->setGeometry(100, 112, 200, 22);
}

void TCategoryDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("分類情報の入力"));
}

// Refills the combos on every run, since the pointers they carry must match the records that exist
// now. The large category combo is filled and shown only when a category is edited, as a large
// category has no parent of its own. FCategory and FKind must be set before.
void TCategoryDlg::InitControls() {
  ComboVisitType->clear();
  if (ShopVisitTypeList)
    for (TVisitType* v : *ShopVisitTypeList)
      ComboVisitType->addItem(v->GetCaption(), QVariant::fromValue<void*>(v));
  ComboLargeCategory->clear();
  const bool isCategory = FCategory != nullptr;
  if (isCategory)
    if (TVesmarLargeCategoryList* larges = FKind == 0 ? TechLargeCategoryList : ItemLargeCategoryList)
      for (TVesmarLargeCategory* l : *larges)
        ComboLargeCategory->addItem(l->GetCaption(), QVariant::fromValue<void*>(l));
  ComboLargeCategory->setVisible(isCategory);
  LabelLargeCategory->setVisible(isCategory);
}

// findData() returns -1 for a link that is null or not in the combo. Setting that index clears the
// selection, which matters because a combo selects its first entry by itself while it is being
// filled.
void TCategoryDlg::LoadFromObject() {
  ComboVisitType->setCurrentIndex(ComboVisitType->findData(QVariant::fromValue<void*>(FRecord->VisitType)));
  if (FCategory)
    ComboLargeCategory->setCurrentIndex(
        ComboLargeCategory->findData(QVariant::fromValue<void*>(FCategory->LargeCategory)));
  EBoxCaption->setText(FRecord->GetCaption());
}

// Edits a large category or a category in place and returns true on OK; storing the record is left
// to the caller. The dynamic type of the record decides which fields are shown, so a category may
// be passed through the base pointer. The three members are set first because InitControls() and
// LoadFromObject() read them.
bool TCategoryDlg::Execute(TVesmarLargeCategory* record, int kind) {
  FRecord = record;
  FCategory = dynamic_cast<TVesmarCategory*>(record);
  FKind = kind;
  InitControls();
  LoadFromObject();
  EBoxCaption->setFocus();
  // Nothing has been written to the record up to here, so Cancel leaves it as it was.
  if (ShowModal() != mrOk) return false;
  // With no selection the old link is kept and not set to null. The large category below is
  // treated the same way.
  if (ComboVisitType->currentIndex() >= 0)
    record->VisitType = static_cast<TVisitType*>(ComboVisitType->currentData().value<void*>());
  record->SetCaption(EBoxCaption->text());
  if (FCategory && ComboLargeCategory->currentIndex() >= 0)
    FCategory->LargeCategory =
        static_cast<TVesmarLargeCategory*>(ComboLargeCategory->currentData().value<void*>());
  return true;
}

// One dialog instance serves all callers, and Execute() reloads its controls each time. The
// QPointer makes a new one if the old one was destroyed.
TCategoryDlg* GetCategoryDlg() {
  static QPointer<TCategoryDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TCategoryDlg>();
  return dlg;
}

// ---- TFormMasterAdmin -----------------------------------------------------------------------

TFormMasterAdmin::TFormMasterAdmin(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormMasterAdmin"));
  SetCaption(QStringLiteral("メニュー分類管理"));
  auto* layout = new QVBoxLayout(ClientArea);
  LabelReadOnly = MakeReadOnlyNotice(ClientArea);
  layout->addWidget(LabelReadOnly);
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));
  layout->addWidget(PageMain, 1);
  SheetGeneral = new QWidget;
  SheetCategory = new QWidget;
  SheetGeneral->setToolTip(QStringLiteral("プログラム全体に関係するデータの変更を行います"));
  SheetCategory->setToolTip(QStringLiteral("メニューの分類項目に関するデータの変更を行います"));
  PageMain->addTab(SheetGeneral, QStringLiteral("全般"));
  PageMain->addTab(SheetCategory, QStringLiteral("分類"));
  // The general sheet gets a box layout, into which NewPanel() puts its panel by itself. The
  // category sheet gets a grid, where the four panels are placed by hand further down.
  new QHBoxLayout(SheetGeneral);
  auto* grid = new QGridLayout(SheetCategory);
  (void)grid;

  LBoxVisitType = new QListWidget;
  LBoxVisitType->setObjectName(QStringLiteral("LBoxVisitType"));
  PanelVisitType = NewPanel(SheetGeneral, QStringLiteral("来店種別"), LBoxVisitType, VisitTypeButtons,
                            QStringLiteral("削除"));
  VisitTypeButtons[1]->OnClick = [this](QObject*) { ButtonEditVisitTypeClick(); };
  connect(LBoxVisitType, &QListWidget::itemDoubleClicked, this, [this] { ButtonEditVisitTypeClick(); });

  LBoxLargeTechCategory = new QListWidget;
  LBoxLargeTechCategory->setObjectName(QStringLiteral("LBoxLargeTechCategory"));
  LBoxLargeItemCategory = new QListWidget;
  LBoxLargeItemCategory->setObjectName(QStringLiteral("LBoxLargeItemCategory"));
  GridTechCategory = new TStringGrid;
  GridTechCategory->setObjectName(QStringLiteral("GridTechCategory"));
  GridItemCategory = new TStringGrid;
  GridItemCategory->setObjectName(QStringLiteral("GridItemCategory"));
  PanelLargeTech = NewPanel(SheetCategory, QStringLiteral("技術の大分類"), LBoxLargeTechCategory,
                            LargeButtons[0], QStringLiteral("削除"));
  PanelTechCategory = NewPanel(SheetCategory, QStringLiteral("技術カテゴリ"), GridTechCategory,
                               CategoryButtons[0], QStringLiteral("表示/非表示"));
  PanelLargeItem = NewPanel(SheetCategory, QStringLiteral("商品の大分類"), LBoxLargeItemCategory,
                            LargeButtons[1], QStringLiteral("削除"));
  PanelItemCategory = NewPanel(SheetCategory, QStringLiteral("商品カテゴリ"), GridItemCategory,
                               CategoryButtons[1], QStringLiteral("表示/非表示"));
  grid->addWidget(PanelLargeTech, 0, 0);
  grid->addWidget(PanelTechCategory, 0, 1);
  grid->addWidget(PanelLargeItem, 1, 0);
  grid->addWidget(PanelItemCategory, 1, 1);
  // Wires both sides in one pass: tag 1 uses index 0 of the button arrays, tag 2 uses index 1. The
  // lambdas take the tag by value, as the loop variable is gone when a click comes.
  for (int tag = 1; tag <= 2; ++tag) {
    TXvButton** lb = LargeButtons[tag - 1];
    TXvButton** cb = CategoryButtons[tag - 1];
    for (int i = 0; i < 3; ++i) lb[i]->Tag = cb[i]->Tag = tag;
    lb[0]->OnClick = [this, tag](QObject*) { ButtonAddLargeClick(tag); };
    lb[1]->OnClick = [this, tag](QObject*) { ButtonEditLargeClick(tag); };
    lb[2]->OnClick = [this, tag](QObject*) { ButtonDeleteLargeClick(tag); };
    cb[0]->OnClick = [this, tag](QObject*) { ButtonAddCategoryClick(tag); };
    cb[1]->OnClick = [this, tag](QObject*) { ButtonEditCategoryClick(tag); };
    cb[2]->OnClick = [this, tag](QObject*) { ButtonShowHideCategoryClick(tag); };
    // A double click runs the same handler as the edit button. It also arrives when that button is
    // disabled, which is why the handlers check isEnabled() themselves.
    connect(LargeBox(tag), &QListWidget::itemDoubleClicked, this, [this, tag] { ButtonEditLargeClick(tag); });
    TStringGrid* g = CategoryGrid(tag);
    InitCategoryGrid(g);
    g->OnDblClick = [this, tag](QObject*) { ButtonEditCategoryClick(tag); };
  }
  // Connected last on purpose: adding the first tab already changes the current index, and a
  // refresh at that point would reach for list boxes and grids that did not exist yet.
  connect(PageMain, &QTabWidget::currentChanged, this, [this] { SheetChanged(); });
}

// Builds a titled box with the list on top and three buttons below, and writes the buttons into
// the caller's array. The order is fixed as add, edit and the third action, and the click wiring
// and UpdatePage() rely on these indexes.
QWidget* TFormMasterAdmin::NewPanel(QWidget* sheet, const QString& title, QWidget* list, TXvButton* buttons[3],
                                    const QString& third) {
  auto* box = new QGroupBox(title, sheet);
  auto* v = new QVBoxLayout(box);
  v->addWidget(list, 1);
  auto* row = new QHBoxLayout;
  buttons[0] = CategoryAdminButton(box, QStringLiteral("追加"));
  buttons[1] = CategoryAdminButton(box, QStringLiteral("修正"));
  buttons[2] = CategoryAdminButton(box, third);
  for (int i = 0; i < 3; ++i) row->addWidget(buttons[i]);
  row->addStretch();
  v->addLayout(row);
  // A grid layout needs a row and a column, so on such a sheet the caller places the returned box.
  if (sheet->layout() && !qobject_cast<QGridLayout*>(sheet->layout())) sheet->layout()->addWidget(box);
  return box;
}

// Sets up the four columns and the event handlers once; FillCategoryGrid() supplies the rows
// later.
void TFormMasterAdmin::InitCategoryGrid(TStringGrid* g) {
  g->SetColCount(4);
  // One header row plus one data row, the smallest size FillCategoryGrid() also keeps, so that
  // there is a row below the fixed one even without categories.
  g->SetRowCount(2);
  g->SetFixedCols(1);
  g->SetFixedRows(1);
  const int widths[4] = {32, 160, 120, 100};
  const QString headers[4] = {QString(), QStringLiteral("カテゴリ名称"), QStringLiteral("来店種別"),
                              QStringLiteral("大分類")};
  for (int c = 0; c < 4; ++c) {
    g->SetColWidths(c, widths[c]);
    g->SetCells(c, 0, headers[c]);
  }
  // With default drawing off, DrawCell() has to paint everything itself, backgrounds and header
  // included.
  g->SetDefaultDrawing(false);
  g->SetOptions(g->Options() | goRowSelect);
  g->OnDrawCell = [this, g](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    DrawCell(g, p, col, row, r);
  };
  g->OnMouseDown = [g](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    // Clicks on the header or outside the rows do not move the selection. The whole grid is
    // repainted because the highlight runs across several columns and has to vanish from the row
    // left behind.
    if (g->MouseToCell(x, y, col, row) && row >= 1 && row < g->RowCount()) {
      g->SetRow(row);
      g->InvalidateGrid();
    }
  };
}

// Refills only the tab in view; the other one is brought up to date when the user switches to it.
void TFormMasterAdmin::SheetChanged() {
  if (PageMain->currentWidget() == SheetGeneral)
    RefreshVisitTypes();
  else
    RefreshCategories();
}

void TFormMasterAdmin::RefreshPage() {
  TFormCustomChild::RefreshPage();
  SheetChanged();
}

// Each entry carries its record as a pointer in UserRole, which ButtonEditVisitTypeClick() reads
// back. The item adds itself to the box through its parent argument.
void TFormMasterAdmin::RefreshVisitTypes() {
  LBoxVisitType->clear();
  if (VisitTypeList)
    for (TVisitType* v : *VisitTypeList) {
      auto* item = new QListWidgetItem(v->GetCaption(), LBoxVisitType);
      item->setData(Qt::UserRole, QVariant::fromValue<void*>(v));
    }
}

void TFormMasterAdmin::RefreshCategories() {
  for (int tag = 1; tag <= 2; ++tag) {
    QListWidget* box = LargeBox(tag);
    // clear() deletes the list items only; the records they point to belong to the global lists.
    box->clear();
    if (TVesmarLargeCategoryList* list = CategoryAdminLargeList(tag))
      for (TVesmarLargeCategory* l : *list) {
        auto* item = new QListWidgetItem(l->GetCaption(), box);
        item->setData(Qt::UserRole, QVariant::fromValue<void*>(l));
      }
    FillCategoryGrid(CategoryGrid(tag), tag == 1 ? 0 : 1);
  }
}

// Empties the grid, then writes one category per row. The clearing comes before the row count
// changes, so rows about to be cut off lose their text and pointers too.
void TFormMasterAdmin::FillCategoryGrid(TStringGrid* g, int kind) {
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < 4; ++c) {
      // The header row keeps its texts here, as only data rows are blanked, and the corner cell is
      // not touched at all.
      if (r == 0 && c == 0) continue;
      if (r > 0) g->SetCells(c, r, QString());
      g->SetObjects(c, r, nullptr);
    }
  TVesmarCategoryList* list = kind == 0 ? TechCategoryList : ItemCategoryList;
  const int count = list ? list->Count() : 0;
  // Five categories give 6 rows, header included. None give 2 rows, with row 1 left blank and
  // without an object, which the click handlers must expect.
  g->SetRowCount(std::max(2, count + 1));
  const QString headers[4] = {QString(), QStringLiteral("カテゴリ名称"), QStringLiteral("来店種別"),
                              QStringLiteral("大分類")};
  for (int c = 1; c < 4; ++c) g->SetCells(c, 0, headers[c]);
  for (int i = 0; i < count; ++i) {
    TVesmarCategory* cat = (*list)[i];
    const int r = i + 1;
    // Column 0 holds the record of the row; the edit and show/hide handlers and CellTextColor()
    // look for it only there.
    g->SetObjects(0, r, cat);
    g->SetCells(0, r, QString::number(cat->ID()));
    g->SetCells(1, r, cat->GetCaption());
    g->SetCells(2, r, cat->VisitType ? cat->VisitType->GetCaption() : QString());
    g->SetCells(3, r, cat->LargeCategory ? cat->LargeCategory->GetCaption() : QString());
  }
  g->InvalidateGrid();
}

// Hidden categories stay in the grid in grey so that they can be shown again. A row without a
// record counts as normal text.
TColor TFormMasterAdmin::CellTextColor(TStringGrid* g, int row) const {
  const auto* cat = static_cast<const TVesmarCategory*>(g->Objects(0, row));
  return cat && !cat->GetEnabled() ? CategoryAdminGrey : clBlack;
}

// Paints one cell, background first and text on top. The header returns early with its own style,
// and the ID column keeps its colour even in the current row, so the highlight covers columns 1 to
// 3.
void TFormMasterAdmin::DrawCell(TStringGrid* g, QPainter& p, int col, int row, const QRect& r) {
  const QString text = g->Cells(col, row);
  if (row == 0) {
    p.fillRect(r, ToQColor(clGridHeader));
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
    return;
  }
  p.setPen(ToQColor(CellTextColor(g, row)));
  if (col == 0) {
    p.fillRect(r, ToQColor(CategoryAdminFirstColumn));
    p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, text + u' ');
    return;
  }
  p.fillRect(r, ToQColor(row == g->Row() ? clGridCurrentRow : clWhite));
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
}

// A goods store sees only the two item panels. For other users the category buttons follow the
// admin role, and the large category limits are worked out again on each run.
void TFormMasterAdmin::UpdatePage() {
  const bool goods = CategoryAdminIsGoodsStore();
  const bool admin = CategoryAdminIsAdmin();
  PanelVisitType->setVisible(!goods);
  PanelLargeTech->setVisible(!goods);
  PanelTechCategory->setVisible(!goods);
  if (!goods) {
    for (int side = 0; side < 2; ++side)
      for (int i = 0; i < 3; ++i) {
        LargeButtons[side][i]->setEnabled(admin);
        CategoryButtons[side][i]->setEnabled(admin);
      }
    // Visit types can only be renamed on this page, so adding and deleting stay disabled for
    // admins too.
    VisitTypeButtons[0]->setEnabled(false);
    VisitTypeButtons[1]->setEnabled(admin);
    VisitTypeButtons[2]->setEnabled(false);
  }
  UpdateLargeCategoryLimits();
  LabelReadOnly->setVisible(!admin);
}

// Sets FLimit for each side once its highest ID reaches 12. Highest IDs of 11 and 12 therefore
// give false and true, and a gap lower down does not free a place: with only IDs 1 and 12 in the
// list, adding is still refused.
void TFormMasterAdmin::UpdateLargeCategoryLimits() {
  for (int tag = 1; tag <= 2; ++tag) {
    TVesmarLargeCategoryList* list = CategoryAdminLargeList(tag);
    FLimit[tag - 1] = list && list->GetMaxID() >= CategoryAdminLargeLimitID;
  }
}

// Asks for a new large category, saves it and only then hands it to the global list. On Cancel or
// a failed save the unique_ptr frees the record, and neither the box nor the list has seen it.
void TFormMasterAdmin::ButtonAddLargeClick(int tag) {
  if (!LargeButtons[tag - 1][0]->isEnabled()) return;
  // Stops before the dialog opens, so that no input is lost to the limit.
  if (FLimit[tag - 1]) throw Exception(QStringLiteral("大分類はこれ以上追加できません"));
  auto large = TVesmarLargeCategory::NewWithID(-1, QString());
  if (GetCategoryDlg()->Execute(large.get(), tag - 1) && CategoryAdminSaveLarge(tag, large.get()) >= 0) {
    auto* item = new QListWidgetItem(large->GetCaption(), LargeBox(tag));
    // The pointer stays valid after release(), because the list takes over the same object.
    item->setData(Qt::UserRole, QVariant::fromValue<void*>(large.get()));
    CategoryAdminLargeList(tag)->Add(large.release());
  }
  // The new entry may have reached the limit, so the flag must be current before the next click.
  UpdateLargeCategoryLimits();
}

// Needs a selected entry and edits its record in place, so the list box keeps the same pointer and
// only the text of the entry is renewed.
void TFormMasterAdmin::ButtonEditLargeClick(int tag) {
  if (!LargeButtons[tag - 1][1]->isEnabled()) return;
  QListWidgetItem* item = LargeBox(tag)->currentItem();
  if (!item) return;
  auto* large = static_cast<TVesmarLargeCategory*>(item->data(Qt::UserRole).value<void*>());
  if (!GetCategoryDlg()->Execute(large, tag - 1)) return;
  CategoryAdminSaveLarge(tag, large);
  item->setText(large->GetCaption());
}

// Deletes the selected large category after two confirmations, the second one a warning about data
// that refers to it. The steps after that must keep their order: save, unlink, free, refresh.
void TFormMasterAdmin::ButtonDeleteLargeClick(int tag) {
  if (!LargeButtons[tag - 1][2]->isEnabled()) return;
  QListWidgetItem* item = LargeBox(tag)->currentItem();
  if (!item) return;
  auto* large = static_cast<TVesmarLargeCategory*>(item->data(Qt::UserRole).value<void*>());
  if (Dialogs().MessageDlg(QStringLiteral("大分類「") + large->GetCaption() +
                               QStringLiteral("」を削除します。よろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  if (Dialogs().MessageDlg(QStringLiteral("この操作を実行すると、これまで入力したデータに不整合がでる場合があります。"
                                          "\r\nよく検討してから実行してください。\r\n\r\n削除しますか？"),
                           TMsgDlgType::mtWarning, mbYes | mbCancel) != mrYes)
    return;
  // The deletion is stored by saving the record as disabled. If that fails, the flag is turned
  // back on and the entry stays in the list.
  large->SetEnabled(false);
  if (CategoryAdminSaveLarge(tag, large) < 0) {
    large->SetEnabled(true);
    return;
  }
  // Categories that point to this record have to let go of it before it is freed, or they would
  // keep a dangling pointer that the grid reads for its last column.
  if (TVesmarCategoryList* cats = CategoryAdminCategoryList(tag))
    for (TVesmarCategory* c : *cats)
      if (c->LargeCategory == large) c->LargeCategory = nullptr;
  CategoryAdminLargeList(tag)->Remove(large);  // the list owns and frees it
  // The list box still carries the pointer just freed, so both boxes and grids are filled again at
  // once.
  RefreshCategories();
}

// Creates a category without links and lets the dialog fill it. Until release() the unique_ptr
// owns it, so both early returns after the dialog free it again.
void TFormMasterAdmin::ButtonAddCategoryClick(int tag) {
  if (!CategoryButtons[tag - 1][0]->isEnabled()) return;
  auto cat = TVesmarCategory::NewWithVisitType(nullptr);
  cat->SetID(-1);
  // The item type equals the kind: 0 for tech, 1 for item.
  cat->ItemType = static_cast<uint8_t>(tag - 1);
  if (!GetCategoryDlg()->Execute(cat.get(), tag - 1)) return;
  if (GetDModuleMaster()->SaveCategory(cat.get(), tag == 2) < 0) return;
  CategoryAdminCategoryList(tag)->Add(cat.release());
  if (ShopVisitTypeList && !ShopVisitTypeList->IsEmpty()) ShopVisitTypeList->LinkCategories();
  // Refilled after the category has joined its list, since the grid reads its rows from there.
  FillCategoryGrid(CategoryGrid(tag), tag - 1);
}

// Edits the category of the current grid row. The row is checked against the header and the row
// count first, and the blank row of an empty grid is caught by its null object.
void TFormMasterAdmin::ButtonEditCategoryClick(int tag) {
  if (!CategoryButtons[tag - 1][1]->isEnabled()) return;
  TStringGrid* g = CategoryGrid(tag);
  if (g->Row() < 1 || g->Row() >= g->RowCount()) return;
  auto* cat = static_cast<TVesmarCategory*>(g->Objects(0, g->Row()));
  if (!cat || !GetCategoryDlg()->Execute(cat, tag - 1)) return;
  GetDModuleMaster()->SaveCategory(cat, tag == 2);
  FillCategoryGrid(g, tag - 1);
}

// Flips the enabled flag of the current row's category and saves it. If the save fails, the flag
// is flipped back, so the grey colour in the grid matches what is stored.
void TFormMasterAdmin::ButtonShowHideCategoryClick(int tag) {
  if (!CategoryButtons[tag - 1][2]->isEnabled()) return;
  TStringGrid* g = CategoryGrid(tag);
  if (g->Row() < 1 || g->Row() >= g->RowCount()) return;
  auto* cat = static_cast<TVesmarCategory*>(g->Objects(0, g->Row()));
  if (!cat) return;
  cat->SetEnabled(!cat->GetEnabled());
  if (GetDModuleMaster()->SaveCategory(cat, tag == 2) < 0) cat->SetEnabled(!cat->GetEnabled());
  FillCategoryGrid(g, tag - 1);
}

// Renames the selected visit type; its other data is not changed here.
void TFormMasterAdmin::ButtonEditVisitTypeClick() {
  if (!VisitTypeButtons[1]->isEnabled()) return;
  QListWidgetItem* item = LBoxVisitType->currentItem();
  if (!item) return;
  auto* v = static_cast<TVisitType*>(item->data(Qt::UserRole).value<void*>());
  // The input works on a copy of the name, so Cancel leaves the record alone.
  QString caption = v->GetCaption();
  if (!Dialogs().InputQuery(QStringLiteral("来店種別の修正"), QStringLiteral("新しい名称を入力してください"),
                            caption))
    return;
  v->SetCaption(caption);
  GetDModuleMaster()->SaveVisitType(v);
  LBoxVisitType->clear();
  if (ShopVisitTypeList)
    for (TVisitType* s : *ShopVisitTypeList) {
      auto* i = new QListWidgetItem(s->GetCaption(), LBoxVisitType);
      i->setData(Qt::UserRole, QVariant::fromValue<void*>(s));
    }
}

// Creates the page on first use, and again if the previous one has been destroyed.
TFormMasterAdmin* GetFormMasterAdmin() {
  static QPointer<TFormMasterAdmin> page;
  if (!page) page = CreateChildPage<TFormMasterAdmin>();
  return page;
}
