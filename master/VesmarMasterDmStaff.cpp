// Staff and ranks: staff.db with its link tables Staff_V (visit types), Staff_Shop (shops
// whose screens also show the member), Staff_Manager and Staff_Captain; rank.db.
#include "core/settings/VesmarEnvironments.h"
#include "platform/rtl/TextLiterals.h"
#include "master/MasterDmSupport.h"
#include "master/VesmarMasterDm.h"

#include <QSet>

#include <algorithm>
#include <utility>

using namespace vesmar::master;

namespace {


// StaffID is a 16-bit column in staff.db and in every table that refers to a member.
constexpr int kLargestStaffID = 32767;

}  // namespace

// Loads ranks and staff into the shared lists and writes single staff members back. LoadStaffList
// creates the members from their own table first, then runs four link loaders that find them by ID
// and attach visit types and shops. Ranks, shops and visit types must therefore be loaded before
// staff. SaveStaff wraps SaveStaffRows, which picks an ID if needed, writes the row and replaces
// the link rows under one outer transaction. On failure SaveStaff gives the object its old ID
// back.
int TDModuleMaster::LoadRankList() {
  RankList->Clear();
  OpenTable(TableRank, QStringLiteral("rank.db"));
  TCloseGuard close(TableRank);
  TTable& t = TableRank;
  for (t.First(); !t.Eof(); t.Next()) {
    auto rank = TNumberedObject::NewWithID(t.FieldByName(F("RankID")).AsInteger(),
                                           t.FieldByName(F("Caption")).AsString());
    rank->Tag = t.FieldByName(F("Category")).AsInteger();
    rank->SetSortIndex(SortIndexOrID(t.FieldByName(F("SortIndex")), rank->ID()));
    RankList->AddItem(rank.release(), false);
  }
  RankList->SortBySortIndex();
  return RankList->Count();
}

// Rebuilds both staff lists and returns the count of all members, disabled ones included. Shops
// get their active staff as a side effect, through SetShop and LoadStaffDisplayShops, so this
// belongs after LoadShopList.
int TDModuleMaster::LoadStaffList() {
  AllStaffList->Clear();
  ActiveStaffList->Clear();
  {
    OpenTable(TableStaff, QStringLiteral("staff.db"));
    TCloseGuard close(TableStaff);
    TTable& t = TableStaff;
    for (t.First(); !t.Eof(); t.Next()) {
      auto staff = TStaff::New();
      staff->SetID(t.FieldByName(F("StaffID")).AsInteger());
      staff->FamilyName = t.FieldByName(F("FamilyName")).AsString();
      staff->FirstName = t.FieldByName(F("FirstName")).AsString();
      staff->KanaFamilyName = t.FieldByName(F("KanaFamilyName")).AsString();
      staff->KanaFirstName = t.FieldByName(F("KanaFirstName")).AsString();
      staff->Sexuality = static_cast<uint8_t>(t.FieldByName(F("Sexuality")).AsInteger());
      // Before the shop: a disabled member must not join its shop's active staff.
      staff->Active = t.FieldByName(F("Status")).AsInteger() == 0;
      TAddress* a = staff->Address();
      ReadAddressFields(t, a);
      a->Email1 = t.FieldByName(F("Email1")).AsString();
      a->Email2 = t.FieldByName(F("Email2")).AsString();
      TField& rank = t.FieldByName(F("Rank"));
      // A null column gives a member without a rank; otherwise RankList must already hold the
      // rank.
      staff->Rank = rank.IsNull() ? nullptr : RankList->FindByID(rank.AsInteger());
      TField& shop = t.FieldByName(F("ShopID"));
      staff->SetShop(shop.IsNull() ? nullptr : ShopList->FindByID(shop.AsInteger()));
      staff->Memo = t.FieldByName(F("Memo")).AsString();
      staff->BloodType = static_cast<uint8_t>(t.FieldByName(F("BloodType")).AsInteger());
      staff->Birthday = t.FieldByName(F("Birthday")).AsDateTime();
      staff->EnteredDate = t.FieldByName(F("EnteredDate")).AsDateTime();
      staff->EmploymentType = static_cast<uint8_t>(t.FieldByName(F("EmploymentType")).AsInteger());
      staff->IsEverywhere = t.FieldByName(F("IsEverywhere")).AsBoolean();
      staff->SetSortIndex(SortIndexOrID(t.FieldByName(F("SortIndex")), staff->ID()));
      TField& primary = t.FieldByName(F("PrimaryVisitTypeID"));
      // Null is not final here: LoadStaffVisitTypes fills the gap with the first visit type it
      // links to the member.
      staff->PrimaryVisitType = primary.IsNull() ? nullptr : ShopVisitTypeList->FindByID(primary.AsInteger());
      staff->MyNumber = t.FieldByName(F("MyNumber")).AsString();
      // The raw pointer is taken out because the member is still needed after the first list has
      // received it.
      TStaff* added = staff.release();
      AllStaffList->AddItem(added, false);
      // Both lists hold the same object, so a change made through one is seen through the other.
      if (added->Active) ActiveStaffList->AddItem(added, false);
    }
  }
  // The link loaders look members up in AllStaffList, so they can run only once every row has been
  // read.
  LoadStaffVisitTypes();
  LoadStaffDisplayShops();
  LoadStaffManagementShops();
  LoadStaffCaptainedShops();
  // Only the active list is sorted; AllStaffList keeps the order in which the table was read.
  ActiveStaffList->Sort();
  return AllStaffList->Count();
}

