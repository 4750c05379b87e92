/*
 * Fills a grid with private copies of claim kinds, lets clicks and typing change only those
 * copies, and writes them back once the dialog is confirmed. FClaims holds the copies, and column
 * 1 of the grid keeps a raw pointer to the copy behind each row, so RowClaim leads from a row to
 * its data. ToggleRow and SetRemark change the copy; RefreshRow turns it into the cell texts that
 * GridClaimDrawCell paints. Execute rebuilds copies and grid together, since the row pointers are
 * meaningful only for the copies of the current run.
 */
#include "slips/editor/ClaimEditor.h"

#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

TClaimEditor::TClaimEditor(QWidget* parent)
    : TCustomSmallDlg(parent), FClaims(std::make_unique<TVesmarClaimItemList>(true)) {
  setObjectName(QStringLiteral("ClaimEditor"));
  setWindowTitle(QStringLiteral("クレーム入力"));
  resize(472, 420);
  LabelVisitType = new QLabel(this);
  LabelVisitType->setObjectName(QStringLiteral("LabelVisitType"));
  LabelVisitType->setGeometry(12, 48, 440, 18);
  GridClaim = new TStringGrid(this);
  GridClaim->setObjectName(QStringLiteral("GridClaim"));
  GridClaim->setGeometry(12, 70, 448, 330);
  GridClaim->SetColCount(4);
  GridClaim->SetFixedCols(2);
  GridClaim->SetFixedRows(1);
  GridClaim->SetRowCount(2);
  GridClaim->SetOptions(GridClaim->Options() | goEditing | goAlwaysShowEditor);
  GridClaim->SetDefaultDrawing(false);
  GridClaim->SetColWidths(0, 100);
  GridClaim->SetColWidths(1, 130);
  GridClaim->SetColWidths(2, 32);
  // The remark column gets what the other three columns and a further 32 pixels leave free, but at
  // least 40.
  GridClaim->SetColWidths(3, std::max(40, GridClaim->viewport()->width() - 100 - 130 - 32 - 32));
  GridClaim->SetCells(1, 0, QStringLiteral("クレーム内容"));
  GridClaim->SetCells(2, 0, QStringLiteral("選択"));
  GridClaim->SetCells(3, 0, QStringLiteral("備考"));
  GridClaim->OnDrawCell = [this](QObject*, QPainter& p, int c, int r, const QRect& rect, TGridDrawState s) {
    GridClaimDrawCell(p, c, r, rect, s);
  };
  GridClaim->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    GridClaimMouseDown(x, y);
  };
  GridClaim->OnSelectCell = [](QObject*, int col, int, bool& canSelect) { canSelect = col == 3 || col == 2; };
  // Typed text reaches the copy at once, so OK has nothing to collect from the grid.
  GridClaim->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    if (col == 3) SetRemark(row, value);
  };
  SetHeaderText(QStringLiteral("該当するクレーム内容の選択部分をクリックしてください。"));
}

TClaimEditor::~TClaimEditor() = default;

void TClaimEditor::SetReadOnly(bool value) {
  TCustomSmallDlg::SetReadOnly(value);
  GridClaim->setEnabled(!value);
}

// The static_cast relies on column 1 holding nothing but the claim pointers set by Execute; column
// 0 holds categories. The header row and rows past the end give nullptr, so callers may pass any
// row number.
TVesmarClaimItem* TClaimEditor::RowClaim(int row) const {
  if (row < 1 || row >= GridClaim->RowCount()) return nullptr;
  return static_cast<TVesmarClaimItem*>(GridClaim->Objects(1, row));
}

void TClaimEditor::RefreshRow(int row) {
  TVesmarClaimItem* claim = RowClaim(row);
  if (!claim) return;
  GridClaim->SetCells(1, row, claim->GetCaption());
  GridClaim->SetCells(2, row, claim->Checked ? QStringLiteral("1") : QStringLiteral("0"));
  GridClaim->SetCells(3, row, claim->Memo);
}

