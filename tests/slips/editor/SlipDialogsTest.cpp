// The small dialogs of the slip editor: the amount keypad, the referral dialog, the claim and
// discount editors and the two slip settings dialogs, driven on the offscreen platform with
// their settings read back from the INI file.
#include "../storage/SlipStorageFolder.h"

#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/inifile/IniFiles.h"
#include "slips/editor/ClaimEditor.h"
#include "slips/editor/DiscountEditor.h"
#include "slips/editor/SlipConfigDlg.h"
#include "slips/editor/VesmarIntroDlgFm.h"
#include "slips/editor/VesmarOffInputDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <functional>

namespace vesmar::test {
namespace {

// The dialog tests queue a script, call Execute, and then check its return value, the objects it
// wrote and the INI text. SlipDialogsDrive wraps the script of form steps: when Execute opens the
// form, the steps click and type on it, and the button they hit leaves the modal result that is
// handed back. Scripts have to be queued before Execute, and answers to nested messages before the
// click that raises them. The storage folder with its INI text is set up before a dialog is
// fetched, and the dialogs are freed at the end of a test.
TDialogAnswer SlipDialogsDrive(std::function<void(QDialog&)> steps) {
  // The steps are copied into the lambda because the queued answer runs after this function has
  // returned. Whatever the steps themselves capture by reference has to stay alive until Execute
  // has opened the form.
  return TDialogAnswer::FormDriven([steps](QDialog& form) {
    form.show();
    steps(form);
    form.hide();
    // The cast is unchecked, so a form driven this way has to derive from TXvModalForm.
    const int r = static_cast<TXvModalForm&>(form).ModalResult();
    // Steps that press no closing button leave mrNone; it is passed on as mrCancel, so the dialog
    // ends as cancelled instead of with no answer.
    return r == mrNone ? int(mrCancel) : r;
  });
}

// Reads the file anew on each call, so it sees what a dialog has stored rather than what
// Environment holds in memory. A missing key comes back as a marker text, which keeps "not
// written" apart from "written as empty".
QString SlipDialogsIniValue(const QString& section, const QString& key) {
  const TIniFile ini(Environment->EnvironmentFileName);
  return ini.ReadString(section, key, QStringLiteral("<none>"));
}

// ---- the amount keypad ----

TEST(SlipOffInputDlg, KeypadYenAndPercent) {
  TSlipStorageFolder f;
  // Source is the amount a percentage is taken from, and Value is the expected result in yen,
  // already worked out from the percentage. Value and Mode are compared when Result is true, Rate
  // when Mode is 1 as well.
  struct Row {
    const char* Name;
    QStringList Keys;  // button names, or "key:Enter" / "key:Plus"
    bool DivideVisible;
    const char* Source;
    int64_t Value;
    int Mode;
    int Rate;
    bool Result;
    const char* Label;
  };
  // Button00 appends two zeros, so 1, 2, 00 reads as 1200. A percentage is cut down to whole yen:
  // 10 % of 1,999 is 199.9 and comes out as 199. With the divide choice visible, Enter takes the
  // entry as a percentage, so 5 on 2,000 gives 100; with it hidden, + takes the entry as yen.
  const Row rows[] = {
      {"1 2 00", {"Button1", "Button2", "Button00", "ButtonYen"}, false, "5000", 1200, 0, 0, true, "5,000"},
      {"0 on empty", {"Button0", "ButtonOK"}, false, "5000", 0, 0, 0, true, "5,000"},
      {"10 % of 1,999", {"Button1", "Button0", "ButtonPercent"}, false, "1999", 199, 1, 10, true, "1,999"},
      {"Enter closes in percent", {"Button5", "key:Enter"}, true, "2000", 100, 1, 5, true, "2,000"},
      {"keypad 9 and +", {"key:9", "key:Plus"}, false, "2000", 9, 0, 0, true, "2,000"},
      {"+ ignored with the choice shown",
       {"Button3", "key:Plus", "ButtonCancel"},
       true,
       "2000",
       0,
       0,
       0,
       false,
       "2,000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TOffInputDlg* dlg = OffInputDlg();
    dlg->SetDivideTypeVisible(row.DivideVisible);
    TScriptedDialogs dialogs;
    dialogs.Push(SlipDialogsDrive([&](QDialog& form) {
      for (const QString& k : row.Keys) {
        if (k == QStringLiteral("key:Enter")) {
          // Enter goes to the form itself, while + and 9 go to the amount field with the keypad
          // modifier, as they would arrive from a numeric pad.
          QTest::keyClick(&form, Qt::Key_Return);
        } else if (k == QStringLiteral("key:Plus")) {
          QTest::keyClick(dlg->EditValue, Qt::Key_Plus, Qt::KeypadModifier);
        } else if (k == QStringLiteral("key:9")) {
          QTest::keyClick(dlg->EditValue, Qt::Key_9, Qt::KeypadModifier);
        } else {
          auto* b = form.findChild<TXvButton*>(k);
          // ASSERT leaves this lambda, not the test, so a wrong button name ends the steps and the
          // driver reports the unclosed form as cancelled.
          ASSERT_NE(b, nullptr) << k.toStdString();
          QTest::mouseClick(b, Qt::LeftButton);
        }
      }
    }));
    const bool ok = dlg->Execute(StrToCurrDef(QString::fromLatin1(row.Source), Currency()), Currency());
    // In the last row + must not close the dialog, so it is ButtonCancel that ends it. If + were
    // accepted, Execute would return true here.
    EXPECT_EQ(ok, row.Result);
    if (ok) {
      EXPECT_EQ(dlg->Value, Currency(static_cast<long long>(row.Value)));
      EXPECT_EQ(dlg->OffMode, row.Mode);
      if (row.Mode == 1) { EXPECT_EQ(dlg->OffRate, row.Rate); }
    }
    EXPECT_EQ(dlg->LabelSource->text(), QString::fromLatin1(row.Label));
  }
  FreeOffInputDlg();
}

// Typed digits (the number row as well as the keypad) replace the amount the box opens with,
// then edit it as every amount field does: Backspace takes the last digit, Delete on the
// selection clears; the on-screen keys append, and typing goes on behind them; with the focus
// on a button the digit keys and Backspace still reach the amount.
TEST(SlipOffInputDlg, TypedDigitsReplaceTheAmountAndEditIt) {
  TSlipStorageFolder f;
  // Initial is the amount the box opens with, and Shown is the formatted text read just before OK
  // is pressed.
  struct Row {
    const char* Name;
    int64_t Initial;
    QStringList Steps;  // "type:<digits>", "key:Backspace", "key:Delete", "keypad:<digit>", "button:<name>",
                        // "focus:<button name>"
    int64_t Value;
    const char* Shown;
  };
  // Replacing and appending give different numbers, which is what the rows tell apart: typing 45
  // over 300 has to give 45 and not 30045, while 1, 00 and a typed 5 build up 1, 100 and 1005.
  // With the focus on Button7, 42 followed by Backspace leaves 4.
  const Row rows[] = {
      {"typed over 0", 0, {"type:1500"}, 1500, "1,500"},
      {"typed over the line's discount", 300, {"type:45"}, 45, "45"},
      {"backspace after typing", 0, {"type:1234", "key:Backspace"}, 123, "123"},
      {"backspace on the selected amount clears it", 800, {"key:Backspace", "type:7"}, 7, "7"},
      {"delete on the selection clears", 800, {"key:Delete"}, 0, "0"},
      {"keypad digits as well", 0, {"keypad:2", "keypad:5"}, 25, "25"},
      {"screen keys then typing", 0, {"button:Button1", "button:Button00", "type:5"}, 1005, "1,005"},
      {"typing then screen keys", 0, {"type:3", "button:Button0"}, 30, "30"},
      {"focus on a button", 0, {"focus:Button7", "type:42", "key:Backspace"}, 4, "4"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TOffInputDlg* dlg = OffInputDlg();
    dlg->SetDivideTypeVisible(false);
    TScriptedDialogs dialogs;
    QString shown;
    dialogs.Push(SlipDialogsDrive([&](QDialog& form) {
      // QApplication reports a focus widget just for an active window, so the form has to be
      // activated before the focus is checked and before keys are sent to it.
      form.activateWindow();
      (void)QTest::qWaitForWindowActive(&form);
      EXPECT_EQ(QApplication::focusWidget(), dlg->EditValue) << "the amount takes the keys at once";
      for (const QString& step : row.Steps) {
        // Takes what follows the first colon, so "keypad:2" gives "2" and "button:Button00" gives
        // the object name.
        const QString arg = step.section(u':', 1);
        // Looked up again for each step, because a "focus:" step moves the focus and the next keys
        // must go to the newly focused button. The form takes the keys when nothing has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        if (step.startsWith(QLatin1String("type:"))) {
          QTest::keyClicks(target, arg);
        } else if (step == QLatin1String("key:Backspace")) {
          QTest::keyClick(target, Qt::Key_Backspace);
        } else if (step == QLatin1String("key:Delete")) {
          QTest::keyClick(target, Qt::Key_Delete);
        } else if (step.startsWith(QLatin1String("keypad:"))) {
          // Qt numbers its digit keys in sequence, so Key_0 + 2 is Key_2.
          QTest::keyClick(target, static_cast<Qt::Key>(Qt::Key_0 + arg.toInt()), Qt::KeypadModifier);
        } else if (step.startsWith(QLatin1String("button:"))) {
          QTest::mouseClick(form.findChild<TXvButton*>(arg), Qt::LeftButton);
        } else if (step.startsWith(QLatin1String("focus:"))) {
          form.findChild<TXvButton*>(arg)->setFocus();
        }
      }
      // Read before OK, while the form is still open: Value holds the number but not the thousands
      // separator that Shown checks.
      shown = dlg->EditValue->text();
      QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
    }));
    ASSERT_TRUE(dlg->Execute(Currency(5000), Currency(static_cast<long long>(row.Initial))));
    EXPECT_EQ(dlg->Value, Currency(static_cast<long long>(row.Value)));
    EXPECT_EQ(shown, QString::fromLatin1(row.Shown));
    EXPECT_EQ(dlg->OffMode, 0);
  }
  FreeOffInputDlg();
}

// The INI starts with DivideType 1 and the first run switches to equal shares, type 0. Closing
// that run by percent must leave the 1 in the file, and closing the second run in yen must store
// the 0, so the two results can be told apart.
TEST(SlipOffInputDlg, PercentAboveHundredIsRefusedAndDivideTypeSavedOnlyByYen) {
  TSlipStorageFolder f(QStringLiteral("[OffInput]\nDivideType=1\n"));
  TOffInputDlg* dlg = OffInputDlg();
  dlg->SetDivideTypeVisible(true);
  TScriptedDialogs dialogs;
  // 150 % is refused with a message; the window stays; equal shares, then percent 15.
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    // The three keys build up 150, which is over the limit.
    for (const char* b : {"Button1", "Button5", "Button0"})
      QTest::mouseClick(dlg->findChild<TXvButton*>(b), Qt::LeftButton);
    // The message opens inside the click, so its answer has to be in the queue beforehand.
    dialogs.Push(TDialogAnswer::Message(mrOk));
    QTest::mouseClick(dlg->ButtonPercent, Qt::LeftButton);
    EXPECT_EQ(dlg->ModalResult(), mrNone);
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("割引率は100％以下で入力してください"));
    QTest::mouseClick(dlg->RadioEqual, Qt::LeftButton);
    // Overwrites the refused 150 directly, so the next click works out 15 % of 3,000, which is
    // 450.
    dlg->Value = Currency(15);
    QTest::mouseClick(dlg->ButtonPercent, Qt::LeftButton);
  }));
  ASSERT_TRUE(dlg->Execute(Currency(3000), Currency()));
  EXPECT_EQ(dlg->Value, Currency(450));
  EXPECT_EQ(dlg->DivideType, 0);
  EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("OffInput"), QStringLiteral("DivideType")),
            QStringLiteral("1"))
      << "the percent result writes nothing";
  // No radio button is pressed in this run: the equal-shares choice is still set from the first
  // one, although the file says 1. OK takes the 300 as yen and stores the choice as 0.
  dialogs.Push(SlipDialogsDrive([&](QDialog&) { QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton); }));
  ASSERT_TRUE(dlg->Execute(Currency(3000), Currency(300)));
  EXPECT_EQ(dlg->Value, Currency(300));
  EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("OffInput"), QStringLiteral("DivideType")),
            QStringLiteral("0"));
  FreeOffInputDlg();
}

