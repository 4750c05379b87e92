/*
 * Looks up customers and their last visits and puts the results into TCustomer objects or returns
 * an ID. The visit controller has two sources, chosen by FromSlips: the visit slips, where the
 * statement itself works out the latest day, or a last-visit table and a query set up beforehand.
 * For a list of customers, FillLastVisits either asks once per customer or walks the whole table
 * once, and both ways must pick the same row. The free functions below each open a query of their
 * own and close it again, also when reading fails.
 */
#include "customers/data/CustomerLookup.h"

#include "core/model/CustomerClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>

#include <cmath>

namespace {

// A customer without a shop counts as shop 0, in the query parameters and in the hash keys alike.
// The customer itself must not be null.
int LookupShopIDOf(const TCustomer* customer) { return customer->Shop ? customer->Shop->ID() : 0; }

// A column the result does not have gives an empty text instead of a failure.
QString LookupText(const TQuery& q, const char* name) {
  TField* f = q.FindField(QString::fromLatin1(name));
  return f ? f->AsString() : QString();
}

// The last-visit texts from the open rows (StaffID, Date, VisitTypeID): the latest of each
// visit type wins.
void LookupFillTexts(TCustomer* customer, TQuery& q) {
  // Cleared before the loop, so a customer without rows ends with no texts rather than with old
  // ones.
  TStringList* texts = customer->LastStaffs();
  texts->Clear();
  const bool elapsed = Environment && Environment->Slip.ShowElapsedDays;
  // A later row replaces the text stored under the same visit type, so the rows have to arrive in
  // ascending order of day for the latest to win.
  for (q.First(); !q.Eof(); q.Next()) {
    QString text;
    TField& staffID = q.FieldByName(QStringLiteral("StaffID"));
    // With no staff number, or one that AllStaffList does not know, the text starts with the date.
    if (!staffID.IsNull())
      if (const TStaff* staff = AllStaffList->FindByID(staffID.AsInteger())) text = staff->GetFullName() + u' ';
    const TDateTime date = q.FieldByName(QStringLiteral("Date")).AsDateTime();
    text += FormatDateTime(QStringLiteral("yyyy/m/d"), date);
    // Both times are cut to whole days first: a visit yesterday at 23:00, seen today at 01:00,
    // counts as 1 day ago, where the bare difference of two hours would give 0.
    if (elapsed)
      text += QStringLiteral("（") + QString::number(DaysBetween(std::floor(Now()), std::floor(date))) +
              QStringLiteral("日前）");
    texts->SetValues(QString::number(q.FieldByName(QStringLiteral("VisitTypeID")).AsInteger()), text);
  }
}

}  // namespace

// ---- TCustomerVisitController ----------------------------------------------------------------

// The fills read with statements of their own: the lookup only leaves the texts' query closed.
void TCustomerVisitController::BeginLookup() {
  if (Ready && !FromSlips && QueryLastVisit) QueryLastVisit->Close();
}

// FillLastVisits calls this on the normal path and on the exception path, so the query is closed
// either way.
void TCustomerVisitController::EndLookup() {
  if (Ready && !FromSlips && QueryLastVisit) QueryLastVisit->Close();
}

