// The team target editor offscreen: shop 3 with the working staff 5 山田 花子 and 6 佐藤 次郎;
// staff 9 鈴木 三郎 works at shop 4. The dialog is driven through the dialog service.

#include "scores/team/GVXTestFolder.h"

#include "scores/model/VesmarGVXClasses.h"
#include "scores/team/VesmarGVXDm.h"
#include "scores/team/VesmarGVXTargetEditorFm.h"
#include "ui/controls/NValEdit.h"
#include "ui/controls/NValEditC.h"
#include "ui/controls/VesmarDialogs.h"
#include "ui/controls/XvSpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace vesmar::test;

namespace {

// Each test drives one editor over one caller's target. Run queues a scripted answer and then
// calls Execute, so the test's lambda runs while the dialog is open and its return value decides
// between OK and Cancel. Edits go to Editor->Target; the fixture's own Target is passed as const
// and must still hold its values afterwards. Only Editor is deleted here, not the staff or shop
// pointers.
class GVXTargetEditor : public ::testing::Test {
 protected:
  // OnUnscripted turns a dialog that no test queued into a test failure. Hanako and Jiro belong to
  // CurrentShop and Saburo to the other shop, which is the difference the leader lists are tested
  // on.
  GVXTargetEditor() {
    Dialogs.OnUnscripted = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    TShop* shop = F.Folder.AddShop(3, QStringLiteral("本店"));
    TShop* other = F.Folder.AddShop(4, QStringLiteral("支店"));
    Hanako = Staff(5, "山田", "花子", shop);
    Jiro = Staff(6, "佐藤", "次郎", shop);
    Saburo = Staff(9, "鈴木", "三郎", other);
    CurrentShop = shop;
    Editor = TCustomSmallDlg::Create<TGVXTargetEditor>();
    Target.Caption = QStringLiteral("2024年5月度の目標");
    Target.CustomerCount = 300;
    Target.TechSales = Currency(3000000);
    // Three decimals, so that a control rounding the rate while it is being filled would change
    // the stored value and be noticed.
    Target.Education()->PermRate = 12.345;
    Target.Gathering()->Leader = Hanako;
    // No control in ExpectControlsShow belongs to this count, so it must come through the dialog
    // untouched.
    Target.Gathering()->MagagineCount = 7;
  }
  ~GVXTargetEditor() override { delete Editor; }
  TStaff* Staff(int id, const char* family, const char* first, TShop* shop) {
    TStaff* s = F.Folder.AddStaff(id, QString::fromUtf8(family));
    s->FirstName = QString::fromUtf8(first);
    s->SetShop(shop);
    return s;
  }
  // Runs the editor on the target; drive acts on the dialog and gives OK (true) or Cancel.
  bool Run(const TGVXTarget& target, const std::function<bool(TGVXTargetEditor&)>& drive) {
    // The answer is queued before Execute because Execute is what opens the dialog. Capturing
    // drive by reference is fine, as the lambda runs before Run returns. The cast holds only while
    // the editor is the one dialog opened.
    Dialogs.Push(TDialogAnswer::FormDriven([&drive](QDialog& form) {
      auto& dlg = static_cast<TGVXTargetEditor&>(form);
      return drive(dlg) ? int(mrOk) : int(mrCancel);
    }));
    return Editor->Execute(&target);
  }
  static QStringList Entries(const QComboBox* combo) {
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    return entries;
  }

