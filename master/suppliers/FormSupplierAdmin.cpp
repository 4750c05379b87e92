/*
 * Shows the suppliers in a grid and has them added, changed or disabled through a modal editor.
 * Execute copies the given supplier into the editor's FSupplier, the text boxes write into that
 * copy on each change, and the page takes the values back and saves them only after OK. Each
 * filled grid row holds a pointer to its supplier in column 0, and editing and deleting start from
 * that pointer. The editor is kept between uses, so its read-only state must be set before
 * Execute.
 */
#include "master/suppliers/FormSupplierAdmin.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "master/common/MasterPostNo.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A missing Environment counts as no admin role, so the page then falls back to read-only use.
bool SupplierAdminIsAdmin() { return Environment && Environment->HasRole(akAdmin); }

TXvButton* SupplierAdminButton(TFormCustomChild* page, const char* name, const QString& caption, const QString& hint) {
  auto* b = new TXvButton(page->ToolBar);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  SetControlHint(b, hint);
  return b;
}

// Enter moves the focus on (and is swallowed); in the second postal part it also searches.
class TSupplierEditorKeys : public QObject {
 public:
  // The editor is also the QObject parent, so the filter is deleted with it and FEditor stays
  // valid for as long as the filter receives events.
  TSupplierEditorKeys(TSupplierEditor* editor) : QObject(editor), FEditor(editor) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Key_Return is the main key and Key_Enter the one on the keypad; both must be tested. Other
    // keys return false and reach the line edit as usual.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // This calls the button's own handler, so Enter and a click run the same look-up on both
    // postal parts.
    if (watched == FEditor->EBoxPostNo2) FEditor->ButtonSearchAddressClick();
    if (auto* w = qobject_cast<QWidget*>(watched))
      if (QWidget* next = w->nextInFocusChain()) next->setFocus(Qt::TabFocusReason);
    // Returning true ends the event here, so it reaches neither the line edit nor, by propagation,
    // the dialog around it.
    return true;
  }

 private:
  TSupplierEditor* FEditor;
};

}  // namespace

// ---- TSupplierEditor ----------------------------------------------------------------------------

