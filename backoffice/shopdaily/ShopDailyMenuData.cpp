/*
 * Builds and runs the SQL that totals technique and retail lines by visit type, category, menu or
 * set menu. PerMenuSums supplies an inner query with one row per visit type and menu; the two
 * cross-total functions join the menu master to it where needed, and RunCross turns the rows into
 * structs. The simpler totals are then added up in memory by SumByVisitType and SumByID, whose
 * ordered map yields ascending IDs. LineRange and Run belong together: the first writes the
 * parameters that the second binds.
 */
#include "backoffice/shopdaily/ShopDailyMenuData.h"

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"

#include <map>

namespace {

// The lines of the range. The unary + keeps the shop bound off the index choice: the planner
// would otherwise walk the (shop, prepaid) index over every line of all shops, where the
// (date, shop) index reads only the range.
QString LineRange(int staffID) {
  QString where = QStringLiteral(
      " WHERE +L.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND L.\"Date\" BETWEEN :START AND :END");
  // The parameter appears only for a staffID above 0, and Run binds it under the same condition.
  // The two tests must stay alike, or a parameter is left unbound or looked up in vain.
  if (staffID > 0) where += QStringLiteral(" AND L.StaffID = :STAFFID");
  return where;
}

// Binds the range (and the staff member) and hands every row of the result to read.
template <class Read>
void Run(const TShopDailyRange& range, int staffID, const QString& sql, const Read& read) {
  TQuery q;
  q.SetDatabaseName(TDModuleCustom::DataFolderSettings().DatabaseDir);
  q.SetSQLText(sql);
  TParams& params = q.Params();
  params.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(range.StartShopID);
  params.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(range.EndShopID);
  params.ParamByName(QStringLiteral("START")).SetAsDate(range.StartDate);
  params.ParamByName(QStringLiteral("END")).SetAsDate(range.EndDate);
  if (staffID > 0) params.ParamByName(QStringLiteral("STAFFID")).SetAsInteger(staffID);
  q.Open();
  try {
    // The callback receives the query itself, placed on the current row, so it has to copy out
    // what it needs before the next step.
    for (; !q.Eof(); q.Next()) read(q);
  } catch (...) {
    // An exception from a field access or from the callback must not leave the query open; it is
    // closed here and the exception passed on.
    q.Close();
    throw;
  }
  q.Close();
}

int IntOf(const TQuery& q, const char* name) {
  return static_cast<int>(q.FieldByName(QString::fromLatin1(name)).AsInteger());
}

TMenuCrossTotals RunCross(const TShopDailyRange& range, int staffID, const QString& sql, bool withCost) {
  TMenuCrossTotals totals;
  Run(range, staffID, sql, [&](const TQuery& q) {
    TMenuCrossTotal t;
    t.VisitTypeID = IntOf(q, "VisitTypeID");
    t.Known = IntOf(q, "Known") != 0;
    // A group without a master row has no category to read, so its ID is fixed at 0 and Known
    // tells it apart from a real ID 0.
    t.ID = t.Known ? IntOf(q, "ID") : 0;
    t.Count = IntOf(q, "CNT");
    t.Sales = q.FieldByName(QStringLiteral("Sales")).AsCurrency();
    // The technique statements select no Cost column, so the field may be read only when the
    // caller says it is there.
    if (withCost) t.Cost = q.FieldByName(QStringLiteral("Cost")).AsCurrency();
    totals.push_back(t);
  });
  return totals;
}

TMenuGroupTotal& GroupOf(std::map<int, TMenuGroupTotal>& groups, int id) {
  // The first access to an ID creates a group with zero totals, so callers can add to the result
  // straight away.
  TMenuGroupTotal& g = groups[id];
  g.ID = id;
  return g;
}

TMenuGroupTotals InOrder(const std::map<int, TMenuGroupTotal>& groups) {
  TMenuGroupTotals totals;
  totals.reserve(groups.size());
  for (const auto& [id, group] : groups) totals.push_back(group);
  return totals;
}

}  // namespace

