#include "customers/data/DModuleLastVisit.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/CustomerLookup.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbWriterHook.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <QSysInfo>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QWaitCondition>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <vector>

namespace {

const QString LastVisitTable0 = QStringLiteral("~CustomerLastVisit_0.db");
const QString LastVisitTable1 = QStringLiteral("~CustomerLastVisit_1.db");
const QString LastVisitTableShop = QStringLiteral("~CustomerLastVisit.db");
const QString LastVisitTableAll = QStringLiteral("~CustomerLastVisit_All.db");
const QString LastVisitTableAp = QStringLiteral("~Customer_Ap.db");
const QString LastVisitSlipKey = QStringLiteral("ShopID;SlipID;VisitTypeID");

// Sets a field the table has (older table generations may lack the later columns); the
// name is a literal, found once per set of fields.
void LastVisitSet(TDataSet& table, const char* name, const QVariant& value) {
  if (TField* f = table.FindFieldByLiteral(name)) {
    if (value.isValid() && !value.isNull())
      f->SetValue(value);
    else
      f->Clear();
  }
}

QVariant LastVisitID(const TNumberedObject* record) {
  return record ? QVariant(record->ID()) : QVariant();
}

// The columns of Slip_V in order, without its own CustomerKey (the copy adds the key at
// the end, made from the customer's shop and number).
QString LastVisitSlipVColumns(TDbSession& session) {
  QStringList names;
  for (const TDbColumnInfo& c : session.Columns(QStringLiteral("Slip_V")))
    if (c.Name.compare(QStringLiteral("CustomerKey"), Qt::CaseInsensitive) != 0)
      names << QStringLiteral("V.") + TDbSession::QuoteIdent(c.Name);
  if (names.isEmpty()) throw EDatabaseError(QStringLiteral("テーブル Slip_V.db がありません"), TDbErrorKind::UnknownTable);
  return names.join(QStringLiteral(", "));
}

}  // namespace

// What a settled slip writes into the visit tables: one row per marked visit type, in the
// order of the slip's list. Kept apart from the slip so that a save during the background
// build can be written once the tables are there.
struct TLastVisitSlipRows {
  int ShopID = 0;
  int SlipID = 0;
  int CustomerShopID = 0;
  int CustomerID = 0;
  bool IsShopCustomer = false;
  QString CustomerKey;
  TDateTime Date = 0;
  struct TRow {
    int VisitTypeID = 0;
    QVariant CustomerTypeID, StaffID, NamedStaffID;
    bool IsClaim = false;
    double TechSales = 0;
    double ItemSales = 0;
  };
  std::vector<TRow> Rows;
};

