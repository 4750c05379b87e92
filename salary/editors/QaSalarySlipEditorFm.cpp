#include "salary/editors/QaSalarySlipEditorFm.h"

#include "salary/editors/EditorControls.h"
#include "salary/editors/QaSalaryRowEditorFm.h"
#include "salary/editors/QaSalaryRowSelectorFm.h"
#include "salary/model/QaScoreXML.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

enum { kColMark = 0, kColCaption = 1, kColDescription = 2, kColAmount = 3, kColMemo = 4, kSlipCols = 5 };
constexpr int kSlipRowHeight = 18;
constexpr TGridOptions kSlipGridOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;

bool IsAutoAmount(const TQaSalaryRow* row) { return row->RowType == srAmount && row->ValueType == svAuto; }

}  // namespace

TQaSalarySlipEditor::TQaSalarySlipEditor(QWidget* parent)
    : TCustomSmallDlg(parent), FWorkSlip(std::make_unique<TQaSalarySlip>()) {
  setObjectName(QStringLiteral("QaSalarySlipEditor"));
  SetHeaderText(QStringLiteral("給与明細書の内容を確認してください"));
  resize(620, 600);
  FRowSelector = TCustomSmallDlg::Create<TQaSalaryRowSelector>(this);
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(6, 4, 6, 4);
  PageMain = new QTabWidget(body);
  PageMain->setObjectName(QStringLiteral("PageMain"));

  auto* sheetSlip = new QWidget;
  sheetSlip->setObjectName(QStringLiteral("SheetSlip"));
  auto* slipBox = new QVBoxLayout(sheetSlip);
  auto* tools = new QHBoxLayout;
  ButtonCalc = MakeEditorButton(sheetSlip, "ButtonCalc", QStringLiteral("再計算"),
                                QStringLiteral("全ての自動計算項目を再計算します\r\n成績の数字を変更した場合などは一度実行してください"));
  ButtonRow = MakeEditorButton(sheetSlip, "ButtonRow", QStringLiteral("明細行"), QString());
  PanelInfo = new QLabel(sheetSlip);
  PanelInfo->setObjectName(QStringLiteral("PanelInfo"));
  CBoxDetail = new QCheckBox(QStringLiteral("詳細表示"), sheetSlip);
  CBoxDetail->setObjectName(QStringLiteral("CBoxDetail"));
  CBoxDetail->setChecked(true);
  tools->addWidget(ButtonCalc);
  tools->addWidget(ButtonRow);
  tools->addWidget(PanelInfo, 1);
  tools->addWidget(CBoxDetail);
  slipBox->addLayout(tools);
  GridSalary = new TStringGrid(sheetSlip);
  GridSalary->setObjectName(QStringLiteral("GridSalary"));
  GridSalary->setToolTip(QStringLiteral("給与項目の一覧が表示されます。\r\n金額を手入力する場合は該当する行の金額欄に入力してください"));
  GridSalary->SetOptions(kSlipGridOptions);
  slipBox->addWidget(GridSalary, 1);
  LabelTotals = new QLabel(sheetSlip);
  LabelTotals->setObjectName(QStringLiteral("LabelTotals"));
  LabelTotals->setWordWrap(true);
  slipBox->addWidget(LabelTotals);
  PageMain->addTab(sheetSlip, QStringLiteral("給与明細書"));

  auto* sheetScore = new QWidget;
  sheetScore->setObjectName(QStringLiteral("SheetScore"));
  auto* scoreBox = new QVBoxLayout(sheetScore);
  auto* scoreTools = new QHBoxLayout;
  ButtonLoadScore = MakeEditorButton(sheetScore, "ButtonLoadScore", QStringLiteral("成績読込..."),
                                     QStringLiteral("成績をファイルから読み込みます"));
  scoreTools->addWidget(ButtonLoadScore);
  scoreTools->addStretch();
  scoreBox->addLayout(scoreTools);
  GridScore = new TStringGrid(sheetScore);
  GridScore->setObjectName(QStringLiteral("GridScore"));
  GridScore->SetOptions(kSlipGridOptions | goEditing | goAlwaysShowEditor);
  scoreBox->addWidget(GridScore, 1);
  PageMain->addTab(sheetScore, QStringLiteral("成績"));
  v->addWidget(PageMain, 1);

  auto* memoLine = new QHBoxLayout;
  MBoxMemo = new QPlainTextEdit(body);
  MBoxMemo->setObjectName(QStringLiteral("MBoxMemo"));
  MBoxMemo->setToolTip(QStringLiteral("この給与明細書に対する備考を記入してください。"));
  MBoxMemo->setFixedHeight(48);
  ApplyImeMode(MBoxMemo, imHira);
  memoLine->addWidget(new QLabel(QStringLiteral("備考："), body));
  memoLine->addWidget(MBoxMemo, 1);
  v->addLayout(memoLine);
  SetBodyWidget(body);
  ButtonOK->setToolTip(QStringLiteral("内容がよければ押してください。\r\n給与明細書が保存されます。"));
  ButtonCancel->setToolTip(QStringLiteral("データの編集を取り消す場合に押してください。\r\nこの給与明細書は保存されません。"));

  PopupTool = new QMenu(this);
  popAdd = PopupTool->addAction(QStringLiteral("追加..."), this, [this] { popAddClick(); });
  popEdit = PopupTool->addAction(QStringLiteral("編集..."), this, [this] { popEditClick(); });
  popDelete = PopupTool->addAction(QStringLiteral("削除"), this, [this] { popDeleteClick(); });
  PopupTool->addSeparator();
  popUp = PopupTool->addAction(QStringLiteral("上へ"), this, [this] { popMoveClick(-1); });
  popDown = PopupTool->addAction(QStringLiteral("下へ"), this, [this] { popMoveClick(1); });
  PopupTool->addSeparator();
  popShowExpression = PopupTool->addAction(QStringLiteral("計算式の確認"), this, [this] { popShowExpressionClick(); });
  popCalcRow = PopupTool->addAction(QStringLiteral("この項目のみ再計算"), this, [this] { popCalcRowClick(); });
  PopupTool->addSeparator();
  popAddFromLibrary2 = PopupTool->addAction(QStringLiteral("行リストから追加..."), this, [this] { popAddFromLibrary2Click(); });
  popAddFromOtherTemplate2 =
      PopupTool->addAction(QStringLiteral("テンプレートから追加..."), this, [this] { popAddFromOtherTemplate2Click(); });
  connect(PopupTool, &QMenu::aboutToShow, this, [this] { PopupToolPopup(); });
  GridSalary->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GridSalary, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupTool->popup(GridSalary->mapToGlobal(p)); });
  ButtonRow->OnClick = [this](QObject*) { PopupTool->popup(ButtonRow->mapToGlobal(ButtonRow->rect().bottomLeft())); };
  ButtonCalc->OnClick = [this](QObject*) { ButtonCalcClick(); };
  ButtonLoadScore->OnClick = [this](QObject*) { ButtonOpenScoreClick(); };
  connect(CBoxDetail, &QCheckBox::toggled, this, [this] { FillSlipRows(); });
  connect(MBoxMemo, &QPlainTextEdit::textChanged, this, [this] {
    if (!FFilling) FWorkSlip->Memo = MBoxMemo->toPlainText();
  });

  GridSalary->OnSelectCell = [this](QObject*, int col, int row, bool& can) {
    if (row < 1) {
      can = false;
      return;
    }
    GridSalarySelectCell(col, row);
  };
  GridSalary->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    GridSalarySetEditText(col, row, value);
  };
  // A typed amount is shown with its separators once the cell is left.
  GridSalary->OnEditDone = [this](QObject*, int col, int row) {
    if (col == kColAmount && !FFilling && RowOfGrid(row)) ShowSlipRow(row);
  };
  GridSalary->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridSalary->MouseToCell(x, y, col, row) && row >= 1 && row != GridSalary->Row()) GridSalary->SetRow(row);
    GridSalary->InvalidateGrid();
  };
  GridSalary->OnTopLeftChanged = [this](QObject*) { GridSalary->InvalidateGrid(); };
  GridSalary->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawSlipCell(GridSalary, canvas, col, row, rect);
  };
  GridScore->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    GridScoreSetEditText(col, row, value);
  };
  GridScore->OnSelectCell = [](QObject*, int col, int row, bool& can) { can = col == 1 && row >= 1; };
  GridScore->viewport()->installEventFilter(this);
  GridScore->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    canvas.fillRect(rect, row == 0 ? ToQColor(GridScore->FixedColor()) : QColor(Qt::white));
    // On white every cell, the current one too (the grid would pen it in the highlight's text
    // colour, white on white).
    canvas.setPen(ToQColor(clWindowText));
    const QString text = GridScore->Cells(col, row);
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    if (row == 0)
      canvas.drawText(rect, flags | Qt::AlignHCenter, text);
    else if (col == 0)
      canvas.drawText(rect, flags | Qt::AlignLeft, QStringLiteral(" ") + text);
    else
      canvas.drawText(rect, flags | Qt::AlignRight, text + QStringLiteral(" "));
  };
}