// ---- the referral dialog ----

TEST(SlipIntroDlg, CheckingTheGroupAsksForACustomerAndRefusesTheCustomerHimself) {
  TSlipStorageFolder f;
  TShop* shop = f.AddShop(1, QStringLiteral("銀座店"));
  f.AddStaff(3, QStringLiteral("山田"), QStringLiteral("花子"));
  auto customer = TCustomer::New();
  customer->SetID(25);
  customer->Shop = shop;
  auto referrer = TCustomer::New();
  referrer->SetID(30);
  referrer->Shop = shop;
  referrer->FamilyName = QStringLiteral("佐藤");
  referrer->FirstName = QStringLiteral("三郎");
  // Captured by reference in the picker, so the steps can change which customer the search button
  // returns while the dialog is open.
  TCustomer* picked = nullptr;
  SetIntroCustomerPicker([&](const TCustomer*) { return picked; });
  TIntroDlg* dlg = IntroDlg();
  TScriptedDialogs dialogs;
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    EXPECT_FALSE(dlg->CGroupIntro->Checked());
    EXPECT_TRUE(dlg->LabelName->text().isEmpty());
    EXPECT_TRUE(dlg->ComboRelation->isHidden());
    // Checking the group sets the type to 2 at once and reveals the relation and staff boxes, both
    // still on "not specified".
    dlg->CGroupIntro->SetChecked(true);
    // Customer() is the record the controls work on; the caller's record is checked after Execute
    // has returned.
    EXPECT_EQ(dlg->Customer()->IntroducedType, 2);
    EXPECT_TRUE(dlg->RadioCustomer->isChecked());
    EXPECT_FALSE(dlg->ComboRelation->isHidden());
    EXPECT_FALSE(dlg->ComboStaff->isHidden());
    EXPECT_EQ(dlg->LabelName->text(), QStringLiteral("（指定なし）"));
    EXPECT_EQ(dlg->ComboStaff->itemText(0), QStringLiteral("（指定なし）"));
    // The picker first returns the customer being edited. This must bring up the message and leave
    // the referrer null, and the dialog must stay usable for the second search.
    picked = customer.get();
    dialogs.Push(TDialogAnswer::Message(mrOk));
    QTest::mouseClick(dlg->ButtonSearch, Qt::LeftButton);
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("本人を指定することは出来ません"));
    EXPECT_EQ(dlg->Customer()->IntroducedCustomer, nullptr);
    picked = referrer.get();
    QTest::mouseClick(dlg->ButtonSearch, Qt::LeftButton);
    // The label joins ID, family name and first name with spaces.
    EXPECT_EQ(dlg->LabelName->text(), QStringLiteral("30 佐藤 三郎"));
    QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
  }));
  ASSERT_TRUE(dlg->Execute(customer.get()));
  EXPECT_EQ(customer->IntroducedType, 2);
  EXPECT_EQ(customer->IntroducedCustomer, referrer.get());
  // Cancel changes nothing.
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    // Unchecking the group would drop the referral, so a type that is still 2 afterwards shows
    // that cancelling kept the edit out of the caller's record.
    dlg->CGroupIntro->SetChecked(false);
    QTest::mouseClick(dlg->ButtonCancel, Qt::LeftButton);
  }));
  EXPECT_FALSE(dlg->Execute(customer.get()));
  EXPECT_EQ(customer->IntroducedType, 2);
  // The installed picker refers to the local variable picked, so it is replaced by an empty one
  // before that variable goes out of scope.
  SetIntroCustomerPicker({});
  FreeIntroDlg();
}

