#include "salary/editors/QaSalaryRowEditorFm.h"

#include "salary/model/VesmarSalaryClasses.h"

#include "salary/editors/EditorControls.h"
#include "salary/editors/QaSalaryExpressionEditorFm.h"
#include "ui/controls/ImeMode.h"
#include "ui/controls/VesmarDialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QButtonGroup* RadioRow(QWidget* parent, QBoxLayout* layout, QRadioButton** buttons,
                       std::initializer_list<const char16_t*> captions, const char* namePrefix) {
  auto* group = new QButtonGroup(parent);
  int i = 0;
  for (const char16_t* caption : captions) {
    auto* b = new QRadioButton(QString::fromUtf16(caption), parent);
    b->setObjectName(QLatin1String(namePrefix) + QString::number(i));
    group->addButton(b, i);
    layout->addWidget(b);
    buttons[i++] = b;
  }
  return group;
}

QGroupBox* TextGroup(QWidget* parent, const char* name, const QString& caption, const QString& text) {
  auto* g = new QGroupBox(caption, parent);
  g->setObjectName(QLatin1String(name));
  auto* l = new QVBoxLayout(g);
  auto* label = new QLabel(text, g);
  label->setWordWrap(true);
  l->addWidget(label);
  return g;
}

}  // namespace