TQaSalarySlipEditor::~TQaSalarySlipEditor() = default;

bool TQaSalarySlipEditor::Execute(TQaSalarySlip* slip) {
  FFilling = true;
  MBoxMemo->clear();
  FFilling = false;
  SetSlip(slip);
  if (ShowModal() != mrOk) return false;
  if (slip) slip->Assign(FWorkSlip.get());
  return true;
}

void TQaSalarySlipEditor::SetSlip(const TQaSalarySlip* slip) {
  FWorkSlip = std::make_unique<TQaSalarySlip>();
  if (slip) FWorkSlip->Assign(slip);
  ShowSlip();
}

void TQaSalarySlipEditor::ShowSlip() {
  FFilling = true;
  setWindowTitle(FWorkSlip->Caption);
  QString info = QStringLiteral("[ %1 ]  %2").arg(FWorkSlip->EmployeeCode, FWorkSlip->EmployeeName);
  if (TemplateList && !FWorkSlip->TemplateID.isEmpty())
    if (const TQaSalarySlip* t = TemplateList->FindByID(FWorkSlip->TemplateID)) info += QStringLiteral(" ") + t->Caption;
  PanelInfo->setText(info);
  MBoxMemo->setPlainText(FWorkSlip->Memo);
  MBoxMemo->setEnabled(true);
  FFilling = false;
  FillSlipRows();
  FillScoreGrid();
  PageMain->setCurrentIndex(0);
}

