// The daily total list on the large folder: a month and a year, all shops, with the register
// columns, each the page's own fill (under its hourglass, as a change of period runs it)
// beside one hand-written statement that the sqlite3 shell runs on the same file. The
// statement answers the same per-day questions as the page: the day's tax type (the majority
// of its slips, the settings' type on a tie) and highest rate, the conversion of the amounts
// and averages to the display without tax, the register money (cash sales and the signed
// cash book) and its difference to the day's count. Both must give the same figures; then
// both are timed, interleaved round by round, and the medians and their ratio printed with
// the load.
//
//   bench_dailylist [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]
//     --large DIR   the large folder (made there by the generator when it holds no data)
//     --root DIR    where to make it when --large is not given (DIR/large); default: a
//                   temporary folder, removed afterwards
//     --rounds N    rounds of the interleaved timing (5)
//     --repeats N   calls (and shell runs) per round (5)
//     --case TEXT   only the cases whose name holds the text
//
// The figures compared are those of every day with slips: customers, technique customers,
// men, women, shop customers, the sales columns, the averages, next visits, register money
// and difference.

#include "backoffice/dailylist/FormDailyTotalList.h"
#include "bench/common/BenchArgs.h"
#include "bench/common/BenchSalon.h"
#include "bench/common/BenchShell.h"
#include "bench/gen/VesmarGenData.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "shell/start/AnalysisHooks.h"
#include "ui/controls/StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The fields of the technique and total averages in a row (after the day).
constexpr int kAverageFields[] = {14, 15};

struct TDailyListBenchCase {
  QString Name;
  std::function<QStringList()> Call;
  QString Sql;
};

QString BenchDate(TDateTime value) { return QString::number(value, 'f', 10); }
QString Plain(const QString& cell) { return QString(cell).remove(u','); }

// The page's rows of the days with sales: the day, then the figures.
QStringList PageRows(TFormDailyTotalList* page) {
  const TStringGrid* g = page->GridData;
  QStringList rows;
  const int columns[] = {dlcCustomers,   dlcTechCustomers, dlcMale,        dlcFemale,   dlcShopCustomers,
                         dlcTechSales,   dlcItemSales,     dlcTotalSales,  dlcTax,      dlcGrossSales,
                         dlcCashWithTax, dlcCardWithTax,   dlcGift,        dlcTechAverage, dlcTotalAverage,
                         dlcNextDate,    dlcRegister,      dlcRegisterDiff};
  for (int r = 1; r + 1 < g->RowCount(); ++r) {
    if (g->Cells(dlcTotalSales, r).isEmpty()) continue;
    QStringList fields{FormatDateTime(QStringLiteral("yyyy-mm-dd"), page->StartDate + (r - 1))};
    for (int c : columns) fields << Plain(g->Cells(c, r));
    rows << fields.join(u'|');
  }
  return rows;
}

