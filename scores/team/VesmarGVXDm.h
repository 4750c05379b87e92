#pragma once
// The partner organisation's team data module (TDModuleGVX): the actual figures of the team
// reports, the monthly team targets of the shops and the upload files of the ranking sender.
//
// Team totals (VesmarGVXDmTotals.cpp). Every operation takes a shop range (first and last
// shop ID, both included; one shop is the same ID twice) and a period (start and end, both
// included; the month operations take a year and a month and cover its first to its last
// day), runs its queries over the slip and day tables and fills the objects the caller
// hands in; the module keeps nothing between calls. Sales are the columns without tax and
// are stored as summed. A list of totals is emptied first, the tags of a counting list are
// set to 0 first; total rows are found or added by their key, keys below 1 give no row and
// keys the master lists lack give rows captioned "???". Every division is guarded (0). A
// missing table, or a large-category setting of [GVX] outside 0 to 12, raises (the
// setting's error says which key to mend).
//
// Team targets (VesmarGVXDm.cpp): one TGVXTarget per year, month and shop as the XML text
// of TGVXTargetXML in "GVX_GroupSystemTarget.db". LoadTarget always gives the month's
// caption ("2014年4月度の目標"); a failed post of SaveTarget gives false; a text that cannot
// be built or parsed raises.
//
// Upload files (VesmarGVXDmUpload.cpp): comma-separated lines without a header, every text
// and key quoted by QuoteCSVText, UTF-8 without byte-order mark, every line ended by CR LF.
// Keys join [GVXRanking] VendorID, [General] CompanyID and record IDs with "_". The files
// hold customer and staff data: they take the export folder's group and never give rights
// to others. The slip files convert the stored amounts by the slip's tax type: type 1 holds
// them without tax (with tax = × (1 + rate)), type 2 with tax (without tax = ÷ (1 + rate)),
// type 0 has no tax and keeps the stored amount in both cells; each result is kept to four
// decimals (ties to even) and written as whole yen. The large-category flags name columns
// "LargeTechCategory_NN" of the slip summary from [GVXRanking] LargeCategoryID_* (checked
// to 0 to 12: an error names the key and no file is written).
//
// Main thread only: the totals share QueryTool, the writers QuerySlip and QuerySlipItem;
// each operation closes its dataset before and after it runs. The module shows no
// messages.

#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <QString>
#include <QStringList>

class TGVXTarget;
class TGVXTotal;
class TGVXTotalList;
class TNumberedList;
class TQaScore;
class TTotalDetail;

// A team setting outside its range; the message names the key and what to do.
VESMAR_DECLARE_EXCEPTION(EGVXSettingError, Exception)

// Every backslash doubled, then every double quote preceded by a backslash.
QString EscapeCSVText(const QString& text);
// EscapeCSVText enclosed in double quotes ("" for an empty text).
QString QuoteCSVText(const QString& text);

// The customer selection of LoadReasonCounts.
enum TGVXCustomerMode : int {
  gcmAll = 0,
  gcmNewCustomers = 1,    // CustomerTypeID 1
  gcmOtherCustomers = 2,  // every other customer type
};

class TField;

class TDModuleGVX : public TDModuleCustom {
 public:
  TDModuleGVX();

