// The quick customer search on a large customer table: generates C customers (default
// 100,000) of shop 1 with readings, names and telephone numbers, then times the search by a
// reading, by a customer number and by part of a telephone number as the dialog runs them
// (the statement of the word's kind and the customer list filled from it), each the best
// of five runs. Target: below 50 ms each.
//
//   bench_quick_search [customers] [folder]   (a given folder is kept and reused)

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "customers/data/VesmarCustomerDm.h"
#include "customers/quicksearch/EasySearchCustomer.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

void QuickBenchGenerate(TDbSession& s, int customers) {
  const QStringList kana = {QStringLiteral("やまだ"), QStringLiteral("たなか"), QStringLiteral("すずき"),
                            QStringLiteral("さとう"), QStringLiteral("たかはし"), QStringLiteral("いとう"),
                            QStringLiteral("わたなべ"), QStringLiteral("なかむら")};
  const QStringList kanji = {QStringLiteral("山田"), QStringLiteral("田中"), QStringLiteral("鈴木"), QStringLiteral("佐藤"),
                             QStringLiteral("高橋"), QStringLiteral("伊藤"), QStringLiteral("渡辺"), QStringLiteral("中村")};
  std::mt19937 rng(11);
  TDbTransaction tx(s);
  for (int id = 1; id <= customers; ++id) {
    const int n = static_cast<int>(rng() % kana.size());
    const QString tel = QStringLiteral("0%1-%2-%3")
                            .arg(3 + rng() % 7)
                            .arg(1000 + rng() % 9000)
                            .arg(1000 + rng() % 9000);
    s.ExecNative(QStringLiteral("INSERT INTO Customer (ShopID, CustomerID, CustomerKey, FamilyName, FirstName, "
                                "KanaFamilyName, KanaFirstName, Tel1, Tel1ID, Birthday) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 16)"),
                 {id, QStringLiteral("1-%1").arg(id), kanji.at(n) + QString::number(id % 97), QStringLiteral("花子"),
                  kana.at(n) + QChar(0x3041 + id % 80), QStringLiteral("はなこ"), tel, QString(tel).remove(u'-')});
  }
  tx.Commit();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int customers = argc > 1 ? atoi(argv[1]) : 100000;
  QTemporaryDir temp;
  const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temp.path();
  QDir(root).mkpath(QStringLiteral("Database/Locks"));
  QFile ini(root + QStringLiteral("/Vesmar_J.ini"));
  ini.open(QIODevice::WriteOnly);
  ini.write("[General]\r\nCompanyID=7\r\nShopID=1\r\n");
  ini.close();
  InitializeEnvironments({}, root);
  InstallDataFolderSettings();
  ShopList->Add(TShop::NewWithID(1, QStringLiteral("店1")).release());
  CurrentShop = ShopList->FindByID(1);
  const QString folder = Environment->DatabaseDir;
  auto session = TDbSession::ForFolder(folder);
  if (!session->TableExists(QStringLiteral("Customer"))) {
    TDModuleNew creator(folder, [](const QString&) {}, {7, 1});
    for (const char* table : {"Customer.db", "Customer_Next.db", "Slip.db", "Slip_R.db", "Slip_V.db"})
      creator.CreateTableIfMissing(QString::fromLatin1(table));
    QElapsedTimer g;
    g.start();
    QuickBenchGenerate(*session, customers);
    std::printf("generated %d customers in %.1f s\n", customers, g.elapsed() / 1000.0);
  }
  TDModuleCustomer* m = GetDModuleCustomer();
  const std::pair<const char*, QString> words[] = {
      {"reading", QStringLiteral("やまだぁ")}, {"number", QStringLiteral("12345")}, {"telephone", QStringLiteral("03-5555")}};
  for (const auto& [name, word] : words) {
    double best = 1e9;
    int rows = 0;
    for (int run = 0; run < 5; ++run) {
      QElapsedTimer t;
      t.start();
      const TEasySearchStatement st = MakeEasySearchStatement(word, 1);
      TCustomerList list;
      rows = m->SearchCustomers(st.SQL, &list, st.Params);
      best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    std::printf("quick search by %-10s %8.2f ms (%d customers)%s\n", name, best, rows, best < 50 ? "" : "  ABOVE 50 ms");
  }
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  FinalizeEnvironments();
  return 0;
}
