/*
 * Answers questions over the stored slip tables and changes them in bulk: the tax basis of a
 * period or of single days, a customer's visit figures, moving or deleting a customer's slips, and
 * a CSV list of deleted slips. Both tax functions collect counts per tax type and a highest rate,
 * then leave the decision to one shared helper. The two move functions read all they need first
 * and run their updates inside one transaction on the module's session. A customer without a shop
 * counts as one of CurrentShop, so results can depend on that global as well as on Environment.
 */
#include "slips/queries/VesmarSlipQueries.h"

#include "core/model/CustomerClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/CsvCells.h"
#include "core/support/ModifiedDates.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextLiterals.h"

#include <QFile>
#include <QCursor>
#include <QGuiApplication>

#include <cmath>

namespace {

// Falls back from the customer's own shop to CurrentShop, then to 0. A null customer takes the
// same path, so this part never fails on null.
int SlipQueryShopOf(const TCustomer* c) {
  if (c && c->Shop) return c->Shop->ID();
  return CurrentShop ? CurrentShop->ID() : 0;
}

// The year, month and day signs are quoted inside the pattern so that they are output literally,
// as in 2024年03月05日.
QString SlipQueryYmd(TDateTime d) { return FormatDateTime(U("yyyy\"年\"mm\"月\"dd\"日\""), d); }

// Holds the wait cursor for the lifetime of a local object, so every way out of the function
// restores it.
struct SlipQueryWaitCursor {
  SlipQueryWaitCursor() {
    // Override cursors need a GUI application; under a plain QCoreApplication, or with none, the
    // cast gives null and nothing is set.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      FOn = true;
    }
  }
  ~SlipQueryWaitCursor() {
    if (FOn) QGuiApplication::restoreOverrideCursor();
  }
  // Remembers whether a cursor was pushed. Qt stacks override cursors, so an unmatched restore
  // would remove one set by somebody else.
  bool FOn = false;
};

}  // namespace

namespace {

// The tax basis of slips of a period or a day from their counts per tax type (0 to 2) and
// their highest stored rate (below 0: none), as GetTaxTypeOfPeriod states it.
bool DecideTaxType(const int (&counts)[3], double highestRate, uint8_t mode, TDateTime startDate, uint8_t& taxType,
                   double& taxRate) {
  // The default that stands when mode is neither 1 nor 2 and types 1 and 2 are equally frequent.
  // counts[0] has no influence on the result.
  taxType = static_cast<uint8_t>(Environment ? Environment->GetTaxTypeOfDate(startDate) : 1);
  taxRate = highestRate;
  // Modes 1 and 2 ask whether their type occurs at all, other modes go by majority: with counts
  // {0, 3, 5}, mode 1 gives 1, mode 2 gives 2 and mode 0 gives 2.
  if (mode == 1)
    taxType = counts[1] > 0 ? 1 : 2;
  else if (mode == 2)
    taxType = counts[2] > 0 ? 2 : 1;
  else if (counts[1] > counts[2])
    taxType = 1;
  else if (counts[2] > counts[1])
    taxType = 2;
  // A negative rate means that no counted row supplied one; the rate valid on the start date then
  // takes its place.
  if (taxRate < 0) taxRate = GetConsumptionTaxRate(startDate);
  // The return value tells whether the rate found equals the configured one, or 0.08 without an
  // Environment.
  const double setting = Environment ? Environment->GetTaxRate() : 0.08;
  return taxRate == setting;
}

// The statement over "Slip.db" with the shop range and the period bound.
void PrepareTaxQuery(TQuery& q, const TDModuleSlip& module, const QString& sql, int startShopID, int endShopID,
                     TDateTime startDate, TDateTime endDate) {
  // The statement passed in has to contain all four parameters set below, under exactly these
  // names.
  q.SetDatabaseName(module.DataFolder);
  q.SetSQLText(sql);
  q.ParamByName(F("STARTSHOPID")).SetAsInteger(startShopID);
  q.ParamByName(F("ENDSHOPID")).SetAsInteger(endShopID);
  q.ParamByName(F("START")).SetAsDate(startDate);
  q.ParamByName(F("END")).SetAsDate(endDate);
}

// Adds one row of a query grouped by TaxType (TaxType, CNT, MaxRate) to the counts and rate.
void AddTaxTypeRow(const TQuery& q, int (&counts)[3], double& highestRate) {
  const int type = q.FieldByName(F("TaxType")).AsInteger();
  // Keeps the index into counts within 0 to 2. A skipped row contributes neither its count nor its
  // rate.
  if (q.FieldByName(F("TaxType")).IsNull() || type < 0 || type > 2) return;
  // Assigned, not added: this relies on GROUP BY delivering one row per tax type for each counts
  // array.
  counts[type] = q.FieldByName(F("CNT")).AsInteger();
  const TField& max = q.FieldByName(F("MaxRate"));
  // A group without any stored rate counts as 0, which still exceeds the starting value of -1 and
  // so prevents the fallback by date.
  const double rate = max.IsNull() ? 0 : max.AsFloat();
  if (rate > highestRate) highestRate = rate;
}

}  // namespace