  // ---- team totals ------------------------------------------------------------------------
  // The national average page's own figures of the month: "1人平均技術売上" and
  // "1人平均客数" (per staff member: the mean Count_Staff of the month's D_Visit rows of visit
  // type 1), "客単価" (technique sales per slip), "店販売上率" (goods ÷ total sales × 100),
  // "カラー率", "パーマ率", "パーマ＆カラー率", "トリートメント率" (technique-type slips per
  // slip × 100).
  void LoadShopRates(int year, int month, int firstShopID, int lastShopID, TQaScore* score);
  // The organisation's averages of location 0, as LoadAreaAverage.
  void LoadNationalAverage(int year, int month, TQaScore* score);
  // The 23 averages of the month's "Avg_National.db" row of the location into the score; 0
  // when the row exists, -1 (the score as it was) when not.
  int LoadAreaAverage(int year, int month, int locationID, TQaScore* score);
  // "総客数" (slips), "技術売上", "店販売上", "総売上" and "客単価" of the month.
  void LoadMonthlyScore(int year, int month, int firstShopID, int lastShopID, TQaScore* score);
  // The slips of the period in one row: count (CustomerCount and GroupCustomerCount), the
  // three sales, tax, total with tax and the slips with technique (TechCount).
  void LoadTotal(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotal* total);
  // One row per staff member: the visit rows that are not claims (count, technique, goods and
  // their sum as total sales) and the approaches of every slip, claims included (item type 1
  // goods, any other technique); sorted by ID.
  void LoadStaffTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotalList* list);
  // Slips and sales per customer type into the detail's customer-type parts; types without
  // a part are skipped, parts of types without slips stay as they were.
  void LoadCustomerTypeTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TTotalDetail* detail);
  // Slips per generation into the tags; slips of generations not in the list go to the entry
  // of the unknown generation ("不明", ID 0). Gives the number of groups read.
  int LoadGenerationCounts(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TNumberedList* generations);
  // Slips per visit reason of the customers of the mode into the tags; slips of reasons not
  // in the list only raise unknownCount (set to 0 first). Gives the number of groups read.
  int LoadReasonCounts(int firstShopID, int lastShopID, TDateTime start, TDateTime end, int customerMode,
                       TNumberedList* reasons, int& unknownCount);
  int LoadNewCustomerReasonCounts(int firstShopID, int lastShopID, TDateTime start, TDateTime end,
                                  TNumberedList* reasons, int& unknownCount);
  // Slips per customer type into the tags. Gives the number of groups read.
  int LoadCustomerTypeCounts(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TNumberedList* types);
  // Per introducing staff member: slips and total sales.
  void LoadIntroducerTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotalList* list);
  // Per retail item: quantity (CustomerCount) and sales (TotalSales); captions from the
  // retail menu list.
  void LoadItemTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotalList* list);
  // Per staff member of the goods lines: quantity and sales.
  void LoadItemStaffTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotalList* list);
  // Rows 1 "カット客", 2 "カラー客", 3 "パーマ客", 4 "パーマ＆カラー客" and, with treatment,
  // 5 "トリートメント客": slips (CustomerCount) and the three sales of the slips whose line
  // counts of the [GVX] large categories meet the row's condition.
  void LoadTechTypeTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotalList* list,
                          bool withTreatment);
  // Per staff member: approaches of item type 0 as technique, any other as goods approaches.
  void LoadApproachStaffTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotalList* list);
  // Per technique category: the technique approaches.
  void LoadApproachCategoryTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotalList* list);
  // Per technique category: the slips with such a line (CustomerCount; a slip is its shop and
  // number) and the lines' sales (TechSales).
  void LoadTechCategoryTotals(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTotalList* list);
  // The period's actual figures in target form (the target cleared first): customers and
  // sales, spend per technique customer, the leaflets of daily item 1, the technique
  // approaches, the introduced customers (slips with an introducing staff member) and the
  // perm, colour and treatment slips with their shares of the technique slips. Gives the
  // number of distinct slip dates of the period.
  int LoadActual(int firstShopID, int lastShopID, TDateTime start, TDateTime end, TGVXTarget* target);

  // ---- team targets -----------------------------------------------------------------------
  // Fills the target from the stored row (true) or leaves it cleared (false); either way its
  // caption becomes the month's caption. Any XMLVersion is read alike.
  bool LoadTarget(int year, int month, int shopID, TGVXTarget* target);
  // Stores the target under the key, adding or replacing the row (LastUpdate now, Status 0,
  // XMLVersion 1); false when the row could not be posted.
  bool SaveTarget(int year, int month, int shopID, TGVXTarget* target);

  // ---- upload files -----------------------------------------------------------------------
  // One line per shop of the shop list / staff member of the list of all staff, in list
  // order. Give the number of lines; -1 when the file could not be written. With no shop or
  // staff member the file is written empty (0).
  int ExportShopCSV(const QString& fileName);
  int ExportStaffCSV(const QString& fileName);
  // The slips of the shop and period in one file, by slip number, with the customer's age at
  // the slip date. Gives the number of lines; 0 without slips (no file); -1 when the file
  // could not be written. Query and setting errors raise.
  int ExportSlipCSV(const QString& fileName, int shopID, TDateTime start, TDateTime end);
  // Per day with slips a slip file and a customer file ("slip_" / "customer_" + shop + "_" +
  // yyyymmdd + "_yyyymmdd_hhnnss" of the writing + ".csv") in the folder; per day with lines a
  // slip-item file ("slipitem_" ...). Each path written is appended to files; give the
  // number of files written. Each file is written under its name + ".part" and renamed when
  // the export has written them all; a file of the same kind, shop and day that an earlier
  // export wrote is then removed (the day's slips are in the folder once), and the ".part"
  // files an export stopped or killed left behind are removed when the next one starts.
  // Errors raise: the files before one that cannot be written stay written and listed; no
  // temporary file is left.
  int ExportDailySlipCSV(const QString& folder, int shopID, TDateTime start, TDateTime end, QStringList& files);
  int ExportDailySlipItemCSV(const QString& folder, int shopID, TDateTime start, TDateTime end, QStringList& files);

  TQuery& QueryTool;
  TTable& TableGVX_GroupSystemTarget;
  TTable& TableAvg_National;
  TQuery& QuerySlip;
  TQuery& QuerySlipItem;

 private:
  // The lines of the current row of QuerySlip / QuerySlipItem.
  QString MakeSlipLine(bool ageFromBirthday);
  QString MakeCustomerLine();
  QString MakeSlipItemLine();
  // The [GVXRanking] large categories of the flags, checked when an export starts (raises
  // EGVXSettingError before anything is read or written).
  void PrepareUploadCategories();
  // The flag columns' fields of the open QuerySlip.
  void FindUploadCategoryFields();

  QList<int> FUploadCategoryIDs;
  QStringList FUploadCategoryColumns;
  QList<const TField*> FUploadCategoryFields;
  QString FUploadCompanyKey;  // "vendor_company"
  double FUploadRate = 0;     // the last tax rate written and its text
  QString FUploadRateText;
};

// The one team data module, made on first use.
TDModuleGVX* GetDModuleGVX();