TSupplierEditor::TSupplierEditor(QWidget* parent) : TCustomSmallDlg(parent), FSupplier(TSupplier::New()) {
  setObjectName(QStringLiteral("SupplierEditor"));
  setWindowTitle(QStringLiteral("仕入先"));
  resize(472, 520);
  auto* root = new QWidget(this);
  root->setGeometry(8, 46, 456, 430);
  auto* v = new QVBoxLayout(root);
  v->setContentsMargins(0, 0, 0, 0);
  // The Tag ties a box to its case in Edited. A new box needs a number of its own and a matching
  // case there, or its text never gets into the copy.
  auto edit = [](QWidget* parent, const char* name, int tag) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setProperty("Tag", tag);
    return e;
  };
  // The label is created without a parent; adding it to the installed grid layout makes it a child
  // of the panel, which then deletes it.
  auto row = [](QGridLayout* g, int r, const char* label, QWidget* w) {
    g->addWidget(new QLabel(QString::fromUtf8(label)), r, 0);
    g->addWidget(w, r, 1);
  };
  PanelCustomer = new QWidget(root);
  auto* c = new QGridLayout(PanelCustomer);
  c->addWidget(new QLabel(QStringLiteral("仕入先会社名")), 0, 0, 1, 2);
  EBoxSupplierID = edit(PanelCustomer, "EBoxSupplierID", 1);
  EBoxSupplierID->setReadOnly(true);
  LabelNew = new QLabel(QStringLiteral("新規"), PanelCustomer);
  EBoxKanaCompanyName = edit(PanelCustomer, "EBoxKanaCompanyName", 2);
  EBoxCompanyName = edit(PanelCustomer, "EBoxCompanyName", 3);
  row(c, 1, "仕入先ID", EBoxSupplierID);
  // Placed in the same row as the ID box, because ShowSupplier makes just one of the two visible.
  c->addWidget(LabelNew, 1, 2);
  row(c, 2, "ふりがな", EBoxKanaCompanyName);
  row(c, 3, "会社名", EBoxCompanyName);
  v->addWidget(PanelCustomer);
  PanelAddress = new QWidget(root);
  auto* a = new QGridLayout(PanelAddress);
  a->addWidget(new QLabel(QStringLiteral("住所")), 0, 0);
  EBoxPostNo1 = edit(PanelAddress, "EBoxPostNo1", 4);
  EBoxPostNo2 = edit(PanelAddress, "EBoxPostNo2", 5);
  EBoxAddress1 = edit(PanelAddress, "EBoxAddress1", 6);
  EBoxAddress2 = edit(PanelAddress, "EBoxAddress2", 7);
  ButtonSearchAddress = new TXvButton(PanelAddress);
  ButtonSearchAddress->SetCaption(QStringLiteral("〒→住所"));
  ButtonSearchAddress->setFixedSize(72, 22);
  ButtonSearchPostNo = new TXvButton(PanelAddress);
  ButtonSearchPostNo->SetCaption(QStringLiteral("住所→〒"));
  ButtonSearchPostNo->setFixedSize(72, 22);
  // This layout has no parent until addLayout puts it into the address grid, which also gives the
  // two loose labels their parent widget.
  auto* post = new QHBoxLayout;
  post->addWidget(EBoxPostNo1);
  post->addWidget(new QLabel(QStringLiteral("-")));
  post->addWidget(EBoxPostNo2);
  post->addWidget(ButtonSearchAddress);
  post->addWidget(ButtonSearchPostNo);
  a->addWidget(new QLabel(QStringLiteral("〒")), 1, 0);
  a->addLayout(post, 1, 1);
  row(a, 2, "住所1", EBoxAddress1);
  row(a, 3, "住所2", EBoxAddress2);
  v->addWidget(PanelAddress);
  PanelAccess = new QWidget(root);
  auto* x = new QGridLayout(PanelAccess);
  x->addWidget(new QLabel(QStringLiteral("連絡先")), 0, 0);
  EBoxTel1 = edit(PanelAccess, "EBoxTel1", 8);
  EBoxTel2 = edit(PanelAccess, "EBoxTel2", 9);
  EBoxFax = edit(PanelAccess, "EBoxFax", 10);
  EBoxEmail1 = edit(PanelAccess, "EBoxEmail1", 11);
  row(x, 1, "電話番号 1", EBoxTel1);
  row(x, 2, "電話番号 2", EBoxTel2);
  row(x, 3, "FAX番号", EBoxFax);
  row(x, 4, "メールアドレス 1", EBoxEmail1);
  v->addWidget(PanelAccess);
  PanelElse = new QWidget(root);
  auto* e = new QGridLayout(PanelElse);
  EBoxPerson1 = edit(PanelElse, "EBoxPerson1", 12);
  EBoxPerson2 = edit(PanelElse, "EBoxPerson2", 13);
  MemoSupplier = new QPlainTextEdit(PanelElse);
  MemoSupplier->setObjectName(QStringLiteral("MemoSupplier"));
  row(e, 0, "担当者名1", EBoxPerson1);
  row(e, 1, "担当者名2", EBoxPerson2);
  row(e, 2, "備考", MemoSupplier);
  // The stretch of 1 gives spare height to this panel, and so to the memo.
  v->addWidget(PanelElse, 1);
  PopupAddress = new QMenu(this);
  // This has to run after the last line edit is created, since findChildren sees only existing
  // ones. A line edit without a Tag would read as 0 and end in the default case of Edited.
  for (QLineEdit* le : findChildren<QLineEdit*>()) {
    const int tag = le->property("Tag").toInt();
    connect(le, &QLineEdit::textChanged, this, [this, tag](const QString& t) { Edited(tag, t); });
  }
  // The memo is not a QLineEdit, so the loop above misses it; it writes to the copy itself and
  // needs its own FLoading test.
  connect(MemoSupplier, &QPlainTextEdit::textChanged, this, [this] {
    if (!FLoading) FSupplier->Memo = MemoSupplier->toPlainText();
  });
  ButtonSearchAddress->OnClick = [this](QObject*) { ButtonSearchAddressClick(); };
  ButtonSearchPostNo->OnClick = [this](QObject*) { ButtonSearchPostNoClick(); };
}

// Defined here and not in the header, where TSupplier is only forward-declared: unique_ptr needs
// the complete type to delete it.
TSupplierEditor::~TSupplierEditor() = default;

void TSupplierEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("仕入先情報の表示・編集を行います"));
  // The filter goes on the line edits only, so Enter in the memo still inserts a line break.
  auto* keys = new TSupplierEditorKeys(this);
  for (QLineEdit* le : findChildren<QLineEdit*>()) le->installEventFilter(keys);
}

void TSupplierEditor::FormShow() {
  TCustomSmallDlg::FormShow();
  // The first box that can be typed in; the ID box before it is read-only.
  EBoxKanaCompanyName->setFocus();
}

void TSupplierEditor::SetReadOnly(bool value) {
  TCustomSmallDlg::SetReadOnly(value);
  // Disabling whole panels also covers the two look-up buttons and the memo inside them.
  for (QWidget* w : {PanelCustomer, PanelAddress, PanelAccess, PanelElse}) w->setEnabled(!value);
}