// ---- the claim editor ----

struct SlipClaimWorld {
  SlipClaimWorld() {
    Visit = f.AddVisitType(1, QStringLiteral("カット"));
    for (int id : {10, 11, 12}) {
      auto c = TVesmarCategory::NewWithVisitType(Visit);
      c->SetID(id);
      c->SetCaption(id == 10 ? QStringLiteral("カット")
                             : (id == 11 ? QStringLiteral("カラー") : QStringLiteral("空")));
      // release() gives up the pointer held here, so the list is left holding the category.
      TechCategoryList->AddItem(c.release(), false);
    }
    for (int id : {1, 2, 3}) {
      auto k = TVesmarClaimItem::NewWithID(id, QStringLiteral("クレーム%1").arg(id));
      // Looks the category up in the list, so the loop that fills TechCategoryList has to run
      // first.
      k->SetCategory(TechCategoryList->FindByID(id < 3 ? 10 : 11));
      ClaimList->AddItem(k.release(), false);
    }
    // Has to follow the category loop, since it gathers from the list filled there. The slip's
    // visit type is made from Visit after that.
    Visit->CollectTechCategories(TechCategoryList);
    SlipVisit = TVesmarSlipVisitType::NewFrom(Visit);
  }
  ~SlipClaimWorld() {
    // The destructor body runs before the members are destroyed, so the slip's visit type and the
    // editor are gone while the folder still exists.
    SlipVisit.reset();
    FreeClaimEditor();
  }
  // Declared first, so it is built before the constructor body uses it and is destroyed after the
  // other members.
  TSlipStorageFolder f;
  TVisitType* Visit = nullptr;
  std::unique_ptr<TVesmarSlipVisitType> SlipVisit;
};

