// The analyses on the large folder (100,000 customers, about 1,000,000 slip lines), each
// case a call of the program's module or page beside one hand-written statement that the
// sqlite3 shell runs on the same file: the two must give the same figures (checked, and
// printed when they differ), then both are timed, interleaved round by round, and the
// medians and their ratio printed with the machine's load.
//
//   bench_analyses [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]
//                  [--months N,N...]
//     --large DIR   the large folder (made there by the generator when it holds no data)
//     --root DIR    where to make it when --large is not given (DIR/large); default: a
//                   temporary folder, removed afterwards
//     --rounds N    rounds of the interleaved timing (5)
//     --repeats N   calls (and shell runs) per round, one figure a call (20)
//     --case TEXT   only the cases whose name holds the text (A|B: one of the texts)
//     --months N,N  the lengths (whole months ending with the last one) of the cases timed at
//                   several lengths (1)
//
// A case is one row of the table in main(): its name, the call (giving its figures as rows
// of "|"-joined text, as the shell prints them) and the statement, which computes every
// figure the call gives (a page's: every cell it shows) and is written to read each table
// once, through the indexes the salon has. The shell's figure is one run of the statement
// without the shell's own start (see bench/common/BenchShell.h); the call's figure is one call
// in this process. The line says how many rows and cells agree. VESMAR_BENCH_SQL_DIR names a
// folder that receives each case's statement as "<case>.sql".
//
// The yearly chain sheets (Vandry, Umbrio, Grenna, QUENO) are timed against every cell by
// bench_sheets, the salary score collection by bench_salary_scores.

#include "analyses/data/VesmarAnalyzeDm.h"
#include "analyses/data/VesmarCompareLastYearDm.h"
#include "analyses/data/VesmarCustomerAnalyzeDm.h"
#include "analyses/data/VesmarTechAnalyzeDm.h"
#include "analyses/data/VesmarTimeDistributionDm.h"
#include "analyses/data/VesmarTransitionDm.h"
#include "analyses/pages/VesmarAnalyzeByCustomerTypeFm.h"
#include "analyses/pages/VesmarClaimAnalyzeFm.h"
#include "analyses/pages/VesmarCustomerCategorizeFm.h"
#include "analyses/pages/VesmarDailyTotalListStaffFm.h"
#include "analyses/pages/VesmarMoveCarteFm.h"
#include "backoffice/ranking/VesmarRankingFm.h"
#include "analyses/pages/VesmarStaffMenuTotalFm.h"
#include "analyses/pages/VesmarTechCategoryTotalByStaffFm.h"
#include "analyses/pages/VesmarTotalOfYearFm.h"
#include "analyses/pages/VesmarTransitionOfTotalFm.h"
#include "analyses/pages/VesmarWorkAnalyzeFm.h"
#include "backoffice/ranking/VesmarRankingDm.h"
#include "bench/common/BenchArgs.h"
#include "bench/common/BenchSalon.h"
#include "bench/common/BenchShell.h"
#include "bench/gen/VesmarGenData.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarValueItems.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbSession.h"
#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzeBaseTools.h"
#include "reports/VesmarAnalyzes.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "scores/model/QaScoreClasses.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/model/VesmarScores.h"
#include "scores/team/VesmarGVXDm.h"
#include "shell/start/AnalysisHooks.h"
#include "shopreports/crew/VesmarRankingCrewFm.h"
#include "shopreports/druvan/VesmarAnalyzeForDruvanFm.h"
#include "shopreports/frellin/VesmarAnalyzeForFrellinDm.h"
#include "shopreports/kelvo/VesmarAnalyzeForKelvoDm.h"
#include "shopreports/kelvo/VesmarAnalyzeForKelvoFm.h"
#include "shopreports/lumeri/VesmarAnalyzeForLumeriFm.h"
#include "shopreports/melrin/VesmarAnalyzeForMelrin_StaffDailyFm.h"
#include "shopreports/nelva/VesmarNelvaDm.h"
#include "shopreports/original/VesmarOriginalDm.h"
#include "shopreports/ostavia/VesmarAnalyzeForOstaviaDm.h"
#include "shopreports/pelmora/VesmarAnalyzeForPelmoraDm.h"
#include "shopreports/pelmora/VesmarAnalyzeForPelmoraWorkFm.h"
#include "shopreports/solvane/VesmarAnalyzeForSolvaneDm.h"
#include "shopreports/solvane/VesmarAnalyzeForSolvaneFm.h"
#include "shopreports/tarvik/VesmarAnalyzeForTarvikDm.h"
#include "shopreports/tarvik/VesmarAnalyzeForTarvikFm.h"
#include "shopreports/tulu/VesmarAnalyzeForTuluDm.h"
#include "shopreports/vandry/VesmarAnalyzeForVandry2Fm.h"
#include "shopreports/vandry/VesmarAnalyzeForVandry3Fm.h"
#include "shopreports/vantro/VesmarSlipListForVantroFm.h"
#include "shopreports/vivelo/VesmarStaffTotalForViveloFm.h"
#include "shopreports/vivelo/VesmarViveloPay.h"
#include "ui/controls/StringGrid.h"
#include "ui/controls/XvWaitDialog.h"
#include "ui/forms/FormUtility.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <tuple>
#include <map>
#include <set>
#include <memory>
#include <vector>

namespace {

struct TAnalysesBenchCase {
  QString Name;
  std::function<QStringList()> Call;
  QString Sql;
  // When given, the call's figures are taken from here after the first call (what it wrote);
  // the timed calls only do the work.
  std::function<QStringList()> Figures = {};
  // When given, a line printed below the case's figures.
  std::function<QString()> Note = {};
};

// Counts the wait windows that come up (a slow load shows one after a second).
class TAnalysesBenchWaitWatch : public QObject {
 public:
  int Shown = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && dynamic_cast<TXvWaitDlgForm*>(watched)) ++Shown;
    return false;
  }
};

QString AnalysesBenchDate(TDateTime value) { return QString::number(value, 'f', 10); }

// The slip summary's column of a large category ("LargeTechCategory_00" to "_12").
QString AnalysesBenchCategory(int id) { return QStringLiteral("LargeTechCategory_%1").arg(id, 2, 10, QLatin1Char('0')); }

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

// The transition module's period line by job as rows: "ID|visits|sales" per key that has
// visits (the master's own rows among them), "-|..." for no job, "T|..." the grand total.
QStringList AnalysesBenchLineRows(const TValueLine& line) {
  QStringList rows;
  std::vector<std::pair<int, QString>> keyed;
  for (const TValueTableElement* e : *line.Elements())
    if (e->Key && e->Value > 0)
      keyed.emplace_back(e->Key->ID(), QStringLiteral("%1|%2|%3").arg(e->Key->ID()).arg(e->Value).arg(e->Value2, 0, 'f', 0));
  std::sort(keyed.begin(), keyed.end());
  for (const auto& k : keyed) rows << k.second;
  rows << QStringLiteral("-|%1|%2").arg(line.Total()->Value).arg(line.Total()->Value2, 0, 'f', 0);
  rows << QStringLiteral("T|%1|%2").arg(line.SpareElement()->Value).arg(line.SpareElement()->Value2, 0, 'f', 0);
  return rows;
}

