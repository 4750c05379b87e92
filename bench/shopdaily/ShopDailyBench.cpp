// The shop daily total on the large folder: the sales tab and the technique and retail
// category tables of a month and of a year, all shops, each the page's own fill (under its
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
// the analyses) is left out: the cases time the fills.

#include "backoffice/shopdaily/FormShopDailyTotal.h"
#include "bench/common/BenchArgs.h"
#include "bench/common/BenchSalon.h"
#include "bench/common/BenchShell.h"
#include "bench/gen/VesmarGenData.h"
#include "core/model/MenuClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "shell/start/AnalysisHooks.h"
#include "ui/controls/StringGrid.h"

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct TShopDailyBenchCase {
  QString Name;
  std::function<QStringList()> Call;
  QString Sql;
};

QString BenchDate(TDateTime value) { return QString::number(value, 'f', 10); }
QString Plain(const QString& cell) { return QString(cell).remove(u','); }

// The page's figures of the sales tab: the payment table's 合計 (count, gross, tax), the sales
// detail's counts (all, technique, retail).
QStringList SalesRows(TFormShopDailyTotal* page) {
  TStringGrid* pay = page->GridSales1;
  TStringGrid* detail = page->GridSales3;
  return {QStringList{Plain(pay->Cells(1, 4)), Plain(pay->Cells(3, 4)), Plain(pay->Cells(4, 4)),
                      Plain(detail->Cells(1, 3)), Plain(detail->Cells(1, 1)), Plain(detail->Cells(1, 2))}
              .join(u'|')};
}

QString SalesSql(TDateTime start, TDateTime end) {
  const QString where =
      QStringLiteral("R.ShopID BETWEEN 0 AND 9999 AND R.\"Date\" BETWEEN %1 AND %2").arg(BenchDate(start), BenchDate(end));
  return QStringLiteral(
             "SELECT IFNULL(SUM(R.CashSales<>0),0)+IFNULL(SUM(R.CardSales<>0),0), "
             "ROUND(IFNULL(SUM(R.CashSales+R.CardSales+R.SpecialOff),0)), ROUND(IFNULL(SUM(R.Tax),0)), "
             "(SELECT COUNT(*) FROM Slip_R R WHERE %1 AND (R.IsClaim=0 OR R.TotalSalesWithoutTax>0)), "
             "(SELECT COUNT(*) FROM Slip_R R WHERE %1 AND (R.IsClaim=0 OR R.TotalSalesWithoutTax>0) AND R.TechCount<>0), "
             "(SELECT COUNT(*) FROM Slip_R R WHERE %1 AND (R.IsClaim=0 OR R.TotalSalesWithoutTax>0) AND R.ItemCount<>0) "
             "FROM Slip_R R WHERE %1")
      .arg(where);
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

QString CategorySql(int kind, TDateTime start, TDateTime end) {
  const bool tech = kind == 0;
  return QStringLiteral(
             "SELECT M.CategoryID, %1, ROUND(SUM(L.SalesWithoutTax)) FROM %2 L JOIN %3 M ON L.%4=M.%4 "
             "WHERE L.ShopID BETWEEN 0 AND 9999 AND L.\"Date\" BETWEEN %5 AND %6 AND M.CategoryID IN (%7) "
             "GROUP BY M.CategoryID ORDER BY M.CategoryID")
      .arg(tech ? QStringLiteral("COUNT(*)") : QStringLiteral("SUM(L.\"Count\")"),
           tech ? QStringLiteral("Slip_T") : QStringLiteral("Slip_I"), tech ? QStringLiteral("Menu_T") : QStringLiteral("Menu_I"),
           tech ? QStringLiteral("TechID") : QStringLiteral("ItemID"), BenchDate(start), BenchDate(end), ListedCategories(kind));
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
