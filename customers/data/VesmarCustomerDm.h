#pragma once
// The customer data module: the one object through which pages and dialogs read and write
// customers (Customer.db) and their side records: the archive of deleted customers
// (Customer_Backup.db), relations (Customer_Relation.db), regular techniques
// (Customer_Tech.db), evaluation categories (Customer_Category.db), next-visit memos
// (Customer_Next.db), undeliverable mail addresses (Customer_DeadAddress.db) and the
// prepaid courses bought (Customer_Prepaid.db, written with the slips).
//
// A customer is identified by (shop, number); number 0 is the walk-in customer of a shop,
// which the module makes sure exists for the current shop when it is created.
//
// Writing
// -------
// Every save runs inside one transaction (TDbTransaction: BEGIN IMMEDIATE, so no other PC
// writes in between): SaveCustomer posts the customer row first, then its relations, the
// referral notice on the introducer, its regular techniques and categories and the
// first-visit slip rows; any failure rolls all of it back, writes the engine's text to the
// error log and gives -1. DeleteCustomer archives the customer, then deletes the row and
// everything that belongs to it in one transaction, and removes its photo files only after
// the commit; a failed archive copy stops it.
//
// New customers are saved with IsNew: the number is checked again inside the save's
// transaction and, when a row of the shop already holds it (another PC was faster, or a
// gap number was filled meanwhile), the next number that is neither stored nor reserved is
// taken instead; an existing customer is never written over. The result (and the
// customer's ID) is the number really used, so the caller shows that one.
//
// Reservations of proposed numbers ([NewCustomer] of Locks.ini, only with a shared data
// folder) are taken with the lock file's test-and-set, so two PCs never reserve the same
// number. They are released by the save, or by ReleaseNewCustomerID when a proposal is
// dropped.
//
// Next-visit memos with a special key are matched by (customer, key); only the referral
// notices ("INTRO_" keys) are matched across customers, so that a referral moves to the new
// introducer when a customer's introducer changes. A memo moved into the customer's notes
// by a settled slip (handling 2) is stored in Customer.db at once, inside the slip's save.
//
// The address code of the postal customer barcode is built by the postal-code module
// (customers/postal) when a record is read or saved without one.
//
// Bulk maintenance (customers/maintenance) walks every customer row of every shop: address
// codes, age bands, telephone keys, birthdays, referral notices and mail addresses. The
// birthday and mail runs append a report to their own log in the log folder; the reports
// name customers with their birthdays and mail addresses, so the files are the PC user's
// alone (mode 0600).
//
// Not here: the last-visit tables and lookups, the highest-number watermark set at
// creation and the daily age-band update have units of their own.

#include "core/model/CustomerClasses.h"
#include "core/support/DModuleCustom.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTable.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class TCustomerExInfoList;
class TCustomerRankingItemList;
class TCustomerRelation;
class TCustomerRelationList;
class TCustomerSearchOption;
class TCustomerSearchResult;
class TCustomerSearchResultList;
class TShop;
class TVisitType;
class TXvWaitDialog;
class TVesmarSlip;
class TVesmarSlipItemList;

class TDModuleCustomer : public TDModuleCustom {
 public:
  TDModuleCustomer();
  ~TDModuleCustomer() override;

  // Creation: the base's, then the walk-in customer of the current shop (a failure is
  // logged and the module is made all the same).
  void DataModuleCreate() override;

  // ---- records ----
  // A new customer from the current row; nil when CustomerID is empty. Depth 0 also reads
  // the introducing customer. Next-visit memos and birthday notices are loaded.
  TCustomer* ReadCustomer(TDataSet& dataSet, int depth);
  // Fills the customer from the current row; false (customer untouched) when CustomerID
  // is empty.
  bool ReadCustomerFields(TDataSet& dataSet, TCustomer* customer, int depth);
  // The walk-in customer (current shop, 0) has a row; true when it was there or was stored.
  bool EnsureShopCustomer();

