#include "database/goods/VesmarItemsDm.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/goods/VesmarOrders.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <memory>

bool StockChanged = false;

namespace {

const QString kItemsStock = QStringLiteral("Stock.db");
const QString kItemsOrder = QStringLiteral("Order.db");
const QString kItemsOrderLines = QStringLiteral("Order_I.db");
const QString kItemsMailLog = QStringLiteral("OrderMailLog.db");

// Dates are day numbers: the rows of a day lie from its start up to the start of the next.
double ItemsDmDayStart(TDateTime day) { return std::floor(day); }
double ItemsDmDayAfter(TDateTime day) { return std::floor(day) + 1.0; }

int ItemsDmInt(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
Currency ItemsDmMoney(const QVariant& v) { return v.isNull() ? Currency() : Currency(v.toDouble()); }
QVariant ItemsDmNull() { return QVariant(); }
// A number column that stays empty for "none".
QVariant ItemsDmOptional(int value, bool set) { return set ? QVariant(value) : ItemsDmNull(); }

bool ItemsDmHasColumn(TDbSession& session, const QString& table, const QString& field) {
  for (const TDbColumnInfo& column : session.Columns(table))
    if (column.Name.compare(field, Qt::CaseInsensitive) == 0) return true;
  return false;
}

int ItemsDmSlipShopID(const TVesmarSlip* slip, int shopID) {
  if (shopID >= 0) return shopID;
  if (slip->Shop) return slip->Shop->ID();
  throw Exception(QStringLiteral("伝票の店舗が見つからないため、在庫を保存できません。"));
}

int ItemsDmOrderShopID(const TOrder* order) { return order && order->Shop ? order->Shop->ID() : 0; }

int ItemsDmNextNumber(TDbSession& session, const QString& table, const QString& field, const QString& where,
                      const QVariantList& params) {
  return session
      .SelectValue(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2 WHERE %3")
                       .arg(field, session.TableIdent(table), where),
                   params)
      .toInt();
}

const char* const kItemsDmRowColumns =
    "ShopID, StockID, ItemID, \"Date\", OldCount, InCount, OutCount, Memo, SlipID, OrderID, IgnoreTotal, "
    "UnitMoney, InKind, OutKind, RefShopID";

// A row of kItemsDmRowColumns as a movement of the shop asked for (automatic money on).
std::unique_ptr<TVesmarStockHistory> ItemsDmMovementOfRow(const std::vector<QVariant>& row, int shopID) {
  auto movement = TVesmarStockHistory::New();
  movement->ShopID = shopID;
  movement->StockID = ItemsDmInt(row[1]);
  movement->SetID(ItemsDmInt(row[2]));
  movement->Date = row[3].toDouble();
  movement->OldCount = ItemsDmInt(row[4]);
  movement->InCount = ItemsDmInt(row[5]);
  movement->OutCount = ItemsDmInt(row[6]);
  movement->Memo = row[7].toString();
  movement->SlipID = ItemsDmInt(row[8]);
  movement->OrderID = ItemsDmInt(row[9]);
  movement->SetIgnoreTotal(ItemsDmInt(row[10]) != 0);
  movement->SetItem(ItemMenuList ? ItemMenuList->FindByID(movement->ID()) : nullptr);
  if (!row[11].isNull()) movement->UnitMoney = ItemsDmMoney(row[11]);
  movement->InKind = static_cast<uint8_t>(ItemsDmInt(row[12]));
  movement->OutKind = static_cast<uint8_t>(ItemsDmInt(row[13]));
  movement->RefShopID = ItemsDmInt(row[14]);
  return movement;
}

void ItemsDmLoadRows(TDbSession& session, TVesmarStockHistoryList* list, int shopID, const QString& where,
                     const QVariantList& params, const QString& order) {
  const auto rows = session.SelectRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                           .arg(QString::fromLatin1(kItemsDmRowColumns),
                                                session.TableIdent(kItemsStock), where, order),
                                       params);
  for (const auto& row : rows) list->AddItem(ItemsDmMovementOfRow(row, shopID).release(), false);
}

// The rows of the order go, lines first; raises on an error.
void ItemsDmDeleteOrderRows(TDbSession& session, int shopID, int orderID) {
  session.ExecNative(QStringLiteral("DELETE FROM %1 WHERE ShopID = ? AND OrderID = ?").arg(session.TableIdent(kItemsOrderLines)),
                     {shopID, orderID});
  session.ExecNative(QStringLiteral("DELETE FROM %1 WHERE ShopID = ? AND OrderID = ?").arg(session.TableIdent(kItemsOrder)),
                     {shopID, orderID});
}

// "Column IN (a,b)" from the members of a set of kinds (numbers only); an empty set
// matches no row.
QString ItemsDmKindCondition(const QString& column, const TIntSet& kinds) {
  QStringList members;
  for (int kind = 0; kind < 256; ++kind)
    if (kinds.Contains(kind)) members << QString::number(kind);
  if (members.isEmpty()) return QStringLiteral("0 = 1");
  return QStringLiteral("%1 IN (%2)").arg(column, members.join(u','));
}

}  // namespace

