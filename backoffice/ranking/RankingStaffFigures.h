#pragma once
// The staff figures of the rankings, defined once: what a staff member's 技術売上, 指名,
// 総客数 and the other figures count. The period ranking ("~Ranking_Staff.db", one row per
// staff member of the period: VesmarRankingDmStaff.cpp) and the date-wise table
// ("Ranking_Staff.db", one row per day, shop and staff member: VesmarRankingDmGlobal.cpp) run
// these statements, each over its own rows (TStaffFigureScope) and with its own rules
// (TStaffFigureRules).
//
// What a figure counts. The visit rows ("Slip_V.db": one per slip, visit type and staff
// member) of the staff member give:
//   技術売上, 店販売上, 総売上  the technique and retail sales summed as the slips store
//                              them (TechSalesWithoutTax, ItemSalesWithoutTax: the amounts
//                              as entered, no tax converted); a page converts them for its
//                              tax display (the monthly one by each day row's TaxType and
//                              TaxRate);
//   指名客数                    the rows named for anyone (NamedStaffID above 0; 0, like
//                              empty, names no one);
//   指名売上                    the technique sales of the rows named for their own staff
//                              member;
//   総客数                      the slips;
//   新規/再来/固定客数 and 売上  the slips of customer type 1, 2, 3 and their technique sales,
//   店舗客数, 店舗客売上        the shop customers' (IsShopCustomer) apart; never claims;
//   技術客数, 客単価            the technique customers and their technique sales per
//                              customer (four decimals, half to even);
//   紹介客数, 紹介売上          the slips ("Slip_R.db") introduced by the staff member
//                              (IntroducedStaffID) with their technique sales, claims too,
//                              every visit type;
//   技術/店販AP件数, AP売上     the approaches ("Slip_AP.db") of item type 0 / 1;
//   作業売上                    each slip's technique sales shared out over its work rows
//                              ("Slip_W.db"), by their points or by their prices;
//   作業ポイント                the points of the work rows.
// A visit type above 0 narrows every figure but the introductions to it; with none, the main
// visit type setting narrows the customer types to each staff member's own main visit type.
// Rows without a staff member (empty or below 1) count for no one.
//
// Where the two rankings count differently, TStaffVisitCount says how (claims and technique
// customers), and StaffVisitCountBasis gives the line a page shows under its list.

#include "platform/rtl/DateUtils.h"

#include <QString>
#include <QVariant>

#include <cstdint>

#include <vector>

class TDataSet;
class TRankingColumns;
using TRankingValues = std::vector<QVariant>;

// How claim slips (IsClaim) and technique customers are counted.
enum class TStaffVisitCount : uint8_t {
  // The period ranking: every visit row adds its sales, claims too; a claim is no customer
  // (総客数, 指名客数: rows that are no claim; a staff member with claims only has none, not
  // 0); a technique customer is a visit row with technique sales (claims too), the period on
  // the slip's date.
  ByVisitRow,
  // The date-wise table: a claim counts only when it has sales (technique + retail above 0),
  // and then as a customer as well; a technique customer is a slip that is no claim and holds
  // a technique line (TechCount above 0), once however many of its rows the staff member has.
  BySlip,
};

// What a staff build counts, given to the build (the settings are read into it, never by the
// steps themselves).
struct TStaffFigureRules {
  int VisitTypeID = 0;            // above 0: that visit type only
  bool PrimaryVisitType = false;  // with no visit type: the customer types of each staff member's main one
  TStaffVisitCount Visits = TStaffVisitCount::ByVisitRow;
  bool WorkSales = false;         // "作業売上" (else "作業ポイント")
  bool WorkSalesByPoint = true;   // the work sales shared by points (else by prices)
  // The staff-menu shares ("Slip_MS.db") in place of the slips' technique / retail sales
  // (period ranking only).
  bool TechSalesShares = false;
  bool ItemSalesShares = false;

  // The period ranking from the settings: [Ranking] UsePrimaryVisitType, UseWorkSales,
  // StaffTechSalesType and StaffItemSalesType (2: the shares), [WorkAnalyze] RateType (0: by
  // points); counted by visit row.
  static TStaffFigureRules OfPeriodRanking(int visitTypeID);
  // The date-wise table from the settings: the main visit type and the work sales' rate type
  // as above; counted by slip, always with work sales, never with shares.
  static TStaffFigureRules OfDayRanking(int visitTypeID);
};

// The line a ranking page shows of the count ("クレーム伝票は…").
QString StaffVisitCountBasis(TStaffVisitCount visits);

// The rows a build reads and their grouping: the period by staff member over :START..:END;
// the date-wise table by day, shop and staff member, also over :STARTSHOPID..:ENDSHOPID.
// Every statement gives the key columns ("Date", ShopID for the days) and StaffID.
struct TStaffFigureScope {
  bool ByDay = false;
  static TStaffFigureScope Period() { return {false}; }
  static TStaffFigureScope Days() { return {true}; }
  // The key columns over the alias with the staff column as StaffID, and their grouping.
  QString Select(const char* alias, const QString& staff) const;
  QString Group(const char* alias, const QString& staff) const;
  // The rows of the range over the alias.
  QString Range(const char* alias) const;
};

// The statements, and what each writes into a row of a table with the staff columns.
// 技術売上, 店販売上, 総売上, 指名売上, 総客数, 指名客数.
QString StaffSalesStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules);
void WriteStaffSales(TRankingValues& row, const TRankingColumns& columns, const TDataSet& q);
// 新規/再来/固定客数 and 売上, 店舗客数, 店舗客売上.
QString StaffCustomerTypeStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules);
void WriteStaffCustomerType(TRankingValues& row, const TRankingColumns& columns, const TDataSet& q);
// 紹介客数, 紹介売上.
QString StaffIntroductionStatement(const TStaffFigureScope& scope);
void WriteStaffIntroduction(TRankingValues& row, const TRankingColumns& columns, const TDataSet& q);
// 技術客数, 客単価.
QString StaffTechCustomerStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules);
void WriteStaffTechCustomers(TRankingValues& row, const TRankingColumns& columns, const TDataSet& q);
// 技術/店販AP件数 and AP売上.
QString StaffApproachStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules);
void WriteStaffApproach(TRankingValues& row, const TRankingColumns& columns, const TDataSet& q);
// 作業売上, over the analyses' work-sales table of the period ("~Slip_WorkSales_002.db",
// made by PrepareStaffWorkSales).
void PrepareStaffWorkSales(TDateTime start, TDateTime end);
QString StaffWorkSalesStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules);
void WriteStaffWorkSales(TRankingValues& row, const TRankingColumns& columns, const TDataSet& q,
                         const TStaffFigureRules& rules);
// 作業ポイント.
QString StaffWorkPointStatement(const TStaffFigureScope& scope, const TStaffFigureRules& rules);
void WriteStaffWorkPoints(TRankingValues& row, const TRankingColumns& columns, const TDataSet& q);
