#pragma once
// The analysis data module: the one module that the analysis pages of the analyses, the back
// office, the scores and the shop reports share. It holds the shop scope of the current
// analysis, scratch queries that pages fill with their own SQL, and the operations that turn
// the settled slips of a period into staff lists, value tables and work tables:
//
//   staff lists          AddStaffFromQuery, LoadApproachStaffList, LoadWorkStaffList,
//                        LoadVisitStaffList
//   value tables         LoadStaffApproach, LoadStaffWork, LoadStaffCustomerTypeTable
//   work tables          MakeWorkSalesTables ("~Slip_WorkSales_001" and "_002"),
//                        MakeStaffScoreTable ("~stf_score_0" behind TableStaffScore)
//   analysis items       the large-category items of "Ana_LC" (loaded when the module is
//                        made), and the counts per staff member and item
//   summary mail         the day's figures as a short text mail ("~SummaryOfDate" and
//                        "~SummaryOfDate_V"), offered through the send dialog and filed in
//                        "SummaryMailLog"
//
// "~" work tables lie in the connection's temporary schema: each PC (and thread) has its own,
// so no lock guards them. A period is Start to End, both days included; the shop-bound
// operations use the bounds of the last SetShop (0 and 9999 for all shops).
//
// Staff records made for staff IDs that are no longer in the master (approach or work rows of
// deleted staff) are owned by the module (DeletedStaff) and never join the global staff list,
// so the master's selectors keep showing what the master holds.

#include "core/model/ShopClasses.h"
#include "core/model/ValueTables.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TLargeCategoryAnalyzeItem;
class TLargeCategoryAnalyzeItemList;
class TVesmarScore;

class TDModuleAnalyze : public TDModuleCustom {
 public:
  TDModuleAnalyze();
  ~TDModuleAnalyze() override;

  // Inherited set-up, then the large-category analysis items of "Ana_LC" into the
  // program-wide list (a folder without the table leaves the list empty).
  void DataModuleCreate() override;

  // ---- shop scope ----
  // Shop's ID twice, or 0 and 9999 for nil (all shops). The shop is not owned.
  void SetShop(TShop* shop);
  TShop* Shop() const { return FShop; }
  int StartShopID() const { return FStartShopID; }
  int EndShopID() const { return FEndShopID; }

  // ---- staff lists ----
  // Runs sql on QueryTool (only the period and shop parameters it names are set) and adds
  // the staff members of its StaffID column found in the global staff list; gives the number
  // newly added. 0 when the result has no StaffID column. List is not cleared.
  int AddStaffFromQuery(TStaffList* list, const QString& sql, TDateTime start, TDateTime end);
  // List := the staff with approach rows (respectively work lines of the visit type) in the
  // period; a staff ID without a master record gets a nameless record of the module's own.
  void LoadApproachStaffList(TStaffList* list, TDateTime start, TDateTime end);
  void LoadWorkStaffList(int visitTypeID, TStaffList* list, TDateTime start, TDateTime end);
  // List := main and named staff of the period's visits; gives the count.
  int LoadVisitStaffList(TStaffList* list, TDateTime start, TDateTime end);

  // ---- value tables ----
  // Rows staff records, columns technique and retail categories (matched by identity): first
  // value the approach count, second the approach sales in yen.
  void LoadStaffApproach(TValueTable* table, TDateTime start, TDateTime end);
  // Rows staff, columns works: Kind 0 points, 1 price in yen, 2 minutes; another kind writes
  // nothing.
  void LoadStaffWork(TValueTable* table, int kind, TDateTime start, TDateTime end);
  // Rows customer types 1 to 3 and the summary keys 100 (shop customers), 110 (all), 120
  // (named); columns staff: first value visits, second technique sales in yen. Claims are left
  // out (a visit whose claim flag is empty is no claim).
  void LoadStaffCustomerTypeTable(TValueTable* table, int visitTypeID, TDateTime start, TDateTime end);

