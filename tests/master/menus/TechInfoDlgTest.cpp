// The technique menu editor: what each mode lets change, the price tools with the tax of
// the day and the fraction types, the working copy, the prepaid controls and Enter.
#include "MenuPagesFixture.h"

#include "core/settings/VesmarEnvironments.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/XvSpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace vesmar::test {
namespace {

// Puts the technique menu dialog through its modes, tools and keys and compares the controls with
// the menu behind them. SetMenu loads a menu into the dialog; from then on the controls and the
// price tools change WorkingCopy, while the menu itself stays as it was. Execute goes further: it
// runs the dialog and carries the copy back to the menu when the answer is OK. Whatever would ask
// the user takes its answer from TScriptedDialogs, so the answers have to be queued before the
// call that asks. The tax tools also depend on the fixed clock and on the fraction type in
// Environment.
bool TechInfoEditable(QWidget* w) {
  // A line edit can be locked by being read-only while it stays enabled, so both flags count here.
  // For other widgets the enabled state decides, and Qt also reports a widget as disabled when its
  // parent is.
  if (auto* e = qobject_cast<QLineEdit*>(w)) return !e->isReadOnly() && e->isEnabled();
  return w->isEnabled();
}

TEST(TechInfoDlgModes, EachModeLocksTheRightControls) {
  TMenuPagesFolder folder;
  TTechInfoDlg* dlg = GetTechInfoDlg();
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("技術"));
  EXPECT_EQ(dlg->HeaderText(), QStringLiteral("技術メニュー項目"));
  EXPECT_EQ(dlg->EditMode(), 1) << "made in shop-edit mode";
  struct Control {
    const char* Name;
    QWidget* Widget;
    int Modes;  // bit n: editable in mode n
  };
  // A higher mode keeps what a lower one allows. 7 (binary 111) is open in all three modes, 6
  // (110) from mode 1 on, 4 (100) in mode 2 alone, and 0 in none.
  const Control controls[] = {
      {"EBoxID", dlg->EBoxID, 0},  // an ID is never typed
      {"ComboCategory", dlg->ComboCategory, 4},
      {"EBoxCaption", dlg->EBoxCaption, 4},
      {"SBoxMinutes", dlg->SBoxMinutes, 4},
      {"EBoxMemo", dlg->EBoxMemo, 4},
      {"GroupPrepaid", dlg->GroupPrepaid, 4},
      {"EBoxPrice", dlg->EBoxPrice, 6},
      {"ButtonPriceTool", dlg->ButtonPriceTool, 6},
      {"CBoxEnabled", dlg->CBoxEnabled, 7},
      {"EBoxBarcode", dlg->EBoxBarcode, 7},
      {"ButtonBarcode", dlg->ButtonBarcode, 7},
  };
  for (int mode = 0; mode <= 2; ++mode) {
    dlg->SetEditMode(static_cast<uint8_t>(mode));
    for (const Control& c : controls) {
      // For the price, 6 >> 0 ends in 0, so mode 0 locks it; 6 >> 1 is 3 and ends in 1, so mode 1
      // opens it.
      const bool editable = (c.Modes >> mode) & 1;
      EXPECT_EQ(TechInfoEditable(c.Widget), editable) << c.Name << " mode " << mode;
      // The Base colour is the background of an entry field, so the group box, the buttons and the
      // check box are left out of the colour check.
      if (qobject_cast<QLineEdit*>(c.Widget) || qobject_cast<QComboBox*>(c.Widget)) {
        EXPECT_EQ(c.Widget->palette().color(QPalette::Base),
                  editable ? ToQColor(clWindow) : ToQColor(0xFFE6E6))
            << c.Name << " mode " << mode;
      }
    }
    // isHidden reads the label's own flag and works although this test never shows the dialog;
    // isVisible would be false for both labels in every mode.
    EXPECT_EQ(!dlg->LabelEditShop->isHidden(), mode == 0) << mode;
    EXPECT_EQ(!dlg->LabelAllowEdit->isHidden(), mode == 1) << mode;
    // The colour numbers hold blue in the high byte, as a VCL TColor does, so 0xFF0000 is blue and
    // the locked background 0xFFE6E6 is a pale blue.
    const QColor blue = ToQColor(0xFF0000);
    EXPECT_EQ(dlg->LabelPrice->palette().color(QPalette::WindowText) == blue, mode == 1) << mode;
    EXPECT_EQ(dlg->CBoxEnabled->palette().color(QPalette::WindowText) == blue, mode == 1) << mode;
  }
  EXPECT_EQ(dlg->LabelEditShop->text(), QStringLiteral("変更は禁止されています"));
  EXPECT_EQ(dlg->LabelAllowEdit->text(), QStringLiteral("青色の項目のみ変更できます"));
}

