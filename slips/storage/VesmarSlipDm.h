#pragma once
// The slip data module: the one place that stores, loads and deletes sales slips.
//
// Table sets. Every slip table exists twice with the same layout: the settled tables
// ("Slip.db", "Slip_R.db" ...), the source of every total, and the in-shop tables whose
// names begin with "_" ("_Slip.db" ...), which hold a slip from check-in until it is
// settled (the start-up maintenance empties them of other days and shops). Every reader
// and writer takes a flag InShop that chooses the set; SlipTable(part, inShop) gives the
// module's table of the set. The change log "Slip_Log.db" exists once, beside the settled
// set. The layouts are those of the table catalogue (database/TableCatalogue).
//
// Save lock. When the data folder is shared ([Database] DataShared), a save first takes
// the lock "save.lck" in the lock folder: the existing file opened and locked with an
// exclusive open-file lock of the operating system (on Windows: opened with no sharing).
// One attempt, then up to [SaveLock] MaxTryCount (20) more, [SaveLock] Interval ms (200)
// apart. The lock belongs to the open file: ReleaseSaveLock closes it, and a PC that ends
// or crashes while holding it releases it with its process, so a dead PC never blocks the
// shop. A missing file or an unreachable lock folder refuses every attempt. The lock is not
// re-entrant: a save that holds it must release it before the next one asks.
//
// Check list and change log. The module's check list keeps the dump of every slip this run
// loaded (settled) or saved, and raises an event per save or deletion; with [Slip]
// EnabledUpdateLog the callers report to it and the module writes one Slip_Log row per
// event but "unchanged". Rows are only ever inserted: the number No is the slip's highest
// + 1, taken in the same write transaction as the insert, so two PCs logging the same slip
// at the same moment get two rows (a clash on the key is retried with the next number).
// Rows of in-shop slips carry the slip number negated in SlipID (in-shop slip 57 is logged
// as -57), so they never mix with the rows of settled slip 57, and each has its own
// numbering from 1; shops are kept apart by ShopID. Log errors are dropped: a save or
// deletion never fails because of its log row.
//
// End of the run. The module's destruction writes the check list to "Slip_CheckList.txt"
// and the load timings to "Slip_LoadLog.txt" in the log folder ([Database] LogDir, made
// when missing), replacing both; errors there are dropped.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/StringList.h"
#include "slips/utils/VesmarSlipUtils.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TVesmarSlip;

// The ten tables that make up one stored slip.
enum class TSlipTablePart : uint8_t {
  Slip,     // header, one row per slip
  Slip_R,   // summary, one row per slip
  Slip_V,   // one row per enabled visit type
  Slip_T,   // technique lines
  Slip_I,   // goods lines
  Slip_C,   // claims
  Slip_Ap,  // approaches
  Slip_W,   // works
  Slip_TD,  // technique details
  Slip_MS,  // staff shares of the lines
};
inline constexpr int SlipTablePartCount = 10;

class TDModuleSlip : public TDModuleCustom {
 public:
  TDModuleSlip();
  ~TDModuleSlip() override;

  // The data-folder set-up, then LoadLog and CheckList (OnCheck bound to
  // SlipCheckListCheck).
  void DataModuleCreate() override;
  // Writes Slip_CheckList.txt and Slip_LoadLog.txt into the log folder (errors dropped).
  // Run by the destructor; a second call writes nothing.
  void DataModuleDestroy();

  // "Slip.db" ... "Slip_MS.db", with "_" in front for the in-shop set.
  static QString SlipTableName(TSlipTablePart part, bool inShop);
  TTable& SlipTable(TSlipTablePart part, bool inShop) const;

  // ---- save lock ----
  // True when the lock is held, or not needed (data folder not shared: nothing touched);
  // false when every attempt was refused. Waited becomes true once a pause was needed.
  bool AcquireSaveLock(bool& waited);
  // Closes the lock file; nothing when it is not held.
  void ReleaseSaveLock();
  bool SaveLockHeld() const { return SaveLockHandle >= 0; }
  // Called before each pause between two attempts with the pause in ms (a status line may
  // show it; tests count the attempts with it).
  std::function<void(int intervalMs)> OnSaveLockWait;

  // ---- change log ----
  // The check list's event handler: any status but 1 writes a row; every error is dropped.
  void SlipCheckListCheck(TObject* sender, uint8_t status, const QString& source, const QString& dest,
                          TVesmarSlip* slip, bool inShop);
  // Inserts one row; true when it was stored. False without the table "Slip_Log.db".
  bool WriteSlipLog(TVesmarSlip* slip, uint8_t status, const QString& source, const QString& dest,
                    bool inShop = false);
  // The log rows of the slip (list emptied first), sorted by No; gives how many were read.
  int LoadSlipLogs(TVesmarSlip* slip, TVesmarSlipUpdateLogList* list, bool inShop = false);
  // The SlipID a log row of the slip carries (the number, negated for an in-shop slip).
  static int SlipLogID(int slipID, bool inShop) { return inShop ? -slipID : slipID; }

  // ---- components ----
  TTable* TableSlip = nullptr;
  TTable* Table_Slip = nullptr;
  TTable* TableSlip_R = nullptr;
  TTable* Table_Slip_R = nullptr;
  TTable* TableSlip_V = nullptr;
  TTable* Table_Slip_V = nullptr;
  TTable* TableSlip_T = nullptr;
  TTable* Table_Slip_T = nullptr;
  TTable* TableSlip_I = nullptr;
  TTable* Table_Slip_I = nullptr;
  TTable* TableSlip_C = nullptr;
  TTable* Table_Slip_C = nullptr;
  TTable* TableSlip_AP = nullptr;
  TTable* Table_Slip_Ap = nullptr;
  TTable* TableSlip_W = nullptr;
  TTable* Table_Slip_W = nullptr;
  TTable* TableSlip_TD = nullptr;
  TTable* Table_Slip_TD = nullptr;
  TTable* TableSlip_MS = nullptr;
  TTable* Table_Slip_MS = nullptr;
  TTable* TableSlip_Log = nullptr;
  TTable* TableCustomer = nullptr;
  TTable* TableCustomerPrepaid = nullptr;
  TQuery* QueryTool = nullptr;
  TQuery* QueryUpdatePrepaid = nullptr;
  // MaxNo: the highest No of the log rows of one slip (SHOPID, SLIPID).
  TQuery* QueryGetSlipLogNo = nullptr;
  // The settled header rows of one customer (SHOPID, CUSTOMERID) with the IsClaim of their
  // summary rows.
  TQuery* QueryGetItemHistory = nullptr;

  // ---- state ----
  // The open save.lck while the lock is held, -1 otherwise.
  qintptr SaveLockHandle = -1;
  // True from taking the save lock until releasing it.
  bool Saving = false;
  TVesmarSlipCheckList* CheckList() const { return FCheckList.get(); }
  TStringList* LoadLog() const { return FLoadLog.get(); }

 private:
  bool TryOpenSaveLock(const QString& fileName);
  int NextSlipLogNo(int shopID, int logSlipID);

  std::array<std::array<TTable*, 2>, SlipTablePartCount> FSlipTables{};
  std::unique_ptr<TVesmarSlipCheckList> FCheckList;
  std::unique_ptr<TStringList> FLoadLog;
};

// The one slip data module, made on first use.
TDModuleSlip* GetDModuleSlip();
