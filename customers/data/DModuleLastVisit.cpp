#include "customers/data/DModuleLastVisit.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/CustomerLookup.h"
#include "platform/db/DbError.h"
#include "platform/db/DbSession.h"

#include <cmath>

namespace {

const QString LastVisitTable0 = QStringLiteral("~CustomerLastVisit_0.db");
const QString LastVisitTable1 = QStringLiteral("~CustomerLastVisit_1.db");
const QString LastVisitTableShop = QStringLiteral("~CustomerLastVisit.db");
const QString LastVisitTableAll = QStringLiteral("~CustomerLastVisit_All.db");
const QString LastVisitTableAp = QStringLiteral("~Customer_Ap.db");
const QString LastVisitSlipKey = QStringLiteral("ShopID;SlipID;VisitTypeID");

// Sets a field the table has (older table generations may lack the later columns).
void LastVisitSet(TDataSet& table, const QString& name, const QVariant& value) {
  if (TField* f = table.FindField(name)) {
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

// One visit-type row of the slip into the table (on the row found or appended).
void LastVisitWriteRow(TTable& table, const TVesmarSlip* slip, const TVesmarSlipVisitType* visitType) {
  const TCustomer* customer = slip->Customer();
  const int shopID = slip->Shop ? slip->Shop->ID() : 0;
  if (table.Locate(LastVisitSlipKey, {shopID, slip->ID(), visitType->ID()})) {
    table.Edit();
  } else {
    table.Append();
    LastVisitSet(table, QStringLiteral("ShopID"), shopID);
    LastVisitSet(table, QStringLiteral("SlipID"), slip->ID());
    LastVisitSet(table, QStringLiteral("VisitTypeID"), visitType->ID());
  }
  LastVisitSet(table, QStringLiteral("Status"), 0);
  LastVisitSet(table, QStringLiteral("Date"), slip->Date);
  LastVisitSet(table, QStringLiteral("CustomerTypeID"), LastVisitID(visitType->CustomerType));
  LastVisitSet(table, QStringLiteral("StaffID"), LastVisitID(visitType->Staff));
  LastVisitSet(table, QStringLiteral("NamedStaffID"), LastVisitID(visitType->NamedStaff));
  LastVisitSet(table, QStringLiteral("IsClaim"), visitType->IsClaim ? 1 : 0);
  LastVisitSet(table, QStringLiteral("TechSalesWithoutTax"), visitType->GetSales(1).ToDouble());
  LastVisitSet(table, QStringLiteral("ItemSalesWithoutTax"), visitType->GetSales(2).ToDouble());
  LastVisitSet(table, QStringLiteral("CustomerID"), customer->ID());
  LastVisitSet(table, QStringLiteral("IsShopCustomer"), customer->IsShopCustomer() ? 1 : 0);
  LastVisitSet(table, QStringLiteral("CustomerShopID"), customer->Shop ? customer->Shop->ID() : shopID);
  LastVisitSet(table, QStringLiteral("CustomerKey"), customer->GetCustomerKey());
  table.Post();
}

}  // namespace

TDModuleLastVisit::TDModuleLastVisit() {
  QueryTool = &AddComponent<TQuery>(QStringLiteral("QueryTool"));
  TableCustomerLastVisit = &AddComponent<TTable>(QStringLiteral("TableCustomerLastVisit"));
  TableCustomerLastVisit->SetTableName(LastVisitTableShop);
  TableTool = &AddComponent<TTable>(QStringLiteral("TableTool"));
  QueryLastVisit = &AddComponent<TQuery>(QStringLiteral("QueryLastVisit"));
  QueryLastVisit->SetSQLText(
      QStringLiteral("SELECT * FROM \"~CustomerLastVisit.db\" WHERE CustomerShopID = :SHOPID AND "
                     "CustomerID = :CUSTOMERID ORDER BY \"Date\""));
  BMCustomerLastVisit.Mode = TBatchMode::batCopy;
  BMCustomerLastVisit.Source = QueryTool;
  BMCustomerLastVisit.Destination = TableCustomerLastVisit;
}

TDModuleLastVisit::~TDModuleLastVisit() = default;

void TDModuleLastVisit::DataModuleCreate() {
  TDModuleCustom::DataModuleCreate();
  FVisitController = std::make_unique<TCustomerVisitController>();
  FVisitController->Shop = CurrentShop;
  FVisitController->TableCustomerLastVisit = TableCustomerLastVisit;
  FVisitController->QueryLastVisit = QueryLastVisit;
  FVisitController->Ready = BuildCustomerLastVisitData() >= 0;
}

void TDModuleLastVisit::CopyIntoWorkTable(const QString& sql, const QString& table, const QString& primary,
                                          const std::function<void(TQuery&)>& bind) {
  QueryTool->Close();
  QueryTool->SetSQLText(sql);
  if (bind) bind(*QueryTool);
  TableCustomerLastVisit->Close();
  TableCustomerLastVisit->SetTableName(table);
  BMCustomerLastVisit.Execute();
  QueryTool->Close();
  TableCustomerLastVisit->AddIndex(QString(), primary, ixPrimary | ixUnique);
}

int TDModuleLastVisit::BuildCustomerLastVisitData() {
  try {
    std::shared_ptr<TDbSession> session = Session();
    CopyIntoWorkTable(QStringLiteral("SELECT ShopID, CustomerShopID, CustomerID, MAX(\"Date\") AS LastDate "
                                     "FROM \"Slip_V.db\" GROUP BY ShopID, CustomerShopID, CustomerID"),
                      LastVisitTable0, QStringLiteral("ShopID;CustomerShopID;CustomerID"));
    // The latest visit over all shops is the latest of the shops' latest visits, so both are
    // taken from the smaller tables built before them: the same rows as from Slip_V, which
    // is read only twice (its GROUP BY over the customer index was the slowest step).
    CopyIntoWorkTable(QStringLiteral("SELECT CustomerShopID, CustomerID, MAX(LastDate) AS LastDate "
                                     "FROM \"~CustomerLastVisit_0.db\" GROUP BY CustomerShopID, CustomerID"),
                      LastVisitTable1, QStringLiteral("CustomerShopID;CustomerID"));
    const QString columns = LastVisitSlipVColumns(*session);
    const QString key = QStringLiteral(
        "CAST(V.CustomerShopID AS VARCHAR(10)) + '-' + CAST(V.CustomerID AS VARCHAR(20)) AS CustomerKey");
    const QString notClaim = QStringLiteral("(V.IsClaim IS NULL OR V.IsClaim = FALSE)");
    CopyIntoWorkTable(QStringLiteral("SELECT %1, %2 FROM \"Slip_V.db\" V, \"~CustomerLastVisit_0.db\" L "
                                     "WHERE V.ShopID = L.ShopID AND V.CustomerShopID = L.CustomerShopID AND "
                                     "V.CustomerID = L.CustomerID AND V.\"Date\" = L.LastDate AND "
                                     "V.CustomerID > 0 AND %3")
                          .arg(columns, key, notClaim),
                      LastVisitTableShop, LastVisitSlipKey);
    // A visit on a customer's latest day over all shops is also the latest of its own shop,
    // so it is a row of the shop table just built (claims and the shop customer left out there too).
    CopyIntoWorkTable(QStringLiteral("SELECT S.* FROM \"~CustomerLastVisit.db\" S, \"~CustomerLastVisit_1.db\" L "
                                     "WHERE S.CustomerShopID = L.CustomerShopID AND "
                                     "S.CustomerID = L.CustomerID AND S.\"Date\" = L.LastDate"),
                      LastVisitTableAll, LastVisitSlipKey);
    TableCustomerLastVisit->Close();
    const TDateTime start = IncYear(::Date(), -1);
    CopyIntoWorkTable(
        QStringLiteral("SELECT R.CustomerKey, A.ItemType, SUM(A.ApCount) AS ApCount, SUM(A.ApSales) AS ApSales, "
                       "MAX(A.\"Date\") AS LastApDate FROM \"Slip_Ap.db\" A, \"Slip_R.db\" R "
                       "WHERE A.ShopID = R.ShopID AND A.SlipID = R.SlipID AND A.\"Date\" >= :STARTDATE "
                       "GROUP BY R.CustomerKey, A.ItemType"),
        LastVisitTableAp, QStringLiteral("CustomerKey;ItemType"),
        [start](TQuery& q) { q.ParamByName(QStringLiteral("STARTDATE")).SetAsDate(start); });
    TableCustomerLastVisit->Close();
    TableCustomerLastVisit->SetTableName(LastVisitTableAll);
    return 0;
  } catch (const std::exception& e) {
    QueryTool->Close();
    AddErrorLogLine(QStringLiteral(" [TDModuleLastVisit.BuildCustomerLastVisitData] ") + QString::fromUtf8(e.what()));
    return -1;
  }
}

int TDModuleLastVisit::UpdateLastVisit(TVesmarSlip* slip) {
  if (!slip || !slip->Customer() || slip->Customer()->ID() == 0) return 0;
  // Only today's visits are brought in between rebuilds: a slip of an earlier day may not
  // be the customer's latest visit, and the next rebuild places it.
  if (std::floor(slip->Date) != std::floor(::Date())) return 0;
  int count = 0;
  TableTool->Close();
  TableTool->SetTableName(LastVisitTableShop);
  TableTool->Open();
  try {
    for (const TVesmarSlipVisitType* visitType : *slip->VisitTypes()) {
      if (!visitType->GetEnabled()) continue;
      try {
        LastVisitWriteRow(*TableTool, slip, visitType);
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
    UpdateAllShopsLastVisit(slip);
  } catch (const std::exception& e) {
    // The search shows the earlier visit until the next rebuild; the slip is stored.
    AddErrorLogLine(QStringLiteral(" [TDModuleLastVisit.UpdateLastVisit] ") + QString::fromUtf8(e.what()));
  }
  return count;
}

// ~CustomerLastVisit_All.db shows each customer's latest visit over all shops: the slip,
// when it is the customer's latest, replaces the rows of the customer's earlier days.
void TDModuleLastVisit::UpdateAllShopsLastVisit(TVesmarSlip* slip) {
  std::shared_ptr<TDbSession> session = Session();
  if (!session->TableExists(LastVisitTableAll)) return;
  bool marked = false;
  for (const TVesmarSlipVisitType* visitType : *slip->VisitTypes()) marked = marked || visitType->GetEnabled();
  if (!marked) return;
  const TCustomer* customer = slip->Customer();
  const int shopID = slip->Shop ? slip->Shop->ID() : 0;
  const int customerShopID = customer->Shop ? customer->Shop->ID() : shopID;
  const TDateTime day = std::floor(slip->Date);
  const QString table = session->TableIdent(LastVisitTableAll);
  TDbTransaction transaction(*session);
  const QVariant later = session->SelectValue(
      QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CustomerShopID = ? AND CustomerID = ? AND \"Date\" >= ? "
                     "AND NOT (ShopID = ? AND SlipID = ?)")
          .arg(table),
      {customerShopID, customer->ID(), day + 1, shopID, slip->ID()});
  if (later.toInt() > 0) return;  // a later visit stays the latest
  session->ExecNative(
      QStringLiteral("DELETE FROM %1 WHERE (CustomerShopID = ? AND CustomerID = ? AND \"Date\" < ?) OR "
                     "(ShopID = ? AND SlipID = ?)")
          .arg(table),
      {customerShopID, customer->ID(), day, shopID, slip->ID()});
  TableTool->Close();
  TableTool->SetTableName(LastVisitTableAll);
  TableTool->Open();
  try {
    for (const TVesmarSlipVisitType* visitType : *slip->VisitTypes())
      if (visitType->GetEnabled() && !visitType->IsClaim) LastVisitWriteRow(*TableTool, slip, visitType);
  } catch (...) {
    if (TableTool->State() != TDataSetState::dsBrowse && TableTool->Active()) TableTool->Cancel();
    TableTool->Close();
    throw;
  }
  TableTool->Close();
  transaction.Commit();
}

TDModuleLastVisit* GetDModuleLastVisit() { return GetDataModuleInstance<TDModuleLastVisit>(); }

TCustomerVisitController* GetCustomerVisitController() { return GetDModuleLastVisit()->VisitController(); }
