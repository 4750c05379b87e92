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
// The figures compared are every cell the grid shows: for every day of the period (those
// without slips too) customers, technique customers, men, women, shop customers, the sales
// columns (the rounding column when the settings round), the averages, next visits, register
// money and difference; and the 合計 row.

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


struct TDailyListBenchCase {
  QString Name;
  std::function<QStringList()> Call;
  QString Sql;
};

QString BenchDate(TDateTime value) { return QString::number(value, 'f', 10); }
QString Plain(const QString& cell) { return QString(cell).remove(u','); }

// The columns the page shows with the register columns and a display without tax (cash and
// card without tax stay hidden; the rounding column shows when the settings round).
std::vector<int> ShownColumns(bool rounded) {
  std::vector<int> columns{dlcCustomers,   dlcTechCustomers, dlcMale,   dlcFemale,      dlcShopCustomers,
                           dlcTechSales,   dlcItemSales,     dlcTotalSales, dlcTax};
  if (rounded) columns.push_back(dlcRounded);
  for (int c : {dlcGrossSales, dlcCashWithTax, dlcCardWithTax, dlcGift, dlcTechAverage, dlcTotalAverage, dlcNextDate,
                dlcRegister, dlcRegisterDiff})
    columns.push_back(c);
  return columns;
}

// Every row of the page's grid: each day of the period (the day, then every shown cell, empty
// where the day has none) and the 合計 row.
QStringList PageRows(TFormDailyTotalList* page, bool rounded) {
  const TStringGrid* g = page->GridData;
  QStringList rows;
  const std::vector<int> columns = ShownColumns(rounded);
  for (int r = 1; r < g->RowCount(); ++r) {
    const bool total = r + 1 == g->RowCount();
    QStringList fields{total ? g->Cells(dlcDay, r) : FormatDateTime(QStringLiteral("yyyy-mm-dd"), page->StartDate + (r - 1))};
    for (int c : columns) fields << Plain(g->Cells(c, r));
    rows << fields.join(u'|');
  }
  return rows;
}