namespace {

TLastVisitSlipRows LastVisitRowsOfSlip(const TVesmarSlip* slip) {
  TLastVisitSlipRows r;
  const TCustomer* customer = slip->Customer();
  r.ShopID = slip->Shop ? slip->Shop->ID() : 0;
  r.SlipID = slip->ID();
  r.CustomerID = customer->ID();
  r.CustomerShopID = customer->Shop ? customer->Shop->ID() : r.ShopID;
  r.IsShopCustomer = customer->IsShopCustomer();
  r.CustomerKey = customer->GetCustomerKey();
  r.Date = slip->Date;
  for (const TVesmarSlipVisitType* visitType : *slip->VisitTypes()) {
    if (!visitType->GetEnabled()) continue;
    TLastVisitSlipRows::TRow row;
    row.VisitTypeID = visitType->ID();
    row.CustomerTypeID = LastVisitID(visitType->CustomerType);
    row.StaffID = LastVisitID(visitType->Staff);
    row.NamedStaffID = LastVisitID(visitType->NamedStaff);
    row.IsClaim = visitType->IsClaim;
    row.TechSales = visitType->GetSales(1).ToDouble();
    row.ItemSales = visitType->GetSales(2).ToDouble();
    r.Rows.push_back(row);
  }
  return r;
}

// One visit-type row of the slip into the table (on the row found or appended).
void LastVisitWriteRow(TTable& table, const TLastVisitSlipRows& slip, const TLastVisitSlipRows::TRow& row) {
  if (table.Locate(LastVisitSlipKey, {slip.ShopID, slip.SlipID, row.VisitTypeID})) {
    table.Edit();
  } else {
    table.Append();
    LastVisitSet(table, "ShopID", slip.ShopID);
    LastVisitSet(table, "SlipID", slip.SlipID);
    LastVisitSet(table, "VisitTypeID", row.VisitTypeID);
  }
  LastVisitSet(table, "Status", 0);
  LastVisitSet(table, "Date", slip.Date);
  LastVisitSet(table, "CustomerTypeID", row.CustomerTypeID);
  LastVisitSet(table, "StaffID", row.StaffID);
  LastVisitSet(table, "NamedStaffID", row.NamedStaffID);
  LastVisitSet(table, "IsClaim", row.IsClaim ? 1 : 0);
  LastVisitSet(table, "TechSalesWithoutTax", row.TechSales);
  LastVisitSet(table, "ItemSalesWithoutTax", row.ItemSales);
  LastVisitSet(table, "CustomerID", slip.CustomerID);
  LastVisitSet(table, "IsShopCustomer", slip.IsShopCustomer ? 1 : 0);
  LastVisitSet(table, "CustomerShopID", slip.CustomerShopID);
  LastVisitSet(table, "CustomerKey", slip.CustomerKey);
  table.Post();
}

// One step of the build: the rows of the statement copied into a new work table, made with
// its primary index.
void LastVisitCopy(TQuery& query, TTable& table, TBatchMove& move, const QString& sql, const QString& name,
                   const QString& primary, const std::function<void(TQuery&)>& bind = {},
                   const std::function<void()>& beforeStep = {}) {
  if (beforeStep) beforeStep();
  query.Close();
  query.SetSQLText(sql);
  if (bind) bind(query);
  table.Close();
  table.SetTableName(name);
  move.PrimaryIndexFields = primary;
  move.Execute();
  query.Close();
}

// The five tables, in order, with the given components (move: copy mode from query into
// table); table is left on ~CustomerLastVisit_All.db.
// beforeStep runs before each of them (the background build steps aside there).
void LastVisitBuildTables(TDbSession& session, TQuery& query, TTable& table, TBatchMove& move,
                          const std::function<void()>& beforeStep = {}) {
  LastVisitCopy(query, table, move,
                QStringLiteral("SELECT ShopID, CustomerShopID, CustomerID, MAX(\"Date\") AS LastDate "
                               "FROM \"Slip_V.db\" GROUP BY ShopID, CustomerShopID, CustomerID"),
                LastVisitTable0, QStringLiteral("ShopID;CustomerShopID;CustomerID"), {}, beforeStep);
  // The latest visit over all shops is the latest of the shops' latest visits, so both are
  // taken from the smaller tables built before them: the same rows as from Slip_V, which
  // is read only twice (its GROUP BY over the customer index was the slowest step).
  LastVisitCopy(query, table, move,
                QStringLiteral("SELECT CustomerShopID, CustomerID, MAX(LastDate) AS LastDate "
                               "FROM \"~CustomerLastVisit_0.db\" GROUP BY CustomerShopID, CustomerID"),
                LastVisitTable1, QStringLiteral("CustomerShopID;CustomerID"), {}, beforeStep);
  const QString columns = LastVisitSlipVColumns(session);
  const QString key = QStringLiteral(
      "CAST(V.CustomerShopID AS VARCHAR(10)) + '-' + CAST(V.CustomerID AS VARCHAR(20)) AS CustomerKey");
  const QString notClaim = QStringLiteral("(V.IsClaim IS NULL OR V.IsClaim = FALSE)");
  LastVisitCopy(query, table, move,
                QStringLiteral("SELECT %1, %2 FROM \"Slip_V.db\" V, \"~CustomerLastVisit_0.db\" L "
                               "WHERE V.ShopID = L.ShopID AND V.CustomerShopID = L.CustomerShopID AND "
                               "V.CustomerID = L.CustomerID AND V.\"Date\" = L.LastDate AND "
                               "V.CustomerID > 0 AND %3")
                    .arg(columns, key, notClaim),
                LastVisitTableShop, LastVisitSlipKey, {}, beforeStep);
  // The search's last-visit texts read a customer's rows here: without this index each
  // customer found read the whole table (seconds for a common name).
  table.AddIndex(QStringLiteral("ByCustomer"), QStringLiteral("CustomerShopID;CustomerID"), 0);
  table.Close();
  // A visit on a customer's latest day over all shops is also the latest of its own shop,
  // so it is a row of the shop table just built (claims and the shop customer left out there too).
  LastVisitCopy(query, table, move,
                QStringLiteral("SELECT S.* FROM \"~CustomerLastVisit.db\" S, \"~CustomerLastVisit_1.db\" L "
                               "WHERE S.CustomerShopID = L.CustomerShopID AND "
                               "S.CustomerID = L.CustomerID AND S.\"Date\" = L.LastDate"),
                LastVisitTableAll, LastVisitSlipKey, {}, beforeStep);
  // A settled save looks up the customer's rows here (a later visit, the earlier days to
  // replace): without this index each save read the whole table.
  table.AddIndex(QStringLiteral("ByCustomer"), QStringLiteral("CustomerShopID;CustomerID"), 0);
  table.Close();
  const TDateTime start = IncYear(::Date(), -1);
  LastVisitCopy(
      query, table, move,
      QStringLiteral("SELECT R.CustomerKey, A.ItemType, SUM(A.ApCount) AS ApCount, SUM(A.ApSales) AS ApSales, "
                     "MAX(A.\"Date\") AS LastApDate FROM \"Slip_Ap.db\" A, \"Slip_R.db\" R "
                     "WHERE A.ShopID = R.ShopID AND A.SlipID = R.SlipID AND A.\"Date\" >= :STARTDATE "
                     "GROUP BY R.CustomerKey, A.ItemType"),
      LastVisitTableAp, QStringLiteral("CustomerKey;ItemType"),
      [start](TQuery& q) { q.ParamByName(QStringLiteral("STARTDATE")).SetAsDate(start); }, beforeStep);
  table.Close();
  table.SetTableName(LastVisitTableAll);
}

// The five tables of one schema written into another: each table's text, its rows and its
// secondary indexes (the primary key is part of the table's text). The engine stores these
// texts without the schema's name.
void LastVisitCopyTables(TDbSession& session, const QString& from, const QString& to) {
  for (const QString& table :
       {LastVisitTable0, LastVisitTable1, LastVisitTableShop, LastVisitTableAll, LastVisitTableAp}) {
    const QString name = TDbSession::StripTableName(table);
    const QString ident = TDbSession::QuoteIdent(name);
    const QString create =
        session
            .SelectValue(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(from),
                         {name})
            .toString();
    if (!create.startsWith(QLatin1String("CREATE TABLE "), Qt::CaseInsensitive))
      throw EDatabaseError(QStringLiteral("テーブル %1 が作られていません").arg(table), TDbErrorKind::UnknownTable);
    session.ExecNative(QStringLiteral("DROP TABLE IF EXISTS %1.%2").arg(to, ident));
    session.ExecNative(QStringLiteral("CREATE TABLE %1.").arg(to) + create.mid(13));
    session.ExecNative(QStringLiteral("INSERT INTO %1.%3 SELECT * FROM %2.%3").arg(to, from, ident));
    for (const auto& index :
         session.SelectRows(QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'index' AND "
                                           "tbl_name = ? AND sql IS NOT NULL")
                                .arg(from),
                            {name})) {
      const QString text = index[1].toString();
      const qsizetype on = text.indexOf(QLatin1String(" ON "), 0, Qt::CaseInsensitive);
      if (on < 0) continue;
      const bool unique = text.startsWith(QLatin1String("CREATE UNIQUE "), Qt::CaseInsensitive);
      session.ExecNative(QStringLiteral("CREATE %1INDEX %2.%3%4")
                             .arg(unique ? QStringLiteral("UNIQUE ") : QString(), to,
                                  TDbSession::QuoteIdent(index[0].toString()), text.mid(on)));
    }
  }
  session.SchemaChanged();
}