  // ---- work tables ----
  // "~Slip_WorkSales_001" (work sums per slip) and "~Slip_WorkSales_002" (every slip of the
  // period with them). Errors pass to the caller.
  void MakeWorkSalesTables(TDateTime start, TDateTime end);
  // Rebuilds "~stf_score_0" for the period and the shop bounds; TableStaffScore stays closed.
  void MakeStaffScoreTable(TDateTime start, TDateTime end);

  // ---- score-sheet values of a period (VesmarAnalyzeDmScoreValues.cpp) ----
  // The score chart's achieved figures. Both reset the sheet to its catalogue first (an item
  // not found stays 0) and set its DayCount to the business days (distinct slip dates) found.
  // A claim slip counts only when it carries sales. Female figures are those of sex code 1,
  // male ones the rest; カラー, パーマ and トリートメント客数 come from the large categories
  // of [Chart] (a setting outside 1 to 8 leaves its item at 0); the return rates are those of
  // the month [Chart] ReturnMonths before the end's month, within [Chart] ReturnRateSpan
  // days, for visit type 1. Query errors pass to the caller.
  // Shops startShopID..endShopID (0 and 9999 for all); every value stored as a float; the
  // staff count is the day records' staff of visit type 1, summed per day over the shops and
  // averaged over the days.
  void LoadShopScoreValues(int startShopID, int endShopID, TDateTime start, TDateTime end, TVesmarScore* score,
                           bool returnRates = true);
  // One staff member over every shop: the sheet becomes a staff sheet; counts integers, sales
  // money, rates floats; no staff count.
  void LoadStaffScoreValues(int staffID, TVesmarScore* score, TDateTime start, TDateTime end, bool returnRates = true);
  // The return rates depend on the end's month alone: a caller filling several spans that end
  // in one month reads them once (returnRates false for the others) and copies the four rate
  // items over with this.
  static void CopyScoreReturnRates(const TVesmarScore* from, TVesmarScore* to);
  // ---- moved cartes and customer categories (begin) ----
  // The visits of the moved-carte page, one row per slip that is no claim and not of the
  // shop customer: "~mvcarte_cur" for start..end, "~mvcarte_lm" for the same days one month
  // back (a day past the end of the shorter month becomes its last day) and "~mvcarte_ly" one
  // year back. Columns CustomerKey, CustomerNo (shop ID * 10,000,000,000 + customer ID, what
  // the counts take), "Date", Y, M, YM (year * 100 + month), Sexuality, StaffID,
  // NamedStaffID, LastDate (the customer's last visit in the range), LastYM and Moved (1 when
  // the customer came again in a later month of the range, 0 in the month of his last visit).
  // Shop bounds from the arguments. A copy that fails drops the three tables and raises: no
  // table of an earlier run is counted then.
  void MakeMovedCarteTables(int startShopID, int endShopID, TDateTime start, TDateTime end);
  // "~cust_list_<suffix>": the customers of the month, one row per CustomerKey, from its
  // slips that are no claims or claims with sales: CustomerType (highest customer type),
  // CNT, TechSales, ItemSales, TotalSales, TechCount, ItemCount, Sexuality (highest code),
  // IsShopCustomer (0 or 1). "~cust_cate_<suffix>": for its repeat and fixed customers (type
  // above 1, not the shop customer) the figures of the twelve months ending with the month,
  // claims left out: CustomerKey, CNT, the sums, MinDate, MaxDate, Sexuality. A copy that
  // fails drops both tables and raises.
  void MakeCustomerCategoryTables(const QString& suffix, int startShopID, int endShopID, int year, int month);
  // The shop's bands of "Cate_Count" into countList and of "Cate_Sales" into salesList (each
  // cleared first, skipped when nil), in CategoryID order: ID = CategoryID, caption, Tag =
  // MinValue, Data = MaxValue. With extraID above 0 the count list ends with a disabled "N"
  // (ID extraID, 0 to 0) for the new customers.
  void LoadCustomerCategoryRanges(int shopID, TNumberedList* countList, TNumberedList* salesList, int extraID);
  // Replaces the shop's rows of tableName ("Cate_Count.db" or "Cate_Sales.db", any other name
  // is refused) with the list, CategoryID 1, 2 ... in list order, in one transaction: gives
  // the count written, or 0 when a row (or the delete) failed; then everything is rolled
  // back, the old bands stay and the engine's text is in the error log.
  int SaveCustomerCategoryRanges(const QString& tableName, int shopID, const TNumberedList* list);
  // ---- moved cartes and customer categories (end) ----

