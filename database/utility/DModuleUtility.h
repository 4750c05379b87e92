#pragma once
// TDModuleUtility: the repair and conversion work on stored sales slips that runs only on
// request (the slip maintenance): the module, its progress events, the tax and visit-cycle
// conversions (DModuleUtility.cpp), the repairs of the copies on the slips (categories,
// customer types and data, detail dates, stock, work rows, staff: DModuleUtility*.cpp) and
// the maintenance run (DModuleUtilityRun.cpp).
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
// tables as they were and reaches the caller (the steps already done stay done). A row whose
// write fails is left as it was (the tax conversions report it with "<table>の変換エラー")
// and the walk goes on; a row write that fails for any reason but a key clash or a value out
// of range ends the step.
//
// The repairs report progress after every walked row, so each walk ends at its maximum.
// The detail dates change only on the child rows of the slips dated in the period; a child
// row without its slip keeps its date and is counted in OrphanDetailRows (and written to the
// error log).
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
#include <QVariant>

#include <functional>
#include <vector>

class TDbSession;
class TVesmarSlip;

// The ten operations of a slip maintenance run, in the numbering of the wizard's bits.
enum class TSlipMaintenanceKind : int {
  smMenuCategory = 0,
  smCustomerType = 1,
  smDetailDate = 2,
  smStock = 3,
  smCustomerInfo = 4,
  smWork = 5,
  smStaff = 6,
  smTaxType = 7,
  smNextDate = 8,
  smTaxRate = 9,
};

// A set of kinds: bit n is kind n.
using TSlipMaintenanceKinds = unsigned;
constexpr TSlipMaintenanceKinds SlipMaintenanceBit(TSlipMaintenanceKind kind) {
  return 1u << static_cast<int>(kind);
}

struct TSlipMaintenanceOptions {
  int TaxType = 0;   // 0 no change, 1 to exclusive tax, 2 to inclusive tax
  int TaxRate = -1;  // new rate in whole percent, -1 no change
};

// The display name of a kind; for a value outside 0 to 9, Name is left as it is.
void GetSlipMaintenanceName(int kind, QString& name);
QString GetSlipMaintenanceName(TSlipMaintenanceKind kind);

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

  // ---- slip maintenance run ----
  // Runs the chosen operations over the period in their fixed order and announces each step
  // through OnStepProgress (position, number of steps counted, caption). An error ends the
  // run at that step and reaches the caller; the steps before it keep their changes.
  void RunSlipMaintenance(TSlipMaintenanceKinds kinds, const TSlipMaintenanceOptions& options,
                          TDateTime startDate, TDateTime endDate);
  // The number of steps a run of these kinds counts.
  static int SlipMaintenanceStepCount(TSlipMaintenanceKinds kinds);

  // ---- menu categories on the slips ----
  void UpdateTechCategories(TDateTime startDate, TDateTime endDate);
  void UpdateItemCategories(TDateTime startDate, TDateTime endDate);
  void UpdateSummaryCategories(TDateTime startDate, TDateTime endDate);
  // The work tables of the category columns: "~Cate_LTP" and "~Cate_LIP" (one row and one
  // "Cate_nnn" column per large category), then "~Slip_LCTC" and "~Slip_LCIC" (per slip of
  // the period: the line count and the lines or quantities per large category).
  void BuildCategoryPivots();
  void BuildSlipTechCategoryCounts(TDateTime startDate, TDateTime endDate);
  void BuildSlipItemCategoryCounts(TDateTime startDate, TDateTime endDate);
  QString TechCategoryColumns;  // "Cate_000,Cate_001,..." of "~Cate_LTP"
  QString ItemCategoryColumns;  // the same of "~Cate_LIP"

  // ---- customer types and customer data on the slips ----
  void ResetCustomerTypes(TDateTime startDate, TDateTime endDate);
  void UpdateSlipCustomerInfo(TDateTime startDate, TDateTime endDate);
  // One of "Slip.db", "Slip_R.db" and "Slip_V.db".
  void UpdateCustomerInfo(const QString& tableName, TDateTime startDate, TDateTime endDate);

  // ---- detail dates, stock, work rows and staff ----
  void UpdateDetailDates(const QString& tableName, const QString& dateField, TDateTime startDate,
                         TDateTime endDate);
  void ResaveSlipStock(TDateTime startDate, TDateTime endDate);
  void UpdateWorkData(TDateTime startDate, TDateTime endDate);
  void UpdateStaff(TDateTime startDate, TDateTime endDate);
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

  // Child rows whose slip is missing from "Slip.db", found by UpdateDetailDates (they keep
  // their date and are written to the error log). RunSlipMaintenance sets it to 0 first.
  int OrphanDetailRows = 0;

  // Loads a settled slip with all its parts; false when the slip does not exist. The slip
  // store lives above this library, so the program sets it at start.
  using TUtilitySlipLoader = std::function<bool(int shopID, int slipID, TVesmarSlip* slip)>;
  static void SetSlipLoader(TUtilitySlipLoader loader);
  static bool HasSlipLoader();

  // The shop the PC works for.
  static int CurrentShopID();

 private:
  TDbSession& DbSession() const;
  // Walks the period's rows of a table (rowid, then the columns) in one transaction: a row
  // convert updates (it gives true) counts as changed; a failed update is reported as
  // "…の変換エラー" and the walk goes on; every row reports "…の変換中…". Gives the rows changed.
  int ConvertPeriodRows(const QString& name, const QString& columns, TDateTime startDate, TDateTime endDate,
                        const std::function<bool(const std::vector<QVariant>& row, const QString& table)>& convert);
};

TDModuleUtility* GetDModuleUtility();
