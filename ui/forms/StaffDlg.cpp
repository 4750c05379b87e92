/*
 * Lists the active staff of the shop chosen in a combo box and records which of them the user
 * clicks. FillStaffGrid stores each TStaff pointer in column 0 of its row, and RowStaff reads it
 * back for clicking, drawing and the mouse cursor. The choice lives in SelectedStaff and
 * FSelectedStaffs, apart from the grid's current row, and GridStaffDrawCell colours the rows from
 * it. Each show refills the grid and clears the choice, so callers read the result after Execute
 * and before the next show.
 */
#include "ui/forms/StaffDlg.h"

#include "ui/controls/VesmarDialogs.h"
#include "ui/forms/FormUtility.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

TStaffDlg* GStaffDlg = nullptr;

constexpr int GridTop = 76;
constexpr int GridBottomGap = 33 + 8;

}  // namespace

TStaffDlg::TStaffDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("StaffDlg"));
  setWindowTitle(QStringLiteral("スタッフ一覧"));

  Label1 = new QLabel(QStringLiteral("店舗名"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(16, 52);
  Label1->adjustSize();

  ComboShop = new QComboBox(this);
  ComboShop->setObjectName(QStringLiteral("ComboShop"));
  ComboShop->setEditable(false);
  ComboShop->setGeometry(64, 48, 200, 21);

  GridStaff = new TStringGrid(this);
  GridStaff->setObjectName(QStringLiteral("GridStaff"));
  GridStaff->SetOptions(GridStaff->Options() | goRowSelect);
  // With default drawing off, GridStaffDrawCell has to paint background and text of every cell.
  GridStaff->SetDefaultDrawing(false);
  GridStaff->SetDefaultRowHeight(18);
  GridStaff->SetColCount(3);
  GridStaff->SetRowCount(2);
  GridStaff->SetFixedCols(0);
  GridStaff->SetFixedRows(1);
  GridStaff->SetColWidths(0, 64);
  GridStaff->SetColWidths(1, 160);
  GridStaff->SetColWidths(2, 200);
  // Needed for move events without a pressed button, which switch the cursor over the rows.
  GridStaff->viewport()->setMouseTracking(true);
  GridStaff->viewport()->installEventFilter(this);

  FSelectedStaffs = std::make_unique<TStaffList>(false);

  connect(ComboShop, &QComboBox::currentIndexChanged, this, [this](int) { ComboShopChange(); });
  GridStaff->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                 TGridDrawState state) { GridStaffDrawCell(canvas, col, row, rect, state); };
  // A move of the current row is a click; a click on the row already current is one too.
  GridStaff->OnClick = [this](QObject*) {
    // Tells OnMouseDown that GridStaffClick has already run. In multi-select mode a second run for
    // the same press would undo the toggle.
    FClicked = true;
    GridStaffClick();
  };
  GridStaff->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    const bool clicked = FClicked;
    FClicked = false;
    int col = -1, row = -1;
    // The header is excluded, and so is any row other than the current one.
    if (!clicked && button == Qt::LeftButton && GridStaff->MouseToCell(x, y, col, row) &&
        row >= GridStaff->FixedRows() && row == GridStaff->Row())
      GridStaffClick();
  };
  resizeEvent(nullptr);
}

TStaffDlg::~TStaffDlg() {
  if (GStaffDlg == this) GStaffDlg = nullptr;
}

void TStaffDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("一覧のスタッフから選択してください。"));
  TStringList shops;
  if (ShopList)
    ShopList->FillStrings(&shops, QStringLiteral("全店舗"), true);
  else
    shops.Add(QStringLiteral("全店舗"));
  {
    // Filling the combo box changes its current index, which would otherwise start FillStaffGrid
    // through the connected signal.
    const QSignalBlocker block(ComboShop);
    AssignItems(ComboShop, shops);
  }
  ComboShop->setMaxVisibleItems(ComboDropDownCount);
  GridStaff->SetCells(0, 0, QStringLiteral("ID"));
  GridStaff->SetCells(1, 0, QStringLiteral("名前"));
  GridStaff->SetCells(2, 0, QStringLiteral("技術ランク"));
  // Set when the form is created, not at each show, so a caller's later setting stays until it is
  // changed.
  MultiSelect = false;
  // Entry 0 stands for all shops, so a shop at index 2 of ShopList is entry 3. With no current
  // shop, or one that is not found, -1 + 1 selects entry 0.
  ComboShop->setCurrentIndex((ShopList && CurrentShop ? ShopList->IndexOf(CurrentShop) : -1) + 1);
}

// Fills the grid anew because staff may have changed since the last show. A choice set by the
// caller before Execute is cleared here and has no effect.
void TStaffDlg::FormShow() {
  TCustomSmallDlg::FormShow();
  FillStaffGrid();
  FSelectedStaffs->Clear();
  SelectedStaff = nullptr;
}

bool TStaffDlg::Execute() { return ShowModal() == mrOk; }

// Changes only the rows shown: a member chosen under another shop stays chosen though no longer
// listed.
void TStaffDlg::ComboShopChange() { FillStaffGrid(); }

// Only column 0 carries the object. Rows emptied by FillStaffGrid hold null there, so callers must
// test the result.
TStaff* TStaffDlg::RowStaff(int row) const {
  if (row < GridStaff->FixedRows() || row >= GridStaff->RowCount()) return nullptr;
  return static_cast<TStaff*>(GridStaff->Objects(0, row));
}

