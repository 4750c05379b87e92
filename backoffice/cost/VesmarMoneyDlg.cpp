/*
 * Lets the user enter a count for ten kinds of money in a grid and keeps the counts by
 * denomination index in FCounts, apart from the order of the rows. Each data row carries its index
 * as the object of its name cell; typing, filling and reordering all find their piece through it.
 * Typed text and loaded counts both pass through CountEntered, which renews the subtotal and the
 * total. BuildRows must have set the row objects before counts are written, because rows without
 * one are passed over. Range checking waits until OK, so a bad count can stand in the grid while
 * the user is typing.
 */
#include "backoffice/cost/VesmarMoneyDlg.h"

#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cstdint>
#include <limits>

namespace {

constexpr int kMoneyColName = 0;
constexpr int kMoneyColCount = 1;
constexpr int kMoneyColSubtotal = 2;
constexpr int kMoneyPieces = 10;
// What a day's count table holds per piece.
constexpr int kMaxPieceCount = std::numeric_limits<int16_t>::max();

constexpr TColor MoneyHeaderColor = 0x800000;
constexpr TColor MoneyNameColor = 0xFFD0D0;

// Without settings the largest piece comes first.
bool MoneySortDesc() { return !Environment || Environment->MoneyDialog.SortDesc; }

// A typed count: the number, 0 when the text is not one.
int64_t MoneyCountOfText(const QString& text) {
  // Blanks around the number are accepted, while an empty cell, "12a" or "1,000" fails the
  // conversion and gives 0.
  bool ok = false;
  const qlonglong value = text.trimmed().toLongLong(&ok);
  return ok ? value : 0;
}

}  // namespace

TMoneyDlg::TMoneyDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("MoneyDlg"));
  setWindowTitle(QStringLiteral("金額入力"));
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  GridMoney = new TJrelStringGrid(body);
  GridMoney->setObjectName(QStringLiteral("GridMoney"));
  GridMoney->SetColCount(3);
  GridMoney->SetRowCount(kMoneyPieces + 1);
  GridMoney->SetFixedRows(1);
  GridMoney->SetFixedCols(1);
  GridMoney->SetDefaultRowHeight(22);
  GridMoney->SetColWidths(kMoneyColName, 120);
  GridMoney->SetColWidths(kMoneyColCount, 80);
  GridMoney->SetColWidths(kMoneyColSubtotal, 100);
  // The editor stays open on the current cell, so digits can be typed without first starting an
  // edit.
  GridMoney->SetOptions(GridMoney->Options() | goEditing | goAlwaysShowEditor);
  GridMoney->SetDefaultDrawing(false);
  GridMoney->SetScrollBars(ssNone);
  GridMoney->GridColumns().Items(kMoneyColCount)->SetAlignment(taRightJustify);
  GridMoney->GridColumns().Items(kMoneyColSubtotal)->CanEdit = false;
  // Room for all eleven rows at 22 pixels and a line each, plus 4 (257), and for the 300 pixels of
  // columns plus 6; the grid has no scroll bars to reach a hidden row.
  GridMoney->setMinimumSize(306, 11 * 23 + 4);
  layout->addWidget(GridMoney, 1);
  auto* totalLine = new QHBoxLayout;
  totalLine->addWidget(new QLabel(QStringLiteral("合計金額："), body));
  LabelTotal = new QLabel(body);
  LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
  QFont big = LabelTotal->font();
  big.setBold(true);
  big.setPointSize(big.pointSize() + 4);
  LabelTotal->setFont(big);
  totalLine->addWidget(LabelTotal, 1);
  layout->addLayout(totalLine);
  CBoxSortDesc = new QCheckBox(QStringLiteral("大きい貨幣から表示"), body);
  CBoxSortDesc->setObjectName(QStringLiteral("CBoxSortDesc"));
  layout->addWidget(CBoxSortDesc);
  SetBodyWidget(body);
  resize(340, 470);

  // FFilling keeps the dialog's own cell writes from being taken as typing; the column test leaves
  // name and subtotal texts out.
  GridMoney->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    if (!FFilling && col == kMoneyColCount) CountEntered(row, value);
  };
  // Enter works as "next piece": the key is cleared so that it is not handled further, and the
  // selection moves down one row, staying on the last. The whole text is selected so that the next
  // digits replace the old count.
  GridMoney->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return;
    key = 0;
    if (GridMoney->Row() + 1 < GridMoney->RowCount()) GridMoney->SetRow(GridMoney->Row() + 1);
    GridMoney->SetCol(kMoneyColCount);
    GridMoney->ShowEditor();
    if (TInplaceEdit3D* editor = GridMoney->Editor()) editor->selectAll();
  };
  GridMoney->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawCell(canvas, col, row, rect);
  };
  // clicked comes from the user only, not from setChecked, so FormCreate can set the box without
  // rebuilding. Counts survive the reordering because they lie in FCounts.
  connect(CBoxSortDesc, &QCheckBox::clicked, this, [this](bool checked) {
    if (Environment) Environment->MoneyDialog.SortDesc = checked;
    BuildRows();
  });
}

void TMoneyDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("各貨幣の枚数を入力してください"));
  // With its own modal result the button would close the dialog before the counts are checked;
  // closing is left to ButtonOKClick.
  ButtonOK->SetModalResult(mrNone);
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
  CBoxSortDesc->setChecked(MoneySortDesc());
  GridMoney->SetCells(kMoneyColName, 0, QStringLiteral("種類"));
  GridMoney->SetCells(kMoneyColCount, 0, QStringLiteral("枚数"));
  GridMoney->SetCells(kMoneyColSubtotal, 0, QStringLiteral("小計"));
  BuildRows();
}