TQaSalaryRow* TQaSalarySlipEditor::RowOfGrid(int row) const {
  if (row < 1 || row >= GridSalary->RowCount()) return nullptr;
  return static_cast<TQaSalaryRow*>(GridSalary->Objects(kColMark, row));
}

int TQaSalarySlipEditor::GridSalaryRow() const { return GridSalary->Row(); }

void TQaSalarySlipEditor::SelectGridRow(int row) {
  if (row >= 1 && row < GridSalary->RowCount()) GridSalary->SetRow(row);
}

void TQaSalarySlipEditor::FillSlipRows() {
  FFilling = true;
  GridSalary->HideEditor();
  GridSalary->SetOptions(kSlipGridOptions);
  const TQaSalaryRowList* rows = FWorkSlip->Rows();
  GridSalary->SetColCount(kSlipCols);
  GridSalary->SetRowCount(std::max(2, rows->Count() + 1));
  GridSalary->SetFixedCols(0);
  GridSalary->SetFixedRows(1);
  GridSalary->SetDefaultRowHeight(kSlipRowHeight);
  for (int r = 0; r < GridSalary->RowCount(); ++r)
    for (int c = 0; c < kSlipCols; ++c) {
      GridSalary->SetCells(c, r, QString());
      GridSalary->SetObjects(c, r, nullptr);
    }
  static const char16_t* const kHeads[kSlipCols] = {u"", u"項目", u"摘要", u"金額", u"備考"};
  static const int kWidths[kSlipCols] = {20, 140, 200, 64, 132};
  for (int c = 0; c < kSlipCols; ++c) {
    GridSalary->SetCells(c, 0, QString::fromUtf16(kHeads[c]));
    GridSalary->SetColWidths(c, kWidths[c]);
  }
  for (int i = 0; i < rows->Count(); ++i) {
    TQaSalaryRow* row = rows->GetItem(i);
    row->CheckCalcText();
    GridSalary->SetObjects(kColMark, i + 1, row);
    ShowSlipRow(i + 1);
  }
  AdjustRowHeights();
  GridSalary->InvalidateGrid();
  FFilling = false;
  GridSalarySelectCell(GridSalary->Col(), GridSalary->Row());
  ShowTotals();
}

