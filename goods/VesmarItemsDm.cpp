#include "goods/VesmarItemsDm.h"

#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/SysUtils.h"

#include <QVariant>

#include <cmath>

bool StockChanged = false;

void TDModuleItems::LoadStockList(TVesmarStockHistoryList* list, int startShopID, int endShopID,
                                  TDateTime lastDate) {
  if (!list) return;
  list->Clear();
  std::shared_ptr<TDbSession> session = Session();
  if (!session->TableExists(QStringLiteral("Stock.db"))) return;
  // Dates are day numbers: every row of the last day is on or before the start of the next.
  const double before = std::floor(lastDate) + 1.0;
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT ItemID, SUM(COALESCE(InCount,0)) - SUM(COALESCE(OutCount,0)) FROM ") +
          session->TableIdent(QStringLiteral("Stock.db")) +
          QStringLiteral(" WHERE ShopID BETWEEN ?1 AND ?2 AND \"Date\" < ?3 GROUP BY ItemID"),
      {startShopID, endShopID, before});
  for (const auto& row : rows) {
    if (row.size() < 2 || row[0].isNull()) continue;
    TVesmarStockHistory* movement = list->GetByItemID(row[0].toInt());
    movement->OldCount = row[1].toInt();
  }
}

TDModuleItems* GetDModuleItems() { return GetDataModuleInstance<TDModuleItems>(); }

namespace {

int ItemsDmSlipShopID(const TVesmarSlip* slip, int shopID) {
  if (shopID >= 0) return shopID;
  if (slip->Shop) return slip->Shop->ID();
  throw Exception(QStringLiteral("伝票の店舗が見つからないため、在庫を保存できません。"));
}

}  // namespace

void TDModuleItems::DeleteSlipStock(TVesmarSlip* slip, int shopID) {
  if (!slip) return;
  std::shared_ptr<TDbSession> session = Session();
  session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE ShopID = ? AND SlipID = ?")
                          .arg(session->TableIdent(QStringLiteral("Stock.db"))),
                      {ItemsDmSlipShopID(slip, shopID), slip->ID()});
}

int TDModuleItems::SaveSlipStock(TVesmarSlip* slip, int shopID) {
  if (!slip) return 0;
  shopID = ItemsDmSlipShopID(slip, shopID);
  std::shared_ptr<TDbSession> session = Session();
  const QString stock = session->TableIdent(QStringLiteral("Stock.db"));
  TDbTransaction transaction(*session);
  DeleteSlipStock(slip, shopID);
  int next = session->SelectValue(QStringLiteral("SELECT COALESCE(MAX(StockID), 0) + 1 FROM %1 WHERE ShopID = ?").arg(stock),
                                  {shopID})
                 .toInt();
  const QString memo = slip->GetCaption() + QStringLiteral(" の店販");
  const QString insert =
      QStringLiteral("INSERT INTO %1 (ShopID, StockID, ItemID, Status, \"Date\", OldCount, InCount, OutCount, NewCount, "
                     "SlipID, Memo, IgnoreTotal, UnitMoney, TotalIn, TotalOut, InKind, OutKind) "
                     "VALUES (?, ?, ?, 0, ?, 0, 0, ?, ?, ?, ?, 0, ?, ?, ?, 0, 1)")
          .arg(stock);
  for (int i = 0; i < slip->Items()->Count(); ++i) {
    TVesmarSlipItem* line = slip->Items()->GetItem(i);
    std::unique_ptr<TVesmarStockHistory> movement = TVesmarStockHistory::New();
    movement->SetID(line->ID());
    movement->SetItem(line);  // the line's cost is the unit money
    movement->OutCount = line->Count;
    movement->OutKind = 1;
    movement->InKind = 0;
    if (!movement->HasMovement()) continue;
    try {
      session->ExecNative(insert, {shopID, next, line->ID(), slip->Date, movement->OutCount, movement->GetNewCount(),
                                   slip->ID(), memo, movement->UnitMoney.ToDouble(),
                                   movement->GetInMoney().ToDouble(), movement->GetOutMoney().ToDouble()});
    } catch (const EDatabaseError& e) {
      if (e.Kind() != TDbErrorKind::KeyViolation && e.Kind() != TDbErrorKind::Range) throw;
    }
    ++next;
  }
  transaction.Commit();
  StockChanged = true;
  return next;
}
