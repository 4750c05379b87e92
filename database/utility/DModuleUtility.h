#pragma once
// TDModuleUtility: the repair and conversion work on stored sales slips that runs only on
// request (the slip maintenance). This unit holds the module, its progress events and the
// tax and visit-cycle conversions:
//
//   ChangeTaxRate      another tax rate on the slips of a period, the reference rows' tax
//                      recomputed (exclusive: whole yen cut off; inclusive: four decimals)
//   ChangeTaxType      exclusive <-> inclusive tax input, the stored amounts of the reference
//                      rows, visit rows and lines converted by 1 + rate
//   BuildVisitCycles   each customer's cycle since the 1st of January of last year
//   UpdateNextDates    a slip's next date moved to date + cycle where it lay within half
//                      a cycle of the visit
//
// Every step runs in one transaction of the data folder, so an error leaves that step's
// table as it was and reaches the caller (the steps already done stay done). A row whose
// write fails is left as it was, reported with "<table>の変換エラー" and the walk goes on.
//
// A slip stored with tax type 0 (no tax) is left out of the input method change altogether
// (header, reference row and lines), so that it never ends with a new type over amounts of
// the old basis.
//
// The visit cycle is (last visit − first visit) / number of visits with technique lines,
// as the stored figures and reports have always computed it; it is not the mean interval
// (that would divide by the number of visits − 1).

#include "core/support/DModuleCustom.h"
#include "platform/rtl/DateUtils.h"

#include <QString>
#include <QStringList>

#include <functional>

class TDbSession;

class TDModuleUtility : public TDModuleCustom {
 public:
  using TUtilityProgressEvent = std::function<void(TObject* sender, int position, int max, const QString& caption)>;

  TUtilityProgressEvent OnProgress;      // per row of the running step
  TUtilityProgressEvent OnStepProgress;  // which step of a maintenance run starts

  void DoProgress(int position, int max, const QString& caption);
  void DoStepProgress(int position, int max, const QString& caption);

  // ---- tax rate and input method ----
  // RatePercent is a whole percent; both steps in turn. Gives the rows changed.
  int ChangeTaxRate(int ratePercent, TDateTime startDate, TDateTime endDate);
  int ChangeSlipTaxRate(double rate, TDateTime startDate, TDateTime endDate);
  int ChangeSummaryTaxRate(double rate, TDateTime startDate, TDateTime endDate);
  // TaxType 1 (exclusive) or 2 (inclusive). Gives the rows changed over all tables.
  int ChangeTaxType(int taxType, bool convertAmounts, TDateTime startDate, TDateTime endDate);

  // ---- visit cycles ----
  // Builds the work table "~abc_cycle" (one row per customer of the current shop with more
  // than one visit since the 1st of January of last year, claims left out).
  void BuildVisitCycles(TDateTime startDate);
  // "Slip.db", "Slip_R.db" or "Slip_V.db"; gives the rows changed.
  int UpdateNextDates(const QString& tableName, TDateTime startDate, TDateTime endDate);

  // ---- demonstration data (DModuleUtilityDemo.cpp) ----
  // Each turns the data folder's own data into harmless demonstration data in place, one
  // transaction per operation, and reports every row with its caption and "（ n / total ）".
  // Customer names, addresses, telephone numbers and mail addresses masked; the town of the
  // postal code comes from AddressOfPostNo (none set: the address becomes empty).
  std::function<QString(const QString& postNo)> AddressOfPostNo;
  int MaskCustomers();
  // Every date field listed in [UpdateFiles] of Vesmar_R.ini moved by whole weeks so that the
  // latest slip lies within the last seven days; gives the days moved (0: nothing changed).
  int ShiftDates();
  // Random area, reason for coming and age band on the reference rows and their slips.
  int RandomizeSlipCustomerData();
  // One day record and one staff-count record per day of the current shop from 2000-01-01.
  int FillShopDays();
  int FillDailyStaffCounts();
  // The masking rules and the week shift, one value at a time.
  static QString MaskedDemoName(const QString& value);
  static QString MaskedDemoTel(const QString& value);
  static QString MaskedDemoMail(const QString& value);
  static int DemoDateShiftDays(TDateTime latestSlip, TDateTime today);
  // The tables ShiftDates changes (the entries of [UpdateFiles] with date fields), for the
  // backup before it; raises on a table name the catalogue does not know.
  static QStringList DemoShiftTables();

  // The shop the PC works for.
  static int CurrentShopID();

 private:
  TDbSession& DbSession() const;
};

TDModuleUtility* GetDModuleUtility();
