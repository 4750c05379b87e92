// The monthly score collection of the salary data module and its steps over the slip
// totals of the score period.

#include "salary/storage/VesmarSalaryDm.h"

#include "salary/model/QaScoreXML.h"

#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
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
    CollectDistributedSales(Project);
    CollectSalesWithoutApproach(Project);
    CollectMenuRatios(Project);
    CollectVisitTypeValues(Project);
    Project->LastUpdate = Now();
  }
  Project->ScoreFixed = found;
}

// ---- the steps over the slip totals ----------------------------------------------------

void TDModuleSalary::CollectCustomerCounts(TVesmarSalaryProject* Project) {
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  OpenScoreQuery(q,
                 Fld("SELECT V.StaffID,V.CustomerTypeID,COUNT(V.SlipID) AS CNT,COUNT(NamedStaffID) AS NamedCnt\n"
                   "FROM \"Slip_V.db\" V\n"
                   "WHERE V.\"Date\" BETWEEN :START AND :END AND V.IsClaim=false\n"
                   "GROUP BY V.StaffID,V.CustomerTypeID"),
                 Project);
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    const long double count = q.FieldByName(Fld("CNT")).AsInteger();
    switch (q.FieldByName(Fld("CustomerTypeID")).AsInteger()) {
      case 1: Set(score, QStringLiteral("新規客数"), count); break;
      case 2: Set(score, QStringLiteral("再来客数"), count); break;
      case 3: Set(score, QStringLiteral("固定客数"), count); break;
      default: break;
    }
    AddTo(score, QStringLiteral("総客数"), count);
    AddTo(score, QStringLiteral("指名客数"), q.FieldByName(Fld("NamedCnt")).AsInteger());
  }
}

void TDModuleSalary::CollectCustomerTypeSales(TVesmarSalaryProject* Project) {
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  OpenScoreQuery(q,
                 Fld("SELECT V.StaffID,V.CustomerTypeID,SUM(V.TechSalesWithoutTax) AS TechSalesWithoutTax,"
                   "SUM(V.ItemSalesWithoutTax) AS ItemSalesWithoutTax,"
                   "SUM(V.TechSalesWithoutTax+V.ItemSalesWithoutTax) AS TotalSalesWithoutTax,"
                   "SUM(NamedStaffID/NamedStaffID*TechSalesWithoutTax) AS NamedSales\n"
                   "FROM \"Slip_V.db\" V\n"
                   "WHERE V.\"Date\" BETWEEN :START AND :END\n"
                   "GROUP BY V.StaffID,V.CustomerTypeID"),
                 Project);
  for (; !q.Eof(); q.Next()) {
    const int staffID = q.FieldByName(Fld("StaffID")).AsInteger();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    const Currency tech = Converted(Project, q.FieldByName(Fld("TechSalesWithoutTax")).AsCurrency());
    const Currency item = Converted(Project, q.FieldByName(Fld("ItemSalesWithoutTax")).AsCurrency());
    const Currency named = Converted(Project, q.FieldByName(Fld("NamedSales")).AsCurrency());
    switch (q.FieldByName(Fld("CustomerTypeID")).AsInteger()) {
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
  OpenScoreQuery(q, Fld("SELECT T.StaffID,T.LargeCategoryID,") + count + Fld("GROUP BY T.StaffID,T.LargeCategoryID"),
                 Project);
  OpenScoreQuery(totals, Fld("SELECT T.StaffID,") + count + Fld("GROUP BY T.StaffID"), Project);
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
                   "GROUP BY V.StaffID,V.VisitTypeID"),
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
