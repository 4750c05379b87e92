/*
 * Edits a list of number bands through a grid, where each row keeps a pointer to its band. Typed
 * text goes straight into the band, while the add, move and delete buttons change the list and
 * then rebuild the grid with LoadGrid. Selecting a cell decides which buttons are enabled, and the
 * button handlers look up the band of the current row again. The check works on the list and not
 * on the grid's texts.
 */
#include "analyses/pages/VesmarRangeEditorDlg.h"

#include "core/model/NumberedObjects.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzeGridCells.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Column 0 shows no text; its Objects slot holds the row's band, which is how BandOfRow gets from
// a row to the list.
enum { kColBand = 0, kColCaption = 1, kColMin = 2, kColTilde = 3, kColMax = 4 };

// Fails on empty text, on anything but a whole number and on a number beyond int. On failure value
// is overwritten with 0, so it may be used only when the result is true.
bool WholeNumber(const QString& text, int& value) {
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok;
}

}  // namespace

TRangeEditor::TRangeEditor(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("RangeEditor"));
  setWindowTitle(QStringLiteral("範囲項目編集"));
  resize(420, 380);
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(12, 8, 12, 6);
  GridData = new TStringGrid(body);
  GridData->setObjectName(QStringLiteral("GridData"));
  GridData->SetDefaultColWidth(72);
  GridData->SetDefaultRowHeight(18);
  GridData->SetFixedCols(1);
  GridData->SetFixedRows(1);
  GridData->SetColCount(5);
  GridData->SetRowCount(2);
  GridData->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goEditing | goAlwaysShowEditor);
  GridData->SetDefaultDrawing(true);
  row->addWidget(GridData, 1);
  auto* buttons = new QVBoxLayout;
  const auto button = [&](const char* name, const QString& caption, int tag) {
    auto* b = new TXvButton(body);
    b->setObjectName(QLatin1String(name));
    b->SetCaption(caption);
    b->Tag = tag;
    b->setFixedSize(80, 26);
    buttons->addWidget(b);
    return b;
  };
  ButtonAddRange = button("ButtonAddRange", QStringLiteral("上に追加"), 0);
  ButtonDel = button("ButtonDel", QStringLiteral("削除"), 0);
  ButtonUP = button("ButtonUP", QStringLiteral("上へ"), -1);
  ButtonDown = button("ButtonDown", QStringLiteral("下へ"), 1);
  // The stretch takes up the spare height, which pushes the check button to the bottom, away from
  // the buttons that change the list.
  buttons->addStretch();
  ButtonCheck = button("ButtonCheck", QStringLiteral("確認"), 0);
  row->addLayout(buttons);
  SetBodyWidget(body);

  GridData->OnSelectCell = [this](QObject*, int col, int r, bool& can) { GridDataSelectCell(col, r, can); };
  GridData->OnSetEditText = [this](QObject*, int col, int r, const QString& value) { GridDataSetEditText(col, r, value); };
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int r, const QRect& rect, TGridDrawState) {
    TColor color = clWhite;
    int align = 0;
    QString text = GridData->Cells(col, r);
    if (r == 0) {
      color = 0xFFB9B9;
      align = 1;
    } else if (col == kColBand) {
      color = 0xBCFCDE;
    } else if ((col == kColMin || col == kColMax) && IsLockedCell(col, r)) {
      color = 0xC0C0C0;
      if (r == 1) text = QStringLiteral("(MAX)");
      align = 2;
    } else if (col == kColMin || col == kColMax) {
      align = 2;
    } else if (col == kColTilde) {
      align = 1;
    }
    PaintAnalyzeCell(canvas, rect, text, color, align);
  };
  ButtonAddRange->OnClick = [this](QObject*) { ButtonAddRangeClick(); };
  ButtonUP->OnClick = [this](QObject*) { ButtonUPClick(-1); };
  ButtonDown->OnClick = [this](QObject*) { ButtonUPClick(1); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  ButtonCheck->OnClick = [this](QObject*) { ButtonCheckClick(); };
}

void TRangeEditor::SetRanges(TNumberedList* list) {
  FRanges = list;
  LoadGrid();
}

bool TRangeEditor::Execute() { return ShowModal() == mrOk; }

// Goes by the stored pointer because disabled bands get no row, so a row number can't be turned
// into a list index by subtracting 1. The header row and rows out of range give null.
TNumberedObject* TRangeEditor::BandOfRow(int row) const {
  if (row < 1 || row >= GridData->RowCount()) return nullptr;
  return static_cast<TNumberedObject*>(GridData->Objects(kColBand, row));
}