// Carries one changed box into the copy. For example, typing in EBoxTel1, which has tag 8, sets
// Tel1 of the copy's address at each keystroke.
void TSupplierEditor::Edited(int tag, const QString& t) {
  // While ShowSupplier fills the boxes, their change signals must not write back into the object
  // being read.
  if (FLoading) return;
  TAddress* a = FSupplier->Address();
  switch (tag) {
    case 2: FSupplier->KanaCompanyName = t; break;
    case 3: FSupplier->CompanyName = t; break;
    case 4: a->SetPostNo1(t); break;
    case 5: a->SetPostNo2(t); break;
    case 6: a->SetAddress1(t); break;
    case 7: a->SetAddress2(t); break;
    case 8: a->Tel1 = t; break;
    case 9: a->Tel2 = t; break;
    case 10: a->Fax = t; break;
    case 11: a->Email1 = t; break;
    case 12: FSupplier->Person1 = t; break;
    case 13: FSupplier->Person2 = t; break;
    default: break;  // 1: the ID is never edited here
  }
}

// Fills the controls from the copy. setText and setPlainText emit the same change signals as
// typing, so FLoading must stay set from before the first call until after the last.
void TSupplierEditor::ShowSupplier() {
  FLoading = true;
  // Both 0 and the page's -1 count as new: the ID box is hidden and the 新規 label takes its place.
  const bool saved = FSupplier->ID() > 0;
  EBoxSupplierID->setText(QString::number(FSupplier->ID()));
  EBoxSupplierID->setVisible(saved);
  LabelNew->setVisible(!saved);
  const TAddress* a = FSupplier->Address();
  EBoxKanaCompanyName->setText(FSupplier->KanaCompanyName);
  EBoxCompanyName->setText(FSupplier->CompanyName);
  EBoxPostNo1->setText(a->PostNo1());
  EBoxPostNo2->setText(a->PostNo2());
  EBoxAddress1->setText(a->Address1());
  EBoxAddress2->setText(a->Address2());
  EBoxTel1->setText(a->Tel1);
  EBoxTel2->setText(a->Tel2);
  EBoxFax->setText(a->Fax);
  EBoxEmail1->setText(a->Email1);
  EBoxPerson1->setText(FSupplier->Person1);
  EBoxPerson2->setText(FSupplier->Person2);
  MemoSupplier->setPlainText(FSupplier->Memo);
  FLoading = false;
}

// The caller's supplier is only read. After true the caller fetches the result from Supplier();
// after false it can ignore the copy, which the next Execute overwrites.
bool TSupplierEditor::Execute(TSupplier* supplier) {
  FSupplier->Assign(supplier);
  ShowSupplier();
  return ShowModal() == mrOk;
}

// The look-up gets the box contents and reports its choice through the callback, so this method
// itself changes no box.
void TSupplierEditor::ButtonSearchAddressClick() {
  MasterPostNoToAddress(EBoxPostNo1->text(), EBoxPostNo2->text(), EBoxAddress1, PopupAddress,
                        [this](const QString& p1, const QString& p2, const QString& a) { AddressSelected(p1, p2, a); });
}

void TSupplierEditor::ButtonSearchPostNoClick() {
  MasterAddressToPostNo(EBoxAddress1->text(), EBoxPostNo1->text(), EBoxPostNo2->text(), ButtonSearchPostNo,
                        PopupAddress,
                        [this](const QString& p1, const QString& p2, const QString& a) { AddressSelected(p1, p2, a); });
}

// Shared end of both look-ups. FLoading is false here, so each setText goes through Edited and the
// copy follows the boxes without further code.
void TSupplierEditor::AddressSelected(const QString& postNo1, const QString& postNo2, const QString& address) {
  EBoxPostNo1->setText(postNo1);
  EBoxPostNo2->setText(postNo2);
  EBoxAddress1->setText(address);
  // The found address fills the first line, so typing continues in the second.
  if (EBoxAddress2->isEnabled()) EBoxAddress2->setFocus();
}

// QPointer turns null when the dialog is destroyed, for instance along with a parent, so the next
// call builds a new one instead of returning a dangling pointer.
TSupplierEditor* GetSupplierEditor() {
  static QPointer<TSupplierEditor> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TSupplierEditor>();
  return dlg;
}

// ---- TFormSupplierAdmin -------------------------------------------------------------------------

