// The customer type of each visit counted again (1 new, 2 returning, 3 regular), and the
// customer's current attributes copied onto the slips of a period.

#include "database/utility/DModuleUtility.h"

#include "core/model/CustomerMasters.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "database/utility/UtilityRowWork.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// The visits counted so far per customer and visit kind, in the order first met; the log
// of the reset lists them as "shop-customer-kind=count".
class TUtilCustCounter {
 public:
  // Counts one more visit for the customer and visit kind and gives the resulting type: 1 for the
  // first call, 2 for the second, 3 for the third and every later one. Each counter starts from
  // nothing, so the result depends on which rows are handed in and in what order.
  int Next(int customerShopID, int customerID, int visitTypeID) {
    const QString name = QStringLiteral("%1-%2-%3").arg(customerShopID).arg(customerID).arg(visitTypeID);
    auto found = FIndex.find(name);
    if (found == FIndex.end()) {
      // The size before the append is the index of the new entry; names and counts must grow
      // together, as the index points into both.
      found = FIndex.insert(name, FNames.size());
      FNames << name;
      FCounts.push_back(0);
    }
    int& count = FCounts[static_cast<size_t>(*found)];
    // The cap turns the count into the type itself, so the saved log shows 3 for three visits and
    // for thirty.
    count = std::min(count + 1, 3);
    return count;
  }
  void Save(const QString& fileName) const {
    TStringList lines;
    for (int i = 0; i < FNames.size(); ++i) lines.Add(FNames[i] + u'=' + QString::number(FCounts[static_cast<size_t>(i)]));
    lines.SaveToFile(fileName);
  }

 private:
  QStringList FNames;
  std::vector<int> FCounts;
  QHash<QString, int> FIndex;
};

QString UtilCustLogFileName() {
  const QString folder = Environment ? Environment->LogDir : QString();
  return IncludeTrailingPathDelimiter(folder) + QStringLiteral("conv_customertype.log");
}

// The age on the reference row: whole years at the visit when 1 to 110, else the start age
// of the row's age band (0 without one).
int UtilCustTechType(const QVariant& birthday, TDateTime visitDate, const QVariant& generationID) {
  // A missing birthday, an age of 0 and an age of 111 all become 0 here, so all of them fall
  // through to the age band. With a band that starts at 20 the result is 20.
  int age = birthday.isNull() ? -1 : GetAge(birthday.toDouble(), visitDate);
  if (age < 1 || age > 110) age = 0;
  if (age == 0 && GenerationList && !generationID.isNull())
    if (const TGeneration* band = GenerationList->FindByIDOrUnknown(generationID.toInt(), false)) age = band->MinAge;
  return age;
}

}  // namespace

// Walks the visit rows of the period by shop, slip and visit kind and gives each the type from the
// counter. Four slips of one customer with the same visit kind get 1, 2, 3 and 3; a different kind
// on one of them starts its own count at 1. The order of the query decides which visit counts as
// the first.
void TDModuleUtility::ResetCustomerTypes(TDateTime startDate, TDateTime endDate) {
  TDbSession& db = DbSession();
  TUtilCustCounter counter;
  TDbTransaction transaction(db);
  try {
    const QString visits = db.TableIdent(QStringLiteral("Slip_V.db"));
    const QString slips = db.TableIdent(QStringLiteral("Slip.db"));
    const QString summaries = db.TableIdent(QStringLiteral("Slip_R.db"));
    // An empty flag is not set: such a row is neither a claim nor the shop customer.
    const auto rows = db.SelectRows(
        QStringLiteral("SELECT V.rowid, V.ShopID, V.SlipID, V.VisitTypeID, V.CustomerShopID, V.CustomerID FROM %1 V "
                       "WHERE %2 AND COALESCE(V.IsClaim, 0) = 0 AND COALESCE(V.IsShopCustomer, 0) = 0 "
                       "ORDER BY V.ShopID, V.SlipID, V.VisitTypeID")
            .arg(visits, UtilityRowPeriodCondition(QStringLiteral("V.\"Date\""))),
        UtilityRowPeriod(startDate, endDate));
    const QString caption = QStringLiteral("新規・再来・固定の再設定中…");
    const int max = static_cast<int>(rows.size());
    int position = 0;
    for (const auto& row : rows) {
      ++position;
      const int type = counter.Next(UtilityRowInt(row[4]), UtilityRowInt(row[5]), UtilityRowInt(row[3]));
      // The counter has already moved on, so a rejected write does not lower the type of the
      // customer's next visit. The headers are touched only after a successful write, to keep them
      // from showing a type that no visit row received.
      const bool posted = UtilityWriteRow(
          db, QStringLiteral("UPDATE %1 SET CustomerTypeID = ? WHERE rowid = ?").arg(visits), {type, row[0]});
      // A slip header is only raised: it ends with the highest type of its visit kinds.
      if (posted)
        for (const QString& table : {slips, summaries})
          UtilityWriteRow(db,
                          QStringLiteral("UPDATE %1 SET CustomerTypeID = ? WHERE ShopID = ? AND SlipID = ? "
                                         "AND COALESCE(CustomerTypeID, 0) < ?")
                              .arg(table),
                          {type, row[1], row[2], type});
      DoProgress(position, max, caption);
    }
  } catch (...) {
    // The counts as far as they got, for the error's investigation; the step is undone.
    try {
      // A failure to write the log is swallowed here, as it would otherwise replace the error that
      // stopped the walk.
      counter.Save(UtilCustLogFileName());
    } catch (const std::exception&) {
    }
    throw;
  }
  // A log that cannot be written fails the step before anything is committed.
  counter.Save(UtilCustLogFileName());
  // Reached only when the walk and the log have both succeeded; every other way out leaves the
  // transaction uncommitted.
  transaction.Commit();
}

