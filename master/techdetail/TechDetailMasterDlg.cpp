/*
 * Edits four lists side by side, each with its own add, delete and edit buttons, and saves every
 * confirmed change at once. Columns are numbered 1 to 4, and that number picks the list box, the
 * item list and the save method. List entries hold pointers to the items themselves, so a change
 * is made on the live item, saved, and undone if the save fails. RefreshLists then rebuilds all
 * four boxes.
 */
#include "master/techdetail/TechDetailMasterDlg.h"

#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/techdetail/DModuleTechDetail.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>

#include <memory>

namespace {

struct TTechDetailColumn {
  const char* Label;
  const char* AddTitle;
  const char* AddPrompt;
};

// The order must match the columns in ListOf and Save; column 1 uses index 0.
const TTechDetailColumn TechDetailColumns[4] = {
    {"ロット：", "新しいロットの追加", "新しく追加するロットの名称を入力してください"},
    {"待ち時間：", "新しい待ち時間の追加", "新しく追加する待ち時間の名称を入力してください"},
    {"メモ：", "新しいメモの追加", "新しく追加するメモ項目を入力してください"},
    {"スタイル：", "新しいスタイルの追加", "新しく追加するスタイルを入力してください"},
};

TXvButton* TechDetailButton(QWidget* parent, const QString& caption, int x, int y) {
  auto* b = new TXvButton(parent);
  b->SetCaption(caption);
  b->SetColor(0xFFE6E6);
  b->SetShowRect(true);
  b->setGeometry(x, y, 44, 22);
  return b;
}

}  // namespace

TTechDetailMasterDlg::TTechDetailMasterDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("TechDetailMasterDlg"));
  setWindowTitle(QStringLiteral("施術詳細項目設定"));
  resize(620, 420);
  CBoxShowDeleted = new QCheckBox(QStringLiteral("削除済みも表示する"), this);
  CBoxShowDeleted->setObjectName(QStringLiteral("CBoxShowDeleted"));
  CBoxShowDeleted->setGeometry(16, 48, 200, 20);
  for (int c = 0; c < 4; ++c) {
    // Columns are 150 pixels apart, so the third (c = 2) starts at 316; a box is 140 wide, which
    // leaves a gap of 10.
    const int x = 16 + c * 150;
    (new QLabel(QString::fromUtf8(TechDetailColumns[c].Label), this))->move(x, 74);
    FBoxes[c] = new QListWidget(this);
    FBoxes[c]->setObjectName(QStringLiteral("LBox%1").arg(c + 1));
    FBoxes[c]->setGeometry(x, 92, 140, 200);
    FAdd[c] = TechDetailButton(this, QStringLiteral("追加"), x, 296);
    FDelete[c] = TechDetailButton(this, QStringLiteral("削除"), x + 48, 296);
    FEdit[c] = TechDetailButton(this, QStringLiteral("編集"), x + 96, 296);
    // The handlers capture this 1-based copy by value, since the loop variable is gone when they
    // run.
    const int column = c + 1;
    FAdd[c]->OnClick = [this, column](QObject*) { ButtonAddClick(column); };
    FDelete[c]->OnClick = [this, column](QObject*) { ButtonDeleteClick(column); };
    FEdit[c]->OnClick = [this, column](QObject*) { ButtonEditClick(column); };
    connect(FBoxes[c], &QListWidget::currentRowChanged, this,
            [this, column](int row) { SelectItem(column, row); });
  }
  auto* note =
      new QLabel(QStringLiteral("※「編集」で項目名を変更すると過去に入力した項目の名前も変更されます。\n"
                                "新しい項目は追加し、いらなくなった項目は削除するようにしてください。"),
                 this);
  note->setGeometry(16, 324, 590, 36);
  connect(CBoxShowDeleted, &QCheckBox::clicked, this, [this] { RefreshLists(); });
}

void TTechDetailMasterDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("項目の追加と削除"));
  // Changes are saved as they are made, so there is nothing left for Cancel to take back.
  ButtonCancel->hide();
}

TNumberedList* TTechDetailMasterDlg::ListOf(int column) const {
  switch (column) {
    case 1:
      return RodList;
    case 2:
      return WaitList;
    case 3:
      return TechMemoList;
    case 4:
      return StyleList;
    default:
      return nullptr;
  }
}

// The role is read at each opening, and a missing Environment means read-only. SetReadOnly comes
// first because RefreshLists sets the delete buttons by ReadOnly().
bool TTechDetailMasterDlg::Execute() {
  SetReadOnly(!(Environment && Environment->HasRole(akAdmin)));
  RefreshLists();
  return ShowModal() == mrOk;
}

void TTechDetailMasterDlg::SetReadOnly(bool value) {
  TCustomSmallDlg::SetReadOnly(value);
  ButtonOK->setEnabled(true);  // the only way out of the dialog
  for (int c = 0; c < 4; ++c) {
    FAdd[c]->setEnabled(!value);
    FEdit[c]->setEnabled(!value);
    // Delete also needs a selected item, unlike add and edit.
    FDelete[c]->setEnabled(!value && SelectedItem(c + 1));
  }
}

