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
// apart; the waiters take the lock in the order they came (a line of byte-range locks in
// "save.que" beside it, VesmarSlipDmLock.cpp). The lock belongs to the open file:
// ReleaseSaveLock closes it, and a PC that ends or crashes while holding it releases it
// with its process, so a dead PC never blocks the shop. A missing file or an unreachable
// lock folder refuses every attempt. The lock is not re-entrant: a save that holds it must
// release it before the next one asks.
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
#include "core/support/StoreNotice.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/StringList.h"
#include "slips/utils/VesmarSlipUtils.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TCustomer;
class TVesmarSlip;
class TVesmarSlipList;
class TVesmarClaimItemList;
struct TSlipStoredVisit;

// The parts of a slip that LoadSlip reads (element n is bit n).
enum TSlipLoadPart : uint8_t {
  lpHeader = 0,
  lpCustomer = 1,
  lpLastSlips = 2,
  lpLines = 3,
  lpVisitTypes = 4,
  lpClaims = 5,
  lpApproaches = 6,
  lpWorks = 7,
  lpTechDetail = 8,
  lpMenuStaffs = 9,
};
struct TSlipLoadParts {
  uint16_t Bits = 0;
  constexpr TSlipLoadParts() = default;
  constexpr explicit TSlipLoadParts(uint16_t bits) : Bits(bits) {}
  constexpr bool Contains(int element) const { return element >= 0 && element < 16 && (Bits >> element) & 1U; }
  constexpr TSlipLoadParts With(int element) const {
    return TSlipLoadParts(static_cast<uint16_t>(Bits | (1U << element)));
  }
};
// Every part: what every caller passes.
inline constexpr TSlipLoadParts AllSlipLoadParts{0x3FF};