// The same by hand: the visit-type rows of technique customers, the job of the slip, a job
// the master does not hold counted with the empty ones.
QString AnalysesBenchJobLineSql(TDateTime start, TDateTime end) {
  return QStringLiteral(
             "WITH s AS (SELECT V.ShopID*10000000000+V.SlipID AS K, V.TechSalesWithoutTax AS T, CASE WHEN R.JobID IN "
             "(SELECT JobID FROM Job) THEN R.JobID END AS J FROM Slip_V V LEFT JOIN Slip_R R ON (V.ShopID=R.ShopID AND "
             "V.SlipID=R.SlipID) WHERE V.ShopID BETWEEN 0 AND 9999 AND V.\"Date\" BETWEEN %1 AND %2 AND "
             "IFNULL(V.IsClaim, 0)=0 AND R.TechCount>0) "
             "SELECT J, COUNT(DISTINCT K), ROUND(SUM(T)) FROM s WHERE J IS NOT NULL GROUP BY J "
             "UNION ALL SELECT '-', COUNT(DISTINCT K), IFNULL(ROUND(SUM(T)), 0) FROM s WHERE J IS NULL "
             "UNION ALL SELECT 'T', COUNT(DISTINCT K), IFNULL(ROUND(SUM(T)), 0) FROM s")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

// The weekday totals as rows "weekday|days|slips|sales" (1 Sunday); by hand the weekday of a
// day serial (serial 1 was a Sunday).
QStringList AnalysesBenchWeekRows(const TValueLine& line) {
  QStringList rows;
  for (int w = 1; w <= 7; ++w)
    if (const TValueTableElement* e = line.GetElement(WeekList->FindByID(w)); e && e->Tag > 0)
      rows << QStringLiteral("%1|%2|%3|%4").arg(w).arg(e->Tag).arg(e->Value).arg(e->Value2, 0, 'f', 0);
  return rows;
}

QString AnalysesBenchWeekSql(TDateTime start, TDateTime end) {
  return QStringLiteral(
             "SELECT (CAST(\"Date\" AS INTEGER)+6)%7+1 AS W, COUNT(DISTINCT CAST(\"Date\" AS INTEGER)), COUNT(*), "
             "ROUND(SUM(TechSalesWithoutTax)) FROM Slip_R WHERE ShopID BETWEEN 0 AND 9999 AND \"Date\" BETWEEN %1 AND %2 "
             "GROUP BY W ORDER BY W")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

// The slots of 30 minutes from 9:00 to 23:00 as rows "hhnn|present|days" for the slots with
// someone present; by hand the minutes of the in- and out-times rounded down and up.
QStringList AnalysesBenchTimeRows(const TValueLine& line) {
  QStringList rows;
  for (const TValueTableElement* e : *line.Elements())
    if (e->Key && e->Value > 0) rows << QStringLiteral("%1|%2|%3").arg(e->Key->ID()).arg(e->Value).arg(e->Value2);
  return rows;
}

QString AnalysesBenchTimeSql(TDateTime start, TDateTime end) {
  return QStringLiteral(
             "WITH RECURSIVE slot(m) AS (SELECT 540 UNION ALL SELECT m+30 FROM slot WHERE m+30<=1380), "
             "s AS (SELECT CAST(\"Date\" AS INTEGER) AS D, "
             "CAST((InTime-CAST(InTime AS INTEGER))*1440+0.0001 AS INTEGER)/30*30 AS F, "
             "CASE WHEN OutTime IS NULL THEN 0 ELSE "
             "(CAST((OutTime-CAST(OutTime AS INTEGER))*1440+0.0001 AS INTEGER)+29)/30*30 END AS L "
             "FROM Slip_R WHERE ShopID BETWEEN 0 AND 9999 AND \"Date\" BETWEEN %1 AND %2 AND InTime IS NOT NULL) "
             "SELECT m/60*100+m%60, COUNT(*), (SELECT COUNT(DISTINCT D) FROM s) FROM slot JOIN s ON m>=F AND m<L "
             "GROUP BY m ORDER BY m")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

// The cycle page's plot over its work tables: "points|spend sum|cycle sum|points with a last
// visit's staff member"; by hand the same from the slips (the averages divided as reals, as
// the module's statements divide).
QStringList AnalysesBenchCycleRows(TDateTime start, TDateTime end) {
  TDModuleCustomerAnalyze* dm = GetDModuleCustomerAnalyze();
  dm->MakeLastVisitTables(0, 9999, start, end, 0);
  dm->MakeCyclePreTable(0, 9999, start, end, 0, 0);
  TQuery& q = dm->QueryTool;
  TDataSetCloser close(q);
  q.Close();
  q.SetSQLText(TDModuleCustomerAnalyze::PlotSQL());
  q.Open();
  long long n = 0, staffed = 0;
  double spend = 0, cycle = 0;
  for (; !q.Eof(); q.Next()) {
    ++n;
    spend += q.FieldByName(QStringLiteral("AvgSales")).AsFloat();
    cycle += q.FieldByName(QStringLiteral("AvgCycle")).AsFloat();
    if (!q.FieldByName(QStringLiteral("StaffID")).IsNull()) ++staffed;
  }
  return {QStringLiteral("%1|%2|%3|%4").arg(n).arg(spend, 0, 'f', 0).arg(cycle, 0, 'f', 1).arg(staffed)};
}

QString AnalysesBenchCycleSql(TDateTime start, TDateTime end) {
  return QStringLiteral(
             "WITH lv0 AS (SELECT CustomerShopID AS A, CustomerID AS B, MAX(\"Date\") AS D FROM Slip_R WHERE ShopID "
             "BETWEEN 0 AND 9999 AND \"Date\" BETWEEN %1 AND %2 AND IFNULL(IsClaim, 0)=0 GROUP BY 1, 2), "
             "lv1 AS (SELECT R.CustomerShopID AS A, R.CustomerID AS B, R.StaffID AS S FROM Slip_R R JOIN lv0 ON "
             "R.CustomerShopID=lv0.A AND R.CustomerID=lv0.B AND R.\"Date\"=lv0.D WHERE R.ShopID BETWEEN 0 AND 9999 AND "
             "R.\"Date\" BETWEEN %1 AND %2 AND IFNULL(R.IsClaim, 0)=0), "
             "pre AS (SELECT CustomerShopID AS A, CustomerID AS B, COUNT(*) AS N, SUM(TechSalesWithoutTax) AS T, "
             "MAX(\"Date\")-MIN(\"Date\") AS P FROM Slip_R WHERE IFNULL(IsClaim, 0)=0 AND IFNULL(IsShopCustomer, 0)=0 AND "
             "ShopID BETWEEN 0 AND 9999 AND \"Date\" BETWEEN %1 AND %2 GROUP BY 1, 2 HAVING COUNT(*)>1) "
             "SELECT COUNT(*), ROUND(SUM(1.0*pre.T/pre.N)), printf('%.1f', SUM(1.0*pre.P/(pre.N-1))), COUNT(lv1.S) FROM pre "
             "LEFT JOIN lv1 ON pre.A=lv1.A AND pre.B=lv1.B")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

// The monthly table by area as rows "yyyymm|area|visits|sales", "-" for the visits whose
// customer has no listed area.
QStringList AnalysesBenchTableRows(const TValueTable& table, const TDateItemList& months) {
  QStringList rows;
  for (const TDateItem* month : months) {
    const int ym = month->Year * 100 + month->Month;
    std::vector<std::pair<int, QString>> keyed;
    for (const TNumberedObject* key : *table.Columns)
      if (const TValueTableElement* cell = table.GetCell(month, key); cell && cell->Value > 0)
        keyed.emplace_back(key->ID(), QStringLiteral("%1|%2|%3|%4").arg(ym).arg(key->ID()).arg(cell->Value).arg(cell->Value2, 0, 'f', 0));
    std::sort(keyed.begin(), keyed.end());
    for (const auto& k : keyed) rows << k.second;
    if (const TValueTableElement* extra = table.GetCell(month, nullptr); extra && extra->Value > 0)
      rows << QStringLiteral("%1|-|%2|%3").arg(ym).arg(extra->Value).arg(extra->Value2, 0, 'f', 0);
  }
  return rows;
}

QString AnalysesBenchAreaTableSql(TDateTime start, TDateTime end, const QString& areas) {
  return QStringLiteral(
             "WITH s AS (SELECT CAST(strftime('%Y', V.\"Date\" + 2415018.5) AS INTEGER)*100+CAST(strftime('%m', "
             "V.\"Date\" + 2415018.5) AS INTEGER) AS YM, V.ShopID*10000000000+V.SlipID AS K, V.TechSalesWithoutTax AS T, "
             "CASE WHEN C.AreaID IN (%3) THEN C.AreaID END AS A FROM Slip_V V JOIN Customer C ON "
             "(V.CustomerShopID=C.ShopID AND V.CustomerID=C.CustomerID) WHERE V.\"Date\" BETWEEN %1 AND %2 AND "
             "IFNULL(V.IsClaim, 0)=0) "
             "SELECT YM, IFNULL(A, '-'), COUNT(DISTINCT K), ROUND(SUM(T)) FROM s GROUP BY YM, A "
             "ORDER BY YM, A IS NULL, A")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end), areas);
}

// A period page that loads nothing of its own: what every TermChanged of a page costs the base.
class TAnalysesBenchPage : public TFormCustomTermAnalyze {
 public:
  using TFormCustomTermAnalyze::TFormCustomTermAnalyze;
};

// The staff score table as one statement: per staff member with visits, introductions,
// approaches or menu shares of the period, the table's 27 columns (empty where the table
// leaves them empty), with the default settings (the menu shares only give rows).
QString AnalysesBenchStaffScoreSql(int startShop, int endShop, TDateTime start, TDateTime end) {
  const QString shops = QStringLiteral("BETWEEN %1 AND %2").arg(startShop).arg(endShop);
  const QString period = QStringLiteral("BETWEEN %1 AND %2").arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
  const QString counted = QStringLiteral("(R.SlipID IS NOT NULL AND IFNULL(V.IsClaim, 0)=0)");
  return QStringLiteral(
             "WITH v AS (SELECT V.StaffID AS vid, SUM(%3) AS n, IFNULL(SUM(%3 AND V.CustomerTypeID=1), 0) AS nw, "
             "IFNULL(SUM(%3 AND V.CustomerTypeID=2), 0) AS rt, IFNULL(SUM(%3 AND V.CustomerTypeID=3), 0) AS fx, "
             "IFNULL(SUM(CASE WHEN %3 THEN V.IsShopCustomer END), 0) AS sc, IFNULL(SUM(%3 AND R.Sexuality=1), 0) AS fm, "
             "IFNULL(SUM(%3 AND V.NamedStaffID=V.StaffID), 0) AS nm, IFNULL(SUM(V.TechSalesWithoutTax), 0) AS ts, "
             "IFNULL(SUM(V.ItemSalesWithoutTax), 0) AS its, "
             "IFNULL(SUM(CASE WHEN V.NamedStaffID=V.StaffID THEN V.TechSalesWithoutTax ELSE 0 END), 0) AS ns, "
             "IFNULL(SUM(CASE WHEN V.Sexuality=1 THEN V.TechSalesWithoutTax ELSE 0 END), 0) AS fs, "
             "IFNULL(SUM(V.TechSalesWithoutTax<>0), 0) AS tc, IFNULL(SUM(V.ItemSalesWithoutTax<>0), 0) AS ic, COUNT(V.NextDate) AS nd, "
             "SUM(V.IsClaim=1) AS cl FROM Slip_V V LEFT JOIN Slip_R R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID) "
             "WHERE V.ShopID %1 AND V.\"Date\" %2 AND V.StaffID IS NOT NULL GROUP BY +V.StaffID), "
             "i AS (SELECT R.IntroducedStaffID AS StaffID, COUNT(*) AS n FROM Slip_R R WHERE R.ShopID %1 AND "
             "R.\"Date\" %2 AND R.IntroducedStaffID>0 GROUP BY R.IntroducedStaffID), "
             "ap AS (SELECT AP.StaffID AS StaffID, AP.ItemType AS t, SUM(AP.ApCount) AS c, SUM(AP.ApSales) AS s FROM "
             "Slip_Ap AP WHERE AP.ShopID %1 AND AP.\"Date\" %2 AND AP.StaffID IS NOT NULL GROUP BY AP.StaffID, "
             "AP.ItemType), "
             "a AS (SELECT StaffID, MAX(CASE WHEN t=0 THEN c END) AS tc, MAX(CASE WHEN t=0 THEN s END) AS ts, "
             "(SELECT c FROM ap x WHERE x.StaffID=ap.StaffID AND x.t<>0 ORDER BY x.t DESC LIMIT 1) AS ic, "
             "(SELECT s FROM ap x WHERE x.StaffID=ap.StaffID AND x.t<>0 ORDER BY x.t DESC LIMIT 1) AS its "
             "FROM ap GROUP BY StaffID), "
             "ids AS (SELECT vid AS StaffID FROM v UNION SELECT StaffID FROM i UNION SELECT StaffID FROM a UNION "
             "SELECT S.StaffID FROM Slip_Ms S WHERE S.ShopID %1 AND S.\"Date\" %2 AND S.StaffID IS NOT NULL), "
             "t AS (SELECT ids.StaffID AS StaffID, v.*, i.n AS intro, a.tc AS atc, a.ts AS ats, a.ic AS aic, "
             "a.its AS aits, IFNULL(v.ts, 0)+IFNULL(v.its, 0) AS total FROM ids LEFT JOIN v ON v.vid=ids.StaffID "
             "LEFT JOIN i ON i.StaffID=ids.StaffID LEFT JOIN a ON a.StaffID=ids.StaffID) "
             "SELECT t.StaffID, CASE WHEN n>0 THEN nw END, CASE WHEN n>0 THEN rt END, CASE WHEN n>0 THEN fx END, "
             "CASE WHEN n>0 THEN n END, tc, ic, CASE WHEN n>0 THEN nm END, CASE WHEN n>0 THEN sc END, intro, "
             "CASE WHEN cl>0 THEN cl END, CASE WHEN n>0 THEN n-fm END, CASE WHEN n>0 THEN fm END, ts, its, total, ns, "
             "ts-fs, fs, CASE WHEN tc>0 THEN ROUND(ts*1.0/tc, 4) END, CASE WHEN n>0 THEN ROUND(total*1.0/n, 4) END, atc, ats, "
             "aic, aits, nd, CASE WHEN n>0 THEN nd*100.0/n END FROM t ORDER BY t.StaffID")
      .arg(shops, period, counted);
}

// The score table's rows as the shell prints them: every column, empty ones empty.
QStringList AnalysesBenchStaffScoreRows(TDbSession& session) {
  QStringList rows;
  for (const auto& r : session.SelectRows(QStringLiteral("SELECT * FROM temp.\"~stf_score_0\" ORDER BY StaffID"))) {
    QStringList fields;
    for (const QVariant& v : r) fields << (v.isNull() ? QString() : v.toString());
    rows << fields.join(u'|');
  }
  return rows;
}

// The slip-by-large-category table: its columns in order, the 37 category counts in the
// middle, as the module fills them.
QStringList AnalysesBenchLargeCategoryColumns() {
  QStringList columns{"ShopID", "SlipID", "VisitTypeID", "StaffID", "NamedStaffID", "Sales", "D",
                      "IntroStaffID", "TechCount", "Y", "M", "Sexuality"};
  for (int k = 0; k < 37; ++k) columns << QStringLiteral("Cate_%1").arg(k, 3, 10, QLatin1Char('0'));
  columns << QStringLiteral("Flug");
  return columns;
}

// What the figures of the table are: per year and month its rows and the sum of every column
// (empty where a column holds nothing), then the counts of an item over it per staff member,
// padded to the same width.
QString AnalysesBenchLargeCategoryFigures(const QString& from) {
  QStringList sums;
  for (const QString& c : AnalysesBenchLargeCategoryColumns()) sums << QStringLiteral("SUM(%1)").arg(c);
  return QStringLiteral("SELECT 'M', Y, M, COUNT(*), %1 FROM %2 GROUP BY Y, M").arg(sums.join(u','), from);
}

int AnalysesBenchLargeCategoryWidth() { return 4 + static_cast<int>(AnalysesBenchLargeCategoryColumns().size()); }

// The table of the slips of a year with a technique line of large categories 0 to 36 (no
// claims), one row per slip and visit type with the line counts of each category, computed
// in one statement, with the slips of either of two categories counted per staff member.
QString AnalysesBenchLargeCategorySql(int a, int b, TDateTime start, TDateTime end) {
  QStringList counts, columns;
  for (int k = 0; k < 37; ++k) {
    counts << QStringLiteral("SUM(CASE WHEN C=%1 THEN N END) AS Cate_%2").arg(k).arg(k, 3, 10, QLatin1Char('0'));
    columns << QStringLiteral("l.Cate_%1").arg(k, 3, 10, QLatin1Char('0'));
  }
  QStringList pad;
  for (int i = 3; i < AnalysesBenchLargeCategoryWidth(); ++i) pad << QStringLiteral("NULL");
  // The lines are counted by slip, visit type and category first, then the categories of a
  // slip and visit type put side by side; each group then finds its visit type and slip once.
  return QStringLiteral(
             "WITH c AS MATERIALIZED (SELECT T.ShopID AS ShopID, T.SlipID AS SlipID, T.VisitTypeID AS VisitTypeID, "
             "T.LargeCategoryID AS C, COUNT(*) AS N, SUM(T.SalesWithoutTax) AS Sales, MIN(T.\"Date\") AS D FROM Slip_T T "
             "WHERE T.\"Date\" BETWEEN %2 AND %3 AND T.LargeCategoryID BETWEEN 0 AND 36 GROUP BY T.ShopID, T.SlipID, "
             "T.VisitTypeID, T.LargeCategoryID), "
             "l AS MATERIALIZED (SELECT ShopID, SlipID, VisitTypeID, SUM(Sales) AS Sales, MIN(D) AS D, "
             "CAST(strftime('%Y', MIN(D)+2415018.5) AS INTEGER) AS Y, CAST(strftime('%m', MIN(D)+2415018.5) AS INTEGER) AS M, "
             "%1 FROM c GROUP BY ShopID, SlipID, VisitTypeID), "
             "t AS MATERIALIZED (SELECT l.ShopID, l.SlipID, l.VisitTypeID, V.StaffID, V.NamedStaffID, l.Sales, l.D, "
             "R.IntroducedStaffID AS IntroStaffID, R.TechCount, l.Y, l.M, R.Sexuality, %8, l.SlipID AS Flug FROM l "
             "JOIN Slip_V V ON V.ShopID=l.ShopID AND V.SlipID=l.SlipID AND V.VisitTypeID=l.VisitTypeID JOIN Slip_R R ON "
             "R.ShopID=V.ShopID AND R.SlipID=V.SlipID WHERE IFNULL(V.IsClaim, 0)=0) "
             "%4 UNION ALL SELECT 'S', StaffID, COUNT(*), %5 FROM t WHERE StaffID IS NOT NULL AND (Cate_%6>=1 OR "
             "Cate_%7>=1) GROUP BY StaffID ORDER BY 1, 2, 3")
      .arg(counts.join(u','), AnalysesBenchDate(start), AnalysesBenchDate(end),
           AnalysesBenchLargeCategoryFigures(QStringLiteral("t")), pad.join(u','))
      .arg(a, 3, 10, QLatin1Char('0'))
      .arg(b, 3, 10, QLatin1Char('0'))
      .arg(columns.join(u','));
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

// The Nelva approach ranking of a month as one statement: per staff member the technique
// approaches of large categories 2 and 4 (by the category master) and the retail sales of
// the approaches. Figures "ID|カラーAP|トリートメントAP|店販売上", empty values empty.
QString AnalysesBenchNelvaSql(TDateTime start, TDateTime end) {
  return QStringLiteral(
             "WITH A AS (SELECT AP.StaffID AS S, SUM(CASE WHEN AP.ItemType=0 AND C.LargeCategoryID=2 THEN 1 END) AS C2, "
             "SUM(CASE WHEN AP.ItemType=0 AND C.LargeCategoryID=4 THEN 1 END) AS C4, "
             "SUM(CASE WHEN AP.ItemType=1 THEN AP.ApSales END) AS R, "
             "SUM(CASE WHEN AP.ItemType=1 OR (AP.ItemType=0 AND C.LargeCategoryID IN (2, 4)) THEN 1 END) AS N "
             "FROM Slip_Ap AP LEFT JOIN Cate_T C ON AP.CategoryID=C.CategoryID "
             "WHERE AP.\"Date\" BETWEEN %1 AND %2 GROUP BY AP.StaffID) "
             "SELECT S, C2, C4, R FROM A WHERE N > 0 ORDER BY S")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

QStringList AnalysesBenchNelvaRows(TDbSession& session) {
  QStringList rows;
  for (const auto& r : session.SelectRows(QStringLiteral(
           "SELECT ID, \"カラーAP\", \"トリートメントAP\", \"店販売上\" FROM temp.\"~Ranking_Tvq\" ORDER BY ID"))) {
    QStringList fields;
    for (const QVariant& v : r) fields << (v.isNull() ? QString() : v.toString());
    rows << fields.join(u'|');
  }
  return rows;
}

QStringList AnalysesBenchFrellinRows(TMemDataSet& staff) {
  QStringList rows;
  for (staff.First(); !staff.Eof(); staff.Next()) {
    const int count = staff.FieldByName(QStringLiteral("再来客数")).AsInteger();
    if (count > 0) rows << QStringLiteral("%1|%2").arg(staff.FieldByName(QStringLiteral("ID")).AsInteger()).arg(count);
  }
  return rows;
}

// The Kelvo sheet's returning and regular customers as one statement: each slip of the period
// with technique (no claim, not the shop customer) that has an earlier slip of its customer,
// joined with every slip of the customer's latest earlier date, counted per staff member of
// those slips by their customer type (1, or 2 and more).
QString AnalysesBenchKelvoSql(int startShop, int endShop, TDateTime start, TDateTime end) {
  return QStringLiteral(
             "WITH P AS (SELECT R1.CustomerShopID AS CS, R1.CustomerID AS C, MAX(R2.\"Date\") AS LastD FROM Slip_R R1 "
             "JOIN Slip_R R2 ON R1.CustomerShopID=R2.CustomerShopID AND R1.CustomerID=R2.CustomerID AND "
             "R2.\"Date\"<R1.\"Date\" WHERE R1.ShopID BETWEEN %1 AND %2 AND R1.\"Date\" BETWEEN %3 AND %4 AND "
             "R1.TechCount>0 AND IFNULL(R1.IsClaim, 0)=0 AND R1.IsShopCustomer=0 GROUP BY R1.ShopID, R1.SlipID, "
             "R1.CustomerShopID, R1.CustomerID, R1.StaffID, R1.CustomerTypeID, R1.\"Date\") "
             "SELECT R.StaffID, SUM(R.CustomerTypeID=1), SUM(R.CustomerTypeID>1) FROM P JOIN Slip_R R ON "
             "R.CustomerShopID=P.CS AND R.CustomerID=P.C AND R.\"Date\"=P.LastD WHERE R.StaffID>0 GROUP BY R.StaffID "
             "HAVING SUM(R.CustomerTypeID=1)+SUM(R.CustomerTypeID>1)>0 ORDER BY R.StaffID")
      .arg(startShop)
      .arg(endShop)
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

QStringList AnalysesBenchKelvoRows(TMemDataSet& staff) {
  QStringList rows;
  std::vector<std::tuple<int, int, int>> figures;
  for (staff.First(); !staff.Eof(); staff.Next()) {
    const int returning = staff.FieldByName(QStringLiteral("再来客数")).AsInteger();
    const int regular = staff.FieldByName(QStringLiteral("固定客数")).AsInteger();
    if (returning + regular > 0) figures.emplace_back(staff.FieldByName(QStringLiteral("ID")).AsInteger(), returning, regular);
  }
  std::sort(figures.begin(), figures.end());
  for (const auto& [id, returning, regular] : figures) rows << QStringLiteral("%1|%2|%3").arg(id).arg(returning).arg(regular);
  return rows;
}

// The visits of one month with the days to each one's next visit (BenchReturnSpansSql).
QString AnalysesBenchReturnSpans(TDateTime monthStart, int visitType) {
  const TDateTime start = StartOfTheMonth(monthStart);
  return BenchReturnSpansSql(start, EndOfTheMonth(start) + EncodeTime(23, 59, 59, 999), visitType);
}

// The return visits of the month [Salary] DecMonthsForReturnRate before the given month, as the
// return-rate module counts them: each visit of the month (no claim, not the shop customer,
// of the visit type of the setting) with its customer type and whether the customer's next
// visit of that visit type came within DaysOfReturnRate days. A CTE list ending in "rv".
QString AnalysesBenchReturnVisits(int year, int month) {
  int y = 0, m = 0;
  ShiftMonthForReturnRate(year, month, y, m);
  return AnalysesBenchReturnSpans(EncodeDate(y, m, 1), Environment->Salary.VisitTypeOfReturnRate) +
         QStringLiteral(", rv AS (SELECT StaffID, T, Span IS NOT NULL AND CAST(Span AS INTEGER)<=%1 AS Back FROM rs)")
             .arg(Environment->Salary.DaysOfReturnRate);
}

// The Solvane staff results as one statement: per staff member (the active staff of the range
// and every ID with figures) the technique and total sales (claims included), the technical,
// all and ladies' slips without claims, the introductions and the new-customer and overall
// return rates of the return month over every shop. Figures "ID|技術売上|総売上|技術客数|総客数|
// L総客数|紹介客数|新規再来率|総再来率", empty values as 0.
QString AnalysesBenchSolvaneSql(int startShop, int endShop, TDateTime start, TDateTime end) {
  const QString range = QStringLiteral("ShopID BETWEEN %1 AND %2 AND \"Date\" BETWEEN %3 AND %4")
                            .arg(startShop)
                            .arg(endShop)
                            .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
  return QStringLiteral(
             "WITH p AS (SELECT StaffID, SUM(TechSalesWithoutTax) AS Tech, SUM(TotalSalesWithoutTax) AS Total, "
             "SUM(IFNULL(IsClaim,0)=0 AND TechCount>0) AS TechCnt, SUM(IFNULL(IsClaim,0)=0) AS AllCnt, "
             "SUM(IFNULL(IsClaim,0)=0 AND Sexuality=1) AS LCnt FROM Slip_R WHERE %1 GROUP BY StaffID), "
             "i AS (SELECT IntroducedStaffID AS StaffID, COUNT(*) AS Intro FROM Slip_R WHERE %1 AND IntroducedStaffID>0 "
             "GROUP BY IntroducedStaffID), %2, "
             "r AS (SELECT StaffID, SUM(T=1) AS C1, SUM(T=1 AND Back) AS R1, COUNT(*) AS C0, SUM(Back) AS R0 FROM rv "
             "GROUP BY StaffID), "
             "k AS (SELECT StaffID FROM Staff WHERE ShopID BETWEEN %3 AND %4 AND (Status=0 OR Status IS NULL) "
             "UNION SELECT StaffID FROM p UNION SELECT StaffID FROM i UNION SELECT StaffID FROM r) "
             "SELECT k.StaffID, printf('%.4f', IFNULL(p.Tech,0)), printf('%.4f', IFNULL(p.Total,0)), IFNULL(p.TechCnt,0), "
             "IFNULL(p.AllCnt,0), IFNULL(p.LCnt,0), IFNULL(i.Intro,0), "
             "printf('%.4f', CASE WHEN r.C1>0 THEN r.R1*100.0/r.C1 ELSE 0 END), "
             "printf('%.4f', CASE WHEN r.C0>0 THEN r.R0*100.0/r.C0 ELSE 0 END) "
             "FROM k LEFT JOIN p ON p.StaffID=k.StaffID LEFT JOIN i ON i.StaffID=k.StaffID LEFT JOIN r ON "
             "r.StaffID=k.StaffID WHERE k.StaffID>0 ORDER BY k.StaffID")
      .arg(range, AnalysesBenchReturnVisits(YearOf(end), MonthOf(end)))
      .arg(startShop)
      .arg(endShop);
}

QStringList AnalysesBenchSolvaneRows(TMemDataSet& staff) {
  QStringList rows;
  const auto money = [&](const char* n) {
    return QString::number(staff.FieldByName(QString::fromUtf8(n)).AsCurrency().ToDouble(), 'f', 4);
  };
  const auto count = [&](const char* n) { return QString::number(staff.FieldByName(QString::fromUtf8(n)).AsInteger()); };
  const auto rate = [&](const char* n) {
    return QString::asprintf("%.4f", staff.FieldByName(QString::fromUtf8(n)).AsFloat());
  };
  for (staff.First(); !staff.Eof(); staff.Next())
    rows << QStringList{count("ID"),       money("技術売上"), money("総売上"),     count("技術客数"),
                        count("総客数"),   count("L総客数"),  count("紹介客数"),   rate("新規再来率"),
                        rate("総再来率")}
                .join(u'|');
  return rows;
}

// The Tarvik month as one statement: per staff member the nominated technique sales of the
// month's visits, the introductions, the technique and retail approach sales, the visits (no
// claim, not the shop customer) whose customer's latest earlier slip (no claim) lay within
// DaysOfReturnRate days, and the new-customer return rate of the shifted month for the staff
// of new customers. Figures "StaffID|再来数|指名売上|紹介客数|技術AP売上|店販売上|新規再来率".
QString AnalysesBenchTarvikSql(int year, int month) {
  const TDateTime start = EncodeDate(year, month, 1);
  const TDateTime end = EndOfTheMonth(start);
  const QString days = QStringLiteral("\"Date\" BETWEEN %1 AND %2").arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
  return QStringLiteral(
             "WITH nm AS (SELECT NamedStaffID AS S, SUM(TechSalesWithoutTax) AS NS FROM Slip_V WHERE %1 "
             "GROUP BY NamedStaffID), "
             "it AS (SELECT IntroducedStaffID AS S, COUNT(*) AS IC FROM Slip_R WHERE %1 AND IntroducedStaffID>0 "
             "GROUP BY IntroducedStaffID), "
             "ap AS (SELECT StaffID AS S, SUM(CASE WHEN ItemType=0 THEN ApSales END) AS TA, "
             "SUM(CASE WHEN ItemType<>0 THEN ApSales END) AS RA FROM Slip_Ap WHERE %1 GROUP BY StaffID), "
             "t1 AS (SELECT V.StaffID, (SELECT MAX(R.\"Date\") FROM Slip_R R WHERE R.CustomerShopID=V.CustomerShopID AND "
             "R.CustomerID=V.CustomerID AND R.\"Date\"<V.\"Date\" AND IFNULL(R.IsClaim,0)=0) AS LastD, V.\"Date\" AS D "
             "FROM Slip_V V WHERE V.%1 AND IFNULL(V.IsClaim,0)=0 AND IFNULL(V.IsShopCustomer,0)=0), "
             "rc AS (SELECT StaffID AS S, COUNT(*) AS RC FROM t1 WHERE LastD IS NOT NULL AND D-LastD<=%2 GROUP BY StaffID), "
             "%3, "
             "rr AS (SELECT StaffID AS S, SUM(Back)*100.0/COUNT(*) AS Rate FROM rv WHERE T=1 GROUP BY StaffID), "
             "k AS (SELECT S FROM nm UNION SELECT S FROM it UNION SELECT S FROM ap UNION SELECT S FROM rc "
             "UNION SELECT S FROM rr) "
             "SELECT k.S, IFNULL(rc.RC,0), printf('%.4f', IFNULL(nm.NS,0)), IFNULL(it.IC,0), printf('%.4f', IFNULL(ap.TA,0)), "
             "printf('%.4f', IFNULL(ap.RA,0)), printf('%.4f', IFNULL(rr.Rate,0)) FROM k LEFT JOIN nm ON nm.S=k.S "
             "LEFT JOIN it ON it.S=k.S LEFT JOIN ap ON ap.S=k.S LEFT JOIN rc ON rc.S=k.S LEFT JOIN rr ON rr.S=k.S "
             "WHERE k.S>0 ORDER BY k.S")
      .arg(days)
      .arg(Environment->Salary.DaysOfReturnRate)
      .arg(AnalysesBenchReturnVisits(year, month));
}

QStringList AnalysesBenchTarvikRows(TDbSession& session, int year, int month) {
  QStringList rows;
  for (const auto& r : session.SelectRows(
           QStringLiteral("SELECT StaffID, IFNULL(再来数,0), printf('%.4f', IFNULL(指名売上,0)), IFNULL(紹介客数,0), "
                          "printf('%.4f', IFNULL(技術AP売上,0)), printf('%.4f', IFNULL(店販売上,0)), "
                          "printf('%.4f', IFNULL(新規再来率,0)) FROM Gb_StaffTotal_Nimbra WHERE \"Year\"=? AND "
                          "\"Month\"=? ORDER BY StaffID"),
           {year, month})) {
    QStringList cells;
    for (const QVariant& v : r) cells << v.toString();
    rows << cells.join(u'|');
  }
  return rows;
}

// The Pelmora sheet's work sales as one statement: each slip category's technique sales shared
// by the points of its work lines of that category, a category that no line shares (no line,
// or no points) whole to the smallest staff ID of its technique lines; summed per staff member.
QString AnalysesBenchPelmoraSql(int startShop, int endShop, TDateTime start, TDateTime end) {
  return QStringLiteral(
             "WITH C AS (SELECT ShopID, SlipID, CategoryID, SUM(SalesWithoutTax) AS TS, MIN(StaffID) AS MS FROM Slip_T "
             "WHERE ShopID BETWEEN %1 AND %2 AND \"Date\" BETWEEN %3 AND %4 GROUP BY ShopID, SlipID, CategoryID), "
             "W AS (SELECT ShopID, SlipID, CategoryID, StaffID, Point, SUM(Point) OVER (PARTITION BY ShopID, SlipID, "
             "CategoryID) AS TP FROM Slip_W WHERE ShopID BETWEEN %1 AND %2 AND \"Date\" BETWEEN %3 AND %4), "
             "S AS (SELECT W.StaffID AS StaffID, 1.0*C.TS*W.Point/W.TP AS Sales FROM W JOIN C USING (ShopID, SlipID, "
             "CategoryID) WHERE W.TP<>0 UNION ALL SELECT C.MS, C.TS FROM C WHERE NOT EXISTS (SELECT 1 FROM W WHERE "
             "W.ShopID=C.ShopID AND W.SlipID=C.SlipID AND W.CategoryID=C.CategoryID AND W.TP<>0)) "
             "SELECT StaffID, SUM(Sales) FROM S GROUP BY StaffID ORDER BY StaffID")
      .arg(startShop)
      .arg(endShop)
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

QStringList AnalysesBenchPelmoraRows(TDbSession& session) {
  QStringList rows;
  for (const auto& r : session.SelectRows(QStringLiteral(
           "SELECT StaffID, SUM(StaffSales) FROM temp.\"~Slip_StaffWorkSales_Pm\" GROUP BY StaffID ORDER BY StaffID")))
    rows << QStringLiteral("%1|%2").arg(r[0].isNull() ? QString() : r[0].toString(), QString::number(r[1].toDouble(), 'f', 4));
  return rows;
}

// The Kelvo and Pelmora sheets' own loads, which note whether the wait dialog was up while
// the load ran.
template <class Page>
class TAnalysesBenchSheet : public Page {
 public:
  using Page::Page;
  bool WaitSeen = false;
  void LoadData() override {
    Page::LoadData();
    WaitSeen = WaitSeen || this->WaitDialogShown();
  }
};

// The sheet's load of the month over every shop as the staff start it (a change of period):
// its time, and whether a load longer than a second showed the wait dialog. False when one
// did not.
template <class Page>
bool AnalysesBenchSheetLoad(const char* name, TDateTime first, TDateTime last) {
  auto* page = CreateChildPage<TAnalysesBenchSheet<Page>>();
  page->SetShop(nullptr);
  page->WaitSeen = false;
  page->SetTerm(first, last);
  const double seconds = page->LastLoadSeconds();
  const bool ok = seconds <= 1.0 || page->WaitSeen;
  std::printf("%-34s %12.3f ms  shops %d-%d, wait dialog %s%s\n", name, seconds * 1000, page->StartShopID,
              page->EndShopID, page->WaitSeen ? "shown" : "not shown", ok ? "" : " (MISSING: the load took over a second)");
  std::fflush(stdout);
  delete page;
  return ok;
}


// A quotient kept as money of four decimals, printed as the pages' money type holds it: the
// division rounded half to even (10223.03125 is 10223.0312, where the shell's printf gives
// .0313).
QString AnalysesBenchMoneySql(const QString& expr) {
  return QStringLiteral(
             "printf('%.4f', (SELECT CASE WHEN ABS(v - ROUND(v)) = 0.5 THEN 2 * ROUND(v / 2) ELSE ROUND(v) END / 10000.0 "
             "FROM (SELECT (%1) * 10000.0 AS v)))")
      .arg(expr);
}

// The Melrin staff totals as one statement: the slip figures per staff member, the
// introductions, the retail lines per slip of a shop, and the return rates of the three
// customer types in the month DecMonthsForReturnRate before the period's end (all shops:
// each visit's next visit of the customer and visit type, within DaysOfReturnRate days), for
// the active staff and every staff ID that has figures. Figures "ID|全客数|総客数|指名客数|
// 技術売上|店販売上|技術客単価|総客単価|指名売上|総売上|店販客数|店販客比率|指名店販客数|
// 指名店販客比率|新規再来率|再来固定率|固定再来率|リーフ|紹介", empty values as 0.
QString AnalysesBenchMelrinSql(int startShop, int endShop, TDateTime start, TDateTime end) {
  int year = 0, month = 0;
  TDModuleOriginal::StaffReturnRateMonth(end, Environment->Salary.DecMonthsForReturnRate, year, month);
  const QString range = QStringLiteral("ShopID BETWEEN %1 AND %2 AND \"Date\" BETWEEN %3 AND %4")
                            .arg(startShop)
                            .arg(endShop)
                            .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
  const QString rate = QStringLiteral("printf('%.4f', CASE WHEN %2>0 THEN (%1*1.0/%2)*100 ELSE 0 END)");
  const QString money = QStringLiteral("printf('%.4f', %1)");
  return QStringLiteral(
             "WITH pr AS MATERIALIZED (SELECT StaffID, NamedStaffID, IntroducedStaffID, TechSalesWithoutTax AS TS, TechCount, "
             "ItemCount, ReasonID, IFNULL(IsClaim,0)=0 AS NC FROM Slip_R WHERE %2), "
             "p AS (SELECT StaffID, SUM(NC) AS AllCnt, SUM(TS) AS Tech, SUM(CASE WHEN NamedStaffID<>0 THEN TS ELSE 0 END) AS "
             "NamedSales, SUM(NC AND TechCount>0) AS TechCnt, SUM(NC AND TechCount>0 AND NamedStaffID<>0) AS NamedCnt, "
             "SUM(NC AND ItemCount>0 AND NamedStaffID<>0) AS NamedItemCnt, SUM(ReasonID=%1) AS Leaf FROM pr GROUP BY StaffID), "
             "i AS (SELECT IntroducedStaffID AS StaffID, COUNT(*) AS Intro FROM pr GROUP BY IntroducedStaffID), "
             "ap AS (SELECT StaffID, COUNT(*) AS Cust, SUM(S) AS Sales FROM (SELECT StaffID, ShopID, SlipID, SUM(ApSales) AS S "
             "FROM Slip_Ap WHERE %2 AND ItemType=1 GROUP BY StaffID, ShopID, SlipID) GROUP BY StaffID), "
             "@RV@, "
             "r AS (SELECT StaffID, SUM(T=1) AS C1, SUM(T=1 AND Back) AS R1, SUM(T=2) AS C2, SUM(T=2 AND Back) AS R2, "
             "SUM(T=3) AS C3, SUM(T=3 AND Back) AS R3 FROM rv GROUP BY StaffID), "
             "k AS (SELECT StaffID FROM Staff WHERE ShopID BETWEEN %3 AND %4 AND (Status=0 OR Status IS NULL) "
             "UNION SELECT StaffID FROM p UNION SELECT StaffID FROM i UNION SELECT StaffID FROM ap "
             "UNION SELECT StaffID FROM r) "
             "SELECT k.StaffID, IFNULL(p.AllCnt,0), IFNULL(p.TechCnt,0), IFNULL(p.NamedCnt,0), %5, %6, %7, %8, %9, %10, "
             "IFNULL(ap.Cust,0), %11, IFNULL(p.NamedItemCnt,0), %12, %13, %14, %15, IFNULL(p.Leaf,0), IFNULL(i.Intro,0) "
             "FROM k LEFT JOIN p ON p.StaffID=k.StaffID LEFT JOIN i ON i.StaffID=k.StaffID LEFT JOIN ap ON "
             "ap.StaffID=k.StaffID LEFT JOIN r ON r.StaffID=k.StaffID WHERE k.StaffID>0 ORDER BY k.StaffID")
      .arg(Environment->Original_Melrin.LeafReasonID)
      .arg(range)
      .arg(startShop)
      .arg(endShop)
      .arg(money.arg(QStringLiteral("IFNULL(p.Tech,0)")), money.arg(QStringLiteral("IFNULL(ap.Sales,0)")),
           AnalysesBenchMoneySql(QStringLiteral("CASE WHEN p.TechCnt>0 THEN p.Tech*1.0/p.TechCnt ELSE 0 END")),
           AnalysesBenchMoneySql(
               QStringLiteral("CASE WHEN p.AllCnt>0 THEN (IFNULL(p.Tech,0)+IFNULL(ap.Sales,0))*1.0/p.AllCnt ELSE 0 END")),
           money.arg(QStringLiteral("IFNULL(p.NamedSales,0)")),
           money.arg(QStringLiteral("IFNULL(p.Tech,0)+IFNULL(ap.Sales,0)")),
           rate.arg(QStringLiteral("IFNULL(ap.Cust,0)"), QStringLiteral("IFNULL(p.AllCnt,0)")),
           rate.arg(QStringLiteral("IFNULL(p.NamedItemCnt,0)"), QStringLiteral("IFNULL(p.NamedCnt,0)")),
           rate.arg(QStringLiteral("IFNULL(r.R1,0)"), QStringLiteral("IFNULL(r.C1,0)")))
      .arg(rate.arg(QStringLiteral("IFNULL(r.R2,0)"), QStringLiteral("IFNULL(r.C2,0)")),
           rate.arg(QStringLiteral("IFNULL(r.R3,0)"), QStringLiteral("IFNULL(r.C3,0)")))
      .replace(QStringLiteral("@RV@"), AnalysesBenchReturnSpans(EncodeDate(year, month, 1), Environment->Salary.VisitTypeOfReturnRate) +
                                             QStringLiteral(", rv AS (SELECT StaffID, T, Span IS NOT NULL AND CAST(Span AS INTEGER)<=%1 AS Back FROM rs)")
                                                 .arg(Environment->Salary.DaysOfReturnRate));
}

QStringList AnalysesBenchMelrinRows(TMemDataSet& staff) {
  static const char* const fields[] = {"全客数",     "総客数",     "指名客数",     "技術売上",       "店販売上",
                                       "技術客単価", "総客単価",   "指名売上",     "総売上",         "店販客数",
                                       "店販客比率", "指名店販客数", "指名店販客比率", "新規再来率",   "再来固定率",
                                       "固定再来率", "リーフ来店客数", "紹介客数"};
  std::vector<std::pair<int, QString>> keyed;
  for (staff.First(); !staff.Eof(); staff.Next()) {
    QStringList row{QString::number(staff.FieldByName(QStringLiteral("ID")).AsInteger())};
    for (const char* name : fields) {
      const TField& f = staff.FieldByName(QString::fromUtf8(name));
      if (f.DataType() == TFieldType::ftCurrency)
        row << QString::number(f.AsCurrency().ToDouble(), 'f', 4);
      else if (f.DataType() == TFieldType::ftFloat)
        row << QString::number(f.AsFloat(), 'f', 4);
      else
        row << QString::number(f.AsInteger());
    }
    keyed.emplace_back(staff.FieldByName(QStringLiteral("ID")).AsInteger(), row.join(u'|'));
  }
  std::sort(keyed.begin(), keyed.end());
  QStringList rows;
  for (const auto& [id, row] : keyed) rows << row;
  return rows;
}

// The Tamsel staff sales split as one statement over every shop: the counted slips (no
// claim, or a claim with sales) per staff member of the master, the new customers' and the
// nominated sales, and the current sales credited to every staff member with a slip on the
// customer's previous technique day. The customer key is the customer's shop and number
// ("1-13811"): the statement follows the customer by those, on their index, as the shell has
// no CP932 collation for the key's own. Figures "ID|担当者売上|新規客売上|指名客売上|
// 指名以外売上|前回担当再来客売上".
QString AnalysesBenchTamselSql(TDateTime start, TDateTime end) {
  return QStringLiteral(
             "WITH c AS (SELECT \"Date\", StaffID, NamedStaffID, CustomerTypeID, TechSalesWithoutTax, IsShopCustomer, "
             "CustomerShopID, CustomerID, CustomerKey COLLATE BINARY AS CustomerKey FROM Slip_R WHERE \"Date\" BETWEEN %1 AND %2 AND "
             "(IsClaim IS NULL OR IsClaim=0 OR TotalSalesWithoutTax>0)), "
             "t AS (SELECT c.StaffID, SUM(c.TechSalesWithoutTax) AS Tech, "
             "SUM(CASE WHEN c.CustomerTypeID=1 THEN c.TechSalesWithoutTax ELSE 0 END) AS New, "
             "SUM(CASE WHEN c.NamedStaffID<>0 THEN c.TechSalesWithoutTax ELSE 0 END) AS Named "
             "FROM c JOIN Staff S ON S.StaffID=c.StaffID GROUP BY c.StaffID), "
             "ld AS (SELECT p.CustomerShopID AS CS, p.CustomerID AS CI, p.TechSalesWithoutTax AS T, "
             "(SELECT MAX(R.\"Date\") FROM Slip_R R WHERE R.CustomerShopID=p.CustomerShopID AND R.CustomerID=p.CustomerID "
             "AND R.\"Date\"<p.\"Date\" AND (R.IsClaim IS NULL OR R.IsClaim=0 OR R.TechSalesWithoutTax>0) AND "
             "R.TechCount>0) AS D FROM c p WHERE p.IsShopCustomer=0 AND p.CustomerKey IS NOT NULL), "
             "l AS (SELECT R.StaffID, SUM(ld.T) AS Sales FROM ld JOIN Slip_R R ON R.CustomerShopID=ld.CS AND "
             "R.CustomerID=ld.CI AND R.\"Date\"=ld.D GROUP BY R.StaffID) "
             "SELECT t.StaffID, printf('%.4f', t.Tech), printf('%.4f', t.New), printf('%.4f', t.Named), "
             "printf('%.4f', t.Tech-t.Named), printf('%.4f', IFNULL(l.Sales,0)) FROM t LEFT JOIN l ON l.StaffID=t.StaffID "
             "ORDER BY t.StaffID")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

QStringList AnalysesBenchTamselRows(TTable& table) {
  QStringList rows;
  TDataSetCloser closer(table);
  table.Close();
  table.SetTableName(QStringLiteral("~StaffTotal_Tamsel.db"));
  table.Open();
  for (table.First(); !table.Eof(); table.Next()) {
    QStringList row{QString::number(table.FieldByName(QStringLiteral("StaffID")).AsInteger())};
    for (const char* name : {"TechSales", "NewSales", "NamedSales", "FreeSales", "LastStaffSales"})
      row << QString::number(table.FieldByName(QString::fromLatin1(name)).AsCurrency().ToDouble(), 'f', 4);
    rows << row.join(u'|');
  }
  return rows;
}


// The crew ranking table of a period over every shop, as the CTE "crew" of one statement: per
// staff member the slip sales (claims too), the counts and ratios of the slips that are no
// claim, the approach sales, the introductions, the four return rates of the month 3 (or, with
// a window above 90 days, 4) months before the period's end (visit type 1, every shop; each
// visit's next visit of the customer and visit type, within DaysOfReturnRate days) and the
// daily counts of the configured items, for every staff ID that any of them gives; with the
// name ("( ID )" for an ID the staff master lacks), the shop and the rank of the master. The
// columns v4 to v22 are the table's fields 4 to 22 as stored (null where no step sets them).
QString AnalysesBenchCrewTableSql(TDateTime start, TDateTime end) {
  const TRankingCrewEnv& env = Environment->RankingCrew;
  int year = 0, month = 0;
  TDModuleOriginal::CrewReturnRateMonth(end, env.DaysOfReturnRate, year, month);
  const TDateTime returnStart = EncodeDate(year, month, 1);
  const QString period = QStringLiteral("\"Date\" BETWEEN %1 AND %2")
                             .arg(AnalysesBenchDate(DateOf(start)), AnalysesBenchDate(DateOf(end)));
  const auto rate = [](const QString& count, const QString& of) {
    return QStringLiteral("CASE WHEN %2>0 THEN %1*1.0/%2*100 END").arg(count, of);
  };
  const auto daily = [](int item) {
    return QStringLiteral("CASE WHEN SUM(ItemID=%1)>0 THEN IFNULL(SUM(CASE WHEN ItemID=%1 THEN Value_Integer END),0) END")
        .arg(item);
  };
  // A money value of four decimals as the table keeps it (halves to even).
  const QString money4 = QStringLiteral(
      "(SELECT CASE WHEN ABS(x - ROUND(x)) = 0.5 THEN 2 * ROUND(x / 2) ELSE ROUND(x) END / 10000.0 FROM (SELECT (%1) * "
      "10000.0 AS x))");
  return QStringLiteral(
             "WITH pr AS MATERIALIZED (SELECT StaffID, NamedStaffID, IntroducedStaffID, TechSalesWithoutTax AS TS, TechCount, "
             "ItemCount, IFNULL(IsClaim,0)=0 AS NC FROM Slip_R WHERE %1), "
             "s AS MATERIALIZED (SELECT StaffID, IFNULL(SUM(TS),0) AS Sales, IFNULL(SUM(CASE WHEN NamedStaffID=StaffID THEN TS "
             "ELSE 0 END),0) AS Named, SUM(NC) AS Cnt, SUM(NC AND IFNULL(TechCount<>0,0)) AS TechCnt, SUM(NC AND "
             "IFNULL(ItemCount<>0,0)) AS ItemCnt, SUM(NC AND IFNULL(NamedStaffID=StaffID,0)) AS NamedCnt FROM pr GROUP BY StaffID), "
             "c AS (SELECT * FROM s WHERE Cnt>0), "
             "a AS (SELECT StaffID, CASE WHEN SUM(ItemType=0)>0 THEN IFNULL(SUM(CASE WHEN ItemType=0 THEN ApSales END),0) END AS Tech, "
             "CASE WHEN SUM(ItemType<>0)>0 THEN IFNULL(SUM(CASE WHEN ItemType<>0 THEN ApSales END),0) END AS Item "
             "FROM Slip_Ap WHERE %1 GROUP BY StaffID), "
             "i AS (SELECT IntroducedStaffID AS StaffID, COUNT(*) AS Intro FROM pr WHERE NC GROUP BY IntroducedStaffID), "
             "dv AS (SELECT StaffID, %2 AS LeafCount, %3 AS LeafReturn, %4 AS Work, %5 AS Reserve FROM D_Staff_V "
             "WHERE %1 GROUP BY StaffID), "
             "%6, rv AS (SELECT StaffID, T, Span IS NOT NULL AND CAST(Span AS INTEGER)<=%7 AS Back FROM rs), "
             "r AS (SELECT StaffID, SUM(T=1) AS C1, SUM(T=1 AND Back) AS R1, SUM(T=2) AS C2, SUM(T=2 AND Back) AS R2, "
             "SUM(T=3) AS C3, SUM(T=3 AND Back) AS R3, COUNT(*) AS C0, SUM(Back) AS R0 FROM rv GROUP BY StaffID), "
             "k AS (SELECT StaffID FROM s UNION SELECT StaffID FROM a UNION SELECT StaffID FROM i UNION SELECT StaffID FROM dv "
             "UNION SELECT StaffID FROM r), ")
             .arg(period, daily(env.DailyItemID_LeafCount), daily(env.DailyItemID_LeafReturn),
                  daily(env.DailyItemID_WorkPoint), daily(env.DailyItemID_ReserveCount),
                  AnalysesBenchReturnSpans(returnStart, 1))
             .arg(env.DaysOfReturnRate) +
         QStringLiteral(
             "crew AS MATERIALIZED (SELECT k.StaffID AS StaffID, CASE WHEN st.StaffID IS NULL THEN '( '||k.StaffID||' )' "
             "ELSE IFNULL(st.FamilyName COLLATE BINARY,'')||' '||IFNULL(st.FirstName COLLATE BINARY,'') END AS Name, "
             "sh.ShopName COLLATE BINARY AS ShopName, rk.Caption COLLATE BINARY AS RankName, st.StaffID IS NOT NULL AS Known, "
             "s.Sales AS v4, s.Named AS v5, a.Item AS v6, %1 AS v7, c.NamedCnt AS v8, i.Intro AS v9, c.Cnt AS v10, "
             "dv.Reserve AS v11, CASE WHEN dv.Reserve IS NULL THEN NULL WHEN IFNULL(c.Cnt,0)<1 THEN 0.0 "
             "ELSE dv.Reserve*1.0/c.Cnt*100 END AS v12, a.Tech AS v13, dv.Work AS v14, %2 AS v15, %3 AS v16, %4 AS v17, "
             "%5 AS v18, CASE WHEN c.TechCnt>0 THEN %6 END AS v19, dv.LeafCount AS v20, dv.LeafReturn AS v21, "
             "CASE WHEN dv.LeafCount>0 THEN IFNULL(dv.LeafReturn,0)*1.0/dv.LeafCount*100 END AS v22 "
             "FROM k LEFT JOIN s ON s.StaffID=k.StaffID LEFT JOIN c ON c.StaffID=k.StaffID LEFT JOIN a ON a.StaffID=k.StaffID "
             "LEFT JOIN i ON i.StaffID=k.StaffID LEFT JOIN dv ON dv.StaffID=k.StaffID LEFT JOIN r ON r.StaffID=k.StaffID "
             "LEFT JOIN Staff st ON st.StaffID=k.StaffID LEFT JOIN Shop sh ON sh.ShopID=st.ShopID "
             "LEFT JOIN Rank rk ON rk.RankID=st.Rank WHERE k.StaffID>0) ")
             .arg(rate(QStringLiteral("c.ItemCnt"), QStringLiteral("c.Cnt")), rate(QStringLiteral("r.R1"), QStringLiteral("r.C1")),
                  rate(QStringLiteral("r.R2"), QStringLiteral("r.C2")), rate(QStringLiteral("r.R3"), QStringLiteral("r.C3")),
                  rate(QStringLiteral("r.R0"), QStringLiteral("r.C0")), money4.arg(QStringLiteral("s.Sales*1.0/c.TechCnt")));
}

// The crew ranking table's figures: "ID|主担売上|指名売上|店販売上|店販購入率|指名客数|紹介客数|動員数|
// 次回予約数|次回予約率|単価UP|作業量|新規再来率|再来固定率|固定再来率|総再来率|客単価|リーフ配布数|
// リーフ戻り数|リーフ戻り率", empty values empty.
QString AnalysesBenchCrewSql(TDateTime start, TDateTime end) {
  QStringList cells{QStringLiteral("StaffID")};
  for (int f = 4; f <= 22; ++f) {
    const bool count = f == 8 || f == 9 || f == 10 || f == 11 || f == 14 || f == 20 || f == 21;
    cells << (count ? QStringLiteral("v%1").arg(f)
                    : QStringLiteral("CASE WHEN v%1 IS NOT NULL THEN printf('%.4f', v%1) END").arg(f));
  }
  return AnalysesBenchCrewTableSql(start, end) +
         QStringLiteral("SELECT %1 FROM crew ORDER BY StaffID").arg(cells.join(QStringLiteral(", ")));
}

// The staff MVP sheet of a period as one statement over the crew table: every cell its three
// grids show. "G|item|row|NO|氏名|value|P" per group of 項目別に表示 (the items of [RankingCrew]
// Fields, in table order; the rows by the value as stored, highest first, then StaffID; the
// place and points from the value as shown, ties sharing them; a value of 0 or less place N
// and no points, N the number of ranked staff), "M|row|ランキング|氏名|ポイント数" per row of
// 総合ランキング (the points of the members the staff master knows, highest first, then
// StaffID), and "L|ID|..." per row of 一覧で表示 (every field, by StaffID). Left-out staff
// ([RankingCrew] IgnoreStaffs) are in the list only.
QString AnalysesBenchCrewPageSql(TDateTime start, TDateTime end) {
  // The items: field index, and the kind of its value ('c' currency, 'f' float, 'i' integer).
  const char* const kinds = "cccfiiiifciffffciif";
  const TRankingCrewEnv& env = Environment->RankingCrew;
  const QStringList fields{"主担売上", "指名売上", "店販売上", "店販購入率", "指名客数", "紹介客数", "動員数",
                           "次回予約数", "次回予約率", "単価UP", "作業量", "新規再来率", "再来固定率", "固定再来率",
                           "総再来率", "客単価", "リーフ配布数", "リーフ戻り数", "リーフ戻り率"};
  QStringList chosen;
  for (const QString& f : env.Fields.split(u',', Qt::SkipEmptyParts))
    if (!f.trimmed().isEmpty()) chosen << f.trimmed();
  QStringList items, values;
  for (int f = 4; f <= 22; ++f) {
    values << QStringLiteral("WHEN %1 THEN v%1").arg(f);
    if (chosen.isEmpty() || chosen.contains(fields[f - 4]))
      items << QStringLiteral("(%1, %2, '%3')").arg(items.size()).arg(f).arg(QLatin1Char(kinds[f - 4]));
  }
  QStringList ignored{QStringLiteral("-1")};
  for (const QString& id : env.IgnoreStaffs.split(u',', Qt::SkipEmptyParts))
    if (!id.trimmed().isEmpty()) ignored << QString::number(id.trimmed().toInt());
  // Shown as the grids show them: currency ",0" (halves up), float "0.0" (FormatFloat's
  // rounding), others as the number; x is the shown text read back as a number.
  const QString yen = QStringLiteral(
      "CASE WHEN IFNULL(%1,0)<0 THEN -CAST(-IFNULL(%1,0)+0.5 AS INTEGER) ELSE CAST(IFNULL(%1,0)+0.5 AS INTEGER) END");
  const QString tenth = QStringLiteral(
      "(CAST(IFNULL(%1,0)*10 AS INTEGER)+(IFNULL(%1,0)>=(CAST(IFNULL(%1,0)*10 AS INTEGER)+0.5)/10.0))");
  const QString listed = [&] {
    QStringList cells{QStringLiteral("'L'"), QStringLiteral("StaffID"), QStringLiteral("Name"), QStringLiteral("IFNULL(ShopName,'')"),
                      QStringLiteral("IFNULL(RankName,'')")};
    for (int f = 4; f <= 22; ++f) {
      const QString v = QStringLiteral("v%1").arg(f);
      const char kind = kinds[f - 4];
      if (kind == 'c')
        cells << QStringLiteral("printf('%,d', %1)").arg(yen.arg(v));
      else if (kind == 'f')
        cells << QStringLiteral("printf('%d.%d', %1 / 10, %1 % 10)").arg(tenth.arg(v));
      else
        cells << QStringLiteral("IFNULL(%1,'')").arg(v);
    }
    return cells.join(QStringLiteral("||'|'||"));
  }();
  return AnalysesBenchCrewTableSql(start, end) +
         QStringLiteral(
             ", it(g, f, kind) AS (VALUES %1), "
             "cv AS (SELECT it.g, c.StaffID, c.Name, c.Known, CASE it.f %2 END AS v, it.kind FROM crew c CROSS JOIN it "
             "WHERE c.StaffID NOT IN (%3)), "
             "sv AS (SELECT g, StaffID, Name, Known, v, CASE kind WHEN 'c' THEN printf('%,d', %4) WHEN 'f' THEN "
             "printf('%d.%d', %5 / 10, %5 % 10) ELSE printf('%d', IFNULL(v,0)) END AS txt, CASE kind WHEN 'c' THEN %4 "
             "WHEN 'f' THEN %5 / 10.0 ELSE IFNULL(v,0) END AS x FROM cv), "
             "nn AS (SELECT COUNT(*) AS n FROM crew WHERE StaffID NOT IN (%3)), "
             "rk AS (SELECT sv.*, ROW_NUMBER() OVER (PARTITION BY g ORDER BY v DESC, StaffID) AS rw, "
             "RANK() OVER (PARTITION BY g ORDER BY x DESC) AS pl FROM sv), "
             "pt AS (SELECT rk.*, CASE WHEN x<=0 THEN nn.n ELSE pl END AS place, CASE WHEN x<=0 THEN 0 ELSE nn.n-pl+1 END "
             "AS points FROM rk, nn), "
             "mv AS (SELECT StaffID, MIN(Name) AS Name, SUM(points) AS p FROM pt WHERE Known GROUP BY StaffID), "
             "mr AS (SELECT mv.*, ROW_NUMBER() OVER (ORDER BY p DESC, StaffID) AS rw, RANK() OVER (ORDER BY p DESC) AS pl "
             "FROM mv) "
             "SELECT t FROM (SELECT 'G' AS k0, g AS k1, rw AS k2, 'G|'||g||'|'||rw||'|'||place||'|'||Name||'|'||txt||'|'||points "
             "AS t FROM pt UNION ALL SELECT 'M', rw, 0, 'M|'||rw||'|'||pl||'|'||Name||'|'||p FROM mr "
             "UNION ALL SELECT 'L', StaffID, 0, %6 FROM crew) ORDER BY k0, k1, k2")
             .arg(items.join(u','), values.join(u' '), ignored.join(u','), yen.arg(QStringLiteral("v")),
                  tenth.arg(QStringLiteral("v")), listed);
}

// The page's three grids as rows of the statement above.
QStringList AnalysesBenchCrewPageRows(const TFormRankingCrew* page) {
  std::vector<std::tuple<QString, int, int, QString>> keyed;
  const TStringGrid* g = page->GridByItem;
  for (int group = 0; group < g->ColCount() / 4; ++group)
    for (int r = 1; r < g->RowCount(); ++r) {
      const int col = group * 4;
      if (g->Cells(col + 1, r) == QStringLiteral("-")) continue;
      keyed.emplace_back(QStringLiteral("G"), group, r,
                         QStringList{QStringLiteral("G"), QString::number(group), QString::number(r), g->Cells(col, r),
                                     g->Cells(col + 1, r), g->Cells(col + 2, r), g->Cells(col + 3, r)}
                             .join(u'|'));
    }
  const TStringGrid* m = page->GridMVP;
  for (int r = 1; r < m->RowCount(); ++r)
    keyed.emplace_back(QStringLiteral("M"), r, 0,
                       QStringList{QStringLiteral("M"), QString::number(r), m->Cells(0, r), m->Cells(1, r), m->Cells(2, r)}
                           .join(u'|'));
  const TStringGrid* l = page->GridRanking;
  for (int r = 1; r < l->RowCount(); ++r) {
    if (l->Cells(0, r).isEmpty()) continue;
    QStringList cells{QStringLiteral("L")};
    for (int c = 0; c < l->ColCount(); ++c) cells << l->Cells(c, r);
    keyed.emplace_back(QStringLiteral("L"), l->Cells(0, r).toInt(), 0, cells.join(u'|'));
  }
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a)) < std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b));
  });
  QStringList rows;
  for (const auto& k : keyed) rows << std::get<3>(k);
  return rows;
}

QStringList AnalysesBenchCrewRows(TTable& table) {
  QStringList rows;
  TDataSetCloser closer(table);
  table.Close();
  table.SetTableName(QStringLiteral("~Ranking_Crew.db"));
  table.Open();
  for (table.First(); !table.Eof(); table.Next()) {
    QStringList row{table.Fields(0).AsString()};
    for (int i = 4; i < table.FieldCount(); ++i) {
      const TField& f = table.Fields(i);
      if (f.IsNull())
        row << QString();
      else if (f.DataType() == TFieldType::ftCurrency)
        row << QString::number(f.AsCurrency().ToDouble(), 'f', 4);
      else if (f.DataType() == TFieldType::ftFloat)
        row << QString::number(f.AsFloat(), 'f', 4);
      else
        row << QString::number(f.AsInteger());
    }
    rows << row.join(u'|');
  }
  return rows;
}

// The Melrin yearly table's work tables as one statement: per shop of the master ("S") and
// per staff member of the master ("T") the counted slips (no claim, or a claim with sales) of
// the twelve months: the three sales, the slips, the distinct customer keys, those of the
// regular customers, the highest tax type and rate. The keys are compared as bytes (the shell
// has no CP932 collation; equal keys are equal either way).
QString AnalysesBenchMelrinYearSql(TDateTime start, TDateTime end) {
  const QString part = QStringLiteral(
      "SELECT '%1', R.%2, printf('%.4f', SUM(R.TechSalesWithoutTax)), printf('%.4f', SUM(R.ItemSalesWithoutTax)), "
      "printf('%.4f', SUM(R.TotalSalesWithoutTax)), COUNT(*), COUNT(DISTINCT R.CustomerKey COLLATE BINARY), "
      "COUNT(DISTINCT CASE WHEN R.CustomerTypeID=3 THEN R.CustomerKey COLLATE BINARY END), MAX(R.TaxType), "
      "printf('%.4f', MAX(R.TaxRate)) FROM Slip_R R JOIN %3 M ON M.%2=R.%2 WHERE R.\"Date\" BETWEEN %4 AND %5 "
      "AND (R.IsClaim IS NULL OR R.IsClaim=0 OR R.TotalSalesWithoutTax>0) GROUP BY R.%2");
  const QString from = AnalysesBenchDate(start), to = AnalysesBenchDate(end);
  return QStringLiteral("SELECT * FROM (%1 UNION ALL %2) ORDER BY 1, 2")
      .arg(part.arg(QStringLiteral("S"), QStringLiteral("ShopID"), QStringLiteral("Shop"), from, to),
           part.arg(QStringLiteral("T"), QStringLiteral("StaffID"), QStringLiteral("Staff"), from, to));
}

QStringList AnalysesBenchMelrinYearRows(TTable& table) {
  QStringList rows;
  for (const auto& [kind, name] : {std::pair{"S", "~Melrin_YearTotal.db"}, std::pair{"T", "~Melrin_YearTotal_S.db"}}) {
    TDataSetCloser closer(table);
    table.Close();
    table.SetTableName(QString::fromLatin1(name));
    table.Open();
    for (table.First(); !table.Eof(); table.Next()) {
      QStringList row{QString::fromLatin1(kind), QString::number(table.FieldByName(QStringLiteral("ID")).AsInteger())};
      for (const char* money : {"TechSales", "ItemSales", "TotalSales"})
        row << QString::number(table.FieldByName(QString::fromLatin1(money)).AsCurrency().ToDouble(), 'f', 4);
      for (const char* count : {"Cnt", "CarteAll", "CarteFixed", "TaxType"})
        row << QString::number(table.FieldByName(QString::fromLatin1(count)).AsInteger());
      row << QString::number(table.FieldByName(QStringLiteral("TaxRate")).AsFloat(), 'f', 4);
      rows << row.join(u'|');
    }
  }
  return rows;
}


// The Vandry shop period table of a month as one statement, every cell of its two tabs (the
// amounts as stored, the tax display being the month's): "S|row|col|text" per filled cell of
// 店舗集計 (rows 1 to 19; columns 今月, 前年対比, 前年同月), "T|ID|<the row from スタッフ名 on>" per row
// of スタッフ成績, by ID.
QString AnalysesBenchVandryMonthSql(int startShop, int endShop, TDateTime monthStart) {
  const TOriginal_16Env& settings = Environment->Original_16;
  const TSalaryEnv& salary = Environment->Salary;
  const int y = YearOf(monthStart), m = MonthOf(monthStart);
  const TDateTime ms = StartOfTheMonth(monthStart), me = EndOfTheDay(EndOfTheMonth(ms));
  const TDateTime ps = IncMonth(ms, -12), pe = EndOfTheDay(EndOfTheMonth(ps));
  int y2 = 0, m2 = 0;
  ShiftMonthForReturnRate(y, m, y2, m2);
  // The shops are a filter: the days are read through the date indexes.
  const QString shops = QStringLiteral("+ShopID BETWEEN %1 AND %2").arg(startShop).arg(endShop);
  const auto d = [](TDateTime t) { return AnalysesBenchDate(t); };
  const auto ids = [](const QString& setting) {
    QStringList list;
    for (int id : SheetIDList(setting)) list << QString::number(id);
    return list.isEmpty() ? QStringLiteral("NULL") : list.join(u',');
  };
  // Texts as the page writes them: yen ",0" (halves away from zero), "0.0%" of part / whole x
  // 100 (FormatFloat's rounding of one decimal), "-" where the whole is 0 or less.
  const auto yen = [](const QString& x) {
    return QStringLiteral("printf('%,d', CASE WHEN (%1)<0 THEN -CAST(-(%1)+0.5 AS INTEGER) ELSE CAST((%1)+0.5 AS INTEGER) END)").arg(x);
  };
  const auto pct = [](const QString& x) {
    const QString t = QStringLiteral("(CAST((%1)*10 AS INTEGER)+((%1)>=(CAST((%1)*10 AS INTEGER)+0.5)/10.0))").arg(x);
    return QStringLiteral("printf('%d.%d%%', %1 / 10, %1 % 10)").arg(t);
  };
  const auto ratio = [&](const QString& part, const QString& whole) {
    return QStringLiteral("CASE WHEN (%1)>0 THEN %2 ELSE '-' END").arg(whole, pct(QStringLiteral("(%1)*1.0/(%2)*100").arg(part, whole)));
  };
  const auto bracket = [&](const QString& part, const QString& whole) {
    return QStringLiteral("'　（'||%1||'）'").arg(pct(QStringLiteral("(%1)*1.0/(%2)*100").arg(part, whole)));
  };
  const auto tenthText = [](const QString& x) {
    const QString t = QStringLiteral("(CAST((%1)*10 AS INTEGER)+((%1)>=(CAST((%1)*10 AS INTEGER)+0.5)/10.0))").arg(x);
    return QStringLiteral("printf('%,d.%d', %1 / 10, %1 % 10)").arg(t);
  };
  // Each table is read for the month (K 1) and for last year's (K 0), each on its dates.
  const auto bothMonths = [&](const QString& select) {
    return QStringLiteral("%1 AND \"Date\" BETWEEN %2 AND %3 UNION ALL %4 AND \"Date\" BETWEEN %5 AND %6")
        .arg(QString(select).replace(QStringLiteral("@K"), QStringLiteral("1")), d(ms), d(me),
             QString(select).replace(QStringLiteral("@K"), QStringLiteral("0")), d(ps), d(pe));
  };
  QString sql = QStringLiteral(
                    "WITH pr AS MATERIALIZED (%1), ")
                    .arg(bothMonths(QStringLiteral(
                        "SELECT @K AS K, StaffID, NamedStaffID, IntroducedStaffID, CASE WHEN TechCount<>0 THEN 1 ELSE 0 END AS "
                        "Tech, CASE WHEN IsClaim=1 THEN 0 ELSE 1 END AS NC, CASE WHEN IsShopCustomer=1 THEN 0 ELSE 1 END AS NS, "
                        "CustomerTypeID, IntroducedType, TechSalesWithoutTax AS TS, ItemSalesWithoutTax AS ITS, "
                        "TotalSalesWithoutTax AS TTS FROM Slip_R WHERE ") + shops));
  // The month (K 1) and last year's (K 0).
  sql += QStringLiteral(
             "tot AS MATERIALIZED (SELECT K, SUM(Tech*NC) AS Cnt, SUM(CASE WHEN CustomerTypeID=1 THEN NS*NC ELSE 0 END) AS NW, "
             "SUM(CASE WHEN IntroducedType<>0 THEN Tech ELSE 0 END) AS IN_, IFNULL(SUM(TS),0) AS TS, IFNULL(SUM(ITS),0) AS ITS, "
             "IFNULL(SUM(TTS),0) AS TT FROM pr GROUP BY K), "
             "st AS MATERIALIZED (SELECT K, COUNT(StaffID)*1.0/COUNT(DISTINCT D) AS S FROM (%1) GROUP BY K), "
             "ct AS MATERIALIZED (SELECT K, COUNT(DISTINCT CASE WHEN CategoryID IN (%2) THEN SK END) AS C1, "
             "COUNT(DISTINCT CASE WHEN CategoryID IN (%3) THEN SK END) AS C2, COUNT(DISTINCT CASE WHEN CategoryID IN (%4) THEN SK END) "
             "AS C3, COUNT(DISTINCT CASE WHEN CategoryID IN (%5) THEN SK END) AS C4 FROM (%6) GROUP BY K), "
             "so AS MATERIALIZED (SELECT K, IFNULL(SUM(TotalOut),0) AS M FROM (%7) GROUP BY K), ")
             .arg(bothMonths(QStringLiteral("SELECT @K AS K, StaffID, \"Date\" AS D FROM D_Staff WHERE Shift=0 AND StaffID NOT IN (%1) "
                                            "AND ")
                                 .arg(ids(settings.OmitStaffID).replace(QStringLiteral("NULL"), QStringLiteral("-1"))) +
                             shops),
                  ids(settings.Category_Perm), ids(settings.Category_Color), ids(settings.Category_Straight),
                  ids(settings.Category_Treatment),
                  bothMonths(QStringLiteral("SELECT @K AS K, CategoryID, ShopID*10000000000+SlipID AS SK FROM Slip_T WHERE ") + shops),
                  bothMonths(QStringLiteral("SELECT @K AS K, TotalOut FROM Stock WHERE (IgnoreTotal IS NULL OR IgnoreTotal=0) AND "
                                            "OutKind=0 AND ") +
                             shops));
  // The return visits of the two months the rates lie back (K 1 the later): the first visit
  // type, the shops, no claim, not the shop customer, a customer on file; the next visit of the
  // visit type from the day after, up to the days of the window after the month (at most the
  // sheet's month's end).
  const int firstType = VisitTypeList && !VisitTypeList->IsEmpty() ? VisitTypeList->GetItem(0)->ID() : -1;
  QStringList returnParts, laterParts;
  for (const int k : {0, 1}) {
    const TDateTime vs = EncodeDate(y2 - 1 + k, m2, 1), ve = EndOfTheDay(EndOfTheMonth(vs));
    const TDateTime end = std::min(me, EndOfTheDay(EndOfTheMonth(vs) + std::max(salary.DaysOfReturnRate, 0)));
    returnParts << QStringLiteral(
                       "SELECT %1 AS K, V.ShopID, V.SlipID, V.\"Date\" AS D, V.CustomerShopID AS CS, V.CustomerID AS CI, "
                       "V.CustomerTypeID AS T, %2 AS E FROM Slip_V V JOIN Customer C ON C.ShopID=V.CustomerShopID AND "
                       "C.CustomerID=V.CustomerID JOIN Slip_R R ON R.ShopID=V.ShopID AND R.SlipID=V.SlipID WHERE V.\"Date\" "
                       "BETWEEN %3 AND %4 AND V.VisitTypeID=%5 AND (V.IsClaim IS NULL OR V.IsClaim=0) AND V.IsShopCustomer=0 "
                       "AND +V.%6")
                       .arg(k)
                       .arg(d(end), d(vs), d(std::min(end, ve)))
                       .arg(firstType)
                       .arg(QString(shops).mid(1));
    laterParts << QStringLiteral(
                      "SELECT %1 AS K, CustomerShopID AS CS, CustomerID AS CI, \"Date\" AS D FROM Slip_V WHERE \"Date\">%2 AND "
                      "\"Date\"<=%3 AND VisitTypeID=%4 AND +CustomerID IN (SELECT CI FROM vm WHERE K=%1)")
                      .arg(k)
                      .arg(d(vs), d(end))
                      .arg(firstType);
  }
  sql += QStringLiteral(
             "vm AS MATERIALIZED (%1), "
             "vl AS MATERIALIZED (%2), "
             "vn AS (SELECT vm.K, vm.T, MIN(vl.D)-vm.D AS Span FROM vm LEFT JOIN vl ON vl.K=vm.K AND vl.CS=vm.CS AND vl.CI=vm.CI "
             "AND vl.D>=vm.D+1 GROUP BY vm.K, vm.ShopID, vm.SlipID), "
             "rr AS MATERIALIZED (SELECT K, T, COUNT(*) AS B, SUM(CASE WHEN Span BETWEEN 0 AND %4 THEN 1 ELSE 0 END) AS R FROM vn "
             "GROUP BY K, T), ")
             .arg(returnParts.join(QStringLiteral(" UNION ALL ")), laterParts.join(QStringLiteral(" UNION ALL ")))
             .arg(salary.DaysOfReturnRate);
  // One row of every figure.
  sql += QStringLiteral(
      "f AS MATERIALIZED (SELECT t.K IS NOT NULL AS found, p.K IS NOT NULL AS lastFound, IFNULL(t.Cnt,0) AS cnt, "
      "IFNULL(t.NW,0) AS nw, IFNULL(t.IN_,0) AS intro, IFNULL(t.TS,0) AS ts, IFNULL(t.ITS,0) AS its, IFNULL(t.TT,0) AS tt, "
      "IFNULL(p.Cnt,0) AS pcnt, IFNULL(p.NW,0) AS pnw, IFNULL(p.IN_,0) AS pintro, IFNULL(p.TS,0) AS pts, "
      "IFNULL(p.ITS,0) AS pits, IFNULL(p.TT,0) AS ptt, IFNULL(s1.S,0) AS s, IFNULL(s0.S,0) AS ps, "
      "IFNULL(c1.C1,0) AS n1, IFNULL(c1.C2,0) AS n2, IFNULL(c1.C3,0) AS n3, IFNULL(c1.C4,0) AS n4, "
      "IFNULL(c0.C1,0) AS q1, IFNULL(c0.C2,0) AS q2, IFNULL(c0.C3,0) AS q3, IFNULL(c0.C4,0) AS q4, "
      "o1.K IS NOT NULL AS hasM, IFNULL(o1.M,0) AS mat, o0.K IS NOT NULL AS hasPM, IFNULL(o0.M,0) AS pmat, "
      "(SELECT IFNULL(SUM(B),0) FROM rr WHERE K=1 AND T=1) AS b1, (SELECT IFNULL(SUM(R),0) FROM rr WHERE K=1 AND T=1) AS r1, "
      "(SELECT IFNULL(SUM(B),0) FROM rr WHERE K=1 AND T=2) AS b2, (SELECT IFNULL(SUM(R),0) FROM rr WHERE K=1 AND T=2) AS r2, "
      "(SELECT IFNULL(SUM(B),0) FROM rr WHERE K=1 AND T=3) AS b3, (SELECT IFNULL(SUM(R),0) FROM rr WHERE K=1 AND T=3) AS r3, "
      "(SELECT IFNULL(SUM(B),0) FROM rr WHERE K=0 AND T=1) AS pb1, (SELECT IFNULL(SUM(R),0) FROM rr WHERE K=0 AND T=1) AS pr1, "
      "(SELECT IFNULL(SUM(B),0) FROM rr WHERE K=0 AND T=2) AS pb2, (SELECT IFNULL(SUM(R),0) FROM rr WHERE K=0 AND T=2) AS pr2, "
      "(SELECT IFNULL(SUM(B),0) FROM rr WHERE K=0 AND T=3) AS pb3, (SELECT IFNULL(SUM(R),0) FROM rr WHERE K=0 AND T=3) AS pr3 "
      "FROM (SELECT 1) LEFT JOIN tot t ON t.K=1 LEFT JOIN tot p ON p.K=0 LEFT JOIN st s1 ON s1.K=1 LEFT JOIN st s0 ON s0.K=0 "
      "LEFT JOIN ct c1 ON c1.K=1 LEFT JOIN ct c0 ON c0.K=0 LEFT JOIN so o1 ON o1.K=1 LEFT JOIN so o0 ON o0.K=0), ");
  // The cells of 店舗集計.
  QStringList cells;
  const auto cell = [&](int row, int col, const QString& text) {
    cells << QStringLiteral("SELECT %1 AS r, %2 AS c, %3 AS t FROM f").arg(row).arg(col).arg(text);
  };
  const QString vals[4][2] = {{"tt", "ptt"}, {"ts", "pts"}, {"its", "pits"}, {"cnt", "pcnt"}};
  for (int i = 0; i < 4; ++i) {
    cell(i + 1, 1, QStringLiteral("CASE WHEN found THEN %1 END").arg(yen(vals[i][0])));
    cell(i + 1, 3, QStringLiteral("CASE WHEN lastFound THEN %1 END").arg(yen(vals[i][1])));
    cell(i + 1, 2, QStringLiteral("CASE WHEN lastFound THEN %1 END").arg(ratio(vals[i][0], vals[i][1])));
  }
  cell(5, 1, QStringLiteral("CASE WHEN found THEN CASE WHEN cnt>0 THEN %1 ELSE '-' END END").arg(yen(QStringLiteral("ts*1.0/cnt"))));
  cell(5, 3, QStringLiteral("CASE WHEN lastFound THEN CASE WHEN pcnt>0 THEN %1 ELSE '-' END END").arg(yen(QStringLiteral("pts*1.0/pcnt"))));
  cell(5, 2, QStringLiteral("CASE WHEN lastFound THEN CASE WHEN pcnt>0 AND pts>0 AND cnt>0 THEN %1 ELSE '-' END END")
                 .arg(pct(QStringLiteral("ts*1.0/cnt/(pts*1.0/pcnt)*100"))));
  cell(6, 1, QStringLiteral("CASE WHEN s>0 THEN %1 ELSE '-' END").arg(tenthText(QStringLiteral("cnt/s"))));
  cell(6, 3, QStringLiteral("CASE WHEN ps>0 THEN %1 ELSE '-' END").arg(tenthText(QStringLiteral("pcnt/ps"))));
  cell(6, 2, QStringLiteral("CASE WHEN pcnt>0 AND ps>0 AND s>0 THEN %1 ELSE '-' END").arg(pct(QStringLiteral("cnt/s/(pcnt/ps)*100"))));
  cell(7, 1, QStringLiteral("CASE WHEN s>0 THEN %1 ELSE '-' END").arg(yen(QStringLiteral("ts/s"))));
  cell(7, 3, QStringLiteral("CASE WHEN ps>0 THEN %1 ELSE '-' END").arg(yen(QStringLiteral("pts/ps"))));
  cell(7, 2, QStringLiteral("CASE WHEN pts>0 AND ps>0 AND s>0 THEN %1 ELSE '-' END").arg(pct(QStringLiteral("ts/s/(pts/ps)*100"))));
  cell(8, 1, QStringLiteral("CASE WHEN found THEN %1 END").arg(yen(QStringLiteral("nw-intro"))));
  cell(8, 3, QStringLiteral("CASE WHEN lastFound THEN %1 END").arg(yen(QStringLiteral("pnw-pintro"))));
  cell(8, 2, QStringLiteral("CASE WHEN lastFound THEN %1 END").arg(ratio(QStringLiteral("nw-intro"), QStringLiteral("pnw-pintro"))));
  cell(9, 1, QStringLiteral("CASE WHEN found THEN %1 END").arg(yen(QStringLiteral("intro"))));
  cell(9, 3, QStringLiteral("CASE WHEN lastFound THEN %1 END").arg(yen(QStringLiteral("pintro"))));
  cell(9, 2, QStringLiteral("CASE WHEN lastFound THEN %1 END").arg(ratio(QStringLiteral("intro"), QStringLiteral("pintro"))));
  cell(10, 1, QStringLiteral("CASE WHEN found THEN %1||CASE WHEN cnt>0 THEN %2 ELSE '　（-）' END END")
                  .arg(yen(QStringLiteral("nw")), bracket(QStringLiteral("nw"), QStringLiteral("cnt"))));
  cell(10, 3, QStringLiteral("CASE WHEN lastFound THEN %1||CASE WHEN pcnt>0 THEN %2 ELSE '　（-）' END END")
                  .arg(yen(QStringLiteral("pnw")), bracket(QStringLiteral("pnw"), QStringLiteral("pcnt"))));
  cell(10, 2, QStringLiteral("CASE WHEN lastFound THEN %1 END").arg(ratio(QStringLiteral("nw"), QStringLiteral("pnw"))));
  const QString rates[4][4] = {{"b1", "r1", "pb1", "pr1"}, {"b2", "r2", "pb2", "pr2"}, {"b3", "r3", "pb3", "pr3"},
                               {"(b1+b2+b3)", "(r1+r2+r3)", "(pb1+pb2+pb3)", "(pr1+pr2+pr3)"}};
  for (int i = 0; i < 4; ++i) {
    const QString &b = rates[i][0], &r = rates[i][1], &pb = rates[i][2], &prr = rates[i][3];
    cell(11 + i, 1, ratio(r, b));
    cell(11 + i, 3, ratio(prr, pb));
    cell(11 + i, 2, QStringLiteral("CASE WHEN %1>0 AND %2>0 AND %3>0 THEN %4 ELSE '-' END")
                        .arg(prr, pb, b, pct(QStringLiteral("(%1*1.0/%2*100)/(%3*1.0/%4*100)*100").arg(r, b, prr, pb))));
  }
  for (int i = 0; i < 4; ++i) {
    const QString n = QStringLiteral("n%1").arg(i + 1), q = QStringLiteral("q%1").arg(i + 1);
    cell(15 + i, 1, QStringLiteral("CASE WHEN %1>0 THEN %2 ELSE '' END||CASE WHEN cnt>0 THEN %3 ELSE '' END")
                        .arg(n, yen(n), bracket(n, QStringLiteral("cnt"))));
    cell(15 + i, 3, QStringLiteral("CASE WHEN %1>0 THEN %2 ELSE '' END||CASE WHEN pcnt>0 THEN %3 ELSE '' END")
                        .arg(q, yen(q), bracket(q, QStringLiteral("pcnt"))));
    cell(15 + i, 2, QStringLiteral("CASE WHEN %1>0 AND cnt>0 AND pcnt>0 THEN %2 ELSE '-' END")
                        .arg(q, pct(QStringLiteral("%1*1.0/cnt/(%2*1.0/pcnt)*100").arg(n, q))));
  }
  cell(19, 1, QStringLiteral("CASE WHEN hasM THEN %1||CASE WHEN ts>0 THEN %2 ELSE '' END END")
                  .arg(yen(QStringLiteral("mat")), bracket(QStringLiteral("mat"), QStringLiteral("ts"))));
  cell(19, 3, QStringLiteral("CASE WHEN hasPM THEN %1||CASE WHEN pts>0 THEN %2 ELSE '' END END")
                  .arg(yen(QStringLiteral("pmat")), bracket(QStringLiteral("pmat"), QStringLiteral("pts"))));
  cell(19, 2, QStringLiteral("CASE WHEN pts>0 AND pmat>0 AND ts>0 THEN %1 END").arg(pct(QStringLiteral("mat/ts/(pmat/pts)*100"))));
  sql += QStringLiteral("sc AS (%1), ").arg(cells.join(QStringLiteral(" UNION ALL ")));
  // スタッフ成績: the month's slips by main, nominated and introducing member, the retail
  // approaches and the work lines of the shops, the return rates of every shop (the return
  // month of the salary settings), the daily values of the shops.
  QStringList itemCells;
  int col = 11;
  if (TVesmarValueItemList* items = DailyValueItems())
    for (const TVesmarValueItem* item : *items) {
      const QString v = QStringLiteral("(SELECT %1 FROM dv WHERE dv.StaffID=k.StaffID AND dv.ItemID=%2)")
                            .arg(item->DataType == vtInteger   ? QStringLiteral("printf('%d', VI)")
                                 : item->DataType == vtFloat   ? QStringLiteral("printf('%!.15g', VF)")
                                 : item->DataType == vtBoolean ? QStringLiteral("'FALSE'")
                                                               : QStringLiteral("''"))
                            .arg(item->ID());
      itemCells << QStringLiteral("CASE WHEN kn.StaffID IS NULL THEN '' ELSE IFNULL(%1,'') END").arg(v);
      ++col;
    }
  sql += AnalysesBenchReturnSpans(EncodeDate(y2, m2, 1), salary.VisitTypeOfReturnRate) +
         QStringLiteral(
             ", rsm AS MATERIALIZED (SELECT StaffID, T, Span IS NOT NULL AND (%1<=0 OR CAST(Span AS INTEGER)<=%1) AS Back FROM rs), "
             "rt AS MATERIALIZED (SELECT StaffID, 0 AS T, COUNT(*) AS C, SUM(Back) AS R FROM rsm GROUP BY StaffID UNION ALL "
             "SELECT StaffID, T, COUNT(*), SUM(Back) FROM rsm WHERE T IN (1,2,3) GROUP BY StaffID, T), "
             "sm AS MATERIALIZED (SELECT StaffID, COUNT(*) AS N, IFNULL(SUM(TS),0) AS S FROM pr WHERE K=1 AND StaffID<>0 GROUP BY StaffID), "
             "sn AS MATERIALIZED (SELECT NamedStaffID AS StaffID, COUNT(*) AS N, IFNULL(SUM(TS),0) AS S FROM pr WHERE K=1 AND "
             "NamedStaffID<>0 GROUP BY NamedStaffID), "
             "si AS MATERIALIZED (SELECT IntroducedStaffID AS StaffID, COUNT(*) AS N FROM pr WHERE K=1 AND IntroducedStaffID<>0 "
             "GROUP BY IntroducedStaffID), "
             "sa AS MATERIALIZED (SELECT StaffID, IFNULL(SUM(ApSales),0) AS S FROM Slip_Ap WHERE \"Date\" BETWEEN %2 AND %3 AND %4 "
             "AND ItemType=1 AND StaffID<>0 GROUP BY StaffID), "
             "sw AS MATERIALIZED (SELECT StaffID, IFNULL(SUM(Point),0) AS P FROM Slip_W WHERE \"Date\" BETWEEN %2 AND %3 AND %4 AND "
             "StaffID<>0 GROUP BY StaffID), "
             "dv AS MATERIALIZED (SELECT StaffID, ItemID, IFNULL(SUM(Value_Integer),0) AS VI, IFNULL(SUM(Value_Float),0) AS VF "
             "FROM D_Staff_V WHERE %4 AND \"Date\" BETWEEN %2 AND %3 GROUP BY StaffID, ItemID), "
             "k AS (SELECT StaffID FROM sm UNION SELECT StaffID FROM sn UNION SELECT StaffID FROM si UNION SELECT StaffID FROM sa "
             "UNION SELECT StaffID FROM sw), ")
             .arg(salary.DaysOfReturnRate)
             .arg(d(ms), d(me), shops);
  const auto rateCell = [&](int type) {
    return QStringLiteral("IFNULL((SELECT CASE WHEN C>0 THEN %1 ELSE '-' END FROM rt WHERE rt.StaffID=k.StaffID AND rt.T=%2),'')")
        .arg(pct(QStringLiteral("R*1.0/C*100")))
        .arg(type);
  };
  QStringList staffCells{
      QStringLiteral("CASE WHEN kn.StaffID IS NULL THEN '不明('||k.StaffID||')' ELSE IFNULL(kn.FamilyName COLLATE BINARY,'')||' '||"
                     "IFNULL(kn.FirstName COLLATE BINARY,'') END"),
      QStringLiteral("CASE WHEN si.StaffID IS NULL THEN '' ELSE printf('%,d', si.N) END"),
      rateCell(0), rateCell(1), rateCell(2), rateCell(3),
      QStringLiteral("CASE WHEN sn.StaffID IS NULL THEN '' ELSE printf('%,d', sn.N) END"),
      QStringLiteral("CASE WHEN sn.StaffID IS NULL THEN '' ELSE %1 END").arg(yen(QStringLiteral("sn.S"))),
      QStringLiteral("CASE WHEN sm.StaffID IS NULL THEN '' ELSE %1 END").arg(yen(QStringLiteral("sm.S"))),
      QStringLiteral("CASE WHEN sa.StaffID IS NULL THEN '' ELSE %1 END").arg(yen(QStringLiteral("sa.S"))),
      QStringLiteral("CASE WHEN sw.StaffID IS NULL THEN '' ELSE %1 END").arg(tenthText(QStringLiteral("sw.P")))};
  staffCells << itemCells;
  sql += QStringLiteral(
             "tr AS (SELECT k.StaffID AS id, 'T|'||k.StaffID||'|'||%1 AS t FROM k LEFT JOIN Staff kn ON kn.StaffID=k.StaffID "
             "LEFT JOIN sm ON sm.StaffID=k.StaffID LEFT JOIN sn ON sn.StaffID=k.StaffID LEFT JOIN si ON si.StaffID=k.StaffID "
             "LEFT JOIN sa ON sa.StaffID=k.StaffID LEFT JOIN sw ON sw.StaffID=k.StaffID WHERE k.StaffID IS NOT NULL) "
             "SELECT t FROM (SELECT 0 AS o1, r*10+c AS o2, 'S|'||r||'|'||c||'|'||t AS t FROM sc WHERE t IS NOT NULL AND t<>'' "
             "UNION ALL SELECT 1, id, t FROM tr) ORDER BY o1, o2")
             .arg(staffCells.join(QStringLiteral("||'|'||")));
  return sql;
}

// The page's two tabs as the statement above gives them: every filled cell of 店舗集計, and every
// row of スタッフ成績 by the ID of its member ("不明(ID)" names its own).
QStringList AnalysesBenchVandryMonthRows(const TFormAnalyzeForVandry2* page) {
  QStringList rows;
  const TStringGrid* g = page->GridShop;
  for (int r = 1; r < g->RowCount(); ++r)
    for (int c = 1; c < g->ColCount(); ++c)
      if (!g->Cells(c, r).isEmpty()) rows << QStringLiteral("S|%1|%2|%3").arg(r).arg(c).arg(g->Cells(c, r));
  const TStringGrid* t = page->GridStaff;
  std::map<int, QString> staff;
  for (int r = 1; r < t->RowCount(); ++r) {
    int id = -1;
    const QString name = t->Cells(0, r);
    if (name.startsWith(QStringLiteral("不明(")))
      id = name.mid(3, name.size() - 4).toInt();
    else if (AllStaffList)
      for (const TStaff* s : *AllStaffList)
        if (page->FindStaffRow(s->ID()) == r) id = s->ID();
    QStringList cells{QStringLiteral("T"), QString::number(id)};
    for (int c = 0; c < t->ColCount(); ++c) cells << t->Cells(c, r);
    staff[id] = cells.join(u'|');
  }
  for (const auto& [id, row] : staff) rows << row;
  return rows;
}

// One decimal of a non-negative value as FormatFloat rounds it (from the value's own digits,
// half up): SQLite's printf rounds from fewer digits (62.349999999999994 gives 62.4 there).
QString AnalysesBenchTenthsSql(const QString& x) {
  const QString t = QStringLiteral("(CAST((%1)*10 AS INTEGER)+((%1)>=(CAST((%1)*10 AS INTEGER)+0.5)/10.0))").arg(x);
  return QStringLiteral("printf('%d.%d', %1 / 10, %1 % 10)").arg(t);
}

// The Vandry personal yearly table of one member as one statement: every cell the page shows,
// "row|col|text" with the thousands separators left out: 指名数 and 指名売上 (the slips naming
// him), 主担当売上 (his slips as main staff), 店販売上 (his retail lines), 紹介数 (the slips he
// introduced), the four return rates (his visits of the month shiftMonths before, each with the
// customer's next visit of the same visit type on any slip), 作業量 (his work points), then
// 上半平均 and 下半平均: the shown figures of each half summed month by month as the page sums
// them, over its months. The amounts are the stored ones (the page shows them in the slips'
// own tax display). The months all lie before the current one (the bench's range).
QString AnalysesBenchVandryStaffSql(int staffID, TDateTime firstMonth, int months, int shiftMonths, int span,
                                    int visitType) {
  QStringList values;
  for (int i = 0; i < months; ++i) {
    const TDateTime ms = IncMonth(StartOfTheMonth(firstMonth), i), rs = IncMonth(ms, -shiftMonths);
    values << QStringLiteral("(%1,%2,%3,%4,%5,%6)")
                  .arg(i)
                  .arg(i < 6 ? i + 1 : i + 2)
                  .arg(AnalysesBenchDate(ms), AnalysesBenchDate(IncMonth(ms, 1)), AnalysesBenchDate(rs),
                       AnalysesBenchDate(IncMonth(rs, 1)));
  }
  const int firstHalf = std::min(months, 6), secondHalf = months - firstHalf;
  return QStringLiteral(
             "WITH mo(i, rw, ms, me, rs, re) AS (VALUES %1), "
             "s AS (SELECT mo.rw, SUM(R.NamedStaffID=%2) AS nc, SUM(CASE WHEN R.NamedStaffID=%2 THEN R.TechSalesWithoutTax END) "
             "AS ns, SUM(R.StaffID=%2) AS mc, SUM(CASE WHEN R.StaffID=%2 THEN R.TechSalesWithoutTax END) AS ms, "
             "SUM(R.IntroducedStaffID=%2) AS ic FROM mo JOIN Slip_R R ON R.\"Date\">=mo.ms AND R.\"Date\"<mo.me "
             "WHERE R.StaffID=%2 OR R.NamedStaffID=%2 OR R.IntroducedStaffID=%2 GROUP BY mo.rw), "
             "ap AS (SELECT mo.rw, SUM(A.ApSales) AS sales FROM mo JOIN Slip_Ap A ON A.\"Date\">=mo.ms AND A.\"Date\"<mo.me "
             "WHERE A.StaffID=%2 AND A.ItemType=1 GROUP BY mo.rw), "
             "w AS (SELECT mo.rw, SUM(W.Point) AS pt FROM mo JOIN Slip_W W ON W.\"Date\">=mo.ms AND W.\"Date\"<mo.me "
             "WHERE W.StaffID=%2 GROUP BY mo.rw), "
             "v AS (SELECT mo.rw, V.CustomerTypeID AS t, V.\"Date\" AS d, (SELECT MIN(N.\"Date\") FROM Slip_V N WHERE "
             "N.CustomerShopID=V.CustomerShopID AND N.CustomerID=V.CustomerID AND N.VisitTypeID=V.VisitTypeID AND "
             "N.\"Date\">V.\"Date\") AS nd FROM mo JOIN Slip_V V ON V.\"Date\">=mo.rs AND V.\"Date\"<mo.re WHERE V.StaffID=%2 "
             "AND IFNULL(V.IsClaim, 0)=0 AND V.IsShopCustomer=0 AND (%3<=0 OR V.VisitTypeID=%3)), "
             "rr AS (SELECT rw, t, COUNT(*) AS n, SUM(nd IS NOT NULL AND (%4<=0 OR CAST(nd-d AS INTEGER)<=%4)) AS k FROM v "
             "GROUP BY rw, t), "
             "rate AS (SELECT rw, 0 AS t, SUM(n) AS n, SUM(k) AS k FROM rr GROUP BY rw UNION ALL "
             "SELECT rw, t, n, k FROM rr WHERE t IN (1, 2, 3)), "
             "c(rw, col, txt) AS (SELECT rw, 1, printf('%d', nc) FROM s WHERE nc>0 "
             "UNION ALL SELECT rw, 2, printf('%d', CAST(round(IFNULL(ns, 0)) AS INTEGER)) FROM s WHERE nc>0 "
             "UNION ALL SELECT rw, 3, printf('%d', CAST(round(IFNULL(ms, 0)) AS INTEGER)) FROM s WHERE mc>0 "
             "UNION ALL SELECT rw, 4, printf('%d', CAST(round(IFNULL(sales, 0)) AS INTEGER)) FROM ap "
             "UNION ALL SELECT rw, 5, printf('%d', ic) FROM s WHERE ic>0 "
             "UNION ALL SELECT rw, 6 + t, %8||'%' FROM rate WHERE n>0 "
             "UNION ALL SELECT rw, 10, %9 FROM w), "
             "cols(col) AS (VALUES (1),(2),(3),(4),(5),(6),(7),(8),(9),(10)), "
             "halves(h, rw, months) AS (VALUES (1, 7, %5), (2, %7, %6)), "
             "g AS (SELECT mo.rw, CASE WHEN mo.rw<7 THEN 1 ELSE 2 END AS h, cols.col, "
             "IFNULL(CAST(REPLACE(c.txt, '%', '') AS REAL), 0) AS v FROM mo JOIN cols LEFT JOIN c ON c.rw=mo.rw AND "
             "c.col=cols.col), "
             "run AS (SELECT h, col, SUM(v) OVER (PARTITION BY h, col ORDER BY rw ROWS UNBOUNDED PRECEDING) AS s, "
             "ROW_NUMBER() OVER (PARTITION BY h, col ORDER BY rw DESC) AS k FROM g), "
             "a AS (SELECT halves.rw, run.col, run.s / halves.months AS x FROM run JOIN halves ON halves.h=run.h "
             "WHERE run.k=1 AND halves.months>0) "
             "SELECT rw||'|'||col||'|'||txt FROM (SELECT rw, col, txt FROM c UNION ALL SELECT rw, col, CASE WHEN col "
             "BETWEEN 6 AND 9 THEN %10||'%' WHEN col IN (1, 5, 10) THEN %10 ELSE printf('%d', "
             "CAST(round(x) AS INTEGER)) END FROM a) ORDER BY rw, col")
      .arg(values.join(u','))
      .arg(staffID)
      .arg(visitType)
      .arg(span)
      .arg(firstHalf)
      .arg(secondHalf)
      .arg(months + 2)
      .arg(AnalysesBenchTenthsSql(QStringLiteral("(k*1.0/n)*100")), AnalysesBenchTenthsSql(QStringLiteral("IFNULL(pt, 0)")),
           AnalysesBenchTenthsSql(QStringLiteral("x")));
}

QStringList AnalysesBenchVandryStaffRows(const TFormAnalyzeForVandry3* page) {
  QStringList rows;
  const TStringGrid* g = page->GridData;
  for (int r = 1; r < g->RowCount(); ++r)
    for (int c = 1; c < g->ColCount(); ++c)
      if (!g->Cells(c, r).isEmpty()) rows << QStringLiteral("%1|%2|%3").arg(r).arg(c).arg(QString(g->Cells(c, r)).remove(u','));
  return rows;
}

// The analysis items the Planning Tulu sheet reads (positions 1 to 5 of six): a folder with
// fewer gets items of its technique large categories in turn, taken back by the returned
// count (the other cases read the same list).
int AnalysesBenchTuluTopUpItems() {
  const int had = LargeCategoryAnalyzeItemList->Count();
  int nextID = 0;
  for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) nextID = std::max(nextID, item->ID() + 1);
  for (int k = had; k < TuluAnalysisItemsNeeded; ++k) {
    auto item = TLargeCategoryAnalyzeItem::NewWithID(nextID++, QStringLiteral("bench%1").arg(k));
    if (!TechLargeCategoryList->IsEmpty())
      item->Categories()->Add(TechLargeCategoryList->GetItem(k % TechLargeCategoryList->Count()));
    LargeCategoryAnalyzeItemList->Add(std::move(item));
  }
  return had;
}

