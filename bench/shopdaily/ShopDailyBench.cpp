// The shop daily total on the large folder: the sales tab, the technique and retail
// category tables, the approach table and the large-category table of a month and of a
// year, all shops, each the page's own fill (under its
// hourglass, as the tab dispatch runs it) beside one hand-written statement that the sqlite3
// shell runs on the same file. Both must give the same figures; then both are timed,
// interleaved round by round, and the medians and their ratio printed with the load.
//
//   bench_shopdaily [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]
//     --large DIR   the large folder (made there by the generator when it holds no data)
//     --root DIR    where to make it when --large is not given (DIR/large); default: a
//                   temporary folder, removed afterwards
//     --rounds N    rounds of the interleaved timing (5)
//     --repeats N   calls (and shell runs) per round (5)
//     --case TEXT   only the cases whose name holds the text
//
// The page evaluates with the period tax type 0, so that amounts show as stored and the
// statement need not convert them. The page's work-table rebuild (its own benchmark lies with
// the analyses) is left out: the cases time the fills, but for the large-category table,
// which is timed as a change of the range on its tab (the page builds its work table then).

#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "bench/common/BenchArgs.h"
#include "bench/common/BenchSalon.h"
#include "bench/common/BenchShell.h"
#include "bench/gen/VesmarGenData.h"
#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "reports/VesmarAnalyzes.h"
#include "shell/start/AnalysisHooks.h"
#include "ui/controls/StringGrid.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>
#include <tuple>
#include <vector>

