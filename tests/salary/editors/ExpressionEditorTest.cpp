// The calculator-style formula editor: tokens built from the item table, the pad and the
// operator buttons, inserted at the current column; the number token changed in place;
// extra item names; deleting, moving; OK and Cancel towards the caller's formula.
#include "SalaryEditorsFixture.h"

#include "salary/editors/QaExpressionEditorFm.h"

#include <QLabel>
#include <QLineEdit>

namespace vesmar::test {
namespace {

// The texts of the formula's tokens.
QStringList Tokens(const TQaExpression* e) {
  QStringList list;
  for (int i = 0; i < e->Symbols()->Count(); ++i) list << e->Symbols()->GetItem(i)->Text();
  return list;
}

void ClickVariant(TQaExpressionEditor* editor, const QString& name) {
  TStringGrid* grid = editor->GridVariant;
  for (int r = 0; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c)
      if (grid->Cells(c, r) == name) return ClickCell(grid, c, r);
  ADD_FAILURE() << "no item " << name.toStdString();
}

void TypeNumber(TQaExpressionEditor* editor, const QString& digits) {
  ClickButton(editor->SpeedButton1);
  for (QChar ch : digits) ClickButton(editor->ButtonNumButtons[ch == u'.' ? 10 : ch.digitValue()]);
}

struct ExpressionEditorTest : ::testing::Test {
  TEditorFolder Folder;
  TEditorDialogs Dialogs;
  std::unique_ptr<TQaExpressionEditor> Editor{TCustomSmallDlg::Create<TQaExpressionEditor>()};
};

TEST_F(ExpressionEditorTest, BuildsChangesAndInsertsAtTheCurrentColumn) {
  TQaExpressionEditor* e = Editor.get();
  TQaExpression formula;
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    EXPECT_EQ(e->LabelCurrentSymbol->text(), QStringLiteral("選択中 : ( 未選択 )"));
    ClickVariant(e, QStringLiteral("技術売上"));
    ClickButton(e->ButtonOps[2]);  // ×
    TypeNumber(e, QStringLiteral("0.1"));
    EXPECT_EQ(e->EBoxNum->text(), QStringLiteral("0.1"));
    EXPECT_EQ(e->ButtonNum->Caption(), QStringLiteral("追加"));
    EXPECT_EQ(e->ButtonNumButtons[9]->Caption(), QStringLiteral("９"));
    EXPECT_EQ(e->ButtonNumButtons[10]->Caption(), QStringLiteral("．"));
    ClickButton(e->ButtonNum);
    EXPECT_EQ(Tokens(e->WorkExpression()), QStringList({"技術売上", "*", "0.1"}));
    EXPECT_EQ(e->GridExpression->ColCount(), 4);
    EXPECT_EQ(e->GridExpression->Col(), 3) << "the caret stays on the empty last column";
    EXPECT_EQ(e->GridExpression->Cells(1, 0), QStringLiteral("×"));

    // The number token selected: its value in the box, the button changes it in place.
    ClickCell(e->GridExpression, 2, 0);
    EXPECT_EQ(e->EBoxNum->text(), QStringLiteral("0.1"));
    EXPECT_EQ(e->ButtonNum->Caption(), QStringLiteral("変更"));
    EXPECT_EQ(e->LabelCurrentSymbol->text(), QStringLiteral("選択中 : ０．１[数値]"));
    ClickButton(e->SpeedButton2);  // BS
    EXPECT_EQ(e->EBoxNum->text(), QStringLiteral("0."));
    TypeNumber(e, QStringLiteral("0.15"));
    ClickButton(e->ButtonNum);
    EXPECT_EQ(Tokens(e->WorkExpression()), QStringList({"技術売上", "*", "0.15"}));
    EXPECT_DOUBLE_EQ(e->WorkExpression()->Symbols()->GetItem(2)->Value, 0.15);

    // A bracket on the first token goes before it and is selected.
    ClickCell(e->GridExpression, 0, 0);
    EXPECT_FALSE(e->ButtonLeft->isEnabled());
    EXPECT_TRUE(e->ButtonRight->isEnabled());
    ClickButton(e->ButtonOps[4]);  // （
    EXPECT_EQ(Tokens(e->WorkExpression()), QStringList({"(", "技術売上", "*", "0.15"}));
    EXPECT_EQ(e->GridExpression->Col(), 0);
    EXPECT_EQ(e->CurrentSymbol(), e->WorkExpression()->Symbols()->GetItem(0));
    EXPECT_EQ(e->LabelCurrentSymbol->text(), QStringLiteral("選択中 : （[演算子]"));

    // Moving: the selected token changes places and stays selected; no move past the end.
    ClickButton(e->ButtonRight);
    EXPECT_EQ(Tokens(e->WorkExpression()), QStringList({"技術売上", "(", "*", "0.15"}));
    EXPECT_EQ(e->GridExpression->Col(), 1);
    ClickCell(e->GridExpression, 3, 0);
    EXPECT_FALSE(e->ButtonRight->isEnabled());
    e->ButtonMoveClick(1);
    EXPECT_EQ(Tokens(e->WorkExpression()), QStringList({"技術売上", "(", "*", "0.15"}));

    // Deleting the last token selects the one before it.
    ClickButton(e->ButtonDel);
    EXPECT_EQ(Tokens(e->WorkExpression()), QStringList({"技術売上", "(", "*"}));
    EXPECT_EQ(e->LabelCurrentSymbol->text(), QStringLiteral("選択中 : ×[演算子]"));
    // The empty last column selects nothing: a new token goes to the end.
    ClickCell(e->GridExpression, 3, 0);
    EXPECT_EQ(e->CurrentSymbol(), nullptr);
    EXPECT_FALSE(e->ButtonDel->isEnabled());
    TypeNumber(e, QStringLiteral("2"));
    ClickButton(e->ButtonNum);
    ClickButton(e->ButtonOps[5]);
    EXPECT_EQ(Tokens(e->WorkExpression()), QStringList({"技術売上", "(", "*", "2", ")"}));
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(e->Execute(&formula));
  EXPECT_EQ(formula.GetCalcString(), QStringLiteral("技術売上(*2)"));
}

TEST_F(ExpressionEditorTest, ExtraNamesAndCancel) {
  TQaExpressionEditor* e = Editor.get();
  TQaExpression formula;
  formula.Symbols()->Add(TQaCalcSymbol::Create(QStringLiteral("5"), csNumber));
  const int names = SalaryVariableNames().Count();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    form.show();
    EXPECT_EQ(Tokens(e->WorkExpression()), QStringList({"5"}));
    EXPECT_EQ(e->GridExpression->Col(), 1);
    Dialogs.Push(TDialogAnswer::Input(QString()));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->ButtonElseVariant);
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("入力がありません"));
    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("技術売上")));
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(e->ButtonElseVariant);
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("「技術売上」は追加できません"));
    EXPECT_EQ(SalaryVariableNames().Count(), names);
    EXPECT_EQ(Tokens(e->WorkExpression()), QStringList({"5"}));

    Dialogs.Push(TDialogAnswer::Input(QStringLiteral("特別手当")));
    ClickButton(e->ButtonElseVariant);
    EXPECT_EQ(Dialogs.Log()[Dialogs.Log().size() - 1].Caption, QStringLiteral("項目の追加"));
    EXPECT_EQ(SalaryVariableNames().Strings(names), QStringLiteral("特別手当"));
    EXPECT_EQ(e->GridVariant->Cells(names % 4, names / 4), QStringLiteral("特別手当"));
    EXPECT_EQ(Tokens(e->WorkExpression()), QStringList({"5", "特別手当"}));
    EXPECT_EQ(e->WorkExpression()->Symbols()->GetItem(1)->Kind, csVariable);

    // Deleting every token leaves nothing selected.
    ClickCell(e->GridExpression, 0, 0);
    ClickButton(e->ButtonDel);
    ClickButton(e->ButtonDel);
    EXPECT_EQ(e->WorkExpression()->Symbols()->Count(), 0);
    EXPECT_EQ(e->LabelCurrentSymbol->text(), QStringLiteral("選択中 : ( 未選択 )"));
    EXPECT_EQ(e->ButtonNum->Caption(), QStringLiteral("追加"));
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(e->Execute(&formula));
  EXPECT_EQ(Tokens(&formula), QStringList({"5"}));
  EXPECT_EQ(SalaryVariableNames().IndexOf(QStringLiteral("特別手当")), names) << "added names stay for the run";
  EXPECT_EQ(Dialogs.Pending(), 0);
}