void AnalysesBenchTuluTakeBackItems(int had) {
  while (LargeCategoryAnalyzeItemList->Count() > had)
    LargeCategoryAnalyzeItemList->Delete(LargeCategoryAnalyzeItemList->Count() - 1);
}

// The Planning Tulu records as one statement: per main staff member of the period's visits
// (no claim) the customers, the new ones, the named ones, the women and the shop customer's
// visits, the technique and retail sales as main staff, with the staff member's technique and
// retail customers, the introduced new customers, the five analysis items (a single large
// category: the staff member's distinct slips with a line of it; a combination: the main
// staff member's visits whose lines of the period meet it) and the return rate of the month
// ReturnMonths before (the month's visits of every shop with a next visit of the customer
// and visit type within 120 days); staff members with customers only.
QString AnalysesBenchTuluSql(int startShop, int endShop, TDateTime start, TDateTime end) {
  GetDModuleAnalyze();  // the items as the analysis module reads them when it is made
  const int had = AnalysesBenchTuluTopUpItems();
  const TOriginal_1Env settings = Environment->Original_1;
  const TDateTime returnStart = IncMonth(StartOfTheMonth(end), -settings.ReturnMonths);
  const TDateTime returnEnd = EndOfTheMonth(returnStart) + EncodeTime(23, 59, 59, 999);
  QStringList single, pivot, combined, picked;
  QSet<int> pivotIDs;
  for (int position = 1; position <= 5; ++position) {
    const TLargeCategoryAnalyzeItem* item = LargeCategoryAnalyzeItemList->GetItem(position);
    const QString name = QStringLiteral("k%1").arg(position);
    if (item->IsSingleCategory()) {
      single << QStringLiteral("COUNT(DISTINCT CASE WHEN T.LargeCategoryID=%1 THEN T.SlipID END) AS %2")
                    .arg(item->Categories()->GetItem(0)->ID())
                    .arg(name);
      picked << QStringLiteral("COALESCE(ls.%1,0)").arg(name);
      continue;
    }
    const auto inTable = [](const TVesmarLargeCategory* c) { return c->ID() >= 0 && c->ID() <= 36; };
    QStringList targets, omitted;
    for (const TVesmarLargeCategory* c : *item->Categories()) {
      if (inTable(c)) pivotIDs.insert(c->ID());
      targets << (inTable(c) ? QStringLiteral("p.c%1>=%2").arg(c->ID()).arg(item->IsDouble ? 2 : 1) : QStringLiteral("0"));
    }
    for (const TVesmarLargeCategory* c : *item->OmitCategories())
      if (inTable(c)) {
        pivotIDs.insert(c->ID());
        omitted << QStringLiteral("p.c%1=0").arg(c->ID());
      }
    QString condition = u'(' + targets.join(item->IsOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) + u')';
    if (!omitted.isEmpty()) condition += QStringLiteral(" AND ") + omitted.join(QStringLiteral(" AND "));
    combined << QStringLiteral("SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS %2").arg(condition, name);
    picked << QStringLiteral("COALESCE(lc.%1,0)").arg(name);
  }
  AnalysesBenchTuluTakeBackItems(had);
  QList<int> ids = pivotIDs.values();
  std::sort(ids.begin(), ids.end());
  for (int id : ids) pivot << QStringLiteral("SUM(T.LargeCategoryID=%1) AS c%1").arg(id);
  if (single.isEmpty()) single << QStringLiteral("0 AS k0");
  if (pivot.isEmpty()) pivot << QStringLiteral("0 AS c0");
  if (combined.isEmpty()) combined << QStringLiteral("0 AS k0");
  const QString period = QStringLiteral("BETWEEN %1 AND %2").arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
  const QString shops = QStringLiteral("BETWEEN %1 AND %2").arg(startShop).arg(endShop);
  return QStringLiteral(
             "WITH v AS (SELECT ShopID, SlipID, StaffID, NamedStaffID, CustomerTypeID, IsShopCustomer, "
             "TechSalesWithoutTax AS TS, ItemSalesWithoutTax AS IS_ FROM Slip_V WHERE ShopID %1 AND \"Date\" %2 AND "
             "(IsClaim IS NULL OR IsClaim=0)), "
             "m AS (SELECT v.StaffID AS ID, COUNT(*) AS N, SUM(CASE WHEN v.CustomerTypeID IS NOT NULL AND "
             "v.CustomerTypeID<>1 THEN 1 ELSE 0 END) AS R, COUNT(v.NamedStaffID) AS NC, SUM(R.Sexuality) AS F, "
             "SUM(CASE WHEN v.IsShopCustomer=1 THEN 1 ELSE 0 END) AS SC, SUM(v.TS) AS TS, SUM(v.IS_) AS IS_ "
             "FROM v JOIN Slip_R R ON R.ShopID=v.ShopID AND R.SlipID=v.SlipID WHERE v.StaffID>0 GROUP BY v.StaffID), "
             "t AS (SELECT T.StaffID AS ID, COUNT(DISTINCT T.SlipID) AS N FROM Slip_T T JOIN "
             "(SELECT DISTINCT ShopID, SlipID FROM v) x ON x.ShopID=T.ShopID AND x.SlipID=T.SlipID "
             "WHERE T.\"Date\" %2 GROUP BY T.StaffID), "
             "i AS (SELECT I.StaffID AS ID, COUNT(DISTINCT I.SlipID) AS N FROM Slip_I I JOIN "
             "(SELECT DISTINCT ShopID, SlipID FROM v) x ON x.ShopID=I.ShopID AND x.SlipID=I.SlipID "
             "WHERE I.\"Date\" %2 GROUP BY I.StaffID), "
             "c AS (SELECT v.StaffID AS ID, COUNT(*) AS N FROM v JOIN Slip_R R ON R.ShopID=v.ShopID AND "
             "R.SlipID=v.SlipID JOIN Customer C ON C.ShopID=R.ShopID AND C.CustomerID=R.CustomerID WHERE "
             "v.CustomerTypeID=1 AND C.IntroducedType>0 GROUP BY v.StaffID), "
             "ls AS (SELECT T.StaffID AS ID, %3 FROM Slip_T T WHERE T.\"Date\" %2 AND +T.ShopID %1 GROUP BY T.StaffID), "
             "p AS (SELECT T.ShopID, T.SlipID, T.VisitTypeID, %4 FROM Slip_T T WHERE T.\"Date\" %2 AND +T.ShopID %1 "
             "AND T.LargeCategoryID BETWEEN 0 AND 36 GROUP BY T.ShopID, T.SlipID, T.VisitTypeID), "
             "lc AS (SELECT V.StaffID AS ID, %5 FROM p JOIN Slip_V V ON V.ShopID=p.ShopID AND V.SlipID=p.SlipID AND "
             "V.VisitTypeID=p.VisitTypeID AND (V.IsClaim=0 OR V.IsClaim IS NULL) JOIN Slip_R R ON R.ShopID=V.ShopID "
             "AND R.SlipID=V.SlipID GROUP BY V.StaffID), "
             "rr AS (SELECT b.StaffID AS ID, COUNT(*) AS N, SUM(CASE WHEN CAST((SELECT MIN(n.\"Date\") FROM Slip_V n "
             "WHERE n.CustomerShopID=b.CustomerShopID AND n.CustomerID=b.CustomerID AND n.VisitTypeID=b.VisitTypeID "
             "AND n.\"Date\">b.\"Date\")-b.\"Date\" AS INTEGER)<=120 THEN 1 ELSE 0 END) AS R FROM Slip_V b "
             "WHERE b.\"Date\" BETWEEN %6 AND %7 AND b.IsClaim=0 AND b.IsShopCustomer=0 GROUP BY b.StaffID) "
             "SELECT m.ID, m.N, m.N-m.R, COALESCE(t.N,0), COALESCE(i.N,0), m.NC, COALESCE(m.F,0), m.SC, "
             "COALESCE(c.N,0), printf('%.0f', COALESCE(m.TS,0)), printf('%.0f', COALESCE(m.IS_,0)), %8, "
             "CASE WHEN rr.N>0 THEN printf('%.4f', rr.R*1.0/rr.N*100) ELSE '' END "
             "FROM m LEFT JOIN t ON t.ID=m.ID LEFT JOIN i ON i.ID=m.ID LEFT JOIN c ON c.ID=m.ID "
             "LEFT JOIN ls ON ls.ID=m.ID LEFT JOIN lc ON lc.ID=m.ID LEFT JOIN rr ON rr.ID=m.ID ORDER BY m.ID")
      .arg(shops, period, single.join(u','), pivot.join(u','), combined.join(u','), AnalysesBenchDate(returnStart),
           AnalysesBenchDate(returnEnd), picked.join(u','));
}

