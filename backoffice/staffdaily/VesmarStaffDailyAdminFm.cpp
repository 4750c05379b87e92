/*
 * Lets an administrator maintain the input items for staff results and the groups that collect
 * them, on two tabs with a grid each. The items are held in the shared lists AllValueItems and
 * ValueItems, the groups in the page's own FGroups. Grid rows carry raw pointers to these objects,
 * and the buttons find their target through the current row, so a grid has to be refilled after
 * its list changes. A change runs from the button through a modal dialog to a data module, and
 * then back into the lists and the grid.
 */
#include "backoffice/staffdaily/VesmarStaffDailyAdminFm.h"

#include "core/model/TaxRules.h"
#include "core/model/VesmarValueItems.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Colors.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

// The first four are the cell backgrounds DrawCell chooses from; the last is the text colour of a
// disabled item.
constexpr TColor DailyAdminHeaderColor = 0xFF9A9A;
constexpr TColor DailyAdminSelectedColor = 0x3EBBFF;
constexpr TColor DailyAdminIDColor = 0xA5BC7E;
constexpr TColor DailyAdminCaptionColor = 0xBCFCDE;
constexpr TColor DailyAdminDeletedText = 0xC0C0C0;

const QString DailyAdminGridHint = QStringLiteral("クリックして選択し、入力ボタンを押してデータを入力してください");

// Builds a grid with one header row and one fixed column; the number of entries in `columns` sets
// the column count. Default drawing is off, so nothing appears in the cells until the page
// attaches its OnDrawCell.
TJrelStringGrid* DailyAdminGrid(QWidget* parent, const char* name, std::initializer_list<std::pair<const char16_t*, int>> columns) {
  auto* grid = new TJrelStringGrid(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->SetColCount(static_cast<int>(columns.size()));
  grid->SetFixedCols(1);
  grid->SetFixedRows(1);
  grid->SetRowCount(2);
  grid->SetDefaultDrawing(false);
  int c = 0;
  for (const auto& [title, width] : columns) {
    // Cells can't be typed into; changes go through the dialogs, which are followed by a save.
    grid->GridColumns().Items(c)->CanEdit = false;
    grid->SetCells(c, 0, QString::fromUtf16(title));
    // The index moves on here, so this has to stay the last use of c in the loop.
    grid->SetColWidths(c++, width);
  }
  SetControlHint(grid, DailyAdminGridHint);
  FormUtility()->AttachHandCursor(grid);
  FormUtility()->AttachSelectRow(grid);
  return grid;
}

// Clears the data rows and sizes the grid to the count (at least one data row).
void DailyAdminClearRows(TStringGrid* grid, int count) {
  // Three objects give 4 rows with the header; none gives 2, which leaves one blank data row.
  grid->SetRowCount(std::max(1, count) + 1);
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCells(c, r, QString());
      // The old pointers must go as well as the texts. Otherwise RowItem or RowGroup could hand
      // out an object that has left the list, for example from the blank row of an empty grid.
      grid->SetObjects(c, r, nullptr);
    }
}

// Creates the dialog at the first request and returns the same one afterwards. The caller passes
// its own static QPointer by reference, which falls back to null when the dialog is destroyed, so
// the next request creates it anew.
template <class T>
T* DailyAdminDialog(QPointer<T>& dialog) {
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<T>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// The opening both dialogs share: name, title and heading, then a form with the ID line and
// the caption box (60 characters) under `captionLabel`.
QFormLayout* DailyAdminDialogForm(TCustomSmallDlg* dlg, const QString& name, const QString& title,
                                  const QString& header, const QString& captionLabel, QLabel*& labelID,
                                  QLineEdit*& caption) {
  dlg->setObjectName(name);
  dlg->setWindowTitle(title);
  dlg->SetHeaderText(header);
  // Created without a parent. Both constructors reach it as form->parentWidget() and hand it to
  // SetBodyWidget once their own rows are added.
  auto* body = new QWidget;
  auto* form = new QFormLayout(body);
  labelID = new QLabel(body);
  labelID->setObjectName(QStringLiteral("LabelID"));
  caption = new QLineEdit(body);
  caption->setObjectName(QStringLiteral("EBoxCaption"));
  caption->setMaxLength(60);
  form->addRow(labelID);
  form->addRow(captionLabel, caption);
  return form;
}

// An ID of 7 gives "ID:7". New objects are given ID 0 before their dialog opens and so show
// newText.
QString DailyAdminIDText(int id, const QString& newText) {
  return id > 0 ? QStringLiteral("ID:") + QString::number(id) : newText;
}

}  // namespace