void TStaffDlg::FillStaffGrid() {
  // Old texts and pointers are wiped first, because the one data row that remains for an empty
  // shop would otherwise still show and return a former member.
  for (int row = 1; row < GridStaff->RowCount(); ++row)
    for (int col = 0; col < GridStaff->ColCount(); ++col) {
      GridStaff->SetCells(col, row, QString());
      GridStaff->SetObjects(col, row, nullptr);
    }
  const TStaffList* members = nullptr;
  // Entry 0 has no shop to look up and takes AllStaffList; the others carry their TShop as the
  // entry's object.
  if (ComboShop->currentIndex() == 0)
    members = AllStaffList;
  else if (auto* shop = static_cast<TShop*>(ItemObject(ComboShop, ComboShop->currentIndex())))
    members = shop->StaffList();
  // Collected before the grid is filled, since the row count depends on how many members are
  // active.
  std::vector<TStaff*> shown;
  if (members)
    for (TStaff* staff : *members)
      if (staff->Active) shown.push_back(staff);
  // One header row plus the members, but at least 2: five members give 6 rows, none gives 2 with
  // an empty data row below the fixed header.
  GridStaff->SetRowCount(std::max<int>(static_cast<int>(shown.size()) + 1, 2));
  GridStaff->SetFixedRows(1);
  for (size_t i = 0; i < shown.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    TStaff* staff = shown[i];
    GridStaff->SetCells(0, row, QString::number(staff->ID()));
    GridStaff->SetCells(1, row, staff->GetFullName());
    GridStaff->SetCells(2, row, staff->Rank ? staff->Rank->GetCaption() : QStringLiteral("-"));
    GridStaff->SetObjects(0, row, staff);
  }
  GridStaff->InvalidateGrid();
}

// Single mode replaces the choice. Multi-select mode toggles the member and keeps SelectedStaff
// pointing into the list: after choosing A and then B it is B, and after taking B out it falls
// back to A, or to null once the list is empty.
void TStaffDlg::GridStaffClick() {
  TStaff* staff = RowStaff(GridStaff->Row());
  if (!staff) return;
  if (!MultiSelect) {
    SelectedStaff = staff;
  } else if (FSelectedStaffs->IndexOf(staff) >= 0) {
    FSelectedStaffs->Remove(staff);
    SelectedStaff = FSelectedStaffs->Count() > 0 ? FSelectedStaffs->GetItem(0) : nullptr;
  } else {
    FSelectedStaffs->Add(staff);
    SelectedStaff = staff;
  }
  GridStaff->InvalidateGrid();
}

// The header and the ID column have fixed colours and return early, so the highlight of a chosen
// member appears only in the name and rank columns.
void TStaffDlg::GridStaffDrawCell(QPainter& canvas, int aCol, int aRow, const QRect& rect, TGridDrawState) {
  QFont font = GridStaff->font();
  const QString text = GridStaff->Cells(aCol, aRow);
  if (aRow == 0) {
    canvas.fillRect(rect, ToQColor(0xFF5753));
    font.setBold(true);
    canvas.setFont(font);
    canvas.setPen(ToQColor(clBlack));
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  canvas.setPen(ToQColor(clBlack));
  if (aCol == 0) {
    canvas.fillRect(rect, ToQColor(0xFFD0D0));
    font.setBold(true);
    canvas.setFont(font);
    canvas.drawText(rect.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
    return;
  }
  TStaff* staff = RowStaff(aRow);
  // The first test serves single mode, where FSelectedStaffs is not filled. The null check keeps
  // the empty row white when SelectedStaff is null too.
  const bool chosen = staff && (staff == SelectedStaff || FSelectedStaffs->IndexOf(staff) >= 0);
  canvas.fillRect(rect, ToQColor(chosen ? 0x3EBBFF : clWhite));
  canvas.setFont(font);
  canvas.drawText(rect.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// The hand cursor appears only over rows that hold a member, which are the rows a click can
// choose.
void TStaffDlg::GridStaffMouseMove(int x, int y) {
  int col = -1, row = -1;
  if (GridStaff->MouseToCell(x, y, col, row) && RowStaff(row))
    GridStaff->viewport()->setCursor(Qt::PointingHandCursor);
  else
    GridStaff->viewport()->unsetCursor();
}

bool TStaffDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GridStaff->viewport() && event->type() == QEvent::MouseMove) {
    const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
    GridStaffMouseMove(p.x(), p.y());
  }
  // The move is only observed, not consumed, so the grid still handles it.
  return TCustomSmallDlg::eventFilter(watched, event);
}

// A null event, as from the constructor, means layout only. At a height of 400 the grid is 400 -
// 76 - 41 = 283 pixels high.
void TStaffDlg::resizeEvent(QResizeEvent* event) {
  if (event) TCustomSmallDlg::resizeEvent(event);
  if (GridStaff) GridStaff->setGeometry(8, GridTop, width() - 16, height() - GridTop - GridBottomGap);
}

TStaffDlg* StaffDlg() {
  if (!GStaffDlg) {
    GStaffDlg = TCustomSmallDlg::Create<TStaffDlg>();
    // Registers the clean-up once for the whole run, even if the dialog is destroyed and made
    // again.
    static bool registered = false;
    if (!registered) {
      qAddPostRoutine(FreeStaffDlg);
      registered = true;
    }
  }
  return GStaffDlg;
}

// The destructor sets GStaffDlg back to null, so StaffDlg() cannot return the deleted dialog.
void FreeStaffDlg() { delete GStaffDlg; }
