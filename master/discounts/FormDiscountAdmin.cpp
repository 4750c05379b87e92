/*
 * Lists the discounts of the global DiscountList in a hand-drawn grid and lets the user add, edit,
 * delete and restore them. Column 0 of each filled row carries the pointer to its discount, and
 * the selection, the text colour and the button handlers all find the discount through it. Each
 * handler asks the user, writes through the master data module and then refills the grid; when the
 * write fails, the objects in memory are left as they were before. Adding and editing need the
 * editor function installed from outside, which is shared by the whole program.
 */
#include "master/discounts/FormDiscountAdmin.h"

#include "core/model/VesmarDiscounts.h"
#include "master/VesmarMasterDm.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace {

std::function<bool(TVesmarDiscount*)>& DiscountAdminEditor() {
  static std::function<bool(TVesmarDiscount*)> editor;
  return editor;
}

TXvButton* DiscountAdminButton(TFormCustomChild* page, const char* name, const QString& caption,
                               const QString& hint, int helpContext) {
  auto* b = new TXvButton(page->ToolBar);
  b->setObjectName(QString::fromLatin1(name));
  b->SetCaption(caption);
  b->resize(75, 65);
  SetControlHint(b, hint);
  SetHelpContext(b, helpContext);
  return b;
}

void DiscountAdminSaveFailed() {
  ShowError(QStringLiteral("値引項目を保存できませんでした。しばらくしてからもう一度行ってください。"));
}

}  // namespace

// An open page isn't told about the new editor: its buttons follow at the next UpdatePage. Passing
// an empty function takes the editor away again.
void SetDiscountEditor(std::function<bool(TVesmarDiscount*)> editor) {
  DiscountAdminEditor() = std::move(editor);
}

bool HasDiscountEditor() { return static_cast<bool>(DiscountAdminEditor()); }

TFormDiscountAdmin::TFormDiscountAdmin(QWidget* parent) : TFormCustomChild(parent) {
  setObjectName(QStringLiteral("FormDiscountAdmin"));
  SetCaption(QStringLiteral("値引登録管理"));
  ButtonAdd = DiscountAdminButton(this, "ButtonAdd", QStringLiteral("追加"),
                                  QStringLiteral("技術メニューを新しく追加します"), 1);
  ButtonEdit = DiscountAdminButton(this, "ButtonEdit", QStringLiteral("編集"),
                                   QStringLiteral("選択した技術の詳細情報を表示します"), 2);
  ButtonDelete = DiscountAdminButton(this, "ButtonDelete", QStringLiteral("削除"),
                                     QStringLiteral("選択した技術を削除します"), 3);
  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDelete->OnClick = [this](QObject*) { ButtonDeleteClick(); };
  auto* layout = new QVBoxLayout(ClientArea);
  layout->addWidget(new QLabel(QStringLiteral("　値引項目一覧　"), ClientArea));
  CBoxShowDeleted = new QCheckBox(QStringLiteral("削除済みも表示"), ClientArea);
  CBoxShowDeleted->setObjectName(QStringLiteral("CBoxShowDeleted"));
  layout->addWidget(CBoxShowDeleted);
  GridDiscount = new TStringGrid(ClientArea);
  GridDiscount->setObjectName(QStringLiteral("GridDiscount"));
  layout->addWidget(GridDiscount, 1);
  connect(CBoxShowDeleted, &QCheckBox::toggled, this, [this] { FillGrid(); });
  // The grid's own drawing is off, so DrawCell has to paint background and text of every cell.
  GridDiscount->SetDefaultDrawing(false);
  GridDiscount->SetOptions(GridDiscount->Options() | goRowSelect);
  GridDiscount->OnDrawCell = [this](QObject*, QPainter& p, int col, int row, const QRect& r, TGridDrawState) {
    DrawCell(p, col, row, r);
  };
  GridDiscount->OnTopLeftChanged = [this](QObject*) { GridDiscount->InvalidateGrid(); };
  // Row 0 holds the headers, so a press there leaves the selection alone.
  GridDiscount->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridDiscount->MouseToCell(x, y, col, row) && row >= 1) SelectRow(row);
  };
  GridDiscount->OnDblClick = [this](QObject*) { ButtonEditClick(); };
}

