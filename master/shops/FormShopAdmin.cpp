/*
 * Lists the shops in a grid and lets an administrator add, edit and reorder them. FillShopGrid
 * puts the visit types into the header cells and each shop into column 0 of its row; SetShopRow,
 * SelectedShop and DrawCell work from those stored pointers. Adding and editing run through the
 * shared shop editor, after which the shop is saved first and then the staff the editor moved.
 * Reordering swaps two neighbours in ShopList together with their sort indexes and saves both.
 */
#include "master/shops/FormShopAdmin.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/VesmarMasterDm.h"
#include "master/shops/ShopEditor.h"
#include "master/staff/FormStaffAdmin.h"
#include "ui/controls/StringGrid.h"
#include "ui/forms/FormUtility.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Without an Environment nobody counts as administrator, so the page falls back to read-only.
bool ShopAdminIsAdmin() { return Environment && Environment->HasRole(akAdmin); }

TXvButton* ShopAdminButton(TFormCustomChild* page, const char* name, const QString& caption, const QString& hint) {
  auto* b = new TXvButton(page->ToolBar);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  if (!hint.isEmpty()) SetControlHint(b, hint);
  return b;
}

}  // namespace

TFormShopAdmin::TFormShopAdmin(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormShopAdmin"));
  SetCaption(QStringLiteral("店舗管理"));
  ButtonAdd = ShopAdminButton(this, "ButtonAdd", QStringLiteral("店舗追加"), QStringLiteral("新しい店舗を追加します"));
  ButtonEdit =
      ShopAdminButton(this, "ButtonEdit", QStringLiteral("店舗編集"), QStringLiteral("選択した店舗の情報を編集します"));
  ButtonUp = ShopAdminButton(this, "ButtonUp", QStringLiteral("上へ"), QStringLiteral("選択した作業の表示順序を上にします"));
  ButtonDown =
      ShopAdminButton(this, "ButtonDown", QStringLiteral("下へ"), QStringLiteral("選択した作業の表示順序を下にします"));
  ButtonDelete = ShopAdminButton(this, "ButtonDelete", QStringLiteral("店舗削除"), QString());
  ButtonDelete->hide();
  ButtonUp->Tag = -1;
  ButtonDown->Tag = 1;
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonUp->OnClick = [this](QObject*) { ButtonMoveClick(-1); };
  ButtonDown->OnClick = [this](QObject*) { ButtonMoveClick(1); };

  auto* layout = new QVBoxLayout(ClientArea);
  LabelReadOnly = MakeReadOnlyNotice(ClientArea);
  layout->addWidget(LabelReadOnly);
  GridShop = new TStringGrid(ClientArea);
  GridShop->setObjectName(QStringLiteral("GridShop"));
  GridShop->SetFixedCols(2);
  GridShop->SetFixedRows(1);
  GridShop->SetDefaultDrawing(false);
  GridShop->SetOptions(GridShop->Options() | goRowSelect);
  layout->addWidget(GridShop, 1);
  // Default drawing is off, so DrawCell has to paint background and text of each cell itself.
  GridShop->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    DrawCell(p, col, row, r);
  };
  GridShop->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    // A click on the header row keeps the current selection.
    if (GridShop->MouseToCell(x, y, col, row) && row >= 1) GridShop->SetRow(row);
    GridShop->InvalidateGrid();
  };
  GridShop->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  // The shop editor draws its staff grid with the staff page's routines.
  GetFormStaffAdmin();
}

void TFormShopAdmin::RefreshPage() {
  TFormCustomChild::RefreshPage();
  FillShopGrid();
}

void TFormShopAdmin::UpdatePage() {
  const bool admin = ShopAdminIsAdmin();
  for (TXvButton* b : {ButtonAdd, ButtonUp, ButtonDown}) b->setEnabled(admin);
  // Editing stays open to everyone, because ButtonEditClick puts the editor into read-only mode
  // for users who are not administrators.
  ButtonEdit->setEnabled(true);
  LabelReadOnly->setVisible(!admin);
}