// "チェック" answers: "正しい式です", or what is wrong and where, with that token selected.
TEST_F(ExpressionEditorTest, TheCheckSaysRightOrWhereTheFormulaIsWrong) {
  TQaExpressionEditor* e = Editor.get();
  TQaExpression formula;
  for (const char* t : {"技術売上", "*", "(", "0.1", "+"}) formula.Symbols()->Add(TQaCalcSymbol::CreateFromText(QString::fromUtf8(t)));
  e->SetExpression(&formula);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ClickButton(e->ButtonCheck);
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("式の終わりに数値か項目がありません。"));
  EXPECT_EQ(e->CurrentSymbol(), nullptr);
  EXPECT_EQ(e->GridExpression->Col(), 5) << "the empty column past the end";
  e->InsertText(QStringLiteral("店販売上"));
  e->InsertText(QStringLiteral("総売上"));
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ClickButton(e->ButtonCheck);
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("7番目の「総売上」の前に演算子がありません。"));
  EXPECT_EQ(e->CurrentSymbol(), e->WorkExpression()->Symbols()->GetItem(6));
  ClickButton(e->ButtonDel);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ClickButton(e->ButtonCheck);
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("3番目の「（」が閉じられていません。"));
  e->GridExpression->SetCol(6);  // the empty column past the end
  ClickButton(e->ButtonOps[5]);
  Dialogs.Push(TDialogAnswer::Message(mrOk));
  ClickButton(e->ButtonCheck);
  EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("正しい式です。"));
}

}  // namespace
}  // namespace vesmar::test
