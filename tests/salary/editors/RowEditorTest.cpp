// The row editor: the groups by row kind, the calculation type moving between them, the
// list of rows a total adds, and OK and Cancel towards the given row.
#include "SalaryEditorsFixture.h"

#include "salary/editors/QaSalaryExpressionEditorFm.h"
#include "salary/editors/QaSalaryRowEditorFm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

namespace vesmar::test {
namespace {

// Returns the raw pointer so that tests can alter the row after it has been put into the slip.
TQaSalaryRow* AddRow(TQaSalarySlip& slip, const QString& caption, uint8_t type) {
  auto* row = new TQaSalaryRow;
  row->Caption = caption;
  row->RowType = type;
  slip.Rows()->Add(row);
  return row;
}

// Gives the texts in list order. With checkedOnly, an item counts only if its state is exactly
// Qt::Checked.
QStringList Listed(const QListWidget* list, bool checkedOnly = false) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i)
    if (!checkedOnly || list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
  return out;
}

// Slip must stay declared above the row pointers: their initialisers call AddRow on it, and
// members are initialised in order of declaration. The rows cover a heading, two amounts, a total
// and a blank, which lets the tests see which kinds a total can list.
struct RowEditorTest : ::testing::Test {
  TEditorFolder Folder;
  TEditorDialogs Dialogs;
  std::unique_ptr<TQaSalaryRowEditor> Editor{TCustomSmallDlg::Create<TQaSalaryRowEditor>()};
  TQaSalarySlip Slip;
  TQaSalaryRow* Heading = AddRow(Slip, QStringLiteral("支給"), srHeading);
  TQaSalaryRow* Base = AddRow(Slip, QStringLiteral("基本給"), srAmount);
  TQaSalaryRow* Bonus = AddRow(Slip, QStringLiteral("歩合"), srAmount);
  TQaSalaryRow* Total = AddRow(Slip, QStringLiteral("支給合計"), srTotal);
  TQaSalaryRow* Blank = AddRow(Slip, QString(), srBlank);
};

TEST_F(RowEditorTest, NewRowAndSwitchToTotal) {
  TQaSalaryRowEditor* e = Editor.get();
  TQaSalaryRow row;
  row.Caption = QStringLiteral("新しい給与項目");
  // The editor takes the rows it offers for a total from this slip, so it is set before Execute.
  e->Slip = &Slip;
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    EXPECT_TRUE(e->RadioRowType[srAmount]->isChecked());
    EXPECT_TRUE(e->RadioValueType[0]->isChecked());
    EXPECT_TRUE(e->RadioCalcTypes[0]->isChecked());
    // isHidden asks for the widget's own state, not whether it can be seen on screen, so a group's
    // state is read apart from that of its parents.
    EXPECT_FALSE(e->EBoxExplanation->isHidden());
    EXPECT_FALSE(e->GroupValue->isHidden());
    EXPECT_TRUE(e->GroupTotal->isHidden());
    EXPECT_FALSE(e->GroupManual->isHidden());
    // There is one set of calculation type controls. It is moved into whichever group is in use,
    // and its parent widget tells where it is now.
    EXPECT_EQ(e->RadioCalcType->parentWidget(), e->GroupValue);
    EXPECT_EQ(e->windowTitle(), QStringLiteral("新しい給与項目"));

    ClickRadio(e->RadioRowType[srTotal]);
    EXPECT_TRUE(e->GroupValue->isHidden());
    EXPECT_FALSE(e->GroupTotal->isHidden());
    EXPECT_TRUE(e->EBoxExplanation->isHidden());
    // A row turned into a total starts as an automatic total, which is why the manual list is
    // hidden here and TotalValueType ends up as 1.
    EXPECT_TRUE(e->RadioTotalCalcType[1]->isChecked());
    EXPECT_FALSE(e->GroupAutoTotal->isHidden());
    EXPECT_TRUE(e->GroupManualTotal->isHidden());
    EXPECT_EQ(e->RadioCalcType->parentWidget(), e->GroupTotal);
    EXPECT_EQ(e->LabelInfo->text(), QStringLiteral("合計を表示する行。\r\n"));
    // A new row (number 0) lists every amount and total row of the slip.
    EXPECT_EQ(Listed(e->LBoxTotalRows), QStringList({"基本給", "歩合", "支給合計"}));
    // Chosen while the controls sit in the total group. The detour over the blank kind below,
    // which shows neither group, must not lose this choice; it is checked as scDeduction after OK.
    ClickRadio(e->RadioCalcTypes[1]);

    ClickRadio(e->RadioRowType[srBlank]);
    EXPECT_TRUE(e->GroupTotal->isHidden());
    EXPECT_TRUE(e->GroupValue->isHidden());
    ClickRadio(e->RadioRowType[srTotal]);
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(e->Execute(&row));
  EXPECT_EQ(row.RowType, srTotal);
  EXPECT_EQ(row.CalcType, scDeduction);
  EXPECT_EQ(row.TotalValueType, 1);
}

// Runs the editor several times on the same rows, so each run starts from what the one before
// stored.
TEST_F(RowEditorTest, ListedTotalLeavesOutItselfAndKeepsItsListWhenAutomatic) {
  TQaSalaryRowEditor* e = Editor.get();
  e->Slip = &Slip;
  // Moves the heading to 90 so that it cannot share number 1 with Base. TotalRows refers to rows
  // by number, written as text, and a shared number would make the entry ambiguous.
  Heading->RowID = 90;
  Base->RowID = 1;  // the first number a list gives
  Total->TotalValueType = 0;
  Total->TotalRows = QStringList({QString::number(Base->RowID)});
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    EXPECT_TRUE(e->RadioTotalCalcType[0]->isChecked());
    EXPECT_FALSE(e->GroupManualTotal->isHidden());
    // The total itself is missing, unlike in the list of a new row: a total that added itself
    // would never settle. Heading and blank rows are not offered either.
    EXPECT_EQ(Listed(e->LBoxTotalRows), QStringList({"基本給", "歩合"}));
    EXPECT_EQ(Listed(e->LBoxTotalRows, true), QStringList({"基本給"}));
    e->LBoxTotalRows->item(1)->setCheckState(Qt::Checked);
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(e->Execute(Total));
  // Ticked rows are stored in list order, the old entry and the new one together.
  EXPECT_EQ(Total->TotalRows, QStringList({QString::number(Base->RowID), QString::number(Bonus->RowID)}));

  // A row unticked leaves the list.
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    // Both rows are ticked when this run opens, so clearing the first leaves only Bonus.
    e->LBoxTotalRows->item(0)->setCheckState(Qt::Unchecked);
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(e->Execute(Total));
  EXPECT_EQ(Total->TotalRows, QStringList({QString::number(Bonus->RowID)}));
  // Puts both entries back so that the next run has a tick whose removal would show.
  Total->TotalRows = QStringList({QString::number(Base->RowID), QString::number(Bonus->RowID)});

  // Switched to the automatic total: the ticks are not taken, the list stays.
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    // In the manual mode this would take Base off the list, as the run before showed. The switch
    // to automatic on the next line is what keeps the entry.
    e->LBoxTotalRows->item(0)->setCheckState(Qt::Unchecked);
    ClickRadio(e->RadioTotalCalcType[1]);
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(e->Execute(Total));
  EXPECT_EQ(Total->TotalValueType, 1);
  EXPECT_EQ(Total->TotalRows, QStringList({QString::number(Base->RowID), QString::number(Bonus->RowID)}));

  // An amount row keeps whatever list it holds, whatever its total setting.
  Bonus->TotalValueType = 0;
  // For a total, a TotalValueType of 0 would have the ticks written back on OK. Here the row kind
  // prevents that, and the entries return exactly as given.
  Bonus->TotalRows = QStringList({QStringLiteral("2"), QStringLiteral("99")});
  Dialogs.Push(TDialogAnswer::Form(mrOk));
  ASSERT_TRUE(e->Execute(Bonus));
  EXPECT_EQ(Bonus->TotalRows, QStringList({QStringLiteral("2"), QStringLiteral("99")}));
}

TEST_F(RowEditorTest, CancelLeavesTheRowAndAnIgnoredRowShowsAsDeduction) {
  TQaSalaryRowEditor* e = Editor.get();
  e->Slip = &Slip;
  // No radio button stands for an ignored row. The editor shows the second one and changes its
  // working copy to scDeduction at once, while the caller's row must still say scIgnored after
  // Cancel.
  Bonus->CalcType = scIgnored;
  Bonus->ValueType = svAuto;
  Bonus->Memo = QStringLiteral("月末");
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    EXPECT_TRUE(e->RadioValueType[1]->isChecked()) << "an automatic row opens on 自動計算";
    EXPECT_TRUE(e->RadioCalcTypes[1]->isChecked());
    EXPECT_EQ(e->WorkRow()->CalcType, scDeduction);
    EXPECT_FALSE(e->GroupAuto->isHidden());
    EXPECT_EQ(e->LabelExpression->text(), Bonus->Expression()->GetCaption());
    e->EBoxCaption->setText(QStringLiteral("変更後"));
    e->EBoxExplanation->setText(QStringLiteral("説明"));
    e->EBoxMemo->setText(QString());
    e->CBoxVisible->setChecked(false);
    e->CBoxAutoMemo->setChecked(!Bonus->AutoMemo);
    // Goes to manual and back, changing the calculation type in between, so that the working copy
    // differs from the row in several fields before Cancel.
    ClickRadio(e->RadioValueType[0]);
    ClickRadio(e->RadioCalcTypes[0]);
    ClickRadio(e->RadioValueType[1]);
    // The formula: a cut-off written at once into the working copy only.
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& inner) {
      auto& x = static_cast<TQaSalaryExpressionEditor&>(inner);
      // Index 1 is the strict cut-off. The expression editor writes it straight into the
      // expression it was given, so it stays even though that dialog is cancelled. That expression
      // belongs to the row editor's working copy, and the caller's row keeps boOpen.
      x.ComboThreshold->setCurrentIndex(1);
      return static_cast<int>(mrCancel);
    }));
    ClickButton(e->ButtonModifyExpression);
    EXPECT_EQ(e->WorkRow()->Expression()->ThresholdOption, boStrict);
    // Text and check boxes reach the working copy as they change, not only on OK.
    EXPECT_EQ(e->WorkRow()->Caption, QStringLiteral("変更後"));
    EXPECT_FALSE(e->WorkRow()->Visible);
    // One more change of kind before Cancel, so that the check on RowType below means something.
    ClickRadio(e->RadioRowType[srHeading]);
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(e->Execute(Bonus));
  EXPECT_EQ(Bonus->Caption, QStringLiteral("歩合"));
  EXPECT_EQ(Bonus->RowType, srAmount);
  EXPECT_EQ(Bonus->CalcType, scIgnored);
  EXPECT_EQ(Bonus->Memo, QStringLiteral("月末"));
  EXPECT_TRUE(Bonus->Visible);
  EXPECT_EQ(Bonus->Expression()->ThresholdOption, boOpen);
}