TEST(TechInfoDlgPriceTools, TaxAmountsAndTheFractionTypes) {
  TMenuPagesFolder folder;
  // The tax rate follows the date, so the day is fixed before a tool runs; the expected amounts
  // below hold for 8 % only.
  FixedClock clock(EncodeDate(2017, 6, 1));  // 8 %
  TTechInfoDlg* dlg = GetTechInfoDlg();
  struct Row {
    const char* Name;
    int Fraction;
    // The number PriceToolClick takes: 1 adds the tax, 2 removes it, 3 adds a typed amount and 4
    // subtracts one.
    int Tag;
    int Price;
    const char* Input;  // nullptr: no question; "" cancelled
    int Expected;
  };
  // 1001 with tax is 1081.08: truncated or rounded to the nearest it gives 1081, rounded up 1082.
  // Without tax 1001 is 926.85, so 926 or 927. The exact rows, 1000 to 1080 and back, make sure
  // that rounding up adds nothing when there is no fraction.
  const Row rows[] = {
      {"add tax, truncate", 0, 1, 1001, nullptr, 1081},
      {"add tax, half even", 1, 1, 1001, nullptr, 1081},
      {"add tax, round up", 2, 1, 1001, nullptr, 1082},
      {"add tax to an exact amount, round up", 2, 1, 1000, nullptr, 1080},
      {"remove tax, truncate", 0, 2, 1001, nullptr, 926},
      {"remove tax, nearest", 1, 2, 1001, nullptr, 927},
      {"remove tax from an exact amount, round up", 2, 2, 1080, nullptr, 1000},
      {"subtract with separators", 0, 4, 5000, "1,000", 4000},
      {"subtract with a full-width yen sign", 0, 4, 5000, "￥1,000", 4000},
      {"subtract with a backslash yen sign", 0, 4, 5000, "\\500", 4500},
      {"add an amount", 0, 3, 5000, "250", 5250},
      {"zero changes nothing", 0, 3, 5000, "0", 5000},
      {"a negative amount changes nothing", 0, 4, 5000, "-300", 5000},
      {"cancelled", 0, 4, 5000, "", 5000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    Environment->FractionType = static_cast<uint8_t>(row.Fraction);
    auto menu = TVesmarMenuItem::NewWithKind(0);
    menu->Price = Currency(row.Price);
    // The price has to be set before this call, because the dialog works on the values the menu
    // has at this moment.
    dlg->SetMenu(menu.get());
    TScriptedDialogs dialogs;
    // Rows without input queue nothing, since the tax tools ask no question. An empty string
    // stands for a cancelled box, not for an empty text confirmed with OK.
    if (row.Input)
      dialogs.Push(*row.Input ? TDialogAnswer::Input(QString::fromUtf8(row.Input))
                              : TDialogAnswer::InputCancel());
    dlg->PriceToolClick(row.Tag);
    EXPECT_EQ(dlg->WorkingCopy()->Price, Currency(row.Expected));
    EXPECT_EQ(dlg->EBoxPrice->Value(), Currency(row.Expected)) << "the controls show the new price";
    // Nothing left over means that the question really was asked in the rows that queued an
    // answer.
    EXPECT_EQ(dialogs.Pending(), 0);
    if (row.Input) {
      EXPECT_EQ(dialogs.Last().Caption, QStringLiteral("金額の指定"));
      EXPECT_EQ(dialogs.Last().Text, QStringLiteral("金額を入力してください"));
      // The box starts at 0, so pressing OK without typing is the same case as the row "zero
      // changes nothing".
      EXPECT_EQ(dialogs.Last().Value, QStringLiteral("0"));
    }
    EXPECT_EQ(menu->Price, Currency(row.Price)) << "the menu itself waits for OK";
  }
  // Text that is no number fails with its own text in the message; the price stays.
  auto menu = TVesmarMenuItem::NewWithKind(0);
  menu->Price = Currency(5000);
  dlg->SetMenu(menu.get());
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::Input(QStringLiteral("abc")));
  try {
    dlg->PriceToolClick(4);
    // Reached only when the call returns without an exception. The try block is used instead of
    // EXPECT_THROW because the message text is checked too, and the test goes on to the price
    // either way.
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("abcは数値ではありません"));
  }
  EXPECT_EQ(dlg->WorkingCopy()->Price, Currency(5000));
  // The discount item waits for the slip pages' discount dialog.
  QAction* discount = nullptr;
  // Each action carries its tool number in its data; the discount is 9, the same number
  // PriceToolClick gets below.
  for (QAction* a : dlg->PopupPriceTool->actions())
    if (a->data().toInt() == 9) discount = a;
  ASSERT_NE(discount, nullptr);
  EXPECT_FALSE(discount->isEnabled());
  // The hook stands in for the discount dialog: it gives the amount to take off through the
  // reference and returns true for OK. A tenth of 5000 is 500, which leaves 4500.
  SetDiscountInputHook([](Currency amount, Currency& off) {
    off = amount * 0.1;
    return true;
  });
  // The menu is loaded again once the hook is in place, and the state of the discount item is read
  // after that.
  dlg->SetMenu(menu.get());
  EXPECT_TRUE(discount->isEnabled());
  dlg->PriceToolClick(9);
  EXPECT_EQ(dlg->WorkingCopy()->Price, Currency(4500));
}

