#include "analyses/data/VesmarTechAnalyzeDm.h"

#include "platform/rtl/Formats.h"

#include <set>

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

std::vector<int> TestedLargeCategories(const std::vector<const TLargeCategoryAnalyzeItem*>& items) {
  std::set<int> tested;
  for (const TLargeCategoryAnalyzeItem* item : items)
    if (item) {
      for (const TVesmarLargeCategory* c : *item->Categories()) tested.insert(c->ID());
      for (const TVesmarLargeCategory* c : *item->OmitCategories()) tested.insert(c->ID());
    }
  std::vector<int> ids;
  for (int id : tested)
    if (id >= 0 && id < PivotColumns) ids.push_back(id);
  return ids;
}

QString TechVisitTypesSQL(const std::vector<int>& categories, bool wholeRows) {
  // A category's column counts the visit type's lines of that category (empty without one, as
  // a sum over no line is); only the lines of the categories 0 to 36 take part, whichever
  // columns are asked for. Many columns are tallied in one pass (one step a line); a few are
  // summed each, which costs less than a tally of every category.
  constexpr size_t FewColumns = 8;
  const bool tally = categories.size() >= FewColumns;
  QStringList picked, grouped, ids;
  for (int n : categories) {
    if (tally) {
      picked << QStringLiteral(", vz_tally_at(L.Tally, %1) AS %2").arg(n).arg(CateField(n));
    } else {
      picked << QStringLiteral(", L.%1").arg(CateField(n));
      grouped << QStringLiteral(", NULLIF(SUM(T.LargeCategoryID=%1), 0) AS %2").arg(n).arg(CateField(n));
    }
  }
  if (tally) grouped << QStringLiteral(", vz_tally(T.LargeCategoryID, %1) AS Tally").arg(PivotColumns);
  for (int n = 0; n < PivotColumns; ++n) ids << QString::number(n);
  // A count needs neither the day nor the slip's other columns: they are left out, not
  // computed for every line.
  const QString rowColumns =
      wholeRows ? QStringLiteral("L.D, R.IntroducedStaffID AS IntroStaffID, R.TechCount, L.Y, L.M, ")
                : QString();
  const QString dayColumns = wholeRows
                                 ? QStringLiteral(
                                       ", MIN(T.\"Date\") AS D, MIN(EXTRACT(YEAR FROM T.\"Date\")) AS Y, "
                                       "MIN(EXTRACT(MONTH FROM T.\"Date\")) AS M")
                                 : QString();
  // The lines are grouped by visit type first and each group then finds its visit type and
  // slip once (a visit type and a slip are one row each, so their columns are those of every
  // line of the group). The lines are found by their date; the shop bound stays a filter (as
  // a key it would walk every line of the shops, of every date).
  return QStringLiteral(
             "SELECT L.ShopID, L.SlipID, L.VisitTypeID, V.StaffID, V.NamedStaffID, L.Sales, %1R.Sexuality%2 "
             "FROM (SELECT T.ShopID, T.SlipID, T.VisitTypeID, SUM(T.SalesWithoutTax) AS Sales%3%4 "
             "FROM \"Slip_T.db\" T "
             "WHERE +T.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND T.\"Date\" BETWEEN :START AND :END AND "
             "T.LargeCategoryID IN (%5) "
             "GROUP BY T.ShopID, T.SlipID, T.VisitTypeID) L, \"Slip_V.db\" V, \"Slip_R.db\" R "
             "WHERE V.ShopID=L.ShopID AND V.SlipID=L.SlipID AND V.VisitTypeID=L.VisitTypeID AND "
             "(V.IsClaim=false OR V.IsClaim IS NULL) AND R.ShopID=V.ShopID AND R.SlipID=V.SlipID")
      .arg(rowColumns, picked.join(QString()), dayColumns, grouped.join(QString()), ids.join(u','));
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

    QStringList columns;
    for (int i = 0; i < defs.Count(); ++i) columns << defs[i].Name;
    std::vector<int> all;
    for (int n = 0; n < PivotColumns; ++n) all.push_back(n);
    TDataSetCloser closer(QueryTool);
    QueryTool.Close();
    QueryTool.SetSQLText(
        QStringLiteral(
            "INSERT INTO \"~Slip_TechLargeCategory.db\" (%1) SELECT W.*, W.SlipID AS Flug FROM (%2) W")
            .arg(columns.join(u','), TechVisitTypesSQL(all, true)));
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
