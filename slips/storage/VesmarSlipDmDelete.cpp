// Deleting slips and the slip header lists.
//
// A deletion by the user runs in its own transaction: every table of the slip is cleared
// or none is. Inside a save it is part of the save's transaction, and a rewrite keeps the
// slip's course purchase rows (the save updates them in place) and its point history.
#include "slips/storage/VesmarSlipDm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/VesmarSlipClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "core/support/SharedLockFile.h"
#include "core/support/StoreChanges.h"
#include "customers/data/VesmarCustomerDm.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/TextLiterals.h"

#include <cmath>
#include <set>

namespace {

const char* const SlipDeleteTables[] = {"Slip_T.db",  "Slip_I.db", "Slip_V.db",  "Slip_R.db",  "Slip_AP.db",
                                        "Slip_C.db",  "Slip_W.db", "Slip_TD.db", "Slip_MS.db", "Slip.db"};

// Removes the rows of one slip from a table: one statement per table, its text the same
// for every slip (the numbers are bound), so it is prepared once per connection.
void SlipDeleteRows(TDbSession& session, const QString& table, const char* shopColumn, const char* slipColumn,
                    int shopID, int slipID) {
  session.ExecNative(
      QStringLiteral("DELETE FROM %1 WHERE %2=? AND %3=?")
          .arg(session.TableIdent(table), QLatin1String(shopColumn), QLatin1String(slipColumn)),
      {shopID, slipID});
}

bool SlipDeleteLogEnabled() { return !Environment || Environment->Slip.EnabledUpdateLog; }

}  // namespace

bool TDModuleSlip::DeleteSlip(TVesmarSlip* slip, bool keepPoints, bool inShop) {
  if (!Saving) Notice = {};
  if (!slip) return false;
  const bool result = DeleteSlipRows(slip->Shop ? slip->Shop->ID() : 0, slip->ID(), keepPoints, inShop);
  if (result && SlipDeleteLogEnabled() && !inShop && !Saving) CheckList()->RemoveSlip(slip, inShop);
  if (result && !inShop && !Saving) NoteSettledSlipsChanged();
  return result;
}

void TDModuleSlip::NoteSettledSlipsChanged() {
  Notice = {};
  MarkStoreChanged(QString::fromLatin1(kStoreSlips));
  try {
    if (TSharedLockFile* locks = SharedLockFile) {
      locks->IncDoneSerial();
      if (!locks->LastChangeProblem().isEmpty()) ReportCounterFailure(locks->LastChangeProblem());
    }
  } catch (const std::exception& e) {
    // The slips are changed, but the other PCs do not hear of it.
    ReportCounterFailure(e);
  }
}

// Whether a save's delete would find a row under the number: the tables it clears, the goods
// sale rows when the slips write them, and the next-visit notes that point at the slip. A new
// slip's number (the shop's highest plus one) normally has none, and the save then spares
// the delete's dozen statements; rows that older data left under a free number are still
// cleared before the new slip's rows go in.
bool TDModuleSlip::SlipRowsStored(int shopID, int slipID, bool inShop) {
  std::shared_ptr<TDbSession> session = Session();
  QStringList probes;
  const auto probe = [&](const QString& table, const char* shopColumn, const char* slipColumn) {
    probes << QStringLiteral("EXISTS(SELECT 1 FROM %1 WHERE %2=?1 AND %3=?2)")
                  .arg(session->TableIdent(table), QLatin1String(shopColumn), QLatin1String(slipColumn));
  };
  for (const char* table : SlipDeleteTables) probe(inShop ? u'_' + F(table) : F(table), "ShopID", "SlipID");
  if (!inShop) {
    if (Environment && Environment->DecStockBySlip && session->TableExists(F("Stock")))
      probe(F("Stock"), "ShopID", "SlipID");
    if (session->TableExists(F("Customer_Next"))) probe(F("Customer_Next"), "NextSlipShopID", "NextSlipID");
  }
  const QString sql = QStringLiteral("SELECT ") + probes.join(QLatin1String(" OR "));
  return session->SelectValue(sql, {shopID, slipID}).toInt() != 0;
}

