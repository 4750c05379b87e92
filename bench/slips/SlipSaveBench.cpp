// Slip saving and loading, each figure beside its anchor: SQLite writing the same rows (the
// rows the module stored for a slip, written again as a new slip with the same deletions by
// key and the same change-log row) in one transaction on the same file, through its C API on
// a connection of its own. Saves and anchors are interleaved; medians; the machine's load is
// printed with each figure.
//
// Two kinds of folder:
//   bench_slips [lines] [folder]       a folder of N settled slip lines (default 1,000,000:
//                                      100,000 slips of 10 lines, by plain SQL inserts), masters
//                                      in memory; the folder is kept when given
//   bench_slips --salon <root>         a salon made by bench/gen (vesmar_gendata): its masters
//                                      are loaded as the program loads them, the slip uses a
//                                      prepaid course of one of its customers, and the first
//                                      settled save after a start is timed (the start-up
//                                      maintenance, the background damage check and last-visit
//                                      build as Vesmar_J starts them; the save follows once the
//                                      damage check has ended); the saves stay in the folder
// then times
//   (a) the settled save of a new 10-line slip, alone (median of 50), and the anchor,
//   (b) the same while 3, then 7 other processes save slips into the same shop ([Database]
//       DataShared, [SaveLock] Interval 10 ms), and the anchor meanwhile: the saves per second
//       of all processes together, the slowest save of any process, and what the measuring
//       process's COMMITs took,
//   (c) LoadSlip of stored slips with all parts (median of 200).
//
//   then (d) the floor: 4 and 8 processes writing the anchor's rows, each commit under the save
//       lock, for 5 s: the saves per second that SQLite alone reaches through the one lock
//
//   --alone (after the other arguments): (a) only, for profiles (valgrind --tool=callgrind
//       --toggle-collect='*SlipBenchSave*' or '*TSlipBenchAnchor::Run*' counts each side)
//
//   bench_slips --cold <root>          a salon made by bench/gen, its database dropped from the
//                                      system's cache first: the start as Vesmar_J's splash makes
//                                      it, and at once a check-in, a settled save, a reservation
//                                      and another program's save (the sqlite3 shell), each timed
//                                      beside the end of the background damage check; then the
//                                      check alone on the cold file (the saves stay in the folder);
//                                      --no-check: the same writes with no check running
//
//   bench_slips --kill <root> [rounds [save|upgrade|target|salary|evaluation]]
//                                      a salon made by bench/gen (a copy: it writes): a settled
//                                      save, the start's upgrade (indexes and statistics made
//                                      again), a target save, a salary month's recalculation and
//                                      an evaluation save killed at random moments, `rounds`
//                                      times each (default 30; one kind only when named), each
//                                      kill followed by the engine's integrity check and what
//                                      was saved looked up whole
//
//   bench_slips --child <folder>       a contending process: saves until <folder>/stop exists
//   bench_slips --child-salon <root>   the same on a salon

#include "bench/common/BenchSalon.h"
#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/model/WorkClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "customers/data/DModuleLastVisit.h"
#include "database/DModuleMaintenance.h"
#include "database/DatabaseStatistics.h"
#include "database/DModuleNew.h"
#include "frontdesk/reserve/VesmarReserveClasses.h"
#include "frontdesk/reserve/VesmarReserveDm.h"
#include "master/VesmarMasterDm.h"
#include "platform/db/DbFunctions.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/TextLiterals.h"
#include "salary/model/VesmarSalaryClasses.h"
#include "salary/storage/VesmarSalaryDm.h"
#include "scores/evaluation/VesmarEstimateDm.h"
#include "scores/evaluation/VesmarEstimations.h"
#include "scores/model/VesmarScores.h"
#include "scores/targets/VesmarMonthlyDm.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

const char* const SlipBenchTables[] = {
    "Slip.db",    "Slip_R.db",   "Slip_V.db",   "Slip_T.db",   "Slip_I.db",   "Slip_C.db",   "Slip_Ap.db",
    "Slip_W.db",  "Slip_TD.db",  "Slip_Ms.db",  "_Slip.db",    "_Slip_R.db",  "_Slip_V.db",  "_Slip_T.db",
    "_Slip_I.db", "_Slip_C.db",  "_Slip_Ap.db", "_Slip_W.db",  "_Slip_TD.db", "_Slip_Ms.db", "Slip_Log.db",
    "Customer.db", "Customer_Prepaid.db", "Customer_Next.db", "Cust_Pt.db", "Customer_Category.db",
    "Customer_Tech.db", "Customer_DeadAddress.db", "Customer_Relation.db"};

// The settled tables of one slip, in the order the module rewrites them.
const char* const SlipBenchSlipParts[] = {"Slip",   "Slip_R",  "Slip_V", "Slip_T",  "Slip_I",
                                          "Slip_C", "Slip_Ap", "Slip_W", "Slip_TD", "Slip_MS"};

QString SlipBenchLoad() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 0) return F("load ?");
  return QStringLiteral("load %1 %2 %3")
      .arg(load[0], 0, 'f', 1)
      .arg(load[1], 0, 'f', 1)
      .arg(load[2], 0, 'f', 1);
}

double SlipBenchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// ---- the anchor ------------------------------------------------------------------------------

