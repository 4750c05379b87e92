#include "scores/evaluation/VesmarEstimateDocumentEditorFm.h"

#include "core/model/ShopClasses.h"
#include "scores/evaluation/VesmarEstimateGrids.h"
#include "scores/evaluation/VesmarEstimations.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/dates/XvDatePicker.h"
#include "ui/forms/FormUtility.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <climits>

namespace {

QString EditorStaffName(const TStaff* staff) { return staff ? staff->GetFullName() : QString(); }

}  // namespace

TEstimateDocumentEditor::TEstimateDocumentEditor(QWidget* parent)
    : TCustomSmallDlg(parent), FSheet(TEstimateDocument::New()) {
  setObjectName(QStringLiteral("EstimateDocumentEditor"));
  setWindowTitle(QStringLiteral("評価表"));
  resize(760, 600);

  auto* body = new QWidget;
  auto* g = new QGridLayout(body);
  g->setContentsMargins(8, 4, 8, 4);
  LabelTemplateName = new QLabel(body);
  LabelTemplateName->setObjectName(QStringLiteral("LabelTemplateName"));
  LabelTemplateName->setStyleSheet(QStringLiteral("QLabel { background: #B9B9FF; color: white; font-weight: bold; padding: 3px; }"));
  g->addWidget(LabelTemplateName, 0, 0, 1, 6);
  g->addWidget(new QLabel(QStringLiteral("評価するスタッフ："), body), 1, 0);
  ComboWriter = new QComboBox(body);
  ComboWriter->setObjectName(QStringLiteral("ComboWriter"));
  ComboWriter->setMinimumWidth(130);
  g->addWidget(ComboWriter, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("評価されるスタッフ："), body), 1, 2);
  ComboTarget = new QComboBox(body);
  ComboTarget->setObjectName(QStringLiteral("ComboTarget"));
  ComboTarget->setMinimumWidth(130);
  g->addWidget(ComboTarget, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("入力日："), body), 1, 4);
  DBoxDate = new TDateTimePicker(body);
  DBoxDate->setObjectName(QStringLiteral("DBoxDate"));
  DBoxDate->SetFormat(QStringLiteral("yyyy年m月d日"));
  g->addWidget(DBoxDate, 1, 5);
  GridEstimation = new TJrelStringGrid(body);
  GridEstimation->setObjectName(QStringLiteral("GridEstimation"));
  GridEstimation->SetDefaultRowHeight(24);
  GridEstimation->SetFixedRows(1);
  GridEstimation->SetFixedCols(1);
  GridEstimation->SetDefaultDrawing(false);
  GridEstimation->setMinimumHeight(240);
  GridEstimation->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect,
                                      TGridDrawState) { DrawCell(canvas, col, row, rect); };
  GridEstimation->OnCheckCellClick = [this](QObject*, int col, int row, bool) { CheckCellClick(col, row); };
  GridEstimation->OnSetEditText = [this](QObject*, int col, int row, const QString& text) {
    if (!FShowing) NumberEdited(col, row, text);
  };
  GridEstimation->OnClick = [this](QObject*) { GridEstimation->InvalidateGrid(); };
  // The item column takes the width the grid has on the screen; the pointer is a hand over
  // the answer cells.
  GridEstimation->viewport()->setMouseTracking(true);
  GridEstimation->viewport()->installEventFilter(this);
  g->addWidget(GridEstimation, 2, 0, 1, 5);
  VLEditorValueList = new TStringGrid(body);
  VLEditorValueList->setObjectName(QStringLiteral("VLEditorValueList"));
  VLEditorValueList->SetColCount(2);
  VLEditorValueList->SetFixedCols(0);
  VLEditorValueList->SetFixedRows(1);
  VLEditorValueList->SetDefaultRowHeight(20);
  VLEditorValueList->SetColWidths(0, 90);
  VLEditorValueList->SetColWidths(1, 40);
  VLEditorValueList->setMaximumWidth(150);
  g->addWidget(VLEditorValueList, 2, 5);
  g->addWidget(new QLabel(QStringLiteral("コメント："), body), 3, 0, 1, 6);
  Memo = new QPlainTextEdit(body);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setMaximumHeight(70);
  ApplyImeMode(Memo, imHira);
  g->addWidget(Memo, 4, 0, 1, 6);
  g->setRowStretch(2, 1);
  g->setColumnStretch(3, 1);
  SetBodyWidget(body);

  connect(ComboWriter, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing) return;
    FSheet->Writer = static_cast<TStaff*>(ItemObject(ComboWriter, index));
    UpdateHeader();
  });
  connect(ComboTarget, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing) return;
    FSheet->Target = static_cast<TStaff*>(ItemObject(ComboTarget, index));
    UpdateHeader();
  });
  DBoxDate->OnChange = [this](QObject*) { FSheet->Date = DBoxDate->Date(); };
  connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
    if (!FShowing) FSheet->Memo = Memo->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
  });
  ButtonOK->OnClick = [this](QObject*) { ButtonOKClick(); };
}

