#include "salary/editors/QaSalaryExpressionEditorFm.h"

#include "salary/editors/QaExpressionEditorFm.h"
#include "salary/editors/QaRangeWizardFm.h"
#include "platform/rtl/Formats.h"
#include "salary/editors/EditorControls.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

enum {
  kColNo = 0, kColMin = 1, kColMinOption = 2, kColParam = 3, kColMaxOption = 4, kColMax = 5,
  kColFormula = 6, kColEditMark = 7, kColDeleteMark = 8, kRangeCols = 9
};

const QString kOptionTexts[3] = {QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("(なし)")};

// A number as the range table and the input boxes read it; false for anything else.
bool ReadNumber(const QString& text, double& value) {
  bool ok = false;
  value = text.trimmed().toDouble(&ok);
  return ok && value != 2147483647.0;
}

QString Amount(double v) { return FormatFloat(QStringLiteral(",0"), v); }

}  // namespace

TQaSalaryExpressionEditor::TQaSalaryExpressionEditor(QWidget* parent)
    : TCustomSmallDlg(parent),
      FWorkSelector(std::make_unique<TQaSimpleRangeSelector>()),
      FWorkExpression(std::make_unique<TQaExpression>()) {
  setObjectName(QStringLiteral("QaSalaryExpressionEditor"));
  setWindowTitle(QStringLiteral("給与計算項目"));
  SetHeaderText(QStringLiteral("計算方法と計算式を設定してください"));
  resize(640, 600);
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(10, 6, 10, 6);

  auto* radio = new QGroupBox(QStringLiteral("計算方法"), body);
  radio->setObjectName(QStringLiteral("RadioCalcType"));
  radio->setToolTip(QStringLiteral("計算方法を選択してください"));
  auto* radioRow = new QHBoxLayout(radio);
  RadioNormal = new QRadioButton(QStringLiteral("通常の計算"), radio);
  RadioNormal->setObjectName(QStringLiteral("RadioNormal"));
  RadioRange = new QRadioButton(QStringLiteral("値の範囲で分岐"), radio);
  RadioRange->setObjectName(QStringLiteral("RadioRange"));
  auto* group = new QButtonGroup(radio);
  group->addButton(RadioNormal, 0);
  group->addButton(RadioRange, 1);
  radioRow->addWidget(RadioNormal);
  radioRow->addWidget(RadioRange);
  v->addWidget(radio);

  auto* captionRow = new QHBoxLayout;
  LabelCaption = new QLabel(body);
  LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
  LabelCaption->setToolTip(QStringLiteral("計算式または計算方法が表示されます"));
  ButtonEdit = MakeEditorButton(body, "ButtonEdit", QStringLiteral("変更..."), QStringLiteral("計算式の変更を行います"));
  captionRow->addWidget(LabelCaption, 1);
  captionRow->addWidget(ButtonEdit);
  v->addLayout(captionRow);

  // The range branch.
  GroupSimpleSelector = new QGroupBox(QStringLiteral("範囲の設定"), body);
  GroupSimpleSelector->setObjectName(QStringLiteral("GroupSimpleSelector"));
  auto* sel = new QVBoxLayout(GroupSimpleSelector);
  auto* paramRow = new QHBoxLayout;
  ComboVariants = new QComboBox(GroupSimpleSelector);
  ComboVariants->setObjectName(QStringLiteral("ComboVariants"));
  ComboVariants->setToolTip(QStringLiteral("範囲指定の対象となる成績項目を選択してください"));
  paramRow->addWidget(new QLabel(QStringLiteral("範囲を指定する項目："), GroupSimpleSelector));
  paramRow->addWidget(ComboVariants, 1);
  sel->addLayout(paramRow);
  GridRange = new TJrelStringGrid(GroupSimpleSelector);
  GridRange->setObjectName(QStringLiteral("GridRange"));
  GridRange->setToolTip(QStringLiteral("各範囲の一覧を表示します\r\n最下段の空白行をクリックすると自動的に追加されます"));
  GridRange->setMinimumHeight(150);
  sel->addWidget(GridRange, 1);
  auto* rangeTools = new QHBoxLayout;
  ButtonAddRange = MakeEditorButton(GroupSimpleSelector, "ButtonAddRange", QStringLiteral("追加"), QStringLiteral("範囲を追加"));
  ButtonDel = MakeEditorButton(GroupSimpleSelector, "ButtonDel", QStringLiteral("削除"), QStringLiteral("範囲を削除"));
  ButtonEditExpression =
      MakeEditorButton(GroupSimpleSelector, "ButtonEditExpression", QStringLiteral("式"), QStringLiteral("計算式を編集"));
  ButtonWizard = MakeEditorButton(GroupSimpleSelector, "ButtonWizard", QStringLiteral("自動生成"), QStringLiteral("範囲の自動生成"));
  ButtonCheckRange =
      MakeEditorButton(GroupSimpleSelector, "ButtonCheckRange", QStringLiteral("確認"), QStringLiteral("値を指定して範囲を確認します"));
  ButtonMultiRanges = MakeEditorButton(GroupSimpleSelector, "ButtonMultiRanges", QStringLiteral("xN"), QString(), 0);
  ButtonDivRanges = MakeEditorButton(GroupSimpleSelector, "ButtonDivRanges", QStringLiteral("÷N"), QString(), 1);
  for (TXvButton* b : {ButtonAddRange, ButtonDel, ButtonEditExpression, ButtonWizard, ButtonCheckRange,
                       ButtonMultiRanges, ButtonDivRanges})
    rangeTools->addWidget(b);
  rangeTools->addStretch();
  sel->addLayout(rangeTools);
  v->addWidget(GroupSimpleSelector, 1);

  // The normal calculation.
  GroupExpression = new QGroupBox(QStringLiteral("計算オプション"), body);
  GroupExpression->setObjectName(QStringLiteral("GroupExpression"));
  auto* opt = new QGridLayout(GroupExpression);
  auto* box1 = new QGroupBox(QStringLiteral("最低金額（足切り）"), GroupExpression);
  box1->setObjectName(QStringLiteral("GroupBox1"));
  auto* b1 = new QGridLayout(box1);
  ComboThreshold = new QComboBox(box1);
  ComboThreshold->setObjectName(QStringLiteral("ComboThreshold"));
  ComboThreshold->setToolTip(QStringLiteral("最低金額（足切り）の設定方法を選択してください"));
  ComboThreshold->addItems({QStringLiteral("使用しない"), QStringLiteral("下の金額未満は0円 （下の金額は含まない）"),
                            QStringLiteral("下の金額以下は0円 （下の金額を含む）")});
  LabelThreshold = new QLabel(QStringLiteral("金額："), box1);
  NBoxThreshold = new TNValEditC(box1);
  NBoxThreshold->setObjectName(QStringLiteral("NBoxThreshold"));
  NBoxThreshold->setToolTip(QStringLiteral("基準となる金額を入力してください"));
  b1->addWidget(ComboThreshold, 0, 0, 1, 2);
  b1->addWidget(LabelThreshold, 1, 0);
  b1->addWidget(NBoxThreshold, 1, 1);
  auto* box2 = new QGroupBox(QStringLiteral("最高金額（上限）"), GroupExpression);
  box2->setObjectName(QStringLiteral("GroupBox2"));
  auto* b2 = new QGridLayout(box2);
  ComboLimit = new QComboBox(box2);
  ComboLimit->setObjectName(QStringLiteral("ComboLimit"));
  ComboLimit->setToolTip(QStringLiteral("最高金額（上限）の設定方法を選択してください"));
  ComboLimit->addItems({QStringLiteral("使用しない （上限なし）"), QStringLiteral("下の金額を上限とする")});
  LabelLimit = new QLabel(QStringLiteral("金額："), box2);
  NBoxLimit = new TNValEditC(box2);
  NBoxLimit->setObjectName(QStringLiteral("NBoxLimit"));
  NBoxLimit->setToolTip(QStringLiteral("基準となる金額を入力してください"));
  b2->addWidget(ComboLimit, 0, 0, 1, 2);
  b2->addWidget(LabelLimit, 1, 0);
  b2->addWidget(NBoxLimit, 1, 1);
  auto* box3 = new QGroupBox(QStringLiteral("計算確認"), GroupExpression);
  box3->setObjectName(QStringLiteral("GroupBox3"));
  auto* b3 = new QVBoxLayout(box3);
  ButtonCheckCalc = MakeEditorButton(box3, "ButtonCheckCalc", QStringLiteral("確認実行"), QStringLiteral("値を指定して計算結果を確認します"));
  GridSymbol = new TStringGrid(box3);
  GridSymbol->setObjectName(QStringLiteral("GridSymbol"));
  GridSymbol->setToolTip(QStringLiteral("計算式の変数を表示します"));
  GridSymbol->SetOptions(GridSymbol->Options() | goEditing);
  b3->addWidget(ButtonCheckCalc);
  b3->addWidget(GridSymbol, 1);
  opt->addWidget(box1, 0, 0);
  opt->addWidget(box2, 1, 0);
  opt->addWidget(box3, 0, 1, 2, 1);
  opt->setColumnStretch(1, 1);
  v->addWidget(GroupExpression, 1);

  auto* memoRow = new QHBoxLayout;
  EBoxMemo = new QLineEdit(body);
  EBoxMemo->setObjectName(QStringLiteral("EBoxMemo"));
  EBoxMemo->setToolTip(QStringLiteral("この計算項目に関するメモを記述します"));
  ApplyImeMode(EBoxMemo, imHira);
  memoRow->addWidget(new QLabel(QStringLiteral("備考："), body));
  memoRow->addWidget(EBoxMemo, 1);
  v->addLayout(memoRow);
  SetBodyWidget(body);

  connect(group, &QButtonGroup::idClicked, this, [this](int) { RadioCalcTypeClick(); });
  ButtonEdit->OnClick = [this](QObject*) { ButtonEditClick(); };
  ButtonAddRange->OnClick = [this](QObject*) { ButtonAddRangeClick(); };
  ButtonDel->OnClick = [this](QObject*) { ButtonDelClick(); };
  ButtonEditExpression->OnClick = [this](QObject*) { ButtonEditExpressionClick(); };
  ButtonWizard->OnClick = [this](QObject*) { ButtonWizardClick(); };
  ButtonCheckRange->OnClick = [this](QObject*) { ButtonCheckRangeClick(); };
  ButtonMultiRanges->OnClick = [this](QObject*) { ButtonMultiRangesClick(ButtonMultiRanges->Tag); };
  ButtonDivRanges->OnClick = [this](QObject*) { ButtonMultiRangesClick(ButtonDivRanges->Tag); };
  ButtonCheckCalc->OnClick = [this](QObject*) { ButtonCheckCalcClick(); };
  connect(ComboVariants, &QComboBox::activated, this, [this](int) {
    FWorkSelector->ParamName = ComboVariants->currentText();
    ShowSelector();
  });
  connect(ComboThreshold, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing || !FExpression) return;
    static const uint8_t options[3] = {boOpen, boStrict, boInclusive};
    FExpression->ThresholdOption = options[std::clamp(index, 0, 2)];
    EnableOptions();
  });
  connect(ComboLimit, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (FShowing || !FExpression) return;
    FExpression->LimitOption = index == 1 ? boInclusive : boOpen;
    EnableOptions();
  });
  NBoxThreshold->OnChange = [this](QObject*) {
    if (!FShowing && FExpression) FExpression->Threshold = NBoxThreshold->Value().ToDouble();
  };
  NBoxLimit->OnChange = [this](QObject*) {
    if (!FShowing && FExpression) FExpression->Limit = NBoxLimit->Value().ToDouble();
  };
  connect(EBoxMemo, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!FShowing && FExpression) FExpression->Memo = text;
  });
  GridRange->OnSelectCell = [this](QObject*, int col, int row, bool& can) { GridRangeSelectCell(col, row, can); };
  GridRange->OnSetEditText = [this](QObject*, int col, int row, const QString& value) {
    GridRangeSetEditText(col, row, value);
  };
  GridRange->OnMouseDown = [this](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    int col = -1, row = -1;
    if (GridRange->MouseToCell(x, y, col, row)) GridRangeClick(col, row);
  };
  GridRange->OnDrawCell = [this](QObject*, QPainter& canvas, int col, int row, const QRect& rect, TGridDrawState) {
    if (row < 1 || (col != kColEditMark && col != kColDeleteMark) || !RangeOfRow(row)) return;
    const QIcon icon = style()->standardIcon(col == kColEditMark ? QStyle::SP_FileDialogDetailedView
                                                                 : QStyle::SP_DialogDiscardButton);
    const int side = std::min(16, std::min(rect.width(), rect.height()) - 2);
    icon.paint(&canvas, QRect(rect.center() - QPoint(side / 2, side / 2), QSize(side, side)));
  };
}

