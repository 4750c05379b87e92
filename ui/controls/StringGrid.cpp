/*
 * A grid of cells with fixed leading rows and columns, scrolling by whole cells, a current cell
 * and an in-place editor; TStringGrid adds stored texts and object pointers. Keys and clicks end
 * in FocusCell and MoveColRow, which ask SelectCell for leave, move the current cell, scroll it
 * into view and reload the editor. Text typed in the editor goes through SetEditText to the cell,
 * and UpdateContents brings it the other way. CellRect gives the one geometry that the editor's
 * place and the painting share. Changes of size or position have to refresh the scroll bars, the
 * editor's place and the picture together.
 */
#include "ui/controls/StringGrid.h"

#include "platform/rtl/SysUtils.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

// ---- TInplaceEdit --------------------------------------------------------------------

TInplaceEdit::TInplaceEdit(TCustomGrid* grid) : QLineEdit(grid->viewport()), FGrid(grid) {
  // The editor is a child of the viewport, so a CellRect can be used as its geometry unchanged. It
  // stays hidden until ShowEditor has filled and placed it.
  setFrame(false);
  hide();
  connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

// setText emits textChanged; FUpdating keeps TextChanged from writing the text just loaded back to
// the cell as if the user had typed it.
void TInplaceEdit::UpdateContents() {
  FUpdating = true;
  setText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
  setReadOnly(!FGrid->CanEditModify());
  FUpdating = false;
}

void TInplaceEdit::SetEditText(const QString& value) {
  setText(value);  // textChanged writes it to the cell
}

void TInplaceEdit::TextChanged() {
  // Changes made while loading or while the editor is hidden are not the user's typing and do not
  // reach the cell.
  if (FUpdating || isHidden()) return;
  FGrid->SetEditText(FGrid->Col(), FGrid->Row(), EditText());
}

// Keys that move between rows or end the editing go to the grid. Left and Right go there just when
// the cursor stands at that end of the text with nothing selected, so within the text they still
// move the cursor. ShowEditor selects the whole text, so the first arrow press drops that
// selection and stays in the cell.
void TInplaceEdit::keyPressEvent(QKeyEvent* e) {
  const bool noSelection = !hasSelectedText();
  switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      FGrid->EditorKey(e);
      return;
    case Qt::Key_Left:
      if (noSelection && cursorPosition() == 0) return FGrid->EditorKey(e);
      break;
    case Qt::Key_Right:
      if (noSelection && cursorPosition() == text().size()) return FGrid->EditorKey(e);
      break;
    default:
      break;
  }
  QLineEdit::keyPressEvent(e);
}

void TInplaceEdit::focusOutEvent(QFocusEvent* e) { QLineEdit::focusOutEvent(e); }

// ---- TCustomGrid ---------------------------------------------------------------------

TCustomGrid::TCustomGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::Box);
  setLineWidth(1);
  viewport()->setAutoFillBackground(false);
  // -2 marks a size that follows the grid's default; ColWidths and RowHeights translate it on
  // reading.
  FColWidths.assign(FColCount, -2);
  FRowHeights.assign(FRowCount, -2);
  SetScrollBars(ssBoth);
}

TCustomGrid::~TCustomGrid() = default;

// An index out of range reads as width 0, whereas SetColWidths raises an error for it.
int TCustomGrid::ColWidths(int col) const {
  if (col < 0 || col >= FColCount) return 0;
  const int w = FColWidths[col];
  return w == -2 ? FDefaultColWidth : w;
}

int TCustomGrid::RowHeights(int row) const {
  if (row < 0 || row >= FRowCount) return 0;
  const int h = FRowHeights[row];
  return h == -2 ? FDefaultRowHeight : h;
}

void TCustomGrid::SetColWidths(int col, int width) {
  if (col < 0 || col >= FColCount) RaiseListIndexError(col);
  FColWidths[col] = width;
  UpdateScrollBars();
  UpdateEditorPlace();
  InvalidateGrid();
}

// What the view has left for this column beside the other visible ones and their lines, scrolled
// away or not. In a view of 400 with columns of 100 and 80 and a line of 1 it is 400 - 101 - 81 -
// 1 = 217. The result can be negative.
int TCustomGrid::RoomForCol(int col) const {
  int used = 0;
  for (int c = 0; c < FColCount; ++c)
    if (c != col && CellVisibleWidth(c)) used += ColWidths(c) + FGridLineWidth;
  return viewport()->width() - used - FGridLineWidth;
}

