/*
 * Runs the administration page for staff evaluations: one sheet edits the evaluation categories
 * and their items, the other the evaluation sheet templates. The page owns both lists, while the
 * tab data and the grid cells hold plain pointers into them, so a reload of the lists has to be
 * followed by a refill of tabs and grids. LoadCatalogue does this in the right order. The click
 * handlers change an object in memory, store it at once through the estimate data module, and
 * after a failed save undo the change, drop the new object or load the stored data again. Deleting
 * means disabling: the fill methods leave disabled objects out.
 */
#include "scores/evaluation/VesmarEstimateAdminFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "scores/evaluation/VesmarEstimateDm.h"
#include "scores/evaluation/VesmarEstimateDocumentTemplateEditorFm.h"
#include "scores/evaluation/VesmarEstimateGrids.h"
#include "scores/evaluation/VesmarEstimationDlg.h"
#include "scores/evaluation/VesmarEstimations.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

TXvButton* EstimateAdminButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setMinimumSize(84, 25);
  return b;
}

// The text promises that the stored contents are shown again, so a caller has to bring the page
// back to the stored state itself, by an undo or a reload. The argument is the noun that starts
// the sentence.
void EstimateAdminSaveFailed(const QString& what) {
  ShowError(what + QStringLiteral("を保存できませんでした。\r\n保存されている内容を表示し直しますので、もう一度操作してください。"));
}

}  // namespace