// SQLite alone, writing the rows of a stored slip again as a new slip: the number read, the
// ten deletions by key, every row inserted, the course rows the slip uses counted and
// updated, the change-log row numbered and inserted; one transaction, the connection set as
// the layer sets its own (rollback journal, synchronous FULL, the CP932 collation, the busy
// wait).
class TSlipBenchAnchor {
 public:
  TSlipBenchAnchor(const QString& fileName, int shopID, int slipID) : FShopID(shopID) {
    if (sqlite3_open_v2(QFile::encodeName(fileName).constData(), &FDb, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error("anchor: cannot open the database");
    RegisterDbFunctions(FDb);
    TDbSession::SetBusyWait(FDb, &FBusyTimeoutMs);
    Exec("PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=FULL");
    for (const char* part : SlipBenchSlipParts) Capture(QString::fromLatin1(part), "SlipID", slipID);
    Capture(F("Slip_Log"), "SlipID", slipID, true);
    const auto courses =
        Rows(F("SELECT DISTINCT PrepaidID FROM Slip_T WHERE ShopID=? AND SlipID=? AND PrepaidID>0"),
             {shopID, slipID});
    for (const auto& row : courses) FCourses.push_back(row[0].toInt());
    FMax = Prepare(F("SELECT MAX(SlipID) FROM Slip WHERE ShopID=?"));
    FLogNo = Prepare(F("SELECT MAX(\"No\") FROM Slip_Log WHERE ShopID=? AND SlipID=?"));
    FCourseSum =
        Prepare(F("SELECT SUM(Price), COUNT(*), MAX(\"Date\") FROM Slip_T WHERE ShopID=? AND PrepaidID=? "
                  "AND PrepaidNo=2"));
    FCourseSet =
        Prepare(F("UPDATE Customer_Prepaid SET UsedValue=?, LastUsed=? WHERE ShopID=? AND PrepaidID=?"));
  }
  ~TSlipBenchAnchor() {
    for (sqlite3_stmt* s : FStatements) sqlite3_finalize(s);
    sqlite3_close_v2(FDb);
  }
  TSlipBenchAnchor(const TSlipBenchAnchor&) = delete;
  TSlipBenchAnchor& operator=(const TSlipBenchAnchor&) = delete;

  int RowCount() const {
    size_t n = FCourses.size();
    for (const TPart& p : FParts) n += p.Rows.size();
    return static_cast<int>(n);
  }

  // Milliseconds of one new slip.
  double Run() {
    QElapsedTimer t;
    t.start();
    Exec("BEGIN IMMEDIATE");
    const int id = Value(FMax, {FShopID}).toInt() + 1;
    for (TPart& p : FParts) {
      if (p.Delete) Step(p.Delete, {FShopID, id});
      for (auto row : p.Rows) {
        row[static_cast<size_t>(p.SlipColumn)] = id;
        if (p.IsLog) row[static_cast<size_t>(p.NoColumn)] = Value(FLogNo, {FShopID, id}).toInt() + 1;
        Step(p.Insert, QVariantList(row.begin(), row.end()));
      }
    }
    for (int course : FCourses) {
      sqlite3_reset(FCourseSum);
      Bind(FCourseSum, {FShopID, course});
      QVariant used, last;
      if (sqlite3_step(FCourseSum) == SQLITE_ROW) {
        used = TDbSession::ColumnValue(FCourseSum, 1);
        last = TDbSession::ColumnValue(FCourseSum, 2);
      }
      sqlite3_reset(FCourseSum);
      Step(FCourseSet, {used, last, FShopID, course});
    }
    Exec("COMMIT");
    return t.nsecsElapsed() / 1e6;
  }

 private:
  struct TPart {
    sqlite3_stmt* Delete = nullptr;
    sqlite3_stmt* Insert = nullptr;
    int SlipColumn = 0;
    int NoColumn = -1;
    bool IsLog = false;
    std::vector<std::vector<QVariant>> Rows;
  };

  void Capture(const QString& table, const char* slipColumn, int slipID, bool log = false) {
    TPart p;
    p.IsLog = log;
    const auto columns = Rows(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table), {});
    QStringList names, marks;
    for (size_t i = 0; i < columns.size(); ++i) {
      const QString name = columns[i][1].toString();
      if (name.compare(QLatin1String(slipColumn), Qt::CaseInsensitive) == 0)
        p.SlipColumn = static_cast<int>(i);
      if (name.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0) p.NoColumn = static_cast<int>(i);
      names << TDbSession::QuoteIdent(name);
      marks << F("?");
    }
    p.Rows =
        Rows(QStringLiteral("SELECT %1 FROM \"%2\" WHERE ShopID=? AND SlipID=?").arg(names.join(u','), table),
             {FShopID, slipID});
    if (!log) p.Delete = Prepare(QStringLiteral("DELETE FROM \"%1\" WHERE ShopID=? AND SlipID=?").arg(table));
    p.Insert = Prepare(
        QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')));
    FParts.push_back(std::move(p));
  }
  sqlite3_stmt* Prepare(const QString& sql) {
    sqlite3_stmt* s = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v3(FDb, u.constData(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("anchor: ") + sqlite3_errmsg(FDb));
    FStatements.push_back(s);
    return s;
  }
  static void Bind(sqlite3_stmt* s, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i) TDbSession::Bind(s, i + 1, values[i]);
  }
  void Step(sqlite3_stmt* s, const QVariantList& values) {
    sqlite3_reset(s);
    Bind(s, values);
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("anchor: ") + sqlite3_errmsg(FDb));
  }
  QVariant Value(sqlite3_stmt* s, const QVariantList& values) {
    sqlite3_reset(s);
    Bind(s, values);
    QVariant v;
    if (sqlite3_step(s) == SQLITE_ROW) v = TDbSession::ColumnValue(s, 0);
    sqlite3_reset(s);
    return v;
  }
  std::vector<std::vector<QVariant>> Rows(const QString& sql, const QVariantList& values) {
    sqlite3_stmt* s = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(FDb, u.constData(), -1, &s, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("anchor: ") + sqlite3_errmsg(FDb));
    Bind(s, values);
    std::vector<std::vector<QVariant>> rows;
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<QVariant> row(static_cast<size_t>(sqlite3_column_count(s)));
      for (size_t c = 0; c < row.size(); ++c) row[c] = TDbSession::ColumnValue(s, static_cast<int>(c));
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return rows;
  }
  void Exec(const char* sql) {
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error(std::string("anchor: ") + sqlite3_errmsg(FDb));
  }

  sqlite3* FDb = nullptr;
  const int FBusyTimeoutMs = 60000;
  int FShopID;
  std::vector<TPart> FParts;
  std::vector<int> FCourses;
  std::vector<sqlite3_stmt*> FStatements;
  sqlite3_stmt* FMax = nullptr;
  sqlite3_stmt* FLogNo = nullptr;
  sqlite3_stmt* FCourseSum = nullptr;
  sqlite3_stmt* FCourseSet = nullptr;
};

// ---- slips -----------------------------------------------------------------------------------

// What a bench slip is made of.
struct TSlipBenchMasters {
  TShop* Shop = nullptr;
  TStaff* Staff = nullptr;
  std::vector<TVesmarMenuItem*> Techs;  // 8 in all: the last one uses the course when there is one
  std::vector<TVesmarMenuItem*> Goods;  // 2
  int CustomerID = 1;
  int CustomerShopID = 1;
  TVesmarMenuItem* Dose = nullptr;  // the course's use, with its course number
  int CourseID = 0;
  TDateTime Date = 0;
};

std::unique_ptr<TVesmarSlip> SlipBenchSlip(const TSlipBenchMasters& m, int customerID) {
  auto slip = TVesmarSlip::New();
  slip->Shop = m.Shop;
  auto c = TCustomer::New();
  c->SetID(customerID);
  c->Shop = ShopList->FindByID(m.CustomerShopID);
  if (!c->Shop) c->Shop = m.Shop;
  c->FamilyName = U("鈴木");
  c->FirstName = U("一郎");
  slip->SetCustomer(std::move(c));
  slip->SetDate(m.Date);
  slip->InTime = slip->Date + 0.4;
  slip->OutTime = slip->Date + 0.45;
  TVesmarSlipVisitType* vt = slip->VisitTypes()->GetItem(0);
  vt->SetEnabled(true);
  vt->SetStaff(m.Staff);
  auto add = [&](TVesmarMenuItem* menu) {
    TVesmarSlipItemList* list = menu->ItemType == 0 ? slip->Techs() : slip->Items();
    TVesmarSlipItem* line = list->GetItem(list->AddMenu(menu));
    if (!line->Staffs.empty()) line->Staffs[0] = m.Staff;
    slip->Approaches()->AddMenuItem(menu)->Staff = m.Staff;
    return line;
  };
  for (TVesmarMenuItem* menu : m.Techs) add(menu);
  if (m.Dose && m.CourseID > 0) add(m.Dose)->PrepaidRefID = m.CourseID;
  for (TVesmarMenuItem* menu : m.Goods) add(menu);
  return slip;
}

int SlipBenchSave(const TSlipBenchMasters& m, int customerID) {
  auto slip = SlipBenchSlip(m, customerID);
  const int id = GetDModuleSlip()->SaveSlip(slip.get(), false);
  if (id <= 0)
    std::fprintf(stderr, "save failed: %s\n", GetDModuleSlip()->LastSaveError.toUtf8().constData());
  return id;
}

// ---- a folder of plain-SQL slips ---------------------------------------------------------------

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
  InstallDataFolderSettings();
  InitShopCustomer();
  if (create) {
    TDModuleNew creator(Environment->DatabaseDir, [](const QString&) {}, {7, 1});
    for (const char* table : SlipBenchTables) creator.CreateTableIfMissing(F(table));
  }
}

TSlipBenchMasters SlipBenchMakeMasters() {
  TSlipBenchMasters m;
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
    (i < 8 ? m.Techs : m.Goods).push_back(menu.get());
    (i < 8 ? AllTechMenuList : ItemMenuList)->AddItem(menu.release(), false);
  }
  m.Date = EncodeDate(2024, 3, 1);
  return m;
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

// ---- a generated salon -------------------------------------------------------------------------

// The settings and the data folder as Vesmar_J takes them, the save lock of a shared folder.
void SlipBenchStartSalon(const QString& root) {
  BenchOwnFolderPaths(root);
  SetRemoteSessionProbe([] { return false; });
  InitializeEnvironments({}, root);
  Environment->DataShared = true;
  Environment->MaxTryCount = 2000;
  Environment->Interval = 10;
  QFile lock(Environment->SaveLockFileName);
  if (lock.open(QIODevice::WriteOnly)) lock.close();
  InstallDataFolderSettings();
  InitShopCustomer();
}

