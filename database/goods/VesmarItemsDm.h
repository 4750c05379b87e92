#pragma once
// The goods data module: the one writer of the stock journal "Stock.db", the purchase
// orders "Order.db" and "Order_I.db", the order mail log "OrderMailLog.db" and the eight
// "~StockTotal_*" work tables of per-item sums.
//
// The stock is a journal, not a balance: one row per movement of a retail item in a shop,
// and the stock of an item on a day is always recomputed from its rows (sum of InCount less
// sum of OutCount over the rows of the shops dated up to that day, of every kind, rows left
// out of money totals included). The OldCount and NewCount columns are informative only.
//
// Writes: every save runs in one write transaction of the data folder (the outermost one
// takes the database's write lock at its start), and the new StockID, OrderID and MailID
// (the highest stored number of the shop, order + 1) are taken inside it, so two PCs saving
// at once never take one number. A row that cannot be written fails the whole save: the
// stock savers raise (inside the slip save that makes SaveSlip fail, so nothing is
// settled), SaveOrder and AddOrderMailLog roll back and give their failure result with the
// reason in LastError (the engine's text goes to the error log). Every value is bound.
//
// Work tables: BuildStockTotalsForKinds rebuilds each of the eight tables from one grouped
// query over the shops and days; the kind sets are sets of small integers (an empty set
// gives an empty table, every item 0). "~" tables belong to this PC's connection.

#include "core/model/StockClasses.h"
#include "core/settings/EnvironmentRecords.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>
#include <vector>

class TOrder;
class TOrderList;
class TSupplier;
class TVesmarSlip;

// One row of the order mail log.
struct TOrderMailLogRow {
  int ShopID = 0;
  int OrderID = 0;
  int MailID = 0;
  int SupplierID = 0;
  TDateTime Date = 0;
  TDateTime SendTime = 0;
  QString Subject;
  QString To;
  QString Body;
  QString SMTPLog;
};

class TDModuleItems : public TDModuleCustom {
 public:
  TDModuleItems();

  // ---- stock ----
  // Empties the list, then adds one movement per item with rows in the shops
  // startShopID..endShopID dated on or before lastDate (the day itself included), whose
  // OldCount is that item's stock. Movements are made with GetByItemID, so each gets its item
  // from the global retail-item list (nil when the item no longer exists). Items without
  // rows get no movement. Without the table "Stock.db" the list stays empty.
  void LoadStockList(TVesmarStockHistoryList* list, int startShopID, int endShopID, TDateTime lastDate);

  // Appends the list's movements that move something (InCount or OutCount not 0) as new
  // rows numbered after the shop's highest StockID. With the list's Slip the rows belong to
  // the slip's shop (shopID below 0) or to shopID, carry the slip's date and number and the
  // memo caption + " の店販"; with its Order they carry the order's number and supplier and
  // the memo caption + "からの入庫"; otherwise they belong to the current shop and carry each
  // movement's own date. A movement's own memo wins. Gives the number the next movement of
  // the shop would get. Raises when a row cannot be written (nothing is stored then).
  int SaveStockMovements(TVesmarStockHistoryList* list, int shopID = -1);
  // Stores one movement: its row (shop, StockID) is updated when the movement has a StockID
  // and the row exists, else a new row numbered after the shop's highest is appended. The
  // shop is the movement's ShopID, or the current shop when that is below 1 (the movement
  // then takes it). SlipID, OrderID and SupplierID are never written (an edited row keeps
  // them). Gives the row's StockID, also stored in the movement. Raises when the row cannot
  // be written.
  int SaveStockHistory(TVesmarStockHistory* movement);
  // Every row of the shop and item, in StockID order.
  void LoadItemHistory(int shopID, int itemID, TVesmarStockHistoryList* list);
  // Every row of the shop dated startDate..endDate (both days whole), by Date, then StockID.
  void LoadStockHistoryByDate(int shopID, TVesmarStockHistoryList* list, TDateTime startDate, TDateTime endDate);
  // One movement per shop and item (automatic money off) with the sums of InCount, OutCount,
  // TotalIn and TotalOut over the rows of the shops and days that count in money totals
  // (IgnoreTotal off). Mode 0 only slip sales (rows with a SlipID), 1 everything else, any
  // other mode all rows.
  void LoadStockTotals(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                       TVesmarStockHistoryList* list, uint8_t mode);

  // The sale rows of a settled slip, made again from its goods lines: every row of the
  // slip's shop and number goes (whatever its kind), then one stock-out row per goods line
  // with a count (out kind 1 販売, dated the slip date, unit money the line's cost, memo the
  // slip caption + " の店販"), numbered after the shop's highest StockID. ShopID below 0
  // means the slip's shop. One transaction; raises when a row cannot be written. Gives the
  // number the next movement of the shop would get.
  int SaveSlipStock(TVesmarSlip* slip, int shopID = -1);
  // Deletes every row of the slip's shop and number.
  void DeleteSlipStock(TVesmarSlip* slip, int shopID = -1);
  // Deletes every row of the order's shop and number (the rows of its receipt).
  void DeleteOrderStock(const TOrder* order);