// The result says whether the rate equals the configured one; the tax type and rate themselves
// come back through the last two references.
bool GetTaxTypeOfPeriod(TDModuleSlip& module, int startShopID, int endShopID, TDateTime startDate,
                        TDateTime endDate, uint8_t mode, uint8_t& taxType, double& taxRate) {
  TQuery q;
  PrepareTaxQuery(q, module,
                  F("SELECT S.TaxType, COUNT(*) AS CNT, MIN(S.TaxRate) AS MinRate, MAX(S.TaxRate) AS MaxRate\n"
                    "FROM \"Slip.db\" S\n"
                    "WHERE S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND S.\"Date\" BETWEEN :START AND :END\n"
                    "GROUP BY S.TaxType"),
                  startShopID, endShopID, startDate, endDate);
  int counts[3] = {0, 0, 0};
  double highest = -1;
  q.Open();
  for (; !q.Eof(); q.Next()) AddTaxTypeRow(q, counts, highest);
  q.Close();
  return DecideTaxType(counts, highest, mode, startDate, taxType, taxRate);
}

// Only days that have slips get an entry, so a caller must expect missing keys. Entries from an
// earlier call are dropped first.
void GetTaxTypesOfDays(TDModuleSlip& module, int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                       uint8_t mode, QHash<int, TDayTaxType>& days) {
  days.clear();
  TQuery q;
  PrepareTaxQuery(q, module,
                  F("SELECT S.\"Date\", S.TaxType, COUNT(*) AS CNT, MAX(S.TaxRate) AS MaxRate\n"
                    "FROM \"Slip.db\" S\n"
                    "WHERE S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND S.\"Date\" BETWEEN :START AND :END\n"
                    "GROUP BY S.\"Date\", S.TaxType"),
                  startShopID, endShopID, startDate, endDate);
  struct TCounts {
    int Counts[3] = {0, 0, 0};
    double Highest = -1;
  };
  QHash<int, TCounts> found;
  q.Open();
  for (; !q.Eof(); q.Next()) {
    // The hash key is the whole day number without time of day. The first row of a day creates its
    // zeroed counts, and further tax types of that day join them.
    TCounts& day = found[static_cast<int>(std::floor(q.FieldByName(F("Date")).AsDateTime()))];
    AddTaxTypeRow(q, day.Counts, day.Highest);
  }
  q.Close();
  for (auto it = found.cbegin(); it != found.cend(); ++it) {
    TDayTaxType& day = days[it.key()];
    // The day itself serves as the start date, so default type and fallback rate are those valid
    // on that day and not at the start of the period.
    DecideTaxType(it->Counts, it->Highest, mode, it.key(), day.TaxType, day.TaxRate);
  }
}