void TCustomGrid::FitColToView(int col, int minWidth, bool grow) {
  if (col < 0 || col >= FColCount) return;
  const int room = RoomForCol(col);
  // Too little room leaves the column as it is. Without grow the column may just shrink: with room
  // for 217, a width of 300 becomes 217 and a width of 150 stays.
  if (room < minWidth || (!grow && room > ColWidths(col))) return;
  SetColWidths(col, room);
}

void TCustomGrid::SetRowHeights(int row, int height) {
  if (row < 0 || row >= FRowCount) RaiseListIndexError(row);
  FRowHeights[row] = height;
  UpdateScrollBars();
  UpdateEditorPlace();
  InvalidateGrid();
}

// The grid never has fewer than one column and one row, which the clamps below and the scroll
// limits rely on. Sizes already set are kept for the cells that remain, and new ones follow the
// default.
void TCustomGrid::ChangeSize(int newCols, int newRows) {
  newCols = std::max(newCols, 1);
  newRows = std::max(newRows, 1);
  const int oldCols = FColCount;
  const int oldRows = FRowCount;
  if (oldCols == newCols && oldRows == newRows) return;
  FColCount = newCols;
  FRowCount = newRows;
  FColWidths.resize(newCols, -2);
  FRowHeights.resize(newRows, -2);
  // The fixed counts are cut first, so that at least one column and row can still scroll. That
  // keeps the lower bound of each clamp below no higher than its upper bound.
  FFixedCols = std::min(FFixedCols, newCols - 1 < 0 ? 0 : newCols - 1);
  FFixedRows = std::min(FFixedRows, newRows - 1 < 0 ? 0 : newRows - 1);
  FCol = std::clamp(FCol, FFixedCols, newCols - 1);
  FRow = std::clamp(FRow, FFixedRows, newRows - 1);
  FTopRow = std::clamp(FTopRow, FFixedRows, newRows - 1);
  FLeftCol = std::clamp(FLeftCol, FFixedCols, newCols - 1);
  // Called when the new counts are already in place, because TStringGrid sizes its storage by
  // them, and before the editor or the painting can ask for a cell.
  SizeChanged(oldCols, oldRows);
  UpdateScrollBars();
  UpdateEditorPlace();
  InvalidateGrid();
}

void TCustomGrid::SizeChanged(int, int) {}

void TCustomGrid::SetColCount(int value) { ChangeSize(value, FRowCount); }
void TCustomGrid::SetRowCount(int value) { ChangeSize(FColCount, value); }

void TCustomGrid::SetFixedCols(int value) {
  // One column always stays outside the fixed ones. The view goes back to the first of these,
  // since the old left column may now be a fixed one.
  FFixedCols = std::clamp(value, 0, FColCount - 1);
  FCol = std::max(FCol, FFixedCols);
  FLeftCol = FFixedCols;
  UpdateScrollBars();
  InvalidateGrid();
}

void TCustomGrid::SetFixedRows(int value) {
  FFixedRows = std::clamp(value, 0, FRowCount - 1);
  FRow = std::max(FRow, FFixedRows);
  FTopRow = FFixedRows;
  UpdateScrollBars();
  InvalidateGrid();
}

void TCustomGrid::SetDefaultColWidth(int value) {
  FDefaultColWidth = value;
  // A new default also discards the widths set for single columns.
  std::fill(FColWidths.begin(), FColWidths.end(), -2);
  UpdateScrollBars();
  UpdateEditorPlace();
  InvalidateGrid();
}

void TCustomGrid::SetDefaultRowHeight(int value) {
  FDefaultRowHeight = value;
  std::fill(FRowHeights.begin(), FRowHeights.end(), -2);
  UpdateScrollBars();
  UpdateEditorPlace();
  InvalidateGrid();
}

void TCustomGrid::SetGridLineWidth(int value) {
  FGridLineWidth = std::max(0, value);
  UpdateScrollBars();
  InvalidateGrid();
}