// Rebuilds the whole grid. The order matters: old cells are wiped, then the header gets its visit
// types, and only then are the shop rows written, since SetShopRow reads those header objects.
void TFormShopAdmin::FillShopGrid() {
  const int visitTypes = VisitTypeList ? VisitTypeList->Count() : 0;
  const int shops = ShopList ? ShopList->Count() : 0;
  // Five fixed columns plus one per visit type, with at least one such column: no visit types give
  // 6 columns, four give 9. Likewise at least one body row remains when there are no shops.
  GridShop->SetColCount(std::max(6, 5 + visitTypes));
  GridShop->SetRowCount(std::max(2, shops + 1));
  for (int r = 0; r < GridShop->RowCount(); ++r)
    for (int c = 0; c < GridShop->ColCount(); ++c) {
      GridShop->SetCells(c, r, QString());
      GridShop->SetObjects(c, r, nullptr);
    }
  const char* headers[] = {"店舗ID", "店舗名", "表示", "電話番号", "種別"};
  for (int c = 0; c < 5; ++c) GridShop->SetCells(c, 0, QString::fromUtf8(headers[c]));
  for (int i = 0; i < visitTypes; ++i) {
    GridShop->SetCells(5 + i, 0, (*VisitTypeList)[i]->GetCaption());
    GridShop->SetObjects(5 + i, 0, (*VisitTypeList)[i]);
  }
  for (int i = 0; i < shops; ++i) SetShopRow(i + 1, (*ShopList)[i]);
  // Auto-sizing comes first and the fixed widths for columns 0 to 4 replace its result; the
  // visit-type columns keep the automatic width.
  AutoSizeGridColumns(GridShop, -1, true, -1, fsBold);
  const int widths[] = {48, 120, 80, 80, 80};
  for (int c = 0; c < 5; ++c) GridShop->SetColWidths(c, widths[c]);
  // The telephone number in its whole.
  GridShop->SetColWidths(3, GridValueWidth(GridShop, QStringLiteral("000-0000-0000"), widths[3]));
  GridShop->InvalidateGrid();
}

void TFormShopAdmin::SetShopRow(int row, TShop* shop) {
  GridShop->SetObjects(0, row, shop);
  GridShop->SetCells(0, row, QString::number(shop->ID()));
  GridShop->SetCells(1, row, shop->GetCaption());
  GridShop->SetCells(2, row, shop->GetEnabled() ? QStringLiteral("表示") : QStringLiteral("非表示"));
  GridShop->SetCells(3, row, shop->Address()->Tel1);
  GridShop->SetCells(4, row, GetShopTypeName(shop->ShopType));
  // The standard type is searched among the types the shop handles, so a PrimaryVisitTypeID
  // outside that list marks no column.
  TVisitType* primary = nullptr;
  for (TVisitType* vt : *shop->VisitTypes())
    if (vt->ID() == shop->PrimaryVisitTypeID) primary = vt;
  // With types 1 and 2 handled and 2 as the standard, the columns of types 1, 2 and 3 show "○",
  // "◎" and nothing. The standard test has to come first, since that type is also a handled one.
  for (int c = 5; c < GridShop->ColCount(); ++c) {
    auto* vt = static_cast<TVisitType*>(GridShop->Objects(c, 0));
    QString mark;
    if (vt && primary && vt->ID() == primary->ID())
      mark = QStringLiteral("◎");
    else if (vt && shop->HasVisitType(vt))
      mark = QStringLiteral("○");
    GridShop->SetCells(c, row, mark);
  }
}

// Returns null for the header and for the blank row of an empty list; callers must check.
TShop* TFormShopAdmin::SelectedShop() const {
  const int row = GridShop->Row();
  if (row < 1 || row >= GridShop->RowCount()) return nullptr;
  return static_cast<TShop*>(GridShop->Objects(0, row));
}

