/*
 * Converts stored sales rows in bulk: it rewrites the tax rate or tax type of a period and moves
 * next visit dates according to each customer's visit cycle. The tax changes share a loop that
 * reads the rows of the period, hands each to a callback inside one transaction and counts the
 * rows the callback reports as changed. A row whose update fails is passed over and the rest still
 * go through. UpdateNextDates reads the temporary table that BuildVisitCycles creates, so
 * BuildVisitCycles has to run first on the same database session.
 */
#include "database/utility/DModuleUtility.h"

#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"

#include <QVariant>

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Four decimals, a half to the even number (the money type's scale).
double UtilityRound4(double value) { return std::nearbyint(value * 10000.0) / 10000.0; }

// Whole yen cut off toward zero, taken from the four-decimal value so that 800.08 gives 800.
double UtilityTruncYen(double value) { return std::trunc(UtilityRound4(value)); }

// The rows of a table whose date lies in the period by whole days.
QString UtilityPeriodCondition() { return QStringLiteral("\"Date\" >= ? AND \"Date\" < ?"); }
// The two values fill the two placeholders of UtilityPeriodCondition in that order; a query with
// further placeholders must add its values before or after them to match.
QVariantList UtilityPeriod(TDateTime startDate, TDateTime endDate) {
  // The upper bound is midnight after the end date, compared with <, so rows timed late on the
  // last day are included. A period from the 1st to the 3rd runs up to, but not including, the 4th
  // at 0:00.
  return {DateOf(startDate), DateOf(endDate) + 1.0};
}

// A null rate therefore counts as 0, which makes the conversion factor 1 and leaves the amounts as
// they are.
double UtilityNumber(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

}  // namespace

TDbSession& TDModuleUtility::DbSession() const { return *Session(); }

void TDModuleUtility::DoProgress(int position, int max, const QString& caption) {
  if (OnProgress) OnProgress(const_cast<TDModuleUtility*>(this), position, max, caption);
}

void TDModuleUtility::DoStepProgress(int position, int max, const QString& caption) {
  if (OnStepProgress) OnStepProgress(const_cast<TDModuleUtility*>(this), position, max, caption);
}

int TDModuleUtility::CurrentShopID() {
  // The shop object wins over the configured ShopID; with neither, the result is 0.
  if (CurrentShop) return CurrentShop->ID();
  return Environment ? Environment->ShopID : 0;
}

// ---- tax rate ----

int TDModuleUtility::ChangeTaxRate(int ratePercent, TDateTime startDate, TDateTime endDate) {
  // Going through a two-decimal text gives the same double that "0.08" reads as for 8 percent; the
  // callbacks compare it with the stored rates by ==.
  const double rate = FormatFloat(QStringLiteral("0.00"), ratePercent / 100.0).toDouble();
  // Each part commits its own transaction, so an exception in one does not undo the other once
  // that is committed. The sum counts rows of both tables, not slips.
  return ChangeSlipTaxRate(rate, startDate, endDate) + ChangeSummaryTaxRate(rate, startDate, endDate);
}

int TDModuleUtility::ChangeSlipTaxRate(double rate, TDateTime startDate, TDateTime endDate) {
  TDbSession& db = DbSession();
  return ConvertPeriodRows(QStringLiteral("Slip.db"), QStringLiteral("TaxRate"), startDate, endDate,
                           [&](const std::vector<QVariant>& row, const QString& table) {
                             // Rows that already have the rate are neither written nor counted; a
                             // null rate is filled in. The row starts with its rowid, so the
                             // requested columns begin at index 1.
                             if (!row[1].isNull() && row[1].toDouble() == rate) return false;
                             db.ExecNative(QStringLiteral("UPDATE %1 SET TaxRate = ? WHERE rowid = ?").arg(table),
                                           {rate, row[0]});
                             return true;
                           });
}

int TDModuleUtility::ChangeSummaryTaxRate(double rate, TDateTime startDate, TDateTime endDate) {
  TDbSession& db = DbSession();
  return ConvertPeriodRows(
      QStringLiteral("Slip_R.db"), QStringLiteral("TaxRate, TaxType, TotalSalesWithTax, TotalSalesWithoutTax"),
      startDate, endDate, [&](const std::vector<QVariant>& row, const QString& table) {
        // A row already at this rate is skipped whole, so its Tax is not recomputed either.
        if (!row[1].isNull() && row[1].toDouble() == rate) return false;
        if (row[2].toInt() == 2) {
          const double withTax = UtilityNumber(row[3]);
          // With tax included, the total the customer paid stays fixed and only the contained tax
          // changes: 1080 holds 80 at 8% and 98.1818 at 10%.
          const double tax = UtilityRound4(withTax - withTax / (1.0 + rate));
          db.ExecNative(QStringLiteral("UPDATE %1 SET TaxRate = ?, Tax = ? WHERE rowid = ?").arg(table),
                        {rate, tax, row[0]});
        } else {
          const double withoutTax = UtilityNumber(row[4]);
          // Here the amount without tax stays fixed, and the total is rebuilt from it: 1005 at 8%
          // gives 80.4, cut to 80, and a total of 1085.
          const double tax = UtilityTruncYen(withoutTax * rate);
          db.ExecNative(
              QStringLiteral("UPDATE %1 SET TaxRate = ?, Tax = ?, TotalSalesWithTax = ? WHERE rowid = ?").arg(table),
              {rate, tax, withoutTax + tax, row[0]});
        }
        return true;
      });
}

int TDModuleUtility::ConvertPeriodRows(
    const QString& name, const QString& columns, TDateTime startDate, TDateTime endDate,
    const std::function<bool(const std::vector<QVariant>& row, const QString& table)>& convert) {
  TDbSession& db = DbSession();
  const QString table = db.TableIdent(name);
  TDbTransaction transaction(db);
  // All rows are fetched before the first update, so the callback's writes cannot disturb the
  // reading. The rowid comes first and identifies the row for the update.
  const auto rows = db.SelectRows(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3 ORDER BY rowid")
                                      .arg(columns, table, UtilityPeriodCondition()),
                                  UtilityPeriod(startDate, endDate));
  const int max = static_cast<int>(rows.size());
  int position = 0, changed = 0;
  for (const auto& row : rows) {
    ++position;
    // Catching per row keeps one bad row from stopping the run; it is not counted, and the
    // ordinary progress call below still follows the error notice.
    try {
      if (convert(row, table)) ++changed;
    } catch (const std::exception&) {
      DoProgress(position, max, name + QStringLiteral("の変換エラー"));
    }
    DoProgress(position, max, name + QStringLiteral("の変換中…"));
  }
  // Reached even when single rows failed, so the successful ones are kept. An exception from the
  // query or from the progress handler leaves the function without this commit.
  transaction.Commit();
  return changed;
}

// ---- tax input method ----

int TDModuleUtility::ChangeTaxType(int taxType, bool convertAmounts, TDateTime startDate, TDateTime endDate) {
  // Any other type changes nothing and gives 0.
  if (taxType != 1 && taxType != 2) return 0;
  TDbSession& db = DbSession();
  const int oldType = taxType == 1 ? 2 : 1;
  // Turns an amount of the old type into one of the new: at 10%, going to type 1 divides 1100 by
  // 1.1 to give 1000, and going to type 2 multiplies 1000 back to 1100.
  auto factorOf = [taxType](double rate) {
    const double f = 1.0 + rate;
    return taxType == 1 ? 1.0 / f : f;
  };
  // The slips as stored before the change: (ShopID, SlipID) -> rate, for the old type only.
  std::map<std::pair<int, int>, double> oldSlips;
  {
    // Read before anything is updated, because the visit and line rows are matched to their slip's
    // old type and rate through this map.
    const auto slips = db.SelectRows(QStringLiteral("SELECT ShopID, SlipID, TaxRate FROM %1 WHERE %2 AND TaxType = ?")
                                         .arg(db.TableIdent(QStringLiteral("Slip.db")), UtilityPeriodCondition()),
                                     UtilityPeriod(startDate, endDate) + QVariantList{oldType});
    for (const auto& s : slips) oldSlips[{s[0].toInt(), s[1].toInt()}] = UtilityNumber(s[2]);
  }
  int changed = 0;

  // The reference rows (type 0 rows left alone: their slips are not converted).
  changed += ConvertPeriodRows(
      QStringLiteral("Slip_R.db"),
      QStringLiteral("TaxType, TaxRate, TechSalesWithoutTax, ItemSalesWithoutTax, TotalSalesWithoutTax"), startDate,
      endDate, [&](const std::vector<QVariant>& row, const QString& table) {
        const int type = row[1].toInt();
        if (type == taxType || type == 0) return false;
        // The summary row uses its own stored rate, not the one kept in oldSlips.
        const double f = factorOf(UtilityNumber(row[2]));
        // Without conversion only the type changes and the amounts keep their figures.
        if (convertAmounts)
          db.ExecNative(QStringLiteral("UPDATE %1 SET TaxType = ?, TechSalesWithoutTax = ?, ItemSalesWithoutTax = ?, "
                                       "TotalSalesWithoutTax = ? WHERE rowid = ?")
                            .arg(table),
                        {taxType, UtilityRound4(UtilityNumber(row[3]) * f), UtilityRound4(UtilityNumber(row[4]) * f),
                         UtilityRound4(UtilityNumber(row[5]) * f), row[0]});
        else
          db.ExecNative(QStringLiteral("UPDATE %1 SET TaxType = ? WHERE rowid = ?").arg(table), {taxType, row[0]});
        return true;
      });

  // The visit rows and the lines of the slips found under the old type.
  if (convertAmounts) {
    struct TUtilityLineTable {
      const char* Name;
      std::vector<const char*> Fields;
    };
    // Each field named here is multiplied by the factor, so only amounts that follow the tax type
    // belong in the lists; counts or IDs would be corrupted.
    const TUtilityLineTable lineTables[] = {
        {"Slip_V.db", {"TechSalesWithoutTax", "ItemSalesWithoutTax"}},
        {"Slip_T.db", {"Price", "Off", "SalesWithoutTax"}},
        {"Slip_I.db", {"Price", "TotalPrice", "Off", "SalesWithoutTax"}},
    };
    for (const TUtilityLineTable& lt : lineTables) {
      const QString name = QString::fromLatin1(lt.Name);
      const QString table = db.TableIdent(name);
      QStringList fields, sets;
      // Both lists are built in the same order, so the values bound later meet the right columns.
      for (const char* f : lt.Fields) {
        fields << QString::fromLatin1(f);
        sets << QString::fromLatin1(f) + QStringLiteral(" = ?");
      }
      // Every table has its own transaction; a table already committed stays converted if a later
      // one raises.
      TDbTransaction transaction(db);
      const auto rows = db.SelectRows(QStringLiteral("SELECT rowid, ShopID, SlipID, %1 FROM %2 WHERE %3 ORDER BY rowid")
                                          .arg(fields.join(u','), table, UtilityPeriodCondition()),
                                      UtilityPeriod(startDate, endDate));
      const int max = static_cast<int>(rows.size());
      int position = 0;
      for (const auto& row : rows) {
        ++position;
        const auto slip = oldSlips.find({row[1].toInt(), row[2].toInt()});
        // Leaves out rows whose slip has another type or whose slip date lies outside the period.
        // They cause no progress call.
        if (slip == oldSlips.end()) continue;
        const double f = factorOf(slip->second);
        QVariantList values;
        // The amounts start at index 3, after rowid, ShopID and SlipID.
        for (size_t i = 0; i < lt.Fields.size(); ++i) values << UtilityRound4(UtilityNumber(row[3 + i]) * f);
        // Last, because the WHERE placeholder follows those of the SET list.
        values << row[0];
        try {
          db.ExecNative(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(table, sets.join(QStringLiteral(", "))),
                        values);
          // Counted only after the update succeeded. The final result thus adds up rows from all
          // the tables, and one slip can count several times.
          ++changed;
          DoProgress(position, max, name + QStringLiteral("の変換中…"));
        } catch (const std::exception&) {
          DoProgress(position, max, name + QStringLiteral("の変換エラー"));
        }
      }
      transaction.Commit();
    }
  }

  // The slip headers last, so that the steps above found each slip under its old type.
  changed += ConvertPeriodRows(QStringLiteral("Slip.db"), QStringLiteral("TaxType"), startDate, endDate,
                               [&](const std::vector<QVariant>& row, const QString& table) {
                                 const int type = row[1].toInt();
                                 // Once its header has the new type, a slip no longer enters
                                 // oldSlips, so running the same change again does not convert its
                                 // lines twice.
                                 if (type == taxType || type == 0) return false;
                                 db.ExecNative(QStringLiteral("UPDATE %1 SET TaxType = ? WHERE rowid = ?").arg(table),
                                               {taxType, row[0]});
                                 return true;
                               });
  return changed;
}

// ---- visit cycles ----

void TDModuleUtility::BuildVisitCycles(TDateTime) {
  TDbSession& db = DbSession();
  int year = 0, month = 0, day = 0;
  DecodeDate(Date(), year, month, day);
  // The window opens on 1 January of last year, so a run in mid-May looks back about sixteen and a
  // half months.
  const TDateTime window = EncodeDate(year - 1, 1, 1);
  TDbTransaction transaction(db);
  // Removes the table of an earlier run on this session, which would make the CREATE below fail.
  db.ExecNative(QStringLiteral("DROP TABLE IF EXISTS temp.\"~abc_cycle\""));
  // The cycle is the number of days from first to last visit divided by the visits with a nonzero
  // TechCount: three such visits across 90 days give 30. The CASE has no ELSE, so a customer
  // without such visits gets a null cycle instead of a division by zero. HAVING drops customers
  // with a single visit, and the factor 1.0 keeps the division from being cut to an integer.
  db.ExecNative(QStringLiteral("CREATE TEMP TABLE \"~abc_cycle\" AS "
                               "SELECT R.CustomerShopID AS CustomerShopID, R.CustomerID AS CustomerID, "
                               "COUNT(R.SlipID) AS CNT, "
                               "(MAX(R.\"Date\") - MIN(R.\"Date\")) * 1.0 / "
                               "SUM(CASE WHEN R.TechCount <> 0 THEN 1 END) AS Cycle "
                               "FROM %1 R WHERE R.ShopID = ? AND R.\"Date\" > ? AND R.IsClaim = 0 "
                               "GROUP BY R.CustomerShopID, R.CustomerID HAVING COUNT(R.SlipID) > 1")
                    .arg(db.TableIdent(QStringLiteral("Slip_R.db"))),
                {CurrentShopID(), window});
  db.SchemaChanged();
  transaction.Commit();
}

int TDModuleUtility::UpdateNextDates(const QString& tableName, TDateTime startDate, TDateTime endDate) {
  TDbSession& db = DbSession();
  // An empty optional stands for a null cycle; it becomes 0 days below and the row is left alone.
  std::map<std::pair<int, int>, std::optional<double>> cycles;
  for (const auto& c : db.SelectRows(QStringLiteral("SELECT CustomerShopID, CustomerID, Cycle FROM temp.\"~abc_cycle\"")))
    cycles[{c[0].toInt(), c[1].toInt()}] = c[2].isNull() ? std::nullopt : std::optional<double>(c[2].toDouble());
  const QString table = db.TableIdent(tableName);
  TDbTransaction transaction(db);
  // Slips without a customer (CustomerID 0 or less) are not read. The shop's placeholder comes
  // before the two of the period, as in the value list.
  const auto rows = db.SelectRows(
      QStringLiteral("SELECT rowid, CustomerShopID, CustomerID, \"Date\", NextDate FROM %1 "
                     "WHERE ShopID = ? AND %2 AND CustomerID > 0 ORDER BY rowid")
          .arg(table, UtilityPeriodCondition()),
      QVariantList{CurrentShopID()} + UtilityPeriod(startDate, endDate));
  const int max = static_cast<int>(rows.size());
  int position = 0, changed = 0;
  for (const auto& row : rows) {
    ++position;
    const auto cycle = cycles.find({row[1].toInt(), row[2].toInt()});
    if (cycle != cycles.end()) {
      // Rounded to whole days, with a half going to the even number under the default rounding
      // mode: 30.5 gives 30.
      const int c = cycle->second ? static_cast<int>(std::nearbyint(*cycle->second)) : 0;
      const double date = row[3].toDouble();
      // An empty next date counts as the earliest date, so it is never near the visit.
      const bool hasNext = !row[4].isNull();
      const double apart = hasNext ? std::trunc(std::fabs(row[4].toDouble() - date)) : 1e9;
      // Replaces a next date only when it lies closer to the visit, before or after, than half the
      // cycle. The halving is in integers: a cycle of 45 gives 22, so a date 21 days off is
      // replaced and one 22 days off stays. A cycle of 1 gives 0 and never replaces anything.
      if (c > 0 && apart < c / 2) {
        // A failed update is passed over without an error notice: it is not counted, and the row
        // still moves the progress on.
        try {
          // The time of the visit is dropped, so the next date falls on a whole day.
          db.ExecNative(QStringLiteral("UPDATE %1 SET NextDate = ? WHERE rowid = ?").arg(table),
                        {DateOf(date) + c, row[0]});
          ++changed;
        } catch (const std::exception&) {
        }
      }
    }
    DoProgress(position, max, tableName + QStringLiteral("の変換中…"));
  }
  transaction.Commit();
  return changed;
}

TDModuleUtility* GetDModuleUtility() { return GetDataModuleInstance<TDModuleUtility>(); }
