/*
 * Lists the staff of one shop whose Status is 0 and lets a user with the akFront role set or
 * change a member's password. RefreshPage, a new choice in ComboShop and a successful save all go
 * through LoadList, which rebuilds the rows from QueryStaff. It keeps the staff ID in the object
 * slot of column 0 and the password mark in that of column 4; ButtonEditClick and DrawCell rely on
 * those slots, not on the cell texts, to tell what a row holds. Checking and saving passwords is
 * left to TDModuleSecure.
 */
#include "master/staff/FormStaffPasswordAdmin.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleSecure.h"
#include "ui/controls/PasswordDlg.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Without an Environment the answer is false, so actions guarded by a role stay closed.
bool StaffPasswordRole(int role) { return Environment && Environment->HasRole(role); }

// Marks a row whose member has a password for the shop (the stored text is never shown).
void* const StaffPasswordSet = reinterpret_cast<void*>(1);

}  // namespace

TFormStaffPasswordAdmin::TFormStaffPasswordAdmin(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormStaffPasswordAdmin"));
  SetCaption(QStringLiteral("スタッフパスワード管理"));
  ButtonEdit = new TXvButton(ToolBar);
  ButtonEdit->setObjectName(QStringLiteral("ButtonEdit"));
  ButtonEdit->SetCaption(QStringLiteral("編集"));
  ButtonEdit->resize(75, 65);
  SetControlHint(ButtonEdit, QStringLiteral("パスワードを設定します"));
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };

  auto* layout = new QVBoxLayout(ClientArea);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("店舗"), ClientArea));
  ComboShop = new QComboBox(ClientArea);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setMaxVisibleItems(100);
  top->addWidget(ComboShop);
  top->addStretch();
  layout->addLayout(top);
  auto* tabs = new QTabWidget(ClientArea);
  auto* sheet = new QWidget;
  tabs->addTab(sheet, QStringLiteral("　スタッフ一覧　"));
  auto* v = new QVBoxLayout(sheet);
  GridStaff = new TStringGrid(sheet);
  GridStaff->setObjectName(QStringLiteral("GridStaff"));
  GridStaff->SetColCount(5);
  GridStaff->SetFixedCols(0);
  GridStaff->SetFixedRows(1);
  // DrawCell paints the cells, header included, so the grid's own painting is off.
  GridStaff->SetDefaultDrawing(false);
  GridStaff->SetOptions(GridStaff->Options() | goRowSelect);
  v->addWidget(GridStaff);
  layout->addWidget(tabs, 1);

  if (ShopList)
    for (TShop* s : *ShopList)
      if (s->GetEnabled()) AddItemObject(ComboShop, s->GetCaption(), s);
  // The first shop is the fallback. The loop below moves the choice to CurrentShop if that shop is
  // enabled and therefore in the list; an empty list gives -1.
  ComboShop->setCurrentIndex(ComboShop->count() ? 0 : -1);
  for (int i = 0; i < ComboShop->count(); ++i)
    if (CurrentShop && ItemObject(ComboShop, i) == CurrentShop) ComboShop->setCurrentIndex(i);
  // Connected only after the choice is made, so filling the combo box does not run the query.
  connect(ComboShop, &QComboBox::currentIndexChanged, this, [this] { LoadList(); });
  GridStaff->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    DrawCell(p, col, row, r);
  };
  GridStaff->OnTopLeftChanged = [this](QObject*) { GridStaff->InvalidateGrid(); };
  GridStaff->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridStaff->MouseToCell(x, y, col, row) && row >= 1) GridStaff->SetRow(row);
    // The whole grid is repainted, so the former row loses its highlight as the new one gains it.
    GridStaff->InvalidateGrid();
  };
  GridStaff->OnDblClick = [this](QObject*) { ButtonEditClick(); };
}

TShop* TFormStaffPasswordAdmin::SelectedShop() const {
  return static_cast<TShop*>(ItemObject(ComboShop, ComboShop->currentIndex()));
}

void TFormStaffPasswordAdmin::RefreshPage() {
  LoadList();
  TFormCustomChild::RefreshPage();
}

// This only greys out the button. ButtonEditClick tests the role again because a double click on
// the grid reaches it without the button.
void TFormStaffPasswordAdmin::UpdatePage() { ButtonEdit->setEnabled(StaffPasswordRole(akFront)); }