void TRangeEditor::LoadGrid() {
  // The cell editor is closed before the rows beneath it are cleared and filled anew.
  GridData->HideEditor();
  ClearAnalyzeGrid(GridData);
  GridData->SetColCount(5);
  const int widths[] = {16, 72, 72, 32, 72};
  for (int c = 0; c < 5; ++c) GridData->SetColWidths(c, widths[c]);
  GridData->SetCells(kColCaption, 0, QStringLiteral("名称"));
  GridData->SetCells(kColMin, 0, QStringLiteral("最小"));
  GridData->SetCells(kColMax, 0, QStringLiteral("最大"));
  int row = 1;
  if (FRanges)
    for (TNumberedObject* band : *FRanges) {
      if (!band->GetEnabled()) continue;
      if (GridData->RowCount() <= row) GridData->SetRowCount(row + 1);
      GridData->SetObjects(kColBand, row, band);
      GridData->SetCells(kColCaption, row, band->GetCaption());
      GridData->SetCells(kColMin, row, QString::number(band->Tag));
      GridData->SetCells(kColTilde, row, QStringLiteral("～"));
      // Data is an unsigned, pointer-sized field; the cast to int brings back the sign of a
      // negative maximum stored by GridDataSetEditText.
      GridData->SetCells(kColMax, row, QString::number(static_cast<qint64>(static_cast<int>(band->Data))));
      ++row;
    }
  // Cuts off rows left from a longer list, but keeps one row below the header even when there is
  // no band to show.
  GridData->SetRowCount(std::max(2, row));
  // Row 1 meets none of the conditions in UpdateButtons, so all four editing buttons are off until
  // a cell is selected.
  UpdateButtons(1);
  GridData->InvalidateGrid();
}

// The rule goes by grid position and not by band, so it must agree with the order of the list. The
// stored numbers behind locked cells still count in CheckText.
bool TRangeEditor::IsLockedCell(int col, int row) const {
  if (col == kColTilde) return true;
  if (col == kColMax && row == 1) return true;
  return col == kColMin && row == GridData->RowCount() - 1;
}

// Keeps the first and last bands in place. With five bands (RowCount 6), adding above works on
// rows 2 to 5, up on 3 to 4, down on 2 to 3 and delete on 2 to 4.
void TRangeEditor::UpdateButtons(int row) {
  const int r = GridData->RowCount();
  const bool list = FRanges != nullptr;
  ButtonAddRange->setEnabled(list && row >= 2);
  ButtonUP->setEnabled(list && row >= 3 && row <= r - 2);
  ButtonDown->setEnabled(list && row >= 2 && row <= r - 3);
  ButtonDel->setEnabled(list && row >= 2 && row <= r - 2);
}

void TRangeEditor::GridDataSelectCell(int col, int row, bool& canSelect) {
  if (IsLockedCell(col, row)) {
    // Refusing the selection keeps the editor out of locked cells. The buttons stay as they are,
    // since the current row doesn't change.
    canSelect = false;
    return;
  }
  UpdateButtons(row);
}

// Text that isn't a whole number, such as a cell emptied while typing, leaves the band's last
// valid number in force.
void TRangeEditor::GridDataSetEditText(int col, int row, const QString& value) {
  TNumberedObject* band = BandOfRow(row);
  if (!band) return;
  int number = 0;
  if (col == kColCaption)
    band->SetCaption(value);
  else if (col == kColMin && WholeNumber(value, number))
    band->Tag = number;
  else if (col == kColMax && WholeNumber(value, number))
    band->Data = static_cast<std::uintptr_t>(static_cast<qint64>(number));
}

void TRangeEditor::ButtonAddRangeClick() {
  TNumberedObject* band = BandOfRow(GridData->Row());
  if (!FRanges || !band) return;
  const int at = FRanges->IndexOf(band);
  if (at < 0) return;
  // The new band has ID 0 and no caption. release() gives up the smart pointer's ownership, so
  // from here on the list holds the band.
  FRanges->Insert(at, TNumberedObject::NewWithID(0, QString()).release());
  LoadGrid();
}

void TRangeEditor::ButtonUPClick(int step) {
  TNumberedObject* band = BandOfRow(GridData->Row());
  if (!FRanges || !band) return;
  const int i = FRanges->IndexOf(band), j = i + step;
  const int last = FRanges->Count() - 1;
  // Both places must lie strictly between the ends: with five bands only indexes 1 to 3 may swap.
  // This guards the end bands even if the button state is out of date.
  if (i >= 1 && i <= last - 1 && j >= 1 && j <= last - 1) FRanges->Exchange(i, j);
  LoadGrid();
}

void TRangeEditor::ButtonDelClick() {
  TNumberedObject* band = BandOfRow(GridData->Row());
  if (!FRanges || !band) return;
  FRanges->Remove(band);
  // Rebuilding at once also drops the row that still pointed to the removed band.
  LoadGrid();
}

// Both ends are inclusive, so neighbouring bands must not share a bound: 0-49 and 49-99 both hold
// 49.
int TRangeEditor::CountCovering(int value) const {
  int n = 0;
  if (FRanges)
    for (const TNumberedObject* band : *FRanges)
      if (band->Tag <= value && value <= static_cast<int>(band->Data)) ++n;
  return n;
}

// Tries every whole number and stops at the first problem. With 100 and up, 50-98 and 0-49 it runs
// from 0 to 101 and reports 99 as uncovered; with 50-100 in the middle it reports 100 as doubled.
// It needs the list ordered from highest to lowest, as the limits come from its two ends.
QString TRangeEditor::CheckText() const {
  if (!FRanges || FRanges->IsEmpty()) return QStringLiteral("範囲に問題はありませんでした");
  const int lo = FRanges->Last()->Tag, hi = FRanges->First()->Tag + 1;
  for (int v = lo; v <= hi; ++v) {
    const int n = CountCovering(v);
    if (n == 0) return QString::number(v) + QStringLiteral("が含まれる範囲がありません");
    if (n > 1) return QString::number(v) + QStringLiteral("が重複しています");
  }
  return QStringLiteral("範囲に問題はありませんでした");
}

void TRangeEditor::ButtonCheckClick() { ShowMessage(CheckText()); }