TEST(SlipClaimEditor, SelectedClaimsComeBackAndOkReplacesThem) {
  SlipClaimWorld w;
  auto earlier = TVesmarClaimItem::NewWithID(2, QStringLiteral("クレーム2"));
  earlier->Checked = 1;
  earlier->Memo = QStringLiteral("毛先");
  // The test keeps ownership of this claim, hence get() here where the master lists were filled
  // with release().
  w.SlipVisit->Claims()->AddItem(earlier.get(), true);
  TClaimEditor* ed = ClaimEditor();
  TScriptedDialogs dialogs;
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    TStringGrid* g = ed->GridClaim;
    ASSERT_EQ(g->RowCount(), 4);  // header, two kinds of カット, one of カラー; 空 has none
    // Column 0 names a category on the first of its rows and stays blank below; column 2 holds the
    // choice as 0 or 1, and column 3 the remark.
    EXPECT_EQ(g->Cells(0, 1), QStringLiteral("カット"));
    EXPECT_EQ(g->Cells(0, 2), QString());
    EXPECT_EQ(g->Cells(0, 3), QStringLiteral("カラー"));
    EXPECT_EQ(g->Cells(2, 1), QStringLiteral("0"));
    EXPECT_EQ(g->Cells(2, 2), QStringLiteral("1")) << "chosen before";
    EXPECT_EQ(g->Cells(3, 2), QStringLiteral("毛先"));
    // Grid rows count from the header at 0, so row 2 is claim 2 and row 3 is claim 3. Dropping one
    // and choosing the other leaves a single claim with ID 3, which shows that OK replaces the old
    // set instead of adding to it.
    ed->ToggleRow(2);  // unselect the earlier one
    ed->ToggleRow(3);
    ed->SetRemark(3, QStringLiteral("色むら"));
    QTest::mouseClick(ed->ButtonOK, Qt::LeftButton);
  }));
  ASSERT_TRUE(ed->Execute(w.SlipVisit.get()));
  ASSERT_EQ(w.SlipVisit->Claims()->Count(), 1);
  EXPECT_EQ(w.SlipVisit->Claims()->GetItem(0)->ID(), 3);
  EXPECT_EQ(w.SlipVisit->Claims()->GetItem(0)->Memo, QStringLiteral("色むら"));
  // Cancel leaves the claims as they are.
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    // Choosing claim 1 as well would make two, so a count that is still 1 shows the cancel.
    ed->ToggleRow(1);
    QTest::mouseClick(ed->ButtonCancel, Qt::LeftButton);
  }));
  EXPECT_FALSE(ed->Execute(w.SlipVisit.get()));
  EXPECT_EQ(w.SlipVisit->Claims()->Count(), 1);
  // A visit type without claim kinds: an empty grid of two rows.
  TVisitType* bare = w.f.AddVisitType(2, QStringLiteral("ネイル"));
  auto bareVisit = TVesmarSlipVisitType::NewFrom(bare);
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    EXPECT_EQ(ed->GridClaim->RowCount(), 2);
    EXPECT_EQ(ed->RowClaim(1), nullptr);
    QTest::mouseClick(ed->ButtonOK, Qt::LeftButton);
  }));
  EXPECT_TRUE(ed->Execute(bareVisit.get()));
  // Read-only: the grid is off.
  ed->SetReadOnly(true);
  EXPECT_FALSE(ed->GridClaim->isEnabled());
  ed->SetReadOnly(false);
}

