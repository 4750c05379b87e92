#pragma once
// What the attendance pages read and write of the day records: the shop day of a date
// (D_Shop.db, or the shop's master-data defaults when no row is stored), the time cards of
// a day (one per staff member of the shop, plus help staff of other shops who have a row
// here), the cards of one staff member over a period (one per date), the staff members who
// have cards in a period, and saving one card (D_Staff.db, key Date;ShopID;StaffID).
//
// The pages reach these through TAttendanceRecords so that the day-records data module of
// the today pages can take its place behind the same calls; this default implementation
// works on the tables directly. Every call opens its dataset and closes it at its end.

#include "core/support/DModuleCustom.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

class TShop;
class TShopDailyData;
class TShopDailyDataList;
class TStaff;
class TStaffList;

class TAttendanceRecords : public TDModuleCustom {
 public:
  TAttendanceRecords();

  // True when the row of (date, shop) exists; otherwise the day gets the shop's defaults.
  virtual bool LoadShopDay(TShopDailyData* day);
  // The day records of the list's shop for its dates.
  virtual void LoadShopDays(TShopDailyDataList* days);
  // Empties the list; one card per staff member of the shop (nil: the current shop), from
  // the stored row or else from the staff plan, and one per staff member of another shop
  // who has a row for this shop and date. Gives the number of stored rows found.
  virtual int LoadDayTimeCards(TShop* shop, TTimeCardList* list, TDateTime date);
  // True when the row was written; a failure leaves the table as it was (LastError says why).
  virtual bool SaveTimeCard(TTimeCard* card);
  // One card per date from start to end (at least one); dates without a row get a card that
  // is not Enabled, or with markClosed on a closed day shift 2 and attendance 3.
  virtual void LoadStaffTimeCards(TShop* shop, TStaff* staff, TDateTime start, TDateTime end, TTimeCardList* list,
                                  bool markClosed);
  // The staff members with cards of the shops firstShopID..lastShopID in the period, each once.
  virtual void LoadStaffsOfTerm(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TStaffList* list);

  QString LastError;
  TTable* TableD_Shop = nullptr;
  TTable* TableD_Staff = nullptr;
  TQuery* QueryTool = nullptr;

 private:
  void ReadShopDayFields(TDataSet& d, TShopDailyData* day);
  void ReadCardFields(TDataSet& d, TTimeCard* card);
};

// The records the attendance pages use: the installed ones, else the default above.
TAttendanceRecords* GetAttendanceRecords();
// Installs another implementation (nullptr: the default again); not owned.
void SetAttendanceRecords(TAttendanceRecords* records);
