#include "salary/editors/QaRangeWizardFm.h"

#include "salary/editors/QaExpressionEditorFm.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/VesmarDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

TNValEdit* MakeNumber(QWidget* parent, const char* name, const QString& hint) {
  auto* e = new TNValEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setToolTip(hint);
  e->SetZeroDisplay(true);
  e->SetPutAComma(false);
  e->SetPrmtNegative(true);
  return e;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, const QString& hint) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(QLatin1String(name));
  c->setToolTip(hint);
  return c;
}

QComboBox* MakeOptionCombo(QWidget* parent, const char* name, const QString& hint) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->setToolTip(hint);
  // The index is the bound option: 0 strict, 1 inclusive.
  c->addItems({QStringLiteral("< （値を含まない）"), QStringLiteral("<= （値を含む）")});
  c->setMinimumWidth(c->fontMetrics().horizontalAdvance(c->itemText(0)) + 48);
  return c;
}

}  // namespace

TQaRangeWizard::TQaRangeWizard(QWidget* parent)
    : TCustomSmallDlg(parent),
      FWorkRanges(std::make_unique<TQaRangeNodeList>()),
      FStandardExpression(std::make_unique<TQaExpression>()) {
  setObjectName(QStringLiteral("QaRangeWizard"));
  setWindowTitle(QStringLiteral("範囲設定"));
  SetHeaderText(QStringLiteral("作成する範囲を設定してください"));
  resize(520, 340);
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(10, 6, 10, 6);

  auto* groupRange = new QGroupBox(QStringLiteral("範囲"), body);
  groupRange->setObjectName(QStringLiteral("GroupRange"));
  auto* rangeBox = new QVBoxLayout(groupRange);
  auto* line = new QHBoxLayout;
  NBoxStart = MakeNumber(groupRange, "NBoxStart", QStringLiteral("範囲を開始する値を入力してください"));
  NBoxEnd = MakeNumber(groupRange, "NBoxEnd", QStringLiteral("範囲の最後の値を入力してください"));
  NBoxInterval = MakeNumber(groupRange, "NBoxInterval", QStringLiteral("範囲を分ける間隔を指定します"));
  line->addWidget(new QLabel(QStringLiteral("開始："), groupRange));
  line->addWidget(NBoxStart);
  line->addWidget(new QLabel(QStringLiteral("～　　　　終了："), groupRange));
  line->addWidget(NBoxEnd);
  line->addWidget(new QLabel(QStringLiteral("間隔："), groupRange));
  line->addWidget(NBoxInterval);
  rangeBox->addLayout(line);
  auto* checks = new QHBoxLayout;
  CBoxStartToAll = MakeCheck(groupRange, "CBoxStartToAll", QStringLiteral("開始の値以前すべて"),
                             QStringLiteral("開始の値より下全てを含む範囲を自動的に追加します"));
  CBoxEndToAll = MakeCheck(groupRange, "CBoxEndToAll", QStringLiteral("終了の値以降すべて"),
                           QStringLiteral("終了の値以降全てを含む範囲を自動的に追加します"));
  checks->addWidget(CBoxStartToAll);
  checks->addWidget(CBoxEndToAll);
  checks->addStretch();
  rangeBox->addLayout(checks);
  auto* variants = new QHBoxLayout;
  ComboVariants = new QComboBox(groupRange);
  ComboVariants->setObjectName(QStringLiteral("ComboVariants"));
  ComboVariants->setToolTip(QStringLiteral("範囲指定の対象となる成績項目を選択してください"));
  variants->addWidget(new QLabel(QStringLiteral("範囲を指定する項目："), groupRange));
  variants->addWidget(ComboVariants, 1);
  rangeBox->addLayout(variants);
  v->addWidget(groupRange);

  auto* middle = new QHBoxLayout;
  auto* groupOption = new QGroupBox(QStringLiteral("オプション"), body);
  groupOption->setObjectName(QStringLiteral("GroupOption"));
  auto* options = new QFormLayout(groupOption);
  ComboMinOption = MakeOptionCombo(groupOption, "ComboMinOption", QStringLiteral("範囲の開始値を含むかどうかを指定します"));
  ComboMaxOption = MakeOptionCombo(groupOption, "ComboMaxOption", QStringLiteral("範囲の終了値を含むかどうかを指定します"));
  options->addRow(QStringLiteral("開始側："), ComboMinOption);
  options->addRow(QStringLiteral("終了側："), ComboMaxOption);
  middle->addWidget(groupOption);
  auto* groupExp = new QGroupBox(QStringLiteral("計算式"), body);
  groupExp->setObjectName(QStringLiteral("GroupBox1"));
  auto* expBox = new QVBoxLayout(groupExp);
  CBoxExpression = MakeCheck(groupExp, "CBoxExpression", QStringLiteral("標準の計算式を作成する"),
                             QStringLiteral("作成した全ての範囲に自動的に式を設定する場合はチェックを入れてください"));
  LabelExpression = new QLabel(groupExp);
  LabelExpression->setObjectName(QStringLiteral("LabelExpression"));
  LabelExpression->setToolTip(QStringLiteral("全ての範囲にこの式が設定されます"));
  ButtonExp = new TXvButton(groupExp);
  ButtonExp->setObjectName(QStringLiteral("ButtonExp"));
  ButtonExp->SetCaption(QStringLiteral("変更..."));
  ButtonExp->setToolTip(QStringLiteral("標準の計算式を編集します"));
  expBox->addWidget(CBoxExpression);
  auto* expLine = new QHBoxLayout;
  expLine->addWidget(LabelExpression, 1);
  expLine->addWidget(ButtonExp);
  expBox->addLayout(expLine);
  middle->addWidget(groupExp, 1);
  v->addLayout(middle);

  auto* bottom = new QHBoxLayout;
  ButtonPreview = new TXvButton(body);
  ButtonPreview->setObjectName(QStringLiteral("ButtonPreview"));
  ButtonPreview->SetCaption(QStringLiteral("プレビュー表示"));
  ButtonPreview->setToolTip(QStringLiteral("実際に作成される範囲を表示します"));
  CBoxClearCurrent = MakeCheck(
      body, "CBoxClearCurrent", QStringLiteral("現在の範囲をクリア"),
      QStringLiteral("現在設定されている範囲を消して新たに作成する範囲に置き換える場合はチェックを入れてください\r\n"
                     "現在設定されている範囲に新たに作成した範囲を追加する場合はチェックをはずしてください"));
  bottom->addWidget(ButtonPreview);
  bottom->addWidget(CBoxClearCurrent);
  bottom->addStretch();
  v->addLayout(bottom);
  GroupPreview = new QGroupBox(QStringLiteral("プレビュー"), body);
  GroupPreview->setObjectName(QStringLiteral("GroupPreview"));
  auto* previewBox = new QVBoxLayout(GroupPreview);
  LBoxPreview = new QListWidget(GroupPreview);
  LBoxPreview->setObjectName(QStringLiteral("LBoxPreview"));
  LBoxPreview->setToolTip(QStringLiteral("実際に作成される範囲を表示します"));
  previewBox->addWidget(LBoxPreview);
  v->addWidget(GroupPreview, 1);
  SetBodyWidget(body);

  ButtonOK->setToolTip(QStringLiteral("範囲設定がよければ押してください\r\n設定にしたがって範囲が作成されます"));
  ButtonCancel->setToolTip(QStringLiteral("範囲の作成を中止する場合に押してください"));

  for (TNValEdit* e : {NBoxStart, NBoxEnd, NBoxInterval}) e->OnChange = [this](QObject*) { SettingsChanged(); };
  for (QCheckBox* c : {CBoxStartToAll, CBoxEndToAll})
    connect(c, &QCheckBox::toggled, this, [this] { SettingsChanged(); });
  for (QComboBox* c : {ComboMinOption, ComboMaxOption})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { SettingsChanged(); });
  connect(CBoxExpression, &QCheckBox::toggled, this, [this] { CBoxExpressionClick(); });
  ButtonExp->OnClick = [this](QObject*) { ButtonExpClick(); };
  ButtonPreview->OnClick = [this](QObject*) { ShowPreview(!FPreviewShown); };
}