// ---- the discount editor ----

TEST(SlipDiscountEditor, RefusesWhatCannotBeSavedAndKeepsTheOtherGroup) {
  SlipClaimWorld w;
  // Gives the goods side two categories of its own, so that its "none" button has something to
  // untick.
  for (int id : {20, 21}) {
    auto c = TVesmarCategory::NewWithVisitType(w.Visit);
    c->SetID(id);
    c->SetCaption(QStringLiteral("店販%1").arg(id));
    ItemCategoryList->AddItem(c.release(), false);
  }
  // The category lists have to be filled before this call: a new discount starts with the
  // categories they hold already chosen, which the ticked boxes below rely on.
  auto discount = TVesmarDiscount::New();  // both kinds, every category, rate 0
  discount->SetCaption(QStringLiteral("オール30%OFF"));
  TDiscountEditor* ed = DiscountEditor();
  TScriptedDialogs dialogs;
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    // Presses OK. With a message expected, it queues the answer first, then checks the text and
    // that the form stayed open; with null it queues nothing, so the press has to save.
    auto ok = [&](const char* expectedMessage) {
      if (expectedMessage) dialogs.Push(TDialogAnswer::Message(mrOk));
      QTest::mouseClick(ed->ButtonOK, Qt::LeftButton);
      if (expectedMessage) {
        EXPECT_EQ(dialogs.Last().Text, QString::fromUtf8(expectedMessage));
        EXPECT_EQ(ed->ModalResult(), mrNone);
      }
    };
    EXPECT_EQ(ed->CLBoxTech->count(), 3);
    EXPECT_EQ(ed->CLBoxTech->item(0)->checkState(), Qt::Checked);
    ok("値引率が不正です");
    ed->EditRate->setValue(30);
    // Clears the goods list, after which the loop makes sure that the technique list kept its
    // ticks.
    QTest::mouseClick(ed->ButtonItemNone, Qt::LeftButton);
    for (int i = 0; i < ed->CLBoxTech->count(); ++i)
      EXPECT_EQ(ed->CLBoxTech->item(i)->checkState(), Qt::Checked);
    // Now neither side has a category, which is refused as a wrong selection.
    QTest::mouseClick(ed->ButtonTechNone, Qt::LeftButton);
    ok("対象の選択に誤りがあります");
    // The selection is still empty at this point, yet the message is about the name, so the name
    // is checked before the selection.
    ed->EditName->clear();
    ok("名称を入力してください");
    ed->EditName->setText(QStringLiteral("カット半額"));
    ed->CLBoxTech->item(0)->setCheckState(Qt::Checked);
    // Switching the goods group off takes its empty list out of the check and makes the discount
    // apply to techniques alone, with category 10 as the one ticked.
    ed->CGroupItem->SetChecked(false);
    ok(nullptr);
  }));
  ASSERT_TRUE(ed->Execute(discount.get()));
  EXPECT_EQ(discount->GetCaption(), QStringLiteral("カット半額"));
  EXPECT_EQ(discount->DiscountRate, 30);
  EXPECT_EQ(discount->ApplyTo, TVesmarDiscount::akTech);
  ASSERT_EQ(discount->TechCategories()->Count(), 1);
  EXPECT_EQ(discount->TechCategories()->GetItem(0)->ID(), 10);
  // Cancel: the caller's discount stays as it is.
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    ed->EditRate->setValue(50);
    QTest::mouseClick(ed->ButtonCancel, Qt::LeftButton);
  }));
  EXPECT_FALSE(ed->Execute(discount.get()));
  EXPECT_EQ(discount->DiscountRate, 30);
  FreeDiscountEditor();
}

