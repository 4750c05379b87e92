/*
 * Shows a numbered list in a list box with buttons to add, rename, delete and reorder its items.
 * The frame does the asking and the moving, while adding, renaming, deleting and saving are left
 * to the callbacks its owner sets. After a callback it rebuilds the box from the list, so the
 * screen shows what the owner really kept, including a change that was refused or undone.
 */
#include "master/lists/FrameNumberedList.h"

#include "ui/controls/VesmarDialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

TXvButton* NumberedListButton(QWidget* parent, const char* name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->SetColor(0xFFE6E6);
  b->SetShowRect(true);
  b->setFixedSize(56, 24);
  return b;
}

}  // namespace

TFrameNumberedList::TFrameNumberedList(QWidget* parent) : QWidget(parent) {
  auto* layout = new QGridLayout(this);
  LabelTitle = new QLabel(this);
  QFont bold = LabelTitle->font();
  bold.setBold(true);
  LabelTitle->setFont(bold);
  layout->addWidget(LabelTitle, 0, 0, 1, 2);
  LBoxItems = new QListWidget(this);
  LBoxItems->setObjectName(QStringLiteral("LBoxItems"));
  layout->addWidget(LBoxItems, 1, 0);
  auto* buttons = new QVBoxLayout;
  ButtonAdd = NumberedListButton(this, "ButtonAdd", QStringLiteral("追加"));
  ButtonEdit = NumberedListButton(this, "ButtonEdit", QStringLiteral("修正"));
  ButtonDelete = NumberedListButton(this, "ButtonDelete", QStringLiteral("削除"));
  ButtonUp = NumberedListButton(this, "ButtonUp", QStringLiteral("▲"));
  ButtonUp->Tag = -1;
  ButtonUp->setToolTip(QStringLiteral("上に移動する"));
  ButtonDown = NumberedListButton(this, "ButtonDown", QStringLiteral("▼"));
  ButtonDown->Tag = 1;
  ButtonDown->setToolTip(QStringLiteral("下に移動する"));
  for (TXvButton* b : {ButtonAdd, ButtonEdit, ButtonDelete, ButtonUp, ButtonDown}) buttons->addWidget(b);
  buttons->addStretch();
  layout->addLayout(buttons, 1, 1);
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDelete->OnClick = [this](QObject*) { ButtonDeleteClick(); };
  ButtonUp->OnClick = [this](QObject*) { ButtonMoveClick(-1); };
  ButtonDown->OnClick = [this](QObject*) { ButtonMoveClick(1); };
  connect(LBoxItems, &QListWidget::itemDoubleClicked, this, [this] { ButtonEditClick(); });
}

void TFrameNumberedList::SetTitle(const QString& title) {
  FTitle = title;
  LabelTitle->setText(title);
}

// The list stays the caller's: the frame keeps the bare pointer and does not delete it, so the
// list must outlive the frame or be replaced here. Null empties the box.
void TFrameNumberedList::SetList(TNumberedList* list) {
  FList = list;
  RefreshList();
}

void TFrameNumberedList::RefreshList() {
  // The selection is kept by row number, because clear destroys the entries. If the list has
  // become too short for that row, nothing is selected again.
  const int selected = LBoxItems->currentRow();
  LBoxItems->clear();
  if (!FList) return;
  for (TNumberedObject* item : *FList) {
    auto* entry = new QListWidgetItem(item->GetCaption(), LBoxItems);
    // Each entry carries its object's address, so items with equal captions can still be told
    // apart. The addresses are good only while the list keeps those objects, hence the rebuild
    // after each callback.
    entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
    if (!item->GetEnabled()) entry->setForeground(QColor(0x80, 0x80, 0x80));
  }
  if (selected >= 0 && selected < LBoxItems->count()) LBoxItems->setCurrentRow(selected);
}

TNumberedObject* TFrameNumberedList::SelectedItem() const {
  const QListWidgetItem* entry = LBoxItems->currentItem();
  return entry ? static_cast<TNumberedObject*>(entry->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TFrameNumberedList::ButtonAddClick() {
  QString text;
  if (!Dialogs().InputQuery(FTitle + QStringLiteral("の追加"),
                            QStringLiteral("新しい") + FTitle + QStringLiteral("を入力してください"), text))
    return;
  // Null is passed because the owner has to create the object and put it into the list.
  if (OnAddItem) OnAddItem(this, nullptr, text);
  RefreshList();
}

void TFrameNumberedList::ButtonEditClick() {
  TNumberedObject* item = SelectedItem();
  if (!item) return;
  // The dialog starts from the present caption; the object itself is changed by the owner, not
  // here.
  QString text = LBoxItems->currentItem()->text();
  if (!Dialogs().InputQuery(FTitle + QStringLiteral("の修正"),
                            QStringLiteral("新しい項目名を入力してください"), text))
    return;
  if (OnEditItem) OnEditItem(this, item, text);
  RefreshList();
}

void TFrameNumberedList::ButtonDeleteClick() {
  TNumberedObject* item = SelectedItem();
  if (!item) return;
  if (Dialogs().MessageDlg(
          QStringLiteral("「") + item->GetCaption() + QStringLiteral("」を削除します。よろしいですか？"),
          TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  if (OnDeleteItem) OnDeleteItem(this, item, QString());
  RefreshList();
}

void TFrameNumberedList::ButtonMoveClick(int tag) {
  TNumberedObject* item = SelectedItem();
  if (!item || !FList) return;
  const int from = FList->IndexOf(item);
  const int to = from + tag;
  // In a list of three, moving the first item up gives -1 and moving the last down gives 3; both
  // are ignored.
  if (from < 0 || to < 0 || to >= FList->Count()) return;
  // Both ends are tested: the first item can't go down, and the second can't go up into its place.
  if (FixedFirst && (from == 0 || to == 0)) return;  // the built-in record stays first
  FList->Exchange(from, to);
  // The sort indexes must be renumbered before the callback, since that is where the owner saves
  // the items in their new order.
  FList->RenumberSortIndex();
  if (OnIndexChange) OnIndexChange(this);
  RefreshList();
  // RefreshList selects the old row again, which now holds the neighbour. Selecting the new row
  // lets repeated clicks carry the same item on.
  LBoxItems->setCurrentRow(to);
}
