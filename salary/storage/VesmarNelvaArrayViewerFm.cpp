/*
 * Shows one of four fixed allowance tables read-only in a modal grid dialog. A kind number passed
 * to Execute picks the table; ViewOf turns it into captions, header texts and a pointer to the
 * amounts, ShowTable copies these into the grid as text, and GridDataDrawCell paints each cell
 * from that text. One dialog instance is shared by its callers and refilled at every Execute, so
 * nothing from an earlier kind may be relied on. It is created on first request and deleted when
 * the Qt application object shuts down.
 */
#include "salary/storage/VesmarNelvaArrayViewerFm.h"

#include "salary/storage/VesmarSalaryForNelva.h"

#include "platform/rtl/Colors.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/ColumnFit.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace {

TNelvaArrayViewer* GNelvaArrayViewer = nullptr;

// Resetting the pointer lets a later GetNelvaArrayViewer build a new dialog instead of returning a
// deleted one.
void FreeNelvaArrayViewer() {
  delete GNelvaArrayViewer;
  GNelvaArrayViewer = nullptr;
}

QStringList Texts(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* t : texts) list << QString::fromUtf8(t);
  return list;
}

struct TTableView {
  QString Caption, Corner;
  QStringList Columns, Rows;
  // Points at the first amount of the table itself, which is not copied; the amounts lie row after
  // row.
  const int32_t* Values;
  // The row stride of Values. It must equal both the table's real column count and the size of
  // Columns, or amounts appear under the wrong headers.
  int ValueCols;
};

TTableView ViewOf(int kind) {
  switch (kind) {
    case 1:
      return {QStringLiteral("店長手当"), QStringLiteral("スタッフ数"),
              Texts({"～5人", "6人", "7人", "8人", "9人", "10人", "11人", "12人", "13人～"}),
              Texts({"総生産性 45万円未満", "50万円未満", "52万円未満", "54万円未満", "57万円未満", "60万円未満",
                     "70万円未満", "80万円未満", "80万円以上"}),
              &NelvaCaptainTable[0][0], 9};
    case 2:
      return {QStringLiteral("幹部手当"), QStringLiteral("スタッフ数"),
              Texts({"～5人", "6人", "7人", "8人", "9人", "10人", "11人", "12人", "13人", "14人", "15人"}),
              Texts({"目標達成率 80%未満", "80%～85%", "85%～90%", "90%～95%", "95%～100%", "100%～105%",
                     "105%～110%", "110%～"}),
              &NelvaExecutiveTable[0][0], 11};
    case 3:
      return {QStringLiteral("マネージャ手当"), QStringLiteral("店舗数"),
              Texts({"2店舗", "3店舗", "4店舗", "5店舗", "6店舗"}),
              Texts({"目標達成率 80%未満", "80%～95%", "95%～100%", "100%～105%", "105%～110%", "110%～"}),
              &NelvaManagerTable[0][0], 5};
    // Every kind other than 1, 2 and 3 ends here, so an unknown number shows this table rather
    // than failing.
    default:
      return {QStringLiteral("アシスタント手当"), QStringLiteral("紹介客"),
              Texts({"0人", "3人以下", "5人以下", "7人以下", "8人以上"}),
              Texts({"店販AP 2万円未満", "2.0～3.0", "3.0～3.5", "3.5～4.0", "4万円以上"}), &NelvaAssistantTable[0][0], 5};
  }
}

}  // namespace

TNelvaArrayViewer::TNelvaArrayViewer(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("NelvaArrayViewer"));
  setWindowTitle(QStringLiteral("金額表"));
  auto* body = new QWidget(this);
  GridData = new TStringGrid(body);
  GridData->setObjectName(QStringLiteral("GridData"));
  GridData->SetDefaultRowHeight(18);
  GridData->SetDefaultColWidth(48);
  GridData->SetFixedCols(1);
  GridData->SetFixedRows(1);
  GridData->SetDefaultDrawing(false);
  GridData->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState state) {
    GridDataDrawCell(canvas, col, row, rect, state);
  };
  // Repaints the whole view on a selection change, so that the cell left behind loses its
  // highlight too.
  GridData->OnSelectCell = [this](QObject*, int, int, bool&) { GridData->viewport()->update(); };
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(GridData);
  SetBodyWidget(body);
  resize(760, 300);
}

bool TNelvaArrayViewer::Execute(int kind) {
  FKind = kind;
  ShowTable();
  return ShowModal() == mrOk;
}

// Reads FKind, so Execute sets that first. The grid is one larger than the table in both
// directions for the headers: kind 2, with 11 columns and 8 rows, gives 12 by 9. Its amount at r =
// 1, c = 2 is Values[1 * 11 + 2], element 13, and lands in cell (3, 2).
void TNelvaArrayViewer::ShowTable() {
  const TTableView view = ViewOf(FKind);
  setWindowTitle(view.Caption);
  SetHeaderText(view.Caption);
  GridData->SetRowCount(1);
  GridData->SetColCount(1);
  GridData->SetColCount(static_cast<int>(view.Columns.size()) + 1);
  GridData->SetRowCount(static_cast<int>(view.Rows.size()) + 1);
  GridData->SetColWidths(0, 120);
  GridData->SetCells(0, 0, view.Corner);
  for (int c = 0; c < view.Columns.size(); ++c) GridData->SetCells(c + 1, 0, view.Columns[c]);
  for (int r = 0; r < view.Rows.size(); ++r) {
    GridData->SetCells(0, r + 1, view.Rows[r]);
    for (int c = 0; c < view.Columns.size(); ++c)
      GridData->SetCells(c + 1, r + 1,
                         FormatFloat(QStringLiteral(",0"), static_cast<double>(view.Values[r * view.ValueCols + c])));
  }
  // 48 pixels, wider where the screen's font needs more for an amount.
  for (int c = 1; c < GridData->ColCount(); ++c) FitColumnToTexts(GridData, c, 48);
  // Fitting measures the cell texts, so it has to follow the filling above.
  FitColumnToTexts(GridData, 0, 120);
}

// Default drawing is off, so background and text both come from here. The header tests precede the
// selection test, which keeps header cells in their own colours even when selected; the corner
// cell counts as part of the top row.
void TNelvaArrayViewer::GridDataDrawCell(QPainter& canvas, int col, int row, const QRect& rect, unsigned state) {
  TColor back = clWindow, fore = clWindowText;
  int align = Qt::AlignRight | Qt::AlignVCenter;
  QRect text = rect.adjusted(2, 0, -4, 0);
  if (row == 0) {
    back = 0xFF9A9A;
    align = Qt::AlignCenter;
  } else if (col == 0) {
    back = 0xFFD0D0;
    align = Qt::AlignLeft | Qt::AlignVCenter;
    text = rect.adjusted(4, 0, -2, 0);
  } else if (state & gdSelected) {
    back = clHighlight;
    fore = clHighlightText;
  }
  canvas.fillRect(rect, ToQColor(back));
  canvas.setPen(ToQColor(fore));
  canvas.drawText(text, align | Qt::TextSingleLine, GridData->Cells(col, row));
}

TNelvaArrayViewer* GetNelvaArrayViewer() {
  if (!GNelvaArrayViewer) {
    GNelvaArrayViewer = TCustomSmallDlg::Create<TNelvaArrayViewer>();
    // Keeps the cleanup routine registered just once, even if the dialog is created again after
    // being freed.
    static bool registered = false;
    if (!registered) {
      qAddPostRoutine(FreeNelvaArrayViewer);
      registered = true;
    }
  }
  return GNelvaArrayViewer;
}
