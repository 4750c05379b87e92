#include "analyses/data/VesmarTechAnalyzeDm.h"

#include "platform/rtl/Formats.h"

namespace {

constexpr int PivotColumns = 37;  // large categories 0 to 36

QString CateField(int id) { return QStringLiteral("Cate_%1").arg(id, 3, 10, QLatin1Char('0')); }

}  // namespace

// ---- TStaffTotalList ---------------------------------------------------------------------

TStaffTotalList::TStaffTotalList() : TNumberedList(true) {}

TStaffTotalList::~TStaffTotalList() {
  Clear();
  FDetails.clear();
}

void TStaffTotalList::ClearTotals() {
  for (TNumberedObject* record : *this) record->SetRelativeObject(nullptr);
  FDetails.clear();
  Clear();
}

TTotalDetailList* TStaffTotalList::AddStaff(const TStaff* staff) {
  auto record = TNumberedObject::NewWithID(staff->ID(), staff->GetCaption());
  auto details = std::make_unique<TTotalDetailList>(true);
  TTotalDetailList* list = details.get();
  record->SetRelativeObject(list);
  if (Add(std::move(record)) < 0) return nullptr;
  FDetails.push_back(std::move(details));
  return list;
}

int TStaffTotalList::AddStaffs(const TStaffList* staffs) {
  int added = 0;
  for (const TStaff* staff : *staffs)
    if (AddStaff(staff)) ++added;
  return added;
}

TTotalDetailList* TStaffTotalList::GetStaffTotals(int staffID) {
  if (TNumberedObject* record = FindByID(staffID)) return static_cast<TTotalDetailList*>(record->RelativeObject());
  if (const TStaff* staff = AllStaffList->FindByID(staffID)) return AddStaff(staff);
  auto placeholder = TStaff::NewWithID(staffID, QString());
  TTotalDetailList* list = AddStaff(placeholder.get());
  if (TNumberedObject* record = FindByID(staffID)) record->SetCaption(QStringLiteral("?[%1]").arg(staffID));
  return list;
}

// ---- conditions of an analysis item ------------------------------------------------------

QString BuildLargeCategoryCondition(const TLargeCategoryAnalyzeItem* item) {
  if (!item || item->Categories()->Count() == 0) return {};
  const int threshold = item->IsDouble ? 2 : 1;
  const QString connector = item->IsOr ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
  // The work table has columns for the categories 0 to 36 only: a category beyond them is on
  // no slip of the table, so as a target it is never met and as an exclusion always.
  const auto inTable = [](const TVesmarLargeCategory* c) { return c->ID() >= 0 && c->ID() < PivotColumns; };
  QStringList targets;
  for (const TVesmarLargeCategory* c : *item->Categories())
    targets << (inTable(c) ? QStringLiteral("(%1>=%2)").arg(CateField(c->ID())).arg(threshold) : QStringLiteral("(1=0)"));
  QString text = u'(' + targets.join(connector) + u')';
  // Every excluded category must be absent, also when the targets are joined by OR.
  QStringList omitted;
  for (const TVesmarLargeCategory* c : *item->OmitCategories())
    if (inTable(c)) omitted << QStringLiteral("(%1 IS NULL)").arg(CateField(c->ID()));
  if (!omitted.isEmpty()) text += QStringLiteral(" AND (") + omitted.join(QStringLiteral(" AND ")) + u')';
  return text;
}

// ---- the module --------------------------------------------------------------------------

TDModuleTechAnalyze::TDModuleTechAnalyze()
    : QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TablePivot(AddComponent<TTable>(QStringLiteral("TablePivot"))),
      TableSlip_LargeCategory(AddComponent<TTable>(QStringLiteral("TableSlip_LargeCategory"))),
      QueryCNT(AddComponent<TQuery>(QStringLiteral("QueryCNT"))) {
  BMLargeCategoryPre.Mode = TBatchMode::batCopy;
  BMLargeCategoryPre.Source = &QueryTool;
  BMLargeCategoryPre.Destination = &TableSlip_LargeCategory;
}

TDModuleTechAnalyze* GetDModuleTechAnalyze() { return GetDataModuleInstance<TDModuleTechAnalyze>(); }

void TDModuleTechAnalyze::SetPeriod(TQuery& query, int startShopID, int endShopID, TDateTime startDate,
                                    TDateTime endDate) {
  query.ParamByName(QStringLiteral("STARTSHOPID")).SetAsInteger(startShopID);
  query.ParamByName(QStringLiteral("ENDSHOPID")).SetAsInteger(endShopID);
  query.ParamByName(QStringLiteral("START")).SetAsDateTime(startDate);
  query.ParamByName(QStringLiteral("END")).SetAsDateTime(endDate);
}