  // Declared before the folder, so the time is already fixed when the folder's tables and lists
  // are built.
  FixedClock Clock{EncodeDateTime(2024, 5, 20, 9, 0, 0, 0)};
  TGVXTestFolder F;
  TScriptedDialogs Dialogs;
  TStaff* Hanako = nullptr;
  TStaff* Jiro = nullptr;
  TStaff* Saburo = nullptr;
  // Deleted in the destructor's body, which runs before the members are destroyed, so the dialog
  // goes while the folder and the scripted dialogs still exist.
  TGVXTargetEditor* Editor = nullptr;
  TGVXTarget Target;
};

// Every value control shows its field of the target.
void ExpectControlsShow(const TGVXTargetEditor& dlg, const TGVXTarget& t) {
  EXPECT_EQ(t.CustomerCount, dlg.SBoxCustomerCount->Value());
  EXPECT_EQ(t.Gathering()->LeafCount, dlg.SBoxLeafCount->Value());
  EXPECT_EQ(t.Gathering()->BillCount, dlg.SBoxBillCount->Value());
  EXPECT_EQ(t.Front()->IntroduceCardCount, dlg.SBoxIntroduceCardCount->Value());
  EXPECT_EQ(t.Front()->IntroduceCount, dlg.SBoxIntroduceCount->Value());
  EXPECT_EQ(t.Front()->ApproachCount, dlg.SBoxApproachCount->Value());
  EXPECT_EQ(t.TechSales, dlg.NBoxTechSales->Value());
  EXPECT_EQ(t.ItemSales, dlg.NBoxItemSales->Value());
  EXPECT_EQ(t.TotalSales, dlg.NBoxTotalSales->Value());
  EXPECT_EQ(t.SalesPerCustomer, dlg.NBoxSalesPerCustomer->Value());
  EXPECT_EQ(t.Front()->ApproachSales, dlg.NBoxApproachSales->Value());
  EXPECT_EQ(t.Material()->ItemSales, dlg.NBoxItemSalesOfMaterial->Value());
  const struct {
    TNValEdit* Edit;
    double Field;
  } rates[] = {{dlg.NBoxTotalCountRate, t.Front()->TotalCountRate}, {dlg.NBoxNewCountRate, t.Front()->NewCountRate},
               {dlg.NBoxMaterialRate, t.Material()->MaterialRate},   {dlg.NBoxNewReturnRate, t.Education()->NewReturnRate},
               {dlg.NBoxRetReturnRate, t.Education()->RetReturnRate}, {dlg.NBoxFixReturnRate, t.Education()->FixReturnRate},
               {dlg.NBoxAllReturnRate, t.Education()->AllReturnRate}, {dlg.NBoxPermRate, t.Education()->PermRate},
               {dlg.NBoxColorRate, t.Education()->ColorRate},         {dlg.NBoxTreatmentRate, t.Education()->TreatmentRate}};
  // All rates are compared on one source line, so the object name in the message tells which
  // control failed.
  for (const auto& r : rates)
    EXPECT_DOUBLE_EQ(r.Field, static_cast<double>(r.Edit->Value())) << r.Edit->objectName().toStdString();
}

}  // namespace