void TQaSalarySlipEditor::ShowTotals() {
  QPalette colours = LabelTotals->palette();
  if (FWorkSlip->Rows()->Count() == 0 && FWorkSlip->TemplateID.isEmpty()) {
    LabelTotals->setText(SalaryNoSystemText());
    colours.setColor(QPalette::WindowText, Qt::red);
  } else {
    const TSalarySlipTotals totals = SalarySlipTotals(FWorkSlip.get());
    LabelTotals->setText(SalarySlipTotalsText(totals));
    colours.setColor(QPalette::WindowText, totals.NetAgrees() ? palette().color(QPalette::WindowText) : QColor(Qt::red));
  }
  LabelTotals->setPalette(colours);
}

void TQaSalarySlipEditor::ShowSlipRow(int gridRow) {
  TQaSalaryRow* row = RowOfGrid(gridRow);
  if (!row) return;
  const bool wasFilling = FFilling;
  FFilling = true;
  for (int c = 0; c < kSlipCols; ++c) GridSalary->SetCells(c, gridRow, QString());
  if (row->RowType != srBlank) GridSalary->SetCells(kColCaption, gridRow, row->Caption);
  if (row->RowType == srAmount) GridSalary->SetCells(kColDescription, gridRow, row->GetDescription(CBoxDetail->isChecked()));
  if (row->RowType == srAmount || row->RowType == srTotal)
    GridSalary->SetCells(kColAmount, gridRow, FormatFloat(QStringLiteral(",0"), row->Value.ToDouble()));
  GridSalary->SetCells(kColMemo, gridRow, row->Memo);
  FFilling = wasFilling;
}

void TQaSalarySlipEditor::AdjustRowHeights() {
  const QFontMetrics fm(GridSalary->font());
  for (int r = 1; r < GridSalary->RowCount(); ++r) {
    int height = kSlipRowHeight;
    for (int c = 0; c < kSlipCols; ++c) {
      const QString text = GridSalary->Cells(c, r);
      if (text.isEmpty()) continue;
      const QRect need = fm.boundingRect(QRect(0, 0, std::max(1, GridSalary->ColWidths(c)), 10000),
                                         Qt::TextWordWrap | Qt::AlignCenter, text);
      height = std::max(height, need.height());
    }
    GridSalary->SetRowHeights(r, height > kSlipRowHeight ? height + 4 : kSlipRowHeight);
  }
}

