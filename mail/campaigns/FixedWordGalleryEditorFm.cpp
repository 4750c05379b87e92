/*
 * Runs a modal dialog that edits one category's phrases in memory and stores them in one go.
 * Execute turns the category caption into a section, fills the list widget from the gallery and
 * waits for the user. The add, edit, delete and move handlers change only that list widget, which
 * is the working copy between load and save. ButtonOKClick then collects its rows in display order
 * and hands them to SaveWords.
 */
#include "mail/campaigns/FixedWordGalleryEditorFm.h"

#include "core/settings/VesmarEnvironments.h"
#include "core/support/VesmarUtils.h"
#include "mail/campaigns/CampaignDialogs.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>
#include <QListWidget>

namespace {

// All buttons share one column at x 352, so only the top differs: 86, 120 and 154 step by 34, and
// the jump to 210 sets the two move buttons apart.
TXvButton* FixedWordButton(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                           int top) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setToolTip(hint);
  b->setGeometry(352, top, 88, 27);
  return b;
}

}  // namespace

TFixedWordGalleryEditor::TFixedWordGalleryEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("FixedWordGalleryEditor"));
  setWindowTitle(QStringLiteral("定型文の追加と削除"));
  SetHeaderText(QStringLiteral("定型文の追加や編集、削除を行います"));
  resize(460, 440);
  auto* label = new QLabel(QStringLiteral("分 類 ："), this);
  label->setGeometry(16, 54, 64, 22);
  ComboCategory = new QComboBox(this);
  ComboCategory->setObjectName(QStringLiteral("ComboCategory"));
  ComboCategory->setGeometry(84, 54, 252, 22);
  LBoxWord = new QListWidget(this);
  LBoxWord->setObjectName(QStringLiteral("LBoxWord"));
  LBoxWord->setGeometry(16, 86, 320, 302);
  LBoxWord->setSelectionMode(QAbstractItemView::SingleSelection);
  ButtonAdd = FixedWordButton(this, "ButtonAdd", QStringLiteral("追加"),
                              QStringLiteral("新しい定型文を追加します"), 86);
  ButtonEdit = FixedWordButton(this, "ButtonEdit", QStringLiteral("編集"),
                               QStringLiteral("選択している定型文を編集します"), 120);
  ButtonDel = FixedWordButton(this, "ButtonDel", QStringLiteral("削除"),
                              QStringLiteral("選択されている定型文を削除します"), 154);
  ButtonUp = FixedWordButton(this, "ButtonUp", QStringLiteral("上へ"),
                             QStringLiteral("選択している定型文の順所を上へ移動します"), 210);
  ButtonDown = FixedWordButton(this, "ButtonDown", QStringLiteral("下へ"),
                               QStringLiteral("選択されている定型文の順序を下へ移動します"), 244);
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  ButtonUp->OnClick = [this](QObject*) { ButtonUpClick(); };
  ButtonDown->OnClick = [this](QObject*) { ButtonDownClick(); };
  connect(LBoxWord, &QListWidget::itemDoubleClicked, this, [this] { ButtonEditClick(); });
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

// Each category entry is a name=value pair, with the caption as the name and the section as the
// value. A caption that is not listed gives an empty string, which Execute tests for.
QString TFixedWordGalleryEditor::Section() const { return FixedWordGallery().Categories().Values(FCategory); }

// FCategory has to be set before the first call of Section, because the lookup reads it.
bool TFixedWordGalleryEditor::Execute(const QString& categoryCaption) {
  const TStringList& categories = FixedWordGallery().Categories();
  FCategory = categoryCaption;
  ComboCategory->clear();
  for (int i = 0; i < categories.Count(); ++i) ComboCategory->addItem(categories.Names(i));
  // findText returns -1 for an unknown caption, which leaves the box without a selection.
  ComboCategory->setCurrentIndex(ComboCategory->findText(categoryCaption));
  ComboCategory->setEnabled(false);
  LBoxWord->clear();
  if (!Section().isEmpty()) {
    TStringList words;
    FixedWordGallery().LoadWords(Section(), words);
    for (int i = 0; i < words.Count(); ++i) LBoxWord->addItem(words[i]);
  }
  // Without a section there is nowhere to write, so OK is disabled and the list stays empty.
  ButtonOK->setEnabled(!Section().isEmpty());
  return ShowModal() == mrOk;
}

