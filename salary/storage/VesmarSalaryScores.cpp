// The monthly score collection of the salary data module and its steps over the slip
// totals of the score period.

#include "salary/storage/VesmarSalaryDm.h"

#include "salary/model/QaScoreXML.h"
#include "salary/storage/VesmarSalaryForNelva.h"

#include "reports/VesmarReturnRateDm.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "frontdesk/attendance/VesmarDailyDm.h"
#include "frontdesk/staffplan/VesmarTimeCards.h"
#include "frontdesk/today/VesmarTodayDm.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/DateUtils.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

QString Fld(const char* name) { return QString::fromLatin1(name); }

const TSalaryEnv& Settings() {
  static const TSalaryEnv defaults;
  return Environment ? Environment->Salary : defaults;
}

void Set(TQaScore* score, const QString& name, long double value) { score->Items()->SetValue(name, true, value); }
void SetExisting(TQaScore* score, const QString& name, long double value) {
  score->Items()->SetValue(name, false, value);
}
void AddTo(TQaScore* score, const QString& name, long double value) {
  TQaScoreItemList* items = score->Items();
  items->SetValue(name, true, items->GetValue(name, true, 0) + value);
}

long double Money(TDataSet& d, const char* field) { return d.FieldByName(Fld(field)).AsCurrency().ToExtended(); }

// The integers of a comma-separated list; entries that are no number are left out.
QStringList MenuIDList(const QString& text) {
  QStringList ids;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int id = part.trimmed().toInt(&ok);
    if (ok) ids << QString::number(id);
  }
  return ids;
}

class TScoreBusyCursor {
 public:
  TScoreBusyCursor() : FShown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
    if (FShown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  }
  ~TScoreBusyCursor() {
    if (FShown) QGuiApplication::restoreOverrideCursor();
  }
  TScoreBusyCursor(const TScoreBusyCursor&) = delete;
  TScoreBusyCursor& operator=(const TScoreBusyCursor&) = delete;

 private:
  bool FShown;
};

}  // namespace

Currency TDModuleSalary::Converted(const TVesmarSalaryProject* Project, Currency amount) const {
  if (Settings().ForceSalesToWithoutTax && Project->TaxType == 2)
    return PriceWithoutTax(2, amount, Project->TaxRate);
  return amount;
}

void TDModuleSalary::OpenScoreQuery(TQuery& query, const QString& sql, const TVesmarSalaryProject* Project) {
  query.Close();
  query.SetSQLText(sql);
  if (TParam* p = query.Params().FindParam(Fld("START"))) p->SetAsDateTime(Project->ScoreStartDate);
  if (TParam* p = query.Params().FindParam(Fld("END"))) p->SetAsDateTime(Project->ScoreEndDate);
  query.Open();
}

void TDModuleSalary::CopyWorkTable(const QString& table, const QString& sql, const TVesmarSalaryProject* Project) {
  TDataSetCloser closeSource(QuerySrc);
  TDataSetCloser closeDest(TableDest);
  QuerySrc.Close();
  QuerySrc.SetSQLText(sql);
  if (TParam* p = QuerySrc.Params().FindParam(Fld("START"))) p->SetAsDateTime(Project->ScoreStartDate);
  if (TParam* p = QuerySrc.Params().FindParam(Fld("END"))) p->SetAsDateTime(Project->ScoreEndDate);
  TableDest.Close();
  TableDest.SetTableName(table);
  BMPre.Execute();
}

// ---- the collection ----------------------------------------------------------------------

void TDModuleSalary::CollectStaffScores(TVesmarSalaryProject* Project, bool Recalc) {
  TScoreBusyCursor cursor;
  Project->Scores()->Clear();
  bool found = false;
  {
    TTable& t = TableSalary_Score;
    TDataSetCloser closer(t);
    t.Close();
    t.Open();
    if (t.Locate(Fld("ProjectID;EndOfTerm;Fixed"), {Project->GetProjectID(), Settings().EndOfScoreTerm, true})) {
      found = !t.FieldByName(Fld("Data")).AsString().trimmed().isEmpty();
      Project->LastUpdate = t.FieldByName(Fld("LastUpdate")).AsDateTime();
      if (found && !Recalc) {
        TQaScoreListXML reader;
        reader.Target = Project->Scores();
        reader.LoadFromXMLText(t.FieldByName(Fld("Data")).AsString().trimmed());
      }
    }
  }
  if (Recalc) found = false;
  if (!found) {
    uint8_t taxType = 0;
    double taxRate = 0;
    GetTaxTypeOfPeriod(*GetDModuleSlip(), 0, 999, Project->ScoreStartDate, Project->ScoreEndDate, 0, taxType,
                       taxRate);
    if (taxType != 0) {
      Project->TaxType = taxType;
      Project->TaxRate = taxRate;
    } else {
      Project->TaxType = static_cast<uint8_t>(Environment ? Environment->GetTaxTypeOfDate(Project->ScoreStartDate) : 0);
      Project->TaxRate = GetConsumptionTaxRate(Project->ScoreStartDate);
    }
    CollectCustomerCounts(Project);
    CollectCustomerTypeSales(Project);
    CollectIntroductions(Project);
    CollectApproachValues(Project);
    CollectWorkValues(Project);
    CollectReturnRates(Project);
    CollectReturnSales(Project);
    CollectDailyValues(Project);
    CollectPreviousStaffSales(Project);
    CollectShopSales(Project);
    CollectDistributedSales(Project);
    CollectWorkTime(Project);
    CollectSalesWithoutApproach(Project);
    CollectTargets(Project);
    CollectShopProductivity(Project);
    CollectRankValues(Project);
    CollectMenuRatios(Project);
    CollectChainAddOnScores(Project);
    CollectVisitTypeValues(Project);
    Project->LastUpdate = Now();
  }
  Project->ScoreFixed = found;
}