// ---- the item dialog ----

TDailyItemDlg::TDailyItemDlg(QWidget* parent) : TCustomSmallDlg(parent), FItem(TVesmarValueItem::New()) {
  QFormLayout* form = DailyAdminDialogForm(this, QStringLiteral("DailyItemDlg"), QStringLiteral("入力項目"),
                                           QStringLiteral("入力項目の情報を入力してください"),
                                           QStringLiteral("項目名："), LabelID, EBoxCaption);
  ComboDataType = new QComboBox(form->parentWidget());
  ComboDataType->setObjectName(QStringLiteral("ComboDataType"));
  // Entries are added in the order of the type values because Execute uses DataType directly as
  // the combo index. This relies on vtInteger being 0 and on the values having no gaps.
  for (int type = vtInteger; type <= vtBoolean; ++type) ComboDataType->addItem(GetValueTypeName(type));
  // The type is for display only; a new item keeps the one ButtonAddClick gave it.
  ComboDataType->setEnabled(false);
  form->addRow(QStringLiteral("データ型："), ComboDataType);
  SetBodyWidget(form->parentWidget());
  resize(360, 220);
  // textEdited fires for the user's typing and not for setText, so filling the box in Execute
  // doesn't write back into FItem.
  connect(EBoxCaption, &QLineEdit::textEdited, this, [this](const QString& text) { FItem->SetCaption(text); });
}

TDailyItemDlg::~TDailyItemDlg() = default;

// Edits the working copy FItem and assigns it back only on OK, so a cancelled dialog leaves the
// caller's item as it was. Returns false for null and for cancel.
bool TDailyItemDlg::Execute(TVesmarValueItem* item) {
  if (!item) return false;
  FItem->Assign(item);
  LabelID->setText(DailyAdminIDText(item->ID(), QStringLiteral("新規項目")));
  EBoxCaption->setText(FItem->GetCaption());
  // A type beyond vtBoolean has no entry, and index -1 then leaves the combo without a selection.
  ComboDataType->setCurrentIndex(FItem->DataType <= vtBoolean ? FItem->DataType : -1);
  if (ShowModal() != mrOk) return false;
  item->Assign(FItem.get());
  return true;
}

// ---- the group dialog ----

TDailyItemGroupDlg::TDailyItemGroupDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  QFormLayout* form = DailyAdminDialogForm(this, QStringLiteral("DailyItemGroupDlg"), QStringLiteral("集計グループ"),
                                           QStringLiteral("集計グループの情報を入力してください"),
                                           QStringLiteral("グループ名："), LabelID, EBoxCaption);
  CLBoxItems = new QListWidget(form->parentWidget());
  CLBoxItems->setObjectName(QStringLiteral("CLBoxItems"));
  CLBoxItems->setMinimumHeight(180);
  form->addRow(QStringLiteral("項目："), CLBoxItems);
  SetBodyWidget(form->parentWidget());
  resize(380, 380);
}

// Works without a copy: the group is only read before the dialog closes, and its caption and
// members are written after OK. The dialog is reused, so the lines are rebuilt from ValueItems at
// each call.
bool TDailyItemGroupDlg::Execute(TVesmarValueItemGroup* group) {
  if (!group) return false;
  FGroup = group;
  CLBoxItems->clear();
  for (TVesmarValueItem* item : *ValueItems) {
    auto* line = new QListWidgetItem(item->GetCaption(), CLBoxItems);
    // The line carries its item as a void pointer, and the loop after OK reads it back as the same
    // type. The item must therefore stay alive while the dialog is open.
    line->setData(Qt::UserRole, QVariant::fromValue<void*>(item));
    line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
    line->setCheckState(group->Contains(item) ? Qt::Checked : Qt::Unchecked);
  }
  LabelID->setText(DailyAdminIDText(group->ID(), QStringLiteral("新規グループ")));
  EBoxCaption->setText(group->GetCaption());
  if (ShowModal() != mrOk) return false;
  group->SetCaption(EBoxCaption->text());
  // The members are rebuilt from the ticked lines, so their order in the group becomes that of
  // ValueItems.
  group->Items()->Clear();
  for (int i = 0; i < CLBoxItems->count(); ++i) {
    QListWidgetItem* line = CLBoxItems->item(i);
    if (line->checkState() == Qt::Checked)
      group->Items()->AddItem(static_cast<TVesmarValueItem*>(line->data(Qt::UserRole).value<void*>()), false);
  }
  return true;
}

