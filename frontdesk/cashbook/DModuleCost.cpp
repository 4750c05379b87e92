/*
 * Carries out the cash book, money count and income statement work as SQL on the session that
 * Session() gives. Period queries turn their dates into a half-open range through CostDayStart and
 * CostDayAfter, and the money totals share SumOf, where an empty result becomes 0. Money counts
 * first ask the table which count columns it has and build their SQL from that answer. SaveCost,
 * SaveCoinCount and SaveIncomeStatement each write in one transaction and turn an exception into a
 * log line and a failure result. The income statement builds on the cash book: its shop costs come
 * from LoadCostsByKindOfMonth, its sales from the slips, and its stored tax type must be read
 * before those sales are converted.
 */
#include "frontdesk/cashbook/DModuleCost.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/SysUtils.h"

#include <QStringList>
#include <QVariant>

#include <array>
#include <cmath>
#include <vector>

namespace {

const QString kCost = QStringLiteral("Cost.db");
const QString kCoinCount = QStringLiteral("Coin_Cnt.db");
const QString kCostOffice = QStringLiteral("Cost_Office.db");
const QString kIncomeStatement = QStringLiteral("IncomeStatement.db");

// A day's rows lie from its start up to the start of the next day.
double CostDayStart(TDateTime day) { return std::floor(day); }
// The upper bound is exclusive, so a row with a time part in its date still falls in its day:
// 45000.75 gives the range 45000.0 up to, but without, 45001.0.
double CostDayAfter(TDateTime day) { return std::floor(day) + 1.0; }

// SUM over no rows and unset columns arrive as null; CostInt and CostMoney turn that into 0, so
// callers need no null check of their own.
int CostInt(const QVariant& v) { return v.isNull() ? 0 : v.toInt(); }
Currency CostMoney(const QVariant& v) { return v.isNull() ? Currency() : Currency(v.toDouble()); }

// The index is padded to two digits: 3 gives CoinType_03 and 10 gives CoinType_10. Reading and
// saving the counts both match columns by this name.
QString CoinField(int index) { return QStringLiteral("CoinType_%1").arg(index, 2, 10, QLatin1Char('0')); }

// Call it from a catch block: it logs the operation name and the error text and does not rethrow,
// so the caller must still return its own failure value.
void CostFailedWrite(const char* operation, const std::exception& error) {
  AddErrorLogLine(QStringLiteral(" [%1] ").arg(QString::fromLatin1(operation)) + ErrorLogText(error));
}

TDateTime CostMonthStart(int year, int month) { return EncodeDate(year, month, 1); }
// One month after the first, less one day, gives the last day for months of any length: for
// February 2024 it is 1 March less 1, so 29 February. December rolls into the next year the same
// way.
TDateTime CostMonthEnd(int year, int month) { return IncMonth(EncodeDate(year, month, 1), 1) - 1; }

}  // namespace

// QueryTool is a reference, so it has to be bound here to the query that AddComponent creates; it
// cannot be set later.
TDModuleCost::TDModuleCost() : QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))) {}

TDModuleCost* GetDModuleCost() { return GetDataModuleInstance<TDModuleCost>(); }

// ---- entries ----

int TDModuleCost::GetNextSerialNo(int shopID) {
  std::shared_ptr<TDbSession> session = Session();
  // COALESCE covers a shop without entries: MAX is null there, so the result is 0 + 1 = 1; with 41
  // as the highest number it is 42. Numbers count per shop, so an entry is identified only by shop
  // and number together. Deleting a shop's highest entry frees its number for the next one.
  return session
      ->SelectValue(QStringLiteral("SELECT COALESCE(MAX(SerialNo), 0) + 1 FROM %1 WHERE ShopID = ?1")
                        .arg(session->TableIdent(kCost)),
                    {shopID})
      .toInt();
}