// The worker's tables written into the owner-only file (attached without a journal: the
// file is a scratch copy, and no journal beside it may name customers to others).
void LastVisitWriteFile(TDbSession& session, const QString& fileName) {
  const QString schema = QStringLiteral("vz_lastvisit_out");
  session.ExecNative(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema), {fileName});
  try {
    session.ExecNative(QStringLiteral("PRAGMA %1.journal_mode = OFF").arg(schema));
    LastVisitCopyTables(session, QStringLiteral("temp"), schema);
  } catch (...) {
    try {
      session.ExecNative(QStringLiteral("DETACH DATABASE %1").arg(schema));
    } catch (const std::exception&) {
    }
    throw;
  }
  session.ExecNative(QStringLiteral("DETACH DATABASE %1").arg(schema));
}

// ---- the background build --------------------------------------------------------------------

// The module of this run while it exists (main thread).
TDModuleLastVisit* LastVisitModule = nullptr;

struct TLastVisitBackground {
  QMutex Mutex;
  QWaitCondition Done;
  std::thread Worker;
  bool Started = false;  // until the module takes the build over
  bool Finished = false;
  bool Succeeded = false;
  QString Folder;
  QString FileName;  // the owner-only file the tables are copied into
  QString Error;
  TDbSession* Connection = nullptr;  // the build's own, while it runs (interrupted at the end)
  std::vector<TLastVisitSlipRows> Pending;
  // Saves under way (TLastVisitBuildHold) and writes of the data file by the program's other
  // connections (Writing, from the sessions' writer hook): the build steps aside until they
  // have ended.
  int Holds = 0;
  std::map<const TDbSession*, QString> Writing;  // the connection, its file
  QString DataFile;                              // the file the build reads
  int Held() const {
    int held = Holds;
    for (const auto& [writer, file] : Writing) held += file == DataFile ? 1 : 0;
    return held;
  }
  // The module is being made and waits for the build: a build that would wait for the holds
  // gives up instead (the module builds by itself), since the one waiting may hold them.
  bool TakingOver = false;
  bool Restart = false;  // a save came while the build ran: it starts again
  bool Stopping = false;
  QWaitCondition HoldsEnded;