TQaSalaryExpressionEditor::~TQaSalaryExpressionEditor() = default;

bool TQaSalaryExpressionEditor::Execute(TQaSalaryExpression* expression) {
  ResetControls();
  FExpression = expression;
  ShowExpression();
  const bool ok = ShowModal() == mrOk;
  if (ok) StoreExpression();
  FExpression = nullptr;
  return ok;
}

void TQaSalaryExpressionEditor::ResetControls() {
  FShowing = true;
  ComboVariants->clear();
  const TStringList& names = SalaryVariableNames();
  for (int i = 0; i < names.Count(); ++i) ComboVariants->addItem(names.Strings(i));
  GroupSimpleSelector->hide();
  GroupExpression->hide();
  ButtonEdit->hide();
  GridRange->SetRowCount(2);
  GridRange->SetColCount(kRangeCols);
  GridRange->SetFixedCols(1);
  GridRange->SetFixedRows(1);
  GridRange->SetDefaultRowHeight(20);
  GridRange->SetOptions(GridRange->Options() | goEditing);
  static const char16_t* const kHeads[kRangeCols] = {u"", u"始まり", u"", u"項目", u"", u"終わり", u"計算式", u"", u""};
  static const int kWidths[kRangeCols] = {24, 68, 36, 80, 36, 68, 160, 24, 24};
  TStringList options;
  for (const QString& t : kOptionTexts) options.Add(t);
  for (int c = 0; c < kRangeCols; ++c) {
    GridRange->SetColWidths(c, kWidths[c]);
    GridRange->SetCells(c, 0, QString::fromUtf16(kHeads[c]));
    GridRange->SetCells(c, 1, QString());
    TJrelGridColumn* column = GridRange->ColumnOf(c);
    column->SetFixAlignment(taCenter);
    column->SetAlignment(c == kColFormula ? taLeftJustify
                                          : (c == kColNo || c == kColMin || c == kColMax) ? taRightJustify : taCenter);
    column->CanEdit = !(c == kColParam || c == kColFormula || c == kColEditMark || c == kColDeleteMark);
    if (c == kColMinOption || c == kColMaxOption) {
      column->SetButtonStyle(cbsDropList);
      column->SetListStrings(options);
    }
  }
  GridRange->SetObjects(0, 1, nullptr);
  FShowing = false;
}

