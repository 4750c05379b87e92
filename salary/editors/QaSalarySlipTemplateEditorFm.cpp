#include "salary/editors/QaSalarySlipTemplateEditorFm.h"

#include "salary/editors/EditorControls.h"
#include "salary/editors/QaSalaryRowEditorFm.h"
#include "salary/editors/QaSalaryRowSelectorFm.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum { kTplColMark = 0, kTplColCaption = 1, kTplColDescription = 2, kTplColAmount = 3, kTplColMemo = 4, kTplCols = 5 };
constexpr TGridOptions kTemplateGridOptions = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect;
constexpr int kSalaryRowRole = Qt::UserRole + 2;

}  // namespace

TQaSalarySlipTemplateEditor::TQaSalarySlipTemplateEditor(QWidget* parent)
    : TCustomSmallDlg(parent), FWorkSlip(std::make_unique<TQaSalarySlip>()) {
  setObjectName(QStringLiteral("QaSalarySlipTemplateEditor"));
  SetHeaderText(QStringLiteral("給与明細テンプレートの内容を設定してください"));
  resize(600, 600);
  FRowSelector = TCustomSmallDlg::Create<TQaSalaryRowSelector>(this);
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  EBoxCaption = new QLineEdit(body);
  EBoxCaption->setObjectName(QStringLiteral("EBoxCaption"));
  EBoxCaption->setToolTip(QStringLiteral("給与テンプレートの名称を入力してください。\r\n例）技術者給与体系、アシスタント給与体系"));
  ApplyImeMode(EBoxCaption, imHira);
  top->addWidget(new QLabel(QStringLiteral("名称："), body));
  top->addWidget(EBoxCaption, 1);
  v->addLayout(top);
  auto* tools = new QHBoxLayout;
  ButtonAdd = MakeEditorButton(body, "ButtonAdd", QStringLiteral("追加"), QStringLiteral("給与項目の追加を行います。"));
  ButtonEdit = MakeEditorButton(body, "ButtonEdit", QStringLiteral("編集"), QStringLiteral("選択している給与項目の内容を修正します。"));
  ButtonDel = MakeEditorButton(body, "ButtonDel", QStringLiteral("削除"), QStringLiteral("選択している給与項目を削除します。"));
  ButtonUp = MakeEditorButton(body, "ButtonUp", QStringLiteral("↑"), QStringLiteral("選択している給与項目をひとつ上に移動します。"), -1);
  ButtonDown = MakeEditorButton(body, "ButtonDown", QStringLiteral("↓"), QStringLiteral("選択している給与項目をひとつ下に移動します。"), 1);
  ButtonRow = MakeEditorButton(body, "ButtonRow", QStringLiteral("明細行"), QString());
  SpeedButton8 = MakeEditorButton(body, "SpeedButton8", QStringLiteral("必要な成績"), QString());
  for (TXvButton* b : {ButtonAdd, ButtonEdit, ButtonDel, ButtonUp, ButtonDown, ButtonRow, SpeedButton8}) tools->addWidget(b);
  tools->addStretch();
  v->addLayout(tools);
  GridSalary = new TStringGrid(body);
  GridSalary->setObjectName(QStringLiteral("GridSalary"));
  GridSalary->setToolTip(QStringLiteral("設定されている給与項目の一覧が表示されます。\r\n"
                                        "修正する場合は行を選択して「編集」ボタンを押してください。"));
  GridSalary->SetOptions(kTemplateGridOptions);
  v->addWidget(GridSalary, 1);
  auto* etc = new QHBoxLayout;
  MBoxMemo = new QPlainTextEdit(body);
  MBoxMemo->setObjectName(QStringLiteral("MBoxMemo"));
  MBoxMemo->setToolTip(QStringLiteral("このテンプレートに対する備考を記入してください。\r\n"
                                      "例）技術者として3年以上の者、1年目のアシスタントに使用"));
  MBoxMemo->setFixedHeight(48);
  ApplyImeMode(MBoxMemo, imHira);
  etc->addWidget(new QLabel(QStringLiteral("備考："), body));
  etc->addWidget(MBoxMemo, 1);
  v->addLayout(etc);
  SetBodyWidget(body);
  ButtonOK->setToolTip(QStringLiteral("内容がよければ押してください。\r\nテンプレートが保存されます。"));
  ButtonCancel->setToolTip(QStringLiteral("データの編集を取り消す場合に押してください。\r\nこのテンプレートは保存されません。"));

  PopupRow = new QMenu(this);
  popAddFromLibrary = PopupRow->addAction(style()->standardIcon(QStyle::SP_FileDialogListView),
                                          QStringLiteral("行リストから追加..."), this, [this] { popAddFromLibraryClick(); });
  PopupRow->addSeparator();
  popAddFromOtherTemplate = PopupRow->addAction(style()->standardIcon(QStyle::SP_FileDialogInfoView),
                                                QStringLiteral("他のテンプレートから追加..."), this,
                                                [this] { popAddFromOtherTemplateClick(); });
  PopupTool = new QMenu(this);
  PopupTool->addAction(QStringLiteral("追加..."), this, [this] { ButtonAddClick(); });
  popEdit = PopupTool->addAction(QStringLiteral("編集..."), this, [this] { ButtonEditClick(); });
  popDelete = PopupTool->addAction(QStringLiteral("削除"), this, [this] { ButtonDelClick(); });
  PopupTool->addSeparator();
  popUp = PopupTool->addAction(QStringLiteral("上へ"), this, [this] { ButtonUpClick(-1); });
  popDown = PopupTool->addAction(QStringLiteral("下へ"), this, [this] { ButtonUpClick(1); });
  PopupTool->addSeparator();
  PopupTool->addAction(QStringLiteral("行リストから追加..."), this, [this] { popAddFromLibraryClick(); });
  PopupTool->addAction(QStringLiteral("他のテンプレートから追加..."), this, [this] { popAddFromOtherTemplateClick(); });
  connect(PopupTool, &QMenu::aboutToShow, this, [this] { PopupToolPopup(); });
  GridSalary->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GridSalary, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupTool->popup(GridSalary->mapToGlobal(p)); });

  ButtonAdd->OnClick = [this](QObject*) { ButtonAddClick(); };
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  ButtonUp->OnClick = [this](QObject*) { ButtonUpClick(-1); };
  ButtonDown->OnClick = [this](QObject*) { ButtonUpClick(1); };
  ButtonRow->OnClick = [this](QObject*) { PopupRow->popup(ButtonRow->mapToGlobal(ButtonRow->rect().bottomLeft())); };
  SpeedButton8->OnClick = [this](QObject*) { SpeedButton8Click(); };
  GridSalary->OnDblClick = [this](QObject*) { ButtonEditClick(); };
  GridSalary->OnSelectCell = [](QObject*, int, int row, bool& can) { can = row >= 1; };
  GridSalary->OnTopLeftChanged = [this](QObject*) { GridSalary->InvalidateGrid(); };
  GridSalary->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    DrawTemplateCell(GridSalary, canvas, col, row, rect);
  };
  connect(EBoxCaption, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FFilling) FWorkSlip->Caption = t;
  });
  connect(MBoxMemo, &QPlainTextEdit::textChanged, this, [this] {
    if (!FFilling) FWorkSlip->Memo = MBoxMemo->toPlainText();
  });
}

