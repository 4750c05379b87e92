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
#include "platform/db/DbSession.h"
#include "platform/rtl/Formats.h"
#include "platform/rtl/SharedFiles.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/DateUtils.h"
#include "slips/queries/VesmarSlipQueries.h"
#include "slips/storage/VesmarSlipDm.h"

#include <QCursor>
#include <QGuiApplication>

#include <map>

namespace {

QString Fld(const char* name) { return QString::fromLatin1(name); }

// The static defaults stand in while Environment is null, so callers can read settings without a
// check of their own. Otherwise the reference points into Environment, so a change of the settings
// shows at once.
const TSalaryEnv& Settings() {
  static const TSalaryEnv defaults;
  return Environment ? Environment->Salary : defaults;
}

void Set(TQaScore* score, const QString& name, long double value) { score->Items()->SetValue(name, true, value); }
// Fills an item only where the score already has it, so the score's list of items does not grow
// through such a value.
void SetExisting(TQaScore* score, const QString& name, long double value) {
  score->Items()->SetValue(name, false, value);
}
// Accumulates over rows, so a step that uses it must meet a fresh score: run twice over the same
// score it would double 総客数 and 技術売上, where Set only writes the same value again.
// CollectStaffScores clears the scores before the steps for this reason.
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
    // The parsed number is written back instead of the text, as the list ends up in the IN clause
    // of CollectDistributedSales. "12, x,7" yields 12 and 7.
    const int id = part.trimmed().toInt(&ok);
    if (ok) ids << QString::number(id);
  }
  return ids;
}

// Shows the wait cursor for as long as the object lives, so it is also restored when a collecting
// step throws. Qt keeps override cursors on a stack where each set needs one restore, so copying
// is deleted and FShown remembers whether this object set one.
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

// Takes the tax out only when the setting asks for it and the project's tax type is 2; other
// amounts pass unchanged. It reads TaxType and TaxRate of the project, so CollectStaffScores must
// settle both before the first step. Steps that store Money directly keep the amount as summed.
Currency TDModuleSalary::Converted(const TVesmarSalaryProject* Project, Currency amount) const {
  if (Settings().ForceSalesToWithoutTax && Project->TaxType == 2)
    return PriceWithoutTax(2, amount, Project->TaxRate);
  return amount;
}

// Runs a step's statement on a query that the steps share one after another, hence the Close
// before the new text. The parameters are looked up rather than demanded, so a statement may leave
// out START or END. Both days belong to the period, as the statements use BETWEEN.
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
      // A fixed record with blank data counts as not found, so its scores are worked out.
      // LastUpdate is taken over all the same and replaced by Now() after the steps.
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
    // Type 0 after the call means that the period yielded no tax type; then the type and rate of
    // its first day are used. This has to precede the steps because Converted works with both
    // values.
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
    // The order carries data between the steps. CollectCustomerTypeSales takes over the rows read
    // by CollectCustomerCounts, CollectWorkTime needs 分配技術売上, CollectTargets divides the sales of
    // CollectShopSales, CollectShopProductivity may need the staff count from CollectTargets, and
    // CollectChainAddOnScores reads return rates, targets and productivity. A step moved ahead of
    // its source would work with missing items.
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
  // Caches the grouped visits so that the counts and the sales share one pass over Slip_V. The key
  // is the period alone, so later changes of the slips go unseen until FVisitTotals is reset. The
  // returned reference points into that member, and the same reset empties it.
  TVisitTotals& t = FVisitTotals;
  if (t.Valid && t.Start == Project->ScoreStartDate && t.End == Project->ScoreEndDate) return t.Rows;
  t = {};
  // The customer counts (claims left out) and the sales (claims included) of one pass.
  TQuery& q = QueryScore;
  TDataSetCloser closer(q);
  // The counts skip claims in their CASE while the sums take them in, so a group may have sales
  // and a count of 0. NamedStaffID/NamedStaffID is 1 where a staff member is named and NULL where
  // the column is NULL, and SUM passes over NULL, which leaves the named sales.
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
  // Marked valid only after the last row, so an exception in the loop leaves a cache that the next
  // call discards and reads again.
  t.Valid = true;
  t.Start = Project->ScoreStartDate;
  t.End = Project->ScoreEndDate;
  return t.Rows;
}

