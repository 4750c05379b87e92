// The analyses on the large folder (100,000 customers, about 1,000,000 slip lines), each
// case a call of the program's module or page beside one hand-written statement that the
// sqlite3 shell runs on the same file: the two must give the same figures (checked, and
// printed when they differ), then both are timed, interleaved round by round, and the
// medians and their ratio printed with the machine's load.
//
//   bench_analyses [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]
//     --large DIR   the large folder (made there by the generator when it holds no data)
//     --root DIR    where to make it when --large is not given (DIR/large); default: a
//                   temporary folder, removed afterwards
//     --rounds N    rounds of the interleaved timing (5)
//     --repeats N   calls (and shell runs) per round, one figure a call (20)
//     --case TEXT   only the cases whose name holds the text
//
// A case is one row of the table in main(): its name, the call (giving its figures as rows
// of "|"-joined text, as the shell prints them) and the statement. Analyses built later add
// their rows. The shell's figure is one run of the statement without the shell's own start
// (see bench/common/BenchShell.h); the call's figure is one call in this process.

#include "analyses/base/VesmarAnalyzes.h"
#include "analyses/base/VesmarCustomTermAnalyzeFm.h"
#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "bench/common/BenchShell.h"
#include "bench/gen/VesmarGenData.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "shell/start/AnalysisHooks.h"
#include "shopreports/frellin/VesmarAnalyzeForFrellinDm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct TAnalysesBenchCase {
  QString Name;
  std::function<QStringList()> Call;
  QString Sql;
};

