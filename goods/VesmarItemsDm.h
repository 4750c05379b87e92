#pragma once
// The goods data module: the stock of the retail items, kept as a journal in "Stock.db"
// (one row per movement; the stock of an item is always recomputed from its rows).
//
// So far it answers the current stock that the menu selection dialog shows and keeps the
// sale rows of the settled slips; the stock entry pages, orders and totals add their
// operations here.

#include "core/model/StockClasses.h"
#include "core/support/DModuleCustom.h"
#include "platform/rtl/DateUtils.h"

class TVesmarSlip;

class TDModuleItems : public TDModuleCustom {
 public:
  // Empties the list, then adds one movement per item with rows in the shops
  // startShopID..endShopID dated on or before lastDate (the day itself included), whose
  // OldCount is that item's stock: the sum of InCount less the sum of OutCount over those
  // rows, of every kind (rows that are left out of money totals count too). Movements are
  // made with GetByItemID, so each gets its item from the global retail-item list (nil when
  // the item no longer exists). Items without rows get no movement. Without the table
  // "Stock.db" the list stays empty.
  void LoadStockList(TVesmarStockHistoryList* list, int startShopID, int endShopID, TDateTime lastDate);

  // The sale rows of a settled slip, made again from its goods lines: every row of the
  // slip's shop and number goes (whatever its kind), then one stock-out row per goods line
  // with a count (out kind 1 販売, dated the slip date, unit money the line's cost, memo the
  // slip caption + " の店販"), numbered after the shop's highest StockID. A row that cannot
  // be written is skipped and still takes its number. ShopID below 0 means the slip's shop.
  // All in one transaction; gives the number the next movement of the shop would get.
  int SaveSlipStock(TVesmarSlip* slip, int shopID = -1);
  // Deletes every row of the slip's shop and number.
  void DeleteSlipStock(TVesmarSlip* slip, int shopID = -1);
};

// The one goods data module, made on first use.
TDModuleItems* GetDModuleItems();

// Raised by the goods pages when they change the stock; the pages that show the stock
// reload and clear it.
extern bool StockChanged;
