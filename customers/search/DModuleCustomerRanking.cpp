// The customer data module's visit queries (the lists by staff) and the ranking data.
//
// Sales with tax: a slip of tax type 1 (tax added on top) counts amount * (1 + rate); every
// other slip (inclusive, or without tax) counts its amount as stored. Nominated sales sum
// the technique amounts of the slips whose NamedStaffID is set and not 0. The ranking work
// tables (~c_rank, ~c_intro, ~c_staff, ~c_cnt, ~c_tech) and ~LastDM are this connection's
// own, so PCs ranking at the same time never read each other's.
#include "customers/data/VesmarCustomerDm.h"
#include "customers/search/SearchCopy.h"

#include "core/model/CustomerExInfoClasses.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "customers/data/CustomerDmSupport.h"
#include "platform/db/BatchMove.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/TextLiterals.h"

#include <QHash>
#include <QSet>
#include <QCursor>
#include <QGuiApplication>

namespace {

// amount with tax, by the slip's tax type (taxAlias: the table holding TaxType and TaxRate).
QString RankingWithTax(const QString& amount, const QString& taxAlias) {
  // A null tax type falls to the ELSE branch, like any type but 1. An amount of 1000 with a
  // TaxRate of 0.1 gives 1100 for type 1 and 1000 for the rest. The amount stands twice in the
  // result, so it has to be an expression that may be repeated.
  return F("(CASE WHEN %2.TaxType=1 THEN %1*(1+%2.TaxRate) ELSE %1 END)").arg(amount, taxAlias);
}

// Rows without a nominated staff member give 0 rather than null, so the SUM around it is 0, not
// null, for a customer without nominated slips. The amount may itself be a CASE expression; the
// ranking passes its amount with tax.
QString RankingNamed(const QString& amount, const QString& alias) {
  return F("(CASE WHEN %2.NamedStaffID IS NOT NULL AND %2.NamedStaffID<>0 THEN %1 ELSE 0 END)").arg(amount, alias);
}


void RankingCopy(const QString& folder, const QString& sql, const QString& table,
                 const std::function<void(TQuery&)>& bind) {
  // Asks for no primary index fields and drops the number of rows copied.
  SearchCopyToTable(folder, sql, table, QString(), bind);
}

// A missing column and a null value both read as 0. LoadCustomerExInfos relies on this, because
// its statement comes from the caller and need not deliver each of the date columns.
TDateTime RankingDate(TDataSet& ds, const char* name) {
  TField* f = ds.FindField(F(name));
  return (!f || f->IsNull()) ? 0 : f->AsDateTime();
}

// Nulls from outer joins end here as well: a customer who introduced nobody has no row in ~c_intro
// and gets an IntroduceCount of 0.
int RankingInt(TDataSet& ds, const char* name) {
  TField* f = ds.FindField(F(name));
  return (!f || f->IsNull()) ? 0 : f->AsInteger();
}

Currency RankingMoney(TDataSet& ds, const char* name) {
  TField* f = ds.FindField(F(name));
  return (!f || f->IsNull()) ? Currency() : f->AsCurrency();
}

// Qt keeps override cursors on a stack, so each restore must pair with one that was set. FOn
// remembers whether that happened; without a GUI application neither call is made.
struct RankingWaitCursor {
  RankingWaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      FOn = true;
    }
  }
  ~RankingWaitCursor() {
    if (FOn) QGuiApplication::restoreOverrideCursor();
  }
  bool FOn = false;
};

}  // namespace

// ---- lists by staff --------------------------------------------------------------------------

