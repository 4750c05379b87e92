// The customer data module's search services: the search work tables, running a search,
// stored results (Ser_Res.db), ranks, the exports and the bulk deletion.
#include "customers/data/VesmarCustomerDm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/data/CustomerDmSupport.h"
#include "customers/search/VesmarSearch.h"
#include "customers/search/SearchCopy.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbError.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextLiterals.h"
#include "ui/printing/VesmarPrintDlg.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// PrepareSearchTables fills these two tables and AddSearchCounts reads them back, so both must use
// the same names.
const QString SearchDmVisitCountTable = QStringLiteral("~cust_ser_pre_01.db");
const QString SearchDmIntroTable = QStringLiteral("~cust_intro.db");

// Stored results are kept per shop under this number; without a current shop they are filed and
// looked up under 0.
int SearchDmCurrentShopID() { return CurrentShop ? CurrentShop->ID() : 0; }


void SearchDmBind(TQuery& q, const QVariantMap& params) {
  // Each key is used as a parameter name, so the map should hold just names that occur in the
  // statement. Strings are set as strings; for other values the variant itself carries the type.
  for (auto it = params.cbegin(); it != params.cend(); ++it) {
    if (it.value().typeId() == QMetaType::QString)
      q.ParamByName(it.key()).SetAsString(it.value().toString());
    else
      q.ParamByName(it.key()).SetValue(it.value());
  }
}

// The hourglass while a long command runs (when there is an application to show it).
struct SearchDmWaitCursor {
  SearchDmWaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      FOn = true;
    }
  }
  ~SearchDmWaitCursor() {
    if (FOn) QGuiApplication::restoreOverrideCursor();
  }
  bool FOn = false;
};

// A CSV field: quoted when it holds a character of code 32 or less, a comma or a quote.
QString SearchDmCsvField(const QString& text) {
  bool quote = false;
  for (QChar c : text)
    if (c.unicode() <= 32 || c == u',' || c == u'"') quote = true;
  if (!quote) return text;
  // Quotes inside the text are doubled and the whole is put in quotes: a"b becomes "a""b". A space
  // is enough for quoting, so the joined names of the CSV export are quoted in each line.
  QString inner = text;
  inner.replace(u'"', F("\"\""));
  return u'"' + inner + u'"';
}

// A missing column and a null value both give an empty text; anything else comes back trimmed.
QString SearchDmText(TDataSet& ds, const char* name) {
  TField* f = ds.FindField(F(name));
  return (!f || f->IsNull()) ? QString() : Trim(f->AsString());
}

}  // namespace

// Copies the rows of the statement into a new table of that name (replacing it), made with
// the primary index.
int SearchCopyToTable(const QString& folder, const QString& sql, const QString& table, const QString& primary,
                      const std::function<void(TQuery&)>& bind) {
  TQuery query;
  query.SetDatabaseName(folder);
  query.SetSQLText(sql);
  // The parameters come from the statement, so the binder runs after the text is set and before
  // Execute reads the query.
  if (bind) bind(query);
  TTable target;
  target.SetDatabaseName(folder);
  target.SetTableName(table);
  TBatchMove move;
  move.Mode = TBatchMode::batCopy;
  move.Source = &query;
  move.Destination = &target;
  move.PrimaryIndexFields = primary;
  const int moved = move.Execute();
  query.Close();
  return moved;
}

// ---- work tables -----------------------------------------------------------------------------

