/*
 * Counts slips and sales by one attribute, the kind, as one line for a period, as a table by
 * month, or as the list of slips behind a figure. TdmPeriodParts composes the conditions for both
 * the grouped statement and its grand total, so the two stay comparable. The monthly path has two
 * steps: BuildTransitionTables copies the period into work tables, and GetTransitionTable then
 * reads them for the same kind. Postal codes, kind 6, have no fixed key list and take their own
 * path, which makes the keys from the rows found.
 */
#include "analyses/data/VesmarTransitionDm.h"

#include "core/model/CustomerMasters.h"
#include "core/model/MenuClasses.h"
#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "core/settings/VesmarEnvironments.h"
#include "customers/postal/PostNoDm.h"
#include "master/VesmarMasterDm.h"
#include "platform/rtl/Formats.h"
#include "reports/VesmarAnalyzes.h"

#include <QHash>

#include <algorithm>

namespace {

// Gives a quoted date literal without a time of day, ready to be pasted into the statement.
QString TdmDate(TDateTime date) { return u'\'' + FormatDateTime(QStringLiteral("mm/dd/yyyy"), date) + u'\''; }

// One count per slip over all shops: slip numbers are per shop.
QString TdmSlips(const QString& alias) {
  // Shop and slip are packed into one number: shop 3, slip 42 gives 30000000042. This stays unique
  // while slip numbers are below 10000000000. DISTINCT is needed because a slip can bring several
  // visit-type or category rows.
  return QStringLiteral("COUNT(DISTINCT %1.ShopID*10000000000+%1.SlipID)").arg(alias);
}

// Shops and dates are bounds that include both ends. They are written into the text as values, so
// the period statements need no parameters bound.
QString TdmRange(const QString& alias, const TTransitionFilter& f) {
  return QStringLiteral("%1.ShopID BETWEEN %2 AND %3 AND %1.\"Date\" BETWEEN %4 AND %5")
      .arg(alias)
      .arg(f.StartShopID)
      .arg(f.EndShopID)
      .arg(TdmDate(f.StartDate), TdmDate(f.EndDate));
}

// The fragments passed here begin with " AND ", so they can be chained freely but must follow at
// least one condition in the WHERE clause.
QString TdmIf(bool on, const QString& text) { return on ? text : QString(); }

// A staff ID of 0 or below means no staff filter; the visit type below works the same way.
QString TdmStaff(const TTransitionFilter& f, const QString& alias) {
  return TdmIf(f.StaffID > 0, QStringLiteral(" AND %1.StaffID=%2").arg(alias).arg(f.StaffID));
}

QString TdmVisitType(const TTransitionFilter& f, const QString& alias) {
  return TdmIf(f.VisitTypeID > 0, QStringLiteral(" AND %1.VisitTypeID=%2").arg(alias).arg(f.VisitTypeID));
}

// The alias decides whose customer type is tested, that of the visit-type row or that of the slip
// record.
QString TdmNew(int options, const QString& alias) {
  return TdmIf(options & toNewCustomersOnly, QStringLiteral(" AND %1.CustomerTypeID=1").arg(alias));
}

// The column names without alias: TdmKey reads them from the slip record as R, MonthlySQL from the
// customer record as C.
QString TdmSlipField(uint8_t kind) {
  switch (kind) {
    case 0: return QStringLiteral("AreaID");
    case 1: return QStringLiteral("JobID");
    case 3: return QStringLiteral("GenerationID");
    case 9: return QStringLiteral("Sexuality");
    default: return {};
  }
}

// The key expression of a kind in the period query.
QString TdmKey(uint8_t kind) {
  // Each alias must be one that TdmPeriodParts puts into FROM for the same kind. Kind 6 gets an
  // empty text because it is grouped by two postal columns instead of a single ID.
  switch (kind) {
    case 0:
    case 1:
    case 3:
    case 9: return QStringLiteral("R.") + TdmSlipField(kind);
    case 2: return QStringLiteral("R.ReasonID");
    case 8: return QStringLiteral("C.ReasonID");
    case 7: return QStringLiteral("D.WeatherID");
    case 4:
    case 5: return QStringLiteral("D.CategoryID");
    case 10: return QStringLiteral("S.SalesRangeID");
    default: return {};
  }
}

// Joins the visit-type rows to their slip where FROM lists both tables with a comma.
const QString TdmSlipToRecord = QStringLiteral("(V.ShopID=R.ShopID AND V.SlipID=R.SlipID)");

// The parts of a period query: counts (CNT, Sales), FROM and WHERE.
struct TTdmParts {
  QString Counts, From, Where;
};

// Chooses for each kind which rows are counted and where the key, the sex and the staff member are
// read. A kind without a case leaves all three parts empty.
TTdmParts TdmPeriodParts(const TTransitionFilter& f) {
  const int o = f.Options;
  const bool byType = f.VisitTypeID > 0;
  TTdmParts p;
  switch (f.Kind) {
    case 0:
    case 1:
    case 3:
    case 9:
      // The visit-type rows are counted and summed, so a visit type filter narrows the sales as
      // well as the slips. The outer joins keep slips without a customer record, but a condition
      // on one sex drops them, since an empty C.Sexuality equals neither code.
      p.Counts = TdmSlips(QStringLiteral("V")) + QStringLiteral(" AS CNT, SUM(V.TechSalesWithoutTax) AS Sales");
      p.From = QStringLiteral(
          "FROM \"Slip_V.db\" V LEFT OUTER JOIN \"Slip_R.db\" R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID) "
          "LEFT OUTER JOIN \"Customer.db\" C ON (V.CustomerShopID=C.ShopID AND V.CustomerID=C.CustomerID)");
      p.Where = QStringLiteral("WHERE ") + TdmRange(QStringLiteral("V"), f) + QStringLiteral(" AND (V.IsClaim IS NULL OR V.IsClaim=false)") +
                TdmVisitType(f, QStringLiteral("V")) +
                TDModuleTransition::SexCondition(o, QStringLiteral("C.Sexuality")) +
                TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND R.TechCount>0")) + TdmNew(o, QStringLiteral("V")) +
                TdmStaff(f, QStringLiteral("V"));
      break;
    case 2:
    case 8: {
      // Only kind 8 takes its key from the customer's record, so kind 2 does without this join.
      const QString customer =
          f.Kind == 8 ? QStringLiteral(
                            " LEFT OUTER JOIN \"Customer.db\" C ON (R.CustomerShopID=C.ShopID AND "
                            "R.CustomerID=C.CustomerID)")
                      : QString();
      // With a visit type its own rows are counted; without one the slip records are, each with
      // the technique sales of the whole slip.
      const QString a = byType ? QStringLiteral("V") : QStringLiteral("R");
      p.Counts = TdmSlips(a) + QStringLiteral(" AS CNT, SUM(%1.TechSalesWithoutTax) AS Sales").arg(a);
      p.From = byType ? QStringLiteral("FROM \"Slip_V.db\" V, \"Slip_R.db\" R") + customer
                      : QStringLiteral("FROM \"Slip_R.db\" R") + customer;
      p.Where = QStringLiteral("WHERE ") + TdmRange(a, f) + QStringLiteral(" AND (%1.IsClaim IS NULL OR %1.IsClaim=false)").arg(a);
      // Kind 8 covers customer type 1 only, whether or not the new-customers option is set.
      if (f.Kind == 8) p.Where += QStringLiteral(" AND %1.CustomerTypeID=1").arg(a);
      // The comma join of V and R needs this link; without it every visit-type row would be paired
      // with every slip.
      if (byType)
        p.Where += QStringLiteral(" AND ") + TdmSlipToRecord + TdmVisitType(f, QStringLiteral("V")) +
                   TdmStaff(f, QStringLiteral("V"));
      else
        p.Where += TdmStaff(f, QStringLiteral("R"));
      p.Where += TDModuleTransition::SexCondition(o, QStringLiteral("R.Sexuality")) +
                 TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND R.TechCount>0")) + TdmNew(o, a);
      break;
    }
    case 7:
      p.Counts = TdmSlips(QStringLiteral("V")) + QStringLiteral(" AS CNT, SUM(V.TechSalesWithoutTax) AS Sales");
      // The weather belongs to a shop's day, so D_Shop is joined by shop and date. A day without a
      // row there leaves the key empty, and its slips end up in the keyless figure.
      p.From = QStringLiteral(
          "FROM \"Slip_V.db\" V LEFT OUTER JOIN \"D_Shop.db\" D ON (V.ShopID=D.ShopID AND V.\"Date\"=D.\"Date\") "
          "LEFT OUTER JOIN \"Slip_R.db\" R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID)");
      p.Where = QStringLiteral("WHERE ") + TdmRange(QStringLiteral("V"), f) + QStringLiteral(" AND (V.IsClaim IS NULL OR V.IsClaim=false)") +
                TdmVisitType(f, QStringLiteral("V")) +
                TDModuleTransition::SexCondition(o, QStringLiteral("R.Sexuality")) +
                TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND R.TechCount>0")) + TdmNew(o, QStringLiteral("V")) +
                TdmStaff(f, QStringLiteral("V"));
      break;
    case 4:
    case 5: {
      // Kind 5 reads the lines of Slip_I and kind 4 those of Slip_T; the rest of the statement is
      // shared.
      const bool goods = f.Kind == 5;
      // With toCountLines, goods add up their quantities and techniques count their lines;
      // otherwise distinct slips are counted. One goods line with a quantity of 3 gives 3 in the
      // first case and 1 in the second.
      p.Counts = (o & toCountLines ? (goods ? QStringLiteral("SUM(D.\"Count\")") : QStringLiteral("COUNT(D.SlipID)"))
                                   : TdmSlips(QStringLiteral("D"))) +
                 QStringLiteral(" AS CNT, SUM(D.SalesWithoutTax) AS Sales");
      p.From = QStringLiteral("FROM \"%1\" D LEFT OUTER JOIN \"Slip_R.db\" R ON (D.ShopID=R.ShopID AND "
                              "D.SlipID=R.SlipID)")
                   .arg(goods ? QStringLiteral("Slip_I.db") : QStringLiteral("Slip_T.db"));
      // The visit type is tested on the line itself, while sex, customer type and staff member
      // come from the slip record R.
      p.Where = QStringLiteral("WHERE ") + TdmRange(QStringLiteral("D"), f) + TdmVisitType(f, QStringLiteral("D")) +
                TDModuleTransition::SexCondition(o, QStringLiteral("R.Sexuality")) + TdmNew(o, QStringLiteral("R")) +
                TdmStaff(f, QStringLiteral("R"));
      break;
    }
    case 10: {
      QString amount;
      if (byType) {
        // With a visit type the alias R stands for Slip_V and D for the slip record. The shared
        // conditions below can then read the amounts through R in both cases.
        amount = o & toTotalSales ? QStringLiteral("(R.TechSalesWithoutTax+R.ItemSalesWithoutTax)")
                                  : QStringLiteral("R.TechSalesWithoutTax");
        p.From = QStringLiteral(
            "FROM \"Slip_V.db\" R LEFT OUTER JOIN \"Slip_R.db\" D ON (R.ShopID=D.ShopID AND R.SlipID=D.SlipID), "
            "\"SalesRange.db\" S");
      } else {
        amount = o & toTotalSales ? QStringLiteral("R.TotalSalesWithoutTax") : QStringLiteral("R.TechSalesWithoutTax");
        p.From = QStringLiteral("FROM \"Slip_R.db\" R, \"SalesRange.db\" S");
      }
      // Sexuality and TechCount are read from the slip record, whose alias is D or R depending on
      // the branch taken above.
      const QString record = byType ? QStringLiteral("D") : QStringLiteral("R");
      p.Counts = TdmSlips(QStringLiteral("R")) + QStringLiteral(" AS CNT, SUM(%1) AS Sales").arg(amount);
      // The bands are not joined by a key: the BETWEEN test pairs each amount with the bands that
      // hold it. An amount within two overlapping bands counts in both, and one outside every band
      // gives no row.
      p.Where = QStringLiteral("WHERE ") + TdmRange(QStringLiteral("R"), f) + QStringLiteral(" AND ") + amount +
                QStringLiteral(" BETWEEN S.MinSales AND S.MaxSales") + TdmVisitType(f, QStringLiteral("R")) +
                TdmStaff(f, QStringLiteral("R")) +
                TDModuleTransition::SexCondition(o, record + QStringLiteral(".Sexuality")) +
                TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND %1.TechCount>0").arg(record)) +
                TdmNew(o, QStringLiteral("R"));
      break;
    }
    case 6:
      // Customers are packed with their shop like slips are. CNT and CustCNT are both delivered,
      // and GetPostNoTotalLine picks one of them.
      p.Counts = TdmSlips(QStringLiteral("V")) +
                 QStringLiteral(" AS CNT, COUNT(DISTINCT C.ShopID*10000000000+C.CustomerID) AS CustCNT, "
                                "SUM(V.TechSalesWithoutTax) AS Sales");
      p.From = QStringLiteral("FROM \"Slip_V.db\" V, \"Customer.db\" C");
      // This is an inner join, so slips without a customer record are left out of the postal
      // figures altogether.
      p.Where = QStringLiteral("WHERE ") + TdmRange(QStringLiteral("V"), f) +
                QStringLiteral(" AND (V.IsClaim IS NULL OR V.IsClaim=false) AND V.CustomerShopID=C.ShopID AND V.CustomerID=C.CustomerID") +
                TdmVisitType(f, QStringLiteral("V")) +
                TDModuleTransition::SexCondition(o, QStringLiteral("C.Sexuality")) + TdmStaff(f, QStringLiteral("V")) +
                TdmNew(o, QStringLiteral("V"));
      break;
    default:
      break;
  }
  return p;
}

// The postal code of a row: the two parts joined, blanks and control characters cut.
QString TdmPostNoText(const QString& part1, const QString& part2) {
  // Only the ends are trimmed: "150" and "0001 " give "1500001", while a blank inside the code
  // stays.
  QString text = part1 + part2;
  const auto cut = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control || c == u'　'; };
  while (!text.isEmpty() && cut(text.front())) text.remove(0, 1);
  while (!text.isEmpty() && cut(text.back())) text.chop(1);
  return text;
}