// Builds and wires the widgets only; the lists are filled later, by FormCreate.
TFormEstimateAdmin::TFormEstimateAdmin(QWidget* parent)
    : TFormCustomChild(parent),
      FCategories(std::make_unique<TEstimationCategoryList>(true)),
      FTemplates(std::make_unique<TEstimateDocumentList>(true)) {
  setObjectName(QStringLiteral("FormEstimateAdmin"));
  SetCaption(QStringLiteral("評価表管理"));
  PageMain = new QTabWidget(ClientArea);
  PageMain->setObjectName(QStringLiteral("PageMain"));

  SheetItems = new QWidget;
  SheetItems->setObjectName(QStringLiteral("SheetItems"));
  auto* items = new QVBoxLayout(SheetItems);
  TabsCategory = new QTabBar(SheetItems);
  TabsCategory->setObjectName(QStringLiteral("TabsCategory"));
  TabsCategory->setExpanding(false);
  TabsCategory->setUsesScrollButtons(true);
  TabsCategory->setContextMenuPolicy(Qt::CustomContextMenu);
  items->addWidget(TabsCategory);
  GridItem = new TStringGrid(SheetItems);
  GridItem->setObjectName(QStringLiteral("GridItem"));
  items->addWidget(GridItem, 1);
  auto* itemButtons = new QHBoxLayout;
  ButtonAddCategory = EstimateAdminButton(SheetItems, "ButtonAddCategory", QStringLiteral("分類追加"));
  ButtonEditCategory = EstimateAdminButton(SheetItems, "ButtonEditCategory", QStringLiteral("分類編集"));
  ButtonDelCategory = EstimateAdminButton(SheetItems, "ButtonDelCategory", QStringLiteral("分類削除"));
  ButtonAddItem = EstimateAdminButton(SheetItems, "ButtonAddItem", QStringLiteral("項目追加"));
  ButtonEditItem = EstimateAdminButton(SheetItems, "ButtonEditItem", QStringLiteral("項目編集"));
  ButtonDelItem = EstimateAdminButton(SheetItems, "ButtonDelItem", QStringLiteral("項目削除"));
  for (auto* b : {ButtonAddCategory, ButtonEditCategory, ButtonDelCategory}) itemButtons->addWidget(b);
  itemButtons->addSpacing(24);
  for (auto* b : {ButtonAddItem, ButtonEditItem, ButtonDelItem}) itemButtons->addWidget(b);
  itemButtons->addStretch(1);
  items->addLayout(itemButtons);
  PageMain->addTab(SheetItems, QStringLiteral("評価分類と項目"));

  SheetDocument = new QWidget;
  SheetDocument->setObjectName(QStringLiteral("SheetDocument"));
  auto* docs = new QVBoxLayout(SheetDocument);
  GridTemplate = new TStringGrid(SheetDocument);
  GridTemplate->setObjectName(QStringLiteral("GridTemplate"));
  docs->addWidget(GridTemplate, 1);
  auto* docButtons = new QHBoxLayout;
  ButtonAddTemplate = EstimateAdminButton(SheetDocument, "ButtonAddTemplate", QStringLiteral("評価表追加"));
  ButtonEditTemplate = EstimateAdminButton(SheetDocument, "ButtonEditTemplate", QStringLiteral("評価表編集"));
  ButtonDelTemplate = EstimateAdminButton(SheetDocument, "ButtonDelTemplate", QStringLiteral("評価表削除"));
  for (auto* b : {ButtonAddTemplate, ButtonEditTemplate, ButtonDelTemplate}) docButtons->addWidget(b);
  docButtons->addStretch(1);
  docs->addLayout(docButtons);
  PageMain->addTab(SheetDocument, QStringLiteral("評価表テンプレート"));

  auto* client = new QVBoxLayout(ClientArea);
  client->setContentsMargins(4, 4, 4, 4);
  client->addWidget(PageMain);

  for (TStringGrid* grid : {GridItem, GridTemplate}) {
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    grid->SetOptions(grid->Options() | goRowSelect);
    // With default drawing off, the cells show what DrawGridCell paints.
    grid->SetDefaultDrawing(false);
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      DrawGridCell(grid, canvas, col, row, rect);
    };
    // DrawGridCell picks the highlight by comparing a row with the current one, so a click
    // repaints the whole grid; otherwise the row just left could keep its colour.
    grid->OnClick = [grid](QObject*) { grid->InvalidateGrid(); };
  }
  GridItem->SetDefaultRowHeight(24);
  GridItem->SetColCount(2);
  GridItem->SetRowCount(2);
  GridItem->OnDblClick = [this](QObject*) { EditItemClick(); };
  GridTemplate->SetColCount(3);
  GridTemplate->SetRowCount(2);
  GridTemplate->SetDefaultRowHeight(40);
  GridTemplate->OnDblClick = [this](QObject*) { EditTemplateClick(); };

  PopupCategory = new QMenu(this);
  PopupCategory->addAction(QStringLiteral("分類の追加"), this, [this] { AddCategoryClick(); });
  PopupCategory->addAction(QStringLiteral("分類の編集"), this, [this] { EditCategoryClick(); });
  QAction* del = PopupCategory->addAction(QStringLiteral("分類の削除"), this, [this] { DeleteCategoryClick(); });
  // The first tab cannot be deleted. This is checked when the menu opens, because the current tab
  // may have changed since the last time.
  connect(PopupCategory, &QMenu::aboutToShow, this, [this, del] { del->setEnabled(TabsCategory->currentIndex() > 0); });
  // The click position only places the menu; its actions work on the current tab.
  connect(TabsCategory, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupCategory->popup(TabsCategory->mapToGlobal(p)); });
  // FillTabs sets FFilling while it rebuilds the bar. Adding the first tab already emits this
  // signal, before the tab has its category pointer, so a fill at that moment would find no
  // category.
  connect(TabsCategory, &QTabBar::currentChanged, this, [this](int) {
    if (!FFilling) FillItems();
  });
  // Connected after both sheets were added, so building the page triggers no fill. Index 1 is the
  // template sheet, which opens with its first row selected; the item grid keeps its row.
  connect(PageMain, &QTabWidget::currentChanged, this, [this](int index) {
    if (index == 1)
      FillTemplates(1);
    else
      FillItems();
  });
  ButtonAddCategory->OnClick = [this](QObject*) { AddCategoryClick(); };
  ButtonEditCategory->OnClick = [this](QObject*) { EditCategoryClick(); };
  ButtonDelCategory->OnClick = [this](QObject*) { DeleteCategoryClick(); };
  ButtonAddItem->OnClick = [this](QObject*) { AddItemClick(); };
  ButtonEditItem->OnClick = [this](QObject*) { EditItemClick(); };
  ButtonDelItem->OnClick = [this](QObject*) { DeleteItemClick(); };
  ButtonAddTemplate->OnClick = [this](QObject*) { AddTemplateClick(); };
  ButtonEditTemplate->OnClick = [this](QObject*) { EditTemplateClick(); };
  ButtonDelTemplate->OnClick = [this](QObject*) { DeleteTemplateClick(); };
}

TFormEstimateAdmin::~TFormEstimateAdmin() = default;