TEST(TechInfoDlgPriceTools, RoundPriceFractionRules) {
  struct Row {
    double Value;
    int Type;
    double Expected;
  };
  // Type 0 cuts the fraction off, and so does the unknown type 7. Type 1 takes the nearest whole
  // number and sends a half to the even one: 1000.5 gives 1000, but 1001.5 gives 1002. Type 2
  // rounds up, yet ignores a very small excess: 1000.0001 becomes 1001 while 1000.00001 stays
  // 1000, so the tiny error of a double cannot raise an exact price by one.
  const Row rows[] = {{1000.5, 1, 1000},    {1001.5, 1, 1002},     {1000.6, 1, 1001}, {1000.99, 0, 1000},
                      {1000.0001, 2, 1001}, {1000.00001, 2, 1000}, {1000.99, 7, 1000}};
  for (const Row& row : rows)
    EXPECT_EQ(RoundPriceFraction(row.Value, row.Type), row.Expected) << row.Value << " type " << row.Type;
}

TEST(TechInfoDlgExecute, OkHandsTheCopyBackAndCancelLeavesTheMenu) {
  TMenuPagesFolder folder;
  TVesmarMenuItem* menu = TechMenuList->FindByID(1);
  ASSERT_NE(menu, nullptr);
  TVesmarCategory* cut = TechCategoryList->FindByID(1);
  ASSERT_NE(cut, nullptr);
  TVesmarCategory* colour = TechCategoryList->FindByID(2);
  ASSERT_TRUE(menu && cut && colour);
  ASSERT_EQ(menu->Category(), cut);
  TTechInfoDlg* dlg = GetTechInfoDlg();
  // Cancel has to come first: it leaves the menu untouched, so the OK pass can start from the same
  // caption, minutes and category. After OK the first check inside the form would no longer hold.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    TScriptedDialogs dialogs;
    // This runs while Execute has the dialog open, and the number it returns becomes the dialog's
    // result.
    dialogs.Push(TDialogAnswer::FormDriven([&](QDialog&) {
      EXPECT_EQ(dlg->EBoxCaption->text(), QStringLiteral("ロング"));
      EXPECT_EQ(dlg->ComboCategory->count(), 3) << "every category, enabled or not";
      EXPECT_EQ(dlg->ComboCategory->currentText(), QStringLiteral("カット"));
      EXPECT_EQ(dlg->SBoxMinutes->singleStep(), 5);
      // The selection makes the typed text replace the old caption instead of being added to it.
      dlg->EBoxCaption->selectAll();
      MenuPagesType(dlg->EBoxCaption, QStringLiteral("ロングカット"));
      dlg->ComboCategory->setCurrentIndex(1);
      dlg->SBoxMinutes->setValue(75);
      dlg->CBoxEnabled->setChecked(false);
      return ok ? int(mrOk) : int(mrCancel);
    }));
    EXPECT_EQ(dlg->Execute(menu, 2), ok);
    EXPECT_EQ(menu->GetCaption(), ok ? QStringLiteral("ロングカット") : QStringLiteral("ロング"));
    EXPECT_EQ(menu->Minutes, ok ? 75 : 60);
    EXPECT_EQ(menu->GetEnabled(), !ok);
    EXPECT_EQ(menu->Category(), cut) << "the chosen category is the caller's to apply";
    // Category and CategoryChanged report the choice even after Cancel, so a caller has to look at
    // the result of Execute before using them.
    EXPECT_EQ(dlg->Category(), colour);
    EXPECT_TRUE(dlg->CategoryChanged());
    EXPECT_EQ(cut->Menus()->IndexOf(menu) >= 0, true);
  }
}

