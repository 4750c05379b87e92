#pragma once
// The transition module: the totals of a period broken down by one customer attribute, and
// the same month by month, for the customer attribute page and the sales transition.
//
// Attribute kinds: 0 area, 1 job, 2 visit reason, 3 age band, 4 technique category, 5 goods
// category, 6 postal code, 7 weather, 8 visit reason of new customers, 9 sex, 10 spend band.
// Option bits (TTransitionOption): 1 postal rows count customers; 2/4 the sex (2 alone male,
// 4 alone female, both no filter, neither female); 8 spend bands on technique plus goods
// sales; 16 technique customers only; 32 new customers only; 64 category totals count lines
// (goods: quantities); 128 set by the page for category totals by customers.
//
// A period result is a TValueLine over the kind's key list: per key the count (Value) and
// the sales in yen as entered (Value2); the element for no key (Total) holds what has no
// known attribute (an empty attribute, or an ID that neither the key list nor the master
// knows); the grand total is the spare element. An ID the key list lacks but the master
// table knows gets a key of the line's own (Records), so the shared master lists are never
// changed. A monthly result is a TValueTable of the months (rows) and the kind's keys
// (columns, by ID); a month's extra cell holds what has no key.
//
// Slips are counted once each over all shops (shop and number together), visit-type lines
// of one slip once for the slip. Category lines of the months are taken with their own visit
// type, so a slip with two visit types adds each line once. Customers are matched by their
// own shop and number. Postal rows are keyed by the code as typed (leading zeros kept) and
// a code met in several spellings of its two parts adds them up.
//
// Work tables ("~" in this connection's temporary schema): "~Tran_01" the visit-type lines
// (kinds 4, 5: the technique or goods lines) of the months, "~Tran_02" the slips of the
// months, "~Tran_10" the visit-type lines of the months for the sales transition.

#include "core/model/NumberedObjects.h"
#include "core/model/ValueTables.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/BatchMove.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"
#include "platform/rtl/DateUtils.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <memory>

class TDateItemList;
class TVisitType;

enum TTransitionOption : int {
  toDistinctCustomers = 1,
  toMale = 2,
  toFemale = 4,
  toTotalSales = 8,
  toTechCustomersOnly = 16,
  toNewCustomersOnly = 32,
  toCountLines = 64,
  toCountCustomers = 128,
};

// What a totals query counts.
struct TTransitionFilter {
  int Kind = 0;
  int StartShopID = 0;
  int EndShopID = 9999;
  int Options = 0;
  int StaffID = 0;  // 0: every staff member
  TDateTime StartDate = 0;
  TDateTime EndDate = 0;
  int VisitTypeID = 0;  // 0: every visit type
};

// A postal row: its code as typed (the two parts joined, blanks cut); ID the row's number,
// 0 for "その他".
class TPostNoKey : public TNumberedObject {
  VESMAR_NUMBERED_CLASS(TPostNoKey)
 public:
  void Assign(const TNumberedObject* source) override;
  QString PostNo;
};

class TDModuleTransition : public TDModuleCustom {
 public:
  TDModuleTransition();
  ~TDModuleTransition() override;

  // The period breakdown; nil for a kind without keys. The caller owns the line; its
  // Caption is the four-line SQL text of the query.
  std::unique_ptr<TValueLine> GetTotalLine(uint8_t kind, int startShopID, int endShopID, int options, int staffID,
                                           TDateTime startDate, TDateTime endDate, const TVisitType* visitType);
  std::unique_ptr<TValueLine> GetPostNoTotalLine(int startShopID, int endShopID, int options, int staffID,
                                                 TDateTime startDate, TDateTime endDate,
                                                 const TVisitType* visitType);
  // "~Tran_01" and "~Tran_02" for the months from the first month's first day to the last
  // month's last day ("~Tran_02" only for the kinds whose monthly breakdown reads it: 2, 7,
  // 8 and 10).
  void BuildTransitionTables(uint8_t kind, int startShopID, int endShopID, int staffID, TDateTime firstMonth,
                             TDateTime lastMonth);
  // The monthly breakdown over the work tables; months (first days) become the rows. Nil
  // for kind 6 and kinds without keys.
  std::unique_ptr<TValueTable> GetTransitionTable(uint8_t kind, int startShopID, int endShopID, int options,
                                                  TDateItemList* months, const TVisitType* visitType);
  // "~Tran_10": every shop, every staff member.
  void BuildSalesTransitionTable(TDateTime firstMonth, TDateTime lastMonth);
  // The sales transition's month figures (Y, M, CNT, NamedCnt, TechSales, ItemSales,
  // TotalSales) of every shop, staff member and visit type straight from the visit-type rows
  // of :START to :END: the grouping of "~Tran_10" without the copy.
  static QString SalesTransitionMonthsSQL();

  // ---- postal codes ----
  bool OpenPostNoTable();
  void ClosePostNoTables();
  // City and town of the code in the postal table; the code itself when it has none.
  QString GetPostNoCaption(const QString& code);
  // The text with every word of OmitWords taken out, in list order.
  QString OmitAddressWords(const QString& text) const;
  int PostNoMinCount = 0;
  QStringList OmitWords;
  bool UsesNewPostNoTable = false;

  // ---- the statements ----
  // The key list of a kind (the visit type's categories for 4 and 5 when one is given).
  TNumberedList* KeyList(uint8_t kind, const TVisitType* visitType) const;
  // The period query of a kind in its four lines (select, FROM, WHERE, GROUP BY), and the
  // statement of its grand total.
  static QStringList PeriodSQL(const TTransitionFilter& filter);
  static QString PeriodTotalSQL(const TTransitionFilter& filter);
  // The sex condition of the options on a column, " AND <column>=0/1", or empty.
  static QString SexCondition(int options, const QString& column);
  // The condition of one attribute row of the totals on the period query's aliases (the ID
  // of its key; a row without key: the attribute empty or none of the IDs given); postal
  // rows bind their codes (params).
  static QString AttributeCondition(uint8_t kind, const TNumberedObject* key, const QList<int>& knownIDs,
                                    const QStringList& postalKeyCodes, QVariantMap& params);
  // The slips of a totals row: every column of "Slip_R" with the customer's birthday, the
  // totals' filter whole on the slip (a visit type through the slip's visit-type rows), the
  // row's condition, ordered by date. Empty for the kinds without visit list.
  static QString VisitListSQL(const TTransitionFilter& filter, const QString& condition);

  TQuery& QueryTotal;
  TQuery& QueryTool;
  TTable& TableTran_01;
  TTable& TableTran_02;
  TTable& TableTran_10;
  TTable& TableP_No;
  TTable& TablePostNo;
  TQuery& QueryTotal2;
  TBatchMove BMPre_01;
  TBatchMove BMPre_10;
  TNumberedList* SexList() const { return FSexList.get(); }

 private:
  QString MonthlySQL(uint8_t kind, int startShopID, int endShopID, int options, const TVisitType* visitType) const;
  void CopyWorkTable(TTable& table, TBatchMove& move, const QString& sql, int startShopID, int endShopID,
                     TDateTime start, TDateTime end);

  std::unique_ptr<TNumberedList> FSexList;
  TQuery& FQueryPostNo;
};

TDModuleTransition* GetDModuleTransition();
