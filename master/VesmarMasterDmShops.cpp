// Shops: shop.db, with each shop's holiday rules and weekly opening hours in Shop_Ex.db
// and its visit types in Shop_V.db.
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/TextLiterals.h"
#include "master/MasterDmSupport.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/DateUtils.h"

using namespace vesmar::master;

namespace {


// Carries shops between the tables and TShop objects. LoadShopList builds the objects row by row,
// picks CurrentShop when it fills the main ShopList, then has LoadShopExtra add holiday rules and
// opening hours to each shop. SaveShop writes the shop row, replaces its visit type rows and calls
// SaveShopExtra, all before one commit; DeleteShop removes the same three kinds of rows in the
// same way. Locations and the company must be loaded before the shops, because the loader looks
// both up. Weekdays run from 1 to 7 and index a prefix array from 0, so day 1 takes prefix 0.
QString WeekdayField(int dayOfWeek, const char* suffix) {
  return QString::fromLatin1(TDModuleMaster::WeekdayFieldPrefixes[dayOfWeek - 1]) +
         QString::fromLatin1(suffix);
}

}  // namespace

// A null list means the shared ShopList. With another list the same rows are read into fresh
// objects and CurrentShop stays as it was. Returns the number of shops, disabled ones included.
int TDModuleMaster::LoadShopList(TShopList* list) {
  if (!list) list = ShopList;
  list->Clear();
  OpenTable(TableShop, QStringLiteral("shop.db"));
  TCloseGuard close(TableShop);
  TTable& t = TableShop;
  for (t.First(); !t.Eof(); t.Next()) {
    auto shop = TShop::New();
    shop->SetID(t.FieldByName(F("ShopID")).AsInteger());
    shop->SetCaption(t.FieldByName(F("ShopName")).AsString());
    shop->ShopType = static_cast<uint8_t>(t.FieldByName(F("ShopType")).AsInteger());
    TAddress* a = shop->Address();
    ReadAddressFields(t, a);
    TField& location = t.FieldByName(F("LocationID"));
    // The ID is resolved against LocationList at once, so that list has to be filled first.
    shop->Location = location.IsNull() ? nullptr : LocationList->FindByID(location.AsInteger());
    TField& floor = t.FieldByName(F("FloorSpace"));
    // -1 stands for "not entered", which keeps a real 0 distinct. SaveShop writes the -1 back as a
    // number, so after a save the column is no longer null but still loads as -1.
    shop->FloorSpace = floor.IsNull() ? -1.0 : floor.AsFloat();
    auto intOr = [&](const char* name, int fallback) {
      TField& f = t.FieldByName(F(name));
      return f.IsNull() ? fallback : f.AsInteger();
    };
    shop->Parking = intOr("Parking", -1);
    shop->CutChairs = intOr("CutChairs", -1);
    shop->ShampooChairs = intOr("ShampooChairs", -1);
    TField& normal = t.FieldByName(F("SalesWeightNormal"));
    // A null weight leaves the value that TShop::New gave; the same goes for the holiday weight.
    if (!normal.IsNull()) shop->SalesWeightNormal = normal.AsFloat();
    TField& holiday = t.FieldByName(F("SalesWeightHoliday"));
    if (!holiday.IsNull()) shop->SalesWeightHoliday = holiday.AsFloat();
    shop->SetSortIndex(SortIndexOrID(t.FieldByName(F("SortIndex")), shop->ID()));
    TField& credit = t.FieldByName(F("EnabledCredit"));
    // The two null defaults differ: a shop with neither column filled takes credit but not
    // prepaid.
    shop->EnabledCredit = credit.IsNull() ? true : credit.AsBoolean();
    TField& prepaid = t.FieldByName(F("EnabledPrepaid"));
    shop->EnabledPrepaid = prepaid.IsNull() ? false : prepaid.AsBoolean();
    shop->PrimaryVisitTypeID = t.FieldByName(F("PrimaryVisitTypeID")).AsInteger();
    // Overrides whatever AsInteger made of the null, so "no primary visit type" is -1 and cannot
    // be taken for an ID.
    if (t.FieldByName(F("PrimaryVisitTypeID")).IsNull()) shop->PrimaryVisitTypeID = -1;
    shop->SetEnabled(t.FieldByName(F("Status")).AsInteger() == 0);
    list->AddItem(shop.release(), false);
  }
  if (list == ShopList) {
    // Done after the loop because the lookup needs the filled list. A front desk PC works for the
    // shop in its settings, other PCs for the head shop; the result can be null.
    CurrentShop = IsFrontDeskPC() ? ShopList->FindByID(Environment->ShopID) : Company->HeadShop();
    if (CurrentShop) {
      CurrentShop->TechMenus = TechMenuList;
      CurrentShop->ItemMenus = ItemMenuList;
    }
  }
  // The results are ignored: a shop without a Shop_Ex row, or a folder without that table, keeps
  // its default holidays and hours.
  for (TShop* shop : *list) LoadShopExtra(shop);
  list->SortBySortIndex();
  return list->Count();
}