TDModuleItems::TDModuleItems()
    : QueryMailLog(AddComponent<TQuery>(QStringLiteral("QueryMailLog"))),
      QueryFree(AddComponent<TQuery>(QStringLiteral("QueryFree"))) {}

TDModuleItems* GetDModuleItems() { return GetDataModuleInstance<TDModuleItems>(); }

int TDModuleItems::CurrentShopID() const {
  if (CurrentShop) return CurrentShop->ID();
  return Environment ? Environment->ShopID : 0;
}

void TDModuleItems::FailedWrite(const char* operation, const std::exception& error, const QString& message) {
  LastError = message;
  if (auto* e = dynamic_cast<const Exception*>(&error); e && !e->Message().isEmpty())
    LastError += QStringLiteral("\r\n") + e->Message();
  AddErrorLogLine(QStringLiteral(" [%1] ").arg(QString::fromLatin1(operation)) + ErrorLogText(error));
}

// ---- stock ----

void TDModuleItems::LoadStockList(TVesmarStockHistoryList* list, int startShopID, int endShopID,
                                  TDateTime lastDate) {
  if (!list) return;
  list->Clear();
  std::shared_ptr<TDbSession> session = Session();
  if (!session->TableExists(kItemsStock)) return;
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT ItemID, SUM(COALESCE(InCount,0)) - SUM(COALESCE(OutCount,0)) FROM ") +
          session->TableIdent(kItemsStock) +
          QStringLiteral(" WHERE ShopID BETWEEN ?1 AND ?2 AND \"Date\" < ?3 GROUP BY ItemID"),
      {startShopID, endShopID, ItemsDmDayAfter(lastDate)});
  for (const auto& row : rows) {
    if (row.size() < 2 || row[0].isNull()) continue;
    TVesmarStockHistory* movement = list->GetByItemID(row[0].toInt());
    movement->OldCount = row[1].toInt();
  }
}