TEstimateDocumentEditor::~TEstimateDocumentEditor() = default;

void TEstimateDocumentEditor::SetDocument(TEstimateDocument* sheet, bool fixedPair) {
  FSheet->Create();
  FSheet->Assign(sheet);
  FShowing = true;
  FillStaffCombos();
  ComboWriter->setEnabled(!fixedPair);
  ComboTarget->setEnabled(!fixedPair);
  DBoxDate->SetDate(FSheet->Date);
  LabelTemplateName->setText(FSheet->GetCaption());
  Memo->setPlainText(QString(FSheet->Memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  VLEditorValueList->setVisible(FSheet->ValueType == evtList);
  VLEditorValueList->SetRowCount(std::max<int>(2, FSheet->ValueList.size() + 1));
  VLEditorValueList->SetCells(0, 0, QStringLiteral("評価"));
  VLEditorValueList->SetCells(1, 0, QStringLiteral("点数"));
  for (int r = 1; r < VLEditorValueList->RowCount(); ++r) {
    const QString line = r - 1 < FSheet->ValueList.size() ? FSheet->ValueList[r - 1] : QString();
    VLEditorValueList->SetCells(0, r, EstimateLineLabel(line));
    VLEditorValueList->SetCells(1, r, line.isEmpty() ? QString() : QString::number(EstimateLinePoints(line)));
  }
  SetupGrid();
  FShowing = false;
  UpdateHeader();
}

bool TEstimateDocumentEditor::Execute() { return ShowModal() == mrOk; }

void TEstimateDocumentEditor::UpdateHeader() {
  SetHeaderText(EditorStaffName(FSheet->Writer) + QStringLiteral("さんが") + EditorStaffName(FSheet->Target) +
                QStringLiteral("さんを評価します"));
}

void TEstimateDocumentEditor::FillStaffCombos() {
  TStaffList* staff = FSheet->Shop ? FSheet->Shop->StaffList() : ActiveStaffList;
  for (QComboBox* combo : {ComboWriter, ComboTarget}) {
    combo->clear();
    if (staff)
      for (TStaff* s : *staff) AddItemObject(combo, s->GetFullName(), s);
  }
  ComboWriter->setCurrentIndex(-1);
  ComboTarget->setCurrentIndex(-1);
  for (int i = 0; i < ComboWriter->count(); ++i) {
    if (ItemObject(ComboWriter, i) == FSheet->Writer) ComboWriter->setCurrentIndex(i);
    if (ItemObject(ComboTarget, i) == FSheet->Target) ComboTarget->setCurrentIndex(i);
  }
}

void TEstimateDocumentEditor::SetupGrid() {
  FPoints.clear();
  TJrelStringGrid* grid = GridEstimation;
  grid->HideEditor();
  if (FSheet->ValueType == evtNumber) {
    grid->SetColCount(3);
    TJrelGridColumn* column = grid->ColumnOf(2);
    column->SetCaption(QStringLiteral("評価"));
    column->SetButtonStyle(cbsSpin);
    column->DataType = dtInteger;
    column->CanEdit = true;
    column->SetAlignment(taRightJustify);
    column->SpinButtonOption().MinValue = FSheet->LowestValue();
    column->SpinButtonOption().MaxValue = FSheet->HighestValue();
    grid->SetColWidths(2, 48);
    grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
  } else {
    for (const QString& line : FSheet->ValueList)
      if (const int points = EstimateLinePoints(line); points != 0) FPoints.append(points);
    grid->SetColCount(2 + FPoints.size());
    for (int i = 0; i < FPoints.size(); ++i) {
      TJrelGridColumn* column = grid->ColumnOf(2 + i);
      column->SetCaption(QString::number(FPoints[i]));
      column->SetButtonStyle(cbsCheckBox);
      column->CanEdit = false;
      grid->SetColWidths(2 + i, 20);
    }
    grid->SetOptions(grid->Options() & ~(goEditing | goAlwaysShowEditor));
  }
  for (int c = 0; c < 2; ++c) grid->ColumnOf(c)->CanEdit = false;
  grid->ColumnOf(0)->SetCaption(QStringLiteral("分類"));
  grid->ColumnOf(1)->SetCaption(QStringLiteral("評価項目"));
  grid->SetColWidths(0, 64);
  FitItemColumn();

  TEstimationList* items = FSheet->GetAllEstimations();
  grid->SetRowCount(std::max(2, items->Count() + 1));
  for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, 0, grid->ColumnOf(c)->Caption());
  TEstimationCategory* previous = nullptr;
  for (int r = 1; r < grid->RowCount(); ++r) {
    TEstimation* item = r - 1 < items->Count() ? items->GetItem(r - 1) : nullptr;
    const bool first = item && item->Category != previous;
    if (item) previous = item->Category;
    grid->SetCells(0, r, first && item->Category ? item->Category->GetCaption() : QString());
    grid->SetCells(1, r, item ? item->GetCaption() : QString());
    grid->SetObjects(1, r, item);
    EstimateFitRowHeight(grid, r, grid->Cells(1, r));
    FillRow(r);
  }
  grid->SetCol(2 < grid->ColCount() ? 2 : grid->ColCount() - 1);
  grid->SetRow(1);
  // Choosing the first answer column scrolls a grid that is not on the screen yet: the items'
  // texts stay in view.
  grid->SetLeftCol(grid->FixedCols());
}

void TEstimateDocumentEditor::FitItemColumn() {
  TJrelStringGrid* grid = GridEstimation;
  if (grid->ColCount() < 2) return;
  int others = grid->ColWidths(0);
  for (int c = 2; c < grid->ColCount(); ++c) others += grid->ColWidths(c);
  const int width = std::max(160, grid->viewport()->width() - others - 32);
  if (grid->ColWidths(1) != width) grid->SetColWidths(1, width);
  grid->SetLeftCol(grid->FixedCols());
}

bool TEstimateDocumentEditor::IsAnswerCell(int col, int row) const {
  return RowItem(row) && col >= 2 && col < GridEstimation->ColCount();
}

bool TEstimateDocumentEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == GridEstimation->viewport()) {
    if (event->type() == QEvent::Resize) {
      FitItemColumn();
    } else if (event->type() == QEvent::MouseMove) {
      const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
      int col = -1, row = -1;
      if (GridEstimation->MouseToCell(p.x(), p.y(), col, row) && IsAnswerCell(col, row))
        GridEstimation->viewport()->setCursor(Qt::PointingHandCursor);
      else
        GridEstimation->viewport()->unsetCursor();
    }
  }
  return TCustomSmallDlg::eventFilter(watched, event);
}

