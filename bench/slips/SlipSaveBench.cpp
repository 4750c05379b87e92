// Slip saving and loading on a large data folder: generates a folder with N settled slip
// lines (default 1,000,000: 100,000 slips of 10 lines, with their header, summary and
// visit-type rows, by plain SQL inserts), then times
//   (a) the settled save of a new 10-line slip, alone (median of 50),
//   (b) the same while 3 other processes save slips into the same shop ([Database]
//       DataShared=1, [SaveLock] Interval=10 ms),
//   (c) LoadSlip of stored slips with all parts (median of 200).
//
//   bench_slips [lines] [folder]     (the folder is kept when given, made and removed if not)
//   bench_slips --child <folder>     (a contending process: saves until <folder>/stop exists)

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "database/DModuleNew.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/TextLiterals.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const SlipBenchTables[] = {
    "Slip.db",    "Slip_R.db",   "Slip_V.db",   "Slip_T.db",   "Slip_I.db",   "Slip_C.db",   "Slip_Ap.db",
    "Slip_W.db",  "Slip_TD.db",  "Slip_Ms.db",  "_Slip.db",    "_Slip_R.db",  "_Slip_V.db",  "_Slip_T.db",
    "_Slip_I.db", "_Slip_C.db",  "_Slip_Ap.db", "_Slip_W.db",  "_Slip_TD.db", "_Slip_Ms.db", "Slip_Log.db",
    "Customer.db", "Customer_Prepaid.db", "Customer_Next.db", "Cust_Pt.db", "Customer_Category.db",
    "Customer_Tech.db", "Customer_DeadAddress.db", "Customer_Relation.db"};

struct SlipBenchMasters {
  TShop* Shop = nullptr;
  std::vector<TVesmarMenuItem*> Menus;
  TStaff* Staff = nullptr;
};

void SlipBenchStart(const QString& folder, bool create) {
  if (create) {
    QDir(folder).mkpath(F("Database/Locks"));
    QDir(folder).mkpath(F("Logs"));
    QString ini = F("[General]\nCompanyID=7\nShopID=1\n[Database]\nDataShared=1\n[SaveLock]\nMaxTryCount=2000\n"
                    "Interval=10\n[Slip]\nEnabledUpdateLog=1\n");
    ini.replace(F("\n"), F("\r\n"));
    QFile file(folder + F("/Vesmar_J.ini"));
    file.open(QIODevice::WriteOnly);
    file.write(ToCp932(ini));
  }
  SetRemoteSessionProbe([] { return false; });
  InitializeEnvironments({}, folder);
  TDModuleCustom::SetDataFolderSettingsProvider([] {
    TDataFolderSettings s;
    s.DatabaseDir = Environment->DatabaseDir;
    s.DataShared = Environment->DataShared;
    return s;
  });
  InitShopCustomer();
  if (create) {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : SlipBenchTables) creator.CreateTableIfMissing(F(table));
  }
}

SlipBenchMasters SlipBenchMakeMasters() {
  SlipBenchMasters m;
  m.Shop = TShop::NewWithID(1, U("銀座店")).release();
  ShopList->AddItem(m.Shop, false);
  CurrentShop = m.Shop;
  ShopCustomer->Shop = m.Shop;
  CustomerTypeList->AddItem(TCustomerType::NewWithID(2, U("再来")).release(), false);
  m.Staff = TStaff::NewWithID(3, U("山田")).release();
  AllStaffList->AddItem(m.Staff, false);
  for (int v = 1; v <= 3; ++v) {
    TVisitType* vt = TVisitType::NewWithID(v, U("来店")).release();
    VisitTypeList->AddItem(vt, false);
    ShopVisitTypeList->AddItem(vt, false);
  }
  for (int i = 0; i < 10; ++i) {
    auto menu = TVesmarMenuItem::NewWithKind(i < 8 ? 0 : 1);
    menu->SetID(100 + i);
    menu->SetCaption(U("メニュー") + QString::number(i));
    menu->Price = Currency(1000 + 500 * i);
    m.Menus.push_back(menu.get());
    (i < 8 ? AllTechMenuList : ItemMenuList)->AddItem(menu.release(), false);
  }
  return m;
}

std::unique_ptr<TVesmarSlip> SlipBenchSlip(const SlipBenchMasters& m, int customerID) {
  auto slip = TVesmarSlip::New();
  slip->Shop = m.Shop;
  auto c = TCustomer::New();
  c->SetID(customerID);
  c->Shop = m.Shop;
  c->FamilyName = U("鈴木");
  c->FirstName = U("一郎");
  slip->SetCustomer(std::move(c));
  slip->SetDate(EncodeDate(2024, 3, 1));
  slip->InTime = slip->Date + 0.4;
  slip->OutTime = slip->Date + 0.45;
  TVesmarSlipVisitType* vt = slip->VisitTypes()->GetItem(0);
  vt->SetEnabled(true);
  vt->SetStaff(m.Staff);
  for (TVesmarMenuItem* menu : m.Menus) {
    TVesmarSlipItemList* list = menu->ItemType == 0 ? slip->Techs() : slip->Items();
    TVesmarSlipItem* line = list->GetItem(list->AddMenu(menu));
    if (!line->Staffs.empty()) line->Staffs[0] = m.Staff;
    slip->Approaches()->AddMenuItem(menu)->Staff = m.Staff;
  }
  return slip;
}