void TQaSalaryExpressionEditor::ShowExpression() {
  FShowing = true;
  EBoxMemo->setText(FExpression ? FExpression->Memo : QString());
  FShowing = false;
  FWorkSelector = std::make_unique<TQaSimpleRangeSelector>();
  FWorkExpression->Symbols()->Clear();
  if (!FExpression) return;
  if (FExpression->Selector()) {
    RadioRange->setChecked(true);
    if (dynamic_cast<const TQaSimpleRangeSelector*>(FExpression->Selector())) {
      FWorkSelector->CopyFrom(FExpression->Selector());
      GroupSimpleSelector->show();
      ShowSelector();
    }
  } else {
    RadioNormal->setChecked(true);
    ButtonEdit->show();
    FWorkExpression->Assign(FExpression->GetCurrentExpression());
    GroupExpression->show();
    ShowExpressionOptions();
  }
}

void TQaSalaryExpressionEditor::RadioCalcTypeClick() {
  // Both working objects stay as they are: switching back and forth loses nothing.
  if (RadioRange->isChecked()) {
    ButtonEdit->hide();
    GroupExpression->hide();
    GroupSimpleSelector->show();
    ShowSelector();
  } else {
    GroupSimpleSelector->hide();
    ButtonEdit->show();
    GroupExpression->show();
    ShowExpressionOptions();
  }
}