// ---- the steps over the slip totals ----------------------------------------------------
// The grouped statements over the slip lines take "+" before the staff column: the period's
// rows are found on the date index, where the staff index would walk every staff member's
// lines of all dates.

const std::vector<TDModuleSalary::TVisitTotal>& TDModuleSalary::VisitTotals(const TVesmarSalaryProject* Project) {
  TVisitTotals& t = FVisitTotals;
  if (t.Valid && t.Start == Project->ScoreStartDate && t.End == Project->ScoreEndDate) return t.Rows;
  t = {};
  // The customer counts (claims left out) and the sales (claims included) of one pass.
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  OpenScoreQuery(q,
                 Fld("SELECT V.StaffID,V.CustomerTypeID,"
                     "SUM(CASE WHEN V.IsClaim=false THEN 1 ELSE 0 END) AS CNT,"
                     "SUM(CASE WHEN V.IsClaim=false AND NamedStaffID IS NOT NULL THEN 1 ELSE 0 END) AS NamedCnt,"
                     "SUM(V.TechSalesWithoutTax) AS TechSalesWithoutTax,SUM(V.ItemSalesWithoutTax) AS ItemSalesWithoutTax,"
                     "SUM(NamedStaffID/NamedStaffID*TechSalesWithoutTax) AS NamedSales\n"
                     "FROM \"Slip_V.db\" V\n"
                     "WHERE V.\"Date\" BETWEEN :START AND :END\n"
                     "GROUP BY +V.StaffID,V.CustomerTypeID"),
                 Project);
  for (; !q.Eof(); q.Next()) {
    TVisitTotal row;
    row.StaffID = q.FieldByName(Fld("StaffID")).AsInteger();
    row.CustomerTypeID = q.FieldByName(Fld("CustomerTypeID")).AsInteger();
    row.Count = q.FieldByName(Fld("CNT")).AsInteger();
    row.NamedCount = q.FieldByName(Fld("NamedCnt")).AsInteger();
    row.Tech = q.FieldByName(Fld("TechSalesWithoutTax")).AsCurrency();
    row.Item = q.FieldByName(Fld("ItemSalesWithoutTax")).AsCurrency();
    row.Named = q.FieldByName(Fld("NamedSales")).AsCurrency();
    t.Rows.push_back(row);
  }
  t.Valid = true;
  t.Start = Project->ScoreStartDate;
  t.End = Project->ScoreEndDate;
  return t.Rows;
}

void TDModuleSalary::CollectCustomerCounts(TVesmarSalaryProject* Project) {
  FVisitTotals = {};
  for (const TVisitTotal& row : VisitTotals(Project)) {
    // A group of claims only is no group of the counted visits.
    if (row.Count == 0 || !ActiveSalaryStaff(row.StaffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, row.StaffID);
    const long double count = row.Count;
    switch (row.CustomerTypeID) {
      case 1: Set(score, QStringLiteral("新規客数"), count); break;
      case 2: Set(score, QStringLiteral("再来客数"), count); break;
      case 3: Set(score, QStringLiteral("固定客数"), count); break;
      default: break;
    }
    AddTo(score, QStringLiteral("総客数"), count);
    AddTo(score, QStringLiteral("指名客数"), row.NamedCount);
  }
}

void TDModuleSalary::CollectCustomerTypeSales(TVesmarSalaryProject* Project) {
  const std::vector<TVisitTotal> rows = VisitTotals(Project);
  FVisitTotals = {};
  for (const TVisitTotal& row : rows) {
    if (!ActiveSalaryStaff(row.StaffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, row.StaffID);
    const Currency tech = Converted(Project, row.Tech);
    const Currency item = Converted(Project, row.Item);
    const Currency named = Converted(Project, row.Named);
    switch (row.CustomerTypeID) {
      case 1: Set(score, QStringLiteral("新規客売上"), tech.ToExtended()); break;
      case 2: Set(score, QStringLiteral("再来客売上"), tech.ToExtended()); break;
      case 3: Set(score, QStringLiteral("固定客売上"), tech.ToExtended()); break;
      default: break;
    }
    AddTo(score, QStringLiteral("技術売上"), tech.ToExtended());
    AddTo(score, QStringLiteral("店販売上"), item.ToExtended());
    AddTo(score, QStringLiteral("総売上"), (tech + item).ToExtended());
    AddTo(score, QStringLiteral("指名客売上"), named.ToExtended());
  }
}

void TDModuleSalary::CollectIntroductions(TVesmarSalaryProject* Project) {
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  OpenScoreQuery(q,
                 Fld("SELECT R.IntroducedStaffID AS StaffID,COUNT(R.SlipID) AS IntroduceCount,"
                   "SUM(R.TechSalesWithoutTax) AS TechSalesWithoutTax\n"
                   "FROM \"Slip_R.db\" R\n"
                   "WHERE R.\"Date\" BETWEEN :START AND :END AND R.IntroducedStaffID>0\n"
                   "GROUP BY R.IntroducedStaffID"),
                 Project);
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    Set(score, QStringLiteral("紹介客数"), q.FieldByName(Fld("IntroduceCount")).AsInteger());
    Set(score, QStringLiteral("紹介客売上"),
        Converted(Project, q.FieldByName(Fld("TechSalesWithoutTax")).AsCurrency()).ToExtended());
  }
}

void TDModuleSalary::CollectApproachValues(TVesmarSalaryProject* Project) {
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  OpenScoreQuery(q,
                 Fld("SELECT AP.ItemType,AP.StaffID,SUM(AP.ApCount) AS ApCount,SUM(AP.ApSales) AS ApSales\n"
                   "FROM \"Slip_Ap.db\" AP\n"
                   "WHERE AP.\"Date\" BETWEEN :START AND :END\n"
                   "GROUP BY AP.ItemType,AP.StaffID"),
                 Project);
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    const long double count = q.FieldByName(Fld("ApCount")).AsInteger();
    const long double sales = Converted(Project, q.FieldByName(Fld("ApSales")).AsCurrency()).ToExtended();
    if (q.FieldByName(Fld("ItemType")).AsInteger() == 0) {
      Set(score, QStringLiteral("技術AP回数"), count);
      Set(score, QStringLiteral("技術AP金額"), sales);
    } else {
      Set(score, QStringLiteral("店販AP本数"), count);
      Set(score, QStringLiteral("店販AP金額"), sales);
    }
  }
}

