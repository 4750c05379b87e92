/*
 * Turns one cell of a return-rate grid into list buttons and into the SQL and wording of the
 * customer list behind it. ReturnRateCellOf decodes the cell from the grid's objects,
 * RrlSheetParts translates its block and kind into a condition, a cycle and a subject, RrlInner
 * writes the select of customer keys, and RrlOuter wraps it in a select on the customer table.
 * BuildReturnRateList joins these steps and writes the description. Nothing is executed here: a
 * lost list reads "~Lost_01.db", so that table must hold the customers of SQL before LostSQL is
 * run.
 */
#include "analyses/pages/VesmarReturnRateLists.h"

#include "analyses/data/VesmarReturnRateDm.h"
#include "analyses/data/VesmarReturnRateSheets.h"
#include "core/model/CustomerMasters.h"
#include "core/model/TaxRules.h"
#include "reports/VesmarAnalyzes.h"
#include "ui/controls/StringGrid.h"

namespace {

// Block values of column 0's object that stand for no single master entry. They limit the IDs a
// block can carry: a customer type numbered 99 or above would be taken for the total.
constexpr std::intptr_t RrlUnknown = 99;
constexpr std::intptr_t RrlTotal = 100;
// Shares its number with RrlUnknown without a clash, because this one is compared with column 1's
// object and that one with column 0's.
constexpr std::intptr_t RrlCountRow = 99;  // the "客数" row of the customer-type and technique sheets

// Shop 2, customer 15 gives 20000000015, and RrlOuter builds the same number from Customer.db, so
// both formulas must change together. The first field has no alias of its own; the selects put
// "R1." or "R3." in front.
const QString RrlKey = QStringLiteral("CustomerShopID*10000000000+%1.CustomerID");

// Reads 0 outside the grid, the same value as a cell without an object, so callers need no range
// check of their own.
std::intptr_t RrlObject(const TStringGrid* grid, int col, int row) {
  if (col < 0 || row < 0 || col >= grid->ColCount() || row >= grid->RowCount()) return 0;
  return ObjectInt(grid->Objects(col, row));
}

// " AND (x IS NULL OR x NOT IN (listed IDs))": what the unknown block of a list counts.
QString RrlUnlisted(const QString& field, const TNumberedList* list) {
  // With listed IDs 1, 2 and 5 the result is " AND (x IS NULL OR x NOT IN (1,2,5))". The null test
  // is needed because NOT IN is not true for a null.
  QStringList ids;
  if (list)
    for (const TNumberedObject* item : *list) ids << QString::number(item->ID());
  // With nothing listed, every row is unlisted, so no condition is added; an empty IN () would not
  // be valid SQL either.
  if (ids.isEmpty()) return {};
  return QStringLiteral(" AND (%1 IS NULL OR %1 NOT IN (%2))").arg(field, ids.join(u','));
}

// An ID that the list does not hold yields an empty caption, leaving only the fixed words around
// it in the description.
QString RrlCaptionOf(const TNumberedList* list, std::intptr_t id) {
  const TNumberedObject* item = list ? list->FindByID(static_cast<int>(id)) : nullptr;
  return item ? item->GetCaption() : QString();
}

// What a list is made of, sheet by sheet.
struct TRrlParts {
  QString Condition;        // the row's condition on the work table
  bool Visitors = false;    // the row's visitors, else its returners
  bool ByNext = false;      // returners through the return slip ("~Ret_03") and Extra
  QString Extra;            // the kind's condition on the return slip
  bool MatchCustomer = false;  // returners joined also on CustomerID
  // Highest cycle that counts: RrlInner accepts this band and every band with a lower ID.
  int CycleID = 0;
  QString CycleCaption;
  QString Subject;          // the description before "のうち" (visitors: the whole text)
  QString NextWay;          // nominated-staff kinds 3 and up: the way the next visit went
};

// Fills the parts for one cell and returns false when the cell has no list. Conditions start with
// " AND " because RrlInner appends them to a WHERE clause that already holds the month.
bool RrlSheetParts(const TReturnRateListInput& in, TRrlParts& p) {
  const TReturnRateCell& cell = in.Cell;
  // The cycle comes from one of two places. On the customer-type and technique sheets each return
  // row is itself a cycle and its kind is the cycle ID; the other sheets use the cycle chosen on
  // the page.
  const auto pageCycle = [&] {
    p.CycleID = in.Cycle ? in.Cycle->ID() : 0;
    p.CycleCaption = in.Cycle ? in.Cycle->GetCaption() : QString();
  };
  const auto rowCycle = [&] {
    const TCycle* band = CycleList->FindByID(static_cast<int>(cell.Kind));
    p.CycleID = static_cast<int>(cell.Kind);
    p.CycleCaption = band ? band->GetCaption() : QString();
  };
  switch (in.Sheet) {
    case TReturnRateSheet::CustomerType: {
      // Groups from 99 up are the total row: no customer-type condition, while the named or free
      // filter below still applies.
      if (cell.Group < RrlUnknown) {
        p.Condition = QStringLiteral(" AND R1.CustomerTypeID=%1").arg(cell.Group);
        p.Subject = RrlCaptionOf(CustomerTypeList, cell.Group) + QStringLiteral("客");
      } else {
        p.Subject = QStringLiteral("総客");
      }
      if (in.NamedType == 1) p.Condition += QStringLiteral(" AND R1.NamedStaffID>0");
      if (in.NamedType == 2) p.Condition += QStringLiteral(" AND R1.NamedStaffID IS NULL");
      p.Visitors = cell.Kind == RrlCountRow;
      if (!p.Visitors) rowCycle();
      return true;
    }
    case TReturnRateSheet::Tech: {
      const TLargeCategoryAnalyzeItem* item = LargeCategoryAnalyzeItemList->FindByID(static_cast<int>(cell.Group));
      const QString condition = TDModuleReturnRate::BuildLargeCategoryCondition(item);
      // An empty condition must stop here, since the list would otherwise hold the month's
      // customers of every technique.
      if (!item || condition.isEmpty()) return false;
      p.Condition = QStringLiteral(" AND ") + condition;
      p.Subject = item->GetCaption() + QStringLiteral("客");
      p.Visitors = cell.Kind == RrlCountRow;
      if (!p.Visitors) rowCycle();
      return true;
    }
    case TReturnRateSheet::Age:
    case TReturnRateSheet::Blood:
    case TReturnRateSheet::Job:
    case TReturnRateSheet::Reason: {
      const std::intptr_t g = cell.Group;
      const QString customer = QStringLiteral("の顧客");
      // The total block leaves the condition empty and so takes in all of the month's visitors or
      // returners.
      if (g == RrlTotal) {
        p.Subject = QStringLiteral("顧客");
      } else if (in.Sheet == TReturnRateSheet::Age) {
        if (g == RrlUnknown) {
          // Mirrors how the unknown block is counted, as what remains after bands 0 to 7, so a
          // stored value outside those bands belongs here too.
          p.Condition = QStringLiteral(" AND (R1.Age2 IS NULL OR R1.Age2 NOT BETWEEN 0 AND 7)");
          p.Subject = QStringLiteral("年代不明の顧客");
        } else {
          p.Condition = QStringLiteral(" AND R1.Age2=%1").arg(g);
          // Age2 holds the decade: block 3 selects Age2=3 and reads "30代の顧客".
          p.Subject = QStringLiteral("%1代の顧客").arg(g * 10);
        }
      } else if (in.Sheet == TReturnRateSheet::Blood) {
        // Unknown blood type is stored as 0 in the work table, so block 99 is translated to 0 for
        // both the condition and the name.
        p.Condition = QStringLiteral(" AND R1.BloodType=%1").arg(g == RrlUnknown ? 0 : g);
        p.Subject = GetBloodTypeName(g == RrlUnknown ? 0 : static_cast<int>(g), QStringLiteral("型")) + customer;
      } else if (in.Sheet == TReturnRateSheet::Job) {
        if (g == RrlUnknown) {
          p.Condition = RrlUnlisted(QStringLiteral("R1.JobID"), JobList);
          p.Subject = QStringLiteral("職業不明の顧客");
        } else {
          p.Condition = QStringLiteral(" AND R1.JobID=%1").arg(g);
          p.Subject = RrlCaptionOf(JobList, g) + customer;
        }
      } else {
        if (g == RrlUnknown) {
          p.Condition = RrlUnlisted(QStringLiteral("R1.ReasonID"), ReasonList);
          p.Subject = QStringLiteral("来店動機未入力の顧客");
        } else {
          p.Condition = QStringLiteral(" AND R1.ReasonID=%1").arg(g);
          p.Subject = RrlCaptionOf(ReasonList, g) + customer;
        }
      }
      // On the attribute sheets kind 1 is the visitor row; any other kind is treated as returners
      // within the page's cycle.
      p.Visitors = cell.Kind == 1;
      p.MatchCustomer = true;
      pageCycle();
      return true;
    }
    case TReturnRateSheet::Named: {
      const bool named = cell.Group == 1;
      p.Condition = named ? QStringLiteral(" AND R1.NamedStaffID>0") : QStringLiteral(" AND R1.NamedStaffID IS NULL");
      p.Subject = named ? QStringLiteral("指名客") : QStringLiteral("フリー客");
      p.Visitors = cell.Kind == 1;
      p.MatchCustomer = true;
      pageCycle();
      // Kinds below 3 need only the block's condition. From 3 on, the row also says how the next
      // visit went, which needs the staff fields of "~Ret_03".
      if (cell.Kind < 3) return true;
      struct TNextKind {
        int Kind;
        const char* Condition;
        const char* Way;
      };
      // For customers who named their staff: next visit naming the same person, naming another, or
      // naming nobody. A comparison with a null is not true in SQL, so kind 4 leaves out the free
      // visits of kind 5.
      static const TNextKind namedKinds[] = {
          {3, " AND R1.NamedStaffID=R3.NamedStaffID", "同じ担当者の指名で"},
          {4, " AND R1.NamedStaffID<>R3.NamedStaffID", "別の担当者の指名で"},
          {5, " AND R3.NamedStaffID IS NULL", "フリーで"},
      };
      // For free customers the comparison starts from StaffID, the person who served them, as they
      // have no NamedStaffID. There are four outcomes, same or other staff, each named or free.
      static const TNextKind freeKinds[] = {
          {3, " AND R1.StaffID=R3.NamedStaffID", "同じ担当者を指名で"},
          {4, " AND R1.StaffID=R3.StaffID AND R3.NamedStaffID IS NULL", "同じ担当者をフリーで"},
          {5, " AND R1.StaffID<>R3.NamedStaffID", "別の担当者を指名で"},
          {6, " AND R1.StaffID<>R3.StaffID AND R3.NamedStaffID IS NULL", "別の担当者をフリーで"},
      };
      // The two tables differ in length, so the chosen one is copied into a vector to give the
      // loop a single type. A kind found in neither gives no list.
      for (const TNextKind& k : named ? std::vector<TNextKind>(std::begin(namedKinds), std::end(namedKinds))
                                      : std::vector<TNextKind>(std::begin(freeKinds), std::end(freeKinds)))
        if (k.Kind == cell.Kind) {
          p.ByNext = true;
          p.Extra = QString::fromUtf8(k.Condition);
          p.NextWay = QString::fromUtf8(k.Way);
          return true;
        }
      return false;
    }
    // Neither sheet has customer lists, so both fall through to false.
    case TReturnRateSheet::Staff:
    case TReturnRateSheet::CycleGraph:
      break;
  }
  return false;
}

// The inner select of a list: the customer keys of the row's visitors or returners.
QStringList RrlInner(const TReturnRateListInput& in, const TRrlParts& p, bool visitors, bool withExtra) {
  const TReturnRateCell& cell = in.Cell;
  // The alias marker appears twice and arg replaces both: R1, 2024 and 3 give " AND R1.Y=2024 AND
  // R1.M=3".
  const QString month = QStringLiteral(" AND %1.Y=%2 AND %1.M=%3");
  QStringList lines;
  // The technique table carries its own Span to the next visit, so returners need no join with a
  // second slip table, only with the cycle bands.
  if (in.Sheet == TReturnRateSheet::Tech) {
    if (visitors) {
      lines << QStringLiteral("SELECT R3.") + RrlKey.arg(QStringLiteral("R3")) +
                   QStringLiteral(" FROM \"~Ret_Tech_03.db\" R3");
      lines << QStringLiteral("WHERE R3.Y=%1 AND R3.M=%2").arg(cell.Year).arg(cell.Month) + p.Condition;
    } else {
      lines << QStringLiteral("SELECT R3.") + RrlKey.arg(QStringLiteral("R3")) +
                   QStringLiteral(" FROM \"~Ret_Tech_03.db\" R3, \"Cycle.db\" CL");
      // Cycle.db is joined without a key: a row passes once its Span falls in a band whose ID is
      // at most the row's cycle. Figures are therefore cumulative, and cycle 3 also lists those
      // who returned in bands 1 and 2.
      lines << QStringLiteral("WHERE (R3.Span BETWEEN CL.MinDays AND CL.MaxDays)") +
                   month.arg(QStringLiteral("R3")).arg(cell.Year).arg(cell.Month) + p.Condition +
                   QStringLiteral(" AND CL.CycleID<=%1").arg(p.CycleID);
    }
    return lines;
  }
  if (visitors) {
    lines << QStringLiteral("SELECT R1.") + RrlKey.arg(QStringLiteral("R1")) + QStringLiteral(" FROM \"~Ret_01.db\" R1");
    lines << QStringLiteral("WHERE R1.Y=%1 AND R1.M=%2").arg(cell.Year).arg(cell.Month) + p.Condition;
    return lines;
  }
  // Both tables are joined to the starting visit in the same way; R3 is taken when the kind's
  // condition looks at the staff of the next visit.
  const QString next = p.ByNext ? QStringLiteral("R3") : QStringLiteral("R2");
  lines << QStringLiteral("SELECT R1.") + RrlKey.arg(QStringLiteral("R1")) + QStringLiteral(" FROM \"~Ret_01.db\" R1, ") +
               (p.ByNext ? QStringLiteral("\"~Ret_03.db\" R3") : QStringLiteral("\"~Ret_02.db\" R2")) +
               QStringLiteral(", \"Cycle.db\" CL");
  QString join = QStringLiteral("WHERE R1.ShopID=%1.ShopID AND R1.SlipID=%1.SlipID AND R1.VisitTypeID=%1.VisitTypeID").arg(next);
  if (p.MatchCustomer) join += QStringLiteral(" AND R1.CustomerID=%1.CustomerID").arg(next);
  lines << join;
  // Subtracting the dates gives the days between the two visits, which must lie in an accepted
  // band. The month is tested on R1, so customers belong to the month they started from, whenever
  // they came back.
  lines << QStringLiteral(" AND (%1.D-R1.\"Date\" BETWEEN CL.MinDays AND CL.MaxDays)").arg(next) +
               month.arg(QStringLiteral("R1")).arg(cell.Year).arg(cell.Month) + p.Condition +
               (withExtra ? p.Extra : QString()) + QStringLiteral(" AND CL.CycleID<=%1").arg(p.CycleID);
  return lines;
}

// Any value but 0 and 1 means both sexes and gives an empty text, which the callers take as no
// condition.
QString RrlSexCode(int sexuality) {
  return sexuality == 0 || sexuality == 1 ? QString::number(sexuality) : QString();
}

// Outer select of every column of the customers whose key the inner select gives.
QStringList RrlOuter(const QStringList& inner, const QString& innerSex, const QString& customerSex) {
  QStringList lines;
  lines << QStringLiteral("SELECT C.* FROM \"Customer.db\" C");
  lines << QStringLiteral("WHERE (C.ShopID*10000000000+C.CustomerID) IN (");
  lines << inner;
  // Appended to the last inner line, so every branch of RrlInner has to end inside its WHERE
  // clause.
  if (!innerSex.isEmpty()) lines.last() += innerSex;
  lines << QStringLiteral(")");
  if (!customerSex.isEmpty()) lines << customerSex;
  return lines;
}

}  // namespace