void TDModuleMaster::LoadStaffVisitTypes() {
  OpenTable(TableLoadStaffVisitType, QStringLiteral("Staff_V.db"));
  TCloseGuard close(TableLoadStaffVisitType);
  TTable& t = TableLoadStaffVisitType;
  for (t.First(); !t.Eof(); t.Next()) {
    TStaff* staff = AllStaffList->FindByID(t.FieldByName(F("StaffID")).AsInteger());
    TVisitType* visitType = VisitTypeList->FindByID(t.FieldByName(F("VisitTypeID")).AsInteger());
    // A row that points to a member or visit type not in the loaded lists is passed over.
    if (!staff || !visitType) continue;
    staff->VisitTypes()->Add(visitType);
    if (!staff->PrimaryVisitType) staff->PrimaryVisitType = visitType;
  }
}

// Shared by the three shop link tables: shops names the TStaff list to fill, and addActive also
// enters the member in the shop's active staff. Reading the rows into a set first means one pass
// over the table, however many members there are; 40 members and 5 shops then take 200 set
// lookups. Links to unknown members or shops drop out, since only loaded objects are walked.
void TDModuleMaster::LoadStaffLinkShops(const QString& tableName, TTable& t,
                                        TShopList* (TStaff::*shops)() const, bool addActive) {
  // The link rows once, then the members in list order and the shops in ShopList order.
  QSet<std::pair<int, int>> links;
  {
    OpenTable(t, tableName);
    TCloseGuard close(t);
    // The field references are fetched once and give the values of whichever row the cursor is on.
    TField& staffID = t.FieldByName(F("StaffID"));
    TField& shopID = t.FieldByName(F("ShopID"));
    for (t.First(); !t.Eof(); t.Next()) links.insert({staffID.AsInteger(), shopID.AsInteger()});
  }
  for (TStaff* staff : *AllStaffList) {
    TShopList* list = (staff->*shops)();
    // Cleared for every member, so one without links ends with an empty list instead of an earlier
    // load's shops.
    list->Clear();
    for (TShop* shop : *ShopList) {
      if (!links.contains({staff->ID(), shop->ID()})) continue;
      list->AddItem(shop, false);
      // Disabled members still get the shop in their own list but stay out of the shop's active
      // staff, as in LoadStaffList.
      if (addActive && staff->Active) shop->ActiveStaffList()->Add(staff);
    }
  }
}

void TDModuleMaster::LoadStaffDisplayShops() {
  LoadStaffLinkShops(QStringLiteral("Staff_Shop.db"), TableStaff_Shop, &TStaff::WorkShops, true);
}

void TDModuleMaster::LoadStaffManagementShops() {
  LoadStaffLinkShops(QStringLiteral("Staff_Manager.db"), TableStaff_Manager, &TStaff::ManagedShops, false);
}

void TDModuleMaster::LoadStaffCaptainedShops() {
  LoadStaffLinkShops(QStringLiteral("Staff_Captain.db"), TableStaff_Captain, &TStaff::CaptainShops, false);
}

// Proposes one more than the largest ID in the configured range. With a range of 100 to 199 and
// 150 as the largest ID in use, it gives 151; with none in use it gives 100. Gaps below the
// largest are not filled. Nothing is reserved, so the caller must hold the write transaction until
// the row is posted.
int TDModuleMaster::GetNewStaffID() {
  const int minID = Environment ? Environment->StaffAdmin.MinStaffID : 0;
  const int maxID = Environment ? Environment->StaffAdmin.MaxStaffID : 60000;
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral(
      "SELECT MAX(StaffID) AS MAXID FROM \"Staff.db\" WHERE StaffID BETWEEN :MINSTAFFID AND :MAXSTAFFID"));
  QueryTool.ParamByName(F("MINSTAFFID")).SetAsInteger(minID);
  QueryTool.ParamByName(F("MAXSTAFFID")).SetAsInteger(maxID);
  QueryTool.Open();
  TCloseGuard close(QueryTool);
  TField& largest = QueryTool.FieldByName(F("MAXID"));
  // MAX over no matching rows still returns one row, holding null, so the null test is what
  // detects an unused range.
  if (QueryTool.IsEmpty() || largest.IsNull()) return minID;
  const int next = largest.AsInteger() + 1;
  // An ID the staff tables cannot hold is no ID at all.
  return next > kLargestStaffID ? -1 : next;
}