TEST(TechInfoDlgPrepaid, TheKindShowsTheDoseAndTheMaximum) {
  TMenuPagesFolder folder;
  // Makes this menu the one dose on offer, which gives the two entries counted further down: the
  // unset one and this one.
  FOUND(TechMenuList->FindByID(4))->PrepaidItemType = 2;  // one dose
  TTechInfoDlg* dlg = GetTechInfoDlg();
  auto menu = TVesmarMenuItem::NewWithKind(0);
  dlg->SetEditMode(2);
  dlg->SetMenu(menu.get());
  EXPECT_EQ(dlg->ComboPrepaid->count(), 3);
  // The round visits each kind and ends on 1, because the dose and maximum controls used below are
  // shown for that kind only. The combo index is the same number as PrepaidItemType.
  for (const int kind : {1, 0, 2, 1}) {
    dlg->ComboPrepaid->setCurrentIndex(kind);
    EXPECT_EQ(dlg->WorkingCopy()->PrepaidItemType, kind);
    EXPECT_EQ(dlg->ComboPrepaid->count(), 3) << "the three kinds, each once";
    for (QWidget* w : std::initializer_list<QWidget*>{dlg->ComboPrepaidDose, dlg->SBoxPrepaidMax,
                                                      dlg->LabelPrepaidDose, dlg->LabelPrepaidMax})
      EXPECT_EQ(!w->isHidden(), kind == 1) << "kind " << kind;
  }
  ASSERT_EQ(dlg->ComboPrepaidDose->count(), 2);
  EXPECT_EQ(dlg->ComboPrepaidDose->itemText(0), QStringLiteral("(未設定)"));
  EXPECT_EQ(dlg->ComboPrepaidDose->itemText(1), QStringLiteral("リタッチ"));
  dlg->ComboPrepaidDose->setCurrentIndex(1);
  // The copy holds the dose twice, as a pointer and as an ID, and the two must change together:
  // the menu with 4, or null with -1 when unset.
  EXPECT_EQ(dlg->WorkingCopy()->PrepaidDose, TechMenuList->FindByID(4));
  EXPECT_EQ(dlg->WorkingCopy()->PrepaidDoseID, 4);
  dlg->ComboPrepaidDose->setCurrentIndex(0);
  EXPECT_EQ(dlg->WorkingCopy()->PrepaidDose, nullptr);
  EXPECT_EQ(dlg->WorkingCopy()->PrepaidDoseID, -1);
  dlg->SBoxPrepaidMax->setValue(12);
  EXPECT_EQ(dlg->WorkingCopy()->PrepaidMax, 12);
}