TQaRangeWizard::~TQaRangeWizard() = default;

void TQaRangeWizard::FormCreate() {
  TCustomSmallDlg::FormCreate();
  ShowPreview(false);
}

void TQaRangeWizard::ResetControls() {
  FWorkRanges->Clear();
  FStandardExpression->Symbols()->Clear();
  ComboVariants->clear();
  const TStringList& names = SalaryVariableNames();
  for (int i = 0; i < names.Count(); ++i) ComboVariants->addItem(names.Strings(i));
  ComboVariants->setCurrentIndex(-1);
  NBoxStart->SetValue(0);
  NBoxEnd->SetValue(0);
  NBoxInterval->SetValue(0);
  CBoxStartToAll->setChecked(true);
  CBoxEndToAll->setChecked(true);
  CBoxClearCurrent->setChecked(true);
  CBoxExpression->setChecked(false);
  CBoxExpressionClick();
  ComboMinOption->setCurrentIndex(boInclusive);
  ComboMaxOption->setCurrentIndex(boStrict);
}

bool TQaRangeWizard::Execute(QString& paramName, TQaRangeNodeList* ranges) {
  ResetControls();
  FTarget = ranges;
  ComboVariants->setCurrentIndex(ComboVariants->findText(paramName));
  if (FPreviewShown) FillPreview();
  if (ShowModal() != mrOk) return false;
  if (ComboVariants->currentIndex() >= 0) paramName = ComboVariants->currentText();
  BuildRanges();
  CopyToTarget();
  return true;
}