void TFormEstimateAdmin::FormCreate() {
  TFormCustomChild::FormCreate();
  LoadCatalogue(0);
  PageMain->setCurrentIndex(0);
}

// Reads both lists from storage and shows them, with tabIndex as the tab to select. The order
// matters: items are loaded into the categories, and templates are loaded against those same
// categories.
void TFormEstimateAdmin::LoadCatalogue(int tabIndex) {
  try {
    GetDModuleEstimate()->LoadCategories(FCategories.get());
    GetDModuleEstimate()->LoadEstimations(FCategories.get());
    GetDModuleEstimate()->LoadTemplates(FTemplates.get(), FCategories.get());
  } catch (const std::exception& e) {
    // One failing load skips the ones after it. The refill below still runs, because tabs and
    // grids must not go on pointing at objects from before the load.
    AddErrorLogLine(QStringLiteral(" [評価表管理] ") + QString::fromUtf8(e.what()));
    ShowError(QStringLiteral("評価表のデータを読み込めませんでした。\r\nデータフォルダを確認してください。"));
  }
  FillTabs(tabIndex);
  FillTemplates(GridTemplate->Row());
}

void TFormEstimateAdmin::FillTabs(int index) {
  FFilling = true;
  while (TabsCategory->count() > 0) TabsCategory->removeTab(0);
  for (TEstimationCategory* c : *FCategories)
    if (c->GetEnabled()) {
      const int tab = TabsCategory->addTab(c->GetCaption());
      // Disabled categories get no tab, so a tab index is not a position in FCategories. The
      // pointer in the tab data is the link between the two.
      TabsCategory->setTabData(tab, QVariant::fromValue<void*>(c));
    }
  TabsCategory->setCurrentIndex(std::clamp(index, 0, TabsCategory->count() - 1));
  FFilling = false;
  // The signals were held back above, so the items of the selected tab are filled once here.
  FillItems();
}

// Returns null when no tab is current. The category belongs to FCategories, so take it afresh
// after LoadCatalogue instead of keeping the pointer.
TEstimationCategory* TFormEstimateAdmin::CurrentCategory() const {
  const int i = TabsCategory->currentIndex();
  return i < 0 ? nullptr : static_cast<TEstimationCategory*>(TabsCategory->tabData(i).value<void*>());
}

// Column 1 carries the object; on the blank row of an empty list it is null, which the callers
// test for.
TEstimation* TFormEstimateAdmin::CurrentItem() const {
  return static_cast<TEstimation*>(GridItem->Objects(1, GridItem->Row()));
}

TEstimateDocument* TFormEstimateAdmin::CurrentTemplate() const {
  return static_cast<TEstimateDocument*>(GridTemplate->Objects(1, GridTemplate->Row()));
}

// Shows the enabled items of the current category. Three items give four rows with the header; an
// empty category still gets one blank row below the header.
void TFormEstimateAdmin::FillItems() {
  TEstimationCategory* c = CurrentCategory();
  QList<TEstimation*> items;
  if (c)
    for (TEstimation* e : *c->Items())
      if (e->GetEnabled()) items.append(e);
  GridItem->SetRowCount(std::max<int>(2, items.size() + 1));
  GridItem->SetColWidths(0, 48);
  // The caption column takes what the ID column (48) and a reserve of 32 leave, but at least 200:
  // a viewport of 700 gives 620.
  GridItem->SetColWidths(1, std::max(200, GridItem->viewport()->width() - 48 - 32));
  GridItem->SetCells(0, 0, QStringLiteral("ID"));
  GridItem->SetCells(1, 0, QStringLiteral("評価項目"));
  for (int r = 1; r < GridItem->RowCount(); ++r) {
    TEstimation* e = r - 1 < items.size() ? items[r - 1] : nullptr;
    GridItem->SetCells(0, r, e ? QString::number(e->ID()) : QString());
    GridItem->SetCells(1, r, e ? e->GetCaption() : QString());
    // Null is written for a blank row too, so that no pointer from an earlier fill stays behind
    // for CurrentItem to return.
    GridItem->SetObjects(1, r, e);
    EstimateFitRowHeight(GridItem, r, GridItem->Cells(1, r));
  }
  // Keeps the selection where possible. If the last of five items goes, RowCount is 5 and row 5
  // becomes row 4.
  GridItem->SetRow(std::clamp(GridItem->Row(), 1, GridItem->RowCount() - 1));
  GridItem->InvalidateGrid();
  UpdateButtons();
}