// Each bit n of sections requests line n (0 to 9). Lines are appended in the order of the blocks
// below, so 2 to 7 come before 0, 1, 8 and 9. The result is the number of lines added.
int GetVisitStatistics(TDModuleSlip& module, const TCustomer* customer, uint16_t sections, TStringList* lines) {
  if (!customer || !lines) return 0;
  TQuery q;
  q.SetDatabaseName(module.DataFolder);
  q.SetSQLText(F("SELECT COUNT(R.SlipID) AS CNT, MIN(R.\"Date\") AS MinDate, MAX(R.\"Date\") AS MaxDate\n"
                 "FROM \"Slip_R.db\" R\n"
                 "WHERE R.CustomerShopID=:CUSTOMERSHOPID AND R.CustomerID=:CUSTOMERID AND R.IsClaim=false AND "
                 "R.\"Date\" BETWEEN :START AND :END"));
  const int before = lines->Count();
  const auto has = [sections](int n) { return (sections & (1u << n)) != 0; };
  // Runs the shared query once per period for all lines that use it, and not at all if none of
  // them is requested. A period without visits writes nothing.
  const auto block = [&](TDateTime start, TDateTime end, std::initializer_list<int> numbers,
                         const std::function<void(int, int, TDateTime, TDateTime)>& write) {
    bool any = false;
    for (int n : numbers) any = any || has(n);
    if (!any) return;
    q.Close();
    q.ParamByName(F("CUSTOMERSHOPID")).SetAsInteger(SlipQueryShopOf(customer));
    q.ParamByName(F("CUSTOMERID")).SetAsInteger(customer->ID());
    q.ParamByName(F("START")).SetAsDate(start);
    q.ParamByName(F("END")).SetAsDate(end);
    q.Open();
    // An aggregate without GROUP BY returns one row even when nothing matches, so the fields can
    // be read without an Eof test; the dates are null then.
    const int count = q.FieldByName(F("CNT")).IsNull() ? 0 : q.FieldByName(F("CNT")).AsInteger();
    const TDateTime minDate = q.FieldByName(F("MinDate")).IsNull() ? 0 : q.FieldByName(F("MinDate")).AsDateTime();
    const TDateTime maxDate = q.FieldByName(F("MaxDate")).IsNull() ? 0 : q.FieldByName(F("MaxDate")).AsDateTime();
    q.Close();
    if (count > 0)
      for (int n : numbers)
        if (has(n)) write(n, count, minDate, maxDate);
  };
  const auto countText = [](int count) { return FormatFloat(F(",0"), static_cast<double>(count)); };
  const auto cycleLine = [&](const QString& caption, int count, TDateTime minDate, TDateTime maxDate) {
    // The average gap needs two visits and would divide by zero with one. Example: 4 visits with
    // 90 days between first and last give 90 / 3 = 30.
    if (count > 1)
      lines->Add(caption + FormatFloat(F(",.#"), static_cast<double>(DaysBetween(minDate, maxDate)) / (count - 1)) +
                 U("日"));
  };
  const TDateTime today = Date();
  const int year = YearOf(today);
  block(EncodeDate(year - 1, 1, 1), EncodeDate(year - 1, 12, 31), {2, 3}, [&](int n, int c, TDateTime a, TDateTime b) {
    if (n == 2) lines->Add(U("昨年の来店回数：") + countText(c) + U("回"));
    else cycleLine(U("昨年の来店周期："), c, a, b);
  });
  // The latest year ends yesterday, so a visit of today is left out here, while the blocks for
  // this year and for all visits include it.
  block(IncYear(today, -1), today - 1, {4, 5}, [&](int n, int c, TDateTime a, TDateTime b) {
    if (n == 4) lines->Add(U("最近1年の来店回数：") + countText(c) + U("回"));
    else cycleLine(U("最近1年の来店周期："), c, a, b);
  });
  block(EncodeDate(year, 1, 1), EncodeDate(year, 12, 31), {6, 7}, [&](int n, int c, TDateTime a, TDateTime b) {
    if (n == 6) lines->Add(U("今年の来店回数：") + countText(c) + U("回"));
    else cycleLine(U("今年の来店周期："), c, a, b);
  });
  // The start in year 100 stands for no lower limit; the end is today, so rows dated later are not
  // counted.
  block(EncodeDate(100, 1, 1), today, {0, 1, 8, 9}, [&](int n, int c, TDateTime a, TDateTime b) {
    if (n == 0) lines->Add(U("初回来店日：") + SlipQueryYmd(a));
    else if (n == 1) lines->Add(U("最終来店日：") + SlipQueryYmd(b));
    else if (n == 8) lines->Add(U("総来店回数：") + countText(c) + U("回"));
    else cycleLine(U("総来店周期："), c, a, b);
  });
  return lines->Count() - before;
}