// The counterpart of TdmPostNoText inside a statement. COALESCE keeps one empty part from making
// the whole joined code NULL, which no comparison would match.
const QString TdmPostNoExpression = QStringLiteral("TRIM(COALESCE(C.PostNo1,'')||COALESCE(C.PostNo2,''))");

}  // namespace

void TPostNoKey::Assign(const TNumberedObject* source) {
  // A source of another class leaves PostNo as it was; the base class copies the common part in
  // either case.
  if (auto* s = dynamic_cast<const TPostNoKey*>(source)) PostNo = s->PostNo;
  TNumberedObject::Assign(source);
}

TDModuleTransition::TDModuleTransition()
    : QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TableTran_01(AddComponent<TTable>(QStringLiteral("TableTran_01"))),
      TableTran_02(AddComponent<TTable>(QStringLiteral("TableTran_02"))),
      TableTran_10(AddComponent<TTable>(QStringLiteral("TableTran_10"))),
      TableP_No(AddComponent<TTable>(QStringLiteral("TableP_No"))),
      TablePostNo(AddComponent<TTable>(QStringLiteral("TablePostNo"))),
      QueryTotal2(AddComponent<TQuery>(QStringLiteral("QueryTotal2"))),
      FSexList(std::make_unique<TNumberedList>(true)),
      FQueryPostNo(AddComponent<TQuery>(QStringLiteral("QueryPostNo"))) {
  // The statements below name the work tables literally, so a name changed here has to be changed
  // there too.
  TableTran_01.SetTableName(QStringLiteral("~Tran_01.db"));
  TableTran_02.SetTableName(QStringLiteral("~Tran_02.db"));
  TableTran_10.SetTableName(QStringLiteral("~Tran_10.db"));
  TableP_No.SetTableName(QString::fromLatin1(TDModulePostNo::TableName));
  TablePostNo.SetTableName(QStringLiteral("PostNo.db"));
  // This move serves both ~Tran_01 and ~Tran_02: CopyWorkTable redirects it and
  // BuildTransitionTables sets it back.
  BMPre_01.Mode = TBatchMode::batCopy;
  BMPre_01.Source = &QueryTool;
  BMPre_01.Destination = &TableTran_01;
  BMPre_10.Mode = TBatchMode::batCopy;
  BMPre_10.Source = &QueryTool;
  BMPre_10.Destination = &TableTran_10;
  // The primary index is made with the table (added after the copy, it would copy the table
  // once more).
  BMPre_10.PrimaryIndexFields = QStringLiteral("ShopID;SlipID;VisitTypeID");
  // The IDs are the sex codes stored in the records, 0 and 1, so the rows of kind 9 find their
  // keys by ID like those of the other kinds.
  FSexList->AddItem(TNumberedObject::NewWithID(0, GetSexName(0)).release(), false);
  FSexList->AddItem(TNumberedObject::NewWithID(1, GetSexName(1)).release(), false);
}

