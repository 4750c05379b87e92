// The purpose wizards' searches of the campaign list on the large folder: the "キャンペーン"
// wizard (twelve months of visits) and the lapsed wizard (the month four months ago, no visit
// after it), each the page's own search (work tables, then the statement, under its wait
// window) beside one hand-written statement giving the same customers that the sqlite3 shell
// runs on the same file. The compared rows are the customers' shop and number with what each
// carries (its last visit's shop, staff member and day, its number of memos for the next
// visit); the timed statement reads their whole records, last visits and memos, as the page does. The module's figure is the page's
// search alone (the stored search is made before the clock starts and freed after it stops);
// the statement's is the shell's own timer. Rounds take turns, the medians are printed, of
// the wall times and of the processor times (this thread's; the shell's user + system).
//
//   bench_dm_wizards [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]
//
// Today is the day of the folder's latest slip; the shop is this PC's (shop 1). Nothing is
// written into the folder: the work tables are the connection's own.

#include "bench/common/BenchArgs.h"
#include "bench/common/BenchSalon.h"
#include "bench/common/BenchShell.h"
#include "bench/gen/VesmarGenData.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/VesmarSearch.h"
#include "mail/campaigns/VesmarActionListFm.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "ui/controls/XvWaitDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Watches the wait window: how often it came up and how long it stayed.
class TBenchWaitWatch : public QObject {
 public:
  int Shows = 0;
  double UpMs = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      ++Shows;
      FUp.start();
    } else if (event->type() == QEvent::Hide && FUp.isValid()) {
      UpMs = FUp.nsecsElapsed() / 1e6;
      FUp.invalidate();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QElapsedTimer FUp;
};

QString BenchDay(TDateTime d) { return QString::number(std::floor(d), 'f', 0); }

// The processor time (user + system, milliseconds) of one run of the statement in the shell,
// by the shell's own timer over the repeats: on a loaded machine the wall figures of both
// sides swing with the other processes, their processor times much less.
double BenchShellCpuMs(const QString& file, const QString& sql, int repeats) {
  QByteArray input = ".output /dev/null\n.timer on\n";
  for (int i = 0; i < repeats; ++i) input += sql.toUtf8() + '\n';
  QProcess p;
  p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(-1);
  static const QRegularExpression timer(QStringLiteral("user ([0-9.]+) sys ([0-9.]+)"));
  double seconds = 0;
  for (auto m = timer.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); m.hasNext();) {
    const QRegularExpressionMatch one = m.next();
    seconds += one.captured(1).toDouble() + one.captured(2).toDouble();
  }
  return seconds * 1000 / repeats;
}