// The same fields of the sheet's records: H, P, T, PH and HH are the analysis items at
// positions 1 to 5.
QStringList AnalysesBenchTuluRows(TMemDataSet& staff) {
  std::map<int, QString> rows;
  for (staff.First(); !staff.Eof(); staff.Next()) {
    if (staff.FieldByName(QStringLiteral("総客数")).AsInteger() <= 0) continue;
    QStringList fields{QString::number(staff.FieldByName(QStringLiteral("ID")).AsInteger())};
    for (const char* name : {"総客数", "新規", "技術客数", "店販客数", "指名客数", "女性", "店舗客数", "紹介客数"})
      fields << QString::number(staff.FieldByName(QString::fromUtf8(name)).AsInteger());
    for (const char* name : {"主担技術", "主担店販"})
      fields << QString::number(staff.FieldByName(QString::fromUtf8(name)).AsCurrency().ToDouble(), 'f', 0);
    for (const char* name : {"H", "P", "T", "PH", "HH"})
      fields << QString::number(staff.FieldByName(QString::fromUtf8(name)).AsInteger());
    const TField& rate = staff.FieldByName(QStringLiteral("再来率"));
    fields << (rate.IsNull() ? QString() : QString::number(rate.AsFloat(), 'f', 4));
    rows[staff.FieldByName(QStringLiteral("ID")).AsInteger()] = fields.join(u'|');
  }
  QStringList out;
  for (const auto& r : rows) out << r.second;
  return out;
}

// The Ostavia band counts as one statement: each visit line of the period (no claim) with its
// customer's slips in that shop up to the end; per staff member the technique lines, the new
// (not introduced), bands 2 to 5 (asked for the last visit's staff member), the introduced and
// the free ones.
QString AnalysesBenchOstaviaSql(TDateTime start, TDateTime end) {
  return QStringLiteral(
             "WITH n AS (SELECT ShopID, CustomerShopID, CustomerID, VisitTypeID, COUNT(SlipID) AS CNT FROM Slip_V "
             "WHERE \"Date\"<=%2 AND (IsClaim IS NULL OR IsClaim=0) AND (IsShopCustomer IS NULL OR IsShopCustomer=0) "
             "GROUP BY 1, 2, 3, 4), "
             "l AS (SELECT COALESCE(V.StaffID,0) AS ID, CASE WHEN V.TechSalesWithoutTax<>0 THEN 1 END AS T, n.CNT, "
             "(V.NamedStaffID<>0 AND V.StaffID=V.LastStaffID) AS NS, COALESCE(C.IntroducedType,0)<>0 AS I "
             "FROM Slip_V V JOIN Slip_R R ON R.ShopID=V.ShopID AND R.SlipID=V.SlipID LEFT JOIN n ON "
             "n.ShopID=V.ShopID AND n.VisitTypeID=V.VisitTypeID AND n.CustomerShopID=V.CustomerShopID AND "
             "n.CustomerID=V.CustomerID LEFT JOIN Customer C ON C.ShopID=V.CustomerShopID AND "
             "C.CustomerID=V.CustomerID WHERE V.\"Date\" BETWEEN %1 AND %2 AND (V.IsClaim IS NULL OR V.IsClaim=0)) "
             "SELECT ID, COALESCE(SUM(T),0), COALESCE(SUM(CASE WHEN CNT<=1 AND NOT I THEN T END),0), "
             "COALESCE(SUM(CASE WHEN NS AND CNT=2 THEN T END),0), COALESCE(SUM(CASE WHEN NS AND CNT=3 THEN T END),0), "
             "COALESCE(SUM(CASE WHEN NS AND CNT=4 THEN T END),0), "
             "COALESCE(SUM(CASE WHEN NS AND CNT BETWEEN 5 AND 9999 THEN T END),0), "
             "COALESCE(SUM(CASE WHEN CNT<=1 AND I THEN T END),0), "
             "COALESCE(SUM(CASE WHEN (CNT IS NULL OR CNT>1) AND NOT COALESCE(NS,0) THEN T END),0) "
             "FROM l GROUP BY ID ORDER BY ID")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
}

QStringList AnalysesBenchOstaviaRows(const std::map<int, TOstaviaStaffFigures>& figures) {
  QStringList rows;
  for (const auto& [id, f] : figures) {
    if (!f.Tech.Found) continue;  // approach lines alone
    rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                .arg(id)
                .arg(f.Tech.Count)
                .arg(f.New.Count)
                .arg(f.Bands[2].Count)
                .arg(f.Bands[3].Count)
                .arg(f.Bands[4].Count)
                .arg(f.Bands[5].Count)
                .arg(f.Introduced.Count)
                .arg(f.Free.Count);
  }
  return rows;
}


// ---- the staff pages ----

QString AnalysesBenchNumber(const QString& cell) { return QString(cell).remove(u','); }

// The Vantro slip list of one shop's day as one statement: a row per settled slip (its visit
// row of type 1 beside it when there is one), then the totals row: slips, women, the sums.
QString AnalysesBenchVantroSql(int shop, TDateTime day) {
  return QStringLiteral(
             "WITH s AS (SELECT R.SlipID AS I, R.Sexuality AS X, ROUND(R.TechSalesWithoutTax) AS T, "
             "ROUND(R.ItemSalesWithoutTax) AS G, ROUND(R.Tax) AS X2, ROUND(R.TotalSalesWithTax) AS S, "
             "IFNULL(V.StaffID, '') AS F, CASE WHEN V.NamedStaffID > 0 THEN 1 ELSE 0 END AS N FROM Slip_R R "
             "LEFT JOIN Slip_V V ON V.ShopID=R.ShopID AND V.SlipID=R.SlipID AND V.VisitTypeID=1 "
             "WHERE R.ShopID=%1 AND R.\"Date\"=%2) "
             "SELECT * FROM (SELECT I, X, CAST(T AS INTEGER), CAST(G AS INTEGER), CAST(X2 AS INTEGER), CAST(S AS INTEGER), F, N "
             "FROM s ORDER BY I) UNION ALL SELECT 'T', COUNT(*), SUM(X=1), CAST(IFNULL(SUM(T), 0) AS INTEGER), "
             "CAST(IFNULL(SUM(G), 0) AS INTEGER), CAST(IFNULL(SUM(X2), 0) AS INTEGER), CAST(IFNULL(SUM(S), 0) AS INTEGER), '' FROM s")
      .arg(shop)
      .arg(AnalysesBenchDate(day));
}

QStringList AnalysesBenchVantroRows(const TFormSlipListForVantro* page) {
  QStringList rows;
  const TStringGrid* g = page->GridSlip;
  const int slips = page->SlipCount();
  for (int row = 1; row <= slips; ++row)
    rows << QStringList{QString::number(page->SlipIDOfRow(row)), QString::number(page->SexCodeOfRow(row)),
                        AnalysesBenchNumber(g->Cells(4, row)), AnalysesBenchNumber(g->Cells(5, row)),
                        AnalysesBenchNumber(g->Cells(6, row)), AnalysesBenchNumber(g->Cells(7, row)), g->Cells(8, row),
                        g->Cells(9, row).isEmpty() ? QStringLiteral("0") : QStringLiteral("1")}
                .join(u'|');
  int women = 0;
  for (int row = 1; row <= slips; ++row) women += page->SexCodeOfRow(row) == 1 ? 1 : 0;
  const int totals = g->RowCount() - 1;
  auto sum = [&](int col) { return slips > 0 ? AnalysesBenchNumber(g->Cells(col, totals)) : QStringLiteral("0"); };
  rows << QStringList{QStringLiteral("T"), QString::number(slips), slips > 0 ? QString::number(women) : QString(),
                      sum(4), sum(5), sum(6), sum(7), QString()}
              .join(u'|');
  return rows;
}

// The sales transition's table as rows "year|month|customers|named|technique|goods|total", one
// per month column (the average spend, a quotient, left out).
QStringList AnalysesBenchSalesTransitionRows(const TFormTransitionOfTotal* page) {
  QStringList rows;
  const TStringGrid* g = page->GridData;
  TDateTime m = StartOfTheMonth(page->TransitionStartMonth);
  for (int col = 1; col < g->ColCount() && m <= page->TransitionEndMonth; ++col, m = IncMonth(m, 1)) {
    QStringList fields{QString::number(YearOf(m)), QString::number(MonthOf(m))};
    for (int row = 1; row <= 5; ++row) fields << AnalysesBenchNumber(g->Cells(col, row));
    rows << fields.join(u'|');
  }
  return rows;
}

// The same by hand: the visit-type rows of the months that are not claims, the customers as
// distinct slips, the named ones as the rows with a named member.
QString AnalysesBenchSalesTransitionSql(TDateTime start, TDateTime end) {
  const QString day = QStringLiteral("V.\"Date\"+2415018.5");
  return QStringLiteral(
             "SELECT CAST(strftime('%Y', %1) AS INTEGER) AS Y, CAST(strftime('%m', %1) AS INTEGER) AS M, "
             "COUNT(DISTINCT V.ShopID*10000000000+V.SlipID), COUNT(V.NamedStaffID), ROUND(SUM(V.TechSalesWithoutTax)), "
             "ROUND(SUM(V.ItemSalesWithoutTax)), ROUND(SUM(V.TechSalesWithoutTax+V.ItemSalesWithoutTax)) FROM Slip_V V "
             "WHERE V.\"Date\" BETWEEN %2 AND %3 AND IFNULL(V.IsClaim, 0)=0 GROUP BY Y, M ORDER BY Y, M")
      .arg(day, AnalysesBenchDate(start), AnalysesBenchDate(end));
}

// The technique lines per staff member and enabled category of a period (every shop), with
// their sales, for the staff members the master knows or not: "staff|category|count|sales".
QString AnalysesBenchTechCategorySql(TDateTime start, TDateTime end) {
  QStringList enabled;
  for (const TVesmarCategory* c : *TechCategoryList)
    if (c->GetEnabled()) enabled << QString::number(c->ID());
  return QStringLiteral(
             "SELECT T.StaffID, T.CategoryID, COUNT(*), CAST(ROUND(SUM(T.SalesWithoutTax)) AS INTEGER) FROM Slip_T T "
             "WHERE T.\"Date\" BETWEEN %1 AND %2 AND T.CategoryID IN (%3) AND T.StaffID IS NOT NULL "
             "GROUP BY T.StaffID, T.CategoryID ORDER BY T.StaffID, T.CategoryID")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end), enabled.join(u','));
}

QStringList AnalysesBenchTechCategoryRows(TFormTechCategoryTotalByStaff* page) {
  const TStringGrid* g = page->GridData;
  QStringList rows;
  for (int i = 0; i < page->StaffTotals()->Count(); ++i) {
    const int staffID = page->StaffTotals()->GetItem(i)->ID();
    for (int col = 1; col + 1 < g->ColCount(); col += 2) {
      if (g->Cells(col, 2 + i).isEmpty()) continue;
      const auto* category = static_cast<const TNumberedObject*>(g->Objects(col, 0));
      rows << QStringLiteral("%1|%2|%3|%4")
                  .arg(staffID)
                  .arg(category->ID())
                  .arg(AnalysesBenchNumber(g->Cells(col, 2 + i)), AnalysesBenchNumber(g->Cells(col + 1, 2 + i)));
    }
  }
  // The categories in ID order within a member, as the statement sorts them.
  std::stable_sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
    const QStringList x = a.split(u'|'), y = b.split(u'|');
    return x[0].toInt() != y[0].toInt() ? x[0].toInt() < y[0].toInt() : x[1].toInt() < y[1].toInt();
  });
  return rows;
}

// The visits of one visit type per known staff member and customer type (no claims, no shop
// customers), shop customers (100), all (110) and by the named member (120) of a period:
// "staff|group|visits|technique sales".
QString AnalysesBenchCustomerTypeSql(int visitType, TDateTime start, TDateTime end) {
  const QString where = QStringLiteral("V.VisitTypeID=%1 AND V.\"Date\" BETWEEN %2 AND %3 AND IFNULL(V.IsClaim,0)=0")
                            .arg(visitType)
                            .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
  return QStringLiteral(
             "WITH g AS (SELECT V.StaffID AS S, V.CustomerTypeID AS G, COUNT(*) AS N, SUM(V.TechSalesWithoutTax) AS T "
             "FROM Slip_V V WHERE %1 AND V.IsShopCustomer=0 AND V.CustomerTypeID IN (SELECT CustomerTypeID FROM c_type) "
             "GROUP BY V.StaffID, V.CustomerTypeID "
             "UNION ALL SELECT V.StaffID, 100, COUNT(*), SUM(V.TechSalesWithoutTax) FROM Slip_V V WHERE %1 AND "
             "V.IsShopCustomer=1 GROUP BY V.StaffID "
             "UNION ALL SELECT V.StaffID, 110, COUNT(*), SUM(V.TechSalesWithoutTax) FROM Slip_V V WHERE %1 GROUP BY V.StaffID "
             "UNION ALL SELECT V.NamedStaffID, 120, COUNT(*), SUM(V.TechSalesWithoutTax) FROM Slip_V V WHERE %1 GROUP BY "
             "V.NamedStaffID) "
             "SELECT S, G, N, CAST(ROUND(IFNULL(T,0)) AS INTEGER) FROM g WHERE S IN (SELECT StaffID FROM Staff) ORDER BY S, G")
      .arg(where);
}

QStringList AnalysesBenchCustomerTypeRows(TFormAnalyzeByCustomerType* page) {
  const TStringGrid* g = page->GridData;
  QStringList rows;
  for (int row = 2; row < g->RowCount(); ++row) {
    const auto* staff = static_cast<const TNumberedObject*>(g->Objects(0, row));
    if (!staff) continue;
    QList<std::pair<int, QString>> cells;
    for (int col = 1; col + 1 < g->ColCount(); col += 2)
      if (!g->Cells(col, row).isEmpty())
        cells.append({static_cast<const TNumberedObject*>(g->Objects(col, 0))->ID(),
                      QStringLiteral("%1|%2").arg(AnalysesBenchNumber(g->Cells(col, row)),
                                                  AnalysesBenchNumber(g->Cells(col + 1, row)))});
    std::stable_sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [group, figures] : cells) rows << QStringLiteral("%1|%2|").arg(staff->ID()).arg(group) + figures;
  }
  return rows;
}

// One staff member's days of a period at one shop: the 17 figures of every day with slips,
// introductions or approaches ("yyyy-mm-dd|..."), empty where the page leaves a cell empty.
QString AnalysesBenchStaffDaysSql(int shop, int staff, TDateTime start, TDateTime end) {
  const QString range = QStringLiteral("\"Date\" BETWEEN %1 AND %2 AND ShopID BETWEEN %3 AND %3")
                            .arg(AnalysesBenchDate(start), AnalysesBenchDate(end))
                            .arg(shop);
  return QStringLiteral(
             "WITH s AS (SELECT \"Date\" AS D, SUM(TechSalesWithoutTax) AS TS, SUM(ItemSalesWithoutTax) AS ITS, "
             "SUM(TotalSalesWithoutTax) AS TOT, SUM(CASE WHEN NamedStaffID IS NOT NULL AND NamedStaffID<>0 THEN "
             "TechSalesWithoutTax ELSE 0 END) AS NS FROM Slip_R WHERE %1 AND StaffID=%2 GROUP BY \"Date\"), "
             "c AS (SELECT \"Date\" AS D, COUNT(*) AS N, SUM(TechCount<>0) AS TC, SUM(CustomerTypeID=1) AS NW, "
             "SUM(CustomerTypeID=2) AS RT, SUM(CustomerTypeID=3) AS FX, SUM(NamedStaffID IS NOT NULL AND NamedStaffID<>0) "
             "AS NM, COUNT(NextDate) AS ND FROM Slip_R WHERE %1 AND StaffID=%2 AND IFNULL(IsClaim,0)=0 GROUP BY \"Date\"), "
             "i AS (SELECT \"Date\" AS D, COUNT(*) AS N FROM Slip_R WHERE %1 AND IntroducedStaffID=%2 GROUP BY \"Date\"), "
             "a AS (SELECT \"Date\" AS D, SUM(CASE WHEN ItemType=0 THEN ApCount END) AS C0, SUM(CASE WHEN ItemType=0 THEN "
             "ApSales END) AS S0, SUM(CASE WHEN ItemType=1 THEN ApCount END) AS C1, SUM(CASE WHEN ItemType=1 THEN ApSales "
             "END) AS S1 FROM Slip_Ap WHERE %1 AND StaffID=%2 GROUP BY \"Date\"), "
             "d AS (SELECT D FROM s UNION SELECT D FROM c UNION SELECT D FROM i UNION SELECT D FROM a) "
             "SELECT strftime('%Y-%m-%d', d.D + 2415018.5), c.N, c.TC, c.NW, c.RT, c.FX, c.NM, i.N, "
             "CAST(ROUND(s.TS) AS INTEGER), CAST(ROUND(s.ITS) AS INTEGER), CAST(ROUND(s.TOT) AS INTEGER), "
             "CAST(ROUND(s.NS) AS INTEGER), CASE WHEN c.TC>0 THEN CAST(ROUND(ROUND(s.TS)*1.0/c.TC) AS INTEGER) END, "
             "a.C0, CAST(ROUND(a.S0) AS INTEGER), a.C1, CAST(ROUND(a.S1) AS INTEGER), c.ND FROM d LEFT JOIN s ON s.D=d.D "
             "LEFT JOIN c ON c.D=d.D LEFT JOIN i ON i.D=d.D LEFT JOIN a ON a.D=d.D ORDER BY d.D")
      .arg(range)
      .arg(staff);
}

QStringList AnalysesBenchStaffDaysRows(TFormDailyTotalListStaff* page) {
  const TStringGrid* g = page->GridData;
  QStringList rows;
  for (int row = 1; row < g->RowCount(); ++row) {
    QStringList fields{FormatDateTime(QStringLiteral("yyyy-mm-dd"), std::floor(page->StartDate) + (row - 1))};
    bool any = false;
    for (int col = dsCustomers; col < dsColumnCount; ++col) {
      fields << AnalysesBenchNumber(g->Cells(col, row));
      any = any || !g->Cells(col, row).isEmpty();
    }
    if (any) rows << fields.join(u'|');
  }
  return rows;
}