void TDModuleCustomer::PrepareSearchTables(TCustomerSearchOption* option) {
  const QString folder = DataFolder;
  // Without the visit count condition the table is not rebuilt and may hold the counts of an
  // earlier search. AddSearchCounts tests the same flag before reading it.
  if (option->VisitCountInfo.Enabled) {
    QString sql;
    std::function<void(TQuery&)> bind;
    if (option->VisitCountInfo.InTerm) {
      // The clause and the binding below depend on the same option->Shop, because CUSTOMERSHOPID
      // may be bound only when the clause has put it into the statement.
      const QString shop = option->Shop ? F("R.CustomerShopID = :CUSTOMERSHOPID AND ") : QString();
      sql = F("SELECT R.CustomerShopID AS ShopID, R.CustomerID, MAX(R.CustomerKey) AS CustomerKey, "
              "COUNT(R.SlipID) AS CNT, MIN(R.\"Date\") AS FirstDate, MAX(R.\"Date\") AS LastDate "
              "FROM \"Slip_R.db\" R WHERE ") +
            shop +
            F("R.\"Date\" BETWEEN :STARTDATE AND :ENDDATE AND R.IsClaim = FALSE "
              "GROUP BY R.CustomerShopID, R.CustomerID");
      TShop* s = option->Shop;
      const TDateTime start = option->StartDate, end = option->EndDate;
      bind = [s, start, end](TQuery& q) {
        if (s) q.ParamByName(F("CUSTOMERSHOPID")).SetAsInteger(s->ID());
        q.ParamByName(F("STARTDATE")).SetAsDate(start);
        q.ParamByName(F("ENDDATE")).SetAsDate(end);
      };
    } else {
      // Outside the term, visits of all dates count, and the range limits the shop visited, not
      // the customer's own shop. Visited shop 3 with the date condition on gives BETWEEN 3 AND 3;
      // otherwise the range is 0 to 9999.
      int low = 0, high = 9999;
      if (option->EnabledDate && option->VisitedShop) low = high = option->VisitedShop->ID();
      sql = F("SELECT R.CustomerShopID AS ShopID, R.CustomerID, MAX(R.CustomerKey) AS CustomerKey, "
              "COUNT(R.SlipID) AS CNT, MIN(R.\"Date\") AS FirstDate, MAX(R.\"Date\") AS LastDate "
              "FROM \"Slip_R.db\" R WHERE R.ShopID BETWEEN :LOWSHOP AND :HIGHSHOP AND R.IsClaim = FALSE "
              "GROUP BY R.CustomerShopID, R.CustomerID");
      // The limits are captured by value, as they are locals of this block and the binder runs
      // after it has ended.
      bind = [low, high](TQuery& q) {
        q.ParamByName(F("LOWSHOP")).SetAsInteger(low);
        q.ParamByName(F("HIGHSHOP")).SetAsInteger(high);
      };
    }
    SearchCopyToTable(folder, sql, SearchDmVisitCountTable, F("ShopID;CustomerID"), bind);
  }
  // Rebuilt for each search, whatever the options. CustomerKey is put together as shop, hyphen and
  // number, so customer 120 of shop 3 becomes 3-120; AddSearchCounts looks for GetCustomerKey() in
  // this column, so the two forms must stay the same.
  SearchCopyToTable(folder,
               F("SELECT C.IntroducedShopID AS ShopID, C.IntroducedCustomerID AS CustomerID, "
                 "CAST(C.IntroducedShopID AS VARCHAR(5)) + '-' + CAST(C.IntroducedCustomerID AS VARCHAR(10)) "
                 "AS CustomerKey, COUNT(*) AS IntroduceCount FROM \"Customer.db\" C "
                 "WHERE C.IntroducedCustomerID > 0 GROUP BY C.IntroducedShopID, C.IntroducedCustomerID"),
               SearchDmIntroTable, F("ShopID;CustomerID"));
}

void TDModuleCustomer::AddSearchCounts(TCustomerSearchResult* result) {
  // Copies one column of a work table into the extra values of the customers. The table must come
  // from PrepareSearchTables with the same option, or the counts belong to another search.
  auto add = [&](const QString& table, const char* column, const char* valueName) {
    TTable t;
    t.SetDatabaseName(DataFolder);
    t.SetTableName(table);
    // A work table that was never made is no error; the customers then get no value.
    if (!t.Exists()) return;
    t.Open();
    vesmar::customers::TCustomerCloseGuard close(t);
    // A customer without a row in the table gets no entry at all, not a 0.
    for (TCustomer* c : *result->Customers())
      if (t.Locate(F("CustomerKey"), c->GetCustomerKey()))
        c->ExtraValues()->SetValues(F(valueName), QString::number(t.FieldByName(F(column)).AsInteger()));
  };
  TCustomerSearchOption* o = result->Option();
  if (o->VisitCountInfo.Enabled) add(SearchDmVisitCountTable, "CNT", "VisitCount");
  if (o->IntroduceInfo.Enabled) add(SearchDmIntroTable, "IntroduceCount", "IntroCount");
}

