#include "master/VesmarMasterDm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopDailyClasses.h"
#include "core/model/VesmarDiscounts.h"
#include "core/model/VesmarTechStaffs.h"
#include "core/model/VesmarValueItems.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "master/MasterDmSupport.h"

using namespace vesmar::master;

const char* const TDModuleMaster::WeekdayFieldPrefixes[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

namespace {

QString S(const char* text) { return QString::fromLatin1(text); }

TTable& NamedTable(TDModuleMaster& m, const char* name, const char* table) {
  TTable& t = m.AddComponent<TTable>(S(name));
  if (table) t.SetTableName(S(table));
  return t;
}

TQuery& NamedQuery(TDModuleMaster& m, const char* name, const char* sql) {
  TQuery& q = m.AddComponent<TQuery>(S(name));
  if (sql) q.SetSQLText(S(sql));
  return q;
}

// The staff the counter offers: the active members of the PC's shop (its home staff and
// those shown there), in staff order. The head office's shop holds every active member.
void FillShopStaffList() {
  ShopStaffList->Clear();
  if (!CurrentShop) return;
  const TStaffList* shopStaff = CurrentShop->ActiveStaffList();
  for (TStaff* staff : *ActiveStaffList)
    if (shopStaff->FindByID(staff->ID())) ShopStaffList->AddItem(staff, false);
}

}  // namespace

TDModuleMaster::TDModuleMaster()
    : TableShop(NamedTable(*this, "TableShop", "shop.db")),
      TableStaff(NamedTable(*this, "TableStaff", "staff.db")),
      TableRank(NamedTable(*this, "TableRank", "rank.db")),
      TableV_Type(NamedTable(*this, "TableV_Type", "v_type.db")),
      TableMenu_T(NamedTable(*this, "TableMenu_T", "menu_t.db")),
      TableMenu_I(NamedTable(*this, "TableMenu_I", "menu_i.db")),
      TableCate_T(NamedTable(*this, "TableCate_T", "Cate_T.db")),
      TableCate_I(NamedTable(*this, "TableCate_I", "Cate_I.db")),
      TableClaim(NamedTable(*this, "TableClaim", "Claim.db")),
      TableC_Type(NamedTable(*this, "TableC_Type", "c_type.db")),
      TableCate_LT(NamedTable(*this, "TableCate_LT", "Cate_LT.db")),
      TableCate_LI(NamedTable(*this, "TableCate_LI", "Cate_LI.db")),
      TableSupplier(NamedTable(*this, "TableSupplier", "Supplier.db")),
      TableLoadStaffVisitType(NamedTable(*this, "TableLoadStaffVisitType", "Staff_V.db")),
      TableWork(NamedTable(*this, "TableWork", "Work.db")),
      TableNumberedList(NamedTable(*this, "TableNumberedList", nullptr)),
      QueryDeleteStaffVisitType(NamedQuery(*this, "QueryDeleteStaffVisitType",
                                           "DELETE FROM \"Staff_V.db\" WHERE StaffID = :STAFFID")),
      TableStaff_V(NamedTable(*this, "TableStaff_V", "Staff_V.db")),
      TableD_Items(NamedTable(*this, "TableD_Items", "D_Items.DB")),
      TableGeneration(NamedTable(*this, "TableGeneration", "Generation.db")),
      QueryShop_V(NamedQuery(*this, "QueryShop_V", "SELECT * FROM \"Shop_V.db\"")),
      QueryMenu_TS(NamedQuery(*this, "QueryMenu_TS",
                              "SELECT T.TechID AS MenuID, S.* FROM \"Menu_T.db\" T "
                              "LEFT OUTER JOIN \"Menu_TS.db\" S ON (T.TechID = S.TechID) "
                              "WHERE (T.Status = 0) OR (T.Status IS NULL)")),
      QueryMenu_IS(NamedQuery(*this, "QueryMenu_IS",
                              "SELECT I.ItemID AS MenuID, S.* FROM \"Menu_I.db\" I "
                              "LEFT OUTER JOIN \"Menu_IS.db\" S ON (I.ItemID = S.ItemID) "
                              "WHERE (I.Status = 0) OR (I.Status IS NULL)")),
      QueryTool(NamedQuery(*this, "QueryTool", nullptr)),
      QueryDeleteShopVisitType(
          NamedQuery(*this, "QueryDeleteShopVisitType", "DELETE FROM \"Shop_V.db\" WHERE ShopID = :SHOPID")),
      TableShop_V(NamedTable(*this, "TableShop_V", "Shop_V.db")),
      TableMenu_TS(NamedTable(*this, "TableMenu_TS", "Menu_TS.db")),
      TableMenu_IS(NamedTable(*this, "TableMenu_IS", "Menu_IS.db")),
      TableWork_Gr(NamedTable(*this, "TableWork_Gr", "Work_Gr.db")),
      TableTD_Cate(NamedTable(*this, "TableTD_Cate", "TD_Cate.db")),
      TableMenu_Set(NamedTable(*this, "TableMenu_Set", "Menu_Set.db")),
      TableDiscount(NamedTable(*this, "TableDiscount", "Discount.db")),
      TableShop_EX(NamedTable(*this, "TableShop_EX", "Shop_Ex.db")),
      TableDistribute_Def(NamedTable(*this, "TableDistribute_Def", "Distribute_Def.db")),
      TableStaff_Shop(NamedTable(*this, "TableStaff_Shop", "Staff_Shop.db")),
      QueryGetID(NamedQuery(*this, "QueryGetID", nullptr)),
      TableStaff_Manager(NamedTable(*this, "TableStaff_Manager", "Staff_Manager.db")),
      TableStaff_Captain(NamedTable(*this, "TableStaff_Captain", "Staff_Captain.db")),
      TableTool(NamedTable(*this, "TableTool", nullptr)),
      TableMenuFilter(NamedTable(*this, "TableMenuFilter", nullptr)) {}

TDModuleMaster::~TDModuleMaster() = default;

void TDModuleMaster::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  FLoaded = false;
  LoadAllMasters();
}