// The argument is the grid row to select, counted from 1 over the enabled templates, not a list
// position. It is clamped, so callers may pass a row that has just disappeared.
void TFormEstimateAdmin::FillTemplates(int row) {
  QList<TEstimateDocument*> shown;
  for (TEstimateDocument* t : *FTemplates)
    if (t->GetEnabled()) shown.append(t);
  GridTemplate->SetRowCount(std::max<int>(2, shown.size() + 1));
  GridTemplate->SetRowHeights(0, 18);
  GridTemplate->SetColWidths(0, 48);
  GridTemplate->SetColWidths(1, 120);
  GridTemplate->SetColWidths(2, std::max(200, GridTemplate->viewport()->width() - 48 - 120 - 32));
  GridTemplate->SetCells(0, 0, QStringLiteral("ID"));
  GridTemplate->SetCells(1, 0, QStringLiteral("評価表名称"));
  GridTemplate->SetCells(2, 0, QStringLiteral("概要"));
  for (int r = 1; r < GridTemplate->RowCount(); ++r) {
    TEstimateDocument* t = r - 1 < shown.size() ? shown[r - 1] : nullptr;
    GridTemplate->SetCells(0, r, t ? QString::number(t->ID()) : QString());
    GridTemplate->SetCells(1, r, t ? t->GetCaption() : QString());
    GridTemplate->SetCells(2, r, t ? t->GetDescription() : QString());
    GridTemplate->SetObjects(1, r, t);
  }
  GridTemplate->SetRow(std::clamp(row, 1, GridTemplate->RowCount() - 1));
  GridTemplate->InvalidateGrid();
  // Has to come after the objects and the row are set, since the button states are read from them.
  UpdateButtons();
}

// A grid has a blank row only when it has nothing to show, so the item and template buttons need
// an update after a fill, not after a move between rows.
void TFormEstimateAdmin::UpdateButtons() {
  ButtonDelCategory->setEnabled(TabsCategory->currentIndex() > 0);
  // Editing stays enabled on the first tab as well; EditCategoryClick itself refuses a category
  // whose ID is not above 0.
  ButtonEditCategory->setEnabled(TabsCategory->currentIndex() >= 0);
  ButtonEditItem->setEnabled(CurrentItem() != nullptr);
  ButtonDelItem->setEnabled(CurrentItem() != nullptr);
  ButtonEditTemplate->setEnabled(CurrentTemplate() != nullptr);
  ButtonDelTemplate->setEnabled(CurrentTemplate() != nullptr);
}

void TFormEstimateAdmin::DrawGridCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = grid->Cells(col, row);
  // The header test comes first, so the top left cell is drawn as header and not as ID column.
  if (row == 0)
    EstimatePaintCell(canvas, rect, text, clGridHeader, ecaCentre, true);
  else if (col == 0)
    EstimatePaintCell(canvas, rect, text, clGridFixed, ecaRight);
  else
    EstimatePaintCell(canvas, rect, text, row == grid->Row() ? clGridCurrentRow : clWhite, ecaText);
}

// ---- categories -----------------------------------------------------------------------------

void TFormEstimateAdmin::AddCategoryClick() {
  QString caption;
  if (!Dialogs().InputQuery(QStringLiteral("分類の追加"), QStringLiteral("新しい分類の名前を入力してください"), caption))
    return;
  if (caption.trimmed().isEmpty()) {
    ShowError(QStringLiteral("分類の名前を入力してください。"));
    return;
  }
  auto category = TEstimationCategory::NewWithID(0, caption.trimmed());
  // The new category is only a local object for saving and never enters FCategories; the reload
  // below brings in the stored one. A result of 0 or less counts as failure.
  if (GetDModuleEstimate()->SaveCategory(category.get()) <= 0) EstimateAdminSaveFailed(QStringLiteral("評価分類"));
  // The old tab count is the index one past the last tab. With three tabs it is 3, the last of
  // four after a successful save; if the save failed, FillTabs clamps it to 2.
  LoadCatalogue(TabsCategory->count());
}

