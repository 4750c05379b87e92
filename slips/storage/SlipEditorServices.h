#pragma once
// What the slip editors reach of the front desk. The front desk links the slip library, not
// the other way round, so these come in as hooks that the front desk installs at start
// (SetSlipEditorServices); tests install their own. Without a hook the part that needs it
// does nothing: no visit figures, no reservation booking from the slip.
//
// The next reservation booked from a slip is owned by the slip (SetReservationRecord) and
// stays in memory until the slip's next settled save: the slip data module then stores it
// through StoreReserve with the settled number as its source slip
// (StoreNextReserveOfSlip). A reservation booked in an editor that is then cancelled is
// dropped with the editor's changes and never stored.

#include "core/model/ABCVisitClasses.h"
#include "core/model/NumberedObjects.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <functional>
#include <memory>

class TCustomer;
class TReserveItem;
class TVesmarSlip;

// A reservation record made by the front desk, held by its base class.
struct TSlipNextReserve {
  std::unique_ptr<TNumberedObject> Owner;
  TReserveItem* Item = nullptr;  // the same object
};

struct TSlipEditorServices {
  // The customer's visit figures for the term kind; false (figures cleared) when the
  // customer has no counted slip.
  std::function<bool(int shopID, int customerID, int termKind, TABCVisitParam* figures)> CalcVisitFigures;

  // A new reservation for the slip's next visit on the date: a copy of the slip's customer,
  // the slip's enabled visit types with their staff, the master menus of its technique
  // lines, the slip as source slip; no group on the group book.
  std::function<TSlipNextReserve(TVesmarSlip* slip, TDateTime date)> NewReserve;
  // The reservation dialog; true on OK.
  std::function<bool(TReserveItem* reserve)> EditReserve;
  std::function<TDateTime(const TReserveItem* reserve)> ReserveDate;
  // The "予約内容" text: the day, then one line per visit type with staff.
  std::function<QString(const TReserveItem* reserve)> DescribeReserve;
  // Stores the reservation with the slip's number as its source slip; the reservation
  // number, or -1 when nothing was stored (the reason shown).
  std::function<int(TReserveItem* reserve, int shopID, int sourceSlipID)> StoreReserve;
  // Deletes the stored reservation; false when it could not be deleted (the reason shown).
  std::function<bool(TReserveItem* reserve)> DeleteReserve;
  // The stored reservation of that number, or an empty record when there is none.
  std::function<TSlipNextReserve(int shopID, int reserveID)> LoadReserve;

  // Shows the customer's next-visit memos without blocking.
  std::function<void(TCustomer* customer)> ShowNextMemos;
  // The customer information lines of the slip editor ([Slip] CustomerInfos).
  std::function<QString(const TCustomer* customer)> CustomerInfoText;
  // The customer editor on the customer; true on OK.
  std::function<bool(TCustomer* customer)> EditCustomer;
};

// The installed services (never nil: an empty set until the front desk installs one).
TSlipEditorServices& SlipEditorServices();
void SetSlipEditorServices(const TSlipEditorServices& services);

// The slip date plus one month, the same day of the month clipped to the month's end
// (2024-01-31 gives 2024-02-29).
TDateTime NextReserveDateOf(TDateTime slipDate);

// Stores the slip's waiting next reservation (ReservationToStore) with the slip's settled
// number as source slip and links the slip to it (ReserveID). Run by the slip data module
// after a committed settled save. True when there was nothing to store or it was stored.
bool StoreNextReserveOfSlip(TVesmarSlip* slip);
