// The range wizard: the series of equal steps with the open ranges at both ends, the refusal
// of settings that build nothing, the preview, the standard formula, and what OK and Cancel
// leave in the caller's range list.
#include "SalaryEditorsFixture.h"

#include "salary/editors/QaExpressionEditorFm.h"
#include "salary/editors/QaRangeWizardFm.h"
#include "ui/controls/NValEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>

namespace vesmar::test {
namespace {

// Sends the digits as single key presses, so the control's own change handling runs for every
// digit and the caller sees the intermediate numbers too: "300000" passes through 3, 30, 300 and
// so on. The value is set to 0 first so that digits from an earlier entry cannot mix with the new
// ones.
void TypeValue(TNValEdit* edit, const QString& digits) {
  edit->SetValue(0);
  edit->setFocus();
  QTest::keyClicks(edit, digits);
}

// Members are built in this order and destroyed in reverse, so the folder and the scripted dialogs
// exist before the wizard is created and outlive it.
struct RangeWizardTest : ::testing::Test {
  TEditorFolder Folder;
  TEditorDialogs Dialogs;
  std::unique_ptr<TQaRangeWizard> Wizard{TCustomSmallDlg::Create<TQaRangeWizard>()};
};

// One row of settings with the captions they must produce. MinOption and MaxOption are combo box
// indexes: for the lower bound 0 gives "<" and 1 gives "<=", for the upper bound 0 gives "<" and 1
// gives "<=". An empty Expected means that nothing is built, except in the row with 1000 ranges.
struct TWizardCase {
  const char* Name;
  double Start, End, Interval;
  bool StartToAll, EndToAll;
  int MinOption, MaxOption;
  QStringList Expected;
};

TEST_F(RangeWizardTest, BuildsTheSeries) {
  // 100000 to 300000 by 50000 makes four steps; the open start drops the first lower bound and the
  // open end adds a fifth range from 300000. With an end of 320000 the last step still runs its
  // full width to 350000, and the open range begins there. An interval of 0 or a start not below
  // the end builds nothing; 1000 steps are built, 200000 steps are not.
  const TWizardCase cases[] = {
      {"both open ends", 100000, 300000, 50000, true, true, 1, 0,
       {" x < 150000", "150000 <= x < 200000", "200000 <= x < 250000", "250000 <= x < 300000", "300000 <= x "}},
      {"end between steps", 100000, 320000, 50000, true, true, 1, 0,
       {" x < 150000", "150000 <= x < 200000", "200000 <= x < 250000", "250000 <= x < 300000",
        "300000 <= x < 350000", "350000 <= x "}},
      {"closed ends, other options", 0, 20, 10, false, false, 0, 1, {"0 < x <= 10", "10 < x <= 20"}},
      {"one step past the end", 0, 5, 10, false, true, 1, 0, {"0 <= x < 10", "10 <= x "}},
      {"interval 0", 100, 300, 0, true, true, 1, 0, {}},
      {"start equals end", 300, 300, 50, true, true, 1, 0, {}},
      {"start above end", 400, 300, 50, true, true, 1, 0, {}},
      {"the most steps", 100000, 101000, 1, false, false, 1, 0, {}},  // 1000 ranges: counted below
      {"more steps than a series may have", 100000, 300000, 1, true, true, 1, 0, {}},
  };
  // One wizard serves all rows, so each row sets every option again. The rows that expect no
  // ranges also prove that BuildRanges drops the result of the row before.
  for (const TWizardCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Wizard->NBoxStart->SetValue(c.Start);
    Wizard->NBoxEnd->SetValue(c.End);
    Wizard->NBoxInterval->SetValue(c.Interval);
    Wizard->CBoxStartToAll->setChecked(c.StartToAll);
    Wizard->CBoxEndToAll->setChecked(c.EndToAll);
    Wizard->ComboMinOption->setCurrentIndex(c.MinOption);
    Wizard->ComboMaxOption->setCurrentIndex(c.MaxOption);
    Wizard->BuildRanges();
    // Picks out the 1000-step row by its numbers (101000 - 100000 == 1000 * 1) and checks only the
    // count. The comparison is exact because these doubles are whole numbers.
    if (c.End - c.Start == 1000 * c.Interval)
      EXPECT_EQ(Wizard->WorkRanges()->Count(), 1000);
    else
      EXPECT_EQ(Captions(Wizard->WorkRanges()), c.Expected);
  }
}

// The whole dialogue is scripted before Execute is called: the lambda runs while the wizard is
// open, and its return value becomes the modal result.
TEST_F(RangeWizardTest, RefusesEmptySettingsThenReplacesTheRanges) {
  TQaRangeNodeList target;
  auto* old = new TQaRangeNode;
  // This range must be gone at the end, because the option to clear the current ranges is ticked
  // by default.
  old->SetMin(5);
  target.Add(old);
  QString param = QStringLiteral("総売上");
  TQaRangeWizard* w = Wizard.get();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    EXPECT_EQ(w->ComboVariants->currentText(), QStringLiteral("総売上"));
    EXPECT_TRUE(w->CBoxStartToAll->isChecked());
    EXPECT_TRUE(w->CBoxEndToAll->isChecked());
    EXPECT_TRUE(w->CBoxClearCurrent->isChecked());
    EXPECT_EQ(w->ComboMinOption->currentIndex(), 1);
    EXPECT_EQ(w->ComboMaxOption->currentIndex(), 0);
    EXPECT_FALSE(w->ButtonExp->isEnabled());
    // The preview follows every change while it is shown.
    ClickButton(w->ButtonPreview);
    EXPECT_TRUE(w->PreviewShown());
    EXPECT_EQ(w->LBoxPreview->count(), 0);
    TypeValue(w->NBoxStart, QStringLiteral("100000"));
    TypeValue(w->NBoxEnd, QStringLiteral("300000"));
    // Start and end alone are not enough: without an interval there is no step to build.
    EXPECT_EQ(w->LBoxPreview->count(), 0);

    // An answer has to be queued before the click that needs it. The message opens inside the
    // click, and a dialog without a script fails the test.
    Dialogs.Push(TDialogAnswer::Message(mrOk));
    ClickButton(w->ButtonOK);
    EXPECT_EQ(Dialogs.Last().Text, QStringLiteral("範囲を作成できません。\r\n\r\n設定を確認してください。"));
    EXPECT_EQ(w->ModalResult(), mrNone) << "the wizard stays open";

    // Typed digit by digit: "1", "10" ... are too small for the span and list nothing.
    TypeValue(w->NBoxInterval, QStringLiteral("100000"));
    // Two steps, with the first one open below, plus the open range from 300000. Unticking the
    // open end then leaves two.
    EXPECT_EQ(w->LBoxPreview->count(), 3);
    w->CBoxEndToAll->setChecked(false);
    EXPECT_EQ(w->LBoxPreview->count(), 2);
    EXPECT_EQ(w->LBoxPreview->item(1)->text(), QStringLiteral("200000 <= x < 300000"));
    w->ComboVariants->setCurrentIndex(w->ComboVariants->findText(QStringLiteral("技術売上")));
    ClickButton(w->ButtonOK);
    EXPECT_EQ(w->ModalResult(), mrOk);
    // Hands back what the OK button itself set, so Execute succeeds only if the second click was
    // accepted.
    return w->ModalResult();
  }));
  ASSERT_TRUE(w->Execute(param, &target));
  EXPECT_EQ(param, QStringLiteral("技術売上"));
  EXPECT_EQ(Captions(&target), QStringList({" x < 200000", "200000 <= x < 300000"}));
  // After OK the ranges are in the caller's list alone, so no node is listed in both places.
  EXPECT_EQ(w->WorkRanges()->Count(), 0);
}