TDModuleTransition::~TDModuleTransition() = default;

TDModuleTransition* GetDModuleTransition() { return GetDataModuleInstance<TDModuleTransition>(); }

// ---- statements --------------------------------------------------------------------------------

QString TDModuleTransition::SexCondition(int options, const QString& column) {
  const bool male = options & toMale;
  const bool female = options & toFemale;
  // With both sexes wanted there is no condition at all, so records without a sex count too.
  if (male && female) return {};
  return QStringLiteral(" AND %1=%2").arg(column).arg(male ? 0 : 1);
}

// The lists returned stay owned by others. A visit type brings its own categories for kinds 4 and
// 5; kind 6 and unknown kinds give null, which callers take as no result.
TNumberedList* TDModuleTransition::KeyList(uint8_t kind, const TVisitType* visitType) const {
  switch (kind) {
    case 0: return AreaList;
    case 1: return JobList;
    case 2:
    case 8: return ReasonList;
    case 3: return GenerationList;
    case 4: return visitType ? visitType->TechCategories() : TechCategoryList;
    case 5: return visitType ? visitType->ItemCategories() : ItemCategoryList;
    case 7: return WeatherList;
    case 9: return FSexList.get();
    case 10: return SalesRangeList;
    default: return nullptr;
  }
}

QStringList TDModuleTransition::PeriodSQL(const TTransitionFilter& filter) {
  const TTdmParts p = TdmPeriodParts(filter);
  // Postal rows carry the two code parts instead of an ID, because they are joined and cleaned
  // only after reading.
  if (filter.Kind == 6)
    return {QStringLiteral("SELECT C.PostNo1, C.PostNo2, ") + p.Counts, p.From, p.Where,
            QStringLiteral("GROUP BY C.PostNo1, C.PostNo2")};
  const QString key = TdmKey(static_cast<uint8_t>(filter.Kind));
  if (key.isEmpty()) return {};
  // For kind 1 this gives "SELECT R.JobID AS ID, ..." with "GROUP BY R.JobID". The key is an
  // expression and not the name ID, as both places need the alias.
  return {QStringLiteral("SELECT ") + key + QStringLiteral(" AS ID, ") + p.Counts, p.From, p.Where,
          QStringLiteral("GROUP BY ") + key};
}

// The same counts and conditions without key or grouping, so one row comes back. A slip with lines
// in two categories counts once here, though it stands in two rows of the grouped statement.
QString TDModuleTransition::PeriodTotalSQL(const TTransitionFilter& filter) {
  const TTdmParts p = TdmPeriodParts(filter);
  return QStringLiteral("SELECT ") + p.Counts + QStringLiteral("\r\n") + p.From + QStringLiteral("\r\n") + p.Where;
}