// This thread's processor time in milliseconds.
double BenchThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct TWizardBenchCase {
  QString Name;
  TActionWizard Wizard;
  QString Where;  // the hand statement's customers (shop, number)
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TBenchArgs args;
  if (!ParseBenchArgs(app.arguments(), args,
                      "bench_dm_wizards [--large DIR | --root DIR] [--rounds N] [--repeats N] [--case TEXT]"))
    return 2;
  QTemporaryDir temp;
  const QString large = BenchLargeFolder(args, temp.path());
  if (!GenerateSalonFolderIfMissing(large, LargeFolderOptions(), "bench_dm_wizards")) return 1;
  BenchOpenSalon(large);
  const QString file = BenchDatabaseFile();
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  const TDateTime today =
      std::floor(session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip_R")).toDouble());
  TVesmarClock::SetFixedNow(today + 0.5);
  Environment->ApplicationKinds.Include(akFront);

  TFormActionList* page = GetFormActionList();
  page->RefreshPage();
  TShop* shop = page->Shop();
  if (!shop) {
    std::fprintf(stderr, "the page has no shop: this PC's shop is missing\n");
    return 1;
  }
  TBenchWaitWatch watch;
  page->XvWaitDialog1->Form()->installEventFilter(&watch);

  // The hand statements pair customers and slips by shop and number (the program's text
  // columns carry a collation the shell does not know); the lapsed one takes the month's
  // visitors except those who came again.
  const QString s = QString::number(shop->ID());
  const QString visitors = QStringLiteral(
      "SELECT R.CustomerShopID, R.CustomerID FROM Slip_R R WHERE R.\"Date\" >= %2 AND R.\"Date\" < %3 AND "
      "R.ShopID = %1 "
      "AND R.CustomerShopID = %1 AND R.CustomerID > 0 AND R.IsClaim = 0");
  const TDateTime yearStart = StartOfTheMonth(IncMonth(today, -12));
  const TDateTime lapsedStart = StartOfTheMonth(IncMonth(today, -4));
  const TDateTime lapsedEnd = EndOfTheMonth(lapsedStart);
  const TWizardBenchCase cases[] = {
      {QStringLiteral("キャンペーン (12 months)"), TActionWizard::Campaign,
       visitors.arg(s, BenchDay(yearStart), BenchDay(today + 1))},
      {QStringLiteral("ごぶさた (lapsed)"), TActionWizard::Lost,
       visitors.arg(s, BenchDay(lapsedStart), BenchDay(lapsedEnd + 1)) +
           QStringLiteral(
               " EXCEPT SELECT V.CustomerShopID, V.CustomerID FROM Slip_V V WHERE V.\"Date\" >= %1 AND "
               "V.IsClaim = 0")
               .arg(BenchDay(lapsedEnd + 1))},
  };
  std::printf("today %s, shop %d, %d rounds of %d\n",
              qPrintable(FormatDateTime(QStringLiteral("yyyy/mm/dd"), today)), shop->ID(), args.Rounds,
              args.Repeats);
  std::printf("%-28s %12s %12s %7s   %s\n", "case", "module ms", "sqlite3 ms", "ratio",
              "cpu ms: module, sqlite3, ratio");
  int faults = 0;
  for (const TWizardBenchCase& c : cases) {
    if (!args.Only.isEmpty() && !c.Name.contains(args.Only)) continue;
    const QString where =
        QStringLiteral(" FROM Customer C WHERE (C.ShopID, C.CustomerID) IN (") + c.Where + u')';
    // Each customer found carries its last visit (the first visit row in slip order, claims
    // left out, of its latest day at any shop, claims counted for the day) and its memos for
    // the next visit (those stored, and one for each kind of approach it had within the year):
    // compared as the visit's shop, staff member and day and the number of memos; the timed
    // statement reads the whole records, the visit and the stored memos' rows.
    const QString last = QStringLiteral(
        "l AS (SELECT c.S, c.I, (SELECT MAX(W.\"Date\") FROM Slip_V W WHERE W.CustomerShopID=c.S AND W.CustomerID=c.I) AS D "
        "FROM c), "
        "v AS (SELECT l.S, l.I, (SELECT V.rowid FROM Slip_V V WHERE V.CustomerShopID=l.S AND V.CustomerID=l.I AND "
        "V.CustomerID>0 AND IFNULL(V.IsClaim,0)=0 AND V.\"Date\"=l.D ORDER BY V.ShopID, V.SlipID, V.VisitTypeID LIMIT 1) AS RID "
        "FROM l), "
        "ap AS (SELECT R.CustomerShopID AS S, R.CustomerID AS I, COUNT(DISTINCT A.ItemType) AS N FROM Slip_Ap A JOIN Slip_R R "
        "ON R.ShopID=A.ShopID AND R.SlipID=A.SlipID WHERE A.\"Date\">=%1 GROUP BY 1, 2) ")
                             .arg(BenchDay(IncYear(today, -1)));
    const QString found = QStringLiteral("WITH c AS MATERIALIZED (SELECT C.ShopID AS S, C.CustomerID AS I") + where + QStringLiteral("), ");
    const QString keys =
        found + last +
        QStringLiteral("SELECT v.S, v.I, IFNULL((SELECT ShopID FROM Shop WHERE ShopID=X.ShopID),''), "
                       "IFNULL((SELECT StaffID FROM Staff WHERE StaffID=X.StaffID),''), IFNULL(X.\"Date\",''), "
                       "(SELECT COUNT(*) FROM Customer_Next N WHERE N.ShopID=v.S AND N.CustomerID=v.I) + IFNULL(ap.N, 0) "
                       "FROM v LEFT JOIN Slip_V X ON X.rowid=v.RID LEFT JOIN ap ON ap.S=v.S AND ap.I=v.I ORDER BY 1, 2;");
    const QString whole = found + last +
                          QStringLiteral("SELECT C.*, X.ShopID, X.StaffID, X.\"Date\", ap.N FROM v JOIN Customer C ON C.ShopID=v.S AND "
                                         "C.CustomerID=v.I LEFT JOIN Slip_V X ON X.rowid=v.RID LEFT JOIN ap ON ap.S=v.S AND ap.I=v.I; "
                                         "SELECT N.* FROM Customer_Next N WHERE (N.ShopID, N.CustomerID) IN (") +
                          c.Where + QStringLiteral(") ORDER BY N.ShopID, N.CustomerID, N.InputShopID, N.No;");
    // One search of the page: the result made before and freed after the clock, so the
    // figure is the search alone (its work tables, the statement and the records read).
    bool waitShown = true;
    double lastCpuMs = 0;
    const auto search = [&](QStringList* keysOut) {
      auto result = TCustomerSearchResult::New();
      ActionWizardSearch(c.Wizard, result->Option(), shop, Date());
      const int before = watch.Shows;
      QElapsedTimer t;
      t.start();
      const double cpu = BenchThreadCpuMs();
      if (!page->RunSearch(result.get())) std::fprintf(stderr, "the search failed (see the error log)\n");
      const double ms = t.nsecsElapsed() / 1e6;
      lastCpuMs = BenchThreadCpuMs() - cpu;
      if (watch.Shows != before + 1 || page->XvWaitDialog1->Showing()) waitShown = false;
      if (keysOut)
        for (TCustomer* customer : *result->Customers())
          *keysOut << QStringLiteral("%1|%2|%3|%4|%5|%6")
                          .arg(CustomerShopID(customer))
                          .arg(customer->ID())
                          .arg(customer->LastShop ? QString::number(customer->LastShop->ID()) : QString())
                          .arg(customer->LastVisitStaff ? QString::number(customer->LastVisitStaff->ID()) : QString())
                          .arg(customer->LastShop ? QString::number(customer->LastDate, 'f', 6) : QString())
                          .arg(customer->NextMemos()->Count());
      return ms;
    };
    TBenchComparison r;
    search(&r.Ours);
    r.First = RunShellStatement(file, keys);
    std::vector<double> module, shell, moduleCpu, shellCpu;
    for (int round = 0; round < args.Rounds; ++round) {
      double sum = 0, cpu = 0;
      for (int k = 0; k < args.Repeats; ++k) {
        sum += search(nullptr);
        cpu += lastCpuMs;
      }
      module.push_back(sum / args.Repeats);
      moduleCpu.push_back(cpu / args.Repeats);
      shell.push_back(RunShellStatement(file, whole, args.Repeats).StatementSeconds * 1000);
      shellCpu.push_back(BenchShellCpuMs(file, whole, args.Repeats));
    }
    r.ModuleMs = BenchMedian(module);
    r.ShellMs = BenchMedian(shell);
    const double mCpu = BenchMedian(moduleCpu), sCpu = BenchMedian(shellCpu);
    QStringList a = r.Ours, b = r.First.Rows;
    a.sort();
    b.sort();
    const bool same = r.First.Error.isEmpty() && BenchSameRows(a, b);
    std::printf(
        "%-28s %12.1f %12.1f %7.2f   cpu %8.1f %8.1f %6.2f  %s, wait window %s (up %.0f ms)\n",
        c.Name.toUtf8().constData(), r.ModuleMs, r.ShellMs, r.ShellMs > 0 ? r.ModuleMs / r.ShellMs : 0.0,
        mCpu, sCpu, sCpu > 0 ? mCpu / sCpu : 0.0,
        same ? qPrintable(QStringLiteral("same %1 customers").arg(a.size()))
             : qPrintable(QStringLiteral("DIFFER: %1 / %2 rows, %3 %4")
                                  .arg(a.size())
                                  .arg(b.size())
                                  .arg(BenchFirstDifference(a, b), r.First.Error)),
        waitShown ? "shown" : "NOT SHOWN", watch.UpMs);
    std::fflush(stdout);
    if (!same || !waitShown) ++faults;
  }
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  TVesmarClock::ClearFixedNow();
  BenchCloseSalon();
  return faults == 0 ? 0 : 1;
}