void TTechDetailMasterDlg::RefreshLists() {
  const bool showDeleted = CBoxShowDeleted->isChecked();
  for (int c = 1; c <= 4; ++c) {
    QListWidget* box = ListBox(c);
    // Clearing and filling the box would otherwise fire currentRowChanged and run SelectItem on a
    // half-built list.
    const QSignalBlocker block(box);
    box->clear();
    if (TNumberedList* list = ListOf(c))
      for (TNumberedObject* item : *list) {
        if (!item->GetEnabled() && !showDeleted) continue;
        auto* entry = new QListWidgetItem(u' ' + item->GetCaption(), box);
        // Stored as void*, so SelectedItem has to read it back as void* before casting.
        entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(item)));
        if (!item->GetEnabled())
          entry->setForeground(palette().color(QPalette::Disabled, QPalette::WindowText));
      }
    // With the signals blocked, the delete button is not updated by itself; this call clears the
    // selection and resets the button.
    SelectItem(c, -1);
  }
}

TNumberedObject* TTechDetailMasterDlg::SelectedItem(int column) const {
  const QListWidgetItem* entry = ListBox(column)->currentItem();
  return entry ? static_cast<TNumberedObject*>(entry->data(Qt::UserRole).value<void*>()) : nullptr;
}

// Runs both from the box's signal, when the row is already current, and from code, when it still
// has to be set. The block in the second case stops the signal from calling this method again.
void TTechDetailMasterDlg::SelectItem(int column, int row) {
  QListWidget* box = ListBox(column);
  if (row != box->currentRow()) {
    const QSignalBlocker block(box);
    box->setCurrentRow(row);
  }
  const TNumberedObject* item = SelectedItem(column);
  DeleteButton(column)->setEnabled(item && !ReadOnly());
  // On a deleted item the same button restores, so its caption follows the item's state.
  DeleteButton(column)->SetCaption(item && !item->GetEnabled() ? QStringLiteral("復元")
                                                               : QStringLiteral("削除"));
}

bool TTechDetailMasterDlg::Save(int column, TNumberedObject* item) {
  TDModuleTechDetail* m = GetDModuleTechDetail();
  switch (column) {
    case 1:
      return m->SaveRod(item);
    case 2:
      return m->SaveWait(item);
    case 3:
      return m->SaveMemo(item);
    case 4:
      return m->SaveStyle(item);
    default:
      return false;
  }
}

void TTechDetailMasterDlg::ButtonAddClick(int column) {
  if (ReadOnly()) return;
  QString text;
  const TTechDetailColumn& c = TechDetailColumns[column - 1];
  if (!Dialogs().InputQuery(QString::fromUtf8(c.AddTitle), QString::fromUtf8(c.AddPrompt), text)) return;
  // The ID -1 marks the item as new, so the save gives it the next number.
  auto item = TNumberedObject::NewWithID(-1, text);
  // The list gets the item only after a successful save; otherwise the unique_ptr frees it.
  if (Save(column, item.get())) ListOf(column)->AddItem(item.release(), false);
  RefreshLists();
}

// Toggles between deleted and active; the question names whichever of the two is about to happen.
void TTechDetailMasterDlg::ButtonDeleteClick(int column) {
  TNumberedObject* item = SelectedItem(column);
  if (!item || ReadOnly()) return;
  const QString text = QStringLiteral("「") + item->GetCaption() + QStringLiteral("」を") +
                       (item->GetEnabled() ? QStringLiteral("削除") : QStringLiteral("復元")) +
                       QStringLiteral("します。") + QStringLiteral("\r\n") +
                       QStringLiteral("よろしいですか？");
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  item->SetEnabled(!item->GetEnabled());
  // The second flip returns the live item to its former state when the row was not written.
  if (!Save(column, item)) item->SetEnabled(!item->GetEnabled());
  RefreshLists();
}

void TTechDetailMasterDlg::ButtonEditClick(int column) {
  TNumberedObject* item = SelectedItem(column);
  if (!item || ReadOnly()) return;
  QString text = item->GetCaption();
  if (!Dialogs().InputQuery(QStringLiteral("項目名の変更"), QStringLiteral("新しい項目名を入力してください"),
                            text))
    return;
  // Kept because the caption is changed on the live item before the save is tried.
  const QString old = item->GetCaption();
  item->SetCaption(text);
  if (!Save(column, item)) item->SetCaption(old);
  RefreshLists();
}

TTechDetailMasterDlg* GetTechDetailMasterDlg() {
  static QPointer<TTechDetailMasterDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TTechDetailMasterDlg>();
    // Has the dialog deleted when the application quits; the QPointer then becomes null by itself.
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
