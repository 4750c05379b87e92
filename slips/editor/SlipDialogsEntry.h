#pragma once
// The slip part's menu picker and discount dialog as the pages of other folders use them (the
// goods register, the item dialog and page, the analyses' menu-total settings), without the
// dialogs themselves.

#include "platform/rtl/Currency.h"

#include <QList>

#include <cstdint>

class TVesmarMenuItem;

// The menu picker on the menus of a kind (0 technique menus, 1 retail items), without set
// menus; true on OK, the picked menus (records of the global lists, in picking order) then in
// picked.
bool PickMenusInSlipPicker(int kind, QList<TVesmarMenuItem*>& picked);

// What the discount dialog gave on OK.
struct TSlipDiscountInput {
  Currency Value;          // the discount in yen
  uint8_t OffMode = 0;     // 0 yen, 1 percent (of OffRate)
  int OffRate = 0;
  uint8_t DivideType = 1;  // how a yen discount is shared among the lines
};
// The discount dialog for amount, showing value first; withDivideType shows the choice of
// how a discount is shared among the lines. True on OK, the answer then in input.
bool InputSlipDiscount(Currency amount, Currency value, bool withDivideType, TSlipDiscountInput& input);