int TDModuleItems::SaveStockMovements(TVesmarStockHistoryList* list, int shopID) {
  if (!list) return 0;
  const TVesmarSlip* slip = list->Slip;
  const TOrder* order = list->Order;
  if (shopID < 0) {
    if (slip)
      shopID = ItemsDmSlipShopID(slip, -1);
    else if (order && order->Shop)
      shopID = order->Shop->ID();  // where the order's receipt is looked for again
    else
      shopID = CurrentShopID();
  }
  QString linkMemo;
  if (slip) linkMemo = slip->GetCaption() + QStringLiteral(" の店販");
  if (order) linkMemo = order->GetCaption() + QStringLiteral("からの入庫");

  std::shared_ptr<TDbSession> session = Session();
  const QString insert =
      QStringLiteral("INSERT INTO %1 (ShopID, StockID, ItemID, Status, \"Date\", OldCount, InCount, OutCount, NewCount, "
                     "SlipID, Memo, OrderID, SupplierID, IgnoreTotal, UnitMoney, TotalIn, TotalOut, InKind, OutKind, "
                     "RefShopID) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
          .arg(session->TableIdent(kItemsStock));
  TDbTransaction transaction(*session);
  int next = ItemsDmNextNumber(*session, kItemsStock, QStringLiteral("StockID"), QStringLiteral("ShopID = ?"), {shopID});
  for (TVesmarStockHistory* movement : *list) {
    if (!movement->HasMovement()) continue;
    const QString memo = movement->Memo.isEmpty() ? linkMemo : movement->Memo;
    session->ExecNative(
        insert, {shopID, next, movement->ID(), slip ? slip->Date : movement->Date, movement->OldCount,
                 movement->InCount, movement->OutCount, movement->GetNewCount(),
                 slip ? QVariant(slip->ID()) : ItemsDmNull(),
                 session->FitTextToColumn(kItemsStock, QStringLiteral("Memo"), memo),
                 order ? QVariant(order->ID()) : ItemsDmNull(),
                 order && order->Supplier() ? QVariant(order->Supplier()->ID()) : ItemsDmNull(),
                 movement->IgnoreTotal() ? 1 : 0, movement->UnitMoney.ToDouble(),
                 movement->GetInMoney().ToDouble(), movement->GetOutMoney().ToDouble(), movement->InKind,
                 movement->OutKind, ItemsDmOptional(movement->RefShopID, movement->RefShopID >= 0)});
    ++next;
  }
  transaction.Commit();
  return next;
}

int TDModuleItems::SaveStockHistory(TVesmarStockHistory* movement) {
  if (!movement) return 0;
  if (movement->ShopID < 1) movement->ShopID = CurrentShopID();
  const int shopID = movement->ShopID;
  std::shared_ptr<TDbSession> session = Session();
  const QString stock = session->TableIdent(kItemsStock);
  TDbTransaction transaction(*session);
  const bool stored =
      movement->StockID > 0 &&
      !session->SelectValue(QStringLiteral("SELECT 1 FROM %1 WHERE ShopID = ? AND StockID = ?").arg(stock),
                            {shopID, movement->StockID})
           .isNull();
  const int number = stored ? movement->StockID
                            : ItemsDmNextNumber(*session, kItemsStock, QStringLiteral("StockID"),
                                                QStringLiteral("ShopID = ?"), {shopID});
  const bool withRefShop = movement->RefShopID >= 0;
  QVariantList values = {movement->ID(),
                         movement->Date,
                         movement->OldCount,
                         movement->InCount,
                         movement->OutCount,
                         movement->GetNewCount(),
                         session->FitTextToColumn(kItemsStock, QStringLiteral("Memo"), movement->Memo),
                         movement->IgnoreTotal() ? 1 : 0,
                         movement->UnitMoney.ToDouble(),
                         movement->GetInMoney().ToDouble(),
                         movement->GetOutMoney().ToDouble(),
                         movement->InKind,
                         movement->OutKind};
  if (withRefShop) values << movement->RefShopID;
  values << shopID << number;
  if (stored)
    session->ExecNative(
        QStringLiteral("UPDATE %1 SET ItemID = ?, Status = 0, \"Date\" = ?, OldCount = ?, InCount = ?, OutCount = ?, "
                       "NewCount = ?, Memo = ?, IgnoreTotal = ?, UnitMoney = ?, TotalIn = ?, TotalOut = ?, InKind = ?, "
                       "OutKind = ?%2 WHERE ShopID = ? AND StockID = ?")
            .arg(stock, withRefShop ? QStringLiteral(", RefShopID = ?") : QString()),
        values);
  else
    session->ExecNative(
        QStringLiteral("INSERT INTO %1 (ItemID, Status, \"Date\", OldCount, InCount, OutCount, NewCount, Memo, "
                       "IgnoreTotal, UnitMoney, TotalIn, TotalOut, InKind, OutKind%2, ShopID, StockID) VALUES (?, 0, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%3, ?, ?)")
            .arg(stock, withRefShop ? QStringLiteral(", RefShopID") : QString(),
                 withRefShop ? QStringLiteral(", ?") : QString()),
        values);
  transaction.Commit();
  movement->StockID = number;
  return number;
}

void TDModuleItems::LoadItemHistory(int shopID, int itemID, TVesmarStockHistoryList* list) {
  if (!list) return;
  list->Clear();
  ItemsDmLoadRows(*Session(), list, shopID, QStringLiteral("ShopID = ? AND ItemID = ?"), {shopID, itemID},
                  QStringLiteral("StockID"));
}

void TDModuleItems::LoadStockHistoryByDate(int shopID, TVesmarStockHistoryList* list, TDateTime startDate,
                                           TDateTime endDate) {
  if (!list) return;
  list->Clear();
  ItemsDmLoadRows(*Session(), list, shopID, QStringLiteral("ShopID = ? AND \"Date\" >= ? AND \"Date\" < ?"),
                  {shopID, ItemsDmDayStart(startDate), ItemsDmDayAfter(endDate)}, QStringLiteral("\"Date\", StockID"));
}

void TDModuleItems::LoadStockTotals(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                                    TVesmarStockHistoryList* list, uint8_t mode) {
  if (!list) return;
  list->Clear();
  std::shared_ptr<TDbSession> session = Session();
  // A row of a slip sale carries the slip's number (numbers begin at 1).
  QString slipCondition;
  if (mode == 0) slipCondition = QStringLiteral(" AND SlipID > 0");
  if (mode == 1) slipCondition = QStringLiteral(" AND NOT COALESCE(SlipID > 0, 0)");
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT ShopID, ItemID, SUM(InCount), SUM(OutCount), SUM(TotalIn), SUM(TotalOut) FROM %1 "
                     "WHERE ShopID BETWEEN ? AND ? AND \"Date\" >= ? AND \"Date\" < ? AND COALESCE(IgnoreTotal, 0) = 0%2 "
                     "GROUP BY ShopID, ItemID ORDER BY ShopID, ItemID")
          .arg(session->TableIdent(kItemsStock), slipCondition),
      {startShopID, endShopID, ItemsDmDayStart(startDate), ItemsDmDayAfter(endDate)});
  for (const auto& row : rows) {
    auto movement = TVesmarStockHistory::New();
    movement->SetAutoMoney(false);
    movement->ShopID = ItemsDmInt(row[0]);
    movement->SetID(ItemsDmInt(row[1]));
    movement->InCount = ItemsDmInt(row[2]);
    movement->OutCount = ItemsDmInt(row[3]);
    movement->SetItem(ItemMenuList ? ItemMenuList->FindByID(movement->ID()) : nullptr);
    movement->SetInMoney(ItemsDmMoney(row[4]));
    movement->SetOutMoney(ItemsDmMoney(row[5]));
    list->AddItem(movement.release(), false);
  }
}

