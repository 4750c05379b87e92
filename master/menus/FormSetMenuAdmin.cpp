/*
 * Provides a list page for set menus and the modal dialog that edits one of them. The page's grid
 * keeps each record's pointer in column 0, and its add, edit and delete actions change the record,
 * save it through the master data module and refill the grid. The dialog works on its own copy,
 * FSetMenu: Execute loads it, the handlers change it and refresh the display from it, and the
 * caller's record is written only after OK. Callers set the read-only state before Execute, since
 * filling the grid also decides which move buttons are enabled.
 */
#include "master/menus/FormSetMenuAdmin.h"

#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "master/menus/MenuDialogHooks.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr TColor SetMenuIDColor = 0xFFD0D0;
constexpr TColor SetMenuDisabledText = 0x808080;

QString SetMenuMoney(Currency value) { return FormatCurr(QStringLiteral(",0"), value); }

TXvButton* SetMenuButton(QWidget* parent, const char* name, const QString& caption, int x, int y,
                         int w = 72) {
  auto* b = new TXvButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->setGeometry(x, y, w, 24);
  b->SetShowRect(true);
  b->SetColor(0xFFE6E6);
  return b;
}

TXvButton* SetMenuToolButton(TFormCustomChild* page, const char* name, const QString& caption,
                             const QString& hint, int helpContext) {
  auto* b = new TXvButton(page->ToolBar);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  SetControlHint(b, hint);
  SetHelpContext(b, helpContext);
  return b;
}

}  // namespace

// ---- the dialog ----

TSetMenuDlg::TSetMenuDlg(QWidget* parent) : TCustomSmallDlg(parent), FSetMenu(TVesmarSetMenu::New()) {
  setObjectName(QStringLiteral("SetMenuDlg"));
  setWindowTitle(QStringLiteral("セットメニュー"));
  resize(472, 470);
  (new QLabel(QStringLiteral("名称"), this))->move(16, 56);
  EBoxCaption = new QLineEdit(this);
  EBoxCaption->setObjectName(QStringLiteral("EBoxCaption"));
  EBoxCaption->setGeometry(96, 52, 240, 22);
  (new QLabel(QStringLiteral("セット料金"), this))->move(16, 84);
  NBoxPrice = new TNValEditC(this);
  NBoxPrice->setObjectName(QStringLiteral("NBoxPrice"));
  NBoxPrice->SetFixDecimal(0);
  NBoxPrice->SetReadOnly(true);
  NBoxPrice->setGeometry(96, 80, 120, 22);
  ButtonAddTech = SetMenuButton(this, "ButtonAddTech", QStringLiteral("技術追加"), 16, 110);
  ButtonAddTech->Tag = 0;
  ButtonAddItem = SetMenuButton(this, "ButtonAddItem", QStringLiteral("店販追加"), 92, 110);
  ButtonAddItem->Tag = 1;
  ButtonDelete = SetMenuButton(this, "ButtonDelete", QStringLiteral("削除"), 168, 110, 56);
  ButtonUp = SetMenuButton(this, "ButtonUp", QStringLiteral("上へ"), 228, 110, 56);
  ButtonUp->Tag = 0;
  ButtonDown = SetMenuButton(this, "ButtonDown", QStringLiteral("下へ"), 288, 110, 56);
  ButtonDown->Tag = 1;
  GridMember = new TStringGrid(this);
  GridMember->setObjectName(QStringLiteral("GridMember"));
  GridMember->setGeometry(16, 140, 440, 170);
  MemoInfo = new QTextEdit(this);
  MemoInfo->setObjectName(QStringLiteral("MemoInfo"));
  MemoInfo->setReadOnly(true);
  MemoInfo->setGeometry(16, 316, 440, 110);
  QFont mono(QStringLiteral("ＭＳ ゴシック"));
  mono.setStyleHint(QFont::Monospace);
  MemoInfo->setFont(mono);

  ButtonAddTech->OnClick = [this](QObject*) { ButtonAddClick(0); };
  ButtonAddItem->OnClick = [this](QObject*) { ButtonAddClick(1); };
  ButtonDelete->OnClick = [this](QObject*) { ButtonDeleteClick(); };
  // The direction comes from the argument, -1 or 1, not from the button's Tag, which holds 0 or 1.
  ButtonUp->OnClick = [this](QObject*) { ButtonMoveClick(-1); };
  ButtonDown->OnClick = [this](QObject*) { ButtonMoveClick(1); };
  connect(EBoxCaption, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!FLoading) FSetMenu->SetCaption(text);
  });
  GridMember->SetDefaultDrawing(false);
  GridMember->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    DrawMemberCell(p, col, row, r);
  };
  // Allows selection only in the price column of a member row, so the header and the blank row of
  // an empty set are refused. The editing option is worked out again for each cell asked about,
  // and read-only mode leaves the cell selectable but without an editor.
  GridMember->OnSelectCell = [this](QObject*, int col, int row, bool& can) {
    const bool member = row >= 1 && row <= FSetMenu->Menus()->Count();
    can = col == 3 && member;
    TGridOptions o = GridMember->Options() & ~goEditing;
    if (can && !ReadOnly()) o |= goEditing;
    GridMember->SetOptions(o);
  };
  GridMember->OnClick = [this](QObject*) { UpdateMoveButtons(); };
  GridMember->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    if (!FLoading && col == 3) SetMemberPriceText(row, value);
  };
}