bool TDModuleMaster::IsFrontDeskPC() const { return Environment && Environment->HasRole(akFront); }

void TDModuleMaster::LoadAllMasters() {
  if (FLoaded) return;
  // Each step relies on the lists of the earlier ones: shops refer to locations, staff to
  // shops, ranks and visit types, categories to visit types and large categories, menus
  // to categories and suppliers, claims and works to categories, set menus to menus.
  LoadLocationList();
  LoadShopList(nullptr);
  LoadVisitTypeList();
  LoadRankList();
  LoadStaffList();
  LoadTechLargeCategoryList();
  LoadItemLargeCategoryList();
  LoadSupplierList();
  LoadTechCategoryList();
  LoadItemCategoryList();
  LoadTechMenuList();
  LoadItemMenuList();
  LoadClaimList();
  LoadCustomerTypeList();
  LoadAreaList();
  LoadJobList();
  LoadWeatherList();
  LoadReasonList();
  LoadWorkList();
  LoadWorkGroupList();
  LoadDailyItemList();
  LoadGenerationList();
  LoadTechDetailLists();
  LoadTechDetailCategoryList();
  LoadStyleAndCodeLists();
  // Every visit type collects its categories and their disabled menus. An empty visit
  // type table has nothing to collect (the list's own link would raise on it).
  if (!VisitTypeList->IsEmpty()) VisitTypeList->LinkCategories(TechCategoryList, ItemCategoryList);
  TodayShopData()->SetShop(CurrentShop);
  WorkCategoryList->Build(TechCategoryList, WorkList);
  LoadSetMenuList();
  LoadDiscountList();
  LoadDistributionList();
  LoadCustomerRankList();
  LoadCustomerCategoryLists();
  LoadCompany();
  FillShopStaffList();
  FLoaded = true;
}

void TDModuleMaster::LoadCompany() {
  Company->SetID(Environment ? Environment->CompanyID : 0);
  Company->SetCaption(Environment ? Environment->CompanyName : QStringLiteral("(未設定)"));
  TShop* head = Company->HeadShop();
  head->SetCaption(Environment && !Environment->Office.Caption.isEmpty() ? Environment->Office.Caption
                                                                         : QStringLiteral("本社"));
  // The head office sees every staff member.
  head->StaffList()->AssignRefs(AllStaffList);
  head->ActiveStaffList()->AssignRefs(ActiveStaffList);
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral("SELECT COUNT(*) AS CNT FROM \"V_Type.db\""));
  QueryTool.Open();
  TCloseGuard close(QueryTool);
  Company->SingleVisitType = QueryTool.FieldByName(QStringLiteral("CNT")).AsInteger() == 1;
}

