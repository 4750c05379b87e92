/*
 * Keeps two replaceable callbacks and sends the menu picker and discount calls through them.
 * Setting a hook replaces the earlier one, and an empty function counts as none installed.
 */
#include "master/menus/MenuDialogHooks.h"

#include "core/model/MenuClasses.h"
#include "ui/forms/ListDialog.h"

#include <utility>

namespace {

// A local static is constructed on first use, so a hook can be set even during the start-up of
// other static objects.
TSelectMenusHook& MenuHooksSelect() {
  static TSelectMenusHook hook;
  return hook;
}

TDiscountInputHook& MenuHooksDiscount() {
  static TDiscountInputHook hook;
  return hook;
}

}  // namespace

void SetSelectMenusHook(TSelectMenusHook hook) { MenuHooksSelect() = std::move(hook); }
void SetDiscountInputHook(TDiscountInputHook hook) { MenuHooksDiscount() = std::move(hook); }
bool HasDiscountInput() { return static_cast<bool>(MenuHooksDiscount()); }
bool HasSelectMenusHook() { return static_cast<bool>(MenuHooksSelect()); }

// The list is emptied first, so a cancelled list picker leaves no earlier picks in it. OK without
// a selection also returns false.
bool SelectMenus(int kind, QList<TVesmarMenuItem*>& picked) {
  picked.clear();
  if (MenuHooksSelect()) return MenuHooksSelect()(kind, picked);
  TVesmarMenuList* source = kind == 0 ? TechMenuList : ItemMenuList;
  if (!source) return false;
  TListDialog* dlg = ListDialog();
  dlg->SetMultiSelect(true);
  dlg->SetEnabledOnly(true);
  dlg->SetHeaderText(kind == 0 ? QStringLiteral("追加する技術メニューを選んでください")
                               : QStringLiteral("追加する店販商品を選んでください"));
  dlg->SetList(source);
  if (!dlg->Execute()) return false;
  for (TNumberedObject* o : *dlg->Selection()) picked.append(static_cast<TVesmarMenuItem*>(o));
  return !picked.isEmpty();
}

bool InputDiscount(Currency amount, Currency& discount) {
  if (!MenuHooksDiscount()) return false;
  return MenuHooksDiscount()(amount, discount);
}