void TDModuleSalary::CollectWorkValues(TVesmarSalaryProject* Project) {
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  OpenScoreQuery(q,
                 Fld("SELECT W.StaffID,SUM(W.Point) AS WorkPoint,SUM(W.Price) AS WorkPrice,SUM(W.Minutes) AS WorkMinutes\n"
                   "FROM \"Slip_W.db\" W\n"
                   "WHERE W.\"Date\" BETWEEN :START AND :END\n"
                   "GROUP BY W.StaffID"),
                 Project);
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    Set(score, QStringLiteral("作業ポイント"), q.FieldByName(Fld("WorkPoint")).AsFloat());
    Set(score, QStringLiteral("作業売上"), Converted(Project, q.FieldByName(Fld("WorkPrice")).AsCurrency()).ToExtended());
    Set(score, QStringLiteral("作業時間"), q.FieldByName(Fld("WorkMinutes")).AsInteger());
  }
}

void TDModuleSalary::CollectDistributedSales(TVesmarSalaryProject* Project) {
  {
    TQuery& q = QueryScore;
    TDataSetCloser closer(q);
    OpenScoreQuery(q,
                   Fld("SELECT S.StaffID,ItemType,SUM(S.StaffSales) AS Sales\n"
                     "FROM \"Slip_MS.db\" S\n"
                     "WHERE S.\"Date\" BETWEEN :START AND :END\n"
                     "GROUP BY S.StaffID,S.ItemType"),
                   Project);
    for (TNumberedObject* m : *SalaryStaffs) {
      TQaScore* score = SalaryScoreOf(Project, m->ID());
      Currency tech, item;
      if (q.Locate(Fld("StaffID;ItemType"), {m->ID(), 0})) tech = q.FieldByName(Fld("Sales")).AsCurrency();
      if (q.Locate(Fld("StaffID;ItemType"), {m->ID(), 1})) item = q.FieldByName(Fld("Sales")).AsCurrency();
      Set(score, QStringLiteral("分配技術売上"), tech.ToExtended());
      Set(score, QStringLiteral("分配店販売上"), item.ToExtended());
      Set(score, QStringLiteral("分配総売上"), (tech + item).ToExtended());
    }
  }
  // The special menus: integers only go into the statement.
  const struct {
    QString Menus;
    int ItemType;
    const char* Item;
  } specials[] = {{Settings().SpecialTechMenus, 0, "分配特別技術売上"}, {Settings().SpecialItemMenus, 1, "分配特別店販売上"}};
  for (const auto& special : specials) {
    const QStringList ids = MenuIDList(special.Menus);
    if (ids.isEmpty()) continue;
    TQuery& q = QueryScore;
    TDataSetCloser closer(q);
    OpenScoreQuery(q,
                   Fld("SELECT S.StaffID,SUM(S.StaffSales) AS Sales\n"
                     "FROM \"Slip_MS.db\" S\n"
                     "WHERE S.\"Date\" BETWEEN :START AND :END AND S.ItemType=") +
                       QString::number(special.ItemType) + Fld(" AND S.MenuID IN (") + ids.join(QLatin1Char(',')) +
                       Fld(")\nGROUP BY S.StaffID"),
                   Project);
    for (TNumberedObject* m : *SalaryStaffs)
      if (q.Locate(Fld("StaffID"), m->ID()))
        Set(SalaryScoreOf(Project, m->ID()), QString::fromUtf8(special.Item), Money(q, "Sales"));
  }
}