  // ---- loading and saving ----
  TCustomer* GetCustomer(int shopID, int customerID, TNumberedList* list, bool addToList);
  bool LoadCustomer(int shopID, int customerID, TCustomer* customer);
  int GetIntroducedCustomers(int shopID, int customerID, TCustomerList* list);
  // Runs a statement that selects customer rows; one entry per customer key. Params: the
  // values of its named parameters (a search option's GetSQLParams).
  int SearchCustomers(const QStringList& sql, TCustomerList* list, const QVariantMap& params = {});
  // The customer's number, -1 on failure (nothing written then). IsNew: insert only, see
  // the header comment.
  int SaveCustomer(TCustomer* customer, bool toBackup, bool isNew = false);
  int GetNextBackupNo(TCustomer* customer);
  // The last visit kept on the customer row (LastDate, LastShopID), written by the settled
  // saves of the slips inside their transaction (a database error raises). A settled visit
  // on the date at visitShopID: the row takes it when it is later than the stored last
  // visit (a slip dated before it, or on its day, changes nothing). Gives the rows changed.
  int NoteCustomerVisit(int customerShopID, int customerID, TDateTime date, int visitShopID);
  // A settled visit of the date taken away (its slip deleted, or moved to another day or
  // customer): when the stored last visit is that day, the row takes the customer's latest
  // settled slip left (the date and shop of Slip_R; empty when none is left).
  int ForgetCustomerVisit(int customerShopID, int customerID, TDateTime date);
  void UpdateNewCustomerSlips(TCustomer* customer);
  bool DeleteCustomer(TCustomer* customer);
  // The same inside a caller's transaction: a failure raises (after logging) so that the
  // caller rolls back, and the photo files to remove are appended to PhotoFiles instead of
  // being removed; the caller hands them to RemoveCustomerPhotoFiles after its commit.
  bool DeleteCustomer(TCustomer* customer, QStringList* photoFiles);
  void RemoveCustomerPhotoFiles(const QStringList& photoFiles);
  bool DeleteCustomerPoints(TCustomer* customer);

  // ---- numbers ----
  int GetNewCustomerID(int shopID);
  int GetNewCustomerIDByKana(const QString& kana, int shopID);
  // The first number from StartID up that the shop has no row for and (shared data) that
  // is not reserved; 0 when the search reaches MaxID without one. With shared data the
  // number found is reserved in the same step.
  int GetFreeCustomerID(int shopID, int startID, int maxID);
  bool FindBlankCustomerIDs(int shopID, int fromID, int toID, int maxCount, QStringList& list);
  // Reserves a number the user chose (a gap number); false when another PC holds it or
  // the shop has a row with it. Always true without shared data unless the row exists.
  bool ReserveNewCustomerID(int shopID, int customerID);
  // Gives up a proposed number (shared data only).
  void ReleaseNewCustomerID(int customerID);

  // ---- relations ----
  bool SaveRelation(TCustomerRelation* relation);
  bool DeleteRelation(TCustomerRelation* relation);
  void LoadRelations(TCustomer* customer, TCustomerRelationList* list);
  void LoadRelationsOfRelated(TCustomerRelationList* relations, TCustomerRelationList* list);
  int DeleteRelations(TCustomer* customer);

  // ---- regular techniques and categories ----
  int LoadCustomerTechs(TCustomer* customer);
  int SaveCustomerTechs(TCustomer* customer);
  int DeleteCustomerTechs(TCustomer* customer);
  int LoadCustomerCategory(TCustomer* customer, TDateTime date);
  int SaveCustomerCategory(TCustomer* customer);
  int UpdateAllCustomerCategories();

  // ---- next-visit memos ----
  void LoadNextMemos(TCustomer* customer, TCustomerNextMemoList* list);
  // The same for many customers at once (a search's results): a few statements in all
  // instead of one or two per customer; each customer gets the memos LoadNextMemos gives.
  void LoadNextMemosOfCustomers(const QList<TCustomer*>& customers);
  int SaveNextMemo(TCustomer* customer, TCustomerNextMemo* memo, TVesmarSlip* nextSlip);
  int SaveNextMemoOfCustomer(int shopID, int customerID, TCustomerNextMemo* memo, TVesmarSlip* nextSlip);
  int DeleteNextMemo(TCustomer* customer, TCustomerNextMemo* memo);
  int DeleteNextMemos(TCustomer* customer);
  int SaveNextMemosOfSlip(TVesmarSlip* slip);
  void AddApproachMemos(TCustomer* customer, TCustomerNextMemoList* list);

  // ---- undeliverable addresses and prepaid courses ----
  bool AddDeadAddress(TCustomer* customer, int mailNo);
  bool UpdateMailAddress(TCustomer* customer, int mailNo);
  int LoadDeadAddresses(TCustomer* customer);
  bool DeleteDeadAddress(TCustomer* customer, TDeadMailAddress* deadAddress);
  // Fills Menus() (made owning here) with copies of the courses, newest first.
  int LoadCustomerPrepaids(TCustomer* customer);
  TVesmarSlipItemList* GetPrepaidUses(int shopID, int prepaidID, uint8_t itemType);

