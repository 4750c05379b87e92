#pragma once
// The rows a ranking build gathers before it writes them, shared by the units of the ranking
// data module (not a header for other parts).
//
// A row holds one value per column of its table; an invalid value is a column no step wrote,
// which stays empty in the table. Money is held as the double the table stores (four
// decimals), read back into Currency.

#include "platform/db/DbDataSet.h"
#include "platform/db/DbSession.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <map>
#include <tuple>
#include <vector>

struct TRankingColumn {
  QString Name;
  QString Type;  // Paradox type letters: "I", "S", "$", "N", "A40"
  bool Hidden = false;
};

struct TRankingColumnDef;

// A table's columns and their places.
class TRankingColumns {
 public:
  void Add(const QString& name, const QString& type, bool hidden = false);
  // A column of a ranking table's list (database/RankingColumns.h), with its type letters.
  void Add(const TRankingColumnDef& def);
  int Count() const { return static_cast<int>(FColumns.size()); }
  const TRankingColumn& At(int index) const { return FColumns[static_cast<size_t>(index)]; }
  // -1 when the table has no such column (names compared without case, as the engine does).
  int IndexOf(const QString& name) const;
  bool Contains(const QString& name) const { return IndexOf(name) >= 0; }
  // The place of a column the module defines itself; a missing one is a fault of the module.
  int operator[](const QString& name) const;
  // The field definitions and the primary index of a work table (replacing the table's own).
  void Define(TTable& table, const QString& primaryKey) const;

 private:
  std::vector<TRankingColumn> FColumns;
  QHash<QString, int> FIndex;  // upper-case name -> place
};

using TRankingValues = std::vector<QVariant>;

inline QVariant RankingMoney(Currency value) { return value.ToDouble(); }
inline Currency RankingMoneyOf(const QVariant& value) {
  return value.isValid() && !value.isNull() ? Currency(value.toDouble()) : Currency();
}
inline bool RankingHasValue(const QVariant& value) { return value.isValid() && !value.isNull(); }

// The rows of a period build, keyed by shop or staff ID (written in key order).
struct TRankingPeriodRows {
  TRankingColumns Columns;
  std::map<int, TRankingValues> Rows;
  TRankingValues* Find(int id) {
    auto it = Rows.find(id);
    return it == Rows.end() ? nullptr : &it->second;
  }
  // The row of the ID, made empty when missing.
  TRankingValues& Add(int id) {
    TRankingValues& row = Rows[id];
    if (row.empty()) row.resize(static_cast<size_t>(Columns.Count()));
    return row;
  }
};

// One row of a date-wise table. A stored row is a row of the table outside the build's range
// (in its first or last month): only the columns the build sets in it are written back.
struct TRankingDayRow {
  TDateTime Date = 0;
  int ShopID = 0;
  int StaffID = 0;  // 0 in the shop table
  int YM = 0;
  bool Stored = false;
  TRankingValues Values;
};

// The rows of a date-wise build in the table's key order (date, shop, staff).
struct TRankingDayRows {
  TRankingColumns Columns;
  QString Table;  // "Ranking_Shop.db" or "Ranking_Staff.db"
  bool Staff = false;
  std::map<std::tuple<TDateTime, int, int>, TRankingDayRow> Rows;
};

// Inserts the rows into the table (columns named through the catalogue; texts cut to their
// columns); a row the engine refuses is skipped. Gives the number written.
int InsertRankingRows(TDbSession& session, const QString& table, const TRankingColumns& columns,
                      const std::vector<const TRankingValues*>& rows);

// A caption (+ suffix) as a column name: as it is, or with the item's ID when the caption is
// empty or another column has the name already ("カラー_3", "項目_3"); names compare without
// case, as the engine's do. The name is added to used.
QString RankingUniqueColumnName(const QString& caption, int id, const QString& suffix, QSet<QString>& used);

// The year and month of a date as year x 100 + month.
int RankingYearMonth(TDateTime date);

// ---- small helpers of the steps ----
inline QString RankingName(const char16_t* name) { return QString::fromUtf16(name); }
// " AND <alias>.VisitTypeID=<id>" for a visit type above 0, else nothing.
inline QString RankingVisitCondition(const char* alias, int visitTypeID) {
  return visitTypeID > 0 ? QStringLiteral(" AND %1.VisitTypeID=%2").arg(QLatin1String(alias)).arg(visitTypeID)
                         : QString();
}
// A row that is no claim: the flag false or empty.
inline QString RankingNotClaim(const char* alias) {
  return QStringLiteral("(%1.IsClaim IS NULL OR %1.IsClaim=false)").arg(QLatin1String(alias));
}
inline int RankingInt(const TDataSet& q, const char* name) {
  return q.FieldByName(QLatin1String(name)).AsInteger();
}
inline Currency RankingMoneyField(const TDataSet& q, const char* name) {
  return q.FieldByName(QLatin1String(name)).AsCurrency();
}
inline void RankingSet(TRankingValues& row, const TRankingColumns& columns, const char16_t* name,
                       const QVariant& value) {
  row[static_cast<size_t>(columns[RankingName(name)])] = value;
}
inline const QVariant& RankingGet(const TRankingValues& row, const TRankingColumns& columns,
                                  const char16_t* name) {
  return row[static_cast<size_t>(columns[RankingName(name)])];
}

// What the steps write: a count with its sales; the count and sales of customer type 1 to 3
// (another type writes nothing); the approaches of item type 0 or 1 (another writes nothing);
// the technique customers and the sales per technique customer to four decimals (half to
// even), empty without customers. The customer type RankingShopCustomers writes the shop
// customers' columns.
void RankingSetCountAndSales(TRankingValues& row, const TRankingColumns& columns, const char16_t* countColumn,
                             int count, const char16_t* salesColumn, Currency sales);
void RankingSetCustomerType(TRankingValues& row, const TRankingColumns& columns, int type, int count,
                            Currency sales);
void RankingSetApproach(TRankingValues& row, const TRankingColumns& columns, int itemType, int count,
                        Currency sales);
void RankingSetTechCount(TRankingValues& row, const TRankingColumns& columns, int count, Currency sales);
// The key of the customer-type statements: the shop customers (RankingShopCustomers), else the
// customer type; and the condition that the row is one or the other (an empty flag is neither).
constexpr int RankingShopCustomers = -1;
inline QString RankingCustomerTypeKey(const char* alias) {
  return QStringLiteral("CASE WHEN %1.IsShopCustomer=true THEN -1 ELSE %1.CustomerTypeID END")
      .arg(QLatin1String(alias));
}
inline QString RankingCustomerOrShopCustomer(const char* alias) {
  return QStringLiteral("(%1.IsShopCustomer=true OR %1.IsShopCustomer=false)").arg(QLatin1String(alias));
}

// The columns of customer types 1 to 3: count, technique sales, return rate.
inline const char16_t* const RankingTypeCountColumns[] = {u"新規客数", u"再来客数", u"固定客数"};
inline const char16_t* const RankingTypeSalesColumns[] = {u"新規売上", u"再来売上", u"固定売上"};
inline const char16_t* const RankingTypeRateColumns[] = {u"新規再来率", u"再来固定率", u"固定再来率"};
