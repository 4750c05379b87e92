#include "salary/editors/QaExpressionEditorFm.h"

#include "salary/editors/EditorControls.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/VesmarDialogs.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Filters mouse moves over a grid's viewport into a callback.
class TMoveFilter : public QObject {
 public:
  TMoveFilter(QObject* parent, std::function<void(int, int)> onMove) : QObject(parent), FOnMove(std::move(onMove)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseMove) {
      const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
      FOnMove(p.x(), p.y());
    }
    return false;
  }

 private:
  std::function<void(int, int)> FOnMove;
};

}  // namespace

TQaExpressionEditor::TQaExpressionEditor(QWidget* parent)
    : TCustomSmallDlg(parent), FWorkExpression(std::make_unique<TQaExpression>()) {
  setObjectName(QStringLiteral("QaExpressionEditor"));
  setWindowTitle(QStringLiteral("計算式"));
  SetHeaderText(QStringLiteral("計算式を作成してください"));
  resize(600, 520);
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(10, 6, 10, 6);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("計算式："), body));
  GridExpression = new TStringGrid(body);
  GridExpression->setObjectName(QStringLiteral("GridExpression"));
  GridExpression->setToolTip(QStringLiteral("作成中の計算式が表示されます"));
  GridExpression->SetFixedCols(0);
  GridExpression->SetFixedRows(0);
  GridExpression->SetColCount(1);
  GridExpression->SetRowCount(1);
  GridExpression->SetGridLineWidth(0);
  GridExpression->SetScrollBars(ssNone);
  GridExpression->SetDefaultRowHeight(24);
  GridExpression->setFixedHeight(30);
  top->addWidget(GridExpression, 1);
  v->addLayout(top);

  auto* tools = new QHBoxLayout;
  ButtonLeft = MakeEditorButton(body, "ButtonLeft", QStringLiteral("←"), QStringLiteral("左へ移動"), -1);
  ButtonRight = MakeEditorButton(body, "ButtonRight", QStringLiteral("→"), QStringLiteral("右へ移動"), 1);
  LabelCurrentSymbol = new QLabel(body);
  LabelCurrentSymbol->setObjectName(QStringLiteral("LabelCurrentSymbol"));
  LabelCurrentSymbol->setToolTip(QStringLiteral("現在選択されている式の要素を表示します"));
  ButtonDel = MakeEditorButton(body, "ButtonDel", QStringLiteral("削除"), QStringLiteral("削除"));
  ButtonCheck = MakeEditorButton(body, "ButtonCheck", QStringLiteral("チェック"), QStringLiteral("計算式のチェック"));
  ButtonElseVariant = MakeEditorButton(body, "ButtonElseVariant", QStringLiteral("その他の項目..."), QString());
  tools->addWidget(ButtonLeft);
  tools->addWidget(ButtonRight);
  tools->addWidget(LabelCurrentSymbol, 1);
  tools->addWidget(ButtonDel);
  tools->addWidget(ButtonCheck);
  tools->addWidget(ButtonElseVariant);
  v->addLayout(tools);

  auto* pads = new QHBoxLayout;
  auto* groupNum = new QGroupBox(QStringLiteral("数値"), body);
  groupNum->setObjectName(QStringLiteral("GroupNum"));
  auto* numGrid = new QGridLayout(groupNum);
  EBoxNum = new QLineEdit(groupNum);
  EBoxNum->setObjectName(QStringLiteral("EBoxNum"));
  EBoxNum->setToolTip(QStringLiteral("数値を入力してください"));
  ApplyImeMode(EBoxNum, imDisable);
  numGrid->addWidget(EBoxNum, 0, 0, 1, 3);
  static const char* const kNumNames[11] = {"ButtonNum0", "ButtonNum1", "ButtonNum2", "ButtonNum3",
                                            "ButtonNum4", "ButtonNum5", "ButtonNum6", "ButtonNum7",
                                            "ButtonNum8", "ButtonNum9", "ButtonNumDot"};
  for (int i = 0; i < 11; ++i) {
    const QString ascii = i < 10 ? QString::number(i) : QStringLiteral(".");
    const QString shown = i < 10 ? QString(QChar(0xFF10 + i)) : QStringLiteral("．");
    auto* b = MakeEditorButton(groupNum, kNumNames[i], shown, ascii, i < 10 ? i : 100);
    b->setMinimumSize(36, 26);
    ButtonNumButtons[i] = b;
    b->OnClick = [this, ascii](QObject*) { EBoxNum->setText(EBoxNum->text() + ascii); };
  }
  // 7 8 9 / 4 5 6 / 1 2 3 / 0 .
  for (int i = 1; i <= 9; ++i) numGrid->addWidget(ButtonNumButtons[i], 1 + (9 - i) / 3, (i - 1) % 3);
  numGrid->addWidget(ButtonNumButtons[0], 4, 0);
  numGrid->addWidget(ButtonNumButtons[10], 4, 1);
  SpeedButton2 = MakeEditorButton(groupNum, "SpeedButton2", QStringLiteral("BS"), QStringLiteral("1文字消します"));
  SpeedButton1 = MakeEditorButton(groupNum, "SpeedButton1", QStringLiteral("クリア"), QStringLiteral("数値をクリアします"));
  ButtonNum = MakeEditorButton(groupNum, "ButtonNum", QStringLiteral("追加"), QStringLiteral("数値がよければ押してください"));
  numGrid->addWidget(SpeedButton2, 1, 3);
  numGrid->addWidget(SpeedButton1, 2, 3);
  numGrid->addWidget(ButtonNum, 3, 3, 2, 1);
  pads->addWidget(groupNum);

  auto* groupOp = new QGroupBox(QStringLiteral("演算子"), body);
  groupOp->setObjectName(QStringLiteral("GroupOperator"));
  auto* opGrid = new QGridLayout(groupOp);
  static const char* const kOpNames[6] = {"ButtonOp_Plus", "ButtonOp_Minus", "ButtonOp_By",
                                          "ButtonOp_Div",  "ButtonOp_Par1",  "ButtonOp_Par2"};
  static const char16_t* const kOpShown[6] = {u"＋", u"－", u"×", u"÷", u"（", u"）"};
  static const char* const kOpText[6] = {"+", "-", "*", "/", "(", ")"};
  for (int i = 0; i < 6; ++i) {
    auto* b = MakeEditorButton(groupOp, kOpNames[i], QString::fromUtf16(kOpShown[i]), QLatin1String(kOpText[i]));
    b->setMinimumSize(36, 26);
    ButtonOps[i] = b;
    opGrid->addWidget(b, i / 2, i % 2);
    b->OnClick = [this, b](QObject*) { ButtonOpClick(b); };
  }
  pads->addWidget(groupOp);
  pads->addStretch();
  v->addLayout(pads);

  auto* groupItem = new QGroupBox(QStringLiteral("成績項目"), body);
  groupItem->setObjectName(QStringLiteral("GroupItem"));
  auto* itemBox = new QVBoxLayout(groupItem);
  GridVariant = new TStringGrid(groupItem);
  GridVariant->setObjectName(QStringLiteral("GridVariant"));
  GridVariant->setToolTip(QStringLiteral("計算式で使用する成績項目を選んでください"));
  GridVariant->SetFixedCols(0);
  GridVariant->SetFixedRows(0);
  GridVariant->SetColCount(4);
  GridVariant->SetDefaultColWidth(110);
  GridVariant->SetDefaultRowHeight(20);
  GridVariant->setMinimumHeight(120);
  GridVariant->viewport()->setMouseTracking(true);
  itemBox->addWidget(GridVariant);
  v->addWidget(groupItem, 1);
  SetBodyWidget(body);

  ButtonOK->setToolTip(QStringLiteral("計算式がよければ押してください\r\nこの計算式が保存されます"));
  ButtonCancel->setToolTip(QStringLiteral("計算式の編集を中止する場合に押してください\r\nこの計算式は保存されません"));

  GridExpression->OnSelectCell = [this](QObject*, int col, int, bool&) { GridExpressionSelectCell(col); };
  GridVariant->OnMouseDown = [this](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button == Qt::LeftButton) GridVariantMouseDown(x, y);
  };
  GridVariant->viewport()->installEventFilter(new TMoveFilter(this, [this](int x, int y) { GridVariantMouseMove(x, y); }));
  GridVariant->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    const QString text = GridVariant->Cells(col, row);
    const bool hot = col == FHotCol && row == FHotRow && !text.isEmpty();
    canvas.fillRect(rect, text.isEmpty() ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
    QFont font = canvas.font();
    font.setUnderline(hot);
    canvas.setFont(font);
    canvas.setPen(hot ? QColor(Qt::red) : QColor(Qt::black));
    canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
  };
  SpeedButton2->OnClick = [this](QObject*) { EBoxNum->setText(EBoxNum->text().chopped(EBoxNum->text().isEmpty() ? 0 : 1)); };
  SpeedButton1->OnClick = [this](QObject*) { EBoxNum->clear(); };
  ButtonNum->OnClick = [this](QObject*) { ButtonNumClick(); };
  ButtonLeft->OnClick = [this](QObject*) { ButtonMoveClick(-1); };
  ButtonRight->OnClick = [this](QObject*) { ButtonMoveClick(1); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  ButtonCheck->OnClick = [this](QObject*) { ButtonCheckClick(); };
  ButtonElseVariant->OnClick = [this](QObject*) { ButtonElseVariantClick(); };
}

