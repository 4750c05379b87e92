#pragma once
// The return-rate data module: how many visits of a month were followed by a later visit of
// the same customer, per staff member, customer type, visit reason or generation, for the
// ranking builder, the partner reports, salary and the shop reports; and the period work
// tables of the return-rate page.
//
// The "F" chain (one month, or MonthsBack months ending with it), one statement:
//   "~Ret_03F"  one row per visit type of a settled slip (no claim, no shop customer) with
//               NextDate, the earliest later day (strictly after the visit) of the visit's
//               customer and visit type, any shop, any slip, no end, and Span (the days to
//               it), both null without one
// then the count tables "~Ret_04F*" (visits per key) and "~Ret_05F*" (visits with a next
// visit, within MaxSpanDays when it is above 0). The staff-of-one-customer-type chain writes
// the "CS" family in place of "F". A returned query is QueryFunc with its statement set and
// not open: the caller opens, reads and closes it before asking the module for anything else.
//
// The period tables of the page ("~Ret_01" visits, "~Ret_02" returns, "~Ret_03" the return
// slip rows) and the technique tables ("~Ret_Tech_01/02/03") are built here too; the page's
// counting routines read them (VesmarReturnRateSheets.h). Every "~" table lies in this
// connection's temporary schema, so each PC computes on its own tables.
//
// Ages are full years on the visit date (GetAge's rule); a customer without birthday (or
// born after the visit) has a null age band. Null keys (a visit without reason, generation)
// keep their returns: the count tables are matched null to null.

#include "core/model/ShopClasses.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>

class TLargeCategoryAnalyzeItem;
class TVisitType;

// What the page's period tables are built for.
struct TReturnPeriodParams {
  int StartShopID = 0;
  int EndShopID = 9999;
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;  // the last day; the tables take it to its end
  int StaffID = 0;        // 0: every staff member
  int VisitTypeID = 0;    // 0: every visit type
  bool OnlyTechCustomer = false;
};

class TDModuleReturnRate : public TDModuleCustom {
 public:
  TDModuleReturnRate();

  // ---- results for other parts (QueryFunc, statement set, not open) ----
  TQuery& GetReturnRateByStaff(uint16_t Year, uint16_t Month, int CustomerTypeID, int MaxSpanDays,
                               int VisitTypeID, int ShopID, int MonthsBack);
  // The same for another customer type over the visits the last GetReturnRateByStaff
  // gathered (its month and months back), without gathering them again.
  TQuery& GetReturnRateByStaffOfLastChain(int CustomerTypeID, int MaxSpanDays, int VisitTypeID, int ShopID);
  // GetReturnRateByStaff of several customer types (0: every type) over one gathering of the
  // month's visits (of the visit type alone when VisitTypeID is above 0, which is all the
  // counts read): for each type in order, read gets its result open (the result is closed
  // after it, also when read raises). The gathered visits are then of that visit type only.
  void ReadReturnRatesByStaff(uint16_t Year, uint16_t Month, std::initializer_list<int> CustomerTypeIDs,
                              int MaxSpanDays, int VisitTypeID, int ShopID, int MonthsBack,
                              const std::function<void(int CustomerTypeID, TQuery& Result)>& read);
  TQuery& GetReturnRateByCustomerType(uint16_t Year, uint16_t Month, int MaxSpanDays, int VisitTypeID,
                                      int ShopID);
  // The same for another shop (or visit type) over the visits the last
  // GetReturnRateByCustomerType or PrepareReturnBaseTables gathered (its month), without
  // gathering them again (the extended chain holds the same visits, each with its slip).
  TQuery& GetReturnRateByCustomerTypeOfLastChain(int MaxSpanDays, int VisitTypeID, int ShopID);
  // How many times the visits of a month (or span) and their next visits were gathered.
  int ChainBuilds() const { return FChainBuilds; }
  TQuery& GetReturnRateByCustomerTypeOfStaff(uint16_t Year, uint16_t Month, int MaxSpanDays, int StaffID,
                                             int VisitTypeID, int ShopID);
  // Builds the staff tables of customer types 1 to 3 and gives their statements. The trace
  // of the statements goes to "ReturnByStaff_CustomerTypes_<yyyymmdd_hhnnss>.txt" in the
  // log folder; a trace that cannot be written is noted in the error log and nothing more.
  void GetSQL_ReturnByStaff_CustomerTypes(uint16_t Year, uint16_t Month, int Days, int VisitTypeID,
                                          int ShopID, QString& SQL1, QString& SQL2, QString& SQL3);
  // The extended chain of one month (reason, generation, sex, job, area, large categories).
  void PrepareReturnBaseTables(uint16_t Year, uint16_t Month);

