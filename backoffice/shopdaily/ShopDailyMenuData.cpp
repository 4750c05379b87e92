#include "backoffice/shopdaily/ShopDailyMenuData.h"

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"

namespace {

QString LineTable(TMenuKind kind) {
  return kind == TMenuKind::Tech ? QStringLiteral("\"Slip_T.db\"") : QStringLiteral("\"Slip_I.db\"");
}

QString LineRange(int staffID) {
  QString where = QStringLiteral(
      " WHERE L.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND L.\"Date\" BETWEEN :START AND :END");
  if (staffID > 0) where += QStringLiteral(" AND L.StaffID = :STAFFID");
  return where;
}

TMenuGroupTotals Run(const TShopDailyRange& range, int staffID, const QString& sql, bool withCost) {
  TQuery q;
  q.SetDatabaseName(TDModuleCustom::DataFolderSettings().DatabaseDir);
  q.SetSQLText(sql);
  TParams& params = q.Params();
  params.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(range.StartShopID);
  params.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(range.EndShopID);
  params.ParamByName(QStringLiteral("START")).SetAsDate(range.StartDate);
  params.ParamByName(QStringLiteral("END")).SetAsDate(range.EndDate);
  if (staffID > 0) params.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staffID);
  TMenuGroupTotals totals;
  q.Open();
  try {
    for (; !q.Eof(); q.Next()) {
      TMenuGroupTotal t;
      t.ID = static_cast<int>(q.FieldByName(QStringLiteral("ID")).AsInteger());
      t.Count = static_cast<int>(q.FieldByName(QStringLiteral("CNT")).AsInteger());
      t.Sales = q.FieldByName(QStringLiteral("Sales")).AsCurrency();
      if (withCost) t.Cost = q.FieldByName(QStringLiteral("Cost")).AsCurrency();
      totals.push_back(t);
    }
  } catch (...) {
    q.Close();
    throw;
  }
  q.Close();
  return totals;
}

QString CountOf(TMenuKind kind) {
  return kind == TMenuKind::Tech ? QStringLiteral("COUNT(*)") : QStringLiteral("SUM(L.\"Count\")");
}

}  // namespace

const TMenuGroupTotal* FindGroupTotal(const TMenuGroupTotals& totals, int id) {
  for (const TMenuGroupTotal& t : totals)
    if (t.ID == id) return &t;
  return nullptr;
}

TMenuGroupTotals ComputeVisitTypeTotals(const TShopDailyRange& range, TMenuKind kind, int staffID) {
  if (kind == TMenuKind::Tech)
    return Run(range, staffID,
               QStringLiteral("SELECT L.VisitTypeID AS ID, COUNT(*) AS CNT, SUM(L.SalesWithoutTax) AS Sales FROM ") +
                   LineTable(kind) + QStringLiteral(" L") + LineRange(staffID) +
                   QStringLiteral(" GROUP BY L.VisitTypeID ORDER BY L.VisitTypeID"),
               false);
  return Run(range, staffID,
             QStringLiteral("SELECT L.VisitTypeID AS ID, SUM(L.\"Count\") AS CNT, SUM(L.SalesWithoutTax) AS Sales, "
                            "SUM(L.\"Count\" * M.Cost) AS Cost FROM \"Slip_I.db\" L LEFT OUTER JOIN \"Menu_I.db\" M "
                            "ON (L.ItemID = M.ItemID)") +
                 LineRange(staffID) + QStringLiteral(" GROUP BY L.VisitTypeID ORDER BY L.VisitTypeID"),
             true);
}

TMenuGroupTotals ComputeCategoryTotals(const TShopDailyRange& range, TMenuKind kind, int staffID) {
  if (kind == TMenuKind::Tech)
    return Run(range, staffID,
               QStringLiteral("SELECT M.CategoryID AS ID, COUNT(*) AS CNT, SUM(L.SalesWithoutTax) AS Sales "
                              "FROM \"Slip_T.db\" L INNER JOIN \"Menu_T.db\" M ON (L.TechID = M.TechID)") +
                   LineRange(staffID) + QStringLiteral(" GROUP BY M.CategoryID ORDER BY M.CategoryID"),
               false);
  return Run(range, staffID,
             QStringLiteral("SELECT M.CategoryID AS ID, SUM(L.\"Count\") AS CNT, SUM(L.SalesWithoutTax) AS Sales, "
                            "SUM(L.\"Count\" * M.Cost) AS Cost FROM \"Slip_I.db\" L INNER JOIN \"Menu_I.db\" M "
                            "ON (L.ItemID = M.ItemID)") +
                 LineRange(staffID) + QStringLiteral(" GROUP BY M.CategoryID ORDER BY M.CategoryID"),
             true);
}

TMenuGroupTotals ComputeMenuTotals(const TShopDailyRange& range, TMenuKind kind, int staffID) {
  const QString id = kind == TMenuKind::Tech ? QStringLiteral("L.TechID") : QStringLiteral("L.ItemID");
  return Run(range, staffID,
             QStringLiteral("SELECT ") + id + QStringLiteral(" AS ID, ") + CountOf(kind) +
                 QStringLiteral(" AS CNT, SUM(L.SalesWithoutTax) AS Sales FROM ") + LineTable(kind) +
                 QStringLiteral(" L") + LineRange(staffID) + QStringLiteral(" GROUP BY ") + id +
                 QStringLiteral(" ORDER BY ") + id,
             false);
}

TMenuGroupTotals ComputeSetMenuTotals(const TShopDailyRange& range, int staffID) {
  return Run(range, staffID,
             QStringLiteral("SELECT P.SetMenuID AS ID, COUNT(*) AS CNT, SUM(P.Sales) AS Sales FROM "
                            "(SELECT L.SetMenuID AS SetMenuID, L.ShopID AS ShopID, L.SlipID AS SlipID, "
                            "SUM(L.SalesWithoutTax) AS Sales FROM \"Slip_T.db\" L") +
                 LineRange(staffID) +
                 QStringLiteral(" GROUP BY L.SetMenuID, L.ShopID, L.SlipID) P GROUP BY P.SetMenuID "
                                "ORDER BY P.SetMenuID"),
             false);
}