void TQaSalarySlipEditor::FillScoreGrid() {
  FFilling = true;
  GridScore->HideEditor();
  const QStringList visible = ScoreColumns.split(QLatin1Char(','), Qt::SkipEmptyParts);
  QStringList shown;
  for (const QString& s : visible) shown << s.trimmed();
  const TQaScoreItemList* items = FWorkSlip->Score()->Items();
  QList<TQaScoreItem*> listed;
  for (int i = 0; i < items->Count(); ++i)
    if (shown.isEmpty() || shown.contains(QString::number(i + 4))) listed << items->GetItem(i);
  GridScore->SetColCount(2);
  GridScore->SetRowCount(std::max(2, static_cast<int>(listed.size()) + 1));
  GridScore->SetFixedCols(1);
  GridScore->SetFixedRows(1);
  for (int r = 0; r < GridScore->RowCount(); ++r)
    for (int c = 0; c < 2; ++c) {
      GridScore->SetCells(c, r, QString());
      GridScore->SetObjects(c, r, nullptr);
    }
  GridScore->SetCells(0, 0, QStringLiteral("項目名"));
  GridScore->SetCells(1, 0, QStringLiteral("成績"));
  const QFontMetrics fm(GridScore->font());
  int widest = 0;
  for (int i = 0; i < listed.size(); ++i) {
    GridScore->SetCells(0, i + 1, listed[i]->Caption);
    GridScore->SetCells(1, i + 1, FormatFloat(QStringLiteral(",0.#"), static_cast<double>(listed[i]->Value)));
    GridScore->SetObjects(0, i + 1, listed[i]);
  }
  GridScore->SetColWidths(1, 100);
  FitScoreCaptions();
  FFilling = false;
}

void TQaSalarySlipEditor::FitScoreCaptions() {
  // By the grid's width as it is shown: the tab is filled before the window shows, while the
  // hidden grid is still narrow, so the captions are fitted again when its size changes.
  const QFontMetrics fm(GridScore->font());
  int widest = 0;
  for (int r = 1; r < GridScore->RowCount(); ++r) widest = std::max(widest, fm.horizontalAdvance(GridScore->Cells(0, r)));
  const int room = GridScore->viewport()->width() - 100 - 48;
  GridScore->SetColWidths(0, std::max(40, std::min(std::max(GridScore->DefaultColWidth(), widest + 32), room)));
  GridScore->InvalidateGrid();
}

bool TQaSalarySlipEditor::eventFilter(QObject* watched, QEvent* event) {
  if (GridScore && watched == GridScore->viewport() && event->type() == QEvent::Resize) FitScoreCaptions();
  return TCustomSmallDlg::eventFilter(watched, event);
}

void TQaSalarySlipEditor::GridSalarySelectCell(int col, int row) {
  if (FFilling) return;
  const TQaSalaryRow* r = RowOfGrid(row);
  const bool editable = r && r->RowType == srAmount && (col == kColAmount || col == kColMemo);
  GridSalary->SetOptions(editable ? kSlipGridOptions | goEditing | goAlwaysShowEditor : kSlipGridOptions);
  GridSalary->InvalidateGrid();
}

bool TQaSalarySlipEditor::ParseAmount(TQaSalaryRow* row, const QString& text) {
  QString digits = text;
  digits.remove(QLatin1Char(','));
  bool ok = false;
  const int value = digits.toInt(&ok);
  // The two lowest values serve as the mark of unreadable text.
  if (!ok || value <= std::numeric_limits<int>::min() + 1) {
    row->Value = Currency(0);
    return false;
  }
  row->Value = Currency(value);
  return true;
}

void TQaSalarySlipEditor::GridSalarySetEditText(int col, int gridRow, const QString& value) {
  if (FFilling) return;
  TQaSalaryRow* row = RowOfGrid(gridRow);
  if (!row || row->RowType != srAmount) return;
  if (col == kColAmount) {
    ParseAmount(row, value);
    RecalcDependents();
  } else if (col == kColMemo) {
    row->Memo = value;
  }
}