void TFormDiscountAdmin::RefreshPage() {
  TFormCustomChild::RefreshPage();
  FillGrid();
}

// Deleting and restoring only flip a flag and need no editor, so ButtonDelete is left out here.
void TFormDiscountAdmin::UpdatePage() {
  const bool editor = static_cast<bool>(DiscountAdminEditor());
  ButtonAdd->setEnabled(editor);
  ButtonEdit->setEnabled(editor);
}

void TFormDiscountAdmin::FillGrid() {
  GridDiscount->SetColCount(4);
  GridDiscount->SetFixedCols(1);
  GridDiscount->SetFixedRows(1);
  // Old texts and pointers go first. A row that ends up without a discount then reads as empty
  // instead of pointing at one from the previous fill.
  for (int r = 0; r < GridDiscount->RowCount(); ++r)
    for (int c = 0; c < 4; ++c) {
      GridDiscount->SetCells(c, r, QString());
      GridDiscount->SetObjects(c, r, nullptr);
    }
  const QString headers[4] = {QStringLiteral("ID"), QStringLiteral("名称"), QStringLiteral("値引率"),
                              QStringLiteral("対象")};
  for (int c = 0; c < 4; ++c) GridDiscount->SetCells(c, 0, headers[c]);
  GridDiscount->SetColWidths(0, 48);
  GridDiscount->SetColWidths(1, 120);
  GridDiscount->SetColWidths(2, 80);
  // The first three columns take 248 pixels. The last gets the grid's width less 280, but at least
  // 40: a width of 600 gives 320, a width of 300 would give 20 and is raised to 40.
  GridDiscount->SetColWidths(3, std::max(40, GridDiscount->width() - 280));
  int row = 0;
  const bool showDeleted = CBoxShowDeleted->isChecked();
  if (DiscountList)
    for (TVesmarDiscount* d : *DiscountList) {
      if (!d->GetEnabled() && !showDeleted) continue;
      ++row;
      // The header row counts too, so three discounts need four rows. The minimum of two keeps one
      // body row below the fixed header when nothing is listed; that row holds a null pointer.
      GridDiscount->SetRowCount(std::max(2, row + 1));
      FillRow(row, d);
    }
  GridDiscount->SetRowCount(std::max(2, row + 1));
  GridDiscount->InvalidateGrid();
}

void TFormDiscountAdmin::FillRow(int row, TVesmarDiscount* d) {
  GridDiscount->SetObjects(0, row, d);
  GridDiscount->SetCells(0, row, QString::number(d->ID()));
  GridDiscount->SetCells(1, row, d->GetCaption());
  GridDiscount->SetCells(2, row, QString::number(d->DiscountRate) + QStringLiteral("％"));
  GridDiscount->SetCells(3, row, d->GetDescription());
}

// Gives null for the header row and for the blank row of an empty list, so callers must test the
// result.
TVesmarDiscount* TFormDiscountAdmin::CurrentDiscount() const {
  const int r = GridDiscount->Row();
  if (r < 1 || r >= GridDiscount->RowCount()) return nullptr;
  return static_cast<TVesmarDiscount*>(GridDiscount->Objects(0, r));
}

void TFormDiscountAdmin::SelectRow(int row) {
  if (row < 1 || row >= GridDiscount->RowCount()) return;
  GridDiscount->SetRow(row);
  // The button flips the enabled flag, so its caption is set to what a click would do to the
  // chosen discount. A blank row leaves the caption unchanged.
  if (const TVesmarDiscount* d = CurrentDiscount())
    ButtonDelete->SetCaption(d->GetEnabled() ? QStringLiteral("削除") : QStringLiteral("復元"));
  GridDiscount->InvalidateGrid();
}