void TDModuleSalary::CollectSalesWithoutApproach(TVesmarSalaryProject* Project) {
  CopyWorkTable(Fld("~Slip_Ap_Total_1.db"),
                Fld("SELECT A.ShopID,A.SlipID,A.VisitTypeID,SUM(A.ApSales) AS TotalApSales,"
                  "SUM(-1*(A.ItemType-1)*A.ApSales) AS TechApSales,SUM(A.ItemType*A.ApSales) AS ItemApSales\n"
                  "FROM \"Slip_AP.db\" A INNER JOIN \"Slip_V.db\" V ON (A.ShopID=V.ShopID AND A.SlipID=V.SlipID "
                  "AND A.VisitTypeID=V.VisitTypeID AND A.StaffID<>V.StaffID)\n"
                  "WHERE A.\"Date\" BETWEEN :START AND :END\n"
                  "GROUP BY A.ShopID,A.SlipID,A.VisitTypeID"),
                Project);
  CopyWorkTable(Fld("~Slip_Ap_Total_2.db"),
                Fld("SELECT V.ShopID,V.SlipID,V.VisitTypeID,V.\"Date\",V.StaffID,V.TechSalesWithoutTax,"
                  "V.ItemSalesWithoutTax,V.TechSalesWithoutTax+V.ItemSalesWithoutTax AS TotalSalesWithoutTax,"
                  "T.TotalApSales,T.TechApSales,T.ItemApSales\n"
                  "FROM \"Slip_V.db\" V LEFT OUTER JOIN \"~Slip_Ap_Total_1.db\" T ON (V.ShopID=T.ShopID "
                  "AND V.SlipID=T.SlipID AND V.VisitTypeID=T.VisitTypeID)\n"
                  "WHERE V.\"Date\" BETWEEN :START AND :END"),
                Project);
  {
    TDataSetCloser closer(QueryTool);
    for (const char* field : {"TotalApSales", "TechApSales", "ItemApSales"}) {
      QueryTool.Close();
      QueryTool.SetSQLText(QStringLiteral("UPDATE \"~Slip_AP_Total_2.db\" SET %1=0 WHERE %1 IS NULL").arg(Fld(field)));
      QueryTool.ExecSQL();
    }
  }
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  OpenScoreQuery(q,
                 Fld("SELECT A.StaffID,SUM(A.TechSalesWithoutTax-A.TechApSales) AS TechSales,"
                   "SUM(A.ItemSalesWithoutTax-A.ItemApSales) AS ItemSales,"
                   "SUM(A.TotalSalesWithoutTax-A.TotalApSales) AS TotalSales\n"
                   "FROM \"~Slip_Ap_Total_2.db\" A\n"
                   "GROUP BY A.StaffID"),
                 Project);
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    Set(score, QStringLiteral("技術売上(AP無)"), Money(q, "TechSales"));
    Set(score, QStringLiteral("店販売上(AP無)"), Money(q, "ItemSales"));
    Set(score, QStringLiteral("総売上(AP無)"), Money(q, "TotalSales"));
  }
}

void TDModuleSalary::CollectMenuRatios(TVesmarSalaryProject* Project) {
  const QString count = Fld(
      "COUNT( DISTINCT (CAST(T.ShopID AS VARCHAR(5))+'_'+CAST(T.SlipID AS VARCHAR(10)) )) AS CNT \n"
      "FROM \"Slip_T.db\" T, \"Slip_R.db\" R\n"
      "WHERE T.\"Date\" BETWEEN :START AND :END AND T.ShopID=R.ShopID AND T.SlipID=R.SlipID AND R.IsClaim=false\n");
  TQuery& q = QueryScore;
  TQuery& totals = QueryScore2;
  TDataSetCloser closer(q);
  TDataSetCloser closer2(totals);
  OpenScoreQuery(q, Fld("SELECT T.StaffID,T.LargeCategoryID,") + count + Fld("GROUP BY +T.StaffID,T.LargeCategoryID"),
                 Project);
  OpenScoreQuery(totals, Fld("SELECT T.StaffID,") + count + Fld("GROUP BY +T.StaffID"), Project);
  const TSalaryEnv& s = Settings();
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    if (!ActiveSalaryStaff(staffID)) continue;
    if (!totals.Locate(Fld("StaffID"), staffID)) continue;
    const int total = totals.FieldByName(Fld("CNT")).AsInteger();
    if (total <= 0) continue;
    const int category = q.FieldByName(Fld("LargeCategoryID")).AsInteger();
    const long double ratio = static_cast<long double>(q.FieldByName(Fld("CNT")).AsInteger()) / total * 100;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    if (category == s.LargeTechCategoryOfColor)
      Set(score, QStringLiteral("カラー比率"), ratio);
    else if (category == s.LargeTechCategoryOfPerm)
      Set(score, QStringLiteral("パーマ比率"), ratio);
    else if (category == s.LargeTechCategoryOfTreatment)
      Set(score, QStringLiteral("トリートメント比率"), ratio);
  }
}

void TDModuleSalary::CollectVisitTypeValues(TVesmarSalaryProject* Project) {
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  OpenScoreQuery(q,
                 Fld("SELECT V.StaffID,V.VisitTypeID,COUNT(V.SlipID) AS CNT,SUM(V.TechSalesWithoutTax) AS TechSalesWithoutTax,"
                   "SUM(V.ItemSalesWithoutTax) AS ItemSalesWithoutTax,"
                   "SUM(V.TechSalesWithoutTax+V.ItemSalesWithoutTax) AS TotalSalesWithoutTax,"
                   "SUM(NamedStaffID/NamedStaffID*TechSalesWithoutTax) AS NamedSales\n"
                   "FROM \"Slip_V.db\" V\n"
                   "WHERE V.\"Date\" BETWEEN :START AND :END\n"
                   "GROUP BY +V.StaffID,V.VisitTypeID"),
                 Project);
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    if (!ActiveSalaryStaff(staffID)) continue;
    const TNumberedObject* visitType =
        VisitTypeList ? VisitTypeList->FindByID(q.FieldByName(Fld("VisitTypeID")).AsInteger()) : nullptr;
    if (!visitType) continue;
    const QString c = QStringLiteral("(") + visitType->GetCaption() + QStringLiteral(")");
    TQaScore* score = SalaryScoreOf(Project, staffID);
    Set(score, QStringLiteral("客数") + c, q.FieldByName(Fld("CNT")).AsInteger());
    Set(score, QStringLiteral("技術売上") + c, Money(q, "TechSalesWithoutTax"));
    Set(score, QStringLiteral("店販売上") + c, Money(q, "ItemSalesWithoutTax"));
    Set(score, QStringLiteral("総売上") + c, Money(q, "TotalSalesWithoutTax"));
    Set(score, QStringLiteral("指名売上") + c, Money(q, "NamedSales"));
  }
}

// ---- returns, previous staff, shops, targets and working time -----------------------------

