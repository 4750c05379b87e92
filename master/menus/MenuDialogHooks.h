#pragma once
// Two dialogs that the menu pages borrow from the slip pages: the menu picker and the
// discount dialog. A master page may not open another folder's pages itself, so the slip
// pages install their dialogs here at start; until they do, the menu picker falls back to
// the shared list picker (every enabled menu of the kind, several at once) and the price
// tool's discount item stays disabled.

#include "platform/rtl/Currency.h"

#include <QList>

#include <functional>

class TVesmarMenuItem;

// Lets the user pick menus of a kind (0 technique menus, 1 retail items); true on OK, the
// picked menus (records of the global lists) then in picked, in the order picked.
using TSelectMenusHook = std::function<bool(int kind, QList<TVesmarMenuItem*>& picked)>;
// Asks for a discount of the amount (yen or percent, without the distribution choice);
// true on OK, the discount in yen then in discount.
using TDiscountInputHook = std::function<bool(Currency amount, Currency& discount)>;

void SetSelectMenusHook(TSelectMenusHook hook);
void SetDiscountInputHook(TDiscountInputHook hook);
bool HasDiscountInput();
bool HasSelectMenusHook();  // a picker was installed (else the list picker serves)

// The installed picker, or the list picker.
bool SelectMenus(int kind, QList<TVesmarMenuItem*>& picked);
// False without an installed discount dialog.
bool InputDiscount(Currency amount, Currency& discount);