TEstimation* TEstimateDocumentEditor::RowItem(int row) const {
  return row >= 1 && row < GridEstimation->RowCount() ? static_cast<TEstimation*>(GridEstimation->Objects(1, row))
                                                      : nullptr;
}

int TEstimateDocumentEditor::ColumnPoints(int col) const {
  const int i = col - 2;
  return i >= 0 && i < FPoints.size() ? FPoints[i] : 0;
}

void TEstimateDocumentEditor::FillRow(int row) {
  TEstimation* item = RowItem(row);
  const bool showing = FShowing;
  FShowing = true;
  if (FSheet->ValueType == evtNumber) {
    GridEstimation->SetCells(2, row, item && item->Value != 0 ? QString::number(item->Value) : QString());
  } else {
    for (int c = 2; c < GridEstimation->ColCount(); ++c)
      GridEstimation->SetCells(c, row, item && item->Value == ColumnPoints(c) ? QStringLiteral("1") : QString());
  }
  FShowing = showing;
  GridEstimation->InvalidateGrid();
}

void TEstimateDocumentEditor::CheckCellClick(int col, int row) {
  TEstimation* item = RowItem(row);
  if (!item || FSheet->ValueType != evtList || ColumnPoints(col) == 0) return;
  item->Value = ColumnPoints(col);
  FillRow(row);
}