void TDModuleSalary::CollectReturnRates(TVesmarSalaryProject* Project) {
  int y = 0, m = 0, d = 0;
  DecodeDate(IncMonth(EncodeDate(Project->ScoreYear, Project->ScoreMonth, 1), -Settings().DecMonthsForReturnRate), y,
             m, d);
  QStringList log;
  log << QString::asprintf("yy=%d mm=%d", y, m);
  const char* const items[] = {"総再来率", "新規再来率", "再来固定率", "固定再来率"};  // by customer type
  // The month's visits with their next visits are gathered once for the four kinds.
  const TSalaryEnv& s = Settings();
  GetDModuleReturnRate()->ReadReturnRatesByStaff(
      static_cast<uint16_t>(y), static_cast<uint16_t>(m), {1, 2, 3, 0}, s.DaysOfReturnRate, s.VisitTypeOfReturnRate, 0,
      s.ReturnRateAvgMonths, [&](int kind, TQuery& q) {
        const QString item = QString::fromUtf8(items[kind]);
        log << QStringLiteral("--") + item + QStringLiteral("--");
        CollectReturnRate(Project, q, item, log);
      });
  TStringList lines;
  for (const QString& line : log) lines.Add(line);
  lines.SaveToFile(IncludeTrailingPathDelimiter(Environment ? Environment->LogDir : QString()) +
                       QStringLiteral("GetReturnRate.log"),
                   TSharedFileKind::Plain);
}

void TDModuleSalary::CollectReturnRate(TVesmarSalaryProject* Project, TQuery& q, const QString& item, QStringList& log) {
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    TSalaryStaff* member = ActiveSalaryStaff(staffID);
    if (!member) {
      log << QStringLiteral("\tStaff not found") + QString::number(staffID);
      continue;
    }
    log << QStringLiteral("\tStaff=") + member->GetFullName();
    TQaScore* score = SalaryScoreOf(Project, staffID);
    const int customers = q.FieldByName(Fld("CustomerCount")).AsInteger();
    const int returns = q.FieldByName(Fld("ReturnCount")).AsInteger();
    QString rateText = QStringLiteral("-");
    if (customers > 0) {
      const long double rate = static_cast<long double>(returns) / customers * 100;
      Set(score, item, rate);
      rateText = FormatFloat(QStringLiteral("0.0%"), static_cast<double>(rate));
    }
    Set(score, item + QStringLiteral("母数"), customers);
    log << QString::asprintf("\t\tCnt=%d  Ret=%d", customers, returns) + QStringLiteral(" Rate=") + rateText;
  }
}

void TDModuleSalary::CollectReturnSales(TVesmarSalaryProject* Project) {
  const QString fields = Fld(
      "R.ShopID,R.SlipID,R.\"Date\",R.CustomerTypeID,R.StaffID,R.CustomerShopID,R.CustomerID,"
      "R.TechSalesWithoutTax,R.TaxType,R.TaxRate");
  CopyWorkTable(Fld("~TMRetSales_01.db"),
                Fld("SELECT ") + fields +
                    Fld("\nFROM \"Slip_R.db\" R\n"
                        "WHERE R.\"Date\" BETWEEN :START AND :END AND R.IsClaim=false AND R.IsShopCustomer=false"),
                Project);
  CopyWorkTable(Fld("~TMRetSales_02.db"),
                Fld("SELECT R.CustomerShopID,R.CustomerID,MAX(R.\"Date\") AS LastDate\n"
                    "FROM \"Slip_R.db\" R, (SELECT P.CustomerShopID,P.CustomerID,MAX(P.\"Date\") AS PeriodLast "
                    "FROM \"~TMRetSales_01.db\" P GROUP BY P.CustomerShopID,P.CustomerID) P1\n"
                    "WHERE R.CustomerShopID=P1.CustomerShopID AND R.CustomerID=P1.CustomerID AND "
                    "R.\"Date\"<P1.PeriodLast AND R.IsClaim=false\n"
                    "GROUP BY R.CustomerShopID,R.CustomerID"),
                Project);
  CopyWorkTable(Fld("~TMRetSales_03.db"),
                Fld("SELECT ") + fields +
                    Fld("\nFROM \"Slip_R.db\" R, \"~TMRetSales_02.db\" L\n"
                        "WHERE R.CustomerShopID=L.CustomerShopID AND R.CustomerID=L.CustomerID AND R.\"Date\"=L.LastDate "
                        "AND R.IsClaim=false AND R.IsShopCustomer=false"),
                Project);
  // The pairs of a previous slip (P3) and a period slip (P1) of the same customer are
  // counted where they are joined: a table of every pair would only be read once, here.
  TQuery& q = QueryTool;
  TDataSetCloser closer(q);
  q.Close();
  q.SetSQLText(Fld("SELECT P1.StaffID,P3.CustomerTypeID AS LastCustomerTypeID,COUNT(P1.SlipID) AS CNT,"
                   "SUM(P1.TechSalesWithoutTax) AS TechSales\n"
                   "FROM \"~TMRetSales_03.db\" P3, \"~TMRetSales_01.db\" P1\n"
                   "WHERE P3.CustomerShopID=P1.CustomerShopID AND P3.CustomerID=P1.CustomerID AND "
                   "P1.\"Date\"-P3.\"Date\"<=:CYCLE\n"
                   "GROUP BY P1.StaffID,P3.CustomerTypeID"));
  q.ParamByName(Fld("CYCLE")).SetAsInteger(Settings().DaysOfReturnRate);
  q.Open();
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    const long double sales = Money(q, "TechSales");
    switch (q.FieldByName(Fld("LastCustomerTypeID")).AsInteger()) {
      case 1: Set(score, QStringLiteral("新規再来売上"), sales); break;
      case 2: Set(score, QStringLiteral("再来固定売上"), sales); break;
      case 3: Set(score, QStringLiteral("固定再来売上"), sales); break;
      default: break;
    }
  }
}