void TFormStaffPasswordAdmin::LoadList() {
  TShop* shop = SelectedShop();
  SetTitle(shop ? shop->GetCaption() + QStringLiteral("のスタッフ一覧") : QStringLiteral("スタッフ一覧"));
  // Back to the header and one body row, which is blanked together with its objects. For a shop
  // without staff that row remains, and its null object in column 0 tells ButtonEditClick that it
  // holds no member.
  GridStaff->SetRowCount(2);
  for (int c = 0; c < 5; ++c) {
    GridStaff->SetCells(c, 1, QString());
    GridStaff->SetObjects(c, 1, nullptr);
  }
  const char* titles[] = {"ID", "名前", "店舗", "ランク", "パスワード"};
  const int widths[] = {44, 120, 100, 100, 200};
  for (int c = 0; c < 5; ++c) {
    GridStaff->SetCells(c, 0, QString::fromUtf8(titles[c]));
    GridStaff->SetColWidths(c, widths[c]);
  }
  if (!shop) return;
  TQuery& q = GetDModuleSecure()->QueryStaff;
  q.Close();
  // P.Kind is tested in the join and not in WHERE, so a member without a password row still comes
  // out, with a null PasswordKind. The inner joins leave out a member whose shop or rank has no
  // matching row.
  q.SetSQLText(QStringLiteral(
      "SELECT S.StaffID, S.FamilyName, S.FirstName, H.ShopName, R.Caption AS RankName, P.Kind AS PasswordKind\r\n"
      "FROM \"Staff.db\" S\r\n"
      "INNER JOIN \"Shop.db\" H ON H.ShopID = S.ShopID\r\n"
      "INNER JOIN \"Rank.db\" R ON R.RankID = S.Rank\r\n"
      "LEFT OUTER JOIN \"Staff_PW.db\" P ON P.StaffID = S.StaffID AND P.ShopID = :PWSHOPID AND P.Kind = 0\r\n"
      "WHERE S.ShopID = :SHOPID AND S.Status = 0"));
  q.ParamByName(QStringLiteral("PWSHOPID")).SetAsInteger(shop->ID());
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shop->ID());
  q.Open();
  int row = 1;
  for (; !q.Eof(); q.Next(), ++row) {
    // The grid starts with two rows, so the first member fits; the second, at row 2, raises the
    // count to 3.
    if (row >= GridStaff->RowCount()) GridStaff->SetRowCount(row + 1);
    const int id = q.FieldByName(QStringLiteral("StaffID")).AsInteger();
    const bool set = !q.FieldByName(QStringLiteral("PasswordKind")).IsNull();
    // The pointer carries the ID number itself and must not be dereferenced. An ID of 0 would read
    // as an empty row.
    GridStaff->SetObjects(0, row, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    GridStaff->SetObjects(4, row, set ? StaffPasswordSet : nullptr);
    GridStaff->SetCells(0, row, QString::number(id));
    GridStaff->SetCells(1, row, q.FieldByName(QStringLiteral("FamilyName")).AsString() + u' ' +
                                    q.FieldByName(QStringLiteral("FirstName")).AsString());
    GridStaff->SetCells(2, row, q.FieldByName(QStringLiteral("ShopName")).AsString());
    GridStaff->SetCells(3, row, q.FieldByName(QStringLiteral("RankName")).AsString());
    // The mask has a fixed length, so it tells nothing about the password behind it.
    GridStaff->SetCells(4, row, set ? QStringLiteral("**********") : QString());
  }
  q.Close();
  GridStaff->InvalidateGrid();
}

void TFormStaffPasswordAdmin::ButtonEditClick() {
  if (!StaffPasswordRole(akFront)) return;
  TShop* shop = SelectedShop();
  const int row = GridStaff->Row();
  if (!shop || row < 1 || row >= GridStaff->RowCount() || !GridStaff->Objects(0, row)) return;
  const int staffID = static_cast<int>(reinterpret_cast<intptr_t>(GridStaff->Objects(0, row)));
  TDModuleSecure* secure = GetDModuleSecure();
  if (GridStaff->Objects(4, row) == StaffPasswordSet) {
    // Asks until the password is right. Cancelling either the entry or the retry question ends the
    // whole edit with nothing saved.
    for (;;) {
      QString entry;
      if (!InputPasswordDialog(QStringLiteral("パスワードの確認"), QStringLiteral("現在のパスワードを入力してください"),
                               entry))
        return;
      if (secure->CheckStaffPassword(staffID, shop->ID(), 0, entry, false)) break;
      if (Dialogs().MessageDlg(QStringLiteral("パスワードが異なります"), TMsgDlgType::mtWarning, mbRetry | mbCancel) !=
          mrRetry)
        return;
    }
  } else if (!StaffPasswordRole(akAdmin)) {
    ShowWarning(QStringLiteral("パスワードが設定されていないスタッフの最初のパスワードは、\r\n"
                               "本社プログラムで設定してください"));
    return;
  }
  QString password;
  if (!InputNewPasswordDialog(QStringLiteral("パスワードの設定"), QStringLiteral("新しいパスワードを入力してください"),
                              password))
    return;
  if (!secure->SaveStaffPassword(staffID, shop->ID(), 0, password)) {
    ShowError(QStringLiteral("パスワードを保存できませんでした"));
    return;
  }
  // Reading the list again also sets the mark of a first password, so the next edit of this member
  // asks for the current one.
  LoadList();
}

// The order of the tests decides the colour: header, then selected row, then the ID and name
// columns. The selected row is highlighted only if it holds a member, so a blank row keeps its
// column colours.
void TFormStaffPasswordAdmin::DrawCell(QPainter& p, int col, int row, const QRect& r) {
  TColor fill = clWhite;
  if (row == 0)
    fill = 0xFF9A9A;
  else if (row == GridStaff->Row() && GridStaff->Objects(0, row))
    fill = 0x3EBBFF;
  else if (col == 0)
    fill = 0xA5BC7E;
  else if (col == 1)
    fill = 0xBCFCDE;
  p.fillRect(r, ToQColor(fill));
  QFont f = p.font();
  f.setBold(row == 0);
  p.setFont(f);
  p.setPen(Qt::black);
  const QString s = GridStaff->Cells(col, row);
  if (row == 0)
    p.drawText(r, Qt::AlignCenter, s);
  else if (col == 0)
    p.drawText(r.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, s);
  else
    p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + s);
}

// The QPointer turns null when the page is destroyed, so the next call creates a new page instead
// of returning a dangling pointer.
TFormStaffPasswordAdmin* GetFormStaffPasswordAdmin() {
  static QPointer<TFormStaffPasswordAdmin> page;
  if (!page) page = CreateChildPage<TFormStaffPasswordAdmin>();
  return page;
}
