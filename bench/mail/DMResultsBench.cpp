// The direct-mail reads on a large data folder (a generated salon folder of bench/gen):
//   (a) CheckDMResults for a campaign of 10,000 recipients over the last three months of the
//       folder's visits, and
//   (b) LoadDMActionListOfCustomer for 1,000 of those recipients, one after the other,
// each through the data module (inside this process) beside one hand-written statement giving
// the same figures in the sqlite3 shell on the same file (the shell's own timer, so starting
// the shell is not counted; for (b) the statement run once per customer in one shell). The
// figures are compared first (each recipient's first visit of the period; each recipient's
// campaign numbers), then the call and the statement take turns, round by round, and the
// medians are printed; it exits 3 when a figure differs.
//
// The generator makes no campaigns: on a folder without them this program makes, through
// the data module, shop 1's campaign "ベンチマーク1万人" of 10,000 customers of every shop
// and twelve monthly campaigns of 3,000 customers each, and keeps them for the next run.
//
//   bench_dm_results <root of an installation>

#include "bench/common/BenchShell.h"
#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DatabaseStatistics.h"
#include "mail/campaigns/VesmarActionDM.h"
#include "mail/campaigns/VesmarActions.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>

namespace {

const char* const BenchCampaignCaption = "ベンチマーク1万人";
constexpr int BenchRecipients = 10000;

int BenchCampaignID(TDbSession& s) {
  const QVariant id =
      s.SelectValue(QStringLiteral("SELECT ActionID FROM Act_DM WHERE ShopID = 1 AND Caption = ?"),
                    {QString::fromUtf8(BenchCampaignCaption)});
  return id.isNull() ? 0 : id.toInt();
}

// Campaigns of shop 1 made through the data module: the large one and twelve monthly ones.
int BenchMakeCampaigns(TDbSession& s, TDateTime end) {
  const auto rows = s.SelectRows(QStringLiteral(
      "SELECT ShopID, CustomerID, PostNo1, PostNo2, Address1, Address2 FROM Customer WHERE CustomerID > 0 "
      "ORDER BY CustomerID, ShopID LIMIT 40000"));
  std::vector<std::unique_ptr<TCustomer>> customers;
  for (const auto& r : rows) {
    auto c = TCustomer::New();
    c->Shop = ShopList->FindByID(r[0].toInt());
    c->SetID(r[1].toInt());
    c->Address()->SetPostNo1(r[2].toString());
    c->Address()->SetPostNo2(r[3].toString());
    c->Address()->SetAddress1(r[4].toString());
    c->Address()->SetAddress2(r[5].toString());
    customers.push_back(std::move(c));
  }
  if (static_cast<int>(customers.size()) < BenchRecipients) {
    std::fprintf(stderr, "the folder holds fewer than %d customers\n", BenchRecipients);
    return 0;
  }
  std::mt19937 rng(73);
  QElapsedTimer t;
  t.start();
  for (int month = 12; month >= 0; --month) {
    auto a = TDMAction::New();
    a->Shop = ShopList->FindByID(1);
    a->Date = IncMonth(end, -month);
    a->SetCaption(month == 0 ? QString::fromUtf8(BenchCampaignCaption)
                             : QStringLiteral("月例DM %1").arg(month));
    std::vector<TCustomer*> picked;
    if (month == 0) {
      for (int i = 0; i < BenchRecipients; ++i) picked.push_back(customers[static_cast<size_t>(i)].get());
    } else {
      for (int i = 0; i < 3000; ++i) picked.push_back(customers[rng() % customers.size()].get());
      std::sort(picked.begin(), picked.end());
      picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
    }
    for (TCustomer* c : picked) a->Customers()->AddItem(c, true);
    if (GetDModuleAction()->SaveDMAction(a.get()) < 0) {
      std::fprintf(stderr, "the campaign could not be saved (see the error log)\n");
      return 0;
    }
  }
  std::printf("campaigns made through SaveDMAction: 13 (%d recipients in all) in %.2f s\n",
              s.SelectValue(QStringLiteral("SELECT COUNT(*) FROM DM_List")).toInt(), t.elapsed() / 1000.0);
  return BenchCampaignID(s);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_dm_results <root of an installation>\n");
    return 2;
  }
  InitializeEnvironments({}, QString::fromLocal8Bit(argv[1]));
  InstallDataFolderSettings();
  auto session = TDbSession::ForFolder(Environment->DatabaseDir);
  for (const auto& r : session->SelectRows(QStringLiteral("SELECT ShopID FROM Shop ORDER BY ShopID")))
    ShopList->Add(TShop::NewWithID(r[0].toInt(), QStringLiteral("店%1").arg(r[0].toInt())).release());
  CurrentShop = ShopList->FindByID(1);
  if (!CurrentShop) {
    std::fprintf(stderr, "the folder has no shop 1\n");
    return 1;
  }
  const TDateTime end = session->SelectValue(QStringLiteral("SELECT MAX(\"Date\") FROM Slip_V")).toDouble();
  const TDateTime start = IncMonth(end, -3) + 1;
  int actionID = BenchCampaignID(*session);
  if (actionID <= 0) actionID = BenchMakeCampaigns(*session, end);
  if (actionID <= 0) return 1;
  // Timed on a folder with the planner's statistics, as the start-up maintenance keeps them
  // (without them the recipients' lookup walks the shop's whole list).
  if (DatabaseStatisticsNeeded(*session)) {
    QElapsedTimer t;
    t.start();
    UpdateDatabaseStatistics(*session, 0);
    std::printf("statistics taken in %.1f s\n", t.elapsed() / 1000.0);
  }
  const QString file = session->FileName();

