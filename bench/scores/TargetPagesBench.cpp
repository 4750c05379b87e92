// The target analysis and the team score chart on the large folder: the target analysis'
// load of a month for one shop and then for one staff member (technique sales), and the team
// chart's three checkpoints, each the page's own load (under its hourglass, as a change of
// month runs it) beside hand-written statements that the sqlite3 shell runs on the same file.
// The statements read what the page reads (the stored target, the period's tax types, the
// shop's days, the staff member's time cards, the day results; for the chart the team target
// and each checkpoint's slips, leaflets and approaches); the figures compared are the day
// values of the days with results and the target (the analysis), and each checkpoint's
// customers, sales, introductions, slip dates and colour, perm and treatment slips (the chart).
//
//   bench_target_pages [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]
//
// The month is the last whole one before the folder's latest slip, the shop the first with
// slips in it, the staff member the one of that shop with the most visits. Before anything is
// timed the month's targets of the shop and the staff member (技術売上, entered) and the
// shop's team target are stored in the folder, and the page's tax display is set to the tax
// type of the month's slips, so the day values are the stored sums.

#include "bench/common/BenchArgs.h"
#include "bench/common/BenchSalon.h"
#include "bench/common/BenchShell.h"
#include "bench/gen/VesmarGenData.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "scores/model/VesmarGVXClasses.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "scores/targets/VesmarTargetAnalyzeFm.h"
#include "scores/team/VesmarGVXChartFm.h"
#include "scores/team/VesmarGVXDailyReportFm.h"
#include "scores/team/VesmarGVXDm.h"
#include "shell/start/AnalysisHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The pages with a look at the cursor while their load runs.
bool& BenchHourglassSeen() {
  static bool seen = true;
  return seen;
}
void BenchNoteCursor() {
  const QCursor* c = QApplication::overrideCursor();
  if (!c || c->shape() != Qt::WaitCursor) BenchHourglassSeen() = false;
}

class TBenchTargetAnalyze : public TFormTargetAnalyze {
 public:
  void LoadData() override {
    BenchNoteCursor();
    TFormTargetAnalyze::LoadData();
  }
};

class TBenchGVXChart : public TFormGVXChart {
 public:
  void LoadData() override {
    BenchNoteCursor();
    TFormGVXChart::LoadData();
  }
};

class TBenchDailyReport : public TFormDailyReportForGVX {
 public:
  void LoadData() override {
    BenchNoteCursor();
    TFormDailyReportForGVX::LoadData();
  }
};

QString BenchMoney(Currency c) { return QString::number(c.ToDouble(), 'f', 4); }

struct TTargetBenchCase {
  QString Name;
  std::function<QStringList()> Call;
  QString Sql;       // the compared rows
  QString TimedSql;  // what the page reads
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchArgs args;
  if (!ParseBenchArgs(app.arguments(), args, "bench_target_pages [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]"))
    return 2;
  QTemporaryDir temp;
  const QString large = BenchLargeFolder(args, temp.path());
  if (!GenerateSalonFolderIfMissing(large, LargeFolderOptions(), "bench_target_pages")) return 1;

  BenchOpenSalon(large);
  InstallAnalysisHooks();
  const QString file = BenchDatabaseFile();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  const TDateTime lastSlip = session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip_R")).toDouble();
  const TDateTime first = StartOfTheMonth(IncMonth(lastSlip, -1));
  const TDateTime last = DateOf(EndOfTheMonth(first));
  const int year = YearOf(first), month = MonthOf(first);
  const int shopID =
      session->SelectValue(QStringLiteral("SELECT MIN(ShopID) FROM Slip_R WHERE \"Date\" BETWEEN ? AND ?"), {first, last + 1}).toInt();
  const int staffID = session
                          ->SelectValue(QStringLiteral("SELECT StaffID FROM Slip_V WHERE ShopID=? AND \"Date\" BETWEEN ? AND ? "
                                                       "AND StaffID > 0 GROUP BY StaffID ORDER BY COUNT(*) DESC LIMIT 1"),
                                        {shopID, first, last + 1})
                          .toInt();
  TShop* shop = ShopList->FindByID(shopID);
  TStaff* staff = AllStaffList->FindByID(staffID);
  if (!shop || !staff) {
    std::fprintf(stderr, "no shop %d or staff member %d in the master\n", shopID, staffID);
    return 1;
  }
  // The month's tax type as the page's lookup gives it (majority of the slips).
  uint8_t taxType = 1;
  double taxRate = 0;
  LookUpPeriodTax(shopID, shopID, first, EndOfTheDay(last), 0, taxType, taxRate);
  if (taxType == 0) taxType = 1;

