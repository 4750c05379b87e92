#pragma once
// The ranking data module: the tables behind the shop and staff rankings.
//
// For a period chosen on a ranking page it builds three work tables ("~" tables of this
// connection's temporary schema):
//   "~Ranking_Shop.db"   one row per enabled shop: sales, customers by kind, named and
//                        introduced customers, spend per technique customer, per-staff
//                        sales, return rates of the reference month, approaches; money
//                        converted once per period sum for the page's tax display
//                        (BuildShopData);
//   "~Ranking_Tech.db"   one row per shop: per large-category analysis item the percentage
//                        of the shop's technique visits that meet the item (BuildShopTechRate);
//   "~Ranking_Staff.db"  one row per staff member with figures in the period, and one column
//                        per staff daily item (BuildStaffData).
// and it keeps the permanent date-wise tables "Ranking_Shop.db" (one row per day and shop)
// and "Ranking_Staff.db" (per day, shop and staff member), which the master send and the
// all-shop ranking pages rebuild for a date range (BuildShopRanking, BuildStaffRanking).
// The module assigns no ranking positions: the pages sort the rows (OpenRanking).
//
// How a build runs. Every figure is one grouped statement over the whole period for all
// shops (or staff); the results are gathered in memory, one row per key, and written once at
// the end. A column no step writes stays empty (null), not 0. The period builds write what
// was gathered also when a step fails (the error then reaches the caller, and no log file is
// written). A date-wise build writes in one transaction: the deletion of its range, its rows
// and the rates it rewrites in the whole first and last months commit together, so a build
// that fails leaves the table as it was.
//
// Column names made from captions (analysis items, staff daily items + "_") are made unique:
// an empty caption, or one that another column already has, takes the item's ID as well
// ("カラー_3", "項目_3"); TechRateColumnName and DailyValueColumnName give the name an item
// got in the last build. Names reach SQL only through the catalogue, quoted.
//
// Step logs (CP932, CR LF, in [Database] LogDir; a log that cannot be written is ignored):
// "BuildRanking_ShopData.log", "BuildRanking_ShopTechRate.log", "BuildRanking_StaffData.log"
// with the milliseconds of each step on TickCount, and "BuildGlobalRanking_Shop.log",
// "BuildGlobalRanking_Staff.log" with the time-stamped lines of AddLog.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StringList.h"
#include "reports/VesmarAnalyzes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TVesmarValueItem;
struct TRankingDayRow;
struct TStaffFigureRules;
struct TRankingDayRows;
struct TRankingPeriodRows;
using TRankingValues = std::vector<QVariant>;

// Progress of a date-wise build: the position on a scale of Max (30) and the step's text.
using TRankingProgressEvent = std::function<void(TObject* sender, int position, int max, const QString& msg)>;

class TDModuleRanking : public TDModuleCustom {
 public:
  TDModuleRanking();
  ~TDModuleRanking() override;

  // The inherited set-up, then the tax list and the step log.
  void DataModuleCreate() override;

  // ---- tax of a period ----
  // One record per shop of ShopList (enabled or not): the type more of the period's slips
  // have ([General] TaxType when exclusive and inclusive slips are as many), the highest rate
  // found (today's statutory rate for a shop without slips). Gives the number of records.
  int MakeTaxInfoList(TDateTime start, TDateTime end);
  const TShopTaxInfoList* TaxInfoList() const { return FTaxInfoList.get(); }

  // ---- the period builds ----
  // "~Ranking_Shop.db"; VisitTypeID (0 or less: all) narrows the return rates and the staff
  // count; TaxMode 2 shows amounts with tax, any other mode without.
  void BuildShopData(int visitTypeID, uint8_t taxMode, TDateTime start, TDateTime end);
  // "~Ranking_Tech.db" for every shop of ShopList.
  void BuildShopTechRate(TDateTime start, TDateTime end);
  // The count per shop of the visits that meet the item (four lines) over a built
  // "~Slip_TechLargeCategory"; empty for an item without target categories. The build counts
  // every item in one pass over the lines instead, by the same condition.
  QString GetTechRateSQL(const TLargeCategoryAnalyzeItem* item) const;
  // "~Ranking_Staff.db" (or tableName) counted by the rules (RankingStaffFigures.h); the first
  // form with the settings' rules for the visit type (0 or less: all visit types).
  void BuildStaffData(int visitTypeID, const QString& tableName, TDateTime start, TDateTime end);
  void BuildStaffData(const TStaffFigureRules& rules, const QString& tableName, TDateTime start, TDateTime end);
  // Defines the staff table's columns (the staff list of RankingColumns.h with "作業売上" or
  // "作業ポイント", and the daily items) and creates it, empty, under the name (empty:
  // "~Ranking_Staff.db").
  void CreateStaffTable(const QString& tableName, bool workSales);