int TDModuleCustomer::RunSearch(TCustomerSearchResult* result) {
  TCustomerSearchOption* o = result->Option();
  // The work tables are made before the search statement runs, so a statement that reads them sees
  // the counts for this option.
  PrepareSearchTables(o);
  const TStringList* sql = o->GetSQL();
  SearchCustomers(sql->ToQStringList(), result->Customers(), o->GetSQLParams());
  // Marks the list as really filled. SaveSearchResult writes the customer numbers only then, so an
  // empty result of a search differs from a list not read yet.
  result->Loaded = true;
  return result->Customers()->Count();
}

// ---- ranks ---------------------------------------------------------------------------------

bool TDModuleCustomer::SetCustomerRank(TCustomer* customer, TNumberedObject* rank) {
  TTable t;
  t.SetDatabaseName(DataFolder);
  t.SetTableName(F("Customer.db"));
  t.Open();
  vesmar::customers::TCustomerCloseGuard close(t);
  // The number alone is not unique across shops, so both parts of the key are needed. An unknown
  // customer returns false without a log entry.
  if (!t.Locate(F("CustomerID;ShopID"), {customer->ID(), CustomerShopID(customer)})) return false;
  try {
    t.Edit();
    vesmar::customers::SetIDOrNull(t.FieldByName(F("RankID")), rank);
    t.Post();
    return true;
  } catch (const std::exception& e) {
    // Drops the unfinished edit, so the table is not left in edit state when the guard closes it.
    // The caller sees only false; the reason goes to the log.
    t.Cancel();
    vesmar::customers::LogCustomerError(U("ランクの設定"), e);
    return false;
  }
}

void TDModuleCustomer::ClearCustomerRanks(TShop* shop) {
  try {
    TQuery q;
    q.SetDatabaseName(DataFolder);
    // Without a shop, or with a shop number of 0 or less, the other branch clears the rank of
    // every customer of all shops. Callers meaning one shop must pass a real one.
    if (shop && shop->ID() > 0) {
      q.SetSQLText(F("UPDATE \"Customer.db\" SET RankID = NULL\nWHERE ShopID = :SHOPID"));
      q.ParamByName(F("SHOPID")).SetAsInteger(shop->ID());
    } else {
      q.SetSQLText(F("UPDATE \"Customer.db\" SET RankID = NULL"));
    }
    q.ExecSQL();
  } catch (const std::exception& e) {
    // The caller gets no sign of the failure; it is only logged.
    vesmar::customers::LogCustomerError(U("ランクの解除"), e);
  }
}

// ---- exports and bulk deletion -------------------------------------------------------------

void TDModuleCustomer::ExportCustomersToTable(const QStringList& sql, const QString& tableName,
                                              const QVariantMap& params) {
  SearchDmWaitCursor wait;
  // The bound parameters are those of the caller's statement. Its rows must have CustomerID and
  // ShopID, since these form the primary index of the new table.
  SearchCopyToTable(DataFolder, sql.join(u'\n'), tableName, F("CustomerID;ShopID"),
               [&params](TQuery& q) { SearchDmBind(q, params); });
}