TQaExpressionEditor::~TQaExpressionEditor() = default;

void TQaExpressionEditor::FormCreate() {
  TCustomSmallDlg::FormCreate();
  FUpdating = false;
  FillExpressionGrid();
  SelectSymbol(nullptr);
  EBoxNum->clear();
  FillVariantGrid();
}

bool TQaExpressionEditor::Execute(TQaExpression* expression) {
  SetExpression(expression);
  if (ShowModal() != mrOk) return false;
  if (expression) expression->Assign(FWorkExpression.get());
  return true;
}

void TQaExpressionEditor::SetExpression(const TQaExpression* expression) {
  FWorkExpression->Symbols()->Clear();
  if (expression) FWorkExpression->Assign(expression);
  FCurrentSymbol = nullptr;
  FillExpressionGrid();
  SetCurrentColumn(FWorkExpression->Symbols()->Count());
  SelectSymbol(nullptr);
}

void TQaExpressionEditor::FillExpressionGrid() {
  FUpdating = true;
  TQaCalcSymbolList* symbols = FWorkExpression->Symbols();
  const int count = symbols->Count();
  GridExpression->SetColCount(count + 1);
  const QFontMetrics fm(GridExpression->font());
  for (int i = 0; i < count; ++i) {
    TQaCalcSymbol* s = symbols->GetItem(i);
    const QString text = s->GetDisplayText();
    GridExpression->SetCells(i, 0, text);
    GridExpression->SetObjects(i, 0, s);
    GridExpression->SetColWidths(i, fm.horizontalAdvance(text) + 2);
  }
  GridExpression->SetCells(count, 0, QString());
  GridExpression->SetObjects(count, 0, nullptr);
  GridExpression->SetColWidths(count, GridExpression->DefaultColWidth());
  const int at = FCurrentSymbol ? symbols->IndexOf(FCurrentSymbol) : -1;
  if (at >= 0) GridExpression->SetCol(at);
  GridExpression->InvalidateGrid();
  FUpdating = false;
}