  // ---- reading the work tables ----
  // Opens QueryRanking on "SELECT R.* FROM <table> R ORDER BY R.<column>" (+ " DESC"): the
  // table one of the module's ranking tables, the column one of its own (both checked;
  // an unknown one raises EDatabaseError and nothing is opened).
  TQuery& OpenRanking(const QString& tableName, const QString& column, bool descending);
  // The columns a page offers: every column of the table but the hidden ones ("スタッフ数",
  // "備考", "ShopSortIndex" of the shop table; "ShopSortIndex" of the technique table).
  QStringList VisibleColumns(const QString& tableName);
  // The column an item got in the last build (empty when it had none).
  QString TechRateColumnName(const TLargeCategoryAnalyzeItem* item) const;
  QString DailyValueColumnName(const TVesmarValueItem* item) const;

  // ---- the date-wise tables ----
  // Rebuilds the rows of the dates (both included) and of the shop (0: every shop, 0 to
  // 9999); VisitTypeID above 0 narrows the staff counts (shops), the steps (staff) and the
  // return rates. Errors reach the caller; the table is then as it was.
  void BuildShopRanking(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  // The staff table with the settings' rules for the visit type, or with the rules given.
  void BuildStaffRanking(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  void BuildStaffRanking(int shopID, const TStaffFigureRules& rules, TDateTime startDate, TDateTime endDate);
  // OnProgress(this, position, max, msg) when it is set.
  void DoProgress(int position, int max, const QString& msg);
  // The shared step counter + 1, reported on the scale of 30; gives the new counter.
  int StepProgress(const QString& msg);
  // "[yyyy/mm/dd hh:nn:ss]  :  " + text into the step log of the date-wise builds.
  void AddLog(const QString& text);
  // The row of the day and shop among the rows of the build in progress, made when missing
  // (name, year-month and tax of a new row filled); false for a date of 10 or less or a shop
  // below 1. It becomes the current row of the shop build.
  bool LocateShopDailyRow(int shopID, TDateTime date);
  // The same for a staff member's row (staff below 1 refused; the shop is not checked).
  bool LocateStaffDailyRow(int staffID, int shopID, TDateTime date);
  // Fills the keys, the staff member's name, home shop and rank and the tax of the current
  // (new) staff row; false for the dates and staff LocateStaffDailyRow refuses.
  bool InitStaffDailyRow(int staffID, int shopID, TDateTime date);
  const TStringList& LogLines() const { return *FLogLines; }
  // The counter StepProgress raises (the shop build starts it at 0, the staff build at 15).
  static int ProgressStep() { return FProgressStep; }

  TRankingProgressEvent OnProgress;
  // Milliseconds of a steady clock for the step logs (tests set their own).
  std::function<qint64()> TickCount;

  // Components, in the module's order.
  TTable& TableRanking_Shop;   // "~Ranking_Shop.db"
  TTable& TableRanking_Staff;  // "~Ranking_Staff.db" unless a build named another
  TQuery& QueryRanking;
  TTable& TableRanking_Tech;  // "~Ranking_Tech.db"
  TQuery& QueryTool;
  TQuery& QueryTool2;
  TTable& TableRanking_Shop_Gb;   // "Ranking_Shop.db"
  TTable& TableRanking_Staff_Gb;  // "Ranking_Staff.db"
  TQuery& QueryRet1;
  TQuery& QueryRet2;
  TQuery& QueryRet3;

 private:
  // Period shop build steps (VisitTypeID, Start, End).
  void AddShopSalesData(int visitTypeID, TDateTime start, TDateTime end);
  void AddShopCustomerCountData(int visitTypeID, TDateTime start, TDateTime end);
  void AddShopCustomerTypeData(int visitTypeID, TDateTime start, TDateTime end);
  void AddShopNamedData(int visitTypeID, TDateTime start, TDateTime end);
  void AddShopIntroduceData(int visitTypeID, TDateTime start, TDateTime end);
  void AddShopTechCountData(int visitTypeID, TDateTime start, TDateTime end);
  void AddShopReturnRateData(int visitTypeID, TDateTime start, TDateTime end);
  void AddShopStaffData(int visitTypeID, TDateTime start, TDateTime end);
  void AddShopApData(int visitTypeID, TDateTime start, TDateTime end);
  // Period staff build steps besides the staff figures of RankingStaffFigures.h.
  void AddStaffDailyValueData(TDateTime start, TDateTime end);
  void AddStaffMenuSalesData(const TStaffFigureRules& rules, TDateTime start, TDateTime end);
  void SetStaffSortIndexes();
  // Date-wise shop steps (ShopID, VisitTypeID, StartDate, EndDate).
  void AddSalesData_Shop_Daily(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  void AddCustomerCountData_Shop_Daily(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  void AddCustomerTypeData_Shop_Daily(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  void AddNamedData_Shop_Daily(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  void AddIntroduceData_Shop_Daily(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  void AddTechCountData_Shop_Daily(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  void AddReturnRateData_Shop_Daily(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  void AddStaffData_Shop_Daily(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  void AddApData_Shop_Daily(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);
  // Date-wise staff steps: one staff figure of RankingStaffFigures.h per day, shop and staff
  // member (the statement and its writer), logged under its name; and the return rates.
  void AddStaffDayFigure(const QString& name, const QString& sql,
                         const std::function<void(TRankingValues&, const TDataSet&)>& write,
                         TDateTime startDate, TDateTime endDate);
  void AddReturnRateData_Staff_Daily(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate);

  // Runs the steps of a period build over FRows and writes what they gathered into the table
  // in one transaction, also when a step fails (its error then goes on); FRows is freed.
  void RunPeriodBuild(const QString& table, const std::function<void()>& steps);
  // The period amount of the shop turned into the display of FTaxMode.
  Currency ConvertMoney(int shopID, Currency amount) const;
  // Closes QueryRanking, sets the statement and the period (and the shop range of the
  // date-wise build where the statement names it) and opens it.
  TQuery& OpenStep(const QString& sql, TDateTime start, TDateTime end);
  qint64 Ticks() const;
  // Appends a timed log line "label<ms>".
  void TimeStep(TStringList& log, const QString& label, const std::function<void()>& step);
  // The log folder's file, or empty without a log folder.
  static QString LogFileName(const QString& name);
  static void SaveLog(const TStringList& lines, const QString& name);
  // The tax of a shop for a row of the date-wise tables: the period's record, else the
  // settings' type and the statutory rate of the day.
  void RowTax(int shopID, TDateTime date, int& taxType, double& taxRate) const;
  // The rows of the date-wise table outside the range of the build in the range's first and
  // last months (of the shop, for a shop above 0), whose rates and remarks the return-rate
  // step rewrites.
  void LoadMonthRows(int shopID, TDateTime startDate, TDateTime endDate);
  // The day-step pattern: each row of the open step query located (its Date, ShopID and, for
  // the staff table, StaffID) and handed to use; rows the locate refuses are skipped.
  void ForEachDayRow(TQuery& q, const std::function<void(TRankingValues&)>& use);
  // One transaction: the range deleted, the build's rows written, the stored rows' rates and
  // remarks rewritten.
  void WriteDayRows(TDateTime startDate, TDateTime endDate);
  // Whether the shop and date lie in the range the build replaces.
  bool InBuildRange(int shopID, TDateTime date, TDateTime startDate, TDateTime endDate) const;

  std::unique_ptr<TShopTaxInfoList> FTaxInfoList;
  uint8_t FTaxMode = 0;
  TDateTime FPeriodStart = 0;  // of the shop build in progress
  std::unique_ptr<TStringList> FLogLines;
  // The rows of the build in progress (period builds) and of the date-wise builds.
  std::unique_ptr<TRankingPeriodRows> FRows;
  std::unique_ptr<TRankingDayRows> FDayRows;
  TRankingDayRow* FDayRow = nullptr;   // the row LocateShopDailyRow or LocateStaffDailyRow found
  int FShopLow = 0, FShopHigh = 9999;  // the shop range of the date-wise build
  // Item ID -> column of the last technique and staff builds.
  QHash<int, QString> FTechColumns;
  QHash<int, QString> FDailyColumns;
  QString FStaffTableName;
  static inline int FProgressStep = 0;
};

TDModuleRanking* GetDModuleRanking();

// What the master send runs before it packs the date-wise tables: the shop and then the staff
// table rebuilt for all shops and visit types from start to end, progress reported to the
// handler (position, maximum, text). The shell installs it as the send dialog's builder.
void BuildRankingsForMasterSend(
    TDateTime start, TDateTime end,
    const std::function<void(int position, int max, const QString& msg)>& progress);