// Both customers must be non-null, as their IDs are read directly. Besides the slips, every
// reference to the old customer as introducer is redirected.
bool MoveSlipsToCustomer(TDModuleSlip& module, const TCustomer* from, const TCustomer* to) {
  std::shared_ptr<TDbSession> session = module.Session();
  const int fromShop = SlipQueryShopOf(from), fromID = from->ID();
  const int toShop = SlipQueryShopOf(to), toID = to->ID();
  // CustomerKey repeats shop and ID as text, for example "3-120" for customer 120 of shop 3, and
  // has to change together with the two columns.
  const QString toKey = QStringLiteral("%1-%2").arg(toShop).arg(toID);
  // A target with ID 0 marks the moved rows with IsShopCustomer.
  const int walkIn = toID == 0 ? 1 : 0;
  const TDateTime today = Date();
  TDbTransaction transaction(session);
  for (const char* table : {"Slip.db", "Slip_R.db"})
    session->ExecSql(F("UPDATE \"%1\" SET CustomerShopID=?, CustomerID=?, IsShopCustomer=?, CustomerKey=?, "
                       "LastUpdate=?\nWHERE CustomerShopID=? AND CustomerID=?")
                         .arg(F(table)),
                     {toShop, toID, walkIn, toKey, today, fromShop, fromID});
  session->ExecSql(F("UPDATE \"Slip_V.db\" SET CustomerShopID=?, CustomerID=?, IsShopCustomer=?\n"
                     "WHERE CustomerShopID=? AND CustomerID=?"),
                   {toShop, toID, walkIn, fromShop, fromID});
  // Customer.db is included because customers introduced by the old one must point to the new one
  // too.
  for (const char* table : {"Slip.db", "Slip_R.db", "Customer.db"})
    session->ExecSql(F("UPDATE \"%1\" SET IntroducedShopID=?, IntroducedCustomerID=?\n"
                       "WHERE IntroducedShopID=? AND IntroducedCustomerID=?")
                         .arg(F(table)),
                     {toShop, toID, fromShop, fromID});
  // The prepaid courses bought on the moved slips follow them.
  if (session->TableExists(F("Customer_Prepaid")))
    session->ExecSql(F("UPDATE \"Customer_Prepaid.db\" SET CustomerShopID=?, CustomerID=?, CustomerKey=?\n"
                       "WHERE CustomerShopID=? AND CustomerID=?"),
                     {toShop, toID, toKey, fromShop, fromID});
  // Reached only after all updates have run, so the tables change together.
  transaction.Commit();
  return true;
}

// The slip list is read completely before the first deletion. The result counts only deletions
// reported as successful; a failed one does not stop the loop.
int DeleteSlipsOfCustomer(TDModuleSlip& module, const TCustomer* customer) {
  if (!customer) return 0;
  std::shared_ptr<TDbSession> session = module.Session();
  const auto slips = session->SelectRows(
      F("SELECT ShopID, SlipID FROM %1 WHERE CustomerShopID=? AND CustomerID=?").arg(session->TableIdent(F("Slip"))),
      {SlipQueryShopOf(customer), customer->ID()});
  int deleted = 0;
  for (const auto& row : slips)
    if (module.DeleteSlipRows(row[0].toInt(), row[1].toInt(), false, false)) ++deleted;
  return deleted;
}