// Fills staff, date and shop of the last visit. A null visitType accepts every type, and
// inCurrentShop limits the rows to the shop in Shop. Without a matching row the customer's fields
// keep their values, so clear them beforehand if old ones must not remain.
void TCustomerVisitController::FillLastVisit(TCustomer* customer, const TVisitType* visitType, bool inCurrentShop) {
  if (!Ready || !customer || (!FromSlips && !TableCustomerLastVisit)) return;
  // One indexed statement per customer (over the customer index of either source): a table
  // walk per customer made a search that finds a common name wait for seconds.
  TQuery q;
  // FromSlips is tested first because the table may be null in that mode; swapping the conditions
  // would dereference it.
  q.SetDatabaseName(FromSlips || TableCustomerLastVisit->DatabaseName().isEmpty()
                        ? TDModuleCustom::DataFolderSettings().DatabaseDir
                        : TableCustomerLastVisit->DatabaseName());
  QString sql;
  if (FromSlips) {
    // The rows of ~CustomerLastVisit_All.db for one customer: the customer's visit rows (no
    // claims, never the walk-in customer) on the latest day the customer came to any shop
    // (claims included in that day, as the build takes it).
    sql = QStringLiteral(
        "SELECT V.ShopID, V.StaffID, V.\"Date\" FROM \"Slip_V.db\" V WHERE V.CustomerShopID = :CUSTOMERSHOPID AND "
        "V.CustomerID = :CUSTOMERID AND V.CustomerID > 0 AND (V.IsClaim IS NULL OR V.IsClaim = FALSE) AND "
        "V.\"Date\" = (SELECT MAX(W.\"Date\") FROM \"Slip_V.db\" W WHERE W.CustomerShopID = :CUSTOMERSHOPID AND "
        "W.CustomerID = :CUSTOMERID)");
  } else {
    // The table name is put into the text because a parameter cannot stand for a name.
    sql = QStringLiteral("SELECT V.ShopID, V.StaffID, V.\"Date\" FROM \"%1\" V WHERE V.CustomerShopID = "
                         ":CUSTOMERSHOPID AND V.CustomerID = :CUSTOMERID")
              .arg(TableCustomerLastVisit->TableName());
  }
  // With slips, these conditions narrow the rows of the latest day and do not change which day is
  // taken. A customer seen on 3 May in shop 1 and on 10 May in shop 2 gives no row when asked for
  // shop 1.
  if (inCurrentShop) sql += QStringLiteral(" AND V.ShopID = :SHOPID");
  if (visitType) sql += QStringLiteral(" AND V.VisitTypeID = :VISITTYPEID");
  // The first matching row in the table's key order.
  sql += QStringLiteral(" ORDER BY V.ShopID, V.SlipID, V.VisitTypeID");
  q.SetSQLText(sql);
  q.ParamByName(QStringLiteral("CUSTOMERSHOPID")).SetAsInteger(LookupShopIDOf(customer));
  q.ParamByName(QStringLiteral("CUSTOMERID")).SetAsInteger(customer->ID());
  // SHOPID and VISITTYPEID are bound under the same conditions that added them to the statement;
  // keep the two pairs of tests alike.
  if (inCurrentShop) q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(Shop ? Shop->ID() : 0);
  if (visitType) q.ParamByName(QStringLiteral("VISITTYPEID")).SetAsInteger(visitType->ID());
  q.Open();
  q.First();
  if (!q.Eof()) {
    TField& staffID = q.FieldByName(QStringLiteral("StaffID"));
    // A visit without staff sets null, so the staff of an earlier fill does not stay beside the
    // new date.
    customer->LastVisitStaff = staffID.IsNull() ? nullptr : AllStaffList->FindByID(staffID.AsInteger());
    customer->LastDate = q.FieldByName(QStringLiteral("Date")).AsDateTime();
    customer->LastShop = ShopList->FindByID(q.FieldByName(QStringLiteral("ShopID")).AsInteger());
  }
  q.Close();
}