  // Ends a build still running (the end of the program, a reset) and forgets it; gives
  // whether one was running.
  bool Stop() {
    bool running = false;
    {
      QMutexLocker lock(&Mutex);
      Stopping = true;
      running = Started && !Finished;
      // The statement running stops, and so does a wait for a busy file.
      if (Connection) Connection->Abandon();
      HoldsEnded.wakeAll();
    }
    if (Worker.joinable()) Worker.join();
    QMutexLocker lock(&Mutex);
    if (!FileName.isEmpty()) QFile::remove(FileName);
    FileName.clear();
    Started = Finished = Succeeded = Restart = Stopping = TakingOver = false;
    Pending.clear();
    return running;
  }
  ~TLastVisitBackground() { Stop(); }
};

TLastVisitBackground& LastVisitBackground() {
  static TLastVisitBackground background;
  return background;
}

// Every write of the data file by another connection of the program holds the build as a save
// does: a reservation, a customer or a target saved meanwhile commits at once. Known from the
// program's start, so that a write already under way when the build begins holds it too.
const bool LastVisitWritersFollowed = [] {
  SetDbWriterHook([](const TDbSession& writer, bool begins) {
    TLastVisitBackground& bg = LastVisitBackground();
    QMutexLocker lock(&bg.Mutex);
    if (begins) {
      if (&writer == bg.Connection) return;
      bg.Writing[&writer] = writer.FileName();
      if (bg.Started && !bg.Finished && writer.FileName() == bg.DataFile) {
        bg.Restart = true;
        if (bg.Connection) bg.Connection->Interrupt();
      }
    } else if (bg.Writing.erase(&writer) > 0 && bg.Held() == 0) {
      bg.HoldsEnded.wakeAll();
    }
  });
  return true;
}();

// How often a build steps aside for other programs' writes, and how long it waits for one.
constexpr int kLastVisitOtherProgramYields = 20;
constexpr int kLastVisitOtherProgramWaitMs = 5000;