// Returns -1 when the table does not exist and 0 otherwise, whether or not the shop has a row in
// it.
int TDModuleMaster::LoadShopExtra(TShop* shop) {
  if (!TableShop_EX.Session()->TableExists(QStringLiteral("Shop_Ex.db"))) return -1;
  OpenTable(TableShop_EX, QStringLiteral("Shop_Ex.db"));
  TCloseGuard close(TableShop_EX);
  TTable& t = TableShop_EX;
  if (t.FindKey({shop->ID()})) {
    const QString rules = t.FieldByName(F("HolidayDefs")).AsString();
    if (!rules.isEmpty()) shop->Holidays()->SetRulesText(rules);
    for (int day = 1; day <= 7; ++day) {
      TShopOpenTerm* term = shop->OpenTerms()->GetByDayOfWeek(day);
      if (!term) continue;
      term->SetOpenTime(t.FieldByName(WeekdayField(day, "_Open")).AsDateTime());
      term->SetCloseTime(t.FieldByName(WeekdayField(day, "_Close")).AsDateTime());
    }
  }
  return 0;
}

// Returns the shop's ID, or -1 with the object's ID put back to what it was. The visit type rows
// are rebuilt from shop->VisitTypes(), so that list must be complete before the call or links are
// lost.
int TDModuleMaster::SaveShop(TShop* shop) {
  const int oldID = shop->ID();
  int result = -1;
  try {
    TDbTransaction transaction(TableShop.Session());
    OpenTable(TableShop, QStringLiteral("shop.db"));
    TCloseGuard close(TableShop);
    TTable& t = TableShop;
    if (shop->ID() > 0) {
      EditOrAppend(t, {shop->ID()});
    } else {
      // The new ID is set on the object before anything is written, since the visit type and
      // Shop_Ex rows below use it as their key too.
      shop->SetID(NextIDAfterLast(t, F("ShopID")));
      t.Append();
    }
    t.FieldByName(F("ShopID")).SetAsInteger(shop->ID());
    // Cleared first so that a shop without a company does not keep the company of an earlier save.
    t.FieldByName(F("CompanyID")).Clear();
    if (shop->Company) t.FieldByName(F("CompanyID")).SetAsInteger(shop->Company->ID());
    t.FieldByName(F("ShopName")).SetAsString(shop->GetCaption());
    t.FieldByName(F("ShopType")).SetAsInteger(shop->ShopType);
    const TAddress* a = shop->Address();
    WriteAddressFields(t, a);
    // The ID argument is evaluated even when the column is to be cleared, hence the test against
    // null before ID() is called.
    SetIDOrClear(t.FieldByName(F("LocationID")), shop->Location, shop->Location ? shop->Location->ID() : 0);
    t.FieldByName(F("FloorSpace")).SetAsFloat(shop->FloorSpace);
    t.FieldByName(F("Parking")).SetAsInteger(shop->Parking);
    t.FieldByName(F("CutChairs")).SetAsInteger(shop->CutChairs);
    t.FieldByName(F("ShampooChairs")).SetAsInteger(shop->ShampooChairs);
    t.FieldByName(F("SalesWeightNormal")).SetAsFloat(shop->SalesWeightNormal);
    t.FieldByName(F("SalesWeightHoliday")).SetAsFloat(shop->SalesWeightHoliday);
    t.FieldByName(F("SortIndex")).SetAsInteger(shop->SortIndex());
    t.FieldByName(F("EnabledCredit")).SetAsBoolean(shop->EnabledCredit);
    t.FieldByName(F("EnabledPrepaid")).SetAsBoolean(shop->EnabledPrepaid);
    TVisitType* primary = shop->GetPrimaryVisitType();
    SetIDOrClear(t.FieldByName(F("PrimaryVisitTypeID")), primary, primary ? primary->ID() : 0);
    t.FieldByName(F("Status")).SetAsInteger(shop->GetEnabled() ? 0 : 1);
    if (!TryPost(t)) {
      // This path returns instead of throwing, so the catch block does not run and the old ID must
      // be restored here.
      shop->SetID(oldID);
      return -1;
    }

    QueryDeleteShopVisitType.Close();
    QueryDeleteShopVisitType.ParamByName(F("SHOPID")).SetAsInteger(shop->ID());
    QueryDeleteShopVisitType.ExecSQL();
    OpenTable(TableShop_V, QStringLiteral("Shop_V.db"));
    TCloseGuard closeV(TableShop_V);
    for (TVisitType* visitType : *shop->VisitTypes()) {
      TableShop_V.Append();
      TableShop_V.FieldByName(F("ShopID")).SetAsInteger(shop->ID());
      TableShop_V.FieldByName(F("VisitTypeID")).SetAsInteger(visitType->ID());
      TableShop_V.Post();
    }
    // Extra data that cannot be written fails the whole save; a folder without Shop_Ex
    // keeps none.
    if (SaveShopExtra(shop) == -2) throw EDatabaseError(QStringLiteral("Shop_Ex.db に書き込めません"));
    transaction.Commit();
    result = shop->ID();
  } catch (const Exception&) {
    // Rolled back: the shop has no saved row of its new ID, so it keeps its old one.
    shop->SetID(oldID);
    result = -1;
  }
  return result;
}

