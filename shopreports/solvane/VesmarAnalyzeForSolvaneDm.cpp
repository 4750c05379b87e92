/*
 * Builds the staff results table in memory: each step runs one grouped query and writes its
 * figures into the CDSStaff row of the staff ID, so the steps meet only through that ID. Nearly
 * every write goes through UpdateSolvaneRow, which finds or makes the row, lets the caller fill in
 * fields and posts it. The kSolvaneFields table drives the field definitions, the formats, the
 * filling of empty figures and the list of amounts the page converts. The unit prices and ratios
 * are worked out last, from the counts and sums the earlier steps left in the rows.
 */
#include "shopreports/solvane/VesmarAnalyzeForSolvaneDm.h"

#include "reports/VesmarReturnRateDm.h"
#include "core/model/ShopClasses.h"
#include "core/settings/VesmarEnvironments.h"
#include "platform/db/DbError.h"
#include "reports/VesmarOriginalSheet.h"

#include <exception>
#include <functional>

namespace {

// 'N' the staff ID, 'T' the name, 'C' a count, '$' an amount, '%' a ratio.
struct TSolvaneField {
  // The dataset field name, and also the key by which the build steps look the field up. A rename
  // here has to be made in the string literals of those steps too.
  const char* Name;
  // Decides three things together: the field type made in the constructor, the display format, and
  // whether an empty figure is filled with a zero amount, float or integer.
  char Kind;
  // False for fields that are filled like the others but not displayed. The customer counts by
  // treatment, for example, serve as the numerators of the ratio fields.
  bool Shown;
};

// The ID and the name have to stay the first two entries, because the page fixes its first two
// grid columns and treats them as always shown. The page stores its column choice by position, so
// a change of order here also changes what a stored choice means.
const TSolvaneField kSolvaneFields[] = {
    {"ID", 'N', true},           {"担当者", 'T', true},       {"技術売上", '$', true},     {"店販売上", '$', true},
    {"総売上", '$', true},       {"技術客数", 'C', true},     {"総客数", 'C', true},       {"技術単価", '$', true},
    {"総単価", '$', true},       {"M技術売上", '$', true},    {"M総売上", '$', true},      {"M技術客数", 'C', true},
    {"M総客数", 'C', true},      {"M技術単価", '$', true},    {"M総単価", '$', true},      {"L技術売上", '$', true},
    {"L総売上", '$', true},      {"L技術客数", 'C', true},    {"L総客数", 'C', true},      {"L技術単価", '$', true},
    {"L総単価", '$', true},      {"新規客数", 'C', true},     {"紹介客数", 'C', true},     {"新規再来率", '%', true},
    {"再来固定率", '%', false},  {"固定再来率", '%', false},  {"総再来率", '%', true},     {"Mパーマ比率", '%', true},
    {"Lパーマ比率", '%', true},  {"Mカラー比率", '%', true},  {"Lカラー比率", '%', true},  {"Mトリート比率", '%', true},
    {"Lトリート比率", '%', true}, {"Mパーマ客数", 'C', false}, {"Lパーマ客数", 'C', false}, {"Mカラー客数", 'C', false},
    {"Lカラー客数", 'C', false}, {"Mトリート客数", 'C', false}, {"Lトリート客数", 'C', false}, {"クレーム数", 'C', false},
};

QString SolvaneText(const char* text) { return QString::fromUtf8(text); }

// The ladies' weight of a slip: 1 for a female customer, 0 for any other.
const char* const kSolvaneLady = "(CASE WHEN R.Sexuality = 1 THEN 1 ELSE 0 END)";
// The NULL test is needed because NULL = FALSE is not true in SQL. Without it a slip with an empty
// IsClaim would fall to the ELSE branches below: it would be missing from TotalCount and be
// counted in ClaimCount.
const char* const kSolvaneNoClaim = "(R.IsClaim IS NULL OR R.IsClaim = FALSE)";

}  // namespace