void TDModuleSalary::CollectDailyValues(TVesmarSalaryProject* Project) {
  TStaffDailyValueList values;
  GetDModuleDaily()->SumStaffValues(0, 2147483647, Project->ScoreStartDate, Project->ScoreEndDate, &values);
  for (TNumberedObject* entry : values) {
    const auto* value = static_cast<TStaffDailyValue*>(entry);
    if (!value->Staff || !value->Item || !ActiveSalaryStaff(value->Staff->ID())) continue;
    long double sum = 0;
    if (value->Item->DataType == vtInteger)
      sum = value->IntegerValue;
    else if (value->Item->DataType == vtFloat)
      sum = value->FloatValue;
    Set(SalaryScoreOf(Project, value->Staff->ID()), value->Item->GetCaption(), sum);
  }
}

void TDModuleSalary::CollectPreviousStaffSales(TVesmarSalaryProject* Project) {
  const QString fields = Fld(
      "V.ShopID,V.SlipID,V.VisitTypeID,V.\"Date\",V.CustomerTypeID,V.StaffID,V.CustomerShopID,V.CustomerID,"
      "V.TechSalesWithoutTax AS TechSales,V.ItemSalesWithoutTax AS ItemSales,"
      "V.TechSalesWithoutTax+V.ItemSalesWithoutTax AS TotalSales");
  CopyWorkTable(Fld("~LastStaffSales_01.db"),
                Fld("SELECT ") + fields +
                    Fld("\nFROM \"Slip_V.db\" V\n"
                        "WHERE V.\"Date\" BETWEEN :START AND :END AND V.IsClaim=false AND V.IsShopCustomer=false"),
                Project);
  CopyWorkTable(Fld("~LastStaffSales_02.db"),
                Fld("SELECT V.CustomerShopID,V.CustomerID,V.VisitTypeID,MAX(V.\"Date\") AS LastDate\n"
                    "FROM \"Slip_V.db\" V, (SELECT P.CustomerShopID,P.CustomerID,P.VisitTypeID,MAX(P.\"Date\") AS "
                    "PeriodLast FROM \"~LastStaffSales_01.db\" P GROUP BY P.CustomerShopID,P.CustomerID,P.VisitTypeID) P1\n"
                    "WHERE V.CustomerShopID=P1.CustomerShopID AND V.CustomerID=P1.CustomerID AND "
                    "V.VisitTypeID=P1.VisitTypeID AND V.\"Date\"<P1.PeriodLast AND V.IsClaim=false\n"
                    "GROUP BY V.CustomerShopID,V.CustomerID,V.VisitTypeID"),
                Project);
  CopyWorkTable(Fld("~LastStaffSales_03.db"),
                Fld("SELECT ") + fields +
                    Fld("\nFROM \"Slip_V.db\" V, \"~LastStaffSales_02.db\" L\n"
                        "WHERE V.CustomerShopID=L.CustomerShopID AND V.CustomerID=L.CustomerID AND "
                        "V.VisitTypeID=L.VisitTypeID AND V.\"Date\"=L.LastDate AND V.IsClaim=false AND "
                        "V.IsShopCustomer=false"),
                Project);
  CopyWorkTable(Fld("~LastStaffSales_04.db"),
                Fld("SELECT P3.ShopID AS LastShopID,P3.SlipID AS LastSlipID,P3.VisitTypeID,"
                    "P3.CustomerTypeID AS LastCustomerTypeID,"
                    "CASE WHEN P3.CustomerTypeID=1 THEN 1 ELSE 0 END AS LastIsNew,"
                    "CASE WHEN P3.CustomerTypeID=2 THEN 1 ELSE 0 END AS LastIsRet,"
                    "CASE WHEN P3.CustomerTypeID=3 THEN 1 ELSE 0 END AS LastIsFix,"
                    "P3.\"Date\" AS LastDate,P3.StaffID AS LastStaffID,P1.CustomerShopID,P1.CustomerID,"
                    "P3.TechSales AS LastTechSales,P3.ItemSales AS LastItemSales,P3.TotalSales AS LastTotalSales,"
                    "P1.ShopID,P1.SlipID,P1.\"Date\",P1.\"Date\"-P3.\"Date\" AS Span,P1.StaffID,P1.CustomerTypeID,"
                    "P1.TechSales,P1.ItemSales,P1.TotalSales\n"
                    "FROM \"~LastStaffSales_03.db\" P3, \"~LastStaffSales_01.db\" P1\n"
                    "WHERE P3.CustomerShopID=P1.CustomerShopID AND P3.CustomerID=P1.CustomerID AND "
                    "P3.VisitTypeID=P1.VisitTypeID"),
                Project);
  // The span limit is a bound number; without a limit every previous visit counts.
  const int limit = Settings().LastStaffLimitDays;
  const QString where = limit >= 1 ? Fld("WHERE Span<=:LIMITDAYS\n") : QString();
  auto open = [&](TQuery& q, const QString& select, const QString& group) {
    q.Close();
    q.SetSQLText(select + Fld("\nFROM \"~LastStaffSales_04.db\" R4\n") + where + group);
    if (limit >= 1) q.ParamByName(Fld("LIMITDAYS")).SetAsInteger(limit);
    q.Open();
  };
  {
    TQuery& q = QueryTool;
    TDataSetCloser closer(q);
    open(q,
         Fld("SELECT R4.LastStaffID AS StaffID,COUNT(SlipID) AS CNT,SUM(R4.TechSales) AS TechSales,"
             "SUM(R4.ItemSales) AS ItemSales,SUM(R4.TotalSales) AS TotalSales"),
         Fld("GROUP BY R4.LastStaffID"));
    for (; !q.Eof(); q.Next()) {
      const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
      if (!ActiveSalaryStaff(staffID)) continue;
      TQaScore* score = SalaryScoreOf(Project, staffID);
      Set(score, QStringLiteral("前担当技術売上"), Money(q, "TechSales"));
      Set(score, QStringLiteral("前担当店販売上"), Money(q, "ItemSales"));
      Set(score, QStringLiteral("前担当総売上"), Money(q, "TotalSales"));
    }
  }
  TQuery& q = QueryTool;
  TDataSetCloser closer(q);
  open(q,
       Fld("SELECT R4.LastStaffID AS StaffID,R4.LastCustomerTypeID,COUNT(SlipID) AS CNT,SUM(R4.TechSales) AS TechSales,"
           "SUM(R4.ItemSales) AS ItemSales,SUM(R4.TotalSales) AS TotalSales"),
       Fld("GROUP BY R4.LastStaffID,R4.LastCustomerTypeID"));
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    const long double sales = Money(q, "TechSales");
    const long double count = q.FieldByName(Fld("CNT")).AsInteger();
    switch (q.FieldByName(Fld("LastCustomerTypeID")).AsInteger()) {
      case 1:
        Set(score, QStringLiteral("前担当新規再来売上"), sales);
        Set(score, QStringLiteral("前担当新規客数"), count);
        break;
      case 2:
        Set(score, QStringLiteral("前担当再来固定売上"), sales);
        Set(score, QStringLiteral("前担当再来客数"), count);
        break;
      case 3:
        Set(score, QStringLiteral("前担当固定再来売上"), sales);
        Set(score, QStringLiteral("前担当固定客数"), count);
        break;
      default: break;
    }
  }
}