int TDModuleCustomer::LoadCustomerExInfos(const QStringList& sql, TCustomerExInfoList* list, TVisitType* visitType) {
  RankingWaitCursor wait;
  // LightRead is shared by the whole class, so a scope object switches it off on every way out,
  // also when the query throws. It ends at false whatever it was before, so loads of this kind
  // should not be nested.
  struct LightReadScope {
    LightReadScope() { TDModuleCustomer::LightRead = true; }
    ~LightReadScope() { TDModuleCustomer::LightRead = false; }
  } light;
  TQuery& q = QueryCustomerList;
  // The query is a member reused from call to call, so it is closed before its text changes.
  q.Close();
  q.SetSQLText(sql.join(u'\n'));
  vesmar::customers::TCustomerCloseGuard close(q);
  q.Open();
  // Cleared after Open, so an exception from the statement leaves the entries of the previous load
  // in the list.
  list->Clear();
  QHash<int, int> rowOfID;
  for (q.First(); !q.Eof(); q.Next()) {
    TCustomer* customer = ReadCustomer(q, 0);
    if (!customer) continue;
    auto info = TCustomerExInfo::NewForCustomer(customer);
    info->VisitDate = RankingDate(q, "VisitDate");
    info->NextDate = RankingDate(q, "NextDate");
    info->LastVisitDate = RankingDate(q, "LastVisitDate");
    info->SetEnabled(info->GetDateState() != 1);
    // The row of each customer number in the list, instead of a walk of the list per row.
    const auto found = rowOfID.constFind(info->ID());
    // One entry per customer number: the first row adds it, and a later row replaces it unless the
    // entry has a later visit day. Trunc drops the time of day, so of two rows from the same day
    // the one read last wins, even if its time is earlier.
    if (found == rowOfID.cend()) {
      // Count() before Add is the position that the new entry gets. A replacement keeps its
      // position, so the stored rows stay right for the whole loop.
      rowOfID.insert(info->ID(), list->Count());
      list->Add(info.release());
    } else if (!(Trunc(list->GetItem(*found)->VisitDate) > Trunc(info->VisitDate))) {
      list->SetItem(*found, info.release());
    }
  }
  // Both steps run over the finished list, once duplicates are settled. The second one overwrites
  // the LastVisitDate read above with the last visit of the asked type and sets the enabled state
  // anew.
  FillLastDM(list);
  FillLastVisitOfType(list, visitType);
  return list->Count();
}

void TDModuleCustomer::FillLastDM(TCustomerExInfoList* list) {
  // The last campaign per shop and customer (customers of two shops with the same number
  // each have their own); a list table of an older generation without CustomerShopID is
  // grouped by the number alone.
  const bool byShop = [&] {
    for (const TDbColumnInfo& c : Session()->Columns(F("DM_List")))
      if (c.Name.compare(F("CustomerShopID"), Qt::CaseInsensitive) == 0) return true;
    return false;
  }();
  // The highest ActionID among the selected rows stands for the last campaign: a customer in
  // campaigns 4 and 9 keeps 9. The copy has to be made before the query below, which joins
  // ~LastDM.
  RankingCopy(DataFolder,
              byShop ? F("SELECT C.CustomerShopID,C.CustomerID,MAX(C.ActionID) AS ActionID FROM \"DM_List.db\" C "
                         "WHERE C.Selected=true GROUP BY C.CustomerShopID,C.CustomerID")
                     : F("SELECT C.CustomerID,MAX(C.ActionID) AS ActionID FROM \"DM_List.db\" C "
                         "WHERE C.Selected=true GROUP BY C.CustomerID"),
              F("~LastDM.db"), {});
  TQuery q;
  q.SetDatabaseName(DataFolder);
  // These are inner joins: a campaign without its Act_DM record or its DMType record gives no row,
  // and the customer's action fields are then left untouched.
  q.SetSQLText(F("SELECT D.*,A.\"Date\",T.Caption\n"
                 "FROM \"~LastDM.db\" D,\"Act_DM.db\" A,\"DMType.db\" T\n"
                 "WHERE D.ActionID=A.ActionID AND A.DMTypeID=T.DMActionTypeID"));
  q.Open();
  vesmar::customers::TCustomerCloseGuard close(q);
  for (TCustomerExInfo* info : *list) {
    const TCustomer* c = info->Customer();
    if (!c) continue;
    const bool found = byShop ? q.Locate(F("CustomerShopID;CustomerID"), {CustomerShopID(c), c->ID()})
                              : q.Locate(F("CustomerID"), c->ID());
    if (!found) continue;
    info->ActionID = RankingInt(q, "ActionID");
    info->ActionDate = RankingDate(q, "Date");
    // Gives a text such as 2024年05月03日, a space and the caption of the campaign type. The inner
    // quotes keep the Japanese characters literal in the format.
    info->ActionText = FormatDateTime(U("yyyy\"年\"mm\"月\"dd\"日\""), info->ActionDate) + u' ' +
                       q.FieldByName(F("Caption")).AsString();
  }
}

