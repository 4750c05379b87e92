/*
 * Settles an in-shop slip through the slip data module and keeps the objects in memory in step
 * with what was stored. The point-ledger row is written from a callback inside the module's save,
 * so slip and ledger succeed or fail together. After a failure the slip number and card fields are
 * put back; after a success the in-shop change counter is raised.
 */
#include "slips/settle/SlipSettlement.h"

#include "cards/data/DModuleCard.h"
#include "cards/data/VesmarCardData.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "platform/db/DbError.h"
#include "slips/storage/VesmarSlipDm.h"
#include "ui/controls/VesmarDialogs.h"

TSettleResult SettleInShopSlip(TVesmarSlip* slip, TVesmarCardData* card, int inShopSlipID) {
  TSettleResult result;
  if (!slip) return result;
  // Must be read before SetID(-1) below wipes the number; the failure path also restores the slip
  // from it.
  const int inShopID = inShopSlipID > 0 ? inShopSlipID : slip->ID();
  // The card record as it was, given back when the settlement fails.
  const int oldHistoryNo = card ? card->HistoryNo : 0;
  const bool oldSaved = card ? card->Saved : false;
  const int oldSlipID = card ? card->SlipID : 0;
  if (card) GetDModuleCard();  // made before the transaction

  TDModuleSlip* dm = GetDModuleSlip();
  slip->SetID(-1);
  const int settled = dm->SettleInShopSlip(slip, inShopID, [card](TVesmarSlip* saved, int settledID) {
    if (!card) return;
    // Set before the append, because the ledger row refers to the settled number.
    card->SlipID = settledID;
    if (!GetDModuleCard()->AppendPointHistory(card))
      throw EDatabaseError(
          QStringLiteral("ポイント履歴を保存できませんでした。\r\n"
                         "伝票は清算されずに来店中のまま残っています。もう一度清算してください。"),
          TDbErrorKind::Other, 0, GetDModuleCard()->LastError);
    (void)saved;
  });
  if (settled <= 0) {
    slip->SetID(inShopID);
    if (card) {
      card->HistoryNo = oldHistoryNo;
      card->Saved = oldSaved;
      card->SlipID = oldSlipID;
    }
    result.Error = dm->LastSaveError;
    ShowStoreNotice(dm->Notice);
    return result;
  }
  result.SettledID = settled;
  // The in-shop list changed too.
  try {
    // The slip is already committed here, so trouble with the counter is reported but the result
    // remains a success.
    if (TSharedLockFile* locks = SharedLockFile) {
      dm->LastInShopSerial = locks->IncInShopSerial();
      if (!locks->LastChangeProblem().isEmpty()) dm->ReportCounterFailure(locks->LastChangeProblem());
    }
  } catch (const std::exception& e) {
    // The slip is stored, but the other PCs do not hear of it.
    dm->ReportCounterFailure(e);
  }
  ShowStoreNotice(dm->Notice);
  return result;
}
