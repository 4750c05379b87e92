/*
 * Edits a bulk discount on the working copy FDiscount and assigns it back to the caller's object
 * only after the checks in ButtonOKClick pass. Name, rate and the two group switches write into
 * the copy as the user changes them, while the ticks in the category lists stay in the list
 * widgets until OK. Execute therefore loads the copy first, then the controls, and ReadCategories
 * turns the ticks back into categories before the targets are checked. One shared dialog is
 * created on first use and reused until it is freed.
 */
#include "slips/editor/DiscountEditor.h"

#include "core/model/MenuClasses.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

namespace {

TXvButton* DiscountEditorButton(QWidget* parent, const QString& name, const QString& caption) {
  auto* b = new TXvButton(parent);
  b->setObjectName(name);
  b->SetCaption(caption);
  return b;
}

// Passing the box as parent inserts the item and hands it to the list, whose clear() deletes it
// later. The ID under Qt::UserRole is the only link back to the category. A chosen category that
// is missing from the full list gets no row, and so is lost when OK reads the ticks. Neither list
// may be null.
void DiscountEditorFill(QListWidget* box, const TVesmarCategoryList* all, const TVesmarCategoryList* chosen) {
  box->clear();
  for (const TVesmarCategory* c : *all) {
    auto* item = new QListWidgetItem(c->GetCaption(), box);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(Qt::UserRole, c->ID());
    item->setCheckState(chosen->FindByID(c->ID()) ? Qt::Checked : Qt::Unchecked);
  }
}

}  // namespace

TDiscountEditor::TDiscountEditor(QWidget* parent)
    : TCustomSmallDlg(parent), FDiscount(TVesmarDiscount::New()) {
  setObjectName(QStringLiteral("DiscountEditor"));
  setWindowTitle(QStringLiteral("値引設定"));
  resize(472, 473);
  (new QLabel(QStringLiteral("値引名称："), this))->setGeometry(16, 54, 70, 20);
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  EditName->setGeometry(90, 52, 200, 22);
  (new QLabel(QStringLiteral("(例：オール30%OFF、カラー半額 など)"), this))->setGeometry(90, 76, 300, 18);
  (new QLabel(QStringLiteral("値引率："), this))->setGeometry(16, 102, 70, 20);
  EditRate = new QSpinBox(this);
  EditRate->setObjectName(QStringLiteral("EditRate"));
  EditRate->setRange(0, 100);
  EditRate->setSingleStep(5);
  EditRate->setGeometry(90, 100, 60, 22);
  (new QLabel(QStringLiteral("％"), this))->setGeometry(154, 102, 20, 20);
  auto* target = new QGroupBox(QStringLiteral("値引対象"), this);
  target->setGeometry(12, 130, 448, 300);
  CGroupTech = new TCheckGroupBox(QStringLiteral("技術メニュー"), target);
  CGroupTech->setObjectName(QStringLiteral("CGroupTech"));
  CGroupTech->setGeometry(8, 18, 212, 274);
  CLBoxTech = new QListWidget(CGroupTech);
  CLBoxTech->setObjectName(QStringLiteral("CLBoxTech"));
  CLBoxTech->setGeometry(8, 22, 196, 210);
  ButtonTechAll = DiscountEditorButton(CGroupTech, QStringLiteral("ButtonTechAll"), QStringLiteral("全選択"));
  ButtonTechAll->setGeometry(8, 240, 94, 26);
  ButtonTechNone =
      DiscountEditorButton(CGroupTech, QStringLiteral("ButtonTechNone"), QStringLiteral("全解除"));
  ButtonTechNone->setGeometry(110, 240, 94, 26);
  CGroupItem = new TCheckGroupBox(QStringLiteral("店販メニュー"), target);
  CGroupItem->setObjectName(QStringLiteral("CGroupItem"));
  CGroupItem->setGeometry(228, 18, 212, 274);
  CLBoxItem = new QListWidget(CGroupItem);
  CLBoxItem->setObjectName(QStringLiteral("CLBoxItem"));
  CLBoxItem->setGeometry(8, 22, 196, 210);
  ButtonItemAll = DiscountEditorButton(CGroupItem, QStringLiteral("ButtonItemAll"), QStringLiteral("全選択"));
  ButtonItemAll->setGeometry(8, 240, 94, 26);
  ButtonItemNone =
      DiscountEditorButton(CGroupItem, QStringLiteral("ButtonItemNone"), QStringLiteral("全解除"));
  ButtonItemNone->setGeometry(110, 240, 94, 26);

  ButtonTechAll->OnClick = [this](QObject*) { SelectAll(CLBoxTech, true); };
  ButtonTechNone->OnClick = [this](QObject*) { SelectAll(CLBoxTech, false); };
  ButtonItemAll->OnClick = [this](QObject*) { SelectAll(CLBoxItem, true); };
  ButtonItemNone->OnClick = [this](QObject*) { SelectAll(CLBoxItem, false); };
  // textEdited fires for typing only, so the setText in Execute does not come back through here.
  connect(EditName, &QLineEdit::textEdited, this,
          [this](const QString& text) { FDiscount->SetCaption(text); });
  connect(EditRate, &QSpinBox::valueChanged, this, [this](int value) { FDiscount->DiscountRate = value; });
  // The rate takes digits only: no input method there.
  EditRate->setAttribute(Qt::WA_InputMethodEnabled, false);
  // Each group switches just its own bit of ApplyTo; the other group's bit stays as it is.
  CGroupTech->OnCheck = [this](QObject*) {
    if (CGroupTech->Checked())
      FDiscount->ApplyTo |= TVesmarDiscount::akTech;
    else
      FDiscount->ApplyTo &= static_cast<uint8_t>(~TVesmarDiscount::akTech);
  };
  CGroupItem->OnCheck = [this](QObject*) {
    if (CGroupItem->Checked())
      FDiscount->ApplyTo |= TVesmarDiscount::akItem;
    else
      FDiscount->ApplyTo &= static_cast<uint8_t>(~TVesmarDiscount::akItem);
  };
}

