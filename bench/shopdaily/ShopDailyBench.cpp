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

// The page's figures of the sales tab: "S|" and the payment table's 合計 (count, gross, tax)
// with the sales detail's counts (all, technique, retail), four empty fields to match the
// other rows' width; then the visit-type table, "T|0|" and
// its 合計 row, "V|" and each visit type's row with figures, by ID. A visit-type row gives the
// three customer types, customers, technique customers, technique, retail and total sales and
// the next reservations (the averages and the rate are divisions of these).
QStringList VisitTypeCells(const TStringGrid* grid, int row) {
  QStringList cells;
  for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 11}) cells << Plain(grid->Cells(c, row));
  return cells;
}

QStringList SalesRows(TFormShopDailyTotal* page) {
  TStringGrid* pay = page->GridSales1;
  TStringGrid* detail = page->GridSales3;
  TStringGrid* visits = page->GridSales2;
  QStringList rows{QStringList{QStringLiteral("S"), Plain(pay->Cells(1, 4)), Plain(pay->Cells(3, 4)),
                               Plain(pay->Cells(4, 4)), Plain(detail->Cells(1, 3)), Plain(detail->Cells(1, 1)),
                               Plain(detail->Cells(1, 2)), QString(), QString(), QString(), QString()}
                       .join(u'|')};
  const int last = visits->RowCount() - 1;
  rows << (QStringList{QStringLiteral("T"), QStringLiteral("0")} + VisitTypeCells(visits, last)).join(u'|');
  std::vector<std::pair<int, QString>> typed;
  for (int r = 2; r < last; ++r) {
    const auto* v = static_cast<const TVisitType*>(visits->Objects(0, r));
    const QStringList cells = VisitTypeCells(visits, r);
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

// One statement: the slips' payment and detail figures over Slip_R, then the visit-type rows
// over Slip_V (customers are the rows that are no claim, technique customers the rows with
// technique sales), their total and each visit type with figures.
QString SalesSql(TDateTime start, TDateTime end) {
  const QString range = QStringLiteral("ShopID BETWEEN 0 AND 9999 AND \"Date\" BETWEEN %1 AND %2").arg(BenchDate(start), BenchDate(end));
  const QString visitFigures = QStringLiteral(
      "SUM(IsClaim=0 AND CustomerTypeID=1), SUM(IsClaim=0 AND CustomerTypeID=2), SUM(IsClaim=0 AND CustomerTypeID=3), "
      "COUNT(*)-IFNULL(SUM(IsClaim<>0),0), SUM(TechSalesWithoutTax<>0), ROUND(SUM(TechSalesWithoutTax)), "
      "ROUND(SUM(ItemSalesWithoutTax)), ROUND(SUM(TechSalesWithoutTax+ItemSalesWithoutTax)), COUNT(NextDate)");
  const QString visits = QStringLiteral("Slip_V WHERE %1 AND VisitTypeID IN (%2)").arg(range, ListedVisitTypes());
  return QStringLiteral(
             "WITH r AS (SELECT CashSales, CardSales, SpecialOff, Tax, TechCount, ItemCount, "
             "(IsClaim=0 OR TotalSalesWithoutTax>0) AS Counted FROM Slip_R WHERE %1) "
             "SELECT 'S', IFNULL(SUM(CashSales<>0),0)+IFNULL(SUM(CardSales<>0),0), "
             "ROUND(IFNULL(SUM(CashSales+CardSales+SpecialOff),0)), ROUND(IFNULL(SUM(Tax),0)), "
             "IFNULL(SUM(Counted),0), IFNULL(SUM(Counted AND TechCount<>0),0), IFNULL(SUM(Counted AND ItemCount<>0),0), "
             "NULL, NULL, NULL, NULL FROM r "
             "UNION ALL SELECT 'T', 0, IFNULL(SUM(IsClaim=0 AND CustomerTypeID=1),0), IFNULL(SUM(IsClaim=0 AND CustomerTypeID=2),0), "
             "IFNULL(SUM(IsClaim=0 AND CustomerTypeID=3),0), COUNT(*)-IFNULL(SUM(IsClaim<>0),0), "
             "IFNULL(SUM(TechSalesWithoutTax<>0),0), ROUND(IFNULL(SUM(TechSalesWithoutTax),0)), "
             "ROUND(IFNULL(SUM(ItemSalesWithoutTax),0)), ROUND(IFNULL(SUM(TechSalesWithoutTax+ItemSalesWithoutTax),0)), "
             "COUNT(NextDate) FROM %2 "
             "UNION ALL SELECT * FROM (SELECT 'V', VisitTypeID, %3 FROM %2 GROUP BY VisitTypeID HAVING "
             "COUNT(*)-IFNULL(SUM(IsClaim<>0),0)<>0 OR SUM(TechSalesWithoutTax<>0)<>0 OR ROUND(SUM(TechSalesWithoutTax))<>0 OR "
             "ROUND(SUM(ItemSalesWithoutTax))<>0 OR COUNT(NextDate)<>0 ORDER BY VisitTypeID)")
      .arg(range, visits, visitFigures);
}

// The category rows that hold figures: category ID, count, sales, by ID.
QStringList CategoryRows(TStringGrid* grid) {
  std::vector<std::pair<int, QString>> rows;
  for (int r = 1; r < grid->RowCount(); ++r) {
    const auto* c = static_cast<const TVesmarCategory*>(grid->Objects(1, r));
    if (!c || c->ID() < 0 || grid->Cells(2, r).isEmpty()) continue;
    rows.push_back({c->ID(), QStringLiteral("%1|%2|%3").arg(c->ID()).arg(Plain(grid->Cells(2, r)), Plain(grid->Cells(3, r)))});
  }
  std::sort(rows.begin(), rows.end());
  QStringList out;
  for (const auto& r : rows) out << r.second;
  return out;
}

// The enabled categories of the kind that a visit type lists (the rows of the table).
QString ListedCategories(int kind) {
  QStringList ids;
  if (VisitTypeList)
    for (TVisitType* v : *VisitTypeList)
      for (TVesmarCategory* c : *(kind == 0 ? v->TechCategories() : v->ItemCategories()))
        if (c->GetEnabled()) ids << QString::number(c->ID());
  return ids.isEmpty() ? QStringLiteral("-1") : ids.join(u',');
}

// The lines of the range read through the (date, shop) index, as the page reads them (the
// unary + keeps the planner off the (shop, prepaid) index).
QString CategorySql(int kind, TDateTime start, TDateTime end) {
  const bool tech = kind == 0;
  return QStringLiteral(
             "SELECT M.CategoryID, %1, ROUND(SUM(L.SalesWithoutTax)) FROM %2 L JOIN %3 M ON L.%4=M.%4 "
             "WHERE +L.ShopID BETWEEN 0 AND 9999 AND L.\"Date\" BETWEEN %5 AND %6 AND M.CategoryID IN (%7) "
             "GROUP BY M.CategoryID ORDER BY M.CategoryID")
      .arg(tech ? QStringLiteral("COUNT(*)") : QStringLiteral("SUM(L.\"Count\")"),
           tech ? QStringLiteral("Slip_T") : QStringLiteral("Slip_I"), tech ? QStringLiteral("Menu_T") : QStringLiteral("Menu_I"),
           tech ? QStringLiteral("TechID") : QStringLiteral("ItemID"), BenchDate(start), BenchDate(end), ListedCategories(kind));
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

// The large-category table: "S|0|staff|technique customers" for every staff member with
// some, then "I|item|staff|count" for every count above 0, in that order.
QStringList LargeCategoryRows(TFormShopDailyTotal* page) {
  TStringGrid* grid = page->GridLargeCategory;
  std::vector<std::tuple<QString, int, int, QString>> rows;
  for (int r = 1; r < grid->RowCount(); ++r) {
    const auto* s = static_cast<const TStaff*>(grid->Objects(0, r));
    if (!s) continue;
    const QString t = Plain(grid->Cells(1, r));
    if (t.toInt() > 0) rows.push_back({QStringLiteral("S"), 0, s->ID(), QStringLiteral("S|0|%1|%2").arg(s->ID()).arg(t)});
    for (int c = 2; c < grid->ColCount(); ++c) {
      const auto* item = static_cast<const TNumberedObject*>(grid->Objects(c, 0));
      const QString count = Plain(grid->Cells(c, r).section(u'(', 0, 0)).trimmed();
      if (!item || count.toInt() <= 0) continue;
      rows.push_back({QStringLiteral("I"), item->ID(), s->ID(), QStringLiteral("I|%1|%2|%3").arg(item->ID()).arg(s->ID()).arg(count)});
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

// One statement: the slips of the range by slip and visit type (no claims) with their line
// count per large category; the technique customers (technique sales above 0) per staff
// member; an item of one category counts the distinct slip numbers of the staff member's
// lines of it, any other item the slips that meet its condition.
QString LargeCategorySql(TDateTime start, TDateTime end) {
  QStringList counts;
  for (int k = 0; k < 37; ++k)
    counts << QStringLiteral("NULLIF(SUM(T.LargeCategoryID=%1), 0) AS Cate_%2").arg(k).arg(k, 3, 10, QLatin1Char('0'));
  const QString range = QStringLiteral("T.\"Date\" BETWEEN %1 AND %2 AND T.ShopID BETWEEN 0 AND 9999").arg(BenchDate(start), BenchDate(end));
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
  return QStringLiteral(
             "WITH t AS MATERIALIZED (SELECT T.ShopID AS ShopID, T.SlipID AS SlipID, MIN(V.StaffID) AS StaffID, "
             "MAX(V.NamedStaffID) AS NamedStaffID, SUM(T.SalesWithoutTax) AS Sales, MAX(R.Sexuality) AS Sexuality, %1 "
             "FROM Slip_T T JOIN Slip_V V ON (T.ShopID=V.ShopID AND T.SlipID=V.SlipID AND T.VisitTypeID=V.VisitTypeID) "
             "JOIN Slip_R R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID) WHERE %2 AND T.LargeCategoryID BETWEEN 0 AND 36 "
             "AND IFNULL(V.IsClaim, 0)=0 GROUP BY T.ShopID, T.SlipID, T.VisitTypeID) "
             "SELECT * FROM (%3) ORDER BY 1, 2, 3")
      .arg(counts.join(u','), range, parts.join(QStringLiteral(" UNION ALL ")));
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
                       return CategoryRows(page->GridTech);
                     },
                     CategorySql(0, start, end)});
    cases.push_back({QStringLiteral("店販 分類別 %1 全店").arg(period),
                     [=] {
                       evaluate(start, end, page->SheetItemMenu);
                       return CategoryRows(page->GridItem);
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
    const QString figures = r.Ours.size() > 3 ? QStringLiteral("%1 rows").arg(r.Ours.size()) : r.Ours.join(u' ');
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