void TDModuleItems::DeleteSlipStock(TVesmarSlip* slip, int shopID) {
  if (!slip) return;
  std::shared_ptr<TDbSession> session = Session();
  session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE ShopID = ? AND SlipID = ?").arg(session->TableIdent(kItemsStock)),
                      {ItemsDmSlipShopID(slip, shopID), slip->ID()});
}

int TDModuleItems::SaveSlipStock(TVesmarSlip* slip, int shopID) {
  if (!slip) return 0;
  shopID = ItemsDmSlipShopID(slip, shopID);
  std::shared_ptr<TDbSession> session = Session();
  TDbTransaction transaction(*session);
  DeleteSlipStock(slip, shopID);
  TVesmarStockHistoryList list;
  list.Slip = slip;
  for (TVesmarSlipItem* line : *slip->Items()) {
    auto movement = TVesmarStockHistory::New();
    movement->SetID(line->ID());
    movement->ShopID = shopID;
    movement->SetItem(line);  // the line's cost is the unit money
    movement->OutCount = line->Count;
    movement->OutKind = 1;
    movement->InKind = 0;
    list.AddItem(movement.release(), false);  // two lines of one item are two rows
  }
  const int next = SaveStockMovements(&list, shopID);
  transaction.Commit();
  StockChanged = true;
  return next;
}

void TDModuleItems::DeleteOrderStock(const TOrder* order) {
  if (!order) return;
  std::shared_ptr<TDbSession> session = Session();
  session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE ShopID = ? AND OrderID = ?").arg(session->TableIdent(kItemsStock)),
                      {ItemsDmOrderShopID(order), order->ID()});
}

int TDModuleItems::BuildStockTotals(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate) {
  static const TItemTotalEnv none;
  const TItemTotalEnv& env = Environment ? Environment->ItemTotal : none;
  return BuildStockTotalsForKinds(startShopID, endShopID, startDate, endDate, env.CountInKinds, env.PriceInKinds,
                                  env.CountOutKinds, env.PriceOutKinds, env.UsedOutKinds);
}

int TDModuleItems::BuildStockTotalsForKinds(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                                            const TIntSet& countInKinds, const TIntSet& priceInKinds,
                                            const TIntSet& countOutKinds, const TIntSet& priceOutKinds,
                                            const TIntSet& usedOutKinds, unsigned tables) {
  struct TStep {
    const char* Table;
    QString Columns;
    QString Condition;  // beyond shops, days and (but for the slip lines) IgnoreTotal
    const char* Group;
    bool SlipLines;
  };
  const TStep steps[] = {
      {"~StockTotal_InCount.db", QStringLiteral("ItemID, SUM(InCount) AS InCount"),
       ItemsDmKindCondition(QStringLiteral("InKind"), countInKinds), "ItemID", false},
      {"~StockTotal_OutCount.db", QStringLiteral("ItemID, SUM(OutCount) AS OutCount"),
       ItemsDmKindCondition(QStringLiteral("OutKind"), countOutKinds), "ItemID", false},
      {"~StockTotal_InPrice.db", QStringLiteral("ItemID, SUM(TotalIn) AS InPrice"),
       ItemsDmKindCondition(QStringLiteral("InKind"), priceInKinds), "ItemID", false},
      {"~StockTotal_OutPrice.db", QStringLiteral("ItemID, SUM(TotalOut) AS OutPrice"),
       ItemsDmKindCondition(QStringLiteral("OutKind"), priceOutKinds), "ItemID", false},
      {"~StockTotal_InKind.db", QStringLiteral("ItemID, InKind, SUM(InCount) AS InCount, SUM(TotalIn) AS TotalIn"),
       QString(), "ItemID, InKind", false},
      {"~StockTotal_OutKind.db", QStringLiteral("ItemID, OutKind, SUM(OutCount) AS OutCount, SUM(TotalOut) AS TotalOut"),
       QString(), "ItemID, OutKind", false},
      {"~StockTotal_ItemSales.db", QStringLiteral("ItemID, SUM(\"Count\") AS ItemCount, SUM(SalesWithoutTax) AS ItemSales"),
       QString(), "ItemID", true},
      {"~StockTotal_ItemUsed.db", QStringLiteral("ItemID, SUM(OutCount) AS UsedCount, SUM(TotalOut) AS UsedPrice"),
       ItemsDmKindCondition(QStringLiteral("OutKind"), usedOutKinds), "ItemID", false},
  };
  TQuery source;
  source.SetDatabaseName(DataFolder);
  TTable destination;
  destination.SetDatabaseName(DataFolder);
  TBatchMove move;
  move.Mode = TBatchMode::batCopy;
  move.Source = &source;
  move.Destination = &destination;
  int result = 0;
  int code = 0;
  for (const TStep& step : steps) {
    --code;
    if (!(tables & (1u << (-code - 1)))) continue;
    try {
      QString where = QStringLiteral("ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND \"Date\" >= :START AND \"Date\" < :AFTER");
      if (!step.SlipLines) where += QStringLiteral(" AND (IgnoreTotal IS NULL OR IgnoreTotal = 0)");
      if (!step.Condition.isEmpty()) where += QStringLiteral(" AND ") + step.Condition;
      source.Close();
      source.SetSQLText(QStringLiteral("SELECT %1 FROM \"%2\" WHERE %3 GROUP BY %4")
                            .arg(step.Columns, step.SlipLines ? QStringLiteral("Slip_I.db") : kItemsStock, where,
                                 QString::fromLatin1(step.Group)));
      source.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(startShopID);
      source.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(endShopID);
      source.ParamByName(QStringLiteral("START")).SetAsDateTime(ItemsDmDayStart(startDate));
      source.ParamByName(QStringLiteral("AFTER")).SetAsDateTime(ItemsDmDayAfter(endDate));
      destination.Close();
      destination.SetTableName(QString::fromLatin1(step.Table));
      move.Execute();
    } catch (const std::exception& e) {
      AddErrorLogLine(QStringLiteral(" [BuildStockTotals] %1: ").arg(QString::fromLatin1(step.Table)) + ErrorLogText(e));
      result = code;
    }
    source.Close();
    destination.Close();
  }
  return result;
}