TEST_F(GVXTargetEditor, ShowsTheTargetWithoutWritingBackAndCancelKeepsTheCallers) {
  // A value in every field, each its own.
  Target.Gathering()->LeafCount = 11;
  Target.Gathering()->BillCount = 12;
  Target.Front()->IntroduceCardCount = 21;
  Target.Front()->IntroduceCount = 22;
  Target.Front()->ApproachCount = 23;
  Target.ItemSales = Currency(400000);
  Target.TotalSales = Currency(3400000);
  Target.SalesPerCustomer = Currency(9000);
  Target.Front()->ApproachSales = Currency(60000);
  Target.Material()->ItemSales = Currency(70000);
  // The nine rates below become 1.5, 2.5 and so on up to 9.5. PermRate is left out of the list and
  // keeps its 12.345.
  double rate = 1.5;
  for (double* r : {&Target.Front()->TotalCountRate, &Target.Front()->NewCountRate, &Target.Material()->MaterialRate,
                    &Target.Education()->NewReturnRate, &Target.Education()->RetReturnRate,
                    &Target.Education()->FixReturnRate, &Target.Education()->AllReturnRate, &Target.Education()->ColorRate,
                    &Target.Education()->TreatmentRate})
    *r = rate++;
  TGVXTarget shown;
  // A separate copy gives the lambda the values from before the opening to compare with.
  shown.Assign(&Target);
  ASSERT_FALSE(Run(Target, [this, &shown](TGVXTargetEditor& dlg) {
    ExpectControlsShow(dlg, shown);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("目標設定"));
    EXPECT_EQ(dlg.HeaderText(), QStringLiteral("2024年5月度の目標"));
    EXPECT_EQ(dlg.SBoxCustomerCount->Value(), 300);
    EXPECT_EQ(dlg.NBoxTechSales->Value(), Currency(3000000));
    EXPECT_EQ(dlg.ComboLeaderOfGathering->currentText(), QStringLiteral("山田 花子"));
    // The first entry stands for no leader, then come the two members of shop 3. The member of
    // shop 4 is missing because he leads nothing in this target.
    EXPECT_EQ(Entries(dlg.ComboLeaderOfFront), (QStringList{"（未設定）", "山田 花子", "佐藤 次郎"}));
    EXPECT_EQ(dlg.ComboLeaderOfFront->currentIndex(), 0);
    // isVisibleTo asks whether the control would show if the dialog did, so the check does not
    // depend on the dialog being on screen. The hidden control still carries its field.
    EXPECT_FALSE(dlg.NBoxItemSalesOfMaterial->isVisibleTo(&dlg));
    // Filling the controls wrote nothing back: the rate keeps its digits, the third count its value.
    EXPECT_DOUBLE_EQ(dlg.Target->Education()->PermRate, 12.345);
    EXPECT_EQ(dlg.Target->Gathering()->MagagineCount, 7);
    // Every field changed: each control writes its own field at once.
    int n = 1;
    // n runs on through all three loops, so no two controls get the same number and a control
    // bound to a neighbour's field is caught.
    for (TXvSpinEdit* s : dlg.findChildren<TXvSpinEdit*>()) s->SetValue(1000 + n++);
    for (TNValEditC* m : dlg.findChildren<TNValEditC*>()) m->SetValue(Currency(50000 + n++));
    // findChildren also returns the derived TNValEditC controls; without the cast they would lose
    // the amounts set in the loop before.
    for (TNValEdit* e : dlg.findChildren<TNValEdit*>())
      if (!qobject_cast<TNValEditC*>(e)) e->SetValue(n++);
    // Index 2 is 佐藤 次郎 in each list, hence all four leaders must become Jiro.
    for (QComboBox* c : dlg.findChildren<QComboBox*>()) c->setCurrentIndex(2);
    // Every control wrote its own field at once.
    const TGVXTarget& t = *dlg.Target;
    ExpectControlsShow(dlg, t);
    for (TStaff* leader : {t.Gathering()->Leader, t.Front()->Leader, t.Material()->Leader, t.Education()->Leader})
      EXPECT_EQ(leader, Jiro);
    return false;
  }));
  // The dialog's copy was changed in every control, yet after Cancel the caller's figures and
  // leaders are the old ones.
  EXPECT_EQ(Target.CustomerCount, 300);
  EXPECT_EQ(Target.TechSales, Currency(3000000));
  EXPECT_DOUBLE_EQ(Target.Education()->PermRate, 12.345);
  EXPECT_EQ(Target.Gathering()->Leader, Hanako);
  EXPECT_EQ(Target.Front()->Leader, nullptr);
}