int TDModuleCost::SaveCost(TCostItem* item) {
  if (!item) return -1;
  int serial = -1;
  try {
    // Thrown inside the try on purpose of flow: a missing shop takes the same path as a database
    // error, a log line and -1, before any transaction is opened.
    if (!item->Shop) throw Exception(QStringLiteral("入出金の店舗がありません。"));
    const int shopID = item->Shop->ID();
    std::shared_ptr<TDbSession> session = Session();
    const QString cost = session->TableIdent(kCost);
    // Opened before the lookup and the numbering, so the check for the row, the next number and
    // the write belong to one unit. Moving GetNextSerialNo ahead of it would let another PC take
    // the same number in between.
    TDbTransaction transaction(*session);
    // A positive ID alone does not prove that the row still exists, as it may have been deleted
    // since the item was loaded. Only a row found under this shop and number leads to an update.
    const bool stored =
        item->ID() > 0 &&
        !session->SelectValue(QStringLiteral("SELECT 1 FROM %1 WHERE ShopID = ?1 AND SerialNo = ?2").arg(cost),
                              {shopID, item->ID()})
             .isNull();
    // An item with ID 12 whose row exists keeps 12; if that row is gone, or the ID is 0, it gets
    // the shop's next number and is inserted.
    const int number = stored ? item->ID() : GetNextSerialNo(shopID);
    // The order is shared by both statements below: ?1 to ?7 are the data, ?8 and ?9 the key. The
    // date loses its time part and the time loses its day part, so 45000.75 is stored as 45000 and
    // 0.75 respectively. A missing category or staff member is stored as null, and the memo is
    // fitted to its column.
    const QVariantList values = {static_cast<int>(item->CostType),
                                 CostDayStart(item->Date),
                                 item->Time - std::floor(item->Time),
                                 item->Price.ToDouble(),
                                 item->CostKind ? QVariant(item->CostKind->ID()) : QVariant(),
                                 item->Staff ? QVariant(item->Staff->ID()) : QVariant(),
                                 session->FitTextToColumn(kCost, QStringLiteral("Memo"), item->Memo),
                                 shopID,
                                 number};
    if (stored)
      session->ExecNative(QStringLiteral("UPDATE %1 SET CostType = ?1, \"Date\" = ?2, \"Time\" = ?3, Price = ?4, "
                                         "CostKindID = ?5, StaffID = ?6, Memo = ?7 WHERE ShopID = ?8 AND SerialNo = ?9")
                              .arg(cost),
                          values);
    else
      session->ExecNative(QStringLiteral("INSERT INTO %1 (CostType, \"Date\", \"Time\", Price, CostKindID, StaffID, "
                                         "Memo, ShopID, SerialNo) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
                              .arg(cost),
                          values);
    transaction.Commit();
    // The item takes its number only after the commit, so a failed save leaves its ID as it was
    // and a retry starts from the same state.
    item->SetID(number);
    serial = number;
  } catch (const std::exception& e) {
    CostFailedWrite("SaveCost", e);
    return -1;
  }
  // Runs after the commit, so the setting changes only for an entry that is really stored. The
  // price is rounded to a whole number because the setting is an int.
  if (serial > 0 && item->IsMorningMoney() && Environment && Environment->Cost.MorningMoneyType == 1) {
    Environment->Cost.MorningMoneyPrice = static_cast<int>(Round(item->Price.ToDouble()));
    SaveCostEnv(Environment->Cost, false);
  }
  return serial;
}

void TDModuleCost::DeleteCost(const TCostItem* item) {
  // Without a shop half of the row's key is missing, so nothing is deleted. Unlike the save
  // methods this one catches nothing: a database error reaches the caller.
  if (!item || !item->Shop) return;
  std::shared_ptr<TDbSession> session = Session();
  session->ExecNative(
      QStringLiteral("DELETE FROM %1 WHERE ShopID = ?1 AND SerialNo = ?2").arg(session->TableIdent(kCost)),
      {item->Shop->ID(), item->ID()});
}

int TDModuleCost::LoadCostsOfDay(int startShopID, int endShopID, TDateTime date, TCostList* list, bool allEntries) {
  if (!list) return 0;
  list->Clear();
  std::shared_ptr<TDbSession> session = Session();
  // QString::arg with two arguments fills the lowest marker first, then the next one, so %1 is the
  // table and %5 the optional filter; the gap in the numbers does not matter. The filter CostType
  // < 0 keeps the expenses.
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT SerialNo, CostType, \"Date\", \"Time\", Price, CostKindID, StaffID, Memo, ShopID FROM %1 "
                     "WHERE ShopID BETWEEN ?1 AND ?2 AND \"Date\" >= ?3 AND \"Date\" < ?4%5 ORDER BY ShopID, SerialNo")
          .arg(session->TableIdent(kCost), allEntries ? QString() : QStringLiteral(" AND CostType < 0")),
      {startShopID, endShopID, CostDayStart(date), CostDayAfter(date)});
  for (const auto& row : rows) {
    auto item = TCostItem::New();
    item->SetID(CostInt(row[0]));
    item->CostType = static_cast<int8_t>(CostInt(row[1]));
    item->Date = row[2].toDouble();
    item->Time = row[3].toDouble();
    item->Price = CostMoney(row[4]);
    // Category, staff and shop are looked up in the shared master lists, not created here. An ID
    // that is null, or a list that is not loaded, leaves the pointer null, so users of the item
    // must check it.
    item->CostKind = row[5].isNull() || !CostKindList ? nullptr : CostKindList->FindByID(row[5].toInt());
    item->Staff = row[6].isNull() || !AllStaffList ? nullptr : AllStaffList->FindByID(row[6].toInt());
    item->Memo = row[7].toString();
    // A row of a shop no longer in the shop list keeps no shop: it is shown, but cannot be
    // saved or deleted by its row.
    item->Shop = ShopList ? ShopList->FindByID(CostInt(row[8])) : nullptr;
    // release() hands the item over to the list; it must not be used through the local pointer
    // afterwards.
    list->AddItem(item.release(), false);
  }
  return list->Count();
}

