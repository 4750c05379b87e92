// The change log Slip_Log: one row per recorded creation, change or deletion of a slip.
#include "slips/storage/VesmarSlipDm.h"

#include "core/model/VesmarSlipClasses.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateUtils.h"

namespace {
// A clash on the key means another PC took the number between our read and our insert
// (only possible when the caller's own transaction was open already); try the next one.
constexpr int SlipDmLogAttempts = 5;

int SlipDmLogShopID(const TVesmarSlip* slip) { return slip->Shop ? slip->Shop->ID() : 0; }
}  // namespace

void TDModuleSlip::SlipCheckListCheck(TObject* sender, uint8_t status, const QString& source, const QString& dest,
                                      TVesmarSlip* slip, bool inShop) {
  (void)sender;
  if (status == 1 || !slip) return;
  try {
    WriteSlipLog(slip, status, source, dest, inShop);
  } catch (const std::exception&) {
    // The save or deletion that raised the event stands whatever happens to its log row.
  }
}

int TDModuleSlip::NextSlipLogNo(int shopID, int logSlipID) {
  TQuery& q = *QueryGetSlipLogNo;
  q.Close();
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(QStringLiteral("SLIPID")).SetAsInteger(logSlipID);
  q.Open();
  TField* max = q.FindField(QStringLiteral("MaxNo"));
  const int no = (max && !max->IsNull() ? max->AsInteger() : 0) + 1;
  q.Close();
  return no;
}

bool TDModuleSlip::WriteSlipLog(TVesmarSlip* slip, uint8_t status, const QString& source, const QString& dest,
                                bool inShop) {
  if (!slip) return false;
  std::shared_ptr<TDbSession> session = Session();
  if (!session->TableExists(QStringLiteral("Slip_Log.db"))) return false;
  const int shopID = SlipDmLogShopID(slip);
  const int logSlipID = SlipLogID(slip->ID(), inShop);
  TTable& table = *TableSlip_Log;
  for (int attempt = 0; attempt < SlipDmLogAttempts; ++attempt) {
    // The number is read and used inside one write transaction: no other PC can insert
    // a row of the slip in between.
    TDbTransaction transaction(*session);
    const int no = NextSlipLogNo(shopID, logSlipID);
    table.Open();
    table.Append();
    table.FieldByName(QStringLiteral("ShopID")).SetAsInteger(shopID);
    table.FieldByName(QStringLiteral("SlipID")).SetAsInteger(logSlipID);
    table.FieldByName(QStringLiteral("No")).SetAsInteger(no);
    table.FieldByName(QStringLiteral("Status")).SetAsInteger(status);
    table.FieldByName(QStringLiteral("UpdateTime")).SetAsDateTime(Now());
    table.FieldByName(QStringLiteral("Source")).SetAsString(source);
    table.FieldByName(QStringLiteral("Dest")).SetAsString(dest);
    table.FieldByName(QStringLiteral("LogVersion")).SetAsInteger(1);
    try {
      table.Post();
    } catch (const EDatabaseError& e) {
      table.Cancel();
      table.Close();
      if (e.Kind() == TDbErrorKind::KeyViolation) continue;
      return false;
    }
    transaction.Commit();
    table.Close();
    return true;
  }
  return false;
}

int TDModuleSlip::LoadSlipLogs(TVesmarSlip* slip, TVesmarSlipUpdateLogList* list, bool inShop) {
  list->Clear();
  if (!slip) return 0;
  TQuery& q = *QueryTool;
  q.Close();
  q.SetSQLText(QStringLiteral("SELECT * FROM \"Slip_Log.db\" WHERE ShopID = :SHOPID AND SlipID = :SLIPID"));
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(SlipDmLogShopID(slip));
  q.ParamByName(QStringLiteral("SLIPID")).SetAsInteger(SlipLogID(slip->ID(), inShop));
  q.Open();
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    auto log = TVesmarSlipUpdateLog::NewWithID(slip->ID(), QString());
    log->No = q.FieldByName(QStringLiteral("No")).AsInteger();
    log->Status = static_cast<uint8_t>(q.FieldByName(QStringLiteral("Status")).AsInteger());
    log->UpdateTime = q.FieldByName(QStringLiteral("UpdateTime")).AsDateTime();
    log->LogVersion = q.FieldByName(QStringLiteral("LogVersion")).AsInteger();
    log->Source()->SetText(q.FieldByName(QStringLiteral("Source")).AsString());
    log->Dest()->SetText(q.FieldByName(QStringLiteral("Dest")).AsString());
    list->AddItem(log.release(), false);
    ++count;
  }
  list->SortByNo(false);
  q.Close();
  return count;
}