// Replaces all of the member's rows in one link table with the given shops. Returns the number of
// rows written, or -1 when the old ones cannot be deleted; other errors are thrown. An empty list
// gives 0, which is a success. It commits nothing itself, so the caller must provide the
// transaction.
int TDModuleMaster::SaveStaffLinks(TStaff* staff, const QString& tableName, TTable& table,
                                   const TShopList* shops) {
  try {
    QueryTool.Close();
    // A table name cannot be bound as a query parameter, so it is put into the text; the callers
    // pass fixed names.
    QueryTool.SetSQLText(
        QStringLiteral("DELETE FROM \"%1\" WHERE StaffID = %2").arg(tableName).arg(staff->ID()));
    QueryTool.ExecSQL();
  } catch (const Exception&) {
    return -1;
  }
  OpenTable(table, tableName);
  TCloseGuard close(table);
  int written = 0;
  for (TShop* shop : *shops) {
    table.Append();
    table.FieldByName(F("StaffID")).SetAsInteger(staff->ID());
    table.FieldByName(F("ShopID")).SetAsInteger(shop->ID());
    try {
      table.Post();
      // Reached only when Post succeeds: a list of shops 1, 2, 1 gives 2, provided the table's key
      // rejects the repeated pair.
      ++written;
    } catch (const EDatabaseError& e) {
      // The same shop twice in the list: the link is there already.
      table.Cancel();
      if (e.Kind() != TDbErrorKind::KeyViolation) throw;
    }
  }
  return written;
}

// Like its two siblings, commits for 0 or more rows and otherwise leaves without a commit.
// SaveStaffRows calls all three inside its own transaction.
int TDModuleMaster::SaveStaffDisplayShops(TStaff* staff) {
  TDbTransaction transaction(TableStaff_Shop.Session());
  const int n = SaveStaffLinks(staff, QStringLiteral("Staff_Shop.db"), TableStaff_Shop, staff->WorkShops());
  if (n >= 0) transaction.Commit();
  return n;
}

int TDModuleMaster::SaveStaffManagementShops(TStaff* staff) {
  TDbTransaction transaction(TableStaff_Manager.Session());
  const int n =
      SaveStaffLinks(staff, QStringLiteral("Staff_Manager.db"), TableStaff_Manager, staff->ManagedShops());
  if (n >= 0) transaction.Commit();
  return n;
}

int TDModuleMaster::SaveStaffCaptainedShops(TStaff* staff) {
  TDbTransaction transaction(TableStaff_Captain.Session());
  const int n =
      SaveStaffLinks(staff, QStringLiteral("Staff_Captain.db"), TableStaff_Captain, staff->CaptainShops());
  if (n >= 0) transaction.Commit();
  return n;
}

// Turns every failure into -1, so callers need not catch database exceptions. The ID is remembered
// here because SaveStaffRows changes it on the object before it knows whether the save will
// succeed.
int TDModuleMaster::SaveStaff(TStaff* staff, bool isNew) {
  const int oldID = staff->ID();
  int result = -1;
  try {
    result = SaveStaffRows(staff, isNew);
  } catch (const Exception&) {
    result = -1;
  }
  if (result < 0) staff->SetID(oldID);  // rolled back: no row holds the new ID
  return result;
}