TQaSalarySlipTemplateEditor::~TQaSalarySlipTemplateEditor() = default;

bool TQaSalarySlipTemplateEditor::Execute(TQaSalarySlip* templ) {
  ClearControls();
  FWorkSlip = std::make_unique<TQaSalarySlip>();
  if (templ) FWorkSlip->Assign(templ);
  ShowTemplate();
  if (ShowModal() != mrOk) return false;
  if (templ) templ->Assign(FWorkSlip.get());
  return true;
}

void TQaSalarySlipTemplateEditor::ClearControls() {
  FFilling = true;
  EBoxCaption->clear();
  MBoxMemo->clear();
  FFilling = false;
}

void TQaSalarySlipTemplateEditor::ShowTemplate() {
  FFilling = true;
  setWindowTitle(QStringLiteral("給与明細テンプレート : ") + FWorkSlip->Caption);
  EBoxCaption->setText(FWorkSlip->Caption);
  MBoxMemo->setPlainText(FWorkSlip->Memo);
  MBoxMemo->setEnabled(true);
  FFilling = false;
  FillRowGrid();
}

TQaSalaryRow* TQaSalarySlipTemplateEditor::RowOfGrid(int row) const {
  if (row < 1 || row >= GridSalary->RowCount()) return nullptr;
  return static_cast<TQaSalaryRow*>(GridSalary->Objects(kTplColMark, row));
}