TSetMenuDlg::~TSetMenuDlg() = default;

void TSetMenuDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("セットメニューの作成"));
}

// Switching to read-only disables the move buttons here, but switching back doesn't enable them:
// that depends on the row, so UpdateMoveButtons does it when Execute fills the grid. Editing
// likewise returns through OnSelectCell.
void TSetMenuDlg::SetReadOnly(bool value) {
  TCustomSmallDlg::SetReadOnly(value);
  EBoxCaption->setReadOnly(value);
  for (TXvButton* b : {ButtonAddTech, ButtonAddItem, ButtonDelete}) b->setEnabled(!value);
  if (value) {
    ButtonUp->setEnabled(false);
    ButtonDown->setEnabled(false);
    GridMember->SetOptions(GridMember->Options() & ~goEditing);
  }
}

// Returns true only after mrOk, once the copy has been assigned back; saving is left to the
// caller. FLoading keeps the caption set here from being handled as a user's edit.
bool TSetMenuDlg::Execute(TVesmarSetMenu* setMenu) {
  FSetMenu->Assign(setMenu);
  FLoading = true;
  EBoxCaption->setText(FSetMenu->GetCaption());
  FLoading = false;
  FillMemberGrid();
  UpdateSummary();
  const bool ok = ShowModal() == mrOk;
  if (ok) setMenu->Assign(FSetMenu.get());
  // The copy's members refer to master categories only while the dialog is open.
  FSetMenu = TVesmarSetMenu::New();
  return ok;
}

// Rebuilds the grid from FSetMenu, with member i in row i + 1. FLoading is set before the editor
// is hidden, so text events raised during the rebuild can't change prices. An empty set still gets
// two rows, the header and a blank one whose object is null.
void TSetMenuDlg::FillMemberGrid() {
  FLoading = true;
  GridMember->HideEditor();
  GridMember->SetColCount(5);
  GridMember->SetFixedCols(1);
  GridMember->SetFixedRows(1);
  const int widths[5] = {32, 20, 120, 64, 64};
  for (int c = 0; c < 5; ++c) GridMember->SetColWidths(c, widths[c]);
  const int count = FSetMenu->Menus()->Count();
  GridMember->SetRowCount(std::max(2, count + 1));
  for (int r = 0; r < GridMember->RowCount(); ++r)
    for (int c = 0; c < 5; ++c) {
      GridMember->SetCells(c, r, QString());
      GridMember->SetObjects(c, r, nullptr);
    }
  GridMember->SetCells(2, 0, QStringLiteral("名称"));
  GridMember->SetCells(3, 0, QStringLiteral("セット料金"));
  GridMember->SetCells(4, 0, QStringLiteral("通常料金"));
  for (int i = 0; i < count; ++i) {
    TVesmarMenuItem* m = FSetMenu->Menus()->GetItem(i);
    const int r = i + 1;
    GridMember->SetObjects(0, r, m);
    GridMember->SetCells(0, r, QString::number(r));
    GridMember->SetCells(1, r, QString::number(m->ItemType));
    GridMember->SetCells(2, r, m->GetCaption());
    // Price is the member's price within the set and the one the user can edit; Cost holds the
    // regular price for comparison.
    GridMember->SetCells(3, r, SetMenuMoney(m->Price));
    GridMember->SetCells(4, r, SetMenuMoney(m->Cost));
  }
  FLoading = false;
  GridMember->InvalidateGrid();
  UpdateMoveButtons();
}