  // ---- searches, stored results, ranks and exports (customers/search) ----
  // The work tables ~cust_ser_pre_01 and ~cust_intro for the option; every caller that
  // runs a generated search calls it first. They are this connection's own.
  void PrepareSearchTables(TCustomerSearchOption* option);
  void AddSearchCounts(TCustomerSearchResult* result);
  // Runs the result's condition into its customers (work tables first); Loaded := true.
  int RunSearch(TCustomerSearchResult* result);
  bool SetCustomerRank(TCustomer* customer, TNumberedObject* rank);
  void ClearCustomerRanks(TShop* shop);
  void ExportCustomersToTable(const QStringList& sql, const QString& tableName, const QVariantMap& params = {});
  // The Rivolo CSV; -1 (nothing written) when the function password is refused.
  int ExportCustomerCSV(const QString& fileName);
  int DeleteCustomersBySQL(const QStringList& sql, const QString& backupTableName, const QVariantMap& params = {});
  int SaveSearchResult(TCustomerSearchResult* result);
  bool LoadSearchResult(int searchID, TCustomerSearchResult* result, bool loadCustomers);
  int LoadSearchResultList(TCustomerSearchResultList* list);
  int DeleteSearchResult(TCustomerSearchResult* result);

  // ---- visit queries and ranking data (customers/search) ----
  int LoadCustomerExInfos(const QStringList& sql, TCustomerExInfoList* list, TVisitType* visitType);
  void FillLastDM(TCustomerExInfoList* list);
  void FillLastVisitOfType(TCustomerExInfoList* list, TVisitType* visitType);
  bool BuildRankingTables(int shopID, int visitTypeID, TDateTime startDate, TDateTime endDate, bool withTechs);
  int LoadRankingItems(TCustomerRankingItemList* list, TShop* shop, bool withTechs);

  // ---- bulk maintenance (customers/maintenance); counts are of rows posted
  int ResetAddressBarcodes();
  int UpdateGenerations(bool withProgress);
  int ResetTelIDs(bool withProgress);
  void RegulateBirthday();
  int RebuildIntroductionMemos();
  void GetMailAddressRules(QStringList& lines);
  int ResetMailAddress(QStringList* lines);
  void DeleteMailAddress(const QStringList& addresses, QStringList* lines);
  // The progress dialogs of the runs: with an abort button, and without.
  TXvWaitDialog& WaitDialog();
  TXvWaitDialog& WaitDialog2();

  // Set by the customer searches for the time of one search.
  static bool LightRead;
  // Set while a search reads many customers: ReadCustomer leaves the next-visit memos to one
  // LoadNextMemosOfCustomers call after the walk.
  static bool DeferNextMemos;

  TQuery& QueryCustomerList;
  TQuery& QueryCheckFindCustomer;
  TTable& TableCustomer;
  TQuery& QueryGetNewCustomerID;
  TQuery& QueryGetNewCustomerID_Kana;
  TTable& TableCustomerSearch;
  TQuery& QueryGetIntroduceCustomerList;
  TQuery& QueryDeleteCustomerPoint;
  TQuery& QueryBackupTool;
  TTable& TableSlip;
  TQuery& QueryTool;
  TTable& TableCustomer_Relation;
  TTable& TableCustomer_Tech;
  TTable& TableCustomer_Category;
  TTable& TableCustomer_Next;
  TTable& TableCustomer_DeadAddress;
  TQuery& QueryCategory;

 private:
  // Walks every row of Customer.db (edit and post in perRow); progress on dialog when
  // given, stopping after the row on which abort was reported. Gives the rows walked.
  int WalkCustomerRows(TXvWaitDialog* dialog, const std::function<void(TTable&)>& perRow);
  std::shared_ptr<TXvWaitDialog> FWaitDialog;
  std::shared_ptr<TXvWaitDialog> FWaitDialog2;

  int SaveCustomerRows(TCustomer* customer, bool isNew, QStringList& photoFiles);
  int WriteCustomerRow(TCustomer* customer, bool toBackup, bool isNew);
  void SaveIntroducerLinks(TCustomer* customer);
  int TakeFreeNumber(int shopID, int startID);
  bool CustomerRowExists(int shopID, int customerID);
  void DeleteCustomerRows(TCustomer* customer, QStringList& photoFiles);
  int WriteCategoryPeriod(int shopID, int customerID, const QString& customerKey, int countID, int salesID,
                          bool hasStored, TDateTime storedStart, const QString& memo);
  bool ReadCategoryOfDay(const QString& customerKey, TDateTime date, int& countID, int& salesID,
                         TDateTime& startDate);
};

TDModuleCustomer* GetDModuleCustomer();

// The address code of the postal customer barcode for the address; empty when it has none
// (no postal-code table, an invalid postal code).
QString CustomerAddressCode(const TAddress& address);

// Mail-address corrections of the bulk maintenance.
// The half-width form; empty without an "@" or with nothing after it; "," after the "@"
// become ".".
QString NormalizeMailAddress(const QString& address);
// Replaces the old domain by the new one in the part after the "@" (without regard to
// case) when it occurs there; true when it did.
bool ReplaceMailDomain(QString& address, const QString& oldDomain, const QString& newDomain);
// The address after the first carrier-domain change that applied (at most one).
QString RenameCarrierDomains(const QString& address);

// The shop a customer is stored under: its own, else the current shop; 0 without either.
int CustomerShopID(const TCustomer* customer);