// ---- the page ----

TFormStaffDailyAdmin::TFormStaffDailyAdmin(QWidget* parent)
    : TFormCustomChild(parent), FGroups(std::make_unique<TVesmarValueItemGroupList>(true)) {
  setObjectName(QStringLiteral("FormStaffDailyAdmin"));
  SetCaption(QStringLiteral("スタッフ成績入力管理"));
  ButtonAdd = MakeAnalyzeToolButton(ToolBar, "ButtonAdd", QStringLiteral("項目追加"),
                                   QStringLiteral("新しく入力項目を追加します"), 1);
  ButtonEdit = MakeAnalyzeToolButton(ToolBar, "ButtonEdit", QStringLiteral("項目編集"),
                                    QStringLiteral("選択した入力項目の情報を変更します"), 2);
  ButtonDel = MakeAnalyzeToolButton(ToolBar, "ButtonDel", QStringLiteral("項目削除"),
                                   QStringLiteral("選択した入力項目を削除します"), 3);
  ButtonAddGroup = MakeAnalyzeToolButton(ToolBar, "ButtonAddGroup", QStringLiteral("グループ追加"),
                                        QStringLiteral("新しく集計グループを追加します"), 4);
  ButtonEditGroup = MakeAnalyzeToolButton(ToolBar, "ButtonEditGroup", QStringLiteral("グループ編集"),
                                         QStringLiteral("選択した集計グループの情報を変更します"), 5);
  ButtonDelWork = MakeAnalyzeToolButton(ToolBar, "ButtonDelWork", QStringLiteral("グループ削除"),
                                       QStringLiteral("選択した集計グループを削除します"), 6);
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  ButtonAddGroup->OnClick = [this](QObject*) { ButtonAddGroupClick(); };
  ButtonEditGroup->OnClick = [this](QObject*) { ButtonEditGroupClick(); };
  ButtonDelWork->OnClick = [this](QObject*) { ButtonDelWorkClick(); };

  auto* layout = new QVBoxLayout(ClientArea);
  LabelReadOnly = MakeReadOnlyNotice(ClientArea);
  layout->addWidget(LabelReadOnly);
  PageControl = new QTabWidget(ClientArea);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl, 1);

  // Both sheets are created without a parent; addTab puts them under the tab widget, which then
  // owns them.
  SheetItem = new QWidget;
  SheetItem->setObjectName(QStringLiteral("SheetItem"));
  auto* itemLayout = new QVBoxLayout(SheetItem);
  CBoxShowAll = new QCheckBox(QStringLiteral("削除済みも表示"), SheetItem);
  CBoxShowAll->setObjectName(QStringLiteral("CBoxShowAll"));
  GridItem = DailyAdminGrid(SheetItem, "GridItem", {{u"ID", 40}, {u"項目名", 120}, {u"データ形式", 100}});
  itemLayout->addWidget(CBoxShowAll);
  itemLayout->addWidget(GridItem, 1);
  PageControl->addTab(SheetItem, QStringLiteral("入力項目"));

  SheetGroup = new QWidget;
  SheetGroup->setObjectName(QStringLiteral("SheetGroup"));
  auto* groupLayout = new QVBoxLayout(SheetGroup);
  GridGroup = DailyAdminGrid(SheetGroup, "GridGroup", {{u"ID", 40}, {u"グループ名", 120}, {u"登録項目", 200}});
  GridGroup->SetDefaultRowHeight(36);
  // Data rows are 36 high to give the wrapped member list room; the header is set back to 18 after
  // the default has been changed.
  GridGroup->SetRowHeights(0, 18);
  groupLayout->addWidget(GridGroup, 1);
  PageControl->addTab(SheetGroup, QStringLiteral("集計グループ"));

  // Ticking the box only switches between the two lists in memory; nothing is loaded again.
  connect(CBoxShowAll, &QCheckBox::clicked, this, [this] { FillItemGrid(); });
  // Passes on the row being selected, so that the delete button changes its meaning together with
  // the selection.
  GridItem->OnSelectCell = [this](QObject*, int, int row, bool&) { SelectItemRow(row); };
  // A double click doesn't pass through the tool button and so ignores its disabled state. The
  // click handlers therefore test CanChange themselves.
  GridItem->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  GridGroup->OnDblClick = [this](QObject*) { ButtonEditGroupClick(); };
  // One painter serves both grids; each callback captures its own grid pointer so that DrawCell
  // can tell them apart.
  for (TStringGrid* grid : {static_cast<TStringGrid*>(GridItem), static_cast<TStringGrid*>(GridGroup)})
    grid->OnDrawCell = [this, grid](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
      DrawCell(grid, canvas, col, row, rect);
    };
}