// The Melrin personal result table as one statement, every figure of its two grids as the page
// shows them (amounts as stored, the tax display being the period's): staffID above 0 the
// member's table (his slips of every shop, the slips he introduced, his retail approaches, his
// return rates and the returning customers whose previous visit he served), 0 the shop range's.
//   "D|day|<the day row from 主担客数 on>"   a day with slips (day: its serial)
//   "S|合計|<the totals row>"                the sums of the day rows' shown figures
//   "G|col|row|text"                        every filled value cell of the totals table
// No subtotal rows (the page is set to insert none).
QString AnalysesBenchMelrinDailySql(int staffID, int startShop, int endShop, TDateTime start, TDateTime end) {
  const bool staff = staffID > 0;
  const TOriginal_MelrinEnv& melrin = Environment->Original_Melrin;
  const QString period =
      QStringLiteral("\"Date\" BETWEEN %1 AND %2").arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
  const QString who = staff ? QStringLiteral("StaffID=%1").arg(staffID)
                            : QStringLiteral("ShopID BETWEEN %1 AND %2").arg(startShop).arg(endShop);
  const auto flag = [](const QString& test) { return QStringLiteral("SUM(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(test); };
  const QString real = QStringLiteral("IFNULL(IsShopCustomer,0)=0");
  // Shown as the page shows them: counts and yen ",0" (halves up), shares "0.0%" (one decimal as
  // FormatFloat rounds it).
  const auto yen = [](const QString& x) {
    return QStringLiteral("printf('%,d', CASE WHEN (%1)<0 THEN -CAST(-(%1)+0.5 AS INTEGER) ELSE CAST((%1)+0.5 AS INTEGER) END)")
        .arg(x);
  };
  const auto yenValue = [](const QString& x) {
    return QStringLiteral("(CASE WHEN (%1)<0 THEN -CAST(-(%1)+0.5 AS INTEGER) ELSE CAST((%1)+0.5 AS INTEGER) END)").arg(x);
  };
  const auto share = [](const QString& part, const QString& whole) {
    const QString t = QStringLiteral(
        "(CAST(((%1)*1.0/(%2)*100)*10 AS INTEGER)+(((%1)*1.0/(%2)*100)>=(CAST(((%1)*1.0/(%2)*100)*10 AS INTEGER)+0.5)/10.0))");
    return QStringLiteral("CASE WHEN (%1)=0 THEN '-' ELSE printf('%d.%d%%', %2 / 10, %2 % 10) END").arg(whole, t.arg(part, whole));
  };
  const auto quotient = [&](const QString& part, const QString& whole) {
    return QStringLiteral("CASE WHEN (%1)=0 THEN '-' ELSE %2 END").arg(whole, yen(QStringLiteral("(%1)*1.0/(%2)").arg(part, whole)));
  };
  // Every large category the slips count (0 to 12); the day rows show those of the list.
  QStringList categoryColumns, categorySums, categoryCells, categoryTotals;
  for (int id = 0; id <= 12; ++id) {
    const QString column = AnalysesBenchCategory(id);
    categoryColumns << column;
    categorySums << flag(QStringLiteral("IFNULL(%1,0)<>0").arg(column)) + QStringLiteral(" AS L%1").arg(id);
  }
  for (const TVesmarLargeCategory* category : *TechLargeCategoryList) {
    categoryCells << QStringLiteral("printf('%,d', L%1)").arg(category->ID());
    categoryTotals << QStringLiteral("printf('%,d', SUM(L%1))").arg(category->ID());
  }
  // The period's slips and their sums (by day, and whole).
  // A member's slips and the slips he introduced are read in one pass.
  QString sql = QStringLiteral(
                    "WITH sr AS MATERIALIZED (SELECT CAST(\"Date\" AS INTEGER) AS D, StaffID, TechCount, ItemCount, "
                    "CustomerTypeID, IsShopCustomer, NamedStaffID, IntroducedStaffID, TechSalesWithoutTax AS TS, "
                    "ItemSalesWithoutTax AS ITS%1 FROM Slip_R WHERE %2 AND IFNULL(IsClaim,0)=0 AND %3), s AS (SELECT * FROM sr%4), ")
                    .arg(categoryColumns.isEmpty() ? QString() : u',' + categoryColumns.join(u','), period,
                         staff ? QStringLiteral("(StaffID=%1 OR IntroducedStaffID=%1)").arg(staffID) : who,
                         staff ? QStringLiteral(" WHERE StaffID=%1").arg(staffID) : QString());
  const QString sums =
      QStringLiteral("COUNT(*) AS CNT, %1 AS TC, %2 AS IC, %3 AS NW, %4 AS RT, %5 AS FX, %6 AS SC, %7 AS NM, %8 AS NI, %9 AS IN_, ")
          .arg(flag(QStringLiteral("IFNULL(TechCount,0)<>0")), flag(QStringLiteral("IFNULL(ItemCount,0)<>0")),
               flag(QStringLiteral("CustomerTypeID=1 AND ") + real), flag(QStringLiteral("CustomerTypeID=2 AND ") + real),
               flag(QStringLiteral("CustomerTypeID=3 AND ") + real), flag(QStringLiteral("IsShopCustomer=1")),
               flag(QStringLiteral("IFNULL(NamedStaffID,0)<>0 AND IFNULL(TechCount,0)<>0")),
               flag(QStringLiteral("IFNULL(NamedStaffID,0)<>0 AND IFNULL(ItemCount,0)<>0")),
               flag(QStringLiteral("IFNULL(IntroducedStaffID,0)<>0"))) +
      (categorySums.isEmpty() ? QString() : categorySums.join(u',') + QStringLiteral(", ")) +
      QStringLiteral("IFNULL(SUM(TS),0) AS TS, IFNULL(SUM(ITS),0) AS ITS");
  sql += QStringLiteral("dd AS MATERIALIZED (SELECT D, %1 FROM s GROUP BY D), ").arg(sums);
  // The member's introductions (any staff member's slips of any shop) and retail approaches.
  if (staff)
    sql += QStringLiteral(
               "ir AS MATERIALIZED (SELECT D, COUNT(*) AS N, IFNULL(SUM(TS),0) AS TS FROM sr WHERE IntroducedStaffID=%2 GROUP BY D), "
               "ap AS MATERIALIZED (SELECT CAST(\"Date\" AS INTEGER) AS D, COUNT(DISTINCT SlipID) AS N, IFNULL(SUM(ApSales),0) AS S FROM Slip_Ap "
               "WHERE ItemType=1 AND %1 AND StaffID=%2 GROUP BY D), ")
               .arg(period)
               .arg(staffID);
  // A day row: the shown item customers and sales are the retail approaches' for a member.
  const QString intro = staff ? QStringLiteral("IFNULL(ir.N,0)") : QStringLiteral("dd.IN_");
  const QString items = staff ? QStringLiteral("IFNULL(ap.N,0)") : QStringLiteral("dd.IC");
  const QString itemCell = staff ? QStringLiteral("CASE WHEN ap.D IS NULL THEN '' ELSE printf('%,d', ap.N) END")
                                 : QStringLiteral("printf('%,d', dd.IC)");
  const QString itemSalesCell = staff ? QStringLiteral("CASE WHEN ap.D IS NULL THEN '' ELSE %1 END").arg(yen(QStringLiteral("ap.S")))
                                      : yen(QStringLiteral("dd.ITS"));
  const QString itemSalesShown = staff ? QStringLiteral("CASE WHEN ap.D IS NULL THEN 0 ELSE %1 END").arg(yenValue(QStringLiteral("ap.S")))
                                       : yenValue(QStringLiteral("dd.ITS"));
  sql += QStringLiteral(
             "dr AS MATERIALIZED (SELECT dd.*, %1 AS SIN, %2 AS SIC, %3 AS ICELL, %4 AS ISCELL, %5 AS SIS, %6 AS STS FROM dd%7), ")
             .arg(intro, items, itemCell, itemSalesCell, itemSalesShown, yenValue(QStringLiteral("dd.TS")),
                  staff ? QStringLiteral(" LEFT JOIN ir ON ir.D=dd.D LEFT JOIN ap ON ap.D=dd.D") : QString());
  // The totals of the period (the totals table).
  sql += QStringLiteral(
             "tt AS MATERIALIZED (SELECT %1, IFNULL(SUM(CASE WHEN CustomerTypeID=1 AND %2 THEN TS END),0) AS NS, "
             "IFNULL(SUM(CASE WHEN CustomerTypeID=2 AND %2 THEN TS END),0) AS RS, "
             "IFNULL(SUM(CASE WHEN CustomerTypeID=3 AND %2 THEN TS END),0) AS FS, "
             "IFNULL(SUM(CASE WHEN IFNULL(NamedStaffID,0)<>0 THEN TS END),0) AS NMS, "
             "IFNULL(SUM(CASE WHEN IFNULL(IntroducedStaffID,0)<>0 THEN TS END),0) AS INS FROM s), ")
             .arg(sums, real);
  if (staff)
    sql += QStringLiteral(
               "ti AS MATERIALIZED (SELECT IFNULL(SUM(N),0) AS N, IFNULL(SUM(TS),0) AS TS FROM ir), "
               "ta AS MATERIALIZED (SELECT COUNT(DISTINCT SlipID) AS N, IFNULL(SUM(ApSales),0) AS S FROM Slip_Ap WHERE ItemType=1 AND %1 AND "
               "StaffID=%2), ")
               .arg(period)
               .arg(staffID);
  // The return rates of the reference month: the member's visits (every shop), or the visits
  // of the shop (every shop for a range from 0), each back within the days of the setting.
  int year = 0, month = 0;
  TDModuleOriginal::StaffReturnRateMonth(end, melrin.DecMonthsForReturnRate, year, month);
  sql += AnalysesBenchReturnSpans(EncodeDate(year, month, 1), 0) +
         QStringLiteral(", rk(T) AS (VALUES (1),(2),(3),(0)), "
                        "rc AS MATERIALIZED (SELECT rk.T, COUNT(rs.ShopID) AS C, SUM(rs.Span IS NOT NULL AND CAST(rs.Span AS INTEGER)<=%1) AS R "
                        "FROM rk LEFT JOIN rs ON (rk.T=0 OR rs.T=rk.T) AND %2 GROUP BY rk.T), ")
             .arg(melrin.DaysOfReturnRate)
             .arg(staff ? QStringLiteral("rs.StaffID=%1").arg(staffID)
                        : startShop > 0 ? QStringLiteral("rs.ShopID=%1").arg(startShop)
                                        : QStringLiteral("1"));
  // The returning customers whose previous visit the member served: the period's visits (no
  // claim, not the shop customer) per customer and visit type, the latest visit (no claim)
  // before the last of them, and the visits of real customers on that day.
  if (staff)
    sql += QStringLiteral(
               "pv AS (SELECT CustomerShopID AS CS, CustomerID AS CI, VisitTypeID AS VT, MAX(\"Date\") AS MD, COUNT(*) AS N "
               "FROM Slip_V WHERE %1 AND IFNULL(IsClaim,0)=0 AND IFNULL(IsShopCustomer,0)=0 GROUP BY 1, 2, 3), "
               "pl AS (SELECT pv.*, (SELECT MAX(V.\"Date\") FROM Slip_V V WHERE V.CustomerShopID=pv.CS AND V.CustomerID=pv.CI "
               "AND V.VisitTypeID=pv.VT AND V.\"Date\"<pv.MD AND IFNULL(V.IsClaim,0)=0) AS LD FROM pv), "
               "pp AS MATERIALIZED (SELECT SUM(pl.N) AS A, SUM(CASE WHEN V.CustomerTypeID=1 THEN pl.N END) AS N1 FROM pl JOIN Slip_V V ON "
               "V.CustomerShopID=pl.CS AND V.CustomerID=pl.CI AND V.VisitTypeID=pl.VT AND V.\"Date\"=pl.LD WHERE "
               "IFNULL(V.IsClaim,0)=0 AND IFNULL(V.IsShopCustomer,0)=0 AND V.StaffID=%2), ")
               .arg(period)
               .arg(staffID);
  // The totals table's cells.
  const QString slips = QStringLiteral("tt.CNT"), tech = QStringLiteral("tt.TS");
  const QString item = staff ? QStringLiteral("ta.S") : QStringLiteral("tt.ITS");
  const QString itemCustomers = staff ? QStringLiteral("ta.N") : QStringLiteral("tt.IC");
  const auto cat = [&](int id) {
    return QStringLiteral("CASE WHEN tt.TC=0 THEN '-' ELSE %1 END").arg(share(QStringLiteral("tt.L%1").arg(id), QStringLiteral("tt.TC")));
  };
  const auto rate = [](int type) {
    return QStringLiteral("(SELECT CASE WHEN C=0 THEN '--' ELSE %1 END FROM rc WHERE T=%2)")
        .arg(QStringLiteral("printf('%d.%d%%', (CAST((R*1.0/C*100)*10 AS INTEGER)+((R*1.0/C*100)>=(CAST((R*1.0/C*100)*10 AS INTEGER)+0.5)/10.0)) / 10, "
                            "(CAST((R*1.0/C*100)*10 AS INTEGER)+((R*1.0/C*100)>=(CAST((R*1.0/C*100)*10 AS INTEGER)+0.5)/10.0)) % 10)"))
        .arg(type);
  };
  QStringList cells{
      QStringLiteral("(1,0,printf('%,d', tt.TC))"), QStringLiteral("(1,1,printf('%,d', tt.NM))"),
      QStringLiteral("(1,2,printf('%,d', tt.NW))"), QStringLiteral("(1,3,printf('%,d', tt.RT))"),
      QStringLiteral("(1,4,printf('%,d', tt.FX))"),
      QStringLiteral("(1,5,printf('%,d', %1))").arg(staff ? QStringLiteral("ti.N") : QStringLiteral("tt.IN_")),
      QStringLiteral("(3,0,%1)").arg(yen(tech)), QStringLiteral("(3,1,%1)").arg(yen(QStringLiteral("tt.NMS"))),
      QStringLiteral("(3,2,%1)").arg(yen(QStringLiteral("tt.NS"))), QStringLiteral("(3,3,%1)").arg(yen(QStringLiteral("tt.RS"))),
      QStringLiteral("(3,4,%1)").arg(yen(QStringLiteral("tt.FS"))),
      QStringLiteral("(3,5,%1)").arg(yen(staff ? QStringLiteral("ti.TS") : QStringLiteral("tt.INS"))),
      QStringLiteral("(5,0,%1)").arg(yen(item)), QStringLiteral("(5,1,%1)").arg(quotient(tech, QStringLiteral("tt.TC"))),
      QStringLiteral("(5,2,%1)").arg(quotient(tech + u'+' + item, slips)),
      QStringLiteral("(5,3,%1)").arg(cat(melrin.LargeCategoryID_Perma)),
      QStringLiteral("(5,4,%1)").arg(cat(melrin.LargeCategoryID_Color)),
      QStringLiteral("(5,5,%1)").arg(cat(melrin.LargeCategoryID_Treatment)),
      QStringLiteral("(7,0,%1)").arg(yen(tech + u'+' + item)),
      QStringLiteral("(7,5,CASE WHEN (%2)>0 THEN %1 ELSE '-' END)").arg(share(item, tech + u'+' + item), tech + u'+' + item),
      QStringLiteral("(9,0,printf('%,d', %1))").arg(itemCustomers),
      QStringLiteral("(9,1,%1)").arg(share(itemCustomers, slips)), QStringLiteral("(9,2,printf('%,d', tt.NI))"),
      QStringLiteral("(9,3,%1)").arg(share(QStringLiteral("tt.NI"), QStringLiteral("tt.NM")))};
  if (staff) {
    for (int type : {1, 2, 3, 0}) cells << QStringLiteral("(7,%1,%2)").arg(type == 0 ? 4 : type).arg(rate(type));
    cells << QStringLiteral("(9,4,printf('%,d', IFNULL(pp.N1,0)))") << QStringLiteral("(9,5,printf('%,d', IFNULL(pp.A,0)))");
  } else {
    for (int type : {1, 2, 3}) cells << QStringLiteral("(7,%1,%2)").arg(type).arg(rate(type));
    cells << QStringLiteral(
        "(7,4,(SELECT CASE WHEN SUM(C)=0 THEN '-' ELSE printf('%d.%d%%', (CAST((SUM(R)*1.0/SUM(C)*100)*10 AS INTEGER)+"
        "((SUM(R)*1.0/SUM(C)*100)>=(CAST((SUM(R)*1.0/SUM(C)*100)*10 AS INTEGER)+0.5)/10.0)) / 10, (CAST((SUM(R)*1.0/SUM(C)*100)*10 AS "
        "INTEGER)+((SUM(R)*1.0/SUM(C)*100)>=(CAST((SUM(R)*1.0/SUM(C)*100)*10 AS INTEGER)+0.5)/10.0)) % 10) END FROM rc WHERE T>0))");
  }
  const QString from = staff ? QStringLiteral(" FROM tt, ti, ta, pp") : QStringLiteral(" FROM tt");
  QStringList cellSelects;
  for (const QString& cell : cells) {
    // "(c,r,text)": the text may hold commas of its own.
    const int first = static_cast<int>(cell.indexOf(u',')), second = static_cast<int>(cell.indexOf(u',', first + 1));
    cellSelects << QStringLiteral("SELECT %1 AS c, %2 AS r, %3 AS t%4")
                       .arg(cell.mid(1, first - 1), cell.mid(first + 1, second - first - 1), cell.mid(second + 1, cell.size() - second - 2), from);
  }
  sql += QStringLiteral("gc AS (%1) ").arg(cellSelects.join(QStringLiteral(" UNION ALL ")));
  // The rows: each day, the totals row (sums of what the days show), the totals table.
  const QString dayCells =
      QStringLiteral("printf('%,d', TC)||'|'||printf('%,d', NW)||'|'||printf('%,d', RT)||'|'||printf('%,d', FX)||'|'||"
                     "printf('%,d', SC)||'|'||printf('%,d', NM)||'|'||printf('%,d', SIN)||'|'||ICELL||'|'||printf('%,d', NI)") +
      (categoryCells.isEmpty() ? QString() : QStringLiteral("||'|'||") + categoryCells.join(QStringLiteral("||'|'||"))) +
      QStringLiteral("||'|'||printf('%,d', STS)||'|'||ISCELL||'|'||%1||'|'||%2||'|'||%3||'|'||%4")
          .arg(quotient(QStringLiteral("TS"), QStringLiteral("TC")), quotient(QStringLiteral("TS+ITS"), QStringLiteral("CNT")),
               share(QStringLiteral("SIC"), QStringLiteral("CNT")), share(QStringLiteral("NI"), QStringLiteral("NM")));
  const QString totalCells =
      QStringLiteral("printf('%,d', SUM(TC))||'|'||printf('%,d', SUM(NW))||'|'||printf('%,d', SUM(RT))||'|'||"
                     "printf('%,d', SUM(FX))||'|'||printf('%,d', SUM(SC))||'|'||printf('%,d', SUM(NM))||'|'||printf('%,d', SUM(SIN))||"
                     "'|'||printf('%,d', SUM(CASE WHEN ICELL='' THEN 0 ELSE SIC END))||'|'||printf('%,d', SUM(NI))") +
      (categoryTotals.isEmpty() ? QString() : QStringLiteral("||'|'||") + categoryTotals.join(QStringLiteral("||'|'||"))) +
      QStringLiteral("||'|'||printf('%,d', SUM(STS))||'|'||printf('%,d', SUM(SIS))||'|'||%1||'|'||%2||'|'||%3||'|'||%4")
          .arg(quotient(QStringLiteral("SUM(STS)"), QStringLiteral("SUM(TC)")),
               quotient(QStringLiteral("SUM(STS)+SUM(SIS)"), QStringLiteral("SUM(CNT)")),
               share(QStringLiteral("SUM(CASE WHEN ICELL='' THEN 0 ELSE SIC END)"), QStringLiteral("SUM(CNT)")),
               share(QStringLiteral("SUM(NI)"), QStringLiteral("SUM(NM)")));
  sql += QStringLiteral(
             "SELECT t FROM (SELECT 0 AS k, D AS o, 'D|'||D||'|'||%1 AS t FROM dr UNION ALL SELECT 1, 0, 'S|合計|'||%2 FROM dr "
             "UNION ALL SELECT 2, c*10+r, 'G|'||c||'|'||r||'|'||t FROM gc WHERE t<>'') ORDER BY k, o")
             .arg(dayCells, totalCells);
  return sql;
}

// The page's rows as the statement above gives them: the day rows with slips (no subtotal rows
// are inserted), the totals row, every filled value cell of the totals table.
QStringList AnalysesBenchMelrinDailyRows(const TFormStaffDaily_Melrin* page) {
  const TStringGrid* g = page->GridData;
  QStringList rows, total;
  for (int row = 1; row < g->RowCount(); ++row) {
    const bool isTotal = page->IsTotalRow(row);
    if (!isTotal && g->Cells(2, row).isEmpty()) continue;
    QStringList fields{isTotal ? QStringLiteral("S") : QStringLiteral("D"),
                       isTotal ? g->Cells(0, row) : QString::number(static_cast<int>(std::floor(page->StartDate)) + row - 1)};
    for (int col = 2; col <= page->TotalColumn() + 5; ++col) fields << g->Cells(col, row);
    (isTotal ? total : rows) << fields.join(u'|');
  }
  rows << total;
  const TStringGrid* t = page->GridTotal;
  for (int col = 1; col < t->ColCount(); col += 2)
    for (int row = 0; row < t->RowCount(); ++row)
      if (!t->Cells(col, row).isEmpty()) rows << QStringLiteral("G|%1|%2|%3").arg(col).arg(row).arg(t->Cells(col, row));
  return rows;
}

// ---- the work volume and the yearly totals ----

// The work-ratio shares by the slips' points per staff member, "staff|yen", as one statement
// over the work lines and the slips.
QString AnalysesBenchWorkSalesSql(TDateTime start, TDateTime end) {
  const QString period = QStringLiteral("BETWEEN %1 AND %2").arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
  return QStringLiteral(
             "WITH p AS (SELECT ShopID, SlipID, SUM(Point) AS P FROM Slip_W WHERE \"Date\" %1 GROUP BY ShopID, SlipID) "
             "SELECT W.StaffID, CAST(ROUND(SUM(R.TechSalesWithoutTax*W.Point/p.P)) AS INTEGER) FROM Slip_W W JOIN p ON "
             "(p.ShopID=W.ShopID AND p.SlipID=W.SlipID) JOIN Slip_R R ON (R.ShopID=W.ShopID AND R.SlipID=W.SlipID AND "
             "R.\"Date\" %1) WHERE W.\"Date\" %1 GROUP BY W.StaffID ORDER BY W.StaffID")
      .arg(period);
}

QStringList AnalysesBenchWorkSalesRows(TDateTime start, TDateTime end) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->SetShop(nullptr);
  TQuery& q = dm->QueryWorkSales;
  TDataSetCloser close(q);
  q.Close();
  q.SetSQLText(TFormWorkAnalyze::WorkSalesSQL(QStringLiteral("WorkSalesBySlipPoint"), false));
  q.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(0);
  q.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(9999);
  q.ParamByName(QStringLiteral("START")).SetAsDateTime(start);
  q.ParamByName(QStringLiteral("END")).SetAsDateTime(end);
  q.Open();
  QStringList rows;
  for (; !q.Eof(); q.Next()) {
    const TField& value = q.FieldByName(QStringLiteral("WorkSalesBySlipPoint"));
    rows << QStringLiteral("%1|%2")
                .arg(q.FieldByName(QStringLiteral("StaffID")).AsInteger())
                .arg(value.IsNull() ? QString() : QString::number(std::llround(value.AsFloat())));
  }
  return rows;
}

// The months by visit type of the yearly page (every shop and staff member, the tax display
// the way the months were entered): "yyyymm|visit type|technique|retail" for the rows with
// figures; by hand as the page does it, the visit-type lines copied into a table of their own
// and summed from there.
QString AnalysesBenchYearSql(TDateTime start, TDateTime end, const QString& visitTypes) {
  return QStringLiteral(
             "DROP TABLE IF EXISTS temp.bench_term; CREATE TEMP TABLE bench_term AS SELECT ShopID, VisitTypeID, StaffID, "
             "CAST(strftime('%Y', \"Date\" + 2415018.5) AS INTEGER) AS Y, CAST(strftime('%m', \"Date\" + 2415018.5) AS "
             "INTEGER) AS M, CAST(strftime('%d', \"Date\" + 2415018.5) AS INTEGER) AS D, \"Date\", TechSalesWithoutTax, "
             "ItemSalesWithoutTax, TechSalesWithoutTax+ItemSalesWithoutTax AS TotalSalesWithoutTax FROM Slip_V WHERE "
             "\"Date\" BETWEEN %1 AND %2; "
             "SELECT Y*100+M AS YM, VisitTypeID, CAST(ROUND(SUM(TechSalesWithoutTax)) AS INTEGER), "
             "CAST(ROUND(SUM(ItemSalesWithoutTax)) AS INTEGER) FROM bench_term WHERE ShopID BETWEEN 0 AND 9999 AND "
             "VisitTypeID IN (%3) GROUP BY Y, M, VisitTypeID ORDER BY YM, VisitTypeID")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end), visitTypes);
}

QStringList AnalysesBenchYearRows(TFormTotalOfYear* page) {
  const TStringGrid* g = page->GridTotal;
  std::vector<std::tuple<int, int, QString>> keyed;
  TDateTime month = page->RangeStart();
  int k = 0;
  for (int row = 1; row < g->RowCount() && g->Cells(0, row) != QStringLiteral("合計"); ++row) {
    if (row > 1 && !g->Cells(0, row).isEmpty()) month = IncMonth(month, 1), k = 0;
    if (k >= page->VisitTypes()->Count()) continue;
    const int type = page->VisitTypes()->GetItem(k++)->ID();
    if (g->Cells(2, row).isEmpty()) continue;
    keyed.emplace_back(YearOf(month) * 100 + MonthOf(month), type,
                       QStringLiteral("%1|%2|%3|%4")
                           .arg(YearOf(month) * 100 + MonthOf(month))
                           .arg(type)
                           .arg(AnalysesBenchNumber(g->Cells(2, row)), AnalysesBenchNumber(g->Cells(3, row))));
  }
  std::sort(keyed.begin(), keyed.end());
  QStringList rows;
  for (const auto& [ym, type, text] : keyed) rows << text;
  return rows;
}

// The summary mail's figures as rows "section|line|value" (the share lines "…|count|share",
// the visit-type lines 100 + their place "…|sales|customers"), read back from the body.
QStringList AnalysesBenchSummaryRows(const QString& body) {
  static const QStringList captions{QStringLiteral("技術売上"), QStringLiteral("店販売上"), QStringLiteral("総売上"),
                                    QStringLiteral("総客数"),   QStringLiteral("技術客数"), QStringLiteral("客単価"),
                                    QStringLiteral("スタッフ数"), QStringLiteral("パーヘッド"), QStringLiteral("クレーム"),
                                    QStringLiteral("新規"),     QStringLiteral("再来"),     QStringLiteral("固定"),
                                    QStringLiteral("カラー"),   QStringLiteral("パーマ"),   QStringLiteral("トリートメント")};
  QStringList rows;
  const QStringList sections = body.split(QStringLiteral("---------\r\n"));
  for (qsizetype s = 0; s < sections.size(); ++s) {
    int visitType = 0;
    for (const QString& line : sections[s].split(QStringLiteral("\r\n"))) {
      const qsizetype colon = line.indexOf(u':');
      if (colon < 0) continue;
      QString value = line.mid(colon + 1).remove(u',').remove(QStringLiteral("人")).remove(u'%').remove(u')');
      value.replace(u'(', u'|');
      const int k = static_cast<int>(captions.indexOf(line.left(colon)));
      rows << QStringLiteral("%1|%2|%3").arg(s + 1).arg(k >= 0 ? k : 100 + ++visitType).arg(value);
    }
  }
  // In the statement's order: by section, then by line.
  std::stable_sort(rows.begin(), rows.end(), [](const QString& a, const QString& b) {
    const QStringList x = a.split(u'|'), y = b.split(u'|');
    return std::make_pair(x[0].toInt(), x[1].toInt()) < std::make_pair(y[0].toInt(), y[1].toInt());
  });
  return rows;
}

// The same figures in one statement: the day, the month to it and last year's month, each
// with its tax factor (amounts shown without tax), and the visit types' sales and customers.
QString AnalysesBenchSummarySql(int shop, TDateTime day, const QList<int>& visitTypes) {
  const TDateTime monthStart = StartOfTheMonth(day);
  const TDateTime lastStart = IncYear(monthStart, -1);
  const QString ranges = QStringLiteral("(1,%1,%1),(2,%2,%1),(3,%3,%4)")
                             .arg(AnalysesBenchDate(day), AnalysesBenchDate(monthStart), AnalysesBenchDate(lastStart),
                                  AnalysesBenchDate(IncMonth(lastStart, 1) - 1));
  QStringList types;
  for (qsizetype i = 0; i < visitTypes.size(); ++i) types << QStringLiteral("(%1,%2)").arg(101 + i).arg(visitTypes[i]);
  const QString notClaim = QStringLiteral("IFNULL(R.IsClaim,0)=0");
  const QString customer = QStringLiteral("R.CustomerTypeID=%1 AND ") + notClaim + QStringLiteral(" AND IFNULL(R.IsShopCustomer,0)=0");
  QString sql = QStringLiteral(
      "WITH G(S,A,B) AS (VALUES %1), T(K,ID) AS (VALUES %7), X AS (SELECT G.S AS S, SUM(R.TechSalesWithoutTax) AS TS, "
      "SUM(R.ItemSalesWithoutTax) AS ITS, SUM(R.TotalSalesWithoutTax) AS TOT, SUM(%2) AS CC, "
      "SUM(%2 AND R.TechCount<>0) AS TC, SUM(%3) AS NW, SUM(%4) AS RT, SUM(%5) AS FX, "
      "SUM(IFNULL(R.LargeTechCategory_02,0)<>0) AS C1, SUM(IFNULL(R.LargeTechCategory_03,0)<>0) AS C2, "
      "SUM(IFNULL(R.LargeTechCategory_04,0)<>0) AS C3, CASE WHEN MAX(R.TaxType)=1 THEN 1.0 ELSE 1.0/(1+MAX(R.TaxRate)) "
      "END AS F FROM G JOIN Slip_R R ON R.ShopID=%6 AND R.\"Date\" BETWEEN G.A AND G.B GROUP BY G.S) "
      "SELECT S, 0, CAST(round(TS*F) AS INTEGER) FROM X UNION ALL SELECT S, 1, CAST(round(ITS*F) AS INTEGER) FROM X "
      "UNION ALL SELECT S, 2, CAST(round(TOT*F) AS INTEGER) FROM X UNION ALL SELECT S, 3, CC FROM X "
      "UNION ALL SELECT S, 4, TC FROM X UNION ALL SELECT S, 5, CAST(round(round(TS*F, 4)/TC) AS INTEGER) FROM X WHERE TC>0 "
      "UNION ALL SELECT S, 9, NW FROM X UNION ALL SELECT S, 10, RT FROM X UNION ALL SELECT S, 11, FX FROM X "
      "UNION ALL SELECT S, 12, C1 || '|' || printf('%.1f', C1*100.0/TC) FROM X WHERE TC>0 "
      "UNION ALL SELECT S, 13, C2 || '|' || printf('%.1f', C2*100.0/TC) FROM X WHERE TC>0 "
      "UNION ALL SELECT S, 14, C3 || '|' || printf('%.1f', C3*100.0/TC) FROM X WHERE TC>0 ")
                    .arg(ranges, notClaim, customer.arg(1), customer.arg(2), customer.arg(3))
                    .arg(shop)
                    .arg(types.isEmpty() ? QStringLiteral("(0,0)") : types.join(u','));
  if (types.size() > 1)
    sql += QStringLiteral(
               "UNION ALL SELECT X.S, T.K, CAST(round(IFNULL(SUM(V.TechSalesWithoutTax),0)*X.F) AS INTEGER) || '|' || "
               "SUM(V.SlipID IS NOT NULL AND IFNULL(V.IsClaim,0)=0) FROM X JOIN G ON G.S=X.S CROSS JOIN T "
               "LEFT JOIN Slip_V V ON V.ShopID=%1 AND V.\"Date\" BETWEEN G.A AND G.B AND V.VisitTypeID=T.ID "
               "GROUP BY X.S, T.K ")
               .arg(shop);
  return sql + QStringLiteral("ORDER BY 1, 2");
}


// ---- the score chart's checkpoint fills --------------------------------------------------------

// The three sheets of a month as the chart fills them (the 10th, the 20th, the month's end;
// the return rates read with the first), as rows "k|figures..." and "R|rates".
QStringList AnalysesBenchChartRows(int staffID, TDateTime start, const TDateTime (&ends)[3]) {
  static const char16_t* const items[] = {
      u"総客数",   u"客数",       u"技術売上",   u"店販売上",   u"総売上",     u"新規客数",   u"再来客数",
      u"固定客数", u"新規客売上", u"再来客売上", u"固定客売上", u"女性客数",   u"女性客売上", u"男性客数",
      u"男性客売上", u"指名客数", u"指名客売上", u"紹介客数",   u"紹介客売上", u"次回予約数", u"カラー客数",
      u"パーマ客数", u"トリートメント客数"};
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  QStringList rows;
  std::unique_ptr<TVesmarScore> first = TVesmarScore::NewForOwner(sotShop);
  for (int k = 0; k < 3; ++k) {
    std::unique_ptr<TVesmarScore> sheet = TVesmarScore::NewForOwner(sotShop);
    TVesmarScore* score = k == 0 ? first.get() : sheet.get();
    if (staffID > 0)
      dm->LoadStaffScoreValues(staffID, score, start, ends[k], k == 0);
    else
      dm->LoadShopScoreValues(0, 9999, start, ends[k], score, k == 0);
    if (k > 0) TDModuleAnalyze::CopyScoreReturnRates(first.get(), score);
    QStringList row{QString::number(k + 1)};
    for (const char16_t* item : items)
      row << QString::number(score->Items()->FindByCaption(QString::fromUtf16(item))->GetAsFloat(), 'f', 4);
    row << QString::number(score->DayCount);
    if (staffID <= 0)
      row << QString::number(score->Items()->FindByCaption(QStringLiteral("スタッフ数"))->GetAsFloat(), 'g', 12);
    rows << row.join(u'|');
  }
  QStringList rates{QStringLiteral("R")};
  for (const char* item : {"新規再来率", "再来固定率", "固定再来率", "総再来率"})
    rates << QString::number(first->Items()->FindByCaption(QString::fromUtf8(item))->GetAsFloat(), 'g', 12);
  rows << rates.join(u'|');
  return rows;
}

// The same by hand: the checkpoints as a table of ends, the slips (a claim only with sales)
// summed up to each end, the day records' staff per day averaged, and the return rates of
// the month ReturnMonths back: a visit of visit type 1 whose customer's next later day of that
// visit type (any shop) came within the span. Each row is one text of "|"-joined figures.
QString AnalysesBenchChartSql(int staffID, TDateTime start, const TDateTime (&ends)[3]) {
  const TChartEnv& env = Environment->Chart;
  const TDateTime month = IncMonth(StartOfTheMonth(ends[2]), -env.ReturnMonths);
  const QString s = AnalysesBenchDate(start), e = AnalysesBenchDate(ends[2]);
  const QString ends3 = QStringLiteral("K(K,E) AS (VALUES (1,%1),(2,%2),(3,%3))")
                            .arg(AnalysesBenchDate(ends[0]), AnalysesBenchDate(ends[1]), e);
  QStringList categories;
  int c = 0;
  for (int id : {env.LargeCategoryID_Color, env.LargeCategoryID_Perm, env.LargeCategoryID_Treatment})
    categories << (id >= 1 && id <= 8 ? QStringLiteral("IFNULL(SUM(R.LargeTechCategory_%1),0)").arg(id, 2, 10, QLatin1Char('0'))
                                      : QStringLiteral("0")) +
                      QStringLiteral(" AS C%1").arg(++c);
  // The figures of a row, which a table Q names per checkpoint K.
  const QString countedSlips = QStringLiteral(
      "R AS (SELECT SlipID, \"Date\", StaffID, IntroducedStaffID, CustomerTypeID, Sexuality, NamedStaffID, "
      "IntroducedType, NextDate, TechCount, TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax, "
      "LargeTechCategory_01, LargeTechCategory_02, LargeTechCategory_03, LargeTechCategory_04, LargeTechCategory_05, "
      "LargeTechCategory_06, LargeTechCategory_07, LargeTechCategory_08 FROM Slip_R WHERE \"Date\" BETWEEN %1 AND %2 "
      "AND (IsClaim IS NULL OR IsClaim=0 OR TotalSalesWithTax>0))").arg(s, e);
  auto sums = [](const char* a, const char* sales, const char* sex) {
    const QString t = QLatin1String(a), m = QLatin1String(sales), x = QLatin1String(sex);
    QStringList f;
    for (int type = 1; type <= 3; ++type) f << QStringLiteral("IFNULL(SUM(%1.CustomerTypeID=%2),0)").arg(t).arg(type);
    for (int type = 1; type <= 3; ++type)
      f << QStringLiteral("IFNULL(SUM(CASE WHEN %1.CustomerTypeID=%2 THEN %3 END),0)").arg(t).arg(type).arg(m);
    for (int sex = 1; sex >= 0; --sex)
      f << QStringLiteral("IFNULL(SUM(%1=%2),0)").arg(x).arg(sex)
        << QStringLiteral("IFNULL(SUM(CASE WHEN %1=%2 THEN %3 END),0)").arg(x).arg(sex).arg(m);
    f << QStringLiteral("IFNULL(SUM(%1.NamedStaffID>0),0)").arg(t)
      << QStringLiteral("IFNULL(SUM(CASE WHEN %1.NamedStaffID>0 THEN %2 END),0)").arg(t, m);
    return f.join(QStringLiteral("||'|'||"));
  };
  QString rows;
  if (staffID <= 0) {
    rows = QStringLiteral(
               "%1, F AS (SELECT K.K AS K, K.K||'|'||COUNT(R.SlipID)||'|'||IFNULL(SUM(R.TechCount>0),0)||'|'||"
               "IFNULL(SUM(R.TechSalesWithoutTax),0)||'|'||IFNULL(SUM(R.ItemSalesWithoutTax),0)||'|'||"
               "IFNULL(SUM(R.TotalSalesWithoutTax),0)||'|'||%2||'|'||IFNULL(SUM(R.IntroducedType>0),0)||'|'||"
               "IFNULL(SUM(CASE WHEN R.IntroducedType>0 THEN R.TotalSalesWithoutTax END),0)||'|'||COUNT(R.NextDate) AS X, "
               "%3, COUNT(DISTINCT R.\"Date\") AS DC FROM K LEFT JOIN R ON R.\"Date\"<=K.E GROUP BY K.K), "
               "D AS (SELECT K.K AS K, IFNULL(SUM(V.Count_Staff)*1.0/COUNT(DISTINCT V.\"Date\"),0) AS SC FROM K LEFT JOIN "
               "D_Visit V ON V.\"Date\" BETWEEN %4 AND K.E AND V.VisitTypeID=1 AND V.Count_Staff IS NOT NULL GROUP BY K.K) "
               "SELECT X||'|'||C1||'|'||C2||'|'||C3||'|'||DC||'|'||SC FROM F JOIN D ON D.K=F.K ")
               .arg(countedSlips, sums("R", "R.TotalSalesWithoutTax", "R.Sexuality"), categories.join(u','), s);
  } else {
    rows = QStringLiteral(
               "%1, V AS (SELECT V.SlipID, V.\"Date\", V.TechCount, V.TechSalesWithoutTax, V.ItemSalesWithoutTax, "
               "V.CustomerTypeID, V.NamedStaffID, R.Sexuality AS Sex FROM Slip_V V LEFT JOIN Slip_R R ON R.ShopID=V.ShopID AND "
               "R.SlipID=V.SlipID WHERE V.StaffID=%5 AND V.\"Date\" BETWEEN %4 AND %6 AND (V.IsClaim IS NULL OR "
               "V.IsClaim=0 OR V.TechSalesWithoutTax>0 OR V.ItemSalesWithoutTax>0)), "
               "F AS (SELECT K.K AS K, K.K||'|'||COUNT(V.SlipID)||'|'||IFNULL(SUM(V.TechCount>0),0)||'|'||"
               "IFNULL(SUM(V.TechSalesWithoutTax),0)||'|'||IFNULL(SUM(V.ItemSalesWithoutTax),0)||'|'||"
               "(IFNULL(SUM(V.TechSalesWithoutTax),0)+IFNULL(SUM(V.ItemSalesWithoutTax),0))||'|'||%2 AS X "
               "FROM K LEFT JOIN V ON V.\"Date\"<=K.E GROUP BY K.K), "
               "I AS (SELECT K.K AS K, COUNT(R.SlipID)||'|'||IFNULL(SUM(R.TechSalesWithoutTax),0) AS X FROM K LEFT JOIN R "
               "ON R.\"Date\"<=K.E AND R.IntroducedStaffID=%5 GROUP BY K.K), "
               "S AS (SELECT K.K AS K, COUNT(R.NextDate) AS NX, %3, COUNT(DISTINCT R.\"Date\") AS DC FROM K LEFT JOIN R "
               "ON R.\"Date\"<=K.E AND R.StaffID=%5 GROUP BY K.K) "
               "SELECT F.X||'|'||I.X||'|'||NX||'|'||C1||'|'||C2||'|'||C3||'|'||DC FROM F JOIN I ON I.K=F.K JOIN S ON "
               "S.K=F.K ")
               .arg(countedSlips, sums("V", "V.TechSalesWithoutTax", "V.Sex"), categories.join(u','), s)
               .arg(staffID)
               .arg(e);
  }
  const QString rates = QStringLiteral(
                            "T AS (SELECT V.CustomerTypeID AS T, COUNT(*) AS C, SUM((SELECT MIN(W.\"Date\") FROM Slip_V W "
                            "WHERE W.CustomerShopID=V.CustomerShopID AND W.CustomerID=V.CustomerID AND W.VisitTypeID=1 AND "
                            "W.\"Date\">V.\"Date\")-V.\"Date\"<=%3) AS B FROM Slip_V V WHERE V.\"Date\" BETWEEN %1 AND %2 AND "
                            "V.VisitTypeID=1 AND IFNULL(V.IsClaim,0)=0 AND IFNULL(V.IsShopCustomer,0)=0%4 "
                            "GROUP BY V.CustomerTypeID)")
                            .arg(AnalysesBenchDate(month), AnalysesBenchDate(EndOfTheDay(EndOfTheMonth(month))))
                            .arg(env.ReturnRateSpan)
                            .arg(staffID > 0 ? QStringLiteral(" AND V.StaffID=%1").arg(staffID) : QString());
  return QStringLiteral("WITH ") + ends3 + QStringLiteral(", ") + rates + QStringLiteral(", ") + rows +
         QStringLiteral(
             "UNION ALL SELECT 'R|'||IFNULL(MAX(CASE WHEN T=1 THEN B*100.0/C END),0)||'|'||IFNULL(MAX(CASE WHEN "
             "T=2 THEN B*100.0/C END),0)||'|'||IFNULL(MAX(CASE WHEN T=3 THEN B*100.0/C END),0)||'|'||"
             "IFNULL(SUM(B)*100.0/SUM(C),0) FROM T");
}

// ---- moved cartes and customer categorisation ----
// The moved cartes of the thirteen months ending with a month at one shop: the month grid's
// 合計 block as "YM|cartes|moved|remaining" and each summary row (今月, 前月, 昨年) as
// "S<n>|total|active|current|left|lost", from the module's tables with the page's counts.
int AnalysesBenchShiftYM(int ym, int n) {
  const TDateTime moved = IncMonth(EncodeDate(ym / 100, ym % 100, 1), n);
  return YearOf(moved) * 100 + MonthOf(moved);
}

const int kAnalysesBenchMovedBack[3] = {0, 1, 12};
const int kAnalysesBenchRecency[5][2] = {{-11, 0}, {-3, 0}, {-5, -4}, {-11, -6}, {-12, -12}};

QStringList AnalysesBenchMovedCarteRows(int shop, TDateTime monthEnd) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  dm->MakeMovedCarteTables(shop, shop, StartOfTheMonth(IncMonth(monthEnd, -12)), monthEnd);
  QStringList rows;
  for (const auto& [ym, m] : TFormMoveCarte::CountCartesByMonth(QString()))
    rows << QStringLiteral("%1|%2|%3|%4").arg(ym).arg(m.first).arg(m.second).arg(m.first - m.second);
  const int r = YearOf(monthEnd) * 100 + MonthOf(monthEnd);
  const char* const tables[3] = {"~mvcarte_cur.db", "~mvcarte_lm.db", "~mvcarte_ly.db"};
  for (int g = 0; g < 3; ++g) {
    const int m = AnalysesBenchShiftYM(r, -kAnalysesBenchMovedBack[g]);
    const std::map<int, qint64> lastVisits = TFormMoveCarte::CountLastVisitMonths(QLatin1String(tables[g]));
    QStringList row{QStringLiteral("S%1").arg(g)};
    for (const auto& range : kAnalysesBenchRecency)
      row << QString::number(TFormMoveCarte::CountRemainingCartes(lastVisits, AnalysesBenchShiftYM(m, range[0]),
                                                                  AnalysesBenchShiftYM(m, range[1])));
    rows << row.join(u'|');
  }
  return rows;
}