void TQaExpressionEditor::SetCurrentColumn(int col) {
  FUpdating = true;
  GridExpression->SetCol(col);
  FUpdating = false;
}

void TQaExpressionEditor::SelectSymbol(TQaCalcSymbol* symbol) {
  FCurrentSymbol = symbol;
  const TQaCalcSymbolList* symbols = FWorkExpression->Symbols();
  if (symbol)
    LabelCurrentSymbol->setText(QStringLiteral("選択中 : ") + symbol->GetDisplayText() + QStringLiteral("[") +
                                GetSymbolKindName(symbol->Kind) + QStringLiteral("]"));
  else
    LabelCurrentSymbol->setText(QStringLiteral("選択中 : ( 未選択 )"));
  if (symbol && symbol->Kind == csNumber) {
    EBoxNum->setText(FloatToStr(symbol->Value));
    ButtonNum->SetCaption(QStringLiteral("変更"));
  } else {
    EBoxNum->clear();
    ButtonNum->SetCaption(QStringLiteral("追加"));
  }
  const int at = symbol ? symbols->IndexOf(symbol) : -1;
  ButtonLeft->setEnabled(at > 0);
  ButtonRight->setEnabled(at >= 0 && at < symbols->Count() - 1);
  ButtonDel->setEnabled(at >= 0);
}

void TQaExpressionEditor::GridExpressionSelectCell(int col) {
  if (FUpdating) return;
  const TQaCalcSymbolList* symbols = FWorkExpression->Symbols();
  SelectSymbol(col >= 0 && col < symbols->Count() ? symbols->GetItem(col) : nullptr);
}

void TQaExpressionEditor::InsertSymbol(std::unique_ptr<TQaCalcSymbol> symbol) {
  TQaCalcSymbolList* symbols = FWorkExpression->Symbols();
  const int col = GridExpression->Col();
  TQaCalcSymbol* added = symbol.release();
  const bool append = col < 0 || col >= symbols->Count();
  if (append)
    symbols->Add(added);
  else
    symbols->Insert(col, added);
  FCurrentSymbol = nullptr;
  FillExpressionGrid();
  // After an append the empty column stays current, so typing goes on at the end.
  SetCurrentColumn(append ? symbols->Count() : col);
  SelectSymbol(added);
}