// PhraseRefusal answers with the reason, and an empty reason means the phrase is accepted. Add and
// edit both ask here before they touch the list.
bool TFixedWordGalleryEditor::AcceptPhrase(const QString& phrase) const {
  const QString refusal = TFixedWordGallery::PhraseRefusal(phrase);
  if (refusal.isEmpty()) return true;
  ShowError(refusal + QStringLiteral("\r\n別の文に直して入力してください。"));
  return false;
}

void TFixedWordGalleryEditor::ButtonAddClick() {
  QString text;
  if (!Dialogs().InputQuery(QStringLiteral("定型文の追加"),
                            QStringLiteral("追加する定型文を入力してください"), text))
    return;
  // Trimming serves only the blank test; the phrase is kept with the spaces the user typed.
  if (text.trimmed().isEmpty() || !AcceptPhrase(text)) return;
  LBoxWord->addItem(text);
  // The new phrase becomes the current row, so a following move or edit acts on it.
  LBoxWord->setCurrentRow(LBoxWord->count() - 1);
}

void TFixedWordGalleryEditor::ButtonEditClick() {
  QListWidgetItem* item = LBoxWord->currentItem();
  // In Qt the current item need not be the selected one, so both are checked before acting on it.
  if (!item || !item->isSelected()) return;
  QString text = item->text();
  if (!Dialogs().InputQuery(QStringLiteral("定型文の編集"), QStringLiteral("定型文を修正してください"), text))
    return;
  if (text.trimmed().isEmpty() || !AcceptPhrase(text)) return;
  item->setText(text);
}

void TFixedWordGalleryEditor::ButtonDelClick() {
  QListWidgetItem* item = LBoxWord->currentItem();
  if (!item || !item->isSelected()) return;
  const QString question = QStringLiteral("選択されている定型文\r\n\r\n") + item->text() +
                           QStringLiteral("\r\n\r\nを削除します。\r\nよろしいですか？");
  if (!ConfirmYesCancel(question)) return;
  // takeItem gives up the widget's ownership of the item, so it must be deleted here.
  delete LBoxWord->takeItem(LBoxWord->row(item));
}

// Moves the selected row by one step up (-1) or down (1). With three rows, row 0 moved by -1 gives
// target -1 and row 2 moved by 1 gives 3, which equals the count; both leave the list unchanged.
void TFixedWordGalleryEditor::MoveSelected(int by) {
  QListWidgetItem* item = LBoxWord->currentItem();
  if (!item || !item->isSelected()) return;
  const int row = LBoxWord->row(item);
  const int target = row + by;
  if (target < 0 || target >= LBoxWord->count()) return;
  LBoxWord->takeItem(row);
  // The target is still right after the removal: in A, B, C, moving B from row 1 to 2 leaves A, C
  // and inserting at 2 gives A, C, B.
  LBoxWord->insertItem(target, item);
  // Taking the item out passes the current row to a neighbour. Setting it back lets repeated
  // clicks carry the same phrase along.
  LBoxWord->setCurrentItem(item);
}

void TFixedWordGalleryEditor::ButtonUpClick() { MoveSelected(-1); }

void TFixedWordGalleryEditor::ButtonDownClick() { MoveSelected(1); }

void TFixedWordGalleryEditor::ButtonOKClick() {
  TStringList words;
  for (int i = 0; i < LBoxWord->count(); ++i) words.Add(LBoxWord->item(i)->text());
  try {
    FixedWordGallery().SaveWords(Section(), words);
  } catch (const std::exception& e) {
    // Clearing the modal result keeps the modal loop running, so the user can press OK again after
    // the error.
    SetModalResult(mrNone);
    AddErrorLogLine(QStringLiteral(" [定型文] ") + ExceptionMessage(e));
    ShowError(QStringLiteral("定型文を保存できませんでした。\r\n") + FixedWordGallery().FileName() +
              QStringLiteral(" に書き込めるか確かめて、もう一度OKを押してください。"));
  }
}

TFixedWordGalleryEditor* GetFixedWordGalleryEditor() {
  return CampaignDialogInstance<TFixedWordGalleryEditor>();
}
