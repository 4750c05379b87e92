// The salary expression editor: the check of a normal calculation with its cut-off and cap,
// what Cancel and OK leave in the row's expression, and the range table (adding in series,
// typed bounds, scaling, deleting, the value check, the wizard).
#include "SalaryEditorsFixture.h"

#include "salary/editors/QaExpressionEditorFm.h"
#include "salary/editors/QaRangeWizardFm.h"
#include "salary/editors/QaSalaryExpressionEditorFm.h"
#include "ui/controls/JrelStringGrid.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace vesmar::test {
namespace {

// Adds a range with both bounds and their options set, and returns the node for further changes.
TQaRangeNode* Range(TQaRangeNodeList* list, double min, uint8_t minOption, double max, uint8_t maxOption) {
  auto* node = new TQaRangeNode;
  node->SetMin(min);
  node->SetMax(max);
  node->SetMinOption(minOption);
  node->SetMaxOption(maxOption);
  list->Add(node);
  return node;
}

struct SalaryExpressionEditorTest : ::testing::Test {
  TEditorFolder Folder;
  TEditorDialogs Dialogs;
  std::unique_ptr<TQaSalaryExpressionEditor> Editor{TCustomSmallDlg::Create<TQaSalaryExpressionEditor>()};
  TQaSalaryExpression Expression;