TFormStaffDailyAdmin::~TFormStaffDailyAdmin() = default;

// Without an Environment the page counts as read-only.
bool TFormStaffDailyAdmin::CanChange() const { return Environment && Environment->HasRole(akAdmin); }

void TFormStaffDailyAdmin::RefreshPage() {
  TFormCustomChild::RefreshPage();
  FillItemGrid();
  // Groups are loaded again at each refresh, whereas the items are only redrawn from the shared
  // lists. GridGroup still points at the earlier groups during the load, so its refill follows
  // directly.
  GetDModuleDaily()->LoadItemGroups(FGroups.get());
  FillGroupGrid();
}

void TFormStaffDailyAdmin::UpdatePage() {
  TFormCustomChild::UpdatePage();
  const bool change = CanChange();
  LabelReadOnly->setVisible(!change);
  for (TXvButton* b : {ButtonAdd, ButtonEdit, ButtonDel, ButtonAddGroup, ButtonEditGroup, ButtonDelWork})
    b->setEnabled(change);
}

// Returns null for the header, for a row outside the grid and for the blank row of an empty list.
// Callers use that as "nothing selected".
TVesmarValueItem* TFormStaffDailyAdmin::RowItem(int row) const {
  if (row < 1 || row >= GridItem->RowCount()) return nullptr;
  return static_cast<TVesmarValueItem*>(GridItem->Objects(0, row));
}

TVesmarValueItemGroup* TFormStaffDailyAdmin::RowGroup(int row) const {
  if (row < 1 || row >= GridGroup->RowCount()) return nullptr;
  return static_cast<TVesmarValueItemGroup*>(GridGroup->Objects(0, row));
}

void TFormStaffDailyAdmin::FillItemGrid() {
  TVesmarValueItemList* source = CBoxShowAll->isChecked() ? AllValueItems : ValueItems;
  // A list that doesn't exist is shown like an empty one.
  const int count = source ? source->Count() : 0;
  DailyAdminClearRows(GridItem, count);
  for (int i = 0; i < count; ++i) {
    TVesmarValueItem* item = source->GetItem(i);
    // Column 0 holds the pointer RowItem reads, and list index 0 lands in row 1 below the header.
    // RowGroup relies on the same layout in GridGroup.
    GridItem->SetObjects(0, i + 1, item);
    GridItem->SetCells(0, i + 1, QString::number(item->ID()));
    GridItem->SetCells(1, i + 1, item->GetCaption());
    GridItem->SetCells(2, i + 1, GetValueTypeName(item->DataType));
  }
  // The row may now hold another item, or none, without a selection event, so the delete button is
  // set again here. If row 5 was current and only 4 rows remain, row 3 is used.
  SelectItemRow(std::min(GridItem->Row(), GridItem->RowCount() - 1));
  GridItem->InvalidateGrid();
}