// One statement for the same figures. The period is given as day serials; settingsType is the
// settings' tax type of the period (the tie rule of the day's tax type), legalRate the rate of
// a day whose slips hold none.
QString DailyListSql(TDateTime start, TDateTime end, int settingsType, double legalRate) {
  const QString range = QStringLiteral("\"Date\" BETWEEN %1 AND %2 AND ShopID BETWEEN 0 AND 9999")
                            .arg(BenchDate(start), BenchDate(end));
  // An amount without tax: an inclusive day's amount (in 1/10000 yen, as the program holds
  // it) as amount / (1 + rate) rounded half to even; where the quotient comes out at a half
  // the exact side of the half decides, as the program's wider arithmetic does.
  const auto net = [](const QString& amount) {
    const QString x = QStringLiteral("ROUND(%1, 4)").arg(amount);
    const QString q = QStringLiteral("(%1/(1+T.Rate))").arg(x);
    const QString n = QStringLiteral("CAST(%1 AS INTEGER)").arg(q);
    return QStringLiteral(
               "(CASE WHEN T.TT<>2 THEN CAST(ROUND(%1) AS INTEGER) WHEN ABS(%2-%3-0.5)>1e-7 THEN CAST(ROUND(%2) AS "
               "INTEGER) WHEN (%3+0.5)*(1+T.Rate)>%1 THEN %3 WHEN (%3+0.5)*(1+T.Rate)<%1 THEN %3+1 ELSE %3+((%3) % 2) END)")
        .arg(x, q, n);
  };
  return QStringLiteral(
             "WITH S AS (SELECT \"Date\" AS D, SUM(TechSalesWithoutTax) AS Tech, SUM(ItemSalesWithoutTax) AS Item, "
             "SUM(TotalSalesWithoutTax) AS TotW, SUM(Tax) AS Tax, SUM(TotalSalesWithTax) AS TotT, SUM(CardSales) AS "
             "Card, SUM(CashSales) AS Cash, SUM(SpecialOff) AS Gift FROM Slip_R WHERE %1 GROUP BY \"Date\"), "
             "C AS (SELECT \"Date\" AS D, COUNT(*) AS Cnt, SUM(TechCount>0) AS TechC, IFNULL(SUM(Sexuality),0) AS "
             "Female, IFNULL(SUM(IsShopCustomer),0) AS Shop, COUNT(NextDate) AS Nxt FROM Slip_R WHERE %1 AND "
             "(IsClaim IS NULL OR IsClaim=0) GROUP BY \"Date\"), "
             "T AS (SELECT \"Date\" AS D, CASE WHEN SUM(TaxType=1)>SUM(TaxType=2) THEN 1 WHEN "
             "SUM(TaxType=2)>SUM(TaxType=1) THEN 2 ELSE %2 END AS TT, IFNULL(MAX(TaxRate),%7) AS Rate FROM Slip WHERE %1 GROUP BY "
             "\"Date\"), "
             "K AS (SELECT \"Date\" AS D, SUM(CostType*Price) AS Cost FROM Cost WHERE %1 GROUP BY \"Date\"), "
             "M AS (SELECT \"Date\" AS D, SUM(CoinType_01+CoinType_02*5+CoinType_03*10+CoinType_04*50+CoinType_05*100+"
             "CoinType_06*500+CoinType_07*1000+CoinType_08*2000+CoinType_09*5000+CoinType_10*10000) AS Counted FROM "
             "Coin_Cnt WHERE %1 GROUP BY \"Date\") "
             "SELECT strftime('%Y-%m-%d', S.D + 2415018.5), IFNULL(C.Cnt,''), IFNULL(C.TechC,''), "
             "IFNULL(C.Cnt-C.Female,''), IFNULL(C.Female,''), IFNULL(C.Shop,''), %3, %4, "
             "CAST(ROUND(CASE WHEN T.TT=2 THEN S.TotT-S.Tax ELSE S.TotW END) AS INTEGER), CAST(ROUND(S.Tax) AS INTEGER), "
             "CAST(ROUND(S.TotT) AS INTEGER), CAST(ROUND(S.Cash) AS INTEGER), CAST(ROUND(S.Card) AS INTEGER), "
             "CAST(ROUND(S.Gift) AS INTEGER), "
             "CASE WHEN IFNULL(C.TechC,0)=0 THEN '-' ELSE %5 END, CASE WHEN IFNULL(C.Cnt,0)=0 THEN '-' ELSE %6 END, "
             "IFNULL(C.Nxt,''), CAST(ROUND(S.Cash+IFNULL(K.Cost,0)) AS INTEGER), "
             "CASE WHEN IFNULL(M.Counted,0)=0 THEN '-' ELSE (CASE WHEN ROUND(M.Counted-S.Cash-IFNULL(K.Cost,0))>0 "
             "THEN '+' ELSE '' END) || CAST(ROUND(M.Counted-S.Cash-IFNULL(K.Cost,0)) AS INTEGER) END "
             "FROM S LEFT JOIN C ON C.D=S.D LEFT JOIN T ON T.D=S.D LEFT JOIN K ON K.D=S.D LEFT JOIN M ON M.D=S.D "
             "ORDER BY S.D")
      .arg(range, QString::number(settingsType), net(QStringLiteral("S.Tech")), net(QStringLiteral("S.Item")),
           net(QStringLiteral("S.Tech*1.0/C.TechC")), net(QStringLiteral("S.TotW*1.0/C.Cnt")), QString::number(legalRate));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchArgs args;
  if (!ParseBenchArgs(app.arguments(), args, "bench_dailylist [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]"))
    return 2;
  QTemporaryDir temp;
  const QString large = BenchLargeFolder(args, temp.path());
  if (!GenerateSalonFolderIfMissing(large, LargeFolderOptions(), "bench_dailylist")) return 1;

  BenchOpenSalon(large);
  InstallAnalysisHooks();
  const QString file = BenchDatabaseFile();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  const TDateTime lastSlip = session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip")).toDouble();
  const TDateTime monthStart = StartOfTheMonth(IncMonth(lastSlip, -1));
  const TDateTime monthEnd = DateOf(EndOfTheMonth(monthStart));
  const TDateTime yearStart = IncMonth(monthStart, -11);

  TFormDailyTotalList* page = GetFormDailyTotalList();
  page->SetShop(nullptr);
  page->ComboInsertTotalRow->setCurrentIndex(0);
  page->CBoxShowReg->setChecked(true);
  page->SetTaxMode(1);

  std::vector<TDailyListBenchCase> cases;
  struct TPeriod {
    const char* Name;
    TDateTime Start, End;
  };
  for (const TPeriod& p : {TPeriod{"1ヶ月", monthStart, monthEnd}, TPeriod{"1年", yearStart, monthEnd}}) {
    const TDateTime start = p.Start, end = p.End;
    cases.push_back({QStringLiteral("日集計一覧 %1 全店 レジ金").arg(QString::fromUtf8(p.Name)),
                     [=] {
                       page->SetPeriod(start, end);
                       return PageRows(page);
                     },
                     DailyListSql(start, end, Environment->GetTaxTypeOfDate(start), GetConsumptionTaxRate(start))});
  }

  std::printf("%-32s %12s %12s %7s  %s\n", "case", "page ms", "sqlite3 ms", "ratio", "figures");
  int differ = 0;
  for (const TDailyListBenchCase& c : cases) {
    if (!args.Only.isEmpty() && !c.Name.contains(args.Only)) continue;
    QStringList ours;
    const TBenchComparison r =
        BenchCompareWithShell(file, c.Sql, args.Rounds, args.Repeats, [&] { ours = c.Call(); }, [&] { return ours; });
    const double m = r.ModuleMs, s = r.ShellMs;
    // The two averages divide and convert in the program's wider arithmetic: where the shell's
    // quotient lands on a half the two may round apart by one yen; every other figure must match.
    int halves = 0;
    bool same = r.Same;
    if (!same && r.Ours.size() == r.First.Rows.size()) {
      same = true;
      for (qsizetype i = 0; i < r.Ours.size() && same; ++i) {
        QStringList a = r.Ours[i].split(u'|'), b = r.First.Rows[i].split(u'|');
        if (a.size() != b.size() || a.size() <= kAverageFields[1]) {
          same = false;
          break;
        }
        bool half = false;
        for (int f : kAverageFields) {
          bool okA = false, okB = false;
          const double x = a[f].toDouble(&okA), y = b[f].toDouble(&okB);
          if (okA && okB && x != y && std::abs(x - y) <= 1) {
            half = true;
            a[f] = b[f];
          }
        }
        same = BenchSameRows({a.join(u'|')}, {b.join(u'|')});
        if (half) ++halves;
      }
    }
    const QString figures = QStringLiteral("%1 days").arg(r.Ours.size()) +
                            (halves ? QStringLiteral(", %1 with an average a yen apart at a half").arg(halves) : QString());
    // Where they differ: the first row that is not the same (or the count).
    QString first;
    for (qsizetype i = 0; i < std::max(r.Ours.size(), r.First.Rows.size()) && first.isEmpty(); ++i)
      if (i >= r.Ours.size() || i >= r.First.Rows.size() || !BenchSameRows({r.Ours[i]}, {r.First.Rows[i]}))
        first = r.Ours.value(i) + QStringLiteral(" / ") + r.First.Rows.value(i);
    std::printf("%-32s %12.3f %12.3f %7.2f  %s\n", c.Name.toUtf8().constData(), m, s, s > 0 ? m / s : 0.0,
                same ? qPrintable(QStringLiteral("same (") + figures + u')')
                       : qPrintable(QStringLiteral("DIFFER (%1 / %2 days): ").arg(r.Ours.size()).arg(r.First.Rows.size()) +
                                    first + u' ' + r.First.Error));
    std::fflush(stdout);
    if (!same) ++differ;
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  delete page;
  BenchCloseSalon();
  return differ == 0 ? 0 : 3;
}