// ---- sums ----

Currency TDModuleCost::SumOf(const QString& table, const QString& sql, int startShopID, int endShopID, TDateTime startDate,
                             TDateTime endDate, const QVariantList& more) {
  std::shared_ptr<TDbSession> session = Session();
  // The SQL passed in must hold %1 for the table and use ?1 and ?2 for the shops and ?3 and ?4 for
  // the dates; extra values follow from ?5. The end date is included as a whole day, so the same
  // start and end date covers exactly that day.
  QVariantList params = {startShopID, endShopID, CostDayStart(startDate), CostDayAfter(endDate)};
  params << more;
  return CostMoney(session->SelectValue(sql.arg(session->TableIdent(table)), params));
}

Currency TDModuleCost::GetCashSales(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate) {
  // Reads the slips, not the cash book; add GetCostBalance for the same range to get the register
  // money.
  return SumOf(QStringLiteral("Slip_R.db"), QStringLiteral("SELECT SUM(CashSales) FROM %1 WHERE ShopID BETWEEN ?1 AND ?2 AND \"Date\" >= ?3 "
                              "AND \"Date\" < ?4"),
               startShopID, endShopID, startDate, endDate);
}

Currency TDModuleCost::GetCashSalesOfDay(int startShopID, int endShopID, TDateTime date) {
  return GetCashSales(startShopID, endShopID, date, date);
}

Currency TDModuleCost::GetCostBalance(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate) {
  // Price is stored without regard to direction and CostType carries the sign: an income of 5000
  // (1) and an expense of 1200 (-1) give 5000 - 1200 = 3800.
  return SumOf(kCost, QStringLiteral("SELECT SUM(CostType * Price) FROM %1 WHERE ShopID BETWEEN ?1 AND ?2 AND \"Date\" >= ?3 "
                              "AND \"Date\" < ?4"),
               startShopID, endShopID, startDate, endDate);
}

Currency TDModuleCost::GetCostBalanceOfDay(int startShopID, int endShopID, TDateTime date) {
  return GetCostBalance(startShopID, endShopID, date, date);
}

Currency TDModuleCost::GetCostSumByType(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                                        int costType) {
  // Here the price is summed without its sign, so an expense of 1200 counts as 1200, where
  // GetCostBalance counts it as -1200. Callers that combine the two must apply the direction
  // themselves.
  return SumOf(kCost, QStringLiteral("SELECT SUM(Price) FROM %1 WHERE ShopID BETWEEN ?1 AND ?2 AND \"Date\" >= ?3 "
                              "AND \"Date\" < ?4 AND CostType = ?5"),
               startShopID, endShopID, startDate, endDate, {costType});
}