void SlipBenchGenerate(int lines) {
  std::shared_ptr<TDbSession> s = TDbSession::ForFolder(Environment->DatabaseDir);
  TDbTransaction tx(*s);
  const int slips = std::max(1, lines / 10);
  const TDateTime start = EncodeDate(2015, 1, 1);
  for (int id = 1; id <= slips; ++id) {
    const double date = start + id / 50;
    const int customer = 1 + id % 5000;
    s->ExecNative(F("INSERT INTO Slip (ShopID, SlipID, \"Date\", Status, CustomerID, CustomerShopID, IsShopCustomer, "
                    "UpdateCount, Memo) VALUES (1, ?, ?, 3, ?, 1, 0, 0, '')"),
                  {id, date, customer});
    s->ExecNative(F("INSERT INTO Slip_R (ShopID, SlipID, \"Date\", Status, CustomerID, CustomerShopID, "
                    "TotalSalesWithoutTax) VALUES (1, ?, ?, 3, ?, 1, 12000)"),
                  {id, date, customer});
    s->ExecNative(F("INSERT INTO Slip_V (ShopID, SlipID, VisitTypeID, \"Date\", StaffID, CustomerID) "
                    "VALUES (1, ?, 1, ?, 3, ?)"),
                  {id, date, customer});
    for (int no = 0; no < 10; ++no)
      s->ExecNative(F("INSERT INTO Slip_T (ShopID, SlipID, \"No\", Status, TechID, Price, Off, SalesWithoutTax, "
                      "\"Date\") VALUES (1, ?, ?, 0, ?, 1500, 0, 1500, ?)"),
                    {id, no, 100 + no % 8, date});
  }
  for (int c = 1; c <= 5000; ++c)
    s->ExecNative(F("INSERT INTO Customer (ShopID, CustomerID, FamilyName, FirstName) VALUES (1, ?, ?, ?)"),
                  {c, U("鈴木"), U("一郎")});
  tx.Commit();
}

double SlipBenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double SlipBenchTimeSaves(const SlipBenchMasters& m, int count) {
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    auto slip = SlipBenchSlip(m, 1 + i % 5000);
    QElapsedTimer t;
    t.start();
    if (GetDModuleSlip()->SaveSlip(slip.get(), false) <= 0) std::fprintf(stderr, "save failed\n");
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  return SlipBenchMedian(ms);
}

int SlipBenchChild(const QString& folder) {
  SlipBenchStart(folder, false);
  SlipBenchMasters m = SlipBenchMakeMasters();
  GetDModuleSlip()->ShowSaveErrors = false;
  int i = 0;
  while (!QFile::exists(folder + F("/stop"))) {
    auto slip = SlipBenchSlip(m, 1 + (i++ % 5000));
    GetDModuleSlip()->SaveSlip(slip.get(), false);
  }
  ResetDataModules();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() >= 3 && args[1] == F("--child")) return SlipBenchChild(args[2]);
  const int lines = args.size() > 1 ? args[1].toInt() : 1000000;
  QTemporaryDir temp;
  const QString folder = args.size() > 2 ? args[2] : temp.path();
  SlipBenchStart(folder, true);
  SlipBenchMasters m = SlipBenchMakeMasters();
  QElapsedTimer t;
  t.start();
  SlipBenchGenerate(lines);
  std::printf("generated %d slip lines in %.1f s\n", lines, t.elapsed() / 1000.0);
  GetDModuleSlip()->ShowSaveErrors = false;
  SlipBenchTimeSaves(m, 5);  // warm up
  std::printf("settled save of a 10-line slip, alone:        median %.2f ms (50 saves)\n", SlipBenchTimeSaves(m, 50));

  QFile::remove(folder + F("/stop"));
  std::vector<std::unique_ptr<QProcess>> children;
  for (int p = 0; p < 3; ++p) {
    auto child = std::make_unique<QProcess>();
    child->start(QCoreApplication::applicationFilePath(), {F("--child"), folder});
    children.push_back(std::move(child));
  }
  // Measure only once the contenders are saving (each first builds its last-visit tables).
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  const int before = session->SelectValue(F("SELECT COUNT(*) FROM Slip")).toInt();
  QElapsedTimer ready;
  ready.start();
  while (session->SelectValue(F("SELECT COUNT(*) FROM Slip")).toInt() < before + 30 && ready.elapsed() < 120000)
    QThread::msleep(50);
  const int contendStart = session->SelectValue(F("SELECT COUNT(*) FROM Slip")).toInt();
  QElapsedTimer contend;
  contend.start();
  std::printf("settled save of a 10-line slip, 3 contending: median %.2f ms (50 saves)\n", SlipBenchTimeSaves(m, 50));
  const int contendSaves = session->SelectValue(F("SELECT COUNT(*) FROM Slip")).toInt() - contendStart;
  std::printf("  (all 4 processes together: %d saves in %.1f s)\n", contendSaves, contend.elapsed() / 1000.0);
  QFile stop(folder + F("/stop"));
  stop.open(QIODevice::WriteOnly);
  stop.close();
  for (auto& child : children) child->waitForFinished(60000);

  std::vector<double> loads;
  const int maxID = TDbSession::ForFolder(Environment->DatabaseDir)->SelectValue(F("SELECT MAX(SlipID) FROM Slip")).toInt();
  for (int i = 0; i < 200; ++i) {
    auto slip = TVesmarSlip::New();
    QElapsedTimer lt;
    lt.start();
    GetDModuleSlip()->LoadSlip(1, 1 + (i * 997) % maxID, slip.get(), false);
    loads.push_back(lt.nsecsElapsed() / 1e6);
  }
  std::printf("LoadSlip, all parts:                          median %.2f ms (200 loads)\n", SlipBenchMedian(loads));
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  return 0;
}