// A row without a discount counts as normal and gets black; a disabled discount is shown in grey.
TColor TFormDiscountAdmin::CellTextColor(int row) const {
  const auto* d = static_cast<const TVesmarDiscount*>(GridDiscount->Objects(0, row));
  return d && !d->GetEnabled() ? static_cast<TColor>(0x808080) : clBlack;
}

void TFormDiscountAdmin::DrawCell(QPainter& p, int col, int row, const QRect& r) {
  const QString text = GridDiscount->Cells(col, row);
  if (row == 0) {
    p.fillRect(r, ToQColor(clGridHeader));
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter, text);
    return;
  }
  const bool current = row == GridDiscount->Row();
  // The current row's colour wins over the tint of the ID column.
  p.fillRect(r, ToQColor(current ? clGridCurrentRow : (col == 0 ? static_cast<TColor>(0xFFD0D0) : clWhite)));
  p.setPen(ToQColor(CellTextColor(row)));
  // The ID and the rate are right-aligned, the two text columns left-aligned.
  if (col == 0 || col == 2)
    p.drawText(r.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text + u' ');
  else
    p.drawText(r.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, u' ' + text);
}

void TFormDiscountAdmin::ButtonAddClick() {
  if (!DiscountAdminEditor()) return;
  // The new discount belongs to the unique_ptr until it is saved, so a cancelled editor or a
  // failed save destroys it and the list never sees it. Only after the save does release hand it
  // to DiscountList.
  auto d = TVesmarDiscount::NewWithID(0, QStringLiteral("新しい値引項目"));
  if (!DiscountAdminEditor()(d.get())) return;
  if (GetDModuleMaster()->SaveDiscount(d.get()) < 0) {
    DiscountAdminSaveFailed();
    return;
  }
  DiscountList->AddItem(d.release(), false);
  FillGrid();
}

void TFormDiscountAdmin::ButtonEditClick() {
  TVesmarDiscount* d = CurrentDiscount();
  // A double click on the grid also comes here, past the disabled button, so the editor is tested
  // again.
  if (!d || !DiscountAdminEditor()) return;
  // The editor works on the listed object itself. The copy is taken beforehand so that a failed
  // save can put the old values back; otherwise the list would differ from the table.
  auto before = TVesmarDiscount::New();
  before->Assign(d);
  if (!DiscountAdminEditor()(d)) return;
  if (GetDModuleMaster()->SaveDiscount(d) < 0) {
    d->Assign(before.get());
    DiscountAdminSaveFailed();
  }
  FillGrid();
}

void TFormDiscountAdmin::ButtonDeleteClick() {
  TVesmarDiscount* d = CurrentDiscount();
  if (!d) return;
  const QString text = QStringLiteral("「") + d->GetCaption() + QStringLiteral("」を") +
                       ButtonDelete->Caption() + QStringLiteral("します。") + QStringLiteral("\r\n") +
                       QStringLiteral("よろしいですか？");
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  // One flip serves both deleting and restoring, and a second flip undoes it when the save fails.
  // With the check box off, the refill then drops a discount that was just disabled; with it on,
  // the row stays in grey.
  d->SetEnabled(!d->GetEnabled());
  if (GetDModuleMaster()->SaveDiscount(d) < 0) {
    d->SetEnabled(!d->GetEnabled());
    DiscountAdminSaveFailed();
  }
  FillGrid();
}

TFormDiscountAdmin* GetFormDiscountAdmin() {
  // The QPointer turns null when the page is destroyed, so the next call builds a new page instead
  // of returning a dangling pointer.
  static QPointer<TFormDiscountAdmin> page;
  if (!page) page = CreateChildPage<TFormDiscountAdmin>();
  return page;
}