TFormSupplierAdmin::TFormSupplierAdmin(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormSupplierAdmin"));
  SetCaption(QStringLiteral("仕入先管理"));
  ButtonAdd = SupplierAdminButton(this, "ButtonAdd", QStringLiteral("仕入先追加"), QStringLiteral("新しく仕入先を追加します"));
  ButtonEdit = SupplierAdminButton(this, "ButtonEdit", QStringLiteral("仕入先編集"),
                                   QStringLiteral("選択した仕入先の情報を変更します"));
  ButtonDelete = SupplierAdminButton(this, "ButtonDelete", QStringLiteral("仕入先削除"),
                                     QStringLiteral("選択した仕入先を削除します"));
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDelete->OnClick = [this](QObject*) { ButtonDeleteClick(); };
  auto* layout = new QVBoxLayout(ClientArea);
  LabelReadOnly = MakeReadOnlyNotice(ClientArea);
  layout->addWidget(LabelReadOnly);
  CBoxShowDeleted = new QCheckBox(QStringLiteral("削除済みのメニューも表示"), ClientArea);
  layout->addWidget(CBoxShowDeleted);
  GridSupplier = new TStringGrid(ClientArea);
  GridSupplier->setObjectName(QStringLiteral("GridSupplier"));
  GridSupplier->SetColCount(6);
  // The ID and company name are the fixed columns and row 0 the fixed header.
  GridSupplier->SetFixedCols(2);
  GridSupplier->SetFixedRows(1);
  const int widths[] = {48, 120, 260, 80, 80, 100};
  for (int c = 0; c < 6; ++c) GridSupplier->SetColWidths(c, widths[c]);
  GridSupplier->SetOptions(GridSupplier->Options() | goColSizing | goRowSelect);
  // DrawCell paints background and text of each cell itself, so the grid's own drawing is switched
  // off.
  GridSupplier->SetDefaultDrawing(false);
  layout->addWidget(GridSupplier, 1);
  GridSupplier->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    DrawCell(p, col, row, r);
  };
  // Sets the row by hand for a hit in any column; row 0 is left out so that the header can't
  // become the selection. The whole grid is repainted because DrawCell colours the full selected
  // row.
  GridSupplier->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridSupplier->MouseToCell(x, y, col, row) && row >= 1) GridSupplier->SetRow(row);
    GridSupplier->InvalidateGrid();
  };
  GridSupplier->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  connect(CBoxShowDeleted, &QCheckBox::toggled, this, [this] { FillGrid(); });
}

void TFormSupplierAdmin::RefreshPage() {
  TFormCustomChild::RefreshPage();
  FillGrid();
}

// Edit stays enabled without the admin role, because ButtonEditClick then opens the editor
// read-only as a viewer.
void TFormSupplierAdmin::UpdatePage() {
  const bool admin = SupplierAdminIsAdmin();
  ButtonAdd->setEnabled(admin);
  ButtonDelete->setEnabled(admin);
  ButtonEdit->setEnabled(true);
  LabelReadOnly->setVisible(!admin);
}

// Rebuilds the grid from SupplierList; disabled suppliers are included only while the check box is
// ticked. A null list gives an empty grid.
void TFormSupplierAdmin::FillGrid() {
  QList<TSupplier*> shown;
  if (SupplierList)
    for (TSupplier* s : *SupplierList)
      if (s->GetEnabled() || CBoxShowDeleted->isChecked()) shown << s;
  // One header row plus the suppliers, but at least 2 so a body row remains below the fixed one: 0
  // suppliers give 2 rows, 3 give 4.
  GridSupplier->SetRowCount(std::max(2, static_cast<int>(shown.size()) + 1));
  for (int r = 0; r < GridSupplier->RowCount(); ++r)
    for (int c = 0; c < 6; ++c) {
      GridSupplier->SetCells(c, r, QString());
      // Clearing the objects matters as much as the text: an old pointer left in the blank row
      // would make it selectable as a supplier.
      GridSupplier->SetObjects(c, r, nullptr);
    }
  const char* headers[] = {"ID", "会社名", "所在地", "電話番号", "FAX番号", "担当者"};
  for (int c = 0; c < 6; ++c) GridSupplier->SetCells(c, 0, QString::fromUtf8(headers[c]));
  for (int i = 0; i < shown.size(); ++i) FillRow(i + 1, shown[i]);
  GridSupplier->InvalidateGrid();
}

