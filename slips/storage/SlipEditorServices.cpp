/*
 * Keeps the one set of front-desk hooks the slip editors use, and stores a slip's waiting
 * reservation through them once the slip has its number. The slip's ReservationToStore flag tells
 * whether that is still to be done.
 */
#include "slips/storage/SlipEditorServices.h"

#include "core/model/VesmarSlipClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "slips/storage/VesmarSlipDm.h"

#include <exception>

namespace {

TSlipEditorServices& SlipServicesInstalled() {
  // Made on first use, so hooks can be installed at any point of the start.
  static TSlipEditorServices services;
  return services;
}

}  // namespace

TSlipEditorServices& SlipEditorServices() { return SlipServicesInstalled(); }

void SetSlipEditorServices(const TSlipEditorServices& services) { SlipServicesInstalled() = services; }

TDateTime NextReserveDateOf(TDateTime slipDate) { return IncMonth(DateOf(slipDate), 1); }

bool StoreNextReserveOfSlip(TVesmarSlip* slip) {
  if (!slip || !slip->ReservationToStore || !slip->Reservation() || slip->ID() <= 0) return true;
  const TSlipEditorServices& s = SlipEditorServices();
  // The flag stays set here and after a failed store, so the reservation still counts as waiting.
  if (!s.StoreReserve) return false;
  const int shopID = slip->Shop ? slip->Shop->ID() : (CurrentShop ? CurrentShop->ID() : 0);
  const int reserveID = s.StoreReserve(slip->Reservation(), shopID, slip->ID());
  if (reserveID <= 0) return false;
  // Cleared before the link is written: a failing UPDATE must not cause the reservation to be
  // stored a second time.
  slip->ReservationToStore = false;
  slip->ReserveID = reserveID;
  try {
    GetDModuleSlip()->Session()->ExecSql(
        QStringLiteral("UPDATE \"Slip_V.db\" SET ReserveID=:RESERVEID\r\nWHERE ShopID=:SHOPID AND SlipID=:SLIPID"),
        {reserveID, shopID, slip->ID()});
  } catch (const std::exception& e) {
    // The reservation is stored with the slip as its source; only the slip's back link is
    // missing, which the next save of the slip writes.
    AddErrorLogLine(QStringLiteral(" [StoreNextReserveOfSlip] ") + QString::fromUtf8(e.what()));
  }
  return true;
}