// Reports failure in two ways, by returning -1 or by throwing; either way the outer commit is not
// reached. SaveStaff handles both, so call this through it.
int TDModuleMaster::SaveStaffRows(TStaff* staff, bool isNew) {
  // BEGIN IMMEDIATE: from here no other PC writes until the commit, so the ID taken
  // below is still free when the row is posted.
  TDbTransaction transaction(TableStaff.Session());
  if (isNew) {
    const int proposed = GetNewStaffID();
    if (proposed < 0) return -1;  // no ID left in the range
    // A new member always takes the proposed ID, whatever ID the object held before.
    staff->SetID(proposed);
  }
  OpenTable(TableStaff, QStringLiteral("staff.db"));
  TCloseGuard close(TableStaff);
  TTable& t = TableStaff;
  // A new member with proposed ID 151 is appended if 151 is free, and a stored member 151 goes
  // through EditOrAppend. An ID of 0 or less goes to the last branch; that includes a new member
  // when the range starts at 0 and is unused, since GetNewStaffID then returns 0.
  if (staff->ID() > 0) {
    if (isNew) {
      if (t.FindKey({staff->ID()})) return -1;  // taken outside the configured range
      t.Append();
    } else {
      EditOrAppend(t, {staff->ID()});
    }
  } else {
    staff->SetID(NextIDAfterLast(t, F("StaffID")));
    t.Append();
  }
  t.FieldByName(F("StaffID")).SetAsInteger(staff->ID());
  // Both columns are cleared first so that a member moved out of a shop does not keep the old
  // values. The company comes from the shop, so without a shop both stay null.
  t.FieldByName(F("CompanyID")).Clear();
  t.FieldByName(F("ShopID")).Clear();
  if (TShop* shop = staff->Shop()) {
    t.FieldByName(F("ShopID")).SetAsInteger(shop->ID());
    if (shop->Company) t.FieldByName(F("CompanyID")).SetAsInteger(shop->Company->ID());
  }
  t.FieldByName(F("Status")).SetAsInteger(staff->Active ? 0 : 1);
  t.FieldByName(F("FamilyName")).SetAsString(staff->FamilyName);
  t.FieldByName(F("FirstName")).SetAsString(staff->FirstName);
  t.FieldByName(F("KanaFamilyName")).SetAsString(staff->KanaFamilyName);
  t.FieldByName(F("KanaFirstName")).SetAsString(staff->KanaFirstName);
  t.FieldByName(F("Sexuality")).SetAsInteger(staff->Sexuality);
  SetIDOrClear(t.FieldByName(F("Rank")), staff->Rank, staff->Rank ? staff->Rank->ID() : 0);
  const TAddress* a = staff->Address();
  WriteAddressFields(t, a);
  t.FieldByName(F("Birthday")).SetAsDateTime(staff->Birthday);
  t.FieldByName(F("BloodType")).SetAsInteger(staff->BloodType);
  t.FieldByName(F("EnteredDate")).SetAsDateTime(staff->EnteredDate);
  t.FieldByName(F("EmploymentType")).SetAsInteger(staff->EmploymentType);
  t.FieldByName(F("Memo")).SetAsString(staff->Memo);
  t.FieldByName(F("IsEverywhere")).SetAsBoolean(staff->IsEverywhere);
  t.FieldByName(F("SortIndex")).SetAsInteger(staff->SortIndex());
  t.FieldByName(F("Email1")).SetAsString(a->Email1);
  t.FieldByName(F("Email2")).SetAsString(a->Email2);
  SetIDOrClear(t.FieldByName(F("PrimaryVisitTypeID")), staff->PrimaryVisitType,
               staff->PrimaryVisitType ? staff->PrimaryVisitType->ID() : 0);
  t.FieldByName(F("MyNumber")).SetAsString(staff->MyNumber);
  // The row must be accepted before any link rows are touched; SaveStaff then restores the ID on
  // -1.
  if (!TryPost(t)) return -1;

  // The old links are deleted and the current list written in full, so an empty list removes all
  // of the member's visit types.
  QueryDeleteStaffVisitType.Close();
  QueryDeleteStaffVisitType.ParamByName(F("STAFFID")).SetAsInteger(staff->ID());
  QueryDeleteStaffVisitType.ExecSQL();
  {
    OpenTable(TableStaff_V, QStringLiteral("Staff_V.db"));
    TCloseGuard closeV(TableStaff_V);
    for (TVisitType* visitType : *staff->VisitTypes()) {
      TableStaff_V.Append();
      TableStaff_V.FieldByName(F("StaffID")).SetAsInteger(staff->ID());
      TableStaff_V.FieldByName(F("VisitTypeID")).SetAsInteger(visitType->ID());
      TableStaff_V.Post();
    }
  }
  // The calls stop at the first negative result, and the throw then abandons the staff row and the
  // visit types along with the shops.
  if (SaveStaffDisplayShops(staff) < 0 || SaveStaffManagementShops(staff) < 0 ||
      SaveStaffCaptainedShops(staff) < 0)
    throw EDatabaseError(QStringLiteral("スタッフの店舗を保存できません"));
  transaction.Commit();
  return staff->ID();
}

// Writes the sort position alone, leaving other unsaved edits of the object out of the table. A
// member with no stored row gives 0 as well; -1 means the post failed.
int TDModuleMaster::SaveStaffSortIndex(TStaff* staff) {
  TDbTransaction transaction(TableStaff.Session());
  OpenTable(TableStaff, QStringLiteral("staff.db"));
  TCloseGuard close(TableStaff);
  if (TableStaff.FindKey({staff->ID()})) {
    TableStaff.Edit();
    TableStaff.FieldByName(F("SortIndex")).SetAsInteger(staff->SortIndex());
    if (!TryPost(TableStaff)) return -1;
  }
  transaction.Commit();
  return 0;
}