TQaSalaryRowEditor::TQaSalaryRowEditor(QWidget* parent)
    : TCustomSmallDlg(parent), FWorkRow(std::make_unique<TQaSalaryRow>()) {
  setObjectName(QStringLiteral("QaSalaryRowEditor"));
  SetHeaderText(QStringLiteral("明細項目の内容を設定してください"));
  resize(560, 620);
  auto* body = new QWidget;
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(10, 6, 10, 6);

  auto* names = new QGridLayout;
  EBoxCaption = new QLineEdit(body);
  EBoxCaption->setObjectName(QStringLiteral("EBoxCaption"));
  EBoxCaption->setToolTip(QStringLiteral("項目の名称を入力してください\r\n例）基本給、固定客手当て、所得税など"));
  ApplyImeMode(EBoxCaption, imHira);
  LabelExplanation = new QLabel(QStringLiteral("説明："), body);
  EBoxExplanation = new QLineEdit(body);
  EBoxExplanation->setObjectName(QStringLiteral("EBoxExplanation"));
  EBoxExplanation->setToolTip(QStringLiteral("この項目の説明を入力してください\r\n自動設定される場合もあります"));
  names->addWidget(new QLabel(QStringLiteral("明細項目名称："), body), 0, 0);
  names->addWidget(EBoxCaption, 0, 1);
  names->addWidget(LabelExplanation, 1, 0);
  names->addWidget(EBoxExplanation, 1, 1);
  v->addLayout(names);

  auto* rowType = new QGroupBox(QStringLiteral("明細項目の種類"), body);
  rowType->setObjectName(QStringLiteral("RadioRowType"));
  rowType->setToolTip(QStringLiteral("行の種類を指定します\r\n空白…空の行\r\n見出し…給与項目の分類（固定給、控除など）\r\n"
                                     "金額…通常の明細行\r\n合計…いくつかの明細行の合計を表示する行"));
  auto* rowTypeLine = new QHBoxLayout(rowType);
  QButtonGroup* rowTypes = RadioRow(rowType, rowTypeLine, RadioRowType, {u"空白", u"見出し", u"金額", u"合計"}, "RadioRowType");
  v->addWidget(rowType);
  LabelInfo = new QLabel(body);
  LabelInfo->setObjectName(QStringLiteral("LabelInfo"));
  LabelInfo->setWordWrap(true);
  v->addWidget(LabelInfo);

  // The amount settings.
  GroupValue = new QGroupBox(QStringLiteral("金額の設定"), body);
  GroupValue->setObjectName(QStringLiteral("GroupValue"));
  auto* value = new QVBoxLayout(GroupValue);
  auto* valueTypeBox = new QGroupBox(QStringLiteral("金額の入力方法"), GroupValue);
  valueTypeBox->setObjectName(QStringLiteral("RadioValueType"));
  valueTypeBox->setToolTip(QStringLiteral("明細行で金額の入力方法を指定します\r\n手入力…金額を自分で入力します\r\n"
                                          "自動計算…成績から式を使って金額を計算します"));
  auto* valueTypeLine = new QHBoxLayout(valueTypeBox);
  QButtonGroup* valueTypes = RadioRow(valueTypeBox, valueTypeLine, RadioValueType, {u"手入力", u"自動計算"}, "RadioValueType");
  value->addWidget(valueTypeBox);
  GroupManual = TextGroup(GroupValue, "GroupManual", QStringLiteral("手入力"),
                          QStringLiteral("給与明細作成時に金額を自分で入力します。\r\n"
                                         "基本給や扶養手当てなどの手当て、控除などはこれで登録します。"));
  value->addWidget(GroupManual);
  GroupAuto = TextGroup(GroupValue, "GroupAuto", QStringLiteral("自動計算"),
                        QStringLiteral("成績などから下の計算式を使って金額を自動計算します。"));
  auto* autoBox = static_cast<QVBoxLayout*>(GroupAuto->layout());
  auto* formulaBox = new QGroupBox(QStringLiteral("計算式"), GroupAuto);
  formulaBox->setObjectName(QStringLiteral("GroupBox1"));
  auto* formulaLine = new QHBoxLayout(formulaBox);
  LabelExpression = new QLabel(formulaBox);
  LabelExpression->setObjectName(QStringLiteral("LabelExpression"));
  LabelExpression->setToolTip(QStringLiteral("計算式を表示します"));
  ButtonModifyExpression =
      MakeEditorButton(formulaBox, "ButtonModifyExpression", QStringLiteral("変更..."), QStringLiteral("計算式を編集します"));
  formulaLine->addWidget(LabelExpression, 1);
  formulaLine->addWidget(ButtonModifyExpression);
  autoBox->addWidget(formulaBox);
  CBoxAutoMemo = new QCheckBox(QStringLiteral("備考に計算過程を表示する"), GroupAuto);
  CBoxAutoMemo->setObjectName(QStringLiteral("CBoxAutoMemo"));
  autoBox->addWidget(CBoxAutoMemo);
  value->addWidget(GroupAuto);
  FValueCalcPlace = new QVBoxLayout;
  value->addLayout(FValueCalcPlace);
  v->addWidget(GroupValue);

  RadioCalcType = new QGroupBox(QStringLiteral("計算の種別"), GroupValue);
  RadioCalcType->setObjectName(QStringLiteral("RadioCalcType"));
  RadioCalcType->setToolTip(QStringLiteral("この項目の金額を合計する場合の計算方法を指定します"));
  auto* calcLine = new QHBoxLayout(RadioCalcType);
  QButtonGroup* calcTypes = RadioRow(RadioCalcType, calcLine, RadioCalcTypes, {u"支給", u"控除"}, "RadioCalcType");
  FValueCalcPlace->addWidget(RadioCalcType);

  // The total settings.
  GroupTotal = new QGroupBox(QStringLiteral("合計の設定"), body);
  GroupTotal->setObjectName(QStringLiteral("GroupTotal"));
  auto* total = new QVBoxLayout(GroupTotal);
  auto* totalTypeBox = new QGroupBox(QStringLiteral("合計の計算方法"), GroupTotal);
  totalTypeBox->setObjectName(QStringLiteral("RadioTotalCalcType"));
  auto* totalTypeLine = new QHBoxLayout(totalTypeBox);
  QButtonGroup* totalTypes =
      RadioRow(totalTypeBox, totalTypeLine, RadioTotalCalcType, {u"計算する項目を指定", u"自動計算"}, "RadioTotalCalcType");
  total->addWidget(totalTypeBox);
  GroupManualTotal = new QGroupBox(QStringLiteral("指定した項目の合計を計算します"), GroupTotal);
  GroupManualTotal->setObjectName(QStringLiteral("GroupManualTotal"));
  auto* manualTotal = new QVBoxLayout(GroupManualTotal);
  LBoxTotalRows = new QListWidget(GroupManualTotal);
  LBoxTotalRows->setObjectName(QStringLiteral("LBoxTotalRows"));
  LBoxTotalRows->setMinimumHeight(90);
  manualTotal->addWidget(LBoxTotalRows);
  total->addWidget(GroupManualTotal);
  GroupAutoTotal = TextGroup(GroupTotal, "GroupAutoTotal", QStringLiteral("自動計算"),
                             QStringLiteral("この項目より上にある他の合計項目までを自動的に合計します。"));
  total->addWidget(GroupAutoTotal);
  CBoxAddOtherTotal = new QCheckBox(QStringLiteral("上の合計項目の値も加える"), GroupTotal);
  CBoxAddOtherTotal->setObjectName(QStringLiteral("CBoxAddOtherTotal"));
  total->addWidget(CBoxAddOtherTotal);
  FTotalCalcPlace = new QVBoxLayout;
  total->addLayout(FTotalCalcPlace);
  v->addWidget(GroupTotal);

  auto* memoLine = new QHBoxLayout;
  EBoxMemo = new QLineEdit(body);
  EBoxMemo->setObjectName(QStringLiteral("EBoxMemo"));
  EBoxMemo->setToolTip(QStringLiteral("この明細項目に対するメモを記述します"));
  ApplyImeMode(EBoxMemo, imHira);
  CBoxVisible = new QCheckBox(QStringLiteral("表示する"), body);
  CBoxVisible->setObjectName(QStringLiteral("CBoxVisible"));
  CBoxVisible->setToolTip(QStringLiteral("この項目を明細書に表示するかどうか"));
  memoLine->addWidget(new QLabel(QStringLiteral("備考："), body));
  memoLine->addWidget(EBoxMemo, 1);
  memoLine->addWidget(CBoxVisible);
  v->addLayout(memoLine);
  LabelRowID = new QLabel(body);
  LabelRowID->setObjectName(QStringLiteral("LabelRowID"));
  LabelRowID->hide();
  LabelTotalRows = new QLabel(body);
  LabelTotalRows->setObjectName(QStringLiteral("LabelTotalRows"));
  LabelTotalRows->hide();
  v->addStretch();
  SetBodyWidget(body);

  // Every control writes into the working row as it changes.
  connect(EBoxCaption, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FShowing) FWorkRow->Caption = t;
  });
  connect(EBoxExplanation, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FShowing) FWorkRow->Explanation = t;
  });
  connect(EBoxMemo, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (!FShowing) FWorkRow->Memo = t;
  });
  connect(CBoxVisible, &QCheckBox::toggled, this, [this](bool on) {
    if (!FShowing) FWorkRow->Visible = on;
  });
  connect(rowTypes, &QButtonGroup::idClicked, this, [this](int id) {
    FWorkRow->RowType = static_cast<uint8_t>(id);
    ShowRowType();
  });
  connect(valueTypes, &QButtonGroup::idClicked, this, [this](int id) {
    FWorkRow->ValueType = static_cast<uint8_t>(id);
    ShowValueType();
  });
  connect(calcTypes, &QButtonGroup::idClicked, this, [this](int id) { FWorkRow->CalcType = static_cast<uint8_t>(id); });
  connect(totalTypes, &QButtonGroup::idClicked, this, [this](int id) {
    FWorkRow->TotalValueType = static_cast<uint8_t>(id);
    ShowValueType();
  });
  connect(CBoxAddOtherTotal, &QCheckBox::toggled, this, [this](bool on) {
    if (!FShowing) FWorkRow->AddOtherTotal = on;
  });
  connect(CBoxAutoMemo, &QCheckBox::toggled, this, [this](bool on) {
    if (!FShowing) FWorkRow->AutoMemo = on;
  });
  ButtonModifyExpression->OnClick = [this](QObject*) { ButtonModifyExpressionClick(); };
}