// ---- the slip settings dialogs ----

TEST(SlipConfigDialog, CardOptionsShowAndSaveOnlyTheCardSystem) {
  // The 2 under [Slip] is a marker: it has to survive the saves below, which would show if the
  // hidden pages were written too.
  TSlipStorageFolder f(QStringLiteral("[CardSystem]\nVisitTypeForPoint=\n[Slip]\nCompletedType=2\n"));
  for (int id : {1, 2, 3}) f.AddVisitType(id, QStringLiteral("種別%1").arg(id));
  TSlipConfigDlg* dlg = SlipConfigDlg();
  const auto slipSection = [] {
    return SlipDialogsIniValue(QStringLiteral("Slip"), QStringLiteral("CompletedType"));
  };
  struct Row {
    const char* Name;
    int Untick;  // row of the visit-type list to untick, -1 none
    const char* Stored;
  };
  // Both rows start with every box ticked, because the first one stores the empty text that stands
  // for all visit types. Unticking index 1 takes out ID 2 and leaves "1,3".
  for (const Row& row : {Row{"all ticked", -1, ""}, Row{"one unticked", 1, "1,3"}}) {
    SCOPED_TRACE(row.Name);
    TScriptedDialogs dialogs;
    dialogs.Push(SlipDialogsDrive([&](QDialog&) {
      QTabWidget* pc = dlg->PageControl;
      EXPECT_TRUE(pc->isTabVisible(pc->indexOf(dlg->PageCard)));
      for (QWidget* p : {dlg->PageGeneral, dlg->PageCalc, dlg->PageDrawer, dlg->PageCheap})
        EXPECT_FALSE(pc->isTabVisible(pc->indexOf(p)));
      EXPECT_EQ(pc->currentWidget(), dlg->PageCard);
      for (int i = 0; i < dlg->CLBoxVisitTypes->count(); ++i)
        EXPECT_EQ(dlg->CLBoxVisitTypes->item(i)->checkState(), Qt::Checked) << "empty: every visit type";
      dlg->CBoxCardEnabled->setChecked(true);
      if (row.Untick >= 0) dlg->CLBoxVisitTypes->item(row.Untick)->setCheckState(Qt::Unchecked);
      // Cancel of the confirmation keeps the dialog open and saves nothing.
      const QString stored =
          SlipDialogsIniValue(QStringLiteral("CardSystem"), QStringLiteral("VisitTypeForPoint"));
      dialogs.Push(TDialogAnswer::Message(mrCancel));
      QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
      EXPECT_EQ(dlg->ModalResult(), mrNone);
      EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("CardSystem"), QStringLiteral("VisitTypeForPoint")),
                stored);
      dialogs.Push(TDialogAnswer::Message(mrYes));
      QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
      EXPECT_EQ(dialogs.Last().Text, QStringLiteral("設定を保存します。よろしいですか？"));
    }));
    // The argument is a bit mask of setting groups, and 4 is the card page alone. The tests below
    // pass 0, which opens the full set.
    ASSERT_TRUE(dlg->Execute(4));
    EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("CardSystem"), QStringLiteral("VisitTypeForPoint")),
              QString::fromLatin1(row.Stored));
    EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("CardSystem"), QStringLiteral("Enabled")),
              QStringLiteral("1"));
    // Saving has to update the settings in memory as well as the file.
    EXPECT_EQ(Environment->CardSystem.VisitTypeForPoint, QString::fromLatin1(row.Stored));
    EXPECT_EQ(slipSection(), QStringLiteral("2")) << "[Slip] is not written by the card options";
    // These sections were not in the INI at the start, so the marker text shows that saving did
    // not create them.
    EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("CashDrawer"), QStringLiteral("Enabled")),
              QStringLiteral("<none>"));
    EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("General"), QStringLiteral("RoundType")),
              QStringLiteral("<none>"));
  }
  // Stored IDs tick only their visit types on the next opening.
  TScriptedDialogs dialogs;
  // Depends on the "1,3" left by the last row of the loop: the boxes at index 0 and 2 are ticked,
  // the one for ID 2 is not.
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    EXPECT_EQ(dlg->CLBoxVisitTypes->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(dlg->CLBoxVisitTypes->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dlg->CLBoxVisitTypes->item(2)->checkState(), Qt::Checked);
    QTest::mouseClick(dlg->ButtonCancel, Qt::LeftButton);
  }));
  EXPECT_FALSE(dlg->Execute(4));
  FreeSlipConfigDlgs();
}