void TDModuleSalary::CollectShopSales(TVesmarSalaryProject* Project) {
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  OpenScoreQuery(q,
                 Fld("SELECT R.ShopID,COUNT(R.SlipID) AS CNT,SUM(R.TechSalesWithoutTax) AS TechSales,"
                     "SUM(R.ItemSalesWithoutTax) AS ItemSales,SUM(TotalSalesWithoutTax) AS TotalSales\n"
                     "FROM \"Slip_R.db\" R\n"
                     "WHERE R.\"Date\" BETWEEN :START AND :END\n"
                     "GROUP BY R.ShopID"),
                 Project);
  auto totalOf = [&](const TShopList* shops) {
    Currency total;
    for (TNumberedObject* shop : *shops)
      if (q.Locate(Fld("ShopID"), shop->ID())) total += q.FieldByName(Fld("TotalSales")).AsCurrency();
    return total;
  };
  for (TNumberedObject* entry : *SalaryStaffs) {
    auto* member = static_cast<TSalaryStaff*>(entry);
    TQaScore* score = SalaryScoreOf(Project, member->ID());
    if (member->Shop() && q.Locate(Fld("ShopID"), member->Shop()->ID())) {
      Set(score, QStringLiteral("店舗技術売上"), Money(q, "TechSales"));
      Set(score, QStringLiteral("店舗店販売上"), Money(q, "ItemSales"));
      Set(score, QStringLiteral("店舗総売上"), Money(q, "TotalSales"));
    }
    SetExisting(score, QStringLiteral("管理店舗数"), member->ManagedShops()->Count());
    Set(score, QStringLiteral("管理店舗総売上"), totalOf(member->ManagedShops()).ToExtended());
    SetExisting(score, QStringLiteral("店長店舗数"), member->CaptainShops()->Count());
    Set(score, QStringLiteral("店長店舗総売上"), totalOf(member->CaptainShops()).ToExtended());
  }
}

void TDModuleSalary::CollectWorkTime(TVesmarSalaryProject* Project) {
  for (TNumberedObject* entry : *SalaryStaffs) {
    auto* member = static_cast<TSalaryStaff*>(entry);
    TQaScore* score = Project->Scores()->FindByID(QString::number(member->ID()));
    if (!score) continue;
    TTimeCardList cards;
    GetDModuleToday()->LoadStaffTimeCards(nullptr, member, Project->ScoreStartDate, Project->ScoreEndDate, &cards,
                                          true);
    const long double hours = static_cast<long double>(Round(cards.GetTotalWorkTime() * 1440.0)) / 60;
    Set(score, QStringLiteral("勤務時間"), hours);
    if (hours > 0)
      Set(score, QStringLiteral("1H分配技術売上"),
          Round(score->Items()->GetValue(QStringLiteral("分配技術売上"), false, 0) / hours));
    Set(score, QStringLiteral("勤務日数"), cards.CountWorkedDays());
  }
}

