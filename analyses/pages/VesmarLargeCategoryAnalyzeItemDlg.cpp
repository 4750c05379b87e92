/*
 * Edits one analysis item: its caption, the target and excluded categories, how the targets
 * combine, and two options. Execute copies the caller's item into FEditItem, the handlers write
 * each change straight into that copy, and only OK copies it back. ShowItem redraws every control
 * from the copy, at the start and after each change to a list. The two category lists share their
 * handlers, and a button's Tag decides which list and box a click works on.
 */
#include "analyses/pages/VesmarLargeCategoryAnalyzeItemDlg.h"

#include "core/model/MenuClasses.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/ListDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The tag is what tells the shared click handlers which category list the button serves.
TXvButton* ListButton(QWidget* parent, const char* name, const QString& caption, int tag) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->Tag = tag;
  b->setFixedSize(64, 26);
  return b;
}

// Each entry keeps the address of its category as an integer, which the delete handler casts back
// to TVesmarLargeCategory, so the type must stay the same in both places. The list must not be
// null.
void FillBox(QListWidget* box, const TVesmarLargeCategoryList* list) {
  const QSignalBlocker block(box);
  box->clear();
  for (const TVesmarLargeCategory* c : *list) {
    auto* entry = new QListWidgetItem(c->GetCaption(), box);
    entry->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(c)));
  }
}

}  // namespace

TLargeCategoryAnalyzeItemDlg::TLargeCategoryAnalyzeItemDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("LargeCategoryAnalyzeItemDlg"));
  setWindowTitle(QStringLiteral("集計項目の編集"));
  resize(420, 520);
  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(8, 4, 8, 4);
  int row = 0;
  grid->addWidget(new QLabel(QStringLiteral("表示名称"), body), row, 0);
  EBoxCaption = new QLineEdit(body);
  EBoxCaption->setObjectName(QStringLiteral("EBoxCaption"));
  grid->addWidget(EBoxCaption, row++, 1, 1, 2);

  // A category list with its caption and its 追加 and 削除 buttons (Tag: 1 targets, 2 excluded).
  auto categoryList = [&](const QString& caption, const char* name, const char* add, const char* del, int tag,
                          QListWidget*& box, TXvButton*& addButton, TXvButton*& delButton) {
    grid->addWidget(new QLabel(caption, body), row, 0, Qt::AlignTop);
    box = new QListWidget(body);
    box->setObjectName(QString::fromLatin1(name));
    // The box spans two grid rows so that both buttons fit beside it. The first list starts at row
    // 1 with the add button, has the delete button in row 2, and leaves row at 3 for the next
    // control.
    grid->addWidget(box, row, 1, 2, 1);
    addButton = ListButton(body, add, QStringLiteral("追加"), tag);
    delButton = ListButton(body, del, QStringLiteral("削除"), tag);
    grid->addWidget(addButton, row++, 2, Qt::AlignTop);
    grid->addWidget(delButton, row++, 2, Qt::AlignTop);
  };
  categoryList(QStringLiteral("対象項目"), "LBoxCategories", "ButtonAddTechCategory", "ButtonDelTechCategory", 1,
               LBoxCategories, ButtonAddTechCategory, ButtonDelTechCategory);

  grid->addWidget(new QLabel(QStringLiteral("結合条件"), body), row, 0);
  ComboConnect = new QComboBox(body);
  ComboConnect->setObjectName(QStringLiteral("ComboConnect"));
  // The positions carry meaning: ShowItem and ComboConnectChange take index 1 as OR, so the order
  // must not change.
  ComboConnect->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
  grid->addWidget(ComboConnect, row++, 1);
  CBoxIsDouble = new QCheckBox(QStringLiteral("対象項目について2個以上"), body);
  CBoxIsDouble->setObjectName(QStringLiteral("CBoxIsDouble"));
  grid->addWidget(CBoxIsDouble, row++, 1, 1, 2);
  LabelInfo = new QLabel(QStringLiteral("最初の対象項目にのみ有効"), body);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  grid->addWidget(LabelInfo, row++, 1, 1, 2);

  categoryList(QStringLiteral("除外項目"), "LBoxOmitCategories", "ButtonAddOmitCategory", "ButtonDelOmitCategory", 2,
               LBoxOmitCategories, ButtonAddOmitCategory, ButtonDelOmitCategory);

  CBoxAddTotal = new QCheckBox(QStringLiteral("他の項目との合計を許可する"), body);
  CBoxAddTotal->setObjectName(QStringLiteral("CBoxAddTotal"));
  grid->addWidget(CBoxAddTotal, row++, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  SetBodyWidget(body);

  // textChanged also fires when the text is set in code, which is why ShowItem guards it. The
  // clicked and activated signals below come from the user only, so showing an item does not run
  // their handlers.
  connect(EBoxCaption, &QLineEdit::textChanged, this, [this] { EBoxCaptionChange(); });
  connect(CBoxIsDouble, &QCheckBox::clicked, this, [this] { CBoxIsDoubleClick(); });
  connect(ComboConnect, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboConnectChange(); });
  connect(CBoxAddTotal, &QCheckBox::clicked, this, [this] { CBoxAddTotalClick(); });
  for (TXvButton* b : {ButtonAddTechCategory, ButtonAddOmitCategory})
    b->OnClick = [this](QObject* sender) { ButtonAddTechCategoryClick(sender); };
  for (TXvButton* b : {ButtonDelTechCategory, ButtonDelOmitCategory})
    b->OnClick = [this](QObject* sender) { ButtonDelTechCategoryClick(sender); };
}