// The same by hand: the three ranges' visits with their customer's last month, one statement.
QString AnalysesBenchMovedCarteSql(int shop, TDateTime monthEnd) {
  const TDateTime start = StartOfTheMonth(IncMonth(monthEnd, -12));
  const int r = YearOf(monthEnd) * 100 + MonthOf(monthEnd);
  QStringList visits, sums;
  for (int g = 0; g < 3; ++g) {
    const int back = kAnalysesBenchMovedBack[g];
    visits << QStringLiteral("SELECT %1 AS G, CustomerKey||'' AS K, CAST(strftime('%Y%m', 2415018.5+\"Date\") AS INTEGER) AS YM "
                             "FROM Slip_R WHERE IsShopCustomer=0 AND IFNULL(IsClaim,0)=0 AND ShopID=%2 AND \"Date\" "
                             "BETWEEN %3 AND %4")
                  .arg(g)
                  .arg(shop)
                  .arg(AnalysesBenchDate(back ? IncMonth(start, -back) : start),
                       AnalysesBenchDate(back ? IncMonth(monthEnd, -back) : monthEnd));
  }
  for (const auto& range : kAnalysesBenchRecency) {
    QStringList cases;
    for (int g = 0; g < 3; ++g) {
      const int m = AnalysesBenchShiftYM(r, -kAnalysesBenchMovedBack[g]);
      cases << QStringLiteral("WHEN %1 THEN LYM BETWEEN %2 AND %3")
                   .arg(g)
                   .arg(AnalysesBenchShiftYM(m, range[0]))
                   .arg(AnalysesBenchShiftYM(m, range[1]));
    }
    sums << QStringLiteral("SUM(CASE G %1 END)").arg(cases.join(u' '));
  }
  return QStringLiteral(
             "WITH r AS (%1), l AS (SELECT G, K, MAX(YM) AS LYM FROM r WHERE K IS NOT NULL GROUP BY G, K) "
             "SELECT A FROM (SELECT printf('%d|%d|%d|%d', r.YM, COUNT(DISTINCT r.K), COUNT(DISTINCT CASE WHEN "
             "l.LYM<>r.YM THEN r.K END), COUNT(DISTINCT r.K)-COUNT(DISTINCT CASE WHEN l.LYM<>r.YM THEN r.K END)) AS A "
             "FROM r JOIN l ON (l.G=r.G AND l.K=r.K) WHERE r.G=0 GROUP BY r.YM "
             "UNION ALL SELECT 'S'||G||'|'||%2 FROM l GROUP BY G) ORDER BY A")
      .arg(visits.join(QStringLiteral(" UNION ALL ")), sums.join(QStringLiteral("||'|'||")));
}

// The categorisation of a month at one shop: the three months' tables and each month's
// count-band × spending-band cells "g|CountID|SalesID|customers|sales of the month".
QStringList AnalysesBenchCategoryRows(int shop, TDateTime monthStart) {
  TDModuleAnalyze* dm = GetDModuleAnalyze();
  const char* const suffixes[3] = {"cur", "lm", "ly"};
  const TDateTime months[3] = {monthStart, IncMonth(monthStart, -1), IncMonth(monthStart, -12)};
  for (int g = 0; g < 3; ++g)
    dm->MakeCustomerCategoryTables(QLatin1String(suffixes[g]), shop, shop, YearOf(months[g]), MonthOf(months[g]));
  QStringList rows;
  TQuery& q = dm->QueryTool;
  for (int g = 0; g < 3; ++g) {
    TDataSetCloser closer(q);
    q.Close();
    q.SetSQLText(TFormCustomerCategorize::CategoryCountSQL(QLatin1String(suffixes[g]), false));
    q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shop);
    q.Open();
    for (; !q.Eof(); q.Next())
      rows << QStringLiteral("%1|%2|%3|%4|%5")
                  .arg(g)
                  .arg(q.FieldByName(QStringLiteral("CountID")).AsInteger())
                  .arg(q.FieldByName(QStringLiteral("SalesID")).AsInteger())
                  .arg(q.FieldByName(QStringLiteral("CNT")).AsInteger())
                  .arg(std::llround(q.FieldByName(QStringLiteral("Sales")).AsCurrency().ToDouble()));
  }
  return rows;
}

QString AnalysesBenchCategorySql(int shop, TDateTime monthStart) {
  QStringList month, window;
  for (int g = 0; g < 3; ++g) {
    const TDateTime start = IncMonth(monthStart, g == 0 ? 0 : g == 1 ? -1 : -12);
    const TDateTime end = EndOfTheDay(EndOfTheMonth(start));
    const TDateTime from = IncMonth(IncMonth(start, -12), 1);
    month << QStringLiteral("SELECT %1 AS G, CustomerKey||'' AS K, MAX(CustomerTypeID) AS T, SUM(TotalSalesWithoutTax) AS "
                            "TS, MAX(IFNULL(IsShopCustomer,0)) AS SC FROM Slip_R WHERE ShopID=%2 AND \"Date\" BETWEEN %3 AND "
                            "%4 AND (IFNULL(IsClaim,0)=0 OR TotalSalesWithoutTax>0) GROUP BY CustomerKey||''")
                 .arg(g)
                 .arg(shop)
                 .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
    window << QStringLiteral("SELECT %1 AS G, CustomerKey||'' AS K, COUNT(*) AS N, SUM(TotalSalesWithoutTax) AS S FROM "
                             "Slip_R WHERE ShopID=%2 AND \"Date\" BETWEEN %3 AND %4 AND IFNULL(IsClaim,0)=0 GROUP BY "
                             "CustomerKey||''")
                  .arg(g)
                  .arg(shop)
                  .arg(AnalysesBenchDate(from), AnalysesBenchDate(end));
  }
  return QStringLiteral(
             "WITH l AS (%1), c AS (%2) SELECT l.G, CC.CategoryID, CS.CategoryID, COUNT(*), CAST(ROUND(SUM(l.TS)) AS "
             "INTEGER) FROM c JOIN l ON (l.G=c.G AND l.K=c.K) JOIN Cate_Count CC ON (CC.ShopID=%3 AND c.N BETWEEN "
             "CC.MinValue AND CC.MaxValue) JOIN Cate_Sales CS ON (CS.ShopID=%3 AND c.S BETWEEN CS.MinValue AND "
             "CS.MaxValue) WHERE l.T>1 AND l.SC=0 GROUP BY l.G, CC.CategoryID, CS.CategoryID ORDER BY 1, 2, 3")
      .arg(month.join(QStringLiteral(" UNION ALL ")), window.join(QStringLiteral(" UNION ALL ")))
      .arg(shop);
}

// ---- the rankings ----

// A column of a ranking grid by its header (-1 when missing).
int AnalysesBenchRankingColumn(const TStringGrid* grid, const QString& header) {
  for (int c = 0; c < grid->ColCount(); ++c)
    if (grid->Cells(c, 0) == header) return c;
  return -1;
}

// A monthly ranking page's rows: the shops "rank|name|technique sales|customers" in the page's
// order; the staff the same without the rank, in text order (equal figures take their ranks in
// the statement's order).
QStringList AnalysesBenchRankingMonthRows(const TFormRankingGlobal* page, bool staff) {
  const TStringGrid* g = page->GridRanking;
  const int name = AnalysesBenchRankingColumn(g, staff ? QStringLiteral("担当者名") : QStringLiteral("店舗名"));
  const int tech = AnalysesBenchRankingColumn(g, QStringLiteral("技術売上"));
  const int customers = AnalysesBenchRankingColumn(g, QStringLiteral("総客数"));
  QStringList rows;
  for (int r = 1; r < g->RowCount(); ++r) {
    if (g->Cells(name, r).isEmpty() && g->Cells(tech, r).isEmpty()) continue;
    const QString row = g->Cells(name, r) + u'|' + AnalysesBenchNumber(g->Cells(tech, r)) + u'|' +
                        AnalysesBenchNumber(g->Cells(customers, r));
    rows << (staff ? row : g->Cells(0, r) + u'|' + row);
  }
  if (staff) std::sort(rows.begin(), rows.end());
  return rows;
}

QString AnalysesBenchRankingMonthSql(bool staff, TDateTime start, TDateTime end) {
  const QString figures = QStringLiteral(
      "COALESCE(CAST(ROUND(SUM(\"技術売上\")) AS INTEGER), '') || '|' || COALESCE(SUM(\"総客数\"), '')");
  const QString month = QStringLiteral("\"Date\" BETWEEN %1 AND %2").arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
  if (staff)
    return QStringLiteral("SELECT COALESCE(MAX(\"担当者名\" COLLATE BINARY), '') || '|' || %1 AS r FROM Ranking_Staff WHERE %2 "
                          "GROUP BY StaffID ORDER BY r")
        .arg(figures, month);
  return QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY SUM(\"技術売上\") DESC) || '|' || MAX(\"店舗名\" COLLATE BINARY) || '|' || %1 "
                        "FROM Ranking_Shop WHERE %2 GROUP BY ShopID ORDER BY SUM(\"技術売上\") DESC")
      .arg(figures, month);
}

// The period shop page's general grid: "ID|technique sales|customers" per row in the page's
// order, then the total row "|全店合計|...".
QStringList AnalysesBenchRankingShopRows(const TFormRankingShop* page) {
  const TStringGrid* g = page->GridRanking;
  const int tech = AnalysesBenchRankingColumn(g, QStringLiteral("技術売上"));
  const int customers = AnalysesBenchRankingColumn(g, QStringLiteral("総客数"));
  QStringList rows;
  for (int r = 1; r < g->RowCount(); ++r)
    if (!g->Cells(1, r).isEmpty())
      rows << g->Cells(0, r) + u'|' + (g->Cells(0, r).isEmpty() ? g->Cells(1, r) + u'|' : QString()) +
                  AnalysesBenchNumber(g->Cells(tech, r)) + u'|' + AnalysesBenchNumber(g->Cells(customers, r));
  return rows;
}

// The same from the slips: every enabled shop (0 without slips), technique sales descending.
QString AnalysesBenchRankingShopSql(TDateTime start, TDateTime end) {
  QStringList shops;
  for (const TShop* shop : *ShopList)
    if (shop->GetEnabled()) shops << QStringLiteral("(%1)").arg(shop->ID());
  const QString figures = QStringLiteral(
      "CAST(ROUND(COALESCE(SUM(R.TechSalesWithoutTax), 0)) AS INTEGER) || '|' || "
      "COUNT(CASE WHEN R.IsClaim IS NULL OR R.IsClaim=0 THEN R.SlipID END)");
  return QStringLiteral("WITH s(id) AS (VALUES %1), r AS (SELECT ShopID, SlipID, IsClaim, TechSalesWithoutTax FROM Slip_R WHERE \"Date\" BETWEEN %2 AND %3) "
                        "SELECT t FROM (SELECT 0 AS k, -COALESCE(SUM(R.TechSalesWithoutTax), 0) AS o, s.id AS i, "
                        "s.id || '|' || %4 AS t FROM s LEFT JOIN r R ON R.ShopID=s.id GROUP BY s.id "
                        "UNION ALL SELECT 1, 0, 0, '|全店合計|' || %4 FROM s JOIN r R ON R.ShopID=s.id) "
                        "ORDER BY k, o, i")
      .arg(shops.join(u','), AnalysesBenchDate(start), AnalysesBenchDate(end), figures);
}

// The period staff page's list grid (of the page's visit type): "ID|technique sales|customers"
// of the staff members with customers, in text order.
QStringList AnalysesBenchRankingStaffRows(const TFormRankingStaff* page) {
  const TStringGrid* g = page->GridRanking;
  const int tech = AnalysesBenchRankingColumn(g, QStringLiteral("技術売上"));
  const int customers = AnalysesBenchRankingColumn(g, QStringLiteral("総客数"));
  QStringList rows;
  for (int r = 1; r < g->RowCount(); ++r)
    if (const QString n = AnalysesBenchNumber(g->Cells(customers, r)); !n.isEmpty() && n != QStringLiteral("0"))
      rows << g->Cells(0, r) + u'|' + AnalysesBenchNumber(g->Cells(tech, r)) + u'|' + n;
  std::sort(rows.begin(), rows.end());
  return rows;
}

QString AnalysesBenchRankingStaffSql(int visitType, TDateTime start, TDateTime end) {
  const QString visit = visitType > 0 ? QStringLiteral(" AND VisitTypeID=%1").arg(visitType) : QString();
  return QStringLiteral("SELECT StaffID || '|' || CAST(ROUND(SUM(TechSalesWithoutTax)) AS INTEGER) || '|' || "
                        "COUNT(DISTINCT CASE WHEN IsClaim IS NULL OR IsClaim=0 THEN SlipID END) AS t FROM Slip_V "
                        "WHERE \"Date\" BETWEEN %1 AND %2 AND StaffID>0%3 GROUP BY StaffID "
                        "HAVING COUNT(DISTINCT CASE WHEN IsClaim IS NULL OR IsClaim=0 THEN SlipID END)>0 ORDER BY t")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end), visit);
}

// ---- the partner organisation's team data ----------------------------------------------------

// The team pages show every sale without tax by each slip's own tax type (BenchNetPart and its
// siblings); the approach sales are as the slips hold them.

// The monthly team report's loads of a month (its score, target, visit-reason and
// customer-type counts into copies of the master lists, and its totals of introducers, goods,
// goods by staff member, approaches by staff member and technique categories) as tagged rows:
// "S|slips|technique|goods|total|spend", "T|stored target", "N|reason|slips" (new customers),
// "N?|slips of reasons outside the list", "C|type|slips", "R|reason|slips" and "R?|..." (the
// other customers), "I|staff|slips|total", "G|item|quantity|sales", "GS|staff|quantity|sales",
// "A|staff|technique approaches|amount|goods approaches|amount", "K|category|slips|sales".
QStringList AnalysesBenchTeamRows(int firstShop, int lastShop, TDateTime monthStart) {
  TDModuleGVX* dm = GetDModuleGVX();
  const int y = YearOf(monthStart), m = MonthOf(monthStart);
  const TDateTime end = EndOfTheDay(EndOfTheMonth(monthStart));
  QStringList rows;
  TQaScore score;
  dm->LoadMonthlyScore(y, m, firstShop, lastShop, &score);
  const auto value = [&](const char* name) {
    return static_cast<double>(score.Items()->GetValue(QString::fromUtf8(name), false, 0));
  };
  rows << QStringLiteral("S|%1|%2|%3|%4|%5")
              .arg(value("総客数"), 0, 'f', 0)
              .arg(value("技術売上"), 0, 'f', 0)
              .arg(value("店販売上"), 0, 'f', 0)
              .arg(value("総売上"), 0, 'f', 0)
              .arg(value("客単価"), 0, 'f', 2);
  TGVXTarget target;
  rows << QStringLiteral("T|%1").arg(dm->LoadTarget(y, m, firstShop, &target) ? 1 : 0);
  TNumberedList newReasons, types, returnReasons;
  newReasons.AssignItems(ReasonList);
  types.AssignItems(CustomerTypeList);
  returnReasons.AssignItems(ReasonList);
  int unknownNew = 0, unknownReturn = 0;
  dm->LoadNewCustomerReasonCounts(firstShop, lastShop, monthStart, end, &newReasons, unknownNew);
  dm->LoadCustomerTypeCounts(firstShop, lastShop, monthStart, end, &types);
  dm->LoadReasonCounts(firstShop, lastShop, monthStart, end, gcmOtherCustomers, &returnReasons, unknownReturn);
  const auto tags = [&](const char* tag, const TNumberedList& list) {
    for (const TNumberedObject* r : list)
      if (r->Tag > 0) rows << QStringLiteral("%1|%2|%3").arg(QLatin1String(tag)).arg(r->ID()).arg(r->Tag);
  };
  tags("N", newReasons);
  tags("C", types);
  tags("R", returnReasons);
  rows << QStringLiteral("N?|%1").arg(unknownNew) << QStringLiteral("R?|%1").arg(unknownReturn);
  TGVXTotalList introducers(true), items(true), itemStaff(true), approaches(true), categories(true);
  dm->LoadIntroducerTotals(firstShop, lastShop, monthStart, end, &introducers);
  dm->LoadItemTotals(firstShop, lastShop, monthStart, end, &items);
  dm->LoadItemStaffTotals(firstShop, lastShop, monthStart, end, &itemStaff);
  dm->LoadApproachStaffTotals(firstShop, lastShop, monthStart, end, &approaches);
  dm->LoadTechCategoryTotals(firstShop, lastShop, monthStart, end, &categories);
  const auto money = [](const Currency& c) { return QString::number(c.ToDouble(), 'f', 0); };
  for (const TGVXTotal* t : introducers)
    rows << QStringLiteral("I|%1|%2|%3").arg(t->ID()).arg(t->CustomerCount).arg(money(t->TotalSales));
  for (const TGVXTotal* t : items)
    rows << QStringLiteral("G|%1|%2|%3").arg(t->ID()).arg(t->CustomerCount).arg(money(t->TotalSales));
  for (const TGVXTotal* t : itemStaff)
    rows << QStringLiteral("GS|%1|%2|%3").arg(t->ID()).arg(t->CustomerCount).arg(money(t->TotalSales));
  for (const TGVXTotal* t : approaches)
    rows << QStringLiteral("A|%1|%2|%3|%4|%5")
                .arg(t->ID())
                .arg(t->TechApCount)
                .arg(money(t->TechApSales))
                .arg(t->ItemApCount)
                .arg(money(t->ItemApSales));
  for (const TGVXTotal* t : categories)
    rows << QStringLiteral("K|%1|%2|%3").arg(t->ID()).arg(t->CustomerCount).arg(money(t->TechSales));
  std::sort(rows.begin(), rows.end());
  return rows;
}

QString AnalysesBenchIDs(const TNumberedList* list) {
  QStringList ids;
  if (list)
    for (const TNumberedObject* r : *list) ids << QString::number(r->ID());
  return ids.isEmpty() ? QStringLiteral("-1") : ids.join(u',');
}

// The same by hand, one statement of tagged rows (a key below 1 gives no total row).
QString AnalysesBenchTeamSql(int firstShop, int lastShop, TDateTime monthStart) {
  const QString w = QStringLiteral("ShopID BETWEEN %1 AND %2 AND \"Date\" BETWEEN %3 AND %4")
                        .arg(firstShop)
                        .arg(lastShop)
                        .arg(AnalysesBenchDate(monthStart), AnalysesBenchDate(EndOfTheDay(EndOfTheMonth(monthStart))));
  const QString reasons = AnalysesBenchIDs(ReasonList), types = AnalysesBenchIDs(CustomerTypeList);
  QStringList parts;
  const QString tech = BenchNetPart(QStringLiteral("TechSalesWithoutTax")), item = BenchNetPart(QStringLiteral("ItemSalesWithoutTax")),
                total = BenchNetTotal(), line = BenchNetLine();
  parts << QStringLiteral("SELECT 'S|' || COUNT(*) || '|' || ROUND(TOTAL(%1)) || '|' || ROUND(TOTAL(%2)) || '|' || "
                          "ROUND(TOTAL(%3)) || '|' || printf('%.2f', CASE WHEN COUNT(*)>0 THEN TOTAL(%1)/COUNT(*) ELSE 0 END) "
                          "AS t FROM Slip_R WHERE ")
                   .arg(tech, item, total) +
               w
        << QStringLiteral("SELECT 'T|' || COUNT(*) FROM GVX_GroupSystemTarget WHERE Year=%1 AND Month=%2 AND ShopID=%3")
               .arg(YearOf(monthStart))
               .arg(MonthOf(monthStart))
               .arg(firstShop);
  for (const auto& [tag, customers] : {std::pair{"N", "CustomerTypeID=1"}, std::pair{"R", "IFNULL(CustomerTypeID,0)<>1"}}) {
    parts << QStringLiteral("SELECT '%1|' || ReasonID || '|' || COUNT(*) FROM Slip_R WHERE %2 AND %3 AND ReasonID IN (%4) "
                            "GROUP BY ReasonID")
                 .arg(QLatin1String(tag), w, QLatin1String(customers), reasons)
          << QStringLiteral("SELECT '%1?|' || COUNT(*) FROM Slip_R WHERE %2 AND %3 AND (ReasonID IS NULL OR ReasonID NOT IN (%4))")
                 .arg(QLatin1String(tag), w, QLatin1String(customers), reasons);
  }
  parts << QStringLiteral("SELECT 'C|' || CustomerTypeID || '|' || COUNT(*) FROM Slip_R WHERE %1 AND CustomerTypeID IN (%2) "
                          "GROUP BY CustomerTypeID")
               .arg(w, types)
        << QStringLiteral("SELECT 'I|' || IntroducedStaffID || '|' || COUNT(*) || '|' || ROUND(SUM(%2)) "
                          "FROM Slip_R WHERE %1 AND IntroducedStaffID>=1 GROUP BY IntroducedStaffID")
               .arg(w, total)
        << QStringLiteral("SELECT 'G|' || ItemID || '|' || SUM(\"Count\") || '|' || ROUND(SUM(%2)) FROM Slip_I "
                          "WHERE %1 AND ItemID>=1 GROUP BY ItemID")
               .arg(w, line)
        << QStringLiteral("SELECT 'GS|' || StaffID || '|' || SUM(\"Count\") || '|' || ROUND(SUM(%2)) FROM Slip_I "
                          "WHERE %1 AND StaffID>=1 GROUP BY StaffID")
               .arg(w, line)
        << QStringLiteral("SELECT 'A|' || StaffID || '|' || TOTAL(CASE WHEN IFNULL(ItemType,0)=0 THEN ApCount END) || '|' || "
                          "ROUND(TOTAL(CASE WHEN IFNULL(ItemType,0)=0 THEN ApSales END)) || '|' || "
                          "TOTAL(CASE WHEN IFNULL(ItemType,0)<>0 THEN ApCount END) || '|' || "
                          "ROUND(TOTAL(CASE WHEN IFNULL(ItemType,0)<>0 THEN ApSales END)) FROM Slip_Ap "
                          "WHERE %1 AND StaffID>=1 GROUP BY StaffID")
               .arg(w)
        << QStringLiteral("SELECT 'K|' || CategoryID || '|' || COUNT(DISTINCT ShopID*10000000000+SlipID) || '|' || "
                          "ROUND(SUM(%2)) FROM Slip_T WHERE %1 AND CategoryID>=1 GROUP BY CategoryID")
               .arg(w, line);
  return QStringLiteral("SELECT t FROM (") + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") ORDER BY t");
}

// A large-category column of the slip summary, and a column's value with its empty as 0.
QString AnalysesBenchLargeColumn(int id) { return QStringLiteral("IFNULL(%1,0)").arg(AnalysesBenchCategory(id)); }

// The team technique types of a month ([GVX] large categories): "id|slips|technique|goods|total"
// of the rows 1 to 4 (cut, colour, perm, perm and colour), with treatment row 5.
QStringList AnalysesBenchTechTypeRows(int firstShop, int lastShop, TDateTime monthStart, bool withTreatment) {
  TGVXTotalList list(true);
  GetDModuleGVX()->LoadTechTypeTotals(firstShop, lastShop, monthStart, EndOfTheDay(EndOfTheMonth(monthStart)), &list,
                                      withTreatment);
  QStringList rows;
  for (const TGVXTotal* t : list)
    rows << QStringLiteral("%1|%2|%3|%4|%5")
                .arg(t->ID())
                .arg(t->CustomerCount)
                .arg(t->TechSales.ToDouble(), 0, 'f', 0)
                .arg(t->ItemSales.ToDouble(), 0, 'f', 0)
                .arg(t->TotalSales.ToDouble(), 0, 'f', 0);
  return rows;
}

QString AnalysesBenchTechTypeSql(int firstShop, int lastShop, TDateTime monthStart, bool withTreatment) {
  const TGVXEnv& env = Environment->GVX;
  const QString cut = AnalysesBenchLargeColumn(env.LargeTechCategoryOfCut), color = AnalysesBenchLargeColumn(env.LargeTechCategoryOfColor),
                perm = AnalysesBenchLargeColumn(env.LargeTechCategoryOfPerm),
                treatment = AnalysesBenchLargeColumn(env.LargeTechCategoryOfTreatment);
  QStringList conditions{QStringLiteral("%1>0 AND %2<=0 AND %3<=0").arg(cut, color, perm),
                         QStringLiteral("%1>0 AND %2<=0").arg(color, perm), QStringLiteral("%1<=0 AND %2>0").arg(color, perm),
                         QStringLiteral("%1>0 AND %2>0").arg(color, perm)};
  if (withTreatment) conditions << QStringLiteral("%1>0").arg(treatment);
  // Each row's condition is evaluated per slip; one pass over the month's slips.
  QStringList kinds, sums;
  for (int k = 1; k <= conditions.size(); ++k) {
    kinds << QStringLiteral("(%1) AS c%2").arg(conditions[k - 1]).arg(k);
    sums << QStringLiteral("SELECT %1 || '|' || TOTAL(c%1) || '|' || ROUND(TOTAL(c%1*T)) || '|' || ROUND(TOTAL(c%1*I)) || '|' || "
                           "ROUND(TOTAL(c%1*A)) FROM s")
                .arg(k);
  }
  return QStringLiteral("WITH s AS (SELECT %1, %7 AS T, %8 AS I, %9 AS A "
                        "FROM Slip_R WHERE ShopID BETWEEN %2 AND %3 AND \"Date\" BETWEEN %4 AND %5) %6")
      .arg(kinds.join(QStringLiteral(", ")))
      .arg(firstShop)
      .arg(lastShop)
      .arg(AnalysesBenchDate(monthStart), AnalysesBenchDate(EndOfTheDay(EndOfTheMonth(monthStart))),
           sums.join(QStringLiteral(" UNION ALL ")))
      .arg(BenchNetPart(QStringLiteral("TechSalesWithoutTax")), BenchNetPart(QStringLiteral("ItemSalesWithoutTax")), BenchNetTotal());
}

// The national average page's own rates of a month as one row: per staff member technique
// sales and slips, spend, goods share and the colour, perm, perm and colour and treatment
// shares.
QStringList AnalysesBenchShopRateRows(int firstShop, int lastShop, TDateTime monthStart) {
  TQaScore score;
  GetDModuleGVX()->LoadShopRates(YearOf(monthStart), MonthOf(monthStart), firstShop, lastShop, &score);
  QStringList cells;
  for (const char* name : {"1人平均技術売上", "1人平均客数", "客単価", "店販売上率", "カラー率", "パーマ率", "パーマ＆カラー率", "トリートメント率"})
    cells << QString::number(static_cast<double>(score.Items()->GetValue(QString::fromUtf8(name), false, -1)), 'g', 17);
  return {cells.join(u'|')};
}

QString AnalysesBenchShopRateSql(int firstShop, int lastShop, TDateTime monthStart) {
  const TGVXEnv& env = Environment->GVX;
  const QString color = AnalysesBenchLargeColumn(env.LargeTechCategoryOfColor), perm = AnalysesBenchLargeColumn(env.LargeTechCategoryOfPerm),
                treatment = AnalysesBenchLargeColumn(env.LargeTechCategoryOfTreatment);
  const QString w = QStringLiteral("ShopID BETWEEN %1 AND %2 AND \"Date\" BETWEEN %3 AND %4")
                        .arg(firstShop)
                        .arg(lastShop)
                        .arg(AnalysesBenchDate(monthStart), AnalysesBenchDate(EndOfTheDay(EndOfTheMonth(monthStart))));
  return QStringLiteral(
             "WITH v AS (SELECT AVG(Count_Staff) AS n FROM D_Visit WHERE %1 AND VisitTypeID=1), "
             "r AS (SELECT COUNT(*) AS c, TOTAL(%5) AS t, TOTAL(%6) AS i, "
             "TOTAL(%7) AS a, TOTAL(%2>0 AND %3<=0) AS k2, TOTAL(%2<=0 AND %3>0) AS k3, "
             "TOTAL(%2>0 AND %3>0) AS k4, TOTAL(%4>0) AS k5 FROM Slip_R WHERE %1) "
             "SELECT CASE WHEN n>0 THEN t/n ELSE 0 END, CASE WHEN n>0 THEN c/n ELSE 0 END, "
             "CASE WHEN c>0 THEN t/c ELSE 0 END, CASE WHEN a>0 THEN i*100/a ELSE 0 END, "
             "CASE WHEN c>0 THEN k2/c*100 ELSE 0 END, CASE WHEN c>0 THEN k3/c*100 ELSE 0 END, "
             "CASE WHEN c>0 THEN k4/c*100 ELSE 0 END, CASE WHEN c>0 THEN k5/c*100 ELSE 0 END FROM v, r")
      .arg(w, color, perm, treatment, BenchNetPart(QStringLiteral("TechSalesWithoutTax")), BenchNetPart(QStringLiteral("ItemSalesWithoutTax")),
           BenchNetTotal());
}

// The daily upload files of a shop and month, read back: "kind|yyyymmdd|line" per line of
// every file, the slip and customer files by day, then the slip-item files by day. A file
// whose last line lacks its CR LF gives a row "kind|yyyymmdd|(no CR LF)".
QStringList AnalysesBenchUploadRows(const QStringList& files) {
  std::vector<std::tuple<int, QString, QStringList>> read;
  for (const QString& file : files) {
    const QStringList name = QFileInfo(file).completeBaseName().split(u'_');
    const QString kind = name.value(0), day = name.value(2);
    QFile f(file);
    QStringList lines;
    if (f.open(QIODevice::ReadOnly)) {
      const QString text = QString::fromUtf8(f.readAll());
      lines = text.split(QStringLiteral("\r\n"));
      if (lines.last().isEmpty())
        lines.removeLast();
      else
        lines.last() = QStringLiteral("(no CR LF)");
    }
    for (QString& line : lines) line = kind + u'|' + day + u'|' + line;
    read.emplace_back(kind == QStringLiteral("slipitem") ? 1 : 0, day, lines);
  }
  std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) {
    return std::pair(std::get<0>(a), std::get<1>(a)) < std::pair(std::get<0>(b), std::get<1>(b));
  });
  QStringList rows;
  for (const auto& r : read) rows << std::get<2>(r);
  return rows;
}

// The same lines by hand. Texts are quoted with their backslashes doubled and their double
// quotes escaped; keys join vendor, company and IDs; amounts are whole yen, the one without
// (type 2) or with (type 1) tax computed to four decimals first. The customer is joined by
// shop and number (the shell lacks the collation of the key column).
QString AnalysesBenchUploadSql(int shopID, TDateTime start, TDateTime end) {
  const QString company = QStringLiteral("%1_%2").arg(Environment->GVXRanking.VendorID).arg(Environment->CompanyID);
  const auto line = [](const QStringList& cells) { return cells.join(QStringLiteral(" || ',' || ")); };
  const auto n = [](const QString& x) { return QStringLiteral("CAST(IFNULL(%1,0) AS INTEGER)").arg(x); };
  const auto key = [&](const QStringList& ids) {
    QStringList parts;
    for (const QString& id : ids) parts << QStringLiteral("CAST(IFNULL(%1,0) AS INTEGER)").arg(id);
    return QStringLiteral("'\"%1_' || %2 || '\"'").arg(company, parts.join(QStringLiteral(" || '_' || ")));
  };
  const auto text = [](const QString& x) {
    return QStringLiteral("'\"' || replace(replace(IFNULL(%1,''),'\\','\\\\'),'\"','\\\"') || '\"'").arg(x);
  };
  const auto day = [](const QString& x) { return QStringLiteral("strftime('%Y-%m-%d',%1+2415018.5)").arg(x); };
  const auto stamp = [](const QString& x) { return QStringLiteral("'\"' || strftime('%Y-%m-%d %H:%M:%S',IFNULL(%1,0)+2415018.5) || '\"'").arg(x); };
  const auto month = [&](const QString& x) {
    return QStringList{QStringLiteral("'\"' || %1 || '\"'").arg(day(x)), QStringLiteral("strftime('%Y',%1+2415018.5)").arg(x),
                       QStringLiteral("CAST(strftime('%m',%1+2415018.5) AS INTEGER)").arg(x),
                       QStringLiteral("strftime('%Y%m',%1+2415018.5)").arg(x), QStringLiteral("0")};
  };
  const auto money = [](const QString& x) { return QStringLiteral("CAST(ROUND(IFNULL(%1,0)) AS INTEGER)").arg(x); };
  const auto sales = [&](const QString& x) {
    return QStringList{
        QStringLiteral("CASE WHEN IFNULL(TaxType,0) IN (0,1) THEN %1 ELSE CAST(ROUND(ROUND(IFNULL(%2,0)/(1+IFNULL(TaxRate,0)),4)) AS INTEGER) END")
            .arg(money(x), x),
        QStringLiteral("CASE WHEN IFNULL(TaxType,0)=1 THEN CAST(ROUND(ROUND(IFNULL(%2,0)*(1+IFNULL(TaxRate,0)),4)) AS INTEGER) ELSE %1 END")
            .arg(money(x), x)};
  };
  const TGVXRankingEnv& env = Environment->GVXRanking;
  const int categories[] = {env.LargeCategoryID_Cut,      env.LargeCategoryID_Color,  env.LargeCategoryID_Perm,
                            env.LargeCategoryID_Treatment, env.LargeCategoryID_Straight, env.LargeCategoryID_Facial,
                            env.LargeCategoryID_Relaxation};
  const QString zeros = QStringLiteral("'0,0,0,0,0,0,0,0'");
  const QString vendor = QString::number(env.VendorID), companyID = QString::number(Environment->CompanyID);
  const QString introduced = QStringLiteral("(IFNULL(IntroducedType,0)>0 AND IFNULL(IntroducedStaffID,0)>0)");
  QStringList slip{vendor, companyID, n("ShopID"), n("SlipID"), QStringLiteral("'\"%1\"'").arg(company), key({"ShopID"}),
                   key({"ShopID", "SlipID"})};
  slip << month(QStringLiteral("\"Date\"")) << n("CustomerShopID") << n("CustomerID") << key({"CustomerShopID", "CustomerID"})
       << n("Sexuality") << n("TechType");
  for (const char* column : {"TechSalesWithoutTax", "ItemSalesWithoutTax", "TotalSalesWithoutTax"}) slip << sales(QLatin1String(column));
  slip << money(QStringLiteral("Tax")) << n("TaxType") << QStringLiteral("printf('%.2f',IFNULL(TaxRate,0))") << key({"StaffID"})
       << QStringLiteral("CASE WHEN %1 THEN %2 ELSE '\"\"' END").arg(introduced, key({"IntroducedStaffID"}))
       << QStringLiteral("(IFNULL(IsClaim,0)=0)") << QStringLiteral("(IFNULL(IsClaim,0)<>0)") << QStringLiteral("(IFNULL(TechCount,0)>0)")
       << QStringLiteral("(IFNULL(ItemCount,0)>0)") << QStringLiteral("(IFNULL(NamedStaffID,0)>0)") << introduced
       << QStringLiteral("0") << QStringLiteral("0");
  for (const int type : {1, 2, 3, 0})
    slip << QStringLiteral("(CASE WHEN IFNULL(IsShopCustomer,0)<>0 THEN 0 ELSE IFNULL(CustomerTypeID,0) END=%1)").arg(type);
  for (const int id : categories) slip << QStringLiteral("(%1>0)").arg(AnalysesBenchLargeColumn(id));
  slip << zeros << stamp(QStringLiteral("LastUpdate"));
  const QString birthday = QStringLiteral("(IFNULL(Birthday,0)>16)");
  QStringList customer{vendor, companyID, n("CustomerShopID"), n("CustomerID"), key({"CustomerShopID", "CustomerID"}),
                       QStringLiteral("'\"%1\"'").arg(company), key({"CustomerShopID"}), QStringLiteral("0"),
                       text(QStringLiteral("IFNULL(FN,'') || ' ' || IFNULL(GN,'')")),
                       text(QStringLiteral("IFNULL(KFN,'') || ' ' || IFNULL(KGN,'')")), n("Sexuality")};
  for (const char* part : {"%Y", "%m", "%d"})
    customer << QStringLiteral("CASE WHEN %1 THEN CAST(strftime('%2',Birthday+2415018.5) AS INTEGER) ELSE 0 END").arg(birthday, QLatin1String(part));
  customer << text(QStringLiteral("Memo")) << n("CustomerTypeID") << QStringLiteral("'\"' || %1 || '\"'").arg(day(QStringLiteral("\"Date\"")))
           << key({"StaffID"}) << key({"ShopID"}) << stamp(QStringLiteral("LastUpdate"));
  const QString lineNo = QStringLiteral("(ItemType*100+CAST(IFNULL(LineNo,0) AS INTEGER))");
  QStringList item{vendor, companyID, n("ShopID"), n("SlipID"), lineNo, QStringLiteral("'\"%1\"'").arg(company), key({"ShopID"}),
                   key({"ShopID", "SlipID"}), key({"ShopID", "SlipID", lineNo})};
  item << month(QStringLiteral("LineDate")) << QStringLiteral("ItemType") << n("MenuID") << text(QStringLiteral("MenuCaption"))
       << n("CategoryID") << n("LargeCategoryID") << key({"CustomerShopID", "CustomerID"}) << money(QStringLiteral("Price"))
       << money(QStringLiteral("ItemCount")) << money(QStringLiteral("TotalPrice")) << money(QStringLiteral("Off"))
       << sales(QStringLiteral("SalesWithoutTax")) << money(QStringLiteral("Tax")) << n("TaxType")
       << QStringLiteral("printf('%.2f',IFNULL(TaxRate,0))") << key({"MenuStaffID"}) << QStringLiteral("'\"\"'")
       << QStringLiteral("'\"\"'") << QStringLiteral("(IFNULL(IsClaim,0)=0)") << QStringLiteral("(IFNULL(IsClaim,0)<>0)")
       << QStringLiteral("(ItemType=0)") << QStringLiteral("(ItemType=1)") << QStringLiteral("0");
  for (const int id : categories) item << QStringLiteral("(ItemType=0 AND %1=%2)").arg(n("LargeCategoryID")).arg(id);
  item << zeros << stamp(QStringLiteral("LastUpdate"));
  const bool distributed = Environment->StaffDistribution.Enabled;
  const auto lines = [&](int type) {
    const QString l = type == 0 ? QStringLiteral("T") : QStringLiteral("I");
    const QString menu = type == 0 ? QStringLiteral("TechID") : QStringLiteral("ItemID");
    return QStringLiteral("SELECT %1.ShopID AS ShopID, %1.SlipID AS SlipID, %2 AS ItemType, %1.\"No\" AS LineNo, %1.\"Date\" AS LineDate, "
                          "%1.%3 AS MenuID, M.Caption COLLATE BINARY AS MenuCaption, %1.CategoryID AS CategoryID, %1.LargeCategoryID AS LargeCategoryID, "
                          "%1.Price AS Price, %4 AS ItemCount, %5 AS TotalPrice, %1.Off AS Off, %1.SalesWithoutTax AS SalesWithoutTax, "
                          "%1.Tax AS Tax, R.TaxType AS TaxType, R.TaxRate AS TaxRate, R.IsClaim AS IsClaim, R.CustomerShopID AS CustomerShopID, "
                          "R.CustomerID AS CustomerID, R.LastUpdate AS LastUpdate, R.\"Date\" AS SlipDate, %6 AS MenuStaffID "
                          "FROM %7 %1 JOIN %8 M ON M.%3=%1.%3 JOIN Slip_R R ON R.ShopID=%1.ShopID AND R.SlipID=%1.SlipID %9"
                          "WHERE %1.ShopID=%10 AND %1.\"Date\" BETWEEN %11 AND %12")
        .arg(l)
        .arg(type)
        .arg(menu, type == 0 ? QStringLiteral("1") : QStringLiteral("I.\"Count\""), type == 0 ? QStringLiteral("T.Price") : QStringLiteral("I.TotalPrice"),
             distributed ? QStringLiteral("S.StaffID") : l + QStringLiteral(".StaffID"), type == 0 ? QStringLiteral("Slip_T") : QStringLiteral("Slip_I"),
             type == 0 ? QStringLiteral("Menu_T") : QStringLiteral("Menu_I"),
             distributed ? QStringLiteral("JOIN Slip_Ms S ON S.ShopID=%1.ShopID AND S.SlipID=%1.SlipID AND S.\"No\"=%1.\"No\" AND "
                                          "S.ItemType=%2 AND S.StaffNo=0 ")
                               .arg(l)
                               .arg(type)
                         : QString())
        .arg(shopID)
        .arg(AnalysesBenchDate(start), AnalysesBenchDate(end));
  };
  // The summary's columns by name: a work table of the shell's own would need the collation
  // of its text columns.
  QStringList summary;
  for (const char* column : {"ShopID", "SlipID", "Date", "CustomerShopID", "CustomerID", "Sexuality", "TechType",
                             "TechSalesWithoutTax", "ItemSalesWithoutTax", "TotalSalesWithoutTax", "Tax", "TaxType", "TaxRate",
                             "StaffID", "IntroducedType", "IntroducedStaffID", "IsClaim", "TechCount", "ItemCount", "NamedStaffID",
                             "IsShopCustomer", "CustomerTypeID", "LastUpdate"})
    summary << QStringLiteral("R.\"%1\"").arg(QLatin1String(column));
  for (int c = 0; c <= 12; ++c) summary << QStringLiteral("R.") + AnalysesBenchCategory(c);
  return QStringLiteral(
             "WITH r AS (SELECT %9, C.FamilyName COLLATE BINARY AS FN, C.FirstName COLLATE BINARY AS GN, "
             "C.KanaFamilyName COLLATE BINARY AS KFN, C.KanaFirstName COLLATE BINARY AS KGN, C.Birthday AS Birthday, "
             "C.Memo COLLATE BINARY AS Memo FROM Slip_R R LEFT JOIN Customer C ON C.ShopID=R.CustomerShopID AND "
             "C.CustomerID=R.CustomerID WHERE R.ShopID=%1 AND R.\"Date\" BETWEEN %2 AND %3), "
             "l AS (%4 UNION ALL %5) "
             "SELECT t FROM (SELECT 0 AS k, strftime('%Y%m%d',\"Date\"+2415018.5) AS d, 0 AS f, \"Date\" AS o1, SlipID AS o2, 0 AS o3, 0 AS o4, "
             "'slip|' || strftime('%Y%m%d',\"Date\"+2415018.5) || '|' || %6 AS t FROM r "
             "UNION ALL SELECT 0, strftime('%Y%m%d',\"Date\"+2415018.5), 1, \"Date\", SlipID, 0, 0, "
             "'customer|' || strftime('%Y%m%d',\"Date\"+2415018.5) || '|' || CASE WHEN IFNULL(IsShopCustomer,0)<>0 THEN '' ELSE %7 END FROM r "
             "UNION ALL SELECT 1, strftime('%Y%m%d',LineDate+2415018.5), 0, SlipDate, SlipID, ItemType, LineNo, "
             "'slipitem|' || strftime('%Y%m%d',LineDate+2415018.5) || '|' || %8 FROM l) ORDER BY k, d, f, o1, o2, o3, o4")
      .arg(shopID)
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end), lines(0), lines(1), line(slip), line(customer), line(item),
           summary.join(QStringLiteral(", ")));
}
}  // namespace

