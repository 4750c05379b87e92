#pragma once
// The master data module: loads every master table once into the global master lists of
// core/model (shops, staff and ranks, visit types, categories, menus and retail items with
// their per-shop settings, claim kinds, suppliers ...) and saves single records for the
// administration pages, which edit the records of those lists in place.
//
// Load. GetDModuleMaster() makes the one module on its first call and loads every list in
// a fixed order (LoadAllMasters), each step relying on the lists of the earlier ones. The
// lists are never loaded again during the run: another PC's master changes are seen at the
// next start. A loader does not catch errors: a missing table or field ends the load at
// that step, the error goes to the caller, and the module stays made with the lists loaded
// so far (its loaded flag clear; nothing loads again). Missing tables that a loader
// tolerates: Shop_V, Shop_Ex, Menu_TS, Menu_IS.
//
// Record rules shared by every loader and saver:
//   - Status 0 is an enabled record, any other value a disabled one; savers write 0 or 1.
//   - A SortIndex of 0 or less (or null) gives the record its own ID as sort index; lists
//     are sorted by sort index with ties broken by ID.
//   - A saver finds the row by the record's key, edits it or appends one, and reports the
//     failure of its final post by its result (-1, -2 or false); nothing is shown.
//
// Transactions and new IDs. Every save runs in one transaction of the data folder's
// database (TDbTransaction: BEGIN IMMEDIATE, so the write lock is held from the start).
// Whatever fails inside it rolls the whole save back and reaches the caller as the failure
// result: a shop or staff save never leaves half its tables written, and a failed save
// never reports the ID of a row that was rolled back (the record gets its old ID back).
// A new record's ID (the table's last ID + 1) is taken inside that transaction, so two
// PCs saving new records at the same moment get different IDs. GetNewStaffID is only a
// proposal for the staff editor; SaveStaff(staff, true) takes the ID again inside its
// transaction, so a proposal that another PC used in the meantime never overwrites that
// PC's member.
//
// The data folder of the module is the one of TDModuleCustom (the settings' DatabaseDir).

#include "core/model/MenuClasses.h"
#include "core/model/NumberedObjects.h"
#include "core/model/ShopClasses.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

#include <QString>

class TDModuleMaster : public TDModuleCustom {
 public:
  TDModuleMaster();
  ~TDModuleMaster() override;

  // The inherited creation (data folder), the loaded flag cleared, then LoadAllMasters.
  void DataModuleCreate() override;
  // Every master list in the start-up order; nothing when already loaded.
  void LoadAllMasters();
  bool Loaded() const { return FLoaded; }
  // The company from the settings, its head-office shop, SingleVisitType.
  void LoadCompany();

  // ---- shops (shop.db, Shop_Ex.db, Shop_V.db) ----
  // Loads all shops into the list (nil: ShopList), chooses CurrentShop, loads each shop's
  // Shop_Ex row; gives the count.
  int LoadShopList(TShopList* list = nullptr);
  // 0 when Shop_Ex exists (with or without the shop's row), -1 when it does not.
  int LoadShopExtra(TShop* shop);
  // The shop's ID once saved with its visit types and extra data, -1 otherwise.
  int SaveShop(TShop* shop);
  // 0 saved, -2 the post failed, -1 Shop_Ex does not exist.
  int SaveShopExtra(TShop* shop);
  // 0 when written or when the shop has no row, -1 when the post failed.
  int SaveShopSortIndex(TShop* shop);
  // True when the shop's rows of shop.db, Shop_V and Shop_Ex were deleted together.
  bool DeleteShop(TShop* shop);
  // 0 done (row deleted or absent), -1 Shop_Ex does not exist.
  int DeleteShopExtra(TShop* shop);

  // ---- visit types, categories, claim kinds ----
  void LoadVisitTypeList();
  int LoadTechLargeCategoryList();
  int LoadItemLargeCategoryList();
  int LoadTechCategoryList();
  int LoadItemCategoryList();
  int LoadClaimList();
  int SaveVisitType(TVisitType* visitType);
  // The generic saver: a negative ID gets the last ID + 1; writes the ID field, Caption,
  // Status and SortIndex (when the table has it). The ID, or -1.
  int SaveNumberedRecord(TNumberedObject* record, TTable& table, const QString& idFieldName);
  int SaveTechLargeCategory(TVesmarLargeCategory* category);
  int SaveItemLargeCategory(TVesmarLargeCategory* category);
  int SaveCategory(TVesmarCategory* category, bool isRetail);

