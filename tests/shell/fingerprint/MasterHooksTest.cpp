// The dialogs installed into the master pages at start: the slip pages' menu picker and
// discount keypad, the fingerprint enrolment of the staff page.
#include "../../master/staff/StaffPagesFixture.h"

#include "customers/admin/FormCustomerAdmin.h"
#include "customerlists/CustomerListHooks.h"
#include "master/admin/FormDataAdmin.h"
#include "master/discounts/FormDiscountAdmin.h"
#include "master/menus/MenuDialogHooks.h"
#include "shell/options/FormOption.h"
#include "shell/start/MasterHooks.h"
#include "slips/editor/SlipConfigDlg.h"

#include <QComboBox>
#include <QTest>

namespace vesmar::test {
namespace {

TEST(MasterHooksAtStart, SlipDialogsAndEnrolmentAreInstalled) {
  TStaffPagesFolder folder(StaffPagesIni(true, true, QStringLiteral("[FingerAuth]\nEnabled=1\n")));
  // The hooks are shared by the whole process, so they are emptied first. The check for no
  // discount input then proves that InstallMasterHooks sets it.
  SetSelectMenusHook({});
  SetDiscountInputHook({});
  EXPECT_FALSE(HasDiscountInput());
  InstallMasterHooks();
  EXPECT_TRUE(HasDiscountInput());
  TScriptedDialogs dialogs;
  // Cancelling makes SelectMenus return false. The logged class name shows that the call really
  // reached the picker dialog.
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  QList<TVesmarMenuItem*> picked;
  EXPECT_FALSE(SelectMenus(0, picked));
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("TMenuSelectDlg"));
  TFormStaffAdmin* page = GetFormStaffAdmin();
  ShowPage(page, nullptr);
  EXPECT_FALSE(page->ButtonFinger->isHidden());
  EXPECT_TRUE(page->ButtonFinger->isEnabled());
  EXPECT_TRUE(page->ButtonAttendance->isEnabled());
  // The hooks outlive this test's folder, so they are emptied by hand; otherwise later tests in
  // the same process would start with them installed.
  SetSelectMenusHook({});
  SetDiscountInputHook({});
  SetDiscountEditor({});
  SetStaffAttendancePage({});
  for (const char* name : {"ButtonAttendanceList", "ButtonDailyAttendanceList", "ButtonSchedule", "ButtonStaffDaily",
                           "ButtonDailyStaffAdmin", "ButtonDailyStaffTotal"})
    SetDataAdminPage(QString::fromLatin1(name), {});
}

// The customer hub reaches the list pages, and those reach the editor and the search.
TEST(MasterHooksAtStart, CustomerHubOpensTheListPages) {
  TStaffPagesFolder folder(StaffPagesIni(true, true, QString()));
  InstallMasterHooks();
  TFormCustomerAdmin* hub = GetFormCustomerAdmin();
  // The page is updated after the hooks are in, so that its buttons reflect the openers now set.
  hub->UpdatePage();
  for (const char* name : {"ButtonCustomerList", "ButtonCustomerRanking", "ButtonCustomerListByStaff",
                           "ButtonCustomerNextTime", "ButtonCleanCustomer"})
    EXPECT_TRUE(hub->Button(QString::fromLatin1(name))->isEnabled()) << name;
  // Tests only that a function is set; calling it would open a dialog.
  EXPECT_TRUE(static_cast<bool>(CustomerListHooks().EditCustomer));
  EXPECT_TRUE(static_cast<bool>(CustomerListHooks().DetailedSearch));
  for (const char* name : {"ButtonCustomerList", "ButtonCustomerRanking", "ButtonCustomerListByStaff",
                           "ButtonCustomerNextTime", "ButtonCleanCustomer"})
    SetCustomerAdminOpener(QString::fromLatin1(name), {});
  // CustomerListHooks gives a reference to the shared set, so this assignment empties all of its
  // hooks at once.
  CustomerListHooks() = {};
  SetSelectMenusHook({});
  SetDiscountInputHook({});
  SetDiscountEditor({});
  SetStaffAttendancePage({});
  for (const char* name : {"ButtonAttendanceList", "ButtonDailyAttendanceList", "ButtonSchedule", "ButtonStaffDaily",
                           "ButtonDailyStaffAdmin", "ButtonDailyStaffTotal"})
    SetDataAdminPage(QString::fromLatin1(name), {});
}

// Receipts are switched on in the slip settings of the options hub ("伝票設定", "レシート");
// then "レシート設定" offers the layout of the receipt chosen.
TEST(MasterHooksAtStart, TheOptionsHubSwitchesReceiptsOn) {
  TStaffPagesFolder folder(StaffPagesIni(true, true, QString()));
  InstallMasterHooks();
  // The test owns this hub, which is freed at its end. Init comes before UpdatePage and the first
  // use of a button.
  auto hub = std::make_unique<TFormOption>();
  hub->Init();
  hub->UpdatePage();
  ASSERT_TRUE(hub->Button(QStringLiteral("ButtonSlipConfig"))->isEnabled());
  TScriptedDialogs dialogs;
  // The script is captured by reference because the lambda adds an answer to it while the dialog
  // runs.
  dialogs.Push(TDialogAnswer::FormDriven([&dialogs](QDialog& form) {
    TSlipConfigDlg* dlg = SlipConfigDlg();
    EXPECT_EQ(&form, dlg);
    // Shown for the time of the click, since QTest sends real mouse events to the button, and
    // hidden again before returning.
    form.show();
    dlg->ComboReceiptType->setCurrentIndex(3);  // "A5サイズ"
    // Queued before the click: the question comes up while the click is being handled, so an
    // answer pushed afterwards would be too late.
    dialogs.Push(TDialogAnswer::Message(mrYes));
    QTest::mouseClick(dlg->ButtonOK, Qt::LeftButton);
    form.hide();
    return dlg->ModalResult();
  }));
  hub->ButtonClick(QStringLiteral("ButtonSlipConfig"));
  // The setting takes the index chosen in the box, here 3.
  EXPECT_EQ(Environment->Slip.ReceiptType, 3);
  // With a receipt type chosen, the second button opens a layout dialog, which is cancelled at
  // once; its logged class name tells which one came up.
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  hub->ButtonClick(QStringLiteral("ButtonReceiptForDorvel"));
  EXPECT_EQ(dialogs.Last().Text, QStringLiteral("TDorvelReceiptConfigDlg"));
  SetOptionCommand(QStringLiteral("ButtonSlipConfig"), {});
}

}  // namespace
}  // namespace vesmar::test