// Shows the totals and the discount. With a cost sum of 8000 and a price sum of 7000 the discount
// is 1000 and the rate 1000 / 8000 * 100 = 12.5, shown as 12.5%.
void TSetMenuDlg::UpdateSummary() {
  NBoxPrice->SetValue(FSetMenu->GetPrice());
  const Currency cost = FSetMenu->GetCostSum();
  const Currency price = FSetMenu->GetPriceSum();
  // Pads to eight characters, so 7,000 gets three leading spaces. The amounts line up because
  // MemoInfo asks for a monospaced font.
  auto amount = [](Currency v) { return QStringLiteral("%1").arg(SetMenuMoney(v), 8); };
  QStringList lines;
  lines << QStringLiteral("通常料金の合計　：") + amount(cost);
  lines << QStringLiteral("セット料金の合計：") + amount(price);
  lines << QStringLiteral("------------------------");
  lines << QStringLiteral("　　　　　値引額：") + amount(cost - price);
  // The rate divides by the cost sum, so its line is left out when that sum is zero.
  if (cost != Currency(0))
    lines << QStringLiteral("　　　　　値引率：") +
                 QStringLiteral("%1").arg(
                     FormatFloat(QStringLiteral("0.#"), (cost - price) / cost * 100.0) + u'%', 8);
  MemoInfo->setPlainText(lines.join(u'\n'));
}

// The tag is passed to SelectMenus, 0 from the technique button and 1 from the retail item button.
// When SelectMenus returns false nothing changes.
void TSetMenuDlg::ButtonAddClick(int tag) {
  QList<TVesmarMenuItem*> picked;
  if (!SelectMenus(tag, picked)) return;
  for (TVesmarMenuItem* m : picked) {
    auto* member = static_cast<TVesmarMenuItem*>(FSetMenu->Menus()->AddItem(m, true));
    // A new member starts with its regular price as its set price, so it adds no discount until
    // the price is edited.
    member->Cost = member->Price;
  }
  UpdateSummary();
  FillMemberGrid();
}

void TSetMenuDlg::ButtonDeleteClick() {
  const int r = GridMember->Row();
  if (r < 1 || r > FSetMenu->Menus()->Count()) return;
  FSetMenu->Menus()->Delete(r - 1);
  UpdateSummary();
  // The grid must be refilled after the deletion, as its rows still hold the old pointers and
  // numbers.
  FillMemberGrid();
}

// tag is the row offset. Both the current and the target row must lie within 1 to count, so moving
// the first member up or the last one down does nothing.
void TSetMenuDlg::ButtonMoveClick(int tag) {
  const int r = GridMember->Row();
  const int count = FSetMenu->Menus()->Count();
  const int to = r + tag;
  if (r < 1 || r > count || to < 1 || to > count) return;
  FSetMenu->Menus()->Exchange(r - 1, to - 1);
  FillMemberGrid();
  // The selection follows the moved member, so repeated clicks carry it further. The buttons are
  // updated again because the call inside FillMemberGrid came before this row change.
  GridMember->SetRow(to);
  UpdateMoveButtons();
}

// Accepts the grouped form the grid displays: 1,200 loses its comma and becomes 1200. Empty or
// unreadable text counts as 0. Only the totals are refreshed, as refilling the grid would hide the
// editor the user is typing in.
void TSetMenuDlg::SetMemberPriceText(int row, const QString& text) {
  if (row < 1 || row > FSetMenu->Menus()->Count()) return;
  QString digits = text;
  digits.remove(u',');
  int value = 0;
  if (!TryStrToInt(Trim(digits), value)) value = 0;
  FSetMenu->Menus()->GetItem(row - 1)->Price = Currency(value);
  UpdateSummary();
}