const TMenuGroupTotal* FindGroupTotal(const TMenuGroupTotals& totals, int id) {
  // The pointer leads into the caller's vector and is valid only while that vector lives and is
  // not changed.
  for (const TMenuGroupTotal& t : totals)
    if (t.ID == id) return &t;
  return nullptr;
}

// The lines of the range summed per visit type and menu first, so that the master is looked
// up once per menu and not once per line; then per category. The master joined from the left:
// lines of a deleted menu make their own group. A retail line's cost is its count times the
// menu's cost, and so is a menu's: the sum of its counts times that cost.
QString PerMenuSums(TMenuKind kind, int staffID) {
  const bool tech = kind == TMenuKind::Tech;
  // A technique line counts as one, a retail line by its Count: two lines of 3 and 2 pieces give
  // 5. Each literal gets its own arg call before the parts are joined, so the numbering of the
  // placeholders starts anew in the last one. Callers refer to the result by its alias X.
  return QStringLiteral("(SELECT L.VisitTypeID AS VisitTypeID, L.%1 AS MenuID, %2 AS CNT, SUM(L.SalesWithoutTax) AS Sales "
                        "FROM %3 L")
             .arg(tech ? QStringLiteral("TechID") : QStringLiteral("ItemID"),
                  tech ? QStringLiteral("COUNT(*)") : QStringLiteral("SUM(L.\"Count\")"),
                  tech ? QStringLiteral("\"Slip_T.db\"") : QStringLiteral("\"Slip_I.db\"")) +
         LineRange(staffID) + QStringLiteral(" GROUP BY L.VisitTypeID, L.%1) X").arg(tech ? QStringLiteral("TechID") : QStringLiteral("ItemID"));
}

TMenuCrossTotals ComputeVisitTypeCategoryTotals(const TShopDailyRange& range, TMenuKind kind, int staffID) {
  // Grouping by the CASE value as well as CategoryID keeps lines without a master row apart from
  // menus whose category is merely empty.
  if (kind == TMenuKind::Tech)
    return RunCross(range, staffID,
                    QStringLiteral("SELECT X.VisitTypeID AS VisitTypeID, M.CategoryID AS ID, CASE WHEN M.TechID IS NULL "
                                   "THEN 0 ELSE 1 END AS Known, SUM(X.CNT) AS CNT, SUM(X.Sales) AS Sales FROM ") +
                        PerMenuSums(kind, staffID) +
                        QStringLiteral(" LEFT OUTER JOIN \"Menu_T.db\" M ON (X.MenuID = M.TechID) GROUP BY X.VisitTypeID, "
                                       "M.CategoryID, CASE WHEN M.TechID IS NULL THEN 0 ELSE 1 END"),
                    false);
  // Cost is multiplied per menu before the sum, since items of one category differ in cost: 3
  // pieces at 400 and 2 at 500 give 1200 + 1000 = 2200.
  return RunCross(range, staffID,
                  QStringLiteral("SELECT X.VisitTypeID AS VisitTypeID, M.CategoryID AS ID, CASE WHEN M.ItemID IS NULL "
                                 "THEN 0 ELSE 1 END AS Known, SUM(X.CNT) AS CNT, SUM(X.Sales) AS Sales, "
                                 "SUM(X.CNT * M.Cost) AS Cost FROM ") +
                      PerMenuSums(kind, staffID) +
                      QStringLiteral(" LEFT OUTER JOIN \"Menu_I.db\" M ON (X.MenuID = M.ItemID) GROUP BY X.VisitTypeID, "
                                     "M.CategoryID, CASE WHEN M.ItemID IS NULL THEN 0 ELSE 1 END"),
                  true);
}