// The masters as the program loads them; a customer of the PC's shop who holds a head-spa
// course with uses left (the slip uses it once more), eight techniques, two goods.
TSlipBenchMasters SlipBenchSalonMasters() {
  GetDModuleMaster();
  TSlipBenchMasters m;
  m.Shop = CurrentShop ? CurrentShop : ShopList->First();
  if (!m.Shop) throw std::runtime_error("the salon has no shop");
  for (TStaff* s : *AllStaffList)
    if (s->Shop() == m.Shop) {
      m.Staff = s;
      break;
    }
  for (TVesmarMenuItem* menu : *AllTechMenuList) {
    if (menu->PrepaidItemType == 2) m.Dose = menu;
    if (menu->PrepaidItemType == 0 && m.Techs.size() < (m.Dose ? 7u : 8u)) m.Techs.push_back(menu);
  }
  for (TVesmarMenuItem* menu : *ItemMenuList)
    if (m.Goods.size() < 2) m.Goods.push_back(menu);
  const auto rows =
      TDbSession::ForFolder(Environment->DatabaseDir)
          ->SelectRows(F("SELECT PrepaidID, CustomerShopID, CustomerID FROM Customer_Prepaid WHERE "
                         "ShopID=? AND PrepaidType=1 AND CustomerID>0 ORDER BY UsedValue, PrepaidID "
                         "LIMIT 1"),
                       {m.Shop->ID()});
  if (!rows.empty() && m.Dose) {
    m.CourseID = rows[0][0].toInt();
    m.CustomerShopID = rows[0][1].toInt();
    m.CustomerID = rows[0][2].toInt();
    if (m.Techs.size() > 7) m.Techs.resize(7);
  } else {
    m.CustomerShopID = m.Shop->ID();
  }
  m.Date = Date();
  return m;
}

// ---- the runs ----------------------------------------------------------------------------------

int SlipBenchChild(const QString& folder, bool salon) {
  TSlipBenchMasters m;
  if (salon) {
    SlipBenchStartSalon(folder);
    RunDatabaseMaintenance(nullptr, {});
    m = SlipBenchSalonMasters();
  } else {
    SlipBenchStart(folder, false);
    m = SlipBenchMakeMasters();
  }
  // Its saves and its slowest one, for the measuring process (written when it stops).
  int saves = 0, failed = 0;
  double slowest = 0, first = -1, slowestWait = 0;
  int i = 0;
  // What the slowest save waited for the save lock, and what it took after it: the save's
  // write transaction begins the moment the lock is held (its BEGIN IMMEDIATE, seen by the
  // engine's trace).
  double slowestAfter = 0;
  static QElapsedTimer clock;
  static qint64 begunAt = -1;
  clock.start();
  sqlite3_trace_v2(
      TDbSession::ForFolder(Environment->DatabaseDir)->Handle(), SQLITE_TRACE_STMT,
      [](unsigned, void*, void* stmt, void*) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql && qstrnicmp(sql, "BEGIN IMMEDIATE", 15) == 0 && begunAt < 0) begunAt = clock.nsecsElapsed();
        return 0;
      },
      nullptr);
  while (!QFile::exists(folder + F("/stop"))) {
    const qint64 start = clock.nsecsElapsed();
    begunAt = -1;
    const int id = SlipBenchSave(m, salon ? m.CustomerID : 1 + (i++ % 5000));
    const qint64 end = clock.nsecsElapsed();
    const double ms = (end - start) / 1e6;
    if (first < 0)
      first = ms;
    else if (ms > slowest) {
      slowest = ms;
      slowestWait = begunAt >= 0 ? (begunAt - start) / 1e6 : ms;
      slowestAfter = begunAt >= 0 ? (end - begunAt) / 1e6 : 0;
    }
    ++(id > 0 ? saves : failed);
  }
  sqlite3_trace_v2(TDbSession::ForFolder(Environment->DatabaseDir)->Handle(), 0, nullptr, nullptr);
  ResetDataModules();
  QFile out(folder + QStringLiteral("/child-%1.txt").arg(QCoreApplication::applicationPid()));
  if (out.open(QIODevice::WriteOnly))
    out.write(QStringLiteral("%1 %2 %3 %4 %5 %6 %7\n")
                  .arg(saves)
                  .arg(failed)
                  .arg(slowest, 0, 'f', 1)
                  .arg(TDbSession::BackgroundCheckWalks())
                  .arg(first, 0, 'f', 1)
                  .arg(slowestWait, 0, 'f', 1)
                  .arg(slowestAfter, 0, 'f', 1)
                  .toUtf8());
  return 0;
}

// The statements COMMIT of the measuring process's connection, in milliseconds: what its
// saves waited for the other processes' readers (and the damage check) at their ends.
std::vector<double>& SlipBenchCommits() {
  static std::vector<double> commits;
  return commits;
}
void SlipBenchTraceCommits(bool on) {
  sqlite3* db = TDbSession::ForFolder(Environment->DatabaseDir)->Handle();
  if (!on) {
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return;
  }
  SlipBenchCommits().clear();
  sqlite3_trace_v2(
      db, SQLITE_TRACE_PROFILE,
      [](unsigned, void*, void* stmt, void* ns) {
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
        if (sql && qstrnicmp(sql, "COMMIT", 6) == 0)
          SlipBenchCommits().push_back(*static_cast<const sqlite3_int64*>(ns) / 1e6);
        return 0;
      },
      nullptr);
}

struct TSlipBenchFigures {
  double Save = 0, Anchor = 0, Slowest = 0;
};

// Saves and anchors by turns; prints both medians and their ratio.
TSlipBenchFigures SlipBenchSavesBesideAnchor(const char* what, const TSlipBenchMasters& m, TSlipBenchAnchor& anchor,
                                             int count, bool salon, double* anchorAlone) {
  std::vector<double> saves, anchors;
  for (int i = 0; i < count; ++i) {
    QElapsedTimer t;
    t.start();
    SlipBenchSave(m, salon ? m.CustomerID : 1 + i % 5000);
    saves.push_back(t.nsecsElapsed() / 1e6);
    anchors.push_back(anchor.Run());
  }
  TSlipBenchFigures f;
  f.Save = SlipBenchMedian(saves);
  f.Anchor = SlipBenchMedian(anchors);
  f.Slowest = saves.empty() ? 0 : *std::max_element(saves.begin(), saves.end());
  if (anchorAlone && *anchorAlone <= 0) *anchorAlone = f.Anchor;
  const double base = anchorAlone && *anchorAlone > 0 ? *anchorAlone : f.Anchor;
  std::printf(
      "settled save of a 10-line slip, %-13s median %7.2f ms   anchor %7.2f ms   ratio %.2f to the anchor "
      "alone, %.2f to the anchor beside it; slowest %.0f ms (%d saves, %s)\n",
      what, f.Save, f.Anchor, f.Save / base, f.Save / std::max(0.001, f.Anchor), f.Slowest, count,
      SlipBenchLoad().toUtf8().constData());
  std::fflush(stdout);
  return f;
}