void TFormSupplierAdmin::FillRow(int row, TSupplier* s) {
  const TAddress* a = s->Address();
  // Parts 123 and 4567 give 123-4567. The hyphen is dropped only when both parts are empty; with
  // one part filled it stays.
  const QString postNo = a->PostNo1().isEmpty() && a->PostNo2().isEmpty() ? QString() : a->PostNo1() + u'-' + a->PostNo2();
  // SelectedSupplier and DrawCell read the pointer from column 0, so it must be stored there.
  GridSupplier->SetObjects(0, row, s);
  GridSupplier->SetCells(0, row, QString::number(s->ID()));
  GridSupplier->SetCells(1, row, s->CompanyName);
  GridSupplier->SetCells(2, row, QStringLiteral("〒") + postNo + u' ' + a->Address1() + u' ' + a->Address2());
  GridSupplier->SetCells(3, row, a->Tel1);
  GridSupplier->SetCells(4, row, a->Fax);
  GridSupplier->SetCells(5, row, s->Person1);
}

// Null for the header, for a row out of range and for the blank row of an empty grid; callers must
// test for it.
TSupplier* TFormSupplierAdmin::SelectedSupplier() const {
  const int row = GridSupplier->Row();
  if (row < 1 || row >= GridSupplier->RowCount()) return nullptr;
  return static_cast<TSupplier*>(GridSupplier->Objects(0, row));
}

void TFormSupplierAdmin::DrawCell(QPainter& p, int col, int row, const QRect& r) {
  TColor fill = clWhite;
  // The order sets the priority: header first, then the selected row over the column colours. The
  // test of Objects keeps the blank row of an empty grid from being highlighted.
  if (row == 0)
    fill = 0xFF9A9A;
  else if (row == GridSupplier->Row() && GridSupplier->Objects(0, row))
    fill = 0x3EBBFF;
  else if (col == 0)
    fill = 0xA5BC7E;
  else if (col == 1)
    fill = 0xBCFCDE;
  p.fillRect(r, ToQColor(fill));
  QFont f = p.font();
  // Set for each cell, on or off, so the header's bold can't carry over to cells drawn later with
  // the same painter.
  f.setBold(row == 0);
  p.setFont(f);
  p.setPen(Qt::black);
  const QString s = GridSupplier->Cells(col, row);
  if (row == 0)
    p.drawText(r, Qt::AlignCenter, s);
  else if (col == 0)
    p.drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, s + u' ');
  else
    p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + s);
}

// The new supplier is held by the unique_ptr until it is saved, so cancelling or a failed save
// frees it and leaves the list as it was.
void TFormSupplierAdmin::ButtonAddClick() {
  if (!SupplierAdminIsAdmin() || !SupplierList) return;
  auto supplier = TSupplier::New();
  supplier->SetID(-1);
  TSupplierEditor* editor = GetSupplierEditor();
  editor->SetReadOnly(false);
  if (!editor->Execute(supplier.get())) return;
  supplier->Assign(editor->Supplier());
  // Set again after Assign, so the save sees a new supplier whatever ID the editor's copy had.
  supplier->SetID(-1);
  if (GetDModuleMaster()->SaveSupplier(supplier.get()) <= 0) return;
  // Released only after a successful save; from here on the list holds the object.
  SupplierList->AddItem(supplier.release(), false);
  FillGrid();
}

void TFormSupplierAdmin::ButtonEditClick() {
  TSupplier* supplier = SelectedSupplier();
  if (!supplier) return;
  TSupplierEditor* editor = GetSupplierEditor();
  editor->SetReadOnly(!SupplierAdminIsAdmin());
  if (!editor->Execute(supplier)) return;
  const int id = supplier->ID();
  supplier->Assign(editor->Supplier());
  supplier->SetID(id);  // a saved supplier keeps its ID
  if (GetDModuleMaster()->SaveSupplier(supplier) <= 0) return;
  // Only this row is refilled, so the selection and scroll position stay as they are.
  FillRow(GridSupplier->Row(), supplier);
  GridSupplier->InvalidateGrid();
}

void TFormSupplierAdmin::ButtonDeleteClick() {
  if (!SupplierAdminIsAdmin()) return;
  TSupplier* supplier = SelectedSupplier();
  if (!supplier) return;
  if (Dialogs().MessageDlg(QStringLiteral("「") + supplier->CompanyName + QStringLiteral("」を削除します。よろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  // Deleting only disables: the object stays in SupplierList and shows again when deleted
  // suppliers are displayed.
  supplier->SetEnabled(false);
  GetDModuleMaster()->SaveSupplier(supplier);
  // A full refill, since the row has to disappear while deleted suppliers are hidden.
  FillGrid();
}

TFormSupplierAdmin* GetFormSupplierAdmin() {
  static QPointer<TFormSupplierAdmin> page;
  if (!page) page = CreateChildPage<TFormSupplierAdmin>();
  return page;
}