bool TDModuleSlip::DeleteSlipRows(int shopID, int slipID, bool keepPoints, bool inShop) {
  // The customer module is made outside the transaction (its creation builds work tables).
  if (!inShop && !Saving) GetDModuleCustomer();
  try {
    std::shared_ptr<TDbSession> session = Session();
    // Its own transaction; a savepoint inside the save's.
    TDbTransaction transaction(*session);
    if (inShop) {
      for (const char* table : SlipDeleteTables)
        SlipDeleteRows(*session, u'_' + F(table), "ShopID", "SlipID", shopID, slipID);
      transaction.Commit();
      return true;
    }
    // The customer and day of the visit, whose last visit goes back when this was it (a
    // rewrite by the save sees to that itself).
    QVariantList visit;
    if (!Saving) {
      const auto rows = session->SelectRows(QStringLiteral("SELECT CustomerShopID, CustomerID, \"Date\" FROM %1 WHERE "
                                                           "ShopID = ? AND SlipID = ?")
                                                .arg(session->TableIdent(F("Slip_R"))),
                                            {shopID, slipID});
      if (!rows.empty()) visit = {rows.front()[0], rows.front()[1], rows.front()[2]};
    }
    std::set<int> prepaidIDs;
    for (const char* lineTable : {"Slip_T", "Slip_I"}) {
      // The slip's own key finds its few lines. Without statistics the planner took the prepaid
      // index for "ShopID = ? AND PrepaidID > 0" (or for DISTINCT's order) and walked every
      // prepaid line of the shop at each save: "+PrepaidID" and the set in place of DISTINCT
      // keep it on the key.
      const auto rows = session->SelectRows(
          QStringLiteral("SELECT PrepaidID FROM %1 WHERE ShopID = ? AND SlipID = ? AND +PrepaidID > 0")
              .arg(session->TableIdent(F(lineTable))),
          {shopID, slipID});
      for (const auto& row : rows) prepaidIDs.insert(row[0].toInt());
    }
    for (const char* table : SlipDeleteTables)
      SlipDeleteRows(*session, F(table), "ShopID", "SlipID", shopID, slipID);
    // A rewrite keeps the purchase rows: the save updates them in place.
    if (!Saving && session->TableExists(F("Customer_Prepaid")))
      SlipDeleteRows(*session, F("Customer_Prepaid"), "ShopID", "SlipID", shopID, slipID);
    if (Environment && Environment->DecStockBySlip && session->TableExists(F("Stock")))
      SlipDeleteRows(*session, F("Stock"), "ShopID", "SlipID", shopID, slipID);
    if (session->TableExists(F("Customer_Next")))
      session->ExecNative(QStringLiteral("UPDATE %1 SET Visible=1, NextSlipShopID=0, NextSlipID=0 "
                                         "WHERE NextSlipShopID=? AND NextSlipID=?")
                              .arg(session->TableIdent(F("Customer_Next"))),
                          {shopID, slipID});
    for (int id : prepaidIDs) UpdatePrepaidUsage(shopID, id);
    if (!keepPoints && session->TableExists(F("Cust_Pt")))
      SlipDeleteRows(*session, F("Cust_Pt"), "StaffID", "NippouID", shopID, slipID);
    if (visit.size() == 3 && !visit[1].isNull() && visit[1].toInt() > 0)
      GetDModuleCustomer()->ForgetCustomerVisit(visit[0].isNull() || visit[0].toInt() < 1 ? shopID : visit[0].toInt(),
                                                visit[1].toInt(), visit[2].toDouble());
    transaction.Commit();
    return true;
  } catch (const std::exception& e) {
    TableCustomerPrepaid->Close();
    // Inside a save the cause goes on to the save, which logs it, tells the staff and rolls
    // the whole slip back.
    if (Saving) throw;
    AddErrorLogLine(F(" [DeleteSlip] ") + ErrorLogText(e));
    return false;
  }
}

// ---- header lists --------------------------------------------------------------------------

void TDModuleSlip::GetSlipHeaderList(int shopID, TVesmarSlipList* list, TDateTime date, bool inShop,
                                     bool withLastSlips, TSlipLoadParts parts) {
  InitShopCustomer();
  TQuery q;
  q.SetDatabaseName(DataFolder);
  q.SetSQLText(QStringLiteral("SELECT * FROM \"%1\" R, \"Customer.db\" C WHERE (R.ShopID = :SHOPID) AND "
                              "(R.\"Date\" = :DATE) AND (R.CustomerShopID = C.ShopID) AND "
                              "(R.CustomerID = C.CustomerID) ORDER BY R.SlipID")
                   .arg(inShop ? F("_Slip_R.db") : F("Slip_R.db")));
  q.ParamByName(F("SHOPID")).SetAsInteger(shopID > 0 ? shopID : (CurrentShop ? CurrentShop->ID() : 0));
  q.ParamByName(F("DATE")).SetAsDate(std::floor(date));
  ReadSlipHeaders(q, list, 0, inShop, withLastSlips, parts.Contains(lpLines));
}