  // ---- several months at once
  // From here to EndMonthSpan, the plain "F" chain of a month from the month of first to
  // that of last (GetReturnRateByCustomerType, GetSQL_ReturnByStaff_CustomerTypes, and
  // GetReturnRateByStaff for one month) takes its "~Ret_03F" from one chain of all those
  // months ("FS" family), built at the first such request: a visit's next visit does not
  // depend on the months the chain covers, so the tables and figures are those of the
  // month's own chain. For callers that ask for many months of the same data in a row; a
  // span of one month changes nothing.
  void BeginMonthSpan(TDateTime first, TDateTime last);
  void EndMonthSpan();  // drops the span's tables
  // BeginMonthSpan for the life of the object.
  class TMonthSpan {
   public:
    TMonthSpan(TDModuleReturnRate* module, TDateTime first, TDateTime last) : FModule(module) {
      FModule->BeginMonthSpan(first, last);
    }
    ~TMonthSpan() { FModule->EndMonthSpan(); }
    TMonthSpan(const TMonthSpan&) = delete;
    TMonthSpan& operator=(const TMonthSpan&) = delete;

   private:
    TDModuleReturnRate* FModule;
  };
  // Builds the extended chain of the month itself.
  TQuery& GetReturnRateByReason(uint16_t Year, uint16_t Month, int MaxSpanDays, int VisitTypeID, int ShopID);
  // The same over the tables of the last PrepareReturnBaseTables, without building them again.
  TQuery& GetReturnRateByReasonOfLastChain(int MaxSpanDays, int VisitTypeID, int ShopID);
  // Over the tables of the last PrepareReturnBaseTables; visits with a technique line of
  // the large category.
  TQuery& GetReturnRateByGeneration(int MaxSpanDays, int VisitTypeID, int LargeCategoryID);
  // "~Ret_01", "~Ret_02" and "~Ret_03" for one visit type (required) and an optional staff
  // member; the caller reads them with queries of its own.
  void MakeNextVisitTables(int StartShopID, int EndShopID, TDateTime StartDate, TDateTime EndDate,
                           const TStaff* Staff, const TVisitType* VisitType);

  // ---- the page's tables ----
  // "~Ret_01/02/03" of the period. With a staff or visit-type filter a visit is one visit
  // type of a slip (from "Slip_V") and its return must have the same type; without either a
  // visit is a slip (from "Slip_R", visit type 0). Returns are sought up to the end date.
  void MakePeriodTables(const TReturnPeriodParams& params);
  // "~Ret_Tech_01/02/03": one row per slip of the period; Sex 0 or 1 keeps that sex code
  // only, any other value every slip.
  void MakeTechTables(int StartShopID, int EndShopID, TDateTime StartDate, TDateTime EndDate, int StaffID,
                      int Sex);
  // The condition of an analysis item over the LargeTechCategory_nn columns: targets at
  // least 1 (2 with IsDouble), joined by OR with IsOr else AND; every excluded category
  // absent (joined by AND). Empty without targets. A category beyond 12 has no column: as a
  // target it is never met, as an exclusion always.
  static QString BuildLargeCategoryCondition(const TLargeCategoryAnalyzeItem* item);

  // Called before each step of a table build with its caption, its number and the count.
  std::function<void(const QString& caption, int step, int steps)> OnBuildStep;