// The contended phase: `contenders` other processes save slips into the same shop meanwhile.
// Printed: the saves per second of all processes together, the measuring process's median and
// slowest save, the anchor beside it, the slowest save of any process, and what the measuring
// process's COMMITs took.
void SlipBenchContended(const QString& folder, bool salon, const TSlipBenchMasters& m,
                        TSlipBenchAnchor& anchor, double* anchorAlone, int contenders) {
  QFile::remove(folder + F("/stop"));
  for (const QString& f : QDir(folder).entryList({F("child-*.txt")}, QDir::Files)) QFile::remove(folder + u'/' + f);
  std::vector<std::unique_ptr<QProcess>> children;
  for (int p = 0; p < contenders; ++p) {
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(),
                 {salon ? F("--child-salon") : F("--child"), folder});
    children.push_back(std::move(child));
  }
  // Measured only once the contenders are saving.
  std::shared_ptr<TDbSession> session = TDbSession::ForFolder(Environment->DatabaseDir);
  auto count = [&] { return session->SelectValue(F("SELECT COUNT(*) FROM Slip")).toInt(); };
  const int before = count();
  QElapsedTimer ready;
  ready.start();
  while (count() < before + 10 * contenders && ready.elapsed() < 300000) QThread::msleep(50);
  const int contendStart = count();
  QElapsedTimer contend;
  contend.start();
  SlipBenchTraceCommits(true);
  const QString what = QStringLiteral("%1 contending").arg(contenders);
  const TSlipBenchFigures f =
      SlipBenchSavesBesideAnchor(what.toUtf8().constData(), m, anchor, 50, salon, anchorAlone);
  SlipBenchTraceCommits(false);
  // The anchor's rows are no saves: each of its runs writes one slip.
  const int together = count() - contendStart - 50;
  const double seconds = contend.elapsed() / 1000.0;
  QFile stop(folder + F("/stop"));
  stop.open(QIODevice::WriteOnly);
  stop.close();
  for (auto& child : children) child->waitForFinished(120000);
  QFile::remove(folder + F("/stop"));
  double slowest = f.Slowest;
  int failed = 0, reported = 0, walks = 0;
  double firstSlowest = 0, slowestWait = 0, slowestAfter = 0;
  for (const QString& name : QDir(folder).entryList({F("child-*.txt")}, QDir::Files)) {
    QFile file(folder + u'/' + name);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QStringList parts = QString::fromUtf8(file.readAll()).split(u' ');
    file.close();
    QFile::remove(file.fileName());
    if (parts.size() < 3) continue;
    ++reported;
    failed += parts[1].toInt();
    slowest = std::max(slowest, parts[2].toDouble());
    if (parts.size() > 3) walks += parts[3].toInt();
    if (parts.size() > 5) {
      firstSlowest = std::max(firstSlowest, parts[4].toDouble());
      if (parts[2].toDouble() >= slowest) {
        slowestWait = parts[5].toDouble();
        slowestAfter = parts.size() > 6 ? parts[6].toDouble() : 0;
      }
    }
  }
  std::vector<double>& commits = SlipBenchCommits();
  const double commitMax = commits.empty() ? 0 : *std::max_element(commits.begin(), commits.end());
  std::printf("  %d processes together: %d saves in %.1f s = %.1f saves/s; slowest save of any process %.0f ms "
              "(%d of %d contenders reported, %d saves failed); the measuring process's COMMITs: median %.2f ms, "
              "slowest %.1f ms (%zu); damage-check walks of the contenders: %d; the contenders' first saves (their "
              "start) took up to %.0f ms, their slowest after it waited %.0f ms for the save lock and took %.0f ms "
              "after it\n",
              contenders + 1, together, seconds, together / std::max(0.001, seconds), slowest, reported, contenders,
              failed, SlipBenchMedian(commits), commitMax, commits.size(), walks, firstSlowest, slowestWait,
              slowestAfter);
  std::printf("  | %d contending | %.1f saves/s | median %.1f ms | slowest %.0f ms | anchor %.1f ms | ratio %.2f | %s |\n",
              contenders, together / std::max(0.001, seconds), f.Save, slowest, f.Anchor,
              f.Save / std::max(0.001, f.Anchor), SlipBenchLoad().toUtf8().constData());
  std::fflush(stdout);
}

void SlipBenchLoads() {
  std::vector<double> loads;
  auto session = TDbSession::ForFolder(Environment->DatabaseDir);
  const int shop = CurrentShop ? CurrentShop->ID() : 1;
  const int maxID = session->SelectValue(F("SELECT MAX(SlipID) FROM Slip WHERE ShopID=?"), {shop}).toInt();
  for (int i = 0; i < 200; ++i) {
    auto slip = TVesmarSlip::New();
    QElapsedTimer lt;
    lt.start();
    GetDModuleSlip()->LoadSlip(shop, 1 + (i * 997) % std::max(1, maxID), slip.get(), false);
    loads.push_back(lt.nsecsElapsed() / 1e6);
  }
  std::printf("LoadSlip, all parts:                          median %.2f ms (200 loads, %s)\n",
              SlipBenchMedian(loads), SlipBenchLoad().toUtf8().constData());
}

bool SlipBenchAloneOnly = false;

// ---- the floor: SQLite alone under the save lock ----------------------------------------------

// One process of the floor: from the wall-clock moment `start` (ms since the epoch) for `ms`
// milliseconds, the anchor's slip under the save lock (save.lck opened and locked as a save
// takes it, but waiting in the kernel, which hands the lock over the moment it is given back:
// the best any wait can do), the lock given back after each commit. Prints the runs.
int SlipBenchFloorChild(const QStringList& args) {
  const QString file = args[2], lockFile = args[3];
  const int shop = args[4].toInt(), slipID = args[5].toInt();
  const qint64 start = args[6].toLongLong(), ms = args[7].toLongLong();
  TSlipBenchAnchor anchor(file, shop, slipID);
  while (QDateTime::currentMSecsSinceEpoch() < start) QThread::msleep(1);
  int runs = 0;
  const QByteArray lockPath = QFile::encodeName(lockFile);
  while (QDateTime::currentMSecsSinceEpoch() < start + ms) {
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return 1;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) return 1;
    anchor.Run();
    ::close(fd);
    ++runs;
  }
  std::printf("%d\n", runs);
  return 0;
}

// The floor of the saves per second of several processes: each writes the anchor's rows with a
// commit under the save lock, 4 and 8 processes for 5 s.
void SlipBenchFloor(const QString& file, int shop, int slipID) {
  for (const int processes : {4, 8}) {
    const qint64 ms = 5000;
    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 2000;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < processes; ++p) {
      auto child = std::make_unique<QProcess>();
      child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      child->start(QCoreApplication::applicationFilePath(),
                   {F("--floor-child"), file, Environment->SaveLockFileName, QString::number(shop),
                    QString::number(slipID), QString::number(start), QString::number(ms)});
      children.push_back(std::move(child));
    }
    int runs = 0;
    for (auto& child : children) {
      child->waitForFinished(120000);
      runs += QString::fromUtf8(child->readAllStandardOutput()).trimmed().toInt();
    }
    std::printf("floor: %d processes writing the anchor's rows under the save lock: %d commits in %.1f s = %.1f "
                "saves/s (%s)\n",
                processes, runs, ms / 1000.0, runs * 1000.0 / ms, SlipBenchLoad().toUtf8().constData());
    std::fflush(stdout);
  }
}

int SlipBenchSalon(const QString& root) {
  QElapsedTimer t;
  t.start();
  SlipBenchStartSalon(root);
  const QString folder = Environment->DatabaseDir;
  const QString file = QDir(folder).filePath(QLatin1String(TDbSession::DatabaseFileName));
  // As Vesmar_J's splash: the connection, the damage check in the background, the maintenance;
  // the masters; then, once the main window is up, the last-visit build in the background.
  TDbSession::ForFolder(folder);
  TDbSession::StartDamageCheckInBackground(folder);
  RunDatabaseMaintenance(nullptr, {});
  TSlipBenchMasters m = SlipBenchSalonMasters();
  StartLastVisitBuildInBackground();
  const double started = t.nsecsElapsed() / 1e6;
  TDbSession::WaitForBackgroundCheck(file);
  const double checked = t.nsecsElapsed() / 1e6;
  QElapsedTimer first;
  first.start();
  const int firstID = SlipBenchSave(m, m.CustomerID);
  const double firstMs = first.nsecsElapsed() / 1e6;
  std::printf("start (maintenance, masters) %.0f ms; background damage check ended at %.0f ms (%d walk)\n", started,
              checked, TDbSession::BackgroundCheckWalks());
  std::printf("first settled save after a start:            %7.2f ms (customer %d-%d, course %d; %s)\n",
              firstMs, m.CustomerShopID, m.CustomerID, m.CourseID, SlipBenchLoad().toUtf8().constData());
  std::fflush(stdout);
  if (firstID <= 0) return 1;
  GetDModuleLastVisit();  // the background build taken over before the figures
  TSlipBenchAnchor anchor(file, m.Shop->ID(), firstID);
  std::printf("the anchor writes %d rows\n", anchor.RowCount());
  for (int i = 0; i < 5; ++i) {
    SlipBenchSave(m, m.CustomerID);
    anchor.Run();
  }
  double alone = 0;
  SlipBenchSavesBesideAnchor("alone", m, anchor, 50, true, &alone);
  if (SlipBenchAloneOnly) return 0;
  for (int contenders : {3, 7}) SlipBenchContended(root, true, m, anchor, &alone, contenders);
  SlipBenchFloor(file, m.Shop->ID(), firstID);
  SlipBenchLoads();
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  return 0;
}