TEST_F(GVXTargetEditor, NoLeaderClearsAndALeaderWhoLeftIsOfferedFromThenOn) {
  // Saburo works at shop 4, so he can appear in the education list only because the target names
  // him.
  Target.Education()->Leader = Saburo;
  ASSERT_TRUE(Run(Target, [](TGVXTargetEditor& dlg) {
    EXPECT_EQ(dlg.ComboLeaderOfEducation->currentText(), QStringLiteral("鈴木 三郎"));
    EXPECT_EQ(dlg.ComboLeaderOfFront->findText(QStringLiteral("鈴木 三郎")), -1) << "only the education list is filled again";
    dlg.ComboLeaderOfGathering->setCurrentIndex(0);
    return true;
  }));
  TGVXTarget edited;
  // The edited figures are still in the dialog's target after OK; they are fetched from there, not
  // from the fixture's Target.
  edited.Assign(Editor->Target.get());
  EXPECT_EQ(edited.Gathering()->Leader, nullptr) << "（未設定）";
  EXPECT_EQ(edited.Education()->Leader, Saburo);
  // Stored on OK and read back as one row.
  ASSERT_TRUE(GetDModuleGVX()->SaveTarget(2024, 5, 3, &edited));
  TGVXTarget read;
  ASSERT_TRUE(GetDModuleGVX()->LoadTarget(2024, 5, 3, &read));
  EXPECT_EQ(read.CustomerCount, 300);
  EXPECT_DOUBLE_EQ(read.Education()->PermRate, 12.345);
  EXPECT_EQ(F.Folder.Value(u"SELECT COUNT(*) FROM GVX_GroupSystemTarget"_qs).toInt(), 1);

  // The next opening offers the staff member who left in all four lists.
  Target.Education()->Leader = nullptr;
  // The target no longer names Saburo, so his entry can only come from what the same Editor kept
  // from its first opening.
  ASSERT_FALSE(Run(Target, [](TGVXTargetEditor& dlg) {
    for (QComboBox* c : {dlg.ComboLeaderOfGathering, dlg.ComboLeaderOfFront, dlg.ComboLeaderOfMaterial,
                         dlg.ComboLeaderOfEducation})
      EXPECT_EQ(Entries(c), (QStringList{"（未設定）", "山田 花子", "佐藤 次郎", "鈴木 三郎"})) << c->objectName().toStdString();
    EXPECT_EQ(dlg.ComboLeaderOfEducation->currentIndex(), 0);
    return false;
  }));
}

TEST_F(GVXTargetEditor, EnterMovesToTheNextControlAndIsSwallowed) {
  ASSERT_FALSE(Run(Target, [](TGVXTargetEditor& dlg) {
    // Focus can only be followed in a shown, active window, so both calls come before the first
    // setFocus.
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    // The control that holds the focus (a spin edit's own editor counts as the spin edit).
    const auto owner = [&dlg](QWidget* w) {
      // Climbs from the inner widget to the first one with a name not starting with "qt_", since
      // Qt names its internal editors that way. It ends at the dialog, or at null when nothing has
      // the focus.
      for (; w && w != &dlg; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_")) return w;
      return w;
    };
    const struct {
      QWidget* From;
      QWidget* Next;
    } steps[] = {{dlg.SBoxCustomerCount, dlg.NBoxTechSales}, {dlg.ComboLeaderOfGathering, nullptr}};
    // A step with a null Next checks only that the focus has left the control, not where it went.
    for (const auto& step : steps) {
      step.From->setFocus();
      QCoreApplication::processEvents();
      EXPECT_EQ(owner(QApplication::focusWidget()), step.From);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      // Sent to the widget that really holds the focus, which may be a spin edit's inner editor,
      // as a typed key would be.
      QApplication::sendEvent(QApplication::focusWidget(), &enter);
      QCoreApplication::processEvents();
      EXPECT_NE(owner(QApplication::focusWidget()), step.From) << step.From->objectName().toStdString();
      if (step.Next) {
        EXPECT_EQ(owner(QApplication::focusWidget()), step.Next);
      }
      EXPECT_TRUE(dlg.isVisible()) << "Enter does not close the dialog";
      // Another key stays where it is.
      step.From->setFocus();
      QKeyEvent other(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
      QApplication::sendEvent(QApplication::focusWidget(), &other);
      EXPECT_EQ(owner(QApplication::focusWidget()), step.From) << step.From->objectName().toStdString();
    }
    return false;
  }));
}