void TFormStaffDailyAdmin::FillGroupGrid() {
  DailyAdminClearRows(GridGroup, FGroups->Count());
  for (int i = 0; i < FGroups->Count(); ++i) {
    TVesmarValueItemGroup* group = FGroups->GetItem(i);
    QString members;
    for (TVesmarValueItem* item : *group->Items()) members += item->GetCaption() + QLatin1Char(' ');
    GridGroup->SetObjects(0, i + 1, group);
    GridGroup->SetCells(0, i + 1, QString::number(group->ID()));
    GridGroup->SetCells(1, i + 1, group->GetCaption());
    GridGroup->SetCells(2, i + 1, members);
  }
  GridGroup->InvalidateGrid();
}

// Sets only the delete button and doesn't move the selection. A disabled item turns it into a
// restore button with Tag 1; an enabled item or an empty row gives the delete caption and Tag 0.
void TFormStaffDailyAdmin::SelectItemRow(int row) {
  TVesmarValueItem* item = RowItem(row);
  const bool deleted = item && !item->GetEnabled();
  ButtonDel->SetCaption(deleted ? QStringLiteral("項目復活") : QStringLiteral("項目削除"));
  ButtonDel->Tag = deleted ? 1 : 0;
}

void TFormStaffDailyAdmin::ButtonAddClick() {
  if (!CanChange()) return;
  auto item = TVesmarValueItem::New();
  // ID 0 marks the item as new, which the dialog shows in place of a number.
  item->SetID(0);
  item->DataType = vtInteger;
  if (!GetDailyItemDlg()->Execute(item.get())) return;
  // A negative result means the save failed. The item is in neither list yet, so leaving here
  // discards it.
  if (GetDModuleMaster()->SaveDailyItem(item.get()) < 0) {
    ShowError(QStringLiteral("入力項目を保存できませんでした。もう一度操作してください。"));
    return;
  }
  // Taken before the move, because `item` is empty afterwards. AllValueItems takes over the object
  // and ValueItems receives only this plain pointer, so it must be added there second.
  TVesmarValueItem* raw = item.get();
  if (AllValueItems->Add(std::move(item)) < 0) return;
  ValueItems->AddItem(raw, false);
  FillItemGrid();
}

void TFormStaffDailyAdmin::ButtonEditClick() {
  if (!CanChange()) return;
  TVesmarValueItem* item = RowItem(GridItem->Row());
  // The dialog writes into the object the lists already hold, so after an edit only the grid has
  // to be redrawn.
  if (!item || !GetDailyItemDlg()->Execute(item)) return;
  if (GetDModuleMaster()->SaveDailyItem(item) < 0)
    ShowError(QStringLiteral("入力項目を保存できませんでした。もう一度操作してください。"));
  FillItemGrid();
}