void TQaExpressionEditor::ButtonNumClick() {
  const TQaCalcSymbolList* symbols = FWorkExpression->Symbols();
  const int col = GridExpression->Col();
  TQaCalcSymbol* current = col >= 0 && col < symbols->Count() ? symbols->GetItem(col) : nullptr;
  if (current && current->Kind == csNumber) {
    current->SetText(EBoxNum->text());
    FCurrentSymbol = current;
    FillExpressionGrid();
    SelectSymbol(current);
    return;
  }
  InsertSymbol(TQaCalcSymbol::Create(EBoxNum->text(), csNumber));
}

void TQaExpressionEditor::ButtonOpClick(TXvButton* sender) {
  InsertSymbol(TQaCalcSymbol::Create(sender->toolTip(), csOperator));
}

void TQaExpressionEditor::ButtonCheckClick() {
  int at = -1;
  const QString wrong = CheckFormula(FWorkExpression.get(), &at);
  if (wrong.isEmpty()) {
    ShowMessage(QStringLiteral("正しい式です。"));
    return;
  }
  // The token the message names becomes the current one (the empty column past the end).
  TQaCalcSymbolList* symbols = FWorkExpression->Symbols();
  TQaCalcSymbol* named = at >= 0 && at < symbols->Count() ? symbols->GetItem(at) : nullptr;
  FCurrentSymbol = named;
  FillExpressionGrid();
  SetCurrentColumn(named ? at : symbols->Count());
  SelectSymbol(named);
  ShowWarning(wrong);
}

void TQaExpressionEditor::InsertText(const QString& text) { InsertSymbol(TQaCalcSymbol::CreateFromText(text)); }

void TQaExpressionEditor::FillVariantGrid() {
  const TStringList& names = SalaryVariableNames();
  const int n = names.Count();
  const int rows = std::max(1, (n + 3) / 4);
  GridVariant->SetRowCount(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 4; ++c) {
      const int i = r * 4 + c;
      GridVariant->SetCells(c, r, i < n ? names.Strings(i) : QString());
    }
  GridVariant->InvalidateGrid();
}

void TQaExpressionEditor::GridVariantMouseMove(int x, int y) {
  int col = -1, row = -1;
  if (GridVariant->MouseToCell(x, y, col, row) && !GridVariant->Cells(col, row).isEmpty()) {
    if (col != FHotCol || row != FHotRow) {
      FHotCol = col, FHotRow = row;
      GridVariant->InvalidateGrid();
    }
    GridVariant->viewport()->setCursor(Qt::PointingHandCursor);
  } else {
    if (FHotCol >= 0) GridVariant->InvalidateGrid();
    FHotCol = FHotRow = -1;
    GridVariant->viewport()->unsetCursor();
  }
}

void TQaExpressionEditor::GridVariantMouseDown(int x, int y) {
  int col = -1, row = -1;
  if (!GridVariant->MouseToCell(x, y, col, row)) return;
  const QString name = GridVariant->Cells(col, row);
  if (!name.isEmpty()) InsertText(name);
}

void TQaExpressionEditor::ButtonElseVariantClick() {
  QString name;
  if (!Dialogs().InputQuery(QStringLiteral("項目の追加"), QStringLiteral("追加する変数の名前を入力してください"), name))
    return;
  if (name.isEmpty()) {
    ShowMessage(QStringLiteral("入力がありません"));
    return;
  }
  if (SalaryVariableNames().IndexOf(name) >= 0) {
    ShowMessage(QStringLiteral("「") + name + QStringLiteral("」は追加できません"));
    return;
  }
  // Kept for the rest of the program run; not stored.
  SalaryVariableNames().Add(name);
  FillVariantGrid();
  InsertText(name);
}

void TQaExpressionEditor::ButtonMoveClick(int step) {
  TQaCalcSymbolList* symbols = FWorkExpression->Symbols();
  const int i = FCurrentSymbol ? symbols->IndexOf(FCurrentSymbol) : -1;
  const int j = i + step;
  if (i < 0 || j < 0 || j >= symbols->Count()) return;
  symbols->Exchange(i, j);
  FillExpressionGrid();
  SelectSymbol(FCurrentSymbol);
}

void TQaExpressionEditor::ButtonDelClick() {
  TQaCalcSymbolList* symbols = FWorkExpression->Symbols();
  const int i = FCurrentSymbol ? symbols->IndexOf(FCurrentSymbol) : -1;
  if (i < 0) return;
  TQaCalcSymbol* next = nullptr;
  if (i + 1 < symbols->Count())
    next = symbols->GetItem(i + 1);
  else if (i > 0)
    next = symbols->GetItem(i - 1);
  symbols->Delete(i);
  FCurrentSymbol = next;
  FillExpressionGrid();
  if (!next) SetCurrentColumn(symbols->Count());
  SelectSymbol(next);
}