double AnalysesBenchMedian(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Numbers are compared as numbers (the shell prints 0.1 where the program holds
// 0.1000000000000000055...), every other field as text.
bool AnalysesBenchSameField(const QString& a, const QString& b) {
  bool okA = false, okB = false;
  const double x = a.toDouble(&okA), y = b.toDouble(&okB);
  if (okA && okB) return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
  return a == b;
}

bool AnalysesBenchSameRows(const QStringList& ours, const QStringList& shell) {
  if (ours.size() != shell.size()) return false;
  for (int r = 0; r < ours.size(); ++r) {
    const QStringList a = ours[r].split(u'|'), b = shell[r].split(u'|');
    if (a.size() != b.size()) return false;
    for (int c = 0; c < a.size(); ++c)
      if (!AnalysesBenchSameField(a[c], b[c])) return false;
  }
  return true;
}

QString AnalysesBenchDate(TDateTime value) { return QString::number(value, 'f', 10); }

// The period tax lookup as one statement: the slip counts of types 1 and 2 decide (equal:
// the type the settings give the start date), the highest rate of the types 0 to 2 (none:
// the legal rate of the start date).
QString AnalysesBenchTaxSql(int startShop, int endShop, TDateTime start, TDateTime end) {
  const int inForce = Environment->GetTaxTypeOfDate(start);
  return QStringLiteral(
             "SELECT CASE WHEN SUM(S.TaxType=1) > SUM(S.TaxType=2) THEN 1 WHEN SUM(S.TaxType=2) > SUM(S.TaxType=1) "
             "THEN 2 ELSE %1 END, COALESCE(MAX(CASE WHEN S.TaxType IN (0,1,2) THEN S.TaxRate END), %2) FROM Slip S "
             "WHERE S.ShopID BETWEEN %3 AND %4 AND S.\"Date\" BETWEEN %5 AND %6")
      .arg(inForce)
      .arg(QString::number(GetConsumptionTaxRate(start), 'g', 17))
      .arg(startShop)
      .arg(endShop)
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

QString AnalysesBenchTaxRow(uint8_t type, double rate) {
  return QStringLiteral("%1|%2").arg(type).arg(QString::number(rate, 'g', 17));
}

// A period page that loads nothing of its own: what every TermChanged of a page costs the base.
class TAnalysesBenchPage : public TFormCustomTermAnalyze {
 public:
  using TFormCustomTermAnalyze::TFormCustomTermAnalyze;
};

// The staff score table's visit figures as one statement over the visit rows: per staff
// member with visits, the non-claim visits, the new ones, those named to the visit's own staff
// member, the technique sales and the total sales.
QString AnalysesBenchStaffScoreSql(int startShop, int endShop, TDateTime start, TDateTime end) {
  return QStringLiteral(
             "SELECT V.StaffID, SUM(V.IsClaim=0), SUM(V.IsClaim=0 AND V.CustomerTypeID=1), "
             "SUM(V.IsClaim=0 AND V.NamedStaffID=V.StaffID), SUM(V.TechSalesWithoutTax), "
             "SUM(V.TechSalesWithoutTax)+SUM(V.ItemSalesWithoutTax) FROM Slip_V V WHERE V.ShopID BETWEEN %1 AND %2 "
             "AND V.\"Date\" BETWEEN %3 AND %4 GROUP BY V.StaffID ORDER BY V.StaffID")
      .arg(startShop)
      .arg(endShop)
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

QStringList AnalysesBenchStaffScoreRows(TDbSession& session) {
  QStringList rows;
  for (const auto& r : session.SelectRows(QStringLiteral(
           "SELECT StaffID, IFNULL(Count_All, 0), IFNULL(Count_New, 0), IFNULL(Count_Named, 0), Sales_Tech, "
           "Sales_Total FROM temp.\"~stf_score_0\" WHERE Sales_Tech IS NOT NULL ORDER BY StaffID"))) {
    QStringList fields;
    for (const QVariant& v : r) fields << v.toString();
    rows << fields.join(u'|');
  }
  return rows;
}

// The slips (per visit type, no claims) with a technique line of either of two large
// categories, per staff member, as one statement over the lines.
QString AnalysesBenchLargeCategorySql(int a, int b, TDateTime start, TDateTime end) {
  return QStringLiteral(
             "SELECT StaffID, COUNT(*) FROM (SELECT MIN(V.StaffID) AS StaffID, SUM(T.LargeCategoryID=%1) AS A, "
             "SUM(T.LargeCategoryID=%2) AS B FROM Slip_T T JOIN Slip_V V ON (T.ShopID=V.ShopID AND "
             "T.SlipID=V.SlipID AND T.VisitTypeID=V.VisitTypeID) JOIN Slip_R R ON (V.ShopID=R.ShopID AND "
             "V.SlipID=R.SlipID) WHERE T.\"Date\" BETWEEN %3 AND %4 AND V.IsClaim=0 AND T.LargeCategoryID BETWEEN 0 "
             "AND 36 GROUP BY T.ShopID, T.SlipID, T.VisitTypeID) WHERE A>0 OR B>0 GROUP BY StaffID ORDER BY StaffID")
      .arg(a)
      .arg(b)
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

// The Frellin sheet's return counts as one statement: each visit of the period (no claim, not
// the shop customer) with an earlier visit of its customer, joined with the non-claim rows of
// the customer's latest earlier date, counted per staff member of those rows.
QString AnalysesBenchFrellinSql(int startShop, int endShop, TDateTime start, TDateTime end) {
  return QStringLiteral(
             "WITH P AS (SELECT V1.CustomerShopID AS CS, V1.CustomerID AS C, MAX(V2.\"Date\") AS LastD FROM Slip_V V1 "
             "JOIN Slip_V V2 ON V1.CustomerShopID=V2.CustomerShopID AND V1.CustomerID=V2.CustomerID AND "
             "V1.\"Date\">V2.\"Date\" WHERE V1.ShopID BETWEEN %1 AND %2 AND V1.\"Date\" BETWEEN %3 AND %4 AND "
             "V1.IsClaim=0 AND V1.IsShopCustomer=0 GROUP BY V1.ShopID, V1.SlipID, V1.CustomerShopID, V1.CustomerID, "
             "V1.StaffID, V1.CustomerTypeID, V1.\"Date\") "
             "SELECT V.StaffID, COUNT(*) FROM P JOIN Slip_V V ON V.CustomerShopID=P.CS AND V.CustomerID=P.C AND "
             "V.\"Date\"=P.LastD WHERE V.IsClaim=0 AND V.StaffID>0 GROUP BY V.StaffID ORDER BY V.StaffID")
      .arg(startShop)
      .arg(endShop)
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

QStringList AnalysesBenchFrellinRows(TMemDataSet& staff) {
  QStringList rows;
  for (staff.First(); !staff.Eof(); staff.Next()) {
    const int count = staff.FieldByName(QStringLiteral("再来客数")).AsInteger();
    if (count > 0) rows << QStringLiteral("%1|%2").arg(staff.FieldByName(QStringLiteral("ID")).AsInteger()).arg(count);
  }
  return rows;
}

bool AnalysesBenchHasData(const QString& dir) {
  return QFile::exists(dir + QStringLiteral("/Database/Vesmar.sqlite"));
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString large, root, only;
  int rounds = 5, repeats = 20;
  for (int i = 1; i < args.size(); ++i) {
    const bool more = i + 1 < args.size();
    if (args[i] == QLatin1String("--large") && more)
      large = args[++i];
    else if (args[i] == QLatin1String("--root") && more)
      root = args[++i];
    else if (args[i] == QLatin1String("--rounds") && more)
      rounds = std::max(1, args[++i].toInt());
    else if (args[i] == QLatin1String("--repeats") && more)
      repeats = std::max(1, args[++i].toInt());
    else if (args[i] == QLatin1String("--case") && more)
      only = args[++i];
    else {
      std::fprintf(stderr, "bench_analyses [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]\n");
      return 2;
    }
  }
  QTemporaryDir temp;
  if (large.isEmpty()) large = (root.isEmpty() ? temp.path() : root) + QStringLiteral("/large");
  if (!AnalysesBenchHasData(large)) {
    try {
      const TGenDataReport r = GenerateSalonFolder(large, LargeFolderOptions());
      std::printf("generated %d customers, %d slips with %d lines in %.1f s\n", r.Customers, r.Slips, r.SlipLines,
                  r.TotalSeconds);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "bench_analyses: %s\n", e.what());
      return 1;
    }
  }

  SetRemoteSessionProbe([] { return false; });
  InitializeEnvironments({QStringLiteral("/INI=") + large + QStringLiteral("/Vesmar_J.ini")});
  InstallDataFolderSettings();
  GetDModuleMaster();
  InstallAnalysisHooks();
  const QString file = Environment->DatabaseDir + u'/' + QString::fromLatin1(TDbSession::DatabaseFileName);
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);

  // The periods: the last whole month of the folder's slips, and the twelve months to its end.
  const TDateTime lastSlip = session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip")).toDouble();
  const TDateTime monthStart = StartOfTheMonth(IncMonth(lastSlip, -1));
  const TDateTime monthEnd = EndOfTheDay(EndOfTheMonth(monthStart));
  const TDateTime yearStart = IncMonth(monthStart, -11);
  const int oneShop = ShopList && !ShopList->IsEmpty() ? ShopList->GetItem(0)->ID() : 1;

  TAnalysesBenchPage* page = CreateChildPage<TAnalysesBenchPage>();
  page->SetTaxType(1);

  std::vector<TAnalysesBenchCase> cases;
  struct TPeriod {
    const char* Name;
    TDateTime Start, End;
  };
  for (const TPeriod& period : {TPeriod{"1ヶ月", monthStart, monthEnd}, TPeriod{"1年", yearStart, monthEnd}})
    for (const bool all : {true, false}) {
      const int startShop = all ? 0 : oneShop, endShop = all ? 9999 : oneShop;
      const TDateTime start = period.Start, end = period.End;
      cases.push_back({QStringLiteral("税区分の判定 %1 %2").arg(QString::fromUtf8(period.Name), all ? QStringLiteral("全店") : QStringLiteral("1店")),
                       [=] {
                         uint8_t type = 0;
                         double rate = 0;
                         LookUpPeriodTax(startShop, endShop, start, end, 0, type, rate);
                         return QStringList{AnalysesBenchTaxRow(type, rate)};
                       },
                       AnalysesBenchTaxSql(startShop, endShop, start, end)});
    }
  cases.push_back({QStringLiteral("期間ページの期間変更 1年 全店"),
                   [=] {
                     page->SetShop(nullptr);
                     page->SetTerm(yearStart, monthEnd);
                     return QStringList{AnalysesBenchTaxRow(page->PeriodTaxType, page->PeriodTaxRate)};
                   },
                   AnalysesBenchTaxSql(0, 9999, yearStart, monthEnd)});

  // The staff score table of a month at one shop and of a year at every shop.
  for (const TPeriod& period : {TPeriod{"1ヶ月 1店", monthStart, monthEnd}, TPeriod{"1年 全店", yearStart, monthEnd}}) {
    const bool all = period.Start == yearStart;
    const TDateTime start = period.Start, end = period.End;
    TShop* shop = all ? nullptr : ShopList->FindByID(oneShop);
    cases.push_back({QStringLiteral("スタッフ成績表 %1").arg(QString::fromUtf8(period.Name)),
                     [=] {
                       GetDModuleAnalyze()->SetShop(shop);
                       GetDModuleAnalyze()->MakeStaffScoreTable(start, end);
                       return AnalysesBenchStaffScoreRows(*session);
                     },
                     AnalysesBenchStaffScoreSql(all ? 0 : oneShop, all ? 9999 : oneShop, start, end)});
  }
  // The slip-by-large-category table of a year and the staff counts of an item over it.
  if (TechLargeCategoryList->Count() >= 2) {
    const int a = TechLargeCategoryList->GetItem(0)->ID(), b = TechLargeCategoryList->GetItem(1)->ID();
    cases.push_back({QStringLiteral("大分類伝票とスタッフ別件数 1年"),
                     [=] {
                       GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(0, 9999, yearStart, monthEnd);
                       TLargeCategoryAnalyzeItemList items(true);
                       auto item = TLargeCategoryAnalyzeItem::NewWithID(1, QStringLiteral("A or B"));
                       item->Categories()->Add(TechLargeCategoryList->GetItem(0));
                       item->Categories()->Add(TechLargeCategoryList->GetItem(1));
                       item->IsOr = true;
                       const TLargeCategoryAnalyzeItem* counted = item.get();
                       items.Add(std::move(item));
                       TStaffList staff(false);
                       staff.AddRefsFrom(AllStaffList);
                       staff.SortByID();
                       TValueTable table(&items, &staff);
                       GetDModuleAnalyze()->SetShop(nullptr);
                       GetDModuleAnalyze()->CountStaffByLargeCategory(&table, 0, yearStart, monthEnd, 0);
                       QStringList rows;
                       for (const TStaff* s : staff)
                         if (const TValueTableElement* cell = table.GetCell(counted, s); cell && cell->Value > 0)
                           rows << QStringLiteral("%1|%2").arg(s->ID()).arg(cell->Value);
                       return rows;
                     },
                     AnalysesBenchLargeCategorySql(a, b, yearStart, monthEnd)});
  }

  // The Frellin staff return sheet's build of a month over every shop.
  cases.push_back({QStringLiteral("Frellin再来客数 1ヶ月 全店"),
                   [=] {
                     TDModuleAnalyzeForFrellin* dm = GetDModuleAnalyzeForFrellin();
                     dm->BuildStaffReturnCount(0, 9999, monthStart, monthEnd, 0);
                     return AnalysesBenchFrellinRows(dm->CDSStaff);
                   },
                   AnalysesBenchFrellinSql(0, 9999, monthStart, monthEnd)});

  const qint64 slips = session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Slip")).toLongLong();
  std::printf("%s: %lld slips; %d rounds of %d calls; load %s\n", large.toUtf8().constData(),
              static_cast<long long>(slips), rounds, repeats, BenchLoadAverage().toUtf8().constData());
  std::printf("%-34s %12s %12s %7s  %s\n", "case", "module ms", "sqlite3 ms", "ratio", "figures");
  int differ = 0;
  for (const TAnalysesBenchCase& c : cases) {
    if (!only.isEmpty() && !c.Name.contains(only)) continue;
    const QStringList ours = c.Call();
    const TBenchShellRun first = RunShellStatement(file, c.Sql);
    const bool same = first.Error.isEmpty() && AnalysesBenchSameRows(ours, first.Rows);
    std::vector<double> module, shell;
    for (int r = 0; r < rounds; ++r) {
      QElapsedTimer t;
      t.start();
      for (int k = 0; k < repeats; ++k) c.Call();
      module.push_back(t.nsecsElapsed() / 1e6 / repeats);
      shell.push_back(RunShellStatement(file, c.Sql, repeats - 1).StatementSeconds * 1000);
    }
    const double m = AnalysesBenchMedian(module), s = AnalysesBenchMedian(shell);
    std::printf("%-34s %12.3f %12.3f %7.2f  %s\n", c.Name.toUtf8().constData(), m, s, s > 0 ? m / s : 0.0,
                same ? qPrintable(QStringLiteral("same (") + ours.join(u' ') + u')')
                     : qPrintable(QStringLiteral("DIFFER: ") + ours.join(u' ') + QStringLiteral(" / ") +
                                  first.Rows.join(u' ') + u' ' + first.Error));
    std::fflush(stdout);
    if (!same) ++differ;
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  delete page;
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  TDModuleCustom::SetDataFolderSettingsProvider({});
  FinalizeEnvironments();
  return differ == 0 ? 0 : 3;
}