// ---- the first writes after a start on a cold file ------------------------------------------

// The share of the file's pages in the system's cache.
double SlipBenchResident(const QString& file) {
  const QByteArray path = QFile::encodeName(file);
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  double share = -1;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    void* map = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
      const long page = ::sysconf(_SC_PAGESIZE);
      const size_t pages = (static_cast<size_t>(st.st_size) + page - 1) / page;
      std::vector<unsigned char> in(pages);
      if (::mincore(map, static_cast<size_t>(st.st_size), in.data()) == 0)
        share = 100.0 * std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }) / pages;
      ::munmap(map, static_cast<size_t>(st.st_size));
    }
  }
  ::close(fd);
  return share;
}

// Drops the file's pages from the system's cache (written out first), as after a reboot or
// another PC's long day; no other process may hold the file open meanwhile.
void SlipBenchDropFromCache(const QString& file) {
  const QByteArray path = QFile::encodeName(file);
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

// Another PC's save: one write transaction of the sqlite3 shell on the file (with the busy
// time-out of the program), in milliseconds; -1 when it failed.
double SlipBenchOtherProgramSave(const QString& file) {
  QProcess shell;
  QElapsedTimer t;
  t.start();
  shell.start(F("sqlite3"), {F("-cmd"), F(".timeout 15000"), file});
  shell.waitForStarted();
  shell.write("BEGIN IMMEDIATE;\nUPDATE Customer SET CustomerID = CustomerID WHERE ShopID = 1 AND CustomerID = 1;\n"
              "COMMIT;\n");
  shell.closeWriteChannel();
  shell.waitForFinished(60000);
  const double ms = t.nsecsElapsed() / 1e6;
  const QByteArray err = shell.readAllStandardError();
  if (shell.exitCode() != 0 || !err.isEmpty()) {
    std::fprintf(stderr, "the other program's save failed: %s\n", err.constData());
    return -1;
  }
  return ms;
}

// --cold: the database dropped from the system's cache, then the start as Vesmar_J's splash
// makes it (the connection, the damage check in the background, the maintenance, the masters)
// and at once a check-in (a new in-shop slip), a settled save, a reservation and another
// program's save, each timed, with the moment the check ended beside them. Then the check
// alone on the file dropped again: what the first write of a start used to wait for.
int SlipBenchCold(const QString& root, bool withCheck) {
  BenchOwnFolderPaths(root);
  // The check of this start is made whatever an earlier run's check found.
  TDbSession::ForgetCheckedFiles();
  const QString file = QDir(root).filePath(F("Database/Vesmar.sqlite"));
  SlipBenchDropFromCache(file);
  const double resident = SlipBenchResident(file);
  QElapsedTimer t;
  t.start();
  SlipBenchStartSalon(root);
  const QString folder = Environment->DatabaseDir;
  // Without the check (--no-check): what the same writes cost on the cold file by themselves.
  if (!withCheck) TDbSession::StopBackgroundChecks();
  TDbSession::ForFolder(folder);
  TDbSession::StartDamageCheckInBackground(folder);
  double checkEnd = -1;
  std::thread watch([&] {
    TDbSession::WaitForBackgroundCheck(file);
    checkEnd = t.nsecsElapsed() / 1e6;
  });
  RunDatabaseMaintenance(nullptr, {});
  TSlipBenchMasters m = SlipBenchSalonMasters();
  // Once the window is up, the program builds the customers' last-visit tables in the
  // background; a settled save does not wait for them.
  StartLastVisitBuildInBackground();
  const double started = t.nsecsElapsed() / 1e6;
  // The statements of the writes that take longer than 100 ms, with their time.
  sqlite3_trace_v2(
      TDbSession::ForFolder(folder)->Handle(), SQLITE_TRACE_PROFILE,
      [](unsigned, void*, void* stmt, void* ns) {
        const double ms = *static_cast<const sqlite3_int64*>(ns) / 1e6;
        if (ms > 100)
          std::printf("    %7.0f ms  %.160s\n", ms, sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
      },
      nullptr);
  struct TTimed {
    const char* Name;
    double At = 0, Ms = 0;
    bool Done = false;
  };
  std::vector<TTimed> timed;
  const auto time = [&](const char* name, const std::function<bool()>& write) {
    TTimed w{name};
    w.At = t.nsecsElapsed() / 1e6;
    QElapsedTimer one;
    one.start();
    w.Done = write();
    w.Ms = one.nsecsElapsed() / 1e6;
    timed.push_back(w);
  };
  time("check-in (in-shop slip)", [&] {
    auto slip = SlipBenchSlip(m, m.CustomerID);
    return GetDModuleSlip()->SaveSlip(slip.get(), true) > 0;
  });
  time("settled save", [&] { return SlipBenchSave(m, m.CustomerID) > 0; });
  time("reservation", [&] {
    auto reserve = TReserveItem::New();
    reserve->Date = Date() + 1;
    reserve->SetTime(Date() + 1 + 11.0 / 24);
    reserve->AcceptDate = Date();
    reserve->Customer()->SetID(-1);
    reserve->Customer()->FamilyName = U("佐藤");
    if (!m.Techs.empty()) reserve->Menus()->AddItem(m.Techs.front(), false);
    if (TVesmarSlipVisitType* vt = reserve->VisitTypes()->GetItem(0)) {
      vt->SetEnabled(true);
      vt->SetStaff(m.Staff);
      vt->Minutes = 60;
    }
    reserve->CalcMinutes();
    reserve->AcceptStaff = m.Staff;
    return GetDModuleReserve()->SaveReserve(reserve.get()) >= 0;
  });
  time("another program's save", [&] { return SlipBenchOtherProgramSave(file) >= 0; });
  watch.join();
  std::printf("cold start (%.0f %% of the file in the cache before it): maintenance and masters %.0f ms; the "
              "damage check ended at %.0f ms (%s)\n",
              resident, started, checkEnd, SlipBenchLoad().toUtf8().constData());
  for (const TTimed& w : timed)
    std::printf("  %-26s at %6.0f ms: %8.1f ms%s%s\n", w.Name, w.At, w.Ms, w.Done ? "" : " FAILED",
                w.At + w.Ms < checkEnd ? " (ended while the check read)" : "");
  StopLastVisitBuildInBackground();
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  TDbSession::ForgetCheckedFiles();
  // What the first write used to wait for: the check alone, the file cold again.
  SlipBenchDropFromCache(file);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    RegisterDbFunctions(db);
    QElapsedTimer c;
    c.start();
    const int rc = sqlite3_exec(db, "PRAGMA main.quick_check(20)", nullptr, nullptr, nullptr);
    std::printf("the check alone on the cold file (%.0f %% in the cache): %.0f ms%s\n", resident, c.nsecsElapsed() / 1e6,
                rc == SQLITE_OK ? "" : " FAILED");
  }
  sqlite3_close_v2(db);
  std::fflush(stdout);
  return std::all_of(timed.begin(), timed.end(), [](const TTimed& w) { return w.Done; }) ? 0 : 1;
}

int SlipBenchPlain(int lines, const QString& folder) {
  SlipBenchStart(folder, true);
  TSlipBenchMasters m = SlipBenchMakeMasters();
  QElapsedTimer t;
  t.start();
  SlipBenchGenerate(lines);
  std::printf("generated %d slip lines in %.1f s\n", lines, t.elapsed() / 1000.0);
  const int templateID = SlipBenchSave(m, 1);
  if (templateID <= 0) return 1;
  const QString file = QDir(Environment->DatabaseDir).filePath(QLatin1String(TDbSession::DatabaseFileName));
  TSlipBenchAnchor anchor(file, 1, templateID);
  std::printf("the anchor writes %d rows\n", anchor.RowCount());
  for (int i = 0; i < 5; ++i) {
    SlipBenchSave(m, 1 + i);
    anchor.Run();
  }
  double alone = 0;
  SlipBenchSavesBesideAnchor("alone", m, anchor, 50, false, &alone);
  if (SlipBenchAloneOnly) return 0;
  for (int contenders : {3, 7}) SlipBenchContended(folder, false, m, anchor, &alone, contenders);
  SlipBenchLoads();
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  return 0;
}


// ---- programs killed at random moments --------------------------------------------------------

// The engine's verdict on the whole file, by the sqlite3 shell's connection of its own.
QString SlipBenchIntegrity(const QString& file) {
  sqlite3* db = nullptr;
  QString verdict = F("cannot open");
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    RegisterDbFunctions(db);
    sqlite3_stmt* s = nullptr;
    QStringList lines;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(5)", -1, &s, nullptr) == SQLITE_OK) {
      int rc;
      while ((rc = sqlite3_step(s)) == SQLITE_ROW) lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
      if (rc != SQLITE_DONE) lines << QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(s);
    verdict = lines.join(u';');
  }
  sqlite3_close_v2(db);
  return verdict;
}