  // The targets, entered.
  for (auto [ownerType, ownerID] : {std::pair{int(sotShop), shopID}, std::pair{int(sotStaff), staffID}}) {
    auto score = TVesmarScore::NewForOwner(static_cast<uint8_t>(ownerType));
    score->InitItems();
    score->SetCurrency(QStringLiteral("技術売上"), Currency(ownerType == sotShop ? 12000000 : 1500000));
    score->Status = sisDone;
    score->TaxType = taxType;
    score->TaxRate = taxRate;
    if (!GetDModuleMonthly()->SaveTarget(ownerID, year, month, score.get())) {
      std::fprintf(stderr, "the target could not be stored\n");
      return 1;
    }
  }
  {
    TGVXTarget target;
    target.CustomerCount = 1500;
    target.TechSales = Currency(12000000);
    target.SalesPerCustomer = Currency(8000);
    target.ItemSales = Currency(1000000);
    target.Front()->IntroduceCount = 40;
    target.Education()->ColorRate = 30;
    target.Education()->PermRate = 15;
    target.Education()->TreatmentRate = 10;
    GetDModuleGVX()->SaveTarget(year, month, shopID, &target);
  }

  auto analyze = std::make_unique<TBenchTargetAnalyze>();
  analyze->Init();
  analyze->SetShop(shop);
  analyze->SetTaxType(taxType);
  auto chart = std::make_unique<TBenchGVXChart>();
  chart->Init();
  chart->SetShop(shop);
  auto daily = std::make_unique<TBenchDailyReport>();
  daily->Init();
  daily->SetShop(shop);

  const QString range = QStringLiteral("\"Date\" BETWEEN %1 AND %2").arg(first, 0, 'f', 10).arg(EndOfTheDay(last), 0, 'f', 10);
  const QString target = QStringLiteral(
                             "SELECT 'target', printf('%.4f', Value_Currency) FROM Target WHERE Year=%1 AND Month=%2 "
                             "AND OwnerType=%3 AND OwnerID=%4 AND ItemID=11")
                             .arg(year)
                             .arg(month);
  const QString taxes = QStringLiteral("SELECT TaxType, COUNT(*), MAX(TaxRate) FROM Slip WHERE ShopID=%1 AND %2 GROUP BY TaxType;")
                            .arg(shopID)
                            .arg(range);
  const QString days = QStringLiteral("SELECT CAST(\"Date\" AS INTEGER), IsHoliday, SalesWeight FROM D_Shop WHERE ShopID=%1 AND %2;")
                           .arg(shopID)
                           .arg(range);
  const QString targetRows =
      QStringLiteral("SELECT * FROM Target WHERE Year=%1 AND Month=%2 AND OwnerType=%3 AND OwnerID=%4;").arg(year).arg(month);
  const auto dayValues = [&](const QString& table, const QString& owner) {
    return QStringLiteral(
               "SELECT strftime('%Y-%m-%d', CAST(\"Date\" AS INTEGER) + 2415018.5), printf('%.4f', SUM(TechSalesWithoutTax)) "
               "FROM %1 WHERE %2 AND %3 GROUP BY CAST(\"Date\" AS INTEGER)")
        .arg(table, owner, range);
  };
  const QString shopOwner = QStringLiteral("ShopID=%1").arg(shopID);
  const QString staffOwner = QStringLiteral("ShopID=%1 AND StaffID=%2").arg(shopID).arg(staffID);
  const auto analysisRows = [&](TFormTargetAnalyze* page) {
    QStringList rows;
    const TTargetAnalysis& a = page->Analysis();
    for (int i = 0; i < page->Days.Count(); ++i) {
      const TShopDailyData* day = page->Days.GetItem(i);
      if (day->Result()->HasData)
        rows << FormatDateTime(QStringLiteral("yyyy-mm-dd"), day->Date) + u'|' + BenchMoney(a.Days[size_t(i)].Value);
    }
    rows << QStringLiteral("target|") + BenchMoney(a.Target);
    return rows;
  };

