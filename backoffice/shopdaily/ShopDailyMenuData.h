#pragma once
// The totals behind the shop daily total's technique and retail tables, over the settled
// slips' lines ("Slip_T.db" technique lines, "Slip_I.db" goods lines) of a shop range and a
// date range, optionally narrowed to one staff member's lines.
//
// Technique counts are lines; retail counts are the sum of Count; the set-menu count is the
// number of distinct slips (shop and slip ID together, so two shops' slips of one number are
// two). Every line in the range counts, claims and zero sales included. Amounts are as
// stored (no tax conversion): the tables convert with PriceForTaxMode where they show them.
// Results come in ascending order of their ID.

#include "backoffice/shopdaily/ShopDailySalesData.h"

#include <vector>

enum class TMenuKind { Tech = 0, Item = 1 };

// One group of lines: a visit type, a category, a menu or a set menu by ID.
struct TMenuGroupTotal {
  int ID = 0;
  int Count = 0;
  Currency Sales;
  Currency Cost;  // retail only: the sum of Count x the item's unit cost
};
using TMenuGroupTotals = std::vector<TMenuGroupTotal>;
// The group of an ID, or nullptr.
const TMenuGroupTotal* FindGroupTotal(const TMenuGroupTotals& totals, int id);

// One group of lines of a visit type and a category or a menu. Known is false for the group of
// lines whose menu is no longer in the master (its ID is then 0).
struct TMenuCrossTotal {
  int VisitTypeID = 0;
  int ID = 0;
  bool Known = true;
  int Count = 0;
  Currency Sales;
  Currency Cost;  // retail only
};
using TMenuCrossTotals = std::vector<TMenuCrossTotal>;

// staffID 0: the whole shop. Each Compute... runs one statement.
// By VisitTypeID and the menu's current CategoryID: what the category table shows, its
// visit-type totals and its category rows alike.
TMenuCrossTotals ComputeVisitTypeCategoryTotals(const TShopDailyRange& range, TMenuKind kind, int staffID);
// By VisitTypeID and TechID or ItemID (every line Known: the menu rows look their menu up in
// the master list); the cost of a retail line comes from the item master.
TMenuCrossTotals ComputeVisitTypeMenuTotals(const TShopDailyRange& range, TMenuKind kind, int staffID);
// The sums by visit type of every group, and by ID of the Known groups, in ascending order.
TMenuGroupTotals SumByVisitType(const TMenuCrossTotals& totals);
TMenuGroupTotals SumByID(const TMenuCrossTotals& totals, bool withCost);

// By VisitTypeID; retail lines whose item is gone still count (no cost).
TMenuGroupTotals ComputeVisitTypeTotals(const TShopDailyRange& range, TMenuKind kind, int staffID);
// By the menu's current CategoryID; lines whose menu is gone are left out.
TMenuGroupTotals ComputeCategoryTotals(const TShopDailyRange& range, TMenuKind kind, int staffID);
// By TechID or ItemID; no cost.
TMenuGroupTotals ComputeMenuTotals(const TShopDailyRange& range, TMenuKind kind, int staffID);
// Technique lines by SetMenuID (0 for lines of no set menu).
TMenuGroupTotals ComputeSetMenuTotals(const TShopDailyRange& range, int staffID);