void TFormStaffDailyAdmin::ButtonDelClick() {
  if (!CanChange()) return;
  TVesmarValueItem* item = RowItem(GridItem->Row());
  if (!item) return;
  // The same button deletes and restores. The direction comes from the item's own state, not from
  // the button's caption or Tag.
  const bool restore = !item->GetEnabled();
  if (Dialogs().MessageDlg(QStringLiteral("入力項目「") + item->GetCaption() + QStringLiteral("」") +
                               (restore ? QStringLiteral("を復活します。") : QStringLiteral("を削除します。")) +
                               QStringLiteral("\r\nよろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // Deleting only disables the item and saves it like an ordinary edit, which is what makes
  // restoring possible.
  item->SetEnabled(restore);
  if (GetDModuleMaster()->SaveDailyItem(item) < 0) {
    // A failed save puts the old state back, so the item in memory doesn't differ from what the
    // lists and the grid show.
    item->SetEnabled(!restore);
    ShowError(QStringLiteral("入力項目を保存できませんでした。もう一度操作してください。"));
    return;
  }
  if (restore) {
    // The search keeps an item that is already listed from being added twice.
    if (!ValueItems->FindByID(item->ID())) ValueItems->AddItem(item, false);
    // The restored item was appended at the end; sorting by ID puts it back in place. With 2 and 5
    // listed, restoring 3 gives 2, 5, 3 and then 2, 3, 5.
    ValueItems->Sort([](const TNumberedObject* a, const TNumberedObject* b) { return a->ID() - b->ID(); });
  } else {
    // AllValueItems isn't touched, so the item can still be listed with the box ticked and
    // restored from there.
    ValueItems->Remove(item);
  }
  FillItemGrid();
}

void TFormStaffDailyAdmin::ButtonAddGroupClick() {
  if (!CanChange()) return;
  auto group = TVesmarValueItemGroup::New();
  group->SetID(0);
  if (!GetDailyItemGroupDlg()->Execute(group.get())) return;
  TDModuleDaily* dm = GetDModuleDaily();
  // Reports failure as false, unlike SaveDailyItem with its negative number. FGroups takes the
  // group over only after a successful save.
  if (!dm->SaveItemGroup(group.get())) {
    ShowError(QStringLiteral("集計グループを保存できませんでした。もう一度操作してください。"));
    return;
  }
  FGroups->Add(std::move(group));
  FillGroupGrid();
}

void TFormStaffDailyAdmin::ButtonEditGroupClick() {
  if (!CanChange()) return;
  TVesmarValueItemGroup* group = RowGroup(GridGroup->Row());
  if (!group || !GetDailyItemGroupDlg()->Execute(group)) return;
  if (!GetDModuleDaily()->SaveItemGroup(group))
    ShowError(QStringLiteral("集計グループを保存できませんでした。もう一度操作してください。"));
  FillGroupGrid();
}

void TFormStaffDailyAdmin::ButtonDelWorkClick() {
  if (!CanChange()) return;
  TVesmarValueItemGroup* group = RowGroup(GridGroup->Row());
  if (!group) return;
  if (Dialogs().MessageDlg(QStringLiteral("集計グループ「") + group->GetCaption() +
                               QStringLiteral("」を削除します。\r\nこの処理は元に戻せません。\r\nよろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // The stored group goes first. If that fails, the group stays in FGroups and in the grid, and
  // the user can try again.
  if (!GetDModuleDaily()->DeleteItemGroup(group)) {
    ShowError(QStringLiteral("集計グループを削除できませんでした。もう一度操作してください。"));
    return;
  }
  // FGroups may free the group here, so the pointer must not be used afterwards. The grid row
  // still refers to it until the refill below.
  FGroups->Remove(group);
  FillGroupGrid();
}

void TFormStaffDailyAdmin::DrawCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = grid->Cells(col, row);
  if (row == 0) {
    canvas.fillRect(rect, ToQColor(DailyAdminHeaderColor));
    canvas.setPen(ToQColor(clWindowText));
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  TColor back = col == 0 ? DailyAdminIDColor : col == 1 ? DailyAdminCaptionColor : clWhite;
  // The selection colour replaces the column's own colour, so this has to come after the choice by
  // column.
  if (row == grid->Row()) back = DailyAdminSelectedColor;
  canvas.fillRect(rect, ToQColor(back));
  // RowItem reads GridItem only, so it is asked for that grid alone; for the group grid item stays
  // null and the text keeps the normal colour.
  const auto* item = grid == GridItem ? RowItem(row) : nullptr;
  canvas.setPen(ToQColor(item && !item->GetEnabled() ? DailyAdminDeletedText : clWindowText));
  if (col == 0) {
    canvas.drawText(rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
  } else if (grid == GridGroup && col == 2) {
    // The member list is the one text allowed to wrap; the other cells are drawn on a single line.
    canvas.drawText(rect.adjusted(4, 2, -2, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
  } else {
    canvas.drawText(rect.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }
}

TFormStaffDailyAdmin* GetFormStaffDailyAdmin() {
  static QPointer<TFormStaffDailyAdmin> page;
  if (!page) page = CreateChildPage<TFormStaffDailyAdmin>();
  return page;
}

TDailyItemDlg* GetDailyItemDlg() {
  // Each of the two dialog functions keeps its own static pointer, while creation and clean-up at
  // exit are shared in DailyAdminDialog.
  static QPointer<TDailyItemDlg> dialog;
  return DailyAdminDialog(dialog);
}

TDailyItemGroupDlg* GetDailyItemGroupDlg() {
  static QPointer<TDailyItemGroupDlg> dialog;
  return DailyAdminDialog(dialog);
}