void TDModuleCustomer::FillLastVisitOfType(TCustomerExInfoList* list, TVisitType* visitType) {
  TQuery q;
  q.SetDatabaseName(DataFolder);
  q.SetSQLText(F("SELECT V.CustomerShopID,V.CustomerID,MAX(V.\"Date\") AS D FROM \"Slip_V.db\" V\n"
                 "WHERE V.VisitTypeID=:VISITTYPEID GROUP BY V.CustomerShopID,V.CustomerID"));
  // Without a visit type the parameter is 0, so just the visits stored under type 0 are found.
  q.ParamByName(F("VISITTYPEID")).SetAsInteger(visitType ? visitType->ID() : 0);
  q.Open();
  vesmar::customers::TCustomerCloseGuard close(q);
  for (TCustomerExInfo* info : *list) {
    const TCustomer* c = info->Customer();
    if (!c) continue;
    // A customer without a visit of this type gets 0, which replaces any date set earlier. The
    // enabled state is then taken again, as it was last worked out with the old date.
    info->LastVisitDate = q.Locate(F("CustomerShopID;CustomerID"), {CustomerShopID(c), c->ID()}) ? RankingDate(q, "D") : 0;
    info->SetEnabled(info->GetDateState() != 1);
  }
}

// ---- ranking -------------------------------------------------------------------------------