void TQaSalarySlipEditor::RecalcDependents() {
  // One pass from the top: a total naming a total further down sees its previous amount.
  for (int r = 1; r < GridSalary->RowCount(); ++r) {
    TQaSalaryRow* row = RowOfGrid(r);
    if (!row || (row->RowType != srTotal && !row->UsesRowValues)) continue;
    row->Calculate();
    ShowSlipRow(r);
  }
  ShowTotals();
}

void TQaSalarySlipEditor::GridScoreSetEditText(int col, int row, const QString& value) {
  if (FFilling || col != 1) return;
  auto* item = static_cast<TQaScoreItem*>(GridScore->Objects(0, row));
  if (!item) return;
  QString text = value;
  text.remove(QLatin1Char(','));
  bool ok = false;
  const double number = text.trimmed().toDouble(&ok);
  if (ok) item->Value = number;
}

void TQaSalarySlipEditor::ButtonOpenScoreClick() {
  QString fileName;
  if (!Dialogs().OpenFileDialog(QString(), QStringLiteral("成績データ(*.xml)|*.xml"), fileName)) return;
  TQaScoreXML reader;
  reader.Target = FWorkSlip->Score();
  if (!reader.LoadFromFile(fileName))
    ShowError(QStringLiteral("成績データを読み込めませんでした。\r\nファイルの内容を確認してください。"));
  FillScoreGrid();
}

