#pragma once
// Lookups that other parts call with a customer or a telephone number in hand.
//
// TCustomerVisitController reads the last-visit work tables (DModuleLastVisit.h): the last
// visit of each customer a search found (FillLastVisit: staff, date and shop; or
// FillLastVisitTexts: one line per visit type). Calling order: BeginLookup, then per
// customer one of the fills, then EndLookup (also when a fill raised). While the rebuild
// at start failed (Ready false) every call does nothing and the customers stay unchanged.
// While the tables are still being built in the background, a controller FromSlips reads
// the same rows from the slip table itself, one customer at a time over its customer index,
// so that a search at the counter never waits for the build.
//
// The free functions are the customer data module's lookups over the shared tables:
//   GetLastStaffID          staff of the latest visit strictly before a day (Slip_V)
//   InitMaxCustomerID       the highest customer number of a shop, noted as the watermark
//                           against which typed numbers are judged
//   FindCustomerByTelID     the customer whose telephone key matches, for the caller-ID
//                           pop-up: safe on a worker thread (it uses that thread's own
//                           connection and no component of a data module; the thread
//                           calls TDbSession::ReleaseThreadSessions before it ends)

#include "platform/rtl/DateUtils.h"

#include <QList>
#include <QString>

#include <memory>

class TCustomer;
class TQuery;
class TShop;
class TTable;
class TVisitType;

class TCustomerVisitController {
 public:
  // True when the rebuild of the last-visit tables at the module's creation succeeded.
  bool Ready = false;
  // The shop of a lookup restricted to one shop (InCurrentShop); the current shop at first.
  TShop* Shop = nullptr;
  // Reads Slip_V in place of the work tables (the rows the build would give).
  bool FromSlips = false;

  // Prepares QueryLastVisit (the fills read each customer with a statement of their own).
  void BeginLookup();
  // The customer's LastVisitStaff, LastDate and LastShop from the first matching row in
  // the order ShopID, SlipID, VisitTypeID; unchanged when no row matches.
  void FillLastVisit(TCustomer* customer, const TVisitType* visitType, bool inCurrentShop);
  // FillLastVisit for every customer of a search (any visit type, any shop), the lookup
  // begun and ended here; a long list reads the table once.
  void FillLastVisits(const QList<TCustomer*>& customers);
  // The customer's LastStaffs (the last-visit texts): per visit type ID, the staff
  // member's full name and a blank (when known), the date "yyyy/m/d" and, with [Slip]
  // ShowElapsedDays, "（<days>日前）"; the latest visit of each type wins.
  void FillLastVisitTexts(TCustomer* customer);
  void EndLookup();

  // The module's components the controller reads (set by the module).
  TTable* TableCustomerLastVisit = nullptr;
  TQuery* QueryLastVisit = nullptr;

 private:
  void FillLastVisitTextsFromSlips(TCustomer* customer);
};

// The staff ID of the customer's latest visit before the day of Date at the shop (the
// visit type's rows only when one is given; on the latest day the lowest visit type wins);
// -1 when there is none or its staff is not set.
int GetLastStaffID(int shopID, int customerID, const TVisitType* visitType, TDateTime date);
// The same with the customer's shop and number.
int GetLastStaffIDOfCustomer(const TCustomer* customer, const TVisitType* visitType, TDateTime date);
// The highest customer number of the shop (0 or less: the current shop), 0 when it has
// none; stored as the watermark (SetNotedMaxCustomerID, whatever was noted before) and
// returned.
int InitMaxCustomerID(int shopID);
// A new customer (owned by the caller) from the first customer, in the order of customer
// number and shop, whose Tel1ID or Tel2ID is the key; nil when none. Reads the shop, the
// number, the names and kana, the sex, the telephone, fax and mail texts (trimmed), the
// birthday and the memo. The data folder: the settings' one when empty.
std::unique_ptr<TCustomer> FindCustomerByTelID(const QString& telID, const QString& dataFolder = QString());