namespace {

struct TShopDailyBenchCase {
  QString Name;
  std::function<QStringList()> Call;
  QString Sql;
};

QString BenchDate(TDateTime value) { return QString::number(value, 'f', 10); }
QString Plain(const QString& cell) { return QString(cell).remove(u','); }

// Every cell of the sales tab's three tables: "P|row|" and the payment table's rows (cash,
// card, gift, 合計: count, without tax, with tax, tax); "D|row|" and the sales detail's rows
// (technique, retail, 合計: customers, their share, without tax, tax, with tax); then the
// visit-type table, "T|0|" and its 合計 row, "V|" and each visit type's row with figures, by ID:
// the three customer types, customers, technique customers, technique, retail and total sales,
// the two averages, next reservations and their rate.
QString Cell(const TStringGrid* grid, int col, int row) { return Plain(grid->Cells(col, row)).remove(u'%').trimmed(); }

QStringList CellsOf(const TStringGrid* grid, int row, int first, int last) {
  QStringList cells;
  for (int c = first; c <= last; ++c) cells << Cell(grid, c, row);
  return cells;
}

QStringList SalesRows(TFormShopDailyTotal* page) {
  TStringGrid* pay = page->GridSales1;
  TStringGrid* detail = page->GridSales3;
  TStringGrid* visits = page->GridSales2;
  QStringList rows;
  // The rows of the first two tables padded with empty fields to the visit-type rows' width.
  for (int r = 1; r <= 4; ++r)
    rows << (QStringList{QStringLiteral("P"), QString::number(r)} + CellsOf(pay, r, 1, 4) + QStringList(8, QString())).join(u'|');
  for (int r = 1; r <= 3; ++r)
    rows << (QStringList{QStringLiteral("D"), QString::number(r)} + CellsOf(detail, r, 1, 5) + QStringList(7, QString())).join(u'|');
  const int last = visits->RowCount() - 1;
  rows << (QStringList{QStringLiteral("T"), QStringLiteral("0")} + CellsOf(visits, last, 1, 12)).join(u'|');
  std::vector<std::pair<int, QString>> typed;
  for (int r = 2; r < last; ++r) {
    const auto* v = static_cast<const TVisitType*>(visits->Objects(0, r));
    const QStringList cells = CellsOf(visits, r, 1, 12);
    if (!v || std::all_of(cells.begin(), cells.end(), [](const QString& t) { return t.toDouble() == 0; })) continue;
    typed.push_back({v->ID(), (QStringList{QStringLiteral("V"), QString::number(v->ID())} + cells).join(u'|')});
  }
  std::sort(typed.begin(), typed.end());
  for (const auto& t : typed) rows << t.second;
  return rows;
}

// The visit types the table lists with all shops (every visit type of the master).
QString ListedVisitTypes() {
  QStringList ids;
  if (VisitTypeList)
    for (TVisitType* v : *VisitTypeList) ids << QString::number(v->ID());
  return ids.isEmpty() ? QStringLiteral("-1") : ids.join(u',');
}

// One statement: the slips' payment and detail figures in one pass over Slip_R, the visit
// types' in one over Slip_V (customers are the rows that are no claim, technique customers the
// rows with technique sales), their total and each visit type with figures. The payment table
// splits the tax at the period's highest rate: off the gift vouchers first, then off the cash
// when a card paid (the rest is the card's); without card payments the cash takes all but the
// gift's tax. The slip counts of the detail take a claim slip that had sales; its shares divide
// by the payment table's count.
QString SalesSql(TDateTime start, TDateTime end) {
  const QString range = QStringLiteral("ShopID BETWEEN 0 AND 9999 AND \"Date\" BETWEEN %1 AND %2").arg(BenchDate(start), BenchDate(end));
  const QString yen = QStringLiteral("ROUND(%1)");
  const auto share = [](const QString& a, const QString& b) {
    return QStringLiteral("CASE WHEN %2>0 THEN ROUND(1.0*%1/%2*100.0, 1) ELSE '-' END").arg(a, b);
  };
  const auto average = [](const QString& amount, const QString& count) {
    return QStringLiteral("CASE WHEN %2>=1 THEN ROUND(1.0*%1/%2) ELSE '-' END").arg(amount, count);
  };
  const QString visitCells = QStringLiteral("N1, N2, N3, Cust, Tech, ROUND(TS), ROUND(IS_), ROUND(TS+IS_), %1, %2, Nxt, %3")
                                 .arg(average(QStringLiteral("TS"), QStringLiteral("Tech")),
                                      average(QStringLiteral("(TS+IS_)"), QStringLiteral("Cust")),
                                      share(QStringLiteral("Nxt"), QStringLiteral("Cust")));
  return QStringLiteral(
             "WITH r AS MATERIALIZED (SELECT IFNULL(SUM(CashSales),0) AS C, IFNULL(SUM(CardSales),0) AS K, "
             "IFNULL(SUM(SpecialOff),0) AS G, IFNULL(SUM(Tax),0) AS T, IFNULL(MAX(TaxRate),0) AS Rate, "
             "IFNULL(SUM(CashSales<>0),0) AS CN, IFNULL(SUM(CardSales<>0),0) AS KN, IFNULL(SUM(SpecialOff<>0),0) AS GN, "
             "IFNULL(SUM(Counted),0) AS DN, IFNULL(SUM(Counted AND TechCount<>0),0) AS DT, "
             "IFNULL(SUM(Counted AND ItemCount<>0),0) AS DI, IFNULL(SUM(TechSalesWithoutTax),0) AS TS, "
             "IFNULL(SUM(ItemSalesWithoutTax),0) AS IS_, IFNULL(SUM(TotalSalesWithoutTax),0) AS TW, "
             "IFNULL(SUM(TotalSalesWithTax),0) AS TT FROM (SELECT CashSales, CardSales, SpecialOff, Tax, TaxRate, TechCount, "
             "ItemCount, TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, TotalSalesWithTax, "
             "(IFNULL(IsClaim,0)=0 OR TotalSalesWithoutTax>0) AS Counted FROM Slip_R WHERE %1)), "
             "p AS (SELECT *, CASE WHEN G>0 THEN G-G/(1+Rate) ELSE 0 END AS GT FROM r), "
             "q AS (SELECT *, CASE WHEN K<=0 THEN T-GT ELSE C-C/(1+Rate) END AS CT FROM p), "
             "x AS (SELECT *, CASE WHEN K<=0 THEN 0 ELSE T-CT-GT END AS KT FROM q), "
             "v AS MATERIALIZED (SELECT VisitTypeID AS ID, IFNULL(SUM(IFNULL(IsClaim,0)=0 AND CustomerTypeID=1),0) AS N1, "
             "IFNULL(SUM(IFNULL(IsClaim,0)=0 AND CustomerTypeID=2),0) AS N2, IFNULL(SUM(IFNULL(IsClaim,0)=0 AND "
             "CustomerTypeID=3),0) AS N3, COUNT(*)-IFNULL(SUM(IsClaim<>0),0) AS Cust, IFNULL(SUM(TechSalesWithoutTax<>0),0) "
             "AS Tech, IFNULL(SUM(TechSalesWithoutTax),0) AS TS, IFNULL(SUM(ItemSalesWithoutTax),0) AS IS_, "
             "COUNT(NextDate) AS Nxt FROM Slip_V WHERE %1 AND VisitTypeID IN (%2) GROUP BY VisitTypeID) "
             "SELECT 'P', 1, CN, %3, %4, %5, '', '', '', '', '', '', '', '' FROM x UNION ALL SELECT 'P', 2, KN, %6, %7, %8, '', '', '', '', '', '', '', '' FROM x "
             "UNION ALL SELECT 'P', 3, GN, %9, %10, %11, '', '', '', '', '', '', '', '' FROM x "
             "UNION ALL SELECT 'P', 4, CN+KN, ROUND((C-CT)+(K-KT)+(G-GT)), ROUND(C+K+G), ROUND(T), '', '', '', '', '', '', '', '' FROM x "
             "UNION ALL SELECT 'D', 1, DT, %12, ROUND(TS), 0, ROUND(TS), '', '', '', '', '', '', '' FROM x "
             "UNION ALL SELECT 'D', 2, DI, %13, ROUND(IS_), 0, ROUND(IS_), '', '', '', '', '', '', '' FROM x "
             "UNION ALL SELECT 'D', 3, DN, '', ROUND(TW), ROUND(T), ROUND(TT), '', '', '', '', '', '', '' FROM x "
             "UNION ALL SELECT 'T', 0, %14 FROM (SELECT IFNULL(SUM(N1),0) AS N1, IFNULL(SUM(N2),0) AS N2, IFNULL(SUM(N3),0) AS N3, "
             "IFNULL(SUM(Cust),0) AS Cust, IFNULL(SUM(Tech),0) AS Tech, IFNULL(SUM(TS),0) AS TS, IFNULL(SUM(IS_),0) AS IS_, "
             "IFNULL(SUM(Nxt),0) AS Nxt FROM v) "
             "UNION ALL SELECT * FROM (SELECT 'V', ID, %14 FROM v WHERE Cust<>0 OR Tech<>0 OR ROUND(TS)<>0 OR ROUND(IS_)<>0 "
             "OR N1+N2+N3<>0 OR Nxt<>0 ORDER BY ID)")
      .arg(range, ListedVisitTypes(), yen.arg(QStringLiteral("C-CT")), yen.arg(QStringLiteral("C")), yen.arg(QStringLiteral("CT")),
           yen.arg(QStringLiteral("K-KT")), yen.arg(QStringLiteral("K")), yen.arg(QStringLiteral("KT")), yen.arg(QStringLiteral("G-GT")))
      .arg(yen.arg(QStringLiteral("G")), yen.arg(QStringLiteral("GT")), share(QStringLiteral("DT"), QStringLiteral("(CN+KN)")),
           share(QStringLiteral("DI"), QStringLiteral("(CN+KN)")), visitCells);
}

// Every category and visit-type 合計 row of a category table that holds figures: "C|category|"
// and its count, sales, average, count and sales shares of its visit type (and the retail
// table's cost and gross profit), by ID; then "T|visit type|" and each 合計 row's count, sales,
// average (and cost and gross profit).
QStringList CategoryRows(TStringGrid* grid, int kind) {
  const int last = kind == 0 ? 6 : 8;
  std::vector<std::tuple<int, int, QString>> rows;
  for (int r = 1; r < grid->RowCount(); ++r) {
    const auto* c = static_cast<const TVesmarCategory*>(grid->Objects(1, r));
    if (!c || grid->Cells(2, r).isEmpty()) continue;
    const bool total = c->ID() < 0;
    const int id = total ? (c->VisitType ? c->VisitType->ID() : -1) : c->ID();
    rows.push_back({total ? 1 : 0, id,
                    (QStringList{total ? QStringLiteral("T") : QStringLiteral("C"), QString::number(id)} + CellsOf(grid, r, 2, last))
                        .join(u'|')});
  }
  std::sort(rows.begin(), rows.end());
  QStringList out;
  for (const auto& r : rows) out << std::get<2>(r);
  return out;
}

// The enabled categories of the kind that the visit types list (the table's rows), as VALUES
// rows (category, its visit type).
QString ListedCategories(int kind) {
  QStringList rows;
  if (VisitTypeList)
    for (TVisitType* v : *VisitTypeList)
      for (TVesmarCategory* c : *(kind == 0 ? v->TechCategories() : v->ItemCategories()))
        if (c->GetEnabled()) rows << QStringLiteral("(%1, %2)").arg(c->ID()).arg(c->VisitType ? c->VisitType->ID() : -1);
  return rows.isEmpty() ? QStringLiteral("(-1, -1)") : rows.join(u',');
}

// One statement: the lines of the range read through the (date, shop) index (the unary +
// keeps the planner off the (shop, prepaid) index) summed per visit type and menu, the menus
// looked up once each; then per visit type (lines of any menu, a deleted one too) and per
// category (of the menus known). A category's shares divide by its own visit type's figures;
// a retail line's cost is its count times its item's cost.
QString CategorySql(int kind, TDateTime start, TDateTime end) {
  const bool tech = kind == 0;
  const QString menu = tech ? QStringLiteral("Menu_T") : QStringLiteral("Menu_I");
  const QString key = tech ? QStringLiteral("TechID") : QStringLiteral("ItemID");
  const QString costs = tech ? QString() : QStringLiteral(", ROUND(Cost), ROUND(Sales-Cost)");
  const auto share = [](const QString& a, const QString& b) {
    return QStringLiteral("CASE WHEN IFNULL(%2,0)>0 THEN ROUND(1.0*%1/%2*100.0, 1) ELSE '-' END").arg(a, b);
  };
  return QStringLiteral(
             "WITH listed(Cat, VT) AS (VALUES %8), "
             "x AS (SELECT L.VisitTypeID AS VT, L.%3 AS MenuID, %1 AS CNT, SUM(L.SalesWithoutTax) AS Sales FROM %2 L "
             "WHERE +L.ShopID BETWEEN 0 AND 9999 AND L.\"Date\" BETWEEN %5 AND %6 GROUP BY 1, 2), "
             "y AS MATERIALIZED (SELECT x.VT AS VT, M.CategoryID AS Cat, M.%3 IS NOT NULL AS Known, SUM(x.CNT) AS CNT, "
             "SUM(x.Sales) AS Sales, %4 AS Cost FROM x LEFT JOIN %7 M ON M.%3=x.MenuID GROUP BY 1, 2, 3), "
             "v AS (SELECT VT, SUM(CNT) AS CNT, SUM(Sales) AS Sales, SUM(Cost) AS Cost FROM y GROUP BY VT), "
             "c AS (SELECT Cat, SUM(CNT) AS CNT, SUM(Sales) AS Sales, SUM(Cost) AS Cost FROM y WHERE Known GROUP BY Cat) "
             "SELECT * FROM (SELECT 'C', l.Cat, c.CNT, ROUND(c.Sales), CASE WHEN c.CNT>0 THEN ROUND(1.0*c.Sales/c.CNT) ELSE '-' END, "
             "%9, %10%11 FROM listed l JOIN c ON c.Cat=l.Cat LEFT JOIN v ON v.VT=l.VT "
             "UNION ALL SELECT 'T', VT, CNT, ROUND(Sales), CASE WHEN CNT>0 THEN ROUND(1.0*Sales/CNT) ELSE '' END, '', ''%12 FROM v "
             "WHERE VT IN (SELECT VT FROM listed)) ORDER BY 1, 2")
      .arg(tech ? QStringLiteral("COUNT(*)") : QStringLiteral("SUM(L.\"Count\")"), tech ? QStringLiteral("Slip_T") : QStringLiteral("Slip_I"),
           key, tech ? QStringLiteral("0") : QStringLiteral("SUM(x.CNT*M.Cost)"), BenchDate(start), BenchDate(end), menu,
           ListedCategories(kind), share(QStringLiteral("1.0*c.CNT"), QStringLiteral("v.CNT")))
      .arg(share(QStringLiteral("c.Sales"), QStringLiteral("v.Sales")),
           tech ? QString() : QStringLiteral(", ROUND(c.Cost), ROUND(c.Sales-c.Cost)"), costs);
}

// The approach table's filled cells: item type, category, staff, count, sales, in that order.
QStringList ApproachRows(TFormShopDailyTotal* page) {
  TStringGrid* grid = page->GridAp;
  std::vector<std::tuple<int, int, int, QString>> rows;
  for (int r = 2; r < grid->RowCount(); ++r) {
    const auto* c = static_cast<const TVesmarCategory*>(grid->Objects(2, r));
    if (!c) continue;
    for (int col = 3; col + 1 < grid->ColCount(); col += 2) {
      const auto* s = static_cast<const TStaff*>(grid->Objects(col, 0));
      if (!s || grid->Cells(col, r).isEmpty()) continue;
      rows.push_back({c->ItemType, c->ID(), s->ID(),
                      QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(c->ItemType)
                          .arg(c->ID())
                          .arg(s->ID())
                          .arg(Plain(grid->Cells(col, r)), Plain(grid->Cells(col + 1, r)))});
    }
  }
  std::sort(rows.begin(), rows.end());
  QStringList out;
  for (const auto& r : rows) out << std::get<3>(r);
  return out;
}

QString EnabledCategoryIDs(const TVesmarCategoryList* list) {
  QStringList ids;
  if (list)
    for (TVesmarCategory* c : *list)
      if (c->GetEnabled()) ids << QString::number(c->ID());
  return ids.isEmpty() ? QStringLiteral("-1") : ids.join(u',');
}

QString ApproachSql(TDateTime start, TDateTime end) {
  return QStringLiteral(
             "SELECT AP.ItemType<>0, AP.CategoryID, AP.StaffID, SUM(AP.ApCount), ROUND(SUM(AP.ApSales)) FROM Slip_Ap AP "
             "WHERE AP.ShopID BETWEEN 0 AND 9999 AND AP.\"Date\" BETWEEN %1 AND %2 AND AP.StaffID IS NOT NULL AND "
             "((AP.ItemType=0 AND AP.CategoryID IN (%3)) OR (AP.ItemType<>0 AND AP.CategoryID IN (%4))) "
             "GROUP BY 1, 2, 3 ORDER BY 1, 2, 3")
      .arg(BenchDate(start), BenchDate(end), EnabledCategoryIDs(TechCategoryList), EnabledCategoryIDs(ItemCategoryList));
}

// The large-category table (counts with their shares): "S|0|staff|technique customers|" for
// every staff member with some, then "I|item|staff|count|share" for every count above 0 (the
// share of the member's technique customers, blank without), then the 合計 row: "Z|0|0|all
// technique customers|" and "Z|item|0|count|share" for every item.
QStringList LargeCategoryRows(TFormShopDailyTotal* page) {
  TStringGrid* grid = page->GridLargeCategory;
  std::vector<std::tuple<QString, int, int, QString>> rows;
  const auto split = [](const QString& cell, QString& count, QString& share) {
    count = Plain(cell.section(u'(', 0, 0)).trimmed();
    share = cell.section(u'(', 1).remove(u')').remove(u'%').trimmed();
  };
  const int total = grid->RowCount() - 1;
  for (int r = 1; r <= total; ++r) {
    const auto* s = static_cast<const TStaff*>(grid->Objects(0, r));
    if (!s && r != total) continue;
    const QString key = r == total ? QStringLiteral("Z") : QStringLiteral("S");
    const int staff = r == total ? 0 : s->ID();
    const QString t = Plain(grid->Cells(1, r));
    if (r == total || t.toInt() > 0) rows.push_back({key, 0, staff, QStringLiteral("%1|0|%2|%3|").arg(key).arg(staff).arg(t)});
    for (int c = 2; c < grid->ColCount(); ++c) {
      const auto* item = static_cast<const TNumberedObject*>(grid->Objects(c, 0));
      QString count, share;
      split(grid->Cells(c, r), count, share);
      if (!item || (r != total && count.toInt() <= 0)) continue;
      rows.push_back({r == total ? QStringLiteral("Z") : QStringLiteral("I"), item->ID(), staff,
                      QStringLiteral("%1|%2|%3|%4|%5").arg(r == total ? QStringLiteral("Z") : QStringLiteral("I")).arg(item->ID()).arg(staff).arg(count, share)});
    }
  }
  std::sort(rows.begin(), rows.end());
  QStringList out;
  for (const auto& r : rows) out << std::get<3>(r);
  return out;
}

// An analysis item's condition over the slips' large-category counts (Cate_nnn): each target
// with a line (two with IsDouble), joined by AND (OR with IsOr), and no line of an excluded one.
QString ItemCondition(const TLargeCategoryAnalyzeItem* item) {
  QStringList targets, omitted;
  for (const TVesmarLargeCategory* c : *item->Categories())
    targets << QStringLiteral("IFNULL(Cate_%1, 0)>=%2").arg(c->ID(), 3, 10, QLatin1Char('0')).arg(item->IsDouble ? 2 : 1);
  for (const TVesmarLargeCategory* c : *item->OmitCategories())
    omitted << QStringLiteral("Cate_%1 IS NULL").arg(c->ID(), 3, 10, QLatin1Char('0'));
  QString condition = u'(' + targets.join(item->IsOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + u')';
  if (!omitted.isEmpty()) condition += QStringLiteral(" AND ") + omitted.join(QStringLiteral(" AND "));
  return condition;
}

// One statement, for the table's default choices (every customer, both sexes): the slips of
// the range by slip and visit type (no claims) with their line count per large category that
// an item tests; the technique customers (technique sales above 0) per staff
// member; an item of one category counts the distinct slip numbers of the staff member's
// lines of it, any other item the slips that meet its condition.
QString LargeCategorySql(TDateTime start, TDateTime end) {
  // Only the categories the items test are counted (a column per category).
  std::set<int> tested;
  if (LargeCategoryAnalyzeItemList)
    for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
      for (const TVesmarLargeCategory* c : *item->Categories()) tested.insert(c->ID());
      for (const TVesmarLargeCategory* c : *item->OmitCategories()) tested.insert(c->ID());
    }
  QStringList counts{QStringLiteral("0 AS None")};
  for (int k : tested)
    if (k >= 0 && k <= 36)
      counts << QStringLiteral("NULLIF(SUM(T.LargeCategoryID=%1), 0) AS Cate_%2").arg(k).arg(k, 3, 10, QLatin1Char('0'));
  // The lines through the (date, shop) index: the unary + keeps the planner off the slip key,
  // which it would walk over every line of all shops.
  const QString range = QStringLiteral("T.\"Date\" BETWEEN %1 AND %2 AND +T.ShopID BETWEEN 0 AND 9999").arg(BenchDate(start), BenchDate(end));
  const QString known = QStringLiteral("StaffID IN (SELECT StaffID FROM Staff)");
  QStringList parts{QStringLiteral("SELECT 'S', 0, StaffID, COUNT(*) FROM t WHERE Sales>0 AND %1 GROUP BY StaffID").arg(known)};
  if (LargeCategoryAnalyzeItemList)
    for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
      if (item->Categories()->Count() == 0) continue;
      if (item->IsSingleCategory())
        parts << QStringLiteral("SELECT 'I', %1, T.StaffID, COUNT(DISTINCT T.SlipID) FROM Slip_T T WHERE %2 AND "
                                "T.LargeCategoryID=%3 AND T.%4 GROUP BY T.StaffID")
                     .arg(item->ID())
                     .arg(range)
                     .arg(item->Categories()->GetItem(0)->ID())
                     .arg(known);
      else
        parts << QStringLiteral("SELECT 'I', %1, StaffID, COUNT(*) FROM t WHERE %2 AND %3 GROUP BY StaffID")
                     .arg(item->ID())
                     .arg(ItemCondition(item), known);
    }
  QStringList items{QStringLiteral("(-1)")};
  if (LargeCategoryAnalyzeItemList)
    for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) items << QStringLiteral("(%1)").arg(item->ID());
  // A share: the count over the technique customers, to one decimal, blank where either is 0
  // (the 合計 row shows it whenever there are technique customers).
  return QStringLiteral(
             "WITH t AS MATERIALIZED (SELECT T.ShopID AS ShopID, T.SlipID AS SlipID, MIN(V.StaffID) AS StaffID, "
             "SUM(T.SalesWithoutTax) AS Sales, %1 "
             "FROM Slip_T T JOIN Slip_V V ON (T.ShopID=V.ShopID AND T.SlipID=V.SlipID AND T.VisitTypeID=V.VisitTypeID) "
             "WHERE %2 AND T.LargeCategoryID BETWEEN 0 AND 36 "
             "AND IFNULL(V.IsClaim, 0)=0 GROUP BY T.ShopID, T.SlipID, T.VisitTypeID), "
             "p(K, Item, StaffID, N) AS MATERIALIZED (%3), "
             "items(Item) AS (VALUES %4), "
             "s AS (SELECT StaffID, N FROM p WHERE K='S'), "
             "a AS (SELECT IFNULL(SUM(N),0) AS N FROM s) "
             "SELECT * FROM (SELECT 'I', p.Item, p.StaffID, p.N, CASE WHEN IFNULL(s.N,0)>0 THEN ROUND(1.0*p.N/s.N*100.0, 1) "
             "ELSE '' END FROM p LEFT JOIN s ON s.StaffID=p.StaffID WHERE p.K='I' AND p.N>0 "
             "UNION ALL SELECT 'S', 0, StaffID, N, '' FROM s WHERE N>0 "
             "UNION ALL SELECT 'Z', 0, 0, a.N, '' FROM a "
             "UNION ALL SELECT 'Z', i.Item, 0, IFNULL(SUM(p.N),0), CASE WHEN a.N>0 THEN ROUND(1.0*IFNULL(SUM(p.N),0)/a.N*100.0, 1) "
             "ELSE '' END FROM items i JOIN a LEFT JOIN p ON p.K='I' AND p.Item=i.Item AND p.N>0 WHERE i.Item>=0 GROUP BY i.Item) "
             "ORDER BY 1, 2, 3")
      .arg(counts.join(u','), range, parts.join(QStringLiteral(" UNION ALL ")), items.join(u','));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchArgs args;
  if (!ParseBenchArgs(app.arguments(), args, "bench_shopdaily [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]")) return 2;
  QTemporaryDir temp;
  QString large = BenchLargeFolder(args, temp.path()), only = args.Only;
  const int rounds = args.Rounds, repeats = args.Repeats;
  if (!GenerateSalonFolderIfMissing(large, LargeFolderOptions(), "bench_shopdaily")) return 1;

  BenchOpenSalon(large);
  InstallAnalysisHooks();
  const QString file = BenchDatabaseFile();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  const TDateTime lastSlip = session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip")).toDouble();
  const TDateTime monthStart = StartOfTheMonth(IncMonth(lastSlip, -1));
  const TDateTime monthEnd = DateOf(EndOfTheMonth(monthStart));
  const TDateTime yearStart = IncMonth(monthStart, -11);

  TFormShopDailyTotal* page = GetFormShopDailyTotal();
  page->SetTotalMode(1);
  page->SetShop(nullptr);
  auto evaluate = [page](TDateTime start, TDateTime end, QWidget* sheet) {
    page->StartDate = start;
    page->EndDate = end;
    page->PeriodTaxType = 0;
    page->PeriodTaxRate = 0;
    page->Initialising = true;
    page->PageAnalyze->setCurrentWidget(sheet);
    page->TabsTech->setCurrentIndex(0);
    page->TabsItem->setCurrentIndex(0);
    page->Initialising = false;
    page->PageAnalyzeChange();
  };

  std::vector<TShopDailyBenchCase> cases;
  struct TPeriod {
    const char* Name;
    TDateTime Start, End;
  };
  for (const TPeriod& p : {TPeriod{"1ヶ月", monthStart, monthEnd}, TPeriod{"1年", yearStart, monthEnd}}) {
    const TDateTime start = p.Start, end = p.End;
    const QString period = QString::fromUtf8(p.Name);
    cases.push_back({QStringLiteral("客数と売上 %1 全店").arg(period),
                     [=] {
                       evaluate(start, end, page->SheetSales);
                       return SalesRows(page);
                     },
                     SalesSql(start, end)});
    cases.push_back({QStringLiteral("技術 分類別 %1 全店").arg(period),
                     [=] {
                       evaluate(start, end, page->SheetMenu);
                       return CategoryRows(page->GridTech, 0);
                     },
                     CategorySql(0, start, end)});
    cases.push_back({QStringLiteral("店販 分類別 %1 全店").arg(period),
                     [=] {
                       evaluate(start, end, page->SheetItemMenu);
                       return CategoryRows(page->GridItem, 1);
                     },
                     CategorySql(1, start, end)});
    cases.push_back({QStringLiteral("アプローチ %1 全店").arg(period),
                     [=] {
                       page->ApproachBuilt = false;
                       evaluate(start, end, page->SheetApproach);
                       return ApproachRows(page);
                     },
                     ApproachSql(start, end)});
    // The large-category table as a change of the range on its tab makes it: the page builds
    // the work table the tab reads, which is timed with the fill.
    cases.push_back({QStringLiteral("担当者別技術客数 %1 全店").arg(period),
                     [=] {
                       page->Initialising = true;
                       page->PageAnalyze->setCurrentWidget(page->SheetTechLargeCategory);
                       page->Initialising = false;
                       page->SetPeriod(start, end);
                       return LargeCategoryRows(page);
                     },
                     LargeCategorySql(start, end)});
  }

  std::printf("%-28s %12s %12s %7s  %s\n", "case", "page ms", "sqlite3 ms", "ratio", "figures");
  int differ = 0;
  for (const TShopDailyBenchCase& c : cases) {
    if (!only.isEmpty() && !c.Name.contains(only)) continue;
    QStringList ours;
    const TBenchComparison r =
        BenchCompareWithShell(file, c.Sql, rounds, repeats, [&] { ours = c.Call(); }, [&] { return ours; });
    const double m = r.ModuleMs, s = r.ShellMs;
    // The figures compared: the fields after each row's two keys that hold a figure.
    int cells = 0;
    for (const QString& row : r.Ours)
      for (const QString& f : row.split(u'|').mid(2))
        if (!f.isEmpty()) ++cells;
    const QString figures = QStringLiteral("%1 rows, %2 cells").arg(r.Ours.size()).arg(cells);
    std::printf("%-28s %12.3f %12.3f %7.2f  %s\n", c.Name.toUtf8().constData(), m, s, s > 0 ? m / s : 0.0,
                r.Same ? qPrintable(QStringLiteral("same (") + figures + u')')
                       : qPrintable(QStringLiteral("DIFFER: ") + r.Ours.join(u' ') + QStringLiteral(" / ") +
                                    r.First.Rows.join(u' ') + u' ' + r.First.Error));
    std::fflush(stdout);
    if (!r.Same) ++differ;
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  delete page;
  BenchCloseSalon();
  return differ == 0 ? 0 : 3;
}