void TQaSalarySlipEditor::ButtonCalcClick() {
  if (FWorkSlip->Rows()->Count() == 0) {
    ShowMessage(QStringLiteral("この給与明細には計算する項目がありません。\r\n") + SalaryNoSystemText());
    return;
  }
  if (Dialogs().MessageDlg(QStringLiteral("全ての自動計算項目を再計算します。\r\n現在の数字は上書きされます。\r\n\r\nよろしいですか？"),
                           TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes)
    return;
  FWorkSlip->Recalculate();
  ShowSlip();
}

void TQaSalarySlipEditor::PopupToolPopup() {
  const int r = GridSalary->Row();
  const TQaSalaryRow* row = RowOfGrid(r);
  for (QAction* a : PopupTool->actions()) a->setEnabled(row != nullptr);
  if (!row) return;
  popUp->setEnabled(r >= 2);
  popDown->setEnabled(r < GridSalary->RowCount() - 1);
  popCalcRow->setEnabled(IsAutoAmount(row));
}

void TQaSalarySlipEditor::popAddClick() {
  if (AddSlipRowWithEditor(this, FWorkSlip.get())) FillSlipRows();
}

void TQaSalarySlipEditor::popEditClick() {
  const int r = GridSalary->Row();
  TQaSalaryRow* row = RowOfGrid(r);
  if (row && EditSlipRowWithEditor(this, FWorkSlip.get(), row)) ShowSlipRow(r);
}

void TQaSalarySlipEditor::popDeleteClick() {
  TQaSalaryRow* row = CurrentRow();
  if (!row || !ConfirmSlipRowDelete(row)) return;
  TQaSalaryRowList* rows = FWorkSlip->Rows();
  // Without the row a total may reach further up: a loop it would close keeps the row.
  const int index = rows->IndexOf(row);
  std::unique_ptr<TQaSalaryRow> taken(rows->Extract(index));
  if (!SlipRowsWithoutCycle(FWorkSlip.get())) {
    rows->Insert(index, taken.release());
    return;
  }
  FillSlipRows();
}

void TQaSalarySlipEditor::popMoveClick(int step) {
  TQaSalaryRow* row = CurrentRow();
  if (!row) return;
  TQaSalaryRowList* rows = FWorkSlip->Rows();
  const int i = rows->IndexOf(row), j = i + step;
  if (j < 0 || j >= rows->Count()) return;
  rows->Move(i, j);
  if (!SlipRowsWithoutCycle(FWorkSlip.get())) {
    rows->Move(j, i);
    return;
  }
  FillSlipRows();
  SelectGridRow(j + 1);
}

void TQaSalarySlipEditor::popShowExpressionClick() {
  TQaSalaryRow* row = CurrentRow();
  if (row) ShowMessage(row->GetHint(true));
}

void TQaSalarySlipEditor::popCalcRowClick() {
  const int r = GridSalary->Row();
  TQaSalaryRow* row = RowOfGrid(r);
  if (!row) return;
  row->Calculate();
  ShowSlipRow(r);
  RecalcDependents();
}

void TQaSalarySlipEditor::AddCopyOf(const TQaSalaryRow* source) {
  if (!source) return;
  auto copy = std::make_unique<TQaSalaryRow>();
  copy->Assign(source);
  copy->RowID = 0;  // the slip's row list gives it a number of its own
  TQaSalaryRowList* rows = FWorkSlip->Rows();
  rows->Add(copy.release());
  if (!SlipRowsWithoutCycle(FWorkSlip.get())) rows->Delete(rows->Count() - 1);
  FillSlipRows();
}

bool TQaSalarySlipEditor::FormCloseQuery() {
  return ModalResult() != mrOk || SlipRowsWithoutCycle(FWorkSlip.get());
}

void TQaSalarySlipEditor::popAddFromLibrary2Click() {
  if (FRowSelector->ExecuteLibrary(RowLibrary)) AddCopyOf(FRowSelector->GetSelectedRow());
}

void TQaSalarySlipEditor::popAddFromOtherTemplate2Click() {
  if (FRowSelector->ExecuteTemplates(TemplateList)) AddCopyOf(FRowSelector->GetSelectedRow());
}

void TQaSalarySlipEditor::DrawSlipCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = grid->Cells(col, row);
  if (row == 0) {
    canvas.fillRect(rect, ToQColor(grid->FixedColor()));
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    return;
  }
  const auto* salaryRow = static_cast<const TQaSalaryRow*>(grid->Objects(kColMark, row));
  if (!salaryRow) {
    canvas.fillRect(rect, QColor(0x80, 0x80, 0x80));
    return;
  }
  const bool current = row == grid->Row();
  QColor back = current ? palette().color(QPalette::Highlight) : ToQColor(FConfig.GetRowColor(salaryRow->RowType % 4));
  const QColor fore = current ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText);
  const bool amountOrTotal = salaryRow->RowType == srAmount || salaryRow->RowType == srTotal;
  if (col == kColMark && amountOrTotal) back = ToQColor(FConfig.GetCalcTypeColor(salaryRow->CalcType % 3));
  if (col == kColAmount && IsAutoAmount(salaryRow)) back = ToQColor(clBtnFace);
  canvas.fillRect(rect, back);
  canvas.setPen(fore);
  const int single = Qt::TextSingleLine | Qt::AlignVCenter;
  if (col == kColAmount || (col == kColCaption && salaryRow->RowType == srTotal)) {
    canvas.drawText(rect, single | Qt::AlignRight, text + QStringLiteral(" "));
  } else if (col == kColMark || col == kColCaption) {
    canvas.drawText(rect, single | Qt::AlignLeft, QStringLiteral(" ") + text);
  } else if (IsAutoAmount(salaryRow)) {
    canvas.drawText(rect.translated(2, 2), Qt::TextWordWrap | Qt::AlignVCenter | Qt::AlignLeft, text);
  } else {
    canvas.drawText(rect, single | Qt::AlignLeft, QStringLiteral(" ") + text);
  }
  if (col == kColMark && IsAutoAmount(salaryRow)) {
    const QIcon mark = style()->standardIcon(QStyle::SP_BrowserReload);
    const int side = std::min(14, std::min(rect.width(), rect.height()) - 2);
    mark.paint(&canvas, QRect(rect.center() - QPoint(side / 2, side / 2), QSize(side, side)));
  }
}