// The Vivelo pay score table's figures per staff member of its rows that have any, as
// "ID|technique|retail|shop a month|introduced a month" (yen without separators, empty where
// the page leaves the cell empty), by ID.
QStringList AnalysesBenchViveloRows(const TStringGrid* grid) {
  std::vector<std::pair<int, QString>> rows;
  const auto cell = [&](int col, int row) { return grid->Cells(col, row).remove(u','); };
  for (int row = 1; row < grid->RowCount(); ++row) {
    QStringList figures{cell(2, row), cell(3, row), cell(5, row), cell(6, row)};
    if (!grid->Objects(0, row) || figures.join(QString()).isEmpty()) continue;
    const int id = grid->Cells(0, row).toInt();
    rows.emplace_back(id, QString::number(id) + u'|' + figures.join(u'|'));
  }
  std::sort(rows.begin(), rows.end());
  QStringList out;
  for (const auto& r : rows) out << r.second;
  return out;
}

// The same in one statement over the days read: the shares of every shop (technique apart
// from the rest) and the introduced slips of every shop for the shop's active staff, the
// shop's own sales a month beside the staff members with shares, rounded to yen.
QString AnalysesBenchViveloSql(const QStringList& ids, int shop, TDateTime start, TDateTime end, int months) {
  return QStringLiteral(
             "WITH s AS (SELECT StaffID, SUM(CASE WHEN ItemType=0 THEN StaffSales END) AS Tech, "
             "SUM(CASE WHEN ItemType=0 THEN NULL ELSE StaffSales END) AS Retail FROM Slip_MS "
             "WHERE \"Date\" BETWEEN %1 AND %2 AND StaffID IN (%3) GROUP BY StaffID), "
             "i AS (SELECT IntroducedStaffID AS StaffID, COUNT(SlipID) AS N FROM Slip_R "
             "WHERE \"Date\" BETWEEN %1 AND %2 AND IntroducedStaffID IN (%3) GROUP BY IntroducedStaffID), "
             "t AS (SELECT IFNULL(SUM(TotalSalesWithoutTax), 0) AS Total FROM Slip_R WHERE ShopID=%4 AND \"Date\" BETWEEN %1 AND %2), "
             "k AS (SELECT StaffID FROM s UNION SELECT StaffID FROM i) "
             "SELECT k.StaffID, CAST(ROUND(s.Tech) AS INTEGER), CAST(ROUND(s.Retail) AS INTEGER), "
             "CASE WHEN s.StaffID IS NULL THEN NULL ELSE CAST(ROUND(t.Total/%5.0) AS INTEGER) END, "
             "CASE WHEN i.N IS NULL THEN NULL ELSE printf('%.1f', i.N/%5.0) END "
             "FROM k JOIN t LEFT JOIN s ON s.StaffID=k.StaffID LEFT JOIN i ON i.StaffID=k.StaffID ORDER BY k.StaffID")
      .arg(AnalysesBenchDate(start), AnalysesBenchDate(end), ids.isEmpty() ? QStringLiteral("-1") : ids.join(u','))
      .arg(shop)
      .arg(months);
}

// The Lumeri staff point table as one statement: per active staff member (ids, in ID order)
// the technique lines' list price, discount and sales with tax, with the retail lines' when
// asked, the points used on the member's slips times the rate, and the total with them, as the
// page shows them (",0").
QString AnalysesBenchLumeriSql(const QList<int>& ids, bool withItems, double pointRate, TDateTime start,
                               TDateTime end) {
  QStringList values;
  for (int id : ids) values << QStringLiteral("(%1)").arg(id);
  if (values.isEmpty()) values << QStringLiteral("(-1)");
  const QString item = withItems ? QStringLiteral("1") : QStringLiteral("0");
  return QStringLiteral(
             "WITH A(StaffID) AS (VALUES %1), "
             "T AS (SELECT StaffID, SUM(Price) AS P, SUM(Off) AS O, SUM(SalesWithTax) AS S FROM Slip_T "
             "WHERE \"Date\" BETWEEN %2 AND %3 GROUP BY StaffID), "
             "I AS (SELECT StaffID, SUM(TotalPrice) AS P, SUM(Off) AS O, SUM(SalesWithTax) AS S FROM Slip_I "
             "WHERE \"Date\" BETWEEN %2 AND %3 GROUP BY StaffID), "
             "Q AS (SELECT ShopID, NippouID, SUM(UsePoint) AS U FROM Cust_Pt GROUP BY ShopID, NippouID), "
             "R AS (SELECT R.StaffID, SUM(Q.U) AS U FROM Slip_R R LEFT JOIN Q ON Q.ShopID = R.ShopID "
             "AND Q.NippouID = R.SlipID WHERE R.\"Date\" BETWEEN %2 AND %3 GROUP BY R.StaffID), "
             "F AS (SELECT A.StaffID, IFNULL(T.P, 0) + %4 * IFNULL(I.P, 0) AS P, IFNULL(T.O, 0) + %4 * IFNULL(I.O, 0) AS O, "
             "IFNULL(T.S, 0) + %4 * IFNULL(I.S, 0) AS S, IFNULL(R.U, 0) * %5 AS D FROM A LEFT JOIN T USING (StaffID) "
             "LEFT JOIN I USING (StaffID) LEFT JOIN R USING (StaffID)) "
             "SELECT StaffID, printf('%,d', CAST(ROUND(P) AS INTEGER)), printf('%,d', CAST(ROUND(O) AS INTEGER)), "
             "printf('%,d', CAST(ROUND(S) AS INTEGER)), printf('%,d', CAST(ROUND(D) AS INTEGER)), "
             "printf('%,d', CAST(ROUND(S + D) AS INTEGER)) FROM F ORDER BY StaffID")
      .arg(values.join(u','), AnalysesBenchDate(start), AnalysesBenchDate(end), item)
      .arg(pointRate, 0, 'g', 17);
}

// This year against last: every figure of the month sheets the page shows, as rows
// "YM|新規客数|再来客数|固定客数|指名客数|紹介客数|客数|総客数|技術売上|店販売上|指名客売上|
// 新規客売上|紹介客売上|総売上|客単価" and per analysis item "|count|share" (empty where the
// sheet has none), the money in whole yen, 客単価 and the shares with four decimals.
QStringList AnalysesBenchCompareRows(const std::vector<const TVesmarScoreList*>& lists) {
  std::vector<std::pair<int, QString>> keyed;
  for (const TVesmarScoreList* list : lists)
    for (const TVesmarScore* s : *list) {
      const auto count = [s](const char* caption) { return QString::number(s->GetInteger(QString::fromUtf8(caption))); };
      const auto money = [s](const char* caption) {
        return QString::number(s->GetCurrency(QString::fromUtf8(caption)).ToDouble(), 'f', 0);
      };
      QStringList row{QString::number(s->ID())};
      for (const char* c : {"新規客数", "再来客数", "固定客数", "指名客数", "紹介客数", "客数", "総客数"}) row << count(c);
      for (const char* c : {"技術売上", "店販売上", "指名客売上", "新規客売上", "紹介客売上", "総売上"}) row << money(c);
      const TVesmarGeneralItem* average = s->Items()->FindByCaption(QStringLiteral("客単価"));
      row << QString::number(average ? average->GetAsFloat() : 0.0, 'f', 4);
      for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
        const TVesmarGeneralItem* n = s->Items()->FindByCaption(item->GetCaption());
        const TVesmarGeneralItem* share = s->Items()->FindByCaption(item->GetCaption() + QStringLiteral("比率"));
        row << (n ? QString::number(n->GetAsInteger()) : QString())
            << (share ? QString::number(share->GetAsFloat() * 100, 'f', 4) : QString());
      }
      keyed.emplace_back(s->ID(), row.join(u'|'));
    }
  std::sort(keyed.begin(), keyed.end());
  QStringList rows;
  for (const auto& k : keyed) rows << k.second;
  return rows;
}

// An analysis item's test over a visit's category counts: its categories each with a line
// (two with IsDouble), joined by OR with IsOr, else AND, and none of its excluded ones. The
// shop figures know the categories 1 to 12 of the slip, a staff member's those of 0 to 30.
QString AnalysesBenchCompareItemTest(const TLargeCategoryAnalyzeItem* item, const std::function<QString(int)>& column,
                                     int first, int last) {
  QStringList in, out;
  for (const TVesmarLargeCategory* c : *item->Categories())
    if (c->ID() >= first && c->ID() <= last) in << QStringLiteral("IFNULL(%1,0)>=%2").arg(column(c->ID())).arg(item->IsDouble ? 2 : 1);
  if (in.isEmpty()) return {};
  for (const TVesmarLargeCategory* c : *item->OmitCategories())
    if (c->ID() >= first && c->ID() <= last) out << QStringLiteral("IFNULL(%1,0)=0").arg(column(c->ID()));
  const QString joiner = item->IsOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
  return u'(' + in.join(joiner) + u')' + (out.isEmpty() ? QString() : QStringLiteral(" AND (") + out.join(joiner) + u')');
}

// The cells of one month row from its sums (NewC, RetC, FixC, NamedC, IntroC, TechC, Cnt,
// TS, ItemS, NamedS, NewS, IntroS, TotalS and I0, I1 ... the item counts).
QString AnalysesBenchCompareCells(int items) {
  const QString yen = QStringLiteral("CAST(ROUND(IFNULL(%1,0)) AS INTEGER)");
  QStringList cells{QStringLiteral("YM")};
  for (const char* c : {"NewC", "RetC", "FixC", "NamedC", "IntroC", "TechC", "Cnt"})
    cells << QStringLiteral("IFNULL(%1,0)").arg(QLatin1String(c));
  for (const char* c : {"TS", "ItemS", "NamedS", "NewS", "IntroS", "TotalS"}) cells << yen.arg(QLatin1String(c));
  cells << QStringLiteral("printf('%.4f', CASE WHEN IFNULL(TechC,0)<>0 THEN ROUND(TS*1.0/TechC, 4) ELSE 0 END)");
  for (int i = 0; i < items; ++i)
    cells << QStringLiteral("CASE WHEN I%1>0 THEN I%1 ELSE '' END").arg(i)
          << QStringLiteral("CASE WHEN I%1>0 AND TechC>0 THEN printf('%.4f', I%1*100.0/TechC) ELSE '' END").arg(i);
  return cells.join(QStringLiteral("||'|'||"));
}

// The two ranges of a load: this year's months and the same months a year before (they meet
// or overlap from twelve months on). Dates(column): the column within either; Select(): the
// rows of g (by YM) of this year's months, then of last year's, in month order.
struct TAnalysesBenchYears {
  TDateTime ThisStart = 0, ThisEnd = 0, LastStart = 0, LastEnd = 0;
  static int YearMonth(TDateTime d) { return YearOf(d) * 100 + MonthOf(d); }
  QString Dates(const QString& column) const {
    return QStringLiteral("%1 BETWEEN %2 AND %3 OR %1 BETWEEN %4 AND %5")
        .arg(column, AnalysesBenchDate(LastStart), AnalysesBenchDate(LastEnd), AnalysesBenchDate(ThisStart),
             AnalysesBenchDate(ThisEnd));
  }
  QString Select(int items) const {
    const QString cells = AnalysesBenchCompareCells(items);
    return QStringLiteral("SELECT t FROM (SELECT YM AS k, %1 AS t FROM g WHERE YM BETWEEN %2 AND %3 UNION ALL "
                          "SELECT YM, %1 FROM g WHERE YM BETWEEN %4 AND %5) ORDER BY k, t")
        .arg(cells)
        .arg(YearMonth(ThisStart))
        .arg(YearMonth(ThisEnd))
        .arg(YearMonth(LastStart))
        .arg(YearMonth(LastEnd));
  }
};

// Every shop's months of the span in one pass over the slips of its dates: the counts leave
// claims out (the introductions keep them), the sales keep them; the items count the slips
// that are no claim.
QString AnalysesBenchCompareShopSql(const TAnalysesBenchYears& years) {
  const QString ym = QStringLiteral(
      "CAST(strftime('%Y', \"Date\"+2415018.5) AS INTEGER)*100+CAST(strftime('%m', \"Date\"+2415018.5) AS INTEGER)");
  QStringList items;
  for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
    const QString test = AnalysesBenchCompareItemTest(
        item, AnalysesBenchCategory, 1, 12);
    items << (test.isEmpty() ? QStringLiteral("0") : QStringLiteral("SUM(NC AND %1)").arg(test));
  }
  QStringList named, categories;
  for (int i = 0; i < items.size(); ++i) named << QStringLiteral("%1 AS I%2").arg(items[i]).arg(i);
  for (int id = 1; id <= 12; ++id) categories << AnalysesBenchCategory(id);
  return QStringLiteral(
             "WITH g AS (SELECT %1 AS YM, SUM(NC AND CustomerTypeID=1) AS NewC, SUM(NC AND CustomerTypeID=2) AS RetC, "
             "SUM(NC AND CustomerTypeID=3) AS FixC, SUM(NC AND NamedStaffID IS NOT NULL) AS NamedC, "
             "SUM(IntroducedType IN (1,2)) AS IntroC, SUM(NC AND IFNULL(TechCount,0)<>0) AS TechC, SUM(NC) AS Cnt, "
             "SUM(TechSalesWithoutTax) AS TS, SUM(ItemSalesWithoutTax) AS ItemS, "
             "SUM(CASE WHEN NamedStaffID IS NOT NULL THEN TechSalesWithoutTax END) AS NamedS, "
             "SUM(CASE WHEN CustomerTypeID=1 THEN TechSalesWithoutTax END) AS NewS, "
             "SUM(CASE WHEN IntroducedType IN (1,2) THEN TechSalesWithoutTax END) AS IntroS, "
             "SUM(TotalSalesWithoutTax) AS TotalS%2 FROM (SELECT \"Date\", CustomerTypeID, NamedStaffID, IntroducedType, TechCount, TechSalesWithoutTax, "
             "ItemSalesWithoutTax, TotalSalesWithoutTax, %5, IFNULL(IsClaim,0)=0 AS NC FROM Slip_R "
             "WHERE %3) GROUP BY YM) %4")
      .arg(ym, named.isEmpty() ? QString() : u',' + named.join(u','), years.Dates(QStringLiteral("\"Date\"")),
           years.Select(items.size()), categories.join(u','));
}

// One staff member's months of the span: his visit types through the staff index for the
// counts and sales, their technique lines (categories 0 to 36, no claim) for 客数 and the
// items, and the technique visit types of the slips he introduced for 紹介客数 and its sales
// (the page's shops 0 to 9999 hold every shop: no shop bound).
QString AnalysesBenchCompareStaffSql(int staffID, const TAnalysesBenchYears& years) {
  const QString ym = QStringLiteral(
      "CAST(strftime('%Y', %1+2415018.5) AS INTEGER)*100+CAST(strftime('%m', %1+2415018.5) AS INTEGER)");
  // Only the categories the items test are counted.
  QStringList counted{QStringLiteral("0 AS C")}, items;
  std::set<int> tested;
  for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList)
    for (const TVesmarLargeCategoryList* list : {item->Categories(), item->OmitCategories()})
      for (const TVesmarLargeCategory* c : *list) tested.insert(c->ID());
  for (const int id : tested)
    if (id >= 0 && id <= 30) counted << QStringLiteral("SUM(T.LargeCategoryID=%1) AS C%1").arg(id);
  for (const TLargeCategoryAnalyzeItem* item : *LargeCategoryAnalyzeItemList) {
    const QString test =
        AnalysesBenchCompareItemTest(item, [](int id) { return QStringLiteral("C%1").arg(id); }, 0, 30);
    items << QStringLiteral("%1 AS I%2").arg(test.isEmpty() ? QStringLiteral("0") : QStringLiteral("SUM(%1)").arg(test)).arg(items.size());
  }
  return QStringLiteral(
             "WITH v AS MATERIALIZED (SELECT ShopID, SlipID, VisitTypeID, \"Date\", CustomerTypeID, NamedStaffID, "
             "IFNULL(IsClaim,0)=0 AS NC, TechSalesWithoutTax AS TS, ItemSalesWithoutTax AS ItemS FROM Slip_V "
             "WHERE StaffID=%1 AND (%2)), "
             "vm AS (SELECT %3 AS YM, SUM(NC AND CustomerTypeID=1) AS NewC, SUM(NC AND CustomerTypeID=2) AS RetC, "
             "SUM(NC AND CustomerTypeID=3) AS FixC, SUM(NC AND NamedStaffID IS NOT NULL) AS NamedC, SUM(NC) AS Cnt, "
             "SUM(TS) AS TS, SUM(ItemS) AS ItemS, SUM(CASE WHEN NamedStaffID IS NOT NULL THEN TS END) AS NamedS, "
             "SUM(CASE WHEN CustomerTypeID=1 THEN TS END) AS NewS, SUM(TS+ItemS) AS TotalS FROM v GROUP BY YM), "
             "tv AS (SELECT MIN(T.\"Date\") AS D, %4 FROM v JOIN Slip_T T ON (T.ShopID=v.ShopID AND T.SlipID=v.SlipID AND "
             "T.VisitTypeID=v.VisitTypeID) WHERE v.NC AND (%8) AND T.LargeCategoryID BETWEEN 0 AND 36 "
             "GROUP BY v.ShopID, v.SlipID, v.VisitTypeID), "
             "tm AS (SELECT %5 AS YM, COUNT(*) AS TechC, %6 FROM tv GROUP BY YM), "
             "iv AS (SELECT MIN(T.\"Date\") AS D, SUM(T.SalesWithoutTax) AS S FROM Slip_R R JOIN Slip_V V ON "
             "(V.ShopID=R.ShopID AND V.SlipID=R.SlipID) JOIN Slip_T T ON (T.ShopID=V.ShopID AND T.SlipID=V.SlipID AND "
             "T.VisitTypeID=V.VisitTypeID) WHERE R.IntroducedStaffID=%1 AND (%9) "
             "AND IFNULL(V.IsClaim,0)=0 AND (%8) AND T.LargeCategoryID BETWEEN 0 AND 36 "
             "GROUP BY V.ShopID, V.SlipID, V.VisitTypeID), "
             "im AS (SELECT %5 AS YM, COUNT(*) AS IntroC, SUM(S) AS IntroS FROM iv GROUP BY YM), "
             "g AS (SELECT * FROM vm LEFT JOIN tm USING (YM) LEFT JOIN im USING (YM)) %7")
      .arg(staffID)
      .arg(years.Dates(QStringLiteral("\"Date\"")), ym.arg(QStringLiteral("\"Date\"")), counted.join(u','),
           ym.arg(QStringLiteral("D")), items.join(u','), years.Select(items.size()), years.Dates(QStringLiteral("T.\"Date\"")),
           years.Dates(QStringLiteral("R.\"Date\"")));
}