TQaSalaryRowEditor::~TQaSalaryRowEditor() = default;

bool TQaSalaryRowEditor::Execute(TQaSalaryRow* row) {
  FEditedRow = row;
  ClearControls();
  FWorkRow = std::make_unique<TQaSalaryRow>();
  if (row) FWorkRow->Assign(row);
  ShowRow();
  if (ShowModal() != mrOk) return false;
  StoreTotalRows();
  if (row) row->Assign(FWorkRow.get());
  return true;
}

void TQaSalaryRowEditor::ClearControls() {
  FShowing = true;
  CBoxVisible->setChecked(true);
  RadioRowType[srHeading]->setChecked(true);
  EBoxCaption->clear();
  EBoxExplanation->clear();
  EBoxMemo->clear();
  GroupValue->hide();
  GroupTotal->hide();
  FShowing = false;
}

void TQaSalaryRowEditor::ShowRow() {
  FShowing = true;
  setWindowTitle(FWorkRow->Caption);
  EBoxCaption->setText(FWorkRow->Caption);
  if (FWorkRow->RowType < 4) RadioRowType[FWorkRow->RowType]->setChecked(true);
  EBoxMemo->setText(FWorkRow->Memo);
  EBoxExplanation->setText(FWorkRow->Explanation);
  CBoxVisible->setChecked(FWorkRow->Visible);
  LabelRowID->setText(QString::number(FWorkRow->RowID));
  CBoxAutoMemo->setChecked(FWorkRow->AutoMemo);
  FShowing = false;
  ShowRowType();
}

