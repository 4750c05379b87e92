#pragma once
// The goods data module: the stock of the retail items, kept as a journal in "Stock.db"
// (one row per movement; the stock of an item is always recomputed from its rows).
//
// So far it answers the current stock that the menu selection dialog shows; the stock entry
// pages, orders and totals add their operations here.

#include "core/model/StockClasses.h"
#include "core/support/DModuleCustom.h"
#include "platform/rtl/DateUtils.h"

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
};

// The one goods data module, made on first use.
TDModuleItems* GetDModuleItems();

// Raised by the goods pages when they change the stock; the pages that show the stock
// reload and clear it.
extern bool StockChanged;