void TDModuleTechAnalyze::MakeCateLTPTable(QString& fieldList) {
  TablePivot.Close();
  TablePivot.SetTableName(QStringLiteral("~Cate_LTP.db"));
  TablePivot.FieldDefs().Clear();
  TablePivot.IndexDefs().Clear();
  TablePivot.FieldDefs().AddParadox(QStringLiteral("LargeCategoryID"), QStringLiteral("I"));
  TablePivot.IndexDefs().Add(QString(), QStringLiteral("LargeCategoryID"), ixPrimary);
  QStringList names;
  for (int n = 0; n < PivotColumns; ++n) {
    names << CateField(n);
    TablePivot.FieldDefs().AddParadox(names.back(), QStringLiteral("I"));
  }
  fieldList = names.join(u',');
  TablePivot.CreateTable();
  TDataSetCloser closer(TablePivot);
  TablePivot.Open();
  for (int n = 0; n < PivotColumns; ++n) {
    try {
      TablePivot.Append();
      TablePivot.FieldByName(QStringLiteral("LargeCategoryID")).SetAsInteger(n);
      TablePivot.FieldByName(names[n]).SetAsInteger(1);
      TablePivot.Post();
    } catch (const EDatabaseError&) {
      TablePivot.Cancel();
    }
  }
}

int TDModuleTechAnalyze::MakeSlipLargeCategoryTable(int startShopID, int endShopID, TDateTime startDate,
                                                    TDateTime endDate) {
  ++FBuildNumber;
  TableSlip_LargeCategory.Close();
  TableSlip_LargeCategory.SetTableName(QStringLiteral("~Slip_TechLargeCategory.db"));
  try {
    QString fieldList;
    MakeCateLTPTable(fieldList);
    const QStringList categories = fieldList.split(u',');
    // The table is made with its primary index first and filled by one statement: the rows
    // come out of the grouping in key order, so the index grows at its end (an index added
    // afterwards would sort them all once more).
    TFieldDefs& defs = TableSlip_LargeCategory.FieldDefs();
    defs.Clear();
    for (const char* name : {"ShopID", "SlipID", "VisitTypeID", "StaffID", "NamedStaffID"})
      defs.AddParadox(QLatin1String(name), QStringLiteral("I"));
    defs.AddParadox(QStringLiteral("Sales"), QStringLiteral("$"));
    defs.AddParadox(QStringLiteral("D"), QStringLiteral("D"));
    for (const char* name : {"IntroStaffID", "TechCount", "Y", "M", "Sexuality"})
      defs.AddParadox(QLatin1String(name), QStringLiteral("I"));
    for (const QString& name : categories) defs.AddParadox(name, QStringLiteral("I"));
    defs.AddParadox(QStringLiteral("Flug"), QStringLiteral("I"));
    TableSlip_LargeCategory.IndexDefs().Clear();
    TableSlip_LargeCategory.IndexDefs().Add(QString(), QStringLiteral("ShopID;SlipID;VisitTypeID"), ixPrimary);
    TableSlip_LargeCategory.CreateTable();

    QStringList columns, picked, ids;
    for (int i = 0; i < defs.Count(); ++i) columns << defs[i].Name;
    // A line's category column is the one the pivot table sets for its category: the lines of
    // a visit type are tallied by their own category in one pass (no join with the pivot
    // rows), each column taking its category's count (empty without a line, as a sum over no
    // line is), and only the lines of the pivot's categories take part, as the join with it
    // would keep.
    for (int n = 0; n < PivotColumns; ++n) {
      picked << QStringLiteral("vz_tally_at(L.Tally, %1) AS %2").arg(n).arg(categories[n]);
      ids << QString::number(n);
    }
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    // The lines are grouped by visit type first and each group then finds its visit type and
    // slip once (a visit type and a slip are one row each, so their columns are those of every
    // line of the group). The lines are found by their date; the shop bound stays a filter
    // (as a key it would walk every line of the shops, of every date).
    QueryTool.SetSQLText(
        QStringLiteral(
            "INSERT INTO \"~Slip_TechLargeCategory.db\" (%1) "
            "SELECT L.ShopID, L.SlipID, L.VisitTypeID, V.StaffID, V.NamedStaffID, L.Sales, L.D, R.IntroducedStaffID, "
            "R.TechCount, L.Y, L.M, R.Sexuality, %2, L.SlipID AS Flug "
            "FROM (SELECT T.ShopID, T.SlipID, T.VisitTypeID, SUM(T.SalesWithoutTax) AS Sales, MIN(T.\"Date\") AS D, "
            "MIN(EXTRACT(YEAR FROM T.\"Date\")) AS Y, MIN(EXTRACT(MONTH FROM T.\"Date\")) AS M, "
            "vz_tally(T.LargeCategoryID, %3) AS Tally "
            "FROM \"Slip_T.db\" T "
            "WHERE +T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND T.\"Date\" BETWEEN :START AND :END AND "
            "T.LargeCategoryID IN (%4) "
            "GROUP BY T.ShopID, T.SlipID, T.VisitTypeID) L, \"Slip_V.db\" V, \"Slip_R.db\" R "
            "WHERE V.ShopID=L.ShopID AND V.SlipID=L.SlipID AND V.VisitTypeID=L.VisitTypeID AND "
            "(V.IsClaim=false OR V.IsClaim IS NULL) AND R.ShopID=V.ShopID AND R.SlipID=V.SlipID")
            .arg(columns.join(u','), picked.join(u','), QString::number(PivotColumns), ids.join(u',')));
    SetPeriod(QueryTool, startShopID, endShopID, startDate, endDate);
    QueryTool.ExecSQL();
    return 0;
  } catch (const EDatabaseError&) {
    // The caller counts in the table next: an earlier build's rows must not pass for this one.
    try {
      if (TableSlip_LargeCategory.Exists()) TableSlip_LargeCategory.EmptyTable();
    } catch (const EDatabaseError&) {
    }
    return -1;
  }
}