void TDModuleSlip::GetSlipHeaderListForCustomer(TCustomer* customer, TVesmarSlipList* list, THistoryRange range) {
  InitShopCustomer();
  list->Clear();
  if (!customer) return;
  TQuery q;
  q.SetDatabaseName(DataFolder);
  q.SetSQLText(F("SELECT * FROM \"Slip_R.db\" R, \"Customer.db\" C WHERE (R.CustomerShopID = :SHOPID) AND "
                 "(R.CustomerID = :CUSTOMERID) AND (R.CustomerShopID = C.ShopID) AND "
                 "(R.CustomerID = C.CustomerID) ORDER BY R.\"Date\" DESC"));
  q.ParamByName(F("SHOPID")).SetAsInteger(customer->Shop ? customer->Shop->ID() : 0);
  q.ParamByName(F("CUSTOMERID")).SetAsInteger(customer->ID());
  ReadSlipHeaders(q, list, range, false, false, false);
}

void TDModuleSlip::ReadSlipHeaders(TDataSet& header, TVesmarSlipList* list, THistoryRange range, bool inShop,
                                   bool withLastSlips, bool withLines) {
  list->Clear();
  int limit = 0;
  TDateTime limitDate = 0;
  if (range >= 1 && range <= 3) limit = 5 * range;
  if (range >= 4 && range <= 6) limitDate = IncYear(Date(), -(range - 3));
  TTable& visitTypes = SlipTable(TSlipTablePart::Slip_V, inShop);
  auto closeAll = [&] {
    header.Close();
    visitTypes.Close();
  };
  try {
    header.Open();
    visitTypes.Open();
    auto col = [&header](const char* name) -> TField* { return header.FindField(F(name)); };
    auto has = [&col](const char* name) { return col(name) != nullptr; };
    auto val = [&header](const char* name) -> TField& { return header.FieldByName(F(name)); };
    for (header.First(); !header.Eof(); header.Next()) {
      if (limit > 0 && list->Count() >= limit) break;
      if (limitDate > 0 && std::floor(val("Date").AsDateTime()) < std::floor(limitDate)) continue;
      auto owned = TVesmarSlip::New();
      TVesmarSlip* slip = owned.get();
      slip->AutoCalc = false;
      slip->SetID(val("SlipID").AsInteger());
      slip->Shop = ShopList->FindByID(val("ShopID").AsInteger());
      slip->SetDate(val("Date").AsDateTime());
      TGeneration* generation = GenerationList ? GenerationList->FindByID(val("GenerationID").AsInteger()) : nullptr;
      if (!generation) generation = UnknownGeneration;
      TNumberedObject* reason = ReasonList ? ReasonList->FindByID(val("ReasonID").AsInteger()) : nullptr;
      const int customerID = val("CustomerID").AsInteger();
      if (customerID > 0) {
        auto customer = TCustomer::New();
        customer->SetID(customerID);
        customer->FamilyName = val("FamilyName").AsString();
        customer->FirstName = val("FirstName").AsString();
        customer->KanaFamilyName = val("KanaFamilyName").AsString();
        customer->KanaFirstName = val("KanaFirstName").AsString();
        // The customer table's own Memo comes after the summary's columns.
        if (TField* memo = header.FindField(F("Memo"))) customer->Memo = memo->AsString();
        customer->Sexuality = static_cast<uint8_t>(val("Sexuality").AsInteger());
        customer->Generation = generation;
        customer->Reason = reason;
        customer->Job = JobList ? JobList->FindByID(val("JobID").AsInteger()) : nullptr;
        if (has("Birthday")) customer->SetBirthday(val("Birthday").AsDateTime());
        if (has("Address1")) customer->Address()->SetAddress1(val("Address1").AsString());
        customer->IntroducedType = static_cast<uint8_t>(val("IntroducedType").AsInteger());
        TShop* customerShop = ShopList->FindByID(val("CustomerShopID").AsInteger());
        customer->Shop = customerShop ? customerShop : slip->Shop;
        TCustomer* raw = customer.get();
        slip->SetCustomer(std::move(customer));
        GetDModuleCustomer()->LoadNextMemos(raw, raw->NextMemos());
        raw->BuildBirthdayNotices(slip->Date);
      } else {
        slip->AssignCustomer(ShopCustomer);
        if (TCustomer* c = slip->Customer()) {
          c->Sexuality = static_cast<uint8_t>(val("Sexuality").AsInteger());
          c->Generation = generation;
          c->Reason = reason;
          c->Job = JobList ? JobList->FindByID(val("JobID").AsInteger()) : nullptr;
          c->IntroducedType = static_cast<uint8_t>(val("IntroducedType").AsInteger());
        }
      }
      slip->Generation = generation;
      slip->Reason = reason;
      if (withLastSlips) LoadLastSlips(slip, inShop);
      slip->SetStatus(val("Status").AsInteger());
      slip->SetSales(4, val("TechSalesWithoutTax").AsCurrency());
      slip->SetSales(5, val("ItemSalesWithoutTax").AsCurrency());
      slip->SetSales(1, val("TotalSalesWithoutTax").AsCurrency());
      slip->SetSales(2, val("Tax").AsCurrency());
      slip->SetSales(3, val("TotalSalesWithTax").AsCurrency());
      slip->InTime = val("InTime").AsDateTime();
      slip->OutTime = val("OutTime").AsDateTime();
      slip->SetPayMethod(val("PayMethod").AsInteger());
      slip->SlipStaff = AllStaffList->FindByID(val("SlipStaffID").AsInteger());
      if (has("ReasonID")) slip->Completed = val("Completed").AsBoolean();
      if (has("CustomerTypeID")) {
        const char* const sections[6] = {"Completed_Customer", "Completed_Staff", "Completed_Items",
                                         "Completed_App",      "Completed_Work",  "Completed_Else"};
        for (int i = 0; i < 6; ++i) slip->CompletedSections[static_cast<size_t>(i)] = val(sections[i]).AsBoolean();
        slip->IsLocked = val("IsLocked").AsBoolean();
        slip->SetCashSales(val("CashSales").AsCurrency());
        slip->SetCardSales(val("CardSales").AsCurrency());
        slip->SetSpecialOff(val("SpecialOff").AsCurrency());
      }
      if (has("TaxType")) ApplySlipTaxColumns(header, slip);
      if (has("IsNewCustomer")) slip->IsNewCustomer = val("IsNewCustomer").AsBoolean();
      const int shopID = slip->Shop ? slip->Shop->ID() : val("ShopID").AsInteger();
      for (int i = 0; i < slip->VisitTypes()->Count(); ++i) {
        TVesmarSlipVisitType* vt = slip->VisitTypes()->GetItem(i);
        if (!visitTypes.FindKey({shopID, slip->ID(), vt->ID()})) continue;
        vt->SetEnabled(true);
        vt->SetStaff(AllStaffList->FindByID(visitTypes.FieldByName(F("StaffID")).AsInteger()));
        vt->IsClaim = visitTypes.FieldByName(F("IsClaim")).AsBoolean();
        TStaff* named = AllStaffList->FindByID(visitTypes.FieldByName(F("NamedStaffID")).AsInteger());
        vt->SetNominatedStaff(named && named->ID() > 0 ? named : nullptr);
        vt->CustomerType = CustomerTypeList->FindByID(visitTypes.FieldByName(F("CustomerTypeID")).AsInteger());
        const TDateTime next = visitTypes.FieldByName(F("NextDate")).AsDateTime();
        if (next > 15) vt->NextDate = next;
        if (i == 0) {
          TField& reserve = visitTypes.FieldByName(F("ReserveID"));
          if (!reserve.IsNull() && reserve.AsInteger() > 0) slip->ReserveID = reserve.AsInteger();
        }
      }
      if (!inShop) slip->SetStatus(3);
      if (withLines) LoadSlipLines(slip, inShop);
      if (has("TechCount")) {
        slip->TechCount = val("TechCount").AsInteger();
        slip->ItemCount = val("ItemCount").AsInteger();
      }
      if (has("CustomerCaption")) {
        slip->SetCustomerCaption(val("CustomerCaption").AsString());
        slip->KeepLabel = val("KeepLabel").AsString();
        slip->IsReserved = val("IsReserved").AsBoolean();
        slip->StartTime = val("StartTime").AsDateTime();
        slip->EndTime = val("EndTime").AsDateTime();
      }
      if (has("CustomerRankID") && CustomerRankList)
        slip->CustomerRank = CustomerRankList->FindByID(val("CustomerRankID").AsInteger());
      if (TValueLine* counts = slip->LargeCategoryCounts()) {
        counts->Clear();
        if (TechLargeCategoryList)
          for (int i = 0; i < TechLargeCategoryList->Count(); ++i) {
            const TVesmarLargeCategory* large = TechLargeCategoryList->GetItem(i);
            if (TField* f = header.FindField(
                    QStringLiteral("LargeTechCategory_%1").arg(large->ID(), 2, 10, QLatin1Char('0'))))
              counts->SetValue(large, f->AsInteger());
          }
      }
      slip->SummaryLoaded = true;
      list->AddItem(owned.release(), false);
    }
  } catch (...) {
    closeAll();
    throw;
  }
  closeAll();
}
