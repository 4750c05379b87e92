// The last-visit work tables on an existing data folder (a generated salon folder of bench/):
// times TDModuleLastVisit::BuildCustomerLastVisitData, which the first settled save of a run
// builds, as the best of three runs, with the rows of each work table.
//
//   bench_last_visit <root of an installation>

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "customers/data/DModuleLastVisit.h"
#include "platform/db/DbSession.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_last_visit <root of an installation>\n");
    return 2;
  }
  InitializeEnvironments({}, QString::fromLocal8Bit(argv[1]));
  InstallDataFolderSettings();
  ShopList->Add(TShop::NewWithID(Environment->ShopID, QStringLiteral("店")).release());
  CurrentShop = ShopList->FindByID(Environment->ShopID);
  auto session = TDbSession::ForFolder(Environment->DatabaseDir);
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    QElapsedTimer t;
    t.start();
    if (GetDModuleLastVisit()->BuildCustomerLastVisitData() < 0) {
      std::fprintf(stderr, "the build failed (see the error log)\n");
      return 1;
    }
    best = std::min(best, t.elapsed() / 1.0);
  }
  std::printf("last-visit work tables: %.0f ms (best of 3)\n", best);
  for (const char* table : {"~CustomerLastVisit_0", "~CustomerLastVisit_1", "~CustomerLastVisit",
                            "~CustomerLastVisit_All", "~Customer_Ap"})
    if (session->TableExists(QString::fromLatin1(table)))
      std::printf("  %-26s %lld rows\n", table,
                  session->SelectValue(QStringLiteral("SELECT COUNT(*) FROM temp.\"%1\"").arg(QString::fromLatin1(table)))
                      .toLongLong());
  return 0;
}