int TDModuleCustomer::ExportCustomerCSV(const QString& fileName) {
  // Customer data leaves the program here: behind the function password, and with the
  // contact details masked while hidden customer information is locked.
  if (!AskFunctionPassword()) return -1;
  const bool masked = Environment && Environment->Security.HideCustomerAccess &&
                      !Environment->Security.CustomerAccessUnlocked;
  const QString mask = F("*****");
  QStringList lines;
  // The heading line is written unless the setting is exactly 0 after trimming; without an
  // Environment it is written too.
  const bool header =
      !Environment || Environment->ReadString(F("Rivolo"), F("OutputHeader"), F("1")).trimmed() != F("0");
  if (header)
    lines << U("会員番号,名前,かな,性別,郵便番号,住所,電話番号1,電話番号2,メール1,メール2,最終来店日,担当者,来店回数,次回予約日");
  TQuery q;
  q.SetDatabaseName(DataFolder);
  // Reads two work tables that must exist by now. As an inner join it exports only customers who
  // have a last-visit row of visit type 1; the others are missing from the file and from the
  // count.
  q.SetSQLText(F("SELECT S.*, L.\"Date\" AS LastVisitDate, L.CustomerTypeID AS LastCustomerTypeID, "
                 "L.StaffID AS LastStaffID, L.NextDate AS LastNextDate\n"
                 "FROM \"~cust_search.db\" S, \"~CustomerLastVisit.db\" L\n"
                 "WHERE S.ShopID = L.CustomerShopID AND S.CustomerID = L.CustomerID AND L.VisitTypeID = 1"));
  q.Open();
  vesmar::customers::TCustomerCloseGuard close(q);
  int count = 0;
  for (q.First(); !q.Eof(); q.Next()) {
    // An empty value stays empty instead of becoming the mask, so the file still shows which
    // details were never entered.
    auto hide = [&](const QString& text) { return masked && !text.isEmpty() ? mask : text; };
    const TField& staffField = q.FieldByName(F("LastStaffID"));
    const TStaff* staff = (!staffField.IsNull() && AllStaffList) ? AllStaffList->FindByID(staffField.AsInteger()) : nullptr;
    // The next date is written only when it is set and greater than 15 as a number, so a stored 0
    // gives an empty field and not a date.
    const TField& next = q.FieldByName(F("LastNextDate"));
    const TField& last = q.FieldByName(F("LastVisitDate"));
    QStringList fields;
    // The position here decides the column, so a field added, removed or moved needs the heading
    // line above changed as well.
    fields << SearchDmText(q, "CustomerID")
           << SearchDmText(q, "FamilyName") + u' ' + SearchDmText(q, "FirstName")
           << SearchDmText(q, "KanaFamilyName") + u' ' + SearchDmText(q, "KanaFirstName")
           << (q.FieldByName(F("Sexuality")).AsInteger() == 0 ? U("男") : U("女"))
           << hide(SearchDmText(q, "PostNo1") + SearchDmText(q, "PostNo2"))
           << hide(SearchDmText(q, "Address1") + u' ' + SearchDmText(q, "Address2"))
           << hide(SearchDmText(q, "Tel1")) << hide(SearchDmText(q, "Tel2")) << hide(SearchDmText(q, "Email1"))
           << hide(SearchDmText(q, "Email2"))
           << (last.IsNull() ? QString() : FormatDateTime(F("yyyy/mm/dd"), last.AsDateTime()))
           << (staff ? staff->GetFullName() : QString())
           << SearchDmText(q, "LastCustomerTypeID")
           << (!next.IsNull() && next.AsDateTime() > 15 ? FormatDateTime(F("yyyy/mm/dd"), next.AsDateTime())
                                                        : QString());
    QStringList quoted;
    // Each field is quoted on its own before the commas are put between them; a comma in an
    // address would otherwise start a new column.
    for (const QString& f : fields) quoted << SearchDmCsvField(f);
    lines << quoted.join(u',');
    // Counts customers, so the heading line is not part of the returned number.
    ++count;
  }
  // Names, addresses and telephone numbers: never readable by others.
  TStringList(lines).SaveToFile(fileName, TSharedFileKind::CustomerData);
  return count;
}

int TDModuleCustomer::DeleteCustomersBySQL(const QStringList& sql, const QString& backupTableName,
                                           const QVariantMap& params) {
  const QString folder = DataFolder;
  // The backup is taken with the same statement and parameters, and before the deletion, as the
  // rows could not be read afterwards. An empty table name skips it.
  if (!backupTableName.isEmpty())
    SearchCopyToTable(folder, sql.join(u'\n'), backupTableName, QString(),
                 [&params](TQuery& q) { SearchDmBind(q, params); });
  TQuery source;
  source.SetDatabaseName(folder);
  source.SetSQLText(sql.join(u'\n'));
  SearchDmBind(source, params);
  TTable customers;
  customers.SetDatabaseName(folder);
  customers.SetTableName(F("Customer.db"));
  TBatchMove move;
  // In this mode the rows of the source only say which records to remove from the destination,
  // Customer.db.
  move.Mode = TBatchMode::batDelete;
  move.Source = &source;
  move.Destination = &customers;
  const int moved = move.Execute();
  // Both datasets are closed before the pack, so neither holds the table open while it is packed.
  source.Close();
  customers.Close();
  customers.PackTable();
  return moved;
}