Currency TDModuleCost::GetCostSumByTypeOfDay(int startShopID, int endShopID, TDateTime date, int costType) {
  return GetCostSumByType(startShopID, endShopID, date, date, costType);
}

Currency TDModuleCost::GetMorningMoney(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate) {
  // Selected by category, not by direction, and summed with the sign, so an expense entry in the
  // opening float category lowers the result.
  return SumOf(kCost, QStringLiteral("SELECT SUM(CostType * Price) FROM %1 WHERE ShopID BETWEEN ?1 AND ?2 AND \"Date\" >= ?3 "
                              "AND \"Date\" < ?4 AND CostKindID = ?5"),
               startShopID, endShopID, startDate, endDate, {OpeningFloatCostCategoryID});
}

Currency TDModuleCost::GetMorningMoneyOfDay(int startShopID, int endShopID, TDateTime date) {
  return GetMorningMoney(startShopID, endShopID, date, date);
}

// ---- money counts ----

namespace {

// The sums of the count columns that the table has (as SQL) and, for each piece index 0 to
// 10, the position of its sum among them (-1: the table lacks the column).
struct TCoinSums {
  QStringList Sums;
  // A position counts within Sums, not within the whole result row; ReadCoinCounts adds the offset
  // of the first sum. CoinCountSums sets all 11 places.
  std::array<int, 11> At{};
};

// Builds the SELECT list from the columns the table really has, so a table lacking some pieces can
// still be read. With just CoinType_00 and CoinType_02, Sums has two entries and At begins 0, -1,
// 1.
TCoinSums CoinCountSums(TDbSession& session) {
  TCoinSums out;
  QStringList names;
  for (const TDbColumnInfo& column : session.Columns(kCoinCount))
    if (column.Name.contains(QStringLiteral("CoinType_"), Qt::CaseInsensitive)) {
      out.Sums << QStringLiteral("SUM(\"%1\")").arg(column.Name);
      names << column.Name.toLower();
    }
  // names and Sums grow together, so an index in one is valid in the other. Both sides are
  // lower-cased because indexOf compares case-sensitively; it gives -1 when the column is absent.
  for (int i = 0; i <= 10; ++i) out.At[static_cast<size_t>(i)] = static_cast<int>(names.indexOf(CoinField(i).toLower()));
  return out;
}

// first is where the sums begin in the row: 0 when they stand alone, 1 when the day comes before
// them. Pieces without a column are left untouched, so the caller must clear counts beforehand.
void ReadCoinCounts(const TCoinSums& sums, const std::vector<QVariant>& row, size_t first, TMoneyCount& counts) {
  for (int i = 0; i <= 10; ++i)
    if (const int at = sums.At[static_cast<size_t>(i)]; at >= 0)
      counts[static_cast<size_t>(i)] = CostInt(row[first + static_cast<size_t>(at)]);
}

}  // namespace

void TDModuleCost::LoadCoinCount(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                                 TMoneyCount& counts) {
  ClearMoneyCount(counts);
  std::shared_ptr<TDbSession> session = Session();
  const TCoinSums sums = CoinCountSums(*session);
  // With no count column the SELECT list would be empty and the SQL invalid; the counts stay
  // cleared instead.
  if (sums.Sums.isEmpty()) return;
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT %1 FROM %2 WHERE ShopID BETWEEN ?1 AND ?2 AND \"Date\" >= ?3 AND \"Date\" < ?4")
          .arg(sums.Sums.join(u','), session->TableIdent(kCoinCount)),
      {startShopID, endShopID, CostDayStart(startDate), CostDayAfter(endDate)});
  if (!rows.empty()) ReadCoinCounts(sums, rows.front(), 0, counts);
}