void TQaSalaryExpressionEditor::ShowExpressionOptions() {
  LabelCaption->setText(QStringLiteral(" 計算式 : ") + FWorkExpression->GetDisplayText());
  if (FExpression) {
    FShowing = true;
    const uint8_t t = FExpression->ThresholdOption;
    ComboThreshold->setCurrentIndex(t == boStrict ? 1 : t == boInclusive ? 2 : 0);
    ComboLimit->setCurrentIndex(FExpression->LimitOption == boOpen ? 0 : 1);
    NBoxThreshold->SetValue(Currency(FExpression->Threshold));
    NBoxLimit->SetValue(Currency(FExpression->Limit));
    FShowing = false;
  }
  FillSymbolGrid();
  EnableOptions();
}

void TQaSalaryExpressionEditor::EnableOptions() {
  const bool threshold = FExpression && FExpression->ThresholdOption != boOpen;
  const bool limit = FExpression && FExpression->LimitOption != boOpen;
  LabelThreshold->setEnabled(threshold);
  NBoxThreshold->setEnabled(threshold);
  LabelLimit->setEnabled(limit);
  NBoxLimit->setEnabled(limit);
}

void TQaSalaryExpressionEditor::FillSymbolGrid() {
  QList<TQaCalcSymbol*> variables;
  const TQaCalcSymbolList* symbols = FWorkExpression->Symbols();
  for (int i = 0; i < symbols->Count(); ++i)
    if (symbols->GetItem(i)->Kind == csVariable) variables << symbols->GetItem(i);
  GridSymbol->SetColCount(3);
  GridSymbol->SetRowCount(std::max(2, static_cast<int>(variables.size()) + 1));
  GridSymbol->SetFixedCols(1);
  GridSymbol->SetFixedRows(1);
  GridSymbol->SetColWidths(0, 32);
  GridSymbol->SetColWidths(1, 100);
  GridSymbol->SetColWidths(2, 80);
  for (int r = 0; r < GridSymbol->RowCount(); ++r)
    for (int c = 0; c < 3; ++c) {
      GridSymbol->SetCells(c, r, QString());
      GridSymbol->SetObjects(c, r, nullptr);
    }
  GridSymbol->SetCells(1, 0, QStringLiteral("変数名"));
  GridSymbol->SetCells(2, 0, QStringLiteral("テスト値"));
  for (int i = 0; i < variables.size(); ++i) {
    GridSymbol->SetCells(0, i + 1, QString::number(i + 1));
    GridSymbol->SetCells(1, i + 1, variables[i]->Text());
    GridSymbol->SetCells(2, i + 1, QStringLiteral("0"));
    GridSymbol->SetObjects(0, i + 1, variables[i]);
  }
  GridSymbol->OnSelectCell = [](QObject*, int col, int, bool& can) { can = col == 2; };
  GridSymbol->SetCol(2);
}