// The first column of the selection must deliver customer keys in the form "shop-ID". An empty
// selection changes nothing and still returns true.
bool MoveSlipsOfSelection(TDModuleSlip& module, const QStringList& keySelect, const QVariantMap& params,
                          const TCustomer* to) {
  // The selection is read once, before anything moves, so a selection over the slip tables
  // themselves still names the same customers for every table.
  TQuery select;
  select.SetDatabaseName(module.DataFolder);
  select.SetSQLText(keySelect.join(u'\n'));
  for (auto it = params.cbegin(); it != params.cend(); ++it) {
    if (it.value().typeId() == QMetaType::QString)
      select.ParamByName(it.key()).SetAsString(it.value().toString());
    else
      select.ParamByName(it.key()).SetValue(it.value());
  }
  select.Open();
  // Nulls are skipped, and blanks around a key are cut because the updates compare the whole text.
  QStringList keys;
  for (select.First(); !select.Eof(); select.Next())
    if (!select.Fields(0).IsNull()) keys << select.Fields(0).AsString().trimmed();
  select.Close();
  keys.removeDuplicates();

  std::shared_ptr<TDbSession> session = module.Session();
  const int toShop = SlipQueryShopOf(to), toID = to->ID();
  const QString toKey = QStringLiteral("%1-%2").arg(toShop).arg(toID);
  const int walkIn = toID == 0 ? 1 : 0;
  TDbTransaction transaction(session);
  // Limits the placeholders per statement: 1000 keys run as 400, 400 and 200, all within the same
  // transaction.
  constexpr int chunk = 400;
  for (int first = 0; first < keys.size(); first += chunk) {
    const QStringList part = keys.mid(first, chunk);
    QVariantList values;
    for (const QString& k : part) values << k;
    // One question mark per key. The values are bound by position, so the new customer's values
    // must precede the keys in each list below.
    const QString marks = QStringList(QList<QString>(part.size(), F("?"))).join(u',');
    for (const char* table : {"Slip.db", "Slip_R.db"})
      session->ExecSql(F("UPDATE \"%1\" SET CustomerShopID=?, CustomerID=?, IsShopCustomer=?, CustomerKey=?\n"
                         "WHERE CustomerKey IN (%2)")
                           .arg(F(table), marks),
                       QVariantList{toShop, toID, walkIn, toKey} + values);
    // Here the key is assembled from shop and ID in the same "shop-ID" form, so the same key list
    // fits.
    session->ExecSql(F("UPDATE \"Slip_V.db\" SET CustomerShopID=?, CustomerID=?, IsShopCustomer=?\n"
                       "WHERE CAST(CustomerShopID AS VARCHAR(5))+'-'+CAST(CustomerID AS VARCHAR(20)) IN (%1)")
                         .arg(marks),
                     QVariantList{toShop, toID, walkIn} + values);
  }
  transaction.Commit();
  return true;
}

bool AddModifiedDate(TDModuleSlip& module, int shopID, int slipID, TDateTime date) {
  // Without a date, the slip's own is looked up in Slip_R, so such a call must come while that row
  // still exists.
  if (date <= 0) {
    const QVariant v = module.Session()->SelectValue(
        F("SELECT \"Date\" FROM Slip_R WHERE ShopID = ? AND SlipID = ?"), {shopID, slipID});
    date = v.isNull() ? 0 : v.toDouble();
  }
  return AppendModifiedDate(date);
}