void TDModuleCost::LoadCoinCountsByDay(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                                       QHash<int, TMoneyCount>& counts) {
  counts.clear();
  std::shared_ptr<TDbSession> session = Session();
  const TCoinSums sums = CoinCountSums(*session);
  if (sums.Sums.isEmpty()) return;
  // One grouped statement serves the whole period. CAST drops the time part, so rows dated 45000.0
  // and 45000.5 are added up under the key 45000.
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT CAST(\"Date\" AS INTEGER), %1 FROM %2 WHERE ShopID BETWEEN ?1 AND ?2 AND \"Date\" >= ?3 "
                     "AND \"Date\" < ?4 GROUP BY CAST(\"Date\" AS INTEGER)")
          .arg(sums.Sums.join(u','), session->TableIdent(kCoinCount)),
      {startShopID, endShopID, CostDayStart(startDate), CostDayAfter(endDate)});
  for (const auto& row : rows) {
    // Indexing the hash creates the day's entry, which is why days without a row do not appear.
    // The sums start at column 1, after the day.
    TMoneyCount& day = counts[CostInt(row[0])];
    ClearMoneyCount(day);
    ReadCoinCounts(sums, row, 1, day);
  }
}

void TDModuleCost::LoadCoinCountOfDay(int startShopID, int endShopID, TDateTime date, TMoneyCount& counts) {
  LoadCoinCount(startShopID, endShopID, date, date, counts);
}

bool TDModuleCost::SaveCoinCount(int shopID, const TMoneyCount& counts, TDateTime date) {
  try {
    std::shared_ptr<TDbSession> session = Session();
    const QString table = session->TableIdent(kCoinCount);
    // fields, the values after the first two, and the marks after the first two must stay in step,
    // since the statements bind by position. The column's own spelling is used in the SQL, and a
    // piece whose column the table lacks is left out.
    QStringList fields;
    QVariantList values = {shopID, CostDayStart(date)};
    QStringList marks = {QStringLiteral("?"), QStringLiteral("?")};
    for (int i = 0; i <= 10; ++i)
      for (const TDbColumnInfo& column : session->Columns(kCoinCount))
        if (column.Name.compare(CoinField(i), Qt::CaseInsensitive) == 0) {
          fields << QStringLiteral("\"%1\"").arg(column.Name);
          values << counts[static_cast<size_t>(i)];
          marks << QStringLiteral("?");
          break;
        }
    TDbTransaction transaction(*session);
    // One count per shop and day is kept: a row found anywhere within the day is updated through
    // its rowid, otherwise a new one is inserted.
    const QVariant existing = session->SelectValue(
        QStringLiteral("SELECT rowid FROM %1 WHERE ShopID = ? AND \"Date\" >= ? AND \"Date\" < ?").arg(table),
        {shopID, CostDayStart(date), CostDayAfter(date)});
    if (existing.isNull()) {
      session->ExecNative(QStringLiteral("INSERT INTO %1 (ShopID, \"Date\"%2) VALUES (%3)")
                              .arg(table, fields.isEmpty() ? QString() : u',' + fields.join(u','),
                                   marks.join(u',')),
                          values);
    } else {
      QStringList sets;
      for (const QString& field : fields) sets << field + QStringLiteral(" = ?");
      if (!sets.isEmpty()) {
        // Drops the shop and the date, which the existing row keeps, and leaves the counts in the
        // order of fields; the rowid follows last for the WHERE mark.
        QVariantList updates = values.mid(2);
        updates << existing;
        session->ExecNative(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(u',')), updates);
      }
    }
    transaction.Commit();
    return true;
  } catch (const std::exception& e) {
    CostFailedWrite("SaveCoinCount", e);
    return false;
  }
}

TDateTime TDModuleCost::GetLastCostDateBefore(int startShopID, int endShopID, TDateTime date) {
  std::shared_ptr<TDbSession> session = Session();
  // Strictly before the start of the given day, so entries of that day do not count whatever time
  // the date carries. MAX gives null when nothing is earlier, which becomes 0.
  const QVariant last = session->SelectValue(
      QStringLiteral("SELECT MAX(\"Date\") FROM %1 WHERE ShopID BETWEEN ?1 AND ?2 AND \"Date\" < ?3")
          .arg(session->TableIdent(kCost)),
      {startShopID, endShopID, CostDayStart(date)});
  return last.isNull() ? 0 : last.toDouble();
}

// ---- costs by category ----