// One statement for the same figures. The period is given as day serials; settingsType is the
// settings' tax type of the period (the tie rule of the day's tax type), legalRate the rate of
// a day whose slips hold none. Every day of the period gives a row (a day without slips only
// its register money), then the 合計 row sums the shown whole-yen cells of the days ('-' and
// empty cells count nothing) and divides its averages from them. The day's slips are read once
// for their sales and (those that are no claim) their customers.
QString DailyListSql(TDateTime start, TDateTime end, int settingsType, double legalRate, bool rounded) {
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
  const QString yen = QStringLiteral("CAST(ROUND(%1) AS INTEGER)");
  // The day rows as numbers (NULL: an empty cell; the averages' and the difference's '-' kept
  // apart in a flag), the shown text made from them below.
  const QString dayRows = QStringLiteral(
      "SELECT d.D AS D, C.Cnt AS Cust, C.TechC AS TechC, C.Cnt-C.Female AS Male, C.Female AS Female, C.Shop AS Shop, "
      "CASE WHEN S.D IS NULL THEN NULL ELSE %1 END AS Tech, CASE WHEN S.D IS NULL THEN NULL ELSE %2 END AS Item, "
      "%3 AS Total, %4 AS Tax, %5 AS Rounded, %6 AS Gross, %7 AS Cash, %8 AS Card, %9 AS Gift, "
      "CASE WHEN S.D IS NULL THEN NULL WHEN IFNULL(C.TechC,0)=0 THEN '-' ELSE %10 END AS TechAvg, "
      "CASE WHEN S.D IS NULL THEN NULL WHEN IFNULL(C.Cnt,0)=0 THEN '-' ELSE %11 END AS TotalAvg, C.Nxt AS Nxt, "
      "CAST(ROUND(IFNULL(S.Cash,0)+IFNULL(K.Cost,0)) AS INTEGER) AS Reg, "
      "CASE WHEN IFNULL(M.Counted,0)=0 THEN NULL ELSE CAST(ROUND(M.Counted-IFNULL(S.Cash,0)-IFNULL(K.Cost,0)) AS INTEGER) END AS Diff "
      "FROM d LEFT JOIN S ON S.D=d.D LEFT JOIN C ON C.D=d.D LEFT JOIN T ON T.D=d.D LEFT JOIN K ON K.D=d.D "
      "LEFT JOIN M ON M.D=d.D")
      .arg(net(QStringLiteral("S.Tech")), net(QStringLiteral("S.Item")),
           yen.arg(QStringLiteral("CASE WHEN T.TT=2 THEN S.TotT-S.Tax ELSE S.TotW END")), yen.arg(QStringLiteral("S.Tax")),
           yen.arg(QStringLiteral("CASE WHEN T.TT=2 THEN S.TotT-S.TotW ELSE S.TotT-(S.TotW+S.Tax) END")),
           yen.arg(QStringLiteral("S.TotT")), yen.arg(QStringLiteral("S.Cash")), yen.arg(QStringLiteral("S.Card")),
           yen.arg(QStringLiteral("S.Gift")))
      .arg(net(QStringLiteral("S.Tech*1.0/C.TechC")), net(QStringLiteral("S.TotW*1.0/C.Cnt")));
  const QString roundedDay = rounded ? QStringLiteral("IFNULL(Rounded,''), ") : QString();
  const QString roundedTotal = rounded ? QStringLiteral("SUM(IFNULL(Rounded,0)), ") : QString();
  return QStringLiteral(
             "WITH RECURSIVE d(D) AS (SELECT %8 UNION ALL SELECT D+1 FROM d WHERE D+1<=%9), "
             "S AS MATERIALIZED (SELECT \"Date\" AS D, SUM(TechSalesWithoutTax) AS Tech, SUM(ItemSalesWithoutTax) AS Item, "
             "SUM(TotalSalesWithoutTax) AS TotW, SUM(Tax) AS Tax, SUM(TotalSalesWithTax) AS TotT, SUM(CardSales) AS "
             "Card, SUM(CashSales) AS Cash, SUM(SpecialOff) AS Gift, SUM(N) AS Cnt, SUM(N AND TechCount>0) AS TechC, "
             "IFNULL(SUM(CASE WHEN N THEN Sexuality END),0) AS Female, IFNULL(SUM(CASE WHEN N THEN IsShopCustomer END),0) AS "
             "Shop, COUNT(CASE WHEN N THEN NextDate END) AS Nxt FROM (SELECT \"Date\", TechSalesWithoutTax, "
             "ItemSalesWithoutTax, TotalSalesWithoutTax, Tax, TotalSalesWithTax, CardSales, CashSales, SpecialOff, TechCount, "
             "Sexuality, IsShopCustomer, NextDate, (IsClaim IS NULL OR IsClaim=0) AS N FROM Slip_R WHERE %1) GROUP BY \"Date\"), "
             "C AS (SELECT D, Cnt, TechC, Female, Shop, Nxt FROM S WHERE Cnt>0), "
             "T AS (SELECT \"Date\" AS D, CASE WHEN SUM(TaxType=1)>SUM(TaxType=2) THEN 1 WHEN "
             "SUM(TaxType=2)>SUM(TaxType=1) THEN 2 ELSE %2 END AS TT, IFNULL(MAX(TaxRate),%3) AS Rate FROM Slip WHERE %1 GROUP BY "
             "\"Date\"), "
             "K AS (SELECT \"Date\" AS D, SUM(CostType*Price) AS Cost FROM Cost WHERE %1 GROUP BY \"Date\"), "
             "M AS (SELECT \"Date\" AS D, SUM(CoinType_01+CoinType_02*5+CoinType_03*10+CoinType_04*50+CoinType_05*100+"
             "CoinType_06*500+CoinType_07*1000+CoinType_08*2000+CoinType_09*5000+CoinType_10*10000) AS Counted FROM "
             "Coin_Cnt WHERE %1 GROUP BY \"Date\"), "
             "x AS MATERIALIZED (%4) "
             "SELECT * FROM (SELECT strftime('%Y-%m-%d', D + 2415018.5), IFNULL(Cust,''), IFNULL(TechC,''), IFNULL(Male,''), "
             "IFNULL(Female,''), IFNULL(Shop,''), IFNULL(Tech,''), IFNULL(Item,''), IFNULL(Total,''), IFNULL(Tax,''), %5"
             "IFNULL(Gross,''), IFNULL(Cash,''), IFNULL(Card,''), IFNULL(Gift,''), IFNULL(TechAvg,''), IFNULL(TotalAvg,''), "
             "IFNULL(Nxt,''), Reg, CASE WHEN Diff IS NULL THEN '-' WHEN Diff>0 THEN '+' || Diff ELSE Diff END FROM x ORDER BY D) "
             "UNION ALL SELECT '合計', SUM(IFNULL(Cust,0)), SUM(IFNULL(TechC,0)), SUM(IFNULL(Male,0)), SUM(IFNULL(Female,0)), "
             "SUM(IFNULL(Shop,0)), SUM(IFNULL(Tech,0)), SUM(IFNULL(Item,0)), SUM(IFNULL(Total,0)), SUM(IFNULL(Tax,0)), %6"
             "SUM(IFNULL(Gross,0)), SUM(IFNULL(Cash,0)), SUM(IFNULL(Card,0)), SUM(IFNULL(Gift,0)), "
             "CASE WHEN SUM(IFNULL(TechC,0))=0 THEN '' ELSE CAST(ROUND(1.0*SUM(IFNULL(Tech,0))/SUM(IFNULL(TechC,0))) AS INTEGER) END, "
             "CASE WHEN SUM(IFNULL(Cust,0))=0 THEN '' ELSE CAST(ROUND(1.0*SUM(IFNULL(Total,0))/SUM(IFNULL(Cust,0))) AS INTEGER) END, "
             "SUM(IFNULL(Nxt,0)), SUM(Reg), %7 FROM x")
      .arg(range, QString::number(settingsType), QString::number(legalRate), dayRows, roundedDay, roundedTotal,
           QStringLiteral("CASE WHEN SUM(IFNULL(Diff,0))>0 THEN '+' ELSE '' END || SUM(IFNULL(Diff,0))"),
           QString::number(std::floor(start), 'f', 0), QString::number(std::floor(end), 'f', 0));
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
  const bool rounded = Environment->RoundType != 0;
  struct TPeriod {
    const char* Name;
    TDateTime Start, End;
  };
  for (const TPeriod& p : {TPeriod{"1ヶ月", monthStart, monthEnd}, TPeriod{"1年", yearStart, monthEnd}}) {
    const TDateTime start = p.Start, end = p.End;
    cases.push_back({QStringLiteral("日集計一覧 %1 全店 レジ金").arg(QString::fromUtf8(p.Name)),
                     [=] {
                       page->SetPeriod(start, end);
                       return PageRows(page, rounded);
                     },
                     DailyListSql(start, end, Environment->GetTaxTypeOfDate(start), GetConsumptionTaxRate(start), rounded)});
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
    // Their fields in a row (after the day), one further on with the rounding column.
    const int averageFields[] = {rounded ? 15 : 14, rounded ? 16 : 15};
    int halves = 0;
    bool same = r.Same;
    if (!same && r.Ours.size() == r.First.Rows.size()) {
      same = true;
      for (qsizetype i = 0; i < r.Ours.size() && same; ++i) {
        QStringList a = r.Ours[i].split(u'|'), b = r.First.Rows[i].split(u'|');
        if (a.size() != b.size() || a.size() <= averageFields[1]) {
          same = false;
          break;
        }
        bool half = false;
        for (int f : averageFields) {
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
    const QString figures = QStringLiteral("%1 rows, %2 cells").arg(r.Ours.size()).arg(BenchCellCount(r.Ours)) +
                            (halves ? QStringLiteral(", %1 with an average a yen apart at a half").arg(halves) : QString());
    // Where they differ: the first row that is not the same (or the count).
    QString first;
    for (qsizetype i = 0; i < std::max(r.Ours.size(), r.First.Rows.size()) && first.isEmpty(); ++i)
      if (i >= r.Ours.size() || i >= r.First.Rows.size() || !BenchSameRows({r.Ours[i]}, {r.First.Rows[i]}))
        first = r.Ours.value(i) + QStringLiteral(" / ") + r.First.Rows.value(i);
    std::printf("%-32s %12.3f %12.3f %7.2f  %s\n", c.Name.toUtf8().constData(), m, s, s > 0 ? m / s : 0.0,
                same ? qPrintable(QStringLiteral("same (") + figures + u')')
                       : qPrintable(QStringLiteral("DIFFER (%1 / %2 rows): ").arg(r.Ours.size()).arg(r.First.Rows.size()) +
                                    first + u' ' + r.First.Error));
    std::fflush(stdout);
    if (!same) ++differ;
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  delete page;
  BenchCloseSalon();
  return differ == 0 ? 0 : 3;
}