void TDModuleSalary::CollectTargets(TVesmarSalaryProject* Project) {
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  auto openTargets = [&](int ownerType) {
    q.Close();
    q.SetSQLText(Fld("SELECT *\nFROM \"Target.db\" T\nWHERE T.OwnerType=") + QString::number(ownerType) +
                 Fld(" AND T.\"Year\"=:YEAR AND T.\"Month\"=:Month"));
    q.ParamByName(Fld("YEAR")).SetAsInteger(Project->ScoreYear);
    q.ParamByName(Fld("Month")).SetAsInteger(Project->ScoreMonth);
    q.Open();
  };
  auto find = [&](int owner, int item) { return q.Locate(Fld("OwnerID;ItemID"), {owner, item}); };
  auto currency = [&]() { return q.FieldByName(Fld("Value_Currency")).AsCurrency(); };

  openTargets(1);
  for (TNumberedObject* entry : *SalaryStaffs) {
    const int id = entry->ID();
    const struct {
      int Item;
      const char* Name;
    } items[] = {{11, "目標技術売上"}, {12, "目標店販売上"}, {13, "目標総売上"}, {14, "目標客数"}};
    for (const auto& it : items) {
      if (!find(id, it.Item)) continue;
      TQaScore* score = SalaryScoreOf(Project, id);
      const long double value =
          it.Item == 14 ? q.FieldByName(Fld("Value_Integer")).AsInteger() : currency().ToExtended();
      SetExisting(score, QString::fromUtf8(it.Name), value);
    }
  }

  openTargets(0);
  const bool manual = Settings().ManualStaffCount;
  // Sum and count of the total sales targets over the shops; the rate when every shop has
  // one and the sum is above 1,000,000 a shop.
  auto chargeOf = [&](TQaScore* score, const TShopList* shops, const QString& prefix) {
    Currency sum;
    int entered = 0;
    for (TNumberedObject* shop : *shops)
      if (find(shop->ID(), 13)) {
        sum += currency();
        ++entered;
      }
    Set(score, prefix + QStringLiteral("目標総売上"), sum.ToExtended());
    Set(score, prefix + QStringLiteral("目標入力数"), entered);
    long double rate = 0;
    if (entered == shops->Count() && sum > Currency(1000000) * entered)
      rate = score->Items()->GetValue(prefix + QStringLiteral("総売上"), false, 0) / sum.ToExtended() * 100;
    SetExisting(score, prefix + QStringLiteral("総売上達成率"), rate);
  };
  for (TNumberedObject* entry : *SalaryStaffs) {
    auto* member = static_cast<TSalaryStaff*>(entry);
    if (!member->Shop()) continue;
    const int shopID = member->Shop()->ID();
    TQaScore* score = SalaryScoreOf(Project, member->ID());
    if (find(shopID, 11)) SetExisting(score, QStringLiteral("店舗目標技術売上"), currency().ToExtended());
    if (find(shopID, 12)) SetExisting(score, QStringLiteral("店舗目標店販売上"), currency().ToExtended());
    if (find(shopID, 14))
      SetExisting(score, QStringLiteral("店舗目標客数"), q.FieldByName(Fld("Value_Integer")).AsInteger());
    if (find(shopID, 13)) {
      const Currency target = currency();
      SetExisting(score, QStringLiteral("店舗目標総売上"), target.ToExtended());
      long double rate = 0;
      if (target > Currency(1000000))
        rate = score->Items()->GetValue(QStringLiteral("店舗総売上"), false, 0) / target.ToExtended() * 100;
      SetExisting(score, QStringLiteral("店舗総売上達成率"), rate);
    }
    chargeOf(score, member->ManagedShops(), QStringLiteral("管理店舗"));
    if (manual && find(shopID, 18))
      SetExisting(score, QStringLiteral("店舗スタッフ数"), q.FieldByName(Fld("Value_Float")).AsFloat());
    chargeOf(score, member->CaptainShops(), QStringLiteral("店長店舗"));
    if (manual) {
      long double staffCount = 0;
      for (TNumberedObject* shop : *member->CaptainShops())
        if (find(shop->ID(), 18)) staffCount += q.FieldByName(Fld("Value_Float")).AsFloat();
      SetExisting(score, QStringLiteral("店長店舗スタッフ数"), staffCount);
      if (staffCount > 0)
        SetExisting(score, QStringLiteral("店長店舗総生産性"),
                    score->Items()->GetValue(QStringLiteral("店長店舗総売上"), false, 0) / staffCount);
    }
  }
}

void TDModuleSalary::CollectShopProductivity(TVesmarSalaryProject* Project) {
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  OpenScoreQuery(q,
                 Fld("SELECT V.ShopID,AVG(Count_Staff) AS StaffCnt\n"
                     "FROM \"D_Visit.db\" V INNER JOIN \"Shop.db\" S ON (V.ShopID=S.ShopID AND "
                     "V.VisitTypeID=S.PrimaryVisitTypeID)\n"
                     "WHERE V.\"Date\" BETWEEN :START AND :END\n"
                     "GROUP BY V.ShopID"),
                 Project);
  const bool manual = Settings().ManualStaffCount;
  for (TNumberedObject* entry : *SalaryStaffs) {
    auto* member = static_cast<TSalaryStaff*>(entry);
    if (!member->Shop() || !q.Locate(Fld("ShopID"), member->Shop()->ID())) continue;
    TQaScore* score = SalaryScoreOf(Project, member->ID());
    long double n = 0;
    if (manual) {
      n = score->Items()->GetValue(QStringLiteral("店舗スタッフ数"), false, 0);
    } else {
      n = static_cast<long double>(Round(q.FieldByName(Fld("StaffCnt")).AsFloat() * 10)) / 10;
      Set(score, QStringLiteral("店舗スタッフ数"), n);
    }
    long double perStaff = 0, productivity = 0;
    if (n > 0) {
      perStaff = Round(score->Items()->GetValue(QStringLiteral("店舗技術売上"), false, 0) / n);
      productivity = Round(score->Items()->GetValue(QStringLiteral("店舗総売上"), false, 0) / n);
    }
    Set(score, QStringLiteral("店舗1スタ売上"), perStaff);
    Set(score, QStringLiteral("店舗総生産性"), productivity);
  }
}

void TDModuleSalary::CollectRankValues(TVesmarSalaryProject* Project) {
  for (TNumberedObject* entry : *Project->Staffs()) {
    auto* member = static_cast<TSalaryStaff*>(entry);
    TQaScore* score = SalaryScoreOf(Project, member->ID());
    if (!member->Rank) continue;
    Set(score, QStringLiteral("ランクID"), member->Rank->ID());
    Set(score, QStringLiteral("カテゴリ"), member->Rank->Tag);
  }
}

void TDModuleSalary::CollectChainAddOnScores(TVesmarSalaryProject* Project) {
  if (Settings().ForNelva) ComputeNelvaScores(Project);
}