void TMoneyDlg::FormShow() {
  TCustomSmallDlg::FormShow();
  GridMoney->setFocus();
}

// The index is stored in the object pointer itself and is never an address to follow. A row whose
// object is still null also gives 0, which callers treat as "no piece".
int TMoneyDlg::RowIndex(int row) const {
  if (row < 1 || row >= GridMoney->RowCount()) return 0;
  return static_cast<int>(reinterpret_cast<intptr_t>(GridMoney->Objects(kMoneyColName, row)));
}

void TMoneyDlg::BuildRows() {
  for (int r = 1; r < GridMoney->RowCount(); ++r)
    for (int c = 0; c < GridMoney->ColCount(); ++c) {
      GridMoney->SetCells(c, r, QString());
      GridMoney->SetObjects(c, r, nullptr);
    }
  const bool desc = CBoxSortDesc->isChecked();
  for (int r = 1; r <= kMoneyPieces; ++r) {
    // Descending mirrors the index: row 1 gets 11 - 1 = 10 and row 10 gets 1.
    const int index = desc ? kMoneyPieces + 1 - r : r;
    GridMoney->SetCells(kMoneyColName, r, GetDenominationName(index));
    GridMoney->SetObjects(kMoneyColName, r, reinterpret_cast<void*>(static_cast<intptr_t>(index)));
  }
  GridMoney->SetRowCount(kMoneyPieces + 1);
  GridMoney->SetCol(kMoneyColCount);
  GridMoney->SetRow(1);
  // Comes last, as it finds each row's piece through the objects set above.
  WriteCounts();
}

void TMoneyDlg::SetCounts(const TMoneyCount& counts) {
  FCounts = counts;
  WriteCounts();
}

void TMoneyDlg::WriteCounts() {
  for (int r = 1; r < GridMoney->RowCount(); ++r) {
    const int index = RowIndex(r);
    if (index < 1) continue;
    const QString text = QString::number(FCounts[index]);
    FFilling = true;
    GridMoney->SetCells(kMoneyColCount, r, text);
    FFilling = false;
    // Called directly because the guarded write above does not reach it; it fills the subtotal,
    // and the count goes back into FCounts unchanged.
    CountEntered(r, text);
  }
  LabelTotal->setText(Format(QStringLiteral("%m"), {GetTotal()}));
  // Shows an open editor again so that it takes up the new cell text.
  if (GridMoney->EditorMode()) GridMoney->ShowEditor();
}

// In descending order "3" in row 1 goes to index 10, the 10000 yen note, and the subtotal reads
// "30,000". The total is taken from FCounts, not from the cell texts.
void TMoneyDlg::CountEntered(int row, const QString& text) {
  const int index = RowIndex(row);
  if (index < 1) return;
  const int64_t typed = MoneyCountOfText(text);
  // Beyond 32 bits the count cannot be held: it is kept out of range, so OK refuses it.
  FCounts[index] = typed > std::numeric_limits<int32_t>::max()   ? std::numeric_limits<int32_t>::max()
                   : typed < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min()
                                                                  : static_cast<int32_t>(typed);
  GridMoney->SetCells(kMoneyColSubtotal, row,
                      FormatCurr(QStringLiteral(",0"), Currency(static_cast<int64_t>(FCounts[index])) *
                                                           GetDenominationValue(index)));
  LabelTotal->setText(Format(QStringLiteral("%m"), {GetTotal()}));
}

// Stops at the first bad count in index order, whatever the row order, so one message is shown per
// attempt.
bool TMoneyDlg::ValidateCounts() {
  for (int index = 1; index <= kMoneyPieces; ++index)
    if (FCounts[index] < 0 || FCounts[index] > kMaxPieceCount) {
      ShowMessage(QStringLiteral("「") + GetDenominationName(index) +
                  QStringLiteral("」の枚数は0から32767までの数で入力してください"));
      return false;
    }
  return true;
}

void TMoneyDlg::ButtonOKClick() {
  if (ValidateCounts()) done(mrOk);
}

bool TMoneyDlg::Execute() {
  // Every opening starts on the first row, so a count typed from the top lands on the
  // denominations in their order, wherever the last count ended.
  GridMoney->SetCol(kMoneyColCount);
  GridMoney->SetRow(1);
  if (ShowModal() != mrOk) return false;
  // Reached on OK only; a cancelled dialog does not save the order.
  SaveMoneyDialogEnv(CBoxSortDesc->isChecked());
  return true;
}

// The caller's counts change only on OK. After a cancel they are as before, though FCounts still
// holds what was typed.
bool TMoneyDlg::ExecuteWithCounts(TMoneyCount& counts) {
  SetCounts(counts);
  if (!Execute()) return false;
  counts = FCounts;
  return true;
}

void TMoneyDlg::DrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridMoney->Cells(col, row);
  QFont font = GridMoney->font();
  if (row == 0) {
    canvas.fillRect(rect, ToQColor(MoneyHeaderColor));
    font.setBold(true);
    canvas.setFont(font);
    canvas.setPen(ToQColor(clWhite));
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  canvas.fillRect(rect, ToQColor(col == kMoneyColName ? MoneyNameColor : clWhite));
  font.setBold(col == kMoneyColName);
  canvas.setFont(font);
  canvas.setPen(ToQColor(clBlack));
  // The added blank keeps right-aligned text off the cell's edge.
  const QString shown = text + QLatin1Char(' ');
  canvas.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

TMoneyDlg* GetMoneyDlg() {
  // QPointer turns null when the dialog is destroyed, so the next call makes a new one instead of
  // using a dead pointer.
  static QPointer<TMoneyDlg> dlg;
  if (!dlg) dlg = TCustomSmallDlg::Create<TMoneyDlg>();
  return dlg;
}