void TQaSalarySlipTemplateEditor::FillRowGrid() {
  const TQaSalaryRowList* rows = FWorkSlip->Rows();
  GridSalary->SetColCount(kTplCols);
  GridSalary->SetRowCount(std::max(2, rows->Count() + 1));
  GridSalary->SetFixedCols(0);
  GridSalary->SetFixedRows(1);
  GridSalary->SetDefaultRowHeight(18);
  for (int r = 0; r < GridSalary->RowCount(); ++r)
    for (int c = 0; c < kTplCols; ++c) {
      GridSalary->SetCells(c, r, QString());
      GridSalary->SetObjects(c, r, nullptr);
    }
  static const char16_t* const kHeads[kTplCols] = {u"", u"項目", u"摘要", u"金額", u"備考"};
  static const int kWidths[kTplCols] = {20, 140, 200, 64, 132};
  for (int c = 0; c < kTplCols; ++c) {
    GridSalary->SetCells(c, 0, QString::fromUtf16(kHeads[c]));
    GridSalary->SetColWidths(c, kWidths[c]);
  }
  for (int i = 0; i < rows->Count(); ++i) {
    GridSalary->SetObjects(kTplColMark, i + 1, rows->GetItem(i));
    ShowRow(i + 1);
  }
  GridSalary->InvalidateGrid();
}

void TQaSalarySlipTemplateEditor::ShowRow(int gridRow) {
  TQaSalaryRow* row = RowOfGrid(gridRow);
  if (!row) return;
  GridSalary->SetCells(kTplColCaption, gridRow, row->RowType == srBlank ? QStringLiteral("( 空行 )") : row->Caption);
  GridSalary->SetCells(kTplColDescription, gridRow, row->GetDescription(false));
  QString amount;
  if (row->RowType == srAmount)
    amount = row->ValueType == svAuto ? QStringLiteral("自動計算") : QStringLiteral("手入力");
  else if (row->RowType == srTotal)
    amount = QStringLiteral("合計値");
  GridSalary->SetCells(kTplColAmount, gridRow, amount);
  GridSalary->SetCells(kTplColMemo, gridRow, row->Memo);
}

void TQaSalarySlipTemplateEditor::ButtonAddClick() {
  if (AddSlipRowWithEditor(this, FWorkSlip.get())) FillRowGrid();
}

void TQaSalarySlipTemplateEditor::ButtonEditClick() {
  const int r = GridSalary->Row();
  TQaSalaryRow* row = RowOfGrid(r);
  if (row && EditSlipRowWithEditor(this, FWorkSlip.get(), row)) ShowRow(r);
}

void TQaSalarySlipTemplateEditor::ButtonDelClick() {
  TQaSalaryRow* row = RowOfGrid(GridSalary->Row());
  if (!row || !ConfirmSlipRowDelete(row)) return;
  TQaSalaryRowList* rows = FWorkSlip->Rows();
  // Without the row a total may reach further up: a loop it would close keeps the row.
  const int index = rows->IndexOf(row);
  std::unique_ptr<TQaSalaryRow> taken(rows->Extract(index));
  if (!SlipRowsWithoutCycle(FWorkSlip.get())) {
    rows->Insert(index, taken.release());
    return;
  }
  FillRowGrid();
}

