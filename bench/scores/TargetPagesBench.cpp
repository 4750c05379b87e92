// The target analysis and the team pages on the large folder: the target analysis' load of a
// month for one shop and then for one staff member (technique sales), the team chart's three
// checkpoints, the team daily report's, the team monthly report's, the national average's and
// the customer-count and spend-per-customer analyses' month, each the page's
// own load (under its hourglass, as a change of month runs it) beside hand-written statements
// that the sqlite3 shell runs on the same file. The statements read what the page reads (the
// stored target, the period's tax types, the shop's days, the staff member's time cards, the
// day results; for the chart the team target and each checkpoint's slips, leaflets and
// approaches); the figures compared are the day values of the days with results and the
// target (the analysis), each checkpoint's customers, sales, introductions, slip dates and
// colour, perm and treatment slips (the chart), the figures of the monthly report's tabs, the
// national average's own figures and averages, the analyses' rates, counts and technique kinds.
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
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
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
#include "scores/team/VesmarGVXGatheringAnalyzeFm.h"
#include "scores/team/VesmarGVXMonthlyReportFm.h"
#include "scores/team/VesmarGVXSalesAnalyzeFm.h"
#include "scores/team/VesmarNationalAverageFm.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "scores/model/QaScoreClasses.h"
#include "ui/controls/StringGrid.h"
#include "shell/start/AnalysisHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QPieSeries>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The pages with a look at the cursor while their load runs.
bool& BenchHourglassSeen() {
  // Every page subclass below shares this one flag. A load can only clear it, and main sets it
  // back to true before each case. Whatever was noted while the pages were being set up is
  // therefore discarded, and a single load without the wait cursor spoils its whole case.
  static bool seen = true;
  return seen;
}
// Qt returns a null pointer when no override cursor is set, so a load without any hourglass is
// caught as well as one under a different cursor shape.
void BenchNoteCursor() {
  const QCursor* c = QApplication::overrideCursor();
  if (!c || c->shape() != Qt::WaitCursor) BenchHourglassSeen() = false;
}

// The look at the cursor comes before the inherited load, so the hourglass must already be up when
// LoadData is entered. One that the load puts up itself would be too late to count. The six page
// subclasses after this one work the same way.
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

class TBenchMonthlyReport : public TFormMonthlyReportForGVX {
 public:
  void LoadData() override {
    BenchNoteCursor();
    TFormMonthlyReportForGVX::LoadData();
  }
};

class TBenchNationalAverage : public TFormNationalAverage {
 public:
  void LoadData() override {
    BenchNoteCursor();
    TFormNationalAverage::LoadData();
  }
};

class TBenchGathering : public TFormGVXGatheringAnalyze {
 public:
  void LoadData() override {
    BenchNoteCursor();
    TFormGVXGatheringAnalyze::LoadData();
  }
};

class TBenchSales : public TFormGVXSalesAnalyze {
 public:
  void LoadData() override {
    BenchNoteCursor();
    TFormGVXSalesAnalyze::LoadData();
  }
};

// Four decimals are also what the statements print with '%.4f', so both sides can be compared as
// text: a sum of 12000000 reads 12000000.0000 in each.
QString BenchMoney(Currency c) { return QString::number(c.ToDouble(), 'f', 4); }