TLargeCategoryAnalyzeItemDlg::~TLargeCategoryAnalyzeItemDlg() = default;

// FEditItem is created here and not in the constructor. SetItem and the change handlers use it
// without a null check, so this must have run before the dialog is used.
void TLargeCategoryAnalyzeItemDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  FEditItem = TLargeCategoryAnalyzeItem::New();
  SetHeaderText(QStringLiteral("集計する大項目の編集"));
}

// The item must not be null. On any result other than mrOk it keeps its former values, and the
// abandoned edits in FEditItem are overwritten by the next SetItem.
bool TLargeCategoryAnalyzeItemDlg::Execute(TLargeCategoryAnalyzeItem* item) {
  SetItem(item);
  if (ShowModal() != mrOk) return false;
  item->Assign(FEditItem.get());
  return true;
}

void TLargeCategoryAnalyzeItemDlg::SetItem(const TLargeCategoryAnalyzeItem* item) {
  FEditItem->Assign(item);
  ShowItem();
}

// Safe to call in the middle of an edit, since a typed caption or a changed option is already
// stored in FEditItem and comes back unchanged.
void TLargeCategoryAnalyzeItemDlg::ShowItem() {
  FShowing = true;
  {
    const QSignalBlocker block(EBoxCaption);
    EBoxCaption->setText(FEditItem->GetCaption());
  }
  FillBox(LBoxCategories, FEditItem->Categories());
  CBoxIsDouble->setChecked(FEditItem->IsDouble);
  ComboConnect->setCurrentIndex(FEditItem->IsOr ? 1 : 0);
  LabelInfo->setVisible(FEditItem->IsDouble);
  FillBox(LBoxOmitCategories, FEditItem->OmitCategories());
  CBoxAddTotal->setChecked(FEditItem->AddTotal);
  FShowing = false;
}

void TLargeCategoryAnalyzeItemDlg::EBoxCaptionChange() {
  if (!FShowing) FEditItem->SetCaption(EBoxCaption->text());
}

void TLargeCategoryAnalyzeItemDlg::CBoxIsDoubleClick() {
  FEditItem->IsDouble = CBoxIsDouble->isChecked();
  // The note concerns the two-or-more option alone, so it is visible only while that is ticked;
  // ShowItem applies the same rule.
  LabelInfo->setVisible(FEditItem->IsDouble);
}

void TLargeCategoryAnalyzeItemDlg::ComboConnectChange() { FEditItem->IsOr = ComboConnect->currentIndex() == 1; }

void TLargeCategoryAnalyzeItemDlg::CBoxAddTotalClick() { FEditItem->AddTotal = CBoxAddTotal->isChecked(); }

// Returns a list inside the working copy, so changes made through it are lost on cancel. BoxOfTag
// must map the tags in the same way, or a deletion would take the entry from one list and look for
// it in the other.
TVesmarLargeCategoryList* TLargeCategoryAnalyzeItemDlg::ListOfTag(int tag) const {
  return tag == 1 ? FEditItem->Categories() : FEditItem->OmitCategories();
}

QListWidget* TLargeCategoryAnalyzeItemDlg::BoxOfTag(int tag) const {
  return tag == 1 ? LBoxCategories : LBoxOmitCategories;
}

// Both lists choose from the technique categories. A sender that is not a TXvButton counts as the
// target list.
void TLargeCategoryAnalyzeItemDlg::ButtonAddTechCategoryClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  const int tag = button ? button->Tag : 1;
  TListDialog* dlg = ListDialog();
  dlg->SetMultiSelect(true);
  dlg->SetEnabledOnly(true);
  dlg->SetHeaderText(QStringLiteral("追加する大項目を選択してください"));
  dlg->SetList(TechLargeCategoryList);
  if (!dlg->Execute()) return;
  // Categories already in the list are passed over by ID: with 3 and 5 present, picking 5 and 7
  // adds only 7. Only the list being filled is checked, not the other one.
  TVesmarLargeCategoryList* list = ListOfTag(tag);
  for (TNumberedObject* picked : *dlg->Selection())
    if (picked && !list->FindByID(picked->ID())) list->Add(picked);
  ShowItem();
}

// Removes the current entry from the working copy and redraws; with no current entry nothing
// happens.
void TLargeCategoryAnalyzeItemDlg::ButtonDelTechCategoryClick(QObject* Sender) {
  auto* button = qobject_cast<TXvButton*>(Sender);
  const int tag = button && button->Tag == 1 ? 1 : 2;
  QListWidgetItem* entry = BoxOfTag(tag)->currentItem();
  if (!entry) return;
  // The pointer is read before ShowItem, which clears the box and destroys the entry holding it.
  auto* category = reinterpret_cast<TVesmarLargeCategory*>(entry->data(Qt::UserRole).value<quintptr>());
  ListOfTag(tag)->Remove(category);
  ShowItem();
}

// One dialog is kept and reused, so each use has to load its item through Execute or SetItem; it
// is built again if it has been destroyed meanwhile.
TLargeCategoryAnalyzeItemDlg* GetLargeCategoryAnalyzeItemDlg() {
  static QPointer<TLargeCategoryAnalyzeItemDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TLargeCategoryAnalyzeItemDlg>();
  return dlg;
}