TReturnRateButtons CustomerTypeCellButtons(const TStringGrid* grid, int col, int row, bool totalPair) {
  TReturnRateButtons b;
  if (!grid || row < 1 || RrlObject(grid, 0, row) == 0 || RrlObject(grid, col, 0) == 0) return b;
  // The last two columns are the total pair, which belongs to no single month.
  if (totalPair && col >= grid->ColCount() - 2) return b;
  b.Returns = true;
  // Return rows carry a cycle ID below 99; the count row has nobody to lose.
  b.Lost = RrlObject(grid, 1, row) < RrlCountRow;
  return b;
}

TReturnRateButtons AttributeCellButtons(const TStringGrid* grid, int col, int row, bool named) {
  TReturnRateButtons b;
  if (!grid || row < 1 || row >= grid->RowCount() || RrlObject(grid, col, 0) == 0) return b;
  const std::intptr_t kind = RrlObject(grid, 1, row);
  b.Returns = true;
  // Kind 1 is the visitor row. The nominated-staff grid has further return rows above kind 2, and
  // these offer a lost list as well.
  b.Lost = named ? kind >= 2 : kind == 2;
  return b;
}

TReturnRateCell ReturnRateCellOf(const TStringGrid* grid, int col, int row) {
  TReturnRateCell cell;
  const std::intptr_t ym = RrlObject(grid, col, 0);
  cell.Year = static_cast<int>(ym / 100);
  // 202403 splits into year 2024 and month 3. A column without a month gives year 0 and month 0.
  cell.Month = static_cast<int>(ym - cell.Year * 100);
  cell.Group = RrlObject(grid, 0, row);
  cell.Kind = RrlObject(grid, 1, row);
  return cell;
}