void TQaSalarySlipTemplateEditor::ButtonUpClick(int step) {
  TQaSalaryRow* row = RowOfGrid(GridSalary->Row());
  if (!row) return;
  TQaSalaryRowList* rows = FWorkSlip->Rows();
  const int i = rows->IndexOf(row), j = i + step;
  if (i < 0 || j < 0 || j >= rows->Count()) return;
  rows->Move(i, j);
  if (!SlipRowsWithoutCycle(FWorkSlip.get())) {
    rows->Move(j, i);
    return;
  }
  FillRowGrid();
  const int target = GridSalary->Row() + (j - i);
  if (target >= 1 && target < GridSalary->RowCount()) GridSalary->SetRow(target);
}

void TQaSalarySlipTemplateEditor::AddCopies(const QList<TQaSalaryRow*>& rows) {
  const int before = FWorkSlip->Rows()->Count();
  for (const TQaSalaryRow* source : rows) {
    auto copy = std::make_unique<TQaSalaryRow>();
    copy->Assign(source);
    copy->RowID = 0;  // numbered afresh by this template's row list
    FWorkSlip->Rows()->Add(copy.release());
  }
  if (!SlipRowsWithoutCycle(FWorkSlip.get()))
    while (FWorkSlip->Rows()->Count() > before) FWorkSlip->Rows()->Delete(FWorkSlip->Rows()->Count() - 1);
  FillRowGrid();
}

bool TQaSalarySlipTemplateEditor::FormCloseQuery() {
  return ModalResult() != mrOk || SlipRowsWithoutCycle(FWorkSlip.get());
}

void TQaSalarySlipTemplateEditor::popAddFromLibraryClick() {
  if (FRowSelector->ExecuteLibrary(FRowLibrary)) AddCopies(FRowSelector->SelectedRows());
}

void TQaSalarySlipTemplateEditor::popAddFromOtherTemplateClick() {
  if (FRowSelector->ExecuteTemplates(FTemplateList)) AddCopies(FRowSelector->SelectedRows());
}

void TQaSalarySlipTemplateEditor::PopupToolPopup() {
  const bool row = RowOfGrid(GridSalary->Row()) != nullptr;
  for (QAction* a : {popEdit, popDelete, popUp, popDown}) a->setEnabled(row);
}

QString TQaSalarySlipTemplateEditor::RequiredScoresText() const {
  QStringList names;
  const TQaSalaryRowList* rows = FWorkSlip->Rows();
  QStringList rowNames;  // GetVariables starts its list afresh
  for (int i = 0; i < rows->Count(); ++i) {
    rows->GetItem(i)->GetVariables(rowNames);
    names += rowNames;
  }
  return names.join(QStringLiteral("\r\n"));
}

void TQaSalarySlipTemplateEditor::SpeedButton8Click() { ShowMessage(RequiredScoresText()); }

void TQaSalarySlipTemplateEditor::DrawTemplateCell(TStringGrid* grid, QPainter& canvas, int col, int row, const QRect& rect) {
  const QString text = QStringLiteral(" ") + grid->Cells(col, row);
  const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
  if (row == 0) {
    canvas.fillRect(rect, ToQColor(grid->FixedColor()));
    canvas.drawText(rect, flags | Qt::AlignHCenter, text);
    return;
  }
  const auto* salaryRow = static_cast<const TQaSalaryRow*>(grid->Objects(kTplColMark, row));
  if (!salaryRow) {
    canvas.fillRect(rect, QColor(0x80, 0x80, 0x80));
    return;
  }
  const bool current = row == grid->Row();
  QColor back = current ? palette().color(QPalette::Highlight) : ToQColor(FConfig.GetRowColor(salaryRow->RowType % 4));
  const QColor fore = current ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::WindowText);
  const bool amountOrTotal = salaryRow->RowType == srAmount || salaryRow->RowType == srTotal;
  if (col == kTplColMark && amountOrTotal) back = ToQColor(FConfig.GetCalcTypeColor(salaryRow->CalcType % 3));
  canvas.fillRect(rect, back);
  canvas.setPen(fore);
  canvas.drawText(rect, flags | Qt::AlignLeft, text);
  if (col == kTplColMark && salaryRow->RowType == srAmount && salaryRow->ValueType == svAuto) {
    const QIcon mark = style()->standardIcon(QStyle::SP_BrowserReload);
    const int side = std::min(14, std::min(rect.width(), rect.height()) - 2);
    mark.paint(&canvas, QRect(rect.center() - QPoint(side / 2, side / 2), QSize(side, side)));
  }
}