// ---- stored results ----------------------------------------------------------------------

int TDModuleCustomer::SaveSearchResult(TCustomerSearchResult* result) {
  const int shopID = SearchDmCurrentShopID();
  try {
    // The transaction spans both finding the number and writing the row; Commit comes after Post,
    // so an exception on the way skips it.
    TDbTransaction transaction(Session());
    // A new result gets the highest number of this shop plus one: 8 after 7, and 1 when the shop
    // has none, where MAX gives null.
    if (result->ID() <= 0) {
      const QVariant max = Session()->SelectValue(
          F("SELECT MAX(SearchID) FROM Ser_Res WHERE ShopID = ?"), {shopID});
      result->SetID((max.isNull() ? 0 : max.toInt()) + 1);
    }
    TTable t;
    t.SetDatabaseName(DataFolder);
    t.SetTableName(F("Ser_Res.db"));
    t.Open();
    vesmar::customers::TCustomerCloseGuard close(t);
    // Saving again overwrites the row of the same shop and number. A result that has a number but
    // no row is added under that number.
    if (t.Locate(F("ShopID;SearchID"), {shopID, result->ID()}))
      t.Edit();
    else
      t.Append();
    TStringList option;
    result->Option()->SaveToStrings(&option);
    t.FieldByName(F("ShopID")).SetAsInteger(shopID);
    t.FieldByName(F("SearchID")).SetAsInteger(result->ID());
    t.FieldByName(F("Caption")).SetAsString(result->GetCaption());
    t.FieldByName(F("StoreResult")).SetAsBoolean(result->StoreResult);
    t.FieldByName(F("Date")).SetAsDateTime(Date());
    t.FieldByName(F("Option")).SetAsString(option.ToQStringList().join(F("\r\n")));
    // There are three cases. A stored and loaded list is written as one customer number per line.
    // A stored list that was not loaded leaves the field alone, so saving a changed caption does
    // not lose the numbers. Without storing, the field is cleared.
    if (result->StoreResult && result->Loaded) {
      QStringList numbers;
      for (const TCustomer* c : *result->Customers()) numbers << QString::number(c->ID());
      t.FieldByName(F("Result")).SetAsString(numbers.join(F("\r\n")));
    } else if (!result->StoreResult) {
      t.FieldByName(F("Result")).Clear();
    }
    t.FieldByName(F("Memo")).SetAsString(result->Memo);
    t.FieldByName(F("ResultCount")).SetAsInteger(result->Customers()->Count());
    // The column is looked up first because a table may lack it. LoadSearchResult falls back to
    // the shop in the option when it finds no number here.
    if (TField* f = t.FindField(F("CustomerShopID")); f && result->Option()->Shop)
      f->SetAsInteger(result->Option()->Shop->ID());
    if (TField* f = t.FindField(F("DataVersion"))) f->SetAsInteger(1);
    if (TField* f = t.FindField(F("LastUpdate"))) f->SetAsDateTime(Date());
    t.Post();
    transaction.Commit();
    return result->ID();
  } catch (const std::exception& e) {
    vesmar::customers::LogCustomerError(U("検索結果の保存"), e);
    return -1;
  }
}