// ---- orders ----

int TDModuleItems::SaveOrder(TOrder* order) {
  if (!order) return 0;
  LastError.clear();
  const int oldID = order->ID();
  const int shopID = ItemsDmOrderShopID(order);
  bool writingRow = false;
  try {
    std::shared_ptr<TDbSession> session = Session();
    TDbTransaction transaction(*session);
    if (order->ID() < 1) {
      order->SetID(ItemsDmNextNumber(*session, kItemsOrder, QStringLiteral("OrderID"), QStringLiteral("ShopID = ?"), {shopID}));
    } else {
      // The receipt state belongs to the receipt and its cancellation: an edit saved from a
      // copy loaded before another PC took one of them keeps the state stored.
      const auto state = session->SelectRows(QStringLiteral("SELECT StockStatus FROM %1 WHERE ShopID = ? AND OrderID = ?")
                                                 .arg(session->TableIdent(kItemsOrder)),
                                             {shopID, order->ID()});
      if (!state.empty()) order->StockStatus = static_cast<uint8_t>(ItemsDmInt(state[0][0]));
    }
    const int orderID = order->ID();
    ItemsDmDeleteOrderRows(*session, shopID, orderID);

    QString columns = QStringLiteral(
        "ShopID, OrderID, \"Date\", Status, StaffID, SupplierID, ToIndex, TotalOrderWithoutTax, OrderTax, "
        "TotalOrderWithTax, StockStatus, Memo");
    QVariantList values = {shopID,
                           orderID,
                           order->Date,
                           0,
                           order->Staff ? QVariant(order->Staff->ID()) : ItemsDmNull(),
                           order->Supplier() ? QVariant(order->Supplier()->ID()) : ItemsDmNull(),
                           order->ToIndex,
                           order->GetSubtotal().ToDouble(),
                           order->GetTax().ToDouble(),
                           order->GetTotal().ToDouble(),
                           order->StockStatus,
                           session->FitTextToColumn(kItemsOrder, QStringLiteral("Memo"), order->Memo)};
    if (ItemsDmHasColumn(*session, kItemsOrder, QStringLiteral("TaxType"))) {
      columns += QStringLiteral(", TaxType, TaxRate, FractionType, RoundType");
      values << order->TaxType << order->TaxRate << order->FractionType << order->RoundType;
    }
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
    writingRow = true;
    session->ExecNative(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(session->TableIdent(kItemsOrder), columns, marks.join(QStringLiteral(", "))),
                        values);

    const bool lineDate = ItemsDmHasColumn(*session, kItemsOrderLines, QStringLiteral("Date"));
    const QString insertLine =
        QStringLiteral("INSERT INTO %1 (ShopID, OrderID, ItemID, Status, Cost, OrderCount, TotalCost, Tax, Memo%2) "
                       "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?%3)")
            .arg(session->TableIdent(kItemsOrderLines), lineDate ? QStringLiteral(", \"Date\"") : QString(),
                 lineDate ? QStringLiteral(", ?") : QString());
    for (TOrderItem* line : *order->Items()) {
      QVariantList lineValues = {shopID,
                                 orderID,
                                 line->ID(),
                                 line->Cost.ToDouble(),
                                 line->OrderCount,
                                 line->GetAmount().ToDouble(),
                                 line->GetTax().ToDouble(),
                                 session->FitTextToColumn(kItemsOrderLines, QStringLiteral("Memo"), line->Memo)};
      if (lineDate) lineValues << order->Date;
      session->ExecNative(insertLine, lineValues);
    }
    writingRow = false;
    transaction.Commit();
    return orderID;
  } catch (const std::exception& e) {
    order->SetID(oldID);
    FailedWrite("SaveOrder", e, QStringLiteral("注文書を保存できませんでした。何も保存されていません。もう一度保存してください。"));
    return writingRow ? -1 : 0;
  }
}