  std::vector<TTargetBenchCase> cases;
  cases.push_back({QStringLiteral("目標と実績 1ヶ月 店舗"),
                   [&] {
                     analyze->ComboStaff->setCurrentIndex(0);
                     analyze->SetMonth(year, month);
                     return analysisRows(analyze.get());
                   },
                   dayValues(QStringLiteral("Slip_R"), shopOwner) + QStringLiteral(" UNION ALL ") +
                       target.arg(int(sotShop)).arg(shopID),
                   targetRows.arg(int(sotShop)).arg(shopID) + taxes + days + dayValues(QStringLiteral("Slip_R"), shopOwner) + u';'});
  cases.push_back({QStringLiteral("目標と実績 1ヶ月 スタッフ"),
                   [&] {
                     analyze->ComboStaff->setCurrentIndex(analyze->ComboStaff->findText(staff->GetFullName()));
                     analyze->SetMonth(year, month);
                     return analysisRows(analyze.get());
                   },
                   dayValues(QStringLiteral("Slip_V"), staffOwner) + QStringLiteral(" UNION ALL ") +
                       target.arg(int(sotStaff)).arg(staffID),
                   targetRows.arg(int(sotStaff)).arg(staffID) + taxes + days +
                       QStringLiteral("SELECT * FROM D_Staff WHERE StaffID=%1 AND ShopID=%2 AND %3;").arg(staffID).arg(shopID).arg(range) +
                       dayValues(QStringLiteral("Slip_V"), staffOwner) + u';'});