// The worker: the five tables in its own connection's temporary schema, then that schema
// copied into the file. It writes nothing of the data folder's.
void LastVisitBackgroundBuild(const QString& folder, const QString& fileName) {
  TLastVisitBackground& bg = LastVisitBackground();
  bool ok = false;
  QString error;
  try {
    std::shared_ptr<TDbSession> session = TDbSession::ForFolder(folder);
    {
      QMutexLocker lock(&bg.Mutex);
      bg.Connection = session.get();
      if (bg.Stopping) session->Abandon();
    }
    TDbSession::DelayBackgroundWorkForTests([&bg] {
      QMutexLocker lock(&bg.Mutex);
      return bg.Stopping;
    });
    // A reader holds back the commit of every writer of the file, so while a save is under
    // way the build reads nothing: a step running when it begins is stopped, and the build
    // starts again once the saves have ended (the slips saved meanwhile are in its rows).
    struct TStepAside {};
    // So does a write of the file by another program (another PC's save, the sqlite3 shell),
    // told by the engine's locks: watched before each step and every millisecond while one
    // runs. So that PCs saving without a pause cannot keep it from ever ending, the build
    // steps aside for other programs a bounded number of times; after that their commits wait
    // for its reads, as they did before.
    int otherYields = 0;
    std::atomic<bool> otherWrites{false};
    const auto otherProgramWrites = [&] {
      return otherYields < kLastVisitOtherProgramYields && session->OtherProgramWrites();
    };
    QElapsedTimer probed;
    probed.start();
    session->SetProgressHook(
        [&] {
          if (probed.nsecsElapsed() < 1000000 || otherWrites) return;
          probed.restart();
          if (otherProgramWrites()) {
            otherWrites = true;
            session->Interrupt();
          }
        },
        1000);
    struct TUnhook {
      TDbSession* Session;
      ~TUnhook() { Session->SetProgressHook({}); }
    } unhook{session.get()};
    const auto beforeStep = [&] {
      if (otherProgramWrites()) {
        otherWrites = true;
        throw TStepAside();
      }
      QMutexLocker lock(&bg.Mutex);
      if (bg.Restart || bg.Held() > 0) throw TStepAside();
    };
    for (;;) {
      try {
        {
          TQuery query;
          query.SetDatabaseName(folder);
          TTable table;
          table.SetDatabaseName(folder);
          TBatchMove move;
          move.Mode = TBatchMode::batCopy;
          move.Source = &query;
          move.Destination = &table;
          LastVisitBuildTables(*session, query, table, move, beforeStep);
        }
        beforeStep();
        LastVisitWriteFile(*session, fileName);
        ok = true;
        break;
      } catch (...) {
        if (otherWrites.exchange(false)) {
          // Until the other program's write has ended; one that holds it for long (an import)
          // keeps the build waiting a few seconds at most.
          ++otherYields;
          QElapsedTimer waited;
          waited.start();
          while (session->OtherProgramWrites() && waited.elapsed() < kLastVisitOtherProgramWaitMs) {
            {
              QMutexLocker lock(&bg.Mutex);
              if (bg.Stopping) throw;
              if (bg.TakingOver) break;
            }
            QThread::msleep(2);
          }
          QMutexLocker lock(&bg.Mutex);
          if (bg.Stopping) throw;
          if (bg.Held() == 0) {
            bg.Restart = false;
            continue;
          }
        }
        QMutexLocker lock(&bg.Mutex);
        if (bg.Stopping || (!bg.Restart && bg.Held() == 0)) throw;
        while (bg.Held() > 0 && !bg.Stopping && !bg.TakingOver) bg.HoldsEnded.wait(&bg.Mutex);
        if (bg.Stopping) throw;
        if (bg.Held() > 0) {
          error.clear();
          break;
        }
        bg.Restart = false;
      }
    }
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  } catch (...) {
    error = QStringLiteral("中断されました");
  }
  {
    QMutexLocker lock(&bg.Mutex);
    bg.Connection = nullptr;
  }
  TDbSession::ReleaseThreadSessions();
  {
    QMutexLocker lock(&bg.Mutex);
    bg.Finished = true;
    bg.Succeeded = ok;
    bg.Error = error;
    bg.Done.wakeAll();
  }
  // Taken over as soon as the program is idle (unless a reader took it over first).
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(
        app,
        [] {
          if (!LastVisitModule && LastVisitBuildPending() &&
              !TDbSession::ForFolder(LastVisitBackground().Folder)->InTransaction())
            GetDModuleLastVisit();
        },
        Qt::QueuedConnection);
}

}  // namespace