bool TClaimEditor::Execute(TVesmarSlipVisitType* visitType) {
  if (!visitType) return false;
  FVisitType = visitType;
  LabelVisitType->setText(visitType->GetCaption());
  // The grid still carries the previous run here. Row 1 survives the shrink to two rows, so its
  // texts and pointers are emptied by hand.
  FClaims->Clear();
  GridClaim->SetRowCount(2);
  for (int c = 0; c < 4; ++c) {
    GridClaim->SetCells(c, 1, QString());
    GridClaim->SetObjects(c, 1, nullptr);
  }
  int row = 1;
  struct RowFill {
    int Row;
    TVesmarCategory* Category;
    bool First;
    TVesmarClaimItem* Claim;
  };
  // Rows are collected first because the grid needs its final row count before cells are written.
  // Two categories with 3 and 2 kinds take rows 1-3 and 4-5 and leave row at 6, which is the row
  // count including the header. Without any kind row stays 1, and the grid keeps one blank data
  // row.
  std::vector<RowFill> rows;
  if (TVesmarCategoryList* categories = visitType->TechCategories())
    for (TVesmarCategory* category : *categories) {
      if (category->Claims()->IsEmpty()) continue;
      bool first = true;
      for (TVesmarClaimItem* kind : *category->Claims()) {
        auto* copy = static_cast<TVesmarClaimItem*>(FClaims->AddItem(kind, true));
        copy->Checked = 0;
        copy->Memo.clear();
        rows.push_back({row, category, first, copy});
        first = false;
        ++row;
      }
    }
  GridClaim->SetRowCount(std::max(row, 2));
  for (const RowFill& r : rows) {
    GridClaim->SetCells(0, r.Row, r.First ? r.Category->GetCaption() : QString());
    GridClaim->SetObjects(0, r.Row, r.First ? r.Category : nullptr);
    GridClaim->SetObjects(1, r.Row, r.Claim);
    RefreshRow(r.Row);
  }
  // The claims chosen before come back with their remarks.
  for (int r = 1; r < GridClaim->RowCount(); ++r)
    if (TVesmarClaimItem* claim = RowClaim(r))
      if (const TVesmarClaimItem* own = visitType->Claims()->FindByID(claim->ID())) {
        // Being in the visit type's list already means selected, so a stored Checked of 0 comes
        // back as 1.
        claim->Checked = own->Checked ? own->Checked : 1;
        claim->Memo = own->Memo;
        RefreshRow(r);
      }
  if (ShowModal() != mrOk) return false;
  // The caller's list is touched only after OK. It is rebuilt from the copies alone, so an earlier
  // claim whose ID is not among the listed kinds is dropped.
  visitType->Claims()->Clear();
  for (TVesmarClaimItem* claim : *FClaims)
    if (claim->Checked) visitType->Claims()->AddItem(claim, true);
  return true;
}

void TClaimEditor::ToggleRow(int row) {
  TVesmarClaimItem* claim = RowClaim(row);
  // Tests the read-only state itself, so a direct call is refused too, not just a click on the
  // disabled grid.
  if (!claim || ReadOnly()) return;
  claim->Checked = claim->Checked ? 0 : 1;
  RefreshRow(row);
  GridClaim->InvalidateGrid();
}

void TClaimEditor::SetRemark(int row, const QString& text) {
  if (TVesmarClaimItem* claim = RowClaim(row)) claim->Memo = text;
}

void TClaimEditor::GridClaimMouseDown(int x, int y) {
  int col = -1, row = -1;
  if (GridClaim->MouseToCell(x, y, col, row) && col == 2) ToggleRow(row);
}

void TClaimEditor::GridClaimDrawCell(QPainter& p, int col, int row, const QRect& rect, TGridDrawState) {
  const QString text = GridClaim->Cells(col, row);
  p.setPen(Qt::black);
  if (row == 0) {
    p.fillRect(rect, ToQColor(0xFFB9B9));
    p.drawText(rect, Qt::AlignCenter, text);
    return;
  }
  switch (col) {
    case 0:
      // A blank text marks a further row of the same category. Its fill starts 2 pixels higher and
      // covers the line above, so the category looks like one block.
      p.fillRect(text.isEmpty() ? rect.adjusted(0, -2, 0, 0) : rect, ToQColor(0xD0A8B1));
      p.drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, text);
      break;
    case 1:
      p.fillRect(rect, ToQColor(0xF8B1D8));
      p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                 text.isEmpty() ? text : QLatin1Char(' ') + text);
      break;
    case 2:
      p.fillRect(rect, Qt::white);
      if (!text.isEmpty() && text != QStringLiteral("0"))
        p.drawText(rect, Qt::AlignCenter, QStringLiteral("○"));
      break;
    default:
      p.fillRect(rect, Qt::white);
      p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
      break;
  }
}

namespace {
QPointer<TClaimEditor>& ClaimEditorSlot() {
  static QPointer<TClaimEditor> dialog;
  return dialog;
}
}  // namespace

TClaimEditor* ClaimEditor() {
  QPointer<TClaimEditor>& dialog = ClaimEditorSlot();
  // The QPointer turns null when the dialog is destroyed, so a call after FreeClaimEditor builds a
  // new one.
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TClaimEditor>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}

void FreeClaimEditor() { delete ClaimEditorSlot().data(); }
