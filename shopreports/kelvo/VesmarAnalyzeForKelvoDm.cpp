/*
 * Gathers the monthly or longer results of staff members into the memory set CDSStaff, one row per
 * staff ID. BuildStaffResults drives it: it empties the set, has BuildPreviousVisits write a work
 * table, adds the current staff, then runs one query after another and merges each figure into the
 * member's row through UpdateKelvoStaffRow. CountPreviousVisitStaff reads the work table, so it
 * has to run after it is written. The figures share the single query QueryTotal, which means one
 * result must be read to its end before the next is opened. A last pass derives the spend per
 * customer and fills gaps.
 */
#include "shopreports/kelvo/VesmarAnalyzeForKelvoDm.h"

#include "core/model/ShopClasses.h"
#include "core/model/TaxRules.h"
#include "platform/db/DbError.h"
#include "reports/VesmarCustomTermAnalyzeFm.h"
#include "reports/VesmarOriginalSheet.h"

#include <functional>

namespace {

// The name is also written out in the SQL of CountPreviousVisitStaff; change both together.
const QString kKelvoPreviousVisits = QStringLiteral("~ret_customer_pre_01.db");
// Counts are whole numbers (all shops over a long period pass 16 bits), shown as ",0".
const char* const kKelvoCountFields[] = {"新規客数", "再来客数", "固定客数", "総客数", "紹介客数"};

// The row of the ID (appended with the ID alone when missing), changed and posted; a row
// that cannot be posted is given up.
void UpdateKelvoStaffRow(TMemDataSet& set, int staffID, const std::function<void()>& change) {
  // Results grouped under an ID of 0 or less belong to no member and are left out of the table.
  if (staffID <= 0) return;
  try {
    // Puts the member's row into edit or insert state, which the field writes in change() need.
    EditOrAppendByID(set, staffID);
    change();
    PostResultRow(set);
  } catch (const EDatabaseError&) {
  }
}

}  // namespace