// In a set of three, row 1 allows only down, row 2 both and row 3 only up. Read-only mode returns
// early because SetReadOnly has already disabled both buttons.
void TSetMenuDlg::UpdateMoveButtons() {
  if (ReadOnly()) return;
  const int r = GridMember->Row();
  ButtonUp->setEnabled(r >= 2 && r <= FSetMenu->Menus()->Count());
  ButtonDown->setEnabled(r >= 1 && r < FSetMenu->Menus()->Count());
}

void TSetMenuDlg::DrawMemberCell(QPainter& p, int col, int row, const QRect& r) {
  QFont font = p.font();
  if (row == 0) {
    p.fillRect(r, ToQColor(clGridHeader));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, GridMember->Cells(col, row));
    return;
  }
  const TColor back = col == 0 ? SetMenuIDColor : (row == GridMember->Row() ? clGridCurrentRow : clWhite);
  p.fillRect(r, ToQColor(back));
  p.setPen(Qt::black);
  const auto* m = static_cast<const TVesmarMenuItem*>(GridMember->Objects(0, row));
  // Column 1 is drawn from the item's type instead of the number in the cell: type 0 gets the
  // technique mark, any other value the goods mark. A row without an item gets none.
  if (col == 1) {
    if (m) p.drawText(r, Qt::AlignCenter, m->ItemType == 0 ? QStringLiteral("技") : QStringLiteral("商"));
    return;
  }
  const QString text = GridMember->Cells(col, row);
  if (col == 0 || col >= 3)
    p.drawText(r.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text + u' ');
  else
    p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
}

// One dialog is shared by all callers. QPointer becomes null if it is destroyed, so a later call
// creates another, and the quit signal requests its deletion.
TSetMenuDlg* GetSetMenuDlg() {
  static QPointer<TSetMenuDlg> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TSetMenuDlg>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

// ---- the page ----

TFormSetMenuAdmin::TFormSetMenuAdmin(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormSetMenuAdmin"));
  SetCaption(QStringLiteral("セットメニュー管理"));
  ButtonAdd = SetMenuToolButton(this, "ButtonAdd", QStringLiteral("追加"),
                                QStringLiteral("技術メニューを新しく追加します"), 1);
  ButtonEdit = SetMenuToolButton(this, "ButtonEdit", QStringLiteral("編集"),
                                 QStringLiteral("選択した技術の詳細情報を表示します"), 2);
  ButtonDelete = SetMenuToolButton(this, "ButtonDelete", QStringLiteral("削除"),
                                   QStringLiteral("選択した技術を削除します"), 3);
  for (int i = 0; i < 2; ++i) {
    auto* spacer = new TXvButton(ToolBar);
    spacer->resize(12, 65);
    spacer->setEnabled(false);
    SetHelpContext(spacer, 4 + i);
  }
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDelete->OnClick = [this](QObject*) { ButtonDeleteClick(); };
  auto* layout = new QVBoxLayout(ClientArea);
  layout->setContentsMargins(8, 8, 8, 8);
  auto* sheet = new QLabel(QStringLiteral("　セットメニュー　"), ClientArea);
  layout->addWidget(sheet);
  LabelReadOnly = MakeReadOnlyNotice(ClientArea);
  layout->addWidget(LabelReadOnly);
  CBoxShowDeleted = new QCheckBox(QStringLiteral("削除済みのメニューも表示"), ClientArea);
  CBoxShowDeleted->setObjectName(QStringLiteral("CBoxShowDeleted"));
  layout->addWidget(CBoxShowDeleted);
  GridSetMenu = new TStringGrid(ClientArea);
  GridSetMenu->setObjectName(QStringLiteral("GridSetMenu"));
  layout->addWidget(GridSetMenu, 1);
  connect(CBoxShowDeleted, &QCheckBox::toggled, this, [this] { FillSetMenuGrid(); });
  GridSetMenu->SetDefaultDrawing(false);
  GridSetMenu->SetOptions(GridSetMenu->Options() | goRowSelect);
  GridSetMenu->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    DrawSetMenuCell(p, col, row, r);
  };
  GridSetMenu->OnTopLeftChanged = [this](QObject*) { GridSetMenu->InvalidateGrid(); };
  GridSetMenu->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridSetMenu->MouseToCell(x, y, col, row) && row >= 1) SelectRow(row);
  };
  GridSetMenu->OnDblClick = [this](QObject*) { ButtonEditClick(); };
}