  // (a) the results of the large campaign
  TCustomerList recipients(true);
  TDMActionResultList results(true);
  for (const auto& r : session->SelectRows(
           QStringLiteral(
               "SELECT CustomerShopID, CustomerID FROM DM_List WHERE ShopID = 1 AND ActionID = ? ORDER BY "
               "CustomerShopID, CustomerID"),
           {actionID})) {
    auto c = TCustomer::New();
    c->Shop = ShopList->FindByID(r[0].toInt());
    c->SetID(r[1].toInt());
    TCustomer* copy = static_cast<TCustomer*>(recipients.AddItem(c.get(), true));
    results.AddItem(TDMActionResult::New(copy).release(), false);
  }
  // Each recipient's first visit of the period (0 without one), by shop and number.
  const auto visitRows = [&] {
    std::vector<std::pair<std::pair<int, int>, QString>> rows;
    for (TDMActionResult* r : results)
      rows.push_back({{r->Customer->Shop->ID(), r->Customer->ID()},
                      QStringLiteral("%1|%2|%3").arg(r->Customer->Shop->ID()).arg(r->Customer->ID()).arg(r->VisitDate, 0, 'f', 6)});
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (const auto& row : rows) out << row.second;
    return out;
  };
  const QString check =
      QStringLiteral(
          "SELECT l.CustomerShopID, l.CustomerID, IFNULL((SELECT MIN(v.\"Date\") FROM Slip_V v WHERE "
          "v.CustomerShopID = l.CustomerShopID AND v.CustomerID = l.CustomerID AND v.\"Date\" >= %1 AND v.\"Date\" < %2 AND "
          "COALESCE(v.IsClaim, 0) = 0), 0) FROM DM_List l WHERE l.ShopID = 1 AND l.ActionID = %3 ORDER BY 1, 2")
          .arg(std::floor(start), 0, 'f', 1)
          .arg(std::floor(end) + 1, 0, 'f', 1)
          .arg(actionID);
  int differ = 0;
  const auto report = [&](const char* name, const TBenchComparison& r) {
    std::printf("%-28s module %9.1f ms   sqlite3 %9.1f ms   ratio %.2f   %s\n", name, r.ModuleMs, r.ShellMs,
                r.ShellMs > 0 ? r.ModuleMs / r.ShellMs : 0.0,
                r.Same ? qPrintable(QStringLiteral("same (%1 rows, %2 cells)").arg(r.Ours.size()).arg(BenchCellCount(r.Ours)))
                       : qPrintable(QStringLiteral("DIFFER: ") + BenchFirstDifference(r.Ours, r.First.Rows) + u' ' + r.First.Error));
    std::fflush(stdout);
    if (!r.Same) ++differ;
  };
  const TBenchComparison a = BenchCompareWithShell(
      file, check, 5, 1, [&] { GetDModuleAction()->CheckDMResults(&results, start, end); }, visitRows);
  std::printf("period %s to %s, %d recipients, %d came\n",
              qPrintable(FormatDateTime(QStringLiteral("yyyy/mm/dd"), start)),
              qPrintable(FormatDateTime(QStringLiteral("yyyy/mm/dd"), end)), results.Count(),
              results.VisitedCount());
  report("CheckDMResults", a);

  // (b) the campaigns of 1,000 recipients, one load a recipient: compared as each recipient's
  // campaign numbers; the timed statements read the whole campaign rows, one a recipient.
  const int customers = std::min(1000, recipients.Count());
  QStringList listedRows;
  QString keys, script;
  for (int i = 0; i < customers; ++i) {
    const TCustomer* c = recipients.GetItem(i);
    const QString of = QStringLiteral(
                           "FROM Act_DM A WHERE A.ShopID = 1 AND A.ActionID IN (SELECT L.ActionID FROM DM_List L "
                           "WHERE L.ShopID = 1 AND L.CustomerShopID = %1 AND L.CustomerID = %2) ORDER BY A.ActionID;\n")
                           .arg(c->Shop->ID())
                           .arg(c->ID());
    keys += QStringLiteral("SELECT %1, %2, A.ActionID ").arg(c->Shop->ID()).arg(c->ID()) + of;
    script += QStringLiteral("SELECT A.* ") + of;
  }
  const TBenchComparison b = BenchCompareWithShell(
      file, keys, 3, 1,
      [&] {
        listedRows.clear();
        TDMActionList campaigns(true);
        for (int i = 0; i < customers; ++i) {
          TCustomer* c = recipients.GetItem(i);
          campaigns.Clear();
          GetDModuleAction()->LoadDMActionListOfCustomer(c, &campaigns);
          QList<int> ids;
          for (const TDMAction* action : campaigns) ids << action->ID();
          std::sort(ids.begin(), ids.end());
          for (int id : ids) listedRows << QStringLiteral("%1|%2|%3").arg(c->Shop->ID()).arg(c->ID()).arg(id);
        }
      },
      [&] { return listedRows; }, script);
  report("LoadDMActionListOfCustomer", b);
  std::printf("load %s\n", BenchLoadAverage().toUtf8().constData());
  return differ == 0 ? 0 : 3;
}