// How much of a customer's history the header list reads ([CustomerEditor] HistoryLoadType).
using THistoryRange = uint8_t;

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
  // A file this user may not open (the lock folder's rights) is refused at once, without
  // the retries, and SaveLockError says so; it is empty when the lock stayed held (or the
  // file missing) through every attempt.
  bool AcquireSaveLock(bool& waited);
  QString SaveLockError;
  // Closes the lock file; nothing when it is not held.
  void ReleaseSaveLock();
  bool SaveLockHeld() const { return SaveLockHandle >= 0; }
  // Called before each pause between two attempts with the pause in ms (a status line may
  // show it; tests count the attempts with it).
  std::function<void(int intervalMs)> OnSaveLockWait;
  // Whether a wait follows the closes of the lock files on this machine (inotify) to take
  // its turn at once; closes on other PCs are never seen, and a test of several PCs on one
  // machine turns it off.
  bool SaveLockWatchesCloses = true;
  // The line of waiters for the lock: "save.que" in the lock file's folder.
  static QString SaveLockQueueFileName(const QString& lockFileName);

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

  // ---- saving (VesmarSlipDmSave.cpp) ----
  // Stores the whole slip in one transaction under the save lock. The slip's number when the
  // save was committed; -1 when nothing was stored: the lock was refused or the save failed
  // (LastSaveError: the engine's text). After a failure the slip keeps its number, update
  // count, status and course numbers of before the call. The module shows nothing: what the
  // staff are to be told is in Notice, which the caller shows (ShowStoreNotice).
  int SaveSlip(TVesmarSlip* slip, bool inShop);
  // Settles an in-shop slip in one transaction: the settled save of Slip (a new settled
  // number when it has none), the removal of the in-shop rows of InShopSlipID, and then
  // AlsoInTransaction (the settlement's point-ledger row; may be empty), which gets the
  // settled number. Any failure rolls all three back and keeps the in-shop slip. The
  // settled number, or -1 as SaveSlip.
  int SettleInShopSlip(TVesmarSlip* slip, int inShopSlipID,
                       const std::function<void(TVesmarSlip* slip, int settledID)>& alsoInTransaction = {});
  QString LastSaveError;
  // What the last save, deletion or change note has to tell the staff, for the caller to show
  // (the module shows nothing): empty after a plain one; Busy (the save lock refused) or Failed
  // (the cause the staff can act on; a damaged database never says "save again") when a save
  // stored nothing; Warning when the change was stored but a change counter could not be
  // raised, once per run. Set again by each of them.
  TStoreNotice Notice;
  // After settled slips were changed outside a save (a deletion, a bulk change): the pages
  // that show them read again when shown, on this PC (kStoreSlips) and on the others (the
  // [Done] counter of Locks.ini; a failure to raise it is reported as a save's is, in Notice).
  void NoteSettledSlipsChanged();
  // A change counter of Locks.ini that could not be raised after a stored save (the lock
  // folder's file is a folder, unreachable): logged every time, the staff told once per run
  // (Notice).
  void ReportCounterFailure(const std::exception& error);
  // Junk found in Locks.ini while raising a counter (which was raised): the same report.
  void ReportCounterFailure(const QString& problem);
  // This PC's last seen values of the change counters (raised by its own saves).
  int LastInShopSerial = 0;
  int LastDoneSerial = 0;

  // Row writers: each raises when a row cannot be written, so the save rolls back.
  int SaveSlipSummary(TVesmarSlip* slip, bool inShop);
  void SaveVisitTypes(TVesmarSlip* slip, bool inShop);
  int SavePrepaids(TVesmarSlip* slip, bool inShop);
  void SaveSlipLines(TVesmarSlip* slip, bool inShop);
  void SaveApproaches(TVesmarSlip* slip, bool inShop);
  void SaveClaims(TVesmarSlip* slip, bool inShop);
  void SaveWorks(TVesmarSlip* slip, bool inShop);
  void SaveTechDetails(TVesmarSlip* slip, bool inShop);
  void SaveMenuStaffs(TVesmarSlip* slip, bool inShop);
  void SaveCustomerAttributes(TVesmarSlip* slip);
  // Settled saves: the customer row's last visit (TDModuleCustomer::NoteCustomerVisit) moved
  // to the slip, and given back when a correction took the slip off the replaced visit's
  // day or customer.
  void KeepCustomerVisitDates(TVesmarSlip* slip, const TSlipStoredVisit& replaced);
  int GetNewPrepaidID(int shopID);
  // Recomputes one course's consumption from the settled lines that use it: technique lines
  // for a technique course, goods lines for a goods course.
  void UpdatePrepaidUsage(int shopID, int prepaidID);
  // Called inside the save's transaction after the rows (tests make a writer fail with it).
  std::function<void(TVesmarSlip* slip, bool inShop)> OnSaveRowsWritten;

  // ---- deleting and header lists (VesmarSlipDmDelete.cpp) ----
  // A user deletion runs in its own transaction (all or nothing); inside a save it is part
  // of the save's transaction. True when every row went.
  bool DeleteSlip(TVesmarSlip* slip, bool keepPoints, bool inShop);
  bool DeleteSlipRows(int shopID, int slipID, bool keepPoints, bool inShop);
  // Whether any row that DeleteSlipRows clears inside a save is stored under the number.
  bool SlipRowsStored(int shopID, int slipID, bool inShop);
  void GetSlipHeaderList(int shopID, TVesmarSlipList* list, TDateTime date, bool inShop, bool withLastSlips,
                         TSlipLoadParts parts);
  void GetSlipHeaderListForCustomer(TCustomer* customer, TVesmarSlipList* list, THistoryRange range);

  // ---- loading (VesmarSlipDmLoad.cpp) ----
  bool LoadSlip(int shopID, int slipID, TVesmarSlip* slip, bool inShop, TSlipLoadParts parts = AllSlipLoadParts);
  // The previous visit of the slip's customer, the one routine every check-in road and the
  // editors' customer choice go through: per visit type the latest settled non-claim slip
  // before the slip's day (today for a new slip or with useToday) as the visit type's previous
  // slip (Slip_V.LastDate and its staff), and the latest of them as the customer copy's
  // LastDate (Slip.LastDate), 0 when there is none; the walk-in customer has no previous visit
  // (LastDate 0). Gives the visit types that have one. LoadSlip loads a stored slip's previous
  // slips so, its LastDate staying as its row keeps it.
  int LoadLastSlips(TVesmarSlip* slip, bool useToday);
  int LoadSlipsBySQL(const QString& sqlText, TVesmarSlipList* list);
  int LoadClaimsOfSlip(TVesmarSlip* slip, TVesmarClaimItemList* claims);
  int LoadSlipLines(TVesmarSlip* slip, bool inShop);
  int LoadSlipVisitTypes(TVesmarSlip* slip, bool inShop);
  int LoadSlipClaims(TVesmarSlip* slip, bool inShop);
  int LoadSlipApproaches(TVesmarSlip* slip, bool inShop);
  int LoadSlipWorks(TVesmarSlip* slip, bool inShop);
  int LoadSlipTechDetail(TVesmarSlip* slip, bool inShop);
  int LoadSlipMenuStaffs(TVesmarSlip* slip, bool inShop);
  // Every settled slip of the customer with its lines, approaches and (claim visits) claims.
  void LoadSlipHistory(TCustomer* customer, TVesmarSlipList* list);
  void LoadSlipHistoryOfCustomer(TVesmarSlip* slip);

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
  // A list of settled slips whose statement the caller sets (the visit-data list page).
  TQuery* QueryGetSlipList = nullptr;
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
  enum class TSaveLockTry { Held, Busy, Denied };
#ifdef Q_OS_WIN
  // One attempt at the save lock on Windows (elsewhere the wait keeps one open of the file).
  TSaveLockTry TryOpenSaveLock(const QString& fileName);
#endif
  int DoSaveSlip(TVesmarSlip* slip, bool inShop, const std::function<void(TVesmarSlip*, int)>& alsoInTransaction);
  void WriteSlipHeader(TVesmarSlip* slip, bool inShop);
  void ReadSlipHeaders(TDataSet& header, TVesmarSlipList* list, THistoryRange range, bool inShop,
                       bool withLastSlips, bool withLines);
  void ApplySlipTaxColumns(TDataSet& row, TVesmarSlip* slip);
  int NextSlipLogNo(int shopID, int logSlipID);

  std::array<std::array<TTable*, 2>, SlipTablePartCount> FSlipTables{};
  std::unique_ptr<TVesmarSlipCheckList> FCheckList;
  std::unique_ptr<TStringList> FLoadLog;
  bool FCounterFailureShown = false;
};

// The one slip data module, made on first use.
TDModuleSlip* GetDModuleSlip();