TDiscountEditor::~TDiscountEditor() = default;

void TDiscountEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("値引きの内容を設定してください"));
  // With no modal result of its own, the button leaves closing to ButtonOKClick, which calls
  // done(mrOk) only when every check has passed.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

void TDiscountEditor::SelectAll(QListWidget* box, bool checked) {
  for (int i = 0; i < box->count(); ++i) box->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TDiscountEditor::Execute(TVesmarDiscount* discount) {
  if (!discount) return false;
  FDiscount->Assign(discount);
  EditName->setText(FDiscount->GetCaption());
  {
    // setValue would otherwise fire valueChanged and write into the copy while it is being shown.
    // The spin box limits what it shows to 0-100, and OK takes the shown value.
    const QSignalBlocker block(EditRate);
    EditRate->setValue(FDiscount->DiscountRate);
  }
  DiscountEditorFill(CLBoxTech, TechCategoryList, FDiscount->TechCategories());
  DiscountEditorFill(CLBoxItem, ItemCategoryList, FDiscount->ItemCategories());
  // Setting the group boxes may run the OnCheck handlers, which change ApplyTo bit by bit. The
  // mask is read once before and put back afterwards, so that showing a discount never alters it.
  const uint8_t applyTo = FDiscount->ApplyTo;
  CGroupTech->SetChecked((applyTo & TVesmarDiscount::akTech) != 0);
  CGroupItem->SetChecked((applyTo & TVesmarDiscount::akItem) != 0);
  FDiscount->ApplyTo = applyTo;
  if (ShowModal() != mrOk) return false;
  discount->Assign(FDiscount.get());
  return true;
}

// Looks each ticked ID up in the full list again; an ID not found there is skipped. The target
// list is emptied first, so it ends up with exactly the ticked categories in row order.
void TDiscountEditor::ReadCategories(QListWidget* box, TVesmarCategoryList* into,
                                     const TVesmarCategoryList* from) {
  into->Clear();
  for (int i = 0; i < box->count(); ++i) {
    if (box->item(i)->checkState() != Qt::Checked) continue;
    if (TVesmarCategory* c = from->FindByID(box->item(i)->data(Qt::UserRole).toInt())) into->Add(c);
  }
}

void TDiscountEditor::ButtonOKClick() {
  // The copy is brought up to date before any check, because HasTargets looks at the copy and not
  // at the controls. A refusal leaves these values in the copy only; the caller's discount is
  // still unchanged.
  ReadCategories(CLBoxTech, FDiscount->TechCategories(), TechCategoryList);
  ReadCategories(CLBoxItem, FDiscount->ItemCategories(), ItemCategoryList);
  FDiscount->SetCaption(EditName->text());
  FDiscount->DiscountRate = EditRate->value();
  // A name made of spaces alone counts as empty.
  if (EditName->text().trimmed().isEmpty()) {
    ShowMessage(QStringLiteral("名称を入力してください"));
    return;
  }
  // The spin box itself allows 0, so a rate of 0 is caught here: 0 is refused, 1 passes.
  if (FDiscount->DiscountRate < 1) {
    ShowMessage(QStringLiteral("値引率が不正です"));
    return;
  }
  if (!FDiscount->HasTargets()) {
    ShowMessage(QStringLiteral("対象の選択に誤りがあります"));
    return;
  }
  done(mrOk);
}

namespace {
QPointer<TDiscountEditor>& DiscountEditorSlot() {
  static QPointer<TDiscountEditor> dialog;
  return dialog;
}
}  // namespace

TDiscountEditor* DiscountEditor() {
  QPointer<TDiscountEditor>& dialog = DiscountEditorSlot();
  if (!dialog) {
    // The dialog has a single instance for the whole program. The connection to aboutToQuit
    // deletes it while the application object still exists, and it ends by itself if the dialog is
    // freed earlier.
    dialog = TCustomSmallDlg::Create<TDiscountEditor>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// Deleting a null pointer does nothing, so this may be called when no dialog was ever made.
void FreeDiscountEditor() { delete DiscountEditorSlot().data(); }