TMenuCrossTotals ComputeVisitTypeMenuTotals(const TShopDailyRange& range, TMenuKind kind, int staffID) {
  // The inner query already has one row per visit type and menu, so no further grouping is needed.
  // The master is joined for retail only, to get the cost.
  if (kind == TMenuKind::Tech)
    return RunCross(range, staffID,
                    QStringLiteral("SELECT X.VisitTypeID AS VisitTypeID, X.MenuID AS ID, 1 AS Known, X.CNT AS CNT, "
                                   "X.Sales AS Sales FROM ") +
                        PerMenuSums(kind, staffID),
                    false);
  return RunCross(range, staffID,
                  QStringLiteral("SELECT X.VisitTypeID AS VisitTypeID, X.MenuID AS ID, 1 AS Known, X.CNT AS CNT, "
                                 "X.Sales AS Sales, X.CNT * M.Cost AS Cost FROM ") +
                      PerMenuSums(kind, staffID) + QStringLiteral(" LEFT OUTER JOIN \"Menu_I.db\" M ON (X.MenuID = M.ItemID)"),
                  true);
}

// Groups with Known false are included, so these totals can exceed the sum of the rows SumByID
// returns.
TMenuGroupTotals SumByVisitType(const TMenuCrossTotals& totals) {
  std::map<int, TMenuGroupTotal> groups;
  for (const TMenuCrossTotal& t : totals) {
    TMenuGroupTotal& g = GroupOf(groups, t.VisitTypeID);
    g.Count += t.Count;
    g.Sales += t.Sales;
    g.Cost += t.Cost;
  }
  return InOrder(groups);
}

TMenuGroupTotals SumByID(const TMenuCrossTotals& totals, bool withCost) {
  std::map<int, TMenuGroupTotal> groups;
  for (const TMenuCrossTotal& t : totals) {
    // Groups of deleted menus carry ID 0 and would otherwise be added to whatever real group has
    // that ID.
    if (!t.Known) continue;
    TMenuGroupTotal& g = GroupOf(groups, t.ID);
    g.Count += t.Count;
    g.Sales += t.Sales;
    if (withCost) g.Cost += t.Cost;
  }
  return InOrder(groups);
}

TMenuGroupTotals ComputeVisitTypeTotals(const TShopDailyRange& range, TMenuKind kind, int staffID) {
  return SumByVisitType(ComputeVisitTypeCategoryTotals(range, kind, staffID));
}

TMenuGroupTotals ComputeCategoryTotals(const TShopDailyRange& range, TMenuKind kind, int staffID) {
  return SumByID(ComputeVisitTypeCategoryTotals(range, kind, staffID), true);
}

TMenuGroupTotals ComputeMenuTotals(const TShopDailyRange& range, TMenuKind kind, int staffID) {
  // The retail rows do carry a cost here, but false leaves it out, so Cost stays zero for both
  // kinds.
  return SumByID(ComputeVisitTypeMenuTotals(range, kind, staffID), false);
}

TMenuGroupTotals ComputeSetMenuTotals(const TShopDailyRange& range, int staffID) {
  TMenuGroupTotals totals;
  // The inner query reduces the lines to one row per set menu, shop and slip, and the outer one
  // counts those rows. If slip 7 of shop 1 has three lines of set menu 4 and slip 7 of shop 2 has
  // one, the count is 2 and the sales cover all four lines. The rows go straight into the vector,
  // so ORDER BY has to provide the ascending order.
  Run(range, staffID,
      QStringLiteral("SELECT P.SetMenuID AS ID, COUNT(*) AS CNT, SUM(P.Sales) AS Sales FROM "
                     "(SELECT L.SetMenuID AS SetMenuID, L.ShopID AS ShopID, L.SlipID AS SlipID, "
                     "SUM(L.SalesWithoutTax) AS Sales FROM \"Slip_T.db\" L") +
          LineRange(staffID) +
          QStringLiteral(" GROUP BY L.SetMenuID, L.ShopID, L.SlipID) P GROUP BY P.SetMenuID "
                         "ORDER BY P.SetMenuID"),
      [&](const TQuery& q) {
        TMenuGroupTotal t;
        t.ID = IntOf(q, "ID");
        t.Count = IntOf(q, "CNT");
        t.Sales = q.FieldByName(QStringLiteral("Sales")).AsCurrency();
        totals.push_back(t);
      });
  return totals;
}