TEST_F(RangeWizardTest, StandardFormulaJoinsKeptRanges) {
  TQaRangeNodeList target;
  auto* old = new TQaRangeNode;
  old->SetMin(500);
  target.Add(old);
  QString param;  // none chosen: left as it is
  TQaRangeWizard* w = Wizard.get();
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    w->NBoxStart->SetValue(0);
    w->NBoxEnd->SetValue(200);
    w->NBoxInterval->SetValue(100);
    w->CBoxStartToAll->setChecked(false);
    w->CBoxEndToAll->setChecked(false);
    // Keeps the range from 500, which has to appear beside the new ones.
    w->CBoxClearCurrent->setChecked(false);
    w->CBoxExpression->setChecked(true);
    EXPECT_TRUE(w->ButtonExp->isEnabled());
    Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& inner) {
      auto& editor = static_cast<TQaExpressionEditor&>(inner);
      editor.InsertText(QStringLiteral("技術売上"));
      // The operator at index 2 is the multiplication: it shows as "×" in the caption and as "*"
      // in the calculation string.
      editor.ButtonOpClick(editor.ButtonOps[2]);
      editor.EBoxNum->setText(QStringLiteral("3"));
      editor.ButtonNumClick();
      return static_cast<int>(mrOk);
    }));
    ClickButton(w->ButtonExp);
    EXPECT_EQ(w->LabelExpression->text(), QStringLiteral("技術売上×３"));
    // Unticking only blanks the label. The formula is kept, so ticking again brings it back
    // without opening the editor.
    w->CBoxExpression->setChecked(false);
    EXPECT_EQ(w->LabelExpression->text(), QString());
    w->CBoxExpression->setChecked(true);
    EXPECT_EQ(w->LabelExpression->text(), QStringLiteral("技術売上×３"));
    return static_cast<int>(mrOk);
  }));
  ASSERT_TRUE(w->Execute(param, &target));
  EXPECT_EQ(param, QString());
  // The kept range was in the list first but comes out last, behind the new ranges with lower
  // bounds. ASSERT is used because the lines below index into this list.
  ASSERT_EQ(Captions(&target), QStringList({"0 <= x < 100", "100 <= x < 200", "500 <= x "}));
  for (int i = 0; i < 2; ++i) {
    TQaExpression* e = target.GetItem(i)->Expression();
    EXPECT_EQ(e->GetCalcString(), QStringLiteral("技術売上*3"));
    // Each new range holds its own copy of the formula, so a later change to one range does not
    // reach the wizard's standard formula.
    EXPECT_NE(e, w->StandardExpression());
  }
  // The standard formula goes to the new ranges only; the kept range still has none.
  EXPECT_EQ(target.GetItem(2)->Expression()->Symbols()->Count(), 0);

  // Cancel leaves the list; the next run starts from the defaults again.
  Dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
    EXPECT_FALSE(w->CBoxExpression->isChecked());
    EXPECT_EQ(w->StandardExpression()->Symbols()->Count(), 0);
    // Fills in new settings before cancelling, so the unchanged count of 3 shows that they were
    // thrown away.
    w->NBoxEnd->SetValue(1000);
    w->NBoxInterval->SetValue(10);
    return static_cast<int>(mrCancel);
  }));
  EXPECT_FALSE(w->Execute(param, &target));
  EXPECT_EQ(target.Count(), 3);
}

}  // namespace
}  // namespace vesmar::test