void TFormEstimateAdmin::EditCategoryClick() {
  TEstimationCategory* c = CurrentCategory();
  if (!c) return;
  // "未分類" is not stored: its name is the program's own.
  if (c->ID() <= 0) {
    ShowMessage(QStringLiteral("「未分類」の名前は変更できません。"));
    return;
  }
  QString caption = c->GetCaption();
  if (!Dialogs().InputQuery(QStringLiteral("分類の編集"), QStringLiteral("新しい分類の名前を入力してください"), caption))
    return;
  if (caption.trimmed().isEmpty()) {
    ShowError(QStringLiteral("分類の名前を入力してください。"));
    return;
  }
  // The name is changed before saving because the object itself is what gets stored. On failure
  // the reload replaces it with the stored name.
  c->SetCaption(caption.trimmed());
  if (GetDModuleEstimate()->SaveCategory(c) <= 0) {
    EstimateAdminSaveFailed(QStringLiteral("評価分類"));
    LoadCatalogue(TabsCategory->currentIndex());
    return;
  }
  // Renaming leaves tabs and pointers as they are, so the new text is enough and no reload is
  // needed.
  TabsCategory->setTabText(TabsCategory->currentIndex(), c->GetCaption());
}

void TFormEstimateAdmin::DeleteCategoryClick() {
  const int index = TabsCategory->currentIndex();
  TEstimationCategory* c = CurrentCategory();
  // Repeats the rule of the button and the menu, so a direct call cannot delete the first tab or a
  // category without a positive ID either.
  if (!c || index <= 0 || c->ID() <= 0) return;
  QString text = QStringLiteral("評価分類「") + c->GetCaption() + QStringLiteral("」を削除します。\r\nよろしいですか？");
  if (c->Items()->Count() > 0) text += QStringLiteral("\r\n\r\n登録されている項目は「未分類」に移動します");
  if (!ConfirmYesNo(text)) return;
  c->SetEnabled(false);
  if (GetDModuleEstimate()->SaveCategory(c) <= 0) EstimateAdminSaveFailed(QStringLiteral("評価分類"));
  // Reloads after success and failure alike: a failed delete brings the category back, a
  // successful one shows the items where storage now has them. The tab to the left gets selected;
  // index is at least 1 here, so the result is never negative.
  LoadCatalogue(index - 1);
}

// ---- items ----------------------------------------------------------------------------------

void TFormEstimateAdmin::AddItemClick() {
  TEstimationCategory* c = CurrentCategory();
  if (!c) return;
  auto item = TEstimation::New();
  // Presets the category of the current tab for the dialog.
  item->Category = c;
  TEstimationDlg* dlg = GetEstimationDlg();
  dlg->SetCategories(FCategories.get());
  dlg->SetEstimation(item.get());
  if (!dlg->Execute()) return;
  item->Assign(dlg->Estimation());
  // The dialog may have put the item into another category; without one, it goes to the current
  // tab.
  TEstimationCategory* target = item->Category ? item->Category : c;
  // Taken before the move below, which leaves the unique pointer empty.
  TEstimation* added = item.get();
  target->Items()->Add(std::move(item));
  if (GetDModuleEstimate()->SaveEstimation(added) <= 0) {
    // The item was added before saving, so a failed save has to take it out again.
    target->Items()->Remove(added);
    EstimateAdminSaveFailed(QStringLiteral("評価項目"));
  }
  // Only the current tab is refilled. An item added to another category shows once that tab is
  // selected.
  FillItems();
}

void TFormEstimateAdmin::EditItemClick() {
  TEstimation* item = CurrentItem();
  if (!item) return;
  TEstimationDlg* dlg = GetEstimationDlg();
  dlg->SetCategories(FCategories.get());
  dlg->SetEstimation(item);
  if (!dlg->Execute()) return;
  // Must be read before Assign, which can overwrite the category.
  TEstimationCategory* from = item->Category;
  item->Assign(dlg->Estimation());
  TEstimationCategory* to = item->Category;
  if (from && to && from != to) {
    // Extract instead of Remove: the same object lives on in the other category's list and is
    // still used below.
    from->Items()->Extract(item);
    to->Items()->Add(item);
  } else {
    // Same category, or one of the two is null: the former value is put back, so the item agrees
    // with the list that holds it.
    item->Category = from;
  }
  if (GetDModuleEstimate()->SaveEstimation(item) <= 0) {
    EstimateAdminSaveFailed(QStringLiteral("評価項目"));
    // Assign has overwritten the old values and the item may have changed lists, so everything is
    // loaded again instead of being undone by hand. The item pointer is not used after this.
    LoadCatalogue(TabsCategory->currentIndex());
    return;
  }
  FillItems();
}

