// Set menus (Menu_Set.db, key SetMenuID;No): one row per member, the set's caption, status
// and order repeated on every row and read from its first.
#include "master/MasterDmSupport.h"
#include "platform/rtl/TextLiterals.h"
#include "master/VesmarMasterDm.h"

using namespace vesmar::master;

int TDModuleMaster::LoadSetMenuList() {
  SetMenuList->Clear();
  {
    OpenTable(TableMenu_Set, QStringLiteral("Menu_Set.db"));
    TCloseGuard close(TableMenu_Set);
    TTable& t = TableMenu_Set;
    // Sets saved before the column existed sort by their ID.
    TField* sortIndex = OptionalField(t, "SortIndex");
    int previousID = -1;
    TVesmarSetMenu* current = nullptr;
    for (t.First(); !t.Eof(); t.Next()) {
      const int setID = t.FieldByName(F("SetMenuID")).AsInteger();
      if (!current || setID != previousID) {
        auto set = TVesmarSetMenu::NewWithID(setID, t.FieldByName(F("Caption")).AsString());
        set->SetEnabled(t.FieldByName(F("Status")).AsInteger() == 0);
        set->SetSortIndex(sortIndex ? SortIndexOrID(*sortIndex, setID) : setID);
        current = set.get();
        SetMenuList->AddItem(set.release(), false);
        previousID = setID;
      }
      const int menuID = t.FieldByName(F("MenuID")).AsInteger();
      TVesmarMenuItem* menu = t.FieldByName(F("ItemType")).AsInteger() == 0 ? TechMenuList->FindByID(menuID)
                                                                            : ItemMenuList->FindByID(menuID);
      if (!menu) continue;  // a member whose menu is gone
      auto* member = static_cast<TVesmarMenuItem*>(current->Menus()->AddItem(menu, true));
      member->Cost = member->Price;  // the regular price
      member->Price = t.FieldByName(F("Price")).AsCurrency();
    }
  }
  SetMenuList->SortBySortIndex();
  return SetMenuList->Count();
}

int TDModuleMaster::SaveSetMenu(TVesmarSetMenu* setMenu) {
  const int oldID = setMenu->ID();
  // The old members go and the new ones come in one transaction: a failure leaves the set
  // as it was stored and gives -1.
  TDbTransaction transaction(TableMenu_Set.Session());
  try {
    if (setMenu->ID() > 0) {
      QueryTool.Close();
      QueryTool.SetSQLText(QStringLiteral("DELETE FROM \"Menu_Set.db\" WHERE SetMenuID = :SETMENUID"));
      QueryTool.ParamByName(F("SETMENUID")).SetAsInteger(setMenu->ID());
      QueryTool.ExecSQL();
    }
    OpenTable(TableMenu_Set, QStringLiteral("Menu_Set.db"));
    TCloseGuard close(TableMenu_Set);
    TTable& t = TableMenu_Set;
    if (setMenu->ID() <= 0) setMenu->SetID(NextIDAfterLast(t, F("SetMenuID")));
    int no = 0;
    for (TVesmarMenuItem* member : *setMenu->Menus()) {
      t.Append();
      t.FieldByName(F("SetMenuID")).SetAsInteger(setMenu->ID());
      t.FieldByName(F("No")).SetAsInteger(no++);
      t.FieldByName(F("Status")).SetAsInteger(setMenu->GetEnabled() ? 0 : 1);
      t.FieldByName(F("Caption")).SetAsString(setMenu->GetCaption());
      t.FieldByName(F("ItemType")).SetAsInteger(member->ItemType);
      t.FieldByName(F("MenuID")).SetAsInteger(member->ID());
      t.FieldByName(F("Price")).SetAsCurrency(member->Price);
      t.Post();
    }
  } catch (const Exception&) {
    setMenu->SetID(oldID);
    return -1;
  }
  transaction.Commit();
  return setMenu->ID();
}