TDModuleLastVisit::TDModuleLastVisit() {
  QueryTool = &AddComponent<TQuery>(QStringLiteral("QueryTool"));
  TableCustomerLastVisit = &AddComponent<TTable>(QStringLiteral("TableCustomerLastVisit"));
  TableCustomerLastVisit->SetTableName(LastVisitTableShop);
  // One table component per visit table: each keeps its fields from one save to the next.
  TableTool = &AddComponent<TTable>(QStringLiteral("TableTool"));
  TableTool->SetTableName(LastVisitTableShop);
  TableToolAll = &AddComponent<TTable>(QStringLiteral("TableToolAll"));
  TableToolAll->SetTableName(LastVisitTableAll);
  QueryLastVisit = &AddComponent<TQuery>(QStringLiteral("QueryLastVisit"));
  QueryLastVisit->SetSQLText(
      QStringLiteral("SELECT * FROM \"~CustomerLastVisit.db\" WHERE CustomerShopID = :SHOPID AND "
                     "CustomerID = :CUSTOMERID ORDER BY \"Date\""));
  BMCustomerLastVisit.Mode = TBatchMode::batCopy;
  BMCustomerLastVisit.Source = QueryTool;
  BMCustomerLastVisit.Destination = TableCustomerLastVisit;
}

TDModuleLastVisit::~TDModuleLastVisit() {
  if (LastVisitModule == this) LastVisitModule = nullptr;
}

void TDModuleLastVisit::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  LastVisitModule = this;
  FVisitController = std::make_unique<TCustomerVisitController>();
  FVisitController->Shop = CurrentShop;
  FVisitController->TableCustomerLastVisit = TableCustomerLastVisit;
  FVisitController->QueryLastVisit = QueryLastVisit;
  FVisitController->Ready = TakeOverBackgroundBuild() || BuildCustomerLastVisitData() >= 0;
}

int TDModuleLastVisit::BuildCustomerLastVisitData() {
  try {
    LastVisitBuildTables(*Session(), *QueryTool, *TableCustomerLastVisit, BMCustomerLastVisit);
    return 0;
  } catch (const std::exception& e) {
    QueryTool->Close();
    AddErrorLogLine(QStringLiteral(" [TDModuleLastVisit.BuildCustomerLastVisitData] ") + QString::fromUtf8(e.what()));
    return -1;
  }
}

// The background build's tables copied into this connection's temporary schema (a copy
// within the engine, a small part of the build's time), then the slips saved meanwhile.
bool TDModuleLastVisit::TakeOverBackgroundBuild() {
  TLastVisitBackground& bg = LastVisitBackground();
  {
    QMutexLocker lock(&bg.Mutex);
    if (!bg.Started) return false;
    bg.TakingOver = true;
    bg.HoldsEnded.wakeAll();
    while (!bg.Finished) bg.Done.wait(&bg.Mutex);
    bg.TakingOver = false;
  }
  if (bg.Worker.joinable()) bg.Worker.join();
  std::vector<TLastVisitSlipRows> pending;
  QString fileName, error;
  bool built = false;
  {
    QMutexLocker lock(&bg.Mutex);
    pending.swap(bg.Pending);
    fileName = bg.FileName;
    error = bg.Error;
    built = bg.Succeeded;
    bg.Started = false;
    bg.FileName.clear();
  }
  struct TRemove {
    QString File;
    ~TRemove() {
      if (!File.isEmpty()) QFile::remove(File);
    }
  } remove{fileName};
  if (!built) {
    // No error: it gave way to a write of the caller's.
    if (!error.isEmpty()) AddErrorLogLine(QStringLiteral(" [TDModuleLastVisit.BuildCustomerLastVisitData] ") + error);
    return false;
  }
  std::shared_ptr<TDbSession> session = Session();
  // A file cannot be attached inside a transaction: the module builds by itself then.
  if (session->InTransaction()) return false;
  const QString schema = QStringLiteral("vz_lastvisit");
  try {
    session->ExecNative(QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema), {fileName});
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TDModuleLastVisit.TakeOver] ") + QString::fromUtf8(e.what()));
    return false;
  }
  bool copied = false;
  try {
    LastVisitCopyTables(*session, schema, QStringLiteral("temp"));
    copied = true;
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" [TDModuleLastVisit.TakeOver] ") + QString::fromUtf8(e.what()));
  }
  try {
    session->ExecNative(QStringLiteral("DETACH DATABASE %1").arg(schema));
  } catch (const std::exception&) {
  }
  session->SchemaChanged();
  if (!copied) return false;
  TableCustomerLastVisit->Close();
  TableCustomerLastVisit->SetTableName(LastVisitTableAll);
  for (const TLastVisitSlipRows& rows : pending) {
    try {
      WriteSlipRows(rows);
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" [TDModuleLastVisit.UpdateLastVisit] ") + QString::fromUtf8(e.what()));
    }
  }
  return true;
}