int TDModuleMaster::LoadNumberedList(TNumberedList* list, const QString& tableName, int shopID,
                                     bool enabledOnly, const QString& idFieldName) {
  list->Clear();
  OpenTable(TableNumberedList, tableName);
  TCloseGuard close(TableNumberedList);
  TField& id = TableNumberedList.FieldByName(idFieldName);
  TField& caption = TableNumberedList.FieldByName(QStringLiteral("Caption"));
  TField& status = TableNumberedList.FieldByName(QStringLiteral("Status"));
  TField* sortIndex = OptionalField(TableNumberedList, "SortIndex");
  TField* shop = OptionalField(TableNumberedList, "ShopID");
  for (TableNumberedList.First(); !TableNumberedList.Eof(); TableNumberedList.Next()) {
    if (enabledOnly && !(status.IsNull() || status.AsInteger() == 0)) continue;
    if (shopID > 0 && (!shop || shop->AsInteger() != shopID)) continue;
    auto record = TNumberedObject::NewWithID(id.AsInteger(), caption.AsString());
    record->SetEnabled(status.AsInteger() == 0);
    if (sortIndex) record->SetSortIndex(SortIndexOrID(*sortIndex, record->ID()));
    list->AddItem(record.release(), false);
  }
  list->SortBySortIndex();
  return list->Count();
}

void TDModuleMaster::LoadLocationList() {
  LoadNumberedList(LocationList, QStringLiteral("Location.db"), 0, false, QStringLiteral("LocationID"));
}

void TDModuleMaster::ClearMasterLists() {
  // References first, then the records they point at.
  ClearStaffRegistrations();
  CurrentShop = nullptr;
  if (Company) {
    Company->HeadShop()->StaffList()->Clear();
    Company->HeadShop()->ActiveStaffList()->Clear();
    Company->HeadShop()->VisitTypes()->Clear();
    Company->SingleVisitType = false;
  }
  TodayShopData()->SetShop(nullptr);
  ActiveStaffList->Clear();
  ShopStaffList->Clear();
  for (TShop* shop : *ShopList) {
    shop->StaffList()->Clear();
    shop->ActiveStaffList()->Clear();
    shop->VisitTypes()->Clear();
  }
  for (TStaff* staff : *AllStaffList) {
    staff->VisitTypes()->Clear();
    staff->WorkShops()->Clear();
    staff->ManagedShops()->Clear();
    staff->CaptainShops()->Clear();
  }
  AllStaffList->Clear();
  ShopList->Clear();
  RankList->Clear();
  WorkCategoryList->Clear();
  WorkCategoryList->DefaultCategory = nullptr;
  WorkGroupList->Clear();
  UngroupedWorkList->Clear();
  WorkList->Clear();
  TechDetailMaster->ClearCategories();  // they refer to retail categories
  for (TNumberedList* list : {HeadPlaceList, StyleList, RodList, WaitList, TechMemoList}) list->Clear();
  ClearCustomerMasterLists();
  WeatherList->Clear();
  DiscountList->Clear();  // the discounts refer to the categories
  ClearMenuMasterLists();  // menus, claims, categories, visit types, suppliers
  LocationList->Clear();
  ValueItems->Clear();
  AllValueItems->Clear();
  DistributionList->Clear();
  // Today's day record points at its shop and counts staff by visit type: it starts again
  // empty, for the masters of the next load.
  TodayShopData()->SetShop(nullptr);
  TodayShopData()->Reset();
}

TDModuleMaster* GetDModuleMaster() {
  // Made once; a load that fails leaves the module made with the lists loaded so far, and
  // the error goes to the caller. Nothing loads again during the run.
  static TDModuleMaster* instance = nullptr;
  if (!instance) {
    instance = new TDModuleMaster();
    RegisterDataModuleReset([] {
      delete instance;
      instance = nullptr;
      TDModuleMaster::ClearMasterLists();
    });
    instance->Init();
  }
  return instance;
}