bool TDModuleCustomer::BuildRankingTables(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate,
                                          bool withTechs) {
  // One binder serves all the statements below. Each of them names only some of the parameters, so
  // every parameter is looked up first and set only where the statement has it.
  const auto bind = [=](TQuery& q) {
    if (TParam* p = q.Params().FindParam(F("START"))) p->SetAsDate(startDate);
    if (TParam* p = q.Params().FindParam(F("END"))) p->SetAsDate(endDate);
    if (TParam* p = q.Params().FindParam(F("SHOPID"))) p->SetAsInteger(shopID);
    if (TParam* p = q.Params().FindParam(F("VISITTYPE"))) p->SetAsInteger(visitTypeID);
  };
  const QString folder = DataFolder;
  // Below 1 means no choice of visit type, and the sums come from the slips in Slip_R. From 1 up
  // they come from the rows of that type in Slip_V. Both branches fill the same tables with the
  // same column names, so LoadRankingItems needs no distinction.
  if (visitTypeID < 1) {
    const QString tech = RankingWithTax(F("R.TechSalesWithoutTax"), F("R"));
    const QString item = RankingWithTax(F("R.ItemSalesWithoutTax"), F("R"));
    // This table has to be made first, as ~c_staff and ~c_cnt read it. It takes the customers of
    // all shops; LoadRankingItems picks the shop. BETWEEN includes both the start and the end
    // date.
    RankingCopy(folder,
                F("SELECT R.CustomerShopID,R.CustomerID,COUNT(R.SlipID) AS CNT,SUM(%1) AS TechSales,"
                  "SUM(%2) AS ItemSales,MIN(R.\"Date\") AS MinDate,MAX(R.\"Date\") AS MaxDate,"
                  "SUM(%3) AS NamedSales\n"
                  "FROM \"Slip_R.db\" R\n"
                  "WHERE R.\"Date\" BETWEEN :START AND :END AND R.IsClaim=false AND R.IsShopCustomer=false\n"
                  "GROUP BY R.CustomerShopID,R.CustomerID")
                    .arg(tech, item, RankingNamed(tech, F("R"))),
                F("~c_rank.db"), bind);
  } else {
    // The amounts are those of the visit row, but tax type and rate are taken from its slip, which
    // is why Slip_R is joined by shop and slip number.
    const QString tech = RankingWithTax(F("V.TechSalesWithoutTax"), F("R"));
    const QString item = RankingWithTax(F("V.ItemSalesWithoutTax"), F("R"));
    RankingCopy(folder,
                F("SELECT V.CustomerShopID,V.CustomerID,COUNT(V.SlipID) AS CNT,SUM(%1) AS TechSales,"
                  "SUM(%2) AS ItemSales,MIN(V.\"Date\") AS MinDate,MAX(V.\"Date\") AS MaxDate,"
                  "SUM(%3) AS NamedSales\n"
                  "FROM \"Slip_V.db\" V,\"Slip_R.db\" R\n"
                  "WHERE V.ShopID=R.ShopID AND V.SlipID=R.SlipID AND V.\"Date\" BETWEEN :START AND :END AND "
                  "V.VisitTypeID=:VISITTYPE AND V.IsClaim=false AND V.IsShopCustomer=false\n"
                  "GROUP BY V.CustomerShopID,V.CustomerID")
                    .arg(tech, item, RankingNamed(tech, F("V"))),
                F("~c_rank.db"), bind);
  }
  // Counts, for each introducing customer, the customers who name them. Neither period nor shop
  // limits it, so the binder finds nothing to set here.
  RankingCopy(folder,
              F("SELECT C.IntroducedShopID AS ShopID,C.IntroducedCustomerID AS CustomerID,"
                "COUNT(C.CustomerID) AS IntroduceCount\n"
                "FROM \"Customer.db\" C\n"
                "WHERE C.IntroducedCustomerID IS NOT NULL\n"
                "GROUP BY C.IntroducedShopID, C.IntroducedCustomerID"),
              F("~c_intro.db"), bind);
  if (visitTypeID < 1) {
    // The staff of the last visit, from the slips dated on the customer's MaxDate. Grouping leaves
    // one row per customer: two slips on that day with staff 3 and 7 give StaffID 7. Without it
    // the join in LoadRankingItems would deliver such a customer twice.
    RankingCopy(folder,
                F("SELECT R.CustomerShopID,R.CustomerID,MAX(R.MaxDate) AS MaxDate,MAX(S.StaffID) AS StaffID,"
                  "MAX(S.NamedStaffID) AS NamedStaffID\n"
                  "FROM \"~c_rank.db\" R,\"Slip_R.db\" S\n"
                  "WHERE R.CustomerShopID=S.CustomerShopID AND R.CustomerID=S.CustomerID AND R.\"MaxDate\"=S.\"Date\" "
                  "AND S.IsClaim=false AND S.IsShopCustomer=false\n"
                  "GROUP BY R.CustomerShopID,R.CustomerID"),
                F("~c_staff.db"), bind);
    const QString tech = RankingWithTax(F("R.TechSalesWithoutTax"), F("R"));
    const QString item = RankingWithTax(F("R.ItemSalesWithoutTax"), F("R"));
    // The totals over all time, without the period, for the customers that the ranking found. They
    // cover only the shop given here, so LoadRankingItems must be asked for the same shop; for
    // another one the totals read as 0.
    RankingCopy(folder,
                F("SELECT R.CustomerShopID,R.CustomerID,COUNT(DISTINCT R.SlipID) AS CNT,SUM(%1) AS "
                  "TechSalesWithoutTax,SUM(%2) AS ItemSalesWithoutTax,MAX(R.\"Date\") AS MaxDate\n"
                  "FROM \"Slip_R.db\" R\n"
                  "WHERE R.IsClaim=false AND R.CustomerShopID=:SHOPID AND R.CustomerID IN\n"
                  "(SELECT CustomerID FROM \"~c_rank.db\" WHERE CustomerShopID=:SHOPID)\n"
                  "GROUP BY R.CustomerShopID,R.CustomerID")
                    .arg(tech, item),
                F("~c_cnt.db"), bind);
  } else {
    // MaxDate was taken from visits of the chosen type, so only rows of that type may supply the
    // staff; another visit on the same day must not.
    RankingCopy(folder,
                F("SELECT R.CustomerShopID,R.CustomerID,MAX(R.MaxDate) AS MaxDate,MAX(V.StaffID) AS StaffID,"
                  "MAX(V.NamedStaffID) AS NamedStaffID\n"
                  "FROM \"~c_rank.db\" R,\"Slip_V.db\" V\n"
                  "WHERE R.CustomerShopID=V.CustomerShopID AND R.CustomerID=V.CustomerID AND R.\"MaxDate\"=V.\"Date\" "
                  "AND V.VisitTypeID=:VISITTYPE AND V.IsClaim=false AND V.IsShopCustomer=false\n"
                  "GROUP BY R.CustomerShopID,R.CustomerID"),
                F("~c_staff.db"), bind);
    const QString tech = RankingWithTax(F("V.TechSalesWithoutTax"), F("R"));
    const QString item = RankingWithTax(F("V.ItemSalesWithoutTax"), F("R"));
    // The all-time totals stay within the chosen visit type too, so they compare with the figures
    // of the period.
    RankingCopy(folder,
                F("SELECT V.CustomerShopID,V.CustomerID,COUNT(DISTINCT V.SlipID) AS CNT,SUM(%1) AS "
                  "TechSalesWithoutTax,SUM(%2) AS ItemSalesWithoutTax,MAX(V.\"Date\") AS MaxDate\n"
                  "FROM \"Slip_V.db\" V,\"Slip_R.db\" R\n"
                  "WHERE V.ShopID=R.ShopID AND V.SlipID=R.SlipID AND V.IsClaim=false AND V.CustomerShopID=:SHOPID "
                  "AND V.VisitTypeID=:VISITTYPE AND V.CustomerID IN\n"
                  "(SELECT CustomerID FROM \"~c_rank.db\" WHERE CustomerShopID=:SHOPID)\n"
                  "GROUP BY V.CustomerShopID,V.CustomerID")
                    .arg(tech, item),
                F("~c_cnt.db"), bind);
  }
  // Filled only on request. LoadRankingItems with withTechs reads this table, so it needs a build
  // made with withTechs for the same shop before it.
  if (withTechs)
    RankingCopy(folder,
                F("SELECT S.CustomerShopID,S.CustomerID,S.\"Date\",S.ShopID,S.SlipID,T.\"No\",T.TechID,T.CategoryID,"
                  "T.LargeCategoryID\n"
                  "FROM \"Slip.db\" S,\"Slip_T.db\" T\n"
                  "WHERE S.CustomerShopID=:SHOPID AND S.ShopID=T.ShopID AND S.SlipID=T.SlipID AND "
                  "S.IsShopCustomer=false AND S.\"Date\" BETWEEN :START AND :END"),
                F("~c_tech.db"), bind);
  return true;
}