int TDModuleLastVisit::UpdateLastVisit(TVesmarSlip* slip) {
  if (!slip || !slip->Customer() || slip->Customer()->ID() == 0) return 0;
  // Only today's visits are brought in between rebuilds: a slip of an earlier day may not
  // be the customer's latest visit, and the next rebuild places it.
  if (std::floor(slip->Date) != std::floor(::Date())) return 0;
  return WriteSlipRows(LastVisitRowsOfSlip(slip));
}

int TDModuleLastVisit::WriteSlipRows(const TLastVisitSlipRows& rows) {
  int count = 0;
  TableTool->Close();
  TableTool->Open();
  try {
    for (const TLastVisitSlipRows::TRow& row : rows.Rows) {
      try {
        LastVisitWriteRow(*TableTool, rows, row);
        ++count;
      } catch (const std::exception&) {
        if (TableTool->State() != TDataSetState::dsBrowse) TableTool->Cancel();
      }
    }
  } catch (...) {
    TableTool->Close();
    throw;
  }
  TableTool->Close();
  try {
    UpdateAllShopsLastVisit(rows);
  } catch (const std::exception& e) {
    // The search shows the earlier visit until the next rebuild; the slip is stored.
    AddErrorLogLine(QStringLiteral(" [TDModuleLastVisit.UpdateLastVisit] ") + QString::fromUtf8(e.what()));
  }
  return count;
}

// ~CustomerLastVisit_All.db shows each customer's latest visit over all shops: the slip,
// when it is the customer's latest, replaces the rows of the customer's earlier days.
void TDModuleLastVisit::UpdateAllShopsLastVisit(const TLastVisitSlipRows& rows) {
  std::shared_ptr<TDbSession> session = Session();
  if (!session->TableExists(LastVisitTableAll)) return;
  if (rows.Rows.empty()) return;
  const TDateTime day = std::floor(rows.Date);
  const QString table = session->TableIdent(LastVisitTableAll);
  TDbTransaction transaction(*session, TDbSession::TWrites::WorkTablesOnly);
  const QVariant later = session->SelectValue(
      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CustomerShopID = ? AND CustomerID = ? AND \"Date\" >= ? "
                     "AND NOT (ShopID = ? AND SlipID = ?)")
          .arg(table),
      {rows.CustomerShopID, rows.CustomerID, day + 1, rows.ShopID, rows.SlipID});
  if (later.toInt() > 0) return;  // a later visit stays the latest
  session->ExecNative(
      QStringLiteral("DELETE FROM %1 WHERE (CustomerShopID = ? AND CustomerID = ? AND \"Date\" < ?) OR "
                     "(ShopID = ? AND SlipID = ?)")
          .arg(table),
      {rows.CustomerShopID, rows.CustomerID, day, rows.ShopID, rows.SlipID});
  TableToolAll->Close();
  TableToolAll->Open();
  try {
    for (const TLastVisitSlipRows::TRow& row : rows.Rows)
      if (!row.IsClaim) LastVisitWriteRow(*TableToolAll, rows, row);
  } catch (...) {
    if (TableToolAll->State() != TDataSetState::dsBrowse && TableToolAll->Active()) TableToolAll->Cancel();
    TableToolAll->Close();
    throw;
  }
  TableToolAll->Close();
  transaction.Commit();
}

TDModuleLastVisit* GetDModuleLastVisit() { return GetDataModuleInstance<TDModuleLastVisit>(); }

TCustomerVisitController* GetCustomerVisitController() {
  // While the background build runs, the tables are read from the slips themselves: the
  // search at the counter does not wait for the build.
  if (!LastVisitModule && LastVisitBuildRunning()) {
    static TCustomerVisitController fromSlips;
    fromSlips.FromSlips = true;
    fromSlips.Ready = true;
    fromSlips.Shop = CurrentShop;
    return &fromSlips;
  }
  return GetDModuleLastVisit()->VisitController();
}