void TQaSalaryRowEditor::ShowRowType() {
  const uint8_t type = FWorkRow->RowType;
  const bool amount = type == srAmount, total = type == srTotal;
  LabelExplanation->setVisible(amount);
  EBoxExplanation->setVisible(amount);
  GroupValue->setVisible(amount);
  GroupTotal->setVisible(total);
  if (amount) {
    RadioValueType[FWorkRow->ValueType == svAuto ? 1 : 0]->setChecked(true);
    ShowValueType();
  } else if (total) {
    RadioTotalCalcType[FWorkRow->TotalValueType == 0 ? 0 : 1]->setChecked(true);
    ShowValueType();
  }
  static const char16_t* const kInfo[4] = {
      u"何も表示しない空白の行。\r\n行を空ける時などに使用する。",
      u"項目の見出し行。\r\n項目名以外は空白の行。",
      u"通常の明細行。金額が表示される。\r\n金額は手入力または計算式から自動計算される。",
      u"合計を表示する行。\r\n",
  };
  LabelInfo->setText(type < 4 ? QString::fromUtf16(kInfo[type]) : QString());
}

void TQaSalaryRowEditor::ShowValueType() {
  if (FWorkRow->RowType == srAmount) {
    GroupManual->setVisible(FWorkRow->ValueType == svManual);
    GroupAuto->setVisible(FWorkRow->ValueType == svAuto);
    if (FWorkRow->ValueType == svAuto) LabelExpression->setText(FWorkRow->Expression()->GetCaption());
    FValueCalcPlace->addWidget(RadioCalcType);
  } else if (FWorkRow->RowType == srTotal) {
    GroupManualTotal->setVisible(FWorkRow->TotalValueType == 0);
    GroupAutoTotal->setVisible(FWorkRow->TotalValueType != 0);
    FTotalCalcPlace->addWidget(RadioCalcType);
  }
  FShowing = true;
  CBoxAddOtherTotal->setChecked(FWorkRow->AddOtherTotal);
  FShowing = false;
  // What the radio group shows is what the row holds: an ignored row becomes a deduction.
  const int calc = FWorkRow->CalcType == scPayment ? 0 : 1;
  RadioCalcTypes[calc]->setChecked(true);
  FWorkRow->CalcType = static_cast<uint8_t>(calc);
  FillTotalRows();
}