// A prepaid sales menu opens with its own dose and maximum shown; the dose list holds the
// enabled one-dose menus only and drops down whole.
TEST(TechInfoDlgPrepaid, ASalesMenuOpensWithItsDose) {
  TMenuPagesFolder folder;
  TVesmarMenuItem* retouch = TechMenuList->FindByID(4);
  ASSERT_NE(retouch, nullptr);
  TVesmarMenuItem* cut = TechMenuList->FindByID(2);
  ASSERT_NE(cut, nullptr);
  retouch->PrepaidItemType = 2;
  cut->PrepaidItemType = 2;
  FOUND(TechMenuList->FindByID(3))->PrepaidItemType = 2;  // a one-dose menu not in use
  FOUND(TechMenuList->FindByID(1))->PrepaidItemType = 1;  // another course, not a dose
  auto course = TVesmarMenuItem::NewWithKind(0);
  course->PrepaidItemType = 1;
  course->PrepaidDose = retouch;
  course->PrepaidDoseID = 4;
  course->PrepaidMax = 6;
  TTechInfoDlg* dlg = GetTechInfoDlg();
  dlg->SetEditMode(2);
  dlg->SetMenu(course.get());
  EXPECT_EQ(dlg->ComboPrepaid->currentIndex(), 1);
  // Three entries: the unset one and menus 2 and 4. Menu 3 is a dose but not enabled, and menu 1
  // is of kind 1, so both are missing.
  ASSERT_EQ(dlg->ComboPrepaidDose->count(), 3);
  EXPECT_EQ(dlg->ComboPrepaidDose->itemText(1), QStringLiteral("カット"));
  EXPECT_EQ(dlg->ComboPrepaidDose->itemText(2), QStringLiteral("リタッチ"));
  EXPECT_EQ(dlg->ComboPrepaidDose->maxVisibleItems(), 3);
  EXPECT_EQ(dlg->ComboPrepaidDose->currentText(), QStringLiteral("リタッチ"));
  EXPECT_EQ(dlg->SBoxPrepaidMax->Value(), 6);
  // Loading the controls leaves the copy as it was.
  EXPECT_EQ(dlg->WorkingCopy()->PrepaidDose, retouch);
  // Qt selects the first entry when an empty combo box is filled and reports that as a change. If
  // it were written back during loading, the unset entry would wipe out the course's dose.
  EXPECT_EQ(dlg->WorkingCopy()->PrepaidMax, 6);
  // A course without a dose shows "(未設定)".
  course->PrepaidDose = nullptr;
  course->PrepaidDoseID = -1;
  dlg->SetMenu(course.get());
  EXPECT_EQ(dlg->ComboPrepaidDose->currentIndex(), 0);
}

TEST(TechInfoDlgEnter, EnterMovesOnAndAsksToSaveAfterTheLastControl) {
  TMenuPagesFolder folder;
  TTechInfoDlg* dlg = GetTechInfoDlg();
  TVesmarMenuItem* menu = TechMenuList->FindByID(2);
  TScriptedDialogs dialogs;
  dialogs.Push(TDialogAnswer::FormDriven([&](QDialog& form) {
    // Shown by hand so that the key presses and the focus change act on visible controls.
    form.show();
    QTest::keyClick(dlg->EBoxCaption, Qt::Key_Return);
    EXPECT_EQ(form.focusWidget(), dlg->EBoxPrice);
    // The one entry in the log is the dialog itself.
    EXPECT_EQ(dialogs.Log().size(), 1) << "no question yet";
    // The memo is the last control here (no barcode reader, no prepaid): Enter asks.
    QTest::keyClick(dlg->EBoxMemo, Qt::Key_Return);
    EXPECT_EQ(dlg->ModalResult(), mrNone) << "Cancel keeps the dialog open";
    // The second Enter gets the Yes queued below; that sets the modal result, which is then handed
    // to Execute.
    QTest::keyClick(dlg->EBoxMemo, Qt::Key_Return);
    return dlg->ModalResult();
  }));
  // Answers are used in the order they were queued: first the form, then the two questions raised
  // from inside it.
  dialogs.Push(TDialogAnswer::Message(mrCancel));
  dialogs.Push(TDialogAnswer::Message(mrYes));
  EXPECT_TRUE(dlg->Execute(menu, 2));
  EXPECT_EQ(dialogs.Pending(), 0);
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("このメニューを保存します。よろしいですか？"));
}

}  // namespace
}  // namespace vesmar::test