// The statement gives one row per member and customer type, so Set serves for the item of a type
// and AddTo for the totals over the types. With 5 visits of type 1, 12 of type 3 and 2 of another
// type, 総客数 becomes 19, while the last 2 appear in no customer type item.
void TDModuleSalary::CollectCustomerCounts(TVesmarSalaryProject* Project) {
  // Starts each collection with a fresh read; otherwise a recalculation of the same period could
  // count from old rows.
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
  // The rows are copied before the reset, because VisitTotals returns a reference into the member
  // that the next line empties.
  const std::vector<TVisitTotal> rows = VisitTotals(Project);
  FVisitTotals = {};
  // No row is skipped for a count of 0 here, so the sales of groups made of claims only still
  // enter the totals.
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

// Groups by IntroducedStaffID, not by the member who served the slip, and does not leave out
// claims. 紹介客数 later feeds both NelvaIntroductionBand and NelvaIntroductionCoefficient. A member
// without such slips gets no item from this step.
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

// Splits by ItemType: 0 goes to the technique items, any other value to the retail ones. Since Set
// replaces, this rests on a single non-zero type per member. 店販AP金額 is the amount that NelvaApBand
// sorts into bands.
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

// Of the three sums only the price is money and goes through Converted. Points keep their
// fraction, and 作業時間 stays in minutes, unlike 勤務時間, which CollectWorkTime stores in hours.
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

// Walks the staff list instead of the rows, so every member of SalaryStaffs gets the three
// distributed items, with 0 where he has no line. That also provides the score that
// CollectWorkTime looks for. SalaryStaffs must not be null.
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

// The period's visits less the approach sales of other staff members on them (per visit type of
// a slip the approach lines whose member is not the visit's), per staff member of the visit,
// in one statement.
void TDModuleSalary::CollectSalesWithoutApproach(TVesmarSalaryProject* Project) {
  // The factor -1 * (ItemType - 1) is 1 for type 0 and 0 for type 1, so one pass splits the
  // approach sales into technique and retail. T has one row per shop, slip and visit type, so
  // joining it does not multiply visits, and IFNULL keeps those without such lines. A visit with
  // 10,000 technique sales and 3,000 of another member's technique approach counts as 7,000.
  const auto rows = Session()->SelectRows(
      Fld("WITH T AS MATERIALIZED (SELECT A.ShopID, A.SlipID, A.VisitTypeID, SUM(A.ApSales) AS TotalAp, "
          "SUM(-1 * (A.ItemType - 1) * A.ApSales) AS TechAp, SUM(A.ItemType * A.ApSales) AS ItemAp FROM Slip_Ap A "
          "JOIN Slip_V V ON A.ShopID = V.ShopID AND A.SlipID = V.SlipID AND A.VisitTypeID = V.VisitTypeID AND "
          "A.StaffID <> V.StaffID WHERE A.\"Date\" BETWEEN ?1 AND ?2 GROUP BY A.ShopID, A.SlipID, A.VisitTypeID) "
          "SELECT V.StaffID, SUM(V.TechSalesWithoutTax - IFNULL(T.TechAp, 0)), SUM(V.ItemSalesWithoutTax - IFNULL(T.ItemAp, 0)), "
          "SUM(V.TechSalesWithoutTax + V.ItemSalesWithoutTax - IFNULL(T.TotalAp, 0)) FROM Slip_V V LEFT JOIN T ON "
          "T.ShopID = V.ShopID AND T.SlipID = V.SlipID AND T.VisitTypeID = V.VisitTypeID "
          "WHERE V.\"Date\" BETWEEN ?1 AND ?2 GROUP BY V.StaffID"),
      {Project->ScoreStartDate, Project->ScoreEndDate});
  for (const auto& row : rows) {
    const int staffID = row[0].toInt();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    Set(score, QStringLiteral("技術売上(AP無)"), Currency(row[1].toDouble()).ToExtended());
    Set(score, QStringLiteral("店販売上(AP無)"), Currency(row[2].toDouble()).ToExtended());
    Set(score, QStringLiteral("総売上(AP無)"), Currency(row[3].toDouble()).ToExtended());
  }
}

// Per staff member of the period's technique lines on slips that are no claim, the slips with a
// line of each large category against all his slips with lines, in one pass over the lines.
void TDModuleSalary::CollectMenuRatios(TVesmarSalaryProject* Project) {
  // K joins shop and slip into one number for COUNT(DISTINCT), unique as long as a SlipID stays
  // below 10,000,000,000: shop 3, slip 125 gives 30000000125. Several lines of a category on one
  // slip thus count once. The first column tells the category rows (0) from a member's total (1).
  const auto rows = Session()->SelectRows(
      Fld("WITH L AS MATERIALIZED (SELECT T.StaffID, T.LargeCategoryID, T.ShopID * 10000000000 + T.SlipID AS K FROM Slip_T T "
          "JOIN Slip_R R ON R.ShopID = T.ShopID AND R.SlipID = T.SlipID WHERE T.\"Date\" BETWEEN ?1 AND ?2 AND R.IsClaim = 0) "
          "SELECT 0, StaffID, LargeCategoryID, COUNT(DISTINCT K) FROM L GROUP BY StaffID, LargeCategoryID "
          "UNION ALL SELECT 1, StaffID, NULL, COUNT(DISTINCT K) FROM L GROUP BY StaffID"),
      {Project->ScoreStartDate, Project->ScoreEndDate});
  // The totals are gathered in a pass of their own, because nothing in the statement orders them
  // before the category rows.
  std::map<int, int> totals;
  for (const auto& row : rows)
    if (row[0].toInt() == 1) totals[row[1].toInt()] = row[3].toInt();
  const TSalaryEnv& s = Settings();
  for (const auto& row : rows) {
    if (row[0].toInt() != 0) continue;
    const int staffID = row[1].toInt();
    if (!ActiveSalaryStaff(staffID)) continue;
    const auto total = totals.find(staffID);
    if (total == totals.end() || total->second <= 0) continue;
    const int category = row[2].toInt();
    // 12 colour slips out of 40 give 30. A slip may hold lines of several categories, so the three
    // ratios can add up to more than 100.
    const long double ratio = static_cast<long double>(row[3].toInt()) / total->second * 100;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    if (category == s.LargeTechCategoryOfColor)
      Set(score, QStringLiteral("カラー比率"), ratio);
    else if (category == s.LargeTechCategoryOfPerm)
      Set(score, QStringLiteral("パーマ比率"), ratio);
    else if (category == s.LargeTechCategoryOfTreatment)
      Set(score, QStringLiteral("トリートメント比率"), ratio);
  }
}

// Builds the item names from the caption of the visit type, so renaming a type sends its values to
// another item, and two types with the same caption would overwrite each other. Claims are counted
// here, so the counts per type can add up to more than 総客数.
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
  // The callback uses the kind as index into the names above, so the kinds asked for must stay
  // within 0..3. It appends to the log by reference, so the file is written only after the call
  // has returned.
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

// The base (母数) is stored even when it is 0, the rate only when there were customers, which avoids
// a division by zero. 40 customers with 18 returns give 45. NelvaReturnCoefficient compares the
// base of the new customers with its threshold to choose the rate it uses.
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

// The period's slips (no claim, not the shop customer's), each customer's latest slip (no
// claim) before the last of his period slips and the slips of real customers on that day, in
// one statement: the period's customers come first, each read through the index of the slips
// by customer and day. Per period slip's staff member and customer type of the previous slip,
// the technique sales of the period slips that lie within the cycle after it.
void TDModuleSalary::CollectReturnSales(TVesmarSalaryProject* Project) {
  // The window function gives each period slip the customer's last day in the period, from which
  // the subquery finds LastDate. A customer with no earlier slip has NULL there and falls out of
  // the join. ?3 is the cycle in days.
  const auto rows = Session()->SelectRows(
      Fld("WITH P1 AS MATERIALIZED (SELECT R.StaffID, R.CustomerShopID AS CS, R.CustomerID AS CI, R.\"Date\" AS D, "
          "R.TechSalesWithoutTax AS TS, MAX(R.\"Date\") OVER (PARTITION BY R.CustomerShopID, R.CustomerID) AS PeriodLast "
          "FROM Slip_R R WHERE R.\"Date\" BETWEEN ?1 AND ?2 AND R.IsClaim = 0 AND R.IsShopCustomer = 0), "
          "P2 AS MATERIALIZED (SELECT P1.*, (SELECT MAX(R.\"Date\") FROM Slip_R R WHERE R.CustomerShopID = P1.CS AND "
          "R.CustomerID = P1.CI AND R.\"Date\" < P1.PeriodLast AND R.IsClaim = 0) AS LastDate FROM P1) "
          "SELECT P2.StaffID, R.CustomerTypeID, SUM(P2.TS) FROM P2 JOIN Slip_R R ON R.CustomerShopID = P2.CS AND "
          "R.CustomerID = P2.CI AND R.\"Date\" = P2.LastDate WHERE R.IsClaim = 0 AND R.IsShopCustomer = 0 AND "
          "P2.D - R.\"Date\" <= ?3 GROUP BY P2.StaffID, R.CustomerTypeID"),
      {Project->ScoreStartDate, Project->ScoreEndDate, Settings().DaysOfReturnRate});
  for (const auto& row : rows) {
    const int staffID = row[0].toInt();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    const long double sales = Currency(row[2].toDouble()).ToExtended();
    // The type is that of the previous slip and the member that of the period slip: sales to
    // someone who was a new customer last time go to 新規再来売上 of the member who served him now.
    switch (row[1].toInt()) {
      case 1: Set(score, QStringLiteral("新規再来売上"), sales); break;
      case 2: Set(score, QStringLiteral("再来固定売上"), sales); break;
      case 3: Set(score, QStringLiteral("固定再来売上"), sales); break;
      default: break;
    }
  }
}

// The item name is the caption of the daily item, so a caption equal to an item written by an
// earlier step replaces that value.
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

// The period's visits (no claim, not the shop customer's), per customer and visit type the
// latest visit (no claim) before the last of them and the visits of real customers on that day,
// in one statement over the visits alone, the customer being the visit's own: the period's
// customers first, each one's earlier visits of the type read backwards through the index of
// the visits by customer, visit type and day until one is no claim, the visits of that day by
// the same index. Per staff member of the previous visit and its customer type, the sales and
// the count of the period visits after it (within LastStaffLimitDays when it is 1 or more);
// the member's totals are those of all customer types.
void TDModuleSalary::CollectPreviousStaffSales(TVesmarSalaryProject* Project) {
  const int limit = Settings().LastStaffLimitDays;
  const auto rows = Session()->SelectRows(
      Fld("WITH P1 AS MATERIALIZED (SELECT V.CustomerShopID AS CS, V.CustomerID AS CI, V.VisitTypeID AS VT, V.\"Date\" AS D, "
          "V.TechSalesWithoutTax AS TS, V.ItemSalesWithoutTax AS ITS, MAX(V.\"Date\") OVER (PARTITION BY V.CustomerShopID, "
          "V.CustomerID, V.VisitTypeID) AS PeriodLast FROM Slip_V V WHERE V.\"Date\" BETWEEN ?1 AND ?2 AND V.IsClaim = 0 AND "
          "V.IsShopCustomer = 0), "
          "P2 AS MATERIALIZED (SELECT P1.*, (SELECT MAX(L.\"Date\") FROM Slip_V L WHERE L.CustomerShopID = P1.CS AND "
          "L.CustomerID = P1.CI AND L.VisitTypeID = P1.VT AND L.\"Date\" < P1.PeriodLast AND L.IsClaim = 0) AS LastDate "
          "FROM P1) "
          "SELECT V.StaffID, V.CustomerTypeID, COUNT(*), SUM(P2.TS), SUM(P2.ITS), SUM(P2.TS + P2.ITS) FROM P2 "
          "JOIN Slip_V V ON V.CustomerShopID = P2.CS AND V.CustomerID = P2.CI AND V.VisitTypeID = P2.VT AND "
          "V.\"Date\" = P2.LastDate WHERE V.IsClaim = 0 AND V.IsShopCustomer = 0 AND (?3 < 1 OR P2.D - V.\"Date\" <= ?3) "
          "GROUP BY V.StaffID, V.CustomerTypeID"),
      {Project->ScoreStartDate, Project->ScoreEndDate, limit});
  struct TSums {
    Currency Tech, Item, Total;
  };
  // Gathers the totals over the customer types while each row stores its own items. A member with
  // technique sales of 50,000 after type 1 and 80,000 after type 3 gets 130,000 as 前担当技術売上. Rows
  // of other types enter these totals too, though no item of their own holds them.
  std::map<int, TSums> totals;
  for (const auto& row : rows) {
    const int staffID = row[0].toInt();
    if (!ActiveSalaryStaff(staffID)) continue;
    TQaScore* score = SalaryScoreOf(Project, staffID);
    const Currency tech(row[3].toDouble()), item(row[4].toDouble()), total(row[5].toDouble());
    TSums& sums = totals[staffID];
    sums.Tech += tech;
    sums.Item += item;
    sums.Total += total;
    const long double sales = tech.ToExtended();
    const long double count = row[2].toInt();
    switch (row[1].toInt()) {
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
  for (const auto& [staffID, sums] : totals) {
    TQaScore* score = SalaryScoreOf(Project, staffID);
    Set(score, QStringLiteral("前担当技術売上"), sums.Tech.ToExtended());
    Set(score, QStringLiteral("前担当店販売上"), sums.Item.ToExtended());
    Set(score, QStringLiteral("前担当総売上"), sums.Total.ToExtended());
  }
}

// One row per shop serves the whole staff, so members of the same shop share its figures.
// CollectTargets and CollectShopProductivity read these items back.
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
  // Adds up the total sales of the listed shops; a shop without slips in the period adds nothing.
  // The Locate moves the shared cursor, so the fields of the member's own shop must be read before
  // this is called.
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

// Looks the score up with FindByID, so it adds to existing scores and makes none.
// CollectDistributedSales has made them by then.
void TDModuleSalary::CollectWorkTime(TVesmarSalaryProject* Project) {
  for (TNumberedObject* entry : *SalaryStaffs) {
    auto* member = static_cast<TSalaryStaff*>(entry);
    TQaScore* score = Project->Scores()->FindByID(QString::number(member->ID()));
    if (!score) continue;
    TTimeCardList cards;
    GetDModuleToday()->LoadStaffTimeCards(nullptr, member, Project->ScoreStartDate, Project->ScoreEndDate, &cards,
                                          true);
    // The total is in days, and 1440 turns it into minutes, which are rounded to whole ones before
    // the division into hours. 9,630 minutes give 160.5 hours.
    const long double hours = static_cast<long double>(Round(cards.GetTotalWorkTime() * 1440.0)) / 60;
    Set(score, QStringLiteral("勤務時間"), hours);
    // The test avoids a division by zero and leaves the hourly value unset for members without
    // working time. 642,000 over 160.5 hours gives 4,000.
    if (hours > 0)
      Set(score, QStringLiteral("1H分配技術売上"),
          Round(score->Items()->GetValue(QStringLiteral("分配技術売上"), false, 0) / hours));
    Set(score, QStringLiteral("勤務日数"), cards.CountWorkedDays());
  }
}

// Uses one query for two passes: owner type 1 holds the targets of staff members, type 0 those of
// shops, and OwnerID is matched accordingly. Items 11 to 13 are amounts, 14 is a customer count
// and 18 a staff count, read from the currency, integer and float columns.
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
  // Moves the cursor, and currency() reads whatever row it stands on, so it must follow a
  // successful find directly.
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
    // A member without a shop of his own also gets no target items here for the shops he manages
    // or is captain of.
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
    // Must come before CollectShopProductivity, which in manual mode reads this item instead of
    // working out an average.
    if (manual && find(shopID, 18))
      SetExisting(score, QStringLiteral("店舗スタッフ数"), q.FieldByName(Fld("Value_Float")).AsFloat());
    chargeOf(score, member->CaptainShops(), QStringLiteral("店長店舗"));
    // Adds up the entered staff counts of the captain's shops and stores a productivity only when
    // the sum is above 0. Sales of 9,000,000 over 15 staff give 600,000, band 7 of
    // NelvaProductivityBand.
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

// The join on the shop's primary visit type keeps rows of other visit types out of the average
// staff count.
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
      // One decimal is kept: an average of 6.27 becomes 6.3, which ShopManagerAllowance later
      // rounds up to 7.
      n = static_cast<long double>(Round(q.FieldByName(Fld("StaffCnt")).AsFloat() * 10)) / 10;
      Set(score, QStringLiteral("店舗スタッフ数"), n);
    }
    long double perStaff = 0, productivity = 0;
    // Without staff both figures are stored as 0. Sales of 4,410,000 over 6.3 staff give 700,000,
    // which with 7 staff reads 105,000 in NelvaCaptainTable.
    if (n > 0) {
      perStaff = Round(score->Items()->GetValue(QStringLiteral("店舗技術売上"), false, 0) / n);
      productivity = Round(score->Items()->GetValue(QStringLiteral("店舗総売上"), false, 0) / n);
    }
    Set(score, QStringLiteral("店舗1スタ売上"), perStaff);
    Set(score, QStringLiteral("店舗総生産性"), productivity);
  }
}

// Walks the project's own staff list, not SalaryStaffs. The score is fetched before the rank test,
// so a member without a rank still has one.
void TDModuleSalary::CollectRankValues(TVesmarSalaryProject* Project) {
  for (TNumberedObject* entry : *Project->Staffs()) {
    auto* member = static_cast<TSalaryStaff*>(entry);
    TQaScore* score = SalaryScoreOf(Project, member->ID());
    if (!member->Rank) continue;
    Set(score, QStringLiteral("ランクID"), member->Rank->ID());
    Set(score, QStringLiteral("カテゴリ"), member->Rank->Tag);
  }
}

// Runs after the steps that fill its inputs, and only when the setting is on. ComputeNelvaScores
// then replaces the two achievement rates that CollectTargets stored for managed and captain
// shops.
void TDModuleSalary::CollectChainAddOnScores(TVesmarSalaryProject* Project) {
  if (Settings().ForNelva) ComputeNelvaScores(Project);
}