void TFormShopAdmin::DrawCell(QPainter& p, int col, int row, const QRect& r) {
  auto* shop = row >= 1 ? static_cast<TShop*>(GridShop->Objects(0, row)) : nullptr;
  TColor fill = clWhite;
  // The first match wins: the header, then the selected row across its full width, then the tints
  // of the ID and name columns.
  if (row == 0)
    fill = 0xFF9A9A;
  else if (row == GridShop->Row())
    fill = 0x3EBBFF;
  else if (col == 0)
    fill = 0xA5BC7E;
  else if (col == 1)
    fill = 0xBCFCDE;
  p.fillRect(r, ToQColor(fill));
  QFont f = p.font();
  f.setBold(row == 0);
  p.setFont(f);
  p.setPen(ToQColor(shop && !shop->GetEnabled() ? static_cast<TColor>(0x808080) : clBlack));
  const QString text = GridShop->Cells(col, row);
  if (row == 0 || col >= 5)
    p.drawText(r, Qt::AlignCenter, text);
  else if (col == 0)
    p.drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text + u' ');
  else
    p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
}

void TFormShopAdmin::SaveChangedStaff() {
  // ChangedStaff holds the members of the editor's latest run; the next SetShop empties it, so
  // this must be called before the editor is opened again.
  for (TStaff* staff : GetShopEditor()->ChangedStaff()) GetDModuleMaster()->SaveStaff(staff);
}

void TFormShopAdmin::ButtonAddClick() {
  if (!ShopAdminIsAdmin()) return;
  auto shop = TShop::New();
  // An ID below 1 makes the editor treat the shop as new: it hides the ID box and shows "自動取得".
  shop->SetID(-1);
  shop->Company = Company;
  // The new shop starts with the current shop's visit types already checked.
  if (CurrentShop) shop->VisitTypes()->AssignRefs(CurrentShop->VisitTypes());
  TShopEditor* editor = GetShopEditor();
  editor->SetReadOnly(false);
  if (!editor->Execute(shop.get())) return;
  if (GetDModuleMaster()->SaveShop(shop.get()) < 0) return;
  SaveChangedStaff();
  // Ownership passes to ShopList only here, after the editor was confirmed and the save did not
  // return a negative result; until then the unique_ptr holds the shop.
  ShopList->AddItem(shop.release(), false);
  FillShopGrid();
}

void TFormShopAdmin::ButtonEditClick() {
  TShop* shop = SelectedShop();
  if (!shop) return;
  TShopEditor* editor = GetShopEditor();
  editor->SetReadOnly(!ShopAdminIsAdmin());
  if (!editor->Execute(shop)) return;
  GetDModuleMaster()->SaveShop(shop);
  SaveChangedStaff();
  // The editor wrote into the same TShop object, so rewriting its row is enough and the selection
  // stays where it was.
  SetShopRow(GridShop->Row(), shop);
  GridShop->InvalidateGrid();
}

// Moves the selected shop by one row, tag -1 for up and 1 for down. From row 1 upwards the
// neighbour would be row 0, the header, and the move is refused; so is one past the last row.
void TFormShopAdmin::ButtonMoveClick(int tag) {
  if (!ShopAdminIsAdmin()) return;
  const int r = GridShop->Row();
  const int other = r + tag;
  if (r < 1 || r >= GridShop->RowCount() || other <= 0 || other >= GridShop->RowCount()) return;
  auto* a = static_cast<TShop*>(GridShop->Objects(0, r));
  auto* b = static_cast<TShop*>(GridShop->Objects(0, other));
  if (!a || !b) return;
  // The list order and the sort indexes change together: sort indexes 3 and 4 become 4 and 3.
  // Exchanging only the list would change the display now but leave the saved order as it was.
  ShopList->Exchange(ShopList->IndexOf(a), ShopList->IndexOf(b));
  const int sa = a->SortIndex();
  a->SetSortIndex(b->SortIndex());
  b->SetSortIndex(sa);
  GetDModuleMaster()->SaveShopSortIndex(a);
  GetDModuleMaster()->SaveShopSortIndex(b);
  FillShopGrid();
  // The refill works by list position, so the selection is moved along with the shop; repeated
  // clicks keep moving the same one.
  GridShop->SetRow(other);
}

TFormShopAdmin* GetFormShopAdmin() {
  static QPointer<TFormShopAdmin> page;
  // The QPointer clears itself when the page is destroyed, and the next call creates it anew.
  if (!page) page = CreateChildPage<TFormShopAdmin>();
  return page;
}