// Builds the condition for the slips behind one row of a total line, starting with " AND " so it
// can follow a WHERE clause. Postal codes go into params, which the caller has to bind; IDs are
// written into the text. A null key stands for the row of slips without a listed key.
QString TDModuleTransition::AttributeCondition(uint8_t kind, const TNumberedObject* key, const QList<int>& knownIDs,
                                               const QStringList& postalKeyCodes, QVariantMap& params) {
  if (kind == 6) {
    const auto* postal = dynamic_cast<const TPostNoKey*>(key);
    if (!postal) return QStringLiteral(" AND 1=0");  // no postal row is without key
    // Positive IDs are real postal codes; ID 0 is the collecting row that GetPostNoTotalLine adds
    // at the end.
    if (postal->ID() > 0) {
      params.insert(QStringLiteral("POSTNO"), postal->PostNo);
      return QStringLiteral(" AND ") + TdmPostNoExpression + QStringLiteral("=:POSTNO");
    }
    // その他: the codes that made no row of their own.
    QStringList names;
    // Each code needs a parameter of its own, named POSTNO0, POSTNO1 and so on, since one
    // parameter cannot stand for a whole IN list.
    for (int i = 0; i < postalKeyCodes.size(); ++i) {
      const QString name = QStringLiteral("POSTNO%1").arg(i);
      params.insert(name, postalKeyCodes[i]);
      names << u':' + name;
    }
    // If no code made a row, every slip belongs to the collecting row and no condition is needed.
    return names.isEmpty() ? QString()
                           : QStringLiteral(" AND NOT (") + TdmPostNoExpression + QStringLiteral(" IN (") +
                                 names.join(u',') + QStringLiteral("))");
  }
  const QString field = TdmKey(kind);
  if (field.isEmpty()) return {};
  if (key) return QStringLiteral(" AND %1=%2").arg(field).arg(key->ID());
  if (kind == 10) return QStringLiteral(" AND %1 IS NULL").arg(field);
  // The keyless row holds empty IDs as well as IDs missing from the list, and NOT IN alone would
  // drop the empty ones. For kind 0 with known IDs 1 and 2 the result is " AND (R.AreaID IS NULL
  // OR R.AreaID NOT IN (1,2))".
  QStringList ids;
  for (int id : knownIDs) ids << QString::number(id);
  if (ids.isEmpty()) return QStringLiteral(" AND %1 IS NULL").arg(field);
  return QStringLiteral(" AND (%1 IS NULL OR %1 NOT IN (%2))").arg(field, ids.join(u','));
}

// Lists the slips themselves for the kinds whose key is on the slip record; other kinds give an
// empty text. The condition is appended after the WHERE clause, so it must be empty or begin with
// " AND ", and it may use only the aliases R and C.
QString TDModuleTransition::VisitListSQL(const TTransitionFilter& f, const QString& condition) {
  const int o = f.Options;
  const bool slipFields = f.Kind == 0 || f.Kind == 1 || f.Kind == 3 || f.Kind == 9;
  if (!slipFields && f.Kind != 2) return {};
  // The conditions the totals put on the visit-type rows go through them.
  QString typeRows;
  QString recordRows;
  if (slipFields || f.VisitTypeID > 0) {
    typeRows = TdmVisitType(f, QStringLiteral("V")) + TdmStaff(f, QStringLiteral("V")) + TdmNew(o, QStringLiteral("V"));
  } else {
    // Kind 2 without a visit type totals the slip records, so staff member and customer type are
    // tested on them here too.
    recordRows = TdmStaff(f, QStringLiteral("R")) + TdmNew(o, QStringLiteral("R"));
  }
  QString where = QStringLiteral("WHERE ") + TdmRange(QStringLiteral("R"), f) +
                  QStringLiteral(" AND (R.IsClaim IS NULL OR R.IsClaim=false)") + recordRows;
  // The visit-type rows are tested in a subquery and not joined, so a slip with two matching visit
  // types is still listed once. Without any such condition the subquery is left out.
  if (!typeRows.isEmpty())
    where += QStringLiteral(
                 " AND (R.ShopID*10000000000+R.SlipID) IN (SELECT V.ShopID*10000000000+V.SlipID FROM \"Slip_V.db\" V "
                 "WHERE ") +
             TdmRange(QStringLiteral("V"), f) + QStringLiteral(" AND (V.IsClaim IS NULL OR V.IsClaim=false)") + typeRows + u')';
  where += SexCondition(o, slipFields ? QStringLiteral("C.Sexuality") : QStringLiteral("R.Sexuality")) +
           TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND R.TechCount>0"));
  // The outer join keeps slips without a customer record in the list, with an empty birthday.
  return QStringLiteral(
             "SELECT R.*, C.Birthday\r\nFROM \"Slip_R.db\" R LEFT OUTER JOIN \"Customer.db\" C ON "
             "(R.CustomerShopID=C.ShopID AND R.CustomerID=C.CustomerID)\r\n") +
         where + QStringLiteral("\r\n") + condition + QStringLiteral("\r\nORDER BY R.\"Date\"");
}

// ---- period totals -------------------------------------------------------------------------------

std::unique_ptr<TValueLine> TDModuleTransition::GetTotalLine(uint8_t kind, int startShopID, int endShopID,
                                                             int options, int staffID, TDateTime startDate,
                                                             TDateTime endDate, const TVisitType* visitType) {
  if (kind == 6)
    return GetPostNoTotalLine(startShopID, endShopID, options, staffID, startDate, endDate, visitType);
  // A kind without a key list ends here with null, before any statement is run.
  TNumberedList* keys = KeyList(kind, visitType);
  if (!keys) return nullptr;
  // A visit type ID of 0 means all visit types to the condition helpers.
  const TTransitionFilter f{kind, startShopID, endShopID, options, staffID, startDate, endDate,
                            visitType ? visitType->ID() : 0};
  auto line = std::make_unique<TValueLine>(keys, false);
  const QStringList lines = PeriodSQL(f);
  QueryTotal.Close();
  QueryTotal.SetSQLText(lines.join(QStringLiteral("\r\n")));
  line->Caption = lines.join(QStringLiteral("\r\n"));
  // For these kinds an ID missing from the key list can be looked up in the master data; the sexes
  // and the spend bands are fixed lists.
  const bool master = kind <= 5 || kind == 7 || kind == 8;
  // A key taken from the slip record or its customer's record puts each slip under one key:
  // the keys' rows add up to the period's figures, and the statement need not run twice.
  // Category lines (a slip under several categories), the day's weather (the visit-type
  // rows' own date) and the spend bands (bands may overlap) count the period by themselves.
  const bool slipKeyed = kind <= 3 || kind == 8 || kind == 9;
  // Sums over every row, keyed or not, used as the period's figures when the kind is slip-keyed.
  double count = 0, amount = 0;
  {
    TDataSetCloser close(QueryTotal);
    QueryTotal.Open();
    // The line's Total element is used as the bucket for rows without a key, not for the sum; the
    // figures of the whole period go to SpareElement at the end.
    TValueTableElement* none = line->Total();
    none->Clear();
    TField& id = QueryTotal.FieldByName(QStringLiteral("ID"));
    TField& cnt = QueryTotal.FieldByName(QStringLiteral("CNT"));
    TField& sales = QueryTotal.FieldByName(QStringLiteral("Sales"));
    for (; !QueryTotal.Eof(); QueryTotal.Next()) {
      TValueTableElement* element = nullptr;
      if (!id.IsNull()) {
        const int n = id.AsInteger();
        if (TNumberedObject* key = keys->FindByID(n)) {
          element = line->GetElement(key);
        } else if (master) {
          // An ID that is used by slips but not in the list gets its own key here, handed over to
          // the line by release. If the master has no record either, the row falls into the
          // keyless bucket.
          if (std::unique_ptr<TNumberedObject> record = GetDModuleMaster()->GetSimpleListItem(kind, n))
            element = line->AddKey(record.release(), true);
        }
      }
      const double n = cnt.AsFloat();
      count += n;
      amount += sales.AsFloat();
      if (element && element != none) {
        // Grouping gives one row per ID, so a keyed element is simply set. The bucket has to add
        // up: an empty ID with 3 slips and an unknown one with 2 give 5.
        element->Value = n;
        element->Value2 = sales.AsCurrency().ToDouble();
      } else {
        none->Value += n;
        none->Value2 += sales.AsCurrency().ToDouble();
      }
    }
  }
  if (slipKeyed) {
    // Rows of 10 and 5 slips plus 2 without key give 17 here, without a second statement.
    line->SpareElement()->Value = count;
    line->SpareElement()->Value2 = Currency(amount).ToDouble();
    return line;
  }
  // For the other kinds the rows do not add up to the period: a slip in two categories would count
  // twice, so the total is queried separately.
  QueryTotal2.Close();
  QueryTotal2.SetSQLText(PeriodTotalSQL(f));
  TDataSetCloser close(QueryTotal2);
  QueryTotal2.Open();
  line->SpareElement()->Value = QueryTotal2.FieldByName(QStringLiteral("CNT")).AsFloat();
  line->SpareElement()->Value2 = QueryTotal2.FieldByName(QStringLiteral("Sales")).AsCurrency().ToDouble();
  return line;
}