QString TQaSalaryExpressionEditor::CheckCalcText() const {
  QStringList lines;
  const QString calc = FWorkExpression->GetCalcString();
  lines << calc;
  QString text = calc;
  for (int r = 1; r < GridSymbol->RowCount(); ++r)
    if (GridSymbol->Objects(0, r)) text.replace(GridSymbol->Cells(1, r), GridSymbol->Cells(2, r));
  lines << text;
  double v = SalaryCalculator ? SalaryCalculator->Calculate(text) : 0;
  lines << QStringLiteral("計算結果:") + Amount(v);
  if (FExpression && FExpression->Limit > 0) {
    const double limit = FExpression->Limit;
    if (FExpression->LimitOption == boInclusive) {
      lines << QStringLiteral("上限値:") + Amount(limit) + QStringLiteral("以下");
      if (v >= limit) v = limit;
    } else if (FExpression->LimitOption == boStrict) {
      lines << QStringLiteral("上限値:") + Amount(limit) + QStringLiteral("未満");
      if (v > limit) v = limit;
    }
  }
  if (FExpression && FExpression->Threshold > 0) {
    const double threshold = FExpression->Threshold;
    if (FExpression->ThresholdOption == boInclusive) {
      lines << QStringLiteral("下限値:") + Amount(threshold) + QStringLiteral("より大きい");
      if (v <= threshold) v = 0;
    } else if (FExpression->ThresholdOption == boStrict) {
      lines << QStringLiteral("下限値:") + Amount(threshold) + QStringLiteral("以上");
      if (v < threshold) v = 0;
    }
  }
  lines << QStringLiteral("--------------------------") << QStringLiteral("最終結果:") + Amount(v);
  return lines.join(QStringLiteral("\r\n"));
}

void TQaSalaryExpressionEditor::ButtonCheckCalcClick() {
  GridSymbol->HideEditor();
  ShowMessage(CheckCalcText());
}

void TQaSalaryExpressionEditor::ShowSelector() {
  LabelCaption->setText(FWorkSelector->GetCaption());
  ComboVariants->setCurrentIndex(ComboVariants->findText(FWorkSelector->ParamName));
  FillRangeGrid();
}