void TFormSetMenuAdmin::FormCreate() { TFormCustomChild::FormCreate(); }

bool TFormSetMenuAdmin::CanEdit() const { return Environment && Environment->HasRole(akAdmin); }

void TFormSetMenuAdmin::RefreshPage() {
  TFormCustomChild::RefreshPage();
  FillSetMenuGrid();
}

void TFormSetMenuAdmin::UpdatePage() {
  const bool edit = CanEdit();
  ButtonAdd->setEnabled(edit);
  ButtonDelete->setEnabled(edit);
  ButtonEdit->setEnabled(true);  // opens the dialog read-only without the role
  LabelReadOnly->setVisible(!edit);
}

// The last column takes the width left by the first three. 300 covers their 48 + 120 + 100 = 268
// with some room to spare, so a grid 900 wide gives it 600; 40 is the minimum. The column count is
// tested because a resize can arrive before the first fill has set up the columns.
void TFormSetMenuAdmin::resizeEvent(QResizeEvent* event) {
  TFormCustomChild::resizeEvent(event);
  if (GridSetMenu->ColCount() == 4) GridSetMenu->SetColWidths(3, std::max(40, GridSetMenu->width() - 300));
}

void TFormSetMenuAdmin::FillSetMenuGrid() {
  GridSetMenu->SetColCount(4);
  GridSetMenu->SetFixedCols(1);
  GridSetMenu->SetFixedRows(1);
  GridSetMenu->SetRowCount(2);
  // SetRowCount(2) leaves row 1 in place, so it is cleared by hand; otherwise an empty result
  // would still show and select an old record.
  for (int c = 0; c < 4; ++c) {
    GridSetMenu->SetCells(c, 1, QString());
    GridSetMenu->SetObjects(c, 1, nullptr);
  }
  const QString headers[4] = {QStringLiteral("ID"), QStringLiteral("名称"), QStringLiteral("セット料金"),
                              QStringLiteral("概要")};
  const int widths[3] = {48, 120, 100};
  for (int c = 0; c < 4; ++c) GridSetMenu->SetCells(c, 0, headers[c]);
  for (int c = 0; c < 3; ++c) GridSetMenu->SetColWidths(c, widths[c]);
  GridSetMenu->SetColWidths(3, std::max(40, GridSetMenu->width() - 300));
  int row = 0;
  const bool showDeleted = CBoxShowDeleted->isChecked();
  if (SetMenuList)
    for (TVesmarSetMenu* s : *SetMenuList) {
      if (!s->GetEnabled() && !showDeleted) continue;
      ++row;
      GridSetMenu->SetRowCount(std::max(2, row + 1));
      GridSetMenu->SetObjects(0, row, s);
      GridSetMenu->SetCells(0, row, QString::number(s->ID()));
      GridSetMenu->SetCells(1, row, s->GetCaption());
      GridSetMenu->SetCells(2, row, SetMenuMoney(s->GetPrice()));
      GridSetMenu->SetCells(3, row, s->GetMenusText());
    }
  GridSetMenu->SetRowCount(std::max(2, row + 1));
  // Keeps the row between 1 and the last one, and goes through SelectRow so that the delete
  // button's caption matches the record now in that row.
  SelectRow(std::min(std::max(1, GridSetMenu->Row()), GridSetMenu->RowCount() - 1));
  GridSetMenu->InvalidateGrid();
}

TVesmarSetMenu* TFormSetMenuAdmin::CurrentSetMenu() const {
  const int r = GridSetMenu->Row();
  if (r < 1 || r >= GridSetMenu->RowCount()) return nullptr;
  return static_cast<TVesmarSetMenu*>(GridSetMenu->Objects(0, r));
}

// Changes the selection and with it the meaning of the delete button: a disabled record turns it
// into restore. Code that moves the selection should come through here, because setting the row on
// the grid directly leaves the caption as it was.
void TFormSetMenuAdmin::SelectRow(int row) {
  if (row < 1 || row >= GridSetMenu->RowCount()) return;
  GridSetMenu->SetRow(row);
  const TVesmarSetMenu* s = CurrentSetMenu();
  ButtonDelete->SetCaption(s && !s->GetEnabled() ? QStringLiteral("復元") : QStringLiteral("削除"));
  GridSetMenu->InvalidateGrid();
}

