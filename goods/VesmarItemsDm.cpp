#include "goods/VesmarItemsDm.h"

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