  // Builds 技術売上*2 from three separate symbols: a name, an operator and a number.
  SalaryExpressionEditorTest() {
    TQaCalcSymbolList* s = Expression.Expression()->Symbols();
    s->Add(TQaCalcSymbol::CreateFromText(QStringLiteral("技術売上")));
    s->Add(TQaCalcSymbol::CreateFromText(QStringLiteral("*")));
    s->Add(TQaCalcSymbol::CreateFromText(QStringLiteral("2")));
  }
};

// One check of the formula with a cap and a cut-off. The indexes are combo box positions, and 0
// switches the option off. For the cut-off, 1 keeps a result equal to the bound and 2 does not.
struct TCheckCase {
  const char* Name;
  int LimitIndex, Limit, ThresholdIndex, Threshold;
  const char* TestValue;  // 技術売上; the formula doubles it
  QStringList Tail;       // the lines after the result
};

TEST_F(SalaryExpressionEditorTest, CheckAppliesCapAndCutOff) {
  // 61728 doubled is 123456, which the cap brings down to 100000, while 80000 passes. 25000
  // doubled is exactly 50000: index 2 turns it into 0, index 1 keeps it. 24999.5 gives 49999 and
  // falls to 0. A bound of 0 is left out of the message even when its option is on, but a bound of
  // 1 counts, so 0.5 becomes 0.
  const TCheckCase cases[] = {
      {"cap at or below", 1, 100000, 0, 0, "61728", {"上限値:100,000以下", "--------------------------", "最終結果:100,000"}},
      {"cap not reached", 1, 100000, 0, 0, "40000", {"上限値:100,000以下", "--------------------------", "最終結果:80,000"}},
      {"cut-off at or below, exactly on it", 0, 0, 2, 50000, "25000",
       {"下限値:50,000より大きい", "--------------------------", "最終結果:0"}},
      {"cut-off below, exactly on it", 0, 0, 1, 50000, "25000",
       {"下限値:50,000以上", "--------------------------", "最終結果:50,000"}},
      {"cut-off below, under it", 0, 0, 1, 50000, "24999.5",
       {"下限値:50,000以上", "--------------------------", "最終結果:0"}},
      {"neither", 0, 0, 0, 0, "61728", {"--------------------------", "最終結果:123,456"}},
      {"cap and cut-off of 0 are not used", 1, 0, 2, 0, "61728", {"--------------------------", "最終結果:123,456"}},
      {"a cut-off of 1 is used", 0, 0, 1, 1, "0.25", {"下限値:1以上", "--------------------------", "最終結果:0"}},
  };
  TQaSalaryExpressionEditor* e = Editor.get();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_TRUE(e->RadioNormal->isChecked());
    EXPECT_FALSE(e->GroupExpression->isHidden());
    EXPECT_TRUE(e->GroupSimpleSelector->isHidden());
    EXPECT_EQ(e->LabelCaption->text(), QStringLiteral(" 計算式 : 技術売上×２"));
    EXPECT_EQ(e->GridSymbol->Cells(1, 1), QStringLiteral("技術売上"));
    EXPECT_FALSE(e->NBoxLimit->isEnabled());
    // All cases run in one open dialog, so each sets both options and both amounts again. The grid
    // cell takes the test value as text, the way a user would type it.
    for (const TCheckCase& c : cases) {
      SCOPED_TRACE(c.Name);
      e->ComboLimit->setCurrentIndex(c.LimitIndex);
      e->NBoxLimit->SetValue(Currency(c.Limit));
      e->ComboThreshold->setCurrentIndex(c.ThresholdIndex);
      e->NBoxThreshold->SetValue(Currency(c.Threshold));
      EXPECT_EQ(e->NBoxLimit->isEnabled(), c.LimitIndex != 0);
      EXPECT_EQ(e->NBoxThreshold->isEnabled(), c.ThresholdIndex != 0);
      e->GridSymbol->SetCells(2, 1, QLatin1String(c.TestValue));
      Dialogs.Push(TDialogAnswer::Message(mrOk));
      ClickButton(e->ButtonCheckCalc);
      QStringList lines = Dialogs.Last().Text.split(QStringLiteral("\r\n"));
      // The lines below index into the message, so a shorter one is reported here and the loop
      // goes on. ASSERT cannot be used, because the lambda returns a value.
      if (lines.size() < 3) {
        ADD_FAILURE() << Dialogs.Last().Text.toStdString();
        continue;
      }
      EXPECT_EQ(lines[0], QStringLiteral("技術売上*2"));
      // The second line repeats the formula with the test value in place of the name.
      EXPECT_EQ(lines[1], QLatin1String(c.TestValue) + QStringLiteral("*2"));
      // Only the label of the raw result is compared; the final figure is checked in the tail.
      EXPECT_TRUE(lines[2].startsWith(QStringLiteral("計算結果:")));
      EXPECT_EQ(lines.mid(3), c.Tail);
    }
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(e->Execute(&Expression));
}

// Cancel does not leave the expression untouched here. The cut-off and the memo are written as
// they change, while the formula and the range selector wait for OK. A caller who needs a full
// undo must pass in a copy, as the row editor does with its working row.
TEST_F(SalaryExpressionEditorTest, CancelKeepsOnlyTheOptionsWrittenAtOnce) {
  TQaSalaryExpressionEditor* e = Editor.get();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    e->ComboThreshold->setCurrentIndex(2);
    e->NBoxThreshold->SetValue(Currency(50000));
    e->EBoxMemo->setText(QStringLiteral("歩合"));
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& inner) {
      auto& formula = static_cast<TQaExpressionEditor&>(inner);
      // Confirmed with OK in the inner editor, so the change reaches this dialog's working
      // formula. It must still not reach the caller's expression.
      formula.InsertText(QStringLiteral("+"));
      return static_cast<int>(mrOk);
    }));
    ClickButton(e->ButtonEdit);
    EXPECT_EQ(e->LabelCaption->text(), QStringLiteral(" 計算式 : 技術売上×２＋"));
    ClickRadio(e->RadioRange);
    EXPECT_FALSE(e->GroupSimpleSelector->isHidden());
    EXPECT_TRUE(e->ButtonEdit->isHidden());
    // Adding to an empty table works as well, although there is no range to continue.
    e->ButtonAddRangeClick();
    EXPECT_EQ(e->WorkSelector()->Ranges()->Count(), 1);
    // Back to the normal calculation: the edited formula is still there.
    ClickRadio(e->RadioNormal);
    EXPECT_EQ(e->LabelCaption->text(), QStringLiteral(" 計算式 : 技術売上×２＋"));
    // Leaves the dialog in range mode with a range in the table, so the null selector after Cancel
    // shows that nothing was handed over.
    ClickRadio(e->RadioRange);
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(e->Execute(&Expression));
  // Index 2 of the cut-off combo is stored as boInclusive: a result equal to the bound is cut too.
  EXPECT_EQ(Expression.ThresholdOption, boInclusive);
  EXPECT_DOUBLE_EQ(Expression.Threshold, 50000);
  EXPECT_EQ(Expression.Memo, QStringLiteral("歩合"));
  EXPECT_EQ(Expression.Selector(), nullptr);
  EXPECT_EQ(Expression.Expression()->GetCalcString(), QStringLiteral("技術売上*2"));
}