bool TDModuleItems::LoadOrder(int shopID, int orderID, TOrder* order) {
  if (!order) return false;
  if (shopID < 1) shopID = CurrentShopID();
  std::shared_ptr<TDbSession> session = Session();
  const bool taxColumns = ItemsDmHasColumn(*session, kItemsOrder, QStringLiteral("TaxType"));
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT \"Date\", StaffID, SupplierID, ToIndex, StockStatus, Memo%1 FROM %2 WHERE ShopID = ? AND "
                     "OrderID = ?")
          .arg(taxColumns ? QStringLiteral(", TaxType, TaxRate, FractionType, RoundType") : QString(),
               session->TableIdent(kItemsOrder)),
      {shopID, orderID});
  if (rows.empty()) return false;
  const auto& row = rows.front();
  order->SetID(orderID);
  order->Shop = ShopList ? ShopList->FindByID(shopID) : nullptr;
  order->Date = row[0].toDouble();
  order->Staff = !row[1].isNull() && AllStaffList ? AllStaffList->FindByID(row[1].toInt()) : nullptr;
  order->SetSupplier(!row[2].isNull() && SupplierList ? SupplierList->FindByID(row[2].toInt()) : nullptr);
  order->ToIndex = ItemsDmInt(row[3]);
  order->StockStatus = static_cast<uint8_t>(ItemsDmInt(row[4]));
  order->Memo = row[5].toString();
  if (taxColumns) {
    order->TaxType = static_cast<uint8_t>(ItemsDmInt(row[6]));
    order->TaxRate = row[7].toDouble();
    order->FractionType = static_cast<uint8_t>(ItemsDmInt(row[8]));
    order->RoundType = static_cast<uint8_t>(ItemsDmInt(row[9]));
  }
  // The lines in the order they were written.
  const auto lines = session->SelectRows(
      QStringLiteral("SELECT ItemID, Cost, OrderCount, Memo FROM %1 WHERE ShopID = ? AND OrderID = ? ORDER BY rowid")
          .arg(session->TableIdent(kItemsOrderLines)),
      {shopID, orderID});
  for (const auto& l : lines) {
    TVesmarMenuItem* item = l[0].isNull() || !ItemMenuList ? nullptr : ItemMenuList->FindByID(l[0].toInt());
    if (!item) continue;  // the item was deleted from the master
    auto line = TOrderItem::NewFromItem(item);
    line->Cost = ItemsDmMoney(l[1]);
    line->OrderCount = ItemsDmInt(l[2]);
    line->Memo = l[3].toString();
    order->Items()->AddLine(std::move(line));
  }
  return true;
}

bool TDModuleItems::DeleteOrder(const TOrder* order) {
  if (!order) return false;
  return DeleteOrderByID(ItemsDmOrderShopID(order), order->ID());
}

bool TDModuleItems::DeleteOrderByID(int shopID, int orderID) {
  LastError.clear();
  try {
    std::shared_ptr<TDbSession> session = Session();
    TDbTransaction transaction(*session);
    ItemsDmDeleteOrderRows(*session, shopID, orderID);
    transaction.Commit();
    return true;
  } catch (const std::exception& e) {
    FailedWrite("DeleteOrder", e, QStringLiteral("注文書を削除できませんでした。注文書はそのまま残っています。"));
    return false;
  }
}

bool TDModuleItems::GetOrderDateRange(TDateTime& minDate, TDateTime& maxDate) {
  std::shared_ptr<TDbSession> session = Session();
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT MIN(\"Date\"), MAX(\"Date\") FROM %1").arg(session->TableIdent(kItemsOrder)));
  if (rows.empty() || rows.front()[0].isNull()) {
    minDate = maxDate = Date();
    return false;
  }
  minDate = rows.front()[0].toDouble();
  maxDate = rows.front()[1].toDouble();
  return true;
}