TDModuleAnalyzeForKelvo::TDModuleAnalyzeForKelvo()
    : QueryTotal(AddComponent<TQuery>(QStringLiteral("QueryTotal"))),
      QueryTool(AddComponent<TQuery>(QStringLiteral("QueryTool"))),
      TableTool(AddComponent<TTable>(QStringLiteral("TableTool"))),
      CDSStaff(AddComponent<TMemDataSet>(QStringLiteral("CDSStaff"))) {
  // batCopy replaces the destination table, so a build does not add to the visits of the previous
  // one.
  BMPre.Mode = TBatchMode::batCopy;
  BMPre.Source = &QueryTool;
  BMPre.Destination = &TableTool;
  CDSStaff.AddFieldDef(QStringLiteral("ID"), TFieldType::ftSmallint);
  CDSStaff.AddFieldDef(QStringLiteral("担当者"), TFieldType::ftString, 40);
  // Takes the first four names of kKelvoCountFields; the fifth, 紹介客数, is defined further down to
  // stand after 客単価. Reordering that array changes which fields are created here.
  for (int i = 0; i < 4; ++i) CDSStaff.AddFieldDef(QString::fromUtf8(kKelvoCountFields[i]), TFieldType::ftInteger);
  CDSStaff.AddFieldDef(QStringLiteral("技術売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("店販売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("総売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("客単価"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("紹介客数"), TFieldType::ftInteger);
  CDSStaff.AddFieldDef(QStringLiteral("技術AP売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("商品AP売上"), TFieldType::ftCurrency);
  CDSStaff.AddFieldDef(QStringLiteral("作業ポイント"), TFieldType::ftFloat);
  CDSStaff.AddFieldDef(QStringLiteral("コメント"), TFieldType::ftString, 100);
}

TDModuleAnalyzeForKelvo* GetDModuleAnalyzeForKelvo() { return GetDataModuleInstance<TDModuleAnalyzeForKelvo>(); }

// Writes one row per technique visit in the range, with LastD as the customer's latest earlier
// slip date in any shop. A customer with slips on 3 March, 10 April and 20 April gives two rows
// for April: LastD 3 March and LastD 10 April. A visit with no earlier slip drops out of the join,
// and slips of the same day are not earlier than each other.
void TDModuleAnalyzeForKelvo::BuildPreviousVisits(int StartShopID, int EndShopID, TDateTime StartDate,
                                                  TDateTime EndDate) {
  CopyToWorkTable(QueryTool, TableTool, BMPre, kKelvoPreviousVisits,
                  QStringLiteral("SELECT R1.ShopID, R1.SlipID, R1.CustomerShopID, R1.CustomerID, R1.StaffID, "
                                 "R1.CustomerTypeID, R1.\"Date\", MAX(R2.\"Date\") AS LastD "
                                 "FROM \"Slip_R.db\" R1, \"Slip_R.db\" R2 "
                                 "WHERE (R1.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                 "AND (R1.\"Date\" BETWEEN :START AND :END) AND (R1.TechCount > 0) "
                                 "AND (R1.IsClaim IS NULL OR R1.IsClaim = FALSE) AND (R1.IsShopCustomer = FALSE) "
                                 "AND (R1.CustomerShopID = R2.CustomerShopID) AND (R1.CustomerID = R2.CustomerID) "
                                 "AND (R2.\"Date\" < R1.\"Date\") "
                                 "GROUP BY R1.ShopID, R1.SlipID, R1.CustomerShopID, R1.CustomerID, R1.StaffID, "
                                 "R1.CustomerTypeID, R1.\"Date\""),
                  [=](TQuery& q) { SetSheetRangeParams(q, StartShopID, EndShopID, StartDate, EndDate); });
  // Closed so that the work table is not held open when QueryTotal reads it by name.
  TableTool.Close();
}

// Credits the staff of the earlier slip, not the staff of the visit in the range. If member 7
// serves a customer in April whose last slip was member 4's in March with type 2, member 4 gains
// one 固定客数. Two slips on that earlier day count once each.
void TDModuleAnalyzeForKelvo::CountPreviousVisitStaff() {
  // Both figures in one pass over the earlier slips: each counted visit joins every slip of
  // its customer's latest earlier day, which is of type 1 (returning) or more (regular).
  TDataSetCloser closer(QueryTotal);
  QueryTotal.Close();
  QueryTotal.SetSQLText(QStringLiteral(
      "SELECT R.StaffID, SUM(CASE WHEN R.CustomerTypeID = 1 THEN 1 ELSE 0 END) AS ReturningCount, "
      "SUM(CASE WHEN R.CustomerTypeID > 1 THEN 1 ELSE 0 END) AS RegularCount FROM \"~ret_customer_pre_01.db\" R1 "
      "LEFT OUTER JOIN \"Slip_R.db\" R ON (R1.CustomerShopID = R.CustomerShopID "
      "AND R1.CustomerID = R.CustomerID AND R1.LastD = R.\"Date\") "
      "WHERE R.SlipID IS NOT NULL GROUP BY R.StaffID"));
  QueryTotal.Open();
  // Looked up once; the writes below go to whichever row UpdateKelvoStaffRow has made current.
  TField& returning = CDSStaff.FieldByName(QStringLiteral("再来客数"));
  TField& regular = CDSStaff.FieldByName(QStringLiteral("固定客数"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    const int nReturning = QueryTotal.FieldByName(QStringLiteral("ReturningCount")).AsInteger();
    const int nRegular = QueryTotal.FieldByName(QStringLiteral("RegularCount")).AsInteger();
    // Earlier slips of no customer type count for neither: they give the member no row.
    if (nReturning <= 0 && nRegular <= 0) continue;
    UpdateKelvoStaffRow(CDSStaff, QueryTotal.FieldByName(QStringLiteral("StaffID")).AsInteger(), [&] {
      returning.SetAsInteger(nReturning);
      regular.SetAsInteger(nRegular);
    });
  }
}

void TDModuleAnalyzeForKelvo::BuildStaffResults(int StartShopID, int EndShopID, TDateTime StartDate,
                                                TDateTime EndDate, uint8_t taxType) {
  uint8_t periodType = 0;
  double periodRate = 0;
  // One tax type and rate serve the whole range. The display lambda below copies both, so the
  // lookup has to stay above it.
  LookUpPeriodTax(StartShopID, EndShopID, StartDate, EndDate, 0, periodType, periodRate);
  ResetResultSet(CDSStaff);
  CDSStaff.SetIndexFieldNames(QString());  // the rows in the order added; "ID" stays unique
  // This build writes no value to these three columns.
  for (const char* hidden : {"技術売上", "店販売上", "コメント"})
    CDSStaff.FieldByName(QString::fromUtf8(hidden)).Visible = false;
  for (const char* count : kKelvoCountFields) CDSStaff.FieldByName(QString::fromUtf8(count)).DisplayFormat = QStringLiteral(",0");
  CDSStaff.FieldByName(QStringLiteral("作業ポイント")).DisplayFormat = QStringLiteral("#.##");
  BuildPreviousVisits(StartShopID, EndShopID, StartDate, EndDate);

  TField& id = CDSStaff.FieldByName(QStringLiteral("ID"));
  TField& name = CDSStaff.FieldByName(QStringLiteral("担当者"));
  const auto field = [this](const char* n) -> TField& { return CDSStaff.FieldByName(QString::fromUtf8(n)); };
  // The amounts passed in are sums already, so rounding to yen happens once per sum and before the
  // tax conversion.
  const auto display = [=](Currency amount) {
    return PriceForTaxMode(periodType, taxType, RoundCurrencyToYen(amount), periodRate);
  };
  TDataSetCloser closer(QueryTotal);
  // Closes the previous result before changing the SQL, which ends any loop still reading it.
  const auto open = [&](const QString& sql) {
    QueryTotal.Close();
    QueryTotal.SetSQLText(sql);
    SetSheetRangeParams(QueryTotal, StartShopID, EndShopID, StartDate, EndDate);
    QueryTotal.Open();
  };
  const auto value = [this](const char* n) -> TField& { return QueryTotal.FieldByName(QString::fromUtf8(n)); };

  // Adding the staff first lists members without any slip too. Someone with another status gets a
  // row only when a later figure names them, and it then follows these.
  open(QStringLiteral("SELECT S.StaffID, S.FamilyName, S.FirstName FROM \"Staff.db\" S "
                      "WHERE (S.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (S.Status = 0 OR S.Status IS NULL) "
                      "AND (S.StaffID > 0)"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    try {
      CDSStaff.Append();
      id.SetAsInteger(value("StaffID").AsInteger());
      name.SetAsString(value("FamilyName").AsString() + u' ' + value("FirstName").AsString());
      PostResultRow(CDSStaff);
    } catch (const EDatabaseError&) {
    }
  }

  // Both fragments use the alias R, so a statement built with them must give Slip_R.db that alias.
  const QString range = QStringLiteral("(R.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) "
                                       "AND (R.\"Date\" BETWEEN :START AND :END)");
  const QString noClaim = QStringLiteral(" AND (R.IsClaim IS NULL OR R.IsClaim = FALSE)");
  // The statement must return StaffID and CNT with one row per member, since the value is set and
  // not added.
  const auto count = [&](const char* target, const QString& sql) {
    open(sql);
    for (; !QueryTotal.Eof(); QueryTotal.Next()) {
      const int n = value("CNT").AsInteger();
      UpdateKelvoStaffRow(CDSStaff, value("StaffID").AsInteger(), [&] { field(target).SetAsInteger(n); });
    }
  };
  // Type 1 on the visit itself counts here, while CountPreviousVisitStaff looks for type 1 on the
  // slip before. A first visit with member 4 in March is one 新規客数 for March; the customer's return
  // in April is one 再来客数 for member 4 in April.
  count("新規客数", QStringLiteral("SELECT R.StaffID, COUNT(R.SlipID) AS CNT FROM \"Slip_R.db\" R WHERE ") + range +
                       noClaim +
                       QStringLiteral(" AND (R.IsShopCustomer = FALSE) AND (R.CustomerTypeID = 1) "
                                      "AND (R.TechCount > 0) GROUP BY R.StaffID"));
  CountPreviousVisitStaff();
  // Counts by the staff of the visit and keeps the IsShopCustomer slips, so the new, returning and
  // regular counts need not add up to it.
  count("総客数", QStringLiteral("SELECT R.StaffID, COUNT(R.SlipID) AS CNT FROM \"Slip_R.db\" R WHERE ") + range +
                     noClaim + QStringLiteral(" AND (R.TechCount > 0) GROUP BY R.StaffID"));
  // Grouped by the introducing member, renamed to StaffID for the count lambda; slips without
  // technique lines count as well.
  count("紹介客数", QStringLiteral("SELECT R.IntroducedStaffID AS StaffID, COUNT(R.SlipID) AS CNT FROM \"Slip_R.db\" R "
                                   "WHERE ") +
                       range + noClaim +
                       QStringLiteral(" AND (R.IsShopCustomer = FALSE) AND (R.IntroducedType > 0) "
                                      "GROUP BY R.IntroducedStaffID"));

  // 総売上 is the sum of the technique sales alone. Claim slips are part of it, though the customer
  // counts leave them out.
  open(QStringLiteral("SELECT R.StaffID, SUM(R.TechSalesWithoutTax) AS Sales FROM \"Slip_R.db\" R WHERE ") + range +
       QStringLiteral(" GROUP BY R.StaffID"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    const Currency sales = display(value("Sales").AsCurrency());
    UpdateKelvoStaffRow(CDSStaff, value("StaffID").AsInteger(), [&] { field("総売上").SetAsCurrency(sales); });
  }
  open(QStringLiteral("SELECT W.StaffID, SUM(W.Point) AS Points FROM \"Slip_W.db\" W "
                      "WHERE (W.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (W.\"Date\" BETWEEN :START AND :END) "
                      "GROUP BY W.StaffID"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    const double points = value("Points").AsFloat();
    UpdateKelvoStaffRow(CDSStaff, value("StaffID").AsInteger(), [&] { field("作業ポイント").SetAsFloat(points); });
  }
  open(QStringLiteral("SELECT A.StaffID, A.ItemType, SUM(A.ApSales) AS ApSales FROM \"Slip_AP.db\" A "
                      "WHERE (A.ShopID BETWEEN :STARTSHOPID AND :ENDSHOPID) AND (A.\"Date\" BETWEEN :START AND :END) "
                      "GROUP BY A.StaffID, A.ItemType"));
  for (; !QueryTotal.Eof(); QueryTotal.Next()) {
    // A member has one result row per ItemType. Sums of 5000 for type 0, 300 for type 1 and 200
    // for type 2 give 5000 in 技術AP売上 and 500 in 商品AP売上, before any tax conversion.
    const bool tech = value("ItemType").AsInteger() == 0;
    const Currency sales = display(value("ApSales").AsCurrency());
    UpdateKelvoStaffRow(CDSStaff, value("StaffID").AsInteger(), [&] {
      if (tech) {
        field("技術AP売上").SetAsCurrency(sales);
      } else {
        // Every retail kind of approach adds up: the last kind read must not hide the others.
        TField& goods = field("商品AP売上");
        goods.SetAsCurrency(goods.AsCurrency() + sales);
      }
    });
  }
  QueryTotal.Close();

  // Runs last because it needs the finished 総売上 and 総客数 of each row.
  for (CDSStaff.First(); !CDSStaff.Eof(); CDSStaff.Next()) {
    try {
      CDSStaff.Edit();
      const int customers = field("総客数").AsInteger();
      // Sales of 90000 with 12 customers give 7500. Without customers the cell is cleared, so it
      // shows blank rather than 0; the quotient is not rounded to yen.
      if (customers > 0)
        field("客単価").SetAsCurrency(field("総売上").AsCurrency() / double(customers));
      else
        field("客単価").Clear();
      // Rows appended by UpdateKelvoStaffRow have an ID but no name, and a member with both names
      // blank holds a single space. The name then comes from AllStaffList, or is the number
      // itself, such as "27", when the list lacks the ID.
      if (name.AsString().trimmed().isEmpty()) {
        const TStaff* staff = AllStaffList ? AllStaffList->FindByID(id.AsInteger()) : nullptr;
        name.SetAsString(staff ? staff->GetFullName() : QString::number(id.AsInteger()));
      }
      // Counts no query has set become 0; amounts and points stay empty.
      for (const char* c : kKelvoCountFields)
        if (field(c).IsNull()) field(c).SetAsInteger(0);
      PostResultRow(CDSStaff);
    } catch (const EDatabaseError&) {
    }
  }
  // Leaves the set on its first row for whoever reads it next.
  CDSStaff.First();
}