TEST(SlipConfigDialog, DrawerCharacterAndTheGroupsOfTheFullMask) {
  TSlipStorageFolder f(QStringLiteral("[Front]\nUseCheapEditor=0\n"));
  TSlipConfigDlg* dlg = SlipConfigDlg();
  TScriptedDialogs dialogs;
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    QTabWidget* pc = dlg->PageControl;
    for (QWidget* p : {dlg->PageGeneral, dlg->PageCalc, dlg->PageCard, dlg->PageDrawer})
      EXPECT_TRUE(pc->isTabVisible(pc->indexOf(p)));
    EXPECT_FALSE(pc->isTabVisible(pc->indexOf(dlg->PageCheap)));
    // No OpenChar is stored, so the default applies: 85 is "U" and $55 in hexadecimal. Clearing
    // the box empties the code label and is saved as 0.
    EXPECT_EQ(dlg->EditOpenChar->text(), QStringLiteral("U")) << "default 85";
    EXPECT_EQ(dlg->LabelOpenCharCode->text(), QStringLiteral("$55"));
    dlg->EditOpenChar->clear();
    EXPECT_EQ(dlg->LabelOpenCharCode->text(), QString());
    EXPECT_FALSE(dlg->GroupCompletedSections->isEnabled()) << "only with 自動判別";
    // Index 2 enables the group of sections. The file receives the combo index itself, here 2, and
    // 3 for the rounding type.
    dlg->ComboCompletedType->setCurrentIndex(2);
    EXPECT_TRUE(dlg->GroupCompletedSections->isEnabled());
    dlg->ComboRoundType->setCurrentIndex(3);
    dialogs.Push(TDialogAnswer::Message(mrYes));
    QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
  }));
  ASSERT_TRUE(dlg->Execute(0));
  // Passing 0 was widened to the four visible pages, 1 + 2 + 4 + 8 = 15. The cheap editor is
  // switched off, so its page is hidden and its section is not written.
  EXPECT_EQ(dlg->GroupMask(), 15);
  EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("CashDrawer"), QStringLiteral("OpenChar")),
            QStringLiteral("0"));
  EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("Slip"), QStringLiteral("CompletedType")),
            QStringLiteral("2"));
  EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("General"), QStringLiteral("RoundType")), QStringLiteral("3"));
  EXPECT_EQ(Environment->RoundType, 3);
  EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("CheapSlipEditor"), QStringLiteral("FontSize")),
            QStringLiteral("<none>"));
  FreeSlipConfigDlgs();
}