// Makes its keys from the data: the rows are first added up by cleaned code, then the codes with
// enough slips become keys, and the rest is collected under その他. The line returned owns these
// keys.
std::unique_ptr<TValueLine> TDModuleTransition::GetPostNoTotalLine(int startShopID, int endShopID, int options,
                                                                   int staffID, TDateTime startDate,
                                                                   TDateTime endDate, const TVisitType* visitType) {
  const TTransitionFilter f{6, startShopID, endShopID, options, staffID, startDate, endDate,
                            visitType ? visitType->ID() : 0};
  const QStringList lines = PeriodSQL(f);
  QueryTotal.Close();
  QueryTotal.SetSQLText(lines.join(QStringLiteral("\r\n")));
  struct TRow {
    QString Code;
    double Number = 0;
    double Sales = 0;
  };
  // The rows added up by their code as typed, in the order first met.
  std::vector<TRow> rows;
  // Holds positions in rows instead of pointers, because the vector may move its elements as it
  // grows.
  QHash<QString, size_t> byCode;
  double numbers = 0, sales = 0;
  {
    TDataSetCloser close(QueryTotal);
    QueryTotal.Open();
    // The option switches the figure from distinct slips to distinct customers, and the minimum
    // count below is then measured in customers.
    const bool customers = options & toDistinctCustomers;
    for (; !QueryTotal.Eof(); QueryTotal.Next()) {
      // Several database groups can lead to one code: the parts "150" and "0001" and a single part
      // "1500001" are the same here, so their figures are added.
      const QString code = TdmPostNoText(QueryTotal.FieldByName(QStringLiteral("PostNo1")).AsString(),
                                         QueryTotal.FieldByName(QStringLiteral("PostNo2")).AsString());
      const double number =
          QueryTotal.FieldByName(customers ? QStringLiteral("CustCNT") : QStringLiteral("CNT")).AsFloat();
      const double amount = QueryTotal.FieldByName(QStringLiteral("Sales")).AsCurrency().ToDouble();
      numbers += number;
      sales += amount;
      auto it = byCode.constFind(code);
      if (it == byCode.constEnd()) {
        // The size is taken before the push, so it is the position the new row is about to get.
        it = byCode.insert(code, rows.size());
        rows.push_back({code, 0, 0});
      }
      rows[*it].Number += number;
      rows[*it].Sales += amount;
    }
  }
  auto keys = std::make_unique<TNumberedList>(true);
  // Without a postal table the codes themselves serve as captions.
  const bool named = OpenPostNoTable();
  // Numbering starts at 1 because 0 is kept for the collecting key; AttributeCondition tells the
  // two apart by this.
  int next = 1;
  for (const TRow& r : rows) {
    // A code must exceed PostNoMinCount; one that just reaches it goes to その他, as do slips without
    // a code.
    if (r.Code.isEmpty() || r.Number <= PostNoMinCount) continue;
    auto key = TPostNoKey::NewWithID(next++, named ? OmitAddressWords(GetPostNoCaption(r.Code)) : r.Code);
    key->PostNo = r.Code;
    keys->AddItem(key.release(), false);
  }
  // Added in every case, even with nothing to collect, since the loop below relies on its element.
  // Its PostNo stays empty.
  keys->AddItem(TPostNoKey::NewWithID(0, QStringLiteral("その他")).release(), false);
  TNumberedList* keyList = keys.get();
  // Ownership of the keys passes to the line, so only the plain pointer keyList may be used from
  // here on.
  auto line = std::make_unique<TValueLine>(keys.release(), true);
  QHash<QString, TValueTableElement*> elementOf;
  for (TNumberedObject* key : *keyList) elementOf.insert(static_cast<TPostNoKey*>(key)->PostNo, line->GetElement(key));
  TValueTableElement* other = line->GetElement(keyList->FindByID(0));
  for (const TRow& r : rows) {
    // This test must stay the same as the one that made the keys: a code passing here without a
    // key would yield a null element, which is used right below.
    TValueTableElement* e = !r.Code.isEmpty() && r.Number > PostNoMinCount ? elementOf.value(r.Code) : other;
    e->Value += r.Number;
    e->Value2 += r.Sales;
  }
  // The period's figures are sums over the rows. With customers counted, someone is counted once
  // per postal row, as the distinct count is made within each group.
  line->SpareElement()->Value = numbers;
  line->SpareElement()->Value2 = sales;
  line->Caption = lines.join(QStringLiteral("\r\n"));
  ClosePostNoTables();
  return line;
}

// ---- postal codes ------------------------------------------------------------------------------

bool TDModuleTransition::OpenPostNoTable() {
  try {
    // Nothing is opened yet: this only settles which table GetPostNoCaption will read, with P_No
    // preferred over PostNo. With neither there, or on an error, the caller shows bare codes.
    UsesNewPostNoTable = TableP_No.Exists();
    if (!UsesNewPostNoTable && !TablePostNo.Exists()) return false;
    return true;
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" 郵便番号の表を開けませんでした: ") + ErrorLogText(e));
    return false;
  }
}