void TCustomGrid::SetOptions(TGridOptions value) {
  FOptions = value;
  // Hiding comes first, so that an open edit is finished before editing is off. ShowEditor tests
  // the options itself, so the always-shown flag has no effect without goEditing.
  if (!(value & goEditing)) HideEditor();
  if (value & goAlwaysShowEditor) ShowEditor();
  InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle value) {
  FScrollBars = value;
  setHorizontalScrollBarPolicy(value == ssHorizontal || value == ssBoth ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(value == ssVertical || value == ssBoth ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
  UpdateScrollBars();
}

void TCustomGrid::SetColor(TColor value) {
  FColor = value;
  InvalidateGrid();
}

void TCustomGrid::SetFixedColor(TColor value) {
  FFixedColor = value;
  InvalidateGrid();
}

void TCustomGrid::SetBorderStyleSingle(bool value) { setFrameShape(value ? QFrame::Box : QFrame::NoFrame); }

// ---- geometry ------------------------------------------------------------------------

QRect TCustomGrid::CellRect(int col, int row) const {
  // A cell that does not exist, is scrolled away, has no size or starts past the view gives an
  // empty rectangle, and callers test for that. A cell cut by the edge gives its full one.
  if (col < 0 || col >= FColCount || row < 0 || row >= FRowCount) return {};
  if (col >= FFixedCols && col < FLeftCol) return {};
  if (row >= FFixedRows && row < FTopRow) return {};
  // The walk from the first scrolled column or row stops once it leaves the view: a cell
  // below or right of the view has no rectangle, whatever its distance.
  const int viewWidth = viewport()->width(), viewHeight = viewport()->height();
  // The fixed columns come first, then those from FLeftCol on. With widths of 64, a line of 1, one
  // fixed column and FLeftCol at 3, column 4 starts at 65 + 65 = 130.
  int x = 0;
  for (int c = 0; c < FFixedCols && c < col; ++c)
    if (CellVisibleWidth(c)) x += ColWidths(c) + FGridLineWidth;
  if (col >= FFixedCols)
    for (int c = FLeftCol; c < col && x < viewWidth; ++c)
      if (CellVisibleWidth(c)) x += ColWidths(c) + FGridLineWidth;
  int y = 0;
  for (int r = 0; r < FFixedRows && r < row; ++r)
    if (RowHeights(r) > 0) y += RowHeights(r) + FGridLineWidth;
  if (row >= FFixedRows)
    for (int r = FTopRow; r < row && y < viewHeight; ++r)
      if (RowHeights(r) > 0) y += RowHeights(r) + FGridLineWidth;
  const int w = ColWidths(col);
  const int h = RowHeights(row);
  if (w <= 0 || h <= 0) return {};
  const QRect r(x, y, w, h);
  if (x >= viewWidth || y >= viewHeight) return {};
  return r;
}

// One scan serves both axes, passing the fixed cells first and then those from the first scrolled
// one. The line after a cell belongs to that cell: with widths of 64 and a line of 1, position 64
// is still the first column and 65 the second.
bool TCustomGrid::MouseToCell(int x, int y, int& col, int& row) const {
  col = -1;
  row = -1;
  auto scan = [&](int pos, int count, int fixed, int first, auto size, int& out) {
    int p = 0;
    auto step = [&](int i) {
      const int s = size(i);
      // A column or row without size takes no room and cannot be hit.
      if (s <= 0) return false;
      if (pos >= p && pos < p + s + FGridLineWidth) {
        out = i;
        return true;
      }
      p += s + FGridLineWidth;
      return false;
    };
    for (int i = 0; i < fixed && i < count; ++i)
      if (step(i)) return;
    for (int i = first; i < count; ++i)
      if (step(i)) return;
  };
  scan(
      x, FColCount, FFixedCols, FLeftCol, [this](int c) { return ColWidths(c); }, col);
  scan(
      y, FRowCount, FFixedRows, FTopRow, [this](int r) { return RowHeights(r); }, row);
  // A hit on one axis alone is no cell, so both results go back to -1.
  if (col < 0 || row < 0) {
    col = row = -1;
    return false;
  }
  return true;
}

// Counts the scrolled rows that fit whole; the line under the last one may fall outside. Rows of
// 24 with a line of 1 in a view of 99 give four, since 100 is within 99 + 1.
int TCustomGrid::VisibleRowCount() const {
  int h = 0;
  for (int r = 0; r < FFixedRows; ++r) h += std::max(0, RowHeights(r)) + FGridLineWidth;
  int n = 0;
  for (int r = FTopRow; r < FRowCount; ++r) {
    h += std::max(0, RowHeights(r)) + FGridLineWidth;
    if (h > viewport()->height() + FGridLineWidth) break;
    ++n;
  }
  return n;
}

int TCustomGrid::VisibleColCount() const {
  int w = 0;
  for (int c = 0; c < FFixedCols; ++c) w += std::max(0, ColWidths(c)) + FGridLineWidth;
  int n = 0;
  for (int c = FLeftCol; c < FColCount; ++c) {
    w += std::max(0, ColWidths(c)) + FGridLineWidth;
    if (w > viewport()->width() + FGridLineWidth) break;
    ++n;
  }
  return n;
}

// Walks up from the last row while another one still fits, which gives the top row that shows the
// end of the grid without a gap. Ten rows of 25, lines included, in 100 pixels give row 6. The
// last row is taken even if it does not fit by itself.
int TCustomGrid::MaxTopRow() const {
  int avail = viewport()->height();
  for (int r = 0; r < FFixedRows; ++r) avail -= std::max(0, RowHeights(r)) + FGridLineWidth;
  int top = FRowCount - 1;
  int used = std::max(0, RowHeights(top)) + FGridLineWidth;
  while (top > FFixedRows && used + std::max(0, RowHeights(top - 1)) + FGridLineWidth <= avail) {
    --top;
    used += std::max(0, RowHeights(top)) + FGridLineWidth;
  }
  return std::max(top, FFixedRows);
}

int TCustomGrid::MaxLeftCol() const {
  int avail = viewport()->width();
  for (int c = 0; c < FFixedCols; ++c) avail -= std::max(0, ColWidths(c)) + FGridLineWidth;
  int left = FColCount - 1;
  int used = std::max(0, ColWidths(left)) + FGridLineWidth;
  while (left > FFixedCols && used + std::max(0, ColWidths(left - 1)) + FGridLineWidth <= avail) {
    --left;
    used += std::max(0, ColWidths(left)) + FGridLineWidth;
  }
  return std::max(left, FFixedCols);
}

void TCustomGrid::UpdateScrollBars() {
  // setRange and setValue can call scrollContentsBy; the flag stops it from taking the bars'
  // values back and firing OnTopLeftChanged in the middle of an update.
  FScrolling = true;
  verticalScrollBar()->setRange(FFixedRows, MaxTopRow());
  verticalScrollBar()->setValue(FTopRow);
  horizontalScrollBar()->setRange(FFixedCols, MaxLeftCol());
  horizontalScrollBar()->setValue(FLeftCol);
  FScrolling = false;
}

// The user's scrolling arrives here. The bars count rows and columns, not pixels, so the pixel
// distances passed in are ignored and the positions are read from the bars.
void TCustomGrid::scrollContentsBy(int, int) {
  if (FScrolling) return;
  FTopRow = std::clamp(verticalScrollBar()->value(), FFixedRows, FRowCount - 1);
  FLeftCol = std::clamp(horizontalScrollBar()->value(), FFixedCols, FColCount - 1);
  UpdateEditorPlace();
  InvalidateGrid();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::SetTopRow(int value) {
  value = std::clamp(value, FFixedRows, std::max(FFixedRows, FRowCount - 1));
  // An unchanged position returns early, so OnTopLeftChanged is fired for real moves alone.
  if (value == FTopRow) return;
  FTopRow = value;
  UpdateScrollBars();
  UpdateEditorPlace();
  InvalidateGrid();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::SetLeftCol(int value) {
  value = std::clamp(value, FFixedCols, std::max(FFixedCols, FColCount - 1));
  if (value == FLeftCol) return;
  FLeftCol = value;
  UpdateScrollBars();
  UpdateEditorPlace();
  InvalidateGrid();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::ScrollToCurrent() {
  if (FRow >= FFixedRows) {
    if (FRow < FTopRow) {
      SetTopRow(FRow);
    } else {
      // Goes one row at a time, because rows may differ in height and the visible count changes
      // with the top row. With four rows in view from row 1 and the current row 6, the top goes to
      // 2 and then 3, where 3 + 4 passes 6.
      while (FTopRow < FRow && FTopRow < MaxTopRow() && FTopRow + VisibleRowCount() <= FRow)
        SetTopRow(FTopRow + 1);
    }
  }
  if (FCol >= FFixedCols) {
    if (FCol < FLeftCol) {
      SetLeftCol(FCol);
    } else {
      while (FLeftCol < FCol && FLeftCol < MaxLeftCol() && FLeftCol + VisibleColCount() <= FCol)
        SetLeftCol(FLeftCol + 1);
    }
  }
}

void TCustomGrid::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  UpdateScrollBars();
  UpdateEditorPlace();
}

// ---- current cell --------------------------------------------------------------------

bool TCustomGrid::SelectCell(int col, int row) {
  bool can = true;
  // Allowed unless the handler says otherwise.
  if (OnSelectCell) OnSelectCell(this, col, row, can);
  return can;
}

void TCustomGrid::Click() {
  if (OnClick) OnClick(this);
}

// Returns true when the cell is current at the end, also when it was so already. SelectCell is
// asked before anything changes, so a refusal leaves the cell, the editor and the view alone.
bool TCustomGrid::MoveColRow(int col, int row, bool show) {
  if (col < FFixedCols || col >= FColCount || row < FFixedRows || row >= FRowCount) return false;
  if (col == FCol && row == FRow) return true;
  if (!SelectCell(col, row)) return false;
  const bool editing = EditorMode();
  const int oldCol = FCol, oldRow = FRow;
  // Done before FCol and FRow change, because HideEditor reports the edit as done for the current
  // cell.
  if (editing && !(FOptions & goAlwaysShowEditor)) HideEditor();
  FCol = col;
  FRow = row;
  if (show) ScrollToCurrent();
  // With whole rows highlighted, two cells are not enough to repaint.
  if (FOptions & goRowSelect) {
    InvalidateGrid();
  } else {
    InvalidateCell(oldCol, oldRow);
    InvalidateCell(col, row);
  }
  // The editor that stays shown leaves its old cell all the same.
  if (editing && (FOptions & goAlwaysShowEditor) && OnEditDone) OnEditDone(this, oldCol, oldRow);
  if (FInplaceEdit && FEditorMode) {
    FInplaceEdit->UpdateContents();
    UpdateEditorPlace();
    // The editor that stays shown on the new cell holds its text selected, so what is typed
    // there replaces the cell's text rather than being appended to it.
    FInplaceEdit->selectAll();
  }
  return true;
}

// Click follows an accepted move, and also a call for the cell that is current already. SetCol and
// SetRow come through here too, so a move made by code can be refused and fires OnClick as well.
void TCustomGrid::FocusCell(int col, int row) {
  if (MoveColRow(col, row, true)) Click();
}

void TCustomGrid::SetCol(int value) { FocusCell(value, FRow); }
void TCustomGrid::SetRow(int value) { FocusCell(FCol, value); }

void TCustomGrid::InvalidateCell(int col, int row) {
  const QRect r = CellRect(col, row);
  // One pixel more on each side takes in the edge of the neighbouring grid lines.
  if (!r.isEmpty()) viewport()->update(r.adjusted(-1, -1, 1, 1));
}

// ---- editor --------------------------------------------------------------------------

TInplaceEdit* TCustomGrid::CreateEditor() { return new TInplaceEdit(this); }

// The base grid stores no text; the handler supplies it, and without one the editor opens empty.
QString TCustomGrid::GetEditText(int col, int row) {
  QString v;
  if (OnGetEditText) OnGetEditText(this, col, row, v);
  return v;
}

void TCustomGrid::SetEditText(int col, int row, const QString& value) {
  if (OnSetEditText) OnSetEditText(this, col, row, value);
}

bool TCustomGrid::CanEditModify() { return (FOptions & goEditing) != 0; }

// Selecting whole rows rules the editor out even when editing is on.
bool TCustomGrid::CanEditShow() {
  return (FOptions & goEditing) && !(FOptions & goRowSelect) && FCol >= FFixedCols && FRow >= FFixedRows;
}

bool TCustomGrid::EditorMode() const { return FEditorMode && FInplaceEdit && !FInplaceEdit->isHidden(); }

void TCustomGrid::SetEditorMode(bool value) {
  if (value)
    ShowEditor();
  else
    HideEditor();
}

// The order matters. Scrolling first gives the cell a rectangle to put the editor in, and
// FEditorMode must be set before UpdateEditorPlace, which returns at once without it. The text is
// loaded before the editor is shown and selected at the end, so typing replaces it.
void TCustomGrid::ShowEditor() {
  if (!CanEditShow()) return;
  ScrollToCurrent();
  // Made at the first use through the virtual CreateEditor, so a derived grid can supply its own,
  // and kept afterwards.
  if (!FInplaceEdit) FInplaceEdit = CreateEditor();
  FEditorMode = true;
  FInplaceEdit->UpdateContents();
  UpdateEditorPlace();
  FInplaceEdit->show();
  FInplaceEdit->selectAll();
  if (hasFocus() || window()->isActiveWindow()) FInplaceEdit->setFocus(Qt::OtherFocusReason);
}

void TCustomGrid::HideEditor() {
  if (!FInplaceEdit || !FEditorMode) return;
  FEditorMode = false;
  // Read before hide(), which takes the focus away; the grid then takes it over so that the keys
  // keep working.
  const bool hadFocus = FInplaceEdit->hasFocus();
  FInplaceEdit->hide();
  if (hadFocus) setFocus(Qt::OtherFocusReason);
  // The flag is already off here, so a handler that asks EditorMode sees the editing as ended.
  if (OnEditDone) OnEditDone(this, FCol, FRow);
  InvalidateCell(FCol, FRow);
}

void TCustomGrid::UpdateEditorPlace() {
  if (!FInplaceEdit || !FEditorMode) return;
  const QRect r = CellRect(FCol, FRow);
  if (r.isEmpty()) {
    FInplaceEdit->hide();
    return;
  }
  FInplaceEdit->setGeometry(r);
}

// ---- input ---------------------------------------------------------------------------

void TCustomGrid::focusInEvent(QFocusEvent* e) {
  QAbstractScrollArea::focusInEvent(e);
  if ((FOptions & goAlwaysShowEditor) && FOptions & goEditing) ShowEditor();
}

void TCustomGrid::keyPressEvent(QKeyEvent* e) {
  int key = e->key();
  if (OnKeyDown) {
    // The switch below uses the key as the handler leaves it, and 0 means that the handler has
    // dealt with it.
    OnKeyDown(this, key, e->modifiers());
    if (key == 0) return;
  }
  int col = FCol, row = FRow;
  // At least one row, so that the page keys still move in a view too low for a whole row.
  const int page = std::max(1, VisibleRowCount());
  switch (key) {
    case Qt::Key_Up:
      row -= 1;
      break;
    case Qt::Key_Down:
      row += 1;
      break;
    case Qt::Key_Left:
      col -= 1;
      break;
    case Qt::Key_Right:
      col += 1;
      break;
    case Qt::Key_PageUp:
      row -= page;
      break;
    case Qt::Key_PageDown:
      row += page;
      break;
    case Qt::Key_Home:
      col = FFixedCols;
      if (e->modifiers() & Qt::ControlModifier) row = FFixedRows;
      break;
    case Qt::Key_End:
      col = FColCount - 1;
      if (e->modifiers() & Qt::ControlModifier) row = FRowCount - 1;
      break;
    case Qt::Key_F2:
      ShowEditor();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Enter opens the editor and, unless it is always shown, closes it again. Without editing
      // the event is ignored, which lets the parent have it.
      if (FOptions & goEditing) {
        if (EditorMode() && !(FOptions & goAlwaysShowEditor))
          HideEditor();
        else
          ShowEditor();
        return;
      }
      e->ignore();
      return;
    case Qt::Key_Escape:
      if (EditorMode() && !(FOptions & goAlwaysShowEditor)) {
        HideEditor();
        return;
      }
      e->ignore();
      return;
    default: {
      const QString t = e->text();
      // A printable character starts the editing and is then sent on to the editor. ShowEditor has
      // selected the old text, so typing x on a cell with abc leaves x. The editor gets a copy of
      // the event, since this one is still being handled here.
      if ((FOptions & goEditing) && !t.isEmpty() && t[0].isPrint() &&
          !(e->modifiers() & Qt::ControlModifier) && !EditorMode()) {
        ShowEditor();
        if (EditorMode()) {
          QKeyEvent copy(e->type(), e->key(), e->modifiers(), e->text());
          QApplication::sendEvent(FInplaceEdit, &copy);
        }
        return;
      }
      QAbstractScrollArea::keyPressEvent(e);
      return;
    }
  }
  // A move lands on the nearest cell that may be selected in that direction.
  col = std::clamp(col, FFixedCols, FColCount - 1);
  row = std::clamp(row, FFixedRows, FRowCount - 1);
  if (col != FCol || row != FRow) {
    // The direction of the move, one step per axis. When Down from row 3 finds row 4 refused, row
    // 5 is tried next, and so on; past the edge the current cell stays. FocusCell asks SelectCell
    // again for the cell found, so its handler runs twice for that one.
    const int dc = col > FCol ? 1 : (col < FCol ? -1 : 0);
    const int dr = row > FRow ? 1 : (row < FRow ? -1 : 0);
    while (!SelectCell(col, row)) {
      col += dc;
      row += dr;
      if ((dc == 0 && dr == 0) || col < FFixedCols || col >= FColCount || row < FFixedRows ||
          row >= FRowCount)
        return;
    }
    FocusCell(col, row);
  }
}

void TCustomGrid::mousePressEvent(QMouseEvent* e) {
  // The editor's focus counts as the grid's own and is not taken away by a click.
  if (focusPolicy() != Qt::NoFocus && !hasFocus() && !(FInplaceEdit && FInplaceEdit->hasFocus()))
    setFocus(Qt::MouseFocusReason);
  const QPoint p = e->position().toPoint();
  int col, row;
  if (e->button() == Qt::LeftButton && MouseToCell(p.x(), p.y(), col, row) && col >= FFixedCols &&
      row >= FFixedRows) {
    // A click on the current cell opens the editor, and a click elsewhere moves there first. Fixed
    // cells do neither, but the handler below still hears of them.
    if (col == FCol && row == FRow) {
      if (FOptions & goEditing) ShowEditor();
    } else {
      FocusCell(col, row);
    }
  }
  if (OnMouseDown) OnMouseDown(this, e->button(), e->modifiers(), p.x(), p.y());
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (OnMouseUp) OnMouseUp(this, e->button(), e->modifiers(), p.x(), p.y());
}

void TCustomGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  // The press is handled in full first, so the cell is current and OnMouseDown has run before
  // OnDblClick.
  mousePressEvent(e);
  if (OnDblClick) OnDblClick(this);
}

// ---- painting ------------------------------------------------------------------------

void TCustomGrid::DrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state) {
  if (OnDrawCell) OnDrawCell(this, canvas, col, row, rect, state);
}

void TCustomGrid::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), ToQColor(FColor));
  const QColor lineColor = ToQColor(clBtnShadow);
  auto paintCell = [&](int col, int row) {
    const QRect r = CellRect(col, row);
    if (r.isEmpty()) return;
    const bool fixed = col < FFixedCols || row < FFixedRows;
    // Fixed cells are never marked selected. Of the others, the current cell is, or its whole row
    // with goRowSelect; gdFocused needs the focus on the grid itself, not on the editor.
    TGridDrawState state = fixed ? unsigned(gdFixed) : 0u;
    const bool current = col == FCol && row == FRow;
    const bool selectedRow = (FOptions & goRowSelect) && row == FRow && !fixed;
    if (!fixed && (current || selectedRow)) {
      state |= gdSelected;
      if (current && hasFocus()) state |= gdFocused;
    }
    if (FDefaultDrawing) {
      TColor bg = fixed ? FFixedColor : FColor;
      // The focused cell keeps the plain background, with the dotted frame to show it, unless
      // goDrawFocusSelected or goRowSelect asks for the highlight.
      if ((state & gdSelected) && (!(state & gdFocused) || (FOptions & goDrawFocusSelected) || selectedRow))
        bg = clHighlight;
      p.fillRect(r, ToQColor(bg));
    }
    // Pen, clip and whatever a handler changes are undone by the restore. The grid lines lie
    // outside the clip rectangle and so have to be drawn after it.
    p.save();
    p.setClipRect(r);
    if (FDefaultDrawing) {
      const bool highlighted =
          (state & gdSelected) && (!(state & gdFocused) || (FOptions & goDrawFocusSelected) || selectedRow);
      p.setPen(ToQColor(highlighted ? clHighlightText : clWindowText));
    }
    DrawCell(p, col, row, r, state);
    p.restore();
    // Grid lines right of and below the cell.
    if (FGridLineWidth > 0) {
      const bool vert = fixed ? (FOptions & goFixedVertLine) : (FOptions & goVertLine);
      const bool horz = fixed ? (FOptions & goFixedHorzLine) : (FOptions & goHorzLine);
      if (vert)
        p.fillRect(QRect(r.right() + 1, r.top(), FGridLineWidth, r.height() + FGridLineWidth), lineColor);
      if (horz)
        p.fillRect(QRect(r.left(), r.bottom() + 1, r.width() + FGridLineWidth, FGridLineWidth), lineColor);
    }
    if ((state & gdFocused) && FDefaultDrawing && !(FOptions & goRowSelect)) {
      QPen pen(Qt::DotLine);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // The outline of drawRect reaches one pixel past the width and height, so both are cut by
      // one to stay inside the cell.
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
  };
  // Only the cells in view: rows and columns past its edge are not visited at all, so a
  // paint costs the view, never the length of the grid.
  const int viewWidth = viewport()->width(), viewHeight = viewport()->height();
  // x and y advance by the same sums as in CellRect and serve to end the loops; the cell's place
  // itself comes from CellRect.
  int y = 0;
  for (int row = 0; row < FRowCount && y < viewHeight; ++row) {
    if (row >= FFixedRows && row < FTopRow) continue;
    int x = 0;
    for (int col = 0; col < FColCount && x < viewWidth; ++col) {
      if (col >= FFixedCols && col < FLeftCol) continue;
      paintCell(col, row);
      if (CellVisibleWidth(col)) x += ColWidths(col) + FGridLineWidth;
    }
    if (RowHeights(row) > 0) y += RowHeights(row) + FGridLineWidth;
  }
}