bool BuildReturnRateList(const TReturnRateListInput& in, bool lost, TReturnRateListText& out) {
  TRrlParts p;
  if (!RrlSheetParts(in, p)) return false;
  // Both refusals come before out is touched, so a caller's earlier text survives a false result.
  if (lost && p.Visitors) return false;
  const bool customerSheets = in.Sheet == TReturnRateSheet::CustomerType || in.Sheet == TReturnRateSheet::Tech;
  const QString sex = RrlSexCode(in.Sexuality);
  // The alias must match the inner select: the technique sheet reads only R3, the others start
  // from R1.
  const QString workSex = sex.isEmpty() ? QString()
                          : in.Sheet == TReturnRateSheet::Tech ? QStringLiteral(" AND R3.Sexuality=") + sex
                                                               : QStringLiteral(" AND R1.Sexuality=") + sex;
  const QString customerSex = sex.isEmpty() ? QString() : QStringLiteral(" AND C.Sexuality=") + sex;

  out = {};
  out.Caption = p.Visitors ? QStringLiteral("来店客") : QStringLiteral("再来客");
  // The sex is tested once, either outside on the customer record or inside on the work table,
  // depending on the sheet.
  out.SQL = RrlOuter(RrlInner(in, p, p.Visitors, true), customerSheets ? QString() : workSex,
                     customerSheets ? customerSex : QString());

  QString first = QStringLiteral("%1年%2月の").arg(in.Cell.Year).arg(in.Cell.Month);
  if (p.Visitors) {
    first += p.Subject;
  } else {
    first += p.Subject + QStringLiteral("のうち") + p.NextWay + p.CycleCaption +
             (lost ? QStringLiteral("で戻らなかった顧客") : QStringLiteral("で戻ってきた顧客"));
  }
  QString second = in.VisitTypeText + u' ' + in.StaffText;
  if (!sex.isEmpty()) second += u' ' + GetSexName(in.Sexuality) + QStringLiteral("性");
  if (in.Sheet == TReturnRateSheet::CustomerType && in.NamedType == 1) second += QStringLiteral("(指名のみ)");
  if (in.Sheet == TReturnRateSheet::CustomerType && in.NamedType == 2) second += QStringLiteral("(フリーのみ)");
  out.Description = first + QStringLiteral("\r\n") + second;

  if (lost) {
    // The starting set: the row's visitors, or on the nominated-staff sheet beyond kind 2
    // the block's returners; less the customers of the return list.
    const bool fromReturners = in.Sheet == TReturnRateSheet::Named && in.Cell.Kind >= 3;
    // The last argument drops the kind's own staff condition. For kind 3 the set is everyone in
    // the block who returned within the cycle, and subtracting those who named the same staff
    // leaves those who returned another way.
    out.LostSQL = RrlOuter(RrlInner(in, p, !fromReturners, false), workSex, QString());
    // Added after the closing bracket of the key list, so it narrows the outer select; the
    // subtraction works on the same shop and number key.
    out.LostSQL << QStringLiteral(
        " AND NOT ((C.ShopID*10000000000+C.CustomerID) IN (SELECT L.ShopID*10000000000+L.CustomerID FROM "
        "\"~Lost_01.db\" L))");
    out.Caption = QStringLiteral("失客");
  }
  return true;
}