void TDModuleTransition::ClosePostNoTables() {
  TableP_No.Close();
  TablePostNo.Close();
  FQueryPostNo.Close();
}

// Relies on UsesNewPostNoTable, so OpenPostNoTable has to run first. A code that is not found or a
// failing query gives the code itself, so one bad lookup does not stop the whole analysis.
QString TDModuleTransition::GetPostNoCaption(const QString& code) {
  try {
    FQueryPostNo.Close();
    // Both statements name their columns A and B, so the reading below need not know which table
    // was chosen.
    FQueryPostNo.SetSQLText(UsesNewPostNoTable
                                ? QStringLiteral("SELECT City AS A, Town AS B FROM \"P_No.db\" WHERE PostNo=:POSTNO")
                                : QStringLiteral(
                                      "SELECT CityName AS A, Address AS B FROM \"PostNo.db\" WHERE PostNo=:POSTNO"));
    FQueryPostNo.ParamByName(QStringLiteral("POSTNO")).SetAsString(code);
    TDataSetCloser close(FQueryPostNo);
    FQueryPostNo.Open();
    // If several places share the code, the first row gives the caption.
    if (FQueryPostNo.Eof()) return code;
    return FQueryPostNo.FieldByName(QStringLiteral("A")).AsString() + FQueryPostNo.FieldByName(QStringLiteral("B")).AsString();
  } catch (const std::exception& e) {
    AddErrorLogLine(QStringLiteral(" 郵便番号の住所を読めませんでした: ") + ErrorLogText(e));
    return code;
  }
}

QString TDModuleTransition::OmitAddressWords(const QString& text) const {
  // Each word is removed wherever it occurs, in list order. The order can matter: from "港区芝",
  // removing "区" first leaves "港芝", and a later "港区" then finds nothing.
  QString result = text;
  for (const QString& word : OmitWords)
    if (!word.isEmpty()) result.remove(word);
  return result;
}

// ---- months --------------------------------------------------------------------------------------

void TDModuleTransition::CopyWorkTable(TTable& table, TBatchMove& move, const QString& sql, int startShopID,
                                       int endShopID, TDateTime start, TDateTime end) {
  // The query is closed again when the copy is done or has failed, so its next user finds it free.
  TDataSetCloser close(QueryTool);
  QueryTool.Close();
  QueryTool.SetSQLText(sql);
  TParams& params = QueryTool.Params();
  // FindParam is used because not every statement has all four parameters: the sales table's
  // statement names no shops.
  if (TParam* p = params.FindParam(QStringLiteral("STARTSHOPID"))) p->SetAsInteger(startShopID);
  if (TParam* p = params.FindParam(QStringLiteral("ENDSHOPID"))) p->SetAsInteger(endShopID);
  if (TParam* p = params.FindParam(QStringLiteral("START"))) p->SetAsDateTime(start);
  if (TParam* p = params.FindParam(QStringLiteral("END"))) p->SetAsDateTime(end);
  // The table is closed first, as the copy is about to replace what it holds.
  table.Close();
  // The destination stays changed after the call; callers sharing a move between tables have to
  // set it back.
  move.Destination = &table;
  move.Execute();
}

// Prepares the work tables that MonthlySQL reads, and must run with the same kind, because the
// columns of ~Tran_01 depend on it. Period and staff filter are applied here only; the monthly
// statement does not repeat them.
void TDModuleTransition::BuildTransitionTables(uint8_t kind, int startShopID, int endShopID, int staffID,
                                               TDateTime firstMonth, TDateTime lastMonth) {
  // Any day of a month may be passed, as the period is widened to whole months.
  const TDateTime start = StartOfTheMonth(firstMonth);
  const TDateTime end = EndOfTheMonth(lastMonth) + EncodeTime(23, 59, 59, 999);
  QString lines;
  if (kind == 4 || kind == 5) {
    // Each line with the visit type it belongs to: a slip with two visit types adds its
    // lines once.
    lines = QStringLiteral(
                "SELECT D.ShopID, D.SlipID, D.VisitTypeID, D.CategoryID, D.SalesWithoutTax, V.CustomerTypeID, "
                "D.\"Date\", EXTRACT(YEAR FROM D.\"Date\") AS Y, EXTRACT(MONTH FROM D.\"Date\") AS M\r\n"
                "FROM \"%1\" D LEFT OUTER JOIN \"Slip_V.db\" V ON (D.ShopID=V.ShopID AND D.SlipID=V.SlipID AND "
                "D.VisitTypeID=V.VisitTypeID)\r\n"
                "WHERE D.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND D.\"Date\" BETWEEN :START AND :END")
                .arg(kind == 5 ? QStringLiteral("Slip_I.db") : QStringLiteral("Slip_T.db"));
  } else if (kind == 10) {
    // The spend bands of a visit type take the slip's sex along.
    lines = QStringLiteral(
        "SELECT V.ShopID, V.SlipID, V.VisitTypeID, V.CustomerTypeID, V.TechSalesWithoutTax, V.ItemSalesWithoutTax, "
        "V.TechSalesWithoutTax+V.ItemSalesWithoutTax AS TotalSalesWithoutTax, R.Sexuality, V.StaffID, "
        "V.NamedStaffID, V.CustomerShopID, V.CustomerID, V.\"Date\", EXTRACT(YEAR FROM V.\"Date\") AS Y, "
        "EXTRACT(MONTH FROM V.\"Date\") AS M\r\n"
        "FROM \"Slip_V.db\" V LEFT OUTER JOIN \"Slip_R.db\" R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID)\r\n"
        "WHERE V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND V.\"Date\" BETWEEN :START AND :END AND "
        "(V.IsClaim IS NULL OR V.IsClaim=false)");
  } else {
    // The other kinds take the sex from the customer's or the slip's own record.
    lines = QStringLiteral(
        "SELECT V.ShopID, V.SlipID, V.VisitTypeID, V.CustomerTypeID, V.TechSalesWithoutTax, V.ItemSalesWithoutTax, "
        "V.TechSalesWithoutTax+V.ItemSalesWithoutTax AS TotalSalesWithoutTax, V.StaffID, V.NamedStaffID, "
        "V.CustomerShopID, V.CustomerID, V.\"Date\", EXTRACT(YEAR FROM V.\"Date\") AS Y, "
        "EXTRACT(MONTH FROM V.\"Date\") AS M\r\n"
        "FROM \"Slip_V.db\" V\r\n"
        "WHERE V.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND V.\"Date\" BETWEEN :START AND :END AND "
        "(V.IsClaim IS NULL OR V.IsClaim=false)");
  }
  // All three statements end inside their WHERE clause and have an alias V, so the staff filter
  // can be appended to each. For the category lines it also drops those without a visit-type row,
  // whose V.StaffID is empty.
  if (staffID > 0) lines += QStringLiteral("\r\n AND V.StaffID=%1").arg(staffID);
  CopyWorkTable(TableTran_01, BMPre_01, lines, startShopID, endShopID, start, end);
  // The slips are read by the kinds keyed on the slip or its day without a visit type; the
  // others count the visit-type or category lines alone.
  if (kind != 2 && kind != 7 && kind != 8 && kind != 10) {
    BMPre_01.Destination = &TableTran_01;
    return;
  }
  // One row per slip, with the slip's own customer type, staff member and sales, for figures not
  // limited to a visit type.
  QString slips = QStringLiteral(
      "SELECT R.ShopID, R.SlipID, R.CustomerTypeID, R.TechSalesWithoutTax, R.ItemSalesWithoutTax, "
      "R.TotalSalesWithoutTax, R.Sexuality, R.StaffID, R.NamedStaffID, R.IsShopCustomer, R.CustomerShopID, "
      "R.CustomerID, R.CustomerKey, R.\"Date\", EXTRACT(YEAR FROM R.\"Date\") AS Y, EXTRACT(MONTH FROM R.\"Date\") AS M\r\n"
      "FROM \"Slip_R.db\" R\r\n"
      "WHERE R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID AND R.\"Date\" BETWEEN :START AND :END AND "
      "(R.IsClaim IS NULL OR R.IsClaim=false)");
  if (staffID > 0) slips += QStringLiteral(" AND R.StaffID=%1").arg(staffID);
  CopyWorkTable(TableTran_02, BMPre_01, slips, startShopID, endShopID, start, end);
  // Sets the shared move back to its usual target after the second table.
  BMPre_01.Destination = &TableTran_01;
}