// ---- TStringGrid ---------------------------------------------------------------------

TStringGrid::TStringGrid(QWidget* parent) : TCustomGrid(parent) { SizeChanged(0, 0); }

// Reading outside the grid gives an empty text, while SetCells raises an error there.
QString TStringGrid::Cells(int col, int row) const {
  if (row < 0 || row >= int(FCells.size()) || col < 0 || col >= int(FCells[row].size())) return {};
  return FCells[row][col].Text;
}

void TStringGrid::SetCells(int col, int row, const QString& value) {
  if (row < 0 || row >= int(FCells.size()) || col < 0 || col >= int(FCells[row].size()))
    RaiseListIndexError(row < 0 || row >= int(FCells.size()) ? row : col);
  FCells[row][col].Text = value;
  InvalidateCell(col, row);
  // An open editor on this cell is reloaded just when its text differs. A handler that stores the
  // typed text again therefore does not disturb the cursor.
  if (EditorMode() && col == Col() && row == Row() && !InplaceEditor()->Updating() &&
      InplaceEditor()->EditText() != value)
    InplaceEditor()->UpdateContents();
}

void* TStringGrid::Objects(int col, int row) const {
  if (row < 0 || row >= int(FCells.size()) || col < 0 || col >= int(FCells[row].size())) return nullptr;
  return FCells[row][col].Object;
}