void TQaSalaryRowEditor::FillTotalRows() {
  LBoxTotalRows->clear();
  if (Slip) {
    const TQaSalaryRowList* rows = Slip->Rows();
    for (int i = 0; i < rows->Count(); ++i) {
      const TQaSalaryRow* r = rows->GetItem(i);
      if ((r->RowType != srAmount && r->RowType != srTotal) || r->RowID == FWorkRow->RowID) continue;
      auto* item = new QListWidgetItem(r->Caption, LBoxTotalRows);
      item->setData(Qt::UserRole, r->RowID);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(FWorkRow->TotalRows.contains(QString::number(r->RowID)) ? Qt::Checked : Qt::Unchecked);
    }
  }
  LabelTotalRows->setText(FWorkRow->TotalRows.join(QLatin1Char(',')));
}

void TQaSalaryRowEditor::StoreTotalRows() {
  // Only a listed total takes the ticks; every other row keeps its list.
  if (FWorkRow->RowType != srTotal || FWorkRow->TotalValueType != 0) return;
  FWorkRow->TotalRows.clear();
  for (int i = 0; i < LBoxTotalRows->count(); ++i) {
    const QListWidgetItem* item = LBoxTotalRows->item(i);
    const int id = item->data(Qt::UserRole).toInt();
    if (item->checkState() == Qt::Checked && id > 0) FWorkRow->TotalRows << QString::number(id);
  }
}

void TQaSalaryRowEditor::ButtonModifyExpressionClick() {
  std::unique_ptr<TQaSalaryExpressionEditor> editor(TCustomSmallDlg::Create<TQaSalaryExpressionEditor>(this));
  if (editor->Execute(FWorkRow->Expression())) LabelExpression->setText(FWorkRow->Expression()->GetCaption());
}

bool TQaSalaryRowEditor::FormCloseQuery() {
  if (ModalResult() != mrOk || !Slip) return true;
  // The slip as it would be with this row: the edited row in its place, a new one at the end.
  StoreTotalRows();
  TQaSalarySlip trial;
  trial.Assign(Slip);
  const int index = Slip->Rows()->IndexOf(FEditedRow);
  if (index >= 0) {
    trial.Rows()->GetItem(index)->Assign(FWorkRow.get());
  } else {
    auto added = std::make_unique<TQaSalaryRow>();
    added->Assign(FWorkRow.get());
    trial.Rows()->Add(added.release());
  }
  return SlipRowsWithoutCycle(&trial);
}

bool SlipRowsWithoutCycle(const TQaSalarySlip* slip) {
  const QStringList cycle = slip->FindRowCycle(SalaryScoreItems);
  if (cycle.isEmpty()) return true;
  ShowError(SalaryRowCycleMessage(cycle));
  return false;
}

bool AddSlipRowWithEditor(QWidget* parent, TQaSalarySlip* slip) {
  std::unique_ptr<TQaSalaryRowEditor> editor(TCustomSmallDlg::Create<TQaSalaryRowEditor>(parent));
  editor->Slip = slip;
  auto row = std::make_unique<TQaSalaryRow>();
  row->Caption = QStringLiteral("新しい給与項目");
  if (!editor->Execute(row.get())) return false;
  slip->Rows()->Add(row.release());
  return true;
}

bool EditSlipRowWithEditor(QWidget* parent, TQaSalarySlip* slip, TQaSalaryRow* row) {
  std::unique_ptr<TQaSalaryRowEditor> editor(TCustomSmallDlg::Create<TQaSalaryRowEditor>(parent));
  editor->Slip = slip;
  return editor->Execute(row);
}

bool ConfirmSlipRowDelete(const TQaSalaryRow* row) {
  const QString text = QStringLiteral("給与項目：\r\n") + row->Caption + QStringLiteral("\r\n") +
                       QStringLiteral("を削除します。") + QStringLiteral("\r\n\r\n") + QStringLiteral("よろしいですか？");
  return Dialogs().MessageDlg(text, TMsgDlgType::mtInformation, mbYes | mbCancel) == mrYes;
}