// Reads the tables of the last BuildTransitionTables call. Sex, customer type and visit type are
// still filtered here, so one build can serve several sets of options.
QString TDModuleTransition::MonthlySQL(uint8_t kind, int startShopID, int endShopID, int options,
                                       const TVisitType* visitType) const {
  const int o = options;
  const bool byType = visitType != nullptr;
  // Only the visit type is filled in, as TdmVisitType reads nothing else from the filter.
  TTransitionFilter f;
  f.VisitTypeID = visitType ? visitType->ID() : 0;
  // Both tables get the alias V, so the conditions below are the same for visit-type rows and for
  // whole slips.
  const QString source = byType ? QStringLiteral("\"~Tran_01.db\" V") : QStringLiteral("\"~Tran_02.db\" V");
  const QString shops = QStringLiteral("V.ShopID BETWEEN %1 AND %2").arg(startShopID).arg(endShopID);
  QString key, sales = QStringLiteral("V.TechSalesWithoutTax"), from, where;
  switch (kind) {
    case 0:
    case 1:
    case 3:
    case 9:
      // The attribute comes from the customer's record here, not from the slip record as in the
      // period statement, and slips without a customer record do not take part.
      key = QStringLiteral("C.") + TdmSlipField(kind);
      // The work tables carry no TechCount, so where no slip record is joined, technique customers
      // are told by technique sales above 0.
      from = QStringLiteral("FROM \"~Tran_01.db\" V, \"Customer.db\" C");
      where = QStringLiteral("WHERE V.CustomerShopID=C.ShopID AND V.CustomerID=C.CustomerID AND ") + shops +
              TdmVisitType(f, QStringLiteral("V")) + SexCondition(o, QStringLiteral("C.Sexuality")) +
              TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND V.TechSalesWithoutTax>0")) +
              TdmNew(o, QStringLiteral("V"));
      break;
    case 2:
      key = QStringLiteral("R.ReasonID");
      // The reason is not among the copied columns, so the slip record is joined again to get it.
      from = QStringLiteral("FROM ") + source + QStringLiteral(", \"Slip_R.db\" R");
      where = QStringLiteral("WHERE V.ShopID=R.ShopID AND V.SlipID=R.SlipID AND ") + shops +
              (byType ? TdmVisitType(f, QStringLiteral("V")) : QString()) +
              TdmNew(o, byType ? QStringLiteral("V") : QStringLiteral("R")) +
              SexCondition(o, QStringLiteral("R.Sexuality")) +
              TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND R.TechCount>0"));
      break;
    case 8:
      key = QStringLiteral("C.ReasonID");
      // The outer join keeps new customers' slips without a customer record; they come back with
      // an empty ID.
      from = QStringLiteral("FROM ") + source +
             QStringLiteral(" LEFT OUTER JOIN \"Customer.db\" C ON (V.CustomerShopID=C.ShopID AND V.CustomerID=C.CustomerID)");
      where = QStringLiteral("WHERE ") + shops + QStringLiteral(" AND V.CustomerTypeID=1") +
              TdmVisitType(f, QStringLiteral("V")) + SexCondition(o, QStringLiteral("C.Sexuality")) +
              TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND V.TechSalesWithoutTax>0")) +
              TdmNew(o, QStringLiteral("V"));
      break;
    case 7:
      // As in the period statement, the weather is that of the shop's day, found by shop and date.
      key = QStringLiteral("D.WeatherID");
      from = QStringLiteral("FROM ") + source +
             QStringLiteral(
                 " LEFT OUTER JOIN \"D_Shop.db\" D ON (V.ShopID=D.ShopID AND V.\"Date\"=D.\"Date\") LEFT OUTER JOIN "
                 "\"Slip_R.db\" R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID)");
      where = QStringLiteral("WHERE ") + shops + (byType ? TdmVisitType(f, QStringLiteral("V")) : QString()) +
              SexCondition(o, QStringLiteral("R.Sexuality")) +
              TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND R.TechCount>0")) + TdmNew(o, QStringLiteral("V"));
      break;
    case 4:
    case 5:
      key = QStringLiteral("V.CategoryID");
      // Category rows have one sales column of their own, so the default set above is replaced.
      sales = QStringLiteral("V.SalesWithoutTax");
      from = QStringLiteral(
          "FROM \"~Tran_01.db\" V LEFT OUTER JOIN \"Slip_R.db\" R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID)");
      where = QStringLiteral("WHERE ") + shops + TdmVisitType(f, QStringLiteral("V")) +
              SexCondition(o, QStringLiteral("R.Sexuality")) +
              TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND R.TechCount>0")) + TdmNew(o, QStringLiteral("V"));
      break;
    case 10:
      key = QStringLiteral("S.SalesRangeID");
      // The total is a column of both work tables, so it need not be added up here as for a visit
      // type's rows in the period statement.
      sales = o & toTotalSales ? QStringLiteral("V.TotalSalesWithoutTax") : QStringLiteral("V.TechSalesWithoutTax");
      // The bands are matched by amount alone, through the BETWEEN test at the end of the
      // conditions.
      from = QStringLiteral("FROM ") + source + QStringLiteral(", \"SalesRange.db\" S");
      where = QStringLiteral("WHERE ") + shops + (byType ? TdmVisitType(f, QStringLiteral("V")) : QString()) +
              SexCondition(o, QStringLiteral("V.Sexuality")) +
              TdmIf(o & toTechCustomersOnly, QStringLiteral(" AND V.TechSalesWithoutTax>0")) +
              TdmNew(o, QStringLiteral("V")) + QStringLiteral(" AND ") + sales +
              QStringLiteral(" BETWEEN S.MinSales AND S.MaxSales");
      break;
    default:
      return {};
  }
  // Each row is one month and one ID. Distinct slips are counted within that group, so a slip with
  // lines in two categories stands in both of their rows.
  return QStringLiteral("SELECT V.Y, V.M, %1 AS ID, %2 AS CNT, SUM(%3) AS Sales\r\n")
             .arg(key, TdmSlips(QStringLiteral("V")), sales) +
         from + QStringLiteral("\r\n") + where + QStringLiteral("\r\nGROUP BY V.Y, V.M, ") + key;
}

