#pragma once
// The reservation data module: reservations with their menus and visit types, the
// per-staff reservation columns and the reservation groups, in the tables "Reserved.db",
// "Resev_Mn.db", "Resev_V.db", "Staff_Rs.db" and "Resev_Gr.db" of the data folder. Every
// reservation row belongs to the current shop (CurrentShop).
//
// Saving. A reservation, its menus and its visit types (and the marks on the customer's
// previous slips) are written in one transaction: a failure leaves every table as it was
// and the reservation keeps its number of before the call. A new reservation's number
// (the shop's highest + 1) is taken inside that write transaction, which the database
// grants one PC at a time, so two PCs saving at the same moment never take the same number.
// The same holds for a new group's number. Only a committed save or delete raises
// [Reserve] Serial of Locks.ini (KnownReserveSerial follows, so this PC's books do not
// reload for their own change).
//
// Failures are not shown here: SaveReserve gives -1, SaveGroup -1, DeleteReserve false,
// the reason in LastError and in the error log; the calling page tells the staff.
//
// Columns added by later upgrades (StaffID, GroupID, NamedStaffID, CustomerShopID,
// CustomerKey, SourceSlipID, AcceptDate, SortIndex) are read and written only where the
// table has them.

#include "core/support/DModuleCustom.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

#include <QString>

class TDModuleReserve : public TDModuleCustom {
 public:
  TDModuleReserve();

  // ---- reservations ----
  // The list emptied, then every reservation of the current shop on the date.
  void LoadDayReserves(TReserveItemList* list, TDateTime date);
  // False when there is no such row.
  bool LoadReserve(int shopID, int reserveID, TReserveItem* reserve);
  // The customer's first reservation of the date in the current shop (by time) that is not
  // yet visited; false when she has none (or for a customer not registered).
  bool LoadOpenReserveOfCustomer(const TCustomer* customer, TDateTime date, TReserveItem* reserve);
  // The shop's highest reservation number + 1 (1 for a shop without reservations).
  int GetNewReserveID(int shopID);
  // The reservation number, or -1 when nothing was stored.
  int SaveReserve(TReserveItem* reserve);
  // True when the row was found and deleted (its menus and visit types go in every case).
  bool DeleteReserve(TReserveItem* reserve);

  int LoadReserveMenus(TReserveItem* reserve);
  int LoadReserveVisitTypes(TReserveItem* reserve);
  // Row writers of the save (inside its transaction; a failure raises).
  int SaveReserveMenus(TReserveItem* reserve);
  int SaveReserveVisitTypes(TReserveItem* reserve);
  void DeleteReserveMenus(TReserveItem* reserve);
  void DeleteReserveVisitTypes(TReserveItem* reserve);
  // Marks the customer's previous slips (the pairs in the visit types' Tag and Data) with
  // the reservation's date and number; only with [Reserve] SaveLastSlip and a customer
  // other than the shop customer. Gives the number of Slip_V rows changed.
  int LinkSourceSlips(TReserveItem* reserve);

  // ---- reservation columns ----
  void LoadPermissions(TReservePermissionList* list);
  // MaxCount, or -1 when the row could not be written.
  int SavePermission(TReservePermission* permission);
  void SavePermissionOrder(TReservePermissionList* list);

  // ---- groups ----
  // ReserveGroups emptied and read again; gives the number of groups.
  int LoadGroups();
  // The group's number (a new one for an ID below 1), -1 when nothing was stored.
  int SaveGroup(TReserveGroup* group);
  bool DeleteGroup(TReserveGroup* group);

  QString LastError;

  TQuery* QueryReserved = nullptr;
  TTable* TableReserved = nullptr;
  TQuery* QueryResev_Mn = nullptr;
  TTable* TableResev_Mn = nullptr;
  TQuery* QueryPermission = nullptr;
  TTable* TableResev_V = nullptr;
  TQuery* QueryResev_V = nullptr;
  TTable* TableStaff_Rs = nullptr;
  TQuery* QueryTool = nullptr;
  TTable* TableResev_Gr = nullptr;
  TQuery* QueryReserve = nullptr;

 private:
  void ReadReserveRow(TDataSet& row, TReserveItem* reserve);
  void WriteReserveRow(TTable& t, TReserveItem* reserve, int shopID);
  void RaiseReserveSerial();
  void NoteError(const QString& operation, const std::exception& e);
};

TDModuleReserve* GetDModuleReserve();