// The child of a settled-save round: saves slips until it is killed, "saved <id>" after each.
int SlipBenchKillChildSave(const QString& root) {
  SlipBenchStartSalon(root);
  TSlipBenchMasters m = SlipBenchSalonMasters();
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    const int id = SlipBenchSave(m, m.CustomerID);
    if (id <= 0) return 1;
    std::printf("saved %d\n", id);
    std::fflush(stdout);
  }
}

// The child of an upgrade round: the start's maintenance and the statistics, as the splash runs them.
int SlipBenchKillChildUpgrade(const QString& root) {
  SlipBenchStartSalon(root);
  std::printf("ready\n");
  std::fflush(stdout);
  RunDatabaseMaintenance(nullptr, {});
  UpdateDatabaseStatistics(*TDbSession::ForFolder(Environment->DatabaseDir), 2000);
  std::printf("done\n");
  std::fflush(stdout);
  return 0;
}

// ---- the other kinds' children: each saves again and again until it is killed -----------------

// The month a kill round's target and salary belong to: the last stored salary month.
void SlipBenchKillMonth(int* year, int* month) {
  const int project = TDbSession::ForFolder(Environment->DatabaseDir)
                          ->SelectValue(F("SELECT MAX(ProjectID) FROM Salary_Project"))
                          .toInt();
  *year = project > 0 ? project / 100 : YearOf(Date());
  *month = project > 0 ? project % 100 : MonthOf(Date());
}

// The shop's targets of the month: the k-th sheet holds k customers and k yen of sales.
std::unique_ptr<TVesmarScore> SlipBenchTargetSheet(int k) {
  auto sheet = TVesmarScore::NewForOwner(sotShop);
  sheet->InitItems();
  sheet->SetInteger(U("客数"), k);
  sheet->SetCurrency(U("総売上"), Currency(k));
  return sheet;
}

int SlipBenchKillChildTarget(const QString& root) {
  SlipBenchStartSalon(root);
  GetDModuleMaster();
  int year = 0, month = 0;
  SlipBenchKillMonth(&year, &month);
  std::printf("ready\n");
  std::fflush(stdout);
  for (int k = 1;; ++k) {
    if (!GetDModuleMonthly()->SaveTarget(CurrentShop->ID(), year, month, SlipBenchTargetSheet(k).get())) return 1;
    std::printf("saved %d\n", k);
    std::fflush(stdout);
  }
}

// The evaluation template of the salon and the sheet of its first staff member about himself.
struct TSlipBenchEvaluation {
  TSlipBenchEvaluation() {
    GetDModuleEstimate()->LoadCategories(&Catalogue);
    GetDModuleEstimate()->LoadEstimations(&Catalogue);
    GetDModuleEstimate()->LoadTemplates(&Templates, &Catalogue);
    Template = Templates.Count() > 0 ? Templates.GetItem(0) : nullptr;
    if (!Template || !CurrentShop->StaffList() || CurrentShop->StaffList()->Count() == 0)
      throw std::runtime_error("the salon has no evaluation template or no staff");
    Writer = CurrentShop->StaffList()->GetItem(0);
    int year = 0, month = 0;
    SlipBenchKillMonth(&year, &month);
    Month = EncodeDate(year, month, 1);
  }
  // The k-th save answers every item with 1 + k % 5.
  static int Answer(int k) { return 1 + k % 5; }
  TEstimationCategoryList Catalogue{true};
  TEstimateDocumentList Templates{true};
  TEstimateDocument* Template = nullptr;
  TStaff* Writer = nullptr;
  TDateTime Month = 0;
};

int SlipBenchKillChildEvaluation(const QString& root) {
  SlipBenchStartSalon(root);
  GetDModuleMaster();
  TSlipBenchEvaluation e;
  std::printf("ready\n");
  std::fflush(stdout);
  for (int k = 1;; ++k) {
    auto sheet = TEstimateDocument::CreateFromTemplate(e.Template, e.Writer, e.Writer);
    sheet->SetID(EstimateMonthKey(e.Month));
    sheet->Shop = CurrentShop;
    sheet->Date = e.Month + 24;
    for (TEstimation* item : *sheet->GetAllEstimations()) item->Value = TSlipBenchEvaluation::Answer(k);
    if (!GetDModuleEstimate()->SaveResult(sheet.get())) return 1;
    std::printf("saved %d\n", k);
    std::fflush(stdout);
  }
}

// The k-th recalculation gives every member the base salary 200,000 + k.
constexpr int SlipBenchBase = 200000;

std::unique_ptr<TVesmarSalaryProject> SlipBenchSalaryMonth() {
  auto project = std::make_unique<TVesmarSalaryProject>();
  SlipBenchKillMonth(&project->Year, &project->Month);
  project->SetScoreTerm();
  if (GetDModuleSalary()->LoadProject(project.get()) != 0) throw std::runtime_error("the salon has no salary month");
  return project;
}

// Each member's stored slip: its base salary less 200,000 and its number of rows.
std::map<int, std::pair<int, int>> SlipBenchStoredSalary() {
  auto project = SlipBenchSalaryMonth();
  std::map<int, std::pair<int, int>> stored;
  for (int i = 0; i < project->Slips()->Count(); ++i) {
    const TQaSalarySlip* slip = project->Slips()->GetItem(i);
    const TQaSalaryRow* base = slip->Rows()->FindByCaption(U("基本給"));
    stored[slip->ID.toInt()] = {base ? static_cast<int>(base->Value.ToDouble()) - SlipBenchBase : -1, slip->Rows()->Count()};
  }
  return stored;
}

// A salary month's recalculation as 集計実行 and 給与明細を作り直す run it: the scores collected
// and stored, then every member's slip made again from his salary system; "slip <staff> <k>"
// after each stored slip, "round <k>" after each recalculation.
int SlipBenchKillChildSalary(const QString& root) {
  SlipBenchStartSalon(root);
  GetDModuleMaster();
  GetDModuleSalary();
  std::printf("ready\n");
  std::fflush(stdout);
  for (int k = 1;; ++k) {
    auto project = SlipBenchSalaryMonth();
    GetDModuleSalary()->CollectStaffScores(project.get(), true);
    if (!GetDModuleSalary()->SaveScores(project.get())) return 1;
    for (int i = 0; i < project->Staffs()->Count(); ++i) {
      TSalaryStaff* member = project->Staffs()->GetItem(i);
      if (!member->SalaryEnabled || !member->Template) continue;
      member->BaseSalary = Currency(SlipBenchBase + k);
      const std::unique_ptr<TQaSalarySlip> slip = project->NewStaffSlip(member, member->Template, nullptr);
      if (!GetDModuleSalary()->SaveSlip(project.get(), slip.get())) return 1;
      std::printf("slip %d %d\n", member->ID(), k);
      std::fflush(stdout);
    }
    std::printf("round %d\n", k);
    std::fflush(stdout);
  }
}