  TQuery& QueryReturnRatePre1;
  TTable& TableReturnRatePre1;  // "~Ret_01.db"
  TBatchMove BMReturnRatePre1;
  TQuery& QueryReturnRatePre2;
  TTable& TableReturnRatePre2;  // "~Ret_02.db"
  TBatchMove BMReturnRatePre2;
  TQuery& QueryReturnRate;
  TQuery& QueryCustomerTypeCount;
  TQuery& QueryNamedCount;
  TQuery& QueryLostPre;  // the page's lost-customer list
  TTable& TableLostPre;  // "~Lost_01.db"
  TBatchMove BMLostPre1;
  TQuery& QueryReturnRateAge;
  TQuery& QueryAgeCount;
  TQuery& QueryCustomerCount;
  TQuery& QueryReturnTotal;
  TQuery& QueryReturnRateJob;
  TQuery& QueryJobCount;
  TQuery& QueryReturnRateBlood;
  TQuery& QueryBloodCount;
  TQuery& QueryReturnRatePre3;
  TTable& TableReturnRatePre3;  // "~Ret_03.db"
  TBatchMove BMReturnRatePre3;
  TQuery& QueryNamedReturn_3;
  TQuery& QueryNamedReturn_1;
  TQuery& QueryFreeReturn_1;
  TQuery& QueryNamedReturn_4;
  TQuery& QueryNamedReturn_5;
  TQuery& QueryFreeReturn_3;
  TQuery& QueryFreeReturn_4;
  TQuery& QueryFreeReturn_5;
  TQuery& QueryFreeReturn_6;
  TQuery& QueryFunc;
  TTable& TableFunc;
  TBatchMove BMFunc;
  TQuery& QueryTool;
  TQuery& QueryCustomerCount_Tech_Total;
  TQuery& QueryCustomerCount_Tech_Ret;
  TQuery& QueryReturnRateStaff;
  TQuery& QueryStaffCount;
  TQuery& QueryReturnRateReason;
  TQuery& QueryReasonCount;

 private:
  enum class TChain { Plain, Extended, OneStaff };
  struct TChainTables {
    QString Spans;  // 03
  };
  static TChainTables ChainTables(const QString& family);
  // Start and end of a month (MonthsBack months ending with it when above 1).
  static void MonthRange(uint16_t year, uint16_t month, int monthsBack, TDateTime& start, TDateTime& end);
  // The chain into the family's tables; each statement is added to trace when given.
  void MakeChain(const QString& family, TChain kind, TDateTime start, TDateTime end, int staffID,
                 QStringList* trace = nullptr, int visitTypeID = 0);
  // The statement of a chain into its table: the steps counted with captions, else (the
  // chain of a month span) the spans indexed by date.
  // visitTypeID above 0: the visits of that visit type alone.
  void BuildChain(const TChainTables& t, TChain kind, TDateTime start, TDateTime end, int staffID,
                  QStringList* trace, bool captions, int visitTypeID = 0);
  void MonthChain(const QString& family, TChain kind, uint16_t year, uint16_t month, int monthsBack,
                  int staffID, int visitTypeID = 0);
  // QueryFunc with the statement, closed.
  TQuery& ResultQuery(const QString& sql);
  // QueryFunc's statement copied into TableFunc under that name (bound to the period when
  // the statement names it), then the secondary index when fields is not empty.
  void CopyFunc(const QString& table, const QString& sql, TDateTime start, TDateTime end,
                const QString& indexFields, const QString& stepCaption = {});
  // The WHERE text of the count tables: parts joined by AND, "WHERE " in front.
  static QString Where(const QStringList& parts);
  // The "04" (visits) and "05" (returns) tables of a key and the statement that joins them.
  QString CountTables(const QString& spans, const QString& key, const QString& visitsTable,
                      const QString& returnsTable, const QStringList& visitParts,
                      const QStringList& returnParts, QStringList* trace = nullptr);
  static QStringList Filters(int customerTypeID, int visitTypeID, int shopID);
  void Step(const QString& caption);

  int FStep = 0;
  int FSteps = 0;
  int FChainBuilds = 0;
  // The months of BeginMonthSpan (start of the first, end of the last), whether their chain
  // is built, and its statements.
  struct {
    bool Active = false;
    bool Built = false;
    TDateTime Start = 0, End = 0;
    QStringList Trace;
  } FSpan;
};

TDModuleReturnRate* GetDModuleReturnRate();

// Full years from the birthday column to the date column, by GetAge's rule (a birthday on
// 29 February counts from 1 March in other years); null without a birthday.
QString ReturnRateAgeSql(const QString& birthday, const QString& date);