// Call runs the page and returns its figures as lines joined with '|', the form in which the
// sqlite3 shell prints the rows of Sql. The calls capture the locals of main by reference, so they
// may run only while the pages made there still exist.
struct TTargetBenchCase {
  QString Name;
  std::function<QStringList()> Call;
  QString Sql;       // the compared rows
  QString TimedSql;  // what the page reads
};

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is constructed, so the variable has
  // to be set before that. With it the pages run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchArgs args;
  // Exit code 2 is kept for the arguments; a setup that fails or a case that differs ends with 1.
  if (!ParseBenchArgs(app.arguments(), args, "bench_target_pages [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]"))
    return 2;
  // QTemporaryDir deletes its folder when it is destroyed. It is held in the scope of main so that
  // the folder outlasts all the work done in it.
  QTemporaryDir temp;
  const QString large = BenchLargeFolder(args, temp.path());
  if (!GenerateSalonFolderIfMissing(large, LargeFolderOptions(), "bench_target_pages")) return 1;

  // The salon is opened before anything else reads Environment, ShopList or AllStaffList, which
  // the lines below rely on for the database folder and the master records.
  BenchOpenSalon(large);
  InstallAnalysisHooks();
  const QString file = BenchDatabaseFile();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  const TDateTime lastSlip = session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip_R")).toDouble();
  // Stepping back a month before taking its start leaves out the month of the latest slip, even if
  // that slip falls on its last day. With a latest slip on 17 May the month measured is April.
  const TDateTime first = StartOfTheMonth(IncMonth(lastSlip, -1));
  // This is midnight at the start of the last day, so a condition that ends at it would lose that
  // day's slips. The ranges below therefore go to last + 1 or to EndOfTheDay(last).
  const TDateTime last = DateOf(EndOfTheMonth(first));
  const int year = YearOf(first), month = MonthOf(first);
  // MIN picks the lowest shop number among the month's slips, so the same data always leads to the
  // same shop.
  const int shopID =
      session->SelectValue(QStringLiteral("SELECT MIN(ShopID) FROM Slip_R WHERE \"Date\" BETWEEN ? AND ?"), {first, last + 1}).toInt();
  // The staff member with the most Slip_V rows gives the heaviest load to time. Rows without a
  // positive StaffID belong to nobody who could be chosen on the page and are left out.
  const int staffID = session
                          ->SelectValue(QStringLiteral("SELECT StaffID FROM Slip_V WHERE ShopID=? AND \"Date\" BETWEEN ? AND ? "
                                                       "AND StaffID > 0 GROUP BY StaffID ORDER BY COUNT(*) DESC LIMIT 1"),
                                        {shopID, first, last + 1})
                          .toInt();
  TShop* shop = ShopList->FindByID(shopID);
  TStaff* staff = AllStaffList->FindByID(staffID);
  // The pages are given the shop object itself, and the staff member is chosen by name, so numbers
  // found in the slips are of no use unless the master lists hold them too.
  if (!shop || !staff) {
    std::fprintf(stderr, "no shop %d or staff member %d in the master\n", shopID, staffID);
    return 1;
  }
  // The month's tax type as the page's lookup gives it (majority of the slips).
  uint8_t taxType = 1;
  double taxRate = 0;
  LookUpPeriodTax(shopID, shopID, first, EndOfTheDay(last), 0, taxType, taxRate);
  // A lookup that ends with 0 is turned into 1, so that the stored targets and the target analysis
  // page are given the same definite tax type.
  if (taxType == 0) taxType = 1;

  // The targets, entered.
  for (auto [ownerType, ownerID] : {std::pair{int(sotShop), shopID}, std::pair{int(sotStaff), staffID}}) {
    // One score is stored for the shop, with technique sales of 12,000,000, and one for the staff
    // member, with 1,500,000. Each carries the tax type and rate found for the month, so that
    // target and results are on the same tax basis.
    auto score = TVesmarScore::NewForOwner(static_cast<uint8_t>(ownerType));
    score->InitItems();
    score->SetCurrency(QStringLiteral("技術売上"), Currency(ownerType == sotShop ? 12000000 : 1500000));
    score->Status = sisDone;
    score->TaxType = taxType;
    score->TaxRate = taxRate;
    // The two target analysis cases need this row: the page side adds a target line in any event,
    // while the statement returns one only if the row is in Target. The run therefore stops when
    // it can't be stored.
    if (!GetDModuleMonthly()->SaveTarget(ownerID, year, month, score.get())) {
      std::fprintf(stderr, "the target could not be stored\n");
      return 1;
    }
  }
  {
    // The figures agree with each other: 1500 customers at 8,000 each make the 12,000,000 of
    // technique sales. The chart case compares the actual figures and not these; they are stored
    // so that the page finds a team target for the month when it loads.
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

  // The pages are built and given their shop here, outside the calls that are timed, so that a
  // case measures the change of month and the collecting of its rows, not the making of a form.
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
  auto monthly = std::make_unique<TBenchMonthlyReport>();
  monthly->Init();
  monthly->SetShop(shop);
  auto national = std::make_unique<TBenchNationalAverage>();
  national->Init();
  national->SetShop(shop);
  auto gathering = std::make_unique<TBenchGathering>();
  gathering->Init();
  gathering->SetShop(shop);
  auto sales = std::make_unique<TBenchSales>();
  sales->Init();
  sales->SetShop(shop);

  // Dates are day numbers with the time as the fraction. A millisecond is about 0.0000000116 of a
  // day, so ten decimals keep the end of the last day apart from the midnight that follows it.
  const QString range = QStringLiteral("\"Date\" BETWEEN %1 AND %2").arg(first, 0, 'f', 10).arg(EndOfTheDay(last), 0, 'f', 10);
  // Only the year and the month are filled in here. QString::arg replaces the lowest numbered
  // marker first, so the owner's type and number can be added later, per case, as %3 and %4. The
  // '%.4f' is left alone because no digit follows its percent sign directly.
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
  // The owner markers %3 and %4 stay open here too, and each target analysis case fills them with
  // the owner it stored a target for.
  const QString targetRows =
      QStringLiteral("SELECT * FROM Target WHERE Year=%1 AND Month=%2 AND OwnerType=%3 AND OwnerID=%4;").arg(year).arg(month);
  // The cast drops the time, so all slips of a day fall into one group. Adding 2415018.5 turns the
  // day number into the Julian day that strftime expects: 45383 becomes 2460401.5, which prints as
  // 2024-04-01. Table and owner are parameters because the shop's values come from Slip_R and the
  // staff member's from Slip_V.
  const auto dayValues = [&](const QString& table, const QString& owner) {
    return QStringLiteral(
               "SELECT strftime('%Y-%m-%d', CAST(\"Date\" AS INTEGER) + 2415018.5), printf('%.4f', SUM(TechSalesWithoutTax)) "
               "FROM %1 WHERE %2 AND %3 GROUP BY CAST(\"Date\" AS INTEGER)")
        .arg(table, owner, range);
  };
  const QString shopOwner = QStringLiteral("ShopID=%1").arg(shopID);
  const QString staffOwner = QStringLiteral("ShopID=%1 AND StaffID=%2").arg(shopID).arg(staffID);
  // The page's days and the analysis' day values run in parallel, so index i means the same day in
  // both. Days without results are passed over because GROUP BY gives no row for a day without
  // slips. The target line goes last, but order doesn't matter, as both sides are sorted before
  // they are compared.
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
                     // Entry 0 has to be chosen again in every call, since the page is shared with
                     // the staff case, which leaves the box on a staff member. The statement
                     // beside it filters by shop alone.
                     analyze->ComboStaff->setCurrentIndex(0);
                     analyze->SetMonth(year, month);
                     return analysisRows(analyze.get());
                   },
                   dayValues(QStringLiteral("Slip_R"), shopOwner) + QStringLiteral(" UNION ALL ") +
                       target.arg(int(sotShop)).arg(shopID),
                   targetRows.arg(int(sotShop)).arg(shopID) + taxes + days + dayValues(QStringLiteral("Slip_R"), shopOwner) + u';'});
  cases.push_back({QStringLiteral("目標と実績 1ヶ月 スタッフ"),
                   [&] {
                     // The box is searched by the full name, so the entry must read exactly as
                     // GetFullName gives it; findText returns -1 for a name it doesn't hold. From
                     // the second call on the index is unchanged, and setting it again emits no
                     // change signal.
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
  // The number is padded to two digits to form the column name, so 3 gives LargeTechCategory_03.
  // IFNULL matters for the conditions built on it: a NULL would fail both > 0 and <= 0, and the
  // slip would drop out of every kind.
  const auto column = [](int id) { return QStringLiteral("IFNULL(LargeTechCategory_%1, 0)").arg(id, 2, 10, QChar(u'0')); };
  for (int k = 0; k < 3; ++k) {
    // Each checkpoint starts on the first of the month, so the three ranges are cumulative and not
    // thirds of the month. A slip of the 5th counts in all three, one of the 15th in the second
    // and third.
    const QString r = QStringLiteral("ShopID=%1 AND \"Date\" BETWEEN %2 AND %3").arg(shopID).arg(first, 0, 'f', 10).arg(ends[k], 0, 'f', 10);
    // The first arg fills %1 with the checkpoint, and the second call fills %2 to %7 together, so
    // its order must follow the markers: range, perm, colour, treatment, technique sales, goods
    // sales. The three counts of kinds are forced to 0 when no slip of the range has a TechCount
    // other than 0.
    checkpointSql << QStringLiteral(
                         "SELECT %1, COUNT(*), printf('%.4f', IFNULL(SUM(%6), 0)), "
                         "printf('%.4f', IFNULL(SUM(%7), 0)), SUM(CASE WHEN IntroducedStaffID > 0 THEN 1 ELSE 0 END), "
                         "COUNT(DISTINCT CAST(\"Date\" AS INTEGER)), "
                         "CASE WHEN SUM(CASE WHEN IFNULL(TechCount, 0) <> 0 THEN 1 ELSE 0 END) > 0 THEN SUM(CASE WHEN %3 > 0 THEN 1 ELSE 0 END) ELSE 0 END, "
                         "CASE WHEN SUM(CASE WHEN IFNULL(TechCount, 0) <> 0 THEN 1 ELSE 0 END) > 0 THEN SUM(CASE WHEN %4 > 0 THEN 1 ELSE 0 END) ELSE 0 END, "
                         "CASE WHEN SUM(CASE WHEN IFNULL(TechCount, 0) <> 0 THEN 1 ELSE 0 END) > 0 THEN SUM(CASE WHEN %5 > 0 THEN 1 ELSE 0 END) ELSE 0 END "
                         "FROM Slip_R WHERE %2")
                         .arg(k)
                         .arg(r, column(gvx.LargeTechCategoryOfPerm), column(gvx.LargeTechCategoryOfColor),
                              column(gvx.LargeTechCategoryOfTreatment), BenchNetPart(QStringLiteral("TechSalesWithoutTax")),
                              BenchNetPart(QStringLiteral("ItemSalesWithoutTax")));
    // These sums take part in the timing but not in the comparison. Each statement carries its own
    // semicolon, which is why they can later be joined with an empty string.
    extraSql << QStringLiteral("SELECT SUM(Value_Integer) FROM D_Staff_V WHERE %1 AND ItemID=1;").arg(r)
             << QStringLiteral("SELECT SUM(ApCount) FROM Slip_Ap WHERE %1 AND ItemType=0;").arg(r);
  }
  // The checkpoint number is the first column, so ORDER BY 1 returns the rows as checkpoints 0, 1
  // and 2. The same text serves as the compared statement and as part of the timed one.
  const QString chartSql = checkpointSql.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY 1");
  cases.push_back({QStringLiteral("成績チャート 3時点 店舗"),
                   [&] {
                     chart->SetMonth(year, month);
                     QStringList rows;
                     for (int k = 0; k < 3; ++k) {
                       const TGVXTarget* a = chart->Actuals[size_t(k)].get();
                       // The fields have to stand in the order of the statement's columns, since
                       // whole lines are compared: checkpoint, customers, technique sales, goods
                       // sales, introductions, slip dates, then perm before colour and treatment.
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
  // UNION ALL needs the same number of columns on both sides. The total has seven and the staff
  // rows have nine, so two '-' fill it up, and the page's total line carries the same two.
  const QString dailyTotal =
      QStringLiteral("SELECT 'total', COUNT(*), printf('%.4f', IFNULL(SUM(%2), 0)), "
                     "printf('%.4f', IFNULL(SUM(%3), 0)), printf('%.4f', IFNULL(SUM(Tax), 0)), "
                     "printf('%.4f', IFNULL(SUM(TotalSalesWithTax), 0)), "
                     "SUM(CASE WHEN IFNULL(TechCount, 0) <> 0 THEN 1 ELSE 0 END), '-', '-' FROM Slip_R WHERE %1")
          .arg(shopRange, BenchNetPart(QStringLiteral("TechSalesWithoutTax")), BenchNetPart(QStringLiteral("ItemSalesWithoutTax")));
  // Visits and approaches are read apart, each with zeros in the other's columns, and then added
  // per staff member. Someone with 12 visits and 3 technique approaches has one half with 12 and 0
  // and another with 0 and 3, which become one row. Claims are left out of the visits only. An
  // ItemType of 1 counts as goods, and anything else, NULL included, as technique.
  const QString dailyStaff =
      QStringLiteral("SELECT 'staff', id, SUM(cnt), printf('%.4f', SUM(tech)), printf('%.4f', SUM(item)), SUM(tac), "
                     "printf('%.4f', SUM(tas)), SUM(iac), printf('%.4f', SUM(ias)) FROM ("
                     "SELECT StaffID AS id, COUNT(*) AS cnt, IFNULL(SUM(%2), 0) AS tech, "
                     "IFNULL(SUM(%3), 0) AS item, 0 AS tac, 0 AS tas, 0 AS iac, 0 AS ias FROM Slip_V "
                     "WHERE %1 AND IFNULL(IsClaim, 0) = 0 GROUP BY StaffID UNION ALL "
                     "SELECT StaffID, 0, 0, 0, SUM(CASE WHEN ItemType = 1 THEN 0 ELSE ApCount END), "
                     "IFNULL(SUM(CASE WHEN ItemType = 1 THEN 0 ELSE ApSales END), 0), SUM(CASE WHEN ItemType = 1 THEN ApCount ELSE 0 END), "
                     "IFNULL(SUM(CASE WHEN ItemType = 1 THEN ApSales ELSE 0 END), 0) FROM Slip_Ap WHERE %1 GROUP BY StaffID) "
                     "WHERE id > 0 GROUP BY id")
          .arg(shopRange, BenchNetPart(QStringLiteral("TechSalesWithoutTax")), BenchNetPart(QStringLiteral("ItemSalesWithoutTax")));
  // In the timed text, the unary plus before ShopID keeps SQLite from using an index for that
  // term, which leaves the choice of index to the date range. The results of the reads by category
  // and by customer type aren't compared.
  cases.push_back({QStringLiteral("日報 1ヶ月 店舗"),
                   [&] {
                     daily->SetTerm(first, last);
                     QStringList rows;
                     const TGVXTotal& t = *daily->Total;
                     rows << QStringList{QStringLiteral("total"), QString::number(t.CustomerCount), BenchMoney(t.TechSales),
                                         BenchMoney(t.ItemSales), BenchMoney(t.Tax), BenchMoney(t.TotalSalesWithTax),
                                         QString::number(t.TechCount), QStringLiteral("-"), QStringLiteral("-")}
                                 .join(u'|');
                     // The page's approach figures are written in the order of the staff
                     // statement: technique count and sales first, then goods. A staff member with
                     // approaches but no visits still needs a line, with 0 customers, because the
                     // statement returns one.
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
                       QStringLiteral("SELECT CategoryID, COUNT(SlipID), SUM(%4) FROM Slip_T WHERE +ShopID BETWEEN %2 AND %2 AND %3 "
                                      "GROUP BY CategoryID;"
                                      "SELECT CustomerTypeID, COUNT(*), SUM(%5), SUM(%6), "
                                      "SUM(%7) FROM Slip_R WHERE %1 GROUP BY CustomerTypeID;")
                           .arg(shopRange)
                           .arg(shopID)
                           .arg(range, BenchNetLine(), BenchNetPart(QStringLiteral("TechSalesWithoutTax")),
                                BenchNetPart(QStringLiteral("ItemSalesWithoutTax")), BenchNetTotal()) +
                       dailyStaff + u';'});

  // The monthly report of the month: every figure its tabs show (the month's score, the staff
  // daily values of the enabled integer items, the visit reasons of the new and of the other
  // customers, the customer types, introducers, goods, goods per staff member, approaches,
  // technique categories and types) and the return rates of the month [GVX] ReturnMonths
  // before over every shop, as the grid shows them.
  const TDateTime returnMonth = IncMonth(first, -gvx.ReturnMonths);
  // The return rates look at an earlier month so that its customers have had time to come back. If
  // ReturnMonths were 3 and the month April, the range would be the whole of January, up to the
  // end of its last day.
  const QString returnRange = QStringLiteral("\"Date\" BETWEEN %1 AND %2")
                                  .arg(returnMonth, 0, 'f', 10)
                                  .arg(EndOfTheDay(EndOfTheMonth(returnMonth)), 0, 'f', 10);
  // For each visit the inner select finds the same customer's earliest later visit of the same
  // visit type, at whichever shop and in whichever month it took place. S is the gap in days and
  // stays NULL when there was none. The range text has to begin with the column name, because the
  // prefix V. is put straight in front of it.
  const QString returnVisits =
      QStringLiteral(
          "SELECT V.CustomerTypeID AS T, (SELECT MIN(W.\"Date\") FROM Slip_V W WHERE W.CustomerShopID=V.CustomerShopID "
          "AND W.CustomerID=V.CustomerID AND W.VisitTypeID=V.VisitTypeID AND W.\"Date\">V.\"Date\") - V.\"Date\" AS S "
          "FROM Slip_V V WHERE V.%1 AND V.IsClaim=0 AND V.IsShopCustomer=0")
          .arg(returnRange);
  // The return month's visits with the days to their next visit are read once into a table
  // of the shell's own, which the rates then count.
  const QString returnTable =
      QStringLiteral("DROP TABLE IF EXISTS temp.bench_rv; CREATE TEMP TABLE bench_rv AS %1;").arg(returnVisits);
  // C counts the visits of a customer type and R those followed by another within ReturnRateSpan
  // days. The gap is cut to whole days first: with a span of 90, a gap of 90.6 days still counts
  // and one of 91.0 doesn't. Visits without a positive customer type are left out.
  const auto returnCountsOf = [&](const QString& visits) {
    return QStringLiteral("SELECT T, COUNT(*) AS C, SUM(CASE WHEN S IS NOT NULL AND CAST(S AS INTEGER) <= %1 THEN 1 ELSE 0 END) AS R "
                          "FROM %2 WHERE T > 0 GROUP BY T")
        .arg(gvx.ReturnRateSpan)
        .arg(visits);
  };
  const QString returnCounts = returnCountsOf(QStringLiteral("temp.bench_rv"));
  // The expression to be summed goes in at %1. A sum over no rows is NULL in SQL, and IFNULL turns
  // it into the 0.0000 that BenchMoney writes for zero.
  const QString money = QStringLiteral("printf('%.4f', IFNULL(SUM(%1), 0))");
  // The statements differ in their number of columns, so they are run one after another and not
  // joined by UNION. The word at the start of each row keeps the tabs apart once all rows are
  // sorted together. For the technique categories, shop and slip number are merged into one key,
  // so shop 3 with slip 1520 becomes 30000001520, and two lines of a category on one slip count
  // once.
  QStringList monthlySql{
      QStringLiteral("SELECT 'score', COUNT(*), %1, %2, %3 FROM Slip_R WHERE %4")
          .arg(money.arg(BenchNetPart(QStringLiteral("TechSalesWithoutTax"))), money.arg(BenchNetPart(QStringLiteral("ItemSalesWithoutTax"))),
               money.arg(BenchNetTotal()), shopRange),
      QStringLiteral("SELECT 'staffv', StaffID, ItemID, IFNULL(SUM(Value_Integer), 0) FROM D_Staff_V WHERE ShopID=%1 AND "
                     "\"Date\" BETWEEN %2 AND %3 AND ItemID IN (SELECT ItemID FROM D_Items WHERE Status=0 AND DataType=0) "
                     "AND StaffID IN (SELECT StaffID FROM Staff) GROUP BY StaffID, ItemID")
          .arg(shopID)
          .arg(first, 0, 'f', 10)
          .arg(last, 0, 'f', 10),
      QStringLiteral("SELECT 'newreason', ReasonID, COUNT(*) FROM Slip_R WHERE %1 AND CustomerTypeID=1 AND ReasonID IN "
                     "(SELECT ReasonID FROM Reason) GROUP BY ReasonID")
          .arg(shopRange),
      QStringLiteral("SELECT 'retreason', ReasonID, COUNT(*) FROM Slip_R WHERE %1 AND IFNULL(CustomerTypeID, 0)<>1 AND ReasonID "
                     "IN (SELECT ReasonID FROM Reason) GROUP BY ReasonID")
          .arg(shopRange),
      QStringLiteral("SELECT 'ctype', CustomerTypeID, COUNT(*) FROM Slip_R WHERE %1 AND CustomerTypeID IN "
                     "(SELECT CustomerTypeID FROM c_type) GROUP BY CustomerTypeID")
          .arg(shopRange),
      QStringLiteral("SELECT 'intro', IntroducedStaffID, COUNT(*), %1 FROM Slip_R WHERE %2 AND IntroducedStaffID > 0 "
                     "GROUP BY IntroducedStaffID")
          .arg(money.arg(BenchNetTotal()), shopRange),
      QStringLiteral("SELECT 'item', ItemID, IFNULL(SUM(\"Count\"), 0), %1 FROM Slip_I WHERE %2 AND ItemID > 0 GROUP BY ItemID")
          .arg(money.arg(BenchNetLine()), shopRange),
      QStringLiteral("SELECT 'itemstaff', StaffID, IFNULL(SUM(\"Count\"), 0), %1 FROM Slip_I WHERE %2 AND StaffID > 0 "
                     "GROUP BY StaffID")
          .arg(money.arg(BenchNetLine()), shopRange),
      QStringLiteral("SELECT 'ap', StaffID, IFNULL(SUM(CASE WHEN IFNULL(ItemType, 0)=0 THEN ApCount END), 0), %1, "
                     "IFNULL(SUM(CASE WHEN IFNULL(ItemType, 0)<>0 THEN ApCount END), 0), %2 FROM Slip_Ap WHERE %3 AND "
                     "StaffID > 0 GROUP BY StaffID")
          .arg(money.arg(QStringLiteral("CASE WHEN IFNULL(ItemType, 0)=0 THEN ApSales END")),
               money.arg(QStringLiteral("CASE WHEN IFNULL(ItemType, 0)<>0 THEN ApSales END")), shopRange),
      QStringLiteral("SELECT 'techcat', CategoryID, COUNT(DISTINCT ShopID * 10000000000 + SlipID), %1 FROM Slip_T WHERE %2 "
                     "AND CategoryID > 0 GROUP BY CategoryID")
          .arg(money.arg(BenchNetLine()), shopRange)};
  {
    const QString cut = column(gvx.LargeTechCategoryOfCut), color = column(gvx.LargeTechCategoryOfColor),
                  perm = column(gvx.LargeTechCategoryOfPerm);
    // The four kinds exclude each other: cut alone, colour without perm, perm without colour, and
    // both. A slip with cut and colour is of the second kind only, and a slip with none of the
    // three is in no kind.
    const QString conditions[4] = {QStringLiteral("%1 > 0 AND %2 <= 0 AND %3 <= 0").arg(cut, color, perm),
                                   QStringLiteral("%1 > 0 AND %2 <= 0").arg(color, perm),
                                   QStringLiteral("%1 <= 0 AND %2 > 0").arg(color, perm),
                                   QStringLiteral("%1 > 0 AND %2 > 0").arg(color, perm)};
    // The kinds are numbered from 1, as the page's technique types are. The CASE around the sales
    // has no ELSE, so other slips yield NULL, which SUM passes over.
    for (int k = 0; k < 4; ++k)
      monthlySql << QStringLiteral("SELECT 'techtype', %1, IFNULL(SUM(CASE WHEN %2 THEN 1 ELSE 0 END), 0), %3 FROM Slip_R WHERE %4")
                        .arg(k + 1)
                        .arg(conditions[k], money.arg(QStringLiteral("CASE WHEN %1 THEN %2 END").arg(conditions[k], BenchNetPart(QStringLiteral("TechSalesWithoutTax")))),
                             shopRange);
  }
  // Rows 1 to 3 are the customer types, and row 4 is the rate over all positive types, including
  // any above 3. It is worked out from the summed counts and isn't a mean of the rates.
  // Multiplying by 100.0 avoids whole-number division: 37 returns in 120 visits give 30.8%. HAVING
  // drops the total when there were no visits.
  monthlySql << QStringLiteral("SELECT 'return', T, printf('%.1f%%', 100.0 * R / C) FROM (%1) WHERE T <= 3").arg(returnCounts)
             << QStringLiteral("SELECT 'return', 4, printf('%.1f%%', 100.0 * SUM(R) / SUM(C)) FROM (%1) HAVING SUM(C) > 0")
                    .arg(returnCounts);
  const auto monthlyRows = [&] {
    const TFormMonthlyReportForGVX& m = *monthly;
    QStringList rows;
    const TQaScoreItemList* score = m.ActualScore->Items();
    // An item that the score doesn't hold counts as 0, so it shows up as a differing figure
    // instead of ending the run on a null pointer.
    const auto value = [score](const char16_t* name) {
      const TQaScoreItem* item = score->FindByName(QString::fromUtf16(name));
      return item ? item->Value : 0.0L;
    };
    rows << QStringList{QStringLiteral("score"), QString::number(static_cast<long long>(value(u"総客数"))),
                        QString::number(static_cast<double>(value(u"技術売上")), 'f', 4),
                        QString::number(static_cast<double>(value(u"店販売上")), 'f', 4),
                        QString::number(static_cast<double>(value(u"総売上")), 'f', 4)}
                .join(u'|');
    for (const TStaffDailyValue* v : *m.StaffValues)
      if (v->DataType() == vtInteger)
        rows << QStringLiteral("staffv|%1|%2|%3").arg(v->Staff->ID()).arg(v->Item->ID()).arg(v->IntegerValue);
    // These lists keep their counts in Tag. Entries at zero are skipped because the grouped
    // statements return no row for a reason or customer type without slips.
    for (const auto& [name, list] : {std::pair{"newreason", m.NewReasons.get()}, std::pair{"retreason", m.ReturnReasons.get()},
                                     std::pair{"ctype", m.CustomerTypes.get()}})
      for (const TNumberedObject* r : *list)
        if (r->Tag > 0) rows << QStringLiteral("%1|%2|%3").arg(QLatin1String(name)).arg(r->ID()).arg(r->Tag);
    // For introducers CustomerCount is a number of slips, but for the two goods lists it is
    // compared with SUM("Count"), so there it holds pieces sold and not customers.
    for (const auto& [name, list] : {std::pair{"intro", m.Introducers.get()}, std::pair{"item", m.ItemTotals.get()},
                                     std::pair{"itemstaff", m.ItemStaff.get()}})
      for (const TGVXTotal* t : *list)
        rows << QStringLiteral("%1|%2|%3|%4").arg(QLatin1String(name)).arg(t->ID()).arg(t->CustomerCount).arg(BenchMoney(t->TotalSales));
    for (const TGVXTotal* t : *m.ApproachStaff)
      rows << QStringLiteral("ap|%1|%2|%3|%4|%5")
                  .arg(t->ID())
                  .arg(t->TechApCount)
                  .arg(BenchMoney(t->TechApSales))
                  .arg(t->ItemApCount)
                  .arg(BenchMoney(t->ItemApSales));
    for (const TGVXTotal* t : *m.TechCategories)
      rows << QStringLiteral("techcat|%1|%2|%3").arg(t->ID()).arg(t->CustomerCount).arg(BenchMoney(t->TechSales));
    for (const TGVXTotal* t : *m.TechTypes)
      rows << QStringLiteral("techtype|%1|%2|%3").arg(t->ID()).arg(t->CustomerCount).arg(BenchMoney(t->TechSales));
    // The rates are taken from the grid as displayed, so the rounding to one decimal is part of
    // what is compared. Empty cells and '-' stand for a rate that couldn't be formed, for which
    // the statements give no row.
    for (int r = 1; r <= 4; ++r)
      if (const QString text = m.GridReturnRate->Cells(2, r); !text.isEmpty() && text != u"-")
        rows << QStringLiteral("return|%1|%2").arg(r).arg(text);
    return rows;
  };
  // The temporary table has to be built first, since the two return statements read it. As this
  // text is also in the timed one, the cost of building it counts towards the shell's time.
  const QString monthlyCompared = returnTable + monthlySql.join(QStringLiteral(";")) + u';';
  cases.push_back({QStringLiteral("四班集計 1ヶ月 店舗"),
                   [&] {
                     monthly->SetMonth(year, month);
                     return monthlyRows();
                   },
                   monthlyCompared,
                   QStringLiteral("SELECT * FROM GVX_GroupSystemTarget WHERE \"Year\"=%1 AND \"Month\"=%2 AND ShopID=%3;")
                           .arg(year)
                           .arg(month)
                           .arg(shopID) +
                       monthlyCompared});

  // The comparisons with the organisation's averages. The national average: the ten own
  // figures of the month (the staff count of the day records, the slips and their technique
  // kinds), the national and the location's averages (0 without a row).
  const QString cutC = column(gvx.LargeTechCategoryOfCut), colorC = column(gvx.LargeTechCategoryOfColor),
                permC = column(gvx.LargeTechCategoryOfPerm), treatC = column(gvx.LargeTechCategoryOfTreatment);
  // The first four kinds exclude each other, but the fifth, treatment, looks at its own column
  // only, so a slip with colour and treatment counts in both the second and the fifth. The
  // spend-per-customer case uses all five, the national average the last four.
  const QString kindConditions[5] = {QStringLiteral("%1 > 0 AND %2 <= 0 AND %3 <= 0").arg(cutC, colorC, permC),
                                     QStringLiteral("%1 > 0 AND %2 <= 0").arg(colorC, permC),
                                     QStringLiteral("%1 <= 0 AND %2 > 0").arg(colorC, permC),
                                     QStringLiteral("%1 > 0 AND %2 > 0").arg(colorC, permC),
                                     QStringLiteral("%1 > 0").arg(treatC)};
  // Location 0 marks the national row in Avg_National, so a shop without a location must not fall
  // back to 0; it would be given the national figures as those of its area.
  const int location = shop->Location ? shop->Location->ID() : -1;
  // Both subqueries return exactly one row, so reading them together yields one row as well. With
  // 4,000,000 of technique sales, 800 customers and an average of 8 staff a day, figures 1 to 3
  // are 500000, 100 and 5000. Each division is guarded and gives 0 for a zero divisor, and 1.0 or
  // 100.0 keeps it from being cut to whole numbers. Figures 8 and 10 are constant zeros.
  QString nationalSql = QStringLiteral(
                            "WITH s AS (SELECT COUNT(*) AS n, IFNULL(SUM(%6), 0) AS t, "
                            "IFNULL(SUM(%7), 0) AS i, IFNULL(SUM(%8), 0) AS a, "
                            "SUM(CASE WHEN %2 THEN 1 ELSE 0 END) AS k2, SUM(CASE WHEN %3 THEN 1 ELSE 0 END) AS k3, "
                            "SUM(CASE WHEN %4 THEN 1 ELSE 0 END) AS k4, SUM(CASE WHEN %5 THEN 1 ELSE 0 END) AS k5 "
                            "FROM Slip_R WHERE %1), "
                            "d AS (SELECT IFNULL(AVG(Count_Staff), 0) AS st FROM D_Visit WHERE %1 AND VisitTypeID = 1) "
                            "SELECT 'own', 1, printf('%.4f', CASE WHEN st > 0 THEN 1.0 * t / st ELSE 0 END) FROM s, d UNION ALL "
                            "SELECT 'own', 2, printf('%.4f', CASE WHEN st > 0 THEN 1.0 * n / st ELSE 0 END) FROM s, d UNION ALL "
                            "SELECT 'own', 3, printf('%.4f', CASE WHEN n > 0 THEN 1.0 * t / n ELSE 0 END) FROM s UNION ALL "
                            "SELECT 'own', 4, printf('%.4f', CASE WHEN n > 0 THEN 100.0 * k2 / n ELSE 0 END) FROM s UNION ALL "
                            "SELECT 'own', 5, printf('%.4f', CASE WHEN n > 0 THEN 100.0 * k3 / n ELSE 0 END) FROM s UNION ALL "
                            "SELECT 'own', 6, printf('%.4f', CASE WHEN n > 0 THEN 100.0 * k4 / n ELSE 0 END) FROM s UNION ALL "
                            "SELECT 'own', 7, printf('%.4f', CASE WHEN n > 0 THEN 100.0 * k5 / n ELSE 0 END) FROM s UNION ALL "
                            "SELECT 'own', 8, '0.0000' UNION ALL "
                            "SELECT 'own', 9, printf('%.4f', CASE WHEN a > 0 THEN 100.0 * i / a ELSE 0 END) FROM s UNION ALL "
                            "SELECT 'own', 10, '0.0000'")
                            .arg(shopRange, kindConditions[1], kindConditions[2], kindConditions[3], kindConditions[4],
                                 BenchNetPart(QStringLiteral("TechSalesWithoutTax")), BenchNetPart(QStringLiteral("ItemSalesWithoutTax")),
                                 BenchNetTotal());
  {
    // The position in this list decides the figure's number, k + 1, so the order must match the
    // ten own figures above: PerHead_TechSales is figure 1 and Rate_Profit figure 10.
    const char* averageColumns[] = {"PerHead_TechSales", "PerHead_Count", "SalesPerCustomer", "TechRate_Color", "TechRate_Perm",
                                    "TechRate_PandC", "TechRate_Treatment", "Rate_Approach", "Rate_ItemSales", "Rate_Profit"};
    for (auto [name, loc] : {std::pair{"nat", 0}, std::pair{"area", location}})
      for (int k = 0; k < 10; ++k)
        nationalSql += QStringLiteral(" UNION ALL SELECT '%1', %2, printf('%.4f', IFNULL((SELECT %3 FROM Avg_National WHERE "
                                      "\"Year\" = %4 AND \"Month\" = %5 AND LocationID = %6), 0))")
                           .arg(QLatin1String(name))
                           .arg(k + 1)
                           .arg(QLatin1String(averageColumns[k]))
                           .arg(year)
                           .arg(month)
                           .arg(loc);
  }
  cases.push_back({QStringLiteral("全国平均 1ヶ月 店舗"),
                   [&] {
                     national->SetMonth(year, month);
                     QStringList rows;
                     // The item's ID is the number that the statement prints in its second column.
                     // Items with an empty ID have no counterpart there and are skipped.
                     for (auto [name, score] : {std::pair{"own", national->OwnScore.get()}, std::pair{"nat", national->NationalScore.get()},
                                                std::pair{"area", national->AreaScore.get()}})
                       for (const TQaScoreItem* item : *score->Items())
                         if (!item->ID.isEmpty())
                           rows << QStringLiteral("%1|%2|%3").arg(QLatin1String(name), item->ID,
                                                                  QString::number(static_cast<double>(item->Value), 'f', 4));
                     return rows;
                   },
                   nationalSql, nationalSql + u';'});

  // The customer-count analysis: the rates grid, the reasons' counts and return rates, the
  // return rates per large category and generation (the return-rate month, every shop), the
  // customer types of the month.
  QStringList largeColumns;
  for (const TVesmarLargeCategory* category : *TechLargeCategoryList)
    largeColumns << QStringLiteral("R.LargeTechCategory_%1").arg(category->ID(), 2, 10, QChar(u'0'));
  // The join to Slip_R by shop and slip number adds the reason, the generation and the large
  // category columns, which keep their own names in the temporary table and are read by those
  // names below. The next visit is found as for the monthly report.
  const QString extendedVisits =
      QStringLiteral(
          "SELECT V.CustomerTypeID AS T, R.ReasonID AS RE, R.GenerationID AS G, %2, (SELECT MIN(W.\"Date\") FROM Slip_V W "
          "WHERE W.CustomerShopID=V.CustomerShopID AND W.CustomerID=V.CustomerID AND W.VisitTypeID=V.VisitTypeID AND "
          "W.\"Date\">V.\"Date\") - V.\"Date\" AS S FROM Slip_V V, Slip_R R WHERE V.ShopID=R.ShopID AND V.SlipID=R.SlipID "
          "AND V.%1 AND V.IsClaim=0 AND V.IsShopCustomer=0")
          .arg(returnRange, largeColumns.join(QStringLiteral(", ")));
  // The return month's visits with their reason, generation, line counts of the large
  // categories and days to the next visit, read once into a table of the shell's own.
  const QString extendedTable =
      QStringLiteral("DROP TABLE IF EXISTS temp.bench_ev; CREATE TEMP TABLE bench_ev AS %1;").arg(extendedVisits);
  const QString extendedCounts = returnCountsOf(QStringLiteral("temp.bench_ev"));
  const QString returned = QStringLiteral("SUM(CASE WHEN S IS NOT NULL AND CAST(S AS INTEGER) <= %1 THEN 1 ELSE 0 END)").arg(gvx.ReturnRateSpan);
  // Each rate is the share of visits, not of customers, that were followed by another within the
  // span, so a customer who came twice in the return month is counted twice.
  const QString rateText = QStringLiteral("CASE WHEN COUNT(*) >= 1 THEN printf('%.1f%%', 100.0 * %1 / COUNT(*)) ELSE '-' END").arg(returned);
  // The rate rows carry the grid's row numbers: customer types 1 to 3 are in rows 2 to 4, hence T
  // + 1, and the total is in row 5. For slips without a known reason the test for NULL has to be
  // written out, because NULL NOT IN (...) isn't true in SQL and those slips would be lost.
  QStringList gatheringSql{
      QStringLiteral("SELECT 'rate', T + 1, CASE WHEN C >= 1 THEN printf('%.1f%%', 100.0 * R / C) ELSE '-' END FROM (%1) WHERE T <= 3")
          .arg(extendedCounts),
      QStringLiteral("SELECT 'rate', 5, printf('%.1f%%', 100.0 * SUM(R) / SUM(C)) FROM (%1) HAVING SUM(C) > 0").arg(extendedCounts),
      QStringLiteral("SELECT 'ctype', CustomerTypeID, COUNT(*) FROM Slip_R WHERE %1 AND CustomerTypeID BETWEEN 1 AND 3 "
                     "GROUP BY CustomerTypeID")
          .arg(shopRange),
      QStringLiteral("SELECT 'reason', ReasonID, COUNT(*) FROM Slip_R WHERE %1 AND ReasonID IN (SELECT ReasonID FROM Reason) "
                     "GROUP BY ReasonID")
          .arg(shopRange),
      QStringLiteral("SELECT 'unknown', COUNT(*) FROM Slip_R WHERE %1 AND (ReasonID IS NULL OR ReasonID NOT IN (SELECT ReasonID FROM Reason))")
          .arg(shopRange),
      QStringLiteral("SELECT 'rreason', RE, %1 FROM temp.bench_ev WHERE RE IS NOT NULL AND RE IN (SELECT ReasonID FROM Reason) GROUP BY RE")
          .arg(rateText)};
  // A visit counts under every large category it has lines of, so one with colour and perm is in
  // two of these statements. Generation 0 is let through although it need not be in the Generation
  // table.
  for (const TVesmarLargeCategory* category : *TechLargeCategoryList)
    gatheringSql << QStringLiteral("SELECT 'tg', %1, G, %2 FROM temp.bench_ev WHERE %3 > 0 AND (G IN (SELECT GenerationID FROM Generation) OR G = 0) "
                                   "GROUP BY G")
                        .arg(category->ID())
                        .arg(rateText, QStringLiteral("LargeTechCategory_%1").arg(category->ID(), 2, 10, QChar(u'0')));
  const QString gatheringCompared = extendedTable + gatheringSql.join(QStringLiteral(";")) + u';';
  cases.push_back({QStringLiteral("客数分析 1ヶ月 店舗"),
                   [&] {
                     gathering->SetMonth(year, month);
                     QStringList rows;
                     const TStringGrid* rate = gathering->GridRate;
                     for (int r = 2; r <= 5; ++r)
                       if (!rate->Cells(2, r).isEmpty()) rows << QStringLiteral("rate|%1|%2").arg(r).arg(rate->Cells(2, r));
                     // Slice k belongs to customer type k + 1, so the pie must have its three
                     // slices in that order. Slices at zero are left out, as the grouped statement
                     // has no row for them.
                     for (int k = 0; k < 3; ++k)
                       if (const int n = static_cast<int>(gathering->Series1->slices()[k]->value()); n > 0)
                         rows << QStringLiteral("ctype|%1|%2").arg(k + 1).arg(n);
                     const TStringGrid* reason = gathering->GridReason;
                     for (int r = 1; r < reason->RowCount(); ++r) {
                       // Here the object slot holds the reason's number itself, cast to a pointer,
                       // and must never be dereferenced. In the grid of categories and generations
                       // further down the slots hold real objects.
                       const int id = static_cast<int>(reinterpret_cast<intptr_t>(reason->Objects(0, r)));
                       // The cell shows thousands separators, so 1,234 has to become 1234 before
                       // it can be read as a number or compared with the shell's output.
                       const QString count = reason->Cells(1, r).remove(u',');
                       // The line for slips without a reason is written even at 0, because its
                       // statement counts without GROUP BY and so always returns a row. The named
                       // reasons are grouped and have a row only when there is something to count.
                       if (reason->Cells(0, r) == u"（未入力）")
                         rows << QStringLiteral("unknown|%1").arg(count);
                       else if (count.toInt() > 0)
                         rows << QStringLiteral("reason|%1|%2").arg(id).arg(count);
                       // The rate is tested apart from the count, since the two come from
                       // different months: a reason may have had visits in the return month and
                       // none in the month shown.
                       if (reason->Cells(0, r) != u"（未入力）" && !reason->Cells(2, r).isEmpty())
                         rows << QStringLiteral("rreason|%1|%2").arg(id).arg(reason->Cells(2, r));
                     }
                     const TStringGrid* tg = gathering->GridTechGeneration;
                     // The category is taken from the first cell of the row and the generation
                     // from the head of the column. Cells left empty had no visits to form a rate
                     // from.
                     for (int r = 1; r < tg->RowCount(); ++r)
                       for (int c = 1; c < tg->ColCount(); ++c)
                         if (!tg->Cells(c, r).isEmpty())
                           rows << QStringLiteral("tg|%1|%2|%3")
                                       .arg(static_cast<const TNumberedObject*>(tg->Objects(0, r))->ID())
                                       .arg(static_cast<const TNumberedObject*>(tg->Objects(c, 0))->ID())
                                       .arg(tg->Cells(c, r));
                     return rows;
                   },
                   gatheringCompared,
                   gatheringCompared +
                       QStringLiteral("SELECT GenerationID, COUNT(*) FROM Slip_R WHERE %1 GROUP BY GenerationID;").arg(shopRange) +
                       QStringLiteral("SELECT * FROM Avg_National WHERE \"Year\" = %1 AND \"Month\" = %2 AND LocationID = 0;")
                           .arg(year)
                           .arg(month)});

  // The spend-per-customer analysis: the month's customers and technique sales, the five
  // technique kinds, the technique approaches per category.
  QStringList salesSql{QStringLiteral("SELECT 'month', COUNT(*), %1 FROM Slip_R WHERE %2")
                           .arg(money.arg(BenchNetPart(QStringLiteral("TechSalesWithoutTax"))), shopRange),
                       QStringLiteral("SELECT 'ap', CategoryID, IFNULL(SUM(ApCount), 0), %1 FROM Slip_Ap WHERE %2 AND ItemType = 0 "
                                      "AND CategoryID > 0 GROUP BY CategoryID")
                           .arg(money.arg(QStringLiteral("ApSales")), shopRange)};
  // The kinds are numbered from 1 in the order of kindConditions, and the page's technique types
  // must carry the same numbers for the rows to match.
  for (int k = 0; k < 5; ++k)
    salesSql << QStringLiteral("SELECT 'kind', %1, IFNULL(SUM(CASE WHEN %2 THEN 1 ELSE 0 END), 0), %3 FROM Slip_R WHERE %4")
                    .arg(k + 1)
                    .arg(kindConditions[k], money.arg(QStringLiteral("CASE WHEN %1 THEN %2 END").arg(kindConditions[k], BenchNetPart(QStringLiteral("TechSalesWithoutTax")))),
                         shopRange);
  const QString salesCompared = salesSql.join(QStringLiteral(";")) + u';';
  cases.push_back({QStringLiteral("単価分析 1ヶ月 店舗"),
                   [&] {
                     sales->SetMonth(year, month);
                     QStringList rows;
                     rows << QStringLiteral("month|%1|%2")
                                 .arg(sales->MonthCustomers)
                                 .arg(QString::number(static_cast<double>(sales->OwnScore->Items()->GetValue(QStringLiteral("技術売上"), false, 0)), 'f', 4));
                     for (const TGVXTotal* t : *sales->TechTypes)
                       rows << QStringLiteral("kind|%1|%2|%3").arg(t->ID()).arg(t->CustomerCount).arg(BenchMoney(t->TechSales));
                     for (const TGVXTotal* t : *sales->ApproachCategories)
                       rows << QStringLiteral("ap|%1|%2|%3").arg(t->ID()).arg(t->TechApCount).arg(BenchMoney(t->TechApSales));
                     return rows;
                   },
                   salesCompared,
                   salesCompared + QStringLiteral("SELECT * FROM Avg_National WHERE \"Year\" = %1 AND \"Month\" = %2 AND LocationID = 0;")
                                       .arg(year)
                                       .arg(month)});

  std::printf("month %04d-%02d, shop %d, staff member %d, tax type %d\n", year, month, shopID, staffID, int(taxType));
  std::printf("%-32s %12s %12s %7s  %s\n", "case", "page ms", "sqlite3 ms", "ratio", "figures");
  int differ = 0;
  for (const TTargetBenchCase& c : cases) {
    // The argument only has to be contained in the name, so 日報 runs the daily report alone and 店舗
    // runs every case of the shop.
    if (!args.Only.isEmpty() && !c.Name.contains(args.Only)) continue;
    QStringList ours;
    BenchHourglassSeen() = true;
    // Every run of the call overwrites the rows, so the second function hands over those of the
    // latest run. The compared and the timed statements are passed separately because the timed
    // one may hold reads whose results aren't compared.
    const TBenchComparison r = BenchCompareWithShell(
        file, c.Sql, args.Rounds, args.Repeats, [&] { ours = c.Call(); }, [&] { return ours; }, c.TimedSql);
    // Most statements have no ORDER BY, and the page has an order of its own, so both lists are
    // sorted on copies before they are compared.
    QStringList a = r.Ours, b = r.First.Rows;
    a.sort();
    b.sort();
    const bool same = BenchSameRows(a, b);
    // The first row that differs, to say which figure.
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    // The page's figure or time comes before the shell's throughout, so a ratio above 1 means that
    // the page is slower. When one list is just the start of the other, at is past its end and
    // value() yields an empty text for that side. A shell time of 0 prints a ratio of 0 and avoids
    // a division by zero.
    std::printf("%-32s %12.3f %12.3f %7.2f  %s%s\n", c.Name.toUtf8().constData(), r.ModuleMs, r.ShellMs,
                r.ShellMs > 0 ? r.ModuleMs / r.ShellMs : 0.0,
                same ? qPrintable(QStringLiteral("same (%1 rows)").arg(a.size()))
                     : qPrintable(QStringLiteral("DIFFER: %1 / %2 (%3 / %4 rows) %5").arg(a.value(at), b.value(at)).arg(a.size()).arg(b.size()).arg(r.First.Error)),
                BenchHourglassSeen() ? ", hourglass shown" : ", NO HOURGLASS");
    // A long run shows each case as soon as it is finished, even when the output goes to a file or
    // a pipe.
    std::fflush(stdout);
    // A case can fail with equal figures, if one of its loads ran without the hourglass.
    if (!same || !BenchHourglassSeen()) ++differ;
  }
  // The plan of a staff member's shares of the month, which the target analysis of a staff
  // member reads day by day: through the catalogue's index of the shares by staff and day.
  if (args.Only.isEmpty() || QStringLiteral("目標と実績 1ヶ月 スタッフ").contains(args.Only)) {
    TShopDailyDataList days(true);
    days.Build(first, last);
    days.SetShop(shop);
    // The load is run just before the check so that QueryTool holds the statement whose plan is
    // wanted; another query through the same tool in between would put a different plan to the
    // test. A plan that fails the check counts like a differing case.
    GetDModuleMonthly()->LoadStaffDailyResults(staff, &days, ResultDistribution);
    if (!BenchPrintQueryPlan(QStringLiteral("目標と実績 スタッフの分配売上"), GetDModuleMonthly()->QueryTool,
                             QStringLiteral("Slip_Ms$ByStaff")))
      ++differ;
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  // The pages are released while the salon is still open, since they were given objects from its
  // master lists. Left to the end of main, they would be destroyed only after BenchCloseSalon. The
  // cases refer to these pointers, so none of them may be called from here on.
  analyze.reset();
  chart.reset();
  daily.reset();
  monthly.reset();
  national.reset();
  gathering.reset();
  sales.reset();
  BenchCloseSalon();
  return differ == 0 ? 0 : 1;
}