TQaRangeNode* TQaSalaryExpressionEditor::RangeOfRow(int row) const {
  if (row < 1 || row >= GridRange->RowCount()) return nullptr;
  return static_cast<TQaRangeNode*>(GridRange->Objects(kColNo, row));
}

void TQaSalaryExpressionEditor::FillRangeGrid() {
  FShowing = true;
  GridRange->HideEditor();
  const TQaRangeNodeList* ranges = FWorkSelector->Ranges();
  GridRange->SetRowCount(ranges->Count() + 2);
  for (int r = 1; r < GridRange->RowCount(); ++r)
    for (int c = 0; c < kRangeCols; ++c) {
      GridRange->SetCells(c, r, QString());
      GridRange->SetObjects(c, r, nullptr);
    }
  for (int i = 0; i < ranges->Count(); ++i) {
    GridRange->SetObjects(kColNo, i + 1, ranges->GetItem(i));
    ShowRangeRow(i + 1);
  }
  GridRange->InvalidateGrid();
  FShowing = false;
}

void TQaSalaryExpressionEditor::ShowRangeRow(int row) {
  const TQaRangeNode* node = RangeOfRow(row);
  if (!node) return;
  GridRange->SetCells(kColNo, row, QString::number(row));
  const bool openMin = node->MinOption() == boOpen, openMax = node->MaxOption() == boOpen;
  GridRange->SetCells(kColMin, row, openMin ? QString() : FloatToStr(node->Min()));
  GridRange->SetCells(kColMinOption, row, openMin ? QString() : kOptionTexts[node->MinOption()]);
  GridRange->SetCells(kColParam, row, FWorkSelector->ParamName);
  GridRange->SetCells(kColMaxOption, row, openMax ? QString() : kOptionTexts[node->MaxOption()]);
  GridRange->SetCells(kColMax, row, openMax ? QString() : FloatToStr(node->Max()));
  GridRange->SetCells(kColFormula, row, QStringLiteral(" ") + node->Expression()->GetDisplayText());
  GridRange->SetCells(kColEditMark, row, QString());
  GridRange->SetCells(kColDeleteMark, row, QString());
}

void TQaSalaryExpressionEditor::SelectRangeRow(int row) {
  FShowing = true;
  GridRange->SetRow(row);
  FShowing = false;
}

void TQaSalaryExpressionEditor::GridRangeSelectCell(int col, int row, bool& canSelect) {
  if (col == kColParam || col == kColFormula || col == kColEditMark || col == kColDeleteMark) {
    canSelect = false;
    return;
  }
  if (FShowing) return;
  if (row == GridRange->RowCount() - 1 && !RangeOfRow(row)) {
    // The empty bottom row: a new range continues the series of the current one.
    ButtonAddRangeClick();
    canSelect = false;
  }
}

void TQaSalaryExpressionEditor::GridRangeClick(int col, int row) {
  if (row < 1) return;
  if (GridRange->Row() != row && RangeOfRow(row)) SelectRangeRow(row);
  if (!RangeOfRow(row)) return;
  if (col == kColEditMark) ButtonEditExpressionClick();
  else if (col == kColDeleteMark) ButtonDelClick();
}

void TQaSalaryExpressionEditor::GridRangeSetEditText(int col, int row, const QString& value) {
  if (FShowing) return;
  TQaRangeNode* node = RangeOfRow(row);
  if (!node) return;
  double number = 0;
  if (col == kColMin && ReadNumber(value, number)) {
    node->SetMin(number);
  } else if (col == kColMax && ReadNumber(value, number)) {
    node->SetMax(number);
  } else if (col == kColMinOption || col == kColMaxOption) {
    int option = -1;
    for (int i = 0; i < 3; ++i)
      if (value == kOptionTexts[i]) option = i;
    if (option < 0) return;
    if (col == kColMinOption)
      node->SetMinOption(static_cast<uint8_t>(option));
    else
      node->SetMaxOption(static_cast<uint8_t>(option));
  } else {
    return;
  }
  // The option columns change what the bound cells show.
  if (col == kColMinOption || col == kColMaxOption) {
    FShowing = true;
    ShowRangeRow(row);
    FShowing = false;
  }
}