void TDModuleTechAnalyze::BuildItemCountSQL(const TLargeCategoryAnalyzeItem* item, int staffID, int sex,
                                            QString& sql) const {
  sql.clear();
  QString condition = BuildLargeCategoryCondition(item);
  if (condition.isEmpty()) return;
  if (staffID > 0) condition = QStringLiteral("(S.StaffID=%1) AND ").arg(staffID) + condition;
  if (sex > 0) condition = QStringLiteral("(S.Sexuality= %1) AND ").arg(sex - 1) + condition;
  sql = QStringLiteral("SELECT S.Y,S.M,COUNT(S.SlipID) AS CNT,SUM(S.Sales) AS Sales\r\n"
                       "FROM \"~Slip_TechLargeCategory.db\" S\r\n"
                       "WHERE %1\r\n"
                       "GROUP BY S.Y, S.M\r\n")
            .arg(condition);
}

void TDModuleTechAnalyze::LoadStaffCategoryTotals(int startShopID, int endShopID, TDateTime startDate,
                                                  TDateTime endDate, TStaffTotalList* totals) {
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral(
      "SELECT T.StaffID, T.CategoryID, COUNT(T.SlipID) AS CNT, SUM(T.SalesWithoutTax) AS Sales FROM "
      "\"Slip_T.db\" T WHERE T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND T.\"Date\" BETWEEN :START AND :END "
      "GROUP BY T.StaffID, T.CategoryID"));
  SetPeriod(QueryTool, startShopID, endShopID, startDate, endDate);
  QueryTool.Open();
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    TTotalDetailList* details = totals->GetStaffTotals(QueryTool.FieldByName(QStringLiteral("StaffID")).AsInteger());
    if (!details) continue;
    TTotalDetail* detail = details->FindOrAdd(QueryTool.FieldByName(QStringLiteral("CategoryID")).AsInteger());
    const int count = QueryTool.FieldByName(QStringLiteral("CNT")).AsInteger();
    detail->GroupCustomerCount = count;
    detail->CustomerCount = count;
    detail->TechSales = QueryTool.FieldByName(QStringLiteral("Sales")).AsCurrency();
  }
}

void TDModuleTechAnalyze::LoadClaims(int startShopID, int endShopID, TDateTime startDate, TDateTime endDate,
                                     TVesmarClaimItemList* list) {
  list->Clear();
  TDataSetCloser closer(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(QStringLiteral("SELECT * FROM \"Slip_C.db\" C WHERE C.ShopID BETWEEN :STARTSHOPID AND "
                                      ":ENDSHOPID AND C.\"Date\" BETWEEN :START AND :END"));
  SetPeriod(QueryTool, startShopID, endShopID, startDate, endDate);
  QueryTool.Open();
  for (; !QueryTool.Eof(); QueryTool.Next()) {
    const TVesmarClaimItem* kind = ClaimList->FindByID(QueryTool.FieldByName(QStringLiteral("ClaimID")).AsInteger());
    if (!kind) continue;
    TVesmarClaimItem* claim = list->GetItem(list->AddCopy(kind));
    const QString memo = QueryTool.FieldByName(QStringLiteral("Memo")).AsString();
    if (!memo.isEmpty())
      claim->Memo = FormatDateTime(QStringLiteral("yyyy\"年\"mm\"月\"dd\"日（\"ddd\"）\""),
                                   QueryTool.FieldByName(QStringLiteral("Date")).AsDateTime()) +
                    memo;
  }
}