std::unique_ptr<TValueTable> TDModuleTransition::GetTransitionTable(uint8_t kind, int startShopID, int endShopID,
                                                                    int options, TDateItemList* months,
                                                                    const TVisitType* visitType) {
  // Postal codes have no monthly form, since their keys exist only after a period has been read.
  if (kind == 6 || !months) return nullptr;
  TNumberedList* keys = KeyList(kind, visitType);
  if (!keys) return nullptr;
  auto table = std::make_unique<TValueTable>(months, keys);
  table->MatchByObject = false;
  QueryTotal.Close();
  // The work tables must already have been built for this kind and these months; nothing here
  // checks that.
  QueryTotal.SetSQLText(MonthlySQL(kind, startShopID, endShopID, options, visitType));
  TDataSetCloser close(QueryTotal);
  QueryTotal.Open();
  TField& y = QueryTotal.FieldByName(QStringLiteral("Y"));
  TField& m = QueryTotal.FieldByName(QStringLiteral("M"));
  TField& id = QueryTotal.FieldByName(QStringLiteral("ID"));
  TField& cnt = QueryTotal.FieldByName(QStringLiteral("CNT"));
  TField& sales = QueryTotal.FieldByName(QStringLiteral("Sales"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    const int year = y.AsInteger(), month = m.AsInteger();
    // A row without a usable date is skipped, as EncodeDate needs a real year and month.
    if (year < 1 || month < 1) continue;
    // Months are looked up by their first day, so year 2024 and month 5 search for 1 May 2024.
    // Months outside the caller's list are passed over.
    TDateItem* item = months->FindByDate(EncodeDate(year, month, 1));
    if (!item) continue;
    // Unlike GetTotalLine, an unknown ID is not looked up in the master data; it counts as having
    // no key.
    const TNumberedObject* key = id.IsNull() ? nullptr : keys->FindByID(id.AsInteger());
    if (key) {
      if (TValueTableElement* cell = table->GetCell(item, key)) {
        // One row per month and ID, so the cell is set and not added to.
        cell->Value = cnt.AsFloat();
        cell->Value2 = sales.AsCurrency().ToDouble();
      }
    } else if (TValueTableElement* extra = table->GetCell(item, nullptr)) {
      // The empty ID and each unknown ID come as separate rows of the same month, so this cell has
      // to add them up.
      extra->Value += cnt.AsFloat();
      extra->Value2 += sales.AsCurrency().ToDouble();
    }
  }
  return table;
}

void TDModuleTransition::BuildSalesTransitionTable(TDateTime firstMonth, TDateTime lastMonth) {
  const TDateTime start = StartOfTheMonth(firstMonth);
  const TDateTime end = EndOfTheMonth(lastMonth) + EncodeTime(23, 59, 59, 999);
  // SlipKey writes shop and slip with leading zeros: shop 3, slip 42 gives "00003-0000000042".
  // That is 5 + 1 + 10 characters, which just fills the CHAR(16).
  const QString sql = QStringLiteral(
      "SELECT V.ShopID, V.SlipID, V.VisitTypeID, V.\"Date\", EXTRACT(YEAR FROM V.\"Date\") AS Y, "
      "EXTRACT(MONTH FROM V.\"Date\") AS M, V.StaffID, V.NamedStaffID, V.CustomerTypeID, V.CustomerID, "
      "V.IsShopCustomer, V.TechSalesWithoutTax, V.ItemSalesWithoutTax, R.CustomerTypeID AS ShopCustomerTypeID, "
      "R.IntroducedType, CAST(printf('%05d-%010d', V.ShopID, V.SlipID) AS CHAR(16)) AS SlipKey\r\n"
      "FROM \"Slip_V.db\" V LEFT OUTER JOIN \"Slip_R.db\" R ON (V.ShopID=R.ShopID AND V.SlipID=R.SlipID)\r\n"
      "WHERE V.\"Date\" BETWEEN :START AND :END AND (V.IsClaim IS NULL OR V.IsClaim=false)");
  // The shop bounds have no effect, as this statement names no shop parameters and CopyWorkTable
  // sets only those it finds; the table covers all shops.
  CopyWorkTable(TableTran_10, BMPre_10, sql, 0, 9999, start, end);
  BMPre_10.Destination = &TableTran_10;
  QueryTool.Close();
  TableTran_10.Close();
}

// Gives the monthly sums straight from Slip_V, without needing the work table; the caller binds
// START and END. NamedCnt counts visit-type rows with a named staff member while CNT counts slips,
// so one slip with two such rows adds 2 to the first and 1 to the second.
QString TDModuleTransition::SalesTransitionMonthsSQL() {
  // A slip's key in the table is its shop and slip numbers written out: counted as one
  // number they tell the same slips apart.
  return QStringLiteral(
      "SELECT EXTRACT(YEAR FROM V.\"Date\") AS Y, EXTRACT(MONTH FROM V.\"Date\") AS M, "
      "COUNT(DISTINCT V.ShopID*10000000000+V.SlipID) AS CNT, COUNT(V.NamedStaffID) AS NamedCnt, "
      "SUM(V.TechSalesWithoutTax) AS TechSales, SUM(V.ItemSalesWithoutTax) AS ItemSales, "
      "SUM(V.TechSalesWithoutTax+V.ItemSalesWithoutTax) AS TotalSales\r\n"
      "FROM \"Slip_V.db\" V\r\n"
      "WHERE V.\"Date\" BETWEEN :START AND :END AND (V.IsClaim IS NULL OR V.IsClaim=false)\r\n"
      "GROUP BY Y, M");
}