// Filled once at program start from the '$' entries of the table, which stands in the same source
// file and is constant data, so it is ready by then. An amount field added to the table joins the
// tax conversion without a change here.
const QStringList TDModuleAnalyzeForSolvane::AmountFields = [] {
  QStringList names;
  for (const TSolvaneField& f : kSolvaneFields)
    if (f.Kind == '$') names << SolvaneText(f.Name);
  return names;
}();

// Defines the fields in table order. Both components are made through AddComponent and held by
// reference, so they have to exist before the body runs.
TDModuleAnalyzeForSolvane::TDModuleAnalyzeForSolvane()
    : CDSStaff(AddComponent<TMemDataSet>(QStringLiteral("CDSStaff"))),
      QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))) {
  for (const TSolvaneField& f : kSolvaneFields) {
    switch (f.Kind) {
      case 'N':
        // A small integer, so staff IDs have to fit into 16 bits.
        CDSStaff.AddFieldDef(SolvaneText(f.Name), TFieldType::ftSmallint);
        break;
      case 'T':
        CDSStaff.AddFieldDef(SolvaneText(f.Name), TFieldType::ftString, 40);
        break;
      case 'C':
        // Counts use the wider integer type, unlike the ID, because they grow with the period and
        // the number of shops.
        CDSStaff.AddFieldDef(SolvaneText(f.Name), TFieldType::ftInteger);
        break;
      case '$':
        CDSStaff.AddFieldDef(SolvaneText(f.Name), TFieldType::ftCurrency);
        break;
      // Takes every kind not named above, which in the table is '%' alone. A new kind needs its
      // own case, or it silently becomes a float field.
      default:
        CDSStaff.AddFieldDef(SolvaneText(f.Name), TFieldType::ftFloat);
    }
  }
}

TDModuleAnalyzeForSolvane* GetDModuleAnalyzeForSolvane() { return GetDataModuleInstance<TDModuleAnalyzeForSolvane>(); }

namespace {

// The row of the ID (appended with the ID alone when missing), changed and posted; a row
// that cannot be posted is given up (the error log says why) and the build goes on.
void UpdateSolvaneRow(TMemDataSet& set, int staffID, const std::function<void()>& change) {
  // Slips grouped under no valid staff ID get no row, so their figures appear neither on a staff
  // line nor in a total taken over the rows.
  if (staffID <= 0) return;
  // Only database errors are caught, and for one row at a time; any other exception still ends the
  // build.
  try {
    EditOrAppendByID(set, staffID);
    change();
    PostResultRow(set);
  } catch (const EDatabaseError& error) {
    AddErrorLogLine(QStringLiteral("スタッフ成績の行を書けませんでした（スタッフ %1）: %2").arg(staffID).arg(ErrorLogText(error)));
  }
}

}  // namespace

// Writes one rate field per customer type. A staff member met here for the first time gets a row
// with only an ID, which is why this has to run before the last step of BuildStaffTotals names the
// rows.
void TDModuleAnalyzeForSolvane::StoreReturnRates(int year, int month) {
  const TSalaryEnv& salary = Environment->Salary;
  // Indexed by the customer type itself, 0 being all types. The order of the types requested below
  // therefore does not matter, but each has to lie between 0 and 3.
  const char* const fields[] = {"総再来率", "新規再来率", "再来固定率", "固定再来率"};  // by customer type
  // The month's visits are gathered once for the four customer types.
  GetDModuleReturnRate()->ReadReturnRatesByStaff(
      static_cast<uint16_t>(year), static_cast<uint16_t>(month), {1, 2, 3, 0}, salary.DaysOfReturnRate,
      salary.VisitTypeOfReturnRate, 0, 1, [&](int customerType, TQuery& q) {
        TField& field = CDSStaff.FieldByName(QString::fromUtf8(fields[customerType]));
        for (; !q.Eof(); q.Next()) {
          // Both numbers are read before the row is changed. With 30 customers and 12 returns the
          // field gets 40, a percentage and not a fraction. With no customers the rate stays empty
          // and the last build step turns it into 0.
          const int customers = q.FieldByName(QStringLiteral("CustomerCount")).AsInteger();
          const int returns = q.FieldByName(QStringLiteral("ReturnCount")).AsInteger();
          UpdateSolvaneRow(CDSStaff, q.FieldByName(QStringLiteral("StaffID")).AsInteger(), [&] {
            if (customers > 0) field.SetAsFloat(double(returns) / customers * 100);
          });
        }
      });
}