  // BuildStockTotalsForKinds with the kind sets of [ItemTotal].
  int BuildStockTotals(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate);
  // The eight work tables, in the order of their steps (a bit each).
  enum TStockTotalTable : unsigned {
    sttInCount = 1u << 0,
    sttOutCount = 1u << 1,
    sttInPrice = 1u << 2,
    sttOutPrice = 1u << 3,
    sttInKind = 1u << 4,
    sttOutKind = 1u << 5,
    sttItemSales = 1u << 6,
    sttItemUsed = 1u << 7,
    sttAll = 0xFFu,
  };
  // Rebuilds the eight work tables (or those of tables) for the shops and days (both days
  // whole); gives 0, or the code (-1 .. -8) of the last step that failed (a failed step
  // leaves its table as it was, the others still run). A table left out keeps what it held.
  int BuildStockTotalsForKinds(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                               const TIntSet& countInKinds, const TIntSet& priceInKinds,
                               const TIntSet& countOutKinds, const TIntSet& priceOutKinds,
                               const TIntSet& usedOutKinds, unsigned tables = sttAll);

  // ---- orders ----
  // Stores the order and its lines in one transaction; an unstored order (ID below 1) takes
  // the shop's next number. A stored order keeps its stored receipt state (StockStatus),
  // which only the receipt steps below change; the order takes it. Gives the number; -1
  // when a row could not be written, 0 after another error (nothing is stored then, and the
  // order keeps its former ID).
  int SaveOrder(TOrder* order);
  // Fills the order from its rows (shopID below 1: the current shop); the lines of items no
  // longer in the retail-item list are left out, the others are added to what the order
  // holds. False when there is no such order.
  bool LoadOrder(int shopID, int orderID, TOrder* order);
  // Deletes the order's lines, then its row (its stock rows stay); False after an error.
  bool DeleteOrder(const TOrder* order);
  bool DeleteOrderByID(int shopID, int orderID);
  // Earliest and latest order date of every shop; without orders today twice and False.
  bool GetOrderDateRange(TDateTime& minDate, TDateTime& maxDate);
  // Empties the list and loads the shop's orders of the month (of the year and supplier; a
  // nil supplier: orders without one), by number; gives the number loaded.
  int LoadOrdersOfMonth(int year, int month, int shopID, TOrderList* list);
  int LoadOrdersOfYear(int year, int shopID, const TSupplier* supplier, TOrderList* list);
  // ---- receipts of orders ----
  // The order's goods into stock: one stock-in row per item of its lines as stored (in kind
  // 0, the item's stock in the order's shop on the order date as OldCount, dated today, the
  // order's number and supplier, memo caption + "からの入庫"; two lines of one item add up),
  // then StockStatus 1 stored, all in one transaction, and StockChanged set. The order takes
  // the stored lines; they are never written over by the copy this PC loaded.
  // False when any of it could not be written: stock rows and order stay as they were, the
  // order keeps its former state, and LastError says why.
  // Each of these steps first reads the order's state as stored, inside its transaction (so
  // under the database's write lock): a receipt needs a stored state 0, a cancellation and a
  // rewrite a stored state 1. Otherwise another PC has taken the step since this one loaded
  // the order: nothing is written, the order takes the stored state and LastError holds the
  // order list's own message ("この注文書の商品は既に入庫済みです", "この注文書の商品はまだ入庫して
  // いません"). An order no longer stored is never written again: False with OrderGone set.
  bool ReceiveOrder(TOrder* order);
  // The receipt taken back: the order's stock rows deleted and StockStatus 0 stored, in one
  // transaction (StockChanged set); False as above.
  bool CancelOrderReceipt(TOrder* order);
  // The stock rows of an order's receipt made again from its lines as they are now (the rows
  // of the order's shop deleted, the new ones written as ReceiveOrder writes them), then the
  // order stored, in one transaction; False as above.
  bool RewriteOrderStock(TOrder* order);
  // Set by the last of the three steps above when the order was no longer stored.
  bool OrderGone = false;

  // Appends one row to the order's mail log with the text of the SMTP session log file
  // (CP932; a missing or unreadable file gives an empty text). Gives 0, or -1 when the row
  // could not be written.
  int AddOrderMailLog(const TOrder* order, const QString& to, TDateTime sendTime, const QString& subject,
                      const QString& body, const QString& smtpLogFile);

  // The mail log rows of the shop's orders dated startDate..endDate (both days whole), only
  // those of the supplier when one is given, by order number and the latest mail first.
  std::vector<TOrderMailLogRow> LoadOrderMailLog(int shopID, TDateTime startDate, TDateTime endDate,
                                                 const TSupplier* supplier);

  // What went wrong in the last SaveOrder, DeleteOrder or AddOrderMailLog that failed, for
  // the staff (empty after a success).
  QString LastError;

  // The order list page's query on the mail log, and the item search page's free query.
  TQuery& QueryMailLog;
  TQuery& QueryFree;

 private:
  // One step of an order's receipt in one transaction: its stock rows deleted, made again
  // from its lines, the state set (-1: kept) and the order stored whole (storeLines) or only
  // its state (the lines then taken as stored); storedStatus is the state the stored order
  // must have for the step to run.
  bool OrderStockStep(TOrder* order, bool deleteRows, bool writeRows, bool storeLines, int status, int storedStatus,
                      const char* operation, const QString& message);
  int CurrentShopID() const;
  void FailedWrite(const char* operation, const std::exception& error, const QString& message);
};

// The one goods data module, made on first use.
TDModuleItems* GetDModuleItems();

// Raised by the goods pages when they change the stock; the pages that show the stock
// reload and clear it.
extern bool StockChanged;
