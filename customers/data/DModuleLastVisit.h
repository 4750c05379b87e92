#pragma once
// The last-visit work tables of the customers: when, where and with which staff each
// customer last came, per visit type, and the approach totals of the last year, without
// scanning the slip history.
//
//   ~CustomerLastVisit_0.db    latest visit date per shop and customer
//   ~CustomerLastVisit_1.db    latest visit date per customer over all shops
//   ~CustomerLastVisit.db      the Slip_V rows of each customer's latest visit at each shop
//                              (no claims), plus CustomerKey; grows by today's settled slips
//   ~CustomerLastVisit_All.db  the same over all shops: what the quick search and the
//                              customer search show (TCustomerVisitController)
//   ~Customer_Ap.db            approach count, sales and latest date of the last year per
//                              customer key and item type
//
// Work tables live in the connection's temporary schema, so each PC builds its own from
// the shared slip tables: BuildCustomerLastVisitData runs when the module is made (once per
// run) and on demand. A visit type row whose IsClaim is blank counts as no claim.
//
// Built in the background. Vesmar_J starts the build once its main window is up
// (StartLastVisitBuildInBackground): a thread builds the five tables on a connection of its
// own, in that connection's temporary schema, and copies them into a private file of the
// salon's work folder ([Database] TempDir, else the system's; owner-only: it names customers). The module, when it is made on the
// main thread, waits for that build instead of building, copies the tables into its own
// connection and removes the file; the end of the build also makes the module by itself
// when the program is idle. A settled save of today while the build runs does not wait for
// it: the slip's rows are noted (NoteLastVisitOfSlip) and written into the tables once they
// are taken over, so the tables are what a build after that save would give. A build that
// failed, or a module made inside a transaction (which cannot attach the file), builds at
// once as before.
//
// Between rebuilds, UpdateLastVisit brings both visit tables up to date with a settled slip
// of today: ~CustomerLastVisit.db gets (or has updated) one row per marked visit type, and
// ~CustomerLastVisit_All.db is made to show what a rebuild would show: the slip's rows
// (claims left out) replace the customer's rows of earlier days. Saving the same slip again
// updates the same rows.
//
// The module belongs to the customer data: TDModuleCustomer makes it from its creation
// handler (GetDModuleLastVisit) and forwards its two operations.

#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

#include <functional>
#include <memory>

class TCustomerVisitController;
class TVesmarSlip;
struct TLastVisitSlipRows;

class TDModuleLastVisit : public TDModuleCustom {
 public:
  TDModuleLastVisit();
  ~TDModuleLastVisit() override;

  // The data-folder set-up, the visit controller, the rebuild; the controller is Ready
  // when the rebuild succeeded (never changed afterwards).
  void DataModuleCreate() override;

  // Rebuilds the five tables in order; 0, or -1 when a step failed (the error goes to the
  // error log; the tables of the later steps keep their contents).
  int BuildCustomerLastVisitData();
  // Writes the marked visit types of a settled slip of today into the visit tables; gives
  // the number of rows stored in ~CustomerLastVisit.db. 0 (nothing written) for a slip
  // without customer, of the shop customer or of another day. A missing
  // ~CustomerLastVisit.db raises; a failure on ~CustomerLastVisit_All.db goes to the error
  // log only.
  int UpdateLastVisit(TVesmarSlip* slip);

  TCustomerVisitController* VisitController() const { return FVisitController.get(); }

  // ---- components ----
  TQuery* QueryTool = nullptr;
  TBatchMove BMCustomerLastVisit;  // copy mode: QueryTool into TableCustomerLastVisit
  // After the rebuild: ~CustomerLastVisit_All.db, read by the visit controller.
  TTable* TableCustomerLastVisit = nullptr;
  TTable* TableTool = nullptr;     // ~CustomerLastVisit.db
  TTable* TableToolAll = nullptr;  // ~CustomerLastVisit_All.db
  TQuery* QueryLastVisit = nullptr;

 private:
  int WriteSlipRows(const TLastVisitSlipRows& rows);
  void UpdateAllShopsLastVisit(const TLastVisitSlipRows& rows);
  // The tables of the background build copied into this connection; false when there was
  // none to take over or it could not be taken over.
  bool TakeOverBackgroundBuild();

  std::unique_ptr<TCustomerVisitController> FVisitController;
};

TDModuleLastVisit* GetDModuleLastVisit();

// Starts the background build (main thread, once per run; nothing when the module exists or
// the data folder has no database).
void StartLastVisitBuildInBackground();
// True from the start of the background build until the module has taken it over: the
// tables are not there yet, and a settled save notes its slip instead of writing it.
bool LastVisitBuildPending();
// True while the background build is still at work (not yet ended).
bool LastVisitBuildRunning();
// Held by a save while it writes the data file: a background build reads nothing meanwhile
// (a reader would hold back the save's commit). A step it is running is stopped, and the
// build starts again once no save holds it.
class TLastVisitBuildHold {
 public:
  TLastVisitBuildHold();
  ~TLastVisitBuildHold();
  TLastVisitBuildHold(const TLastVisitBuildHold&) = delete;
  TLastVisitBuildHold& operator=(const TLastVisitBuildHold&) = delete;
};
// Waits until the background build has ended (tests and benchmarks; it is not taken over).
void WaitForLastVisitBuildInBackground();
// Stops a background build still running and waits for its thread (the end of the program:
// before the objects it uses go); true when one was running. The module builds by itself
// when it is made afterwards.
bool StopLastVisitBuildInBackground();
// A settled slip of today, stored: written into the tables now when they are there, noted
// for the take-over while the background build runs.
void NoteLastVisitOfSlip(TVesmarSlip* slip);
// The controller of the one module (made with it); while the background build still runs, a
// controller that reads the same rows from the slips (FromSlips), so the caller never waits
// for the build.
TCustomerVisitController* GetCustomerVisitController();