  // The chart: per checkpoint customers, the three sales, introductions, slip dates, and the
  // perm, colour and treatment slips ([GVX] large categories 3, 2 and 4).
  const TDateTime ends[3] = {EndOfTheDay(EncodeDate(year, month, 10)), EndOfTheDay(EncodeDate(year, month, 20)), EndOfTheDay(last)};
  QStringList checkpointSql, extraSql;
  const TGVXEnv& gvx = Environment->GVX;
  const auto column = [](int id) { return QStringLiteral("IFNULL(LargeTechCategory_%1, 0)").arg(id, 2, 10, QChar(u'0')); };
  for (int k = 0; k < 3; ++k) {
    const QString r = QStringLiteral("ShopID=%1 AND \"Date\" BETWEEN %2 AND %3").arg(shopID).arg(first, 0, 'f', 10).arg(ends[k], 0, 'f', 10);
    checkpointSql << QStringLiteral(
                         "SELECT %1, COUNT(*), printf('%.4f', IFNULL(SUM(TechSalesWithoutTax), 0)), "
                         "printf('%.4f', IFNULL(SUM(ItemSalesWithoutTax), 0)), SUM(CASE WHEN IntroducedStaffID > 0 THEN 1 ELSE 0 END), "
                         "COUNT(DISTINCT CAST(\"Date\" AS INTEGER)), "
                         "CASE WHEN SUM(CASE WHEN IFNULL(TechCount, 0) <> 0 THEN 1 ELSE 0 END) > 0 THEN SUM(CASE WHEN %3 > 0 THEN 1 ELSE 0 END) ELSE 0 END, "
                         "CASE WHEN SUM(CASE WHEN IFNULL(TechCount, 0) <> 0 THEN 1 ELSE 0 END) > 0 THEN SUM(CASE WHEN %4 > 0 THEN 1 ELSE 0 END) ELSE 0 END, "
                         "CASE WHEN SUM(CASE WHEN IFNULL(TechCount, 0) <> 0 THEN 1 ELSE 0 END) > 0 THEN SUM(CASE WHEN %5 > 0 THEN 1 ELSE 0 END) ELSE 0 END "
                         "FROM Slip_R WHERE %2")
                         .arg(k)
                         .arg(r, column(gvx.LargeTechCategoryOfPerm), column(gvx.LargeTechCategoryOfColor),
                              column(gvx.LargeTechCategoryOfTreatment));
    extraSql << QStringLiteral("SELECT SUM(Value_Integer) FROM D_Staff_V WHERE %1 AND ItemID=1;").arg(r)
             << QStringLiteral("SELECT SUM(ApCount) FROM Slip_Ap WHERE %1 AND ItemType=0;").arg(r);
  }
  const QString chartSql = checkpointSql.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
  cases.push_back({QStringLiteral("成績チャート 3時点 店舗"),
                   [&] {
                     chart->SetMonth(year, month);
                     QStringList rows;
                     for (int k = 0; k < 3; ++k) {
                       const TGVXTarget* a = chart->Actuals[size_t(k)].get();
                       rows << QStringList{QString::number(k), QString::number(a->CustomerCount), BenchMoney(a->TechSales),
                                           BenchMoney(a->ItemSales), QString::number(a->Front()->IntroduceCount),
                                           QString::number(chart->SlipDays(k)), QString::number(a->Education()->PermCount),
                                           QString::number(a->Education()->ColorCount),
                                           QString::number(a->Education()->TreatmentCount)}
                                   .join(u'|');
                     }
                     return rows;
                   },
                   chartSql,
                   QStringLiteral("SELECT * FROM GVX_GroupSystemTarget WHERE \"Year\"=%1 AND \"Month\"=%2 AND ShopID=%3;")
                           .arg(year)
                           .arg(month)
                           .arg(shopID) +
                       chartSql + u';' + extraSql.join(QString())});