TEST_F(SalaryExpressionEditorTest, RangeTableEditing) {
  TQaSalaryExpressionEditor* e = Editor.get();
  TQaSimpleRangeSelector start;
  start.ParamName = QStringLiteral("総売上");
  Range(start.Ranges(), 100000, boInclusive, 150000, boStrict);
  // The selector can live on the stack because the expression keeps a copy. The last check of the
  // test confirms that start is unchanged after all the edits.
  Expression.SetSelector(&start);
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    // The grid needs a layout before its cells can be clicked further down.
    form.show();
    TQaRangeNodeList* ranges = e->WorkSelector()->Ranges();
    TJrelStringGrid* grid = e->GridRange;
    EXPECT_TRUE(e->RadioRange->isChecked());
    EXPECT_EQ(e->LabelCaption->text(), QStringLiteral("「総売上」について場合わけ"));
    EXPECT_EQ(e->ComboVariants->currentText(), QStringLiteral("総売上"));
    // One heading row, one range and the empty bottom row used for adding: the row count is the
    // number of ranges plus 2.
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Rows(1).mid(0, 6), QStringList({"1", "100000", "<=", "総売上", "<", "150000"}));
    // Columns 2 and 4 hold the comparison signs on either side of the parameter and offer the same
    // list. "(なし)" opens that end of the range.
    for (int col : {2, 4}) {
      const TStringList& items = grid->ColumnOf(col)->ListStrings();
      QString joined;
      for (int i = 0; i < items.Count(); ++i) joined += items.Strings(i) + QLatin1Char('|');
      EXPECT_EQ(joined, QStringLiteral("<|<=|(なし)|")) << col;
    }
    // The parameter, formula and mark columns cannot be selected.
    grid->SetCol(1);
    for (int col : {3, 6, 7, 8}) {
      grid->SetCol(col);
      EXPECT_EQ(grid->Col(), 1) << col;
    }

    // Adding continues the series of the current range; the empty bottom row adds as well.
    grid->SetRow(1);
    // The new range starts at the old upper bound and takes over its width: 100000 to 150000 is
    // followed by 150000 to 200000.
    ClickButton(e->ButtonAddRange);
    EXPECT_EQ(Captions(ranges), QStringList({"100000 <= x < 150000", "150000 <= x < 200000"}));
    EXPECT_EQ(grid->Row(), 2);
    // With two ranges in rows 1 and 2, row 3 is the empty one. The click adds the third range,
    // makes it current and moves the empty row down.
    ClickCell(grid, 1, 3);
    EXPECT_EQ(Captions(ranges).last(), QStringLiteral("200000 <= x < 250000"));
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(grid->RowCount(), 5);

    // Typed bounds and options; text that is no number is ignored.
    grid->SetEditText(5, 3, QStringLiteral("abc"));
    // Also refused, although it is a number: the bound is still 250000.
    grid->SetEditText(5, 3, QStringLiteral("2147483647"));
    EXPECT_EQ(ranges->GetItem(2)->Max(), 250000);
    // Opening the upper end drops the bound from the caption and empties its cell.
    grid->SetEditText(4, 3, QStringLiteral("(なし)"));
    EXPECT_EQ(ranges->GetItem(2)->GetCaption(), QStringLiteral("200000 <= x "));
    EXPECT_EQ(grid->Cells(5, 3), QString());
    grid->SetEditText(2, 3, QStringLiteral("<"));
    EXPECT_EQ(ranges->GetItem(2)->MinOption(), boStrict);
    grid->SetEditText(2, 3, QStringLiteral("<="));
    // On an open upper bound the new range starts where that range starts.
    ClickButton(e->ButtonAddRange);
    EXPECT_EQ(ranges->GetItem(3)->GetCaption(), QStringLiteral("200000 <= x "));
    // Edits a row that is not the current one. The edit goes by the row passed in, so the first
    // range changes while the selection is elsewhere.
    grid->SetEditText(5, 1, QStringLiteral("160000"));
    EXPECT_EQ(ranges->GetItem(0)->Max(), 160000);

    // Deleting asks first; Cancel keeps the range.
    grid->SetRow(4);
    Dialogs.Push(TDialogAnswer::Message(mrCancel));
    ClickButton(e->ButtonDel);
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("範囲「200000 <= x 」を削除します。\r\nよろしいですか？"));
    EXPECT_EQ(ranges->Count(), 4);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    // The mark in column 8 asks the same question as the button, so it needs an answer queued too.
    ClickCell(grid, 8, 4);  // the delete mark
    EXPECT_EQ(ranges->Count(), 3);
    Dialogs.Push(TDialogAnswer::Message(mrYes));
    // Row 2 is the range from 150000 to 200000. The first range and the open one remain.
    grid->SetRow(2);
    ClickButton(e->ButtonDel);
    EXPECT_EQ(Captions(ranges), QStringList({"100000 <= x < 160000", "200000 <= x "}));

    // Scaling keeps open ends open; a division by 0 leaves the ranges.
    ranges->GetItem(0)->SetMinOption(boOpen);
    ranges->GetItem(1)->SetMin(150000);
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("2")));
    ClickButton(e->ButtonMultiRanges);
    // 160000 becomes 320000 and 150000 becomes 300000. The open ends have no number to scale and
    // stay open.
    EXPECT_EQ(Captions(ranges), QStringList({" x < 320000", "300000 <= x "}));
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("全ての範囲に指定した数をかけます"));
    EXPECT_EQ(Dialogs.Last().Value, QStringLiteral("1.05"));
    // The division by 0 takes two answers, the number and the message that refuses it.
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("0")));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->ButtonDivRanges);
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("x")));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->ButtonDivRanges);
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("正しい数値を入力してください"));
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("4")));
    ClickButton(e->ButtonDivRanges);
    // 320000 / 4 is 80000 and 300000 / 4 is 75000. These figures come out only if the two refused
    // divisions changed nothing.
    EXPECT_EQ(Captions(ranges), QStringList({" x < 80000", "75000 <= x "}));

    // The value check names the range that holds the value.
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("79000")));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->ButtonCheckRange);
    EXPECT_EQ(Dialogs.Last().Text, ranges->GetItem(0)->GetAsString() + QStringLiteral(":"));
    // A numeral written as a character is not read as a number, so the check asks for a valid
    // value instead.
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("十")));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->ButtonCheckRange);
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("有効な数値を入力してください"));

    // A range's formula through the edit mark.
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& inner) {
      static_cast<TQaExpressionEditor&>(inner).InsertText(QStringLiteral("3000"));
      return static_cast<int>(mrOk);
    }));
    // Column 7 opens the formula editor for the range of that row. Column 6 then shows the formula
    // in full-width digits, while the stored calculation string keeps plain ones.
    ClickCell(grid, 7, 2);
    EXPECT_EQ(grid->Cells(6, 2), QStringLiteral(" ３０００"));
    e->ComboVariants->setCurrentIndex(e->ComboVariants->findText(QStringLiteral("技術売上")));
    // Qt emits activated only when the user picks an entry, not on setCurrentIndex, so the test
    // sends it to run the handler that renames the parameter in the grid.
    Q_EMIT e->ComboVariants->activated(e->ComboVariants->currentIndex());
    EXPECT_EQ(grid->Cells(3, 1), QStringLiteral("技術売上"));
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(e->Execute(&Expression));
  // Selector gives the general type, so the cast checks the kind of selector before its ranges are
  // read.
  auto* stored = dynamic_cast<TQaSimpleRangeSelector*>(Expression.Selector());
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->ParamName, QStringLiteral("技術売上"));
  EXPECT_EQ(Captions(stored->Ranges()), QStringList({" x < 80000", "75000 <= x "}));
  EXPECT_EQ(stored->Ranges()->GetItem(1)->Expression()->GetCalcString(), QStringLiteral("3000"));
  EXPECT_EQ(Captions(start.Ranges()), QStringList({"100000 <= x < 150000"})) << "the caller's selector is a copy";
}