void TEstimateDocumentEditor::NumberEdited(int col, int row, const QString& text) {
  TEstimation* item = RowItem(row);
  if (!item || FSheet->ValueType != evtNumber || col != 2) return;
  bool ok = false;
  const qlonglong v = text.trimmed().toLongLong(&ok);
  item->Value = !ok ? 0 : v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

QString TEstimateDocumentEditor::CheckComplete() const {
  TEstimationList* items = FSheet->AllEstimations();
  const bool typed = FSheet->ValueType == evtNumber;
  // A picked answer is above 0; a typed one is anything but 0 (then checked against the range).
  bool complete = FSheet->Writer && FSheet->Target;
  for (TEstimation* item : *items) complete = complete && (typed ? item->Value != 0 : item->Value > 0);
  if (!complete) return QStringLiteral("入力が完了していません");
  if (typed)
    for (TEstimation* item : *items)
      if (!FSheet->IsValueInRange(item->Value))
        return QStringLiteral("評価は%1～%2の数字で入力してください。\r\n（%3）")
            .arg(FSheet->LowestValue())
            .arg(FSheet->HighestValue())
            .arg(item->GetCaption());
  return QString();
}

void TEstimateDocumentEditor::ButtonOKClick() {
  GridEstimation->HideEditor();
  FSheet->GetAllEstimations();
  const QString problem = CheckComplete();
  if (problem.isEmpty()) return;
  ShowMessage(problem);
  SetModalResult(mrNone);
}

void TEstimateDocumentEditor::DrawCell(QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = GridEstimation->Cells(col, row);
  if (row == 0) {
    EstimatePaintCell(canvas, rect, text, clGridHeader, ecaCentre, true);
    return;
  }
  if (col == 0) {
    // A category is named in its first row; the rows below join it.
    EstimatePaintCell(canvas, rect, text, clGridFixed, ecaText, false, text.isEmpty() ? 2 : 0);
    return;
  }
  const TColor color = row == GridEstimation->Row() ? clGridCurrentRow : clWhite;
  if (col == 1)
    EstimatePaintCell(canvas, rect, text, color, ecaText);
  else if (FSheet->ValueType == evtNumber)
    EstimatePaintCell(canvas, rect, text, color, ecaRight);
  else
    EstimatePaintCell(canvas, rect, text == QStringLiteral("1") ? QStringLiteral("○") : QString(), color, ecaCentre);
}

TEstimateDocumentEditor* GetEstimateDocumentEditor() {
  static QPointer<TEstimateDocumentEditor> dialog;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TEstimateDocumentEditor>();
    if (auto* app = QCoreApplication::instance())
      QObject::connect(app, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
  }
  return dialog;
}