  // ---- staff and ranks ----
  int LoadRankList();
  int LoadStaffList();
  void LoadStaffVisitTypes();
  void LoadStaffDisplayShops();
  void LoadStaffManagementShops();
  void LoadStaffCaptainedShops();
  // The largest StaffID within [StaffAdmin] MinStaffID..MaxStaffID, plus one; MinStaffID
  // when there is none. -1 when the range is used up (StaffID is a 16-bit column, so the
  // upper bound is at most 32767).
  int GetNewStaffID();
  // The member's ID once saved with its link rows, -1 otherwise. With isNew the ID is
  // taken inside the save's transaction (GetNewStaffID, or the last StaffID + 1), whatever
  // ID the record was given, so two PCs adding members at once never share an ID.
  int SaveStaff(TStaff* staff, bool isNew = false);
  // Number of link rows written, -1 when the old rows could not be deleted.
  int SaveStaffDisplayShops(TStaff* staff);
  int SaveStaffManagementShops(TStaff* staff);
  int SaveStaffCaptainedShops(TStaff* staff);
  int SaveStaffSortIndex(TStaff* staff);

  // ---- technique menus and retail items ----
  int LoadTechMenuList();
  int LoadItemMenuList();
  // Overlay the shop's own Menu_TS / Menu_IS settings on the global lists.
  void ApplyShopTechMenus(TShop* shop);
  void ApplyShopItemMenus(TShop* shop);
  // Fills the list (cleared first) with the retail items as the shop sees them. The caller
  // owns the list, which should own its records: the shop's view is made of new records
  // (copies of the master items where the shop uses every item).
  void LoadShopItemMenus(TShop* shop, TVesmarMenuList* list);

  // ---- suppliers ----
  int LoadSupplierList();
  int SaveSupplier(TSupplier* supplier);

  // ---- simple code lists ----
  // The generic loader: rows in key order, skipping disabled rows with enabledOnly and,
  // for a shop ID above 0, rows of other shops (all rows when the table has no ShopID).
  int LoadNumberedList(TNumberedList* list, const QString& tableName, int shopID, bool enabledOnly,
                       const QString& idFieldName);
  void LoadLocationList();

  // Load steps whose loaders are not built yet (the start-up order calls them; each is
  // empty until its loader exists).
  void LoadCustomerTypeList();
  void LoadAreaList();
  void LoadJobList();
  void LoadWeatherList();
  void LoadReasonList();
  void LoadWorkList();
  void LoadWorkGroupList();
  void LoadDailyItemList();
  void LoadGenerationList();
  void LoadTechDetailLists();
  void LoadTechDetailCategoryList();
  void LoadStyleAndCodeLists();  // Style_H, Style_C, Style_P, DMType, Costkind
  void LoadSetMenuList();
  void LoadDiscountList();
  void LoadDistributionList();
  void LoadCustomerRankList();
  void LoadCustomerCategoryLists();  // Generation_ABC, Regular_Tech, SalesRange, Cate_Count, Cate_Sales

  // Empties every global list the module fills, references before owners (the module's
  // reset in tests; a second load starts from empty lists).
  static void ClearMasterLists();

  // ---- components, in declaration order ----
  TTable& TableShop;
  TTable& TableStaff;
  TTable& TableRank;
  TTable& TableV_Type;
  TTable& TableMenu_T;
  TTable& TableMenu_I;
  TTable& TableCate_T;
  TTable& TableCate_I;
  TTable& TableClaim;
  TTable& TableCate_LT;
  TTable& TableCate_LI;
  TTable& TableSupplier;
  TTable& TableLoadStaffVisitType;
  TTable& TableNumberedList;
  TQuery& QueryDeleteStaffVisitType;
  TTable& TableStaff_V;
  TQuery& QueryShop_V;
  TQuery& QueryMenu_TS;
  TQuery& QueryMenu_IS;
  TQuery& QueryTool;
  TQuery& QueryDeleteShopVisitType;
  TTable& TableShop_V;
  TTable& TableMenu_TS;
  TTable& TableMenu_IS;
  TTable& TableShop_EX;
  TTable& TableStaff_Shop;
  TQuery& QueryGetID;
  TTable& TableStaff_Manager;
  TTable& TableStaff_Captain;

  // "SUN" ... "SAT": the prefixes of the weekday time fields of Shop_Ex.
  static const char* const WeekdayFieldPrefixes[7];

 private:
  bool IsFrontDeskPC() const;
  int SaveStaffLinks(TStaff* staff, const QString& tableName, TTable& table, const TShopList* shops);
  int SaveLargeCategory(TVesmarLargeCategory* category, TTable& table);
  void LoadStaffLinkShops(const QString& tableName, TTable& table, TShopList* (TStaff::*shops)() const,
                          bool addActive);
  int SaveStaffRows(TStaff* staff, bool isNew);

  bool FLoaded = false;
};

// The one master data module, made (and loaded) on the first call.
TDModuleMaster* GetDModuleMaster();