void TCustomerVisitController::FillLastVisits(const QList<TCustomer*>& customers) {
  if (!Ready || customers.isEmpty()) return;
  // A long list reads the table once instead of once per customer.
  constexpr int OneWalkFrom = 200;
  // The walk reads the last-visit table, so slips are asked customer by customer at any length.
  // Otherwise 199 customers give 199 statements and 200 give one walk; null entries count towards
  // the size.
  if (FromSlips || !TableCustomerLastVisit || customers.size() < OneWalkFrom) {
    BeginLookup();
    try {
      for (TCustomer* customer : customers) FillLastVisit(customer, nullptr, false);
    } catch (...) {
      // Closes the query, then passes the same exception on to the caller.
      EndLookup();
      throw;
    }
    EndLookup();
    return;
  }
  // Each key holds a list because the same customer may be present as several objects, and each of
  // them must be filled.
  QHash<quint64, QList<TCustomer*>> wanted;
  wanted.reserve(customers.size());
  auto keyOf = [](int shopID, int customerID) {
    // Shop in the upper 32 bits, customer in the lower: shop 2 and customer 5 give 2 * 4294967296
    // + 5 = 8589934597. The step through quint32 keeps a negative number from spreading its sign
    // into the other half.
    return (static_cast<quint64>(static_cast<quint32>(shopID)) << 32) | static_cast<quint32>(customerID);
  };
  for (TCustomer* customer : customers)
    if (customer) wanted[keyOf(LookupShopIDOf(customer), customer->ID())].append(customer);
  TQuery q;
  q.SetDatabaseName(TableCustomerLastVisit->DatabaseName().isEmpty() ? TDModuleCustom::DataFolderSettings().DatabaseDir
                                                                      : TableCustomerLastVisit->DatabaseName());
  // FillLastVisit's row for each customer: the first in the table's key order.
  q.SetSQLText(QStringLiteral("SELECT V.CustomerShopID, V.CustomerID, V.ShopID, V.StaffID, V.\"Date\" FROM \"%1\" V "
                              "ORDER BY V.ShopID, V.SlipID, V.VisitTypeID")
                   .arg(TableCustomerLastVisit->TableName()));
  q.Open();
  try {
    // Stops as soon as every wanted customer has been found. A customer without a row stays in the
    // hash, which makes the walk run to the end, and keeps its old values.
    for (q.First(); !q.Eof() && !wanted.isEmpty(); q.Next()) {
      const auto found = wanted.constFind(keyOf(q.FieldByName(QStringLiteral("CustomerShopID")).AsInteger(),
                                                q.FieldByName(QStringLiteral("CustomerID")).AsInteger()));
      if (found == wanted.constEnd()) continue;
      TField& staffID = q.FieldByName(QStringLiteral("StaffID"));
      TStaff* staff = staffID.IsNull() ? nullptr : AllStaffList->FindByID(staffID.AsInteger());
      const TDateTime date = q.FieldByName(QStringLiteral("Date")).AsDateTime();
      TShop* shop = ShopList->FindByID(q.FieldByName(QStringLiteral("ShopID")).AsInteger());
      for (TCustomer* customer : found.value()) {
        customer->LastVisitStaff = staff;
        customer->LastDate = date;
        customer->LastShop = shop;
      }
      // Taking the customer out makes the first row in key order count, as in FillLastVisit; later
      // rows of the same customer are then passed over. The iterator must not be used after this.
      wanted.erase(found);
    }
  } catch (...) {
    q.Close();
    throw;
  }
  q.Close();
}

void TCustomerVisitController::FillLastVisitTexts(TCustomer* customer) {
  if (!Ready || !customer) return;
  if (FromSlips) {
    FillLastVisitTextsFromSlips(customer);
    return;
  }
  // Without the prepared query the customer's texts stay as they are.
  if (!QueryLastVisit) return;
  TQuery& q = *QueryLastVisit;
  // Closed before the parameters change, so that Open runs the query for this customer instead of
  // keeping the rows of an earlier one.
  q.Close();
  // SHOPID is the customer's own shop here, whereas in FillLastVisit the parameter of that name is
  // the shop visited.
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(LookupShopIDOf(customer));
  q.ParamByName(QStringLiteral("CUSTOMERID")).SetAsInteger(customer->ID());
  q.Open();
  LookupFillTexts(customer, q);
  q.Close();
}

