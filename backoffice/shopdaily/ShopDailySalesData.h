#pragma once
// The figures of the shop daily total's sales tab, computed over the settled slips' summary
// tables ("Slip_R.db": one row per slip; "Slip_V.db": one row per slip and visit type) for a
// shop range and a date range, and the material cost rates of the category tables.
//
// Values travel as bound parameters (:STARTSHOPID, :ENDSHOPID, :START, :END, :VISITTYPEID);
// no date is written into a statement. Every intermediate amount is a Currency (four
// decimals, ties to even); no rounding to whole yen happens here, the grids format with ",0".
//
// Tax rules:
//   SplitByPeriodTax: an inclusive period (type 2) takes the tax out of the amount, every
//     other type adds amount x rate on top.
//   The payment table splits the highest rate's tax off gift vouchers and cash; the card row
//     takes what is left of the slips' tax.

#include "platform/inifile/IniFiles.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <cstdint>
#include <map>
#include <vector>

// The range the page evaluates: one shop (its ID twice) or 0..9999, and the tax state found
// for the range (PeriodTaxType 0 none, 1 exclusive, 2 inclusive; TaxMode 0 none, 1 without,
// 2 with tax).
struct TShopDailyRange {
  int StartShopID = 0;
  int EndShopID = 9999;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  uint8_t TaxMode = 1;
  uint8_t PeriodTaxType = 0;
  double PeriodTaxRate = 0;
};

struct TSalesSplit {
  Currency Net;
  Currency Tax;
  Currency Gross;
};
TSalesSplit SplitByPeriodTax(int periodTaxType, double rate, Currency amount);

// One line of the payment table "売上支払別詳細".
struct TPaymentLine {
  int Count = 0;
  Currency Net;
  Currency Gross;
  Currency Tax;
};

// GridSales1 of the plain form: 現金, カード, the gift voucher row (hidden when no voucher
// paid), 合計. Divisor = cash count + card count, the base of the customer shares.
struct TPaymentTable {
  TPaymentLine Cash;
  TPaymentLine Card;
  TPaymentLine Gift;
  TPaymentLine Total;
  bool GiftVisible = false;
  int Divisor = 0;
};
TPaymentTable ComputePaymentTable(const TShopDailyRange& range);

// The visit-type form's payment table: the amounts of each visit type by payment method
// (claims without sales left out), and the cash, card and total rows of all slips, where a
// claim slip counts in neither count and the tax of card slips goes to the card row.
struct TVisitTypePayment {
  int VisitTypeID = 0;
  int PayMethod = 0;  // 0 cash, 1 card
  int Count = 0;
  Currency TotalSales;  // technique + retail without tax, as stored
};
std::vector<TVisitTypePayment> ComputeVisitTypePayments(const TShopDailyRange& range);
struct TVariantPaymentTable {
  TPaymentLine Cash;
  TPaymentLine Card;
  TPaymentLine Total;
  int Divisor = 0;  // cash count + card count
};
TVariantPaymentTable ComputeVariantPaymentTable(const TShopDailyRange& range);

// GridSales3 "売上詳細". With byVisitType the counts leave every claim out and the slip
// master is not joined; else a claim slip counts when it had sales.
struct TShopDailySalesDetail {
  int TechCount = 0;
  int ItemCount = 0;
  int Count = 0;
  TSalesSplit Tech;
  TSalesSplit Item;
  Currency TotalNet;  // column 3 of the 合計 row
  Currency TotalTax;
  Currency TotalGross;
  Currency TotalSalesWithoutTax;  // as stored
  int NextDateCount = 0;
};
TShopDailySalesDetail ComputeSalesDetail(const TShopDailyRange& range, bool byVisitType = false);

// The customer share of a count: "-" when the divisor is not positive, else "0.0%".
QString CustomerShareText(int count, int divisor);

// One row of the visit-type table "来店種別客数と売上"; amounts already converted for the
// tax display mode. Customers = slips less claims; Tech = slips with technique sales.
struct TVisitTypeFigures {
  int NewCount = 0;
  int ReturnCount = 0;
  int FixCount = 0;
  int Customers = 0;
  int Tech = 0;
  Currency TechSales;
  Currency ItemSales;
  Currency TotalSales;
  int NextDateCount = 0;
  Currency AverageBase;           // what the 総客単価 divides: TotalSales, or for a single
                                  // visit type the converted TotalSalesWithoutTax
  bool SingleVisitType = false;   // the rate cell stays empty (not "-") without customers
  QString TechAverageText() const;   // TechSales / Tech, "-" below 1
  QString TotalAverageText() const;  // TotalSales / Customers, "-" below 1
  QString NextDateRateText() const;  // NextDate / Customers x 100 as "0.0", "-" below 1
  TVisitTypeFigures& operator+=(const TVisitTypeFigures& other);
};
// The row of one visit type from "Slip_V.db" (through ComputeAllVisitTypeFigures).
TVisitTypeFigures ComputeVisitTypeFigures(const TShopDailyRange& range, int visitTypeID);
// The row of a shop with a single visit type from "Slip_R.db" (the visit-type row and 合計
// show the same figures). The text helpers give "-" / empty by the same divisors.
TVisitTypeFigures ComputeSingleVisitTypeFigures(const TShopDailyRange& range);

// Every figure the sales tab shows of "Slip_R.db", from one statement over the range: the
// payment tables and sales details of both forms and the row of a shop with a single visit
// type. ComputePaymentTable, ComputeVariantPaymentTable, ComputeSalesDetail and
// ComputeSingleVisitTypeFigures give one part of it each.
struct TShopDailySlipFigures {
  TPaymentTable Payment;
  TVariantPaymentTable VariantPayment;
  TShopDailySalesDetail Detail;         // the plain form
  TShopDailySalesDetail VariantDetail;  // the visit-type form
  TVisitTypeFigures Single;
};
TShopDailySlipFigures ComputeSlipFigures(const TShopDailyRange& range);

// The rows of every visit type with visits in the range, by visit type ID, from one grouped
// statement over "Slip_V.db" (a visit type without visits is absent).
std::map<int, TVisitTypeFigures> ComputeAllVisitTypeFigures(const TShopDailyRange& range);

// Material cost rates in the main INI file: [CostRate_Tech] (kind 0, default 0.2) and
// [CostRate_Item] (kind 1, default 0.6), key = the category ID in decimal.
inline constexpr double kDefaultTechCostRate = 0.2;
inline constexpr double kDefaultItemCostRate = 0.6;
QString CostRateSection(int kind);
double GetMaterialCostRate(const TCustomIniFile& ini, int categoryID, int kind);
