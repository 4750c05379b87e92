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
// tolerates: Shop_V, Shop_Ex, Menu_TS, Menu_IS, Work_Gr, Generation.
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
#include "core/model/WorkClasses.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

#include <QString>

#include <memory>

class TVesmarDiscount;
class TVesmarValueItem;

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

  // ---- technique menus and retail items: saving and new IDs ----
  // With [TechMenu] MaxTechID ([ItemMenu] MaxItemID) of 1 or more the largest ID below
  // it plus one, else the last ID plus one. A proposal for the editor: the caller sets it
  // on the new record before saving.
  int GetNewTechID();
  int GetNewItemID();
  // The largest value of the ID field below the limit, plus one; 1 when there is none.
  int GetNextIDBelow(const QString& tableName, const QString& idFieldName, int limit);
  // The first field of the table's last row in key order, plus one; 1 for an empty table.
  int GetNextIDOfTable(TTable& table);
  // The master row with the master-administration role, the current shop's row with the
  // front-desk role; both in one transaction. True when all it had to write was written.
  // With isNew (a menu the editor adds) the ID is taken again inside the transaction, so a
  // proposal that another PC used meanwhile never overwrites that PC's menu; a failed save
  // gives the record its old ID back.
  bool SaveTechMenu(TVesmarMenuItem* menu, bool isNew = false);
  // False (nothing written) without Menu_TS or a current shop.
  bool SaveShopTechMenu(TVesmarMenuItem* menu);
  // The master row only, whatever the roles; isNew as for SaveTechMenu.
  bool SaveItemMenu(TVesmarMenuItem* item, bool isNew = false);
  // False (nothing written) without Menu_IS or a current shop.
  bool SaveShopItemMenu(TVesmarMenuItem* item);

  // ---- simple code lists ----
  // The generic loader: rows in key order, skipping disabled rows with enabledOnly and,
  // for a shop ID above 0, rows of other shops (all rows when the table has no ShopID).
  int LoadNumberedList(TNumberedList* list, const QString& tableName, int shopID, bool enabledOnly,
                       const QString& idFieldName);
  // The generic saver of the simple-list pages: a negative ID gets the last ID + 1; writes
  // the ID field, Caption, and Status and SortIndex where the table has them. The ID, or -1
  // (the record keeps its old ID).
  int SaveNumberedListItem(TNumberedObject* record, const QString& tableName, const QString& idFieldName);
  // A new record (ID, caption, enabled) of the kind's table (SimpleListTables); nil when
  // the kind has no table or the ID no row.
  std::unique_ptr<TNumberedObject> GetSimpleListItem(int kind, int id);
  void LoadLocationList();
  int LoadCustomerTypeList();
  int LoadAreaList();
  int LoadJobList();
  int LoadWeatherList();
  int LoadReasonList();
  int LoadCustomerRankList();
  void LoadTechDetailLists();        // HeadPlace, TD_Style, TD_Rod, TD_Wait, TD_Memo: all shops
  void LoadStyleAndCodeLists();      // Style_H, Style_C, Style_P, DMType, Costkind
  void LoadCustomerCategoryLists();  // Generation_ABC, Regular_Tech, SalesRange, Cate_Count, Cate_Sales
  // The built-in band first, then the enabled rows of Generation.db (when it exists).
  int LoadGenerationList();
  // The enabled visit cycles into the list (cleared first, should own its records).
  int LoadCycleList(TNumberedList* list);
  void LoadTechDetailCategoryList();

  // ---- work items and work groups ----
  int LoadWorkList();
  int LoadWorkGroupList();
  // A work with ID 0 or less gets the last ID + 1, also as its sort index.
  bool SaveWork(TVesmarWork* work);
  // The group's rows rewritten in one transaction; false without Work_Gr.db or on failure.
  bool SaveWorkGroup(TVesmarWorkGroup* group);
  bool DeleteWorkGroup(TVesmarWorkGroup* group);

  // ---- set menus, discounts, staff-share rates ----
  int LoadSetMenuList();
  // The set's ID once its rows are rewritten (a new set gets the last ID + 1), -1 when
  // the save failed (nothing changed, the set keeps its old ID).
  int SaveSetMenu(TVesmarSetMenu* setMenu);

  // Every discount of every shop, in key order, all statuses, each with its ShopID; gives
  // the count.
  int LoadDiscountList();
  // The discount's ID once its row is written, -1 otherwise (nothing written; a new
  // discount keeps its old ID). A stored discount is written under its own shop, so
  // editing another shop's discount never touches the current shop's rows; a new one
  // (ShopID 0 or less) goes to the current shop with that shop's last DiscountID + 1, and
  // without a current shop nothing is written.
  int SaveDiscount(TVesmarDiscount* discount);
  // DistributionList for [StaffDistribution] MaxStaffCount staff counts, each position's
  // rate from its Distribute_Def.db row (0 without one).
  void LoadDistributionList();
  // Distribute_Def.db emptied and rewritten from DistributionList, one row per staff count
  // and position, in one transaction: false (the stored rows unchanged) when any row fails.
  bool SaveDistributions();

  // ---- staff daily report items ----
  // Every D_Items.DB row into AllValueItems (emptied first), the enabled ones also into
  // ValueItems, which is sorted by sort index; gives the count of the enabled items.
  int LoadDailyItemList();
  // The item's ID once its row is written (ID 0 or less: the last ItemID + 1), -1 otherwise
  // (the item keeps its old ID). Writes ItemID, Status, Caption and DataType; the sort
  // index is not written.
  int SaveDailyItem(TVesmarValueItem* item);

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
  TTable& TableC_Type;
  TTable& TableCate_LT;
  TTable& TableCate_LI;
  TTable& TableSupplier;
  TTable& TableLoadStaffVisitType;
  TTable& TableWork;
  TTable& TableNumberedList;
  TQuery& QueryDeleteStaffVisitType;
  TTable& TableStaff_V;
  TTable& TableD_Items;
  TTable& TableGeneration;
  TQuery& QueryShop_V;
  TQuery& QueryMenu_TS;
  TQuery& QueryMenu_IS;
  TQuery& QueryTool;
  TQuery& QueryDeleteShopVisitType;
  TTable& TableShop_V;
  TTable& TableMenu_TS;
  TTable& TableMenu_IS;
  TTable& TableWork_Gr;
  TTable& TableTD_Cate;
  TTable& TableMenu_Set;
  TTable& TableDiscount;
  TTable& TableShop_EX;
  TTable& TableDistribute_Def;
  TTable& TableStaff_Shop;
  TQuery& QueryGetID;
  TTable& TableStaff_Manager;
  TTable& TableStaff_Captain;
  TTable& TableTool;
  // Not used by the module's own code: the menu list per shop and the menu list print set
  // it to a shop table (Menu_TS.db) and look the shops' rows up by key.
  TTable& TableMenuFilter;

  // "SUN" ... "SAT": the prefixes of the weekday time fields of Shop_Ex.
  static const char* const WeekdayFieldPrefixes[7];
  // The table and ID field of each simple-list kind 0 to 10 (empty: the kind has none).
  static const char* const SimpleListTables[11];
  static const char* const SimpleListIDFields[11];

 private:
  bool IsFrontDeskPC() const;
  int SaveStaffLinks(TStaff* staff, const QString& tableName, TTable& table, const TShopList* shops);
  int SaveLargeCategory(TVesmarLargeCategory* category, TTable& table);
  void LoadStaffLinkShops(const QString& tableName, TTable& table, TShopList* (TStaff::*shops)() const,
                          bool addActive);
  int SaveStaffRows(TStaff* staff, bool isNew);
  bool WriteShopTechMenu(TVesmarMenuItem* menu);

  bool FLoaded = false;
};

// The one master data module, made (and loaded) on the first call.
TDModuleMaster* GetDModuleMaster();