// The rows of ~CustomerLastVisit.db for one customer: at each shop, the customer's visit
// rows (no claims, never the walk-in customer) on the latest day the customer came there
// (claims included in that day), in the order of their days.
void TCustomerVisitController::FillLastVisitTextsFromSlips(TCustomer* customer) {
  TQuery q;
  q.SetDatabaseName(TDModuleCustom::DataFolderSettings().DatabaseDir);
  // The inner MAX is taken per visited shop, so several days can come back. Ordering by day lets
  // LookupFillTexts keep the newest: the same visit type on 3 May in shop 1 and 10 May in shop 2
  // leaves the text of 10 May. On equal days the higher shop, then the higher slip number, wins.
  q.SetSQLText(QStringLiteral(
      "SELECT V.StaffID, V.\"Date\", V.VisitTypeID FROM \"Slip_V.db\" V WHERE V.CustomerShopID = :CUSTOMERSHOPID "
      "AND V.CustomerID = :CUSTOMERID AND V.CustomerID > 0 AND (V.IsClaim IS NULL OR V.IsClaim = FALSE) AND "
      "V.\"Date\" = (SELECT MAX(W.\"Date\") FROM \"Slip_V.db\" W WHERE W.ShopID = V.ShopID AND "
      "W.CustomerShopID = :CUSTOMERSHOPID AND W.CustomerID = :CUSTOMERID) "
      "ORDER BY V.\"Date\", V.ShopID, V.SlipID, V.VisitTypeID"));
  q.ParamByName(QStringLiteral("CUSTOMERSHOPID")).SetAsInteger(LookupShopIDOf(customer));
  q.ParamByName(QStringLiteral("CUSTOMERID")).SetAsInteger(customer->ID());
  q.Open();
  LookupFillTexts(customer, q);
  q.Close();
}

// ---- lookups ---------------------------------------------------------------------------------

int GetLastStaffID(int shopID, int customerID, const TVisitType* visitType, TDateTime date) {
  TQuery q;
  q.SetDatabaseName(TDModuleCustom::DataFolderSettings().DatabaseDir);
  // Newest day first; among visits of the same day the lowest visit type comes first, and just
  // that first row is read.
  q.SetSQLText(
      QStringLiteral("SELECT StaffID, \"Date\", VisitTypeID FROM \"Slip_V.db\" WHERE ShopID = :SHOPID AND "
                     "CustomerID = :CUSTOMERID AND \"Date\" < :DATE AND VisitTypeID BETWEEN :TYPEFROM AND :TYPETO "
                     "ORDER BY \"Date\" DESC, VisitTypeID"));
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shopID);
  q.ParamByName(QStringLiteral("CUSTOMERID")).SetAsInteger(customerID);
  // "Before the date" is before its day: a visit earlier on the same day does not count.
  q.ParamByName(QStringLiteral("DATE")).SetAsDate(std::floor(date));
  // One statement serves both cases: visit type 3 gives the range 3 to 3, and null gives 0 to
  // 9999, so type IDs must stay within that range to be found.
  q.ParamByName(QStringLiteral("TYPEFROM")).SetAsInteger(visitType ? visitType->ID() : 0);
  q.ParamByName(QStringLiteral("TYPETO")).SetAsInteger(visitType ? visitType->ID() : 9999);
  // Stays -1 when there is no earlier visit, and also when the newest one has no staff; older
  // visits are not searched in that case.
  int result = -1;
  try {
    q.Open();
    q.First();
    if (!q.Eof() && !q.FieldByName(QStringLiteral("StaffID")).IsNull())
      result = q.FieldByName(QStringLiteral("StaffID")).AsInteger();
  } catch (...) {
    q.Close();
    throw;
  }
  q.Close();
  return result;
}

// A null customer gives -1, the same answer as no visit found.
int GetLastStaffIDOfCustomer(const TCustomer* customer, const TVisitType* visitType, TDateTime date) {
  if (!customer) return -1;
  return GetLastStaffID(LookupShopIDOf(customer), customer->ID(), visitType, date);
}