// A slip counts as deleted when its number occurs in Slip_Log but no longer in Slip_R. Only
// numbers between the lowest and highest slip stored for the period are searched. The file is
// written even if nothing is found, and the result does not count the header.
int ExportDeletedSlips(TDModuleSlip& module, int shopID, const QString& fileName, TDateTime startDate,
                       TDateTime endDate, bool withHeader, const TSlipQueryProgress& onProgress) {
  SlipQueryWaitCursor wait;
  std::shared_ptr<TDbSession> session = module.Session();
  TQuery range;
  range.SetDatabaseName(module.DataFolder);
  range.SetSQLText(F("SELECT MIN(R.SlipID) AS MinSlipID, MAX(R.SlipID) AS MaxSlipID FROM \"Slip_R.db\" R\n"
                     "WHERE R.ShopID=:SHOPID AND R.\"Date\" BETWEEN :START AND :END"));
  range.ParamByName(F("SHOPID")).SetAsInteger(shopID);
  range.ParamByName(F("START")).SetAsDate(startDate);
  range.ParamByName(F("END")).SetAsDate(endDate);
  range.Open();
  const bool found = !range.FieldByName(F("MinSlipID")).IsNull();
  const int minID = found ? range.FieldByName(F("MinSlipID")).AsInteger() : 0;
  // With -1 here and 0 as the lowest number, max becomes 0 when the period has no slips; numbers
  // 101 to 150 give 50.
  const int maxID = found ? range.FieldByName(F("MaxSlipID")).AsInteger() : -1;
  range.Close();
  const int max = maxID - minID + 1;
  TStringList out;
  if (withHeader) out.Add(U("伝票ID,日付,顧客,担当者,技術売上,店販売上,総売上,消費税,総支払額,支払方法"));
  int count = 0;
  const QString title = U("削除伝票一覧取得");
  if (found) {
    TQuery q;
    q.SetDatabaseName(module.DataFolder);
    // The IS NOT NULL matters: a single null in the inner list would keep NOT IN from ever being
    // true. The descending "No" puts the highest-numbered log row of each slip first.
    q.SetSQLText(F("SELECT L.* FROM \"Slip_Log.db\" L\n"
                   "WHERE L.ShopID=:SHOPID AND L.SlipID BETWEEN :STARTID AND :ENDID AND L.SlipID NOT IN\n"
                   "(SELECT R.SlipID FROM \"Slip_R.db\" R WHERE R.ShopID=:SHOPID AND R.SlipID BETWEEN :STARTID AND "
                   ":ENDID AND R.SlipID IS NOT NULL)\n"
                   "ORDER BY L.SlipID, L.\"No\" DESC"));
    q.ParamByName(F("SHOPID")).SetAsInteger(shopID);
    q.ParamByName(F("STARTID")).SetAsInteger(minID);
    q.ParamByName(F("ENDID")).SetAsInteger(maxID);
    q.Open();
    int last = minID - 1;
    for (q.First(); !q.Eof(); q.Next()) {
      const int slipID = q.FieldByName(F("SlipID")).AsInteger();
      // Takes only the first log row of each slip, which works because the rows are sorted by
      // SlipID.
      if (slipID > last) {
        // Set before the date test, so if this row's date lies outside the period, the slip's
        // other log rows are not tried instead.
        last = slipID;
        TStringList dump;
        dump.SetText(q.FieldByName(F("Dest")).AsString());
        // The log text holds name=value lines, with the date as year/month/day. Anything that does
        // not split into three parts forming a valid date leaves the slip out.
        const QStringList ymd = dump.Values(F("Date")).trimmed().split(u'/');
        TDateTime date = 0;
        const bool dated = ymd.size() == 3 && TryEncodeDate(ymd[0].toInt(), ymd[1].toInt(), ymd[2].toInt(), date) &&
                           date >= Trunc(startDate) && date <= Trunc(endDate);
        if (dated) {
          // Texts always in quotes (a quote doubled), every cell as a spreadsheet shows it as text.
          const auto quoted = [&](const char* name) {
            return u'"' + CsvTextCell(dump.Values(F(name))).replace(u'"', F("\"\"")) + u'"';
          };
          QStringList fields = {QString::number(slipID), quoted("Date"), quoted("Customer"), quoted("Staff")};
          for (const char* name : {"TechSalesWithoutTax", "ItemSalesWithoutTax", "TotalSalesWithoutTax", "Tax",
                                   "TotalSalesWithTax", "PayMethod"})
            fields << CsvField(dump.Values(F(name)));
          out.Add(fields.join(u','));
          ++count;
        }
      }
      if (onProgress) onProgress(&module, title, 0, max, U("データ作成中"));
    }
    q.Close();
  }
  if (onProgress) onProgress(&module, title, max, max, U("完了"));
  // Customers, staff and amounts: never readable by others.
  out.SaveToFile(fileName, TSharedFileKind::CustomerData);
  return count;
}