void TDModuleCost::LoadCostsByKind(TCostList* list, int costType, const TShop* shop, TDateTime startDate,
                                   TDateTime endDate) {
  if (!list) return;
  std::shared_ptr<TDbSession> session = Session();
  // Gives one row per category with the unsigned sum. Entries without a category form a group of
  // their own, read as ID 0. A category with no rows in the period is not returned, so an entry
  // already in the list keeps its price.
  const auto rows = session->SelectRows(
      QStringLiteral("SELECT CostKindID, SUM(Price) FROM %1 WHERE ShopID = ?1 AND \"Date\" >= ?2 AND \"Date\" < ?3 "
                     "AND CostType = ?4 GROUP BY CostKindID")
          .arg(session->TableIdent(kCost)),
      {shop ? shop->ID() : 0, CostDayStart(startDate), CostDayAfter(endDate), costType});
  for (const auto& row : rows) {
    const int kindID = CostInt(row[0]);
    // Entries are matched by their own ID, so a list prepared by the caller must use category IDs
    // as item IDs. The entry added for an unlisted category gets the same ID and can be found by
    // it next time.
    TCostItem* item = list->FindByID(kindID);
    if (!item) {
      auto added = TCostItem::NewWithID(kindID, QStringLiteral("Unknown"));
      added->CostKind = CostKindList ? CostKindList->FindByID(kindID) : nullptr;
      item = static_cast<TCostItem*>(list->AddItem(added.release(), false));
    }
    item->Price = CostMoney(row[1]);
  }
}

void TDModuleCost::LoadCostsByKindOfMonth(TCostList* list, int costType, const TShop* shop, int year, int month) {
  LoadCostsByKind(list, costType, shop, CostMonthStart(year, month), CostMonthEnd(year, month));
}

// ---- income statements ----

int TDModuleCost::LoadIncomeStatement(TIncomeStatement* statement) {
  if (!statement) return -1;
  std::shared_ptr<TDbSession> session = Session();
  // A statement without a shop is kept under shop 0; SaveIncomeStatement uses the same rule, so
  // both reach the same rows.
  const int shopID = statement->Shop ? statement->Shop->ID() : 0;
  const auto found = session->SelectRows(
      QStringLiteral("SELECT Caption, TaxType, TaxRate, Memo FROM %1 WHERE ShopID = ?1 AND Y = ?2 AND M = ?3")
          .arg(session->TableIdent(kIncomeStatement)),
      {shopID, statement->Year, statement->Month});
  int result = -1;
  if (!found.empty()) {
    const auto& row = found.front();
    statement->SetCaption(row[0].toString());
    // Read before the sales below, because the stored tax type decides the form into which they
    // are converted. When no statement is stored, the tax type the caller set applies.
    statement->TaxType = static_cast<uint8_t>(CostInt(row[1]));
    statement->TaxRate = row[2].isNull() ? 0 : row[2].toDouble();
    statement->Memo = row[3].toString();
    const auto offices = session->SelectRows(
        QStringLiteral("SELECT CostKindID, Price, Memo FROM %1 WHERE ShopID = ?1 AND Y = ?2 AND M = ?3")
            .arg(session->TableIdent(kCostOffice)),
        {shopID, statement->Year, statement->Month});
    for (const auto& office : offices) {
      // A row of a category deleted from the master has no entry and is skipped.
      TCostItem* item = statement->OfficeCosts->FindByCategoryID(CostInt(office[0]));
      if (!item) continue;
      item->Price = CostMoney(office[1]);
      item->Memo = office[2].toString();
    }
    result = 0;
  }
  // Runs whether or not a statement is stored, so shop costs come from the current cash book and
  // not from the saved total. -1 selects expenses.
  LoadCostsByKindOfMonth(statement->ShopCosts, -1, statement->Shop, statement->Year, statement->Month);

  // An aggregate without GROUP BY gives one row even for a month without slips; its values are
  // then null. One tax type and one rate, the lowest of the month, stand for all its slips.
  const auto sales = session->SelectRows(
      QStringLiteral("SELECT SUM(TechSalesWithoutTax), SUM(ItemSalesWithoutTax), SUM(TotalSalesWithoutTax), "
                     "MIN(TaxType), MIN(TaxRate) FROM %1 WHERE ShopID = ?1 AND \"Date\" >= ?2 AND \"Date\" < ?3")
          .arg(session->TableIdent(QStringLiteral("Slip_R.db"))),
      {shopID, CostDayStart(CostMonthStart(statement->Year, statement->Month)),
       CostDayAfter(CostMonthEnd(statement->Year, statement->Month))});
  if (!sales.empty()) {
    const auto& row = sales.front();
    const int slipTaxType = CostInt(row[3]);
    // A month without slips reads as tax type 0 and skips the conversion, leaving the statement's
    // sales as they were.
    if (slipTaxType != 0) {
      const double rate = row[4].isNull() ? 0 : row[4].toDouble();
      statement->TechSales = PriceForTaxMode(slipTaxType, statement->TaxType, CostMoney(row[0]), rate);
      statement->ItemSales = PriceForTaxMode(slipTaxType, statement->TaxType, CostMoney(row[1]), rate);
      statement->TotalSales = PriceForTaxMode(slipTaxType, statement->TaxType, CostMoney(row[2]), rate);
    }
  }
  return result;
}