// A shopID of 0 or less means the current shop, or 0 while there is none. The result is also
// passed to SetNotedMaxCustomerID, whichever shop was asked for, so calling this does more than
// read.
int InitMaxCustomerID(int shopID) {
  if (shopID <= 0) shopID = CurrentShop ? CurrentShop->ID() : 0;
  TQuery q;
  q.SetDatabaseName(TDModuleCustom::DataFolderSettings().DatabaseDir);
  q.SetSQLText(QStringLiteral("SELECT MAX(CustomerID) AS MaxID FROM \"Customer.db\" WHERE ShopID = :SHOPID"));
  q.ParamByName(QStringLiteral("SHOPID")).SetAsInteger(shopID);
  q.Open();
  // MAX returns one row even when the shop has no customers, with a null value, so no end-of-data
  // test is needed; null becomes 0.
  TField& field = q.FieldByName(QStringLiteral("MaxID"));
  const int maxID = field.IsNull() ? 0 : field.AsInteger();
  q.Close();
  SetNotedMaxCustomerID(maxID);
  return maxID;
}

// Returns null when no customer has the number; otherwise the caller owns the new object. The text
// is compared as given with Tel1ID and Tel2ID, so it must already be in the form stored there.
std::unique_ptr<TCustomer> FindCustomerByTelID(const QString& telID, const QString& dataFolder) {
  // A query of this call only, on the calling thread's own connection: nothing of a data
  // module is touched, so a worker thread may call it.
  TQuery q;
  q.SetDatabaseName(dataFolder.isEmpty() ? TDModuleCustom::DataFolderSettings().DatabaseDir : dataFolder);
  // Several customers can share a number; the order makes the choice repeatable: the lowest
  // customer ID, then the lowest shop ID.
  q.SetSQLText(
      QStringLiteral("SELECT * FROM \"Customer.db\" WHERE Tel1ID = :TEL1ID OR Tel2ID = :TEL2ID "
                     "ORDER BY CustomerID, ShopID"));
  q.ParamByName(QStringLiteral("TEL1ID")).SetAsString(telID);
  q.ParamByName(QStringLiteral("TEL2ID")).SetAsString(telID);
  std::unique_ptr<TCustomer> customer;
  try {
    q.Open();
    q.First();
    if (!q.Eof() && !q.FieldByName(QStringLiteral("CustomerID")).IsNull()) {
      // Created after a row was found, and filled with the fields below alone. The rest keep their
      // initial values, so do not take this object for the complete record.
      customer = TCustomer::New();
      customer->Shop = ShopList->FindByID(q.FieldByName(QStringLiteral("ShopID")).AsInteger());
      customer->SetID(q.FieldByName(QStringLiteral("CustomerID")).AsInteger());
      customer->FamilyName = LookupText(q, "FamilyName");
      customer->FirstName = LookupText(q, "FirstName");
      customer->KanaFamilyName = LookupText(q, "KanaFamilyName");
      customer->KanaFirstName = LookupText(q, "KanaFirstName");
      customer->Sexuality = static_cast<uint8_t>(q.FieldByName(QStringLiteral("Sexuality")).AsInteger());
      customer->Address()->Tel1 = Trim(LookupText(q, "Tel1"));
      customer->Address()->Tel2 = Trim(LookupText(q, "Tel2"));
      customer->Address()->Fax = Trim(LookupText(q, "Fax"));
      customer->Address()->Email1 = Trim(LookupText(q, "Email1"));
      customer->Address()->Email2 = Trim(LookupText(q, "Email2"));
      TField& birthday = q.FieldByName(QStringLiteral("Birthday"));
      // A null birthday becomes 0, and the next line replaces any date not later than NoBirthday
      // with NoBirthday, so callers have one value to test for.
      const TDateTime b = birthday.IsNull() ? 0 : birthday.AsDateTime();
      customer->SetBirthday(b > TCustomer::NoBirthday ? b : TCustomer::NoBirthday);
      customer->Memo = LookupText(q, "Memo");
    }
  } catch (...) {
    q.Close();
    throw;
  }
  q.Close();
  return customer;
}