// UpdateCustomerInfo opens a transaction of its own for each table; the one here encloses all
// three, as they form a single step.
void TDModuleUtility::UpdateSlipCustomerInfo(TDateTime startDate, TDateTime endDate) {
  TDbTransaction transaction(DbSession());
  for (const char* table : {"Slip.db", "Slip_R.db", "Slip_V.db"})
    UpdateCustomerInfo(QString::fromLatin1(table), startDate, endDate);
  transaction.Commit();
}

// Looks up the customer of each row in the period and writes the current master data to it, with a
// column set that depends on the table. Any name other than Slip_V or Slip_R is handled like the
// slip header. Rows of the shop customer are not selected.
void TDModuleUtility::UpdateCustomerInfo(const QString& tableName, TDateTime startDate, TDateTime endDate) {
  TDbSession& db = DbSession();
  const QString stripped = TDbSession::StripTableName(tableName);
  const bool visitRows = stripped.compare(QStringLiteral("Slip_V"), Qt::CaseInsensitive) == 0;
  const bool summaryRows = stripped.compare(QStringLiteral("Slip_R"), Qt::CaseInsensitive) == 0;
  const QString ident = db.TableIdent(tableName);
  const QString customers = db.TableIdent(QStringLiteral("Customer.db"));
  TDbTransaction transaction(db);
  const auto rows = db.SelectRows(QStringLiteral("SELECT D.rowid, D.CustomerShopID, D.CustomerID, D.CustomerTypeID, "
                                                 "D.\"Date\" FROM %1 D WHERE %2 AND COALESCE(D.IsShopCustomer, 0) = 0 "
                                                 "ORDER BY D.rowid")
                                      .arg(ident, UtilityRowPeriodCondition(QStringLiteral("D.\"Date\""))),
                                  UtilityRowPeriod(startDate, endDate));
  // The customer ID comes before the shop ID here, the reverse of the order in the walked rows, so
  // the parameters are passed as row[2], row[1].
  const QString lookup =
      QStringLiteral("SELECT Sexuality, ReasonID, AreaID, JobID, GenerationID, RankID, MemberTypeID, Birthday "
                     "FROM %1 WHERE CustomerID = ? AND ShopID = ?")
          .arg(customers);
  const QString caption = tableName + QStringLiteral("の変換中…");
  const int max = static_cast<int>(rows.size());
  int position = 0;
  for (const auto& row : rows) {
    ++position;
    // Without a complete customer key there is nothing to look up; the row is left as it is but
    // still counts in the progress.
    const auto found = (row[1].isNull() || row[2].isNull()) ? std::vector<std::vector<QVariant>>()
                                                            : db.SelectRows(lookup, {row[2], row[1]});
    if (!found.empty()) {
      const auto& c = found.front();
      QStringList sets{QStringLiteral("Sexuality = ?"), QStringLiteral("CustomerKey = ?")};
      // The key is put together from the row's own IDs: shop 1 and customer 25 give "1-25".
      QVariantList values{c[0], QStringLiteral("%1-%2").arg(row[1].toInt()).arg(row[2].toInt())};
      // The reason for coming is copied only to rows of type 1, a new customer. The type is the
      // one stored on the row, so resetting the customer types beforehand changes which rows
      // receive a reason.
      if (UtilityRowInt(row[3]) == 1) {
        sets << QStringLiteral("ReasonID = ?");
        values << c[1];
      }
      // Visit rows take only the sex, the key and, if new, the reason; the columns below are
      // written to the header and the reference row.
      if (!visitRows) {
        sets << QStringLiteral("AreaID = ?") << QStringLiteral("JobID = ?") << QStringLiteral("GenerationID = ?")
             << QStringLiteral("CustomerRankID = ?");
        values << c[2] << c[3] << c[4] << c[5];
      }
      if (summaryRows) {
        sets << QStringLiteral("MemberTypeID = ?") << QStringLiteral("TechType = ?");
        // The age is taken at the date of the visit, not today, so repeating the step later gives
        // the same value as long as the birthday and the age band are unchanged.
        values << c[6] << UtilCustTechType(c[7], row[4].toDouble(), c[4]);
      }
      // The rowid goes last, after however many assignments were collected, because its
      // placeholder stands in the WHERE clause.
      values << row[0];
      UtilityWriteRow(db, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(ident, sets.join(QStringLiteral(", "))),
                      values);
    }
    DoProgress(position, max, caption);
  }
  transaction.Commit();
}