  // ---- large-category analysis items ("Ana_LC") ----
  void LoadLargeCategoryAnalyzeItems();
  // Deletes the item's rows; false when the statement failed.
  bool DeleteLargeCategoryAnalyzeItem(const TLargeCategoryAnalyzeItem* item);
  // Writes the item in one transaction (a new item, ID below 0, takes the highest ID + 1
  // inside it); gives the number of rows written. A failure rolls everything back (the old
  // rows stay, a new item keeps ID -1) and raises.
  int SaveLargeCategoryAnalyzeItem(TLargeCategoryAnalyzeItem* item);
  // SortNo := each item's position in the list (one transaction).
  void SaveLargeCategoryAnalyzeItemOrder(const TLargeCategoryAnalyzeItemList* list);
  // The count per staff member of the item's slips in "~Slip_TechLargeCategory"; empty for an
  // item without target categories. NamedMode 0 all, 1 named, 2 free; Sex 0 both, else sex
  // code Sex - 1.
  QString BuildLargeCategoryCountSQL(const TLargeCategoryAnalyzeItem* item, int namedMode, int sex) const;
  // The SQL of QueryStaffLargeCategory for the modes (distinct slips per staff and category).
  static QString BuildStaffLargeCategorySQL(int namedMode, int sex);
  void LoadStaffLargeCategoryTable(int namedMode, int sex, TDateTime start, TDateTime end);
  // Rows items, columns staff: first value the matching slips. Simple items come from the
  // period's distinct slips; the others from "~Slip_TechLargeCategory" as the page built it.
  void CountStaffByLargeCategory(TValueTable* table, int namedMode, TDateTime start, TDateTime end, int sex);
  // A staff member's technique customers: his visit types with technique sales above 0 (rows
  // of "~Slip_TechLargeCategory"), all of them and those whose customer named him.
  struct TStaffTechCustomers {
    int Tech = 0;
    int Named = 0;
  };
  // What CountStaffByLargeCategory counts, for a page that keeps no work table of its own:
  // the simple items as there, the other items and the technique customers of the sex asked
  // (into customers, by staff ID; the named mode narrows the items only) in one statement over
  // the lines of the shops and range, with the rows the work table would hold.
  void CountStaffTechCustomers(TValueTable* table, int namedMode, int startShopID, int endShopID,
                               TDateTime start, TDateTime end, int sex,
                               std::map<int, TStaffTechCustomers>& customers);
  // Built by LoadStaffLargeCategoryTable, which CountStaffByLargeCategory runs when one of its
  // rows is a simple item (the other items count in the work table).
  TValueTable* StaffLargeCategoryTable() const { return FStaffLargeCategoryTable.get(); }

  // ---- daily summary mail ----
  // Reads [SummaryMail] again, builds the mail of shop (nil: all shops) for day and offers it
  // through the summary-mail sender, where address, subject and body can still be changed.
  // When it was sent: LastAddress and LastSendDate are stored and the mail filed; true. A
  // cancelled mail, or no sender installed, changes nothing and gives false. Errors while
  // building the text pass to the caller; nothing is offered then.
  bool SendSummaryMail(TShop* shop, TDateTime day);
  // The body: the day's section, then as the settings ask the month to date and last year's
  // day and month; CR LF lines.
  QString BuildSummaryMailBody(TShop* shop, TDateTime day);
  // "~SummaryOfDate" (a row per slip) and "~SummaryOfDate_V" (a row per slip and visit type)
  // for shopID (below 1: all shops) and the days start to end; append adds the rows, else the
  // table is made anew.
  void MakeSummaryOfDateTable(int shopID, bool append, TDateTime start, TDateTime end);
  void MakeSummaryOfDateVisitTypeTable(int shopID, bool append, TDateTime start, TDateTime end);
  // The day records' staff count summed per shop and day, averaged over those shop-days; 0
  // without records.
  double GetAverageStaffCount(int shopID, TDateTime start, TDateTime end);
  // Files a sent mail under the PC's shop with the next MailID of that shop, both in one
  // transaction; a failure is written to the error log only.
  void LogSummaryMail(const QString& subject, const QString& to, TDateTime day, const QString& body);