// The Lumeri page's rows without the name, in ID order.
QStringList AnalysesBenchLumeriRows(const TStringGrid* grid) {
  std::vector<std::pair<int, QString>> rows;
  for (int r = 1; r < grid->RowCount(); ++r) {
    if (grid->Cells(0, r).isEmpty()) continue;
    QStringList cells = grid->Rows(r);
    cells.removeAt(1);
    rows.emplace_back(grid->Cells(0, r).toInt(), cells.join(u'|'));
  }
  std::sort(rows.begin(), rows.end());
  QStringList out;
  for (const auto& row : rows) out << row.second;
  return out;
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchArgs args;
  args.Repeats = 20;
  if (!ParseBenchArgs(app.arguments(), args, "bench_analyses [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]")) return 2;
  QTemporaryDir temp;
  QString large = BenchLargeFolder(args, temp.path()), only = args.Only;
  // --case "A|B": the cases whose name holds one of the texts.
  const QStringList onlyTexts = only.split(u'|', Qt::SkipEmptyParts);
  const auto wanted = [onlyTexts](const QString& name) {
    return onlyTexts.isEmpty() || std::any_of(onlyTexts.begin(), onlyTexts.end(), [&](const QString& t) { return name.contains(t); });
  };
  const int rounds = args.Rounds, repeats = args.Repeats;
  if (!GenerateSalonFolderIfMissing(large, LargeFolderOptions(), "bench_analyses")) return 1;

  BenchOpenSalon(large);
  InstallAnalysisHooks();
  const QString file = BenchDatabaseFile();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);

  // The periods: the last whole month of the folder's slips, and the twelve months to its end.
  const TDateTime lastSlip = session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip")).toDouble();
  const TDateTime monthStart = StartOfTheMonth(IncMonth(lastSlip, -1));
  const TDateTime monthEnd = EndOfTheDay(EndOfTheMonth(monthStart));
  const TDateTime yearStart = IncMonth(monthStart, -11);
  const int oneShop = ShopList && !ShopList->IsEmpty() ? ShopList->GetItem(0)->ID() : 1;
  // Of the last whole months of every --months length.
  const auto monthsBack = [&](int months) { return IncMonth(monthStart, -(months - 1)); };
  const auto monthsName = [](const char* name, int months, const char* more) {
    return QStringLiteral("%1 %2ヶ月%3").arg(QString::fromUtf8(name)).arg(months).arg(QString::fromUtf8(more));
  };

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
    // The call builds the table and counts the item's slips per staff member; the figures
    // (the table summed by month, and the counts) are read after it, untimed.
    for (const int months : args.Months) {
      const TDateTime first = monthsBack(months);
      auto staffRows = std::make_shared<QStringList>();
      cases.push_back({monthsName("大分類伝票とスタッフ別件数", months, ""),
                       [=] {
                         GetDModuleTechAnalyze()->MakeSlipLargeCategoryTable(0, 9999, first, monthEnd);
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
                         GetDModuleAnalyze()->CountStaffByLargeCategory(&table, 0, first, monthEnd, 0);
                         staffRows->clear();
                         const QString pad(AnalysesBenchLargeCategoryWidth() - 3, u'|');
                         for (const TStaff* s : staff)
                           if (const TValueTableElement* cell = table.GetCell(counted, s); cell && cell->Value > 0)
                             *staffRows << QStringLiteral("S|%1|%2").arg(s->ID()).arg(cell->Value) + pad;
                         return QStringList();
                       },
                       AnalysesBenchLargeCategorySql(a, b, first, monthEnd), [=] {
                         QStringList rows;
                         for (const auto& r : session->SelectRows(
                                  AnalysesBenchLargeCategoryFigures(QStringLiteral("temp.\"~Slip_TechLargeCategory\"")) +
                                  QStringLiteral(" ORDER BY Y, M"))) {
                           QStringList fields;
                           for (const QVariant& v : r) fields << (v.isNull() ? QString() : v.toString());
                           rows << fields.join(u'|');
                         }
                         return rows + *staffRows;
                       }});
    }
  }

  // The Frellin staff return sheet's build of a month over every shop.
  cases.push_back({QStringLiteral("Frellin再来客数 1ヶ月 全店"),
                   [=] {
                     TDModuleAnalyzeForFrellin* dm = GetDModuleAnalyzeForFrellin();
                     dm->BuildStaffReturnCount(0, 9999, monthStart, monthEnd, 0);
                     return AnalysesBenchFrellinRows(dm->CDSStaff);
                   },
                   AnalysesBenchFrellinSql(0, 9999, monthStart, monthEnd)});
  // The Nelva approach ranking of a month (the point editor's rankings), over every shop.
  cases.push_back({QStringLiteral("Nelvaランキング 1ヶ月 全店"),
                   [=] {
                     GetDModuleNelva()->BuildMonthRanking(monthStart, EndOfTheMonth(monthStart));
                     return AnalysesBenchNelvaRows(*session);
                   },
                   AnalysesBenchNelvaSql(monthStart, EndOfTheMonth(monthStart))});
  // The Melrin staff totals and the Tamsel staff sales split of a month over every shop.
  for (const int months : args.Months) {
    const TDateTime first = monthsBack(months);
    cases.push_back({monthsName("Melrinスタッフ集計", months, " 全店"),
                     [=] {
                       TDModuleOriginal* dm = GetDModuleOriginal();
                       dm->BuildStaffTotals(0, 9999, first, monthEnd);
                       return AnalysesBenchMelrinRows(dm->CDSStaff_Melrin);
                     },
                     AnalysesBenchMelrinSql(0, 9999, first, monthEnd)});
  }
  cases.push_back({QStringLiteral("Tamsel成績集計 1ヶ月 全店"),
                   [=] {
                     TDModuleOriginal* dm = GetDModuleOriginal();
                     dm->BuildStaffSalesSplit(monthStart, monthEnd);
                     return AnalysesBenchTamselRows(dm->TableTool);
                   },
                   AnalysesBenchTamselSql(monthStart, monthEnd)});
  // The crew ranking table over every shop, and the staff MVP sheet's load (the table built and
  // the three grids filled from it), of every --months length.
  auto* crewPage = CreateChildPage<TAnalysesBenchSheet<TFormRankingCrew>>();
  struct TCrewWaitCount {
    int Calls = 0, Slow = 0, SlowWithWait = 0;
  };
  auto crewWaits = std::make_shared<TCrewWaitCount>();
  for (const int months : args.Months) {
    const TDateTime first = monthsBack(months);
    cases.push_back({monthsName("スタッフMVP集計", months, " 全店"),
                     [=] {
                       TDModuleOriginal* dm = GetDModuleOriginal();
                       dm->BuildCrewRanking(first, monthEnd);
                       return AnalysesBenchCrewRows(dm->TableRanking_Crew);
                     },
                     AnalysesBenchCrewSql(first, monthEnd)});
    cases.push_back({monthsName("スタッフMVP画面", months, " 全店"),
                     [=] {
                       crewPage->WaitSeen = false;
                       crewPage->SetTerm(first, monthEnd);
                       ++crewWaits->Calls;
                       if (crewPage->LastLoadSeconds() > 1.0) {
                         ++crewWaits->Slow;
                         if (crewPage->WaitSeen) ++crewWaits->SlowWithWait;
                       }
                       return AnalysesBenchCrewPageRows(crewPage);
                     },
                     AnalysesBenchCrewPageSql(first, monthEnd), {}, [=] {
                       const QString note = QStringLiteral("  wait window: in %1 of %2 loads past a second (%3 loads)")
                                                .arg(crewWaits->SlowWithWait)
                                                .arg(crewWaits->Slow)
                                                .arg(crewWaits->Calls);
                       *crewWaits = {};
                       return note;
                     }});
  }
  // This year against last year of every --months length: the work tables of both years with
  // the month sheets of both, every shop; and one staff member's (the busiest of the last
  // month), his tables built anew each call as a first choice of him on the page does.
  {
    GetDModuleAnalyze();  // the analysis items, as the page's creation loads them
    TDModuleCompareLastYear* dm = GetDModuleCompareLastYear();
    auto thisYear = std::make_shared<TVesmarScoreList>(true), lastYear = std::make_shared<TVesmarScoreList>(true);
    const int staffID = session
                            ->SelectValue(QStringLiteral("SELECT StaffID FROM Slip_V WHERE \"Date\" BETWEEN %1 AND %2 "
                                                         "GROUP BY StaffID ORDER BY COUNT(*) DESC LIMIT 1")
                                              .arg(AnalysesBenchDate(monthStart), AnalysesBenchDate(monthEnd)))
                            .toInt();
    for (const int months : args.Months) {
      const TDateTime first = monthsBack(months), lastFirst = IncYear(first, -1);
      const TDateTime lastEnd = EndOfTheDay(EndOfTheMonth(IncYear(monthEnd, -1)));
      const auto load = [=](int staff) {
        if (staff > 0) dm->StaffStartDate = 0;  // the staff tables built anew
        dm->MakeYearWorkTables(staff, first, monthEnd, 2);
        dm->LoadScores(0, 9999, first, monthEnd, staff, thisYear.get());
        dm->LoadScores(0, 9999, lastFirst, lastEnd, staff, lastYear.get());
        return AnalysesBenchCompareRows({thisYear.get(), lastYear.get()});
      };
      const TAnalysesBenchYears years{first, monthEnd, lastFirst, lastEnd};
      cases.push_back({monthsName("昨年対比", months, " 全店"), [=] { return load(-1); }, AnalysesBenchCompareShopSql(years)});
      cases.push_back({monthsName("昨年対比", months, " スタッフ1人"), [=] { return load(staffID); },
                       AnalysesBenchCompareStaffSql(staffID, years)});
    }
  }
  // The Kelvo sheet's previous visits of a month over every shop and the returning and regular
  // customers counted from them; the Pelmora sheet's work-sales tables of the month.
  cases.push_back({QStringLiteral("Kelvo再来・固定客数 1ヶ月 全店"),
                   [=] {
                     TDModuleAnalyzeForKelvo* dm = GetDModuleAnalyzeForKelvo();
                     ResetResultSet(dm->CDSStaff);
                     dm->BuildPreviousVisits(0, 9999, monthStart, monthEnd);
                     dm->CountPreviousVisitStaff();
                     return AnalysesBenchKelvoRows(dm->CDSStaff);
                   },
                   AnalysesBenchKelvoSql(0, 9999, monthStart, monthEnd)});
  cases.push_back({QStringLiteral("Pelmora作業売上 1ヶ月 全店"),
                   [=] {
                     GetDModuleAnalyzeForPelmora()->BuildWorkSales(0, 9999, monthStart, monthEnd);
                     return AnalysesBenchPelmoraRows(*session);
                   },
                   AnalysesBenchPelmoraSql(0, 9999, monthStart, monthEnd)});
  // The Solvane staff results and the Tarvik month (rebuilt in its stored table) of a month over
  // every shop, each with its return rates of the month four months before.
  cases.push_back({QStringLiteral("Solvane成績集計 1ヶ月 全店"),
                   [=] {
                     TDModuleAnalyzeForSolvane* dm = GetDModuleAnalyzeForSolvane();
                     dm->BuildStaffTotals(0, 9999, monthStart, monthEnd);
                     return AnalysesBenchSolvaneRows(dm->CDSStaff);
                   },
                   AnalysesBenchSolvaneSql(0, 9999, monthStart, monthEnd)});
  cases.push_back({QStringLiteral("Tarvikスタッフ成績 1ヶ月"),
                   [=] {
                     GetDModuleTarvik()->BuildMonth(YearOf(monthStart), MonthOf(monthStart));
                     return AnalysesBenchTarvikRows(*session, YearOf(monthStart), MonthOf(monthStart));
                   },
                   AnalysesBenchTarvikSql(YearOf(monthStart), MonthOf(monthStart))});

  // The Planning Tulu records and the Ostavia band counts of a month over every shop.
  cases.push_back({QStringLiteral("Tulu成績表 1ヶ月 全店"),
                   [=] {
                     GetDModuleAnalyze()->SetShop(nullptr);
                     // The sheet needs six analysis items (see AnalysesBenchTuluTopUpItems).
                     const int had = AnalysesBenchTuluTopUpItems();
                     const auto takeBack = [had] { AnalysesBenchTuluTakeBackItems(had); };
                     TDModuleAnalyzeForTulu* dm = GetDModuleAnalyzeForTulu();
                     try {
                       dm->BuildStaffTotal(0, 9999, monthStart, monthEnd);
                     } catch (...) {
                       takeBack();
                       throw;
                     }
                     takeBack();
                     return AnalysesBenchTuluRows(dm->CDSStaff);
                   },
                   AnalysesBenchTuluSql(0, 9999, monthStart, monthEnd)});
  cases.push_back({QStringLiteral("Ostavia来店回数 1ヶ月"),
                   [=] {
                     TDModuleAnalyzeForOstavia* dm = GetDModuleAnalyzeForOstavia();
                     dm->MakeWorkTables(monthStart, monthEnd);
                     return AnalysesBenchOstaviaRows(dm->LoadFigures(monthStart, monthEnd));
                   },
                   AnalysesBenchOstaviaSql(monthStart, monthEnd)});


  // The Vantro slip list of the shop's busiest day of the month.
  {
    const TDateTime busiest =
        session
            ->SelectValue(QStringLiteral("SELECT \"Date\" FROM Slip_R WHERE ShopID=%1 AND \"Date\" BETWEEN %2 AND %3 "
                                         "GROUP BY \"Date\" ORDER BY COUNT(*) DESC LIMIT 1")
                              .arg(oneShop)
                              .arg(AnalysesBenchDate(monthStart), AnalysesBenchDate(monthEnd)))
            .toDouble();
    TFormSlipListForVantro* list = GetFormSlipListForVantro();
    list->SelectShop(ShopList->FindByID(oneShop));
    cases.push_back({QStringLiteral("Vantro伝票一覧 1日 1店"),
                     [=] {
                       list->ShowDay(busiest);
                       return AnalysesBenchVantroRows(list);
                     },
                     AnalysesBenchVantroSql(oneShop, busiest)});
  }

  // The staff pages: technique categories and customer types by staff of a year at every shop,
  // one staff member's days of a month at one shop. The tax display is the way the period was
  // entered, so the page's figures are the stored ones.
  {
    uint8_t yearType = 1, monthType = 1;
    double rate = 0;
    LookUpPeriodTax(0, 9999, yearStart, monthEnd, 0, yearType, rate);
    LookUpPeriodTax(oneShop, oneShop, monthStart, monthEnd, 0, monthType, rate);
    TFormTechCategoryTotalByStaff* tech = GetFormTechCategoryTotalByStaff();
    tech->SetTaxType(yearType == 2 ? 2 : 1);
    cases.push_back({QStringLiteral("技術分類別スタッフ集計 1年 全店"),
                     [=] {
                       tech->SetShop(nullptr);
                       tech->SetTerm(yearStart, monthEnd);
                       return AnalysesBenchTechCategoryRows(tech);
                     },
                     AnalysesBenchTechCategorySql(yearStart, monthEnd)});
    TFormAnalyzeByCustomerType* types = GetFormAnalyzeByCustomerType();
    types->SetTaxType(yearType == 2 ? 2 : 1);
    const int visitType = VisitTypeList && !VisitTypeList->IsEmpty() ? VisitTypeList->GetItem(0)->ID() : 1;
    cases.push_back({QStringLiteral("顧客種別別集計 1年 全店"),
                     [=] {
                       types->SetShop(nullptr);
                       types->SetTerm(yearStart, monthEnd);
                       return AnalysesBenchCustomerTypeRows(types);
                     },
                     AnalysesBenchCustomerTypeSql(visitType, yearStart, monthEnd)});
    TFormDailyTotalListStaff* days = GetFormDailyTotalListStaff();
    days->SetTaxType(monthType == 2 ? 2 : 1);
    days->SetShop(ShopList->FindByID(oneShop));
    // The member of the shop with the most slips of the month.
    const int staffID = session
                            ->SelectValue(QStringLiteral("SELECT StaffID FROM Slip_R WHERE ShopID=%1 AND \"Date\" BETWEEN %2 "
                                                         "AND %3 GROUP BY StaffID ORDER BY COUNT(*) DESC LIMIT 1")
                                              .arg(oneShop)
                                              .arg(AnalysesBenchDate(monthStart), AnalysesBenchDate(monthEnd)))
                            .toInt();
    days->SetStaff(AllStaffList->FindByID(staffID));
    cases.push_back({QStringLiteral("スタッフ別日集計一覧 1ヶ月 1店"),
                     [=] {
                       days->SetTerm(monthStart, monthEnd);
                       return AnalysesBenchStaffDaysRows(days);
                     },
                     AnalysesBenchStaffDaysSql(oneShop, staffID, monthStart, monthEnd)});
  }
  // The customer attribute totals by job over a year, and the monthly table by area of twelve
  // months with its work tables, every shop.
  cases.push_back({QStringLiteral("顧客集計 職業別 1年 全店"),
                   [=] {
                     std::unique_ptr<TValueLine> line = GetDModuleTransition()->GetTotalLine(
                         1, 0, 9999, toMale | toFemale | toTechCustomersOnly, 0, yearStart, monthEnd, nullptr);
                     return AnalysesBenchLineRows(*line);
                   },
                   AnalysesBenchJobLineSql(yearStart, monthEnd)});
  {
    QStringList areas;
    for (const TNumberedObject* a : *AreaList) areas << QString::number(a->ID());
    cases.push_back({QStringLiteral("顧客推移 地区別 12ヶ月 全店"),
                     [=] {
                       TDModuleTransition* dm = GetDModuleTransition();
                       TDateItemList months(true);
                       for (TDateTime m = yearStart; m <= monthEnd; m = IncMonth(m, 1))
                         months.AddItem(TDateItem::NewForDate(m).release(), false);
                       dm->BuildTransitionTables(0, 0, 9999, 0, yearStart, monthEnd);
                       std::unique_ptr<TValueTable> table =
                           dm->GetTransitionTable(0, 0, 9999, toMale | toFemale, &months, nullptr);
                       return AnalysesBenchTableRows(*table, months);
                     },
                     AnalysesBenchAreaTableSql(yearStart, monthEnd, areas.isEmpty() ? QStringLiteral("-1") : areas.join(u','))});
  }

  // The sales transition of twelve months over every shop: its work table rebuilt (a change of
  // the month range) and the month query with the table it fills.
  {
    uint8_t yearType = 1;
    double rate = 0;
    LookUpPeriodTax(0, 9999, yearStart, monthEnd, 0, yearType, rate);
    TFormTransitionOfTotal* sales = GetFormTransitionOfTotal();
    sales->SetTaxType(yearType == 2 ? 2 : 1);
    sales->SetShop(nullptr);
    sales->SetTransitionTerm(yearStart, monthStart);
    cases.push_back({QStringLiteral("売上推移 12ヶ月 全店"),
                     [=] {
                       sales->TransitionTermChanged();
                       return AnalysesBenchSalesTransitionRows(sales);
                     },
                     AnalysesBenchSalesTransitionSql(yearStart, monthEnd)});
  }

  // The Vandry shop period table and personal yearly table, and the Melrin personal result table.
  {
    uint8_t yearType = 1;
    double rate = 0;
    LookUpPeriodTax(0, 9999, yearStart, monthEnd, 0, yearType, rate);
    // Each call past a second shows the wait window once.
    auto watch = std::make_shared<TAnalysesBenchWaitWatch>();
    struct TWaitCount {
      int Calls = 0, Slow = 0, SlowWithWait = 0, QuickWithWait = 0;
    };
    auto counts = std::make_shared<TWaitCount>();
    app.installEventFilter(watch.get());
    const auto timed = [=](const std::function<void()>& call) {
      const int shown = watch->Shown;
      const TDateTime start = Now();
      call();
      const bool slow = (Now() - start) * 86400.0 > 1.0, waited = watch->Shown > shown;
      ++counts->Calls;
      if (slow) ++counts->Slow;
      if (slow && waited) ++counts->SlowWithWait;
      if (!slow && waited) ++counts->QuickWithWait;
    };
    const auto waitNote = [=] {
      const QString note = QStringLiteral("  wait window: in %1 of %2 calls past a second, in %3 quicker calls (%4 calls)")
                               .arg(counts->SlowWithWait)
                               .arg(counts->Slow)
                               .arg(counts->QuickWithWait)
                               .arg(counts->Calls);
      *counts = {};
      return note;
    };
    // The Vandry shop period table of the month over every shop (both tabs, by a change of
    // the month), and the personal yearly table of the member with the most slips of the
    // twelve months (its work tables rebuilt; four return rates a month).
    uint8_t monthType = 1;
    LookUpPeriodTax(0, 9999, monthStart, monthEnd, 0, monthType, rate);
    TFormAnalyzeForVandry2* period = GetFormAnalyzeForVandry2();
    period->SetTaxType(monthType == 2 ? 2 : 1);
    period->SetShop(nullptr);
    cases.push_back({QStringLiteral("Vandry店舗集計 1ヶ月 全店"),
                     [=] {
                       timed([=] { period->SetMonth(YearOf(monthStart), MonthOf(monthStart)); });
                       return AnalysesBenchVandryMonthRows(period);
                     },
                     AnalysesBenchVandryMonthSql(0, 9999, monthStart), {}, waitNote});
    const int busyStaff =
        session
            ->SelectValue(QStringLiteral("SELECT StaffID FROM Slip_R WHERE \"Date\" BETWEEN %1 AND %2 AND StaffID<>0 "
                                         "GROUP BY StaffID ORDER BY COUNT(*) DESC LIMIT 1")
                              .arg(AnalysesBenchDate(yearStart), AnalysesBenchDate(monthEnd)))
            .toInt();
    TFormAnalyzeForVandry3* personal = GetFormAnalyzeForVandry3();
    personal->SetTaxType(yearType == 2 ? 2 : 1);
    personal->SetShop(nullptr);
    personal->SetStaff(AllStaffList->FindByID(busyStaff));
    personal->SetTransitionTerm(yearStart, monthStart);
    cases.push_back({QStringLiteral("Vandry個人集計 12ヶ月 1人"),
                     [=] {
                       timed([=] { personal->TransitionTermChanged(); });
                       return AnalysesBenchVandryStaffRows(personal);
                     },
                     AnalysesBenchVandryStaffSql(busyStaff, yearStart, 12, Environment->Salary.DecMonthsForReturnRate,
                                                 Environment->Salary.DaysOfReturnRate,
                                                 Environment->Salary.VisitTypeOfReturnRate),
                     {}, waitNote});
    // The Melrin personal result table of every --months length: of the member with the most
    // slips of the twelve months (his slips of every shop, with his previous-visit returns),
    // and the whole shop of one shop and of every shop; the day table and its totals (with the
    // return rates of the reference month) as the staff start them, by a change of period.
    TFormStaffDaily_Melrin* melrin = GetFormStaffDaily_Melrin();
    melrin->ComboInsertTotalRow->setCurrentIndex(0);
    for (const int months : args.Months) {
      const TDateTime first = monthsBack(months);
      for (const int form : {2, 0, 1}) {  // 2 the member, 0 one shop, 1 every shop
        const bool all = form == 1;
        const int member = form == 2 ? busyStaff : 0;
        uint8_t type = 1;
        double rate = 0;
        LookUpPeriodTax(all ? 0 : oneShop, all ? 9999 : oneShop, first, monthEnd, 0, type, rate);
        cases.push_back({monthsName("Melrin個人別実績表", months,
                                    form == 2 ? " 1人" : all ? " 全店" : " 1店"),
                         [=] {
                           melrin->SetTaxType(type == 2 ? 2 : 1);
                           melrin->SetShop(all || member > 0 ? nullptr : ShopList->FindByID(oneShop));
                           // A change of shop shows the whole shop; the member is chosen after it.
                           TStaff* shown = member > 0 ? AllStaffList->FindByID(member) : nullptr;
                           if (melrin->Staff() != shown) melrin->SetStaff(shown);
                           timed([=] { melrin->SetTerm(first, monthEnd); });
                           return AnalysesBenchMelrinDailyRows(melrin);
                         },
                         AnalysesBenchMelrinDailySql(member, all || member > 0 ? 0 : oneShop, all || member > 0 ? 9999 : oneShop,
                                                     first, monthEnd),
                         {}, waitNote});
      }
    }
  }
  // The Melrin yearly table's build of twelve months over every shop.
  cases.push_back({QStringLiteral("Melrin年間集計表 12ヶ月 全店"),
                   [=] {
                     TDModuleOriginal* dm = GetDModuleOriginal();
                     dm->BuildYearTotals(yearStart, monthEnd);
                     return AnalysesBenchMelrinYearRows(dm->TableTool);
                   },
                   AnalysesBenchMelrinYearSql(yearStart, monthEnd)});

  // The summary mail of the folder's last day at one shop with the month to date and last
  // year's month.
  {
    TSummaryMailEnv mail;
    LoadSummaryMailEnv(mail);
    mail.TaxType = 1;
    mail.EnabledMonthTotal = true;
    mail.EnabledLastYear_Month = true;
    mail.EnabledLastYear_Day = false;
    mail.LastYear_Type = 0;
    mail.Color_LargeCategoryID = 2;
    mail.Perm_LargeCategoryID = 3;
    mail.Treatment_LargeCategoryID = 4;
    SaveSummaryMailEnv(mail);
    TShop* shop = ShopList->FindByID(oneShop);
    const TDateTime day = DateOf(lastSlip);
    QList<int> visitTypes;
    if (const TVisitTypeList* list = CurrentShop ? CurrentShop->VisitTypes() : VisitTypeList)
      for (const TVisitType* v : *list) visitTypes << v->ID();
    cases.push_back({QStringLiteral("成績メール 1日 月累計 昨年の月 1店"),
                     [=] { return AnalysesBenchSummaryRows(GetDModuleAnalyze()->BuildSummaryMailBody(shop, day)); },
                     AnalysesBenchSummarySql(oneShop, day, visitTypes)});
  }
  // The weekday totals and the slots of 30 minutes of a year, every shop; the cycle page's work
  // tables and plot query of a year.
  cases.push_back({QStringLiteral("曜日別集計 1年 全店"),
                   [=] {
                     GetDModuleTimeDistribution()->MakeWeekList(1);
                     return AnalysesBenchWeekRows(
                         *GetDModuleTimeDistribution()->GetWeekTotal(0, 9999, 0, yearStart, monthEnd));
                   },
                   AnalysesBenchWeekSql(yearStart, monthEnd)});
  cases.push_back({QStringLiteral("時間帯別分布 30分 1年 全店"),
                   [=] {
                     TDModuleTimeDistribution* dm = GetDModuleTimeDistribution();
                     dm->MakeTimeList(30, EncodeTime(9, 0, 0, 0), EncodeTime(23, 0, 0, 0));
                     return AnalysesBenchTimeRows(
                         *dm->GetTimeDistribution(0, 9999, yearStart, monthEnd, 30, {1, 2, 3, 4, 5, 6, 7}, 0));
                   },
                   AnalysesBenchTimeSql(yearStart, monthEnd)});
  cases.push_back({QStringLiteral("来店間隔と客単価 1年 全店"), [=] { return AnalysesBenchCycleRows(yearStart, monthEnd); },
                   AnalysesBenchCycleSql(yearStart, monthEnd)});

  // The claims of a year at every shop (by kind, and by staff member and kind) and the staff ×
  // menu counts of a year at every shop (the eight first technique menus, the eight first
  // retail items). Figures: "K|kind|0|claims" and "S|staff|kind|claims"; "staff|menu|count".
  {
    const auto numbers = [](const TNumberedList* list, int limit) {
      QStringList ids;
      if (list)
        for (const TNumberedObject* o : *list)
          if (limit < 0 || ids.size() < limit) ids << QString::number(o->ID());
      return ids.isEmpty() ? QStringLiteral("-1") : ids.join(u',');
    };
    const QString kinds = numbers(ClaimList, -1), staff = numbers(AllStaffList, -1);
    const QString period = QStringLiteral("\"Date\" BETWEEN %1 AND %2").arg(AnalysesBenchDate(yearStart), AnalysesBenchDate(monthEnd));
    TFormClaimAnalyze* claims = GetFormClaimAnalyze();
    claims->SetShop(nullptr);
    cases.push_back({QStringLiteral("クレーム分析 1年 全店"),
                     [=] {
                       claims->SetTotalTerm(yearStart, monthEnd);
                       std::vector<std::tuple<QString, int, int, int>> rows;
                       TStringGrid* total = claims->GridClaimTotal;
                       for (int r = 1; r < total->RowCount() - 1; ++r)
                         if (auto* kind = static_cast<TNumberedObject*>(total->Objects(0, r)); kind && StrToIntLoose(total->Cells(2, r)) > 0)
                           rows.emplace_back(QStringLiteral("K"), kind->ID(), 0, StrToIntLoose(total->Cells(2, r)));
                       TStringGrid* byStaff = claims->GridClaimStaff;
                       for (int r = 2; r < byStaff->RowCount() - 1; ++r)
                         for (int c = 2; c < byStaff->ColCount(); ++c)
                           if (!byStaff->Cells(c, r).isEmpty())
                             rows.emplace_back(QStringLiteral("S"), byStaff->Cells(0, r).toInt(),
                                               static_cast<TNumberedObject*>(byStaff->Objects(c, 1))->ID(), byStaff->Cells(c, r).toInt());
                       std::sort(rows.begin(), rows.end());
                       QStringList out;
                       for (const auto& [t, a, b, n] : rows) out << QStringLiteral("%1|%2|%3|%4").arg(t).arg(a).arg(b).arg(n);
                       return out;
                     },
                     QStringLiteral("SELECT 'K', ClaimID, 0, COUNT(*) FROM Slip_C WHERE ShopID BETWEEN 0 AND 9999 AND %1 AND ClaimID IN (%2) "
                                    "GROUP BY ClaimID UNION ALL SELECT 'S', LastStaffID, ClaimID, COUNT(*) FROM Slip_C WHERE ShopID "
                                    "BETWEEN 0 AND 9999 AND %1 AND ClaimID IN (%2) AND LastStaffID IN (%3) GROUP BY LastStaffID, ClaimID "
                                    "ORDER BY 1, 2, 3")
                         .arg(period, kinds, staff)});
    TFormStaffMenuTotal* menus = GetFormStaffMenuTotal();
    menus->SetShop(nullptr);
    for (const int mode : {0, 1}) {
      const QString ids = numbers(mode == 1 ? static_cast<TNumberedList*>(ItemMenuList) : TechMenuList, 8);
      cases.push_back({mode == 1 ? QStringLiteral("スタッフ別店販メニュー集計 1年 全店") : QStringLiteral("スタッフ別技術メニュー集計 1年 全店"),
                       [=] {
                         TIniFile ini(EnvironmentFileName);
                         ini.WriteString(QStringLiteral("StaffMenuTotal"), mode == 1 ? QStringLiteral("ItemMenus") : QStringLiteral("TechMenus"), ids);
                         ini.WriteString(QStringLiteral("StaffMenuTotal"), QStringLiteral("ShowTotal"), QStringLiteral("0"));
                         menus->SetMode(mode);
                         menus->SetTerm(yearStart, monthEnd);
                         std::vector<std::tuple<int, int, int>> cells;
                         TStringGrid* g = menus->GridData;
                         for (int r = 1; r < g->RowCount(); ++r)
                           for (int c = 2; c < g->ColCount(); ++c)
                             if (!g->Cells(c, r).isEmpty())
                               cells.emplace_back(g->Cells(0, r).toInt(), static_cast<TNumberedObject*>(g->Objects(c, 0))->ID(),
                                                  StrToIntLoose(g->Cells(c, r)));
                         std::sort(cells.begin(), cells.end());
                         QStringList out;
                         for (const auto& [st, m, n] : cells) out << QStringLiteral("%1|%2|%3").arg(st).arg(m).arg(n);
                         return out;
                       },
                       (mode == 1 ? QStringLiteral("SELECT StaffID, ItemID, SUM(\"Count\") FROM Slip_I WHERE ShopID BETWEEN 0 AND 9999 AND %1 "
                                                   "AND ItemID IN (%2) AND StaffID IN (%3) GROUP BY StaffID, ItemID ORDER BY 1, 2")
                                  : QStringLiteral("SELECT StaffID, TechID, COUNT(*) FROM Slip_T WHERE ShopID BETWEEN 0 AND 9999 AND %1 "
                                                   "AND TechID IN (%2) AND StaffID IN (%3) GROUP BY StaffID, TechID ORDER BY 1, 2"))
                           .arg(period, ids, staff)});
    }
  }

  // The score chart's three checkpoint fills of the last whole month: every shop, and the staff
  // member with the most visits of the month.
  {
    const int y = YearOf(monthStart), m = MonthOf(monthStart);
    const TDateTime ends[3] = {EndOfTheDay(EncodeDate(y, m, 10)), EndOfTheDay(EncodeDate(y, m, 20)), monthEnd};
    const int staffID = session
                            ->SelectValue(QStringLiteral("SELECT StaffID FROM Slip_V WHERE \"Date\" BETWEEN %1 AND %2 "
                                                         "GROUP BY StaffID ORDER BY COUNT(*) DESC LIMIT 1")
                                              .arg(AnalysesBenchDate(monthStart), AnalysesBenchDate(monthEnd)))
                            .toInt();
    for (const int staff : {0, staffID})
      cases.push_back({staff > 0 ? QStringLiteral("成績チャート 3時点 1ヶ月 スタッフ1人") : QStringLiteral("成績チャート 3時点 1ヶ月 全店"),
                       [=] { return AnalysesBenchChartRows(staff, monthStart, ends); },
                       AnalysesBenchChartSql(staff, monthStart, ends)});
  }

  // The work-ratio shares of a year, every shop, by the page's statement; the yearly page's copy
  // and table by visit type of twelve months, every shop and staff member.
  cases.push_back({QStringLiteral("作業比率売上 1年 全店"), [=] { return AnalysesBenchWorkSalesRows(yearStart, monthEnd); },
                   AnalysesBenchWorkSalesSql(yearStart, monthEnd)});
  TFormTotalOfYear* year = GetFormTotalOfYear();
  {
    uint8_t yearType = 1;
    double rate = 0;
    LookUpPeriodTax(0, 9999, yearStart, monthEnd, 0, yearType, rate);
    year->SetTaxType(yearType == 2 ? 2 : 1);
    year->SetMonth(YearOf(yearStart), MonthOf(yearStart), false, year->ButtonStartMonth);
    year->SetMonth(YearOf(monthEnd), MonthOf(monthEnd), false, year->ButtonEndMonth);
    year->CBoxVisitType->setChecked(true);
    QStringList types;
    for (const TVisitType* v : *VisitTypeList) types << QString::number(v->ID());
    cases.push_back({QStringLiteral("年間集計 来店種別 1年 全店"),
                     [=] {
                       year->SetShop(nullptr);  // the staff selector's first entry copies and shows
                       return AnalysesBenchYearRows(year);
                     },
                     AnalysesBenchYearSql(yearStart, monthEnd, types.isEmpty() ? QStringLiteral("-1") : types.join(u','))});
  }
  // Moved cartes of the thirteen months ending with the last whole month and the customer
  // categorisation of that month, at one shop.
  cases.push_back({QStringLiteral("移動カルテ 13ヶ月 1店"), [=] { return AnalysesBenchMovedCarteRows(oneShop, monthEnd); },
                   AnalysesBenchMovedCarteSql(oneShop, monthEnd)});
  cases.push_back({QStringLiteral("顧客区分別集計 3ヶ月 1店"), [=] { return AnalysesBenchCategoryRows(oneShop, monthStart); },
                   AnalysesBenchCategorySql(oneShop, monthStart)});


  // The rankings: the monthly pages over a year of stored rows of every shop and staff member
  // (the date-wise tables rebuilt for the year first, untimed; the pages do not rebuild), and
  // the period pages' refill from the builder's tables (built once, untimed). The display
  // leaves the salon's amounts as entered.
  {
    const bool inclusive =
        session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE TaxType=2")).toInt() >
        session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Slip_R WHERE TaxType=1")).toInt();
    const uint8_t display = inclusive ? 2 : 1;
    Environment->Ranking.RankingMaster = false;
    Environment->Ranking.DisplayCols_Shop.clear();
    Environment->Ranking.DisplayCols_Staff.clear();
    GetDModuleRanking()->BuildShopRanking(0, 0, yearStart, monthEnd);
    GetDModuleRanking()->BuildStaffRanking(0, 0, yearStart, monthEnd);
    for (const bool staff : {false, true}) {
      TFormRankingGlobal* month = staff ? static_cast<TFormRankingGlobal*>(GetFormRankingStaffGlobal())
                                        : static_cast<TFormRankingGlobal*>(GetFormRankingShopGlobal());
      month->SetTaxType(display);
      month->SetMonth(YearOf(monthStart), MonthOf(monthStart));
      cases.push_back({staff ? QStringLiteral("月別スタッフランキング 1ヶ月 全員") : QStringLiteral("月別店舗ランキング 1ヶ月 全店"),
                       [=] {
                         month->RunLoadData();
                         return AnalysesBenchRankingMonthRows(month, staff);
                       },
                       AnalysesBenchRankingMonthSql(staff, monthStart, DateOf(monthEnd))});
    }
    TFormRankingShop* shops = GetFormRankingShop();
    shops->SetTaxType(display);
    shops->SetTerm(yearStart, monthEnd);
    const int shopTech = AnalysesBenchRankingColumn(shops->GridRanking, QStringLiteral("技術売上"));
    cases.push_back({QStringLiteral("期間店舗ランキング 表の読込 1年 全店"),
                     [=] {
                       shops->GridPress(false, shopTech, 0);
                       return AnalysesBenchRankingShopRows(shops);
                     },
                     AnalysesBenchRankingShopSql(yearStart, monthEnd)});
    TFormRankingStaff* staff = GetFormRankingStaff();
    uint8_t periodType = 1;
    double rate = 0;
    LookUpPeriodTax(0, 9999, yearStart, monthEnd, 0, periodType, rate);
    staff->SetTaxType(periodType == 2 ? 2 : 1);
    staff->SetTerm(yearStart, monthEnd);
    const int staffTech = AnalysesBenchRankingColumn(staff->GridRanking, QStringLiteral("技術売上"));
    cases.push_back({QStringLiteral("期間スタッフランキング 表の読込 1年 全員"),
                     [=] {
                       staff->GridPress(staffTech, 0);
                       return AnalysesBenchRankingStaffRows(staff);
                     },
                     AnalysesBenchRankingStaffSql(Environment->Ranking.VisitType_Staff, yearStart, monthEnd)});
  }


  // The partner organisation's team data of the last whole month: the monthly team report's
  // loads and its technique types, the national average page's own rates, every shop and one
  // shop; the daily upload files of one shop, written into a folder of their own and read back.
  {
    for (const bool all : {true, false}) {
      const int first = all ? 0 : oneShop, last = all ? 9999 : oneShop;
      const QString shops = all ? QStringLiteral("全店") : QStringLiteral("1店");
      cases.push_back({QStringLiteral("チーム月報の集計 1ヶ月 ") + shops, [=] { return AnalysesBenchTeamRows(first, last, monthStart); },
                       AnalysesBenchTeamSql(first, last, monthStart)});
      cases.push_back({QStringLiteral("チーム技術構成 1ヶ月 ") + shops,
                       [=] { return AnalysesBenchTechTypeRows(first, last, monthStart, false); },
                       AnalysesBenchTechTypeSql(first, last, monthStart, false)});
      cases.push_back({QStringLiteral("チーム店舗比率 1ヶ月 ") + shops, [=] { return AnalysesBenchShopRateRows(first, last, monthStart); },
                       AnalysesBenchShopRateSql(first, last, monthStart)});
    }
    auto folder = std::make_shared<QTemporaryDir>();
    auto files = std::make_shared<QStringList>();
    cases.push_back({QStringLiteral("チーム日別送信ファイル 1ヶ月 1店"),
                     [=] {
                       for (const QString& f : *files) QFile::remove(f);
                       files->clear();
                       GetDModuleGVX()->ExportDailySlipCSV(folder->path(), oneShop, monthStart, monthEnd, *files);
                       GetDModuleGVX()->ExportDailySlipItemCSV(folder->path(), oneShop, monthStart, monthEnd, *files);
                       return QStringList();
                     },
                     AnalysesBenchUploadSql(oneShop, monthStart, monthEnd), [=] { return AnalysesBenchUploadRows(*files); }});
  }

  // The salary globals the pay table and the Druvan sheet's score collection read (the salary
  // score collection itself is timed by bench_salary_scores).
  InitializeSalaryGlobals();

  // The Vivelo pay score table: the last whole half year of the folder at one shop, the page's
  // whole load (shop total, staff count, shares of every shop, introductions) against one
  // statement of the same figures; a load past a second shows the wait window.
  auto* vivelo = CreateChildPage<TAnalysesBenchSheet<TFormStaffTotalForVivelo>>();
  {
    vivelo->SetShop(ShopList->FindByID(oneShop));
    const TDateTime first = ViveloDefaultHalfYearStart(lastSlip), last = IncMonth(first, 5);
    TDateTime readStart = 0, readEnd = 0;
    ViveloScoreDays(first, last, Environment->Salary.EndOfScoreTerm, readStart, readEnd);
    QStringList ids;
    if (TShop* shop = ShopList->FindByID(oneShop))
      for (TNumberedObject* member : *shop->ActiveStaffList()) ids << QString::number(member->ID());
    struct TWaitCount {
      int Calls = 0, Slow = 0, SlowWithWait = 0;
    };
    auto counts = std::make_shared<TWaitCount>();
    cases.push_back({QStringLiteral("Vivelo給与成績表 半年 1店"),
                     [=] {
                       vivelo->WaitSeen = false;
                       vivelo->SetMonthRange(YearOf(first), MonthOf(first), YearOf(last), MonthOf(last));
                       ++counts->Calls;
                       if (vivelo->LastLoadSeconds() > 1.0) {
                         ++counts->Slow;
                         if (vivelo->WaitSeen) ++counts->SlowWithWait;
                       }
                       return AnalysesBenchViveloRows(vivelo->GridScore);
                     },
                     AnalysesBenchViveloSql(ids, oneShop, readStart, readEnd, ViveloMonthCount(readStart, readEnd)), {}, [=] {
                       const QString note = QStringLiteral("  wait window: in %1 of %2 loads past a second (%3 loads)")
                                                .arg(counts->SlowWithWait)
                                                .arg(counts->Slow)
                                                .arg(counts->Calls);
                       *counts = {};
                       return note;
                     }});
  }

  // The Lumeri staff point table of the last whole month over every shop. The generated
  // folder has no point ledger: in a folder this run generated itself every fourth slip of the
  // month gets a point record, every twentieth a second one, once. A folder given with
  // --large is only read (without point records the point column compares zeros).
  {
    if (args.Large.isEmpty() &&
        session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Cust_Pt")).toLongLong() == 0)
      session->ExecNative(QStringLiteral(
          "INSERT INTO Cust_Pt (ShopID, CustomerID, No, \"Date\", UsePoint, AddPoint, TotalPoint, NippouID) "
          "SELECT ShopID, CustomerID, SlipID * 2, \"Date\", 100 + SlipID % 400, 0, 0, SlipID FROM Slip_R "
          "WHERE SlipID % 4 = 0 UNION ALL "
          "SELECT ShopID, CustomerID, SlipID * 2 + 1, \"Date\", 50, 0, 0, SlipID FROM Slip_R WHERE SlipID % 20 = 0"));
    TFormAnalyzeForLumeri* lumeri = GetFormAnalyzeForLumeri();
    lumeri->SetTerm(monthStart, monthEnd);
    QList<int> active;
    if (ActiveStaffList)
      for (TNumberedObject* m : *ActiveStaffList) active << m->ID();
    std::sort(active.begin(), active.end());
    cases.push_back({QStringLiteral("Lumeriスタッフ集計 1ヶ月 全店"),
                     [=] {
                       lumeri->RunLoadData();
                       return AnalysesBenchLumeriRows(lumeri->GridData);
                     },
                     AnalysesBenchLumeriSql(active, Environment->Original_27.IncludeItemSales,
                                            Environment->Original_27.PointRate, monthStart, monthEnd)});
  }

  const qint64 slips = session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM Slip")).toLongLong();
  std::printf("%s: %lld slips; %d rounds of %d calls; load %s\n", large.toUtf8().constData(),
              static_cast<long long>(slips), rounds, repeats, BenchLoadAverage().toUtf8().constData());
  std::printf("%-34s %12s %12s %7s  %s\n", "case", "module ms", "sqlite3 ms", "ratio", "figures");
  int differ = 0;
  // VESMAR_BENCH_SQL_DIR: each case's statement is written there as "<case>.sql" (to run it by hand).
  const QString sqlDir = qEnvironmentVariable("VESMAR_BENCH_SQL_DIR");
  for (const TAnalysesBenchCase& c : cases) {
    if (!wanted(c.Name)) continue;
    if (!sqlDir.isEmpty()) {
      QFile f(QDir(sqlDir).filePath(QString(c.Name).replace(u' ', u'_') + QStringLiteral(".sql")));
      if (f.open(QIODevice::WriteOnly)) f.write(c.Sql.toUtf8() + ";\n");
    }
    QStringList ours;
    const TBenchComparison r = BenchCompareWithShell(
        file, c.Sql, rounds, repeats, [&] { ours = c.Call(); }, [&] { return c.Figures ? c.Figures() : ours; });
    const bool same = r.Same;
    const double m = r.ModuleMs, s = r.ShellMs;
    std::printf("%-34s %12.3f %12.3f %7.2f  %s\n", c.Name.toUtf8().constData(), m, s, s > 0 ? m / s : 0.0,
                qPrintable(same ? QStringLiteral("same (%1 rows, %2 cells)").arg(r.Ours.size()).arg(BenchCellCount(r.Ours))
                                : QStringLiteral("DIFFER: ") + BenchFirstDifference(r.Ours, r.First.Rows) + u' ' +
                                      r.First.Error));
    if (c.Note) std::printf("%s\n", c.Note().toUtf8().constData());
    std::fflush(stdout);
    if (!same) ++differ;
  }
  // The plans of the statements that the catalogue's indexes of the customer's visits by day
  // and of the point ledger by shop and slip serve, as the cases above ran them.
  const auto plan = [&](const char* caseName, const QString& heading, const TQuery& query, const char* index) {
    if (!wanted(QString::fromUtf8(caseName))) return;
    if (!BenchPrintQueryPlan(heading, query, QString::fromLatin1(index))) ++differ;
  };
  plan("Kelvo再来・固定客数", QStringLiteral("Kelvoの前回来店"), GetDModuleAnalyzeForKelvo()->QueryTool,
       "Slip_R$ByCustomerDate");
  plan("Kelvo再来・固定客数", QStringLiteral("Kelvoの再来・固定客数"), GetDModuleAnalyzeForKelvo()->QueryTotal,
       "Slip_R$ByCustomerDate");
  plan("Lumeriスタッフ集計", QStringLiteral("Lumeriの伝票ごとの使用ポイント"), GetDModuleAnalyze()->QueryTool3,
       "Cust_Pt$ByShopSlip");
  // The sheets' page loads: a load beyond a second says that it is working.
  const std::pair<const char*, std::function<bool(const char*)>> sheetLoads[] = {
      {"Kelvo画面の読込 1ヶ月 全店",
       [=](const char* n) { return AnalysesBenchSheetLoad<TFormAnalyzeForKelvo>(n, monthStart, monthEnd); }},
      {"Pelmora画面の読込 1ヶ月 全店",
       [=](const char* n) { return AnalysesBenchSheetLoad<TFormAnalyzeForPelmoraWork>(n, monthStart, monthEnd); }},
      {"Solvane画面の読込 1ヶ月 全店",
       [=](const char* n) { return AnalysesBenchSheetLoad<TFormAnalyzeForSolvane>(n, monthStart, monthEnd); }},
      {"Tarvik画面の読込 1ヶ月",
       [=](const char* n) { return AnalysesBenchSheetLoad<TFormAnalyzeForTarvik>(n, monthStart, monthEnd); }},
      {"Druvan画面の読込 1ヶ月 全店",
       [=](const char* n) { return AnalysesBenchSheetLoad<TFormAnalyzeForDruvan1>(n, monthStart, monthEnd); }},
      {"Lumeri画面の読込 1ヶ月 全店",
       [=](const char* n) { return AnalysesBenchSheetLoad<TFormAnalyzeForLumeri>(n, monthStart, monthEnd); }}};
  for (const auto& [name, load] : sheetLoads) {
    if (!wanted(QString::fromUtf8(name))) continue;
    if (!load(name)) ++differ;
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  delete page;
  delete GetFormTechCategoryTotalByStaff();
  delete GetFormAnalyzeByCustomerType();
  delete GetFormDailyTotalListStaff();
  delete GetFormTotalOfYear();
  delete GetFormTransitionOfTotal();
  delete GetFormAnalyzeForVandry2();
  delete GetFormAnalyzeForVandry3();
  delete GetFormRankingShop();
  delete GetFormRankingStaff();
  delete GetFormRankingShopGlobal();
  delete GetFormRankingStaffGlobal();
  delete vivelo;
  delete crewPage;
  delete GetFormAnalyzeForLumeri();
  ResetDataModules();
  FinalizeSalaryGlobals();
  BenchCloseSalon();
  return differ == 0 ? 0 : 3;
}