void StartLastVisitBuildInBackground() {
  if (LastVisitModule) return;
  TLastVisitBackground& bg = LastVisitBackground();
  if (bg.Worker.joinable()) {
    QMutexLocker lock(&bg.Mutex);
    if (bg.Started) return;
  }
  if (bg.Worker.joinable()) bg.Worker.join();
  QString folder = TDModuleCustom::DataFolderSettings().DatabaseDir;
  if (folder.isEmpty()) folder = TDbSession::DefaultFolder();
  if (folder.isEmpty()) return;
  folder = TDbSession::NormalizeFolder(folder);
  if (!QFileInfo::exists(QDir(folder).filePath(QLatin1String(TDbSession::DatabaseFileName)))) return;
  // The copy names customers: a file of this user alone, made empty here (the build
  // attaches it and writes its tables in), in the salon's work folder (Temp, which the
  // program's clean-up empties), else the system's; the PC's name keeps two PCs sharing
  // the folder apart.
  static int serial = 0;
  QString work = Environment ? Environment->TempDir.trimmed() : QString();
  if (work.isEmpty() || !QDir().mkpath(work)) work = QDir::tempPath();
  QString host = QSysInfo::machineHostName();
  host.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
  const QString fileName = QDir(work).filePath(QStringLiteral("Vesmar_LastVisit_%1_%2_%3.sqlite")
                                                   .arg(host)
                                                   .arg(QCoreApplication::applicationPid())
                                                   .arg(++serial));
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;  // the module builds by itself when it is made
  ::close(fd);
  QMutexLocker lock(&bg.Mutex);
  bg.Started = true;
  bg.Finished = false;
  bg.Succeeded = false;
  bg.Folder = folder;
  bg.DataFile = QDir(folder).filePath(QLatin1String(TDbSession::DatabaseFileName));
  bg.FileName = fileName;
  bg.Error.clear();
  bg.Pending.clear();
  bg.Worker = std::thread(LastVisitBackgroundBuild, folder, fileName);
  static bool resetRegistered = false;
  if (!resetRegistered) {
    resetRegistered = true;
    RegisterDataModuleReset([] { LastVisitBackground().Stop(); });
  }
}

bool LastVisitBuildRunning() {
  TLastVisitBackground& bg = LastVisitBackground();
  QMutexLocker lock(&bg.Mutex);
  return bg.Started && !bg.Finished;
}

bool LastVisitBuildPending() {
  TLastVisitBackground& bg = LastVisitBackground();
  QMutexLocker lock(&bg.Mutex);
  return bg.Started;
}

bool StopLastVisitBuildInBackground() { return LastVisitBackground().Stop(); }

void WaitForLastVisitBuildInBackground() {
  TLastVisitBackground& bg = LastVisitBackground();
  QMutexLocker lock(&bg.Mutex);
  while (bg.Started && !bg.Finished) bg.Done.wait(&bg.Mutex);
}

void NoteLastVisitOfSlip(TVesmarSlip* slip) {
  if (!slip || !slip->Customer() || slip->Customer()->ID() == 0) return;
  if (std::floor(slip->Date) != std::floor(::Date())) return;
  {
    TLastVisitBackground& bg = LastVisitBackground();
    QMutexLocker lock(&bg.Mutex);
    if (bg.Started) {
      bg.Pending.push_back(LastVisitRowsOfSlip(slip));
      return;
    }
  }
  GetDModuleLastVisit()->UpdateLastVisit(slip);
}

TLastVisitBuildHold::TLastVisitBuildHold() {
  TLastVisitBackground& bg = LastVisitBackground();
  QMutexLocker lock(&bg.Mutex);
  ++bg.Holds;
  if (bg.Started && !bg.Finished) {
    bg.Restart = true;
    if (bg.Connection) bg.Connection->Interrupt();
  }
}

TLastVisitBuildHold::~TLastVisitBuildHold() {
  TLastVisitBackground& bg = LastVisitBackground();
  QMutexLocker lock(&bg.Mutex);
  if (--bg.Holds == 0 && bg.Held() == 0) bg.HoldsEnded.wakeAll();
}