namespace {

int ItemsDmLoadOrders(TDModuleItems* module, TDbSession& session, int shopID, const QString& where,
                      const QVariantList& params, TOrderList* list) {
  const auto ids = session.SelectRows(
      QStringLiteral("SELECT OrderID FROM %1 WHERE ShopID = ? AND %2 ORDER BY OrderID").arg(session.TableIdent(kItemsOrder), where),
      QVariantList{shopID} + params);
  int loaded = 0;
  for (const auto& id : ids) {
    auto order = TOrder::New();
    if (id[0].isNull() || !module->LoadOrder(shopID, id[0].toInt(), order.get())) continue;
    list->AddItem(order.release(), false);
    ++loaded;
  }
  return loaded;
}

}  // namespace

int TDModuleItems::LoadOrdersOfMonth(int year, int month, int shopID, TOrderList* list) {
  if (!list) return 0;
  list->Clear();
  const TDateTime first = EncodeDate(year, month, 1);
  const TDateTime last = EncodeDate(year, month, DaysInAMonth(year, month));
  return ItemsDmLoadOrders(this, *Session(), shopID, QStringLiteral("\"Date\" >= ? AND \"Date\" < ?"),
                           {ItemsDmDayStart(first), ItemsDmDayAfter(last)}, list);
}

int TDModuleItems::LoadOrdersOfYear(int year, int shopID, const TSupplier* supplier, TOrderList* list) {
  if (!list) return 0;
  list->Clear();
  return ItemsDmLoadOrders(this, *Session(), shopID, QStringLiteral("\"Date\" >= ? AND \"Date\" < ? AND SupplierID IS ?"),
                           {ItemsDmDayStart(EncodeDate(year, 1, 1)), ItemsDmDayAfter(EncodeDate(year, 12, 31)),
                            supplier ? QVariant(supplier->ID()) : ItemsDmNull()},
                           list);
}

// ---- receipts of orders ----

namespace {

// The receipt's movements: the stock of the order's shop on the order date, and each line's
// count taken in (kind 0, purchase).
void ItemsDmOrderMovements(TDModuleItems* module, TOrder* order, TVesmarStockHistoryList& list) {
  list.Order = order;
  const int shopID = ItemsDmOrderShopID(order);
  module->LoadStockList(&list, shopID, shopID, order->Date);
  for (TOrderItem* line : *order->Items()) {
    TVesmarStockHistory* movement = list.GetByItemID(line->ID());
    movement->InCount += line->OrderCount;
    movement->InKind = 0;
    movement->OutKind = 0;
  }
}

}  // namespace

bool TDModuleItems::OrderStockStep(TOrder* order, bool deleteRows, bool writeRows, bool storeLines, int status,
                                   int storedStatus, const char* operation, const QString& message) {
  if (!order) return false;
  LastError.clear();
  OrderGone = false;
  const uint8_t oldStatus = order->StockStatus;
  try {
    std::shared_ptr<TDbSession> session = Session();
    TDbTransaction transaction(*session);
    // The state as stored, read under the write lock the transaction holds: another PC may
    // have received or cancelled the order since this one loaded it, and its step must not
    // run twice. A refusal writes nothing; the order takes the stored state.
    const auto stored =
        session->SelectRows(QStringLiteral("SELECT StockStatus FROM %1 WHERE ShopID = ? AND OrderID = ?")
                                .arg(session->TableIdent(kItemsOrder)),
                            {ItemsDmOrderShopID(order), order->ID()});
    if (stored.empty()) {
      OrderGone = true;
      LastError = QStringLiteral("この注文書は他のPCで削除されています。一覧を読み込み直します。");
      return false;
    }
    const int storedState = ItemsDmInt(stored[0][0]);
    if (storedState != storedStatus) {
      order->StockStatus = static_cast<uint8_t>(storedState);
      LastError = storedStatus == 0 ? QStringLiteral("この注文書の商品は既に入庫済みです")
                                    : QStringLiteral("この注文書の商品はまだ入庫していません");
      return false;
    }
    // A receipt and its cancellation take the order's lines as stored (another PC may have
    // changed them since this one loaded the order): those come into stock, and they are
    // not written over; only the state is stored. A rewrite stores the lines it is given.
    if (!storeLines) {
      auto current = TOrder::New();
      if (LoadOrder(ItemsDmOrderShopID(order), order->ID(), current.get())) order->Assign(current.get());
    }
    if (deleteRows) DeleteOrderStock(order);
    if (writeRows) {
      TVesmarStockHistoryList list;
      ItemsDmOrderMovements(this, order, list);
      SaveStockMovements(&list);
    }
    if (status >= 0) order->StockStatus = static_cast<uint8_t>(status);
    if (storeLines) {
      if (SaveOrder(order) < 1) throw Exception(QStringLiteral("SaveOrder"));
    } else {
      session->ExecNative(QStringLiteral("UPDATE %1 SET StockStatus = ? WHERE ShopID = ? AND OrderID = ?")
                              .arg(session->TableIdent(kItemsOrder)),
                          {order->StockStatus, ItemsDmOrderShopID(order), order->ID()});
    }
    transaction.Commit();
  } catch (const std::exception& e) {
    order->StockStatus = oldStatus;
    // The staff get the message; the engine's text goes to the error log only.
    LastError = message;
    AddErrorLogLine(QStringLiteral(" [%1] ").arg(QString::fromLatin1(operation)) + ErrorLogText(e));
    return false;
  }
  StockChanged = true;
  return true;
}