bool TDModuleCustomer::LoadSearchResult(int searchID, TCustomerSearchResult* result, bool loadCustomers) {
  const int shopID = SearchDmCurrentShopID();
  TTable t;
  t.SetDatabaseName(DataFolder);
  t.SetTableName(F("Ser_Res.db"));
  t.Open();
  vesmar::customers::TCustomerCloseGuard close(t);
  if (!t.Locate(F("ShopID;SearchID"), {shopID, searchID})) return false;
  result->SetID(searchID);
  result->SetCaption(SearchDmText(t, "Caption"));
  result->StoreResult = t.FieldByName(F("StoreResult")).AsBoolean();
  TStringList option;
  option.SetText(t.FieldByName(F("Option")).AsString());
  result->Option()->LoadFromStrings(&option);
  TStringList memo;
  memo.SetText(t.FieldByName(F("Memo")).AsString());
  result->Memo = memo.Text();
  // Up to here only the description is read. With loadCustomers false the method returns true with
  // Loaded false, and the list must not be taken for the result.
  result->Loaded = false;
  if (!loadCustomers) return true;
  if (result->StoreResult) {
    // The stored numbers come from a table every PC writes: only whole numbers reach the
    // statement.
    QStringList numbers;
    TStringList lines;
    lines.SetText(t.FieldByName(F("Result")).AsString());
    // Reads back one number per line, as SaveSearchResult wrote them; lines that are not whole
    // numbers are skipped.
    for (int i = 0; i < lines.Count(); ++i) {
      int id = 0;
      if (TryStrToInt(Trim(lines[i]), id)) numbers << QString::number(id);
    }
    int customerShop = 0;
    if (TField* f = t.FindField(F("CustomerShopID")); f && !f->IsNull()) customerShop = f->AsInteger();
    // The stored numbers carry no shop of their own, so one shop must serve for all of them: the
    // one in the row, else the one in the option, else 0.
    if (customerShop <= 0) customerShop = result->Option()->Shop ? result->Option()->Shop->ID() : 0;
    // An empty IN list is not valid SQL, so -1 takes its place as a number that no customer is
    // expected to have.
    const QString sql = F("SELECT C.* FROM \"Customer.db\" C WHERE C.ShopID=%1 AND C.CustomerID IN (%2)")
                            .arg(customerShop)
                            .arg(numbers.isEmpty() ? F("-1") : numbers.join(u','));
    // Only the numbers were stored, so the customers show their present data, and those deleted
    // since then are missing.
    SearchCustomers({sql}, result->Customers());
    result->Loaded = true;
  } else {
    // Nothing was stored but the option, so the search runs anew and may find other customers than
    // when it was saved.
    RunSearch(result);
  }
  return true;
}

int TDModuleCustomer::LoadSearchResultList(TCustomerSearchResultList* list) {
  list->Clear();
  TQuery q;
  q.SetDatabaseName(DataFolder);
  q.SetSQLText(F("SELECT S.SearchID, S.Caption, S.ResultCount FROM \"Ser_Res.db\" S WHERE S.ShopID = :SHOPID "
                 "ORDER BY S.SearchID"));
  q.ParamByName(F("SHOPID")).SetAsInteger(SearchDmCurrentShopID());
  q.Open();
  vesmar::customers::TCustomerCloseGuard close(q);
  for (q.First(); !q.Eof(); q.Next()) {
    auto r = TCustomerSearchResult::New();
    r->SetID(q.FieldByName(F("SearchID")).AsInteger());
    r->SetCaption(SearchDmText(q, "Caption"));
    // The customers are not loaded here; setting Count lets GetCount() answer with the saved
    // number. A null becomes 0, since a negative Count would mean counting the empty list.
    r->Count = q.FieldByName(F("ResultCount")).IsNull() ? 0 : q.FieldByName(F("ResultCount")).AsInteger();
    list->Add(r.release());
  }
  return list->Count();
}

int TDModuleCustomer::DeleteSearchResult(TCustomerSearchResult* result) {
  TTable t;
  t.SetDatabaseName(DataFolder);
  t.SetTableName(F("Ser_Res.db"));
  t.Open();
  vesmar::customers::TCustomerCloseGuard close(t);
  // Returns -1 when the current shop has no such row, and 0, not a number of rows, after deleting.
  if (!t.Locate(F("ShopID;SearchID"), {SearchDmCurrentShopID(), result->ID()})) return -1;
  t.Delete();
  return 0;
}