// Rebuilds CDSStaff from nothing on every call. The first query creates the rows of active staff,
// the next ones add figures and further rows, and the closing loop needs all of them finished,
// since it names the rows and divides by their counts.
void TDModuleAnalyzeForSolvane::BuildStaffTotals(int StartShopID, int EndShopID, TDateTime StartDate,
                                                 TDateTime EndDate) {
  ResetResultSet(CDSStaff);
  for (const TSolvaneField& f : kSolvaneFields) {
    TField& field = CDSStaff.FieldByName(SolvaneText(f.Name));
    // Set for each field from the table, so the working counts stay in the dataset for the ratios
    // while being marked as not visible.
    field.Visible = f.Shown;
    if (f.Kind == 'N' || f.Kind == 'C') field.DisplayFormat = QStringLiteral(",0");
    if (f.Kind == '%') field.DisplayFormat = QStringLiteral(",0.0%");
  }
  const auto field = [this](const char* n) -> TField& { return CDSStaff.FieldByName(SolvaneText(n)); };
  const auto value = [this](const char* n) -> TField& { return QueryTotal.FieldByName(SolvaneText(n)); };
  // One query object serves all the statements, so each result has to be read to its end before
  // the next call. Every statement has to contain the four range parameters or the subset its text
  // uses.
  const auto open = [&](const QString& sql) {
    QueryTotal.Close();
    QueryTotal.SetSQLText(sql);
    SetSheetRangeParams(QueryTotal, StartShopID, EndShopID, StartDate, EndDate);
    QueryTotal.Open();
  };
  TDataSetCloser closer(QueryTotal);

  // 1. The active staff of the shop range.
  open(QStringLiteral("SELECT S.StaffID, S.FamilyName, S.FirstName FROM \"Staff.db\" S "
                      "WHERE (S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (S.Status = 0 OR S.Status IS NULL) "
                      "AND (S.StaffID > 0) ORDER BY S.StaffID"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    // With both name parts empty this yields a single space, not an empty string. The last step
    // therefore trims the name before it decides that one is missing.
    const QString name = value("FamilyName").AsString() + u' ' + value("FirstName").AsString();
    UpdateSolvaneRow(CDSStaff, value("StaffID").AsInteger(), [&] { field("担当者").SetAsString(name); });
  }

  const QString lady = QString::fromLatin1(kSolvaneLady);
  const QString noClaim = QString::fromLatin1(kSolvaneNoClaim);
  const QString range = QStringLiteral("(R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                       "AND (R.\"Date\" BETWEEN :START AND :END)");
  // 2. Sales (claims included) and the slips without claims.
  open(QStringLiteral("SELECT R.StaffID, SUM(R.TechSalesWithoutTax) AS TechSales, "
                      "SUM(R.ItemSalesWithoutTax) AS ItemSales, SUM(R.TotalSalesWithoutTax) AS TotalSales, "
                      "SUM(R.TechSalesWithoutTax * %1) AS LTechSales, SUM(R.TotalSalesWithoutTax * %1) AS LTotalSales, "
                      "SUM(CASE WHEN %2 THEN 1 ELSE 0 END) AS TotalCount, "
                      "SUM(CASE WHEN %2 THEN %1 ELSE 0 END) AS LTotalCount, "
                      "SUM(CASE WHEN %2 THEN 0 ELSE 1 END) AS ClaimCount "
                      "FROM \"Slip_R.db\" R WHERE %3 GROUP BY R.StaffID")
           .arg(lady, noClaim, range));
  // Replaces nothing from the first step: a staff member who already has a row gets the sales
  // added to it, and one who is inactive or from another shop gets a new row.
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    const Currency tech = value("TechSales").AsCurrency(), item = value("ItemSales").AsCurrency();
    const Currency total = value("TotalSales").AsCurrency();
    const Currency lTech = value("LTechSales").AsCurrency(), lTotal = value("LTotalSales").AsCurrency();
    const int count = value("TotalCount").AsInteger(), lCount = value("LTotalCount").AsInteger();
    const int claims = value("ClaimCount").AsInteger();
    UpdateSolvaneRow(CDSStaff, value("StaffID").AsInteger(), [&] {
      field("技術売上").SetAsCurrency(tech);
      field("店販売上").SetAsCurrency(item);
      field("総売上").SetAsCurrency(total);
      field("L技術売上").SetAsCurrency(lTech);
      field("L総売上").SetAsCurrency(lTotal);
      // The men's figure is what remains after the ladies' share, so the two always add up to the
      // total. With 300,000 in all and 180,000 for ladies, 120,000 is left.
      field("M技術売上").SetAsCurrency(tech - lTech);
      field("M総売上").SetAsCurrency(total - lTotal);
      field("総客数").SetAsInteger(count);
      field("クレーム数").SetAsInteger(claims);
      field("L総客数").SetAsInteger(lCount);
      field("M総客数").SetAsInteger(count - lCount);
    });
  }

  // 3. Technical slips (no claims) with the new customers and the perm, colour and
  // treatment slips.
  open(QStringLiteral("SELECT R.StaffID, COUNT(R.SlipID) AS TechCount, SUM(%1) AS LTechCount, "
                      "SUM(CASE WHEN R.CustomerTypeID = 1 THEN 1 ELSE 0 END) AS NewCount, "
                      "SUM(CASE WHEN R.LargeTechCategory_03 <> 0 THEN 1 ELSE 0 END) AS PermCount, "
                      "SUM(CASE WHEN R.LargeTechCategory_03 <> 0 THEN %1 ELSE 0 END) AS LPermCount, "
                      "SUM(CASE WHEN R.LargeTechCategory_02 <> 0 THEN 1 ELSE 0 END) AS ColorCount, "
                      "SUM(CASE WHEN R.LargeTechCategory_02 <> 0 THEN %1 ELSE 0 END) AS LColorCount, "
                      "SUM(CASE WHEN R.LargeTechCategory_04 <> 0 THEN 1 ELSE 0 END) AS TreatCount, "
                      "SUM(CASE WHEN R.LargeTechCategory_04 <> 0 THEN %1 ELSE 0 END) AS LTreatCount "
                      "FROM \"Slip_R.db\" R WHERE %2 AND %3 AND (R.TechCount > 0) GROUP BY R.StaffID")
           .arg(lady, range, noClaim));
  // The placeholders of the query above are numbered differently from the sales query: there %2 is
  // the claim test and %3 the range, here it is the other way round. Copying a condition between
  // the two needs the number changed.
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    const int tech = value("TechCount").AsInteger(), lTech = value("LTechCount").AsInteger();
    const int newCount = value("NewCount").AsInteger();
    const int perm = value("PermCount").AsInteger(), lPerm = value("LPermCount").AsInteger();
    const int color = value("ColorCount").AsInteger(), lColor = value("LColorCount").AsInteger();
    const int treat = value("TreatCount").AsInteger(), lTreat = value("LTreatCount").AsInteger();
    UpdateSolvaneRow(CDSStaff, value("StaffID").AsInteger(), [&] {
      field("技術客数").SetAsInteger(tech);
      field("L技術客数").SetAsInteger(lTech);
      field("M技術客数").SetAsInteger(tech - lTech);
      field("新規客数").SetAsInteger(newCount);
      field("Lパーマ客数").SetAsInteger(lPerm);
      field("Mパーマ客数").SetAsInteger(perm - lPerm);
      field("Lカラー客数").SetAsInteger(lColor);
      field("Mカラー客数").SetAsInteger(color - lColor);
      field("Lトリート客数").SetAsInteger(lTreat);
      field("Mトリート客数").SetAsInteger(treat - lTreat);
    });
  }

  // 4. Introductions (claims included), for the introducing staff member.
  open(QStringLiteral("SELECT R.IntroducedStaffID AS StaffID, COUNT(R.SlipID) AS CNT FROM \"Slip_R.db\" R "
                      "WHERE %1 AND (R.IntroducedStaffID > 0) GROUP BY R.IntroducedStaffID")
           .arg(range));
  // The ID here is the introducer's, not that of the staff member who served the slip, so this can
  // create a row for someone without any sales.
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    const int count = value("CNT").AsInteger();
    UpdateSolvaneRow(CDSStaff, value("StaffID").AsInteger(), [&] { field("紹介客数").SetAsInteger(count); });
  }
  QueryTotal.Close();

  // 5. Return rates of the month before the period's end, over every shop.
  int year = 0, month = 0;
  // Only the end of the period counts. A period over several months still gets the rates of one
  // single month, and moving its start does not change them.
  ShiftMonthForReturnRate(YearOf(EndDate), MonthOf(EndDate), year, month);
  StoreReturnRates(year, month);

  // 6. Names, unit prices and ratios of every row; a figure never set reads 0.
  TField& id = field("ID");
  TField& name = field("担当者");
  const auto count = [&](const char* n) { return field(n).AsInteger(); };
  const auto unitPrice = [&](const char* target, const char* amount, const char* customers) {
    // Amount 90,000 over 12 customers gives 7,500. Without customers the price is 0, which also
    // avoids the division by zero.
    const int n = count(customers);
    field(target).SetAsCurrency(n > 0 ? field(amount).AsCurrency() / double(n) : Currency());
  };
  const auto ratio = [&](const char* target, const char* part, const char* customers) {
    // With 12 perm slips among 48 technical slips of the same sex the field gets 25, on the same
    // percent scale as the return rates.
    const int n = count(customers);
    field(target).SetAsFloat(n > 0 ? double(count(part)) / n * 100 : 0.0);
  };
  for (CDSStaff.First(); !CDSStaff.Eof(); CDSStaff.Next()) {
    const int staffID = id.AsInteger();
    // Looks up the row the loop already stands on. IDs are unique because rows are only made by ID
    // lookup, so the edit does not move the loop to another row.
    UpdateSolvaneRow(CDSStaff, staffID, [&] {
      if (name.AsString().trimmed().isEmpty()) {
        // Rows added by the later steps have no name yet. The number serves as the name when the
        // staff list is not loaded or does not know the ID.
        const TStaff* staff = AllStaffList ? AllStaffList->FindByID(staffID) : nullptr;
        name.SetAsString(staff ? staff->GetFullName() : QString::number(staffID));
      }
      // Fills only what is still empty, such as the sales of a staff member without slips. The
      // prices and ratios get a zero here as well and are overwritten just below.
      for (const TSolvaneField& f : kSolvaneFields) {
        TField& v = field(f.Name);
        if (!v.IsNull() || f.Kind == 'T') continue;
        if (f.Kind == '$')
          v.SetAsCurrency(Currency());
        else if (f.Kind == '%')
          v.SetAsFloat(0);
        else
          v.SetAsInteger(0);
      }
      unitPrice("技術単価", "技術売上", "技術客数");
      unitPrice("総単価", "総売上", "総客数");
      unitPrice("M技術単価", "M技術売上", "M技術客数");
      unitPrice("M総単価", "M総売上", "M総客数");
      unitPrice("L技術単価", "L技術売上", "L技術客数");
      unitPrice("L総単価", "L総売上", "L総客数");
      ratio("Mパーマ比率", "Mパーマ客数", "M技術客数");
      ratio("Mカラー比率", "Mカラー客数", "M技術客数");
      ratio("Mトリート比率", "Mトリート客数", "M技術客数");
      ratio("Lパーマ比率", "Lパーマ客数", "L技術客数");
      ratio("Lカラー比率", "Lカラー客数", "L技術客数");
      ratio("Lトリート比率", "Lトリート客数", "L技術客数");
    });
  }
  CDSStaff.First();
}