void TFormEstimateAdmin::DeleteItemClick() {
  TEstimation* item = CurrentItem();
  if (!item) return;
  if (!ConfirmYesNo(QStringLiteral("評価項目：\r\n\r\n") + item->GetCaption() +
                    QStringLiteral("\r\n\r\nを削除します。よろしいですか？")))
    return;
  // The item stays in its list, merely disabled, so a failed save needs only the flag set back and
  // no reload.
  item->SetEnabled(false);
  if (GetDModuleEstimate()->SaveEstimation(item) <= 0) {
    item->SetEnabled(true);
    EstimateAdminSaveFailed(QStringLiteral("評価項目"));
  }
  FillItems();
}

// ---- templates ------------------------------------------------------------------------------

void TFormEstimateAdmin::AddTemplateClick() {
  auto templ = TEstimateDocument::New();
  TEstimateDocumentTemplateEditor* dlg = GetEstimateDocumentTemplateEditor();
  dlg->SetCategories(FCategories.get());
  dlg->SetTemplate(templ.get());
  if (!dlg->Execute()) return;
  templ->Assign(dlg->Template());
  // Comes after Assign, so the template is saved with ID 0 whatever ID the dialog's template
  // carried.
  templ->SetID(0);
  // Only a negative result is a failure here, unlike the saves of categories and items, where 0
  // fails too. The new template is not in the list yet, so returning discards it and leaves the
  // grid as it was.
  if (GetDModuleEstimate()->SaveTemplate(templ.get()) < 0) {
    EstimateAdminSaveFailed(QStringLiteral("評価表テンプレート"));
    return;
  }
  // The stored form: categories without items are not kept.
  TEstimateDocument* added = templ.get();
  GetDModuleEstimate()->LoadTemplate(added, added->ID(), FCategories.get());
  FTemplates->Add(std::move(templ));
  // Finds the grid row of the new template: 1 plus the enabled templates before it. With two
  // enabled and one disabled ahead of it, the row is 3.
  int row = 1;
  for (TEstimateDocument* t : *FTemplates) {
    if (t == added) break;
    if (t->GetEnabled()) ++row;
  }
  FillTemplates(row);
}

void TFormEstimateAdmin::EditTemplateClick() {
  TEstimateDocument* templ = CurrentTemplate();
  if (!templ) return;
  TEstimateDocumentTemplateEditor* dlg = GetEstimateDocumentTemplateEditor();
  dlg->SetCategories(FCategories.get());
  dlg->SetTemplate(templ);
  if (!dlg->Execute()) return;
  // The ID is kept across Assign, so the edit is stored under the template's own ID.
  const int id = templ->ID();
  templ->Assign(dlg->Template());
  templ->SetID(id);
  if (GetDModuleEstimate()->SaveTemplate(templ) < 0) EstimateAdminSaveFailed(QStringLiteral("評価表テンプレート"));
  // Runs in both cases: after a successful save it fetches the stored form, after a failed one it
  // replaces the unsaved edits with what storage holds.
  GetDModuleEstimate()->LoadTemplate(templ, id, FCategories.get());
  FillTemplates(GridTemplate->Row());
}

void TFormEstimateAdmin::DeleteTemplateClick() {
  TEstimateDocument* templ = CurrentTemplate();
  if (!templ) return;
  if (!ConfirmYesNo(QStringLiteral("評価表テンプレート「") + templ->GetCaption() +
                    QStringLiteral("」を削除します。\r\nよろしいですか？")))
    return;
  // Deletes by disabling, with the flag set back on failure, as for items. FillTemplates then
  // drops the row and clamps the selection.
  templ->SetEnabled(false);
  if (GetDModuleEstimate()->SaveTemplate(templ) < 0) {
    templ->SetEnabled(true);
    EstimateAdminSaveFailed(QStringLiteral("評価表テンプレート"));
  }
  FillTemplates(GridTemplate->Row());
}

TFormEstimateAdmin* GetFormEstimateAdmin() {
  // QPointer becomes null when the page is destroyed, so the next call creates a new page instead
  // of returning a dangling pointer.
  static QPointer<TFormEstimateAdmin> page;
  if (!page) page = CreateChildPage<TFormEstimateAdmin>();
  return page;
}