// --kill <root> [rounds]: each kind's child killed (SIGKILL) at a random moment, `rounds`
// times: a settled save (after 0 to 1.5 s of saving), the start's upgrade (a few indexes and
// the statistics taken away first, then made again by the maintenance, killed within the
// time it takes), a target save and an evaluation save (as the settled save), a salary
// month's recalculation (within the time of one). After each kill: the engine's integrity
// check, everything the child was told was saved whole, nothing of the killed save half
// there; after an upgrade round the next maintenance ends it.
int SlipBenchKill(const QString& root, int rounds, const QString& only) {
  BenchOwnFolderPaths(root);
  const QString file = QDir(root).filePath(F("Database/Vesmar.sqlite"));
  std::mt19937 rng(20261225);
  const auto spawn = [&](const char* role) {
    auto child = std::make_unique<QProcess>();
    child->setProcessChannelMode(QProcess::SeparateChannels);
    child->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(role), root});
    child->waitForStarted(60000);
    while (child->state() == QProcess::Running && !child->canReadLine()) child->waitForReadyRead(100);
    child->readLine();  // "ready"
    return child;
  };
  const auto killAfter = [&](QProcess& child, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && child.state() == QProcess::Running) child.waitForFinished(5);
    if (child.state() == QProcess::Running) ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    child.waitForFinished(60000);
    return child.exitStatus() == QProcess::CrashExit;
  };
  int failures = 0;
  // Counts of the rows of one slip in each part.
  const char* const parts[] = {"Slip", "Slip_R", "Slip_V", "Slip_T", "Slip_I", "Slip_Ap"};
  const auto slipRows = [&](sqlite3* db, int shop, int id) {
    QList<int> counts;
    for (const char* part : parts) {
      sqlite3_stmt* s = nullptr;
      const QByteArray sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ShopID = ? AND SlipID = ?").arg(QLatin1String(part)).toUtf8();
      sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
      sqlite3_bind_int(s, 1, shop);
      sqlite3_bind_int(s, 2, id);
      counts << (sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1);
      sqlite3_finalize(s);
    }
    return counts;
  };
  // Settled saves.
  SlipBenchStartSalon(root);
  const int shop = CurrentShop ? CurrentShop->ID() : 1;
  ResetDataModules();
  TDbSession::ReleaseThreadSessions();
  QList<int> whole;  // the rows of a saved slip
  int killedSaves = 0, confirmed = 0, interrupted = 0;
  const auto runs = [&](const char* kind) { return only.isEmpty() || only == QLatin1String(kind); };
  for (int round = 0; round < (runs("save") ? rounds : 0); ++round) {
    auto child = spawn("--kill-child-save");
    // Killed after its first save was confirmed, 0 to 1.5 s into the saves after it.
    QByteArray out;
    while (child->state() == QProcess::Running && !out.contains("saved ")) {
      child->waitForReadyRead(100);
      out += child->readAllStandardOutput();
    }
    const bool killed = killAfter(*child, std::uniform_int_distribution<int>(0, 1500)(rng));
    out += child->readAllStandardOutput();
    killedSaves += killed ? 1 : 0;
    QList<int> saved;
    for (const QByteArray& line : out.split('\n'))
      if (line.startsWith("saved ")) saved << line.mid(6).toInt();
    const QString verdict = SlipBenchIntegrity(file);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    RegisterDbFunctions(db);
    bool ok = verdict == F("ok");
    for (int id : saved) {
      const QList<int> rows = slipRows(db, shop, id);
      if (whole.isEmpty()) whole = rows;
      ok = ok && rows == whole;
    }
    // The save the kill met: all of it or nothing.
    const int next = saved.isEmpty() ? -1 : saved.last() + 1;
    if (next > 0) {
      const QList<int> rows = slipRows(db, shop, next);
      const bool none = std::all_of(rows.begin(), rows.end(), [](int n) { return n == 0; });
      ok = ok && (none || rows == whole);
      interrupted += none ? 0 : 1;
    }
    sqlite3_close_v2(db);
    confirmed += static_cast<int>(saved.size());
    if (!ok) {
      ++failures;
      std::printf("  settled save round %d: %s, %lld saves confirmed, rows of the last %s\n", round, verdict.toUtf8().constData(),
                  static_cast<long long>(saved.size()), saved.isEmpty() ? "-" : "checked");
    }
  }
  if (runs("save"))
    std::printf("settled save: %d rounds, %d killed while saving, %d saves confirmed and all found whole, %d killed saves "
                "found committed whole, %d failures (%s)\n",
                rounds, killedSaves, confirmed, interrupted, failures, SlipBenchLoad().toUtf8().constData());
  std::fflush(stdout);

  // A target save and an evaluation save, killed as the settled save: the stored sheet is the
  // last confirmed one or the killed one, whole.
  const auto lastSaved = [](const QByteArray& out, const char* tag) {
    int last = 0;
    for (const QByteArray& line : out.split('\n'))
      if (line.startsWith(tag)) last = line.mid(int(qstrlen(tag))).toInt();
    return last;
  };
  const auto killSaving = [&](const char* role, const char* tag) {
    auto child = spawn(role);
    QByteArray out;
    while (child->state() == QProcess::Running && !out.contains(tag)) {
      child->waitForReadyRead(100);
      out += child->readAllStandardOutput();
    }
    const bool killed = killAfter(*child, std::uniform_int_distribution<int>(0, 1500)(rng));
    out += child->readAllStandardOutput();
    return std::make_pair(killed, out);
  };
  for (const char* kind : {"target", "evaluation"}) {
    if (!runs(kind)) continue;
    const bool target = qstrcmp(kind, "target") == 0;
    int killed = 0, saved = 0, killedWhole = 0, kindFailures = 0;
    for (int round = 0; round < rounds; ++round) {
      const auto [wasKilled, out] = killSaving(target ? "--kill-child-target" : "--kill-child-evaluation", "saved ");
      killed += wasKilled ? 1 : 0;
      const int last = lastSaved(out, "saved ");
      saved += last;
      const QString verdict = SlipBenchIntegrity(file);
      bool ok = verdict == F("ok") && last > 0;
      int stored = -1;
      SlipBenchStartSalon(root);
      GetDModuleMaster();
      if (target) {
        int year = 0, month = 0;
        SlipBenchKillMonth(&year, &month);
        auto sheet = SlipBenchTargetSheet(0);
        GetDModuleMonthly()->LoadTarget(CurrentShop->ID(), year, month, sheet.get());
        stored = sheet->GetInteger(U("客数"));
        ok = ok && (stored == last || stored == last + 1) && sheet->GetCurrency(U("総売上")) == Currency(stored);
        ok = ok && TDbSession::ForFolder(Environment->DatabaseDir)
                           ->SelectValue(F("SELECT COUNT(*) = COUNT(DISTINCT ItemID) FROM Target WHERE Year = ? AND "
                                           "Month = ? AND OwnerType = ? AND OwnerID = ?"),
                                         {year, month, int(sotShop), CurrentShop->ID()})
                           .toInt() == 1;
      } else {
        TSlipBenchEvaluation e;
        TEstimateDocumentList sheets(true);
        GetDModuleEstimate()->LoadResults(CurrentShop, e.Template, &sheets, e.Month);
        std::set<int> answers;
        int items = 0;
        for (TEstimateDocument* d : sheets)
          if (d->Writer == e.Writer && d->Target == e.Writer)
            for (TEstimation* item : *d->GetAllEstimations()) {
              answers.insert(item->Value);
              ++items;
            }
        stored = answers.size() == 1 ? *answers.begin() : -1;
        ok = ok && items == e.Template->GetEstimationCount() &&
             (stored == TSlipBenchEvaluation::Answer(last) || stored == TSlipBenchEvaluation::Answer(last + 1));
      }
      const bool newer = target ? stored == last + 1 : stored == TSlipBenchEvaluation::Answer(last + 1);
      killedWhole += ok && newer ? 1 : 0;
      ResetDataModules();
      TDbSession::ReleaseThreadSessions();
      if (!ok) {
        ++kindFailures;
        std::printf("  %s round %d: %s, %d saves confirmed, %d stored\n", kind, round, verdict.toUtf8().constData(), last, stored);
      }
    }
    std::printf("%s save: %d rounds, %d killed while saving, %d saves confirmed, the last of each found whole, %d killed "
                "saves found committed whole, %d failures (%s)\n",
                kind, rounds, killed, saved, killedWhole, kindFailures, SlipBenchLoad().toUtf8().constData());
    std::fflush(stdout);
    failures += kindFailures;
  }

  // A salary month's recalculation, killed within the time of one: every member's slip whole,
  // the one he had before or the killed recalculation's, and the last confirmed where it was.
  if (runs("salary")) {
    const auto storedSalary = [&] {
      SlipBenchStartSalon(root);
      GetDModuleMaster();
      GetDModuleSalary();
      auto stored = SlipBenchStoredSalary();
      ResetDataModules();
      TDbSession::ReleaseThreadSessions();
      return stored;
    };
    // One recalculation unkilled: its time, the time of its slips' saves, and the rows of a
    // whole slip.
    qint64 roundMs = 0, slipsMs = 0;
    {
      auto child = spawn("--kill-child-salary");
      QByteArray out;
      QElapsedTimer t;
      t.start();
      while (child->state() == QProcess::Running && !out.contains("round 1\n")) {
        child->waitForReadyRead(100);
        out += child->readAllStandardOutput();
        if (!slipsMs && out.contains("slip ")) slipsMs = -t.elapsed();
      }
      roundMs = t.elapsed();
      slipsMs += roundMs;
      killAfter(*child, 0);
    }
    std::map<int, std::pair<int, int>> before = storedSalary();
    const int rows = before.empty() ? 0 : before.begin()->second.second;
    int killed = 0, slips = 0, killedRounds = 0, salaryFailures = 0;
    for (int round = 0; round < rounds; ++round) {
      auto child = spawn("--kill-child-salary");
      // Every other round killed among the slips' saves (after its first slip was stored),
      // the others anywhere in the recalculation (most of it the collection's reads).
      QByteArray out;
      if (round % 2 == 1)
        while (child->state() == QProcess::Running && !out.contains("slip ")) {
          child->waitForReadyRead(100);
          out += child->readAllStandardOutput();
        }
      const qint64 window = round % 2 == 1 ? slipsMs : roundMs;
      killed += killAfter(*child, std::uniform_int_distribution<int>(0, static_cast<int>(window))(rng)) ? 1 : 0;
      out += child->readAllStandardOutput();
      std::map<int, int> confirmed;  // staff, the last recalculation stored for him
      bool amongSlips = false;       // killed after a slip of its recalculation was stored
      for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> w = line.split(' ');
        if (w.size() == 3 && w[0] == "slip") {
          confirmed[w[1].toInt()] = w[2].toInt();
          ++slips;
          amongSlips = true;
        }
        if (w.size() == 2 && w[0] == "round") amongSlips = false;
      }
      const QString verdict = SlipBenchIntegrity(file);
      const std::map<int, std::pair<int, int>> now = storedSalary();
      bool ok = verdict == F("ok") && now.size() == before.size() && rows > 0;
      for (const auto& [staff, slip] : now) {
        const auto c = confirmed.find(staff);
        // Confirmed: that recalculation or the next; else what he had or the first.
        const bool fits = c != confirmed.end() ? (slip.first == c->second || slip.first == c->second + 1)
                                               : (slip.first == before[staff].first || slip.first == 1);
        ok = ok && fits && slip.second == rows;
        if (!fits || slip.second != rows)
          std::printf("  salary round %d: staff %d holds %d (%d rows), confirmed %d\n", round, staff, slip.first, slip.second,
                      c != confirmed.end() ? c->second : -1);
      }
      killedRounds += amongSlips ? 1 : 0;
      if (!ok) {
        ++salaryFailures;
        std::printf("  salary round %d: %s\n", round, verdict.toUtf8().constData());
      }
      before = now;
    }
    std::printf("salary recalculation (%lld ms unkilled, its slips' saves %lld ms; %d slips of %d rows): %d rounds, %d killed before their end, %d "
                "of them among the slips' saves, %d slips confirmed and all found whole, %d failures (%s)\n",
                static_cast<long long>(roundMs), static_cast<long long>(slipsMs), int(before.size()), rows, rounds, killed, killedRounds, slips, salaryFailures,
                SlipBenchLoad().toUtf8().constData());
    std::fflush(stdout);
    failures += salaryFailures;
  }
  if (!runs("upgrade")) return failures == 0 ? 0 : 1;

  // The start's upgrade: a few indexes and the statistics taken away, made again by the
  // maintenance of a start that is killed meanwhile.
  const char* const indexes[] = {"Slip_T$ByDate", "Slip_W$ByDate", "Slip_Ms$ByDate"};
  const auto takeAway = [&] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (const char* index : indexes)
      sqlite3_exec(db, QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(QLatin1String(index)).toUtf8().constData(), nullptr,
                   nullptr, nullptr);
    sqlite3_exec(db, "DROP TABLE IF EXISTS sqlite_stat1", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
  };
  takeAway();
  QElapsedTimer full;
  full.start();
  {
    auto child = spawn("--kill-child-upgrade");
    child->waitForFinished(3600000);
  }
  const qint64 fullMs = full.elapsed();
  int killedUpgrades = 0, upgradeFailures = 0;
  for (int round = 0; round < rounds; ++round) {
    takeAway();
    auto child = spawn("--kill-child-upgrade");
    killedUpgrades += killAfter(*child, std::uniform_int_distribution<int>(0, static_cast<int>(fullMs))(rng)) ? 1 : 0;
    const QString verdict = SlipBenchIntegrity(file);
    if (verdict != F("ok")) {
      ++upgradeFailures;
      std::printf("  upgrade round %d: %s\n", round, verdict.toUtf8().constData());
    }
  }
  // The next start ends the upgrade.
  auto last = spawn("--kill-child-upgrade");
  last->waitForFinished(3600000);
  bool ended = last->readAllStandardOutput().contains("done") && SlipBenchIntegrity(file) == F("ok");
  {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const char* index : indexes) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = ?", -1, &s, nullptr);
      sqlite3_bind_text(s, 1, index, -1, SQLITE_STATIC);
      const bool there = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == 1;
      sqlite3_finalize(s);
      if (!there) std::printf("  index %s was not made again\n", index);
      ended = ended && there;
    }
    sqlite3_close_v2(db);
  }
  std::printf("start's upgrade (3 indexes and the statistics, %lld ms unkilled): %d rounds, %d killed before their end, "
              "%d failures; the next start ended it: %s (%s)\n",
              static_cast<long long>(fullMs), rounds, killedUpgrades, upgradeFailures, ended ? "yes" : "NO",
              SlipBenchLoad().toUtf8().constData());
  return failures + upgradeFailures == 0 && ended ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QStringList args = app.arguments();
  SlipBenchAloneOnly = args.removeAll(F("--alone")) > 0;
  // Folders absolute: the settings may move the working folder to the installation
  // ([General] ForceWorkDir), and the contenders take the folder as given.
  if (args.size() >= 3) args[2] = QDir(args[2]).absolutePath();
  try {
    if (args.size() >= 3 && args[1] == F("--child")) return SlipBenchChild(args[2], false);
    if (args.size() >= 3 && args[1] == F("--child-salon")) return SlipBenchChild(args[2], true);
    if (args.size() >= 3 && args[1] == F("--salon")) return SlipBenchSalon(args[2]);
    if (args.size() >= 8 && args[1] == F("--floor-child")) return SlipBenchFloorChild(args);
    if (args.size() >= 3 && args[1] == F("--cold")) return SlipBenchCold(args[2], !args.contains(F("--no-check")));
    if (args.size() >= 3 && args[1] == F("--kill"))
      return SlipBenchKill(args[2], args.size() > 3 ? args[3].toInt() : 30, args.size() > 4 ? args[4] : QString());
    if (args.size() >= 3 && args[1] == F("--kill-child-save")) return SlipBenchKillChildSave(args[2]);
    if (args.size() >= 3 && args[1] == F("--kill-child-upgrade")) return SlipBenchKillChildUpgrade(args[2]);
    if (args.size() >= 3 && args[1] == F("--kill-child-target")) return SlipBenchKillChildTarget(args[2]);
    if (args.size() >= 3 && args[1] == F("--kill-child-evaluation")) return SlipBenchKillChildEvaluation(args[2]);
    if (args.size() >= 3 && args[1] == F("--kill-child-salary")) return SlipBenchKillChildSalary(args[2]);
    const int lines = args.size() > 1 ? args[1].toInt() : 1000000;
    QTemporaryDir temp;
    return SlipBenchPlain(lines, args.size() > 2 ? args[2] : temp.path());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_slips: %s\n", e.what());
    return 1;
  }
}