// Returns 0 when saved, -1 when the table does not exist and -2 when the row cannot be posted.
// SaveShop accepts -1 and fails on -2, so the two must stay distinct.
int TDModuleMaster::SaveShopExtra(TShop* shop) {
  if (!TableShop_EX.Session()->TableExists(QStringLiteral("Shop_Ex.db"))) return -1;
  TDbTransaction transaction(TableShop_EX.Session());
  OpenTable(TableShop_EX, QStringLiteral("Shop_Ex.db"));
  TCloseGuard close(TableShop_EX);
  TTable& t = TableShop_EX;
  EditOrAppend(t, {shop->ID()});
  t.FieldByName(F("ShopID")).SetAsInteger(shop->ID());
  if (shop->Company) t.FieldByName(F("CompanyID")).SetAsInteger(shop->Company->ID());
  t.FieldByName(F("HolidayDefs")).SetAsString(shop->Holidays()->GetRulesText());
  for (int day = 1; day <= 7; ++day) {
    TShopOpenTerm* term = shop->OpenTerms()->GetByDayOfWeek(day);
    // Only the time of day is stored: a value of 45000.375 becomes 0.375, which is 9:00. A day
    // without a term is written as 0.
    t.FieldByName(WeekdayField(day, "_Open")).SetAsDateTime(term ? TimeOf(term->OpenTime) : 0);
    t.FieldByName(WeekdayField(day, "_Close")).SetAsDateTime(term ? TimeOf(term->CloseTime) : 0);
  }
  t.FieldByName(F("LastUpdate")).SetAsDateTime(Date());
  if (!TryPost(t)) return -2;
  transaction.Commit();
  return 0;
}

// A shop with no stored row changes nothing and still gives 0; -1 means the post failed.
int TDModuleMaster::SaveShopSortIndex(TShop* shop) {
  TDbTransaction transaction(TableShop.Session());
  OpenTable(TableShop, QStringLiteral("shop.db"));
  TCloseGuard close(TableShop);
  if (TableShop.FindKey({shop->ID()})) {
    TableShop.Edit();
    TableShop.FieldByName(F("SortIndex")).SetAsInteger(shop->SortIndex());
    if (!TryPost(TableShop)) return -1;
  }
  transaction.Commit();
  return 0;
}

// Returns false when the shop has no row or any step throws. Only stored rows go: the TShop object
// and the lists holding it are left to the caller.
bool TDModuleMaster::DeleteShop(TShop* shop) {
  try {
    TDbTransaction transaction(TableShop.Session());
    OpenTable(TableShop, QStringLiteral("shop.db"));
    TCloseGuard close(TableShop);
    if (!TableShop.FindKey({shop->ID()})) return false;
    TableShop.Delete();
    QueryDeleteShopVisitType.Close();
    QueryDeleteShopVisitType.ParamByName(F("SHOPID")).SetAsInteger(shop->ID());
    QueryDeleteShopVisitType.ExecSQL();
    DeleteShopExtra(shop);
    transaction.Commit();
    return true;
  } catch (const Exception&) {
    // Rolled back: the shop's rows are all still there.
    return false;
  }
}

// Having no table or no row is no obstacle: DeleteShop ignores the result, and only an exception
// stops it.
int TDModuleMaster::DeleteShopExtra(TShop* shop) {
  if (!TableShop_EX.Session()->TableExists(QStringLiteral("Shop_Ex.db"))) return -1;
  TDbTransaction transaction(TableShop_EX.Session());
  OpenTable(TableShop_EX, QStringLiteral("Shop_Ex.db"));
  TCloseGuard close(TableShop_EX);
  if (TableShop_EX.FindKey({shop->ID()})) TableShop_EX.Delete();
  transaction.Commit();
  return 0;
}