// ---- the row select dialog ----

TSalaryRowSelectDlg::TSalaryRowSelectDlg(QWidget* parent) : TCustomSmallDlg(parent) {
  setObjectName(QStringLiteral("SalaryRowSelectDlg"));
  setWindowTitle(QStringLiteral("給与項目の選択"));
  resize(520, 420);
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(4, 4, 4, 4);
  auto* splitter = new QSplitter(body);
  TreeVSalaryRow = new QTreeWidget(splitter);
  TreeVSalaryRow->setObjectName(QStringLiteral("TreeVSalaryRow"));
  TreeVSalaryRow->setHeaderHidden(true);
  auto* summary = new QGroupBox(QStringLiteral("概要"), splitter);
  summary->setObjectName(QStringLiteral("GroupBox1"));
  splitter->addWidget(TreeVSalaryRow);
  splitter->addWidget(summary);
  splitter->setStretchFactor(0, 1);
  v->addWidget(splitter, 1);
  SetBodyWidget(body);
  connect(TreeVSalaryRow, &QTreeWidget::currentItemChanged, this, [this] { TreeVSalaryRowChange(); });
}

void TSalaryRowSelectDlg::FormCreate() {
  TCustomSmallDlg::FormCreate();
  SetHeaderText(QStringLiteral("給与項目の選択"));
}

void TSalaryRowSelectDlg::FillTree() {
  TreeVSalaryRow->setUpdatesEnabled(false);
  TreeVSalaryRow->clear();
  if (SalaryTemplates)
    for (int i = 0; i < SalaryTemplates->Count(); ++i) {
      TQaSalarySlip* templ = SalaryTemplates->GetItem(i);
      auto* node = new QTreeWidgetItem(TreeVSalaryRow, {templ->Caption});
      for (int r = 0; r < templ->Rows()->Count(); ++r) {
        TQaSalaryRow* row = templ->Rows()->GetItem(r);
        auto* child = new QTreeWidgetItem(node, {row->Caption});
        child->setData(0, kSalaryRowRole, QVariant::fromValue(static_cast<void*>(row)));
      }
    }
  TreeVSalaryRow->setUpdatesEnabled(true);
  TreeVSalaryRowChange();
}

bool TSalaryRowSelectDlg::Execute() {
  FillTree();
  return ShowModal() == mrOk;
}

TQaSalaryRow* TSalaryRowSelectDlg::GetSelectedRow() const {
  const QTreeWidgetItem* item = TreeVSalaryRow->currentItem();
  return item ? static_cast<TQaSalaryRow*>(item->data(0, kSalaryRowRole).value<void*>()) : nullptr;
}

void TSalaryRowSelectDlg::TreeVSalaryRowChange() { ButtonOK->setEnabled(GetSelectedRow() != nullptr); }

TSalaryRowSelectDlg* GetSalaryRowSelectDlg() {
  static TSalaryRowSelectDlg* dialog = nullptr;
  if (!dialog) {
    dialog = TCustomSmallDlg::Create<TSalaryRowSelectDlg>();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
      delete dialog;
      dialog = nullptr;
    });
  }
  return dialog;
}
