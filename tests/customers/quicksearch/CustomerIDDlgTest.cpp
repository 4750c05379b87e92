// The customer-number dialog driven offscreen.
#include "../data/CustomerFolder.h"

#include "core/model/ShopClasses.h"
#include "customers/quicksearch/CustomerIDDlg.h"
#include "ui/controls/VesmarDialogs.h"

#include <QComboBox>

namespace vesmar::test {
namespace {

// Runs the dialog twice on answers queued beforehand: a callback that edits and confirms it, then
// a plain cancel. The number goes in and comes back through one reference, and the chosen shop is
// read from the dialog afterwards.
TEST(CustomerIDDlg, NumberShopAndHistory) {
  TCustomerFolder f;
  TScriptedDialogs dialogs;
  TCustomerIDDlg* dlg = GetCustomerIDDlg();
  int number = 7;
  dialogs.Push(TDialogAnswer::FormDriven([](QDialog& form) {
    auto& d = static_cast<TCustomerIDDlg&>(form);
    EXPECT_EQ(d.EBoxCustomerID->currentText(), QStringLiteral("7"));
    EXPECT_EQ(d.SelectedShop, CurrentShop) << "the current shop when none is given";
    d.EBoxCustomerID->setEditText(QStringLiteral("abc"));  // not a number: 7 stays
    EXPECT_EQ(d.CustomerID, 7);
    d.EBoxCustomerID->setEditText(QStringLiteral("0"));
    EXPECT_EQ(d.CustomerID, 7);
    // The blanks around 25 do not spoil the number, unlike the two texts before it.
    d.EBoxCustomerID->setEditText(QStringLiteral(" 25 "));
    d.ComboShop->setCurrentIndex(d.ComboShop->findText(QStringLiteral("店2")));
    d.ButtonOKClick();
    return d.ModalResult();
  }));
  ASSERT_TRUE(dlg->Execute(number));
  EXPECT_EQ(number, 25);
  ASSERT_NE(dlg->SelectedShop, nullptr);
  EXPECT_EQ(dlg->SelectedShop->ID(), 2);
  EXPECT_GE(dlg->EBoxCustomerID->findText(QStringLiteral("25")), 0) << "offered again";

  // A cancel has to leave the caller's number at 3, even with a shop handed in.
  int kept = 3;
  dialogs.Push(TDialogAnswer::Form(mrCancel));
  EXPECT_FALSE(dlg->Execute(kept, ShopList->FindByID(2)));
  EXPECT_EQ(kept, 3);
}

}  // namespace
}  // namespace vesmar::test