TEST(SlipConfigDialog, DrawerTestAndTheLabelColour) {
  TSlipStorageFolder f(QStringLiteral("[Front]\nUseCheapEditor=1\n[CashDrawer]\nPortName=COM3\n"));
  TSlipConfigDlg* dlg = SlipConfigDlg();
  QList<QPair<QString, int>> sent;
  // Stands in for the serial port: it records the port and the byte and reports success. The
  // recording list is captured by reference and has to outlive the dialog's use of it.
  dlg->SendDrawerByte = [&sent](const QString& port, uint8_t code) {
    sent.append({port, code});
    return true;
  };
  TScriptedDialogs dialogs;
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    EXPECT_TRUE(dlg->PageControl->isTabVisible(dlg->PageControl->indexOf(dlg->PageCheap)));
    dlg->CBoxDrawerEnabled->setChecked(true);
    QTest::mouseClick(dlg->ButtonTest, Qt::LeftButton);
    // Stops the steps before sent[0] is read if nothing was recorded.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], (QPair<QString, int>{QStringLiteral("COM3"), 0x55}));
    // Switches the drawer from the port to a program, saved as SystemType 1. The test button then
    // looks for the program in the program folder and reports the full path when it is missing.
    dlg->DrawerTypeButtons->button(1)->click();
    dlg->EditCallAppName->setText(QStringLiteral("draweropen.exe"));
    dialogs.Push(TDialogAnswer::Message(mrOk));
    QTest::mouseClick(dlg->ButtonTest, Qt::LeftButton);
    EXPECT_EQ(dialogs.Last().Text, QStringLiteral("「") + Environment->ProgramDir +
                                       QStringLiteral("draweropen.exe」\r\nは存在しません。"));
    // The colour dialog is answered with the same text form that is later expected in the INI
    // file.
    dialogs.Push(TDialogAnswer::Choice(TDialogKind::Color, QStringLiteral("$00112233")));
    QTest::mouseClick(dlg->LabelCheapColor, Qt::LeftButton);
    EXPECT_EQ(dlg->CheapLabelColor, TColor(0x00112233));
    dialogs.Push(TDialogAnswer::Message(mrYes));
    QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
  }));
  ASSERT_TRUE(dlg->Execute(0));
  // With the cheap editor enabled its page adds 16 to the 15 of the other pages.
  EXPECT_EQ(dlg->GroupMask(), 31);
  EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("CheapSlipEditor"), QStringLiteral("LabelColor")),
            QStringLiteral("$00112233"));
  EXPECT_EQ(SlipDialogsIniValue(QStringLiteral("CashDrawer"), QStringLiteral("SystemType")),
            QStringLiteral("1"));
  EXPECT_EQ(Environment->CheapSlipEditor.LabelColor, TColor(0x00112233));
  FreeSlipConfigDlgs();
}

TEST(SlipCalcConfigDialog, RateBoxFollowsTheSettingAndDefaultsStillApply) {
  TSlipStorageFolder f(QStringLiteral(
      "[General]\nTaxRate=0.1\nTaxType=2\nFractionType=1\nRoundType=2\n[Slip]\nEnabledTaxRateChange=0\n"));
  auto slip = TVesmarSlip::New();
  // The slip's four values all differ from the INI defaults, so each comparison after OK shows
  // that the default was carried over.
  slip->TaxType = 1;
  slip->TaxRate = 0.05;
  slip->FractionType = 0;
  slip->RoundType = 0;
  TSlipCalcConfigDlg* dlg = SlipCalcConfigDlg();
  TScriptedDialogs dialogs;
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    EXPECT_FALSE(dlg->EditTaxRate->isEnabled());
    EXPECT_FALSE(dlg->RGroupTaxType->isEnabled());
    // The box shows percent while the slip and the INI store a fraction: 0.05 appears as 5.0, and
    // 10.0 is saved back as 0.1.
    EXPECT_DOUBLE_EQ(dlg->EditTaxRate->value(), 5.0);
    // The setting locks the rate box and the tax type against typing, but the defaults button
    // still fills them.
    QTest::mouseClick(dlg->ButtonApplyDefault, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(dlg->EditTaxRate->value(), 10.0);
    QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
  }));
  ASSERT_TRUE(dlg->Execute(slip.get()));
  EXPECT_EQ(slip->TaxType, 2);
  EXPECT_DOUBLE_EQ(slip->TaxRate, 0.1);
  EXPECT_EQ(slip->FractionType, 1);
  EXPECT_EQ(slip->RoundType, 2);
  // Cancel writes nothing into the slip.
  dialogs.Push(SlipDialogsDrive([&](QDialog&) {
    // Picks another rounding, so a RoundType that is still 2 afterwards shows the cancel.
    dlg->RoundButtons->button(5)->click();
    QTest::mouseClick(dlg->ButtonCancel, Qt::LeftButton);
  }));
  EXPECT_FALSE(dlg->Execute(slip.get()));
  EXPECT_EQ(slip->RoundType, 2);
  FreeSlipConfigDlgs();
}

}  // namespace
}  // namespace vesmar::test