// The bare pointer is stored; what it points to stays in the caller's care.
void TStringGrid::SetObjects(int col, int row, void* value) {
  if (row < 0 || row >= int(FCells.size()) || col < 0 || col >= int(FCells[row].size()))
    RaiseListIndexError(row < 0 || row >= int(FCells.size()) ? row : col);
  FCells[row][col].Object = value;
}

QStringList TStringGrid::Rows(int row) const {
  QStringList out;
  for (int c = 0; c < ColCount(); ++c) out << Cells(c, row);
  return out;
}

QStringList TStringGrid::Cols(int col) const {
  QStringList out;
  for (int r = 0; r < RowCount(); ++r) out << Cells(col, r);
  return out;
}

// The handler starts from the stored text and may give the editor another one.
QString TStringGrid::GetEditText(int col, int row) {
  QString v = Cells(col, row);
  if (OnGetEditText) OnGetEditText(this, col, row, v);
  return v;
}

void TStringGrid::SetEditText(int col, int row, const QString& value) {
  if (row < int(FCells.size()) && col < int(FCells[row].size())) {
    // Stored before the event, so a handler that reads the cell finds the new text.
    FCells[row][col].Text = value;
    InvalidateCell(col, row);
  }
  if (OnSetEditText) OnSetEditText(this, col, row, value);
}

// The text goes first and the handler draws over it. With default drawing off, the content is left
// to the handler.
void TStringGrid::DrawCell(QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state) {
  if (DefaultDrawing()) {
    canvas.drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    Cells(col, row));
  }
  TCustomGrid::DrawCell(canvas, col, row, rect, state);
}

// Cells are held row by row. Those inside the new size keep their text and pointer; those cut off
// are lost and come back empty if the grid grows again.
void TStringGrid::SizeChanged(int, int) {
  FCells.resize(RowCount());
  for (auto& row : FCells) row.resize(ColCount());
}