  // The staff record of an ID: the global list's, else the module's own for a deleted ID.
  TStaff* FindStaff(int staffID) const;
  const TStaffList* DeletedStaff() const { return FDeletedStaff.get(); }

  // Scratch queries (independent queries on the data folder).
  TQuery& QueryTool;
  TQuery& QueryTool1;
  TQuery& QueryTool2;
  TQuery& QueryTool3;
  TQuery& QueryTotalMenuCount;
  TQuery& QueryMenuByMenu;
  TQuery& QueryTechByCategory;
  TQuery& QueryItemByCategory;
  TQuery& QueryDailyTotalList;
  TQuery& QueryDailyTechCount;
  TQuery& QueryDailyTotalSales;
  TQuery& QueryYearTotal;
  TTable& TableTerm_R;  // "~term_R.db"
  TBatchMove BMYearTotal;
  TQuery& QueryWorkSales;
  // The copy machinery: QuerySrc's result into TableDest.
  TQuery& QuerySrc;
  TTable& TableDest;
  TBatchMove BMTool;
  TQuery& QueryLoadAPStaffList;
  TQuery& QueryLoadStaffAp;
  TQuery& QueryLoadWorkStaffList;
  TQuery& QueryLoadStaffWork;
  TTable& TableStaffScore;  // "~stf_score_0.db"
  TTable& TableAna_LC;      // "Ana_LC.db"
  TQuery& QueryDeleteLargeCategoryAnalyzeItem;
  TQuery& QueryStaffLargeCategory;
  TQuery& QueryLargeCategory;
  TQuery& QuerySummaryPre;
  TTable& TableSummaryOfDate;
  TBatchMove BMSummaryPre;
  TQuery& QueryStaffCount;

 private:
  // Binds :START, :END, :STARTSHOPID, :ENDSHOPID where the query names them.
  void SetPeriodParams(TQuery& query, TDateTime start, TDateTime end) const;
  TStaff* FindOrMakeStaff(int staffID);
  void DeleteItemRows(int itemID);  // raises when the statement fails
  // The simple items' cells of the table from the period's distinct slips per staff member
  // and category (the staff x category table built first when the table has such an item).
  void CopySimpleItemCounts(TValueTable* table, int namedMode, TDateTime start, TDateTime end, int sex);
  // Copies QuerySrc into a new table of that name.
  void CopyInto(const QString& tableName, TDateTime start, TDateTime end);
  // The score table made anew, empty and closed.
  void CreateStaffScoreTable();
  // QuerySummaryPre's rows for the shop and days into tableName (copy or append).
  void MakeSummaryTable(const QString& tableName, const QString& sql, int shopID, bool append, TDateTime start,
                        TDateTime end);

  TShop* FShop = nullptr;
  int FStartShopID = 0;
  int FEndShopID = 0;
  std::unique_ptr<TValueTable> FStaffLargeCategoryTable;
  std::vector<std::unique_ptr<TStaffList>> FOwnedLists;
  std::unique_ptr<TStaffList> FDeletedStaff;
};

TDModuleAnalyze* GetDModuleAnalyze();

// The send dialog as the summary mail uses it (the mail part lies above the analyses, so the
// shell installs it at start): shows the mail modally with the three values, which the user
// may change; true when it was sent, the values then hold what was sent.
using TSummaryMailSender = std::function<bool(QString& to, QString& subject, QString& body)>;
void SetSummaryMailSender(TSummaryMailSender sender);
bool HasSummaryMailSender();
// SendSummaryMail for the pages' buttons: a failure to build the mail is written to the error
// log and shown once in Japanese; gives whether the mail was sent.
bool OfferSummaryMail(TShop* shop, TDateTime day);