int TDModuleCustomer::LoadRankingItems(TCustomerRankingItemList* list, TShop* shop, bool withTechs) {
  // Without a shop the current one counts; with neither, 0 is used as the shop number.
  const int shopID = shop ? shop->ID() : (CurrentShop ? CurrentShop->ID() : 0);
  list->Clear();
  TQuery techs;
  techs.SetDatabaseName(DataFolder);
  // The text is set once; the loop below only changes the parameters for each customer.
  if (withTechs)
    techs.SetSQLText(F("SELECT T.* FROM \"~c_Tech.db\" T WHERE T.CustomerShopID=:SHOPID AND T.CustomerID=:CUSTOMERID"));
  TQuery& q = QueryTool;
  q.Close();
  // The staff of the last visit is named LastStaffID, so that it does not hide behind the
  // customer's own StaffID column.
  q.SetSQLText(F("SELECT C.*,R.*,I.IntroduceCount, S.StaffID AS LastStaffID, S.NamedStaffID AS LastNamedStaffID,"
                 "N.Cnt AS TotalVisitCount, N.TechSalesWithoutTax AS TotalTechSales, N.ItemSalesWithoutTax AS "
                 "TotalItemSales, N.MaxDate AS TotalMaxDate\n"
                 "FROM ( (\"~C_Rank.db\" R LEFT OUTER JOIN \"Customer.db\" C ON (R.CustomerShopID=C.ShopID AND "
                 "R.CustomerID=C.CustomerID)) LEFT OUTER JOIN \"~C_Intro.db\" I ON (R.CustomerShopID=I.ShopID AND "
                 "R.CustomerID=I.CustomerID) ) LEFT OUTER JOIN \"~c_staff.db\" S ON (R.CustomerShopID=S.CustomerShopID "
                 "AND R.CustomerID=S.CustomerID) LEFT OUTER JOIN \"~c_cnt.db\" N ON ( C.ShopID=N.CustomerShopID AND "
                 "C.CustomerID=N.CustomerID)\n"
                 "WHERE R.CustomerShopID=:SHOPID"));
  q.ParamByName(F("SHOPID")).SetAsInteger(shopID);
  // The joins start from ~c_rank and are outer joins, so each ranked customer of the shop gives a
  // row even without introductions, staff or totals. The columns missing there are null, and the
  // Ranking helpers read them as 0.
  q.Open();
  // One item per customer number, as the numbered list keeps them; the numbers seen are kept
  // in a set, so a ranking of many thousand customers is not a walk of the list per row.
  QSet<int> listed;
  for (q.First(); !q.Eof(); q.Next()) {
    auto item = TCustomerRankingItem::New();
    ReadCustomerFields(q, item.get(), 0);
    item->VisitCount = RankingInt(q, "CNT");
    item->TechSales = RankingMoney(q, "TechSales");
    item->ItemSales = RankingMoney(q, "ItemSales");
    item->MinDate = RankingDate(q, "MinDate");
    item->MaxDate = RankingDate(q, "MaxDate");
    item->IntroduceCount = RankingInt(q, "IntroduceCount");
    TField* staff = q.FindField(F("LastStaffID"));
    // The staff member stays owned by AllStaffList; the item gets nullptr when the number is null
    // or not in that list.
    item->Staff = (staff && !staff->IsNull() && AllStaffList) ? AllStaffList->FindByID(staff->AsInteger()) : nullptr;
    item->TotalVisitCount = RankingInt(q, "TotalVisitCount");
    item->TotalTechSales = RankingMoney(q, "TotalTechSales");
    item->TotalItemSales = RankingMoney(q, "TotalItemSales");
    item->TotalMaxDate = RankingDate(q, "TotalMaxDate");
    item->NamedSales = RankingMoney(q, "NamedSales");
    // The query is closed and opened again for each customer so that the new parameters take
    // effect. Techniques whose number is not in AllTechMenuList are left out.
    if (withTechs) {
      techs.Close();
      techs.ParamByName(F("SHOPID")).SetAsInteger(shopID);
      techs.ParamByName(F("CUSTOMERID")).SetAsInteger(item->ID());
      techs.Open();
      for (techs.First(); !techs.Eof(); techs.Next())
        if (TNumberedObject* menu = AllTechMenuList->FindByID(RankingInt(techs, "TechID")))
          item->Menus()->Add(menu);
      techs.Close();
    }
    // Only a released item passes to the list. A repeated number leaves the item with its local
    // owner, which frees it, so the first row of a customer is the one kept.
    if (listed.contains(item->ID())) continue;
    listed.insert(item->ID());
    list->AddItem(item.release(), false);
  }
  return list->Count();
}