  // The daily report over the month: the summary and each staff member's row (the category
  // and customer-type reads are timed beside them).
  const QString shopRange = QStringLiteral("ShopID=%1 AND %2").arg(shopID).arg(range);
  const QString dailyTotal =
      QStringLiteral("SELECT 'total', COUNT(*), printf('%.4f', IFNULL(SUM(TechSalesWithoutTax), 0)), "
                     "printf('%.4f', IFNULL(SUM(ItemSalesWithoutTax), 0)), printf('%.4f', IFNULL(SUM(Tax), 0)), "
                     "printf('%.4f', IFNULL(SUM(TotalSalesWithTax), 0)), "
                     "SUM(CASE WHEN IFNULL(TechCount, 0) <> 0 THEN 1 ELSE 0 END), '-', '-' FROM Slip_R WHERE %1")
          .arg(shopRange);
  const QString dailyStaff =
      QStringLiteral("SELECT 'staff', id, SUM(cnt), printf('%.4f', SUM(tech)), printf('%.4f', SUM(item)), SUM(tac), "
                     "printf('%.4f', SUM(tas)), SUM(iac), printf('%.4f', SUM(ias)) FROM ("
                     "SELECT StaffID AS id, COUNT(*) AS cnt, IFNULL(SUM(TechSalesWithoutTax), 0) AS tech, "
                     "IFNULL(SUM(ItemSalesWithoutTax), 0) AS item, 0 AS tac, 0 AS tas, 0 AS iac, 0 AS ias FROM Slip_V "
                     "WHERE %1 AND IFNULL(IsClaim, 0) = 0 GROUP BY StaffID UNION ALL "
                     "SELECT StaffID, 0, 0, 0, SUM(CASE WHEN ItemType = 1 THEN 0 ELSE ApCount END), "
                     "IFNULL(SUM(CASE WHEN ItemType = 1 THEN 0 ELSE ApSales END), 0), SUM(CASE WHEN ItemType = 1 THEN ApCount ELSE 0 END), "
                     "IFNULL(SUM(CASE WHEN ItemType = 1 THEN ApSales ELSE 0 END), 0) FROM Slip_Ap WHERE %1 GROUP BY StaffID) "
                     "WHERE id > 0 GROUP BY id")
          .arg(shopRange);
  cases.push_back({QStringLiteral("日報 1ヶ月 店舗"),
                   [&] {
                     daily->SetTerm(first, last);
                     QStringList rows;
                     const TGVXTotal& t = *daily->Total;
                     rows << QStringList{QStringLiteral("total"), QString::number(t.CustomerCount), BenchMoney(t.TechSales),
                                         BenchMoney(t.ItemSales), BenchMoney(t.Tax), BenchMoney(t.TotalSalesWithTax),
                                         QString::number(t.TechCount), QStringLiteral("-"), QStringLiteral("-")}
                                 .join(u'|');
                     for (int i = 0; i < daily->StaffTotals->Count(); ++i) {
                       const TGVXTotal* s = daily->StaffTotals->GetItem(i);
                       rows << QStringList{QStringLiteral("staff"), QString::number(s->ID()), QString::number(s->CustomerCount),
                                           BenchMoney(s->TechSales), BenchMoney(s->ItemSales), QString::number(s->TechApCount),
                                           BenchMoney(s->TechApSales), QString::number(s->ItemApCount), BenchMoney(s->ItemApSales)}
                                   .join(u'|');
                     }
                     return rows;
                   },
                   dailyTotal + QStringLiteral(" UNION ALL ") + dailyStaff,
                   taxes + dailyTotal + u';' +
                       QStringLiteral("SELECT CategoryID, COUNT(SlipID), SUM(SalesWithoutTax) FROM Slip_T WHERE +ShopID BETWEEN %2 AND %2 AND %3 "
                                      "GROUP BY CategoryID;"
                                      "SELECT CustomerTypeID, COUNT(*), SUM(TechSalesWithoutTax), SUM(ItemSalesWithoutTax), "
                                      "SUM(TotalSalesWithoutTax) FROM Slip_R WHERE %1 GROUP BY CustomerTypeID;")
                           .arg(shopRange)
                           .arg(shopID)
                           .arg(range) +
                       dailyStaff + u';'});

  std::printf("month %04d-%02d, shop %d, staff member %d, tax type %d\n", year, month, shopID, staffID, int(taxType));
  std::printf("%-32s %12s %12s %7s  %s\n", "case", "page ms", "sqlite3 ms", "ratio", "figures");
  int differ = 0;
  for (const TTargetBenchCase& c : cases) {
    if (!args.Only.isEmpty() && !c.Name.contains(args.Only)) continue;
    QStringList ours;
    BenchHourglassSeen() = true;
    const TBenchComparison r = BenchCompareWithShell(
        file, c.Sql, args.Rounds, args.Repeats, [&] { ours = c.Call(); }, [&] { return ours; }, c.TimedSql);
    QStringList a = r.Ours, b = r.First.Rows;
    a.sort();
    b.sort();
    const bool same = BenchSameRows(a, b);
    std::printf("%-32s %12.3f %12.3f %7.2f  %s%s\n", c.Name.toUtf8().constData(), r.ModuleMs, r.ShellMs,
                r.ShellMs > 0 ? r.ModuleMs / r.ShellMs : 0.0,
                same ? qPrintable(QStringLiteral("same (%1 rows)").arg(a.size()))
                     : qPrintable(QStringLiteral("DIFFER: %1 / %2 %3").arg(a.value(0), b.value(0), r.First.Error)),
                BenchHourglassSeen() ? ", hourglass shown" : ", NO HOURGLASS");
    std::fflush(stdout);
    if (!same || !BenchHourglassSeen()) ++differ;
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  analyze.reset();
  chart.reset();
  daily.reset();
  BenchCloseSalon();
  return differ == 0 ? 0 : 1;
}