void TQaRangeWizard::ShowPreview(bool shown) {
  FPreviewShown = shown;
  GroupPreview->setVisible(shown);
  ButtonPreview->SetShowRect(shown);
  resize(width(), shown ? 460 : 340);
  if (shown) FillPreview();
}

void TQaRangeWizard::SettingsChanged() {
  if (FPreviewShown) FillPreview();
}

void TQaRangeWizard::BuildRanges() {
  FWorkRanges->Clear();
  const double start = static_cast<double>(NBoxStart->Value());
  const double end = static_cast<double>(NBoxEnd->Value());
  const double interval = static_cast<double>(NBoxInterval->Value());
  if (!(interval > 0) || !(start < end)) return;
  // A tiny interval against a wide span would build (and, with the preview shown, list at
  // every keystroke) hundreds of thousands of ranges: such a series is refused like an
  // empty one.
  if (std::ceil((end - start) / interval) > TQaRangeWizard::MaxSteps) return;
  const uint8_t minOption = static_cast<uint8_t>(std::max(0, ComboMinOption->currentIndex()));
  const uint8_t maxOption = static_cast<uint8_t>(std::max(0, ComboMaxOption->currentIndex()));
  const bool standard = CBoxExpression->isChecked();
  const auto addRange = [&](double from, double to, bool openUpper) {
    auto* node = new TQaRangeNode;
    node->SetMin(from);
    node->SetMinOption(minOption);
    if (!openUpper) {
      node->SetMax(to);
      node->SetMaxOption(maxOption);
    }
    if (standard) node->Expression()->Assign(FStandardExpression.get());
    FWorkRanges->Add(node);
    return node;
  };
  double cur = start, next = start;
  TQaRangeNode* first = nullptr;
  do {
    next = cur + interval;
    TQaRangeNode* node = addRange(cur, next, false);
    if (!first) first = node;
    cur = next;
  } while (next < end);
  if (CBoxStartToAll->isChecked() && first) first->SetMinOption(boOpen);
  if (CBoxEndToAll->isChecked()) addRange(std::max(end, next), 0, true);
}

void TQaRangeWizard::FillPreview() {
  BuildRanges();
  LBoxPreview->clear();
  for (int i = 0; i < FWorkRanges->Count(); ++i) LBoxPreview->addItem(FWorkRanges->GetItem(i)->GetCaption());
}

bool TQaRangeWizard::FormCloseQuery() {
  if (ModalResult() != mrOk) return true;
  BuildRanges();
  if (FWorkRanges->Count() > 0) return true;
  ShowMessage(QStringLiteral("範囲を作成できません。\r\n\r\n設定を確認してください。"));
  return false;
}

void TQaRangeWizard::CopyToTarget() {
  if (!FTarget) return;
  if (CBoxClearCurrent->isChecked()) FTarget->Clear();
  for (int i = FWorkRanges->Count() - 1; i >= 0; --i) {
    auto* copy = new TQaRangeNode;
    copy->Assign(FWorkRanges->GetItem(i));
    FTarget->Add(copy);
  }
  FWorkRanges->Clear();
}

void TQaRangeWizard::CBoxExpressionClick() {
  const bool on = CBoxExpression->isChecked();
  ButtonExp->setEnabled(on);
  LabelExpression->setText(on ? FStandardExpression->GetDisplayText() : QString());
}

void TQaRangeWizard::ButtonExpClick() {
  auto* editor = TCustomSmallDlg::Create<TQaExpressionEditor>(this);
  if (editor->Execute(FStandardExpression.get())) LabelExpression->setText(FStandardExpression->GetDisplayText());
  delete editor;
}