void TQaSalaryExpressionEditor::ButtonAddRangeClick() {
  const TQaRangeNode* current = RangeOfRow(GridRange->Row());
  auto* node = new TQaRangeNode;
  if (current) {
    if (current->MaxOption() != boOpen) {
      const double width = current->Max() - current->Min();
      node->SetMin(current->Max());
      if (width > 0) node->SetMax(current->Max() + width);
    } else {
      node->SetMin(current->Min());
      node->SetMax(current->Min());
    }
    node->SetMinOption(current->MinOption());
    node->SetMaxOption(current->MaxOption());
  }
  const int at = FWorkSelector->Ranges()->Add(node);
  FillRangeGrid();
  SelectRangeRow(at + 1);
}

void TQaSalaryExpressionEditor::ButtonDelClick() {
  TQaRangeNode* node = RangeOfRow(GridRange->Row());
  if (!node) return;
  const QString text = QStringLiteral("範囲「") + node->GetCaption() + QStringLiteral("」を削除します。") +
                       QStringLiteral("\r\n") + QStringLiteral("よろしいですか？");
  if (Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) != mrYes) return;
  TQaRangeNodeList* ranges = FWorkSelector->Ranges();
  ranges->Delete(ranges->IndexOf(node));
  FillRangeGrid();
}

void TQaSalaryExpressionEditor::ButtonEditExpressionClick() {
  const int row = GridRange->Row();
  TQaRangeNode* node = RangeOfRow(row);
  if (!node) return;
  std::unique_ptr<TQaExpressionEditor> editor(TCustomSmallDlg::Create<TQaExpressionEditor>(this));
  if (editor->Execute(node->Expression())) ShowRangeRow(row);
}

void TQaSalaryExpressionEditor::ButtonMultiRangesClick(int tag) {
  QString text = QStringLiteral("1.05");
  const QString prompt = tag == 0 ? QStringLiteral("全ての範囲に指定した数をかけます")
                                  : QStringLiteral("全ての範囲を指定した数で割ります");
  if (!Dialogs().InputQuery(QStringLiteral("数値の入力"), prompt, text)) return;
  double factor = 0;
  if (!ReadNumber(text, factor)) {
    ShowMessage(QStringLiteral("正しい数値を入力してください"));
    return;
  }
  if (tag == 1 && factor == 0) {
    ShowMessage(QStringLiteral("0で割ることはできません。0以外の数値を入力してください"));
    return;
  }
  TQaRangeNodeList* ranges = FWorkSelector->Ranges();
  for (int i = 0; i < ranges->Count(); ++i) {
    TQaRangeNode* node = ranges->GetItem(i);
    if (node->MinOption() != boOpen) node->SetMin(tag == 0 ? node->Min() * factor : node->Min() / factor);
    if (node->MaxOption() != boOpen) node->SetMax(tag == 0 ? node->Max() * factor : node->Max() / factor);
  }
  ranges->Sort();
  FillRangeGrid();
}

void TQaSalaryExpressionEditor::ButtonCheckRangeClick() {
  QString text = QStringLiteral("0");
  if (!Dialogs().InputQuery(QStringLiteral("値の入力"), QStringLiteral("チェックする数値を入力してください"), text)) return;
  double value = 0;
  if (!ReadNumber(text, value)) {
    ShowMessage(QStringLiteral("有効な数値を入力してください"));
    return;
  }
  FWorkSelector->SetParameter(value);
  FWorkSelector->DoSelect();
  const TQaRangeNode* node = FWorkSelector->SelectedRange();
  ShowMessage(node->GetAsString() + QStringLiteral(":") + node->Expression()->GetDisplayText());
}

void TQaSalaryExpressionEditor::ButtonWizardClick() {
  std::unique_ptr<TQaRangeWizard> wizard(TCustomSmallDlg::Create<TQaRangeWizard>(this));
  QString name = FWorkSelector->ParamName;
  if (!wizard->Execute(name, FWorkSelector->Ranges())) return;
  FWorkSelector->ParamName = name;
  ShowSelector();
}

void TQaSalaryExpressionEditor::ButtonEditClick() {
  std::unique_ptr<TQaExpressionEditor> editor(TCustomSmallDlg::Create<TQaExpressionEditor>(this));
  if (editor->Execute(FWorkExpression.get())) ShowExpressionOptions();
}

void TQaSalaryExpressionEditor::StoreExpression() {
  if (!FExpression) return;
  if (RadioRange->isChecked()) {
    FExpression->SetSelector(FWorkSelector.get());
  } else {
    FExpression->SetSelector(nullptr);
    FExpression->Expression()->Assign(FWorkExpression.get());
  }
  FExpression->Memo = EBoxMemo->text();
}