// OK is refused while the edited or new row would close a loop among the slip's rows, and the
// message names them; a formula that reads no row back is taken.
TEST_F(RowEditorTest, ALoopThroughTheSlipsRowsIsRefusedByName) {
  TQaSalaryRowEditor* e = Editor.get();
  e->Slip = &Slip;
  // Writes a formula straight into the working copy, without the formula editor. It may only be
  // called while the editor is running, since it needs the working row. The row is made automatic
  // so that its formula counts, and the whole text goes in as one symbol.
  const auto setFormula = [e](const QString& text) {
    e->WorkRow()->ValueType = svAuto;
    TQaCalcSymbolList* symbols = e->WorkRow()->Expression()->Expression()->Symbols();
    symbols->Clear();
    symbols->Add(TQaCalcSymbol::Create(text, csVariable));
  };
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    setFormula(QStringLiteral("支給合計*0.1"));  // 支給合計 adds the rows above it, 歩合 among them
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    // The loop closes in two steps: 歩合 reads 支給合計 through its formula, and 支給合計 adds 歩合 because it
    // is an automatic total below it.
    ClickButton(e->ButtonOK);
    EXPECT_EQ(e->ModalResult(), mrNone) << "the editor stays open";
    EXPECT_EQ(Dialogs.Last().Text,
              QStringLiteral("給与項目の計算が循環しています：「歩合」→「支給合計」→「歩合」\r\n"
                             "このままでは再計算のたびに金額が変わります。計算式か合計する項目を直してください。"));
    // 基本給 does not lead back to 歩合, so OK goes through. No message is scripted for this click, so
    // a refusal would fail the test.
    setFormula(QStringLiteral("基本給*0.1"));
    ClickButton(e->ButtonOK);
    return e->ModalResult();
  }));
  ASSERT_TRUE(e->Execute(Bonus));
  EXPECT_EQ(Bonus->Expression()->Expression()->GetCalcString(), QStringLiteral("基本給*0.1"));

  // The slip's first row edited stands in its own place, above the total that adds it.
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    // The heading becomes an amount row in the working copy only, so that its formula takes part
    // in the calculation.
    e->WorkRow()->RowType = srAmount;
    setFormula(QStringLiteral("支給合計*0.1"));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->ButtonOK);
    // Only the start is compared, as the first case has already checked the full message.
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("給与項目の計算が循環しています：「支給」→「支給合計」→「支給」")));
    ClickButton(e->ButtonCancel);
    return e->ModalResult();
  }));
  EXPECT_FALSE(e->Execute(Heading));

  // A new row (not yet in the slip) that names itself.
  TQaSalaryRow added;
  // The check finds rows by caption, so the new row needs one before its formula can name it.
  added.Caption = QStringLiteral("調整");
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    // The shortest possible loop: the message names the same row at both ends.
    setFormula(QStringLiteral("調整+1"));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->ButtonOK);
    EXPECT_TRUE(Dialogs.Last().Text.startsWith(QStringLiteral("給与項目の計算が循環しています：「調整」→「調整」")));
    ClickButton(e->ButtonCancel);
    return e->ModalResult();
  }));
  EXPECT_FALSE(e->Execute(&added));
  // A script left over would mean that an expected message never appeared.
  EXPECT_EQ(Dialogs.Pending(), 0);
}

}  // namespace
}  // namespace vesmar::test