int TDModuleCost::SaveIncomeStatement(TIncomeStatement* statement) {
  if (!statement) return -1;
  try {
    std::shared_ptr<TDbSession> session = Session();
    const QString table = session->TableIdent(kIncomeStatement);
    const QString office = session->TableIdent(kCostOffice);
    const int shopID = statement->Shop ? statement->Shop->ID() : 0;
    // Cost totals are stored as positive amounts, so -1200 becomes 1200. Sales and profit bypass
    // this and keep their sign, as a loss must stay negative.
    auto absolute = [](Currency c) { return (c < Currency() ? -c : c).ToDouble(); };
    TDbTransaction transaction(*session);
    // The old row is deleted and a new one inserted, so saving a month again does not duplicate
    // it. The transaction brings the old row back if a later step fails.
    session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE ShopID = ?1 AND Y = ?2 AND M = ?3").arg(table),
                        {shopID, statement->Year, statement->Month});
    session->ExecNative(
        QStringLiteral(
            "INSERT INTO %1 (ShopID, Y, M, YM, Caption, Status, CostShop, CostOffice, CostTotal, TechSales, "
            "ItemSales, TotalSales, Profit, TaxType, TaxRate, Memo, LastUpdate) VALUES (?, ?, ?, ?, ?, 0, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(table),
        {shopID, statement->Year, statement->Month, statement->GetYearMonth(),
         session->FitTextToColumn(kIncomeStatement, QStringLiteral("Caption"), statement->GetCaption()),
         absolute(statement->ShopCosts->GetTotal()), absolute(statement->OfficeCosts->GetTotal()),
         absolute(statement->GetTotal()), statement->TechSales.ToDouble(), statement->ItemSales.ToDouble(),
         statement->TotalSales.ToDouble(), statement->GetGrandTotal().ToDouble(),
         static_cast<int>(statement->TaxType), statement->TaxRate,
         session->FitTextToColumn(kIncomeStatement, QStringLiteral("Memo"), statement->Memo), Now()});
    // Clearing the month first also removes rows of categories that are no longer in the
    // statement.
    session->ExecNative(QStringLiteral("DELETE FROM %1 WHERE ShopID = ?1 AND Y = ?2 AND M = ?3").arg(office),
                        {shopID, statement->Year, statement->Month});
    const QString insert =
        QStringLiteral(
            "INSERT INTO %1 (ShopID, Y, M, YM, CostKindID, Caption, CostType, Price, Memo) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(office);
    // The key is the category's ID, or the item's own ID when it has no category; loading finds
    // the entry again by this number. The caption is stored along with it. The price goes in as it
    // stands, with the direction in CostType.
    for (TCostItem* item : *statement->OfficeCosts)
      session->ExecNative(
          insert,
          {shopID, statement->Year, statement->Month, statement->GetYearMonth(),
           item->CostKind ? item->CostKind->ID() : item->ID(),
           session->FitTextToColumn(kCostOffice, QStringLiteral("Caption"), item->GetCategoryCaption()),
           static_cast<int>(item->CostType), item->Price.ToDouble(),
           session->FitTextToColumn(kCostOffice, QStringLiteral("Memo"), item->Memo)});
    transaction.Commit();
    return 0;
  } catch (const std::exception& e) {
    CostFailedWrite("SaveIncomeStatement", e);
    return -1;
  }
}