TColor TFormSetMenuAdmin::CellTextColor(int row) const {
  const auto* s = static_cast<const TVesmarSetMenu*>(GridSetMenu->Objects(0, row));
  return s && !s->GetEnabled() ? SetMenuDisabledText : clBlack;
}

void TFormSetMenuAdmin::DrawSetMenuCell(QPainter& p, int col, int row, const QRect& r) {
  QFont font = p.font();
  const QString text = GridSetMenu->Cells(col, row);
  if (row == 0) {
    p.fillRect(r, ToQColor(clGridHeader));
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
    return;
  }
  const TColor back = col == 0 ? SetMenuIDColor : (row == GridSetMenu->Row() ? clGridCurrentRow : clWhite);
  p.fillRect(r, ToQColor(back));
  p.setPen(ToQColor(CellTextColor(row)));
  if (col == 0 || col == 2)
    p.drawText(r.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text + u' ');
  else
    p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
}

void TFormSetMenuAdmin::ButtonAddClick() {
  // Repeats the role test of UpdatePage, so the action doesn't rely on the button's enabled state
  // alone.
  if (!CanEdit()) return;
  auto set = TVesmarSetMenu::NewWithID(0, QStringLiteral("新しいセットメニュー"));
  TSetMenuDlg* dlg = GetSetMenuDlg();
  dlg->SetReadOnly(false);
  if (!dlg->Execute(set.get())) return;
  // A new set (ID 0) takes its ID inside the save's transaction.
  if (GetDModuleMaster()->SaveSetMenu(set.get()) < 0) {
    ShowError(
        QStringLiteral("セットメニューを保存できませんでした。しばらくしてからもう一度行ってください。"));
    return;
  }
  // Only a saved set joins the list, and release gives up ownership so the record isn't deleted at
  // the end of this function. After a failed save it is still owned here and discarded on return.
  SetMenuList->AddItem(set.release(), false);
  FillSetMenuGrid();
}

void TFormSetMenuAdmin::ButtonEditClick() {
  TVesmarSetMenu* s = CurrentSetMenu();
  if (!s) return;
  TSetMenuDlg* dlg = GetSetMenuDlg();
  dlg->SetReadOnly(!CanEdit());
  // Taken before Execute, because after OK the dialog has already overwritten s and a failed save
  // needs the old values. The pointer in the list stays the same throughout.
  auto before = TVesmarSetMenu::New();
  before->Assign(s);
  if (!dlg->Execute(s)) return;
  if (GetDModuleMaster()->SaveSetMenu(s) < 0) {
    s->Assign(before.get());
    ShowError(
        QStringLiteral("セットメニューを保存できませんでした。しばらくしてからもう一度行ってください。"));
  }
  FillSetMenuGrid();
}

// Deletes or restores by flipping the enabled flag; the record stays in SetMenuList. The question
// reuses the button's caption, so it names the action SelectRow chose for this record. A failed
// save flips the flag back, and the grid is refilled in either case.
void TFormSetMenuAdmin::ButtonDeleteClick() {
  TVesmarSetMenu* s = CurrentSetMenu();
  if (!s || !CanEdit()) return;
  const QString text = QStringLiteral("「") + s->GetCaption() + QStringLiteral("」を") +
                       ButtonDelete->Caption() + QStringLiteral("します。") + QStringLiteral("\r\n") +
                       QStringLiteral("よろしいですか？");
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  s->SetEnabled(!s->GetEnabled());
  if (GetDModuleMaster()->SaveSetMenu(s) < 0) {
    s->SetEnabled(!s->GetEnabled());
    ShowError(
        QStringLiteral("セットメニューを保存できませんでした。しばらくしてからもう一度行ってください。"));
  }
  FillSetMenuGrid();
}

TFormSetMenuAdmin* GetFormSetMenuAdmin() {
  static QPointer<TFormSetMenuAdmin> page;
  if (!page) page = CreateChildPage<TFormSetMenuAdmin>();
  return page;
}