bool TDModuleItems::ReceiveOrder(TOrder* order) {
  return OrderStockStep(
      order, false, true, false, 1, 0, "ReceiveOrder",
      QStringLiteral("注文書の入庫を保存できませんでした。在庫と注文書は入庫前のままです。"));
}

bool TDModuleItems::CancelOrderReceipt(TOrder* order) {
  return OrderStockStep(order, true, false, false, 0, 1, "CancelOrderReceipt",
                        QStringLiteral("入庫の取消を保存できませんでした。在庫と注文書は取消前のままです。"));
}

bool TDModuleItems::RewriteOrderStock(TOrder* order) {
  return OrderStockStep(
      order, true, true, true, -1, 1, "RewriteOrderStock",
      QStringLiteral("注文書の入庫を修正できませんでした。在庫と注文書は修正前のままです。"));
}

int TDModuleItems::AddOrderMailLog(const TOrder* order, const QString& to, TDateTime sendTime, const QString& subject,
                                   const QString& body, const QString& smtpLogFile) {
  LastError.clear();
  if (!order) return -1;
  QString smtpLog;
  if (!smtpLogFile.isEmpty()) {
    QFile file(smtpLogFile);
    if (file.exists() && file.open(QIODevice::ReadOnly)) smtpLog = FromCp932(file.readAll());
  }
  const int shopID = ItemsDmOrderShopID(order);
  try {
    std::shared_ptr<TDbSession> session = Session();
    TDbTransaction transaction(*session);
    const int mailID = ItemsDmNextNumber(*session, kItemsMailLog, QStringLiteral("MailID"),
                                         QStringLiteral("ShopID = ? AND OrderID = ?"), {shopID, order->ID()});
    session->ExecNative(
        QStringLiteral("INSERT INTO %1 (ShopID, OrderID, MailID, Status, \"Date\", SupplierID, MailType, SendTime, "
                       "Subject, \"To\", Body, SMTPLog) VALUES (?, ?, ?, 0, ?, ?, 1, ?, ?, ?, ?, ?)")
            .arg(session->TableIdent(kItemsMailLog)),
        {shopID, order->ID(), mailID, order->Date, order->Supplier() ? order->Supplier()->ID() : 0, sendTime,
         session->FitTextToColumn(kItemsMailLog, QStringLiteral("Subject"), subject),
         session->FitTextToColumn(kItemsMailLog, QStringLiteral("To"), to), body.isEmpty() ? ItemsDmNull() : QVariant(body),
         smtpLog.isEmpty() ? ItemsDmNull() : QVariant(smtpLog)});
    transaction.Commit();
    return 0;
  } catch (const std::exception& e) {
    FailedWrite("AddOrderMailLog", e, QStringLiteral("注文書メールの送信記録を保存できませんでした。"));
    return -1;
  }
}

std::vector<TOrderMailLogRow> TDModuleItems::LoadOrderMailLog(int shopID, TDateTime startDate, TDateTime endDate,
                                                              const TSupplier* supplier) {
  std::vector<TOrderMailLogRow> result;
  std::shared_ptr<TDbSession> session = Session();
  if (!session->TableExists(kItemsMailLog)) return result;
  QString sql = QStringLiteral(
                    "SELECT ShopID, OrderID, MailID, SupplierID, \"Date\", SendTime, Subject, \"To\", Body, SMTPLog FROM %1 "
                    "WHERE ShopID = ? AND \"Date\" >= ? AND \"Date\" < ?")
                    .arg(session->TableIdent(kItemsMailLog));
  QVariantList params{shopID, ItemsDmDayStart(startDate), ItemsDmDayAfter(endDate)};
  if (supplier) {
    sql += QStringLiteral(" AND SupplierID = ?");
    params << supplier->ID();
  }
  sql += QStringLiteral(" ORDER BY ShopID, OrderID, SendTime DESC, MailID DESC");
  for (const auto& row : session->SelectRows(sql, params)) {
    TOrderMailLogRow r;
    r.ShopID = ItemsDmInt(row[0]);
    r.OrderID = ItemsDmInt(row[1]);
    r.MailID = ItemsDmInt(row[2]);
    r.SupplierID = ItemsDmInt(row[3]);
    r.Date = row[4].toDouble();
    r.SendTime = row[5].toDouble();
    r.Subject = row[6].toString();
    r.To = row[7].toString();
    r.Body = row[8].toString();
    r.SMTPLog = row[9].toString();
    result.push_back(r);
  }
  return result;
}