// Two runs on one expression: the first stores a selector made by the wizard, the second removes
// it.
TEST_F(SalaryExpressionEditorTest, WizardFillsTheTableAndOkDropsTheSelector) {
  TQaSalaryExpressionEditor* e = Editor.get();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    ClickRadio(e->RadioRange);
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& inner) {
      auto& w = static_cast<TQaRangeWizard&>(inner);
      // Only the numbers and the parameter are set. The wizard's defaults open both ends, so two
      // steps of 50 give three ranges, the last one from 100 on.
      w.NBoxStart->SetValue(0);
      w.NBoxEnd->SetValue(100);
      w.NBoxInterval->SetValue(50);
      w.ComboVariants->setCurrentIndex(w.ComboVariants->findText(QStringLiteral("店販売上")));
      return static_cast<int>(mrOk);
    }));
    ClickButton(e->ButtonWizard);
    EXPECT_EQ(Captions(e->WorkSelector()->Ranges()), QStringList({" x < 50", "50 <= x < 100", "100 <= x "}));
    // The parameter chosen in the wizard comes back with the ranges and replaces the one in the
    // caption.
    EXPECT_EQ(e->LabelCaption->text(), QStringLiteral("「店販売上」について場合わけ"));
    EXPECT_EQ(e->GridRange->RowCount(), 5);
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(e->Execute(&Expression));
  ASSERT_NE(Expression.Selector(), nullptr);
  // With a selector present the expression describes itself by the parameter and no longer by its
  // formula.
  EXPECT_EQ(Expression.GetCaption(), QStringLiteral("「店販売上」について場合わけ"));

  // Back to the normal calculation: the selector goes, the formula is the edited one.
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    // The stored selector alone decides that the editor opens in range mode this time.
    EXPECT_TRUE(e->RadioRange->isChecked());
    ClickRadio(e->RadioNormal);
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(e->Execute(&Expression));
  // OK in the normal mode removes the selector from the expression, so a later run would open on
  // the formula again.
  EXPECT_EQ(Expression.Selector(), nullptr);
}

}  // namespace
}  // namespace vesmar::test
